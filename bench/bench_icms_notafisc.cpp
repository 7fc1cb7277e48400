// The item ICMS steps of the older NF-e window's generation for a 990-item
// note against 1,100 CEST rows: for each item its inputs, the ICMS group in the
// control's item array with the running totals, the destination state's share
// and the CEST marker, with TAB_CEST, the rate table and the firm's default
// code read once per run (as the run reads them). Floor: the same cells and
// share values written into a fresh array from values already in memory, no
// look-up. Goal: at most 3x. The read of the two tables is measured apart.
//
// Needs a server: bench/com-servidor.sh bench_icms_notafisc starts a private one.
#include "bancodebench.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "nfe/transmission/execucaoitensnfe.h"
#include "nfe_legacy/transmission/blocosnotafisc.h"
#include "nfe_legacy/transmission/icmsnotafisc.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"
#include "schema/criacao.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace nfe_legacy::transmission;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kItens = 990;
constexpr int kCest = 1100;
const QString Nota = QStringLiteral("001000000001");
const QStringList Codigos = {"00", "10", "20", "60", "40", "101", "201", "500", "900", "70", "51", "102"};
const int Celulas[] = {3, 17, 18, 19, 20, 21, 22, 46, 47, 48, 49, 50, 51, 52, 77, 78, 85, 87, 88, 89, 90, 106,
                       134, 135, 136};

void criaDados()
{
    schema::CriaTabelasDeclaradas(cx());
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_CSTPADRAO) VALUES "
                                "(1, 'FIRMA', '11.222.333/0001-81', '110.042.490.114', '')"));
    QList<QVariantList> cest;
    for (int i = 0; i < kCest; ++i)
        cest.append({QStringLiteral("%1").arg(100000 + i, 7, 10, QLatin1Char('0')),
                     QStringLiteral("%1").arg(10000000 + i * 7919 % 89999999).left(2 + i % 7)});
    core::InsereVarios(cx(), QStringLiteral("TAB_CEST"), {"CEST", "NCM"}, cest);
    cx().executa(QStringLiteral("INSERT INTO ALIQUOTA_INTERNA_E_INTERESTADUAL (UF, BA, SP) VALUES ('BA', 18, 7), "
                                "('SP', 12, 18)"));
    QList<QVariantList> produtos;
    for (int i = 1; i <= 50; ++i)
        produtos.append({QString::number(i), QStringLiteral("PRODUTO %1").arg(i), i % 5 ? QStringLiteral("0 - Nacional")
                                                                                         : QStringLiteral("1 - Estrangeira")});
    core::InsereVarios(cx(), QStringLiteral("PRODUTOS"), {"PROD_CODIGO", "PROD_NOME", "PROD_ORIGEM"}, produtos);
    QList<QVariantList> itens;
    for (int i = 1; i <= kItens; ++i)
        itens.append({Nota, QStringLiteral("1"), QString::number(i), QString::number(1 + i % 50), Codigos[i % Codigos.size()],
                      QStringLiteral("%1").arg(10000000 + i * 104729 % 89999999), QStringLiteral("Valor da Operação"),
                      QStringLiteral("Margem Valor Agregado (%)"), QStringLiteral("9 - Outros"), 100.0 + i, 18.0,
                      18.0 + i / 100.0, 10.0, 140.0 + i, 17.0, 5.2, 1.25, 1.3});
    core::InsereVarios(cx(), QStringLiteral("ITEM_NFE"),
                       {"ITEMNFE_COD", "ITEMNFE_EMI", "ITEMNFE_ITEM", "ITEMNFE_PRODCOD", "ITEMNFE_CST", "ITEMNFE_NCM",
                        "ITEMNFE_MODALIDADE_ICMS", "ITEMNFE_MODALIDADE_ICMS_ST", "ITEMNFE_MOTIVO", "ITEMNFE_BC_ICMS",
                        "ITEMNFE_ALIQUOTA_ICMS", "ITEMNFE_VALOR_ICMS", "ITEMNFE_REDUCAO_BC_ICMS", "ITEMNFE_BC_ICMS_ST",
                        "ITEMNFE_ALIQUOTA_ICMS_ST", "ITEMNFE_VALOR_ICMS_ST", "ITEMNFE_ALIQUOTA_APLICAVEL",
                        "ITEMNFE_CREDITO_ICMS"},
                       itens);
    for (const char* t : {"ITEM_NFE", "PRODUTOS", "TAB_CEST", "EMPRESAS"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
    // The groups as the fills leave them: an interstate sale to a final consumer.
    DADOS_EMITENTE_NFE().EMIT_UF = QStringLiteral("SP");
    DADOS_EMITENTE_NFE().EMIT_CNPJ = QStringLiteral("11222333000181");
    DADOS_EMITENTE_NFE().EMIT_IE = QStringLiteral("110042490114");
    DADOS_DESTINATARIO_NFE().DEST_UF = QStringLiteral("BA");
}

// The note's header and each item's NCM and CFOP, as the cells before the ICMS steps hold them.
DadosNFeControle Preparado(const QList<ItemNFe>& itens)
{
    DadosNFeControle d;
    d.VETOR_IDE[34] = QStringLiteral("2");
    d.VETOR_IDE[14] = QStringLiteral("1");
    d.VETOR_IDE[12] = QStringLiteral("1");
    d.VETOR_IDE[9] = QStringLiteral("1");
    d.VETOR_IDE[7] = QStringLiteral("2017-05-10T00:00:00-03:00");
    d.VETOR_DEST[37] = QStringLiteral("9");
    DimensionaVETOR_DET(d, int(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        d.det(3, i) = itens[i][QStringLiteral("ITEMNFE_NCM")];
        d.det(5, i) = QStringLiteral("6102");
    }
    return d;
}

void PassosIcms(DadosNFeControle& d, const QList<ItemNFe>& itens, nfe::transmission::ExecucaoItensNFe& execucao,
                const QString& padrao)
{
    for (int i = 0; i < itens.size(); ++i) {
        const std::optional<EntradasIcmsNotaFisc> e = EntradasIcmsDoItem(itens[i], padrao);
        if (!e)
            continue;
        MontaIcmsItemOCX(d, e->codigo, e->modBC, e->modBCST, e->motivo, i + 1, itens[i], e->origem);
        for (int c = 87; c <= 90; ++c)
            d.det(c, i).clear();
        MontaIcmsUfDestItemOCX(d, i + 1, execucao.aliquotas());
        MarcaCestItemNotaFisc(d, i, execucao.cest());
    }
}

QList<ItemNFe> ItensDaNota() { return LeItensNotaFisc(Nota, QStringLiteral("1")); }

void IcmsCestPartilha990(benchmark::State& st)
{
    const QList<ItemNFe> itens = ItensDaNota();
    nfe::transmission::ExecucaoItensNFe execucao;   // the run's tables, read once
    execucao.cest();
    execucao.aliquotas();
    const QString padrao = CstPadraoDoEmitenteNotaFisc();
    for (auto _ : st) {
        DadosNFeControle d = Preparado(itens);
        PassosIcms(d, itens, execucao, padrao);
        benchmark::DoNotOptimize(d.totaisIcms);
    }
}

void CelulasDaMemoria990(benchmark::State& st)
{
    const QList<ItemNFe> itens = ItensDaNota();
    nfe::transmission::ExecucaoItensNFe execucao;
    DadosNFeControle pronto = Preparado(itens);
    PassosIcms(pronto, itens, execucao, CstPadraoDoEmitenteNotaFisc());
    // every cell's value, and the share, taken out once
    QList<QStringList> valores;
    for (int i = 0; i < itens.size(); ++i) {
        QStringList v;
        for (int c : Celulas)
            v << pronto.det(c, i);
        valores << v;
    }
    for (auto _ : st) {
        DadosNFeControle d = Preparado(itens);
        for (int i = 0; i < itens.size(); ++i) {
            const QStringList& v = valores[i];
            for (int k = 0; k < int(std::size(Celulas)); ++k)
                d.det(Celulas[k], i) = v[k];
            d.partilha.vBCUFDest[i] = pronto.partilha.vBCUFDest[i];
            d.partilha.pFCPUFDest[i] = pronto.partilha.pFCPUFDest[i];
            d.partilha.pICMSUFDest[i] = pronto.partilha.pICMSUFDest[i];
            d.partilha.pICMSInter[i] = pronto.partilha.pICMSInter[i];
            d.partilha.pICMSInterPart[i] = pronto.partilha.pICMSInterPart[i];
            d.partilha.vFCPUFDest[i] = pronto.partilha.vFCPUFDest[i];
            d.partilha.vICMSUFDest[i] = pronto.partilha.vICMSUFDest[i];
            d.partilha.vICMSUFRemet[i] = pronto.partilha.vICMSUFRemet[i];
        }
        d.totaisIcms = pronto.totaisIcms;
        benchmark::DoNotOptimize(d.totaisIcms);
    }
}

// The two tables a run reads once: TAB_CEST (1,100 rows) and the rates.
void TabelasDaExecucao(benchmark::State& st)
{
    for (auto _ : st) {
        nfe::transmission::ExecucaoItensNFe execucao;
        benchmark::DoNotOptimize(execucao.cest().quantidade());
        benchmark::DoNotOptimize(execucao.aliquotas());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("IcmsCestPartilha990", &IcmsCestPartilha990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CelulasDaMemoria990", &CelulasDaMemoria990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TabelasDaExecucao", &TabelasDaExecucao)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_icms_notafisc", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"IcmsCestPartilha990", "CelulasDaMemoria990", 3.0}});
    }, false);
}
