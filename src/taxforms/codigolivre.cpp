/*
 * Chooses the code for a new row. The caller gets a closure that tries the proposed code first and
 * otherwise counts up from the largest absolute value in the column; names are checked when it is
 * built, queries run when it is called.
 */
#include "codigolivre.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/registros.h"

#include <QObject>

namespace taxation {

bool CodigoInteiroValido(const QString& codigo)
{
    // Ten digits fit a qlonglong, so the conversion below cannot overflow; 2147483648 passes here
    // and fails the range test.
    if (codigo.isEmpty() || codigo.size() > 10)
        return false;
    for (QChar c : codigo)
        if (c < u'0' || c > u'9')
            return false;
    const qlonglong n = codigo.toLongLong();
    return n > 0 && n <= 2147483647LL;
}

core::EscolheCodigo EscolheCodigoLivre(const QString& proposto, const QString& tabela, const QString& coluna)
{
    // Identifiers cannot be bound as parameters, so they are checked before entering the SQL text.
    core::verificaIdentificador(tabela, QObject::tr("tabela"));
    core::verificaIdentificador(coluna, QObject::tr("coluna"));
    const QString codigo = proposto.trimmed();
    return [=](core::Conexao& cx, bool leituraAtual) -> QString {
        const QString trava = leituraAtual ? QStringLiteral(" FOR UPDATE") : QString();
        // With ABS a stored -7 also makes 7 taken.
        const QString existe = QStringLiteral("SELECT %1 FROM %2 WHERE ABS(%1) = ?").arg(coluna, tabela) + trava;
        const auto livre = [&](const QString& c) { return cx.consulta(existe, {c}).eof(); };
        if (CodigoInteiroValido(codigo) && livre(codigo))
            return codigo;
        const core::Registros m =
            cx.consulta(QStringLiteral("SELECT MAX(ABS(%1)) FROM %2").arg(coluna, tabela) + trava);
        // An empty table gives 1; a maximum of 41 gives 42.
        qlonglong n = (m.eof() || m.campo(0).isNull()) ? 1 : m.campo(0).toLongLong() + 1;
        while (!livre(QString::number(n)))
            ++n;
        return QString::number(n);
    };
}

} // namespace taxation
