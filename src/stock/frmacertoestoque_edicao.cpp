// A double click or Enter in the entry grid: a "PENDENTE" rate confirmed
// through the rate picker, "PENDENTE" CFOPs chosen through the CFOP picker,
// or the line taken back into the item line to be changed and added again.
#include "frmacertoestoque.h"

#include "frmselecionaalicota.h"

#include "core/conversoes.h"
#include "core/extenso.h"
#include "platform/interaction.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

namespace stock {
namespace {

using platform::Button;
using platform::Icon;

// Compared as exact text with the "ALIQUOTA" and "CFOP Ent." cells; any other spelling in a cell
// is not seen as pending.
const QString PENDENTE_EDICAO = QStringLiteral("PENDENTE");

bool perguntaEdicao(QWidget* pai, const QString& texto)
{
    return platform::interaction().show(
               pai, {QStringLiteral("Atenção"), texto, Icon::Question, {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
}

// The index is set first because it also changes the shown text. A value missing from the list
// gives index -1 and is still shown by the second call, provided the box is editable.
void escreveEscolha(QComboBox* c, const QString& texto)
{
    c->setCurrentIndex(c->findText(texto));
    c->setEditText(texto);
}

} // namespace

// Used both when a code is entered and when a line is taken back. The stored link has the form
// link, dash, code, and everything after the first dash is compared: "12-345" stays for product
// 345 and is cleared for any other, and a code with a dash of its own, as in "12-A-7", is still
// read whole as "A-7".
void FrmAcertoEstoque::CarregaCodigoComVinculo()
{
    CarregaProdutoAcerto();
    // The link of the line taken back stays only with its own product.
    if (VinculoLinhaEditada.section(u'-', 1) != txtCod->text())
        VinculoLinhaEditada.clear();
}

// setChecked does not emit clicked(), so the adjustments that follow a choice of operation are
// called here directly. Code that changes the operation should come through this method instead of
// ticking the button alone.
void FrmAcertoEstoque::escolheOperacao(QRadioButton* opcao)
{
    opcao->setChecked(true);
    AjustaCamposOperacao();
    // Packages exist only for "Entrada".
    if (opcao != optSoma) {
        OptUnid->setChecked(true);
        OptUnid_Click();
    }
}

// Tries the pending rate first, then the pending CFOPs, and at last takes the line back. A No to
// either question falls through to the next step, so an entry line with both pending can still be
// edited after two refusals.
void FrmAcertoEstoque::grid_DblClick()
{
    // 1.
    if (DESATIVA_CAMPO)
        return;
    const int r = grid->Row();
    // The empty last row holds nothing to act on.
    if (!grid->LinhaDeDados(r))
        return;
    // 2.
    if (!txtCod->text().trimmed().isEmpty()
        && !perguntaEdicao(this, QStringLiteral("O produto acima não foi adicionado, se prosseguir ele será "
                                                "perdido. Deseja realmente prosseguir?")))
        return;
    // The operation sign sits in the column with the empty title. Rates and CFOPs are asked about
    // for "+" lines only.
    const bool entrada = Celula(r, QString()) == QLatin1String("+");
    // 3.
    if (entrada && chkverificacst->isChecked() && Celula(r, QStringLiteral("ALIQUOTA")) == PENDENTE_EDICAO
        && !Celula(r, QStringLiteral("CST")).isEmpty()
        && perguntaEdicao(this, QStringLiteral("Esse item precisa ter sua aliquota confirmada, deseja verificar ?"))) {
        // The result is not needed: once the operator accepts the question, the line stays in the
        // grid whether or not a rate was picked. The CFOP branch below works the same way.
        confirmaAliquota(r);
        return;
    }
    // 4.
    if (entrada && Celula(r, QStringLiteral("CFOP Ent.")) == PENDENTE_EDICAO
        && perguntaEdicao(this, QStringLiteral("CFOP de entrada e saida não selecionados, deseja selecionar ?"))) {
        escolheCfop(r);
        return;
    }
    // 5.
    if (Celula(r, QStringLiteral("Cod.")).isEmpty())
        return;
    devolveLinha(r);
}

// The picker hands its choice back through the member aliquotaselecionada. On false the cell keeps
// "PENDENTE", so the same line can be tried again.
bool FrmAcertoEstoque::confirmaAliquota(int r)
{
    std::unique_ptr<QDialog> dialogo(
        core::criaFormulario(QStringLiteral("frmselecionaalicota"), QStringLiteral("Seleção de Aliquota"), this));
    auto* seletor = qobject_cast<FrmSelecionaAlicota*>(dialogo.get());
    // Emptied before the dialog opens, so that a choice left from an earlier line cannot be taken
    // for this one. It also makes a missing picker and a cancelled one end alike.
    aliquotaselecionada.clear();
    if (seletor) {
        seletor->cmbAliquota->clear();
        // Only the rates of this line's CST are offered, and the box starts with none selected, so
        // the operator has to choose.
        seletor->cmbAliquota->addItems(AliquotasDaCst(CodigoCst(Celula(r, QStringLiteral("CST")))));
        seletor->cmbAliquota->setCurrentIndex(-1);
        seletor->cmbAliquota->setEditText(QString());
        platform::interaction().runModal(seletor);
    }
    if (aliquotaselecionada.isEmpty()) {
        platform::interaction().show(this,
                                     {QStringLiteral("Atenção"), QStringLiteral("Aliquota não selecionada"), Icon::Critical});
        return false;
    }
    PoeCelula(r, QStringLiteral("ALIQUOTA"), aliquotaselecionada);
    // Down the list, one line after the other; after the last, the empty row.
    grid->setRow(r + 1);
    grid->setFocus();
    return true;
}

// The picker leaves both codes in CFOPENTSELEC and CFOPSAISELEC. The cells are written together
// and only on acceptance, so a cancelled choice leaves the line as it was.
bool FrmAcertoEstoque::escolheCfop(int r)
{
    const bool escolhido =
        abreSeletorCfop(RegrasCfop(Celula(r, QStringLiteral("CFOP Orig.")), std::nullopt), true);
    if (escolhido) {
        PoeCelula(r, QStringLiteral("CFOP Ent."), CFOPENTSELEC);
        PoeCelula(r, QStringLiteral("CFOP Sai."), CFOPSAISELEC);
    }
    // Emptied after a cancelled choice as well, so the next use of the picker starts without old
    // codes.
    CFOPENTSELEC.clear();
    CFOPSAISELEC.clear();
    return escolhido;
}

// Moves line r back into the item fields and then drops it from the grid. The row must be a data
// line, and every cell has to be read before the removal, because afterwards r points at the next
// row.
void FrmAcertoEstoque::devolveLinha(int r)
{
    const auto cel = [&](const char* titulo) { return Celula(r, QString::fromUtf8(titulo)); };
    // 1.
    txtCod->setText(cel("Cod."));
    // The product is loaded before any cell is copied, so the line's own quantities, prices and
    // taxes replace whatever the load fills in.
    CarregaCodigoComVinculo();
    // 2.
    const QString operacao = Celula(r, QString());
    if (operacao == QLatin1String("-")) {
        escolheOperacao(optSubtrair);
        TXTTOTALPRODUTOS->setText(cel("Lote $"));
        // Must be filled before the production step below, which reads the cost back from this box
        // and passes it with its sign turned: a cost of 40 goes in as -40.
        txtCusto->setText(cel("Custo $"));
        txtQtd->setText(cel("Qtde"));
        txtQtd->setEnabled(true);
        // The consumed cost leaves the produced line; a cost that is no number takes nothing.
        if (CHKPRODUCAO->isChecked())
            rateiaProducao(cel("VINCULO FICHA"), -NumeroOuZero(txtCusto->text()));
    } else if (operacao == QLatin1String("=")) {
        escolheOperacao(optSubstituir);
        txtQtd->setText(cel("Qtde"));
        txtQtd->setEnabled(true);
    } else {
        // 2.1
        chkitembonif->setChecked(cel("Bonific.") != QLatin1String("N"));
        escolheOperacao(optSoma);
        // 2.2
        txtNumLote->setText(cel("N° Lote"));
        txtNota->setText(cel("N° Nota"));
        txtForn->setText(cel("Forn."));
        if (!txtForn->text().isEmpty()) {
            // A code whose supplier is not found leaves the name blank, while an empty code is
            // replaced by "0" below.
            lblForn->setText(NomeDoFornecedor(txtForn->text()).value_or(QString()));
        } else {
            txtForn->setText(QStringLiteral("0"));
            lblForn->clear();
        }
        // 2.3
        const std::pair<QLineEdit*, const char*> copias[] = {
            {lblncm, "NCM"},
            {TXTTOTALPRODUTOS, "Lote $"},
            {txtTotal, "Total Geral"},
            {txtQtd, "Qtde"},
            {txtValBonificacao, "Bonific. $"},
            {txtCusto, "Custo $"},
            {txtVenda, "Venda $"},
            {txtIcmsProd, "R$ ICMS ST"},
            {TxtVIcms, "R$ ICMS"},
            {txtAliqICMS, "Aliq. ICMS"},
            {txtBCICMS, "B.C. ICMS"},
            {txtAliqICMSST, "Aliq. ICMS ST"},
            {txtBCICMSST, "B.C. ICMS ST"},
            {txtredbcicmsst, "Red. BC ICMS ST"},
            {TxtPis, "R$ PIS"},
            {TxtBcPis, "B.C. PIS"},
            {TxtAliqPis, "Aliq. PIS"},
            {TxtBCCofins, "B.C. COFINS"},
            {TxtCofins, "R$ COFINS"},
            {TxtAliqCofins, "Aliq. COFINS"},
            {txtFreteProd, "Valor Frete"},
            {txtSeguroProd, "Valor Seguro"},
            {txtDescontoProd, "Valor Desconto"},
            {txtDespesasProd, "Despesas"},
            {txtIpiProd, "Valor IPI"},
        };
        for (const auto& [caixa, titulo] : copias)
            caixa->setText(cel(titulo));
        // 2.4
        CstLinhaEditada = CodigoCst(cel("CST"));
        escreveEscolha(txtcst, cel("CST"));
        escreveEscolha(CMBALIQUOTANOVA, cel("ALIQUOTA"));
        // Called once both CST and rate are in their boxes, because filling them from code is not
        // a click by the operator.
        txtcst_Click();
        // 2.5
        CfopOrigLinhaEditada = cel("CFOP Orig.");
        // Only the original CFOP has a box on the item line. The entry and exit codes of the line
        // are kept in members so that they are not lost while it is edited.
        CfopEntLinhaEditada = cel("CFOP Ent.");
        CfopSaiLinhaEditada = cel("CFOP Sai.");
        escreveEscolha(CMBCFOP, cel("CFOP Orig."));
        // 2.6 The batch value already holds the extras.
        QLineEdit* const extras[QtdExtras] = {txtIcmsProd,   txtIpiProd,      txtFreteProd,
                                              txtSeguroProd, txtDescontoProd, txtDespesasProd};
        // The amounts are remembered as they stand in the line, next to the total that already
        // includes them, so they are not taken for newly typed extras. The position in the array
        // identifies each extra, so its order must be kept.
        for (int i = 0; i < QtdExtras; ++i)
            ExtrasLembrados[i] = extras[i]->text();
        ValorLoteCalculado = txtTotal->text();
        // 2.7
        MSKDATAVALIDADE->setMask(QStringLiteral("##/##/####"));
        MSKDATAVALIDADE->setText(core::LeData(cel("Val. Lote")) ? core::FormataDataBr(cel("Val. Lote")) : QString());
        // 2.8
        if (!core::Decimal::ehNumero(txtCusto->text()))
            txtCusto->setText(QStringLiteral("0"));
        // With a zero cost there is no percentage to work out and txtLucro is left alone.
        // Otherwise 100 is taken off, so a percentage of 125 is shown as "25,0".
        if (!NumeroOuZero(txtCusto->text()).ehZero()) {
            const core::Decimal percentual = NumeroOuZero(core::PercentualDe(txtCusto->text(), txtVenda->text()));
            txtLucro->setText((percentual - 100).formata(1));
        }
        // 2.9
        txtNumLote->setFocus();
        mskdtemiss->setMask(QStringLiteral("##/##/####"));
        mskdtemiss->setText(core::LeData(cel("Dt Emissão")) ? cel("Dt Emissão") : QString());
    }
    // 3.
    if (!cel("Pacotes").isEmpty()) {
        OptEmb->setChecked(true);
        OptEmb_Click();
        // The option is tested again after its handler has run, and the package fields are shown
        // and filled only if it is still chosen.
        if (OptEmb->isChecked()) {
            FraPacote->show();
            TxtCodPct->setText(cel("Código pct"));
            TxtPct->setText(cel("Pacotes"));
            txtQtdPct->setText(cel("Qtd pct"));
        }
    } else {
        OptUnid->setChecked(true);
        OptUnid_Click();
    }
    // 4.
    CalculaCustoItem();
    // Both calculations wait until the package or unit choice is made and all fields hold the
    // line's values; the margin follows the cost.
    RecalculaMargemItem();
    // 5.
    VinculoLinhaEditada = cel("VINCULO FICHA") + u'-' + cel("Cod.");
    // 6, 7.
    grid->RemoveItem(r);
    // Summed after the removal, so the line being edited no longer counts in the tax totals until
    // it is added again.
    SomaImpostosItens();
}

} // namespace stock
