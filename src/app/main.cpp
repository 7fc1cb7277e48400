#include "core/conexao.h"
#include "core/configini.h"
#include "core/erros.h"
#include "core/segredos.h"
#include "programa/ligacao.h"
#include "schema/criacao.h"
#include "shell/inicio.h"

#include "platform/fim.h"
#include "platform/interaction.h"

#include <QApplication>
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

// "korvanto --cria-tabelas": on a database without tables, creates every declared
// table (the provisioning of a new installation); a database with tables is left alone.
int criaTabelas()
{
    shell::LeUnidadeConexao();
    core::LeConfiguracaoIni(true);
    core::AbreConexao();
    core::Conexao& cx = core::CONEXAO_GERAL();
    const core::Registros r = cx.consulta(QStringLiteral(
        "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"));
    if (r.campo(0).toLongLong() > 0)
        return 0;
    schema::CriaTabelasDeclaradas(cx);
    return 0;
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

    Aplicacao app(argc, argv);
    app.setApplicationName(QStringLiteral("korvanto"));
    platform::setProgramTitle(QStringLiteral("KORVANTO"));

    try {
        if (argc == 2 && qstrcmp(argv[1], "--cria-tabelas") == 0)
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
