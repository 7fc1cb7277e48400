/*
 * Edits the payment-slip configuration of each bank, one row of CONFIGURA_BOLETO at a time, and
 * offers a small dialog for typing the daily interest rate. A row enters the form by its code,
 * typed or picked in a search, and the loaded code and values are kept in m_codigoCarregado and
 * m_carregada. Saving runs the common checks, then those of the chosen bank, and only then writes,
 * as an update if the code on screen is the loaded one and as an insert otherwise. Deleting only
 * marks the row, and loading and searching skip marked rows.
 */
#include "frmconfiguraboleto.h"

#include "boletos.h"
#include "telasboletos.h"

#include "core/buscas.h"
#include "core/codigos.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/construtor.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "core/nomeado.h"
#include "core/pesquisa.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "registers/novocodigo.h"
#include "schema/larguras.h"
#include "shell/senhas.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/pesquisasprontas.h"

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
#include <QVBoxLayout>

namespace finance::slips {
namespace {

using core::nomeado;

// The load, the update and the insert share this connection, so a row is read and written back
// through the same one.
core::Conexao& cxConfig() { return core::CONEXAO_GERAL(); }

const QString TABELA_CONFIG = QStringLiteral("CONFIGURA_BOLETO");
const QString COLUNA_ID = QStringLiteral("id");

// The columns the configuration form writes, in the order it reads them back.
const QStringList& colunasConfig()
{
    // The order is a contract with the valores array in GravaConfiguracaoBoleto, which pairs its
    // texts with these names by index. A column added here needs its value at the same position
    // there. The id is left out because only the insert adds it, and boleto_conf_status because
    // only the delete writes it.
    static const QStringList c {
        QStringLiteral("boleto_banco"),          QStringLiteral("boleto_codbanco"),
        QStringLiteral("boleto_agencia"),        QStringLiteral("boleto_conta"),
        QStringLiteral("boleto_dig"),            QStringLiteral("boleto_carteira"),
        QStringLiteral("boleto_posto"),          QStringLiteral("boleto_codigo_beneficiario"),
        QStringLiteral("boleto_empresa"),        QStringLiteral("boleto_nossonum"),
        QStringLiteral("boleto_especiedoc"),     QStringLiteral("boleto_aceite"),
        QStringLiteral("boleto_usobanco"),       QStringLiteral("boleto_convenio"),
        QStringLiteral("boleto_contrato"),       QStringLiteral("boleto_varcarteira"),
        QStringLiteral("boleto_formatconvenio"), QStringLiteral("boleto_formatnossonum"),
        QStringLiteral("boleto_instrucoes"),     QStringLiteral("boleto_instrucoes2"),
        QStringLiteral("boleto_codempresa"),     QStringLiteral("boleto_multa"),
        QStringLiteral("boleto_valor_multa"),    QStringLiteral("boleto_juros"),
        QStringLiteral("boleto_taxa_juros"),     QStringLiteral("boleto_protesto"),
        QStringLiteral("boleto_dias_protesto"),  QStringLiteral("boleto_devolucao"),
        QStringLiteral("boleto_dias_devolucao"), QStringLiteral("boleto_calculo_instrucoes")};
    return c;
}

// Bank code and which of posto, cedente and the firm's code at the bank can be typed.
struct DadosBanco {
    // Compared in full with the text shown in the combo, so accents and capitals must be spelled
    // as in the list from BancosBoleto.
    const char16_t* banco;
    const char* codigo;
    bool posto;
    bool cedente;
    bool codEmpresa;
};
// Read by cbBanco_Click alone. For example, choosing SICREDI puts 748-X in the bank code, opens
// the posto and cedente fields and closes the firm's code at the bank.
const DadosBanco BANCOS_CONFIG[] = {
    {u"BANCO DO BRASIL", "001-9", false, true, false},
    {u"BRADESCO", "237-2", false, false, true},
    {u"CAIXA ECONÔMICA FEDERAL", "104-0", false, true, false},
    {u"SICREDI", "748-X", true, true, false},
    {u"ITAÚ", "341-7", false, true, false},
    // The table of banks lets no cedente be typed for SICOOB, whose check
    // requires one of six characters: a SICOOB configuration could never be
    // saved, so the field is open for it.
    {u"SICOOB", "756-0", false, true, false},
};

// Removes the space character wherever it stands, not just at the ends: "123 456" becomes
// "123456". Tabs and other white space stay.
QString semBrancos(const QString& t)
{
    QString s = t;
    s.remove(u' ');
    return s;
}

// Accepts only the ASCII digits 0 to 9; QChar::isDigit would also let digits of other scripts
// through. An empty text gives false, so callers need no separate test for a blank field.
bool soDigitos(const QString& t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// One test for the fine, the interest rate and the rate dialog, so the dialog and the save judge
// typed text by the same rule. Spaces around the number are ignored.
bool ehNumeroConfig(const QString& t) { return core::Decimal::ehNumero(t.trimmed()); }

} // namespace

// The widgets are created without a parent and get one when the layouts holding them are installed
// on a group box or on the form, which then deletes them. The order of the body matters: field
// behaviour first, this form's event filters after it, and the signals last, once the fields have
// their starting state.
FrmConfiguraBoleto::FrmConfiguraBoleto(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtEmpresa(nomeado(new QLineEdit, "txtEmpresa"))
    , m_lblNomeEmpresa(nomeado(new QLabel, "lblNomeEmpresa"))
    , m_txtCodigo(nomeado(new QLineEdit, "txtCodigo"))
    , m_cbBanco(nomeado(new QComboBox, "cbBanco"))
    , m_txtCodBanco(nomeado(new QLineEdit, "txtCodBanco"))
    , m_txtAgencia(nomeado(new QLineEdit, "txtAgencia"))
    , m_txtConta(nomeado(new QLineEdit, "txtConta"))
    , m_txtDigito(nomeado(new QLineEdit, "txtDigito"))
    , m_txtCarteira(nomeado(new QLineEdit, "txtCarteira"))
    , m_txtPosto(nomeado(new QLineEdit, "txtPosto"))
    , m_txtCodCedente(nomeado(new QLineEdit, "txtCodCedente"))
    , m_txtConvenio(nomeado(new QLineEdit, "txtConvenio"))
    , m_txtContrato(nomeado(new QLineEdit, "txtContrato"))
    , m_txtVarCarteira(nomeado(new QLineEdit, "txtVarCarteira"))
    , m_txtNossoNumero(nomeado(new QLineEdit, "txtNossoNumero"))
    , m_txtEspecie(nomeado(new QLineEdit, "txtEspecie"))
    , m_txtAceite(nomeado(new QLineEdit, "txtAceite"))
    , m_txtUsoBanco(nomeado(new QLineEdit, "txtUsoBanco"))
    , m_txtCodEmpresaBanco(nomeado(new QLineEdit, "txtCodEmpresaBanco"))
    , m_chkMulta(nomeado(new QCheckBox(QStringLiteral(" Multa")), "chkMulta"))
    , m_lblMulta(nomeado(new QLabel(QStringLiteral("% Multa")), "lblMulta"))
    , m_txtMulta(nomeado(new QLineEdit, "txtMulta"))
    , m_chkJuros(nomeado(new QCheckBox(QStringLiteral("% Juros ao dia")), "chkJuros"))
    , m_lblJuros(nomeado(new QLabel(QStringLiteral("%Juros")), "lblJuros"))
    , m_txtJuros(nomeado(new QLineEdit, "txtJuros"))
    , m_chkProtesto(nomeado(new QCheckBox(QStringLiteral("Protesto")), "chkProtesto"))
    , m_chkDevolucao(nomeado(new QCheckBox(QStringLiteral("Devolução")), "chkDevolucao"))
    , m_txtDias(nomeado(new QLineEdit, "txtDias"))
    , m_chkCalculoInstrucoes(
          nomeado(new QCheckBox(QStringLiteral("Exibir Cálculo Juros + Multa nas Instrucões")), "chkCalculoInstrucoes"))
    , m_txtInstrucoes(nomeado(new QLineEdit, "txtInstrucoes"))
    , m_txtInstrucoes2(nomeado(new QLineEdit, "txtInstrucoes2"))
    , m_cmdNovo(nomeado(new QPushButton(QStringLiteral("Novo")), "cmdNovo"))
    , m_cmdSalvar(nomeado(new QPushButton(QStringLiteral("Salvar")), "cmdSalvar"))
    , m_cmdExcluir(nomeado(new QPushButton(QStringLiteral("Excluir")), "cmdExcluir"))
    , m_cmdConfigurarServidor(nomeado(new QPushButton(QStringLiteral("Configurar Servidor")), "cmdConfigurarServidor"))
    , m_cmdTaxaJuros(nomeado(new QPushButton(QStringLiteral("Cadastrar Taxa de Juros")), "cmdTaxaJuros"))
{
    setObjectName(QStringLiteral("FrmConfiguraBoleto"));
    setWindowTitle(QStringLiteral("Configuração de  Boletos"));
    m_cbBanco->addItems(BancosBoleto());
    // Filling an empty QComboBox selects its first item. Clearing the selection makes the user
    // choose a bank, and the save recognises "none chosen" by this negative index.
    m_cbBanco->setCurrentIndex(-1);
    // The bank code comes from the table through cbBanco_Click or from the loaded row, not from
    // typing.
    m_txtCodBanco->setReadOnly(true);

    auto* empresa = new QGroupBox(QStringLiteral("F1 - Pesquisar Empresa"));
    auto* fe = new QFormLayout(empresa);
    fe->addRow(QStringLiteral("*Código:"), m_txtEmpresa);
    fe->addRow(QStringLiteral("*Nome da Empresa:"), m_lblNomeEmpresa);

    auto* banco = new QGroupBox(QStringLiteral("Dados do Banco"));
    auto* fb = new QFormLayout(banco);
    fb->addRow(QStringLiteral("Código:"), m_txtCodigo);
    fb->addRow(QStringLiteral("*Banco:"), m_cbBanco);
    fb->addRow(QStringLiteral("Cód. Banco"), m_txtCodBanco);
    fb->addRow(QStringLiteral("*Agência:"), m_txtAgencia);
    fb->addRow(QStringLiteral("*Conta Corrente:"), m_txtConta);
    fb->addRow(QStringLiteral("*Dígito:"), m_txtDigito);
    fb->addRow(QStringLiteral("Carteira"), m_txtCarteira);
    fb->addRow(QStringLiteral("Posto"), m_txtPosto);
    fb->addRow(QStringLiteral("Código do Cedente:"), m_txtCodCedente);

    auto* boleto = new QGroupBox(QStringLiteral("Dados do Boleto"));
    auto* fd = new QFormLayout(boleto);
    fd->addRow(QStringLiteral("N° Convênio"), m_txtConvenio);
    fd->addRow(QStringLiteral("N° Contrato"), m_txtContrato);
    fd->addRow(QStringLiteral("Variaç. Carteira"), m_txtVarCarteira);
    fd->addRow(QStringLiteral("*Nosso Numero:"), m_txtNossoNumero);
    fd->addRow(QStringLiteral("*Espécie Doc."), m_txtEspecie);
    fd->addRow(QStringLiteral("*Aceite"), m_txtAceite);
    fd->addRow(QStringLiteral("Uso do Banco"), m_txtUsoBanco);

    auto* remessa = new QGroupBox(QStringLiteral("Dados de Remessa"));
    auto* gr = new QGridLayout(remessa);
    gr->addWidget(new QLabel(QStringLiteral("Código da Empresa (Banco)")), 0, 0);
    gr->addWidget(m_txtCodEmpresaBanco, 0, 1, 1, 3);
    gr->addWidget(m_chkMulta, 1, 0);
    gr->addWidget(m_lblMulta, 1, 1);
    gr->addWidget(m_txtMulta, 1, 2);
    gr->addWidget(m_chkJuros, 2, 0);
    gr->addWidget(m_lblJuros, 2, 1);
    gr->addWidget(m_txtJuros, 2, 2);
    gr->addWidget(m_cmdTaxaJuros, 2, 3);
    gr->addWidget(m_chkProtesto, 3, 0);
    gr->addWidget(m_chkDevolucao, 3, 1);
    gr->addWidget(new QLabel(QStringLiteral("Nº Dias")), 3, 2);
    gr->addWidget(m_txtDias, 3, 3);
    gr->addWidget(m_chkCalculoInstrucoes, 4, 0, 1, 4);

    auto* instrucoes = new QFormLayout;
    instrucoes->addRow(QStringLiteral("Instruções:"), m_txtInstrucoes);
    instrucoes->addRow(QStringLiteral("Instruções:"), m_txtInstrucoes2);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(new QLabel(QStringLiteral("F2 - Pesquisar Configuração")));
    botoes->addStretch();
    for (QPushButton* b : {m_cmdNovo, m_cmdSalvar, m_cmdExcluir, m_cmdConfigurarServidor}) {
        // In a dialog, an auto-default button is pressed by Enter. Turning this off leaves Enter
        // to the fields, where it moves on, shows the firm's name or loads a configuration.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    m_cmdTaxaJuros->setAutoDefault(false);

    auto* colunas = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(empresa);
    esquerda->addWidget(banco);
    auto* direita = new QVBoxLayout;
    direita->addWidget(boleto);
    direita->addWidget(remessa);
    colunas->addLayout(esquerda);
    colunas->addLayout(direita);
    // Installing this layout on the form also gives the form the widgets of the nested layouts
    // added below, the buttons and instruction fields among them.
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(colunas);
    raiz->addLayout(instrucoes);
    raiz->addLayout(botoes);

    const QList<QLineEdit*> textos {m_txtEmpresa,     m_txtCodigo,     m_txtCodBanco,       m_txtAgencia,
                                    m_txtConta,       m_txtDigito,     m_txtCarteira,       m_txtPosto,
                                    m_txtCodCedente,  m_txtConvenio,   m_txtContrato,       m_txtVarCarteira,
                                    m_txtNossoNumero, m_txtEspecie,    m_txtAceite,         m_txtUsoBanco,
                                    m_txtCodEmpresaBanco, m_txtMulta,  m_txtJuros,          m_txtDias,
                                    m_txtInstrucoes,  m_txtInstrucoes2};
    core::ComportamentoCampo::Opcoes azul;
    azul.cores = core::ComportamentoCampo::Cores::AzulBranco;
    for (QLineEdit* t : textos)
        core::ComportamentoCampo::aplica(t, azul);
    core::ComportamentoCampo::aplica(m_cbBanco, azul);
    // After the field behaviour, so the form sees the keys first.
    for (QWidget* w : std::initializer_list<QWidget*> {m_txtEmpresa, m_txtCodigo, m_cbBanco, m_txtCodEmpresaBanco})
        w->installEventFilter(this);

    // Pairs each field with the column that stores it, so its length limit is asked for by column
    // name. The configuration code, the percentages and the number of days have no entry and get
    // fixed lengths further down.
    const struct {
        QLineEdit* campo;
        const char* coluna;
    } larguras[] = {{m_txtEmpresa, "boleto_empresa"},
                    {m_txtAgencia, "boleto_agencia"},
                    {m_txtConta, "boleto_conta"},
                    {m_txtDigito, "boleto_dig"},
                    {m_txtCarteira, "boleto_carteira"},
                    {m_txtPosto, "boleto_posto"},
                    {m_txtCodCedente, "boleto_codigo_beneficiario"},
                    {m_txtConvenio, "boleto_convenio"},
                    {m_txtContrato, "boleto_contrato"},
                    {m_txtVarCarteira, "boleto_varcarteira"},
                    {m_txtNossoNumero, "boleto_nossonum"},
                    {m_txtEspecie, "boleto_especiedoc"},
                    {m_txtAceite, "boleto_aceite"},
                    {m_txtUsoBanco, "boleto_usobanco"},
                    {m_txtCodEmpresaBanco, "boleto_codempresa"},
                    {m_txtInstrucoes, "boleto_instrucoes"},
                    {m_txtInstrucoes2, "boleto_instrucoes2"}};
    for (const auto& l : larguras)
        schema::LimitaLargura(l.campo, TABELA_CONFIG, QString::fromLatin1(l.coluna));
    // Nine digits keep the largest code that can be typed, 999999999, within a signed 32-bit
    // integer, whose maximum is 2147483647.
    m_txtCodigo->setMaxLength(9);
    for (QLineEdit* t : {m_txtMulta, m_txtJuros, m_txtDias})
        t->setMaxLength(12);

    // The same state the two click handlers give for unticked boxes: no fine or interest fields in
    // sight and no rate button to press.
    m_lblMulta->setVisible(false);
    m_txtMulta->setVisible(false);
    m_lblJuros->setVisible(false);
    m_txtJuros->setVisible(false);
    m_cmdTaxaJuros->setEnabled(false);

    // QComboBox::activated fires only when the user chooses an item, not on setCurrentIndex. Code
    // that sets the bank itself must therefore call cbBanco_Click, as defineBanco does.
    connect(m_cbBanco, &QComboBox::activated, this, &FrmConfiguraBoleto::cbBanco_Click);
    // The boxes use clicked, which setChecked does not emit. That lets the protesto and devolução
    // handlers set each other's box without calling each other in a loop, and it means code that
    // ticks a box must call the handler itself when it wants its effects.
    connect(m_chkMulta, &QCheckBox::clicked, this, &FrmConfiguraBoleto::chkMulta_Click);
    connect(m_chkJuros, &QCheckBox::clicked, this, &FrmConfiguraBoleto::chkJuros_Click);
    connect(m_chkProtesto, &QCheckBox::clicked, this, &FrmConfiguraBoleto::chkProtesto_Click);
    connect(m_chkDevolucao, &QCheckBox::clicked, this, &FrmConfiguraBoleto::chkDevolucao_Click);
    connect(m_cmdNovo, &QPushButton::clicked, this, &FrmConfiguraBoleto::NovaConfiguracaoBoleto);
    connect(m_cmdSalvar, &QPushButton::clicked, this, &FrmConfiguraBoleto::cmdSalvar_Click);
    connect(m_cmdExcluir, &QPushButton::clicked, this, &FrmConfiguraBoleto::cmdExcluir_Click);
    connect(m_cmdConfigurarServidor, &QPushButton::clicked, this, &FrmConfiguraBoleto::cmdConfigurarServidor_Click);
    connect(m_cmdTaxaJuros, &QPushButton::clicked, this, &FrmConfiguraBoleto::cmdTaxaJuros_Click);
}

// Only the default firm is put in at this point. The code stays blank until Novo proposes one, the
// user types one or the search returns one.
void FrmConfiguraBoleto::carrega() { CarregaEmpresaPadraoBoleto(); }

void FrmConfiguraBoleto::CarregaEmpresaPadraoBoleto()
{
    // The default firm's code comes from the CONF_COD_EMPRESA setting. If that is blank, no name
    // is looked up and the label stays as it is.
    m_txtEmpresa->setText(core::LeConfigura(QStringLiteral("CONF_COD_EMPRESA")));
    if (!m_txtEmpresa->text().trimmed().isEmpty())
        mostraNomeEmpresa();
}

void FrmConfiguraBoleto::mostraNomeEmpresa()
{
    // A code that is not a whole number names no firm.
    const auto codigo = core::InteiroDigitado(m_txtEmpresa->text());
    // The lookup uses the parsed number turned back into text, not the raw text of the field.
    // Without a valid number the label is emptied, so the name of an earlier firm does not remain
    // beside a wrong code.
    m_lblNomeEmpresa->setText(codigo ? core::BuscaCampo(QStringLiteral("EMP_COD"), QStringLiteral("EMP_NOM"),
                                                        QStringLiteral("EMPRESAS"), QString::number(*codigo), false)
                                     : QString());
}

void FrmConfiguraBoleto::pesquisaEmpresa()
{
    const QString codigo = core::PesquisaEmpresa();
    // An empty code means no firm was chosen, and the firm already on screen is kept.
    if (codigo.isEmpty())
        return;
    m_txtEmpresa->setText(codigo);
    mostraNomeEmpresa();
}

void FrmConfiguraBoleto::pesquisaConfiguracao()
{
    const QString t = TABELA_CONFIG;
    // The columns and the filter are handed over one call at a time and belong to the search
    // opened afterwards, so all of them must come before AbrePesquisaAvancada.
    core::AdicionaColunaPesquisa(QStringLiteral("id"), QStringLiteral("Código"), false, t, 1000);
    core::AdicionaColunaPesquisa(QStringLiteral("boleto_banco"), QStringLiteral("Banco"), true, t, 3500);
    core::AdicionaColunaPesquisa(QStringLiteral("boleto_empresa"), QStringLiteral("Empresa"), true, t, 1200);
    core::AdicionaColunaPesquisa(QStringLiteral("boleto_agencia"), QStringLiteral("Agência"), true, t, 1500);
    core::AdicionaColunaPesquisa(QStringLiteral("boleto_conta"), QStringLiteral("Conta"), true, t, 1500);
    // A plain comparison of NULL with 'E' yields NULL in SQL and would hide the row. IFNULL turns
    // a missing status into an empty text, so rows whose status was never set are still listed.
    core::AdicionaFiltroPesquisa(QStringLiteral("IFNULL(boleto_conf_status, '') <> 'E'"));
    const QString codigo = core::AbrePesquisaAvancada(QStringLiteral("PESQUISA DE CONFIGURAÇÕES DE BOLETO"),
                                                      QStringLiteral("id"), t, 9000, QStringLiteral("Arial"), 10,
                                                      QStringLiteral("Banco"));
    if (codigo.isEmpty())
        return;
    m_txtCodigo->setText(codigo);
    // Putting the code in the field by program raises no Enter key, so the load that Enter would
    // start is called here.
    CarregaConfiguracaoBoleto();
    core::FocaProximoCampo(m_txtCodigo);
}

void FrmConfiguraBoleto::defineBanco(const QString& banco)
{
    // findText gives -1 for a name that is not in the list, which leaves the combo without a
    // selection. The trim lets a name stored with surrounding spaces still match.
    m_cbBanco->setCurrentIndex(m_cbBanco->findText(banco.trimmed()));
    cbBanco_Click();
}

// Looks the bank up in the table and applies its code and its three open or closed fields. A
// closed field keeps its text, because only its enabled state changes. With no selection, or a
// bank that has no row, the loop ends without touching anything.
void FrmConfiguraBoleto::cbBanco_Click()
{
    const QString banco = m_cbBanco->currentText();
    for (const DadosBanco& d : BANCOS_CONFIG) {
        if (banco != QString::fromUtf16(d.banco))
            continue;
        m_txtCodBanco->setText(QString::fromLatin1(d.codigo));
        m_txtPosto->setEnabled(d.posto);
        m_txtCodCedente->setEnabled(d.cedente);
        m_txtCodEmpresaBanco->setEnabled(d.codEmpresa);
        return;
    }
}

void FrmConfiguraBoleto::chkMulta_Click()
{
    const bool marcado = m_chkMulta->isChecked();
    m_lblMulta->setVisible(marcado);
    m_txtMulta->setVisible(marcado);
    // Each new tick starts with an empty percentage, which the save then requires to be a number.
    // Unticking only hides the text; the save writes 0.00 for an unticked fine whatever the field
    // holds.
    if (marcado)
        m_txtMulta->clear();
}

// Unlike the fine, the rate is not cleared here, so unticking and ticking again brings back what
// was typed. CarregaConfiguracaoBoleto and NovaConfiguracaoBoleto also call this after setting the
// box by program.
void FrmConfiguraBoleto::chkJuros_Click()
{
    const bool marcado = m_chkJuros->isChecked();
    m_cmdTaxaJuros->setEnabled(marcado);
    m_lblJuros->setVisible(marcado);
    m_txtJuros->setVisible(marcado);
}

// Protesto and devolução are opposites: after a click on either box exactly one is ticked, so
// unticking protesto ticks devolução. Both share the single field for the number of days.
void FrmConfiguraBoleto::chkProtesto_Click() { m_chkDevolucao->setChecked(!m_chkProtesto->isChecked()); }

void FrmConfiguraBoleto::chkDevolucao_Click() { m_chkProtesto->setChecked(!m_chkDevolucao->isChecked()); }

void FrmConfiguraBoleto::txtCodEmpresaBanco_LostFocus()
{
    // Zero-filled on the left to twenty digits; a text that is not a number is
    // left as typed for the save's check to refuse.
    const QString t = m_txtCodEmpresaBanco->text().trimmed();
    // Typing 12345 gives fifteen zeros followed by 12345. A blank field fails soDigitos and stays
    // blank instead of turning into twenty zeros, and a longer number is not cut.
    if (soDigitos(t) && t.size() < 20)
        m_txtCodEmpresaBanco->setText(t.rightJustified(20, u'0'));
}

// Puts the form in the state for a new row. It runs for the Novo button, after a successful save
// and at the end of the delete. The firm is left in place, so several banks can be configured in a
// row for the same one.
void FrmConfiguraBoleto::NovaConfiguracaoBoleto()
{
    // This code is only a proposal. The insert settles the final one through GravaComNovoCodigo,
    // and the save then passes both to AvisaCodigoTrocado.
    m_txtCodigo->setText(core::ProximoCodigo(COLUNA_ID, QStringLiteral("configura_boleto")));
    m_cbBanco->setCurrentIndex(-1);
    for (QLineEdit* t : {m_txtCodBanco, m_txtAgencia, m_txtConta, m_txtDigito, m_txtCarteira, m_txtPosto,
                         m_txtCodCedente, m_txtConvenio, m_txtContrato, m_txtVarCarteira, m_txtNossoNumero,
                         m_txtEspecie, m_txtAceite, m_txtUsoBanco, m_txtCodEmpresaBanco, m_txtMulta, m_txtJuros,
                         m_txtInstrucoes, m_txtInstrucoes2, m_txtDias})
        t->clear();
    m_chkProtesto->setChecked(false);
    // With protesto unticked, the handler ticks devolução, so a new configuration starts with
    // devolução chosen. The days field is empty at that point and would be saved as 0.
    chkProtesto_Click();
    m_chkMulta->setChecked(false);
    chkMulta_Click();
    m_chkJuros->setChecked(false);
    chkJuros_Click();
    m_chkCalculoInstrucoes->setChecked(false);
    // Forgetting the loaded code is what makes the next save an insert. If it stayed, typing that
    // number again would turn the save into an update of the old row.
    m_codigoCarregado.clear();
    m_carregada = {};
}

// Reads one unmarked row and spreads it over the fields. If the code is not a whole number or no
// row matches, a message is shown and the method returns before changing any field or the
// remembered row.
void FrmConfiguraBoleto::CarregaConfiguracaoBoleto()
{
    const auto codigo = core::InteiroDigitado(m_txtCodigo->text());
    core::Registros r;
    // The column list comes from colunasConfig so that the same result can fill the fields and the
    // snapshot taken at the end, which must hold the columns the save writes.
    if (codigo)
        r = cxConfig().consulta(QStringLiteral("SELECT ") + colunasConfig().join(QStringLiteral(", "))
                                    + QStringLiteral(" FROM CONFIGURA_BOLETO WHERE id = ? "
                                                     "AND IFNULL(boleto_conf_status, '') <> 'E'"),
                                {*codigo});
    // The code is tested first because without a valid one no query ran and r holds no result to
    // ask about.
    if (!codigo || r.eof()) {
        platform::aviso(this, QStringLiteral("Não há configurações cadastradas com esse código, verifique ! "),
                        platform::Icon::Information);
        return;
    }
    const auto campo = [&](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };
    // The bank goes first because it sets the bank code from the table and opens or closes the
    // fields that depend on it. The stored bank code is written further down and so replaces the
    // one from the table.
    defineBanco(campo("boleto_banco"));
    m_txtAgencia->setText(campo("boleto_agencia"));
    m_txtConta->setText(campo("boleto_conta"));
    m_txtDigito->setText(campo("boleto_dig"));
    m_txtCarteira->setText(campo("boleto_carteira"));
    m_txtInstrucoes->setText(campo("boleto_instrucoes"));
    m_txtNossoNumero->setText(campo("boleto_nossonum"));
    m_txtCodEmpresaBanco->setText(campo("boleto_codempresa"));
    m_txtEspecie->setText(campo("boleto_especiedoc"));
    m_txtAceite->setText(campo("boleto_aceite"));
    m_txtUsoBanco->setText(campo("boleto_usobanco"));
    m_txtCodBanco->setText(campo("boleto_codbanco"));
    m_txtInstrucoes2->setText(campo("boleto_instrucoes2"));
    m_txtPosto->setText(campo("boleto_posto"));
    m_txtConvenio->setText(campo("boleto_convenio"));
    m_txtContrato->setText(campo("boleto_contrato"));
    m_txtVarCarteira->setText(campo("boleto_varcarteira"));
    m_txtCodCedente->setText(campo("boleto_codigo_beneficiario"));

    // Only "S" counts as ticked. The save writes an empty text for an unticked fine but "N" for
    // the other boxes, and both are read here as unticked.
    m_chkMulta->setChecked(campo("boleto_multa") == u"S");
    m_lblMulta->setVisible(m_chkMulta->isChecked());
    m_txtMulta->setVisible(m_chkMulta->isChecked());
    m_txtMulta->setText(m_chkMulta->isChecked() ? core::FormataNumero(campo("boleto_valor_multa"), 2) : QString());
    m_chkJuros->setChecked(campo("boleto_juros") == u"S");
    // Needed because setChecked does not raise clicked: this shows or hides the rate and enables
    // its button to match the row.
    chkJuros_Click();
    m_txtJuros->setText(m_chkJuros->isChecked() ? core::FormataNumero(campo("boleto_taxa_juros"), 2) : QString());
    // One field shows the days of two columns, so it is emptied first and then filled by whichever
    // option is ticked. If a row has "S" in both, the devolução days are written last and are the
    // ones shown.
    m_txtDias->clear();
    m_chkProtesto->setChecked(campo("boleto_protesto") == u"S");
    if (m_chkProtesto->isChecked())
        m_txtDias->setText(campo("boleto_dias_protesto"));
    m_chkDevolucao->setChecked(campo("boleto_devolucao") == u"S");
    if (m_chkDevolucao->isChecked())
        m_txtDias->setText(campo("boleto_dias_devolucao"));
    m_chkCalculoInstrucoes->setChecked(campo("boleto_calculo_instrucoes") == u"S");

    // Set only once the row has been found and shown. These two always describe the same row: the
    // code decides between update and insert, and the values go to GravaEdicao with the update.
    m_codigoCarregado = QString::number(*codigo);
    m_carregada = core::ValoresDaLinha(r, colunasConfig());
}

// Shows the message and always returns false, so a check can refuse with a single return
// statement. A null foco leaves the focus where it is.
bool FrmConfiguraBoleto::recusa(const QString& texto, QWidget* foco)
{
    platform::aviso(this, texto, platform::Icon::Information);
    if (foco)
        foco->setFocus();
    return false;
}

bool FrmConfiguraBoleto::ValidaBradesco()
{
    const QString codigo = m_txtCodEmpresaBanco->text().trimmed();
    // Digits only: the remittance writes it as the firm's number at the bank.
    if (!soDigitos(codigo))
        return recusa(QStringLiteral("Código da empresa inválido!"), m_txtCodEmpresaBanco);
    // A shorter code has normally been zero-filled on leaving the field, so what reaches this test
    // is mostly a code that is too long. Twenty digits exactly are required.
    if (codigo.size() != 20)
        return recusa(QStringLiteral("Quantidade de digitos inválida para Código da empresa (20 números)!"),
                      m_txtCodEmpresaBanco);
    return ValidaCarteira();
}

bool FrmConfiguraBoleto::ValidaCaixa()
{
    const QString cedente = m_txtCodCedente->text().trimmed();
    if (cedente.isEmpty())
        return recusa(QStringLiteral("Código do Cedente Inválido, verifique !"), m_txtCodCedente);
    // Counts characters and does not require digits, so a hyphen is part of the count: 123456-7
    // has eight and passes, 1234567 has seven and is refused.
    if (cedente.size() != 8)
        return recusa(QStringLiteral("Quantidade de digitos inválida para Código de Cedente (6 números + díg)!"),
                      m_txtCodCedente);
    return ValidaCarteira();
}

bool FrmConfiguraBoleto::ValidaSicredi()
{
    const QString cedente = m_txtCodCedente->text().trimmed();
    // Also refuses an empty cedente, since soDigitos is false for an empty text. The length test
    // below therefore only sees digits: 12345 passes, 1234 does not.
    if (!soDigitos(cedente))
        return recusa(QStringLiteral("Código do Cedente Inválido, verifique !"), m_txtCodCedente);
    if (cedente.size() != 5)
        return recusa(QStringLiteral("Quantidade de digitos inválida para Código de Cedente (5 números)!"),
                      m_txtCodCedente);
    if (m_txtPosto->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Posto Inválido, verifique !"), m_txtPosto);
    return true;
}

bool FrmConfiguraBoleto::ValidaSicoob()
{
    // ValidaCarteira has already shown its own message when it fails, so the method just stops.
    // Checking the cedente as well would put up a second message.
    if (!ValidaCarteira())
        return false;
    // Six characters of any kind, as the digits are not tested here.
    if (m_txtCodCedente->text().trimmed().size() != 6)
        return recusa(QStringLiteral("Quantidade de digitos inválida para Código de Cedente (6 números)!"),
                      m_txtCodCedente);
    return true;
}

// The whole check for ITAÚ, and one part of the checks for BRADESCO, CAIXA ECONÔMICA FEDERAL and
// SICOOB.
bool FrmConfiguraBoleto::ValidaCarteira()
{
    if (m_txtCarteira->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Carteira Inválida!"), m_txtCarteira);
    return true;
}

// Picks the check by the name shown in the combo, so the names must be spelled as in
// BANCOS_CONFIG. A misspelled one would not fail but fall through to the end and skip its check.
bool FrmConfiguraBoleto::validaBanco()
{
    const QString banco = m_cbBanco->currentText();
    if (banco == u"BRADESCO")
        return ValidaBradesco();
    if (banco == QStringLiteral("CAIXA ECONÔMICA FEDERAL"))
        return ValidaCaixa();
    if (banco == u"SICREDI")
        return ValidaSicredi();
    if (banco == u"SICOOB")
        return ValidaSicoob();
    if (banco == QStringLiteral("ITAÚ"))
        return ValidaCarteira();
    // BANCO DO BRASIL ends here: it has no rules beyond the common ones in cmdSalvar_Click.
    return true;
}

// The checks run in a fixed order and the first failure ends the save, so one message appears at a
// time and nothing is written until all have passed. GravaConfiguracaoBoleto relies on this, as it
// uses the firm's code without testing it again.
void FrmConfiguraBoleto::cmdSalvar_Click()
{
    const QString banco = m_cbBanco->currentIndex() < 0 ? QString() : m_cbBanco->currentText();
    if (banco.isEmpty())
        return void(recusa(QStringLiteral("Selecione um banco! "), m_cbBanco));
    // The focus goes to the agency because the bank code itself is read-only.
    if (m_txtCodBanco->text().trimmed().isEmpty())
        return void(recusa(QStringLiteral("Digite o código do banco! "), m_txtAgencia));
    if (m_txtAgencia->text().trimmed().isEmpty())
        return void(recusa(QStringLiteral("Digite a agência! "), m_txtAgencia));
    if (m_txtConta->text().trimmed().isEmpty())
        return void(recusa(QStringLiteral("Digite o número da conta! "), m_txtConta));
    if (m_txtDigito->text().trimmed().isEmpty())
        return void(recusa(QStringLiteral("Preencha o dígito da conta "), m_txtDigito));
    // The firm must be one of the user's firms: its code goes to every slip operation.
    const auto empresa = core::InteiroDigitado(m_txtEmpresa->text());
    // The parsed code is tested before it is dereferenced, so the database is asked only about a
    // whole number.
    if (!empresa
        || !core::ExisteRegistro(QStringLiteral("EMPRESAS"), QStringLiteral("EMP_COD = ?"), {*empresa}))
        return void(recusa(QStringLiteral("Empresa Inválida!"), m_txtEmpresa));
    // A percentage that is not a number would be stored as 0.00.
    if (m_chkMulta->isChecked() && !ehNumeroConfig(m_txtMulta->text()))
        return void(recusa(QStringLiteral("Preencha o valor da Multa ! "), m_txtMulta));
    const auto codigo = core::InteiroDigitado(m_txtCodigo->text());
    // Looks for another row of the same bank. With a valid code, the row of that code is left out,
    // so saving loaded configuration 7 is not refused because of row 7 itself. Without one there
    // is no row to leave out. TRIM matches names stored with spaces around them, as defineBanco
    // does on loading.
    const bool outro = codigo ? core::ExisteRegistro(TABELA_CONFIG, QStringLiteral("TRIM(boleto_banco) = ? AND id <> ?"),
                                                     {banco, *codigo})
                              : core::ExisteRegistro(TABELA_CONFIG, QStringLiteral("TRIM(boleto_banco) = ?"), {banco});
    if (outro) {
        platform::aviso(this,
                        QStringLiteral("Já existe uma configuração cadastrada para o banco selecionado, verifique! "),
                        platform::Icon::Critical);
        return;
    }
    // Only protesto demands a number of days. For devolução, a text that is not a whole number is
    // stored as 0 by GravaConfiguracaoBoleto.
    if (m_chkProtesto->isChecked() && !core::InteiroDigitado(m_txtDias->text()))
        return void(recusa(QStringLiteral("Numero de dias para protesto Inválido !"), m_txtDias));
    if (m_chkJuros->isChecked() && !ehNumeroConfig(m_txtJuros->text()))
        return void(recusa(QStringLiteral("Taxa de Juros Inválida !"), m_txtJuros));
    // Runs last among the checks and has already told the user what is wrong, so no message is
    // added.
    if (!validaBanco())
        return;
    if (!GravaConfiguracaoBoleto())
        return;   // what was typed stays
    NovaConfiguracaoBoleto();
}

// Writes the form as one row and returns whether that worked. It expects the checks of
// cmdSalvar_Click to have passed. On false the caller keeps the form as typed.
bool FrmConfiguraBoleto::GravaConfiguracaoBoleto()
{
    // These copies without spaces serve only for measuring; the columns for both numbers receive
    // the text as typed. The convênio's length is stored, and a length of six also stores "1" or
    // "2" by the size of the nosso número. For example, convênio "123 456" gives 6, with nosso
    // número 12345 giving "1" and 123456 giving "2". A seven-digit convênio gives 7 and an empty
    // second value.
    const QString convenio = semBrancos(m_txtConvenio->text());
    const QString nossoNumero = semBrancos(m_txtNossoNumero->text());
    const QString dias = core::InteiroDigitado(m_txtDias->text()) ? m_txtDias->text().trimmed() : QStringLiteral("0");
    const bool protesto = m_chkProtesto->isChecked();
    const bool devolucao = m_chkDevolucao->isChecked();
    // One text per name in colunasConfig, in the same order. Nothing ties the two together but
    // position, so swapping two lines here would store each value in the other's column. Values of
    // unticked options are written as 0 or 0.00, not as whatever remains in the fields.
    const QString valores[] = {
        m_cbBanco->currentText(),
        m_txtCodBanco->text(),
        m_txtAgencia->text(),
        m_txtConta->text(),
        m_txtDigito->text(),
        m_txtCarteira->text(),
        m_txtPosto->text(),
        m_txtCodCedente->text(),
        QString::number(*core::InteiroDigitado(m_txtEmpresa->text())),
        m_txtNossoNumero->text(),
        m_txtEspecie->text(),
        m_txtAceite->text(),
        m_txtUsoBanco->text(),
        m_txtConvenio->text(),
        m_txtContrato->text(),
        m_txtVarCarteira->text(),
        QString::number(convenio.size()),
        convenio.size() == 6 ? (nossoNumero.size() > 5 ? QStringLiteral("2") : QStringLiteral("1")) : QString(),
        m_txtInstrucoes->text(),
        m_txtInstrucoes2->text(),
        m_txtCodEmpresaBanco->text(),
        m_chkMulta->isChecked() ? QStringLiteral("S") : QString(),
        m_chkMulta->isChecked() ? core::ValorParaSql(m_txtMulta->text()) : QStringLiteral("0.00"),
        m_chkJuros->isChecked() ? QStringLiteral("S") : QStringLiteral("N"),
        m_chkJuros->isChecked() ? core::ValorParaSql(m_txtJuros->text()) : QStringLiteral("0.00"),
        protesto ? QStringLiteral("S") : QStringLiteral("N"),
        protesto ? dias : QStringLiteral("0"),
        devolucao ? QStringLiteral("S") : QStringLiteral("N"),
        devolucao ? dias : QStringLiteral("0"),
        m_chkCalculoInstrucoes->isChecked() ? QStringLiteral("S") : QStringLiteral("N"),
    };
    const QStringList& colunas = colunasConfig();
    // Fills the list of pairs that the next update or insert takes its columns from. The list is
    // shared, so it is emptied first; otherwise pairs left by an earlier write would join this
    // one.
    const auto campos = [&] {
        core::LimpaCamposValores();
        // The limit is the number of columns, so valores must hold at least as many entries or the
        // loop would read past its end.
        for (qsizetype i = 0; i < colunas.size(); ++i)
            core::AdicionaCampoValor(colunas[i], valores[i]);
    };
    const QString digitado = m_txtCodigo->text().trimmed();
    const auto codigo = core::InteiroDigitado(digitado);
    // An update needs the code on screen to be the one that was loaded. After loading 7, saving
    // with 7 updates it, while changing the field to 8 makes an insert. Typing 7 without loading
    // it is an insert too.
    const bool edicao = codigo && !m_codigoCarregado.isEmpty() && m_codigoCarregado == QString::number(*codigo);
    QString gravado;
    const bool ok = core::ExecutaGravacao(this, [&] {
        if (edicao) {
            // The snapshot from the load goes along with the condition. Both concern the same row
            // because edicao is true only when codigo equals the loaded code.
            core::GravaEdicao(cxConfig(), TABELA_CONFIG, m_carregada, QStringLiteral("id = ?"), {*codigo}, [&] {
                campos();
                core::ExecutaUpdate(TABELA_CONFIG, QStringLiteral("id = ?"), {*codigo});
            });
            gravado = m_codigoCarregado;
        } else {
            gravado = core::GravaComNovoCodigo(
                cxConfig(), TABELA_CONFIG, COLUNA_ID,
                [&](const QString& novo) {
                    // Must come before the id is added: campos empties the list first and would
                    // throw the id away.
                    campos();
                    core::AdicionaCampoValor(COLUNA_ID, novo);
                    core::ExecutaInsert(TABELA_CONFIG);
                },
                registers::MantemCodigoDigitado(digitado, TABELA_CONFIG, COLUNA_ID));
        }
    });
    if (!ok)
        return false;
    platform::aviso(this,
                    edicao ? QStringLiteral("Registro alterado com sucesso ")
                           : QStringLiteral("Registro inserido com sucesso "),
                    platform::Icon::Information);
    // Compares the code the user saw with the one actually written. If no whole number was typed,
    // there is nothing to compare.
    if (codigo)
        registers::AvisaCodigoTrocado(this, QString::number(*codigo), gravado);
    return true;
}

// Deletes by marking: the row stays in the table with "E" in boleto_conf_status, and the load and
// the search filter it out. A blank code skips the question. The form is reset at the end in every
// case.
void FrmConfiguraBoleto::cmdExcluir_Click()
{
    const auto codigo = core::InteiroDigitado(m_txtCodigo->text());
    if (!m_txtCodigo->text().trimmed().isEmpty()
        && platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir essa configuração?"))) {
        // A code that is not a whole number names no row: nothing is written.
        const bool ok = !codigo || core::ExecutaGravacao(this, [&] {
            // Emptying the shared list leaves the status as the only column in the update. Pairs
            // left from a save would otherwise be written over this row.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("boleto_conf_status"), QStringLiteral("E"));
            core::ExecutaUpdate(TABELA_CONFIG, QStringLiteral("id = ?"), {*codigo});
        });
        // ok is also true when the code was not a whole number and nothing was written, so the
        // code is tested again before the deletion is announced.
        if (ok && codigo)
            platform::aviso(this, QStringLiteral("Configuração Excluída!"), platform::Icon::Information);
    }
    NovaConfiguracaoBoleto();
}

void FrmConfiguraBoleto::cmdConfigurarServidor_Click()
{
    const QString senha = shell::PedeSenha();
    // An empty password, whether nothing was typed or the request was dropped, ends here without
    // reaching the check. Only a confirmed master password opens the server form.
    if (senha.isEmpty() || !shell::ConfereSenhaMestra(senha))
        return;
    core::abreFormularioModal(QStringLiteral("FrmConfServidorBoleto"),
                              QStringLiteral("Configuração de Servidor de Boletos"), this);
}

void FrmConfiguraBoleto::cmdTaxaJuros_Click()
{
    // Starts from the rate now in the field, and the result is copied back only if the dialog was
    // accepted, so cancelling leaves the field unchanged.
    FrmTaxaJurosBoleto janela(m_txtJuros->text(), this);
    if (platform::interaction().runModal(&janela) == QDialog::Accepted)
        m_txtJuros->setText(janela.taxa());
}

// Adds this form's reactions to keys and focus changes of the four watched fields. Only typing
// keys on the bank combo are consumed; every other event goes on to the base class, so Enter both
// triggers the action here and keeps its usual effect.
bool FrmConfiguraBoleto::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_cbBanco && ev->type() == QEvent::KeyPress) {
        // Enter goes on to the field behaviour (next field); any key that
        // types is swallowed, so a bank is only chosen from the list.
        const auto* k = static_cast<QKeyEvent*>(ev);
        // Escape is let through so that it can still close the form from the bank list.
        if (!EnterNoEvento(ev) && core::codigoDaTecla(k) != 0 && k->key() != Qt::Key_Escape)
            return true;
    } else if (obj == m_txtEmpresa && EnterNoEvento(ev)) {
        mostraNomeEmpresa();
    } else if (obj == m_txtCodigo && EnterNoEvento(ev)) {
        // Enter on a blank code just moves on; loading it would bring up the message that no such
        // configuration exists.
        if (!m_txtCodigo->text().trimmed().isEmpty())
            CarregaConfiguracaoBoleto();
    } else if (obj == m_txtCodEmpresaBanco && ev->type() == QEvent::FocusOut) {
        const auto* f = static_cast<QFocusEvent*>(ev);
        // The focus also leaves the field when the user switches to another window. The code may
        // be half typed then, and filling it with zeros at that moment would get in the way of
        // typing the rest.
        if (f->reason() != Qt::ActiveWindowFocusReason && !core::paraUmaLista(f))
            txtCodEmpresaBanco_LostFocus();
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

// A key that the focused field does not use travels up to its parent, so F1, F2 and Escape work
// from the fields of the form. Keys not listed go to the base class.
void FrmConfiguraBoleto::keyPressEvent(QKeyEvent* ev)
{
    switch (ev->key()) {
    case Qt::Key_F1:
        return pesquisaEmpresa();
    case Qt::Key_F2:
        return pesquisaConfiguracao();
    case Qt::Key_Escape:
        close();
        return;
    default:
        FormularioProtegido::keyPressEvent(ev);
    }
}

// Asks for one interest rate, starting from the text it is given. The caller reads the result with
// taxa after the dialog was accepted; OK and Enter both pass through cmdOk_Click, so an accepted
// rate has been checked.
FrmTaxaJurosBoleto::FrmTaxaJurosBoleto(const QString& taxa, QWidget* parent)
    : QDialog(parent)
    , m_txtTaxa(nomeado(new QLineEdit(taxa), "txtTaxa"))
{
    setObjectName(QStringLiteral("FrmTaxaJurosBoleto"));
    setWindowTitle(QStringLiteral("Taxa de Juros"));
    m_txtTaxa->setMaxLength(12);
    auto* ok = nomeado(new QPushButton(QStringLiteral("OK")), "cmdOk");
    auto* cancela = nomeado(new QPushButton(QStringLiteral("Cancelar")), "cmdCancelar");
    // QDialog presses its default button on Enter, and an auto-default button can take that role.
    // Since Enter in the field already calls cmdOk_Click, leaving this on could run the
    // confirmation twice or press Cancelar.
    ok->setAutoDefault(false);
    cancela->setAutoDefault(false);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("%Juros ao dia:"), m_txtTaxa);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancela);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addLayout(botoes);
    core::ComportamentoCampo::Opcoes azul;
    azul.cores = core::ComportamentoCampo::Cores::AzulBranco;
    // Enter confirms in this dialog through returnPressed, so the usual jump to the next field is
    // switched off.
    azul.enterAvanca = false;
    core::ComportamentoCampo::aplica(m_txtTaxa, azul);
    connect(ok, &QPushButton::clicked, this, &FrmTaxaJurosBoleto::cmdOk_Click);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_txtTaxa, &QLineEdit::returnPressed, this, &FrmTaxaJurosBoleto::cmdOk_Click);
}

// Formats to two places on each call, as the load does for the stored rate, so both sources show
// the rate alike in the main form.
QString FrmTaxaJurosBoleto::taxa() const { return core::FormataNumero(m_txtTaxa->text().trimmed(), 2); }

void FrmTaxaJurosBoleto::cmdOk_Click()
{
    // A rejected text keeps the dialog open with the focus back in the field, so accept is reached
    // only with a number.
    if (!ehNumeroConfig(m_txtTaxa->text())) {
        platform::aviso(this, QStringLiteral("Taxa de Juros Inválida !"), platform::Icon::Information);
        m_txtTaxa->setFocus();
        return;
    }
    accept();
}

} // namespace finance::slips
