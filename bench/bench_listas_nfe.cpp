// The first page of the NF-e window's transmitted list (300 notes out of
// 20,000, recipients half customers, half suppliers) into a grid, and its
// refill: the recipients' names from one joined query, against the same page
// with one name lookup per row. The joined refill should take at most a fifth
// of the time.
//
// The transmission tab's first screen (the notes not yet transmitted and the
// first page of the transmitted ones) with 1,000, 10,000 and 100,000 notes
// stored, against its floor in the same run: the same two statements through
// the MariaDB C API on a copy of the notes with an index on issuer and status.
// At most three times the floor, and flat in the notes stored.
//
// Needs a server: bench/com-servidor.sh bench_listas_nfe starts a private one.
// Makes its own database with the declared tables and drops it at the end. Runs
// under the offscreen platform.
#include "bancodebench.h"
#include "capi.h"
#include "planos.h"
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

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kNotas = 20000;   // of the page cases
constexpr int kParceiros = 2000;
const QString CNPJ = QStringLiteral("11.222.333/0001-81");
const QString NOME = QStringLiteral("PADARIA ESTRELA");

const QStringList COLUNAS_NOTA {"NFE_EMITENTE", "NFE_SERIE", "NFE_NUMERO", "NFE_STATUS", "NFE_SITUACAO", "NFE_DTEMISS",
                                 "NFE_DESTTIPO", "NFE_DESTINATARIO", "NFE_NATUOPER", "NFE_TOTALNOTA",
                                 "NFE_NOTA_IMPRESSA", "NFE_CHAVEACESSO"};

QVariantList nota(const QString& emitente, int serie, int numero, const char* status)
{
    return {emitente, serie, numero, QString::fromLatin1(status),
            QString::fromLatin1(*status == 'S' ? "AUTORIZADO" : "SALVO"), QStringLiteral("2026-03-01 10:00:00"),
            numero % 2 ? QStringLiteral("C") : QStringLiteral("F"), QString::number(1 + numero % kParceiros),
            QStringLiteral("VENDA"), 10.5 + numero % 100, QStringLiteral("S"),
            QStringLiteral("NFe%1").arg(numero, 44, 10, QLatin1Char('0'))};
}

void criaDados()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        for (const char* n : {"NOTA_FISCAL_ELETRONICA", "CLIENTES", "FORNECEDORES", "EMPRESAS"})
            if (t.nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ) VALUES (1, ?, ?), (2, 'MERCADO LUA', "
                                "'44.555.666/0001-10')"),
                 {NOME, CNPJ});
    QList<QVariantList> clientes, fornecedores;
    for (int i = 1; i <= kParceiros; ++i) {
        clientes.append({i, QStringLiteral("CLIENTE %1").arg(i)});
        fornecedores.append({i, QStringLiteral("FORNECEDOR %1").arg(i)});
    }
    core::InsereVarios(cx(), QStringLiteral("CLIENTES"), {"CLICOD", "CLINOM"}, clientes);
    core::InsereVarios(cx(), QStringLiteral("FORNECEDORES"), {"FORCOD", "FORNOM"}, fornecedores);
    // Each issuer's notes still being typed: a handful, however long its history.
    QList<QVariantList> notas;
    for (int i = 1; i <= 12; ++i)
        notas.append(nota(QStringLiteral("1"), 3, i, "N"));
    for (int i = 1; i <= 4; ++i)
        notas.append(nota(QStringLiteral("2"), 3, i, "N"));
    core::InsereVarios(cx(), QStringLiteral("NOTA_FISCAL_ELETRONICA"), COLUNAS_NOTA, notas);
    // The copy of the floor: the same notes, one index on issuer and status in
    // place of the declared ones led by the issuer.
    cx().executa(QStringLiteral("CREATE TABLE NFE_INDEXADA LIKE NOTA_FISCAL_ELETRONICA"));
    cx().executa(QStringLiteral("ALTER TABLE NFE_INDEXADA DROP INDEX NFE_EMITENTE, DROP INDEX NFE_EMITENTE_2, "
                                "ADD INDEX (NFE_EMITENTE, NFE_STATUS)"));
}

// The transmitted notes grow to n: the first issuer's one after another in
// series 1, the second issuer's (a tenth as many) among them; the copy
// follows.
void garanteNotas(int n)
{
    static int ja = 0;
    if (n <= ja)
        return;
    QList<QVariantList> notas;
    for (int i = ja + 1; i <= n; ++i) {
        notas.append(i % 10 == 0 ? nota(QStringLiteral("2"), 1, i, "S") : nota(QStringLiteral("1"), 1 + i % 2, i, "S"));
        if (notas.size() == 5000 || i == n) {
            core::InsereVarios(cx(), QStringLiteral("NOTA_FISCAL_ELETRONICA"), COLUNAS_NOTA, notas);
            notas.clear();
        }
    }
    ja = n;
    cx().executa(QStringLiteral("DELETE FROM NFE_INDEXADA"));
    cx().executa(QStringLiteral("INSERT INTO NFE_INDEXADA SELECT * FROM NOTA_FISCAL_ELETRONICA"));
    for (const char* t : {"NOTA_FISCAL_ELETRONICA", "NFE_INDEXADA", "CLIENTES", "FORNECEDORES"})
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

MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

const QString JUNCAO = QStringLiteral(
    " LEFT JOIN CLIENTES C ON N.NFE_DESTTIPO = 'C' AND C.CLICOD = N.NFE_DESTINATARIO"
    " LEFT JOIN FORNECEDORES F ON NOT (N.NFE_DESTTIPO <=> 'C') AND F.FORCOD = N.NFE_DESTINATARIO");
const QString NOME_DEST = QStringLiteral("CASE WHEN N.NFE_DESTTIPO = 'C' THEN C.CLINOM ELSE F.FORNOM END AS NOME_DESTINATARIO");

// The two statements of the first screen as the lists send them, on the table given.
QStringList consultasDaPrimeiraTela(const QString& tabela)
{
    return {QStringLiteral("SELECT N.NFE_SERIE, N.NFE_NUMERO, N.NFE_SELECAO, N.NFE_NATUOPER, N.NFE_TOTALNOTA, "
                           "N.NFE_DTEMISS, ")
                + NOME_DEST + QStringLiteral(" FROM %1 N").arg(tabela) + JUNCAO
                + QStringLiteral(" WHERE N.NFE_EMITENTE = '1' AND N.NFE_STATUS = 'N' ORDER BY N.NFE_EMITENTE DESC, "
                                 "N.NFE_SERIE DESC, N.NFE_NUMERO DESC, N.NFE_DTEMISS DESC"),
            QStringLiteral("SELECT N.*, ") + NOME_DEST
                + QStringLiteral(" FROM (SELECT NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_DESTTIPO, NFE_DESTINATARIO, "
                                 "NFE_NATUOPER, NFE_TOTALNOTA, NFE_DTEMISS, NFE_SITUACAO, NFE_ORDEM_CCE, "
                                 "NFE_NOTA_IMPRESSA, NFE_ENVIO_EMAIL, NFE_CHAVEACESSO FROM %1 WHERE NFE_EMITENTE = '1' "
                                 "AND NFE_STATUS = 'S' GROUP BY NFE_SERIE, NFE_NUMERO ORDER BY NFE_SERIE DESC, "
                                 "NFE_NUMERO DESC LIMIT 300) N")
                      .arg(tabela)
                + JUNCAO + QStringLiteral(" ORDER BY N.NFE_SERIE DESC, N.NFE_NUMERO DESC")};
}

// The tab's first screen: the notes being typed and the first page of the transmitted.
void PrimeiraTela(benchmark::State& st, int notas)
{
    garanteNotas(notas);
    qint64 linhas = 0;
    for (auto _ : st) {
        const auto nao = nfe::transmission::NotasNaoTransmitidas(CNPJ);
        const auto pagina =
            nfe::transmission::PaginaTransmitidas(CNPJ, NOME, QString(), nfe::transmission::Pagina::Primeira);
        linhas = nao.size() + pagina.size();
        benchmark::DoNotOptimize(linhas);
    }
    st.counters["linhas"] = double(linhas);
}

// The same two statements on the indexed copy, every row fetched.
void PisoPrimeiraTela(benchmark::State& st, int notas)
{
    garanteNotas(notas);
    std::vector<std::string> consultas;
    for (const QString& q : consultasDaPrimeiraTela(QStringLiteral("NFE_INDEXADA")))
        consultas.push_back(q.toStdString());
    size_t linhas = 0;
    for (auto _ : st) {
        linhas = 0;
        for (const std::string& q : consultas) {
            mysql_real_query(capi(), q.data(), q.size());
            MYSQL_RES* r = mysql_store_result(capi());
            while (MYSQL_ROW row = mysql_fetch_row(r)) {
                benchmark::DoNotOptimize(row);
                ++linhas;
            }
            mysql_free_result(r);
        }
    }
    st.counters["linhas"] = double(linhas);
}

void PrimeiraTela1Mil(benchmark::State& st) { PrimeiraTela(st, 1000); }
void PisoPrimeiraTela1Mil(benchmark::State& st) { PisoPrimeiraTela(st, 1000); }
void PrimeiraTela10Mil(benchmark::State& st) { PrimeiraTela(st, 10000); }
void PisoPrimeiraTela10Mil(benchmark::State& st) { PisoPrimeiraTela(st, 10000); }
void PrimeiraTela100Mil(benchmark::State& st) { PrimeiraTela(st, 100000); }
void PisoPrimeiraTela100Mil(benchmark::State& st) { PisoPrimeiraTela(st, 100000); }

void imprimePlanos()
{
    const QStringList q = consultasDaPrimeiraTela(QStringLiteral("NOTA_FISCAL_ELETRONICA"));
    bench::imprimePlano("notes not transmitted, 100,000 stored", q[0]);
    bench::imprimePlano("first page of the transmitted, 100,000 stored", q[1]);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (auto [nome, f] : {std::pair {"PrimeiraTela1Mil", &PrimeiraTela1Mil}, {"PisoPrimeiraTela1Mil", &PisoPrimeiraTela1Mil},
                           {"PrimeiraTela10Mil", &PrimeiraTela10Mil}, {"PisoPrimeiraTela10Mil", &PisoPrimeiraTela10Mil}})
        benchmark::RegisterBenchmark(nome, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PaginaNaGrade", [](benchmark::State& st) {
        garanteNotas(kNotas);
        PaginaNaGrade(st);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PaginaJuntada", &PaginaJuntada)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PaginaPorLinha", &PaginaPorLinha)->Unit(benchmark::kMillisecond);
    for (auto [nome, f] : {std::pair {"PrimeiraTela100Mil", &PrimeiraTela100Mil},
                           {"PisoPrimeiraTela100Mil", &PisoPrimeiraTela100Mil}})
        benchmark::RegisterBenchmark(nome, f)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_listas_nfe", [&] {
        nfe::entry::CASAS_DECIMAIS_NFE() = 2;
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        imprimePlanos();
        bench::imprimeProporcoes(coleta, {{"PaginaJuntada", "PaginaPorLinha", 0.2},
                                          {"PrimeiraTela1Mil", "PisoPrimeiraTela1Mil", 3.0},
                                          {"PrimeiraTela10Mil", "PisoPrimeiraTela10Mil", 3.0},
                                          {"PrimeiraTela100Mil", "PisoPrimeiraTela100Mil", 3.0},
                                          {"PrimeiraTela100Mil", "PrimeiraTela1Mil", 0}});
    }, false);
}
