/*
 * Gives the text and masked boxes of a form shared keyboard and focus behaviour, with one
 * event-filter object per box. mapeia walks the widget tree, wraps each box it finds and watches
 * the form, and libera drops the wrappers when the form is finished, closed or destroyed. A key
 * goes through KeyPress before the box sees it; the text change that follows arrives in Change,
 * which adds phone or date punctuation. Both rewrite the box through escreve, whose flag decides
 * whether Change runs again on the new text.
 */
#include "mapeiaform.h"

#include "core/filtros.h"
#include "campos.h"
#include "core/erros.h"
#include "widgets/mascara.h"

#include "platform/interaction.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>

namespace core {

namespace {

// A widget that is neither kind of edit gives an empty text.
QString textoDe(const QWidget* w)
{
    if (auto* le = qobject_cast<const QLineEdit*>(w))
        return le->text();
    if (auto* pt = qobject_cast<const QPlainTextEdit*>(w))
        return pt->toPlainText();
    return {};
}

// Sets a box's text; a masked box refuses a text its mask does not take.
void defineTexto(QWidget* w, const QString& texto)
{
    // MascaraEdit has to be tested before QLineEdit, its base: setText is not virtual there, so
    // the second branch would write past the mask.
    if (auto* m = qobject_cast<MascaraEdit*>(w)) {
        try {
            m->setText(texto);
        } catch (const Erro&) {
        }
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        le->setText(texto);
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        pt->setPlainText(texto);
        // setPlainText leaves the cursor at the start; typing has to go on after the text.
        pt->moveCursor(QTextCursor::End);
    }
}

void selecionaTudo(QWidget* w)
{
    if (auto* le = qobject_cast<QLineEdit*>(w))
        le->setSelection(0, int(le->text().size()));
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(w))
        pt->selectAll();
}

// Tells coleta where to stop descending. QScrollArea is tested first because it is also a
// QAbstractScrollArea, yet its content holds controls of the form, while the children of a grid or
// list are its own parts.
bool composto(const QWidget* w)
{
    if (qobject_cast<const QScrollArea*>(w))
        return false;
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTabBar*>(w)
        || qobject_cast<const QAbstractScrollArea*>(w);
}

// Lists a parent before its children. An unnamed or "qt_" widget is left out but still searched,
// so the fields on a tab page or inside a plain container are found; a child that is a window is
// skipped with everything in it.
void coleta(QWidget* w, QList<QPointer<QWidget>>& lista)
{
    for (QObject* filho : w->children()) {
        auto* cw = qobject_cast<QWidget*>(filho);
        if (!cw || cw->isWindow())
            continue;
        const QString nome = cw->objectName();
        if (!nome.isEmpty() && !nome.startsWith(QLatin1String("qt_")))
            lista.append(cw);
        if (!composto(cw))
            coleta(cw, lista);
    }
}

} // namespace

cControles::cControles(QObject* parent) : QObject(parent) {}

cControles::~cControles() { solta(); }

void cControles::solta()
{
    for (QWidget* w : {m_texto.data(), m_mascara.data()})
        if (w)
            w->removeEventFilter(this);
}

// TipoObjeto decides which pointer is set; another type gets no filter and no signal. The raw
// pointer in the lambdas cannot outlive the box, since the box itself is the sender.
void cControles::CriaControle(QWidget* controle)
{
    m_atual = controle;
    const QString tipo = TipoObjeto(controle);
    if (tipo == QLatin1String("MASKEDBOX"))
        m_mascara = controle;
    else if (tipo == QLatin1String("TEXTBOX"))
        m_texto = controle;
    else
        return;
    controle->installEventFilter(this);
    if (auto* le = qobject_cast<QLineEdit*>(controle))
        connect(le, &QLineEdit::textChanged, this, [this, controle] { Change(controle); });
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(controle))
        connect(pt, &QPlainTextEdit::textChanged, this, [this, controle] { Change(controle); });
}

// With comFlag the rewrite is silent: Change sees m_alterando and returns. Without it Change runs
// nested on the new text. The earlier value is restored, not false, so a nested write cannot end
// an outer silence.
void cControles::escreve(QWidget* controle, const QString& texto, bool comFlag)
{
    const bool antes = m_alterando;
    if (comFlag)
        m_alterando = true;
    defineTexto(controle, texto);
    m_alterando = antes;
}

void cControles::KeyPress(QWidget* controle, int& KeyAscii)
{
    if (KeyAscii == 13) {
        EnviaTab();
        KeyAscii = 0;
        return;
    }
    const QString t = textoDe(controle);
    if (tipoTratamento == QLatin1String("TELEFONE")) {
        if (KeyAscii == 8) {
            if (t.isEmpty())
                return;
            // A trailing mark goes together with the digit before it: "(11)" becomes "(1".
            // Removing the mark alone would leave "(11", three characters, and Change would put
            // the ")" straight back.
            if (t.size() >= 2) {
                const QChar ultimo = t.back();
                const bool marca = ultimo == u'(' || ultimo == u')' || ultimo == u'-';
                escreve(controle, t.left(t.size() - (marca ? 2 : 1)), false);
            } else {
                escreve(controle, QString(), false);
            }
            // Tells eventFilter to swallow the key; otherwise the box would delete one more
            // character.
            m_editouNaTecla = true;
            EnviaEnd();
            return;
        }
        if (KeyAscii < '0' || KeyAscii > '9')
            KeyAscii = 0;
    } else if (tipoTratamento == QLatin1String("DATA") && KeyAscii == 8) {
        // Here just the slash goes, "12/05/" to "12/05", and silently, because Change adds a slash
        // to any text of five characters.
        if (t.size() == 6 || t.size() == 3) {
            escreve(controle, t.left(t.size() - 1), true);
            m_editouNaTecla = true;
        }
        EnviaEnd();
    }
}

void cControles::Change(QWidget* controle)
{
    m_atual = controle;
    if (m_alterando)
        return;
    const QString t = textoDe(controle);
    if (tipoTratamento == QLatin1String("TELEFONE")) {
        // Punctuation is added by length as the digits arrive: "1" gives "(1", "(11" gives "(11)".
        // The digit after the ")" places the hyphen: "(11)2345" gets it at eight characters,
        // "(11)98765" at nine.
        if (t.size() == 1 && t != QLatin1String("(")) {
            escreve(controle, u'(' + t, false);
        } else if (t.size() == 3) {
            escreve(controle, t + u')', false);
        } else if (t.size() == 8 && t[4] != u'9') {
            escreve(controle, t + u'-', false);
        } else if (t.size() == 9 && t[4] == u'9') {
            escreve(controle, t + u'-', false);
        } else {
            // Catches a number that is complete, typed or pasted: "11987654321" becomes
            // "(11)98765-4321" and "1123456789" becomes "(11)2345-6789". The write is silent so
            // the finished text is not formatted again; an incomplete number stays as it is.
            QString d = t;
            d.remove(u'(').remove(u')').remove(u'-');
            if (d.size() == 11 && d[2] == u'9')
                escreve(controle, u'(' + d.left(2) + u')' + d.mid(2, 5) + u'-' + d.mid(7, 4), true);
            else if (d.size() == 10 && d[2] != u'9')
                escreve(controle, u'(' + d.left(2) + u')' + d.mid(2, 4) + u'-' + d.mid(6, 4), true);
            else
                return;
        }
        EnviaEnd();
    } else if (tipoTratamento == QLatin1String("DATA")) {
        if (t.size() == 2 || t.size() == 5) {
            escreve(controle, t + u'/', false);
            // A full date that does not exist, such as 31/02/2024, stays in the box but selected,
            // so the next key typed replaces it.
            EnviaEnd();
        } else if (t.size() == 10 && !QDate::fromString(t, QStringLiteral("dd/MM/yyyy")).isValid()) {
            platform::aviso(controle->window(), QStringLiteral("Data digitada inválida !"), platform::Icon::Critical);
            selecionaTudo(controle);
        }
    }
}

bool cControles::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w || (w != m_texto && w != m_mascara))
        return false;
    const bool normal = tipoTratamento == QLatin1String("NORMAL");
    switch (evento->type()) {
    case QEvent::KeyPress: {
        // Zero has two meanings here: before KeyPress it leaves the key to the box, after KeyPress
        // it means the rules dropped the key.
        int codigo = codigoDaTecla(static_cast<QKeyEvent*>(evento));
        if (codigo == 0 || codigo == 27)
            return false;           // Esc types nothing and stays the form's
        m_editouNaTecla = false;
        KeyPress(w, codigo);
        // A text the rules rewrote on Backspace leaves nothing for the key to delete.
        const bool consumida = codigo == 0 || m_editouNaTecla;
        m_editouNaTecla = false;
        return consumida;
    }
    case QEvent::FocusIn:
        if (w == m_texto && normal)
            CorComFoco(w);
        break;
    case QEvent::FocusOut:
        // The text is rewritten when cleaning changed it and not otherwise, so leaving an
        // untouched box emits no textChanged. Masked boxes get neither the cleaning nor the
        // colours.
        if (w == m_texto && normal && !paraUmaLista(static_cast<QFocusEvent*>(evento))) {
            const QString limpo = LimpaTextoCampoLeveTexto(textoDe(w));
            if (limpo != textoDe(w))
                defineTexto(w, limpo);
            CorSemFoco(w);
        }
        break;
    default:
        break;
    }
    return false;
}

// The collection owns the wrapper; the returned pointer is good for as long as the collection
// lives.
cControles* cObjetos::AddObjeto(QWidget* controle, int tipo)
{
    auto c = std::make_shared<cControles>();
    c->CriaControle(controle);
    switch (tipo) {
    case 1: c->tipoTratamento = QStringLiteral("NORMAL"); break;
    case 2: c->tipoTratamento = QStringLiteral("TELEFONE"); break;
    case 3: c->tipoTratamento = QStringLiteral("DATA"); break;
    default: break;
    }
    m_itens.append(c);
    return c.get();
}

cMapeiaForm::cMapeiaForm(QObject* parent) : QObject(parent) {}

cMapeiaForm::~cMapeiaForm() { libera(); }

// Created on demand, also after libera, so a pointer kept from before a release must not be used
// again.
cObjetos* cMapeiaForm::Obj()
{
    if (!m_obj)
        m_obj = std::make_unique<cObjetos>();
    return m_obj.get();
}

// May run several times for one form. Destroying the wrappers takes their filters off the boxes
// that still exist; when the form is being destroyed m_form already reads null, so nothing is
// called on it.
void cMapeiaForm::libera()
{
    m_obj.reset();
    m_controles.clear();
    contaObj = 0;
    if (m_form) {
        m_form->removeEventFilter(this);
        disconnect(m_form, nullptr, this, nullptr);
    }
    m_form = nullptr;
}

void cMapeiaForm::mapeia(QWidget* form)
{
    libera();
    if (!form)
        return;
    m_form = form;
    coleta(form, m_controles);
    contaObj = int(m_controles.size());
    bool ok = false;
    // Text that is not a number, zero and negative sizes all fall back to 8.
    int tamanho = TamanhoFonteTextBox.trimmed().toInt(&ok);
    if (!ok || tamanho <= 0)
        tamanho = 8;
    for (QWidget* c : m_controles) {
        const QString tipo = TipoObjeto(c);
        if (tipo != QLatin1String("TEXTBOX") && tipo != QLatin1String("MASKEDBOX"))
            continue;
        Obj()->AddObjeto(c, 1);
        QFont f = c->font();
        f.setPointSize(tamanho);
        c->setFont(f);
    }
    form->installEventFilter(this);
    // Three ways to end: finished for dialogs, the close event for other windows, destroyed for a
    // form deleted without either.
    if (auto* d = qobject_cast<QDialog*>(form))
        connect(d, &QDialog::finished, this, [this] { libera(); });
    connect(form, &QObject::destroyed, this, [this] { libera(); });
}

void cMapeiaForm::LimpaTextBox()
{
    for (QWidget* c : m_controles) {
        if (!c)
            continue;
        // The mask has to go first: with it in place, an empty text would show the prompts.
        // Clearing the mask alone keeps the old text, so both calls are needed.
        if (auto* m = qobject_cast<MascaraEdit*>(c)) {
            m->setMask(QString());
            m->setText(QString());
        } else if (TipoObjeto(c) == QLatin1String("TEXTBOX")) {
            defineTexto(c, QString());
        }
    }
}

bool cMapeiaForm::eventFilter(QObject* objeto, QEvent* evento)
{
    // The filter runs before the form has handled the event, so whether it closed is known one
    // event-loop turn later.
    if (objeto == m_form && evento->type() == QEvent::Close) {
        // Released once the close went through; a form that refused it keeps its wrappers.
        QTimer::singleShot(0, this, [this] {
            if (m_form && !m_form->isVisible())
                libera();
        });
    }
    return false;
}

} // namespace core
