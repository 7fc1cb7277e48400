/*
 * Builds common form controls, paints fields from a shared set of colour schemes, and provides
 * keyboard helpers for simulated keys, Enter acting as Tab and a key preview for a whole window.
 * ComportamentoCampo ties much of this together: installed as an event filter on a field, it
 * selects the text, recolours the field as focus comes and goes, and turns Enter into EnviaTab.
 * Simulated keys are posted, so they act after the current handler returns, while PreviaDeTeclas
 * resends a key immediately and must guard against seeing it again. Colours are kept as integers
 * and become QColor only when painting.
 */
#include "campos.h"

#include <QVBoxLayout>

#include "core/cp1252.h"

#include "editmonetario.h"
#include "core/erros.h"
#include "grade.h"
#include "widgets/mascara.h"
#include "twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

namespace core {

// The layout makes the field a child of the returned widget, which has no parent yet: the caller
// must place it, and deleting it deletes the field too. The buddy link lets a mnemonic in the
// caption, such as "&Nome", focus the field.
QWidget* ComLegenda(const QString& legenda, QWidget* campo)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    auto* titulo = new QLabel(legenda);
    titulo->setBuddy(campo);
    l->addWidget(titulo);
    l->addWidget(campo);
    return w;
}

QPushButton* BotaoSemPadrao(const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda);
    b->setObjectName(QString::fromLatin1(nome));
    // Both flags are off so that Enter in a dialog does not press this button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QComboBox* CaixaDigitavel(const char* nome)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(true);
    // Text typed and confirmed with Enter stays in the edit line and is not added to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer, Qt does not complete what the user is typing.
    c->setCompleter(nullptr);
    c->setMaxVisibleItems(20);
    return c;
}

// Qt gives the main key and the keypad key different codes; both count as Enter.
bool EhEnter(const QKeyEvent* tecla) { return tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter; }

// Lets clicks through to the widget underneath, so a decorative shape does not block a field.
Forma::Forma(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void Forma::setFillColor(int cor)
{
    m_preenchimento = cor;
    update();
}

void Forma::setBorderColor(int cor)
{
    m_borda = cor;
    update();
}

void Forma::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(CorDoNumero(m_borda));
    p.setBrush(CorDoNumero(m_preenchimento));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height. In a 100 by
    // 20 widget the rectangle is 99 by 19, which keeps the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

namespace {

// Returns a fresh set each time, so IniciaCores can undo changes made through CORES_CAMPOS.
CoresDosCampos coresIniciais()
{
    CoresDosCampos c;
    c.comFoco = {CorRGB(0, 255, 0), CorRGB(0, 0, 0), CorRGB(0, 255, 0)};
    c.semFoco = {CorRGB(0, 0, 0), CorRGB(0, 255, 0), CorRGB(0, 0, 0)};
    c.comFocoAzul = {CorRGB(0, 80, 160), CorRGB(255, 255, 255), CorRGB(0, 80, 160)};
    c.semFocoBranco = {CorRGB(255, 255, 255), CorRGB(0, 0, 0), CorRGB(255, 255, 255)};
    return c;
}

// The field and the shapes may be null; nulls are skipped, so callers can pass fewer than three
// shapes.
void aplicaEsquema(const EsquemaCores& e, QWidget* campo, std::initializer_list<Forma*> formas)
{
    if (campo)
        pintaCampo(campo, e.fundoCampo, e.textoCampo);
    for (Forma* f : formas) {
        if (!f)
            continue;
        f->setFillColor(e.forma);
        f->setBorderColor(e.forma);
    }
}

// Sends a press and a release to the focused widget, or nothing when no widget has focus. The
// event queue takes ownership of posted events, so they must come from new and not be deleted
// here.
void postaTecla(int tecla, const QString& texto = {})
{
    QWidget* alvo = QApplication::focusWidget();
    if (!alvo)
        return;
    QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, texto));
    QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyRelease, tecla, Qt::NoModifier, texto));
}

// Virtual keys of a US layout: key code, Qt key, text without and with shift.
struct TeclaVirtual {
    quint8 vk;
    int tecla;
    char16_t normal;
    char16_t comShift;
};

// A 0 in a text column means the key types nothing there. Letters are absent because their virtual
// code is the uppercase ASCII code, which KeyCode and postaVirtual handle apart.
const TeclaVirtual kTeclas[] = {
    {0x08, Qt::Key_Backspace, u'\b', 0}, {0x09, Qt::Key_Tab, u'\t', 0}, {0x0D, Qt::Key_Return, u'\r', 0},
    {0x1B, Qt::Key_Escape, 0x1B, 0}, {0x20, Qt::Key_Space, u' ', 0}, {0x21, Qt::Key_PageUp, 0, 0},
    {0x22, Qt::Key_PageDown, 0, 0}, {0x23, Qt::Key_End, 0, 0}, {0x24, Qt::Key_Home, 0, 0},
    {0x25, Qt::Key_Left, 0, 0}, {0x26, Qt::Key_Up, 0, 0}, {0x27, Qt::Key_Right, 0, 0},
    {0x28, Qt::Key_Down, 0, 0}, {0x2D, Qt::Key_Insert, 0, 0}, {0x2E, Qt::Key_Delete, 0, 0},
    {0x30, Qt::Key_0, u'0', u')'}, {0x31, Qt::Key_1, u'1', u'!'}, {0x32, Qt::Key_2, u'2', u'@'},
    {0x33, Qt::Key_3, u'3', u'#'}, {0x34, Qt::Key_4, u'4', u'$'}, {0x35, Qt::Key_5, u'5', u'%'},
    {0x36, Qt::Key_6, u'6', u'^'}, {0x37, Qt::Key_7, u'7', u'&'}, {0x38, Qt::Key_8, u'8', u'*'},
    {0x39, Qt::Key_9, u'9', u'('}, {0xBA, Qt::Key_Semicolon, u';', u':'}, {0xBB, Qt::Key_Equal, u'=', u'+'},
    {0xBC, Qt::Key_Comma, u',', u'<'}, {0xBD, Qt::Key_Minus, u'-', u'_'}, {0xBE, Qt::Key_Period, u'.', u'>'},
    {0xBF, Qt::Key_Slash, u'/', u'?'}, {0xC0, Qt::Key_QuoteLeft, u'`', u'~'},
    {0xDB, Qt::Key_BracketLeft, u'[', u'{'}, {0xDC, Qt::Key_Backslash, u'\\', u'|'},
    {0xDD, Qt::Key_BracketRight, u']', u'}'}, {0xDE, Qt::Key_Apostrophe, u'\'', u'"'},
};

} // namespace

// Built on first use and returned by reference, so a change made here applies to later painting in
// the whole program.
CoresDosCampos& CORES_CAMPOS()
{
    static CoresDosCampos cores = coresIniciais();
    return cores;
}

// Fields already painted keep their colours until something paints them again, such as a focus
// change.
void IniciaCores() { CORES_CAMPOS() = coresIniciais(); }

// This and the three functions below do not check the focus themselves; the caller picks the one
// that fits.
void CorComFoco(QWidget* campo, Forma* f1, Forma* f2, Forma* f3)
{
    aplicaEsquema(CORES_CAMPOS().comFoco, campo, {f1, f2, f3});
}

void CorSemFoco(QWidget* campo, Forma* f1, Forma* f2, Forma* f3)
{
    aplicaEsquema(CORES_CAMPOS().semFoco, campo, {f1, f2, f3});
}

void CorComFocoAzul(QWidget* campo, Forma* f1, Forma* f2, Forma* f3)
{
    aplicaEsquema(CORES_CAMPOS().comFocoAzul, campo, {f1, f2, f3});
}

void CorSemFocoBranco(QWidget* campo, Forma* f1, Forma* f2, Forma* f3)
{
    aplicaEsquema(CORES_CAMPOS().semFocoBranco, campo, {f1, f2, f3});
}

void DefineCores(QWidget* controle, const QString& corTexto, const QString& corFundo)
{
    bool okTexto = false;
    bool okFundo = false;
    const int texto = corTexto.trimmed().toInt(&okTexto);
    const int fundo = corFundo.trimmed().toInt(&okFundo);
    // Both numbers are checked before painting, so bad input leaves the control as it was. The
    // message quotes the faulty value: with text "0" and background "abc" it shows "abc", and when
    // both are bad it shows the text colour.
    if (!okTexto || !okFundo)
        throw ErroConversao(QObject::tr("Tipo incompatível: cor \"%1\".").arg(okTexto ? corFundo : corTexto));
    pintaCampo(controle, fundo, texto);
}

void pintaCampo(QWidget* campo, int corFundo, int corTexto)
{
    QPalette p = campo->palette();
    const QColor fundo = CorDoNumero(corFundo);
    const QColor texto = CorDoNumero(corTexto);
    // The three groups get the same colours, so a field looks alike when its window is inactive or
    // it is disabled. Base, Window and Button cover inputs, labels and buttons, and
    // corFundoDoCampo reads Base back.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, fundo);
        p.setColor(g, QPalette::Window, fundo);
        p.setColor(g, QPalette::Button, fundo);
        p.setColor(g, QPalette::Text, texto);
        p.setColor(g, QPalette::WindowText, texto);
        p.setColor(g, QPalette::ButtonText, texto);
    }
    campo->setPalette(p);
    campo->setAutoFillBackground(true);
}

// Reads the palette, so a field that was not painted here gives its theme's colour.
int corFundoDoCampo(const QWidget* campo) { return NumeroDaCor(campo->palette().color(QPalette::Base)); }
int corTextoDoCampo(const QWidget* campo) { return NumeroDaCor(campo->palette().color(QPalette::Text)); }

// Kinds of control not listed are left alone, and so is a combo box that cannot be edited, as it
// has no line edit.
void SelecionaTexto(QWidget* controle)
{
    if (auto* le = qobject_cast<QLineEdit*>(controle)) {
        le->setSelection(0, int(le->text().size()));
    } else if (auto* cb = qobject_cast<QComboBox*>(controle)) {
        if (cb->lineEdit())
            cb->lineEdit()->selectAll();
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(controle)) {
        pt->selectAll();
    } else if (auto* te = qobject_cast<QTextEdit*>(controle)) {
        te->selectAll();
    }
}

void EnviaTab()
{
    // To the window (or sub-window) of the focused widget, where Tab moves the
    // focus on: the focused box itself might type a tab character, or a grid
    // might move between its cells.
    QWidget* alvo = QApplication::focusWidget();
    if (!alvo)
        return;
    // Climbs to the window, stopping earlier at an MDI sub-window so that Tab stays inside it.
    while (alvo->parentWidget() && !alvo->isWindow() && alvo->windowType() != Qt::SubWindow)
        alvo = alvo->parentWidget();
    const QString tab = QStringLiteral("\t");
    QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, tab));
    QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, tab));
}

void EnviaEnd() { postaTecla(Qt::Key_End); }

// Moves the focus at once, unlike EnviaTab. The focus chain is circular, so the walk ends on
// coming back to the starting widget, and the focus stays put if nothing qualifies.
void FocaProximoCampo(QWidget* de)
{
    QWidget* janela = de->window();
    for (QWidget* w = de->nextInFocusChain(); w && w != de; w = w->nextInFocusChain()) {
        // isVisibleTo also accepts fields of a window not yet shown, which isVisible would refuse.
        // A widget with a focus proxy is passed over because it would hand the focus to another
        // widget.
        if (w->window() != janela || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()
            || !w->isVisibleTo(janela) || w->focusProxy())
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

void AbreListaCombo(QComboBox* combo)
{
    // The focus filter passes null here when its field is not a combo box.
    if (combo)
        combo->showPopup();
}

// The first match wins, and a cast to a base class also succeeds for its subclasses, so a derived
// type must be tested before its base.
QString TipoObjeto(const QObject* c)
{
    if (!c)
        return {};
    if (qobject_cast<const MascaraEdit*>(c))
        return QStringLiteral("MASKEDBOX");
    if (qobject_cast<const EditMonetario*>(c))
        return QStringLiteral("MASKMONETARIA");
    if (qobject_cast<const QLineEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c))
        return QStringLiteral("TEXTBOX");
    if (qobject_cast<const QTextEdit*>(c))
        return QStringLiteral("RICHTEXTBOX");
    if (qobject_cast<const Grade*>(c))
        return QStringLiteral("MSFLEXGRID");
    if (qobject_cast<const QComboBox*>(c))
        return QStringLiteral("COMBOBOX");
    if (qobject_cast<const QListView*>(c))
        return QStringLiteral("LISTBOX");
    if (qobject_cast<const QCheckBox*>(c))
        return QStringLiteral("CHECKBOX");
    if (qobject_cast<const QRadioButton*>(c))
        return QStringLiteral("OPTIONBUTTON");
    if (qobject_cast<const QPushButton*>(c))
        return QStringLiteral("COMMANDBUTTON");
    if (qobject_cast<const QLabel*>(c))
        return QStringLiteral("LABEL");
    if (qobject_cast<const QGroupBox*>(c))
        return QStringLiteral("FRAME");
    if (qobject_cast<const Forma*>(c))
        return QStringLiteral("SHAPE");
    if (qobject_cast<const QTabWidget*>(c))
        return QStringLiteral("SSTAB");
    if (qobject_cast<const QProgressBar*>(c))
        return QStringLiteral("PROGRESSBAR");
    // Other classes give their own name without namespace or Qt prefix: "core::frmCalendario"
    // becomes "FRMCALENDARIO" and "QSpinBox" becomes "SPINBOX". The Q is dropped only before a
    // capital, so a class called "Quadro" would keep it.
    QString nome = QString::fromLatin1(c->metaObject()->className());
    const int fim = int(nome.lastIndexOf(u':'));
    if (fim >= 0)
        nome = nome.mid(fim + 1);
    if (nome.size() > 1 && nome.startsWith(u'Q') && nome[1].isUpper())
        nome = nome.mid(1);
    return nome.toUpper();
}

bool paraUmaLista(const QFocusEvent* e)
{
    // The focus reason alone may not tell, so an open popup counts as well.
    return e->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget() != nullptr;
}

// Gives 0 unless the event is a key press for a widget whose window is this form and the form is
// enabled. Keys typed in another dialog therefore do not reach the form's preview.
int TeclaDaJanela(const QWidget* form, const QObject* objeto, const QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return 0;
    const auto* w = qobject_cast<const QWidget*>(objeto);
    if (!w || w->window() != form || !form->isEnabled())
        return 0;
    return static_cast<const QKeyEvent*>(evento)->key();
}

bool PreviaDeTeclas::filtra(const QWidget* form, QObject* objeto, QEvent* evento,
                            const std::function<bool(int& tecla)>& trata)
{
    // The copy sent below passes through this filter again; without the flag it would be handled a
    // second time.
    if (m_reentregando)
        return false;
    int tecla = TeclaDaJanela(form, objeto, evento);
    if (tecla == 0)
        return false;
    // The handler may close the form and destroy the control, in which case the pointer turns null
    // and nothing is resent.
    QPointer<QWidget> alvo = static_cast<QWidget*>(objeto);
    // False means the handler did not take the key, which then follows its normal course.
    if (!trata(tecla))
        return false;
    // Setting tecla to 0 swallows the key. Any other value just means "deliver it": the copy is
    // built from the original event, not from tecla.
    if (tecla == 0 || !alvo)
        return true;
    // The key once more, as it came, for the control and its parents only.
    const auto* k = static_cast<const QKeyEvent*>(evento);
    QKeyEvent copia(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                    k->nativeModifiers(), k->text(), k->isAutoRepeat(), quint16(k->count()));
    m_reentregando = true;
    QCoreApplication::sendEvent(alvo, &copia);
    m_reentregando = false;
    // Delivered: the original goes no further up.
    evento->accept();
    return true;
}

// Gives the UTF-16 code of the typed character, or 0 for a key that types none: "a" gives 97, F1
// gives 0. Backspace, Enter and Escape are decided by key, since the check on the text refuses
// control characters.
int codigoDaTecla(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    // Ctrl combinations type nothing (Ctrl+Alt is AltGr on some systems).
    const Qt::KeyboardModifiers m = e->modifiers();
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier))
        return 0;
    const QString t = e->text();
    if (t.isEmpty())
        return 0;
    const char16_t c = t.at(0).unicode();
    // Tab (9) and Delete (0x7F) carry text too, but end here as 0.
    if (c < 0x20 || c == 0x7F)
        return 0;
    return c;
}

// Looks at the first character only and gives 0xFF when no key matches. "a" and "A" both give
// 0x41, and "!" gives 0x31, the same as "1", so the shift state is not part of the result.
quint8 cSendKeys::KeyCode(const QString& caractere) const
{
    if (caractere.isEmpty())
        return 0xFF;
    const QChar c = caractere.at(0);
    if (c.unicode() < 128 && c.isLetter())
        return quint8(c.toUpper().unicode());
    for (const TeclaVirtual& t : kTeclas)
        if ((t.normal && t.normal == c.unicode()) || (t.comShift && t.comShift == c.unicode()))
            return t.vk;
    return 0xFF;
}

namespace {

void postaVirtual(QEvent::Type tipo, quint8 vk)
{
    QWidget* alvo = QApplication::focusWidget();
    if (!alvo)
        return;
    int tecla = 0;
    QString texto;
    if (vk >= 'A' && vk <= 'Z') {
        // For A to Z the virtual code and the Qt key code are the same number. The text is
        // lowercase because the event carries no Shift.
        tecla = vk;
        texto = QChar(vk).toLower();
    } else {
        for (const TeclaVirtual& t : kTeclas) {
            if (t.vk != vk)
                continue;
            tecla = t.tecla;
            if (t.normal)
                texto = QChar(t.normal);
            break;
        }
    }
    // Codes outside the table, such as the 0xFF that KeyCode gives for no match, post nothing.
    if (!tecla)
        return;
    QCoreApplication::postEvent(alvo, new QKeyEvent(tipo, tecla, Qt::NoModifier, texto));
}

} // namespace

// Posts the press alone; the caller completes the keystroke with KeyUp.
void cSendKeys::KeyDown(quint8 teclaVirtual) const { postaVirtual(QEvent::KeyPress, teclaVirtual); }
void cSendKeys::KeyUp(quint8 teclaVirtual) const { postaVirtual(QEvent::KeyRelease, teclaVirtual); }

// The field is the parent, so this object is destroyed with it and the filter needs no removal.
ComportamentoCampo::ComportamentoCampo(QWidget* campo, const Opcoes& opcoes)
    : QObject(campo)
    , m_campo(campo)
    , m_opcoes(opcoes)
{
    for (Forma* f : opcoes.formas)
        m_formas.append(f);
    campo->installEventFilter(this);
}

// The result may be ignored, as the field owns it. A second call for the same field adds another
// filter and does not replace the first.
ComportamentoCampo* ComportamentoCampo::aplica(QWidget* campo, const Opcoes& opcoes)
{
    return new ComportamentoCampo(campo, opcoes);
}

void ComportamentoCampo::pinta(bool comFoco)
{
    if (m_opcoes.cores == Cores::Nenhuma)
        return;
    // With mantemVermelho, a background of 255 survives focus changes. The test looks at the
    // widget given in vermelho, or at the field itself when there is none.
    if (m_opcoes.mantemVermelho && corFundoDoCampo(m_opcoes.vermelho ? m_opcoes.vermelho : m_campo) == 255)
        return;
    // Takes at most three shapes; unused places stay null, which aplicaEsquema skips.
    Forma* f[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < m_formas.size() && i < 3; ++i)
        f[i] = m_formas[i];
    const bool azul = m_opcoes.cores == Cores::AzulBranco;
    if (comFoco)
        azul ? CorComFocoAzul(m_campo, f[0], f[1], f[2]) : CorComFoco(m_campo, f[0], f[1], f[2]);
    else
        azul ? CorSemFocoBranco(m_campo, f[0], f[1], f[2]) : CorSemFoco(m_campo, f[0], f[1], f[2]);
}

bool ComportamentoCampo::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto != m_campo)
        return false;
    switch (evento->type()) {
    case QEvent::FocusIn:
        if (m_opcoes.selecionaTexto)
            SelecionaTexto(m_campo);
        pinta(true);
        // The list opens last. Opening it can take the focus from the field, and the FocusOut
        // branch ignores that, so the focused colours stay.
        if (m_opcoes.abreLista)
            AbreListaCombo(qobject_cast<QComboBox*>(m_campo));
        break;
    case QEvent::FocusOut:
        // A drop-down list or a context menu opening does not leave the field.
        if (!paraUmaLista(static_cast<QFocusEvent*>(evento)))
            pinta(false);
        break;
    case QEvent::KeyPress:
        if (m_opcoes.enterAvanca && codigoDaTecla(static_cast<QKeyEvent*>(evento)) == 13) {
            EnviaTab();
            // Consumes Enter, so the field does not act on it as well; the posted Tab moves the
            // focus afterwards.
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void MaiusculasAoDigitar(QLineEdit* caixa)
{
    // textEdited is emitted for the user's edits but not for setText, so the correction below does
    // not call this again.
    QObject::connect(caixa, &QLineEdit::textEdited, caixa, [caixa](const QString& texto) {
        const QString maiusculo = maiusculas(texto);
        // Leaves text that is already uppercase untouched, since setText would clear the undo
        // history.
        if (maiusculo == texto)
            return;
        // setText moves the cursor to the end. Typing "x" inside "AB" gives "AxB" with the cursor
        // at 2, and restoring it lets the user go on typing before the "B".
        const int cursor = caixa->cursorPosition();
        caixa->setText(maiusculo);
        caixa->setCursorPosition(cursor);
    });
}

} // namespace core
