/*
 * Stands in for the platform's dialogs while a test runs, answering each prompt from a queue of
 * scripted steps. The expect methods append steps; each prompt override records what was shown,
 * takes the front step through next(), compares the two and returns the scripted answer.
 * Mismatches are reported as non-fatal test failures, so the program under test gets an answer and
 * carries on. Steps left in the queue are reported by verifyDone(), which the destructor also
 * calls.
 */
#include "scriptedinteraction.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {
const char* kindName(ScriptedInteraction::Shown::Kind k)
{
    using K = ScriptedInteraction::Shown::Kind;
    switch (k) {
    case K::Message: return "message";
    case K::Input: return "input";
    case K::Modal: return "modal form";
    case K::File: return "file choice";
    case K::Printer: return "printer choice";
    }
    return "?";
}
}

// install() hands back the interaction it replaces, which the destructor reinstalls. Nested
// scripts must therefore end in reverse order of creation, or an ended one would be put back.
ScriptedInteraction::ScriptedInteraction() : m_replaced(platform::install(this)) {}

ScriptedInteraction::~ScriptedInteraction()
{
    platform::install(m_replaced);
    verifyDone();
}

void ScriptedInteraction::verifyDone()
{
    for (const Step& s : m_steps)
        ADD_FAILURE() << "scripted " << kindName(s.kind) << " never asked for: \""
                      << s.textPart.toStdString() << "\"";
    // Clearing keeps the destructor from reporting the same steps again after a test has called
    // verifyDone() itself.
    m_steps.clear();
}

ScriptedInteraction& ScriptedInteraction::expect(platform::Icon icon, Esperado title, Esperado text,
                                                 platform::Button answer, Onde where)
{
    // nullopt means that no preselected button was named, which show() accepts only for a message
    // with a single button.
    return expectMessage(icon, std::move(title), std::move(text), answer, std::nullopt, where);
}

ScriptedInteraction& ScriptedInteraction::expect(platform::Icon icon, Esperado title, Esperado text,
                                                 platform::Button answer, platform::Button preselected,
                                                 Onde where)
{
    return expectMessage(icon, std::move(title), std::move(text), answer, preselected, where);
}

ScriptedInteraction& ScriptedInteraction::expectMessage(platform::Icon icon, Esperado title, Esperado text,
                                                        platform::Button answer,
                                                        std::optional<platform::Button> preselected,
                                                        Onde where)
{
    // The check also catches contendo(""), since every string contains the empty one. The failure
    // points at the test's own line and no step is queued, so the message it was meant for will
    // meet the next step, or none.
    for (const Esperado* e : {&title, &text}) {
        if (!e->aberto() && e->texto().isEmpty()) {
            ADD_FAILURE_AT(where.file_name(), int(where.line()))
                << "an empty title or text would match any message: say testsupport::qualquer";
            return *this;
        }
    }
    // textPart only describes the step in failure reports; show() compares against title and
    // messageText. The initializers follow the field order of Step, so a field inserted among them
    // would shift the values.
    Step s {Shown::Kind::Message, icon, QString::fromStdString(text.descricao()), answer, {}, {}, title, text};
    s.preselected = preselected;
    s.where = where;
    m_steps.push_back(std::move(s));
    return *this;
}

ScriptedInteraction& ScriptedInteraction::expectInput(Esperado prompt, std::optional<QString> answer,
                                                      std::optional<QString> proposed, Onde where)
{
    // The description must be taken before prompt is moved into messageText below. A nullopt
    // answer is kept as it is and later returned to the program as the result of the prompt.
    Step s {Shown::Kind::Input, platform::Icon::None, QString::fromStdString(prompt.descricao()),
            platform::Button::None, std::move(answer), {}};
    s.messageText = std::move(prompt);
    s.proposed = std::move(proposed);
    s.where = where;
    m_steps.push_back(std::move(s));
    return *this;
}

ScriptedInteraction& ScriptedInteraction::expectModal(const QString& formName, std::function<int(QDialog*)> act)
{
    // For a modal step textPart is more than a description: runModal() compares it with the form's
    // objectName.
    m_steps.push_back({Shown::Kind::Modal, platform::Icon::None, formName, platform::Button::None, {},
                       std::move(act)});
    return *this;
}

ScriptedInteraction& ScriptedInteraction::expectFile(std::optional<QString> answer)
{
    m_steps.push_back({Shown::Kind::File, platform::Icon::None, {}, platform::Button::None, std::move(answer), {}});
    return *this;
}

ScriptedInteraction& ScriptedInteraction::expectPrinter(std::optional<QString> answer)
{
    m_steps.push_back(
        {Shown::Kind::Printer, platform::Icon::None, {}, platform::Button::None, std::move(answer), {}});
    return *this;
}

QList<platform::Message> ScriptedInteraction::messages() const
{
    QList<platform::Message> out;
    for (const Shown& s : m_shown)
        if (s.kind == Shown::Kind::Message)
            out << s.message;
    return out;
}

// Takes the front step if it is of the kind asked for. A step of another kind is used up as well:
// with an input and then a message scripted, a first message fails and discards the input step,
// and a second message gets the message step. Callers must handle nullopt, which means the failure
// is already reported.
std::optional<ScriptedInteraction::Step> ScriptedInteraction::next(Shown::Kind kind, const QString& description)
{
    if (m_steps.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << ": \"" << description.toStdString() << "\"";
        return std::nullopt;
    }
    Step s = m_steps.front();
    m_steps.pop_front();
    if (s.kind != kind) {
        ADD_FAILURE() << "expected " << kindName(s.kind) << " \"" << s.textPart.toStdString() << "\", got "
                      << kindName(kind) << ": \"" << description.toStdString() << "\"";
        return std::nullopt;
    }
    return s;
}

platform::Button ScriptedInteraction::show(QWidget*, const platform::Message& message)
{
    // Recorded before the step is looked up, so shown() and messages() include prompts that nobody
    // scripted.
    m_shown.append({Shown::Kind::Message, message, {}, {}, {}, {}});
    const auto s = next(Shown::Kind::Message, message.text);
    // With no step to follow, the message's own default button serves as the answer.
    if (!s)
        return message.defaultButton;
    const QString caption = message.title.isEmpty() ? platform::programTitle() : message.title;
    const std::string onde = std::string(s->where.file_name()) + ":" + std::to_string(s->where.line());
    EXPECT_EQ(int(s->icon), int(message.icon)) << "icon of \"" << message.text.toStdString() << "\", scripted at " << onde;
    if (!s->title.aberto()) {
        EXPECT_EQ(caption.toStdString(), s->title.texto().toStdString())
            << "title of \"" << message.text.toStdString() << "\", scripted at " << onde;
    }
    // A whole text is compared with EXPECT_EQ so that a failure prints both strings; a part goes
    // through aceita(), and an open text is not checked.
    if (!s->messageText.parcial()) {
        if (!s->messageText.aberto()) {
            EXPECT_EQ(message.text.toStdString(), s->messageText.texto().toStdString())
                << "text of the message scripted at " << onde;
        }
    } else {
        EXPECT_TRUE(s->messageText.aceita(message.text))
            << "message \"" << message.text.toStdString() << "\" lacks \"" << s->messageText.texto().toStdString()
            << "\", scripted at " << onde;
    }
    // Only an expectation: the scripted button is returned below even if the message does not
    // offer it.
    EXPECT_TRUE(message.buttons.contains(s->button))
        << "answer not among the buttons of \"" << message.text.toStdString() << "\", scripted at " << onde;
    // A named button must be the default one; unnamed, it must be the message's sole button. So a
    // Yes/No message scripted without a preselected button fails at the step's own line, even when
    // its icon, title and text all match. Captions are compared instead of enum values, which
    // makes the failure readable.
    if (s->preselected) {
        EXPECT_EQ(platform::textoBotao(message.defaultButton).toStdString(),
                  platform::textoBotao(*s->preselected).toStdString())
            << "preselected button of \"" << message.text.toStdString() << "\", scripted at " << onde;
    } else if (message.buttons.size() == 1) {
        EXPECT_EQ(platform::textoBotao(message.defaultButton).toStdString(),
                  platform::textoBotao(message.buttons.first()).toStdString())
            << "preselected button of \"" << message.text.toStdString() << "\", scripted at " << onde;
    } else {
        ADD_FAILURE_AT(s->where.file_name(), int(s->where.line()))
            << "\"" << message.text.toStdString() << "\" offers " << message.buttons.size()
            << " buttons and preselects \"" << platform::textoBotao(message.defaultButton).toStdString()
            << "\": the step must say which button is preselected";
    }
    return s->button;
}

std::optional<QString> ScriptedInteraction::input(QWidget*, const platform::InputRequest& request)
{
    m_shown.append({Shown::Kind::Input, {}, request, {}, {}, {}});
    const auto s = next(Shown::Kind::Input, request.prompt);
    if (!s)
        return std::nullopt;
    const std::string onde = std::string(s->where.file_name()) + ":" + std::to_string(s->where.line());
    if (s->messageText.parcial() || s->messageText.aberto()) {
        EXPECT_TRUE(s->messageText.aceita(request.prompt))
            << "prompt \"" << request.prompt.toStdString() << "\" lacks \"" << s->messageText.texto().toStdString()
            << "\", scripted at " << onde;
    } else {
        EXPECT_EQ(request.prompt.toStdString(), s->messageText.texto().toStdString())
            << "text of the prompt scripted at " << onde;
    }
    // Checked only when the test gave a proposed text; an empty string given here requires an
    // empty box, while nullopt skips the check.
    if (s->proposed) {
        EXPECT_EQ(request.defaultText.toStdString(), s->proposed->toStdString())
            << "text proposed by the prompt scripted at " << onde;
    }
    return s->text;
}

int ScriptedInteraction::runModal(QDialog* form)
{
    m_shown.append({Shown::Kind::Modal, {}, {}, form->objectName(), {}, {}});
    const auto s = next(Shown::Kind::Modal, form->objectName());
    if (!s)
        return QDialog::Rejected;
    // A different name is reported, yet act still runs on the form that was opened, so act must
    // cope with a form of another type.
    EXPECT_EQ(s->textPart.toStdString(), form->objectName().toStdString());
    return s->act ? s->act(form) : int(QDialog::Rejected);
}

std::optional<QString> ScriptedInteraction::chooseFile(QWidget*, const platform::FileRequest& request)
{
    // The title and filter also fill the message slot, but messages() selects by kind and so
    // leaves file choices out.
    m_shown.append({Shown::Kind::File, {request.title, request.filter}, {}, {}, {}, request});
    const auto s = next(Shown::Kind::File, request.title);
    // nullopt results both from a scripted nullopt and from a missing or mismatched step; only the
    // latter adds a failure.
    return s ? s->text : std::nullopt;
}

std::optional<QString> ScriptedInteraction::choosePrinter(QWidget*, const QStringList& printers, const QString&)
{
    m_shown.append({Shown::Kind::Printer, {}, {}, {}, printers, {}});
    // File and printer steps hold no expected text, so only their place in the order is checked;
    // the joined printer names merely describe the prompt in a failure.
    const auto s = next(Shown::Kind::Printer, printers.join(", "));
    return s ? s->text : std::nullopt;
}

} // namespace testsupport
