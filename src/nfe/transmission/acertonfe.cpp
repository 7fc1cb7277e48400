/*
 * Corrects the tax-authority data of one saved note by hand, taking what identifies the note from
 * its access key. GravaAcertoNFe runs ConfereAcertoNFe first, then looks up the issuer and the
 * note, and reaches the update only when none of these steps refuses. A refusal travels back as a
 * message with the field to focus, if one applies; nullopt means no step refused.
 */
#include "acertonfe.h"

#include "core/buscas.h"
#include "core/insertupdate.h"
#include "core/mascara.h"
#include "nfe/entry/codigosnfe.h"

#include <algorithm>

namespace nfe::transmission {
namespace {

using Campo = RecusaAcertoNFe::Campo;

constexpr int TamanhoChave = 44;
constexpr int TamanhoRecibo = 15;

// Accepts ASCII digits only, so other Unicode digits fail; an empty text passes, so the length
// check has to come first.
bool soDigitos(const QString& texto)
{
    return std::all_of(texto.begin(), texto.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Key positions, counted from 1.
QString trecho(const QString& chave, int de, int ate) { return chave.mid(de - 1, ate - de + 1); }

RecusaAcertoNFe recusa(const QString& mensagem, Campo campo = Campo::Nenhum) { return {mensagem, campo}; }

} // namespace

// The cut is 14 characters long; a shorter one is filled with zeros on the left so the mask keeps
// its places: 11222333000181 becomes 11.222.333/0001-81.
QString CnpjDaChaveNFe(const QString& chave)
{
    return core::FormataArroba(trecho(chave, 7, 20).rightJustified(14, QLatin1Char('0')),
                               QStringLiteral("@@.@@@.@@@/@@@@-@@"));
}

std::optional<RecusaAcertoNFe> ConfereAcertoNFe(const AcertoNFe& a)
{
    if (a.chave.size() != TamanhoChave)
        return recusa(QStringLiteral("CHAVE DE ACESSO INVALIDA. NÃO CONTEM 44 CARACTERES. VERIFIQUE."), Campo::Chave);
    if (!soDigitos(a.chave))
        return recusa(QStringLiteral("CHAVE DE ACESSO INVALIDA. CONTEM CARACTERES QUE NÃO SÃO NUMEROS. VERIFIQUE."),
                      Campo::Chave);
    if (!nfe::entry::ValidaChaveNFe(a.chave))
        return recusa(QStringLiteral("CHAVE DE ACESSO INVALIDA. DIGITO VERIFICADOR INCORRETO. VERIFIQUE."),
                      Campo::Chave);
    if (a.recibo.size() != TamanhoRecibo || a.recibo.contains(QLatin1Char('\'')) || a.recibo.contains(QLatin1Char('"')))
        return recusa(QStringLiteral("RECIBO DA NFE INVALIDO. NÃO CONTEM 15 CARACTERES. VERIFIQUE."), Campo::Recibo);
    // The comparison is exact; past this point the status has just two values, so GravaAcertoNFe
    // can write "N" for whatever is not StatusTransmitido.
    if (a.status != StatusTransmitido && a.status != StatusNaoTransmitido)
        return recusa(QStringLiteral("STATUS DA NFE INVALIDO. NENHUMA DAS OPÇÕES SELECIONADAS. VERIFIQUE."),
                      Campo::Status);
    return std::nullopt;
}

std::optional<RecusaAcertoNFe> GravaAcertoNFe(const AcertoNFe& a)
{
    if (auto falha = ConfereAcertoNFe(a))
        return falha;
    const QString cnpj = CnpjDaChaveNFe(a.chave);
    const QString emitente = core::BuscaCampo(QStringLiteral("EMP_CNPJ"), QStringLiteral("EMP_COD"),
                                              QStringLiteral("EMPRESAS"), cnpj, true);
    if (emitente.isEmpty())
        return recusa(QStringLiteral("NÃO FOI ENCONTRADO NENHUM EMITENTE COM O CNPJ ") + cnpj
                      + QStringLiteral(", VERIFIQUE."));
    const QString serie = trecho(a.chave, 23, 25);
    const QString numero = trecho(a.chave, 26, 34);
    const QString onde = QStringLiteral("NFE_EMITENTE = ? AND NFE_SERIE = ? AND NFE_NUMERO = ?");
    // Series "001" and number "000000123" are searched as 1 and 123; the digit check already made
    // keeps the conversions from failing.
    const QVariantList chaveNota {emitente, serie.toLongLong(), numero.toLongLong()};
    // Without this test, an update that matches no row would end like a saved correction.
    if (!core::ExisteRegistro(QStringLiteral("NOTA_FISCAL_ELETRONICA"), onde, chaveNota))
        return recusa(QStringLiteral("NENHUMA NFE ENCONTRADA COM A SERIE ") + serie + QStringLiteral(" E NUMERO ")
                      + numero
                      + QStringLiteral(". IMPOSSIVEL ATUALIZAR AS INFORMAÇÕES DIGITADAS EM UMA NFE. VERIFIQUE."));
    // The column list is kept in core between calls; pairs left by an earlier caller would
    // otherwise join this update.
    core::LimpaCamposValores();
    core::AdicionaCampoValor(QStringLiteral("NFE_CHAVEACESSO"), QStringLiteral("NFe") + a.chave);
    core::AdicionaCampoValor(QStringLiteral("NFE_RECIBO"), a.recibo, QStringLiteral("RECIBO"));
    core::AdicionaCampoValor(QStringLiteral("NFE_CODNUMERICO"), trecho(a.chave, 41, 43));
    core::AdicionaCampoValor(QStringLiteral("NFE_STATUS"),
                             a.status == StatusTransmitido ? QStringLiteral("S") : QStringLiteral("N"));
    core::ExecutaUpdate(QStringLiteral("NOTA_FISCAL_ELETRONICA"), onde, chaveNota);
    return std::nullopt;
}

} // namespace nfe::transmission
