// The stock entry's crash copy of 500 lines: one write as the window does it
// (the terminal's rows deleted and the copy inserted by one multi-row insert,
// in one transaction) and its reading back; beside them the same rows as one
// multi-row insert through the MariaDB C API (the floor: at most 2× it) and
// the same rows one statement per line with no transaction (the window's
// write should take at most a tenth of it).
//
// Also the history search over 10,000 operations of 5 items, as the window
// runs it, beside the same query through the C API (at most 2.5× it); the
// save of an entry of 500 items (header, each product read with a locking
// read and updated, the items in one insert, the imported-note look-up, the
// crash copy deleted, in one transaction) beside the same statements through
// the C API in one transaction (at most 2× it); and the production report of
// 35,000 products without an operation range (30,000 lines) beside the same
// statement through the C API (at most 2.5× it).
//
// Needs a server: bench/com-servidor.sh bench_acerto starts a private one.
// Makes its own database with the declared table and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "stock/acertoestoque.h"
#include "stock/gravaacerto.h"
#include "stock/historico.h"
#include "stock/relatoriosacerto.h"
#include "core/insertupdate.h"

#include <QCoreApplication>
#include <QDateTime>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

// Times four stock operations (crash copy, history search, entry save, production report) through
// the stock functions and, beside them, the same work through a plain C API connection. main
// registers the benchmarks, executaComBanco opens a fresh database on the general connection, and
// the lambda given to it creates the tables, fills them and only then runs the timings. cx() and
// capi() are two connections to that one database, so both sides see the same rows. The fixtures
// keep apart by product prefix, operation number and date. The save benchmarks add operations as
// they run, so the order of registration matters to the row counts checked in the searches.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Shared by copia() and by both hand-written baselines, so the three writes handle the same number
// of rows.
constexpr int kLinhas = 500;
// Key of the crash copy. The writes replace the rows under this name, and the entry saved by the
// save benchmarks carries it too, so that the save has a copy to delete.
const QString TERMINAL = QStringLiteral("caixa-01");

// The tables come out in the order of the declarations, not of the name list. A listed name with
// no declaration is passed over without a message, and shows up only when a later statement needs
// the table.
void criaTabela()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* nome : {"ACERTO_ESTOQUE_TEMP", "REQUISICAO", "ITEM_REQUISICAO", "PRODUTOS", "FORNECEDORES",
                                 "CONTAS_APAGAR", "CONTAS", "CONTAS_INTERMED", "PACOTE", "IMPORTA_NFE"})
            if (t.nome.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
}

// The screen's rows: the header, then every item column, as the window gives them.
const QList<QStringList>& copia()
{
    // Built once, by the first caller, and handed out by reference afterwards, so later iterations
    // spend no time making text.
    static const QList<QStringList> linhas = [] {
        QList<QStringList> l;
        for (int i = 1; i <= kLinhas; ++i) {
            // The header part has 4 + 6 + 14 = 24 values. They must stay in step, in count and
            // order, with stock::ColunasCabecalhoCopia(), because colunas() puts those names
            // before the item columns and the baselines pair names and values by position.
            QStringList linha {QStringLiteral("ENTREGA PARCIAL"), QStringLiteral("5"), QStringLiteral("123"),
                               QStringLiteral("10/03/2019")};
            for (int f = 0; f < 6; ++f)
                linha << QStringLiteral("0");
            for (int t = 0; t < 14; ++t)
                linha << QStringLiteral("1.234,56");
            // One value per item column: the first six letters of its name and the row number, so
            // a column ABCDEFGH gives "ABCDEF 12" in row 12. Following ColunasItemCopia() keeps
            // the row as wide as the column list when a column is added.
            for (const stock::ColunaCopia& c : stock::ColunasItemCopia())
                linha << QStringLiteral("%1 %2").arg(QString::fromLatin1(c.coluna).left(6)).arg(i);
            l.append(linha);
        }
        return l;
    }();
    return linhas;
}

// Order of the names: terminal, row number, header columns, item columns. The baselines put
// TERMINAL and i + 1 before each row of copia() to match it.
QStringList colunas()
{
    QStringList c {QStringLiteral("TERMINAL_TEMP"), QStringLiteral("ITEM_TEMP")};
    c << stock::ColunasCabecalhoCopia();
    for (const stock::ColunaCopia& i : stock::ColunasItemCopia())
        c << QString::fromLatin1(i.coluna);
    return c;
}

void GravaCopia500(benchmark::State& st)
{
    for (auto _ : st)
        stock::GravaCopiaAcerto(TERMINAL, copia());
}

void RestauraCopia500(benchmark::State& st)
{
    // Writes the copy outside the timed loop, so the reading has its 500 rows even when a filter
    // selects this benchmark alone.
    stock::GravaCopiaAcerto(TERMINAL, copia());
    for (auto _ : st) {
        core::Registros r = stock::LeCopiaAcerto(TERMINAL);
        int campos = 0;
        // Reads every item column of every record and adds up the lengths, so that the time
        // includes getting each field as text and not only running the query.
        for (; !r.eof(); r.proximo())
            for (const stock::ColunaCopia& c : stock::ColunasItemCopia())
                campos += int(r.texto(QString::fromLatin1(c.coluna)).size());
        benchmark::DoNotOptimize(campos);
    }
}

MYSQL* capi()
{
    // Opened on the first call and kept for the rest of the run. The database name comes from the
    // general connection, which must therefore be open before anything here calls capi().
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

std::string escapa(const QString& t)
{
    // The client library asks for room for two bytes per input byte plus a terminator, since each
    // byte may need an escape. The return value is the length really written, to which the string
    // is then cut: O'X has 3 bytes, gets a buffer of 7 and ends with 4, before the outer quotes
    // are added.
    const QByteArray b = t.toUtf8();
    std::string s(size_t(b.size()) * 2 + 1, '\0');
    s.resize(mysql_real_escape_string(capi(), s.data(), b.constData(), b.size()));
    return '\'' + s + '\'';
}

// Turns a server error into core::Erro, which executaComBanco catches to print the text and return
// 1. A statement that gives rows leaves its result pending: the caller has to store and free it
// before the next call, or the client library refuses that one as out of sequence.
void executaCapi(const std::string& sql)
{
    if (mysql_real_query(capi(), sql.data(), sql.size()))
        throw core::Erro(QString::fromUtf8(mysql_error(capi())));
}

// The floor: the same delete and the same rows as one multi-row insert, in one transaction.
void GravaCopiaCapi500(benchmark::State& st)
{
    // Both statements are put together before the loop, so an iteration pays only for sending and
    // running them.
    std::string insere = "INSERT INTO ACERTO_ESTOQUE_TEMP (" + colunas().join(u',').toStdString() + ") VALUES ";
    for (int i = 0; i < kLinhas; ++i) {
        insere += i ? ",(" : "(";
        // Row numbers start at 1 in the table while copia() is indexed from 0.
        insere += escapa(TERMINAL) + ',' + escapa(QString::number(i + 1));
        for (const QString& v : copia()[i])
            insere += ',' + escapa(v);
        insere += ')';
    }
    const std::string apaga = "DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = " + escapa(TERMINAL);
    for (auto _ : st) {
        // With the transaction, the delete and the 500 rows share one commit, and no other
        // connection sees the terminal without its copy in between.
        executaCapi("START TRANSACTION");
        executaCapi(apaga);
        executaCapi(insere);
        executaCapi("COMMIT");
    }
}

// A statement per line, no transaction.
void GravaCopiaLinhaALinha500(benchmark::State& st)
{
    const QStringList c = colunas();
    // One mark is fixed in the text and the others come from the repetition: three columns give
    // "?" followed by ",?,?".
    const QString insere = QStringLiteral("INSERT INTO ACERTO_ESTOQUE_TEMP (%1) VALUES (?%2)")
                               .arg(c.join(u','), QStringLiteral(",?").repeated(c.size() - 1));
    // An iteration sends 501 statements, one delete and 500 inserts, against the single insert of
    // the other two writes.
    for (auto _ : st) {
        cx().executa(QStringLiteral("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?"), {TERMINAL});
        for (int i = 0; i < kLinhas; ++i) {
            // The values follow the order of colunas(): terminal, row number, then the row as it
            // stands in copia().
            QVariantList v {TERMINAL, QString::number(i + 1)};
            for (const QString& t : copia()[i])
                v << t;
            cx().executa(insere, v);
        }
    }
}


// Must be a multiple of 1000, because criaHistorico() writes whole blocks. The two searches also
// demand exactly this number of rows.
constexpr int kOperacoes = 10000;
constexpr int kItensPorOperacao = 5;

// 10,000 operations of 5 items over 50 products and 20 suppliers, one a minute
// from 2024-01-01, written in blocks of multi-row inserts.
void criaHistorico()
{
    QString produtos;
    // QString::arg replaces every occurrence of the lowest marker left, so the one p fills both
    // code and name: 'P7','PRODUTO 7'. The separator is empty for the first row only.
    for (int p = 1; p <= 50; ++p)
        produtos += QStringLiteral("%1('P%2','PRODUTO %2',10,'A')").arg(p > 1 ? "," : "").arg(p);
    executaCapi("INSERT INTO PRODUTOS (PROD_CODIGO,PROD_NOME,PROD_ESTOQUE,PROD_STATUS) VALUES " + produtos.toStdString());
    QString fornecedores;
    for (int f = 1; f <= 20; ++f)
        fornecedores += QStringLiteral("%1(%2,'FORNECEDOR %2')").arg(f > 1 ? "," : "").arg(f);
    executaCapi("INSERT INTO FORNECEDORES (FORCOD,FORNOM) VALUES " + fornecedores.toStdString());
    // Each round sends 1000 headers and 5000 items as two statements, ten rounds in all, which
    // bounds the size of a statement.
    for (int bloco = 0; bloco < kOperacoes; bloco += 1000) {
        std::string cab = "INSERT INTO REQUISICAO (REQ_ID,REQ_DATA,REQ_OPER,REQ_STATUS,REQ_CHAVE_NFE) VALUES ";
        std::string itens = "INSERT INTO ITEM_REQUISICAO (ITR_COD,ITR_ITEM,ITR_PROD,ITR_FLAG,ITR_QTD,ITR_CUSTO,"
                            "ITR_FORN,ITR_NOTA,ITR_STATUS) VALUES ";
        for (int i = bloco; i < bloco + 1000; ++i) {
            const int id = i + 1;
            // Row i lies i minutes after the start: i = 1440 is 2024-01-02 00:00:00, and the last,
            // i = 9999, is 2024-01-07 22:39:00. All dates differ, so the order by date has no ties
            // among these rows.
            const QString data = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(60LL * i).toString("yyyy-MM-dd hh:mm:ss");
            cab += (i > bloco ? ",(" : "(") + std::to_string(id) + ",'" + data.toStdString() + "',1,'S','CHAVE"
                + std::to_string(id) + "')";
            // The remainder keeps products within P1 to P50: operation 1, item 1 gives (7 + 1) %
            // 50 + 1 = 9, so P9. The five items of an operation get five different products.
            // Suppliers run from 1 to 20 in the same way, operation 20 having supplier 1. A code
            // outside those ranges would lose its line in the baseline's join with PRODUTOS.
            for (int n = 1; n <= kItensPorOperacao; ++n)
                itens += std::string(i > bloco || n > 1 ? ",(" : "(") + std::to_string(id) + "," + std::to_string(n)
                    + ",'P" + std::to_string((id * 7 + n) % 50 + 1) + "','+'," + std::to_string(n) + ",2.5,"
                    + std::to_string(id % 20 + 1) + ",'" + std::to_string(id) + "','S')";
        }
        executaCapi(cab);
        executaCapi(itens);
    }
}

stock::FiltrosHistorico filtrosDoBench()
{
    stock::FiltrosHistorico f;
    // The range takes in all of the 2024 operations and ends before the 2035 productions, which is
    // what makes kOperacoes the expected count.
    f.requisicaoDe = QStringLiteral("01/01/2020");
    f.requisicaoAte = QStringLiteral("31/12/2030");
    return f;
}

void PesquisaHistorico10000(benchmark::State& st)
{
    const stock::FiltrosHistorico f = filtrosDoBench();
    for (auto _ : st) {
        const QList<stock::OperacaoHistorico> l = stock::PesquisaOperacoes(f);
        // Stops the whole run if the search returns another number of operations, since a time for
        // fewer or more rows could not be compared with the baseline.
        if (l.size() != kOperacoes)
            throw core::Erro(QStringLiteral("pesquisa: %1 linhas").arg(l.size()));
        benchmark::DoNotOptimize(l);
    }
}

// The floor: the same query, values inline, every row fetched.
void PesquisaHistoricoCapi10000(benchmark::State& st)
{
    // Groups the items per operation first and joins the supplier afterwards, so there is one
    // supplier look-up per operation, and the left join keeps an operation whose supplier is not
    // found. The upper limit is the first instant after the range: "< '2031-01-01'" includes all
    // of 31/12/2030 whatever the time of day. It has to stay equal to the range in
    // filtrosDoBench().
    const std::string sql =
        "SELECT t.codigo, t.itr_nota, t.REQ_CHAVE_NFE, t.Data_Hora, t.val, F.FORNOM FROM (Select REQ_ID AS codigo,"
        "MIN(ITR_NOTA) AS itr_nota,MAX(REQ_CHAVE_NFE) AS REQ_CHAVE_NFE,MIN(ITR_FORN) AS ITR_FORN,MAX(REQ_DATA) AS "
        "Data_Hora,SUM(CAST(ITR_QTD AS DECIMAL(19,3)) * CAST(ITR_CUSTO AS DECIMAL(19,4))) AS val From REQUISICAO,"
        "ITEM_REQUISICAO,PRODUTOS Where ITR_COD = REQ_ID AND PROD_CODIGO = ITR_PROD AND COALESCE(ITR_STATUS, '') <> "
        "'E' AND COALESCE(REQ_STATUS, '') <> 'E' AND REQ_DATA >= '2020-01-01' AND REQ_DATA < '2031-01-01' Group By "
        "REQ_ID) t LEFT JOIN FORNECEDORES F ON F.FORCOD = t.ITR_FORN ORDER BY t.Data_Hora DESC, t.codigo DESC";
    for (auto _ : st) {
        executaCapi(sql);
        // Brings the complete result to the client, so the loop below walks memory and the
        // transfer of all rows is part of the time.
        MYSQL_RES* r = mysql_store_result(capi());
        size_t n = 0;
        while (MYSQL_ROW row = mysql_fetch_row(r))
            n += row[0] ? 1 : 0;
        mysql_free_result(r);
        if (n != size_t(kOperacoes))
            throw core::Erro(QStringLiteral("piso: %1 linhas").arg(n));
        benchmark::DoNotOptimize(n);
    }
}

constexpr int kItensDaEntrada = 500;

// 500 products G1..G500 for the entry, each with its stock and prices.
void criaProdutosDaEntrada()
{
    // The G prefix keeps these products apart from the P products of the history and the M
    // products of the productions, so the stock changed by the saves belongs to them alone.
    std::string sql = "INSERT INTO PRODUTOS (PROD_CODIGO,PROD_NOME,PROD_ESTOQUE,PROD_PRECOVENDA,PROD_PRECOCUSTO,"
                      "PROD_NCM,PROD_STATUS) VALUES ";
    for (int p = 1; p <= kItensDaEntrada; ++p)
        sql += (p > 1 ? ",('G" : "('G") + std::to_string(p) + "','ENTRADA " + std::to_string(p)
            + "',100,15,10,'73181500','A')";
    executaCapi(sql);
}

// The entry as the window hands it to the save: 500 "+" lines of supplier 5,
// note 123, with their values and taxes.
stock::AcertoParaGravar entradaDoBench()
{
    stock::AcertoParaGravar a;
    a.status = QStringLiteral("S");
    a.operador = QStringLiteral("12");
    a.agora = QDateTime(QDate(2025, 2, 10), QTime(10, 30));
    a.terminal = TERMINAL;
    a.fornecedor = QStringLiteral("5");
    a.nota = QStringLiteral("123");
    // Agrees with the items below: 500 lines of quantity 1,00 at 12,50 are 6.250,00.
    a.vProd = a.totalNota = QStringLiteral("6.250,00");
    a.natOper = QStringLiteral("COMPRA PARA COMERCIALIZACAO");
    a.obs = QStringLiteral("ENTREGA");
    // Each item is a set of label and text pairs, with numbers and dates in Brazilian notation.
    // The "+" direction goes under an empty label. The baseline repeats these values already
    // converted, for example '12.5000' and '2025-02-05', so a change here has to be made there
    // too.
    for (int i = 1; i <= kItensDaEntrada; ++i)
        a.itens.append({{QStringLiteral("cod."), QStringLiteral("G%1").arg(i)},
                        {QString(), QStringLiteral("+")},
                        {QStringLiteral("qtde"), QStringLiteral("1,00")},
                        {QStringLiteral("custo $"), QStringLiteral("12,5000")},
                        {QStringLiteral("venda $"), QStringLiteral("18,75")},
                        {QStringLiteral("lote $"), QStringLiteral("12,50")},
                        {QStringLiteral("ncm"), QStringLiteral("73181500")},
                        {QStringLiteral("un"), QStringLiteral("UN")},
                        {QStringLiteral("forn."), QStringLiteral("5")},
                        {QStringLiteral("n° nota"), QStringLiteral("123")},
                        {QStringLiteral("dt emissão"), QStringLiteral("05/02/2025")},
                        {QStringLiteral("cst"), QStringLiteral("00")},
                        {QStringLiteral("cst saida"), QStringLiteral("00")},
                        {QStringLiteral("aliquota"), QStringLiteral("18")},
                        {QStringLiteral("cfop orig."), QStringLiteral("5102")},
                        {QStringLiteral("cfop ent."), QStringLiteral("1102")},
                        {QStringLiteral("cfop sai."), QStringLiteral("5102")},
                        {QStringLiteral("r$ icms"), QStringLiteral("2,25")},
                        {QStringLiteral("aliq. icms"), QStringLiteral("18,00")},
                        {QStringLiteral("b.c. icms"), QStringLiteral("12,50")}});
    return a;
}

void GravaAcerto500(benchmark::State& st)
{
    // The same entry is saved in every iteration, and it is built before the loop so that its 500
    // items of text are not timed.
    const stock::AcertoParaGravar a = entradaDoBench();
    for (auto _ : st) {
        const stock::AcertoGravado g = stock::GravaAcerto(a);
        benchmark::DoNotOptimize(g);
    }
}

// The floor: the same statements, values inline, in one transaction.
void GravaAcertoCapi500(benchmark::State& st)
{
    const stock::AcertoParaGravar a = entradaDoBench();
    // Name of the server lock that guards the choice of the next operation number.
    const std::string q = escapa(QStringLiteral("kv_cod_REQUISICAO"));
    for (auto _ : st) {
        executaCapi("START TRANSACTION");
        // Waits up to 30 seconds for the lock. A named lock belongs to the connection and not to
        // the transaction, so the COMMIT below leaves it held.
        executaCapi("SELECT GET_LOCK(" + q + ", 30)");
        mysql_free_result(mysql_store_result(capi()));
        executaCapi("SELECT FORFAN FROM FORNECEDORES WHERE FORCOD = 5");
        mysql_free_result(mysql_store_result(capi()));
        // The new number is one above the highest found in the three tables. MAX over no rows
        // gives NULL, which is skipped, so with all three empty the number is 1. With the
        // productions in place the highest is at least 106999, and the first number is 107000 or
        // more. The pattern leaves out texts that are not all digits before they are cast.
        long long maior = 0;
        for (const char* sql : {"SELECT MAX(REQ_ID) FROM REQUISICAO FOR UPDATE",
                                "SELECT MAX(CAST(CON_REQUISICAO AS UNSIGNED)) FROM CONTAS WHERE CON_REQUISICAO "
                                "REGEXP '^[0-9]+$' FOR UPDATE",
                                "SELECT MAX(CAST(CPAG_REQ AS UNSIGNED)) FROM CONTAS_APAGAR WHERE CPAG_REQ REGEXP "
                                "'^[0-9]+$' FOR UPDATE"}) {
            executaCapi(sql);
            MYSQL_RES* r = mysql_store_result(capi());
            if (MYSQL_ROW row = mysql_fetch_row(r); row && row[0])
                maior = std::max(maior, std::stoll(row[0]));
            mysql_free_result(r);
        }
        const std::string id = std::to_string(maior + 1);
        executaCapi("INSERT INTO REQUISICAO (REQ_STATUS, REQ_ID, REQ_OPER, REQ_vProd, REQ_DATA, REQ_IPI, REQ_FRETE, "
                    "REQ_SEGURO, REQ_DESCONTO, REQ_MOTIVO, REQ_DESPESAS, REQ_ICMS_ST, REQ_TOTAL_NOTA, "
                    "REQ_TIPOPAGAMENTO, REQ_BONIFICACAO, REQ_PRODUCAO, REQ_PERDA, REQ_NAO_ALTERA, REQ_ALTERA_EST, "
                    "REQ_DESPESA_INTERNA, REQ_CHAVE_NFE, REQ_NATOPER, REQ_vICMS, REQ_vBCICMS, REQ_vBCICMSST, "
                    "REQ_vPIS, REQ_vCOFINS, REQ_OBS, REQ_TOT_BONIFIC) VALUES ('S'," + id
                    + ",12,'6250.00','2025-02-10 10:30:00','0.00','0.00','0.00','0.00','','0.00','0.00','6250.00','',"
                      "'N','N','N','N','N','N','','COMPRA PARA COMERCIALIZACAO','0.00','0.00','0.00','0.00','0.00',"
                      "'ENTREGA','0.00')");
        // Only the beginning of the insert is fixed. The rows are added in the loop because each
        // holds the stock its product had before the update, so this text is built within the
        // timed part.
        std::string itens = "INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_PROD, ITR_NUMLOTE, ITR_DTVALIDADELOTE, ITR_ITEM, "
                            "ITR_ESTANT, ITR_FLAG, ITR_BONIFIC, ITR_CUSTO, ITR_TOTALPROD, ITR_VENDA, ITR_QTD, ITR_FORN, "
                            "ITR_NCM, ITR_PROD_CST, ITR_PROD_CST_SAI, ITR_PROD_ALIQUOTA, ITR_NOTA, ITR_EMISSNOTA, "
                            "ITR_FRETE, ITR_SEGURO, ITR_DESCONTO, ITR_DESPESAS, ITR_ICMSpRedBC, ITR_ICMS_ST, ITR_IPI, "
                            "ITR_vICMS, ITR_pICMS, ITR_vBCICMS, ITR_vBCICMSST, ITR_pICMSST, ITR_vPIS, ITR_vBCPIS, "
                            "ITR_pPIS, ITR_vBCCOFINS, ITR_vCOFINS, ITR_pCOFINS, ITR_BONIFICACAO, ITR_CFOP_ORIG, "
                            "ITR_CFOP_ENT, ITR_CFOP_SAI, ITR_ALT_VAL_PROD) VALUES ";
        for (int i = 1; i <= kItensDaEntrada; ++i) {
            const std::string codigo = "'G" + std::to_string(i) + "'";
            // The locking read keeps the row from changing between here and the update, so the
            // stock noted in the item is the one the update adds to.
            executaCapi("SELECT PROD_ESTOQUE, PROD_PRECOVENDA FROM PRODUTOS WHERE PROD_CODIGO = " + codigo
                        + " FOR UPDATE");
            MYSQL_RES* r = mysql_store_result(capi());
            const MYSQL_ROW row = mysql_fetch_row(r);
            // Copied before the result is freed, as row points into it. A missing product or a
            // NULL stock counts as "0".
            const std::string antes = row && row[0] ? row[0] : "0";
            mysql_free_result(r);
            // Adds to the stored stock instead of setting it, so the stock grows with every
            // iteration: a product at 100 is noted as 100 and left at 101, and the next save notes
            // 101.
            executaCapi("UPDATE PRODUTOS SET PROD_STATUS = 'S', PROD_FORNECEDORES = '', PROD_ESTOQUE = PROD_ESTOQUE "
                        "+ '1.00', PROD_NCM = '73181500', PROD_PRECOCUSTO = '12.50', PROD_PRECOVENDA = '18.75', "
                        "PRODDTALT = '2025-02-10', PROD_UNIDADE = 'UN' WHERE PROD_CODIGO = " + codigo);
            itens += (i > 1 ? ",(" : "(") + id + "," + codigo + ",'0','0000-00-00'," + std::to_string(i) + ",'" + antes
                + "','+','0.0000','12.5000','12.5000','18.7500','1.00',5,'73181500','00','00','18','123',"
                  "'2025-02-05','0.00','0.00','0.00','0.00','0.00','0.00','0.00','2.25','18.00','12.50','0.00',"
                  "'0.00','0.00','0.00','0.00','0.00','0.00','0.00','','5102','1102','5102','S')";
        }
        executaCapi(itens);
        // Compares the two tax numbers as numbers, after taking dots, dashes, slashes, underscores
        // and spaces out of the supplier's, so punctuation and leading zeros make no difference.
        executaCapi("SELECT I.INFE_emitCNPJ FROM IMPORTA_NFE I, FORNECEDORES F WHERE I.INFE_idenNF = 123 AND F.FORCOD "
                    "= 5 AND I.INFE_import = 'N' AND CAST(I.INFE_emitCNPJ AS DECIMAL(20,0)) = CAST(REPLACE(REPLACE("
                    "REPLACE(REPLACE(REPLACE(F.FORCNPJ, '.', ''), '-', ''), '/', ''), '_', ''), ' ', '') AS "
                    "DECIMAL(20,0)) LIMIT 1");
        mysql_free_result(mysql_store_result(capi()));
        executaCapi("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = " + escapa(TERMINAL));
        executaCapi("COMMIT");
        // Released only after the commit, so whoever gets the lock next already finds this
        // operation's number in the table.
        executaCapi("SELECT RELEASE_LOCK(" + q + ")");
        mysql_free_result(mysql_store_result(capi()));
    }
}

// 7000 × 5 gives 35,000 products, which has to stay above stock::LIMITE_LINHAS_MOTIVO for the
// report to reach its limit. It must also be a multiple of 1000 for the blocks of criaProducao().
constexpr int kOperacoesProducao = 7000;

// 7,000 productions of 5 items, each item a product of its own in one of 12
// sectors, one a minute from 2035-01-01 (after the history search's range).
void criaProducao()
{
    for (int bloco = 0; bloco < kOperacoesProducao; bloco += 1000) {
        std::string produtos = "INSERT INTO PRODUTOS (PROD_CODIGO,PROD_NOME,PROD_UNIDADE,PROD_SETOR,PROD_STATUS) VALUES ";
        std::string cab = "INSERT INTO REQUISICAO (REQ_ID,REQ_DATA,REQ_OPER,REQ_STATUS,REQ_PRODUCAO) VALUES ";
        std::string itens = "INSERT INTO ITEM_REQUISICAO (ITR_COD,ITR_ITEM,ITR_PROD,ITR_FLAG,ITR_QTD,ITR_CUSTO,"
                            "ITR_VENDA,ITR_FORN,ITR_STATUS) VALUES ";
        for (int i = bloco; i < bloco + 1000; ++i) {
            // Numbers 100000 to 106999, clear of the 1 to 10000 used by the history.
            const int id = 100000 + i;
            const QString data = QDateTime(QDate(2035, 1, 1), QTime(0, 0)).addSecs(60LL * i).toString("yyyy-MM-dd hh:mm:ss");
            cab += (i > bloco ? ",(" : "(") + std::to_string(id) + ",'" + data.toStdString() + "',1,'S','S')";
            for (int n = 1; n <= kItensPorOperacao; ++n) {
                // Each item gets a code of its own: i = 0 gives M1 to M5, i = 1 starts at M6, and
                // the last is M35000. Repeated codes would merge in the grouping by product and
                // lower the number of lines.
                const std::string codigo = "'M" + std::to_string(i * kItensPorOperacao + n) + "'";
                // Products and items have five rows per operation, so the row without a comma is
                // the first item of the first operation, not the first item of each.
                const bool primeiro = i == bloco && n == 1;
                produtos += std::string(primeiro ? "(" : ",(") + codigo + ",'PRODUZIDO " + std::to_string(n) + "','"
                    + (n % 2 ? "KG" : "UN") + "','SETOR " + std::to_string(i % 12) + "','A')";
                itens += std::string(primeiro ? "(" : ",(") + std::to_string(id) + "," + std::to_string(n) + ","
                    + codigo + ",'+'," + std::to_string(n) + ".5,1.25,2.5,0,'S')";
            }
        }
        executaCapi(produtos);
        executaCapi(cab);
        executaCapi(itens);
    }
}

void RelatorioProducao30000(benchmark::State& st)
{
    for (auto _ : st) {
        const stock::ConsultaMotivo c =
            stock::ConsultaRelatorioMotivo({}, true, stock::AgrupamentoMotivo::Produto, {});
        // The report has to stop exactly at its limit. Fewer lines would mean that the fixture no
        // longer fills it.
        if (c.linhas.quantidade() != stock::LIMITE_LINHAS_MOTIVO)
            throw core::Erro(QStringLiteral("produção: %1 linhas").arg(c.linhas.quantidade()));
        benchmark::DoNotOptimize(c);
    }
}

// The floor: the statement the report ran (it has no values), every row fetched.
void RelatorioProducaoCapi30000(benchmark::State& st)
{
    // Run for its side effect: it leaves its statement in core::ULTIMO_SELECT(), which is read at
    // once, before another query through core can take its place. The baseline thus follows the
    // report when its SQL changes.
    stock::ConsultaRelatorioMotivo({}, true, stock::AgrupamentoMotivo::Produto, {});
    const std::string sql = core::ULTIMO_SELECT().toStdString();
    // The text is sent as it is, with nothing bound to it, so a statement with parameter marks
    // could not run here.
    if (sql.find('?') != std::string::npos)
        throw core::Erro(QStringLiteral("piso: a instrução tem valores"));
    for (auto _ : st) {
        executaCapi(sql);
        MYSQL_RES* r = mysql_store_result(capi());
        size_t n = 0;
        while (MYSQL_ROW row = mysql_fetch_row(r))
            n += row[1] ? 1 : 0;
        mysql_free_result(r);
        if (n != size_t(stock::LIMITE_LINHAS_MOTIVO))
            throw core::Erro(QStringLiteral("piso: %1 linhas").arg(n));
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark library's own options out of the command line, and so comes before
    // anything is run.
    benchmark::Initialize(&argc, argv);
    // The names given here are the keys by which the table of ratios below finds the times, so
    // renaming one means changing both places.
    benchmark::RegisterBenchmark("GravaCopia500", &GravaCopia500)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RestauraCopia500", &RestauraCopia500)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaCapi500", &GravaCopiaCapi500)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaLinhaALinha500", &GravaCopiaLinhaALinha500)
        ->Unit(benchmark::kMillisecond);
    // Has to run before the save benchmarks: their operations are dated 2025-02-10, within the
    // searched range, and would push the count above kOperacoes.
    benchmark::RegisterBenchmark("PesquisaHistorico10000", &PesquisaHistorico10000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PesquisaHistoricoCapi10000", &PesquisaHistoricoCapi10000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaAcerto500", &GravaAcerto500)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaAcertoCapi500", &GravaAcertoCapi500)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RelatorioProducao30000", &RelatorioProducao30000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RelatorioProducaoCapi30000", &RelatorioProducaoCapi30000)
        ->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    // The last argument is false because the lambda runs the benchmarks itself, with the reporter
    // that collects the times. With true they would run a second time.
    return bench::executaComBanco("bench_acerto", [&] {
        // The tables come first, since the three fillers insert into them through the C API.
        criaTabela();
        criaHistorico();
        criaProdutosDaEntrada();
        criaProducao();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        // Each entry names the measured benchmark, its baseline and the highest ratio wanted: with
        // a baseline of 10 ms, a limit of 2.0 stands for 20 ms.
        bench::imprimeProporcoes(coleta, {{"GravaCopia500", "GravaCopiaCapi500", 2.0},
                                          {"GravaCopia500", "GravaCopiaLinhaALinha500", 0.1},
                                          {"PesquisaHistorico10000", "PesquisaHistoricoCapi10000", 2.5},
                                          {"GravaAcerto500", "GravaAcertoCapi500", 2.0},
                                          {"RelatorioProducao30000", "RelatorioProducaoCapi30000", 2.5}});
    }, false);
}
