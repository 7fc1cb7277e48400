// The help questions: categories, questions, answers, edits and the reorder pick.

#include "helpdesk/frmajuda.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/pelomenu.h"
#include "support/impressao.h"
#include "support/scriptedinteraction.h"
#include "widgets/grade.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using helpdesk::FrmAjuda;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

// Returned by reference, so the SQL of the fixture and of the tests below runs on the one general
// connection.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Texts the scripts and checks compare with what the form shows, so a change of wording in the
// form has to be repeated here.
const QString ATENCAO = QStringLiteral("Atenção");
const QString CRIAR_RESPOSTA = QStringLiteral("Deseja criar uma resposta ?");
const QString EDITAR_PERGUNTA = QStringLiteral("Deseja editar essa pergunta ?");
const QString EDITAR_RESPOSTA = QStringLiteral("Deseja editar essa resposta ?");
const QString SUGESTAO = QStringLiteral("Sugetão de Perguntas");

// googletest builds a new fixture for each test, so the constructor runs again before each one and
// no rows pass from test to test. The helpers from w() down to abreCategoria() that touch controls
// work through m_form and are meant to be called inside naTela().
struct Ajuda : testing::Test {
    testsupport::AmbienteTemporario amb;
    FrmAjuda* m_form = nullptr;

    Ajuda()
    {
        programa::LigaPrograma();
        // The general connection has to exist before the deletes below, which go through cx().
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Emptied so that a test can count on its own rows alone: "the first gets 1" holds only
        // with no question left over. Category codes are read back by categoria() or a query
        // instead of being assumed.
        for (const char* t : {"PERGUNTA_SUB", "PERGUNTAS", "SENHA_ABERTURA"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        // Set after the globals are restarted, and with the same 7 that nivel() writes as
        // SHNROPER, so that the session and the operator's row agree.
        core::sessao().NRO_OPERADOR = "7";
        nivel("ADM");
        testsupport::concedeFormulario("FRMAJUDA", "AJUDA", {});
    }

    static void nivel(const char* status)
    {
        // Deleting first makes a second call replace the level. The first test goes from ADM to
        // TEC this way, and operator 7 must not end up with two rows.
        cx().executa("DELETE FROM SENHA_ABERTURA");
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, STATUS, SHSTATUS) VALUES (7, 7, 'ANA', ?, 'A')",
                     {status});
    }
    static int categoria(const char* a, const char* b, const char* c)
    {
        // The code is left out of the insert, so the database gives it. The highest code read
        // right after is taken as the new one, which holds while codes only grow.
        cx().executa("INSERT INTO PERGUNTA_SUB (SUB_DSC1, SUB_DSC2, SUB_DSC3) VALUES (?, ?, ?)", {a, b, c});
        return cx().consulta("SELECT MAX(SUB_COD) FROM PERGUNTA_SUB").campo(0).toInt();
    }
    static void pergunta(int numero, int cat, const char* texto, const char* resposta = "")
    {
        // Written past the form, so a test can choose the numbers itself, gaps included, as with
        // 3, 5 and 7 in the swap test. Without an answer the column gets an empty text, not NULL.
        cx().executa("INSERT INTO PERGUNTAS (PERG_IDX, PERG_COD, PERG_DSC, PERG_RESP) VALUES (?, ?, ?, ?)",
                     {numero, cat, texto, resposta});
    }
    // "number|text|answer" of every question, by number.
    static QStringList perguntas()
    {
        QStringList l;
        // Each line has four parts, the category code being the second: "1|12|UM|r". IFNULL is
        // needed because CONCAT_WS skips NULL arguments: an unanswered question would otherwise
        // come out as "2|12|DOIS", without the closing bar the expected lists have.
        for (core::Registros r = cx().consulta("SELECT CONCAT_WS('|', PERG_IDX, PERG_COD, PERG_DSC, IFNULL(PERG_RESP, '')) "
                                               "FROM PERGUNTAS ORDER BY PERG_IDX");
             !r.eof(); r.proximo())
            l << r.texto(0);
        return l;
    }

    bool naTela(const std::function<void()>& acoes)
    {
        // The actions run while the form is open, and m_form points to it only for that time.
        // Callers assert the result: if the form never opened, the actions never ran and their
        // checks would be missed in silence. What must be true after closing is checked in the
        // database after this call.
        return testsupport::abrePeloMenu<FrmAjuda>("btnsuport", "FrmAjuda", [&](FrmAjuda& f) {
            m_form = &f;
            acoes();
            m_form = nullptr;
        });
    }
    template <class W = QWidget>
    W* w(const char* nome)
    {
        // findChild also filters by type, so a control with the right name but another class
        // counts as missing. The exception lets callers use the result without a null check;
        // ASSERT_* cannot stand here because it needs a function that returns void.
        auto* c = m_form->findChild<W*>(QString::fromLatin1(nome));
        if (!c)
            throw std::runtime_error(std::string("no control ") + nome);
        return c;
    }
    core::Grade* grade() { return w<core::Grade>("GRIDHISTORICO"); }
    QStringList itens(const char* combo)
    {
        // Keeps the order of the combo, since the tests check ascending and descending lists.
        QStringList l;
        auto* c = w<QComboBox>(combo);
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    // The operator picks an item of a combo with the arrow keys.
    void escolhe(const char* combo, const QString& texto)
    {
        auto* c = w<QComboBox>(combo);
        // The default match of findText is exact and case sensitive, so the text must be given as
        // the list shows it: "HARDWARE" even when the row was stored in another case. A failed
        // assertion leaves this helper only; the test goes on.
        const int alvo = c->findText(texto);
        ASSERT_GE(alvo, 0) << texto.toStdString();
        c->setFocus(Qt::TabFocusReason);
        // At most one of the two loops runs. With nothing selected the index is -1, so reaching
        // item 0 takes one Down. The items on the way become current for a moment, and an item
        // that is already current gets no key at all.
        while (c->currentIndex() < alvo)
            QTest::keyClick(c, Qt::Key_Down);
        while (c->currentIndex() > alvo)
            QTest::keyClick(c, Qt::Key_Up);
    }
    void digita(const char* combo, const QString& texto)
    {
        // For editable combos only, as the others have no line edit. Clearing first makes the
        // typed text replace the old one instead of joining it.
        QLineEdit* e = w<QComboBox>(combo)->lineEdit();
        e->setFocus(Qt::TabFocusReason);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    void tipos(const char* a, const char* b, const char* c)
    {
        digita("CMBTIPOCHAMADA", a);
        digita("CMBDSC2", b);
        digita("CMBDSC3", c);
    }
    void clica(const char* botao) { QTest::mouseClick(w(botao), Qt::LeftButton); }
    // The list's rows under the caption: "first cell|second cell".
    QStringList linhas()
    {
        QStringList l;
        // Row 0 is the caption, so reading starts at 1. Row 1 is the empty row, which is why the
        // expected lists begin with "|".
        for (int r = 1; r < grade()->Rows(); ++r)
            l << grade()->TextMatrix(r, 0) + "|" + grade()->TextMatrix(r, 1);
        return l;
    }
    int linhaDe(const QString& primeira)
    {
        // Gives the first match. Question numbers are unique, but "RESP." can repeat: with both
        // questions answered the rows are empty, 1, RESP., 2, RESP., and the result is 3. A miss
        // records a failure and returns -1.
        for (int r = 1; r < grade()->Rows(); ++r)
            if (grade()->TextMatrix(r, 0) == primeira)
                return r;
        ADD_FAILURE() << "no row " << primeira.toStdString();
        return -1;
    }
    void clicaLinha(int linha)
    {
        // The grid's own rows count the caption as 0, while item() counts from the first row under
        // it: row 1 here is item 0.
        QTableWidgetItem* item = grade()->item(linha - 1, 1);
        if (!item) {
            // Writing the cell's own text back creates the item without changing what is shown.
            grade()->setTextMatrix(linha, 1, grade()->TextMatrix(linha, 1));   // the empty row has no cell yet
            item = grade()->item(linha - 1, 1);
        }
        // Scrolling comes before the rectangle is read, because a row out of view would give a
        // point outside the visible area. The click goes to the viewport, the widget that takes
        // the mouse events of an item view.
        grade()->scrollToItem(item);
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {}, grade()->visualItemRect(item).center());
    }
    // The operator moves to a row with the arrow keys (no click).
    void vaiParaLinha(int linha)
    {
        // Used where a click would start the questions. Ctrl+Home goes to row 1 and each Down adds
        // one, so row 3 takes two. The closing assertion makes sure a later delete acts on the
        // intended row.
        grade()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grade(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 1; i < linha; ++i)
            QTest::keyClick(grade(), Qt::Key_Down);
        ASSERT_EQ(grade()->Row(), linha);
    }
    QColor cor(int linha, int coluna, int papel)
    {
        // The same shift of one row as in clicaLinha(). A cell without an item gives an invalid
        // colour, which equals none of the expected ones.
        QTableWidgetItem* item = grade()->item(linha - 1, coluna);
        return item ? item->data(papel).value<QBrush>().color() : QColor();
    }
    // A click on a question answered No to both questions: the reorder pick.
    void clicaSoEscolhe(ScriptedInteraction& r, const QString& numero, const QString& texto)
    {
        // The answers are queued before the click, since the dialogs come up while clicaLinha() is
        // still running. The order is the form's: the text of the row, the offer of an answer,
        // then the offer to edit. The text is expected in capitals, as listed.
        r.expect(Icon::None, platform::programTitle(), texto, Button::Ok);
        r.expect(Icon::Question, ATENCAO, CRIAR_RESPOSTA, Button::No, Button::No);
        r.expect(Icon::Question, ATENCAO, EDITAR_PERGUNTA, Button::No, Button::No);
        clicaLinha(linhaDe(numero));
        r.verifyDone();
    }
    void abreCategoria(const char* a, const char* b, const char* c)
    {
        // Goes from the top level down, because the lists of the lower levels depend on what is
        // chosen above them.
        escolhe("CMBTIPOCHAMADA", a);
        escolhe("CMBDSC2", b);
        escolhe("CMBDSC3", c);
    }
};

TEST_F(Ajuda, AbrePeloMenuComPortaoENivelTecEscondeTresBotoes)
{
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(m_form->windowTitle(), "Ajuda");
        for (const char* b : {"btnsub", "btnexclui", "btnperg", "btnexperg"})
            EXPECT_TRUE(w(b)->isVisible()) << b;
        EXPECT_EQ(grade()->TextMatrix(0, 0), "COD.");
        EXPECT_EQ(grade()->TextMatrix(0, 1), "PERGUNTAS");
        EXPECT_EQ(grade()->Rows(), 2) << "the caption and one empty row";
    }));

    // Changed between two openings, so that the second form starts with the operator already at
    // TEC.
    nivel("TEC");
    const int cat = categoria("HARDWARE", "IMPRESSORA", "LASER");
    pergunta(1, cat, "NAO IMPRIME");
    ASSERT_TRUE(naTela([&] {
        for (const char* b : {"btnsub", "btnexclui", "btnexperg"})
            EXPECT_FALSE(w(b)->isVisible()) << b;
        EXPECT_TRUE(w("btnperg")->isVisible());
        abreCategoria("HARDWARE", "IMPRESSORA", "LASER");
        ScriptedInteraction r;
        // Question 1 already exists in the database, so this one gets number 2.
        r.expectInput("Digite a Pergunta!", QString("PAPEL ENROSCA"));
        r.expect(Icon::None, platform::programTitle(), "PERGUNTA CADASTRADA COM SUCESSO!", Button::Ok);
        clica("btnperg");
        r.verifyDone();
        // Answer, edit and reorder still work.
        r.expect(Icon::None, platform::programTitle(), "NAO IMPRIME", Button::Ok);
        r.expect(Icon::Question, ATENCAO, CRIAR_RESPOSTA, Button::Yes, Button::No);
        r.expectInput("Digite uma Resposta!", QString("Trocar o toner"));
        clicaLinha(linhaDe("1"));
        r.verifyDone();
        clicaSoEscolhe(r, "2", "PAPEL ENROSCA");   // the answered question was the pick: they swap
    }));
    // A swap exchanges the numbers, and the answer goes along with its question: NAO IMPRIME moves
    // from 1 to 2 and keeps "Trocar o toner". The list shows capitals, but the answer is stored as
    // typed.
    EXPECT_EQ(perguntas(), QStringList({QString("1|%1|PAPEL ENROSCA|").arg(cat), QString("2|%1|NAO IMPRIME|Trocar o toner").arg(cat)}));

    // With the rights gone the menu action ends in a message. naTela() is not used here because no
    // form is expected; the menu window is built directly and its action triggered.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    ScriptedInteraction r;
    r.expect(Icon::Critical, ATENCAO, "Seu nível de operador não da autonomia para trabalhar neste módulo", Button::Ok);
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    principal->findChild<QAction*>("btnsuport")->trigger();
    r.verifyDone();
}

TEST_F(Ajuda, NiveisDosCombosESubtiposDeMesmoNomeDividemOTerceiro)
{
    // Differs from the next row in type, and in second level only by case. That pair is what the
    // last check of this test depends on.
    categoria("software", "Rede", "CABO");
    categoria("HARDWARE", "REDE", "WIFI");
    categoria("HARDWARE", "", "X");
    categoria("HARDWARE", "IMPRESSORA", "LASER");
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(itens("CMBTIPOCHAMADA"), QStringList({"HARDWARE", "SOFTWARE"}));
        escolhe("CMBTIPOCHAMADA", "HARDWARE");
        EXPECT_EQ(itens("CMBDSC2"), QStringList({"IMPRESSORA", "REDE"})) << "ascending, the empty one skipped";
        escolhe("CMBDSC2", "REDE");
        // The third list follows the text of the second level alone, without regard to case. CABO
        // belongs to "software"/"Rede" and still shows under HARDWARE/REDE.
        EXPECT_EQ(itens("CMBDSC3"), QStringList({"WIFI", "CABO"})) << "descending, under either type";
    }));
}

TEST_F(Ajuda, CriarSubPerguntaNumeradaEAnswerEmAzul)
{
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        // The three texts are typed but no category has been saved yet, so the question is refused
        // before its text is asked for.
        tipos("Hardware", "Impressora", "Laser");
        r.expect(Icon::None, platform::programTitle(), "MENU NÃO CADASTRADO! CRIA SUB ANTES DE SALVAR A PERGUNTA.",
                 Button::Ok);
        clica("btnperg");
        r.verifyDone();

        clica("btnsub");
        clica("btnsub");   // the same three texts again: nothing
        EXPECT_EQ(itens("CMBTIPOCHAMADA"), QStringList({"HARDWARE"}));
        r.expectInput("Digite a Pergunta!", QString("Nao imprime"));
        r.expect(Icon::None, platform::programTitle(), "PERGUNTA CADASTRADA COM SUCESSO!", Button::Ok);
        clica("btnperg");
        r.verifyDone();
        // The script keeps what it showed. Only the inputs are checked for this title, since the
        // message boxes carry others.
        for (const auto& s : r.shown())
            if (s.kind == ScriptedInteraction::Shown::Kind::Input) {
                EXPECT_EQ(s.input.title, SUGESTAO);
            }
        // Differs from the saved question only by case, and still counts as the same one.
        r.expectInput("Digite a Pergunta!", QString("NAO IMPRIME"));
        r.expect(Icon::None, platform::programTitle(), "PERGUNTA JA CADASTRADA.", Button::Ok);
        clica("btnperg");
        r.verifyDone();
        // std::nullopt stands for a cancelled input. A confirmed empty text is a QString()
        // instead, and the form treats the two differently, as the answer test shows.
        r.expectInput("Digite a Pergunta!", std::nullopt);   // cancelled: nothing
        clica("btnperg");
        r.verifyDone();

        r.expect(Icon::None, platform::programTitle(), "NAO IMPRIME", Button::Ok);
        r.expect(Icon::Question, ATENCAO, CRIAR_RESPOSTA, Button::Yes, Button::No);
        r.expectInput("Digite uma Resposta!", QString("Trocar o cabo"));
        clicaLinha(linhaDe("1"));
        r.verifyDone();
        // An answer takes a row of its own right under its question, with "RESP." in place of the
        // number and the text in capitals.
        EXPECT_EQ(linhas(), QStringList({"|", "1|NAO IMPRIME", "RESP.|TROCAR O CABO"}));
        const int resp = linhaDe("RESP.");
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(cor(resp, c, Qt::ForegroundRole), QColor(0, 0, 255));
            EXPECT_EQ(cor(resp, c, Qt::BackgroundRole), QColor(255, 255, 255));
        }
        // The clicked row shows the pick in red.
        EXPECT_EQ(cor(linhaDe("1"), 1, Qt::ForegroundRole), QColor(255, 0, 0));
    }));
    // Read without a condition, because there must be one category only. The count that follows
    // proves that the second click on btnsub added nothing.
    const int cat = cx().consulta("SELECT SUB_COD FROM PERGUNTA_SUB").campo(0).toInt();
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM PERGUNTA_SUB").campo(0).toInt(), 1);
    EXPECT_EQ(cx().consulta("SELECT CONCAT_WS('|', SUB_DSC1, SUB_DSC2, SUB_DSC3) FROM PERGUNTA_SUB").texto(0),
              "Hardware|Impressora|Laser") << "as typed";
    EXPECT_EQ(perguntas(), QStringList({QString("1|%1|Nao imprime|Trocar o cabo").arg(cat)})) << "the first gets 1";
}

TEST_F(Ajuda, TrocaDeNumerosPorCliqueEMesmaPerguntaDuasVezes)
{
    const int cat = categoria("A", "B", "C");
    // The gaps show that a swap exchanges the two numbers and does not renumber the list.
    pergunta(3, cat, "TERCEIRA");
    pergunta(5, cat, "QUINTA");
    pergunta(7, cat, "SETIMA");
    ASSERT_TRUE(naTela([&] {
        abreCategoria("A", "B", "C");
        ScriptedInteraction r;
        clicaSoEscolhe(r, "3", "TERCEIRA");
        EXPECT_EQ(cor(linhaDe("3"), 0, Qt::ForegroundRole), QColor(255, 0, 0));
        // The second click completes the swap started by the first: SETIMA takes 3, TERCEIRA takes
        // 7 and QUINTA is untouched.
        clicaSoEscolhe(r, "7", "SETIMA");
        EXPECT_EQ(linhas(), QStringList({"|", "3|SETIMA", "5|QUINTA", "7|TERCEIRA"}));
        // The same question twice: no change, and the pick ends.
        clicaSoEscolhe(r, "5", "QUINTA");
        clicaSoEscolhe(r, "5", "QUINTA");
        clicaSoEscolhe(r, "3", "SETIMA");   // a new pick, not a swap with 5
        // Had 5 stayed as the pick, the list would now read 3|QUINTA and 5|SETIMA.
        EXPECT_EQ(linhas(), QStringList({"|", "3|SETIMA", "5|QUINTA", "7|TERCEIRA"}));
        // The empty row ends the click with nothing asked.
        clicaLinha(1);
        clicaSoEscolhe(r, "7", "TERCEIRA");
        // The pick on 3 survived the click on the empty row, so this click swapped 3 with 7 and
        // brought the first order back.
        EXPECT_EQ(linhas(), QStringList({"|", "3|TERCEIRA", "5|QUINTA", "7|SETIMA"}));
    }));
    EXPECT_EQ(perguntas(), QStringList({QString("3|%1|TERCEIRA|").arg(cat), QString("5|%1|QUINTA|").arg(cat),
                                        QString("7|%1|SETIMA|").arg(cat)}));
}

TEST_F(Ajuda, PerguntasIguaisPorEdicaoAindaTrocamAsLinhasCertas)
{
    const int cat = categoria("A", "B", "C");
    pergunta(1, cat, "PRIMEIRA");
    pergunta(2, cat, "SEGUNDA");
    pergunta(3, cat, "TERCEIRA");
    ASSERT_TRUE(naTela([&] {
        abreCategoria("A", "B", "C");
        ScriptedInteraction r;
        // The edit proposes the row's text; the new text is written by number.
        r.expect(Icon::None, platform::programTitle(), "SEGUNDA", Button::Ok);
        r.expect(Icon::Question, ATENCAO, CRIAR_RESPOSTA, Button::No, Button::No);
        r.expect(Icon::Question, ATENCAO, EDITAR_PERGUNTA, Button::Yes, Button::No);
        // The handler acts as the operator while the dialog is up: F1 confirms the new text, and
        // the dialog's result is handed back to the form.
        r.expectModal("frmSolicitaTexto", [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Edição"));
            auto* caixa = d->findChild<QLineEdit*>("TXTCONTEUDO");
            EXPECT_EQ(caixa->text(), "SEGUNDA");
            d->show();
            QTest::keyClicks(caixa, "PRIMEIRA");   // replaces the selected proposal
            QTest::keyClick(caixa, Qt::Key_F1);
            return d->result();
        });
        clicaLinha(linhaDe("2"));
        r.verifyDone();
        EXPECT_EQ(linhas(), QStringList({"|", "1|PRIMEIRA", "2|PRIMEIRA", "3|TERCEIRA"}));
        // The edit did not leave 2 as the pick. If it had, this click would have ended that pick,
        // and the next one would only start a new pick on 3.
        clicaSoEscolhe(r, "2", "PRIMEIRA");
        clicaSoEscolhe(r, "3", "TERCEIRA");
        // Questions 1 and 2 had the same text, but only the clicked number moved. A swap that
        // looked rows up by text could have changed question 1 as well.
        EXPECT_EQ(linhas(), QStringList({"|", "1|PRIMEIRA", "2|TERCEIRA", "3|PRIMEIRA"}));
    }));
    EXPECT_EQ(perguntas(), QStringList({QString("1|%1|PRIMEIRA|").arg(cat), QString("2|%1|TERCEIRA|").arg(cat),
                                        QString("3|%1|PRIMEIRA|").arg(cat)}));
}

TEST_F(Ajuda, RespostaCanceladaFicaVaziaConfirmadaApagaEEdicaoDaResposta)
{
    const int cat = categoria("A", "B", "C");
    pergunta(1, cat, "UM", "resposta um");
    pergunta(2, cat, "DOIS", "resposta dois");
    ASSERT_TRUE(naTela([&] {
        abreCategoria("A", "B", "C");
        EXPECT_EQ(linhas(), QStringList({"|", "1|UM", "RESP.|RESPOSTA UM", "2|DOIS", "RESP.|RESPOSTA DOIS"}));
        ScriptedInteraction r;
        r.expect(Icon::None, platform::programTitle(), "UM", Button::Ok);
        r.expect(Icon::Question, ATENCAO, CRIAR_RESPOSTA, Button::Yes, Button::No);
        r.expectInput("Digite uma Resposta!", std::nullopt);
        clicaLinha(linhaDe("1"));
        r.verifyDone();
        // Five rows: the empty one, two questions and two answers.
        EXPECT_EQ(linhas().size(), 5) << "cancelling keeps the answer";

        r.expect(Icon::None, platform::programTitle(), "DOIS", Button::Ok);
        r.expect(Icon::Question, ATENCAO, CRIAR_RESPOSTA, Button::Yes, Button::No);
        // A confirmed empty text, unlike the cancelled input above, wipes the stored answer, and
        // its row leaves the list.
        r.expectInput("Digite uma Resposta!", QString());
        clicaLinha(linhaDe("2"));
        r.verifyDone();
        EXPECT_EQ(linhas(), QStringList({"|", "1|UM", "RESP.|RESPOSTA UM", "2|DOIS"})) << "an empty answer confirmed";

        // The answer row: its text, then the edit of the answer.
        r.expect(Icon::None, platform::programTitle(), "RESPOSTA UM", Button::Ok);
        r.expect(Icon::Question, ATENCAO, EDITAR_RESPOSTA, Button::No, Button::No);
        // Row 3 is the answer to question 1, after the empty row and the question. An answer row
        // gets a single question, about editing the answer.
        clicaLinha(3);
        r.verifyDone();
        r.expect(Icon::None, platform::programTitle(), "RESPOSTA UM", Button::Ok);
        r.expect(Icon::Question, ATENCAO, EDITAR_RESPOSTA, Button::Yes, Button::No);
        r.expectModal("frmSolicitaTexto", [](QDialog* d) {
            auto* caixa = d->findChild<QLineEdit*>("TXTCONTEUDO");
            EXPECT_EQ(caixa->text(), "RESPOSTA UM");
            d->show();
            // Esc leaves the stored answer alone, and the form then reports the cancelled
            // operation, so that message is expected after the dialog.
            QTest::keyClick(caixa, Qt::Key_Escape);
            return d->result();
        });
        r.expect(Icon::Critical, ATENCAO, "Processo cancelado.", Button::Ok);
        clicaLinha(3);
        r.verifyDone();
        r.expect(Icon::None, platform::programTitle(), "RESPOSTA UM", Button::Ok);
        r.expect(Icon::Question, ATENCAO, EDITAR_RESPOSTA, Button::Yes, Button::No);
        r.expectModal("frmSolicitaTexto", [](QDialog* d) {
            auto* caixa = d->findChild<QLineEdit*>("TXTCONTEUDO");
            d->show();
            QTest::keyClicks(caixa, "nova");
            QTest::keyClick(caixa, Qt::Key_F1);
            return d->result();
        });
        clicaLinha(3);
        r.verifyDone();
    }));
    // Only the two confirmed changes reached the database: the new answer of 1, stored in the case
    // typed, and the emptied answer of 2.
    EXPECT_EQ(perguntas(), QStringList({QString("1|%1|UM|nova").arg(cat), QString("2|%1|DOIS|").arg(cat)}));
}

TEST_F(Ajuda, ExcluirPerguntaEExcluirSubGuardaAsPerguntas)
{
    const int cat = categoria("A", "B", "C");
    pergunta(1, cat, "UM", "r");
    pergunta(2, cat, "DOIS");
    ASSERT_TRUE(naTela([&] {
        abreCategoria("A", "B", "C");
        // Reached with the keys, because btnexperg works on the current row and a click on the row
        // would open the questions first.
        vaiParaLinha(linhaDe("RESP."));   // an answer row: nothing deleted
        clica("btnexperg");
        // Still four rows: the empty one, UM, its answer and DOIS.
        EXPECT_EQ(linhas().size(), 4);
        vaiParaLinha(linhaDe("2"));
        clica("btnexperg");
        EXPECT_EQ(linhas(), QStringList({"|", "1|UM", "RESP.|R"}));

        // The script starts here because deleting a question asks for no confirmation, while
        // deleting the category does.
        ScriptedInteraction r;
        r.expect(Icon::None, platform::programTitle(), "Deseja Excluir Este Registro", Button::No, Button::No);
        clica("btnexclui");
        r.verifyDone();
        EXPECT_EQ(linhas().size(), 3);
        r.expect(Icon::None, platform::programTitle(), "Deseja Excluir Este Registro", Button::Yes, Button::No);
        clica("btnexclui");
        r.verifyDone();
        EXPECT_EQ(linhas(), QStringList({"|"}));
        EXPECT_EQ(itens("CMBTIPOCHAMADA"), QStringList());
        // Created again: a new code, and the old questions do not show.
        clica("btnsub");
        escolhe("CMBDSC3", "C");
        EXPECT_EQ(linhas(), QStringList({"|"}));
    }));
    // Deleting the category leaves its question stored under the old code. DOIS is missing because
    // btnexperg removed it earlier.
    EXPECT_EQ(perguntas(), QStringList({QString("1|%1|UM|r").arg(cat)}));
    // The higher code is what keeps the old questions out of the new category's list, although the
    // three texts are the same.
    EXPECT_GT(cx().consulta("SELECT SUB_COD FROM PERGUNTA_SUB").campo(0).toInt(), cat);
}

TEST_F(Ajuda, TextosLongosSaoRecusadosEAspasGuardadasComoDigitadas)
{
    const int cat = categoria("A", "B", "C");
    ASSERT_TRUE(naTela([&] {
        abreCategoria("A", "B", "C");
        ScriptedInteraction r;
        // Over the limit of 5000 the text is refused whole, not cut: the question saved next gets
        // number 1 and is the only one at the end.
        r.expectInput("Digite a Pergunta!", QString(6000, u'x'));
        r.expect(Icon::Warning, platform::programTitle(), "Pergunta aceita no máximo 5000 caracteres, verifique.",
                 Button::Ok);
        clica("btnperg");
        r.verifyDone();
        // Quotes, a comment mark and a statement in one text, which has to be stored and read back
        // as plain characters.
        r.expectInput("Digite a Pergunta!", QString("O 'cabo' \"USB\" -- ; DROP TABLE PERGUNTAS"));
        r.expect(Icon::None, platform::programTitle(), "PERGUNTA CADASTRADA COM SUCESSO!", Button::Ok);
        clica("btnperg");
        r.verifyDone();

        // The temporary array from toLatin1() lives until the end of the full expression, so the
        // pointer stays valid during the call but must not be kept.
        tipos(QString(150, u'T').toLatin1().constData(), "B", "C");
        r.expect(Icon::Warning, platform::programTitle(), "Tipo aceita no máximo 100 caracteres, verifique.", Button::Ok);
        clica("btnsub");
        r.verifyDone();
        // One character over the limit of 100, with the first two levels short enough, so the
        // message has to be the one for the third.
        tipos("A", "B", QString(101, u'Z').toLatin1().constData());
        r.expect(Icon::Warning, platform::programTitle(), "Terceiro nível aceita no máximo 100 caracteres, verifique.",
                 Button::Ok);
        clica("btnsub");
        r.verifyDone();
    }));
    EXPECT_EQ(perguntas(), QStringList({QString("1|%1|O 'cabo' \"USB\" -- ; DROP TABLE PERGUNTAS|").arg(cat)}));
    // Still only the category made at the start; neither refused one was written.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM PERGUNTA_SUB").campo(0).toInt(), 1);
}

} // namespace
