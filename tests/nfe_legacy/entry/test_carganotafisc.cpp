// A stored note back on the older NF-e window's typing side: a note being
// typed opened again by the double click on its list (header, references,
// recipient, items with their fall-backs, installments and the term payment,
// transport and vehicle, the frames, then saved again as that note).
#include "cenariocarganotafisc.h"

#include "support/outroterminal.h"

using namespace cenarionotafisc;

namespace {

// The note opened again: today's emission date, the header as stored, the
// recipient, the items 1, 2, 3 although read 3, 2, 1, with the fall-backs of
// an empty description, NCM and CST, the declaration, the installments with
// the term payment on screen and in the header row, the carrier's active
// vehicles with the note's one marked; the frames open; the crash copy.
TEST_F(CargaNotaFisc, NotaEmDigitacaoCarregada)
{
    // The header goes in first with the helper's default values. Note 11 below comes from the same
    // helper with just its nature changed, so any other difference between the two rows at the end
    // is the work of the load.
    notaGravada(10);
    // Inserted 3, 2, 1: the server reads them in that order.
    itemGravado(10, "3", "P3", {{"ITEMNFE_QTD", "1"}, {"ITEMNFE_PRODVALUNI", "1"}, {"ITEMNFE_PRODVALTOT", "1"},
                                {"ITEMNFE_CFOP", "5.102"},
                                {"ITEMNFE_CFOPFORA", "6.102"}});
    // This row leaves out description, NCM and CST, which makes it the item that needs the
    // fall-backs. Its 3 x 2 = 6 also counts in the product total checked further down.
    itemGravado(10, "2", "P2", {{"ITEMNFE_QTD", "3"}, {"ITEMNFE_PRODVALUNI", "2"}, {"ITEMNFE_PRODVALTOT", "6"},
                                {"ITEMNFE_CFOP", "5.102"},
                                {"ITEMNFE_CFOPFORA", "6.102"}});
    itemGravado(10, "1", "P1", itemCompleto());
    // The declaration is tied to the note by its code and to item 1 by ITEMNFEDI_ITEM. The load
    // turns the row into tagged text inside a single cell of that item.
    cx().executa("INSERT INTO ITEM_NFE_DI (ITEMNFEDI_EMI, ITEMNFEDI_ITEM, ITEMNFEDI_COD, ITEMNFEDI_ITEMDI, "
                 "ITEMNFEDI_NUMEDI, ITEMNFEDI_DATRDI, ITEMNFEDI_VALADI, ITEMNFEDI_DATDDI) "
                 "VALUES ('1', '1', ?, '1', '2612345678', '2026-02-10', 12.5, '2026-02-12')",
                 {codigo(10)});
    // Two installments are enough to turn the payment into "1-À Prazo". Note 11 gets none and must
    // stay at "0-À Vista".
    duplicataGravada(codigo(10), "10/1", "10/04/2026", 600);
    duplicataGravada(codigo(10), "10/2", "10/05/2026", 399);
    notaGravada(11, {{"NFE_NATUOPER", "OUTRA"}});

    // Message boxes are scripted: each expected one is queued before the click that raises it, and
    // verifyDone then checks that none is left over.
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        edita(roteiro, form, codigo(10));
        roteiro.verifyDone();
        EXPECT_EQ(form.SSTab2->currentIndex(), 0);
        EXPECT_EQ(emitente(), "PADARIA ESTRELA|11.222.333/0001-81|123456");
        // The fields are gathered into one list, so a single comparison covers them: thirteen line
        // edits, nine combos, then three texts. A field added to one of the loops needs its value
        // at the same place in the expected list.
        QStringList cabecalho;
        // A braced list in a range-for needs a single element type, hence the casts of the masked
        // edits to QLineEdit*.
        for (QLineEdit* e : {form.txtSerie, form.txtNumeroNFe, static_cast<QLineEdit*>(form.mskDtEmissao),
                             form.txtNaturezaOperacao, static_cast<QLineEdit*>(form.mskSaidaEntrada),
                             static_cast<QLineEdit*>(form.MSKHORASAIDAENTRADA), form.txtPedidoNfe, form.txtQtd,
                             form.txtEspecie, form.txtMarca, form.txtNumero, form.txtPesoBruto, form.txtPesoLiquido})
            cabecalho << e->text();
        for (QComboBox* c : {form.cmbTipoDucumento, form.cmbFormaPag, form.cmbFormaEmiss, form.cmbFinalidadeEmiss,
                             form.cmbUF, form.CMBCIDADES, form.cmbTipoVenda, form.cmbTipoConsumidor,
                             form.CMBMODALIDADEFRETE})
            cabecalho << c->currentText();
        cabecalho << form.TXTINFOADICIONAL->toPlainText() << form.lblos->text() << form.lblRazaoTransp->text();
        // The third value is the fixed clock's day, 02/03/2026, not the stored emission of
        // 2026-03-01, which survives only in the stamp checked at the end of this lambda. Series
        // and number are padded to three and nine digits.
        EXPECT_EQ(cabecalho, (QStringList {"001", "000000010", "02/03/2026", "VENDA DE ÁGUA", "05/03/2026",
                                           "14:30:15", "PED-9", "3", "CAIXA", "KV", "1 A 3", "12,50", "11,00",
                                           "1-Saida", "1-À Prazo", "1-Emissão normal", "1-NF-e normal", "SP",
                                           "CAMPINAS - 3509502", "2-Internet", "0-Não é consumidor final",
                                           "0 - Por conta do Emitente", "ENTREGAR PELA MANHA", "120", "RAPIDO SUL"}));
        EXPECT_EQ(form.lblRazaoNome->text(), "MERCADO BOM");
        EXPECT_EQ(form.lblNumeroDucumento->text(), CNPJ_CLIENTE);

        // The helper gives item number and product code in grid order, so this fails if the rows
        // stay in the order of the inserts.
        EXPECT_EQ(itens(form), "1:P1 2:P2 3:P3");
        // Cells are fetched by column title, so moving a column does not break the test but
        // renaming one does.
        const QStringList primeiro = {item(form, 1, "DESCRICAO"), item(form, 1, "NCM"), item(form, 1, "VAL.UNIT."),
                                      item(form, 1, "VAL.TOTAL"), item(form, 1, "CFOP DENTRO"),
                                      item(form, 1, "CFOP FORA"), item(form, 1, "CST"),
                                      item(form, 1, "ALIQUOTA APLICAVEL"), item(form, 1, "ALIQ. ICMS"),
                                      item(form, 1, "NOTA DE ENTRADA"), item(form, 1, "SETOR"),
                                      item(form, 1, "MÃO-DE-OBRA R$"), item(form, 1, "TOTAL MÃO-DE-OBRA R$"),
                                      item(form, 1, "CST IPI"), item(form, 1, "CODIGO ANP"),
                                      item(form, 1, "UF COMBUSTIVEL"), item(form, 1, "II BASE CALCULO"),
                                      item(form, 1, "II TOTAL"), item(form, 1, "VAL. APROX. TRIB.")};
        // Both totals are twice their unit value: 2 x 10,50 = 21,00 and, for labour, 2 x 1,50 =
        // 3,00.
        EXPECT_EQ(primeiro, (QStringList {"PARAFUSO 3/8", "73181500", "10,50", "21,00", "5.102", "6.102",
                                          "00 - Tributada integralmente", "1,25", "18,00", "NE5", "MECANICA", "1,50",
                                          "3,00", "50 - Saída tributada", "210203001", "SP", "100,00", "10,00",
                                          "4,57"}));
        // Only the start of the cell is compared, enough to tie the declaration's number to its
        // position 1. The cell's full text is printed on failure.
        EXPECT_TRUE(item(form, 1, "DECLARAÇÃO IMPORTAÇÃO").startsWith("<ITEM>1</ITEM><NUME>2612345678</NUME>"))
            << item(form, 1, "DECLARAÇÃO IMPORTAÇÃO").toStdString();
        // Empty description, NCM and CST: the product's name and NCM, the firm's default CST.
        EXPECT_EQ(item(form, 2, "DESCRICAO") + "|" + item(form, 2, "NCM") + "|" + item(form, 2, "CST"),
                  "PORCA|87654321|102");
        // The ICMS recomputed from the items: 18 % of 21,00.
        EXPECT_EQ(item(form, 1, "VAL. ICMS"), "3,78");
        // The sum of the three item totals: 21,00 + 6,00 + 1,00.
        EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "28,00");

        // The closing "||" is the grid's blank last row, three empty cells joined by bars. The
        // vehicle list below ends in such a row too, with two cells.
        EXPECT_EQ(grade(form.GRIDDUPLICATAS), (QStringList {"10/1|10/04/2026|600,00", "10/2|10/05/2026|399,00", "||"}));
        // The inactive vehicle is not listed; the note's own is marked.
        EXPECT_EQ(ordenada(grade(form.GRIDVEICULOS)), ordenada({"|", "|ABC1234-SP", "X|XYZ9876-RJ"}));
        // The element type is spelled out because frames, buttons and edits have different
        // classes, from which the compiler could not deduce a common one.
        for (QWidget* w : std::initializer_list<QWidget*> {form.frameDadosNota, form.frameProdutos, form.frameValores,
                                                           form.frameDadosAdd, form.frmDadosCli, form.FrameDuplicatas,
                                                           form.btnduplc, form.CMDZERADUPL, form.frmVolumes,
                                                           form.txtQtd, form.CMDAPLICAATODOS})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        // The stamp is the stored emission time to the second, not today's date shown in the mask.
        // Saving relies on it to notice that another workstation changed the note, so the load
        // must not replace it with the current time.
        EXPECT_EQ(form.identidade().carimbo, "2026-03-01 10:00:00");
    }));
    roteiro.verifyDone();
    // The load itself writes the payment back, as nothing was saved here. The second query shows
    // that the update is limited to the loaded note.
    EXPECT_EQ(valor("SELECT NFE_FORMAPAG FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 10"), "1-À Prazo");
    EXPECT_EQ(valor("SELECT NFE_FORMAPAG FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 11"), "0-À Vista");
    // The crash copy mirrors the loaded note, the note in edit with its stamp.
    EXPECT_EQ(valor("SELECT QNFE_ORIGEM FROM QUEDA_NFE WHERE QNFE_TERMINAL = 'caixa-01'"),
              "1|10|1|2026-03-01 10:00:00");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = 'caixa-01'"), "3");
}

// What the load reads of the header and the lists, case by case: the boxes
// and frames, the references in their rows, the fall-backs of empty values.
TEST_F(CargaNotaFisc, CasosDaCarga)
{
    // campos overrides header columns of the stored note, prepara changes the database further and
    // may be empty, and confere checks the loaded form. confere receives the fixture as an
    // argument because its lambdas capture nothing yet use the fixture's grade and item.
    struct Caso {
        const char* nome;
        Campos campos;
        std::function<void()> prepara;
        std::function<void(CargaNotaFisc&, FrmNotaFisc&)> confere;
    };
    // The two key tables differ just in name and column prefix, so "VINC_NFE_" yields
    // VINC_NFE_SERIE, VINC_NFE_NUMERO and so on. Table and prefix are fixed text put into the SQL,
    // while the key is bound. The row always belongs to note 10.
    const auto referencia = [](const char* tabela, const char* prefixo, const QString& chave) {
        cx().executa(QString("INSERT INTO %1 (%2SERIE, %2NUMERO, %2EMITENTE, %2CHAVE) VALUES ('1', '10', '1', ?)")
                         .arg(tabela, prefixo),
                     {chave});
    };
    const Caso casos[] = {
        {"sem frete: transport loaded, frame closed", {{"NFE_MODFRETE", "9 - Sem Frete"}}, {},
         [](CargaNotaFisc& t, FrmNotaFisc& f) {
             EXPECT_EQ(f.txtEspecie->text() + "|" + f.lblRazaoTransp->text(), "CAIXA|RAPIDO SUL");
             // Two active vehicles plus the blank last row: the list is filled even though the
             // frame around it is closed.
             EXPECT_EQ(t.grade(f.GRIDVEICULOS).size(), 3);
             // In Qt, isEnabled is false for a widget disabled by itself or through its parent, so
             // the check holds whichever way the fields were closed.
             for (QWidget* w : std::initializer_list<QWidget*> {f.frmVolumes, f.txtQtd, f.txtEspecie, f.txtMarca,
                                                                f.txtNumero, f.txtPesoBruto, f.txtPesoLiquido})
                 EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
             // The installment frame follows the payment "0-À Vista" of a note without installments.
             EXPECT_FALSE(f.FrameDuplicatas->isEnabled());
             EXPECT_EQ(f.cmbFormaPag->currentText(), "0-À Vista");
         }},
        {"vehicle no longer active: none marked", {{"NFE_placa", "OLD0001"}, {"NFE_uf_placa", "SP"}}, {},
         [](CargaNotaFisc& t, FrmNotaFisc& f) {
             // The same two vehicles as for the default note, but without the X. The stored plate
             // OLD0001 is neither marked nor added as a row of its own.
             EXPECT_EQ(ordenada(t.grade(f.GRIDVEICULOS)), ordenada({"|", "|ABC1234-SP", "|XYZ9876-RJ"}));
             EXPECT_TRUE(f.frmVolumes->isEnabled());
         }},
        {"no exit date: an empty mask", {{"NFE_DTSAIDAENTRADA", "0000-00-00"}}, {},
         [](CargaNotaFisc&, FrmNotaFisc& f) {
             // A zero date counts as no date, and the mask shows its blanks. The exit time is read
             // separately and stays, so one missing half must not clear the other.
             EXPECT_EQ(f.mskSaidaEntrada->text(), "__/__/____");
             EXPECT_EQ(f.MSKHORASAIDAENTRADA->text(), "14:30:15");
             EXPECT_EQ(f.mskDtEmissao->text(), "02/03/2026");
         }},
        {"empty additional text: the firm's", {{"NFE_INFOADD", ""}}, {},
         [](CargaNotaFisc&, FrmNotaFisc& f) { EXPECT_EQ(f.TXTINFOADICIONAL->toPlainText(), "OBRIGADO"); }},
        {"no sale or consumer type: the defaults",
         {{"NFE_TIPO_VENDA", ""}, {"NFE_TIPO_CONSUMIDOR", ""}, {"NFE_PEDIDO", ""}}, {},
         [](CargaNotaFisc&, FrmNotaFisc& f) {
             // Sale and consumer type have defaults, while an empty order number stays empty,
             // which is why the expected text ends in a bar. Neither default equals the helper's
             // stored value, so a load that ignored the empty columns would show.
             EXPECT_EQ(f.cmbTipoVenda->currentText() + "|" + f.cmbTipoConsumidor->currentText() + "|"
                           + f.txtPedidoNfe->text(),
                       "1-Presencial|1-É consumidor Final|");
         }},
        {"firm without a default CST: the product's", {},
         [] { cx().executa("UPDATE EMPRESAS SET EMP_CSTPADRAO = NULL"); },
         [](CargaNotaFisc& t, FrmNotaFisc& f) { EXPECT_EQ(t.item(f, 2, "CST"), "060"); }},
        {"two paper notes, an NF-e and a CT-e key; producer notes", {},
         [&] {
             // Two rows that differ only in their number, to show that they are kept apart and in
             // ascending order.
             for (const char* n : {"123", "124"})
                 cx().executa("INSERT INTO NOTA_FISCAL_NF_VINCULADAS (VINC_NF_SERIE, VINC_NF_NUMERO, "
                              "VINC_NF_EMITENTE, VINC_NF_CODIGO_UF, VINC_NF_AAMM, VINC_NF_CNPJ, VINC_NF_SERIE_NF, "
                              "VINC_NF_NUMERO_NF) VALUES ('1', '10', '1', '35', '2602', '11.444.777/0001-61', '2', ?)",
                              {n});
             referencia("NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "VINC_NFE_", QString(44, '4'));
             referencia("NOTA_FISCAL_CHAVES_CTE_VINCULADAS", "VINC_CTE_", QString(44, '5'));
             cx().executa("INSERT INTO NOTA_FISCAL_NFP_VINCULADAS (VINC_NFP_SERIE, VINC_NFP_NUMERO, "
                          "VINC_NFP_EMITENTE, VINC_NFP_CODIGO_UF, VINC_NFP_AAMM, VINC_NFP_CNPJCPF, VINC_NFP_IE, "
                          "VINC_NFP_SERIE_NFP, VINC_NFP_NUMERO_NFP, VINC_NFP_MODELO) "
                          "VALUES ('1', '10', '1', '31', '2601', '123.456.789-09', 'ISENTO', '3', '77', '04')");
             // Another note's reference is not read.
             referencia("NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "VINC_NFE_", QString(44, '9'));
             // The helper writes note 10 into each row, so the key of nines is inserted there
             // first and then moved to note 11.
             cx().executa("UPDATE NOTA_FISCAL_CHAVES_NFE_VINCULADAS SET VINC_NFE_NUMERO = '11' "
                          "WHERE VINC_NFE_CHAVE LIKE '9%'");
         },
         [](CargaNotaFisc&, FrmNotaFisc&) {
             // The references live in a matrix reached through a function rather than in the form,
             // so this check needs neither of its arguments. Cells are addressed column first,
             // then row, with the rows counted from 1.
             const nfe::entry::MatrizTexto& r = nfe::entry::VET_NOTAS_REFERENCIADAS();
             QStringList linhas;
             // Five rows for four references: the blank fifth proves that note 11's key was not
             // picked up.
             for (int l = 1; l <= 5; ++l) {
                 QStringList c;
                 for (int k = 0; k <= 7; ++k)
                     c << r.celula(k, l);
                 linhas << c.join('|');
             }
             // Stored values are converted on the way: state code 35 becomes SP, series 2 becomes
             // 002 and number 123 becomes 000000123. The model 01 is not among the columns
             // inserted above. A key reference fills just the first two columns.
             EXPECT_EQ(linhas, (QStringList {"Nota Fiscal||SP|2602|11.444.777/0001-61|01|002|000000123",
                                             "Nota Fiscal||SP|2602|11.444.777/0001-61|01|002|000000124",
                                             "NF-e|" + QString(44, '4') + "||||||", "CT-e|" + QString(44, '5') + "||||||",
                                             "|||||||"}));
             // Producer notes have a matrix of their own with a different column order: here the
             // number comes before the series, the reverse of the paper notes. State code 31
             // becomes MG, 77 becomes 000000077 and 3 becomes 003.
             const nfe::entry::MatrizTexto& p = nfe::entry::VET_NOTAS_PRODUTOR();
             QStringList c;
             for (int k = 0; k <= 6; ++k)
                 c << p.celula(k, 1);
             EXPECT_EQ(c.join('|'), "MG|2601|123.456.789-09|ISENTO|04|000000077|003");
             EXPECT_EQ(p.celula(0, 2), "");
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cases share one database, so headers, items and references left by the previous case
        // are removed before the note is stored again under the same number.
        for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "NOTA_FISCAL_NF_VINCULADAS",
                              "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS",
                              "NOTA_FISCAL_NFP_VINCULADAS"})
            cx().executa(QString("DELETE FROM ") + t);
        // Undoes the case that sets the default CST to Null; otherwise the result of later cases
        // would depend on their order.
        cx().executa("UPDATE EMPRESAS SET EMP_CSTPADRAO = '102 - Tributada sem permissão de crédito'");
        notaGravada(10, caso.campos);
        itemGravado(10, "1", "P1", itemCompleto());
        // The second item has no CST of its own, which gives the CST case a row to look at.
        itemGravado(10, "2", "P3", {{"ITEMNFE_CFOP", "5.102"}, {"ITEMNFE_CFOPFORA", "6.102"}});
        // This has to follow the inserts and come before the window opens, so that its changes
        // meet the stored note and are seen by the load.
        if (caso.prepara)
            caso.prepara();
        ScriptedInteraction roteiro;
        // A failed ASSERT leaves the whole test, so the remaining cases do not run, whereas a
        // failed EXPECT inside a check lets the loop go on.
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            edita(roteiro, form, codigo(10));
            roteiro.verifyDone();
            caso.confere(*this, form);
        }));
        roteiro.verifyDone();
    }
}

// No: nothing is loaded, the frames are opened all the same; an empty list
// asks nothing and opens them too.
TEST_F(CargaNotaFisc, NaoAbreOsQuadros)
{
    notaGravada(10);
    const auto quadros = [](FrmNotaFisc& f) {
        return std::vector<QWidget*> {f.frameDadosNota, f.frameProdutos, f.frameValores, f.frameDadosAdd,
                                      f.frmDadosCli};
    };
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(1);
        // The number offered for a new note is kept, to show afterwards that answering No did not
        // put the stored note's number in its place.
        const QString proposta = numeracao();
        // The frames are closed by hand first; otherwise finding them open afterwards would prove
        // nothing about the double click.
        for (QWidget* w : quadros(form))
            w->setEnabled(false);
        // The first button is the answer given, here No.
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::No, Button::No);
        duploClique(form.GRIDNOTAMANUTENCAO, 1);
        roteiro.verifyDone();
        for (QWidget* w : quadros(form))
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(numeracao(), proposta);
        EXPECT_FALSE(form.identidade().gravada);
        EXPECT_EQ(form.SSTab2->currentIndex(), 1);
    }));
    roteiro.verifyDone();

    cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
    cx().executa("DELETE FROM EMPRESAS");
    ScriptedInteraction vazio;
    // Without a firm the window complains while opening, so this box is queued before abre and not
    // inside the lambda.
    vazio.expect(Icon::Critical, "Operação não pode prosseguir!", "Nenhuma empresa cadastrada, Verifique", Button::Ok);
    ASSERT_TRUE(abre(vazio, [&](FrmNotaFisc& form) {
        aba(1);
        // With no firm the frames start out closed, so they need not be disabled by hand as in the
        // first part.
        ASSERT_FALSE(form.frameDadosNota->isEnabled());
        // No question is queued for this double click, as the list holds no note to ask about.
        duploClique(form.GRIDNOTAMANUTENCAO, 1, 0);
        for (QWidget* w : quadros(form))
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }));
    vazio.verifyDone();
}

// More than 100 references of a kind: the first 100 and the message; the
// save keeps those 100.
TEST_F(CargaNotaFisc, MaisDeCemReferencias)
{
    notaGravada(10);
    itemGravado(10, "1", "P1", itemCompleto());
    QList<QVariantList> linhas;
    // Each number is padded with zeros to 44 digits, giving 150 different keys of the length of a
    // real one, 50 more than are kept.
    for (int i = 1; i <= 150; ++i)
        linhas << QVariantList {"1", "10", "1", QString("%1").arg(i, 44, 10, QChar('0'))};
    for (const QVariantList& l : linhas)
        cx().executa("INSERT INTO NOTA_FISCAL_CHAVES_NFE_VINCULADAS (VINC_NFE_SERIE, VINC_NFE_NUMERO, "
                     "VINC_NFE_EMITENTE, VINC_NFE_CHAVE) VALUES (?, ?, ?, ?)",
                     l);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        // The extra step lets edita queue a box raised by the load itself, besides its usual
        // question. It has to be scripted before the double click, since the box appears during
        // it.
        edita(roteiro, form, codigo(10), [&] { roteiro.expect(Icon::Warning, "ATENÇÃO", CORTADAS, Button::Ok); });
        roteiro.verifyDone();
        const nfe::entry::MatrizTexto& r = nfe::entry::VET_NOTAS_REFERENCIADAS();
        // Rows count from 1, so row 100 is the last one filled. Row 101 must still be readable and
        // give empty text.
        EXPECT_EQ(r.celula(0, 100), "NF-e");
        EXPECT_EQ(r.celula(0, 101), "");
        salva(roteiro, form);
    }));
    roteiro.verifyDone();
    // The 150 stored rows are replaced by the 100 held in memory, so saving a note cut on load
    // drops the other 50 from the database.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_CHAVES_NFE_VINCULADAS"), "100");
}

// The loaded note saved: that note's row is updated (one header, a later
// stamp, the items again); loaded again and changed by another workstation
// meanwhile, its save is refused and nothing of it written.
TEST_F(CargaNotaFisc, SalvaANotaCarregada)
{
    notaGravada(10);
    itemGravado(10, "1", "P1", itemCompleto());
    // A declaration is stored so that the save can be seen to carry it through the reload and
    // write it again with its item.
    cx().executa("INSERT INTO ITEM_NFE_DI (ITEMNFEDI_EMI, ITEMNFEDI_ITEM, ITEMNFEDI_COD, ITEMNFEDI_ITEMDI, "
                 "ITEMNFEDI_NUMEDI, ITEMNFEDI_DATRDI, ITEMNFEDI_VALADI, ITEMNFEDI_DATDDI) "
                 "VALUES ('1', '1', ?, '1', '2612345678', '2026-02-10', 12.5, '2026-02-12')",
                 {codigo(10)});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        edita(roteiro, form, codigo(10));
        roteiro.verifyDone();
        digitaESai(form.txtNaturezaOperacao, "REMESSA");
        // The clock moves on one minute so that the new stamp can be told from the time of
        // loading: 09:30:00 becomes the 09:31:00 expected below.
        platform::fixaAgora(AGORA.addSecs(60));
        salva(roteiro, form);
    }));
    roteiro.verifyDone();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA"), "1");
    // The table holds series and number without padding, 1 and 10, although the form shows 001 and
    // 000000010. The order number and the related 120 must survive a save that changed only the
    // nature.
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', NFE_SERIE, NFE_NUMERO, NFE_NATUOPER, NFE_STATUS, NFE_PEDIDO, "
                    "NFE_OSRELACIONADA, DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s')) FROM NOTA_FISCAL_ELETRONICA"),
              "1|10|REMESSA|N|PED-9|120|2026-03-02 09:31:00");
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_DESCRICAO, ITEMNFE_CFOP) FROM ITEM_NFE"),
              "1|P1|PARAFUSO 3/8|5.102");
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', ITEMNFEDI_NUMEDI, ITEMNFEDI_DATRDI) FROM ITEM_NFE_DI"),
              "2612345678|2026-02-10");

    ScriptedInteraction outra;
    ASSERT_TRUE(abre(outra, [&](FrmNotaFisc& form) {
        // This second load takes the stamp 09:31:00 written by the save above, which is the value
        // the other workstation is about to change.
        edita(outra, form, codigo(10));
        outra.verifyDone();
        // Another workstation saves the note after this window loaded it.
        {
            const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
            // A connection under its own name stands in for the other workstation. It is opened,
            // used and closed inside this block, before the form tries to save.
            core::Conexao segunda(QStringLiteral("SEGUNDA_ESTACAO"));
            QString erro;
            ASSERT_TRUE(segunda.abre(core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host,
                                                         testsupport::BancoDeTeste::instancia().nome(), s.usuario,
                                                         s.senha, s.porta}),
                                     &erro))
                << erro.toStdString();
            // No WHERE is needed with one note in the table. The changed time, 09:45:00 against
            // the loaded 09:31:00, marks the conflict; the changed nature shows later whose text
            // was kept.
            segunda.executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_NATUOPER = 'DA OUTRA', "
                            "NFE_DTEMISS = '2026-03-02 09:45:00'");
            segunda.fecha();
        }
        digitaESai(form.txtNaturezaOperacao, "DESTA");
        outra.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        // The refusal comes after the user has confirmed, so the stamp is compared during the save
        // and not when the button is pressed.
        outra.expect(Icon::Warning, "Atenção", "Essa nota foi alterada em outra estação, carregue-a novamente.",
                     Button::Ok);
        clica(form.cmdConfirmar);
        outra.verifyDone();
    }));
    outra.verifyDone();
    // Nature and time are both the other workstation's, so the refused save left the header as it
    // was. The item count below would reveal rows added or removed before the refusal.
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', NFE_NATUOPER, DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s')) "
                    "FROM NOTA_FISCAL_ELETRONICA"),
              "DA OUTRA|2026-03-02 09:45:00");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ITEM_NFE"), "1");
}

// The empty last row, a note deleted meanwhile and a note of Null columns: no
// message, the form cleared (or the note as far as it goes), nothing written.
TEST_F(CargaNotaFisc, EntradasRuins)
{
    notaGravada(10);
    itemGravado(10, "1", "P1", itemCompleto());
    notaGravada(12);
    const ColunasComNulo cabecalhos("NOTA_FISCAL_ELETRONICA"), itensNulos("ITEM_NFE");
    // Note 13 gets only its key columns and status, and its item only its key, leaving the other
    // columns to be Null.
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS) "
                 "VALUES ('1', 1, 13, 'N')");
    cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_COD, ITEMNFE_ITEM) VALUES ('1', ?, '1')", {codigo(13)});
    // The snapshot is taken once the bad rows exist and before the window opens, so it can be
    // compared with the final state.
    const QStringList antes = tudoGravado();
    const auto vazia = [this](FrmNotaFisc& form) {
        // Two rows mean the title row and the blank one, so no item is left. The lone "/" below is
        // what remains of series and number when both are empty.
        EXPECT_EQ(form.griditens->Rows(), 2);
        EXPECT_EQ(numeracao(), "/");
        EXPECT_EQ(form.lblRazaoNome->text(), "");
        EXPECT_FALSE(form.identidade().gravada);
        EXPECT_EQ(form.SSTab2->currentIndex(), 0);
        EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "0,00");
        EXPECT_TRUE(form.frameProdutos->isEnabled());
    };
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        // The empty last row.
        edita(roteiro, form, codigo(10));
        roteiro.verifyDone();
        // Note 10 is still on the form at this point, so the empty values checked next come from
        // clearing it, not from a fresh window.
        aba(1);
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::Yes, Button::No);
        // Rows are counted from 0 with the titles, so Rows() - 1 is the blank last row. The
        // question is asked even there.
        duploClique(form.GRIDNOTAMANUTENCAO, form.GRIDNOTAMANUTENCAO->Rows() - 1);
        roteiro.verifyDone();
        vazia(form);

        // Deleted by another workstation after the list was made.
        aba(1);
        // The row is looked up before the delete because the list is not refreshed: it still
        // offers note 12, and the load has to cope with finding no header.
        const int linha = linhaDoCodigo(form.GRIDNOTAMANUTENCAO, codigo(12));
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 12");
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::Yes, Button::No);
        duploClique(form.GRIDNOTAMANUTENCAO, linha);
        roteiro.verifyDone();
        vazia(form);

        // Every column Null: the item has no product, so no taxation either.
        edita(roteiro, form, codigo(13), [&] {
            // The message does not stop the load: the item still gets its row and the header
            // fields after it are filled, as the checks below show.
            roteiro.expect(Icon::Critical, "Atenção", "Produto não tem dados de tributação cadastrados, verifique.",
                           Button::Ok);
        });
        roteiro.verifyDone();
        EXPECT_EQ(numeracao(), "001/000000013");
        // Item number 1 followed by an empty product code.
        EXPECT_EQ(itens(form), "1:");
        // Null amounts are shown as 0,00, and a Null CST takes the firm's default just as an empty
        // one does.
        EXPECT_EQ(item(form, 1, "VAL.UNIT.") + "|" + item(form, 1, "MÃO-DE-OBRA R$") + "|"
                      + item(form, 1, "VAL. APROX. TRIB.") + "|" + item(form, 1, "CST"),
                  "0,00|0,00|0,00|102");
        // Here the time is Null as well, so both masks are blank, unlike the zero date case, which
        // keeps its time.
        EXPECT_EQ(form.mskSaidaEntrada->text() + "|" + form.MSKHORASAIDAENTRADA->text(), "__/__/____|__:__:__");
        EXPECT_EQ(form.cmbTipoVenda->currentText(), "1-Presencial");
        EXPECT_EQ(form.TXTINFOADICIONAL->toPlainText(), "OBRIGADO");
    }));
    roteiro.verifyDone();
    QStringList depois = antes;
    // The test itself deleted note 12, so that header row is taken out of the snapshot. Any other
    // difference means that loading a bad entry wrote something.
    depois.removeIf([](const QString& l) { return l.startsWith("NOTA_FISCAL_ELETRONICA:1|12|"); });
    EXPECT_EQ(tudoGravado(), depois);
}

} // namespace
