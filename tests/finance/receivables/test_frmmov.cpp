// The cash movements form opened from "Mov. Caixa": the firm's accounts and
// the collection bases, the month box, the empty grids and totals, the print
// of the month's first day, the double click that changes nothing, leaving.
#include "finance/receivables/estadoreceber.h"
#include "finance/receivables/frmmov.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/impressao.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/grade.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using finance::receivables::FrmMov;
using platform::Button;
using platform::Icon;

namespace {

// The reference is fetched again on each call, so nothing here keeps a connection from before the
// fixture connected.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Flattens a result into one string, cells joined by "|" and rows by a line break, so that whole
// tables can be compared with a single equality. No rows give an empty string. The row order is
// the query's own, so a query over several rows needs an ORDER BY.
QString tabela(const QString& sql)
{
    QStringList linhas;
    for (core::Registros r = cx().consulta(sql); !r.eof(); r.proximo()) {
        QStringList l;
        for (int c = 0; c < r.colunas(); ++c)
            l << r.texto(c);
        linhas << l.join('|');
    }
    return linhas.join('\n');
}

// Rebuilds the database, the globals and the clock for each test. m_form points at the open form
// just while naTela runs its actions and is null otherwise, so w, mes, enterNoMes and confereVazio
// may be called only from inside that callback.
struct MovCaixa : testing::Test {
    testsupport::AmbienteTemporario amb;
    FrmMov* m_form = nullptr;

    MovCaixa()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Emptying these tables makes the counts and lists below depend on what each test inserts,
        // not on rows left by another.
        for (const char* t : {"ITEM_CAIXA", "CAIXA", "FORMAS_PGT", "CAD_BASE", "CONTAS_RECEBER", "EMPRESAS",
                              "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // Both resets come before the operator and the store are set; after them, they could wipe
        // the values just assigned.
        core::reiniciaGlobais();
        finance::receivables::reiniciaEstadoReceber();
        core::sessao().NRO_OPERADOR = "7";
        core::LOJA_ATUAL() = "A";
        // The frozen clock decides two expected texts: "03/25" in the month box and 20/03/2025 as
        // the printed date of issue.
        platform::fixaAgora(QDateTime(QDate(2025, 3, 20), QTime(10, 0, 0)));
        // ALFA must match the window title checked in the first test.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'ALFA')");
        testsupport::concedeFormulario("FRMMOV", QString::fromUtf8("MOVIMENTAÇÃO"),
                                       {{"BTNNOVO", "S", "Novo"},
                                        {"BTNIMPR", "S", "Imprimir"},
                                        {"BTNENT", "S", "Entrada"},
                                        {"BTNSAI", "S", "Saida"}});
    }
    ~MovCaixa() override
    {
        // Releases the frozen clock, which is global state, so that later tests in the same
        // process don't inherit 20 March 2025.
        platform::fixaAgora(std::nullopt);
        core::reiniciaGlobais();
    }

    // Opens the form through its menu button and runs the actions while it is open. Rows the form
    // reads on opening must be inserted before this call. An ASSERT in the actions leaves just
    // their lambda, not the whole test.
    void naTela(const std::function<void()>& acoes)
    {
        EXPECT_TRUE(testsupport::abrePeloMenu<FrmMov>("btnmovcaixa", "FrmMov", [&](FrmMov& f) {
            m_form = &f;
            acoes();
            m_form = nullptr;
        }));
    }
    // Finds a child by object name and by type, so the name with the wrong W also fails. A miss
    // records a failure with the name and returns null; callers use the result unchecked, so the
    // name has to exist in the form.
    template <class W = QWidget>
    W* w(const char* nome)
    {
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    // Types the month with key events instead of setText, so the box goes through the same editing
    // signals as with a user. Nothing is confirmed yet: enterNoMes is separate so that a test can
    // queue the expected message between typing and Return.
    void mes(const QString& texto)
    {
        QLineEdit* l = w<QComboBox>("CmbdatMov")->lineEdit();
        l->setFocus();
        l->selectAll();
        QTest::keyClick(l, Qt::Key_Backspace);
        QTest::keyClicks(l, texto);
    }
    void enterNoMes() { QTest::keyClick(w<QComboBox>("CmbdatMov")->lineEdit(), Qt::Key_Return); }
    // Both grids without data or captions, every total box empty.
    void confereVazio()
    {
        for (const char* g : {"GrdMov", "GrdMov2"}) {
            SCOPED_TRACE(g);
            auto* grade = w<core::Grade>(g);
            // Up to two blank rows are accepted, since an empty grid still has rows; what counts
            // is that no cell holds text.
            EXPECT_LE(grade->Rows(), 2);
            for (int r = 0; r < grade->Rows(); ++r)
                for (int c = 0; c < grade->Cols(); ++c)
                    EXPECT_EQ(grade->TextMatrix(r, c), "") << r << "," << c;
        }
        for (const char* t : {"txttreceber", "txtrecebido", "txtexcluido", "txttotrec", "txttotpag", "txtgeral",
                              "txttotquilos", "txtquipg", "Text3", "Text4"})
            EXPECT_EQ(w<QLineEdit>(t)->text(), "") << t;
    }
};

// The one account belongs to store B while the current store is A, and no base exists. Both boxes
// then show a prompt with no items behind it, which is why text and count are checked apart.
TEST_F(MovCaixa, SemContaDaLojaNemBaseFicamOsTextosIniciais)
{
    cx().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON, FPG_LOJA) "
                 "VALUES (4, 'OUTRA', 'BANCO', '1', '2', 'B')");
    naTela([&] {
        EXPECT_EQ(m_form->windowTitle(), QString::fromUtf8("Movimentação - ALFA"));
        EXPECT_EQ(w<QComboBox>("cmbTipo")->currentText(), "Selecione a Forma");
        EXPECT_EQ(w<QComboBox>("cmbTipo")->count(), 0);
        EXPECT_EQ(w<QComboBox>("cmbbase")->currentText(), "Selecione a Base");
        EXPECT_EQ(w<QComboBox>("cmbbase")->count(), 0);
        EXPECT_EQ(w<QComboBox>("CmbdatMov")->currentText(), "03/25");
        confereVazio();
    });
}

// Accounts are limited to the current store and run from the highest code down, 12 before 2. Bases
// are sorted by name without repeats: NORTE is stored twice and listed once, after CENTRO.
TEST_F(MovCaixa, ContasDaLojaDaMaiorParaAMenorEBases)
{
    // The quote in the store code proves that it reaches the query as data. Account 7, of plain
    // store A, must stay out of the list.
    core::LOJA_ATUAL() = "A'";
    cx().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON, FPG_LOJA) VALUES "
                 "(2, 'CAIXA A', '1', '1', '1', 'A'''), (12, 'BANCO A', 'BANCO', '0001', '55-1', 'A'''), "
                 "(7, 'DA OUTRA', 'BANCO', '9', '9', 'A')");
    cx().executa("INSERT INTO CAD_BASE (NOM_BASE, CID_BASE) VALUES ('NORTE', 'X'), ('CENTRO', 'Y'), ('NORTE', 'Z')");
    naTela([&] {
        auto* contas = w<QComboBox>("cmbTipo");
        EXPECT_EQ(contas->currentText(), "Selecione");
        ASSERT_EQ(contas->count(), 2);
        // The code is right-aligned in three places, so 12 has one leading space and 2 has two.
        EXPECT_EQ(contas->itemText(0), QString::fromUtf8(" 12 - BANCO A - BANCO - Agência:0001 /  Conta:55-1"));
        EXPECT_EQ(contas->itemText(1), QString::fromUtf8("  2 - CAIXA A - 1 - Agência:1 /  Conta:1"));
        auto* bases = w<QComboBox>("cmbbase");
        EXPECT_EQ(bases->currentText(), "BASE");
        ASSERT_EQ(bases->count(), 2);
        EXPECT_EQ(bases->itemText(0), "CENTRO");
        EXPECT_EQ(bases->itemText(1), "NORTE");
    });
}

TEST_F(MovCaixa, MesInvalidoRecusadoEOValidoNaoCarregaNada)
{
    naTela([&] {
        // One script serves the whole test, so its count of shown messages adds up across the
        // months typed.
        testsupport::ScriptedInteraction r;
        for (const char* texto : {"ab/cd", "13/25"}) {
            SCOPED_TRACE(texto);
            mes(texto);
            r.expect(Icon::None, platform::programTitle(), QString::fromUtf8("Data Inválida!"), Button::Ok);
            enterNoMes();
            r.verifyDone();
            confereVazio();
        }
        mes("02/25");
        enterNoMes();
        // Still the two refusals from the loop: the valid month brought no message.
        EXPECT_EQ(r.shown().size(), 2);
        confereVazio();
    });
}

// The two lines dated 1 March were inserted with the later launch date first, yet the one launched
// on the 2nd must print before the one launched on the 5th. The third line shares that launch date
// of the 2nd but is dated 2 March, so it must be left out.
TEST_F(MovCaixa, ImprimeAsLinhasDoPrimeiroDiaDoMes)
{
    cx().executa("INSERT INTO ITEM_CAIXA (ITCX_DT, ITCX_DTLAN, ITCX_MOTIV, ITCX_VALENT, ITCX_VALSAI) VALUES "
                 "('2025-03-01', '2025-03-05 00:00:00', 'VENDA DO DIA UM', 40, 0), "
                 "('2025-03-01', '2025-03-02 00:00:00', 'LUZ DO DIA UM', 0, 15), "
                 "('2025-03-02', '2025-03-02 00:00:00', 'DO DIA DOIS', 99, 0)");
    naTela([&] {
        // The preview handler runs during the click and stores its text here; sharing ownership
        // keeps the string alive for as long as the handler exists.
        auto texto = std::make_shared<QString>();
        testsupport::ScriptedInteraction r;
        r.expectModal("ActivAnaliticoCaixaP", [&, texto](QDialog* d) {
            *texto = testsupport::textoDaPrevia(d, amb.raiz() + "/analitico.pdf").simplified();
            return int(QDialog::Accepted);
        });
        r.expect(Icon::Question, QString::fromUtf8("Relatório"),
                 QString::fromUtf8("Deseja exportar este relatório para o excel?"), Button::No, Button::No);
        testsupport::clica(*m_form, "btnimpr");
        r.verifyDone();
        const QString t = *texto;
        // The preview text had its runs of blanks reduced to one space, so a description and its
        // amount can be searched as one piece.
        const qsizetype luz = t.indexOf("LUZ DO DIA UM 15,00");
        const qsizetype venda = t.indexOf("VENDA DO DIA UM 40,00");
        EXPECT_GE(luz, 0) << t.toStdString();
        EXPECT_GT(venda, luz) << t.toStdString();
        EXPECT_FALSE(t.contains("DO DIA DOIS")) << t.toStdString();
        // Blanks are removed first, so the match doesn't depend on how the extracted text spaces
        // the label.
        EXPECT_TRUE(QString(t).remove(u' ').contains(QString::fromUtf8("DatadeEmissão:20/03/2025"))) << t.toStdString();
    });
}

TEST_F(MovCaixa, DuploCliqueNaoMudaNenhumaTabela)
{
    // The blank grid row matches the line whose ITCX_CODID is empty, not the one of 03/25: once
    // the empty value is changed below, the question no longer appears.
    cx().executa("INSERT INTO ITEM_CAIXA (ITCX_CODID, ITCX_DT, ITCX_MOTIV, ITCX_VALENT) VALUES "
                 "('', '2025-03-01', 'SEM MES', 5), ('03/25', '2025-03-01', 'COM MES', 6)");
    cx().executa("INSERT INTO CAIXA (CX_DT, CX_INI) VALUES ('2025-03-19', 10), ('2025-03-20', 10)");
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_STATUS, COR_VARPAC) VALUES (1, '1', 'S', 10)");
    // Joins the three tables into one text, so a change in any selected column shows up in a
    // single comparison.
    const auto foto = [] {
        return tabela("SELECT ITCX_ID, ITCX_CODID, ITCX_MOTIV, ITCX_VALENT FROM ITEM_CAIXA ORDER BY ITCX_ID") + "#"
               + tabela("SELECT CX_DT, CX_INI FROM CAIXA ORDER BY CX_DT") + "#"
               + tabela("SELECT COR_ID, COR_STATUS, COR_VARPAC FROM CONTAS_RECEBER");
    };
    const QString antes = foto();
    naTela([&] {
        auto* grade = w<core::Grade>("GrdMov");
        testsupport::ScriptedInteraction r;
        for (const Button resposta : {Button::Yes, Button::No}) {
            r.expect(Icon::Question, QString::fromUtf8("Atenção...!"),
                     QString::fromUtf8("Deseja realmente estornar esta conta?"), resposta, Button::No);
            testsupport::duploClique(*grade, 1, 3);
            r.verifyDone();
            EXPECT_EQ(foto(), antes);
        }
        // No line matches the clicked row: nothing asked.
        cx().executa("UPDATE ITEM_CAIXA SET ITCX_CODID = '02/25' WHERE ITCX_CODID = ''");
        testsupport::duploClique(*grade, 1, 3);
        // The count stays at the two questions of the loop, so the third double click asked
        // nothing.
        EXPECT_EQ(r.shown().size(), 2);
        r.verifyDone();
        confereVazio();
    });
    // Takes back the test's own update, so that any remaining difference from the first snapshot
    // would come from the form.
    cx().executa("UPDATE ITEM_CAIXA SET ITCX_CODID = '' WHERE ITCX_CODID = '02/25'");
    EXPECT_EQ(foto(), antes);
}

TEST_F(MovCaixa, SairPerguntaComNaoPreSelecionado)
{
    naTela([&] {
        testsupport::ScriptedInteraction r;
        // The last argument is the preselected button, No in both questions, whatever the answer
        // given.
        r.expect(Icon::Question, QString::fromUtf8("Atenção...!"), QString::fromUtf8("Deseja realmente sair do formulário?"),
                 Button::No, Button::No);
        testsupport::clica(*m_form, "btnExit");
        r.verifyDone();
        EXPECT_TRUE(m_form->isVisible());
        // "Novo", "Entrada" and "Saida" do nothing.
        for (const char* b : {"btnNovo", "btnent", "btnsai"})
            testsupport::clica(*m_form, b);
        // Still the one question from btnExit: the three clicks opened no message.
        EXPECT_EQ(r.shown().size(), 1);
        r.expect(Icon::Question, QString::fromUtf8("Atenção...!"), QString::fromUtf8("Deseja realmente sair do formulário?"),
                 Button::Yes, Button::No);
        // Escape in the month box leads to the same question as btnExit, and Yes hides the form.
        QTest::keyClick(w<QComboBox>("CmbdatMov")->lineEdit(), Qt::Key_Escape);
        r.verifyDone();
        EXPECT_FALSE(m_form->isVisible());
    });
}

} // namespace
