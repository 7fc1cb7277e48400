// The grid against its floor, in the same run: a row set of 10,000 rows of 20
// columns loaded as list forms load it, against a plain QTableWidget filled
// with the same texts from the same row set (as such code is written, and
// with the model's signals held during the fill).
#include "proporcoes.h"

#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/registros.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kColunas = 20;

core::Registros registros(int linhas)
{
    QStringList nomes;
    for (int c = 0; c < kColunas; ++c)
        nomes << QStringLiteral("CAMPO%1").arg(c);
    QVector<QVector<QVariant>> dados;
    dados.reserve(linhas);
    for (int r = 0; r < linhas; ++r) {
        QVector<QVariant> linha;
        for (int c = 0; c < kColunas; ++c)
            linha.append(c % 4 == 3 ? QVariant(r * 1.25 + c) : QVariant(QStringLiteral("texto %1 %2").arg(r).arg(c)));
        dados.append(linha);
    }
    return core::Registros(nomes, dados);
}

void preparaGrade(core::Grade& g)
{
    for (int c = 0; c < kColunas; ++c)
        core::DefineColunaGrid(QStringLiteral("COLUNA %1").arg(c), 1200, QStringLiteral("E"));
    core::MontaCabecalhoGrid(&g, QStringLiteral("Tahoma"), 9);
}

// The load of a whole row set, as list forms do it.
void CarregaRecordset(benchmark::State& state)
{
    const int linhas = int(state.range(0));
    const core::Registros base = registros(linhas);
    core::Grade g;
    g.resize(800, 600);
    g.show();
    for (auto _ : state) {
        preparaGrade(g);
        core::Registros rs = base;
        for (int c = 0; c < kColunas; ++c)
            core::DefineColunaCarga(QStringLiteral("CAMPO%1").arg(c), c % 4 == 3 ? "VALOR2CASAS" : "");
        core::CarregaGridRecordset(&g, rs);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(g.Rows());
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}
BENCHMARK(CarregaRecordset)->Arg(10000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// The floor: a plain QTableWidget of the same size, its rows made at once and
// each cell's text taken from the same row set (the money columns with two
// decimals).
void TabelaSimples(benchmark::State& state)
{
    const int linhas = int(state.range(0));
    const core::Registros base = registros(linhas);
    QTableWidget t;
    t.resize(800, 600);
    t.show();
    QStringList titulos;
    for (int c = 0; c < kColunas; ++c)
        titulos << QStringLiteral("COLUNA %1").arg(c);
    for (auto _ : state) {
        t.clear();
        t.setRowCount(0);
        t.setColumnCount(kColunas);
        t.setHorizontalHeaderLabels(titulos);
        t.setRowCount(linhas);
        for (int r = 0; r < linhas; ++r) {
            const QVector<QVariant>& l = base.linha(r);
            for (int c = 0; c < kColunas; ++c)
                t.setItem(r, c, new QTableWidgetItem(c % 4 == 3 ? QString::number(l[c].toDouble(), 'f', 2)
                                                                : l[c].toString()));
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(t.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}
BENCHMARK(TabelaSimples)->Arg(10000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// The same with the model's signals held while the cells are set (one change
// for the whole fill instead of one per cell), the quickest plain fill.
void TabelaSimplesSemSinais(benchmark::State& state)
{
    const int linhas = int(state.range(0));
    const core::Registros base = registros(linhas);
    QTableWidget t;
    t.resize(800, 600);
    t.show();
    QStringList titulos;
    for (int c = 0; c < kColunas; ++c)
        titulos << QStringLiteral("COLUNA %1").arg(c);
    for (auto _ : state) {
        t.clear();
        t.setRowCount(0);
        t.setColumnCount(kColunas);
        t.setHorizontalHeaderLabels(titulos);
        t.setRowCount(linhas);
        {
            const QSignalBlocker bloqueio(t.model());
            for (int r = 0; r < linhas; ++r) {
                const QVector<QVariant>& l = base.linha(r);
                for (int c = 0; c < kColunas; ++c)
                    t.setItem(r, c, new QTableWidgetItem(c % 4 == 3 ? QString::number(l[c].toDouble(), 'f', 2)
                                                                    : l[c].toString()));
            }
        }
        t.viewport()->update();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(t.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}
BENCHMARK(TabelaSimplesSemSinais)->Arg(10000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// Rows built cell by cell and inserted at index Rows - 1 (last) or 1 (top), redraw off.
void AdicionaLinhas(benchmark::State& state)
{
    const int linhas = int(state.range(0));
    const bool noTopo = state.range(1) != 0;
    core::Grade g;
    g.resize(800, 600);
    g.show();
    for (auto _ : state) {
        preparaGrade(g);
        g.setRedraw(false);
        for (int r = 0; r < linhas; ++r) {
            for (int c = 0; c < kColunas; ++c)
                core::AdicionaCelulaGrid(QStringLiteral("texto %1 %2").arg(r).arg(c));
            core::AdicionaLinhaGrid(&g, noTopo ? 1 : g.Rows() - 1);
        }
        g.setRedraw(true);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(g.Rows());
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}
BENCHMARK(AdicionaLinhas)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::ColetaTempos coleta;
    benchmark::RunSpecifiedBenchmarks(&coleta);
    bench::imprimeProporcoes(coleta, {{"CarregaRecordset", "TabelaSimples", 1.3},
                                      {"CarregaRecordset", "TabelaSimplesSemSinais", 1.3}});
    benchmark::Shutdown();
    return 0;
}
