// The bill groups window, opened by "Grupo de Contas" of the payables window
// (itself opened from its menu entry): its buttons, clicks and keys, with the
// two group tables read back.
#include "janelapagar.h"

#include "finance/payables/frmgrupocontaspagar.h"

#include <QLabel>

using namespace janelapagar;
using finance::payables::FRMGRUPOCONTASPAGAR;

namespace {

// Puts the whole table into one string, each row as code:description:note with spaces between
// rows. An empty note still leaves its colon, so a lone group 1 reads "1:DESPESAS DAGUA:".
QString grupos()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT GP_CODIGO, GP_DESCRICAO, GP_OBSERVACAO FROM GRUPO_CONTAS_PAGAR "
                                           "ORDER BY GP_CODIGO");
         !r.eof(); r.proximo())
        l << r.texto(0) + ":" + r.texto(1) + ":" + r.texto(2);
    return l.join(' ');
}

// Sorted by code and then description, so the expected strings do not depend on the order of
// insertion. With no items the result is "".
QString itensDosGrupos()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT ITGP_CODIGO, ITGP_DESCRICAO FROM ITEM_GRUPO_CONTAS_PAGAR ORDER BY 1, 2");
         !r.eof(); r.proximo())
        l << r.texto(0) + ":" + r.texto(1);
    return l.join(' ');
}

// A click on a row of a grid, as a mouse gives it.
void clique(core::Grade& grade, int linha)
{
    // linha counts the fixed rows as TextMatrix does, while the model index does not: with one
    // fixed row, linha 1 is model row 0.
    const QModelIndex indice = grade.model()->index(linha - grade.FixedRows(), 0);
    // A failed ASSERT_TRUE returns from clique before the click but does not end the calling test.
    ASSERT_TRUE(indice.isValid()) << "row " << linha;
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, grade.visualRect(indice).center());
}

struct GruposPagar : ContasPagar {
    GruposPagar()
    {
        // The tests compare whole tables and expect the first new group to get code 1, so both
        // must start empty.
        for (const char* t : {"GRUPO_CONTAS_PAGAR", "ITEM_GRUPO_CONTAS_PAGAR"})
            cx().executa(QString("DELETE FROM ") + t);
        // This bill and the next differ in the "  7 - " prefix and in the fourth field, yet must
        // give a single ALUGUEL candidate.
        Conta mensal {1, 1, 1, "CAD. MENS.     7"};
        mensal.desc = "  7 - ALUGUEL";
        grava(mensal);
        Conta avulsa {2, 1, 1, ""};
        avulsa.desc = "ALUGUEL";
        grava(avulsa);
        // Differs from the others in loja and status and must still be offered. Its description
        // loses both the number and the inner "- ", ending as "TAXAS CARTORIO".
        Conta outraFirma {3, 1, 1, ""};
        outraFirma.desc = "  9 - TAXAS - CARTORIO";
        outraFirma.loja = "2";
        outraFirma.status = "S";
        grava(outraFirma);
        concede();
    }
    // The groups window run from the payables window.
    void naJanelaDeGrupos(const std::function<void(FRMGRUPOCONTASPAGAR&)>& acoes)
    {
        EXPECT_TRUE(naTela([&] {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal("FRMGRUPOCONTASPAGAR", [&](QDialog* d) {
                return testsupport::trabalhaNoFormulario<FRMGRUPOCONTASPAGAR>(d, acoes);
            });
            // The script has to be in place before this click, because the modal window it opens
            // is driven from inside the click.
            clica("CMDGRUPOCONTAS");
            roteiro.verifyDone();
        }));
    }
    // The default QWidget is enough for comparing focus; name the type where its own members are
    // needed.
    template <class W = QWidget>
    static W* de(QDialog& d, const char* nome)
    {
        W* achado = d.findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    // Saves a group through the window. pergunta tells whether the confirmation must appear; with
    // false the script expects no dialog. Both ways the box must end empty with the focus on
    // CMDNOVOGRUPO.
    static void salva(QDialog& d, const QString& nome, bool pergunta)
    {
        auto* caixa = de<QLineEdit>(d, "TXTGRUPO");
        caixa->setFocus();
        caixa->clear();
        QTest::keyClicks(caixa, nome);
        QTest::keyClick(caixa, Qt::Key_Return);
        // Return only moves on to the save button; the saving waits for the click below.
        EXPECT_EQ(QApplication::focusWidget(), de(d, "CMDSALVARGRUPO"));
        testsupport::ScriptedInteraction roteiro;
        if (pergunta)
            roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA SALVAR ESSE GRUPO ?", Button::Yes, Button::No);
        testsupport::clica(d, "CMDSALVARGRUPO");
        roteiro.verifyDone();
        EXPECT_EQ(caixa->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), de(d, "CMDNOVOGRUPO"));
    }
};

TEST_F(GruposPagar, CandidatosAdicionarRemoverEGrupoExistente)
{
    naJanelaDeGrupos([&](FRMGRUPOCONTASPAGAR& d) {
        auto* semGrupo = de<core::Grade>(d, "griditens");
        auto* doGrupo = de<core::Grade>(d, "GRIDITENSGRUPO");
        auto* lista = de<core::Grade>(d, "GRIDGRUPO");
        // One candidate for the monthly and the plain ALUGUEL; every "- " dropped.
        EXPECT_EQ(celulas(semGrupo, 0), (QStringList {"ALUGUEL", "TAXAS CARTORIO"}));
        // The stored name comes out in capitals and without the apostrophe: "despesas d'agua"
        // becomes "DESPESAS DAGUA", which is why the next save counts as a repeat.
        salva(d, "despesas d'agua", true);
        EXPECT_EQ(celulas(lista, 0), (QStringList {"DESPESAS DAGUA"}));
        // The same name again: nothing saved, nothing said.
        salva(d, "DESPESAS DAGUA", false);
        // Items need a group being edited.
        clique(*semGrupo, 1);
        testsupport::clica(d, "CMDADICIONARGRUPO");
        EXPECT_EQ(itensDosGrupos(), "");
        // Clicking the group opens it for editing. The mark put on ALUGUEL earlier is still there,
        // so the next add moves it without another click.
        clique(*lista, 1);
        EXPECT_EQ(de<QLabel>(d, "LBLGRUPO")->text(), "GRUPO - DESPESAS DAGUA");
        testsupport::clica(d, "CMDADICIONARGRUPO");
        EXPECT_EQ(celulas(semGrupo, 0), (QStringList {"TAXAS CARTORIO"}));
        EXPECT_EQ(celulas(doGrupo, 0), (QStringList {"ALUGUEL"}));
        // ">>" takes the rest, also of another firm; "<" the marked one back.
        testsupport::clica(d, "CMDADICIONARTUDO");
        EXPECT_EQ(celulas(semGrupo, 0), QStringList {});
        // Row 2 is TAXAS CARTORIO, after ALUGUEL in row 1. Only the row with the "X" goes back, so
        // ALUGUEL stays in the group and in the table.
        clique(*doGrupo, 2);
        EXPECT_EQ(doGrupo->TextMatrix(2, 1), "X");
        testsupport::clica(d, "CMDREMOVERGRUPO");
        EXPECT_EQ(celulas(doGrupo, 0), (QStringList {"ALUGUEL"}));
        EXPECT_EQ(celulas(semGrupo, 0), (QStringList {"TAXAS CARTORIO"}));
        EXPECT_EQ(itensDosGrupos(), "1:ALUGUEL");
        // The label's "LIMPAR" leaves the grids.
        testsupport::clica(d, "CMDLIMPARGRUPO");
        EXPECT_EQ(de<QLabel>(d, "LBLGRUPO")->text(), "GRUPO - ");
        EXPECT_EQ(celulas(doGrupo, 0), (QStringList {"ALUGUEL"}));
    });
    EXPECT_EQ(grupos(), "1:DESPESAS DAGUA:");
}

TEST_F(GruposPagar, RemoverGrupoDevolveSeusItens)
{
    // Group 4 holds both candidates the fixture's bills give, so the free list starts empty. LUZ
    // matches no bill and serves to show that group 5 is left alone.
    cx().executa("INSERT INTO GRUPO_CONTAS_PAGAR (GP_CODIGO, GP_DESCRICAO, GP_OBSERVACAO) VALUES ('4', 'FIXAS', ''), "
                 "('5', 'OUTRAS', '')");
    cx().executa("INSERT INTO ITEM_GRUPO_CONTAS_PAGAR (ITGP_CODIGO, ITGP_DESCRICAO) VALUES ('4', 'ALUGUEL'), "
                 "('4', 'TAXAS CARTORIO'), ('5', 'LUZ')");
    naJanelaDeGrupos([&](FRMGRUPOCONTASPAGAR& d) {
        auto* lista = de<core::Grade>(d, "GRIDGRUPO");
        EXPECT_EQ(celulas(de<core::Grade>(d, "griditens"), 0), QStringList {});
        ASSERT_EQ(lista->TextMatrix(1, 0), "FIXAS");
        {
            // Answering No must keep the group. Had it been removed, row 1 would be OUTRAS at the
            // second double click, and the list would end empty instead of holding OUTRAS.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA REMOVER ESSE GRUPO ?", Button::No, Button::No);
            testsupport::duploClique(*lista, 1);
            roteiro.verifyDone();
        }
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA REMOVER ESSE GRUPO ?", Button::Yes, Button::No);
        testsupport::duploClique(*lista, 1);
        roteiro.verifyDone();
        EXPECT_EQ(celulas(lista, 0), (QStringList {"OUTRAS"}));
        EXPECT_EQ(de<QLabel>(d, "LBLGRUPO")->text(), "GRUPO - ");
        EXPECT_EQ(celulas(de<core::Grade>(d, "griditens"), 0), (QStringList {"ALUGUEL", "TAXAS CARTORIO"}));
        EXPECT_EQ(de<core::Grade>(d, "GRIDITENSGRUPO")->Rows(), 2);
    });
    // Group 4 goes together with its two item rows, which is what frees them as candidates again.
    EXPECT_EQ(grupos(), "5:OUTRAS:");
    EXPECT_EQ(itensDosGrupos(), "5:LUZ");
}

TEST_F(GruposPagar, DuasConexoesSalvandoGruposNovosTomamDoisCodigos)
{
    naJanelaDeGrupos([&](FRMGRUPOCONTASPAGAR& d) {
        // The other connection saves into the empty table and gets "1"; the window's own save must
        // then take 2 rather than repeat that code.
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outra) { EXPECT_EQ(finance::payables::GravaGrupoPagar(outra, "OUTRO GRUPO"), "1"); },
            [&] { salva(d, "DESPESAS", true); });
    });
    EXPECT_EQ(grupos(), "1:OUTRO GRUPO: 2:DESPESAS:");
}

} // namespace
