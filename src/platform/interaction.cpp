/*
 * Directs message boxes, prompts and modal forms to whichever Interaction object is in force.
 * interaction() chooses at each call: the installed replacement first, then the default, then a
 * built-in fallback that opens no window. aviso and perguntaSimNao build a Message and take the
 * same route. Installed objects are held by plain pointer and never deleted here, so they must
 * outlive their use.
 */
#include "interaction.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

#include <utility>

namespace platform {
namespace {

// Without the widgets layer (a program or test that shows no window) nothing is
// shown: a message is written to the error output and answered with its
// default button; prompts and forms are cancelled.
class SemJanelas final : public Interaction {
public:
    Button show(QWidget*, const Message& m) override
    {
        // A message without a title gets the program's; endl flushes, so the text is out before
        // the answer returns.
        QTextStream(stderr) << (m.title.isEmpty() ? programTitle() : m.title) << ": " << m.text << Qt::endl;
        return m.defaultButton;
    }
    std::optional<QString> input(QWidget*, const InputRequest&) override { return std::nullopt; }
    // The form is never run; 0 is QDialog::Rejected.
    int runModal(QDialog*) override { return 0; }
    std::optional<QString> chooseFile(QWidget*, const FileRequest&) override { return std::nullopt; }
    std::optional<QString> choosePrinter(QWidget*, const QStringList&, const QString&) override
    {
        return std::nullopt;
    }
};

Interaction& semJanelas()
{
    static SemJanelas instance;
    return instance;
}

Interaction* g_padrao = nullptr;
Interaction* g_installed = nullptr;
QString g_title = QStringLiteral("KORVANTO");

} // namespace

Interaction& interaction() { return g_installed ? *g_installed : g_padrao ? *g_padrao : semJanelas(); }
// Returns the previous replacement so that a caller can put it back afterwards by passing it in
// again.
Interaction* install(Interaction* replacement) { return std::exchange(g_installed, replacement); }
void installDefault(Interaction* padrao) { g_padrao = padrao; }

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
    // Only success is remembered: after a failure the next call tries again, and after a success
    // no second translator is installed.
    static QTranslator* traducao = nullptr;
    if (traducao)
        return true;
    // The application owns the translator, so it must exist before this is called.
    auto* t = new QTranslator(QCoreApplication::instance());
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The second name is tried only when the first does not load.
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
    // Anything other than Yes counts as no, a closed or cancelled box included. With the
    // windowless fallback the default button decides, so a plain call returns false there.
    return interaction().show(parent, {title, text, icon, {Button::Yes, Button::No}, defaultButton})
        == Button::Yes;
}

} // namespace platform
