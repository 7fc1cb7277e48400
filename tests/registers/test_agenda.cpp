/*
 * Drives the phone book form with keystrokes, button clicks and grid clicks, then compares what
 * the form shows with what TEL_AGENDA holds. BaseAgenda prepares an emptied table and a restarted
 * code counter; Agenda adds an operator's rights and a form opened on first use; RegraAgenda skips
 * the form and calls the rule that writes a contact for a customer or supplier. Rows inserted
 * straight by SQL stand for contacts already there or saved at another terminal. Dialogs are
 * scripted before the action that raises them, so the order of script and click matters.
 */
#include "abertura.h"

#include "registers/agenda.h"
#include "registers/frmagenda.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "core/sessao.h"
#include "programa/ligacao.h"
#include "shell/mdicadastros.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The condition is pasted into the SQL text, while valores fill its ? marks, so a name holding
// quotes or backslashes goes through valores. Without arguments it counts the whole table.
int contagem(const QString& condicao = "1=1", const QVariantList& valores = {})
{
    return cx().consulta("SELECT COUNT(*) FROM TEL_AGENDA WHERE " + condicao, valores).campo(0).toInt();
}

// Returns the columns in the order of the SELECT, which tests pick by index: 0 is the name, 3 the
// cell phone, 5 the address. Fax comes before cell phone here, the reverse of insere's parameters.
// An unknown code gives the single marker text instead of six values.
QStringList linha(int codigo)
{
    const core::Registros r = cx().consulta(
        "SELECT NOMECO, TELCO, FAXCO, CELCO, CIDADE, ENDERECO FROM TEL_AGENDA WHERE CODCO = ?", {codigo});
    if (r.eof())
        return {"<sem linha>"};
    QStringList l;
    for (int i = 0; i < 6; ++i)
        l << r.texto(i);
    return l;
}

// Writes the row past the form, so the texts are stored without its upper-casing, masks or checks.
// City and address stay empty; the result is the code the database assigned.
int insere(const QString& nome, const QString& tel = "", const QString& cel = "", const QString& fax = "")
{
    cx().executa("INSERT INTO TEL_AGENDA (NOMECO, TELCO, CELCO, FAXCO, CIDADE, ENDERECO) VALUES (?, ?, ?, ?, '', '')",
                 {nome, tel, cel, fax});
    return int(cx().ultimoIdInserido());
}

// Each test starts with an empty table and codes counted from 1. The member amb is built before
// the constructor body, so the temporary environment exists before the program is wired and the
// connection opened.
struct BaseAgenda : testing::Test {
    testsupport::AmbienteTemporario amb;
    BaseAgenda()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM TEL_AGENDA");
        // DELETE alone leaves the counter where it was; tests that expect code 1 or 2 by number
        // need it set back.
        cx().executa("ALTER TABLE TEL_AGENDA AUTO_INCREMENT = 1");
    }
};

// Compared as a whole with the dialog's text, including its \r\n line break.
const QString EXCLUI = u"Cuidado esta opção ira excluir o Telefone da Agenda !.\r\nDeseja excluir este Telefone?"_qs;

// The phone book as the menu opens it, for an operator granted it and its three buttons.
struct Agenda : BaseAgenda {
    // Empty until form() is first called. As a member of the derived struct it is destroyed before
    // the temporary environment of BaseAgenda.
    std::unique_ptr<registers::FrmAgenda> m_form;
    // The rights must be in place before the form opens: abrePeloPortao reports a failure for
    // every control left without a grant.
    Agenda() { registerstest::concedeDireitos("FrmAgenda", {"lbngp", "LBINCG", "LBEXCG"}); }
    // Builds a new form at each call and leaves it to the caller, which lets a test hold a second
    // one beside m_form.
    static std::unique_ptr<registers::FrmAgenda> abre()
    {
        return registerstest::abrePeloPortao<registers::FrmAgenda>("FrmAgenda", "AGENDA");
    }
    // All the helpers below reach the form through here, so the first one used opens it. Contacts
    // meant to be in the grid from the start have to be inserted before that; later ones need
    // CARREGA_NO_GRID.
    registers::FrmAgenda& form()
    {
        if (!m_form)
            m_form = abre();
        return *m_form;
    }
    // The name must match the objectName exactly, case included (txtNome but TXTCIDADE). findChild
    // gives null for a wrong name or type, and the callers use the pointer without a check.
    template <class W = QLineEdit>
    W* w(const char* nome) { return form().findChild<W*>(nome); }
    QString texto(const char* nome) { return w(nome)->text(); }
    // Sends real key events, so the box's own key handling and length limit take part; setText
    // bypasses the key handling.
    void digita(const char* nome, const QString& t) { QTest::keyClicks(w(nome), t); }
    void enter(const char* nome) { QTest::keyClick(w(nome), Qt::Key_Return); }
    // Delivers the event directly, so the window need not be shown or hold the focus.
    void sai(const char* nome)
    {
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w(nome), &fe);
    }
    void clica(const char* nome) { registerstest::clica(&form(), nome); }
    core::Grade* grade() { return w<core::Grade>("GRCONTAS"); }
    // Setting the code is not enough: Enter is what loads the contact. Saving after a mere setText
    // creates a new contact instead, as SoAtualizaOContatoCarregado checks.
    void carrega(int codigo)
    {
        w("txtCod")->setText(QString::number(codigo));
        enter("txtCod");
    }
};

TEST_F(Agenda, TabelaVaziaSoCabecalhoECodigoUm)
{
    // One row means the caption alone; the empty last row appears once there are contacts.
    EXPECT_EQ(grade()->Rows(), 1);
    EXPECT_EQ(grade()->Cols(), 7);
    QStringList titulos;
    for (int c = 0; c < 7; ++c)
        titulos << grade()->TextMatrix(0, c);
    EXPECT_EQ(titulos.join('|'), u"Cód.|Nome|Telefone|Celular|Fax|Endereço|Cidade"_qs);
    EXPECT_EQ(texto("txtCod"), "1");
    EXPECT_EQ(form().windowTitle(), "AGENDA");
}

TEST_F(Agenda, SalvaCarregaAlteraEExclui)
{
    // Takes code 1, so MARIA gets 2 and the form then proposes 3. It must also survive the
    // exclusion at the end.
    insere("OUTRO");
    form();
    digita("txtNome", "maria");
    w<core::MascaraEdit>("mskTel")->setText("2123456789");
    digita("txtEndereco", "rua a");
    digita("TXTCIDADE", "niteroi");
    clica("LBINCG");
    ASSERT_EQ(contagem(), 2);
    const core::Registros r = cx().consulta("SELECT CODCO FROM TEL_AGENDA WHERE NOMECO = 'MARIA'");
    const int cod = r.campo(0).toInt();
    // Lower-case typing is stored in capitals and the ten digits take the phone mask. The
    // untouched fax and cell phone boxes are stored as their bare mask prompts, not as empty text.
    EXPECT_EQ(linha(cod), (QStringList {"MARIA", "(21)2345-6789", "(__)____-____", "(__)_________", "NITEROI",
                                        "RUA A"}));
    // Cleared, next code proposed, the grid refilled: two contacts and the empty row.
    EXPECT_EQ(texto("txtNome"), "");
    EXPECT_EQ(texto("txtCod"), QString::number(cod + 1));
    EXPECT_EQ(grade()->Rows(), 4);
    EXPECT_EQ(grade()->TextMatrix(3, 1), "");

    carrega(cod);
    EXPECT_EQ(texto("txtNome"), "MARIA");
    EXPECT_EQ(w<core::MascaraEdit>("mskTel")->Mask(), "");   // loaded numbers show without mask
    EXPECT_EQ(texto("mskCel"), "(__)_________");
    w("txtNome")->setText("MARIA JOSE");
    // With the contact loaded, the save updates its row: the count stays at 2.
    clica("LBINCG");
    EXPECT_EQ(contagem(), 2);
    EXPECT_EQ(linha(cod).value(0), "MARIA JOSE");

    carrega(cod);
    {
        testsupport::ScriptedInteraction roteiro;
        // The fourth argument is the answer given: No here keeps both contacts, Yes in the next
        // block removes one.
        roteiro.expect(Icon::Question, u"Atenção...!"_qs, EXCLUI, Button::No, Button::No);
        clica("LBEXCG");
    }
    EXPECT_EQ(contagem(), 2);
    {
        // No new load is needed, as answering No left the contact on the form.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção...!"_qs, EXCLUI, Button::Yes, Button::No);
        clica("LBEXCG");
    }
    EXPECT_EQ(contagem(), 1);
    // Caption, OUTRO and the empty row.
    EXPECT_EQ(grade()->Rows(), 3);
}

TEST_F(Agenda, SairPerguntaEscFechaSemPergunta)
{
    // The test reads isVisible(), so the form has to be shown first, and again after the confirmed
    // exit has hidden it.
    form().show();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção...!"_qs, u"Deseja realmente sair do formulário?"_qs, Button::No,
                       Button::No);
        clica("LBSAIG");
    }
    EXPECT_TRUE(form().isVisible());
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção...!"_qs, u"Deseja realmente sair do formulário?"_qs, Button::Yes,
                       Button::No);
        clica("LBSAIG");
    }
    EXPECT_FALSE(form().isVisible());
    form().show();
    // An empty script: Escape must close the form without a dialog.
    testsupport::ScriptedInteraction semPergunta;
    QTest::keyClick(w("txtNome"), Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
}

TEST_F(Agenda, NomeVazioNadaGravaNemDiz)
{
    // Nothing is scripted, since a name of blanks alone counts as empty and the save ends without
    // a message. It does not clear the form either: the phone stays in its box.
    testsupport::ScriptedInteraction roteiro;
    w<core::MascaraEdit>("mskTel")->setText("2123456789");
    w("txtNome")->setText("   ");
    clica("LBINCG");
    EXPECT_EQ(contagem(), 0);
    EXPECT_EQ(texto("mskTel"), "(21)2345-6789");
}

TEST_F(Agenda, SoAtualizaOContatoCarregado)
{
    // Two contacts share a name, so the update has to go by the loaded code; matching by name
    // would change both addresses.
    const int a = insere("JOAO", "(21)1111-1111");
    const int b = insere("JOAO", "(21)2222-2222");
    carrega(a);
    w("txtNome")->setText("JOAO");
    w("txtEndereco")->setText("RUA NOVA");
    clica("LBINCG");
    EXPECT_EQ(linha(a).value(5), "RUA NOVA");
    EXPECT_EQ(linha(b).value(5), "");   // the other contact of that name is untouched

    // A code typed but not loaded, and the proposal another workstation took
    // meanwhile: both become new contacts.
    w("txtCod")->setText(QString::number(b));
    w("txtNome")->setText("SEM CARREGAR");
    clica("LBINCG");
    EXPECT_EQ(linha(b).value(0), "JOAO");
    // Codes 1 to 3 are taken by now, so the form proposes 4. The direct insert takes 4, and the
    // form's own save must then get another code rather than overwrite that row.
    const QString proposto = texto("txtCod");
    const int deOutro = insere("DE OUTRO TERMINAL");
    ASSERT_EQ(QString::number(deOutro), proposto);
    w("txtNome")->setText("DESTE TERMINAL");
    clica("LBINCG");
    EXPECT_EQ(linha(deOutro).value(0), "DE OUTRO TERMINAL");
    EXPECT_EQ(contagem("NOMECO = ?", {"DESTE TERMINAL"}), 1);
    EXPECT_EQ(contagem("NOMECO = ?", {"SEM CARREGAR"}), 1);
    // Two JOAO, SEM CARREGAR, DE OUTRO TERMINAL and DESTE TERMINAL.
    EXPECT_EQ(contagem(), 5);
}

TEST_F(Agenda, ContatoAlteradoEmOutroTerminalNaoESobrescrito)
{
    const int a = insere("ANA");
    carrega(a);
    // Changes a column other than the one edited on the form: the save must notice any such
    // difference, not just a clash in the name. It is refused whole, so the stored name stays ANA.
    cx().executa("UPDATE TEL_AGENDA SET TELCO = '(11)9999-9999' WHERE CODCO = ?", {a});
    w("txtNome")->setText("ANA PAULA");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Warning, u"Atenção"_qs,
                   "Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente.",
                   Button::Ok);
    clica("LBINCG");
    EXPECT_EQ(linha(a).value(0), "ANA");
    EXPECT_EQ(texto("txtNome"), "ANA PAULA");   // what was typed stays
}

TEST_F(Agenda, CodigoNaoNumericoNaoCarregaNemExclui)
{
    const int a = insere("ANA");
    // "1x" must not be read as 1. Enter treats it like an unknown code, and the exclusion still
    // asks but, even answered Yes, deletes nothing.
    w("txtCod")->setText(QString::number(a) + "x");
    enter("txtCod");
    EXPECT_EQ(texto("txtNome"), "");
    EXPECT_EQ(texto("txtCod"), QString::number(a + 1));   // a new code proposed
    w("txtCod")->setText(QString::number(a) + "x");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, u"Atenção...!"_qs, EXCLUI, Button::Yes, Button::No);
    clica("LBEXCG");
    EXPECT_EQ(contagem(), 1);
}

TEST_F(Agenda, CodigoDesconhecidoLimpaEPropoe)
{
    insere("ANA");
    w("txtNome")->setText("DIGITADO");
    // No contact has code 99, so the typed name is cleared and the proposal is 2, the code after
    // ANA's, not 99 or 100.
    w("txtCod")->setText("99");
    enter("txtCod");
    EXPECT_EQ(texto("txtNome"), "");
    EXPECT_EQ(texto("txtCod"), "2");
}

TEST_F(Agenda, TextosRuinsEmCadaCaixa)
{
    form();
    // Quotes deleted by the statement builder, backslashes kept as data.
    w("txtNome")->setText(u"D'AVILA \"ZE\" \\"_qs);
    w("txtEndereco")->setText(u"RUA D\\ANGELO"_qs);
    w("TXTCIDADE")->setText(u"SAO JOAO"_qs);
    clica("LBINCG");
    EXPECT_EQ(contagem("NOMECO = ?", {u"DAVILA ZE \\"_qs}), 1);
    EXPECT_EQ(contagem("ENDERECO = ?", {u"RUA D\\ANGELO"_qs}), 1);

    // Every box is cut at its column's width.
    for (const char* caixa : {"txtNome", "txtEndereco", "TXTCIDADE"}) {
        w(caixa)->clear();
        // 120 letters are typed and 100 remain, so the limit acts while typing and the save that
        // follows fits the column.
        digita(caixa, QString(120, u'A'));
        EXPECT_EQ(texto(caixa).size(), 100) << caixa;
    }
    // The phone boxes are checked by their limit alone, as their masks would interfere with typing
    // plain letters.
    for (const char* caixa : {"mskTel", "mskCel", "mskFax"})
        EXPECT_EQ(w(caixa)->maxLength(), 100) << caixa;
    clica("LBINCG");
    EXPECT_EQ(contagem("NOMECO = ?", {QString(100, u'A')}), 1);

    // A text the tables cannot hold: refused naming the field, nothing written.
    const int antes = contagem();
    w("txtNome")->setText("OK");
    w("TXTCIDADE")->setText(u"CIDADE ✓"_qs);
    testsupport::ScriptedInteraction roteiro;
    // The message names the field by its label, Cidade, and quotes the character. After the
    // refusal the form keeps what was typed.
    roteiro.expect(Icon::Critical, u"Atenção"_qs,
                   u"O campo Cidade contém o caractere \"✓\", que não pode ser gravado, verifique."_qs, Button::Ok);
    clica("LBINCG");
    EXPECT_EQ(contagem(), antes);
    EXPECT_EQ(texto("txtNome"), "OK");
}

TEST_F(Agenda, ApostrofoViraAcentoAoSairDoEnderecoEDaCidade)
{
    w("txtEndereco")->setText("RUA D'ABADIA");
    sai("txtEndereco");
    // The replacement is the acute accent character, not another form of the apostrophe.
    EXPECT_EQ(texto("txtEndereco"), u"RUA D´ABADIA"_qs);
    w("TXTCIDADE")->setText("PINGO D'AGUA");
    sai("TXTCIDADE");
    EXPECT_EQ(texto("TXTCIDADE"), u"PINGO D´AGUA"_qs);
}

TEST_F(Agenda, CidadeComDigitoELimpaEPergunta)
{
    form();
    w("txtNome")->setText("BETO");
    // Enter on a city with a digit removes the digit and offers to save. "rio 2" becomes "RIO ",
    // with the blank before the digit kept, and Yes stores the contact.
    digita("TXTCIDADE", "rio 2");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "KORVANTO", "Deseja salvar este Registro?", Button::Yes, Button::No);
        enter("TXTCIDADE");
    }
    EXPECT_EQ(contagem("NOMECO = 'BETO' AND CIDADE = 'RIO '"), 1);

    w("txtNome")->setText("CARLA");
    w("TXTCIDADE")->setText("SANTOS 9");
    {
        testsupport::ScriptedInteraction roteiro;
        // Answering No skips the save, yet the digit is gone from the box all the same.
        roteiro.expect(Icon::Information, "KORVANTO", "Deseja salvar este Registro?", Button::No, Button::No);
        enter("TXTCIDADE");
    }
    EXPECT_EQ(texto("TXTCIDADE"), "SANTOS ");
    EXPECT_EQ(contagem("NOMECO = 'CARLA'"), 0);

    // A city without digits raises no question and is left as it is.
    testsupport::ScriptedInteraction semPergunta;
    w("TXTCIDADE")->setText("SAO PAULO");
    enter("TXTCIDADE");
    EXPECT_EQ(texto("TXTCIDADE"), "SAO PAULO");
}

// One conversion case: celular chooses between the two functions, and nome becomes part of the
// test's name, so it must be unique and made of letters, digits and underscores.
struct CasoGrade { const char* nome; bool celular; const char16_t* celula; const char16_t* esperado; };
// Does not derive from BaseAgenda: the conversions are plain text functions and need neither
// database nor form.
class ConversaoDaGrade : public testing::TestWithParam<CasoGrade> {};
TEST_P(ConversaoDaGrade, ComoAsCaixasRecebem)
{
    const QString celula = QString::fromUtf16(GetParam().celula);
    EXPECT_EQ(GetParam().celular ? registers::CelularDaGrade(celula) : registers::TelefoneDaGrade(celula),
              QString::fromUtf16(GetParam().esperado));
}
// A cell number with eight digits after the area code gains a 9 and loses its dash: (21)8765-4321
// becomes (21)987654321. A phone number short of ten digits is filled with zeros on the left:
// 23456789 becomes 0023456789, shown as (00)2345-6789. A bare prompt stays as it is for cell
// phones but turns into empty text for phones.
INSTANTIATE_TEST_SUITE_P(Casos, ConversaoDaGrade, testing::Values(
    CasoGrade{"celular_oito_digitos_com_traco_ganha_9", true, u"(21)8765-4321", u"(21)987654321"},
    CasoGrade{"celular_nove_digitos_como_esta", true, u"(21)987654321", u"(21)987654321"},
    CasoGrade{"celular_brancos_removidos", true, u"(21) 987654321", u"(21)987654321"},
    CasoGrade{"celular_so_digitos_no_formato", true, u"21987654321", u"(21)987654321"},
    CasoGrade{"celular_prompt_como_esta", true, u"(__)_________", u"(__)_________"},
    CasoGrade{"celular_vazio", true, u"", u""},
    CasoGrade{"telefone_como_esta", false, u"(21)2345-6789", u"(21)2345-6789"},
    CasoGrade{"telefone_so_digitos", false, u"2123456789", u"(21)2345-6789"},
    CasoGrade{"telefone_curto_zeros_ate_dez", false, u"23456789", u"(00)2345-6789"},
    CasoGrade{"telefone_prompt_fica_vazio", false, u"(__)____-____", u""},
    CasoGrade{"telefone_vazio", false, u"", u""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Agenda, DuploCliqueCarregaALinhaEFaxDaSuaColuna)
{
    // The arguments are phone, cell phone, fax. ZECA is expected in grid row 1 ahead of SEM
    // CELULAR, so the rows do not follow the names.
    const int a = insere("ZECA", "(21)2345-6789", "(21)8765-4321", "(21)3333-4444");
    insere("SEM CELULAR", "2112345678", "", "");
    form().CARREGA_NO_GRID();
    registerstest::duploClique(grade(), 1);
    EXPECT_EQ(texto("txtCod"), QString::number(a));
    EXPECT_EQ(texto("txtNome"), "ZECA");
    EXPECT_EQ(texto("mskTel"), "(21)2345-6789");
    EXPECT_EQ(texto("mskFax"), "(21)3333-4444");
    EXPECT_EQ(texto("mskCel"), "(21)987654321");
    // A double-clicked contact is the loaded one: its save updates it.
    clica("LBINCG");
    EXPECT_EQ(contagem(), 2);
    // Index 3 is the cell phone: the stored (21)8765-4321 is replaced by the converted number when
    // the contact is saved.
    EXPECT_EQ(linha(a).value(3), "(21)987654321");

    form().CARREGA_NO_GRID();
    registerstest::duploClique(grade(), 2);
    EXPECT_EQ(texto("txtNome"), "SEM CELULAR");
    EXPECT_EQ(texto("mskTel"), "(21)1234-5678");
    EXPECT_EQ(texto("mskCel"), "(__)_________");
    // With no cell phone in the row the box keeps its mask, ready for typing.
    EXPECT_EQ(w<core::MascaraEdit>("mskCel")->Mask(), "(##)#########");

    w("txtNome")->setText("INALTERADO");
    registerstest::duploClique(grade(), 3);   // the empty last row
    EXPECT_EQ(texto("txtNome"), "INALTERADO");
}

TEST_F(Agenda, DuasConexoesGravandoNovosContatosFicamAmbos)
{
    // Both forms are open before either saves, so both propose the same code. The second save must
    // still add a row instead of overwriting the first one's contact.
    const std::unique_ptr<registers::FrmAgenda> outro = abre();
    form();
    EXPECT_EQ(texto("txtCod"), outro->findChild<QLineEdit*>("txtCod")->text());   // both propose 1
    w("txtNome")->setText("DESTE");
    outro->findChild<QLineEdit*>("txtNome")->setText("DAQUELE");
    clica("LBINCG");
    registerstest::clica(outro.get(), "LBINCG");
    EXPECT_EQ(contagem(), 2);
    EXPECT_EQ(contagem("NOMECO = 'DESTE'"), 1);
    EXPECT_EQ(contagem("NOMECO = 'DAQUELE'"), 1);
}

// The menu entry opens the real form through the rights gate, with the
// operator's rights on its buttons.
TEST_F(BaseAgenda, MenuAgendaAbreOFormularioVerdadeiro)
{
    // The rights are written by hand because this test needs one button denied, which
    // concedeDireitos does not do. The number 40 ties the button rows to the form's row.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("DELETE FROM IT_AUTORIZADOS");
    core::reiniciaSessao();
    // Set after the session restart, so that the gate finds the operator the rights rows belong
    // to.
    core::sessao().NRO_OPERADOR = "7";
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('AGENDA', '7', 40, 'FrmAgenda', 'S')");
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, TIPO_PROP, CAPTION) "
                 "VALUES ('7', 40, 'LBEXCG', 'N', 'CAPTION', 'Excluir'), ('7', 40, 'LBINCG', 'S', 'CAPTION', 'Salvar')");
    // Inserted before the menu opens the form, whose grid then has three rows: caption, ANA and
    // the empty one.
    insere("ANA");
    shell::MDICadastros principal;
    testsupport::ScriptedInteraction roteiro;
    // Stays false if the dialog never opens, so the last check also proves that the checks inside
    // the callback ran.
    bool verdadeiro = false;
    // Has to be registered before the trigger, because the menu action opens a modal dialog and
    // the callback works on it while it is open.
    roteiro.expectModal("FrmAgenda", [&](QDialog* d) {
        auto* agenda = qobject_cast<registers::FrmAgenda*>(d);
        verdadeiro = agenda != nullptr;
        EXPECT_TRUE(verdadeiro) << d->metaObject()->className();
        if (agenda) {
            EXPECT_EQ(agenda->findChild<core::Grade*>("GRCONTAS")->Rows(), 3);
            EXPECT_FALSE(agenda->findChild<QPushButton*>("LBEXCG")->isEnabled());
            EXPECT_TRUE(agenda->findChild<QPushButton*>("LBINCG")->isEnabled());
        }
        return int(QDialog::Rejected);
    });
    principal.acao("mnuAgenda")->trigger();
    EXPECT_TRUE(verdadeiro);
}

// The register rule, as the customer and supplier saves run it.
struct RegraAgenda : BaseAgenda {
    // The fields go in the order name, phone, fax, cell phone, city, address; the fax is a bare
    // prompt, which the rule stores as it is.
    static registers::ContatoAgenda contato(const QString& nome, const QString& tel = "(21)2345-6789")
    {
        return {nome, tel, "(__)____-____", "(21)987654321", "RIO", "RUA A"};
    }
    // RegistraAgenda works inside a transaction its caller opens and commits, so the contact is
    // written together with the caller's own changes.
    static void registra(registers::OrigemContato o, const registers::ContatoAgenda& c)
    {
        core::Transacao t(cx());
        registers::RegistraAgenda(cx(), o, c);
        t.commit();
    }
};

TEST_F(RegraAgenda, DuasGravacoesDeUmNomeDeixamUmaLinha)
{
    registra(registers::OrigemContato::Cliente, contato("PADARIA"));
    // The second call finds the name already there and replaces its phone instead of adding a row.
    registra(registers::OrigemContato::Cliente, contato("PADARIA", "(21)1111-2222"));
    ASSERT_EQ(contagem(), 1);
    EXPECT_EQ(contagem("NOMECO = 'PADARIA' AND TELCO = '(21)1111-2222' AND CELCO = '(21)987654321' "
                       "AND CIDADE = 'RIO' AND ENDERECO = 'RUA A' AND FAXCO = '(__)____-____'"),
              1);
}

TEST_F(RegraAgenda, TodasAsLinhasDoNomeAtualizadasNuncaApaga)
{
    // Both rows of the name take the new phone; none is merged, removed or added, so with OUTRO
    // there are still three.
    insere("MERCADO");
    insere("MERCADO");
    insere("OUTRO");
    registra(registers::OrigemContato::Fornecedor, contato("MERCADO", "(21)5555-6666"));
    EXPECT_EQ(contagem("NOMECO = 'MERCADO' AND TELCO = '(21)5555-6666'"), 2);
    EXPECT_EQ(contagem(), 3);
}

TEST_F(RegraAgenda, NomeDeClienteSemAspasNemBarraFinal)
{
    EXPECT_EQ(registers::NomeAgendaCliente(u"D'OESTE \"BAR\"\\"_qs), u"DOESTE BAR"_qs);
    EXPECT_EQ(registers::NomeAgendaCliente(u"A\\B\\\\"_qs), u"A\\B\\"_qs);   // only the last one
    registra(registers::OrigemContato::Cliente, contato(u"BAR D'OESTE\\"_qs));
    // The row was stored under the cleaned name, so the search has to use that name too; looking
    // for the raw one would miss it and add a second row.
    registra(registers::OrigemContato::Cliente, contato(u"BAR D'OESTE\\"_qs, "(21)7777-8888"));
    ASSERT_EQ(contagem(), 1);
    EXPECT_EQ(contagem("NOMECO = 'BAR DOESTE' AND TELCO = '(21)7777-8888'"), 1);
}

TEST_F(RegraAgenda, NomeDeFornecedorComoDigitado)
{
    // Unlike a customer's, a supplier's name keeps its apostrophe, and the second call must find
    // it in that form to update the same row.
    registra(registers::OrigemContato::Fornecedor, contato(u"CASA D'AGUA"_qs));
    registra(registers::OrigemContato::Fornecedor, contato(u"CASA D'AGUA"_qs, "(21)4444-3333"));
    ASSERT_EQ(contagem(), 1);
    EXPECT_EQ(contagem("NOMECO = ? AND TELCO = '(21)4444-3333'", {u"CASA D'AGUA"_qs}), 1);
}

TEST_F(RegraAgenda, ValorQueNaoCabeNadaGravaNaTransacao)
{
    cx().executa("DELETE FROM CLIENTES");
    try {
        // Declared inside the try block, so an exception destroys the transaction uncommitted,
        // before the counts below are read.
        core::Transacao t(cx());
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (1, 'CLIENTE')");
        auto c = contato("CLIENTE");
        // One character over the 100 the address column holds. The refusal must also undo the
        // customer inserted just before, which is why both tables are checked for zero rows.
        c.endereco = QString(101, u'E');
        registers::RegistraAgenda(cx(), registers::OrigemContato::Cliente, c);
        t.commit();
        ADD_FAILURE() << "a long address was accepted";
    } catch (const core::ErroValorRecusado& e) {
        EXPECT_TRUE(e.texto().contains(u"no máximo 100"_qs)) << e.texto().toStdString();
    }
    EXPECT_EQ(contagem(), 0);
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CLIENTES").campo(0).toInt(), 0);
}

} // namespace
