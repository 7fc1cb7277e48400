/*
 * Edits tax rules kept one per row in TRIBUTACAO, with one tab for each of ICMS, PIS, COFINS, IPI
 * and ISSQN; the tab shown when saving decides which tax the row holds. The dialog opens on a new
 * rule with a proposed code, and a double click in the grid or leaving the code box loads a stored
 * one. m_codigoCarregado, m_carregada and m_codigoProposto carry the origin of the data on screen
 * from load or New to save, where they choose between insert and update. Changing tabs resets
 * fields, so code that fills the form picks the tab first.
 */
#include "frmcadastrotributacao.h"

#include "taxation/aplicacampos.h"
#include "taxation/catalogos.h"
#include "taxation/regrascampos.h"
#include "taxation/tributacao.h"

#include "widgets/campos.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "widgets/dimensiona.h"
#include "core/filtros.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/twips.h"
#include "platform/interaction.h"
#include "registers/novocodigo.h"
#include "schema/larguras.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace taxation {
namespace {

using core::nomeado;

// Shorthand for the program's general connection; list, load and save here go through this one
// object, so a save's transaction covers the queries made inside it on the same connection.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString TABELA = QStringLiteral("TRIBUTACAO");

QString atencao() { return QStringLiteral("Atenção"); }

void informa(QWidget* janela, const QString& texto)
{
    platform::aviso(janela, texto, platform::Icon::Information, atencao());
}

// The preselected answer is No, so a key pressed without reading the question neither saves,
// deletes nor replaces what is on screen.
bool pergunta(QWidget* janela, const QString& texto)
{
    return platform::perguntaSimNao(janela, texto, atencao(), platform::Button::No, platform::Icon::Question);
}

// The columns carry three decimals: a rate keeps them in the box, the row and a
// reload. Two decimals are shown unless the third is needed; "0,00" for a text
// that is no number.
QString formataTaxa(const std::optional<core::Decimal>& numero, bool milhares)
{
    if (!numero)
        return QStringLiteral("0,00");
    // Rounding to three decimals comes first, so the choice between two and three looks at the
    // number as it would be stored. 3,6504 becomes 3,650, equals its own two-decimal rounding and
    // is shown as 3,65; 1,655 differs from its two-decimal rounding and keeps the third digit.
    const core::Decimal r = numero->arredonda(3);
    return r.formata(r.arredonda(2) == r ? 2 : 3, milhares);
}

QString formataTaxa(const QString& texto, bool milhares) { return formataTaxa(core::Decimal::le(texto), milhares); }

// Turns a stored rate into box text. A value that yields no number falls back to a default
// Decimal, so the box still gets a formatted figure instead of staying blank, and thousands are
// grouped.
QString taxaDoBanco(const QVariant& valor)
{
    return formataTaxa(core::NumeroDoValor(valor).value_or(core::Decimal()), true);
}

// The SQL form of a box's number at the columns' three decimals; 0 for a text that is no number.
QString taxaParaSql(const QString& texto)
{
    return core::Decimal::le(texto).value_or(core::Decimal()).arredonda(3).paraSql(3);
}

// Numeric, and above 0 (acima) or not below 0, as it will be stored.
bool numeroAcimaDeZero(const QString& texto)
{
    // The test is made after rounding to three decimals: 0,0004 becomes 0,000 and is refused,
    // while 0,001 passes. Testing the raw number would accept a rate that the row then holds as
    // zero.
    const auto d = core::Decimal::le(texto);
    return d && d->arredonda(3) > core::Decimal(0);
}

bool numeroNaoNegativo(const QString& texto)
{
    // Zero passes here, unlike in numeroAcimaDeZero. Text that is no number fails, although
    // taxaParaSql would turn the same text into 0, so the validations have to run before the
    // values are collected.
    const auto d = core::Decimal::le(texto);
    return d && !d->arredonda(3).negativo();
}

QStringList semVazio(QStringList l)
{
    l.removeAll(QString());
    return l;
}

// An empty text fails even when the list itself offers a blank entry, so a caller for whom the
// field is optional has to test for empty first, as validaIcms does for m_CMBMOTIVO. The
// comparison is exact, case included.
bool umDe(const QString& texto, const QStringList& lista)
{
    return !texto.isEmpty() && semVazio(lista).contains(texto);
}

// Builds the form's editable lists. A user can type text that is not an entry, and NoInsert keeps
// that text from being added to the list on Enter, so what is read from such a box has to be
// checked against its catalogue before saving.
QComboBox* lista(const char* nome, const QStringList& entradas = {})
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    c->addItems(entradas);
    // Adding entries to an empty QComboBox selects the first one by itself; without this reset a
    // new rule would start with a choice nobody made.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

// Puts a text in a list: the entry that equals it, else the typed text.
void poeTexto(QComboBox* c, const QString& texto)
{
    // findText gives -1 when no entry matches, and setting that index empties the edit line, so
    // the text has to be written afterwards. A stored value that has since left the catalogue
    // therefore still shows. Neither call emits activated, so a caller that needs the field rules
    // applied has to run them itself.
    const int i = c->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(i);
    c->setEditText(texto);
}

// Makes a label and ties it to its field as buddy when there is one; the layout that receives the
// label gives it its parent.
QLabel* rotulo(const char* nome, const QString& texto, QWidget* campo)
{
    auto* r = nomeado(new QLabel(texto), nome);
    if (campo)
        r->setBuddy(campo);
    return r;
}

const QStringList& colunasDaRegra()
{
    // CarregaTributacao uses this one list both for its SELECT and for the snapshot kept in
    // m_carregada. A new column of the rule has to be added here as well as in camposDaRegra, or
    // it is neither read nor part of what a save hands over as the loaded row.
    static const QStringList c {
        QStringLiteral("TRIB_CODIGO"), QStringLiteral("TRIB_DESCRICAO"), QStringLiteral("TRIB_TIPO"),
        QStringLiteral("TRIB_TIPO_CST"), QStringLiteral("TRIB_CST"), QStringLiteral("TRIB_TIPO_ALIQUOTA_PIS_COFINS"),
        QStringLiteral("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"), QStringLiteral("TRIB_ALIQUOTA_REAIS_PIS_COFINS"),
        QStringLiteral("TRIB_ALIQUOTA_APLICAVEL"), QStringLiteral("TRIB_CREDITO_ICMS"),
        QStringLiteral("TRIB_MOTIVO_DESONERACAO"), QStringLiteral("TRIB_MODALIDADE_ICMS"),
        QStringLiteral("TRIB_REDUCAO_BC_ICMS"), QStringLiteral("TRIB_ALIQUOTA_ICMS"),
        QStringLiteral("TRIB_BC_ICMS_ST_RETIDO"), QStringLiteral("TRIB_ICMS_ST_RETIDO"),
        QStringLiteral("TRIB_MODALIDADE_ICMS_ST"), QStringLiteral("TRIB_REDUCAO_BC_ICMS_ST"),
        QStringLiteral("TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST"), QStringLiteral("TRIB_ALIQUOTA_ICMS_ST"),
        QStringLiteral("TRIB_CONDICAO_USO"), QStringLiteral("TRIB_APLICA_CALC_ICMS"),
        QStringLiteral("TRIB_CONDICAO_USO_UF"), QStringLiteral("TRIB_REGIME_PIS_COFINS"),
    };
    return c;
}

// The register's ICMS controls in the order of the rule's fields.
const std::array<const char*, QUANTIDADE_CAMPOS_ICMS>& nomesCamposCadastro()
{
    // ControlesPorNome looks the controls up by these texts, so they must equal the object names
    // the constructor gives through nomeado. The position matters as much as the name: moving an
    // entry would apply one field's state to another control.
    static const std::array<const char*, QUANTIDADE_CAMPOS_ICMS> n {
        "txtAliquotaAplicavel", "txtCreditoICMSAproveitado", "CMBMOTIVO", "cmbModalidadeICMS", "txtReducaoBCICMS",
        "txtAliqICMS", "", "", "", "txtBCICMSSTRetido", "txtICMSSTRetido", "cmbModalidadeICMSST",
        "txtReducaoBCICMSST", "txtMargemValAdicICMSST", "txtAliqICMSST", "", "", "",
    };
    return n;
}

bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

// The widgets are created in the initialiser list, before any layout exists, because the layouts,
// the tab order and the event wiring all use them. m_pis, m_cofins and m_ipi each group a rate
// type, a percentage box and a box for an amount in reais, which lets the three taxes share the
// same rule methods.
FrmCadastroTributacao::FrmCadastroTributacao(QWidget* parent)
    : QDialog(parent)
    , m_TXTCOD(nomeado(new QLineEdit, "TXTCOD"))
    , m_txtDescricao(nomeado(new QLineEdit, "txtDescricao"))
    , m_CMBTIPO(lista("CMBTIPO", ListaDirecoes()))
    , m_SSTab1(nomeado(new QTabWidget, "SSTab1"))
    , m_cmbcst(lista("cmbcst"))
    , m_txtAliquotaAplicavel(nomeado(new QLineEdit, "txtAliquotaAplicavel"))
    , m_txtCreditoICMSAproveitado(nomeado(new QLineEdit, "txtCreditoICMSAproveitado"))
    , m_cmbModalidadeICMS(lista("cmbModalidadeICMS", ListaModalidadesIcms()))
    , m_txtReducaoBCICMS(nomeado(new QLineEdit, "txtReducaoBCICMS"))
    , m_txtAliqICMS(nomeado(new QLineEdit, "txtAliqICMS"))
    , m_CMBMOTIVO(lista("CMBMOTIVO", ListaMotivosDesoneracao()))
    , m_chkProdIcmsSt(nomeado(new QCheckBox(QStringLiteral("Aplica ICMS/ST")), "chkProdIcmsSt"))
    , m_cmbModalidadeICMSST(lista("cmbModalidadeICMSST", ListaModalidadesIcmsSt()))
    , m_txtReducaoBCICMSST(nomeado(new QLineEdit, "txtReducaoBCICMSST"))
    , m_txtMargemValAdicICMSST(nomeado(new QLineEdit, "txtMargemValAdicICMSST"))
    , m_txtAliqICMSST(nomeado(new QLineEdit, "txtAliqICMSST"))
    , m_txtBCICMSSTRetido(nomeado(new QLineEdit, "txtBCICMSSTRetido"))
    , m_txtICMSSTRetido(nomeado(new QLineEdit, "txtICMSSTRetido"))
    , m_optNenhuma(nomeado(new QRadioButton(QStringLiteral("Nenhuma")), "optNenhuma"))
    , m_optRegimeNormal(nomeado(new QRadioButton(QStringLiteral("Regime Normal")), "optRegimeNormal"))
    , m_optSimplesNacional(nomeado(new QRadioButton(QStringLiteral("Simples Nacional")), "optSimplesNacional"))
    , m_optForaEst(nomeado(new QRadioButton(QStringLiteral("Interestadual")), "optForaEst"))
    , m_optPessoaFisica(nomeado(new QRadioButton(QStringLiteral("Pessoa Fisica")), "optPessoaFisica"))
    , m_cmbUF(lista("cmbUF", ListaUfsDestino()))
    , m_CMBCSTPIS(lista("CMBCSTPIS"))
    , m_lblListaCSTPis(nomeado(new QLabel, "lblListaCSTPis"))
    , m_pis {lista("CMBTIPOALICOTAPIS", ListaTiposAliquota()), nomeado(new QLineEdit, "txtAlicotaPisPorcentagem"),
             nomeado(new QLineEdit, "txtAlicotaPisReais")}
    , m_optPiSN(nomeado(new QRadioButton(QStringLiteral("Simples Nacional")), "optPiSN"))
    , m_optPisRN(nomeado(new QRadioButton(QStringLiteral("Normal")), "optPisRN"))
    , m_CMBCSTCOFINS(lista("CMBCSTCOFINS"))
    , m_lblListaCSTCofins(nomeado(new QLabel, "lblListaCSTCofins"))
    , m_cofins {lista("CMDTIPOALICOTACOFINS", ListaTiposAliquota()),
                nomeado(new QLineEdit, "txtAlicotaCofinsPorcentagem"), nomeado(new QLineEdit, "txtAlicotaCofinsReais")}
    , m_optCofinsRN(nomeado(new QRadioButton(QStringLiteral("Normal")), "optCofinsRN"))
    , m_optCofinsSN(nomeado(new QRadioButton(QStringLiteral("Simples Nacional")), "optCofinsSN"))
    , m_cmbCSTipi(lista("cmbCSTipi"))
    , m_ipi {lista("cmbTipoAliquotaIPI", ListaTiposAliquota()), nomeado(new QLineEdit, "txtAliquotaIPIporcentagem"),
             nomeado(new QLineEdit, "txtAliquotaIPIReais")}
    , m_cmbListaServico(lista("cmbListaServico", ListaServicos()))
    , m_CMBEXIGIBILIDADE(lista("CMBEXIGIBILIDADE", ListaExigibilidadeIss()))
    , m_txtAliquotaISSQN(nomeado(new QLineEdit, "txtAliquotaISSQN"))
    , m_CmdNovaTributacao(nomeado(new QPushButton(QStringLiteral("NOVA  TRIBUTAÇÃO")), "CmdNovaTributacao"))
    , m_CmdSalvarTributacao(nomeado(new QPushButton(QStringLiteral("SALVAR  TRIBUTAÇÃO")), "CmdSalvarTributacao"))
    , m_CmdExcluirCategoria(nomeado(new QPushButton(QStringLiteral("EXCLUIR  TRIBUTAÇÃO")), "CmdExcluirCategoria"))
    , m_gridtributacao(nomeado(new core::Grade, "gridtributacao"))
{
    setObjectName(QStringLiteral("FrmCadastroTributacao"));
    setWindowTitle(QStringLiteral("CADASTRO DE TRIBUTAÇÃO ICMS/PIS/COFINS/IPI/ISSQN"));
    // These three steps depend on their order. montaTela gives the widgets their parents;
    // setTabOrder needs both widgets in the same window, and ligaEventos finds its targets with
    // findChildren, which sees only widgets already inside the form.
    montaTela();
    montaOrdemDeTabulacao();
    ligaEventos();

    // The lists are filled before CmdNovaTributacao_Click runs, since clearing and refilling a
    // list afterwards would undo the state it sets. The IPI list is not filled here: its entries
    // depend on the direction in m_CMBTIPO and come from CarregaCstPisCofinsIpi.
    CarregaCstIcmsTributacao();
    ListaTributacoes();
    m_SSTab1->setCurrentIndex(AbaIcms);
    // The register opens on a new rule: its code is proposed, never left empty.
    CmdNovaTributacao_Click();
}

FrmCadastroTributacao::~FrmCadastroTributacao()
{
    // A field losing the focus while the form is taken down must not run its leave rule.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

void FrmCadastroTributacao::montaTela()
{
    for (QLineEdit* c : {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS, m_txtAliqICMS,
                         m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST, m_txtAliqICMSST, m_txtBCICMSSTRetido,
                         m_txtICMSSTRetido})
        c->setMaxLength(20);
    for (QLineEdit* c : {m_pis.porcentagem, m_pis.reais, m_cofins.porcentagem, m_cofins.reais, m_ipi.porcentagem,
                         m_ipi.reais, m_txtAliquotaISSQN})
        c->setMaxLength(20);
    // The limits for code and description come from the table's column widths, so text that would
    // not fit the column is stopped while typing instead of at the save.
    schema::LimitaLargura(m_TXTCOD, TABELA, QStringLiteral("TRIB_CODIGO"));
    schema::LimitaLargura(m_txtDescricao, TABELA, QStringLiteral("TRIB_DESCRICAO"));
    core::MaiusculasAoDigitar(m_txtDescricao);
    // Lists of long entries and the rate boxes as wide as what they show, so
    // the register fits the screen; an open list shows its entries whole.
    for (QComboBox* c : {m_cmbcst, m_cmbModalidadeICMS, m_CMBMOTIVO, m_cmbModalidadeICMSST, m_CMBCSTPIS, m_pis.tipo,
                         m_CMBCSTCOFINS, m_cofins.tipo, m_cmbCSTipi, m_ipi.tipo, m_cmbListaServico, m_CMBEXIGIBILIDADE})
        core::LarguraDaLista(c, 22);
    for (QLineEdit* c : {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS, m_txtAliqICMS,
                         m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST, m_txtAliqICMSST, m_txtBCICMSSTRetido,
                         m_txtICMSSTRetido, m_pis.porcentagem, m_pis.reais, m_cofins.porcentagem, m_cofins.reais,
                         m_ipi.porcentagem, m_ipi.reais, m_txtAliquotaISSQN})
        core::LarguraDoConteudo(c, QStringLiteral("9.999.999.999,999"));

    auto* cabecalho = new QGridLayout;
    cabecalho->addWidget(rotulo("lblCodigo", QStringLiteral("*CÓDIGO"), m_TXTCOD), 0, 0);
    cabecalho->addWidget(rotulo("lblDescricao", QStringLiteral("*DESCRIÇÃO"), m_txtDescricao), 0, 1);
    cabecalho->addWidget(rotulo("lblTipo", QStringLiteral("*TIPO"), m_CMBTIPO), 0, 2);
    cabecalho->addWidget(m_TXTCOD, 1, 0);
    cabecalho->addWidget(m_txtDescricao, 1, 1);
    cabecalho->addWidget(m_CMBTIPO, 1, 2);
    cabecalho->setColumnStretch(1, 1);

    // ICMS tab.
    auto* icms = new QWidget;
    auto* layIcms = new QGridLayout(icms);
    layIcms->addWidget(rotulo("lblCstIcms", QStringLiteral("*CST"), m_cmbcst), 0, 0);
    layIcms->addWidget(m_cmbcst, 0, 1, 1, 3);
    auto* credito = nomeado(new QGroupBox(QStringLiteral("CREDITO ICMS")), "fraCreditoIcms");
    auto* layCredito = new QFormLayout(credito);
    layCredito->addRow(rotulo("Label30", QStringLiteral("*Alíquota aplicável de cálculo do crédito"),
                              m_txtAliquotaAplicavel), m_txtAliquotaAplicavel);
    layCredito->addRow(rotulo("Label31", QStringLiteral("*Crédito do ICMS que pode ser aproveitado"),
                              m_txtCreditoICMSAproveitado), m_txtCreditoICMSAproveitado);
    auto* quadroIcms = nomeado(new QGroupBox(QStringLiteral("ICMS")), "fraIcms");
    auto* layQuadroIcms = new QFormLayout(quadroIcms);
    layQuadroIcms->addRow(rotulo("Label33", QStringLiteral("*Modalidade de determinação da BC ICMS"),
                                 m_cmbModalidadeICMS), m_cmbModalidadeICMS);
    layQuadroIcms->addRow(rotulo("Label41", QStringLiteral("% Redução da BC ICMS"), m_txtReducaoBCICMS),
                          m_txtReducaoBCICMS);
    layQuadroIcms->addRow(rotulo("Label23", QStringLiteral("*Alíquota ICMS"), m_txtAliqICMS), m_txtAliqICMS);
    layQuadroIcms->addRow(rotulo("Label20", QStringLiteral("Motivo da Desoneração do ICMS"), m_CMBMOTIVO),
                          m_CMBMOTIVO);
    auto* quadroSt = nomeado(new QGroupBox(QStringLiteral("ICMS ST")), "fraIcmsSt");
    auto* laySt = new QFormLayout(quadroSt);
    laySt->addRow(m_chkProdIcmsSt);
    laySt->addRow(rotulo("Label32", QStringLiteral("*Modalidade de determinação da BC ICMS ST"),
                         m_cmbModalidadeICMSST), m_cmbModalidadeICMSST);
    laySt->addRow(rotulo("Label34", QStringLiteral("% Redução da BC ICMS ST"), m_txtReducaoBCICMSST),
                  m_txtReducaoBCICMSST);
    laySt->addRow(rotulo("Label35", QStringLiteral("% Margem val. adic. ICMS ST"), m_txtMargemValAdicICMSST),
                  m_txtMargemValAdicICMSST);
    laySt->addRow(rotulo("Label36", QStringLiteral("*Alíquota ICMS ST"), m_txtAliqICMSST), m_txtAliqICMSST);
    laySt->addRow(rotulo("Label39", QStringLiteral("BC ICMS ST Retido Ant."), m_txtBCICMSSTRetido),
                  m_txtBCICMSSTRetido);
    laySt->addRow(rotulo("Label40", QStringLiteral("ICMS ST Retido Ant."), m_txtICMSSTRetido), m_txtICMSSTRetido);
    auto* condicao = nomeado(new QGroupBox(QStringLiteral("Condição de utilização")), "fraCondicao");
    auto* layCondicao = new QVBoxLayout(condicao);
    auto* grupoCondicao = new QButtonGroup(this);
    for (QRadioButton* o : {m_optNenhuma, m_optRegimeNormal, m_optSimplesNacional, m_optForaEst, m_optPessoaFisica}) {
        // The explicit group keeps the five conditions exclusive. Saving relies on this:
        // camposDaRegra tests the buttons one after another and writes the first that is checked.
        grupoCondicao->addButton(o);
        layCondicao->addWidget(o);
    }
    layCondicao->addWidget(m_cmbUF);
    layIcms->addWidget(credito, 1, 0, 1, 2);
    layIcms->addWidget(quadroIcms, 2, 0, 1, 2);
    layIcms->addWidget(quadroSt, 1, 2, 2, 1);
    layIcms->addWidget(condicao, 1, 3, 2, 1);

    // PIS, COFINS and IPI tabs share one layout of rate type and rates.
    const auto quadroAliquota = [](const QString& titulo, const char* nome, const CamposAliquota& a) {
        // The three widgets come in through the CamposAliquota passed by the caller, so a change
        // made here reaches the PIS, COFINS and IPI tabs alike.
        auto* q = nomeado(new QGroupBox(titulo), nome);
        auto* l = new QFormLayout(q);
        l->addRow(rotulo("", QStringLiteral("TIPO DA ALIQUOTA"), a.tipo), a.tipo);
        l->addRow(rotulo("", QStringLiteral("ALÍQUOTA EM PORCENTAGEM %"), a.porcentagem), a.porcentagem);
        l->addRow(rotulo("", QStringLiteral("ALÍQUOTA EM REAIS R$"), a.reais), a.reais);
        return q;
    };
    const auto regime = [](const char* nome, QRadioButton* a, QRadioButton* b) {
        auto* q = nomeado(new QGroupBox(QStringLiteral("REGIME")), nome);
        auto* l = new QVBoxLayout(q);
        // Each regime box owns its own button group, so choosing a regime for PIS leaves the one
        // for COFINS alone.
        auto* g = new QButtonGroup(q);
        g->addButton(a);
        g->addButton(b);
        l->addWidget(a);
        l->addWidget(b);
        return q;
    };
    auto* pis = new QWidget;
    auto* layPis = new QGridLayout(pis);
    layPis->addWidget(rotulo("lblCstPis", QStringLiteral("*CST PIS"), m_CMBCSTPIS), 0, 0);
    layPis->addWidget(m_CMBCSTPIS, 0, 1);
    layPis->addWidget(m_lblListaCSTPis, 1, 0, 1, 2);
    layPis->addWidget(quadroAliquota(QStringLiteral("ALÍQUOTA PIS"), "fraAliquotaPis", m_pis), 2, 0);
    layPis->addWidget(regime("fraRegimePis", m_optPiSN, m_optPisRN), 2, 1);
    auto* cofins = new QWidget;
    auto* layCofins = new QGridLayout(cofins);
    layCofins->addWidget(rotulo("lblCstCofins", QStringLiteral("*CST COFINS"), m_CMBCSTCOFINS), 0, 0);
    layCofins->addWidget(m_CMBCSTCOFINS, 0, 1);
    layCofins->addWidget(m_lblListaCSTCofins, 1, 0, 1, 2);
    layCofins->addWidget(quadroAliquota(QStringLiteral("ALÍQUOTA COFINS"), "fraAliquotaCofins", m_cofins), 2, 0);
    layCofins->addWidget(regime("fraRegimeCofins", m_optCofinsRN, m_optCofinsSN), 2, 1);
    auto* ipi = new QWidget;
    auto* layIpi = new QGridLayout(ipi);
    layIpi->addWidget(rotulo("lblCstIpi", QStringLiteral("*CST IPI"), m_cmbCSTipi), 0, 0);
    layIpi->addWidget(m_cmbCSTipi, 0, 1);
    layIpi->addWidget(quadroAliquota(QStringLiteral("ALÍQUOTA IPI"), "fraAliquotaIpi", m_ipi), 1, 0, 1, 2);
    auto* issqn = new QWidget;
    auto* layIssqn = new QFormLayout(issqn);
    layIssqn->addRow(rotulo("lblListaServico", QStringLiteral("* LISTA DE SERVIÇO"), m_cmbListaServico),
                     m_cmbListaServico);
    layIssqn->addRow(rotulo("lblExigibilidade", QStringLiteral("*EXIGIBILIDADE DO ISS"), m_CMBEXIGIBILIDADE),
                     m_CMBEXIGIBILIDADE);
    layIssqn->addRow(rotulo("lblAliquotaIssqn", QStringLiteral("*ALÍQUOTA"), m_txtAliquotaISSQN), m_txtAliquotaISSQN);

    // The order of these calls fixes the tab indexes. The Aba constants compared with currentIndex
    // and the array of first fields in aoEnter both count on ICMS, PIS, COFINS, IPI, ISSQN; a tab
    // inserted between them would send saves and focus to the wrong tax.
    m_SSTab1->addTab(icms, QStringLiteral("ICMS"));
    m_SSTab1->addTab(pis, QStringLiteral("PIS"));
    m_SSTab1->addTab(cofins, QStringLiteral("COFINS"));
    m_SSTab1->addTab(ipi, QStringLiteral("IPI"));
    m_SSTab1->addTab(issqn, QStringLiteral("ISSQN"));

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_CmdNovaTributacao, m_CmdSalvarTributacao, m_CmdExcluirCategoria}) {
        // QDialog treats its push buttons as auto-default, so Enter pressed in a field could click
        // one of them. Here aoEnter uses Enter to walk through the fields.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    auto* legenda = new QHBoxLayout;
    legenda->addWidget(nomeado(new QLabel(QStringLiteral("Tributações Cadastradas")), "lblTributacoes"));
    legenda->addStretch();
    legenda->addWidget(nomeado(new QLabel(QStringLiteral("Duplo clique para visualizar")), "lblDuploClique"));

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(cabecalho);
    raiz->addWidget(m_SSTab1);
    raiz->addLayout(botoes);
    raiz->addLayout(legenda);
    raiz->addWidget(m_gridtributacao, 1);
}

void FrmCadastroTributacao::montaOrdemDeTabulacao()
{
    // The order follows the tabs from ICMS to ISSQN, then the buttons and the grid. A new field
    // has to be entered here too, or Tab will reach it only by its place of creation.
    const QList<QWidget*> ordem {
        m_TXTCOD, m_txtDescricao, m_CMBTIPO, m_SSTab1, m_cmbcst, m_txtAliquotaAplicavel,
        m_txtCreditoICMSAproveitado, m_cmbModalidadeICMS, m_txtReducaoBCICMS, m_txtAliqICMS, m_CMBMOTIVO,
        m_chkProdIcmsSt, m_cmbModalidadeICMSST, m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST, m_txtAliqICMSST,
        m_txtBCICMSSTRetido, m_txtICMSSTRetido, m_optNenhuma, m_optRegimeNormal, m_optSimplesNacional,
        m_optForaEst, m_optPessoaFisica, m_cmbUF, m_CMBCSTPIS, m_pis.tipo, m_pis.porcentagem, m_pis.reais,
        m_optPiSN, m_optPisRN, m_CMBCSTCOFINS, m_cofins.tipo, m_cofins.porcentagem, m_cofins.reais,
        m_optCofinsRN, m_optCofinsSN, m_cmbCSTipi, m_ipi.tipo, m_ipi.porcentagem, m_ipi.reais, m_cmbListaServico,
        m_CMBEXIGIBILIDADE, m_txtAliquotaISSQN, m_CmdNovaTributacao, m_CmdSalvarTributacao, m_CmdExcluirCategoria,
        m_gridtributacao,
    };
    // setTabOrder links two widgets at a time, so the loop starts at 1 and chains each entry to
    // the one before it.
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

// Joins the controls to their rules. activated and clicked fire for the user's own choices and not
// when code sets an index or a check mark, so the load and the resets call the rule methods
// explicitly. currentChanged of the tab widget fires in both cases, which is why a tab switch made
// by code also passes through abaMudou.
void FrmCadastroTributacao::ligaEventos()
{
    // The filter sits on the child widgets so that function keys, Enter and focus changes are seen
    // before the widget handles them. A widget created after this point would have to receive the
    // filter separately.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The tab bar is what holds the keyboard focus when the user is on the tabs, and aoEnter moves
    // on from there to the first field of the page.
    m_SSTab1->tabBar()->installEventFilter(this);

    connect(m_CmdNovaTributacao, &QPushButton::clicked, this, &FrmCadastroTributacao::CmdNovaTributacao_Click);
    connect(m_CmdSalvarTributacao, &QPushButton::clicked, this, &FrmCadastroTributacao::CmdSalvarTributacao_Click);
    connect(m_CmdExcluirCategoria, &QPushButton::clicked, this, &FrmCadastroTributacao::CmdExcluirCategoria_Click);
    connect(m_SSTab1, &QTabWidget::currentChanged, this, &FrmCadastroTributacao::abaMudou);
    connect(m_CMBTIPO, &QComboBox::activated, this, &FrmCadastroTributacao::CMBTIPO_Click);
    connect(m_cmbcst, &QComboBox::activated, this, &FrmCadastroTributacao::ConfiguraCamposCstCadastro);
    connect(m_CMBCSTPIS, &QComboBox::activated, this, [this] { ConfiguraCamposPisCofins(false); });
    connect(m_CMBCSTCOFINS, &QComboBox::activated, this, [this] { ConfiguraCamposPisCofins(true); });
    connect(m_cmbCSTipi, &QComboBox::activated, this, &FrmCadastroTributacao::ConfiguraCamposIpi);
    connect(m_pis.tipo, &QComboBox::activated, this, [this] { RegraTipoAliquota(m_pis); });
    connect(m_cofins.tipo, &QComboBox::activated, this, [this] { RegraTipoAliquota(m_cofins); });
    connect(m_ipi.tipo, &QComboBox::activated, this, [this] { RegraTipoAliquota(m_ipi); });
    for (QRadioButton* o : {m_optNenhuma, m_optRegimeNormal, m_optSimplesNacional, m_optForaEst, m_optPessoaFisica})
        connect(o, &QRadioButton::clicked, this, &FrmCadastroTributacao::condicaoClicada);
    connect(m_gridtributacao, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        // The signal counts data rows from 0, while Grade's row numbers include the fixed ones.
        // With one fixed row, a double click on the first rule arrives as 0 and becomes row 1, the
        // number gridtributacao_DblClick expects from Row().
        m_gridtributacao->setRow(linha + m_gridtributacao->FixedRows());
        gridtributacao_DblClick();
    });
    connect(m_gridtributacao->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &FrmCadastroTributacao::OrdenaGradeTributacoes);
}

void FrmCadastroTributacao::showEvent(QShowEvent* ev)
{
    // QDialog places the window during its own show handling, so the base call comes first; the
    // move below then keeps that horizontal position and changes only the vertical one.
    QDialog::showEvent(ev);
    // Only the first showing moves the window and sets the focus. Later show events, such as a
    // return from minimised, leave the position and the field the user had.
    if (!m_ativadoUmaVez) {
        m_ativadoUmaVez = true;
        move(x(), core::TwipsParaPixels(50, this));
        m_txtDescricao->setFocus();
    }
}

// ---- Lists and grid -------------------------------------------------------

void FrmCadastroTributacao::CarregaCstIcmsTributacao()
{
    // Clearing and adding entries selects the first one, so index and text are reset after the
    // fill, here and for the PIS and COFINS lists. Those two share the same entries.
    m_cmbcst->clear();
    m_cmbcst->addItems(ListaCstIcms());
    m_cmbcst->setCurrentIndex(-1);
    m_cmbcst->setEditText(QString());
    for (QComboBox* c : {m_CMBCSTPIS, m_CMBCSTCOFINS}) {
        c->clear();
        c->addItems(ListaTiposCstPisCofins());
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

void FrmCadastroTributacao::MontaGradeTributacoes()
{
    // The column order is a contract with other methods: ListaTributacoes adds its cells in this
    // order, gridtributacao_DblClick reads the code from column 1, and OrdenaGradeTributacoes
    // recognises the numeric column by the title CODIGO. Moving or renaming a column means
    // changing them too.
    core::DefineColunaGrid(QStringLiteral("TIPO"), 1100, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CODIGO"), 1000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("DESCRICAO"), 3800, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("TIPO CST"), 1100, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CST"), 3800, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_gridtributacao, QStringLiteral("TAHOMA"), 10);
}

// Rebuilds the grid from the table; it runs on opening and after a save or a delete. Redraw is off
// while rows are added, so the grid is painted once at the end.
void FrmCadastroTributacao::ListaTributacoes()
{
    MontaGradeTributacoes();
    core::Registros r = cx().consulta(QStringLiteral(
        "SELECT TRIB_TIPO, TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO_CST, TRIB_CST FROM TRIBUTACAO "
        "ORDER BY TRIB_TIPO, TRIB_TIPO_CST, TRIB_CST, TRIB_DESCRICAO"));
    m_gridtributacao->setRedraw(false);
    for (; !r.eof(); r.proximo()) {
        // The tax name is dropped from the CST for display only, since the column beside it
        // already shows the kind: a text such as PIS 01 would appear as 01. The row in the table
        // keeps the full text, and the load reads it from there and not from the grid.
        QString cst = r.texto(4);
        cst.remove(QStringLiteral("PIS ")).remove(QStringLiteral("COFINS "));
        m_gridtributacao->adicionaCelulas({r.texto(0), r.texto(1), r.texto(2), r.texto(3), cst}, 1);
    }
    m_gridtributacao->setRedraw(true);
    // The rows are back in the query's order, so the memory of the last sorted column is dropped
    // and the next click on any title sorts in descending order.
    m_ultimaColunaOrdenada = -1;
}

// Sorts by copying the cell texts out, ordering the copies and writing them back, so the rows
// themselves stay in place. The first click on a column sorts descending, a second on the same
// column ascending, a third descending again; another column starts at descending.
void FrmCadastroTributacao::OrdenaGradeTributacoes(int coluna)
{
    core::Grade* g = m_gridtributacao;
    if (coluna < 0 || coluna >= g->Cols())
        return;
    g->setRedraw(false);
    // The grid ends in an extra row that holds no rule. It is taken out before the texts are
    // collected, or it would be sorted in among the rules, and is added again once the sorted
    // texts are written.
    g->RemoveItem(g->Rows() - 1);
    QList<QStringList> linhas;
    for (int l = g->FixedRows(); l < g->Rows(); ++l) {
        QStringList celulas;
        for (int c = 0; c < g->Cols(); ++c)
            celulas << g->TextMatrix(l, c);
        linhas << celulas;
    }
    const bool decrescente = !(coluna == m_ultimaColunaOrdenada && m_ultimaOrdemDecrescente);
    // Codes are compared as numbers because as text 10 would come before 9. A code that is no
    // number counts as a default Decimal. The other columns compare as case-sensitive text.
    const bool numerica = g->TextMatrix(0, coluna) == QStringLiteral("CODIGO");
    const auto menor = [&](const QStringList& a, const QStringList& b) {
        if (numerica) {
            const core::Decimal x = core::Decimal::le(a[coluna]).value_or(core::Decimal());
            const core::Decimal y = core::Decimal::le(b[coluna]).value_or(core::Decimal());
            return decrescente ? y < x : x < y;
        }
        return decrescente ? QString::compare(b[coluna], a[coluna], Qt::CaseSensitive) < 0
                           : QString::compare(a[coluna], b[coluna], Qt::CaseSensitive) < 0;
    };
    // The sort is stable and the comparison strict in both directions, so rules equal in the
    // chosen column keep their former order. Sorting by CST and then by TIPO leaves the rules of
    // one TIPO still ordered by CST.
    std::stable_sort(linhas.begin(), linhas.end(), menor);
    for (qsizetype i = 0; i < linhas.size(); ++i)
        for (int c = 0; c < g->Cols(); ++c)
            g->setTextMatrix(g->FixedRows() + int(i), c, linhas[i][c]);
    g->AddItem(QString());
    g->setRedraw(true);
    m_ultimaColunaOrdenada = coluna;
    m_ultimaOrdemDecrescente = decrescente;
}

void FrmCadastroTributacao::gridtributacao_DblClick()
{
    core::Grade* g = m_gridtributacao;
    const int linha = g->Row();
    // Leaves without a question when the grid has no rule or the row is a title or the extra last
    // one. With one fixed row and three rules, Rows() is 5: rows 1 to 3 are accepted, 0 and 4 are
    // not.
    if (g->Rows() <= g->FixedRows() + 1 || linha < g->FixedRows() || linha >= g->Rows() - 1)
        return;
    if (!pergunta(this, QStringLiteral("Deseja visualizar essa tributação ?")))
        return;
    // The load takes its code from the code box, so the double click goes the same way as a typed
    // code: fill the box, then call CarregaTributacao.
    m_TXTCOD->setText(g->TextMatrix(linha, 1));
    CarregaTributacao();
    m_txtDescricao->setFocus();
}

// ---- Field rules ----------------------------------------------------------

bool FrmCadastroTributacao::calculaCreditoIcms() const
{
    // The setting is asked for at each call and not kept, and only the value S turns the
    // calculation on. The field rules and validaIcms share this answer, so the credit box and its
    // check follow the same setting.
    return core::LeConfiguracaoGeral(QStringLiteral("CONF_CALCULA_CREDITO_ICMS")) == u"S";
}

void FrmCadastroTributacao::ConfiguraCamposCstCadastro()
{
    // The setting matters only to the codes whose credit the invoice may compute.
    const QString cst = m_cmbcst->currentText();
    const bool credito = QStringList {"101", "201", "900"}.contains(CodigoDaLista(cst)) && calculaCreditoIcms();
    // The member function hides the namespace function of the same name, so the qualification is
    // what reaches the one that works out the field states. Its result is applied to the controls
    // found by name, in the order of nomesCamposCadastro.
    AplicaEstadoCampos(taxation::ConfiguraCamposCstCadastro(cst, credito), ControlesPorNome(this, nomesCamposCadastro()));
}

// Applies the chosen CST to one of the two contributions: cofins true works on the COFINS
// controls, false on the PIS ones. It also puts the rate type back to PORCENTAGEM and both rates
// to 0,00, so picking another CST discards typed rates and the load must call it before filling
// them in.
void FrmCadastroTributacao::ConfiguraCamposPisCofins(bool cofins)
{
    const CamposAliquota& a = cofins ? m_cofins : m_pis;
    QComboBox* tipoCst = cofins ? m_CMBCSTCOFINS : m_CMBCSTPIS;
    QLabel* rotuloCst = cofins ? m_lblListaCSTCofins : m_lblListaCSTPis;
    const EstadoCamposPisCofins e = taxation::ConfiguraCamposPisCofins(tipoCst->currentText());
    poeTexto(a.tipo, QString::fromLatin1(PORCENTAGEM));
    a.porcentagem->setText(QStringLiteral("0,00"));
    a.reais->setText(QStringLiteral("0,00"));
    AplicaAparencia(a.tipo, nullptr, e.tipoAliquota);
    AplicaAparencia(a.porcentagem, nullptr, e.porcentagem);
    AplicaAparencia(a.reais, nullptr, e.valor);
    rotuloCst->setText(e.rotuloCst);
}

// Sets the state of the two rate boxes from the rate type and leaves their texts alone. A figure
// may therefore remain in a box that is now closed; camposDaRegra writes 0 for it.
void FrmCadastroTributacao::RegraTipoAliquota(const CamposAliquota& a)
{
    const EstadoAliquotas e = taxation::RegraTipoAliquota(a.tipo->currentText());
    AplicaAparencia(a.porcentagem, nullptr, e.porcentagem);
    AplicaAparencia(a.reais, nullptr, e.valor);
}

void FrmCadastroTributacao::ConfiguraCamposIpi()
{
    // The state depends on both the CST and the rate type, so both texts are passed. Unlike
    // ConfiguraCamposPisCofins, this keeps the rate type and the rates as they are.
    const EstadoCamposIpi e = taxation::ConfiguraCamposIpi(m_cmbCSTipi->currentText(), m_ipi.tipo->currentText());
    AplicaAparencia(m_ipi.tipo, nullptr, e.tipoAliquota);
    AplicaAparencia(m_ipi.porcentagem, nullptr, e.porcentagem);
    AplicaAparencia(m_ipi.reais, nullptr, e.valor);
}

void FrmCadastroTributacao::CarregaCstPisCofinsIpi()
{
    // The entries depend on the direction in m_CMBTIPO. The current text goes in as well, and the
    // result brings back the new entries together with the index and text to show, so refilling
    // the list does not simply lose the choice.
    const ListaCstIpiRecarregada l = taxation::CarregaCstPisCofinsIpi(m_CMBTIPO->currentText(),
                                                                      m_cmbCSTipi->currentText());
    m_cmbCSTipi->clear();
    m_cmbCSTipi->addItems(l.entradas);
    m_cmbCSTipi->setCurrentIndex(l.selecionada);
    m_cmbCSTipi->setEditText(l.texto);
    // An index of 0 or more means an entry of the new list is selected, and only then are the rate
    // fields set by it. Otherwise they keep their present state.
    if (l.selecionada >= 0)
        ConfiguraCamposIpi();
}

// A destination UF belongs only to the interstate condition: with any other choice the list is
// closed and emptied, so no UF stays behind unseen. Code that checks one of the buttons calls this
// afterwards, because setChecked emits no clicked.
void FrmCadastroTributacao::condicaoClicada()
{
    const bool interestadual = m_optForaEst->isChecked();
    m_cmbUF->setEnabled(interestadual);
    AplicaAparencia(m_cmbUF, nullptr, interestadual);
    if (!interestadual) {
        m_cmbUF->setCurrentIndex(-1);
        m_cmbUF->setEditText(QString());
    }
}

void FrmCadastroTributacao::CMBTIPO_Click()
{
    const int aba = m_SSTab1->currentIndex();
    // A rule for ENTRADA has no ICMS or ISSQN tab. Choosing that direction while on one of them
    // moves to PIS, and the switch runs abaMudou with its resets; on the other tabs nothing moves.
    if (m_CMBTIPO->currentText() == QLatin1String(ENTRADA) && (aba == AbaIcms || aba == AbaIssqn))
        m_SSTab1->setCurrentIndex(AbaPis);
}

// Enforces which tabs a direction allows and clears fields on a change. It answers both the user's
// clicks and setCurrentIndex calls made by code, but does not run when the index stays the same.
void FrmCadastroTributacao::abaMudou(int nova)
{
    if (m_CMBTIPO->currentText() == QLatin1String(ENTRADA) && (nova == AbaIcms || nova == AbaIssqn)) {
        // Back to the tab shown before (PIS instead of ICMS): that move resets as any other.
        const int volta = (m_abaAnterior == AbaIcms || m_abaAnterior == AbaIssqn) ? int(AbaPis) : m_abaAnterior;
        // This call enters abaMudou again before it returns, and the inner call does the resets
        // and stores m_abaAnterior, hence the bare return. It cannot go round again, since volta
        // is never ICMS or ISSQN. Coming from COFINS, a click on ICMS ends on COFINS; coming from
        // ICMS itself it ends on PIS.
        m_SSTab1->setCurrentIndex(volta);
        return;
    }
    // ICMS, PIS and COFINS clear the other two of their group on entry and keep their own fields,
    // while IPI and ISSQN clear their own. Fields filled before switching to IPI or ISSQN would be
    // lost, so CarregaTributacao selects the tab first.
    switch (nova) {
    case AbaIcms:
        LimpaCamposPisTributacao();
        LimpaCamposCofinsTributacao();
        break;
    case AbaPis:
        LimpaCamposIcmsTributacao();
        LimpaCamposCofinsTributacao();
        break;
    case AbaCofins:
        LimpaCamposPisTributacao();
        LimpaCamposIcmsTributacao();
        break;
    case AbaIpi:
        // The reset empties the IPI list as well, so the refill has to follow it. That refill
        // reads the direction, which must be in m_CMBTIPO by then.
        LimpaCamposIpiTributacao();
        CarregaCstPisCofinsIpi();
        break;
    case AbaIssqn:
        LimpaCamposIssqnTributacao();
        break;
    default:
        break;
    }
    m_abaAnterior = nova;
}

// ---- Resets ---------------------------------------------------------------

void FrmCadastroTributacao::LimpaCamposIcmsTributacao()
{
    // Returns the ICMS page to an empty CST with the field states that go with it. The number
    // boxes end up blank here, not at 0,00; a blank box takes 0,00 when the user leaves it,
    // through aoSairDe.
    m_cmbcst->setCurrentIndex(-1);
    m_cmbcst->setEditText(QString());
    ConfiguraCamposCstCadastro();
    for (QLineEdit* c : {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS, m_txtAliqICMS,
                         m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST, m_txtAliqICMSST, m_txtBCICMSSTRetido,
                         m_txtICMSSTRetido})
        c->clear();
    for (QComboBox* c : {m_cmbModalidadeICMS, m_CMBMOTIVO, m_cmbModalidadeICMSST}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // Checking the button from code emits no clicked, so condicaoClicada is called to close and
    // empty the UF list.
    m_optNenhuma->setChecked(true);
    condicaoClicada();
    m_chkProdIcmsSt->setChecked(false);
}

// Goes back to an empty CST and the Simples Nacional regime. ConfiguraCamposPisCofins comes last
// because it reads the CST just emptied, and it also brings the rate type and rates to their
// starting values.
void FrmCadastroTributacao::limpaPisCofins(bool cofins)
{
    QComboBox* tipoCst = cofins ? m_CMBCSTCOFINS : m_CMBCSTPIS;
    tipoCst->setCurrentIndex(-1);
    tipoCst->setEditText(QString());
    (cofins ? m_optCofinsSN : m_optPiSN)->setChecked(true);
    ConfiguraCamposPisCofins(cofins);
}

void FrmCadastroTributacao::LimpaCamposPisTributacao() { limpaPisCofins(false); }
void FrmCadastroTributacao::LimpaCamposCofinsTributacao() { limpaPisCofins(true); }

void FrmCadastroTributacao::LimpaCamposIpiTributacao()
{
    // This removes the entries themselves and not only the choice. They return through
    // CarregaCstPisCofinsIpi, either on entering the tab or when the list receives the focus.
    m_cmbCSTipi->clear();
    m_cmbCSTipi->setEditText(QString());
    poeTexto(m_ipi.tipo, QString::fromLatin1(PORCENTAGEM));
    m_ipi.porcentagem->setText(QStringLiteral("0,00"));
    m_ipi.reais->setText(QStringLiteral("0,00"));
    // The element type is written out because the list mixes a combo box with line edits, from
    // which the compiler could not deduce one common type.
    for (QWidget* w : std::initializer_list<QWidget*> {m_ipi.tipo, m_ipi.porcentagem, m_ipi.reais})
        AplicaAparencia(w, nullptr, false);
}

void FrmCadastroTributacao::LimpaCamposIssqnTributacao()
{
    m_cmbListaServico->setCurrentIndex(-1);
    m_cmbListaServico->setEditText(QString());
    m_txtAliquotaISSQN->clear();
    // The text has to match the entry of ListaExigibilidadeIss letter by letter. If the two
    // differed, poeTexto would show it as typed text and validaIssqn would refuse the preset
    // value.
    poeTexto(m_CMBEXIGIBILIDADE, QStringLiteral("1 - Exígivel"));
}

// ---- New rule, load, delete -----------------------------------------------

void FrmCadastroTributacao::CmdNovaTributacao_Click()
{
    // The code is only proposed and not reserved, so two workstations may show the same one. It is
    // remembered because a save with this code untouched lets the final number be chosen at that
    // moment.
    m_codigoProposto = ProximoCodigoTributacao(cx());
    m_TXTCOD->setText(m_codigoProposto);
    // With no loaded code and no snapshot, the next save cannot be taken for an edit of the rule
    // that was on screen before.
    m_codigoCarregado.clear();
    m_carregada = {};
    m_txtDescricao->clear();
    // The direction is emptied before the tab goes to ICMS. With ENTRADA still in the box,
    // abaMudou would turn that switch away to another tab.
    m_CMBTIPO->setCurrentIndex(-1);
    m_CMBTIPO->setEditText(QString());
    m_SSTab1->setCurrentIndex(AbaIcms);
    LimpaCamposIcmsTributacao();
    LimpaCamposPisTributacao();
    LimpaCamposCofinsTributacao();
    LimpaCamposIpiTributacao();
    LimpaCamposIssqnTributacao();
    // If ICMS was already the open tab, setCurrentIndex emitted nothing and abaMudou did not run,
    // so the previous tab is recorded here to agree with what is shown.
    m_abaAnterior = m_SSTab1->currentIndex();
    m_txtDescricao->setFocus();
}

// Reads the rule whose code is in m_TXTCOD into the form. The order inside is fixed: direction,
// then tab, then CST, then the field states, then the values, because each step may reset or close
// what the next one fills. Leaving the code box runs it too, which puts the stored row back on
// screen.
void FrmCadastroTributacao::CarregaTributacao()
{
    const QString codigo = core::LimpaCaracteres(m_TXTCOD->text()).trimmed();
    m_TXTCOD->setText(codigo);
    if (codigo.isEmpty())
        return;
    const core::Registros r = cx().consulta(QStringLiteral("SELECT ") + colunasDaRegra().join(u',')
                                                + QStringLiteral(" FROM TRIBUTACAO WHERE TRIB_CODIGO = ?"),
                                            {codigo});
    // An unknown code leaves the form as it is, including m_codigoCarregado. That lets a user type
    // a code of their own for a rule that does not exist yet; the save then inserts it.
    if (r.eof())
        return;
    m_codigoCarregado = codigo;
    // Keeps the row as read. CmdSalvarTributacao_Click gives it to GravaEdicao, so that an edit is
    // saved only against the values the user saw.
    m_carregada = core::ValoresDaLinha(r, colunasDaRegra());
    const auto texto = [&](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };
    const auto numero = [&](const char* coluna) { return taxaDoBanco(r.campo(QString::fromLatin1(coluna))); };
    // Fills a field only if the rule's CST left it open. It reads the state at the moment of the
    // call, so the method that sets the states must have run before.
    const auto seAberto = [](QWidget* w, const std::function<void()>& poe) {
        if (w->isEnabled())
            poe();
    };

    m_txtDescricao->setText(texto("TRIB_DESCRICAO"));
    // The direction goes in before the tab is chosen, since abaMudou checks it to allow or refuse
    // ICMS and ISSQN and the IPI list is filled according to it.
    poeTexto(m_CMBTIPO, texto("TRIB_TIPO"));
    CMBTIPO_Click();

    const QString tipo = texto("TRIB_TIPO_CST");
    const auto aliquotas = [&](const CamposAliquota& a) {
        // The rate type comes first and RegraTipoAliquota right after it, because the type settles
        // which of the two rate boxes is open, and the two lines below ask exactly that.
        seAberto(a.tipo, [&] {
            poeTexto(a.tipo, texto("TRIB_TIPO_ALIQUOTA_PIS_COFINS"));
            RegraTipoAliquota(a);
        });
        seAberto(a.porcentagem, [&] { a.porcentagem->setText(numero("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS")); });
        seAberto(a.reais, [&] { a.reais->setText(numero("TRIB_ALIQUOTA_REAIS_PIS_COFINS")); });
    };
    const auto nenhuma = [this] {
        m_optNenhuma->setChecked(true);
        condicaoClicada();
    };
    if (tipo == QLatin1String(ICMS)) {
        // Selecting the tab comes before any ICMS field is filled; when it does change the tab,
        // the PIS and COFINS fields are cleared on the way.
        m_SSTab1->setCurrentIndex(AbaIcms);
        poeTexto(m_cmbcst, texto("TRIB_CST"));
        ConfiguraCamposCstCadastro();
        const std::pair<QLineEdit*, const char*> caixas[] = {
            {m_txtAliquotaAplicavel, "TRIB_ALIQUOTA_APLICAVEL"}, {m_txtCreditoICMSAproveitado, "TRIB_CREDITO_ICMS"},
            {m_txtReducaoBCICMS, "TRIB_REDUCAO_BC_ICMS"},        {m_txtAliqICMS, "TRIB_ALIQUOTA_ICMS"},
            {m_txtBCICMSSTRetido, "TRIB_BC_ICMS_ST_RETIDO"},     {m_txtICMSSTRetido, "TRIB_ICMS_ST_RETIDO"},
            {m_txtReducaoBCICMSST, "TRIB_REDUCAO_BC_ICMS_ST"},   {m_txtMargemValAdicICMSST, "TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST"},
            {m_txtAliqICMSST, "TRIB_ALIQUOTA_ICMS_ST"},
        };
        for (const auto& par : caixas)
            seAberto(par.first, [&] { par.first->setText(numero(par.second)); });
        const std::pair<QComboBox*, const char*> listas[] = {
            {m_CMBMOTIVO, "TRIB_MOTIVO_DESONERACAO"},
            {m_cmbModalidadeICMS, "TRIB_MODALIDADE_ICMS"},
            {m_cmbModalidadeICMSST, "TRIB_MODALIDADE_ICMS_ST"},
        };
        for (const auto& par : listas)
            seAberto(par.first, [&] { poeTexto(par.first, texto(par.second)); });
        const QString condicao = texto("TRIB_CONDICAO_USO");
        // An empty or unknown condition ends as Nenhuma. This is the counterpart of the save,
        // which writes an empty text when none of the four named conditions is checked.
        QRadioButton* opcao = m_optNenhuma;
        if (condicao == QLatin1String(PESSOA_FISICA))
            opcao = m_optPessoaFisica;
        else if (condicao == QLatin1String(INTERESTADUAL))
            opcao = m_optForaEst;
        else if (condicao == QLatin1String(SIMPLES_NACIONAL))
            opcao = m_optSimplesNacional;
        else if (condicao == QLatin1String(REGIME_NORMAL))
            opcao = m_optRegimeNormal;
        opcao->setChecked(true);
        condicaoClicada();
        // The UF is put in only after condicaoClicada, which opens the list for the interstate
        // condition and would empty it for the others.
        if (opcao == m_optForaEst)
            poeTexto(m_cmbUF, texto("TRIB_CONDICAO_USO_UF"));
        m_chkProdIcmsSt->setChecked(texto("TRIB_APLICA_CALC_ICMS") == u"S");
    } else if (tipo == QLatin1String(PIS) || tipo == QLatin1String(COFINS)) {
        const bool cofins = tipo == QLatin1String(COFINS);
        m_SSTab1->setCurrentIndex(cofins ? AbaCofins : AbaPis);
        poeTexto(cofins ? m_CMBCSTCOFINS : m_CMBCSTPIS, texto("TRIB_CST"));
        // This resets the rate type and rates for the CST just shown, so it stands between the CST
        // and the call that fills the rates; after that call it would wipe them.
        ConfiguraCamposPisCofins(cofins);
        aliquotas(cofins ? m_cofins : m_pis);
        // Only the code for the normal regime selects Normal. Any other content, an empty one
        // included, shows as Simples Nacional.
        const bool normal = texto("TRIB_REGIME_PIS_COFINS") == QLatin1String(REGIME_NORMAL_CODIGO);
        if (cofins)
            (normal ? m_optCofinsRN : m_optCofinsSN)->setChecked(true);
        else
            (normal ? m_optPisRN : m_optPiSN)->setChecked(true);
        nenhuma();
    } else if (tipo == QLatin1String(IPI)) {
        // If this changes the tab, abaMudou empties the IPI fields and fills the CST list for the
        // direction already set, so the stored CST can only be written afterwards.
        m_SSTab1->setCurrentIndex(AbaIpi);
        poeTexto(m_cmbCSTipi, texto("TRIB_CST"));
        ConfiguraCamposIpi();
        aliquotas(m_ipi);
        nenhuma();
    } else if (tipo == QLatin1String(ISSQN)) {
        m_SSTab1->setCurrentIndex(AbaIssqn);
        // An ISSQN rule borrows columns of the other taxes: the service sits in TRIB_CST, the
        // exigibility in the rate type column and the rate in the percentage column. camposDaRegra
        // writes the same mapping, and the two must be changed together.
        poeTexto(m_cmbListaServico, texto("TRIB_CST"));
        poeTexto(m_CMBEXIGIBILIDADE, texto("TRIB_TIPO_ALIQUOTA_PIS_COFINS"));
        m_txtAliquotaISSQN->setText(numero("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"));
    }
}

void FrmCadastroTributacao::CmdExcluirCategoria_Click()
{
    const QString codigo = m_TXTCOD->text().trimmed();
    // The code in the box may be one only proposed by New rule or typed by hand, so the row has to
    // exist before the question is asked.
    if (codigo.isEmpty() || !core::ExisteRegistro(TABELA, QStringLiteral("TRIB_CODIGO = ?"), {codigo})) {
        platform::aviso(this, QStringLiteral("Visualize uma tributação para excluir."), platform::Icon::Critical,
                        atencao());
        return;
    }
    if (!pergunta(this, QStringLiteral("Deseja excluir essa categoria ?")))
        return;
    core::ExecutaDelete(TABELA, QStringLiteral("TRIB_CODIGO = ?"), {codigo});
    // The grid is read again so the deleted rule disappears, and the form moves to a new rule so
    // that the deleted code is not still held as loaded.
    ListaTributacoes();
    CmdNovaTributacao_Click();
}

// ---- Save -----------------------------------------------------------------

bool FrmCadastroTributacao::validaCabecalho()
{
    // Description and direction are needed whatever the tax, so the validations of the tabs share
    // this check. It shows its own message, and the caller only has to return false.
    if (m_txtDescricao->text().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("Descrição não preenchida, verifique !"), platform::Icon::Critical);
        return false;
    }
    if (m_CMBTIPO->currentText().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("Tipo não preenchida, verifique !"), platform::Icon::Critical);
        return false;
    }
    return true;
}

namespace {

// Lets a check refuse in one statement: it shows the message, then moves the focus, and always
// returns false. The focus comes after the message because an open message box would take it away.
// foco may be null.
bool falha(QWidget* janela, const QString& texto, QWidget* foco)
{
    informa(janela, texto);
    if (foco)
        foco->setFocus();
    return false;
}

} // namespace

// Checks the ICMS tab by groups of codes. A code can be in more than one: 70 needs a base mode, a
// reduction and a rate for ICMS and then a mode and a rate for ST, while 102 is in none and needs
// little beyond the CST and the header.
bool FrmCadastroTributacao::validaIcms()
{
    const QString cst = m_cmbcst->currentText();
    // The code is taken as a number, so a CST of 00 is compared as 0 in the lists below. Text
    // without a valid code stops here, before description and direction are looked at.
    const std::optional<int> codigo = CodigoIcms(cst);
    if (cst.isEmpty() || !codigo)
        return falha(this, QStringLiteral("CST invalido, verifique"), m_cmbcst);
    if (!validaCabecalho())
        return false;
    const int c = *codigo;
    const auto em = [c](std::initializer_list<int> l) { return std::find(l.begin(), l.end(), c) != l.end(); };
    if (em({101, 201})) {
        if (!numeroAcimaDeZero(m_txtAliquotaAplicavel->text()))
            return falha(this, QStringLiteral("Aliquota aplicável de cálculo do crédito invalida, verifique"),
                         m_txtAliquotaAplicavel);
        // When the setting has the credit calculated, the credit box is not demanded and only the
        // applicable rate above must be greater than zero.
        if (!calculaCreditoIcms() && !numeroAcimaDeZero(m_txtCreditoICMSAproveitado->text()))
            return falha(this, QStringLiteral("Crédito do ICMS invalido, verifique"), m_txtCreditoICMSAproveitado);
    }
    if (em({0, 10, 20, 70})) {
        if (!umDe(m_cmbModalidadeICMS->currentText(), ListaModalidadesIcms()))
            return falha(this, QStringLiteral("Modalidade de determinação da BC ICMS invalida, verifique"),
                         m_cmbModalidadeICMS);
        if (em({20, 70}) && !numeroAcimaDeZero(m_txtReducaoBCICMS->text()))
            return falha(this, QStringLiteral("Redução da BC ICMS invalida, verifique"), m_txtReducaoBCICMS);
        if (!numeroAcimaDeZero(m_txtAliqICMS->text()))
            return falha(this, QStringLiteral("Aliquota do ICMS invalida, verifique"), m_txtAliqICMS);
    }
    if (em({10, 30, 70, 201, 202, 203})) {
        if (!umDe(m_cmbModalidadeICMSST->currentText(), ListaModalidadesIcmsSt()))
            return falha(this, QStringLiteral("Modalidade de determinação da BC ICMS ST invalida, verifique"),
                         m_cmbModalidadeICMSST);
        if (!numeroAcimaDeZero(m_txtAliqICMSST->text()))
            return falha(this, QStringLiteral("Aliquota do ICMS ST invalida, verifique"), m_txtAliqICMSST);
    }
    // The exemption reason is optional: it is checked only if its list is open and holds some
    // text, and then it must be one of the catalogue's entries.
    if (m_CMBMOTIVO->isEnabled() && !m_CMBMOTIVO->currentText().isEmpty()
        && !umDe(m_CMBMOTIVO->currentText(), ListaMotivosDesoneracao()))
        return falha(this, QStringLiteral("Motivo invalido, verifique"), m_CMBMOTIVO);
    // Retained base and retained tax go together: both above zero or neither. A base of 100,00
    // with a tax of 0,00 is refused, and two zeros are accepted. The focus goes to the one that is
    // missing.
    if (m_txtBCICMSSTRetido->isEnabled()) {
        const bool base = numeroAcimaDeZero(m_txtBCICMSSTRetido->text());
        const bool st = numeroAcimaDeZero(m_txtICMSSTRetido->text());
        if (base && !st)
            return falha(this, QStringLiteral("ICMS ST retido invalido, verifique"), m_txtICMSSTRetido);
        if (!base && st)
            return falha(this, QStringLiteral("BC ICMS ST retido invalido, verifique"), m_txtBCICMSSTRetido);
    }
    return true;
}

// One check for both contributions, with the controls chosen by the flag. The header comes first,
// then the CST, the rate type and the rates, so the first message concerns the topmost problem.
bool FrmCadastroTributacao::validaPisCofins(bool cofins)
{
    if (!validaCabecalho())
        return false;
    QComboBox* tipoCst = cofins ? m_CMBCSTCOFINS : m_CMBCSTPIS;
    const CamposAliquota& a = cofins ? m_cofins : m_pis;
    const QString imposto = cofins ? QStringLiteral("COFINS") : QStringLiteral("PIS");
    if (!ListaTiposCstPisCofins().contains(tipoCst->currentText()))
        return falha(this, cofins ? QStringLiteral("CST do COFINS é invalido, verifique.")
                                  : QStringLiteral("Tipo do CST do PIS é invalido, verifique."),
                     tipoCst);
    if (a.tipo->isEnabled() && !ListaTiposAliquota().contains(a.tipo->currentText()))
        return falha(this, QStringLiteral("Tipo da aliquota do %1 não foi selecionada.").arg(imposto), a.tipo);
    // Closed boxes are passed over, since the save writes 0 for them whatever they show. In an
    // open box a rate of zero is accepted, while the ICMS rates have to be above zero.
    for (QLineEdit* caixa : {a.porcentagem, a.reais})
        if (caixa->isEnabled() && !numeroNaoNegativo(caixa->text()))
            return falha(this, QStringLiteral("Aliquota do %1 é invalida.").arg(imposto), caixa);
    return true;
}

bool FrmCadastroTributacao::validaIpi()
{
    if (!validaCabecalho())
        return false;
    // The CST is looked up in the entry and exit lists joined together, so the check does not
    // depend on which of the two the combo box was last filled with.
    if (!umDe(m_cmbCSTipi->currentText(), CstIpiEntrada() + CstIpiSaida()))
        return falha(this, QStringLiteral("CST do IPI é invalido, verifique."), m_cmbCSTipi);
    if (m_ipi.tipo->isEnabled() && !ListaTiposAliquota().contains(m_ipi.tipo->currentText()))
        return falha(this, QStringLiteral("Tipo da aliquota do IPI não foi selecionada."), m_ipi.tipo);
    for (QLineEdit* caixa : {m_ipi.porcentagem, m_ipi.reais})
        if (caixa->isEnabled() && !numeroNaoNegativo(caixa->text()))
            return falha(this, QStringLiteral("Aliquota do IPI é invalida."), caixa);
    return true;
}

bool FrmCadastroTributacao::validaIssqn()
{
    if (!validaCabecalho())
        return false;
    const QString servico = m_cmbListaServico->currentText();
    const QString mensagem = QStringLiteral("A lista do serviço não foi selecionada.");
    if (servico.isEmpty())
        return falha(this, mensagem, m_cmbListaServico);
    if (!umDe(servico, ListaServicos())) {
        // A typed service that is not in the catalogue is removed from the box, so after the
        // message the user starts from an empty text and not from the refused one.
        m_cmbListaServico->setCurrentIndex(0);
        m_cmbListaServico->setEditText(QString());
        return falha(this, mensagem, m_cmbListaServico);
    }
    if (!numeroNaoNegativo(m_txtAliquotaISSQN->text()))
        return falha(this, QStringLiteral("Aliquota do ISS é invalida."), m_txtAliquotaISSQN);
    if (!umDe(m_CMBEXIGIBILIDADE->currentText(), ListaExigibilidadeIss()))
        return falha(this, QStringLiteral("A exigibilidade do ISS não foi selecionada."), m_CMBEXIGIBILIDADE);
    return true;
}

// Collects the values of the current tab for the insert or update that follows. The code is a
// parameter and is not read from the box, because a new rule learns its final code only while it
// is being saved.
void FrmCadastroTributacao::camposDaRegra(const QString& codigo)
{
    const auto campo = [](const char* coluna, const QString& valor, const QString& rotulo = {}) {
        core::AdicionaCampoValor(QString::fromLatin1(coluna), valor, rotulo);
    };
    const QString zero = taxaParaSql(QString());
    // A box the chosen code leaves closed is written empty or as 0, never with
    // what a rule shown before left in it.
    const auto numeroSeAberto = [&](QLineEdit* caixa) { return caixa->isEnabled() ? taxaParaSql(caixa->text()) : zero; };
    const auto textoSeAberto = [](QComboBox* caixa) { return caixa->isEnabled() ? caixa->currentText() : QString(); };

    // The pairs gather in a list held outside this form. It is emptied first so that nothing from
    // an earlier collection joins this statement, which also allows the method to be called again
    // with another code.
    core::LimpaCamposValores();
    campo("TRIB_CODIGO", codigo, QStringLiteral("Código"));
    campo("TRIB_DESCRICAO", m_txtDescricao->text(), QStringLiteral("Descrição"));
    campo("TRIB_TIPO", m_CMBTIPO->currentText(), QStringLiteral("Tipo"));
    const int aba = m_SSTab1->currentIndex();
    if (aba == AbaIcms) {
        campo("TRIB_TIPO_CST", QString::fromLatin1(ICMS));
        campo("TRIB_CST", m_cmbcst->currentText(), QStringLiteral("CST"));
        campo("TRIB_TIPO_ALIQUOTA_PIS_COFINS", QString());
        campo("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", zero);
        campo("TRIB_ALIQUOTA_REAIS_PIS_COFINS", zero);
        campo("TRIB_ALIQUOTA_APLICAVEL", numeroSeAberto(m_txtAliquotaAplicavel));
        campo("TRIB_CREDITO_ICMS", numeroSeAberto(m_txtCreditoICMSAproveitado));
        campo("TRIB_MOTIVO_DESONERACAO", textoSeAberto(m_CMBMOTIVO), QStringLiteral("Motivo da Desoneração"));
        campo("TRIB_MODALIDADE_ICMS", textoSeAberto(m_cmbModalidadeICMS), QStringLiteral("Modalidade BC ICMS"));
        campo("TRIB_REDUCAO_BC_ICMS", numeroSeAberto(m_txtReducaoBCICMS));
        campo("TRIB_ALIQUOTA_ICMS", numeroSeAberto(m_txtAliqICMS));
        campo("TRIB_BC_ICMS_ST_RETIDO", numeroSeAberto(m_txtBCICMSSTRetido));
        campo("TRIB_ICMS_ST_RETIDO", numeroSeAberto(m_txtICMSSTRetido));
        campo("TRIB_MODALIDADE_ICMS_ST", textoSeAberto(m_cmbModalidadeICMSST),
              QStringLiteral("Modalidade BC ICMS ST"));
        campo("TRIB_REDUCAO_BC_ICMS_ST", numeroSeAberto(m_txtReducaoBCICMSST));
        campo("TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST", numeroSeAberto(m_txtMargemValAdicICMSST));
        campo("TRIB_ALIQUOTA_ICMS_ST", numeroSeAberto(m_txtAliqICMSST));
        // Stays empty when Nenhuma is checked, and CarregaTributacao reads an empty condition back
        // as Nenhuma.
        QString condicao;
        if (m_optPessoaFisica->isChecked())
            condicao = QString::fromLatin1(PESSOA_FISICA);
        else if (m_optForaEst->isChecked())
            condicao = QString::fromLatin1(INTERESTADUAL);
        else if (m_optSimplesNacional->isChecked())
            condicao = QString::fromLatin1(SIMPLES_NACIONAL);
        else if (m_optRegimeNormal->isChecked())
            condicao = QString::fromLatin1(REGIME_NORMAL);
        campo("TRIB_CONDICAO_USO", condicao);
        // The UF accompanies only the interstate condition; with the others an empty text replaces
        // whatever the row held.
        campo("TRIB_CONDICAO_USO_UF", m_optForaEst->isChecked() ? m_cmbUF->currentText() : QString(),
              QStringLiteral("UF"));
        campo("TRIB_APLICA_CALC_ICMS", m_chkProdIcmsSt->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
        campo("TRIB_REGIME_PIS_COFINS", QString());
        return;
    }
    // PIS, COFINS and IPI share the CST, rate type and rate columns, and TRIB_TIPO_CST tells them
    // apart. The load looks at that column to choose the tab, so the three names must stay the
    // ones it compares with.
    if (aba == AbaPis || aba == AbaCofins || aba == AbaIpi) {
        const bool cofins = aba == AbaCofins;
        const CamposAliquota& a = aba == AbaIpi ? m_ipi : (cofins ? m_cofins : m_pis);
        QComboBox* tipoCst = aba == AbaIpi ? m_cmbCSTipi : (cofins ? m_CMBCSTCOFINS : m_CMBCSTPIS);
        campo("TRIB_TIPO_CST", QString::fromLatin1(aba == AbaIpi ? IPI : (cofins ? COFINS : PIS)));
        campo("TRIB_CST", tipoCst->currentText(), QStringLiteral("CST"));
        campo("TRIB_TIPO_ALIQUOTA_PIS_COFINS", a.tipo->currentText(), QStringLiteral("Tipo da alíquota"));
        campo("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", numeroSeAberto(a.porcentagem));
        campo("TRIB_ALIQUOTA_REAIS_PIS_COFINS", numeroSeAberto(a.reais));
    } else {
        campo("TRIB_TIPO_CST", QString::fromLatin1(ISSQN));
        campo("TRIB_CST", m_cmbListaServico->currentText(), QStringLiteral("Lista de serviço"));
        campo("TRIB_TIPO_ALIQUOTA_PIS_COFINS", m_CMBEXIGIBILIDADE->currentText(), QStringLiteral("Exigibilidade"));
        campo("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", taxaParaSql(m_txtAliquotaISSQN->text()));
        campo("TRIB_ALIQUOTA_REAIS_PIS_COFINS", zero);
    }
    // The ICMS columns named here get neutral values. Without this, a rule loaded as ICMS and
    // saved from another tab would keep its old ICMS rates and modes in the updated row.
    for (const char* c : {"TRIB_ALIQUOTA_APLICAVEL", "TRIB_CREDITO_ICMS", "TRIB_REDUCAO_BC_ICMS", "TRIB_ALIQUOTA_ICMS",
                          "TRIB_BC_ICMS_ST_RETIDO", "TRIB_ICMS_ST_RETIDO", "TRIB_REDUCAO_BC_ICMS_ST",
                          "TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST", "TRIB_ALIQUOTA_ICMS_ST"})
        campo(c, zero);
    for (const char* c : {"TRIB_MOTIVO_DESONERACAO", "TRIB_MODALIDADE_ICMS", "TRIB_MODALIDADE_ICMS_ST",
                          "TRIB_CONDICAO_USO", "TRIB_CONDICAO_USO_UF"})
        campo(c, QString());
    const bool pisCofins = aba == AbaPis || aba == AbaCofins;
    QString regime;
    // A regime is stored for PIS and COFINS only; for IPI and ISSQN the column gets an empty text.
    // If Normal is not checked, the code for Simples is written.
    if (pisCofins) {
        const bool normal = aba == AbaCofins ? m_optCofinsRN->isChecked() : m_optPisRN->isChecked();
        regime = QString::fromLatin1(normal ? REGIME_NORMAL_CODIGO : REGIME_SIMPLES);
    }
    campo("TRIB_REGIME_PIS_COFINS", regime);
}

// Saves in a fixed sequence: clean the code, validate the open tab, ask, write, then refresh the
// grid and start a new rule. Stopping at any of the first three steps leaves the table untouched
// and the typed data on screen.
void FrmCadastroTributacao::CmdSalvarTributacao_Click()
{
    const QString codigo = core::LimpaCaracteres(m_TXTCOD->text()).trimmed();
    if (codigo.isEmpty()) {
        informa(this, QStringLiteral("Código invalido, verifique."));
        m_TXTCOD->setFocus();
        return;
    }
    bool valido = false;
    // Only the open tab is validated, and camposDaRegra stores only that same tab, so the two stay
    // in agreement. An index outside the five tabs leaves valido false and nothing is saved.
    switch (m_SSTab1->currentIndex()) {
    case AbaIcms: valido = validaIcms(); break;
    case AbaPis: valido = validaPisCofins(false); break;
    case AbaCofins: valido = validaPisCofins(true); break;
    case AbaIpi: valido = validaIpi(); break;
    case AbaIssqn: valido = validaIssqn(); break;
    default: break;
    }
    if (!valido)
        return;
    if (!pergunta(this, QStringLiteral("Deseja realmente salvar os dados de tributação ?")))
        return;

    // A rule begun with New rule takes its code now, under the lock on new codes,
    // so that two workstations never save under one code; a loaded rule is updated
    // only while its row is as it was loaded; any other typed code updates its row
    // or becomes a new rule with that code.
    const bool novo = m_codigoCarregado.isEmpty() && codigo == m_codigoProposto;
    // If the proposed code is 12 and stays 12, novo holds; if rule 7 was loaded and the box still
    // says 7, carregado holds. With 40 typed over either one, both are false and the table decides
    // between update and insert. Both flags are worked out before the write, from what the form
    // remembers.
    const bool carregado = !m_codigoCarregado.isEmpty() && codigo == m_codigoCarregado;
    QString gravado = codigo;
    bool alterado = false;
    const bool gravou = core::ExecutaGravacao(this, [&] {
        if (novo) {
            // The values are collected inside the callback because the code c is known only there.
            // The code returned may differ from the one on screen, hence gravado.
            gravado = InsereComNovoCodigoTributacao(cx(), [&](const QString& c) {
                camposDaRegra(c);
                core::ExecutaInsert(TABELA);
            });
            return;
        }
        const QString condicao = QStringLiteral("TRIB_CODIGO = ?");
        if (carregado) {
            alterado = true;
            // Receives the row as loaded along with the update. The values are gathered inside the
            // callback, just before the statement that uses them.
            core::GravaEdicao(cx(), TABELA, m_carregada, condicao, {codigo}, [&] {
                camposDaRegra(codigo);
                core::ExecutaUpdate(TABELA, condicao, {codigo});
            });
            return;
        }
        // The look for an existing row and the write that depends on its answer belong to one
        // transaction. This branch is reached, for instance, with F2 pressed while the cursor is
        // still in a code box just changed, since the load on leaving the box has not run.
        core::Transacao t(cx());
        alterado = core::ExisteRegistro(TABELA, condicao, {codigo});
        camposDaRegra(codigo);
        if (alterado)
            core::ExecutaUpdate(TABELA, condicao, {codigo});
        else
            core::ExecutaInsert(TABELA);
        t.commit();
    });
    // The shared list of columns and values is emptied after a failed write too, so the next
    // statement built by another part of the program does not inherit these.
    core::LimpaCamposValores();
    // After a failure the form keeps the typed data and its remembered codes, so the user can try
    // again without entering the rule a second time.
    if (!gravou)
        return;
    informa(this, alterado ? QStringLiteral("Dados alterados com sucesso") : QStringLiteral("Dados salvos com sucesso"));
    // Only a new rule can end up with a code other than the one shown, when another workstation
    // took that code first. Both codes are passed on for the notice.
    if (novo)
        registers::AvisaCodigoTrocado(this, codigo, gravado);
    ListaTributacoes();
    CmdNovaTributacao_Click();
    m_txtDescricao->setFocus();
}

// ---- Keys and focus -------------------------------------------------------

void FrmCadastroTributacao::focaSeAberto(QWidget* w)
{
    // Accepts a null pointer and a disabled widget and does nothing for either, so the focus stays
    // where it was.
    if (w && w->isEnabled())
        w->setFocus();
}


// Decides where Enter leads from each field. Returning true consumes the key; false hands it on to
// the widget, as happens for the check box, the condition buttons and the grid. The lists name the
// fields one by one, so a new field has to be placed in one of them to take part.
bool FrmCadastroTributacao::aoEnter(QObject* obj)
{
    QWidget* w = qobject_cast<QWidget*>(obj);
    if (!w)
        return false;
    // An editable combo box contains a line edit of its own. An event from that inner box is
    // treated as coming from the combo, since the comparisons below know only the combo.
    if (auto* le = qobject_cast<QLineEdit*>(w); le && qobject_cast<QComboBox*>(le->parentWidget()))
        w = le->parentWidget();
    const auto codigoIcms = [this] { return CodigoDaLista(m_cmbcst->currentText()); };
    if (w == m_CMBTIPO) {
        m_SSTab1->tabBar()->setFocus();
        return true;
    }
    if (w == m_SSTab1->tabBar() || w == m_SSTab1) {
        QWidget* primeiras[] = {m_cmbcst, m_CMBCSTPIS, m_CMBCSTCOFINS, m_cmbCSTipi, m_cmbListaServico};
        const int aba = m_SSTab1->currentIndex();
        // Picks the first field of the open tab; the array has to follow the tab order. The key is
        // consumed even when nothing could take the focus.
        if (aba >= 0 && aba < 5 && primeiras[aba]->isVisibleTo(this))
            focaSeAberto(primeiras[aba]);
        return true;
    }
    if (w == m_cmbcst) {
        const QString c = codigoIcms();
        // For these codes validaIcms asks for no base mode, rate or credit, so Enter goes straight
        // to the save button; an empty CST does the same. Other codes go on to the next field.
        if (m_cmbcst->currentText().isEmpty() || QStringList {"102", "103", "300", "400"}.contains(c))
            m_CmdSalvarTributacao->setFocus();
        else
            core::FocaProximoCampo(w);
        return true;
    }
    if (w == m_txtCreditoICMSAproveitado || w == m_txtICMSSTRetido) {
        // Marks where the fields of a code end: the retained ST for 60 and 500, the credit for
        // 101. From there Enter goes to the save button, and with any other code it goes on.
        const QStringList salva = w == m_txtICMSSTRetido ? QStringList {"60", "500"} : QStringList {"101"};
        if (salva.contains(codigoIcms()))
            m_CmdSalvarTributacao->setFocus();
        else
            core::FocaProximoCampo(w);
        return true;
    }
    if (w == m_txtAliqICMS) {
        // When the code also has ST fields, Enter jumps to them and passes over the exemption
        // reason that comes next in the tab order.
        if (m_cmbModalidadeICMSST->isEnabled())
            m_cmbModalidadeICMSST->setFocus();
        else
            core::FocaProximoCampo(w);
        return true;
    }
    // These are the last stops of their tabs. The PIS and COFINS rates are not among them, because
    // the regime still follows and is handled below.
    const QList<QWidget*> paraSalvar {m_txtAliqICMSST, m_CMBMOTIVO, m_optPisRN, m_optCofinsRN,
                                      m_ipi.porcentagem, m_ipi.reais, m_CMBEXIGIBILIDADE};
    if (paraSalvar.contains(w)) {
        m_CmdSalvarTributacao->setFocus();
        return true;
    }
    if (w == m_pis.porcentagem || w == m_pis.reais) {
        m_optPiSN->setFocus();
        return true;
    }
    if (w == m_cofins.porcentagem || w == m_cofins.reais) {
        m_optCofinsSN->setFocus();
        return true;
    }
    const QList<QWidget*> avancam {m_TXTCOD, m_txtDescricao, m_cmbModalidadeICMS, m_cmbModalidadeICMSST, m_cmbUF,
                                   m_CMBCSTPIS, m_CMBCSTCOFINS, m_cmbCSTipi, m_cmbListaServico, m_pis.tipo,
                                   m_cofins.tipo, m_ipi.tipo, m_txtAliquotaISSQN, m_optPiSN, m_optCofinsSN,
                                   m_txtAliquotaAplicavel, m_txtReducaoBCICMS, m_txtBCICMSSTRetido,
                                   m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST};
    if (avancam.contains(w)) {
        core::FocaProximoCampo(w);
        return true;
    }
    return false;
}

// Runs the rule of the field being left: it formats numbers, loads a typed code, and checks or
// applies lists. It always returns false, so the widget still receives its own focus event and can
// update its cursor and look.
bool FrmCadastroTributacao::aoSairDe(QObject* obj)
{
    const QList<QLineEdit*> numerosIcms {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS,
                                         m_txtAliqICMS, m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST,
                                         m_txtAliqICMSST, m_txtBCICMSSTRetido, m_txtICMSSTRetido};
    const QList<QLineEdit*> aliquotas {m_pis.porcentagem, m_pis.reais, m_cofins.porcentagem, m_cofins.reais,
                                       m_ipi.porcentagem, m_ipi.reais};
    if (auto* caixa = qobject_cast<QLineEdit*>(obj); caixa && numerosIcms.contains(caixa)) {
        // ICMS figures are shown without thousands separators and the rates of the next branch
        // with them. Text that is no number becomes 0,00 in both cases.
        caixa->setText(formataTaxa(caixa->text(), false));
    } else if (caixa && aliquotas.contains(caixa)) {
        caixa->setText(formataTaxa(caixa->text(), true));
    } else if (obj == m_txtAliquotaISSQN) {
        // The ISSQN rate is replaced only when it is no number; a valid one stays as it was typed,
        // without being formatted.
        if (!core::Decimal::ehNumero(m_txtAliquotaISSQN->text()))
            m_txtAliquotaISSQN->setText(QStringLiteral("0,00"));
    } else if (obj == m_TXTCOD) {
        CarregaTributacao();
    } else if (obj == m_cmbcst) {
        // Picking an entry already ran this rule through activated, but a CST typed by hand emits
        // no such signal, so the field states are brought up to date on leaving.
        ConfiguraCamposCstCadastro();
    } else if (obj == m_cmbUF) {
        const QString uf = m_cmbUF->currentText();
        // A UF is optional, so an empty text passes; anything that is not in the list is erased
        // without a message.
        if (!uf.isEmpty() && !semVazio(ListaUfsDestino()).contains(uf)) {
            m_cmbUF->setCurrentIndex(-1);
            m_cmbUF->setEditText(QString());
        }
    } else if (obj == m_CMBMOTIVO) {
        if (!umDe(m_CMBMOTIVO->currentText(), ListaMotivosDesoneracao()))
            platform::aviso(this, QStringLiteral("Motivo invalido, verifique"), platform::Icon::Critical, atencao());
    }
    return false;
}

// Sees key and focus events of the child widgets before they do. Returning true ends the event
// here; false lets the widget handle it as usual. Function keys come before Enter and the number
// filter, so they work from any field.
bool FrmCadastroTributacao::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        switch (k->key()) {
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_F1: CmdNovaTributacao_Click(); return true;
        case Qt::Key_F2: CmdSalvarTributacao_Click(); return true;
        // F3 to F5 are swallowed so that they have no effect inside this dialog.
        case Qt::Key_F3:
        case Qt::Key_F4:
        case Qt::Key_F5: return true;
        default: break;
        }
        if (ehEnter(k))
            return aoEnter(obj);
        // The same boxes as in aoSairDe, held as QObject pointers to compare with the event's
        // target. A new number box has to be added in both places, or it will take any character
        // or stay unformatted.
        const QList<QObject*> numerosIcms {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS,
                                           m_txtAliqICMS, m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST,
                                           m_txtAliqICMSST, m_txtBCICMSSTRetido, m_txtICMSSTRetido};
        const QList<QObject*> aliquotas {m_pis.porcentagem, m_pis.reais, m_cofins.porcentagem, m_cofins.reais,
                                         m_ipi.porcentagem, m_ipi.reais};
        const bool icms = numerosIcms.contains(obj);
        if (icms || aliquotas.contains(obj)) {
            if (k->key() == Qt::Key_Backspace)
                return !icms;
            const QString t = k->text();
            // Only digits and the comma get through as printable characters; a point or a minus
            // sign is dropped. Keys without printable text, such as Tab, Delete or Ctrl+V, pass,
            // so pasted text can still hold anything and the checks before saving remain
            // necessary.
            if (!t.isEmpty() && t.at(0).isPrint() && !(t.at(0).isDigit() || t.at(0) == u','))
                return true;
        }
        return false;
    }
    if (ev->type() == QEvent::FocusIn) {
        const QList<QObject*> seleciona {m_TXTCOD, m_txtDescricao, m_CMBCSTPIS, m_CMBCSTCOFINS, m_cmbCSTipi,
                                         m_cmbListaServico, m_CMBEXIGIBILIDADE, m_cofins.tipo, m_cmbUF,
                                         m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS,
                                         m_txtAliqICMS, m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST,
                                         m_txtAliqICMSST, m_txtBCICMSSTRetido, m_txtICMSSTRetido, m_pis.porcentagem,
                                         m_pis.reais, m_cofins.porcentagem, m_cofins.reais, m_ipi.porcentagem,
                                         m_ipi.reais, m_txtAliquotaISSQN};
        // Changing the direction does not refill the IPI list by itself, so it is refilled as the
        // list gets the focus and the entries match the direction chosen by then. The event is
        // left out when core::paraUmaLista holds for it.
        if (obj == m_cmbCSTipi && !core::paraUmaLista(static_cast<QFocusEvent*>(ev)))
            CarregaCstPisCofinsIpi();
        if (seleciona.contains(obj))
            core::SelecionaTexto(static_cast<QWidget*>(obj));
        return false;
    }
    if (ev->type() == QEvent::FocusOut) {
        // Another window taking the focus (a message box) does not leave the field.
        const auto* f = static_cast<QFocusEvent*>(ev);
        if (!core::paraUmaLista(f) && f->reason() != Qt::ActiveWindowFocusReason)
            return aoSairDe(obj);
        return false;
    }
    return QDialog::eventFilter(obj, ev);
}

// Handles the same keys when they reach the dialog itself, for example because no child has the
// focus; the event filter covers only the children. The two sets of keys have to be kept equal, or
// a shortcut would depend on where the focus is.
void FrmCadastroTributacao::keyPressEvent(QKeyEvent* ev)
{
    switch (ev->key()) {
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_F1: CmdNovaTributacao_Click(); return;
    case Qt::Key_F2: CmdSalvarTributacao_Click(); return;
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5: return;
    default: QDialog::keyPressEvent(ev);
    }
}

} // namespace taxation
