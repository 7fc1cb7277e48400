// The import of a representative's order file of 30,000 lines (5,000 orders of
// five items each): the file read, checked and written as the window imports
// it, against its floor in the same run: the same rows of both tables through
// the multi-row insert alone, in one transaction. At most twice the floor.
//
// Needs a server: bench/com-servidor.sh bench_importa_pedidos starts a private
// one. Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/inserevarios.h"
#include "sales/pedidosftp.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kPedidos = 5000;
constexpr int kItens = 5;

QByteArray arquivo()
{
    QByteArray t;
    for (int p = 0; p < kPedidos; ++p) {
        t += "2^1^1^" + QByteArray::number(1 + p % 2000) + "^a^b^c^2020-03-" + QByteArray::number(10 + p % 18)
           + " 10:00:00^d^e^f^" + QByteArray::number(100 + p % 300) + ".5^g^ENTREGAR NA PORTA " + QByteArray::number(p)
           + "^\r\n";
        for (int i = 0; i < kItens; ++i)
            t += "3^1^PROD" + QByteArray::number((p * 7 + i) % 3000) + "^" + QByteArray::number(1 + i) + ".5^"
               + QByteArray::number(10 + i) + ".3333^\r\n";
    }
    return t;
}

void criaTabelas()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"ORCAMENTO", "ITEM_ORCAMENTO"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
}

void esvazia()
{
    cx().executa(QStringLiteral("DELETE FROM ITEM_ORCAMENTO"));
    cx().executa(QStringLiteral("DELETE FROM ORCAMENTO"));
}

// The file as the window imports it: read, checked, written.
void ImportaArquivo(benchmark::State& st)
{
    const QByteArray bytes = arquivo();
    qsizetype pedidos = 0;
    for (auto _ : st) {
        const sales::LeituraPedidos l = sales::LePedidosDoArquivo(bytes);
        pedidos = sales::GravaPedidosImportados(cx(), QStringLiteral("12"), l.pedidos).size();
        st.PauseTiming();
        esvazia();
        st.ResumeTiming();
    }
    st.counters["linhas"] = double(kPedidos * (1 + kItens));
    st.counters["pedidos"] = double(pedidos);
}

// The same rows, made beforehand, through the multi-row insert in one transaction.
void PisoInsereVarios(benchmark::State& st)
{
    QList<QVariantList> cabecalhos, itens;
    for (int p = 0; p < kPedidos; ++p) {
        const QString codigo = QString::number(p + 1);
        cabecalhos.append({codigo, QStringLiteral("PEDIDO_ONLINE"), QStringLiteral("12"),
                           QStringLiteral("P.C-ENTREGAR NA PORTA %1").arg(p), QString::number(1 + p % 2000),
                           QStringLiteral("2020-03-%1 10:00:00").arg(10 + p % 18), QStringLiteral("P"),
                           QStringLiteral("%1.5").arg(100 + p % 300)});
        for (int i = 0; i < kItens; ++i)
            itens.append({codigo, QString::number(i + 1), QStringLiteral("PROD%1").arg((p * 7 + i) % 3000),
                          QStringLiteral("%1.5").arg(1 + i), QStringLiteral("%1.33").arg(10 + i),
                          QStringLiteral("%1.00").arg(15 + i)});
    }
    for (auto _ : st) {
        core::Transacao t(cx());
        core::InsereVarios(cx(), QStringLiteral("ORCAMENTO"),
                           {"ORC_COD", "ORC_TIPO_ORCAMENTO", "ORC_OPER", "ORC_OBSERVACAO", "ORC_CLI", "ORC_DATA",
                            "ORC_STATUS", "ORC_TOTAL"},
                           cabecalhos);
        core::InsereVarios(cx(), QStringLiteral("ITEM_ORCAMENTO"),
                           {"ITORC_COD", "ITORC_ITEM", "ITORC_PROD", "ITORC_QTD", "ITORC_UNIT", "ITORC_TOTAL"}, itens);
        t.commit();
        st.PauseTiming();
        esvazia();
        st.ResumeTiming();
    }
    st.counters["linhas"] = double(kPedidos * (1 + kItens));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ImportaArquivo", &ImportaArquivo)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("PisoInsereVarios", &PisoInsereVarios)->Unit(benchmark::kMillisecond)->Iterations(5);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_importa_pedidos", [&] {
        criaTabelas();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"ImportaArquivo", "PisoInsereVarios", 2.0}});
    }, false);
}
