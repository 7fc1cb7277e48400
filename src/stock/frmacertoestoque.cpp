/*
 * Builds the stock entry window: one tab for a note and its items, one for searching and reversing
 * past operations, and one whose content is delegated to the import side. The constructor creates
 * a few widgets ahead, then the two tab builders create the remaining fields, keep them in the
 * window's members and hand them to layouts, which gives them their parents. Small helpers give
 * boxes, combos, labels and dates a common look, and linhaAcerto sets them in captioned rows.
 * ligaCampos runs only once all of these exist. From the end of construction until destruction the
 * window also filters the events of the whole application.
 */
#include "frmacertoestoque.h"

#include "widgets/campos.h"

#include "ladoimportacao.h"

#include "core/nomeado.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace stock {
namespace {

using core::nomeado;

// Shared by all the date fields dataAcerto makes, so a change of format here reaches the note's
// dates and the search ranges of the history tab alike.
const QString MASCARA_DATA_ACERTO = QStringLiteral("##/##/####");

// Makes a combo that accepts free text as well as a listed choice. Typing a value that is not in
// the list leaves the list unchanged, so code that reads the field must use its text and not rely
// on the current index.
QComboBox* comboAcerto(const char* nome)
{
    auto* c = nomeado(new QComboBox, nome);
    // Has to come before the completer is removed: making the combo editable is what creates its
    // line edit, together with a default completer.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: no completion from the list.
    c->setCompleter(nullptr);
    // The width follows the six-character minimum set next and not the longest entry, so filling a
    // combo with long descriptions does not push the other fields of its row aside.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(6);
    return c;
}

// Makes a display-only field: the sunken panel lets it pass for a box beside the editable ones
// while the user cannot type in it. The frame also keeps it visible when its text is empty.
QLabel* rotuloAcerto(const char* nome, const QString& texto = {})
{
    auto* l = nomeado(new QLabel(texto), nome);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(60);
    return l;
}

core::MascaraEdit* dataAcerto(const char* nome)
{
    auto* m = nomeado(new core::MascaraEdit(MASCARA_DATA_ACERTO), nome);
    m->setMinimumWidth(80);
    return m;
}

core::Grade* gradeAcerto(const char* nome) { return nomeado(new core::Grade, nome); }

// Captioned fields in a row of a grid layout, from the column given.
void linhaAcerto(QGridLayout* g, int linha, int coluna, std::initializer_list<std::pair<QString, QWidget*>> campos)
{
    // coluna is a local copy that moves on by one per field, so twelve fields from column 0 fill
    // columns 0 to 11. The grid layout does not refuse a cell already in use, so callers must keep
    // anything they add by hand outside that range.
    for (const auto& [legenda, campo] : campos)
        g->addWidget(core::ComLegenda(legenda, campo), linha, coluna++);
}

} // namespace

// Makes the plain text box used by both tabs. The 56 pixels are a floor that keeps crowded rows
// narrow; the two boxes for the NF-e key, whose 44 digits need more room, raise it to 150 after
// the call.
QLineEdit* FrmAcertoEstoque::caixa(const char* nome)
{
    auto* c = nomeado(new QLineEdit, nome);
    c->setMinimumWidth(56);
    return c;
}

// Builds everything in dependency order: the widgets needed by more than one step, the two tabs,
// the import page, the timer, and then the connections. Moving a step up can leave it working with
// a member that has not been set yet.
FrmAcertoEstoque::FrmAcertoEstoque(QWidget* parent)
    : shell::FormularioProtegido(parent)
{
    setObjectName(QStringLiteral("FrmAcertoEstoque"));
    setWindowTitle(QStringLiteral("Acerto de Estoque"));
    // The remembered values start as the text "0" and not as empty strings, and are set before
    // ligaCampos and the event filter can cause any handler to read them.
    ExtrasLembrados.fill(QStringLiteral("0"));
    ValorLoteCalculado = QStringLiteral("0");

    // These four exist before any tab is built. cmbNFE is placed by montaAbaEntrada in the note
    // header, so creating it later would hand the layout an unset pointer. The grid and the two
    // emitente labels are placed by neither tab builder, and are ready when montaAba receives the
    // window.
    GridImportaItens = gradeAcerto("GridImportaItens");
    lblEmitenteNome = rotuloAcerto("lblEmitenteNome");
    lblEmitenteCnpj = rotuloAcerto("lblEmitenteCnpj");
    cmbNFE = comboAcerto("cmbNFE");

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    SSTab1 = nomeado(new QTabWidget, "SSTab1");
    // The order of the addTab calls fixes the tab indexes: 0 for the entry, 1 for the history and
    // 2 for the import. The tab widget takes ownership of each page, which the builders return
    // without a parent.
    SSTab1->addTab(montaAbaEntrada(), QStringLiteral("Entrada / Saída"));
    SSTab1->addTab(montaAbaHistorico(), QStringLiteral("Alterar / Estornar / Relatórios"));
    auto* abaImportacao = nomeado(new QWidget, "abaImportacao");
    SSTab1->addTab(abaImportacao, QStringLiteral("Importação de XML"));
    raiz->addWidget(SSTab1);
    // Receives the window as well as the empty page, and runs after both builders so that the
    // members they set can be used while the page is filled.
    ladoImportacao().montaAba(*this, abaImportacao);

    // Only the 100 ms interval is set here; the timer is not started by the constructor.
    Timer1 = nomeado(new QTimer(this), "Timer1");
    Timer1->setInterval(100);
    ligaCampos();
    // Installed on the application object, so eventFilter sees the events of every object in the
    // main thread, other windows included, and not just those of this form. It comes last so that
    // no event is filtered while the fields are still being created.
    qApp->installEventFilter(this);
}

// Takes the filter off before the members and child widgets are destroyed, since their own
// destruction sends events that would otherwise pass through a half-destroyed window. It needs the
// application object, so the window must be destroyed before it.
FrmAcertoEstoque::~FrmAcertoEstoque() { qApp->removeEventFilter(this); }

// Creates the first tab's fields group by group and stacks them from the note header down to the
// buttons. Widgets start without a parent and get one when their layout is attached to a page or
// group box, so a field left out of every layout would neither appear in the tab nor be deleted
// with it. It is meant to run once: a second call would replace the member pointers while the
// first widgets lived on.
QWidget* FrmAcertoEstoque::montaAbaEntrada()
{
    auto* aba = new QWidget;
    auto* raiz = new QVBoxLayout(aba);
    raiz->setContentsMargins(2, 2, 2, 2);
    raiz->setSpacing(2);

    // The note header, the operation kind and the note kind.
    txtNota = caixa("txtNota");
    mskdtemiss = dataAcerto("mskdtemiss");
    txtForn = caixa("txtForn");
    lblForn = rotuloAcerto("lblForn");
    lblForn->setMinimumWidth(160);
    txtNatOPer = caixa("txtNatOPer");
    TXTCHAVE = caixa("TXTCHAVE");
    TXTCHAVE->setMinimumWidth(150);
    TxtObs = caixa("TxtObs");
    txtTotalPredef = caixa("txtTotalPredef");
    lblVlRestante = rotuloAcerto("lblVlRestante");
    CMBMOTIVO = comboAcerto("CMBMOTIVO");
    auto* cabecalho = nomeado(new QGroupBox(QStringLiteral("Nota")), "FrameNota");
    {
        auto* g = new QGridLayout(cabecalho);
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(2);
        linhaAcerto(g, 0, 0,
                    {{QStringLiteral("Nº Nota"), txtNota},
                     {QStringLiteral("Dt. Emissão"), mskdtemiss},
                     {QStringLiteral("F4 - Pesquisa Fornecedor"), txtForn},
                     {QStringLiteral("Nome do Fornecedor"), lblForn},
                     {QStringLiteral("Natureza da Operação"), txtNatOPer},
                     {QStringLiteral("Chave NF-e"), TXTCHAVE}});
        linhaAcerto(g, 1, 0,
                    {{QStringLiteral("Total Predef."), txtTotalPredef},
                     {QStringLiteral("Vlr Restante"), lblVlRestante},
                     {QStringLiteral("NF-e importada"), cmbNFE},
                     {QStringLiteral("Obs."), TxtObs},
                     {QStringLiteral("Motivo"), CMBMOTIVO}});
    }

    Frame1 = nomeado(new QGroupBox(QStringLiteral("Operação")), "Frame1");
    optSoma = nomeado(new QRadioButton(QStringLiteral("Entrada")), "optSoma");
    optSubtrair = nomeado(new QRadioButton(QStringLiteral("Saída")), "optSubtrair");
    optSubstituir = nomeado(new QRadioButton(QStringLiteral("Alteração")), "optSubstituir");
    // The group makes the three operation buttons exclusive. None is checked here and no ids are
    // given, so the group assigns negative ones itself; compare the button pointers rather than
    // expecting ids 0 to 2.
    grupoOperacao = new QButtonGroup(this);
    {
        auto* l = new QVBoxLayout(Frame1);
        l->setContentsMargins(4, 2, 4, 2);
        l->setSpacing(0);
        for (QRadioButton* o : {optSoma, optSubtrair, optSubstituir}) {
            grupoOperacao->addButton(o);
            l->addWidget(o);
        }
    }
    Frame5 = nomeado(new QGroupBox(QStringLiteral("Tipo da Nota")), "Frame5");
    // Unlike the operation buttons, these four boxes are independent: nothing in this method stops
    // two note kinds from being checked together.
    chkBonificacao = nomeado(new QCheckBox(QStringLiteral("Nota de Bonificação")), "chkBonificacao");
    CHKPRODUCAO = nomeado(new QCheckBox(QStringLiteral("Nota de Produção")), "CHKPRODUCAO");
    chkPerda = nomeado(new QCheckBox(QStringLiteral("Perda")), "chkPerda");
    chkdespesainterna = nomeado(new QCheckBox(QStringLiteral("Nota de Despesa Interna")), "chkdespesainterna");
    {
        auto* g = new QGridLayout(Frame5);
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(0);
        g->addWidget(chkBonificacao, 0, 0);
        g->addWidget(CHKPRODUCAO, 0, 1);
        g->addWidget(chkPerda, 1, 0);
        g->addWidget(chkdespesainterna, 1, 1);
    }
    chkNaoAltera = nomeado(new QCheckBox(QStringLiteral("Não Altera o Cadastro de Produtos")), "chkNaoAltera");
    // Works together with chkNaoAltera: EstornaRequisicao treats an entry kept out of the product
    // register as having moved stock only when this option was saved too. With the first set and
    // this one not, the reversal deletes the operation without touching the stock.
    chkalteraqtd = nomeado(new QCheckBox(QStringLiteral("Altera Apenas o Estoque")), "chkalteraqtd");
    // A third, partially checked state becomes possible, and clicks pass through it. isChecked()
    // returns true for that state as well, so code that must tell it from a full check has to read
    // checkState().
    chkalteraqtd->setTristate(true);
    framecor = nomeado(new QGroupBox(QStringLiteral("Legenda")), "framecor");
    lblcoresp = nomeado(new QLabel(QStringLiteral("Aguardando")), "lblcoresp");
    lblcoraut = nomeado(new QLabel(QStringLiteral("Autorizada")), "lblcoraut");
    lblcorrej = nomeado(new QLabel(QStringLiteral("Rejeitada")), "lblcorrej");
    {
        auto* l = new QVBoxLayout(framecor);
        l->setContentsMargins(4, 2, 4, 2);
        l->setSpacing(0);
        for (QLabel* c : {lblcoresp, lblcoraut, lblcorrej}) {
            // A label does not paint its own background by default; without this a colour given to
            // its palette would not show. The colours themselves are not chosen in this method.
            c->setAutoFillBackground(true);
            l->addWidget(c);
        }
    }
    {
        auto* topo = new QHBoxLayout;
        // The header takes the spare width of the top row through its stretch of 1, while the
        // operation, note kind and legend boxes keep their natural width.
        topo->addWidget(cabecalho, 1);
        topo->addWidget(Frame1);
        auto* tipos = new QVBoxLayout;
        tipos->addWidget(Frame5);
        tipos->addWidget(chkNaoAltera);
        tipos->addWidget(chkalteraqtd);
        topo->addLayout(tipos);
        topo->addWidget(framecor);
        raiz->addLayout(topo);
    }

    // The item line.
    txtCod = caixa("txtCod");
    lblDsc = rotuloAcerto("lblDsc");
    lblDsc->setMinimumWidth(150);
    lblEst = rotuloAcerto("lblEst");
    lblCustoAtual = rotuloAcerto("lblCustoAtual");
    CMBUNIDADE = comboAcerto("CMBUNIDADE");
    // An editable line edit in spite of its prefix, because caixa makes it; the fields named lbl
    // around it are labels from rotuloAcerto.
    lblncm = caixa("lblncm");
    txtNumLote = caixa("txtNumLote");
    MSKDATAVALIDADE = dataAcerto("MSKDATAVALIDADE");
    // A combo in spite of its prefix, so it is read with currentText() and not with text(). It
    // holds the entry CST, and CMBCSTSAIDA beside it the exit one.
    txtcst = comboAcerto("txtcst");
    CMBCSTSAIDA = comboAcerto("CMBCSTSAIDA");
    CMBALIQUOTANOVA = comboAcerto("CMBALIQUOTANOVA");
    CMBCFOP = comboAcerto("CMBCFOP");
    txtQtd = caixa("txtQtd");
    TXTTOTALPRODUTOS = caixa("TXTTOTALPRODUTOS");
    txtTotal = caixa("txtTotal");
    txtCusto = caixa("txtCusto");
    lblcustocalc = rotuloAcerto("lblcustocalc");
    txtLucro = caixa("txtLucro");
    lblMargAnterior = rotuloAcerto("lblMargAnterior");
    txtVenda = caixa("txtVenda");
    txtValBonificacao = caixa("txtValBonificacao");
    chkitembonif = nomeado(new QCheckBox(QStringLiteral("Item de Bonificação")), "chkitembonif");
    chkverificacst = nomeado(new QCheckBox(QStringLiteral("VERIFICA CST")), "chkverificacst");
    btnMargem = core::BotaoSemPadrao("btnMargem", QStringLiteral("Margem"));
    cmdCalcQtde = core::BotaoSemPadrao("cmdCalcQtde", QStringLiteral("Calcular Qtde"));
    OptUnid = nomeado(new QRadioButton(QStringLiteral("Unitário")), "OptUnid");
    OptEmb = nomeado(new QRadioButton(QStringLiteral("Emb. (caixa, pct,etc.)")), "OptEmb");
    // Keeps the unit and package choices exclusive on their own, whatever other radio buttons are
    // later put in the same group box.
    grupoPacote = new QButtonGroup(this);
    grupoPacote->addButton(OptUnid);
    grupoPacote->addButton(OptEmb);
    FraPacote = nomeado(new QGroupBox(QStringLiteral("Pacote")), "FraPacote");
    TxtCodPct = caixa("TxtCodPct");
    TxtPct = caixa("TxtPct");
    txtQtdPct = caixa("txtQtdPct");
    {
        auto* g = new QHBoxLayout(FraPacote);
        g->setContentsMargins(4, 0, 4, 2);
        g->addWidget(core::ComLegenda(QStringLiteral("Código Pct"), TxtCodPct));
        g->addWidget(core::ComLegenda(QStringLiteral("Pacotes"), TxtPct));
        g->addWidget(core::ComLegenda(QStringLiteral("Qtd Pct"), txtQtdPct));
    }
    auto* item = nomeado(new QGroupBox(QStringLiteral("F3 - Pesquisa Produto")), "FrameItem");
    {
        auto* g = new QGridLayout(item);
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(2);
        linhaAcerto(g, 0, 0,
                    {{QStringLiteral("Código"), txtCod},
                     {QStringLiteral("Descrição"), lblDsc},
                     {QStringLiteral("Estoque Atual"), lblEst},
                     {QStringLiteral("Custo Atual"), lblCustoAtual},
                     {QStringLiteral("UN"), CMBUNIDADE},
                     {QStringLiteral("NCM"), lblncm},
                     {QStringLiteral("Nº Lote"), txtNumLote},
                     {QStringLiteral("Validade"), MSKDATAVALIDADE},
                     {QStringLiteral("CST ENT."), txtcst},
                     {QStringLiteral("CST SAI."), CMBCSTSAIDA},
                     {QStringLiteral("Aliquota"), CMBALIQUOTANOVA},
                     {QStringLiteral("CFOP.ENT"), CMBCFOP}});
        // Nine fields take columns 0 to 8 of the second row. The two buttons then go in column 9,
        // the check boxes and package choice in 10 and FraPacote in 11, which matches the twelve
        // columns of the row above. A tenth field here would land on the buttons.
        linhaAcerto(g, 1, 0,
                    {{QStringLiteral("Quantidade"), txtQtd},
                     {QStringLiteral("R$ Tot Produtos"), TXTTOTALPRODUTOS},
                     {QStringLiteral("R$ Valor Lote"), txtTotal},
                     {QStringLiteral("R$ Custo Unit. "), txtCusto},
                     {QStringLiteral("Custo Calculado R$"), lblcustocalc},
                     {QStringLiteral("Lucro %"), txtLucro},
                     {QStringLiteral("Lucro Ant."), lblMargAnterior},
                     {QStringLiteral("R$ Venda"), txtVenda},
                     {QStringLiteral("R$ Bonificado"), txtValBonificacao}});
        auto* botoes = new QVBoxLayout;
        botoes->setSpacing(1);
        botoes->addWidget(btnMargem);
        botoes->addWidget(cmdCalcQtde);
        g->addLayout(botoes, 1, 9);
        auto* pacote = new QVBoxLayout;
        pacote->setSpacing(0);
        pacote->addWidget(chkitembonif);
        pacote->addWidget(chkverificacst);
        pacote->addWidget(nomeado(new QLabel(QStringLiteral("F5 - Embalagem/Unitário")), "lblTeclaEmbalagem"));
        pacote->addWidget(OptUnid);
        pacote->addWidget(OptEmb);
        g->addLayout(pacote, 1, 10);
        g->addWidget(FraPacote, 1, 11);
    }
    raiz->addWidget(item);

    // The item's taxes and charges.
    txtAliqICMS = caixa("txtAliqICMS");
    txtBCICMS = caixa("txtBCICMS");
    TxtVIcms = caixa("TxtVIcms");
    txtredbcicmsst = caixa("txtredbcicmsst");
    txtAliqICMSST = caixa("txtAliqICMSST");
    txtBCICMSST = caixa("txtBCICMSST");
    // This is the ICMS substitution amount of the item, while the item's ordinary ICMS is
    // TxtVIcms. The names do not show the difference, only the captions below do.
    txtIcmsProd = caixa("txtIcmsProd");
    txtIpiProd = caixa("txtIpiProd");
    TxtAliqPis = caixa("TxtAliqPis");
    TxtBcPis = caixa("TxtBcPis");
    TxtPis = caixa("TxtPis");
    TxtAliqCofins = caixa("TxtAliqCofins");
    TxtBCCofins = caixa("TxtBCCofins");
    TxtCofins = caixa("TxtCofins");
    txtFreteProd = caixa("txtFreteProd");
    txtSeguroProd = caixa("txtSeguroProd");
    txtDescontoProd = caixa("txtDescontoProd");
    txtDespesasProd = caixa("txtDespesasProd");
    auto* impostos = nomeado(new QGroupBox(QStringLiteral("Impostos e despesas do item")), "FrameImpostosItem");
    {
        auto* g = new QGridLayout(impostos);
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(2);
        // The eighteen fields are split into two rows of nine only to balance the width, so the
        // PIS group is cut: its rate ends the first row and its base and amount open the second.
        linhaAcerto(g, 0, 0,
                    {{QStringLiteral("Aliq. ICMS"), txtAliqICMS},
                     {QStringLiteral("BC. ICMS"), txtBCICMS},
                     {QStringLiteral("R$ ICMS"), TxtVIcms},
                     {QStringLiteral("Red.BC ICMSST"), txtredbcicmsst},
                     {QStringLiteral("Aliq. ICMS ST"), txtAliqICMSST},
                     {QStringLiteral("BC. ICMS ST"), txtBCICMSST},
                     {QStringLiteral("R$ ICMS Subst."), txtIcmsProd},
                     {QStringLiteral("Valor do IPI"), txtIpiProd},
                     {QStringLiteral("Aliq. PIS"), TxtAliqPis}});
        linhaAcerto(g, 1, 0,
                    {{QStringLiteral("BC. PIS"), TxtBcPis},
                     {QStringLiteral("R$ PIS"), TxtPis},
                     {QStringLiteral("Aliq. COFINS"), TxtAliqCofins},
                     {QStringLiteral("BC. COFINS"), TxtBCCofins},
                     {QStringLiteral("R$ COFINS"), TxtCofins},
                     {QStringLiteral("R$ Frete"), txtFreteProd},
                     {QStringLiteral("R$ Seguro"), txtSeguroProd},
                     {QStringLiteral("R$ Desconto"), txtDescontoProd},
                     {QStringLiteral("R$ Outras desp."), txtDespesasProd}});
    }
    raiz->addWidget(impostos);

    // The entry grid and the note's totals.
    grid = gradeAcerto("grid");
    // These boxes belong to the whole note; the ones for the current item have similar names,
    // mostly ending in Prod, as in txtFrete against txtFreteProd. Here too the plain name
    // misleads: txtIcms is the substitution amount and TxtTotICMS the ordinary ICMS.
    TxtTBcICMS = caixa("TxtTBcICMS");
    TxtTotICMS = caixa("TxtTotICMS");
    TxtTBcIcmsST = caixa("TxtTBcIcmsST");
    txtIcms = caixa("txtIcms");
    TxtTPis = caixa("TxtTPis");
    TxtTCofins = caixa("TxtTCofins");
    txtFrete = caixa("txtFrete");
    txtSeguro = caixa("txtSeguro");
    txtDesconto = caixa("txtDesconto");
    txtDespesas = caixa("txtDespesas");
    txtIpi = caixa("txtIpi");
    TXTTOTBONIFIC = caixa("TXTTOTBONIFIC");
    lblTotal = rotuloAcerto("lblTotal");
    lblTotNota = rotuloAcerto("lblTotNota");
    cmdRatear = core::BotaoSemPadrao("cmdRatear", QStringLiteral("VERIFICA(FRETE,SEG.,DESC,OUTR. DESP. E IPI)"));
    cmdverificabonificacao = core::BotaoSemPadrao("cmdverificabonificacao", QStringLiteral("VERIFICAR BONIFICAÇÃO"));
    auto* totais = nomeado(new QGroupBox(QStringLiteral("Totais da Nota")), "FrameTotais");
    {
        auto* g = new QGridLayout(totais);
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(2);
        linhaAcerto(g, 0, 0,
                    {{QStringLiteral("BC. ICMS"), TxtTBcICMS},
                     {QStringLiteral("R$ ICMS"), TxtTotICMS},
                     {QStringLiteral("BC. ICMS ST"), TxtTBcIcmsST},
                     {QStringLiteral("R$ ICMS ST"), txtIcms},
                     {QStringLiteral("R$ PIS"), TxtTPis}});
        linhaAcerto(g, 1, 0,
                    {{QStringLiteral("R$ COFINS"), TxtTCofins},
                     {QStringLiteral("R$ Frete"), txtFrete},
                     {QStringLiteral("R$ Seguro"), txtSeguro},
                     {QStringLiteral("R$ Desconto"), txtDesconto},
                     {QStringLiteral("R$ Outras desp."), txtDespesas}});
        linhaAcerto(g, 2, 0,
                    {{QStringLiteral("R$ IPI"), txtIpi},
                     {QStringLiteral("R$ Bonificação"), TXTTOTBONIFIC},
                     {QStringLiteral("R$ Produtos"), lblTotal},
                     {QStringLiteral("R$ Nota"), lblTotNota}});
        // The two buttons span two and three columns, together the five columns used by the first
        // two rows of totals. A sixth total in a row would need a wider span here.
        g->addWidget(cmdverificabonificacao, 3, 0, 1, 2);
        g->addWidget(cmdRatear, 3, 2, 1, 3);
    }

    // Parcels and the window's buttons.
    gridDuplicata = gradeAcerto("gridDuplicata");
    cmbFormaPag = comboAcerto("cmbFormaPag");
    // Adding entries to an empty combo selects the first one, so the field starts at DINHEIRO and
    // not blank. As the combo is editable, other text can still be typed.
    cmbFormaPag->addItems({QStringLiteral("DINHEIRO"), QStringLiteral("CHEQUE"), QStringLiteral("BOLETO")});
    cmdRedefinirParc = core::BotaoSemPadrao("cmdRedefinirParc", QStringLiteral("Gerar Parcelas"));
    auto* parcelas = nomeado(new QGroupBox(QStringLiteral("Parcelas")), "FrameParcelas");
    {
        auto* g = new QHBoxLayout(parcelas);
        g->setContentsMargins(4, 2, 4, 2);
        g->addWidget(gridDuplicata, 1);
        auto* lado = new QVBoxLayout;
        lado->setSpacing(1);
        lado->addWidget(core::ComLegenda(QStringLiteral("Forma Pag."), cmbFormaPag));
        lado->addWidget(cmdRedefinirParc);
        lado->addWidget(new QLabel(QStringLiteral("Insert - Adiciona nova parcela")));
        g->addLayout(lado);
    }
    btnnovo = core::BotaoSemPadrao("btnnovo", QStringLiteral("NOVO"));
    btnsalvar = core::BotaoSemPadrao("btnsalvar", QStringLiteral("SALVAR"));
    btnAdicionar = core::BotaoSemPadrao("btnAdicionar", QStringLiteral("ADICIONAR"));
    cmdLimpar = core::BotaoSemPadrao("cmdLimpar", QStringLiteral("LIMPAR"));
    cmdaltera = core::BotaoSemPadrao("cmdaltera", QStringLiteral("ALTERAR/ESTORNAR/RELATORIO"));
    btnsair = core::BotaoSemPadrao("btnsair", QStringLiteral("SAIR"));
    {
        auto* meio = new QHBoxLayout;
        meio->addWidget(grid, 1);
        meio->addWidget(totais);
        auto* baixo = new QHBoxLayout;
        baixo->addWidget(parcelas, 1);
        auto* botoes = new QGridLayout;
        botoes->setVerticalSpacing(2);
        botoes->addWidget(btnAdicionar, 0, 0);
        botoes->addWidget(cmdLimpar, 0, 1);
        botoes->addWidget(btnnovo, 0, 2);
        botoes->addWidget(btnsalvar, 1, 0);
        botoes->addWidget(btnsair, 1, 1, 1, 2);
        botoes->addWidget(cmdaltera, 2, 0, 1, 3);
        baixo->addLayout(botoes);
        // Spare height is shared about three to one between the entry grid with its totals and the
        // parcels with the buttons. The rows above have no stretch and keep their natural height.
        raiz->addLayout(meio, 3);
        raiz->addLayout(baixo, 1);
    }
    // A reminder for the user and nothing more: this label binds no key, so a change of shortcut
    // has to be repeated in its text.
    raiz->addWidget(nomeado(new QLabel(QStringLiteral("F6 - Cadastro de Fornecedores | F7 - Vincula produto | F8 - "
                                                      "Cadastro de produtos | F9 - Contas a pagar | F12 - Consulta de "
                                                      "XML")),
                            "lblTeclasEntrada"));
    // The floors of 50 and 80 pixels keep a few lines of each grid visible when the window is
    // short, as the fixed rows above would otherwise squeeze them first.
    gridDuplicata->setMinimumHeight(50);
    grid->setMinimumHeight(80);
    return aba;
}

// Builds the second tab in the same way as montaAbaEntrada: search filters on top, then the
// buttons, then the two grids. Its fields are separate from the entry tab's even where they hold
// the same kind of value, for instance mskDtEmissao here and mskdtemiss there.
QWidget* FrmAcertoEstoque::montaAbaHistorico()
{
    auto* aba = new QWidget;
    auto* raiz = new QVBoxLayout(aba);
    raiz->setContentsMargins(2, 2, 2, 2);

    auto* operacoes = nomeado(new QGroupBox(QStringLiteral("Operações")), "FrameOperacoes");
    optSAIDA = nomeado(new QRadioButton(QStringLiteral("Saída")), "optSAIDA");
    optENTRADA = nomeado(new QRadioButton(QStringLiteral("Entrada")), "optENTRADA");
    optALTERACAO = nomeado(new QRadioButton(QStringLiteral("Alteração")), "optALTERACAO");
    optTodos = nomeado(new QRadioButton(QStringLiteral("Tudo")), "optTodos");
    {
        auto* l = new QHBoxLayout(operacoes);
        // No button group is needed: radio buttons with the same parent exclude each other, and
        // these four all become children of the operations box. Moving one to another box would
        // break that.
        for (QRadioButton* o : {optSAIDA, optENTRADA, optALTERACAO, optTodos})
            l->addWidget(o);
    }
    Text2 = caixa("Text2");
    Label19 = rotuloAcerto("Label19");
    Label19->setMinimumWidth(160);
    txtprod = caixa("txtprod");
    lblprod = rotuloAcerto("lblprod");
    lblprod->setMinimumWidth(160);
    txtoper = caixa("txtoper");
    lbloper = rotuloAcerto("lbloper");
    Text1 = caixa("Text1");
    // The dates come in start and end pairs whose names follow no single pattern: some ends carry
    // a 1, one carries a 2, and mskDataFinal closes the range that mskdatainicial opens. The
    // captions in the filter rows show which belong together.
    mskDtEmissao = dataAcerto("mskDtEmissao");
    mskdtemissao1 = dataAcerto("mskdtemissao1");
    mskdtvalidade = dataAcerto("mskdtvalidade");
    mskdtvalidade1 = dataAcerto("mskdtvalidade1");
    mskdatainicial = dataAcerto("mskdatainicial");
    mskDataFinal = dataAcerto("mskDataFinal");
    mskdatpag = dataAcerto("mskdatpag");
    mskdatpag2 = dataAcerto("mskdatpag2");
    cmbmotivo2 = comboAcerto("cmbmotivo2");
    chkCompra = nomeado(new QCheckBox(QStringLiteral("Somente Compra")), "chkCompra");
    CHKDESPINTPESQ = nomeado(new QCheckBox(QStringLiteral("Despesa Interna")), "CHKDESPINTPESQ");
    chkBonif = nomeado(new QCheckBox(QStringLiteral("Bonificação")), "chkBonif");
    chkProducaoRel = nomeado(new QCheckBox(QStringLiteral("Produção")), "chkProducaoRel");
    chkRelPerda = nomeado(new QCheckBox(QStringLiteral("Perda")), "chkRelPerda");
    chkitbonif = nomeado(new QCheckBox(QStringLiteral("Item Bonificação")), "chkitbonif");
    auto* filtros = nomeado(new QGroupBox(QStringLiteral("Pesquisa")), "FrameFiltros");
    {
        auto* g = new QGridLayout(filtros);
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(2);
        g->addWidget(operacoes, 0, 0, 1, 4);
        // Each search code is followed by a label with an empty caption, which keeps the pair side
        // by side. F5 is the operator search in this tab but the package or unit switch in the
        // entry tab's captions, so the key's meaning depends on the tab.
        linhaAcerto(g, 1, 0,
                    {{QStringLiteral("F4 - Pesquisa Fornecedor"), Text2},
                     {QString(), Label19},
                     {QStringLiteral("F3 - Pesquisa Produto"), txtprod},
                     {QString(), lblprod},
                     {QStringLiteral("F5 - Pesquisa Operador"), txtoper},
                     {QString(), lbloper},
                     {QStringLiteral("Nº Nota"), Text1},
                     {QStringLiteral("Motivo"), cmbmotivo2}});
        linhaAcerto(g, 2, 0,
                    {{QStringLiteral("Dt. Emissão"), mskDtEmissao},
                     {QStringLiteral("até"), mskdtemissao1},
                     {QStringLiteral("Dt. Validade"), mskdtvalidade},
                     {QStringLiteral("até"), mskdtvalidade1},
                     {QStringLiteral("Dt. Requis."), mskdatainicial},
                     {QStringLiteral("até"), mskDataFinal},
                     {QStringLiteral("Dt. Pag. Dupl."), mskdatpag},
                     {QStringLiteral("até"), mskdatpag2}});
        auto* marcas = new QHBoxLayout;
        for (QCheckBox* c : {chkCompra, CHKDESPINTPESQ, chkBonif, chkProducaoRel, chkRelPerda, chkitbonif})
            marcas->addWidget(c);
        // The operations box fills columns 0 to 3 of row 0 and these check boxes columns 4 to 7,
        // in line with the eight fields of each of the next two rows.
        g->addLayout(marcas, 0, 4, 1, 4);
        Text3 = caixa("Text3");
        Text3->setMinimumWidth(150);
        lblnumeronota = rotuloAcerto("lblnumeronota");
        linhaAcerto(g, 3, 0, {{QStringLiteral("Nota selecionada"), lblnumeronota}});
        g->addWidget(core::ComLegenda(QStringLiteral("Chave NF-e"), Text3), 3, 1, 1, 3);
        Command1 = core::BotaoSemPadrao("Command1", QStringLiteral("Visulisar NFE Web"));
        g->addWidget(Command1, 3, 4);
    }
    raiz->addWidget(filtros);

    cmdPesquisar = core::BotaoSemPadrao("cmdPesquisar", QStringLiteral("Pesquisar"));
    // This and CMDLIMPA2 are easily confused: the captions give the first the search and the
    // second the selection.
    cmdLimpa = core::BotaoSemPadrao("cmdLimpa", QStringLiteral("Limpar pesquisa"));
    CMDLIMPA2 = core::BotaoSemPadrao("CMDLIMPA2", QStringLiteral("Limpar seleção"));
    cmdultimos = core::BotaoSemPadrao("cmdultimos", QStringLiteral("Ult. Meses"));
    cmdeditar = core::BotaoSemPadrao("cmdeditar", QStringLiteral("Alterar"));
    cmdestorna = core::BotaoSemPadrao("cmdestorna", QStringLiteral("Estornar"));
    // For the report buttons the name passed differs from the member's, in case or altogether, as
    // with CMDRELATORIO for cmdRelEspelho. Object name lookups are case-sensitive, so search by
    // the quoted text and not by the member name.
    cmdRelSimples = core::BotaoSemPadrao("cmdrelsimples", QStringLiteral("Rel. Simples"));
    cmdRelProducao = core::BotaoSemPadrao("cmdRelProducaoPerda", QStringLiteral("Rel. Produção"));
    cmdRelResumido = core::BotaoSemPadrao("cmdRelRes", QStringLiteral("Rel. Resumido"));
    cmdRelDetalhado = core::BotaoSemPadrao("CmdRelDet", QStringLiteral("Rel. Detalhado"));
    cmdRelEspelho = core::BotaoSemPadrao("CMDRELATORIO", QStringLiteral("Rel. Espelho Nota"));
    CMDSAIR = core::BotaoSemPadrao("CMDSAIR", QStringLiteral("SAIR"));
    {
        auto* l = new QGridLayout;
        int i = 0;
        for (QPushButton* b : {cmdPesquisar, cmdLimpa, CMDLIMPA2, cmdultimos, cmdeditar, cmdestorna, cmdRelSimples,
                               cmdRelProducao, cmdRelResumido, cmdRelDetalhado, cmdRelEspelho, CMDSAIR}) {
            // Fills rows of six in list order: cmdestorna, at i = 5, ends row 0, cmdRelSimples, at
            // i = 6, opens row 1, and CMDSAIR, at i = 11, ends it.
            l->addWidget(b, i / 6, i % 6);
            ++i;
        }
        // Row 2 is free only because there are exactly twelve buttons. A thirteenth would be
        // placed at row 2, column 0, over this label, which would then have to move down.
        l->addWidget(nomeado(new QLabel(QStringLiteral("F6 - Cadastro de Fornecedores | F8 -Cadastro de produtos")),
                             "lblTeclasHistorico"),
                     2, 0, 1, 6);
        raiz->addLayout(l);
    }
    gridoperacoes = gradeAcerto("gridoperacoes");
    gridlista = gradeAcerto("gridlista");
    auto* requisicoes = nomeado(new QGroupBox(QStringLiteral("Requisições")), "FrameRequisicoes");
    (new QVBoxLayout(requisicoes))->addWidget(gridoperacoes);
    auto* dados = nomeado(new QGroupBox(QStringLiteral("Dados da requisição")), "FrameDadosRequisicao");
    (new QVBoxLayout(dados))->addWidget(gridlista);
    // Both grids have the same stretch, so the list of operations and the data of the chosen one
    // share the remaining height equally.
    raiz->addWidget(requisicoes, 1);
    raiz->addWidget(dados, 1);
    return aba;
}

} // namespace stock
