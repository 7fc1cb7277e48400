// The cash book's month view of one account: 10,000 receipts and 5,000
// payments of the month posted again (the account's posted rows removed and
// written in one locked transaction), the opening balance, the listing and the
// summary; against its floor in the same run: the same statements through the
// MariaDB C API (the posted rows as one multi-row insert built from the fetched
// rows, every row of the listing fetched). At most three times the floor.
// Printing a month view of 5,000 lines (the job's rows written in one insert and
// removed) against the same rows as one multi-row insert through the C API: at
// most twice.
//
// Needs a server: bench/com-servidor.sh bench_caixa starts a private one.
// Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"
#include "core/conexao.h"
#include "core/inserevarios.h"
#include "finance/receivables/livrocaixa.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kRecebidas = 10000;
constexpr int kPagas = 5000;

void criaDados()
{
    // The outer loop runs over the declarations, so the chosen tables keep their declared order.
    // Names are compared without regard to case.
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"FORMAS_PGT", "CLIENTES", "CONTAS_RECEBER", "CONTAS", "ITEM_CAIXA", "ITEM_CAIXA_TMP",
                              "IMP_MOV_CAIXA"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    // Form 1 carries agency 1 and account 1, the same pair that pedidoDoMes asks for and that the
    // floor writes into ITCX_AGEN and ITCX_CONT.
    cx().executa(QStringLiteral("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON) VALUES "
                                "(1, 'CAIXA', '1', '1', '1'), (2, 'BANCO', 'BANCO', '0001', '123-4')"));
    QList<QVariantList> clientes;
    for (int i = 1; i <= 2000; ++i)
        clientes.append({i, QStringLiteral("CLIENTE %1 LTDA").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("A")});
    core::InsereVarios(cx(), QStringLiteral("CLIENTES"), {"CLICOD", "CLINOM", "CLISTATUS"}, clientes);
    // The month's receipts into account 1, and as many of another month and account.
    QList<QVariantList> receber;
    // The first 10,000 rows are paid in March into form 1, the other 10,000 in April into form 2,
    // so the month's statements have rows to leave out. Each of the 2,000 customers gets ten
    // receipts, five in each half. The day, 1 + i % 31 % 30, stays between 1 and 30 so that it
    // also exists in April: i = 29 gives day 30, i = 30 wraps to day 1.
    for (int i = 1; i <= 2 * kRecebidas; ++i) {
        const bool doMes = i <= kRecebidas;
        receber.append({i, QStringLiteral("1"), 1 + i % 2000, QStringLiteral("S"),
                        doMes ? QStringLiteral("1") : QStringLiteral("2"),
                        QStringLiteral("2025-%1-%2").arg(doMes ? 3 : 4, 2, 10, QLatin1Char('0')).arg(1 + i % 31 % 30, 2, 10, QLatin1Char('0')),
                        100.5, 100.5, 1.25, 0.5, QStringLiteral("PIX/QR"),
                        QStringLiteral("CAD. PARC. 1/1 | PAGAMENTO %1").arg(i)});
        // Rows go out in blocks of 5,000 and nothing is written after the loop, so 2 * kRecebidas
        // has to stay a multiple of 5,000. At 20,000 that makes four full blocks.
        if (receber.size() == 5000) {
            core::InsereVarios(cx(), QStringLiteral("CONTAS_RECEBER"),
                               {"COR_ID", "COR_LOJA", "COR_CLI", "COR_STATUS", "COR_FORMA_PAG", "COR_PAG", "COR_VARPAC",
                                "COR_VALOR", "COR_ACRESC", "COR_DESCONTO", "COR_FORMA", "COR_LOG"},
                               receber);
            receber.clear();
        }
    }
    QList<QVariantList> pagar;
    // The days run from 1 to 31 and all of them occur, which matters because the floor posts
    // payments as one line per day: 5,000 payments become 31 lines.
    for (int i = 1; i <= kPagas; ++i)
        pagar.append({i, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("S"),
                      QStringLiteral("2025-03-%1").arg(1 + i % 31, 2, 10, QLatin1Char('0')), 50.25, 50.25, 0.0, 0.0});
    core::InsereVarios(cx(), QStringLiteral("CONTAS"),
                       {"CON_ID", "CON_LOJA", "CON_FORMA_PAG", "CON_STATUS", "CON_PAG", "CON_VARPAC", "CON_VALOR",
                        "CON_ACRESC", "CON_DESCONTO"},
                       pagar);
    // Refreshes the index statistics after the bulk load, so the server plans the month's queries
    // with the real table sizes.
    for (const char* t : {"CLIENTES", "CONTAS_RECEBER", "CONTAS"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
}

// These values have to stay in step with the literals in PisoMesDoLivro: the March range, account
// 1, the month code 03/25 and the fixed day 2025-04-02. If only one side changes, the two
// benchmarks no longer measure the same work.
finance::receivables::PedidoDoLivro pedidoDoMes()
{
    finance::receivables::PedidoDoLivro p;
    p.visao = finance::receivables::VisaoDoLivro::Mes;
    p.inicio = QDate(2025, 3, 1);
    p.fim = QDate(2025, 3, 31);
    p.mes = QStringLiteral("03/25");
    p.codigoConta = 1;
    p.conta = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
    p.pedido = QStringLiteral("0");
    p.hoje = QDate(2025, 4, 2);
    return p;
}

void MesDoLivro(benchmark::State& st)
{
    const finance::receivables::PedidoDoLivro p = pedidoDoMes();
    size_t linhas = 0;
    for (auto _ : st) {
        // Stays inside the measured time, as does its counterpart in the floor, the DELETE on
        // ITEM_CAIXA_TMP.
        finance::receivables::EsvaziaTrabalhoDoLivro(cx());
        linhas = size_t(finance::receivables::AtualizaLivro(cx(), p).linhas.size());
        benchmark::DoNotOptimize(linhas);
    }
    st.counters["linhas"] = double(linhas);
}

// Opened on the first call and then reused. The database name is read from cx() at that moment, so
// cx() must already have the benchmark's database selected. It is a session of its own: the
// isolation level and the named lock set through it belong to it and not to cx().
MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// For statements that return no rows. A result set left unread here would make the next statement
// on the same connection fail as out of sync, so SELECTs go through buscaTudo, even those whose
// values are not used.
void roda(const std::string& q)
{
    if (mysql_real_query(capi(), q.data(), q.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(capi())));
}

// Stores the whole result on the client, then visits every row and returns how many there were.
// The lengths handed to cada belong to the current row only and have to be used before the next
// fetch.
size_t buscaTudo(const std::string& q, const std::function<void(MYSQL_ROW, unsigned long*)>& cada = {})
{
    roda(q);
    MYSQL_RES* r = mysql_store_result(capi());
    size_t n = 0;
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        if (cada)
            cada(row, mysql_fetch_lengths(r));
        benchmark::DoNotOptimize(row);
        ++n;
    }
    mysql_free_result(r);
    return n;
}

// Returns the text as a quoted SQL literal. Escaping can double each byte and adds a closing zero,
// hence 2n + 3 with room for the quotes. For D'A, n is 3 and the buffer 9 bytes; k comes back as
// 4, resize(5) keeps the opening quote and the four bytes and drops the zero, and the closing
// quote makes six. A null pointer gives an empty literal.
std::string citado(const char* s, unsigned long n)
{
    std::string out(2 * n + 3, '\0');
    out[0] = '\'';
    const unsigned long k = mysql_real_escape_string(capi(), out.data() + 1, s ? s : "", s ? n : 0);
    out.resize(k + 1);
    out += '\'';
    return out;
}

// The same statements through the C API.
void PisoMesDoLivro(benchmark::State& st)
{
    size_t linhas = 0;
    for (auto _ : st) {
        roda("DELETE FROM ITEM_CAIXA_TMP");
        // Has to come before START TRANSACTION, because the session level applies to transactions
        // begun afterwards.
        roda("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
        roda("START TRANSACTION");
        // Lock names are shared by the whole server, so the hash of the database name keeps runs
        // on different databases from waiting for each other. The wait is at most 30 seconds.
        buscaTudo("SELECT GET_LOCK(CONCAT('kv_CXbench', '_', SHA1(DATABASE())), 30)");
        // Removes the lines posted by the previous pass, so the table does not grow from pass to
        // pass. The upper bound is the first instant of April, excluded, which takes in any time
        // of day on the 31st.
        roda("DELETE FROM ITEM_CAIXA WHERE ITCX_FLAG = 'P' AND ITCX_AGEN = '1' AND ITCX_CONT = '1' "
             "AND ITCX_DTLAN >= '2025-03-01 00:00:00' AND ITCX_DTLAN < '2025-04-01 00:00:00'");
        // Collects all lines of the month in a single statement, whose text must fit within the
        // server's max_allowed_packet.
        std::string insere = "INSERT INTO ITEM_CAIXA (ITCX_CODID, ITCX_DT, ITCX_DTLAN, ITCX_DTBA, ITCX_NDOC, ITCX_BANC, "
                             "ITCX_AGEN, ITCX_CONT, ITCX_CHEQ, ITCX_PED, ITCX_DSC, ITCX_MOTIV, ITCX_FLAG, ITCX_POSI, "
                             "ITCX_VALENT, ITCX_VALSAI) VALUES ";
        bool primeira = true;
        // Appends one line in the column order of the INSERT above. dia must be yyyy-MM-dd: from
        // 2025-03-05 the two substr calls take 03 and 25, giving the code 03/25 that the listing
        // searches for. motivo must arrive already quoted, while valor goes in as a bare number. A
        // receipt gets E and fills ITCX_VALENT, a payment gets R and fills ITCX_VALSAI; the other
        // column is 0.
        const auto linha = [&](const std::string& dia, const char* doc, const std::string& motivo, bool entrada,
                               const std::string& valor) {
            insere += primeira ? "(" : ",(";
            primeira = false;
            insere += "'" + dia.substr(5, 2) + "/" + dia.substr(2, 2) + "','2025-04-02','" + dia
                      + " 00:00:00','0000-00-00 00:00:00','" + doc + "','1','1','1','','0',''," + motivo + ",'P','"
                      + (entrada ? "E'," + valor + ",0)" : "R',0," + valor + ")");
        };
        // One row per receipt; MAX only carries the ungrouped columns through the GROUP BY. The
        // amount is instalment plus surcharge less discount: 100.5 + 1.25 - 0.5 = 101.25. The
        // callback reads the columns by position, so their order must not change.
        buscaTudo("SELECT MAX(C.CLINOM), MAX(R.COR_FORMA), MAX(R.COR_LOG), MAX(R.COR_PAG), ROUND(COALESCE(SUM(R.COR_VARPAC), 0) "
                  "+ COALESCE(SUM(R.COR_ACRESC), 0) - COALESCE(SUM(R.COR_DESCONTO), 0), 2) FROM CONTAS_RECEBER R JOIN "
                  "CLIENTES C ON C.CLICOD = R.COR_CLI WHERE C.CLISTATUS = 'A' AND R.COR_STATUS = 'S' AND "
                  "R.COR_FORMA_PAG = '1' AND R.COR_PAG BETWEEN '2025-03-01' AND '2025-03-31' GROUP BY R.COR_ID "
                  "ORDER BY MAX(R.COR_PAG), R.COR_ID",
                  [&](MYSQL_ROW r, unsigned long* n) {
                      std::string forma(r[1], n[1]);
                      std::erase(forma, '/');
                      const std::string log(r[2], n[2]);
                      // Keeps the last 18 bytes of the log; the size test stops the unsigned
                      // subtraction from wrapping on a shorter one. Receipt 1234 gives "PIXQR  (1
                      // | PAGAMENTO 1234        CLIENTE 01235 LTDA )".
                      const std::string m = forma + "  (" + log.substr(log.size() > 18 ? log.size() - 18 : 0)
                                            + "        " + std::string(r[0], n[0]) + " )";
                      // The literal is split because a hex escape swallows every hex digit that
                      // follows, and the d of "dito" is one. The b of "bito" below needs the same
                      // split.
                      linha(std::string(r[3], n[3]), "Cr\xC3\xA9" "dito", citado(m.data(), m.size()), true, r[4]);
                  });
        // Payments are summed per day before posting: day 1 has 161 payments of 50.25 and becomes
        // one line of 8090.25.
        buscaTudo("SELECT CON_PAG, ROUND(SUM(COALESCE(CON_VARPAC, 0) + COALESCE(CON_ACRESC, 0) - COALESCE(CON_DESCONTO, "
                  "0)), 2) FROM CONTAS WHERE CON_FORMA_PAG = '1' AND CON_STATUS = 'S' AND CON_PAG BETWEEN '2025-03-01' "
                  "AND '2025-03-31' GROUP BY CON_PAG ORDER BY CON_PAG",
                  [&](MYSQL_ROW r, unsigned long* n) {
                      linha(std::string(r[0], n[0]), "D\xC3\xA9" "bito", "'CONTAS PAGAS'", false, r[1]);
                  });
        // Needs at least one line, since the text would otherwise end at VALUES. The seeded month
        // gives 10,031: 10,000 receipts and 31 days of payments.
        roda(insere);
        roda("COMMIT");
        // COMMIT does not free a named lock. Releasing it only afterwards means that the next
        // holder finds the posted lines already committed.
        buscaTudo("SELECT RELEASE_LOCK(CONCAT('kv_CXbench', '_', SHA1(DATABASE())))");
        // Opening balance: the lines not posted automatically from before March, plus the receipts
        // and payments of earlier months summed straight from their tables. The COALESCE on
        // ITCX_FLAG keeps lines with a null flag, and the lower bound of 1000-01-01 leaves out
        // zero dates. The seeded data has nothing before March, so the sums are 0, but the queries
        // still run.
        buscaTudo("SELECT COALESCE(SUM(CASE WHEN ITCX_POSI = 'E' THEN COALESCE(ITCX_VALENT, 0) END), 0), "
                  "COALESCE(SUM(CASE WHEN ITCX_POSI = 'R' THEN COALESCE(ITCX_VALSAI, 0) END), 0), "
                  "(SELECT COALESCE(SUM(T.V), 0) FROM (SELECT ROUND(COALESCE(SUM(R.COR_VARPAC), 0) + "
                  "COALESCE(SUM(R.COR_ACRESC), 0) - COALESCE(SUM(R.COR_DESCONTO), 0), 2) AS V FROM CONTAS_RECEBER R "
                  "JOIN CLIENTES C ON C.CLICOD = R.COR_CLI WHERE C.CLISTATUS = 'A' AND R.COR_STATUS = 'S' AND "
                  "R.COR_FORMA_PAG = '1' AND R.COR_PAG < '2025-03-01' AND R.COR_PAG >= '1000-01-01' GROUP BY R.COR_ID) T), "
                  "(SELECT COALESCE(SUM(U.V), 0) FROM (SELECT ROUND(SUM(COALESCE(CON_VARPAC, 0) + COALESCE(CON_ACRESC, 0) "
                  "- COALESCE(CON_DESCONTO, 0)), 2) AS V FROM CONTAS WHERE CON_FORMA_PAG = '1' AND CON_STATUS = 'S' "
                  "AND CON_PAG < '2025-03-01' AND CON_PAG >= '1000-01-01' GROUP BY CON_PAG) U) FROM ITEM_CAIXA WHERE "
                  "COALESCE(ITCX_FLAG, '') <> 'P' AND ITCX_AGEN = '1' AND ITCX_CONT = '1' AND ITCX_DTLAN < "
                  "'2025-03-01 00:00:00'");
        // Picks the month by its code and not by date; ITCX_ID settles the order of lines from the
        // same day.
        linhas = buscaTudo("SELECT ITCX_DTBA, ITCX_DTLAN, ITCX_MOTIV, ITCX_VALENT, ITCX_VALSAI, ITCX_POSI, ITCX_BANC, "
                           "ITCX_AGEN, ITCX_CONT, ITCX_CHEQ, ITCX_PED, ITCX_NDOC, ITCX_DSC, ITCX_CODID, ITCX_ID FROM "
                           "ITEM_CAIXA WHERE ITCX_AGEN = '1' AND ITCX_CONT = '1' AND ITCX_CODID = '03/25' ORDER BY "
                           "ITCX_DTLAN, ITCX_ID");
        // The received sum takes COR_VARPAC alone, without surcharge or discount: 10,000 times
        // 100.5 is 1,005,000. The seeded rows are all settled, so both open sums come out as 0.
        buscaTudo("SELECT (SELECT COALESCE(SUM(R.COR_VARPAC), 0) FROM CONTAS_RECEBER R JOIN CLIENTES C ON C.CLICOD = "
                  "R.COR_CLI WHERE C.CLISTATUS = 'A' AND R.COR_STATUS = 'N' AND R.COR_FORMA_PAG = '1' AND R.COR_VENC "
                  "BETWEEN '2025-03-01' AND '2025-03-31'), (SELECT COALESCE(SUM(R.COR_VARPAC), 0) FROM CONTAS_RECEBER R "
                  "JOIN CLIENTES C ON C.CLICOD = R.COR_CLI WHERE C.CLISTATUS = 'A' AND R.COR_STATUS = 'S' AND "
                  "R.COR_FORMA_PAG = '1' AND R.COR_PAG BETWEEN '2025-03-01' AND '2025-03-31'), (SELECT "
                  "COALESCE(SUM(CON_VARPAC), 0) FROM CONTAS WHERE CON_STATUS = 'N' AND CON_VENC BETWEEN '2025-03-01' "
                  "AND '2025-03-31')");
    }
    st.counters["linhas"] = double(linhas);
}

// The print rows of a month view of 5,000 lines: written as one job and removed.
QVector<finance::receivables::LinhaImpressaDoLivro> linhasImpressas()
{
    // Dates and amounts are display text, with a decimal comma. Every third row, starting with the
    // first, is a D and the others are C.
    QVector<finance::receivables::LinhaImpressaDoLivro> l;
    for (int i = 0; i < 5000; ++i)
        l.append({QStringLiteral("%1/03/2025").arg(1 + i % 31, 2, 10, QLatin1Char('0')),
                  QStringLiteral("PIXQR  (PAGAMENTO %1        CLIENTE %2 LTDA )").arg(i).arg(i % 2000),
                  QStringLiteral("1.234,50"), i % 3 ? QStringLiteral("C") : QStringLiteral("D"),
                  QStringLiteral("%1,25").arg(i * 3), QStringLiteral("VENDA")});
    return l;
}

void ImpressaoDoMes(benchmark::State& st)
{
    const auto linhas = linhasImpressas();
    for (auto _ : st) {
        // The write and the removal are both timed, and the removal leaves the terminal without
        // rows for the next pass.
        finance::receivables::GravaImpressaoDoLivro(cx(), QStringLiteral("BENCH"), QStringLiteral("BENCH020425100000"),
                                                    linhas);
        finance::receivables::ApagaImpressaoDoTerminal(cx(), QStringLiteral("BENCH"));
    }
    st.counters["linhas"] = double(linhas.size());
}

// The same rows as one multi-row insert through the C API, then the delete.
void PisoImpressaoDoMes(benchmark::State& st)
{
    const auto linhas = linhasImpressas();
    for (auto _ : st) {
        std::string q = "INSERT INTO IMP_MOV_CAIXA (IMC_CODIGO, IMC_TERMINAL, IMC_ORDEM, IMC_DATA, IMC_MOTIVO, IMC_VALOR, "
                        "IMC_TIPO, IMC_SALDO, IMC_DESCRICAO) VALUES ";
        for (int i = 0; i < linhas.size(); ++i) {
            const auto& l = linhas[i];
            // Turns the display date back into the database's form, 05/03/2025 into 2025-03-05.
            // The amounts are written directly with a decimal point: row 7 has the balance 21,25
            // in the list and 21.25 here. IMC_ORDEM counts from 1.
            const QDate d = QDate::fromString(l.data, QStringLiteral("dd/MM/yyyy"));
            const std::string motivo = l.motivo.toStdString(), descricao = l.descricao.toStdString();
            q += (i ? ",('" : "('") + std::string("BENCH020425100000','BENCH',") + std::to_string(i + 1) + ",'"
                 + d.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "'," + citado(motivo.data(), motivo.size())
                 + ",'1234.50','" + l.tipo.toStdString() + "','" + std::to_string(i * 3) + ".25',"
                 + citado(descricao.data(), descricao.size()) + ")";
        }
        roda(q);
        roda("DELETE FROM IMP_MOV_CAIXA WHERE IMC_TERMINAL = 'BENCH'");
    }
    st.counters["linhas"] = double(linhas.size());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // With no fixed number of iterations the library repeats each body until it has measured long
    // enough, so every pass must leave the tables in a state from which it can run again.
    benchmark::RegisterBenchmark("MesDoLivro", &MesDoLivro)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoMesDoLivro", &PisoMesDoLivro)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ImpressaoDoMes", &ImpressaoDoMes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoImpressaoDoMes", &PisoImpressaoDoMes)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_caixa", [&] {
        // Must come first: the benchmarks read the seeded rows, and the floor's connection opens
        // on the database prepared here.
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"MesDoLivro", "PisoMesDoLivro", 3.0},
                                          {"ImpressaoDoMes", "PisoImpressaoDoMes", 2.0}});
    }, false);
}
