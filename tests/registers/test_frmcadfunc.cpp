/*
 * Drives the employee registration form through its widgets against a test database and checks
 * what it stores, shows, asks and prints. BaseFunc empties the employee and firm tables and seeds
 * two firms, Func grants the rights and opens the form on first use, and Cartoes adds a fixed
 * clock, a printer catalogue and a record of the printed text. Tests act on fields and buttons by
 * object name, then read the outcome back from the fields or by SQL. Messages and modal dialogs
 * are answered by a ScriptedInteraction, whose expectations must be queued before the click or key
 * that raises them. Rows a test needs at opening go in before the first use of form(), because the
 * form proposes its next code from them.
 */
#include "abertura.h"

#include "registers/frmcadfunc.h"
#include "registers/funcionarios.h"
#include "registers/novocodigo.h"

#include "core/conexao.h"
#include "widgets/editmonetario.h"
#include "widgets/impressoras.h"
#include "widgets/mascara.h"
#include "core/sessao.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "shell/mdicadastros.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"
#include "support/textoimpresso.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The column text is pasted into the SELECT, so an expression such as DATE_FORMAT(...) or
// CHAR_LENGTH(...) works as well as a plain name. A missing row gives a marker text, which keeps
// it apart from a row whose column is empty.
QString coluna(int codigo, const QString& col)
{
    const core::Registros r = cx().consulta("SELECT " + col + " FROM FUNCIONARIOS WHERE FUCOD = ?", {codigo});
    return r.eof() ? QStringLiteral("<sem linha>") : r.texto(0);
}

// The condition goes into the WHERE as raw SQL. Without one, 1=1 counts every row, including
// employees with status I, since excluding an employee only changes the status.
int contagem(const QString& condicao = "1=1")
{
    return cx().consulta("SELECT COUNT(*) FROM FUNCIONARIOS WHERE " + condicao).campo(0).toInt();
}

// Fills the columns a test does not choose with fixed values that the listing, detail and time
// card tests look for: AJUDANTE, book 7, RUA DAS FLORES, and 2020-03-02, which prints as
// 02/03/2020. Changing one here breaks those expectations. The firm code is not checked, so 99 can
// stand for a firm that does not exist.
void insereFunc(int codigo, const QString& nome, const QVariant& empresa = 1, const QString& status = "A",
                const QString& cartao = "", const QString& rg = "")
{
    cx().executa("INSERT INTO FUNCIONARIOS (FUCOD, FUNOM, FUEMP, FUSTATUS, FUNCART, FURG, FUFUNC, FULIVRO, FUEND, "
                 "FUCID, FUTEL, FUDATCAD, FUDATNC) VALUES (?, ?, ?, ?, ?, ?, 'AJUDANTE', 7, 'RUA DAS FLORES', "
                 "'SANTOS', '(13)3222-1111', '2020-03-02', '1990-01-15')",
                 {codigo, nome, empresa, status, cartao, rg});
}

// Installs itself as the program's printer catalogue for as long as it lives and uninstalls itself
// on destruction, so no pointer to a dead object stays behind for the next test.
struct CatalogoDeTeste final : core::CatalogoImpressoras {
    CatalogoDeTeste() { core::instalaCatalogoImpressoras(this); }
    ~CatalogoDeTeste() override { core::instalaCatalogoImpressoras(nullptr); }
    // An empty default name also empties the list, so clearing padraoDoSistema is enough to
    // present a machine with no printer at all.
    QStringList nomes() const override { return padraoDoSistema.isEmpty() ? QStringList() : QStringList {padraoDoSistema}; }
    QString padrao() const override { return padraoDoSistema; }
    QString padraoDoSistema = QStringLiteral("Etiquetas RH");
};

// Common ground for the tests. The temporary environment is a member, so it is in place before the
// constructor body connects the program and the database.
struct BaseFunc : testing::Test {
    testsupport::AmbienteTemporario amb;
    BaseFunc()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database object is shared through instancia(), so rows left by an earlier test have
        // to go. Many tests rely on an empty table, where the first employee saved gets code 1.
        cx().executa("DELETE FROM FUNCIONARIOS");
        cx().executa("DELETE FROM EMPRESAS");
        // These are the only firms. Employees given firm 99 therefore have an employer that cannot
        // be found.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_END, EMP_CNPJ, EMP_REGIME) VALUES "
                     "(1, 'PADARIA ESTRELA', 'AV BRASIL 10', '12.345.678/0001-90', 'SIMPLES'), "
                     "(2, 'MERCADO SOL', 'RUA B 20', '98.765.432/0001-10', 'NORMAL')");
    }
    // Releases the clock here even though only Cartoes fixes it, so a pinned date cannot leak into
    // a later test.
    ~BaseFunc() override { platform::fixaAgora(std::nullopt); }
};

const QString ALTERACOES = u"Deseja salvar as alterações feitas?"_qs;
const QString EXCLUI = u"Deseja realmente excluir este Funcionário?"_qs;
// The line break inside the question is part of the expected text.
const QString REATIVA = u"Este funcionário foi excluido.\r\nDeseja ativar novamente?"_qs;
const QString SAIR = u"Deseja realmente sair do formulário?"_qs;
const QString PRONTA = u"Certifique que a impressora esteja pronta."_qs;

// The form as the menu opens it, for an operator granted it and its ten buttons.
struct Func : BaseFunc {
    // Belongs to the derived fixture, so it is destroyed before the members of BaseFunc: the form
    // closes while the temporary environment still exists.
    std::unique_ptr<registers::FrmCadFunc> m_form;
    Func()
    {
        // The rights are granted before the form exists, because it is opened through the rights
        // gate. The constructor does not open it, which leaves the test free to insert rows first.
        registerstest::concedeDireitos("FrmCadFunc", {"btnContrato", "btnTermoResp", "btnFundoG", "btnFichaFam",
                                                      "btnAdvert", "btnCartao", "btnListagem", "btnNovo",
                                                      "btnSalvar", "btnExcluir"});
    }
    // Opens the form on the first call and hands back the same one afterwards. When that first
    // call happens matters: with employee 4 already inserted the form proposes 5, while a row
    // inserted after opening does not change the code already shown.
    registers::FrmCadFunc& form()
    {
        if (!m_form)
            m_form = registerstest::abrePeloPortao<registers::FrmCadFunc>("FrmCadFunc", u"Cadastro de Funcionários"_qs);
        return *m_form;
    }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    // A click on the file of that name in the photo's file list.
    void clicaArquivo(const QString& nome)
    {
        // The item is scrolled into view before its rectangle is taken, since the click is given
        // in viewport coordinates. A failed ASSERT in this helper leaves only the helper; the test
        // itself runs on.
        auto* lista = w<QListWidget>("Arquivos");
        const QList<QListWidgetItem*> achados = lista->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << nome.toStdString();
        lista->scrollToItem(achados[0]);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(achados[0]).center());
    }
    // A click on the folder in the photo's folder tree, opened down to it as
    // the operator opens it.
    void clicaPasta(const QString& pasta)
    {
        auto* arvore = w<QTreeView>("DirCaminho");
        auto* modelo = qobject_cast<QFileSystemModel*>(arvore->model());
        ASSERT_TRUE(modelo);
        ASSERT_TRUE(arvore->isVisible() && arvore->isEnabled());
        QModelIndex i = modelo->index(pasta);
        ASSERT_TRUE(i.isValid()) << pasta.toStdString();
        arvore->scrollTo(i);
        // The folders above load their lists while they open; click once they stand still.
        QTest::qWait(200);
        // The index and the scroll position are taken again after the wait, because folders that
        // loaded meanwhile may have moved the row.
        i = modelo->index(pasta);
        arvore->scrollTo(i);
        const QRect r = arvore->visualRect(i);
        // A click outside the viewport would reach no row, so the top left corner of the row, four
        // pixels in, has to be visible first.
        ASSERT_TRUE(arvore->viewport()->rect().contains(r.topLeft() + QPoint(4, 4))) << pasta.toStdString();
        // Clicks near the left end of the row, where a long name is still on screen: 20 pixels in
        // for a row 200 wide, but 15 for one only 30 wide.
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + std::min(20, r.width() / 2), r.center().y()));
    }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        // Goes through form(), so looking up a widget opens the form if no one has yet. The lookup
        // matches both type and object name; the masked and money boxes are also found as plain
        // QLineEdit, which is why texto() can read them.
        W* x = form().findChild<W*>(nome);
        EXPECT_TRUE(x) << nome;
        return x;
    }
    QString texto(const char* nome) { return w(nome)->text(); }
    // Sets the text in one go, without key or focus events, so only what the form does on a text
    // change takes part. Use digita() where the reaction to single keys is being tested.
    void poe(const char* nome, const QString& t) { w(nome)->setText(t); }
    void digita(const char* nome, const QString& t) { QTest::keyClicks(w(nome), t); }
    void enter(const char* nome) { QTest::keyClick(w(nome), Qt::Key_Return); }
    // Sends the focus event straight to the field, so its entry handling runs at once even while
    // the form is not shown. It does not move the real keyboard focus.
    void entra(const char* nome)
    {
        QFocusEvent fe(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w(nome), &fe);
    }
    void sai(const char* nome)
    {
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w(nome), &fe);
    }
    // Enter in the code field is what loads the employee; setting the text alone loads nobody.
    void carrega(int codigo)
    {
        poe("txtCod", QString::number(codigo));
        enter("txtCod");
    }
    // The least a save takes: both dates.
    void datas()
    {
        poe("TXTDATFU", "15/01/1990");
        poe("TXTDATCADFU", "02/03/2020");
    }
};

// Takes a new employee through the whole round: typed, saved without a question, read from the
// table, then loaded back into the same form.
TEST_F(Func, NovoGravaSemPerguntaECarregaDeVolta)
{
    insereFunc(4, "ANTIGO");
    EXPECT_EQ(form().windowTitle(), u"Cadastro de Funcionários"_qs);
    // The proposal is the highest code plus one: the single row has code 4, so 5 is offered, not
    // 2.
    EXPECT_EQ(texto("txtCod"), "5");
    EXPECT_EQ(texto("txtCodEmpr"), "1");
    // Typed in small letters on purpose, as the name and address are expected to be stored in
    // capitals.
    digita("TXTNOMFU", "maria silva");
    digita("TXTENDFU", "rua a, 5");
    entra("TXTCEPFU");
    // The field is entered first so that its mask is on: the bare digits 11010020 end up stored as
    // 11.010.020. The call is made on the MascaraEdit type because setText is not virtual in
    // QLineEdit.
    w<core::MascaraEdit>("TXTCEPFU")->setText("11010020");
    entra("TXTDATFU");
    w<core::MascaraEdit>("TXTDATFU")->setText("15011990");
    entra("TxTTELFU");
    poe("TXTDATCADFU", "02/03/2020");
    poe("TxtRGFU", "12.345.678");
    poe("txtRG1", "SP");
    poe("TxtNroLivro", "12,5");
    poe("txtCodEmpr", "2");
    poe("TxtnCart", "31");
    w<core::EditMonetario>("MskSalar")->setText("1234,56");
    w<core::EditMonetario>("MskINSS")->setText("8");
    {
        testsupport::ScriptedInteraction roteiro;   // no question for a new employee
        clica("btnSalvar");
        roteiro.verifyDone();
    }
    EXPECT_EQ(coluna(5, "FUNOM"), "MARIA SILVA");
    EXPECT_EQ(coluna(5, "FUEND"), "RUA A, 5");
    EXPECT_EQ(coluna(5, "FUCEP"), "11.010.020");
    EXPECT_EQ(coluna(5, "FUTEL"), "(__)____-____");   // entered and left untouched: its prompt
    EXPECT_EQ(coluna(5, "FUPIS"), "");                // never entered
    EXPECT_EQ(coluna(5, "DATE_FORMAT(FUDATNC, '%d/%m/%Y')"), "15/01/1990");
    EXPECT_EQ(coluna(5, "DATE_FORMAT(FUDATCAD, '%d/%m/%Y')"), "02/03/2020");
    // The RG number and its complement share one column. The ten characters of 12.345.678 are
    // followed directly by SP, and loading splits them again.
    EXPECT_EQ(coluna(5, "FURG"), "12.345.678SP");
    EXPECT_EQ(coluna(5, "FUEMP"), "2");
    // The salary is stored with a decimal comma and no thousands mark, while the form shows the
    // same value as 1.234,56 once loaded.
    EXPECT_EQ(coluna(5, "FUSALAR"), "1234,56");
    EXPECT_EQ(coluna(5, "FUNINSS"), "8");
    EXPECT_EQ(coluna(5, "FULIVRO"), "12,5");
    EXPECT_EQ(coluna(5, "FUSTATUS"), "A");
    // Cleared, the next code proposed.
    EXPECT_EQ(texto("TXTNOMFU"), "");
    // The money boxes clear to 0,00 and not to an empty text, unlike the other fields.
    EXPECT_EQ(texto("MskSalar"), "0,00");
    EXPECT_EQ(texto("txtCodEmpr"), "");
    EXPECT_EQ(texto("txtCod"), "6");

    carrega(5);
    EXPECT_EQ(texto("TXTNOMFU"), "MARIA SILVA");
    EXPECT_EQ(texto("TXTDATFU"), "15/01/1990");
    EXPECT_EQ(texto("TXTDATCADFU"), "02/03/2020");
    EXPECT_EQ(texto("TxtRGFU"), "12.345.678");
    EXPECT_EQ(texto("txtRG1"), "SP");
    EXPECT_EQ(texto("txtCodEmpr"), "2");
    EXPECT_EQ(texto("txtNEmpr"), "MERCADO SOL");
    EXPECT_EQ(texto("MskSalar"), "1.234,56");
    EXPECT_EQ(texto("MskINSS"), "8,00");
    EXPECT_EQ(texto("TxtnCart"), "31");
}

TEST_F(Func, RgCurtoVoltaSemRepetirOComplemento)
{
    form();
    datas();
    poe("TxtRGFU", "1234567");
    poe("txtRG1", "RJ");
    clica("btnSalvar");
    // The number part takes ten places: 1234567 has seven characters, so three spaces come before
    // RJ. Loading drops the padding again.
    EXPECT_EQ(coluna(1, "FURG"), "1234567   RJ");
    carrega(1);
    EXPECT_EQ(texto("TxtRGFU"), "1234567");
    EXPECT_EQ(texto("txtRG1"), "RJ");
    // A stored RG of six characters ends before the eleventh place where a complement begins, so
    // the complement field stays empty.
    insereFunc(2, "SEM COMPLEMENTO", 1, "A", "", "998877");
    carrega(2);
    EXPECT_EQ(texto("TxtRGFU"), "998877");
    EXPECT_EQ(texto("txtRG1"), "");
}

// Saving a loaded employee asks first. Answering No leaves the row as it was and keeps the edited
// text in the form, so the same change can be saved by a second click.
TEST_F(Func, CarregadoPerguntaAntesDeGravarENaoDeixaTudoComoEstava)
{
    insereFunc(3, "JOSE");
    carrega(3);
    EXPECT_EQ(texto("TXTNOMFU"), "JOSE");
    poe("TXTNOMFU", "JOSE CARLOS");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "Aviso de Ateração de Cadastro.", ALTERACOES, Button::No, Button::No);
    clica("btnSalvar");
    EXPECT_EQ(coluna(3, "FUNOM"), "JOSE");
    EXPECT_EQ(texto("TXTNOMFU"), "JOSE CARLOS");
    EXPECT_EQ(texto("txtCod"), "3");
    roteiro.expect(Icon::Question, "Aviso de Ateração de Cadastro.", ALTERACOES, Button::Yes, Button::No);
    clica("btnSalvar");
    EXPECT_EQ(coluna(3, "FUNOM"), "JOSE CARLOS");
    // Still one row: the save rewrote employee 3 and did not insert another.
    EXPECT_EQ(contagem(), 1);
    EXPECT_EQ(texto("txtCod"), "4");
}

TEST_F(Func, ChecagensDoSalvarNadaGravam)
{
    // One refused save: what goes into the code and the two dates, and the message expected for
    // it.
    struct Caso {
        const char* codigo;
        const char* nascimento;
        const char* admissao;
        const char16_t* titulo;
        const char16_t* texto;
    };
    // Besides missing values, the rows cover a code of blanks only, a date mask left unfilled, a
    // day that does not exist (31/02) and a month that does not exist (02/13).
    const Caso casos[] = {
        {"", "15/01/1990", "02/03/2020", u"Atenção!...Aviso de Erro", u" Falta código do Funcionário."},
        {"   ", "15/01/1990", "02/03/2020", u"Atenção!...Aviso de Erro", u" Falta código do Funcionário."},
        {"7", "", "02/03/2020", u"Atenção erro de digitação.", u"Existe campos com datas erradas"},
        {"7", "__/__/____", "02/03/2020", u"Atenção erro de digitação.", u"Existe campos com datas erradas"},
        {"7", "31/02/1990", "02/03/2020", u"Atenção erro de digitação.", u"Existe campos com datas erradas"},
        {"7", "15/01/1990", "", u"Atenção erro de digitação.", u"Existe campos com datas erradas"},
        {"7", "15/01/1990", "02/13/2020", u"Atenção erro de digitação.", u"Existe campos com datas erradas"},
        // Both broken: the code is checked first.
        {"", "", "", u"Atenção!...Aviso de Erro", u" Falta código do Funcionário."},
    };
    // The cases share one form, and a refused save keeps what was typed, so each turn sets all
    // four fields anew. The count of 0 and the name still in place show that nothing was written
    // or cleared.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + "|" + c.nascimento + "|" + c.admissao);
        poe("txtCod", c.codigo);
        poe("TXTNOMFU", "ANA");
        poe("TXTDATFU", c.nascimento);
        poe("TXTDATCADFU", c.admissao);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, QString::fromUtf16(c.titulo), QString::fromUtf16(c.texto), Button::Ok);
        clica("btnSalvar");
        roteiro.verifyDone();
        EXPECT_EQ(contagem(), 0);
        EXPECT_EQ(texto("TXTNOMFU"), "ANA");
    }
}

TEST_F(Func, ExcluidoEReativadoAoCarregarOuLimpoAoRecusar)
{
    insereFunc(2, "PEDRO", 1, "I");
    insereFunc(8, "LUCAS", 1, "I");
    form();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, u"Atenção aviso de funcionário inativo"_qs, REATIVA, Button::Yes, Button::No);
    carrega(2);
    EXPECT_EQ(coluna(2, "FUSTATUS"), "A");   // at once, before any save
    EXPECT_EQ(texto("TXTNOMFU"), "PEDRO");

    roteiro.expect(Icon::Question, u"Atenção aviso de funcionário inativo"_qs, REATIVA, Button::No, Button::No);
    carrega(8);
    EXPECT_EQ(coluna(8, "FUSTATUS"), "I");
    EXPECT_EQ(texto("TXTNOMFU"), "");
    // Inactive employees still occupy their codes: the highest is 8, so 9 is proposed.
    EXPECT_EQ(texto("txtCod"), "9");
}

// "Excluir" reaches only the employee loaded and still shown.
TEST_F(Func, ExcluirSoAtingeOFuncionarioCarregado)
{
    insereFunc(1, "ANA");
    insereFunc(2, "BIA");
    form();
    testsupport::ScriptedInteraction roteiro;   // nothing asked while nobody is loaded
    // Setting the code without Enter loads nobody, so the button has no one to act on. The script
    // holds no expectation at this point, so a question would be unexpected.
    poe("txtCod", "1");
    clica("btnExcluir");                  // typed, never loaded
    carrega(5);                                 // names nobody
    clica("btnExcluir");
    roteiro.verifyDone();
    EXPECT_EQ(contagem("FUSTATUS = 'A'"), 2);

    carrega(1);
    // Starting a new record lets go of employee 1, so the next click on the button must not reach
    // that row.
    clica("btnNovo");
    EXPECT_EQ(texto("txtCod"), "3");
    clica("btnExcluir");                  // the proposed code
    poe("txtCod", "2");
    clica("btnExcluir");                  // another employee typed over the loaded one
    roteiro.verifyDone();
    EXPECT_EQ(contagem("FUSTATUS = 'A'"), 2);

    carrega(2);
    roteiro.expect(Icon::Question, u"Atenção!... Aviso de Sistema"_qs, EXCLUI, Button::No, Button::No);
    clica("btnExcluir");
    EXPECT_EQ(coluna(2, "FUSTATUS"), "A");
    roteiro.expect(Icon::Question, u"Atenção!... Aviso de Sistema"_qs, EXCLUI, Button::Yes, Button::No);
    clica("btnExcluir");
    EXPECT_EQ(coluna(2, "FUSTATUS"), "I");
    EXPECT_EQ(coluna(1, "FUSTATUS"), "A");
    EXPECT_EQ(texto("TXTNOMFU"), "");
    // Excluding keeps the row and sets its status to I, so code 2 stays taken and the next
    // proposal is 3.
    EXPECT_EQ(texto("txtCod"), "3");
}

// The form must be opened before the second insert. It then holds a proposal of 2 that has become
// stale, and the save has to move on to 3 without touching the row the other terminal wrote.
TEST_F(Func, CodigoTomadoPorOutroTerminalVaiParaOProximo)
{
    insereFunc(1, "ANA");
    form();
    EXPECT_EQ(texto("txtCod"), "2");
    insereFunc(2, "DE OUTRO TERMINAL");   // saved elsewhere meanwhile
    poe("TXTNOMFU", "NOVO");
    datas();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "Atenção",
                   u"O código 2 já foi usado em outro terminal; o registro foi gravado com o código 3."_qs, Button::Ok);
    clica("btnSalvar");
    roteiro.verifyDone();
    EXPECT_EQ(coluna(2, "FUNOM"), "DE OUTRO TERMINAL");
    EXPECT_EQ(coluna(3, "FUNOM"), "NOVO");
}

// An employee whose firm cannot be found is not shown: after the message only the code remains,
// and the rest of the form is blank or, for the salary, 0,00.
TEST_F(Func, EmpresaDesconhecidaEsvaziaTudoMenosOCodigo)
{
    insereFunc(6, "RITA", 99);
    form();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, u"Empresa não cadastrada"_qs, "Nenhuma empresa cadastrada, Verifique.", Button::Ok);
    carrega(6);
    roteiro.verifyDone();
    EXPECT_EQ(texto("txtCod"), "6");
    for (const char* nome : {"TXTNOMFU", "TXTENDFU", "TXTCIDFU", "TXTDATCADFU", "txtCodEmpr", "txtNEmpr", "TxtnCart",
                             "TXTDATFU", "TxTTELFU"})
        EXPECT_EQ(texto(nome), "") << nome;
    EXPECT_EQ(texto("MskSalar"), "0,00");

    // Typed in the employer box: Enter looks the firm up.
    poe("txtCodEmpr", "1");
    enter("txtCodEmpr");
    EXPECT_EQ(texto("txtNEmpr"), "PADARIA ESTRELA");
    // The letter empties the whole box, the digit before it included: 1a leaves nothing, not 1.
    poe("txtCodEmpr", "1a");
    EXPECT_EQ(texto("txtCodEmpr"), "");   // only digits stay
}

// Walks through the reactions of single fields on one form and saves at the end, so values set
// early, such as the admission date, are still there for that save.
TEST_F(Func, EntradaDosCampos)
{
    form();
    // A name typed with a digit is cleaned on the first Enter and accepted on the second.
    digita("TXTNOMFU", "joao2 da silva");
    EXPECT_EQ(texto("TXTNOMFU"), "JOAO2 DA SILVA");
    // The first Enter only removes the digit, turning JOAO2 into JOAO, and leaves the cleaned name
    // to be confirmed by the second.
    enter("TXTNOMFU");
    EXPECT_EQ(texto("TXTNOMFU"), "JOAO DA SILVA");
    enter("TXTNOMFU");
    EXPECT_EQ(texto("TXTNOMFU"), "JOAO DA SILVA");
    // A licence category of letters is emptied by Enter, kept when the field is left.
    poe("txtCategoHab", "AB");
    sai("txtCategoHab");
    EXPECT_EQ(texto("txtCategoHab"), "AB");
    enter("txtCategoHab");
    EXPECT_EQ(texto("txtCategoHab"), "");
    poe("TxtnCart", "12");
    enter("TxtnCart");
    EXPECT_EQ(texto("TxtnCart"), "12");
    // The admission date gets its slashes as it is typed.
    digita("TXTDATCADFU", "02032020");
    EXPECT_EQ(texto("TXTDATCADFU"), "02/03/2020");
    // Masks come on entering.
    entra("MskPIS");
    EXPECT_EQ(texto("MskPIS"), "___._____.__._");
    entra("TXTCICFU");
    EXPECT_EQ(texto("TXTCICFU"), "___.___.___-__");
    // Apostrophes become "´" on leaving, and in any case when saved.
    poe("TXTNOMFU", "D'AVILA");
    sai("TXTNOMFU");
    EXPECT_EQ(texto("TXTNOMFU"), u"D´AVILA"_qs);
    poe("TXTMAE", "ANA D'ARC");
    // These two fields are filled without a focus-out event, so their apostrophes can only be
    // replaced by the save itself.
    poe("TxtObs", "CHEGA 8H, SAI 17H D'AGUA");
    // Only the birth date is still missing here; the admission date typed above is in place, and a
    // save needs both.
    poe("TXTDATFU", "15/01/1990");
    clica("btnSalvar");
    EXPECT_EQ(coluna(1, "FUNOM"), u"D´AVILA"_qs);
    EXPECT_EQ(coluna(1, "FUMAE"), u"ANA D´ARC"_qs);
    EXPECT_EQ(coluna(1, "FUOBS"), u"CHEGA 8H, SAI 17H D´AGUA"_qs);
}

TEST_F(Func, EntradaRuimNaoPassaDaColunaNemDoNumero)
{
    form();
    datas();
    // The observation box holds what its column holds.
    poe("TxtObs", QString(5000, u'X'));
    EXPECT_EQ(texto("TxtObs").size(), 250);
    // Letters never get into the money boxes, typed as the operator types.
    form().show();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    for (const char* caixa : {"MskSalar", "MskINSS"}) {
        w(caixa)->setFocus();
        ASSERT_TRUE(w(caixa)->hasFocus()) << caixa;
        w(caixa)->clear();
        // From 1a5b0,7x5 the letters drop out and 150,75 remains, while abc leaves nothing. The
        // comparison uses std::string because two char pointers would compare addresses and not
        // text.
        digita(caixa, caixa == std::string("MskSalar") ? "1a5b0,7x5" : "abc");
    }
    EXPECT_EQ(texto("MskINSS"), "");
    // Moving the focus away is what formats the empty INSS box: it is blank before this and 0,00
    // after.
    w("TxtObs")->setFocus();
    EXPECT_EQ(texto("MskSalar"), "150,75");
    EXPECT_EQ(texto("MskINSS"), "0,00");
    clica("btnSalvar");
    EXPECT_EQ(coluna(1, "CHAR_LENGTH(FUOBS)"), "250");
    EXPECT_EQ(coluna(1, "FUSALAR"), "150,75");
    EXPECT_EQ(coluna(1, "FUNINSS"), "0");
}

// Follows a photo from the folder tree to the stored path, then tries a file that is no picture
// and a path that is too long. The steps depend on each other: the folder chosen first is still
// listed when the false picture is clicked.
TEST_F(Func, FotoEscolhidaNaPastaEGravadaOuRecusadaQuandoLongaDemais)
{
    QTemporaryDir pasta;
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(pasta.filePath("rosto.png")));
    // The temporary QFile closes at the end of the statement and leaves an empty text file, which
    // the list of pictures must not show.
    QFile(pasta.filePath("notas.txt")).open(QIODevice::WriteOnly);
    {
        // The inner block closes the file, so its content is on disk before the form reads it.
        QFile falsa(pasta.filePath("falsa.png"));   // named as a picture, holding none
        ASSERT_TRUE(falsa.open(QIODevice::WriteOnly));
        falsa.write("nao sou uma imagem");
    }
    // The form has to be on screen, because the clicks on the tree and the list use the positions
    // of visible rows.
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    clica("btnFoto");
    EXPECT_TRUE(w<QWidget>("Arquivos")->isEnabled());
    clicaPasta(pasta.path());
    auto* arquivos = w<QListWidget>("Arquivos");
    ASSERT_EQ(arquivos->count(), 2);   // image files only
    EXPECT_EQ(arquivos->item(0)->text(), "falsa.png");
    EXPECT_EQ(arquivos->item(1)->text(), "rosto.png");
    clicaArquivo("rosto.png");
    // The form keeps the path with the separators of the platform, so the expected path is
    // converted the same way.
    const QString caminho = QDir::toNativeSeparators(pasta.filePath("rosto.png"));
    EXPECT_EQ(form().caminhoFoto(), caminho);
    clica("btnConfirma");
    EXPECT_FALSE(w<QWidget>("Arquivos")->isEnabled());
    poe("TXTNOMFU", "COM FOTO");
    datas();
    clica("btnSalvar");
    EXPECT_EQ(coluna(1, "FUFOTO"), caminho);
    // Loads the saved employee again, so the picture checked next comes from the path stored in
    // the row.
    carrega(1);
    EXPECT_FALSE(w<QLabel>("imgFoto")->pixmap().isNull());

    // Confirmed, the lists are closed until "Buscar" again; a file that holds
    // no picture leaves no path.
    EXPECT_FALSE(w<QWidget>("DirCaminho")->isEnabled());
    clica("btnFoto");
    clicaArquivo("falsa.png");
    EXPECT_EQ(form().caminhoFoto(), "");

    // A path longer than the column holds is refused with a message (one folder
    // of a long name, so that the tree shows it without scrolling sideways).
    QString longa;
    // The piece has 21 characters, so twelve of them make 252, cut to 240 below. With the 10
    // characters of /rosto.png that is already 250, and the temporary folder in front takes the
    // path over the limit.
    while (longa.size() < 240)
        longa += "pasta_de_fotos_do_rh_";
    const QString funda = pasta.filePath(longa.left(240));
    ASSERT_GT(funda.size() + QString("/rosto.png").size(), 250);
    ASSERT_TRUE(QDir().mkpath(funda));
    ASSERT_TRUE(imagem.save(funda + "/rosto.png"));
    clicaPasta(funda);
    ASSERT_EQ(w<QListWidget>("Arquivos")->count(), 1);
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção", u"O caminho da foto aceita no máximo 250 caracteres, verifique."_qs,
                   Button::Ok);
    clicaArquivo("rosto.png");
    roteiro.verifyDone();
    // A refused path is not kept in part: the form is left with no photo path.
    EXPECT_EQ(form().caminhoFoto(), "");
}

// Opens the warning form from its button, then leaves by Escape and by the exit button. Both ask
// the same question, and the form stays open until the answer is Yes.
TEST_F(Func, SairPerguntaEAdvertenciaAbrePeloRegistro)
{
    form();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmAdvetencia");
    clica("btnAdvert");
    roteiro.verifyDone();
    form().show();
    roteiro.expect(Icon::Question, u"Atenção...!"_qs, SAIR, Button::No, Button::No);
    QTest::keyClick(&form(), Qt::Key_Escape);
    roteiro.verifyDone();
    EXPECT_TRUE(form().isVisible());
    roteiro.expect(Icon::Question, u"Atenção...!"_qs, SAIR, Button::No, Button::No);
    clica("btnExit");
    roteiro.verifyDone();
    EXPECT_TRUE(form().isVisible());
    roteiro.expect(Icon::Question, u"Atenção...!"_qs, SAIR, Button::Yes, Button::No);
    clica("btnExit");
    roteiro.verifyDone();
    EXPECT_FALSE(form().isVisible());
    // These buttons are only looked up, not clicked: w() records a failure for one that is not
    // there.
    for (const char* b : {"btnContrato", "btnTermoResp", "btnFundoG", "btnFichaFam"})
        EXPECT_TRUE(w<QPushButton>(b)) << b;
}

// F5 opens the employee search; what it gives goes into the code and is loaded as by Enter.
TEST_F(Func, F5AbreAPesquisaDeFuncionarios)
{
    insereFunc(1, "ANA");
    carrega(1);
    EXPECT_EQ(texto("TXTNOMFU"), "ANA");
    testsupport::ScriptedInteraction roteiro;
    // The callback runs while the search is open, and its return value becomes the dialog's
    // result. Rejected stands for an operator who closes the search without choosing.
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "PESQUISA DE FUNCIONARIO");
        return int(QDialog::Rejected);
    });
    // The key is pressed in the address field, so the shortcut has to work outside the code field
    // too.
    QTest::keyClick(w("TXTENDFU"), Qt::Key_F5);
    roteiro.verifyDone();
    EXPECT_EQ(texto("txtCod"), "");   // nothing picked: nothing loaded
    EXPECT_EQ(texto("TXTNOMFU"), "");
}

// The menu entry opens the real form through the rights gate.
TEST_F(BaseFunc, MenuFuncionarioAbreOFormularioVerdadeiro)
{
    // This test uses BaseFunc and not Func because it writes its own rights, one of them withheld.
    // Old rows must go first, or an earlier grant could decide the outcome.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("DELETE FROM IT_AUTORIZADOS");
    core::reiniciaSessao();
    core::sessao().NRO_OPERADOR = "7";
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('Cadastro de Funcionários', '7', 41, 'FrmCadFunc', 'S')");
    // Both rows point to form 41 granted above. The flag N must leave the delete button disabled,
    // and S must leave the save button enabled.
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, TIPO_PROP, CAPTION) "
                 "VALUES ('7', 41, 'BTNEXCLUIR', 'N', 'CAPTION', 'Excluir'), ('7', 41, 'BTNSALVAR', 'S', 'CAPTION', 'Salvar')");
    insereFunc(1, "ANA");
    shell::MDICadastros principal;
    testsupport::ScriptedInteraction roteiro;
    bool verdadeiro = false;
    // The form exists only while it is modal, so its state is checked inside the callback. The
    // flag carries out whether a real FrmCadFunc was opened, and also fails the test if the
    // callback never ran.
    roteiro.expectModal("FrmCadFunc", [&](QDialog* d) {
        auto* f = qobject_cast<registers::FrmCadFunc*>(d);
        verdadeiro = f != nullptr;
        EXPECT_TRUE(verdadeiro) << d->metaObject()->className();
        if (f) {
            EXPECT_EQ(f->findChild<QLineEdit*>("txtCod")->text(), "2");
            EXPECT_FALSE(f->findChild<QPushButton*>("btnExcluir")->isEnabled());
            EXPECT_TRUE(f->findChild<QPushButton*>("btnSalvar")->isEnabled());
            EXPECT_FALSE(f->findChild<QWidget*>("Arquivos")->isEnabled());
        }
        return int(QDialog::Rejected);
    });
    principal.acao("mnuFuncionario")->trigger();
    EXPECT_TRUE(verdadeiro);
}

// --- Listings ---

TEST_F(Func, ListagemAtivosOuExcluidosPorNome)
{
    // The codes run against the alphabet: ZECA is 1 and ALINE is 2, so a listing ordered by code
    // would be told apart from one ordered by name.
    insereFunc(1, "ZECA");
    insereFunc(2, "ALINE");
    insereFunc(3, "BRUNO", 1, "I");
    insereFunc(4, "CARLA", 1, "I");
    QTemporaryDir dir;
    // Builds the report for one of the two groups, writes it to a PDF of its own and returns the
    // text of all its pages. Inside this test it hides the fixture's texto().
    const auto texto = [&](bool excluidos) {
        const QString pdf = dir.filePath(excluidos ? "excluidos.pdf" : "ativos.pdf");
        EXPECT_TRUE(registers::RelatorioListaFuncionarios(registers::ConsultaListaFuncionarios(excluidos)).geraPdf(pdf));
        return testsupport::paginasPdf(pdf).join(u'\n');
    };
    const QString ativos = texto(false);
    EXPECT_TRUE(ativos.contains(u"Listagem de Funcionários"_qs)) << ativos.toStdString();
    EXPECT_TRUE(ativos.contains(QRegularExpression(u"Data\\s+de Emissão : "_qs)));
    EXPECT_TRUE(ativos.contains(QRegularExpression(u"Código\\s+Nome\\s+Endereço\\s+Cidade\\s+Telefone\\s+Data Adm."_qs)));
    // Spaces are matched loosely because text taken from a PDF need not keep the column gaps. The
    // [\s\S]* also crosses line breaks, which a plain dot would not, and so proves that ALINE
    // comes before ZECA.
    EXPECT_TRUE(ativos.contains(QRegularExpression(
        u"2\\s+ALINE\\s+RUA DAS FLORES\\s+SANTOS\\s+\\(13\\)3222-1111\\s+02/03/2020[\\s\\S]*1\\s+ZECA"_qs)))
        << ativos.toStdString();
    EXPECT_FALSE(ativos.contains("BRUNO"));
    EXPECT_TRUE(ativos.contains(QRegularExpression(u"Página :\\s+1"_qs)));
    const QString excluidos = texto(true);
    EXPECT_TRUE(excluidos.contains(QRegularExpression("BRUNO[\\s\\S]*CARLA"))) << excluidos.toStdString();
    EXPECT_FALSE(excluidos.contains("ZECA"));

    // From the form: the question, then the preview, or the empty message.
    testsupport::ScriptedInteraction roteiro;
    // No asks for the active employees, so a preview opens.
    roteiro.expect(Icon::Question, "Atenção", "Deseja trazer somente os excluidos ?", Button::No, Button::No)
        .expectModal("ActvFunc");
    clica("btnListagem");
    roteiro.verifyDone();
    // With the inactive rows gone, answering Yes finds nothing and the empty message takes the
    // place of the preview.
    cx().executa("DELETE FROM FUNCIONARIOS WHERE FUSTATUS = 'I'");
    roteiro.expect(Icon::Question, "Atenção", "Deseja trazer somente os excluidos ?", Button::Yes, Button::No)
        .expect(Icon::Information, "Aviso..", u"Não há informações para este solicitado."_qs, Button::Ok);
    clica("btnListagem");
}

TEST_F(Func, FichaDetalhadaDoFuncionarioCarregado)
{
    insereFunc(3, "JOSE", 2, "A", "", "11.222.333SP");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ficha.pdf");
    // The firm's name is passed in beside the query, so the expected MERCADO SOL comes from this
    // argument.
    ASSERT_TRUE(registers::RelatorioFuncionarioDetalhado(registers::ConsultaFuncionario("3"), "MERCADO SOL").geraPdf(pdf));
    const QString t = testsupport::paginasPdf(pdf).join(u'\n');
    // This fixture does not fix the clock, so the expected issue date is the day of the run.
    EXPECT_TRUE(t.contains(QRegularExpression(u"Data de Emissão:\\s+"_qs + QDate::currentDate().toString("dd/MM/yyyy"))))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("EMPRESA\\s+MERCADO SOL")));
    EXPECT_TRUE(t.contains(QRegularExpression("Nome\\s+JOSE")));
    EXPECT_TRUE(t.contains(QRegularExpression("Data Nasc.\\s+15/01/1990")));
    EXPECT_TRUE(t.contains(QRegularExpression("RG\\s+11.222.333SP")));
    EXPECT_TRUE(t.contains(QRegularExpression(u"Função\\s+AJUDANTE"_qs)));
    EXPECT_TRUE(t.contains(QRegularExpression("Data Adm.\\s+02/03/2020")));

    testsupport::ScriptedInteraction roteiro;
    form();
    clica("btnNovo");
    // With nobody loaded the button gives a message and no report. The title is left open; only
    // the text counts.
    roteiro.expect(Icon::None, testsupport::qualquer, u"Falta Escolher um Funcionário."_qs, Button::Ok);
    clica("cmddetalhado");
    carrega(3);
    roteiro.expectModal("ActvFuncDet");
    clica("cmddetalhado");
    roteiro.verifyDone();
}

// --- Time cards ---

struct Cartoes : Func {
    CatalogoDeTeste catalogo;
    testsupport::TextoImpresso impresso;
    Cartoes()
    {
        // The labels carry month, year and half of the month. The 14th falls in the first half,
        // hence Maio, 2026 and 1ªQuinzena.
        platform::fixaAgora(QDateTime(QDate(2026, 5, 14), QTime(9, 0)));
        // 23 employees with a firm (one of them deleted), one whose firm does not exist.
        for (int i = 1; i <= 23; ++i)
            insereFunc(i, QStringLiteral("FUNC %1").arg(i, 2, 10, QChar(u'0')), i % 2 ? 1 : 2, i == 7 ? "I" : "A",
                       QString::number(100 + i), QStringLiteral("RG%1").arg(i));
        // The name sorts before all others, so if this employee were printed every label would
        // move by one place.
        insereFunc(24, "AAA SEM EMPRESA", 99);
    }
    // Clicks the card button and gives the chosen answer to the message that asks for the printer
    // to be ready.
    void imprime(Button resposta = Button::Ok)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, u"Aviso de Impressão"_qs, PRONTA, resposta, Button::Cancel);
        clica("btnCartao");
    }
};

// Checks how 23 labels are laid out: 22 fill the first job in two columns of eleven, and the last
// one starts a second job.
TEST_F(Cartoes, VinteEDuasPorTrabalhoNasPosicoesEMes)
{
    imprime();
    const QList<testsupport::TextoImpresso::Texto> textos = impresso.textos();
    ASSERT_EQ(impresso.trabalhosTerminados(), 2);
    QList<testsupport::TextoImpresso::Texto> numeros, meses;
    for (const auto& t : textos) {
        // Each label has one line beginning with its number and one beginning with the month, so
        // these two lists give one entry per label in printing order.
        if (t.texto.startsWith(u"Nº"))
            numeros << t;
        if (t.texto.startsWith(u"Maio"))
            meses << t;
        EXPECT_EQ(t.impressora, "Etiquetas RH");
        EXPECT_EQ(t.fonte, "Courier New");
    }
    ASSERT_EQ(numeros.size(), 23);
    ASSERT_EQ(meses.size(), 23);
    // The first job: 22 labels, left and right, by name; the deleted one too, not the firmless one.
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(numeros[i].trabalho, 1);
        EXPECT_EQ(numeros[i].x, i % 2 ? 6000 : 30);
        // Two labels share a row and rows are 1680 apart. Label 3 is on the right at 6000, 1860;
        // label 21, the last of the job, is on the right at 6000, 16980.
        EXPECT_EQ(numeros[i].y, 180 + (i / 2) * 1680);
        EXPECT_EQ(numeros[i].texto, QStringLiteral(u"Nº%1").arg(101 + i));
        EXPECT_TRUE(numeros[i].negrito);
        EXPECT_EQ(numeros[i].tamanho, 10);
        // The month stands five lines of 180 below the number: 180 becomes 1080 on the first
        // label.
        EXPECT_EQ(meses[i].y, numeros[i].y + 5 * 180);
        EXPECT_EQ(meses[i].x, numeros[i].x);
    }
    EXPECT_EQ(numeros[22].trabalho, 2);
    EXPECT_EQ(numeros[22].x, 30);
    // The second job begins at 190, not at the 180 of the first.
    EXPECT_EQ(numeros[22].y, 190);
    EXPECT_EQ(numeros[22].texto, u"Nº123"_qs);
    EXPECT_EQ(meses[0].texto, u"Maio.........2026........1ªQuinzena"_qs);
    EXPECT_FALSE(meses[0].negrito);

    // Every line of the first label, and of the right one beside it.
    QStringList primeira, segunda;
    for (const auto& t : textos) {
        // Puts position, size, an N for bold and the text into one string, so 30,180,10N:Nº101
        // checks all of them in a single comparison.
        const QString linha = QStringLiteral("%1,%2,%3%4:%5").arg(t.x).arg(t.y).arg(t.tamanho).arg(t.negrito ? "N" : "")
                                  .arg(t.texto);
        // The first row of labels ends above 1860, and 6000 is where the right column starts, so
        // these bounds separate the first label from its neighbour.
        if (t.trabalho == 1 && t.y < 180 + 1680 && t.x < 6000)
            primeira << linha;
        else if (t.trabalho == 1 && t.y < 180 + 1680)
            segunda << linha;
    }
    EXPECT_EQ(primeira, (QStringList {u"30,180,10N:Nº101"_qs, "900,180,10:PADARIA ESTRELA", "30,360,10:12.345.678/0001-90",
                                      "3900,360,10:SIMPLES", "30,540,10:FUNC 01", "30,720,11:7", "900,720,10:RG1",
                                      "2600,720,10:AJUDANTE", "30,900,11:AV BRASIL 10",
                                      u"30,1080,10:Maio.........2026........1ªQuinzena"_qs}));
    // The right label is not simply the left one moved by 6000: 900 becomes 6900, but the tax
    // regime goes from 3900 to 9500 and the job from 2600 to 9500. value() gives an empty text if
    // a line is absent, so the comparison fails without reading past the list.
    EXPECT_EQ(segunda.value(1), "6900,180,10:MERCADO SOL");
    EXPECT_EQ(segunda.value(3), "9500,360,10:NORMAL");
    EXPECT_EQ(segunda.value(7), "9500,720,10:AJUDANTE");
}

// Three ways to end without a print job: the operator cancels, there is no printer, or no employee
// has a known firm.
TEST_F(Cartoes, CancelarOuSemImpressoraNadaImprime)
{
    imprime(Button::Cancel);
    EXPECT_EQ(impresso.trabalhosIniciados(), 0);

    catalogo.padraoDoSistema.clear();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, u"Aviso de Impressão"_qs, PRONTA, Button::Ok, Button::Cancel)
            .expect(Icon::Critical, u"Aviso de Impressão"_qs,
                    u"Nenhuma impressora padrão instalada; nenhum cartão foi impresso."_qs, Button::Ok);
        clica("btnCartao");
    }
    EXPECT_EQ(impresso.trabalhosIniciados(), 0);

    // Leaves only employee 24, whose firm 99 does not exist. The printer is put back so that the
    // lack of labels is the only thing in the way.
    cx().executa("DELETE FROM FUNCIONARIOS WHERE FUEMP IN (1, 2)");
    catalogo.padraoDoSistema = "Etiquetas RH";
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, u"Aviso de Impressão"_qs, PRONTA, Button::Ok, Button::Cancel)
            .expect(Icon::Information, "Aviso..", u"Não há informações para este solicitado."_qs, Button::Ok);
        clica("btnCartao");
    }
    EXPECT_EQ(impresso.trabalhosIniciados(), 0);
}

// Separates a printer that refuses the job at the start from one that fails at its end. In both
// cases the message reports how many cards were printed and the remaining ones are not sent.
TEST_F(Cartoes, ImpressoraQueRecusaParaOsCartoesRestantes)
{
    impresso.recusadas.insert("Etiquetas RH");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, u"Aviso de Impressão"_qs, PRONTA, Button::Ok, Button::Cancel)
            .expect(Icon::Critical, u"Aviso de Impressão"_qs,
                    u"A impressora Etiquetas RH não imprimiu os cartões (recusada). Cartões impressos: 0 de 23; "
                    u"os restantes não foram enviados."_qs,
                    Button::Ok);
        clica("btnCartao");
    }
    EXPECT_EQ(impresso.trabalhosIniciados(), 0);

    impresso.recusadas.clear();
    impresso.falhaAoTerminar = 1;   // the first page is lost: the second is never sent
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, u"Aviso de Impressão"_qs, PRONTA, Button::Ok, Button::Cancel)
            .expect(Icon::Critical, u"Aviso de Impressão"_qs,
                    u"A impressora Etiquetas RH não imprimiu os cartões (sem papel). Cartões impressos: 0 de 23; "
                    u"os restantes não foram enviados."_qs,
                    Button::Ok);
        clica("btnCartao");
    }
    // One job begun and none finished shows that the run stopped there and did not try the job for
    // the 23rd label.
    EXPECT_EQ(impresso.trabalhosIniciados(), 1);
    EXPECT_EQ(impresso.trabalhosTerminados(), 0);
}

} // namespace
