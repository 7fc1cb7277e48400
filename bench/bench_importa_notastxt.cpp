// A note of 990 items, each of a product not yet registered, imported from its
// NF-e TXT file by the older NF-e window's import: the file read and checked,
// then the header, the customer, the carrier, its vehicle, a coupon, the 990
// products, their ICMS rows and the 990 items written in one transaction.
// Its floor, in the same run: the same rows, read back after an import,
// written again as one multi-row INSERT per table through the MariaDB C API in
// one transaction. At most three times the floor; the statements one import
// sends to the server (the session's Questions) printed for 10 and for 990
// items.
//
// Needs a server: bench/com-servidor.sh bench_importa_notastxt starts a
// private one. Makes its own database with the declared tables and drops it.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "nfe_legacy/transmission/importanotastxt.h"

#include "core/conexao.h"
#include "platform/interaction.h"
#include "programa/ligacao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kItens = 990;
MYSQL* g_capi = nullptr;
QTemporaryDir* g_pasta = nullptr;
QString g_arquivo;

// Answers nothing: an import that asks or tells anything is a failed run.
class SemPerguntas : public platform::Interaction {
public:
    bool perguntou = false;
    platform::Button show(QWidget*, const platform::Message& m) override
    {
        std::fprintf(stderr, "unexpected message: %s / %s\n", qPrintable(m.title), qPrintable(m.text));
        perguntou = true;
        return m.defaultButton;
    }
    std::optional<QString> input(QWidget*, const platform::InputRequest&) override { return std::nullopt; }
    int runModal(QDialog*) override { return 0; }
    std::optional<QString> chooseFile(QWidget*, const platform::FileRequest&) override { return std::nullopt; }
    std::optional<QString> choosePrinter(QWidget*, const QStringList&, const QString&) override
    {
        return std::nullopt;
    }
};
SemPerguntas g_operador;

QByteArray notaDeItens(int itens)
{
    QStringList l {
        "NOTAFISCAL|1|",
        "A|2.00|NFe35260311222333000181550010000001231000001230|",
        "B|35|00000123|VENDA DE MERCADORIA|1|55|1|123|2026-03-01|2026-03-02|10:15:00|1|3550308|1|1|0|1|1|0|KORV|",
        "B20j|2D|1|4455|",
        "C|PADARIA ESTRELA LTDA|PADARIA ESTRELA|123456789012||||3|",
        "C02|11222333000181|",
        "C05|RUA DAS FLORES|100||CENTRO|3550308|SAO PAULO|SP|01001000|1058|BRASIL|1133334444|",
        "E|MERCADO BOM LTDA|987654321098||compras@mercado.test|",
        "E02|44555666000199|",
        "E05|AVENIDA CENTRAL|200||JARDIM|3509502|CAMPINAS|SP|13010000|1058|BRASIL|1922223333|",
    };
    for (int i = 1; i <= itens; ++i) {
        l << QStringLiteral("H|%1||").arg(i);
        l << QStringLiteral("I|P%1|789%2|FARINHA DE TRIGO TIPO %1 5KG|11010010||5102|UN|2.5000|10.00|25.00|789%2|KG|"
                            "2.5000|10.00|||||1|")
                 .arg(i)
                 .arg(i, 10, 10, QChar(u'0'));
        l << QStringLiteral("N02|0|00|3|25.00|18.00|4.50|");
    }
    l << "W|" << "W02|25.00|4.50|0.00|0.00|25.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|25.00|"
      << "X|1|" << "X03|TRANSPORTES RAPIDOS|111222333444|RUA DO PORTO 5|SP|SANTOS|" << "X04|55666777000188|"
      << "X18|ABC1234|SP|RNTC77|" << "X26|2|CAIXA|BOA|1|10.000|11.000|" << "Z|ICMS 18% & FISCO|CONTRIBUINTE|";
    return l.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

void escreveNota(int itens)
{
    QFile f(g_pasta->filePath(QStringLiteral("nota.txt")));
    if (!f.open(QIODevice::WriteOnly) || f.write(notaDeItens(itens)) < 0)
        throw core::Erro(QStringLiteral("the note file could not be written"));
    g_arquivo = f.fileName();
}

const char* const kTabelas[] = {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CUPOM_NFE", "PRODUTOS", "PRODUTOS_TRIBUTACAO",
                                "CLIENTES", "TRANSPORTADORA", "TRANSPORTADORA_VEICULOS"};

void limpa()
{
    for (const char* t : kTabelas)
        cx().executa(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
}

bool importa()
{
    return nfe_legacy::transmission::ImportaArquivoNotaTxt(nullptr, cx(), g_arquivo, false, nullptr).gravada;
}

void Importacao(benchmark::State& st)
{
    escreveNota(kItens);
    for (auto _ : st) {
        st.PauseTiming();
        limpa();
        st.ResumeTiming();
        if (!importa())
            st.SkipWithError("the note was not imported");
    }
    const qlonglong itens = cx().consulta(QStringLiteral("SELECT COUNT(*) FROM ITEM_NFE")).texto(0).toLongLong();
    if (itens != kItens || g_operador.perguntou)
        st.SkipWithError("the import did not write the note's items, or asked something");
}

void sql(MYSQL* m, const std::string& s)
{
    if (mysql_real_query(m, s.data(), s.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(m)));
}

std::string escapa(MYSQL* m, const char* v, unsigned long n)
{
    std::string buf(size_t(n) * 2 + 1, '\0');
    buf.resize(mysql_real_escape_string(m, buf.data(), v, n));
    return '\'' + buf + '\'';
}

// The table's stored columns, in their order (generated ones take no value).
std::string colunasGravaveis(MYSQL* m, const char* tabela)
{
    sql(m, std::string("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
                       " AND LOWER(TABLE_NAME) = LOWER('")
               + tabela + "') AND IS_GENERATED = 'NEVER' ORDER BY ORDINAL_POSITION");
    MYSQL_RES* r = mysql_store_result(m);
    std::string colunas;
    while (MYSQL_ROW row = mysql_fetch_row(r))
        colunas += (colunas.empty() ? "" : ",") + std::string(row[0]);
    mysql_free_result(r);
    return colunas;
}

// One INSERT of every row of the table (its stored columns).
std::string comoInsercao(MYSQL* m, const char* tabela)
{
    const std::string colunas = colunasGravaveis(m, tabela);
    sql(m, "SELECT " + colunas + " FROM " + tabela);
    MYSQL_RES* r = mysql_store_result(m);
    const unsigned campos = mysql_num_fields(r);
    std::string s;
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        const unsigned long* tam = mysql_fetch_lengths(r);
        s += s.empty() ? std::string("INSERT INTO ") + tabela + " (" + colunas + ") VALUES (" : std::string(",(");
        for (unsigned c = 0; c < campos; ++c)
            s += (c ? "," : "") + (row[c] ? escapa(m, row[c], tam[c]) : std::string("NULL"));
        s += ')';
    }
    mysql_free_result(r);
    return s;
}

void PisoMultiplasLinhasCApi(benchmark::State& st)
{
    MYSQL* m = g_capi;
    limpa();
    escreveNota(kItens);
    if (!importa())
        throw core::Erro(QStringLiteral("the floor's rows could not be imported"));
    std::vector<std::string> comandos;
    for (const char* t : kTabelas)
        if (std::string c = comoInsercao(m, t); !c.empty())
            comandos.push_back(std::move(c));
    for (auto _ : st) {
        st.PauseTiming();
        limpa();
        st.ResumeTiming();
        sql(m, "START TRANSACTION");
        for (const std::string& c : comandos)
            sql(m, c);
        sql(m, "COMMIT");
    }
    st.counters["comandos"] = double(comandos.size());
}

qlonglong questoes()
{
    return cx().consulta(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")).texto(1).toLongLong();
}

// The statements one import sends, for a note of this many items.
qlonglong comandosDaImportacao(int itens)
{
    limpa();
    escreveNota(itens);
    const qlonglong antes = questoes();
    importa();
    return questoes() - antes - 1;
}

void prepara()
{
    programa::LigaPrograma();
    schema::CriaTabelas(cx(), schema::tabelasDeclaradas());
    platform::install(&g_operador);
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_PADRAO_NFE) VALUES "
                                "(1, 'PADARIA ESTRELA LTDA', '11.222.333/0001-81', '123456789', 'S')"));
    g_pasta = new QTemporaryDir;
}

BENCHMARK(PisoMultiplasLinhasCApi)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Importacao)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::ColetaTempos coleta;
    const int rc = bench::executaComBanco("bench_importa_notastxt", [&] {
        prepara();
        g_capi = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
        const qlonglong de10 = comandosDaImportacao(10);
        const qlonglong de990 = comandosDaImportacao(kItens);
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"Importacao", "PisoMultiplasLinhasCApi", 3.0}});
        std::printf("\nstatements of one import: %lld with 10 items, %lld with %d items\n", de10, de990, kItens);
        platform::install(nullptr);
        delete g_pasta;
    }, /*roda=*/false);
    if (g_capi)
        mysql_close(g_capi);
    return rc;
}
