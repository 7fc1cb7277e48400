// The crash copy of a 990-item NF-e (the most the item line takes): one write
// as the NF-e window does it after each change (one transaction, one insert
// command per table), its restore, and the same write with one statement per
// row and no transaction. The window's write should take at most a tenth of
// the row-by-row one. Both writes run twice: with each commit flushed to disk,
// as a server runs by default, and with the flush left to the server's second
// (the benchmark server's setting, which makes a thousand commits cheap).
//
// Needs a server: bench/com-servidor.sh bench_queda_nfe starts a private one.
// Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/quedanfe.h"
#include "nfe/entry/rascunhonfe.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

constexpr int kItens = 990;
const QString TERMINAL = QStringLiteral("caixa-01");

void criaTabelas()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome.startsWith(QLatin1String("QUEDA_NFE"), Qt::CaseInsensitive)
            || t.nome.compare(QLatin1String("EMPRESAS"), Qt::CaseInsensitive) == 0
            || t.nome.compare(QLatin1String("TRANSPORTADORA"), Qt::CaseInsensitive) == 0)
            tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ) VALUES (1, 'PADARIA ESTRELA', "
                                "'11.222.333/0001-81')"));
    cx().executa(QStringLiteral("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'RAPIDO')"));
}

const nfe::entry::RascunhoNFe& nota()
{
    static const nfe::entry::RascunhoNFe n = [] {
        nfe::entry::RascunhoNFe r;
        r.emitenteNome = QStringLiteral("PADARIA ESTRELA");
        r.emitenteCnpj = QStringLiteral("11.222.333/0001-81");
        r.destinatarioCodigo = QStringLiteral("7");
        r.serie = QStringLiteral("001");
        r.numero = QStringLiteral("000000042");
        r.dataEmissao = QStringLiteral("02/03/2026");
        r.dataSaidaEntrada = QStringLiteral("02/03/2026");
        r.horaSaidaEntrada = QStringLiteral("10:00:00");
        r.natureza = QStringLiteral("VENDA DE MERCADORIA");
        r.transportadora = QStringLiteral("RAPIDO");
        r.totais.produtos = QStringLiteral("9.900,00");
        r.volumes = {{"1", "CAIXA", "M", "1", "10,0", "9,0"}};
        r.cupons = {QStringLiteral("001123456")};
        r.veiculos = {{"X", "ABC1234"}};
        for (int i = 1; i <= kItens; ++i) {
            const int l = r.itens.adiciona();
            for (int c = 0; c < 54; ++c)
                r.itens.setCelulaEm(l, c, QStringLiteral("C%1").arg(c));
            r.itens.setCelula(l, QStringLiteral("ITEM"), QString::number(i));
            r.itens.setCelula(l, QStringLiteral("CÓDIGO."), QStringLiteral("P%1").arg(i));
            r.itens.setCelula(l, QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO DE TESTE %1").arg(i));
            r.itens.setCelula(l, QStringLiteral("VAL.UNIT."), QStringLiteral("10,00"));
            r.itens.setCelula(l, QStringLiteral("QTD"), QStringLiteral("1"));
            r.itens.setCelula(l, QStringLiteral("VAL.TOTAL"), QStringLiteral("10,00"));
            r.itens.setCelula(l, QStringLiteral("NÃO COMPÕE TOTAL"), QStringLiteral("N"));
        }
        return r;
    }();
    return n;
}

// The window's write.
void GravaCopia990(benchmark::State& st)
{
    for (auto _ : st)
        nfe::entry::GravaQuedaNFe(cx(), TERMINAL, nota());
}

// The restore's reading of the same copy.
void RestauraCopia990(benchmark::State& st)
{
    nfe::entry::GravaQuedaNFe(cx(), TERMINAL, nota());
    for (auto _ : st) {
        const auto q = nfe::entry::LeQuedaNFe(cx(), TERMINAL, 2);
        benchmark::DoNotOptimize(q->nota.itens.quantidade());
    }
}

// The same rows one statement each, no transaction: seven deletes, the header,
// then one insert per coupon, vehicle and item.
void GravaCopiaLinhaALinha990(benchmark::State& st)
{
    const nfe::entry::RascunhoNFe& n = nota();
    QStringList colunas {QStringLiteral("QNFEPROD_TERMINAL")};
    for (const char* c :
         {"QNFEPROD_ITEM", "QNFEPROD_CODIGO", "QNFEPROD_DESCRICAO", "QNFEPROD_UNITARIO", "QNFEPROD_QTD", "QNFEPROD_TOTAL",
          "QNFEPROD_COMPOE", "QNFEPROD_CFOP", "QNFEPROD_NCM", "QNFEPROD_CST", "QNFEPROD_ALIQ_APLICAVEL",
          "QNFEPROD_CREDITO_ICMS", "QNFEPROD_MOTIVO_DESONERACAO", "QNFEPROD_MODALIDADE_ICMS", "QNFEPROD_REDUCAO_BC_ICMS",
          "QNFEPROD_ALIQ_ICMS", "QNFEPROD_BC_ICMS", "QNFEPROD_VALOR_ICMS", "QNFEPROD_BC_ICMS_DT_RETIDO",
          "QNFEPROD_ICMS_ST_RETIDO", "QNFEPROD_MODALIDADE_ICMS_ST", "QNFEPROD_REDUCAO_BC_ICMS_ST",
          "QNFEPROD_MARGEM_VALOR_ADICIONAL", "QNFEPROD_ALIQ_ICMS_ST", "QNFEPROD_BC_ICMS_ST", "QNFEPROD_VALOR_ICMS_ST",
          "QNFEPROD_SEGURO", "QNFEPROD_FRETE", "QNFEPROD_DESCONTO", "QNFEPROD_DESPESAS", "QNFEPROD_TIPO",
          "QNFEPROD_TRIBUTACAO", "QNFEPROD_CST_IPI", "QNFEPROD_TIPO_IPI", "QNFEPROD_BC_QTD_IPI", "QNFEPROD_ALIQ_VAL_IPI",
          "QNFEPROD_TOTAL_IPI", "QNFEPROD_CST_PIS", "QNFEPROD_TIPO_PIS", "QNFEPROD_BC_QTD_PIS", "QNFEPROD_ALIQ_VAL_PIS",
          "QNFEPROD_TOTAL_PIS", "QNFEPROD_CST_COFINS", "QNFEPROD_TIPO_COFINS", "QNFEPROD_BC_QTD_COFINS",
          "QNFEPROD_ALIQ_VAL_COFINS", "QNFEPROD_TOTAL_COFINS", "QNFEPROD_BC_ISSQN", "QNFEPROD_ALIQ_ISSQN",
          "QNFEPROD_TOT_ISSQN", "QNFEPROD_MUN_ISSQN", "QNFEPROD_SERV_ISSQN", "QNFEPROD_ISS_ISSQN", "QNFEPROD_INC_ISSQN"})
        colunas << QString::fromLatin1(c);
    const QString insereItem = QStringLiteral("INSERT INTO QUEDA_NFE_PRODUTOS (%1) VALUES (?%2)")
                                   .arg(colunas.join(u','), QStringLiteral(",?").repeated(colunas.size() - 1));
    for (auto _ : st) {
        for (const char* t : {"QUEDA_NFE", "QUEDA_NFE_CUPONS", "QUEDA_NFE_DUPLICATAS", "QUEDA_NFE_VEICULO",
                              "QUEDA_NFE_PRODUTOS", "QUEDA_NFE_REFERENCIAS", "QUEDA_NFE_ENDERECOS"}) {
            const QString tabela = QString::fromLatin1(t);
            const QString coluna = tabela == QLatin1String("QUEDA_NFE")         ? QStringLiteral("QNFE_TERMINAL")
                : tabela == QLatin1String("QUEDA_NFE_CUPONS")                   ? QStringLiteral("QNFECUP_TERMINAL")
                : tabela == QLatin1String("QUEDA_NFE_DUPLICATAS")               ? QStringLiteral("QNFEDUP_TERMINAL")
                : tabela == QLatin1String("QUEDA_NFE_VEICULO")                  ? QStringLiteral("QNFEPLACA_TERMINAL")
                : tabela == QLatin1String("QUEDA_NFE_PRODUTOS")                 ? QStringLiteral("QNFEPROD_TERMINAL")
                : tabela == QLatin1String("QUEDA_NFE_REFERENCIAS")              ? QStringLiteral("QNFEREF_TERMINAL")
                                                                                : QStringLiteral("QNFEEND_TERMINAL");
            cx().executa(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tabela, coluna), {TERMINAL});
        }
        cx().executa(QStringLiteral("INSERT INTO QUEDA_NFE (QNFE_TERMINAL, QNFE_EMITENTE, QNFE_SERIE, QNFE_NUMERO, "
                                    "QNFE_NATUREZA_OPERACAO, QNFE_VALOR_PRODUTOS) VALUES (?, '1', ?, ?, ?, ?)"),
                     {TERMINAL, n.serie, n.numero, n.natureza, QStringLiteral("9900.00")});
        cx().executa(QStringLiteral("INSERT INTO QUEDA_NFE_CUPONS (QNFECUP_TERMINAL, QNFECUP_CUPOM) VALUES (?, ?)"),
                     {TERMINAL, n.cupons.first()});
        cx().executa(QStringLiteral("INSERT INTO QUEDA_NFE_VEICULO (QNFEPLACA_TERMINAL, QNFEPLACA_SELECAO, "
                                    "QNFEPLACA_PLACA) VALUES (?, ?, ?)"),
                     {TERMINAL, n.veiculos.first().marca, n.veiculos.first().veiculo});
        for (int i = 0; i < n.itens.quantidade(); ++i) {
            QVariantList v {TERMINAL};
            for (int c = 0; c < 54; ++c)
                v << (c >= 3 && c <= 5 ? QStringLiteral("10.00") : n.itens.celulaEm(i, c));
            cx().executa(insereItem, v);
        }
    }
}

// Runs a write with every commit flushed to the disk, as the server's default
// setting has it.
template <void (*Caso)(benchmark::State&)>
void ComCommitDuravel(benchmark::State& st)
{
    const QString antes = cx().consulta(QStringLiteral("SELECT @@GLOBAL.innodb_flush_log_at_trx_commit")).texto(0);
    cx().executa(QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = 1"));
    Caso(st);
    cx().executa(QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = ") + QString::number(antes.toInt()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("GravaCopia990", &GravaCopia990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RestauraCopia990", &RestauraCopia990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaLinhaALinha990", &GravaCopiaLinhaALinha990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopia990Duravel", &ComCommitDuravel<&GravaCopia990>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaLinhaALinha990Duravel", &ComCommitDuravel<&GravaCopiaLinhaALinha990>)
        ->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_queda_nfe", [&] {
        nfe::entry::CASAS_DECIMAIS_NFE() = 2;
        criaTabelas();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"GravaCopia990Duravel", "GravaCopiaLinhaALinha990Duravel", 0.1},
                                          {"GravaCopia990", "GravaCopiaLinhaALinha990", 0.1}});
    }, false);
}
