#pragma once

#include "platform/interaction.h"

#include <QDialog>
#include <QList>

#include <deque>
#include <functional>
#include <optional>
#include <source_location>

namespace testsupport {

// Leaves the title or the text of a scripted message open; a step says so with
// this, never with an empty text.
struct Qualquer {};
inline constexpr Qualquer qualquer {};

// What a step expects of a title (the whole caption shown) or a text (a part of it).
class Esperado {
public:
    Esperado(const char* texto) : m_texto(QString::fromUtf8(texto)) {}
    Esperado(const char16_t* texto) : m_texto(QString::fromUtf16(texto)) {}
    Esperado(const QString& texto) : m_texto(texto) {}
    Esperado(Qualquer) : m_aberto(true) {}
    bool aberto() const { return m_aberto; }
    const QString& texto() const { return m_texto; }
    std::string descricao() const { return m_aberto ? "<qualquer>" : m_texto.toStdString(); }
private:
    QString m_texto;
    bool m_aberto = false;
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
    };

    ScriptedInteraction();
    ~ScriptedInteraction() override;

    // A message with this icon, whose caption is title (a message without a title
    // of its own shows the program's) and whose text contains textPart.
    ScriptedInteraction& expect(platform::Icon icon, Esperado title, Esperado textPart, platform::Button answer,
                                std::source_location where = std::source_location::current());

    ScriptedInteraction& expectInput(const QString& promptPart, std::optional<QString> answer);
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
        Esperado messageText = qualquer;  // Message
        std::source_location where {};
    };
    std::optional<Step> next(Shown::Kind kind, const QString& description);

    platform::Interaction* m_replaced = nullptr;
    std::deque<Step> m_steps;
    QList<Shown> m_shown;
};

} // namespace testsupport
