// Instalments, referenced coupons, the coupon-complement adjustment and the
// transport of the NF-e window, driven offscreen through the program's wiring
// on the test server, with a second connection standing for another
// workstation.
#include "cenarionfe.h"

#include "nfe/entry/anexosnfe.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/rascunhonfe.h"

#include "core/cbanco.h"
#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::entry::RascunhoNFe;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;
using namespace cenarionfe;

namespace {

// The general connection, which the fixture opens with conectaGeral. Rows written through it stand
// for what is already on the server, and the same connection is handed to GravaNotaNFe when a test
// saves from here.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString CANCELADA = QStringLiteral("Operação cancelada");
// Expected when the sum of the parcels differs from the note total, as with 95,56 or 1.000,00
// against 100,00. In both tests the parcels that caused it stay stored: the message reports, it
// does not undo.
const QString NAO_BATE = QStringLiteral("Valor das Duplicatas não bate com o Total da Nota, Verifique");
const QString CODIGO = QStringLiteral("001000000457");
const QString PARCELAS = QStringLiteral("Digite a quantidade de parcelas(Número inteiro)");
// The two spaces before OU belong to the prompt text. propostas searches for the part after them,
// "OU quantidade de dias", to gather the due date boxes of all parcels at once.
QString vencimento(int parcela) { return QStringLiteral("Vencimento da parcela %1  OU quantidade de dias").arg(parcela); }
QString valorDas(int parcela) { return QStringLiteral("Confirme o valor das parcelas(%1)").arg(parcela); }

// Replaces the listing of notes not yet transmitted with nothing, so that part of the window
// brings no work or dialogs of its own into these scenarios.
struct LadoQuieto : nfe::entry::LadoTransmissao {
    void ListaNotasNaoTransmitidas(FrmNotaFiscalEletronica&, const QString&) override {}
};

// Common scene of the tests. The constructor leaves database and window prepared but not opened:
// each window test calls abre() itself, so it can first change rows or settings that must be in
// place on opening. The draft is shown afterwards, either as a new note with mostraRascunho or as
// a stored one with mostraGravada.
struct AnexosTest : testing::Test, JanelaNFe {
    testsupport::AmbienteTemporario amb;

    AnexosTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database instance is shared by the tests, so rows of the previous one must go before
        // the fixed keys below are inserted again.
        esvaziaTabelas();
        // Regime 3 with the "outros" setting at N is the pair for which the coupon complement
        // gives "40 - Isenta" and "9 - Outros"; the expectations on item cells further down rest
        // on these two values.
        poeCadastros({.configura = {{"CONF_UNTILIZA_CST_CSOSN_OUTROS", "N"}},
                      .firma = {{"EMP_REGIME", "3"}, {"EMP_REG_SERIE_NFE", "1"}}});
        // Another issuer, whose rows share the note codes of ours.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_UF, EMP_REGIME) "
                     "VALUES (2, 'OUTRA FIRMA', '22.333.444/0001-55', 'SP', '1')");
        // Each product has one CFOP for inside the state and one for outside. P2 differs from P1
        // on purpose of the checks: nota() gives both items 5102, so a 5405 found later in the
        // second row must have come from this register.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_CFOP, PROD_CFOPFORA) VALUES "
                     "('P1', '5102', '6102'), ('P2', '5405', '6404')");
        preparaJanela(std::make_unique<LadoQuieto>());
    }
    ~AnexosTest() override
    {
        // The dialog goes first, then the rest of the window scene. Both happen in the destructor
        // body, hence while amb, a member, still exists.
        dialogo.reset();
        desfazJanela();
    }

    // click() runs the connected slots before it returns, so every dialog the button opens must be
    // scripted before the call, and the results can be checked right after it. On a disabled
    // button it does nothing.
    void clica(const char* botao) const { w<QPushButton>(botao)->click(); }
    void totalDaNota(const QString& total) const { w<QLabel>("LBLTOTALNOTA")->setText(total); }
    // A coupon typed into its fields, the model typed into the combo.
    void digitaCupom(const char* modelo, const char* ecf, const char* cupom) const
    {
        auto* m = w<QComboBox>("cmbmodelocupom");
        // setEditText has an effect only on an editable combo. This lets a test put in a model
        // whether or not the list has it, such as the refused "2A" or an empty text.
        m->setEditable(true);
        m->setEditText(modelo);
        w("txtnumeroecf")->setText(ecf);
        w("txtnumerocupom")->setText(cupom);
    }

    // Note 001/457 of the issuer shown, two items of the products P1 and P2.
    static RascunhoNFe nota()
    {
        RascunhoNFe r = notaAoCliente();
        r.numero = "000000457";
        // This text does not decide the coupon complement in these tests: the regime that counts
        // there is EMP_REGIME of the issuer, which is why ComplementoDeOutroRegimeMudaSoOsCfops
        // changes the EMPRESAS row and leaves the draft alone.
        r.regime = "SIMPLES NACIONAL";
        r.formaPagamento = "01=Dinheiro";
        r.modalidadeFrete = "9=Sem Ocorrência de Transporte";
        r.totais.produtos = "100,00";
        r.totais.totalNota = "100,00";
        // Starts from an empty list so that the two items below are the only ones, whatever
        // notaAoCliente brought.
        r.itens = nfe::entry::ItensNFe();
        for (const char* p : {"P1", "P2"}) {
            // adiciona returns the zero-based index that setCelula takes, while the ITEM column
            // counts from 1. Two items of 50,00 make up the 100,00 of the totals, and the non-zero
            // tax cells give the complement something to bring down to 0,00.
            const int i = r.itens.adiciona();
            r.itens.setCelula(i, "ITEM", QString::number(i + 1));
            r.itens.setCelula(i, "CÓDIGO.", p);
            r.itens.setCelula(i, "DESCRICAO", "ITEM");
            r.itens.setCelula(i, "VAL.TOTAL", "50,00");
            r.itens.setCelula(i, "CFOP", "5102");
            r.itens.setCelula(i, "CST", "00 - Tributada integralmente");
            r.itens.setCelula(i, "ALIQ. ICMS", "18,00");
            r.itens.setCelula(i, "VAL. ICMS", "9,00");
            r.itens.setCelula(i, "BC ICMS ST", "10,00");
        }
        return r;
    }
    static nfe::entry::IdentidadeNFe identidade(qint64 serie, qint64 numero)
    {
        // What the window needs to treat the draft as a stored note. The emission stamp is read
        // back from the server, to the second, because a later write is refused when the stored
        // stamp no longer matches. The note must already be saved, otherwise the stamp becomes
        // "<nada>".
        return {true, serie, numero, "1",
                valor("SELECT DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s') FROM NOTA_FISCAL_ELETRONICA "
                      "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = '1'",
                      {serie, numero})};
    }
    // The note stored first, then shown as loaded for editing.
    void mostraGravada(RascunhoNFe r = nota())
    {
        // An ASSERT needs a function returning void and leaves only this helper when it fails, so
        // the note is stored and shown here but the test body would still go on.
        ASSERT_EQ(nfe::entry::GravaNotaNFe(cx(), r, "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Gravada);
        r.identidade = identidade(r.serie.toLongLong(), r.numero.toLongLong());
        // Coupons and instalments are dropped from the draft after saving. The grids then start
        // empty, and a test that wants rows in them inserts into the tables and calls
        // CarregaDuplicatasNFe or CarregaCuponsNFe.
        r.cupons.clear();
        r.duplicatas.clear();
        frm->mostraRascunho(r);
    }
    static QString valor(const QString& sql, const QVariantList& v = {})
    {
        // First column of the first row. A query without rows gives "<nada>", which keeps a
        // missing row apart from a row whose column is empty.
        const core::Registros r = cx().consulta(sql, v);
        return r.eof() ? QStringLiteral("<nada>") : r.texto(0);
    }
    static QStringList linhas(const QString& sql, const QVariantList& v = {})
    {
        // Turns each row into one text with its columns joined by a bar, so whole results compare
        // as string lists. Not const, because proximo moves the cursor. Without an ORDER BY in the
        // query the order is the server's.
        core::Registros r = cx().consulta(sql, v);
        QStringList l;
        for (; !r.eof(); r.proximo()) {
            QStringList c;
            for (int i = 0; i < r.colunas(); ++i)
                c << r.texto(i);
            l << c.join('|');
        }
        return l;
    }
    static QStringList duplicatasGravadas(const QString& emitente = "1")
    {
        // DUP_NUMERO is sorted as text, so with more than nine parcels 457/10 comes before 457/2.
        // Values come out without padding zeros, 100 and not 100,00, unlike the texts of the grid.
        return linhas("SELECT DUP_NFE, DUP_NUMERO, DUP_VENC, DUP_VALOR FROM DUPLICATA_NFE WHERE DUP_EMITENTE = ? "
                      "ORDER BY DUP_NFE, DUP_NUMERO",
                      {emitente});
    }
    QStringList gradeTexto(const char* nome) const
    {
        core::Grade* g = grade(nome);
        QStringList l;
        // Skips row 0, the titles, and the last row, which the grid keeps empty. With three
        // parcels Rows() is 5: rows 1 to 3 are read and row 4 is left out. A grid without data
        // gives an empty list.
        for (int i = 1; i < g->Rows() - 1; ++i) {
            QStringList c;
            for (int j = 0; j < g->Cols(); ++j)
                c << g->TextMatrix(i, j);
            l << c.join('|');
        }
        return l;
    }
    static QStringList propostas(const ScriptedInteraction& roteiro, const QString& parte)
    {
        QStringList p;
        // Collects the texts the window proposed in the input boxes, not the answers given. A box
        // shown again after a refused answer counts again, so the list can be longer than the
        // number of parcels.
        for (const auto& s : roteiro.shown())
            if (s.kind == ScriptedInteraction::Shown::Kind::Input && s.input.prompt.contains(parte))
                p << s.input.defaultText;
        return p;
    }
    // A question of the generation of instalments, Yes preselected; of the
    // other instalment and coupon actions, No preselected.
    static void perguntaDaGeracao(ScriptedInteraction& r, const QString& texto, Button resposta)
    {
        r.expect(Icon::Question, "Atenção", texto, resposta, Button::Yes);
    }
    static void pergunta(ScriptedInteraction& r, const QString& texto, Button resposta)
    {
        r.expect(Icon::Question, "Atenção", texto, resposta, Button::No);
    }
    static void cancelada(ScriptedInteraction& r, const QString& texto = CANCELADA)
    {
        r.expect(Icon::Critical, "Atenção", texto, Button::Ok);
    }
    // F4 on the transport tab of the typing tab: the carrier search.
    void pesquisaTransportadora() const
    {
        // The tabs are brought to the front first because the key goes to txtPedidoNfe, not to a
        // carrier field, and the transport tab must be the current one when F4 arrives. The search
        // opens modally, so its answer has to be scripted before this call.
        w<QTabWidget>("SSTab2")->setCurrentIndex(0);
        w<QTabWidget>("SSTabNFe")->setCurrentIndex(2);
        QTest::keyClick(w("txtPedidoNfe"), Qt::Key_F4);
    }
};

// ---------------------------------------------------------------- instalments: the count

TEST_F(AnexosTest, QuantidadesInvalidasPerguntamENaoTocamNasGravadas)
{
    abre();
    mostraGravada();
    // Written straight to the table and not loaded, so the grid stays empty. At the end the row
    // must still be there: a generation given up at the count may not touch what is stored.
    cx().executa("INSERT INTO DUPLICATA_NFE VALUES ('001000000457', '457/1', '1', '10/04/2026', 100)");
    const QString invalida = QStringLiteral("Quantidade de parcelas não digitada ou invalida, Deseja verificar ?");
    ScriptedInteraction r;
    perguntaDaGeracao(r, "Deseja adicionar duplicatas ?", Button::Yes);
    // Thirteen has a message of its own, the limit being 12. The others share one: fractions with
    // either separator, letters, zero and negatives. An empty text is a confirmed empty box and
    // nullopt a cancelled one, and both count as an invalid count rather than as giving up.
    const std::pair<std::optional<QString>, QString> casos[] = {
        {"13", "Quantidade limite de parcelas é 12, Deseja verificar ?"},
        {"2,5", invalida}, {"2.5", invalida}, {"DUAS", invalida}, {"", invalida},
        {std::nullopt, invalida}, {"0", invalida}, {"-1", invalida},
    };
    for (const auto& [resposta, texto] : casos) {
        r.expectInput(PARCELAS, resposta, "1");
        // Yes brings the count box back for the next case; No, given after the last one only, ends
        // with the cancelled message. The last case is recognised by its address, which works
        // because the loop binds by reference: with a copy no address would match.
        perguntaDaGeracao(r, texto, &resposta == &casos[std::size(casos) - 1].first ? Button::No : Button::Yes);
    }
    cancelada(r);
    clica("btnduplc");
    r.verifyDone();
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), QStringList());
    EXPECT_EQ(duplicatasGravadas(), QStringList {"001000000457|457/1|10/04/2026|100"});
}

// ---------------------------------------------------------------- instalments by dates

TEST_F(AnexosTest, TresParcelasPropoemOTotalDivididoEORestoNaUltima)
{
    abre();
    frm->mostraRascunho(nota());
    totalDaNota("100,00");
    ScriptedInteraction r;
    perguntaDaGeracao(r, "Deseja adicionar duplicatas ?", Button::Yes);
    r.expectInput(PARCELAS, "3", "1");
    int parcela = 0;
    for (const char* d : {"02/03/2026", "01/04/2026", "01/05/2026"})
        r.expectInput(vencimento(++parcela), d);
    // The counter starts over because the window asks all due dates first and then all values,
    // each round running from parcel 1.
    parcela = 0;
    for (const char* v : {"33,33", "33,33", "33,34"})
        r.expectInput(valorDas(++parcela), v);
    clica("btnduplc");
    r.verifyDone();
    // The proposals start from the scene's fixed clock and go in steps of 30 days: 02/03 plus 30
    // is 01/04, as March has 31 days, and 01/04 plus 30 is 01/05.
    EXPECT_EQ(propostas(r, "OU quantidade de dias"), (QStringList {"02/03/2026", "01/04/2026", "01/05/2026"}));
    // 100,00 divided by 3 gives 33,33. The last parcel is not divided but gets what is left:
    // 100,00 less 66,66 is 33,34, so the sum closes on the total and no mismatch message is
    // scripted.
    EXPECT_EQ(propostas(r, "Confirme o valor"), (QStringList {"33,33", "33,33", "33,34"}));
    // Generation by dates writes the grid values with four decimals, while the table receives
    // 33,33. The tests by days below expect other texts in the same column.
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), (QStringList {"457/1|02/03/2026|33,3300", "457/2|01/04/2026|33,3300",
                                                          "457/3|01/05/2026|33,3400"}));
    EXPECT_EQ(w("txttotduplic")->text(), "100,00");
    // A new note holds them until its save.
    EXPECT_EQ(duplicatasGravadas(), QStringList());
    // Saves what the window holds, taken from its rascunho(), and so proves that the parcels typed
    // on a new note travel in the draft until then.
    ASSERT_EQ(nfe::entry::GravaNotaNFe(cx(), frm->rascunho(), "7", 2).resultado,
              nfe::entry::ResultadoGravacaoNFe::Gravada);
    EXPECT_EQ(duplicatasGravadas(), (QStringList {"001000000457|457/1|02/03/2026|33,33",
                                                  "001000000457|457/2|01/04/2026|33,33",
                                                  "001000000457|457/3|01/05/2026|33,34"}));
}

// The highest count accepted. Eleven parcels of 8,33 make 91,63, which leaves 8,37 for the
// twelfth.
TEST_F(AnexosTest, DozeParcelasAUltimaEADecimaSegunda)
{
    abre();
    mostraGravada();
    totalDaNota("100,00");
    ScriptedInteraction r;
    perguntaDaGeracao(r, "Deseja adicionar duplicatas ?", Button::Yes);
    r.expectInput(PARCELAS, "12", "1");
    // The dates follow the same 30-day steps as the window's own proposals, counted from the fixed
    // clock, so they are valid and all different.
    QDate d = AGORA.date();
    for (int i = 1; i <= 12; ++i, d = d.addDays(30))
        r.expectInput(vencimento(i), d.toString("dd/MM/yyyy"));
    for (int i = 1; i <= 11; ++i)
        r.expectInput(valorDas(i), "8,33");
    r.expectInput(valorDas(12), "8,37");
    clica("btnduplc");
    r.verifyDone();
    EXPECT_EQ(propostas(r, "Confirme o valor").last(), "8,37");
    EXPECT_EQ(w("txttotduplic")->text(), "100,00");
    // A stored note's parcels are written at once.
    EXPECT_EQ(duplicatasGravadas().size(), 12);
    EXPECT_EQ(valor("SELECT DUP_VALOR FROM DUPLICATA_NFE WHERE DUP_NUMERO = '457/12'"), "8,37");
}

// Every refused answer asks again for the same parcel, keeping the first date. The second parcel
// meets in turn a date already used, a day that does not exist in February and a plain number,
// which is read as a count of days and refused as too many.
TEST_F(AnexosTest, DatasRepetidasInvalidasEDiasDemaisPerguntam)
{
    abre();
    frm->mostraRascunho(nota());
    totalDaNota("100,00");
    ScriptedInteraction r;
    perguntaDaGeracao(r, "Deseja adicionar duplicatas ?", Button::Yes);
    r.expectInput(PARCELAS, "2", "1");
    r.expectInput(vencimento(1), "10/01/2030");
    r.expectInput(vencimento(2), "10/01/2030");
    perguntaDaGeracao(r, "Data já digitada, Deseja verificar ?", Button::Yes);
    r.expectInput(vencimento(2), "31/02/2030");
    perguntaDaGeracao(r, "Data digitada invalida, Deseja verificar ?", Button::Yes);
    r.expectInput(vencimento(2), "1000");
    perguntaDaGeracao(r, "Quantidade de dias invalido, Deseja verificar ?", Button::Yes);
    r.expectInput(vencimento(2), "20/01/2030");
    r.expectInput(valorDas(1), "50,00");
    r.expectInput(valorDas(2), "50,00");
    clica("btnduplc");
    r.verifyDone();
    // The proposal follows the date accepted for the previous parcel, not today's: 10/01/2030 plus
    // 30 days is 09/02/2030. Only the first one is compared, as the box is shown four times.
    EXPECT_EQ(propostas(r, "Vencimento da parcela 2").first(), "09/02/2030");
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), (QStringList {"457/1|10/01/2030|50,0000", "457/2|20/01/2030|50,0000"}));
}

// Shows that a bad value does not stop the generation: parcels 1 and 2 end up unwritten for
// different reasons, and parcel 3 is still asked and stored.
TEST_F(AnexosTest, ValorNegativoNaoGravaESobeORestoEValorRecusadoPulaAParcela)
{
    abre();
    mostraGravada();
    totalDaNota("100,00");
    const QString invalido = QStringLiteral("Valor da parcelas não digitado ou invalido, Deseja verificar ?");
    ScriptedInteraction r;
    perguntaDaGeracao(r, "Deseja adicionar duplicatas ?", Button::Yes);
    r.expectInput(PARCELAS, "3", "1");
    int parcela = 0;
    for (const char* d : {"02/03/2026", "01/04/2026", "01/05/2026"})
        r.expectInput(vencimento(++parcela), d);
    r.expectInput(valorDas(1), "-10");
    // Thousands dots out of place and letters are no amount.
    r.expectInput(valorDas(2), "1.5");
    perguntaDaGeracao(r, invalido, Button::Yes);
    r.expectInput(valorDas(2), "5O,00");
    perguntaDaGeracao(r, invalido, Button::No);
    cancelada(r);
    r.expectInput(valorDas(3), "1.000,00");
    r.expect(Icon::Critical, "Atenção", NAO_BATE, Button::Ok);
    clica("btnduplc");
    r.verifyDone();
    // The negative value writes nothing and raises the rest left for the last parcel.
    EXPECT_EQ(propostas(r, "Confirme o valor"), (QStringList {"33,33", "-10,00", "-10,00", "110,00"}));
    EXPECT_EQ(duplicatasGravadas(), QStringList {"001000000457|457/3|01/05/2026|1000"});
    EXPECT_EQ(w("txttotduplic")->text(), "1.000,00");
}

// The first parcel takes the whole 100, so nothing is left for the second. The window then goes
// straight to the question, without a value box; Yes finds the same zero again and repeats it, and
// only No gets out. The first parcel stays in the grid.
TEST_F(AnexosTest, UltimaParcelaSemRestoPerguntaSemCaixa)
{
    abre();
    frm->mostraRascunho(nota());
    totalDaNota("100,00");
    const QString invalido = QStringLiteral("Valor da parcelas não digitado ou invalido, Deseja verificar ?");
    ScriptedInteraction r;
    perguntaDaGeracao(r, "Deseja adicionar duplicatas ?", Button::Yes);
    r.expectInput(PARCELAS, "2", "1");
    r.expectInput(vencimento(1), "02/03/2026");
    r.expectInput(vencimento(2), "01/04/2026");
    r.expectInput(valorDas(1), "100");
    perguntaDaGeracao(r, invalido, Button::Yes);
    perguntaDaGeracao(r, invalido, Button::No);
    cancelada(r);
    clica("btnduplc");
    r.verifyDone();
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), QStringList {"457/1|02/03/2026|100,0000"});
}

// ---------------------------------------------------------------- instalments by days

TEST_F(AnexosTest, TrintaDiasPassaParaAGeracaoPorDias)
{
    abre();
    mostraGravada();
    totalDaNota("100,00");
    ScriptedInteraction r;
    perguntaDaGeracao(r, "Deseja adicionar duplicatas ?", Button::Yes);
    r.expectInput(PARCELAS, "2", "1");
    // A number instead of a date switches to the generation by days for all parcels. The order of
    // the boxes changes with it: date and value are confirmed parcel by parcel, instead of all
    // dates before all values.
    r.expectInput(vencimento(1), "30");
    r.expectInput("Confirme a data de vencimento da parcela 1", "01/04/2026");
    r.expectInput("Confirme o valor da parcela 1", "50,00");
    r.expectInput("Digite a quantidade de dias para o vencimento da parcela: 2", "TRINTA");
    // An invalid count of days gives a plain notice and the box returns by itself, unlike an
    // invalid date, which asks whether to check it.
    r.expect(Icon::Information, "Atenção", "Quantidade de Dias Inválido !", Button::Ok);
    r.expectInput("Digite a quantidade de dias para o vencimento da parcela: 2", "30");
    r.expectInput("Confirme a data de vencimento da parcela 2", "31/02/2026");
    perguntaDaGeracao(r, "Data digitada invalida, Deseja verificar ?", Button::Yes);
    r.expectInput("Confirme a data de vencimento da parcela 2", "01/05/2026");
    r.expectInput("Confirme o valor da parcela 2", "50");
    clica("btnduplc");
    r.verifyDone();
    // 02/03/2026 plus 30 is 01/04/2026, and that plus 30 is 01/05/2026. The last proposal appears
    // twice because 31/02/2026 was refused and the box came back with the same date.
    EXPECT_EQ(propostas(r, "Confirme a data de vencimento"), (QStringList {"01/04/2026", "01/05/2026", "01/05/2026"}));
    EXPECT_EQ(propostas(r, "Digite a quantidade de dias"), (QStringList {"30", "30"}));
    EXPECT_EQ(propostas(r, "Confirme o valor da parcela"), (QStringList {"50,00", "50"}));
    // In this generation the grid keeps the value as it was typed, "50,00" and "50", while both
    // are stored as 50. The table is filled without a save because the note is a stored one.
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), (QStringList {"457/1|01/04/2026|50,00", "457/2|01/05/2026|50"}));
    EXPECT_EQ(duplicatasGravadas(), (QStringList {"001000000457|457/1|01/04/2026|50",
                                                  "001000000457|457/2|01/05/2026|50"}));
}

// Cancelling the days box ends the generation at once, without a question first, and the third
// parcel is not reached. What was confirmed before remains: 15 days from 02/03/2026 give
// 17/03/2026, kept in the grid with 33,33.
TEST_F(AnexosTest, CancelarOsDiasTerminaComOperacaoCancelada)
{
    abre();
    frm->mostraRascunho(nota());
    totalDaNota("100,00");
    ScriptedInteraction r;
    perguntaDaGeracao(r, "Deseja adicionar duplicatas ?", Button::Yes);
    r.expectInput(PARCELAS, "3", "1");
    r.expectInput(vencimento(1), "15");
    r.expectInput("Confirme a data de vencimento da parcela 1", "17/03/2026");
    r.expectInput("Confirme o valor da parcela 1", "abc");
    perguntaDaGeracao(r, "Valor digitado invalido, Deseja verificar ?", Button::Yes);
    r.expectInput("Confirme o valor da parcela 1", "33,33");
    r.expectInput("Digite a quantidade de dias para o vencimento da parcela: 2", std::nullopt);
    cancelada(r);
    clica("btnduplc");
    r.verifyDone();
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), QStringList {"457/1|17/03/2026|33,33"});
}

// ---------------------------------------------------------------- changing, zeroing, refilling

TEST_F(AnexosTest, AlteraDataLimitadaPelosVizinhosEValor)
{
    abre();
    mostraGravada();
    totalDaNota("100,00");
    // Three parcels a month apart, adding up to the 100,00 of the note. The middle one has a
    // neighbour on each side, which gives its date both a lower and an upper limit.
    cx().executa("INSERT INTO DUPLICATA_NFE VALUES ('001000000457', '457/1', '1', '10/01/2030', 30), "
                 "('001000000457', '457/2', '1', '10/02/2030', 30), ('001000000457', '457/3', '1', '10/03/2030', 40)");
    frm->CarregaDuplicatasNFe();
    {
        ScriptedInteraction r;
        pergunta(r, "Deseja alterar a Data de Vencimento ?", Button::Yes);
        r.expectInput("Digite a data correta", "09/01/2030");   // before the first
        pergunta(r, "Data digitada invalida, Deseja verificar ?", Button::Yes);
        r.expectInput("Digite a data correta", "11/03/2030");   // after the third
        pergunta(r, "Data digitada invalida, Deseja verificar ?", Button::Yes);
        r.expectInput("Digite a data correta", "30/02/2030");
        pergunta(r, "Data digitada invalida, Deseja verificar ?", Button::No);
        cancelada(r, "Operação de alteração cancelada");
        // Row 2, column 1 is the due date of the second parcel. The script above covers one double
        // click: Yes brings the date box back, No ends it, and the stored date must be unchanged.
        duploClique(grade("GRIDDUPLICATAS"), 2, 1);
    }
    EXPECT_EQ(valor("SELECT DUP_VENC FROM DUPLICATA_NFE WHERE DUP_NUMERO = '457/2'"), "10/02/2030");
    {
        ScriptedInteraction r;
        pergunta(r, "Deseja alterar a Data de Vencimento ?", Button::Yes);
        // The same date as the third parcel is accepted, so the upper limit includes the
        // neighbour's own date; one day later, 11/03/2030, was refused above.
        r.expectInput("Digite a data correta", "10/03/2030");
        duploClique(grade("GRIDDUPLICATAS"), 2, 1);
        pergunta(r, "Deseja alterar o Valor da Parcela ?", Button::Yes);
        r.expectInput("Digite o valor correto", "3O");
        pergunta(r, "Valor digitado invalido, Deseja verificar ?", Button::Yes);
        // Rounded to two decimals when stored: 35,555 becomes 35,56. The parcels then add up to 30
        // + 30 + 35,56 = 95,56, which differs from 100,00 and brings the mismatch message, with
        // the change kept.
        r.expectInput("Digite o valor correto", "35,555");
        r.expect(Icon::Critical, "Atenção", NAO_BATE, Button::Ok);
        duploClique(grade("GRIDDUPLICATAS"), 3, 2);
        // The number column and the empty last row do nothing.
        duploClique(grade("GRIDDUPLICATAS"), 1, 0);
        duploClique(grade("GRIDDUPLICATAS"), 4, 1);
    }
    EXPECT_EQ(duplicatasGravadas(), (QStringList {"001000000457|457/1|10/01/2030|30",
                                                  "001000000457|457/2|10/03/2030|30",
                                                  "001000000457|457/3|10/03/2030|35,56"}));
    EXPECT_EQ(w("txttotduplic")->text(), "95,56");
}

TEST_F(AnexosTest, ZerarEFormaDePagamentoVaziaSoApagamOsDesteEmitente)
{
    abre();
    mostraGravada();
    // Two rows with the same note code and parcel number, told apart only by the issuer. The one
    // of issuer 2, worth 77, must survive both ways of deleting.
    cx().executa("INSERT INTO DUPLICATA_NFE VALUES ('001000000457', '457/1', '1', '10/01/2030', 30), "
                 "('001000000457', '457/1', '2', '10/01/2030', 77)");
    frm->CarregaDuplicatasNFe();
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), QStringList {"457/1|10/01/2030|30,00"});
    {
        ScriptedInteraction r;
        pergunta(r, "Deseja Zerar as Duplicatas ?", Button::No);
        clica("CMDZERADUPL");
        EXPECT_EQ(duplicatasGravadas().size(), 1);
        pergunta(r, "Deseja Zerar as Duplicatas ?", Button::Yes);
        r.expect(Icon::Information, "Atenção", "Duplicatas Zeradas", Button::Ok);
        clica("CMDZERADUPL");
    }
    EXPECT_EQ(duplicatasGravadas(), QStringList());
    EXPECT_EQ(duplicatasGravadas("2"), QStringList {"001000000457|457/1|10/01/2030|77"});
    EXPECT_EQ(w("txttotduplic")->text(), "0,00");

    // Put back so that emptying the payment form has something to delete; the zeroing above
    // removed the first one. No question is scripted for this way of deleting.
    cx().executa("INSERT INTO DUPLICATA_NFE VALUES ('001000000457', '457/1', '1', '10/01/2030', 30)");
    auto* pagamento = w<QComboBox>("cmbFormaPag");
    pagamento->setEditable(true);
    pagamento->setEditText("");
    // The box's choice with its text emptied: the list has no empty entry to pick.
    emit pagamento->activated(pagamento->currentIndex());
    EXPECT_FALSE(w<QPushButton>("btnduplc")->isEnabled());
    EXPECT_EQ(duplicatasGravadas(), QStringList());
    EXPECT_EQ(duplicatasGravadas("2").size(), 1);
    // A payment form chosen from the list switches them on again.
    escolheNaLista(pagamento, pagamento->findText("15=Boleto Bancário"));
    EXPECT_EQ(pagamento->currentText(), "15=Boleto Bancário");
    for (const char* c : {"FrameDuplicatas", "btnduplc", "CMDZERADUPL"})
        EXPECT_TRUE(w<QWidget>(c)->isEnabled()) << c;
}

// The grid follows the due dates and not the parcel numbers: 457/2, due in 2019, comes before
// 457/1. A parcel of zero is listed as well, and the total is 100 + 50,50 + 0.
TEST_F(AnexosTest, DuplicatasEmOrdemDeVencimentoComTotal)
{
    abre();
    mostraGravada();
    cx().executa("INSERT INTO DUPLICATA_NFE VALUES ('001000000457', '457/1', '1', '10/01/2020', 100), "
                 "('001000000457', '457/2', '1', '05/12/2019', 50.5), ('001000000457', '457/3', '1', '20/01/2020', 0)");
    frm->CarregaDuplicatasNFe();
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), (QStringList {"457/2|05/12/2019|50,50", "457/1|10/01/2020|100,00",
                                                          "457/3|20/01/2020|0,00"}));
    EXPECT_EQ(w("txttotduplic")->text(), "150,50");
    // The accessor returns a reference to a shared setting. Three decimals change the values in
    // the grid but not the total, which stays at 150,50 with two. The setting is put back below,
    // since later loads would otherwise still use 3.
    nfe::entry::CASAS_DECIMAIS_NFE() = 3;
    frm->CarregaDuplicatasNFe();
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS")[1], "457/1|10/01/2020|100,000");
    EXPECT_EQ(w("txttotduplic")->text(), "150,50");
    nfe::entry::CASAS_DECIMAIS_NFE() = 2;
    // Without an issuer both grids come out empty.
    w<QLabel>("lblEmitenteCNPJ")->clear();
    // The stored rows still exist at this point. Without the issuer's CNPJ there is no issuer to
    // load them for, so the grids are cleared instead of keeping the previous content.
    frm->CarregaDuplicatasNFe();
    frm->CarregaCuponsNFe();
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), QStringList());
    EXPECT_EQ(gradeTexto("gridcupom"), QStringList());
    EXPECT_EQ(w("txttotduplic")->text(), "0,00");
}

// ---------------------------------------------------------------- coupons

TEST_F(AnexosTest, CupomGuardadoComZerosEAlteradoSoNoModelo)
{
    abre();
    frm->mostraRascunho(nota());
    auto* modelo = w<QComboBox>("cmbmodelocupom");
    const auto digita = [&](const QString& m, const QString& ecf, const QString& cupom) {
        // On a list that is not editable, setCurrentText does nothing when the text is missing.
        // The comparison below detects that and only then makes the combo editable.
        modelo->setCurrentText(m);
        if (modelo->currentText() != m) {
            modelo->setEditable(true);
            modelo->setEditText(m);
        }
        w("txtnumeroecf")->setText(ecf);
        w("txtnumerocupom")->setText(cupom);
    };
    {
        ScriptedInteraction r;
        // Short numbers are filled with zeros to the fixed widths, 3 digits for the ECF and 6 for
        // the coupon: 7 and 452 become 007 and 000452, shown together in the grid as 007000452.
        digita("2D", "7", "452");
        pergunta(r, "Deseja incluir esse cupom ?", Button::Yes);
        pergunta(r, "Deseja adicionar outro cupom?", Button::No);
        clica("cmdAddCupom");
    }
    EXPECT_EQ(gradeTexto("gridcupom"), QStringList {"007000452"});
    EXPECT_EQ(linhas("SELECT * FROM CUPOM_NFE"), QStringList());   // held by the new note
    ASSERT_EQ(nfe::entry::GravaNotaNFe(cx(), frm->rascunho(), "7", 2).resultado,
              nfe::entry::ResultadoGravacaoNFe::Gravada);
    EXPECT_EQ(linhas("SELECT NFE_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CODIGO, NFE_EMI FROM CUPOM_NFE"),
              QStringList {"001000000457|2D|007|000452|1"});

    // The stored note: the same coupon again changes its model only.
    RascunhoNFe r = nota();
    r.identidade = identidade(1, 457);
    frm->mostraRascunho(r);
    frm->CarregaCuponsNFe();
    // The same coupon under the other issuer. Changing the model of ours to 2B must leave this one
    // at 2C.
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CODIGO, NFE_EMI) "
                 "VALUES ('001000000457', '2C', '007', '000452', '2')");
    {
        ScriptedInteraction s;
        // The ECF and coupon numbers identify the coupon, so the question is now about changing it
        // and only the model is written. No second row may appear in the grid or the table.
        digita("2B", "007", "000452");
        pergunta(s, "Deseja alterar esse cupom ?", Button::Yes);
        pergunta(s, "Deseja adicionar outro cupom?", Button::Yes);
        clica("cmdAddCupom");
    }
    EXPECT_EQ(linhas("SELECT CUP_MODELO, NFE_EMI FROM CUPOM_NFE ORDER BY NFE_EMI"), (QStringList {"2B|1", "2C|2"}));
    EXPECT_EQ(gradeTexto("gridcupom"), QStringList {"007000452"});

    // Taken back: the fields refill, the row leaves the grid, the stored row stays.
    duploClique(grade("gridcupom"), 1, 0);
    EXPECT_EQ(w("txtnumeroecf")->text(), "007");
    EXPECT_EQ(w("txtnumerocupom")->text(), "000452");
    EXPECT_EQ(modelo->currentText(), "2B");
    EXPECT_EQ(gradeTexto("gridcupom"), QStringList());
    EXPECT_EQ(linhas("SELECT CUP_MODELO FROM CUPOM_NFE WHERE NFE_EMI = '1'"), QStringList {"2B"});
}

TEST_F(AnexosTest, CupomInvalidoRecusadoSemEscreverNada)
{
    abre();
    frm->mostraRascunho(nota());
    struct Caso {
        const char* modelo;
        const char* ecf;
        const char* cupom;
        const char16_t* mensagem;
    };
    // Each case has one wrong field, and the expected message names it. "1234567890" is made only
    // of digits, so it must be refused for its width and not as a non-number; "1,5" fails as a
    // number although it is one with decimals.
    const Caso casos[] = {
        {"", "7", "452", u"O MODELO do cupom não foi selecionado, verifique"},
        {"2A", "7", "452", u"O MODELO do cupom não é valido, verifique"},
        {"2D", "SETE", "452", u"O número do ECF não é numérico, verifique"},
        {"2D", "1,5", "452", u"O número do ECF não é numérico, verifique"},
        {"2D", "1234567890", "452", u"O número do ECF tem no máximo 3 dígitos, verifique"},
        {"2D", "7", "45A", u"O número do CUPOM não é numérico, verifique"},
        {"2D", "7", "1234567", u"O número do CUPOM tem no máximo 6 dígitos, verifique"},
    };
    for (const Caso& c : casos) {
        ScriptedInteraction r;
        digitaCupom(c.modelo, c.ecf, c.cupom);
        r.expect(Icon::Critical, "Atenção", QString::fromUtf16(c.mensagem), Button::Ok);
        clica("cmdAddCupom");
    }
    EXPECT_EQ(gradeTexto("gridcupom"), QStringList());
    EXPECT_TRUE(frm->rascunho().cupons.isEmpty());
    // Leading zeros beyond the width are no longer digits.
    QString ecf = "0007", cupom = "0000452";
    // VerificaCupom rewrites its two number arguments in place and returns a message only on
    // refusal. "0007" is cut to "007" and "0000452" to "000452", whereas "1234567" above has seven
    // significant digits and is refused.
    EXPECT_FALSE(nfe::entry::VerificaCupom("2D", ecf, cupom).has_value());
    EXPECT_EQ(ecf + cupom, "007000452");
}

TEST_F(AnexosTest, CuponsListadosPorEcfDecrescenteECupomCrescente)
{
    abre();
    mostraGravada();
    // The row of issuer 2 has the highest ECF, 009, so it would come first in the list if the
    // issuer were not filtered.
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CODIGO, NFE_EMI) VALUES "
                 "('001000000457', '2D', '001', '000011', '1'), ('001000000457', '2D', '002', '000005', '1'), "
                 "('001000000457', '2D', '001', '000010', '1'), ('001000000457', '2D', '009', '000001', '2')");
    frm->CarregaCuponsNFe();
    EXPECT_EQ(gradeTexto("gridcupom"), (QStringList {"002000005", "001000010", "001000011"}));
}

TEST_F(AnexosTest, UltimoCupomExcluidoDevolveCfopsENatureza)
{
    abre();
    frm->mostraRascunho(nota());
    {
        ScriptedInteraction r;
        digitaCupom("2D", "1", "10");
        pergunta(r, "Deseja incluir esse cupom ?", Button::Yes);
        pergunta(r, "Deseja adicionar outro cupom?", Button::No);
        clica("cmdAddCupom");
    }
    core::Grade* itens = grade("griditens");
    // The first coupon turns the note into a complement: every item takes CFOP 5929, the code for
    // inside the state, the tax cells are changed and the nature of the operation is replaced.
    EXPECT_EQ(core::CelulaPorTitulo(itens, 1, "CFOP"), "5929");
    EXPECT_EQ(core::CelulaPorTitulo(itens, 2, "CST"), "40 - Isenta");
    EXPECT_EQ(w("txtNaturezaOperacao")->text(), "Lançamento efetuado em complemento ao ECF");
    {
        ScriptedInteraction r;
        w("txtnumeroecf")->setText("001");
        w("txtnumerocupom")->setText("000010");
        pergunta(r, "Deseja excluir esse cupom ?", Button::Yes);
        clica("cmdExcluirCupom");
    }
    EXPECT_EQ(gradeTexto("gridcupom"), QStringList());
    EXPECT_EQ(core::CelulaPorTitulo(itens, 1, "CFOP"), "5102");
    // The second item had 5102 in the draft and comes back as 5405, the CFOP of P2 in PRODUTOS.
    // For a new note the codes are therefore taken from the product, not from what the row held
    // before the coupon.
    EXPECT_EQ(core::CelulaPorTitulo(itens, 2, "CFOP"), "5405");
    EXPECT_EQ(w("txtNaturezaOperacao")->text(), "VENDA DE PRODUTO(S) NO ESTADO");
}

// ---------------------------------------------------------------- the coupon complement

struct CasoComplemento {
    const char* nome;
    const char* regime;
    bool outros;
    // A null pointer stands for a regime without complement cells, for which the function must
    // return nothing.
    const char16_t* cst;
    // Expected in both ALIQUOTA APLICAVEL and CREDITO ICMS. Empty and "0,00" are different
    // results: regime 3 with "outros" leaves the two cells blank.
    const char* aliquota;
    const char* motivo;
};
class ComplementoCupom : public testing::TestWithParam<CasoComplemento> {};
// Exercises the function alone, without window or database. The title and value pairs go into a
// map to be looked up by title; QMap gives an empty text for a title that is absent, so an
// expected empty text holds in that case too.
TEST_P(ComplementoCupom, CelulasPorRegimeEConfiguracao)
{
    const CasoComplemento& c = GetParam();
    QMap<QString, QString> celulas;
    for (const auto& [t, v] : nfe::entry::CelulasComplementoCupom(c.regime, c.outros))
        celulas[t] = v;
    if (!c.cst) {
        EXPECT_TRUE(celulas.isEmpty());
        return;
    }
    EXPECT_EQ(celulas["CST"], QString::fromUtf16(c.cst));
    EXPECT_EQ(celulas["ALIQUOTA APLICAVEL"], c.aliquota);
    EXPECT_EQ(celulas["CREDITO ICMS"], c.aliquota);
    EXPECT_EQ(celulas[QStringLiteral("MOTIVO DESONERAÇÃO")], c.motivo);
    EXPECT_EQ(celulas["MODAL. ICMS"], "");
    for (const char* zero : {"RED. BC ICMS", "ALIQ. ICMS", "BC ICMS", "VAL. ICMS", "BC ICMS ST RETIDO",
                             "ICMS ST RETIDO", "RED. BC ICMS ST", "MARG. VALOR ADIC", "ALIQ. ICMS ST", "BC ICMS ST",
                             "VAL. ICMS ST"})
        EXPECT_EQ(celulas[zero], "0,00") << zero;
}
// The first field becomes the name of the test, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Casos, ComplementoCupom, testing::Values(
    CasoComplemento{"normal", "3", false, u"40 - Isenta", "0,00", "9 - Outros"},
    CasoComplemento{"normal_outros", "3", true, u"90 - Outras", "", ""},
    CasoComplemento{"simples", "1", false, u"400 - Não tributada", "0,00", ""},
    CasoComplemento{"simples_outros", "1", true, u"900 - Outros", "0,00", ""},
    CasoComplemento{"outro_regime", "2", false, nullptr, "", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(AnexosTest, ComplementoNaNotaGravadaMarcaItensEDevolveCfopsGravados)
{
    abre();
    RascunhoNFe r = nota();
    // Gives the two saved rows different CFOPs, so that giving each one back its own can be told
    // apart from copying one value to all.
    r.itens.setCelula(1, "CFOP", "5405");
    mostraGravada(r);
    // Another issuer's note under the same code.
    cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_COD, ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_CFOP, "
                 "ITEMNFE_CUPOM) VALUES ('001000000457', '2', '1', 'P1', '5101', '')");
    w<QComboBox>("cmbUF")->setCurrentText("MG");   // interstate
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CODIGO, NFE_EMI) "
                 "VALUES ('001000000457', '2D', '001', '000010', '1')");
    // Called directly because the coupon was put straight into the table; in the tests with a new
    // note, the button does this as part of adding the coupon.
    frm->AjustaItensCupomNFe();
    core::Grade* itens = grade("griditens");
    const auto marcas = [] {
        return linhas("SELECT ITEMNFE_EMI, ITEMNFE_CUPOM FROM ITEM_NFE ORDER BY ITEMNFE_EMI, ITEMNFE_ITEM");
    };
    // Both items of issuer 1 get the mark X, and the item of issuer 2 under the same note code
    // stays without it.
    EXPECT_EQ(marcas(), (QStringList {"1|X", "1|X", "2|"}));
    // With the customer in MG the complement uses 6929 in place of the 5929 used inside the state.
    EXPECT_EQ(core::CelulaPorTitulo(itens, 1, "CFOP"), "6929");
    EXPECT_EQ(core::CelulaPorTitulo(itens, 2, "CFOP"), "6929");
    EXPECT_EQ(core::CelulaPorTitulo(itens, 1, QStringLiteral("MOTIVO DESONERAÇÃO")), "9 - Outros");
    EXPECT_EQ(core::CelulaPorTitulo(itens, 1, "BC ICMS ST"), "0,00");

    // The last coupon leaves: marks cleared, each row's saved CFOP back.
    cx().executa("DELETE FROM CUPOM_NFE");
    frm->AjustaItensCupomNFe();
    EXPECT_EQ(marcas(), (QStringList {"1|", "1|", "2|"}));
    EXPECT_EQ(core::CelulaPorTitulo(itens, 1, "CFOP"), "5102");
    // The customer is still in MG, where the products' own codes would be 6102 and 6404. Getting
    // 5102 and 5405 shows that a stored note takes them from its saved items.
    EXPECT_EQ(core::CelulaPorTitulo(itens, 2, "CFOP"), "5405");
}

TEST_F(AnexosTest, ComplementoDeOutroRegimeMudaSoOsCfops)
{
    // Done before abre(), so the window opens with the issuer already in regime 2. For that regime
    // CelulasComplementoCupom returns no cells, so only the CFOP changes and the CST and rate of
    // the item stay.
    cx().executa("UPDATE EMPRESAS SET EMP_REGIME = '2' WHERE EMP_COD = 1");
    abre();
    frm->mostraRascunho(nota());
    ScriptedInteraction r;
    digitaCupom("2B", "2", "5");
    pergunta(r, "Deseja incluir esse cupom ?", Button::Yes);
    pergunta(r, "Deseja adicionar outro cupom?", Button::Yes);
    clica("cmdAddCupom");
    core::Grade* itens = grade("griditens");
    EXPECT_EQ(core::CelulaPorTitulo(itens, 1, "CFOP"), "5929");
    EXPECT_EQ(core::CelulaPorTitulo(itens, 1, "CST"), "00 - Tributada integralmente");
    EXPECT_EQ(core::CelulaPorTitulo(itens, 1, "ALIQ. ICMS"), "18,00");
    EXPECT_EQ(frm->rascunho().modelosCupons, QStringList {"2B"});
}

// ---------------------------------------------------------------- two workstations

struct DuasEstacoesAnexosTest : AnexosTest {
    // A connection with a name of its own, open next to the general one, so that its writes reach
    // the server as those of another workstation.
    core::Conexao outra {"OUTRA_ESTACAO_ANEXOS"};
    DuasEstacoesAnexosTest()
    {
        const auto s = testsupport::servidorDeTeste();
        // The base constructor has already run, so the schema and rows exist. Both connections use
        // the same database name, without which the two stations would not see each other's notes.
        core::cBANCO::ABRE_BANCO2(outra, s.host, testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha,
                                  s.porta);
    }
    ~DuasEstacoesAnexosTest() override { outra.fecha(); }
};

TEST_F(DuasEstacoesAnexosTest, NotasNovasNoMesmoNumeroGuardamCadaUmaAsSuas)
{
    abre();
    RascunhoNFe aqui = nota();
    aqui.duplicatas = {{"457/1", "10/04/2026", "100,00"}};
    aqui.totalDuplicatas = "100,00";
    aqui.cupons = {"001000010"};
    aqui.modelosCupons = {"2C"};
    frm->mostraRascunho(aqui);
    RascunhoNFe la = nota();
    la.duplicatas = {{"457/1", "20/05/2026", "60,00"}, {"457/2", "20/06/2026", "40,00"}};
    // Sets no coupon model, and its row is checked below as 2D; the draft of this station carries
    // 2C, so a mix of the two would show.
    la.cupons = {"002000020"};
    // Typing here wrote nothing the other workstation could mix with its own.
    EXPECT_EQ(duplicatasGravadas(), QStringList());
    ASSERT_EQ(nfe::entry::GravaNotaNFe(outra, la, "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Gravada);
    // The other station stored 457 first. This save is refused as a whole: the final lists show
    // under 457 the two parcels and the coupon of the other station alone, and the draft stays in
    // the window for another try.
    EXPECT_EQ(nfe::entry::GravaNotaNFe(cx(), frm->rascunho(), "7", 2).resultado,
              nfe::entry::ResultadoGravacaoNFe::NumeroOcupado);
    // Only the number of the note changes. The parcel keeps the text 457/1 typed earlier, now
    // stored under the code 001000000458.
    w("txtNumeroNFe")->setText("000000458");
    ASSERT_EQ(nfe::entry::GravaNotaNFe(cx(), frm->rascunho(), "7", 2).resultado,
              nfe::entry::ResultadoGravacaoNFe::Gravada);
    EXPECT_EQ(duplicatasGravadas(), (QStringList {"001000000457|457/1|20/05/2026|60",
                                                  "001000000457|457/2|20/06/2026|40",
                                                  "001000000458|457/1|10/04/2026|100"}));
    EXPECT_EQ(linhas("SELECT NFE_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CODIGO FROM CUPOM_NFE ORDER BY NFE_CODIGO"),
              (QStringList {"001000000457|2D|002|000020", "001000000458|2C|001|000010"}));
}

TEST_F(DuasEstacoesAnexosTest, NotaTransmitidaEmOutraEstacaoGuardaTudo)
{
    abre();
    mostraGravada();
    totalDaNota("100,00");
    cx().executa("INSERT INTO DUPLICATA_NFE VALUES ('001000000457', '457/1', '1', '10/01/2030', 100)");
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CODIGO, NFE_EMI) "
                 "VALUES ('001000000457', '2D', '001', '000010', '1')");
    cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CUPOM = 'X'");
    frm->CarregaDuplicatasNFe();
    frm->CarregaCuponsNFe();
    // The window still holds the note as not transmitted. Each action below must therefore find
    // out the new status on the server when it tries to write.
    outra.executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S'");
    const auto tudo = [] {
        return duplicatasGravadas() + linhas("SELECT CUP_MODELO, CUP_NUMECF, CUP_CODIGO FROM CUPOM_NFE")
            + linhas("SELECT ITEMNFE_CUPOM FROM ITEM_NFE");
    };
    // Picture of the parcels, coupons and item marks before the attempts; each refused action must
    // leave all of it as it was.
    const QStringList antes = tudo();
    const QString transmitida = QStringLiteral("Essa nota já foi transmitida, impossivel editar.");
    {
        ScriptedInteraction r;
        pergunta(r, "Deseja Zerar as Duplicatas ?", Button::Yes);
        r.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        clica("CMDZERADUPL");

        perguntaDaGeracao(r, "Deseja adicionar duplicatas ?", Button::Yes);
        r.expectInput(PARCELAS, "1", "1");
        // The refusal comes after the due date and before any value box, so nothing may be deleted
        // to make room for the new parcels either.
        r.expectInput(vencimento(1), "02/03/2026");
        r.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        clica("btnduplc");

        pergunta(r, "Deseja alterar o Valor da Parcela ?", Button::Yes);
        r.expectInput("Digite o valor correto", "90");
        r.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        duploClique(grade("GRIDDUPLICATAS"), 1, 2);

        // 1 and 10 become 001 and 000010, the stored coupon, so the question is about changing and
        // not including it.
        digitaCupom("2B", "1", "10");
        pergunta(r, "Deseja alterar esse cupom ?", Button::Yes);
        r.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        clica("cmdAddCupom");

        pergunta(r, "Deseja excluir esse cupom ?", Button::Yes);
        r.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        clica("cmdExcluirCupom");
    }
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(gradeTexto("GRIDDUPLICATAS"), QStringList {"457/1|10/01/2030|100,00"});

    // Saved again elsewhere (a new emission stamp): the other workstation's message.
    outra.executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'N', NFE_DTEMISS = '2026-03-02 09:00:00'");
    {
        // The status is back to N, so what stops the write now is the emission stamp, which
        // differs from the one the window received in identidade when the note was shown.
        ScriptedInteraction r;
        pergunta(r, "Deseja Zerar as Duplicatas ?", Button::Yes);
        r.expect(Icon::Warning, "Atenção", "Essa nota foi alterada em outra estação, carregue-a novamente.", Button::Ok);
        clica("CMDZERADUPL");
    }
    EXPECT_EQ(tudo(), antes);
}

// ---------------------------------------------------------------- transport

TEST_F(AnexosTest, ModalidadesSemFreteZeramOFrete)
{
    abre();
    frm->mostraRascunho(nota());
    auto* modo = w<QComboBox>("CMBMODALIDADEFRETE");
    for (int i = 0; i < modo->count(); ++i) {
        // Filled again on each turn, because a modality without freight has just set it to 0,00.
        w("TXTVALORFRETE")->setText("5,00");
        escolheNaLista(modo, i);
        ASSERT_EQ(modo->currentIndex(), i);
        // The modality is recognised by its leading digit: 0, 1 and 2 keep the freight, and each
        // other entry of the list must bring it to 0,00.
        const QChar m = modo->currentText()[0];
        EXPECT_EQ(w("TXTVALORFRETE")->text(), m == u'0' || m == u'1' || m == u'2' ? "5,00" : "0,00")
            << modo->currentText().toStdString();
    }
}

TEST_F(AnexosTest, TransportadoraVeiculosAtivosEMarcaQueMuda)
{
    cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'TRANSPORTES RAPIDO')");
    // Only the two active vehicles of carrier 5 may be listed: OLD0001 is inactive and OUT0000
    // belongs to carrier 6.
    cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_status, veic_placa, veic_uf) VALUES "
                 "('5', 'A', 'ABC1234', 'SP'), ('5', 'I', 'OLD0001', 'SP'), ('5', 'A', 'XYZ9876', 'MG'), "
                 "('6', 'A', 'OUT0000', 'RJ')");
    abre();
    frm->mostraRascunho(nota());
    {
        ScriptedInteraction r;
        r.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            // The search hands its choice back through this shared text, so the script writes the
            // carrier code there and accepts, without operating the dialog.
            core::RESULTADO_PESQUISA_AVANCADA() = "5";
            return int(QDialog::Accepted);
        });
        pesquisaTransportadora();
    }
    EXPECT_EQ(w<QLabel>("lblRazaoTransp")->text(), "TRANSPORTES RAPIDO");
    EXPECT_EQ(gradeTexto("GRIDVEICULOS"), (QStringList {"|ABC1234-SP", "|XYZ9876-MG"}));
    duploClique(grade("GRIDVEICULOS"), 1, 1);
    EXPECT_EQ(gradeTexto("GRIDVEICULOS"), (QStringList {"X|ABC1234-SP", "|XYZ9876-MG"}));
    duploClique(grade("GRIDVEICULOS"), 2, 1);
    EXPECT_EQ(gradeTexto("GRIDVEICULOS"), (QStringList {"|ABC1234-SP", "X|XYZ9876-MG"}));
    ASSERT_NE(frm->rascunho().veiculoMarcado(), nullptr);
    // A double click on the vehicle already marked takes the mark off, after which no vehicle is
    // marked. On another row, as above, the mark moves, so at most one row has the X.
    duploClique(grade("GRIDVEICULOS"), 2, 1);
    EXPECT_EQ(frm->rascunho().veiculoMarcado(), nullptr);
    // F4 closed without a choice empties both.
    {
        ScriptedInteraction r;
        r.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA().clear();
            return int(QDialog::Rejected);
        });
        pesquisaTransportadora();
    }
    EXPECT_EQ(w<QLabel>("lblRazaoTransp")->text(), "");
    EXPECT_EQ(gradeTexto("GRIDVEICULOS"), QStringList());
}

TEST_F(AnexosTest, VolumesAdicionadosEditadosERemovidosComRenumeracao)
{
    abre();
    frm->mostraRascunho(nota());
    // Fills all the fields of a volume, so that nothing left from the previous one decides the
    // outcome. One filled field is enough for a volume to be accepted: a quantity, a species alone
    // or a weight alone, as the three calls below show.
    const auto volume = [&](const QString& qtd, const QString& especie, const QString& bruto) {
        w("txtQtd")->setText(qtd);
        w("txtEspecie")->setText(especie);
        w("txtMarca")->clear();
        w("txtNumero")->clear();
        w("txtPesoBruto")->setText(bruto);
        w("txtPesoLiquido")->setText("0,00");
        clica("cmdAddVolume");
    };
    volume("1", "CAIXA", "10,00");
    volume("0", "FARDO", "0,00");
    volume("0", "", "2,50");
    EXPECT_EQ(gradeTexto("gridVolumes"), (QStringList {"1|1|CAIXA|||10,00|0,00", "2|0|FARDO|||0,00|0,00",
                                                       "3|0||||2,50|0,00"}));
    EXPECT_EQ(w("txtQtd")->text(), "0");
    EXPECT_EQ(w("txtPesoBruto")->text(), "0,00");
    {
        // Nothing typed: the coupon question.
        ScriptedInteraction r;
        r.expect(Icon::Question, "ATENÇÃO", "DESEJA ADICIONAR UM CUPOM ?", Button::Yes, Button::No);
        volume("0", "", "0,00");
        // With quantity zero, no species and no weights the button adds no row. It offers to go on
        // to the coupons instead, and Yes opens the tab at index 4.
        EXPECT_EQ(w<QTabWidget>("SSTabNFe")->currentIndex(), 4);
    }
    {
        ScriptedInteraction r;
        r.expectModal("FrmPergunta", [](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text(), "O QUE DESEJA FAZER ?");
            // The second button removes the volume. The row that was third takes number 2, so the
            // first column stays a sequence without gaps.
            d->findChild<QPushButton*>("cmd2")->click();
            return d->result();
        });
        core::Grade* g = grade("gridVolumes");
        g->setRow(2);
        g->setCol(1);
        // Row 2 of the grid is row 1 for item(), which does not count the title row. The current
        // cell is set first, then the double click is sent to the middle of that same cell.
        const QRect celula = g->visualItemRect(g->item(1, 1));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, celula.center());
    }
    EXPECT_EQ(gradeTexto("gridVolumes"), (QStringList {"1|1|CAIXA|||10,00|0,00", "2|0||||2,50|0,00"}));
    {
        ScriptedInteraction r;
        r.expectModal("FrmPergunta", [](QDialog* d) {
            // The first button takes the volume back for editing: its values return to the fields
            // and its row leaves the grid, so it must be added again to stay in the note.
            d->findChild<QPushButton*>("cmd1")->click();
            return d->result();
        });
        duploClique(grade("gridVolumes"), 1, 1);
    }
    EXPECT_EQ(w("txtQtd")->text(), "1");
    EXPECT_EQ(w("txtEspecie")->text(), "CAIXA");
    EXPECT_EQ(w("txtPesoBruto")->text(), "10,00");
    EXPECT_EQ(gradeTexto("gridVolumes"), QStringList {"1|0||||2,50|0,00"});
    {
        // Closed without a choice: nothing.
        ScriptedInteraction r;
        r.expectModal("FrmPergunta");
        duploClique(grade("gridVolumes"), 1, 1);
    }
    EXPECT_EQ(gradeTexto("gridVolumes").size(), 1);
}

TEST_F(AnexosTest, PesosComAsCasasDaNotaEQuantidadeNaoNumerica)
{
    // Set before the window opens, so that the weights are formatted with three decimals from the
    // start.
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
    abre();
    frm->mostraRascunho(nota());
    // The fields react when they lose the focus, and focus moves between widgets only in an active
    // window, which has to be arranged by hand when running offscreen.
    QApplication::setActiveWindow(frm);
    w<QTabWidget>("SSTab2")->setCurrentIndex(0);
    w<QTabWidget>("SSTabNFe")->setCurrentIndex(2);
    auto* bruto = w("txtPesoBruto");
    auto* liquido = w("txtPesoLiquido");
    auto* qtd = w("txtQtd");
    bruto->setFocus();
    bruto->setText("1,5");
    liquido->setFocus();
    EXPECT_EQ(bruto->text(), "1,500");
    liquido->setText("UM");
    bruto->setFocus();
    // A weight that is not a number becomes zero without a message, while the quantity below is
    // refused with one, emptied and given the focus back.
    EXPECT_EQ(liquido->text(), "0,000");
    qtd->setFocus();
    qtd->setText("DUAS");
    {
        ScriptedInteraction r;
        r.expect(Icon::Critical, "Atenção", "O Valor Digitado Não é Numerico,Verifique", Button::Ok);
        // Moving the focus away is what triggers the check, so the message must be scripted before
        // this line.
        w("txtEspecie")->setFocus();
    }
    EXPECT_EQ(qtd->text(), "");
    EXPECT_TRUE(qtd->hasFocus());
}

TEST_F(AnexosTest, CadastroDeTransportadoraPassaPeloPortao)
{
    QStringList portao;
    // The gate is asked before a form opens and here notes the form's name and lets it through.
    // The function keeps a reference to the local list, so it must be removed before the test
    // returns; checks in between should not leave the test early.
    core::instalaPortao([&](QDialog* form, bool) {
        portao << form->objectName();
        return true;
    });
    abre();
    {
        ScriptedInteraction r;
        r.expectModal("frmcadtransp");
        clica("cmdcadtransp");
    }
    EXPECT_EQ(portao, QStringList {"frmcadtransp"});
    core::instalaPortao({});
}

} // namespace
