#include "frmtributacaoemtela.h"

#include "taxation/aplicacampos.h"
#include "taxation/catalogos.h"
#include "taxation/categorias.h"
#include "taxation/regrascampos.h"
#include "taxation/tributacao.h"

#include "widgets/campos.h"
#include "core/decimal.h"
#include "widgets/dimensiona.h"
#include "widgets/formularios.h"
#include "core/nomeado.h"
#include "platform/interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace taxation {
namespace {

using core::nomeado;

enum Aba { AbaIcms = 0, AbaPis = 1, AbaCofins = 2, AbaIpi = 3, AbaIssqn = 4 };

QString atencaoTributacaoemtela() { return QStringLiteral("Atenção"); }

void erroTributacaoemtela(QWidget* janela, const QString& texto)
{
    platform::aviso(janela, texto, platform::Icon::Critical, atencaoTributacaoemtela());
}

// Every combo box takes typed text as well as an entry of its list.
QComboBox* listaTributacaoemtela(const char* nome, const QStringList& entradas = {})
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    c->addItems(entradas);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

// The entry equal to the text, else the text as typed.
void poeTextoTributacaoemtela(QComboBox* c, const QString& texto)
{
    c->setCurrentIndex(c->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive));
    c->setEditText(texto);
}

void encheListaTributacaoemtela(QComboBox* c, const QStringList& entradas)
{
    c->clear();
    c->addItems(entradas);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

QLabel* rotuloTributacaoemtela(const char* nome, const QString& texto, QWidget* campo)
{
    auto* r = nomeado(new QLabel(texto), nome);
    r->setBuddy(campo);
    return r;
}

// Field N of an incoming member: the text between the (N-1)-th and the N-th "|".
QString campo(const QString& membro, int n)
{
    const QStringList partes = membro.split(u'|');
    return n >= 1 && n <= partes.size() ? partes[n - 1] : QString();
}

// Whether the control itself was enabled by its field rule (a control on a
// disabled tab keeps its own state).
bool aberto(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

QString seAberto(const QLineEdit* c) { return aberto(c) ? c->text() : QString(); }
QString seAberto(const QComboBox* c) { return aberto(c) ? c->currentText() : QString(); }

core::Registros linha(const QList<std::pair<const char*, QString>>& colunas)
{
    QStringList nomes;
    QVector<QVariant> valores;
    for (const auto& [nome, valor] : colunas) {
        nomes << QString::fromLatin1(nome);
        valores << QVariant(valor);
    }
    return core::Registros(nomes, {valores});
}

core::Registros semLinha(const QList<const char*>& colunas)
{
    QStringList nomes;
    for (const char* c : colunas)
        nomes << QString::fromLatin1(c);
    return core::Registros(nomes, {});
}

const QList<const char*>& colunasIpi()
{
    static const QList<const char*> c {"TRIB_CST", "TRIB_TIPO_ALIQUOTA_PIS_COFINS",
                                       "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", "TRIB_ALIQUOTA_REAIS_PIS_COFINS"};
    return c;
}

const QList<const char*>& colunasIssqn()
{
    static const QList<const char*> c {"PROD_TRIB_ISSQN", "TRIB_CST", "TRIB_TIPO_ALIQUOTA_PIS_COFINS",
                                       "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"};
    return c;
}

// The ICMS controls in the order of the field rule's fields.
const std::array<const char*, QUANTIDADE_CAMPOS_ICMS>& nomesCamposTela()
{
    static const std::array<const char*, QUANTIDADE_CAMPOS_ICMS> n {
        "txtAliquotaAplicavel", "txtCreditoICMSAproveitado", "CMBMOTIVO", "cmbModalidadeICMS", "txtReducaoBCICMS",
        "txtAliqICMS", "", "", "", "txtBCICMSSTRetido", "txtICMSSTRetido", "cmbModalidadeICMSST",
        "txtReducaoBCICMSST", "txtMargemValAdicICMSST", "txtAliqICMSST", "", "", "",
    };
    return n;
}

// The PIS and COFINS list of the direction, after its empty entry.
QStringList listaPisCofins(const QString& direcao)
{
    QStringList l {QString()};
    if (direcao != u"ENTRADA")
        l << ListaCstPisCofinsSaidaCategoria(direcao == u"SAIDA");
    if (direcao != u"SAIDA")
        l << ListaCstPisCofinsEntradaCategoria();
    return l;
}

// The IPI codes of the direction; at loading code 03 reads as the dialog has always shown it.
QStringList codigosIpi(const QString& direcao, bool textoDaCarga)
{
    QStringList entrada = CstIpiEntrada();
    if (textoDaCarga)
        entrada.replaceInStrings(QStringLiteral("03 - Entrada Não Tributada"), QStringLiteral("03 - Entrada Não Tributda"));
    QStringList l;
    if (direcao != u"SAIDA")
        l << entrada;
    if (direcao != u"ENTRADA")
        l << CstIpiSaida();
    return l;
}

// Rate texts on leaving: two decimals, or three when the per-unit rate needs
// them (as the rule register keeps them); "0,00" for a text that is no number.
QString formataTaxaTributacaoemtela(const QString& texto, bool milhares, bool tresCasas)
{
    const auto d = core::Decimal::le(texto);
    if (!d)
        return QStringLiteral("0,00");
    if (!tresCasas)
        return d->formata(2, milhares);
    const core::Decimal r = d->arredonda(3);
    return r.formata(r.arredonda(2) == r ? 2 : 3, milhares);
}

bool ehEnterTributacaoemtela(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

frmTributacaoEmTela::frmTributacaoEmTela(QWidget* parent)
    : QDialog(parent)
    , m_SSTab1(nomeado(new QTabWidget, "SSTab1"))
    , m_cmbCst(listaTributacaoemtela("cmbCst"))
    , m_txtAliquotaAplicavel(nomeado(new QLineEdit, "txtAliquotaAplicavel"))
    , m_txtCreditoICMSAproveitado(nomeado(new QLineEdit, "txtCreditoICMSAproveitado"))
    , m_CMBMOTIVO(listaTributacaoemtela("CMBMOTIVO", ListaMotivosDesoneracao()))
    , m_cmbModalidadeICMS(listaTributacaoemtela("cmbModalidadeICMS", ListaModalidadesIcms()))
    , m_txtReducaoBCICMS(nomeado(new QLineEdit, "txtReducaoBCICMS"))
    , m_txtAliqICMS(nomeado(new QLineEdit, "txtAliqICMS"))
    , m_txtBCICMSSTRetido(nomeado(new QLineEdit, "txtBCICMSSTRetido"))
    , m_txtICMSSTRetido(nomeado(new QLineEdit, "txtICMSSTRetido"))
    , m_cmbModalidadeICMSST(listaTributacaoemtela("cmbModalidadeICMSST", ListaModalidadesIcmsSt()))
    , m_txtReducaoBCICMSST(nomeado(new QLineEdit, "txtReducaoBCICMSST"))
    , m_txtMargemValAdicICMSST(nomeado(new QLineEdit, "txtMargemValAdicICMSST"))
    , m_txtAliqICMSST(nomeado(new QLineEdit, "txtAliqICMSST"))
    , m_chkProdIcmsSt(nomeado(new QCheckBox(QStringLiteral("Aplica ICMS/ST")), "chkProdIcmsSt"))
    , m_pis {listaTributacaoemtela("CMBCSTPIS"), listaTributacaoemtela("CMBTIPOALICOTAPIS", ListaTiposAliquota()),
             nomeado(new QLineEdit, "txtAlicotaPisPorcentagem"), nomeado(new QLineEdit, "txtAlicotaPisReais")}
    , m_cofins {listaTributacaoemtela("CMBCSTCOFINS"), listaTributacaoemtela("CMDTIPOALICOTACOFINS", ListaTiposAliquota()),
                nomeado(new QLineEdit, "txtAlicotaCofinsPorcentagem"), nomeado(new QLineEdit, "txtAlicotaCofinsReais")}
    , m_ipi {listaTributacaoemtela("cmbCSTipi"), listaTributacaoemtela("cmbTipoAliquotaIPI", ListaTiposAliquota()),
             nomeado(new QLineEdit, "txtAliquotaIPIporcentagem"), nomeado(new QLineEdit, "txtAliquotaIPIReais")}
    , m_cmbListaServico(listaTributacaoemtela("cmbListaServico", ListaServicos()))
    , m_txtAliquotaISSQN(nomeado(new QLineEdit, "txtAliquotaISSQN"))
    , m_CMBEXIGIBILIDADE(listaTributacaoemtela("CMBEXIGIBILIDADE", ListaExigibilidadeIss()))
    , m_cmdBuscarCad(nomeado(new QPushButton(QStringLiteral("UTILIZAR CADASTRO")), "cmdBuscarCad"))
    , m_CmdSalvarTributacao(nomeado(new QPushButton(QStringLiteral("SALVAR  TRIBUTAÇÃO")), "CmdSalvarTributacao"))
{
    setObjectName(QStringLiteral("frmTributacaoEmTela"));
    setWindowTitle(QStringLiteral("Tributação"));
    for (const Aliquota* a : {&m_pis, &m_cofins, &m_ipi})
        poeTextoTributacaoemtela(a->tipo, QString::fromLatin1(PORCENTAGEM));
    poeTextoTributacaoemtela(m_CMBEXIGIBILIDADE, QStringLiteral("1 - Exígivel"));
    montaTela();
    ligaEventos();
}

frmTributacaoEmTela::~frmTributacaoEmTela()
{
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

void frmTributacaoEmTela::montaTela()
{
    for (QLineEdit* c : {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS, m_txtAliqICMS,
                         m_txtBCICMSSTRetido, m_txtICMSSTRetido, m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST,
                         m_txtAliqICMSST, m_pis.porcentagem, m_pis.reais, m_cofins.porcentagem, m_cofins.reais,
                         m_ipi.porcentagem, m_ipi.reais, m_txtAliquotaISSQN})
        c->setMaxLength(20);
    // Lists of long entries and the rate boxes as wide as what they show, so
    // the dialog fits the screen; an open list shows its entries whole.
    for (QComboBox* c : {m_cmbCst, m_CMBMOTIVO, m_cmbModalidadeICMS, m_cmbModalidadeICMSST, m_pis.cst, m_pis.tipo,
                         m_cofins.cst, m_cofins.tipo, m_ipi.cst, m_ipi.tipo, m_cmbListaServico, m_CMBEXIGIBILIDADE})
        core::LarguraDaLista(c, 22);
    for (QLineEdit* c : {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS, m_txtAliqICMS,
                         m_txtBCICMSSTRetido, m_txtICMSSTRetido, m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST,
                         m_txtAliqICMSST, m_pis.porcentagem, m_pis.reais, m_cofins.porcentagem, m_cofins.reais,
                         m_ipi.porcentagem, m_ipi.reais, m_txtAliquotaISSQN})
        core::LarguraDoConteudo(c, QStringLiteral("9.999.999.999,999"));

    // ICMS tab.
    auto* icms = new QWidget;
    auto* layIcms = new QGridLayout(icms);
    layIcms->addWidget(rotuloTributacaoemtela("lblCst", QStringLiteral("*CST"), m_cmbCst), 0, 0);
    layIcms->addWidget(m_cmbCst, 0, 1, 1, 2);
    auto* credito = nomeado(new QGroupBox(QStringLiteral("CREDITO ICMS")), "fraCreditoIcms");
    auto* layCredito = new QFormLayout(credito);
    layCredito->addRow(rotuloTributacaoemtela("Label30", QStringLiteral("*Alíquota aplicável de cálculo do crédito"),
                              m_txtAliquotaAplicavel), m_txtAliquotaAplicavel);
    layCredito->addRow(rotuloTributacaoemtela("Label31", QStringLiteral("*Crédito do ICMS que pode ser aproveitado"),
                              m_txtCreditoICMSAproveitado), m_txtCreditoICMSAproveitado);
    auto* quadroIcms = nomeado(new QGroupBox(QStringLiteral("ICMS")), "fraIcms");
    auto* layQuadro = new QFormLayout(quadroIcms);
    layQuadro->addRow(rotuloTributacaoemtela("Label20", QStringLiteral("Motivo da Desoneração do ICMS"), m_CMBMOTIVO), m_CMBMOTIVO);
    layQuadro->addRow(rotuloTributacaoemtela("Label33", QStringLiteral("*Modalidade de determinação da BC ICMS"), m_cmbModalidadeICMS),
                      m_cmbModalidadeICMS);
    layQuadro->addRow(rotuloTributacaoemtela("Label41", QStringLiteral("% Redução da BC ICMS"), m_txtReducaoBCICMS), m_txtReducaoBCICMS);
    layQuadro->addRow(rotuloTributacaoemtela("Label23", QStringLiteral("*Alíquota ICMS"), m_txtAliqICMS), m_txtAliqICMS);
    auto* quadroSt = nomeado(new QGroupBox(QStringLiteral("ICMS ST")), "fraIcmsSt");
    auto* laySt = new QFormLayout(quadroSt);
    laySt->addRow(rotuloTributacaoemtela("Label39", QStringLiteral("BC ICMS ST Retido Ant."), m_txtBCICMSSTRetido), m_txtBCICMSSTRetido);
    laySt->addRow(rotuloTributacaoemtela("Label40", QStringLiteral("ICMS ST Retido Ant."), m_txtICMSSTRetido), m_txtICMSSTRetido);
    laySt->addRow(rotuloTributacaoemtela("Label32", QStringLiteral("*Modalidade de determinação da BC ICMS ST"), m_cmbModalidadeICMSST),
                  m_cmbModalidadeICMSST);
    laySt->addRow(rotuloTributacaoemtela("Label34", QStringLiteral("% Redução da BC ICMS ST"), m_txtReducaoBCICMSST),
                  m_txtReducaoBCICMSST);
    laySt->addRow(rotuloTributacaoemtela("Label35", QStringLiteral("% Margem val. adic. ICMS ST"), m_txtMargemValAdicICMSST),
                  m_txtMargemValAdicICMSST);
    laySt->addRow(rotuloTributacaoemtela("Label36", QStringLiteral("*Alíquota ICMS ST"), m_txtAliqICMSST), m_txtAliqICMSST);
    laySt->addRow(m_chkProdIcmsSt);
    layIcms->addWidget(credito, 1, 0);
    layIcms->addWidget(quadroIcms, 2, 0);
    layIcms->addWidget(quadroSt, 1, 1, 2, 1);

    // PIS, COFINS and IPI: one CST list and one frame of rate type and rates.
    const auto aba = [](const char* nomeCst, const QString& rotuloCst, const QString& titulo, const char* nomeQuadro,
                        Aliquota& a) {
        auto* w = new QWidget;
        auto* l = new QGridLayout(w);
        l->addWidget(rotuloTributacaoemtela(nomeCst, rotuloCst, a.cst), 0, 0);
        l->addWidget(a.cst, 0, 1);
        auto* q = nomeado(new QGroupBox(titulo), nomeQuadro);
        auto* f = new QFormLayout(q);
        a.rotuloTipo = rotuloTributacaoemtela("", QStringLiteral("TIPO DA ALIQUOTA"), a.tipo);
        a.rotuloPorcentagem = rotuloTributacaoemtela("", QStringLiteral("ALÍQUOTA EM PORCENTAGEM %"), a.porcentagem);
        a.rotuloReais = rotuloTributacaoemtela("", QStringLiteral("ALÍQUOTA EM REAIS R$"), a.reais);
        f->addRow(a.rotuloTipo, a.tipo);
        f->addRow(a.rotuloPorcentagem, a.porcentagem);
        f->addRow(a.rotuloReais, a.reais);
        l->addWidget(q, 1, 0, 1, 2);
        l->setRowStretch(2, 1);
        l->setColumnStretch(1, 1);
        return w;
    };
    QWidget* pis = aba("lblCstPis", QStringLiteral("*CST PIS"), QStringLiteral("ALÍQUOTA PIS"), "fraAliquotaPis", m_pis);
    QWidget* cofins = aba("lblCstCofins", QStringLiteral("*CST COFINS"), QStringLiteral("ALÍQUOTA COFINS"),
                          "fraAliquotaCofins", m_cofins);
    QWidget* ipi = aba("lblCstIpi", QStringLiteral("*CST IPI"), QStringLiteral("ALÍQUOTA IPI"), "fraAliquotaIpi", m_ipi);

    auto* issqn = new QWidget;
    auto* layIssqn = new QFormLayout(issqn);
    layIssqn->addRow(rotuloTributacaoemtela("lblListaServico", QStringLiteral("* LISTA DE SERVIÇO"), m_cmbListaServico),
                     m_cmbListaServico);
    layIssqn->addRow(rotuloTributacaoemtela("lblAliquotaIssqn", QStringLiteral("*ALÍQUOTA"), m_txtAliquotaISSQN), m_txtAliquotaISSQN);
    layIssqn->addRow(rotuloTributacaoemtela("lblExigibilidade", QStringLiteral("*EXIGIBILIDADE DO ISS"), m_CMBEXIGIBILIDADE),
                     m_CMBEXIGIBILIDADE);

    m_SSTab1->addTab(icms, QStringLiteral("F1-ICMS"));
    m_SSTab1->addTab(pis, QStringLiteral("F2-PIS"));
    m_SSTab1->addTab(cofins, QStringLiteral("F3-COFINS"));
    m_SSTab1->addTab(ipi, QStringLiteral("F4-IPI"));
    m_SSTab1->addTab(issqn, QStringLiteral("F5-ISSQN"));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {m_cmdBuscarCad, m_CmdSalvarTributacao}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(m_SSTab1);
    raiz->addLayout(botoes);

    const QList<QWidget*> ordem {
        m_cmbCst, m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_CMBMOTIVO, m_cmbModalidadeICMS,
        m_txtReducaoBCICMS, m_txtAliqICMS, m_txtBCICMSSTRetido, m_txtICMSSTRetido, m_cmbModalidadeICMSST,
        m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST, m_txtAliqICMSST, m_chkProdIcmsSt, m_pis.cst, m_pis.tipo,
        m_pis.porcentagem, m_pis.reais, m_cofins.cst, m_cofins.tipo, m_cofins.porcentagem, m_cofins.reais, m_ipi.cst,
        m_ipi.tipo, m_ipi.porcentagem, m_ipi.reais, m_cmbListaServico, m_txtAliquotaISSQN, m_CMBEXIGIBILIDADE,
        m_cmdBuscarCad, m_CmdSalvarTributacao,
    };
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    resize(900, 520);
}

void frmTributacaoEmTela::ligaEventos()
{
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(m_cmdBuscarCad, &QPushButton::clicked, this, &frmTributacaoEmTela::cmdBuscarCad_Click);
    connect(m_CmdSalvarTributacao, &QPushButton::clicked, this, &frmTributacaoEmTela::MontaTributacaoManual);
    connect(m_cmbCst, &QComboBox::activated, this, &frmTributacaoEmTela::ConfiguraCamposCstTela);
    connect(m_pis.cst, &QComboBox::activated, this, &frmTributacaoEmTela::ConfiguraCamposPisTela);
    connect(m_cofins.cst, &QComboBox::activated, this, &frmTributacaoEmTela::ConfiguraCamposCofinsTela);
    connect(m_ipi.cst, &QComboBox::activated, this, &frmTributacaoEmTela::ConfiguraCamposIpi);
    connect(m_pis.tipo, &QComboBox::activated, this, [this] { regraTipoAliquota(m_pis); });
    connect(m_cofins.tipo, &QComboBox::activated, this, [this] { regraTipoAliquota(m_cofins); });
    connect(m_ipi.tipo, &QComboBox::activated, this, [this] { regraTipoAliquota(m_ipi); });
    connect(m_SSTab1, &QTabWidget::currentChanged, this, &frmTributacaoEmTela::abaMudou);
}

// ---- Loading and first activation -------------------------------------------

void frmTributacaoEmTela::Form_Load()
{
    m_retornado = false;
    m_primeiraAtivacao = true;
    RETORNO = {};

    m_SSTab1->blockSignals(true);
    m_SSTab1->setTabEnabled(AbaIcms, !PROD_SERVICO);
    m_SSTab1->setTabEnabled(AbaIpi, !PROD_SERVICO);
    m_SSTab1->setTabEnabled(AbaIssqn, PROD_SERVICO);
    m_SSTab1->setTabEnabled(AbaPis, true);
    m_SSTab1->setTabEnabled(AbaCofins, true);
    m_SSTab1->setCurrentIndex(PROD_SERVICO ? AbaPis : AbaIcms);
    m_SSTab1->blockSignals(false);

    QStringList icms {QString()};
    if (REGIME_EMPRESA != u"SIMPLES")
        icms << ListaCstRegimeNormal();
    if (REGIME_EMPRESA != u"NORMAL")
        icms << ListaCsosn();
    encheListaTributacaoemtela(m_cmbCst, icms);
    encheListaTributacaoemtela(m_pis.cst, listaPisCofins(TIPO_OPERACAO));
    encheListaTributacaoemtela(m_cofins.cst, listaPisCofins(TIPO_OPERACAO));
    encheListaTributacaoemtela(m_ipi.cst, QStringList {QString()} + codigosIpi(TIPO_OPERACAO, true));
}

void frmTributacaoEmTela::selecionaCst(QComboBox* c, int indice)
{
    c->setCurrentIndex(indice);
    c->setEditText(c->itemText(indice));
    if (c == m_cmbCst)
        ConfiguraCamposCstTela();
    else if (c == m_pis.cst)
        ConfiguraCamposPisTela();
    else if (c == m_cofins.cst)
        ConfiguraCamposCofinsTela();
    else if (c == m_ipi.cst)
        ConfiguraCamposIpi();
}

void frmTributacaoEmTela::escreveTipo(const Aliquota& a, const QString& tipo)
{
    poeTextoTributacaoemtela(a.tipo, tipo);
    // Writing the type applies its rule again where the code leaves the type
    // open, so a value saved per unit comes back with its box open.
    if (aberto(a.tipo))
        regraTipoAliquota(a);
}

void frmTributacaoEmTela::Form_Activate()
{
    if (!m_primeiraAtivacao)
        return;

    // ICMS: the entry whose code is the incoming one (first three characters).
    const QString cstIcms = campo(RETORNO_ICMS, 2).left(3).trimmed();
    int achado = 0;
    for (int i = 1; i < m_cmbCst->count(); ++i)
        if (m_cmbCst->itemText(i).left(3).trimmed() == cstIcms) {
            achado = i;
            break;
        }
    selecionaCst(m_cmbCst, achado);
    const QList<QWidget*> icms {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_CMBMOTIVO,
                                m_cmbModalidadeICMS, m_txtReducaoBCICMS, m_txtAliqICMS, m_txtBCICMSSTRetido,
                                m_txtICMSSTRetido, m_cmbModalidadeICMSST, m_txtReducaoBCICMSST,
                                m_txtMargemValAdicICMSST, m_txtAliqICMSST};
    for (int i = 0; i < icms.size(); ++i) {
        const QString valor = campo(RETORNO_ICMS, i + 3);
        if (auto* c = qobject_cast<QComboBox*>(icms[i]))
            poeTextoTributacaoemtela(c, valor);
        else
            static_cast<QLineEdit*>(icms[i])->setText(valor);
    }
    m_chkProdIcmsSt->setChecked(false);

    // PIS, COFINS and IPI: the entry whose code equals the incoming one.
    const std::pair<Aliquota*, const QString*> impostos[] = {
        {&m_pis, &RETORNO_PIS}, {&m_cofins, &RETORNO_COFINS}, {&m_ipi, &RETORNO_IPI}};
    for (const auto& [a, membro] : impostos) {
        const QString cst = campo(*membro, 2);
        int i = 0;
        for (int j = 1; j < a->cst->count(); ++j)
            if (a->cst->itemText(j).left(3).trimmed() == cst) {
                i = j;
                break;
            }
        selecionaCst(a->cst, i);
        escreveTipo(*a, campo(*membro, 3));
        a->porcentagem->setText(campo(*membro, 4));
        a->reais->setText(campo(*membro, 5));
    }

    // ISSQN.
    const QString servico = campo(RETORNO_ISSQN, 2);
    int s = 0;
    for (int j = 1; j < m_cmbListaServico->count(); ++j)
        if (m_cmbListaServico->itemText(j).left(5).trimmed() == servico) {
            s = j;
            break;
        }
    selecionaCst(m_cmbListaServico, s);
    const QString exigibilidade = campo(RETORNO_ISSQN, 3);
    int e = 0;
    for (int j = 1; j < m_CMBEXIGIBILIDADE->count(); ++j)
        if (m_CMBEXIGIBILIDADE->itemText(j).left(2).trimmed() == exigibilidade) {
            e = j;
            break;
        }
    selecionaCst(m_CMBEXIGIBILIDADE, e);
    m_txtAliquotaISSQN->setText(campo(RETORNO_ISSQN, 4));

    vaiParaAba(m_SSTab1->currentIndex());
    m_primeiraAtivacao = false;
}

void frmTributacaoEmTela::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    Form_Activate();
}

// ---- Field rules -------------------------------------------------------------

void frmTributacaoEmTela::ConfiguraCamposCstTela()
{
    AplicaEstadoCampos(taxation::ConfiguraCamposCstTela(m_cmbCst->currentText()),
                       ControlesPorNome(this, nomesCamposTela()));
}

void frmTributacaoEmTela::configuraPisCofins(const Aliquota& a)
{
    const EstadoCamposPisCofins e = taxation::ConfiguraCamposPisTela(a.cst->currentText());
    poeTextoTributacaoemtela(a.tipo, QString::fromLatin1(PORCENTAGEM));
    a.porcentagem->setText(QStringLiteral("0,00"));
    a.reais->setText(QStringLiteral("0,00"));
    AplicaAparencia(a.tipo, a.rotuloTipo, e.tipoAliquota);
    AplicaAparencia(a.porcentagem, a.rotuloPorcentagem, e.porcentagem);
    AplicaAparencia(a.reais, a.rotuloReais, e.valor);
}

void frmTributacaoEmTela::ConfiguraCamposPisTela() { configuraPisCofins(m_pis); }
void frmTributacaoEmTela::ConfiguraCamposCofinsTela() { configuraPisCofins(m_cofins); }

void frmTributacaoEmTela::regraTipoAliquota(const Aliquota& a)
{
    const EstadoAliquotas e = RegraTipoAliquota(a.tipo->currentText());
    AplicaAparencia(a.porcentagem, a.rotuloPorcentagem, e.porcentagem);
    AplicaAparencia(a.reais, a.rotuloReais, e.valor);
}

void frmTributacaoEmTela::ConfiguraCamposIpi()
{
    const EstadoCamposIpi e = taxation::ConfiguraCamposIpi(m_ipi.cst->currentText(), m_ipi.tipo->currentText());
    AplicaAparencia(m_ipi.tipo, m_ipi.rotuloTipo, e.tipoAliquota);
    AplicaAparencia(m_ipi.porcentagem, m_ipi.rotuloPorcentagem, e.porcentagem);
    AplicaAparencia(m_ipi.reais, m_ipi.rotuloReais, e.valor);
}

void frmTributacaoEmTela::CarregaCstIpiTela()
{
    const QString mostrado = m_ipi.cst->currentText();
    const bool umaDirecao = TIPO_OPERACAO == u"ENTRADA" || TIPO_OPERACAO == u"SAIDA";
    encheListaTributacaoemtela(m_ipi.cst, codigosIpi(TIPO_OPERACAO, umaDirecao) + QStringList {QString()});
    if (mostrado.isEmpty())
        return;
    int i = m_ipi.cst->findText(mostrado, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        i = m_ipi.cst->count() - 1;
    selecionaCst(m_ipi.cst, i);
}

// ---- Saving --------------------------------------------------------------------

core::Registros frmTributacaoEmTela::linhaPisCofins(const Aliquota& a)
{
    for (QLineEdit* c : {a.porcentagem, a.reais})
        if (aberto(c) && !core::Decimal::ehNumero(c->text()))
            c->setText(QStringLiteral("0,00"));
    const QString cst = CodigoCstTela(a.cst->currentText());
    const bool tipoAberto = aberto(a.tipo);
    const QString ambos = QStringLiteral("ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS");
    QString tribCst = QStringLiteral("ISENTO"), tipo, porcentagem = QStringLiteral("0"), reais = QStringLiteral("0");
    if (aberto(a.porcentagem)) {
        tribCst = tipoAberto ? ambos : QStringLiteral("ALIQUOTA EM PORCENTAGEM");
        tipo = QStringLiteral("PORCENTAGEM");
        porcentagem = a.porcentagem->text();
    } else if (aberto(a.reais)) {
        tribCst = tipoAberto ? ambos : QStringLiteral("ALIQUOTA EM REAIS");
        tipo = QStringLiteral("VALOR");
        reais = a.reais->text();
    }
    return linha({{"PRODTRIB_CST", cst},
                  {"TRIB_CST", tribCst},
                  {"TRIB_TIPO_ALIQUOTA_PIS_COFINS", tipo},
                  {"TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", porcentagem},
                  {"TRIB_ALIQUOTA_REAIS_PIS_COFINS", reais}});
}

void frmTributacaoEmTela::MontaTributacaoManual()
{
    if (m_SSTab1->isTabEnabled(AbaIcms) && m_cmbCst->currentText().isEmpty()) {
        erroTributacaoemtela(this, QStringLiteral("CST do ICMS não selecionado."));
        vaiParaAba(AbaIcms);
        return;
    }
    if (m_pis.cst->currentText().isEmpty()) {
        erroTributacaoemtela(this, QStringLiteral("CST do PIS não selecionado."));
        vaiParaAba(AbaPis);
        return;
    }
    if (m_cofins.cst->currentText().isEmpty()) {
        erroTributacaoemtela(this, QStringLiteral("CST do COFINS não selecionado."));
        vaiParaAba(AbaCofins);
        return;
    }

    RetornoTributacaoEmTela r;
    r.tipo = RetornoTributacaoEmTela::Tipo::Manual;
    r.icms = linha({
        {"TRIB_CST", CodigoCstTela(m_cmbCst->currentText())},
        {"TRIB_ALIQUOTA_APLICAVEL", seAberto(m_txtAliquotaAplicavel)},
        {"TRIB_CREDITO_ICMS", seAberto(m_txtCreditoICMSAproveitado)},
        {"TRIB_MOTIVO_DESONERACAO", seAberto(m_CMBMOTIVO)},
        {"TRIB_MODALIDADE_ICMS", seAberto(m_cmbModalidadeICMS)},
        {"TRIB_REDUCAO_BC_ICMS", seAberto(m_txtReducaoBCICMS)},
        {"TRIB_ALIQUOTA_ICMS", seAberto(m_txtAliqICMS)},
        {"TRIB_BC_ICMS_ST_RETIDO", seAberto(m_txtBCICMSSTRetido)},
        {"TRIB_ICMS_ST_RETIDO", seAberto(m_txtICMSSTRetido)},
        {"TRIB_MODALIDADE_ICMS_ST", seAberto(m_cmbModalidadeICMSST)},
        {"TRIB_REDUCAO_BC_ICMS_ST", seAberto(m_txtReducaoBCICMSST)},
        {"TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST", seAberto(m_txtMargemValAdicICMSST)},
        {"TRIB_ALIQUOTA_ICMS_ST", seAberto(m_txtAliqICMSST)},
        {"TRIB_APLICA_CALC_ICMS", m_chkProdIcmsSt->isChecked() ? QStringLiteral("S") : QString()},
        {"TRIB_DESCRICAO", QStringLiteral("MANUAL")},
    });
    r.pis = linhaPisCofins(m_pis);
    r.cofins = linhaPisCofins(m_cofins);

    if (m_ipi.cst->currentText().isEmpty()) {
        r.ipi = semLinha(colunasIpi());
    } else {
        QString tipo, porcentagem, reais;
        if (aberto(m_ipi.tipo)) {
            if (m_ipi.tipo->currentText() == QLatin1String(PORCENTAGEM)) {
                tipo = QStringLiteral("PORCENTAGEM");
                porcentagem = m_ipi.porcentagem->text();
            } else {
                tipo = QStringLiteral("VALOR");
                reais = m_ipi.reais->text();
            }
        }
        r.ipi = linha({{"TRIB_CST", CodigoCstTela(m_ipi.cst->currentText())},
                       {"TRIB_TIPO_ALIQUOTA_PIS_COFINS", tipo},
                       {"TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", porcentagem},
                       {"TRIB_ALIQUOTA_REAIS_PIS_COFINS", reais}});
    }

    if (m_SSTab1->isTabEnabled(AbaIssqn))
        r.issqn = linha({{"PROD_TRIB_ISSQN", QStringLiteral("MANUAL")},
                         {"TRIB_CST", m_cmbListaServico->currentText()},
                         {"TRIB_TIPO_ALIQUOTA_PIS_COFINS", m_CMBEXIGIBILIDADE->currentText()},
                         {"TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", m_txtAliquotaISSQN->text()}});
    else
        r.issqn = semLinha(colunasIssqn());

    RETORNO = r;
    m_retornado = true;
    accept();
}

void frmTributacaoEmTela::cmdBuscarCad_Click()
{
    RETORNO = {};
    RETORNO.tipo = RetornoTributacaoEmTela::Tipo::Cadastro;
    m_retornado = true;
    accept();
}

void frmTributacaoEmTela::done(int r)
{
    // Closed without saving: nothing goes back.
    if (!m_retornado)
        RETORNO = {};
    RETORNO_ICMS.clear();
    RETORNO_PIS.clear();
    RETORNO_COFINS.clear();
    RETORNO_IPI.clear();
    RETORNO_ISSQN.clear();
    QDialog::done(r);
}

// ---- Tabs, keys and focus -------------------------------------------------------

void frmTributacaoEmTela::vaiParaAba(int aba)
{
    if (!m_SSTab1->isTabEnabled(aba))
        return;
    m_SSTab1->setCurrentIndex(aba);
    QWidget* primeiros[] = {m_cmbCst, m_pis.cst, m_cofins.cst, m_ipi.cst, m_cmbListaServico};
    primeiros[aba]->setFocus();
}

void frmTributacaoEmTela::abaMudou(int aba)
{
    if (aba >= 0 && aba <= AbaIssqn) {
        QWidget* primeiros[] = {m_cmbCst, m_pis.cst, m_cofins.cst, m_ipi.cst, m_cmbListaServico};
        primeiros[aba]->setFocus();
    }
}

bool frmTributacaoEmTela::teclaDeAba(int tecla)
{
    switch (tecla) {
    case Qt::Key_F1: vaiParaAba(AbaIcms); return true;     // a disabled tab is not shown
    case Qt::Key_F2: vaiParaAba(AbaPis); return true;
    case Qt::Key_F3: vaiParaAba(AbaCofins); return true;
    case Qt::Key_F4: vaiParaAba(AbaIpi); return true;
    case Qt::Key_F5: vaiParaAba(AbaIssqn); return true;
    default: return false;
    }
}

bool frmTributacaoEmTela::aoEnter(QWidget* w)
{
    const QList<QWidget*> ordens[] = {
        {m_cmbCst, m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_CMBMOTIVO, m_cmbModalidadeICMS,
         m_txtReducaoBCICMS, m_txtAliqICMS, m_txtBCICMSSTRetido, m_txtICMSSTRetido, m_cmbModalidadeICMSST,
         m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST, m_txtAliqICMSST},
        {m_pis.cst, m_pis.tipo, m_pis.porcentagem, m_pis.reais},
        {m_cofins.cst, m_cofins.tipo, m_cofins.porcentagem, m_cofins.reais},
        {m_ipi.cst, m_ipi.tipo, m_ipi.porcentagem, m_ipi.reais},
    };
    if (w == m_cmbListaServico || w == m_txtAliquotaISSQN) {
        core::FocaProximoCampo(w);
        return true;
    }
    if (w == m_CMBEXIGIBILIDADE) {
        m_CmdSalvarTributacao->setFocus();
        return true;
    }
    for (int aba = AbaIcms; aba <= AbaIpi; ++aba) {
        const QList<QWidget*>& ordem = ordens[aba];
        const qsizetype i = ordem.indexOf(w);
        if (i < 0)
            continue;
        for (qsizetype j = i + 1; j < ordem.size(); ++j)
            if (ordem[j]->isEnabled()) {
                ordem[j]->setFocus();
                return true;
            }
        // After the tab's last field: the next tab that is enabled, else the save.
        for (int proxima = aba + 1; proxima <= AbaIssqn; ++proxima)
            if (m_SSTab1->isTabEnabled(proxima)) {
                vaiParaAba(proxima);
                return true;
            }
        m_CmdSalvarTributacao->setFocus();
        return true;
    }
    return false;
}

void frmTributacaoEmTela::aoSair(QObject* obj)
{
    const QList<QObject*> numerosIcms {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS,
                                       m_txtAliqICMS, m_txtBCICMSSTRetido, m_txtICMSSTRetido, m_txtReducaoBCICMSST,
                                       m_txtMargemValAdicICMSST, m_txtAliqICMSST};
    if (numerosIcms.contains(obj)) {
        auto* c = static_cast<QLineEdit*>(obj);
        c->setText(formataTaxaTributacaoemtela(c->text(), false, false));
    } else if (obj == m_pis.porcentagem || obj == m_cofins.porcentagem || obj == m_ipi.porcentagem) {
        auto* c = static_cast<QLineEdit*>(obj);
        c->setText(formataTaxaTributacaoemtela(c->text(), true, false));
    } else if (obj == m_pis.reais || obj == m_cofins.reais || obj == m_ipi.reais) {
        auto* c = static_cast<QLineEdit*>(obj);
        c->setText(formataTaxaTributacaoemtela(c->text(), true, true));
    } else if (obj == m_txtAliquotaISSQN) {
        if (!core::Decimal::ehNumero(m_txtAliquotaISSQN->text()))
            m_txtAliquotaISSQN->setText(QStringLiteral("0,00"));
    } else if (obj == m_cmbCst) {
        ConfiguraCamposCstTela();
    } else if (obj == m_CMBMOTIVO) {
        QStringList motivos = ListaMotivosDesoneracao();
        motivos.removeAll(QString());
        if (!motivos.contains(m_CMBMOTIVO->currentText()))
            erroTributacaoemtela(this, QStringLiteral("Motivo invalido, verifique"));
    }
}

bool frmTributacaoEmTela::eventFilter(QObject* obj, QEvent* ev)
{
    QWidget* w = qobject_cast<QWidget*>(obj);
    if (auto* le = qobject_cast<QLineEdit*>(w); le && qobject_cast<QComboBox*>(le->parentWidget()))
        w = le->parentWidget();
    switch (ev->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (teclaDeAba(k->key()))
            return true;
        if (ehEnterTributacaoemtela(k))
            return aoEnter(w);
        const QList<QObject*> numerosIcms {m_txtAliquotaAplicavel, m_txtCreditoICMSAproveitado, m_txtReducaoBCICMS,
                                           m_txtAliqICMS, m_txtBCICMSSTRetido, m_txtICMSSTRetido,
                                           m_txtReducaoBCICMSST, m_txtMargemValAdicICMSST, m_txtAliqICMSST};
        const QList<QObject*> aliquotas {m_pis.porcentagem, m_pis.reais, m_cofins.porcentagem, m_cofins.reais,
                                         m_ipi.porcentagem, m_ipi.reais};
        const bool icms = numerosIcms.contains(obj);
        if (icms || aliquotas.contains(obj)) {
            // The ICMS boxes take Backspace; the rate boxes only "0123456789,".
            if (k->key() == Qt::Key_Backspace)
                return !icms;
            const QString t = k->text();
            if (!t.isEmpty() && t.at(0).isPrint() && !(t.at(0).isDigit() || t.at(0) == u','))
                return true;
        }
        return false;
    }
    case QEvent::FocusIn: {
        if (obj != w)
            return false;   // a combo's own line edit: the combo handles it
        if (obj == m_ipi.cst && !core::paraUmaLista(static_cast<QFocusEvent*>(ev)))
            CarregaCstIpiTela();
        const bool texto = qobject_cast<QLineEdit*>(w);
        const QList<QObject*> selecionam {m_pis.cst, m_cofins.cst, m_ipi.cst, m_cmbListaServico, m_CMBEXIGIBILIDADE};
        if (texto || selecionam.contains(obj))
            core::SelecionaTexto(w);
        if (texto || qobject_cast<QComboBox*>(w))
            core::CorComFoco(w);
        return false;
    }
    case QEvent::FocusOut: {
        if (obj != w)
            return false;
        const auto* f = static_cast<QFocusEvent*>(ev);
        if (core::paraUmaLista(f) || f->reason() == Qt::ActiveWindowFocusReason)
            return false;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
            core::CorSemFoco(w);
        aoSair(obj);
        return false;
    }
    default:
        return QDialog::eventFilter(obj, ev);
    }
}

void frmTributacaoEmTela::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (teclaDeAba(ev->key()))
        return;
    QDialog::keyPressEvent(ev);
}

RetornoTributacaoEmTela MostraTributacaoEmTela(QWidget* parent, const EntradaTributacaoEmTela& entrada)
{
    std::unique_ptr<QDialog> form(
        core::criaFormulario(QStringLiteral("frmTributacaoEmTela"), QStringLiteral("Tributação"), parent));
    auto* dialogo = dynamic_cast<frmTributacaoEmTela*>(form.get());
    if (!dialogo)
        return {};
    dialogo->RETORNO_ICMS = entrada.RETORNO_ICMS;
    dialogo->RETORNO_PIS = entrada.RETORNO_PIS;
    dialogo->RETORNO_COFINS = entrada.RETORNO_COFINS;
    dialogo->RETORNO_IPI = entrada.RETORNO_IPI;
    dialogo->RETORNO_ISSQN = entrada.RETORNO_ISSQN;
    dialogo->PROD_SERVICO = entrada.PROD_SERVICO;
    dialogo->TIPO_OPERACAO = entrada.TIPO_OPERACAO;
    dialogo->REGIME_EMPRESA = entrada.REGIME_EMPRESA;
    dialogo->Form_Load();
    platform::interaction().runModal(dialogo);
    return dialogo->RETORNO;
}

} // namespace taxation
