/*
 * Keeps the product register: one form loads, edits, inserts, marks as deleted, lists and searches
 * rows of PRODUTOS, with a taxation page beside it. Limpa_Prod empties the form, MOSTRA_produtos
 * fills it from a row and INCLUIR_PRODUTOS writes it back. What a save does depends on three
 * pieces of state: m_codigoCarregado decides between update and insert, m_carregada holds the row
 * as it was read, and m_codigoProposto tells a number the form offered from one the operator
 * typed. Limpa_Prod resets all three, so they must be set after it. eventFilter routes keys and
 * focus changes of the child controls to these methods.
 */
#include "frmprodutos.h"

#include "completacampo.h"
#include "listaprodutos.h"
#include "precos.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "widgets/camposformulario.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "registers/novocodigo.h"
#include "schema/larguras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace products {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

core::Conexao& cxProdutos() { return core::CONEXAO_GERAL(); }

const QString& atencaoProdutos()
{
    static const QString t = QStringLiteral("Atenção");
    return t;
}

const QString& TABELA_PRODUTOS()
{
    static const QString t = QStringLiteral("PRODUTOS");
    return t;
}

const QString& CODIGO()
{
    static const QString c = QStringLiteral("PROD_CODIGO");
    return c;
}

const QString& TITULO()
{
    static const QString t = QStringLiteral("CADASTROS DE PRODUTOS");
    return t;
}

// The columns a save writes (the code aside): an edit compares them with what
// it loaded, so a change made meanwhile by another workstation is not overwritten.
const QStringList& colunasGravadas()
{
    static const QStringList c {
        QStringLiteral("PROD_EAN"), QStringLiteral("PROD_NOME"), QStringLiteral("PROD_DTCAD"),
        QStringLiteral("PROD_UNIDADE"), QStringLiteral("PROD_PRECOCUSTO"), QStringLiteral("PROD_MARGEM"),
        QStringLiteral("PROD_PRECOVENDA"), QStringLiteral("PROD_FORNECEDORES"), QStringLiteral("PROD_SETOR"),
        QStringLiteral("PROD_ARMARIO"), QStringLiteral("PROD_PRATELEIRA"), QStringLiteral("PROD_ESPACO"),
        QStringLiteral("PROD_ESTOQUE"), QStringLiteral("PROD_ESTOQUEMINIMO"), QStringLiteral("PROD_OBSERVACAO"),
        QStringLiteral("PROD_NCM"), QStringLiteral("PROD_CFOP"), QStringLiteral("PROD_CFOPFORA"),
        QStringLiteral("PROD_REGIME"), QStringLiteral("PROD_STATUS"), QStringLiteral("PROD_UTIL_NOTA"),
        QStringLiteral("PROD_SERVICO"), QStringLiteral("PROD_OUTRO"), QStringLiteral("prodcst"),
        QStringLiteral("PROD_TRIB_ICMS"), QStringLiteral("PROD_TRIB_IPI"), QStringLiteral("PROD_TRIB_ISSQN"),
        QStringLiteral("PROD_CATEGORIA"), QStringLiteral("PROD_ORIGEM"), QStringLiteral("PROD_TRIB_SAT"),
    };
    return c;
}

bool ehNumero(const QString& t) { return core::Decimal::ehNumero(t); }

// NoInsert keeps typed text out of the item list. With editavel false the combo has no edit line,
// so only listed items can be chosen and setEditText has no effect on it.
QComboBox* lista(const char* nome, bool editavel = true)
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(editavel);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A number text with a decimal comma as a prompt answer gives.
std::optional<core::Decimal> numeroDigitado(const std::optional<QString>& resposta)
{
    // A cancelled prompt and a text that is no number both come back empty, so the callers that
    // loop on this treat the two alike.
    if (!resposta)
        return std::nullopt;
    return core::Decimal::le(*resposta);
}

// "Valor invalido. Deseja verificar ?"
bool querVerificar(QWidget* janela)
{
    // True means the caller should ask for the value again; what a No means is left to the caller,
    // which may cancel the calculation or go on without the value.
    return platform::interaction().show(janela, {atencaoProdutos(), QStringLiteral("Valor invalido. Deseja verificar ?"),
                                                 Icon::Question, {Button::Yes, Button::No}, Button::Yes})
        == Button::Yes;
}

std::optional<QString> pergunta(QWidget* janela, const QString& titulo, const QString& texto, const QString& padrao)
{
    return platform::interaction().input(janela, {titulo, texto, padrao, false});
}

} // namespace

// The text of the refusal that INCLUIR_PRODUTOS raises when a code the operator typed already
// belongs to a product.
QString MensagemCodigoOcupado(const QString& codigo)
{
    return QStringLiteral("O código %1 já está cadastrado em outro produto; o produto não foi gravado.")
        .arg(codigo.trimmed());
}

core::Registros ConsultaListagemProdutos(bool todos)
{
    // The status is tested for NULL as well, because in SQL NULL <> 'E' is not true and products
    // without a status would drop out of the listing. The stock test keeps negative balances and
    // leaves out a NULL one.
    return cxProdutos().consulta(QStringLiteral("SELECT * FROM PRODUTOS WHERE ")
                         + (todos ? QString() : QStringLiteral("PROD_ESTOQUE <> 0 AND "))
                         + QStringLiteral("(PROD_STATUS IS NULL OR PROD_STATUS <> 'E') ORDER BY PROD_NOME"));
}

// Takes the rows by value and moves them into the report, so a caller that is done with them
// passes them with std::move. The issue date is overwritten with the day of printing.
reports::Relatorio RelatorioProdutos(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("products"), QStringLiteral("ActvProdutos"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    return r;
}

// Creates the controls, lays out the three pages and only then wires them up. Widths, completion
// and connections need the controls to exist, and the event filters at the end need them to be
// inside the form, since findChildren walks the parent tree.
FrmProdutos::FrmProdutos(QWidget* parent)
    : FormularioProtegido(parent)
    , m_SSTab1(nomeado(new QTabWidget, "SSTab1"))
    , m_TXTCODPRO(nomeado(new QLineEdit, "TXTCODPRO"))
    , m_TXTDSCPRO(nomeado(new QLineEdit, "TXTDSCPRO"))
    , m_TXTEAN(nomeado(new QLineEdit, "TXTEAN"))
    , m_mskDtCad(nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "mskDtCad"))
    , m_CMBUNIDADE(lista("CMBUNIDADE"))
    , m_TXTPCUSTO(nomeado(new QLineEdit, "TXTPCUSTO"))
    , m_txtLucro(nomeado(new QLineEdit, "txtLucro"))
    , m_TXTPVENDA(nomeado(new QLineEdit, "TXTPVENDA"))
    , m_cmdcalculacusto(nomeado(new QPushButton(QStringLiteral("Calcula Custo")), "cmdcalculacusto"))
    , m_CMBFORNECEDORES(lista("CMBFORNECEDORES"))
    , m_TxtSaldo(nomeado(new QLineEdit, "TxtSaldo"))
    , m_TXTESTOQUEMINIMO(nomeado(new QLineEdit, "TXTESTOQUEMINIMO"))
    , m_txtSetor(nomeado(new QLineEdit, "txtSetor"))
    , m_txtarmario(nomeado(new QLineEdit, "txtarmario"))
    , m_txtprateleira(nomeado(new QLineEdit, "txtprateleira"))
    , m_txtespaco(nomeado(new QLineEdit, "txtespaco"))
    , m_TxtObs(nomeado(new QLineEdit, "TxtObs"))
    , m_CHKUTILNOTA(nomeado(new QCheckBox(QStringLiteral("NFE")), "CHKUTILNOTA"))
    , m_chkservico(nomeado(new QCheckBox(QStringLiteral("SERVICO")), "chkservico"))
    , m_chkoutro(nomeado(new QCheckBox(QStringLiteral("OUTRO")), "chkoutro"))
    , m_btnNovo(nomeado(new QPushButton(QStringLiteral("F1 - Novo")), "btnNovo"))
    , m_btnSalvar(nomeado(new QPushButton(QStringLiteral("F2 - Salvar")), "btnSalvar"))
    , m_btnExcluir(nomeado(new QPushButton(QStringLiteral("Excluir")), "btnExcluir"))
    , m_btnrelprod(nomeado(new QPushButton(QStringLiteral("Listagem")), "btnrelprod"))
    , m_cmdForn(nomeado(new QPushButton(QStringLiteral("Fornecedor")), "cmdForn"))
    , m_btnExit(nomeado(new QPushButton(QStringLiteral("Sair")), "btnExit"))
    , m_TXTBUSCA(nomeado(new QLineEdit, "TXTBUSCA"))
    , m_chkcrescente(nomeado(new QCheckBox(QStringLiteral("Crescente")), "chkcrescente"))
    , m_chkdecrescente(nomeado(new QCheckBox(QStringLiteral("Decrescente")), "chkdecrescente"))
    , m_chkExcluido(nomeado(new QCheckBox(QStringLiteral("Excluido")), "chkExcluido"))
    , m_GRIDPRODUTOS(nomeado(new core::Grade, "GRIDPRODUTOS"))
    , m_txtncm(nomeado(new QLineEdit, "txtncm"))
    , m_cmdVoltar(nomeado(new QPushButton(QStringLiteral("F3 - Voltar p/ Cadastro")), "cmdVoltar"))
    , m_MSKNCM(nomeado(new QLineEdit, "MSKNCM"))
    , m_txtcfop(nomeado(new QLineEdit, "txtcfop"))
    , m_txtcfopfora(nomeado(new QLineEdit, "txtcfopfora"))
    , m_cmbregime(lista("cmbregime", false))
    , m_cmbcst(lista("cmbcst"))
    , m_CMBTRIBICMS(lista("CMBTRIBICMS"))
    , m_cmbTribIPI(lista("cmbTribIPI"))
    , m_cmbtribissqn(lista("cmbtribissqn"))
    , m_CMBCATEGORIA(lista("CMBCATEGORIA"))
    , m_cmbOrigemMercadoria(lista("cmbOrigemMercadoria"))
    , m_cmbTribSat(lista("cmbTribSat"))
    , m_cmbGenSped(lista("cmbGenSped", false))
{
    setObjectName(QStringLiteral("FrmProdutos"));
    setWindowTitle(TITULO());
    // The empty first item lets the regime stand for no choice; MOSTRA_produtos relies on it being
    // at index 0.
    m_cmbregime->addItems({QString(), QStringLiteral("Tributação Normal"), QStringLiteral("Simples Nacional")});

    // --- first tab: the register -------------------------------------------------
    auto* cadastro = new QWidget;
    auto* campos = new QGridLayout;
    int linha = 0;
    // Puts a label in the given column and its control in the next one, on the row that linha
    // holds at the time of the call, so ++linha moves the calls after it down. The product name
    // with a span of 3 fills columns 1 to 3, and the unit label follows in column 4.
    const auto rotulo = [&](const QString& texto, QWidget* w, int coluna, int colunas = 1) {
        campos->addWidget(new QLabel(texto), linha, coluna);
        campos->addWidget(w, linha, coluna + 1, 1, colunas);
    };
    rotulo(QStringLiteral("*Código"), m_TXTCODPRO, 0);
    rotulo(QStringLiteral("EAN"), m_TXTEAN, 2);
    rotulo(QStringLiteral("*Dt. Cadastro"), m_mskDtCad, 4);
    ++linha;
    // The name takes the width of three boxes.
    rotulo(QStringLiteral("*Produto / Serviço"), m_TXTDSCPRO, 0, 3);
    rotulo(QStringLiteral("*Unidade"), m_CMBUNIDADE, 4);
    ++linha;
    rotulo(QStringLiteral("*Preço de custo"), m_TXTPCUSTO, 0);
    rotulo(QStringLiteral("% Lucro"), m_txtLucro, 2);
    rotulo(QStringLiteral("*Preço de venda"), m_TXTPVENDA, 4);
    campos->addWidget(m_cmdcalculacusto, linha, 6);
    ++linha;
    rotulo(QStringLiteral("*Fornecedor"), m_CMBFORNECEDORES, 0);
    rotulo(QStringLiteral("Estoque"), m_TxtSaldo, 2);
    rotulo(QStringLiteral("Est. Minimo"), m_TXTESTOQUEMINIMO, 4);
    ++linha;
    rotulo(QStringLiteral("Setor"), m_txtSetor, 0);
    rotulo(QStringLiteral("Armario"), m_txtarmario, 2);
    rotulo(QStringLiteral("Prateleira"), m_txtprateleira, 4);
    rotulo(QStringLiteral("Espaço"), m_txtespaco, 6);
    ++linha;
    rotulo(QStringLiteral("Observação"), m_TxtObs, 0);
    auto* tipo = nomeado(new QGroupBox(QStringLiteral("Tipo")), "frameTipo");
    auto* tipos = new QHBoxLayout(tipo);
    for (QCheckBox* c : {m_CHKUTILNOTA, m_chkservico, m_chkoutro})
        tipos->addWidget(c);
    campos->addWidget(tipo, linha, 2, 1, 4);

    auto* acoes = nomeado(new QGroupBox(QStringLiteral("Ações")), "frameAcoes");
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_btnNovo, m_btnSalvar, m_btnExcluir, m_btnrelprod, m_cmdForn, m_btnExit}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    for (QPushButton* b : {m_cmdcalculacusto, m_cmdVoltar})
        b->setAutoDefault(false);
    auto* acoesLayout = new QVBoxLayout(acoes);
    acoesLayout->addLayout(botoes);
    acoesLayout->addWidget(new QLabel(QStringLiteral("* CAMPOS DE PREENCHIMENTO OBRIGATÓRIO")));

    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("BUSCAR")));
    busca->addWidget(m_TXTBUSCA, 1);
    busca->addWidget(new QLabel(QStringLiteral("ORDENAR:")));
    busca->addWidget(m_chkcrescente);
    busca->addWidget(m_chkdecrescente);
    busca->addWidget(m_chkExcluido);

    auto* cadastroLayout = new QVBoxLayout(cadastro);
    cadastroLayout->addLayout(campos);
    cadastroLayout->addWidget(new QLabel(QStringLiteral(
        "F3 - Pesquisa produto   F4 - Fornecedor por nome fantasia   F5 - Fornecedor por razão social")));
    cadastroLayout->addWidget(acoes);
    cadastroLayout->addLayout(busca);
    cadastroLayout->addWidget(m_GRIDPRODUTOS, 1);

    // --- second tab: data for the NF-e (hidden), third tab: taxation -------------------
    auto* dadosNfe = new QWidget;
    auto* tributacao = new QWidget;
    montaAbasTributacao(dadosNfe, tributacao);

    m_SSTab1->addTab(cadastro, QStringLiteral("Cadastro"));
    m_SSTab1->addTab(dadosNfe, QStringLiteral("Dados para NF-e"));
    m_SSTab1->addTab(tributacao, QStringLiteral("Tributação"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(m_SSTab1);

    // --- behaviour ---------------------------------------------------------------------
    for (QLineEdit* c : {m_TXTCODPRO, m_TXTDSCPRO, m_txtSetor, m_txtarmario, m_txtprateleira, m_txtespaco, m_TXTBUSCA})
        core::MaiusculasAoDigitar(c);
    using core::ComportamentoCampo;
    for (QWidget* c : std::initializer_list<QWidget*> {
             m_TXTDSCPRO, m_TXTEAN, m_mskDtCad, m_CMBUNIDADE, m_TXTPCUSTO, m_txtLucro, m_TXTPVENDA,
             m_CMBFORNECEDORES, m_TxtSaldo, m_TXTESTOQUEMINIMO, m_txtSetor, m_txtarmario, m_txtprateleira,
             m_txtespaco, m_MSKNCM, m_txtcfop, m_txtcfopfora})
        ComportamentoCampo::aplica(c);
    // These four boxes do not take Enter as a move to the next field. For the code, the remarks
    // and txtncm, eventFilter gives Enter an action of its own.
    ComportamentoCampo::Opcoes semEnter;
    semEnter.enterAvanca = false;
    for (QWidget* c : std::initializer_list<QWidget*> {m_TXTCODPRO, m_TxtObs, m_txtncm, m_TXTBUSCA})
        ComportamentoCampo::aplica(c, semEnter);

    // The location boxes share one flag, handed over by address, so setting m_suprimeCompletamento
    // acts on the completion of all four.
    CompletaCampo::liga(m_txtSetor, TABELA_PRODUTOS(), QStringLiteral("PROD_SETOR"), &m_suprimeCompletamento);
    CompletaCampo::liga(m_txtarmario, TABELA_PRODUTOS(), QStringLiteral("PROD_ARMARIO"), &m_suprimeCompletamento);
    CompletaCampo::liga(m_txtprateleira, TABELA_PRODUTOS(), QStringLiteral("PROD_PRATELEIRA"), &m_suprimeCompletamento,
                        false);
    CompletaCampo::liga(m_txtespaco, TABELA_PRODUTOS(), QStringLiteral("PROD_ESPACO"), &m_suprimeCompletamento);

    // Every box that writes a column takes the column's declared width.
    const std::pair<QLineEdit*, const char*> caixas[] = {
        {m_TXTCODPRO, "PROD_CODIGO"},  {m_TXTEAN, "PROD_EAN"},         {m_TXTDSCPRO, "PROD_NOME"},
        {m_txtSetor, "PROD_SETOR"},    {m_txtarmario, "PROD_ARMARIO"}, {m_txtprateleira, "PROD_PRATELEIRA"},
        {m_txtespaco, "PROD_ESPACO"},  {m_TxtObs, "PROD_OBSERVACAO"},  {m_MSKNCM, "PROD_NCM"},
        {m_txtcfop, "PROD_CFOP"},      {m_txtcfopfora, "PROD_CFOPFORA"}, {m_txtncm, "PROD_NCM"},
    };
    for (const auto& [caixa, coluna] : caixas)
        schema::LimitaLargura(caixa, TABELA_PRODUTOS(), QString::fromLatin1(coluna));
    const std::pair<QComboBox*, const char*> listas[] = {
        {m_CMBUNIDADE, "PROD_UNIDADE"},     {m_CMBFORNECEDORES, "PROD_FORNECEDORES"}, {m_cmbcst, "prodcst"},
        {m_CMBTRIBICMS, "PROD_TRIB_ICMS"},  {m_cmbTribIPI, "PROD_TRIB_IPI"},  {m_cmbtribissqn, "PROD_TRIB_ISSQN"},
        {m_CMBCATEGORIA, "PROD_CATEGORIA"}, {m_cmbOrigemMercadoria, "PROD_ORIGEM"},
    };
    for (const auto& [caixa, coluna] : listas)
        schema::LimitaLargura(caixa, TABELA_PRODUTOS(), QString::fromLatin1(coluna));

    m_chkcrescente->setChecked(true);
    // Type and order boxes are wired to clicked and not to toggled: marcaTipo, ordemClicada and
    // mostraProduto set boxes from code, which does not emit clicked and so cannot call the
    // handlers again.
    connect(m_CHKUTILNOTA, &QCheckBox::clicked, this, [this] { marcaTipo(m_CHKUTILNOTA); });
    connect(m_chkservico, &QCheckBox::clicked, this, [this] { marcaTipo(m_chkservico); });
    connect(m_chkoutro, &QCheckBox::clicked, this, [this] { marcaTipo(m_chkoutro); });
    connect(m_chkcrescente, &QCheckBox::clicked, this, [this] { ordemClicada(true); });
    connect(m_chkdecrescente, &QCheckBox::clicked, this, [this] { ordemClicada(false); });
    // textChanged also fires when code sets the text, and TXTBUSCA_Change depends on that after it
    // has cleaned the box.
    connect(m_TXTBUSCA, &QLineEdit::textChanged, this, [this] { TXTBUSCA_Change(); });
    connect(m_btnNovo, &QPushButton::clicked, this, &FrmProdutos::btnNovo_Click);
    connect(m_btnSalvar, &QPushButton::clicked, this, &FrmProdutos::INCLUIR_PRODUTOS);
    connect(m_btnExcluir, &QPushButton::clicked, this, &FrmProdutos::btnExcluir_Click);
    connect(m_btnrelprod, &QPushButton::clicked, this, &FrmProdutos::btnrelprod_Click);
    connect(m_cmdForn, &QPushButton::clicked, this, &FrmProdutos::cmdForn_Click);
    connect(m_cmdcalculacusto, &QPushButton::clicked, this, &FrmProdutos::cmdcalculacusto_Click);
    connect(m_btnExit, &QPushButton::clicked, this, &QDialog::close);
    connect(m_cmdVoltar, &QPushButton::clicked, this, &FrmProdutos::cmdVoltar_Click);
    ligaAbasTributacao();

    protege(m_btnNovo, QStringLiteral("CAPTION"));
    protege(m_btnSalvar, QStringLiteral("CAPTION"));
    protege(m_btnExcluir, QStringLiteral("CAPTION"));
    protege(m_btnrelprod, QStringLiteral("CAPTION"));
    protege(m_cmdForn, QStringLiteral("CAPTION"));

    // The form sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Double clicks on the grid arrive at its viewport, which eventFilter compares against.
    m_GRIDPRODUTOS->viewport()->installEventFilter(this);
    MontaGridProdutos(m_GRIDPRODUTOS);
    // The page is hidden and not removed, so the taxation page keeps index 2, the number
    // eventFilter switches to from the remarks box.
    m_SSTab1->setTabVisible(1, false);
}

// The number of decimals for prices, asked for anew on each use, so cost, price and listing follow
// the setting in force at that moment.
int FrmProdutos::casas() const { return CasasDoProgramaConfigurado(); }

// Limpa_Prod must come first, because it empties the code box and drops the proposal that propoe
// then sets. The two list loaders near the end keep the text of their combos, so the "UN" it put
// in the unit box survives them.
void FrmProdutos::carrega()
{
    Limpa_Prod();
    MontaGridTributacoes();
    CarregaEmpresas();
    propoe(core::PrimeiroCodigoLivre(TABELA_PRODUTOS(), CODIGO()));
    montaELista();
    CarregaFornecedoresProduto();
    AtualizaListaUnidades();
    // The cost calculation is offered only when the setting holds exactly "S";
    // cmdcalculacusto_Click checks the button state again itself.
    m_cmdcalculacusto->setEnabled(core::LeConfigura(QStringLiteral("CONF_HABILITA_CALCULA_CUSTO"))
                                  == QLatin1String("S"));
    m_SSTab1->setCurrentIndex(0);
    core::TituloComEmpresa(this);
}

void FrmProdutos::changeEvent(QEvent* ev)
{
    // Qt sends this event when the window loses activation as well as when it gains it, hence the
    // isActiveWindow test. The title is left alone until the form has loaded.
    if (ev->type() == QEvent::ActivationChange && isActiveWindow() && carregado())
        core::TituloComEmpresa(this);
    FormularioProtegido::changeEvent(ev);
}

// Shows a code and remembers that the form offered it. On saving, an offered code that has been
// taken meanwhile is replaced by a free one, whereas a typed one is refused.
void FrmProdutos::propoe(const QString& codigo)
{
    m_TXTCODPRO->setText(codigo);
    m_codigoProposto = codigo;
}

// Looks for a free code counting from 1. The answer holds only for the moment of the query, so
// saving checks the code again inside its transaction.
QString FrmProdutos::proximoCodigoLivre() const { return core::ProximoCodigoLivreAPartir(TABELA_PRODUTOS(), CODIGO(), 1); }

// Rebuilds the headings and lists the products in the order the two order boxes show. The search
// text is not consulted, so a search in progress gives way to the full list.
void FrmProdutos::montaELista()
{
    MontaGridProdutos(m_GRIDPRODUTOS);
    ListaProdutos(m_GRIDPRODUTOS, m_chkcrescente->isChecked(), casas());
}

// Brings the form to the state of a new product with no code. Afterwards no product counts as
// loaded, so a save would insert. Callers that still need the code or the proposal must copy them
// before this call, as MOSTRA_produtos and preencheNovoProduto do.
void FrmProdutos::Limpa_Prod()
{
    const QString zero = core::Decimal(0).formata(casas(), false);
    for (QLineEdit* c : {m_TXTCODPRO, m_TXTEAN, m_TXTDSCPRO, m_txtSetor, m_txtarmario, m_txtprateleira, m_txtespaco,
                         m_TxtObs, m_txtncm, m_MSKNCM, m_txtcfop, m_txtcfopfora})
        c->clear();
    m_mskDtCad->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    // The unit and the numeric boxes get usable defaults instead of blanks, with the prices at
    // zero in the configured decimals. INCLUIR_PRODUTOS refuses a zero cost or price, so these two
    // have to be filled in before a save.
    m_CMBUNIDADE->setEditText(QStringLiteral("UN"));
    m_TXTPCUSTO->setText(zero);
    m_TXTPVENDA->setText(zero);
    m_txtLucro->setText(QStringLiteral("0"));
    m_CMBFORNECEDORES->setEditText(QString());
    m_TxtSaldo->setText(QStringLiteral("0"));
    m_TXTESTOQUEMINIMO->setText(QStringLiteral("0"));
    // One type must be chosen for a save to pass, and NFE is the preset one.
    m_CHKUTILNOTA->setChecked(true);
    m_chkservico->setChecked(false);
    m_chkoutro->setChecked(false);
    // The taxation tabs: the company-row fields and grid of the emptied code,
    // the product's tax boxes, and fresh lists (the firm box keeps its text).
    LimpaCamposIcms();
    CarregaTributacoesProduto();
    for (QComboBox* c : {m_cmbcst, m_CMBTRIBICMS, m_cmbTribIPI, m_cmbtribissqn, m_CMBCATEGORIA,
                         m_cmbOrigemMercadoria, m_cmbTribSat}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    CarregaCategorias();
    CarregaListasCst();
    ListaNaturezasReceita();
    CarregaCapitulosNcm();
    MontaGridRegras();
    m_SSTab1->setTabVisible(1, false);
    // Forgetting the loaded code and its row is what turns the next save from an update into an
    // insert; clearing the boxes alone would not do it.
    m_codigoProposto.clear();
    m_codigoCarregado.clear();
    m_carregada = {};
}

// Takes the boxes as they stand, without trimming or checking; the caller does both. The NCM comes
// from MSKNCM, not from txtncm, which mostraProduto only fills as a second view.
Produto FrmProdutos::produto() const
{
    Produto p;
    p.codigo = m_TXTCODPRO->text();
    p.ean = m_TXTEAN->text();
    p.nome = m_TXTDSCPRO->text();
    p.dataCadastro = m_mskDtCad->text();
    p.unidade = m_CMBUNIDADE->currentText();
    p.custo = m_TXTPCUSTO->text();
    p.margem = m_txtLucro->text();
    p.venda = m_TXTPVENDA->text();
    p.fornecedor = m_CMBFORNECEDORES->currentText();
    p.setor = m_txtSetor->text();
    p.armario = m_txtarmario->text();
    p.prateleira = m_txtprateleira->text();
    p.espaco = m_txtespaco->text();
    p.estoque = m_TxtSaldo->text();
    p.estoqueMinimo = m_TXTESTOQUEMINIMO->text();
    p.observacao = m_TxtObs->text();
    p.ncm = m_MSKNCM->text();
    p.cfop = m_txtcfop->text();
    p.cfopFora = m_txtcfopfora->text();
    p.regime = m_cmbregime->currentText();
    p.utilNota = m_CHKUTILNOTA->isChecked();
    p.servico = m_chkservico->isChecked();
    p.outro = m_chkoutro->isChecked();
    p.cst = m_cmbcst->currentText();
    p.tribIcms = m_CMBTRIBICMS->currentText();
    p.tribIpi = m_cmbTribIPI->currentText();
    p.tribIssqn = m_cmbtribissqn->currentText();
    p.categoria = m_CMBCATEGORIA->currentText();
    p.origem = m_cmbOrigemMercadoria->currentText();
    p.tribSat = m_cmbTribSat->currentText();
    return p;
}

// The reverse of produto with one exception: the regime is not put on the screen. INCLUIR_PRODUTOS
// makes up for that when an edited product is saved.
void FrmProdutos::mostraProduto(const Produto& p)
{
    m_TXTCODPRO->setText(p.codigo);
    m_TXTEAN->setText(p.ean);
    m_TXTDSCPRO->setText(p.nome);
    m_mskDtCad->setText(p.dataCadastro);
    m_CMBUNIDADE->setEditText(p.unidade);
    m_TXTPCUSTO->setText(p.custo);
    m_txtLucro->setText(p.margem);
    m_TXTPVENDA->setText(p.venda);
    m_CMBFORNECEDORES->setEditText(p.fornecedor);
    m_txtSetor->setText(p.setor);
    m_txtarmario->setText(p.armario);
    m_txtprateleira->setText(p.prateleira);
    m_txtespaco->setText(p.espaco);
    m_TxtSaldo->setText(p.estoque);
    m_TXTESTOQUEMINIMO->setText(p.estoqueMinimo);
    m_TxtObs->setText(p.observacao);
    m_MSKNCM->setText(p.ncm);
    m_txtncm->setText(p.ncm);
    m_txtcfop->setText(p.cfop);
    m_txtcfopfora->setText(p.cfopFora);
    m_CHKUTILNOTA->setChecked(p.utilNota);
    m_chkservico->setChecked(p.servico);
    m_chkoutro->setChecked(p.outro);
    m_cmbcst->setEditText(p.cst);
    m_CMBTRIBICMS->setEditText(p.tribIcms);
    m_cmbTribIPI->setEditText(p.tribIpi);
    m_cmbtribissqn->setEditText(p.tribIssqn);
    m_CMBCATEGORIA->setEditText(p.categoria);
    m_cmbOrigemMercadoria->setEditText(p.origem);
    m_cmbTribSat->setEditText(p.tribSat);
}

// Opens the form on a product another part of the program has prepared, as a new one. Loading has
// to be finished first, or carrega would run later and wipe what is filled in here.
void FrmProdutos::preencheNovoProduto(const Produto& p)
{
    garanteCarregado();
    // Copied before Limpa_Prod erases it; the comparison at the end needs it.
    const QString proposto = m_codigoProposto;
    Limpa_Prod();
    // Blank values get the defaults of an empty form, since mostraProduto would otherwise write
    // the blanks over what Limpa_Prod has just set. Values the caller did give are kept as they
    // are.
    Produto novo = p;
    if (novo.dataCadastro.isEmpty())
        novo.dataCadastro = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    if (novo.unidade.isEmpty())
        novo.unidade = QStringLiteral("UN");
    for (QString* v : {&novo.custo, &novo.venda})
        if (v->isEmpty())
            *v = core::Decimal(0).formata(casas(), false);
    for (QString* v : {&novo.margem, &novo.estoque, &novo.estoqueMinimo})
        if (v->isEmpty())
            *v = QStringLiteral("0");
    mostraProduto(novo);
    // The free number the caller took counts as this form's proposal.
    if (novo.codigo.trimmed() == proposto || novo.codigo.trimmed() == proximoCodigoLivre())
        m_codigoProposto = novo.codigo.trimmed();
}

// Makes the three boxes exclude each other when one is ticked. Unticking the current one is
// allowed and leaves none, a state INCLUIR_PRODUTOS refuses.
void FrmProdutos::marcaTipo(QCheckBox* marcada)
{
    if (!marcada->isChecked())
        return;
    for (QCheckBox* c : {m_CHKUTILNOTA, m_chkservico, m_chkoutro})
        if (c != marcada)
            c->setChecked(false);
}

// The page is brought forward before the focus is set, because a box on a hidden page cannot take
// it. The result is false whatever the arguments; the save discards it through void and uses the
// call as its way out.
bool FrmProdutos::recusa(const QString& texto, QWidget* foco, bool erro, const QString& titulo)
{
    platform::aviso(this, texto, erro ? Icon::Critical : Icon::Information, titulo.isEmpty() ? atencaoProdutos() : titulo);
    m_SSTab1->setCurrentIndex(0);
    if (foco)
        foco->setFocus();
    return false;
}

void FrmProdutos::btnNovo_Click()
{
    // The order matters: clearing also empties the proposal, so the new code has to be offered
    // afterwards.
    Limpa_Prod();
    propoe(proximoCodigoLivre());
    m_TXTCODPRO->setFocus();
}

// Runs in stages: checks the boxes and stops at the first refusal, decides between edit and
// insert, asks for confirmation on an edit, then writes product, company tax row and tax rules in
// one transaction. Messages and the cleared form come only after the write has succeeded.
void FrmProdutos::INCLUIR_PRODUTOS()
{
    // Stock figures that are no number become 0 instead of stopping the save. This also catches
    // text such as "abc", which eventFilter leaves in the box when the focus moves on.
    for (QLineEdit* c : {m_TXTESTOQUEMINIMO, m_TxtSaldo})
        if (!ehNumero(c->text()))
            c->setText(QStringLiteral("0"));
    if (m_TXTCODPRO->text().trimmed().isEmpty()) {
        const bool gera = platform::interaction().show(
                              this, {atencaoProdutos(), QStringLiteral("Código do produto não preenchido, deseja gerar um código ?"),
                                     Icon::Question, {Button::Yes, Button::No}, Button::No})
            == Button::Yes;
        if (!gera)
            return void(recusa(QStringLiteral("Verifique o código"), m_TXTCODPRO));
        // A code generated here counts as a proposal, so if another workstation takes it before
        // the write, a further free one is used.
        propoe(proximoCodigoLivre());
    }
    if (m_TXTDSCPRO->text().trimmed().isEmpty())
        return void(recusa(QStringLiteral("Descrição não preenchida, verifique"), m_TXTDSCPRO));
    if (!core::LeData(m_mskDtCad->text()))
        return void(recusa(QStringLiteral("Data de cadastro invalida, verifique"), m_mskDtCad));
    if (m_CMBUNIDADE->currentText().trimmed().isEmpty())
        return void(recusa(QStringLiteral("Unidade não preenchida, verifique"), m_CMBUNIDADE));
    // The value is empty when the text is no number, which has to be tested before ehZero can be
    // asked. Both cases get the same refusal.
    const auto custo = core::Decimal::le(m_TXTPCUSTO->text());
    if (!custo || custo->ehZero())
        return void(recusa(QStringLiteral("Preço de custo invalido, verifique"), m_TXTPCUSTO));
    const auto venda = core::Decimal::le(m_TXTPVENDA->text());
    if (!venda || venda->ehZero())
        return void(recusa(QStringLiteral("Preço de venda invalido, verifique"), m_TXTPVENDA));
    // The margin is worked out again from the two prices just checked, so a typed margin that no
    // longer matches them is not stored.
    m_txtLucro->setText(MargemGravada(m_TXTPCUSTO->text(), m_TXTPVENDA->text()));
    if (m_CMBFORNECEDORES->currentText().trimmed().isEmpty())
        return void(recusa(QStringLiteral("Forncedor não preenchida, verifique"), m_CMBFORNECEDORES));
    if (!m_CHKUTILNOTA->isChecked() && !m_chkservico->isChecked() && !m_chkoutro->isChecked())
        return void(recusa(QStringLiteral("SELECIONE SE O PRODUTO É DE NFE, SERVICO OU OUTRO."), m_CHKUTILNOTA, true,
                           QStringLiteral("ATENÇÃO")));

    // The copy is taken after the code and margin have been settled above; anything the boxes
    // change to later is not part of this save.
    Produto p = produto();
    const QString codigo = core::maiusculas(p.codigo.trimmed());
    // Only the product this form loaded is changed; any other code is a new
    // product, which only ever inserts.
    const bool edicao = !m_codigoCarregado.isEmpty()
        && m_codigoCarregado.compare(p.codigo.trimmed(), Qt::CaseInsensitive) == 0;
    // The regime is never shown on loading, and a CST the list does not hold
    // cannot be: a box the operator left as loaded keeps the stored value.
    if (edicao) {
        // Example: the row holds "Simples Nacional" and the regime box was left blank on loading.
        // Still blank now, it gives back "Simples Nacional"; if the operator picked "Tributação
        // Normal", the texts differ and the pick is written.
        if (p.regime == m_regimeCstMostrados.regime)
            p.regime = m_regimeCstGravados.regime;
        if (p.cst == m_regimeCstMostrados.cst)
            p.cst = m_regimeCstGravados.cst;
    }
    if (edicao) {
        const bool salva = platform::interaction().show(this, {atencaoProdutos(), QStringLiteral("Deseja salvar as alterações?"),
                                                               Icon::Information, {Button::Yes, Button::No},
                                                               Button::No})
            == Button::Yes;
        if (!salva) {
            platform::aviso(this, QStringLiteral("O produto não sofreu alterações."), Icon::Information, atencaoProdutos());
            return;
        }
    }
    const QString proposto = m_codigoProposto;
    // The comparison is with the code as it stands in the box, so an operator who overwrites the
    // offered number with another loses the right to automatic renumbering.
    const bool foiProposto = !proposto.isEmpty() && proposto == p.codigo.trimmed();
    // Settles the code for an insert. With atual set, the check reads FOR UPDATE, which locks what
    // it reads until the transaction ends. A free code is used as it is; a taken one raises the
    // refusal if it was typed, or gives way to the next free number if the form had offered it.
    const auto escolhe = [&](core::Conexao& c, bool atual) -> QString {
        const bool livre = c.consulta(QStringLiteral("SELECT PROD_CODIGO FROM PRODUTOS WHERE PROD_CODIGO = ?")
                                          + (atual ? QStringLiteral(" FOR UPDATE") : QString()),
                                      {codigo})
                               .eof();
        if (livre)
            return codigo;
        if (!foiProposto)
            throw core::ErroValorRecusado(MensagemCodigoOcupado(codigo));
        return proximoCodigoLivre();
    };
    // The company row's checks come before anything is written; a refused
    // one skips only that row. The rule list is the grid's.
    std::optional<TributacaoEmpresa> empresa = tributacaoDaTela(codigo);
    // Rules and company data are read from the screen before the transaction opens, so the writing
    // below works from values and not from controls.
    const QList<RegraProduto> regras = regrasDaGrade();
    std::optional<GravacaoEmpresa> gravacaoEmpresa;
    // Stays equal to codigo for an edit; an insert replaces it with the number that was really
    // used, and the company row and the rules must go under that one.
    QString gravado = codigo;
    const int d = casas();
    // The field list that AdicionaCampoValor fills and the insert or update consumes is shared by
    // the whole program, so leftovers of an earlier use are dropped before this one starts.
    core::LimpaCamposValores();
    const bool gravou = core::ExecutaGravacao(this, [&] {
        // The commit is the last step, so the product, its company row and its rules are stored
        // together or not at all. An exception on the way leaves the block before reaching it.
        core::Transacao t(cxProdutos());
        if (edicao) {
            // The row is found by the code as it was loaded, while the code written is the
            // upper-case one: a product loaded as "ab1" is looked up by "ab1" and stored as "AB1".
            // m_carregada goes along as the values the row is compared with.
            core::GravaEdicao(cxProdutos(), TABELA_PRODUTOS(), m_carregada, QStringLiteral("PROD_CODIGO = ?"), {m_codigoCarregado},
                              [&] {
                                  core::AdicionaCampoValor(CODIGO(), codigo, QStringLiteral("Código"));
                                  MontaCamposProduto(p, d);
                                  core::ExecutaUpdate(TABELA_PRODUTOS(), QStringLiteral("PROD_CODIGO = ?"),
                                                      {m_codigoCarregado});
                              });
        } else {
            gravado = core::GravaComNovoCodigo(
                cxProdutos(), TABELA_PRODUTOS(), CODIGO(),
                [&](const QString& novo) {
                    // The code comes in as a parameter and not from codigo, because the insert may
                    // be made under the number escolhe picked.
                    core::AdicionaCampoValor(CODIGO(), novo, QStringLiteral("Código"));
                    MontaCamposProduto(p, d);
                    core::ExecutaInsert(TABELA_PRODUTOS());
                },
                escolhe);
        }
        if (empresa) {
            // Overwrites the code that tributacaoDaTela was given, which would be wrong if the
            // insert had moved to another number.
            empresa->COD_PROD = gravado;
            gravacaoEmpresa = GravaTributacaoEmpresa(cxProdutos(), *empresa);
        }
        GravaRegrasProduto(cxProdutos(), gravado, regras);
        t.commit();
    });
    // The form stays as it is after a failed save, with the loaded code and row still remembered,
    // so the operator can correct the entry and save again as the same edit or insert.
    if (!gravou)
        return;
    if (gravacaoEmpresa)
        avisaGravacaoEmpresa(*gravacaoEmpresa);
    if (edicao) {
        platform::aviso(this, QStringLiteral("Produto alterado com sucesso."), Icon::None);
    } else {
        // Gets both the code asked for and the one stored, so the operator can learn of a change
        // of number before the success message.
        registers::AvisaCodigoTrocado(this, codigo, gravado);
        platform::aviso(this, QStringLiteral("Produto incluso com sucesso."), Icon::Information, atencaoProdutos());
    }
    // Clears first and offers the next code last, because clearing drops the proposal. The search
    // for a free code now already sees the product just stored.
    Limpa_Prod();
    montaELista();
    propoe(proximoCodigoLivre());
}

// Loads the product whose code is in the box. A code without a row leaves an empty form with that
// code, ready for an insert; a product marked as deleted is loaded only if the operator agrees to
// bring it back.
void FrmProdutos::MOSTRA_produtos()
{
    garanteCarregado();
    montaELista();
    // The code and, just below, the proposal are copied because each branch calls Limpa_Prod,
    // which empties both.
    const QString codigo = m_TXTCODPRO->text().trimmed();
    core::Registros r = cxProdutos().consulta(QStringLiteral("SELECT * FROM PRODUTOS WHERE PROD_CODIGO = ?"), {codigo});
    const QString proposto = m_codigoProposto;
    if (r.eof()) {
        Limpa_Prod();
        m_TXTCODPRO->setText(codigo);
        // Pressing Enter on an offered number that has no product yet must not turn it into a
        // typed one. If "57" was proposed and nothing is found, it stays a proposal and may still
        // be renumbered on saving.
        if (codigo == proposto)
            m_codigoProposto = proposto;
        return;
    }
    if (r.texto(QStringLiteral("PROD_STATUS")) == QLatin1String("E")) {
        const bool reativa = platform::interaction().show(
                                 this, {atencaoProdutos(), QStringLiteral("Esse produto foi excluido, Deseja reativalo ?"),
                                        Icon::Question, {Button::Yes, Button::No}, Button::No})
            == Button::Yes;
        if (!reativa) {
            Limpa_Prod();
            return;
        }
        // Written at once, not on the next save. The row is then read again so that m_carregada
        // holds the new status; PROD_STATUS is among the compared columns, and the old 'E' would
        // look like a change by another workstation.
        cxProdutos().executa(QStringLiteral("UPDATE PRODUTOS SET PROD_STATUS = 'C' WHERE PROD_CODIGO = ?"), {codigo});
        r = cxProdutos().consulta(QStringLiteral("SELECT * FROM PRODUTOS WHERE PROD_CODIGO = ?"), {codigo});
        if (r.eof()) {
            Limpa_Prod();
            return;
        }
    }
    // Empties the form only now, with the row in hand, so nothing of the product shown before
    // remains in boxes that are not filled below.
    Limpa_Prod();
    const auto t = [&r](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };
    // A null or unreadable number counts as 0, so the price formatting and the margin have a value
    // to work with.
    const auto num = [&r](const char* coluna) {
        return core::NumeroDoValor(r.campo(QString::fromLatin1(coluna))).value_or(core::Decimal(0));
    };
    const auto sn = [&t](const char* coluna) { return t(coluna) == QLatin1String("S"); };
    Produto p;
    p.codigo = codigo;
    p.ean = t("PROD_EAN");
    p.nome = t("PROD_NOME");
    const QVariant data = r.campo(QStringLiteral("PROD_DTCAD"));
    // A missing or invalid date shows as today, which keeps the date check of the save from
    // refusing an old row.
    const QDate dia = data.toDate();
    p.dataCadastro = (dia.isValid() ? dia : platform::hoje()).toString(QStringLiteral("dd/MM/yyyy"));
    p.unidade = t("PROD_UNIDADE");
    const core::Decimal custo = num("PROD_PRECOCUSTO"), venda = num("PROD_PRECOVENDA");
    p.custo = custo.formata(casas(), true);
    p.venda = venda.formata(casas(), true);
    // The margin shown is derived from the stored cost and price and not from PROD_MARGEM, so the
    // three boxes agree even if the stored column does not.
    p.margem = MargemCarregada(custo, venda);
    p.fornecedor = t("PROD_FORNECEDORES");
    p.setor = t("PROD_SETOR");
    p.armario = t("PROD_ARMARIO");
    p.prateleira = t("PROD_PRATELEIRA");
    p.espaco = t("PROD_ESPACO");
    // Quantities keep the decimals they are stored with and are not rounded to the price format; a
    // null one shows as 0.
    const auto quantidade = [&r](const char* coluna) {
        const auto v = core::NumeroDoValor(r.campo(QString::fromLatin1(coluna)));
        return v ? v->texto() : QStringLiteral("0");
    };
    p.estoque = quantidade("PROD_ESTOQUE");
    p.estoqueMinimo = quantidade("PROD_ESTOQUEMINIMO");
    p.observacao = t("PROD_OBSERVACAO");
    p.ncm = t("PROD_NCM");
    p.cfop = t("PROD_CFOP").trimmed();
    p.cfopFora = t("PROD_CFOPFORA").trimmed();
    p.utilNota = sn("PROD_UTIL_NOTA");
    p.servico = sn("PROD_SERVICO");
    p.outro = sn("PROD_OUTRO");
    p.cst = t("prodcst");
    p.tribIcms = t("PROD_TRIB_ICMS");
    p.tribIpi = t("PROD_TRIB_IPI");
    p.tribIssqn = t("PROD_TRIB_ISSQN");
    p.categoria = t("PROD_CATEGORIA");
    p.origem = t("PROD_ORIGEM");
    p.tribSat = t("PROD_TRIB_SAT");
    mostraProduto(p);
    // Index 0 is the blank item. The tax boxes are written a second time after cmbregime_Click, so
    // the stored texts stand whatever that call does to these boxes and their lists.
    m_cmbregime->setCurrentIndex(0);
    cmbregime_Click();
    m_cmbcst->setEditText(p.cst);
    m_CMBTRIBICMS->setEditText(p.tribIcms);
    m_cmbTribIPI->setEditText(p.tribIpi);
    m_cmbtribissqn->setEditText(p.tribIssqn);
    m_cmbTribSat->setEditText(p.tribSat);
    // From here on a save is an update of this product. It must follow Limpa_Prod, which would
    // erase it.
    m_codigoCarregado = codigo;
    // The snapshot of the row that the save compares against; it has to come from the same read
    // that filled the boxes.
    m_carregada = core::ValoresDaLinha(r, colunasGravadas());
    CarregaRegrasProduto(codigo);
    CarregaTributacoesProduto();
    CarregaTributacaoEmpresa();
    LocalizaCategoriaProduto();
    ConfereNcmProduto();
    // Stored and shown values are recorded as a pair, and last, after the loaders above have had
    // their chance to alter the boxes. The save can then tell a box the operator changed from one
    // that merely could not show what is stored.
    m_regimeCstGravados = {t("PROD_REGIME"), p.cst};
    m_regimeCstMostrados = {m_cmbregime->currentText(), m_cmbcst->currentText()};
}

// Deleting only sets the status to 'E'; the row stays and MOSTRA_produtos can bring it back. The
// list is rebuilt at the end in every case, including a No.
void FrmProdutos::btnExcluir_Click()
{
    const QString codigo = m_TXTCODPRO->text().trimmed();
    if (!codigo.isEmpty()
        && platform::interaction().show(this, {atencaoProdutos(), QStringLiteral("Deseja excluir este produto?"),
                                               Icon::Question, {Button::Yes, Button::No}, Button::No})
            == Button::Yes) {
        qint64 alteradas = 0;
        const bool feito = core::ExecutaGravacao(this, [&] {
            // Rows already marked are excluded, so the count tells a deletion made now from one
            // that had nothing to do. The NULL test is needed because NULL <> 'E' is not true in
            // SQL.
            alteradas = cxProdutos().executa(QStringLiteral("UPDATE PRODUTOS SET PROD_STATUS = 'E' WHERE PROD_CODIGO = ? "
                                                    "AND (PROD_STATUS IS NULL OR PROD_STATUS <> 'E')"),
                                     {codigo});
        });
        if (feito) {
            Limpa_Prod();
            if (alteradas > 0) {
                platform::aviso(this, QStringLiteral("O produto foi excluído com sucesso"), Icon::Information,
                                atencaoProdutos());
            } else {
                // No row changed, so a second look separates a product that was deleted before
                // from a code that does not exist, and the message says which.
                const bool existe = !cxProdutos().consulta(QStringLiteral("SELECT PROD_CODIGO FROM PRODUTOS WHERE PROD_CODIGO = ?"),
                                                   {codigo})
                                         .eof();
                platform::aviso(this,
                                existe ? QStringLiteral("O produto %1 já estava excluído.").arg(codigo)
                                       : QStringLiteral("Nenhum produto tem o código %1; nada foi excluído.").arg(codigo),
                                Icon::Information, atencaoProdutos());
            }
        }
    }
    montaELista();
}

void FrmProdutos::btnrelprod_Click()
{
    // Yes lists all products not marked as deleted, No only those whose stock is not zero; No is
    // the preselected button.
    const bool todos = platform::interaction().show(
                           this, {QStringLiteral("KORVANTO"),
                                  QStringLiteral("PARA VISUALIZAR SOMENTE OS QUE TEM EM ESTOQUE DIGITE NÃO OU DIGITE "
                                                 "SIM PARA TODOS!"),
                                  Icon::Information, {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
    core::Registros linhas = ConsultaListagemProdutos(todos);
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("NÃO HÁ INFORMAÇÕES PARA O SOLICITADO."), Icon::Information,
                        QStringLiteral("KORVANTO"));
        return;
    }
    RelatorioProdutos(std::move(linhas)).visualiza(this);
}

void FrmProdutos::cmdForn_Click()
{
    core::abreFormularioProtegido(QStringLiteral("FrmCadForn"), QStringLiteral("CADASTRO DE FORNECEDORES"), this);
}

// Asks for up to four figures and writes the resulting cost. Only the product value is required:
// refusing to correct it cancels the calculation, while the other three may be missing and go to
// CalculaCusto as empty.
void FrmProdutos::cmdcalculacusto_Click()
{
    if (!m_cmdcalculacusto->isEnabled())
        return;
    std::optional<core::Decimal> valor;
    // The condition assigns the answer and tests whether there is one, not whether it differs from
    // zero, so a typed 0 ends the loop as a valid value.
    while (!(valor = numeroDigitado(pergunta(this, QStringLiteral("Valor"),
                                             QStringLiteral("Digite o valor do produto"), QString())))) {
        if (!querVerificar(this)) {
            platform::aviso(this, QStringLiteral("Calculo cancelado"), Icon::Critical, atencaoProdutos());
            return;
        }
    }
    std::optional<core::Decimal> ipi;
    while (!(ipi = numeroDigitado(
                 pergunta(this, QStringLiteral("IPI"), QStringLiteral("Digite a porcentagem do ipi"),
                          QStringLiteral("0"))))) {
        // A No here goes on without an IPI rate instead of cancelling, unlike the product value
        // above.
        if (!querVerificar(this))
            break;
    }
    // Freight and total: an empty answer is taken as none.
    const auto opcional = [this](const QString& titulo, const QString& texto) -> std::optional<core::Decimal> {
        for (;;) {
            // Cancelling becomes the same as an empty text, and neither is questioned. Something
            // typed that is no number, such as "abc", brings up the question and, on a Yes, the
            // prompt again.
            const QString resposta = pergunta(this, titulo, texto, QString()).value_or(QString());
            if (const auto n = core::Decimal::le(resposta))
                return n;
            if (resposta.isEmpty() || !querVerificar(this))
                return std::nullopt;
        }
    };
    const auto frete = opcional(QStringLiteral("Frete"), QStringLiteral("Digite o valor do frete"));
    const auto total = opcional(QStringLiteral("Tota da nota"), QStringLiteral("Digite o valor total da nota com IPI"));
    // Only the cost box changes here. Margin and price follow when the focus next leaves one of
    // the price boxes and precoDeixado runs.
    m_TXTPCUSTO->setText(CalculaCusto(*valor, ipi, frete, total).formata(casas(), true));
}

// The common way in for loading a product: Enter in the code box, the product search and a double
// click on the list all end here. The focus moves on before the load, and a blank code loads
// nothing.
void FrmProdutos::TXTCODPRO_Enter()
{
    core::LimpaTextoCampo(m_TXTCODPRO);
    focusNextChild();
    if (!m_TXTCODPRO->text().trimmed().isEmpty())
        MOSTRA_produtos();
}

// Recalculates after the focus has left a price box. caixa says which one the operator was in: 0
// cost, 1 margin, anything else the price. All three are written back, because the one left may
// come back reformatted and another one changed.
void FrmProdutos::precoDeixado(int caixa)
{
    const Precos p = RecalculaPrecos({m_TXTPCUSTO->text(), m_txtLucro->text(), m_TXTPVENDA->text()},
                                     caixa == 0 ? CaixaPreco::Custo : caixa == 1 ? CaixaPreco::Margem : CaixaPreco::Venda,
                                     casas());
    m_TXTPCUSTO->setText(p.custo);
    m_txtLucro->setText(p.margem);
    m_TXTPVENDA->setText(p.venda);
}

// Cleans and checks the unit. A blank one brings only a message, one of four characters or more is
// refused and gets the focus back, and an unknown one can be added to UNIDADES on the spot.
void FrmProdutos::CMBUNIDADE_LostFocus()
{
    const QString unidade = core::LimpaTextoCampoTexto(m_CMBUNIDADE->currentText()).trimmed();
    m_CMBUNIDADE->setEditText(unidade);
    if (unidade.isEmpty()) {
        platform::aviso(this, QStringLiteral("Unidade não selecionada, verifique"), Icon::Critical, atencaoProdutos());
        return;
    }
    if (unidade.size() >= 4) {
        platform::aviso(this, QStringLiteral("Unidade invalida, verifique"), Icon::Critical, atencaoProdutos());
        m_CMBUNIDADE->setFocus();
        return;
    }
    // Units are compared and stored in capitals: "cx" is looked up, and added if need be, as "CX".
    const QString maiuscula = core::maiusculas(unidade);
    m_CMBUNIDADE->setEditText(maiuscula);
    if (!cxProdutos().consulta(QStringLiteral("SELECT COUNT(*) FROM UNIDADES WHERE UNI_UNI = ?"), {maiuscula})
             .campo(0)
             .toLongLong()) {
        const bool adiciona = platform::interaction().show(
                                  this, {atencaoProdutos(), QStringLiteral("Unidade não cadastrada, deseja adiciona-la ?"),
                                         Icon::Question, {Button::Yes, Button::No}, Button::No})
            == Button::Yes;
        if (!adiciona) {
            // Declining leaves the form with "UN" instead of a unit that is not in the table.
            m_CMBUNIDADE->setEditText(QStringLiteral("UN"));
            m_CMBUNIDADE->setFocus();
            return;
        }
        // The shared field list is emptied first, so the insert writes the unit column and nothing
        // left over from another save.
        core::LimpaCamposValores();
        const bool gravou = core::ExecutaGravacao(this, [&] {
            core::AdicionaCampoValor(QStringLiteral("UNI_UNI"), maiuscula, QStringLiteral("Unidade"));
            core::ExecutaInsert(QStringLiteral("UNIDADES"));
        });
        if (!gravou) {
            m_CMBUNIDADE->setFocus();
            return;
        }
        // Brings the new unit into the list. The text is set once more so that the box ends on the
        // unit just added.
        AtualizaListaUnidades();
        m_CMBUNIDADE->setEditText(maiuscula);
    }
}

// Reloads the list without disturbing what the box shows: clearing the combo and adding the first
// item both change its text, so the text is kept and put back at the end.
void FrmProdutos::AtualizaListaUnidades()
{
    const QString atual = m_CMBUNIDADE->currentText();
    const QString sql = QStringLiteral("SELECT UNI_UNI FROM UNIDADES GROUP BY UNI_UNI ORDER BY UNI_UNI DESC");
    core::Registros r = cxProdutos().consulta(sql);
    if (r.eof()) {
        // An empty table is given five basic units and read again, so the operator has something
        // to choose from. GROUP BY in the query shows a unit stored twice only once.
        cxProdutos().executa(QStringLiteral("INSERT INTO UNIDADES (UNI_UNI) VALUES ('UN'), ('PC'), ('KG'), ('MT'), ('LT')"));
        r = cxProdutos().consulta(sql);
    }
    m_CMBUNIDADE->clear();
    for (; !r.eof(); r.proximo())
        m_CMBUNIDADE->addItem(r.texto(0));
    m_CMBUNIDADE->setEditText(atual);
}

void FrmProdutos::CarregaFornecedoresProduto()
{
    core::Registros r = cxProdutos().consulta(QStringLiteral("SELECT FORFAN FROM FORNECEDORES ORDER BY FORFAN"));
    // Held back and restored for the same reason as in the unit list; a supplier name that is not
    // in the table stays in the box.
    const QString atual = m_CMBFORNECEDORES->currentText();
    m_CMBFORNECEDORES->clear();
    for (; !r.eof(); r.proximo())
        m_CMBFORNECEDORES->addItem(r.texto(0));
    m_CMBFORNECEDORES->setEditText(atual);
}

// The search result replaces the code in the box whatever it was. An empty result therefore leaves
// the box blank, and TXTCODPRO_Enter then loads nothing.
void FrmProdutos::pesquisaProduto()
{
    m_TXTCODPRO->setText(core::PesquisaProdutoAtivo());
    TXTCODPRO_Enter();
}

// Products keep the supplier's trade name and not its code, so the code found is turned into
// FORFAN whichever of the two searches was used. A result that is no whole number empties the box.
void FrmProdutos::pesquisaFornecedor(bool razao)
{
    const QString codigo = (razao ? core::PesquisaFornecedorRazao() : core::PesquisaFornecedorFantasia()).trimmed();
    const auto numero = core::InteiroDigitado(codigo);
    m_CMBFORNECEDORES->setEditText(
        numero ? core::BuscaCampo(QStringLiteral("FORCOD"), QStringLiteral("FORFAN"), QStringLiteral("FORNECEDORES"),
                                  QString::number(*numero), false)
               : QString());
}

void FrmProdutos::TXTBUSCA_Change()
{
    const QString texto = m_TXTBUSCA->text();
    // Cleaning must settle in one pass: if LimpaTextoBusca changed its own result again, setText
    // would keep calling this method.
    const QString limpo = LimpaTextoBusca(texto);
    if (limpo != texto) {
        m_TXTBUSCA->setText(limpo);   // the change this makes does the search
        return;
    }
    MontaGridProdutos(m_GRIDPRODUTOS);
    // An empty search falls back to the normal list, which does not take the Excluido box into
    // account; that box counts only for a search with text.
    if (limpo.isEmpty())
        ListaProdutos(m_GRIDPRODUTOS, m_chkcrescente->isChecked(), casas());
    else
        BuscaProdutos(m_GRIDPRODUTOS, limpo, m_chkExcluido->isChecked(), m_chkcrescente->isChecked(), casas());
}

// Keeps exactly one of the two boxes ticked. The other one takes the opposite of the clicked one,
// so unticking the ascending box turns on descending instead of leaving no order.
void FrmProdutos::ordemClicada(bool crescente)
{
    QCheckBox* clicada = crescente ? m_chkcrescente : m_chkdecrescente;
    QCheckBox* outra = crescente ? m_chkdecrescente : m_chkcrescente;
    outra->setChecked(!clicada->isChecked());
    montaELista();
}

// Marks the row in column 0, asks, and on a Yes takes the code from column 1 into the code box and
// loads it the same way as Enter would.
void FrmProdutos::GRIDPRODUTOS_DblClick()
{
    if (m_GRIDPRODUTOS->Rows() <= 2)
        return;
    core::AlternaMarcaCelula(m_GRIDPRODUTOS, 0);
    const bool altera = platform::interaction().show(this, {QStringLiteral("ATENÇÃO"),
                                                            QStringLiteral("DESEJA ALTERAR O ITEM? "), Icon::Question,
                                                            {Button::Yes, Button::No}, Button::Yes})
        == Button::Yes;
    if (!altera)
        return;
    m_TXTCODPRO->setText(core::maiusculas(m_GRIDPRODUTOS->TextMatrix(m_GRIDPRODUTOS->Row(), 1)));
    TXTCODPRO_Enter();
}

// F1, F2 and F3 act on the page in front: on the register they start, save and search products,
// elsewhere they start and save taxation or go back. A disabled button also disables its key, yet
// the key still counts as used and goes no further.
bool FrmProdutos::teclaDoFormulario(int tecla)
{
    const bool cadastro = m_SSTab1->currentIndex() == 0;
    switch (tecla) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_F1:
        if (!cadastro)
            cmdnovatributacao_Click();
        else if (m_btnNovo->isEnabled())
            btnNovo_Click();
        return true;
    case Qt::Key_F2:
        if (!cadastro)
            cmdsalvartributacao_Click();
        else if (m_btnSalvar->isEnabled())
            INCLUIR_PRODUTOS();
        return true;
    case Qt::Key_F3:
        if (cadastro)
            pesquisaProduto();
        else
            cmdVoltar_Click();
        return true;
    case Qt::Key_F4:
        pesquisaFornecedor(false);
        return true;
    case Qt::Key_F5:
        pesquisaFornecedor(true);
        return true;
    default:
        return false;
    }
}

// Order decides here: form keys come first, then Enter in particular boxes, then the taxation
// page, and last the character filters, which swallow a key by returning true. What is not taken
// goes on to the base class.
bool FrmProdutos::eventFilter(QObject* obj, QEvent* ev)
{
    // An open list takes its own keys: Esc closes the list, never the form
    // with what was typed in it.
    const auto* alvo = qobject_cast<QWidget*>(obj);
    if (ev->type() == QEvent::KeyPress && alvo && alvo->window()->windowType() == Qt::Popup)
        return FormularioProtegido::eventFilter(obj, ev);
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Only the first filter that sees a key acts on it (the form filters
        // a combo and its edit alike).
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
            if (teclaDoFormulario(k->key()))
                return true;
        }
        // One number per key for the tests below: 13 is Enter and 8 is Backspace. The price, EAN
        // and NCM filters let 0 pass.
        const int codigo = core::codigoDaTecla(k);
        if (obj == m_TXTCODPRO && codigo == 13) {
            TXTCODPRO_Enter();
            return true;
        }
        if (obj == m_TxtObs && codigo == 13) {
            // Enter in the remarks, the last box of the first page, goes on to the NCM on the
            // taxation page; the page has to be in front before its box can take the focus.
            m_SSTab1->setCurrentIndex(2);
            m_MSKNCM->setFocus();
            return true;
        }
        if (obj == m_txtncm && codigo == 13) {
            m_cmdVoltar->setFocus();
            return true;
        }
        if (teclaDaTributacao(obj, k))
            return true;
        if (obj == m_TXTPCUSTO || obj == m_txtLucro || obj == m_TXTPVENDA || obj == m_TxtSaldo
            || obj == m_TXTESTOQUEMINIMO) {
            if (codigo != 0 && codigo != 13 && !TeclaDePreco(codigo))
                return true;
        } else if (obj == m_TXTEAN || obj == m_txtncm) {
            // Only digits get in besides Enter, Backspace and code 0: '7' is 55 and passes, 'A' is
            // 65 and is swallowed.
            if (codigo != 0 && codigo != 13 && codigo != 8 && !(codigo >= '0' && codigo <= '9'))
                return true;
        } else if (obj == m_TXTBUSCA) {
            if (codigo > 0 && CaractereRecusadoNaBusca(QChar(codigo)))
                return true;
        }
    } else if (ev->type() == QEvent::FocusOut) {
        // Another window taking the focus (a message, a search) leaves no field.
        const auto* f = static_cast<QFocusEvent*>(ev);
        // Without this test, the message that the unit check opens could count as leaving the unit
        // box again, and opening a combo's own list would trigger the checks before anything was
        // chosen.
        if (core::paraUmaLista(f) || f->reason() == Qt::ActiveWindowFocusReason)
            return FormularioProtegido::eventFilter(obj, ev);
        focoDaTributacao(obj, false);
        if (obj == m_TXTPCUSTO)
            precoDeixado(0);
        else if (obj == m_txtLucro)
            precoDeixado(1);
        else if (obj == m_TXTPVENDA)
            precoDeixado(2);
        else if (obj == m_TXTDSCPRO || obj == m_TxtObs) {
            // Cleaning works on the box itself, so the trimming reads the text again afterwards
            // instead of using a copy taken before.
            core::LimpaTextoCampo(static_cast<QLineEdit*>(obj));
            static_cast<QLineEdit*>(obj)->setText(static_cast<QLineEdit*>(obj)->text().trimmed());
        } else if (obj == m_mskDtCad) {
            // Only a warning: the date and the focus stay as they are, and the save is what
            // refuses an invalid date.
            if (!core::LeData(m_mskDtCad->text()))
                platform::aviso(this, QStringLiteral("Data invalida, verifique."), Icon::Critical, atencaoProdutos());
        } else if (obj == m_CMBUNIDADE) {
            CMBUNIDADE_LostFocus();
        } else if (obj == m_CMBFORNECEDORES) {
            m_CMBFORNECEDORES->setEditText(core::LimpaTextoCampoTexto(m_CMBFORNECEDORES->currentText()).trimmed());
        } else if (obj == m_TxtSaldo || obj == m_TXTESTOQUEMINIMO) {
            auto* c = static_cast<QLineEdit*>(obj);
            // A blank or negative quantity becomes 0. Text that is no number is left for the save,
            // which sets it to 0.
            const auto v = core::Decimal::le(c->text());
            if (c->text().trimmed().isEmpty() || (v && v->negativo()))
                c->setText(QStringLiteral("0"));
        }
    } else if (ev->type() == QEvent::FocusIn) {
        focoDaTributacao(obj, true);
        if (obj == m_txtncm) {
            // txtncm does not keep the focus: whatever brings it there is passed on to the save
            // button on the first page.
            m_SSTab1->setCurrentIndex(0);
            m_btnSalvar->setFocus();
        } else if (obj != m_chkExcluido && obj != m_cmdcalculacusto && obj->isWidgetType()
                   && m_SSTab1->widget(0)->isAncestorOf(static_cast<QWidget*>(obj))) {
            // Focus arriving in a control of the first page from elsewhere brings that page
            // forward, so the operator does not type into a box that is out of sight. The Excluido
            // box and the cost button are exempt.
            m_SSTab1->setCurrentIndex(0);
        }
    } else if (ev->type() == QEvent::MouseButtonDblClick && obj == m_GRIDPRODUTOS->viewport()) {
        GRIDPRODUTOS_DblClick();
        return true;
    } else if (ev->type() == QEvent::MouseButtonDblClick && obj == m_gridtributacao->viewport()) {
        gridtributacao_DblClick();
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

} // namespace products
