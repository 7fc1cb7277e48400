// The advanced search over 100,000 customers: the first screen after a
// keystroke (the statement on the server, the rows read, the grid filled).
//
// Needs a server: KORVANTO_TEST_DB_HOST, _PORT, _USER, _PASSWORD (bench/com-servidor.sh bench_pesquisa
// starts a private one). Makes its own database with the declared CLIENTES table
// and drops it at the end. Runs under the offscreen platform.
#include "bancodebench.h"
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
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kClientes = 100000;

void preencheClientes()
{
    const QList<schema::Tabela>& todas = schema::tabelasDeclaradas();
    for (const schema::Tabela& t : todas)
        if (t.nome.compare(QLatin1String("CLIENTES"), Qt::CaseInsensitive) == 0)
            schema::CriaTabelas(cx(), {t});
    const char* ramos[] = {"MERCADO", "PADARIA", "FARMACIA", "AUTO PECAS", "LOJA", "SUPERMERCADO", "BAR",
                           "RESTAURANTE", "OFICINA", "PAPELARIA"};
    constexpr int lote = 2000;
    for (int inicio = 1; inicio <= kClientes; inicio += lote) {
        QString sql = QStringLiteral("INSERT INTO CLIENTES (CLICOD,CLINOM,CLIRAZ,CLIEND,CLITEL,CLICPF,CLISTATUS,"
                                     "CLIINAT) VALUES ");
        QVariantList v;
        for (int i = inicio; i < inicio + lote && i <= kClientes; ++i) {
            sql += i == inicio ? QStringLiteral("(?,?,?,?,?,?,?,?)") : QStringLiteral(",(?,?,?,?,?,?,?,?)");
            const QString nome = QStringLiteral("%1 %2").arg(QString::fromLatin1(ramos[i % 10])).arg(i);
            v << i << nome << nome + QStringLiteral(" LTDA") << QStringLiteral("RUA %1, %2").arg(i % 500).arg(i)
              << QStringLiteral("(11)3%1-%2").arg(i % 1000, 3, 10, QLatin1Char('0')).arg(i % 10000, 4, 10, QLatin1Char('0'))
              << QStringLiteral("%1.%2.%3-%4").arg(i % 1000, 3, 10, QLatin1Char('0')).arg((i * 7) % 1000, 3, 10, QLatin1Char('0'))
                     .arg((i * 13) % 1000, 3, 10, QLatin1Char('0')).arg(i % 100, 2, 10, QLatin1Char('0'))
              << (i % 50 == 0 ? QStringLiteral("I") : QStringLiteral("A"))
              << (i % 20 == 0 ? QStringLiteral("S") : QStringLiteral("N"));
        }
        cx().executa(sql, v);
    }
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
    qint64 linhas = 0;
    for (auto _ : st) {
        txt->setText(textos[i++ % textos.size()]);
        QCoreApplication::processEvents();
        linhas += grid->Rows() - 2;
    }
    st.counters["linhas_na_grade"] = benchmark::Counter(double(linhas) / double(st.iterations()));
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

BENCHMARK(DigitaPrimeiraLetraMuitosAchados)->Unit(benchmark::kMillisecond);
BENCHMARK(DigitaNomePoucosAchados)->Unit(benchmark::kMillisecond);
BENCHMARK(DigitaCpfPorDigitos)->Unit(benchmark::kMillisecond);
BENCHMARK(DigitaCodigoExato)->Unit(benchmark::kMillisecond);
BENCHMARK(EnterPreencheTodos)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return bench::executaComBanco("bench_pesquisa", [] {
        preencheClientes();
    });
}
