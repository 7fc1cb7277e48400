// The integrity tool on the whole declared schema: the full check of an
// up-to-date database, and "Criar Tabelas/Campos" building every table of an
// empty one. Needs the database server that scripts/test starts
// (KORVANTO_TEST_DB_* in the environment).
#include "proporcoes.h"
#include "schema/correcao.h"
#include "schema/frmintegridade.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "schema/integridade.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Yes to every question but the optional undeclared-columns step; Ok to messages.
class Respostas final : public platform::Interaction {
public:
    // Answers by icon first: anything that is not a question gets Ok, and only questions go on to
    // the text test. Nothing here waits for a user, so the tool runs unattended.
    platform::Button show(QWidget*, const platform::Message& m) override
    {
        if (m.icon != platform::Icon::Question)
            return platform::Button::Ok;
        // The step to decline is recognised by its wording alone. A question that no longer
        // contains this text would be answered Yes.
        return m.text.contains(QStringLiteral("CAMPOS SEM USO")) ? platform::Button::No : platform::Button::Yes;
    }
    std::optional<QString> input(QWidget*, const platform::InputRequest&) override { return std::nullopt; }
    int runModal(QDialog*) override { return 0; }
    std::optional<QString> chooseFile(QWidget*, const platform::FileRequest&) override { return std::nullopt; }
    std::optional<QString> choosePrinter(QWidget*, const QStringList&, const QString&) override { return std::nullopt; }
};

const QString Banco = QStringLiteral("kb_integridade");

// The connection that drops, creates and fills the database. It opens on the first call and is
// reused by later ones; a failed opening throws core::Erro with the message left in erro.
core::Conexao& admin()
{
    static core::Conexao cx(QStringLiteral("BENCH_ADMIN"));
    if (!cx.aberta()) {
        core::ParametrosConexao p {platform::chaves::DriverOdbcPadrao, qEnvironmentVariable("KORVANTO_TEST_DB_HOST"),
                                   QString(), qEnvironmentVariable("KORVANTO_TEST_DB_USER"),
                                   qEnvironmentVariable("KORVANTO_TEST_DB_PASSWORD"),
                                   qEnvironmentVariable("KORVANTO_TEST_DB_PORT")};
        QString erro;
        if (!cx.abre(core::TextoConexao(p), &erro))
            throw core::Erro(erro);
    }
    return cx;
}

// Leaves an empty database and the general connection opened anew. The general connection is
// closed before the drop and reopened only once the new database exists, so it never carries a
// session over from the dropped one.
void baseVazia()
{
    core::CONEXAO_GERAL().fecha();
    admin().executa(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Banco));
    admin().executa(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET latin1").arg(Banco));
    core::AbreConexao();
}

void BM_VerificacaoCompleta(benchmark::State& estado)
{
    baseVazia();
    // Repeated after each baseVazia because MySQL clears a session's default database when that
    // database is dropped, and the tables are created through this connection.
    admin().executa(QStringLiteral("USE `%1`").arg(Banco));
    schema::CriaTabelasDeclaradas(admin());
    // Stays -1 if no iteration runs, which sets that case apart from a check that found 0 errors.
    // Otherwise the counter shows the last iteration's count.
    int erros = -1;
    for (auto _ : estado) {
        schema::Painel painel;
        schema::VerificaIntegridade(painel);
        erros = painel.numeroErros();
    }
    estado.counters["tabelas"] = double(schema::tabelasDeclaradas().size());
    estado.counters["erros"] = erros;
}
BENCHMARK(BM_VerificacaoCompleta)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same check in the tool's window, shown, with its progress and repaints.
void BM_VerificacaoNaJanela(benchmark::State& estado)
{
    baseVazia();
    admin().executa(QStringLiteral("USE `%1`").arg(Banco));
    schema::CriaTabelasDeclaradas(admin());
    // The window is built, shown and given its first events before the loop, so only the checks
    // and the repaints they cause are timed. One window serves all five iterations.
    schema::FrmIntegridade janela;
    janela.show();
    QCoreApplication::processEvents();
    for (auto _ : estado) {
        schema::VerificaIntegridade(janela.painel());
        // Inside the timed loop, so events still pending after the check count towards its time.
        QCoreApplication::processEvents();
    }
    estado.counters["erros"] = janela.painel().numeroErros();
}
BENCHMARK(BM_VerificacaoNaJanela)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CriaEsquemaPelaFerramenta(benchmark::State& estado)
{
    int depois = -1;
    for (auto _ : estado) {
        // Emptying the database and the first check are kept out of the time; the timer runs again
        // just before the creation step.
        estado.PauseTiming();
        baseVazia();
        schema::Painel antes;
        // Must come before CriaTabelasCampos and after baseVazia, so that the list describes the
        // empty database.
        schema::VerificaIntegridade(antes);   // lists every declaration in ERRO_TAB.TXT
        estado.ResumeTiming();
        schema::Painel painel;
        schema::CriaTabelasCampos(painel);
        estado.PauseTiming();
        // An untimed second check with its own panel: erros_depois is what it still finds after
        // the tables are built.
        schema::Painel verifica;
        schema::VerificaIntegridade(verifica);
        depois = verifica.numeroErros();
        // The timer has to be running again when the iteration ends, because Google Benchmark
        // stops it itself after the last one.
        estado.ResumeTiming();
    }
    estado.counters["erros_depois"] = depois;
}
BENCHMARK(BM_CriaEsquemaPelaFerramenta)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is constructed, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Holds the settings file and the drive root for this run, and is removed with its contents
    // when main returns.
    QTemporaryDir pasta;
    platform::Instalacao::setArquivo(pasta.filePath(QStringLiteral("instalacao.ini")));
    platform::setRaizDrives(pasta.filePath(QStringLiteral("drives")));
    core::UNIDADE_CONEXAO() = QStringLiteral("C:");
    core::ini().INI_IP = qEnvironmentVariable("KORVANTO_TEST_DB_HOST");
    // The same name that baseVazia drops and creates; the two must stay equal for the general
    // connection to reach the database being measured.
    core::ini().INI_BANCO = Banco;
    core::ini().INI_USUARIO = qEnvironmentVariable("KORVANTO_TEST_DB_USER");
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, qEnvironmentVariable("KORVANTO_TEST_DB_PASSWORD"));
    platform::Instalacao::setValor(platform::chaves::PortaBanco, qEnvironmentVariable("KORVANTO_TEST_DB_PORT"));
    platform::Instalacao::setValor(schema::chaves::UsuarioAdmin, qEnvironmentVariable("KORVANTO_TEST_DB_USER"));
    platform::Instalacao::setValor(schema::chaves::VisualizadorTexto, QStringLiteral("true"));
    Respostas respostas;
    platform::install(&respostas);
    benchmark::Initialize(&argc, argv);
    bench::ColetaTempos coleta;
    benchmark::RunSpecifiedBenchmarks(&coleta);
    // The last number is the allowed ratio of the first time to the second: with a plain check of
    // 200 ms, the one in the window may take 300 ms.
    bench::imprimeProporcoes(coleta, {{"BM_VerificacaoNaJanela", "BM_VerificacaoCompleta", 1.5}});
    benchmark::Shutdown();
    admin().executa(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Banco));
    // Respostas lives on main's stack, so it is uninstalled before it goes out of scope.
    platform::install(nullptr);
    return 0;
}
