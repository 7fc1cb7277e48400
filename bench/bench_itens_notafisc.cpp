// The item save of the older NF-e window for a note of 300 items, each with 2
// import declarations of 5 additions: the note's rows deleted and written
// again as the save does it (the lines' cells and tagged texts read, one
// multi-row insert per table, in one transaction), against its floor: the
// same deletes and rows through the MariaDB C API, one multi-row insert per
// table, in one transaction. The save should take at most twice the floor.
//
// Needs a server: bench/com-servidor.sh bench_itens_notafisc starts a private
// one. Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "nfe_legacy/entry/gravaitensnotafisc.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// These sizes multiply: 300 items give 300 x 2 = 600 declaration rows and 600 x 5 = 3,000 addition
// rows. Both benchmarks use them, so a change here keeps the two sides equal.
constexpr int kItensGravaNotaFisc = 300;
constexpr int kDeclaracoesGravaNotaFisc = 2;
constexpr int kAdicoesGravaNotaFisc = 5;
const QString CODIGO_GRAVA_NOTAFISC = QStringLiteral("001000000042");

// Creates just the three tables the two benchmarks write, picked out of the whole declared schema
// by name without regard to case.
void criaTabelasGravaNotaFisc()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome.compare(QLatin1String("ITEM_NFE"), Qt::CaseInsensitive) == 0
            || t.nome.compare(QLatin1String("ITEM_NFE_DI"), Qt::CaseInsensitive) == 0
            || t.nome.compare(QLatin1String("ITEM_NFE_DI_AD"), Qt::CaseInsensitive) == 0)
            tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
}

// Joins name and value pairs into tagged text, each value between an opening and a closing tag of
// its name. The lists are matched by index, so valores needs at least as many entries as nomes.
// Values go in unescaped, which lets an already tagged text be nested as a value.
QString tagsGravaNotaFisc(const QStringList& nomes, const QStringList& valores)
{
    QString t;
    for (int i = 0; i < nomes.size(); ++i)
        t += QLatin1Char('<') + nomes[i] + QLatin1Char('>') + valores[i] + QStringLiteral("</") + nomes[i]
            + QLatin1Char('>');
    return t;
}

// The item grid's captions and 300 lines as the window holds them.
const nfe_legacy::entry::LinhasItensNotaFisc& itensGravaNotaFisc()
{
    // Built once, on the first call; later iterations receive a reference to the same lines.
    static const nfe_legacy::entry::LinhasItensNotaFisc l = [] {
        nfe_legacy::entry::LinhasItensNotaFisc r;
        // Columns with an empty caption get no cell in the grid lines. The import declaration
        // caption is appended by hand after the loop.
        for (const nfe_legacy::entry::ColunaItemNotaFisc& c : nfe_legacy::entry::ColunasItemNotaFisc())
            if (!c.titulo.isEmpty())
                r.titulos << c.titulo;
        r.titulos << QStringLiteral("DECLARAÇÃO IMPORTAÇÃO");
        // Built before the declarations because it is nested in each one as the value of ADIC. All
        // declarations share these five additions, and all items share the same two declarations.
        QString adicoes;
        for (int a = 1; a <= kAdicoesGravaNotaFisc; ++a)
            adicoes += tagsGravaNotaFisc({"ITEM", "NUME", "FABR", "DESC", "DRAW"},
                                         {QString::number(a), QStringLiteral("77%1").arg(a), "FABRICANTE", "1,50",
                                          "DRAWBACK"});
        QString di;
        // Dates and amounts are in Brazilian text form, as typed. The floor sends the same values
        // already converted: 01/02/2026 as 2026-02-01 and 1.234,56 as 1234.56.
        for (int d = 1; d <= kDeclaracoesGravaNotaFisc; ++d)
            di += tagsGravaNotaFisc({"ITEM", "NUME", "DATR", "EXPO", "VIAT", "VALA", "TIPO", "UFDE", "LODE", "DATD",
                                     "UFAD", "CNPJ", "ADIC"},
                                    {QString::number(d), QStringLiteral("DI-%1").arg(d), "01/02/2026", "EXPORTADOR",
                                     "1", "1.234,56", "2", "SP", "SANTOS", "03/02/2026", "RJ", "11222333000181",
                                     adicoes});
        for (int i = 1; i <= kItensGravaNotaFisc; ++i) {
            QStringList celulas;
            // Cells are added in caption order, so the cell at an index always belongs to the
            // caption at that index. Captions not named below get the amount text, whatever their
            // column's type.
            for (const QString& t : r.titulos) {
                if (t == QLatin1String("ITEM"))
                    celulas << QString::number(i);
                else if (t == QLatin1String("CÓDIGO."))
                    celulas << QStringLiteral("P%1").arg(i);
                else if (t == QLatin1String("DESCRICAO"))
                    celulas << QStringLiteral("PARAFUSO SEXTAVADO AÇO Nº %1").arg(i);
                else if (t == QLatin1String("CST"))
                    celulas << QStringLiteral("00 - Tributada integralmente");
                else if (t == QLatin1String("DECLARAÇÃO IMPORTAÇÃO"))
                    celulas << di;
                else if (t == QLatin1String("NÃO COMPÕE TOTAL"))
                    celulas << QString();
                else
                    celulas << QStringLiteral("1.234,50");
            }
            r.linhas << celulas;
        }
        return r;
    }();
    return l;
}

// Each iteration passes the same issuer and note code, so from the second one on there are rows of
// the previous save to replace, and the tables do not grow with the number of iterations.
void GravaItensNotaFisc300(benchmark::State& st)
{
    for (auto _ : st)
        nfe_legacy::entry::GravaItensNotaFisc(cx(), QStringLiteral("1"), CODIGO_GRAVA_NOTAFISC, itensGravaNotaFisc());
}

// Opens on first use, on whichever database the general connection is in, so both sides write to
// the same tables. The floor first reaches it while escaping the note code, ahead of its timed
// loop, so connecting is not measured.
MYSQL* capiGravaNotaFisc()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// For statements that return no rows only: no result is fetched, and an unread one would make the
// next call on this connection fail. A server error becomes core::Erro.
void executaCapiGravaNotaFisc(const std::string& sql)
{
    if (mysql_real_query(capiGravaNotaFisc(), sql.data(), sql.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(capiGravaNotaFisc())));
}

// Returns the text as a quoted SQL literal, escaped for the C API connection.
std::string aspasGravaNotaFisc(const QString& texto)
{
    const QByteArray b = texto.toUtf8();
    // Escaping can double every byte and adds a terminating zero, and the opening quote takes one
    // more place. For D'A, 3 bytes, the buffer has 9: the escaped text is 4 long, the resize to 5
    // keeps it with the opening quote, and the closing quote makes 6.
    std::string s(size_t(b.size()) * 2 + 3, '\0');
    s[0] = '\'';
    const unsigned long n = mysql_real_escape_string(capiGravaNotaFisc(), s.data() + 1, b.constData(), b.size());
    s.resize(n + 1);
    s += '\'';
    return s;
}

// The floor: the three deletes and the same rows, values worked out beforehand
// and escaped as they are sent, one multi-row insert per table.
void GravaItensCapiNotaFisc300(benchmark::State& st)
{
    // The column list is written from the same collection, in the same order, that the value loop
    // walks below, so names and values stay aligned when a column is added.
    const QList<nfe_legacy::entry::ColunaItemNotaFisc>& colunas = nfe_legacy::entry::ColunasItemNotaFisc();
    std::string cabecaItens = "INSERT INTO ITEM_NFE (";
    for (int c = 0; c < colunas.size(); ++c)
        cabecaItens += (c ? "," : "") + colunas[c].coluna.toStdString();
    cabecaItens += ") VALUES ";
    const std::string cod = aspasGravaNotaFisc(CODIGO_GRAVA_NOTAFISC);
    for (auto _ : st) {
        executaCapiGravaNotaFisc("START TRANSACTION");
        executaCapiGravaNotaFisc("DELETE FROM ITEM_NFE WHERE ITEMNFE_COD = " + cod + " AND ITEMNFE_EMI = '1'");
        executaCapiGravaNotaFisc("DELETE FROM ITEM_NFE_DI WHERE ITEMNFEDI_COD = " + cod + " AND ITEMNFEDI_EMI = '1'");
        executaCapiGravaNotaFisc("DELETE FROM ITEM_NFE_DI_AD WHERE ITEMNFEDIAD_COD = " + cod
                                 + " AND ITEMNFEDIAD_EMI = '1'");
        std::string itens = cabecaItens, dis = "INSERT INTO ITEM_NFE_DI (ITEMNFEDI_EMI, ITEMNFEDI_COD, ITEMNFEDI_ITEM, "
                                               "ITEMNFEDI_ITEMDI, ITEMNFEDI_NUMEDI, ITEMNFEDI_DATRDI, ITEMNFEDI_EXPODI, "
                                               "ITEMNFEDI_VIATDI, ITEMNFEDI_VALADI, ITEMNFEDI_TIPODI, ITEMNFEDI_UFDEDI, "
                                               "ITEMNFEDI_LODEDI, ITEMNFEDI_DATDDI, ITEMNFEDI_UFADDI, "
                                               "ITEMNFEDI_CNPJDI) VALUES ",
                    ads = "INSERT INTO ITEM_NFE_DI_AD (ITEMNFEDIAD_EMI, ITEMNFEDIAD_COD, ITEMNFEDIAD_ITEM, "
                          "ITEMNFEDIAD_ITEMDI, ITEMNFEDIAD_ITEMAD, ITEMNFEDIAD_NUMEAD, ITEMNFEDIAD_FABRAD, "
                          "ITEMNFEDIAD_DESCAD, ITEMNFEDIAD_DRAWAD) VALUES ";
        // Declared outside the item loop because the rows of all items go into one statement per
        // table: only the very first row goes without a leading comma.
        bool primeiroDi = true, primeiroAd = true;
        for (int i = 1; i <= kItensGravaNotaFisc; ++i) {
            const std::string item = "'" + std::to_string(i) + "'";
            itens += i > 1 ? ",(" : "(";
            // Mirrors the cells of itensGravaNotaFisc, chosen by column name instead of caption.
            // Columns without a case of their own get 1234.50 if numeric, otherwise the same
            // amount as text.
            for (int c = 0; c < colunas.size(); ++c) {
                const QString& col = colunas[c].coluna;
                itens += c ? "," : "";
                if (col == QLatin1String("ITEMNFE_EMI"))
                    itens += "'1'";
                else if (col == QLatin1String("ITEMNFE_COD"))
                    itens += cod;
                else if (col == QLatin1String("ITEMNFE_ITEM"))
                    itens += item;
                else if (col == QLatin1String("ITEMNFE_PRODCOD"))
                    itens += aspasGravaNotaFisc(QStringLiteral("P%1").arg(i));
                else if (col == QLatin1String("ITEMNFE_DESCRICAO"))
                    itens += aspasGravaNotaFisc(QStringLiteral("PARAFUSO SEXTAVADO ACO N %1").arg(i));
                else if (col == QLatin1String("ITEMNFE_CST"))
                    itens += "'00 - Tributada integralmente'";
                else if (col == QLatin1String("ITEMNFE_CUPOM") || col == QLatin1String("ITEMNFE_COMPOE"))
                    itens += "''";
                else if (colunas[c].numero)
                    itens += "1234.50";
                else
                    itens += "'1.234,50'";
            }
            itens += ')';
            for (int d = 1; d <= kDeclaracoesGravaNotaFisc; ++d) {
                const std::string di = "'" + std::to_string(d) + "'";
                // The values must follow the column order of the INSERT text above: issuer, note
                // code, item, declaration number, then the declaration's own fields.
                dis += std::string(primeiroDi ? "(" : ",(") + "'1'," + cod + "," + item + "," + di + ",'DI-"
                    + std::to_string(d) + "','2026-02-01','EXPORTADOR','1',1234.56,'2','SP','SANTOS','2026-02-03','RJ',"
                                          "'11222333000181')";
                primeiroDi = false;
                for (int a = 1; a <= kAdicoesGravaNotaFisc; ++a) {
                    ads += std::string(primeiroAd ? "(" : ",(") + "'1'," + cod + "," + item + "," + di + ",'"
                        + std::to_string(a) + "','77" + std::to_string(a) + "','FABRICANTE',1.50,'DRAWBACK')";
                    primeiroAd = false;
                }
            }
        }
        // By now the three texts hold 300, 600 and 3,000 rows. Each goes out as a single
        // statement, so it has to fit in the server's max_allowed_packet.
        executaCapiGravaNotaFisc(itens);
        executaCapiGravaNotaFisc(dis);
        executaCapiGravaNotaFisc(ads);
        // Inside the loop, so the cost of committing is part of the floor. If a statement above
        // throws, this is not reached and the transaction stays uncommitted.
        executaCapiGravaNotaFisc("COMMIT");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Registration only stores the functions; they run inside the callback below, once the tables
    // exist. The save comes first, so the floor's first iteration already finds a note to delete.
    benchmark::RegisterBenchmark("GravaItensNotaFisc300", &GravaItensNotaFisc300)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaItensCapiNotaFisc300", &GravaItensCapiNotaFisc300)
        ->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_itens_notafisc", [&] {
        criaTabelasGravaNotaFisc();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"GravaItensNotaFisc300", "GravaItensCapiNotaFisc300", 2.0}});
    }, false);
}
