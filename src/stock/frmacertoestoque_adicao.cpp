// "ADICIONAR": the item line checked against the register, the operation,
// the tax codes, the note header and the packages; completed; its CFOPs
// converted by the conversion rules; added as one grid line; in a production
// note a consumed item's cost charged to the produced item; and the item line
// cleared for the next item with the header kept.
#include "frmacertoestoque.h"

#include "frmselecionacfop.h"

#include "core/configura.h"
#include "core/conversoes.h"
#include "core/extenso.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace stock {
namespace {

using core::Decimal;
using platform::Button;
using platform::Icon;

// Written into both CFOP cells when several conversion rules fit and the operator has not settled
// on one of them.
const QString PENDENTE_CFOP = QStringLiteral("PENDENTE");
const QString ZERO_ADICAO = QStringLiteral("0,00");

// Gives no answer back, so each caller sets the focus and leaves by itself after the message.
void avisoAdicao(QWidget* pai, const QString& texto, Icon icone, const QString& titulo = QStringLiteral("Atenção"))
{
    platform::interaction().show(pai, {titulo, texto, icone});
}

// Anything but Yes counts as a refusal. padrao is Yes for the warnings the operator may pass over
// and No where a Yes would replace CFOPs already held by a line.
bool perguntaAdicao(QWidget* pai, const QString& texto, Button padrao)
{
    return platform::interaction().show(
               pai, {QStringLiteral("Atenção"), texto, Icon::Question, {Button::Yes, Button::No}, padrao})
        == Button::Yes;
}

// An editable list can hold typed text that matches no entry, so the text is emptied along with
// the index; otherwise the next item could pick it up through currentText().
void esvaziaEscolha(QComboBox* c)
{
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

// A masked date box's text when it holds a date, else empty.
QString dataOuVazio(const core::MascaraEdit* caixa)
{
    // The text is returned just as the box shows it, not reformatted, so a date that cannot be
    // read becomes an empty grid cell and not a fragment of the mask.
    return core::LeData(caixa->text()) ? caixa->text() : QString();
}

} // namespace

// Shows the CFOP picker over the rules, each row inserted at the end (in
// order) or at row 1 (the reverse order); true when it gave both CFOPs.
bool FrmAcertoEstoque::abreSeletorCfop(const QList<RegraCfop>& regras, bool inverso)
{
    FrmAcertoEstoque* const acerto = this;
    // The dialog is owned here and destroyed on every way out, so the choice has to come back
    // through CFOPENTSELEC and CFOPSAISELEC, not through the dialog.
    std::unique_ptr<QDialog> dialogo(
        core::criaFormulario(QStringLiteral("FRMSELECIONACFOP"), QStringLiteral("SELEÇÃO DE CFOP"), acerto));
    // A null dialog or one of another type ends up as null here. The false returned then reads to
    // the caller as "nothing chosen".
    auto* seletor = qobject_cast<FrmSelecionaCfop*>(dialogo.get());
    if (!seletor)
        return false;
    // The column order must match the cell order in the loop below: entry CFOP first, then exit
    // CFOP.
    core::DefineColunaGrid(QStringLiteral("CFOP ENTRADA"), 1300, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CFOP SAIDA"), 1300, QStringLiteral("E"));
    core::MontaCabecalhoGrid(seletor->GRID, QStringLiteral("TAHOMA"), 12);
    for (const RegraCfop& r : regras) {
        core::AdicionaCelulaGrid(r.entrada);
        core::AdicionaCelulaGrid(r.venda);
        // Rows() is read again on each pass because the grid grows with every rule added.
        core::AdicionaLinhaGrid(seletor->GRID, inverso ? 1 : seletor->GRID->Rows() - 1);
    }
    seletor->GRID->setRow(1);
    // Cleared before the dialog runs, because the result is judged by these two members alone: a
    // choice left from an earlier item would otherwise pass for a new one when the picker closes
    // without any.
    acerto->CFOPENTSELEC.clear();
    acerto->CFOPSAISELEC.clear();
    platform::interaction().runModal(seletor);
    return !acerto->CFOPENTSELEC.isEmpty() && !acerto->CFOPSAISELEC.isEmpty();
}

// Stops at the first check that fails and returns false, so the order decides which message the
// operator sees. It is not a pure test: it may put 0 in the supplier code, clear the sale price or
// switch the line from packages to units. operacao receives "-", "=" or "+" at step 8 and may
// already be set when a later check returns false.
bool FrmAcertoEstoque::verificaItem(QString& operacao)
{
    // 2.
    if (txtCod->text().trimmed().isEmpty())
        return false;
    // 3.
    if (!ProdutoExiste(txtCod->text())) {
        avisoAdicao(this, QStringLiteral("Produto não localizado, verifique."), Icon::Critical);
        txtCod->setFocus();
        return false;
    }
    // 4. The size check turns a sale price that is no number into "0,00";
    // step 9 judges the price as it was typed, so letters are refused and
    // never become a price of 0.
    const bool vendaNumerica = Decimal::ehNumero(txtVenda->text());
    if (!VerificaLimiteValoresItem()) {
        avisoAdicao(this, QStringLiteral("Valor muito alto detectado, verifique."), Icon::Critical);
        return false;
    }
    // 5.
    if (lblForn->text().isEmpty())
        txtForn->setText(QStringLiteral("0"));
    // 6.
    if (lblDsc->text().isEmpty()) {
        avisoAdicao(this, QStringLiteral("Busque um produto para alterar o estoque"), Icon::Information);
        txtCod->setFocus();
        return false;
    }
    // 7.
    if (const auto validade = core::LeData(MSKDATAVALIDADE->text());
        validade && *validade < platform::hoje()
        && core::LeConfigura(QStringLiteral("CONF_AVISA_VALIDADE_VENCIDA_ACERTO_ESTOQUE")) == QLatin1String("S")
        && !perguntaAdicao(this, QStringLiteral("A data de validade digitada esta vencida, deseja continuar ?"),
                           Button::Yes)) {
        MSKDATAVALIDADE->setFocus();
        return false;
    }
    // 8.
    if (optSubtrair->isChecked())
        operacao = QStringLiteral("-");
    else if (optSubstituir->isChecked())
        operacao = QStringLiteral("=");
    else if (optSoma->isChecked())
        operacao = QStringLiteral("+");
    else {
        avisoAdicao(this, QStringLiteral("Selecione uma operação para fazer requisição"), Icon::Information);
        return false;
    }
    // The CST, zero-value and note header checks below apply to additions; "-" and "=" lines pass
    // over them.
    const bool entrada = operacao == QLatin1String("+");
    if (entrada) {
        const QString cst = txtcst->currentText();
        // A CST that is filled in must be valid whatever the settings say; the exemptions in the
        // next test excuse an empty one only.
        if (!cst.isEmpty() && !CstIcmsValido(cst)) {
            avisoAdicao(this, QStringLiteral("CST invalido, verifique."), Icon::Critical);
            txtcst->setFocus();
            return false;
        }
        // A loss, a production note or the setting at "S" is each enough to accept an entry
        // without a CST.
        if (cst.isEmpty() && !chkPerda->isChecked() && !CHKPRODUCAO->isChecked()
            && core::LeConfigura(QStringLiteral("CONF_PERMITE_ACERTO_ESTOQUE_SEM_TRIB")) != QLatin1String("S")) {
            avisoAdicao(this,
                        QStringLiteral("Na entrada de um produto no estoque deve ser informado o CST de entrada, "
                                       "verifique."),
                        Icon::Critical);
            txtcst->setFocus();
            return false;
        }
        const auto lote = Decimal::le(txtTotal->text());
        const auto quantidade = Decimal::le(txtQtd->text());
        const auto custo = Decimal::le(txtCusto->text());
        // Text that cannot be read counts as zero, and the tests for a missing value come first so
        // that none is dereferenced empty. One value at or below zero is enough: lot 50,00 and
        // quantity 10 with cost 0,00 still raises the question.
        const bool zerados = !lote || !quantidade || !custo || *lote <= Decimal() || *quantidade <= Decimal()
            || *custo <= Decimal();
        if (zerados
            && !perguntaAdicao(this,
                               QStringLiteral("Valor do Lote, Quantidade ou Custo Unitario estão zerados, deseja "
                                              "continuar ?"),
                               Button::Yes)) {
            txtTotal->setFocus();
            return false;
        }
    }
    // 9.
    if (!vendaNumerica) {
        // Uses the result taken before the size check, since by now the box may already read
        // "0,00". This applies to all three operations.
        avisoAdicao(this, QStringLiteral("Somente valores numericos permitidos"), Icon::Information);
        txtVenda->clear();
        return false;
    }
    // 10.
    if (entrada && !txtNota->text().isEmpty()) {
        if (!core::LeData(mskdtemiss->text())) {
            avisoAdicao(this, QStringLiteral("Data de emissão da nota invalida, verifique"), Icon::Critical);
            return false;
        }
        // Step 5 has already written 0 where no supplier name was shown, so that case goes on to
        // the register check below and does not stop here.
        if (txtForn->text().isEmpty()) {
            avisoAdicao(this, QStringLiteral("Fornecedor não digitado, verifique"), Icon::Critical);
            return false;
        }
        if (!FornecedorExiste(txtForn->text())) {
            avisoAdicao(this, QStringLiteral("Fornecedor selecionado não encontrado, verifique"), Icon::Critical);
            txtForn->setFocus();
            return false;
        }
        // During an alteration the number may be in use by the very operation being changed, so
        // the duplicate check is left out.
        if (!ALTERACAO && NotaJaUsada(txtForn->text(), txtNota->text())) {
            avisoAdicao(this, QStringLiteral("Esse número de nota já foi usado, verifique"), Icon::Critical);
            txtNota->setFocus();
            return false;
        }
    }
    // 11.
    if (OptEmb->isChecked()) {
        // The three package boxes go together: one filled makes all of them required. With Pacotes
        // 5, Qtd Pct 12 and no code, the first two pass and the third message appears.
        if (!TxtPct->text().isEmpty() || !txtQtdPct->text().isEmpty() || !TxtCodPct->text().isEmpty()) {
            const std::pair<QLineEdit*, const char16_t*> exigidos[] = {
                {TxtPct, u"Favor preencher o campo 'Pacotes'."},
                {txtQtdPct, u"Favor preencher o campo 'Qtd Pct'."},
                {TxtCodPct, u"Favor preencher o campo 'Código Pct'."}};
            for (const auto& [exigido, mensagem] : exigidos) {
                // The package code only has to be present, while the two quantities must be
                // numbers.
                const bool falta =
                    exigido == TxtCodPct ? exigido->text().isEmpty() : !Decimal::ehNumero(exigido->text());
                if (falta) {
                    avisoAdicao(this, QString::fromUtf16(mensagem), Icon::Information, QStringLiteral("Campo vazio"));
                    exigido->setFocus();
                    return false;
                }
            }
        } else {
            // No package data at all means the item is counted in units. setChecked does not emit
            // clicked, so the handler is called directly.
            OptUnid->setChecked(true);
            OptUnid_Click();
        }
    }
    return true;
}

// A refused item leaves the grid and the typed boxes for correction. For an accepted one the order
// matters: the boxes are recalculated, copied into cells, added as a line and saved in the crash
// copy, and only then cleared.
void FrmAcertoEstoque::btnAdicionar_Click()
{
    // 1.
    CODIGO_DE_BALANCA = false;
    QString operacao;
    if (!verificaItem(operacao))
        return;
    // 12 to 15.
    AtualizaValorLote();
    CalculaCustoItem();
    RecalculaMargemItem();
    ZeraValoresLoteItem();
    // 16.
    const QString vinculo = VinculoLinhaEditada.section(u'-', 0, 0);
    // The cells are copies of the box texts, so they must be collected after the four
    // recalculations above. The empty caption is the operation column, which rateiaProducao reads
    // back. vinculo is the part of the link before its first "-": "12-3" gives "12".
    QHash<QString, QString> c {
        {QStringLiteral("Cod."), txtCod->text()},
        {QStringLiteral("N° Lote"), txtNumLote->text()},
        {QStringLiteral("N° Nota"), txtNota->text()},
        {QStringLiteral("Dt Emissão"), dataOuVazio(mskdtemiss)},
        {QStringLiteral("Val. Lote"), dataOuVazio(MSKDATAVALIDADE)},
        {QStringLiteral("Descrição"), lblDsc->text()},
        {QStringLiteral("NCM"), lblncm->text()},
        {QStringLiteral("CST"), txtcst->currentText()},
        {QStringLiteral("CST SAIDA"), CMBCSTSAIDA->currentText()},
        {QStringLiteral("ALIQUOTA"), CMBALIQUOTANOVA->currentText()},
        {QString(), operacao},
        {QStringLiteral("Qtde"), txtQtd->text()},
        {QStringLiteral("Bonific. $"), txtValBonificacao->text()},
        {QStringLiteral("Custo $"), txtCusto->text()},
        {QStringLiteral("Margem"), txtLucro->text()},
        {QStringLiteral("Venda $"), txtVenda->text()},
        {QStringLiteral("Forn."), txtForn->text()},
        {QStringLiteral("Lote $"), TXTTOTALPRODUTOS->text()},
        {QStringLiteral("Aliq. ICMS"), txtAliqICMS->text()},
        {QStringLiteral("B.C. ICMS"), txtBCICMS->text()},
        {QStringLiteral("R$ ICMS"), TxtVIcms->text()},
        {QStringLiteral("Red. BC ICMS ST"), txtredbcicmsst->text()},
        {QStringLiteral("Aliq. ICMS ST"), txtAliqICMSST->text()},
        {QStringLiteral("B.C. ICMS ST"), txtBCICMSST->text()},
        {QStringLiteral("R$ ICMS ST"), txtIcmsProd->text()},
        {QStringLiteral("Valor IPI"), txtIpiProd->text()},
        {QStringLiteral("Aliq. PIS"), TxtAliqPis->text()},
        {QStringLiteral("B.C. PIS"), TxtBcPis->text()},
        {QStringLiteral("R$ PIS"), TxtPis->text()},
        {QStringLiteral("Aliq. COFINS"), TxtAliqCofins->text()},
        {QStringLiteral("B.C. COFINS"), TxtBCCofins->text()},
        {QStringLiteral("R$ COFINS"), TxtCofins->text()},
        {QStringLiteral("Valor Frete"), txtFreteProd->text()},
        {QStringLiteral("Valor Seguro"), txtSeguroProd->text()},
        {QStringLiteral("Valor Desconto"), txtDescontoProd->text()},
        {QStringLiteral("Despesas"), txtDespesasProd->text()},
        {QStringLiteral("Bonificação"), ZERO_ADICAO},
        {QStringLiteral("Código pct"), TxtCodPct->text()},
        {QStringLiteral("Pacotes"), TxtPct->text()},
        {QStringLiteral("Qtd pct"), txtQtdPct->text()},
        {QStringLiteral("Total Geral"), txtTotal->text()},
        {QStringLiteral("Bonific."), chkitembonif->isChecked() ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("Alt.Val.Prod."), QString()},
        {QStringLiteral("UN"), CMBUNIDADE->currentText()},
        {QStringLiteral("VINCULO FICHA"), vinculo},
    };
    // Adds the three CFOP cells to the set, so it has to run before the line is built from it.
    conversaoCfop(c);
    // 17.
    AdicionaLinhaAcerto(c);
    // 18. A consumed line without a numeric unit cost charges nothing.
    if (CHKPRODUCAO->isChecked() && operacao == QLatin1String("-"))
        rateiaProducao(vinculo, NumeroOuZero(txtCusto->text()));
    // 19.
    chkitembonif->setChecked(false);
    // Written after step 18 so that the copy holds both the new line and the cost charged to the
    // produced one.
    GravaAcertoTemp();
    // Forgotten now, or the next product would be added under this item's link.
    VinculoLinhaEditada.clear();
    // 20.
    limpaLinhaAdicionada();
    // 21. The item line waits for the next product code.
    if (optSoma->isChecked())
        AjustaCamposOperacao();
    txtCod->setFocus();
    // 22.
    NotaDigitada = txtNota->text();
    // Remembered once the line is in the grid, so that later changes to the header can be compared
    // with what the lines carry.
    EmissaoDigitada = mskdtemiss->text();
    FornecedorDigitado = txtForn->text();
    if (!txtNota->text().isEmpty())
        Frame1->setEnabled(false);
    // 23.
    SomaImpostosItens();
}

// Works from the chosen CFOP and the code of the entry CST. A CFOP that is not four digits leaves
// all three cells empty. It also uses up the values remembered from a line taken back, so it can
// run just once per added item.
void FrmAcertoEstoque::conversaoCfop(QHash<QString, QString>& celulas)
{
    const QString c = CMBCFOP->currentText();
    const QString k = CodigoCst(txtcst->currentText());
    QString origem, entrada, venda;
    if (CfopDeQuatroDigitos(c)) {
        origem = c;
        // The narrow search, CFOP together with CST, comes first; the search by CFOP alone is a
        // fallback for new or changed lines.
        QList<RegraCfop> regras = RegrasCfop(c, k);
        if (c == CfopOrigLinhaEditada && k == CstLinhaEditada && !regras.isEmpty()) {
            // A line taken back with its CFOP and CST unchanged keeps its CFOPs.
            origem = CfopOrigLinhaEditada;
            entrada = CfopEntLinhaEditada;
            venda = CfopSaiLinhaEditada;
            if (regras.size() > 1
                && perguntaAdicao(this, QStringLiteral("Esse CFOP tem varias regras cadastradas, deseja selecionar "
                                                       "outra ?"),
                                  Button::No)) {
                origem = c;
                if (abreSeletorCfop(regras, false)) {
                    entrada = CFOPENTSELEC;
                    venda = CFOPSAISELEC;
                } else {
                    // After a Yes the old pair is no longer kept: closing the picker without a
                    // full choice leaves the line pending.
                    entrada = venda = PENDENTE_CFOP;
                }
            }
        } else {
            if (regras.isEmpty())
                regras = RegrasCfop(c, QString());
            // One rule fills both CFOPs and two or more leave the line pending. With none, both
            // cells stay empty while the original CFOP is still recorded.
            if (regras.size() == 1) {
                entrada = regras.first().entrada;
                venda = regras.first().venda;
            } else if (regras.size() > 1) {
                entrada = venda = PENDENTE_CFOP;
            }
        }
    }
    celulas.insert(QStringLiteral("CFOP Orig."), origem);
    celulas.insert(QStringLiteral("CFOP Ent."), entrada);
    celulas.insert(QStringLiteral("CFOP Sai."), venda);
    // Cleared after the comparison above, so that the next item is not taken for a line brought
    // back for editing.
    for (QString* s : {&CstLinhaEditada, &CfopOrigLinhaEditada, &CfopEntLinhaEditada, &CfopSaiLinhaEditada,
                       &CFOPENTSELEC, &CFOPSAISELEC})
        s->clear();
    // Emptied here because limpaLinhaAdicionada does not touch this list.
    esvaziaEscolha(CMBCFOP);
}

// The first produced ("+") line of the same link takes the consumed cost
// (a negative cost takes it back).
void FrmAcertoEstoque::rateiaProducao(const QString& vinculo, const Decimal& custo)
{
    for (int r = 1; r <= grid->Rows() - 2; ++r) {
        if (Celula(r, QString()) != QLatin1String("+") || Celula(r, QStringLiteral("VINCULO FICHA")) != vinculo)
            continue;
        // The lot value is worked out from the cost as formatted to 4 decimals, so the cells of
        // the line agree with each other. A cost of 10 charged with 2,5 becomes 12,5000, and with
        // quantity 4 both lot columns become 50,00.
        const QString novoCusto = (NumeroOuZero(Celula(r, QStringLiteral("Custo $"))) + custo).formata(4);
        const QString lote = (NumeroOuZero(novoCusto) * NumeroOuZero(Celula(r, QStringLiteral("Qtde")))).formata(2);
        PoeCelula(r, QStringLiteral("Custo $"), novoCusto);
        PoeCelula(r, QStringLiteral("Lote $"), lote);
        PoeCelula(r, QStringLiteral("Total Geral"), lote);
        // The margin is the percentage less 100, so 160 gives 60,0. It is made again because the
        // cost rose while the sale price stayed.
        const Decimal percentual = NumeroOuZero(core::PercentualDe(novoCusto, Celula(r, QStringLiteral("Venda $"))));
        PoeCelula(r, QStringLiteral("Margem"), (percentual - 100).formata(1));
        // Stops at the first match so that the cost is charged once. Without a produced line for
        // the link, nothing changes.
        return;
    }
}

void FrmAcertoEstoque::limpaLinhaAdicionada()
{
    for (QComboBox* c : {txtcst, CMBCSTSAIDA, CMBALIQUOTANOVA})
        esvaziaEscolha(c);
    // Taxes and charges go back to a written zero, while the boxes typed afresh for each product
    // are left blank further down.
    for (QLineEdit* c : {txtBCICMSST, txtBCICMS, txtredbcicmsst, TxtAliqPis, TxtBcPis, TxtPis, TxtAliqCofins,
                         TxtBCCofins, TxtCofins, txtAliqICMS, txtAliqICMSST, TxtVIcms, txtIcmsProd, txtFreteProd,
                         txtSeguroProd, txtDescontoProd, txtDespesasProd, txtIpiProd, TXTTOTALPRODUTOS,
                         txtValBonificacao})
        c->setText(ZERO_ADICAO);
    OptUnid->setChecked(true);
    OptUnid_Click();
    txtNumLote->clear();
    MSKDATAVALIDADE->setMask(QStringLiteral("##/##/####"));
    MSKDATAVALIDADE->setText(QString());
    for (QLabel* l : {lblDsc, lblEst, lblCustoAtual, lblcustocalc, lblMargAnterior})
        l->clear();
    // With txtCod empty, another click on ADICIONAR ends at step 2 without a message, so the same
    // item is not added twice.
    for (QLineEdit* c : {txtCod, txtVenda, txtLucro, txtQtd, txtCusto, txtTotal, lblncm})
        c->clear();
    esvaziaEscolha(CMBUNIDADE);
    // Locked until a later routine enables them again; for an addition, the caller runs
    // AjustaCamposOperacao right after this. The list type is spelled out because the pointers are
    // of different classes.
    for (QWidget* w : std::initializer_list<QWidget*> {txtForn, txtTotal, txtCusto, txtLucro, txtVenda, txtQtd,
                                                       txtNumLote, MSKDATAVALIDADE})
        w->setEnabled(false);
}

} // namespace stock
