#pragma once

#include "platform/interaction.h"

#include <QDialog>
#include <QList>

#include <deque>
#include <functional>
#include <optional>

namespace testsupport {

// Answers the program's prompts in the order a test scripted them, and records
// every one. A prompt nobody scripted, or of another kind, fails the test; so
// does a scripted step that was never asked for.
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

    // A message whose text contains textPart (empty: any text), with this icon.
    ScriptedInteraction& expect(platform::Icon icon, const QString& textPart, platform::Button answer);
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
    };
    std::optional<Step> next(Shown::Kind kind, const QString& description);

    std::deque<Step> m_steps;
    QList<Shown> m_shown;
};

} // namespace testsupport
