// The crash copy of a 990-item NF-e (the most the item line takes): one write
// as the NF-e window does it after each change (one transaction, one insert
// command per table), its restore, and the same write with one statement per
// row and no transaction: each statement built by the statement builder, as
// every form builds its statements, and (for comparison) each hand-prepared
// with the header's first columns only. The window's write should take at most
// a tenth of the builder's row-by-row one. Both writes run twice: with each commit flushed to disk,
// as a server runs by default, and with the flush left to the server's second
// (the benchmark server's setting, which makes a thousand commits cheap).
// The restore is measured beside its floor, the same rows read through the
// MariaDB C API (every statement the restore runs, each row fetched): at most
// three times it.
//
// Needs a server: bench/com-servidor.sh bench_queda_nfe starts a private one.
// Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/insertupdate.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/quedanfe.h"
#include "nfe/entry/rascunhonfe.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"

#include <QCoreApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times how long saving and reloading one large draft takes, with one set of test data behind
// every case. main opens a private database, criaTabelas fills in the lookup rows, and the cases
// then run one after another on the same terminal's rows, going through the shared connection or,
// for the floor reading, a second one through the C API. The draft comes from nota() and the item
// column names from colunasDosItens(), so the writes being compared carry the same number of items
// and columns. The collected times are set against each other once all the cases have run.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The 990 also appears in the registered case names and in the 9.900,00 product total set in
// nota(), so a change here must be carried to both.
constexpr int kItens = 990;
// Each delete, insert and read picks its rows by this value. LeituraDaCopia990 pastes it between
// single quotes into SQL text, so it must hold no quote or backslash.
const QString TERMINAL = QStringLiteral("caixa-01");

// Creates just the tables the cases touch: those whose names start with QUEDA_NFE, plus the two
// that turn the issuer's and the carrier's names into codes. Must run before any case, inside the
// database that executaComBanco provides.
void criaTabelas()
{
    QList<schema::Tabela> tabelas;
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome.startsWith(QLatin1String("QUEDA_NFE"), Qt::CaseInsensitive)
            || t.nome.compare(QLatin1String("EMPRESAS"), Qt::CaseInsensitive) == 0
            || t.nome.compare(QLatin1String("TRANSPORTADORA"), Qt::CaseInsensitive) == 0)
            tabelas.append(t);
    schema::CriaTabelas(cx(), tabelas);
    // Name and CNPJ must equal emitenteNome and emitenteCnpj in nota(): the builder case looks the
    // issuer up by both and finds code 1, the same code the hand-prepared header insert writes as
    // a literal.
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ) VALUES (1, 'PADARIA ESTRELA', "
                                "'11.222.333/0001-81')"));
    // RAPIDO is the carrier named in nota(), and code 5 is repeated as a literal in the floor
    // reading's second query. Change the three together.
    cx().executa(QStringLiteral("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'RAPIDO')"));
}

// Builds the draft on the first call and hands out the same constant object afterwards, so the
// cases share one input and cannot alter it for each other.
const nfe::entry::RascunhoNFe& nota()
{
    static const nfe::entry::RascunhoNFe n = [] {
        nfe::entry::RascunhoNFe r;
        r.emitenteNome = QStringLiteral("PADARIA ESTRELA");
        r.emitenteCnpj = QStringLiteral("11.222.333/0001-81");
        r.destinatarioCodigo = QStringLiteral("7");
        r.serie = QStringLiteral("001");
        r.numero = QStringLiteral("000000042");
        r.dataEmissao = QStringLiteral("02/03/2026");
        r.dataSaidaEntrada = QStringLiteral("02/03/2026");
        r.horaSaidaEntrada = QStringLiteral("10:00:00");
        r.natureza = QStringLiteral("VENDA DE MERCADORIA");
        r.transportadora = QStringLiteral("RAPIDO");
        // 990 items at 10,00 each give 9.900,00. The draft keeps amounts as the window shows them,
        // with a decimal comma, so writes to SQL have to convert or replace them.
        r.totais.produtos = QStringLiteral("9.900,00");
        // One volume, one coupon and one vehicle: the row-by-row cases call first() on these
        // lists, so none of them may be left empty.
        r.volumes = {{"1", "CAIXA", "M", "1", "10,0", "9,0"}};
        r.cupons = {QStringLiteral("001123456")};
        r.veiculos = {{"X", "ABC1234"}};
        for (int i = 1; i <= kItens; ++i) {
            const int l = r.itens.adiciona();
            // Fills all 54 columns by position (C0 to C53) so that each has text to store. The
            // named cells are set afterwards because this loop would overwrite them.
            for (int c = 0; c < 54; ++c)
                r.itens.setCelulaEm(l, c, QStringLiteral("C%1").arg(c));
            r.itens.setCelula(l, QStringLiteral("ITEM"), QString::number(i));
            r.itens.setCelula(l, QStringLiteral("CÓDIGO."), QStringLiteral("P%1").arg(i));
            r.itens.setCelula(l, QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO DE TESTE %1").arg(i));
            r.itens.setCelula(l, QStringLiteral("VAL.UNIT."), QStringLiteral("10,00"));
            r.itens.setCelula(l, QStringLiteral("QTD"), QStringLiteral("1"));
            r.itens.setCelula(l, QStringLiteral("VAL.TOTAL"), QStringLiteral("10,00"));
            r.itens.setCelula(l, QStringLiteral("NÃO COMPÕE TOTAL"), QStringLiteral("N"));
        }
        return r;
    }();
    return n;
}

// The window's write.
void GravaCopia990(benchmark::State& st)
{
    for (auto _ : st)
        nfe::entry::GravaQuedaNFe(cx(), TERMINAL, nota());
}

// The restore's reading of the same copy.
void RestauraCopia990(benchmark::State& st)
{
    // Written outside the timed loop, so that there is a copy to read even when this case is run
    // alone by a filter.
    nfe::entry::GravaQuedaNFe(cx(), TERMINAL, nota());
    for (auto _ : st) {
        // The result is dereferenced without a test, which relies on the copy written just above.
        // The 2 is the same number main stores in CASAS_DECIMAIS_NFE.
        const auto q = nfe::entry::LeQuedaNFe(cx(), TERMINAL, 2);
        benchmark::DoNotOptimize(q->nota.itens.quantidade());
    }
}

// Declared ahead because the floor reading below uses the list before its definition.
QStringList colunasDosItens();

// Opens the second connection on first use and keeps it for later calls. It asks the shared
// connection which database is current, so the first call must come after executaComBanco has set
// one up.
MYSQL* capi()
{
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// The floor of the restore: the statements it runs, each row fetched with
// its fields' lengths.
void LeituraDaCopia990(benchmark::State& st)
{
    // The reading goes through another connection, which sees these rows only once the write's
    // transaction has been committed.
    nfe::entry::GravaQuedaNFe(cx(), TERMINAL, nota());
    std::string t = "'";
    t += TERMINAL.toStdString();
    t += '\'';
    std::vector<std::string> consultas {"SELECT * FROM QUEDA_NFE WHERE QNFE_TERMINAL = " + t + " LIMIT 1",
                                        "SELECT trans_razao FROM TRANSPORTADORA WHERE trans_cod = '5' LIMIT 1"};
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // other braces follow it. Each table has its own name for the terminal column, hence the
    // pairs.
    for (const auto& [tabela, coluna] :
         {std::pair {"QUEDA_NFE_CUPONS", "QNFECUP_TERMINAL"}, {"QUEDA_NFE_DUPLICATAS", "QNFEDUP_TERMINAL"},
          {"QUEDA_NFE_VEICULO", "QNFEPLACA_TERMINAL"}, {"QUEDA_NFE_REFERENCIAS", "QNFEREF_TERMINAL"},
          {"QUEDA_NFE_ENDERECOS", "QNFEEND_TERMINAL"}})
        consultas.push_back(std::string("SELECT * FROM ") + tabela + " WHERE " + coluna + " = " + t);
    // The items by the columns the copy writes, as the restore reads them.
    std::string itens = "SELECT QNFEPROD_ORDEM";
    // mid(1) drops the terminal column, whose place QNFEPROD_ORDEM has taken, so the text runs
    // "SELECT QNFEPROD_ORDEM,QNFEPROD_ITEM,..." and still names 55 columns.
    for (const QString& c : colunasDosItens().mid(1)) {
        itens += ',';
        itens += c.toStdString();
    }
    consultas.push_back(itens + " FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = " + t);
    size_t linhas = 0;
    for (auto _ : st) {
        // Reset on each pass so that the reported counter is the rows of one reading, not the sum
        // over all iterations.
        linhas = 0;
        for (const std::string& q : consultas) {
            mysql_real_query(capi(), q.data(), q.size());
            // Brings the whole result to the client before the first row is looked at, so the
            // transfer is part of the measured time.
            MYSQL_RES* r = mysql_store_result(capi());
            while (MYSQL_ROW row = mysql_fetch_row(r)) {
                benchmark::DoNotOptimize(row);
                // The lengths belong to the row fetched last, so they are asked for inside the
                // loop, before the next fetch replaces them.
                benchmark::DoNotOptimize(mysql_fetch_lengths(r));
                ++linhas;
            }
            mysql_free_result(r);
        }
    }
    st.counters["linhas"] = double(linhas);
}

// The item columns of the copy, in the grid's order.
QStringList colunasDosItens()
{
    // The terminal comes first, which shifts the rest by one: grid column c is colunas[c + 1]. The
    // 54 names below must keep the grid's order and count, because the insert loops pair them with
    // cells by position alone.
    QStringList colunas {QStringLiteral("QNFEPROD_TERMINAL")};
    for (const char* c :
         {"QNFEPROD_ITEM", "QNFEPROD_CODIGO", "QNFEPROD_DESCRICAO", "QNFEPROD_UNITARIO", "QNFEPROD_QTD", "QNFEPROD_TOTAL",
          "QNFEPROD_COMPOE", "QNFEPROD_CFOP", "QNFEPROD_NCM", "QNFEPROD_CST", "QNFEPROD_ALIQ_APLICAVEL",
          "QNFEPROD_CREDITO_ICMS", "QNFEPROD_MOTIVO_DESONERACAO", "QNFEPROD_MODALIDADE_ICMS", "QNFEPROD_REDUCAO_BC_ICMS",
          "QNFEPROD_ALIQ_ICMS", "QNFEPROD_BC_ICMS", "QNFEPROD_VALOR_ICMS", "QNFEPROD_BC_ICMS_DT_RETIDO",
          "QNFEPROD_ICMS_ST_RETIDO", "QNFEPROD_MODALIDADE_ICMS_ST", "QNFEPROD_REDUCAO_BC_ICMS_ST",
          "QNFEPROD_MARGEM_VALOR_ADICIONAL", "QNFEPROD_ALIQ_ICMS_ST", "QNFEPROD_BC_ICMS_ST", "QNFEPROD_VALOR_ICMS_ST",
          "QNFEPROD_SEGURO", "QNFEPROD_FRETE", "QNFEPROD_DESCONTO", "QNFEPROD_DESPESAS", "QNFEPROD_TIPO",
          "QNFEPROD_TRIBUTACAO", "QNFEPROD_CST_IPI", "QNFEPROD_TIPO_IPI", "QNFEPROD_BC_QTD_IPI", "QNFEPROD_ALIQ_VAL_IPI",
          "QNFEPROD_TOTAL_IPI", "QNFEPROD_CST_PIS", "QNFEPROD_TIPO_PIS", "QNFEPROD_BC_QTD_PIS", "QNFEPROD_ALIQ_VAL_PIS",
          "QNFEPROD_TOTAL_PIS", "QNFEPROD_CST_COFINS", "QNFEPROD_TIPO_COFINS", "QNFEPROD_BC_QTD_COFINS",
          "QNFEPROD_ALIQ_VAL_COFINS", "QNFEPROD_TOTAL_COFINS", "QNFEPROD_BC_ISSQN", "QNFEPROD_ALIQ_ISSQN",
          "QNFEPROD_TOT_ISSQN", "QNFEPROD_MUN_ISSQN", "QNFEPROD_SERV_ISSQN", "QNFEPROD_ISS_ISSQN", "QNFEPROD_INC_ISSQN"})
        colunas << QString::fromLatin1(c);
    return colunas;
}

// The seven deletes of the terminal's rows, one statement each.
void apagaLinhaALinha()
{
    // Table and column names cannot be bound as parameters, so they are put into the text from
    // this fixed list, while the terminal is bound. Both row-by-row cases call this first in each
    // pass; otherwise the rows of the previous pass would still be there.
    for (const auto& [tabela, coluna] :
         {std::pair {"QUEDA_NFE", "QNFE_TERMINAL"}, {"QUEDA_NFE_CUPONS", "QNFECUP_TERMINAL"},
          {"QUEDA_NFE_DUPLICATAS", "QNFEDUP_TERMINAL"}, {"QUEDA_NFE_VEICULO", "QNFEPLACA_TERMINAL"},
          {"QUEDA_NFE_PRODUTOS", "QNFEPROD_TERMINAL"}, {"QUEDA_NFE_REFERENCIAS", "QNFEREF_TERMINAL"},
          {"QUEDA_NFE_ENDERECOS", "QNFEEND_TERMINAL"}})
        cx().executa(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(tabela),
                                                                         QString::fromLatin1(coluna)),
                     {TERMINAL});
}

// The same rows one statement each, no transaction: seven deletes, the header,
// then one insert per coupon, vehicle and item.
void GravaCopiaLinhaALinha990(benchmark::State& st)
{
    const nfe::entry::RascunhoNFe& n = nota();
    const QStringList colunas = colunasDosItens();
    // Built once, before timing starts. One mark plus 54 repeats of ",?" gives the 55 marks for
    // the 55 columns.
    const QString insereItem = QStringLiteral("INSERT INTO QUEDA_NFE_PRODUTOS (%1) VALUES (?%2)")
                                   .arg(colunas.join(u','), QStringLiteral(",?").repeated(colunas.size() - 1));
    for (auto _ : st) {
        apagaLinhaALinha();
        cx().executa(QStringLiteral("INSERT INTO QUEDA_NFE (QNFE_TERMINAL, QNFE_EMITENTE, QNFE_SERIE, QNFE_NUMERO, "
                                    "QNFE_NATUREZA_OPERACAO, QNFE_VALOR_PRODUTOS) VALUES (?, '1', ?, ?, ?, ?)"),
                     {TERMINAL, n.serie, n.numero, n.natureza, QStringLiteral("9900.00")});
        cx().executa(QStringLiteral("INSERT INTO QUEDA_NFE_CUPONS (QNFECUP_TERMINAL, QNFECUP_CUPOM) VALUES (?, ?)"),
                     {TERMINAL, n.cupons.first()});
        cx().executa(QStringLiteral("INSERT INTO QUEDA_NFE_VEICULO (QNFEPLACA_TERMINAL, QNFEPLACA_SELECAO, "
                                    "QNFEPLACA_PLACA) VALUES (?, ?, ?)"),
                     {TERMINAL, n.veiculos.first().marca, n.veiculos.first().veiculo});
        for (int i = 0; i < n.itens.quantidade(); ++i) {
            // Values go in the order of colunas: terminal first, then the 54 cells. Cells 3 to 5
            // (unit price, quantity, total) are replaced by the fixed text 10.00, since the draft
            // holds them in comma form.
            QVariantList v {TERMINAL};
            for (int c = 0; c < 54; ++c)
                v << (c >= 3 && c <= 5 ? QStringLiteral("10.00") : n.itens.celulaEm(i, c));
            cx().executa(insereItem, v);
        }
    }
}

// The same write as the rows-by-row one, with each statement built as every
// form builds its statements: the issuer's and the carrier's codes looked up,
// then every row through the statement builder (each column a typed value, the
// amounts through ValorParaSql), the header with all its columns; each
// statement on its own, no transaction.
void GravaCopiaPeloConstrutor990(benchmark::State& st)
{
    using core::AdicionaCampoValor;
    const nfe::entry::RascunhoNFe& n = nota();
    const QStringList colunas = colunasDosItens();
    for (auto _ : st) {
        apagaLinhaALinha();
        QString emitente, transportadora;
        // Looked up again in every pass, so the two queries count in the measured time. If no row
        // matches, the code stays an empty string and the insert goes ahead with it.
        core::Registros e = cx().consulta(
            QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ?"),
            {n.emitenteCnpj, n.emitenteNome});
        if (!e.eof())
            emitente = e.texto(0);
        core::Registros t = cx().consulta(QStringLiteral("SELECT trans_cod FROM TRANSPORTADORA WHERE trans_razao = ?"),
                                          {n.transportadora});
        if (!t.eof())
            transportadora = t.texto(0);
        const auto valor = [](const QString& texto) { return core::ValorParaSql(texto); };
        const nfe::entry::TotaisNota& v = n.totais;
        // The builder gathers its fields in state shared between calls, so leftovers must go
        // before the header's first field. The inserts further down do not clear it again and so
        // count on ExecutaInsert leaving the list empty.
        core::LimpaCamposValores();
        AdicionaCampoValor(QStringLiteral("QNFE_TERMINAL"), TERMINAL);
        AdicionaCampoValor(QStringLiteral("QNFE_EMITENTE"), emitente);
        AdicionaCampoValor(QStringLiteral("QNFE_DESTINATARIO"), n.destinatarioCodigo);
        AdicionaCampoValor(QStringLiteral("QNFE_SERIE"), n.serie);
        AdicionaCampoValor(QStringLiteral("QNFE_NUMERO"), n.numero);
        // The draft's 02/03/2026 is day first; here it is written out already in SQL order. The
        // exit field below joins the draft's date and time the same way.
        AdicionaCampoValor(QStringLiteral("QNFE_DATA_EMISSAO"), QStringLiteral("2026-03-02"));
        AdicionaCampoValor(QStringLiteral("QNFE_NATUREZA_OPERACAO"), n.natureza);
        AdicionaCampoValor(QStringLiteral("QNFE_TIPO_DOCUMENTO"), n.tipoDocumentoNota);
        AdicionaCampoValor(QStringLiteral("QNFE_DATA_SAIDA_ENTRADA"), QStringLiteral("2026-03-02 10:00:00"));
        AdicionaCampoValor(QStringLiteral("QNFE_FORMA_PAGAMENTO"), n.formaPagamento);
        AdicionaCampoValor(QStringLiteral("QNFE_FORMA_EMISSAO"), n.formaEmissao);
        AdicionaCampoValor(QStringLiteral("QNFE_FINALIDADE_EMISSAO"), n.finalidade);
        AdicionaCampoValor(QStringLiteral("QNFE_UF"), n.ufNota);
        AdicionaCampoValor(QStringLiteral("QNFE_MUNICIPIO"), n.municipioNota);
        for (const auto& [coluna, texto] :
             {std::pair {"QNFE_VALOR_PRODUTOS", v.produtos}, {"QNFE_VALOR_SERVICOS", v.servicos},
              {"QNFE_VALOR_SEGURO", v.seguro}, {"QNFE_VALOR_FRETE", v.frete}, {"QNFE_VALOR_DESCONTO", v.desconto},
              {"QNFE_VALOR_DESPESAS", v.despesas}, {"QNFE_VALOR_IPI", v.ipi}, {"QNFE_VALOR_PIS", v.pis},
              {"QNFE_VALOR_COFINS", v.cofins}, {"QNFE_VALOR_ISSQN", v.issqn}, {"QNFE_VALOR_BC_ICMS", v.bcIcms},
              {"QNFE_VALOR_ICMS", v.icms}, {"QNFE_VALOR_BC_ICMS_ST", v.bcIcmsSt}, {"QNFE_VALOR_ICMS_ST", v.icmsSt},
              {"QNFE_TOTAL_NFE", v.totalNota}, {"QNFE_TOTAL_TRIBUTOS", n.totalTributos},
              {"QNFE_TOTAL_DUPLICATA", n.totalDuplicatas}})
            AdicionaCampoValor(QString::fromLatin1(coluna), valor(texto));
        AdicionaCampoValor(QStringLiteral("QNFE_MODALIDADE_FRETE"), n.modalidadeFrete);
        AdicionaCampoValor(QStringLiteral("QNFE_DADOS_ADICIONAIS"), n.infoAdicional);
        AdicionaCampoValor(QStringLiteral("QNFE_TRANSPORTADORA"), transportadora);
        const nfe::entry::VolumeNFe& vol = n.volumes.first();
        // Each volume field is sent as text closed by a bar, for example 10,0 as 10,0|, which is
        // why the weights do not pass through valor as the amounts do.
        AdicionaCampoValor(QStringLiteral("QNFE_QUANTIDADE_TRANSP"), vol.quantidade + u'|');
        AdicionaCampoValor(QStringLiteral("QNFE_ESPECIE_TRANSP"), vol.especie + u'|');
        AdicionaCampoValor(QStringLiteral("QNFE_MARCA_TRANSP"), vol.marca + u'|');
        AdicionaCampoValor(QStringLiteral("QNFE_NUMERO_TRANSP"), vol.numeracao + u'|');
        AdicionaCampoValor(QStringLiteral("QNFE_PESOB_TRANSP"), vol.pesoBruto + u'|');
        AdicionaCampoValor(QStringLiteral("QNFE_PESOL_TRANSP"), vol.pesoLiquido + u'|');
        AdicionaCampoValor(QStringLiteral("QNFE_TIPO_VENDA"), n.tipoVenda);
        AdicionaCampoValor(QStringLiteral("QNFE_TIPO_CONSUMIDOR"), n.tipoConsumidor);
        AdicionaCampoValor(QStringLiteral("QNFE_REGIME"), n.regime);
        core::ExecutaInsert(QStringLiteral("QUEDA_NFE"));
        for (const QString& cupom : n.cupons) {
            AdicionaCampoValor(QStringLiteral("QNFECUP_TERMINAL"), TERMINAL);
            AdicionaCampoValor(QStringLiteral("QNFECUP_CUPOM"), cupom);
            core::ExecutaInsert(QStringLiteral("QUEDA_NFE_CUPONS"));
        }
        for (const nfe::entry::VeiculoNFe& veiculo : n.veiculos) {
            AdicionaCampoValor(QStringLiteral("QNFEPLACA_TERMINAL"), TERMINAL);
            AdicionaCampoValor(QStringLiteral("QNFEPLACA_SELECAO"), veiculo.marca);
            AdicionaCampoValor(QStringLiteral("QNFEPLACA_PLACA"), veiculo.veiculo);
            core::ExecutaInsert(QStringLiteral("QUEDA_NFE_VEICULO"));
        }
        for (int i = 0; i < n.itens.quantidade(); ++i) {
            AdicionaCampoValor(colunas[0], TERMINAL);
            // Column names sit one place after their cells: cell 3, the unit price, goes to
            // colunas[4], QNFEPROD_UNITARIO. Only cells 3 to 5 are converted as amounts; the
            // others go as the grid holds them.
            for (int c = 0; c < 54; ++c)
                AdicionaCampoValor(colunas[c + 1], c >= 3 && c <= 5 ? valor(n.itens.celulaEm(i, c))
                                                                    : n.itens.celulaEm(i, c));
            core::ExecutaInsert(QStringLiteral("QUEDA_NFE_PRODUTOS"));
        }
    }
}

// Runs a write with every commit flushed to the disk, as the server's default
// setting has it.
template <void (*Caso)(benchmark::State&)>
void ComCommitDuravel(benchmark::State& st)
{
    // The variable is global to the server and outlives this case, so the old value is kept and
    // put back; otherwise the cases registered after this one would also run with a flush at each
    // commit.
    const QString antes = cx().consulta(QStringLiteral("SELECT @@GLOBAL.innodb_flush_log_at_trx_commit")).texto(0);
    cx().executa(QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = 1"));
    Caso(st);
    cx().executa(QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = ") + QString::number(antes.toInt()));
}

} // namespace

// Registers the cases first, then creates the database, runs them and prints the ratios, all
// inside the callback because the cases need the connection that executaComBanco sets up.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("GravaCopia990", &GravaCopia990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RestauraCopia990", &RestauraCopia990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LeituraDaCopia990", &LeituraDaCopia990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaLinhaALinha990", &GravaCopiaLinhaALinha990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopia990Duravel", &ComCommitDuravel<&GravaCopia990>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaLinhaALinha990Duravel", &ComCommitDuravel<&GravaCopiaLinhaALinha990>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaPeloConstrutor990", &GravaCopiaPeloConstrutor990)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GravaCopiaPeloConstrutor990Duravel", &ComCommitDuravel<&GravaCopiaPeloConstrutor990>)
        ->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_queda_nfe", [&] {
        // Set before any case runs, since the writes and the restore work with the draft's decimal
        // amounts.
        nfe::entry::CASAS_DECIMAIS_NFE() = 2;
        criaTabelas();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        // Each entry gives a case, the case it is divided by, and a limit: with 0.1, a builder
        // write of 500 ms allows the window's write 50 ms. The names must match the registered
        // ones letter for letter. The entries with 0 are the hand-prepared comparisons, which have
        // no target.
        bench::imprimeProporcoes(coleta, {{"RestauraCopia990", "LeituraDaCopia990", 3.0},
                                          {"GravaCopia990Duravel", "GravaCopiaPeloConstrutor990Duravel", 0.1},
                                          {"GravaCopia990", "GravaCopiaPeloConstrutor990", 0.1},
                                          {"GravaCopia990Duravel", "GravaCopiaLinhaALinha990Duravel", 0},
                                          {"GravaCopia990", "GravaCopiaLinhaALinha990", 0}});
    }, false);
}
