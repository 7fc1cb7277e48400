/*
 * Drives the quote form through its widgets and checks what its buttons leave in ORCAMENTO,
 * ITEM_ORCAMENTO and CONDICAOPEDIDOS, read back with plain SQL. A test fills the boxes, queues the
 * dialogs it expects in a ScriptedInteraction, clicks, and calls verifyDone() before it looks at
 * the rows. The queue has to be filled before the click, because the dialogs come up while the
 * click is still being handled. The tests count on an empty ORCAMENTO at the start, since the
 * first save is looked up under number 1. The last tests add rows for the list form and go from
 * there back to a loaded quote.
 */
#include "formorcamento.h"

#include "sales/frmconsultaorcamento.h"
#include "sales/frmorcamento.h"
#include "sales/orcamento.h"

#include "core/insertupdate.h"
#include "registers/novocodigo.h"
#include "core/registros.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace salestest;

// The rows of a query as texts, one list per row.
QList<QStringList> leitura(const QString& sql, const QVariantList& valores = {})
{
    QList<QStringList> l;
    // The result is kept in a named object for as long as the loop walks its rows; a temporary
    // inside the range expression could end before the first pass.
    const core::Registros r = cx().consulta(sql, valores);
    for (const auto& linha : r.linhas()) {
        QStringList c;
        // A NULL column and an empty text both come out as "", so a test on these lists cannot
        // tell them apart.
        for (const QVariant& v : linha)
            c << v.toString();
        l << c;
    }
    return l;
}

// Gives the nine header columns in SELECT order, and the tests pick them by position: 1 is the
// customer's name, 5 the observation, 6 the status letter, 7 the delivery date and 8 the total. A
// column added in the middle would shift those positions.
QStringList cabecalho(const QString& numero)
{
    const auto l = leitura("SELECT ORC_CLI, ORC_CLINOM, ORC_CLI_TEL, ORC_CLI_CID, DATE_FORMAT(ORC_DATA, '%d/%m/%Y'), "
                           "ORC_OBSERVACAO, ORC_STATUS, DATE_FORMAT(ORC_DTENTREGA, '%d/%m/%Y'), ORC_TOTAL "
                           "FROM ORCAMENTO WHERE ORC_COD = ?",
                           {numero});
    // A quote that is not there gives one marker text, which makes a failed comparison readable.
    // Callers that use at(5) or at(6) need the row to exist, because the marker list has only
    // position 0.
    return l.isEmpty() ? QStringList {"<sem linha>"} : l.first();
}

// Adds to the Orcamento fixture the steps shared by the tests that save: reading a grid column,
// clicking a button, typing a quote with one item and loading a quote by its number.
struct Gravado : Orcamento {
    QStringList coluna(const char* grade, int coluna)
    {
        auto* g = w<core::Grade>(grade);
        QStringList l;
        // Row 0 is the heading and the last row is the blank one, so both are left out. A grid
        // with two installments has Rows() == 4 and gives rows 1 and 2; an empty grid has Rows()
        // == 2 and gives an empty list.
        for (int r = 1; r < g->Rows() - 1; ++r)
            l << g->TextMatrix(r, coluna);
        return l;
    }
    void clica(const char* botao) { QTest::mouseClick(w<QPushButton>(botao), Qt::LeftButton); }
    // A quote typed up to its items: customer 12, one item of 150,00 to the customer, the sums.
    void orcamentoComItem(ScriptedInteraction& r, const QString& qtd = "1")
    {
        cliente();
        // The 100,00 and the 50 come to 150,00 a unit for the customer, so a qtd of "2" makes an
        // item of 300.
        linha("P1", "100,00", "50", qtd);
        adiciona(r, Button::No);
    }
    void carrega(const QString& numero)
    {
        // The box already holds the number the form proposed, so it is emptied before another is
        // typed. The load follows from digita() alone; no button is clicked.
        w("txtPed")->clear();
        digita("txtPed", numero);
    }
};

// ---------------------------------------------------------------- installments

TEST_F(Gravado, VencimentosDocumentosEValoresDasParcelas)
{
    struct Caso {
        const char* data;
        const char* numero;
        const char* parcelas;
        QStringList vencimentos;   // from the first, the grid shows them last first
        QStringList documentos;
    };
    // Each due date is counted from the first one, not from the one before it: 31/01 gives 28/02
    // and then 31/03 again, not 28/03. The last case crosses a leap February, 30/12/2019 to
    // 29/02/2020. Document numbers count up from the quote number, or from 1 when that box is
    // empty.
    const Caso casos[] = {
        {"31/01/2019", "12", "5", {"31/01/2019", "28/02/2019", "31/03/2019", "30/04/2019", "31/05/2019"},
         {"12", "13", "14", "15", "16"}},
        {"15/11/2019", "", "4", {"15/11/2019", "15/12/2019", "15/01/2020", "15/02/2020"}, {"1", "2", "3", "4"}},
        {"30/12/2019", "7", "4", {"30/12/2019", "30/01/2020", "29/02/2020", "30/03/2020"}, {"7", "8", "9", "10"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.data);
        // Each case starts on a new form, so no grid row or count of the case before it can pass
        // for a result.
        m_form.reset();
        w<core::MascaraEdit>("mskData")->setText(c.data);
        w("txtPed")->setText(c.numero);
        w("MSKVALORTOTALCLIENTE")->setText("100,00");
        // Typing the count is what fills the grid, from the date, number and total in the boxes at
        // that moment, so it has to come after those three.
        digita("TXTPARCELAS", c.parcelas);
        QStringList vencimentos = c.vencimentos, documentos = c.documentos;
        std::reverse(vencimentos.begin(), vencimentos.end());
        std::reverse(documentos.begin(), documentos.end());
        EXPECT_EQ(coluna("GRIDPARCELA", 1), vencimentos);
        EXPECT_EQ(coluna("GRIDPARCELA", 3), documentos);
        const int n = QString(c.parcelas).toInt();
        // The width of 2 pads a single digit with a blank: for five installments the first row
        // reads " 5/ 5" and the last " 1/ 5".
        EXPECT_EQ(coluna("GRIDPARCELA", 0).first(), QString("%1/%2").arg(n, 2).arg(n, 2));
        EXPECT_EQ(coluna("GRIDPARCELA", 0).last(), QString(" 1/%1").arg(n, 2));
    }
}

TEST_F(Gravado, TresParcelasDeCemEAvisoDepoisDeAlterarUma)
{
    ScriptedInteraction r;
    w("MSKVALORTOTALCLIENTE")->setText("100,00");
    digita("TXTPARCELAS", "3");
    // 100,00 in three gives 33,33 each, 99,99 together; no row takes the cent left over.
    EXPECT_EQ(coluna("GRIDPARCELA", 2), (QStringList {"33,33", "33,33", "33,33"}));
    auto* g = w<core::Grade>("GRIDPARCELA");
    // The model does not count the heading, so model row 0 is the row that TextMatrix calls 1.
    const QModelIndex i = g->model()->index(0, 1);
    // An item view takes its mouse events on the viewport, and visualRect() answers in viewport
    // coordinates, so the double click is sent there and not to the grid itself.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    EXPECT_TRUE(w<QWidget>("BTNALTERAR")->isVisible());
    EXPECT_EQ(texto("TXTALTERAVALOR"), "33,33");
    EXPECT_EQ(foco(), "TXTALTERARDOC");
    // Only the start of the question is matched, as the text goes on after "N° ". The two dialogs
    // are queued in the order in which the single click raises them.
    r.expect(Icon::Question, "KORVANTO", testsupport::contendo(u"DESEJA SALVAR A ALTERAÇÃO NA PARCELAS N° "), Button::Yes,
             Button::Yes);
    r.expect(Icon::None, "KORVANTO",
             u"OS VALORES DAS PARCELAS SÃO MAIORES QUE O VALOR TOTAL A PAGAR, ALTERE O VALOR DE ALGUMA PARCELA",
             Button::Ok);
    clica("BTNALTERAR");
    r.verifyDone();
    EXPECT_FALSE(w<QWidget>("BTNALTERAR")->isVisible());
}

TEST_F(Gravado, DataInvalidaFazOEnterDaContagemNadaFazer)
{
    // There is no 31 February, so typing the count must leave the grid alone and keep the typed 3
    // in its box.
    w<core::MascaraEdit>("mskData")->setText("31022019");
    w("MSKVALORTOTALCLIENTE")->setText("100,00");
    digita("TXTPARCELAS", "3");
    // Two rows are the heading and the blank one, which means no installment was made.
    EXPECT_EQ(w<core::Grade>("GRIDPARCELA")->Rows(), 2);
    EXPECT_EQ(texto("TXTPARCELAS"), "3");
}

// ---------------------------------------------------------------- saving and loading

TEST_F(Gravado, NovoOrcamentoGravaEmSilencioELimpaMantendoNumeroEStatus)
{
    ScriptedInteraction r;
    orcamentoComItem(r, "2");
    // The item makes 300 and this adds 50. The header keeps 300 as its total, while the
    // installments are worked out on 350: two of 175.
    digita("txtValorImp", "50");
    digita("mskdtvenc", "31122030");
    digita("TXTPARCELAS", "2");
    // The single quotes are dropped on the way to the table, so the header is expected to hold
    // "entrega rapida".
    w("txtCond")->setText("entrega 'rapida'");
    // No dialog is queued for this click, because the first save of a quote with a due date raises
    // none.
    clica("cmdSalvar");
    r.verifyDone();
    EXPECT_EQ(cabecalho("1"), (QStringList {"12", "PADARIA ESTRELA", "(11)3333-4444", "SANTOS",
                                            platform::hoje().toString("dd/MM/yyyy"), "entrega rapida", "P",
                                            "31/12/2030", "300"}));
    EXPECT_EQ(leitura("SELECT ITORC_ITEM, ITORC_PROD, ITORC_QTD, ITORC_UNIT, ITORC_TOTAL_CLI, ITORC_ESTOQUE "
                      "FROM ITEM_ORCAMENTO WHERE ITORC_COD = '1'"),
              (QList<QStringList> {{"1", "P1", "2", "100", "300", u"NÃO"_qs}}));
    // The first save writes the installments too, under the total to the customer.
    EXPECT_EQ(leitura("SELECT COND_NPARCELAS, COND_VALORPARCELA, COND_VALORPEDIDO, COND_DOCUMENTO "
                      "FROM CONDICAOPEDIDOS WHERE COND_CODIGOPEDIDO = 1 AND COND_CODCLIENTE = 12 ORDER BY COND_CODIGO"),
              (QList<QStringList> {{"2/ 2", "175", "350", "2"}, {"1/ 2", "175", "350", "1"}}));
    // After a first save the boxes are emptied, but number and status stay. An update behaves
    // differently and moves on to the next free number.
    EXPECT_EQ(texto("txtPed"), "1");
    EXPECT_EQ(w<QComboBox>("cmbStatus")->currentText(), "PEDIDO");
    EXPECT_EQ(texto("txtCodCliente"), "");
    EXPECT_EQ(w<core::Grade>("GrdCD")->Rows(), 2);
    // With the customer code emptied, a second click on the same number stops at this message
    // instead of saving an empty quote over number 1.
    r.expect(Icon::None, "KORVANTO", u"IMPOSSÍVEL SALVAR SEM SER SELECIONADO UM CLIENTE", Button::Ok);
    clica("cmdSalvar");
    r.verifyDone();
}

TEST_F(Gravado, GuardadoAtualizaComAsDuasMensagensEGuardaDeNovoSemSomarMantemOTotal)
{
    ScriptedInteraction r;
    orcamentoComItem(r);
    digita("mskdtvenc", "31122030");
    clica("cmdSalvar");
    // The quote has to be loaded again before it can be updated, since the first save emptied the
    // form.
    carrega("1");
    EXPECT_EQ(texto("txtNomeCli"), "PADARIA ESTRELA");
    EXPECT_EQ(coluna("GrdCD", 1), (QStringList {"P1"}));
    EXPECT_EQ(coluna("GrdCD", 2), (QStringList {"ROTEADOR"}));
    EXPECT_EQ(texto("MSKVALORTOTALCLIENTE"), "150,00");
    EXPECT_EQ(texto("TXTTOTALCLIENTEPAGAR"), "");
    w("txtCond")->setText("alterado");
    // An update shows two messages, in this order, where the first save of the same quote showed
    // none.
    r.expect(Icon::Information, "KORVANTO", u"ALTERAÇÃO FEITA COM SUCESSO", Button::Ok);
    r.expect(Icon::None, "KORVANTO", u"PEDIDO REALIZADO COM SUCESSO", Button::Ok);
    clica("cmdSalvar");
    r.verifyDone();
    // Positions 5 to 8: the new observation is stored, while status, delivery date and the total
    // of 150 stay as first saved.
    EXPECT_EQ(cabecalho("1").mid(5, 4), (QStringList {"alterado", "P", "31/12/2030", "150"}));
    EXPECT_EQ(texto("txtPed"), "2");   // "Novo" ran
    // Still one row: the second save changed the quote and did not insert another.
    EXPECT_EQ(linhas("ORCAMENTO"), 1);
}

TEST_F(Gravado, ClienteForaDoCadastroVoltaComNomeTelefoneECidade)
{
    ScriptedInteraction r;
    // Code 77 belongs to no customer. The notice does not block the quote, and name, telephone and
    // city are then typed by hand.
    r.expect(Icon::None, "KORVANTO", u"NENHUM CLIENTE ENCONTRADO", Button::Ok);
    digita("txtCodCliente", "77");
    digita("txtNomeCli", "joao");
    digita("txtFone", "(11)9999-0000");
    digita("txtCidade", "itu");
    // No due date was typed, so the save asks first; Yes lets it go on.
    r.expect(Icon::Question, u"Orçamento", u"Deseja emitir pedido sem data de vencimento?", Button::Yes, Button::Yes);
    clica("cmdSalvar");
    carrega("1");
    r.verifyDone();
    // The typed 77 is not kept: the quote comes back with code "0", and with name and city in
    // capitals.
    EXPECT_EQ((QStringList {texto("txtCodCliente"), texto("txtNomeCli"), texto("txtFone"), texto("txtCidade")}),
              (QStringList {"0", "JOAO", "(11)9999-0000", "ITU"}));
}

TEST_F(Gravado, ProximoNumeroELeituraDeNumeroGrandeEDeNumeroLivre)
{
    cx().executa("INSERT INTO ORCAMENTO (ORC_COD, ORC_CLI, ORC_CLINOM, ORC_STATUS, ORC_TOTAL, ORC_DATA) VALUES "
                 "('1', '0', 'A', 'O', 1, '2024-01-02'), ('2', '0', 'B', 'P', 2, '2024-01-02'), "
                 "('4', '0', 'C', 'E', 4, '2024-01-02'), ('40000', '0', 'GRANDE', 'C', 9, '2024-01-02')");
    // The lowest free number is proposed: with 1, 2, 4 and 40000 taken it is 3, not 40001.
    EXPECT_EQ(texto("txtPed"), "3");
    // 40000 does not fit a signed 16-bit integer, so this load fails if the number is narrowed
    // anywhere on the way.
    carrega("40000");
    EXPECT_EQ(texto("txtNomeCli"), "GRANDE");
    EXPECT_EQ(w<QComboBox>("cmbStatus")->currentText(), "CANCELADO");
    // A letter the form does not know leaves the status box as it was.
    carrega("4");
    EXPECT_EQ(texto("txtNomeCli"), "C");
    EXPECT_EQ(w<QComboBox>("cmbStatus")->currentText(), "CANCELADO");
    ScriptedInteraction r;
    r.expect(Icon::Critical, u"Atenção...!", u"Não há registro com este número de Pedido.", Button::Ok);
    // Number 3 is the free one, so loading it must end in the message, with the focus back on the
    // number box.
    carrega("3");
    r.verifyDone();
    EXPECT_EQ(foco(), "txtPed");
}

TEST_F(Gravado, ChecagensDoSalvarNaOrdem)
{
    ScriptedInteraction r;
    orcamentoComItem(r);
    // With everything wrong at once each message comes alone, first to last as they are put right.
    w<QComboBox>("cmbStatus")->setCurrentText(u"ORÇAMENTO"_qs);
    w("txtCodCliente")->clear();
    w<core::MascaraEdit>("mskData")->setText("31022019");
    // The fourth argument is the answer given. No ends the save at the first question, and the
    // next click starts again from the same question.
    r.expect(Icon::Question, u"Atenção", u"É REALMENTE UM ORÇAMENTO?", Button::No, Button::Yes);
    clica("cmdSalvar");
    r.expect(Icon::Question, u"Atenção", u"É REALMENTE UM ORÇAMENTO?", Button::Yes, Button::Yes);
    r.expect(Icon::None, "KORVANTO", u"IMPOSSÍVEL SALVAR SEM SER SELECIONADO UM CLIENTE", Button::Ok);
    clica("cmdSalvar");
    w("txtCodCliente")->setText("12");
    // An unknown status is set while the date is still wrong, to show that the date is checked
    // before the status.
    w<QComboBox>("cmbStatus")->setCurrentText("XYZ");
    r.expect(Icon::Information, u"Atenção", u"Preencha uma data correta", Button::Ok);
    clica("cmdSalvar");
    w<core::MascaraEdit>("mskData")->setText("01022019");
    r.expect(Icon::Information, u"Atenção", u"ESCOLHA SE REGISTRO SERÁ COMO ORÇAMENTO OU PEDIDO", Button::Ok);
    clica("cmdSalvar");
    w<QComboBox>("cmbStatus")->setCurrentText("ORCAMENTO");
    // The customer's code is filled by now and only the name is missing; the two are checked
    // apart, with different messages.
    w("txtNomeCli")->clear();
    r.expect(Icon::Information, u"Atenção", u"Preencha o cliente", Button::Ok);
    clica("cmdSalvar");
    w("txtNomeCli")->setText("PADARIA");
    r.expect(Icon::Question, u"Orçamento", u"Deseja emitir pedido sem data de vencimento?", Button::No, Button::Yes);
    clica("cmdSalvar");
    r.verifyDone();
    // After all the refused clicks neither table may hold a row, so no check may come after a
    // write.
    EXPECT_EQ(linhas("ORCAMENTO"), 0);
    EXPECT_EQ(linhas("ITEM_ORCAMENTO"), 0);
    // "ORCAMENTO" without the cedilla saves "O" without asking.
    r.expect(Icon::Question, u"Orçamento", u"Deseja emitir pedido sem data de vencimento?", Button::Yes, Button::Yes);
    clica("cmdSalvar");
    r.verifyDone();
    EXPECT_EQ(cabecalho("1").at(6), "O");
}

TEST_F(Gravado, CancelarGravaCENotaEMantemItensEParcelas)
{
    ScriptedInteraction r;
    orcamentoComItem(r);
    digita("mskdtvenc", "31122030");
    digita("TXTPARCELAS", "2");
    clica("cmdSalvar");
    // Nothing loaded: nothing to cancel.
    r.expect(Icon::None, "KORVANTO", u"CARREGUE O ORÇAMENTO QUE DESEJA EXCLUIR, VERIFIQUE", Button::Ok);
    // The box still shows number 1 from the save, but that quote was not loaded, and the button
    // goes by what was loaded.
    clica("cmdExcluir");
    carrega("1");
    r.expect(Icon::Question, u"Atenção", u"Deseja realmente excluir este orçamento", Button::Yes, Button::Yes);
    r.expectInput(u"ENTRE COM UMA OBSERVAÇÃO SOBRE A EXCLUSÃO!", QString("cliente desistiu"));
    // One click raises three dialogs in this order: the question, the box for the note and this
    // notice. The form then stands on the free number 2.
    r.expect(Icon::Critical, u"Atenção...!", u"Não há registro com este número de Pedido.", Button::Ok);
    clica("cmdExcluir");
    r.verifyDone();
    // Cancelling keeps the row: the note replaces the observation and the status letter becomes C.
    EXPECT_EQ(cabecalho("1").mid(5, 2), (QStringList {"cliente desistiu", "C"}));
    EXPECT_EQ(linhas("ITEM_ORCAMENTO"), 1);
    EXPECT_EQ(linhas("CONDICAOPEDIDOS"), 2);
    EXPECT_EQ(texto("txtPed"), "2");
    // Loaded again it shows as cancelled; saved as it stands it stays cancelled.
    carrega("1");
    EXPECT_EQ(w<QComboBox>("cmbStatus")->currentText(), "CANCELADO");
    r.expect(Icon::Information, "KORVANTO", u"ALTERAÇÃO FEITA COM SUCESSO", Button::Ok);
    r.expect(Icon::None, "KORVANTO", u"PEDIDO REALIZADO COM SUCESSO", Button::Ok);
    clica("cmdSalvar");
    r.verifyDone();
    EXPECT_EQ(cabecalho("1").at(6), "C");
}

TEST_F(Gravado, ParcelasComInstalacaoVoltamDepoisDeRecarregar)
{
    ScriptedInteraction r;
    orcamentoComItem(r);
    digita("txtValorImp", "50");
    // 150,00 for the item plus 50 makes 200,00, hence two installments of 100,00 further down.
    EXPECT_EQ(texto("MSKVALORTOTALCLIENTE"), "200,00");
    digita("mskdtvenc", "31122030");
    digita("TXTPARCELAS", "2");
    clica("cmdSalvar");
    carrega("1");
    EXPECT_EQ(coluna("GRIDPARCELA", 2), (QStringList {"100,00", "100,00"}));
    // Read back from the table the label has lost its leading blank; a grid just filled shows " 2/
    // 2".
    EXPECT_EQ(coluna("GRIDPARCELA", 0), (QStringList {"2/ 2", "1/ 2"}));
    // Saved again (a new total to the customer): the set is replaced, not doubled.
    r.expect(Icon::Information, "KORVANTO", u"ALTERAÇÃO FEITA COM SUCESSO", Button::Ok);
    r.expect(Icon::None, "KORVANTO", u"PEDIDO REALIZADO COM SUCESSO", Button::Ok);
    clica("cmdSalvar");
    r.verifyDone();
    // Two and not four: the update took the old installments away before it wrote the new ones.
    EXPECT_EQ(linhas("CONDICAOPEDIDOS"), 2);
    // "Exclui Todas" of the loaded quote deletes its set whatever its total.
    carrega("1");
    clica("cmblimpa");
    EXPECT_EQ(linhas("CONDICAOPEDIDOS"), 0);
    EXPECT_EQ(w<core::Grade>("GRIDPARCELA")->Rows(), 2);
}

TEST_F(Gravado, NumeroTomadoPorOutroTerminalVaiParaOProximoSemTocarNoOutro)
{
    ScriptedInteraction r;
    orcamentoComItem(r);
    digita("mskdtvenc", "31122030");
    // Another workstation saves quote 1 after this form proposed it.
    cx().executa("INSERT INTO ORCAMENTO (ORC_COD, ORC_CLINOM, ORC_STATUS) VALUES ('1', 'DO OUTRO', 'P')");
    // The form had proposed 1, finds it taken at the save and goes to 2. The expected text comes
    // from the program's own function, so the wording is not repeated here.
    r.expect(Icon::Information, u"Atenção", registers::MensagemCodigoTrocado("1", "2"), Button::Ok);
    clica("cmdSalvar");
    r.verifyDone();
    EXPECT_EQ(cabecalho("1").at(1), "DO OUTRO");
    EXPECT_EQ(cabecalho("2").at(1), "PADARIA ESTRELA");
    EXPECT_EQ(texto("txtPed"), "2");
}

TEST_F(Gravado, OrcamentoAlteradoEmOutroTerminalNaoESobrescrito)
{
    ScriptedInteraction r;
    orcamentoComItem(r);
    digita("mskdtvenc", "31122030");
    clica("cmdSalvar");
    carrega("1");
    // The row changes between the load and the save, so it no longer matches what the form read.
    // The save must then stop with the warning and leave the other text in place.
    cx().executa("UPDATE ORCAMENTO SET ORC_OBSERVACAO = 'DO OUTRO' WHERE ORC_COD = '1'");
    w("txtCond")->setText("daqui");
    r.expect(Icon::Warning, u"Atenção", core::MensagemRegistroAlterado(), Button::Ok);
    clica("cmdSalvar");
    r.verifyDone();
    EXPECT_EQ(cabecalho("1").at(5), "DO OUTRO");
}

// A connection of its own whose item inserts fail.
class ConexaoSemItens final : public core::Conexao {
public:
    ConexaoSemItens() : core::Conexao(QStringLiteral("SEM_ITENS"))
    {
        const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(abre(core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host,
                                              testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha,
                                              s.porta})));
    }
    // Both ways of writing are overridden, the batch and the single statement, so an item insert
    // is refused whichever one the save takes.
    qint64 executaLote(const QString& sql, std::span<const QVariantList> linhas) override
    {
        recusa(sql);
        return core::Conexao::executaLote(sql, linhas);
    }
    qint64 executa(const QString& sql, const QVariantList& valores = {}) override
    {
        recusa(sql);
        return core::Conexao::executa(sql, valores);
    }
private:
    static void recusa(const QString& sql)
    {
        // Only an INSERT that names ITEM_ORCAMENTO is refused. The header's insert into ORCAMENTO
        // passes, so the failure strikes at the items. The match is case sensitive and needs
        // INSERT at the very start of the text.
        if (sql.contains(QStringLiteral("ITEM_ORCAMENTO")) && sql.startsWith(QStringLiteral("INSERT")))
            throw std::runtime_error("insert refused");
    }
};

TEST_F(Gravado, FalhaNosItensNaoDeixaCabecalho)
{
    ConexaoSemItens falha;
    core::defineConexaoDoModulo(&falha);
    sales::Orcamento o;
    o.numero = "1";
    o.cliente = "12";
    o.nome = "X";
    o.data = "01/02/2024";
    o.validade = "01/03/2024";
    o.status = "P";
    o.total = "10,00";
    // The macro catches the exception, so the line that resets the connection is reached. One item
    // and one installment are given, so each of the three tables would have had a row.
    EXPECT_ANY_THROW(sales::GravaOrcamento(o, {{"P1", "1", "10,00", "10,00", "10,00", "10,00", "ALFA", "SIM"}},
                                           {{" 1/ 1", "01/02/2024", "10,00", "1"}}, {}));
    // Taken back before falha leaves scope; otherwise the module would keep a pointer to a
    // destroyed connection.
    core::defineConexaoDoModulo(nullptr);
    EXPECT_EQ(linhas("ORCAMENTO"), 0);
    EXPECT_EQ(linhas("ITEM_ORCAMENTO"), 0);
    EXPECT_EQ(linhas("CONDICAOPEDIDOS"), 0);
}

TEST_F(Gravado, EntradaRuimNaoGravaNadaPelaMetade)
{
    ScriptedInteraction r;
    orcamentoComItem(r);
    digita("mskdtvenc", "31122030");
    w("txtCond")->setMaxLength(2000);   // as if pasted past the box
    // One character over the limit of 1000 that the message names.
    w("txtCond")->setText(QString(1001, u'a'));
    r.expect(Icon::Critical, u"Atenção", u"Observações aceita no máximo 1000 caracteres, verifique.", Button::Ok);
    clica("cmdSalvar");
    r.verifyDone();
    EXPECT_EQ(linhas("ORCAMENTO"), 0);
    EXPECT_EQ(linhas("ITEM_ORCAMENTO"), 0);
    // A number with letters loads by its digits; quotes are removed on the way in.
    w("txtCond")->setText("o'k \"sim\"");
    r.expect(Icon::Question, u"Atenção", u"É REALMENTE UM ORÇAMENTO?", Button::Yes, Button::Yes);
    w<QComboBox>("cmbStatus")->setCurrentText(u"ORÇAMENTO"_qs);
    // The due date is still in its box from before, so only the question about the status comes
    // up.
    clica("cmdSalvar");
    r.verifyDone();
    EXPECT_EQ(cabecalho("1").at(5), "ok sim");
    carrega("1AB");
    EXPECT_EQ(texto("txtPed"), "1");
    // The letter O comes back as the spelling without the cedilla, although the box was set with
    // it before the save.
    EXPECT_EQ(w<QComboBox>("cmbStatus")->currentText(), "ORCAMENTO");
}

// ---------------------------------------------------------------- the list

struct Lista : Gravado {
    Lista()
    {
        // The list and the quote form each need their own grant, since the test opens the second
        // from the first.
        concede({{"frmOrcamento", "S"}, {"FrmConsultaOrcamento", "S"}}, todosOsBotoes());
        // Two quotes have status P and the others one letter each. Quote 4 is dated 10:00 on the
        // day on which quote 5 has midnight, which is what the date filter is tried on.
        cx().executa("INSERT INTO ORCAMENTO (ORC_COD, ORC_CLI, ORC_STATUS, ORC_TOTAL, ORC_DATA) VALUES "
                     "('1', '12', 'O', 10, '2024-03-01'), ('2', '12', 'P', 20, '2024-03-02'), "
                     "('3', '12', 'C', 30, '2024-03-03'), ('4', '12', 'E', 40, '2024-03-04 10:00:00'), "
                     "('5', '12', 'P', 50.5, '2024-03-04')");
        cx().executa("INSERT INTO ITEM_ORCAMENTO (ITORC_COD, ITORC_ITEM, ITORC_PROD, ITORC_QTD) VALUES ('5', '1', 'P1', 3)");
    }
};

TEST_F(Lista, PeloMenuEPorF4CadaStatusEDataEDuploCliqueAbreOOrcamento)
{
    shell::MDICadastros principal;
    ScriptedInteraction r;
    // The function runs while the dialog is open, inside the trigger() further down, and its
    // return value is the dialog's result.
    r.expectModal("FrmConsultaOrcamento", [&](QDialog* d) {
        auto* f = qobject_cast<sales::FrmConsultaOrcamento*>(d);
        // An ASSERT would return without a value, which a function returning int cannot do, hence
        // the EXPECT and the check after it.
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(QDialog::Rejected);
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        auto* g = d->findChild<core::Grade*>("grid");
        // Reads through to the last row, unlike coluna(), because this grid has no blank row at
        // its end.
        const auto numeros = [&] {
            QStringList l;
            for (int i = 1; i < g->Rows(); ++i)
                l << g->TextMatrix(i, 0);
            return l;
        };
        EXPECT_EQ(g->TextMatrix(0, 2), "DATA DE ABERTURA");
        EXPECT_EQ(numeros(), (QStringList {"5", "2"}));   // "PEDIDOS", the last read on top
        EXPECT_EQ(g->TextMatrix(1, 3), "50,50");
        EXPECT_EQ(g->TextMatrix(1, 4), "50,50");
        const struct {
            const char* opcao;
            QStringList numeros;
        } casos[] = {{"CHKCANCELADOS", {"3"}}, {"CHKORCAMENTOS", {"1"}}, {"CHKTODOS", {"5", "4", "3", "2", "1"}}};
        for (const auto& c : casos) {
            QTest::mouseClick(d->findChild<QRadioButton*>(c.opcao), Qt::LeftButton);
            EXPECT_EQ(numeros(), c.numeros) << c.opcao;
        }
        // The date filter: every status, a time after midnight of the end day left out.
        auto* inicio = d->findChild<core::MascaraEdit*>("MSKDATAINICIO");
        auto* fim = d->findChild<core::MascaraEdit*>("MSKDATAFINAL");
        inicio->setText("02/03/2024");
        fim->setFocus();
        fim->setText("04/03/2024");
        // The filter runs when the focus leaves a date box, so the focus is moved away from the
        // final date once both dates are in.
        inicio->setFocus();
        EXPECT_EQ(numeros(), (QStringList {"5", "3", "2"}));
        // A double click opens the quote loaded.
        const QModelIndex i = g->model()->index(0, 0);
        bool aberto = false;
        // The quote form opens on top of the list, so its expectation is queued from inside the
        // list's own function, before the double click.
        r.expectModal("frmOrcamento", [&](QDialog* q) {
            q->show();
            aberto = true;
            EXPECT_EQ(q->findChild<QLineEdit*>("txtPed")->text(), "5");
            EXPECT_EQ(q->findChild<core::Grade*>("GrdCD")->TextMatrix(1, 1), "P1");
            q->hide();
            return int(QDialog::Rejected);
        });
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        EXPECT_TRUE(aberto);
        d->hide();
        return int(QDialog::Rejected);
    });
    principal.acao("ConsultaOrcamento")->trigger();
    r.verifyDone();
    // F4 of the quote form opens the real list now.
    form();
    tecla("txtCodCliente", Qt::Key_F4);
    // This list is not modal and no script catches it, so it is looked for among the open
    // top-level windows.
    QWidget* lista = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == u"FrmConsultaOrcamento" && t->isVisible())
            lista = t;
    ASSERT_NE(lista, nullptr);
    EXPECT_NE(qobject_cast<sales::FrmConsultaOrcamento*>(lista), nullptr);
    // The window would otherwise stay open after the test and be found by a later search.
    delete lista;
}

TEST_F(Lista, SemLinhasAvisaEDataInvalidaAvisa)
{
    cx().executa("DELETE FROM ORCAMENTO");
    ScriptedInteraction r;
    // Queued ahead of the dialog itself, because the first query runs, and finds nothing, before
    // the window is shown.
    r.expect(Icon::None, "KORVANTO", u"NÃO FORAM ENCONTRADOS REGISTROS PARA A CONSULTA", Button::Ok);
    r.expectModal("FrmConsultaOrcamento", [&](QDialog* d) {
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        auto* fim = d->findChild<core::MascaraEdit*>("MSKDATAFINAL");
        d->findChild<core::MascaraEdit*>("MSKDATAINICIO")->setText("31022019");
        fim->setFocus();
        fim->setText("01032019");
        r.expect(Icon::None, "KORVANTO", u"DATA DIGITADA É INVÁLIDA, VERIFIQUE", Button::Ok);
        // Moving the focus out of the final date starts the check, so the message is queued just
        // before this line.
        d->findChild<core::MascaraEdit*>("MSKDATAINICIO")->setFocus();
        d->hide();
        return int(QDialog::Rejected);
    });
    core::abreFormularioProtegido("FrmConsultaOrcamento", "Consulta de Orçamentos");
    r.verifyDone();
}

} // namespace
