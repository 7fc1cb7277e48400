// The product register's taxation tabs: "Dados para NF-e" (the company row of
// one issuing firm, with its ICMS fields) and "Tributação" (the product's own
// tax boxes, its category and its rule list).
#include "frmprodutos.h"

#include "completacampo.h"
#include "ncmproduto.h"
#include "produtostributacao.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "widgets/dimensiona.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "schema/larguras.h"
#include "taxation/aplicacampos.h"
#include "taxation/catalogos.h"
#include "taxation/categorias.h"
#include "taxation/referencias.h"
#include "taxation/regrascampos.h"
#include "taxation/tributacao.h"
#include "taxation/valoresicms.h"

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

// Fetches the shared connection anew on each call. The queries written below, and the helpers here
// that take a connection, get it from this function.
core::Conexao& cxProdutostributacao() { return core::CONEXAO_GERAL(); }

// Title of the warnings and of the question these tabs show. It is built at the first call and
// returned by reference, which stays valid because the string is static.
const QString& atencaoProdutostributacao()
{
    static const QString t = QStringLiteral("Atenção");
    return t;
}

// This text and SIMPLES() are compared with the regime box in cmbregime_Click and put into it by
// regimeDaEmpresa, so they must match the box's entries letter for letter.
const QString& NORMAL()
{
    static const QString t = QStringLiteral("Tributação Normal");
    return t;
}

const QString& SIMPLES()
{
    static const QString t = QStringLiteral("Simples Nacional");
    return t;
}

// Stands in the grid for a company row tied to no firm. gridtributacao_DblClick turns it back into
// an empty firm box, so both places must use this same text.
const QString& GERAL()
{
    static const QString t = QStringLiteral("GERAL");
    return t;
}

// Indexes of m_numeros (the order of ColunasNumericasEmpresa()).
enum NumeroProdutostributacao {
    // The same numbers index nomesNumeros when the boxes are created and NumeroDaEmpresa when a
    // row is loaded or saved. Moving an entry here alone would put one field's value in another
    // field's column.
    AliquotaAplicavel, CreditoIcms, ReducaoBcIcms, AliquotaIcms, BcIcms, ValorIcms, BcStRetido, StRetido,
    ReducaoBcSt, MargemSt, AliquotaSt, BcSt, ValorSt,
};

// The box names of the product form over the fields the rules govern
// (CampoIcms order; the form has no apply buttons).
const std::array<const char*, taxation::QUANTIDADE_CAMPOS_ICMS>& nomesCamposIcms()
{
    // Position is what ties a name to its field, so the two empty strings must stay: they hold the
    // places of fields with no box here, and removing one would shift the names after it. Each
    // other name must equal the object name given in montaAbasTributacao.
    static const std::array<const char*, taxation::QUANTIDADE_CAMPOS_ICMS> n {
        "txtAliquotaAplicavel", "txtCreditoICMSAproveitado", "CMBMOTIVO", "cmbModalidadeICMS",
        "txtReducaoBCICMS", "txtAliqICMS", "txtBCICMS", "", "txtValorICMS",
        "txtBCICMSSTRetido", "txtICMSSTRetido", "cmbModalidadeICMSST", "txtReducaoBCICMSST",
        "txtMargemValAdicICMSST", "txtAliqICMSST", "txtBCICMSST", "", "txtValorICMSST",
    };
    return n;
}

// NoInsert keeps Enter from adding typed text to the list. Dropping Qt's default completer keeps
// it from finishing what the user types, so the text read later is exactly what was entered.
QComboBox* combo(const char* nome, bool editavel = true)
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(editavel);
    c->setInsertPolicy(QComboBox::NoInsert);
    // Only an editable combo has a line edit to carry a completer.
    if (editavel)
        c->setCompleter(nullptr);
    return c;
}

// A pick list whose typed characters are discarded.
QComboBox* escolha(const char* nome, const QStringList& entradas = {})
{
    QComboBox* c = combo(nome);
    // The box stays editable but its line edit is read-only: the user can't type, while code can
    // still show a stored text that is not among the entries.
    c->lineEdit()->setReadOnly(true);
    c->addItems(entradas);
    // Adding items to an empty combo makes Qt select the first one, so the selection is undone to
    // start with nothing chosen.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

// Selects the entry equal to the text, case included, and then writes the text itself, so an
// editable box also shows a value missing from its list (index -1). The index must come first,
// because changing it rewrites the edit text. Neither call emits activated, so callers run the
// box's handler themselves when they need it.
void poeTexto(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(i);
    if (c->isEditable())
        c->setEditText(texto);
}

// Clearing also wipes the text shown, so the caller must have read what it wants kept before
// calling; it comes back through the last argument.
void encheLista(QComboBox* c, const QStringList& entradas, const QString& texto)
{
    c->clear();
    c->addItems(entradas);
    poeTexto(c, texto);
}

// Makes the label the buddy of its field. The object name is optional and is set only for labels
// that pass one.
QLabel* rotulo(const QString& texto, QWidget* campo, const char* nome = nullptr)
{
    auto* r = new QLabel(texto);
    if (nome)
        r->setObjectName(QString::fromLatin1(nome));
    r->setBuddy(campo);
    return r;
}

// The text before the first " - "; the whole text when there is none or it comes first.
QString antesDoTraco(const QString& texto)
{
    // "12 - BEBIDAS" gives index 2 and so "12". With " - BEBIDAS" the index is 0 and the whole
    // text comes back, so the result is empty only for an empty text.
    const int i = texto.indexOf(QStringLiteral(" - "));
    return i <= 0 ? texto : texto.left(i);
}

// Reduces a formatted code to its digits: "5.102" becomes "5102". The test below 128 is needed
// because isDigit also accepts the digits of other scripts.
QString digitos(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

// 13 is the carriage return, the character code of Enter.
bool ehEnter(int codigo) { return codigo == 13; }

// Gives null for an object that is not a widget. The comparisons in teclaDaTributacao then match
// no box and the key is left alone.
QWidget* dono(QObject* obj)
{
    // An editable combo's line edit speaks for its combo.
    if (auto* e = qobject_cast<QLineEdit*>(obj))
        if (auto* c = qobject_cast<QComboBox*>(e->parentWidget()))
            return c;
    return qobject_cast<QWidget*>(obj);
}

} // namespace

// ---- Building the tabs ----------------------------------------------------------

void FrmProdutos::montaAbasTributacao(QWidget* dadosNfe, QWidget* tributacao)
{
    // --- "Tributação" ---------------------------------------------------------------
    m_CMBNATRECEITA = combo("CMBNATRECEITA");
    // Only part of the boxes are created here. Those laid out below without being created, such as
    // the regime, CST, NCM and category boxes and the back button, must already exist when this
    // method is called.
    m_cmdCadTribut = nomeado(new QPushButton(QStringLiteral("CAD. TRIBUTAÇÃO")), "cmdCadTribut");
    m_CMDCATEGORIA = nomeado(new QPushButton(QStringLiteral("CAD. CATEGORIA TRIB.")), "CMDCATEGORIA");
    m_cmbTipoTrib = escolha("cmbTipoTrib", taxation::ListaTiposRegraCategoria());
    m_cmdtribadd = combo("cmdtribadd");
    m_cmbcstadd = combo("cmbcstadd");
    m_CMDADDTRIB = nomeado(new QPushButton(QStringLiteral("+")), "CMDADDTRIB");
    m_GRIDTRIBICMS = nomeado(new core::Grade, "GRIDTRIBICMS");
    // This box was created elsewhere and is just filled here; the index goes back to -1 because
    // the first item added gets selected.
    m_cmbOrigemMercadoria->addItems(taxation::ListaOrigemCategoria());
    m_cmbOrigemMercadoria->setCurrentIndex(-1);

    // The layout is installed on the page by its constructor, and the widgets added to it become
    // children of that page, which is what gives the ones created without a parent an owner.
    auto* trib = new QGridLayout(tributacao);
    // Puts the label in column c and its box in column c + 1, over the given number of columns. A
    // box placed with c = 2 and width 3 covers columns 3 to 5, which makes the grid six columns
    // wide; the rows below that span the whole width use that 6.
    const auto linha = [trib](int l, int c, QLabel* r, QWidget* w, int largura = 1) {
        trib->addWidget(r, l, c);
        trib->addWidget(w, l, c + 1, 1, largura);
    };
    linha(0, 0, rotulo(QStringLiteral("*Regime"), m_cmbregime), m_cmbregime);
    linha(0, 2, rotulo(QStringLiteral("*CST ICMS SAIDA"), m_cmbcst), m_cmbcst, 3);
    linha(1, 0, rotulo(QStringLiteral("ORIGEM "), m_cmbOrigemMercadoria), m_cmbOrigemMercadoria);
    linha(1, 2, rotulo(QStringLiteral("TRIBUTAÇÃO SAT"), m_cmbTribSat), m_cmbTribSat, 3);
    linha(2, 0, rotulo(QStringLiteral("NCM-SH"), m_MSKNCM), m_MSKNCM);
    linha(2, 2, rotulo(QStringLiteral("*GENERO SPED"), m_cmbGenSped), m_cmbGenSped, 3);
    linha(3, 0, rotulo(QStringLiteral("CATEGORIA"), m_CMBCATEGORIA), m_CMBCATEGORIA);
    trib->addWidget(m_CMDCATEGORIA, 3, 3);
    trib->addWidget(m_cmdCadTribut, 3, 4);
    linha(4, 0, rotulo(QStringLiteral("CFOP DENTRO"), m_txtcfop), m_txtcfop);
    linha(4, 2, rotulo(QStringLiteral("CFOP FORA"), m_txtcfopfora), m_txtcfopfora);
    linha(5, 0, rotulo(QStringLiteral("TRIB ICMS SAIDA"), m_CMBTRIBICMS), m_CMBTRIBICMS);
    linha(5, 2, rotulo(QStringLiteral("*TRIB IPI"), m_cmbTribIPI), m_cmbTribIPI, 3);
    linha(6, 0, rotulo(QStringLiteral("*TRIB ISSQN"), m_cmbtribissqn), m_cmbtribissqn);
    linha(6, 2, rotulo(QStringLiteral("*NATUREZA RECEITA (COD / CST / DESC)"), m_CMBNATRECEITA), m_CMBNATRECEITA, 3);
    auto* adiciona = new QHBoxLayout;
    adiciona->addWidget(rotulo(QStringLiteral("*TIPO TRIBUTAÇÃO"), m_cmbTipoTrib));
    adiciona->addWidget(m_cmbTipoTrib);
    adiciona->addWidget(rotulo(QStringLiteral("*TRIB ADICIONAR"), m_cmdtribadd));
    adiciona->addWidget(m_cmdtribadd, 1);
    adiciona->addWidget(rotulo(QStringLiteral("*CST ADICIONAR"), m_cmbcstadd));
    adiciona->addWidget(m_cmbcstadd, 1);
    adiciona->addWidget(m_CMDADDTRIB);
    // The three pick boxes and the "+" button share one row of their own layout, so their widths
    // don't disturb the columns of the boxes above.
    trib->addLayout(adiciona, 7, 0, 1, 6);
    trib->addWidget(m_GRIDTRIBICMS, 8, 0, 1, 6);
    trib->addWidget(nomeado(new QLabel(QStringLiteral("Duplo clique para remover a tributação")), "lblGridTrib"), 9, 0,
                    1, 6);
    // The rule grid's row takes the spare height, so the rows of boxes stay compact when the
    // window grows.
    trib->setRowStretch(8, 1);

    // --- "Dados para NF-e" --------------------------------------------------------------
    m_cmbEmpresa = combo("cmbEmpresa");
    m_CMBCFOP = combo("CMBCFOP");
    m_cmbcfopfora = combo("cmbcfopfora");
    // The blank first entry lets the user go back to no CFOP by picking from the list.
    m_CMBCFOP->addItem(QString());
    m_CMBCFOP->addItems(taxation::ListaCfopDentroUf());
    m_cmbcfopfora->addItem(QString());
    m_cmbcfopfora->addItems(taxation::ListaCfopForaUf());
    // Both boxes start with no entry selected, as they do again after LimpaCamposIcms.
    for (QComboBox* c : {m_CMBCFOP, m_cmbcfopfora}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    m_CMBMOTIVO = escolha("CMBMOTIVO", taxation::ListaMotivosDesoneracao());
    m_cmbModalidadeICMS = escolha("cmbModalidadeICMS", taxation::ListaModalidadesIcms());
    m_cmbModalidadeICMSST = escolha("cmbModalidadeICMSST", taxation::ListaModalidadesIcmsSt());
    // Must keep the order of the index enum above, because m_numeros is filled by position. The
    // names themselves must also agree with nomesCamposIcms, through which the field rules reach
    // these boxes.
    const char* nomesNumeros[13] = {
        "txtAliquotaAplicavel", "txtCreditoICMSAproveitado", "txtReducaoBCICMS", "txtAliqICMS",
        "txtBCICMS", "txtValorICMS", "txtBCICMSSTRetido", "txtICMSSTRetido",
        "txtReducaoBCICMSST", "txtMargemValAdicICMSST", "txtAliqICMSST", "txtBCICMSST",
        "txtValorICMSST",
    };
    for (size_t i = 0; i < m_numeros.size(); ++i)
        m_numeros[i] = nomeado(new QLineEdit, nomesNumeros[i]);
    // The object name matters: ConfiguraCamposIcms passes "Label38" along with the names of the
    // fields.
    m_Label38 = nomeado(
        new QLabel(QStringLiteral("Atenção: o valor do ICMS ST deve ser informado já com o abatimento do ICMS próprio")),
        "Label38");
    m_gridtributacao = nomeado(new core::Grade, "gridtributacao");
    m_cmdnovatributacao = nomeado(new QPushButton(QStringLiteral("F1 - Nova Tributação")), "cmdnovatributacao");
    m_cmdsalvartributacao = nomeado(new QPushButton(QStringLiteral("F2 - Salvar Tributação")), "cmdsalvartributacao");

    auto* nfe = new QVBoxLayout(dadosNfe);
    auto* topo = new QHBoxLayout;
    topo->addWidget(rotulo(QStringLiteral("Empresa"), m_cmbEmpresa));
    topo->addWidget(m_cmbEmpresa, 1);
    auto* cfop = nomeado(new QGroupBox(QStringLiteral("CFOP")), "frameCfop");
    auto* cfops = new QHBoxLayout(cfop);
    cfops->addWidget(rotulo(QStringLiteral("*Dentro UF"), m_CMBCFOP));
    cfops->addWidget(m_CMBCFOP);
    cfops->addWidget(rotulo(QStringLiteral("*Fora UF"), m_cmbcfopfora));
    cfops->addWidget(m_cmbcfopfora);
    topo->addWidget(cfop);
    topo->addWidget(rotulo(QStringLiteral("*NCM"), m_txtncm));
    topo->addWidget(m_txtncm);
    nfe->addLayout(topo);

    // Builds a titled box together with its grid and returns both. The grid gets the box as its
    // parent, so it is already the box's layout when it comes back.
    const auto quadro = [](const char* titulo, const char* nome) {
        auto* q = nomeado(new QGroupBox(QString::fromUtf8(titulo)), nome);
        return std::pair {q, new QGridLayout(q)};
    };
    auto [credito, creditoL] = quadro("CREDITO ICMS", "frameCredito");
    creditoL->addWidget(rotulo(QStringLiteral("*Alíquota aplicável de cálculo do crédito"),
                               m_numeros[AliquotaAplicavel], "Label30"), 0, 0);
    creditoL->addWidget(m_numeros[AliquotaAplicavel], 0, 1);
    creditoL->addWidget(rotulo(QStringLiteral("*Crédito do ICMS que pode ser aproveitado"), m_numeros[CreditoIcms],
                               "Label31"), 1, 0);
    creditoL->addWidget(m_numeros[CreditoIcms], 1, 1);

    auto [icms, icmsL] = quadro("ICMS", "frameIcms");
    // Row counter that par advances through its reference parameter, so rows can be added or moved
    // without renumbering the others.
    int l = 0;
    const auto par = [](QGridLayout* g, int& n, QLabel* r, QWidget* w) {
        g->addWidget(r, n, 0);
        g->addWidget(w, n, 1);
        ++n;
    };
    par(icmsL, l, rotulo(QStringLiteral("Motivo da Desoneração do ICMS"), m_CMBMOTIVO, "Label20"), m_CMBMOTIVO);
    par(icmsL, l, rotulo(QStringLiteral("*Modalidade de determinação da BC ICMS"), m_cmbModalidadeICMS, "Label33"),
        m_cmbModalidadeICMS);
    par(icmsL, l, rotulo(QStringLiteral("% Redução da BC ICMS"), m_numeros[ReducaoBcIcms], "Label41"),
        m_numeros[ReducaoBcIcms]);
    par(icmsL, l, rotulo(QStringLiteral("*Aliquota ICMS"), m_numeros[AliquotaIcms], "Label23"), m_numeros[AliquotaIcms]);
    par(icmsL, l, rotulo(QStringLiteral("*Base de Calculo ICMS"), m_numeros[BcIcms], "Label15"), m_numeros[BcIcms]);
    par(icmsL, l, rotulo(QStringLiteral("*Valor ICMS"), m_numeros[ValorIcms], "Label42"), m_numeros[ValorIcms]);

    auto [st, stL] = quadro("ICMS ST", "frameIcmsSt");
    // The ST box has a grid of its own, so its rows start again at 0.
    l = 0;
    par(stL, l, rotulo(QStringLiteral("BC ICMS ST Retido Ant."), m_numeros[BcStRetido], "Label39"), m_numeros[BcStRetido]);
    par(stL, l, rotulo(QStringLiteral("ICMS ST Retido Ant."), m_numeros[StRetido], "Label40"), m_numeros[StRetido]);
    par(stL, l, rotulo(QStringLiteral("*Modalidade de determinação da BC ICMS ST"), m_cmbModalidadeICMSST, "Label32"),
        m_cmbModalidadeICMSST);
    par(stL, l, rotulo(QStringLiteral("% Redução da BC ICMS ST"), m_numeros[ReducaoBcSt], "Label34"),
        m_numeros[ReducaoBcSt]);
    par(stL, l, rotulo(QStringLiteral("% Margem val. adic. ICMS ST"), m_numeros[MargemSt], "Label35"),
        m_numeros[MargemSt]);
    par(stL, l, rotulo(QStringLiteral("*Aliquota ICMS ST"), m_numeros[AliquotaSt], "Label36"), m_numeros[AliquotaSt]);
    par(stL, l, rotulo(QStringLiteral("*Base de Calculo ICMS ST"), m_numeros[BcSt], "Label24"), m_numeros[BcSt]);
    par(stL, l, rotulo(QStringLiteral("*Valor ICMS ST"), m_numeros[ValorSt], "Label37"), m_numeros[ValorSt]);
    // After the eight pairs above l is 8, so the notice takes the row under the last field, across
    // both columns.
    stL->addWidget(m_Label38, l, 0, 1, 2);
    m_Label38->setWordWrap(true);

    auto* quadros = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(credito);
    esquerda->addWidget(icms);
    quadros->addLayout(esquerda);
    quadros->addWidget(st);
    nfe->addLayout(quadros);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_cmdnovatributacao, m_cmdsalvartributacao, m_cmdVoltar}) {
        // Within a dialog an auto-default button can be pressed by Enter typed in a field. Here
        // Enter moves between the boxes, so it must not start a save or clear the row.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    for (QPushButton* b : {m_cmdCadTribut, m_CMDCATEGORIA, m_CMDADDTRIB})
        b->setAutoDefault(false);
    nfe->addLayout(botoes);
    nfe->addWidget(new QLabel(QStringLiteral("Tributações Cadastradas")));
    nfe->addWidget(m_gridtributacao, 1);

    // Lists of long entries and the number boxes as wide as what they show, so
    // the register fits the screen; an open list shows its entries whole.
    for (QComboBox* c : {m_cmbcst, m_cmbOrigemMercadoria, m_cmbTribSat, m_cmbGenSped, m_CMBCATEGORIA, m_CMBTRIBICMS,
                         m_cmbTribIPI, m_cmbtribissqn, m_CMBNATRECEITA, m_cmbTipoTrib, m_cmdtribadd, m_cmbcstadd,
                         m_cmbEmpresa, m_CMBCFOP, m_cmbcfopfora, m_CMBMOTIVO, m_cmbModalidadeICMS,
                         m_cmbModalidadeICMSST})
        core::LarguraDaLista(c, 22);
    // The sample text sets the width: it is the longest figure expected to be shown, not a limit
    // on what can be typed.
    for (QLineEdit* c : m_numeros)
        core::LarguraDoConteudo(c, QStringLiteral("9.999.999.999,999"));
    for (QLineEdit* c : {m_txtcfop, m_txtcfopfora})
        core::LarguraDoConteudo(c, QStringLiteral("9.999"));
    for (QLineEdit* c : {m_MSKNCM, m_txtncm})
        core::LarguraDoConteudo(c, QStringLiteral("9999.99.99"));

    // Tab order of the company row: the Enter chain of the ICMS fields.
    QList<QWidget*> ordem {m_cmbEmpresa, m_CMBCFOP, m_cmbcfopfora, m_numeros[AliquotaAplicavel],
                           m_numeros[CreditoIcms], m_CMBMOTIVO, m_cmbModalidadeICMS, m_numeros[ReducaoBcIcms],
                           m_numeros[AliquotaIcms], m_numeros[BcIcms], m_numeros[ValorIcms], m_numeros[BcStRetido],
                           m_numeros[StRetido], m_cmbModalidadeICMSST, m_numeros[ReducaoBcSt], m_numeros[MargemSt],
                           m_numeros[AliquotaSt], m_numeros[BcSt], m_numeros[ValorSt], m_cmdnovatributacao,
                           m_cmdsalvartributacao, m_cmdVoltar};
    // Links each widget to the one before it, so the list order is the keyboard order. A new field
    // must be put into the list at its place, or it stays outside this chain.
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    // Every box of a company-row column takes the column's width.
    const QString tabela = QString::fromLatin1(TABELA_PRODUTOS_TRIBUTACAO);
    schema::LimitaLargura(m_CMBCFOP, tabela, QStringLiteral("PROD_CFOP"));
    schema::LimitaLargura(m_cmbcfopfora, tabela, QStringLiteral("PROD_CFOPFORA"));
}

void FrmProdutos::ligaAbasTributacao()
{
    // activated fires when the user picks an entry, not when code sets the index or the text.
    // Loading a row therefore doesn't set off these handlers, and the loading code calls
    // cmbregime_Click or ConfiguraCamposIcms itself.
    connect(m_cmbregime, &QComboBox::activated, this, [this] { cmbregime_Click(); });
    connect(m_cmbcst, &QComboBox::activated, this, [this] { ConfiguraCamposIcms(); });
    connect(m_cmbEmpresa, &QComboBox::activated, this, [this] { CarregaTributacaoEmpresa(); });
    connect(m_CMBCATEGORIA, &QComboBox::activated, this, [this] { CMBCATEGORIA_Click(); });
    connect(m_cmdsalvartributacao, &QPushButton::clicked, this, [this] { cmdsalvartributacao_Click(); });
    connect(m_cmdnovatributacao, &QPushButton::clicked, this, &FrmProdutos::cmdnovatributacao_Click);
    connect(m_cmdCadTribut, &QPushButton::clicked, this, &FrmProdutos::cmdCadTribut_Click);
    connect(m_CMDCATEGORIA, &QPushButton::clicked, this, &FrmProdutos::CMDCATEGORIA_Click);
    // Passes the address of the form's own flag, so the form and the completion helper look at the
    // same switch.
    CompletaCampo::liga(m_MSKNCM, QStringLiteral("NCM"), QStringLiteral("NCM"), &m_suprimeCompletamento);
    for (QLineEdit* c : {m_txtcfop, m_txtcfopfora})
        core::MaiusculasAoDigitar(c);
    core::ComportamentoCampo::Opcoes numero;
    numero.cores = core::ComportamentoCampo::Cores::Nenhuma;
    // Enter in the number boxes belongs to teclaDaTributacao, which may jump to the save button
    // instead of the next field. If the common behaviour also advanced, one key press would be
    // handled twice.
    numero.enterAvanca = false;
    for (QLineEdit* c : m_numeros)
        core::ComportamentoCampo::aplica(c, numero);
    // In a scrolling widget the mouse events arrive at the viewport, not at the grid itself, so
    // the filter has to sit there to see them.
    m_gridtributacao->viewport()->installEventFilter(this);
    // Gives both grids their columns from the start, before a product is loaded.
    MontaGridTributacoes();
    MontaGridRegras();
}

// ---- Keys and focus ---------------------------------------------------------------

void FrmProdutos::mostraAbaNfe()
{
    // Tab 1 stays hidden: its page comes to the front without its tab.
    m_SSTab1->setCurrentIndex(1);
}

// True means the key may be typed. A comma passes and a dot doesn't: "12,5" can be entered, "12.5"
// can't. The caller turns the answer round, since for it true means the key is swallowed.
bool FrmProdutos::teclaNumero(QObject* obj, int codigo)
{
    Q_UNUSED(obj);
    // Digits, the comma and Backspace pass; Enter is the caller's.
    return codigo == 0 || codigo == 8 || codigo == ',' || (codigo >= '0' && codigo <= '9');
}

// Enter normally moves to the next field. For the boxes that have a CaixaEnterIcms value, the CST
// shown can make it jump to the save button instead. tipoCaixa is that value as an int, or -1 for
// a box with no such rule; the test for >= 0 has to come before the cast.
void FrmProdutos::enterIcms(QWidget* caixa, int tipoCaixa)
{
    if (tipoCaixa >= 0
        && taxation::EnterVaiParaSalvar(taxation::CaixaEnterIcms(tipoCaixa), m_cmbcst->currentText())) {
        // The page must be in front before its button takes the focus: Enter may come from the CST
        // box, which is on the other tab.
        mostraAbaNfe();
        m_cmdsalvartributacao->setFocus();
        return;
    }
    core::FocaProximoCampo(caixa);
}

// Returns true when the key is used up, either because Enter has already moved the focus or
// because the character is refused. False lets it go on to the box. The owner of the key is found
// through dono, so typing inside an editable combo counts as typing in the combo.
bool FrmProdutos::teclaDaTributacao(QObject* obj, QKeyEvent* k)
{
    const int codigo = core::codigoDaTecla(k);
    QWidget* w = dono(obj);
    if (w == m_cmbcst) {
        if (ehEnter(codigo)) {
            enterIcms(m_cmbcst, int(taxation::CaixaEnterIcms::Cst));
            return true;
        }
        return false;
    }
    for (size_t i = 0; i < m_numeros.size(); ++i) {
        if (w != m_numeros[i])
            continue;
        if (ehEnter(codigo)) {
            // Four boxes have a rule of their own for Enter. The others keep -1, which makes
            // enterIcms simply advance.
            int caixa = -1;
            if (i == ValorIcms)
                caixa = int(taxation::CaixaEnterIcms::ValorIcms);
            else if (i == ValorSt)
                caixa = int(taxation::CaixaEnterIcms::ValorSt);
            else if (i == StRetido)
                caixa = int(taxation::CaixaEnterIcms::StRetido);
            else if (i == CreditoIcms)
                caixa = int(taxation::CaixaEnterIcms::Credito);
            enterIcms(m_numeros[i], caixa);
            return true;
        }
        return !teclaNumero(obj, codigo);
    }
    // The CFOP lists take digits and one dot, the form "5.102" that deixaCfopLista checks on
    // leaving.
    if (w == m_CMBCFOP || w == m_cmbcfopfora) {
        auto* c = static_cast<QComboBox*>(w);
        if (ehEnter(codigo)) {
            core::FocaProximoCampo(c);
            return true;
        }
        if (codigo == 0 || codigo == 8 || (codigo >= '0' && codigo <= '9'))
            return false;
        if (codigo == '.') {
            const QString t = c->currentText();
            // Refuses the dot when there is one already or when the text has five characters.
            // After "5" it passes; after "5.10" it is swallowed.
            return t.count(u'.') == 1 || t.size() == 5;
        }
        // Letters, the comma and other characters are swallowed.
        return true;
    }
    // Pick lists and plain boxes where Enter does nothing more than advance. Keys other than Enter
    // fall through and reach the box.
    if (ehEnter(codigo)
        && (w == m_txtcfopfora || w == m_CMBMOTIVO || w == m_cmbModalidadeICMS || w == m_cmbModalidadeICMSST
            || w == m_cmbEmpresa || w == m_cmbregime || w == m_cmbOrigemMercadoria)) {
        core::FocaProximoCampo(w);
        return true;
    }
    if (obj == m_MSKNCM && ehEnter(codigo)) {
        core::FocaProximoCampo(m_MSKNCM);
        return true;
    }
    return false;
}

// Runs on both sides of a focus change. On entering, it brings the right page forward and selects
// the text; on leaving, it checks or normalises the box and recalculates what depends on it. The
// checks warn and may clear a box, but don't stop the user from moving on.
void FrmProdutos::focoDaTributacao(QObject* obj, bool entrou)
{
    QWidget* w = qobject_cast<QWidget*>(obj);
    if (!w)
        return;
    const bool numero = std::find(m_numeros.begin(), m_numeros.end(), w) != m_numeros.end();
    if (entrou) {
        // These fields are on the page whose tab is hidden, so when the keyboard takes the focus
        // to one of them the page has to be shown by code.
        if (numero || w == m_CMBMOTIVO || w == m_cmbModalidadeICMS || w == m_cmbModalidadeICMSST) {
            mostraAbaNfe();
        } else if (w == m_cmbEmpresa || w == m_CMBCFOP) {
            core::SelecionaTexto(w);
            mostraAbaNfe();
        } else if (w == m_cmbcfopfora || w == m_cmbOrigemMercadoria || w == m_cmbTribSat || w == m_CMBCATEGORIA
                   || w == m_txtcfop || w == m_txtcfopfora || w == m_CMBTRIBICMS || w == m_cmbTribIPI
                   || w == m_cmbtribissqn || w == m_cmbGenSped || w == m_CMBNATRECEITA || w == m_cmbTipoTrib
                   || w == m_cmdtribadd || w == m_cmbcstadd || w == m_MSKNCM) {
            core::SelecionaTexto(w);
        }
        return;
    }
    // A CST typed by hand emits no activated signal, so the field rules are applied again when the
    // box is left.
    if (w == m_cmbcst) {
        ConfiguraCamposIcms();
    } else if (w == m_cmbEmpresa) {
        // Loads the firm's stored row again on leaving, even if the firm is the same, so figures
        // typed but not saved are replaced by the stored ones when a row exists.
        CarregaTributacaoEmpresa();
    } else if (w == m_CMBCFOP) {
        deixaCfopLista(m_CMBCFOP, true);
    } else if (w == m_cmbcfopfora) {
        deixaCfopLista(m_cmbcfopfora, false);
    } else if (w == m_CMBMOTIVO) {
        deixaMotivo();
    } else if (w == m_MSKNCM) {
        if (!m_MSKNCM->text().isEmpty())
            ConfereNcmProduto();
    } else if (numero) {
        auto* c = static_cast<QLineEdit*>(w);
        // The value depends on both the base and the rate, so leaving either recalculates it. The
        // box just left is normalised first, because the calculation reads the texts of the boxes.
        if (c == m_numeros[BcIcms] || c == m_numeros[AliquotaIcms]) {
            c->setText(taxation::NormalizaNumeroIcms(c->text()));
            m_numeros[ValorIcms]->setText(
                taxation::ValorIcmsProduto(m_numeros[BcIcms]->text(), m_numeros[AliquotaIcms]->text()));
        } else if (c == m_numeros[ValorIcms]) {
            // The ICMS value has its own routine because it may be typed or calculated, depending
            // on whether the exemption reason is enabled.
            deixaValorIcms();
        } else if (c == m_numeros[BcSt] || c == m_numeros[AliquotaSt] || c == m_numeros[ValorSt]) {
            // Leaving the ST value box also recalculates it, so the figure shown is the one
            // deixaValorSt derives, not necessarily the one typed. Normalising comes first because
            // deixaValorSt reads the base and the rate from their boxes.
            c->setText(taxation::NormalizaNumeroIcms(c->text()));
            deixaValorSt();
        } else {
            c->setText(taxation::NormalizaNumeroIcms(c->text()));
        }
    }
}

// Puts a bare four-digit code into dotted form and checks its first digit: 1 or 5 inside the
// state, 2 or 6 outside. With dentro true, "5102" becomes "5.102" and is accepted, while "6.102"
// is refused and the box cleared. An empty box gets a warning and stays empty.
void FrmProdutos::deixaCfopLista(QComboBox* caixa, bool dentro)
{
    const QString texto = caixa->currentText();
    if (texto.isEmpty()) {
        platform::aviso(this, QStringLiteral("CFOP não selecionado, verifique"), Icon::Critical, atencaoProdutostributacao());
        return;
    }
    QString cfop = texto;
    const QString d = digitos(texto);
    // The second condition limits the reformatting to texts made of four digits and nothing else;
    // any other shape goes to the check as typed.
    if (d.size() == 4 && d == texto)
        cfop = d.left(1) + u'.' + d.mid(1);
    // The length is tested first, which makes the indexes after it valid. Five characters with a
    // dot in second place and four digits leave no room for anything else.
    const bool certo = cfop.size() == 5 && cfop[1] == u'.' && digitos(cfop).size() == 4
        && (dentro ? (cfop[0] == u'1' || cfop[0] == u'5') : (cfop[0] == u'2' || cfop[0] == u'6'));
    if (certo) {
        caixa->setEditText(cfop);
        return;
    }
    platform::aviso(this, QStringLiteral("CFOP invalida, verifique"), Icon::Critical, atencaoProdutostributacao());
    caixa->setCurrentIndex(-1);
    caixa->setEditText(QString());
}

void FrmProdutos::deixaValorIcms()
{
    QLineEdit* valor = m_numeros[ValorIcms];
    valor->setText(taxation::NormalizaNumeroIcms(valor->text()));
    // With the reason box enabled the typed value stands and is checked against the reason;
    // otherwise the value is worked out from base and rate, replacing what was typed.
    if (m_CMBMOTIVO->isEnabled()) {
        const auto v = taxation::NumeroDaCaixa(valor->text());
        // An empty or unreadable box counts as not positive, the same as zero.
        const bool positivo = v && *v > core::Decimal(0);
        const QString motivo = m_CMBMOTIVO->currentText();
        // A listed reason requires a value above zero; deixaMotivo checks the same pair from the
        // other side. With no reason chosen, a zero value passes.
        if (!positivo && !motivo.isEmpty() && taxation::ListaMotivosDesoneracao().contains(motivo)) {
            platform::aviso(this, QStringLiteral("Valor do ICMS invalido, verifique"), Icon::Critical, atencaoProdutostributacao());
            mostraAbaNfe();
            // Leaves before the final formatting, so the refused text stays as it was typed apart
            // from the normalising.
            return;
        }
    } else {
        valor->setText(taxation::ValorIcmsProduto(m_numeros[BcIcms]->text(), m_numeros[AliquotaIcms]->text()));
    }
    // A value that can't be read as a number is shown as a formatted zero.
    valor->setText(taxation::FormataValorIcms(taxation::NumeroDaCaixa(valor->text()).value_or(core::Decimal(0)), false));
}

void FrmProdutos::deixaValorSt()
{
    // The ST value also takes the firm's own ICMS into account. The enabled state is passed next
    // to its text so the calculation can tell a field in use from one the CST has switched off.
    m_numeros[ValorSt]->setText(taxation::ValorIcmsStProduto(m_numeros[BcSt]->text(), m_numeros[AliquotaSt]->text(),
                                                             m_numeros[ValorIcms]->isEnabled(),
                                                             m_numeros[ValorIcms]->text()));
}

void FrmProdutos::deixaMotivo()
{
    const auto v = taxation::NumeroDaCaixa(m_numeros[ValorIcms]->text());
    // Only a positive ICMS value calls for a reason; an empty, unreadable, zero or negative one
    // ends the check here.
    if (!v || !(*v > core::Decimal(0)))
        return;
    const QString motivo = m_CMBMOTIVO->currentText();
    if (motivo.isEmpty() || !taxation::ListaMotivosDesoneracao().contains(motivo)) {
        // Just a warning: neither the reason nor the value is changed.
        platform::aviso(this, QStringLiteral("Motivo invalido, verifique"), Icon::Critical, atencaoProdutostributacao());
        mostraAbaNfe();
    }
}

// ---- Field rules and lists -------------------------------------------------------------

void FrmProdutos::ConfiguraCamposIcms()
{
    // The taxation function of the same name works out the state of the fields from the CST text,
    // and that state is applied to the controls found by name. CarregaTributacaoEmpresa and
    // tributacaoDaTela later read isEnabled() to decide which fields count, so this must run after
    // a change of CST and before either relies on it.
    taxation::AplicaEstadoCampos(taxation::ConfiguraCamposIcms(m_cmbcst->currentText()),
                                 taxation::ControlesPorNome(this, nomesCamposIcms(), "Label38"));
}

void FrmProdutos::CarregaListasCst()
{
    QList<taxation::Tributacao> regras;
    for (core::Registros r = cxProdutostributacao().consulta(QStringLiteral("SELECT * FROM TRIBUTACAO")); !r.eof(); r.proximo())
        regras << taxation::LeTributacao(r);
    // The texts on screen are taken before the lists are refilled, because encheLista clears the
    // boxes. They go through AtualizaListasCategoria, which returns the text each box should show
    // afterwards.
    const taxation::TextosListasCategoria mostrados {m_cmbcstadd->currentText(), m_cmdtribadd->currentText(),
                                                     m_cmbTribIPI->currentText(), m_cmbtribissqn->currentText(),
                                                     m_cmbcst->currentText(), m_CMBTRIBICMS->currentText()};
    const taxation::ListasCategoria l = taxation::AtualizaListasCategoria(regras, m_cmbTipoTrib->currentText(),
                                                                          m_tipoLembrado, mostrados, true);
    encheLista(m_cmbcst, l.cst, l.textos.cst);
    encheLista(m_cmbcstadd, l.cstAdd, l.textos.cstAdd);
    encheLista(m_cmdtribadd, l.tribAdd, l.textos.tribAdd);
    encheLista(m_CMBTRIBICMS, l.tribIcms, l.textos.tribIcms);
    encheLista(m_cmbTribIPI, l.ipi, l.textos.ipi);
    encheLista(m_cmbtribissqn, l.issqn, l.textos.issqn);
    // Kept for the next refresh, which compares against the rule kind used in this one.
    m_tipoLembrado = l.tipoLembrado;
}

void FrmProdutos::cmbregime_Click()
{
    // Read before clear(), which would wipe it; it is put back at the end if it fits the new
    // regime.
    const QString mantido = m_cmbcst->currentText();
    m_cmbcst->clear();
    m_cmbcst->setEditText(QString());
    m_cmbcst->addItem(QString());
    const QString regime = m_cmbregime->currentText();
    // Range of CST codes that belong to the regime: 0 to 90 for the normal one, 101 to 900 for
    // Simples Nacional.
    int minimo = 0, maximo = 0;
    if (regime == NORMAL()) {
        m_cmbcst->addItems(taxation::ListaCstRegimeNormal());
        maximo = 90;
    } else if (regime == SIMPLES()) {
        m_cmbcst->addItems(taxation::ListaCsosn());
        minimo = 101;
        maximo = 900;
    } else {
        // With neither regime shown there is no range to test against, so the CST is dropped and
        // just the blank entry remains. The field rules still have to be applied for the empty
        // CST.
        m_cmbcst->setCurrentIndex(0);
        m_cmbcst->setEditText(QString());
        ConfiguraCamposIcms();
        return;
    }
    m_cmbcst->setCurrentIndex(0);
    m_cmbcst->setEditText(QString());
    const auto codigo = taxation::CodigoIcms(mantido);
    // A CST with code 60 survives under the normal regime, but not under Simples Nacional, since
    // 60 is below 101. The test is on the range and not on the list, so a text in range that is no
    // entry is still shown. A text without a numeric code is dropped.
    if (taxation::TemCodigoNumerico(mantido) && codigo && *codigo >= minimo && *codigo <= maximo)
        poeTexto(m_cmbcst, mantido);
    // Needed even when the CST was kept, because the box was emptied and refilled on the way.
    ConfiguraCamposIcms();
}

// Reloads the active firms and keeps the text shown, even if that firm is no longer among the
// entries. The "code - name" form matters, because codigoEmpresa reads the code back from it.
void FrmProdutos::CarregaEmpresas()
{
    const QString atual = m_cmbEmpresa->currentText();
    m_cmbEmpresa->clear();
    m_cmbEmpresa->addItem(QString());
    for (core::Registros r = cxProdutostributacao().consulta(QStringLiteral("SELECT CONCAT(EMP_COD, ' - ', EMP_NOM) FROM EMPRESAS "
                                                          "WHERE EMP_STATUS = 'A' ORDER BY EMP_NOM"));
         !r.eof(); r.proximo())
        m_cmbEmpresa->addItem(r.texto(0));
    poeTexto(m_cmbEmpresa, atual);
}

// Unlike CarregaEmpresas, this leaves the box empty: the category shown before is not put back.
// CMBCATEGORIA_Click cuts the code out of the "code - description" entries, so the separator must
// stay the same in both.
void FrmProdutos::CarregaCategorias()
{
    m_CMBCATEGORIA->clear();
    m_CMBCATEGORIA->setEditText(QString());
    for (core::Registros r = cxProdutostributacao().consulta(QStringLiteral("SELECT CAT_COD, CAT_DESC FROM CADASTRO_CATEGORIA "
                                                          "ORDER BY CAT_DESC"));
         !r.eof(); r.proximo())
        m_CMBCATEGORIA->addItem(r.texto(0) + QStringLiteral(" - ") + r.texto(1));
    m_CMBCATEGORIA->setCurrentIndex(-1);
    m_CMBCATEGORIA->setEditText(QString());
}

void FrmProdutos::ListaNaturezasReceita()
{
    m_CMBNATRECEITA->clear();
    const QString sql = QStringLiteral("SELECT CONCAT(NAT_COD, '-', NAT_CST, '-', NAT_DESC) FROM NATUREZA_RECEITA "
                                       "ORDER BY NAT_COD, NAT_CST");
    core::Registros r = cxProdutostributacao().consulta(sql);
    // An empty table is filled on first use and the same query is run again, which is why its text
    // is kept in a variable.
    if (r.vazio()) {
        taxation::CarregaNaturezaReceita(cxProdutostributacao());
        r = cxProdutostributacao().consulta(sql);
    }
    for (; !r.eof(); r.proximo())
        m_CMBNATRECEITA->addItem(r.texto(0));
    m_CMBNATRECEITA->setCurrentIndex(-1);
    m_CMBNATRECEITA->setEditText(QString());
}

// The entries come from a fixed list, and SelecionaGeneroSped relies on their first two characters
// being the NCM chapter.
void FrmProdutos::CarregaCapitulosNcm()
{
    m_cmbGenSped->clear();
    m_cmbGenSped->addItems(GenerosSped());
    m_cmbGenSped->setCurrentIndex(-1);
}

// Matches the first two characters of the NCM with those of the entries: "2203.00.00" looks for an
// entry starting with "22". When nothing matches, the earlier selection stays.
void FrmProdutos::SelecionaGeneroSped()
{
    const QString inicio = m_MSKNCM->text().left(2);
    for (int i = 0; i < m_cmbGenSped->count(); ++i)
        if (m_cmbGenSped->itemText(i).left(2) == inicio)
            m_cmbGenSped->setCurrentIndex(i);
}

// ---- NCM --------------------------------------------------------------------------------

void FrmProdutos::CompletaNcm()
{
    // The completion helper is looked up as a child of the NCM box; if there is none, the call
    // does nothing.
    if (auto* c = m_MSKNCM->findChild<CompletaCampo*>())
        c->completa();
}

void FrmProdutos::ConfereNcmProduto()
{
    if (m_MSKNCM->text().isEmpty())
        return;
    // Without a filled NCM table no code could be found and each one would be refused, so the
    // check is skipped.
    if (!TabelaNcmPreenchida())
        return;
    // A product marked as a service gets the fixed service code in place of whatever was typed,
    // with no lookup.
    if (m_chkservico->isChecked()) {
        m_MSKNCM->setText(QString::fromLatin1(NCM_SERVICO));
    } else if (!NcmCadastrado(m_MSKNCM->text())) {
        platform::aviso(this, QStringLiteral("NCM Inexistente"), Icon::None);
        // The code is cleared before the focus returns, so leaving the box again while it is empty
        // raises no second warning. The return skips the SPED genre, which would have no code to
        // follow.
        m_MSKNCM->clear();
        m_MSKNCM->setFocus();
        return;
    }
    SelecionaGeneroSped();
}

// ---- Company rows -----------------------------------------------------------------------

QString FrmProdutos::codigoEmpresa() const { return taxation::CodigoDaLista(m_cmbEmpresa->currentText()); }

// A firm whose regime is known fixes the regime box and locks it. With another value, or with no
// such firm, the box goes to its first entry and the user may choose. The box changes without
// emitting activated, so the caller must run cmbregime_Click afterwards to rebuild the CST list.
void FrmProdutos::regimeDaEmpresa(const QString& codEmp)
{
    const core::Registros r =
        cxProdutostributacao().consulta(QStringLiteral("SELECT EMP_REGIME FROM EMPRESAS WHERE EMP_COD = ?"), {codEmp});
    const QString regime = r.eof() ? QString() : r.texto(0).trimmed();
    if (regime == QLatin1String(taxation::REGIME_SIMPLES)) {
        poeTexto(m_cmbregime, SIMPLES());
        m_cmbregime->setEnabled(false);
    } else if (regime == QLatin1String(taxation::REGIME_NORMAL_CODIGO)) {
        poeTexto(m_cmbregime, NORMAL());
        m_cmbregime->setEnabled(false);
    } else {
        m_cmbregime->setCurrentIndex(0);
        m_cmbregime->setEnabled(true);
    }
}

void FrmProdutos::CarregaTributacaoEmpresa()
{
    // Undoes a lock left by the firm shown before; regimeDaEmpresa sets it again if this one needs
    // it.
    m_cmbregime->setEnabled(true);
    const QString codigo = m_TXTCODPRO->text().trimmed();
    if (codigo.isEmpty())
        return;
    const QString empresa = codigoEmpresa();
    const auto t = TributacaoEmpresaDoProduto(cxProdutostributacao(), codigo, empresa, true);
    // No stored row for this product and firm: just the regime and what depends on it are set, and
    // the CFOPs, numbers and reasons on screen stay, ready to be saved for this firm.
    if (!t) {
        regimeDaEmpresa(empresa);
        cmbregime_Click();
        return;
    }
    poeTexto(m_CMBCFOP, t->PROD_CFOP);
    poeTexto(m_cmbcfopfora, t->PROD_CFOPFORA);
    bool habilitado = true;
    // With a firm shown, its own record decides the regime and the one stored in the row is not
    // used. With the box empty the stored regime is shown, or the first entry when it isn't
    // listed.
    if (!m_cmbEmpresa->currentText().isEmpty()) {
        regimeDaEmpresa(empresa);
        habilitado = m_cmbregime->isEnabled();
    } else {
        const int i = m_cmbregime->findText(t->PROD_REGIME);
        m_cmbregime->setCurrentIndex(i < 0 ? 0 : i);
    }
    cmbregime_Click();
    m_cmbregime->setEnabled(habilitado);
    cmbregime_Click();
    // The rules must be in force before the numbers are written, because the loop below asks each
    // box whether it is enabled.
    ConfiguraCamposIcms();
    for (size_t i = 0; i < m_numeros.size(); ++i) {
        QLineEdit* c = m_numeros[i];
        // A field switched off by the CST is shown blank even if the row holds a figure for it;
        // the others get two decimals.
        c->setText(c->isEnabled() ? NumeroDaEmpresa(*t, int(i)).formata(2, false) : QString());
    }
    poeTexto(m_CMBMOTIVO, t->PROD_MOTIVO);
    poeTexto(m_cmbModalidadeICMS, t->PROD_MODALIDADE_ICMS);
    poeTexto(m_cmbModalidadeICMSST, t->PROD_MODALIDADE_ICMS_ST);
}

void FrmProdutos::MontaGridTributacoes()
{
    // These definitions name no grid: they pile up until MontaCabecalhoGrid uses them for the grid
    // it is given, so nothing else may define columns in between. Their order is the order of the
    // cells added in CarregaTributacoesProduto.
    core::DefineColunaGrid(QStringLiteral("EMRPESA"), 4700, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("REGIME"), 2500, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CST"), 4000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CFOP DENTRO"), 1500, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CFOP FORA"), 1500, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_gridtributacao, QStringLiteral("TAHOMA"), 10);
}

void FrmProdutos::MontaGridRegras()
{
    // regrasDaGrade finds its cells by these three titles, so changing one here means changing it
    // there too.
    core::DefineColunaGrid(QStringLiteral("TIPO"), 1800, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CST"), 8185, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("TRIBUTAÇÃO"), 4000, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_GRIDTRIBICMS, QStringLiteral("TAHOMA"), 10);
}

void FrmProdutos::CarregaTributacoesProduto()
{
    // Building the header again starts the grid afresh, so the rows of the product shown before
    // don't stay above the new ones.
    MontaGridTributacoes();
    for (const TributacaoEmpresa& t : TributacoesEmpresaDoProduto(cxProdutostributacao(), m_TXTCODPRO->text())) {
        QString empresa = GERAL();
        if (!t.geral()) {
            const core::Registros r =
                cxProdutostributacao().consulta(QStringLiteral("SELECT EMP_NOM FROM EMPRESAS WHERE EMP_COD = ?"), {t.COD_EMP});
            // The row stores only the firm's code, so the name is looked up one row at a time. If
            // the firm is gone the row is still listed, as its code followed by " - ".
            empresa = t.COD_EMP + QStringLiteral(" - ") + (r.eof() ? QString() : r.texto(0));
        }
        m_gridtributacao->adicionaCelulas({empresa, t.PROD_REGIME, t.PROD_CST, t.PROD_CFOP, t.PROD_CFOPFORA}, 1);
    }
}

void FrmProdutos::gridtributacao_DblClick()
{
    const int linha = m_gridtributacao->Row();
    // Row 0 is the header and the last row is not data either, so a grid of two rows holds nothing
    // to open. With two stored rows Rows() is 4, and rows 1 and 2 are accepted.
    if (m_gridtributacao->Rows() <= 2 || linha <= 0 || linha >= m_gridtributacao->Rows() - 1)
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja visualizar essa tributação ?"), atencaoProdutostributacao()))
        return;
    const QString empresa = m_gridtributacao->TextMatrix(linha, 0);
    // The firm is restored from the text in the grid, with GERAL meaning an empty box. A firm
    // missing from the list still shows as text, which is enough for codigoEmpresa to read its
    // code.
    m_cmbEmpresa->setEditText(empresa == GERAL() ? QString() : empresa);
    poeTexto(m_cmbEmpresa, empresa == GERAL() ? QString() : empresa);
    CarregaTributacaoEmpresa();
}

// Checks come first and stop at the first failure, with a message and the focus on the box to
// correct; only then is the row filled. Nothing is written to the database here, so it can be
// called before a transaction is opened.
std::optional<TributacaoEmpresa> FrmProdutos::tributacaoDaTela(const QString& codigo)
{
    const QString dentro = digitos(m_txtcfop->text());
    // The length is tested before the first digit is read, so an empty box is refused without
    // touching an index that doesn't exist. Dots don't count: "5.102" is judged as "5102".
    if (dentro.size() != 4 || (dentro[0] != u'1' && dentro[0] != u'5')) {
        platform::aviso(this, QStringLiteral("CFOP invalido, verifique"), Icon::Information, atencaoProdutostributacao());
        mostraAbaNfe();
        m_CMBCFOP->setFocus();
        return std::nullopt;
    }
    const QString fora = digitos(m_txtcfopfora->text());
    if (fora.size() != 4 || (fora[0] != u'2' && fora[0] != u'6')) {
        platform::aviso(this, QStringLiteral("CFOP invalido, verifique"), Icon::Information, atencaoProdutostributacao());
        mostraAbaNfe();   // the box is on the hidden tab's page
        m_cmbcfopfora->setFocus();
        return std::nullopt;
    }
    if (m_cmbcst->currentText().isEmpty()) {
        platform::aviso(this, QStringLiteral("CST invalido, verifique"), Icon::Information, atencaoProdutostributacao());
        // The CST box is on the taxation tab, so that page is opened before the focus is set.
        m_SSTab1->setCurrentIndex(2);
        m_cmbcst->setFocus();
        return std::nullopt;
    }
    TributacaoEmpresa t;
    t.COD_PROD = codigo;
    t.COD_EMP = codigoEmpresa();
    t.PROD_CFOP = m_txtcfop->text();
    t.PROD_CFOPFORA = m_txtcfopfora->text();
    t.PROD_REGIME = m_cmbregime->currentText();
    t.PROD_CST = m_cmbcst->currentText();
    for (size_t i = 0; i < m_numeros.size(); ++i) {
        QLineEdit* c = m_numeros[i];
        // A field the CST has switched off is stored as zero, whatever text it still holds. An
        // enabled box that is empty or unreadable also gives zero.
        NumeroDaEmpresa(t, int(i)) = c->isEnabled() ? taxation::NumeroDaCaixa(c->text()).value_or(core::Decimal(0))
                                                    : core::Decimal(0);
    }
    // The same rule for the lists: a disabled one is stored as an empty text.
    const auto texto = [](QComboBox* c) { return c->isEnabled() ? c->currentText() : QString(); };
    t.PROD_MOTIVO = texto(m_CMBMOTIVO);
    t.PROD_MODALIDADE_ICMS = texto(m_cmbModalidadeICMS);
    t.PROD_MODALIDADE_ICMS_ST = texto(m_cmbModalidadeICMSST);
    return t;
}

// Belongs after a successful write: it announces the result, reloads the grid so the new row
// appears, and empties the firm and its fields for the next entry. The product code stays, as the
// reload needs it.
void FrmProdutos::avisaGravacaoEmpresa(GravacaoEmpresa g)
{
    platform::aviso(this,
                    g == GravacaoEmpresa::Alterada ? QStringLiteral("Dados alterados com sucesso")
                                                   : QStringLiteral("Dados salvos com sucesso"),
                    Icon::Information, atencaoProdutostributacao());
    CarregaTributacoesProduto();
    cmdnovatributacao_Click();
}

bool FrmProdutos::cmdsalvartributacao_Click()
{
    // The boxes are read and checked before the transaction starts, so no transaction is held open
    // while a warning waits for the user.
    const auto t = tributacaoDaTela(m_TXTCODPRO->text());
    if (!t)
        return false;
    // Filled in by the lambda through its reference capture; the initial value is never reported,
    // because a failed write returns before it is read.
    GravacaoEmpresa g = GravacaoEmpresa::Inserida;
    // On failure the boxes keep what was typed, so the user can correct it and save again.
    if (!core::ExecutaGravacao(this, [&] { g = GravaTributacaoEmpresa(cxProdutostributacao(), *t); }))
        return false;
    avisaGravacaoEmpresa(g);
    return true;
}

void FrmProdutos::LimpaCamposIcms()
{
    for (QComboBox* c : {m_CMBCFOP, m_cmbcfopfora}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // Setting the index doesn't run cmbregime_Click, so the CST entries stay as they are and just
    // the selection is cleared below.
    m_cmbregime->setCurrentIndex(0);
    m_cmbcst->setCurrentIndex(-1);
    m_cmbcst->setEditText(QString());
    // Brings the enabled state of the fields in line with the empty CST.
    ConfiguraCamposIcms();
    for (QLineEdit* c : m_numeros)
        c->clear();
    for (QComboBox* c : {m_CMBMOTIVO, m_cmbModalidadeICMS, m_cmbModalidadeICMSST}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

void FrmProdutos::cmdnovatributacao_Click()
{
    // The firm goes first, leaving the form as it is for a row tied to no firm; just the company
    // row is cleared, not the product.
    m_cmbEmpresa->setCurrentIndex(-1);
    m_cmbEmpresa->setEditText(QString());
    LimpaCamposIcms();
}

void FrmProdutos::cmdVoltar_Click()
{
    // The page is changed before the focus is set, and the user lands on the button that saves the
    // whole product.
    m_SSTab1->setCurrentIndex(0);
    m_btnSalvar->setFocus();
}

// ---- Rule list and category --------------------------------------------------------------

void FrmProdutos::CarregaRegrasProduto(const QString& codigo)
{
    // The grid is emptied before the code is tested, so a new product without a code shows no
    // rules left over from another.
    MontaGridRegras();
    if (codigo.isEmpty())
        return;
    for (const RegraProduto& r : RegrasDoProduto(cxProdutostributacao(), codigo))
        m_GRIDTRIBICMS->adicionaCelulas({r.PRODTRIB_TIPO, r.PRODTRIB_CST, r.PRODTRIB_TRIB}, 1);
}

void FrmProdutos::CarregaRegrasCategoria(const QString& codigo)
{
    // Uses the same grid as the product's own rules and replaces them. The category's rules then
    // exist only on screen, where regrasDaGrade picks them up as the product's.
    MontaGridRegras();
    if (codigo.isEmpty())
        return;
    for (core::Registros r = cxProdutostributacao().consulta(QStringLiteral("SELECT CADCATTRIB_TIPO, CADCATTRIB_CST, CADCATTRIB_TRIB "
                                                          "FROM CADASTRO_CATEGORIA_TRIBUTACAO WHERE CADCATTRIB_COD = ?"),
                                           {codigo});
         !r.eof(); r.proximo())
        m_GRIDTRIBICMS->adicionaCelulas({r.texto(0), r.texto(1), r.texto(2)}, 1);
}

QList<RegraProduto> FrmProdutos::regrasDaGrade() const
{
    QList<RegraProduto> regras;
    const core::Grade* g = m_GRIDTRIBICMS;
    // Skips the header and the last row, the same limits as in gridtributacao_DblClick: with
    // Rows() equal to 5 it reads rows 1 to 3. An empty grid gives an empty list.
    for (int i = 1; i <= g->Rows() - 2; ++i)
        regras << RegraProduto {core::CelulaPorTitulo(g, i, QStringLiteral("TIPO")),
                                core::CelulaPorTitulo(g, i, QStringLiteral("CST")),
                                core::CelulaPorTitulo(g, i, QStringLiteral("TRIBUTAÇÃO"))};
    return regras;
}

void FrmProdutos::CMBCATEGORIA_Click()
{
    const QString codigo = antesDoTraco(m_CMBCATEGORIA->currentText()).trimmed();
    const core::Registros r = cxProdutostributacao().consulta(QStringLiteral("SELECT * FROM CADASTRO_CATEGORIA WHERE CAT_COD = ?"), {codigo});
    // A text that matches no category code leaves the product's tax boxes and rules untouched.
    if (r.eof())
        return;
    // The category's values are written as text, so they show even when the lists hold no such
    // entry.
    m_cmbcst->setEditText(r.texto(QStringLiteral("CAT_CST_ICMS")));
    m_CMBTRIBICMS->setEditText(r.texto(QStringLiteral("CAT_TRIB_ICMS")));
    m_cmbOrigemMercadoria->setEditText(r.texto(QStringLiteral("CAT_TRIB_ORIGEM")));
    m_cmbTribSat->setEditText(r.texto(QStringLiteral("CAT_TRIB_TRIB_SAT")));
    m_cmbTribIPI->setEditText(r.texto(QStringLiteral("CAT_TRIB_IPI")));
    m_cmbtribissqn->setEditText(r.texto(QStringLiteral("CAT_TRIB_ISSQN")));
    const core::Registros cfops =
        cxProdutostributacao().consulta(QStringLiteral("SELECT CFOP, CFOPFORA FROM CFOP_CATEGORIA WHERE CAT = ?"), {codigo});
    // A category can have several CFOP pairs. Only a single one can be taken without a choice by
    // the user; with none or several, the boxes keep what they hold.
    if (cfops.quantidade() == 1) {
        m_txtcfop->setText(cfops.texto(0));
        m_txtcfopfora->setText(cfops.texto(1));
    }
    CarregaRegrasCategoria(codigo);
}

void FrmProdutos::LocalizaCategoriaProduto()
{
    // A category already shown is kept; the search is just for products that have none.
    if (!m_CMBCATEGORIA->currentText().isEmpty())
        return;
    // The category must agree in all six tax values exactly as shown, so one differing box is
    // enough to find nothing. The first row returned is taken, and its description alone is shown.
    const core::Registros r = cxProdutostributacao().consulta(
        QStringLiteral("SELECT CAT_DESC FROM CADASTRO_CATEGORIA WHERE CAT_CST_ICMS = ? AND CAT_TRIB_ICMS = ? AND "
                       "CAT_TRIB_ORIGEM = ? AND CAT_TRIB_IPI = ? AND CAT_TRIB_ISSQN = ? AND CAT_TRIB_TRIB_SAT = ?"),
        {m_cmbcst->currentText(), m_CMBTRIBICMS->currentText(), m_cmbOrigemMercadoria->currentText(),
         m_cmbTribIPI->currentText(), m_cmbtribissqn->currentText(), m_cmbTribSat->currentText()});
    if (!r.eof())
        m_CMBCATEGORIA->setEditText(r.texto(0));
}

void FrmProdutos::cmdCadTribut_Click()
{
    core::abreFormularioModal(QStringLiteral("FrmCadastroTributacao"), QStringLiteral("CADASTRO DE TRIBUTAÇÃO"), this);
    // Refills the lists once the form returns, so a rule added or changed there can be picked at
    // once.
    CarregaListasCst();
}

void FrmProdutos::CMDCATEGORIA_Click()
{
    core::abreFormularioModal(QStringLiteral("FrmCadastroCategoria"), QStringLiteral("CADASTRO DE CATEGORIAS"), this);
    // The refill also clears the category shown in the box.
    CarregaCategorias();
}

} // namespace products
