/*
 * Helpers for choosing a firm, checking typed codes and recognising key errors. PreencheEmpresas
 * writes combo texts as code, " - " and name, and CodigoDaEmpresa cuts them at the same separator,
 * so the two must change together.
 */
#include "regrasconversao.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "core/registros.h"

#include <QComboBox>

namespace taxation {

bool chaveDuplicada(const core::ErroBanco& erro)
{
    // 1062 and 1586 are MySQL's duplicate entry errors; SQLSTATE 23000 is the wider class of
    // integrity constraint violations.
    return erro.numero() == QLatin1String("1062") || erro.numero() == QLatin1String("1586")
        || erro.estado() == QLatin1String("23000");
}

void PreencheEmpresas(QComboBox* combo)
{
    combo->clear();
    for (core::Registros r = core::CONEXAO_GERAL().consulta(
             QStringLiteral("SELECT EMP_COD, EMP_NOM FROM EMPRESAS ORDER BY EMP_NOM"));
         !r.eof(); r.proximo())
        combo->addItem(r.texto(0) + QStringLiteral(" - ") + r.texto(1));
    // Qt selects the first item added to an empty combo, so the choice is cleared after filling.
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(QString());
}

QMap<QString, QString> NomesDasEmpresas()
{
    QMap<QString, QString> nomes;
    for (core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT EMP_COD, EMP_NOM FROM EMPRESAS"));
         !r.eof(); r.proximo())
        nomes.insert(r.texto(0), r.texto(1));
    return nomes;
}

QString CodigoDaEmpresa(const QString& texto, bool* ok)
{
    const int separador = texto.indexOf(QStringLiteral(" - "));
    const QString antes = (separador < 0 ? texto : texto.left(separador)).trimmed();
    // Up to 18 digits fit a 64-bit integer, so toLongLong below cannot overflow.
    bool numero = !antes.isEmpty() && antes.size() <= 18;
    for (QChar c : antes)
        if (c < u'0' || c > u'9')
            numero = false;
    *ok = numero;
    if (!numero)
        return {};
    // Going through a number drops leading zeros: "007 - Loja" gives "7".
    return QString::number(antes.toLongLong());
}

QString MensagemEmpresaInvalida() { return QStringLiteral("Empresa invalida, verifique."); }

bool QuatroDigitos(const QString& texto)
{
    if (texto.size() != 4)
        return false;
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace taxation
