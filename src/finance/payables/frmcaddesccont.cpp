/*
 * Lets the user keep the list of bill descriptions in CAD_DESC, each with a type, through three
 * fields above a grid. Leaving the code box or double-clicking a grid row loads an entry, and that
 * load also records the code and the row's values in m_codigoCarregado and m_carregada. Those two
 * members decide whether saving updates the loaded row or inserts a new one. A completed save or
 * deletion ends in cmdnovo_Click, which forgets the loaded entry, proposes the next code and reads
 * the grid again.
 */
#include "frmcaddesccont.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/construtor.h"
#include "core/gravavel.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace finance::payables {
namespace {

using platform::Icon;

// Title of the questions and warnings this form shows.
const QString ATENCAO_DESCRICAO = QStringLiteral("Atenção");
// These texts are stored in DSC_TIPO as they stand and cmdSalvar_Click accepts no others, so
// changing one also affects rows already saved with it.
const QStringList TIPOS_DESCRICAO {QStringLiteral("CONT. PAGAR"), QStringLiteral("CONT. RECEBER"),
                                   QStringLiteral("AMBOS")};

core::Conexao& cxDescricao() { return core::CONEXAO_GERAL(); }

// The columns whose loaded values an edit compares with the table. Keep them in step with the
// SELECT in carregada and with the UPDATE in cmdSalvar_Click, or a change made elsewhere to a
// left-out column would go unnoticed.
const QStringList& colunasDescricao()
{
    static const QStringList c {QStringLiteral("DSC_DSC"), QStringLiteral("DSC_TIPO")};
    return c;
}

// A code of the table (a decimal column) as the form shows it: a whole number.
QString codigoDaDescricao(const QVariant& v)
{
    // Goes through double so that 12.0 becomes "12", the same text a user types. txtCod_LostFocus
    // relies on this, because it compares codes as text. A null value gives "0".
    return QString::number(qlonglong(v.toDouble()));
}

} // namespace

FrmCadDescCont::FrmCadDescCont(QWidget* parent)
    : FormularioProtegido(parent)
    , txtCod(core::nomeado(new QLineEdit, "txtCod"))
    , txtDesc(core::nomeado(new QLineEdit, "txtDesc"))
    , CMDFORM(core::CaixaDigitavel("CMDFORM"))
    , GrdFormas(core::nomeado(new core::Grade, "GrdFormas"))
    , cmdnovo(core::BotaoSemPadrao("cmdnovo", QStringLiteral("Novo")))
    , cmdSalvar(core::BotaoSemPadrao("cmdSalvar", QStringLiteral("Salvar")))
    , cmdExcluir(core::BotaoSemPadrao("cmdExcluir", QStringLiteral("Excluir")))
    , cmdSair(core::BotaoSemPadrao("cmdSair", QStringLiteral("Sair")))
{
    setObjectName(QStringLiteral("FrmCadDescCont"));
    setWindowTitle(QStringLiteral("Cadastro de Descrição de Contas"));
    CMDFORM->addItems(TIPOS_DESCRICAO);
    // Adding items to an empty combo box selects the first one, so the selection is taken off to
    // make the user choose a type.
    CMDFORM->setCurrentIndex(-1);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cód."), txtCod);
    campos->addRow(QStringLiteral("Descrição"), txtDesc);
    campos->addRow(QStringLiteral("Tipo"), CMDFORM);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {cmdnovo, cmdSalvar, cmdExcluir, cmdSair})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(GrdFormas, 1);
    raiz->addLayout(botoes);
    resize(900, 520);
    setTabOrder(txtCod, txtDesc);
    setTabOrder(txtDesc, CMDFORM);
    setTabOrder(CMDFORM, cmdSalvar);

    for (QWidget* w : std::initializer_list<QWidget*> {txtCod, txtDesc, CMDFORM}) {
        core::ComportamentoCampo::Opcoes o;
        o.cores = core::ComportamentoCampo::Cores::Nenhuma;
        // Enter is left to eventFilter, which sends it to a different place from the type box than
        // from the two text fields.
        o.enterAvanca = false;
        core::ComportamentoCampo::aplica(w, o);
    }
    core::MaiusculasAoDigitar(txtDesc);
    installEventFilter(this);
    // Has to come after the layouts are in place: they make the fields children of the form, and
    // findChildren would miss them earlier. The search is recursive, so it also reaches the line
    // edit inside the combo box.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    for (QPushButton* b : {cmdExcluir, cmdnovo, cmdSalvar})
        protege(b, QStringLiteral("CAPTION"));
    connect(cmdnovo, &QPushButton::clicked, this, &FrmCadDescCont::cmdnovo_Click);
    connect(cmdSalvar, &QPushButton::clicked, this, &FrmCadDescCont::cmdSalvar_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &FrmCadDescCont::cmdExcluir_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmCadDescCont::sair);
    connect(GrdFormas, &QTableWidget::cellDoubleClicked, this, [this] { GrdFormas_DblClick(); });
    config_grid();
}

// config_grid goes first because CarregaDescricoesCadastro only adds rows and would otherwise
// repeat those already shown.
void FrmCadDescCont::carrega()
{
    config_grid();
    CarregaDescricoesCadastro();
}

void FrmCadDescCont::config_grid()
{
    core::MontaGradeDeColunas(GrdFormas, {{u"Cód.", 800, 1}, {u"Descrição", 7300, 1}, {u"Tipo", 2500, 1}},
                              QStringLiteral("tahoma"), 11);
    // Leaves the heading row and one blank row. Loaded rows go in above the blank one, which stays
    // last; three descriptions therefore give five rows, with data in rows 1 to 3.
    GrdFormas->setRows(2);
}

void FrmCadDescCont::CarregaDescricoesCadastro()
{
    // Read descending, each inserted as the first data row: ascending on screen.
    for (core::Registros r = cxDescricao().consulta(
             QStringLiteral("SELECT DSC_COD, DSC_DSC, DSC_TIPO FROM CAD_DESC ORDER BY DSC_DSC DESC"));
         !r.eof(); r.proximo())
        GrdFormas->adicionaCelulas({codigoDaDescricao(r.campo(0)), r.texto(1), r.texto(2)}, 1);
}

// Starts a new entry, and also serves as the reset after a save or a deletion and when the code
// box is left empty.
void FrmCadDescCont::cmdnovo_Click()
{
    txtCod->clear();
    txtDesc->clear();
    CMDFORM->setCurrentIndex(-1);
    CMDFORM->setEditText(QString());
    m_codigoCarregado.clear();
    m_carregada = {};
    // The proposed code is the highest one plus one: 41 gives 42, and an empty table, where MAX is
    // null and reads as 0, gives 1. It is only shown, since the INSERT in cmdSalvar_Click does not
    // send a code.
    const core::Registros r = cxDescricao().consulta(QStringLiteral("SELECT MAX(DSC_COD) FROM CAD_DESC"));
    txtCod->setText(QString::number(qlonglong(r.campo(0).toDouble()) + 1));
    config_grid();
    CarregaDescricoesCadastro();
    txtDesc->setFocus();
}

// Marks the code as loaded and keeps the row's current values for the comparison made when saving.
// If the row is no longer in the table both members are emptied, so a save then inserts instead of
// updating.
void FrmCadDescCont::carregada(const QString& codigo)
{
    const core::Registros r = cxDescricao().consulta(
        QStringLiteral("SELECT DSC_DSC, DSC_TIPO FROM CAD_DESC WHERE DSC_COD = ?"), {codigo});
    m_codigoCarregado = r.eof() ? QString() : codigo;
    m_carregada = r.eof() ? core::LinhaCarregada {} : core::ValoresDaLinha(r, colunasDescricao());
}

// Runs when the focus leaves the code box, called from eventFilter, and looks the typed code up in
// the grid rather than in the table.
void FrmCadDescCont::txtCod_LostFocus()
{
    const QString codigo = txtCod->text().trimmed();
    if (codigo.isEmpty())
        return cmdnovo_Click();
    // Passing through the box without changing the code must not reload the entry, or a
    // description being edited would be overwritten.
    if (codigo == m_codigoCarregado)
        return;
    // Row 0 is the heading and the last row is the blank one, so the data ends at Rows() - 2.
    for (int linha = 1; linha <= GrdFormas->Rows() - 2; ++linha) {
        if (GrdFormas->TextMatrix(linha, 0) == codigo) {
            txtCod->setText(codigo);
            txtDesc->setText(GrdFormas->TextMatrix(linha, 1));
            carregada(codigo);
            return;
        }
    }
    // An unknown code counts as a new entry. Forgetting the loaded code keeps a later save from
    // updating the entry that was loaded before.
    txtDesc->clear();
    m_codigoCarregado.clear();
    m_carregada = {};
}

void FrmCadDescCont::GrdFormas_DblClick()
{
    const int linha = GrdFormas->Row();
    if (!GrdFormas->LinhaDeDados(linha))
        return;
    const QString codigo = GrdFormas->TextMatrix(linha, 0);
    txtCod->setText(codigo);
    txtDesc->setText(GrdFormas->TextMatrix(linha, 1));
    // setEditText changes the text without moving the selected index. That is enough, because
    // saving reads currentText.
    CMDFORM->setEditText(GrdFormas->TextMatrix(linha, 2));
    carregada(codigo);
}

// Asks first, then checks code, description and type in that order; the first check that fails
// warns, puts the focus on its field and ends the save.
void FrmCadDescCont::cmdSalvar_Click()
{
    // 1.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja salvar esse registro?"), ATENCAO_DESCRICAO)) {
        txtDesc->setFocus();
        return;
    }
    const auto falha = [this](const QString& texto, QWidget* campo) {
        platform::aviso(this, texto, Icon::Critical, ATENCAO_DESCRICAO);
        campo->setFocus();
    };
    // 2. to 4.
    const QString codigo = txtCod->text().trimmed();
    if (codigo.isEmpty())
        return falha(QStringLiteral("Favor digitar o código"), txtCod);
    if (txtDesc->text().trimmed().isEmpty())
        return falha(QStringLiteral("Favor digitar descrição"), txtDesc);
    // The box is editable, so this may be any typed text. The match is exact: "AMBOS" passes and
    // "ambos" does not.
    const QString tipo = CMDFORM->currentText();
    if (!TIPOS_DESCRICAO.contains(tipo))
        return falha(QStringLiteral("Favor selecionar o tipo da descrição"), CMDFORM);
    // 5. A new description takes the table's next number; an edit changes the
    // row it loaded, unless another workstation changed it since.
    const QString descricao = core::semAspas(txtDesc->text().trimmed());
    // Both conditions matter: a code typed over the loaded one no longer matches it, and the save
    // is then an insert.
    const bool edicao = !m_codigoCarregado.isEmpty() && m_codigoCarregado == codigo;
    // When the write does not go through, the method returns with the fields and the loaded values
    // untouched, so the user can correct them and save again.
    if (!core::ExecutaGravacao(this, [&] {
            core::VerificaValorGravavel(QStringLiteral("CAD_DESC"), QStringLiteral("DSC_DSC"), descricao,
                                        QStringLiteral("Descrição"));
            if (edicao)
                core::GravaEdicao(cxDescricao(), QStringLiteral("CAD_DESC"), m_carregada, QStringLiteral("DSC_COD = ?"),
                                  {codigo}, [&] {
                                      cxDescricao().executa(
                                          QStringLiteral("UPDATE CAD_DESC SET DSC_DSC = ?, DSC_TIPO = ? WHERE DSC_COD = ?"),
                                          {descricao, tipo, codigo});
                                  });
            else
                cxDescricao().executa(QStringLiteral("INSERT INTO CAD_DESC (DSC_DSC, DSC_TIPO) VALUES (?, ?)"),
                                      {descricao, tipo});
        }))
        return;
    // 6.
    cmdnovo_Click();
}

void FrmCadDescCont::cmdExcluir_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja excluir permanentemente esse registro?"),
                                  ATENCAO_DESCRICAO))
        return;
    const QString codigo = txtCod->text().trimmed();
    if (!core::ExecutaGravacao(this, [&] {
            // DSC_COD is a numeric column, so the DELETE runs only when the typed text is a
            // number.
            if (core::Decimal::ehNumero(codigo))
                cxDescricao().executa(QStringLiteral("DELETE FROM CAD_DESC WHERE DSC_COD = ?"), {codigo});
        }))
        return;
    cmdnovo_Click();
}

void FrmCadDescCont::sair()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair desse formulario?"), ATENCAO_DESCRICAO))
        done(QDialog::Rejected);
}

void FrmCadDescCont::reject()
{
    // Esc and the window's close button ask as "Sair" does.
    if (m_saindo)
        return;
    // While the question is open another Esc or close request can arrive; the flag makes that
    // second call return at once instead of asking twice.
    m_saindo = true;
    sair();
    m_saindo = false;
}

// Handles Enter and the loss of focus for the form's widgets. The window test leaves out children
// that open as windows of their own.
bool FrmCadDescCont::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    if (w && w->window() == this) {
        // Key presses in an editable combo box arrive at its inner line edit, so they are credited
        // to the box itself before the comparisons below.
        if (auto* caixa = qobject_cast<QComboBox*>(w->parentWidget()); caixa && caixa->lineEdit() == w)
            objeto = caixa;
        if (evento->type() == QEvent::KeyPress && core::EhEnter(static_cast<QKeyEvent*>(evento))) {
            // Enter moves on from the code and the description, and from the
            // type to "Salvar".
            if (objeto == CMDFORM) {
                cmdSalvar->setFocus();
                return true;
            }
            if (objeto == txtCod || objeto == txtDesc) {
                core::FocaProximoCampo(static_cast<QWidget*>(objeto));
                return true;
            }
        }
        if (evento->type() == QEvent::FocusOut && objeto == txtCod) {
            const auto* f = static_cast<QFocusEvent*>(evento);
            // Switching to another window, or a focus change that paraUmaLista recognises, does
            // not count as leaving the code, so no lookup or reset happens then.
            if (f->reason() != Qt::ActiveWindowFocusReason && !core::paraUmaLista(f))
                txtCod_LostFocus();
        }
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

} // namespace finance::payables
