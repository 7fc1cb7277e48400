// The online order list's search over 10,000 pending orders of 2,000
// customers, half of them with three installments: the statement with its
// grouped installment counts and down payments and the 15 cells of every row,
// against its floor in the same run: the same select through the MariaDB C
// API, every row fetched. At most three times the floor. The list filled in
// the window (the search, its cells and the grid) is shown beside them.
//
// Needs a server: bench/com-servidor.sh bench_pedidos_online starts a private
// one. Makes its own database with the declared tables and drops it at the
// end. Runs under the offscreen platform.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "platform/relogio.h"
#include "sales/pedidosonline.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "widgets/grade.h"

#include <QApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kPedidos = 10000;
constexpr int kClientes = 2000;

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"ORCAMENTO", "CLIENTES", "PARCELAS_ORCAMENTO"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    QList<QVariantList> clientes;
    for (int i = 1; i <= kClientes; ++i)
        clientes.append({i, QStringLiteral("CLIENTE %1 DA SILVA").arg(i), QStringLiteral("A")});
    core::InsereVarios(cx(), QStringLiteral("CLIENTES"), {"CLICOD", "CLINOM", "CLISTATUS"}, clientes);
    static const char* const tipos[] = {"PEDIDO_ONLINE", "ORCAMENTO", "LOCACAO"};
    QList<QVariantList> pedidos, parcelas;
    for (int i = 1; i <= kPedidos; ++i) {
        pedidos.append({QString::number(i),
                        QStringLiteral("2020-03-%1 %2:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(8 + i % 10, 2, 10, QLatin1Char('0')),
                        1 + i % kClientes, i % 7 == 0 ? QStringLiteral("CONSUMIDOR %1").arg(i) : QString(), 1 + i % 9,
                        100.5 + i % 300, QString::fromLatin1(tipos[i % 3]), QStringLiteral("P"),
                        i % 3 == 2 ? QStringLiteral("2020-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')) : QString(),
                        i % 5 == 0 ? QVariant(10.0) : QVariant(0.0), QStringLiteral("OBSERVACAO %1").arg(i % 50),
                        QStringLiteral("2020-04-01"), i % 2 == 0 ? QStringLiteral("S") : QString()});
        if (i % 2 == 0)
            for (int p = 1; p <= 3; ++p)
                parcelas.append({QString::number(i), p, 33.5, QStringLiteral("2020-04-%1").arg(p * 5, 2, 10, QLatin1Char('0')), 10.0});
    }
    core::InsereVarios(cx(), QStringLiteral("ORCAMENTO"),
                       {"ORC_COD", "ORC_DATA", "ORC_CLI", "ORC_CLINOM", "ORC_OPER", "ORC_TOTAL", "ORC_TIPO_ORCAMENTO",
                        "ORC_STATUS", "ORC_VENC_LOCACAO", "ORC_LOCACAO_PAGA", "ORC_OBSERVACAO", "ORC_DTENTREGA",
                        "ORC_EMAIL"},
                       pedidos);
    core::InsereVarios(cx(), QStringLiteral("PARCELAS_ORCAMENTO"),
                       {"P_ORC_CODORC", "P_ORC_PARC", "P_ORC_VALOR", "P_ORC_DTVENC", "P_ORC_ENTRADA"}, parcelas);
    for (const char* t : {"ORCAMENTO", "CLIENTES", "PARCELAS_ORCAMENTO"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
    platform::fixaAgora(QDateTime(QDate(2020, 3, 15), QTime(10, 0)));
}

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

sales::FiltrosPedidosOnline filtros()
{
    sales::FiltrosPedidosOnline f;
    f.inicio = QDate(2020, 3, 1);
    f.fim = QDate(2020, 3, 31);
    return f;
}

// The search as the list makes it: the statement and the cells of every row.
void PesquisaPedidos(benchmark::State& st)
{
    int linhas = 0;
    for (auto _ : st) {
        core::Registros r = sales::ConsultaPedidosOnline(cx(), filtros());
        linhas = 0;
        for (; !r.eof(); r.proximo()) {
            QStringList celulas = sales::CelulasPedidoOnline(r);
            benchmark::DoNotOptimize(celulas);
            ++linhas;
        }
    }
    st.counters["linhas"] = double(linhas);
}

// The same rows into the list's grid, as the window fills it.
void PesquisaNaGrade(benchmark::State& st)
{
    core::Grade grade;
    grade.setCols(15);
    for (auto _ : st) {
        grade.setRows(2);
        core::Registros r = sales::ConsultaPedidosOnline(cx(), filtros());
        const int n = r.quantidade();
        grade.setRedraw(false);
        grade.adicionaLinhas(n, 1, [&r, n](int l, QStringList& celulas) {
            r.posiciona(n - 1 - l);
            celulas = sales::CelulasPedidoOnline(r);
        });
        grade.setRedraw(true);
    }
    st.counters["linhas"] = double(grade.Rows() - 2);
}

// The same select through the C API, every row fetched.
void PisoPesquisa(benchmark::State& st)
{
    const std::string q =
        "SELECT ORC_COD, ORC_DATA, ORC_CLI, ORC_CLINOM, CLINOM, ORC_OPER, ORC_DTENTREGA, ORC_VENC_LOCACAO, ORC_TOTAL, "
        "ORC_LOCACAO_PAGA, ORC_TIPO_ORCAMENTO, ORC_EMAIL, ORC_OBSERVACAO, ORC_STATUS, P.QTD_PARCELAS, P.ENTRADA "
        "FROM ORCAMENTO INNER JOIN CLIENTES ON CLICOD = ORC_CLI LEFT JOIN (SELECT P_ORC_CODORC, COUNT(*) AS "
        "QTD_PARCELAS, MAX(P_ORC_ENTRADA) AS ENTRADA FROM PARCELAS_ORCAMENTO GROUP BY P_ORC_CODORC) P ON "
        "P.P_ORC_CODORC = ORC_COD WHERE ORC_DATA >= '2020-03-01' AND ORC_DATA < '2020-04-01' AND ORC_STATUS = 'P' "
        "AND (ORC_TIPO_ORCAMENTO IS NULL OR ORC_TIPO_ORCAMENTO NOT IN ('BONIFICACAO', 'TROCA', 'VISITA')) "
        "ORDER BY ORC_DATA, LENGTH(ORC_COD), ORC_COD";
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        mysql_real_query(capi(), q.data(), q.size());
        MYSQL_RES* r = mysql_store_result(capi());
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            benchmark::DoNotOptimize(row);
            ++linhas;
        }
        mysql_free_result(r);
    }
    st.counters["linhas"] = double(linhas);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("PesquisaPedidos", &PesquisaPedidos)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PesquisaNaGrade", &PesquisaNaGrade)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoPesquisa", &PisoPesquisa)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_pedidos_online", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"PesquisaPedidos", "PisoPesquisa", 3.0},
                                          {"PesquisaNaGrade", "PisoPesquisa", 0}});
    }, false);
}
