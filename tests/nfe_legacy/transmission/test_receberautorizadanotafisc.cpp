// The receivables of the older NF-e path on the test server: the rows posted
// for an authorised note (with and without installments, the services of its
// call, the sales-CFOP question, the setting, a failure part-way), and the
// move of a cancelled note's rows into CONTAS_EXCLUIDAS_BACKUP (the note's
// firm only, the backup made when missing, a backup that cannot hold a row,
// a failure after the copy, a code the backup already keeps).
#include "nfe_legacy/transmission/receberautorizadanotafisc.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"

#include "nfe/transmission/secoesnfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QDateTime>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using nfe::transmission::NotaNFe;
using nfe_legacy::transmission::DadosNFeControle;
using nfe_legacy::transmission::LancaContasReceberNotaFisc;
using nfe_legacy::transmission::MoveContasReceberNotaFisc;
using platform::Button;
using platform::Icon;
using testsupport::contendo;
using testsupport::ScriptedInteraction;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The same path goes to amb.escreve and to ARQUIVO_CONFIG, so the settings a test writes are the
// ones the posting reads.
const QString CONFIG = "C:\\KORVANTO\\CONFIG.INI";
// The note's code is the series padded to three digits followed by the number padded to nine:
// series 1 and number 123 give 001 + 000000123. It has to agree with the NFE_SERIE and NFE_NUMERO
// set in the fixture, or the installments and rows would be looked up under another code.
const QString CODIGO = "001000000123";
const char* ATENCAO = "Atenção";

// The whole text of the question, with the note number unpadded as it stands in NFE_NUMERO ('123',
// not '000000123').
QString pergunta(const QString& cfop)
{
    return "CFOP da nota '123' é '" + cfop
        + "' e esse CFOP não está cadastrado como CFOP de venda. Deseja cadastrar esse CFOP e inserir esse registro "
          "no contas a receber ?";
}

// Turns a query into one string per row, the columns joined by '|', so that a whole result is
// compared in a single EXPECT_EQ. The order of the rows is that of the SQL, so a query that can
// return several rows needs its own ORDER BY. No rows gives an empty list.
QStringList linhas(const QString& sql, const QVariantList& valores = {})
{
    QStringList l;
    for (core::Registros r = cx().consulta(sql, valores); !r.eof(); r.proximo()) {
        QStringList campos;
        for (int i = 0; i < r.colunas(); ++i)
            campos << r.texto(i);
        l << campos.join('|');
    }
    return l;
}

// The receivables of the note code, by code.
QStringList receber(const QString& tabela = "CONTAS_RECEBER")
{
    // The inner cast rounds to two decimals and the outer one makes it text, so 416.666... reads
    // as 416.67 however the column stores it. There is no filter on COR_EMI: a row wrongly posted
    // for another firm under the same code would show up here.
    return linhas("SELECT COR_ID, COR_PARCELA, COR_NPARCELA, COR_DOCUMENTO, CAST(COR_VENC AS CHAR), COR_MES, "
                  "CAST(CAST(COR_VARPAC AS DECIMAL(19,2)) AS CHAR), CAST(CAST(COR_VALOR AS DECIMAL(19,2)) AS CHAR) FROM "
                  + tabela + " WHERE COR_NF = ? ORDER BY COR_ID",
                  {CODIGO});
}

QStringList cfops() { return linhas("SELECT CFOP FROM CFOP_NOTA ORDER BY CFOP"); }

// Each test starts from the same state: emptied tables, a fixed clock, the setting turned on, and
// one note of firm 1 tied to call 55. The database, the clock and the configuration path outlive
// the object, which is why the constructor cleans up first and the destructor puts them back.
struct ReceberNotaFisc : testing::Test {
    testsupport::AmbienteTemporario amb;
    QWidget pai;
    NotaNFe nota;
    DadosNFeControle dados;

    ReceberNotaFisc()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"CONTAS_RECEBER", "CONTAS_EXCLUIDAS_BACKUP", "CFOP_NOTA", "DUPLICATA_NFE",
                              "PRODUTOS_CHAMADO", "PRODUTOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // A trigger left by a run that stopped before its destructor would make the third
        // installment or a delete fail in unrelated tests.
        cx().executa("DROP TRIGGER IF EXISTS falha_receber_notafisc");
        // Today's date decides the entry dates and the due date of a note without installments: 2
        // March 2026 plus 30 days is 1 April 2026.
        platform::fixaAgora(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        core::ini().ARQUIVO_CONFIG = CONFIG;
        configura("IP:127.0.0.1\r\nNFE_LANCA_CONTAS_RECEBER:S\r\n");
        cx().executa("INSERT INTO CFOP_NOTA (CFOP) VALUES ('5102'), ('5405')");
        // Call 55: services of 150.00 and 50.00, a product that is no service, and another call's service.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_SERVICO) VALUES ('S1', 'INSTALACAO', 'S'), "
                     "('S2', 'VISITA', 'S'), ('P1', 'CABO', 'N')");
        // Of these rows 150 + 50 = 200.00 should reach the receivables. The 300 and the 999 are
        // large enough that counting either by mistake changes the expected amounts plainly.
        cx().executa("INSERT INTO PRODUTOS_CHAMADO (PRODCH_CHAMADO, PRODCH_PROD, PRODCH_ITEM, PRODCH_EMP, "
                     "PRODCH_TOTAL) VALUES ('55', 'S1', '1', '1', 150), ('55', 'S2', '2', '1', 50), "
                     "('55', 'P1', '3', '1', 300), ('56', 'S1', '1', '1', 999)");
        // The first entry spells out std::pair so that the element type of the list can be
        // deduced; the bare braces after it convert to that type.
        for (const auto& [c, v] : {std::pair {"NFE_EMITENTE", "1"}, {"NFE_SERIE", "1"}, {"NFE_NUMERO", "123"},
                                   {"NFE_DESTINATARIO", "10"}, {"NFE_OSRELACIONADA", "55"}})
            nota.define(c, v);
        // Total 1000.00, which holds an ST of 50.00; two items of a sales CFOP.
        dados.VETOR_TOTAL[3] = "50.00";
        // With the 200.00 of services the rows must come to 1200.00; adding the ST on top of a
        // total that already holds it would give 1250.00.
        dados.VETOR_TOTAL[13] = "1000.00";
        itens({"5102", "5102"});
    }
    // Runs even when an ASSERT leaves the test early, so neither the failing trigger nor the fixed
    // time reaches the next test.
    ~ReceberNotaFisc() override
    {
        cx().executa("DROP TRIGGER IF EXISTS falha_receber_notafisc");
        platform::fixaAgora(std::nullopt);
        core::ini().ARQUIVO_CONFIG.clear();
    }
    void configura(const QByteArray& conteudo) { amb.escreve(CONFIG, conteudo); }
    // Gives the note one item per CFOP in the list. The vector has to be sized before det(5, i) is
    // written, and calling this again replaces the items set by the constructor.
    void itens(const QStringList& cfop)
    {
        nfe_legacy::transmission::DimensionaVETOR_DET(dados, int(cfop.size()));
        for (int i = 0; i < cfop.size(); ++i)
            dados.det(5, i) = cfop[i];
    }
    // Stores an installment under the note's code. The due date is kept as day/month/year text,
    // exactly as given, which lets a test store a day that does not exist. Passing another
    // emitente makes a row that this note must ignore.
    static void duplicata(const QString& numero, const QString& venc, double valor, int emitente = 1)
    {
        cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR) "
                     "VALUES (?, ?, ?, ?, ?)",
                     {CODIGO, emitente, numero, venc, valor});
    }
    void lanca() { LancaContasReceberNotaFisc(&pai, nota, dados); }
};

// ---- Posting ----------------------------------------------------------------------------------

TEST_F(ReceberNotaFisc, SemParcelaUmaLinhaEmTrintaDiasComTodasAsColunas)
{
    // A code in use: the note's row takes the next.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_NF, COR_EMI) VALUES (7, '1', 'OUTRA', '1')");
    // No message is scripted: every CFOP of the note is on the sales list, so the posting has
    // nothing to ask.
    ScriptedInteraction roteiro;
    lanca();
    roteiro.verifyDone();
    // 1000.00 (with its ST) + 200.00 of services: the ST once.
    EXPECT_EQ(receber(), QStringList({"8|1|1|123/1|2026-04-01|03/26|1200.00|1200.00"}));
    // The columns that receber() leaves out. Both entry dates take the fixed day, while the dates
    // not yet known are stored as zero dates rather than NULL. The amounts are read as one sum and
    // the texts as one CONCAT, which keeps the expected line short: 0 for the first, empty for the
    // second.
    EXPECT_EQ(linhas("SELECT COR_LOJA, COR_CLI, COR_DESC, COR_NF, CAST(COR_DATLANC AS CHAR), "
                     "CAST(COR_DTENTRADA AS CHAR), CAST(COR_DATLANC_BOL AS CHAR), CAST(COR_PAG AS CHAR), "
                     "CAST(COR_DATDOC AS CHAR), COR_VALLIQ + COR_TARIFA + COR_QTD_RES + COR_DESCONTO + COR_ACRESC, "
                     "CONCAT(COR_OBS, COR_LOG, COR_DOCT, COR_FORMA_PAG), COR_IMPORT, COR_STATUS, COR_FISCAL, COR_EMI "
                     "FROM CONTAS_RECEBER WHERE COR_ID = 8"),
              QStringList({"1|10|NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000123|001000000123|2026-03-02|"
                           "2026-03-02|0000-00-00|0000-00-00|0000-00-00 00:00:00|0||N|N|S|1"}));
}

// The 200.00 of services is split evenly over the three installments, 66.67 each: 350 + 66.67 =
// 416.67 and 300 + 66.67 = 366.67. COR_VALOR repeats the full 1200.00 on each row. The codes
// follow the installment number and not the order of insertion, and COR_MES is the month of the
// due date, unlike the row without installments, which takes the month of posting.
TEST_F(ReceberNotaFisc, ParcelasDaNotaComOsServicosRepartidos)
{
    // Stored out of order, and another firm's installments of the same code.
    duplicata("123/3", "10/06/2026", 300);
    duplicata("123/1", "10/04/2026", 350);
    duplicata("123/2", "11/05/2026", 350);
    // If the firm were left out of the lookup, this row would add a fourth installment of 777 and
    // change the split of the services.
    duplicata("123/1", "10/04/2026", 777, 2);
    ScriptedInteraction roteiro;
    lanca();
    roteiro.verifyDone();
    EXPECT_EQ(receber(), QStringList({"1|1|3|123/1|2026-04-10|04/26|416.67|1200.00",
                                      "2|2|3|123/2|2026-05-11|05/26|416.67|1200.00",
                                      "3|3|3|123/3|2026-06-10|06/26|366.67|1200.00"}));
    // DISTINCT folds the three rows into one line, so a single line means that they agree on these
    // columns.
    EXPECT_EQ(linhas("SELECT DISTINCT COR_EMI, COR_FISCAL, COR_STATUS, COR_CLI FROM CONTAS_RECEBER"),
              QStringList({"1|S|N|10"}));
}

// An empty call number means no services to share out: the installments keep their own 600.00 and
// 400.00, and the total stays at 1000.00 even though services of call 55 are in the table.
TEST_F(ReceberNotaFisc, SemChamadoOValorEOTotalDaNota)
{
    nota.define("NFE_OSRELACIONADA", "");
    duplicata("123/1", "10/04/2026", 600);
    duplicata("123/2", "10/05/2026", 400);
    ScriptedInteraction roteiro;
    lanca();
    EXPECT_EQ(receber(), QStringList({"1|1|2|123/1|2026-04-10|04/26|600.00|1000.00",
                                      "2|2|2|123/2|2026-05-10|05/26|400.00|1000.00"}));
}

// A CFOP that is not on the list is asked about once, however many items carry it. Yes adds it to
// CFOP_NOTA and lets the note post; No leaves both tables as they were. The case of 510 against a
// listed 5102 demands a comparison of whole codes, since a search for the text inside the list
// would find it and skip the question.
TEST_F(ReceberNotaFisc, PerguntaDoCfopForaDaListaDeVendas)
{
    struct Caso {
        const char* nome;
        QStringList lista;          // CFOP_NOTA before
        QStringList itens;          // the items' CFOPs
        QStringList perguntas;      // asked, in order
        Button resposta;
        QStringList listaDepois;
        // One row at most, because these notes have no installments.
        int linhas;
    } casos[] = {
        {"two items of one CFOP: asked once", {"5102"}, {"5933", "5102", "5933"}, {"5933"}, Button::Yes,
         {"5102", "5933"}, 1},
        {"No posts nothing", {"5102"}, {"5102", "5933"}, {"5933"}, Button::No, {"5102"}, 0},
        {"a CFOP inside a listed one is not listed", {"5102"}, {"510"}, {"510"}, Button::Yes, {"510", "5102"}, 1},
        {"two CFOPs, each asked", {"5102"}, {"5933", "6108"}, {"5933", "6108"}, Button::Yes,
         {"5102", "5933", "6108"}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one fixture, so the rows and the list left by the previous case have to
        // go before the next one.
        cx().executa("DELETE FROM CONTAS_RECEBER");
        cx().executa("DELETE FROM CFOP_NOTA");
        for (const QString& f : c.lista)
            cx().executa("INSERT INTO CFOP_NOTA (CFOP) VALUES (?)", {f});
        itens(c.itens);
        ScriptedInteraction roteiro;
        for (const QString& f : c.perguntas)
            roteiro.expect(Icon::Question, ATENCAO, pergunta(f), c.resposta, Button::No);
        lanca();
        roteiro.verifyDone();
        // The list comes back sorted, with 510 ahead of 5102, so it does not show the order in
        // which the codes were added.
        EXPECT_EQ(cfops(), c.listaDepois);
        EXPECT_EQ(receber().size(), c.linhas);
    }
}

// An empty list does not stop the posting: the warning comes first, once, and then each distinct
// CFOP is asked about in item order. 5102 is on two items and still gets one question.
TEST_F(ReceberNotaFisc, ListaDeVendasVaziaAvisaEPerguntaCadaCfop)
{
    cx().executa("DELETE FROM CFOP_NOTA");
    itens({"5102", "5405", "5102"});
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, ATENCAO, "Nenhum CFOP de venda cadastrado", Button::Ok);
    roteiro.expect(Icon::Question, ATENCAO, pergunta("5102"), Button::Yes, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, pergunta("5405"), Button::Yes, Button::No);
    lanca();
    roteiro.verifyDone();
    EXPECT_EQ(cfops(), QStringList({"5102", "5405"}));
    EXPECT_EQ(receber(), QStringList({"1|1|1|123/1|2026-04-01|03/26|1200.00|1200.00"}));
}

// The item's CFOP is not on the list, so a posting would have to ask. Silence therefore shows that
// the setting is checked before the question. Just the value S turns it on: N, a missing line, an
// empty value and SIM all leave it off.
TEST_F(ReceberNotaFisc, ConfiguracaoDesligadaNaoPerguntaNemLanca)
{
    itens({"5933"});
    for (const QByteArray& conteudo : {QByteArray("NFE_LANCA_CONTAS_RECEBER:N\r\n"), QByteArray("IP:127.0.0.1\r\n"),
                                       QByteArray("NFE_LANCA_CONTAS_RECEBER:\r\n"),
                                       QByteArray("NFE_LANCA_CONTAS_RECEBER:SIM\r\n")}) {
        SCOPED_TRACE(conteudo.toStdString());
        configura(conteudo);
        ScriptedInteraction roteiro;
        lanca();
        EXPECT_TRUE(roteiro.shown().isEmpty());
        EXPECT_TRUE(receber().isEmpty());
    }
    // No configuration file at all.
    core::ini().ARQUIVO_CONFIG = "C:\\KORVANTO\\NAO_HA.INI";
    ScriptedInteraction roteiro;
    lanca();
    EXPECT_TRUE(receber().isEmpty());
    EXPECT_EQ(cfops(), QStringList({"5102", "5405"}));
}

// The rows and the CFOP accepted with Yes stand or fall together. The trigger lets installments 1
// and 2 in and fails on 3, so there is work to undo; posting the rows one by one without a
// transaction would leave two of them behind.
TEST_F(ReceberNotaFisc, FalhaNaTerceiraLinhaNaoDeixaNenhumaNemOCfopNovo)
{
    duplicata("123/1", "10/04/2026", 350);
    duplicata("123/2", "10/05/2026", 350);
    duplicata("123/3", "10/06/2026", 300);
    itens({"5102", "5933"});
    // The third row fails (a subquery of two rows where one value goes).
    cx().executa("CREATE TRIGGER falha_receber_notafisc BEFORE INSERT ON CONTAS_RECEBER FOR EACH ROW "
                 "SET NEW.COR_PARCELA = IF(NEW.COR_PARCELA = 3, (SELECT 1 UNION SELECT 2), NEW.COR_PARCELA)");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, pergunta("5933"), Button::Yes, Button::No);
    roteiro.expect(Icon::Critical, ATENCAO,
                   contendo(u"A nota 001000000123 está autorizada, mas as suas contas a receber não foram lançadas.\r\n"),
                   Button::Ok);
    lanca();
    roteiro.verifyDone();
    // An ASSERT, because the lines below call last(), which is not valid on an empty list.
    ASSERT_EQ(roteiro.messages().size(), 2);
    EXPECT_TRUE(roteiro.messages().last().text.startsWith(
        u"A nota 001000000123 está autorizada, mas as suas contas a receber não foram lançadas.\r\n"));
    // The database's own error text has to reach the user after the fixed sentence; the script
    // above matches just the fixed part.
    EXPECT_TRUE(roteiro.messages().last().text.contains("Subquery returns more than 1 row"))
        << roteiro.messages().last().text.toStdString();
    EXPECT_TRUE(receber().isEmpty());
    EXPECT_EQ(cfops(), QStringList({"5102", "5405"}));
    // Without the fault the same note posts its three rows.
    cx().executa("DROP TRIGGER falha_receber_notafisc");
    // The question is expected again: the earlier Yes was undone along with the rows, so 5933 is
    // still off the list.
    ScriptedInteraction deNovo;
    deNovo.expect(Icon::Question, ATENCAO, pergunta("5933"), Button::Yes, Button::No);
    lanca();
    EXPECT_EQ(receber().size(), 3);
}

// The first installment has a valid date and would post by itself; the second stops the whole
// note, so no partial set of receivables remains.
TEST_F(ReceberNotaFisc, VencimentoQueNaoEDataNaoLancaNada)
{
    duplicata("123/1", "10/04/2026", 350);
    duplicata("123/2", "31/02/2026", 650);
    ScriptedInteraction roteiro;
    // The message names the installment and quotes the stored text as it is, so the user can find
    // the value to correct.
    roteiro.expect(Icon::Critical, ATENCAO,
                   u"A nota 001000000123 está autorizada, mas as suas contas a receber não foram lançadas.\r\n"
                   u"A duplicata 123/2 tem o vencimento \"31/02/2026\", que não é uma data.",
                   Button::Ok);
    lanca();
    roteiro.verifyDone();
    EXPECT_TRUE(receber().isEmpty());
}

// ---- The move of a cancelled note's rows --------------------------------------------------------

struct MoveReceberNotaFisc : ReceberNotaFisc {
    // Three rows of the note for firm 1 (posted), two of the same code for firm 2, one of another note.
    MoveReceberNotaFisc()
    {
        // The rows come from the real posting and not from a hand-written INSERT, so the move is
        // tested on columns filled as in use. The table starts empty, which gives them codes 1 to
        // 3; the tests below rely on those codes.
        duplicata("123/1", "10/04/2026", 350);
        duplicata("123/2", "10/05/2026", 350);
        duplicata("123/3", "10/06/2026", 300);
        ScriptedInteraction roteiro;
        lanca();
        // Codes 20 to 22 keep clear of the posted 1 to 3. The table now holds six rows, three of
        // which belong to the note of firm 1.
        cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_NF, COR_EMI, COR_DOCUMENTO, COR_VALOR) VALUES "
                     "(20, '1', ?, '2', 'F2-1', 10), (21, '1', ?, '2', 'F2-2', 20), (22, '1', '001000000124', '1', "
                     "'OUTRA', 30)",
                     {CODIGO, CODIGO});
    }
    // The declared backup back for the next tests, whatever a test did to it.
    ~MoveReceberNotaFisc() override
    {
        // The base constructor empties this table but does not rebuild it, so a column dropped by
        // a test would stay missing. Dropping the table and creating it again from the declared
        // schema restores its columns as well.
        cx().executa("DROP TABLE IF EXISTS CONTAS_EXCLUIDAS_BACKUP");
        for (const schema::Tabela& t : schema::tabelasDeclaradas())
            if (t.nome == "CONTAS_EXCLUIDAS_BACKUP")
                schema::CriaTabelas(cx(), {t});
    }
    // The same query serves both tables, so a list taken from CONTAS_RECEBER before the move can
    // be compared directly with the one from the backup after it. It reads COR_DOCUMENTO and so
    // cannot be used on a backup without that column.
    static QStringList daFirma(const QString& tabela, const QString& emitente)
    {
        return linhas("SELECT COR_ID, COR_DOCUMENTO, CAST(CAST(COR_VARPAC AS DECIMAL(19,2)) AS CHAR), COR_PARCELA, "
                      "CAST(COR_VENC AS CHAR), COR_DESC, COR_FISCAL FROM "
                          + tabela + " WHERE COR_NF = ? AND COR_EMI = ? ORDER BY COR_ID",
                      {CODIGO, emitente});
    }
    // Counts every row whatever its note or firm, which catches rows that daFirma filters out.
    static int conta(const QString& tabela)
    {
        return cx().consulta("SELECT COUNT(*) FROM " + tabela).campo(0).toInt();
    }
    bool move() { return MoveContasReceberNotaFisc(&pai, "1", CODIGO); }
};

const QString DESC = "NOTA FISCAL ELETRONICA SERIE 001 NUMERO 000000123";

TEST_F(MoveReceberNotaFisc, SoAsContasDaFirmaDaNotaVaoParaOBackup)
{
    const QStringList antes = daFirma("CONTAS_RECEBER", "1");
    // Checked before the move because two empty lists would also compare equal afterwards and
    // prove nothing.
    ASSERT_EQ(antes, QStringList({"1|123/1|416.67|1|2026-04-10|" + DESC + "|S", "2|123/2|416.67|2|2026-05-10|" + DESC + "|S",
                                  "3|123/3|366.67|3|2026-06-10|" + DESC + "|S"}));
    ScriptedInteraction roteiro;
    EXPECT_TRUE(move());
    roteiro.verifyDone();
    EXPECT_EQ(daFirma("CONTAS_EXCLUIDAS_BACKUP", "1"), antes);
    EXPECT_TRUE(daFirma("CONTAS_RECEBER", "1").isEmpty());
    // The other firm's rows of the same code, and the other note's, stay.
    EXPECT_EQ(daFirma("CONTAS_RECEBER", "2").size(), 2);
    EXPECT_TRUE(daFirma("CONTAS_EXCLUIDAS_BACKUP", "2").isEmpty());
    // Six rows less the three moved: two of firm 2 and one of note 001000000124.
    EXPECT_EQ(conta("CONTAS_RECEBER"), 3);
    EXPECT_EQ(conta("CONTAS_EXCLUIDAS_BACKUP"), 3);
    // Nothing left to move is a move.
    EXPECT_TRUE(move());
    EXPECT_EQ(conta("CONTAS_EXCLUIDAS_BACKUP"), 3);
}

// The move creates the backup when it is absent and then carries on as usual, without a message.
// In MySQL a CREATE TABLE commits the open transaction, so the table has to exist before the copy
// starts for a later failure to be undone.
TEST_F(MoveReceberNotaFisc, BackupQueFaltaEFeitoAntes)
{
    cx().executa("DROP TABLE CONTAS_EXCLUIDAS_BACKUP");
    const QStringList antes = daFirma("CONTAS_RECEBER", "1");
    ScriptedInteraction roteiro;
    EXPECT_TRUE(move());
    roteiro.verifyDone();
    EXPECT_EQ(daFirma("CONTAS_EXCLUIDAS_BACKUP", "1"), antes);
    EXPECT_TRUE(daFirma("CONTAS_RECEBER", "1").isEmpty());
}

// A column that the backup lacks matters only if one of the note's rows has something in it. One
// such row is enough to stop the move of all three, since copying without the column would lose
// its value once the original is deleted.
TEST_F(MoveReceberNotaFisc, BackupSemUmaColunaPreenchidaNaoMoveNada)
{
    const QString cabeca = "As contas a receber da nota 001000000123 não foram movidas para CONTAS_EXCLUIDAS_BACKUP e "
                           "continuam em CONTAS_RECEBER.\r\n";
    // A row already in the backup, so the checks can tell an untouched table from one that was
    // emptied or rebuilt.
    cx().executa("INSERT INTO CONTAS_EXCLUIDAS_BACKUP (COR_ID, COR_LOJA, COR_NF, COR_DOCUMENTO) VALUES "
                 "(90, '1', '001000000050', 'GUARDADA')");
    // Taken before COR_RPS is changed, which is harmless because daFirma does not read that
    // column.
    const QStringList antes = daFirma("CONTAS_RECEBER", "1");
    // The declared backup has no COR_RPS: a row that holds one cannot go.
    cx().executa("UPDATE CONTAS_RECEBER SET COR_RPS = 'RPS-9' WHERE COR_ID = 2");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO,
                       cabeca + "A tabela CONTAS_EXCLUIDAS_BACKUP não tem a coluna COR_RPS de CONTAS_RECEBER, "
                                "preenchida nessas contas.",
                       Button::Ok);
        EXPECT_FALSE(move());
        roteiro.verifyDone();
    }
    EXPECT_EQ(daFirma("CONTAS_RECEBER", "1"), antes);
    EXPECT_EQ(conta("CONTAS_EXCLUIDAS_BACKUP"), 1);
    // A backup without COR_DOCUMENTO, which every row fills.
    cx().executa("UPDATE CONTAS_RECEBER SET COR_RPS = '' WHERE COR_ID = 2");
    // With COR_RPS empty again its absence no longer counts, so the next message names
    // COR_DOCUMENTO alone.
    cx().executa("ALTER TABLE CONTAS_EXCLUIDAS_BACKUP DROP COLUMN COR_DOCUMENTO");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO,
                       cabeca + "A tabela CONTAS_EXCLUIDAS_BACKUP não tem a coluna COR_DOCUMENTO de CONTAS_RECEBER, "
                                "preenchida nessas contas.",
                       Button::Ok);
        EXPECT_FALSE(move());
        roteiro.verifyDone();
    }
    EXPECT_EQ(daFirma("CONTAS_RECEBER", "1"), antes);
    // Uses its own query because daFirma would ask for the dropped column. Row 90 by itself shows
    // that neither attempt copied anything.
    EXPECT_EQ(linhas("SELECT COR_ID, COR_NF FROM CONTAS_EXCLUIDAS_BACKUP"), QStringList({"90|001000000050"}));
}

// The trigger refuses the delete, which comes after the copy. Unless both steps share one
// transaction, the three rows would end up in both tables.
TEST_F(MoveReceberNotaFisc, FalhaDepoisDaCopiaDesfazACopia)
{
    const QStringList antes = daFirma("CONTAS_RECEBER", "1");
    cx().executa("CREATE TRIGGER falha_receber_notafisc BEFORE DELETE ON CONTAS_RECEBER FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'apagar recusado'");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, ATENCAO,
                   contendo("As contas a receber da nota 001000000123 não foram movidas para CONTAS_EXCLUIDAS_BACKUP e "
                            "continuam em CONTAS_RECEBER.\r\n"),
                   Button::Ok);
    EXPECT_FALSE(move());
    roteiro.verifyDone();
    // value(0) gives an empty message when none was shown, so the check fails without reading past
    // the end of the list.
    EXPECT_TRUE(roteiro.messages().value(0).text.contains("apagar recusado"));
    EXPECT_EQ(daFirma("CONTAS_RECEBER", "1"), antes);
    EXPECT_EQ(conta("CONTAS_EXCLUIDAS_BACKUP"), 0);
}

// Codes 1 and 3 are free in the backup and are kept. Code 2 is taken, so that row enters as 41,
// one above the highest code there (40), and its document 123/2 still identifies it. Overwriting
// or skipping it would lose either the earlier note's row or this one.
TEST_F(MoveReceberNotaFisc, CodigoJaGuardadoEntraComOutroSemTocarONoBackup)
{
    // An earlier note's rows 2 and 40 kept in the backup.
    cx().executa("INSERT INTO CONTAS_EXCLUIDAS_BACKUP (COR_ID, COR_LOJA, COR_NF, COR_EMI, COR_DOCUMENTO) VALUES "
                 "(2, '1', '001000000050', '1', '50/1'), (40, '1', '001000000050', '1', '50/2')");
    ScriptedInteraction roteiro;
    EXPECT_TRUE(move());
    roteiro.verifyDone();
    EXPECT_EQ(linhas("SELECT COR_ID, COR_NF, COR_DOCUMENTO FROM CONTAS_EXCLUIDAS_BACKUP ORDER BY COR_ID"),
              QStringList({"1|001000000123|123/1", "2|001000000050|50/1", "3|001000000123|123/3",
                           "40|001000000050|50/2", "41|001000000123|123/2"}));
    EXPECT_TRUE(daFirma("CONTAS_RECEBER", "1").isEmpty());
}

} // namespace
