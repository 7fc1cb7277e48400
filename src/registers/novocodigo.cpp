/*
 * Settles which code a new record is saved under and tells the operator when it is not the one
 * typed. The chooser is built from the form's text but runs later, on the connection it is handed.
 * The message functions come after the save, once the stored code is known.
 */
#include "novocodigo.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "platform/interaction.h"

#include <QObject>

namespace registers {
namespace {

bool codigoValido(const QString& codigo)
{
    // Nine digits at most, so the value also fits a 32-bit integer. "000" passes the digit test
    // but is refused below as zero.
    if (codigo.isEmpty() || codigo.size() > 9)
        return false;
    for (QChar c : codigo)
        if (c < u'0' || c > u'9')
            return false;
    return codigo.toLongLong() > 0;
}

} // namespace

core::EscolheCodigo MantemCodigoDigitado(const QString& digitado, const QString& tabela, const QString& coluna)
{
    core::verificaIdentificador(tabela, QObject::tr("tabela"));
    core::verificaIdentificador(coluna, QObject::tr("coluna"));
    const QString codigo = digitado.trimmed();
    // Captured by value, since the chooser can run after the caller's strings are gone.
    return [=](core::Conexao& cx, bool leituraAtual) -> QString {
        if (codigoValido(codigo)) {
            const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(coluna, tabela)
                + (leituraAtual ? QStringLiteral(" FOR UPDATE") : QString());
            if (cx.consulta(sql, {codigo}).eof())
                return codigo;
        }
        return core::proximoCodigoEm(cx, coluna, tabela, leituraAtual);
    };
}

QString MensagemCodigoTrocado(const QString& digitado, const QString& gravado)
{
    return QStringLiteral("O código %1 já foi usado em outro terminal; o registro foi gravado com o código %2.")
        .arg(digitado.trimmed(), gravado);
}

void AvisaCodigoTrocado(QWidget* janela, const QString& digitado, const QString& gravado)
{
    // Compared as text: "007" stored as "7" counts as a change.
    if (digitado.trimmed() == gravado || gravado.isEmpty())
        return;
    platform::aviso(janela, MensagemCodigoTrocado(digitado, gravado), platform::Icon::Information,
                    QStringLiteral("Atenção"));
}

} // namespace registers
