// One recomputation of the item taxes and one summation of the totals, with the
// copies from the item grid and back, as the NF-e window runs them after every
// change: for a note of 99 rows and one of 990 (the most the item line takes).
#include "widgets/grade.h"
#include "nfe/entry/itensnfe.h"
#include "nfe/entry/tributosnfe.h"

#include "proporcoes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using nfe::entry::ItensNFe;

// Builds the rows through ItensNFe and copies them to the grid once, at the end, so the timed loop
// starts from a filled grid. Values depend only on the row number, so equal sizes get equal data.
void preparaGrade(core::Grade& g, int linhas)
{
    const QStringList& titulos = ItensNFe::titulos();
    g.setCols(int(titulos.size()));
    g.setRows(2);
    for (int c = 0; c < titulos.size(); ++c)
        g.setTextMatrix(0, c, titulos[c]);
    // The six texts repeat with i % 6: row 0 takes the first, row 7 takes "10 - Com ST".
    const char* csts[] = {"00 - Tributada integralmente", "10 - Com ST", "20 - Com redução", "40 - Isenta",
                          "201 - Com ST", "90 - Outras"};
    ItensNFe itens;
    for (int i = 0; i < linhas; ++i) {
        const int n = itens.adiciona();
        itens.setCelula(n, "QTD", "2,5");
        // Totals run from 100,25 to 136,25 and then repeat: i = 40 gives 40 % 37 = 3, so 103,25.
        itens.setCelula(n, "VAL.TOTAL", QString::number(100 + i % 37) + ",25");
        itens.setCelula(n, "CST", csts[i % 6]);
        itens.setCelula(n, "ALIQ. ICMS", "18");
        itens.setCelula(n, "RED. BC ICMS", i % 3 == 0 ? "10" : "");
        itens.setCelula(n, "MARG. VALOR ADIC", "40");
        itens.setCelula(n, "ALIQ. ICMS ST", "18");
        itens.setCelula(n, "TOTAL IPI", "1,50");
        itens.setCelula(n, "TIPO PIS", "PORCENTAGEM");
        itens.setCelula(n, "ALIQ. PIS/VAL. UNI.", "1,65");
        itens.setCelula(n, "TIPO COFINS", "VALOR");
        itens.setCelula(n, "ALIQ. COFINS/VAL. UNI.", "0,125");
        itens.setCelula(n, "ALIQ. ISSQN", "0,00");
    }
    itens.paraGrade(g);
}

// The grid, the totals and the apportionment live outside the loop, so each pass starts from what
// the previous one left in them.
void recalculaESoma(benchmark::State& state, int linhas)
{
    core::Grade g;
    preparaGrade(g, linhas);
    nfe::entry::TotaisNota totais;
    totais.frete = QStringLiteral("123,45");
    nfe::entry::RateioNota rateio;
    for (auto _ : state) {
        rateio.frete = true;   // the freight is spread on every run
        ItensNFe itens = ItensNFe::daGrade(g);
        nfe::entry::RecalculaTributosItens(itens, {}, totais, rateio);
        // The taxes must be back in the grid before the next line, which reads the grid again: the
        // sum would otherwise use the rows as they were before this recomputation.
        itens.paraGrade(g);
        nfe::entry::SomaTotaisNota(ItensNFe::daGrade(g), QString(), totais, rateio, 2, true);
        benchmark::DoNotOptimize(totais.totalNota);
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}

void RecalculaESoma99(benchmark::State& state) { recalculaESoma(state, 99); }
void RecalculaESoma990(benchmark::State& state) { recalculaESoma(state, 990); }
BENCHMARK(RecalculaESoma99)->Unit(benchmark::kMillisecond);
BENCHMARK(RecalculaESoma990)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::ColetaTempos coleta;
    benchmark::RunSpecifiedBenchmarks(&coleta);
    // The case is absent when a command-line filter leaves it out, and then no goal line is
    // printed. The figure is in milliseconds because the case is registered with that unit.
    const auto t = coleta.tempos.find("RecalculaESoma990");
    if (t != coleta.tempos.end())
        std::printf("\n990 rows: %.2f ms (goal: within 100 ms) %s\n", t->second,
                    t->second <= 100 ? "ok" : "ABOVE");
    // Ten times the rows would cost 10x if the time grew linearly; 12 leaves room for a fifth
    // more.
    bench::imprimeProporcoes(coleta, {{"RecalculaESoma990", "RecalculaESoma99", 12.0}});
    benchmark::Shutdown();
    return 0;
}
