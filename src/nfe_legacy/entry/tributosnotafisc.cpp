/*
 * Fills tax cells of the item grid from taxation rows that the caller's lookup function supplies,
 * and sets or restores CFOPs; two further functions build the IPI code list and compute the IPI of
 * one entry line without touching a grid. Nothing is kept between calls: the grid itself carries
 * the state, and cells are found by caption at each access. The loops over items run from row 1 to
 * the last but one, so the caption row and the final row stay as they are.
 */
#include "tributosnotafisc.h"

#include "core/decimal.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

namespace nfe_legacy::entry {
namespace {

using core::Decimal;

// Overwrites both cells whatever they held; the earlier CFOPs can come back only from a taxation
// row, as AjustaCfopsCupom does it.
void cfopsCupomNotaFisc(core::Grade& g)
{
    for (int i = 1; i < g.Rows() - 1; ++i) {
        core::PoeCelulaPorTitulo(&g, i, QStringLiteral("CFOP DENTRO"), QStringLiteral("5929"));
        core::PoeCelulaPorTitulo(&g, i, QStringLiteral("CFOP FORA"), QStringLiteral("6929"));
    }
}

} // namespace

void PreencheTributacaoVinculada(core::Grade& itens, const QString& regime, const TributacaoDoProduto& tributacao)
{
    if (regime != QLatin1String("1") && regime != QLatin1String("3"))
        return;
    const auto dois = [](const Decimal& d) { return d.formata(2, false); };
    for (int i = 1; i < itens.Rows() - 1; ++i) {
        // The lookup runs once per row, also when a product repeats. A product without a row
        // leaves its line as it was and the loop goes on.
        const std::optional<products::TributacaoEmpresa> t =
            tributacao(core::CelulaPorTitulo(&itens, i, QStringLiteral("CÓDIGO.")));
        if (!t)
            continue;
        const QString codigo = t->PROD_CST.left(3).trimmed();
        const bool digitos = core::SoDigitos(codigo);
        // The -1 alone would pass the test for regime "3", since it is below 90, so digitos is
        // tested as well. "102" fits regime "1" only, "00" fits regime "3" only, and 91 to 100 fit
        // neither.
        const int n = digitos ? codigo.toInt() : -1;
        const bool usa = digitos && ((regime == QLatin1String("1") && n >= 101) || (regime == QLatin1String("3") && n <= 90));
        if (!usa)
            continue;
        // The CST cell takes the full text of the row, not just the code cut out above.
        const QList<QPair<QString, QString>> celulas = {
            {QStringLiteral("CST"), t->PROD_CST},
            {QStringLiteral("ALIQUOTA APLICAVEL"), dois(t->PROD_ALIQUOTA_APLICAVEL)},
            {QStringLiteral("CREDITO ICMS"), dois(t->PROD_CREDITO_ICMS)},
            {QStringLiteral("MOTIVO DESONERAÇÃO"), t->PROD_MOTIVO},
            {QStringLiteral("MODAL. ICMS"), t->PROD_MODALIDADE_ICMS},
            {QStringLiteral("RED. BC ICMS"), dois(t->PROD_REDUCAO_BC_ICMS)},
            {QStringLiteral("ALIQ. ICMS"), dois(t->PROD_ALIQUOTA_ICMS)},
            {QStringLiteral("BC ICMS"), dois(t->PROD_BC_ICMS)},
            {QStringLiteral("VAL. ICMS"), dois(t->PROD_VALOR_ICMS)},
            {QStringLiteral("BC ICMS ST RETIDO"), dois(t->PROD_BC_ICMS_ST_RETIDO)},
            {QStringLiteral("ICMS ST RETIDO"), dois(t->PROD_ICMS_ST_RETIDO)},
            {QStringLiteral("MODAL. ICMS ST"), t->PROD_MODALIDADE_ICMS_ST},
            {QStringLiteral("RED. BC ICMS ST"), dois(t->PROD_REDUCAO_BC_ICMS_ST)},
            {QStringLiteral("MARG. VALOR ADIC"), dois(t->PROD_MARGEM_VALOR_ADIC)},
            {QStringLiteral("ALIQ. ICMS ST"), dois(t->PROD_ALIQUOTA_ICMS_ST)},
            {QStringLiteral("BC ICMS ST"), dois(t->PROD_BC_ICMS_ST)},
            {QStringLiteral("VAL. ICMS ST"), dois(t->PROD_VALOR_ICMS_ST)},
            {QStringLiteral("MÃO-DE-OBRA R$"), QStringLiteral("0,00")},
            {QStringLiteral("TOTAL MÃO-DE-OBRA R$"), QStringLiteral("0,00")},
        };
        for (const auto& [titulo, texto] : celulas)
            core::PoeCelulaPorTitulo(&itens, i, titulo, texto);
    }
}

// The two branches are alternatives, while the coupon step at the end applies after either. The
// result tells only whether the lookup loop got through; with itensMarcados no lookup is made and
// it is true.
bool AjustaCfopsCupom(core::Grade& itens, bool itensMarcados, bool comCupons, const TributacaoDoProduto& tributacao)
{
    bool completo = true;
    if (itensMarcados) {
        cfopsCupomNotaFisc(itens);
    } else {
        for (int i = 1; i < itens.Rows() - 1; ++i) {
            const std::optional<products::TributacaoEmpresa> t =
                tributacao(core::CelulaPorTitulo(&itens, i, QStringLiteral("CÓDIGO.")));
            // Tested before the CFOPs are looked at, so a product without a row stops the loop
            // even when its line carries no coupon CFOP.
            if (!t) {
                completo = false;
                break;
            }
            // Only digits are compared, so "5.929" matches like "5929". One matching cell is
            // enough for both to be replaced.
            if (core::Digitos(core::CelulaPorTitulo(&itens, i, QStringLiteral("CFOP DENTRO")))
                    == QLatin1String("5929")
                || core::Digitos(core::CelulaPorTitulo(&itens, i, QStringLiteral("CFOP FORA")))
                    == QLatin1String("6929")) {
                core::PoeCelulaPorTitulo(&itens, i, QStringLiteral("CFOP DENTRO"), t->PROD_CFOP);
                core::PoeCelulaPorTitulo(&itens, i, QStringLiteral("CFOP FORA"), t->PROD_CFOPFORA);
            }
        }
    }
    // Runs also after the loop above stopped early: all item rows then carry the coupon CFOPs
    // while the result stays false. More than 2 rows means at least one item.
    if (comCupons && itens.Rows() > 2)
        cfopsCupomNotaFisc(itens);
    return completo;
}

// cst has to be the bare code, since it is compared with the cut and trimmed cell: "00" finds "00
// - x", but the full text would find nothing.
void AplicaCfopPorCst(core::Grade& itens, const QString& cst, const QString& dentro, const QString& fora)
{
    const bool todos = cst.compare(QStringLiteral("TODOS"), Qt::CaseInsensitive) == 0;
    // "5102" becomes "5.102". The dot is added without a test, so the CFOP must come without one.
    const auto comPonto = [](const QString& c) { return c.left(1) + QLatin1Char('.') + c.mid(1); };
    for (int i = 1; i < itens.Rows() - 1; ++i) {
        if (!todos && core::CelulaPorTitulo(&itens, i, QStringLiteral("CST")).left(3).trimmed() != cst)
            continue;
        core::PoeCelulaPorTitulo(&itens, i, QStringLiteral("CFOP DENTRO"), comPonto(dentro));
        core::PoeCelulaPorTitulo(&itens, i, QStringLiteral("CFOP FORA"), comPonto(fora));
    }
}

QStringList ListaCstIpi(const QString& tipoDocumento)
{
    const QStringList entradaParcial = {QStringLiteral("00 - Entrada com Recuperação de Crédito"),
                                        QStringLiteral("01 - Entrada Tributada com Alíquota Zero"),
                                        QStringLiteral("02 - Entrada Isenta")};
    const QStringList entradaFim = {QStringLiteral("04 - Entrada Imune"), QStringLiteral("05 - Entrada com Suspensão"),
                                    QStringLiteral("49 - Outras Entradas")};
    const QStringList saidas = {QStringLiteral("50 - Saída Tributada"),
                                QStringLiteral("51 - Saída Tributável com Alíquota Zero"),
                                QStringLiteral("52 - Saída Isenta"),
                                QStringLiteral("53 - Saída Não Tributada"),
                                QStringLiteral("54 - Saída Imune"),
                                QStringLiteral("55 - Saída com Suspensão"),
                                QStringLiteral("99 - Outras Saídas")};
    QStringList l;
    // The type is matched exactly, case included; any other text, an empty one too, gets the entry
    // and exit codes together.
    if (tipoDocumento == QLatin1String("0-Entrada"))
        l << entradaParcial << QStringLiteral("03 - Entrada Não Tributda") << entradaFim;
    else if (tipoDocumento == QLatin1String("1-Saida"))
        l << saidas;
    else
        l << entradaParcial << QStringLiteral("03 - Entrada Não Tributada") << entradaFim << saidas;
    l << QString();
    return l;
}

// Base 200 at rate 5 gives 10,00 and quantity 12 at 0,50 gives 6,00. Both flags set, or neither,
// fall through to the last return.
QString ValorIpiItem(bool percentual, bool emValor, const QStringList& caixas)
{
    // value(i) gives an empty text past the end of the list, so a short list does not fail; a text
    // that is no number counts as 0.
    const auto n = [&](int i) { return Decimal::le(caixas.value(i)).value_or(Decimal()); };
    if (percentual && !emValor) {
        const Decimal aliquota = n(1);
        return aliquota.ehZero() ? QStringLiteral("0,00") : (n(0) * aliquota / Decimal(100)).formata(2);
    }
    if (emValor && !percentual)
        return (n(2) * n(3)).formata(2);
    return QStringLiteral("0,00");
}

} // namespace nfe_legacy::entry
