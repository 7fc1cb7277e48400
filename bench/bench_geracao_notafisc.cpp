// The generation run of the older NF-e window over 50 notes of 20 items: for
// each note its lock, checks, keys, the control's data arrays from the note
// tables, the XML and its post-edit, the situation written. Floor: the same
// 50 XML files written by the control from arrays already in memory. Goal:
// at most 3x.
//
// Beside it, what the run costs without the XML (the control's writing and
// the post-edit replaced by nothing), and the server's part alone: each note's
// lock and the two reads its arrays are built from, and as many trips to the
// server as the run makes for a note (seven), each the least statement there
// is. Their ratios to the same floor say how much of the goal the note's own
// server work leaves.
//
// Needs a server: bench/com-servidor.sh bench_geracao_notafisc starts a private one.
#include "bancodebench.h"
#include "proporcoes.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inserevarios.h"
#include "core/registro.h"
#include "nfe_legacy/transmission/geracaonotafisc.h"
#include "nfe_legacy/transmission/ocxnfe.h"
#include "nfe_legacy/transmission/registronfe.h"
#include "nfe_legacy/transmission/transmissaonotafisc.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "schema/criacao.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nfe_legacy::transmission;

namespace {

// The tables are filled, the generation runs made and the bare trips timed on this one connection,
// so they all see the same database.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }
// These two sizes are also written into the benchmark names (50x20) and into the note totals in
// criaDados, so a change here has to be carried there by hand.
constexpr int kNotas = 50;
constexpr int kItens = 20;

// One note as the control received it: the properties set on it and its data arrays. guardaArrays
// fills this by position, and the first seven members are all QString, so reordering them would
// still compile but put values in the wrong fields.
struct Gerada {
    QString arquivo, chave, uf, ufCodigo, ambiente, cnpj, tipoDanfe;
    qint16 indice = 0;
    DadosNFeControle dados;
};
// Filled once by guardaArrays before the benchmarks run, then read by the floor. The list is
// handed out non-const because GerarNFe takes the arrays by non-const reference.
QList<Gerada>& geradas()
{
    static QList<Gerada> g;
    return g;
}

// Fills one issuer, one customer, one product and their notes so that the references meet:
// NFE_DESTINATARIO 10 is the customer's CLICOD, 3550308 is the city's code, and every item carries
// product P1.
void criaDados()
{
    schema::CriaTabelasDeclaradas(cx());
    cx().executa(QStringLiteral(
        "INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_RSOC, EMP_UF, EMP_IE, EMP_CNPJ, EMP_END, EMP_BAI, EMP_CID, "
        "EMP_CEP, EMP_TEL1, EMP_REGIME) VALUES (1, 'PADARIA ESTRELA', 'PADARIA ESTRELA LTDA', 'SP', "
        "'110.042.490.114', '11.222.333/0001-81', 'RUA DAS FLORES, 120', 'CENTRO', 'SAO PAULO', '01.001-000', "
        "'(11)3333-4444', '3')"));
    cx().executa(QStringLiteral(
        "INSERT INTO CLIENTES (CLICOD, CLIRAZ, CLINOM, CLIUF, CLICNPJ, CLIIE, CLICPF, CLIEND, CLIBAI, CLICID, CLICEP, "
        "CLITEL) VALUES (10, 'MERCADO BOM LTDA', 'MERCADO BOM', 'SP', '11.444.777/0001-61', '110.042.490.114', '', "
        "'AV CENTRAL 200', 'JARDIM', 'SAO PAULO', '13.010-000', '(19)2222-3333')"));
    cx().executa(QStringLiteral("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO')"));
    cx().executa(QStringLiteral("INSERT INTO NCM (NCM) VALUES ('10063021')"));
    cx().executa(QStringLiteral("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE, PROD_NCM, PROD_EAN) "
                                "VALUES ('P1', 'ARROZ', 'UN', '10063021', '7891234567895')"));
    QList<QVariantList> notas, itens;
    for (int n = 1; n <= kNotas; ++n) {
        // Values go by position against the column list given to InsereVarios below, so both must
        // change together. The totals follow from the items: 20 × 0.50 freight gives 10.0, and 20
        // × 3.00 of goods gives 60.0.
        notas.append({1, 1, n, QStringLiteral("N"), QStringLiteral("10"), QStringLiteral("C"), QStringLiteral("042"),
                      QStringLiteral("VENDA DE MERCADORIA"), QStringLiteral("0-À Vista"),
                      QStringLiteral("2026-03-01 10:00:00"), QStringLiteral("1-Saida"), QStringLiteral("3550308"),
                      QStringLiteral("1 - Normal"), QStringLiteral("1-NF-e Normal"), 10.0, 60.0,
                      QStringLiteral("9 - Sem Frete")});
        // Items refer to their note by series in three digits plus number in nine: note 7 becomes
        // 001000000007. SoLeiturasDasNotas50x20 builds the same key, so the two formats must stay
        // equal.
        const QString codigo = QStringLiteral("001%1").arg(n, 9, 10, QLatin1Char('0'));
        for (int i = 1; i <= kItens; ++i)
            itens.append({codigo, QStringLiteral("1"), QString::number(i), QStringLiteral("P1"),
                          QStringLiteral("ARROZ 5KG"), QStringLiteral("10063021"), QStringLiteral("00"),
                          QStringLiteral("1,5"), QStringLiteral("2"), QStringLiteral("3,00"), QStringLiteral("5102"),
                          QStringLiteral("6102"), QStringLiteral("N"), 0.5, 3.0, 18.0, 0.54,
                          QStringLiteral("Valor da Operação")});
    }
    core::InsereVarios(cx(), QStringLiteral("NOTA_FISCAL_ELETRONICA"),
                       {"NFE_EMITENTE", "NFE_SERIE", "NFE_NUMERO", "NFE_STATUS", "NFE_DESTINATARIO", "NFE_DESTTIPO",
                        "NFE_CODNUMERICO", "NFE_NATUOPER", "NFE_FORMAPAG", "NFE_DTEMISS", "NFE_TIPODOC",
                        "NFE_MUNICIPIO", "NFE_FORMAEMISS", "NFE_FINALIDADEEMISS", "NFE_VALORFRETE", "NFE_TOTALNOTA",
                        "NFE_MODFRETE"},
                       notas);
    core::InsereVarios(cx(), QStringLiteral("ITEM_NFE"),
                       {"ITEMNFE_COD", "ITEMNFE_EMI", "ITEMNFE_ITEM", "ITEMNFE_PRODCOD", "ITEMNFE_DESCRICAO",
                        "ITEMNFE_NCM", "ITEMNFE_CST", "ITEMNFE_PRODVALUNI", "ITEMNFE_QTD", "ITEMNFE_PRODVALTOT",
                        "ITEMNFE_CFOP", "ITEMNFE_CFOPFORA", "ITEMNFE_COMPOE", "ITEMNFE_FRETE", "ITEMNFE_BC_ICMS",
                        "ITEMNFE_ALIQUOTA_ICMS", "ITEMNFE_VALOR_ICMS", "ITEMNFE_MODALIDADE_ICMS"},
                       itens);
    // The rows have just been inserted in bulk; fresh statistics let the server plan the timed
    // reads on the real table sizes.
    for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "PRODUTOS", "EMPRESAS", "CLIENTES"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
    // These settings go to the registry file chosen in main, so setArquivoRegistro has to be
    // called before this function.
    GravaRegistroNfe(registronfe::PathPrincipal, QStringLiteral("C:\\NFE-BENCH"));
    GravaRegistroNfe(registronfe::Ambiente, QStringLiteral("2"));
    GravaRegistroNfe(registronfe::VerProc, QStringLiteral("KORV 4.0"));
    GravaRegistroNfe(registronfe::TipoDanfe, QStringLiteral("1"));
    GravaRegistroNfe(registronfe::Cnpj, QStringLiteral("11222333000181"));
}

// Only the issuer is filled in, matching the EMP_COD and NFE_EMITENTE of the stored rows; the
// other fields keep their defaults.
TelaGeracaoNotaFisc telaSemJanela()
{
    TelaGeracaoNotaFisc t;
    t.emitente = QStringLiteral("1");
    return t;
}

void GeracaoNotaFisc50x20(benchmark::State& st)
{
    // Nothing restores the notes between iterations: each run starts from the rows as the run
    // before left them, beginning with the untimed one in guardaArrays.
    const TelaGeracaoNotaFisc tela = telaSemJanela();
    for (auto _ : st)
        GeraNotasNotaFisc(tela, false, false);
}

void SemXml50x20(benchmark::State& st)
{
    const TelaGeracaoNotaFisc tela = telaSemJanela();
    ControleGeracaoNotaFisc c;
    // Takes the place of the GerarNFe call and returns at once, so no XML is written, while the
    // rest of the run still goes through the server.
    c.gerarNFe = [](OCXNFe&, DadosNFeControle&) { return QStringLiteral("OK"); };
    c.ajustaXml = [](const QString&, const QString&, const QString&, const DadosNFeControle&) { return QString(); };
    InstalaControleGeracaoNotaFisc(c);
    for (auto _ : st)
        GeraNotasNotaFisc(tela, false, false);
    // The installed hooks outlive this function. Without this reset, whatever benchmark runs next
    // would also go without its XML.
    InstalaControleGeracaoNotaFisc({});
}

void SoLeiturasDasNotas50x20(benchmark::State& st)
{
    const QString emitente = QStringLiteral("1"), serie = QStringLiteral("1");
    for (auto _ : st) {
        for (int n = 1; n <= kNotas; ++n) {
            const QString numero = QString::number(n);
            // Declared inside the loop so that each note's lock object is made and destroyed
            // within the timed part, one note at a time.
            TravaNotaFisc trava(cx(), emitente, serie, numero);
            if (!trava.obtida())
                st.SkipWithError("the note's lock was not taken");
            benchmark::DoNotOptimize(LeNotaComAnexosNotaFisc(emitente, serie, numero));
            benchmark::DoNotOptimize(
                LeItensComNcmNotaFisc(QStringLiteral("001%1").arg(n, 9, 10, QLatin1Char('0')), emitente));
        }
    }
}

void SeteIdasAoServidor50x20(benchmark::State& st)
{
    // One iteration makes 50 × 7 = 350 trips, each with a bound parameter and a one-row answer.
    for (auto _ : st)
        for (int n = 1; n <= kNotas; ++n)
            for (int i = 0; i < 7; ++i)
                benchmark::DoNotOptimize(cx().consulta(QStringLiteral("SELECT ?"), {n}));
}

// The arrays of the 50 notes, as one run hands them to the control.
void guardaArrays()
{
    ControleGeracaoNotaFisc c;
    // The copy is taken before GerarNFe, which could change the arrays it gets by reference. The
    // real call still follows, so the run goes on with the control's own answer.
    c.gerarNFe = [](OCXNFe& o, DadosNFeControle& d) {
        geradas().append({o.ArquivoXml, o.ChaveNFe, o.UnidadeFederada, o.UnidadeFederadaCodigo, o.Ambiente, o.CNPJ,
                          o.TipoDanfe, o.IndiceUltimoItem, d});
        return o.GerarNFe(d);
    };
    InstalaControleGeracaoNotaFisc(c);
    GeraNotasNotaFisc(telaSemJanela(), false, false);
    InstalaControleGeracaoNotaFisc({});
}

void ArquivosDaMemoria50x20(benchmark::State& st)
{
    for (auto _ : st) {
        for (Gerada& g : geradas()) {
            // A new control for each note, given the captured properties before GerarNFe, so
            // nothing carries over from the previous note. The file names are the captured ones,
            // so every iteration uses the same paths.
            OCXNFe o;
            o.UnidadeFederada = g.uf;
            o.UnidadeFederadaCodigo = g.ufCodigo;
            o.Ambiente = g.ambiente;
            o.CNPJ = g.cnpj;
            o.TipoDanfe = g.tipoDanfe;
            o.IndiceUltimoItem = g.indice;
            o.ChaveNFe = g.chave;
            o.ArquivoXml = g.arquivo;
            benchmark::DoNotOptimize(o.GerarNFe(g.dados));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // No window: a message of the run goes to the error output.
    platform::installDefault(nullptr);
    // Lives until main returns, after the benchmarks are done; its destructor then removes the
    // folder with the drives and the registry file in it.
    QTemporaryDir pasta;
    platform::setRaizDrives(pasta.path() + QStringLiteral("/drives"));
    core::setArquivoRegistro(pasta.path() + QStringLiteral("/registro.ini"));
    // The run up to each note's generated and post-edited XML: signing,
    // sending and consultation are not measured here.
    InstalaEtapasTransmissaoNotaFisc([](const NotaEmTransmissaoNotaFisc&) {});
    benchmark::Initialize(&argc, argv);
    // The names registered here must match those in the ratio list at the end, which pairs the
    // measurements by name.
    benchmark::RegisterBenchmark("GeracaoNotaFisc50x20", &GeracaoNotaFisc50x20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ArquivosDaMemoria50x20", &ArquivosDaMemoria50x20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SemXml50x20", &SemXml50x20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SoLeiturasDasNotas50x20", &SoLeiturasDasNotas50x20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SeteIdasAoServidor50x20", &SeteIdasAoServidor50x20)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_geracao_notafisc", [&] {
        // The order matters: guardaArrays needs the stored notes, and the floor needs the arrays
        // it captures.
        criaDados();
        guardaArrays();
        // With fewer notes captured, the floor would do less work than the run it is compared
        // with, and the ratio would mislead.
        if (geradas().size() != kNotas)
            throw core::Erro(QStringLiteral("the run gave %1 of %2 notes to the control").arg(geradas().size()).arg(kNotas));
        benchmark::RunSpecifiedBenchmarks(&coleta);
        // Only the first pair carries the goal of 3; the other three have 0 in its place, as they
        // are there to break down the cost.
        bench::imprimeProporcoes(coleta, {{"GeracaoNotaFisc50x20", "ArquivosDaMemoria50x20", 3.0},
                                          {"SemXml50x20", "ArquivosDaMemoria50x20", 0},
                                          {"SoLeiturasDasNotas50x20", "ArquivosDaMemoria50x20", 0},
                                          {"SeteIdasAoServidor50x20", "ArquivosDaMemoria50x20", 0}});
    }, false);
}
