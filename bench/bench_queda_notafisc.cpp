// The crash copy of the older NF-e window for a note of 300 items and 12
// installments: one write as the window does it after each change (the
// terminal's rows deleted and written again in one transaction, one insert
// command per table), against its floor: the same deletes and rows through
// the MariaDB C API, one multi-row insert per table, in one transaction. The
// window's write should take at most twice the floor.
//
// Needs a server: bench/com-servidor.sh bench_queda_notafisc starts a private
// one. Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "nfe/entry/quedanfe.h"
#include "nfe/entry/rascunhonfe.h"
#include "nfe_legacy/entry/quedanotafisc.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The setup and the window's write both go through this connection; the floor opens a handle of
// its own in capiNotaFisc().
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// With items at 10,00 each, 300 of them make the 3.000,00 of the note's totals. The floor's row
// count follows this constant, but its literal totals and the 300 in the benchmark names do not.
constexpr int kItensNotaFisc = 300;
// The installment number is also the day of its April due date, so above 30 the dates stop being
// valid; 12 of 250,00 make the 3.000,00 total.
constexpr int kParcelasNotaFisc = 12;
// Both benchmarks write under this one key, so each pass replaces the rows of the pass before and
// the tables don't grow with the number of iterations.
const QString TERMINAL_NOTAFISC = QStringLiteral("caixa-01");

void criaTabelasNotaFisc()
{
    QList<schema::Tabela> tabelas;
    // Only the crash copy's tables, taken by their common prefix, and the two lookup tables are
    // made.
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome.startsWith(QLatin1String("QUEDA_NFE"), Qt::CaseInsensitive)
            || t.nome.compare(QLatin1String("EMPRESAS"), Qt::CaseInsensitive) == 0
            || t.nome.compare(QLatin1String("TRANSPORTADORA"), Qt::CaseInsensitive) == 0)
            tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    // Name and CNPJ are the same as the issuer's in notaNotaFisc(), and the code 1 is what the
    // floor writes as QNFE_EMITENTE. The carrier below pairs with the note in the same way: RAPIDO
    // there, '5' in the floor.
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ) VALUES (1, 'PADARIA ESTRELA', "
                                "'11.222.333/0001-81')"));
    cx().executa(QStringLiteral("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'RAPIDO')"));
}

const nfe::entry::RascunhoNFe& notaNotaFisc()
{
    // Built on the first call and then shared by reference, so both benchmarks write from the same
    // note.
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
        r.natureza = QStringLiteral("VENDA DE PRODUTO(S) NO ESTADO");
        r.formaPagamento = QStringLiteral("1-À Prazo");
        r.transportadora = QStringLiteral("RAPIDO");
        r.totais.produtos = QStringLiteral("3.000,00");
        r.totais.totalNota = QStringLiteral("3.000,00");
        r.volumes = {{"1", "CAIXA", "M", "1", "10,000", "9,000"}};
        r.cupons = {QStringLiteral("001123456")};
        r.veiculos = {{"X", "ABC1234-SP"}};
        // The day is padded to two digits because the floor cuts the date by position: installment
        // 3 becomes number 42/3, due 03/04/2026.
        for (int i = 1; i <= kParcelasNotaFisc; ++i)
            r.duplicatas.append({QStringLiteral("42/%1").arg(i), QStringLiteral("%1/04/2026").arg(i, 2, 10, QChar(u'0')),
                                 QStringLiteral("250,00")});
        r.totalDuplicatas = QStringLiteral("3.000,00");
        return r;
    }();
    return n;
}

const nfe::entry::ProdutosQueda& itensNotaFisc()
{
    static const nfe::entry::ProdutosQueda p = [] {
        nfe::entry::ProdutosQueda q;
        // The columns come from the window's own grid list, so a column added there reaches both
        // benchmarks without a change here.
        for (const auto& [titulo, coluna] : nfe_legacy::entry::ColunasQuedaNotaFisc())
            q.colunas << coluna;
        for (int i = 1; i <= kItensNotaFisc; ++i) {
            QStringList l;
            // One cell per column in the order of q.colunas; the floor relies on this when it
            // reads linhas[i][c]. A column not named below gets 0,00.
            for (const QString& c : q.colunas) {
                if (c == QLatin1String("QNFEPROD_ITEM"))
                    l << QString::number(i);
                else if (c == QLatin1String("QNFEPROD_CODIGO"))
                    l << QStringLiteral("P%1").arg(i);
                else if (c == QLatin1String("QNFEPROD_DESCRICAO"))
                    l << QStringLiteral("PRODUTO DE TESTE %1").arg(i);
                else if (c == QLatin1String("QNFEPROD_UNITARIO") || c == QLatin1String("QNFEPROD_TOTAL"))
                    l << QStringLiteral("10,00");
                else if (c == QLatin1String("QNFEPROD_QTD"))
                    l << QStringLiteral("1");
                else if (c == QLatin1String("QNFEPROD_COMPOE"))
                    l << QStringLiteral("N");
                else if (c == QLatin1String("QNFEPROD_DI"))
                    l << QString();
                else
                    l << QStringLiteral("0,00");
            }
            q.linhas.append(l);
        }
        return q;
    }();
    return p;
}

// The window's write.
void GravaCopiaNotaFisc300(benchmark::State& st)
{
    for (auto _ : st)
        nfe::entry::GravaQuedaNFe(cx(), TERMINAL_NOTAFISC, notaNotaFisc(), itensNotaFisc());
}

MYSQL* capiNotaFisc()
{
    // Asks the program's connection for its current database, so the C API handle works on the
    // same tables. The first call must therefore come after that database has been made and
    // selected; later calls reuse the handle.
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// A refused statement throws, so a failed write isn't timed as a fast one. Meant for statements
// without a result set: a SELECT's rows would have to be fetched before the next command.
void executaCapiNotaFisc(const std::string& sql)
{
    if (mysql_real_query(capiNotaFisc(), sql.data(), sql.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(capiNotaFisc())));
}

std::string aspasNotaFisc(const QString& texto)
{
    const QByteArray b = texto.toUtf8();
    // Escaping can double every byte and adds a terminating zero, and the opening quote takes one
    // more place. O'X has 3 bytes, so 9 are reserved; the escaped text takes 4, the resize keeps 5
    // with the opening quote, and the closing quote makes 6. An empty text gives ''.
    std::string s(size_t(b.size()) * 2 + 3, '\0');
    s[0] = '\'';
    const unsigned long n = mysql_real_escape_string(capiNotaFisc(), s.data() + 1, b.constData(), b.size());
    s.resize(n + 1);
    s += '\'';
    return s;
}

// The floor: the seven deletes and one multi-row insert per table, the values
// escaped as they are sent, in one transaction.
void GravaCopiaCapiNotaFisc300(benchmark::State& st)
{
    // Fetched before the loop so that building the note and items isn't timed here; escaping their
    // values is.
    const nfe::entry::RascunhoNFe& n = notaNotaFisc();
    const nfe::entry::ProdutosQueda& p = itensNotaFisc();
    const std::string t = aspasNotaFisc(TERMINAL_NOTAFISC);
    for (auto _ : st) {
        executaCapiNotaFisc("START TRANSACTION");
        // Each table names its terminal column differently, hence the pairs. The first is spelled
        // std::pair so that the type of the list can be deduced. The last two tables are emptied
        // but get no rows, as this note has none for them.
        for (const auto& [tabela, coluna] :
             {std::pair {"QUEDA_NFE", "QNFE_TERMINAL"}, {"QUEDA_NFE_CUPONS", "QNFECUP_TERMINAL"},
              {"QUEDA_NFE_DUPLICATAS", "QNFEDUP_TERMINAL"}, {"QUEDA_NFE_VEICULO", "QNFEPLACA_TERMINAL"},
              {"QUEDA_NFE_PRODUTOS", "QNFEPROD_TERMINAL"}, {"QUEDA_NFE_REFERENCIAS", "QNFEREF_TERMINAL"},
              {"QUEDA_NFE_ENDERECOS", "QNFEEND_TERMINAL"}})
            executaCapiNotaFisc(std::string("DELETE FROM ") + tabela + " WHERE " + coluna + " = " + t);
        // Dates, totals, carrier and volume are literals already in the form sent: the exit date
        // and hour of the note become '2026-03-02 10:00:00'. A change to those fields in
        // notaNotaFisc() has to be repeated here.
        executaCapiNotaFisc("INSERT INTO QUEDA_NFE (QNFE_TERMINAL, QNFE_EMITENTE, QNFE_DESTINATARIO, QNFE_SERIE, "
                            "QNFE_NUMERO, QNFE_DATA_EMISSAO, QNFE_NATUREZA_OPERACAO, QNFE_DATA_SAIDA_ENTRADA, "
                            "QNFE_FORMA_PAGAMENTO, QNFE_VALOR_PRODUTOS, QNFE_TOTAL_NFE, QNFE_TRANSPORTADORA, "
                            "QNFE_QUANTIDADE_TRANSP, QNFE_ESPECIE_TRANSP, QNFE_MARCA_TRANSP, QNFE_NUMERO_TRANSP, "
                            "QNFE_PESOB_TRANSP, QNFE_PESOL_TRANSP, QNFE_TOTAL_DUPLICATA) VALUES ("
                            + t + ",'1'," + aspasNotaFisc(n.destinatarioCodigo) + "," + aspasNotaFisc(n.serie) + ","
                            + aspasNotaFisc(n.numero) + ",'2026-03-02'," + aspasNotaFisc(n.natureza)
                            + ",'2026-03-02 10:00:00'," + aspasNotaFisc(n.formaPagamento)
                            + ",3000.00,3000.00,'5','1','CAIXA','M','1','10,000','9,000',3000.00)");
        executaCapiNotaFisc("INSERT INTO QUEDA_NFE_CUPONS (QNFECUP_TERMINAL, QNFECUP_ORDEM, QNFECUP_CUPOM) VALUES (" + t
                            + ",1," + aspasNotaFisc(n.cupons.first()) + ")");
        std::string dup = "INSERT INTO QUEDA_NFE_DUPLICATAS (QNFEDUP_TERMINAL, QNFEDUP_ORDEM, QNFEDUP_NUMERO, "
                          "QNFEDUP_VENCIMENTO, QNFEDUP_VALOR) VALUES ";
        for (int i = 0; i < n.duplicatas.size(); ++i) {
            const QString& v = n.duplicatas[i].vencimento;
            // Order numbers start at 1. The due date is turned round by position: 03/04/2026 goes
            // as '2026-04-03'.
            dup += (i ? ",(" : "(") + t + ',' + std::to_string(i + 1) + ',' + aspasNotaFisc(n.duplicatas[i].numero)
                + ",'" + (v.right(4) + u'-' + v.mid(3, 2) + u'-' + v.left(2)).toStdString() + "',250.00)";
        }
        executaCapiNotaFisc(dup);
        executaCapiNotaFisc("INSERT INTO QUEDA_NFE_VEICULO (QNFEPLACA_TERMINAL, QNFEPLACA_ORDEM, QNFEPLACA_SELECAO, "
                            "QNFEPLACA_PLACA) VALUES (" + t + ",1,'X','ABC1234-SP')");
        std::string itens = "INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL,QNFEPROD_ORDEM";
        for (const QString& c : p.colunas)
            itens += ',' + c.toStdString();
        itens += ") VALUES ";
        for (int i = 0; i < p.linhas.size(); ++i) {
            itens += (i ? ",(" : "(") + t + ',' + std::to_string(i + 1);
            for (int c = 0; c < p.colunas.size(); ++c) {
                const QString& col = p.colunas[c];
                // These three go as bare numbers with a point, since an unquoted 10,00 would be
                // read as two values. The others go as quoted text, commas included, and the empty
                // QNFEPROD_DI as ''.
                if (col == QLatin1String("QNFEPROD_UNITARIO") || col == QLatin1String("QNFEPROD_TOTAL"))
                    itens += ",10.00";
                else if (col == QLatin1String("QNFEPROD_QTD"))
                    itens += ",1";
                else
                    itens += ',' + aspasNotaFisc(p.linhas[i][c]);
            }
            itens += ')';
        }
        // All items travel in one statement, whose length grows with rows and columns and must
        // stay under the server's max_allowed_packet.
        executaCapiNotaFisc(itens);
        // Inside the loop, so the cost of the commit counts in the floor too.
        executaCapiNotaFisc("COMMIT");
    }
}

} // namespace

// Registers both writes, then does the rest inside executaComBanco, where the database exists:
// tables first, then the runs, whose times gather in coleta, and last the ratio against the limit
// of 2.0. The names in the ratio list repeat the registered ones and must change together with
// them.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("GravaCopiaNotaFisc300", &GravaCopiaNotaFisc300)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaCapiNotaFisc300", &GravaCopiaCapiNotaFisc300)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_queda_notafisc", [&] {
        criaTabelasNotaFisc();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"GravaCopiaNotaFisc300", "GravaCopiaCapiNotaFisc300", 2.0}});
    }, false);
}
