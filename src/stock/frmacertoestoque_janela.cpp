// The window's shell: load, closing, NOVO, LIMPAR, SAIR, the history button,
// the tab change, locking and enabling, the header fields, the date rule and
// the focus family.
#include "frmacertoestoque.h"

#include "ladoimportacao.h"

#include "core/configura.h"
#include "core/conversoes.h"
#include "core/datas.h"
#include "core/extenso.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/datas.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace stock {
namespace {

using platform::Button;
using platform::Icon;

const QString ZERO_ACERTO = QStringLiteral("0,00");
const QString TITULO_ACERTO = QStringLiteral("Atenção");
const QString MASCARA_DATA_JANELA = QStringLiteral("##/##/####");
// Fields in the colour set show black text on pale lilac while they hold the focus and green on
// black otherwise. pintaCampo takes the background first and the text colour second, so keep that
// order when using these values.
constexpr int COR_FOCO_TEXTO = 0;
constexpr int COR_FOCO_FUNDO = core::CorRGB(192, 192, 255);
constexpr int COR_SEM_FOCO_TEXTO = core::CorRGB(0, 255, 0);
constexpr int COR_SEM_FOCO_FUNDO = 0;

// One flag for the whole program, not one per window: the static lives inside the function and the
// returned reference lets eventFilter write what TeclaTabPressionada reads.
bool& tabSegurado()
{
    static bool segurado = false;
    return segurado;
}

// Only an explicit Yes gives true; any other answer counts as a refusal, so callers can simply
// return on false.
bool perguntaAcerto(QWidget* pai, const QString& texto)
{
    return platform::interaction().show(pai, {TITULO_ACERTO, texto, Icon::Question, {Button::Yes, Button::No},
                                              Button::No})
        == Button::Yes;
}

void limpaData(core::MascaraEdit* caixa)
{
    caixa->setMask(MASCARA_DATA_JANELA);
    caixa->setText(QString());
}

// findText gives -1 when the list lacks the text, and index -1 leaves the combo with nothing
// selected. An editable combo then still shows the text; a fixed one stays blank. Passing an empty
// text is how the callers here clear a combo.
void poeTextoCombo(QComboBox* c, const QString& texto)
{
    c->setCurrentIndex(c->findText(texto));
    if (c->isEditable())
        c->setEditText(texto);
}

bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

// ---------------------------------------------------------------- wiring

void FrmAcertoEstoque::foco(QWidget* campo, Foco comportamento)
{
    // Each field has one behaviour, and a second call for the same field replaces it. Every
    // behaviour except Seleciona and SelecionaSePuder also puts the field in the colour set, which
    // entrouNoCampo and saiuDoCampo consult, and paints it at once so it does not wait for its
    // first focus loss.
    m_foco.insert(campo, comportamento);
    if (comportamento != Foco::Seleciona && comportamento != Foco::SelecionaSePuder) {
        m_comCores.insert(campo);
        pintaSemFoco(campo);
    }
}

void FrmAcertoEstoque::ligaCampos()
{
    // eventFilter runs the focus rules only for fields registered through foco, so a new box
    // missing from these groups gets no selection, no colours and none of the leaving rules in
    // saiuDoCampo.
    for (QWidget* w : std::initializer_list<QWidget*> {mskDtEmissao, mskdtemissao1, mskdtvalidade, mskdtvalidade1,
                                                       mskdatpag, mskdatpag2, mskdatainicial, mskDataFinal, txtprod,
                                                       txtoper, Text1, Text2, CMBCSTSAIDA})
        foco(w, Foco::Seleciona);
    for (QWidget* w :
         std::initializer_list<QWidget*> {cmbmotivo2, CMBMOTIVO, CMBALIQUOTANOVA, txtcst, CMBUNIDADE, cmbFormaPag})
        foco(w, Foco::SelecionaSePuder);
    for (QWidget* w : std::initializer_list<QWidget*> {lblncm, CMBCFOP, TXTCHAVE, TxtCodPct, txtQtdPct, optSoma,
                                                       optSubtrair, optSubstituir, OptUnid, OptEmb})
        foco(w, Foco::Cores);
    for (QWidget* w :
         std::initializer_list<QWidget*> {txtCod, txtNumLote, txtNota, txtForn, mskdtemiss, MSKDATAVALIDADE, TxtObs,
                                          txtNatOPer, TXTTOTALPRODUTOS, TxtPct, txtTotalPredef})
        foco(w, Foco::CoresSeleciona);
    // Amount boxes: on entry they lose their thousands dots, so 1.234,56 is edited as 1234,56.
    for (QWidget* w : std::initializer_list<QWidget*> {
             txtQtd,      txtTotal,      txtCusto,       txtLucro,      txtVenda,        txtValBonificacao,
             TXTTOTBONIFIC, txtAliqICMS, txtBCICMS,      TxtVIcms,      txtAliqICMSST,   txtBCICMSST,
             txtredbcicmsst, txtIcmsProd, TxtAliqPis,    TxtBcPis,      TxtPis,          TxtAliqCofins,
             TxtBCCofins, TxtCofins,     txtIpiProd,     txtFreteProd,  txtSeguroProd,   txtDescontoProd,
             txtDespesasProd, TxtTBcICMS, TxtTotICMS,    TxtTBcIcmsST,  txtIcms,         TxtTPis,
             TxtTCofins,  txtFrete,      txtSeguro,      txtDesconto,   txtDespesas,     txtIpi})
        foco(w, Foco::SemPontos);

    for (QLineEdit* c : {txtForn, txtNatOPer, TxtObs})
        core::MaiusculasAoDigitar(c);

    // The values the boxes show before anything is typed.
    for (QLineEdit* c : {txtAliqICMS, txtBCICMS, TxtVIcms, txtredbcicmsst, txtAliqICMSST, txtBCICMSST, txtIcmsProd,
                         txtIpiProd, TxtAliqPis, TxtBcPis, TxtPis, TxtAliqCofins, TxtBCCofins, TxtCofins,
                         txtFreteProd, txtSeguroProd, txtDescontoProd, txtDespesasProd, TxtTBcICMS, TxtTotICMS,
                         TxtTBcIcmsST, txtIcms, TxtTPis, TxtTCofins, txtFrete, txtSeguro, txtDesconto, txtDespesas,
                         txtIpi, TXTTOTBONIFIC, TXTTOTALPRODUTOS, txtValBonificacao})
        c->setText(ZERO_ACERTO);
    lblMargAnterior->setText(ZERO_ACERTO);
    DefineTotalNota(ZERO_ACERTO);
    poeTextoCombo(cmbFormaPag, QStringLiteral("DINHEIRO"));
    OptUnid->setChecked(true);
    FraPacote->hide();

    // The starting values above are written before these connections exist, so the slots connected
    // from here on do not react to them.
    connect(btnnovo, &QPushButton::clicked, this, &FrmAcertoEstoque::btnnovo_Click);
    connect(cmdLimpar, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdLimpar_Click);
    connect(cmdaltera, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdaltera_Click);
    connect(btnsair, &QPushButton::clicked, this, &FrmAcertoEstoque::btnsair_Click);
    connect(btnsalvar, &QPushButton::clicked, this, &FrmAcertoEstoque::btnsalvar_Click);
    connect(CMDSAIR, &QPushButton::clicked, this, &FrmAcertoEstoque::btnsair_Click);
    connect(SSTab1, &QTabWidget::currentChanged, this, &FrmAcertoEstoque::SSTab1_Click);
    ligaItem();
    ligaTotais();
    ligaHistorico();
    for (QWidget* w : std::initializer_list<QWidget*> {
             TxtAliqCofins, TxtCofins,  TxtTPis,        TxtBCCofins,  TxtVIcms,       txtFrete,    TxtTBcICMS,
             TxtTCofins,    TXTTOTBONIFIC, TxtAliqPis,  TxtBcPis,     txtSeguroProd,  TxtTBcIcmsST, txtDesconto,
             txtDescontoProd, txtSeguro, txtDespesas,   txtDespesasProd, txtAliqICMS, txtIpiProd,  txtFreteProd,
             txtIcms,       txtBCICMS,  TxtTotICMS,     txtIcmsProd,  txtBCICMSST,    txtIpi,      txtAliqICMSST,
             TxtPis,        txtredbcicmsst})
        m_familiaImpostos.insert(w);
    // clicked comes from a user action or from click(), not from setChecked. The inner click()
    // flips chkNaoAltera and fires its own clicked signal, as a user would; while carrega has that
    // box disabled, click() does nothing.
    connect(chkdespesainterna, &QCheckBox::clicked, this, [this](bool marcado) {
        if (marcado)
            chkNaoAltera->click();
    });
}

// ---------------------------------------------------------------- load and closing

void FrmAcertoEstoque::carrega()
{
    // Stays true until the last line of the load, and btnnovo_Click tests it. An early return
    // added in between would leave it set, and NOVO would then stop moving the focus and deleting
    // the crash copy.
    m_carregando = true;
    // 1.
    move(0, 0);
    // 2.
    if (core::LeConfigura(QStringLiteral("CONF_ENTRADA_NOTA_PENDENTE")) == QLatin1String("S")) {
        // When notes go through pending checking, chkNaoAltera is cleared and locked and the
        // colour key is shown. Any setting other than S, an empty one included, takes the other
        // branch.
        chkNaoAltera->setChecked(false);
        chkNaoAltera->setEnabled(false);
        CONFERENCIA_NOTA = true;
        framecor->show();
        core::pintaCampo(lblcoresp, core::CorRGB(70, 130, 180), 0);
        core::pintaCampo(lblcoraut, core::CorRGB(50, 205, 50), 0);
        core::pintaCampo(lblcorrej, core::CorRGB(178, 34, 34), 0);
    } else {
        chkNaoAltera->setEnabled(true);
        CONFERENCIA_NOTA = false;
        framecor->hide();
    }
    // 3, 4.
    CarregaUnidades(CMBUNIDADE);
    // Needed here although tab 0 is selected further down: currentChanged is not emitted when tab
    // 0 is already current, so SSTab1_Click cannot be relied on for this first load.
    ladoImportacao().CarregaNFesPendentes(*this);
    // 5.
    limpaData(MSKDATAVALIDADE);
    limpaData(mskdtemiss);
    // 6.
    txtCod->setEnabled(true);
    txtQtd->setEnabled(true);
    // The window opens with the code and quantity usable and these fields closed;
    // AjustaCamposOperacao opens them according to the operation chosen.
    for (QWidget* w : std::initializer_list<QWidget*> {txtNumLote, txtNota, mskdtemiss, txtForn, txtTotal, txtCusto,
                                                       txtLucro, txtVenda, MSKDATAVALIDADE})
        w->setEnabled(false);
    // 7.
    MontaGridAcerto();
    MontaGridDuplicatas();
    LINHAS_SOMADAS = 2;
    lblTotal->setText(QStringLiteral("R$ 0,00"));
    Timer1->start();
    // 8 to 12.
    PreparaHistorico();
    SSTab1->setCurrentIndex(0);
    CarregaListasTributacao();
    // Recovery runs NOVO, whose HabilitaCamposAcerto enables every lockable field, CMBCSTSAIDA
    // among them. That is why the configuration decides that combo only after recovery; moved
    // above, its setting would be overwritten.
    RecuperaAcertoTemp();
    ladoImportacao().RecuperaImportacaoTemp(*this);
    CarregaMotivosPerda();
    // 13.
    CMBCSTSAIDA->setEnabled(core::LeConfigura(QStringLiteral("CONF_TRIBUTACAO_PENDENTE_ENT_NOT"))
                            == QLatin1String("S"));
    m_carregando = false;
}

void FrmAcertoEstoque::reject()
{
    // With SairMantendoCopias set, the window closes without questions, and the crash copies and
    // the alteration state are left as they are. Otherwise both checks come before any deletion,
    // so a refusal in either one returns with nothing changed.
    if (!SairMantendoCopias) {
        if (grid->Rows() > 2
            && !perguntaAcerto(this, QStringLiteral("Acerto em andamento, deseja realmente sair?\r\n"
                                                    "obs.: Ao sair as alterações seram perdidas")))
            return;
        if (!ladoImportacao().PodeFecharImportacao(*this))
            return;
        ApagaCopiaAcerto();
        ApagaCopiaImportacao();
        ALTERACAO = false;
        cod_alteracao.clear();
    }
    shell::FormularioProtegido::reject();
}

// SAIR closes the window; the closing's questions may keep it open, and the
// crash copies go only when it closes, so a No keeps the entry and its copy.
void FrmAcertoEstoque::btnsair_Click() { reject(); }

// ---------------------------------------------------------------- modes and buttons

bool FrmAcertoEstoque::CancelaAlteracao()
{
    // True means the caller may go on: either no alteration was open or the user agreed to drop
    // it. The crash copy is not touched here; btnnovo_Click and cmdaltera_Click delete it
    // themselves after a true result.
    if (!ALTERACAO)
        return true;
    if (!perguntaAcerto(this, QStringLiteral("Deseja cancelar a alteração ?")))
        return false;
    ALTERACAO = false;
    cod_alteracao.clear();
    platform::interaction().show(this, {TITULO_ACERTO, QStringLiteral("Alteração cancelada"), Icon::Information});
    return true;
}

void FrmAcertoEstoque::btnnovo_Click()
{
    if (ALTERACAO) {
        if (!CancelaAlteracao())
            return;
        ApagaCopiaAcerto();
    }
    // NOVO leaves a check too.
    SENHA_CONFERENCIA = false;
    // Unlocking has to precede the test below: if txtCod were still disabled from
    // DesabilitaCamposAcerto, neither the focus change nor the deletion of the copy would happen.
    HabilitaCamposAcerto();
    LimpaAcerto();
    // Crash recovery runs NOVO while the window loads: the copy it is about to
    // read stays, and the focus does not move.
    if (isVisible() && !m_carregando && txtCod->isEnabled() && txtCod->isVisible()) {
        txtCod->setFocus();
        ApagaCopiaAcerto();
    }
}

void FrmAcertoEstoque::cmdaltera_Click()
{
    if (ALTERACAO) {
        if (!CancelaAlteracao())
            return;
        ApagaCopiaAcerto();
    }
    // Changing the tab fires SSTab1_Click, which has no work for tab 1.
    SSTab1->setCurrentIndex(1);
    DataLancamentoOriginal.clear();
}

void FrmAcertoEstoque::SSTab1_Click()
{
    // The slot takes no argument, so the index is read from the widget. Tab 0 reloads its list on
    // each change to it. Tab 2 fills in only what is lacking: the issuer when its CNPJ or name is
    // blank, and the item grid while it has exactly two columns.
    const int aba = SSTab1->currentIndex();
    if (aba == 0) {
        ladoImportacao().CarregaNFesPendentes(*this);
    } else if (aba == 2) {
        if (lblEmitenteCnpj->text().isEmpty() || lblEmitenteNome->text().isEmpty())
            ladoImportacao().CarregaEmpresaPadraoNFe(*this);
        if (GridImportaItens->Cols() == 2)
            ladoImportacao().MontaGridImportaItens(*this);
    }
}

void FrmAcertoEstoque::desmarcaOperacao()
{
    // An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity is
    // lifted while all three are cleared. Without restoring it, several operations could be marked
    // together.
    grupoOperacao->setExclusive(false);
    for (QRadioButton* o : {optSoma, optSubtrair, optSubstituir})
        o->setChecked(false);
    grupoOperacao->setExclusive(true);
}

void FrmAcertoEstoque::cmdLimpar_Click()
{
    // 1 to 3: the item line.
    chkitembonif->setChecked(false);
    VinculoLinhaEditada.clear();
    // The landed value's memory goes with the charge boxes it describes.
    ZeraValoresLoteItem();
    for (QComboBox* c : {txtcst, CMBCSTSAIDA, CMBALIQUOTANOVA})
        poeTextoCombo(c, QString());
    for (QLineEdit* c : {txtBCICMSST, txtBCICMS, txtredbcicmsst, TxtAliqPis, TxtBcPis, TxtPis, TxtAliqCofins,
                         TxtBCCofins, TxtCofins, txtAliqICMS, txtAliqICMSST, TxtVIcms, txtIcmsProd, txtFreteProd,
                         txtSeguroProd, txtDescontoProd, txtDespesasProd, txtIpiProd, TXTTOTALPRODUTOS,
                         txtValBonificacao})
        c->setText(ZERO_ACERTO);
    lblMargAnterior->setText(ZERO_ACERTO);
    for (QLineEdit* c : {TxtCodPct, TxtPct, txtQtdPct})
        c->clear();
    OptUnid->setChecked(true);
    txtNumLote->clear();
    limpaData(MSKDATAVALIDADE);
    txtCod->clear();
    lblDsc->clear();
    lblEst->clear();
    poeTextoCombo(CMBUNIDADE, QString());
    for (QLineEdit* c : {txtVenda, txtLucro, txtQtd, txtCusto, txtTotal, lblncm})
        c->clear();
    lblCustoAtual->clear();
    lblcustocalc->clear();
    // 4.
    for (QWidget* w : std::initializer_list<QWidget*> {txtForn, txtTotal, txtCusto, txtLucro, txtVenda, txtQtd,
                                                       txtNumLote, MSKDATAVALIDADE})
        w->setEnabled(false);
    // 5: the operation kind stays; "Entrada" enables its fields again.
    if (optSoma->isChecked())
        AjustaCamposOperacao();
    // 6.
    NotaDigitada = txtNota->text();
    // LIMPAR empties the item but keeps the header. The note, issue date and supplier as they
    // stand now are remembered in these members; enterEmFornecedor later looks at the remembered
    // supplier.
    EmissaoDigitada = mskdtemiss->text();
    FornecedorDigitado = txtForn->text();
    // Disabling a frame disables all the widgets inside it. Once a note number is present, Frame1
    // stays locked until something enables it again, as HabilitaCamposAcerto does, since the frame
    // is in camposTravaveis.
    if (!txtNota->text().isEmpty())
        Frame1->setEnabled(false);
    // 7.
    focaSePuder(txtCod);
}

QList<QWidget*> FrmAcertoEstoque::camposTravaveis() const
{
    // Locking and unlocking both walk this one list, so they cover the same widgets. A field added
    // here is enabled by NOVO whatever the operation; narrowing by operation is left to
    // AjustaCamposOperacao.
    return {TXTTOTBONIFIC, txtCod,          CMBUNIDADE,   lblncm,       txtcst,       CMBCSTSAIDA,   CMBALIQUOTANOVA,
            CMBCFOP,       txtNumLote,      txtNota,      mskdtemiss,   TXTCHAVE,     txtNatOPer,    txtTotalPredef,
            lblVlRestante, txtForn,         lblForn,      TxtObs,       TxtCodPct,    TxtPct,        txtQtdPct,
            txtTotal,      txtQtd,          txtCusto,     btnMargem,    txtLucro,     txtVenda,      MSKDATAVALIDADE,
            txtAliqICMS,   txtBCICMS,       TxtVIcms,     txtredbcicmsst, txtAliqICMSST, txtBCICMSST, txtIcmsProd,
            TxtAliqPis,    TxtBcPis,        TxtPis,       TxtAliqCofins, TxtBCCofins, TxtCofins,     txtIpiProd,
            txtFreteProd,  txtSeguroProd,   txtDescontoProd, txtDespesasProd, cmdCalcQtde, CMBMOTIVO,  chkitembonif,
            TxtTBcICMS,    TxtTotICMS,      TxtTBcIcmsST, txtIcms,      TxtTPis,      TxtTCofins,    txtFrete,
            txtSeguro,     txtDesconto,     txtDespesas,  txtIpi,       cmdRedefinirParc, cmdRatear, txtValBonificacao,
            Frame5,        Frame1};
}

void FrmAcertoEstoque::HabilitaCamposAcerto()
{
    for (QWidget* w : camposTravaveis())
        w->setEnabled(true);
    DESATIVA_CAMPO = false;
}

void FrmAcertoEstoque::DesabilitaCamposAcerto()
{
    for (QWidget* w : camposTravaveis())
        w->setEnabled(false);
    DESATIVA_CAMPO = true;
}

void FrmAcertoEstoque::AjustaCamposOperacao()
{
    // optSoma opens all the fields below; optSubtrair opens only the issue date and the supplier
    // besides the quantity; optSubstituir, or no choice at all, leaves just the quantity. The
    // quantity is therefore the focus target in every case but the first.
    const bool entrada = optSoma->isChecked();
    const bool saida = optSubtrair->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> {txtNumLote, txtNota, txtTotal, txtCusto, txtLucro, txtVenda,
                                                       MSKDATAVALIDADE, txtValBonificacao})
        w->setEnabled(entrada);
    for (QWidget* w : std::initializer_list<QWidget*> {mskdtemiss, txtForn})
        w->setEnabled(entrada || saida);
    txtQtd->setEnabled(true);
    QWidget* alvo = entrada ? static_cast<QWidget*>(txtNumLote) : txtQtd;
    if (alvo->isVisible() && alvo->isEnabled())
        alvo->setFocus();
}

// ---------------------------------------------------------------- header and field rules

void FrmAcertoEstoque::NomeFornecedor()
{
    // When no name is found, the code is erased together with the name, so the header does not
    // keep a supplier code without its name.
    if (const auto nome = NomeDoFornecedor(txtForn->text())) {
        lblForn->setText(*nome);
        return;
    }
    txtForn->clear();
    lblForn->clear();
}

void FrmAcertoEstoque::enterEmFornecedor()
{
    QString digitos;
    // Only the digits are kept, so 12-A becomes 12. The cleaned code must be back in the box
    // before NomeFornecedor runs, because that method reads the box and may empty it.
    for (QChar c : txtForn->text())
        if (c.isDigit())
            digitos += c;
    txtForn->setText(digitos);
    NomeFornecedor();
    if (FornecedorDigitado.isEmpty())
        FornecedorDigitado = QStringLiteral("0");
    if (TxtObs->isVisible() && TxtObs->isEnabled())
        TxtObs->setFocus();
    else
        core::FocaProximoCampo(txtForn);
}

void FrmAcertoEstoque::enterEmEmissao()
{
    // optSubtrair goes straight to the quantity. Otherwise, a supplier already filled in lets the
    // focus skip ahead to the total if that box can take it; failing that, it goes to the next
    // field.
    if (optSubtrair->isChecked())
        txtQtd->setFocus();
    else if (!txtForn->text().isEmpty() && txtTotal->isEnabled() && txtTotal->isVisible())
        txtTotal->setFocus();
    else
        core::FocaProximoCampo(mskdtemiss);
}

void FrmAcertoEstoque::focaSePuder(QWidget* campo)
{
    // The policy is tested explicitly because setFocus works even on a widget whose policy is
    // NoFocus.
    if (campo->isVisible() && campo->isEnabled() && campo->focusPolicy() != Qt::NoFocus)
        campo->setFocus();
}

void FrmAcertoEstoque::regraData(core::MascaraEdit* caixa)
{
    const QString data = core::LimpaMascaraData(caixa->text());
    if (data != caixa->text())
        caixa->setText(data);
}

void FrmAcertoEstoque::pintaSemFoco(QWidget* campo)
{
    core::pintaCampo(campo, COR_SEM_FOCO_FUNDO, COR_SEM_FOCO_TEXTO);
}

void FrmAcertoEstoque::entrouNoCampo(QWidget* campo)
{
    // The dots go before the text is selected, since setText drops any selection. Only Cores
    // fields are entered without selecting their content. A field missing from m_foco would get
    // the default behaviour, so the caller checks contains first.
    const Foco f = m_foco.value(campo);
    if (f == Foco::SemPontos)
        if (auto* c = qobject_cast<QLineEdit*>(campo))
            c->setText(c->text().remove(u'.'));
    if (f != Foco::Cores)
        core::SelecionaTexto(campo);
    if (m_comCores.contains(campo))
        core::pintaCampo(campo, COR_FOCO_FUNDO, COR_FOCO_TEXTO);
}

void FrmAcertoEstoque::saiuDoCampo(QWidget* campo)
{
    if (m_comCores.contains(campo))
        pintaSemFoco(campo);
    // The handlers are tried in order and the first to return true stops the chain, so a field
    // claimed by one of them never reaches the date rule below.
    if (saiuDoItem(campo) || saiuDosImpostos(campo) || saiuDosTotais(campo) || saiuDoCabecalho(campo)
        || saiuDoHistorico(campo))
        return;
    if (campo == MSKDATAVALIDADE)
        regraData(static_cast<core::MascaraEdit*>(campo));
}

bool FrmAcertoEstoque::teclaNoCampo(QWidget* campo, QKeyEvent* k)
{
    // True means the key is consumed: eventFilter stops and the widget never sees it. The
    // specialised handlers go first, so the rules below apply only to keys they decline.
    if (teclaNoItem(campo, k) || teclaNosImpostos(campo, k) || teclaNosTotais(campo, k) || teclaNasParcelas(campo, k)
        || teclaNoHistorico(campo, k))
        return true;
    const bool enter = ehEnter(k);
    if (campo == txtNota || campo == TXTCHAVE) {
        if (enter) {
            core::FocaProximoCampo(campo);
            return true;
        }
        // Only printable text is refused: Tab and the other moving keys pass.
        const QString t = k->text();
        // With Ctrl up, printable text passes only if it is a single digit: 7 reaches the box,
        // while A or a space is swallowed. Ctrl combinations are exempt so that shortcuts keep
        // working.
        if (!t.isEmpty() && t[0].isPrint() && !(t.size() == 1 && t[0].isDigit())
            && (k->modifiers() & Qt::ControlModifier) == 0)
            return true;
        return false;
    }
    if (!enter)
        return false;
    if (campo == txtForn)
        enterEmFornecedor();
    else if (campo == mskdtemiss)
        enterEmEmissao();
    else if (campo == txtNatOPer) {
        if (txtForn->isEnabled())
            txtForn->setFocus();
        else
            core::FocaProximoCampo(campo);
    } else if (campo == TxtObs || campo == MSKDATAVALIDADE || campo == txtprod || campo == txtoper
               || campo == Text2 || campo == mskDtEmissao || campo == mskdtemissao1 || campo == mskdtvalidade
               || campo == mskdtvalidade1 || campo == mskdatainicial || campo == mskDataFinal || campo == mskdatpag
               || campo == mskdatpag2)
        core::FocaProximoCampo(campo);
    else if (campo == optTodos || campo == optSAIDA || campo == optALTERACAO || campo == cmbmotivo2)
        cmdPesquisar->setFocus();
    else
        return false;
    return true;
}

bool FrmAcertoEstoque::eventFilter(QObject* objeto, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    // This runs before the window test, so Tab is followed even when the event belongs to another
    // window. Auto-repeat is ignored, so a held key counts as one press until its real release.
    if (tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Tab && !k->isAutoRepeat())
            tabSegurado() = tipo == QEvent::KeyPress;
    }
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w || w->window() != this)
        return shell::FormularioProtegido::eventFilter(objeto, evento);
    // The window's own key handling comes before the field's: a key consumed here reaches neither
    // teclaNoCampo nor the widget.
    if (m_previa.filtra(this, objeto, evento, [this](int& tecla) { return Form_KeyDown(tecla); }))
        return true;
    if (tipo == QEvent::FocusIn && m_foco.contains(w)) {
        entrouNoCampo(w);
    } else if (tipo == QEvent::FocusOut && m_foco.contains(w)) {
        // A focus loss that paraUmaLista recognises does not count as leaving, so the leaving
        // rules and the repaint do not run. Focus events are not consumed here; they go on to the
        // base class.
        if (!core::paraUmaLista(static_cast<QFocusEvent*>(evento)))
            saiuDoCampo(w);
    } else if (tipo == QEvent::FocusOut && w == btnAdicionar) {
        btnAdicionar_LostFocus();
    } else if (tipo == QEvent::KeyPress && isEnabled()) {
        if (teclaNoCampo(w, static_cast<QKeyEvent*>(evento)))
            return true;
    }
    return shell::FormularioProtegido::eventFilter(objeto, evento);
}

bool FrmAcertoEstoque::TeclaTabPressionada() { return tabSegurado(); }

// ---------------------------------------------------------------- lists

void FrmAcertoEstoque::CarregaMotivosPerda()
{
    const QStringList motivos = MotivosPerda();
    if (motivos.isEmpty())
        return;
    for (QComboBox* c : {CMBMOTIVO, cmbmotivo2}) {
        // clear() would lose what is shown, so the text is saved and put back after the refill.
        // With no reasons to load, the method has already returned and both combos keep their old
        // lists.
        const QString texto = c->currentText();
        c->clear();
        c->addItems(motivos);
        poeTextoCombo(c, texto);
    }
}

void FrmAcertoEstoque::CarregaUnidades(QComboBox* caixa)
{
    caixa->clear();
    caixa->addItems(Unidades());
    // Qt selects the first item when items are added to an empty combo; this undoes that, so no
    // unit is chosen by default.
    poeTextoCombo(caixa, QString());
}

// ---------------------------------------------------------------- checks and item routines

bool FrmAcertoEstoque::VerificaLimiteTotais()
{
    // Two passes: all non-numeric totals become 0,00 before any is compared, so that correction
    // stays even when the result is false. One total above the limit is enough to return false.
    QLineEdit* const totais[] = {TxtTBcICMS, TxtTotICMS, TxtTBcIcmsST, txtIcms,     TxtTPis, TxtTCofins,
                                 txtFrete,   txtSeguro,  txtDesconto,  txtDespesas, txtIpi,  TXTTOTBONIFIC};
    for (QLineEdit* c : totais)
        if (!core::Decimal::ehNumero(c->text()))
            c->setText(ZERO_ACERTO);
    for (const QLineEdit* c : totais)
        if (AcimaDoLimite(c->text()))
            return false;
    return true;
}

void FrmAcertoEstoque::RecalculaMargemItem()
{
    if (!core::Decimal::ehNumero(txtVenda->text()))
        txtVenda->setText(QStringLiteral("0"));
    // The margin keeps its old value when the cost box reads exactly 0,00 or no calculated cost is
    // shown. The cost test compares text, not numbers.
    if (txtCusto->text() == ZERO_ACERTO || lblcustocalc->text().isEmpty())
        return;
    // The price is rounded to two decimals before the subtraction, so the margin matches the price
    // on screen. A cost of 10,00 and a price of 12,50 pass a difference of 2,50 to PercentualDe; a
    // price below cost gives a negative one.
    txtVenda->setText(core::FormataNumero(txtVenda->text(), 2));
    const core::Decimal custo = NumeroOuZero(txtCusto->text());
    const core::Decimal diferenca = NumeroOuZero(txtVenda->text()) - custo;
    txtLucro->setText(core::FormataNumero(core::PercentualDe(txtCusto->text(), diferenca.textoExato()), 1));
}

void FrmAcertoEstoque::ZeraValoresLoteItem()
{
    // The reset value is the text 0 rather than an empty string, and fill keeps the number of
    // entries in ExtrasLembrados.
    ValorLoteCalculado = QStringLiteral("0");
    ExtrasLembrados.fill(QStringLiteral("0"));
}

} // namespace stock
