// Cancellation of authorised notes from the transmission tab, against the test
// server and the monitor stand-in, with the clock fixed: the 7-day limit, the
// confirmation and the reason, the request line, the event filed in the
// issuer's tree, the stock given back once and all-or-nothing, and the
// consultation that records "CANCELADO".
#include "notasemitidas.h"

#include "core/erros.h"
#include "nfe/transmission/cancelamentonfe.h"

using namespace notasemitidas;
using nfe::transmission::EstornaEstoqueNFe;

namespace {

// The text the prompt proposes. At 23 characters it passes the 15-character minimum, so accepting
// it unchanged is a valid reason.
const QString PROPOSTO = QStringLiteral("DADOS INCORRETOS NA NFE");
const char* PERGUNTA = "Deseja realmente cancelar essa NFe ?";
const char* MOTIVO = "Informe o motivo do cancelamento (minimo 15 caracteres)";
// The consultation's box joins the status code and its description with a hyphen; the two parts
// come from the rule in consultaCancelada().
const char* CANCELADA = "101-Cancelamento de NF-e homologado";
const char* FORA = "O monitor ACBr informou um arquivo de evento fora das suas pastas; o evento não foi arquivado e o "
                   "estoque da nota não foi devolvido:\nC:\\OUTRA\\evento.xml";
const char* PRAZO = "O prazo maximo para cancelar uma nota é de 7 dias, a operação não pode ser concluída.";
const char* CONTADOR = "Contate seu contador para que ele lhe oriente o que fazer.";

// The consultation after a cancellation finds the note cancelled.
QJsonObject consultaCancelada()
{
    return regra("NFE.CONSULTARNFE", {{"cStat", "101"}, {"xMotivo", "Cancelamento de NF-e homologado"}});
}

struct CancelamentoTest : NotasEmitidasTest {
    // An exit note's items: P1 2,5 written down, P2 1 not written down.
    static void itens(int numero, const QString& marca2 = "N")
    {
        // The item code is the series 001 followed by the number padded to nine digits, so note 1
        // gives 001000000001. marcas() builds the same code to find the rows again.
        const QString codigo = QStringLiteral("001%1").arg(numero, 9, 10, QLatin1Char('0'));
        // Quantities are stored as text with a decimal comma, so returning the stock has to read
        // '2,5' as 2.5. The S flag marks an item already written down.
        cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_COD, ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_QTD, "
                     "ITEMNFE_BAIXADO_ESTOQUE) VALUES (?, '1', '1', 'P1', '2,5', 'S'), (?, '1', '2', 'P2', '1', ?)",
                     {codigo, codigo, marca2});
    }
    static void produtos()
    {
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_ESTOQUE) VALUES ('P1', 'ARROZ', 10), "
                     "('P2', 'FEIJAO', 4)");
    }
    static double estoque(const char* produto)
    {
        return cx().consulta("SELECT PROD_ESTOQUE FROM PRODUTOS WHERE PROD_CODIGO = ?", {produto})
            .texto(0)
            .replace(',', '.')
            .toDouble();
    }
    // Returns the written-down flags in item order, so a test can compare both items in one list.
    static QStringList marcas(int numero)
    {
        QStringList l;
        for (core::Registros r = cx().consulta("SELECT ITEMNFE_BAIXADO_ESTOQUE FROM ITEM_NFE WHERE ITEMNFE_COD = ? "
                                               "ORDER BY ITEMNFE_ITEM",
                                               {QStringLiteral("001%1").arg(numero, 9, 10, QLatin1Char('0'))});
             !r.eof(); r.proximo())
            l << r.texto(0);
        return l;
    }
    // The steps of one accepted cancellation: question, reason, the monitor's
    // reason, and the consultation's box.
    static void aceita(ScriptedInteraction& roteiro, const QString& motivo = PROPOSTO)
    {
        roteiro.expect(Icon::Question, "CANCELAMENTO DE NFE", PERGUNTA, Button::Yes, Button::No);
        roteiro.expectInput(MOTIVO, motivo, PROPOSTO);
        roteiro.expect(Icon::Critical, qualquer, "Evento registrado e vinculado a NF-e", Button::Ok);
    }
    // The name under which the copy must be filed, built from the note's key, so each note has its
    // own event file.
    static QString eventoArquivado(int numero)
    {
        return CANCELAMENTOS + "\\110111" + chave(numero) + "01-procEventoNFe.xml";
    }
};

} // namespace

// ---------------------------------------------------------------- the whole road

TEST_F(CancelamentoTest, NotaDeSaidaCanceladaArquivadaEEstoqueDevolvidoUmaVez)
{
    // The clock stands at 17 December 2026, so this note is exactly at the limit and still
    // accepted.
    emitida({.numero = 1, .emissao = QDate(2026, 12, 10)});   // 7 days ago
    produtos();
    itens(1);
    liga(cenario({consultaCancelada()}));
    abre();
    marca({1});
    ScriptedInteraction roteiro;
    aceita(roteiro);
    roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
    clica("CmdCancelarnota");
    roteiro.verifyDone();
    const QList<ScriptedInteraction::Shown> vistos = roteiro.shown();
    // Stops the test before vistos[1], the reason prompt, is read from too short a list.
    ASSERT_GE(vistos.size(), 2);
    EXPECT_EQ(vistos[1].input.title, "MOTIVO DO CANCELAMENTO");
    EXPECT_EQ(vistos[1].input.defaultText, PROPOSTO);

    // The local variable hides the fixture's method of the same name, hence this-> here and below.
    const QList<QByteArray> pedidos = this->pedidos("CANCELAR_NFE_");
    ASSERT_EQ(pedidos.size(), 1);
    // The request carries the key, the reason and the issuer's CNPJ as bare digits, in that order.
    EXPECT_EQ(pedidos[0], "NFE.CANCELARNFE(" + chave(1).toLatin1() + ", DADOS INCORRETOS NA NFE, 11222333000181)\r\n");
    EXPECT_EQ(this->pedidos("ACBR_SET_NFE_CERTIFICADO.TXT").size(), 2)
        << "before the cancellation and before the consultation";

    // The event filed under today's month, the stock given back, the note cancelled.
    EXPECT_EQ(le(eventoArquivado(1)),
              le("C:\\ACBrMonitorPLUS\\Arqs\\Eventos\\110111" + chave(1) + "01-procEventoNFe.xml"));
    // Without this line, two empty contents would satisfy the comparison above.
    EXPECT_FALSE(le(eventoArquivado(1)).isEmpty());
    // Only P1 was flagged S: 10 + 2.5 = 12.5.
    EXPECT_DOUBLE_EQ(estoque("P1"), 12.5);
    EXPECT_DOUBLE_EQ(estoque("P2"), 4) << "an item not written down is left alone";
    // Giving the stock back turns S into N. That flag is what keeps a second cancellation from
    // adding the 2.5 again.
    EXPECT_EQ(marcas(1), (QStringList {"N", "N"}));
    const Estado e = estado(1);
    EXPECT_EQ(e.situacao, "CANCELADO");
    EXPECT_EQ(e.status, "S");
    EXPECT_TRUE(e.recibo.startsWith("1352600000"));
    EXPECT_EQ(celula(1, "SITUAÇÃO"), "CANCELADO") << "the lists refilled";

    // A second cancellation of the same note (say its answer was lost): the
    // monitor refuses the repeated event, nothing is filed again, no stock is
    // given back twice, and the consultation finds the note cancelled.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SITUACAO = 'AUTORIZADO'");
    aba().ListaNotasTransmitidas(CNPJ, true, false);
    marca({1});
    ScriptedInteraction outra;
    outra.expect(Icon::Question, "CANCELAMENTO DE NFE", PERGUNTA, Button::Yes, Button::No);
    outra.expectInput(MOTIVO, PROPOSTO, PROPOSTO);
    outra.expect(Icon::Critical, qualquer, "Rejeicao: Duplicidade de Evento", Button::Ok);
    outra.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
    clica("CmdCancelarnota");
    outra.verifyDone();
    // The count runs over the whole test: one request from the first round and one from this.
    EXPECT_EQ(this->pedidos("CANCELAR_NFE_").size(), 2);
    EXPECT_DOUBLE_EQ(estoque("P1"), 12.5);
    // The return value is the number of items given back; with no S flag left it is 0.
    EXPECT_EQ(EstornaEstoqueNFe("1", "1", "1"), 0);
}

TEST_F(CancelamentoTest, NotaDeEntradaTiraDoEstoqueOQueEntrou)
{
    emitida({.numero = 1, .tipodoc = "0-Entrada"});
    produtos();
    // Both items are flagged here. An entry note had raised the stock, so undoing it subtracts: 10
    // - 2.5 = 7.5 for P1 and 4 - 1 = 3 for P2.
    itens(1, "S");
    // The padded series and number find the same note as the plain "1" and "1" used in the other
    // tests.
    EXPECT_EQ(EstornaEstoqueNFe("1", "001", "000000001"), 2);
    EXPECT_DOUBLE_EQ(estoque("P1"), 7.5);
    EXPECT_DOUBLE_EQ(estoque("P2"), 3);
    EXPECT_EQ(marcas(1), (QStringList {"N", "N"}));
}

TEST_F(CancelamentoTest, FalhaNaSegundaAtualizacaoDeEstoqueNaoMudaNada)
{
    emitida({.numero = 1});
    produtos();
    itens(1, "S");
    // The update of P2 fails (a subquery of two rows where one value goes).
    cx().executa("CREATE TRIGGER falha_estoque_p2 BEFORE UPDATE ON PRODUTOS FOR EACH ROW "
                 "SET NEW.PROD_ESTOQUE = IF(NEW.PROD_CODIGO = 'P2', (SELECT 1 UNION SELECT 2), NEW.PROD_ESTOQUE)");
    EXPECT_THROW(EstornaEstoqueNFe("1", "1", "1"), core::ErroBanco);
    // The trigger belongs to the table and would outlast this test. EXPECT_THROW does not stop the
    // test on failure, so this line is reached either way.
    cx().executa("DROP TRIGGER falha_estoque_p2");
    EXPECT_DOUBLE_EQ(estoque("P1"), 10);
    EXPECT_DOUBLE_EQ(estoque("P2"), 4);
    EXPECT_EQ(marcas(1), (QStringList {"S", "S"}));
    // With the trigger gone the same call succeeds and returns both items, which shows that the
    // failed attempt left nothing half done.
    EXPECT_EQ(EstornaEstoqueNFe("1", "1", "1"), 2) << "the items are still there to return";
    EXPECT_DOUBLE_EQ(estoque("P1"), 12.5);
}

TEST_F(CancelamentoTest, EventoArquivadoNasDuasGrafias)
{
    // A note of its own for each spelling: the monitor remembers a note it cancelled.
    for (const auto& [versao, numero] : {std::pair {QStringLiteral("OK: 1.4.0.0"), 1},
                                         std::pair {QStringLiteral("OK: 1.2.0.16"), 2}}) {
        SCOPED_TRACE(versao.toStdString());
        dialogo.reset();
        // Emptied for each round because produtos() inserts the same two codes again and would
        // otherwise add to the first round's stock.
        for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "PRODUTOS"})
            cx().executa(QString("DELETE FROM ") + t);
        QDir(platform::caminho(CANCELAMENTOS)).removeRecursively();
        emitida({.numero = numero});
        produtos();
        itens(numero);
        liga(cenario({consultaCancelada()}, versao));
        abre();
        marca({numero});
        ScriptedInteraction roteiro;
        aceita(roteiro);
        roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
        clica("CmdCancelarnota");
        roteiro.verifyDone();
        EXPECT_TRUE(existe(eventoArquivado(numero)));
        EXPECT_DOUBLE_EQ(estoque("P1"), 12.5);
        EXPECT_EQ(estado(numero).situacao, "CANCELADO");
    }
}

// ---------------------------------------------------------------- limits, questions and the reason

TEST_F(CancelamentoTest, OitoDiasRecusaComAsDuasMensagensESemPedido)
{
    // Eight days before the fixed date, one day past the limit. The refusal comes before any
    // question, so only the two messages are scripted.
    emitida({.numero = 1, .emissao = QDate(2026, 12, 9)});
    liga();
    abre();
    marca({1});
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção", PRAZO, Button::Ok);
    roteiro.expect(Icon::Critical, "Atenção", CONTADOR, Button::Ok);
    clica("CmdCancelarnota");
    roteiro.verifyDone();
    EXPECT_TRUE(pedidos("CANCELAR_NFE_").isEmpty());
    EXPECT_EQ(estado(1).situacao, "AUTORIZADO");
}

TEST_F(CancelamentoTest, DuasMarcadasASegundaVelhaDemais)
{
    // Two days old, against 17 for the note below. The limit is tested when each note's turn
    // comes, so the first is already cancelled when the second is refused.
    emitida({.numero = 2, .emissao = QDate(2026, 12, 15)});
    emitida({.numero = 1, .emissao = QDate(2026, 11, 30)});
    liga(cenario({consultaCancelada()}));
    abre();
    marca({2, 1});
    ScriptedInteraction roteiro;
    aceita(roteiro);
    // The consultation after the first cancellation consults every marked note.
    roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
    roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
    roteiro.expect(Icon::Critical, "Atenção", PRAZO, Button::Ok);
    roteiro.expect(Icon::Critical, "Atenção", CONTADOR, Button::Ok);
    clica("CmdCancelarnota");
    roteiro.verifyDone();
    const QList<QByteArray> pedidos = this->pedidos("CANCELAR_NFE_");
    // One request for two marked notes; the size is asserted first because the next line reads
    // pedidos[0].
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].contains(chave(2).toLatin1()));
}

TEST_F(CancelamentoTest, NaoNaConfirmacaoEncerraParaTodas)
{
    emitida({.numero = 2});
    emitida({.numero = 1});
    liga();
    abre();
    marca({2, 1});
    ScriptedInteraction roteiro;
    // One question is scripted although two notes are marked: a No ends the whole run instead of
    // moving on to the next note.
    roteiro.expect(Icon::Question, "CANCELAMENTO DE NFE", PERGUNTA, Button::No, Button::No);
    clica("CmdCancelarnota");
    roteiro.verifyDone();
    EXPECT_TRUE(pedidos("CANCELAR_NFE_").isEmpty());
    EXPECT_TRUE(pedidos("CONSULTAR_NFE_").isEmpty());
}

// digitado separates a prompt that was closed (nullopt) from one confirmed with an empty text.
// avisaCurto says whether the length warning must follow.
struct CasoMotivo {
    const char* nome;
    std::optional<QString> digitado;
    bool avisaCurto;
};

TEST_F(CancelamentoTest, MotivoCurtoOuVazioNaoEnviaNada)
{
    // Outer blanks do not count: the second reason is 18 characters as typed but 14 once trimmed,
    // one too few. A closed prompt, an emptied one or one holding only blanks ends the
    // cancellation without a warning.
    const CasoMotivo casos[] = {
        {"doze_caracteres", QStringLiteral("ERRO NA NOTA"), true},
        {"quatorze_com_brancos", QStringLiteral("  ERRO NA NOTA X  "), true},
        {"prompt_fechado", std::nullopt, false},
        {"esvaziado", QString(), false},
        {"so_brancos", QStringLiteral("    "), false},
    };
    emitida({.numero = 1});
    liga();
    abre();
    for (const CasoMotivo& c : casos) {
        SCOPED_TRACE(c.nome);
        aba().ListaNotasTransmitidas(CNPJ, true, false);
        marca({1});
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "CANCELAMENTO DE NFE", PERGUNTA, Button::Yes, Button::No);
        roteiro.expectInput(MOTIVO, c.digitado, PROPOSTO);
        if (c.avisaCurto)
            roteiro.expect(Icon::Critical, "Atenção", "O motivo informado tem menos de 15 caracteres,verifique",
                           Button::Ok);
        clica("CmdCancelarnota");
        roteiro.verifyDone();
    }
    // Checked once after the loop: requests add up over the test, so an empty list covers all five
    // cases.
    EXPECT_TRUE(pedidos("CANCELAR_NFE_").isEmpty());
    EXPECT_TRUE(pedidos("CONSULTAR_NFE_").isEmpty());
}

TEST_F(CancelamentoTest, RejeitadoMarcadoFicaDeFora)
{
    // The rejected note is skipped without a question, so the answers are scripted once. The
    // consultation still covers both marked notes, hence two RETORNO boxes.
    emitida({.numero = 2, .situacao = "REJEITADO"});
    emitida({.numero = 1});
    liga(cenario({consultaCancelada()}));
    abre();
    marca({2, 1});
    ScriptedInteraction roteiro;
    aceita(roteiro);
    roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
    roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
    clica("CmdCancelarnota");
    roteiro.verifyDone();
    const QList<QByteArray> pedidos = this->pedidos("CANCELAR_NFE_");
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].contains(chave(1).toLatin1()));
}

// ---------------------------------------------------------------- answers and input that must not be trusted

TEST_F(CancelamentoTest, MotivoLongoComSeparadoresVaiComoUmArgumentoLimpo)
{
    QString motivo;
    QString limpo;
    // Each turn adds 35 raw characters and 28 clean ones, so 143 turns give 5,005 raw and 4,004
    // clean. Quotes, commas, parentheses and line breaks must vanish, because in the request they
    // would end the argument or the line and leave NFE.ATIVO standing as a command.
    while (motivo.size() < 5000) {
        motivo += QStringLiteral("Nota \"emitida\", (errada)\r\n");
        limpo += QStringLiteral("Nota emitida erradaNFE.ATIVO");
        motivo += QStringLiteral("NFE.ATIVO");
    }
    emitida({.numero = 1});
    liga(cenario({consultaCancelada()}));
    abre();
    marca({1});
    ScriptedInteraction roteiro;
    aceita(roteiro, motivo);
    roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
    clica("CmdCancelarnota");
    roteiro.verifyDone();
    const QList<QByteArray> pedidos = this->pedidos("CANCELAR_NFE_");
    ASSERT_EQ(pedidos.size(), 1);
    // The whole cleaned reason is expected, so a long text must not be shortened on its way to the
    // monitor.
    EXPECT_EQ(pedidos[0], "NFE.CANCELARNFE(" + chave(1).toLatin1() + ", " + limpo.trimmed().toLatin1()
                              + ", 11222333000181)\r\n");
    // Three arguments: key, reason, CNPJ; no separator of the reason's own is left.
    EXPECT_EQ(pedidos[0].count(", "), 2);
    // Equal to the count of comma plus blank above, so no comma is left besides the two that
    // separate the arguments.
    EXPECT_EQ(pedidos[0].count(","), 2);
    EXPECT_TRUE(existe(eventoArquivado(1)));
}

TEST_F(CancelamentoTest, EventoForaDasPastasDoMonitorNaoECopiadoNemDevolveEstoque)
{
    // The file really exists, so the refusal comes from where it lies and not from its being
    // missing.
    amb.escreve("C:\\OUTRA\\evento.xml", "<procEventoNFe/>");
    // The reply itself reports an accepted event, so the usual box with the monitor's reason comes
    // first and the message about the folder follows.
    const QString resposta = QStringLiteral("OK: Evento processado\r\n[CANCELAMENTO]\r\nCStat=135\r\n"
                                            "XMotivo=Evento registrado e vinculado a NF-e\r\nCUF=35\r\n"
                                            "Arquivo=C:\\OUTRA\\evento.xml\r\nXML=\r\n");
    emitida({.numero = 1});
    produtos();
    itens(1);
    liga(cenario({regra("NFE.CANCELARNFE", {{"resposta", resposta}}), consultaCancelada()}));
    abre();
    marca({1});
    ScriptedInteraction roteiro;
    aceita(roteiro);
    roteiro.expect(Icon::Critical, qualquer, FORA, Button::Ok);
    roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
    clica("CmdCancelarnota");
    roteiro.verifyDone();
    EXPECT_FALSE(existe(CANCELAMENTOS + "\\evento.xml"));
    EXPECT_DOUBLE_EQ(estoque("P1"), 10);
    // The flag of P1 stays S, in step with the stock that was not given back.
    EXPECT_EQ(marcas(1), (QStringList {"S", "N"}));
}

TEST_F(CancelamentoTest, RespostaDeErroMostradaEConsultaAindaFeita)
{
    emitida({.numero = 1});
    produtos();
    itens(1);
    liga(cenario({regra("NFE.CANCELARNFE", {{"erro", "ERRO: Rejeicao: Prazo de Cancelamento Superior"}}),
                  regra("NFE.CONSULTARNFE", {{"cStat", "100"}, {"xMotivo", "Autorizado o uso da NF-e"}})}));
    abre();
    marca({1});
    ScriptedInteraction roteiro;
    // aceita() does not fit here: an error reply is shown whole, under its own title, in place of
    // the event's text.
    roteiro.expect(Icon::Question, "CANCELAMENTO DE NFE", PERGUNTA, Button::Yes, Button::No);
    roteiro.expectInput(MOTIVO, PROPOSTO, PROPOSTO);
    roteiro.expect(Icon::Critical, "ATENÇÃO", "ERRO: Rejeicao: Prazo de Cancelamento Superior", Button::Ok);
    // The consultation runs even after a refusal, and its status 100 leaves the note AUTORIZADO
    // with the stock at 10.
    roteiro.expect(Icon::Information, "RETORNO", "100-Autorizado o uso da NF-e", Button::Ok);
    clica("CmdCancelarnota");
    roteiro.verifyDone();
    EXPECT_EQ(estado(1).situacao, "AUTORIZADO");
    EXPECT_DOUBLE_EQ(estoque("P1"), 10);
}
