// The transmitted list's "Visualizar" (the DANFE-shaped preview without fiscal
// value) and "Etiq. Transp." (the carrier labels, two a page): marks, messages,
// the previews read back as PDF text, the labels' barcode read from the page.
#include "nfe_legacy/entry/cenarionotafisc.h"

#include "nfe_legacy/transmission/etiquetastransp.h"

#include "support/documentosgerados.h"

#include "platform/instalacao.h"

#include <QPrintPreviewDialog>
#include <QRegularExpression>

using namespace cenarionotafisc;

namespace {

// The mixed-case heading. The two messages about which notes are marked use the all-capitals
// "ATENÇÃO" instead, so those tests spell it out and this constant does not fit them.
const QString ATENCAO = QStringLiteral("Atenção");

// Gives the first column of every row as text, in query order. A COUNT(*) query therefore comes
// back as a list of one string, such as {"1"}.
QStringList linhasDe(const QString& sql)
{
    QStringList l;
    core::Registros r = cx().consulta(sql);
    for (; !r.eof(); r.proximo())
        l << r.texto(0);
    return l;
}

// GoogleTest builds a new fixture for each test, so the constructor lays down the same data every
// time: firm 1, customer 41, carrier 3, two products and the transmitted note 123. A test changes
// this data before calling abre, so that the form loads its list with the changes in place.
struct DanfeEtiquetas : NotaFisc {
    DanfeEtiquetas()
    {
        // Emptied first, so that the carrier, the delivery address, the items and the coupon found
        // by a test are the ones it inserted.
        for (const char* t : {"ITEM_NFE", "CUPOM_NFE", "TRANSPORTADORA", "LOCAL_ENTREGA_CLIENTE"})
            cx().executa(QString("DELETE FROM ") + t);
        // Names are stored in lower case here and in the customer and carrier rows; the expected
        // texts then show which outputs turn them into capitals.
        firma({1, "padaria estrela", "11.222.333/0001-81", "110.042.490.114", "S"});
        cliente(41);
        // P001 supplies the description that the first item of the note leaves empty. P002 has a
        // name different from its item's own description, "FEIJAO CARIOCA", which is the one
        // expected on the page.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE) VALUES ('P001', 'ARROZ TIPO 1', 'KG'), "
                     "('P002', 'FEIJAO', 'UN')");
        // The state registration is an unfilled input mask, which the preview is expected to show
        // as ISENTO. The city carries its state, so the preview has to cut "CAMPINAS - SP" down to
        // "CAMPINAS".
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc, trans_ie, trans_end, trans_cid, "
                     "trans_uf, veic_rntc) VALUES ('3', 'transportes rapidos', '55.666.777/0001-88', '___.___.___.___', "
                     "'rua do porto 5', 'CAMPINAS - SP', 'SP', 'RNTC77')");
        transmitida(123);
        // Leaves a single configuration row, so the phrase expected on the labels is the only one
        // there is.
        cx().executa("DELETE FROM CONFIGURA");
        cx().executa("INSERT INTO CONFIGURA (CONF_FRASE_ETIQUETA_NFE) VALUES ('FRAGIL - MANUSEAR COM CUIDADO')");
        platform::Instalacao::setValor("NFE_ETIQUETA_TRANSP_SITE", "etiquetas.exemplo.test");
    }

    // By default the customer has a CNPJ and an empty CPF. The dotted CEP 13.010.000 is expected
    // as 13010-000 in the preview but as stored on the labels.
    static void cliente(int codigo, const QString& cnpj = "44.555.666/0001-99", const QString& cpf = "")
    {
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLIRAZ, CLINOM, CLICNPJ, CLICPF, CLIIE, CLIEND, CLIBAI, CLICID, CLIUF, "
                     "CLICEP, CLITEL) VALUES (?, 'mercado bom ltda', 'MERCADO', ?, ?, '123.456.789.012', "
                     "'avenida central, 200', 'jardim', 'sao paulo', 'sp', '13.010.000', '(19)2222-3333')",
                     {codigo, cnpj, cpf});
    }
    // A transmitted note of firm 1, series 1, to customer 41, with two items.
    static void transmitida(int numero, const QString& trans = "3")
    {
        // The totals mix numbers and text in both decimal styles: '1234.5' and '1.234,50' both
        // have to read 1.234,50, and 222.2 has to read 222,20. The access key is the same for
        // every numero, so notes 123 and 124 differ in number and code, not in key.
        cx().executa(
            "INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, NFE_SITUACAO, "
            "NFE_NATUOPER, NFE_DTEMISS, NFE_DTSAIDAENTRADA, NFE_HORASAIDAENTRADA, NFE_TIPODOC, NFE_DESTINATARIO, "
            "NFE_CHAVEACESSO, NFE_BCICMS, NFE_VALORICMS, NFE_BCICMSST, NFE_VALORICMSST, NFE_TOTALPRODUTOS, "
            "NFE_VALORFRETE, NFE_VALORSEGURO, NFE_VALDESCONTO, NFE_OUTRASDESP, NFE_TOTALIPI, NFE_TOTALNOTA, "
            "NFE_TRANS, NFE_MODFRETE, NFE_placa, NFE_uf_placa, NFE_QTD, NFE_ESPECIE, NFE_MARCA, NFE_NUMEROITENS, "
            "NFE_PESOBRUTO, NFE_PESOLIQUIDO, NFE_INFOADD) VALUES (1, 1, ?, 'S', 'AUTORIZADO', 'VENDA DE MERCADORIA', "
            "'2026-03-01 10:00:00', '2026-03-02', '10:30:00', '1-Saida', '41', "
            "'NFe35260311222333000181550010000001231000001236', '1234.5', 222.2, '1.234,50', 0, 1234.5, 10, 2, 1, "
            "12.34, 3, 1260.84, ?, '1 - Por conta do Dest.', 'ABC1234', 'SP', '2', 'CAIXA', 'BOA', '1', '11,000', "
            "'10,500', 'OBRIGADO PELA PREFERENCIA')",
            {numero, trans});
        // The note's code is the series in three digits followed by the number in nine: 123 gives
        // 001000000123. It ties the items to the note and is the text that marca looks for in the
        // grid.
        const QString codigo = QString("001%1").arg(numero, 9, 10, QLatin1Char('0'));
        // The first item has no description and falls back on the product's name; the second has
        // its own. The CST '00 - Tributada integralmente' checks that the wording after the code
        // is dropped.
        cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_COD, ITEMNFE_ITEM, ITEMNFE_EMI, ITEMNFE_PRODCOD, ITEMNFE_DESCRICAO, "
                     "ITEMNFE_NCM, ITEMNFE_CST, ITEMNFE_CFOP, ITEMNFE_QTD, ITEMNFE_PRODVALUNI, ITEMNFE_PRODVALTOT, "
                     "ITEMNFE_BC_ICMS, ITEMNFE_VALOR_ICMS, ITEMNFE_ALIQUOTA_ICMS) VALUES "
                     "(?, '1', '1', 'P001', '', '10063021', '00 - Tributada integralmente', '5102', '2,50', '10,00', "
                     "'25,00', 25, 4.5, 18), "
                     "(?, '2', '1', 'P002', 'FEIJAO CARIOCA', '07133399', '102', '5405', '1.234,57', '1,00', "
                     "'1.234,57', 0, 0, 0)",
                     {codigo, codigo});
    }

    // Tab 2, the transmitted notes listed.
    core::Grade* transmitidas()
    {
        // The tab has to be showing before the grid or its buttons are used, since the clicks go
        // to real screen positions and botao expects a visible button.
        aba(2);
        return f->gridtransmitidas;
    }
    // Marks (or unmarks) a transmitted note as the operator does: a double
    // click on its row.
    void marca(const QString& codigo)
    {
        // The double click toggles, so a second call with the same code takes the mark off again.
        // It switches to tab 2 by itself.
        core::Grade* g = transmitidas();
        // Row 0 and the last row of the grid are left out of the search.
        for (int l = 1; l < g->Rows() - 1; ++l)
            if (g->TextMatrix(l, 1) == codigo) {
                // Grid rows count the fixed ones and model rows do not: with one fixed row, grid
                // row 1 is model row 0. The code is read from column 1, but the click lands on
                // column 2.
                const QModelIndex indice = g->model()->index(l - g->FixedRows(), 2);
                // A row scrolled out of sight has its rectangle outside the viewport, and the
                // click would miss it.
                g->scrollTo(indice);
                const QPoint ponto = g->visualRect(indice).center();
                // Qt's item views accept a double click only on the index that was last pressed,
                // so a plain click on the same point goes first.
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
                return;
            }
        // Records a failure without ending the test, so later failures in the same test may only
        // follow from the note not being marked.
        ADD_FAILURE() << "no row " << codigo.toStdString();
    }
    // Finds a button by its object name and checks that it can be seen, which for the two buttons
    // used here needs tab 2 in front.
    QPushButton* botao(const char* nome)
    {
        auto* b = w<QPushButton>(nome);
        EXPECT_TRUE(b && b->isVisible()) << nome;
        return b;
    }
    // "Visualizar" pressed; the preview read back, "" when none came.
    QString visualiza(const std::function<void(ScriptedInteraction&)>& passos = {}, bool previa = true)
    {
        // Filled by the callback below while the click is still being handled, and returned once
        // the dialog has closed.
        QString texto;
        ScriptedInteraction r;
        // Messages are registered before the preview, in the order they are expected. Everything
        // must be in the script before the click, because a modal dialog holds the click until it
        // is answered.
        if (passos)
            passos(r);
        if (previa)
            r.expectModal("ACTVVISUALIZADANFE", [&](QDialog* d) {
                // The preview is written to a PDF and read back as text. Each call reuses the same
                // file name, so only the last preview of a test stays on disk.
                texto = testsupport::textoDaPrevia(d, amb.raiz() + "/previa.pdf");
                return int(QDialog::Rejected);
            });
        QTest::mouseClick(botao("Command10"), Qt::LeftButton);
        // Fails the test if a registered message or preview never appeared.
        r.verifyDone();
        return texto;
    }
};

// Both buttons must carry their captions and sit inside Frame9, on the tab of transmitted notes.
TEST_F(DanfeEtiquetas, BotoesNaListaDeNotasTransmitidas)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        aba(2);
        EXPECT_EQ(botao("Command10")->text(), "Visualizar");
        EXPECT_EQ(botao("btnetiqtransp")->text(), "Etiq. Transp.");
        EXPECT_TRUE(w<QGroupBox>("Frame9")->isAncestorOf(botao("Command10")));
        EXPECT_TRUE(w<QGroupBox>("Frame9")->isAncestorOf(botao("btnetiqtransp")));
    }));
    roteiro.verifyDone();
}

// Exactly one note may be marked. The first press comes with none marked and the second with two;
// each must give its own message and no preview.
TEST_F(DanfeEtiquetas, VisualizarPedeUmaNotaMarcada)
{
    transmitida(124);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        transmitidas();
        visualiza(
            [](ScriptedInteraction& r) {
                r.expect(Icon::Critical, QStringLiteral("ATENÇÃO"),
                         QStringLiteral("VOCÊ DEVE SELECIONAR UMA NOTA PARA PODER VISUALIZAR, VERIFIQUE"), Button::Ok);
            },
            false);
        // Nothing was marked by the first press, so these two calls leave exactly two notes
        // marked.
        marca("001000000123");
        marca("001000000124");
        visualiza(
            [](ScriptedInteraction& r) {
                r.expect(Icon::Critical, QStringLiteral("ATENÇÃO"),
                         QStringLiteral("VOCÊ SÓ PODE VISUALIZAR UMA NOTA DE CADA VEZ, VERIFIQUE AS NOTAS SELECIONADAS"),
                         Button::Ok);
            },
            false);
    }));
    roteiro.verifyDone();
}

TEST_F(DanfeEtiquetas, PreviaDaNotaSemValorFiscal)
{
    // 13 duplicatas: the first 12 by due date (dd/mm/yyyy by year, month, day).
    const char* vencimentos[] = {"10/01/2027", "05/04/2026", "20/03/2026", "01/04/2026", "15/05/2026", "30/06/2026",
                                 "01/07/2026", "02/08/2026", "03/09/2026", "04/10/2026", "05/11/2026", "06/12/2026",
                                 "31/12/2026"};
    // D01 gets the first date in the array, 10/01/2027. It is the latest of all although it is
    // inserted first and would not sort last as text, so it is the one to be left out.
    for (int i = 0; i < 13; ++i)
        cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR) "
                     "VALUES ('001000000123', '1', ?, ?, 150)",
                     {QString("D%1").arg(i + 1, 2, 10, QLatin1Char('0')), QString(vencimentos[i])});
    // The coupon is expected to be joined to the note's additional information: CUP_CODIGO appears
    // as the COO number and CUP_NUMECF as the ECF number.
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_CODIGO, CUP_MODELO, NFE_EMI, CUP_NUMECF) VALUES "
                 "('001000000123', '4455', '2D', '1', '001')");
    QString texto;
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        texto = visualiza();
    }));
    roteiro.verifyDone();
    // Each text only has to occur somewhere on the page, not at a given place. Several are
    // converted from what is stored: the freight mode "1 - Por conta do Dest." becomes "1 -
    // Destinatarios", ISO dates become dd/mm/yyyy, and 4.5 becomes 4,50.
    for (const char* esperado :
         {"DOCUMENTO SEM VALOR FISCAL", "000000123", "35260311222333000181550010000001231000001236",
          "VENDA DE MERCADORIA", "110.042.490.114", "11.222.333/0001-81", "MERCADO BOM LTDA", "44.555.666/0001-99",
          "AVENIDA CENTRAL, 200", "JARDIM", "SAO PAULO", "13010-000", "(19)2222-3333", "123.456.789.012",
          "01/03/2026", "02/03/2026", "10:30:00", "TRANSPORTES RAPIDOS", "1 - Destinatarios", "RNTC77", "ABC1234",
          "55.666.777/0001-88", "RUA DO PORTO 5", "ISENTO", "CAIXA", "BOA", "11,000", "10,500", "1.234,50", "222,20",
          "1.260,84", "12,34", "ARROZ TIPO 1", "FEIJAO CARIOCA", "10063021", "5102", "KG", "2,50", "25,00", "4,50",
          "18,00", "1.234,57",
          "OBRIGADO PELA PREFERENCIA Cupom Fiscal - Modelo: 2D, Número ECF: 001, Número COO: 4455"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    // The carrier's city without its state; the CST cut to three characters.
    EXPECT_TRUE(texto.contains(QRegularExpression("\\bCAMPINAS\\b")));
    // The positive check on CAMPINAS alone would also pass with the state still attached, so the
    // full stored form is ruled out here.
    EXPECT_FALSE(texto.contains("CAMPINAS - SP"));
    EXPECT_FALSE(texto.contains("Tributada"));
    // The duplicatas: 12 shown as R$ with three decimals, the latest left out.
    EXPECT_EQ(texto.count("R$ 150,000"), 12);
    // D02 to D13 are the twelve that fit; together with the two checks below, this pins down which
    // one was dropped and not just how many are shown.
    for (int i = 2; i <= 13; ++i)
        EXPECT_TRUE(texto.contains(QString("D%1").arg(i, 2, 10, QLatin1Char('0')))) << i;
    EXPECT_FALSE(texto.contains("D01"));
    EXPECT_FALSE(texto.contains("10/01/2027"));
    // In due-date order on the page.
    EXPECT_LT(texto.indexOf("20/03/2026"), texto.indexOf("01/04/2026"));
    // As plain text 20/03/2026 would come after both April dates. Finding it first shows that the
    // order follows year, month and day.
    EXPECT_LT(texto.indexOf("01/04/2026"), texto.indexOf("05/04/2026"));
    // Previewing must leave the note as it was: still one authorised note.
    EXPECT_EQ(linhasDe("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SITUACAO = 'AUTORIZADO'"),
              QStringList {"1"});
}

// Variants of the note and what the preview shows of them.
struct CasoPrevia {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* nome;
    // One SQL statement, run over the fixture's data before the form opens.
    const char* preparo;
    // Texts that must be found in the preview; naoMostra holds those that must not.
    std::vector<const char*> mostra;
    std::vector<const char*> naoMostra;
};
// Adds GetParam to the fixture; the data still comes from the DanfeEtiquetas constructor.
class PreviaCaso : public DanfeEtiquetas, public testing::WithParamInterface<CasoPrevia> {};

TEST_P(PreviaCaso, MostraOQueANotaTem)
{
    // Has to run before abre, so that the form and the preview both read the changed row.
    cx().executa(GetParam().preparo);
    QString texto;
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        texto = visualiza();
    }));
    roteiro.verifyDone();
    for (const char* e : GetParam().mostra)
        EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e;
    for (const char* e : GetParam().naoMostra)
        EXPECT_FALSE(texto.contains(QString::fromUtf8(e))) << e;
}

// A note without carrier shows none of the carrier's data. With both documents filled in, the CPF
// wins over the CNPJ. An empty CLIRAZ gives way to CLINOM, and a phone stored without area code
// gets none added. A total that is not a number is printed as 0,00 and its text is not shown.
INSTANTIATE_TEST_SUITE_P(
    Casos, PreviaCaso,
    testing::Values(
        CasoPrevia {"sem_transportadora", "UPDATE NOTA_FISCAL_ELETRONICA SET NFE_TRANS = '', NFE_MODFRETE = '9 - Sem Frete'",
                    {"9 - Sem Frete"}, {"CAMPINAS", "TRANSPORTES RAPIDOS", "RNTC77"}},
        CasoPrevia {"cnpj_e_cpf_mostra_o_cpf", "UPDATE CLIENTES SET CLICPF = '123.456.789-09'", {"123.456.789-09"},
                    {"44.555.666/0001-99"}},
        CasoPrevia {"ie_com_letras_isento_e_fone_curto",
                    "UPDATE CLIENTES SET CLIIE = 'ABC.DEF.GHI.JKL', CLITEL = '2222-3333', CLIRAZ = '', CLICEP = ''",
                    {"ISENTO", "MERCADO"}, {"(19)", "mercado bom", "13010-000"}},
        CasoPrevia {"totais_nao_numericos", "UPDATE NOTA_FISCAL_ELETRONICA SET NFE_BCICMS = 'abc', NFE_BCICMSST = ''",
                    {"0,00"}, {"abc"}}),
    [](const auto& i) { return std::string(i.param.nome); });

// Two ways to get no preview: a customer with no name is reported as not found, while a note
// without items ends silently.
TEST_F(DanfeEtiquetas, SemClienteOuSemItensNaoHaPrevia)
{
    transmitida(124);
    cx().executa("DELETE FROM ITEM_NFE WHERE ITEMNFE_COD = '001000000124'");
    // The row of customer 41 stays; only both names are emptied. Notes 123 and 124 share this
    // customer, so the silence expected for 124 also shows that missing items count before a
    // missing name.
    cx().executa("UPDATE CLIENTES SET CLIRAZ = '', CLINOM = ''");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        visualiza(
            [](ScriptedInteraction& r) {
                r.expect(Icon::Critical, ATENCAO, QStringLiteral("Cliente não localizado"), Button::Ok);
            },
            false);
        // Without this, two notes would be marked and the message about one note at a time would
        // come instead.
        marca("001000000123");   // off again
        marca("001000000124");
        visualiza({}, false);   // no item: nothing shown, no message
    }));
    roteiro.verifyDone();
}

// ---- labels -------------------------------------------------------------------

struct Pagina {
    QString texto;
    // What zbarimg read from the rendered page, one line per barcode found, so a page with two
    // labels can give two lines.
    QString barras;
};

// Drives the label run through two levels of dialogs. The button opens frmEtiq_Trans, and inside
// it "Emitir Etiquetas" brings up one ActvEtiqTransp preview per page. Each level has its own
// script, r outside and q inside, and each is checked once its click returns.
struct Etiquetas : DanfeEtiquetas {
    // Opens "Etiq. Transp.", types the boxes, presses "Emitir Etiquetas"; each
    // page's preview is read back and printed (accepted) unless fecha says which
    // page (from 1) is closed without printing.
    QList<Pagina> emite(const QString& porCaixa, const QString& total,
                        const std::function<void(ScriptedInteraction&)>& mensagens = {}, int paginas = -1,
                        int fecha = 0, const std::function<void(QDialog*)>& depois = {})
    {
        // The page callbacks append to this list while the clicks below are still running, so it
        // is complete when the outer click returns.
        QList<Pagina> lidas;
        ScriptedInteraction r;
        r.expectModal("frmEtiq_Trans", [&](QDialog* janela) {
            return testsupport::trabalhaNoFormulario<nfe_legacy::transmission::frmEtiq_Trans>(janela, [&](QDialog& form) {
            QDialog* d = &form;
            // The old content is selected first so that typing replaces it; the quantity per box
            // already holds "50", and typing would otherwise add to it. An empty text sends no key
            // at all and leaves the box as it was.
            const auto digita = [&](const char* nome, const QString& t) {
                auto* c = d->findChild<QLineEdit*>(nome);
                EXPECT_NE(c, nullptr) << nome;
                c->setFocus();
                c->selectAll();
                QTest::keyClicks(c, t);
            };
            EXPECT_EQ(d->windowTitle(), "Etiquetas Transportadora");
            digita("TXTQTDPCAIXA", porCaixa);
            digita("txtQtd", total);
            // Typed in lower case, while the labels are expected to show these texts in capitals.
            digita("txtDesc", "camisa polo");
            digita("txtcodcor", "az01");
            digita("txtdescor", "azul");
            // The barcode is this EAN followed by the quantity per box: 789123 and 50 give
            // 78912350.
            digita("TXTEAN", "789123");
            digita("txtpedido", "ped77");
            digita("txtref", "ref-9");
            ScriptedInteraction q;
            if (mensagens)
                mensagens(q);
            // With paginas at its default of -1, or at 0, the loop does not run and no page is
            // expected. p is captured by value because the callback runs after the loop has ended.
            for (int p = 1; p <= paginas; ++p)
                q.expectModal("ActvEtiqTransp", [&, p](QDialog* previa) {
                    // The number is worked out when the page appears, not when it is registered.
                    // The PDF and the PNG of a page share it because the page joins lidas only
                    // afterwards. A later run in the same test starts again at 1 and overwrites
                    // the files.
                    const QString pdf = amb.raiz() + QString("/etiqueta%1.pdf").arg(lidas.size() + 1);
                    Pagina pg;
                    pg.texto = testsupport::textoDaPrevia(previa, pdf);
                    const QString png = amb.raiz() + QString("/etiqueta%1").arg(lidas.size() + 1);
                    // With -singlefile pdftoppm adds only ".png" to the given name and no page
                    // number, which is why the next step can open png + ".png" directly.
                    testsupport::rodaPrograma("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf, png});
                    pg.barras = QString::fromUtf8(
                                    testsupport::rodaPrograma("zbarimg", {"-q", "--raw", png + ".png"}, true))
                                    .trimmed();
                    lidas << pg;
                    // Pages count from 1, so fecha = 0 matches none and every page is accepted. A
                    // rejected page ends the run, so a caller using fecha passes as paginas only
                    // the pages up to that one.
                    return int(p == fecha ? QDialog::Rejected : QDialog::Accepted);
                });
            QTest::mouseClick(d->findChild<QPushButton*>("btnetiquetrans"), Qt::LeftButton);
            q.verifyDone();
            // Runs while the form is still open, so a test can look at the text and focus left
            // after a refusal.
            if (depois)
                depois(d);
            });
        });
        QTest::mouseClick(botao("btnetiqtransp"), Qt::LeftButton);
        r.verifyDone();
        return lidas;
    }
    static QStringList volumes(const Pagina& p)
    {
        // Finds the volume marks, number, backslash, number, as in 1\4. The backslash between city
        // and state has no digits beside it and is not picked up. A page without marks gives an
        // empty list.
        QStringList v;
        QRegularExpressionMatchIterator it = QRegularExpression("\\d+\\\\\\d+").globalMatch(p.texto);
        while (it.hasNext())
            v << it.next().captured(0);
        return v;
    }
};

// 200 pieces at 50 a box make 4 volumes, and two labels a page make 2 pages. The numbering runs on
// from the first page to the second.
TEST_F(Etiquetas, DuasPorPaginaNumeradasAteOTotalDeVolumes)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        const QList<Pagina> p = emite("50", "200", {}, 2);
        // Guards the p[0] and p[1] below. Inside the lambda a failed ASSERT leaves only the
        // lambda, and the test body carries on to verifyDone.
        ASSERT_EQ(p.size(), 2);
        EXPECT_EQ(volumes(p[0]), (QStringList {"1\\4", "2\\4"}));
        EXPECT_EQ(volumes(p[1]), (QStringList {"3\\4", "4\\4"}));
        // Both labels alike but for the volume (the PDF's text has its runs of
        // blanks as one).
        const QString t = p[0].texto.simplified();
        // Each text must occur exactly twice, once per label. Unlike the preview, the delivery
        // address keeps its stored lower case and dotted CEP.
        for (const char* e : {"FORNECEDOR PADARIA ESTRELA", "NF 000000123", "DESCR.PRODUTO CAMISA POLO", "DESCR.COR AZUL",
                              "ORIGEM NACIONAL", "PEDIDO COMPRA PED77", "REFERÊNCIA REF-9", "CODIGO DA COR AZ01",
                              "TAMANHO UN", "QUANTIDADE 50", "LOCAL DE ENTREGA mercado bom ltda avenida central, 200 "
                              "CEP 13.010.000 - jardim - sao paulo \\ sp CNPJ 44.555.666/0001-99 INSC.EST. "
                              "123.456.789.012",
                              "FRAGIL - MANUSEAR COM CUIDADO", "etiquetas.exemplo.test", "78912350"})
            EXPECT_EQ(t.count(QString::fromUtf8(e)), 2) << e;
        // The barcode read from the page: the EAN and the quantity per box.
        EXPECT_EQ(p[0].barras.split('\n').first(), "78912350");
    }));
    roteiro.verifyDone();
}

// One pair of quantities and the pages expected from it. The length of paginas is also the number
// of previews that must appear, and each case needs at least one page because the test reads the
// last one.
struct CasoEtiqueta {
    const char* nome;
    const char* porCaixa;
    const char* total;
    std::vector<QStringList> paginas;   // the volumes each page shows
};
class EtiquetaCaso : public Etiquetas, public testing::WithParamInterface<CasoEtiqueta> {};

TEST_P(EtiquetaCaso, PaginasEVolumes)
{
    const CasoEtiqueta& c = GetParam();
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        const QList<Pagina> p = emite(c.porCaixa, c.total, {}, int(c.paginas.size()));
        ASSERT_EQ(p.size(), qsizetype(c.paginas.size()));
        for (size_t i = 0; i < c.paginas.size(); ++i)
            EXPECT_EQ(volumes(p[int(i)]), c.paginas[i]) << i;
        // A page whose first label is the last volume: the second label empty.
        const QString ultima = p.last().texto;
        // FORNECEDOR is printed once per filled label. One volume on the last page means one
        // label; two volumes, or none at all, mean both labels are filled.
        EXPECT_EQ(ultima.count("FORNECEDOR"), c.paginas.back().size() == 1 ? 1 : 2);
    }));
    roteiro.verifyDone();
}

// 150 at 50 a box gives 3 volumes, leaving the third alone on page 2. An empty or non-numeric
// total is not refused: it gives a single page with both labels and no volume number, written here
// as one empty list.
INSTANTIATE_TEST_SUITE_P(
    Casos, EtiquetaCaso,
    testing::Values(CasoEtiqueta {"cento_e_cinquenta", "50", "150", {{"1\\3", "2\\3"}, {"3\\3"}}},
                    CasoEtiqueta {"um_volume", "10", "10", {{"1\\1"}}},
                    CasoEtiqueta {"total_vazio", "50", "", {{}}},
                    CasoEtiqueta {"total_com_letras", "50", "abc", {{}}}),
    [](const auto& i) { return std::string(i.param.nome); });

// Each refusal shows its message and no page is registered, so the run has to stop before any
// preview.
TEST_F(Etiquetas, QuantidadesRecusadasNadaImpresso)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        // 120 at 50 a box leaves 20 over, so the total is refused.
        emite("50", "120", [](ScriptedInteraction& q) {
            q.expect(Icon::Critical, ATENCAO, QStringLiteral("A quantidade digitada não é um multiplo de 50, verifique."),
                     Button::Ok);
        });
        // Letters per box: the message, "50" back in the box.
        emite("5x", "100",
              [](ScriptedInteraction& q) {
                  q.expect(Icon::Critical, ATENCAO, QStringLiteral("QTD por caixa invalida, verifique."), Button::Ok);
              },
              0, 0, [](QDialog* d) {
                  // Checked before the form closes, since the focus can only be seen while it is
                  // open.
                  auto* c = d->findChild<QLineEdit*>("TXTQTDPCAIXA");
                  EXPECT_EQ(c->text(), "50");
                  EXPECT_TRUE(c->hasFocus());
              });
        // Zero is a number, but the total cannot be divided by it; it gets the same message as
        // letters do.
        emite("0", "100", [](ScriptedInteraction& q) {
            q.expect(Icon::Critical, ATENCAO, QStringLiteral("QTD por caixa invalida, verifique."), Button::Ok);
        });
    }));
    roteiro.verifyDone();
}

// A delivery address for the customer replaces the whole block, including name, CNPJ and
// registration, not just the street. This row has no district, so the city follows the CEP
// directly.
TEST_F(Etiquetas, LocalDeEntregaEmVezDoEnderecoDoCliente)
{
    cx().executa("INSERT INTO LOCAL_ENTREGA_CLIENTE (local_cli, local_nome, local_endereco, local_cep, local_cidade, "
                 "local_estado, local_cnpj_cpf, local_ie_rg) VALUES ('41', 'DEPOSITO NORTE', 'RUA B, 9', '13.100.000', "
                 "'CAMPINAS', 'SP', '44.555.666/0002-70', '987.654.321.000')");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        const QList<Pagina> p = emite("50", "100", {}, 1);
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].texto.simplified().count("LOCAL DE ENTREGA DEPOSITO NORTE RUA B, 9 CEP 13.100.000 - CAMPINAS \\ SP "
                                                "CNPJ 44.555.666/0002-70 INSC.EST. 987.654.321.000"),
                  2);
        EXPECT_FALSE(p[0].texto.contains("avenida central"));
    }));
    roteiro.verifyDone();
}

// The quantities are typed once and apply to each marked note. 100 at 50 a box gives 2 volumes, so
// each note fills one page and starts again from 1.
TEST_F(Etiquetas, CadaNotaMarcadaNumeradaDesdeUm)
{
    transmitida(124);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        marca("001000000124");
        const QList<Pagina> p = emite("50", "100", {}, 2);
        ASSERT_EQ(p.size(), 2);
        EXPECT_EQ(volumes(p[0]), (QStringList {"1\\2", "2\\2"}));
        EXPECT_EQ(volumes(p[1]), (QStringList {"1\\2", "2\\2"}));
        // The rows are listed newest first.
        EXPECT_TRUE(p[0].texto.contains("000000124"));
        EXPECT_TRUE(p[1].texto.contains("000000123"));
    }));
    roteiro.verifyDone();
}

// The first run is stopped after 2 of its 4 volumes. The next must start at 1 with its own total,
// not carry on at 3 or keep the 4.
TEST_F(Etiquetas, RunInterrompidaNaoNumeraAProximaDaliEmDiante)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        // The first page closed without printing: the run stops there.
        QList<Pagina> p = emite("50", "200", {}, 1, 1);
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(volumes(p[0]), (QStringList {"1\\4", "2\\4"}));
        p = emite("50", "100", {}, 1);
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(volumes(p[0]), (QStringList {"1\\2", "2\\2"}));
    }));
    roteiro.verifyDone();
}

// Three cases print nothing: no note marked, a customer that does not exist and a note that is
// gone. The last two use the program's title and no icon, unlike the refusals of the quantities.
TEST_F(Etiquetas, SemMarcaSemNotaOuSemClienteNaoImprime)
{
    transmitida(124);
    // Customer 99 is not among the customers the fixture inserts, which is what brings up the
    // message for this note.
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, NFE_SITUACAO, "
                 "NFE_DTEMISS, NFE_DESTINATARIO) VALUES (1, 1, 125, 'S', 'AUTORIZADO', '2026-03-01 10:00:00', '99')");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        // Without an authorised note marked the button waits.
        transmitidas();
        // No label run can start before a note is marked, as the button stays disabled.
        EXPECT_FALSE(botao("btnetiqtransp")->isEnabled());
        // A note without customer: the message, not labelled.
        marca("001000000125");
        emite("50", "100", [](ScriptedInteraction& q) {
            q.expect(Icon::None, platform::programTitle(), QStringLiteral("Cliente nao encontrado."), Button::Ok);
        });
        // A note deleted meanwhile.
        marca("001000000125");   // off again
        // Marked while the row still exists. The delete below goes straight to the table, so the
        // grid keeps the marked row and the run has to notice the loss itself.
        marca("001000000124");
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 124");
        emite("50", "100", [](ScriptedInteraction& q) {
            q.expect(Icon::None, platform::programTitle(), QStringLiteral("Nota não encontrada."), Button::Ok);
        });
    }));
    roteiro.verifyDone();
}

// Works the form key by key instead of through emite, because it looks at the boxes between
// keystrokes.
TEST_F(Etiquetas, CamposEmMaiusculasECortadosAoQueCabeNaEtiqueta)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        marca("001000000123");
        ScriptedInteraction r;
        r.expectModal("frmEtiq_Trans", [&](QDialog* janela) {
            return testsupport::trabalhaNoFormulario<nfe_legacy::transmission::frmEtiq_Trans>(janela, [&](QDialog& form) {
            QDialog* d = &form;
            auto* desc = d->findChild<QLineEdit*>("txtDesc");
            auto* qtd = d->findChild<QLineEdit*>("txtQtd");
            desc->setFocus();
            QTest::keyClicks(desc, "camisa ");
            EXPECT_EQ(desc->text(), "CAMISA ");
            // "camisa " has 7 characters, so the cursor is still at the end. Turning the text into
            // capitals must not move it, or the next letters would land in the wrong place.
            EXPECT_EQ(desc->cursorPosition(), 7);
            // Enter moves on.
            QTest::keyClick(desc, Qt::Key_Return);
            EXPECT_TRUE(d->findChild<QLineEdit*>("txtcodcor")->hasFocus());
            // 5,000 characters: what the label holds.
            desc->setFocus();
            QTest::keyClicks(desc, QString(5000, 'a'));
            // The 7 characters already there count towards the 40, so 33 of the 5,000 letters are
            // taken and the start of the text survives.
            EXPECT_EQ(desc->text().size(), 40);
            // The quantity per box selects its text on entering it.
            auto* porCaixa = d->findChild<QLineEdit*>("TXTQTDPCAIXA");
            EXPECT_EQ(porCaixa->text(), "50");
            porCaixa->setFocus();
            // Lets pending events run, so that a selection made after the focus change is in place
            // before it is read.
            QApplication::processEvents();
            EXPECT_EQ(porCaixa->selectedText(), "50");
            qtd->setFocus();
            // The quantity per box keeps its 50, so 100 makes 2 volumes and a single preview is
            // registered.
            QTest::keyClicks(qtd, "100");
            ScriptedInteraction q;
            q.expectModal("ActvEtiqTransp", [&](QDialog* previa) {
                const QString t = testsupport::textoDaPrevia(previa, amb.raiz() + "/longa.pdf");
                // Only the start of the long description is looked for, enough to show that it was
                // kept and printed in capitals.
                EXPECT_TRUE(t.contains("CAMISA AAAA"));
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(d->findChild<QPushButton*>("btnetiquetrans"), Qt::LeftButton);
            q.verifyDone();
            });
        });
        QTest::mouseClick(botao("btnetiqtransp"), Qt::LeftButton);
        r.verifyDone();
    }));
    roteiro.verifyDone();
}

} // namespace
