// Rendering a long grouped listing to PDF: time, and memory beyond the row set,
// each case in a process of its own.
#include "reports/engine/relatorio.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char* campo)
{
    std::ifstream f("/proc/self/status");
    std::string linha;
    // The colon makes the match cover the whole field name, not just the start of a longer one.
    const std::string chave = std::string(campo) + ":";
    // The value is in kB and the conversion stops at the unit: "VmRSS: 20480 kB" gives 20.0. A
    // field that is not found gives 0.
    while (std::getline(f, linha))
        if (linha.rfind(chave, 0) == 0)
            return std::stod(linha.substr(chave.size())) / 1024.0;
    return 0;
}

// Sets the peak (VmHWM) back to the present size, so the next peak is this step's.
void zeraPico()
{
    // The temporary stream closes at the end of the statement, so the reset is done before the
    // caller goes on.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Builds n rows already in group order: i * 20 / (n + 1) rises from 0 to 19, so SEGMENTO forms 20
// contiguous groups. With n = 5000, row 250 is still in group 0 and row 251 opens group 1.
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

// What one child process reports. main prints the fields in this order and BM_ListagemPdf reads
// them back by position, so a change of order must be made in both.
struct Medida {
    double segundos = 0, linhasMiB = 0, picoMiB = 0, paginas = 0, bytes = 0;
};

// One listing of n rows rendered to PDF, measured in this process.
Medida medeListagem(int n)
{
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("listagem.pdf"));
    Medida m;
    // Resident size before and after building the rows; the difference is what the row set takes.
    const double antes = statusMiB("VmRSS");
    core::Registros regs = linhas(n);
    const double comLinhas = statusMiB("VmRSS");
    reports::Relatorio r = reports::Relatorio::carrega(QStringLiteral(KORVANTO_AMOSTRAS "/AmostraListagem.json"));
    r.defineRegistros(regs);
    r.elemento(QStringLiteral("datEmiss")).texto = QStringLiteral("16/12/2026");
    // Shared, so that the count goes on even if the handler is copied. The first detail has no
    // background, the second is grey, and so on.
    auto linha = std::make_shared<int>(0);
    r.aoFormatar(QStringLiteral("detalhe"), [linha](reports::Formatacao& f) {
        f.secao().corFundo = (*linha)++ % 2 ? std::optional<int>(0xE0E0E0) : std::nullopt;
    });
    // Done after the rows and the layout are loaded, so that only the rendering can set the peak.
    zeraPico();
    QElapsedTimer relogio;
    relogio.start();
    r.geraPdf(pdf);
    m.segundos = double(relogio.nsecsElapsed()) / 1e9;
    m.linhasMiB = comLinhas - antes;
    // With 40 MiB at first, 100 with the rows and a peak of 130, the rows count 60 and the
    // rendering 30.
    m.picoMiB = statusMiB("VmHWM") - comLinhas;
    m.paginas = r.paginas();
    // Read before returning, since the folder and the PDF go away with pasta.
    m.bytes = double(QFile(pdf).size());
    return m;
}

// Each case runs in a process of its own, so that its peak never reuses the
// memory an earlier case freed.
void BM_ListagemPdf(benchmark::State& estado)
{
    const int n = int(estado.range(0));
    Medida m;
    for (auto _ : estado) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--um-caso"), QString::number(n)});
        // Waits without a time limit, as the large case may take long; a child that did not start
        // also ends here.
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            estado.SkipWithError("the case's process failed");
            return;
        }
        const QStringList v = QString::fromLatin1(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        if (v.size() != 5) {
            estado.SkipWithError("the case's process wrote no measure");
            return;
        }
        m = {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble()};
        // Reports the child's own rendering time, which leaves out process start and row building.
        // It takes effect through UseManualTime in the registration.
        estado.SetIterationTime(m.segundos);
    }
    estado.counters["linhas"] = n;
    estado.counters["paginas"] = m.paginas;
    estado.counters["pdf_MiB"] = m.bytes / 1048576.0;
    estado.counters["registros_MiB"] = m.linhasMiB;
    estado.counters["pico_alem_registros_MiB"] = m.picoMiB;
}
BENCHMARK(BM_ListagemPdf)->Arg(5000)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object, which picks its platform on construction; a value given
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The child's branch comes before the benchmark library starts, so standard output holds the
    // measure line alone.
    if (argc == 3 && std::string(argv[1]) == "--um-caso") {
        const Medida m = medeListagem(std::atoi(argv[2]));
        std::printf("%.6f %.3f %.3f %.0f %.0f\n", m.segundos, m.linhasMiB, m.picoMiB, m.paginas, m.bytes);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
