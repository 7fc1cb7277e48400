/*
 * Identifies the operator before the main window opens. Building the window creates a first
 * account when there is none, shows the terminal and version, and may fill both boxes from a
 * quick-login file, which are then submitted once the window is shown. The button first tries
 * service words, which run a tool and end the program, and then checks number and password against
 * the database. A match fills the shared session, opens the main window and closes this one. A
 * flag tells closeEvent whether the login was completed or handed over; without it, closing the
 * window ends the program.
 */
#include "frmlogin.h"

#include "instalacao_shell.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "core/contasexcluidas.h"
#include "widgets/dimensiona.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "core/textos.h"
#include "platform/fim.h"
#include "schema/integridade.h"
#include "schema/segredosbase.h"
#include "platform/interaction.h"
#include "platform/sistema.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#ifndef KORVANTO_VERSAO
// Used when the build does not define the version.
#define KORVANTO_VERSAO "0.0.0"
#endif

namespace shell {
namespace {

using platform::Icon;

void erro(QWidget* parent, const QString& texto)
{
    platform::interaction().show(parent, {QStringLiteral("Atenção"), texto, Icon::Critical});
}

// The whole text must be a decimal number, apart from spaces around it: " 7 " gives 7, while "",
// "12a" and a value too large for 64 bits give nothing.
std::optional<qlonglong> numero(const QString& texto)
{
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

QString VersaoSistema()
{
    QStringList partes = QString::fromLatin1(KORVANTO_VERSAO).split('.');
    while (partes.size() < 3)
        partes << QStringLiteral("0");
    for (QString& p : partes)
        p = QString::number(p.toInt());
    return partes.mid(0, 3).join('.');
}

QString NormalizaOperador(const QString& texto)
{
    QString t = texto;
    t.remove('\'').remove('.');
    // Removing the dots comes first so that "1.234" is read as 1234. Text that is still not a
    // number is returned without its dots and apostrophes, which lets service words through.
    if (const auto n = numero(t))
        return QString::number(*n);
    return t;
}

QString NomeDoOperador(const QString& operador)
{
    if (operador.isEmpty())
        return {};
    const auto n = numero(operador);
    if (!n) {
        // These two service words leave the name blank, as they are not operators to be looked up;
        // other text that is not a number is shown as not registered.
        if (EhPalavraServico(chaves::PalavraIntegridade, operador)
            || EhPalavraServico(chaves::PalavraContadorChamados, operador))
            return {};
        return QStringLiteral("NÃO CADASTRADO");
    }
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT SHNOM FROM SENHA_ABERTURA WHERE SHNROPER = ?"), {*n});
    return r.eof() ? QStringLiteral("NÃO CADASTRADO") : r.texto(0);
}

FrmLogin::FrmLogin(QWidget* parent)
    : QDialog(parent)
    , m_txtShOp(new QLineEdit)
    , m_txtPass(new QLineEdit)
    , m_btnChave(new QPushButton(tr("Entrar")))
    , m_lblTerminal(new QLabel)
    , m_txtoper(new QLabel)
{
    setObjectName(QStringLiteral("FrmLogin"));
    m_txtShOp->setObjectName(QStringLiteral("txtShOp"));
    m_txtPass->setObjectName(QStringLiteral("txtPass"));
    m_txtPass->setEchoMode(QLineEdit::Password);
    m_btnChave->setObjectName(QStringLiteral("btnChave"));
    m_btnChave->setAutoDefault(false);
    m_lblTerminal->setObjectName(QStringLiteral("lblTerminal"));
    m_txtoper->setObjectName(QStringLiteral("txtoper"));

    // The boxes show an operator number or a service word, a password and the
    // operator's name whole.
    m_txtShOp->setMinimumWidth(core::LarguraParaTexto(m_txtShOp, QStringLiteral("MMMMMMMMMM")));
    m_txtPass->setMinimumWidth(core::LarguraParaTexto(m_txtPass, QString(16, QChar(0x25CF))));
    m_txtoper->setMinimumWidth(m_txtoper->fontMetrics().horizontalAdvance(QStringLiteral("NÃO CADASTRADO")));
    auto* campos = new QFormLayout;
    auto* linhaOperador = new QHBoxLayout;
    linhaOperador->addWidget(m_txtShOp);
    linhaOperador->addWidget(m_txtoper, 1);
    campos->addRow(tr("OPERADOR:"), linhaOperador);
    campos->addRow(tr("SENHA:"), m_txtPass);
    campos->addRow(tr("TERMINAL:"), m_lblTerminal);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(m_btnChave, 0, Qt::AlignRight);
    setTabOrder(m_txtShOp, m_txtPass);
    setTabOrder(m_txtPass, m_btnChave);

    m_txtShOp->installEventFilter(this);
    m_txtPass->installEventFilter(this);
    connect(m_btnChave, &QPushButton::clicked, this, &FrmLogin::btnChave_Click);
    // Loading comes last because it writes into the boxes and labels and may show messages over
    // this window. A quick login is only prepared here; ativa submits it.
    carrega();
    // The load gave the window its title.
    core::LarguraDoTitulo(this);
}

// The first account is handled before anything else, so it exists even when the terminal name
// cannot be read.
void FrmLogin::carrega()
{
    criaPrimeiroAcesso();
    QString host;
    // A value other than 0 is the error number. The return then leaves out the terminal, the
    // version, the title and the quick login.
    if (const int falha = platform::nomeHostSockets(host)) {
        platform::interaction().show(this, {QString(), QStringLiteral("Windows Sockets error ")
                                                           + QString::number(falha), Icon::Critical});
        return;
    }
    m_lblTerminal->setText(host.trimmed());
    core::sessao().VERSAO_SISTEMA = VersaoSistema();
    setWindowTitle(QStringLiteral(" Korvanto - Versão ") + core::sessao().VERSAO_SISTEMA + QStringLiteral(" - Login"));
    if (core::ini().INI_ENTRADARAPIDA == QLatin1String("S"))
        entradaRapida();
}

void FrmLogin::criaPrimeiroAcesso()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const core::Registros r = cx.consulta(QStringLiteral("SELECT COUNT(*) FROM SENHA_ABERTURA"));
    // One row of whatever status is enough to stop here; the account is created only for an empty
    // table.
    if (!r.eof() && r.campo(0).toLongLong() >= 1)
        return;
    const QString senha = SenhaPrimeiroAcesso();
    cx.executa(QStringLiteral("INSERT INTO SENHA_ABERTURA (SHCOD, SHNOM, SENHA, SHNROPER, SHLIBER, STATUS, TRAB) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {1, QStringLiteral("Administrador 1"), core::RegistroSenha(senha), 1, QStringLiteral("N"),
                QStringLiteral("ADM"), 0});
    // The table receives only what RegistroSenha makes of the password, so this message is where
    // the operator learns it.
    platform::interaction().show(this, {QStringLiteral("ATENÇÃO"),
                                        QStringLiteral("FOI CRIADA UMA CONTA PARA PRIMEIRO ACESSO, O OPERADOR É 1 E "
                                                       "A SENHA É ")
                                            + senha + QStringLiteral(" !"),
                                        Icon::Information});
}

// Entry 1 of the file is the operator and entry 2 the password. An empty entry leaves its box as
// it was.
void FrmLogin::entradaRapida()
{
    const QString arquivo = QStringLiteral("C:\\ENTRADARAPIDA.INI");
    const core::CL_DIVERSOS& cl = core::CL_DIVERSOS::instancia();
    const QString operador = cl.LER_ARQ(arquivo, 1);
    QString senha = cl.LER_ARQ(arquivo, 2);
    // A password that is not sealed is used as read. A sealed one that cannot be opened gives a
    // warning and becomes empty, so the operator is still filled in but the login waits for the
    // user.
    if (core::EhCifrado(senha)) {
        const auto aberta = core::Decifra(senha);
        if (!aberta)
            platform::interaction().show(
                this, {QStringLiteral("Atenção"),
                       tr("A senha do arquivo de entrada rápida não pôde ser lida: o arquivo está danificado ou "
                          "foi preparado em outra instalação."),
                       Icon::Warning});
        senha = aberta.value_or(QString());
    }
    if (!operador.isEmpty())
        m_txtShOp->setText(operador);
    if (!senha.isEmpty())
        m_txtPass->setText(senha);
    m_rapida = !m_txtShOp->text().isEmpty() && !m_txtPass->text().isEmpty();
}

void FrmLogin::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // Activation waits for the event loop, so that the window is already shown when focus is set
    // or a quick login is submitted.
    if (!m_ativada)
        QTimer::singleShot(0, this, &FrmLogin::ativa);
}

void FrmLogin::ativa()
{
    if (m_ativada)
        return;
    // Set before the submission below, which may show messages or open windows, so that another
    // call to ativa cannot submit again.
    m_ativada = true;
    m_txtShOp->setFocus();
    if (m_rapida)
        btnChave_Click();
}

// Focus events are only observed and go on to the box. Enter is consumed even when the box is
// empty, so it does nothing there; otherwise it moves from operator to password, or submits from
// the password.
bool FrmLogin::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::FocusIn) {
        // Delayed so that the mouse click that gave the focus does not clear the selection
        // afterwards.
        if (auto* caixa = qobject_cast<QLineEdit*>(obj))
            QTimer::singleShot(0, caixa, [caixa] { caixa->selectAll(); });
    } else if (ev->type() == QEvent::FocusOut && obj == m_txtShOp) {
        txtShOp_LostFocus();
    } else if (ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (obj == m_txtShOp && !m_txtShOp->text().isEmpty())
                m_txtPass->setFocus();
            else if (obj == m_txtPass && !m_txtPass->text().isEmpty())
                btnChave_Click();
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmLogin::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        // Escape uses close() instead of the dialog's own reject(), so that closeEvent decides
        // whether the program ends.
        close();
        return;
    }
    QDialog::keyPressEvent(ev);
}

void FrmLogin::closeEvent(QCloseEvent* ev)
{
    QDialog::closeEvent(ev);
    // A user who closes the window before logging in leaves the program; after a login or a
    // service tool, only the window goes away.
    if (!m_concluido)
        platform::encerraPrograma();
}

void FrmLogin::txtShOp_LostFocus()
{
    // The name is looked up from the text as rewritten here, so the box and the name beside it
    // refer to the same number.
    m_txtShOp->setText(NormalizaOperador(m_txtShOp->text()));
    m_txtoper->setText(NomeDoOperador(m_txtShOp->text()));
}

// The flag must be set before close(), or closeEvent would end the program before the tool opens.
// The program ends once the modal tool returns, without reaching the main window.
void FrmLogin::ferramenta(const QString& nome, const QString& titulo)
{
    m_concluido = true;   // closing the login here is not the operator leaving
    close();
    core::abreFormularioModal(nome, titulo);
    platform::encerraPrograma();
}

void FrmLogin::btnChave_Click()
{
    // Repeated here because a quick login submits without the operator box having lost the focus.
    m_txtShOp->setText(NormalizaOperador(m_txtShOp->text()));
    const QString operador = m_txtShOp->text();
    const QString senha = m_txtPass->text();

    // Service words: typed alike in both boxes.
    if (operador.compare(senha, Qt::CaseInsensitive) == 0 && !operador.isEmpty()) {
        // Service words are tried before the number check, which would reject them as invalid
        // operators.
        if (EhPalavraServico(chaves::PalavraIntegridade, operador))
            return ferramenta(QStringLiteral("FrmIntegridade"), tr("Integridade da Base de Dados"));
        if (EhPalavraServico(chaves::PalavraReparo, operador)) {
            core::executaRotina(QStringLiteral("ReparaBaseDados"), tr("Reparo da Base de Dados"), this);
            platform::encerraPrograma();
        }
        if (EhPalavraServico(chaves::PalavraContadorChamados, operador))
            return ferramenta(QStringLiteral("frmContaChamados"), tr("Contador de Chamados"));
        // This word needs the same letter case in both boxes and a single case throughout: "ABC"
        // twice qualifies, while "Abc" twice or "ABC" with "abc" does not.
        const bool uniforme = (operador == operador.toUpper() || operador == operador.toLower()) && operador == senha;
        if (uniforme && EhPalavraServico(chaves::PalavraChecagemChamados, operador))
            return ferramenta(QStringLiteral("FRMVERIFICACHAMADOS"), tr("Verificação de Chamados"));
    }

    const auto numeroOperador = numero(operador);
    // An invalid number or an empty password returns before the database is asked and does not use
    // up a try.
    if (!numeroOperador) {
        erro(this, QStringLiteral("Operador invalido, verifique"));
        m_txtShOp->setFocus();
        return;
    }
    if (senha.trimmed().isEmpty()) {
        erro(this, QStringLiteral("Senha não digitada, verifique"));
        m_txtPass->setFocus();
        return;
    }

    core::Conexao& cx = core::CONEXAO_GERAL();
    // Several accounts may share an operator number; they are tried in SHCOD order and the first
    // whose password matches is used. The code below reads the columns by position, so the SELECT
    // list must keep its order: 0 code, 1 password, 2 level, 3 status, 4 name.
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT SHCOD, SENHA, STATUS, SHSTATUS, SHNOM FROM SENHA_ABERTURA WHERE SHNROPER = ? "
                       "ORDER BY SHCOD"),
        {*numeroOperador});
    int achado = -1;
    for (int i = 0; i < r.quantidade(); ++i) {
        if (core::ConfereSenha(senha, r.linha(i)[1].toString())) {
            achado = i;
            break;
        }
    }
    // An unknown number and a wrong password both end here with the same message. The first
    // failure leaves 2 tries, the second 1, and the third ends the program.
    if (achado < 0) {
        ++m_falhas;
        const int restam = 3 - m_falhas;
        if (restam > 0) {
            erro(this, QStringLiteral("Operador ou Senha não conferem, você tem mais ") + QString::number(restam)
                           + QStringLiteral(" tentativas"));
            return;
        }
        erro(this, QStringLiteral("Tentativas esgotadas, o sistema será finalizado"));
        // The code counts on this call not returning: achado is still -1, and the next line would
        // ask for a row that does not exist.
        platform::encerraPrograma();
    }
    const QVector<QVariant>& linha = r.linha(achado);
    // Checked only after the password matched, so an inactive operator is refused without using up
    // a try.
    if (linha[3].toString() == QLatin1String("I")) {
        erro(this, QStringLiteral("Operador Inativo"));
        return;
    }
    // A password left in the clear by an earlier installation becomes its hash
    // now, unless its column cannot hold the hash: then it stays as it is.
    if (!core::RegistroEhHash(linha[1].toString()))
        schema::GravaHashSenhaOperador(cx, linha[0], linha[1].toString(), core::RegistroSenha(senha));
    concluiLogin(linha[0].toString(), linha[2].toString(), linha[4].toString());
}

// Compares the database with what the system expects and only warns; the login continues whatever
// the result.
void FrmLogin::avisaBaseDesatualizada()
{
    QStringList divergencias;
    try {
        divergencias = schema::DivergenciasDaBase(core::CONEXAO_GERAL(), core::ini().INI_BANCO);
    } catch (const core::Erro&) {
        return;   // the comparison is a courtesy: the login goes on
    }
    if (divergencias.isEmpty())
        return;
    QStringList exemplos;
    // Up to five entries are named, each cut at its first "*": "A*B" is shown as "A".
    for (const QString& d : divergencias.mid(0, 5))
        exemplos << d.section(u'*', 0, 0);
    // With 7 differences the text gives the number 7, five names and ", ..."; with 5 or fewer the
    // dots are left out. The names and the dots go into one arg call, so a "%" inside a name is
    // not taken for a placeholder.
    platform::interaction().show(
        this, {QStringLiteral("Atenção"),
               QStringLiteral("A base de dados desta instalação não está atualizada: %1 campo(s) não conferem com "
                              "o sistema (%2%3).\r\nA instalação precisa ser atualizada com a ferramenta de "
                              "integridade da base de dados. Até lá, uma tela que precisar do que falta "
                              "avisará e será fechada.")
                   .arg(divergencias.size())
                   .arg(exemplos.join(QStringLiteral(", ")),
                        divergencias.size() > exemplos.size() ? QStringLiteral(", ...") : QString()),
               Icon::Warning});
}

// Fills the session before the main window is created, so that the operator's code, level, name
// and number are in place while it is built.
void FrmLogin::concluiLogin(const QString& codigo, const QString& nivel, const QString& nome)
{
    core::sessao().COD_OPERADOR = codigo;
    core::sessao().NIVEL_OPERADOR = nivel;
    core::sessao().USUARIO_LOG = nome;
    core::Conexao& cx = core::CONEXAO_GERAL();
    // Runs a step and drops a core::Erro from it, so that failing to prepare a table does not stop
    // the login. Other exceptions still pass through.
    const auto semErro = [](const auto& passo) {
        try {
            passo();
        } catch (const core::Erro&) {
        }
    };
    semErro([&] { core::CriaContasExcluidasBackup(cx); });
    semErro([&] {
        // CREATE TABLE with SELECT takes the columns of CONTAS but not its indexes, and the
        // condition limits the copied rows to those with CON_ID 0.
        cx.executa(QStringLiteral("CREATE TABLE IF NOT EXISTS CONTAS_PAGAR_EXCLUIDAS SELECT * FROM CONTAS WHERE CON_ID = 0"));
    });
    // The box holds the normalised number, since btnChave_Click rewrote it before the check.
    core::sessao().NRO_OPERADOR = m_txtShOp->text();
    avisaBaseDesatualizada();
    m_concluido = true;
    // Without its main window the program cannot go on: say why, then end.
    try {
        QDialog* principal = core::criaFormulario(QStringLiteral("MDICadastros"), tr("Korvanto"));
        // No pointer to the window is kept here, so it has to free itself when closed.
        principal->setAttribute(Qt::WA_DeleteOnClose);
        principal->show();
    } catch (const core::Erro& e) {
        // Only the first line of the error text is shown, and the program then ends with code 1.
        erro(this, QStringLiteral("Não foi possível abrir a janela principal, o sistema será finalizado.\r\n")
                       + e.texto().section(u'\n', 0, 0));
        platform::encerraPrograma(1);
    }
    // The login closes only after the main window is shown: by default Qt quits the application
    // when its last visible window closes.
    close();
}

} // namespace shell
