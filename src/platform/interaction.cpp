#include "interaction.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <utility>

namespace platform {
namespace {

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

class QtInteraction final : public Interaction {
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
        QMessageBox::StandardButtons buttons;
        for (Button b : m.buttons)
            buttons |= toQt(b);
        box.setStandardButtons(buttons);
        // The captions are the program's own, whatever translations the machine has.
        for (Button b : m.buttons)
            if (QAbstractButton* botao = box.button(toQt(b)))
                botao->setText(textoBotao(b));
        if (m.defaultButton != Button::None)
            box.setDefaultButton(toQt(m.defaultButton));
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
    static QtInteraction instance;
    return instance;
}

Interaction* g_installed = nullptr;
QString g_title = QStringLiteral("KORVANTO");

} // namespace

Interaction& interaction() { return g_installed ? *g_installed : qtInteraction(); }
Interaction* install(Interaction* replacement) { return std::exchange(g_installed, replacement); }

QString textoBotao(Button b)
{
    switch (b) {
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Cancelar");
    case Button::Yes: return QStringLiteral("Sim");
    case Button::No: return QStringLiteral("Não");
    case Button::Abort: return QStringLiteral("Anular");
    case Button::Retry: return QStringLiteral("Repetir");
    case Button::Ignore: return QStringLiteral("Ignorar");
    case Button::None: break;
    }
    return {};
}

bool carregaTraducoes()
{
    static QTranslator* traducao = nullptr;
    if (traducao)
        return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!t->load(QStringLiteral("qtbase_pt_BR"), pasta) && !t->load(QStringLiteral("qt_pt_BR"), pasta)) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    traducao = t;
    return true;
}

QString programTitle() { return g_title; }
void setProgramTitle(const QString& title) { g_title = title; }

Button aviso(QWidget* parent, const QString& text, Icon icon, const QString& title)
{
    return interaction().show(parent, {title, text, icon, {Button::Ok}, Button::Ok});
}

bool perguntaSimNao(QWidget* parent, const QString& text, const QString& title, Button defaultButton,
                    Icon icon)
{
    return interaction().show(parent, {title, text, icon, {Button::Yes, Button::No}, defaultButton})
        == Button::Yes;
}

} // namespace platform
