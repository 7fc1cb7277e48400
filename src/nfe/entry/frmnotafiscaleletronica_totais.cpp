// The totals frame of the NF-e window: the item taxes, the sums, the charges
// typed for the whole note and the resets of the frame and its companions.
#include "frmnotafiscaleletronica.h"
#include "estadonfe.h"
#include "tributosnfe.h"
#include "widgets/campos.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "widgets/grade.h"
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace nfe::entry {

// Reads only the six amounts that serve as input to the sums. The tax bases, the taxes and the
// note total keep their initial state in the result, because the calculation derives them from the
// items.
TotaisNota FrmNotaFiscalEletronica::totaisDaTela() const
{
    TotaisNota t;
    t.produtos = TXTTOTALPRODUTOS->text();
    t.servicos = txtTotServicos->text();
    t.seguro = TXTVALORSEGURO->text();
    t.frete = TXTVALORFRETE->text();
    t.desconto = txtValDesconto->text();
    t.despesas = TXTOUTRASDESPESAS->text();
    return t;
}

// Writes every total back, the six inputs included, since the calculation may have changed or
// reformatted them. It sets text only and saves no copy; the callers do that.
void FrmNotaFiscalEletronica::poeTotaisNaTela(const TotaisNota& t)
{
    TXTTOTALPRODUTOS->setText(t.produtos);
    txtTotServicos->setText(t.servicos);
    TXTVALORSEGURO->setText(t.seguro);
    TXTVALORFRETE->setText(t.frete);
    txtValDesconto->setText(t.desconto);
    TXTOUTRASDESPESAS->setText(t.despesas);
    TXTBASECALCULOICMS->setText(t.bcIcms);
    TXTVALORICMS->setText(t.icms);
    TXTBASECALCULOICMSST->setText(t.bcIcmsSt);
    TXTVALORICMSST->setText(t.icmsSt);
    TXTTOTALIPI->setText(t.ipi);
    TXTTOTPIS->setText(t.pis);
    TXTTOTCOFINS->setText(t.cofins);
    TXTISSQN->setText(t.issqn);
    LBLTOTALNOTA->setText(t.totalNota);
}

// Takes the items out of the grid, recalculates their taxes on that list and puts them back before
// summing, because SomaTotaisNota reads the grid again and would otherwise add up the old taxes.
void FrmNotaFiscalEletronica::RecalculaTributosItens()
{
    ItensNFe itens = ItensDaGrade();
    OpcoesTributosNFe opcoes;
    opcoes.ipiForaBcIcms = IPI_FORA_BC_ICMS();
    // The settings are read only when there is a row for them to count on.
    opcoes.calculaCreditoIcms = !itens.vazio()
        && core::LeConfiguracaoGeral(QStringLiteral("CONF_CALCULA_CREDITO_ICMS")) == QLatin1String("S");
    opcoes.aplicaIcmsSt = ULT_APLICA_ICMS_ST;
    // The apportioning state comes from the members that SomaTotaisNota updates. A changed charge
    // must therefore pass through SomaTotaisNota with its own word before this method runs.
    const RateioNota rateio {RATEAR_SEGURO, RATEAR_FRETE, RATEAR_DESCONTO, RATEAR_DESPESAS};
    // The namespace is spelled out because the method of the same name hides the free function.
    nfe::entry::RecalculaTributosItens(itens, opcoes, totaisDaTela(), rateio);
    PoeItensNaGrade(itens);
    SomaTotaisNota(QString());
}

// Sums the grid and the typed charges into the totals frame. The word in tipoRateio names the
// charge that has just changed, one of "SEGURO", "FRETE", "DESCONTO" or "DESPESAS"; an empty text
// means that none did.
void FrmNotaFiscalEletronica::SomaTotaisNota(const QString& tipoRateio)
{
    TotaisNota t = totaisDaTela();
    RateioNota rateio {RATEAR_SEGURO, RATEAR_FRETE, RATEAR_DESCONTO, RATEAR_DESPESAS};
    // Both t and rateio go in with the current state and are read back afterwards, so the members
    // and the screen must be updated from them below.
    nfe::entry::SomaTotaisNota(ItensDaGrade(), tipoRateio, t, rateio, CASAS_DECIMAIS_NFE(),
                               ARREDONDA_TOTAL_NFE() == QLatin1String("S"));
    RATEAR_SEGURO = rateio.seguro;
    RATEAR_FRETE = rateio.frete;
    RATEAR_DESCONTO = rateio.desconto;
    RATEAR_DESPESAS = rateio.despesas;
    poeTotaisNaTela(t);
}

// Blanks the frame and then sums at once, so the boxes end with the totals of whatever the grid
// holds at that moment. To get an empty note the items must be cleared before this call.
void FrmNotaFiscalEletronica::ZeraTotaisNota()
{
    for (QLineEdit* w : {TXTBASECALCULOICMS, TXTBASECALCULOICMSST, TXTVALORICMS, TXTVALORICMSST, TXTTOTALPRODUTOS,
                         TXTVALORSEGURO, TXTOUTRASDESPESAS, TXTTOTALIPI, TXTVALORFRETE, txtValDesconto, TXTTOTPIS,
                         TXTTOTCOFINS})
        w->clear();
    // The freight mode keeps the "9" the header reset has just chosen: a note
    // without a mode could not be saved.
    LBLTOTALNOTA->clear();
    lblTotTributos->setText(QStringLiteral("0,00"));
    SomaTotaisNota(QString());
}

void FrmNotaFiscalEletronica::LimpaDuplicatasNota()
{
    GRIDDUPLICATAS->Clear();
    // One row for the titles and one blank row. The grids of this window keep that blank row at
    // the end, which is why the loops over their data stop at Rows() - 2.
    GRIDDUPLICATAS->setRows(2);
    GRIDDUPLICATAS->setCols(3);
    GRIDDUPLICATAS->setTextMatrix(0, 0, QStringLiteral("NÚMERO"));
    GRIDDUPLICATAS->setTextMatrix(0, 1, QStringLiteral("DT.VENC."));
    GRIDDUPLICATAS->setTextMatrix(0, 2, QStringLiteral("VALOR"));
    txttotduplic->clear();
}

void FrmNotaFiscalEletronica::LimpaVolumesNota()
{
    txtQtd->setText(QStringLiteral("0"));
    txtEspecie->clear();
    txtMarca->clear();
    txtNumero->clear();
    const int casas = CASAS_DECIMAIS_NFE();
    // A zero weight is shown with the note's decimals when these are from 2 to 5; with another
    // setting both weights stay blank.
    const QString peso = casas >= 2 && casas <= 5 ? ZeroNFe(casas) : QString();
    txtPesoBruto->setText(peso);
    txtPesoLiquido->setText(peso);
    lblRazaoTransp->clear();
}

void FrmNotaFiscalEletronica::ligaTotais()
{
    using core::ComportamentoCampo;
    ComportamentoCampo::Opcoes opcoes;
    // Leaves out the focus colours of the shared field behaviour for these boxes.
    opcoes.cores = ComportamentoCampo::Cores::Nenhuma;
    for (QLineEdit* w : {TXTTOTALPRODUTOS, txtTotServicos, TXTVALORSEGURO, TXTVALORFRETE, txtValDesconto,
                         TXTOUTRASDESPESAS, TXTBASECALCULOICMS, TXTVALORICMS, TXTBASECALCULOICMSST, TXTVALORICMSST,
                         TXTTOTALIPI, TXTTOTPIS, TXTTOTCOFINS, TXTISSQN})
        ComportamentoCampo::aplica(w, opcoes);
}

// The order matters: the first sum receives the word of the charge and refreshes the apportioning
// members, the item taxes are then recalculated with them, and only the finished state goes into
// the crash copy.
void FrmNotaFiscalEletronica::cargaSaiu(QLineEdit* campo, const QString& tipo)
{
    // Empty or unreadable text becomes 0 before formatting, so the sums always get a number from
    // this box.
    if (!core::Decimal::ehNumero(campo->text()))
        campo->setText(QStringLiteral("0"));
    campo->setText(core::FormataTresCasas(campo->text()));
    SomaTotaisNota(tipo);
    RecalculaTributosItens();
    GravaNotaQueda();
}

// Returning true swallows the event, false lets the box handle it as well. Key presses are
// filtered only in the four charge boxes; leaving the box is also handled for the products total
// and the ICMS-ST base.
bool FrmNotaFiscalEletronica::filtraTotais(QObject* objeto, QEvent* evento)
{
    // This list and the words below it run in parallel: the position found here picks the word
    // passed on to SomaTotaisNota, so both must be changed together.
    QLineEdit* const cargas[] = {TXTVALORSEGURO, TXTVALORFRETE, txtValDesconto, TXTOUTRASDESPESAS};
    static const QString palavras[] = {QStringLiteral("SEGURO"), QStringLiteral("FRETE"), QStringLiteral("DESCONTO"),
                                       QStringLiteral("DESPESAS")};
    int carga = -1;
    for (int k = 0; k < 4; ++k)
        if (objeto == cargas[k])
            carga = k;
    if (carga < 0 && objeto != TXTTOTALPRODUTOS && objeto != TXTBASECALCULOICMSST)
        return false;

    if (evento->type() == QEvent::KeyPress && carga >= 0) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        const QString texto = k->text();
        // Moving keys, Enter and Backspace keep their work; of the typed
        // characters only digits and one decimal comma get in.
        if (texto.isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return
            || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            return false;
        // isDigit() also accepts the digits of other scripts; the limit of 128 keeps only 0 to 9.
        if (texto.size() == 1 && texto[0].isDigit() && texto[0].unicode() < 128)
            return false;
        // A typed point counts as a comma. The selected part is left out of the test because
        // insert() replaces it: in "12,50" with ",50" selected the rest is "12" and the comma goes
        // in, while without a selection it is refused.
        if (texto == QLatin1String(",") || texto == QLatin1String(".")) {
            QLineEdit* campo = cargas[carga];
            const QString resto = campo->hasSelectedText()
                ? campo->text().remove(campo->selectionStart(), campo->selectedText().size())
                : campo->text();
            if (!resto.contains(QLatin1Char(',')))
                campo->insert(QStringLiteral(","));
        }
        // Reached by refused characters and also after the comma was inserted above; passing that
        // key on would type it a second time.
        return true;
    }
    if (evento->type() == QEvent::FocusOut) {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Switching to another window or opening a popup menu takes the focus only for a while, so
        // nothing is recalculated.
        if (f->reason() == Qt::ActiveWindowFocusReason || f->reason() == Qt::PopupFocusReason)
            return false;
        if (carga >= 0) {
            cargaSaiu(cargas[carga], palavras[carga]);
        } else if (objeto == TXTTOTALPRODUTOS) {
            TXTTOTALPRODUTOS->setText(core::FormataTresCasas(TXTTOTALPRODUTOS->text()));
            SomaTotaisNota(QString());
            RecalculaTributosItens();
        } else {
            // Only the ICMS-ST base gets here. It changes no item, so the sum alone is run.
            SomaTotaisNota(QString());
        }
    }
    return false;
}

QString FrmNotaFiscalEletronica::NormalizaValorNFe(QString& texto) const
{
    return nfe::entry::NormalizaValorNFe(texto, CASAS_DECIMAIS_NFE());
}

} // namespace nfe::entry
