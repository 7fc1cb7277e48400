// The manual note correction "ACERTO DE INFORMACAO DA NFE", opened through the
// form registry and driven offscreen against the test server: the checks and
// their messages in order, the note the key designates, what the save writes
// and what it leaves, LIMPAR and Esc, and the main window's entry behind the
// master password.
#include "nfe/transmission/acertonfe.h"
#include "nfe/transmission/frmacertanfe.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "core/registros.h"
#include "programa/ligacao.h"
#include "shell/mdicadastros.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using nfe::transmission::FRMACERTANFE;
using platform::Button;
using platform::Icon;

namespace {

// Fetches the program-wide connection anew on each call. The fixture's constructor connects it
// first, so this is only of use inside a running test.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Stored with punctuation, as EMPRESAS holds them, while an access key carries the same CNPJ as 14
// bare digits. The save has to match one form against the other.
const QString CNPJ1 = QStringLiteral("11.222.333/0001-81");
const QString CNPJ2 = QStringLiteral("44.555.666/0001-72");
// Exactly the 15 characters the receipt check asks for; the refusal cases cut it to 14 or add one
// to make 16.
const QString RECIBO = QStringLiteral("351000012345678");
const QString ATENCAO = QStringLiteral("ATENÇÃO");

// The modulo 11 check digit of the first 43 digits, weights 2 to 9 from the right.
QChar digitoVerificador(const QString& chave43)
{
    // chave43[42 - i] walks from the last digit to the first. The weight starts at 2, reaches 9 at
    // i = 7 and begins again at 2 at i = 8.
    int soma = 0;
    for (int i = 0, peso = 2; i < 43; ++i, peso = peso == 9 ? 2 : peso + 1)
        soma += chave43[42 - i].digitValue() * peso;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0. A
    // remainder of 6 gives 11 - 6 = 5.
    const int resto = soma % 11;
    return QChar('0' + (resto < 2 ? 0 : 11 - resto));
}

// An access key: UF 35, December 2026, model 55, emission type 1, numeric code 12345678.
QString chave(const QString& cnpjDigitos, const QString& serie, const QString& numero)
{
    // The pieces must add up to 43 digits: 6 + 14 + 2 + 3 + 9 + 1 + 8. Callers therefore pass a
    // bare CNPJ, a series padded to three digits and a number padded to nine; any other width
    // shifts the weights of the check digit.
    const QString corpo = "352612" + cnpjDigitos + "55" + serie + numero + "1" + "12345678";
    return corpo + digitoVerificador(corpo);
}
// Firm 1, series 2, number 345. Its weighted sum is 523, which leaves 6 when divided by 11, so the
// key ends in check digit 5.
const QString CHAVE_1_2_345 = chave("11222333000181", "002", "000000345");

// One row of NOTA_FISCAL_ELETRONICA held as text. The defaulted comparison covers all eight
// columns, so comparing two lists also reveals a change in a column the test did not think of.
struct Nota {
    QString emitente, serie, numero, status, situacao, chave, recibo, codnumerico;
    bool operator==(const Nota&) const = default;
};
// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Nota. Without it the failure would not show the columns legibly.
void PrintTo(const Nota& n, std::ostream* os)
{
    *os << QStringList {n.emitente, n.serie, n.numero, n.status, n.situacao, n.chave, n.recibo, n.codnumerico}
               .join(" | ")
               .toStdString();
}

// A snapshot of the whole table, taken before and after an action. The values fill Nota by
// position, so the SELECT list and the declaration order of the fields must change together.
QList<Nota> notas()
{
    QList<Nota> v;
    // The ORDER BY gives the seeded rows fixed places: [0] is firm 1 series 1, [1] is firm 1
    // series 2, [2] is firm 2 series 2. The save test indexes the list on that basis.
    const core::Registros r = cx().consulta(
        "SELECT NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, NFE_SITUACAO, NFE_CHAVEACESSO, NFE_RECIBO, "
        "NFE_CODNUMERICO FROM NOTA_FISCAL_ELETRONICA ORDER BY NFE_EMITENTE, NFE_SERIE, NFE_NUMERO");
    for (const auto& l : r.linhas())
        v.append({l[0].toString(), l[1].toString(), l[2].toString(), l[3].toString(), l[4].toString(),
                  l[5].toString(), l[6].toString(), l[7].toString()});
    return v;
}

// Gives each test the same two firms and three notes. Members are destroyed in reverse order, so
// the dialog goes before the temporary environment it was opened in.
struct AcertoNFeTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> dialogo;

    AcertoNFeTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database outlives a single test, so rows left by an earlier one would shift the
        // positions in notas() or collide with the inserts below.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "CONFIGURA"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ) VALUES (1, 'PADARIA ESTRELA', ?), "
                     "(2, 'MERCADO LUA', ?)",
                     {CNPJ1, CNPJ2});
        // Series 2 number 345 of both firms, and series 1 number 345 of the first.
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_SITUACAO, NFE_CHAVEACESSO, NFE_RECIBO, NFE_CODNUMERICO) VALUES "
                     "('1', 2, 345, 'N', 'REJEITADO', '', '', ''), ('2', 2, 345, 'N', 'SALVO', '', '', ''), "
                     "('1', 1, 345, 'S', 'AUTORIZADO', 'NFeANTIGA', '111', '999')");
    }

    // Builds the window by its registered name, as the program does, and replaces any window
    // opened earlier in the test. The cast proves that the registry returned the real class.
    FRMACERTANFE& abre()
    {
        dialogo.reset(core::criaFormulario("FRMACERTANFE", "Acertar NFe"));
        auto* frm = qobject_cast<FRMACERTANFE*>(dialogo.get());
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
        // method returns a reference.
        EXPECT_NE(frm, nullptr) << "the registry gave a placeholder";
        // Shown without exec(), so control comes back to the test, which can then fill in fields
        // and click.
        dialogo->show();
        return *frm;
    }
    // Finds a child by object name and type, so renaming a widget in the form breaks the tests
    // that look for it. Without a type argument it accepts any QWidget.
    template <class W = QWidget>
    W* w(const char* nome) const
    {
        W* c = dialogo->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    QLineEdit* txtchave() const { return w<QLineEdit>("txtchave"); }
    QLineEdit* txtrecibo() const { return w<QLineEdit>("txtrecibo"); }
    QComboBox* cmbstatus() const { return w<QComboBox>("cmbstatus"); }
    // Sets the three fields directly, without keystrokes. The combo is editable, so setCurrentText
    // can also put in a text that is not in its list, such as "CANCELADO".
    void preenche(const QString& chaveDigitada, const QString& recibo, const QString& status = "TRANSMITIDO") const
    {
        txtchave()->setText(chaveDigitada);
        txtrecibo()->setText(recibo);
        cmbstatus()->setCurrentText(status);
    }
    void clica(const char* botao) const { QTest::mouseClick(w<QPushButton>(botao), Qt::LeftButton); }
    // Asks the dialog for its own focus widget, which is known even if the window is not the
    // active one, as can happen offscreen.
    QString focado() const { return dialogo->focusWidget() ? dialogo->focusWidget()->objectName() : QString(); }
};

TEST_F(AcertoNFeTest, JanelaComoOProgramaAMostra)
{
    abre();
    EXPECT_EQ(dialogo->windowTitle(), "ACERTO DE INFORMACAO DA NFE");
    EXPECT_TRUE(dialogo->isModal());
    EXPECT_EQ(cmbstatus()->currentText(), "TRANSMITIDO");
    ASSERT_EQ(cmbstatus()->count(), 2);
    EXPECT_EQ(cmbstatus()->itemText(1), QString::fromUtf8("NÃO TRANSMITIDO"));
    EXPECT_EQ(w<QPushButton>("CMDSALVAR")->text(), "SALVAR");
    EXPECT_EQ(w<QPushButton>("CMDLIMPAR")->text(), "LIMPAR");
    EXPECT_EQ(focado(), "txtchave");
}

// Each check stops at the first failing field, with its message, the focus on
// that field, the fields as typed and the database as it was.
TEST_F(AcertoNFeTest, ValoresRecusadosNaoGravamNada)
{
    const QString chaveCurta = CHAVE_1_2_345.left(43);
    QString comLetra = CHAVE_1_2_345;
    // Index 30 lies in the nine-digit number (positions 25 to 33), so the key keeps its 44
    // characters and fails on the letter alone.
    comLetra[30] = 'A';
    QString dvErrado = CHAVE_1_2_345;
    // Moves the final digit on by one, from 5 to 6 here; the modulo 10 would turn a 9 into 0, so
    // it stays a digit and only the check digit is wrong.
    dvErrado[43] = QChar('0' + (dvErrado[43].digitValue() + 1) % 10);
    const char* curta = "CHAVE DE ACESSO INVALIDA. NÃO CONTEM 44 CARACTERES. VERIFIQUE.";
    const char* naoNumerica = "CHAVE DE ACESSO INVALIDA. CONTEM CARACTERES QUE NÃO SÃO NUMEROS. VERIFIQUE.";
    const char* dv = "CHAVE DE ACESSO INVALIDA. DIGITO VERIFICADOR INCORRETO. VERIFIQUE.";
    const char* recibo = "RECIBO DA NFE INVALIDO. NÃO CONTEM 15 CARACTERES. VERIFIQUE.";
    const char* status = "STATUS DA NFE INVALIDO. NENHUMA DAS OPÇÕES SELECIONADAS. VERIFIQUE.";
    // The order of the checks shows in the cases: "chave_vazia" has all three fields wrong and
    // expects only the key's length message, and 44 blanks pass the length and fail as non-digits.
    // Both receipts with a quote are 15 characters long as typed, yet the length message is
    // expected for them.
    const struct {
        const char* nome;
        QString chave, recibo, status;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"chave_43", chaveCurta, RECIBO, "TRANSMITIDO", curta, "txtchave"},
        {"chave_45", CHAVE_1_2_345 + "1", RECIBO, "TRANSMITIDO", curta, "txtchave"},
        {"chave_vazia", "", "", "", curta, "txtchave"},
        {"chave_44_brancos", QString(44, ' '), RECIBO, "TRANSMITIDO", naoNumerica, "txtchave"},
        {"chave_com_letra", comLetra, RECIBO, "TRANSMITIDO", naoNumerica, "txtchave"},
        {"chave_com_digito_errado", dvErrado, RECIBO, "TRANSMITIDO", dv, "txtchave"},
        {"recibo_14", CHAVE_1_2_345, RECIBO.left(14), "TRANSMITIDO", recibo, "txtrecibo"},
        {"recibo_16", CHAVE_1_2_345, RECIBO + "9", "TRANSMITIDO", recibo, "txtrecibo"},
        {"recibo_com_aspas", CHAVE_1_2_345, "35100001'345678", "TRANSMITIDO", recibo, "txtrecibo"},
        {"recibo_com_aspas_duplas", CHAVE_1_2_345, "\"35100001234567", "TRANSMITIDO", recibo, "txtrecibo"},
        {"status_digitado", CHAVE_1_2_345, RECIBO, "CANCELADO", status, "cmbstatus"},
        {"status_vazio", CHAVE_1_2_345, RECIBO, "", status, "cmbstatus"},
    };
    abre();
    const QList<Nota> antes = notas();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each round starts on the key, so a receipt or status case can end on its own field only
        // if the refused save moves the focus there.
        txtchave()->setFocus();
        testsupport::ScriptedInteraction roteiro;
        // The answer must be queued before the click, because the message box opens while the
        // click is still being handled.
        roteiro.expect(Icon::Critical, ATENCAO, QString::fromUtf8(c.mensagem), Button::Ok);
        preenche(c.chave, c.recibo, c.status);
        clica("CMDSALVAR");
        // value(0) yields an empty entry when no box was shown, so a missing message fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(roteiro.messages().value(0).text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(focado(), c.foco);
        EXPECT_EQ(txtchave()->text(), c.chave);
        EXPECT_EQ(txtrecibo()->text(), c.recibo);
        EXPECT_EQ(notas(), antes);
    }
}

TEST_F(AcertoNFeTest, ReciboComCaractereForaDaTabelaEhRecusado)
{
    abre();
    const QList<Nota> antes = notas();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, ATENCAO,
                   "O campo RECIBO contém o caractere \"😀\", que não pode ser gravado, verifique.", Button::Ok);
    // Thirteen digits and a surrogate pair make 15, so the length check lets the receipt through
    // and the refusal comes from the check of what can be stored.
    preenche(CHAVE_1_2_345, QString::fromUtf8("3510000123456😀"));   // 15 code units
    clica("CMDSALVAR");
    EXPECT_EQ(notas(), antes);
    EXPECT_EQ(txtchave()->text(), CHAVE_1_2_345);
}

TEST_F(AcertoNFeTest, EmitenteENotaQueAChaveNaoDesignam)
{
    // The message shows the unknown CNPJ with its punctuation restored, and the series and number
    // padded as in the key. The third case keeps number 345 and names firm 2 with series 1: firm 1
    // owns such a note, so a search that ignored the issuer would find it.
    const struct {
        const char* nome;
        QString chave;
        QString mensagem;
    } casos[] = {
        {"cnpj_sem_empresa", chave("99888777000166", "002", "000000345"),
         QString::fromUtf8("NÃO FOI ENCONTRADO NENHUM EMITENTE COM O CNPJ 99.888.777/0001-66, VERIFIQUE.")},
        {"serie_sem_nota", chave("11222333000181", "003", "000000345"),
         QString::fromUtf8("NENHUMA NFE ENCONTRADA COM A SERIE 003 E NUMERO 000000345. IMPOSSIVEL ATUALIZAR AS "
                           "INFORMAÇÕES DIGITADAS EM UMA NFE. VERIFIQUE.")},
        {"numero_sem_nota", chave("44555666000172", "001", "000000345"),
         QString::fromUtf8("NENHUMA NFE ENCONTRADA COM A SERIE 001 E NUMERO 000000345. IMPOSSIVEL ATUALIZAR AS "
                           "INFORMAÇÕES DIGITADAS EM UMA NFE. VERIFIQUE.")},
    };
    abre();
    const QList<Nota> antes = notas();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, ATENCAO, c.mensagem, Button::Ok);
        preenche(c.chave, RECIBO);
        clica("CMDSALVAR");
        EXPECT_EQ(roteiro.messages().value(0).text, c.mensagem);
        EXPECT_EQ(txtchave()->text(), c.chave);
        EXPECT_EQ(notas(), antes);
    }
}

// Series "002" and number "000000345" of the key are series 2 and number 345 of
// the firm of the key's CNPJ; the other firm's note of the same series and
// number and the firm's other series stay as they were; so does the situation.
TEST_F(AcertoNFeTest, GravaANotaDoEmitenteDaChaveEDeixaASituacao)
{
    abre();
    QList<Nota> esperado = notas();
    testsupport::ScriptedInteraction roteiro;   // no message confirms the save
    // Starts away from the key field, so that the focus found there after the save is the work of
    // the save.
    txtrecibo()->setFocus();
    preenche(CHAVE_1_2_345, RECIBO);
    clica("CMDSALVAR");
    // Guards the index: if the order of the snapshot changed, the lines below would describe the
    // wrong note.
    ASSERT_EQ(esperado[1].serie, "2");
    esperado[1].chave = "NFe" + CHAVE_1_2_345;
    esperado[1].recibo = RECIBO;
    // The key's numeric code is 12345678, and its last three digits are what the column is
    // expected to hold.
    esperado[1].codnumerico = "678";
    // "TRANSMITIDO" is stored as S; the second save below shows "NÃO TRANSMITIDO" stored as N.
    esperado[1].status = "S";
    EXPECT_EQ(notas(), esperado);
    EXPECT_EQ(notas()[1].situacao, "REJEITADO");
    EXPECT_EQ(txtchave()->text(), "");
    EXPECT_EQ(txtrecibo()->text(), "");
    EXPECT_EQ(cmbstatus()->currentText(), "TRANSMITIDO");
    EXPECT_EQ(focado(), "txtchave");

    // The window is ready for the next key: the settled note made editable again.
    const QString chave111 = chave("11222333000181", "001", "000000345");
    // Runs in the same window without reopening it. Row [0] goes from S to N and loses its old
    // key, receipt and code, while its situation stays AUTORIZADO.
    preenche(chave111, "351000099999999", QString::fromUtf8("NÃO TRANSMITIDO"));
    clica("CMDSALVAR");
    esperado[0].chave = "NFe" + chave111;
    esperado[0].recibo = "351000099999999";
    esperado[0].codnumerico = "678";
    esperado[0].status = "N";
    EXPECT_EQ(notas(), esperado);
    EXPECT_EQ(notas()[0].situacao, "AUTORIZADO");
    EXPECT_EQ(cmbstatus()->currentText(), "TRANSMITIDO");
}

TEST_F(AcertoNFeTest, LimparEsvaziaEVoltaATransmitido)
{
    abre();
    // All three fields get something other than their starting value, so each reset by LIMPAR can
    // be seen.
    preenche(CHAVE_1_2_345, RECIBO, QString::fromUtf8("NÃO TRANSMITIDO"));
    txtrecibo()->setFocus();
    clica("CMDLIMPAR");
    EXPECT_EQ(txtchave()->text(), "");
    EXPECT_EQ(txtrecibo()->text(), "");
    EXPECT_EQ(cmbstatus()->currentText(), "TRANSMITIDO");
    EXPECT_EQ(focado(), "txtchave");
}

TEST_F(AcertoNFeTest, EscFechaSemGravarDeQualquerCampo)
{
    // Esc closes the window, so each field gets a new one from abre(). The valid key and receipt
    // mean that an accidental save would change the table.
    for (const char* campo : {"txtchave", "txtrecibo", "cmbstatus"}) {
        SCOPED_TRACE(campo);
        abre();
        const QList<Nota> antes = notas();
        preenche(CHAVE_1_2_345, RECIBO);
        QWidget* alvo = w(campo);
        alvo->setFocus();
        // In an editable combo the typing goes to the inner line edit, so the key is sent there,
        // as it would be for a user.
        if (auto* combo = qobject_cast<QComboBox*>(alvo))
            alvo = combo->lineEdit();
        QTest::keyClick(alvo, Qt::Key_Escape);
        EXPECT_FALSE(dialogo->isVisible());
        EXPECT_EQ(dialogo->result(), QDialog::Rejected);
        EXPECT_EQ(notas(), antes);
    }
}

// Enter moves between the fields; it never saves.
TEST_F(AcertoNFeTest, EnterNaoGrava)
{
    abre();
    const QList<Nota> antes = notas();
    preenche(CHAVE_1_2_345, RECIBO);
    dialogo->activateWindow();
    txtchave()->setFocus();
    // A QDialog normally presses its default button on Enter. With a key and receipt that pass the
    // checks, such a press on SALVAR would change the table.
    QTest::keyClick(txtchave(), Qt::Key_Return);
    QTest::keyClick(txtrecibo(), Qt::Key_Return);
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(notas(), antes);
}

// Adds the route through the main window. This destructor runs before the base members are
// destroyed, so the forms are forgotten while the temporary environment still exists.
struct AcertarNFeNoMenu : AcertoNFeTest {
    ~AcertarNFeNoMenu() override { core::esqueceFormularios(); }
    // Builds the handler that plays the user in the password window: it types, presses Enter and
    // passes on the result the window itself reached. The password is captured by value because
    // the handler runs after this function has returned.
    static std::function<int(QDialog*)> digita(const QString& senha)
    {
        return [senha](QDialog* d) {
            auto* caixa = d->findChild<QLineEdit*>("txtsenha");
            QTest::keyClicks(caixa, senha);
            QTest::keyClick(caixa, Qt::Key_Return);
            return d->result();
        };
    }
};

TEST_F(AcertarNFeNoMenu, SenhaMestraAbreAJanelaModal)
{
    shell::MDICadastros principal;
    testsupport::ScriptedInteraction roteiro;
    // The two windows are scripted in the order they must appear: the password first, then the
    // correction window, which is closed as rejected without touching a field.
    roteiro.expectModal("frmsenhainvisivel", digita("qolfen"));
    roteiro.expectModal("FRMACERTANFE", [](QDialog* d) {
        EXPECT_NE(qobject_cast<FRMACERTANFE*>(d), nullptr);
        EXPECT_EQ(d->windowTitle(), "ACERTO DE INFORMACAO DA NFE");
        return int(QDialog::Rejected);
    });
    principal.acao("mnuacertarnfe")->trigger();
    // Proves that both windows really opened; without it a menu entry that did nothing would go
    // unnoticed.
    EXPECT_TRUE(roteiro.done());
}

TEST_F(AcertarNFeNoMenu, SenhaErradaNaoAbre)
{
    shell::MDICadastros principal;
    testsupport::ScriptedInteraction roteiro;
    // Only the password window and the refusal are scripted, with no FRMACERTANFE after them.
    roteiro.expectModal("frmsenhainvisivel", digita("errada"));
    roteiro.expect(Icon::Critical, "Atenção", "Senha invalida", Button::Ok);
    principal.acao("mnuacertarnfe")->trigger();
}

} // namespace
