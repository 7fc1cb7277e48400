/*
 * Keeps the phone book: contacts are listed in a grid, edited in boxes above it and written to
 * TEL_AGENDA. A contact gets into the boxes by its code, through the F1 search or by a double
 * click in the grid. Each of these paths also records the loaded code and a snapshot of its
 * columns in m_codigoCarregado and m_carregada. That pair decides whether a save updates or
 * inserts and whether a delete removes anything, and LIMPGRUP2 resets it together with the boxes.
 * After a save or delete the grid is read again from the table.
 */
#include "frmagenda.h"

#include "agenda.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/camposformulario.h"
#include "core/globais.h"
#include "core/gravacao.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace registers {
namespace {

using core::nomeado;

core::Conexao& cxFrmagenda() { return core::CONEXAO_GERAL(); }

const QString TABELA_FRMAGENDA = QStringLiteral("TEL_AGENDA");
const QString MASCARA_TEL_FRMAGENDA = QStringLiteral("(##)####-####");
const QString MASCARA_CEL = QStringLiteral("(##)#########");

const QString& tituloFrmagenda()
{
    static const QString t = QStringLiteral("Atenção...!");
    return t;
}


// Mask removed, text emptied, mask set again: the box shows its prompt.
void reiniciaMascaraFrmagenda(core::MascaraEdit* caixa, const QString& mascara)
{
    caixa->setMask(QString());
    caixa->setText(QString());
    caixa->setMask(mascara);
}

// The text in the box under its mask; a text the mask cannot take is shown without it.
void poeNaMascaraFrmagenda(core::MascaraEdit* caixa, const QString& mascara, const QString& texto)
{
    // An empty text goes through the reset, so the box ends up with its mask and prompt.
    if (texto.isEmpty())
        return reiniciaMascaraFrmagenda(caixa, mascara);
    // The mask is set before the text so that setText checks the text against it; a refusal
    // arrives as core::Erro.
    caixa->setMask(mascara);
    try {
        caixa->setText(texto);
    } catch (const core::Erro&) {
        caixa->setMask(QString());
        caixa->setText(texto);
    }
}

// Shows a stored number exactly as it is, whatever its shape. The box then stays without a mask
// until LIMPGRUP2 or poeNaMascaraFrmagenda sets one again.
void semMascaraFrmagenda(core::MascaraEdit* caixa, const QString& texto)
{
    caixa->setMask(QString());
    caixa->setText(texto);
}

// The columns kept in the snapshot of a loaded contact. They must match the SELECT in
// lembraCarregado and the fields GravaContatoAgenda writes; a column added to one belongs in all
// three. CODCO is absent because a save does not write it.
const QStringList& colunasGravadasFrmagenda()
{
    static const QStringList c {QStringLiteral("NOMECO"), QStringLiteral("TELCO"),  QStringLiteral("FAXCO"),
                                QStringLiteral("CELCO"),  QStringLiteral("CIDADE"), QStringLiteral("ENDERECO")};
    return c;
}

} // namespace

FrmAgenda::FrmAgenda(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtCod(nomeado(new QLineEdit, "txtCod"))
    , m_txtNome(nomeado(new QLineEdit, "txtNome"))
    , m_mskTel(nomeado(new core::MascaraEdit(MASCARA_TEL_FRMAGENDA), "mskTel"))
    , m_mskCel(nomeado(new core::MascaraEdit(MASCARA_CEL), "mskCel"))
    , m_mskFax(nomeado(new core::MascaraEdit(MASCARA_TEL_FRMAGENDA), "mskFax"))
    , m_txtEndereco(nomeado(new QLineEdit, "txtEndereco"))
    , m_TXTCIDADE(nomeado(new QLineEdit, "TXTCIDADE"))
    , m_GRCONTAS(nomeado(new core::Grade, "GRCONTAS"))
    , m_dica(nomeado(new QLabel(QStringLiteral("F1 - Procura Telefone")), "lblDica"))
    , m_lbngp(nomeado(new QPushButton(QStringLiteral("Novo")), "lbngp"))
    , m_LBINCG(nomeado(new QPushButton(QStringLiteral("Salvar")), "LBINCG"))
    , m_LBEXCG(nomeado(new QPushButton(QStringLiteral("Excluir")), "LBEXCG"))
    , m_LBSAIG(nomeado(new QPushButton(QStringLiteral("Sair")), "LBSAIG"))
{
    setObjectName(QStringLiteral("FrmAgenda"));
    setWindowTitle(QStringLiteral("AGENDA"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cód"), m_txtCod);
    campos->addRow(QStringLiteral("Nome"), m_txtNome);
    campos->addRow(QStringLiteral("Telefone"), m_mskTel);
    campos->addRow(QStringLiteral("Celular"), m_mskCel);
    campos->addRow(QStringLiteral("Fax"), m_mskFax);
    campos->addRow(QStringLiteral("Endereço"), m_txtEndereco);
    campos->addRow(QStringLiteral("Cidade"), m_TXTCIDADE);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_lbngp, m_LBINCG, m_LBEXCG, m_LBSAIG}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(m_dica);
    raiz->addWidget(m_GRCONTAS);
    raiz->addLayout(botoes);
    setTabOrder(m_txtCod, m_txtNome);
    setTabOrder(m_txtNome, m_mskTel);
    setTabOrder(m_mskTel, m_mskCel);
    setTabOrder(m_mskCel, m_mskFax);
    setTabOrder(m_mskFax, m_txtEndereco);
    setTabOrder(m_txtEndereco, m_TXTCIDADE);

    for (QLineEdit* c : {m_txtNome, m_txtEndereco, m_TXTCIDADE})
        core::MaiusculasAoDigitar(c);
    using core::ComportamentoCampo;
    for (QWidget* c : std::initializer_list<QWidget*> {m_txtNome, m_mskTel, m_mskCel, m_mskFax, m_txtEndereco})
        ComportamentoCampo::aplica(c);
    // The code and city boxes do not advance by themselves on Enter: eventFilter first runs
    // txtCod_Enter or TXTCIDADE_Enter, and these move the focus.
    ComportamentoCampo::Opcoes semEnter;
    semEnter.enterAvanca = false;
    ComportamentoCampo::aplica(m_txtCod, semEnter);
    ComportamentoCampo::aplica(m_TXTCIDADE, semEnter);
    // The code is watched for Enter, the address for losing focus, and the city for both.
    for (QWidget* c : std::initializer_list<QWidget*> {m_txtCod, m_TXTCIDADE, m_txtEndereco})
        c->installEventFilter(this);
    // Qt delivers the mouse events of a scrolling view to its viewport, so a filter on the grid
    // itself would miss the double click.
    m_GRCONTAS->viewport()->installEventFilter(this);

    // Every box that writes a column takes the column's declared width.
    const std::pair<QLineEdit*, const char*> caixas[] = {
        {m_txtNome, "NOMECO"}, {m_mskTel, "TELCO"},        {m_mskFax, "FAXCO"},
        {m_mskCel, "CELCO"},   {m_txtEndereco, "ENDERECO"}, {m_TXTCIDADE, "CIDADE"},
    };
    for (const auto& [caixa, coluna] : caixas)
        schema::LimitaLargura(caixa, TABELA_FRMAGENDA, QString::fromLatin1(coluna));

    connect(m_TXTCIDADE, &QLineEdit::textEdited, this, [](const QString& t) { core::FiltraSomenteLetras(t); });
    connect(m_lbngp, &QPushButton::clicked, this, &FrmAgenda::lbngp_Click);
    connect(m_LBINCG, &QPushButton::clicked, this, &FrmAgenda::LBINCG_Click);
    connect(m_LBEXCG, &QPushButton::clicked, this, &FrmAgenda::LBEXCG_Click);
    connect(m_LBSAIG, &QPushButton::clicked, this, &FrmAgenda::LBSAIG_Click);

    protege(m_lbngp, QStringLiteral("CAPTION"));
    protege(m_LBINCG, QStringLiteral("CAPTION"));
    protege(m_LBEXCG, QStringLiteral("CAPTION"));

    CONFCONT();
}

void FrmAgenda::carrega()
{
    // The grid is reset here because CARREGA_NO_GRID leaves it untouched when the table is empty.
    CONFCONT();
    CARREGA_NO_GRID();
    m_txtCod->setText(ProximoCodigoAgenda());
}

void FrmAgenda::showEvent(QShowEvent* ev)
{
    FormularioProtegido::showEvent(ev);
    // The code is already proposed by the time the form shows, so typing starts at the name.
    m_txtNome->setFocus();
}

// Reduces the grid to its heading row. The seven columns follow the order of the SELECT in
// CARREGA_NO_GRID, and GRCONTAS_DblClick reads cells by the same positions, so a change of order
// must be made in all three places.
void FrmAgenda::CONFCONT()
{
    static const char16_t* const titulos[] = {u"Cód.", u"Nome", u"Telefone", u"Celular", u"Fax", u"Endereço",
                                              u"Cidade"};
    static const int larguras[] = {600, 4000, 1800, 1800, 1800, 2000, 2000};
    m_GRCONTAS->Clear();
    m_GRCONTAS->setRows(1);
    m_GRCONTAS->setCols(7);
    m_GRCONTAS->setFont(QFont(QStringLiteral("Tahoma"), 12));
    for (int i = 0; i < 7; ++i) {
        m_GRCONTAS->setTextMatrix(0, i, QString::fromUtf16(titulos[i]));
        m_GRCONTAS->setColWidth(i, larguras[i]);
        m_GRCONTAS->setColAlignment(i, 1);
    }
}

void FrmAgenda::CARREGA_NO_GRID()
{
    core::Registros r = cxFrmagenda().consulta(
        QStringLiteral("SELECT CODCO, NOMECO, TELCO, CELCO, FAXCO, ENDERECO, CIDADE FROM TEL_AGENDA"));
    if (r.eof())
        return;
    CONFCONT();
    // One blank row is kept under the heading and each contact is inserted before it. With three
    // contacts the grid ends with five rows: heading, rows 1 to 3, and the blank row 4, which
    // GRCONTAS_DblClick has to skip.
    m_GRCONTAS->setRows(2);
    for (; !r.eof(); r.proximo()) {
        QStringList celulas;
        for (int i = 0; i < 7; ++i)
            celulas << r.texto(i);
        m_GRCONTAS->adicionaCelulas(celulas, m_GRCONTAS->Rows() - 1);
    }
}

// Returns the form to the state for a new contact, with the next code proposed and the focus on
// it. Callers that want the focus elsewhere must move it afterwards.
void FrmAgenda::LIMPGRUP2()
{
    for (QLineEdit* c : {m_txtCod, m_txtNome, m_TXTCIDADE, m_txtEndereco})
        c->clear();
    reiniciaMascaraFrmagenda(m_mskTel, MASCARA_TEL_FRMAGENDA);
    reiniciaMascaraFrmagenda(m_mskFax, MASCARA_TEL_FRMAGENDA);
    reiniciaMascaraFrmagenda(m_mskCel, MASCARA_CEL);
    // With no loaded code, the next save inserts and a delete removes nothing.
    m_carregada = {};
    m_codigoCarregado.clear();
    m_txtCod->setText(ProximoCodigoAgenda());
    m_txtCod->setFocus();
}

// Proposes the highest code plus one: with 41 as the highest, "42". It is for display; an insert
// does not send it, so two workstations may show the same proposal without clashing.
QString FrmAgenda::ProximoCodigoAgenda()
{
    const core::Registros r = cxFrmagenda().consulta(QStringLiteral("SELECT MAX(CODCO) FROM TEL_AGENDA"));
    // MAX over an empty table still returns one row, holding NULL, so the null test is what yields
    // "1" for the first contact.
    if (r.eof() || r.campo(0).isNull())
        return QStringLiteral("1");
    return QString::number(r.campo(0).toLongLong() + 1);
}

// Marks a contact as loaded without touching the boxes. The old state is dropped first, so a code
// that is not a number or no longer exists leaves nothing loaded.
void FrmAgenda::lembraCarregado(const QString& codigo)
{
    m_carregada = {};
    m_codigoCarregado.clear();
    if (!core::SoDigitos(codigo))
        return;
    const core::Registros r = cxFrmagenda().consulta(
        QStringLiteral("SELECT NOMECO, TELCO, FAXCO, CELCO, CIDADE, ENDERECO FROM TEL_AGENDA WHERE CODCO = ?"),
        {codigo});
    if (r.eof())
        return;
    // The snapshot is taken from the table rather than the grid, whose phone numbers are converted
    // before they are shown.
    m_carregada = core::ValoresDaLinha(r, colunasGravadasFrmagenda());
    m_codigoCarregado = codigo;
}

void FrmAgenda::MostraContatoAgenda()
{
    const QString codigo = m_txtCod->text().trimmed();
    if (codigo.isEmpty())
        return;
    // A code that is not a number names no contact (the server would read "5x" as 5).
    core::Registros r;
    if (core::SoDigitos(codigo))
        r = cxFrmagenda().consulta(QStringLiteral("SELECT * FROM TEL_AGENDA WHERE CODCO = ?"), {codigo});
    // An unknown code clears the form and is replaced by the proposal: typing 999 when the highest
    // code is 41 leaves 42 in the box, selected.
    if (r.eof()) {
        LIMPGRUP2();
        m_txtCod->selectAll();
        return;
    }
    // The snapshot and its code are set together, from the same row that fills the boxes, so a
    // later save can be compared with what the operator saw.
    m_carregada = core::ValoresDaLinha(r, colunasGravadasFrmagenda());
    m_codigoCarregado = codigo;
    m_txtNome->setText(r.texto(QStringLiteral("NOMECO")));
    semMascaraFrmagenda(m_mskTel, r.texto(QStringLiteral("TELCO")));
    semMascaraFrmagenda(m_mskFax, r.texto(QStringLiteral("FAXCO")));
    semMascaraFrmagenda(m_mskCel, r.texto(QStringLiteral("CELCO")));
    m_TXTCIDADE->setText(r.texto(QStringLiteral("CIDADE")));
    m_txtEndereco->setText(r.texto(QStringLiteral("ENDERECO")));
}

// Writes the boxes as an update or an insert and refreshes the grid. It returns false, with the
// boxes untouched, for an empty name or a failed write. If contact 7 was loaded, a save with 7 in
// the code box updates it, while a save with 8 there inserts a new contact.
bool FrmAgenda::GravaContatoAgenda()
{
    if (m_txtNome->text().trimmed().isEmpty())
        return false;
    const QString codigo = m_txtCod->text().trimmed();
    // Only the contact this form loaded is updated; any other code (the
    // proposal, one typed without loading it) is a new contact, whose code the
    // database gives, so another workstation's contact is never overwritten.
    const bool edicao = !m_codigoCarregado.isEmpty() && m_codigoCarregado == codigo;
    // Fills the shared field list that ExecutaUpdate and ExecutaInsert work from. It is emptied
    // first, or fields left by an earlier save would be written too, and it is run immediately
    // before the write.
    const auto campos = [this] {
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("NOMECO"), m_txtNome->text(), QStringLiteral("Nome"));
        core::AdicionaCampoValor(QStringLiteral("TELCO"), m_mskTel->text(), QStringLiteral("Telefone"));
        core::AdicionaCampoValor(QStringLiteral("FAXCO"), m_mskFax->text(), QStringLiteral("Fax"));
        core::AdicionaCampoValor(QStringLiteral("CELCO"), m_mskCel->text(), QStringLiteral("Celular"));
        core::AdicionaCampoValor(QStringLiteral("CIDADE"), m_TXTCIDADE->text(), QStringLiteral("Cidade"));
        core::AdicionaCampoValor(QStringLiteral("ENDERECO"), m_txtEndereco->text(), QStringLiteral("Endereço"));
    };
    const bool gravou = core::ExecutaGravacao(this, [&] {
        core::Transacao t(cxFrmagenda());
        if (edicao) {
            // GravaEdicao receives the values as loaded along with the write itself as a callback,
            // so the update happens under its control and inside the transaction.
            core::GravaEdicao(cxFrmagenda(), TABELA_FRMAGENDA, m_carregada, QStringLiteral("CODCO = ?"), {codigo}, [&] {
                campos();
                core::ExecutaUpdate(TABELA_FRMAGENDA, QStringLiteral("CODCO = ?"), {codigo});
            });
        } else {
            campos();
            core::ExecutaInsert(TABELA_FRMAGENDA);
        }
        // The commit comes last, so an exception in either branch skips it.
        t.commit();
    });
    if (!gravou)
        return false;
    // After an insert the code shown is only a proposal, so the form starts afresh. After an
    // update the boxes and the old snapshot remain, and LBINCG_Click clears them.
    if (!edicao)
        LIMPGRUP2();
    CONFCONT();
    CARREGA_NO_GRID();
    return true;
}

void FrmAgenda::lbngp_Click()
{
    LIMPGRUP2();
    m_txtCod->setText(ProximoCodigoAgenda());
    // LIMPGRUP2 leaves the focus on the code; it moves to the name because the code is already
    // filled in.
    m_txtNome->setFocus();
    m_txtNome->selectAll();
}

void FrmAgenda::LBINCG_Click()
{
    // A save refused (a text the tables cannot hold, a contact changed
    // elsewhere) keeps what the operator typed.
    if (m_txtNome->text().trimmed().isEmpty() || !GravaContatoAgenda())
        return;
    LIMPGRUP2();
    CARREGA_NO_GRID();
}

void FrmAgenda::LBEXCG_Click()
{
    const QString codigo = m_txtCod->text().trimmed();
    if (codigo.isEmpty())
        return;
    const QString pergunta = QStringLiteral("Cuidado esta opção ira excluir o Telefone da Agenda !.\r\n"
                                            "Deseja excluir este Telefone?");
    if (platform::perguntaSimNao(this, pergunta, tituloFrmagenda())) {
        // Only the contact shown is deleted: a proposed code, or one that names
        // no loaded contact, deletes nothing.
        if (!m_codigoCarregado.isEmpty() && m_codigoCarregado == codigo)
            core::ExecutaDelete(TABELA_FRMAGENDA, QStringLiteral("CODCO = ?"), {codigo});
        // Emptying the grid matters when the only contact was deleted: CARREGA_NO_GRID then finds
        // no rows and returns early, and the deleted one would stay listed.
        CONFCONT();
        LIMPGRUP2();
    }
    // Runs after a No as well, so the list is refreshed while the boxes keep their contents.
    CARREGA_NO_GRID();
}

void FrmAgenda::LBSAIG_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"), tituloFrmagenda()))
        close();
}

void FrmAgenda::txtCod_Enter()
{
    core::LimpaTextoCampo(m_txtCod);
    MostraContatoAgenda();
    // Moves on from whichever box has the focus. From the code box that is the name; after an
    // unknown code LIMPGRUP2 has put the focus back on the code, so the result is the same.
    focusNextChild();
}

void FrmAgenda::TXTCIDADE_Enter()
{
    // The filter leaves its result in the global TEXTO_FILTRADO, so it is read right after the
    // call, before another filter can replace it.
    core::FiltraSomenteLetras(m_TXTCIDADE->text());
    const QString filtrado = core::TEXTO_FILTRADO();
    if (filtrado != m_TXTCIDADE->text()) {
        m_TXTCIDADE->setText(filtrado);
        if (platform::perguntaSimNao(this, QStringLiteral("Deseja salvar este Registro?"), platform::programTitle(),
                                     platform::Button::No, platform::Icon::Information))
            LBINCG_Click();
    }
    // If the save went through, LIMPGRUP2 has moved the focus to the code, and this step leads to
    // the name.
    focusNextChild();
}

void FrmAgenda::pesquisaF1()
{
    // The code found is then treated as if it had been typed and confirmed with Enter.
    m_txtCod->setText(core::PesquisaAgenda());
    txtCod_Enter();
}

void FrmAgenda::GRCONTAS_DblClick()
{
    const int linha = m_GRCONTAS->Row();
    // Rejects the heading row and a current row outside the grid.
    if (linha < m_GRCONTAS->FixedRows() || linha >= m_GRCONTAS->Rows())
        return;
    // An empty name marks the blank row that CARREGA_NO_GRID keeps at the end.
    if (m_GRCONTAS->TextMatrix(linha, 1).isEmpty())
        return;
    const auto celula = [&](int coluna) { return m_GRCONTAS->TextMatrix(linha, coluna); };
    m_txtCod->setText(celula(0));
    m_txtNome->setText(celula(1));
    // Here the phones are shown under their masks, unlike in MostraContatoAgenda. In the grid the
    // cell number (3) comes before the fax (4).
    poeNaMascaraFrmagenda(m_mskTel, MASCARA_TEL_FRMAGENDA, TelefoneDaGrade(celula(2)));
    poeNaMascaraFrmagenda(m_mskCel, MASCARA_CEL, CelularDaGrade(celula(3)));
    poeNaMascaraFrmagenda(m_mskFax, MASCARA_TEL_FRMAGENDA, TelefoneDaGrade(celula(4)));
    m_txtEndereco->setText(celula(5));
    m_TXTCIDADE->setText(celula(6));
    // Makes the contact shown the loaded one. Without this a save would insert a second copy of it
    // and a delete would do nothing.
    lembraCarregado(celula(0).trimmed());
    m_txtCod->setFocus();
}

bool FrmAgenda::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress && (obj == m_txtCod || obj == m_TXTCIDADE)) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (obj == m_txtCod)
                txtCod_Enter();
            else
                TXTCIDADE_Enter();
            return true;
        }
    } else if (ev->type() == QEvent::FocusOut && (obj == m_txtEndereco || obj == m_TXTCIDADE)) {
        // On leaving the address or city, each apostrophe becomes an acute accent: D'OESTE turns
        // into D´OESTE. The event still goes on, since the box needs it to finish losing focus.
        auto* caixa = static_cast<QLineEdit*>(obj);
        if (caixa->text().contains(u'\''))
            caixa->setText(QString(caixa->text()).replace(u'\'', QChar(0x00B4)));
    } else if (ev->type() == QEvent::MouseButtonDblClick && obj == m_GRCONTAS->viewport()) {
        // The clicked row is made current first because GRCONTAS_DblClick works on Row(). A
        // negative result leaves the current row as it was.
        const int linha = m_GRCONTAS->LinhaDoClique(ev);
        if (linha >= 0)
            m_GRCONTAS->setRow(linha);
        GRCONTAS_DblClick();
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void FrmAgenda::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_F1) {
        pesquisaF1();
        return;
    }
    // Escape closes at once; the question about leaving belongs to the exit button.
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

} // namespace registers
