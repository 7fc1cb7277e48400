// The advanced search over 100,000 customers: the first screen after a
// keystroke (the statement on the server, the rows read, the grid filled).
// The customer search by one letter and the product search by code, by a
// name's start and by barcode, each with 1,000, 10,000 and 100,000 rows
// stored, beside its floor (the index range the first screen needs, with its
// LIMIT, through the MariaDB C API after the same pause): at most three times
// it, and flat in the rows stored.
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
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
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
#include <string>
#include <vector>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kClientes = 100000;

void criaClientes()
{
    const QList<schema::Tabela>& todas = schema::tabelasDeclaradas();
    for (const schema::Tabela& t : todas)
        if (t.nome.compare(QLatin1String("CLIENTES"), Qt::CaseInsensitive) == 0
            || t.nome.compare(QLatin1String("PRODUTOS"), Qt::CaseInsensitive) == 0)
            schema::CriaTabelas(cx(), {t});
}

// The products grow to n: codes 1 to n, one in 50 a barcode kept as its
// code, names from a few words and the code, one in 500 removed.
void garanteProdutos(int n)
{
    static int ja = 0;
    if (n <= ja)
        return;
    const char* palavras[] = {"PARAFUSO", "PORCA", "ARRUELA", "PREGO", "BUCHA", "BROCA", "LIXA", "FITA"};
    QList<QVariantList> linhas;
    for (int i = ja + 1; i <= n; ++i) {
        linhas.append({i % 50 == 1 ? QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0')) : QString::number(i),
                       QStringLiteral("%1 %2 ZINCADO").arg(QString::fromLatin1(palavras[i % 8])).arg(i, 6, 10, QLatin1Char('0')),
                       QStringLiteral("UN"), 1.5 + i % 10, QStringLiteral("FORNECEDOR %1").arg(i % 40),
                       i % 500 == 0 ? QStringLiteral("E") : QStringLiteral("C")});
        if (linhas.size() == 5000 || i == n) {
            core::InsereVarios(cx(), QStringLiteral("PRODUTOS"),
                               {"PROD_CODIGO", "PROD_NOME", "PROD_UNIDADE", "PROD_PRECOVENDA", "PROD_FORNECEDORES",
                                "PROD_STATUS"},
                               linhas);
            linhas.clear();
        }
    }
    ja = n;
    cx().executa(QStringLiteral("ANALYZE TABLE PRODUTOS"));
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

// The dialog as the product search opens it.
std::unique_ptr<core::FrmPesquisaAvancada> dialogoDeProdutos(const QString& inicio)
{
    core::DefinicaoPesquisa& d = core::DEFINICAO_PESQUISA();
    d = core::DefinicaoPesquisa();
    d.tabela = QStringLiteral("PRODUTOS");
    d.chave = QStringLiteral("PROD_CODIGO");
    d.fonte = QStringLiteral("Arial");
    d.tamanhoFonte = 10;
    d.tituloInicial = inicio;
    const QString t = QStringLiteral("PRODUTOS");
    d.adicionaColuna(QStringLiteral("PROD_CODIGO"), QStringLiteral("CÓDIGO"), false, t, 2000);
    d.adicionaColuna(QStringLiteral("PROD_NOME"), QStringLiteral("DESCRIÇÃO"), true, t, 4000);
    d.adicionaColuna(QStringLiteral("PROD_UNIDADE"), QStringLiteral("UNIDADE"), true, t, 500);
    d.adicionaColuna(QStringLiteral("PROD_PRECOVENDA"), QStringLiteral("$VENDA"), true, t, 800);
    d.adicionaColuna(QStringLiteral("PROD_FORNECEDORES"), QStringLiteral("FORNECEDOR"), true, t, 1500);
    d.adicionaFiltro(QStringLiteral("PROD_STATUS <> 'E'"));
    auto f = std::make_unique<core::FrmPesquisaAvancada>();
    f->show();
    return f;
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

// The mean time the last keystroke case spent painting between two searches.
double& telaMedia()
{
    static double ns = 300000;
    return ns;
}

// A keystroke in the search box: the search and, below 300 rows, the grid.
// The benchmark's time is the search until the grid holds its rows
// (ms_busca); the paint after it is counted apart (ms_tela).
void digita(benchmark::State& st, const QString& inicio, const QStringList& textos, bool produtos = false)
{
    auto f = produtos ? dialogoDeProdutos(inicio) : dialogo(inicio);
    auto* txt = f->findChild<QLineEdit*>(QStringLiteral("TXTPESQ"));
    auto* grid = f->findChild<core::Grade*>(QStringLiteral("GRID"));
    int i = 0;
    qint64 linhas = 0, nsBusca = 0, nsTela = 0;
    QElapsedTimer relogio;
    for (auto _ : st) {
        relogio.start();
        txt->setText(textos[i++ % textos.size()]);   // the search and the grid filled
        const qint64 busca = relogio.nsecsElapsed();
        nsBusca += busca;
        st.SetIterationTime(double(busca) / 1e9);     // the figure: the search, not the paint
        relogio.start();
        QCoreApplication::processEvents();            // the window painted
        nsTela += relogio.nsecsElapsed();
        linhas += grid->Rows() - 2;
    }
    const double n = double(st.iterations());
    telaMedia() = double(nsTela) / n;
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

// The first letter of a name, whose matches pass the limit from 10,000
// customers on.
void DigitaUmaLetra(benchmark::State& st)
{
    digita(st, QStringLiteral("Cliente"), {QStringLiteral("M"), QStringLiteral("B")});
}
void DigitaCodigoDeProduto(benchmark::State& st)
{
    digita(st, QStringLiteral("CÓDIGO"), {QStringLiteral("812"), QStringLiteral("607")}, true);
}
void DigitaCodigoDeBarras(benchmark::State& st)
{
    digita(st, QStringLiteral("CÓDIGO"), {QStringLiteral("7890000000501"), QStringLiteral("7890000000951")}, true);
}
void DigitaInicioDoNome(benchmark::State& st)
{
    digita(st, QStringLiteral("DESCRIÇÃO"), {QStringLiteral("PORCA 0001"), QStringLiteral("BROCA 0005")}, true);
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

// With comPausa, the client spends between two statements the time the
// keystroke case painted between two searches (busy, as painting is): a
// statement sent after such a pause takes about twice as long as one sent in a
// tight loop (measured on this machine: 0.17 ms against 0.08 ms through our
// layer), so the floor of a keystroke is the statement after the same pause.
void piso(benchmark::State& st, const QStringList& consultas, bool comPausa)
{
    MYSQL* m = capi();
    int i = 0;
    const qint64 pausa = comPausa ? qint64(telaMedia()) : 0;
    st.counters["ms_pausa"] = double(pausa) / 1e6;
    QElapsedTimer relogio;
    for (auto _ : st) {
        relogio.start();
        const QByteArray q = consultas[i++ % consultas.size()].toUtf8();
        mysql_real_query(m, q.constData(), q.size());
        MYSQL_RES* r = mysql_store_result(m);
        size_t n = 0;
        while (MYSQL_ROW row = mysql_fetch_row(r))
            n += row[0] ? 1 : 0;
        benchmark::DoNotOptimize(n);
        mysql_free_result(r);
        st.SetIterationTime(double(relogio.nsecsElapsed()) / 1e9);
        relogio.start();
        while (relogio.nsecsElapsed() < pausa) {
        }
    }
}

const QString kColunas = QStringLiteral("Select CLICOD,CLINOM,CLIEND,CLITEL,CLITELTRAB,CLICPF,CLICNPJ From CLIENTES Where ");
const QString kFiltros = QStringLiteral(" AND CLISTATUS <> 'I' AND CLIINAT <> 'S' ");

const QStringList kPorChave{
    kColunas + QStringLiteral("CLICOD = 4711") + kFiltros + QStringLiteral("Order By CLICOD LIMIT 300"),
    kColunas + QStringLiteral("CLICOD = 815") + kFiltros + QStringLiteral("Order By CLICOD LIMIT 300")};
const QStringList kPorIndice{
    kColunas + QStringLiteral("CLINOM_SM LIKE 'LOJA 1234%'") + kFiltros + QStringLiteral("Order By CLINOM LIMIT 300"),
    kColunas + QStringLiteral("CLINOM_SM LIKE 'BAR 2346%'") + kFiltros + QStringLiteral("Order By CLINOM LIMIT 300")};
// The floors of the new cases: the index range of the first screen, with its limit.
const QString kColunasProdutos =
    QStringLiteral("Select PROD_CODIGO,PROD_NOME,PROD_UNIDADE,PROD_PRECOVENDA,PROD_FORNECEDORES From PRODUTOS Where ");
const QStringList kPorLetra{
    kColunas + QStringLiteral("CLINOM_SM LIKE 'M%'") + kFiltros + QStringLiteral("Order By CLINOM_SM LIMIT 300"),
    kColunas + QStringLiteral("CLINOM_SM LIKE 'B%'") + kFiltros + QStringLiteral("Order By CLINOM_SM LIMIT 300")};
const QStringList kPorCodigoDeProduto{
    kColunasProdutos + QStringLiteral("PROD_CODIGO_SM = '812' AND PROD_STATUS <> 'E' Order By PROD_CODIGO LIMIT 300"),
    kColunasProdutos + QStringLiteral("PROD_CODIGO_SM = '607' AND PROD_STATUS <> 'E' Order By PROD_CODIGO LIMIT 300")};
const QStringList kPorCodigoDeBarras{
    kColunasProdutos
        + QStringLiteral("PROD_CODIGO_SM = '7890000000501' AND PROD_STATUS <> 'E' Order By PROD_CODIGO LIMIT 300"),
    kColunasProdutos
        + QStringLiteral("PROD_CODIGO_SM = '7890000000951' AND PROD_STATUS <> 'E' Order By PROD_CODIGO LIMIT 300")};
const QStringList kPorInicioDoNome{
    kColunasProdutos + QStringLiteral("PROD_NOME LIKE 'PORCA 0001%' AND PROD_STATUS <> 'E' Order By PROD_NOME LIMIT 300"),
    kColunasProdutos + QStringLiteral("PROD_NOME LIKE 'BROCA 0005%' AND PROD_STATUS <> 'E' Order By PROD_NOME LIMIT 300")};

void PisoChave(benchmark::State& st) { piso(st, kPorChave, true); }
void PisoIndice(benchmark::State& st) { piso(st, kPorIndice, true); }
void PisoChaveSemPausa(benchmark::State& st) { piso(st, kPorChave, false); }
void PisoIndiceSemPausa(benchmark::State& st) { piso(st, kPorIndice, false); }

// The search statement alone, as the dialog runs it (no widgets), after the
// same pause as the floors: how much of a keystroke is the statement through
// our layer.
void SoConsulta(benchmark::State& st, const QString& inicio, const QStringList& textos)
{
    dialogo(inicio);
    const core::DefinicaoPesquisa d = core::DEFINICAO_PESQUISA();
    core::Registros rs;
    int i = 0;
    QElapsedTimer relogio;
    const qint64 pausa = qint64(telaMedia());
    for (auto _ : st) {
        relogio.start();
        core::ExecutaPesquisaDefinida(d, rs, inicio, textos[i++ % textos.size()], false, false);
        st.SetIterationTime(double(relogio.nsecsElapsed()) / 1e9);
        relogio.start();
        while (relogio.nsecsElapsed() < pausa) {
        }
    }
}
void ConsultaCodigo(benchmark::State& st) { SoConsulta(st, QStringLiteral("Codigo"), {QStringLiteral("4711"), QStringLiteral("815")}); }
void ConsultaNome(benchmark::State& st)
{
    SoConsulta(st, QStringLiteral("Cliente"), {QStringLiteral("LOJA 1234"), QStringLiteral("BAR 2346")});
}

// The same statement prepared once through the C API, run with its values
// bound (the binary protocol our layer speaks).
void PisoPreparado(benchmark::State& st)
{
    MYSQL* m = capi();
    MYSQL_STMT* s = mysql_stmt_init(m);
    const QByteArray q = (kColunas + QStringLiteral("CLICOD IN (?, ?)") + kFiltros + QStringLiteral("Order By CLICOD LIMIT 300")).toUtf8();
    mysql_stmt_prepare(s, q.constData(), q.size());
    long long a = 0, b = 0;
    MYSQL_BIND p[2] = {};
    p[0].buffer_type = p[1].buffer_type = MYSQL_TYPE_LONGLONG;
    p[0].buffer = &a;
    p[1].buffer = &b;
    int i = 0;
    for (auto _ : st) {
        a = i++ % 2 ? 815 : 4711;
        b = -a;
        mysql_stmt_bind_param(s, p);
        mysql_stmt_execute(s);
        mysql_stmt_store_result(s);
        benchmark::DoNotOptimize(mysql_stmt_num_rows(s));
        mysql_stmt_free_result(s);
    }
    mysql_stmt_close(s);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto registra = [](const char* nome, int clientes, void (*f)(benchmark::State&), bool manual = false) {
        auto* b = benchmark::RegisterBenchmark(nome, [clientes, f](benchmark::State& st) {
            garanteClientes(clientes);
            f(st);
        })->Unit(benchmark::kMillisecond);
        if (manual)
            b->UseManualTime();
    };
    // the one-letter and the product searches at 1,000 rows, then at 10,000
    // and 100,000 below; each floor right after its case
    const auto registraProdutos = [](const char* nome, int produtos, void (*f)(benchmark::State&)) {
        benchmark::RegisterBenchmark(nome, [produtos, f](benchmark::State& st) {
            garanteProdutos(produtos);
            f(st);
        })->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    const auto registraNovos = [&](const char* sufixo, int n) {
        const auto nome = [sufixo](const char* c) { return (std::string(c) + sufixo); };
        registra(nome("Letra").c_str(), n, DigitaUmaLetra, true);
        registra(nome("PisoLetra").c_str(), n, [](benchmark::State& st) { piso(st, kPorLetra, true); }, true);
        registraProdutos(nome("CodigoProduto").c_str(), n, DigitaCodigoDeProduto);
        registraProdutos(nome("PisoCodigoProduto").c_str(), n,
                         [](benchmark::State& st) { piso(st, kPorCodigoDeProduto, true); });
        registraProdutos(nome("Barras").c_str(), n, DigitaCodigoDeBarras);
        registraProdutos(nome("PisoBarras").c_str(), n,
                         [](benchmark::State& st) { piso(st, kPorCodigoDeBarras, true); });
        registraProdutos(nome("NomeProduto").c_str(), n, DigitaInicioDoNome);
        registraProdutos(nome("PisoNomeProduto").c_str(), n,
                         [](benchmark::State& st) { piso(st, kPorInicioDoNome, true); });
    };
    registraNovos("1Mil", 1000);
    registraNovos("10Mil", 10000);
    // the first screen at 10,000 customers, then the same at 100,000; each
    // floor right after its case, with the case's paint time between statements
    registra("Codigo10Mil", 10000, DigitaCodigoExato, true);
    registra("Nome10Mil", 10000, DigitaNomePoucosAchados, true);
    registra("Codigo100Mil", 100000, DigitaCodigoExato, true);
    registra("PisoChave", 100000, PisoChave, true);
    registra("Nome100Mil", 100000, DigitaNomePoucosAchados, true);
    registra("PisoIndice", 100000, PisoIndice, true);
    registra("PisoChaveSemPausa", 100000, PisoChaveSemPausa, true);
    registra("PisoIndiceSemPausa", 100000, PisoIndiceSemPausa, true);
    // the statement alone through our layer, and prepared through the C API
    registra("ConsultaCodigo", 100000, ConsultaCodigo, true);
    registra("ConsultaNome", 100000, ConsultaNome, true);
    registra("PisoPreparado", 100000, PisoPreparado);
    registraNovos("100Mil", 100000);
    registra("DigitaPrimeiraLetraMuitosAchados", 100000, DigitaPrimeiraLetraMuitosAchados);
    registra("DigitaCpfPorDigitos", 100000, DigitaCpfPorDigitos);
    registra("EnterPreencheTodos", 100000, EnterPreencheTodos);
    bench::ColetaTempos coleta;
    const int rc = bench::executaComBanco("bench_pesquisa", [&] {
        criaClientes();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        std::vector<bench::Proporcao> pares {
            {"Codigo100Mil", "PisoChave", 3.0},
            {"Nome100Mil", "PisoIndice", 3.0},
            {"Codigo100Mil", "PisoChaveSemPausa", 0},
            {"Nome100Mil", "PisoIndiceSemPausa", 0},
            {"ConsultaCodigo", "PisoChave", 0},
            {"ConsultaNome", "PisoIndice", 0},
            {"Codigo100Mil", "Codigo10Mil", 1.0},
            {"Nome100Mil", "Nome10Mil", 1.0},
        };
        for (const char* n : {"1Mil", "10Mil", "100Mil"})
            for (const char* c : {"Letra", "CodigoProduto", "Barras", "NomeProduto"})
                pares.push_back({std::string(c) + n, std::string("Piso") + c + n, 3.0});
        for (const char* c : {"Letra", "CodigoProduto", "Barras", "NomeProduto"})
            pares.push_back({std::string(c) + "100Mil", std::string(c) + "1Mil", 0});
        bench::imprimeProporcoes(coleta, pares);
    }, false);
    return rc;
}
