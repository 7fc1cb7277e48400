// The import declarations of an item of the older NF-e window: the tagged
// text, its reader and writer, the text rebuilt from the tables, and the
// dialog that edits it.
#include "cenarionotafisc.h"

#include "nfe_legacy/entry/declaracoesnotafisc.h"
#include "nfe_legacy/entry/frmdeclaracaoimportacao.h"

#include "core/conversoes.h"
#include "widgets/modgrade.h"

using namespace cenarionotafisc;
using nfe_legacy::entry::frmDeclaracaoImportacao;
namespace di = nfe_legacy::entry;

namespace {

// Makes one addition record with the five tags in the order that LeAdicoesDI returns them. The
// manufacturer follows from the item, so adicao("2", "7", "1,5") holds NUME 7, FABR "FAB 2", DESC
// "1,5" and the fixed DRAW 123.
QString adicao(const QString& item, const QString& numero = "1", const QString& desconto = "0,00")
{
    return "<ITEM>" + item + "</ITEM><NUME>" + numero + "</NUME><FABR>FAB " + item + "</FABR><DESC>" + desconto
        + "</DESC><DRAW>123</DRAW>";
}

// Makes one declaration record: twelve simple tags and then ADIC, which holds the addition records
// as nested text. The additions repeat ITEM and NUME, so the declaration's own pair has to stand
// before them, because the tag rule takes the first match. The number follows from the item: item
// 2 gets DI2.
QString declaracao(const QString& item, const QString& adicoes, const QString& via = "1-Marítima",
                   const QString& vala = "10,50")
{
    return "<ITEM>" + item + "</ITEM><NUME>DI" + item + "</NUME><DATR>01/02/2026</DATR><EXPO>EXP</EXPO><VIAT>" + via
        + "</VIAT><VALA>" + vala + "</VALA><TIPO>1 - Por conta própria</TIPO><UFDE>SP</UFDE><LODE>SANTOS</LODE>"
          "<DATD>03/02/2026</DATD><UFAD></UFAD><CNPJ>__.___.___/____-__</CNPJ><ADIC>"
        + adicoes + "</ADIC>";
}

// The rows the item save writes from a text (the save's writing is another
// part of the window; here only as the tables' fixture).
void gravaTexto(const QString& texto, const QString& item = "1")
{
    // An amount that cannot be read is stored as a default Decimal instead of stopping the insert.
    // That is why a declaration with an empty VALA comes back from the tables as "0,00".
    const auto sql = [](const QString& t) { return core::Decimal::le(t).value_or(core::Decimal()).paraSql(3); };
    // The indexes follow the tag order of declaracao: d[0] is ITEM, d[5] is VALA, d[11] is CNPJ
    // and d[12] is the raw text inside ADIC. A tag added in the middle would shift all the later
    // ones.
    for (const QStringList& d : di::LeDeclaracoesDI(texto)) {
        // Dates go in as yyyy-MM-dd, so 01/02/2026 is stored as 2026-02-01. One that cannot be
        // read is bound as a null value.
        const auto data = [](const QString& t) {
            const auto d = core::LeData(t);
            return d ? QVariant(d->toString("yyyy-MM-dd")) : QVariant();
        };
        // The fixed code 001000000042 is series 1 in three digits followed by number 42 in nine.
        // The tests ask for the same note with the arguments 1 and 42, so the two must change
        // together.
        cx().executa("INSERT INTO ITEM_NFE_DI (ITEMNFEDI_EMI, ITEMNFEDI_ITEM, ITEMNFEDI_COD, ITEMNFEDI_ITEMDI, "
                     "ITEMNFEDI_NUMEDI, ITEMNFEDI_DATRDI, ITEMNFEDI_EXPODI, ITEMNFEDI_VIATDI, ITEMNFEDI_VALADI, "
                     "ITEMNFEDI_TIPODI, ITEMNFEDI_UFDEDI, ITEMNFEDI_LODEDI, ITEMNFEDI_DATDDI, ITEMNFEDI_UFADDI, "
                     "ITEMNFEDI_CNPJDI) VALUES ('1', ?, '001000000042', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {item, d[0], d[1], data(d[2]), d[3], d[4], sql(d[5]), d[6], d[7], d[8],
                      data(d[9]), d[10], d[11]});
        // The nested text is read by its own reader, and each addition row carries d[0], the item
        // of its declaration. That column is what ties an addition to its declaration, next to the
        // issuer, item and note code.
        for (const QStringList& a : di::LeAdicoesDI(d[12]))
            cx().executa("INSERT INTO ITEM_NFE_DI_AD (ITEMNFEDIAD_EMI, ITEMNFEDIAD_ITEM, ITEMNFEDIAD_COD, "
                         "ITEMNFEDIAD_ITEMDI, ITEMNFEDIAD_ITEMAD, ITEMNFEDIAD_NUMEAD, ITEMNFEDIAD_FABRAD, "
                         "ITEMNFEDIAD_DESCAD, ITEMNFEDIAD_DRAWAD) VALUES ('1', ?, '001000000042', ?, ?, ?, ?, ?, ?)",
                         {item, d[0], a[0], a[1], a[2], sql(a[3]), a[4]});
    }
}

// Adds two empty import tables to the scenario of the window, since the tests below compare row
// counts and whole rebuilt texts.
struct DeclaracoesNotaFisc : NotaFisc {
    DeclaracoesNotaFisc()
    {
        cx().executa("DELETE FROM ITEM_NFE_DI");
        cx().executa("DELETE FROM ITEM_NFE_DI_AD");
    }
};

// The tag rule.
TEST(TagsDeclaracaoNotaFisc, RegraDaTag)
{
    struct Caso {
        const char* texto;
        const char* valor;
    };
    // The cases fix what counts as a match: the first complete pair wins, a closing tag that
    // stands before the opening one is skipped, a half pair gives an empty text, and the tag name
    // is case sensitive.
    const Caso casos[] = {
        {"<NUME>12</NUME>", "12"},        {"x<NUME>1</NUME><NUME>2</NUME>", "1"}, {"<NUME></NUME>", ""},
        {"<NUME>12", ""},                 {"12</NUME>", ""},                      {"</NUME><NUME>7</NUME>", "7"},
        {"<nume>1</nume>", ""},           {"", ""},
    };
    // The input is printed on failure, as the loop alone would not tell which case broke.
    for (const Caso& c : casos)
        EXPECT_EQ(di::LeTagDI(QString::fromUtf8(c.texto), u"NUME"), QString::fromUtf8(c.valor)) << c.texto;
}

// Records: the limit of 101, a record without its closing tag ends the reading, broken texts end.
TEST(TagsDeclaracaoNotaFisc, LeituraDosRegistros)
{
    QString muitas;
    // One record more than the reader takes, so the cut shows: 102 go in, 101 come out and the
    // last one read is number 101.
    for (int i = 1; i <= 102; ++i)
        muitas += adicao(QString::number(i));
    const auto lidas = di::LeAdicoesDI(muitas);
    // ASSERT rather than EXPECT, because last() and the index below need a filled list.
    ASSERT_EQ(lidas.size(), 101);
    EXPECT_EQ(lidas.last().first(), "101");
    EXPECT_EQ(lidas[1], (QStringList {"2", "1", "FAB 2", "0,00", "123"}));

    // The second record lacks its closing tag: read by the tag rule, the last one.
    const QString cortado = adicao("1") + "<ITEM>2</ITEM><NUME>5</NUME><FABR>F";
    const auto c = di::LeAdicoesDI(cortado);
    ASSERT_EQ(c.size(), 2);
    // ITEM and NUME are complete and keep their values. FABR is opened but not closed, and DESC
    // and DRAW are absent, so all three read as empty while the list still has five entries.
    EXPECT_EQ(c[1], (QStringList {"2", "5", "", "", ""}));
    // Junk without a record, and a 5 MB text of one unclosed tag, end at once.
    EXPECT_TRUE(di::LeDeclaracoesDI(u"lixo sem registro").isEmpty());
    const QString grande = "<ITEM>" + QString(5 * 1024 * 1024, 'x');
    // The opening ITEM tag is enough to count as a record, but with no closing tag its value is
    // empty, like the other fields. The size of the text is there to expose a reader that would
    // scan it again and again.
    const auto g = di::LeDeclaracoesDI(grande);
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g[0].join(""), "");
    // Written back byte for byte.
    const QString texto = declaracao("1", adicao("1") + adicao("2")) + declaracao("2", "", "7-Rodoviária", "");
    // The writer puts the fields back in the order given by the tag list. The second record has an
    // empty VALA and an empty ADIC, so the comparison also shows that empty tags are written and
    // not left out.
    EXPECT_EQ(di::EscreveRegistrosDI(di::LeDeclaracoesDI(texto), di::TagsDeclaracaoDI()), texto);
}

// The text rebuilt from the tables, on the test server.
TEST_F(DeclaracoesNotaFisc, TextoDasTabelas)
{
    // Rebuilds the text of one item of the note that gravaTexto fills: issuer 1, series 1, number
    // 42.
    const auto monta = [](const QString& item = "1") { return di::MontaTextoDIItem(cx(), "1", 1, 42, item); };
    // Gives the number of addition rows and the declaration each belongs to. The "+ 0" makes MySQL
    // sort the addition item as a number. IFNULL is needed because GROUP_CONCAT over no rows is
    // NULL, which would turn the whole CONCAT into NULL.
    const auto linhas = [] {
        return valor("SELECT CONCAT(COUNT(*), '/', IFNULL(GROUP_CONCAT(ITEMNFEDIAD_ITEMDI ORDER BY ITEMNFEDIAD_ITEMDI, "
                     "ITEMNFEDIAD_ITEMAD + 0), '')) FROM ITEM_NFE_DI_AD");
    };
    // No declarations.
    EXPECT_EQ(monta(), "");
    // Two declarations of 3 and 1 additions (one by road with no AFRMM, one with none).
    const QString texto = declaracao("1", adicao("1") + adicao("2", "7", "1,5") + adicao("3"))
        + declaracao("2", adicao("1"), "7-Rodoviária", "");
    gravaTexto(texto);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ITEM_NFE_DI"), "2");
    // Four rows in total, three under declaration 1 and one under declaration 2.
    EXPECT_EQ(linhas(), "4/1,1,1,2");
    // Differs from the stored text only in the amounts: the discount "1,5" comes back as "1,50"
    // and the empty AFRMM of the road declaration as "0,00".
    const QString esperado = declaracao("1", adicao("1") + adicao("2", "7", "1,50") + adicao("3"))
        + declaracao("2", adicao("1"), "7-Rodoviária", "0,00");
    EXPECT_EQ(monta(), esperado);
    // Parsed again: the same rows, amounts with 2 decimals.
    EXPECT_EQ(di::LeDeclaracoesDI(monta()), di::LeDeclaracoesDI(esperado));
    // A declaration without additions; another item untouched.
    gravaTexto(declaracao("1", ""), "2");
    // The ADIC tag must still be there, but empty. The rows of item 1 are in the same tables, so
    // this also shows that the item filters the result.
    EXPECT_EQ(monta("2"), declaracao("1", ""));
    // Additions 1 to 10 come back in text order, "10" before "2"; declarations likewise.
    cx().executa("DELETE FROM ITEM_NFE_DI");
    cx().executa("DELETE FROM ITEM_NFE_DI_AD");
    QString dez;
    for (int i = 1; i <= 10; ++i)
        dez += adicao(QString::number(i));
    QString decls;
    // Stored in the order 2, 10, 1, which is neither the numeric nor the text order, so that the
    // order read back can only come from the sorting. Only declaration 1 gets the ten additions.
    for (int i : {2, 10, 1})
        decls += declaracao(QString::number(i), i == 1 ? dez : "");
    gravaTexto(decls);
    QStringList ordem;
    for (const QStringList& d : di::LeDeclaracoesDI(monta()))
        ordem << d[0];
    // The items are compared as text, where "10" stands between "1" and "2". A change to numeric
    // sorting would give 1,2,10 and fail here.
    EXPECT_EQ(ordem.join(','), "1,10,2");
    QStringList adicoes;
    // The last two arguments are the item of the note and the item of the declaration.
    for (const QStringList& a : di::LeAdicoesDI(di::MontaTextoAdicoesDI(cx(), "1", 1, 42, "1", "1")))
        adicoes << a[0];
    EXPECT_EQ(adicoes.join(','), "1,10,2,3,4,5,6,7,8,9");
    // Quotes and accents pass as bound values.
    cx().executa("DELETE FROM ITEM_NFE_DI");
    // The additions table is not emptied this time. The two tags read below stand before ADIC, so
    // additions left from the step above cannot change them. DI1 occurs once in the text, in NUME,
    // so the replacement touches nothing else.
    gravaTexto(declaracao("1", "").replace("DI1", "D'I \"1\"").replace("SANTOS", "SÃO JOSÉ"));
    EXPECT_EQ(di::LeTagDI(monta(), u"NUME"), "D'I \"1\"");
    EXPECT_EQ(di::LeTagDI(monta(), u"LODE"), "SÃO JOSÉ");
}

// ---------------------------------------------------------------- the dialog

struct DialogoDI : testing::Test {
    // As a member it is built before the constructor body runs, so the temporary environment is
    // already in place when LigaPrograma is called.
    testsupport::AmbienteTemporario amb;
    frmDeclaracaoImportacao* f = nullptr;
    DialogoDI() { programa::LigaPrograma(); }

    // The dialog by its registered name, modally, on a text; acoes work it; the text it returns.
    QString abre(ScriptedInteraction& roteiro, const QString& texto, const std::function<void(frmDeclaracaoImportacao&)>& acoes)
    {
        // The pointer keeps the dialog alive after it closes, which is needed because the
        // resulting text is read from the dialog itself.
        std::unique_ptr<QDialog> d(core::criaFormulario("frmDeclaracaoImportacao", "Declaração de Importação"));
        auto* dlg = dynamic_cast<frmDeclaracaoImportacao*>(d.get());
        EXPECT_NE(dlg, nullptr);
        // The function returns a value, so ASSERT cannot be used in it. The explicit return keeps
        // a failed cast from being dereferenced.
        if (!dlg)
            return {};
        // The same member carries the text in and out: it is set before the dialog opens and read
        // again after it has closed.
        dlg->TEXTO_DI_CARREGAR = texto;
        // The handler must be registered before runModal, as it runs while the dialog is open.
        // Capturing by reference works because runModal returns only after the handler is done
        // with acoes.
        roteiro.expectModal("frmDeclaracaoImportacao", [&](QDialog* q) {
            return testsupport::trabalhaNoFormulario<frmDeclaracaoImportacao>(q, [&](frmDeclaracaoImportacao& form) {
                f = &form;
                acoes(form);
                // The actions may have closed the dialog themselves. If not, it is closed by its
                // own exit button, so the text is returned the way the operator would get it.
                if (form.isVisible())
                    QTest::mouseClick(form.CMDSAIR, Qt::LeftButton);
            });
        });
        platform::interaction().runModal(dlg);
        f = nullptr;
        return dlg->TEXTO_DI_CARREGAR;
    }
    // Types into a box as the operator would, replacing what it held. The final Tab matters as
    // much as the text: clearing an unknown state, enabling the AFRMM box and checking the CNPJ
    // happen on leaving a box.
    void digita(QWidget* campo, const QString& t)
    {
        campo->setFocus();
        if (auto* l = qobject_cast<QLineEdit*>(campo))
            l->selectAll();
        // Accented letters cannot be typed as keys: a combo gets its text as typed.
        if (auto* c = qobject_cast<QComboBox*>(campo))
            c->setEditText(t);
        else
            QTest::keyClicks(campo, t);
        QTest::keyClick(campo, Qt::Key_Tab);
    }
    void clica(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // A whole declaration typed, by road unless said.
    void poeDeclaracao(frmDeclaracaoImportacao& form, const QString& numero, const QString& via = "7-Rodoviária")
    {
        form.cmbTipoImp->setCurrentIndex(0);
        digita(form.txtDi, numero);
        digita(form.mskDataRegistro, "01022026");
        digita(form.txtCodExport, "EXP");
        digita(form.cmbViaTransp, via);
        digita(form.cmbUFdesembaraco, "SP");
        digita(form.txtLocal, "SANTOS");
        digita(form.mskDataDesembaraco, "03022026");
    }
    // The message is scripted before the click because it appears while the click is being
    // handled. Only for declarations that should be accepted, since a refusal shows another
    // message.
    void inclui(ScriptedInteraction& roteiro, frmDeclaracaoImportacao& form)
    {
        roteiro.expect(Icon::Information, "Atenção", "Declaração e importação adicionada com sucesso.", Button::Ok);
        clica(form.cmdIncluirDI);
    }
    // Lists the declarations as "item:number". Row 0 is the header and the last row is the blank
    // one, so the loop leaves out both, and an empty grid of two rows gives an empty text.
    QString numeros(frmDeclaracaoImportacao& form)
    {
        QStringList l;
        for (int i = 1; i < form.GRIDDI->Rows() - 1; ++i)
            l << core::CelulaPorTitulo(form.GRIDDI, i, "Item") + ":" + core::CelulaPorTitulo(form.GRIDDI, i, "Número");
        return l.join(' ');
    }
    void duploClique(core::Grade* g, int linha)
    {
        const QModelIndex i = g->model()->index(linha - 1, 1);
        g->scrollTo(i);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
};

TEST_F(DialogoDI, VazioEPrimeiraDeclaracao)
{
    ScriptedInteraction roteiro;
    // Empty text: empty lists; closing returns "".
    EXPECT_EQ(abre(roteiro, "", [&](frmDeclaracaoImportacao& form) {
                  EXPECT_EQ(form.windowTitle(), "Declaração de Importação");
                  // Two rows mean no data: the header and the blank row.
                  EXPECT_EQ(form.GRIDDI->Rows(), 2);
                  EXPECT_EQ(form.grid->Rows(), 2);
                  EXPECT_EQ(form.cmbTipoImp->currentText(), "1 - Por conta própria");
                  EXPECT_FALSE(form.txtValAFRMM->isEnabled());
              }),
              "");
    roteiro.verifyDone();
    // A road declaration with two additions; the AFRMM box only for way 1.
    const QString texto = abre(roteiro, "", [&](frmDeclaracaoImportacao& form) {
        // A typed tag would be read as part of the record later on. With the angle brackets
        // dropped, "DI</NUME><1>" becomes the harmless text "DI/NUME1".
        poeDeclaracao(form, "DI</NUME><1>");
        EXPECT_EQ(form.txtDi->text(), "DI/NUME1") << "'<' and '>' dropped";
        EXPECT_FALSE(form.txtValAFRMM->isEnabled());
        // Switches to way 1 and back, so both directions of the enabling are tested.
        digita(form.cmbViaTransp, "1-Marítima");
        EXPECT_TRUE(form.txtValAFRMM->isEnabled());
        digita(form.cmbViaTransp, "7-Rodoviária");
        EXPECT_FALSE(form.txtValAFRMM->isEnabled());
        digita(form.txtNumeroAdicao, "1a2");
        EXPECT_EQ(form.txtNumeroAdicao->text(), "12");
        digita(form.txtCodFabricante, "FAB");
        // A discount without digits is not refused; it becomes "0,00" on leaving the box.
        digita(form.txtValDesconto, "abc");
        EXPECT_EQ(form.txtValDesconto->text(), "0,00");
        clica(form.cmdIncluir);
        EXPECT_EQ(QApplication::focusWidget(), form.txtNumeroAdicao);
        digita(form.txtNumeroAdicao, "3");
        digita(form.txtCodFabricante, "FAB2");
        digita(form.txtValDesconto, "2,5");
        clica(form.cmdIncluir);
        // "Incluir" of empty additions moves the focus to the declarations' "Incluir".
        clica(form.cmdIncluir);
        EXPECT_EQ(QApplication::focusWidget(), form.cmdIncluirDI);
        // The header, two additions and the blank row: the third click on "Incluir" added nothing.
        EXPECT_EQ(form.grid->Rows(), 4);
        inclui(roteiro, form);
        EXPECT_EQ(QApplication::focusWidget(), form.txtDi);
        // Storing the declaration takes its additions along, leaving the grid empty for the next
        // one.
        EXPECT_EQ(form.grid->Rows(), 2);
    });
    roteiro.verifyDone();
    // The addition items 1 and 2 come from their order in the grid, while NUME keeps the typed 12
    // and 3. VALA is empty because the way is by road, the untouched CNPJ is written as its blank
    // mask, and "2,5" has become "2,50".
    EXPECT_EQ(texto, "<ITEM>1</ITEM><NUME>DI/NUME1</NUME><DATR>01/02/2026</DATR><EXPO>EXP</EXPO><VIAT>7-Rodoviária"
                     "</VIAT><VALA></VALA><TIPO>1 - Por conta própria</TIPO><UFDE>SP</UFDE><LODE>SANTOS</LODE><DATD>"
                     "03/02/2026</DATD><UFAD></UFAD><CNPJ>__.___.___/____-__</CNPJ><ADIC><ITEM>1</ITEM><NUME>12</NUME>"
                     "<FABR>FAB</FABR><DESC>0,00</DESC><DRAW></DRAW><ITEM>2</ITEM><NUME>3</NUME><FABR>FAB2</FABR>"
                     "<DESC>2,50</DESC><DRAW></DRAW></ADIC>");
}

// The checks of a declaration in their order: the first one failed only.
TEST_F(DialogoDI, ConferenciasEmOrdem)
{
    ScriptedInteraction roteiro;
    abre(roteiro, "", [&](frmDeclaracaoImportacao& form) {
        // One way to break a good declaration, with the message it must cause and the box that
        // must then hold the focus.
        struct Caso {
            const char* nome;
            std::function<void()> estraga;
            QString mensagem;
            QWidget* campo;
        };
        // The first two cases break two fields at once and expect only the message of the earlier
        // check, which proves the order. Most boxes are set directly so that nothing done on
        // leaving repairs them. 31/02/2026 does not exist, so it counts as a date not filled in.
        const Caso casos[] = {
            {"numero_e_data", [&] { form.txtDi->setText("  "); form.mskDataRegistro->setText(""); },
             "Número não preenchido, verifique.", form.txtDi},
            {"data_e_exportador", [&] { form.mskDataRegistro->setText("31/02/2026"); form.txtCodExport->clear(); },
             "Data do registro não preenchida, verifique.", form.mskDataRegistro},
            {"exportador", [&] { form.txtCodExport->clear(); }, "Código do exportador não preenchido, verifique.",
             form.txtCodExport},
            {"via", [&] { form.cmbViaTransp->setCurrentIndex(-1); form.cmbViaTransp->setEditText(""); },
             "Via de transporte não preenchida, verifique.", form.cmbViaTransp},
            {"afrmm_maritima", [&] { digita(form.cmbViaTransp, "1-Marítima"); form.txtValAFRMM->setText("x"); },
             "Valor da AFRMM não preenchido, verifique.", form.txtValAFRMM},
            {"tipo", [&] { form.cmbTipoImp->setCurrentIndex(-1); form.cmbTipoImp->setEditText(""); },
             "Tipo da importação não preenchido, verifique.", form.cmbTipoImp},
            {"uf", [&] { form.cmbUFdesembaraco->setCurrentIndex(-1); form.cmbUFdesembaraco->setEditText(""); },
             "UF do desembaraço aduaneiro não preenchido, verifique.", form.cmbUFdesembaraco},
            {"local", [&] { form.txtLocal->clear(); }, "Local de desembaraço não preenchido, verifique.", form.txtLocal},
            {"data_desembaraco", [&] { form.mskDataDesembaraco->setText(""); },
             "Data de desembaraço não preenchida, verifique.", form.mskDataDesembaraco},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // A refusal leaves the boxes as they were, so every round starts by filling in the
            // declaration again. This also sets the way back to road after the AFRMM case.
            poeDeclaracao(form, "DI");
            c.estraga();
            // Puts the focus elsewhere, so that finding it on the faulty box afterwards is the
            // dialog's doing.
            form.CMDSAIR->setFocus();
            roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
            clica(form.cmdIncluirDI);
            // Checked inside the loop so that a message that did not come is reported under its
            // own case.
            roteiro.verifyDone();
            EXPECT_EQ(QApplication::focusWidget(), c.campo);
            EXPECT_EQ(form.GRIDDI->Rows(), 2);
        }
        // An invalid state typed is cleared on leaving; adding then reports it.
        poeDeclaracao(form, "DI");
        digita(form.cmbUFdesembaraco, "XX");
        EXPECT_EQ(form.cmbUFdesembaraco->currentText(), "");
        roteiro.expect(Icon::Critical, "Atenção", "UF do desembaraço aduaneiro não preenchido, verifique.", Button::Ok);
        clica(form.cmdIncluirDI);
        // A wrong CNPJ check digit: the message, the mask cleared, the focus kept; a good one stays.
        roteiro.expect(Icon::Critical, "Atenção", "CNPJ inválido, verifique.", Button::Ok);
        digita(form.mskCnpj, "11444777000162");
        EXPECT_EQ(form.mskCnpj->text(), "__.___.___/____-__");
        EXPECT_EQ(QApplication::focusWidget(), form.mskCnpj);
        // Only the last check digit differs from the refused number: 61 fits the first twelve
        // digits, 62 does not.
        digita(form.mskCnpj, "11444777000161");
        EXPECT_EQ(form.mskCnpj->text(), "11.444.777/0001-61");
        // The place takes 60 characters.
        form.txtLocal->setText(QString(61, 'L'));
        EXPECT_EQ(form.txtLocal->text().size(), 60);
        // An addition without manufacturer.
        digita(form.txtNumeroAdicao, "1");
        roteiro.expect(Icon::Critical, "Atenção", "Código do fabricante não preenchido, verifique", Button::Ok);
        clica(form.cmdIncluir);
        // The focus goes to the first box of the addition, not to the empty manufacturer box.
        EXPECT_EQ(QApplication::focusWidget(), form.txtNumeroAdicao);
    });
    roteiro.verifyDone();
}

// A declaration taken out and back, discarded, left out at closing; the limit of 100.
TEST_F(DialogoDI, AlteracaoExclusaoELimite)
{
    QString tres;
    for (int i = 1; i <= 3; ++i)
        tres += declaracao(QString::number(i), adicao("1"));
    ScriptedInteraction roteiro;
    // Follows one list through taking out, putting back, adding, discarding and closing, so each
    // step depends on the numbering left by the one before.
    const QString devolvido = abre(roteiro, tres, [&](frmDeclaracaoImportacao& form) {
        ASSERT_EQ(numeros(form), "1:DI1 2:DI2 3:DI3");
        duploClique(form.GRIDDI, 2);
        // Taking a declaration out leaves a gap and does not renumber the rest, so it can return
        // to its old place under number 2.
        EXPECT_EQ(numeros(form), "1:DI1 3:DI3");
        EXPECT_EQ(form.txtDi->text(), "DI2");
        EXPECT_EQ(form.cmbViaTransp->currentText(), "1-Marítima");
        // Loading a declaration by way 1 must enable the box as well, not only choosing the way by
        // hand.
        EXPECT_TRUE(form.txtValAFRMM->isEnabled());
        EXPECT_EQ(form.grid->Rows(), 3) << "its additions";
        inclui(roteiro, form);
        EXPECT_EQ(numeros(form), "1:DI1 2:DI2 3:DI3");
        poeDeclaracao(form, "NOVA");
        inclui(roteiro, form);
        EXPECT_EQ(numeros(form), "1:DI1 2:DI2 3:DI3 4:NOVA");
        // Out and discarded: the rest renumbered.
        duploClique(form.GRIDDI, 2);
        // The first button is the answer given: No here, and Yes in the second round.
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir os dados dessa declaração de importação ?", Button::No,
                       Button::No);
        clica(form.cmdExcluirDI);
        EXPECT_EQ(form.txtDi->text(), "DI2") << "No changes nothing";
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir os dados dessa declaração de importação ?",
                       Button::Yes, Button::No);
        clica(form.cmdExcluirDI);
        // Only a confirmed discard closes the gap: 3:DI3 becomes 2 and 4:NOVA becomes 3.
        EXPECT_EQ(numeros(form), "1:DI1 2:DI3 3:NOVA");
        EXPECT_EQ(form.txtDi->text(), "");
        // Out and closed: left out of the text.
        duploClique(form.GRIDDI, 1);
    });
    roteiro.verifyDone();
    QStringList numerosDevolvidos;
    for (const QStringList& d : di::LeDeclaracoesDI(devolvido))
        numerosDevolvidos << d[0] + ":" + d[1];
    // DI1 was still in the boxes at closing, so it is lost, and the others keep the numbers 2 and
    // 3. Closing does not renumber.
    EXPECT_EQ(numerosDevolvidos.join(' '), "2:DI3 3:NOVA");

    // 99 stored, the 100th typed: the focus on "Sair"; a 101st refused.
    QString noventaENove;
    for (int i = 1; i <= 99; ++i)
        noventaENove += declaracao(QString::number(i), "");
    const QString cem = abre(roteiro, noventaENove, [&](frmDeclaracaoImportacao& form) {
        poeDeclaracao(form, "CEM");
        inclui(roteiro, form);
        // After a normal inclusion the focus returns to the number box for the next declaration.
        // With the list full it goes to the exit button.
        EXPECT_EQ(QApplication::focusWidget(), form.CMDSAIR);
        poeDeclaracao(form, "MAIS");
        roteiro.expect(Icon::Information, "Atenção", "Limite de declarações atingido.", Button::Ok);
        clica(form.cmdIncluirDI);
        EXPECT_EQ(QApplication::focusWidget(), form.CMDSAIR);
        // The refusal also empties the boxes, so the declaration typed over the limit is dropped.
        EXPECT_EQ(form.txtDi->text(), "");
    });
    roteiro.verifyDone();
    const auto lidas = di::LeDeclaracoesDI(cem);
    // The reader takes up to 101 records, so a 101st declaration stored by mistake would show up
    // here instead of being cut off.
    ASSERT_EQ(lidas.size(), 100);
    EXPECT_EQ(lidas.last()[0] + ":" + lidas.last()[1], "100:CEM");
}

} // namespace
