/*
 * Shows the ICMS data of one product for checking, lets the operator correct it and stores it as
 * the product's row for the firm. The product, the firm, the base hint and the note's values come
 * in through variables shared with the caller, and the outcome goes back as the dialog result
 * Confirmado, Abandonado or Fechado. Loading fixes the regime first, then the CST, then which
 * boxes are open, and only then fills the numbers, because each step depends on the one before.
 * Leaving a field normalises and recalculates; confirming runs confere and then grava.
 */
#include "frmconferetributacao.h"

#include "products/produtostributacao.h"
#include "taxation/aplicacampos.h"
#include "taxation/catalogos.h"
#include "taxation/valoresicms.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "widgets/dimensiona.h"
#include "core/filtros.h"
#include "core/gravacao.h"
#include "core/gravavel.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace taxation {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

core::Conexao& cxConferetributacao() { return core::CONEXAO_GERAL(); }

QString atencaoConferetributacao() { return QStringLiteral("Atenção"); }

// These two texts are shown in the combo, compared in the code and stored in PROD_REGIME, so
// changing one also changes what is saved.
const QString REGIME_NORMAL_CONFERETRIBUTACAO = QStringLiteral("Tributação Normal");
const QString REGIME_SIMPLES_CONFERETRIBUTACAO = QStringLiteral("Simples Nacional");
const QString TABELA_CONFERETRIBUTACAO = QString::fromLatin1(products::TABELA_PRODUTOS_TRIBUTACAO);

// Drops the empty entries of a catalogue list. The checks use contains() on the result, so an
// empty combo text counts as not in the list instead of matching a blank entry.
QStringList semVazioConferetributacao(const QStringList& l)
{
    QStringList r;
    for (const QString& t : l)
        if (!t.isEmpty())
            r << t;
    return r;
}

// Built on the first call and then reused. The combo is filled from the same list that confere
// tests against, so each entry offered is also accepted.
const QStringList& modalidadesIcms()
{
    static const QStringList l = semVazioConferetributacao(ListaModalidadesIcms());
    return l;
}

const QStringList& modalidadesSt()
{
    static const QStringList l = semVazioConferetributacao(ListaModalidadesIcmsSt());
    return l;
}

const QStringList& motivos()
{
    static const QStringList l = semVazioConferetributacao(ListaMotivosDesoneracao());
    return l;
}

QComboBox* combo(const char* nome, bool editavel = true)
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(editavel);
    if (editavel) {
        // Without NoInsert, Enter would add the typed text to the list as a new entry.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);   // the text is what the operator typed
    }
    return c;
}

void limpaCombo(QComboBox* c)
{
    // An editable combo can hold text that belongs to no entry, so both the selection and the
    // typed text are cleared.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

QLabel* rotuloConferetributacao(const QString& texto, QWidget* campo)
{
    auto* r = new QLabel(texto);
    r->setBuddy(campo);
    return r;
}

// A number above zero in the screen form.
bool acimaDeZero(const QString& texto)
{
    // Text that cannot be read as a number gives no value and therefore counts as not above zero,
    // the same as an empty box.
    const auto n = NumeroDaCaixa(texto);
    return n && *n > core::Decimal(0);
}

// The code of a CST text as a number, when it is one.
std::optional<core::Decimal> numeroDoCodigo(const QString& textoCst)
{
    if (!TemCodigoNumerico(textoCst))
        return std::nullopt;
    return core::Decimal::le(CodigoDaLista(textoCst));
}

// Compares the codes as text, not as numbers, so leading zeros count: "00" matches only "00" and
// never "0".
bool codigoEm(const QString& textoCst, std::initializer_list<const char*> codigos)
{
    const QString codigo = CodigoDaLista(textoCst);
    for (const char* c : codigos)
        if (codigo == QLatin1String(c))
            return true;
    return false;
}

// A CFOP handed in by the note form: its digits, padded to four, as one digit,
// a point and three digits ("5405" and "5.405" give "5.405").
QString cfopDaNota(const QString& texto)
{
    QString d = core::Digitos(texto);
    // Tested before the padding, which would otherwise turn an empty CFOP into "0.000". A short
    // one is padded on the left: "102" becomes "0102" and then "0.102".
    if (d.isEmpty())
        return {};
    d = d.rightJustified(4, u'0');
    return d.left(1) + u'.' + d.mid(1);
}

// The digits of a CFOP box are four and the first is one of the two.
bool cfopValido(const QString& texto, QChar a, QChar b)
{
    // The point is dropped first, so "5.405" and "5405" are judged alike. The size is tested
    // before d[0], so an empty text is never indexed.
    const QString d = core::Digitos(texto);
    return d.size() == 4 && (d[0] == a || d[0] == b);
}

bool ehEnterConferetributacao(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

FrmConfereTributacao::FrmConfereTributacao(QWidget* parent)
    : QDialog(parent)
    , m_lblProduto(nomeado(new QLabel, "lblProduto"))
    , m_LBLBASECALCULODICA(nomeado(new QLabel, "LBLBASECALCULODICA"))
    , m_Label38(nomeado(new QLabel(QStringLiteral(
                            "Atenção: o valor do ICMS ST deve ser informado já com o abatimento do ICMS próprio")),
                        "Label38"))
    , m_cmbregime(combo("cmbregime"))
    , m_cmbcst(combo("cmbcst"))
    , m_CMBCFOP(combo("CMBCFOP"))
    , m_cmbcfopfora(combo("cmbcfopfora"))
    , m_txtAliquotaAplicavel(nomeado(new QLineEdit, "txtAliquotaAplicavel"))
    , m_txtCreditoICMSAproveitado(nomeado(new QLineEdit, "txtCreditoICMSAproveitado"))
    , m_cmbModalidadeICMS(combo("cmbModalidadeICMS"))
    , m_txtReducaoBCICMS(nomeado(new QLineEdit, "txtReducaoBCICMS"))
    , m_txtAliqICMS(nomeado(new QLineEdit, "txtAliqICMS"))
    , m_txtBCICMS(nomeado(new QLineEdit, "txtBCICMS"))
    , m_txtValorICMS(nomeado(new QLineEdit, "txtValorICMS"))
    , m_CMBMOTIVO(combo("CMBMOTIVO"))
    , m_cmbModalidadeICMSST(combo("cmbModalidadeICMSST"))
    , m_txtReducaoBCICMSST(nomeado(new QLineEdit, "txtReducaoBCICMSST"))
    , m_txtMargemValAdicICMSST(nomeado(new QLineEdit, "txtMargemValAdicICMSST"))
    , m_txtAliqICMSST(nomeado(new QLineEdit, "txtAliqICMSST"))
    , m_txtBCICMSST(nomeado(new QLineEdit, "txtBCICMSST"))
    , m_txtValorICMSST(nomeado(new QLineEdit, "txtValorICMSST"))
    , m_txtBCICMSSTRetido(nomeado(new QLineEdit, "txtBCICMSSTRetido"))
    , m_txtICMSSTRetido(nomeado(new QLineEdit, "txtICMSSTRetido"))
    , m_cmdConfirmar(nomeado(new QPushButton(QStringLiteral("F1 - CONFIRMAR")), "cmdConfirmar"))
    , m_CMDAPLICARBC(nomeado(new QPushButton(QStringLiteral("F3 - APLICAR BC ICMS")), "CMDAPLICARBC"))
    , m_CMDAPLICARBCST(nomeado(new QPushButton(QStringLiteral("F4 - APLICAR BC ICMS ST")), "CMDAPLICARBCST"))
    , m_CMDCANCELAR(nomeado(new QPushButton(QStringLiteral("ESC - CANCELAR")), "CMDCANCELAR"))
{
    setObjectName(QStringLiteral("FRMCONFERETRIBUTACAO"));
    setWindowTitle(QStringLiteral("CONFERENCIA DOS DADOS DE TRIBUTAÇÃO"));
    // The order is a contract. Position i here must name the same value as position i in
    // carregaItemReaberto's array and as index i of products::NumeroDaEmpresa. For example, 4 is
    // the ICMS base and 12 the ICMS ST value. Swapping two entries would load and save each number
    // under the other's name with no error.
    m_numeros = {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS, m_txtAliqICMS,
                 m_txtBCICMS,            m_txtValorICMS,              m_txtBCICMSSTRetido, m_txtICMSSTRetido,
                 m_txtReducaoBCICMSST,   m_txtMargemValAdicICMSST,    m_txtAliqICMSST,     m_txtBCICMSST,
                 m_txtValorICMSST};

    m_cmbregime->addItems({REGIME_NORMAL_CONFERETRIBUTACAO, REGIME_SIMPLES_CONFERETRIBUTACAO});
    m_cmbModalidadeICMS->addItems(modalidadesIcms());
    m_cmbModalidadeICMSST->addItems(modalidadesSt());
    m_CMBMOTIVO->addItems(motivos());
    m_CMBCFOP->addItems(ListaCfopDentroUf());
    m_cmbcfopfora->addItems(ListaCfopForaUf());
    // Each combo accepts free text, so its length is limited to the width of the column that grava
    // writes it to.
    schema::LimitaLargura(m_CMBCFOP, TABELA_CONFERETRIBUTACAO, QStringLiteral("PROD_CFOP"));
    schema::LimitaLargura(m_cmbcfopfora, TABELA_CONFERETRIBUTACAO, QStringLiteral("PROD_CFOPFORA"));
    schema::LimitaLargura(m_cmbregime, TABELA_CONFERETRIBUTACAO, QStringLiteral("PROD_REGIME"));
    schema::LimitaLargura(m_cmbcst, TABELA_CONFERETRIBUTACAO, QStringLiteral("PROD_CST"));
    schema::LimitaLargura(m_CMBMOTIVO, TABELA_CONFERETRIBUTACAO, QStringLiteral("PROD_MOTIVO"));
    schema::LimitaLargura(m_cmbModalidadeICMS, TABELA_CONFERETRIBUTACAO, QStringLiteral("PROD_MODALIDADE_ICMS"));
    schema::LimitaLargura(m_cmbModalidadeICMSST, TABELA_CONFERETRIBUTACAO, QStringLiteral("PROD_MODALIDADE_ICMS_ST"));

    // montaTela has to come first. The widgets are created without a parent and become children of
    // the dialog through its layouts. The tab order needs them in one window, and ligaEventos
    // finds them with findChildren.
    montaTela();
    montaOrdemDeTabulacao();
    ligaEventos();

    // The boxes start empty, and the field states are then set for an empty CST. An empty product
    // label also tells Form_Activate that nothing has been loaded yet.
    limpaTudo();
    ConfiguraCamposCstConferencia();
}

void FrmConfereTributacao::montaTela()
{
    // Lists of long entries and the number boxes as wide as what they show, so
    // the dialog fits the screen; an open list shows its entries whole.
    for (QComboBox* c : {m_CMBCFOP, m_cmbcfopfora, m_cmbcst, m_CMBMOTIVO, m_cmbModalidadeICMS, m_cmbModalidadeICMSST})
        core::LarguraDaLista(c, 22);
    // The width is taken from a sample text, not from a limit on what can be typed, so a longer
    // number format needs a longer sample.
    for (QLineEdit* c : m_numeros)
        core::LarguraDoConteudo(c, QStringLiteral("9.999.999.999,999"));

    auto* topo = new QGridLayout;
    topo->addWidget(m_lblProduto, 0, 0, 1, 4);
    topo->addWidget(rotuloConferetributacao(QStringLiteral("*Regime"), m_cmbregime), 1, 0);
    topo->addWidget(m_cmbregime, 1, 1);
    topo->addWidget(rotuloConferetributacao(QStringLiteral("*CST"), m_cmbcst), 1, 2);
    topo->addWidget(m_cmbcst, 1, 3);
    topo->setColumnStretch(3, 1);

    auto* cfop = nomeado(new QGroupBox(QStringLiteral("CFOP")), "fraCfop");
    auto* layCfop = new QGridLayout(cfop);
    layCfop->addWidget(rotuloConferetributacao(QStringLiteral("*Dentro UF"), m_CMBCFOP), 0, 0);
    layCfop->addWidget(m_CMBCFOP, 0, 1);
    layCfop->addWidget(rotuloConferetributacao(QStringLiteral("*Fora UF"), m_cmbcfopfora), 1, 0);
    layCfop->addWidget(m_cmbcfopfora, 1, 1);

    auto* credito = new QGridLayout;
    credito->addWidget(rotuloConferetributacao(QStringLiteral("*Alíquota aplicável de cálculo do crédito"), m_txtAliquotaAplicavel), 0, 0);
    credito->addWidget(m_txtAliquotaAplicavel, 0, 1);
    credito->addWidget(rotuloConferetributacao(QStringLiteral("*Crédito do ICMS que pode ser aproveitado"), m_txtCreditoICMSAproveitado),
                       1, 0);
    credito->addWidget(m_txtCreditoICMSAproveitado, 1, 1);
    credito->addWidget(rotuloConferetributacao(QStringLiteral("Motivo da Desoneração do ICMS"), m_CMBMOTIVO), 2, 0);
    credito->addWidget(m_CMBMOTIVO, 2, 1);
    credito->addWidget(rotuloConferetributacao(QStringLiteral("*Modalidade de determinação da BC ICMS"), m_cmbModalidadeICMS), 3, 0);
    credito->addWidget(m_cmbModalidadeICMS, 3, 1);

    auto* icms = nomeado(new QGroupBox(QStringLiteral("ICMS")), "fraIcms");
    auto* layIcms = new QGridLayout(icms);
    layIcms->addWidget(rotuloConferetributacao(QStringLiteral("% Redução da BC ICMS"), m_txtReducaoBCICMS), 0, 0);
    layIcms->addWidget(m_txtReducaoBCICMS, 0, 1);
    layIcms->addWidget(rotuloConferetributacao(QStringLiteral("*Aliquota ICMS"), m_txtAliqICMS), 1, 0);
    layIcms->addWidget(m_txtAliqICMS, 1, 1);
    layIcms->addWidget(rotuloConferetributacao(QStringLiteral("*Base de Calculo ICMS"), m_txtBCICMS), 2, 0);
    layIcms->addWidget(m_txtBCICMS, 2, 1);
    layIcms->addWidget(rotuloConferetributacao(QStringLiteral("*Valor ICMS"), m_txtValorICMS), 3, 0);
    layIcms->addWidget(m_txtValorICMS, 3, 1);
    layIcms->addWidget(rotuloConferetributacao(QStringLiteral("BC ICMS ST Retido Ant."), m_txtBCICMSSTRetido), 4, 0);
    layIcms->addWidget(m_txtBCICMSSTRetido, 4, 1);
    layIcms->addWidget(rotuloConferetributacao(QStringLiteral("ICMS ST Retido Ant."), m_txtICMSSTRetido), 5, 0);
    layIcms->addWidget(m_txtICMSSTRetido, 5, 1);

    auto* st = nomeado(new QGroupBox(QStringLiteral("ICMS ST")), "fraIcmsSt");
    auto* laySt = new QGridLayout(st);
    laySt->addWidget(rotuloConferetributacao(QStringLiteral("*Modalidade de determinação da BC ICMS ST"), m_cmbModalidadeICMSST), 0, 0);
    laySt->addWidget(m_cmbModalidadeICMSST, 0, 1);
    laySt->addWidget(rotuloConferetributacao(QStringLiteral("% Redução da BC ICMS ST"), m_txtReducaoBCICMSST), 1, 0);
    laySt->addWidget(m_txtReducaoBCICMSST, 1, 1);
    laySt->addWidget(rotuloConferetributacao(QStringLiteral("% Margem val. adic. ICMS ST"), m_txtMargemValAdicICMSST), 2, 0);
    laySt->addWidget(m_txtMargemValAdicICMSST, 2, 1);
    laySt->addWidget(rotuloConferetributacao(QStringLiteral("*Aliquota ICMS ST"), m_txtAliqICMSST), 3, 0);
    laySt->addWidget(m_txtAliqICMSST, 3, 1);
    laySt->addWidget(rotuloConferetributacao(QStringLiteral("*Base de Calculo ICMS ST"), m_txtBCICMSST), 4, 0);
    laySt->addWidget(m_txtBCICMSST, 4, 1);
    laySt->addWidget(rotuloConferetributacao(QStringLiteral("*Valor ICMS ST"), m_txtValorICMSST), 5, 0);
    laySt->addWidget(m_txtValorICMSST, 5, 1);
    laySt->addWidget(m_Label38, 6, 0, 1, 2);
    m_Label38->setWordWrap(true);

    auto* dica = new QHBoxLayout;
    dica->addWidget(nomeado(new QLabel(QStringLiteral("Dica da Base de Calculo")), "lblDicaBaseCalculo"));
    dica->addWidget(m_LBLBASECALCULODICA, 1);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_cmdConfirmar, m_CMDAPLICARBC, m_CMDAPLICARBCST, m_CMDCANCELAR})
        botoes->addWidget(b);

    // Two columns: the CFOP and the ICMS frames, the credit block and the ST frame.
    auto* meio = new QGridLayout;
    meio->addWidget(cfop, 0, 0);
    meio->addLayout(credito, 0, 1);
    meio->addWidget(icms, 1, 0);
    meio->addWidget(st, 1, 1);

    // Being built on the dialog, this layout gives it the widgets of all the nested layouts. The
    // dialog then deletes them, which is why the class can hold plain pointers.
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addLayout(meio);
    raiz->addLayout(dica);
    raiz->addLayout(botoes);
}

void FrmConfereTributacao::montaOrdemDeTabulacao()
{
    const QList<QWidget*> ordem {
        m_CMBCFOP,           m_cmbcfopfora,         m_cmbregime,          m_cmbcst,
        m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_CMBMOTIVO, m_cmbModalidadeICMS,
        m_txtReducaoBCICMS,  m_txtAliqICMS,         m_txtBCICMS,          m_txtValorICMS,
        m_txtBCICMSSTRetido, m_txtICMSSTRetido,     m_cmbModalidadeICMSST, m_txtReducaoBCICMSST,
        m_txtMargemValAdicICMSST, m_txtAliqICMSST,  m_txtBCICMSST,        m_txtValorICMSST,
        m_cmdConfirmar,      m_CMDAPLICARBC,        m_CMDAPLICARBCST,     m_CMDCANCELAR,
    };
    // Links each widget to the one before it, so the loop starts at 1 and the 24 entries give 23
    // links. A new field belongs in the list at its place, or its position in the tab chain is
    // left to the order of creation.
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void FrmConfereTributacao::ligaEventos()
{
    // Covers each widget that exists at this moment, including the text boxes inside the editable
    // combos. eventFilter has to map those inner boxes back to their combo. A widget added after
    // this call would not be filtered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(m_cmdConfirmar, &QPushButton::clicked, this, &FrmConfereTributacao::cmdConfirmar_Click);
    connect(m_CMDAPLICARBC, &QPushButton::clicked, this, &FrmConfereTributacao::CMDAPLICARBC_Click);
    connect(m_CMDAPLICARBCST, &QPushButton::clicked, this, &FrmConfereTributacao::CMDAPLICARBCST_Click);
    connect(m_CMDCANCELAR, &QPushButton::clicked, this, &FrmConfereTributacao::CMDCANCELAR_Click);
    // activated is emitted only when the operator picks an entry. Code that sets the regime or the
    // CST must call cmbregime_Click or ConfiguraCamposCstConferencia itself, as the loaders do.
    connect(m_cmbregime, &QComboBox::activated, this, &FrmConfereTributacao::cmbregime_Click);
    connect(m_cmbcst, &QComboBox::activated, this, &FrmConfereTributacao::ConfiguraCamposCstConferencia);
}

void FrmConfereTributacao::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // A dialog can be shown again after being hidden, and this flag lets only the first showing
    // start the load.
    if (!m_ativado) {
        m_ativado = true;
        // After the window is up, so that the load may close it.
        QMetaObject::invokeMethod(this, &FrmConfereTributacao::Form_Activate, Qt::QueuedConnection);
    }
}

// ---- Field states and regime ----------------------------------------------

void FrmConfereTributacao::ConfiguraCamposCstConferencia()
{
    // The namespace qualifier selects the free function. Without it the name would find this
    // member, which takes no arguments.
    taxation::ConfiguraCamposCstConferencia(m_cmbcst->currentText(), ControlesDaConferencia(this));
}

void FrmConfereTributacao::cmbregime_Click()
{
    // Read before clear(), which would wipe the text. The code is needed below to decide whether
    // it still fits the new regime.
    const QString mantido = m_cmbcst->currentText();
    m_cmbcst->clear();
    m_cmbcst->addItem(QString());
    const QString regime = m_cmbregime->currentText();
    if (regime == REGIME_NORMAL_CONFERETRIBUTACAO || regime == REGIME_SIMPLES_CONFERETRIBUTACAO) {
        const bool normal = regime == REGIME_NORMAL_CONFERETRIBUTACAO;
        m_cmbcst->addItems(normal ? ListaCstRegimeNormal() : ListaCsosn());
        const auto n = numeroDoCodigo(mantido);
        // A code survives a change of regime only inside the new regime's range, 0 to 90 for
        // normal and 101 to 900 for Simples. "60" stays under normal and is dropped under Simples,
        // while "102" does the reverse. Text without a numeric code is dropped in both cases.
        const bool cabe = n
            && (normal ? *n >= core::Decimal(0) && *n <= core::Decimal(90)
                       : *n >= core::Decimal(101) && *n <= core::Decimal(900));
        m_cmbcst->setEditText(cabe ? mantido : QString());
    } else {
        // With no known regime the list holds just its blank entry and the CST is emptied, because
        // there is no range to judge a code by.
        m_cmbcst->setEditText(QString());
    }
    ConfiguraCamposCstConferencia();
}

void FrmConfereTributacao::RegimeDaEmpresa()
{
    // Without a firm there is nothing to look up, so the regime stays empty and is handled like an
    // unknown one below.
    const QString empresa = EMPRESA_EXIBE_TRIBUTACAO.trimmed();
    const QString regime = empresa.isEmpty()
        ? QString()
        : core::BuscaCampo(QStringLiteral("EMP_COD"), QStringLiteral("EMP_REGIME"), QStringLiteral("EMPRESAS"), empresa,
                           true);
    // Code 1 gives Simples and code 3 gives the normal regime, and the combo is then locked
    // because the firm decides. With another value, or none, it is emptied and opened for the
    // operator to choose.
    if (regime == QLatin1String("1") || regime == QLatin1String("3")) {
        const QString texto = regime == QLatin1String("1") ? REGIME_SIMPLES_CONFERETRIBUTACAO : REGIME_NORMAL_CONFERETRIBUTACAO;
        m_cmbregime->setCurrentIndex(m_cmbregime->findText(texto));
        m_cmbregime->setEditText(texto);
        m_cmbregime->setEnabled(false);
    } else {
        limpaCombo(m_cmbregime);
        m_cmbregime->setEnabled(true);
    }
    // Setting the combo from code emits no activated signal, so the CST list and the field states
    // have to be refreshed here.
    cmbregime_Click();
}

// ---- Loading ----------------------------------------------------------------

void FrmConfereTributacao::limpaTudo()
{
    for (QLineEdit* c : m_numeros)
        c->clear();
    for (QComboBox* c : {m_cmbregime, m_cmbcst, m_CMBCFOP, m_cmbcfopfora, m_cmbModalidadeICMS, m_CMBMOTIVO,
                         m_cmbModalidadeICMSST})
        limpaCombo(c);
    // Also removes the mark that Form_Activate reads as "already loaded". A caller that keeps the
    // dialog open has to run mostraProduto afterwards.
    m_lblProduto->clear();
}

void FrmConfereTributacao::mostraProduto()
{
    const QString codigo = PRODUTO_EXIBE_TRIBUTACAO.trimmed();
    // The separator is always part of the text, so the label is never empty after this call, even
    // when no name is found. Form_Activate relies on that to avoid loading twice.
    m_lblProduto->setText(codigo + QStringLiteral(" - ")
                          + core::BuscaCampo(QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_NOME"),
                                             QStringLiteral("PRODUTOS"), codigo, true));
}

void FrmConfereTributacao::carregaCfopsDaNota()
{
    m_CMBCFOP->setEditText(cfopDaNota(NOTA_FISC.NFE_CFOP_DENTRO));
    m_cmbcfopfora->setEditText(cfopDaNota(NOTA_FISC.NFE_CFOP_FORA));
}

void FrmConfereTributacao::Form_Activate()
{
    // Refuses a second run while a load is in progress, for instance behind one of its message
    // boxes, and also after a product has been shown. Otherwise a reload would overwrite what the
    // operator typed.
    if (m_carregando || !m_lblProduto->text().isEmpty())
        return;
    m_carregando = true;
    // Resets the flag on leaving the function by whichever path, including the early return below.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim {m_carregando};

    m_LBLBASECALCULODICA->setText(BASE_CALCULO_DICA);
    if (PRODUTO_EXIBE_TRIBUTACAO.trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("Produto não selecionado, impossivel exibir informações de tributação."),
                        Icon::Critical, atencaoConferetributacao());
        done(Fechado);
        return;
    }
    mostraProduto();
    // A CST already in the note's item means its values were filled in before, so they are shown
    // again. An item without one starts from the stored row.
    if (!NOTA_FISC.NFE_CST.trimmed().isEmpty())
        carregaItemReaberto();
    else
        carregaLinha();
}

void FrmConfereTributacao::carregaItemReaberto()
{
    // The item's values as the note holds them: the stored row is not read.
    RegimeDaEmpresa();
    carregaCfopsDaNota();
    RegimeDaEmpresa();
    // Must follow RegimeDaEmpresa, which rebuilds the CST list and may empty the text. The field
    // states come next, because the loop below asks each box whether it is open.
    m_cmbcst->setEditText(NOTA_FISC.NFE_CST);
    ConfiguraCamposCstConferencia();
    const std::array<const QString*, 13> valores {
        &NOTA_FISC.NFE_ALIQUOTA_APLICAVEL, &NOTA_FISC.NFE_CREDITO_ICMS,   &NOTA_FISC.NFE_RED_BC_ICMS,
        &NOTA_FISC.NFE_ALIQ_ICMS,          &NOTA_FISC.NFE_BC_ICMS,        &NOTA_FISC.NFE_VAL_ICMS,
        &NOTA_FISC.NFE_BC_ICMS_ST_RETIDO,  &NOTA_FISC.NFE_ICMS_ST_RETIDO, &NOTA_FISC.NFE_RED_BC_ICMS_ST,
        &NOTA_FISC.NFE_MARG_VALOR_ADIC,    &NOTA_FISC.NFE_ALIQ_ICMS_ST,   &NOTA_FISC.NFE_BC_ICMS_ST,
        &NOTA_FISC.NFE_VAL_ICMS_ST,
    };
    // A box closed by the CST stays empty even when the note holds a value for it. The others show
    // that value in the screen's number form.
    for (size_t i = 0; i < m_numeros.size(); ++i)
        m_numeros[i]->setText(m_numeros[i]->isEnabled() ? NormalizaNumeroIcms(*valores[i]) : QString());
    m_CMBMOTIVO->setEditText(NOTA_FISC.NFE_MOTIVO_DESONERACAO);
    m_cmbModalidadeICMS->setEditText(NOTA_FISC.NFE_MODAL_ICMS);
    m_cmbModalidadeICMSST->setEditText(NOTA_FISC.NFE_MODAL_ICMS_ST);
}

void FrmConfereTributacao::carregaLinha()
{
    const QString produto = PRODUTO_EXIBE_TRIBUTACAO.trimmed();
    const QString empresa = EMPRESA_EXIBE_TRIBUTACAO.trimmed();
    std::optional<products::TributacaoEmpresa> linha;
    // The row is searched from the specific to the general. A given firm's own row is tried first,
    // and without a firm the first row of the product is taken. When neither exists, the row
    // stored with an empty firm is the last resort.
    if (empresa.isEmpty()) {
        // No firm: the product's first company row, whatever its firm.
        const QList<products::TributacaoEmpresa> linhas = products::TributacoesEmpresaDoProduto(cxConferetributacao(), produto);
        if (!linhas.isEmpty())
            linha = linhas.first();
    } else {
        linha = products::TributacaoEmpresaDoProduto(cxConferetributacao(), produto, empresa);
    }
    if (!linha) {
        RegimeDaEmpresa();
        linha = products::TributacaoEmpresaDoProduto(cxConferetributacao(), produto, QString());
    }
    if (!linha) {
        platform::aviso(this, QStringLiteral("Tributação não encontrada, faça seu cadastro"), Icon::Critical,
                        atencaoConferetributacao());
        // limpaTudo wipes the product label and the regime too, so both are set again, along with
        // the note's CFOPs. The dialog stays open, and the operator can type the data of a product
        // that has no row yet.
        limpaTudo();
        RegimeDaEmpresa();
        mostraProduto();
        carregaCfopsDaNota();
        return;
    }

    if (core::BuscaCampo(QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_STATUS"), QStringLiteral("PRODUTOS"),
                         produto, true)
        == QLatin1String("E")) {
        if (!platform::perguntaSimNao(this, QStringLiteral("Esse produto foi excluido, Deseja reativalo ?"), atencaoConferetributacao(),
                                      Button::No)) {
            done(Fechado);
            return;
        }
        // This is a write of its own, made during the load and apart from grava. Cancelling the
        // dialog afterwards does not take the product back to status E.
        core::ExecutaGravacao(this, [&] {
            cxConferetributacao().executa(QStringLiteral("UPDATE PRODUTOS SET PROD_STATUS = 'C' WHERE PROD_CODIGO = ?"), {produto});
        });
    }

    m_CMBCFOP->setEditText(linha->PROD_CFOP);
    m_cmbcfopfora->setEditText(linha->PROD_CFOPFORA);
    // The regime shown comes from the firm's record; the PROD_REGIME of the loaded row is not
    // consulted. It has to be set before the stored CST is judged against it.
    RegimeDaEmpresa();
    // A stored code of the other regime, or a text without a code, is left out.
    QString cst = linha->PROD_CST;
    const auto n = numeroDoCodigo(cst);
    const QString regime = m_cmbregime->currentText();
    // Under the normal regime a stored "102" is emptied because it is above 90, and under Simples
    // a stored "60" is emptied because it is below 101. When the regime is unknown, the stored
    // text is kept as it is.
    if (regime == REGIME_NORMAL_CONFERETRIBUTACAO && !(n && *n <= core::Decimal(90)))
        cst.clear();
    else if (regime == REGIME_SIMPLES_CONFERETRIBUTACAO && !(n && *n >= core::Decimal(101)))
        cst.clear();
    m_cmbcst->setEditText(cst);
    // Opens and closes the boxes for this CST before the loop below, which fills only the open
    // ones, with two decimals.
    ConfiguraCamposCstConferencia();
    for (size_t i = 0; i < m_numeros.size(); ++i)
        m_numeros[i]->setText(m_numeros[i]->isEnabled()
                                  ? products::NumeroDaEmpresa(*linha, int(i)).formata(2, false)
                                  : QString());
    m_CMBMOTIVO->setEditText(linha->PROD_MOTIVO);
    m_cmbModalidadeICMS->setEditText(linha->PROD_MODALIDADE_ICMS);
    m_cmbModalidadeICMSST->setEditText(linha->PROD_MODALIDADE_ICMS_ST);
    m_LBLBASECALCULODICA->setText(BASE_CALCULO_DICA);
}

// ---- Leaving a field --------------------------------------------------------

void FrmConfereTributacao::saiNumero(QLineEdit* caixa) { caixa->setText(NormalizaNumeroIcms(caixa->text())); }

void FrmConfereTributacao::saiBaseOuAliquotaIcms(QLineEdit* caixa)
{
    // The box is normalised before the calculation reads it. The ICMS value is then written over,
    // so a typed value does not survive a later change of the base or the rate.
    saiNumero(caixa);
    m_txtValorICMS->setText(FormataValorIcms(CalculaValorIcms(m_txtBCICMS->text(), m_txtAliqICMS->text()), true));
}

void FrmConfereTributacao::saiValorIcms()
{
    saiNumero(m_txtValorICMS);
    // An open reason field changes who owns the ICMS value. When it is open, the typed value is
    // kept; when it is closed, the value is always calculated again from the base and the rate.
    if (m_CMBMOTIVO->isEnabled()) {
        // Exempt codes: the operator types the relieved ICMS.
        if (!acimaDeZero(m_txtValorICMS->text()) && motivos().contains(m_CMBMOTIVO->currentText())) {
            platform::aviso(this, QStringLiteral("Valor do ICMS invalido, verifique"), Icon::Critical, atencaoConferetributacao());
            // The warning appears when a valid reason is chosen but the value is not above zero.
            // The text is left as normalised, and confere later refuses the same combination.
            return;
        }
    } else {
        m_txtValorICMS->setText(
            FormataValorIcms(CalculaValorIcms(m_txtBCICMS->text(), m_txtAliqICMS->text()), true));
    }
    // Text that cannot be read becomes zero here, so the box always ends up holding a formatted
    // number.
    const auto v = NumeroDaCaixa(m_txtValorICMS->text());
    m_txtValorICMS->setText(FormataValorIcms(v.value_or(core::Decimal(0)), false));
}

void FrmConfereTributacao::saiCamposSt(QLineEdit* caixa)
{
    saiNumero(caixa);
    // Runs on leaving the base, the rate or the ST value itself, so a value typed by hand is
    // replaced by the calculated one. The own ICMS is passed along with whether its box is open,
    // because the ST value is stated net of it.
    m_txtValorICMSST->setText(ValorIcmsStProduto(m_txtBCICMSST->text(), m_txtAliqICMSST->text(),
                                                 m_txtValorICMS->isEnabled(), m_txtValorICMS->text()));
}

void FrmConfereTributacao::saiMotivo()
{
    // Only warns and changes nothing. A value with no valid reason is actually stopped by confere.
    if (acimaDeZero(m_txtValorICMS->text()) && !motivos().contains(m_CMBMOTIVO->currentText()))
        platform::aviso(this, QStringLiteral("Motivo invalido, verifique"), Icon::Critical, atencaoConferetributacao());
}

void FrmConfereTributacao::saiCfop(QComboBox* caixa, QChar a, QChar b)
{
    const QString texto = caixa->currentText();
    if (texto.trimmed().isEmpty()) {
        // An empty CFOP gets a warning and the focus is not forced back, so the operator can still
        // move around the dialog.
        platform::aviso(this, QStringLiteral("CFOP não selecionado, verifique"), Icon::Critical, atencaoConferetributacao());
        return;
    }
    const QString d = core::Digitos(texto);
    if (d.size() == 4) {
        // The pointed form is written before the first digit is judged. In the box for 1 and 5,
        // "5405" becomes "5.405" and is accepted, while "6405" is first rewritten and then warned
        // about and emptied. "540" fails on its length and is emptied too.
        caixa->setEditText(d.left(1) + u'.' + d.mid(1));
        if (d[0] == a || d[0] == b)
            return;
    }
    platform::aviso(this, QStringLiteral("CFOP invalida, verifique"), Icon::Critical, atencaoConferetributacao());
    caixa->setEditText(QString());
}

void FrmConfereTributacao::aoSairDe(QObject* obj)
{
    // These boxes feed no calculation, so leaving them only normalises the number. The branches
    // below recalculate or check, and the casts hold because obj has just been compared with a
    // member of that type. The inside-state CFOP must start with 1 or 5, the outside-state one
    // with 2 or 6.
    const QList<QObject*> simples {m_txtReducaoBCICMS,  m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado,
                                   m_txtBCICMSSTRetido, m_txtICMSSTRetido,      m_txtReducaoBCICMSST,
                                   m_txtMargemValAdicICMSST};
    if (simples.contains(obj))
        saiNumero(static_cast<QLineEdit*>(obj));
    else if (obj == m_txtAliqICMS || obj == m_txtBCICMS)
        saiBaseOuAliquotaIcms(static_cast<QLineEdit*>(obj));
    else if (obj == m_txtValorICMS)
        saiValorIcms();
    else if (obj == m_txtAliqICMSST || obj == m_txtBCICMSST || obj == m_txtValorICMSST)
        saiCamposSt(static_cast<QLineEdit*>(obj));
    else if (obj == m_CMBMOTIVO)
        saiMotivo();
    else if (obj == m_CMBCFOP)
        saiCfop(m_CMBCFOP, u'1', u'5');
    else if (obj == m_cmbcfopfora)
        saiCfop(m_cmbcfopfora, u'2', u'6');
    else if (obj == m_cmbcst || obj == m_cmbregime)
        ConfiguraCamposCstConferencia();
}

// ---- Buttons ----------------------------------------------------------------

void FrmConfereTributacao::CMDAPLICARBC_Click()
{
    m_txtBCICMS->setText(BASE_CALCULO_DICA);
    // Setting the text from code is not leaving the field, so the same routine is called directly
    // to normalise the base and bring the ICMS value up to date.
    saiBaseOuAliquotaIcms(m_txtBCICMS);
}

void FrmConfereTributacao::CMDAPLICARBCST_Click()
{
    m_txtBCICMSST->setText(BASE_CALCULO_DICA);
    // As with the own base, the ST value has to be recalculated by hand after the hint is copied
    // in.
    saiCamposSt(m_txtBCICMSST);
}

void FrmConfereTributacao::CMDCANCELAR_Click()
{
    // Abandonado is returned only after a yes here. The load ends with Fechado instead, so the
    // caller can tell an operator's cancel from a dialog that closed itself.
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente cancelar a conferencia dos dados de tributação ?"),
                                 atencaoConferetributacao(), Button::No))
        done(Abandonado);
}

void FrmConfereTributacao::cmdConfirmar_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente confirmar os dados de tributação ?"),
                                  atencaoConferetributacao(), Button::Yes))
        return;
    // confere has already shown its message and moved the focus, so a failure just leaves the
    // dialog open with nothing written.
    if (!confere())
        return;
    grava();
}

bool FrmConfereTributacao::confere()
{
    const QString cst = m_cmbcst->currentText();
    const QString regime = m_cmbregime->currentText();
    const auto codigo = numeroDoCodigo(cst);
    const bool motivoAberto = m_CMBMOTIVO->isEnabled();
    const QString motivo = m_CMBMOTIVO->currentText();
    const bool comMotivo = !motivo.trimmed().isEmpty();
    const bool retidoAberto = m_txtBCICMSSTRetido->isEnabled();
    const auto acima = [](QLineEdit* c) { return acimaDeZero(c->text()); };
    // The three groups decide which fields become mandatory, and a code may be in more than one.
    // CST 10 needs both the own ICMS and the ST fields, 30 only the ST ones, and 201 the credit
    // and the ST ones. CST 60 is in none of them.
    const bool icmsProprio = codigoEm(cst, {"00", "10", "20", "70"});
    const bool comSt = codigoEm(cst, {"10", "30", "70", "201", "202", "203"});
    const bool credito = codigoEm(cst, {"101", "201"});

    struct Regra {
        // Holds the result, not the test: each condition is worked out while the table is built,
        // before the loop starts. A condition that reads *codigo must therefore first check that
        // there is a code.
        bool atende;
        // Plain UTF-8 text because of the accents, which is why the loop converts it with
        // fromUtf8.
        const char* mensagem;
        QWidget* foco;
    };
    // Most conditions read as "not this group, or the field is filled". The order decides which
    // message appears first, and the regime stands before the CST because the range of the code
    // depends on it. An open reason and an ICMS value above zero must come together or not at all.
    // The same holds for the retained ST base and its value: a base of 100,00 with a value of 0,00
    // is refused, and so is the reverse.
    const Regra regras[] = {
        {cfopValido(m_CMBCFOP->currentText(), u'1', u'5'), "CFOP invalido, verifique", m_CMBCFOP},
        {cfopValido(m_cmbcfopfora->currentText(), u'2', u'6'), "CFOP invalido, verifique", m_cmbcfopfora},
        {regime == REGIME_NORMAL_CONFERETRIBUTACAO || regime == REGIME_SIMPLES_CONFERETRIBUTACAO, "Regime invalido, verifique", m_cmbregime},
        {codigo
             && ((regime == REGIME_NORMAL_CONFERETRIBUTACAO && *codigo <= core::Decimal(90))
                 || (regime == REGIME_SIMPLES_CONFERETRIBUTACAO && *codigo >= core::Decimal(101))),
         "CST invalido, verifique", m_cmbcst},
        {!credito || acima(m_txtAliquotaAplicavel), "Aliquota aplicável de cálculo do crédito invalida, verifique",
         m_txtAliquotaAplicavel},
        {!credito || acima(m_txtCreditoICMSAproveitado), "Crédito do ICMS invalido, verifique",
         m_txtCreditoICMSAproveitado},
        {!icmsProprio || modalidadesIcms().contains(m_cmbModalidadeICMS->currentText()),
         "Modalidade de determinação da BC ICMS invalida, verifique", m_cmbModalidadeICMS},
        {!codigoEm(cst, {"20", "70"}) || acima(m_txtReducaoBCICMS), "Redução da BC ICMS invalida, verifique",
         m_txtReducaoBCICMS},
        {!icmsProprio || acima(m_txtAliqICMS), "Aliquota do ICMS invalida, verifique", m_txtAliqICMS},
        {!icmsProprio || acima(m_txtBCICMS), "BC do ICMS invalida, verifique", m_txtBCICMS},
        {!icmsProprio || acima(m_txtValorICMS), "Valor do ICMS invalido, verifique", m_txtValorICMS},
        {!comSt || modalidadesSt().contains(m_cmbModalidadeICMSST->currentText()),
         "Modalidade de determinação da BC ICMS ST invalida, verifique", m_cmbModalidadeICMSST},
        {!comSt || acima(m_txtAliqICMSST), "Aliquota do ICMS ST invalida, verifique", m_txtAliqICMSST},
        {!comSt || acima(m_txtBCICMSST), "BC do ICMS ST invalida, verifique", m_txtBCICMSST},
        {!comSt || acima(m_txtValorICMSST), "Valor do ICMS ST invalido, verifique", m_txtValorICMSST},
        {!(motivoAberto && comMotivo) || motivos().contains(motivo), "Motivo invalido, verifique", m_CMBMOTIVO},
        {!(motivoAberto && comMotivo) || acima(m_txtValorICMS), "Valor do ICMS invalido, verifique", m_txtValorICMS},
        {!(motivoAberto && !comMotivo) || !acima(m_txtValorICMS), "Motivo invalido, verifique", m_CMBMOTIVO},
        {!(retidoAberto && acima(m_txtBCICMSSTRetido)) || acima(m_txtICMSSTRetido),
         "ICMS ST retido invalido, verifique", m_txtICMSSTRetido},
        {!(retidoAberto && !acima(m_txtBCICMSSTRetido)) || !acima(m_txtICMSSTRetido),
         "BC ICMS ST retido invalido, verifique", m_txtBCICMSSTRetido},
    };
    // Stops at the first failure, so the operator gets one message at a time with the focus on the
    // field to correct.
    for (const Regra& r : regras) {
        if (r.atende)
            continue;
        platform::aviso(this, QString::fromUtf8(r.mensagem), Icon::Information, atencaoConferetributacao());
        r.foco->setFocus();
        return false;
    }
    return true;
}

void FrmConfereTributacao::grava()
{
    products::TributacaoEmpresa t;
    t.COD_PROD = PRODUTO_EXIBE_TRIBUTACAO.trimmed();
    t.COD_EMP = EMPRESA_EXIBE_TRIBUTACAO.trimmed();
    t.PROD_CFOP = m_CMBCFOP->currentText();
    t.PROD_CFOPFORA = m_cmbcfopfora->currentText();
    t.PROD_REGIME = m_cmbregime->currentText();
    t.PROD_CST = m_cmbcst->currentText();
    // Open boxes as ValorParaSql writes them (two decimals); closed ones as zero.
    for (size_t i = 0; i < m_numeros.size(); ++i)
        products::NumeroDaEmpresa(t, int(i)) = m_numeros[i]->isEnabled()
            ? core::Decimal::leSql(core::ValorParaSql(m_numeros[i]->text())).value_or(core::Decimal(0))
            : core::Decimal(0);
    // Closed combos are stored empty, whatever text they still show. The CFOPs, the CST and above
    // all the regime are taken directly instead: the regime combo is disabled when the firm fixes
    // it, and its text must still be saved.
    const auto texto = [](QComboBox* c) { return c->isEnabled() ? c->currentText() : QString(); };
    t.PROD_MOTIVO = texto(m_CMBMOTIVO);
    t.PROD_MODALIDADE_ICMS = texto(m_cmbModalidadeICMS);
    t.PROD_MODALIDADE_ICMS_ST = texto(m_cmbModalidadeICMSST);

    products::GravacaoEmpresa resultado = products::GravacaoEmpresa::Inserida;
    // Counted and written in one transaction under the product-and-firm lock:
    // two workstations confirming the same product and firm leave one row.
    if (!core::ExecutaGravacao(this, [&] {
            // A typed text the table cannot hold is refused by its caption.
            const struct {
                const char* coluna;
                const char* legenda;
                // Refers to the text inside t, which outlives the table, so nothing is copied.
                const QString& valor;
            } textos[] = {
                {"PROD_CFOP", "Dentro UF", t.PROD_CFOP},
                {"PROD_CFOPFORA", "Fora UF", t.PROD_CFOPFORA},
                {"PROD_REGIME", "Regime", t.PROD_REGIME},
                {"PROD_CST", "CST", t.PROD_CST},
                {"PROD_MOTIVO", "Motivo da Desoneração do ICMS", t.PROD_MOTIVO},
                {"PROD_MODALIDADE_ICMS", "Modalidade de determinação da BC ICMS", t.PROD_MODALIDADE_ICMS},
                {"PROD_MODALIDADE_ICMS_ST", "Modalidade de determinação da BC ICMS ST", t.PROD_MODALIDADE_ICMS_ST},
            };
            // Runs before the row is written, so a text that does not fit is reported under the
            // caption the operator knows.
            for (const auto& x : textos)
                core::VerificaValorGravavel(TABELA_CONFERETRIBUTACAO, QString::fromLatin1(x.coluna), x.valor,
                                            QString::fromUtf8(x.legenda));
            resultado = products::GravaTributacaoEmpresa(cxConferetributacao(), t);
        }))
        return;
    // Reached only after a successful write. A failed one has returned above, which leaves the
    // dialog open with its values so that the operator can confirm again.
    platform::aviso(this,
                    resultado == products::GravacaoEmpresa::Alterada ? QStringLiteral("Dados alterados com sucesso")
                                                                     : QStringLiteral("Dados salvos com sucesso"),
                    Icon::Information, atencaoConferetributacao());
    done(Confirmado);
}

// ---- Keys and focus ---------------------------------------------------------

bool FrmConfereTributacao::teclaAceita(QObject* obj, const QKeyEvent* k) const
{
    const QString t = k->text();
    if (t.isEmpty() || !t.at(0).isPrint())
        return true;   // Backspace, arrows and the like
    const QChar c = t.at(0);
    // The comma is the decimal sign typed here. The point is refused, as it only appears as the
    // thousands sign in formatted numbers.
    if (std::find(m_numeros.begin(), m_numeros.end(), obj) != m_numeros.end())
        return c.isDigit() || c == u',';
    if (obj == m_CMBCFOP || obj == m_cmbcfopfora) {
        if (c >= u'0' && c <= u'9')
            return true;
        const QString atual = static_cast<const QComboBox*>(obj)->currentText();
        // One point is allowed, and only while the text is not five characters long. After "5" it
        // is accepted; in "5.405" it is refused because one is already there.
        return c == u'.' && !atual.contains(u'.') && atual.size() != 5;
    }
    return true;
}

bool FrmConfereTributacao::aoEnter(QObject* obj)
{
    auto* w = qobject_cast<QWidget*>(obj);
    // False hands Enter back to a button, which handles it itself. For the other widgets the key
    // is consumed, so it cannot also trigger the dialog's default button.
    if (!w || qobject_cast<QPushButton*>(w))
        return false;
    const QString cst = m_cmbcst->currentText();
    bool paraConfirmar = false;
    if (w == m_cmbcst) {
        // The field states are refreshed before the focus moves, because they decide which of the
        // following boxes are open to receive it.
        ConfiguraCamposCstConferencia();
        paraConfirmar = EnterVaiParaSalvar(CaixaEnterIcms::Cst, cst);
    } else if (w == m_cmbregime) {
        ConfiguraCamposCstConferencia();
    } else if (w == m_txtCreditoICMSAproveitado) {
        paraConfirmar = EnterVaiParaSalvar(CaixaEnterIcms::Credito, cst);
    } else if (w == m_txtICMSSTRetido) {
        paraConfirmar = EnterVaiParaSalvar(CaixaEnterIcms::StRetido, cst);
    } else if (w == m_txtValorICMS) {
        paraConfirmar = EnterVaiParaSalvar(CaixaEnterIcms::ValorIcms, cst);
    } else if (w == m_txtValorICMSST) {
        paraConfirmar = EnterVaiParaSalvar(CaixaEnterIcms::ValorSt, cst);
    }
    // For some fields the CST means nothing further needs filling, and the focus jumps straight to
    // the confirm button. Otherwise it goes to the next field.
    if (paraConfirmar)
        m_cmdConfirmar->setFocus(Qt::TabFocusReason);
    else
        core::FocaProximoCampo(w);
    return true;
}

bool FrmConfereTributacao::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Keys typed into a combo's own text box belong to the combo.
        QObject* alvo = obj;
        // Maps the inner text box to its combo, since the checks in teclaAceita and aoEnter
        // compare against the combo pointers.
        if (auto* le = qobject_cast<QLineEdit*>(obj); le && qobject_cast<QComboBox*>(le->parentWidget()))
            alvo = le->parentWidget();
        // The shortcuts are consumed here. If they were passed on, the same key could reach
        // keyPressEvent and run its action a second time.
        switch (k->key()) {
        case Qt::Key_F1: cmdConfirmar_Click(); return true;
        case Qt::Key_F3: CMDAPLICARBC_Click(); return true;
        case Qt::Key_F4: CMDAPLICARBCST_Click(); return true;
        case Qt::Key_Escape: CMDCANCELAR_Click(); return true;
        default: break;
        }
        if (ehEnterConferetributacao(k))
            return aoEnter(alvo);
        // A refused key is stopped by returning true, hence the negation.
        return !teclaAceita(alvo, k);
    }
    if (ev->type() == QEvent::FocusIn) {
        auto* w = qobject_cast<QWidget*>(obj);
        const bool numero = std::find(m_numeros.begin(), m_numeros.end(), obj) != m_numeros.end();
        // The old content is selected on entry, so the first key typed replaces it. The event
        // itself still goes on to the widget.
        if (w && (numero || obj == m_CMBCFOP || obj == m_cmbcfopfora || obj == m_CMBMOTIVO))
            core::SelecionaTexto(w);
        return false;
    }
    if (ev->type() == QEvent::FocusOut) {
        // Another window taking the focus (a message box) or a drop-down list
        // does not leave the field; nor does a field being closed.
        const auto* f = static_cast<QFocusEvent*>(ev);
        auto* w = qobject_cast<QWidget*>(obj);
        // Without these tests, a warning shown while leaving a field would itself count as leaving
        // one and could bring up further warnings.
        if (w && w->isEnabled() && !core::paraUmaLista(f) && f->reason() != Qt::ActiveWindowFocusReason
            && f->reason() != Qt::PopupFocusReason)
            aoSairDe(obj);
        return false;
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmConfereTributacao::keyPressEvent(QKeyEvent* ev)
{
    // Catches the shortcuts when the key did not come through a filtered child. Escape must be
    // handled here because QDialog would otherwise reject the dialog at once, without the cancel
    // question.
    switch (ev->key()) {
    case Qt::Key_F1: cmdConfirmar_Click(); return;
    case Qt::Key_F3: CMDAPLICARBC_Click(); return;
    case Qt::Key_F4: CMDAPLICARBCST_Click(); return;
    case Qt::Key_Escape: CMDCANCELAR_Click(); return;
    default: QDialog::keyPressEvent(ev);
    }
}

} // namespace taxation
