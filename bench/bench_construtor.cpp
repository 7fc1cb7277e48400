// The statement builder against the same statements written by hand, on one
// connection: through Conexao (the ODBC path the builder runs on) and through
// plain QSqlQuery (Qt's QODBC driver) on the same QSqlDatabase.
//
// Needs a server: KORVANTO_TEST_DB_HOST, _PORT, _USER, _PASSWORD (bench/com-servidor.sh bench_construtor
// starts a private one). Makes its own database and drops it at the end.
#include "bancodebench.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "core/insertupdate.h"

#include "platform/instalacao.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times one INSERT, or one read of 1,000 rows, per iteration. The insert benchmarks take their
// values from valoresDaLinha and the select ones read the same seven columns, so runs of the same
// kind differ in the route they take. The hand-written statements go through the connection
// returned here, and the QSqlQuery pair reaches it by way of banco(). The callback in main creates
// both tables, and that has to happen before a benchmark touches them.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The five markers follow the order of valoresDaLinha, so the two change together. ID is left out
// because AUTO_INCREMENT fills it.
const QString kInsert = QStringLiteral("INSERT INTO BENCH_INS(NOME,CIDADE,UF,VALOR,QTD) VALUES(?,?,?,?,?) ");
const QString kSelect = QStringLiteral("Select ID,NOME,CIDADE,UF,VALOR,QTD,DATA From BENCH_SEL Order By ID");

QVariantList valoresDaLinha(int i)
{
    // The values are text, the quantity included: for i = 7 the list ends in "1234.56" and "7",
    // and the server converts them to DECIMAL and INT.
    return {QStringLiteral("CLIENTE %1 DA SILVA").arg(i), QStringLiteral("SÃO PAULO"), QStringLiteral("SP"),
            QStringLiteral("1234.56"), QString::number(i)};
}

void InsertConstrutor(benchmark::State& st)
{
    int i = 0;
    for (auto _ : st) {
        // Building the values sits inside the timed loop in each insert benchmark, so its cost
        // weighs on all of them alike.
        const QVariantList v = valoresDaLinha(++i);
        core::AdicionaCampoValor("NOME", v[0].toString());
        core::AdicionaCampoValor("CIDADE", v[1].toString());
        core::AdicionaCampoValor("UF", v[2].toString());
        core::AdicionaCampoValor("VALOR", v[3].toString());
        core::AdicionaCampoValor("QTD", v[4].toString());
        core::ExecutaInsert("BENCH_INS");
    }
}

// The builder's own work for the same INSERT, without the server.
void InsertSoMontagem(benchmark::State& st)
{
    int i = 0;
    for (auto _ : st) {
        const QVariantList v = valoresDaLinha(++i);
        core::AdicionaCampoValor("NOME", v[0].toString());
        core::AdicionaCampoValor("CIDADE", v[1].toString());
        core::AdicionaCampoValor("UF", v[2].toString());
        core::AdicionaCampoValor("VALOR", v[3].toString());
        core::AdicionaCampoValor("QTD", v[4].toString());
        // DoNotOptimize keeps the otherwise unused result alive, so the compiler cannot drop the
        // work being timed.
        benchmark::DoNotOptimize(core::MontaInsert("BENCH_INS"));
    }
}

void InsertConexao(benchmark::State& st)
{
    int i = 0;
    for (auto _ : st)
        cx().executa(kInsert, valoresDaLinha(++i));
}

void InsertQSqlQuery(benchmark::State& st)
{
    // A QSqlDatabase copy refers to the same connection, so this opens nothing new.
    QSqlDatabase db = cx().banco();
    int i = 0;
    for (auto _ : st) {
        const QVariantList v = valoresDaLinha(++i);
        // A new query object per row means the prepare is paid on every iteration, not just the
        // first.
        QSqlQuery q(db);
        q.prepare(kInsert);
        for (int k = 0; k < v.size(); ++k)
            q.bindValue(k, v[k]);
        if (!q.exec())
            st.SkipWithError("QSqlQuery insert failed");
    }
}

void leTudo(const core::Registros& rs, benchmark::State& st)
{
    // Walking the rows advances the row set, which the const parameter is not meant for, hence the
    // local copy.
    core::Registros r = rs;
    int n = 0;
    for (; !r.eof(); r.proximo(), ++n)
        for (int c = 0; c < r.colunas(); ++c)
            benchmark::DoNotOptimize(r.campo(c));
    if (n != 1000)
        st.SkipWithError("expected 1,000 rows");
}

void SelectConstrutor(benchmark::State& st)
{
    for (auto _ : st) {
        for (const char* c : {"ID", "NOME", "CIDADE", "UF", "VALOR", "QTD", "DATA"})
            core::AdicionaCampo(c);
        core::AdicionaTabela("BENCH_SEL");
        core::AdicionaOrdem("ID");
        core::Registros rs;
        core::ExecutaSelect(rs);
        leTudo(rs, st);
    }
}

void SelectConexao(benchmark::State& st)
{
    for (auto _ : st)
        leTudo(cx().consulta(kSelect), st);
}

void SelectQSqlQuery(benchmark::State& st)
{
    QSqlDatabase db = cx().banco();
    for (auto _ : st) {
        QSqlQuery q(db);
        // Has to be set before exec(); it lets Qt skip caching rows for moving backwards.
        q.setForwardOnly(true);
        if (!q.exec(kSelect))
            st.SkipWithError("QSqlQuery select failed");
        int n = 0;
        // The inner loop's 7 is the column count of kSelect and changes with it.
        for (; q.next(); ++n)
            for (int c = 0; c < 7; ++c)
                benchmark::DoNotOptimize(q.value(c));
        if (n != 1000)
            st.SkipWithError("expected 1,000 rows");
    }
}

BENCHMARK(InsertConstrutor)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(InsertSoMontagem)->Unit(benchmark::kMicrosecond);
BENCHMARK(InsertConexao)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(InsertQSqlQuery)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(SelectConstrutor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SelectConexao)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SelectQSqlQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return bench::executaComBanco("bench_construtor", [] {
        cx().executa("CREATE TABLE BENCH_INS (ID INT AUTO_INCREMENT PRIMARY KEY, NOME VARCHAR(60), "
                     "CIDADE VARCHAR(40), UF CHAR(2), VALOR DECIMAL(12,2), QTD INT) ENGINE=InnoDB");
        cx().executa("CREATE TABLE BENCH_SEL (ID INT PRIMARY KEY, NOME VARCHAR(60), CIDADE VARCHAR(40), "
                     "UF CHAR(2), VALOR DECIMAL(12,2), QTD INT, DATA DATE) ENGINE=InnoDB");
        QString valores;
        // The first arg() fills %1 with the separator, then arg(i) fills every %2. Row 1 starts
        // "(1,'CLIENTE 1 DA SILVA'" with value 1.25; row 2 starts ",(2," with value 2.25. All
        // 1,000 rows go in one statement, and leTudo and SelectQSqlQuery expect exactly that
        // count.
        for (int i = 1; i <= 1000; ++i)
            valores += QStringLiteral("%1(%2,'CLIENTE %2 DA SILVA','SAO PAULO','SP',%2.25,%2,'2026-12-15')")
                           .arg(i == 1 ? "" : ",").arg(i);
        cx().executa("INSERT INTO BENCH_SEL VALUES " + valores);
    });
}
