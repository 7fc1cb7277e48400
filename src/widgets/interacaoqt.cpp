/*
 * Shows the program's messages, questions and choosers as modal Qt dialogs and turns their outcome
 * back into the platform layer's own types. One QtInteraction object does the work;
 * instalaDialogosQt registers it as the default, first while static objects are initialised and
 * again whenever the program calls it. A request comes in as a plain struct, fills a dialog built
 * on the stack, and the call blocks until the user answers. Cancelled input, file and printer
 * dialogs come back as nullopt, which callers must check before using the value.
 */
#include "widgets/interacaoqt.h"

#include "configini.h"

#include "platform/interaction.h"
#include "widgets/configini.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace core {
namespace {

using platform::Button;
using platform::FileRequest;
using platform::Icon;
using platform::InputRequest;
using platform::Message;
using platform::programTitle;
using platform::textoBotao;

// Button::None becomes NoButton, which is zero and so adds nothing when show ORs the flags
// together.
QMessageBox::StandardButton toQt(Button b)
{
    switch (b) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Ignore: return QMessageBox::Ignore;
    case Button::None: break;
    }
    return QMessageBox::NoButton;
}

// Takes an int because QMessageBox::exec returns one; a value outside the seven known buttons
// becomes Button::None.
Button fromQt(int b)
{
    switch (b) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Cancel: return Button::Cancel;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    case QMessageBox::Abort: return Button::Abort;
    case QMessageBox::Retry: return Button::Retry;
    case QMessageBox::Ignore: return Button::Ignore;
    default: return Button::None;
    }
}

class QtInteraction final : public platform::Interaction {
public:
    Button show(QWidget* parent, const Message& m) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(m.title.isEmpty() ? programTitle() : m.title);
        box.setText(m.text);
        switch (m.icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        }
        // The flags form a set: a button listed twice appears once, and Qt, not the order of
        // m.buttons, decides the layout.
        QMessageBox::StandardButtons buttons;
        for (Button b : m.buttons)
            buttons |= toQt(b);
        box.setStandardButtons(buttons);
        // The captions are the program's own, whatever translations the machine has.
        for (Button b : m.buttons)
            if (QAbstractButton* botao = box.button(toQt(b)))
                botao->setText(textoBotao(b));
        // Must come after setStandardButtons, because Qt looks the default up among the buttons
        // the box already has.
        if (m.defaultButton != Button::None)
            box.setDefaultButton(toQt(m.defaultButton));
        // Esc or the window's close button yields Qt's escape button, for example Cancel when the
        // box has one.
        return fromQt(box.exec());
    }

    std::optional<QString> input(QWidget* parent, const InputRequest& r) override
    {
        QInputDialog d(parent);
        d.setWindowTitle(r.title.isEmpty() ? programTitle() : r.title);
        d.setLabelText(r.prompt);
        d.setTextEchoMode(r.password ? QLineEdit::Password : QLineEdit::Normal);
        d.setTextValue(r.defaultText);
        d.setOkButtonText(textoBotao(Button::Ok));
        d.setCancelButtonText(textoBotao(Button::Cancel));
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        // An accepted but empty box returns an empty string, so callers can tell it from a cancel.
        return d.textValue();
    }

    int runModal(QDialog* form) override { return form->exec(); }

    std::optional<QString> chooseFile(QWidget* parent, const FileRequest& r) override
    {
        QString chosen;
        switch (r.mode) {
        case FileRequest::Mode::Open:
            chosen = QFileDialog::getOpenFileName(parent, r.title, r.directory, r.filter);
            break;
        case FileRequest::Mode::Save:
            chosen = QFileDialog::getSaveFileName(parent, r.title, r.directory, r.filter);
            break;
        case FileRequest::Mode::Folder:
            chosen = QFileDialog::getExistingDirectory(parent, r.title, r.directory);
            break;
        }
        // Qt's static file dialogs report a cancel as an empty path.
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    }

    std::optional<QString> choosePrinter(QWidget* parent, const QStringList& printers,
                                         const QString& current) override
    {
        QInputDialog d(parent);
        d.setWindowTitle(programTitle());
        d.setLabelText(QObject::tr("Impressora"));
        d.setComboBoxItems(printers);
        d.setComboBoxEditable(false);
        // A current printer that is no longer installed is not preselected; the list then opens on
        // its first entry.
        if (printers.contains(current))
            d.setTextValue(current);
        d.setOkButtonText(textoBotao(Button::Ok));
        d.setCancelButtonText(textoBotao(Button::Cancel));
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return d.textValue();
    }
};

QtInteraction& qtInteraction()
{
    // Built on first use, so it is ready even when the call comes during static initialisation,
    // and its address stays valid for the registration.
    static QtInteraction instance;
    return instance;
}

// Loading the widgets layer makes the Qt dialogs the default.
const bool g_instalada = (instalaDialogosQt(), true);

} // namespace

void instalaDialogosQt()
{
    // Repeating the call is harmless: it hands over the same object and the same function again.
    platform::installDefault(&qtInteraction());
    defineAbreFrmConfigIni(abreFrmConfigIni);
}

} // namespace core
