// The older NF-e window's load check of rows without a header over 5,000
// headers (two firms) with 50,000 item rows, 10,000 installments and 5,000
// coupons, 1 % of them orphans put back before each run: the window's three
// deletes in one transaction, against its floor, the same three statements
// through the MariaDB C API in one transaction. Goal: at most 1.5 × the floor.
//
// Needs a server: bench/com-servidor.sh bench_divergencias_notafisc starts a
// private one. Makes its own database with the declared tables and drops it.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "nfe_legacy/entry/divergenciasnotafisc.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

constexpr int kNotasDivergencias = 5000;

void criaTabelasDivergencias()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* nome : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "DUPLICATA_NFE", "CUPOM_NFE"})
            if (t.nome.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    // Headers 1..2500 of firms 1 and 2, series 1; ten items, two installments
    // and one coupon each, inserted by the server itself.
    cx().executa(QStringLiteral("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_STATUS) "
                                "SELECT 1, seq, IF(seq % 2, '1', '2'), 'N' FROM seq_1_to_%1")
                     .arg(kNotasDivergencias));
    cx().executa(QStringLiteral("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_COD) SELECT NFE_EMITENTE, "
                                "i.seq, CONCAT('001', LPAD(NFE_NUMERO, 9, '0')) FROM NOTA_FISCAL_ELETRONICA, seq_1_to_10 i"));
    cx().executa(QStringLiteral("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO) SELECT "
                                "CONCAT('001', LPAD(NFE_NUMERO, 9, '0')), NFE_EMITENTE, CONCAT(NFE_NUMERO, '/', d.seq) "
                                "FROM NOTA_FISCAL_ELETRONICA, seq_1_to_2 d"));
    cx().executa(QStringLiteral("INSERT INTO CUPOM_NFE (NFE_CODIGO, NFE_EMI, CUP_NUMECF, CUP_CODIGO) SELECT "
                                "CONCAT('001', LPAD(NFE_NUMERO, 9, '0')), NFE_EMITENTE, '001', LPAD(NFE_NUMERO, 6, '0') "
                                "FROM NOTA_FISCAL_ELETRONICA"));
}

// The orphans of each run: 50 notes' rows whose header does not exist.
void poeOrfaos()
{
    cx().executa(QStringLiteral("INSERT IGNORE INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_COD) SELECT '1', i.seq, "
                                "CONCAT('001', LPAD(9000 + n.seq, 9, '0')) FROM seq_1_to_50 n, seq_1_to_10 i"));
    cx().executa(QStringLiteral("INSERT IGNORE INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO) SELECT "
                                "CONCAT('001', LPAD(9000 + seq, 9, '0')), '2', '1/1' FROM seq_1_to_50"));
}

void VerificaDivergenciasNotaFisc(benchmark::State& st)
{
    for (auto _ : st) {
        st.PauseTiming();
        poeOrfaos();
        st.ResumeTiming();
        nfe_legacy::entry::ApagaLinhasSemCabecalhoNotaFisc(cx());
    }
}

MYSQL* capiDivergencias()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

void executaCapiDivergencias(const std::string& sql)
{
    if (mysql_real_query(capiDivergencias(), sql.data(), sql.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(capiDivergencias())));
}

void VerificaDivergenciasCapiNotaFisc(benchmark::State& st)
{
    const char* filhas[][3] = {{"ITEM_NFE", "ITEMNFE_COD", "ITEMNFE_EMI"},
                               {"DUPLICATA_NFE", "DUP_NFE", "DUP_EMITENTE"},
                               {"CUPOM_NFE", "NFE_CODIGO", "NFE_EMI"}};
    for (auto _ : st) {
        st.PauseTiming();
        poeOrfaos();
        st.ResumeTiming();
        executaCapiDivergencias("START TRANSACTION");
        for (const auto& f : filhas)
            executaCapiDivergencias(std::string("DELETE FROM ") + f[0]
                                    + " WHERE NOT EXISTS (SELECT 1 FROM NOTA_FISCAL_ELETRONICA n WHERE n.NFE_SERIE = "
                                      "ABS(LEFT(" + f[0] + "." + f[1] + ", 3)) AND n.NFE_NUMERO = ABS(RIGHT(" + f[0]
                                    + "." + f[1] + ", 9)) AND n.NFE_EMITENTE = " + f[0] + "." + f[2] + ")");
        executaCapiDivergencias("COMMIT");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("VerificaDivergenciasNotaFisc", &VerificaDivergenciasNotaFisc)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("VerificaDivergenciasCapiNotaFisc", &VerificaDivergenciasCapiNotaFisc)
        ->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_divergencias_notafisc", [&] {
        criaTabelasDivergencias();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta,
                                 {{"VerificaDivergenciasNotaFisc", "VerificaDivergenciasCapiNotaFisc", 1.5}});
    }, false);
}
