// Rendering a long grouped listing to PDF: time, and memory beyond the row set.
#include "reports/engine/relatorio.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char* campo)
{
    std::ifstream f("/proc/self/status");
    std::string linha;
    const std::string chave = std::string(campo) + ":";
    while (std::getline(f, linha))
        if (linha.rfind(chave, 0) == 0)
            return std::stod(linha.substr(chave.size())) / 1024.0;
    return 0;
}

// Sets the peak (VmHWM) back to the present size, so the next peak is this step's.
void zeraPico()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

core::Registros linhas(int n)
{
    const QStringList colunas {"CODIGO", "NOME", "CIDADE", "UF", "DTCAD", "LIMITE", "PESO", "SEGMENTO"};
    QVector<QVector<QVariant>> l;
    l.reserve(n);
    const char* const ufs[] = {"SP", "PR", "MG"};
    for (int i = 1; i <= n; ++i)
        l.append({i, QStringLiteral("CLIENTE %1").arg(i), QStringLiteral("CIDADE %1").arg(i % 97),
                  QString::fromLatin1(ufs[i % 3]), QDate(2024, 1, 1).addDays(i % 700),
                  QStringLiteral("%1.%2").arg(i % 10000).arg(i % 100, 2, 10, QChar(u'0')), i * 0.5,
                  QStringLiteral("SEGMENTO %1").arg(i * 20 / (n + 1))});
    return core::Registros(colunas, l);
}

void BM_ListagemPdf(benchmark::State& estado)
{
    const int n = int(estado.range(0));
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("listagem.pdf"));
    double linhasMiB = 0, picoMiB = 0, paginas = 0, bytes = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        const double antes = statusMiB("VmRSS");
        core::Registros regs = linhas(n);
        const double comLinhas = statusMiB("VmRSS");
        reports::Relatorio r = reports::Relatorio::carrega(QStringLiteral(KORVANTO_AMOSTRAS "/AmostraListagem.json"));
        r.defineRegistros(regs);
        r.elemento(QStringLiteral("datEmiss")).texto = QStringLiteral("16/12/2026");
        auto linha = std::make_shared<int>(0);
        r.aoFormatar(QStringLiteral("detalhe"), [linha](reports::Formatacao& f) {
            f.secao().corFundo = (*linha)++ % 2 ? std::optional<int>(0xE0E0E0) : std::nullopt;
        });
        zeraPico();
        estado.ResumeTiming();

        r.geraPdf(pdf);

        estado.PauseTiming();
        linhasMiB = comLinhas - antes;
        picoMiB = statusMiB("VmHWM") - comLinhas;
        paginas = r.paginas();
        bytes = double(QFile(pdf).size());
        estado.ResumeTiming();
    }
    estado.counters["linhas"] = n;
    estado.counters["paginas"] = paginas;
    estado.counters["pdf_MiB"] = bytes / 1048576.0;
    estado.counters["registros_MiB"] = linhasMiB;
    estado.counters["pico_alem_registros_MiB"] = picoMiB;
}
BENCHMARK(BM_ListagemPdf)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
