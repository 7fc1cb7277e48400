/*
 * Runs the modal password prompts and decides whether what was typed authorises the caller. The
 * dialogs return their answers through shared strings, so a caller empties those, sets the title
 * and refusal text, runs the dialog and then reads them back. FrmSenha looks an operator up by
 * code, checks the password against the stored record and publishes that operator's level, which
 * the PedeSenha functions compare with the levels they accept. The two smaller boxes just hand
 * over the typed text, and the master password is checked against an installation setting.
 */
#include "senhas.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "widgets/dimensiona.h"
#include "core/globais.h"
#include "core/segredos.h"
#include "core/textos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"

#include <QFormLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace shell {
namespace {

using platform::Icon;

constexpr const char* SenhaMestraPadrao = "QOLFEN";

void erroSenhas(QWidget* parent, const QString& texto, const QString& titulo = {})
{
    platform::interaction().show(parent, {titulo, texto, Icon::Critical});
}

// Takes the main Enter key and the keypad one. The type is tested first because the cast to
// QKeyEvent holds for key events alone.
bool ehEnter(QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(ev)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

// Shows FrmSenha with the prompt globals as the caller left them.
void mostraFrmSenha()
{
    // Built here, after the caller has set TITULO_SENHA, because the constructor reads it. The
    // dialog is gone on return and its answer remains in the globals.
    FrmSenha prompt;
    platform::interaction().runModal(&prompt);
}


} // namespace

// Each string is a function-local static, built at first use and handed out by reference. There is
// one value per process, so a second prompt overwrites the answer of the first; read it before
// opening another.
QString& OPERADOR_AUTORIZADOR() { static QString v; return v; }
QString& NIVEL_AUTORIZADOR() { static QString v; return v; }
QString& TITULO_SENHA() { static QString v; return v; }
QString& MENSAGEM_SENHA() { static QString v; return v; }
QString& SENHA_CAPTURADA() { static QString v; return v; }
QString& SENHA_INVISIVEL() { static QString v; return v; }

void reiniciaGlobaisSenha()
{
    OPERADOR_AUTORIZADOR().clear();
    NIVEL_AUTORIZADOR().clear();
    TITULO_SENHA().clear();
    MENSAGEM_SENHA().clear();
    SENHA_CAPTURADA().clear();
    SENHA_INVISIVEL().clear();
}

bool PedeSenhaAdm()
{
    OPERADOR_AUTORIZADOR().clear();
    NIVEL_AUTORIZADOR().clear();
    // Left empty so that FrmSenha falls back to its own heading and refusal text instead of
    // showing those of an earlier call.
    TITULO_SENHA().clear();
    MENSAGEM_SENHA().clear();
    mostraFrmSenha();
    // The level is still empty when the prompt was refused or closed, so this one test covers that
    // case and an operator of another level.
    if (NIVEL_AUTORIZADOR() != QLatin1String("ADM")) {
        erroSenhas(nullptr, QStringLiteral("SENHA INCORRETA OU O NIVEL DO OPERADOR NÃO PODE ACESSAR ESTA FUNÇÃO !"));
        return false;
    }
    return true;
}

namespace {
// Shared body of the two level prompts: true when the operator's level equals one of the list,
// compared exactly.
bool pedeNiveis(const QStringList& niveis, const QString& titulo, const QString& recusa)
{
    OPERADOR_AUTORIZADOR().clear();
    NIVEL_AUTORIZADOR().clear();
    TITULO_SENHA() = titulo;
    MENSAGEM_SENHA() = recusa;
    mostraFrmSenha();
    for (const QString& nivel : niveis)
        if (NIVEL_AUTORIZADOR() == nivel)
            return true;
    // With an empty level the prompt ended without an authorisation, and Escape or too many errors
    // have already shown a refusal there. This message is for an operator who was recognised but
    // has another level.
    if (!NIVEL_AUTORIZADOR().isEmpty())
        erroSenhas(nullptr, QStringLiteral("NIVEL DO OPERADOR NÃO PODE ACESSAR ESTA FUNÇÃO !"));
    return false;
}
} // namespace

bool PedeSenhaNivel(const QString& nivel, const QString& titulo, const QString& recusa)
{
    return pedeNiveis({nivel}, titulo, recusa);
}

bool PedeSenhaNiveis(const QString& niveis, const QString& titulo, const QString& recusa)
{
    // The split leaves its parts in shared state, numbered from 1. They are copied into a list
    // before the prompt opens.
    core::SeparaPorVirgula2(niveis);
    QStringList lista;
    for (int i = 1; i <= core::QTD_PARTES(); ++i)
        lista << core::ParteTexto(i);
    return pedeNiveis(lista, titulo, recusa);
}

QString PedeSenha()
{
    // Emptied before, so that closing the box gives an empty answer, and again after the copy, so
    // that the typed text does not stay in the global.
    SENHA_CAPTURADA().clear();
    {
        FrmCaptSenha caixa;
        platform::interaction().runModal(&caixa);
    }
    const QString resposta = core::maiusculas(SENHA_CAPTURADA());
    SENHA_CAPTURADA().clear();
    return resposta;
}

bool ConfereSenhaMestra(const QString& digitada)
{
    // A setting that is absent and one that is present but empty are different cases: the first
    // compares with the built-in password, the second refuses whatever is typed.
    if (!platform::Instalacao::contem(chaves::SenhaMestra))
        return core::maiusculas(digitada) == QLatin1String(SenhaMestraPadrao);
    const QString registro = platform::Instalacao::valor(chaves::SenhaMestra);
    if (registro.isEmpty())
        return false;
    return core::ConfereSenha(digitada, registro);
}

bool DefineSenhaMestra(const QString& senha)
{
    // An empty password is stored as empty text, not as a hash, which is the value
    // ConfereSenhaMestra refuses before comparing.
    return platform::Instalacao::setValor(chaves::SenhaMestra, senha.isEmpty() ? QString() : core::RegistroSenha(senha));
}

bool PedeSenhaMestra(QWidget* parent)
{
    SENHA_INVISIVEL().clear();
    {
        frmsenhainvisivel caixa(parent);
        platform::interaction().runModal(&caixa);
    }
    if (ConfereSenhaMestra(SENHA_INVISIVEL()))
        return true;
    erroSenhas(parent, QStringLiteral("Senha invalida"), QStringLiteral("Atenção"));
    return false;
}

// ---- FrmSenha ----

FrmSenha::FrmSenha(QWidget* parent)
    : QDialog(parent)
    , m_txtcod(new QLineEdit)
    , m_TXTSENHA(new QLineEdit)
    , m_lblnom(new QLabel)
{
    setObjectName(QStringLiteral("FrmSenha"));
    // Without a title of the caller's, the prompt's own heading (never the program's file name).
    setWindowTitle(TITULO_SENHA().isEmpty() ? tr("Solicitação de Senha") : TITULO_SENHA());
    m_txtcod->setObjectName(QStringLiteral("txtcod"));
    m_TXTSENHA->setObjectName(QStringLiteral("TXTSENHA"));
    m_TXTSENHA->setEchoMode(QLineEdit::Password);
    m_lblnom->setObjectName(QStringLiteral("lblnom"));

    auto* cabecalho = new QLabel(tr("Solicitação de Senha"));
    auto* campos = new QFormLayout;
    campos->addRow(tr("Codigo"), m_txtcod);
    campos->addRow(QString(), m_lblnom);
    campos->addRow(tr("Senha"), m_TXTSENHA);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(cabecalho);
    raiz->addLayout(campos);
    setTabOrder(m_txtcod, m_TXTSENHA);

    m_txtcod->installEventFilter(this);
    m_TXTSENHA->installEventFilter(this);
}

// Enter in the code box moves the focus, and the resulting FocusOut starts the lookup, just as Tab
// does. Enter in the password box confirms. Enter is consumed here, while FocusOut still goes on
// to the line edit.
bool FrmSenha::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::FocusOut && obj == m_txtcod) {
        // Focus taken by a message box or by the prompt closing is no leaving of the box.
        const auto motivo = static_cast<QFocusEvent*>(ev)->reason();
        if (!m_fechando && motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            txtcod_LostFocus();
    } else if (ehEnter(ev)) {
        if (obj == m_txtcod)
            m_TXTSENHA->setFocus();
        else if (obj == m_TXTSENHA)
            TXTSENHA_Enter();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmSenha::keyPressEvent(QKeyEvent* ev)
{
    // QDialog would close silently on Escape; this shows the refusal first.
    if (ev->key() == Qt::Key_Escape) {
        recusa(MENSAGEM_SENHA());
        return;
    }
    QDialog::keyPressEvent(ev);
}

void FrmSenha::recusa(const QString& texto)
{
    // Raised before the message box, which takes the focus and would otherwise be able to start a
    // lookup in a prompt that is closing.
    m_fechando = true;
    erroSenhas(this, texto.isEmpty() ? QStringLiteral("VOCÊ NÃO ESTÁ AUTORIZADO A EFETUAR ESTA OPERAÇÃO !") : texto);
    reject();
}

void FrmSenha::txtcod_LostFocus()
{
    // The whole number its leading digits form; 0 when it does not start with one.
    const QString texto = m_txtcod->text();
    // "007A" gives "007" and then "7"; "A12" gives no digits and becomes "0". The limit of 128
    // keeps out digits of other scripts, which isDigit accepts.
    qsizetype n = 0;
    while (n < texto.size() && texto[n].isDigit() && texto[n].unicode() < 128)
        ++n;
    QString digitos = texto.left(n);
    while (digitos.size() > 1 && digitos.startsWith(QLatin1Char('0')))
        digitos.remove(0, 1);
    if (digitos.isEmpty())
        digitos = QStringLiteral("0");
    m_txtcod->setText(digitos);
    // The previous operator's data is dropped before the query, so a failed lookup cannot leave an
    // old record to check a password against.
    m_conferido = true;
    m_achado = false;
    m_registro.clear();
    m_nivel.clear();
    bool cabe = false;
    // A number too large for 64 bits skips the query and goes through the same eof test as an
    // unknown code.
    const qlonglong codigo = digitos.toLongLong(&cabe);
    core::Registros r;
    if (cabe)
        r = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT SHCOD, SHNOM, SENHA, STATUS, SHSTATUS FROM SENHA_ABERTURA WHERE SHCOD = ?"), {codigo});
    if (r.eof()) {
        m_lblnom->clear();
        erroSenhas(this, QStringLiteral("NENHUM OPERADOR CADASTRADO COM ESSE CÓDIGO !"));
        m_txtcod->clear();
        // Records the emptied box as looked up, so Enter in the password box does not repeat the
        // query and its message.
        m_codigoConferido = m_txtcod->text();
        return;
    }
    if (r.texto(QStringLiteral("SHSTATUS")) == QLatin1String("I")) {
        m_lblnom->clear();
        erroSenhas(this, QStringLiteral("Operador Inativo"), QStringLiteral("Atenção"));
        m_txtcod->clear();
        m_codigoConferido = m_txtcod->text();
        return;
    }
    m_achado = true;
    m_registro = r.texto(QStringLiteral("SENHA"));
    m_nivel = r.texto(QStringLiteral("STATUS"));
    // Code 7, name "Joao" and level ADM show as "7 - JOAO=ADM".
    m_lblnom->setText(r.texto(QStringLiteral("SHCOD")) + QStringLiteral(" - ")
                      + core::maiusculas(r.texto(QStringLiteral("SHNOM"))) + QLatin1Char('=') + m_nivel);
    m_codigoConferido = m_txtcod->text();
}

void FrmSenha::TXTSENHA_Enter()
{
    // A code typed but not yet left is looked up as leaving its box would.
    if (!m_conferido || m_txtcod->text() != m_codigoConferido)
        txtcod_LostFocus();
    // The lookup has already told the operator why there is nobody to check.
    if (!m_achado)
        return;
    // Three wrong passwords are each reported and counted; the next Enter closes the prompt before
    // the password is read, even a right one. The count is not reset when the code changes.
    if (m_erros >= 3) {
        const QString m = MENSAGEM_SENHA();
        m_fechando = true;
        erroSenhas(this, m.isEmpty() ? QStringLiteral("VOCÊ NÃO ESTÁ AUTORIZADO A EFETUAR ESTA OPERAÇÃO !")
                               : QStringLiteral("Senha Inválida! ") + m);
        reject();
        return;
    }
    if (m_TXTSENHA->text().isEmpty())
        return;
    const QString digitada = core::maiusculas(m_TXTSENHA->text().trimmed());
    if (core::ConfereSenha(digitada, m_registro)) {
        // The globals are written on this path alone, so a non-empty level means the password
        // matched.
        NIVEL_AUTORIZADOR() = m_nivel;
        OPERADOR_AUTORIZADOR() = m_txtcod->text();
        m_fechando = true;
        accept();
        return;
    }
    erroSenhas(this, QStringLiteral("SENHA DIGITADA INVÁLIDA"));
    m_TXTSENHA->clear();
    ++m_erros;
}

// ---- FrmCaptSenha ----

FrmCaptSenha::FrmCaptSenha(QWidget* parent)
    : QDialog(parent)
    , m_txtSenha(new QLineEdit)
{
    setObjectName(QStringLiteral("FrmCaptSenha"));
    setWindowTitle(tr("Entre com a Senha"));
    m_txtSenha->setObjectName(QStringLiteral("txtSenha"));
    m_txtSenha->setEchoMode(QLineEdit::Password);
    core::MaiusculasAoDigitar(m_txtSenha);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(m_txtSenha);
    core::LarguraDoTitulo(this);
    m_txtSenha->installEventFilter(this);
}

bool FrmCaptSenha::eventFilter(QObject* obj, QEvent* ev)
{
    // Deferred to the event loop so that the line edit finishes handling the focus first, since a
    // mouse click would otherwise undo the selection. The box is the timer's context, so the call
    // is dropped if it is destroyed.
    if (obj == m_txtSenha && ev->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_txtSenha, [c = m_txtSenha] { c->selectAll(); });
    if (obj == m_txtSenha && ehEnter(ev)) {
        SENHA_CAPTURADA() = m_txtSenha->text();
        accept();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

// ---- frmsenhainvisivel ----

frmsenhainvisivel::frmsenhainvisivel(QWidget* parent)
    : QDialog(parent)
    , m_txtsenha(new QLineEdit)
{
    setObjectName(QStringLiteral("frmsenhainvisivel"));
    setWindowTitle(tr("DIGITE A SENHA:"));
    m_txtsenha->setObjectName(QStringLiteral("txtsenha"));
    m_txtsenha->setEchoMode(QLineEdit::Password);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(m_txtsenha);
    core::LarguraDoTitulo(this);
    m_txtsenha->installEventFilter(this);
    // Emptied here too, so that a caller running the box without PedeSenhaMestra does not read an
    // earlier text after a close.
    SENHA_INVISIVEL().clear();
}

bool frmsenhainvisivel::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_txtsenha && ehEnter(ev)) {
        SENHA_INVISIVEL() = m_txtsenha->text();
        accept();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

} // namespace shell
