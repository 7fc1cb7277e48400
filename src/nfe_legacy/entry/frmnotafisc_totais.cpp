// The older NF-e window's totals frame: the sums of the item rows, the
// note-level charges and their spread flags, the note total, and the boxes'
// keys, colours and leave rules.
#include "frmnotafisc.h"

#include "core/configini.h"
#include "core/decimal.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace nfe_legacy::entry {
namespace {

using core::Decimal;

// Handed to core::pintaCampo as background and text and swapped between entering and leaving: a
// box with the focus shows black on green, one without it green on black.
constexpr int VERDE_TOTAIS_NOTAFISC = 65280;
constexpr int PRETO_TOTAIS_NOTAFISC = 0;

// A column the grid lacks (-1) and a cell that does not read as a number both count as zero, so a
// missing title or a blank cell leaves a sum unchanged instead of stopping it.
Decimal celulaTotaisNotaFisc(const core::Grade* g, int linha, int coluna)
{
    return coluna < 0 ? Decimal() : Decimal::le(g->TextMatrix(linha, coluna)).value_or(Decimal());
}

} // namespace

// Rebuilds the whole totals frame from the item rows. tipo names the charge whose box was just
// typed (SEGURO, FRETE, DESCONTO, DESPESAS); that one amount is read from its box. Any other text,
// such as the empty one or "II", takes all four charges from the rows and clears all four RATEAR
// flags.
void FrmNotaFisc::SomaTotaisNota(const QString& tipo)
{
    const int casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
    // Columns are found by title on every call; -1 stands for a title that is not in the grid.
    const auto coluna = [this](const char16_t* titulo) {
        const QString c = core::ColunaPorTitulo(griditens, QString::fromUtf16(titulo));
        return c.isEmpty() ? -1 : c.toInt();
    };
    const int cTotal = coluna(u"VAL.TOTAL"), cNaoCompoe = coluna(u"NÃO COMPÕE TOTAL"), cBc = coluna(u"BC ICMS"),
              cIcms = coluna(u"VAL. ICMS"), cCst = coluna(u"CST"), cBcSt = coluna(u"BC ICMS ST"),
              cSt = coluna(u"VAL. ICMS ST"), cIpi = coluna(u"TOTAL IPI"), cIi = coluna(u"II TOTAL");
    // The order insurance, freight, discount, other expenses is shared by cCargas, partes, tipos,
    // caixas, rateios and cargas. Change it in all of them, and in the total below, where index 2
    // is the one subtracted.
    const std::array<int, 4> cCargas {coluna(u"SEGURO"), coluna(u"FRETE"), coluna(u"DESCONTO"),
                                      coluna(u"OUTRAS DESPESAS")};
    Decimal produtos, bc, icms, bcSt, st, ipi, ii;
    std::array<Decimal, 4> partes;
    // Row 0 and the last row are left out: with Rows() at 4, rows 1 and 2 are summed.
    for (int i = 1; i < griditens->Rows() - 1; ++i) {
        // An "S" keeps just the row's VAL.TOTAL out of the products; its taxes and charges are
        // still added.
        if (cNaoCompoe < 0 || griditens->TextMatrix(i, cNaoCompoe) != QLatin1String("S"))
            produtos += celulaTotaisNotaFisc(griditens, i, cTotal);
        bc += celulaTotaisNotaFisc(griditens, i, cBc);
        // The first two characters of the CST decide. With 40, 41 or 50 the row's ICMS value is
        // skipped while its base has already been added.
        const QString dois = cCst < 0 ? QString() : griditens->TextMatrix(i, cCst).left(2);
        if (dois != QLatin1String("40") && dois != QLatin1String("41") && dois != QLatin1String("50"))
            icms += celulaTotaisNotaFisc(griditens, i, cIcms);
        bcSt += celulaTotaisNotaFisc(griditens, i, cBcSt);
        st += celulaTotaisNotaFisc(griditens, i, cSt);
        ipi += celulaTotaisNotaFisc(griditens, i, cIpi);
        ii += celulaTotaisNotaFisc(griditens, i, cIi);
        for (int k = 0; k < 4; ++k)
            partes[k] += celulaTotaisNotaFisc(griditens, i, cCargas[k]);
    }
    static const std::array<QString, 4> tipos {QStringLiteral("SEGURO"), QStringLiteral("FRETE"),
                                               QStringLiteral("DESCONTO"), QStringLiteral("DESPESAS")};
    const std::array<QLineEdit*, 4> caixas {TXTVALORSEGURO, TXTVALORFRETE, txtValDesconto, TXTOUTRASDESPESAS};
    const std::array<bool*, 4> rateios {&RATEAR_SEGURO, &RATEAR_FRETE, &RATEAR_DESCONTO, &RATEAR_DESPESAS};
    std::array<Decimal, 4> cargas;
    for (int k = 0; k < 4; ++k) {
        // The flag goes up when the typed amount differs from the sum of the rows' shares at four
        // decimals. With shares of 6 and 4, typing 10 leaves it down and typing 12 raises it. Text
        // that is not a number counts as zero.
        if (tipo == tipos[k]) {
            cargas[k] = Decimal::le(caixas[k]->text()).value_or(Decimal());
            *rateios[k] = !(cargas[k].arredonda(4) == partes[k].arredonda(4));
        } else {
            cargas[k] = partes[k];
            *rateios[k] = false;
        }
    }
    // ICMS and its bases are shown but not added. Products 100, discount 10, insurance 5, expenses
    // 2, ST 3, freight 8, IPI 4 and II 0 give 112. The setting then picks rounding or cutting:
    // 112,347 becomes 112,35 or 112,34.
    const Decimal total = produtos - cargas[2] + cargas[0] + cargas[3] + st + cargas[1] + ipi + ii;
    const Decimal totalNota = core::ini().INI_NFE_ARREDONDA_TOTAL == QLatin1String("S") ? total.arredonda(2)
                                                                                        : total.trunca(2);
    TXTTOTALPRODUTOS->setText(produtos.formata(casas));
    // The box of the amount just typed keeps its text: the spreading reads it.
    for (int k = 0; k < 4; ++k)
        if (tipo != tipos[k])
            caixas[k]->setText(cargas[k].formata(casas));
    // These boxes are rewritten from the rows on every call, so an amount typed into one of them
    // does not outlast the next sum.
    TXTBASECALCULOICMS->setText(bc.formata(casas));
    TXTVALORICMS->setText(icms.formata(casas));
    TXTBASECALCULOICMSST->setText(bcSt.formata(casas));
    TXTVALORICMSST->setText(st.formata(casas));
    TXTTOTALIPI->setText(ipi.formata(casas));
    txtTotalII->setText(ii.formata(casas));
    TXTTOTALNOTA->setText(totalNota.formata(2));
    LBLTOTALNOTA->setText(TXTTOTALNOTA->text());
    lblTotTributos->setText(QStringLiteral("0,00"));
}

// A leave of one of the frame's boxes.
void FrmNotaFisc::totalSaiu(QLineEdit* caixa)
{
    // Rewrites the box with three decimals, "5" becoming "5,000". The flag decides what happens to
    // text that is not a number: zero when true, left as it stands when false.
    const auto tres = [caixa](bool zeroSemNumero) {
        const std::optional<Decimal> d = Decimal::le(caixa->text());
        if (d || zeroSemNumero)
            caixa->setText(d.value_or(Decimal()).formata(3));
    };
    if (caixa == TXTVALORSEGURO || caixa == TXTVALORFRETE || caixa == txtValDesconto || caixa == TXTOUTRASDESPESAS) {
        tres(true);
        // The order matters: the sum reads the box just normalised and sets its RATEAR flag, the
        // item taxes are then recalculated under that flag, and the crash copy is written last so
        // that it holds the result.
        SomaTotaisNota(caixa == TXTVALORSEGURO ? QStringLiteral("SEGURO")
                       : caixa == TXTVALORFRETE ? QStringLiteral("FRETE")
                       : caixa == txtValDesconto ? QStringLiteral("DESCONTO")
                                                 : QStringLiteral("DESPESAS"));
        RecalculaTributosItens();
        GravaNotaQueda();
    } else if (caixa == TXTTOTALIPI) {
        tres(true);
        SomaTotaisNota(QString());
        GravaNotaQueda();
    } else if (caixa == TXTBASECALCULOICMS || caixa == TXTBASECALCULOICMSST) {
        SomaTotaisNota(QString());
    } else if (caixa == TXTTOTALPRODUTOS) {
        tres(false);
        SomaTotaisNota(QString());
    } else if (caixa == TXTTOTALNOTA) {
        // Summed before formatting, unlike the other boxes: the sum writes 112,34 here and in the
        // label, then this box alone becomes 112,340.
        SomaTotaisNota(QString());
        tres(false);
    }
}

// Returning true swallows the key. Focus events return false, so the box still does its own focus
// handling after the painting and the leave rules.
bool FrmNotaFisc::filtraTotais(QObject* objeto, QEvent* evento)
{
    auto* caixa = qobject_cast<QLineEdit*>(objeto);
    if (!caixa || !m_totais.contains(caixa))
        return false;
    // These five accept digits and one comma. The other boxes of the frame take any printable
    // character within the length limit.
    const bool filtrada = caixa == TXTVALORSEGURO || caixa == TXTVALORFRETE || caixa == txtValDesconto
        || caixa == TXTOUTRASDESPESAS || caixa == TXTTOTALIPI;
    switch (evento->type()) {
    case QEvent::KeyPress: {
        if (!isEnabled())
            return false;
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (caixa == txtTotalII || caixa == TXTVALORICMS || caixa == TXTVALORICMSST)
                return false;
            core::EnviaTab();
            return true;
        }
        // Let through before the length limit is tested; otherwise a full box could not be
        // corrected or left with Tab.
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab
            || k->text().isEmpty() || !k->text().at(0).isPrint())
            return false;
        // The operator types at most 9 characters (20 in the note total); the
        // sums the program writes are never cut.
        if (caixa->text().size() - caixa->selectedText().size() >= (caixa == TXTTOTALNOTA ? 20 : 9))
            return true;
        if (!filtrada)
            return false;
        const QChar c = k->text().at(0);
        if (c >= u'0' && c <= u'9')
            return false;
        // A typed point is entered as a comma, so "12.5" becomes "12,5"; a further point or comma
        // is swallowed because one is already there.
        if ((c == u',' || c == u'.') && caixa->text().count(QLatin1Char(',')) != 1)
            caixa->insert(QStringLiteral(","));
        return true;
    }
    case QEvent::FocusIn:
        core::pintaCampo(caixa, VERDE_TOTAIS_NOTAFISC, PRETO_TOTAIS_NOTAFISC);
        if (filtrada || caixa == txtTotalII)
            core::SelecionaTexto(caixa);
        return false;
    case QEvent::FocusOut: {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Switching windows or opening a popup is not a leave: the box keeps its focus colours,
        // and its text is not reformatted or summed halfway through typing.
        if (f->reason() == Qt::ActiveWindowFocusReason || f->reason() == Qt::PopupFocusReason)
            return false;
        core::pintaCampo(caixa, PRETO_TOTAIS_NOTAFISC, VERDE_TOTAIS_NOTAFISC);
        totalSaiu(caixa);
        return false;
    }
    default:
        return false;
    }
}

} // namespace nfe_legacy::entry
