// The reference fills against their floors, measured in the same run: the
// municipalities filled in one step against the same rows inserted one
// statement each, and the IBPT import of a 13,000-line file against one
// hand-written multi-row INSERT of its rows through the MariaDB C API.
//
// Needs a server: bench/com-servidor.sh bench_referencias starts a private one.
// Makes its own database and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "taxforms/cargastributacao.h"
#include "taxation/referencias.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "platform/interaction.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
// Name of the database selected once the run's own database is in use; abreCapi gets it so that
// the raw connection works on the same tables as cx().
QString g_banco;
// Null until main's callback opens it; main owns it and closes it after the run.
MYSQL* g_capi = nullptr;
// Holds the generated IBPT files and removes them when the program ends.
QTemporaryDir g_pasta;

// Counts the file's header too: the loops run from 1 to below this value, so 12,999 data rows go
// into the file and into the floor's INSERT alike.
constexpr int kLinhasIbpt = 13000;

// Messages answered at once, nothing shown.
class Silenciosa final : public platform::Interaction {
public:
    platform::Button show(QWidget*, const platform::Message&) override { return platform::Button::Ok; }
    // The calls that would ask for something return an empty optional, so an unattended run never
    // waits for a person.
    std::optional<QString> input(QWidget*, const platform::InputRequest&) override { return std::nullopt; }
    int runModal(QDialog*) override { return 0; }
    std::optional<QString> chooseFile(QWidget*, const platform::FileRequest&) override { return std::nullopt; }
    std::optional<QString> choosePrinter(QWidget*, const QStringList&, const QString&) override { return std::nullopt; }
};

// Runs one statement on the raw connection and turns a failure into core::Erro with the server's
// text.
void sql(MYSQL* m, const std::string& s)
{
    if (mysql_real_query(m, s.data(), s.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(m)));
    // Null for statements without rows, such as INSERT and DELETE. A result set left unread would
    // make the next command on this connection fail.
    if (MYSQL_RES* r = mysql_store_result(m))
        mysql_free_result(r);
}

// Creates a declared table under a name of choice, so that CIDADES and CIDADES_UMA get the same
// columns and differ only in how they are filled. Throws when no declaration matches the name.
void criaDeclarada(const QString& nome, const QString& comoNome)
{
    // Taken by value: the rename below changes this copy and leaves the declaration as it was.
    for (schema::Tabela t : schema::tabelasDeclaradas())
        if (t.nome.compare(nome, Qt::CaseInsensitive) == 0) {
            t.nome = comoNome;
            cx().executa(schema::ComandoCriaTabela(t));
            return;
        }
    throw core::Erro(QStringLiteral("sem declaração: ") + nome);
}

// The IBPT file's lines, as the table's rows would be: code, ex, type,
// description, four rates, two dates, key, version, source.
QStringList linhaIbpt(int i, const QString& versao)
{
    // Only the code, the description and the version vary: i = 1 gives code 10000001, so no two
    // rows of a file share a code.
    return {QString::number(10000000 + i), QString(), QStringLiteral("0"),
            QStringLiteral("Mercadoria de teste número %1 com descrição média").arg(i), QStringLiteral("4.20"),
            QStringLiteral("6.10"), QStringLiteral("17.00"), QStringLiteral("0.00"), QStringLiteral("01/07/2024"),
            QStringLiteral("31/12/2024"), QStringLiteral("ABC123"), versao, QStringLiteral("IBPT")};
}

// Writes one file per version and returns its path; "24.2.A" gives ibpt-24.2.A.csv. Each line ends
// in a semicolon, as the header does.
QString arquivoIbpt(const QString& versao)
{
    const QString caminho = g_pasta.filePath(QStringLiteral("ibpt-%1.csv").arg(versao));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        throw core::Erro(QStringLiteral("não criou ") + caminho);
    f.write("codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
            "vigenciafim;chave;versao;fonte;\r\n");
    for (int i = 1; i < kLinhasIbpt; ++i)
        f.write((linhaIbpt(i, versao).join(u';') + QStringLiteral(";\r\n")).toUtf8());
    // The file is closed as f goes out of scope, so its content is on disk before the caller
    // imports it.
    return caminho;
}

void CidadesUmaPorVez(benchmark::State& st)
{
    const QString insere = QStringLiteral("INSERT INTO CIDADES_UMA (CID_COD, CID_EST, CID_NOM) VALUES (?, ?, ?)");
    for (auto _ : st) {
        // Emptying the table is left out of the time; each iteration then inserts into an empty
        // table.
        st.PauseTiming();
        cx().executa(QStringLiteral("DELETE FROM CIDADES_UMA"));
        st.ResumeTiming();
        for (const QStringList& c : taxation::CidadesEmbutidas())
            cx().executa(insere, {c[0], c[1], c[2]});
    }
}

void CidadesCarga(benchmark::State& st)
{
    taxation::CargasTributacao cargas;
    for (auto _ : st)
        cargas.CriaTabelaCidades();
    // Checked after all the iterations, so a fill that left rows out, or that added to those of
    // the run before, shows here as a wrong count.
    if (cx().consulta(QStringLiteral("SELECT COUNT(*) FROM CIDADES")).campo(0).toInt() != 5568)
        st.SkipWithError("CIDADES incompleta");
}

void IbptMultiplasLinhasCApi(benchmark::State& st)
{
    MYSQL* m = g_capi;
    for (auto _ : st) {
        st.PauseTiming();
        sql(m, "DELETE FROM MARGEM_PISO");
        // Declared anew in each iteration, so the cost of its memory, reserved below with the
        // clock running, is part of the floor.
        std::string s;
        st.ResumeTiming();
        s = "INSERT INTO MARGEM_PISO (MIMP_NCM,MIMP_EX,MIMP_TIPO,MIMP_DESCRICAO,MIMP_NACIONALFEDERAL,"
            "MIMP_IMPORTADOFEDERAL,MIMP_ESTADUAL,MIMP_MUNICIPAL,MIMP_VIGENCIAINICIO,MIMP_VIGENCIAFIM,MIMP_CHAVE,"
            "MIMP_VERSAO,MIMP_FONTE) VALUES ";
        // About 2 MB at once (13,000 times 160 bytes), so the text need not be moved repeatedly as
        // it grows.
        s.reserve(kLinhasIbpt * 160);
        // Escaping may need twice the value's bytes plus one, so 512 serves values up to 255
        // bytes. The longest here, a description, has 56 bytes and needs at most 113. Longer test
        // values need a larger buffer.
        char buf[512];
        for (int i = 1; i < kLinhasIbpt; ++i) {
            const QStringList l = linhaIbpt(i, QStringLiteral("1"));
            s += i == 1 ? "(" : ",(";
            for (int k = 0; k < l.size(); ++k) {
                QString v = l[k];
                // Fields 8 and 9 are the two dates, in the file as dd/MM/yyyy. The floor sends a
                // ready ISO date instead and so pays for no conversion.
                if (k == 8 || k == 9)
                    v = QStringLiteral("2024-07-01");
                const QByteArray b = v.toUtf8();
                s += k ? ",'" : "'";
                // The call returns the escaped length without the terminator, so exactly those
                // bytes are appended.
                s.append(buf, mysql_real_escape_string(m, buf, b.constData(), b.size()));
                s += '\'';
            }
            s += ')';
        }
        sql(m, s);
    }
}

void IbptImporta(benchmark::State& st)
{
    // Static, so the files are written once and before the timed loop, even if the function is
    // entered again.
    static const QString a = arquivoIbpt(QStringLiteral("24.2.A")), b = arquivoIbpt(QStringLiteral("24.2.B"));
    taxation::CargasTributacao cargas;
    bool alterna = false;
    for (auto _ : st) {
        // Swaps the file on every pass, A first, so no import gets the same version as the one
        // just before it.
        alterna = !alterna;
        if (!cargas.ImportaIbpt(alterna ? a : b, true, nullptr, nullptr))
            st.SkipWithError("IBPT não importado");
    }
}

BENCHMARK(CidadesUmaPorVez)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CidadesCarga)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(IbptMultiplasLinhasCApi)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(IbptImporta)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Silenciosa silenciosa;
    // Installed before any benchmark runs, so that a message raised by the loads is answered at
    // once. The pointer refers to a local of main, which is why it is taken out again before main
    // returns.
    platform::install(&silenciosa);
    bench::ColetaTempos coleta;
    const int rc = bench::executaComBanco("bench_referencias", [&] {
        g_banco = cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0);
        // Opened inside the callback, because the database has to be selected before its name can
        // be read and handed over.
        g_capi = bench::abreCapi(g_banco);
        // Each declaration is created twice, once for the code measured and once for its floor, so
        // neither side works on the other's rows.
        criaDeclarada(QStringLiteral("CIDADES"), QStringLiteral("CIDADES"));
        criaDeclarada(QStringLiteral("CIDADES"), QStringLiteral("CIDADES_UMA"));
        criaDeclarada(QStringLiteral("MARGEM_IMPOSTO"), QStringLiteral("MARGEM_IMPOSTO"));
        criaDeclarada(QStringLiteral("MARGEM_IMPOSTO"), QStringLiteral("MARGEM_PISO"));
        benchmark::RunSpecifiedBenchmarks(&coleta);
        // The limits are ratios of the first case's time to the second's: if the cities one by one
        // take 100 ms, the fill in one step may take 20 ms.
        bench::imprimeProporcoes(coleta, {
            {"CidadesCarga", "CidadesUmaPorVez", 0.2},
            {"IbptImporta", "IbptMultiplasLinhasCApi", 2.0},
        });
    }, /*roda=*/false);
    // Still null if the run ended before the connection was opened.
    if (g_capi)
        mysql_close(g_capi);
    platform::install(nullptr);
    return rc;
}
