// The data path against its floor, measured in the same run: reading a row set
// and bound inserts against the MariaDB C API (reading also against the ODBC
// driver's own block fetch, with no value built), InsereVarios against one
// hand-written multi-row INSERT, new codes from 8 workstations on an empty and
// on a 100,000-row table (one statement choosing the code and writing the row;
// the code chosen and reserved, then the insert; the table's code lock) and a
// register's save in its transaction (a proposed code, a new code, the
// table's code lock) against an AUTO_INCREMENT insert through our own layer,
// alone or in a transaction of its own. Beside each run of new codes, per
// code: the statements the workstations sent the server, those executed as
// prepared, the rows inserted (refused ones too) and the row-lock waits.
//
// Needs a server: bench/com-servidor.sh bench_dados starts a private one. Makes
// its own database and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/buscas.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/erros.h"
#include "core/inserevarios.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <mysql.h>
#include <sql.h>
#include <sqlext.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
QString g_banco;

constexpr int kLinhas = 5000;
constexpr int kTerminais = 8;
constexpr int kCodigosPorTerminal = 200;

MYSQL* g_capi = nullptr;

// The C API connection of the floors, on the same database.
MYSQL* capi()
{
    static MYSQL* m = g_capi = bench::abreCapi(g_banco);
    return m;
}

void sql(MYSQL* m, const std::string& s)
{
    if (mysql_real_query(m, s.data(), s.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(m)));
    if (MYSQL_RES* r = mysql_store_result(m))
        mysql_free_result(r);
}

const char* kLer = "SELECT ID,NOME,CIDADE,UF,VALOR,QTD,DATA,DATAHORA,OBS,ATIVO FROM BENCH_LER ORDER BY ID";

void preparaLeitura()
{
    cx().executa(QStringLiteral(
        "CREATE TABLE BENCH_LER (ID INT PRIMARY KEY, NOME VARCHAR(100), CIDADE VARCHAR(60), UF CHAR(2), "
        "VALOR DECIMAL(12,2), QTD DECIMAL(12,3), DATA DATE, DATAHORA DATETIME, OBS VARCHAR(200), ATIVO CHAR(1)) "
        "ENGINE=InnoDB DEFAULT CHARSET=latin1"));
    QList<QVariantList> linhas;
    for (int i = 1; i <= kLinhas; ++i)
        linhas.append({i, QStringLiteral("CLIENTE %1 DA CONCEIÇÃO").arg(i), QStringLiteral("SÃO PAULO"),
                       QStringLiteral("SP"), QStringLiteral("%1.25").arg(i), QStringLiteral("%1.125").arg(i % 100),
                       QDate(2024, 1, 1).addDays(i % 365),
                       // a moment of its own in every row, as a shop's records have
                       QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)).addSecs(qint64(i) * 3671)
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       i % 4 ? QVariant(QStringLiteral("observação %1").arg(i)) : QVariant(),
                       QStringLiteral("S")});
    core::InsereVarios(cx(), QStringLiteral("BENCH_LER"),
                       {"ID", "NOME", "CIDADE", "UF", "VALOR", "QTD", "DATA", "DATAHORA", "OBS", "ATIVO"}, linhas);
}

void LeituraCApi(benchmark::State& st)
{
    MYSQL* m = capi();
    for (auto _ : st) {
        if (mysql_real_query(m, kLer, std::strlen(kLer)) != 0)
            st.SkipWithError(mysql_error(m));
        MYSQL_RES* r = mysql_store_result(m);
        const unsigned n = mysql_num_fields(r);
        size_t bytes = 0;
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            const unsigned long* len = mysql_fetch_lengths(r);
            for (unsigned c = 0; c < n; ++c)
                bytes += row[c] ? len[c] : 0;
        }
        benchmark::DoNotOptimize(bytes);
        mysql_free_result(r);
    }
}

void LeituraRegistros(benchmark::State& st)
{
    const QString s = QString::fromLatin1(kLer);
    for (auto _ : st) {
        const core::Registros r = cx().consulta(s);
        benchmark::DoNotOptimize(r.quantidade());
    }
}

// The installed driver's part of reading: the same statement on the same
// connection, fetched in blocks into arrays bound as the row set binds them
// (the same types, slot widths and block size), with no value built.
void LeituraDriverOdbc(benchmark::State& st)
{
    const QVariant v = cx().banco().driver()->handle();
    const SQLHDBC hdbc = *static_cast<const SQLHANDLE*>(v.constData());
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &h))) {
        st.SkipWithError("no statement handle");
        return;
    }
    struct Ligada {
        SQLSMALLINT tipo;
        SQLLEN largura;
    };
    // ID, NOME, CIDADE, UF, VALOR, QTD, DATA, DATAHORA, OBS, ATIVO
    const Ligada colunas[] = {{SQL_C_SBIGINT, 8}, {SQL_C_CHAR, 408}, {SQL_C_CHAR, 248}, {SQL_C_CHAR, 16},
                              {SQL_C_CHAR, 24}, {SQL_C_CHAR, 24}, {SQL_C_TYPE_TIMESTAMP, 16},
                              {SQL_C_TYPE_TIMESTAMP, 16}, {SQL_C_CHAR, 808}, {SQL_C_CHAR, 8}};
    SQLLEN bytesLinha = 0;
    for (const Ligada& c : colunas)
        bytesLinha += c.largura + SQLLEN(sizeof(SQLLEN));
    const SQLULEN bloco = SQLULEN(512 * 1024 / bytesLinha);
    std::vector<std::vector<char>> dados;
    std::vector<std::vector<SQLLEN>> indicadores;
    for (const Ligada& c : colunas) {
        dados.emplace_back(size_t(c.largura) * bloco);
        indicadores.emplace_back(bloco);
    }
    for (auto _ : st) {
        if (!SQL_SUCCEEDED(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kLer)), SQL_NTS))) {
            st.SkipWithError("statement failed");
            break;
        }
        for (SQLUSMALLINT c = 0; c < std::size(colunas); ++c)
            SQLBindCol(h, c + 1, colunas[c].tipo, dados[c].data(), colunas[c].largura, indicadores[c].data());
        SQLULEN lidas = 0, total = 0;
        SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(bloco), 0);
        SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &lidas, 0);
        while (SQL_SUCCEEDED(SQLFetch(h))) {
            total += lidas;
            if (lidas < bloco)
                break;
        }
        benchmark::DoNotOptimize(total);
        SQLFreeStmt(h, SQL_CLOSE);
        SQLFreeStmt(h, SQL_UNBIND);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
}

const char* kInsere = "INSERT INTO BENCH_INS (NOME,CIDADE,UF,VALOR,QTD) VALUES (?,?,?,?,?)";

void preparaInsercao()
{
    cx().executa(QStringLiteral("CREATE TABLE BENCH_INS (ID INT AUTO_INCREMENT PRIMARY KEY, NOME VARCHAR(100), "
                                "CIDADE VARCHAR(60), UF CHAR(2), VALOR DECIMAL(12,2), QTD INT) "
                                "ENGINE=InnoDB DEFAULT CHARSET=latin1"));
}

QVariantList valoresDaLinha(int i)
{
    return {QStringLiteral("CLIENTE %1 DA SILVA").arg(i), QStringLiteral("SÃO PAULO"), QStringLiteral("SP"),
            QStringLiteral("1234.56"), i};
}

// 5,000 bound inserts in one transaction through the C API's prepared statement.
void InsercoesCApi(benchmark::State& st)
{
    MYSQL* m = capi();
    MYSQL_STMT* stmt = mysql_stmt_init(m);
    if (mysql_stmt_prepare(stmt, kInsere, std::strlen(kInsere)) != 0)
        st.SkipWithError(mysql_stmt_error(stmt));
    for (auto _ : st) {
        sql(m, "START TRANSACTION");
        for (int i = 1; i <= kLinhas; ++i) {
            std::string nome = "CLIENTE " + std::to_string(i) + " DA SILVA", cidade = "SÃO PAULO", uf = "SP",
                        valor = "1234.56";
            int qtd = i;
            MYSQL_BIND b[5] = {};
            std::string* textos[] = {&nome, &cidade, &uf, &valor};
            unsigned long tam[4];
            for (int k = 0; k < 4; ++k) {
                tam[k] = textos[k]->size();
                b[k].buffer_type = MYSQL_TYPE_STRING;
                b[k].buffer = textos[k]->data();
                b[k].buffer_length = tam[k];
                b[k].length = &tam[k];
            }
            b[4].buffer_type = MYSQL_TYPE_LONG;
            b[4].buffer = &qtd;
            mysql_stmt_bind_param(stmt, b);
            if (mysql_stmt_execute(stmt) != 0)
                st.SkipWithError(mysql_stmt_error(stmt));
        }
        sql(m, "COMMIT");
    }
    mysql_stmt_close(stmt);
}

void InsercoesConexao(benchmark::State& st)
{
    const QString s = QString::fromLatin1(kInsere);
    for (auto _ : st) {
        core::Transacao tx(cx());
        for (int i = 1; i <= kLinhas; ++i)
            cx().executa(s, valoresDaLinha(i));
        tx.commit();
    }
}

// One hand-written multi-row INSERT of 5,000 rows, values escaped into the text.
void MultiplasLinhasCApi(benchmark::State& st)
{
    MYSQL* m = capi();
    for (auto _ : st) {
        std::string s = "INSERT INTO BENCH_INS (NOME,CIDADE,UF,VALOR,QTD) VALUES ";
        s.reserve(kLinhas * 80);
        char buf[256];
        for (int i = 1; i <= kLinhas; ++i) {
            const std::string nome = "CLIENTE " + std::to_string(i) + " DA SILVA";
            s += i == 1 ? "('" : ",('";
            s.append(buf, mysql_real_escape_string(m, buf, nome.data(), nome.size()));
            s += "','SÃO PAULO','SP','1234.56'," + std::to_string(i) + ")";
        }
        sql(m, s);
    }
}

void InsereVariosConexao(benchmark::State& st)
{
    QList<QVariantList> linhas;
    for (int i = 1; i <= kLinhas; ++i)
        linhas.append(valoresDaLinha(i));
    for (auto _ : st)
        core::InsereVarios(cx(), QStringLiteral("BENCH_INS"), {"NOME", "CIDADE", "UF", "VALOR", "QTD"}, linhas);
}

// --- new codes from 8 workstations -------------------------------------------

// Each workstation its own connection, opened in its own thread.
template <class F>
double emOitoTerminais(F&& trabalho)
{
    std::atomic<int> prontos{0};
    std::atomic<bool> vai{false};
    std::vector<std::thread> ts;
    std::vector<std::string> erros(kTerminais);
    std::chrono::steady_clock::time_point inicio;
    for (int t = 0; t < kTerminais; ++t)
        ts.emplace_back([&, t] {
            try {
                core::Conexao c(QStringLiteral("BENCH_T%1").arg(t));
                QString erro;
                if (!c.abre(bench::textoConexao(g_banco), &erro))
                    throw core::Erro(erro);
                ++prontos;
                while (!vai)
                    std::this_thread::yield();
                for (int i = 0; i < kCodigosPorTerminal; ++i)
                    trabalho(c, t, i);
                c.fecha();
            } catch (const core::Erro& e) {
                erros[size_t(t)] = e.texto().toStdString();
                ++prontos;
            }
        });
    while (prontos < kTerminais)
        std::this_thread::yield();
    inicio = std::chrono::steady_clock::now();
    vai = true;
    for (auto& t : ts)
        t.join();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    for (const auto& e : erros)
        if (!e.empty())
            throw core::Erro(QString::fromStdString(e));
    return s;
}

// The server's count of commands of each kind, read between the timed runs:
// the trips a save makes, told per code (every workstation's together).
const char* const kContadores[][2] = {
    {"Questions", "viagens"},   {"Com_stmt_execute", "executa"}, {"Com_insert", "insert"},
    {"Com_insert_select", "ins_sel"}, {"Innodb_row_lock_waits", "esperas"},
};
constexpr int kNContadores = int(std::size(kContadores));
struct Comandos {
    qint64 n[kNContadores] {};
};
Comandos comandosDoServidor()
{
    Comandos c;
    core::Registros r = cx().consulta(QStringLiteral("SHOW GLOBAL STATUS"));
    for (; !r.eof(); r.proximo())
        for (int i = 0; i < kNContadores; ++i)
            if (r.texto(0).compare(QLatin1String(kContadores[i][0]), Qt::CaseInsensitive) == 0)
                c.n[i] = r.campo(1).toLongLong();
    return c;
}
void contaComandos(benchmark::State& st, const Comandos& antes)
{
    const Comandos depois = comandosDoServidor();
    const double total = kTerminais * kCodigosPorTerminal;
    for (int i = 0; i < kNContadores; ++i)
        st.counters[kContadores[i][1]] = double(depois.n[i] - antes.n[i]) / total;
}

void tabelaDeCodigos(int linhas)
{
    cx().executa(QStringLiteral("DROP TABLE IF EXISTS BENCH_COD"));
    cx().executa(QStringLiteral("CREATE TABLE BENCH_COD (CLICOD INT(10) NOT NULL PRIMARY KEY, CLINOM VARCHAR(100), "
                                "TERMINAL INT) ENGINE=InnoDB DEFAULT CHARSET=latin1"));
    QList<QVariantList> v;
    for (int i = 1; i <= linhas; ++i)
        v.append({i, QStringLiteral("CLIENTE %1").arg(i), -1});
    if (!v.isEmpty())
        core::InsereVarios(cx(), QStringLiteral("BENCH_COD"), {"CLICOD", "CLINOM", "TERMINAL"}, v);
}

enum class ModoDoCodigo {
    NoServidor,   // InsereComNovoCodigo of a builder's row: one statement chooses the code and writes it
    PorConsulta,  // InsereComNovoCodigo with a write of its own: the code chosen and reserved, then the insert
    ComTrava,     // GravaComNovoCodigo: the table's code lock around the lookup and the insert
    // A register's save: in a transaction, the row with the new code, then the commit.
    RegistroProposto,  // InsereComCodigoProposto with the code the form showed when it opened
    RegistroNovo,      // InsereComNovoCodigo
    RegistroComTrava,  // GravaComNovoCodigo, as the registers saved before
};

// The code column is the primary key.
void novosCodigos(benchmark::State& st, int linhas, ModoDoCodigo modo)
{
    for (auto _ : st) {
        tabelaDeCodigos(linhas);
        const Comandos antes = comandosDoServidor();
        const double s = emOitoTerminais([modo](core::Conexao& c, int t, int i) {
            const QString nome = QStringLiteral("NOVO %1.%2").arg(t).arg(i);
            if (modo == ModoDoCodigo::NoServidor) {
                core::Construtor linha;
                linha.adicionaCampoValor(QStringLiteral("CLINOM"), nome);
                linha.adicionaCampoValor(QStringLiteral("TERMINAL"), QString::number(t));
                core::InsereComNovoCodigo(c, QStringLiteral("BENCH_COD"), QStringLiteral("CLICOD"), linha);
                return;
            }
            const auto grava = [&](const QString& codigo) {
                c.executa(QStringLiteral("INSERT INTO BENCH_COD (CLICOD, CLINOM, TERMINAL) VALUES (?, ?, ?)"),
                          {codigo, nome, t});
            };
            const QString tabela = QStringLiteral("BENCH_COD"), coluna = QStringLiteral("CLICOD");
            switch (modo) {
            case ModoDoCodigo::ComTrava:
                core::GravaComNovoCodigo(c, tabela, coluna, grava);
                return;
            case ModoDoCodigo::PorConsulta:
                core::InsereComNovoCodigo(c, tabela, coluna, grava);
                return;
            case ModoDoCodigo::RegistroProposto: {
                const QString proposto = core::proximoCodigoEm(c, coluna, tabela, false);
                core::Transacao tx(c);
                core::InsereComCodigoProposto(c, tabela, coluna, proposto, grava);
                tx.commit();
                return;
            }
            case ModoDoCodigo::RegistroNovo: {
                core::Transacao tx(c);
                core::InsereComNovoCodigo(c, tabela, coluna, grava);
                tx.commit();
                return;
            }
            case ModoDoCodigo::RegistroComTrava: {
                core::Transacao tx(c);
                core::GravaComNovoCodigo(c, tabela, coluna, grava);
                tx.commit();
                return;
            }
            case ModoDoCodigo::NoServidor:
                return;
            }
        });
        st.SetIterationTime(s);
        contaComandos(st, antes);
        const core::Registros r = cx().consulta(QStringLiteral(
            "SELECT COUNT(*), COUNT(DISTINCT CLICOD), MAX(CLICOD) FROM BENCH_COD WHERE TERMINAL >= 0"));
        const qint64 total = kTerminais * kCodigosPorTerminal;
        st.counters["perdidas"] = double(total - r.campo(0).toLongLong());
        st.counters["repetidas"] = double(r.campo(0).toLongLong() - r.campo(1).toLongLong());
        st.counters["codigos_por_s"] = double(total) / s;
        if (r.campo(2).toLongLong() != linhas + total)
            st.SkipWithError("codes are not the highest plus one");
    }
}

void CodigosTabelaVazia(benchmark::State& st) { novosCodigos(st, 0, ModoDoCodigo::NoServidor); }
void CodigosTabela100Mil(benchmark::State& st) { novosCodigos(st, 100000, ModoDoCodigo::NoServidor); }
void CodigosPorConsultaTabelaVazia(benchmark::State& st) { novosCodigos(st, 0, ModoDoCodigo::PorConsulta); }
void CodigosPorConsultaTabela100Mil(benchmark::State& st) { novosCodigos(st, 100000, ModoDoCodigo::PorConsulta); }
void CodigosComTravaTabelaVazia(benchmark::State& st) { novosCodigos(st, 0, ModoDoCodigo::ComTrava); }
void CodigosComTravaTabela100Mil(benchmark::State& st) { novosCodigos(st, 100000, ModoDoCodigo::ComTrava); }
void RegistroPropostoTabelaVazia(benchmark::State& st) { novosCodigos(st, 0, ModoDoCodigo::RegistroProposto); }
void RegistroPropostoTabela100Mil(benchmark::State& st) { novosCodigos(st, 100000, ModoDoCodigo::RegistroProposto); }
void RegistroNovoTabela100Mil(benchmark::State& st) { novosCodigos(st, 100000, ModoDoCodigo::RegistroNovo); }
void RegistroComTravaTabela100Mil(benchmark::State& st) { novosCodigos(st, 100000, ModoDoCodigo::RegistroComTrava); }

void AutoIncremento(benchmark::State& st)
{
    for (auto _ : st) {
        cx().executa(QStringLiteral("DROP TABLE IF EXISTS BENCH_AI"));
        cx().executa(QStringLiteral("CREATE TABLE BENCH_AI (ID INT AUTO_INCREMENT PRIMARY KEY, CLINOM VARCHAR(100), "
                                    "TERMINAL INT) ENGINE=InnoDB DEFAULT CHARSET=latin1"));
        const Comandos antes = comandosDoServidor();
        const double s = emOitoTerminais([](core::Conexao& c, int t, int i) {
            c.executa(QStringLiteral("INSERT INTO BENCH_AI (CLINOM, TERMINAL) VALUES (?, ?)"),
                      {QStringLiteral("NOVO %1.%2").arg(t).arg(i), t});
        });
        st.SetIterationTime(s);
        contaComandos(st, antes);
        st.counters["codigos_por_s"] = double(kTerminais * kCodigosPorTerminal) / s;
    }
}

// The floor of a register's save: the AUTO_INCREMENT insert in a transaction
// of its own.
void AutoIncrementoEmTransacao(benchmark::State& st)
{
    for (auto _ : st) {
        cx().executa(QStringLiteral("DROP TABLE IF EXISTS BENCH_AI"));
        cx().executa(QStringLiteral("CREATE TABLE BENCH_AI (ID INT AUTO_INCREMENT PRIMARY KEY, CLINOM VARCHAR(100), "
                                    "TERMINAL INT) ENGINE=InnoDB DEFAULT CHARSET=latin1"));
        const Comandos antes = comandosDoServidor();
        const double s = emOitoTerminais([](core::Conexao& c, int t, int i) {
            core::Transacao tx(c);
            c.executa(QStringLiteral("INSERT INTO BENCH_AI (CLINOM, TERMINAL) VALUES (?, ?)"),
                      {QStringLiteral("NOVO %1.%2").arg(t).arg(i), t});
            tx.commit();
        });
        st.SetIterationTime(s);
        contaComandos(st, antes);
        st.counters["codigos_por_s"] = double(kTerminais * kCodigosPorTerminal) / s;
    }
}

BENCHMARK(LeituraCApi)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LeituraRegistros)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LeituraDriverOdbc)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(InsercoesCApi)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(InsercoesConexao)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MultiplasLinhasCApi)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(InsereVariosConexao)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(AutoIncremento)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(CodigosTabelaVazia)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(CodigosTabela100Mil)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(CodigosPorConsultaTabelaVazia)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(CodigosPorConsultaTabela100Mil)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(CodigosComTravaTabelaVazia)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(CodigosComTravaTabela100Mil)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(AutoIncrementoEmTransacao)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(RegistroPropostoTabelaVazia)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(RegistroPropostoTabela100Mil)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(RegistroNovoTabela100Mil)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(RegistroComTravaTabela100Mil)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::ColetaTempos coleta;
    const int rc = bench::executaComBanco("bench_dados", [&] {
        g_banco = core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT DATABASE()")).texto(0);
        preparaLeitura();
        preparaInsercao();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {
            {"LeituraRegistros", "LeituraCApi", 1.5},
            // how much of that the installed driver takes before any value is built
            {"LeituraDriverOdbc", "LeituraCApi", 0},
            {"LeituraRegistros", "LeituraDriverOdbc", 0},
            {"InsercoesConexao", "InsercoesCApi", 1.5},
            {"InsereVariosConexao", "MultiplasLinhasCApi", 1.5},
            {"CodigosTabela100Mil", "CodigosTabelaVazia", 1.5},
            // at least a quarter of the AUTO_INCREMENT rate: at most 4 times its time
            {"CodigosTabela100Mil", "AutoIncremento", 4.0},
            // under the table's lock (saves that check other rows under it)
            {"CodigosPorConsultaTabela100Mil", "CodigosPorConsultaTabelaVazia", 1.5},
            {"CodigosPorConsultaTabela100Mil", "AutoIncremento", 0},
            {"CodigosComTravaTabela100Mil", "CodigosComTravaTabelaVazia", 1.5},
            // GravaComNovoCodigo keeps the table's lock around all that its
            // caller writes (saves that check other rows under it)
            {"CodigosComTravaTabela100Mil", "AutoIncremento", 4.0},
            // a register's save, in its transaction
            {"RegistroPropostoTabela100Mil", "RegistroPropostoTabelaVazia", 1.5},
            {"RegistroPropostoTabela100Mil", "AutoIncrementoEmTransacao", 4.0},
            {"RegistroNovoTabela100Mil", "AutoIncrementoEmTransacao", 4.0},
            {"RegistroComTravaTabela100Mil", "AutoIncrementoEmTransacao", 0},
        });
    }, /*roda=*/false);
    if (g_capi)
        mysql_close(g_capi);
    return rc;
}
