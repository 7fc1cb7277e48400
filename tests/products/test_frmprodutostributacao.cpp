// The product register's taxation tabs as the program wires them: the form
// from the registry, on the test server, driven offscreen.
#include "products/frmprodutos.h"
#include "products/ncmproduto.h"
#include "products/produtostributacao.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/sessao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;
using products::FrmProdutos;

namespace {

// Shorthand for the program's general connection. The first use comes after conectaGeral() in the
// fixture's constructor, so a helper or constant that needs the database must not run before the
// fixture exists.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The CST and CSOSN texts must equal the list entries letter for letter. QComboBox::findText
// compares whole texts with case, and a text the list lacks gives index -1, which fails escolhe()
// and empties a list that cannot be typed into in poe().
const QString ATENCAO = QStringLiteral(u"Atenção");
const QString CST00 = QStringLiteral("00 - Tributada integralmente");
const QString CST10 = QStringLiteral(u"10 - Tributada com cobrança do ICMS por ST");
const QString CST20 = QStringLiteral(u"20 - Com redução da base de cálculo");
const QString CST30 = QStringLiteral(u"30 - Isenta ou não tributada e com cobrança do ICMS por ST");
const QString CST40 = QStringLiteral("40 - Isenta");
const QString CST51 = QStringLiteral("51 - Diferimento");
const QString CSOSN101 = QStringLiteral(u"101 - Tributada com permissão de crédito");
const QString CSOSN201 = QStringLiteral(u"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST");
const QString CSOSN203 =
    QStringLiteral(u"203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST");

// Inserts one product that passes as registered. extra names one further column in the form
// "COLUMN=": the part before the '=' is added to the column list, and a single ", ?" to the
// values. So produto("P1", "PARAFUSO", "prodcst=", {CST00}) binds three values, and valores must
// hold exactly one value when extra is given and none otherwise. Further columns are set by an
// UPDATE afterwards, as some tests do.
void produto(const QString& codigo, const QString& nome, const QString& extra = {}, const QVariantList& valores = {})
{
    QVariantList v {codigo, nome};
    v << valores;
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_PRECOVENDA, PROD_STATUS, "
                 "PROD_UNIDADE, PROD_FORNECEDORES, PROD_UTIL_NOTA, PROD_SERVICO, PROD_OUTRO, PROD_DTCAD"
                 + QString(extra.isEmpty() ? "" : ", " + extra.section('=', 0, 0))
                 + ") VALUES (?, ?, 10, 15, 'C', 'UN', 'FORNECEDOR X', 'S', 'N', 'N', '2024-03-05'"
                 + QString(extra.isEmpty() ? "" : ", ?") + ")",
                 v);
}

// Gives the first row's value, with no ORDER BY, so the condition should pick out one row. The
// marker "<sem linha>" keeps a missing row apart from a column that is empty. coluna goes into the
// SQL as it is, so an expression such as CONCAT(...) works too.
std::string colunaTrib(const QString& coluna, const QString& condicao)
{
    const core::Registros r = cx().consulta("SELECT " + coluna + " FROM PRODUTOS_TRIBUTACAO WHERE " + condicao);
    return r.eof() ? "<sem linha>" : r.texto(0).toStdString();
}

// COUNT(*) without GROUP BY returns one row even when nothing matches, so there is no eof() check
// here as there is in colunaTrib().
int contaTrib(const QString& condicao)
{
    return cx().consulta("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO WHERE " + condicao).campo(0).toInt();
}

// Fixture for all the tests. The constructor prepares database, session and permissions; form()
// builds the register on its first call. Rows that should appear in the lists are therefore
// inserted before that call. The tests then fill boxes with poe() or escolhe(), fire the leave
// handlers with sai(), and read the result from the boxes or straight from the tables. A test that
// expects a message sets up its own ScriptedInteraction around the step that raises it.
struct Tributacao : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Any message no test scripted fails the test (never a real dialog).
    testsupport::ScriptedInteraction semMensagens;
    // Null until form() is first called, so a test can still insert rows before the form exists.
    std::unique_ptr<FrmProdutos> m_form;

    Tributacao()
    {
        // gtest builds a new fixture for each test, so this call is repeated within one process
        // and has to bear that.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database outlives a single test, so the tables are emptied here rather than at the
        // end, which also covers a run that broke off. Tests rely on it: they count list entries
        // exactly, and some read PRODUTOS without a WHERE. A test that writes to another table
        // needs that table added here.
        for (const char* t : {"PRODUTOS", "PRODUTOS_TRIBUTACAO", "UNIDADES", "FORNECEDORES", "FRM_AUTORIZADOS",
                              "IT_AUTORIZADOS", "EMPRESAS", "CONFIGURA", "NCM", "TRIBUTACAO", "CADASTRO_CATEGORIA",
                              "CADASTRO_CATEGORIA_TRIBUTACAO", "CFOP_CATEGORIA"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        // Set for each test so that no other value carries over; the amounts expected below have
        // two decimals, such as 18,00 and 1234,50.
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        // Comes before the three assignments, since a reset after them would drop the operator
        // again.
        core::reiniciaSessao();
        core::sessao().NRO_OPERADOR = "1";
        core::sessao().COD_OPERADOR = "1";
        core::sessao().NIVEL_OPERADOR = "USU";
        // The keys have to agree: MOD_OPER '1' is the session's operator, MOD_CAPTION is the
        // caption form() passes to criaFormulario(), and MOD_ID 1 is the ID_MOD of the button rows
        // that follow.
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES ('CADASTROS DE PRODUTOS', '1', 1, 'FRMPRODUTOS', 'S')");
        // The name is stored twice, in capitals in AUTORIZA and as written in CAPTION, so btnNovo
        // gives 'BTNNOVO' and 'btnNovo'. Other buttons the tests press, such as
        // cmdsalvartributacao and cmdCadTribut, have no row here.
        for (const char* b : {"btnNovo", "btnSalvar", "btnExcluir", "btnrelprod", "cmdForn"})
            cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                         "VALUES ('1', 1, ?, 'S', ?, 'CAPTION')",
                         {QString::fromLatin1(b).toUpper(), QString::fromLatin1(b)});
    }
    ~Tributacao() override
    {
        // The form goes first, while the gate and the list of forms are still in place. Left to
        // the unique_ptr, it would be destroyed after this body, when both have already been
        // cleared.
        m_form.reset();
        core::instalaPortao({});
        core::esqueceFormularios();
    }
    // Creates and opens the register on the first call and returns the same one afterwards, so a
    // test drives a single form throughout. The other helpers go through here, which means that
    // any of them may be the call that opens it.
    FrmProdutos& form()
    {
        if (!m_form) {
            QDialog* d = core::criaFormulario("FrmProdutos", "CADASTROS DE PRODUTOS");
            m_form.reset(qobject_cast<FrmProdutos*>(d));
            EXPECT_NE(m_form, nullptr) << "the registry gives the real product register";
            // The failed expectation alone would let the code run on into a null form. The cast
            // has left m_form empty, so a dialog of another class is deleted by hand, which does
            // nothing if d is null. The exception then ends the test; ASSERT cannot be used in a
            // function that returns a reference.
            if (!m_form) {
                delete d;
                throw std::runtime_error("no form");
            }
            m_form->abreSemPortao();
        }
        return *m_form;
    }
    // Needed by tests that read QApplication::focusWidget() or click by position, because Qt
    // reports a focus widget only while a window is active. The ASSERT leaves this helper, not the
    // calling test.
    void ativa()
    {
        form().show();
        QApplication::setActiveWindow(&form());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    }
    // Finds a child by object name at any depth. W must fit the widget's class, so a list asked
    // for with the default QLineEdit gives null. The expectation reports the name, but the null is
    // still returned and most callers use the result at once.
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        W* r = form().findChild<W*>(nome);
        EXPECT_NE(r, nullptr) << nome;
        return r;
    }
    QComboBox* combo(const char* nome) { return w<QComboBox>(nome); }
    // The list is tried first, so one helper serves lists and edit boxes alike. For an editable
    // list currentText() is what stands in its edit field, even if no entry matches.
    QString texto(const char* nome)
    {
        if (auto* c = form().findChild<QComboBox*>(nome))
            return c->currentText();
        return w(nome)->text();
    }
    // Puts a value in place without acting as the operator: no activated signal, no key presses
    // and no leave event, so the form's rules for those do not run until sai() or escolhe() is
    // called.
    void poe(const char* nome, const QString& t)
    {
        if (auto* c = form().findChild<QComboBox*>(nome)) {
            const int i = c->findText(t);
            c->setCurrentIndex(i);
            // The text is set after the index, because setting the index rewrites the edit field.
            // This lets a text stand that is not an entry: "5102" in CMBCFOP gives index -1 and
            // still remains as typed.
            if (c->isEditable())
                c->setEditText(t);
            return;
        }
        w(nome)->setText(t);
    }
    // The operator picks an entry of a list (its Click).
    void escolhe(const char* nome, const QString& t)
    {
        QComboBox* c = combo(nome);
        const int i = c->findText(t);
        ASSERT_GE(i, 0) << nome << " lacks " << t.toStdString();
        c->setCurrentIndex(i);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so it
        // is emitted by hand. It fires even if the entry was already current, which
        // RegimeTrocaAListaDeCst uses to pick the same regime twice.
        emit c->activated(i);
    }
    // Focus events as the window sends them when a field is left or entered.
    void sai(const char* nome)
    {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack and the handler's effects are there when sai() returns. The real focus does not
        // move, so this works without an active window.
        QApplication::sendEvent(form().findChild<QWidget*>(nome), &e);
    }
    void entra(const char* nome)
    {
        QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(form().findChild<QWidget*>(nome), &e);
    }
    // The code typed and confirmed with Enter, which loads its product.
    void mostra(const QString& codigo)
    {
        poe("TXTCODPRO", codigo);
        QTest::keyClick(w("TXTCODPRO"), Qt::Key_Return);
    }
    // The product register's save and the company row's save, pressed.
    void salva() { QTest::mouseClick(w<QPushButton>("btnSalvar"), Qt::LeftButton); }
    // click() needs no mouse position, so it works while the button's page is not in front. It
    // does nothing if the button is disabled.
    void salvaTributacao() { w<QPushButton>("cmdsalvartributacao")->click(); }
    // A double click on a line of the registered company rows, on their page.
    void duploCliqueTributacao(int linha)
    {
        // The line's rectangle is used below, so the window must be shown and the grid's page in
        // front before it is measured.
        ativa();
        w<QTabWidget>("SSTab1")->setCurrentIndex(1);
        core::Grade* g = grade("gridtributacao");
        const QModelIndex i = g->model()->index(linha - g->FixedRows(), 0);
        ASSERT_TRUE(i.isValid()) << linha;
        const QPoint ponto = g->visualRect(i).center();
        // A real double click arrives as an ordinary click followed by the double one, so both are
        // sent, and the first makes the line current.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
    }
    core::Grade* grade(const char* nome) { return w<core::Grade>(nome); }
    QStringList coluna(const char* nomeGrade, const char* titulo)
    {
        QStringList l;
        core::Grade* g = grade(nomeGrade);
        for (int r = 1; r <= g->Rows() - 2; ++r)
            l << core::CelulaPorTitulo(g, r, QString::fromUtf8(titulo));
        return l;
    }
    // isEnabled() is also false when a parent is disabled, so a closed page would make its fields
    // count as closed.
    bool aberto(const char* nome) { return form().findChild<QWidget*>(nome)->isEnabled(); }
    QString legenda(const char* nome) { return w<QLabel>(nome)->text(); }
    // The company-row boxes of a valid row for the firm chosen.
    void linhaValida(const QString& cst = CST00)
    {
        poe("txtcfop", "5.102");
        poe("txtcfopfora", "6.102");
        if (combo("cmbregime")->isEnabled())   // else the firm's regime decides
            escolhe("cmbregime", u"Tributação Normal"_qs);
        // Chosen after the regime, because a change of regime swaps the CST list. The text must
        // belong to the normal regime's list, or escolhe() fails.
        escolhe("cmbcst", cst);
    }
    // A product that passes every check of the register's save.
    void preenche(const QString& codigo, const QString& nome = "PARAFUSO")
    {
        // Fills just the product's own boxes. The company row stays empty, so a save after this
        // alone first reports "CFOP invalido, verifique" and then still inserts the product, as
        // NovoProdutoComNcmDigitadoSemZero shows.
        poe("TXTCODPRO", codigo);
        poe("TXTDSCPRO", nome);
        poe("TXTPCUSTO", "10");
        poe("TXTPVENDA", "13");
        poe("CMBFORNECEDORES", "FORNECEDOR X");
    }
};

// --- the tabs -------------------------------------------------------------------------------

TEST_F(Tributacao, AbaDeDadosNfeOcultaVemParaFrenteSemAba)
{
    ativa();
    auto* abas = w<QTabWidget>("SSTab1");
    EXPECT_FALSE(abas->isTabVisible(1));
    // Starts from another page, so that the change to page 1 can only come from the Enter key.
    abas->setCurrentIndex(2);
    combo("cmbcst")->setFocus();
    QTest::keyClick(combo("cmbcst"), Qt::Key_Return);   // no CST: Enter leads to the company-row save
    EXPECT_EQ(abas->currentIndex(), 1) << "the event brings the page of tab 1 to the front";
    EXPECT_EQ(abas->currentWidget(), w<QPushButton>("cmdsalvartributacao")->parentWidget());
    EXPECT_FALSE(abas->isTabVisible(1)) << "its tab stays hidden";
    EXPECT_EQ(QApplication::focusWidget(), w<QPushButton>("cmdsalvartributacao"));
    QTest::keyClick(w<QPushButton>("cmdsalvartributacao"), Qt::Key_F3);
    EXPECT_EQ(abas->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w<QPushButton>("btnSalvar"));
}

TEST_F(Tributacao, ListasDasAbas)
{
    // The codes are inserted out of order and one firm has status 'I'. The three entries expected
    // are the blank one and the two active firms, sorted by code.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_STATUS) VALUES (2, 'ZETA', 'A'), (1, 'ALFA', 'A'), "
                 "(3, 'INATIVA', 'I')");
    // Codes 12 and 3 tell a numeric sort from a text sort: as text, "12" would come before "3".
    // Unlike the firm list, this one has no blank entry.
    cx().executa("INSERT INTO CADASTRO_CATEGORIA (CAT_COD, CAT_DESC) VALUES (12, 'BEBIDAS'), (3, 'ALIMENTOS')");
    QComboBox* empresa = combo("cmbEmpresa");
    ASSERT_EQ(empresa->count(), 3);
    EXPECT_EQ(empresa->itemText(0), "");
    EXPECT_EQ(empresa->itemText(1), "1 - ALFA");
    EXPECT_EQ(empresa->itemText(2), "2 - ZETA");
    QComboBox* categoria = combo("CMBCATEGORIA");
    ASSERT_EQ(categoria->count(), 2);
    EXPECT_EQ(categoria->itemText(0), "3 - ALIMENTOS");
    QComboBox* genero = combo("cmbGenSped");
    ASSERT_EQ(genero->count(), 100);
    EXPECT_EQ(genero->itemText(0), u"00-Serviço"_qs);
    EXPECT_EQ(genero->itemText(1), "01-Animais vivos");
    EXPECT_EQ(genero->itemText(77), u"77-(Reservado para uma eventual utilização futura no SH)"_qs);
    EXPECT_EQ(genero->itemText(96), "96-Obras diversas");
    EXPECT_EQ(genero->itemText(98), "98-(Reservado para usos especiais pelas Partes Contratantes)");
    EXPECT_EQ(genero->itemText(99),
              u"99-Operações especiais (utilizado exclusivamente pelo Brasil para classificar operações especiais "
              u"na exportação)"_qs);
    // The entry's position equals its two-digit number, so 7 must begin with "07-". An entry
    // missing or out of place would shift the ones after it and show up here.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(genero->itemText(i).left(3), QString("%1-").arg(i, 2, 10, QChar('0')));
    EXPECT_GT(combo("CMBNATRECEITA")->count(), 0) << "the built-in revenue natures were filled";
    // An empty entry, then the official codes of groups 1 and 5 up to 5.949,
    // and of 2 and 6 up to 6.949, group headings included.
    EXPECT_EQ(combo("CMBCFOP")->count(), 1 + 284);
    EXPECT_EQ(combo("CMBCFOP")->itemText(0), "");
    EXPECT_EQ(combo("CMBCFOP")->itemText(1), "1.000");
    EXPECT_EQ(combo("CMBCFOP")->itemText(284), "5.949");
    EXPECT_EQ(combo("cmbcfopfora")->count(), 1 + 270);
    EXPECT_EQ(combo("cmbcfopfora")->itemText(0), "");
    EXPECT_EQ(combo("cmbcfopfora")->itemText(1), "2.000");
    EXPECT_EQ(combo("cmbcfopfora")->itemText(270), "6.949");
    EXPECT_EQ(combo("cmbOrigemMercadoria")->count(), 9);
}

// Choosing a regime replaces the CST list. A text that the new list also holds is kept, and one
// that it lacks is dropped, so both outcomes are tried in both directions.
TEST_F(Tributacao, RegimeTrocaAListaDeCst)
{
    form();
    poe("cmbcst", CST00);
    escolhe("cmbregime", "Simples Nacional");
    EXPECT_EQ(texto("cmbcst"), "") << "a CST of the normal regime leaves the box empty";
    EXPECT_EQ(combo("cmbcst")->count(), 11) << "a blank item and the ten CSOSN";
    poe("cmbcst", CSOSN101);
    escolhe("cmbregime", "Simples Nacional");
    EXPECT_EQ(texto("cmbcst"), CSOSN101);
    escolhe("cmbregime", u"Tributação Normal"_qs);
    EXPECT_EQ(texto("cmbcst"), "");
    EXPECT_EQ(combo("cmbcst")->count(), 12);
    EXPECT_EQ(combo("cmbcst")->itemText(10), u"70 - Com redução da base de caálculo e cobrança do ICMS por ST"_qs);
    poe("cmbcst", CST00);
    escolhe("cmbregime", u"Tributação Normal"_qs);
    EXPECT_EQ(texto("cmbcst"), CST00);
}

// --- the ICMS fields -------------------------------------------------------------------------

TEST_F(Tributacao, CamposEEstrelasPorCodigo)
{
    form();
    // What a code should do to the fields: those it opens, those it closes, the labels that must
    // not begin with '*', and whether Label38 shows. A field that a case does not name is not
    // checked for it.
    struct Caso {
        QString cst;
        std::vector<const char*> abertos, fechados;
        std::vector<const char*> semEstrela;
        bool aviso;
    };
    // The cases run one after the other on the same form, so they also check that the previous
    // code is undone: 51 opens txtBCICMS and 201 must close it, 201 opens txtAliquotaAplicavel and
    // 203 must close it. The empty code comes last and has to close what 203 opened.
    const Caso casos[] = {
        {CST51,
         {"cmbModalidadeICMS", "txtReducaoBCICMS", "txtAliqICMS", "txtBCICMS", "txtValorICMS"},
         {"txtBCICMSST", "txtValorICMSST", "CMBMOTIVO"},
         {"Label33", "Label41", "Label23", "Label15", "Label42"},
         false},
        {CSOSN201,
         {"txtAliquotaAplicavel", "txtCreditoICMSAproveitado", "txtBCICMSST", "txtValorICMSST", "txtAliqICMSST"},
         {"txtBCICMS", "txtValorICMS"},
         {},
         true},
        {CSOSN203, {"txtBCICMSST", "txtValorICMSST"}, {"txtAliquotaAplicavel", "txtBCICMS"}, {}, false},
        {"", {}, {"txtAliqICMS", "txtBCICMS", "txtValorICMSST", "txtAliquotaAplicavel"}, {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cst.toStdString());
        poe("cmbcst", c.cst);
        sai("cmbcst");
        for (const char* n : c.abertos)
            EXPECT_TRUE(aberto(n)) << n;
        for (const char* n : c.fechados)
            EXPECT_FALSE(aberto(n)) << n;
        for (const char* n : c.semEstrela)
            EXPECT_FALSE(legenda(n).startsWith('*')) << n;
        if (c.cst == CSOSN201) {
            for (const char* n : {"Label42", "Label37", "Label15", "Label24"})
                EXPECT_TRUE(legenda(n).startsWith('*')) << n;
        }
        // isHidden() rather than isVisible(): the form is never shown in this test, so isVisible()
        // would be false for the label whatever the code.
        EXPECT_EQ(!w<QLabel>("Label38")->isHidden(), c.aviso);
    }
}

TEST_F(Tributacao, ValoresSeguemBaseEAliquota)
{
    form();
    poe("cmbcst", CST00);
    sai("cmbcst");
    // The value is base times rate over 100, worked out when either box is left: 100 at 18 gives
    // 18,00, and 6172,5 at 20 gives 1234,50. Text that is not a number counts as zero.
    poe("txtBCICMS", "100");
    poe("txtAliqICMS", "18");
    sai("txtAliqICMS");
    EXPECT_EQ(texto("txtAliqICMS"), "18,00");
    EXPECT_EQ(texto("txtValorICMS"), "18,00");
    poe("txtBCICMS", "6172,5");
    poe("txtAliqICMS", "20");
    sai("txtBCICMS");
    EXPECT_EQ(texto("txtValorICMS"), "1234,50") << "the ICMS value has no thousands points";
    poe("txtBCICMS", "abc");   // pasted text
    sai("txtBCICMS");
    EXPECT_EQ(texto("txtBCICMS"), "0,00");
    EXPECT_EQ(texto("txtValorICMS"), "0,00");

    poe("cmbcst", CST10);
    sai("cmbcst");
    // The ST value is the ST base times its rate, less the ICMS value: 150 at 18 is 27,00, and
    // 27,00 less 18,00 leaves 9,00. poe() sets the ICMS value directly, so it is not worked out
    // again from its own base.
    poe("txtValorICMS", "18,00");
    poe("txtBCICMSST", "150");
    poe("txtAliqICMSST", "18");
    sai("txtAliqICMSST");
    EXPECT_EQ(texto("txtValorICMSST"), "9,00");
    poe("txtBCICMSST", "6172,5");
    poe("txtAliqICMSST", "20");
    poe("txtValorICMS", "0");
    sai("txtBCICMSST");
    EXPECT_EQ(texto("txtValorICMSST"), "1.234,50") << "the ST value has thousands points";
    // 100 at 10 is 10,00, and less 50 that would be -40,00, so the result is held at zero. Leaving
    // the value box itself also triggers the calculation.
    poe("txtValorICMS", "50");
    poe("txtBCICMSST", "100");
    poe("txtAliqICMSST", "10");
    sai("txtValorICMSST");
    EXPECT_EQ(texto("txtValorICMSST"), "0,00") << "never below zero";

    poe("cmbcst", CST30);
    sai("cmbcst");
    // The same figures as for code 10 above, but the result is 27,00 and not 9,00: an amount in a
    // closed box is not subtracted.
    poe("txtValorICMS", "18,00");
    poe("txtBCICMSST", "150");
    poe("txtAliqICMSST", "18");
    sai("txtAliqICMSST");
    EXPECT_EQ(texto("txtValorICMSST"), "27,00") << "the ICMS value box is closed for 30";
}

TEST_F(Tributacao, TeclasDosNumerosEEnter)
{
    ativa();
    // Code 20 has to be in force and page 1 in front before setFocus(), since a disabled or hidden
    // field does not take the focus.
    poe("cmbcst", CST20);
    sai("cmbcst");
    w<QTabWidget>("SSTab1")->setCurrentIndex(1);
    QLineEdit* base = w("txtBCICMS");
    base->setFocus();
    base->clear();
    // Typed key by key because the filter acts on key presses; setText(), which poe() uses, would
    // pass it by.
    QTest::keyClicks(base, "1a2.5,7%");
    EXPECT_EQ(base->text(), "125,7") << "digits and the comma pass; letters, points and % do not";
    w("txtValorICMS")->setFocus();
    QTest::keyClick(w("txtValorICMS"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w<QPushButton>("cmdsalvartributacao")) << "20 ends at the value";
    poe("cmbcst", CST10);
    sai("cmbcst");
    w("txtValorICMS")->setFocus();
    QTest::keyClick(w("txtValorICMS"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), combo("cmbModalidadeICMSST")) << "10 goes on to the ST fields";
}

TEST_F(Tributacao, MensagensDaDesoneracao)
{
    form();
    poe("cmbcst", CST40);
    sai("cmbcst");
    ASSERT_TRUE(aberto("CMBMOTIVO"));
    // A reason and a value go together. Here a reason stands with a zero value, and leaving the
    // value box complains; further on a value stands without a reason, and leaving the reason box
    // complains.
    poe("CMBMOTIVO", "7 - SUFRAMA");
    poe("txtValorICMS", "0");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Valor do ICMS invalido, verifique", Button::Ok);
        sai("txtValorICMS");
    }
    EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 1);
    poe("CMBMOTIVO", "");
    poe("txtValorICMS", "50");
    sai("txtValorICMS");
    EXPECT_EQ(texto("txtValorICMS"), "50,00") << "a typed relieved value stays";
    // Back to page 0, so that the second message is seen to bring page 1 forward by itself rather
    // than finding it there.
    w<QTabWidget>("SSTab1")->setCurrentIndex(0);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, "Motivo invalido, verifique", Button::Ok);
        sai("CMBMOTIVO");
    }
    EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 1);
}

// --- the company row ------------------------------------------------------------------------------

TEST_F(Tributacao, CfopsDaLinhaDaEmpresa)
{
    produto("P1", "PARAFUSO");
    mostra("P1");
    struct Caso {
        const char* dentro;
        const char* fora;
        const char* mensagem;
    };
    const char* recusa = "CFOP invalido, verifique";
    // The order counts. The first five are refused and write nothing, so the sixth still inserts
    // and reports "salvos", and the seventh finds that row and reports "alterados". The refusals
    // cover a first digit that does not fit the box, a code that is too long and an empty box on
    // either side.
    const Caso casos[] = {
        {"6102", "6.102", recusa},   {"51020", "6.102", recusa},
        {"", "6.102", recusa},       {"5.102", "5.102", recusa},
        {"5.102", "", recusa},       {"5'1'02", "2.102", "Dados salvos com sucesso"},
        {"5.102", "2.102", "Dados alterados com sucesso"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.dentro) + " / " + c.fora);
        // Filled anew for each case, because a successful save empties the boxes. The two CFOPs of
        // the case then replace the valid ones.
        linhaValida();
        poe("txtcfop", c.dentro);
        poe("txtcfopfora", c.fora);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, c.mensagem, Button::Ok);
        salvaTributacao();
        roteiro.verifyDone();
        // Compares pointers, not texts. This holds because the refused cases carry the pointer
        // recusa itself; a case written with its own literal would count as accepted.
        if (c.mensagem != recusa) {
            EXPECT_EQ(colunaTrib("PROD_CFOP", "COD_PROD = 'P1'"), QString(c.dentro).remove('\'').toStdString())
                << "quotes are dropped as the statement builder drops them";
        }
    }
    EXPECT_EQ(contaTrib("COD_PROD = 'P1'"), 1);
    EXPECT_EQ(colunaTrib("PROD_CFOP", "COD_PROD = 'P1'"), "5.102") << "stored as typed";
    EXPECT_EQ(colunaTrib("PROD_CFOPFORA", "COD_PROD = 'P1'"), "2.102");
    // Without a CST.
    linhaValida();
    poe("cmbcst", "");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "CST invalido, verifique", Button::Ok);
    salvaTributacao();
    roteiro.verifyDone();
    EXPECT_EQ(contaTrib("COD_PROD = 'P1'"), 1);
}

TEST_F(Tributacao, ListasDeCfopDaAbaNfe)
{
    form();
    // caixa is the list, digitado the text put into it, fica what should remain after leaving it,
    // and mensagem the message expected, or null for none. A code without its point is replaced by
    // the list's entry, 5102 becoming 5.102; one that the list lacks is cleared with a message.
    struct Caso {
        const char* caixa;
        const char* digitado;
        const char* fica;
        const char16_t* mensagem;
    };
    const Caso casos[] = {
        {"CMBCFOP", "5102", "5.102", nullptr},          {"CMBCFOP", "6102", "", u"CFOP invalida, verifique"},
        {"cmbcfopfora", "2.102", "2.102", nullptr},     {"cmbcfopfora", "5102", "", u"CFOP invalida, verifique"},
        {"CMBCFOP", "", "", u"CFOP não selecionado, verifique"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.caixa) + " " + c.digitado);
        poe(c.caixa, c.digitado);
        testsupport::ScriptedInteraction roteiro;
        if (c.mensagem)
            roteiro.expect(Icon::Critical, ATENCAO, c.mensagem, Button::Ok);
        sai(c.caixa);
        EXPECT_EQ(texto(c.caixa), c.fica);
    }
}

TEST_F(Tributacao, LinhaGeralEDuploCliqueNaGrade)
{
    // Regime '3' selects the normal regime and locks the box. RegimeDaEmpresaDois covers '1',
    // which selects Simples Nacional, and '2', which leaves the choice open.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_STATUS, EMP_REGIME) VALUES (7, 'LOJA', 'A', '3')");
    produto("P1", "PARAFUSO");
    mostra("P1");
    linhaValida();
    poe("txtBCICMS", "100");
    poe("txtAliqICMS", "18");
    poe("txtBCICMSST", "150");   // closed for 00: saved as 0
    poe("cmbModalidadeICMSST", "Pauta (valor)");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Dados salvos com sucesso", Button::Ok);
        salvaTributacao();
    }
    // With no firm chosen the row is saved under an empty COD_EMP; this is the general row, which
    // the grid lists as GERAL.
    EXPECT_EQ(colunaTrib("COD_EMP", "COD_PROD = 'P1'"), "");
    EXPECT_EQ(colunaTrib("PROD_BC_ICMS", "COD_PROD = 'P1'"), "100");
    EXPECT_EQ(colunaTrib("PROD_BC_ICMS_ST", "COD_PROD = 'P1'"), "0") << "a closed number field is saved as 0.000";
    EXPECT_EQ(colunaTrib("PROD_MODALIDADE_ICMS_ST", "COD_PROD = 'P1'"), "") << "a closed box as an empty text";
    // Company rows and rule rows share this table. A company row leaves the PRODTRIB columns
    // empty, and that is how other checks in these tests tell the two kinds apart.
    EXPECT_EQ(colunaTrib("CONCAT(PRODTRIB_TIPO, PRODTRIB_TRIB)", "COD_PROD = 'P1'"), "");
    EXPECT_EQ(coluna("gridtributacao", "EMRPESA"), QStringList {"GERAL"});
    EXPECT_EQ(texto("txtBCICMS"), "") << "the fields are emptied after the save";

    // The same again updates it; then a row for firm 7, listed above the general one.
    linhaValida(CST20);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Dados alterados com sucesso", Button::Ok);
        salvaTributacao();
    }
    EXPECT_EQ(contaTrib("COD_PROD = 'P1'"), 1);
    EXPECT_EQ(colunaTrib("PROD_CST", "COD_PROD = 'P1'"), CST20.toStdString());
    // The firm is part of what identifies a row: saving again for the same firm updates it, while
    // firm 7 gets a row of its own beside the general one.
    escolhe("cmbEmpresa", "7 - LOJA");
    EXPECT_EQ(texto("cmbregime"), u"Tributação Normal"_qs);
    EXPECT_FALSE(aberto("cmbregime")) << "the firm's regime decides";
    linhaValida(CST00);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Dados salvos com sucesso", Button::Ok);
        salvaTributacao();
    }
    EXPECT_EQ(coluna("gridtributacao", "EMRPESA"), (QStringList {"7 - LOJA", "GERAL"}));

    // A double click on the general line loads it for the empty firm box.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja visualizar essa tributação ?", Button::Yes, Button::No);
        duploCliqueTributacao(2);
    }
    EXPECT_EQ(texto("cmbEmpresa"), "");
    EXPECT_EQ(texto("CMBCFOP"), "5.102");
    EXPECT_EQ(texto("cmbregime"), u"Tributação Normal"_qs);
    EXPECT_TRUE(aberto("cmbregime"));
    duploCliqueTributacao(3);   // the empty line: nothing asked
}

TEST_F(Tributacao, RegimeDaEmpresaDois)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_STATUS, EMP_REGIME) VALUES (5, 'OUTRA', 'A', '2'), "
                 "(6, 'SIMPLES', 'A', '1')");
    produto("P1", "PARAFUSO");
    mostra("P1");
    // The firm with a fixed regime is picked first, so that the box is filled and locked; firm 5
    // then has to both empty it and open it again.
    escolhe("cmbEmpresa", "6 - SIMPLES");
    EXPECT_EQ(texto("cmbregime"), "Simples Nacional");
    EXPECT_FALSE(aberto("cmbregime"));
    escolhe("cmbEmpresa", "5 - OUTRA");
    EXPECT_EQ(texto("cmbregime"), "");
    EXPECT_TRUE(aberto("cmbregime"));
}

TEST_F(Tributacao, MostrarRestauraRegimeDaLinhaGeral)
{
    // Both products hold the same CST, so the empty box at P2 can only come from its lacking a
    // general row, not from a product without a code.
    produto("P1", "PARAFUSO", "prodcst=", {CST00});
    produto("P2", "PREGO", "prodcst=", {CST00});
    // The row's values are picked to differ from what should be shown. Its CST is 20 while the
    // product's is 00, and its ST base of 99 belongs to a field that 00 closes. The CFOP has no
    // point and is shown like that, since loading does not run the check made on leaving the box.
    cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, COD_EMP, PROD_CFOP, PROD_CFOPFORA, PROD_REGIME, PROD_CST, "
                 "PROD_ALIQUOTA_ICMS, PROD_BC_ICMS_ST) VALUES ('P1', '', '5102', '6102', ?, ?, 18, 99)",
                 {u"Tributação Normal"_qs, CST20});
    mostra("P1");
    EXPECT_EQ(texto("cmbregime"), u"Tributação Normal"_qs);
    EXPECT_EQ(texto("cmbcst"), CST00) << "the product's CST, not the row's";
    EXPECT_EQ(texto("CMBCFOP"), "5102");
    EXPECT_EQ(texto("txtAliqICMS"), "18,00");
    EXPECT_EQ(texto("txtBCICMSST"), "") << "a closed field is emptied";
    mostra("P2");
    EXPECT_EQ(texto("cmbregime"), "");
    EXPECT_EQ(texto("cmbcst"), "") << "no general row, no firm: no regime and no CST";
}

// --- the product save -------------------------------------------------------------------------------

TEST_F(Tributacao, SalvarGravaProdutoLinhaERegrasNaOrdem)
{
    // A category feeds the form from three tables: its CST from its own row, the CFOP pair from
    // CFOP_CATEGORIA, and the rule lines of the grid from CADASTRO_CATEGORIA_TRIBUTACAO.
    cx().executa("INSERT INTO CADASTRO_CATEGORIA (CAT_COD, CAT_DESC, CAT_CST_ICMS, CAT_TRIB_ICMS) "
                 "VALUES (12, 'BEBIDAS', ?, 'ICMS 18')",
                 {CST00});
    cx().executa("INSERT INTO CADASTRO_CATEGORIA_TRIBUTACAO (CADCATTRIB_COD, CADCATTRIB_TIPO, CADCATTRIB_CST, "
                 "CADCATTRIB_TRIB) VALUES ('12', 'ICMS SAIDA', '00', 'A'), ('12', 'PIS SAIDA', '01', 'B')");
    cx().executa("INSERT INTO CFOP_CATEGORIA (CAT, CFOP, CFOPFORA) VALUES (12, '5.405', '6.404')");
    form();
    preenche("P1");
    escolhe("CMBCATEGORIA", "12 - BEBIDAS");
    EXPECT_EQ(texto("txtcfop"), "5.405");
    EXPECT_EQ(texto("cmbcst"), CST00);
    EXPECT_EQ(coluna("GRIDTRIBICMS", "TRIBUTAÇÃO"), (QStringList {"B", "A"})) << "read A, B; listed B, A";
    // The category brought the CFOPs and the CST; with the regime added, the company row is
    // complete and is saved first, before the product, as the order of the two messages shows.
    poe("cmbregime", u"Tributação Normal"_qs);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Dados salvos com sucesso", Button::Ok);
        roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
        salva();
    }
    EXPECT_EQ(colunaTrib("PROD_CFOP", "COD_PROD = 'P1' AND PRODTRIB_TRIB = ''"), "5.405");
    // Loading the grid reverses the order of the rules and saving keeps it, so every round of save
    // and show turns the list over. The check reads the stored order, not the one on screen.
    const auto regras = products::RegrasDoProduto(cx(), "P1");
    ASSERT_EQ(regras.size(), 2);
    EXPECT_EQ(regras[0].PRODTRIB_TRIB, "B") << "the grid is written top to bottom";
    EXPECT_EQ(regras[1].PRODTRIB_TRIB, "A");

    // Shown again: B, A read, listed A, B.
    mostra("P1");
    EXPECT_EQ(coluna("GRIDTRIBICMS", "TRIBUTAÇÃO"), (QStringList {"A", "B"}));
    EXPECT_EQ(texto("CMBCATEGORIA"), "12 - BEBIDAS") << "the product's own category";
    cx().executa("UPDATE PRODUTOS SET PROD_CATEGORIA = '' WHERE PROD_CODIGO = 'P1'");
    mostra("P1");
    EXPECT_EQ(texto("CMBCATEGORIA"), "BEBIDAS") << "the category matching the tax boxes";
}

TEST_F(Tributacao, CategoriaSemUmCfopUnicoDeixaOsCfops)
{
    cx().executa("INSERT INTO CADASTRO_CATEGORIA (CAT_COD, CAT_DESC, CAT_CST_ICMS) VALUES (1, 'SEM', ?), "
                 "(2, 'DOIS', ?), (3, 'APAGADA', ?)",
                 {CST00, CST20, CST10});
    // Category 1 has no CFOP pair and category 2 has two. In neither case is there a single pair
    // to take, so the CFOP boxes keep what was typed.
    cx().executa("INSERT INTO CFOP_CATEGORIA (CAT, CFOP, CFOPFORA) VALUES (2, '5.101', '6.101'), (2, '5.102', '6.102')");
    form();
    for (const char* categoria : {"1 - SEM", "2 - DOIS"}) {
        SCOPED_TRACE(categoria);
        poe("txtcfop", "5.949");
        poe("txtcfopfora", "6.949");
        escolhe("CMBCATEGORIA", categoria);
        EXPECT_EQ(texto("txtcfop"), "5.949");
        EXPECT_EQ(texto("txtcfopfora"), "6.949");
    }
    EXPECT_EQ(texto("cmbcst"), CST20) << "the category's CST is taken";
    // Deleted after the form filled its list, so the entry can still be picked although its row is
    // gone. Its CST would have been 10, so the 20 left in the box shows that nothing was taken
    // from it.
    cx().executa("DELETE FROM CADASTRO_CATEGORIA WHERE CAT_COD = 3");
    escolhe("CMBCATEGORIA", "3 - APAGADA");
    EXPECT_EQ(texto("cmbcst"), CST20) << "a category gone meanwhile changes nothing";
}

TEST_F(Tributacao, LinhaRecusadaPulaSoALinha)
{
    produto("P1", "PARAFUSO");
    cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_COD, PRODTRIB_TIPO, PRODTRIB_CST, PRODTRIB_TRIB) "
                 "VALUES ('P1', 'P1', 'PIS SAIDA', '01', 'X')");
    // A row for firm 9, not a general one, so showing P1 leaves the CFOP boxes empty and the
    // company row is refused during the save. It also has to survive the deletion of the rule
    // rows, which lie in the same table.
    cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, COD_EMP, PROD_CST) VALUES ('P1', '9', ?)", {CST00});
    mostra("P1");
    grade("GRIDTRIBICMS")->setRows(2);   // a grid holding only the empty line
    poe("TXTDSCPRO", "PARAFUSO LONGO");
    {
        testsupport::ScriptedInteraction roteiro;
        // The messages come in this order: the question, the refusal of the company row, then the
        // product's success. The refusal does not stop the product or its rules from being saved.
        roteiro.expect(Icon::Information, ATENCAO, "Deseja salvar as alterações?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);
        roteiro.expect(Icon::None, "KORVANTO", "Produto alterado com sucesso.", Button::Ok);
        salva();
    }
    EXPECT_EQ(cx().consulta("SELECT PROD_NOME FROM PRODUTOS").texto(0), "PARAFUSO LONGO");
    EXPECT_TRUE(products::RegrasDoProduto(cx(), "P1").isEmpty()) << "the empty grid deletes the rule rows";
    EXPECT_EQ(contaTrib("COD_PROD = 'P1'"), 1) << "its company rows remain";
}

TEST_F(Tributacao, FalhaNasRegrasDesfazTudo)
{
    produto("P1", "PARAFUSO");
    cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_COD, PRODTRIB_TIPO, PRODTRIB_CST, PRODTRIB_TRIB) "
                 "VALUES ('P1', 'P1', 'PIS SAIDA', '01', 'VELHA')");
    // The trigger is created through admin() rather than the form's connection. Its subquery
    // returns two rows where one value is needed, which MySQL reports as error 1242, but just for
    // a rule named FALHA; the company row written earlier in the same save passes.
    core::Conexao& admin = testsupport::BancoDeTeste::instancia().admin();
    admin.executa("DROP TRIGGER IF EXISTS falha_regra");
    // The rule rows' insert fails on the server, after their delete ran.
    admin.executa("CREATE TRIGGER falha_regra BEFORE INSERT ON PRODUTOS_TRIBUTACAO FOR EACH ROW "
                  "SET NEW.PRODTRIB_CST = IF(NEW.PRODTRIB_TRIB = 'FALHA', (SELECT 1 UNION SELECT 2), NEW.PRODTRIB_CST)");
    mostra("P1");
    grade("GRIDTRIBICMS")->adicionaCelulas({"ICMS SAIDA", "00", "FALHA"}, 1);
    poe("TXTDSCPRO", "PARAFUSO LONGO");
    // A valid company row, so that the save gets past it and there is something to undo when the
    // rules fail.
    linhaValida();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Deseja salvar as alterações?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, ATENCAO,
                       u"O banco de dados recusou a operação, que não foi concluída (erro 1242).", Button::Ok);
        salva();
    }
    // Removed before the checks. The constructor empties tables but does not drop triggers, so one
    // left behind would stay for the tests that follow.
    admin.executa("DROP TRIGGER falha_regra");
    EXPECT_EQ(cx().consulta("SELECT PROD_NOME FROM PRODUTOS").texto(0), "PARAFUSO");
    // The one row is the old rule VELHA. Its delete had already run, so finding it here shows that
    // the delete was undone along with the product's new name and the company row.
    EXPECT_EQ(contaTrib("COD_PROD = 'P1'"), 1) << "no company row was left";
    EXPECT_EQ(products::RegrasDoProduto(cx(), "P1")[0].PRODTRIB_TRIB, "VELHA");
}

TEST_F(Tributacao, MostrarOutroProdutoNaoTrocaIpiIssqnSat)
{
    cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO, TRIB_TIPO_CST, TRIB_CST) VALUES "
                 "('3', 'IPI INDUSTRIA', 'SAIDA', 'IPI', '50'), ('4', 'ISS PADRAO', 'SAIDA', 'ISSQN', '')");
    produto("P1", "PARAFUSO", "PROD_TRIB_IPI=", {"3-IPI INDUSTRIA"});
    cx().executa("UPDATE PRODUTOS SET PROD_TRIB_ISSQN = '4-ISS PADRAO', PROD_TRIB_SAT = '7' WHERE PROD_CODIGO = 'P1'");
    produto("P2", "PREGO");
    cx().executa("UPDATE PRODUTOS SET PROD_TRIB_IPI = '', PROD_TRIB_ISSQN = '', PROD_TRIB_SAT = '9' "
                 "WHERE PROD_CODIGO = 'P2'");
    // P2 is shown first because its three fields differ from P1's: two are empty and PROD_TRIB_SAT
    // is 9 instead of 7. Anything left over from P2 would be written into P1 by the save below.
    mostra("P2");
    mostra("P1");
    EXPECT_EQ(texto("cmbTribIPI"), "3-IPI INDUSTRIA");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO, "Deseja salvar as alterações?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);
        roteiro.expect(Icon::None, "KORVANTO", "Produto alterado com sucesso.", Button::Ok);
        salva();
    }
    const core::Registros r =
        cx().consulta("SELECT PROD_TRIB_IPI, PROD_TRIB_ISSQN, PROD_TRIB_SAT FROM PRODUTOS WHERE PROD_CODIGO = 'P1'");
    EXPECT_EQ(r.texto(0), "3-IPI INDUSTRIA");
    EXPECT_EQ(r.texto(1), "4-ISS PADRAO");
    EXPECT_EQ(r.texto(2), "7");
}

TEST_F(Tributacao, BotoesAbremOsCadastrosERecarregam)
{
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        // The function runs when the button opens the named form, and inserts the row an operator
        // would have registered there. The list can hold the new entry only if the button's
        // handler reads the table again after the form closes.
        roteiro.expectModal("FrmCadastroTributacao", [](QDialog*) {
            cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_TIPO, TRIB_TIPO_CST, TRIB_CST) "
                         "VALUES ('8', 'IPI NOVO', 'SAIDA', 'IPI', '50')");
            return 0;
        });
        QTest::mouseClick(w<QPushButton>("cmdCadTribut"), Qt::LeftButton);
    }
    EXPECT_GE(combo("cmbTribIPI")->findText("8-IPI NOVO"), 0) << "the rule lists are rebuilt";
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmCadastroCategoria", [](QDialog*) {
            cx().executa("INSERT INTO CADASTRO_CATEGORIA (CAT_COD, CAT_DESC) VALUES (4, 'NOVA')");
            return 0;
        });
        QTest::mouseClick(w<QPushButton>("CMDCATEGORIA"), Qt::LeftButton);
    }
    EXPECT_EQ(combo("CMBCATEGORIA")->itemText(0), "4 - NOVA");
}

// --- the NCM -------------------------------------------------------------------------------------

TEST_F(Tributacao, NcmSemTabelaAceitaTudo)
{
    // The constructor has emptied NCM and nothing is inserted here, so there are no codes to
    // compare with and even "abc%" is accepted without a message.
    produto("P1", "PARAFUSO");
    mostra("P1");
    poe("MSKNCM", "abc%");
    sai("MSKNCM");
    EXPECT_EQ(texto("MSKNCM"), "abc%");
    w<QCheckBox>("chkservico")->setChecked(true);
    sai("MSKNCM");
    EXPECT_EQ(texto("MSKNCM"), "abc%") << "without codes a service keeps its NCM too";
}

TEST_F(Tributacao, NcmConferidoComATabela)
{
    // With codes in the table the check applies, in contrast to NcmSemTabelaAceitaTudo. S1 holds a
    // code that is not among them and is a service, so loading it must give the zeros rather than
    // a message.
    cx().executa("INSERT INTO NCM (NCM) VALUES ('01012100'), ('01019000'), ('10011100')");
    produto("P1", "PARAFUSO");
    cx().executa("UPDATE PRODUTOS SET PROD_NCM = '01012100' WHERE PROD_CODIGO = 'P1'");
    produto("S1", "INSTALACAO");
    cx().executa("UPDATE PRODUTOS SET PROD_NCM = '12345678', PROD_SERVICO = 'S', PROD_UTIL_NOTA = 'N' "
                 "WHERE PROD_CODIGO = 'S1'");
    mostra("S1");
    EXPECT_EQ(texto("MSKNCM"), "00000000") << "a service gets 00000000 when loaded";
    EXPECT_EQ(texto("cmbGenSped"), u"00-Serviço"_qs);
    mostra("P1");
    EXPECT_EQ(texto("cmbGenSped"), "01-Animais vivos");
    poe("MSKNCM", "1012100");
    sai("MSKNCM");
    EXPECT_EQ(texto("MSKNCM"), "1012100") << "the comparison is numeric; the text stays as typed";
    // "%" and "0101%" would match rows if the text went into a LIKE pattern as it is; here they
    // must be refused like any other text that is not a listed code.
    for (const char* ruim : {"abc", "%", "0101%", "99999999"}) {
        SCOPED_TRACE(ruim);
        poe("MSKNCM", ruim);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::None, "KORVANTO", "NCM Inexistente", Button::Ok);
        sai("MSKNCM");
        EXPECT_EQ(texto("MSKNCM"), "");
    }
    // The genre follows the first two characters as typed. The accepted "1012100" begins with 10,
    // hence Cereais, although it equals 01012100 as a number. The four refused texts then leave
    // that genre in place.
    EXPECT_EQ(texto("cmbGenSped"), "10-Cereais") << "a refused NCM leaves the genre as it was";
    // A listed code this time, so the zeros come from the service box and not from a refusal.
    poe("MSKNCM", "01012100");
    w<QCheckBox>("chkservico")->setChecked(true);
    sai("MSKNCM");
    EXPECT_EQ(texto("MSKNCM"), "00000000");
}

TEST_F(Tributacao, NcmCompletaEBackspaceDesfaz)
{
    // The second code holds an underscore, which in SQL's LIKE stands for any one character.
    // Matched that way, "0101_" would also fit 01012100.
    cx().executa("INSERT INTO NCM (NCM) VALUES ('01012100'), ('0101_999')");
    form();
    QLineEdit* ncm = w("MSKNCM");
    // Four characters are typed and the field grows to eight, with the added part selected so that
    // the next key replaces it. Both codes begin with 0101, so the test checks the length and the
    // selection and not which code was offered.
    QTest::keyClicks(ncm, "0101");
    EXPECT_EQ(ncm->text().left(4), "0101");
    EXPECT_EQ(ncm->text().size(), 8);
    EXPECT_EQ(ncm->selectedText(), ncm->text().mid(4));
    QTest::keyClick(ncm, Qt::Key_Backspace);
    EXPECT_EQ(ncm->text(), "0101") << "the completion is removed and not offered again at once";
    ncm->clear();
    QTest::keyClicks(ncm, "0101_");
    EXPECT_EQ(ncm->text(), "0101_999") << "_ matches only itself";
    ncm->clear();
    QTest::keyClicks(ncm, "%");
    EXPECT_EQ(ncm->text(), "%") << "% matches only itself";
}

TEST_F(Tributacao, NovoProdutoComNcmDigitadoSemZero)
{
    cx().executa("INSERT INTO NCM (NCM) VALUES ('01012100')");
    form();
    preenche("N1");
    poe("MSKNCM", "1012100");
    // Accepted without a message, since the comparison is numeric. The save then stores the text
    // as typed, 1012100, without the leading zero of the table's code.
    sai("MSKNCM");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "CFOP invalido, verifique", Button::Ok);
    roteiro.expect(Icon::Information, ATENCAO, "Produto incluso com sucesso.", Button::Ok);
    salva();
    EXPECT_EQ(cx().consulta("SELECT PROD_NCM FROM PRODUTOS WHERE PROD_CODIGO = 'N1'").texto(0), "1012100");
}

} // namespace
