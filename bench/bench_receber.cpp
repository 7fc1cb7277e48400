// The receivables window's load with 20,000 customers and 2,000 descriptions:
// the lists it fills (accounts, firms, descriptions, customers, document
// types) as their items, against their floor in the same run: the same
// selects through the MariaDB C API, every row fetched. At most three times
// the floor. The whole window opened (rights, lists and the first month) is
// shown beside them.
//
// Needs a server: bench/com-servidor.sh bench_receber starts a private one.
// Makes its own database with the declared tables and drops it at the end. Runs
// under the offscreen platform.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"
#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/sessao.h"
#include "finance/receivables/frmcontasreceber.h"
#include "finance/receivables/listasreceber.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kClientes = 20000;
constexpr int kDescricoes = 2000;

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"EMPRESAS", "FORMAS_PGT", "CLIENTES", "CAD_DESC", "CONTAS_RECEBER", "CONFIGURA",
                              "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'PADARIA ESTRELA'), "
                                "(2, 'MERCADO LUA')"));
    cx().executa(QStringLiteral("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON) VALUES "
                                "(1, 'CAIXA', '1', '1', '1'), (2, 'BANCO NORTE', 'CHEQUE', '0001', '123-4'), "
                                "(3, 'CARTAO', 'Cartão de Credito', '0', '0')"));
    QList<QVariantList> clientes, descricoes;
    for (int i = 1; i <= kClientes; ++i)
        clientes.append({i, QStringLiteral("CLIENTE %1 LTDA").arg((i * 7919) % kClientes, 5, 10, QLatin1Char('0')),
                         QStringLiteral("A")});
    for (int i = 1; i <= kDescricoes; ++i)
        descricoes.append({i, QStringLiteral("DESCRICAO %1").arg((i * 97) % kDescricoes, 4, 10, QLatin1Char('0')),
                           i % 10 == 0 ? QStringLiteral("CONT. PAGAR") : QStringLiteral("CONT. RECEBER")});
    core::InsereVarios(cx(), QStringLiteral("CLIENTES"), {"CLICOD", "CLINOM", "CLISTATUS"}, clientes);
    core::InsereVarios(cx(), QStringLiteral("CAD_DESC"), {"DSC_COD", "DSC_DSC", "DSC_TIPO"}, descricoes);
    for (const char* t : {"CLIENTES", "CAD_DESC"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
    core::sessao().NRO_OPERADOR = QStringLiteral("1");
}

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// The lists of the load as the window fills them.
void ListasDaCarga(benchmark::State& st)
{
    qsizetype itens = 0;
    for (auto _ : st) {
        itens = finance::receivables::ItensContasRecebimento().size() + finance::receivables::ItensEmpresas().size()
                + finance::receivables::ItensDescricoes().size() + finance::receivables::ItensCredores().size()
                + finance::receivables::ItensTipoDocumento().size();
        benchmark::DoNotOptimize(itens);
    }
    st.counters["itens"] = double(itens);
}

const std::vector<std::string>& consultasDaCarga()
{
    static const std::vector<std::string> c {
        "SELECT FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON FROM FORMAS_PGT ORDER BY FPG_COD DESC",
        "SELECT EMP_COD, EMP_NOM FROM EMPRESAS ORDER BY EMP_NOM",
        "SELECT DSC_COD, DSC_DSC FROM Cad_Desc WHERE DSC_TIPO <> 'CONT. PAGAR' ORDER BY DSC_DSC",
        "SELECT CLICOD, CLINOM FROM CLIENTES ORDER BY CLINOM",
        "SELECT FPG_COD, FPG_DSC, FPG_AGE, FPG_CON FROM FORMAS_PGT WHERE FPG_TIPO = 'CHEQUE'"};
    return c;
}

// The same selects through the program's data path alone, without the item texts.
void ConsultasDaCarga(benchmark::State& st)
{
    int linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        for (const std::string& q : consultasDaCarga())
            linhas += cx().consulta(QString::fromStdString(q)).quantidade();
        benchmark::DoNotOptimize(linhas);
    }
    st.counters["linhas"] = double(linhas);
}

// The same selects through the C API, every row fetched.
void PisoListasDaCarga(benchmark::State& st)
{
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        for (const std::string& q : consultasDaCarga()) {
            mysql_real_query(capi(), q.data(), q.size());
            MYSQL_RES* r = mysql_store_result(capi());
            while (MYSQL_ROW row = mysql_fetch_row(r)) {
                benchmark::DoNotOptimize(row);
                ++linhas;
            }
            mysql_free_result(r);
        }
    }
    st.counters["linhas"] = double(linhas);
}

// The window as the program opens it: rights, the lists into their boxes.
void JanelaAberta(benchmark::State& st)
{
    for (auto _ : st) {
        auto form = std::make_unique<finance::receivables::frmContasReceber>();
        form->abreSemPortao();
        benchmark::DoNotOptimize(form.get());
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ListasDaCarga", &ListasDaCarga)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ConsultasDaCarga", &ConsultasDaCarga)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoListasDaCarga", &PisoListasDaCarga)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("JanelaAberta", &JanelaAberta)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_receber", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"ListasDaCarga", "PisoListasDaCarga", 3.0},
                                          {"ConsultasDaCarga", "PisoListasDaCarga", 0},
                                          {"JanelaAberta", "PisoListasDaCarga", 0}});
    }, false);
}
