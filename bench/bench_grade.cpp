#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/registros.h"

#include <QApplication>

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
