// A paid-slip return file of 5,000 lines against 50,000 receivables, settled
// as the import window does it (each slip's receivables looked up and settled,
// its slip marked paid in BOLETO and BOLETO2, one transaction), against its
// floor: the same statements, values inline, through the MariaDB C API in one
// transaction. At most twice the floor.
//
// Needs a server: bench/com-servidor.sh bench_retorno_boletos starts a private one.
// Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "finance/slips/arquivosbanco.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kReceber = 50000;
constexpr int kLinhas = 5000;
const QDateTime AGORA(QDate(2026, 2, 3), QTime(9, 8, 7));

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

void executaCapi(const std::string& sql)
{
    if (mysql_real_query(capi(), sql.data(), sql.size()))
        throw core::Erro(QString::fromUtf8(mysql_error(capi())));
}

// The slip number of line i: every tenth one has no receivable, each other one
// the receivable of that id, whose document is the number in 13 digits.
qlonglong numeroDaLinha(int i) { return i % 10 == 9 ? 900000 + i : 4LL * i + 1; }

// 50,000 receivables: the slips' documents in 13 digits, the rest plain
// numbers, instalment texts and numbers that only hold a slip's digits.
void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"CONTAS_RECEBER", "BOLETO", "BOLETO2"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    for (int bloco = 0; bloco < kReceber; bloco += 5000) {
        std::string sql = "INSERT INTO CONTAS_RECEBER (COR_ID,COR_LOJA,COR_DOCUMENTO,COR_STATUS,COR_EMI,COR_VARPAC) VALUES ";
        for (int i = bloco; i < bloco + 5000; ++i) {
            const int id = i + 1;
            std::string documento;
            switch (i % 4) {
            case 0: documento = QStringLiteral("%1").arg(id, 13, 10, QLatin1Char('0')).toStdString(); break;
            case 1: documento = std::to_string(id); break;
            case 2: documento = std::to_string(id) + "/1"; break;
            default: documento = "1" + std::to_string(id); break;
            }
            sql += (i > bloco ? ",(" : "(") + std::to_string(id) + ",'1','" + documento + "','N','2',99.5)";
        }
        executaCapi(sql);
    }
    std::string slips = "INSERT INTO BOLETO (id_pedido,sacado,valor,pago) VALUES ";
    for (int i = 0; i < kLinhas; ++i)
        slips += (i ? ",(" : "(") + std::to_string(numeroDaLinha(i)) + ",'X',10,'')";
    executaCapi(slips);
}

QString linha102(qlonglong numero)
{
    QString l(400, u' ');
    l.replace(0, 3, QStringLiteral("102"));
    l.replace(37, 12, QStringLiteral("USODAEMPRESA"));
    l.replace(70, 12, QStringLiteral("%1").arg(numero, 11, 10, QLatin1Char('0')) + u'0');
    l.replace(253, 11, QStringLiteral("00000000150"));
    l.replace(264, 2, QStringLiteral("25"));
    l.replace(295, 6, QStringLiteral("150126"));
    return l;
}

const QStringList& arquivo()
{
    static const QStringList linhas = [] {
        QStringList l;
        for (int i = 0; i < kLinhas; ++i)
            l << linha102(numeroDaLinha(i));
        return l;
    }();
    return linhas;
}

void reabre()
{
    executaCapi("UPDATE CONTAS_RECEBER SET COR_STATUS = 'N'");
    executaCapi("UPDATE BOLETO SET pago = ''");
}

void Retorno5000(benchmark::State& st)
{
    int baixados = 0;
    for (auto _ : st) {
        st.PauseTiming();
        reabre();
        st.ResumeTiming();
        const finance::slips::ResultadoBoletosPagos r =
            finance::slips::ImportaBoletosPagos(cx(), arquivo(), QStringLiteral("RETORNO_PAGOS.TXT"), AGORA);
        if (!r.erro.isEmpty() || r.baixados != kLinhas - kLinhas / 10)
            st.SkipWithError("return file not settled");
        baixados = r.baixados;
    }
    st.counters["baixados"] = baixados;
}

// The floor: per line the same look-up, settlement and two slip updates, values inline.
void RetornoCapi5000(benchmark::State& st)
{
    for (auto _ : st) {
        st.PauseTiming();
        reabre();
        st.ResumeTiming();
        executaCapi("START TRANSACTION");
        int baixados = 0;
        for (int i = 0; i < kLinhas; ++i) {
            const std::string n = std::to_string(numeroDaLinha(i));
            executaCapi("SELECT COR_ID FROM CONTAS_RECEBER WHERE COR_DOCUMENTO_NUM = " + n + " LIMIT 1");
            MYSQL_RES* r = mysql_store_result(capi());
            const bool achou = mysql_num_rows(r) > 0;
            mysql_free_result(r);
            if (!achou)
                continue;
            executaCapi("UPDATE CONTAS_RECEBER SET COR_PAG = '2026-01-15', COR_DATDOC = '2026-02-03 09:08:07', "
                        "COR_STATUS = 'S', COR_IMPORT = 'S', COR_VARPAC = '150.25', COR_ACRESC = '0.00', "
                        "COR_FORMA_PAG = '', COR_LOG = 'RETORNO_PAGOS.TXT', COR_VALLIQ = '150.25', "
                        "COR_DESCONTO = '0.00', COR_TARIFA = '0.00' WHERE COR_DOCUMENTO_NUM = " + n
                        + " AND COR_STATUS = 'N'");
            for (const char* tabela : {"BOLETO", "BOLETO2"})
                executaCapi(std::string("UPDATE ") + tabela + " SET pago = 'S', data_pagto = '2026-02-03' "
                            "WHERE ID_PEDIDO = " + n);
            ++baixados;
        }
        executaCapi("COMMIT");
        if (baixados != kLinhas - kLinhas / 10)
            st.SkipWithError("floor: return file not settled");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("Retorno5000", &Retorno5000)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("RetornoCapi5000", &RetornoCapi5000)->Unit(benchmark::kMillisecond)->Iterations(5);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_retorno_boletos", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"Retorno5000", "RetornoCapi5000", 2.0}});
    }, false);
}
