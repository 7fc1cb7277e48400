// The stock entry's crash copy of 500 lines: one write as the window does it
// (the terminal's rows deleted and the copy inserted by one multi-row insert,
// in one transaction) and its reading back; beside them the same rows as one
// multi-row insert through the MariaDB C API (the floor: at most 2× it) and
// the same rows one statement per line with no transaction (the window's
// write should take at most a tenth of it).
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

#include <QCoreApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

constexpr int kLinhas = 500;
const QString TERMINAL = QStringLiteral("caixa-01");

void criaTabela()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome.compare(QLatin1String("ACERTO_ESTOQUE_TEMP"), Qt::CaseInsensitive) == 0)
            tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
}

// The screen's rows: the header, then every item column, as the window gives them.
const QList<QStringList>& copia()
{
    static const QList<QStringList> linhas = [] {
        QList<QStringList> l;
        for (int i = 1; i <= kLinhas; ++i) {
            QStringList linha {QStringLiteral("ENTREGA PARCIAL"), QStringLiteral("5"), QStringLiteral("123"),
                               QStringLiteral("10/03/2019")};
            for (int f = 0; f < 6; ++f)
                linha << QStringLiteral("0");
            for (int t = 0; t < 14; ++t)
                linha << QStringLiteral("1.234,56");
            for (const stock::ColunaCopia& c : stock::ColunasItemCopia())
                linha << QStringLiteral("%1 %2").arg(QString::fromLatin1(c.coluna).left(6)).arg(i);
            l.append(linha);
        }
        return l;
    }();
    return linhas;
}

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
    stock::GravaCopiaAcerto(TERMINAL, copia());
    for (auto _ : st) {
        core::Registros r = stock::LeCopiaAcerto(TERMINAL);
        int campos = 0;
        for (; !r.eof(); r.proximo())
            for (const stock::ColunaCopia& c : stock::ColunasItemCopia())
                campos += int(r.texto(QString::fromLatin1(c.coluna)).size());
        benchmark::DoNotOptimize(campos);
    }
}

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

std::string escapa(const QString& t)
{
    const QByteArray b = t.toUtf8();
    std::string s(size_t(b.size()) * 2 + 1, '\0');
    s.resize(mysql_real_escape_string(capi(), s.data(), b.constData(), b.size()));
    return '\'' + s + '\'';
}

void executaCapi(const std::string& sql)
{
    if (mysql_real_query(capi(), sql.data(), sql.size()))
        throw core::Erro(QString::fromUtf8(mysql_error(capi())));
}

// The floor: the same delete and the same rows as one multi-row insert, in one transaction.
void GravaCopiaCapi500(benchmark::State& st)
{
    std::string insere = "INSERT INTO ACERTO_ESTOQUE_TEMP (" + colunas().join(u',').toStdString() + ") VALUES ";
    for (int i = 0; i < kLinhas; ++i) {
        insere += i ? ",(" : "(";
        insere += escapa(TERMINAL) + ',' + escapa(QString::number(i + 1));
        for (const QString& v : copia()[i])
            insere += ',' + escapa(v);
        insere += ')';
    }
    const std::string apaga = "DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = " + escapa(TERMINAL);
    for (auto _ : st) {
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
    const QString insere = QStringLiteral("INSERT INTO ACERTO_ESTOQUE_TEMP (%1) VALUES (?%2)")
                               .arg(c.join(u','), QStringLiteral(",?").repeated(c.size() - 1));
    for (auto _ : st) {
        cx().executa(QStringLiteral("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?"), {TERMINAL});
        for (int i = 0; i < kLinhas; ++i) {
            QVariantList v {TERMINAL, QString::number(i + 1)};
            for (const QString& t : copia()[i])
                v << t;
            cx().executa(insere, v);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("GravaCopia500", &GravaCopia500)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RestauraCopia500", &RestauraCopia500)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaCapi500", &GravaCopiaCapi500)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaLinhaALinha500", &GravaCopiaLinhaALinha500)
        ->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_acerto", [&] {
        criaTabela();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"GravaCopia500", "GravaCopiaCapi500", 2.0},
                                          {"GravaCopia500", "GravaCopiaLinhaALinha500", 0.1}});
    }, false);
}
