// The receivables window's load with 20,000 customers and 2,000 descriptions:
// the lists it fills (accounts, firms, descriptions, customers, document
// types) as their items, against their floor in the same run: the same
// selects through the MariaDB C API, every row fetched. At most three times
// the floor. The whole window opened (rights, lists and the first month) is
// shown beside them. A month view of 20,000 installments of 2,000 customers
// (both lists, the summary and the sums) against the two selects through the C
// API: at most three times. Saving a launch of 100 installments with 200 items
// (rows, items and stock in one transaction) against the same rows as two
// multi-row inserts through the C API in one transaction: at most twice. The
// check of 5,000 authorized notes against the receivables (20,000 in the month
// and as many others, 2,500 naming notes) against the same join through the C
// API: at most three times.
//
// Needs a server: bench/com-servidor.sh bench_receber starts a private one.
// Makes its own database with the declared tables and drops it at the end. Runs
// under the offscreen platform.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"
#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/sessao.h"
#include "finance/receivables/frmcontasreceber.h"
#include "finance/receivables/gravacaoreceber.h"
#include "finance/receivables/listasreceber.h"
#include "finance/receivables/mesreceber.h"
#include "finance/receivables/verificanotas.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QApplication>
#include <QComboBox>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kClientes = 20000;
constexpr int kDescricoes = 2000;
constexpr int kParcelasDoMes = 20000;
constexpr int kClientesDoMes = 2000;

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"EMPRESAS", "FORMAS_PGT", "CLIENTES", "CAD_DESC", "CONTAS_RECEBER", "CONFIGURA",
                              "FRM_AUTORIZADOS", "IT_AUTORIZADOS", "PRODUTOS", "PRODUTOS_CONTA_REC",
                              "NOTA_FISCAL_ELETRONICA"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'PADARIA ESTRELA'), "
                                "(2, 'MERCADO LUA')"));
    cx().executa(QStringLiteral("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON) VALUES "
                                "(1, 'CAIXA', '1', '1', '1'), (2, 'BANCO NORTE', 'CHEQUE', '0001', '123-4'), "
                                "(3, 'CARTAO', 'Cartão de Credito', '0', '0')"));
    QList<QVariantList> clientes, descricoes;
    for (int i = 1; i <= kClientes; ++i)
        clientes.append({i, QStringLiteral("CLIENTE %1 LTDA").arg((i * 7919) % kClientes, 5, 10, QLatin1Char('0')),
                         QStringLiteral("A")});
    for (int i = 1; i <= kDescricoes; ++i)
        descricoes.append({i, QStringLiteral("DESCRICAO %1").arg((i * 97) % kDescricoes, 4, 10, QLatin1Char('0')),
                           i % 10 == 0 ? QStringLiteral("CONT. PAGAR") : QStringLiteral("CONT. RECEBER")});
    core::InsereVarios(cx(), QStringLiteral("CLIENTES"), {"CLICOD", "CLINOM", "CLISTATUS"}, clientes);
    core::InsereVarios(cx(), QStringLiteral("CAD_DESC"), {"DSC_COD", "DSC_DSC", "DSC_TIPO"}, descricoes);
    // The month in view: 20,000 installments of 2,000 customers, half open,
    // half received in the month, among other months' rows.
    QList<QVariantList> parcelas;
    for (int i = 1; i <= 2 * kParcelasDoMes; ++i) {
        const bool doMes = i <= kParcelasDoMes;
        const bool recebida = i % 2 == 0;
        parcelas.append({i, QStringLiteral("1"), 1 + i % kClientesDoMes, doMes ? QStringLiteral("03/20") : QStringLiteral("05/20"),
                         QStringLiteral("2020-%1-%2").arg(doMes ? 3 : 5, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                         recebida ? QStringLiteral("S") : QStringLiteral("N"),
                         recebida ? QStringLiteral("2020-%1-%2").arg(doMes ? 3 : 5, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                  : QStringLiteral("0000-00-00"),
                         100.5, 301.5, 1.25, 0.5, QStringLiteral("1"), QStringLiteral("Boleto"),
                         QStringLiteral("BOL-%1").arg(i), QStringLiteral("MENSALIDADE %1").arg(i % 50)});
        if (parcelas.size() == 5000) {
            core::InsereVarios(cx(), QStringLiteral("CONTAS_RECEBER"),
                               {"COR_ID", "COR_LOJA", "COR_CLI", "COR_MES", "COR_VENC", "COR_STATUS", "COR_PAG",
                                "COR_VARPAC", "COR_VALOR", "COR_DESCONTO", "COR_ACRESC", "COR_EMI", "COR_DOCT",
                                "COR_DOCUMENTO", "COR_DESC"},
                               parcelas);
            parcelas.clear();
        }
    }
    QList<QVariantList> produtos;
    for (int i = 1; i <= 20; ++i)
        produtos.append({QString::number(i), QStringLiteral("PRODUTO %1").arg(i), 1000000});
    core::InsereVarios(cx(), QStringLiteral("PRODUTOS"), {"PROD_CODIGO", "PROD_NOME", "PROD_ESTOQUE"}, produtos);
    // 5,000 authorized notes of two firms (and 500 cancelled); every other
    // one has receivables, outside every month in view.
    QList<QVariantList> notas, chaves;
    for (int i = 1; i <= 5500; ++i) {
        const QString firma = QString::number(1 + i % 2);
        notas.append({firma, 1, i, i % 3 == 0 ? QStringLiteral("REMESSA") : QStringLiteral("VENDA"), 100.5 + i,
                      i <= 5000 ? QStringLiteral("AUTORIZADO") : QStringLiteral("CANCELADO"), QStringLiteral("7")});
        if (i % 2 == 0)
            chaves.append({finance::receivables::DescricaoDaNota(1, i), firma, QStringLiteral("01/99"),
                           QStringLiteral("2099-01-01"), QStringLiteral("D")});
    }
    core::InsereVarios(cx(), QStringLiteral("NOTA_FISCAL_ELETRONICA"),
                       {"NFE_EMITENTE", "NFE_SERIE", "NFE_NUMERO", "NFE_NATUOPER", "NFE_TOTALNOTA", "NFE_SITUACAO",
                        "NFE_DESTINATARIO"},
                       notas);
    core::InsereVarios(cx(), QStringLiteral("CONTAS_RECEBER"), {"COR_DESC", "COR_EMI", "COR_MES", "COR_VENC", "COR_STATUS"},
                       chaves);
    for (const char* t : {"CLIENTES", "CAD_DESC", "CONTAS_RECEBER", "NOTA_FISCAL_ELETRONICA"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
    core::sessao().NRO_OPERADOR = QStringLiteral("1");
}

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// The lists of the load as the window fills them.
void ListasDaCarga(benchmark::State& st)
{
    qsizetype itens = 0;
    for (auto _ : st) {
        itens = finance::receivables::ItensContasRecebimento().size() + finance::receivables::ItensEmpresas().size()
                + finance::receivables::ItensDescricoes().size() + finance::receivables::ItensCredores().size()
                + finance::receivables::ItensTipoDocumento().size();
        benchmark::DoNotOptimize(itens);
    }
    st.counters["itens"] = double(itens);
}

const std::vector<std::string>& consultasDaCarga()
{
    static const std::vector<std::string> c {
        "SELECT FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON FROM FORMAS_PGT ORDER BY FPG_COD DESC",
        "SELECT EMP_COD, EMP_NOM FROM EMPRESAS ORDER BY EMP_NOM",
        "SELECT DSC_COD, DSC_DSC FROM Cad_Desc WHERE DSC_TIPO <> 'CONT. PAGAR' ORDER BY DSC_DSC",
        "SELECT CLICOD, CLINOM FROM CLIENTES ORDER BY CLINOM",
        "SELECT FPG_COD, FPG_DSC, FPG_AGE, FPG_CON FROM FORMAS_PGT WHERE FPG_TIPO = 'CHEQUE'"};
    return c;
}

// The same selects through the program's data path alone, without the item texts.
void ConsultasDaCarga(benchmark::State& st)
{
    int linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        for (const std::string& q : consultasDaCarga())
            linhas += cx().consulta(QString::fromStdString(q)).quantidade();
        benchmark::DoNotOptimize(linhas);
    }
    st.counters["linhas"] = double(linhas);
}

// The same selects through the C API, every row fetched.
void PisoListasDaCarga(benchmark::State& st)
{
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        for (const std::string& q : consultasDaCarga()) {
            mysql_real_query(capi(), q.data(), q.size());
            MYSQL_RES* r = mysql_store_result(capi());
            while (MYSQL_ROW row = mysql_fetch_row(r)) {
                benchmark::DoNotOptimize(row);
                ++linhas;
            }
            mysql_free_result(r);
        }
    }
    st.counters["linhas"] = double(linhas);
}

// The window as the program opens it: rights, the lists into their boxes.
void JanelaAberta(benchmark::State& st)
{
    for (auto _ : st) {
        auto form = std::make_unique<finance::receivables::frmContasReceber>();
        form->abreSemPortao();
        benchmark::DoNotOptimize(form.get());
    }
}

// The month view as the window loads it: both lists, the summary and the sums.
void MesNaJanela(benchmark::State& st)
{
    finance::receivables::frmContasReceber form;
    form.findChild<core::MascaraEdit*>(QStringLiteral("MskMes"))->setText(QStringLiteral("03/20"));
    form.findChild<QComboBox*>(QStringLiteral("CMBEMPRESAS3"))->setEditText(QString());
    for (auto _ : st) {
        form.CarregaContasReceber();
        form.CarregaContasRecebidas();
    }
    st.counters["linhas"] = double(form.findChild<core::Grade*>(QStringLiteral("GrdPagar"))->Rows()
                                   + form.findChild<core::Grade*>(QStringLiteral("GrdPagas"))->Rows() - 4);
}

// The two statements of the month through the program's data path.
void MesConsultas(benchmark::State& st)
{
    int linhas = 0;
    for (auto _ : st) {
        finance::receivables::FiltroAbertas a;
        a.mes = QStringLiteral("03/20");
        finance::receivables::FiltroRecebidas r;
        r.mes = QStringLiteral("03/20");
        linhas = finance::receivables::ConsultaAbertas(a).quantidade()
                 + finance::receivables::ConsultaRecebidas(r).quantidade();
        benchmark::DoNotOptimize(linhas);
    }
    st.counters["linhas"] = double(linhas);
}

// The same two selects through the C API, every row fetched.
void PisoMes(benchmark::State& st)
{
    const std::string colunas =
        "SELECT COR_ID, COR_PARCELA, COR_NPARCELA, COR_CLI, CLINOM, CLICID, COR_DTENTRADA, COR_VENC, COR_VALOR, "
        "COR_VARPAC, COR_DOCUMENTO, COR_NF, COR_RPS, CLISTATUS, COR_DESC, COR_OBS, COR_ACRESC, COR_DESCONTO, COR_PAG, "
        "COR_QTD_RES, COR_DATLANC FROM CONTAS_RECEBER, CLIENTES WHERE CLICOD = COR_CLI AND ";
    const std::vector<std::string> consultas {
        colunas + "COR_MES = '03/20' AND COR_STATUS = 'N' AND COALESCE(CLISTATUS, '') <> 'C' "
                  "ORDER BY COR_VENC DESC, COR_DESC, COR_VARPAC",
        colunas + "COR_STATUS = 'S' AND CLISTATUS = 'A' AND COR_PAG >= '2020-03-01' AND COR_PAG < '2020-04-01' "
                  "ORDER BY COR_PAG, COR_DESC, COR_VARPAC"};
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        for (const std::string& q : consultas) {
            mysql_real_query(capi(), q.data(), q.size());
            MYSQL_RES* r = mysql_store_result(capi());
            while (MYSQL_ROW row = mysql_fetch_row(r)) {
                benchmark::DoNotOptimize(row);
                ++linhas;
            }
            mysql_free_result(r);
        }
    }
    st.counters["linhas"] = double(linhas);
}

// A launch of 100 installments with 200 items of 20 products.
finance::receivables::LancamentoParaGravar lancamentoGrande()
{
    finance::receivables::LancamentoParaGravar l;
    l.empresa = QStringLiteral("1");
    l.fiscal = QStringLiteral("N");
    l.descricao = QStringLiteral("VENDA PARCELADA");
    l.tipoDocumento = QStringLiteral("Boleto");
    l.obs = QStringLiteral("OBSERVACAO DO LANCAMENTO");
    l.entrada = l.hoje = QDate(2020, 3, 15);
    l.total = core::Decimal(10000);
    l.quantidade = 100;
    l.cliente = 7;
    l.log = QStringLiteral("CAD. PARC.   1/1   1 15/03/20 10:20:30");
    for (int i = 1; i <= 100; ++i)
        l.parcelas.append({i, QDate(2020, 3, 15).addMonths(i - 1), core::Decimal(100), QStringLiteral("%1/%2").arg(i).arg(i), 0});
    for (int i = 1; i <= 200; ++i)
        l.itens.append({QString::number(i), QString::number(1 + i % 20), QStringLiteral("PRODUTO %1").arg(1 + i % 20),
                        QStringLiteral("50,000"), QStringLiteral("1,000"), QStringLiteral("50,000"), core::Decimal(1)});
    return l;
}

void GravaLancamento(benchmark::State& st)
{
    const finance::receivables::LancamentoParaGravar l = lancamentoGrande();
    for (auto _ : st)
        benchmark::DoNotOptimize(finance::receivables::GravaLancamentoNovo(l));
}

// The same rows as two multi-row inserts through the C API, in one transaction.
void PisoGravaLancamento(benchmark::State& st)
{
    std::string parcelas =
        "INSERT INTO CONTAS_RECEBER (COR_EMI, COR_LOJA, COR_FISCAL, COR_CCUSTO, COR_MES, COR_DATLANC, COR_VENC, "
        "COR_DTENTRADA, COR_DESC, COR_VALOR, COR_NPARCELA, COR_PARCELA, COR_VARPAC, COR_DOCUMENTO, COR_OBS, "
        "COR_STATUS, COR_LOG, COR_DOCT, COR_CLI, COR_NF) VALUES ";
    for (int i = 1; i <= 100; ++i) {
        const QDate v = QDate(2020, 3, 15).addMonths(i - 1);
        parcelas += (i > 1 ? "," : "") + QStringLiteral("('1','1','N','','%1','2020-03-15','%2','2020-03-15',"
                                                        "'VENDA PARCELADA','10000.00',100,%3,'100.00','%3/%3',"
                                                        "'OBSERVACAO DO LANCAMENTO','N',"
                                                        "'CAD. PARC.   1/1   1 15/03/20 10:20:30','Boleto',7,'')")
                                              .arg(v.toString("MM/yy"), v.toString("yyyy-MM-dd"))
                                              .arg(i)
                                              .toStdString();
    }
    long conta = 0;
    for (auto _ : st) {
        // Each launch's items under a code of their own, as the program's.
        ++conta;
        std::string itens = "INSERT INTO PRODUTOS_CONTA_REC (prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, "
                            "prd_tot, prd_conta) VALUES ";
        for (int i = 1; i <= 200; ++i)
            itens += (i > 1 ? "," : "")
                + QStringLiteral("('%1','%2','PRODUTO %2','50,000','1,000','50,000','C%3')")
                      .arg(i)
                      .arg(1 + i % 20)
                      .arg(conta)
                      .toStdString();
        mysql_query(capi(), "START TRANSACTION");
        mysql_real_query(capi(), parcelas.data(), parcelas.size());
        mysql_real_query(capi(), itens.data(), itens.size());
        mysql_query(capi(), "COMMIT");
    }
}

// The check of every authorized note (every nature marked).
void VerificacaoDasNotas(benchmark::State& st)
{
    qsizetype n = 0;
    for (auto _ : st) {
        n = finance::receivables::VerificaNotas(cx(), {}).size();
        benchmark::DoNotOptimize(n);
    }
    st.counters["notas"] = double(n);
}

// The same join through the C API, every row fetched.
void PisoVerificacaoDasNotas(benchmark::State& st)
{
    const std::string q =
        "SELECT N.NFE_EMITENTE, N.NFE_SERIE, N.NFE_NUMERO, MAX(N.NFE_NATUOPER), MAX(N.NFE_TOTALNOTA), "
        "MAX(R.CHAVE IS NOT NULL) FROM NOTA_FISCAL_ELETRONICA N "
        "LEFT JOIN (SELECT COR_DESC AS CHAVE, COALESCE(COR_EMI, '') AS EMI FROM CONTAS_RECEBER "
        "WHERE COR_DESC LIKE 'NOTA FISCAL ELETRONICA SERIE %' GROUP BY COR_DESC, COALESCE(COR_EMI, '')) R "
        "ON R.CHAVE = CONCAT('NOTA FISCAL ELETRONICA SERIE ', LPAD(N.NFE_SERIE, 3, '0'), ' NUMERO ', "
        "LPAD(N.NFE_NUMERO, 9, '0')) AND (R.EMI = '' OR R.EMI = N.NFE_EMITENTE) "
        "WHERE N.NFE_SITUACAO LIKE BINARY 'AUTORIZADO' GROUP BY N.NFE_EMITENTE, N.NFE_SERIE, N.NFE_NUMERO "
        "ORDER BY N.NFE_NUMERO, N.NFE_SERIE, N.NFE_EMITENTE";
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        mysql_real_query(capi(), q.data(), q.size());
        MYSQL_RES* r = mysql_store_result(capi());
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            benchmark::DoNotOptimize(row);
            ++linhas;
        }
        mysql_free_result(r);
    }
    st.counters["notas"] = double(linhas);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ListasDaCarga", &ListasDaCarga)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ConsultasDaCarga", &ConsultasDaCarga)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoListasDaCarga", &PisoListasDaCarga)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("JanelaAberta", &JanelaAberta)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MesNaJanela", &MesNaJanela)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MesConsultas", &MesConsultas)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoMes", &PisoMes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaLancamento", &GravaLancamento)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoGravaLancamento", &PisoGravaLancamento)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("VerificacaoDasNotas", &VerificacaoDasNotas)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoVerificacaoDasNotas", &PisoVerificacaoDasNotas)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_receber", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"ListasDaCarga", "PisoListasDaCarga", 3.0},
                                          {"ConsultasDaCarga", "PisoListasDaCarga", 0},
                                          {"JanelaAberta", "PisoListasDaCarga", 0},
                                          {"MesNaJanela", "PisoMes", 3.0},
                                          {"MesConsultas", "PisoMes", 0},
                                          {"GravaLancamento", "PisoGravaLancamento", 2.0},
                                          {"VerificacaoDasNotas", "PisoVerificacaoDasNotas", 3.0}});
    }, false);
}
