/*
 * Translates a caught exception into the name of the missing column or table, then wraps that name
 * in the operator's message. The first function decides by the exception's type and then by the
 * server's error number or SQLSTATE; its text is meant as the falta argument of the second.
 */
#include "faltaesquema.h"

#include "erros.h"

#include <QRegularExpression>

namespace core {
std::optional<QString> FaltaNoEsquema(const std::exception& erro)
{
    if (const auto* c = dynamic_cast<const ErroCampoInexistente*>(&erro))
        return QStringLiteral("o campo ") + c->campo();
    const auto* b = dynamic_cast<const ErroBanco*>(&erro);
    if (!b)
        return std::nullopt;
    // 1054 / 42S22: unknown column; 1146 / 42S02: no such table.
    static const QRegularExpression coluna(QStringLiteral("Unknown column '([^']+)'"));
    static const QRegularExpression tabela(QStringLiteral("Table '([^']+)' doesn't exist"));
    // Only the first line is searched, so later lines of the error text cannot supply the name.
    const QString texto = b->texto().section(u'\n', 0, 0);
    if (b->numero() == QLatin1String("1054") || b->estado() == QLatin1String("42S22")) {
        const auto m = coluna.match(texto);
        // "Unknown column 'c.NOME'" gives "o campo NOME": section(-1) drops the qualifier. A text
        // the pattern does not match still counts as a missing column, only without its name.
        return QStringLiteral("o campo ") + (m.hasMatch() ? m.captured(1).section(u'.', -1) : QString()).trimmed();
    }
    if (b->numero() == QLatin1String("1146") || b->estado() == QLatin1String("42S02")) {
        const auto m = tabela.match(texto);
        return QStringLiteral("a tabela ") + (m.hasMatch() ? m.captured(1).section(u'.', -1) : QString()).trimmed();
    }
    return std::nullopt;
}

QString MensagemFaltaNoEsquema(const QString& falta, bool fechaTela)
{
    return QStringLiteral("Esta tela usa %1, que não existe na base de dados desta instalação.\r\n"
                          "A base de dados precisa ser atualizada com a ferramenta de integridade.")
               .arg(falta)
        + (fechaTela ? QStringLiteral(" A tela será fechada.") : QString());
}

} // namespace core
