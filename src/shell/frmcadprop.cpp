/*
 * Maintains the firm register in EMPRESAS: finds a firm by its code, the F10 search or the name
 * grid, shows it, checks what was typed and inserts or updates the row. MOSTRA_PROPRIETARIOS
 * clears the form through Limpa_PRO and records the loaded row in m_carregada and
 * m_codigoCarregado; CADASTRA_PROPRIETARIOS edits only while the code box still names that row and
 * inserts otherwise. btnsalvar_Click has to run before it, because it does the validation and sets
 * m_desmarcaOutras. The default-issuer box is the exception to this path: a click on it writes to
 * the table at once, without waiting for the save.
 */
#include "frmcadprop.h"
#include "core/nomeado.h"

#include "certificado.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/documentos.h"
#include "core/erros.h"
#include "core/estados.h"
#include "widgets/listas.h"
#include "widgets/faltaesquema.h"
#include "widgets/frmpesquisa.h"
#include "core/gravacao.h"
#include "core/codigos.h"
#include "core/buscas.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "core/segredos.h"
#include "platform/caminhos.h"
#include "schema/larguras.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "taxation/validaie.h"
#include "core/filtros.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <utility>

namespace shell {
namespace {

using platform::Button;
using platform::Icon;

using core::nomeado;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString& atencao()
{
    static const QString t = QStringLiteral("Atenção");
    return t;
}

const QStringList& ufs()
{
    // Fills the state box and is also what the state is checked against before a registration is
    // validated, so the box offers no state that the save refuses.
    static const QStringList l = QStringLiteral("AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS "
                                                "SC SE SP TO").split(QLatin1Char(' '));
    return l;
}

// These two-digit codes belong to regime "3" and the three-digit ones in cstsSimples to regime
// "1". The lists share no code, so a code tells which regime it belongs to.
const QStringList& cstsNormais()
{
    static const QStringList l = QStringLiteral("00 10 20 30 40 41 50 51 60 70 90").split(QLatin1Char(' '));
    return l;
}

const QStringList& cstsSimples()
{
    static const QStringList l = QStringLiteral("101 102 103 201 202 203 300 400 500 900").split(QLatin1Char(' '));
    return l;
}

const QString MASCARA_CEP = QStringLiteral("##.###.###");
const QString MASCARA_TEL = QStringLiteral("(##)####-####");
// The mobile box takes the nine-digit mobiles too; a ten-digit number goes back to MASCARA_TEL.
const QString MASCARA_CEL = QStringLiteral("(##)#####-####");
// The mask is 18 characters long and holds 14 digits, the two sizes that btnsalvar_Click tests.
const QString MASCARA_CNPJ = QStringLiteral("##.###.###/####-##");


bool soDigitos(const QString& t)
{
    // An empty text passes, so callers that need a number test for emptiness separately. Only the
    // ASCII digits count, unlike QChar::isDigit, which accepts digits of other scripts.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The registration as the box accepts it: digits and , - . / or the word ISENTO.
bool formaDaIe(const QString& ie)
{
    // Checks the form only; whether the number is right for a state is left to
    // ValidaInscricaoEstadual. The word passes in upper or lower case and with spaces around it.
    // An empty text passes this test too.
    if (ie.trimmed().compare(QStringLiteral("ISENTO"), Qt::CaseInsensitive) == 0)
        return true;
    for (QChar c : ie)
        if (!((c >= u'0' && c <= u'9') || c == u',' || c == u'-' || c == u'.' || c == u'/'))
            return false;
    return true;
}

bool imagemAceita(const QString& arquivo)
{
    // Looks at the end of the name alone: "logo.jpg" passes and "logo.jpeg" does not.
    // CMDLOGO_Click also loads the picture to learn whether the content is an image.
    const QString maiusculo = arquivo.toUpper();
    return maiusculo.endsWith(QLatin1String("BMP")) || maiusculo.endsWith(QLatin1String("JPG"));
}

// A mask box's value: its text, or a box left with only the mask's prompt as empty.
void poeNaMascara(core::MascaraEdit* caixa, const QString& mascara, const QString& valor)
{
    // The mask goes in first because setText checks the value against it. A stored value that does
    // not fit raises core::Erro and is then shown as it is, without a mask, instead of being lost.
    // The empty mask also tells eventFilter to try the mask again when the box is entered.
    caixa->setMask(mascara);
    try {
        caixa->setText(valor);
    } catch (const core::Erro&) {
        caixa->setMask(QString());
        caixa->setText(valor);
    }
}

} // namespace

QString TelefoneComMascara(const QString& texto)
{
    // Only the digit count decides the layout: 11987654321 becomes (11)98765-4321 and 1133334444
    // becomes (11)3333-4444. With any other count the original text comes back unchanged,
    // punctuation included.
    const QString d = core::Digitos(texto);
    if (d.size() == 11)
        return u'(' + d.left(2) + u')' + d.mid(2, 5) + u'-' + d.mid(7);
    if (d.size() == 10)
        return u'(' + d.left(2) + u')' + d.mid(2, 4) + u'-' + d.mid(6);
    return texto;
}

QString MensagemCstPadrao(const QString& cst, const QString& regime)
{
    // An empty result means that the code is accepted, and a blank code is.
    if (cst.isEmpty())
        return {};
    const bool normal = cstsNormais().contains(cst);
    const bool simples = cstsSimples().contains(cst);
    // With regime "3", code 102 gets the SIMPLES NACIONAL message, and with regime "1" code 00
    // gets the NORMAL one. While no regime is chosen, a code from either list passes. A code found
    // in neither list falls through to the general message at the end.
    if (regime == QLatin1String("3")) {
        if (normal)
            return {};
        if (simples)
            return QStringLiteral("CST invalido, pois pertense ao regime SIMPLES NACIONAL, verifique");
    } else if (regime == QLatin1String("1")) {
        if (simples)
            return {};
        if (normal)
            return QStringLiteral("CST invalido, pois pertense ao regime NORMAL, verifique");
    } else if (normal || simples) {
        return {};
    }
    return QStringLiteral("CST invalido, verifique");
}

FrmCadProp::FrmCadProp(QWidget* parent)
    : FormularioProtegido(parent)
    , m_TxtCodFor(nomeado(new QLineEdit, "TxtCodFor"))
    , m_TxTForNom(nomeado(new QLineEdit, "TxTForNom"))
    , m_TxTForEnd(nomeado(new QLineEdit, "TxTForEnd"))
    , m_TxtForBair(nomeado(new QLineEdit, "TxtForBair"))
    , m_TxtForCid(nomeado(new QComboBox, "TxtForCid"))
    , m_TxtForUF(nomeado(new QComboBox, "TxtForUF"))
    , m_TxtForCep(nomeado(new core::MascaraEdit, "TxtForCep"))
    , m_TxtFortel(nomeado(new core::MascaraEdit, "TxtFortel"))
    , m_TxtForFax(nomeado(new core::MascaraEdit, "TxtForFax"))
    , m_TxtForCelVend(nomeado(new core::MascaraEdit, "TxtForCelVend"))
    , m_TxtForEmail(nomeado(new QLineEdit, "TxtForEmail"))
    , m_TxtForCNPJ(nomeado(new core::MascaraEdit, "TxtForCNPJ"))
    , m_TxtForIE(nomeado(new QLineEdit, "TxtForIE"))
    , m_mskim(nomeado(new QLineEdit, "mskim"))
    , m_txtForDTCad(nomeado(new QLineEdit, "txtForDTCad"))
    , m_TxtForObs(nomeado(new QLineEdit, "TxtForObs"))
    , m_TXTNCMPADRAO(nomeado(new QLineEdit, "TXTNCMPADRAO"))
    , m_txtInfoNFe(nomeado(new QLineEdit, "txtInfoNFe"))
    , m_txtCNAE(nomeado(new QLineEdit, "txtCNAE"))
    , m_txtcst(nomeado(new QLineEdit, "txtcst"))
    , m_TXTNATUOPERPADRAO(nomeado(new QLineEdit, "TXTNATUOPERPADRAO"))
    , m_optsimples(nomeado(new QRadioButton(QStringLiteral("SIMPLES NACIONAL")), "optsimples"))
    , m_optnormal(nomeado(new QRadioButton(QStringLiteral("REGIME NORMAL")), "optnormal"))
    , m_chkemppadrao(nomeado(new QCheckBox(QStringLiteral("Empresa Padrão NFE")), "chkemppadrao"))
    , m_Picture1(nomeado(new QLabel, "Picture1"))
    , m_CMDLOGO(nomeado(new QPushButton(QStringLiteral("Buscar Logo")), "CMDLOGO"))
    , m_txtnserie(nomeado(new QLabel, "txtnserie"))
    , m_MSKVENCIMENTOCERTIFICADO(nomeado(new QLabel, "MSKVENCIMENTOCERTIFICADO"))
    , m_txtnomecert(nomeado(new QLabel, "txtnomecert"))
    , m_txtSenha(nomeado(new QLineEdit, "txtSenha"))
    , m_cmdCertificado(nomeado(new QPushButton(QStringLiteral("Pesquisa Certificado Digital")), "cmdCertificado"))
    , m_btnsalvar(nomeado(new QPushButton(QStringLiteral("Salvar")), "btnsalvar"))
    , m_btnnovo(nomeado(new QPushButton(QStringLiteral("Novo")), "btnnovo"))
    , m_btnexcluir(nomeado(new QPushButton(QStringLiteral("Excluir")), "btnexcluir"))
    , m_btnExit(nomeado(new QPushButton(QStringLiteral("Sair")), "btnExit"))
    , m_GRPRO(nomeado(new core::Grade, "GRPRO"))
{
    setObjectName(QStringLiteral("FrmCadProp"));
    setWindowTitle(QStringLiteral("CADASTRO DE EMPRESA"));
    m_TxtForUF->setEditable(true);
    m_TxtForUF->addItems(ufs());
    // An added list selects its first entry; -1 leaves the state blank, so that it has to be
    // chosen.
    m_TxtForUF->setCurrentIndex(-1);
    m_TxtForCid->setEditable(true);
    // Radio buttons under one parent exclude each other automatically, and Qt then refuses to
    // uncheck the last one. Limpa_PRO needs both off, so the automatic rule is disabled and
    // escolheRegime keeps at most one checked.
    m_optsimples->setAutoExclusive(false);
    m_optnormal->setAutoExclusive(false);
    m_txtSenha->setEchoMode(QLineEdit::Password);
    // This limit counts characters, while btnsalvar_Click tests the UTF-8 bytes against the same
    // maximum; an accented letter takes two bytes, so a text that fits here can still be refused
    // there.
    m_txtSenha->setMaxLength(TamanhoMaximoSenhaCertificado());
    m_Picture1->setFixedSize(160, 90);
    // A long serial or subject name wraps within its column instead of widening the window.
    for (QLabel* l : {m_txtnserie, m_txtnomecert}) {
        l->setWordWrap(true);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->setMinimumWidth(200);
    }
    // The logo is stretched to the fixed 160 by 90 label, so a large picture does not enlarge the
    // window.
    m_Picture1->setScaledContents(true);
    // Restricts typing to digits; the length of seven is tested at the save, since a half-typed
    // code has to be allowed.
    m_txtCNAE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_txtCNAE));
    for (QLineEdit* c : {m_mskim, m_TXTNATUOPERPADRAO})
        core::MaiusculasAoDigitar(c);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("*Código"), m_TxtCodFor);
    campos->addRow(QStringLiteral("*Razão Social"), m_TxTForNom);
    campos->addRow(QStringLiteral("*Endereço"), m_TxTForEnd);
    campos->addRow(QStringLiteral("*Bairro"), m_TxtForBair);
    campos->addRow(QStringLiteral("*UF"), m_TxtForUF);
    campos->addRow(QStringLiteral("*Cidade"), m_TxtForCid);
    campos->addRow(QStringLiteral("*CEP"), m_TxtForCep);
    campos->addRow(QStringLiteral("*Telefone"), m_TxtFortel);
    campos->addRow(QStringLiteral("Telefone Fax"), m_TxtForFax);
    campos->addRow(QStringLiteral("Celular"), m_TxtForCelVend);
    campos->addRow(QStringLiteral("E-mail"), m_TxtForEmail);
    campos->addRow(QStringLiteral("*CNPJ"), m_TxtForCNPJ);
    campos->addRow(QStringLiteral("*Inscrição Estadual"), m_TxtForIE);
    campos->addRow(QStringLiteral("Inscrição Municipal"), m_mskim);
    campos->addRow(QStringLiteral("Data de Cadastro"), m_txtForDTCad);
    campos->addRow(QStringLiteral("Observação"), m_TxtForObs);
    auto* fiscais = new QFormLayout;
    fiscais->addRow(QStringLiteral("NCM Padrão"), m_TXTNCMPADRAO);
    fiscais->addRow(QStringLiteral("Informação adicional da NFE"), m_txtInfoNFe);
    fiscais->addRow(QStringLiteral("CNAE"), m_txtCNAE);
    fiscais->addRow(QStringLiteral("CST Padrão"), m_txtcst);
    fiscais->addRow(QStringLiteral("Natureza da operação padrao na NFE"), m_TXTNATUOPERPADRAO);
    auto* regimes = new QHBoxLayout;
    regimes->addWidget(m_optsimples);
    regimes->addWidget(m_optnormal);
    fiscais->addRow(QStringLiteral("Regime da empresa:"), regimes);
    fiscais->addRow(QString(), m_chkemppadrao);
    auto* logo = new QHBoxLayout;
    logo->addWidget(m_Picture1);
    logo->addWidget(m_CMDLOGO);
    fiscais->addRow(QStringLiteral("Logo NFE"), logo);
    fiscais->addRow(QStringLiteral("Nº Série Certificado"), m_txtnserie);
    fiscais->addRow(QStringLiteral("Vencimento"), m_MSKVENCIMENTOCERTIFICADO);
    fiscais->addRow(QStringLiteral("Descrição do Certificado"), m_txtnomecert);
    fiscais->addRow(QStringLiteral("Senha Certificado"), m_txtSenha);
    fiscais->addRow(QString(), m_cmdCertificado);
    auto* colunas = new QHBoxLayout;
    colunas->addLayout(campos);
    colunas->addLayout(fiscais);
    auto* botoes = new QHBoxLayout;
    // The buttons give up QDialog's auto-default role, so Enter in a box moves on instead of
    // pressing one of them.
    for (QPushButton* b : {m_btnnovo, m_btnsalvar, m_btnexcluir, m_btnExit}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    m_CMDLOGO->setAutoDefault(false);
    m_cmdCertificado->setAutoDefault(false);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(colunas);
    raiz->addWidget(m_GRPRO);
    raiz->addLayout(botoes);
    // The grid gets its header now but stays hidden until PROCPRO has rows to show.
    ConfGRpro();
    m_GRPRO->hide();

    using core::ComportamentoCampo;
    for (QWidget* c : std::initializer_list<QWidget*> {
             m_TxtCodFor, m_TxTForNom, m_TxTForEnd, m_TxtForBair, m_TxtForUF, m_TxtForCid, m_TxtForCep, m_TxtFortel,
             m_TxtForFax, m_TxtForCelVend, m_TxtForEmail, m_TxtForCNPJ, m_mskim, m_txtForDTCad, m_TxtForObs,
             m_TXTNCMPADRAO, m_txtInfoNFe, m_txtCNAE, m_txtcst, m_TXTNATUOPERPADRAO, m_txtSenha})
        ComportamentoCampo::aplica(c);
    // The state registration box is left out of the list above and does not advance by itself:
    // eventFilter handles its Enter along with its other keys.
    ComportamentoCampo::Opcoes semEnter;
    semEnter.enterAvanca = false;
    ComportamentoCampo::aplica(m_TxtForIE, semEnter);
    // Installed after aplica, so this filter runs before one installed there; Qt calls the newest
    // filter first.
    for (QWidget* c : std::initializer_list<QWidget*> {m_TxtCodFor, m_TxtForCid, m_TxtForIE, m_txtcst, m_TxtForCep,
                                                       m_TxtFortel, m_TxtForFax, m_TxtForCelVend, m_TxtForCNPJ})
        c->installEventFilter(this);
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the grid itself
    // would miss the double click.
    m_GRPRO->viewport()->installEventFilter(this);

    // Catches pasted text as well as typed keys: one foreign character empties the whole box.
    // clear() raises textChanged again, but the empty text passes soDigitos and the chain ends
    // there.
    connect(m_TxtCodFor, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!soDigitos(t))
            m_TxtCodFor->clear();
    });
    // A text without digits that contains a letter of ISENTO is completed to the whole word, so a
    // pasted "isen" becomes ISENTO. The setText call re-enters this handler, which stops at the
    // comparison with the full word. A text with a digit in it is left alone.
    connect(m_TxtForIE, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!core::Digitos(t).isEmpty() || t == QLatin1String("ISENTO"))
            return;
        for (QChar c : t)
            if (QStringLiteral("ISENTO").contains(c.toUpper())) {
                m_TxtForIE->setText(QStringLiteral("ISENTO"));
                return;
            }
    });
    // activated comes from a choice made by the user and not from setEditText, so
    // MOSTRA_PROPRIETARIOS has to call TxtForUF_Click itself.
    connect(m_TxtForUF, &QComboBox::activated, this, &FrmCadProp::TxtForUF_Click);
    // clicked, unlike toggled, does not fire for setChecked. Loading or clearing a firm can thus
    // set the regime without raising a message about its CST.
    connect(m_optsimples, &QRadioButton::clicked, this, [this] {
        escolheRegime(m_optsimples);
        verificaCst();
    });
    connect(m_optnormal, &QRadioButton::clicked, this, [this] {
        escolheRegime(m_optnormal);
        verificaCst();
    });
    // This has to stay clicked: the handler writes to the table, and with toggled the setChecked
    // calls in Limpa_PRO and MOSTRA_PROPRIETARIOS would rewrite the default mark just by showing a
    // firm.
    connect(m_chkemppadrao, &QCheckBox::clicked, this, &FrmCadProp::chkemppadrao_Click);
    connect(m_CMDLOGO, &QPushButton::clicked, this, &FrmCadProp::CMDLOGO_Click);
    connect(m_cmdCertificado, &QPushButton::clicked, this, &FrmCadProp::cmdCertificado_Click);
    connect(m_btnsalvar, &QPushButton::clicked, this, &FrmCadProp::btnsalvar_Click);
    connect(m_btnnovo, &QPushButton::clicked, this, &FrmCadProp::btnnovo_Click);
    connect(m_btnexcluir, &QPushButton::clicked, this, &FrmCadProp::btnexcluir_Click);
    connect(m_btnExit, &QPushButton::clicked, this, &FrmCadProp::btnExit_Click);

    protege(m_btnexcluir, QStringLiteral("CAPTION"));
    protege(m_btnnovo, QStringLiteral("CAPTION"));
    protege(m_btnsalvar, QStringLiteral("CAPTION"));

    // Every box that writes a column takes the column's declared width.
    const QString t = QStringLiteral("EMPRESAS");
    // Line edits that feed a column directly are paired with it here; the two editable combo boxes
    // get their limits after the loop because they are not QLineEdit. A new box of this kind needs
    // its pair here as well as its line in camposDaEmpresa.
    const std::pair<QLineEdit*, const char*> caixas[] = {
        {m_TxTForNom, "EMP_NOM"},   {m_TxTForEnd, "EMP_END"},         {m_TxtForBair, "EMP_BAI"},
        {m_TxtForEmail, "EMP_MAIL"}, {m_TxtForIE, "EMP_IE"},           {m_mskim, "EMP_IM"},
        {m_TxtForObs, "EMP_OBS"},    {m_TXTNCMPADRAO, "EMP_NCMPADRAO"}, {m_txtInfoNFe, "EMP_INFONFE"},
        {m_txtCNAE, "EMP_CNAE"},     {m_txtcst, "EMP_CSTPADRAO"},      {m_TXTNATUOPERPADRAO, "EMP_NATUREZA_PADRAO"},
    };
    for (const auto& [caixa, coluna] : caixas)
        schema::LimitaLargura(caixa, t, QString::fromLatin1(coluna));
    schema::LimitaLargura(m_TxtForCid, t, QStringLiteral("EMP_CID"));
    schema::LimitaLargura(m_TxtForUF, t, QStringLiteral("EMP_UF"));
}

// The columns an edit compares with what it loaded: every column the save
// writes but the default-issuer mark, which the switch and the other firms'
// saves change on their own.
const QStringList& FrmCadProp::colunasComparadas()
{
    // MOSTRA_PROPRIETARIOS takes the snapshot with this same list. If EMP_PADRAO_NFE were in it, a
    // click on the default box, which writes at once, would make the form's own next save look
    // like someone else's change. A column added to camposDaEmpresa normally belongs here too.
    static const QStringList c {
        QStringLiteral("EMP_NOM"), QStringLiteral("EMP_END"), QStringLiteral("EMP_BAI"), QStringLiteral("EMP_CID"),
        QStringLiteral("EMP_UF"), QStringLiteral("EMP_CEP"), QStringLiteral("EMP_TEL1"), QStringLiteral("EMP_FAX"),
        QStringLiteral("EMP_TEL2"), QStringLiteral("EMP_MAIL"), QStringLiteral("EMP_CNPJ"), QStringLiteral("EMP_IE"),
        QStringLiteral("EMP_IM"), QStringLiteral("EMP_DTCAD"), QStringLiteral("EMP_OBS"),
        QStringLiteral("EMP_NCMPADRAO"), QStringLiteral("EMP_INFONFE"), QStringLiteral("EMP_CNAE"),
        QStringLiteral("EMP_CSTPADRAO"), QStringLiteral("EMP_NATUREZA_PADRAO"), QStringLiteral("EMP_REGIME"),
        QStringLiteral("EMP_LOGO"), QStringLiteral("EMP_NSERIECERTIFICADO"),
        QStringLiteral("EMP_VENCIMENTOCERTIFICADO"), QStringLiteral("EMP_NOMECERTIFICADO"),
        QStringLiteral("EMP_SENHACERTIFICADO"),
    };
    return c;
}

void FrmCadProp::carrega()
{
    // No firm is loaded at the start: the form opens for a new one, with today's date and the next
    // code proposed.
    m_txtForDTCad->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    m_GRPRO->hide();
    m_TxtCodFor->setText(proximoCodigo());
}

QString FrmCadProp::proximoCodigo()
{
    const core::Registros r = cx().consulta(QStringLiteral("SELECT MAX(EMP_COD)AS COD FROM EMPRESAS"));
    // MAX over an empty table still returns one row, holding NULL, hence the second test; the
    // first firm gets code 1. Otherwise gaps are not reused: codes 1, 2 and 5 lead to 6.
    if (r.eof() || r.campo(0).isNull())
        return QStringLiteral("1");
    return QString::number(r.campo(0).toLongLong() + 1);
}

QString FrmCadProp::regime() const
{
    // The result is the value stored in EMP_REGIME and read back by MOSTRA_PROPRIETARIOS. Empty
    // means that neither button is checked, which btnsalvar_Click refuses.
    if (m_optsimples->isChecked())
        return QStringLiteral("1");
    if (m_optnormal->isChecked())
        return QStringLiteral("3");
    return {};
}

void FrmCadProp::escolheRegime(QRadioButton* escolhido)
{
    // Passing nullptr matches neither button and unchecks both. Clicking a button that is already
    // checked toggles it off, since auto-exclusion is disabled, and this call checks it again.
    m_optsimples->setChecked(escolhido == m_optsimples);
    m_optnormal->setChecked(escolhido == m_optnormal);
}

QString FrmCadProp::textoMascara(core::MascaraEdit* caixa)
{
    const QString t = caixa->text();
    // A box that was entered but not filled still contains the mask's own characters. Reading it
    // as empty keeps them out of the table and lets the save notice a missing CNPJ. Without a mask
    // there is no such text to compare with.
    if (!caixa->Mask().isEmpty() && t == caixa->textoVazio())
        return {};
    return t.trimmed();
}

bool FrmCadProp::verificaCst()
{
    // An empty message means the code fits the regime. Otherwise the box is emptied and takes the
    // focus, and false tells the caller that the code was refused.
    const QString msg = MensagemCstPadrao(m_txtcst->text().trimmed(), regime());
    if (msg.isEmpty())
        return true;
    platform::aviso(this, msg, Icon::Critical, atencao());
    m_txtcst->clear();
    m_txtcst->setFocus();
    return false;
}

bool FrmCadProp::eventFilter(QObject* obj, QEvent* ev)
{
    // A box's own list opening, or a message over the form, does not leave the box.
    const auto deixa = [ev] {
        const auto* f = static_cast<const QFocusEvent*>(ev);
        return !core::paraUmaLista(f) && f->reason() != Qt::ActiveWindowFocusReason;
    };
    // The type is tested first because deixa() casts the event to QFocusEvent, which is valid only
    // for focus events.
    if (ev->type() == QEvent::FocusOut && deixa()) {
        // Leaving the mobile box picks the mask again from the digits typed, so a ten-digit number
        // loses the wider mask it got on entry.
        if (obj == m_TxtForCelVend)
            mostraCelular(m_TxtForCelVend->text());
        else if (obj == m_TxtCodFor)
            TxtCodFor_LostFocus();
        else if (obj == m_TxtForCid)
            TxtForCid_LostFocus();
        else if (obj == m_TxtForIE)
            TxtForIE_LostFocus();
        else if (obj == m_txtcst)
            txtcst_LostFocus();
    } else if (ev->type() == QEvent::FocusIn) {
        // Only the digits are carried over, because the punctuation of the narrower mask sits in
        // other places: (11)3333-4444 is handed on as 1133334444.
        if (obj == m_TxtForCelVend) {
            // Room for the eleventh digit while typing.
            if (m_TxtForCelVend->Mask() != MASCARA_CEL)
                poeNaMascara(m_TxtForCelVend, MASCARA_CEL, core::Digitos(m_TxtForCelVend->text()));
        } else if (obj == m_TxtForCep || obj == m_TxtFortel || obj == m_TxtForFax || obj == m_TxtForCNPJ) {
            auto* caixa = static_cast<core::MascaraEdit*>(obj);
            const QString mascara = caixa == m_TxtForCep ? MASCARA_CEP
                                    : caixa == m_TxtForCNPJ ? MASCARA_CNPJ
                                                            : MASCARA_TEL;
            // Boxes have no mask after Limpa_PRO, or when the loaded value did not fit one.
            // Entering such a box puts the mask on; if the present text still does not fit,
            // poeNaMascara leaves it without.
            if (caixa->Mask().isEmpty())
                poeNaMascara(caixa, mascara, caixa->text());
        }
    } else if (ev->type() == QEvent::KeyPress && obj == m_TxtForIE) {
        auto* k = static_cast<QKeyEvent*>(ev);
        const int codigo = core::codigoDaTecla(k);
        // Moves on and reports the key as handled, so the dialog does not see this Enter.
        if (codigo == 13) {
            focusNextChild();
            return true;
        }
        // One key writes the whole word, replacing what was there, because a registration is
        // either a number or ISENTO and never a mixture.
        if (codigo == 'I' || codigo == 'i') {
            m_TxtForIE->setText(QStringLiteral("ISENTO"));
            return true;
        }
        if (codigo >= '0' && codigo <= '9') {
            // The word is removed first, and returning false lets the digit itself reach the
            // emptied box; typing 4 over ISENTO leaves 4.
            if (m_TxtForIE->text() == QLatin1String("ISENTO"))
                m_TxtForIE->clear();
            return false;
        }
        // Code 0, backspace and the four separators pass; what is left after these tests is
        // swallowed. formaDaIe accepts the same separators.
        if (codigo == 0 || codigo == 8 || codigo == ',' || codigo == '-' || codigo == '.' || codigo == '/')
            return false;
        return true;
    } else if (ev->type() == QEvent::MouseButtonDblClick && obj == m_GRPRO->viewport()) {
        GRPRO_DblClick();
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void FrmCadProp::keyPressEvent(QKeyEvent* ev)
{
    // QDialog would take Esc as reject(); handling it here makes the key ask the same question as
    // the Sair button.
    if (ev->key() == Qt::Key_Escape) {
        btnExit_Click();
        return;
    }
    if (ev->key() == Qt::Key_F10) {
        pesquisaF10();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

void FrmCadProp::pesquisaF10()
{
    const QString codigo = core::PesquisaDetalhada(
        QStringLiteral("EMP_COD"), QStringLiteral("EMPRESAS"), QStringLiteral("Pesquisa de Empresa Proprietária"),
        QStringLiteral("EMP_NOM"), QStringLiteral("EMP_CID"), QStringLiteral("EMP_END"), QStringLiteral("EMP_TEL1"),
        QString(), QString());
    // An empty answer is tested separately because soDigitos accepts it. In both cases the firm on
    // screen stays as it is.
    if (codigo.trimmed().isEmpty() || !soDigitos(codigo.trimmed()))
        return;
    m_TxtCodFor->setText(codigo.trimmed());
    // setText does not move the focus, so the firm is loaded explicitly rather than through the
    // code box losing it.
    MOSTRA_PROPRIETARIOS();
}

void FrmCadProp::Limpa_PRO()
{
    // The code box is cleared as well, so callers keep the code beforehand or set a new one
    // afterwards.
    for (QLineEdit* c : {m_TxtCodFor, m_TxTForNom, m_TxTForEnd, m_TxtForBair, m_TxtForEmail, m_TxtForIE, m_mskim,
                         m_txtForDTCad, m_TxtForObs, m_TXTNCMPADRAO, m_txtInfoNFe, m_txtCNAE, m_txtcst,
                         m_TXTNATUOPERPADRAO, m_txtSenha})
        c->clear();
    for (core::MascaraEdit* c : {m_TxtForCep, m_TxtFortel, m_TxtForFax, m_TxtForCelVend, m_TxtForCNPJ}) {
        // The mask goes before the text, so that the box ends up truly empty instead of showing
        // the mask's prompt. eventFilter puts the mask back when the box is entered.
        c->setMask(QString());
        c->setText(QString());
    }
    // Removes the list of cities too, because it belongs to the state being cleared.
    m_TxtForCid->clear();
    m_TxtForCid->setEditText(QString());
    m_TxtForUF->setCurrentIndex(-1);
    m_TxtForUF->setEditText(QString());
    for (QLabel* l : {m_txtnserie, m_MSKVENCIMENTOCERTIFICADO, m_txtnomecert})
        l->clear();
    m_chkemppadrao->setChecked(false);
    escolheRegime(nullptr);
    m_Picture1->clear();
    // The path is dropped together with the picture; otherwise the next firm saved would inherit
    // this firm's logo.
    m_logo.clear();
    m_txtForDTCad->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    // With snapshot and code forgotten, CADASTRA_PROPRIETARIOS treats the next save as a new firm.
    m_carregada = {};
    m_codigoCarregado.clear();
}

void FrmCadProp::ConfGRpro()
{
    m_GRPRO->Clear();
    // Shrinks the grid to its header row, so the result of an earlier search is gone before new
    // rows are appended.
    m_GRPRO->setRows(1);
    m_GRPRO->setCols(3);
    m_GRPRO->setTextMatrix(0, 0, QStringLiteral("Código"));
    m_GRPRO->setTextMatrix(0, 1, QStringLiteral("Nome"));
    m_GRPRO->setTextMatrix(0, 2, QStringLiteral("Cidade"));
    const int larguras[] = {1600, 5100, 5100};
    for (int i = 0; i < 3; ++i) {
        m_GRPRO->setColWidth(i, larguras[i]);
        m_GRPRO->setColAlignment(i, 1);
    }
    m_GRPRO->setFont(QFont(QStringLiteral("Tahoma"), 10));
}

void FrmCadProp::PROCPRO(const QString& parte)
{
    // An empty part would turn the pattern into "%%", which matches every firm with a name.
    if (parte.isEmpty())
        return;
    ConfGRpro();
    // escapaLike and the matching escape clause make a typed % or _ stand for itself: "50%" looks
    // for names containing exactly that text. The part may occur anywhere in the name.
    core::Registros r = cx().consulta(
        QStringLiteral("SELECT EMP_COD, EMP_NOM, EMP_CID FROM EMPRESAS WHERE EMP_NOM LIKE ?") + core::ClausulaEscape(),
        {QStringLiteral("%") + core::escapaLike(parte) + QStringLiteral("%")});
    if (r.eof()) {
        platform::aviso(this, QStringLiteral("Não há Proprietários cadastrado com este nome."), Icon::Information,
                        QStringLiteral("Aviso de Sistema "));
        return;
    }
    // Passing the current row count as position puts each firm after the last row, which keeps the
    // order of the query and leaves the header on top.
    for (; !r.eof(); r.proximo())
        m_GRPRO->adicionaCelulas({r.texto(0), r.texto(1), r.texto(2)}, m_GRPRO->Rows());
    m_GRPRO->show();
    m_GRPRO->setFocus();
}

void FrmCadProp::GRPRO_DblClick()
{
    // Ignores a double click on the header or with no valid row selected.
    if (m_GRPRO->Row() < m_GRPRO->FixedRows() || m_GRPRO->Row() >= m_GRPRO->Rows())
        return;
    // Read before ConfGRpro, which clears the grid and the code with it.
    const QString codigo = m_GRPRO->TextMatrix(m_GRPRO->Row(), 0);
    ConfGRpro();
    m_GRPRO->hide();
    m_TxtCodFor->setText(codigo);
    // The focus passes through the code box on its way to the name box. The code box therefore
    // loses it, and eventFilter answers with TxtCodFor_LostFocus, as after typing a code by hand.
    m_TxtCodFor->setFocus();
    m_TxTForNom->setFocus();
    if (!m_TxtCodFor->hasFocus() && window()->isActiveWindow() == false)
        MOSTRA_PROPRIETARIOS();   // no focus change without an active window: load it here
}

void FrmCadProp::mostraLogo(const QString& arquivo)
{
    m_Picture1->setPixmap(QPixmap(arquivo));
}

void FrmCadProp::MOSTRA_PROPRIETARIOS()
{
    const QString codigo = m_TxtCodFor->text().trimmed();
    if (codigo.isEmpty())
        return;
    // The row is read before the form is cleared. Limpa_PRO empties the code box too, so the code
    // is held in a local and put back afterwards.
    const core::Registros r = cx().consulta(QStringLiteral("SELECT * FROM EMPRESAS WHERE EMP_COD = ?"), {codigo});
    Limpa_PRO();
    // For an unknown code the form stops just below with only the code and the default date filled
    // in and no snapshot, so saving it inserts a new firm.
    m_TxtCodFor->setText(codigo);
    if (r.eof())
        return;
    m_carregada = core::ValoresDaLinha(r, colunasComparadas());
    m_codigoCarregado = codigo;
    const auto t = [&r](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };
    // The name falls back to EMP_RSOC when EMP_NOM is empty; the save writes EMP_NOM only.
    m_TxTForNom->setText(t("EMP_NOM").isEmpty() ? t("EMP_RSOC") : t("EMP_NOM"));
    m_TxTForEnd->setText(t("EMP_END"));
    m_TxtForBair->setText(t("EMP_BAI"));
    m_TxtForUF->setEditText(t("EMP_UF"));
    // The city list depends on the state, so the state is set first, then the list is filled, and
    // only then is the stored city written into the box.
    TxtForUF_Click();
    m_TxtForCid->setEditText(t("EMP_CID"));
    poeNaMascara(m_TxtForCep, MASCARA_CEP, t("EMP_CEP"));
    poeNaMascara(m_TxtFortel, MASCARA_TEL, t("EMP_TEL1"));
    poeNaMascara(m_TxtForFax, MASCARA_TEL, t("EMP_FAX"));
    // The mobile column can hold ten or eleven digits, so the mask is chosen from the value
    // instead of being fixed as for the other two numbers.
    mostraCelular(t("EMP_TEL2"));
    poeNaMascara(m_TxtForCNPJ, MASCARA_CNPJ, t("EMP_CNPJ"));
    m_TxtForEmail->setText(t("EMP_MAIL"));
    // The registration as stored: "ISENTO" stays, punctuation goes.
    const QString ie = t("EMP_IE").trimmed();
    m_TxtForIE->setText(ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ISENTO")
                                                                                       : core::Digitos(ie));
    m_mskim->setText(t("EMP_IM"));
    const QVariant data = r.campo(QStringLiteral("EMP_DTCAD"));
    // A NULL date shows as an empty box rather than as an invalid date.
    m_txtForDTCad->setText(data.isNull() ? QString() : data.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    m_TxtForObs->setText(t("EMP_OBS"));
    m_TXTNCMPADRAO->setText(t("EMP_NCMPADRAO"));
    m_txtInfoNFe->setText(t("EMP_INFONFE").trimmed());
    m_txtCNAE->setText(t("EMP_CNAE").trimmed());
    m_txtcst->setText(t("EMP_CSTPADRAO"));
    m_TXTNATUOPERPADRAO->setText(t("EMP_NATUREZA_PADRAO"));
    m_txtnserie->setText(t("EMP_NSERIECERTIFICADO"));
    m_MSKVENCIMENTOCERTIFICADO->setText(t("EMP_VENCIMENTOCERTIFICADO"));
    m_txtnomecert->setText(t("EMP_NOMECERTIFICADO"));
    // The certificate's password is never shown. While the box stays empty, camposDaEmpresa leaves
    // the stored one untouched.
    m_txtSenha->clear();
    m_chkemppadrao->setChecked(t("EMP_PADRAO_NFE") == QLatin1String("S"));
    const QString reg = t("EMP_REGIME");
    // Any stored value other than "1" or "3" leaves both buttons off, and the save then asks for a
    // regime.
    escolheRegime(reg == QLatin1String("1") ? m_optsimples : reg == QLatin1String("3") ? m_optnormal : nullptr);
    const QString logo = t("EMP_LOGO");
    // The stored path stays the firm's logo even when this workstation lacks the
    // file; only choosing a new logo changes it.
    m_logo = logo;
    if (!logo.isEmpty()) {
        if (QFileInfo::exists(platform::caminho(logo))) {
            mostraLogo(platform::caminho(logo));
        } else {
            platform::aviso(this, QStringLiteral("Não foi possivel carregar o LOGO."), Icon::Information, atencao());
        }
    }
}

void FrmCadProp::TxtForUF_Click()
{
    core::CarregaCidadesDoEstado(m_TxtForCid, m_TxtForUF->currentText().trimmed());
}

void FrmCadProp::TxtForCid_LostFocus()
{
    const QString cidade = m_TxtForCid->currentText();
    // City and state must match the same row of CIDADES, so a city that exists only in another
    // state is reported as well. This is a warning: the text stays in the box.
    if (cx().consulta(QStringLiteral("SELECT CID_NOM FROM CIDADES WHERE CID_NOM = ? AND CID_EST = ?"),
                      {cidade, m_TxtForUF->currentText()})
            .eof())
        platform::aviso(this, QStringLiteral("Cidade não localizada, verifique"), Icon::Critical, atencao());
}

void FrmCadProp::TxtForIE_LostFocus()
{
    // The rules for a registration depend on the state, so nothing can be judged without a valid
    // one. Here a bad number brings only a message; btnsalvar_Click repeats the test and refuses
    // the save.
    const QString uf = core::maiusculas(m_TxtForUF->currentText().trimmed());
    if (!ufs().contains(uf)) {
        platform::aviso(this, QStringLiteral("Impossivel validar IE sem o preenchimento da UF, verifique."),
                        Icon::Critical, atencao());
        return;
    }
    if (!formaDaIe(m_TxtForIE->text()) || !taxation::ValidaInscricaoEstadual(uf, m_TxtForIE->text()))
        platform::aviso(this, QStringLiteral("IE invalida, verifique."), Icon::Critical, atencao());
}

bool FrmCadProp::outraPadraoUnica()
{
    // The firm in the code box is left out, so a firm that already has the mark does not count as
    // its own rival. The result is true when exactly one other firm is marked.
    const core::Registros r = cx().consulta(
        QStringLiteral("SELECT COUNT(*) FROM EMPRESAS WHERE EMP_COD <> ? AND EMP_PADRAO_NFE = 'S'"),
        {m_TxtCodFor->text().trimmed()});
    return !r.eof() && r.campo(0).toLongLong() == 1;
}

static const QString& perguntaPadrao()
{
    static const QString t = QStringLiteral(
        "Existe outra empresa selecionada como sendo padrão na NFE, deseja desmarca-la para selecionar a empresa "
        "atual ?");
    return t;
}

void FrmCadProp::chkemppadrao_Click()
{
    const QString codigo = m_TxtCodFor->text().trimmed();
    if (codigo.isEmpty())
        return;
    if (m_chkemppadrao->isChecked()) {
        if (outraPadraoUnica()) {
            if (!platform::perguntaSimNao(this, perguntaPadrao(), atencao()))
                return;
            // Removing the mark everywhere and giving it to this firm belong to one transaction; a
            // failure between the two updates would otherwise leave no firm marked.
            core::Transacao t(cx());
            cx().executa(QStringLiteral("UPDATE EMPRESAS SET EMP_PADRAO_NFE = 'N'"));
            cx().executa(QStringLiteral("UPDATE EMPRESAS SET EMP_PADRAO_NFE = 'S' WHERE EMP_COD = ?"), {codigo});
            t.commit();
            return;
        }
        cx().executa(QStringLiteral("UPDATE EMPRESAS SET EMP_PADRAO_NFE = 'S' WHERE EMP_COD = ?"), {codigo});
    } else {
        // Unticking concerns this firm alone and needs no question; the marks of other firms are
        // not touched.
        cx().executa(QStringLiteral("UPDATE EMPRESAS SET EMP_PADRAO_NFE = 'N' WHERE EMP_COD = ?"), {codigo});
    }
}

void FrmCadProp::CMDLOGO_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja buscar uma imagem para o logo da nfe ?"), atencao())) {
        platform::FileRequest pedido;
        pedido.filter = QStringLiteral("Imagens (*.bmp *.jpg)");
        const std::optional<QString> arquivo = platform::interaction().chooseFile(this, pedido);
        if (arquivo && !arquivo->isEmpty()) {
            if (!imagemAceita(*arquivo)) {
                platform::aviso(this, QStringLiteral("Somente imatgens .BMP e .JPG são aceitas, verifique"),
                                Icon::Critical, atencao());
                return;
            }
            // The file's suffix was accepted, but only decoding shows whether it really is a
            // picture. The preview and m_logo change together after both tests, so a refused file
            // leaves the previous logo in place.
            const QPixmap imagem(*arquivo);
            if (imagem.isNull()) {
                platform::aviso(this, QStringLiteral("O arquivo escolhido não é uma imagem válida, verifique."),
                                Icon::Critical, atencao());
                return;
            }
            m_Picture1->setPixmap(imagem);
            m_logo = *arquivo;
        }
    }
    // Reached after a choice, a cancelled dialog and a "no" alike; the refusals above return
    // earlier and keep the focus where it was.
    focusNextChild();
}

void FrmCadProp::cmdCertificado_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja pesquisar um certificado ?"), atencao())) {
        m_btnsalvar->setFocus();
        return;
    }
    // The labels change only once a certificate was read: a cancelled choice or
    // an unreadable file leaves the firm's certificate as it was.
    const std::optional<EscolhaCertificado> escolha = EscolheCertificado(this);
    if (!escolha)
        return;
    // The firm's certificate joins the installation's certificates, where the
    // signing of its notes looks for it by its serial number.
    if (!GuardaCertificadoDaSerie(escolha->arquivo, escolha->dados.serie)) {
        platform::aviso(this,
                        QStringLiteral("Não foi possível guardar o certificado na pasta dos certificados (%1), verifique.")
                            .arg(QDir::toNativeSeparators(PastaCertificados())),
                        Icon::Critical, atencao());
        return;
    }
    // The file was stored before the labels change, so a failed copy leaves the previous serial on
    // screen. From here on only the form holds the new data; the columns change at the next save.
    m_txtnserie->setText(escolha->dados.serie);
    m_MSKVENCIMENTOCERTIFICADO->setText(escolha->dados.vencimento);
    m_txtnomecert->setText(escolha->dados.nome);
    // Filling the password box is what makes camposDaEmpresa write the new password along with the
    // new serial.
    m_txtSenha->setText(escolha->senha);
    m_btnsalvar->setFocus();
}

bool FrmCadProp::falha(const QString& texto, QWidget* foco)
{
    // Callers write return void(falha(...)), which shows the message, places the focus and leaves
    // the save in one statement. Without a foco argument the focus stays where it is.
    platform::aviso(this, texto, Icon::Critical, atencao());
    if (foco)
        foco->setFocus();
    return false;
}

void FrmCadProp::btnsalvar_Click()
{
    const QString codigo = m_TxtCodFor->text().trimmed();
    // The limit of nine firms is tested before the required fields, and it empties code and name.
    // escolhe tests it again for a code picked during the save.
    if (!codigo.isEmpty() && codigo.toLongLong() > 9) {
        platform::aviso(this, QStringLiteral("VOCÊ NÃO PODE TER UM NÚMERO MAIOR QUE 09 EMPRESAS CADASTRADAS"),
                        Icon::None);
        m_TxtCodFor->clear();
        m_TxTForNom->clear();
        return;
    }
    // toLongLong gives 0 for a number too long to hold, so such a code is caught here although it
    // passed the limit above.
    if (codigo.isEmpty() || codigo.toLongLong() < 1)
        return void(falha(QStringLiteral(" PREENCHA O CÓDGIO DA EMPRESA."), m_TxtCodFor));
    if (m_TxTForNom->text().trimmed().isEmpty())
        return void(falha(QStringLiteral("PREENCHA O NOME DA EMPRESA"), m_TxTForNom));
    const QString data = m_txtForDTCad->text().trimmed();
    // The date may be blank; only a filled one has to be readable.
    if (!data.isEmpty() && !core::LeData(data))
        return void(falha(QStringLiteral("O CAMPO DATA ESTÁ COM DADOS INCORRETOS, POR FAVOR, CORRIGE"), m_txtForDTCad));
    if (m_TxTForEnd->text().trimmed().isEmpty())
        return void(falha(QStringLiteral("PREENCHA O ENDEREÇO DA EMPRESA"), m_TxTForEnd));
    if (m_TxtForBair->text().trimmed().isEmpty())
        return void(falha(QStringLiteral("PREENCHA O BAIRRO DA EMPRESA"), m_TxtForBair));
    if (m_TxtForCid->currentText().trimmed().isEmpty())
        return void(falha(QStringLiteral("PREENCHA A CIDADE DA EMPRESA"), m_TxtForCid));
    if (m_TxtForUF->currentText().trimmed().isEmpty())
        return void(falha(QStringLiteral("PREENCHA O UF DA EMPRESA"), m_TxtForUF));
    // The state is checked before the registration because the check below needs it.
    const QString uf = core::maiusculas(m_TxtForUF->currentText().trimmed());
    if (!ufs().contains(uf))
        return void(falha(QStringLiteral("IMPOSSIVEL VALIDAR IE SEM O PREENCHIMENTO DA UF, VERIFIQUE."), m_TxtForUF));
    const QString ie = m_TxtForIE->text().trimmed();
    if (!formaDaIe(ie) || !taxation::ValidaInscricaoEstadual(uf, ie))
        return void(falha(QStringLiteral("PREENCHA CORRETAMENTE A INSCRIÇÃO ESTADUAL DA EMPRESA"), m_TxtForIE));
    // Read through textoMascara, so a box holding only the mask counts as empty and gets its own
    // message instead of the one about a wrong number.
    const QString cnpj = textoMascara(m_TxtForCNPJ);
    if (cnpj.isEmpty())
        return void(falha(QStringLiteral("PREENCHA O CNPJ DA EMPRESA"), m_TxtForCNPJ));
    if (ie.size() > 15)
        return void(falha(QStringLiteral("PREENCHA CORRETAMENTE A INSCRIÇÃO ESTADUAL DA EMPRESA"), m_TxtForIE));
    // A CNPJ whose check digits are wrong is refused with the length check's message.
    if (cnpj.size() > 18 || core::Digitos(cnpj).size() != 14 || !core::ValidaCnpj(core::Digitos(cnpj)))
        return void(falha(QStringLiteral("PREENCHA CORRETAMENTE O CNPJ DA EMPRESA"), m_TxtForCNPJ));
    // No single box stands for the regime, so no focus target is given.
    if (regime().isEmpty())
        return void(falha(QStringLiteral("SELECIONE O REGIME DA EMPRESA")));
    const QString cnae = m_txtCNAE->text().trimmed();
    // The CNAE is optional, but a filled one needs exactly seven digits.
    if (!cnae.isEmpty() && cnae.size() != 7)
        return void(falha(QStringLiteral("O CNAE DIGITADO NÃO TEM 7 DIGITOS, VERIFIQUE"), m_txtCNAE));
    // Measured in UTF-8 bytes, not characters: a password of plain letters takes one byte each,
    // one with accents takes more and can pass the box's own limit yet fail here.
    if (m_txtSenha->text().toUtf8().size() > TamanhoMaximoSenhaCertificado())
        return void(falha(QStringLiteral("A senha do certificado é longa demais para ser guardada, verifique."),
                          m_txtSenha));
    // A missing serial does not block the save but has to be confirmed; the default answer is No,
    // which leads to the certificate button.
    if (m_txtnserie->text().trimmed().isEmpty()) {
        const bool continua = platform::interaction().show(
                                  this, {atencao(),
                                         QStringLiteral("Número de série do certificado não preenchido. Deseja "
                                                        "continuar ?\r\nObs.: será utilizado o nº de serie que consta "
                                                        "no registro do windows."),
                                         Icon::Question, {Button::Yes, Button::No}, Button::No})
                              == Button::Yes;
        if (!continua) {
            m_cmdCertificado->setFocus();
            return;
        }
    }
    // The other firms lose the default mark in the save's own transaction.
    m_desmarcaOutras = m_chkemppadrao->isChecked() && outraPadraoUnica()
        && platform::perguntaSimNao(this, perguntaPadrao(), atencao());
    // m_desmarcaOutras was set just above for this one save. Its question comes up only when the
    // box is ticked and one other firm holds the mark, since && stops at the first false part.
    CADASTRA_PROPRIETARIOS();
}

void FrmCadProp::camposDaEmpresa()
{
    // A typed text is named by its box's caption when the tables cannot hold it.
    const auto par = [](const char* coluna, const QString& valor, const char* rotulo = nullptr) {
        // Captions go through fromUtf8 because they contain accented letters; column names are
        // plain ASCII. A column without a caption gets an empty one.
        core::AdicionaCampoValor(QString::fromLatin1(coluna), valor, rotulo ? QString::fromUtf8(rotulo) : QString());
    };
    par("EMP_NOM", m_TxTForNom->text().trimmed(), "Razão Social");
    par("EMP_END", m_TxTForEnd->text().trimmed(), "Endereço");
    par("EMP_BAI", m_TxtForBair->text().trimmed(), "Bairro");
    par("EMP_CID", m_TxtForCid->currentText().trimmed(), "Cidade");
    par("EMP_UF", m_TxtForUF->currentText().trimmed(), "UF");
    // Masked boxes go through textoMascara, so an untouched mask is written as an empty value and
    // not as its punctuation.
    par("EMP_CEP", textoMascara(m_TxtForCep), "CEP");
    par("EMP_TEL1", textoMascara(m_TxtFortel), "Telefone");
    par("EMP_FAX", textoMascara(m_TxtForFax), "Telefone Fax");
    // The mobile box may still wear the eleven-digit mask around a ten-digit number if it never
    // lost the focus; laying it out again stores the form that suits the digit count.
    par("EMP_TEL2", TelefoneComMascara(textoMascara(m_TxtForCelVend)), "Celular");
    par("EMP_MAIL", m_TxtForEmail->text().trimmed(), "E-mail");
    par("EMP_CNPJ", textoMascara(m_TxtForCNPJ), "CNPJ");
    par("EMP_IE", m_TxtForIE->text().trimmed(), "Inscrição Estadual");
    par("EMP_IM", m_mskim->text().trimmed(), "Inscrição Municipal");
    par("EMP_DTCAD", platform::hoje().toString(QStringLiteral("yyyy-MM-dd")));
    par("EMP_OBS", m_TxtForObs->text().trimmed(), "Observação");
    par("EMP_NCMPADRAO", m_TXTNCMPADRAO->text().trimmed(), "NCM Padrão");
    par("EMP_INFONFE", m_txtInfoNFe->text().trimmed(), "Informação adicional da NFE");
    par("EMP_CNAE", m_txtCNAE->text().trimmed(), "CNAE");
    par("EMP_CSTPADRAO", m_txtcst->text(), "CST Padrão");
    par("EMP_NATUREZA_PADRAO", m_TXTNATUOPERPADRAO->text(), "Natureza da operação padrao na NFE");
    par("EMP_REGIME", regime());
    par("EMP_PADRAO_NFE", m_chkemppadrao->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    par("EMP_LOGO", m_logo, "Logo NFE");
    par("EMP_NSERIECERTIFICADO", m_txtnserie->text(), "Nº Série Certificado");
    par("EMP_VENCIMENTOCERTIFICADO", m_MSKVENCIMENTOCERTIFICADO->text(), "Vencimento");
    par("EMP_NOMECERTIFICADO", m_txtnomecert->text(), "Descrição do Certificado");
    // Left out when empty, so an edit keeps the stored password; a typed one is written in the
    // form returned by core::Cifra.
    if (!m_txtSenha->text().isEmpty())
        par("EMP_SENHACERTIFICADO", core::Cifra(m_txtSenha->text()), "Senha Certificado");
}

void FrmCadProp::CADASTRA_PROPRIETARIOS()
{
    m_txtForDTCad->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    const QString codigo = m_TxtCodFor->text().trimmed();
    const QString tabela = QStringLiteral("EMPRESAS");
    // The firm this form loaded is edited; any other code is a new firm, which
    // only ever inserts: the typed code when still free, else the next one.
    const bool edicao = !m_codigoCarregado.isEmpty() && m_codigoCarregado == codigo;
    // Taken once and reset, so a later save cannot inherit the answer. It is read outside the
    // block that may run again, so each attempt sees the same value.
    const bool desmarca = std::exchange(m_desmarcaOutras, false);
    const auto marcaPadrao = [&](const QString& c) {
        if (!desmarca)
            return;
        // Clears the mark on every firm, this one included, and sets it again for c. It must run
        // after the row is written, since a new firm does not exist before its insert and the
        // second update would find nothing.
        cx().executa(QStringLiteral("UPDATE EMPRESAS SET EMP_PADRAO_NFE = 'N'"));
        cx().executa(QStringLiteral("UPDATE EMPRESAS SET EMP_PADRAO_NFE = 'S' WHERE EMP_COD = ?"), {c});
    };
    // Settles the code of a new firm: the typed one if it is still free, else the next. With atual
    // true the test locks what it reads.
    const auto escolhe = [&](core::Conexao& c, bool atual) -> QString {
        const bool livre = c.consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_COD = ?")
                                          + (atual ? QStringLiteral(" FOR UPDATE") : QString()),
                                      {codigo})
                               .eof();
        const QString escolhido = livre ? codigo : core::proximoCodigoEm(c, QStringLiteral("EMP_COD"), tabela, atual);
        // The next free code can exceed the limit even when the typed one did not, for example
        // when 9 was typed but has been taken meanwhile. Throwing ends the attempt before the
        // insert.
        if (escolhido.toLongLong() > 9)
            throw core::ErroValorRecusado(
                QStringLiteral("VOCÊ NÃO PODE TER UM NÚMERO MAIOR QUE 09 EMPRESAS CADASTRADAS"));
        return escolhido;
    };
    // The whole save runs again when the server refuses it for another
    // workstation's save (a code taken meanwhile, a cluster's certification).
    const bool gravou = core::ExecutaGravacao(this, [&] {
        core::EmTransacaoDeNovoCodigo(cx(), [&](core::Transacao& t) {
            // Cleared inside the repeated block: a second attempt would otherwise add its columns
            // to those left by the refused one.
            core::LimpaCamposValores();
            if (edicao) {
                // The snapshot from the load is handed over for the comparison with the current
                // row, and the callback holds the writing part. The marks of other firms are
                // changed in the same transaction.
                core::GravaEdicao(cx(), tabela, m_carregada, QStringLiteral("EMP_COD = ?"), {codigo}, [&] {
                    camposDaEmpresa();
                    core::ExecutaUpdate(tabela, QStringLiteral("EMP_COD = ?"), {codigo});
                    marcaPadrao(codigo);
                });
            } else {
                core::GravaComNovoCodigo(
                    cx(), tabela, QStringLiteral("EMP_COD"),
                    [&](const QString& novo) {
                        // novo is the code settled by escolhe and may differ from the one in the
                        // box, so the insert and the default mark both use it.
                        core::AdicionaCampoValor(QStringLiteral("EMP_COD"), novo);
                        camposDaEmpresa();
                        core::ExecutaInsert(tabela);
                        marcaPadrao(novo);
                    },
                    escolhe);
            }
            // Placed after both branches, so the firm's row and the change of default marks become
            // final together.
            t.commit();
        });
    });
    // A save that failed leaves the boxes, the snapshot and the loaded code as they were, so
    // nothing has to be typed again.
    if (!gravou)
        return;
    platform::aviso(this, edicao ? QStringLiteral("Empresa alterada com sucesso")
                                 : QStringLiteral("Empresa cadastrada com sucesso"),
                    Icon::Information, atencao());
    btnnovo_Click();
}

void FrmCadProp::btnnovo_Click()
{
    Limpa_PRO();
    // Set after Limpa_PRO, which empties the code box. The code is a proposal only; the save
    // checks it again and takes the next one if it is gone.
    m_TxtCodFor->setText(proximoCodigo());
    m_txtForDTCad->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
}

void FrmCadProp::btnexcluir_Click()
{
    const QString codigo = m_TxtCodFor->text().trimmed();
    if (codigo.isEmpty())
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir essa empresa?"), atencao()))
        return;
    // Removes the row itself. The key is the text of the code box, which may have been changed
    // since a firm was loaded.
    core::ExecutaDelete(QStringLiteral("EMPRESAS"), QStringLiteral("EMP_COD = ?"), {codigo});
    btnnovo_Click();
}

void FrmCadProp::btnExit_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"), atencao())) {
        // close() delivers closeEvent before it returns, so the flag must be set first; otherwise
        // the same question would appear twice.
        m_saidaConfirmada = true;
        close();
    }
}

void FrmCadProp::closeEvent(QCloseEvent* ev)
{
    // The window's close box asks as "Sair" and Esc do; a close by the program itself asks nothing.
    if (!m_saidaConfirmada && !core::FechadaPeloSistema(this)
        && !platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"), atencao())) {
        // Ignoring the event keeps the window open with its contents.
        ev->ignore();
        return;
    }
    // Reset because the same form object can be shown again, and its next closing has to ask once
    // more.
    m_saidaConfirmada = false;
    FormularioProtegido::closeEvent(ev);
}

void FrmCadProp::mostraCelular(const QString& valor)
{
    // The digit count picks the mask: 1133334444 is shown as (11)3333-4444 under MASCARA_TEL,
    // while 11987654321 goes as bare digits into MASCARA_CEL, which lays them out as
    // (11)98765-4321.
    const QString d = core::Digitos(valor);
    if (d.isEmpty())   // empty, the bare prompt, or a text without digits (kept as it is)
        poeNaMascara(m_TxtForCelVend, MASCARA_TEL,
                     valor == m_TxtForCelVend->textoVazio() ? QString() : valor);
    else if (d.size() == 10)
        poeNaMascara(m_TxtForCelVend, MASCARA_TEL, TelefoneComMascara(d));
    else
        poeNaMascara(m_TxtForCelVend, MASCARA_CEL, d);   // eleven digits, or a number still being typed
}

} // namespace shell
