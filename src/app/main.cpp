#include "core/conexao.h"
#include "core/configini.h"
#include "core/erros.h"
#include "core/segredos.h"
#include "programa/ligacao.h"
#include "schema/backup.h"
#include "schema/criacao.h"
#include "shell/inicio.h"
#include "widgets/interacaoqt.h"

#include "platform/fim.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// A window program on Windows has no console: a command-line switch reads and
// writes the console of whoever started it (a prompt, a script), when there is
// one. Streams the caller redirected to files or pipes are kept as they are.
void ligaConsoleDoPai()
{
#ifdef Q_OS_WIN
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    const auto liga = [](std::FILE* fluxo, const char* nome, const char* modo) {
        if (_fileno(fluxo) < 0) {
            std::FILE* f = nullptr;
            freopen_s(&f, nome, modo, fluxo);
        }
    };
    liga(stdin, "CONIN$", "r");
    liga(stdout, "CONOUT$", "w");
    liga(stderr, "CONOUT$", "w");
#endif
}

// "korvanto --protege-senha": reads a password on standard input and prints it
// sealed with this installation's key, as line 2 of the quick-login file wants it.
int protegeSenha()
{
    QTextStream entrada(stdin);
    const QString senha = entrada.readLine();
    QTextStream(stdout) << core::Cifra(senha) << Qt::endl;
    return 0;
}

// Without a window: every message goes to standard error, every question and form is declined.
class InteracaoTerminal final : public platform::Interaction {
public:
    platform::Button show(QWidget*, const platform::Message& m) override
    {
        QTextStream(stderr) << "korvanto: " << (m.title.isEmpty() ? QString() : m.title + QStringLiteral(": "))
                            << QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << Qt::endl;
        for (platform::Button b : {platform::Button::No, platform::Button::Cancel})
            if (m.buttons.contains(b))
                return b;
        return m.defaultButton;
    }
    std::optional<QString> input(QWidget*, const platform::InputRequest&) override { return std::nullopt; }
    int runModal(QDialog*) override { return 0; }
    std::optional<QString> chooseFile(QWidget*, const platform::FileRequest&) override { return std::nullopt; }
    std::optional<QString> choosePrinter(QWidget*, const QStringList&, const QString&) override
    {
        return std::nullopt;
    }
};

// "korvanto --cria-tabelas": creates every declared table the database lacks (the
// provisioning of a new installation, or one a stopped run left half made). Shows
// no window: errors go to standard error and the exit code is not 0.
int criaTabelas()
{
    InteracaoTerminal terminal;
    platform::install(&terminal);
    platform::encerramentoLancaExcecao();
    int resultado = 0;
    try {
        shell::LeUnidadeConexao();
        core::LeConfiguracaoIni(true);
        core::AbreConexao();
        const QStringList criadas = schema::CriaTabelasAusentes(core::CONEXAO_GERAL());
        if (!criadas.isEmpty())
            QTextStream(stdout) << "korvanto: " << criadas.size() << " tabelas criadas" << Qt::endl;
    } catch (const platform::ProgramaEncerrado& e) {
        resultado = e.code() == 0 ? 1 : e.code();   // ended before the tables were made
    } catch (const std::exception& e) {
        QTextStream(stderr) << "korvanto: " << QString::fromUtf8(e.what()) << Qt::endl;
        resultado = 1;
    }
    platform::install(nullptr);
    return resultado;
}

// An error nobody caught goes first to the handler the program's wiring
// installed (errors it survives: nothing was left half done); any other is
// shown in an error box and ends the program.
class Aplicacao final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receptor, QEvent* evento) override
    {
        try {
            return QApplication::notify(receptor, evento);
        } catch (const std::exception& e) {
            if (platform::trataErroEvento(receptor, e))
                return true;
            platform::aviso(nullptr, core::MensagemParaOperador(e), platform::Icon::Critical);
            platform::encerraPrograma(1);
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        ligaConsoleDoPai();
    if (argc == 2 && qstrcmp(argv[1], "--protege-senha") == 0) {
        QCoreApplication app(argc, argv);
        return protegeSenha();
    }

    const bool soTabelas = argc == 2 && qstrcmp(argv[1], "--cria-tabelas") == 0;
    if (soTabelas)
        qputenv("QT_QPA_PLATFORM", "offscreen");   // never a window, with or without a display
    Aplicacao app(argc, argv);
    core::instalaDialogosQt();
    app.setApplicationName(QStringLiteral("korvanto"));
    platform::setProgramTitle(QStringLiteral("KORVANTO"));
    platform::carregaTraducoes();
    // Option files and partial dumps of a run that was killed.
    schema::RemoveArquivosTemporarios();

    try {
        if (soTabelas)
            return criaTabelas();
        programa::LigaPrograma();
        shell::LeUnidadeConexao();
        shell::IniciaSistema();
    } catch (const std::exception& e) {
        platform::aviso(nullptr, QString::fromUtf8(e.what()), platform::Icon::Critical);
        return 1;
    }
    return app.exec();
}
