// The older NF-e window's list of transmitted notes rebuilt: 5,000 notes of
// the emitter among 20,000 stored (the recipients half customers, half
// suppliers), read with their recipients' names in one statement and put in
// a grid under its header, each row inserted at row 1 and coloured by its
// situation, as ListaNotasTransmitidas does. Its floor in the same run: the
// same statement through the MariaDB C API, every row fetched. Goal: at most
// three times the floor.
//
// Needs a server: bench/com-servidor.sh bench_listas_notafisc starts a
// private one. Makes its own database with the declared tables and drops it
// at the end. Runs under the offscreen platform.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/inserevarios.h"
#include "nfe/transmission/listasnfe.h"
#include "nfe_legacy/transmission/ladonotafisc.h"
#include "nfe_legacy/transmission/listasnotafisc.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kNotas = 20000;
constexpr int kDoEmitente = 5000;
constexpr int kParceiros = 2000;

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"NOTA_FISCAL_ELETRONICA", "CLIENTES", "FORNECEDORES", "EMPRESAS"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    QList<QVariantList> clientes, fornecedores, notas;
    for (int i = 1; i <= kParceiros; ++i) {
        clientes.append({i, QStringLiteral("CLIENTE %1").arg(i)});
        fornecedores.append({i, QStringLiteral("FORNECEDOR %1").arg(i)});
    }
    core::InsereVarios(cx(), QStringLiteral("CLIENTES"), {"CLICOD", "CLINOM"}, clientes);
    core::InsereVarios(cx(), QStringLiteral("FORNECEDORES"), {"FORCOD", "FORNOM"}, fornecedores);
    const char* situacoes[] = {"AUTORIZADO", "CANCELADO", "REJEITADO", "DENEGADO"};
    for (int i = 1; i <= kNotas; ++i) {
        // Every fourth note is the emitter's; the others belong to three more firms.
        const int emitente = i % (kNotas / kDoEmitente) == 0 ? 1 : 2 + i % 3;
        notas.append({emitente, 1, i, QStringLiteral("S"), QString::fromLatin1(situacoes[i % 3 == 0 ? 3 : i % 3]),
                      QStringLiteral("2026-03-01 10:00:00"), (i / 4) % 2 ? QStringLiteral("C") : QStringLiteral("F"),
                      QString::number(1 + i % kParceiros), QStringLiteral("VENDA"), 10.5 + i % 100});
        if (notas.size() == 5000) {
            core::InsereVarios(cx(), QStringLiteral("NOTA_FISCAL_ELETRONICA"),
                               {"NFE_EMITENTE", "NFE_SERIE", "NFE_NUMERO", "NFE_STATUS", "NFE_SITUACAO", "NFE_DTEMISS",
                                "NFE_DESTTIPO", "NFE_DESTINATARIO", "NFE_NATUOPER", "NFE_TOTALNOTA"},
                               notas);
            notas.clear();
        }
    }
    for (const char* t : {"NOTA_FISCAL_ELETRONICA", "CLIENTES", "FORNECEDORES"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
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

void ReconstroiTransmitidas(benchmark::State& st)
{
    int linhas = 0;
    for (auto _ : st) {
        core::Grade& g = grade();
        g.Clear();
        g.setRows(2);
        g.setCols(10);
        g.setRedraw(false);
        nfe_legacy::transmission::LadoTransmissaoLegado::PoeNotasTransmitidas(
            &g, nfe_legacy::transmission::NotasTransmitidasNotaFisc(QStringLiteral("1"), {}));
        g.setRedraw(true);
        QCoreApplication::processEvents();
        linhas = g.Rows() - 2;
    }
    st.counters["linhas"] = linhas;
}

// The statement and its rows alone, as the list reads them (no grid).
void LeituraTransmitidas(benchmark::State& st)
{
    for (auto _ : st)
        benchmark::DoNotOptimize(nfe_legacy::transmission::NotasTransmitidasNotaFisc(QStringLiteral("1"), {}).size());
}

void PisoTransmitidas(benchmark::State& st)
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    const std::string q =
        (QStringLiteral("SELECT N.NFE_SERIE, N.NFE_NUMERO, N.NFE_SELECAO, N.NFE_NATUOPER, N.NFE_TOTALNOTA, "
                        "N.NFE_DTEMISS, N.NFE_SITUACAO, N.NFE_ORDEM_CCE, N.NFE_NOTA_IMPRESSA, N.NFE_ENVIO_EMAIL, ")
         + nfe::transmission::ColunaNomeDestinatario() + QStringLiteral(" FROM NOTA_FISCAL_ELETRONICA N")
         + nfe::transmission::JuncaoNomeDestinatario()
         + QStringLiteral(" WHERE N.NFE_EMITENTE = '1' AND N.NFE_STATUS = 'S' ORDER BY N.NFE_EMITENTE, N.NFE_SERIE, "
                          "N.NFE_NUMERO, N.NFE_DTEMISS"))
            .toStdString();
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        mysql_real_query(m, q.data(), q.size());
        MYSQL_RES* r = mysql_store_result(m);
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            benchmark::DoNotOptimize(row);
            ++linhas;
        }
        mysql_free_result(r);
    }
    st.counters["linhas"] = double(linhas);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ReconstroiTransmitidas", &ReconstroiTransmitidas)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LeituraTransmitidas", &LeituraTransmitidas)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoTransmitidas", &PisoTransmitidas)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_listas_notafisc", [&] {
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"ReconstroiTransmitidas", "PisoTransmitidas", 3.0},
                                          {"LeituraTransmitidas", "PisoTransmitidas", 0}});
    }, false);
}
