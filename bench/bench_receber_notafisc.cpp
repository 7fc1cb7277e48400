// The receivables the older NF-e window posts for an authorised note of 120
// installments (the setting read, the sales CFOPs, the installments, the
// call's services, and the 120 CONTAS_RECEBER rows under new codes in one
// transaction), against the floor: the same 120 rows as one multi-row insert
// through the MariaDB C API. At most three times the floor.
//
// Needs a server: bench/com-servidor.sh bench_receber_notafisc starts a
// private one. Makes its own database with the declared tables and drops it
// at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "nfe_legacy/transmission/receberautorizadanotafisc.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"

#include "nfe/transmission/secoesnfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/inserevarios.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kParcelas = 120;
const QDate HOJE(2026, 3, 2);

void criaDados(const QTemporaryDir& pasta)
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"CONTAS_RECEBER", "CFOP_NOTA", "DUPLICATA_NFE", "PRODUTOS_CHAMADO", "PRODUTOS"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    cx().executa(QStringLiteral("INSERT INTO CFOP_NOTA (CFOP) VALUES ('5102'), ('5405'), ('6102'), ('6108')"));
    cx().executa(QStringLiteral("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_SERVICO) VALUES "
                                "('S1', 'INSTALACAO', 'S'), ('P1', 'CABO', 'N')"));
    cx().executa(QStringLiteral("INSERT INTO PRODUTOS_CHAMADO (PRODCH_CHAMADO, PRODCH_PROD, PRODCH_ITEM, PRODCH_EMP, "
                                "PRODCH_TOTAL) VALUES ('55', 'S1', '1', '1', 240), ('55', 'P1', '2', '1', 100)"));
    QList<QVariantList> parcelas;
    for (int i = 1; i <= kParcelas; ++i)
        parcelas.append({QStringLiteral("001000000123"), QStringLiteral("1"), QStringLiteral("123/%1").arg(i),
                         HOJE.addMonths(i).toString(QStringLiteral("dd/MM/yyyy")), 100});
    core::InsereVarios(cx(), QStringLiteral("DUPLICATA_NFE"),
                       {"DUP_NFE", "DUP_EMITENTE", "DUP_NUMERO", "DUP_VENC", "DUP_VALOR"}, parcelas);
    // Receivables already there, so that the codes are taken from a table with rows.
    QList<QVariantList> outras;
    for (int i = 1; i <= 5000; ++i)
        outras.append({i, QStringLiteral("1"), QStringLiteral("OUTRA %1").arg(i), QStringLiteral("1")});
    core::InsereVarios(cx(), QStringLiteral("CONTAS_RECEBER"), {"COR_ID", "COR_LOJA", "COR_NF", "COR_EMI"}, outras);
    platform::setRaizDrives(pasta.path());
    QDir().mkpath(pasta.path() + QStringLiteral("/c"));
    QFile config(platform::caminho(QStringLiteral("C:\\CONFIG.INI")));
    config.open(QIODevice::WriteOnly);
    config.write("IP:127.0.0.1\r\nNFE_LANCA_CONTAS_RECEBER:S\r\n");
    config.close();
    core::ini().ARQUIVO_CONFIG = QStringLiteral("C:\\CONFIG.INI");
    platform::fixaAgora(QDateTime(HOJE, QTime(10, 0)));
}

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// The note and the run's arrays: a total of 12,000.00 and ten items of sales CFOPs.
void PostaNota(benchmark::State& st)
{
    nfe::transmission::NotaNFe nota;
    for (const auto& [c, v] : {std::pair {"NFE_EMITENTE", "1"}, {"NFE_SERIE", "1"}, {"NFE_NUMERO", "123"},
                               {"NFE_DESTINATARIO", "10"}, {"NFE_OSRELACIONADA", "55"}})
        nota.define(QString::fromLatin1(c), QString::fromLatin1(v));
    nfe_legacy::transmission::DadosNFeControle dados;
    dados.VETOR_TOTAL[13] = QStringLiteral("12000.00");
    nfe_legacy::transmission::DimensionaVETOR_DET(dados, 10);
    for (int i = 0; i < 10; ++i)
        dados.det(5, i) = i % 2 ? QStringLiteral("5102") : QStringLiteral("5405");
    const qint64 antes = cx().consulta(QStringLiteral("SELECT COUNT(*) FROM CONTAS_RECEBER")).campo(0).toLongLong();
    for (auto _ : st)
        nfe_legacy::transmission::LancaContasReceberNotaFisc(nullptr, nota, dados);
    const qint64 depois = cx().consulta(QStringLiteral("SELECT COUNT(*) FROM CONTAS_RECEBER")).campo(0).toLongLong();
    st.counters["linhas"] = double(depois - antes) / double(st.iterations());
}

// The same rows, codes given, as one multi-row insert through the C API.
void PisoPostaNota(benchmark::State& st)
{
    long long codigo = cx().consulta(QStringLiteral("SELECT MAX(COR_ID) FROM CONTAS_RECEBER")).campo(0).toLongLong();
    const std::string cabeca =
        "INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_CLI, COR_DESC, COR_NF, COR_VALOR, COR_DATLANC, "
        "COR_DTENTRADA, COR_DATLANC_BOL, COR_PAG, COR_DATDOC, COR_VALLIQ, COR_TARIFA, COR_QTD_RES, COR_DESCONTO, "
        "COR_ACRESC, COR_OBS, COR_LOG, COR_DOCT, COR_FORMA_PAG, COR_IMPORT, COR_STATUS, COR_FISCAL, COR_EMI, COR_MES, "
        "COR_VENC, COR_NPARCELA, COR_PARCELA, COR_DOCUMENTO, COR_VARPAC) VALUES ";
    // Every row's values but its code, written once.
    std::vector<std::string> restos;
    for (int i = 1; i <= kParcelas; ++i) {
        const QDate v = HOJE.addMonths(i);
        restos.push_back(QStringLiteral(",'1','10','NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000123','001000000123',"
                                        "'12240.00','2026-03-02','2026-03-02','0000-00-00','0000-00-00',"
                                        "'0000-00-00 00:00:00','0.00','0.00','0.00','0.00','0.00','','','','','N','N',"
                                        "'S','1','%1','%2','%3','%4','123/%4','102.00')")
                             .arg(v.toString(QStringLiteral("MM/yy")), v.toString(QStringLiteral("yyyy-MM-dd")))
                             .arg(kParcelas)
                             .arg(i)
                             .toStdString());
    }
    for (auto _ : st) {
        std::string sql = cabeca;
        for (int i = 0; i < kParcelas; ++i)
            sql += (i > 0 ? ",(" : "(") + std::to_string(++codigo) + restos[i];
        if (mysql_real_query(capi(), sql.data(), sql.size()) != 0)
            st.SkipWithError(mysql_error(capi()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("PostaNota", &PostaNota)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoPostaNota", &PisoPostaNota)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    QTemporaryDir pasta;
    return bench::executaComBanco("bench_receber_notafisc", [&] {
        criaDados(pasta);
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"PostaNota", "PisoPostaNota", 3.0}});
    }, false);
}
