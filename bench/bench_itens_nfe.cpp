// The item blocks of a 990-item NF-e data file (two thirds of the items with
// tax substitution, so with a CEST lookup; one in ten on the PIS/COFINS rule
// path) against 1,100 CEST rows: TAB_CEST read once per run and searched in
// memory, against the same blocks with the CEST found by one existence test
// and one read per NCM level in the database. The in-memory search should take
// at most a fifth of the time.
//
// The whole data file of that note as the transmission builds it (the note
// row read, the opening sections, the item blocks, the closing sections), in
// at most 50 ms.
//
// Needs a server: bench/com-servidor.sh bench_itens_nfe starts a private one.
// Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "proporcoes.h"
#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "nfe/transmission/cestnfe.h"
#include "nfe/transmission/emitentenfe.h"
#include "nfe/transmission/execucaoitensnfe.h"
#include "nfe/transmission/icmsnfe.h"
#include "nfe/transmission/itensnfearquivo.h"
#include "nfe/transmission/pisconfinsnfe.h"
#include "nfe/transmission/secoesnfe.h"
#include "nfe/transmission/totaisnfe.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace nfe::transmission;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kItens = 990;
constexpr int kCest = 1100;
const QString Nota = QStringLiteral("001000000001");
const QString Emitente = QStringLiteral("1");

void criaDados()
{
    // Every declared table: the file's sections read the note's referenced
    // documents, places, volumes and instalments.
    schema::CriaTabelasDeclaradas(cx());
    cx().executa(QStringLiteral("INSERT INTO CONFIGURA (CONF_FORMATA_NUMERO_ITEM_NFE) VALUES ('N')"));
    QList<QVariantList> cest;
    for (int i = 0; i < kCest; ++i) {
        // NCMs of 2 to 8 digits, as the published table mixes them.
        const int digitos = 2 + i % 7;
        cest.append({QStringLiteral("%1").arg(100000 + i, 7, 10, QLatin1Char('0')),
                     QStringLiteral("%1").arg(10000000 + i * 7919 % 89999999).left(digitos)});
    }
    core::InsereVarios(cx(), QStringLiteral("TAB_CEST"), {"CEST", "NCM"}, cest);
    cx().executa(QStringLiteral("INSERT INTO ALIQUOTA_INTERNA_E_INTERESTADUAL (UF, BA, SP) VALUES ('BA', 18, 7), "
                                "('SP', 12, 18)"));
    QList<QVariantList> produtos;
    for (int i = 1; i <= 50; ++i)
        produtos.append({QString::number(i), QStringLiteral("PRODUTO %1").arg(i), QStringLiteral("UN"),
                         QStringLiteral("01"), QStringLiteral("COF SAI")});
    core::InsereVarios(cx(), QStringLiteral("PRODUTOS"),
                       {"PROD_CODIGO", "PROD_NOME", "PROD_UNIDADE", "PRODCSTPCSAIDA_COF", "PROD_TRIB_COFINS_SAI"},
                       produtos);
    cx().executa(QStringLiteral("INSERT INTO TRIBUTACAO (TRIB_DESCRICAO, TRIB_TIPO, TRIB_TIPO_CST, TRIB_CST, "
                                "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS) VALUES ('COF SAI', 'SAIDA', 'COFINS', "
                                "'ALIQUOTA EM PORCENTAGEM', 7.6)"));
    QList<QVariantList> itens;
    for (int i = 1; i <= kItens; ++i) {
        const bool regra = i % 10 == 0;
        itens.append({Nota, Emitente, QString::number(i), QString::number(1 + i % 50), i % 3 ? QStringLiteral("60")
                                                                                             : QStringLiteral("00"),
                      QStringLiteral("%1").arg(10000000 + i * 104729 % 89999999), QStringLiteral("6102"),
                      QStringLiteral("100,00"), QStringLiteral("1"), QStringLiteral("01"),
                      regra ? QString() : QStringLiteral("01"), 100.0, 12.0, 12.0});
    }
    core::InsereVarios(cx(), QStringLiteral("ITEM_NFE"),
                       {"ITEMNFE_COD", "ITEMNFE_EMI", "ITEMNFE_ITEM", "ITEMNFE_PRODCOD", "ITEMNFE_CST", "ITEMNFE_NCM",
                        "ITEMNFE_CFOP", "ITEMNFE_PRODVALTOT", "ITEMNFE_QTD", "ITEMNFE_CST_PIS", "ITEMNFE_CST_COFINS",
                        "ITEMNFE_BC_ICMS", "ITEMNFE_ALIQUOTA_ICMS", "ITEMNFE_VALOR_ICMS"},
                       itens);
    cx().executa(QStringLiteral("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                                "NFE_DTEMISS, NFE_TIPODOC, NFE_NATUOPER, NFE_UF, NFE_FINALIDADEEMISS, NFE_TOTALNOTA, "
                                "NFE_TOTALPRODUTOS, NFE_BCICMS, NFE_VALORICMS) VALUES ('1', 1, 1, 'N', "
                                "'2019-03-05 10:00:00', '1-Saida', 'VENDA', 'SP', '1-Normal', 99000, 99000, 99000, 11880)"));
    for (const char* t : {"ITEM_NFE", "PRODUTOS", "TRIBUTACAO", "TAB_CEST", "NOTA_FISCAL_ELETRONICA"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
}

ParametrosItensNFe Parametros()
{
    ParametrosItensNFe p;
    p.saida = true;
    p.partilha = true;
    p.ufEmitente = QStringLiteral("SP");
    p.ufDestinatario = QStringLiteral("BA");
    return p;
}

NotaNFe NotaDoBench()
{
    NotaNFe n;
    n.define(QStringLiteral("NFE_DTEMISS"), QStringLiteral("05/03/2019"));
    return n;
}

// One level of the lookup as a database test and read.
QString NivelNoBanco(const QString& condicao, const QString& valor)
{
    core::Registros existe = cx().consulta(QStringLiteral("SELECT 1 FROM TAB_CEST WHERE %1 LIMIT 1").arg(condicao),
                                           {valor});
    if (existe.eof())
        return QString();
    core::Registros r = cx().consulta(QStringLiteral("SELECT CEST FROM TAB_CEST WHERE %1").arg(condicao), {valor});
    return r.eof() ? QStringLiteral("") : r.texto(0);
}

QString CestNoBanco(const QString& ncm, const QString& cst)
{
    if (!CodigoComSubstituicao(cst))
        return {};
    QString cest = NivelNoBanco(QStringLiteral("NCM = ?"), ncm);
    if (!cest.isNull())
        return cest;
    for (int k = 7; k >= 1; --k) {
        cest = NivelNoBanco(QStringLiteral("LENGTH(NCM) = %1 AND NCM = ?").arg(k), ncm.left(k));
        if (!cest.isNull())
            return cest;
    }
    return {};
}

// The blocks as the run builds them, in one call.
void ItensComCestEmMemoria(benchmark::State& st)
{
    qint64 tamanho = 0;
    for (auto _ : st) {
        ZeraTotaisNFe();
        ExecucaoItensNFe execucao;
        const QString t = GeraItensNFe(execucao, NotaDoBench(), LeItensNFe(Nota, Emitente), Parametros());
        tamanho = t.size();
        benchmark::DoNotOptimize(tamanho);
    }
    st.counters["caracteres"] = double(tamanho);
}

// The whole file: the note row, the opening sections (the issuer and the
// recipient as loaded before), the item blocks and the closing sections.
void ArquivoNFe990(benchmark::State& st)
{
    EMITENTE_ACBR().UF = QStringLiteral("SP");
    DESTINATARIO_ACBR().UF = QStringLiteral("BA");
    qint64 tamanho = 0;
    for (auto _ : st) {
        ZeraTotaisNFe();
        ExecucaoItensNFe execucao;
        const std::optional<NotaNFe> nota = NotaNFe::Le(Emitente, QStringLiteral("1"), QStringLiteral("1"));
        if (!nota) {
            st.SkipWithError("the note is not stored");
            break;
        }
        QString t = SecoesAberturaNFe(*nota, EMITENTE_ACBR(), &DESTINATARIO_ACBR());
        GeraItensNFe(execucao, *nota, LeItensNFe(nota->codigo(), Emitente), Parametros(), t);
        FechamentoNFe f;
        f.totais = TOTAIS_NFE_ACBR();
        t += SecoesFechamentoNFe(*nota, f, 2);
        tamanho = t.size();
        benchmark::DoNotOptimize(tamanho);
    }
    st.counters["caracteres"] = double(tamanho);
}

// The same blocks, each CEST by the per-level queries.
void ItensComCestPorNivel(benchmark::State& st)
{
    qint64 tamanho = 0;
    for (auto _ : st) {
        ZeraTotaisNFe();
        ExecucaoItensNFe execucao;
        const ParametrosItensNFe p = Parametros();
        const NotaNFe nota = NotaDoBench();
        const NotaDoProduto doProduto = NotaDoProdutoDe(nota);
        const NotaDoICMS doIcms{false, nota[QStringLiteral("NFE_DTEMISS")], true, p.ufEmitente, p.ufDestinatario};
        const NotaDoPisCofins doPis{p.saida, false, false};
        QString t;
        for (const ItemNFe& item : LeItensNFe(Nota, Emitente)) {
            const int n = item.numeroItem();
            const QString cest =
                CestNoBanco(item[QStringLiteral("ITEMNFE_NCM")], item[QStringLiteral("ITEMNFE_CST")].left(3).trimmed());
            t += Produto(n, ValoresDoProduto(item, doProduto, cest, p.casas));
            t += GeraICMS(item, doIcms, execucao.aliquotas());
            t += GeraIPI(n, item[QStringLiteral("ITEMNFE_TIPO_IPI")], item[QStringLiteral("ITEMNFE_CST_IPI")],
                         item[QStringLiteral("ITEMNFE_BC_QTD_IPI")], item[QStringLiteral("ITEMNFE_ALIQ_VAL_IPI")],
                         item[QStringLiteral("ITEMNFE_TOT_IPI")]);
            t += II(n, QString(), QString(), QString(), QString());
            std::optional<RegrasPisCofins> regras;
            if (PisCofinsPelaRegra(item))
                regras = LeRegrasPisCofins(item[QStringLiteral("ITEMNFE_PRODCOD")], p.saida);
            t += GeraPIS(item, doPis, regras ? &*regras : nullptr);
            t += GeraCOFINS(item, doPis, regras ? &*regras : nullptr);
            t += PISST(n, QString(), QString(), QString(), QString(), QString());
            t += COFINSST(n, QString(), QString(), QString(), QString(), QString());
        }
        tamanho = t.size();
        benchmark::DoNotOptimize(tamanho);
    }
    st.counters["caracteres"] = double(tamanho);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ItensComCestEmMemoria", &ItensComCestEmMemoria)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ItensComCestPorNivel", &ItensComCestPorNivel)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ArquivoNFe990", &ArquivoNFe990)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_itens_nfe", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"ItensComCestEmMemoria", "ItensComCestPorNivel", 0.2}});
        if (const auto a = coleta.tempos.find("ArquivoNFe990"); a != coleta.tempos.end())
            std::printf("%-58s %10.1fms %6.0fms %s\n", "ArquivoNFe990", a->second, 50.0,
                        a->second <= 50.0 ? "ok" : "ABOVE");
    }, false);
}
