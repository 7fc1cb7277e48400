// A remittance file of 5,000 slips (firm 1, BOLETO2) against its floor: the
// same slips read through the MariaDB C API, the same bytes written to a file
// and one UPDATE ... WHERE id IN (...). At most twice the floor.
//
// Needs a server: bench/com-servidor.sh bench_remessa starts a private one.
// Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "finance/slips/remessa.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kBoletos = 5000;

// Opens the raw connection on the first call and keeps it, so that call must come once the run's
// database is selected. The floor's transaction also relies on every statement going through this
// one connection.
MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// The drive path is mapped below the root that main sets, so setRaizDrives has to come before the
// first use.
QString pastaRemessa() { return platform::caminho(QStringLiteral("C:\\REM_MES\\")); }

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"BOLETO2", "REMESSA2", "CONFIGURA_BOLETO", "EMPRESAS", "CONTAS_RECEBER"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_RSOC) VALUES (1, 'MATRIZ', 'MATRIZ LTDA')"));
    cx().executa(QStringLiteral("INSERT INTO CONFIGURA_BOLETO (boleto_banco, boleto_empresa, boleto_codempresa, "
                                "boleto_carteira, boleto_agencia, boleto_conta, boleto_dig, boleto_conf_status) "
                                "VALUES ('BRADESCO', '1', '00000000000004567890', '09', '1234', '12345', '6', '')"));
    // Each slip starts confirmed ('C') and not yet sent ('N'), the two conditions the floor's
    // SELECT asks for. For i = 1234 the number is 00000001234-P and the value 434.34 (100 + 334,
    // then 34 cents).
    QList<QVariantList> boletos;
    for (int i = 1; i <= kBoletos; ++i)
        boletos.append({i, i, QStringLiteral("%1-P").arg(i, 11, 10, QLatin1Char('0')), QStringLiteral("2026-03-20"),
                        QStringLiteral("%1.%2").arg(100 + i % 900).arg(i % 100, 2, 10, QLatin1Char('0')),
                        QStringLiteral("2026-02-14"), QStringLiteral("0.05"), QStringLiteral("123.456.789-01"),
                        QStringLiteral("CLIENTE %1 DA SILVA").arg(i), QStringLiteral("RUA DAS FLORES, %1").arg(i),
                        QStringLiteral("CURITIBA-PR 80010-000"), QStringLiteral("C"), QStringLiteral("N")});
    core::InsereVarios(cx(), QStringLiteral("BOLETO2"),
                       {"id", "id_pedido", "nossonum", "data_vencimento", "valor", "data_procesamento", "juros",
                        "cpf_cnpj", "sacado", "endereco", "cidade", "confirmado", "remessa"},
                       boletos);
}

// Puts slips, REMESSA2 and folder back to the state before a remittance. Without it the floor's
// second pass would select no slip and have no ids for its UPDATE.
void reinicia()
{
    cx().executa(QStringLiteral("UPDATE BOLETO2 SET remessa = 'N'"));
    cx().executa(QStringLiteral("DELETE FROM REMESSA2"));
    // The list of names is complete before the first removal, so deleting inside the loop skips
    // nothing.
    for (const QString& n : QDir(pastaRemessa()).entryList(QDir::Files))
        QFile::remove(QDir(pastaRemessa()).filePath(n));
}

void Remessa(benchmark::State& st)
{
    qsizetype escritos = 0;
    for (auto _ : st) {
        st.PauseTiming();
        reinicia();
        st.ResumeTiming();
        const auto r = finance::slips::GeraRemessa(cx(), finance::slips::RemessaBoleto2());
        // A run that wrote no file would look fast, so it is marked as an error instead of
        // counting as a time.
        if (r.desfecho != finance::slips::DesfechoRemessa::Gerada)
            st.SkipWithError("remittance not written");
        escritos = r.ids.size();
    }
    st.counters["boletos"] = double(escritos);
}

// Sends one statement and throws on failure. A result set is left to the caller, who must fetch it
// before sending the next statement.
void consultaCapi(const QByteArray& q)
{
    if (mysql_real_query(capi(), q.data(), q.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(capi())));
}

// The floor: the same slips read through the C API, the same bytes into a
// file, one UPDATE of their ids.
void PisoCapi(benchmark::State& st)
{
    reinicia();
    QByteArray bytes;
    {
        // One real remittance, made before the timed loop, supplies the bytes, so the floor writes
        // the same content without paying for its formatting.
        const auto r = finance::slips::GeraRemessa(cx(), finance::slips::RemessaBoleto2());
        QFile f(QDir(pastaRemessa()).filePath(r.arquivo));
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    for (auto _ : st) {
        st.PauseTiming();
        // This also deletes the file just read; its content is already in memory.
        reinicia();
        st.ResumeTiming();
        consultaCapi("START TRANSACTION");
        // All the columns are fetched though only the id is used below, so that the floor bears
        // the cost of reading the slips. The rows stay locked until the COMMIT.
        consultaCapi("SELECT id, nossonum, data_vencimento, valor, data_procesamento, juros, cpf_cnpj, sacado, "
                     "endereco, cidade FROM BOLETO2 WHERE remessa = 'N' AND confirmado = 'C' ORDER BY id FOR UPDATE");
        // Brings the whole result to the client, which frees the connection for the UPDATE that
        // follows.
        MYSQL_RES* res = mysql_store_result(capi());
        QByteArray ids;
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            if (!ids.isEmpty())
                ids += ',';
            // Builds the list for IN: ids 1, 2 and 3 give "1,2,3".
            ids += row[0];
        }
        mysql_free_result(res);
        // Placed in the remittance folder, so the next reset removes it with the others.
        QFile f(QDir(pastaRemessa()).filePath(QStringLiteral("PISO.REM")));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // Closed within the timed part, so that handing the buffered bytes to the system counts
        // too.
        f.close();
        consultaCapi("UPDATE BOLETO2 SET remessa = 'S' WHERE id IN (" + ids + ")");
        // Needed before the next pass: reinicia updates the same rows through the other connection
        // and would wait for these locks.
        consultaCapi("COMMIT");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir raiz;
    platform::setRaizDrives(raiz.path());
    // A fixed clock, on the day the slips carry as data_procesamento, keeps the run independent of
    // the real date.
    platform::fixaAgora(QDateTime(QDate(2026, 2, 14), QTime(10, 0)));
    // The folder must exist before the first run: the floor opens its file there without creating
    // directories.
    QDir().mkpath(pastaRemessa());
    benchmark::RegisterBenchmark("Remessa", &Remessa)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("PisoCapi", &PisoCapi)->Unit(benchmark::kMillisecond)->Iterations(5);
    bench::ColetaTempos coleta;
    // The tables are filled once for both cases, and each case resets them before its runs. The
    // 2.0 is the ratio allowed: a floor of 40 ms leaves 80 ms for the remittance.
    return bench::executaComBanco("bench_remessa", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"Remessa", "PisoCapi", 2.0}});
    }, false);
}
