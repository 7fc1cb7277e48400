// The weapon-serial and ANP-code dialogs of the NF-e window, opened from its
// buttons through the program's wiring and driven offscreen on the test server.
#include "cenarionfe.h"

#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmcodigoanp.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/frmseriearmamento.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "core/registros.h"
#include "widgets/twips.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using nfe::entry::frmCodigoANP;
using nfe::entry::frmSerieArmamento;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using cenarionfe::TITULO;

// Finds a child by object name and by type. A miss records a failure with the name, but null is
// still returned because EXPECT does not stop the test.
template <class W = QLineEdit>
W* em(QWidget* d, const char* nome)
{
    W* c = d->findChild<W*>(nome);
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// Delivers the focus-out event directly, so the field's leaving code runs before this returns. The
// tests call it after setText, which by itself moves no focus.
void sai(QWidget* w)
{
    QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &ev);
}

// Opens a fresh NF-e window on emptied tables for each test. The window is declared after the
// temporary environment, so it is destroyed first, while that environment still exists.
struct DialogosTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> janela;

    DialogosTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The tests compare whole grids and row counts, so rows left by an earlier test would
        // break them.
        for (const char* t : {"QUEDA_NFE", "QUEDA_NFE_PRODUTOS", "EMPRESAS", "NOTA_FISCAL_ELETRONICA", "CONFIGURA", "PRODUTOS", "NUMERO_SERIE_ARMAMENTO",
                              "CODIGO_ANP"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_NFE_RETORNA_ULTIMO_UTILIZADO) "
                     "VALUES ('N', 'N')");
        // Comes after the CONFIGURA insert and before the window opens, so that the window works
        // with this row and not with settings from an earlier test.
        core::reiniciaConfiguracaoGeral();
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS) VALUES ('P1', 'PISTOLA', 'A'), "
                     "('P2', 'ESPINGARDA', 'A'), ('G1', 'GASOLINA', 'A')");
        cenarionfe::poeFirma({{"EMP_REGIME", "3"}});
        core::UNIDADE_CONEXAO() = "C:";
        nfe::entry::reiniciaEstadoNFe();
        // Nothing may be asked while the window opens.
        ScriptedInteraction nada;
        janela.reset(core::criaFormulario("FrmNotaFiscalEletronica", TITULO));
        janela->show();
        // The empty script ends with the constructor, which leaves each test free to set up its
        // own.
        nada.verifyDone();
    }

    // The click runs its handler before returning, including any modal dialog that opens.
    // Everything the dialog will ask must therefore be scripted before this call.
    void clica(const char* botao) { em<QPushButton>(janela.get(), botao)->click(); }
    // Inserts a serial straight into the table, past the dialog's checks, so a test can set up any
    // status or a product that does not exist. The type is fixed at '0', and NSA_COD is left out
    // of the insert; codigo() reads it back.
    static void serie(const QString& prod, const QString& arma, const QString& cano, const QString& status,
                      const QString& desc = "DESC")
    {
        cx().executa("INSERT INTO NUMERO_SERIE_ARMAMENTO (NSA_PROD, NSA_TIPO, NSA_SER_ARMA, NSA_SER_CANO, NSA_DESC, "
                     "NSA_STATUS) VALUES (?, '0', ?, ?, ?, ?)",
                     {prod, arma, cano, desc, status});
    }
    // Takes the first row found, so the gun serial must be unique within the test's data.
    static QString codigo(const QString& arma)
    {
        return cx().consulta("SELECT NSA_COD FROM NUMERO_SERIE_ARMAMENTO WHERE NSA_SER_ARMA = ?", {arma}).texto(0);
    }
    // Turns the data rows into text, one string a row with the cells joined by '|', as in "P1 -
    // PISTOLA|A1|C1". Row 0 is the header and the last row is the trailing blank one; both are
    // skipped, so a grid of two rows gives an empty list.
    static QStringList linhas(core::Grade* g)
    {
        QStringList l;
        for (int i = 1; i < g->Rows() - 1; ++i) {
            QStringList c;
            for (int k = 0; k < g->Cols(); ++k)
                c << g->TextMatrix(i, k);
            l << c.join('|');
        }
        return l;
    }
};

// ---------------------------------------------------------------- weapon serials

TEST_F(DialogosTest, CadastroDeSeriesDeArmamento)
{
    serie("P2", "B1", "B1", "S");
    // SUMIU has no row in PRODUTOS, which makes this the serial that must stay out of the list.
    serie("SUMIU", "Z1", "Z1", "N");
    ScriptedInteraction r;
    bool rodou = false;
    // This body does not run here but inside clica() further down, once the dialog opens. The
    // messages its clicks raise are answered by the expectations listed after it, in the same
    // order.
    r.expectModal("frmSerieArmamento", [&](QDialog* d) {
        rodou = true;
        d->show();
        auto* f = dynamic_cast<frmSerieArmamento*>(d);
        EXPECT_FALSE(f->modoSelecao());
        EXPECT_EQ(d->windowTitle(), "Número de Série de Armamento");
        auto* g = em<core::Grade>(d, "grid");
        // A serial of a product that left the register is not listed.
        EXPECT_EQ(linhas(g), QStringList {"P2 - ESPINGARDA|B1|B1"});
        g->setRow(1);
        g->setCol(0);
        // CellBackColor reads the current cell, hence the row and column set just before. This is
        // the colour of a row with status S.
        EXPECT_EQ(g->CellBackColor(), core::CorRGB(255, 128, 128));

        auto* codigo = em(d, "TXTCODIGO");
        auto* tipo = em<QComboBox>(d, "CmbTipo");
        auto* arma = em(d, "txtSerieArma");
        auto* cano = em(d, "txtSerieCano");
        auto* desc = em(d, "txtDescricao");
        auto* adicionar = em<QPushButton>(d, "cmdAdicionar");
        EXPECT_EQ(tipo->currentText(), "0-Uso Permitido");
        adicionar->click();   // no product
        codigo->setText("NADA");
        sai(codigo);
        EXPECT_EQ(em<QLabel>(d, "lblProd")->text(), "");
        adicionar->click();   // no such product
        codigo->setText("P1");
        sai(codigo);
        EXPECT_EQ(em<QLabel>(d, "lblProd")->text(), "PISTOLA");
        // The combo accepts typed text, so a type outside its list can reach the check and must be
        // refused there.
        tipo->setEditText("2-Outro");
        adicionar->click();
        tipo->setCurrentIndex(1);
        adicionar->click();   // no gun serial
        // Typing the gun serial copies it into the barrel serial at every keystroke.
        arma->setFocus();
        // Real keystrokes are sent because the copy into the barrel serial belongs to typing. The
        // barrel field is then cleared so that its own check can be reached.
        QTest::keyClicks(arma, "A1");
        EXPECT_EQ(cano->text(), "A1");
        cano->clear();
        adicionar->click();   // no barrel serial
        cano->setText("C1");
        adicionar->click();   // no description
        // The quotes are there on purpose: when the row is edited later, the description comes
        // back as PISTOLA .40 NOVA, without them.
        desc->setText("PISTOLA .40 'NOVA'");
        adicionar->click();
        // A successful save empties the product and puts the type back on its first entry, ready
        // for the next serial.
        EXPECT_EQ(codigo->text(), "");
        EXPECT_EQ(tipo->currentText(), "0-Uso Permitido");
        // Sorted by product name, shown in the reverse order.
        EXPECT_EQ(linhas(g), (QStringList {"P1 - PISTOLA|A1|C1", "P2 - ESPINGARDA|B1|B1"}));

        // Delete, then the same three again bring the serial back.
        cenarionfe::duploClique(g, 1, 1);
        // Deleting keeps the row in the table and sets its status to E. It also stays in the grid,
        // where the grey background sets it apart.
        EXPECT_EQ(cx().consulta("SELECT NSA_STATUS FROM NUMERO_SERIE_ARMAMENTO WHERE NSA_SER_ARMA = 'A1'").texto(0), "E");
        g->setRow(1);
        g->setCol(1);
        EXPECT_EQ(g->CellBackColor(), core::CorRGB(192, 192, 192));
        cenarionfe::duploClique(g, 1, 1);   // edit
        EXPECT_EQ(codigo->text(), "P1");
        EXPECT_EQ(tipo->currentText(), "1-Uso Restrito");
        EXPECT_EQ(desc->text(), "PISTOLA .40 NOVA");
        // Type and description change while product, gun serial and barrel serial stay the same.
        // The save must then reuse the deleted row instead of adding a second one.
        tipo->setCurrentIndex(0);
        desc->setText("DE VOLTA");
        adicionar->click();
        // Cancel of the choice, and the trailing row, do nothing.
        cenarionfe::duploClique(g, 1, 1);
        // With the header in row 0 and two serials in rows 1 and 2, row 3 is the trailing one. No
        // question is scripted for it, so none may appear.
        cenarionfe::duploClique(g, 3, 1);
        return int(QDialog::Rejected);
    });
    // The six refusals match the six rejected clicks in order: no product, unknown product, bad
    // type, no gun serial, no barrel serial, no description. The two serial checks share one text,
    // so that line appears twice.
    r.expect(Icon::Critical, "Atenção", "Produto não digitado, verifique.", Button::Ok);
    r.expect(Icon::Critical, "Atenção", "Produto invalido, verifique.", Button::Ok);
    r.expect(Icon::Critical, "Atenção", "Tipo invalido, verifique.", Button::Ok);
    r.expect(Icon::Critical, "Atenção", "Serie invalida, verifique.", Button::Ok);
    r.expect(Icon::Critical, "Atenção", "Serie invalida, verifique.", Button::Ok);
    r.expect(Icon::Critical, "Atenção", "Descrição não digitada, verifique.", Button::Ok);
    r.expect(Icon::Information, "Atenção", "Dados adicionados com sucesso.", Button::Ok);
    // The same question opens on three double clicks: cmd2 deletes, cmd1 edits and cmd3 cancels.
    // Returning result() passes on whatever the pressed button set.
    r.expectModal("FrmPergunta", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text(), "SELECIONE A FUNÇÃO");
        d->findChild<QPushButton*>("cmd2")->click();
        return d->result();
    });
    r.expect(Icon::Question, "Atenção", "Deseja realmente excluir esses dados ?", Button::Yes, Button::No);
    r.expect(Icon::Information, "Atenção", "Registro excluido.", Button::Ok);
    r.expectModal("FrmPergunta", [](QDialog* d) {
        d->findChild<QPushButton*>("cmd1")->click();
        return d->result();
    });
    r.expect(Icon::Information, "Atenção", "Dados adicionados com sucesso.", Button::Ok);
    r.expectModal("FrmPergunta", [](QDialog* d) {
        d->findChild<QPushButton*>("cmd3")->click();
        return d->result();
    });
    clica("cmdCodArmamento");
    r.verifyDone();
    // Guards against a pass in which the dialog's body, and all the checks inside it, never ran.
    EXPECT_TRUE(rodou);
    const core::Registros s = cx().consulta(
        "SELECT NSA_TIPO, NSA_DESC, NSA_STATUS FROM NUMERO_SERIE_ARMAMENTO WHERE NSA_PROD = 'P1'");
    // One row shows that the serial was revived and not duplicated. Its status went from N to E on
    // deletion and back to N on the second save.
    ASSERT_EQ(s.quantidade(), 1);
    EXPECT_EQ(s.texto("NSA_TIPO"), "0");
    EXPECT_EQ(s.texto("NSA_DESC"), "DE VOLTA");
    EXPECT_EQ(s.texto("NSA_STATUS"), "N");
}

TEST_F(DialogosTest, SeletorDeSeries)
{
    // Of P1's four serials, just the two with status N may be offered; A3 is deleted (E) and A4
    // has status S. P2 has a single serial, with status S, so its list is empty.
    serie("P1", "A1", "C1", "N", "PRIMEIRA");
    serie("P1", "A2", "C2", "N", "SEGUNDA");
    serie("P1", "A3", "C3", "E");
    serie("P1", "A4", "C4", "S");
    serie("P2", "B1", "B1", "S");
    // The selector takes and returns NSA_COD, not the gun serial, so the generated codes are
    // fetched for the comparisons.
    const QString a1 = codigo("A1"), a2 = codigo("A2");

    // No available serial: an empty list, and the empty text back.
    {
        ScriptedInteraction r;
        r.expectModal("frmSerieArmamento", [](QDialog* d) {
            EXPECT_TRUE(dynamic_cast<frmSerieArmamento*>(d)->modoSelecao());
            EXPECT_EQ(em<core::Grade>(d, "grid")->Rows(), 2);
            // The dialog is not shown in this block, so isVisible() would be false for any field.
            // isVisibleTo(d) asks whether the field would appear along with the dialog, and in
            // selection mode it must not.
            EXPECT_FALSE(em<QWidget>(d, "TXTCODIGO")->isVisibleTo(d));
            d->reject();
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(nfe::entry::SolicitaSerieArmamento(janela.get(), "P2", ""), "");
        r.verifyDone();
    }
    // The current serial shown marked; a click on it unmarks it: nothing back.
    {
        ScriptedInteraction r;
        r.expectModal("frmSerieArmamento", [&](QDialog* d) {
            auto* g = em<core::Grade>(d, "grid");
            // In selection mode the first column holds the mark and a description column is added.
            // Passing the code of A1 puts the X on its row, and the later serial comes first.
            EXPECT_EQ(linhas(g), (QStringList {"|A2|C2|SEGUNDA", "X|A1|C1|PRIMEIRA"}));
            d->show();
            cenarionfe::duploClique(g, 2, 1);
            EXPECT_EQ(g->TextMatrix(2, 0), "");
            d->reject();
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(nfe::entry::SolicitaSerieArmamento(janela.get(), "P1", a1), "");
        r.verifyDone();
    }
    // Marking one unmarks the other; its description goes to the clipboard.
    {
        ScriptedInteraction r;
        r.expectModal("frmSerieArmamento", [&](QDialog* d) {
            d->show();
            auto* g = em<core::Grade>(d, "grid");
            // A double click on a serial column moves the mark from A1 to A2 and copies the
            // description without a message. The one message scripted below belongs to the
            // description column.
            cenarionfe::duploClique(g, 1, 2);
            EXPECT_EQ(g->TextMatrix(1, 0) + "/" + g->TextMatrix(2, 0), "X/");
            EXPECT_EQ(QGuiApplication::clipboard()->text(), "SEGUNDA");
            // The description column copies without changing the marks.
            cenarionfe::duploClique(g, 2, 3);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), "PRIMEIRA");
            EXPECT_EQ(g->TextMatrix(1, 0) + "/" + g->TextMatrix(2, 0), "X/");
            d->reject();
            return int(QDialog::Rejected);
        });
        r.expect(Icon::Information, "Descrição", "PRIMEIRA\n\nEste texto foi copiado para a área de transferência!",
                 Button::Ok);
        // The dialog is closed with reject() here too, yet the code of A2 comes back: the marked
        // row decides the answer, not the dialog's result.
        EXPECT_EQ(nfe::entry::SolicitaSerieArmamento(janela.get(), "P1", a1), a2);
        r.verifyDone();
    }
    // The shared choice must be empty again after the calls, so that A2 does not linger for
    // whoever reads it next.
    EXPECT_EQ(nfe::entry::SERIE_ARMAMENTO_ESCOLHIDA(), "");
    // The register button opens in register mode again.
    ScriptedInteraction r;
    r.expectModal("frmSerieArmamento", [](QDialog* d) {
        EXPECT_FALSE(dynamic_cast<frmSerieArmamento*>(d)->modoSelecao());
        return int(QDialog::Rejected);
    });
    clica("cmdCodArmamento");
    r.verifyDone();
}

// ---------------------------------------------------------------- ANP codes

TEST_F(DialogosTest, CodigosAnp)
{
    // A code whose product is not in PRODUTOS. The grid must leave it out, and the deletions made
    // in the dialog must not touch it.
    cx().executa("INSERT INTO CODIGO_ANP (CANP_PROD, CANP_UF, CANP_CODIGO) VALUES ('SUMIU', 'SP', '1')");
    ScriptedInteraction r;
    bool rodou = false;
    r.expectModal("frmCodigoANP", [&](QDialog* d) {
        rodou = true;
        d->show();
        EXPECT_NE(dynamic_cast<frmCodigoANP*>(d), nullptr);
        EXPECT_EQ(d->windowTitle(), "Código ANP");
        auto* g = em<core::Grade>(d, "grid");
        EXPECT_TRUE(linhas(g).isEmpty());   // its product is gone
        auto* prod = em(d, "txtCodProd");
        auto* uf = em<QComboBox>(d, "cmbUF");
        auto* anp = em(d, "txtANP");
        auto* adicionar = em<QPushButton>(d, "cmdAdicionar");
        EXPECT_EQ(uf->count(), 27);
        prod->setText("NADA");
        sai(prod);
        EXPECT_EQ(em<QLabel>(d, "lblProd")->text(), "");
        adicionar->click();
        prod->setText("G1");
        sai(prod);
        EXPECT_EQ(em<QLabel>(d, "lblProd")->text(), "GASOLINA");
        // Lower case is refused: "sp" gives the message asking for a UF, while "SP" passes and the
        // check moves on to the missing ANP code.
        uf->setEditText("sp");
        adicionar->click();
        uf->setEditText("SP");
        adicionar->click();
        anp->setFocus();
        // Letters are dropped and the field stops at nine digits. The keys hold ten digits,
        // 1234567890, so the final 0 is lost and 123456789 remains.
        QTest::keyClicks(anp, "12a3b4567890");
        EXPECT_EQ(anp->text(), "123456789");
        adicionar->click();
        EXPECT_EQ(prod->text(), "");
        EXPECT_EQ(linhas(g), QStringList {"G1 - GASOLINA|SP|123456789"});
        // F3 fills the product; a second code for it replaces the first.
        QTest::keyClick(d, Qt::Key_F3);
        EXPECT_EQ(prod->text(), "G1");
        EXPECT_EQ(em<QLabel>(d, "lblProd")->text(), "GASOLINA");
        uf->setEditText("RJ");
        anp->setText("42");
        // The row is found by product alone: changing the UF from SP to RJ and the code to 42
        // alters G1's row, with the "Alterado" message, and the grid still has one line.
        adicionar->click();
        EXPECT_EQ(linhas(g), QStringList {"G1 - GASOLINA|RJ|42"});
        // The double click takes the row back into the fields.
        cenarionfe::duploClique(g, 1, 1);
        EXPECT_EQ(prod->text() + "/" + em<QLabel>(d, "lblProd")->text() + "/" + uf->currentText() + "/" + anp->text(),
                  "G1/GASOLINA/RJ/42");
        // Deleting a product without a code still says so; No keeps everything.
        auto* excluir = em<QPushButton>(d, "cmdExcluir");
        // P1 has no ANP code at this point, so this deletion removes nothing, yet it asks for
        // confirmation and reports success.
        prod->setText("P1");
        excluir->click();
        prod->setText("G1");
        excluir->click();
        EXPECT_EQ(linhas(g), QStringList {"G1 - GASOLINA|RJ|42"});
        prod->setText("G1");
        excluir->click();
        EXPECT_TRUE(linhas(g).isEmpty());
        return int(QDialog::Rejected);
    });
    r.expect(Icon::Critical, "Atenção", "Selecione um Produto.", Button::Ok);
    r.expect(Icon::Critical, "Atenção", "Selecione um UF.", Button::Ok);
    r.expect(Icon::Critical, "Atenção", "Digite um Código ANP.", Button::Ok);
    r.expect(Icon::Information, "Atenção", "Código Salvo com Sucesso.", Button::Ok);
    // Stands in for the user's search: it leaves G1 in the shared search result and accepts, and
    // the ANP dialog then fills in the product and its name.
    r.expectModal("FrmPesquisaAvancada", [](QDialog*) {
        core::RESULTADO_PESQUISA_AVANCADA() = "G1";
        return int(QDialog::Accepted);
    });
    r.expect(Icon::Information, "Atenção", "Código Alterado com Sucesso.", Button::Ok);
    r.expect(Icon::Question, "Atenção", "Deseja excluir esse código ?", Button::Yes, Button::No);
    r.expect(Icon::Information, "Atenção", "Código Excluido com Sucesso.", Button::Ok);
    // The fourth argument is the answer given. The three questions are answered Yes for P1, No for
    // G1 and Yes for G1, so a success message follows the first and the third but not this one.
    r.expect(Icon::Question, "Atenção", "Deseja excluir esse código ?", Button::No, Button::No);
    r.expect(Icon::Question, "Atenção", "Deseja excluir esse código ?", Button::Yes, Button::No);
    r.expect(Icon::Information, "Atenção", "Código Excluido com Sucesso.", Button::Ok);
    clica("cmdCadANP");
    r.verifyDone();
    EXPECT_TRUE(rodou);
    // The row of the product that left the register is still there.
    const core::Registros resto = cx().consulta("SELECT CANP_PROD FROM CODIGO_ANP");
    // G1's row is really deleted here, unlike a weapon serial, which stays in its table with
    // status E.
    ASSERT_EQ(resto.quantidade(), 1);
    EXPECT_EQ(resto.texto(0), "SUMIU");
}

} // namespace
