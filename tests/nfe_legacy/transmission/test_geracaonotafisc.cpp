// The generation run of the older NF-e window, started by the buttons of its
// transmission tab: the candidates, the per-note checks and their messages in
// order, the keys and situations written, the arrays handed to the NF-e
// control, the run's end, the lock of a note, and the preview DANFE.
#include "nfe_legacy/transmission/cenariotransmissaonotafisc.h"

#include <QProcess>
#include <QRegularExpression>

using namespace cenariotransmissaonotafisc;
using testsupport::contendo;

namespace {

// The modulus-11 check digit of the 43 digits, weights 2..9 from the right.
int digitoVerificador(const QString& d)
{
    // The weight restarts at 2 after 9, so it cycles every eight digits. For note 6 with code 42
    // the weighted sum is 350.
    int soma = 0, peso = 2;
    for (int i = d.size() - 1; i >= 0; --i) {
        soma += d[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // A remainder of 0 or 1 would give 11 or 10, which is no single digit, so both become 0. For
    // note 6 with code 42, 350 % 11 is 9 and the digit is 2.
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// The key of a note of firm 1 (SP, CNPJ 11.222.333/0001-81) emitted in March 2026, series 1, type 1.
QString chaveEsperada(int numero, int codigoNumerico)
{
    // The zero padding keeps the body at exactly 43 digits: 24 fixed ones, the series digit, nine
    // for the number, then the type digit and eight for the code. Note 6 with code 42 ends in
    // 000000006, 1 and 00000042.
    const QString corpo = QString("352603112223330001815500%1%2%3")
                              .arg("1")
                              .arg(numero, 9, 10, QChar('0'))
                              .arg(QString("1%1").arg(codigoNumerico, 8, 10, QChar('0')));
    return "NFe" + corpo + QString::number(digitoVerificador(corpo));
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
struct GeracaoNotaFiscTela : TransmissaoNotaFisc {};

// Two runs in one window: the first takes only the marked notes 6 and 7, the second takes every
// candidate, including the two the first run already generated.
TEST_F(GeracaoNotaFiscTela, MarcadasDepoisTodasChegamAAssinarComChaveEArquivoSemMarcaAoFim)
{
    for (int n : {5, 6, 7}) {
        // Only note 5 goes unmarked, so its untouched situation after the first run shows that the
        // mark decides.
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(n, {{"NFE_SELECAO", n == 5 ? "" : "X"}}));
        itensDe(n, 2);
    }
    // Another firm's note of the same series and number keeps its mark.
    insere("EMPRESAS", com(cenariogeracaonotafisc::firmaValida(), {{"EMP_COD", 2}, {"EMP_NOM", "FILIAL"}}));
    // Series and number equal those of firm 1's note 6, so clearing marks without looking at the
    // emitter would wipe this one too.
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(6, {{"NFE_EMITENTE", "2"}, {"NFE_SELECAO", "X"}}));
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmiteMarcadas(roteiro, form);
        // A failed ASSERT inside the lambda leaves only the lambda, not the test, so the code
        // after the window still runs.
        ASSERT_EQ(geradas.size(), 2);
        // Each generated note goes on to its signing and sending.
        QStringList seguiram = transmitidas;
        // Sorted because the check is about which notes went on, not about their order.
        seguiram.sort();
        EXPECT_EQ(seguiram, QStringList({codigoDe(6), codigoDe(7)}));
        for (int n : {6, 7}) {
            EXPECT_EQ(situacao(n), "À ASSINAR|N");
            EXPECT_EQ(coluna(n, "NFE_CHAVEACESSO"), chaveEsperada(n, 42));
            const Gerada* g = geradaDe(n);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->chave, chaveEsperada(n, 42));
            EXPECT_EQ(g->arquivo, arquivoNfe("arquivos\\" + chaveEsperada(n, 42) + ".xml"));
            EXPECT_TRUE(QFile::exists(g->arquivo));
            EXPECT_EQ(g->uf + "|" + g->ufCodigo + "|" + g->ambiente + "|" + g->cnpj + "|" + g->tipoDanfe,
                      "SP|35|2|11222333000181|1");
            // The index counts from zero, so two items give 1.
            EXPECT_EQ(g->indiceUltimoItem, 1);
        }
        EXPECT_EQ(situacao(5), "|N");
        EXPECT_EQ(coluna(6, "NFE_SELECAO", 2), "X");
        confereFimDoRun(form);
        // Row 0 and the last row of the grid are left out; the rows between must show no mark in
        // column 0.
        for (int l = 1; l < form.gridNotas->Rows() - 1; ++l)
            EXPECT_EQ(form.gridNotas->TextMatrix(l, 0), "") << l;
        // The registry follows the emitter.
        EXPECT_EQ(nfe_legacy::transmission::LeRegistroNfe("UnidadeFederada"), "SP");
        EXPECT_EQ(nfe_legacy::transmission::LeRegistroNfe("UnidadeFederadaCodigo"), "35");
        EXPECT_EQ(nfe_legacy::transmission::LeRegistroNfe("TipoEmissao"), "1");

        // The list keeps growing from run to run, so it is emptied for the next count to cover the
        // second run alone.
        geradas.clear();
        transmiteTodas(roteiro, form);
        // Notes 6 and 7 already stand at À ASSINAR and are taken again, together with the unmarked
        // 5: three in all.
        EXPECT_EQ(geradas.size(), 3);
        for (int n : {5, 6, 7})
            EXPECT_EQ(situacao(n), "À ASSINAR|N") << n;
        confereFimDoRun(form);
    }));
    roteiro.verifyDone();
}

// A run without candidates ends at the notice: nothing is generated, marks are not cleared and the
// window stays enabled.
TEST_F(GeracaoNotaFiscTela, SemCandidataSoOAvisoEAsMarcasFicam)
{
    // Marked but already authorized, so the mark alone does not make the note a candidate.
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(5, {{"NFE_STATUS", "S"}, {"NFE_SITUACAO", "AUTORIZADO"},
                                                    {"NFE_SELECAO", "X"}}));
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmiteTodas(roteiro, form, [&] {
            roteiro.expect(Icon::Information, "ATENÇÃO", "NENHUMA NOTA FISCAL SELECIONADA", Button::Ok);
        });
        // The preview of no marked note: the same.
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(6));
        // Note 6 could be generated but has no mark, and note 5 has a mark but is authorized, so
        // the preview finds neither.
        itensDe(6, 1);
        roteiro.expect(Icon::Information, "ATENÇÃO", "NENHUMA NOTA FISCAL SELECIONADA", Button::Ok);
        form.cmdvisualizadanfe->click();
        EXPECT_TRUE(geradas.isEmpty());
        EXPECT_TRUE(impressas.isEmpty());
        EXPECT_EQ(coluna(5, "NFE_SELECAO"), "X");
        EXPECT_EQ(situacao(6), "|N");
        EXPECT_TRUE(form.isEnabled());
    }));
    roteiro.verifyDone();
}

// A note that stops is reported once and keeps its situation; the notes
// before and after it are generated.
struct Parada {
    // Only labels the failure output through SCOPED_TRACE.
    const char* nome;
    // Runs after the three notes have been stored afresh and spoils note 6 alone, in the data, in
    // the control's answer, through a lock or through a trigger.
    std::function<void()> prepara;
    platform::Icon icone;
    // Either the full text or, through contendo, a part of it; the loop checks the message's
    // opening as well when it is only a part.
    testsupport::Esperado texto;
};

TEST_F(GeracaoNotaFiscTela, UmaNotaQueParaNaoImpedeAsOutras)
{
    // Both live outside the list because one case's lambda fills them by reference and the lock
    // has to last through the run. The connection is declared first so that the lock, taken
    // through it, is destroyed before it.
    std::unique_ptr<core::Conexao> outra;
    std::optional<nfe_legacy::transmission::TravaNotaFisc> trava;
    const QList<Parada> paradas = {
        {"departure before the emission", [] { cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_DTSAIDAENTRADA = '2026-02-28' WHERE NFE_NUMERO = 6"); },
         Icon::Critical, "Data de Saida menor que a Data de Emissão da nota, verifique."},
        {"recipient not found", [] { cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_DESTINATARIO = '99' WHERE NFE_NUMERO = 6"); },
         Icon::Critical, "CLIENTE NÃO LOCALIZADO"},
        {"no items", [] { cx().executa("DELETE FROM ITEM_NFE WHERE ITEMNFE_COD = '001000000006'"); },
         Icon::Critical, "A NOTA 001000000006 NÃO TEM ITENS, VERIFIQUE."},
        {"unknown and empty NCM",
         [] {
             // Items 1 and 3 are spoiled and item 2 stays good, so the single message must gather
             // both and skip the one between. Item 3 gets product P2 to tell the lines apart, and
             // its empty NCM leaves nothing after the colon.
             cx().executa("UPDATE ITEM_NFE SET ITEMNFE_NCM = '99999999' WHERE ITEMNFE_COD = '001000000006' AND ITEMNFE_ITEM = '1'");
             cx().executa("UPDATE ITEM_NFE SET ITEMNFE_NCM = '', ITEMNFE_PRODCOD = 'P2' WHERE ITEMNFE_COD = '001000000006' AND ITEMNFE_ITEM = '3'");
         },
         Icon::Information,
         "PRODUTOS COM NCM INEXISTENTE LOCALIZADOS, FAVOR VERIFICAR:\r\n\r\nPRODUTO: P1 NCM INEXISTENTE: "
         "99999999\r\nPRODUTO: P2 NCM INEXISTENTE: "},
        {"item without CST", [] { cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CST = '' WHERE ITEMNFE_COD = '001000000006' AND ITEMNFE_ITEM = '2'"); },
         Icon::Critical, "Problema com o CST"},
        {"the control refuses the XML", [this] { respostaGeracao["6"] = "Erro: XML não gerado"; },
         Icon::Critical, "Erro: XML não gerado"},
        {"held by another workstation",
         [&] {
             // The lock must be taken over a second connection to stand for another workstation;
             // the check on obtida makes sure the run really meets a held lock.
             outra = outraEstacao();
             trava.emplace(*outra, "1", "1", "6");
             EXPECT_TRUE(trava->obtida());
         },
         Icon::Information, "A NOTA 001000000006 ESTÁ SENDO TRANSMITIDA EM OUTRA ESTAÇÃO E FICA PARA A PRÓXIMA TRANSMISSÃO."},
        {"the server refuses the situation",
         [] {
             // The two-row subquery is evaluated, and fails, only when note 6 is being set to À
             // ASSINAR. Other updates take the other branch of the IF, so notes 5 and 7 are
             // written normally and the failure comes as late as the situation's own update.
             cx().executa("CREATE TRIGGER falha_situacao_notafisc BEFORE UPDATE ON NOTA_FISCAL_ELETRONICA FOR EACH ROW "
                          "SET NEW.NFE_SITUACAO = IF(NEW.NFE_NUMERO = 6 AND NEW.NFE_SITUACAO = 'À ASSINAR', "
                          "(SELECT 'A' UNION SELECT 'B'), NEW.NFE_SITUACAO)");
         },
         Icon::Critical, contendo("Subquery returns more than 1 row")},
    };
    for (const Parada& p : paradas) {
        SCOPED_TRACE(p.nome);
        // The tables are emptied on each pass because the same three numbers are inserted again.
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        cx().executa("DELETE FROM ITEM_NFE");
        for (int n : {5, 6, 7}) {
            // Note 6 starts as REJEITADO, not empty, so that a situation merely blanked by the
            // failure would differ from one that was kept.
            insere("NOTA_FISCAL_ELETRONICA", notaGerada(n, {{"NFE_SITUACAO", n == 6 ? "REJEITADO" : ""},
                                                            {"NFE_CHAVEACESSO", n == 6 ? "NFe-antiga" : ""}}));
            // Three items are needed because the cases spoil items 1, 2 and 3 of the note.
            itensDe(n, 3);
        }
        geradas.clear();
        // Has to come before prepara, which may itself put a refusal for note 6 into this map.
        respostaGeracao.clear();
        p.prepara();
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(2);
            // A single message is scripted for the whole run, so notes 5 and 7 are expected to
            // pass without one.
            transmiteTodas(roteiro, form, [&] { roteiro.expect(p.icone, "Atenção", p.texto, Button::Ok); });
            if (p.texto.parcial()) {
                // Part of the server's error text is matched by the script; this fixes the
                // opening, which names the note that was not generated.
                EXPECT_TRUE(roteiro.messages().last().text.startsWith("A NOTA 001000000006 NÃO FOI GERADA: "));
            }
            EXPECT_EQ(situacao(5), "À ASSINAR|N");
            EXPECT_EQ(situacao(6), "REJEITADO|N");
            EXPECT_EQ(situacao(7), "À ASSINAR|N");
            // No XML of the stopped note stays behind.
            const QStringList xmls = QDir(arquivoNfe("arquivos")).entryList({"*.xml"}, QDir::Files);
            // entryList sorts by name and the keys first differ in the note number, so note 5's
            // file comes before note 7's.
            EXPECT_EQ(xmls, (QStringList {chaveEsperada(5, 42) + ".xml", chaveEsperada(7, 42) + ".xml"}));
            confereFimDoRun(form);
        }));
        roteiro.verifyDone();
        // The next pass compares the whole folder again, so this pass's files must not remain.
        for (const QString& x : QDir(arquivoNfe("arquivos")).entryList({"*.xml"}, QDir::Files))
            QFile::remove(arquivoNfe("arquivos\\" + x));
        // Only one case creates the trigger, hence IF EXISTS.
        cx().executa("DROP TRIGGER IF EXISTS falha_situacao_notafisc");
        // The lock goes before the connection it was taken through.
        trava.reset();
        outra.reset();
    }
}

// A fault in the emitter's record stops each note by itself: the text appears once per note, not
// once per run.
TEST_F(GeracaoNotaFiscTela, EmitenteRecusadoParaCadaNotaComSeuTexto)
{
    cx().executa("UPDATE EMPRESAS SET EMP_CEP = '' WHERE EMP_COD = 1");
    for (int n : {5, 6}) {
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(n));
        itensDe(n, 1);
    }
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmiteTodas(roteiro, form, [&] {
            // One expected message for each of the two notes, with identical text.
            roteiro.expect(Icon::Critical, "Atenção", "EMITENTE NÃO TEM CEP PREENCHIDO", Button::Ok);
            roteiro.expect(Icon::Critical, "Atenção", "EMITENTE NÃO TEM CEP PREENCHIDO", Button::Ok);
        });
        EXPECT_TRUE(geradas.isEmpty());
        EXPECT_EQ(situacao(5), "|N");
        EXPECT_EQ(situacao(6), "|N");
        confereFimDoRun(form);
    }));
    roteiro.verifyDone();
}

// Each note of one run gets its own recipient, coupons, delivery place and
// duplicates, whatever the notes before it had or refused.
TEST_F(GeracaoNotaFiscTela, CadaNotaDoRunComSeuDestinatarioESuasLinhas)
{
    insere("CLIENTES", com(cenariogeracaonotafisc::clienteValido(),
                           {{"CLICOD", 11}, {"CLIRAZ", "LOJA RIO LTDA"}, {"CLIUF", "RJ"}, {"CLIIE", "ISENTO"},
                            {"CLICID", "NITEROI"}}));
    cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3303302', 'RJ', 'NITEROI')");
    // Note 6 has everything special, note 7 has a recipient that does not exist, and note 8
    // returns to the recipient of note 5. Values left over from 6 or from the refused 7 would
    // therefore show up in 8.
    const QList<std::pair<int, int>> notas = {{5, 10}, {6, 11}, {7, 99}, {8, 10}};
    for (const auto& [numero, cliente] : notas) {
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(numero, {{"NFE_DESTINATARIO", cliente}}));
        itensDe(numero, 1);
    }
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_CODIGO, CUP_MODELO, NFE_EMI, CUP_NUMECF, CUP_CUPOM) VALUES "
                 "('001000000006', '000452', '2D', '1', '001', '')");
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_ENTREGA (ENTREGA_SERIE_NFE, ENTREGA_NUMERO_NFE, "
                 "ENTREGA_EMITENTE_NFE, ENTREGA_CIDADE) VALUES ('1', '6', '1', 'NITEROI')");
    // The duplicates of note 6 are inserted with 002 before 001, so the expected order cannot come
    // from the order of insertion. The dates are stored as day/month/year and expected as
    // year-month-day.
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR) VALUES "
                 "('001000000006', '1', '002', '10/05/2026', 2), ('001000000006', '1', '001', '10/04/2026', 4), "
                 "('001000000008', '1', '001', '01/06/2026', 6)");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmiteTodas(roteiro, form,
                       [&] { roteiro.expect(Icon::Critical, "Atenção", "CLIENTE NÃO LOCALIZADO", Button::Ok); });
        struct Esperada {
            int numero;
            const char* nome;
            const char* uf;
            const char* idDest;
            const char* cfop;
            const char* cidadeEntrega;
            const char* informacao;
            QStringList vencimentos;
        };
        // Note 7 is missing because it is refused. Note 6 goes to another state, which gives
        // destination 2 instead of 1, and its coupon goes with CFOP 6929 and the additional text.
        const QList<Esperada> esperadas = {
            {5, "MERCADO BOM LTDA", "SP", "1", "5102", "", "", {}},
            {6, "LOJA RIO LTDA", "RJ", "2", "6929", "NITEROI",
             " Cupom Fiscal - Modelo: 2D, Numero ECF: 001, Numero COO: 000452", {"2026-04-10", "2026-05-10"}},
            {8, "MERCADO BOM LTDA", "SP", "1", "5102", "", "", {"2026-06-01"}},
        };
        ASSERT_EQ(geradas.size(), 3);
        for (const Esperada& e : esperadas) {
            SCOPED_TRACE(e.numero);
            const Gerada* g = geradaDe(e.numero);
            ASSERT_NE(g, nullptr);
            const DadosNFeControle& d = g->dados;
            // Name, state, destination indicator and the first item's CFOP are joined so that one
            // failure shows all four.
            EXPECT_EQ(d.VETOR_DEST[1] + "|" + d.VETOR_DEST[8] + "|" + d.VETOR_IDE[34] + "|" + d.det(5, 0),
                      QString("%1|%2|%3|%4").arg(e.nome, e.uf, e.idDest, e.cfop));
            EXPECT_EQ(d.VETOR_DEST[35], e.cidadeEntrega);
            EXPECT_EQ(d.VETOR_INFADIC[1], QString(e.informacao));
            // Holds the index of the last duplicate: 1 for the two of note 6, 0 for the one of
            // note 8 and -1 for note 5, which has none.
            EXPECT_EQ(d.ULTIMA_DUPLICATA, e.vencimentos.size() - 1);
            // Only as many cells as there are expected dates are compared; the index above is what
            // tells where the valid ones end.
            EXPECT_EQ(d.VETOR_COBR[4].mid(0, int(e.vencimentos.size())), e.vencimentos);
            EXPECT_EQ(situacao(e.numero), "À ASSINAR|N");
        }
        EXPECT_EQ(situacao(7), "|N");
    }));
    roteiro.verifyDone();
}

// Checks both sides of the item limit in one run: 990 items are generated, 991 stop the note with
// a request to split it.
TEST_F(GeracaoNotaFiscTela, NovecentosENoventaItensVaoNovecentosENoventaEUmParam)
{
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(5));
    itensDe(5, 990);
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(6));
    itensDe(6, 991);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmiteTodas(roteiro, form, [&] {
            roteiro.expect(Icon::Critical, "Atenção",
                           "Mais itens que o permitido foram detectados, favor desmembrar a nota: 001000000006",
                           Button::Ok);
        });
        ASSERT_EQ(geradas.size(), 1);
        // With indices from zero, the 990th item sits at 989.
        EXPECT_EQ(geradas[0].indiceUltimoItem, 989);
        EXPECT_EQ(geradas[0].dados.itens(), 990);
        // Reading the last cell shows that the array is filled to its end, not just sized for it.
        EXPECT_EQ(geradas[0].dados.det(0, 989), "P1");
        EXPECT_EQ(situacao(5), "À ASSINAR|N");
        EXPECT_EQ(situacao(6), "|N");
    }));
    roteiro.verifyDone();
}

// The departure as the identification array gets it: the same day as the
// emission passes; a midnight time and a zero date count as none.
TEST_F(GeracaoNotaFiscTela, SaidaNoDiaDaEmissaoHoraZeroEDataZero)
{
    struct Caso {
        int numero;
        QVariant data, hora;
        const char* dhSaiEnt;
    };
    // Note 6 has the same day and a zero time, which still yields a departure at midnight, equal
    // to the emission and so not before it. Note 7 has a time but a zero date, and the time alone
    // yields no departure at all.
    const QList<Caso> casos = {{5, "2026-03-01", "10:15:00", "2026-03-01T10:15:00-03:00"},
                               {6, "2026-03-01", "00:00:00", "2026-03-01T00:00:00-03:00"},
                               {7, "0000-00-00", "10:15:00", ""},
                               {8, "2026-03-03", "23:59:59", "2026-03-03T23:59:59-03:00"}};
    for (const Caso& c : casos) {
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(c.numero, {{"NFE_DTSAIDAENTRADA", c.data},
                                                               {"NFE_HORASAIDAENTRADA", c.hora}}));
        itensDe(c.numero, 1);
    }
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmiteTodas(roteiro, form);
        for (const Caso& c : casos) {
            const Gerada* g = geradaDe(c.numero);
            ASSERT_NE(g, nullptr) << c.numero;
            // The emission is the same for each case, so the differences in the departure come
            // only from the two columns set above.
            EXPECT_EQ(g->dados.VETOR_IDE[7], "2026-03-01T00:00:00-03:00") << c.numero;
            EXPECT_EQ(g->dados.VETOR_IDE[8], c.dhSaiEnt) << c.numero;
            EXPECT_EQ(situacao(c.numero), "À ASSINAR|N") << c.numero;
        }
    }));
    roteiro.verifyDone();
}

// Each charge's item cells add up to the note's value; the last item takes
// what remains, also below zero.
TEST_F(GeracaoNotaFiscTela, EncargosDosItensSomamOValorDaNota)
{
    insere("NOTA_FISCAL_ELETRONICA",
           notaGerada(5, {{"NFE_VALORFRETE", 10}, {"NFE_VALORSEGURO", 1}, {"NFE_VALDESCONTO", 0.05},
                          {"NFE_OUTRASDESP", 3.33}}));
    // The same charges go to all three items, so their plain sum does not match the note: freight
    // gives 21 against 10.
    itensDe(5, 3, {{"ITEMNFE_FRETE", 7}, {"ITEMNFE_SEGURO", 0.34}, {"ITEMNFE_DESCONTO", 0.02},
                   {"ITEMNFE_DESPESAS", 1.11}});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmiteTodas(roteiro, form);
        ASSERT_EQ(geradas.size(), 1);
        const DadosNFeControle& d = geradas[0].dados;
        // Joins one column of the three items, in item order.
        const auto celulas = [&d](int c) { return d.det(c, 0) + "|" + d.det(c, 1) + "|" + d.det(c, 2); };
        // The first two items keep their 7.00 and the last gets 10 - 14 = -4.00. Insurance works
        // alike, 1 - 0.68 = 0.32, and so does the discount, 0.05 - 0.04 = 0.01.
        EXPECT_EQ(celulas(14), "7.00|7.00|-4.00");
        EXPECT_EQ(celulas(15), "0.34|0.34|0.32");
        EXPECT_EQ(celulas(16), "0.02|0.02|0.01");
        // Here the items already add up, 3 x 1.11 = 3.33, so the last one is unchanged.
        EXPECT_EQ(celulas(96), "1.11|1.11|1.11");
    }));
    roteiro.verifyDone();
}

// A note stored without a numeric code gets one when it is generated; the code is saved with the
// note, used in its key and reused by later runs.
TEST_F(GeracaoNotaFiscTela, CodigoNumericoNovoNuncaEhONumeroEFica)
{
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(5, {{"NFE_CODNUMERICO", ""}}));
    itensDe(5, 1);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmiteTodas(roteiro, form);
        const QString codigo = coluna(5, "NFE_CODNUMERICO");
        EXPECT_TRUE(QRegularExpression("^[0-9]{3}$").match(codigo).hasMatch()) << codigo.toStdString();
        // Compared as numbers, so a padded 005 would count as equal to note 5.
        EXPECT_NE(codigo.toInt(), 5);
        // The expected key is built from the stored code, which ties the column, the key and the
        // array cell below to one value.
        EXPECT_EQ(coluna(5, "NFE_CHAVEACESSO"), chaveEsperada(5, codigo.toInt()));
        ASSERT_EQ(geradas.size(), 1);
        EXPECT_EQ(geradas[0].dados.VETOR_IDE[1], codigo);
        // Generated again, the note keeps its code.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SITUACAO = 'REJEITADO'");
        // The situation was put back to REJEITADO first, so À ASSINAR at the end can only come
        // from this second run.
        transmiteTodas(roteiro, form);
        EXPECT_EQ(coluna(5, "NFE_CODNUMERICO"), codigo);
        EXPECT_EQ(situacao(5), "À ASSINAR|N");
    }));
    roteiro.verifyDone();
}

TEST_F(GeracaoNotaFiscTela, VisualizacaoImprimeUmDanfePorNotaComOLogoERestauraOLogo)
{
    for (int n : {5, 6, 7}) {
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(n, {{"NFE_SELECAO", n == 7 ? "" : "X"}}));
        itensDe(n, 1);
    }
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        form.cmdvisualizadanfe->click();
        ASSERT_EQ(impressas.size(), 2);
        EXPECT_TRUE(transmitidas.isEmpty()) << "a preview signs and sends nothing";
        const QString logo = QDir::toNativeSeparators(amb.pastaPrograma() + "/LOGO_SEM_VALOR_FISCAL.JPG");
        QStringList chaves;
        for (const Impressa& i : impressas) {
            // The file name starts with the 44 digits of the key, without the NFe prefix that the
            // stored key carries.
            const QString chave44 = i.xml.section('/', -1).left(44);
            chaves << chave44;
            EXPECT_EQ(i.xml, arquivoNfe("arquivos\\procNFe\\" + chave44 + "-procNFe-visualizacao.xml"));
            EXPECT_EQ(i.pdf, "");
            EXPECT_EQ(i.modo, 3);
            // During printing the logo is the one from the program folder; the registry's own
            // value must be back afterwards, as checked below.
            EXPECT_EQ(i.logo, logo);
            // The note is wrapped in an nfeProc with a fixed protocol, where only the key varies.
            // The bytes are compared as captured at printing, because the file itself is gone once
            // the click returns.
            EXPECT_EQ(i.documento,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                      "versao=\"4.00\"><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe"
                          + chave44.toLatin1()
                          + "\" versao=\"4.00\"/></NFe><protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                            "versao=\"4.00\"><infProt xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>1</tpAmb>"
                            "<verAplic>SP_NFE_PL_008f</verAplic><chNFe>"
                          + chave44.toLatin1()
                          + "</chNFe><dhRecbto>2026-03-02T23:59:59</dhRecbto><nProt>999999999999999</nProt>"
                            "<digVal>U0VNIFZBTE9SIEZJU0NBTCBWSVNVQUw=</digVal><cStat>100</cStat>"
                            "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>");
            EXPECT_FALSE(QFile::exists(i.xml));
        }
        // Sorted because the printing order is not part of this check.
        chaves.sort();
        EXPECT_EQ(chaves, (QStringList {chaveEsperada(5, 42).mid(3), chaveEsperada(6, 42).mid(3)}));
        for (int n : {5, 6}) {
            EXPECT_EQ(situacao(n), "À ASSINAR|N");
            EXPECT_EQ(coluna(n, "NFE_CHAVEACESSO"), chaveEsperada(n, 42));
        }
        EXPECT_EQ(situacao(7), "|N");
        // The folder for sending batches is not even created.
        EXPECT_FALSE(QDir(arquivoNfe("lotes")).exists());
        EXPECT_EQ(nfe_legacy::transmission::LeRegistroNfe("DanfeLogo"), "C:\\LOGO.JPG");
        confereFimDoRun(form);
    }));
    roteiro.verifyDone();
}

// A generated file without its closing NFe tag is reported by its path and not printed, while the
// next marked note still is.
TEST_F(GeracaoNotaFiscTela, VisualizacaoDeArquivoSemFimDaNotaNaoImprimeNemDeixaDocumento)
{
    for (int n : {5, 6}) {
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(n, {{"NFE_SELECAO", "X"}}));
        itensDe(n, 1);
    }
    // Replaces what the control writes for note 5: the element is opened, followed by 200000
    // filler bytes and never closed.
    conteudo["5"] = QByteArray("<?xml version=\"1.0\"?>\n<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe>")
        + QByteArray(200000, 'x');
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        const QString gerado = arquivoNfe("arquivos\\" + chaveEsperada(5, 42) + ".xml");
        // Scripted before the click, because the message appears while the click is still being
        // handled.
        roteiro.expect(Icon::Critical, "Atenção", "O XML gerado da nota não está completo: " + gerado, Button::Ok);
        form.cmdvisualizadanfe->click();
        ASSERT_EQ(impressas.size(), 1);
        EXPECT_TRUE(impressas[0].xml.contains(chaveEsperada(6, 42).mid(3)));
        // Covers both notes: nothing half written for 5, and the printed document of 6 removed.
        EXPECT_TRUE(QDir(arquivoNfe("arquivos\\procNFe")).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(nfe_legacy::transmission::LeRegistroNfe("DanfeLogo"), "C:\\LOGO.JPG");
        confereFimDoRun(form);
    }));
    roteiro.verifyDone();
}

// The control's own XML of generated notes, with a stand-in signature (the
// signing step adds the real one), conforms to the layout's schema.
TEST_F(GeracaoNotaFiscTela, XmlGeradoPeloControleSegueOEsquema)
{
    // Lets the real control write the XML instead of the fixture's scripted answer.
    geracaoReal = true;
    // The additional text holds an ampersand, quotes and angle brackets, which break the XML
    // unless they are escaped. Freight of 10 over two items of 7 makes the cells 7 and 3.
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(5, {{"NFE_VALORFRETE", 10}, {"NFE_INFOADD", "ENTREGA & \"RETIRADA\" <1>"}}));
    itensDe(5, 2, {{"ITEMNFE_FRETE", 7}});
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(6, {{"NFE_DTSAIDAENTRADA", "2026-03-02"}, {"NFE_HORASAIDAENTRADA", "08:00:00"}}));
    itensDe(6, 3);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmiteTodas(roteiro, form);
        for (int n : {5, 6}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(situacao(n), "À ASSINAR|N");
            const Gerada* g = geradaDe(n);
            ASSERT_NE(g, nullptr);
            QFile f(g->arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray xml = f.readAll();
            // The schema requires a Signature element. Its values only need the right form, so
            // AAAA serves as base64, while the reference must name the note's own key.
            const QByteArray assinatura =
                "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                "<Reference URI=\"#" + g->chave.toLatin1() + "\"><Transforms>"
                "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
                "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
                "<DigestValue>AAAA</DigestValue></Reference></SignedInfo><SignatureValue>AAAA</SignatureValue>"
                "<KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>";
            // The signature has to be the last child of NFe, so it goes right before the closing
            // tag. The check on fim keeps insert from getting -1.
            const qsizetype fim = xml.lastIndexOf("</NFe>");
            ASSERT_GE(fim, 0);
            xml.insert(fim, assinatura);
            const QString assinado = amb.raiz() + QString("/assinado%1.xml").arg(n);
            QFile a(assinado);
            ASSERT_TRUE(a.open(QIODevice::WriteOnly));
            a.write(xml);
            // Closed before xmllint starts, so that the buffered bytes are on disk when it reads
            // the file.
            a.close();
            QProcess p;
            // The nonet option forbids fetching over the network, so the schema must resolve from
            // local files.
            p.start("xmllint", {"--noout", "--nonet", "--schema", KORVANTO_DADOS_NFE "/nfe-xsd-4.00/nfe_v4.00.xsd", assinado});
            // Also fails when xmllint cannot be started, so a machine without it does not pass
            // this test.
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }));
    roteiro.verifyDone();
}

// An installation whose NF-e registry never got a version text (nothing of
// the system writes it): the note is still generated, and its XML names the
// program and its version as the issuing application; a value the
// installation stored is used as it is.
TEST_F(GeracaoNotaFiscTela, SemVersaoNoRegistroANotaLevaAVersaoDoPrograma)
{
    geracaoReal = true;
    core::sessao().VERSAO_SISTEMA = "0.1.0";
    const struct {
        QString gravada;
        // Text of blanks only counts as no version, the same as an empty one.
        QString esperada;
    } casos[] = {{"", "KORVANTO 0.1.0"}, {"  ", "KORVANTO 0.1.0"}, {"LOJA 2.5", "LOJA 2.5"}};
    // Notes of earlier cases stay in the table and remain candidates, so each case needs its own
    // number and looks up its own note rather than counting.
    int numero = 7;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.gravada.toStdString());
        // Stored before the window opens, so the run finds the value in place.
        nfe_legacy::transmission::GravaRegistroNfe(nfe_legacy::transmission::registronfe::VerProc, c.gravada);
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(numero));
        itensDe(numero, 1);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(2);
            transmiteTodas(roteiro, form);
            EXPECT_EQ(situacao(numero), "À ASSINAR|N");
            const Gerada* g = geradaDe(numero);
            ASSERT_NE(g, nullptr);
            QFile f(g->arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString xml = QString::fromUtf8(f.readAll());
            EXPECT_TRUE(xml.contains("<verProc>" + c.esperada + "</verProc>")) << xml.toStdString();
        }));
        roteiro.verifyDone();
        ++numero;
    }
    // The version was set in the session shared by the whole program; resetting it keeps it out of
    // later tests.
    core::reiniciaSessao();
}

} // namespace
