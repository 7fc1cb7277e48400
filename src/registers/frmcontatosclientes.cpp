/*
 * Lets the operator list, add, change and delete the contacts of one client, kept in CONTATOS_CLI
 * and identified by client plus contact code. The client has to be known before anything is read,
 * since it filters the queries, so the load step settles it first and then fills the grid. A
 * contact reaches the boxes by a double click on the grid or by Enter on a typed code, and both
 * end in the same lookup. The code that the new-contact button proposes is remembered until the
 * boxes are cleared, and saving uses that memory to choose between insert and update. Saves run
 * inside one transaction, while messages to the operator wait until it is over.
 */
#include "frmcontatosclientes.h"

#include "novocodigo.h"
#include "operadoras.h"

#include "core/filtros.h"
#include "widgets/campos.h"
#include "core/celular.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QComboBox>
#include <QEvent>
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

// The queries and the transaction of this form share this connection, so the reads made while
// saving belong to the same transaction as the write.
core::Conexao& cxContatosclientes() { return core::CONEXAO_GERAL(); }

QString atencaoContatosclientes() { return QStringLiteral("Atenção"); }

const QString kMascaraTelefoneContatosclientes = QStringLiteral("(##)####-####");
// Limit of contacts per client, tested with >= before an insert: with 7 stored an eighth goes in,
// with 8 the next is refused. The warning texts spell out the 8 themselves, so they have to change
// along with it.
constexpr int kMaximo = 8;


} // namespace

// Builds the widgets, caps the text lengths by the widths of the table's columns and wires the
// events. The order matters in places: the combo becomes editable before its line edit is used,
// and the code and email boxes get their own Enter handling instead of the common one.
frmcontatosclientes::frmcontatosclientes(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtcodigo(nomeado(new QLineEdit, "txtcodigo"))
    , m_txtnome(nomeado(new QLineEdit, "txtnome"))
    , m_txtdepartamento(nomeado(new QLineEdit, "txtdepartamento"))
    , m_TxtTelefone(nomeado(new core::MascaraEdit(kMascaraTelefoneContatosclientes), "TxtTelefone"))
    , m_txtcelular(nomeado(new core::MascaraEdit(QString::fromUtf16(core::MascaraCelular)), "txtcelular"))
    , m_CMDOPERADORA(nomeado(new QComboBox, "CMDOPERADORA"))
    , m_txtemail(nomeado(new QLineEdit, "txtemail"))
    , m_gridcontatos(nomeado(new core::Grade, "gridcontatos"))
    , m_cmdnovo(nomeado(new QPushButton(QStringLiteral("NOVO")), "cmdnovo"))
    , m_cmdsalvar(nomeado(new QPushButton(QStringLiteral("SALVAR")), "cmdsalvar"))
    , m_cmdexcluir(nomeado(new QPushButton(QStringLiteral("EXCLUIR")), "cmdexcluir"))
    , m_cmdsair(nomeado(new QPushButton(QStringLiteral("SAIR")), "cmdsair"))
{
    setObjectName(QStringLiteral("frmcontatosclientes"));
    setWindowTitle(QStringLiteral("CONTATOS DO CLIENTE"));
    // Without this lineEdit() would be null, the width limit below would be skipped and
    // setEditText would have nothing to write to.
    m_CMDOPERADORA->setEditable(true);

    auto* campos = new QGridLayout;
    const struct { const char* rotulo; QWidget* campo; } lista[] = {
        {"Código", m_txtcodigo},   {"Nome", m_txtnome},       {"Departamento", m_txtdepartamento},
        {"Telefone", m_TxtTelefone}, {"Celular", m_txtcelular}, {"Operadora", m_CMDOPERADORA},
        {"Email", m_txtemail},
    };
    int i = 0;
    for (const auto& c : lista) {
        campos->addWidget(new QLabel(QString::fromUtf8(c.rotulo)), i, 0);
        campos->addWidget(c.campo, i, 1);
        ++i;
    }
    auto* botoes = new QHBoxLayout;
    // In a dialog an auto-default button is pressed by Enter typed in another field; here Enter is
    // meant for moving between fields and loading a contact.
    for (QPushButton* b : {m_cmdnovo, m_cmdsalvar, m_cmdexcluir, m_cmdsair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addLayout(botoes);
    raiz->addWidget(m_gridcontatos);

    const struct { QLineEdit* caixa; const char* coluna; } larguras[] = {
        {m_txtcodigo, "cont_codigo"}, {m_txtnome, "cont_nome"}, {m_txtdepartamento, "cont_depto"},
        {m_txtemail, "cont_email"},
    };
    for (const auto& l : larguras)
        schema::LimitaLargura(l.caixa, QStringLiteral("CONTATOS_CLI"), QString::fromLatin1(l.coluna));
    if (m_CMDOPERADORA->lineEdit())
        schema::LimitaLargura(m_CMDOPERADORA->lineEdit(), QStringLiteral("CONTATOS_CLI"),
                              QStringLiteral("cont_operadora"));

    core::ComportamentoCampo::Opcoes avanca;
    for (QWidget* c : {static_cast<QWidget*>(m_txtnome), static_cast<QWidget*>(m_txtdepartamento),
                       static_cast<QWidget*>(m_TxtTelefone), static_cast<QWidget*>(m_txtcelular),
                       static_cast<QWidget*>(m_CMDOPERADORA)})
        core::ComportamentoCampo::aplica(c, avanca);
    // Enter does not simply advance from these two boxes: eventFilter loads the contact from the
    // code box and jumps to the save button from the email box.
    core::ComportamentoCampo::Opcoes proprio;
    proprio.enterAvanca = false;
    core::ComportamentoCampo::aplica(m_txtcodigo, proprio);
    core::ComportamentoCampo::aplica(m_txtemail, proprio);
    m_txtcodigo->installEventFilter(this);
    m_txtemail->installEventFilter(this);
    m_operadoras = ComboOperadora::aplica(m_CMDOPERADORA);

    // The signal counts rows without the fixed ones while the handler expects them included, so
    // with one header row the signal's row 0 becomes row 1.
    connect(m_gridcontatos, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int) { gridcontatos_DblClick(r + m_gridcontatos->FixedRows()); });
    connect(m_cmdnovo, &QPushButton::clicked, this, &frmcontatosclientes::cmdnovo_Click);
    connect(m_cmdsalvar, &QPushButton::clicked, this, &frmcontatosclientes::cmdsalvar_Click);
    connect(m_cmdexcluir, &QPushButton::clicked, this, &frmcontatosclientes::cmdexcluir_Click);
    connect(m_cmdsair, &QPushButton::clicked, this, &frmcontatosclientes::cmdsair_Click);
}

// A client already set in the member wins; the property of the same name is read only when the
// member is empty. Trimming comes before CarregaGrid because the value is compared with cont_cli
// in the queries.
void frmcontatosclientes::carrega()
{
    if (cliente.isEmpty() && property("cliente").isValid())
        cliente = property("cliente").toString();
    cliente = cliente.trimmed();
    LimpaCampos();
    m_operadoras->preenche();
    CarregaGrid();
}

// Rereads the grid when the window becomes active again, which shows contacts changed elsewhere
// meanwhile. The carregado() test keeps this from running before the form has loaded, and the
// boxes being edited are left alone.
void frmcontatosclientes::changeEvent(QEvent* ev)
{
    FormularioProtegido::changeEvent(ev);
    if (ev->type() == QEvent::ActivationChange && isActiveWindow() && carregado())
        CarregaGrid();
}

// Also forgets the proposed code, so a caller that needs it must save it before or set it after
// this call.
void frmcontatosclientes::LimpaCampos()
{
    for (QLineEdit* c : {m_txtcodigo, m_txtnome, m_txtdepartamento, m_txtemail})
        c->clear();
    m_TxtTelefone->setText(QString());
    m_txtcelular->setText(QString());
    m_CMDOPERADORA->setEditText(QString());
    m_proposto.clear();
}

// Rebuilds the grid from nothing: the header, one blank row and then a row for each contact of the
// client. The blank row is why gridcontatos_DblClick treats a single non-fixed row as an empty
// list.
void frmcontatosclientes::CarregaGrid()
{
    m_gridcontatos->Clear();
    m_gridcontatos->setRows(2);
    m_gridcontatos->setCols(6);
    m_gridcontatos->setFont(QFont(QStringLiteral("TAHOMA"), 10));
    const QStringList titulos {QStringLiteral("Cod"),      QStringLiteral("Nome"),    QStringLiteral("Departamento"),
                               QStringLiteral("Telefone"), QStringLiteral("Celular"), QStringLiteral("Email")};
    const int larguras[] = {500, 3000, 2000, 1200, 1200, 3000};
    for (int c = 0; c < 6; ++c) {
        m_gridcontatos->setTextMatrix(0, c, titulos[c]);
        m_gridcontatos->setColWidth(c, larguras[c]);
        m_gridcontatos->setColAlignment(c, 1);
    }
    // The cast orders codes by value, so 10 ranks above 9, which a text comparison would reverse;
    // the second key settles codes of equal value such as 07 and 7.
    core::Registros r = cxContatosclientes().consulta(
        QStringLiteral("SELECT cont_codigo, cont_nome, cont_depto, cont_tel, cont_cel, cont_email FROM CONTATOS_CLI "
                       "WHERE cont_cli = ? ORDER BY CAST(cont_codigo AS UNSIGNED) DESC, cont_codigo DESC"),
        {cliente});
    for (; !r.eof(); r.proximo())
        m_gridcontatos->adicionaCelulas({r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4), r.texto(5)}, 1);
}

int frmcontatosclientes::contaContatos()
{
    return cxContatosclientes().consulta(QStringLiteral("SELECT COUNT(*) FROM CONTATOS_CLI WHERE cont_cli = ?"), {cliente})
        .campo(0)
        .toInt();
}

// Proposes the client's highest code plus one: codes 1, 2 and 5 give 6, and a client without
// contacts gets 1 through the COALESCE. Nothing is reserved in the table, so the number may be
// taken before the save, which cmdsalvar_Click handles.
void frmcontatosclientes::cmdnovo_Click()
{
    if (contaContatos() >= kMaximo) {
        platform::aviso(this, QStringLiteral("O maximo de contatos é 8, impossivel cadastrar um novo"),
                        Icon::Critical, atencaoContatosclientes());
        LimpaCampos();
        CarregaGrid();
        return;
    }
    LimpaCampos();
    const qint64 maior = cxContatosclientes().consulta(QStringLiteral("SELECT COALESCE(MAX(CAST(cont_codigo AS SIGNED)), 0) "
                                                      "FROM CONTATOS_CLI WHERE cont_cli = ?"),
                                       {cliente})
                             .texto(0)
                             .toLongLong();
    m_txtcodigo->setText(QString::number(maior + 1));
    // Set after LimpaCampos, which empties it, and read back from the box so that it equals what
    // the save will find there.
    m_proposto = m_txtcodigo->text();
    m_txtcodigo->setFocus();
    CarregaGrid();
}

// Fills the boxes from the contact whose code is typed. When it is found, m_proposto stays empty,
// so a later save updates that contact even if its number had been proposed as new; when it is
// not, the code stays and the other boxes are blank.
void frmcontatosclientes::CarregaContato()
{
    // Both values are copied first because LimpaCampos below wipes the box and the proposed code.
    const QString codigo = m_txtcodigo->text().trimmed();
    const QString proposto = m_proposto;
    const core::Registros r = cxContatosclientes().consulta(
        QStringLiteral("SELECT cont_nome, cont_depto, cont_tel, cont_codigo, cont_email, cont_operadora, cont_cel "
                       "FROM CONTATOS_CLI WHERE cont_cli = ? AND cont_codigo = ?"),
        {cliente, codigo});
    LimpaCampos();
    m_txtcodigo->setText(codigo);
    if (r.eof()) {
        // The number "NOVO" proposed stays a new contact.
        if (codigo == proposto)
            m_proposto = proposto;
        return;
    }
    m_txtnome->setText(r.texto(0));
    m_txtdepartamento->setText(r.texto(1));
    m_TxtTelefone->setText(QString());
    // An exception while filling the masked box leaves only that box blank, and the rest of the
    // contact still loads. The mobile number below is treated the same way.
    try {
        m_TxtTelefone->setText(r.texto(2));
    } catch (const std::exception&) {
        m_TxtTelefone->setText(QString());
    }
    m_txtcodigo->setText(r.texto(3));
    m_txtemail->setText(r.texto(4));
    m_CMDOPERADORA->setEditText(r.texto(5));
    try {
        m_txtcelular->setText(r.campo(6).isNull() ? QString() : core::CelularParaExibir(r.texto(6)));
    } catch (const std::exception&) {
        m_txtcelular->setText(QString());
    }
}

// Takes a row number that counts the header. With one fixed row, a grid of 2 rows holds just the
// blank one, so 2 - 1 = 1 and the click is ignored, as are clicks on the header or past the end.
void frmcontatosclientes::gridcontatos_DblClick(int linha)
{
    if (m_gridcontatos->Rows() - m_gridcontatos->FixedRows() <= 1 || linha < m_gridcontatos->FixedRows()
        || linha >= m_gridcontatos->Rows())
        return;
    m_txtcodigo->setText(m_gridcontatos->TextMatrix(linha, 0));
    CarregaContato();
}

// Updates the contact when the typed code exists and was not proposed as new; otherwise inserts
// it, under another number if the typed one is taken. On failure the boxes keep their contents, so
// the operator can try again.
void frmcontatosclientes::cmdsalvar_Click()
{
    const QString digitado = m_txtcodigo->text().trimmed();
    // The second test refuses 0 and also a run of digits too long for 64 bits, for which
    // toLongLong returns 0.
    if (!core::SoDigitos(digitado) || digitado.toLongLong() < 1) {
        platform::aviso(this, QStringLiteral("Informe o código do contato em números (1 em diante), verifique."),
                        Icon::Critical, atencaoContatosclientes());
        m_txtcodigo->setFocus();
        return;
    }
    // Both results are set inside the transaction and read after it, so no message box holds its
    // locks open. Starting gravado at the typed code means an update never reports a changed
    // number.
    bool cheio = false;
    QString gravado = digitado;
    const bool ok = core::ExecutaGravacao(this, [&] {
        core::Transacao t(cxContatosclientes());
        const bool existe = !cxContatosclientes().consulta(QStringLiteral("SELECT 1 FROM CONTATOS_CLI WHERE cont_cli = ? AND "
                                                          "cont_codigo = ? FOR UPDATE"),
                                           {cliente, digitado})
                                 .eof();
        // A number "NOVO" proposed is a new contact even when another
        // workstation took it meanwhile: that contact is never overwritten.
        const bool novo = !existe || digitado == m_proposto;
        // Clears the shared list of column values before filling it, so a second call with another
        // code does not pile up on the first.
        auto grava = [&](const QString& codigo) {
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("cont_nome"), m_txtnome->text(), QStringLiteral("Nome"));
            core::AdicionaCampoValor(QStringLiteral("cont_depto"), m_txtdepartamento->text(),
                                     QStringLiteral("Departamento"));
            core::AdicionaCampoValor(QStringLiteral("cont_tel"), m_TxtTelefone->text(), QStringLiteral("Telefone"));
            core::AdicionaCampoValor(QStringLiteral("cont_cel"), m_txtcelular->text(), QStringLiteral("Celular"));
            core::AdicionaCampoValor(QStringLiteral("cont_operadora"), m_CMDOPERADORA->currentText(),
                                     QStringLiteral("Operadora"));
            core::AdicionaCampoValor(QStringLiteral("cont_codigo"), codigo, QStringLiteral("Código"));
            core::AdicionaCampoValor(QStringLiteral("cont_email"), m_txtemail->text(), QStringLiteral("Email"));
            core::AdicionaCampoValor(QStringLiteral("cont_cli"), cliente);
        };
        if (!novo) {
            grava(digitado);
            core::ExecutaUpdate(QStringLiteral("CONTATOS_CLI"), QStringLiteral("cont_cli = ? AND cont_codigo = ?"),
                                {cliente, digitado});
            t.commit();
            return;
        }
        gravado = core::GravaComNovoCodigo(
            cxContatosclientes(), QStringLiteral("CONTATOS_CLI"), QStringLiteral("cont_codigo"),
            [&](const QString& codigo) {
                // Counted again here because contacts may have been added since the new-contact
                // button was pressed, and a code typed by hand never went through that check.
                // Returning early leaves nothing inserted, and the flag carries the refusal out.
                if (contaContatos() >= kMaximo) {
                    cheio = true;
                    return;
                }
                grava(codigo);
                core::ExecutaInsert(QStringLiteral("CONTATOS_CLI"));
            },
            [&](core::Conexao& c, bool leituraAtual) {
                // FOR UPDATE makes the read see the latest committed rows and lock them, rather
                // than the transaction's earlier snapshot.
                const QString trava = leituraAtual ? QStringLiteral(" FOR UPDATE") : QString();
                const bool tomado = !c.consulta(QStringLiteral("SELECT 1 FROM CONTATOS_CLI WHERE cont_cli = ? AND "
                                                               "cont_codigo = ?")
                                                    + trava,
                                                {cliente, digitado})
                                         .eof();
                // The typed code is kept while it is free. If 4 is typed but taken and the highest
                // is 6, the contact gets 7.
                if (!tomado)
                    return digitado;
                const qint64 maior =
                    c.consulta(QStringLiteral("SELECT COALESCE(MAX(CAST(cont_codigo AS SIGNED)), 0) FROM "
                                              "CONTATOS_CLI WHERE cont_cli = ?")
                                   + trava,
                               {cliente})
                        .texto(0)
                        .toLongLong();
                return QString::number(maior + 1);
            });
        t.commit();
    });
    // Runs on failure too, so values left from this save do not reach the next statement built
    // from the shared list.
    core::LimpaCamposValores();
    if (!ok)
        return;
    if (cheio) {
        platform::aviso(this, QStringLiteral("O maximo de contatos são 8, impossivel cadastrar um novo"),
                        Icon::Critical, atencaoContatosclientes());
        LimpaCampos();
        CarregaGrid();
        return;
    }
    if (gravado != digitado)
        AvisaCodigoTrocado(this, digitado, gravado);
    LimpaCampos();
    CarregaGrid();
}

// Deletes by client and code together, since codes repeat between clients. An empty code counts as
// not found without a query, and the question defaults to No.
void frmcontatosclientes::cmdexcluir_Click()
{
    const QString codigo = m_txtcodigo->text().trimmed();
    const bool existe = !codigo.isEmpty()
        && !cxContatosclientes().consulta(QStringLiteral("SELECT 1 FROM CONTATOS_CLI WHERE cont_cli = ? AND cont_codigo = ?"),
                          {cliente, codigo})
                .eof();
    if (!existe) {
        platform::aviso(this, QStringLiteral("Contato não encontrado"), Icon::Critical, atencaoContatosclientes());
        return;
    }
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja excluir esse contato ?"), atencaoContatosclientes(),
                                  platform::Button::No))
        return;
    if (!core::ExecutaGravacao(this, [&] {
            cxContatosclientes().executa(QStringLiteral("DELETE FROM CONTATOS_CLI WHERE cont_cli = ? AND cont_codigo = ?"),
                         {cliente, codigo});
        }))
        return;
    LimpaCampos();
    CarregaGrid();
}

void frmcontatosclientes::cmdsair_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair ?"), atencaoContatosclientes(), platform::Button::No))
        accept();
}

// Esc asks the same question as the exit button; returning here keeps the base class from handling
// the key in its own way.
void frmcontatosclientes::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        cmdsair_Click();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

// Handles Enter, from the main keys or the keypad, in the code and email boxes. Returning true
// consumes the key, so nothing else moves the focus afterwards; other events go on to the base
// class.
bool frmcontatosclientes::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(ev)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (obj == m_txtcodigo) {
                // The focus moves on whether or not the code was found, so an unknown code leads
                // straight to typing a new contact.
                CarregaContato();
                m_txtnome->setFocus();
                return true;
            }
            if (obj == m_txtemail) {
                m_cmdsalvar->setFocus();
                return true;
            }
        }
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

} // namespace registers
