// The product register's list over 200,000 products: the whole list
// (ListaProdutos) and one keystroke of the search that matches 100 names, each
// against its floor: the same statement through the MariaDB C API plus the
// same grid fill, measured in the same run.
//
// Needs a server: bench/com-servidor.sh bench_produtos starts a private one.
// Makes its own database with the declared PRODUTOS table and drops it at the
// end. Runs under the offscreen platform.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"
#include "core/conexao.h"
#include "widgets/grade.h"
#include "core/inserevarios.h"
#include "products/listaprodutos.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kProdutos = 200000;
constexpr int kCasas = 2;

void criaProdutos()
{
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome.compare(QLatin1String("PRODUTOS"), Qt::CaseInsensitive) == 0)
            schema::CriaTabelas(cx(), {t});
    QList<QVariantList> linhas;
    for (int i = 1; i <= kProdutos; ++i) {
        // Every 2000th name holds the searched word: 100 matches.
        const QString nome = i % 2000 == 0 ? QStringLiteral("PARAFUSO ZEBRA %1").arg(i)
                                           : QStringLiteral("PRODUTO %1 DE LINHA").arg(i, 6, 10, QLatin1Char('0'));
        linhas.append({QString::number(i), nome, 10.125 + i % 100, 30, 13.5 + i % 100, QStringLiteral("FORNECEDOR"),
                       QStringLiteral("UN"), i % 7 + 0.5, 1, QStringLiteral("OBS"), QStringLiteral("C")});
        if (linhas.size() == 5000) {
            core::InsereVarios(cx(), QStringLiteral("PRODUTOS"),
                               {"PROD_CODIGO", "PROD_NOME", "PROD_PRECOCUSTO", "PROD_MARGEM", "PROD_PRECOVENDA",
                                "PROD_FORNECEDORES", "PROD_UNIDADE", "PROD_ESTOQUE", "PROD_ESTOQUEMINIMO",
                                "PROD_OBSERVACAO", "PROD_STATUS"},
                               linhas);
            linhas.clear();
        }
    }
    cx().executa(QStringLiteral("ANALYZE TABLE PRODUTOS"));
}

core::Grade& grade()
{
    static core::Grade* g = [] {
        auto* n = new core::Grade;
        n->resize(1000, 600);
        n->show();
        return n;
    }();
    return *g;
}

// Each case starts from the empty grid, so the rows another case left are
// not removed inside the measured loop.
void esvazia()
{
    products::MontaGridProdutos(&grade());
    QCoreApplication::processEvents();
}

void ListaCompleta(benchmark::State& st)
{
    esvazia();
    for (auto _ : st) {
        products::MontaGridProdutos(&grade());
        products::ListaProdutos(&grade(), true, kCasas);
        QCoreApplication::processEvents();
    }
    st.counters["linhas"] = double(grade().Rows() - 2);
}

void TeclaNaBusca(benchmark::State& st)
{
    esvazia();
    for (auto _ : st) {
        products::MontaGridProdutos(&grade());
        products::BuscaProdutos(&grade(), QStringLiteral("ZEBRA"), false, true, kCasas);
        QCoreApplication::processEvents();
    }
    st.counters["linhas"] = double(grade().Rows() - 2);
}

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

const char* kColunas = "SELECT PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_MARGEM, PROD_PRECOVENDA, "
                       "PROD_FORNECEDORES, PROD_UNIDADE, PROD_ESTOQUE, PROD_ESTOQUEMINIMO, PROD_OBSERVACAO "
                       "FROM PRODUTOS WHERE (PROD_STATUS IS NULL OR PROD_STATUS <> 'E')";

// The bare statement and the same cells into the same grid.
void piso(benchmark::State& st, const QByteArray& sql)
{
    MYSQL* m = capi();
    esvazia();
    for (auto _ : st) {
        products::MontaGridProdutos(&grade());
        mysql_real_query(m, sql.constData(), sql.size());
        MYSQL_RES* r = mysql_store_result(m);
        grade().setRedraw(false);
        QStringList celulas;
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            const auto t = [&](int i) { return row[i] ? QString::fromUtf8(row[i]) : QString(); };
            celulas.clear();
            celulas << QString() << t(0) << t(1) << products::CelulaDinheiro(t(2), kCasas)
                    << products::CelulaDinheiro(t(3), 2) << products::CelulaDinheiro(t(4), kCasas) << t(5) << t(6)
                    << products::CelulaQuantidade(t(7)) << products::CelulaQuantidade(t(8)) << t(9);
            grade().adicionaCelulas(celulas, grade().Rows() - 1);
        }
        grade().setRedraw(true);
        mysql_free_result(r);
        QCoreApplication::processEvents();
    }
}

void PisoLista(benchmark::State& st) { piso(st, QByteArray(kColunas) + " ORDER BY PROD_NOME"); }
void PisoBusca(benchmark::State& st)
{
    piso(st, QByteArray(kColunas) + " AND PROD_NOME LIKE '%ZEBRA%' ORDER BY PROD_NOME");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (auto [nome, f] : {std::pair {"ListaCompleta", &ListaCompleta}, std::pair {"PisoLista", &PisoLista},
                           std::pair {"TeclaNaBusca", &TeclaNaBusca}, std::pair {"PisoBusca", &PisoBusca}})
        benchmark::RegisterBenchmark(nome, f)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_produtos", [&] {
        criaProdutos();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {
            {"ListaCompleta", "PisoLista", 1.5},
            {"TeclaNaBusca", "PisoBusca", 1.5},
        });
    }, false);
}
