#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class QDialog;

namespace platform {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore };

struct Message {
    QString title;
    QString text;
    Icon icon = Icon::Information;
    QList<Button> buttons {Button::Ok};
    Button defaultButton = Button::Ok;
};

struct InputRequest {
    QString title;
    QString prompt;
    QString defaultText;
    bool password = false;
};

struct FileRequest {
    enum class Mode { Open, Save, Folder };
    Mode mode = Mode::Open;
    QString title;
    QString directory;
    QString filter;     // "Imagens (*.jpg *.bmp)"
};

// Every message box, question, input prompt, modal form and file or printer
// choice of the program goes through here, so that tests can answer them.
class Interaction {
public:
    virtual ~Interaction() = default;
    virtual Button show(QWidget* parent, const Message& message) = 0;
    // Empty optional when the operator cancels.
    virtual std::optional<QString> input(QWidget* parent, const InputRequest& request) = 0;
    // Runs a modal form; the result is QDialog's (Accepted/Rejected or done(n)).
    virtual int runModal(QDialog* form) = 0;
    virtual std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request) = 0;
    // Offered printer names; the chosen one, or empty when cancelled.
    virtual std::optional<QString> choosePrinter(QWidget* parent, const QStringList& printers,
                                                 const QString& current) = 0;
};

Interaction& interaction();
// nullptr restores the Qt dialogs; the one replaced (nullptr: the Qt dialogs).
Interaction* install(Interaction* replacement);
// What interaction() answers with when nothing is installed: the widgets layer
// sets the Qt dialogs here. Without it nothing is shown (a message goes to the
// error output and gets its default button; prompts and forms are cancelled).
void installDefault(Interaction* padrao);

// Qt's own texts (standard buttons, file and print dialogs) in Brazilian Portuguese:
// installs Qt's pt_BR translations; false when they are not installed here.
bool carregaTraducoes();
// The caption of a button of the message boxes ("Sim", "Não", "Cancelar", "OK", ...).
QString textoBotao(Button b);

// The caption message boxes carry when they have no title of their own.
QString programTitle();
void setProgramTitle(const QString& title);

// Shorthands for the common boxes.
Button aviso(QWidget* parent, const QString& text, Icon icon = Icon::Information,
             const QString& title = {});
bool perguntaSimNao(QWidget* parent, const QString& text, const QString& title = {},
                    Button defaultButton = Button::No, Icon icon = Icon::Question);

} // namespace platform
