// Note values spread over the entry lines by their quantities: the header's
// charges into their share columns, and the bonus over the lines chosen.
#include "frmacertoestoque.h"

#include "core/extenso.h"
#include "core/rateio.h"
#include "widgets/grade.h"

namespace stock {
namespace {

using core::Decimal;

// PercentualDe gives a percentage and this takes 100 off it, so 150 becomes a margin of 50, shown
// with one decimal.
QString margemRateio(const QString& custo, const QString& venda)
{
    return (NumeroOuZero(core::PercentualDe(custo, venda)) - 100).formata(1);
}

} // namespace

// Replaces each line's share instead of stacking on it: the old share is undone in the target
// column before the new one goes in, so spreading the same amount twice leaves the same totals.
// Only lines marked "+" take part.
void FrmAcertoEstoque::RateiaValorItens(const Decimal& valor, const QString& colunaPeso, const QString& colunaAlvo,
                                        const QString& colunaParte, bool soma)
{
    // An amount of 0 changes nothing.
    if (valor.ehZero())
        return;
    QList<int> linhas;
    QList<Decimal> pesos;
    Decimal total;
    // Row 0 and the last row stay out: with Rows() at 5 the lines are 1 to 3.
    for (int r = 1; r <= grid->Rows() - 2; ++r) {
        if (Celula(r, QString()) != QLatin1String("+"))
            continue;
        linhas.append(r);
        pesos.append(NumeroOuZero(Celula(r, colunaPeso)));
        total += pesos.last();
    }
    // Quantities that add up to 0 give no proportion: the lines stay as they are.
    if (linhas.isEmpty() || total.ehZero())
        return;
    // linhas, pesos and partes run in step: index i is the same line in all three.
    const QList<Decimal> partes = core::RateiaPorPeso(valor, pesos);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const int r = linhas[i];
        const Decimal antiga = NumeroOuZero(Celula(r, colunaParte));
        Decimal alvo = NumeroOuZero(Celula(r, colunaAlvo));
        // With an old share of 10 and a new one of 15, a charge takes a target of 110 to 115, and
        // a discount (soma false) takes 90 to 85.
        alvo = soma ? alvo - antiga + partes[i] : alvo + antiga - partes[i];
        PoeCelula(r, colunaParte, partes[i].formata(2));
        PoeCelula(r, colunaAlvo, alvo.formata(2));
    }
    GravaAcertoTemp();
}

void FrmAcertoEstoque::RateiaBonificacao(const Decimal& valor, const QList<int>& linhas)
{
    const QString qtde = QStringLiteral("Qtde"), custo = QStringLiteral("Custo $"),
                  bonus = QStringLiteral("Bonific. $"), venda = QStringLiteral("Venda $"),
                  margem = QStringLiteral("Margem");
    // 2. Every "+" line gets its earlier bonus back.
    for (int r = 1; r <= grid->Rows() - 2; ++r) {
        if (Celula(r, QString()) != QLatin1String("+"))
            continue;
        // The bonus is held per line but the cost per unit, so it is divided by the quantity
        // before it returns to the cost: cost 9, bonus 10 and quantity 10 give 10 again. A
        // quantity of 0 gives nothing back, which also avoids the division.
        const Decimal q = NumeroOuZero(Celula(r, qtde));
        const Decimal devolvido = q.ehZero() ? Decimal() : NumeroOuZero(Celula(r, bonus)) / q;
        const QString c = (NumeroOuZero(Celula(r, custo)) + devolvido).formata(2);
        PoeCelula(r, custo, c);
        PoeCelula(r, margem, margemRateio(c, Celula(r, venda)));
        PoeCelula(r, bonus, QStringLiteral("0,00"));
    }
    // 3. The lines chosen share the bonus.
    QList<int> escolhidas;
    QList<Decimal> pesos;
    Decimal total;
    for (int r : linhas) {
        // Row numbers come from the caller, so those out of range or not marked "+" are dropped
        // here.
        if (r < 1 || r > grid->Rows() - 2 || Celula(r, QString()) != QLatin1String("+"))
            continue;
        escolhidas.append(r);
        pesos.append(NumeroOuZero(Celula(r, qtde)));
        total += pesos.last();
    }
    // This exit comes after step 2, so a value of 0 or an empty choice still clears the earlier
    // bonus from the "+" lines.
    if (escolhidas.isEmpty() || total.ehZero() || valor.ehZero())
        return;
    const QList<Decimal> partes = core::RateiaPorPeso(valor, pesos);
    for (qsizetype i = 0; i < escolhidas.size(); ++i) {
        const int r = escolhidas[i];
        const Decimal q = pesos[i];
        const Decimal porUnidade = q.ehZero() ? Decimal() : partes[i] / q;
        // The rounded text goes both to the cell and into the margin, so the two agree.
        const QString c = (NumeroOuZero(Celula(r, custo)) - porUnidade).formata(2);
        PoeCelula(r, bonus, partes[i].formata(2));
        PoeCelula(r, custo, c);
        PoeCelula(r, margem, margemRateio(c, Celula(r, venda)));
    }
}

} // namespace stock
