// The advanced search over 100,000 customers: the first screen after a
// keystroke (the statement on the server, the rows read, the grid filled).
//
// Needs a server: KORVANTO_TEST_DB_HOST, _PORT, _USER, _PASSWORD (bench/com-servidor.sh bench_pesquisa
// starts a private one). Makes its own database with the declared CLIENTES table
// and drops it at the end. Runs under the offscreen platform.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"
#include "core/inserevarios.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "core/frmpesquisaavancada.h"
#include "core/grade.h"
#include "core/pesquisa.h"
#include "platform/instalacao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kClientes = 100000;

void criaClientes()
{
    const QList<schema::Tabela>& todas = schema::tabelasDeclaradas();
    for (const schema::Tabela& t : todas)
        if (t.nome.compare(QLatin1String("CLIENTES"), Qt::CaseInsensitive) == 0)
            schema::CriaTabelas(cx(), {t});
}

// The table grows to n customers (codes 1 to n).
void garanteClientes(int n)
{
    const int ja = cx().consulta(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")).campo(0).toInt();
    const char* ramos[] = {"MERCADO", "PADARIA", "FARMACIA", "AUTO PECAS", "LOJA", "SUPERMERCADO", "BAR",
                           "RESTAURANTE", "OFICINA", "PAPELARIA"};
    QList<QVariantList> linhas;
    for (int i = ja + 1; i <= n; ++i) {
        const QString nome = QStringLiteral("%1 %2").arg(QString::fromLatin1(ramos[i % 10])).arg(i);
        linhas.append({i, nome, nome + QStringLiteral(" LTDA"), QStringLiteral("RUA %1, %2").arg(i % 500).arg(i),
                       QStringLiteral("(11)3%1-%2").arg(i % 1000, 3, 10, QLatin1Char('0')).arg(i % 10000, 4, 10, QLatin1Char('0')),
                       QStringLiteral("%1.%2.%3-%4").arg(i % 1000, 3, 10, QLatin1Char('0')).arg((i * 7) % 1000, 3, 10, QLatin1Char('0'))
                           .arg((i * 13) % 1000, 3, 10, QLatin1Char('0')).arg(i % 100, 2, 10, QLatin1Char('0')),
                       i % 50 == 0 ? QStringLiteral("I") : QStringLiteral("A"),
                       i % 20 == 0 ? QStringLiteral("S") : QStringLiteral("N")});
    }
    if (!linhas.isEmpty())
        core::InsereVarios(cx(), QStringLiteral("CLIENTES"),
                           {"CLICOD", "CLINOM", "CLIRAZ", "CLIEND", "CLITEL", "CLICPF", "CLISTATUS", "CLIINAT"}, linhas);
    cx().executa(QStringLiteral("ANALYZE TABLE CLIENTES"));
}

// The dialog as PesquisaCliente(true) opens it.
std::unique_ptr<core::FrmPesquisaAvancada> dialogo(const QString& inicio)
{
    core::DefinicaoPesquisa& d = core::DEFINICAO_PESQUISA();
    d = core::DefinicaoPesquisa();
    d.tabela = QStringLiteral("CLIENTES");
    d.chave = QStringLiteral("CLICOD");
    d.fonte = QStringLiteral("Arial");
    d.tamanhoFonte = 12;
    d.tituloInicial = inicio;
    const QString t = QStringLiteral("CLIENTES");
    d.adicionaColuna(QStringLiteral("CLICOD"), QStringLiteral("Codigo"), false, t, 1000);
    d.adicionaColuna(QStringLiteral("CLINOM"), QStringLiteral("Cliente"), true, t, 4000);
    d.adicionaColuna(QStringLiteral("CLIEND"), QStringLiteral("Endereço"), true, t, 3500);
    d.adicionaColuna(QStringLiteral("CLITEL"), QStringLiteral("Telef."), true, t, 2000);
    d.adicionaColuna(QStringLiteral("CLITELTRAB"), QStringLiteral("Cel."), true, t, 2000);
    d.adicionaColuna(QStringLiteral("CLICPF"), QStringLiteral("CPF"), true, t, 2000);
    d.adicionaColuna(QStringLiteral("CLICNPJ"), QStringLiteral("CNPJ"), true, t, 2000);
    d.adicionaFiltro(QStringLiteral("CLISTATUS <> 'I'"));
    d.adicionaFiltro(QStringLiteral("CLIINAT <> 'S'"));
    auto f = std::make_unique<core::FrmPesquisaAvancada>();
    f->show();
    return f;
}

// A keystroke in the search box: the search and, below 300 rows, the grid.
void digita(benchmark::State& st, const QString& inicio, const QStringList& textos)
{
    auto f = dialogo(inicio);
    auto* txt = f->findChild<QLineEdit*>(QStringLiteral("TXTPESQ"));
    auto* grid = f->findChild<core::Grade*>(QStringLiteral("GRID"));
    int i = 0;
    qint64 linhas = 0, nsBusca = 0, nsTela = 0;
    QElapsedTimer relogio;
    for (auto _ : st) {
        relogio.start();
        txt->setText(textos[i++ % textos.size()]);   // the search and the grid filled
        nsBusca += relogio.nsecsElapsed();
        relogio.start();
        QCoreApplication::processEvents();            // the window painted
        nsTela += relogio.nsecsElapsed();
        linhas += grid->Rows() - 2;
    }
    const double n = double(st.iterations());
    st.counters["linhas_na_grade"] = benchmark::Counter(double(linhas) / n);
    st.counters["ms_busca"] = benchmark::Counter(double(nsBusca) / n / 1e6);
    st.counters["ms_tela"] = benchmark::Counter(double(nsTela) / n / 1e6);
}

void DigitaPrimeiraLetraMuitosAchados(benchmark::State& st)
{
    digita(st, QStringLiteral("Cliente"), {QStringLiteral("M"), QStringLiteral("P")});
}
void DigitaNomePoucosAchados(benchmark::State& st)
{
    digita(st, QStringLiteral("Cliente"), {QStringLiteral("LOJA 1234"), QStringLiteral("BAR 2346")});
}
void DigitaCpfPorDigitos(benchmark::State& st)
{
    digita(st, QStringLiteral("CPF"), {QStringLiteral("123456"), QStringLiteral("234567")});
}
void DigitaCodigoExato(benchmark::State& st)
{
    digita(st, QStringLiteral("Codigo"), {QStringLiteral("4711"), QStringLiteral("815")});
}

// Enter fills every match: here about 1,100 rows.
void EnterPreencheTodos(benchmark::State& st)
{
    auto f = dialogo(QStringLiteral("Cliente"));
    auto* txt = f->findChild<QLineEdit*>(QStringLiteral("TXTPESQ"));
    auto* grid = f->findChild<core::Grade*>(QStringLiteral("GRID"));
    txt->setText(QStringLiteral("MERCADO 1"));
    for (auto _ : st) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(txt, &enter);
        QCoreApplication::processEvents();
        txt->setFocus();
    }
    st.counters["linhas_na_grade"] = double(grid->Rows() - 2);
}

// The floors, through the MariaDB C API: the same first screen as a primary-key
// and as an index lookup.
MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

void piso(benchmark::State& st, const QStringList& consultas)
{
    MYSQL* m = capi();
    int i = 0;
    for (auto _ : st) {
        const QByteArray q = consultas[i++ % consultas.size()].toUtf8();
        mysql_real_query(m, q.constData(), q.size());
        MYSQL_RES* r = mysql_store_result(m);
        size_t n = 0;
        while (MYSQL_ROW row = mysql_fetch_row(r))
            n += row[0] ? 1 : 0;
        benchmark::DoNotOptimize(n);
        mysql_free_result(r);
    }
}

const QString kColunas = QStringLiteral("Select CLICOD,CLINOM,CLIEND,CLITEL,CLITELTRAB,CLICPF,CLICNPJ From CLIENTES Where ");
const QString kFiltros = QStringLiteral(" AND CLISTATUS <> 'I' AND CLIINAT <> 'S' ");

void PisoChave(benchmark::State& st)
{
    piso(st, {kColunas + QStringLiteral("CLICOD = 4711") + kFiltros + QStringLiteral("Order By CLICOD LIMIT 300"),
              kColunas + QStringLiteral("CLICOD = 815") + kFiltros + QStringLiteral("Order By CLICOD LIMIT 300")});
}
void PisoIndice(benchmark::State& st)
{
    piso(st, {kColunas + QStringLiteral("CLINOM_SM LIKE 'LOJA 1234%'") + kFiltros + QStringLiteral("Order By CLINOM LIMIT 300"),
              kColunas + QStringLiteral("CLINOM_SM LIKE 'BAR 2346%'") + kFiltros + QStringLiteral("Order By CLINOM LIMIT 300")});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto registra = [](const char* nome, int clientes, void (*f)(benchmark::State&)) {
        benchmark::RegisterBenchmark(nome, [clientes, f](benchmark::State& st) {
            garanteClientes(clientes);
            f(st);
        })->Unit(benchmark::kMillisecond);
    };
    // the first screen at 10,000 customers, then the same at 100,000
    registra("Codigo10Mil", 10000, DigitaCodigoExato);
    registra("Nome10Mil", 10000, DigitaNomePoucosAchados);
    registra("Codigo100Mil", 100000, DigitaCodigoExato);
    registra("Nome100Mil", 100000, DigitaNomePoucosAchados);
    registra("PisoChave", 100000, PisoChave);
    registra("PisoIndice", 100000, PisoIndice);
    registra("DigitaPrimeiraLetraMuitosAchados", 100000, DigitaPrimeiraLetraMuitosAchados);
    registra("DigitaCpfPorDigitos", 100000, DigitaCpfPorDigitos);
    registra("EnterPreencheTodos", 100000, EnterPreencheTodos);
    bench::ColetaTempos coleta;
    const int rc = bench::executaComBanco("bench_pesquisa", [&] {
        criaClientes();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {
            {"Codigo100Mil", "PisoChave", 3.0},
            {"Nome100Mil", "PisoIndice", 3.0},
            {"Codigo100Mil", "Codigo10Mil", 1.0},
            {"Nome100Mil", "Nome10Mil", 1.0},
        });
    }, false);
    return rc;
}
