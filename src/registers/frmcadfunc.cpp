/*
 * Runs the employee register on the table FUNCIONARIOS, driven by one table of boxes: CAMPOS
 * decides how each box is built, loaded, cleaned and saved. Typing a code and pressing Enter
 * clears the boxes, reads the row, fills them and then looks up the employer's name. The form
 * remembers the code and values it loaded, and a save or delete reaches an existing row only while
 * the code box still shows that code. Saving checks the two dates first, then queues the columns
 * in the shared insert/update list inside a transaction, and a successful save empties the form.
 * Listings, the detailed sheet and the time-card labels read the database, not unsaved edits.
 */
#include "frmcadfunc.h"

#include "funcionarios.h"
#include "novocodigo.h"

#include "widgets/campos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "widgets/dimensiona.h"
#include "widgets/editmonetario.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/formularios.h"
#include "core/globais.h"
#include "core/gravacao.h"
#include "widgets/impressoras.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace registers {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

core::Conexao& cxCadfunc() { return core::CONEXAO_GERAL(); }

const QString TABELA_CADFUNC = QStringLiteral("FUNCIONARIOS");

// Decides which widget the constructor makes, and later how the value is converted on loading and
// saving.
enum class Tipo { Texto, Mascara, Monetario };
// What the Enter key does in a box; enter() holds the one switch that acts on it.
enum class Enter { Proximo, Letras, Numerico, Nada, Codigo, Empresa };

// CAMPOS fills these members by position, so a member added or moved here shifts the meaning of
// the rows there. The trailing defaults let a plain text box give only its name, caption and
// column.
struct Campo {
    // Serves as the widget's object name and as its key in m_caixas, so it must be unique in the
    // table and is matched with exact case.
    const char* nome;
    const char16_t* rotulo;
    const char* coluna;     // nullptr: not stored
    Tipo tipo = Tipo::Texto;
    Enter enter = Enter::Proximo;
    bool maiusculas = false;
    bool apostrofo = false;  // "'" becomes "´" on leaving
    // A row with a mask must also be Tipo::Mascara, because eventFilter casts the box to
    // MascaraEdit on the strength of this pointer alone. With nullptr, as for the RG, entering the
    // box sets no mask.
    const char* mascara = nullptr;
};

// The boxes in their tab order.
const Campo CAMPOS[] = {
    {"txtCod", u"Código", "FUCOD", Tipo::Texto, Enter::Codigo, false, true},
    {"TXTNOMFU", u"Nome", "FUNOM", Tipo::Texto, Enter::Letras, true, true},
    {"TXTENDFU", u"Endereço", "FUEND", Tipo::Texto, Enter::Proximo, true, true},
    {"TXTBAIFU", u"Bairro", "FUBAIR", Tipo::Texto, Enter::Letras, true, true},
    {"TXTCIDFU", u"Cidade", "FUCID", Tipo::Texto, Enter::Letras, true, true},
    {"TXTUFFU", u"UF", "FUUF", Tipo::Texto, Enter::Proximo, true, false},
    {"TXTCEPFU", u"CEP", "FUCEP", Tipo::Mascara, Enter::Proximo, false, false, "##.###.###"},
    {"TXTDATFU", u"Data Nascimento", "FUDATNC", Tipo::Mascara, Enter::Proximo, false, false, "##/##/####"},
    {"TxTTELFU", u"Telefone", "FUTEL", Tipo::Mascara, Enter::Proximo, false, false, "(##)####-####"},
    {"TXTCICFU", u"CPF", "FUCIC", Tipo::Mascara, Enter::Proximo, false, false, "###.###.###-##"},
    {"TxtRGFU", u"RG", "FURG", Tipo::Mascara},
    {"txtRG1", u"", nullptr, Tipo::Texto, Enter::Proximo, false, true},
    {"MskPIS", u"Nº PIS", "FUPIS", Tipo::Mascara, Enter::Proximo, false, false, "###.#####.##.#"},
    {"TxtNroLivro", u"Nº Livro", "FULIVRO", Tipo::Texto, Enter::Proximo, false, true},
    {"TXTEMAILFU", u"Email", "FUEMAIL", Tipo::Texto, Enter::Proximo, true, true},
    {"TXTDATCADFU", u"Data de Admissão", "FUDATCAD"},
    {"TXTCLTFU", u"Nº C.L.T. / Série Nº", "FUCLT"},
    {"TXTSETFU", u"Setor", "FUSETOR", Tipo::Texto, Enter::Proximo, true, true},
    {"TXTFUNCFU", u"Função de Trabalho", "FUFUNC", Tipo::Texto, Enter::Proximo, true, true},
    {"TXTPAI", u"Pai", "FUPAI", Tipo::Texto, Enter::Letras, true, true},
    {"TXTMAE", u"Mãe", "FUMAE", Tipo::Texto, Enter::Letras, true, true},
    {"txtCodEmpr", u"Empresa", "FUEMP", Tipo::Texto, Enter::Empresa},
    {"txtNEmpr", u"", nullptr, Tipo::Texto, Enter::Proximo, true, false},
    {"TxtCNH", u"Nº C.N.H.", "FUCNH", Tipo::Texto, Enter::Numerico},
    {"txtCategoHab", u"Cat.Hab.", "FUCATG", Tipo::Texto, Enter::Numerico},
    {"txtBANC", u"Banco", "FUBANC", Tipo::Texto, Enter::Letras, true, true},
    {"TXTAGENC", u"Agência", "FUAGENC", Tipo::Texto, Enter::Proximo, false, true},
    {"txtEndAgen", u"End. Agência", nullptr, Tipo::Texto, Enter::Proximo, true, true},
    {"TxtEnt", u"Entrada", "FUENTRA", Tipo::Texto, Enter::Proximo, false, true},
    {"txtInterv", u"Pausa p/ Refeição", "FUINTERV", Tipo::Texto, Enter::Proximo, false, true},
    {"txtSaida", u"Saída", "FUSAIDA", Tipo::Texto, Enter::Proximo, false, true},
    {"txtRep", u"Repouso Semanal", "FUREPO", Tipo::Texto, Enter::Proximo, false, true},
    {"TxtnCart", u"Nº Cartão", "FUNCART", Tipo::Texto, Enter::Numerico, false, true},
    {"MskSalar", u"Salário", "FUSALAR", Tipo::Monetario},
    {"txtExp", u"Experiência", "FUEXPE", Tipo::Texto, Enter::Proximo, true, true},
    {"MskINSS", u"INSS%", "FUNINSS", Tipo::Monetario},
    {"TxtObs", u"Observação:", "FUOBS", Tipo::Texto, Enter::Nada, true, true},
};

// Finds the table row by object name. The pointer refers to the constant table, so it stays valid;
// a widget that is not in the table gives nullptr, which the callers test.
const Campo* campoDe(const QObject* caixa)
{
    const QString nome = caixa->objectName();
    for (const Campo& c : CAMPOS)
        if (nome == QLatin1String(c.nome))
            return &c;
    return nullptr;
}

// The columns a save writes (besides FUCOD, FUFOTO's path and FUSTATUS).
const QStringList& colunasGravadasCadfunc()
{
    // Built from CAMPOS at the first call and reused afterwards, so a new stored box joins the
    // loaded snapshot without a second list to maintain.
    static const QStringList colunas = [] {
        QStringList l;
        for (const Campo& c : CAMPOS)
            if (c.coluna && QLatin1String(c.coluna) != QLatin1String("FUCOD"))
                l << QString::fromLatin1(c.coluna);
        l << QStringLiteral("FUFOTO");
        return l;
    }();
    return colunas;
}


// Returns nothing for empty, incomplete or impossible dates, so the result must be tested before
// it is used.
std::optional<QDate> dataDigitada(const QString& texto)
{
    const QString t = texto.trimmed();
    // The strict form comes first, then the one that takes single digits: "5/3/1990" fails dd/MM
    // but is read by d/M as 5 March. A text such as "31/02/1990" fails both.
    for (const char* formato : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(formato));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Turns the typed number into SQL text. A text that does not parse is written as zero instead of
// stopping the save.
QString numeroSql(const QString& texto)
{
    const std::optional<core::Decimal> d = core::LeNumeroTelaOuSql(texto.trimmed());
    return (d ? *d : core::Decimal(0)).paraSql(3);
}

// Sets the text only when there is an apostrophe to replace, so leaving an unaffected box causes
// no change. GravaFuncionario runs it again, since a save can start while a box still has the
// focus.
void trocaApostrofo(QLineEdit* caixa)
{
    if (caixa->text().contains(u'\''))
        caixa->setText(QString(caixa->text()).replace(u'\'', QChar(0x00B4)));
}

// Puts a text in with no mask in force, so a stored value that does not fit the pattern is still
// shown. The mask has to go before the text is set; eventFilter puts it back when the box gets the
// focus.
void semMascaraCadfunc(core::MascaraEdit* caixa, const QString& texto)
{
    caixa->setMask(QString());
    caixa->setText(texto);
}

const QString& tituloSair()
{
    static const QString t = QStringLiteral("Atenção...!");
    return t;
}

// The hourglass while the rows are read or printed.
struct AmpulhetaCadfunc {
    // Tied to a scope so that the cursor is restored on a return or an exception too. Qt stacks
    // override cursors, so each set needs exactly one restore.
    AmpulhetaCadfunc() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~AmpulhetaCadfunc() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Builds the boxes from CAMPOS, then the photo picker and the buttons. The rows of the table
// settle the order on screen as well as the tab order.
FrmCadFunc::FrmCadFunc(QWidget* parent)
    : FormularioProtegido(parent)
    , m_DirCaminho(nomeado(new QTreeView, "DirCaminho"))
    , m_pastas(new QFileSystemModel(this))
    , m_Arquivos(nomeado(new QListWidget, "Arquivos"))
    , m_imgFoto(nomeado(new QLabel, "imgFoto"))
    , m_btnFoto(nomeado(new QPushButton(QStringLiteral("Buscar")), "btnFoto"))
    , m_btnConfirma(nomeado(new QPushButton(QStringLiteral("Confirmar")), "btnConfirma"))
{
    setObjectName(QStringLiteral("FrmCadFunc"));
    setWindowTitle(QStringLiteral("Cadastro de Funcionários"));

    auto* grade = new QGridLayout;
    int n = 0;
    QHBoxLayout* par = nullptr;
    for (const Campo& c : CAMPOS) {
        QLineEdit* caixa = nullptr;
        if (c.tipo == Tipo::Mascara) {
            auto* m = new core::MascaraEdit;
            m_mascaradas << m;
            caixa = m;
        } else if (c.tipo == Tipo::Monetario) {
            caixa = new core::EditMonetario;
        } else {
            caixa = new QLineEdit;
        }
        nomeado(caixa, c.nome);
        m_caixas.insert(QString::fromLatin1(c.nome), caixa);
        m_ordem << caixa;
        if (c.maiusculas)
            core::MaiusculasAoDigitar(caixa);
        // Plain text boxes take their maximum length from the declared column width. The
        // setMaxLength calls after the loop come later and so replace it for the boxes they name.
        if (c.coluna && c.tipo == Tipo::Texto)
            schema::LimitaLargura(caixa, TABELA_CADFUNC, QString::fromLatin1(c.coluna));
        core::ComportamentoCampo::Opcoes opcoes;
        // Enter is handled by this form's own event filter, which may refuse to move on, so the
        // general advance on Enter is turned off.
        opcoes.enterAvanca = false;
        core::ComportamentoCampo::aplica(caixa, opcoes);
        caixa->installEventFilter(this);
        const QString rotulo = QString::fromUtf16(c.rotulo);
        if (rotulo.isEmpty() && par) {
            // A box without a caption of its own completes the box before it,
            // beside it under its caption: the RG's complement, the employer's name.
            par->addWidget(caixa, 1);
            // Skips the increment of n, so the companion box uses up no grid cell of its own.
            continue;
        }
        auto* legenda = new QLabel(rotulo);
        legenda->setBuddy(caixa);
        // Three captioned boxes to a row, each taking two columns. With n = 7 the caption goes to
        // row 2, column 2, and its box to column 3.
        grade->addWidget(legenda, (n / 3), (n % 3) * 2);
        par = new QHBoxLayout;
        par->addWidget(caixa);
        grade->addLayout(par, (n / 3), (n % 3) * 2 + 1);
        ++n;
    }
    // These shortcuts need the loop above to have filled m_caixas. A name that differs from the
    // table by even one letter gives a null pointer, which the lines below would dereference.
    m_txtCod = caixa("txtCod");
    m_txtCodEmpr = caixa("txtCodEmpr");
    m_txtNEmpr = caixa("txtNEmpr");
    m_TXTDATCADFU = caixa("TXTDATCADFU");
    m_txtRG1 = caixa("txtRG1");
    m_TxtObs = caixa("TxtObs");
    // The static_casts are right only while the table gives TxtRGFU as Mascara and the two amounts
    // as Monetario; changing a type there means changing the cast here.
    m_TxtRGFU = static_cast<core::MascaraEdit*>(caixa("TxtRGFU"));
    m_MskSalar = static_cast<core::EditMonetario*>(caixa("MskSalar"));
    m_MskINSS = static_cast<core::EditMonetario*>(caixa("MskINSS"));
    m_txtCod->setMaxLength(5);
    m_txtCodEmpr->setMaxLength(5);
    // Ten characters here and two in the complement match the way FURG is split on loading and
    // joined on saving; the three places must change together.
    m_TxtRGFU->setMaxLength(10);
    m_txtRG1->setMaxLength(2);
    m_TXTDATCADFU->setMaxLength(10);
    // The RG's complement and the employer's code as wide as they are long;
    // the employer's name takes the rest of its row.
    core::LarguraDoConteudo(m_txtRG1, QStringLiteral("MM"));
    core::LarguraDoConteudo(m_txtCodEmpr, QStringLiteral("99999"));
    m_txtCodEmpr->setText(QStringLiteral("1"));
    m_MskSalar->setText(QStringLiteral("0,00"));
    m_MskINSS->setText(QStringLiteral("0,00"));

    // Catches pasted text as well as typed text: one character that is not a digit empties the
    // box. clear() raises textChanged again, and the isEmpty test ends that second call.
    connect(m_txtCodEmpr, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!t.isEmpty() && !core::SoDigitos(t))
            m_txtCodEmpr->clear();
    });
    // Adds the slashes while the user types: "12" becomes "12/", and "12/03" becomes "12/03/".
    // textEdited is not raised by setText, so the handler does not call itself and loading a date
    // does not trigger it.
    connect(m_TXTDATCADFU, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() == 2 || t.size() == 5) {
            m_TXTDATCADFU->setText(t + u'/');
            m_TXTDATCADFU->setCursorPosition(int(m_TXTDATCADFU->text().size()));
        }
    });

    // The photo picker: folders on the left, their image files on the right.
    m_pastas->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_pastas->setRootPath(QString());
    m_DirCaminho->setModel(m_pastas);
    // Leaves only the name column of the folder tree. It has to follow setModel, because the
    // columns come from the model.
    for (int c = 1; c < m_pastas->columnCount(); ++c)
        m_DirCaminho->hideColumn(c);
    m_DirCaminho->setHeaderHidden(true);
    connect(m_DirCaminho, &QTreeView::clicked, this,
            [this](const QModelIndex& i) { DirCaminho_Change(m_pastas->filePath(i)); });
    connect(m_Arquivos, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Arquivos_Click(item->text()); });
    m_imgFoto->setFixedSize(160, 200);
    m_imgFoto->setScaledContents(true);
    m_imgFoto->setFrameShape(QFrame::Box);
    auto* foto = new QHBoxLayout;
    foto->addWidget(m_imgFoto);
    foto->addWidget(m_DirCaminho);
    foto->addWidget(m_Arquivos);
    auto* botoesFoto = new QVBoxLayout;
    botoesFoto->addWidget(m_btnFoto);
    botoesFoto->addWidget(m_btnConfirma);
    botoesFoto->addStretch();
    foto->addLayout(botoesFoto);
    connect(m_btnFoto, &QPushButton::clicked, this, &FrmCadFunc::btnFoto_Click);
    connect(m_btnConfirma, &QPushButton::clicked, this, &FrmCadFunc::btnConfirma_Click);

    // One row per button; the member pointer lets a single loop make, place and connect them all.
    struct Botao {
        const char* nome;
        const char16_t* legenda;
        void (FrmCadFunc::*acao)();
        bool protegido;
    };
    const Botao botoes[] = {
        {"btnNovo", u"Novo", &FrmCadFunc::btnNovo_Click, true},
        {"btnSalvar", u"Salvar", &FrmCadFunc::btnSalvar_Click, true},
        {"btnExcluir", u"Excluir", &FrmCadFunc::btnExcluir_Click, true},
        {"btnListagem", u"Listagem", &FrmCadFunc::btnListagem_Click, true},
        {"cmddetalhado", u" Detalhado", &FrmCadFunc::cmddetalhado_Click, false},
        {"btnCartao", u"Etiquetas Cartão", &FrmCadFunc::btnCartao_Click, true},
        {"btnAdvert", u"Aviso de Advertência", &FrmCadFunc::btnAdvert_Click, true},
        {"btnContrato", u"Contrato", nullptr, true},
        {"btnTermoResp", u"Termo Resp.", nullptr, true},
        {"btnFundoG", u"Fundo de Garantia", nullptr, true},
        {"btnFichaFam", u"Ficha S. Família", nullptr, true},
        {"btnExit", u"Sair", &FrmCadFunc::btnExit_Click, false},
    };
    auto* linhaBotoes = new QGridLayout;
    int b = 0;
    for (const Botao& d : botoes) {
        auto* botao = nomeado(new QPushButton(QString::fromUtf16(d.legenda)), d.nome);
        // Enter moves between the boxes here, so no button may become the one that a dialog
        // presses on Enter.
        botao->setAutoDefault(false);
        // Six buttons to a row: the eighth, with b = 7, lands in row 1, column 1.
        linhaBotoes->addWidget(botao, b / 6, b % 6);
        ++b;
        if (d.acao)
            connect(botao, &QPushButton::clicked, this, d.acao);
        // Hands the button to the base form's protection, keyed by its caption; the detailed sheet
        // and the exit are left out of it.
        if (d.protegido)
            protege(botao, QStringLiteral("CAPTION"));
    }
    m_btnFoto->setAutoDefault(false);
    m_btnConfirma->setAutoDefault(false);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(grade);
    raiz->addLayout(foto);
    raiz->addLayout(linhaBotoes);
    // Runs after the layouts have made the boxes children of this form, since Qt chains the tab
    // order only between widgets of the same window.
    for (int i = 1; i < m_ordem.size(); ++i)
        setTabOrder(m_ordem[i - 1], m_ordem[i]);
}

// Gives nullptr for an unknown name, and the callers here use the result without testing it.
QLineEdit* FrmCadFunc::caixa(const char* nome) const { return m_caixas.value(QString::fromLatin1(nome)); }

// Starts with the photo picker disabled, until btnFoto_Click enables it, and with a proposed code
// for a new employee.
void FrmCadFunc::carrega()
{
    m_DirCaminho->setEnabled(false);
    m_Arquivos->setEnabled(false);
    m_txtCod->setText(ProximoCodigoFuncionario());
}

// Proposes the highest code plus one: with 41 as the highest it gives "42", and an empty table
// gives "1". Nothing is reserved, so another workstation may be shown the same number; the final
// code is settled when the row is inserted.
QString FrmCadFunc::ProximoCodigoFuncionario()
{
    const core::Registros r = cxCadfunc().consulta(QStringLiteral("SELECT MAX(FUCOD) FROM FUNCIONARIOS"));
    // MAX over an empty table still returns one row, holding NULL, so testing eof alone would not
    // be enough.
    if (r.eof() || r.campo(0).isNull())
        return QStringLiteral("1");
    return QString::number(r.campo(0).toLongLong() + 1);
}

// Empties what is shown but keeps the code and the record of which employee was loaded.
// LimpaFuncionario is the one that forgets the employee.
void FrmCadFunc::LimpaCamposFuncionario()
{
    // The code box is spared because txtCod_Enter clears the form first and only then reads the
    // code to load.
    for (QLineEdit* c : m_ordem)
        if (c != m_txtCod)
            c->clear();
    // Clearing the text alone would leave the mask in force, and the next employee's stored values
    // are to go into boxes without one.
    for (core::MascaraEdit* m : m_mascaradas)
        semMascaraCadfunc(m, QString());
    m_MskSalar->setText(QStringLiteral("0,00"));
    m_MskINSS->setText(QStringLiteral("0,00"));
    m_caminhoFoto.clear();
    m_DirCaminho->setVisible(false);
    m_Arquivos->setVisible(false);
    m_imgFoto->clear();
}

// Brings the form back to a new employee: boxes empty, nothing loaded, a fresh code proposed. Used
// after a save, a delete, Novo and a refused reactivation.
void FrmCadFunc::LimpaFuncionario()
{
    LimpaCamposFuncionario();
    m_txtCod->clear();
    // The form no longer shows the employee it loaded: saves and deletes
    // never reach him again until he is loaded once more.
    m_codigoCarregado.clear();
    m_linhaCarregada = {};
    m_txtCod->setText(ProximoCodigoFuncionario());
    m_txtCod->setFocus();
}

// An empty path or a file that cannot be read just blanks the picture, with no message.
// m_caminhoFoto is not touched, so saving an employee whose photo file is unavailable keeps the
// stored path.
void FrmCadFunc::mostraFoto(const QString& caminho)
{
    const QPixmap foto = caminho.isEmpty() ? QPixmap() : QPixmap(caminho);
    if (foto.isNull())
        m_imgFoto->clear();
    else
        m_imgFoto->setPixmap(foto);
}

// Loads the employee whose code is in the box. It does not clear old values itself, so
// txtCod_Enter calls LimpaCamposFuncionario first.
void FrmCadFunc::MostraFuncionario()
{
    const QString codigo = m_txtCod->text().trimmed();
    if (!core::InteiroDigitado(codigo))
        return;
    const core::Registros r = cxCadfunc().consulta(QStringLiteral("SELECT * FROM FUNCIONARIOS WHERE FUCOD = ?"), {codigo});
    // An unknown code is no error: it stays in the box, and with nothing loaded a save will insert
    // it as a new employee.
    if (r.eof()) {
        m_carregado = false;
        m_codigoCarregado.clear();
        m_linhaCarregada = {};
        return;
    }
    // Only a row marked "I" raises the question. Answering no resets the form before anything is
    // shown, so the row stays inactive.
    if (r.texto(QStringLiteral("FUSTATUS")) == u"I"
        && !platform::perguntaSimNao(this, QStringLiteral("Este funcionário foi excluido.\r\nDeseja ativar novamente?"),
                                     QStringLiteral("Atenção aviso de funcionário inativo"))) {
        LimpaFuncionario();
        return;
    }
    m_carregado = true;
    m_codigoCarregado = codigo;
    // Taken from the row, not from the boxes, so it holds the values as they were stored, before
    // any trimming or formatting for the screen. GravaEdicao receives it when the changes are
    // saved.
    m_linhaCarregada = core::ValoresDaLinha(r, colunasGravadasCadfunc());

    // Field by field: a value that cannot be read leaves its box as it is.
    const auto campo = [&](const std::function<void()>& poe) {
        // Each field has its own try, so one bad value does not stop the boxes after it from being
        // filled.
        try {
            poe();
        } catch (const std::exception&) {
        }
    };
    for (const Campo& c : CAMPOS) {
        if (!c.coluna)
            continue;
        const QString coluna = QString::fromLatin1(c.coluna);
        QLineEdit* caixa = m_caixas.value(QString::fromLatin1(c.nome));
        if (coluna == u"FUCOD")
            continue;
        campo([&] {
            const QVariant v = r.campo(coluna);
            if (coluna == u"FUDATNC" || coluna == u"FUDATCAD") {
                // A NULL date shows as an empty box, which btnSalvar_Click will refuse until a
                // date is typed.
                const QString data = v.isNull() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
                if (auto* m = qobject_cast<core::MascaraEdit*>(caixa))
                    semMascaraCadfunc(m, data);
                else
                    caixa->setText(data);
            } else if (c.tipo == Tipo::Monetario) {
                const std::optional<core::Decimal> d = core::NumeroDoValor(v);
                static_cast<core::EditMonetario*>(caixa)->setText(d ? d->formata(2) : QStringLiteral("0,00"));
            } else if (coluna == u"FURG") {
                // The RG box holds the first 10 characters, the complement what follows.
                const QString rg = r.texto(coluna);
                // Undoes the padding done on saving: a stored "1234567   SP" gives "1234567" here
                // and "SP" in the complement. Of whatever follows the tenth character, only the
                // last two are kept.
                semMascaraCadfunc(m_TxtRGFU, rg.left(10).trimmed());
                m_txtRG1->setText(rg.size() > 10 ? rg.mid(10).right(2) : QString());
            } else if (auto* m = qobject_cast<core::MascaraEdit*>(caixa)) {
                semMascaraCadfunc(m, r.texto(coluna));
            } else {
                caixa->setText(r.texto(coluna));
            }
        });
    }
    campo([&] {
        m_caminhoFoto = r.texto(QStringLiteral("FUFOTO"));
        mostraFoto(m_caminhoFoto);
    });
    // Loading an employee makes him active again.
    campo([&] { cxCadfunc().executa(QStringLiteral("UPDATE FUNCIONARIOS SET FUSTATUS = 'A' WHERE FUCOD = ?"), {codigo}); });
}

// The path shared by Enter on the code and by the F5 search. The order matters: clear, load, then
// look up the employer from the code the load has just put in its box.
void FrmCadFunc::txtCod_Enter()
{
    LimpaCamposFuncionario();
    MostraFuncionario();
    focusNextChild();
    // The employer's name is not stored with the employee, so it has to be read from EMPRESAS
    // after each load.
    if (!m_txtCodEmpr->text().trimmed().isEmpty())
        MOSTRA_PROPRIETARIOS();
}

// Fills the employer's name from the code typed or loaded. An empty code is allowed and leaves the
// name as it is.
void FrmCadFunc::MOSTRA_PROPRIETARIOS()
{
    const QString codigo = m_txtCodEmpr->text().trimmed();
    if (codigo.isEmpty())
        return;
    const core::Registros r =
        cxCadfunc().consulta(QStringLiteral("SELECT EMP_NOM FROM EMPRESAS WHERE EMP_COD = ?"), {codigo});
    if (r.eof()) {
        platform::aviso(this, QStringLiteral("Nenhuma empresa cadastrada, Verifique."), Icon::Critical,
                        QStringLiteral("Empresa não cadastrada"));
        LimpaCamposFuncionario();
        return;
    }
    m_txtNEmpr->setText(r.texto(0));
}

// Queues every stored column except FUCOD, which only an insert adds. The caller must empty the
// queue first, and both dates must already be valid, because they are dereferenced here without a
// test; btnSalvar_Click makes that check.
void FrmCadFunc::camposDoFuncionario()
{
    for (const Campo& c : CAMPOS) {
        if (!c.coluna || QLatin1String(c.coluna) == QLatin1String("FUCOD"))
            continue;
        const QString coluna = QString::fromLatin1(c.coluna);
        const QString rotulo = QString::fromUtf16(c.rotulo);
        const QString texto = m_caixas.value(QString::fromLatin1(c.nome))->text().trimmed();
        if (coluna == u"FUDATNC" || coluna == u"FUDATCAD")
            core::AdicionaCampoValor(coluna, dataDigitada(texto)->toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                                     rotulo);
        else if (coluna == u"FULIVRO" || c.tipo == Tipo::Monetario)
            core::AdicionaCampoValor(coluna, numeroSql(texto), rotulo);
        else if (coluna == u"FUEMP") {
            // An empty employer goes in as an SQL NULL expression, since an empty string would be
            // a value and not the absence of an employer.
            if (texto.isEmpty())
                core::AdicionaCampoExpressao(coluna, QStringLiteral("NULL"));
            else
                core::AdicionaCampoValor(coluna, texto, rotulo);
        } else if (coluna == u"FURG") {
            // Ten characters of RG (blanks filling a shorter one), then the complement.
            const QString complemento = m_txtRG1->text().trimmed();
            // The padding keeps the complement starting at position 11, where loading looks for
            // it: "1234567" and "SP" become "1234567   SP". Without a complement the RG is stored
            // unpadded.
            const QString rg = complemento.isEmpty() ? texto : texto.leftJustified(10, u' ') + complemento;
            core::AdicionaCampoValor(coluna, rg, rotulo);
        } else
            core::AdicionaCampoValor(coluna, texto, rotulo);
    }
    core::AdicionaCampoValor(QStringLiteral("FUFOTO"), m_caminhoFoto, QStringLiteral("Foto"));
    // Every save, new or edited, leaves the employee active.
    core::AdicionaCampoValor(QStringLiteral("FUSTATUS"), QStringLiteral("A"));
}

// Holds the checks that GravaFuncionario relies on, so a save should enter through here.
void FrmCadFunc::btnSalvar_Click()
{
    if (m_txtCod->text().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral(" Falta código do Funcionário."), Icon::Critical,
                        QStringLiteral("Atenção!...Aviso de Erro"));
        return;
    }
    // Birth and admission dates are both required: an empty box does not parse and stops the save
    // just as a wrong date does.
    if (!dataDigitada(caixa("TXTDATFU")->text()) || !dataDigitada(m_TXTDATCADFU->text())) {
        platform::aviso(this, QStringLiteral("Existe campos com datas erradas"), Icon::Critical,
                        QStringLiteral("Atenção erro de digitação."));
        return;
    }
    GravaFuncionario();
}

// Updates the loaded employee or inserts a new one, then resets the form. A refused question or a
// failed save returns early and leaves the typed values in place.
void FrmCadFunc::GravaFuncionario()
{
    for (const Campo& c : CAMPOS)
        if (c.apostrofo)
            trocaApostrofo(m_caixas.value(QString::fromLatin1(c.nome)));
    const QString codigo = m_txtCod->text().trimmed();
    // Only the employee this form loaded is changed, after the question; any
    // other code is a new employee, which only ever inserts: under the code
    // shown while it is free, else under the next one.
    const bool edicao = !m_codigoCarregado.isEmpty() && m_codigoCarregado == codigo;
    if (edicao
        && !platform::perguntaSimNao(this, QStringLiteral("Deseja salvar as alterações feitas?"),
                                     QStringLiteral("Aviso de Ateração de Cadastro.")))
        return;
    // Starts as the code shown and is replaced by the one the insert really used, so the two can
    // be compared afterwards.
    QString gravado = codigo;
    const bool gravou = core::ExecutaGravacao(this, [&] {
        // The commit is the last step, so an exception in any step before it skips the commit,
        // whether editing or inserting.
        core::Transacao t(cxCadfunc());
        if (edicao) {
            core::GravaEdicao(cxCadfunc(), TABELA_CADFUNC, m_linhaCarregada, QStringLiteral("FUCOD = ?"), {codigo}, [&] {
                // The queue of columns is shared by the whole program. Emptying it just before
                // filling keeps columns left by an earlier or failed save out of this statement.
                core::LimpaCamposValores();
                camposDoFuncionario();
                core::ExecutaUpdate(TABELA_CADFUNC, QStringLiteral("FUCOD = ?"), {codigo});
            });
        } else {
            // only the row needs the new code: no table lock, the typed code
            // kept while no row holds it and no other workstation is saving it
            gravado = core::InsereComCodigoProposto(
                cxCadfunc(), TABELA_CADFUNC, QStringLiteral("FUCOD"), codigo,
                [&](const QString& novo) {
                    // The queue is rebuilt from the start for the code received, so FUCOD always
                    // matches the code this insert is being tried with.
                    core::LimpaCamposValores();
                    core::AdicionaCampoValor(QStringLiteral("FUCOD"), novo);
                    camposDoFuncionario();
                    core::ExecutaInsert(TABELA_CADFUNC);
                });
        }
        t.commit();
    });
    if (!gravou)
        return;
    // The code used may differ from the one on screen, so both are passed on to tell the user. An
    // edit keeps its code and needs no notice.
    if (!edicao)
        AvisaCodigoTrocado(this, codigo, gravado);
    LimpaFuncionario();
}

void FrmCadFunc::btnNovo_Click() { LimpaFuncionario(); }

// Deletes by marking: the row stays in the table with FUSTATUS "I", and loading its code later
// offers to bring the employee back.
void FrmCadFunc::btnExcluir_Click()
{
    const QString codigo = m_txtCod->text().trimmed();
    // Only the employee shown: a proposed code, or one typed and not loaded, deletes nobody.
    if (!core::InteiroDigitado(codigo) || !m_carregado || m_codigoCarregado != codigo)
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir este Funcionário?"),
                                  QStringLiteral("Atenção!... Aviso de Sistema")))
        return;
    cxCadfunc().executa(QStringLiteral("UPDATE FUNCIONARIOS SET FUSTATUS = 'I' WHERE FUCOD = ?"), {codigo});
    LimpaFuncionario();
}

// Answering yes lists only the deleted employees; the answer goes straight to the query as its
// flag.
void FrmCadFunc::LISTAGEM_FUNCIONARIO()
{
    const bool excluidos = platform::perguntaSimNao(this, QStringLiteral("Deseja trazer somente os excluidos ?"),
                                                    QStringLiteral("Atenção"));
    core::Registros linhas;
    {
        // The braces end the hourglass before a message or the report preview opens.
        AmpulhetaCadfunc a;
        linhas = ConsultaListaFuncionarios(excluidos);
    }
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Não há informações para este solicitado."), Icon::Information,
                        QStringLiteral("Aviso.."));
        return;
    }
    RelatorioListaFuncionarios(std::move(linhas)).visualiza(this);
}

// Prints from a fresh read of the row, so unsaved changes in the boxes do not appear. The
// exception is the employer's name, which is taken from the screen.
void FrmCadFunc::cmddetalhado_Click()
{
    const QString codigo = m_txtCod->text().trimmed();
    if (codigo.isEmpty() || caixa("TXTNOMFU")->text().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("Falta Escolher um Funcionário."), Icon::None);
        return;
    }
    core::Registros linha;
    // A code that is not a whole number is never sent to the database; the row then stays empty
    // and ends in the same message as an employee not found.
    if (core::InteiroDigitado(codigo))
        linha = ConsultaFuncionario(codigo);
    if (linha.vazio()) {
        platform::aviso(this, QStringLiteral("Não há informações para este solicitado."), Icon::Information,
                        QStringLiteral("Aviso.."));
        return;
    }
    RelatorioFuncionarioDetalhado(std::move(linha), m_txtNEmpr->text()).visualiza(this);
}

// Prints the time-card labels on the default printer, after a confirmation that has Cancel as its
// default answer. Each condition that prevents printing ends the method early.
void FrmCadFunc::etiquetas_CARTAOPONTO()
{
    const QString titulo = QStringLiteral("Aviso de Impressão");
    if (platform::interaction().show(this, {titulo, QStringLiteral("Certifique que a impressora esteja pronta."),
                                            Icon::Information, {Button::Ok, Button::Cancel}, Button::Cancel})
        != Button::Ok)
        return;
    core::Registros linhas;
    {
        AmpulhetaCadfunc a;
        linhas = ConsultaCartoesPonto();
    }
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Não há informações para este solicitado."), Icon::Information,
                        QStringLiteral("Aviso.."));
        return;
    }
    // Checked before printing starts, so a missing default printer gets its own message instead of
    // a print error.
    const QString impressora = core::catalogoImpressoras().padrao();
    if (impressora.isEmpty()) {
        platform::aviso(this, QStringLiteral("Nenhuma impressora padrão instalada; nenhum cartão foi impresso."),
                        Icon::Critical, titulo);
        return;
    }
    QString erro;
    int impressas = 0;
    bool ok = false;
    {
        // ImprimeCartoesPonto reports through its result, erro and impressas. The count lets the
        // failure message say how far it got, for example 3 of 10, so the user knows which labels
        // are still to be printed.
        AmpulhetaCadfunc a;
        ok = ImprimeCartoesPonto(linhas, impressora, platform::hoje(), erro, &impressas);
    }
    if (!ok)
        platform::aviso(this,
                        QStringLiteral("A impressora %1 não imprimiu os cartões (%2). Cartões impressos: %3 de %4; "
                                       "os restantes não foram enviados.")
                            .arg(impressora, erro)
                            .arg(impressas)
                            .arg(linhas.quantidade()),
                        Icon::Critical, titulo);
}

void FrmCadFunc::btnAdvert_Click()
{
    core::abreFormularioModal(QStringLiteral("FrmAdvetencia"), QStringLiteral("Formulário Advertência"), this);
}

// Shows and enables the picker together, because LimpaCamposFuncionario hides the lists while
// btnConfirma_Click only disables them.
void FrmCadFunc::btnFoto_Click()
{
    for (QWidget* w : std::initializer_list<QWidget*> {m_DirCaminho, m_Arquivos, m_btnConfirma}) {
        w->setVisible(true);
        w->setEnabled(true);
    }
}

// Only locks the picker. The photo was already taken when its file was clicked, and it reaches the
// database with the next save.
void FrmCadFunc::btnConfirma_Click()
{
    for (QWidget* w : std::initializer_list<QWidget*> {m_DirCaminho, m_Arquivos, m_btnConfirma})
        w->setEnabled(false);
}

// Keeps the folder for Arquivos_Click, since the list holds bare file names.
void FrmCadFunc::DirCaminho_Change(const QString& pasta)
{
    m_pastaAtual = pasta;
    m_Arquivos->clear();
    const QStringList imagens {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp"),
                               QStringLiteral("*.gif"), QStringLiteral("*.png")};
    // QDir compares name filters without regard to case by default, so "FOTO.JPG" is listed too.
    m_Arquivos->addItems(QDir(pasta).entryList(imagens, QDir::Files, QDir::Name));
}

// Takes the clicked file as the employee's photo, on the form only. The previous photo is dropped
// first, so a path that is too long or an unreadable image leaves the form with no photo.
void FrmCadFunc::Arquivos_Click(const QString& arquivo)
{
    m_caminhoFoto.clear();
    m_imgFoto->clear();
    if (m_pastaAtual.isEmpty() || arquivo.isEmpty())
        return;
    // Converted before it is measured, so the length checked is that of the text that will be
    // stored.
    const QString caminho = QDir::toNativeSeparators(QDir(m_pastaAtual).filePath(arquivo));
    const int largura = schema::LarguraDeclarada(TABELA_CADFUNC, QStringLiteral("FUFOTO"));
    // A declared width of zero or less sets no limit here.
    if (largura > 0 && caminho.size() > largura) {
        platform::aviso(this,
                        QStringLiteral("O caminho da foto aceita no máximo %1 caracteres, verifique.").arg(largura),
                        Icon::Critical, QStringLiteral("Atenção"));
        return;
    }
    const QPixmap foto(caminho);
    if (foto.isNull())
        return;
    m_caminhoFoto = caminho;
    m_imgFoto->setPixmap(foto);
}

void FrmCadFunc::btnExit_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"), tituloSair()))
        close();
}

// Puts the chosen code in the box and follows the same path as typing it and pressing Enter.
void FrmCadFunc::pesquisaF5()
{
    m_txtCod->setText(core::PesquisaFuncionario());
    txtCod_Enter();
}

// Carries out the Enter rule that CAMPOS gives the box; depending on the rule, the focus moves on
// or stays for a correction.
void FrmCadFunc::enter(QLineEdit* caixa)
{
    const Campo* c = campoDe(caixa);
    if (!c)
        return;
    switch (c->enter) {
    case Enter::Codigo:
        txtCod_Enter();
        return;
    case Enter::Empresa:
        MOSTRA_PROPRIETARIOS();
        focusNextChild();
        return;
    case Enter::Letras: {
        const QString texto = caixa->text();
        // The filter leaves its result in shared state, so TEXTO_FILTRADO must be read right after
        // this call.
        core::FiltraSomenteLetras(texto);
        const QString filtrado = core::TEXTO_FILTRADO();
        // When something was filtered out, the corrected text is shown and the focus stays, so the
        // user sees the change; a second Enter then moves on.
        if (filtrado != texto)
            caixa->setText(filtrado);
        else
            focusNextChild();
        return;
    }
    case Enter::Numerico:
        // A text that is not a number is erased and the focus stays in the box.
        if (core::Decimal::ehNumero(caixa->text()))
            focusNextChild();
        else
            caixa->clear();
        return;
    case Enter::Nada:
        // In the notes box Enter does nothing, so the focus does not leave the last field.
        return;
    case Enter::Proximo:
        focusNextChild();
        return;
    }
}

bool FrmCadFunc::eventFilter(QObject* obj, QEvent* ev)
{
    auto* caixa = qobject_cast<QLineEdit*>(obj);
    const Campo* c = caixa ? campoDe(caixa) : nullptr;
    // campoDe matches by name alone; comparing the pointer confirms that the box is one this form
    // created.
    if (c && m_caixas.value(QString::fromLatin1(c->nome)) == caixa) {
        if (ev->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(ev);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                enter(caixa);
                // Returning true ends the key here, so neither the box nor the form acts on the
                // same Enter again.
                return true;
            }
        } else if (ev->type() == QEvent::FocusIn && c->mascara) {
            // The mask comes on entering; a loaded text it cannot take stays as it is.
            auto* m = static_cast<core::MascaraEdit*>(caixa);
            // A mask already in force is left alone, so coming back to a box does not apply it
            // over what was typed.
            if (m->Mask().isEmpty()) {
                const QString antes = m->text();
                m->setMask(QString::fromLatin1(c->mascara));
                // If the mask rejected everything, the box now shows only its blank pattern; the
                // old text is put back without a mask so that a save does not lose it.
                if (!antes.isEmpty() && m->text() == m->textoVazio())
                    semMascaraCadfunc(m, antes);
            }
        } else if (ev->type() == QEvent::FocusOut && c->apostrofo) {
            trocaApostrofo(caixa);
        }
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

// F5 searches and Escape asks to leave, both from anywhere in the form when the focused widget
// leaves the key unused. Other keys go to the base form.
void FrmCadFunc::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_F5) {
        pesquisaF5();
        return;
    }
    if (ev->key() == Qt::Key_Escape) {
        btnExit_Click();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

} // namespace registers
