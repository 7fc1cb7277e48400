/*
 * Plays the far side of a request and answer exchange carried in one column of the note row. Each
 * step selects the waiting rows, decodes and logs their requests, then asks the test's rule for an
 * answer. With no rule set, or while it gives nothing, the row stays untouched and is met again at
 * the next step.
 */
#include "agenteexterno.h"

#include "core/registros.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace testsupport {

AgenteExterno::AgenteExterno(core::Conexao& cx)
    : m_cx(cx)
{
}

QString AgenteExterno::decodifica(const QByteArray& hex)
{
    QStringDecoder cp1252("windows-1252");
    return cp1252(QByteArray::fromHex(hex));
}

QByteArray AgenteExterno::codifica(const QString& texto)
{
    QStringEncoder cp1252("windows-1252");
    const QByteArray bytes = cp1252(texto);
    // Two upper-case digits per character: "ação" becomes 61E7E36F.
    return bytes.toHex().toUpper();
}

void AgenteExterno::passo()
{
    ++m_passos;
    const core::Registros r = m_cx.consulta(
        "SELECT NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_EXTERNO_RETORNO FROM NOTA_FISCAL_ELETRONICA "
        "WHERE NFE_EXTERNO_TRANSMITIR = 'S'");
    for (const auto& linha : r.linhas()) {
        const QVariant bruto = linha[3];
        const QString pedido = decodifica(bruto.typeId() == QMetaType::QByteArray ? bruto.toByteArray()
                                                                                   : bruto.toString().toLatin1());
        m_pedidos << pedido;
        const std::optional<QString> resposta = m_resposta ? m_resposta(pedido, m_passos) : std::nullopt;
        if (!resposta)
            continue;
        // The flag is tested again here so that a row no longer at 'S' since the SELECT is left
        // alone.
        m_cx.executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_EXTERNO_RETORNO = ?, NFE_EXTERNO_TRANSMITIR = 'C' "
                     "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ? AND NFE_EXTERNO_TRANSMITIR = 'S'",
                     {QString::fromLatin1(codifica(*resposta)), linha[0], linha[1], linha[2]});
    }
}

} // namespace testsupport
