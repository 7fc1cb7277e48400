/*
 * Exchanges one text request and one text answer with another program through a note's row. The
 * function name and values are checked, tagged, hex-encoded and stored, and the same call then
 * polls the row until the answer shows up or the looks run out. Request and answer share one
 * column, so only the flag tells them apart.
 */
#include "transmissaoexterna.h"

#include "transmissaonfe.h"

#include "core/codificacao.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/insertupdate.h"
#include "core/registros.h"
#include "platform/relogio.h"

#include <QRegularExpression>

#include <algorithm>

namespace nfe::transmission {
namespace {

// Pauses fall only between looks, so 30 looks wait 29 times, about 29 seconds plus the queries.
constexpr int Tentativas = 30;
constexpr int IntervaloMs = 1000;

// A tag of the request, opening or closing, in any case.
bool temMarcaDoPedido(const QString& valor)
{
    // Digits are required after CAMPO: "</campo3>" is caught, while "<CAMPO>" or "<b>" passes as
    // plain text.
    static const QRegularExpression marca(QStringLiteral("</?(FUNCAO|CAMPO[0-9]+)>"),
                                          QRegularExpression::CaseInsensitiveOption);
    return marca.match(valor).hasMatch();
}

bool viajaNoPedido(const QString& valor)
{
    return !temMarcaDoPedido(valor) && std::all_of(valor.begin(), valor.end(), core::cabeEmCp1252);
}

QString textoDoCampo(const QVariant& v)
{
    // The column may arrive as bytes or as text; hex digits are ASCII, so Latin-1 turns each byte
    // into the right character.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

} // namespace

QString TextoTransmissaoExterna(const QString& funcao, const CamposTransmissaoExterna& campos)
{
    if (!viajaNoPedido(funcao) || !std::all_of(campos.begin(), campos.end(), viajaNoPedido))
        return {};
    QString texto = QStringLiteral("<FUNCAO>") + funcao + QStringLiteral("</FUNCAO>");
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (campos[i].isEmpty())
            continue;
        // The number is the value's position, not a running count: values at indexes 0 and 2
        // become CAMPO1 and CAMPO3.
        const QString n = QString::number(i + 1);
        texto += QStringLiteral("<CAMPO") + n + QLatin1Char('>') + campos[i] + QStringLiteral("</CAMPO") + n
                 + QLatin1Char('>');
    }
    return texto;
}

QString MontaTransmissaoExterna(const QString& serie, const QString& numero, const QString& emitente,
                                const QString& funcao, const CamposTransmissaoExterna& campos)
{
    const QString pedido = TextoTransmissaoExterna(funcao, campos);
    // An accepted request holds at least the FUNCAO tags, so empty can only mean refused.
    if (pedido.isEmpty())
        return FalhaTransmissaoExterna;
    // Both fields are queued and written by the single update in AtualizaSituacaoNFe, so the flag
    // is not set apart from its request. The empty arguments there leave situation and status
    // alone and show no message.
    core::AdicionaCampoValor(QStringLiteral("NFE_EXTERNO_TRANSMITIR"), QStringLiteral("S"));
    core::AdicionaCampoValor(QStringLiteral("NFE_EXTERNO_RETORNO"), core::TextoParaHex(pedido));
    AtualizaSituacaoNFe({}, {}, serie, numero, emitente, {}, {});
    return LeRetornoTransmissaoExterna(serie, numero, emitente);
}

QString LeRetornoTransmissaoExterna(const QString& serie, const QString& numero, const QString& emitente)
{
    const QString sql = QStringLiteral(
        "SELECT NFE_EXTERNO_RETORNO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND NFE_NUMERO = ? "
        "AND NFE_EMITENTE = ? AND NFE_EXTERNO_TRANSMITIR = 'C'");
    // Series and number are compared as numbers, so "001" looks for 1.
    const QVariantList valores {serie.trimmed().toLongLong(), numero.trimmed().toLongLong(), emitente};
    for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
        const core::Registros r = core::conexaoDoModulo().consulta(sql, valores);
        if (!r.eof())
            return core::HexParaTexto(textoDoCampo(r.campo(0)));
        if (tentativa < Tentativas)
            platform::aguarda(IntervaloMs);
    }
    return FalhaTransmissaoExterna;
}

} // namespace nfe::transmission
