// The first page of the NF-e window's transmitted list (300 notes out of
// 20,000, recipients half customers, half suppliers) into a grid, and its
// refill: the recipients' names from one joined query, against the same page
// with one name lookup per row. The joined refill should take at most a fifth
// of the time.
//
// Needs a server: bench/com-servidor.sh bench_listas_nfe starts a private one.
// Makes its own database with the declared tables and drops it at the end. Runs
// under the offscreen platform.
#include "bancodebench.h"
#include "proporcoes.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "widgets/grade.h"
#include "core/inserevarios.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/numeracaonfe.h"
#include "nfe/transmission/listasnfe.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kNotas = 20000;
constexpr int kParceiros = 2000;
const QString CNPJ = QStringLiteral("11.222.333/0001-81");
const QString NOME = QStringLiteral("PADARIA ESTRELA");

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"NOTA_FISCAL_ELETRONICA", "CLIENTES", "FORNECEDORES", "EMPRESAS"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ) VALUES (1, ?, ?)"), {NOME, CNPJ});
    QList<QVariantList> clientes, fornecedores;
    for (int i = 1; i <= kParceiros; ++i) {
        clientes.append({i, QStringLiteral("CLIENTE %1").arg(i)});
        fornecedores.append({i, QStringLiteral("FORNECEDOR %1").arg(i)});
    }
    core::InsereVarios(cx(), QStringLiteral("CLIENTES"), {"CLICOD", "CLINOM"}, clientes);
    core::InsereVarios(cx(), QStringLiteral("FORNECEDORES"), {"FORCOD", "FORNOM"}, fornecedores);
    QList<QVariantList> notas;
    for (int i = 1; i <= kNotas; ++i) {
        notas.append({QStringLiteral("1"), 1 + i % 2, i, QStringLiteral("S"), QStringLiteral("AUTORIZADO"),
                      QStringLiteral("2026-03-01 10:00:00"), i % 2 ? QStringLiteral("C") : QStringLiteral("F"),
                      QString::number(1 + i % kParceiros), QStringLiteral("VENDA"), 10.5 + i % 100,
                      QStringLiteral("S"), QStringLiteral("NFe%1").arg(i, 44, 10, QLatin1Char('0'))});
        if (notas.size() == 5000) {
            core::InsereVarios(cx(), QStringLiteral("NOTA_FISCAL_ELETRONICA"),
                               {"NFE_EMITENTE", "NFE_SERIE", "NFE_NUMERO", "NFE_STATUS", "NFE_SITUACAO",
                                "NFE_DTEMISS", "NFE_DESTTIPO", "NFE_DESTINATARIO", "NFE_NATUOPER", "NFE_TOTALNOTA",
                                "NFE_NOTA_IMPRESSA", "NFE_CHAVEACESSO"},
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

void montaGrade()
{
    for (const char* t : {"SELEC", "CÓDIGO", "DESTINATARIO", "DESCRICAO", "VAL. TOTAL", "DT. EMISS", "SITUAÇÃO",
                          "CCe", "IMPRESSA", "ENVIADA", "CHAVE ACESSO"})
        core::DefineColunaGrid(QString::fromUtf8(t), 1200, QString());
    core::MontaCabecalhoGrid(&grade(), QStringLiteral("MS Sans Serif"), 8);
}

void preenche(const QVector<nfe::transmission::NotaListada>& notas)
{
    grade().setRedraw(false);
    for (const auto& n : notas) {
        for (const QString& c : {QString(), n.codigo, n.destinatario, n.descricao, n.total, n.emissao, n.situacao,
                                 n.cce, n.impressa, n.enviada, n.chave})
            core::AdicionaCelulaGrid(c);
        core::AdicionaLinhaGrid(&grade(), grade().Rows() - 1);
    }
    grade().setRedraw(true);
    QCoreApplication::processEvents();
}

// The first page as the tab shows it: the joined refill into the grid.
void PaginaNaGrade(benchmark::State& st)
{
    for (auto _ : st) {
        montaGrade();
        preenche(nfe::transmission::PaginaTransmitidas(CNPJ, NOME, QString(), nfe::transmission::Pagina::Primeira));
    }
    st.counters["linhas"] = double(grade().Rows() - 2);
}

// The refill as the tab does it: the page and its recipients in one statement.
void PaginaJuntada(benchmark::State& st)
{
    for (auto _ : st) {
        const auto notas =
            nfe::transmission::PaginaTransmitidas(CNPJ, NOME, QString(), nfe::transmission::Pagina::Primeira);
        benchmark::DoNotOptimize(notas.size());
    }
}

// The same page, each row looking its recipient up on its own.
void PaginaPorLinha(benchmark::State& st)
{
    for (auto _ : st) {
        core::Registros r = cx().consulta(
            QStringLiteral("SELECT NFE_SERIE, NFE_NUMERO, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_NATUOPER, "
                           "NFE_TOTALNOTA, NFE_DTEMISS, NFE_SITUACAO, NFE_ORDEM_CCE, NFE_NOTA_IMPRESSA, "
                           "NFE_ENVIO_EMAIL, NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA "
                           "WHERE NFE_EMITENTE = ? AND NFE_STATUS = 'S' GROUP BY NFE_SERIE, NFE_NUMERO "
                           "ORDER BY NFE_SERIE DESC, NFE_NUMERO DESC LIMIT 300"),
            {nfe::transmission::CodigoEmpresaEmitente(CNPJ, NOME)});
        QVector<nfe::transmission::NotaListada> notas;
        for (; !r.eof(); r.proximo()) {
            nfe::transmission::NotaListada n;
            n.codigo = nfe::entry::SerieComZeros(r.campo(0).toLongLong())
                + nfe::entry::NumeroComZeros(r.campo(1).toLongLong());
            n.destinatario = nfe::entry::NomeDestinatarioNota(r.texto(2), r.texto(3));
            n.descricao = r.texto(4);
            n.total = core::FormataNumero(r.texto(5), nfe::entry::CASAS_DECIMAIS_NFE());
            n.emissao = r.texto(6).left(10);
            n.situacao = r.texto(7);
            n.cce = r.texto(8);
            n.impressa = r.texto(9) == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
            n.enviada = r.texto(10) == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
            n.chave = r.texto(11);
            notas.append(n);
        }
        benchmark::DoNotOptimize(notas.size());
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("PaginaNaGrade", &PaginaNaGrade)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PaginaJuntada", &PaginaJuntada)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PaginaPorLinha", &PaginaPorLinha)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_listas_nfe", [&] {
        nfe::entry::CASAS_DECIMAIS_NFE() = 2;
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"PaginaJuntada", "PaginaPorLinha", 0.2}});
    }, false);
}
