/*
 * Runs the form for employee warnings: a typed or searched employee code brings up the name, and
 * the buttons record and print a warning, reprint one by number or list the employee's warnings.
 * The printing handlers read the code box again on every click instead of relying on the name
 * shown, so they work without a lookup before them. Reports come from a query passed straight to a
 * Relatorio builder and previewed. Enter is handled in eventFilter, F5 and Escape in
 * keyPressEvent, and both the typed code and the search end in mostraFuncionario.
 */
#include "frmadvetencia.h"

#include "advertencias.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "widgets/camposformulario.h"
#include "widgets/frmpesquisa.h"
#include "core/globais.h"
#include "core/gravacao.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace registers {
namespace {

using core::nomeado;

core::Conexao& cxAdvetencia() { return core::CONEXAO_GERAL(); }

} // namespace

FrmAdvetencia::FrmAdvetencia(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtCod(nomeado(new QLineEdit, "txtCod"))
    , m_TXTNOMFU(nomeado(new QLineEdit, "TXTNOMFU"))
    , m_txtCid(nomeado(new QLineEdit, "txtCid"))
    , m_TxtObs(nomeado(new QLineEdit, "TxtObs"))
    , m_txtNadv(nomeado(new QLineEdit, "txtNadv"))
    , m_btnImpr(nomeado(new QPushButton, "btnImpr"))
    , m_btnImpAdv(nomeado(new QPushButton, "btnImpAdv"))
    , m_btnlistagem(nomeado(new QPushButton, "btnlistagem"))
    , m_BtnExit(nomeado(new QPushButton, "BtnExit"))
{
    setObjectName(QStringLiteral("FrmAdvetencia"));
    setWindowTitle(QStringLiteral("Formulário Advertência"));

    m_txtCod->setMaxLength(5);
    schema::LimitaLargura(m_txtCid, QStringLiteral("ADVERTENCIA"), QStringLiteral("ADV_CID"));
    schema::LimitaLargura(m_TxtObs, QStringLiteral("ADVERTENCIA"), QStringLiteral("ADV_DSC"));
    // Eighteen digits always fit a qlonglong, whose largest value has nineteen
    // (9223372036854775807), so a full box cannot overflow.
    m_txtNadv->setMaxLength(18);
    // The name is output only: it is filled by mostraFuncionario, and without a focus policy the
    // box stays out of the Tab path.
    m_TXTNOMFU->setReadOnly(true);
    m_TXTNOMFU->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit* c : {m_txtCod, m_txtCid, m_TxtObs, m_txtNadv}) {
        core::ComportamentoCampo::Opcoes opcoes;
        // Enter is left to this form's eventFilter, which must look the employee up before the
        // focus moves on.
        opcoes.enterAvanca = false;
        core::ComportamentoCampo::aplica(c, opcoes);
        c->installEventFilter(this);
    }

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Código")), 0, 0);
    grade->addWidget(m_txtCod, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Nome")), 0, 2);
    grade->addWidget(m_TXTNOMFU, 0, 3);
    grade->addWidget(new QLabel(QStringLiteral("Cidade")), 1, 0);
    grade->addWidget(m_txtCid, 1, 1, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Observação")), 2, 0);
    grade->addWidget(m_TxtObs, 2, 1, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Nº Adv.")), 3, 0);
    grade->addWidget(m_txtNadv, 3, 1);
    grade->addWidget(nomeado(new QLabel(QStringLiteral("F5 - Pesquisa Funcionários")), "lblF5"), 3, 3);

    struct Botao {
        QPushButton* botao;
        QStyle::StandardPixmap figura;
        const char16_t* dica;
        void (FrmAdvetencia::*acao)();
    };
    // Each row ties a button to its icon, hint and handler, so the loop below wires them all
    // alike; a new button also needs its member created in the initializer list.
    const Botao botoes[] = {
        {m_btnImpr, QStyle::SP_FileDialogNewFolder, u"Imprimir nova advertência", &FrmAdvetencia::btnImpr_Click},
        {m_btnImpAdv, QStyle::SP_BrowserReload, u"Reimprimir advertência", &FrmAdvetencia::btnImpAdv_Click},
        {m_btnlistagem, QStyle::SP_FileDialogDetailedView, u"Listagem de advertências",
         &FrmAdvetencia::btnlistagem_Click},
        {m_BtnExit, QStyle::SP_DialogCloseButton, u"Sair", &FrmAdvetencia::BtnExit_Click},
    };
    auto* linha = new QHBoxLayout;
    for (const Botao& b : botoes) {
        b.botao->setIcon(style()->standardIcon(b.figura));
        b.botao->setToolTip(QString::fromUtf16(b.dica));
        // In a QDialog an auto-default button is pressed by Enter, which could start a print while
        // the operator is still typing.
        b.botao->setAutoDefault(false);
        connect(b.botao, &QPushButton::clicked, this, b.acao);
        linha->addWidget(b.botao);
    }
    protege(m_btnImpAdv, QStringLiteral("TOOLTIPTEXT"));
    protege(m_btnlistagem, QStringLiteral("TOOLTIPTEXT"));
    protege(m_btnImpr, QStringLiteral("TOOLTIPTEXT"));

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(grade);
    raiz->addLayout(linha);
    setTabOrder(m_txtCod, m_txtCid);
    setTabOrder(m_txtCid, m_TxtObs);
    setTabOrder(m_TxtObs, m_txtNadv);
}

void FrmAdvetencia::carrega() { core::TituloComEmpresa(this); }

void FrmAdvetencia::MOSTRA_FUNC() { mostraFuncionario(true); }

// Looks the code up and shows the name. podePesquisar breaks a loop: an unknown code opens the
// search, and the search comes back here with false, so a second miss simply returns.
void FrmAdvetencia::mostraFuncionario(bool podePesquisar)
{
    const QString codigo = m_txtCod->text().trimmed();
    if (codigo.isEmpty())
        return;
    // When the text is not an integer no query runs and r stays as built; the eof test below then
    // handles it like a code that was not found.
    core::Registros r;
    if (core::InteiroDigitado(codigo))
        r = cxAdvetencia().consulta(QStringLiteral("SELECT FUNOM, FUSTATUS FROM FUNCIONARIOS WHERE FUCOD = ?"), {codigo});
    if (r.eof()) {
        if (podePesquisar)
            pesquisaF5();
        return;
    }
    if (r.texto(QStringLiteral("FUSTATUS")) == u"I") {
        // Answering No leaves before the name is set. On Yes the name still comes from the row
        // already read, since the update touches FUSTATUS alone.
        if (!platform::perguntaSimNao(this, QStringLiteral("Este funcionário foi excluido.\r\nDeseja ativar novamente?"),
                                      QStringLiteral("Atenção aviso de funcionário inativo")))
            return;
        // Answered Yes: the employee is active again, as his register does on loading him.
        cxAdvetencia().executa(QStringLiteral("UPDATE FUNCIONARIOS SET FUSTATUS = 'A' WHERE FUCOD = ?"), {codigo});
    }
    m_TXTNOMFU->setText(r.texto(QStringLiteral("FUNOM")));
}

void FrmAdvetencia::pesquisaF5()
{
    // The search takes its starting text from this global, so it has to be set before the call.
    core::PESQUISA_INICIAL() = m_txtCod->text();
    const QString codigo = core::PesquisaDetalhada(
        QStringLiteral("FUCOD"), QStringLiteral("funcionarios"), QStringLiteral("Pesquisa de funcionarios"),
        QStringLiteral("FUNOM"), QStringLiteral("FUCID"), QStringLiteral("FUEND"), QStringLiteral("FUTEL"),
        QStringLiteral("FUEMP"), QString());
    // The result replaces whatever was typed. If it is empty, mostraFuncionario returns at once.
    m_txtCod->setText(codigo.trimmed());
    // What the search gives is shown once; a code it does not know opens no second search.
    mostraFuncionario(false);
}

void FrmAdvetencia::btnImpr_Click()
{
    const std::optional<qlonglong> codigo = core::InteiroDigitado(m_txtCod->text());
    const QString faltas = m_TxtObs->text().trimmed();
    const QString cidade = m_txtCid->text().trimmed();
    // A missing code, note or city ends the click silently, before anything is read or written.
    if (!codigo || faltas.isEmpty() || cidade.isEmpty())
        return;
    // A warning names an employee of the register; none is recorded for a code that names nobody.
    if (cxAdvetencia().consulta(QStringLiteral("SELECT 1 FROM FUNCIONARIOS WHERE FUCOD = ?"), {*codigo}).vazio()) {
        platform::aviso(this, QStringLiteral("Não há informações para este solicitado."), platform::Icon::Information,
                        QStringLiteral("Aviso.."));
        return;
    }
    qint64 numero = 0;
    // The lambda hands the new warning's number out through the captured variable. It is used only
    // when ExecutaGravacao reports success, so no letter is printed for a warning that was not
    // recorded.
    if (!core::ExecutaGravacao(this, [&] { numero = GravaAdvertencia(*codigo, faltas, cidade); }))
        return;
    RelatorioAdvertencia(ConsultaAdvertencia(numero)).visualiza(this);
}

void FrmAdvetencia::btnImpAdv_Click()
{
    const std::optional<qlonglong> codigo = core::InteiroDigitado(m_txtCod->text());
    const std::optional<qlonglong> numero = core::InteiroDigitado(m_txtNadv->text());
    if (!codigo || !numero)
        return;
    // A reprint needs both the warning number and the employee code; the letter after a new
    // warning is fetched by number alone.
    RelatorioAdvertencia(ConsultaAdvertencia(*numero, *codigo)).visualiza(this);
}

void FrmAdvetencia::btnlistagem_Click()
{
    const std::optional<qlonglong> codigo = core::InteiroDigitado(m_txtCod->text());
    if (!codigo)
        return;
    RelatorioListagemAdvertencias(ConsultaAdvertenciasDoFuncionario(*codigo)).visualiza(this);
}

void FrmAdvetencia::BtnExit_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"),
                                 QStringLiteral("Atenção...!")))
        close();
}

// Enter in the code box looks the employee up and goes to the city; Enter in the city goes to the
// note. Those keys are consumed by returning true, while other events go on to the base class.
bool FrmAdvetencia::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (obj == m_txtCod) {
                MOSTRA_FUNC();
                // The focus moves on whatever the lookup gave, also after a search or a refused
                // reactivation.
                m_txtCid->setFocus();
                return true;
            }
            if (obj == m_txtCid) {
                m_TxtObs->setFocus();
                return true;
            }
        }
    } else if (ev->type() == QEvent::FocusIn && obj == m_txtNadv) {
        // Selecting the old number lets the next one typed replace it. The event is not consumed,
        // because the box itself still has to process its focus.
        m_txtNadv->selectAll();
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void FrmAdvetencia::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_F5) {
        pesquisaF5();
        return;
    }
    // Escape takes the same path as the exit button, so it asks first. Passed on to a QDialog, the
    // key would close the form without the question.
    if (ev->key() == Qt::Key_Escape) {
        BtnExit_Click();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

} // namespace registers
