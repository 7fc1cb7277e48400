/*
 * Registers suppliers in FORNECEDORES and prints them, either as a list or as a detailed card
 * built from the boxes. MOSTRA_FORNECEDORES loads the supplier whose code is in the box, and
 * m_codigoCarregado with m_carregada keep what was read. CADASTRA_FORNECEDORES updates when the
 * box still holds that code and inserts otherwise; btnexcluir_Click acts on the loaded supplier
 * alone. Limpa_Forn returns the form to a new supplier with a proposed code. Field checks hang on
 * the event filter, which watches Enter and the loss of focus.
 */
#include "frmcadforn.h"

#include "agenda.h"
#include "novocodigo.h"
#include "operadoras.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/celular.h"
#include "core/codigos.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/conexao.h"
#include "widgets/datas.h"
#include "core/documentos.h"
#include "core/erros.h"
#include "core/estados.h"
#include "widgets/listas.h"
#include "core/filtros.h"
#include "core/gravavel.h"
#include "widgets/mascara.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "reports/engine/relatorio.h"
#include "schema/larguras.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace registers {
namespace {

using core::nomeado;
using platform::Icon;

core::Conexao& cxCadforn() { return core::CONEXAO_GERAL(); }

const QString TABELA_CADFORN = QStringLiteral("FORNECEDORES");
const QString MASCARA_CEP = QStringLiteral("##.###.###");
const QString MASCARA_TEL_CADFORN = QStringLiteral("(##)####-####");
const QString MASCARA_CNPJ_CADFORN = QStringLiteral("##.###.###/####-##");
const QString MASCARA_IE_CADFORN = QStringLiteral("###.###.###.###");
const QString MASCARA_DATA_CADFORN = QStringLiteral("##/##/####");
// What the CNPJ box shows with no digit typed: the mask with "_" in place of "#". It must follow a
// change of MASCARA_CNPJ_CADFORN, or an untouched box would be checked as if it held a number.
const QString CNPJ_INTOCADO = QStringLiteral("__.___.___/____-__");

QString mascaraCelular() { return QString::fromUtf16(core::MascaraCelular); }

QString hojeTextoCadforn() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

// The columns an edit compares with what it loaded (the status is set by the load itself).
const QStringList& colunasComparadasCadforn()
{
    // FORDTCAD belongs here although CADASTRA_FORNECEDORES writes it apart from its list of
    // values.
    static const QStringList c {
        QStringLiteral("FORNOM"),  QStringLiteral("FORFAN"),  QStringLiteral("FORDTCAD"), QStringLiteral("FOREND"),
        QStringLiteral("FORBAI"),  QStringLiteral("FORUF"),   QStringLiteral("FORCID"),   QStringLiteral("FORCEP"),
        QStringLiteral("FORTEL1"), QStringLiteral("FORFAX"),  QStringLiteral("FORTEL2"),  QStringLiteral("FOROPERADORA"),
        QStringLiteral("FORCNPJ"), QStringLiteral("FORIE"),   QStringLiteral("FORMAIL"),  QStringLiteral("FORSITE"),
        QStringLiteral("FORCONT"), QStringLiteral("FOROBS")};
    return c;
}

// The digits of a stored value, zeros on the left up to largura, in the mask;
// no digit leaves the box empty with its mask.
void mostraDigitos(core::MascaraEdit* caixa, const QString& mascara, const QString& valor, int largura)
{
    const QString d = core::Digitos(valor);
    // Done before the test for digits, so the previous supplier's number does not stay in the box
    // when this one has none.
    core::ReiniciaMascara(caixa, mascara);
    if (d.isEmpty())
        return;
    try {
        // Restores leading zeros: a FORCEP of 1310100 with largura 8 becomes 01310100, shown as
        // 01.310.100. Longer values are not cut by rightJustified; if the box refuses the text, it
        // goes back to the empty mask.
        caixa->setText(d.rightJustified(largura, u'0'));
    } catch (const core::Erro&) {
        core::ReiniciaMascara(caixa, mascara);
    }
}

void zerosParaVazio(core::MascaraEdit* caixa, const QString& zeros, const QString& mascara)
{
    // The comparison is with the formatted text. A stored 0 in FORCEP is padded to eight zeros,
    // reads 00.000.000 and so ends up as an empty box.
    if (caixa->text() == zeros)
        core::ReiniciaMascara(caixa, mascara);
}

std::optional<QDate> dataDaCaixa(const core::MascaraEdit* caixa)
{
    // An unfinished date, or an impossible one such as 31/02/2024, gives no value, and callers
    // decide what takes its place.
    const QDate d = QDate::fromString(caixa->text(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace

core::Registros ConsultaListaFornecedores()
{
    // There is no condition on FORSTATUS, so suppliers marked 'I' are listed as well.
    return cxCadforn().consulta(QStringLiteral(
        "SELECT FORCOD, FORNOM, FORMAIL, FORTEL1, FORTEL2 FROM FORNECEDORES ORDER BY FORNOM"));
}

reports::Relatorio RelatorioListaFornecedores(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActvFornecedor"));
    // The rows are moved in: the report takes them over from the parameter.
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = hojeTextoCadforn();
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        // Shades alternate rows: even line numbers get the grey background, odd ones white.
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
    });
    return r;
}

reports::Relatorio RelatorioFornecedorCompleto(const FichaFornecedor& ficha)
{
    reports::Relatorio r =
        reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("Activfornecedorcompleto"));
    // Writes one text into the report element of that name, so the names below must exist in the
    // layout.
    const auto poe = [&](const char* nome, const QString& texto) { r.elemento(QString::fromLatin1(nome)).texto = texto; };
    poe("fldFantasia", ficha.fantasia);
    poe("fldRazao", ficha.razao);
    poe("fldEndereco", ficha.endereco);
    poe("fldBairro", ficha.bairro);
    poe("fldCidade", ficha.cidade);
    poe("fldUF", ficha.uf);
    poe("fldCep", ficha.cep);
    poe("fldData", QStringLiteral("DAT. CAD.    ") + ficha.data);
    poe("fldTelefone", ficha.telefone);
    poe("fldFax", QStringLiteral("FAX : ") + ficha.fax);
    // Without a carrier the number stands alone, which avoids a leading space.
    poe("fldCelular", ficha.operadora.isEmpty() ? ficha.celular : ficha.operadora + u' ' + ficha.celular);
    poe("fldIE", ficha.ie);
    poe("fldCnpj", ficha.cnpj);
    poe("fldObs", ficha.obs);
    poe("fldEmail", ficha.email);
    poe("fldSite", ficha.site);
    poe("fldContato", ficha.contato);
    // linRegua1 to linRegua6 are hidden once there is a company name. A card without one keeps
    // them as the layout has them.
    if (!ficha.razao.isEmpty())
        for (int i = 1; i <= 6; ++i)
            r.elemento(QStringLiteral("linRegua%1").arg(i)).visivel = false;
    return r;
}

FrmCadForn::FrmCadForn(QWidget* parent)
    : FormularioProtegido(parent)
    , m_TxtCodFor(nomeado(new QLineEdit, "TxtCodFor"))
    , m_TxTForNom(nomeado(new QLineEdit, "TxTForNom"))
    , m_txtFant(nomeado(new QLineEdit, "txtFant"))
    , m_mskDtCad(nomeado(new core::MascaraEdit(MASCARA_DATA_CADFORN), "mskDtCad"))
    , m_TxTForEnd(nomeado(new QLineEdit, "TxTForEnd"))
    , m_TxtForBair(nomeado(new QLineEdit, "TxtForBair"))
    , m_TxtForUF(nomeado(new QComboBox, "TxtForUF"))
    , m_TxtForCid(nomeado(new QComboBox, "TxtForCid"))
    , m_MskForCep(nomeado(new core::MascaraEdit(MASCARA_CEP), "MskForCep"))
    , m_MskFortel(nomeado(new core::MascaraEdit(MASCARA_TEL_CADFORN), "MskFortel"))
    , m_MskForFax(nomeado(new core::MascaraEdit(MASCARA_TEL_CADFORN), "MskForFax"))
    , m_MskForCelVend(nomeado(new core::MascaraEdit(mascaraCelular()), "MskForCelVend"))
    , m_cmdOperadora(nomeado(new QComboBox, "cmdOperadora"))
    , m_MskForCNPJ(nomeado(new core::MascaraEdit(MASCARA_CNPJ_CADFORN), "MskForCNPJ"))
    , m_TxtForIE(nomeado(new core::MascaraEdit, "TxtForIE"))
    , m_TxtForEmail(nomeado(new QLineEdit, "TxtForEmail"))
    , m_txtSite(nomeado(new QLineEdit, "txtSite"))
    , m_txtConta(nomeado(new QLineEdit, "txtConta"))
    , m_TxtObs(nomeado(new QLineEdit, "TxtObs"))
    , m_dica(nomeado(new QLabel(QStringLiteral(
                         "F4 - Pesquisa Fornecedor por Razão Social    F9- Procura Fornecedor por Nome Fantasia")),
                     "lblDica"))
    , m_BTNNOVO(nomeado(new QPushButton(QStringLiteral("Novo")), "BTNNOVO"))
    , m_btnsalvar(nomeado(new QPushButton(QStringLiteral("Salvar")), "btnsalvar"))
    , m_btnexcluir(nomeado(new QPushButton(QStringLiteral("Excluir")), "btnexcluir"))
    , m_btnlistagem(nomeado(new QPushButton(QStringLiteral("Listagem")), "btnlistagem"))
    , m_relatdetalhado(nomeado(new QPushButton(QStringLiteral("Cadastro Detalhado")), "relatdetalhado"))
    , m_btnexit(nomeado(new QPushButton(QStringLiteral("Sair")), "btnexit"))
{
    setObjectName(QStringLiteral("FrmCadForn"));
    setWindowTitle(QStringLiteral("CADASTRO DE FORNECEDORES"));

    // Editable first, because the upper-casing further down needs the line edit that a combo box
    // has just in that state.
    for (QComboBox* c : {m_TxtForUF, m_TxtForCid, m_cmdOperadora})
        c->setEditable(true);
    m_TxtForUF->addItems(core::SiglasEstados());
    // Adding the states makes the combo box show the first one; a new supplier must start with
    // none.
    m_TxtForUF->setEditText(QString());

    auto* campos = new QGridLayout;
    int linha = 0;
    // Adds one grid row with a label and its field, plus a second pair when c2 is given, then
    // steps to the next row.
    const auto par = [&](const QString& rotulo, QWidget* c1, const QString& rotulo2 = {}, QWidget* c2 = nullptr) {
        campos->addWidget(new QLabel(rotulo), linha, 0);
        campos->addWidget(c1, linha, 1);
        if (c2) {
            campos->addWidget(new QLabel(rotulo2), linha, 2);
            campos->addWidget(c2, linha, 3);
        }
        ++linha;
    };
    par(QStringLiteral("Código"), m_TxtCodFor, QStringLiteral("Dt. Cadastro"), m_mskDtCad);
    par(QStringLiteral("Razão Social"), m_TxTForNom, QStringLiteral("Nome Fantasia"), m_txtFant);
    par(QStringLiteral("Endereço"), m_TxTForEnd, QStringLiteral("Bairro"), m_TxtForBair);
    par(QStringLiteral("UF"), m_TxtForUF, QStringLiteral("Cidade"), m_TxtForCid);
    par(QStringLiteral("CEP"), m_MskForCep, QStringLiteral("Telefone"), m_MskFortel);
    par(QStringLiteral("Telefone Fax"), m_MskForFax, QStringLiteral("Celular"), m_MskForCelVend);
    par(QStringLiteral("Operadora"), m_cmdOperadora, QStringLiteral("CNPJ"), m_MskForCNPJ);
    par(QStringLiteral("Inscrição Estadual"), m_TxtForIE, QStringLiteral("Email"), m_TxtForEmail);
    par(QStringLiteral("Site"), m_txtSite, QStringLiteral("Contato"), m_txtConta);
    par(QStringLiteral("Obs"), m_TxtObs);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_BTNNOVO, m_btnsalvar, m_btnexcluir, m_btnlistagem, m_relatdetalhado, m_btnexit}) {
        // Keeps Enter in a field from pressing a button when the form is a QDialog.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(m_dica);
    raiz->addLayout(botoes);

    // The order of entry, spelled out because it is not that of the constructor's widget list.
    // Form_Activate relies on the date box following the code box.
    const QList<QWidget*> ordem {m_TxtCodFor,   m_mskDtCad,      m_TxTForNom,    m_txtFant,     m_TxTForEnd,
                                 m_TxtForBair,  m_TxtForUF,      m_TxtForCid,    m_MskForCep,   m_MskFortel,
                                 m_MskForFax,   m_MskForCelVend, m_cmdOperadora, m_MskForCNPJ,  m_TxtForIE,
                                 m_TxtForEmail, m_txtSite,       m_txtConta,     m_TxtObs};
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    for (QLineEdit* c : {m_TxTForNom, m_txtFant, m_TxTForEnd, m_TxtForBair, m_txtConta, m_TxtObs})
        core::MaiusculasAoDigitar(c);
    for (QComboBox* c : {m_TxtForCid, m_TxtForUF})
        core::MaiusculasAoDigitar(c->lineEdit());

    using core::ComportamentoCampo;
    ComportamentoCampo::Opcoes semSelecao;
    semSelecao.selecionaTexto = false;
    semSelecao.cores = ComportamentoCampo::Cores::Nenhuma;
    // Copied once the colours are set, so the two sets of options differ in text selection alone.
    ComportamentoCampo::Opcoes comSelecao = semSelecao;
    comSelecao.selecionaTexto = true;
    for (QWidget* c : std::initializer_list<QWidget*> {m_TxtCodFor, m_txtFant, m_mskDtCad, m_MskForCep, m_MskFortel,
                                                       m_MskForFax, m_MskForCelVend, m_MskForCNPJ, m_TxtForIE,
                                                       m_cmdOperadora})
        ComportamentoCampo::aplica(c, comSelecao);
    for (QWidget* c : std::initializer_list<QWidget*> {m_TxTForNom, m_TxTForEnd, m_TxtForBair, m_TxtForUF,
                                                       m_TxtForCid, m_TxtForEmail, m_txtSite, m_txtConta})
        ComportamentoCampo::aplica(c, semSelecao);
    // Installed after the field behaviour, so they run before Enter moves on.
    for (QWidget* c : std::initializer_list<QWidget*> {m_TxtCodFor, m_TxTForNom, m_mskDtCad, m_MskForCNPJ})
        c->installEventFilter(this);

    // The state registration box can be listed here because a masked box is also a QLineEdit. The
    // three combo boxes are not, so they follow one by one.
    const std::pair<QLineEdit*, const char*> caixas[] = {
        {m_TxTForNom, "FORNOM"},    {m_txtFant, "FORFAN"},       {m_TxTForEnd, "FOREND"},
        {m_TxtForBair, "FORBAI"},   {m_TxtForEmail, "FORMAIL"},  {m_txtSite, "FORSITE"},
        {m_txtConta, "FORCONT"},    {m_TxtObs, "FOROBS"},        {m_TxtForIE, "FORIE"},
    };
    for (const auto& [caixa, coluna] : caixas)
        schema::LimitaLargura(caixa, TABELA_CADFORN, QString::fromLatin1(coluna));
    schema::LimitaLargura(m_TxtForCid, TABELA_CADFORN, QStringLiteral("FORCID"));
    schema::LimitaLargura(m_TxtForUF, TABELA_CADFORN, QStringLiteral("FORUF"));
    schema::LimitaLargura(m_cmdOperadora, TABELA_CADFORN, QStringLiteral("FOROPERADORA"));

    // Only attaches the helper; carrega fills it later through preenche.
    m_operadoras = ComboOperadora::aplica(m_cmdOperadora);

    connect(m_TxtCodFor, &QLineEdit::textChanged, this, [this](const QString& t) {
        // One character that is not a digit empties the whole box: "12a" becomes "", not "12".
        // Texts set by code pass here too. clear() raises the signal once more, with an empty text
        // on which the loop does nothing.
        for (QChar c : t)
            if (c < u'0' || c > u'9') {
                m_TxtCodFor->clear();
                return;
            }
    });
    // textActivated fires when the user picks an entry, not on setEditText, so MOSTRA_FORNECEDORES
    // has to load the cities itself.
    connect(m_TxtForUF, &QComboBox::textActivated, this, [this] { TxtForUF_Click(); });
    connect(m_BTNNOVO, &QPushButton::clicked, this, &FrmCadForn::BTNNOVO_Click);
    connect(m_btnsalvar, &QPushButton::clicked, this, &FrmCadForn::btnsalvar_Click);
    connect(m_btnexcluir, &QPushButton::clicked, this, &FrmCadForn::btnexcluir_Click);
    connect(m_btnlistagem, &QPushButton::clicked, this, &FrmCadForn::LISTAGEM_FORNECEDORES);
    connect(m_relatdetalhado, &QPushButton::clicked, this, &FrmCadForn::relatdetalhado_Click);
    connect(m_btnexit, &QPushButton::clicked, this, &FrmCadForn::btnexit_Click);

    protege(m_btnexcluir, QStringLiteral("CAPTION"));
    protege(m_btnlistagem, QStringLiteral("CAPTION"));
    protege(m_BTNNOVO, QStringLiteral("CAPTION"));
    protege(m_btnsalvar, QStringLiteral("CAPTION"));

    limpaCampos();
}

void FrmCadForn::carrega()
{
    // Just the exact value "S" enables the detailed report; an empty or lower-case setting leaves
    // the button off.
    m_relatdetalhado->setEnabled(core::LeConfigura(QStringLiteral("CONF_FORN_HABILITA_BOTAO_CADASTRO_DETALHADO"))
                                 == QLatin1String("S"));
    m_mskDtCad->setText(hojeTextoCadforn());
    Limpa_Forn();
    m_operadoras->preenche();
}

void FrmCadForn::showEvent(QShowEvent* ev)
{
    // The activation runs each time the form is shown, so a form opened again picks up a code
    // placed in carrega_cadastro meanwhile.
    FormularioProtegido::showEvent(ev);
    Form_Activate();
}

void FrmCadForn::Form_Activate()
{
    if (carrega_cadastro.isEmpty())
        return;
    m_TxtCodFor->setText(carrega_cadastro);
    // Used up at once, so the next showing does not load the same supplier again.
    carrega_cadastro.clear();
    // The focus is placed on the code box first so that focusNextChild has a known start and lands
    // on the date box.
    m_TxtCodFor->setFocus();
    MOSTRA_FORNECEDORES();
    focusNextChild();
}

void FrmCadForn::limpaCampos()
{
    for (QLineEdit* c : {m_TxtCodFor, m_TxTForNom, m_txtFant, m_TxTForEnd, m_TxtForBair, m_TxtForEmail, m_txtSite,
                         m_txtConta, m_TxtObs})
        c->clear();
    for (QComboBox* c : {m_TxtForUF, m_TxtForCid, m_cmdOperadora})
        c->setEditText(QString());
    core::ReiniciaMascara(m_MskForCep, MASCARA_CEP);
    core::ReiniciaMascara(m_MskFortel, MASCARA_TEL_CADFORN);
    core::ReiniciaMascara(m_MskForFax, MASCARA_TEL_CADFORN);
    core::ReiniciaMascara(m_MskForCNPJ, MASCARA_CNPJ_CADFORN);
    core::ReiniciaMascara(m_MskForCelVend, mascaraCelular());
    // No mask here, so the box can take a word such as "ISENTO" as well as digits.
    core::ReiniciaMascara(m_TxtForIE, QString());
    core::ReiniciaMascaraData(m_mskDtCad);
    m_mskDtCad->setText(hojeTextoCadforn());
    // Without a remembered code, a save inserts and a deletion does nothing. MOSTRA_FORNECEDORES
    // must therefore call this method before it stores the code it loads.
    m_codigoCarregado.clear();
    m_carregada = {};
}

void FrmCadForn::Limpa_Forn()
{
    limpaCampos();
    // The table name and the next code live in variables shared through core, so they are set
    // again at each new supplier.
    core::TABELA_CADASTRO() = TABELA_CADFORN;
    core::PROXIMO_CODIGO() = core::ProximoCodigo(QStringLiteral("FORCOD"), TABELA_CADFORN);
    // Shown but not remembered as loaded, so a save under this code is an insert.
    m_TxtCodFor->setText(core::PROXIMO_CODIGO());
    m_mskDtCad->setText(hojeTextoCadforn());
}

void FrmCadForn::BTNNOVO_Click() { Limpa_Forn(); }

void FrmCadForn::MOSTRA_FORNECEDORES()
{
    const QString codigo = m_TxtCodFor->text().trimmed();
    if (codigo.isEmpty())
        return;
    // A code that yields no number runs no query and has to end in the not-found branch below,
    // because *numero is read after it.
    const auto numero = core::InteiroDigitado(codigo);
    core::Registros r;
    if (numero)
        r = cxCadforn().consulta(QStringLiteral("SELECT * FROM FORNECEDORES WHERE FORCOD = ?"), {*numero});
    if (r.eof()) {
        Limpa_Forn();
        // Limpa_Forn has just put the proposed code in the box. The typed one goes back, so the
        // operator can register a supplier under the chosen number.
        m_TxtCodFor->setText(codigo);
        return;
    }
    // Deleting marks a supplier 'I' and keeps the row. Declining to bring it back leaves the row
    // as it is and gives an empty form with a new code.
    if (r.texto(QStringLiteral("FORSTATUS")) == QLatin1String("I")
        && !platform::perguntaSimNao(this, QStringLiteral("Este fornecedor foi excluido.\r\nDeseja ativar novamente?"),
                                     QStringLiteral("Atenção aviso de fornecedor inativo"))) {
        Limpa_Forn();
        return;
    }
    // Loading is a write as well: FORSTATUS becomes 'A' for whichever supplier is shown, not just
    // for one that was brought back.
    cxCadforn().executa(QStringLiteral("UPDATE FORNECEDORES SET FORSTATUS = 'A' WHERE FORCOD = ?"), {*numero});
    // Must come before the two members below are set, since it clears them too.
    limpaCampos();
    m_TxtCodFor->setText(codigo);
    m_codigoCarregado = codigo;
    // Taken from the row and not from the boxes, because the boxes change the values: they pad
    // zeros, apply masks and blank out zeros.
    m_carregada = core::ValoresDaLinha(r, colunasComparadasCadforn());
    const auto t = [&](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };

    m_txtFant->setText(t("FORFAN"));
    const std::optional<QDate> data = core::DataDoValor(r.campo(QStringLiteral("FORDTCAD")));
    // limpaCampos has put today in the box. It is emptied again so that a supplier without a valid
    // stored date does not seem registered today.
    core::ReiniciaMascaraData(m_mskDtCad);
    if (data && data->isValid())
        m_mskDtCad->setText(data->toString(QStringLiteral("dd/MM/yyyy")));
    m_TxTForNom->setText(t("FORNOM"));
    m_TxTForEnd->setText(t("FOREND"));
    m_TxtForBair->setText(t("FORBAI"));
    m_TxtForUF->setEditText(t("FORUF"));
    // Loads the cities of the state just set. The city is written after it because this call works
    // on the same combo box.
    TxtForUF_Click();
    m_TxtForCid->setEditText(t("FORCID"));
    mostraDigitos(m_MskForCep, MASCARA_CEP, t("FORCEP"), 8);
    mostraDigitos(m_MskFortel, MASCARA_TEL_CADFORN, t("FORTEL1"), 10);
    mostraDigitos(m_MskForFax, MASCARA_TEL_CADFORN, t("FORFAX"), 10);
    core::ReiniciaMascara(m_MskForCelVend, mascaraCelular());
    // The mobile number has its own formatting in core instead of zero padding. A number that
    // cannot be shown leaves the empty mask.
    try {
        m_MskForCelVend->setText(core::CelularParaExibir(t("FORTEL2")));
    } catch (const core::Erro&) {
        core::ReiniciaMascara(m_MskForCelVend, mascaraCelular());
    }
    mostraDigitos(m_MskForCNPJ, MASCARA_CNPJ_CADFORN, t("FORCNPJ"), 14);
    const QString ie = core::Digitos(t("FORIE"));
    if (t("FORIE").trimmed().compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0) {
        // An exempt supplier keeps the word: it has no digits to show in the mask.
        core::ReiniciaMascara(m_TxtForIE, QString());
        m_TxtForIE->setText(QStringLiteral("ISENTO"));
    } else if (ie.isEmpty()) {
        // With nothing stored, the box offers the mask for twelve digits.
        core::ReiniciaMascara(m_TxtForIE, MASCARA_IE_CADFORN);
    } else {
        // With digits stored, the mask is off and the separators are part of the text. Numbers
        // under nine digits are padded first: 12345678 becomes 012345678.
        core::ReiniciaMascara(m_TxtForIE, QString());
        m_TxtForIE->setText(core::FormataArroba(ie.rightJustified(9, u'0'), QStringLiteral("@@@.@@@.@@@.@@@")));
    }
    m_txtConta->setText(t("FORCONT"));
    m_TxtForEmail->setText(t("FORMAIL"));
    m_txtSite->setText(t("FORSITE"));
    m_TxtObs->setText(t("FOROBS"));
    // Runs after the boxes are filled, because it compares the padded and formatted texts.
    zerosParaVazio(m_MskForCep, QStringLiteral("00.000.000"), MASCARA_CEP);
    zerosParaVazio(m_MskFortel, QStringLiteral("(00)0000-0000"), MASCARA_TEL_CADFORN);
    zerosParaVazio(m_MskForFax, QStringLiteral("(00)0000-0000"), MASCARA_TEL_CADFORN);
    zerosParaVazio(m_MskForCNPJ, QStringLiteral("00.000.000/0000-00"), MASCARA_CNPJ_CADFORN);
    zerosParaVazio(m_TxtForIE, QStringLiteral("000.000.000.000"), MASCARA_IE_CADFORN);
    m_cmdOperadora->setEditText(t("FOROPERADORA"));
}

bool FrmCadForn::CADASTRA_FORNECEDORES()
{
    const QString codigo = m_TxtCodFor->text().trimmed();
    // Typing another code over a loaded supplier makes this an insert, so the loaded row is not
    // changed under a different number.
    const bool edicao = !m_codigoCarregado.isEmpty() && m_codigoCarregado == codigo;
    const std::optional<QDate> data = dataDaCaixa(m_mskDtCad);
    // An invalid date becomes today. The column gets year-month-day, while the box shows day
    // first.
    const QString dataSql = (data ? *data : platform::hoje()).toString(QStringLiteral("yyyy-MM-dd"));
    // Every value bound as typed (texts trimmed, the carrier as shown, the
    // state registration without "_"), each checked against its column first.
    const std::pair<const char*, QString> valores[] = {
        {"FORNOM", m_TxTForNom->text().trimmed()},
        {"FORFAN", m_txtFant->text().trimmed()},
        {"FOREND", m_TxTForEnd->text().trimmed()},
        {"FORBAI", m_TxtForBair->text().trimmed()},
        {"FORUF", m_TxtForUF->currentText().trimmed()},
        {"FORCID", m_TxtForCid->currentText().trimmed()},
        {"FORCEP", m_MskForCep->text().trimmed()},
        {"FORTEL1", m_MskFortel->text().trimmed()},
        {"FORFAX", m_MskForFax->text().trimmed()},
        {"FORTEL2", m_MskForCelVend->text().trimmed()},
        {"FOROPERADORA", m_cmdOperadora->currentText()},
        {"FORCNPJ", m_MskForCNPJ->text().trimmed()},
        {"FORIE", QString(m_TxtForIE->text()).remove(u'_')},
        {"FORMAIL", m_TxtForEmail->text().trimmed()},
        {"FORSITE", m_txtSite->text().trimmed()},
        {"FORCONT", m_txtConta->text().trimmed()},
        {"FOROBS", m_TxtObs->text().trimmed()},
    };
    // The names used when a value is refused. The columns must be the ones in valores, since valor
    // looks them up there.
    static const std::pair<const char*, const char16_t*> rotulos[] = {
        {"FORNOM", u"Razão Social"}, {"FORFAN", u"Nome Fantasia"}, {"FOREND", u"Endereço"},
        {"FORBAI", u"Bairro"},       {"FORUF", u"UF"},             {"FORCID", u"Cidade"},
        {"FORCEP", u"CEP"},          {"FORTEL1", u"Telefone"},     {"FORFAX", u"Telefone Fax"},
        {"FORTEL2", u"Celular"},     {"FOROPERADORA", u"Operadora"}, {"FORCNPJ", u"CNPJ"},
        {"FORIE", u"Inscrição Estadual"}, {"FORMAIL", u"Email"},   {"FORSITE", u"Site"},
        {"FORCONT", u"Contato"},     {"FOROBS", u"Obs"},
    };
    // Both lists are filled in the same pass and stay parallel: entry i of dados belongs to column
    // i, which is what the placeholders below depend on.
    QStringList colunas;
    QVariantList dados;
    for (const auto& [coluna, valor] : valores) {
        colunas << QString::fromLatin1(coluna);
        dados << valor;
    }
    // The column must be present: indexOf gives -1 for an unknown name, and at(-1) is out of
    // range.
    const auto valor = [&](const char* coluna) { return dados.at(colunas.indexOf(QString::fromLatin1(coluna))).toString(); };
    // Built from the values that go to the table, so the agenda entry and the supplier row carry
    // the same texts.
    const ContatoAgenda contato {valor("FORFAN"), valor("FORTEL1"), valor("FORFAX"),
                                 valor("FORTEL2"), valor("FORCID"), valor("FOREND")};
    QString gravado;
    const bool gravou = core::ExecutaGravacao(this, [&] {
        // Checked before the transaction is opened, so a text that does not fit is refused with
        // nothing written.
        for (const auto& [coluna, rotulo] : rotulos)
            core::VerificaValorGravavel(TABELA_CADFORN, QString::fromLatin1(coluna), valor(coluna), QString::fromUtf16(rotulo));
        core::Transacao t(cxCadforn());
        if (edicao) {
            // The values remembered at loading go along, so the update can be held against them
            // before the lambda runs it.
            core::GravaEdicao(cxCadforn(), TABELA_CADFORN, m_carregada, QStringLiteral("FORCOD = ?"), {codigo}, [&] {
                QStringList pares;
                for (const QString& c : colunas)
                    pares << c + QStringLiteral(" = ?");
                // The bound values follow the text of the statement: the 17 columns of valores,
                // then the date, then the code for the condition.
                cxCadforn().executa(QStringLiteral("UPDATE FORNECEDORES SET %1, FORDTCAD = ?, FORSTATUS = 'A' WHERE FORCOD = ?")
                                 .arg(pares.join(QStringLiteral(", "))),
                             QVariantList(dados) << dataSql << codigo);
                // Written over the same connection before the commit, so supplier and agenda entry
                // are saved together.
                RegistraAgenda(cxCadforn(), OrigemContato::Fornecedor, contato);
            });
            gravado = codigo;
        } else {
            // only the row needs the new code: no table lock, the typed code
            // kept while no row holds it and no other workstation is saving it
            gravado = core::InsereComCodigoProposto(
                cxCadforn(), TABELA_CADFORN, QStringLiteral("FORCOD"), codigo,
                [&](const QString& novo) {
                    QString marcas;
                    // One marker for each column, each with its comma. The statement adds one
                    // before them for the code and one after for the date: 1 + 17 + 1 = 19
                    // markers, matching novo, dados and dataSql.
                    for (int i = 0; i < colunas.size(); ++i)
                        marcas += QStringLiteral("?, ");
                    cxCadforn().executa(QStringLiteral("INSERT INTO FORNECEDORES (FORCOD, %1, FORDTCAD, FORSTATUS) "
                                                "VALUES (?, %2?, 'A')")
                                     .arg(colunas.join(QStringLiteral(", ")), marcas),
                                 QVariantList {novo} << dados << dataSql);
                    RegistraAgenda(cxCadforn(), OrigemContato::Fornecedor, contato);
                });
        }
        t.commit();
    });
    // A refused save returns before the form is cleared, so what was typed stays.
    if (!gravou)
        return false;
    // Given the typed and the stored code, which can differ on an insert. It has to come before
    // Limpa_Forn, which puts a new code in the box.
    AvisaCodigoTrocado(this, codigo, gravado);
    Limpa_Forn();
    return true;
}

void FrmCadForn::btnsalvar_Click()
{
    if (m_txtFant->text().trimmed().isEmpty() || m_TxTForNom->text().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("Favor digitar a razão social e o nome fantasia"), Icon::Critical);
        m_txtFant->setFocus();
        return;
    }
    const QString cnpj = m_MskForCNPJ->text();
    const auto numeroCodigo = core::InteiroDigitado(m_TxtCodFor->text());
    // An untouched or blank box is not looked up; otherwise two suppliers without a CNPJ would
    // count as duplicates.
    if (cnpj != CNPJ_INTOCADO && !cnpj.trimmed().isEmpty()) {
        const core::Registros r =
            cxCadforn().consulta(QStringLiteral("SELECT FORCOD, FORCNPJ FROM FORNECEDORES WHERE FORCNPJ = ?"), {cnpj});
        // The supplier's own row does not block its save, which is why the codes are compared.
        // When the code box holds no number, a match counts as belonging to someone else.
        if (!r.eof() && r.texto(1) == cnpj && (!numeroCodigo || r.campo(0).toLongLong() != *numeroCodigo)) {
            platform::aviso(this, QStringLiteral("CNPJ ou CGC pertence a outro cadastro,inclusão não permitida."),
                            Icon::Critical, QStringLiteral("Erro duplicidade de CNPJ"));
            return;
        }
    }
    if (m_TxtCodFor->text().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral(" Falta código de Fornecedor."), Icon::Critical,
                        QStringLiteral("Atenção!... Aviso de Erro"));
        return;
    }
    // The box is corrected as well, so the operator sees the date that will be stored before
    // answering the question.
    if (!dataDaCaixa(m_mskDtCad)) {
        core::ReiniciaMascaraData(m_mskDtCad);
        m_mskDtCad->setText(hojeTextoCadforn());
    }
    // The count affects just the wording of the question. Whether the save updates or inserts is
    // decided in CADASTRA_FORNECEDORES by the loaded code.
    const QString existe = numeroCodigo
        ? core::BuscaCampo(QStringLiteral("forcod"), QStringLiteral("count(*) as contagem"),
                           QStringLiteral("fornecedores"), QString::number(*numeroCodigo), false)
        : QStringLiteral("0");
    const QString pergunta = existe.toLongLong() > 0 ? QStringLiteral("Deseja salvar as alteraçãoes feitas ?.")
                                                     : QStringLiteral("Deseja salvar esse fornecedor ?");
    if (platform::perguntaSimNao(this, pergunta, QStringLiteral("Atenção")))
        CADASTRA_FORNECEDORES();
}

void FrmCadForn::btnexcluir_Click()
{
    const QString codigo = m_TxtCodFor->text().trimmed();
    // Only the supplier loaded into the form is deleted.
    if (!core::InteiroDigitado(codigo) || m_codigoCarregado.isEmpty() || m_codigoCarregado != codigo)
        return;
    // No is passed as the button, unlike in the other questions of this form.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir este fornecedor?."),
                                  QStringLiteral("Atenção!...Aviso de Exclusão."), platform::Button::No,
                                  Icon::Information))
        return;
    // The row stays and is marked 'I', which lets MOSTRA_FORNECEDORES offer to activate it again.
    cxCadforn().executa(QStringLiteral("UPDATE FORNECEDORES SET FORSTATUS = 'I' WHERE FORCOD = ?"), {codigo});
    Limpa_Forn();
}

void FrmCadForn::btnexit_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"),
                                 QStringLiteral("Atenção...!")))
        close();
}

void FrmCadForn::LISTAGEM_FORNECEDORES()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    core::Registros linhas;
    try {
        linhas = ConsultaListaFornecedores();
    } catch (...) {
        // Override cursors stack up, so the failing path has to take its own off too before the
        // error goes on, or the wait cursor would remain.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Tested after the cursor is back to normal, so the message does not appear under a wait
    // cursor.
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Não há informações para este solicitado."), Icon::Information,
                        QStringLiteral("Aviso.."));
        return;
    }
    RelatorioListaFornecedores(std::move(linhas)).visualiza(this);
}

FichaFornecedor FrmCadForn::ficha() const
{
    // Read from the boxes and not from the table, so the card prints changes that have not been
    // saved.
    FichaFornecedor f;
    f.fantasia = m_txtFant->text();
    f.razao = m_TxTForNom->text();
    f.endereco = m_TxTForEnd->text();
    f.bairro = m_TxtForBair->text();
    f.cidade = m_TxtForCid->currentText();
    f.uf = m_TxtForUF->currentText();
    f.cep = m_MskForCep->text();
    // An unfinished or invalid date prints as blank instead of as a half-filled mask.
    f.data = dataDaCaixa(m_mskDtCad) ? m_mskDtCad->text() : QString();
    f.telefone = m_MskFortel->text();
    // An untouched fax box gives empty text, leaving just the "FAX : " prefix on the card.
    f.fax = m_MskForFax->text() == m_MskForFax->textoVazio() ? QString() : m_MskForFax->text();
    f.operadora = m_cmdOperadora->currentText();
    f.celular = m_MskForCelVend->text();
    f.ie = m_TxtForIE->text();
    f.cnpj = m_MskForCNPJ->text();
    f.obs = m_TxtObs->text();
    f.email = m_TxtForEmail->text();
    f.site = m_txtSite->text();
    f.contato = m_txtConta->text();
    return f;
}

void FrmCadForn::relatdetalhado_Click() { RelatorioFornecedorCompleto(ficha()).visualiza(this); }

void FrmCadForn::TxtCodFor_LostFocus() { MOSTRA_FORNECEDORES(); }

void FrmCadForn::MskForCNPJ_LostFocus()
{
    const QString cnpj = m_MskForCNPJ->text();
    // The CNPJ is optional, so a box with no digit typed may be left freely.
    if (cnpj == CNPJ_INTOCADO)
        return;
    if (!core::ValidaCnpj(core::Digitos(cnpj))) {
        platform::aviso(this, QStringLiteral("N.º de CNPJ ou CGC inválido, tente novamente."), Icon::Critical,
                        QStringLiteral("Erro de CNPJ/CGC "));
        // Sends the operator back to the box, which can be left again once the number is valid or
        // fully erased.
        m_MskForCNPJ->setFocus();
    }
}

void FrmCadForn::TxTForNom_Enter()
{
    // Saves typing the same name twice, as btnsalvar_Click demands both. A trade name already
    // present is kept.
    if (m_txtFant->text().isEmpty())
        m_txtFant->setText(m_TxTForNom->text());
}

void FrmCadForn::mskDtCad_Enter() { core::ValidaCampoData(m_mskDtCad, QStringLiteral("N")); }

void FrmCadForn::TxtForUF_Click()
{
    // Works from the text in the box, so it serves a picked state as well as one set by
    // MOSTRA_FORNECEDORES.
    core::CarregaCidadesDoEstado(m_TxtForCid, m_TxtForUF->currentText().trimmed());
}

void FrmCadForn::carregaPesquisa(const QString& codigo)
{
    // An empty result from the search empties the code box and loads nothing; the other boxes keep
    // their contents.
    m_TxtCodFor->setText(codigo);
    if (!codigo.isEmpty())
        MOSTRA_FORNECEDORES();
}

void FrmCadForn::pesquisaF4() { carregaPesquisa(core::PesquisaFornecedorRazao()); }

void FrmCadForn::pesquisaF9() { carregaPesquisa(core::PesquisaFornecedorFantasia()); }

bool FrmCadForn::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The key is not consumed: after these steps it goes on, so the field behaviour can
            // still move the focus.
            if (obj == m_TxTForNom)
                TxTForNom_Enter();
            else if (obj == m_mskDtCad)
                mskDtCad_Enter();
        }
    } else if (ev->type() == QEvent::FocusOut) {
        const auto* f = static_cast<QFocusEvent*>(ev);
        if (!core::paraUmaLista(f)) {
            if (obj == m_TxtCodFor)
                TxtCodFor_LostFocus();
            else if (obj == m_MskForCNPJ && f->reason() != Qt::ActiveWindowFocusReason
                     && f->reason() != Qt::PopupFocusReason)
                MskForCNPJ_LostFocus();
        }
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void FrmCadForn::keyPressEvent(QKeyEvent* ev)
{
    // The handled keys return without reaching the base class. Escape thus goes through the
    // question in btnexit_Click, and answering no keeps the form open.
    switch (ev->key()) {
    case Qt::Key_F4:
        pesquisaF4();
        return;
    case Qt::Key_F9:
        pesquisaF9();
        return;
    case Qt::Key_Escape:
        btnexit_Click();
        return;
    default:
        FormularioProtegido::keyPressEvent(ev);
    }
}

} // namespace registers
