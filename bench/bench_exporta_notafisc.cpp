// The older NF-e window's XML/PDF export of a period: 2,000 authorised notes
// of the issuer (among 4,000 stored) read, the period folder emptied and made
// anew, each note's authorised XML (in its month folder) and DANFE PDF found
// and copied into it, the stop check after each copy. Floor: the same 4,000
// files copied into one folder by a plain loop (the copy there removed
// first). Goal: at most 2x.
//
// Needs a server: bench/com-servidor.sh bench_exporta_notafisc starts a
// private one. Makes its own database and drops it at the end.
#include "bancodebench.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/registro.h"
#include "nfe_legacy/transmission/exportanotafisc.h"
#include "nfe_legacy/transmission/ocxnfe.h"
#include "nfe_legacy/transmission/registronfe.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>

using namespace nfe_legacy::transmission;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kNotas = 2000;
constexpr qint64 kBytesXml = 12 * 1024;
constexpr qint64 kBytesPdf = 48 * 1024;
const QDate Inicio(2026, 3, 1);
const QDate Fim(2026, 3, 31);
const QString Pasta = QStringLiteral("c:\\XML\\XML de 01032026 a 31032026");

// Any message in the walk is a failed run.
class SemMensagens : public platform::Interaction {
public:
    bool houve = false;
    platform::Button show(QWidget*, const platform::Message& m) override
    {
        std::fprintf(stderr, "unexpected message: %s / %s\n", qPrintable(m.title), qPrintable(m.text));
        houve = true;
        return m.defaultButton;
    }
    std::optional<QString> input(QWidget*, const platform::InputRequest&) override { return std::nullopt; }
    int runModal(QDialog*) override { return 0; }
    std::optional<QString> chooseFile(QWidget*, const platform::FileRequest&) override { return std::nullopt; }
    std::optional<QString> choosePrinter(QWidget*, const QStringList&, const QString&) override { return std::nullopt; }
};
SemMensagens g_operador;

QString chave(int numero)
{
    return QStringLiteral("3526031122233300018155001") + QStringLiteral("%1").arg(numero, 9, 10, QChar(u'0'))
         + QStringLiteral("100000456") + QString::number(numero % 10);
}

// Every other note is the issuer's and in March; the others belong to another
// firm or are of April. Each note of the issuer has its files.
QList<std::pair<QString, QString>> g_arquivos;   // local source, name

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome.compare(QLatin1String("NOTA_FISCAL_ELETRONICA"), Qt::CaseInsensitive) == 0)
            tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    const QString raiz = QStringLiteral("c:\\KORVANTO");
    GravaRegistroNfe(registronfe::PathPrincipal, raiz);
    const QString proc = platform::caminho(raiz + QStringLiteral("\\nfe\\arquivos\\procNFe\\202603"));
    const QString pdfs = platform::caminho(raiz + QStringLiteral("\\nfe\\arquivos\\PDF"));
    QDir().mkpath(proc);
    QDir().mkpath(pdfs);
    const QByteArray xml(kBytesXml, 'x'), pdf(kBytesPdf, 'p');
    QList<QVariantList> notas;
    for (int i = 1; i <= 2 * kNotas; ++i) {
        const bool doPeriodo = i % 2 == 0;
        const QString k = chave(i);
        notas.append({doPeriodo || i % 4 == 1 ? 1 : 2, 1, i, QStringLiteral("S"), QStringLiteral("AUTORIZADO"),
                      doPeriodo ? QStringLiteral("2026-03-%1 10:00:00").arg(1 + i % 28, 2, 10, QChar(u'0'))
                                : QStringLiteral("2026-04-02 10:00:00"),
                      QStringLiteral("NFe") + k});
        if (!doPeriodo)
            continue;
        const QString x = proc + u'/' + k + QStringLiteral("-procNFe.xml");
        const QString p = pdfs + u'/' + k.mid(22, 12) + QStringLiteral(".pdf");
        for (const auto& [caminho, dados] : {std::pair {x, xml}, std::pair {p, pdf}}) {
            QFile f(caminho);
            f.open(QIODevice::WriteOnly);
            f.write(dados);
        }
        g_arquivos.append({x, QFileInfo(x).fileName()});
        g_arquivos.append({p, QFileInfo(p).fileName()});
    }
    core::InsereVarios(cx(), QStringLiteral("NOTA_FISCAL_ELETRONICA"),
                       {"NFE_EMITENTE", "NFE_SERIE", "NFE_NUMERO", "NFE_STATUS", "NFE_SITUACAO", "NFE_DTEMISS",
                        "NFE_CHAVEACESSO"},
                       notas);
    cx().executa(QStringLiteral("ANALYZE TABLE NOTA_FISCAL_ELETRONICA"));
}

void ExportaPeriodo2000(benchmark::State& st)
{
    OCXNFe controle;
    for (auto _ : st) {
        const ExportacaoPeriodoNotaFisc r =
            ExportaArquivosPeriodoNotaFisc(nullptr, controle, Inicio, Fim, QStringLiteral("1"), Pasta);
        if (!r.pastaFeita || r.parada || !r.faltando.isEmpty() || g_operador.houve) {
            std::fprintf(stderr, "folder made %d, stopped %d, missing %lld, messages %d\n", int(r.pastaFeita),
                         int(r.parada), qlonglong(r.faltando.size()), int(g_operador.houve));
            st.SkipWithError("the export did not copy every note");
            return;
        }
    }
    const qlonglong copiados = QDir(platform::caminho(Pasta)).entryList(QDir::Files).size();
    st.counters["arquivos"] = double(copiados);
    if (copiados != 2 * kNotas)
        st.SkipWithError("the folder does not hold every file");
}

void PisoCopiaSimples(benchmark::State& st)
{
    const QString destino = platform::caminho(QStringLiteral("c:\\PISO"));
    QDir().mkpath(destino);
    for (auto _ : st)
        for (const auto& [origem, nome] : std::as_const(g_arquivos)) {
            const QString alvo = destino + u'/' + nome;
            QFile::remove(alvo);
            if (!QFile::copy(origem, alvo)) {
                st.SkipWithError("copy failed");
                return;
            }
        }
    st.counters["arquivos"] = double(g_arquivos.size());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    platform::setRaizDrives(pasta.path() + QStringLiteral("/drives"));
    core::setArquivoRegistro(pasta.path() + QStringLiteral("/registro.ini"));
    platform::install(&g_operador);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ExportaPeriodo2000", &ExportaPeriodo2000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoCopiaSimples", &PisoCopiaSimples)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_exporta_notafisc", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"ExportaPeriodo2000", "PisoCopiaSimples", 2.0}});
    }, false);
}
