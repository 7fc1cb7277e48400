// Writing the monitor's NF-e data file against its floor, in the same run: a
// 990-item file (about 1.2 MB) written by the data file's writer (Windows-1252
// bytes, the file replaced whole) against fopen + fwrite of the same bytes,
// and against the same bytes written beside the file, synced and renamed over
// it (the writer's promise); and the conversion to Windows-1252 alone. The text is made once before the
// runs with the section helpers (building a note's file from its rows is
// measured with the NF-e save).
#include "proporcoes.h"

#include "core/cp1252.h"
#include "nfe/transmission/arquivonfe.h"
#include "platform/caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <unistd.h>

namespace {

using nfe::transmission::SecaoNFe;

// Measures what it costs to turn a large NF-e text into Windows-1252 and put it on disk, with the
// program's writer and with bare C calls. One text, built once and shared through texto(), feeds
// all four benchmarks, and the three that write go to the same path. main points the drive root at
// a temporary directory and creates the folder before anything is written, then runs the
// benchmarks and prints their ratios.
constexpr int kItens = 990;
// A Windows path that platform::caminho() maps to a real one. The C baselines do that mapping
// themselves, while the writer is given the path as it stands.
const QString kArquivo = QStringLiteral("C:\\ACBrMonitorPLUS\\ENT\\NFE_BENCH.TXT");

// Makes varied amounts with a decimal comma: valor(3, 2) is 3 × 1.37 + 0.5 = 4.61, so "4,61".
// QString::number writes a point whatever the locale, which is why replacing the point is enough.
QString valor(int i, int casas) { return QString::number(i * 1.37 + 0.5, 'f', casas).replace(u'.', u','); }

// A note's data file with its header sections and 990 items, each with its
// product, ICMS, IPI, PIS and COFINS sections.
QString arquivoDe990Itens()
{
    // Sections are kept in the order of the file, header first, then five per item, then the
    // closing one, and joined only at the end.
    QStringList secoes;
    secoes << SecaoNFe(QStringLiteral("infNFe")).linha(QStringLiteral("versao"), QStringLiteral("4.00")).texto();
    secoes << SecaoNFe(QStringLiteral("Identificacao"))
                  .linha(QStringLiteral("cNF"), QStringLiteral("12345678"))
                  .linha(QStringLiteral("natOp"), QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS"))
                  .linha(QStringLiteral("mod"), QStringLiteral("55"))
                  .linha(QStringLiteral("serie"), QStringLiteral("1"))
                  .linha(QStringLiteral("nNF"), QStringLiteral("4711"))
                  .linha(QStringLiteral("dhEmi"), QStringLiteral("19/12/2026 10:20:30"))
                  .texto();
    secoes << SecaoNFe(QStringLiteral("Emitente"))
                  .linha(QStringLiteral("CNPJCPF"), QStringLiteral("12345678000195"))
                  .linha(QStringLiteral("xNome"), QStringLiteral("COMÉRCIO DE ALIMENTOS SÃO JOÃO LTDA"))
                  .linha(QStringLiteral("xLgr"), QStringLiteral("AVENIDA DA CONCEIÇÃO"))
                  .linha(QStringLiteral("xMun"), QStringLiteral("SÃO PAULO"))
                  .texto();
    for (int i = 1; i <= kItens; ++i) {
        // The item number goes with the name to each of the five sections, which ties them to the
        // same item.
        SecaoNFe produto(QStringLiteral("Produto"), i);
        // The bar code is 789 and ten digits, so item 1 has 7891000000001. Quantities cycle
        // through 40 values: items 39 and 40 use 40 and 1. The descriptions hold accents, curly
        // quotes and a dash; the quotes and the dash lie outside Latin-1 but inside Windows-1252,
        // so the conversion meets more than plain letters.
        produto.linha(QStringLiteral("cProd"), QString::number(100000 + i))
            .linha(QStringLiteral("cEAN"), QStringLiteral("789%1").arg(1000000000 + i))
            .linha(QStringLiteral("xProd"), QStringLiteral("CAFÉ TORRADO E MOÍDO “ESPECIAL” PACOTE %1 G – AÇÚCAR À PARTE").arg(i))
            .linha(QStringLiteral("NCM"), QStringLiteral("09012100"))
            .linha(QStringLiteral("CEST"), QStringLiteral("1709600"))
            .linha(QStringLiteral("EXTIPI"), QString())
            .linha(QStringLiteral("CFOP"), QStringLiteral("5102"))
            .linha(QStringLiteral("uCom"), QStringLiteral("UN"))
            .linha(QStringLiteral("qCom"), valor(i % 40 + 1, 4))
            .linha(QStringLiteral("vUnCom"), valor(i, 10))
            .linha(QStringLiteral("vProd"), valor(i * 3, 2))
            .linha(QStringLiteral("cEANTrib"), QStringLiteral("789%1").arg(1000000000 + i))
            .linha(QStringLiteral("uTrib"), QStringLiteral("UN"))
            .linha(QStringLiteral("qTrib"), valor(i % 40 + 1, 4))
            .linha(QStringLiteral("vUnTrib"), valor(i, 10))
            .linha(QStringLiteral("vFrete"), valor(i % 7, 2))
            .linha(QStringLiteral("vSeg"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vDesc"), valor(i % 5, 2))
            .linha(QStringLiteral("vOutro"), QStringLiteral("0,00"))
            .linha(QStringLiteral("indTot"), QStringLiteral("1"))
            .linha(QStringLiteral("xPed"), QStringLiteral("PEDIDO %1").arg(i / 10))
            .linha(QStringLiteral("nItemPed"), QString::number(i))
            .linha(QStringLiteral("vTotTrib"), valor(i, 2))
            .linha(QStringLiteral("infAdProd"),
                   QStringLiteral("Lote nº %1, fabricação 06/2026, validade 12/2027; conservar em local seco e arejado, "
                                  "ao abrigo da luz; após aberto, consumir em até 30 dias. Produto sujeito à "
                                  "substituição tributária conforme protocolo ICMS nº %2/2025")
                       .arg(i)
                       .arg(i % 97))
            .linha(QStringLiteral("indEscala"), QStringLiteral("S"))
            .linha(QStringLiteral("CNPJFab"), QStringLiteral("98765432000110"))
            .linha(QStringLiteral("cBenef"), QStringLiteral("SP800001"));
        // The tax amounts below use whole-number division, so neighbouring items can share a
        // value: i / 2 is 0 for item 1 and 1 for items 2 and 3, giving "0,50" and then "1,87"
        // twice.
        SecaoNFe icms(QStringLiteral("ICMS"), i);
        icms.linha(QStringLiteral("orig"), QStringLiteral("0"))
            .linha(QStringLiteral("CST"), QStringLiteral("00"))
            .linha(QStringLiteral("CSOSN"), QString())
            .linha(QStringLiteral("modBC"), QStringLiteral("3"))
            .linha(QStringLiteral("pRedBC"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vBC"), valor(i * 3, 2))
            .linha(QStringLiteral("pICMS"), QStringLiteral("18,00"))
            .linha(QStringLiteral("vICMS"), valor(i / 2, 2))
            .linha(QStringLiteral("modBCST"), QStringLiteral("4"))
            .linha(QStringLiteral("pMVAST"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vBCST"), QStringLiteral("0,00"))
            .linha(QStringLiteral("pICMSST"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vICMSST"), QStringLiteral("0,00"))
            .linha(QStringLiteral("UFST"), QStringLiteral("SP"))
            .linha(QStringLiteral("pBCOp"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vBCSTRet"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vICMSSTRet"), QStringLiteral("0,00"))
            .linha(QStringLiteral("motDesICMS"), QString())
            .linha(QStringLiteral("pCredSN"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vCredICMSSN"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vICMSDeson"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vICMSOp"), valor(i / 2, 2))
            .linha(QStringLiteral("pDif"), QStringLiteral("0,00"))
            .linha(QStringLiteral("vICMSDif"), QStringLiteral("0,00"));
        SecaoNFe ipi(QStringLiteral("IPI"), i);
        ipi.linha(QStringLiteral("CST"), QStringLiteral("53")).linha(QStringLiteral("cEnq"), QStringLiteral("999"));
        SecaoNFe pis(QStringLiteral("PIS"), i);
        pis.linha(QStringLiteral("CST"), QStringLiteral("01"))
            .linha(QStringLiteral("vBC"), valor(i * 3, 2))
            .linha(QStringLiteral("pPIS"), QStringLiteral("1,65"))
            .linha(QStringLiteral("vPIS"), valor(i / 20, 2));
        SecaoNFe cofins(QStringLiteral("COFINS"), i);
        cofins.linha(QStringLiteral("CST"), QStringLiteral("01"))
            .linha(QStringLiteral("vBC"), valor(i * 3, 2))
            .linha(QStringLiteral("pCOFINS"), QStringLiteral("7,60"))
            .linha(QStringLiteral("vCOFINS"), valor(i / 8, 2));
        // Adds the finished text of the five sections, keeping an item's sections together and in
        // this order.
        secoes << produto.texto() << icms.texto() << ipi.texto() << pis.texto() << cofins.texto();
    }
    secoes << SecaoNFe(QStringLiteral("DadosAdicionais"))
                  .linha(QStringLiteral("infCpl"), QStringLiteral("Documento emitido por ME ou EPP optante pelo Simples "
                                                               "Nacional; não gera direito a crédito fiscal de IPI."))
                  .texto();
    return nfe::transmission::JuntaSecoesNFe(secoes);
}

const QString& texto()
{
    // Built on the first call, which main makes when it prints the sizes, so no benchmark pays for
    // it.
    static const QString t = arquivoDe990Itens();
    return t;
}

// Receives the text and not the bytes, so each iteration includes the conversion as well as the
// writing. ConverteCp1252 shows how much of the time that part takes.
void EscreveArquivoNFe(benchmark::State& st)
{
    for (auto _ : st)
        if (!nfe::transmission::GravaArquivoNFe(kArquivo, texto()))
            st.SkipWithError("the file was not written");
    // Counts characters as bytes, which holds because Windows-1252 uses one byte for each.
    st.SetBytesProcessed(st.iterations() * texto().size());
}

// The floor: the same bytes with fopen and fwrite.
void EscreveFopen(benchmark::State& st)
{
    // Converted before the loop, so only opening, writing and closing are timed here.
    const QByteArray bytes = nfe::transmission::ArquivoNFeCp1252(texto());
    const QByteArray nome = QFile::encodeName(platform::caminho(kArquivo));
    for (auto _ : st) {
        // Opening with "wb" empties the existing file at once, so until the write ends there is no
        // whole file under this name. The durable variant below avoids that.
        std::FILE* f = std::fopen(nome.constData(), "wb");
        // The size is compared only if the file opened. On a short write the file is still open,
        // and is closed before leaving the loop.
        if (!f || std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) != size_t(bytes.size())) {
            st.SkipWithError("fwrite failed");
            if (f)
                std::fclose(f);
            break;
        }
        std::fclose(f);
    }
    st.SetBytesProcessed(st.iterations() * bytes.size());
}

// The same bytes with the writer's promise (the old file stays whole until
// the new one is on disk): a file beside it, fdatasync, rename over the old.
void EscreveFopenDuravel(benchmark::State& st)
{
    const QByteArray bytes = nfe::transmission::ArquivoNFeCp1252(texto());
    const QByteArray nome = QFile::encodeName(platform::caminho(kArquivo));
    // In the same folder as the target and so on the same file system, which rename needs to
    // replace the file in one step.
    const QByteArray temporario = nome + ".novo";
    for (auto _ : st) {
        std::FILE* f = std::fopen(temporario.constData(), "wb");
        // The order counts: fflush hands the C library's buffer to the system, and fdatasync then
        // waits for the system to put it on disk. Syncing first would leave out whatever was still
        // in the buffer. Any failing step ends the chain before the rename, so the old file stays
        // as it was.
        if (!f || std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) != size_t(bytes.size())
            || std::fflush(f) != 0 || ::fdatasync(::fileno(f)) != 0) {
            st.SkipWithError("write failed");
            if (f)
                std::fclose(f);
            break;
        }
        std::fclose(f);
        // Comes after the sync, so the name never points to contents that are not yet on disk. A
        // reader finds either the old file or the new one.
        if (std::rename(temporario.constData(), nome.constData()) != 0) {
            st.SkipWithError("rename failed");
            break;
        }
    }
    st.SetBytesProcessed(st.iterations() * bytes.size());
}

void ConverteCp1252(benchmark::State& st)
{
    // The result is used for nothing else, so it is passed to DoNotOptimize to keep the compiler
    // from dropping the work.
    for (auto _ : st)
        benchmark::DoNotOptimize(core::paraCp1252(texto()));
    st.SetBytesProcessed(st.iterations() * texto().size());
}

// Registered under the function's own name, which is the name main looks up for the ratios. The
// three that write get at least two seconds each, as disk times vary more than the conversion
// alone.
BENCHMARK(EscreveArquivoNFe)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EscreveFopen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EscreveFopenDuravel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ConverteCp1252)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Must live until the benchmarks are done, because its destructor removes the directory and
    // the file in it.
    QTemporaryDir raiz;
    // Has to come before the first use of platform::caminho(), so that the C: path falls inside
    // the temporary directory.
    platform::setRaizDrives(raiz.path());
    // fopen does not create folders, so the ENT folder must exist before the C baselines run.
    QDir().mkpath(QFileInfo(platform::caminho(kArquivo)).absolutePath());
    // Also makes the shared text, by calling texto() for the first time outside the timed loops.
    std::printf("data file: %d items, %lld characters, %lld bytes\n", kItens, static_cast<long long>(texto().size()),
                static_cast<long long>(nfe::transmission::ArquivoNFeCp1252(texto()).size()));
    bench::ColetaTempos coleta;
    benchmark::RunSpecifiedBenchmarks(&coleta);
    // Sets the writer against the plain write and against the durable one. The first includes the
    // cost of keeping the old file whole, the second asks the same of both sides.
    bench::imprimeProporcoes(coleta, {{"EscreveArquivoNFe", "EscreveFopen", 1.5},
                                      // the same bytes kept whole and on disk, as the writer keeps them
                                      {"EscreveArquivoNFe", "EscreveFopenDuravel", 0},
                                      {"ConverteCp1252", "EscreveFopen", 0}});
    benchmark::Shutdown();
    return 0;
}
