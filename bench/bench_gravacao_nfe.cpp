// The NF-e window's save, each case beside its floor in the same run: the
// items of the note in one multi-row INSERT through the MariaDB C API, in one
// transaction.
//
// - A stored 100-item note saved again while 1,000, 10,000 and 100,000 items
//   of the same issuer are stored (its items deleted and written again): at
//   most twice its floor at each size, and flat in the items stored: the
//   items' delete reads the note's own rows (its plan is printed), so the
//   save grows only as its floor does (the server's own cost of a larger table).
// - A new 990-item note (the most the item line takes) saved, at most 1.3
//   times its floor; and through the whole confirm path (the checks of the
//   fields and of every item's rule, the recipient, the save), at most 1.5.
//
// Needs a server: bench/com-servidor.sh bench_gravacao_nfe starts a private
// one. Makes its own database with the declared tables and drops it at the end.
#include "bancodebench.h"
#include "capi.h"
#include "planos.h"
#include "proporcoes.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/numeracaonfe.h"
#include "nfe/entry/rascunhonfe.h"
#include "schema/criacao.h"
#include "schema/larguras.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using nfe::entry::RascunhoNFe;

// Measures saving an NF-e against raw inserts of the same rows. The main function seeds the
// database and runs the cases in the order registered; each size case first fills the tables
// through garanteItens, which only adds, so sizes must be registered in rising order. The save
// cases build a draft with nota and pass it to GravaNotaNFe, while the floor saves one such draft,
// reads its item rows back through a second connection and writes them again under throwaway
// codes. Static counters give each call fresh note numbers, and the collected times are compared
// once all cases have run.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The issuer is looked up by the exact text of its CNPJ and name, so the row stored by criaDados
// and the draft built by nota must share these constants, punctuation included.
const QString CNPJ = QStringLiteral("11.222.333/0001-81");
const QString NOME = QStringLiteral("PADARIA ESTRELA");
const QString TERMINAL = QStringLiteral("caixa-01");
const QString REGRA = QStringLiteral("TRIBUTADO 18");
constexpr int kCasas = 2;

// Stores the rows that a draft from nota refers to: the issuer, customer 7 with the draft's CNPJ,
// the tax rule named in the TRIB. cell and the carrier RAPIDO. A change to one of these values has
// to be made on both sides, or the confirm path no longer finds what the draft names.
void criaDados()
{
    schema::CriaTabelasDeclaradas(cx());
    schema::instalaLarguras();
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_UF) "
                                "VALUES (1, ?, ?, '123456', 'SP')"),
                 {NOME, CNPJ});
    cx().executa(QStringLiteral("INSERT INTO CLIENTES (CLICOD, CLINOM, CLICNPJ, CLIUF) "
                                "VALUES (7, 'MERCADO BOM', '11.444.777/0001-61', 'SP')"));
    cx().executa(QStringLiteral("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_CONDICAO_USO) "
                                "VALUES ('1', ?, 'REGIME_NORMAL')"),
                 {REGRA});
    cx().executa(QStringLiteral("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'RAPIDO')"));
}

// The issuer's items stored under other notes grow to n (100 to a note, each
// note with its header).
void garanteItens(int n)
{
    // Items already stored by earlier calls. It outlives the call because the library may enter a
    // benchmark function several times; a repeated call with the same n then adds nothing, and a
    // smaller n does not shrink the tables.
    static int ja = 0;
    const QString emitente = nfe::entry::CodigoEmitentePorCnpjENome(CNPJ, NOME);
    QList<QVariantList> itens, notas;
    // Writes out and empties both batches. The empty checks matter for the last call, which has
    // nothing left when the items added are an exact multiple of 5,000.
    const auto grava = [&] {
        if (!itens.isEmpty())
            core::InsereVarios(cx(), QStringLiteral("ITEM_NFE"),
                               {"ITEMNFE_EMI", "ITEMNFE_ITEM", "ITEMNFE_COD", "ITEMNFE_PRODCOD", "ITEMNFE_DESCRICAO",
                                "ITEMNFE_PRODVALUNI", "ITEMNFE_QTD", "ITEMNFE_PRODVALTOT", "ITEMNFE_CFOP",
                                "ITEMNFE_BC_ICMS", "ITEMNFE_VALOR_ICMS"},
                               itens);
        if (!notas.isEmpty())
            core::InsereVarios(cx(), QStringLiteral("NOTA_FISCAL_ELETRONICA"),
                               {"NFE_EMITENTE", "NFE_SERIE", "NFE_NUMERO", "NFE_STATUS", "NFE_SITUACAO",
                                "NFE_DTEMISS", "NFE_DESTTIPO", "NFE_DESTINATARIO", "NFE_TOTALNOTA"},
                               notas);
        itens.clear();
        notas.clear();
    };
    // Numbering goes on from the last stored item, so a larger size extends the smaller one: going
    // from 1,000 to 10,000 adds items 1,000 to 9,999 as notes 11 to 100.
    for (int i = ja; i < n; ++i) {
        const int nota = 1 + i / 100;
        // The first item of each hundred brings the note's header, so a header is written once
        // even when the growth is split over several calls.
        if (i % 100 == 0)
            notas.append({emitente, 1, nota, QStringLiteral("S"), QStringLiteral("AUTORIZADO"),
                          QStringLiteral("2025-01-01 10:00:00"), QStringLiteral("C"), QStringLiteral("7"), 1000.0});
        // The values follow the column order given in grava. For i = 250 the note is 1 + 250 / 100
        // = 3, the item number 51, the code 001000000003 and the product P250.
        itens.append({emitente, QString::number(1 + i % 100), QStringLiteral("001%1").arg(nota, 9, 10, QLatin1Char('0')),
                      QStringLiteral("P%1").arg(i % 500), QStringLiteral("PRODUTO GUARDADO %1").arg(i),
                      QStringLiteral("10,00"), QStringLiteral("1"), QStringLiteral("10,00"), QStringLiteral("5102"),
                      10.0, 1.8});
        // Keeps each INSERT to 5,000 items and their 50 headers, so a statement's size does not
        // rise with n.
        if (itens.size() == 5000)
            grava();
    }
    grava();
    if (n > ja) {
        ja = n;
        // Refreshes the optimizer's statistics after the growth, so that plans are chosen for the
        // present table size; skipped when nothing was added.
        cx().executa(QStringLiteral("ANALYZE TABLE ITEM_NFE"));
        cx().executa(QStringLiteral("ANALYZE TABLE NOTA_FISCAL_ELETRONICA"));
    }
}

// A cell of item i as the window fills it.
QString celula(const QString& titulo, int i)
{
    // Columns whose content is a code, a flag or a name and would not hold a made-up number.
    // Static, since a 990-item draft asks for a cell once per item and column.
    static const QHash<QString, QString> fixas {
        {QStringLiteral("NCM"), QStringLiteral("19052090")},
        {QStringLiteral("CFOP"), QStringLiteral("5102")},
        {QStringLiteral("CST"), QStringLiteral("000")},
        {QStringLiteral("TRIB."), REGRA},
        {QStringLiteral("NÃO COMPÕE TOTAL"), QStringLiteral("N")},
        {QStringLiteral("ZERA TRIB"), QStringLiteral("N")},
        {QStringLiteral("ISS ISSQN"), QStringLiteral("1")},
        {QStringLiteral("INCENTIVO ISSQN"), QStringLiteral("2")},
        {QStringLiteral("CODIGO ARMA"), QString()},
        {QStringLiteral("INF.ADICIONAL"), QStringLiteral("LOTE 12")},
        {QStringLiteral("MODAL. ICMS"), QStringLiteral("3")},
        {QStringLiteral("TIPO"), QStringLiteral("PRODUTO")},
        {QStringLiteral("CST IPI"), QStringLiteral("53")},
        {QStringLiteral("CST PIS"), QStringLiteral("01")},
        {QStringLiteral("CST COFINS"), QStringLiteral("01")},
        {QStringLiteral("QTD"), QStringLiteral("3")},
    };
    if (titulo == u"ITEM")
        return QString::number(i);
    if (titulo == u"CÓDIGO.")
        return QStringLiteral("P%1").arg(i % 500);
    if (titulo == u"DESCRICAO")
        return QStringLiteral("PRODUTO DE TESTE %1 EMBALAGEM 500G").arg(i);
    // Tested by iterator and not by empty value: CODIGO ARMA is meant to stay empty and must not
    // fall through to the number below.
    if (const auto f = fixas.constFind(titulo); f != fixas.constEnd())
        return *f;
    // Any other column gets a number with a decimal comma that varies by item: item 5 gives 6,05
    // and item 990 gives 21,90.
    return QStringLiteral("%1,%2").arg(1 + i % 97).arg(i % 100, 2, 10, QLatin1Char('0'));
}

// Builds the draft as the window would hold it, in display text: decimal commas, day-first dates
// and options with their captions. The totals are fixed text, the same for 100 and for 990 items;
// only the item lines depend on the count.
RascunhoNFe nota(int itens, const QString& numero)
{
    RascunhoNFe r;
    r.emitenteNome = NOME;
    r.emitenteCnpj = CNPJ;
    r.emitenteIe = QStringLiteral("123456");
    r.destinatarioCodigo = QStringLiteral("7");
    r.tipoDocumento = QStringLiteral("CNPJ");
    r.numeroDocumento = QStringLiteral("11.444.777/0001-61");
    r.razaoNome = QStringLiteral("MERCADO BOM");
    r.regime = QStringLiteral("REGIME NORMAL");
    r.uf = QStringLiteral("SP");
    // Series and number together form the stored note code, 001 followed by nine digits, which
    // PisoDaNota uses to find the rows again.
    r.serie = QStringLiteral("001");
    r.numero = numero;
    r.dataEmissao = QStringLiteral("02/03/2026");
    r.natureza = QStringLiteral("VENDA DE MERCADORIA");
    r.tipoDocumentoNota = QStringLiteral("1-Saida");
    r.ufNota = QStringLiteral("SP");
    r.dataSaidaEntrada = QStringLiteral("03/03/2026");
    r.horaSaidaEntrada = QStringLiteral("10:11:12");
    r.formaPagamento = QStringLiteral("15=Boleto Bancário");
    r.formaEmissao = QStringLiteral("1 - Normal");
    r.finalidade = QStringLiteral("1-NF-e Normal");
    r.municipioNota = QStringLiteral("SAO PAULO - 3550308");
    r.tipoVenda = QStringLiteral("1=Operação presencial;");
    r.tipoConsumidor = QStringLiteral("1-É consumidor Final");
    r.modalidadeFrete = QStringLiteral("0=Contratação do Frete por conta do Remetente (CIF);");
    r.transportadora = QStringLiteral("RAPIDO");
    r.totais.produtos = QStringLiteral("9.900,00");
    r.totais.totalNota = QStringLiteral("9.900,00");
    r.totais.bcIcms = QStringLiteral("9.900,00");
    r.totais.icms = QStringLiteral("1.782,00");
    r.totalTributos = QStringLiteral("1.234,56");
    r.volumes = {{"1", "CAIXA", "M", "1", "10,0", "9,0"}};
    r.cupons = {QStringLiteral("001123456")};
    r.infoAdicional = QStringLiteral("PEDIDO 4711");
    const QStringList& titulos = nfe::entry::ItensNFe::titulos();
    for (int i = 1; i <= itens; ++i) {
        const int l = r.itens.adiciona();
        // Cells are filled by column title, so the draft follows the order that titulos gives and
        // needs no fixed positions here.
        for (int c = 0; c < titulos.size(); ++c)
            r.itens.setCelulaEm(l, c, celula(titulos[c], i));
    }
    return r;
}

MYSQL* capi()
{
    // Opened on first use, on whichever database the Qt connection has selected, so the first call
    // must come after that database exists. Later calls share this one session.
    static MYSQL* m = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
    return m;
}

// Sends one statement by length and turns a server error into an exception. After a SELECT the
// caller must take the result before sending anything else on this connection.
void executaCapi(const std::string& sql)
{
    if (mysql_real_query(capi(), sql.data(), sql.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(capi())));
}

// The rows of a saved note's items as the server holds them, every column:
// what the floor writes again under another note code.
struct LinhasGuardadas {
    std::vector<std::string> colunas;
    // Position of ITEMNFE_COD among the columns. At -1 no column matches, and insereNoPiso would
    // write each row with the code it was read with.
    int colunaCodigo = -1;
    std::vector<std::vector<std::optional<std::string>>> linhas;
};

LinhasGuardadas leItens(const QString& codigo)
{
    const std::string sql = "SELECT * FROM ITEM_NFE WHERE ITEMNFE_COD = '" + codigo.toStdString() + "'";
    executaCapi(sql);
    // Buffers the whole result on the client, which frees the connection for the next statement.
    MYSQL_RES* r = mysql_store_result(capi());
    LinhasGuardadas g;
    const unsigned n = mysql_num_fields(r);
    MYSQL_FIELD* campos = mysql_fetch_fields(r);
    for (unsigned c = 0; c < n; ++c) {
        g.colunas.emplace_back(campos[c].name);
        if (g.colunas.back() == "ITEMNFE_COD")
            g.colunaCodigo = int(c);
    }
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        const unsigned long* tamanhos = mysql_fetch_lengths(r);
        std::vector<std::optional<std::string>> l;
        // A null pointer is SQL NULL and is kept apart from an empty string. The length comes from
        // the server's count because a value may hold zero bytes, and the copy is needed because
        // the row's memory goes with the result.
        for (unsigned c = 0; c < n; ++c)
            l.push_back(row[c] ? std::optional<std::string>(std::string(row[c], tamanhos[c])) : std::nullopt);
        g.linhas.push_back(std::move(l));
    }
    mysql_free_result(r);
    return g;
}

// The floor: the rows in one multi-row INSERT (each value escaped), in one
// transaction.
void insereNoPiso(const LinhasGuardadas& g, const std::string& codigo)
{
    std::string sql = "INSERT INTO ITEM_NFE (";
    for (size_t c = 0; c < g.colunas.size(); ++c)
        sql += (c ? "," : "") + g.colunas[c];
    sql += ") VALUES ";
    std::vector<char> escapado;
    for (size_t i = 0; i < g.linhas.size(); ++i) {
        sql += i ? ",(" : "(";
        for (size_t c = 0; c < g.linhas[i].size(); ++c) {
            if (c)
                sql += ',';
            // The two arms differ in type, so the choice yields a temporary optional, which the
            // const reference keeps alive to the end of this pass.
            const std::optional<std::string>& v = int(c) == g.colunaCodigo ? codigo : g.linhas[i][c];
            if (!v) {
                sql += "NULL";
                continue;
            }
            // The C API asks for room for every byte escaped plus a closing zero: 5 bytes need 11.
            // The buffer is reused from value to value.
            escapado.resize(v->size() * 2 + 1);
            const unsigned long n = mysql_real_escape_string(capi(), escapado.data(), v->data(), v->size());
            sql += '\'';
            sql.append(escapado.data(), n);
            sql += '\'';
        }
        sql += ')';
    }
    executaCapi("START TRANSACTION");
    executaCapi(sql);
    executaCapi("COMMIT");
}

QString numeroDaNota(int n) { return QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0')); }

// A stored 100-item note saved again with `estoque` items of the issuer stored.
void GravaNotaGuardada(benchmark::State& st, int estoque)
{
    garanteItens(estoque);
    // Each case numbers its notes from its own base: stored notes reach 1,000, new ones start at
    // 100,001, these at 900,001 and the floor's at 950,001, so they stay apart.
    static int numero = 900000;
    RascunhoNFe r = nota(100, numeroDaNota(++numero));
    nfe::entry::GravacaoNFe g = nfe::entry::GravaNotaNFe(cx(), r, QStringLiteral("7"), kCasas, TERMINAL);
    // Marks the draft as the note just stored, so that the following saves rewrite it and do not
    // add another. The carimbo returned by each save is handed to the next.
    r.identidade = {true, 1, numero, nfe::entry::CodigoEmitentePorCnpj(CNPJ), g.carimbo};
    // A few saves before the measure, so that the first size does not pay
    // for the statements' first preparation.
    for (int i = 0; i < 3; ++i)
        r.identidade.carimbo = nfe::entry::GravaNotaNFe(cx(), r, QStringLiteral("7"), kCasas, TERMINAL).carimbo;
    for (auto _ : st) {
        g = nfe::entry::GravaNotaNFe(cx(), r, QStringLiteral("7"), kCasas, TERMINAL);
        if (g.resultado != nfe::entry::ResultadoGravacaoNFe::Gravada) {
            st.SkipWithError("the note was not saved");
            break;
        }
        r.identidade.carimbo = g.carimbo;
    }
    // Counts the whole table, including the notes the cases themselves saved, so the figure lies
    // somewhat above the nominal size.
    st.counters["itens_guardados"] = double(cx().consulta(QStringLiteral("SELECT COUNT(*) FROM ITEM_NFE")).campo(0).toLongLong());
}

// The floor of a save of n items: its rows written anew in one transaction
// (the rows taken away again outside the time measured).
void PisoDaNota(benchmark::State& st, int itens, int estoque)
{
    garanteItens(estoque);
    static int numero = 950000;
    const RascunhoNFe r = nota(itens, numeroDaNota(++numero));
    nfe::entry::GravaNotaNFe(cx(), r, QStringLiteral("7"), kCasas, TERMINAL);
    // The real save supplies the rows, so the floor writes the same columns and values as the save
    // it is compared with.
    const LinhasGuardadas g = leItens(r.serie + r.numero);
    int k = 0;
    QElapsedTimer relogio;
    for (auto _ : st) {
        const std::string codigo = "PISO" + std::to_string(++k);
        relogio.start();
        insereNoPiso(g, codigo);
        // Manual time is given in seconds: 4,000,000 ns become 0.004. It counts only for cases
        // registered with UseManualTime, which main sets by its flag.
        st.SetIterationTime(double(relogio.nsecsElapsed()) / 1e9);
        // Removing the copy keeps the table at the same size for each pass and lets the PISO codes
        // start again at 1 in the next call.
        executaCapi("DELETE FROM ITEM_NFE WHERE ITEMNFE_COD = '" + codigo + "'");
    }
}

void Grava100Com1Mil(benchmark::State& st) { GravaNotaGuardada(st, 1000); }
void Piso100Com1Mil(benchmark::State& st) { PisoDaNota(st, 100, 1000); }
void Grava100Com10Mil(benchmark::State& st) { GravaNotaGuardada(st, 10000); }
void Piso100Com10Mil(benchmark::State& st) { PisoDaNota(st, 100, 10000); }
void Grava100Com100Mil(benchmark::State& st) { GravaNotaGuardada(st, 100000); }
void Piso100Com100Mil(benchmark::State& st) { PisoDaNota(st, 100, 100000); }

// A new 990-item note each time: the save alone, or the whole confirm path.
void gravaNova(benchmark::State& st, bool confirma)
{
    static int numero = 100000;
    RascunhoNFe r = nota(990, numeroDaNota(numero));
    for (auto _ : st) {
        // A fresh number before each save, with the draft's identidade left at its default, makes
        // every pass a new note. The notes are not removed, so the table grows by 990 items a
        // pass.
        r.numero = numeroDaNota(++numero);
        QString destinatario = QStringLiteral("7");
        if (confirma) {
            // A true result from either check means refusal; the item rules are not run when the
            // fields already fail.
            if (nfe::entry::VerificaCamposNota(cx(), r) || nfe::entry::VerificaItensNota(cx(), r)) {
                st.SkipWithError("the note was refused by its checks");
                break;
            }
            // The confirm path finds the customer from the draft, where the plain save is simply
            // given code 7.
            destinatario = nfe::entry::CodigoDestinatarioNota(cx(), r);
            const core::Registros c = cx().consulta(
                QStringLiteral("SELECT EMP_NSERIECERTIFICADO FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ? LIMIT 1"),
                {r.emitenteCnpj, r.emitenteNome});
            r.serieCertificado = c.eof() ? QString() : c.texto(0);
        }
        const nfe::entry::GravacaoNFe g = nfe::entry::GravaNotaNFe(cx(), r, destinatario, kCasas, TERMINAL);
        if (g.resultado != nfe::entry::ResultadoGravacaoNFe::Gravada) {
            st.SkipWithError("the note was not saved");
            break;
        }
    }
}

void GravaNova990(benchmark::State& st) { gravaNova(st, false); }
void ConfirmaNova990(benchmark::State& st) { gravaNova(st, true); }
void PisoNova990(benchmark::State& st) { PisoDaNota(st, 990, 0); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The flag marks the floors, which time themselves. Sizes rise down the list, and each floor
    // follows its save so that both meet nearly the same stock; the 990-item cases come last, on
    // the fullest tables.
    for (auto [nome, f, manual] :
         {std::tuple {"Grava100Com1Mil", &Grava100Com1Mil, false}, {"Piso100Com1Mil", &Piso100Com1Mil, true},
          {"Grava100Com10Mil", &Grava100Com10Mil, false}, {"Piso100Com10Mil", &Piso100Com10Mil, true},
          {"Grava100Com100Mil", &Grava100Com100Mil, false}, {"Piso100Com100Mil", &Piso100Com100Mil, true},
          {"GravaNova990", &GravaNova990, false}, {"ConfirmaNova990", &ConfirmaNova990, false},
          {"PisoNova990", &PisoNova990, true}}) {
        auto* b = benchmark::RegisterBenchmark(nome, f)->Unit(benchmark::kMillisecond);
        if (manual)
            b->UseManualTime();
    }
    bench::ColetaTempos coleta;
    return bench::executaComBanco("bench_gravacao_nfe", [&] {
        // Set before any save, so the program-wide decimal places agree with the kCasas passed to
        // GravaNotaNFe.
        nfe::entry::CASAS_DECIMAIS_NFE() = kCasas;
        criaDados();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        // Runs after the cases, when the stock is at its largest. Code 001000000500 is stored note
        // 500, which holds items 49,900 to 49,999 of garanteItens.
        bench::imprimePlano("the items' delete of a save, 100,000 items of the issuer stored",
                            QStringLiteral("DELETE FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ?"),
                            {QStringLiteral("001000000500"), nfe::entry::CodigoEmitentePorCnpjENome(CNPJ, NOME)});
        // The pairs with 0 set the largest size against the smallest, once for the save and once
        // for the floor, so the growth of the two can be read side by side.
        bench::imprimeProporcoes(coleta, {
            {"Grava100Com1Mil", "Piso100Com1Mil", 2.0},
            {"Grava100Com10Mil", "Piso100Com10Mil", 2.0},
            {"Grava100Com100Mil", "Piso100Com100Mil", 2.0},
            {"Grava100Com100Mil", "Grava100Com1Mil", 0},
            {"Piso100Com100Mil", "Piso100Com1Mil", 0},
            {"GravaNova990", "PisoNova990", 1.3},
            {"ConfirmaNova990", "PisoNova990", 1.5},
        });
    }, false);
}
