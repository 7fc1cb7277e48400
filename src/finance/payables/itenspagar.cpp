/*
 * Supports the product lines of a payable: it turns typed amounts into a line, and lists or
 * deletes rows of PRODUTOS_CONTA. The listing joins code and description as "code - description",
 * the form ProdutoDaLinhaPagar cuts back to the code.
 */
#include "itenspagar.h"

#include "core/conexao.h"
#include "core/registros.h"

namespace finance::payables {

std::optional<LinhaDigitadaPagar> LinhaDigitadaDoItem(const QString& quantidade, const QString& total)
{
    // The unit price is derived from the other two: quantity 4 and total 10 give 2.5. An
    // unreadable number or a zero quantity, which cannot divide, yields no line.
    const std::optional<core::Decimal> q = core::Decimal::le(quantidade);
    const std::optional<core::Decimal> t = core::Decimal::le(total);
    if (!q || !t || q->ehZero())
        return std::nullopt;
    return LinhaDigitadaPagar {(*t / *q).formata(3), q->formata(3), t->formata(3)};
}

QString ProdutoDaLinhaPagar(const QString& descricao)
{
    // Cuts at the first " -", so "12 - Papel" gives "12"; text without it is returned whole,
    // trimmed.
    const qsizetype traco = descricao.indexOf(QLatin1String(" -"));
    return (traco < 0 ? descricao : descricao.left(traco)).trimmed();
}

qint64 ExcluiItemContaPagar(core::Conexao& cx, const QString& conta, const QString& produto, const QString& total)
{
    return cx.executa(
        QStringLiteral("DELETE FROM PRODUTOS_CONTA WHERE prd_conta = ? AND prd_cod = ? AND prd_tot = ?"),
        {conta, produto, total});
}

QList<ItemContaPagar> ProdutosDaContaPagar(core::Conexao& cx, const QString& conta)
{
    QList<ItemContaPagar> l;
    // The cast sorts item numbers by value, placing 9 before 10; the plain text settles ties.
    for (core::Registros r = cx.consulta(
             QStringLiteral("SELECT prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot FROM PRODUTOS_CONTA "
                            "WHERE prd_conta = ? ORDER BY CAST(prd_item AS UNSIGNED), prd_item"),
             {conta});
         !r.eof(); r.proximo()) {
        l.append({r.texto(0), r.texto(1) + QStringLiteral(" - ") + r.texto(2), r.texto(3), r.texto(4), r.texto(5),
                  true});
    }
    return l;
}

core::Decimal NumeroDoItemPagar(const QString& texto)
{
    // Blank or unreadable text counts as zero, so callers cannot tell it from a typed 0.
    return core::Decimal::le(texto.trimmed()).value_or(core::Decimal());
}

} // namespace finance::payables
