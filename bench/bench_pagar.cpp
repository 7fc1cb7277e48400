// The save of a payable launch of 100 installments and 200 product lines
// (the installments, their group links, the product lines and the stock of
// their products, in one transaction under the codes' lock), against its floor
// in the same run: the same rows written through the MariaDB C API as
// multi-row inserts and one stock update, in one transaction. At most twice the
// floor. The month views as the window refreshes them (both grids, their rows
// and the totals) over 20,000 bills of the month of 500 suppliers, half open
// and half paid in it, among as many of another month, against the two selects
// through the C API, every row fetched: at most three times. The search by
// trade name as the window runs it, matching 10,000 of 50,000 bills, against
// its two selects through the C API: at most three times. The monthly bills
// of a plan of 2,000 entries made for a month against 50,000 bills, against
// the existence select and one multi-row insert through the C API: at most
// three times. The open-mode forecast over the 20,000 open bills of March to
// May 2020 and 50 plan entries projected over the three months, as the data
// path makes it (the workstation's rows emptied, the bills copied, the plan's
// rows added) and as the window runs it (also reading the rows back into its
// grid and total), against the select and one multi-row insert of the same
// rows through the C API: at most three times. A print run of 2,000 waiting
// cheques (the claim, the positions, the texts of 500 sheets, the job sent to
// an in-memory channel), against the claim as one update through the C API:
// at most three times.
//
// Needs a server: bench/com-servidor.sh bench_pagar starts a private one.
// Makes its own database with the declared tables and drops it at the end. Runs
// under the offscreen platform.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "finance/payables/chequespagar.h"
#include "finance/payables/frmcontas.h"
#include "finance/payables/lancamentopagar.h"
#include "finance/payables/mensalpagar.h"
#include "finance/payables/mespagar.h"
#include "finance/payables/previsaopagar.h"
#include "widgets/grade.h"
#include "widgets/impressaotexto.h"
#include "widgets/mascara.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "schema/larguras.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kParcelas = 100;
constexpr int kItens = 200;
constexpr int kProdutos = 50;
constexpr int kContasDoMes = 20000;
constexpr int kFornecedores = 500;
constexpr int kContasPesquisa = 10000;
constexpr int kFornecedoresPesquisa = 50;
constexpr int kPlano = 2000;
constexpr int kPlanoPrevisao = 50;
constexpr int kCheques = 2000;

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"CONTAS", "CONTAS_INTERMED", "PRODUTOS_CONTA", "PRODUTOS", "FORNECEDORES", "CAD_CONTAS",
                              "CONTAS_PAGAR_EXCLUIDAS", "CONTAS_TMP", "CHEQUES_IMP", "TABULACAO"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    QList<QVariantList> produtos;
    for (int i = 1; i <= kProdutos; ++i)
        produtos.append({QStringLiteral("P%1").arg(i), QStringLiteral("PRODUTO %1").arg(i), 10});
    core::InsereVarios(cx(), QStringLiteral("PRODUTOS"), {"PROD_CODIGO", "PROD_NOME", "PROD_ESTOQUE"}, produtos);
}

// The month views' rows: 500 suppliers; 20,000 bills of March 2020 (half open
// and due in it, half paid in it) and as many of May 2020, two firms. The save
// case empties CONTAS, so the month case runs first.
void criaMes()
{
    QList<QVariantList> fornecedores;
    for (int i = 1; i <= kFornecedores; ++i)
        fornecedores.append({i, QStringLiteral("FORNECEDOR %1 LTDA").arg(i),
                             QStringLiteral("FORN %1").arg((i * 37) % kFornecedores, 3, 10, QLatin1Char('0'))});
    core::InsereVarios(cx(), QStringLiteral("FORNECEDORES"), {"FORCOD", "FORNOM", "FORFAN"}, fornecedores);
    QList<QVariantList> contas;
    for (int i = 1; i <= 2 * kContasDoMes; ++i) {
        const bool doMes = i <= kContasDoMes;
        const bool paga = i % 2 == 0;
        const QString dia = QStringLiteral("2020-%1-%2").arg(doMes ? 3 : 5, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        contas.append({i, QString::number(1 + i % 2), doMes ? QStringLiteral("03/20") : QStringLiteral("05/20"), dia,
                       QStringLiteral("2020-02-01"), paga ? dia : QStringLiteral("0000-00-00"),
                       QStringLiteral("%1 - DESPESA %1").arg(1 + i % 40), 301.5, 100.505, 1.25, 0.5, 3, 1 + i % 3,
                       i % 10 == 0 ? QStringLiteral("\r\n") : QStringLiteral("OBS %1").arg(i % 50),
                       QStringLiteral("NF %1").arg(i), QStringLiteral("Boleto"), 1 + i % kFornecedores,
                       paga ? QStringLiteral("S") : QStringLiteral("N")});
        if (contas.size() == 5000) {
            core::InsereVarios(cx(), QStringLiteral("CONTAS"),
                               {"CON_ID", "CON_LOJA", "CON_MES", "CON_VENC", "CON_EMISS", "CON_PAG", "CON_DESC",
                                "CON_VALOR", "CON_VARPAC", "CON_DESCONTO", "CON_ACRESC", "CON_NPARCELA", "CON_PARCELA",
                                "CON_OBS", "CON_DOCUMENTO", "CON_DOCT", "CON_CREDOR", "CON_STATUS"},
                               contas);
            contas.clear();
        }
    }
    // The search's 10,000 bills of June 2020, of 50 suppliers whose trade
    // names begin with ALVO, half open and half paid: 50,000 bills in all.
    fornecedores.clear();
    for (int i = 1; i <= kFornecedoresPesquisa; ++i)
        fornecedores.append({kFornecedores + i, QStringLiteral("ALVO %1 LTDA").arg(i), QStringLiteral("ALVO %1").arg(i)});
    core::InsereVarios(cx(), QStringLiteral("FORNECEDORES"), {"FORCOD", "FORNOM", "FORFAN"}, fornecedores);
    contas.clear();
    for (int i = 1; i <= kContasPesquisa; ++i) {
        const bool paga = i % 2 == 0;
        const QString dia = QStringLiteral("2020-06-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        contas.append({2 * kContasDoMes + i, QString::number(1 + i % 2), QStringLiteral("06/20"), dia,
                       QStringLiteral("2020-02-01"), paga ? dia : QStringLiteral("0000-00-00"),
                       QStringLiteral("%1 - COMPRA %1").arg(1 + i % 40), 301.5, 100.505, 1.25, 0.5, 3, 1 + i % 3,
                       QStringLiteral("OBS %1").arg(i % 50), QStringLiteral("NF %1").arg(i), QStringLiteral("Boleto"),
                       kFornecedores + 1 + i % kFornecedoresPesquisa, paga ? QStringLiteral("S") : QStringLiteral("N")});
    }
    core::InsereVarios(cx(), QStringLiteral("CONTAS"),
                       {"CON_ID", "CON_LOJA", "CON_MES", "CON_VENC", "CON_EMISS", "CON_PAG", "CON_DESC", "CON_VALOR",
                        "CON_VARPAC", "CON_DESCONTO", "CON_ACRESC", "CON_NPARCELA", "CON_PARCELA", "CON_OBS",
                        "CON_DOCUMENTO", "CON_DOCT", "CON_CREDOR", "CON_STATUS"},
                       contas);
    // The plan: 2,000 entries of 500 suppliers.
    QList<QVariantList> plano;
    for (int i = 1; i <= kPlano; ++i)
        plano.append({i, QStringLiteral("%1 - LOJA").arg(1 + i % 2), QStringLiteral("OBS %1").arg(i),
                      1 + i % kFornecedores, 1 + i % 31, 150.25, QStringLiteral("DESPESA FIXA %1").arg(i)});
    core::InsereVarios(cx(), QStringLiteral("CAD_CONTAS"),
                       {"PCM_COD", "PCM_EMP", "PCM_OBS", "PCM_FOR", "PCM_DIA", "PCM_VALOR", "PCM_DESC"}, plano);
    for (const char* t : {"CONTAS", "FORNECEDORES", "CAD_CONTAS"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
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

// The month views as the window refreshes them (Enter in the month box): both
// grids made, both selects, every row's cells into its grid, the totals.
void MesNaJanela(benchmark::State& st)
{
    finance::payables::FrmContas form;
    form.findChild<core::MascaraEdit*>(QStringLiteral("MskMes"))->setText(QStringLiteral("03/20"));
    form.findChild<QComboBox*>(QStringLiteral("CMBEMPRESAS3"))->setEditText(QString());
    for (auto _ : st)
        form.RecarregaMes();
    st.counters["linhas"] = double(form.findChild<core::Grade*>(QStringLiteral("GrdPagar"))->Rows()
                                   + form.findChild<core::Grade*>(QStringLiteral("GrdPagas"))->Rows() - 4);
}

// The two statements of the month through the program's data path.
void MesConsultas(benchmark::State& st)
{
    int linhas = 0;
    for (auto _ : st) {
        linhas = finance::payables::ConsultaContasPagar(QStringLiteral("03/20"), QString()).quantidade()
                 + finance::payables::ConsultaContasPagas(QStringLiteral("03/20"), QString()).quantidade();
        benchmark::DoNotOptimize(linhas);
    }
    st.counters["linhas"] = double(linhas);
}

// The same two selects through the C API, every row fetched.
void PisoMes(benchmark::State& st)
{
    const std::string colunas =
        "SELECT CON_ID, CON_PARCELA, CON_NPARCELA, CON_DESC, CON_VENC, CON_PAG, CON_VALOR, CON_VARPAC, CON_DESCONTO, "
        "CON_ACRESC, CON_DOCUMENTO, CON_DOCT, CON_CREDOR, CON_OBS, CON_STATUS, CON_LOJA, FORFAN "
        "FROM CONTAS INNER JOIN FORNECEDORES ON FORCOD = CON_CREDOR WHERE ";
    const std::vector<std::string> consultas {
        colunas + "SUBSTRING(CON_VENC, 3, 5) = '20-03' AND CON_STATUS = 'N' ORDER BY CON_VENC DESC, CON_DESC, CON_VARPAC",
        colunas + "CON_PAG >= '2020-03-01' AND CON_PAG < '2020-04-01' AND CON_STATUS = 'S' "
                  "ORDER BY CON_PAG, CON_DESC, CON_VARPAC"};
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        for (const std::string& q : consultas) {
            if (mysql_real_query(capi(), q.data(), q.size()) != 0)
                throw core::Erro(QString::fromUtf8(mysql_error(capi())));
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

void executaCapi(const std::string& q)
{
    if (mysql_real_query(capi(), q.data(), q.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(capi())));
}

// The search by trade name as the window runs it (Enter in its box): both
// grids made, both selects, every row into its grid, the totals.
void PesquisaNaJanela(benchmark::State& st)
{
    finance::payables::FrmContas form;
    form.findChild<QComboBox*>(QStringLiteral("CMBEMPRESAS3"))->setEditText(QString());
    auto* caixa = form.findChild<QLineEdit*>(QStringLiteral("TxtPesq"));
    for (auto _ : st) {
        caixa->setText(QStringLiteral("ALVO"));
        form.PESQ();
    }
    st.counters["linhas"] = double(form.findChild<core::Grade*>(QStringLiteral("GrdPagar"))->Rows()
                                   + form.findChild<core::Grade*>(QStringLiteral("GrdPagas"))->Rows() - 4);
}

// The search's two selects through the C API, every row fetched.
void PisoPesquisa(benchmark::State& st)
{
    const std::string colunas =
        "SELECT CON_ID, CON_PARCELA, CON_NPARCELA, CON_DESC, CON_VENC, CON_PAG, CON_VALOR, CON_VARPAC, CON_DESCONTO, "
        "CON_ACRESC, CON_DOCUMENTO, CON_DOCT, CON_CREDOR, CON_OBS, CON_STATUS, CON_LOJA, FORFAN "
        "FROM CONTAS INNER JOIN FORNECEDORES ON FORCOD = CON_CREDOR WHERE ";
    const std::vector<std::string> consultas {
        colunas + "CON_STATUS = 'N' AND FORFAN LIKE 'ALVO%' ESCAPE '!' ORDER BY CON_VENC DESC, CON_ID",
        colunas + "CON_STATUS = 'S' AND FORFAN LIKE 'ALVO%' ESCAPE '!' ORDER BY CON_PAG, CON_ID"};
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        for (const std::string& q : consultas) {
            if (mysql_real_query(capi(), q.data(), q.size()) != 0)
                throw core::Erro(QString::fromUtf8(mysql_error(capi())));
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

void apagaMensais()
{
    cx().executa(QStringLiteral("DELETE FROM CONTAS WHERE CON_MES = '07/20'"));
}

// The month's bills of the plan as the window makes them.
void MensaisDoPlano(benchmark::State& st)
{
    const QDateTime agora(QDate(2020, 7, 1), QTime(8, 0));
    int criadas = 0;
    for (auto _ : st) {
        st.PauseTiming();
        apagaMensais();
        st.ResumeTiming();
        criadas = finance::payables::GeraContasMensais(cx(), QStringLiteral("07/20"), QStringLiteral("1"), agora).criadas;
    }
    st.counters["contas"] = double(criadas);
    apagaMensais();
}

// The existence select and the same rows in one insert through the C API.
void PisoMensais(benchmark::State& st)
{
    std::string insere = "INSERT INTO CONTAS (CON_MES, CON_LOJA, CON_VENC, CON_DESC, CON_OBS, CON_CREDOR, CON_STATUS, "
                         "CON_LOG, CON_DOCT, CON_VALOR, CON_VARPAC) VALUES ";
    for (int i = 1; i <= kPlano; ++i) {
        const std::string n = std::to_string(i);
        insere += (i > 1 ? "," : "") + ("('07/20','" + std::to_string(1 + i % 2) + "','2020-07-"
                                        + (1 + i % 31 < 10 ? "0" : "") + std::to_string(1 + i % 31) + "','" + n
                                        + " - DESPESA FIXA " + n + "','OBS " + n + "'," + std::to_string(1 + i % kFornecedores)
                                        + ",'N','CAD. MENS. " + n + "   1 01/07/20 08:00:00','Mensal','150.25','150.25')");
    }
    const std::string existe =
        "SELECT DISTINCT ABS(LEFT(CON_DESC, 4)) FROM CONTAS WHERE CON_MES = '07/20' AND CON_DOCT = 'Mensal'";
    for (auto _ : st) {
        st.PauseTiming();
        apagaMensais();
        st.ResumeTiming();
        executaCapi("START TRANSACTION");
        executaCapi(existe);
        mysql_free_result(mysql_store_result(capi()));
        executaCapi(insere);
        executaCapi("COMMIT");
    }
    apagaMensais();
}

// The forecast's plan: the first 50 entries of the monthly bills' plan (the
// monthly case runs before). Idempotent, as every forecast case calls it.
void planoDaPrevisao()
{
    cx().executa(QStringLiteral("DELETE FROM CAD_CONTAS WHERE PCM_COD > ?"), {kPlanoPrevisao});
    cx().executa(QStringLiteral("DELETE FROM CONTAS_TMP"));
}

finance::payables::FiltroPrevisao filtroPrevisao()
{
    finance::payables::FiltroPrevisao f;
    f.inicio = QDate(2020, 3, 1);
    f.fim = QDate(2020, 5, 31);
    f.mes = QStringLiteral("03/20");
    return f;
}

// The forecast's rows as the data path makes them.
void PrevisaoPrepara(benchmark::State& st)
{
    planoDaPrevisao();
    const finance::payables::FiltroPrevisao f = filtroPrevisao();
    for (auto _ : st) {
        st.PauseTiming();
        cx().executa(QStringLiteral("DELETE FROM CONTAS_TMP"));
        st.ResumeTiming();
        finance::payables::PreparaPrevisao(cx(), f, QStringLiteral("BENCH"));
    }
    st.counters["linhas"] =
        double(cx().consulta(QStringLiteral("SELECT COUNT(*) FROM CONTAS_TMP")).campo(0).toLongLong());
}

// The forecast as the window runs it ("Imprimir/Contas a Pagar"): the rows
// made, read back into the grid, the total.
void PrevisaoNaJanela(benchmark::State& st)
{
    planoDaPrevisao();
    finance::payables::FrmContas form;
    form.findChild<core::MascaraEdit*>(QStringLiteral("MskIniplan"))->setText(QStringLiteral("01/03/2020"));
    form.findChild<core::MascaraEdit*>(QStringLiteral("MskFimPlan"))->setText(QStringLiteral("31/05/2020"));
    form.findChild<QComboBox*>(QStringLiteral("CMBEMPRESAS2"))->setEditText(QString());
    auto* botao = form.findChild<QPushButton*>(QStringLiteral("SkinButton2"));
    auto* mes = form.findChild<core::MascaraEdit*>(QStringLiteral("MskMes"));
    for (auto _ : st) {
        st.PauseTiming();
        cx().executa(QStringLiteral("DELETE FROM CONTAS_TMP"));
        mes->setText(QStringLiteral("03/20"));
        st.ResumeTiming();
        botao->click();
    }
    st.counters["linhas"] = double(form.findChild<core::Grade*>(QStringLiteral("GRDPlanCon"))->Rows() - 2);
}

std::string textoCapi(const char* v, unsigned long n)
{
    std::string s(2 * n + 3, '\0');
    s[0] = '\'';
    const unsigned long k = mysql_real_escape_string(capi(), s.data() + 1, v ? v : "", v ? n : 0);
    s.resize(k + 1);
    s += '\'';
    return s;
}

std::string dinheiroCapi(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "'%.2f'", v);
    return b;
}

// The select of the forecast's bills through the C API and one insert of the
// same rows, the plan's projected rows with them, in one transaction.
void PisoPrevisao(benchmark::State& st)
{
    planoDaPrevisao();
    const std::string seleciona =
        "SELECT CON_ID, CON_DOCUMENTO, CON_VENC, CON_PAG, CON_DESC, CON_VALOR, CON_NPARCELA, CON_PARCELA, CON_OBS, "
        "CON_VARPAC, CON_DESCONTO, CON_ACRESC, CON_DOCT, CON_STATUS, CON_CREDOR FROM CONTAS INNER JOIN FORNECEDORES "
        "ON CON_CREDOR = FORCOD WHERE CON_STATUS = 'N' AND CON_VENC >= '2020-03-01' AND CON_VENC <= '2020-05-31' "
        "ORDER BY CON_VENC, CON_ID";
    // The plan's rows: one a month of March to May for each entry.
    std::string plano;
    for (int i = 1; i <= kPlanoPrevisao; ++i)
        for (int m = 3; m <= 5; ++m) {
            const int dia = std::min(1 + i % 31, m == 4 ? 30 : 31);
            char b[256];
            std::snprintf(b, sizeof b,
                          ",('BENCH',0,'','2020-%02d-%02d','0000-00-00','%3d - DESPESA FIXA %d','150.25',0,0,'OBS %d',"
                          "'150.25','Mensal','M',%d,'0.00','0.00')",
                          m, dia, i, i, i, 1 + i % kFornecedores);
            plano += b;
        }
    size_t linhas = 0;
    for (auto _ : st) {
        st.PauseTiming();
        executaCapi("DELETE FROM CONTAS_TMP");
        st.ResumeTiming();
        executaCapi("START TRANSACTION");
        executaCapi(seleciona);
        MYSQL_RES* r = mysql_store_result(capi());
        std::string insere = "INSERT INTO CONTAS_TMP (CNT_TERMINAL, CNT_COD, CNT_DOCUMENTO, CNT_VENC, CNT_PAG, CNT_DESC, "
                             "CNT_VALOR, CNT_NPARCELA, CNT_PARCELA, CNT_OBS, CNT_VARPAC, CNT_DOCT, CNT_STATUS, "
                             "CNT_CREDOR, CNT_ACRESCIMO, CNT_DESCONTO) VALUES ";
        insere.reserve(size_t(mysql_num_rows(r)) * 200 + plano.size());
        linhas = 0;
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            const unsigned long* n = mysql_fetch_lengths(r);
            const auto num = [&](int c) { return row[c] ? std::strtod(row[c], nullptr) : 0.0; };
            insere += linhas++ ? ",('BENCH'," : "('BENCH',";
            insere += std::string(row[0]) + "," + textoCapi(row[1], n[1]) + ",'" + (row[2] ? row[2] : "0000-00-00")
                      + "','" + (row[3] ? row[3] : "0000-00-00") + "'," + textoCapi(row[4], n[4]) + ","
                      + dinheiroCapi(num(5)) + "," + (row[6] ? row[6] : "0") + "," + (row[7] ? row[7] : "0") + ","
                      + textoCapi(row[8], n[8]) + "," + dinheiroCapi(num(9) - num(10) + num(11)) + ","
                      + textoCapi(row[12], n[12]) + "," + textoCapi(row[13], n[13]) + "," + (row[14] ? row[14] : "0")
                      + "," + dinheiroCapi(num(11)) + "," + dinheiroCapi(num(10)) + ")";
        }
        mysql_free_result(r);
        insere += plano;
        executaCapi(insere);
        executaCapi("COMMIT");
    }
    st.counters["linhas"] = double(linhas + 3 * kPlanoPrevisao);
}

// The cheques' print channel of the benchmark: every text kept in memory.
class CanalMemoria final : public core::CanalTexto {
public:
    struct Trabalho final : core::TrabalhoImpressao {
        explicit Trabalho(CanalMemoria& c) : canal(c) {}
        void defineFonte(const core::FonteImpressao& f) override { fonte = f; }
        void texto(int x, int y, const QString& t) override { canal.textos.append({pagina, x, y, fonte.tamanho, t}); }
        void novaPagina() override { ++pagina; }
        bool termina(QString&) override { return true; }
        CanalMemoria& canal;
        core::FonteImpressao fonte;
        int pagina = 1;
    };
    std::unique_ptr<core::TrabalhoImpressao> inicia(const QString&, const QString&, QString&) override
    {
        textos.clear();
        return std::make_unique<Trabalho>(*this);
    }
    QList<finance::payables::TextoCheque> textos;
};

// 2,000 waiting cheques and the nine positions of "cheque"; the cheques as the
// waiting list holds them.
QList<finance::payables::Cheque> criaCheques()
{
    static QList<finance::payables::Cheque> lista;
    if (!lista.isEmpty())
        return lista;
    QList<QVariantList> linhas;
    for (int i = 1; i <= kCheques; ++i) {
        const finance::payables::Cheque c {QString::number(i), QStringLiteral("FORNECEDOR %1 LTDA").arg(i),
                                           core::Decimal(qlonglong(i * 137)).formata(2), QStringLiteral("ITU"),
                                           QStringLiteral("%1/03/2019").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                           i % 3 == 0 ? QStringLiteral("30/03/2019") : QString()};
        lista.prepend(c);
        linhas.append({c.codigo, c.portador, c.valor, c.cidade, c.emissao, c.predata, QStringLiteral("N")});
    }
    core::InsereVarios(cx(), QStringLiteral("CHEQUES_IMP"),
                       {"CHQ_COD", "CHQ_PORTADOR", "CHQ_VALOR", "CHQ_CIDADE", "CHQ_EMISSAO", "CHQ_PREDATA",
                        "CHQ_IMPRESSO"},
                       linhas);
    QList<QVariantList> posicoes;
    int n = 0;
    for (const char* campo : {"VALOR", "EXTENSO1", "EXTENSO2", "PORTADOR", "CIDADE", "DIA", "MESEXTENSO", "ANO",
                              "PREDATA"})
        posicoes.append({QStringLiteral("cheque"), QString::fromLatin1(campo), QString::number(500 + 900 * n),
                         QString::number(300 * ++n)});
    core::InsereVarios(cx(), QStringLiteral("TABULACAO"), {"TABU_NOTA", "TABU_CAMPO", "TABU_COLUNA", "TABU_LINHA"},
                       posicoes);
    return lista;
}

void chequesAguardando() { cx().executa(QStringLiteral("UPDATE CHEQUES_IMP SET CHQ_IMPRESSO = 'N'")); }

// The print run of the cheque window once the printer is chosen.
void ImprimeCheques(benchmark::State& st)
{
    const QList<finance::payables::Cheque> listados = criaCheques();
    CanalMemoria canal;
    core::instalaCanalTexto(&canal);
    for (auto _ : st) {
        st.PauseTiming();
        chequesAguardando();
        st.ResumeTiming();
        const QList<finance::payables::Cheque> cheques = finance::payables::ReservaCheques(cx(), listados);
        const QList<finance::payables::TextoCheque> textos = finance::payables::TextosDosCheques(
            cheques, finance::payables::PosicoesDoCheque(cx()), [](const QString&) {});
        QString erro;
        if (!finance::payables::ImprimeTextosCheques(QStringLiteral("BENCH"), textos, erro))
            throw core::Erro(erro);
    }
    core::instalaCanalTexto(nullptr);
    st.counters["textos"] = double(canal.textos.size());
    st.counters["folhas"] = double(canal.textos.isEmpty() ? 0 : canal.textos.last().pagina);
}

// The claim as one update through the C API.
void PisoCheques(benchmark::State& st)
{
    const QList<finance::payables::Cheque> listados = criaCheques();
    std::string atualiza = "UPDATE cheques_imp SET chq_impresso = 'S' WHERE chq_impresso = 'N' AND chq_cod IN (";
    for (qsizetype i = 0; i < listados.size(); ++i)
        atualiza += (i ? ",'" : "'") + listados[i].codigo.toStdString() + "'";
    atualiza += ")";
    for (auto _ : st) {
        st.PauseTiming();
        chequesAguardando();
        st.ResumeTiming();
        executaCapi(atualiza);
    }
    st.counters["cheques"] = double(mysql_affected_rows(capi()));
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    schema::instalaLarguras();
    benchmark::RegisterBenchmark("MesNaJanela", &MesNaJanela)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MesConsultas", &MesConsultas)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoMes", &PisoMes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PesquisaNaJanela", &PesquisaNaJanela)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoPesquisa", &PisoPesquisa)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MensaisDoPlano", &MensaisDoPlano)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoMensais", &PisoMensais)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PrevisaoPrepara", &PrevisaoPrepara)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PrevisaoNaJanela", &PrevisaoNaJanela)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoPrevisao", &PisoPrevisao)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ImprimeCheques", &ImprimeCheques)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoCheques", &PisoCheques)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaLancamento", &GravaLancamento)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoGravaLancamento", &PisoGravaLancamento)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_pagar", [&] {
        criaDados();
        criaMes();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"MesNaJanela", "PisoMes", 3.0},
                                          {"MesConsultas", "PisoMes", 0},
                                          {"PesquisaNaJanela", "PisoPesquisa", 3.0},
                                          {"MensaisDoPlano", "PisoMensais", 3.0},
                                          {"PrevisaoPrepara", "PisoPrevisao", 3.0},
                                          {"PrevisaoNaJanela", "PisoPrevisao", 3.0},
                                          {"ImprimeCheques", "PisoCheques", 3.0},
                                          {"GravaLancamento", "PisoGravaLancamento", 2.0}});
    }, false);
}
