#pragma once

#include "platform/interaction.h"

#include <QDialog>
#include <QList>

#include <deque>
#include <functional>
#include <optional>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace testsupport {

// Where a test scripted a step. clang 14 with libstdc++ 12 has no source_location;
// the compilers' own builtins give the same file and line there.
#if defined(__cpp_lib_source_location)
using Onde = std::source_location;
#else
struct Onde {
    static constexpr Onde current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
    {
        return Onde {file, line};
    }
    constexpr const char* file_name() const { return m_file; }
    constexpr unsigned line() const { return m_line; }
    const char* m_file = "";
    unsigned m_line = 0;
};
#endif

// Leaves the title or the text of a scripted message open; a step says so with
// this, never with an empty text.
struct Qualquer {};
inline constexpr Qualquer qualquer {};

// A part of a text, for the rare step that cannot know the rest (a path made at
// run time, a server's own words): contendo("…"). Every other text is whole.
struct Contendo {
    QString parte;
};
inline Contendo contendo(const char* parte) { return {QString::fromUtf8(parte)}; }
inline Contendo contendo(const char16_t* parte) { return {QString::fromUtf16(parte)}; }
inline Contendo contendo(const QString& parte) { return {parte}; }

// What a step expects of a title, a text or a prompt: the whole text shown, a part
// of it when the step says contendo(…), or anything when it says qualquer.
class Esperado {
public:
    Esperado(const char* texto) : m_texto(QString::fromUtf8(texto)) {}
    Esperado(const char16_t* texto) : m_texto(QString::fromUtf16(texto)) {}
    Esperado(const QString& texto) : m_texto(texto) {}
    Esperado(Contendo parte) : m_texto(std::move(parte.parte)), m_parcial(true) {}
    Esperado(Qualquer) : m_aberto(true) {}
    bool aberto() const { return m_aberto; }
    bool parcial() const { return m_parcial; }
    const QString& texto() const { return m_texto; }
    bool aceita(const QString& mostrado) const
    {
        return m_aberto || (m_parcial ? mostrado.contains(m_texto) : mostrado == m_texto);
    }
    std::string descricao() const
    {
        return m_aberto ? "<qualquer>" : m_parcial ? "<contendo> " + m_texto.toStdString() : m_texto.toStdString();
    }
private:
    QString m_texto;
    bool m_aberto = false;
    bool m_parcial = false;
};

// Answers the program's prompts in the order a test scripted them, and records
// every one. A prompt nobody scripted, or of another kind, fails the test; so
// does a scripted step that was never asked for. A script made while another
// is installed replaces it until it ends, then puts it back.
class ScriptedInteraction final : public platform::Interaction {
public:
    struct Shown {
        enum class Kind { Message, Input, Modal, File, Printer } kind;
        platform::Message message;        // Message
        platform::InputRequest input;     // Input
        QString formName;                 // Modal: the form's objectName
        QStringList printers;             // Printer
        platform::FileRequest file;       // File: the whole request
    };

    ScriptedInteraction();
    ~ScriptedInteraction() override;

    // A message with this icon, whose caption is title (a message without a title
    // of its own shows the program's) and whose text is text, answered with answer.
    // A message of one button must preselect it; a message offering more than one
    // is scripted with the button it preselects, and fails when another is.
    ScriptedInteraction& expect(platform::Icon icon, Esperado title, Esperado text, platform::Button answer,
                                Onde where = Onde::current());
    ScriptedInteraction& expect(platform::Icon icon, Esperado title, Esperado text, platform::Button answer,
                                platform::Button preselected,
                                Onde where = Onde::current());

    // An input prompt whose text is prompt; when proposed is given, the text the
    // box offers must be it.
    ScriptedInteraction& expectInput(Esperado prompt, std::optional<QString> answer,
                                     std::optional<QString> proposed = std::nullopt,
                                     Onde where = Onde::current());
    // A modal form of this objectName; act runs on it instead of exec() and
    // gives the result (default: Rejected).
    ScriptedInteraction& expectModal(const QString& formName,
                                     std::function<int(QDialog*)> act = {});
    ScriptedInteraction& expectFile(std::optional<QString> answer);
    ScriptedInteraction& expectPrinter(std::optional<QString> answer);

    const QList<Shown>& shown() const { return m_shown; }
    QList<platform::Message> messages() const;
    bool done() const { return m_steps.empty(); }
    void verifyDone();   // fails for steps left, and forgets them

    platform::Button show(QWidget* parent, const platform::Message& message) override;
    std::optional<QString> input(QWidget* parent, const platform::InputRequest& request) override;
    int runModal(QDialog* form) override;
    std::optional<QString> chooseFile(QWidget* parent, const platform::FileRequest& request) override;
    std::optional<QString> choosePrinter(QWidget* parent, const QStringList& printers,
                                         const QString& current) override;

private:
    struct Step {
        Shown::Kind kind;
        platform::Icon icon = platform::Icon::None;
        QString textPart;
        platform::Button button = platform::Button::None;
        std::optional<QString> text;
        std::function<int(QDialog*)> act;
        Esperado title = qualquer;        // Message
        Esperado messageText = qualquer;  // Message, Input (the prompt)
        std::optional<platform::Button> preselected;  // Message
        std::optional<QString> proposed;  // Input
        Onde where {};
    };
    std::optional<Step> next(Shown::Kind kind, const QString& description);
    ScriptedInteraction& expectMessage(platform::Icon icon, Esperado title, Esperado text, platform::Button answer,
                                       std::optional<platform::Button> preselected, Onde where);

    platform::Interaction* m_replaced = nullptr;
    std::deque<Step> m_steps;
    QList<Shown> m_shown;
};

} // namespace testsupport
