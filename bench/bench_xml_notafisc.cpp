// The NF-e XML of the older NF-e window's control for a 990-item note: the
// control writes it from the data arrays, and the edit before signing looks
// up the item rows and import declarations, parses the parts of what the
// control wrote that it changes (the import declarations' items and the
// totals), edits them and writes the note again. Floor: the same final
// tree serialised once and written to the same file. Goal: at most 3x.
//
// Needs a server: bench/com-servidor.sh bench_xml_notafisc starts a private one.
#include "bancodebench.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "nfe_legacy/transmission/ajustaxmlnotafisc.h"
#include "nfe_legacy/transmission/ocxnfe.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"
#include "platform/caminhos.h"
#include "schema/criacao.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <benchmark/benchmark.h>

using namespace nfe_legacy::transmission;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kItens = 990;
const QString Nota = QStringLiteral("001000000001");
// A Windows path, which the direct file accesses below pass through platform::caminho. Its file
// name is the same text as the key set in Controle.
const QString Arquivo = QStringLiteral("C:\\nfe\\arquivos\\NFe35260311222333000181550010000000011000000011.xml");
// Ten codes, dealt out by item number modulo 10. criaDados and Arrays both use this list, so a
// table row and its array column carry the same code.
const QStringList Codigos = {"00", "10", "20", "30", "40", "60", "70", "90", "51", "41"};

// Fills the tables that the edit looks up: 990 items, 99 import declarations and one addition for
// each declaration. Rows are gathered in lists first and inserted table by table. The note number
// and the issuer "1" must match the arguments given to AjustaXmlGeradoOCX.
void criaDados()
{
    schema::CriaTabelasDeclaradas(cx());
    QList<QVariantList> itens, di, adi;
    for (int i = 1; i <= kItens; ++i) {
        // Item numbers start at 1 here: item 12 gets product P12 and code "20". The values follow
        // the column order of the insert below, with the note before the issuer.
        itens.append({Nota, QStringLiteral("1"), QString::number(i), QStringLiteral("P%1").arg(i % 50),
                      Codigos[i % Codigos.size()], QStringLiteral("9 - Outros"), 1.5, 10.0});
        // Items 10, 20 and so on up to 990 are the imported ones.
        if (i % 10 == 0) {
            // Here the issuer comes before the note, the reverse of the item rows, because the
            // column list of this table starts with the issuer.
            di.append({QStringLiteral("1"), Nota, QString::number(i), QStringLiteral("1"), QStringLiteral("DI%1").arg(i),
                       QStringLiteral("2026-02-10"), QStringLiteral("SANTOS"), QStringLiteral("SP"),
                       QStringLiteral("2026-02-12"), QStringLiteral("1 - Maritima"), QStringLiteral("1"),
                       QStringLiteral("11.222.333/0001-81"), QString(), QStringLiteral("EXP"), 12.5});
            adi.append({QStringLiteral("1"), Nota, QString::number(i), QStringLiteral("1"), QStringLiteral("1"),
                        QStringLiteral("1"), QStringLiteral("FAB"), 1.0, QString()});
        }
    }
    core::InsereVarios(cx(), QStringLiteral("ITEM_NFE"),
                       {"ITEMNFE_COD", "ITEMNFE_EMI", "ITEMNFE_ITEM", "ITEMNFE_PRODCOD", "ITEMNFE_CST",
                        "ITEMNFE_MOTIVO", "ITEMNFE_VALOR_ICMS", "ITEMNFE_REDUCAO_BC_ICMS_ST"},
                       itens);
    core::InsereVarios(cx(), QStringLiteral("ITEM_NFE_DI"),
                       {"ITEMNFEDI_EMI", "ITEMNFEDI_COD", "ITEMNFEDI_ITEM", "ITEMNFEDI_ITEMDI", "ITEMNFEDI_NUMEDI",
                        "ITEMNFEDI_DATRDI", "ITEMNFEDI_LODEDI", "ITEMNFEDI_UFDEDI", "ITEMNFEDI_DATDDI",
                        "ITEMNFEDI_VIATDI", "ITEMNFEDI_TIPODI", "ITEMNFEDI_CNPJDI", "ITEMNFEDI_UFADDI",
                        "ITEMNFEDI_EXPODI", "ITEMNFEDI_VALADI"},
                       di);
    core::InsereVarios(cx(), QStringLiteral("ITEM_NFE_DI_AD"),
                       {"ITEMNFEDIAD_EMI", "ITEMNFEDIAD_COD", "ITEMNFEDIAD_ITEM", "ITEMNFEDIAD_ITEMDI",
                        "ITEMNFEDIAD_ITEMAD", "ITEMNFEDIAD_NUMEAD", "ITEMNFEDIAD_FABRAD", "ITEMNFEDIAD_DESCAD",
                        "ITEMNFEDIAD_DRAWAD"},
                       adi);
    // Refreshes the index statistics after the bulk load, so that the server plans the lookups for
    // the rows now present.
    for (const char* t : {"ITEM_NFE", "ITEM_NFE_DI", "ITEM_NFE_DI_AD"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
}

// The arrays as the generation leaves them for the note.
DadosNFeControle Arrays()
{
    DadosNFeControle d;
    // Only the listed positions are set; the others keep what DadosNFeControle gives them by
    // default.
    const QMap<int, QString> ide = {{0, "35"}, {1, "001"}, {2, "VENDA DE MERCADORIA"}, {3, "1"}, {4, "55"},
                                    {5, "1"}, {6, "1"}, {7, "2026-03-01T00:00:00-03:00"}, {9, "1"},
                                    {10, "3550308"}, {11, "1"}, {12, "1"}, {14, "1"}, {34, "2"}, {35, "1"},
                                    {36, "KORV 4.0"}};
    for (auto it = ide.begin(); it != ide.end(); ++it)
        d.VETOR_IDE[it.key()] = it.value();
    // This list is assigned whole, so position is meaning: the empty texts hold their places, and
    // "3" lands at index 14 because of them.
    const QStringList emi = {"PADARIA ESTRELA LTDA", "PADARIA", "RUA DAS FLORES", "120", "", "CENTRO", "3550308",
                              "SAO PAULO", "01001000", "1133334444", "110042490114", "", "", "", "3", ""};
    d.VETOR_EMIT = emi;
    d.VETOR_DEST[0] = "11444777000161";
    d.VETOR_DEST[1] = "MERCADO BOM LTDA";
    d.VETOR_DEST[2] = "AV CENTRAL";
    d.VETOR_DEST[3] = "200";
    d.VETOR_DEST[5] = "JARDIM";
    d.VETOR_DEST[6] = "3304557";
    d.VETOR_DEST[7] = "RIO DE JANEIRO";
    d.VETOR_DEST[8] = "RJ";
    d.VETOR_DEST[10] = "1058";
    d.VETOR_DEST[11] = "BRASIL";
    d.VETOR_DEST[37] = "9";
    // Sizes the item arrays before the loop writes to them, up to index 989.
    DimensionaVETOR_DET(d, kItens);
    for (int i = 0; i < kItens; ++i) {
        // The index starts at 0 here and at 1 in the tables, hence i + 1: array item 0 is table
        // item 1, with code "10" and product P1.
        const QString cst = Codigos[(i + 1) % Codigos.size()];
        // Keyed by field number; the item is the second index of det. The description contains an
        // ampersand, which XML text must carry escaped. Every third item, from 0 on, has the
        // longer text with CEST in field 3, and fields 19 and 85 depend on the code.
        const QMap<int, QString> c = {
            {0, QStringLiteral("P%1").arg((i + 1) % 50)}, {1, "7890000000001"}, {2, "PRODUTO DE TESTE & CIA"},
            {3, i % 3 ? "10063021" : "22089000CEST0300100CEST"}, {5, "6102"}, {6, "UN"}, {7, "2.0000"},
            {8, "10.0000000000"}, {9, "20.00"}, {11, "UN"}, {12, "2.0000"}, {13, "10.0000000000"},
            {14, "0.00"}, {15, "0.00"}, {16, "0.00"}, {17, "0"}, {18, cst}, {19, cst == u"40" || cst == u"41" ? "9" : "3"},
            {20, "20.00"}, {21, "18.00"}, {22, "3.60"}, {31, "99"}, {32, "0.00"}, {33, "0.00"}, {34, "0.00"},
            {35, "99"}, {36, "0.00"}, {37, "0.00"}, {38, "0.00"}, {46, "4"}, {47, "40.00"}, {48, "10.00"},
            {49, "30.00"}, {50, "18.00"}, {51, "1.80"}, {52, "20.00"}, {76, "1"}, {85, cst == u"40" ? "9" : ""},
            {96, "0.00"}, {104, "1.23"}, {108, "1"}};
        for (auto it = c.begin(); it != c.end(); ++it)
            d.det(it.key(), i) = it.value();
        d.partilha.vBCUFDest[i] = "20.00";
        d.partilha.pFCPUFDest[i] = "0.00";
        d.partilha.pICMSUFDest[i] = "20.00";
        d.partilha.pICMSInter[i] = "12.00";
        d.partilha.pICMSInterPart[i] = "100.00";
        d.partilha.vFCPUFDest[i] = "0.00";
        d.partilha.vICMSUFDest[i] = "1.60";
        d.partilha.vICMSUFRemet[i] = "0.00";
    }
    // The totals agree with the items: 990 x 20.00 = 19800.00 and 990 x 3.60 = 3564.00. A change
    // to kItens or to the item values needs these changed too, and the amounts in VETOR_COBR
    // below.
    const QMap<int, QString> tot = {{0, "19800.00"}, {1, "3564.00"}, {2, "0.00"}, {3, "0.00"}, {4, "19800.00"},
                                    {5, "0.00"}, {6, "0.00"}, {7, "0.00"}, {8, "0"}, {9, "0.00"}, {10, "0.00"},
                                    {11, "0.00"}, {12, "0.00"}, {13, "19800.00"}, {26, "0.00"}, {27, "0.00"}};
    for (auto it = tot.begin(); it != tot.end(); ++it)
        d.VETOR_TOTAL[it.key()] = it.value();
    d.VETOR_TRANSP[0] = "9";
    d.VETOR_COBR[0][0] = "1";
    d.VETOR_COBR[1][0] = "19800.00";
    d.VETOR_COBR[2][0] = "19800.00";
    d.VETOR_INFADIC[1] = "OBRIGADO";
    return d;
}

// Returns a new control set up for the same note and file, so that each generation starts from the
// same state.
OCXNFe Controle()
{
    OCXNFe o;
    o.UnidadeFederada = "SP";
    o.UnidadeFederadaCodigo = "35";
    o.Ambiente = "1";
    o.CNPJ = "11222333000181";
    o.TipoDanfe = "1";
    // The index of the last item, not the count: 989 for 990 items.
    o.IndiceUltimoItem = kItens - 1;
    o.ChaveNFe = "NFe35260311222333000181550010000000011000000011";
    o.ArquivoXml = Arquivo;
    return o;
}

// The case held against the floor: writing and editing timed together, with the arrays built once
// outside the loop.
void GeraEAjusta990(benchmark::State& st)
{
    DadosNFeControle d = Arrays();
    for (auto _ : st) {
        OCXNFe o = Controle();
        // The edit runs only if the generation answered OK, and an empty text from it means
        // success. A run marked with an error is left out by ColetaTempos, so a failure prints no
        // ratio instead of a misleadingly fast one.
        if (o.GerarNFe(d) != u"OK" || !AjustaXmlGeradoOCX(o.ArquivoXml, Nota, QStringLiteral("1"), d).isEmpty())
            st.SkipWithError("generation refused");
    }
}

// The two halves apart: the control's writing, and the edit after it; and
// the edit of a file the control did not keep (read back and parsed).
void SoGera990(benchmark::State& st)
{
    DadosNFeControle d = Arrays();
    for (auto _ : st) {
        OCXNFe o = Controle();
        benchmark::DoNotOptimize(o.GerarNFe(d));
    }
}

// Times the edit alone. The generation is repeated in each pass, with the clock stopped, because
// the edit writes over the file it produced.
void SoAjusta990(benchmark::State& st)
{
    DadosNFeControle d = Arrays();
    std::optional<OCXNFe> o;
    for (auto _ : st) {
        st.PauseTiming();
        // Destroys the previous control first: emplace alone would have Controle() build the new
        // one while the old one was still alive. The optional then keeps the new control alive
        // during the timed edit.
        o.reset();
        o.emplace(Controle());
        o->GerarNFe(d);
        st.ResumeTiming();
        benchmark::DoNotOptimize(AjustaXmlGeradoOCX(o->ArquivoXml, Nota, QStringLiteral("1"), d));
    }
}

// Times the edit with no control alive. The generated bytes are kept in memory and put back before
// each pass, since the edit replaces the file.
void AjustaDoArquivo990(benchmark::State& st)
{
    DadosNFeControle d = Arrays();
    QByteArray gerado;
    {
        // The inner block ends the control's life, and closes the file, before any edit is timed.
        OCXNFe o = Controle();
        o.GerarNFe(d);
        QFile f(platform::caminho(Arquivo));
        f.open(QIODevice::ReadOnly);
        gerado = f.readAll();
    }
    for (auto _ : st) {
        st.PauseTiming();
        QFile g(platform::caminho(Arquivo));
        g.open(QIODevice::WriteOnly | QIODevice::Truncate);
        g.write(gerado);
        // Closing flushes the restored bytes to the file before the edit opens it.
        g.close();
        st.ResumeTiming();
        benchmark::DoNotOptimize(AjustaXmlGeradoOCX(Arquivo, Nota, QStringLiteral("1"), d));
    }
}

// The floor: generation, edit and parsing happen once, before the loop, and only the serialising
// and the file write are timed.
void SerializaArvore990(benchmark::State& st)
{
    DadosNFeControle d = Arrays();
    OCXNFe o = Controle();
    o.GerarNFe(d);
    AjustaXmlGeradoOCX(o.ArquivoXml, Nota, QStringLiteral("1"), d);
    QFile f(platform::caminho(Arquivo));
    f.open(QIODevice::ReadOnly);
    const QByteArray pronto = f.readAll();
    f.close();
    xmlDocPtr doc = xmlReadMemory(pronto.constData(), int(pronto.size()), nullptr, nullptr, XML_PARSE_NONET);
    for (auto _ : st) {
        xmlChar* saida = nullptr;
        int tamanho = 0;
        // libxml2 allocates a new buffer on each call, so it is released in every pass, and with
        // xmlFree because it came from that library's allocator.
        xmlDocDumpMemoryEnc(doc, &saida, &tamanho, "UTF-8");
        QFile g(platform::caminho(Arquivo));
        g.open(QIODevice::WriteOnly | QIODevice::Truncate);
        g.write(reinterpret_cast<const char*>(saida), tamanho);
        // Closed inside the timed part, so that flushing the data counts in the floor.
        g.close();
        xmlFree(saida);
    }
    xmlFreeDoc(doc);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Must outlive the benchmarks: the folder and the files in it are removed when this object is
    // destroyed. The drive root is set before any case resolves a path.
    QTemporaryDir pasta;
    platform::setRaizDrives(pasta.path());
    benchmark::RegisterBenchmark("GeraEAjusta990", &GeraEAjusta990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SerializaArvore990", &SerializaArvore990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SoGera990", &SoGera990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SoAjusta990", &SoAjusta990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AjustaDoArquivo990", &AjustaDoArquivo990)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_xml_notafisc", [&] {
        // The tables must be there before the cases run, because the edit queries them.
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        // Both names must match the registered ones, or the pair is silently skipped. With 30 ms
        // against 12 ms the ratio is 2.50x, within the goal of 3. The other three cases show only
        // their own times.
        bench::imprimeProporcoes(coleta, {{"GeraEAjusta990", "SerializaArvore990", 3.0}});
    }, false);
}
