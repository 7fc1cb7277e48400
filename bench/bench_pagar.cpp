// The save of a payable launch of 100 installments and 200 product lines
// (the installments, their group links, the product lines and the stock of
// their products, in one transaction under the codes' lock), against its floor
// in the same run: the same rows written through the MariaDB C API as
// multi-row inserts and one stock update, in one transaction. At most twice the
// floor.
//
// Needs a server: bench/com-servidor.sh bench_pagar starts a private one.
// Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "finance/payables/lancamentopagar.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "schema/larguras.h"

#include <QCoreApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kParcelas = 100;
constexpr int kItens = 200;
constexpr int kProdutos = 50;

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"CONTAS", "CONTAS_INTERMED", "PRODUTOS_CONTA", "PRODUTOS"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    QList<QVariantList> produtos;
    for (int i = 1; i <= kProdutos; ++i)
        produtos.append({QStringLiteral("P%1").arg(i), QStringLiteral("PRODUTO %1").arg(i), 10});
    core::InsereVarios(cx(), QStringLiteral("PRODUTOS"), {"PROD_CODIGO", "PROD_NOME", "PROD_ESTOQUE"}, produtos);
}

finance::payables::LancamentoPagar lancamento()
{
    finance::payables::LancamentoPagar l;
    l.vencimento = QStringLiteral("10/01/2027");
    l.emissao = QStringLiteral("02/01/2027");
    l.descricao = QStringLiteral("  7 - ALUGUEL");
    l.documento = QStringLiteral("NF 1");
    l.tipoDocumento = QStringLiteral("Boleto");
    l.credor = QStringLiteral("005 - PAPELARIA");
    l.empresa = QStringLiteral("1 - LOJA CENTRO");
    l.observacao = QStringLiteral("COMPRA GRANDE");
    l.total = core::Decimal(10000);
    l.parcelas = kParcelas;
    for (int i = 1; i <= kParcelas; ++i)
        l.grade.append({QDate(2027, 1, 10).addMonths(i - 1).toString(QStringLiteral("dd/MM/yyyy")),
                        QStringLiteral("100,00"), QStringLiteral("NF 1/%1").arg(i), QString()});
    for (int i = 1; i <= kItens; ++i)
        l.itens.append({QString::number(i), QStringLiteral("P%1 - PRODUTO %1").arg(1 + i % kProdutos),
                        QStringLiteral("2,000"), QStringLiteral("5,000"), QStringLiteral("10,000"), false});
    return l;
}

void limpa()
{
    for (const char* t : {"CONTAS", "CONTAS_INTERMED", "PRODUTOS_CONTA"})
        cx().executa(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
}

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// The launch saved as the window saves it.
void GravaLancamento(benchmark::State& st)
{
    const finance::payables::LancamentoPagar l = lancamento();
    const QDateTime agora(QDate(2027, 1, 2), QTime(10, 0));
    for (auto _ : st) {
        st.PauseTiming();
        limpa();
        st.ResumeTiming();
        benchmark::DoNotOptimize(finance::payables::GravaLancamentoPagar(cx(), l, agora));
    }
}

void executaCapi(const std::string& q)
{
    if (mysql_real_query(capi(), q.data(), q.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(capi())));
}

// The same rows through the C API: three multi-row inserts and one update.
void PisoGravaLancamento(benchmark::State& st)
{
    std::string contas = "INSERT INTO CONTAS (CON_ID, CON_LOJA, CON_MES, CON_VENC, CON_EMISS, CON_PAG, CON_DESC, "
                         "CON_VALOR, CON_CHQ, CON_DESCONTO, CON_ACRESC, CON_NPARCELA, CON_PARCELA, CON_OBS, "
                         "CON_DOCUMENTO, CON_VARPAC, CON_DOCT, CON_FORMA_PAG, CON_CREDOR, CON_STATUS, CON_CCUSTO, "
                         "CON_LOG) VALUES ";
    std::string vinculos = "INSERT INTO CONTAS_INTERMED (COD_GRUPO, COD_CONTA) VALUES ";
    for (int i = 1; i <= kParcelas; ++i) {
        const std::string n = std::to_string(i);
        contas += (i > 1 ? "," : "") + ("(" + n + ",'1','01/27','2027-01-10','2027-01-02','0000-00-00',"
                                              "'  7 - ALUGUEL','10000.00','','0.00','0.00',100," + n
                                        + ",'COMPRA GRANDE','NF 1/" + n
                                        + "','100.00','Boleto','',5,'N','','COD INTERMED - 1')");
        vinculos += (i > 1 ? "," : "") + ("('1','" + n + "')");
    }
    std::string itens = "INSERT INTO PRODUTOS_CONTA (prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot, "
                        "prd_conta) VALUES ";
    for (int i = 1; i <= kItens; ++i) {
        const std::string p = std::to_string(1 + i % kProdutos);
        itens += (i > 1 ? "," : "") + ("('" + std::to_string(i) + "','P" + p + "','PRODUTO " + p
                                       + "','2,000','5,000','10,000','1')");
    }
    std::string estoque = "UPDATE PRODUTOS SET PROD_ESTOQUE = PROD_ESTOQUE + CASE PROD_CODIGO";
    std::string codigos;
    for (int p = 1; p <= kProdutos; ++p) {
        estoque += " WHEN 'P" + std::to_string(p) + "' THEN 20";
        codigos += (p > 1 ? ",'P" : "'P") + std::to_string(p) + "'";
    }
    estoque += " END WHERE PROD_CODIGO IN (" + codigos + ")";
    for (auto _ : st) {
        st.PauseTiming();
        limpa();
        st.ResumeTiming();
        executaCapi("START TRANSACTION");
        executaCapi(contas);
        executaCapi(vinculos);
        executaCapi(itens);
        executaCapi(estoque);
        executaCapi("COMMIT");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    schema::instalaLarguras();
    benchmark::RegisterBenchmark("GravaLancamento", &GravaLancamento)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoGravaLancamento", &PisoGravaLancamento)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_pagar", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"GravaLancamento", "PisoGravaLancamento", 2.0}});
    }, false);
}
