// The import declarations of one item of the older NF-e window: a text of 100
// declarations of 100 additions each (about 1 MB) read into its records, every
// declaration's additions read too, and the text written back from them;
// against one linear pass over the same text that takes every tag's value.
// The reading and rebuilding should take at most 5 times the pass.
//
// Needs no server.
#include "proporcoes.h"

#include "nfe_legacy/entry/declaracoesnotafisc.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <benchmark/benchmark.h>

namespace {

namespace di = nfe_legacy::entry;

const QString& textoGrande()
{
    static const QString texto = [] {
        QVector<QStringList> declaracoes;
        for (int d = 1; d <= 100; ++d) {
            QVector<QStringList> adicoes;
            for (int a = 1; a <= 100; ++a)
                adicoes << QStringList {QString::number(a), QString::number(a % 999), "FABRICANTE " + QString::number(a),
                                        "1.234,56", "12345678901"};
            declaracoes << QStringList {QString::number(d), "DI" + QString::number(d), "01/02/2026", "EXPORTADOR",
                                        "1-Marítima", "10,50", "1 - Por conta própria", "SP", "SANTOS", "03/02/2026",
                                        "RJ", "11.444.777/0001-61",
                                        di::EscreveRegistrosDI(adicoes, di::TagsAdicaoDI())};
        }
        return di::EscreveRegistrosDI(declaracoes, di::TagsDeclaracaoDI());
    }();
    return texto;
}

void LeEReconstroi(benchmark::State& state)
{
    const QString& texto = textoGrande();
    for (auto _ : state) {
        QVector<QStringList> declaracoes = di::LeDeclaracoesDI(texto);
        for (QStringList& d : declaracoes)
            d[12] = di::EscreveRegistrosDI(di::LeAdicoesDI(d[12]), di::TagsAdicaoDI());
        QString volta = di::EscreveRegistrosDI(declaracoes, di::TagsDeclaracaoDI());
        if (volta.size() != texto.size())
            state.SkipWithError("the text did not come back whole");
        benchmark::DoNotOptimize(volta);
    }
}
BENCHMARK(LeEReconstroi)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The floor: one pass taking the value between every opening and closing tag
// of the innermost elements (the additions' and the declarations' own).
void PassagemLinear(benchmark::State& state)
{
    const QString& texto = textoGrande();
    for (auto _ : state) {
        QStringList valores;
        const QChar* p = texto.constData();
        const qsizetype n = texto.size();
        qsizetype inicioValor = -1;
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] != u'<')
                continue;
            const qsizetype fim = texto.indexOf(u'>', i);
            if (fim < 0)
                break;
            if (p[i + 1] == u'/') {
                if (inicioValor >= 0)
                    valores << texto.mid(inicioValor, i - inicioValor);
                inicioValor = -1;
            } else {
                inicioValor = fim + 1;
            }
            i = fim;
        }
        benchmark::DoNotOptimize(valores);
    }
}
BENCHMARK(PassagemLinear)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::ColetaTempos coleta;
    benchmark::RunSpecifiedBenchmarks(&coleta);
    bench::imprimeProporcoes(coleta, {{"LeEReconstroi", "PassagemLinear", 5.0}});
    benchmark::Shutdown();
    return 0;
}
