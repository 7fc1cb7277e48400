// The helpdesk's call search as the search tab runs it ("Consultar (F5)"):
// the statement over 20,000 calls of a firm (open and closed, among as many of
// another firm), every row read and its cells and colours put into the grid,
// against its floor in the same run: the same statement through the MariaDB
// C API with every row fetched. At most three times the floor.
//
// Needs a server: bench/com-servidor.sh bench_chamados starts a private one.
// Makes its own database with the declared tables and drops it at the end.
// Runs under the offscreen platform.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/sessao.h"
#include "helpdesk/consulta.h"
#include "helpdesk/frmchamados.h"
#include "platform/relogio.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "schema/larguras.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kChamados = 20000;
constexpr int kClientes = 800;

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"CHAMADOS", "CLIENTES", "EMPRESAS", "SENHA_ABERTURA", "CAD_OCORRENCIA", "CAD_OCORRENCIA_TIPO",
                              "CANAL_ATENDIMENTO", "NOTA_FISCAL_ELETRONICA", "FRM_AUTORIZADOS", "IT_AUTORIZADOS",
                              "SISTEMAS", "SISTEMAS_CLIENTES", "SISTEMAS_CLIENTES_MODULOS", "MODULOS", "LIGACOES",
                              "CONFIGURA", "FUNCIONARIOS", "PRODUTOS_CHAMADO", "ARQUIVOS_CHAMADO", "PRODUTOS"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, "
                                "EMP_CID) VALUES (1, 'PADARIA ESTRELA', '11.222.333/0001-81', '123456', "
                                "'RUA DAS FLORES, 120', 'CENTRO', 'SP', 'SAO PAULO')"));
    cx().executa(QStringLiteral("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, STATUS, SHSTATUS) "
                                "VALUES (7, 7, 'MARIA', 'USU', 'A')"));
    QList<QVariantList> clientes;
    for (int i = 1; i <= kClientes; ++i)
        clientes.append({i, QStringLiteral("CLIENTE %1 LTDA").arg(i), QStringLiteral("N"), QStringLiteral("A"),
                         i % 50 == 0 ? QStringLiteral("S") : QStringLiteral("N")});
    core::InsereVarios(cx(), QStringLiteral("CLIENTES"), {"CLICOD", "CLINOM", "CLIINAT", "CLISTATUS", "CLIBLQD"},
                       clientes);
    QList<QVariantList> chamados;
    for (int i = 1; i <= 2 * kChamados; ++i) {
        const bool daEmpresa = i <= kChamados;
        const bool fechado = i % 2 == 0;
        const QString abertura = QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        chamados.append({daEmpresa ? QStringLiteral("1") : QStringLiteral("2"), daEmpresa ? i : i - kChamados,
                         1 + i % kClientes, QStringLiteral("CLIENTE %1 LTDA").arg(1 + i % kClientes),
                         fechado ? QStringLiteral("F") : QStringLiteral("A"), abertura,
                         i % 3 == 0 ? QStringLiteral("0000-00-00") : QStringLiteral("2024-06-15"),
                         fechado ? abertura : QStringLiteral("0000-00-00"), QStringLiteral("MARIA"),
                         QStringLiteral("JOSE"), QStringLiteral("MARIA"), QStringLiteral("SUPORTE %1").arg(i % 9),
                         QStringLiteral("O CLIENTE RELATA QUE O SISTEMA %1 NAO EMITE A NOTA NO CAIXA %2").arg(i % 7).arg(i % 5),
                         i % 17 == 0 ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("SAO PAULO")});
        if (chamados.size() == 5000) {
            core::InsereVarios(cx(), QStringLiteral("CHAMADOS"),
                               {"CH_EMP", "CH_CODIGO", "CH_CODIGOCLIENTE", "CH_NOMECLIENTE", "CH_STATUS",
                                "CH_DATAABERTURA", "CH_DATAPREVISAO", "CH_DATAFECHAMENTO", "CH_ATENDENTE", "CH_TECNICO",
                                "CH_LOCALIZACAO", "CH_TIPOCHAMADA", "CH_RELATOCLIENTE", "CH_URGENTE",
                                "CH_CIDADECLIENTE"},
                               chamados);
            chamados.clear();
        }
    }
    for (const char* t : {"CHAMADOS", "CLIENTES"})
        cx().executa(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
}

helpdesk::FiltrosConsulta filtros()
{
    helpdesk::FiltrosConsulta f;
    f.empresa = QStringLiteral("1");
    f.situacao = helpdesk::FiltrosConsulta::Situacao::Todos;
    f.dataDoPeriodo = helpdesk::FiltrosConsulta::DataDoPeriodo::Nenhuma;
    f.inicio = QDate(2024, 1, 1);
    f.fim = QDate(2024, 12, 31);
    f.hoje = QDate(2024, 6, 10);
    return f;
}

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// The search as "Consultar (F5)" runs it on the search tab: "FECHADOS E
// ABERTOS" without a period, every call of the firm into the grid.
void PesquisaNaJanela(benchmark::State& st)
{
    auto form = std::make_unique<helpdesk::FRMCHAMADOS>();
    form->abreSemPortao();
    form->show();
    form->findChild<QRadioButton*>(QStringLiteral("OPTTODAS"))->click();
    // The whole year in the period, "Consultar (F5)" allowed.
    form->findChild<core::MascaraEdit*>(QStringLiteral("TXTPERIODO1"))->setText(QStringLiteral("01/01/2024"));
    form->findChild<core::MascaraEdit*>(QStringLiteral("TXTPERIODOFINAL"))->setText(QStringLiteral("31/12/2024"));
    form->findChild<QPushButton*>(QStringLiteral("Command3"))->setEnabled(true);
    for (auto _ : st)
        form->PesquisaChamados();
    const core::Grade* g = form->findChild<core::Grade*>(QStringLiteral("GRIDCONSULTA"));
    st.counters["linhas"] = double(g->Rows() - g->FixedRows() - 1);
}

// The statement alone through the program's data path.
void PesquisaConsulta(benchmark::State& st)
{
    int linhas = 0;
    for (auto _ : st) {
        linhas = helpdesk::ConsultaChamados(filtros()).quantidade();
        benchmark::DoNotOptimize(linhas);
    }
    st.counters["linhas"] = double(linhas);
}

// The same statement through the C API, its values written in, every row fetched.
void PisoPesquisa(benchmark::State& st)
{
    const helpdesk::ConsultaMontada c = helpdesk::MontaConsultaChamados(filtros());
    QString sql = c.sql;
    for (const QVariant& v : c.valores)
        sql.replace(sql.indexOf(u'?'), 1, u'\'' + v.toString() + u'\'');
    const std::string q = sql.toStdString();
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        if (mysql_real_query(capi(), q.data(), q.size()) != 0)
            throw core::Erro(QString::fromUtf8(mysql_error(capi())));
        MYSQL_RES* r = mysql_store_result(capi());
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
    schema::instalaLarguras();
    core::sessao().NRO_OPERADOR = QStringLiteral("7");
    platform::fixaAgora(QDateTime(QDate(2024, 6, 10), QTime(9, 0)));
    benchmark::RegisterBenchmark("PesquisaNaJanela", &PesquisaNaJanela)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PesquisaConsulta", &PesquisaConsulta)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PisoPesquisa", &PisoPesquisa)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_chamados", [&] {
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"PesquisaNaJanela", "PisoPesquisa", 3.0},
                                          {"PesquisaConsulta", "PisoPesquisa", 0}});
    }, false);
}
