// The monthly slip run for 10,000 customers billed by slip (a receivable and
// its slip each) against its floor: the same 20,000 rows written through
// core::InsereVarios. At most three times the floor.
//
// Needs a server: bench/com-servidor.sh bench_boletos_mensal starts a private
// one. Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "finance/slips/geraboletos.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kClientes = 10000;

void criaDados()
{
    // The declared tables are walked outermost, so the three that match are kept in declaration
    // order, whatever the order of the names. Letter case is ignored.
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"CLIENTES", "CONTAS_RECEBER", "BOLETO2"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    QList<QVariantList> clientes;
    // 7919 shares no factor with 10,000, so (i * 7919) % kClientes gives each customer a different
    // CLINOM, out of step with CLICOD: 1 gets 7919, 2 gets 5838 and 10,000 gets 0. CLILIMITE runs
    // from 99.9 to 148.9.
    for (int i = 1; i <= kClientes; ++i)
        clientes.append({i, QStringLiteral("CLIENTE %1 LTDA").arg(i), QStringLiteral("CLIENTE %1").arg((i * 7919) % kClientes),
                         QStringLiteral("RUA %1").arg(i), QStringLiteral("CENTRO"), QStringLiteral("LONDRINA"),
                         QStringLiteral("PR"), QStringLiteral("86000-000"), QStringLiteral("11.222.333/0001-81"),
                         QStringLiteral("A"), QStringLiteral("S"), 99.9 + i % 50});
    core::InsereVarios(cx(), QStringLiteral("CLIENTES"),
                       {"CLICOD", "CLIRAZ", "CLINOM", "CLIEND", "CLIBAI", "CLICID", "CLIUF", "CLICEP", "CLICNPJ",
                        "CLISTATUS", "CLIBOLETO", "CLILIMITE"},
                       clientes);
}

// Runs at the start of each pass of both benchmarks with the clock stopped, so neither the deletes
// nor rows left by an earlier pass enter the measured time. CLIENTES stays, since criaDados fills
// it only once.
void esvazia()
{
    cx().executa(QStringLiteral("DELETE FROM CONTAS_RECEBER"));
    cx().executa(QStringLiteral("DELETE FROM BOLETO2"));
}

void Mensal(benchmark::State& st)
{
    int gerados = 0;
    for (auto _ : st) {
        st.PauseTiming();
        esvazia();
        st.ResumeTiming();
        // Overwritten on each pass, so the counter reports the slips of the last pass and not a
        // sum over the three.
        gerados = finance::slips::GeraBoletosMes(QDate(2019, 3, 15)).gerados;
    }
    st.counters["clientes"] = gerados;
}

// The same rows (10,000 receivables, 10,000 slips) through core::InsereVarios.
void PisoInsereVarios(benchmark::State& st)
{
    // Both row lists are built once, before the timed loop, so the floor pays for writing the rows
    // and not for formatting their text.
    QList<QVariantList> contas, boletos;
    for (int i = 1; i <= kClientes; ++i) {
        contas.append({QStringLiteral("120.00"), QStringLiteral("0.00"), QStringLiteral("N"), QStringLiteral("2026-03-15"),
                       QStringLiteral("2026-03-15"), QString::number(i), QStringLiteral("1"), QStringLiteral("1"),
                       QStringLiteral("2019-03-20"), i, QStringLiteral("MENSALIDADE REF. 2019-03-20"),
                       QStringLiteral("03/19")});
        boletos.append({QStringLiteral("%1  -  CLIENTE %1 LTDA").arg(i), QStringLiteral("RUA %1   CENTRO").arg(i),
                        QStringLiteral("LONDRINA  Estado-: PR CEP-  86000-000"), QStringLiteral("11.222.333/0001-81"),
                        QStringLiteral("2026-03-15"), QStringLiteral("2019-03-20"), QStringLiteral("2019-03-20"),
                        QStringLiteral("120.00"), i, QStringLiteral("2"), QStringLiteral("2.40"), QStringLiteral("0.08"),
                        QStringLiteral("N"), i});
    }
    for (auto _ : st) {
        st.PauseTiming();
        esvazia();
        st.ResumeTiming();
        // Opened after the clock restarts and committed before the pass ends, so the floor
        // includes the cost of one transaction around both inserts.
        core::Transacao t(cx());
        core::InsereVarios(cx(), QStringLiteral("CONTAS_RECEBER"),
                           {"COR_VARPAC", "COR_TARIFA", "COR_STATUS", "COR_DATLANC", "COR_DATLANC_BOL",
                            "COR_DOCUMENTO", "COR_LOJA", "COR_EMI", "COR_VENC", "COR_CLI", "COR_OBS", "COR_MES"},
                           contas);
        core::InsereVarios(cx(), QStringLiteral("BOLETO2"),
                           {"sacado", "endereco", "cidade", "cpf_cnpj", "data_procesamento", "data_vencimento",
                            "receber_ate", "valor", "id_sacado", "bank", "TAXA", "JUROS", "remessa", "id_pedido"},
                           boletos);
        t.commit();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The fixed count of three passes keeps the library from choosing its own number of
    // repetitions.
    benchmark::RegisterBenchmark("Mensal", &Mensal)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("PisoInsereVarios", &PisoInsereVarios)->Unit(benchmark::kMillisecond)->Iterations(3);
    bench::ColetaTempos coleta;
    // The order matters: criaDados creates the tables that both benchmarks write to, and the ratio
    // can be printed only once coleta has received the times of both. With a floor of 400 ms,
    // Mensal may take up to 1,200 ms.
    return bench::executaComBanco("bench_boletos_mensal", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"Mensal", "PisoInsereVarios", 3.0}});
    }, false);
}
