// The systems and modules registers, opened by the "+" buttons of the
// customer complement through the rights gate: the lists in name order, the
// name checks, the module marks of a system, the deletions and their two
// refusals, and the characters a name keeps.
#include "helpdesk/frmcadsistemas.h"
#include "registers/frmcadclicomplemento.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Turns each record into one string with its columns joined by '|', so a table's state can be
// compared with a literal list: NOME 'VELHO' and STATUS 'E' come back as "VELHO|E". A query that
// finds nothing gives an empty list.
QStringList linhas(const QString& sql)
{
    QStringList l;
    for (core::Registros r = cx().consulta(sql); !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        l << c.join('|');
    }
    return l;
}

// The visible cells of a grid's data rows, from the top.
QStringList naTela(const core::Grade* g)
{
    QStringList l;
    // The grid ends in a row that holds no data, so the loop stops before Rows() - 1. Column 0 is
    // skipped because the registers keep it hidden.
    for (int r = g->FixedRows(); r < g->Rows() - 1; ++r) {
        QStringList c;
        for (int col = 1; col < g->Cols(); ++col)
            c << g->TextMatrix(r, col);
        l << c.join('|');
    }
    return l;
}

// The right goes to the operator of the session at the moment of the call, so NRO_OPERADOR must be
// set first.
void concede(const QString& modulo, int id)
{
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES (?, ?, ?, ?, 'S')",
                 {modulo, core::sessao().NRO_OPERADOR, id, modulo});
}

// Only the right to the complement is granted here. Each test grants the registers it opens, so a
// test that grants nothing meets the refusal of the gate.
struct CadSistemas : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Owned by the fixture because the reference returned by abreComplemento is used after that
    // method ends.
    std::unique_ptr<QDialog> complemento;

    CadSistemas()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is one shared instance. Several checks compare whole tables or counts,
        // so rows left by an earlier test would break them.
        for (const char* t : {"CLIENTES", "SISTEMAS", "MODULOS", "MODULOS_SISTEMAS", "SISTEMAS_CLIENTES",
                              "SISTEMAS_CLIENTES_MODULOS", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // Reset first, then the operator, then the grant: concede below reads the operator from
        // the session.
        core::reiniciaGlobais();
        core::sessao().NRO_OPERADOR = "7";
        cx().executa("INSERT INTO CLIENTES SET CLICOD = 5, CLINOM = 'LOJA', CLIRAZ = 'LOJA LTDA', CLISTATUS = 'A'");
        concede("FRMCADCLICOMPLEMENTO", 40);
    }

    // The customer complement as the customer register opens it.
    QDialog& abreComplemento()
    {
        // A test may call this several times. The new form is created before reset destroys the
        // previous one.
        complemento.reset(core::criaFormulario("FrmCadCliComplemento", "Cadastro de Dados Adicionais Do Cliente"));
        auto* f = qobject_cast<registers::FrmCadCliComplemento*>(complemento.get());
        EXPECT_NE(f, nullptr);
        f->defineCliente({"5", "LOJA", "LOJA LTDA", "11.222.333/0001-81"});
        EXPECT_TRUE(f->abrePeloPortao(false));
        f->show();
        return *complemento;
    }
    // "+" of the complement, with acoes run on the register while it is shown.
    template <class F>
    void mais(ScriptedInteraction& r, const char* botao, const QString& formulario, const std::function<void(F&)>& acoes)
    {
        // The register runs as a modal inside the click, so it has to be expected before the
        // click. acoes may queue further boxes on the same script while it is open. F cannot be
        // deduced from a lambda passed as std::function, so the calls name the form type.
        r.expectModal(formulario, [&](QDialog* d) { return testsupport::trabalhaNoFormulario<F>(d, acoes); });
        testsupport::clica(abreComplemento(), botao);
        r.verifyDone();
    }
    template <class W = QWidget>
    static W* w(QWidget& f, const char* nome)
    {
        // The default QWidget serves checks that only need the widget's identity, such as
        // comparing it with the focused one.
        W* achado = f.findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    // Typed key by key, accented letters too (each key carries its text).
    static void digitaTexto(QWidget* campo, const QString& texto)
    {
        for (QChar ch : texto) {
            // The letter travels as the event's text with an unknown key code, so "Ç" or "ª" needs
            // no key mapping. One event pair is sent per QChar, and sendEvent returns only after
            // the field has handled it.
            QKeyEvent aperta(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent solta(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(campo, &aperta);
            QApplication::sendEvent(campo, &solta);
        }
    }
    static void nome(QWidget& f, const QString& texto)
    {
        auto* c = w<QLineEdit>(f, "txtNome");
        c->setFocus();
        // With the old content selected, the first key replaces it: typing CAIXA over BALCAO
        // leaves CAIXA, not BALCAOCAIXA. An empty texto sends no key and so leaves the field as it
        // was.
        c->selectAll();
        digitaTexto(c, texto);
    }
    static void salva(ScriptedInteraction& r, QWidget& f, const QString& mensagem)
    {
        // For accepted saves only, since refusals come with the Critical icon. The box opens
        // during the click, so it is queued first. What reached the table is left for the caller
        // to check.
        r.expect(Icon::Information, u"Atenção", mensagem, Button::Ok);
        testsupport::clica(f, "cmdSalvar");
        r.verifyDone();
    }
    static int linhaDe(const core::Grade* g, const QString& nomeDaLinha)
    {
        // The result counts the fixed rows, as duploClique and TextMatrix expect. With repeated
        // names the first row from the top is returned.
        for (int l = g->FixedRows(); l < g->Rows() - 1; ++l)
            if (g->TextMatrix(l, 1) == nomeDaLinha)
                return l;
        ADD_FAILURE() << nomeDaLinha.toStdString();
        return -1;
    }
};

TEST_F(CadSistemas, ListaEmOrdemDeNomeERecusaNomeDeSistemaExcluido)
{
    concede("FRMCADSISTEMAS", 41);
    // Deleted systems stay in the table with status 'E'. This one must be missing from the list
    // and still keep its name from being used by a new system.
    cx().executa("INSERT INTO SISTEMAS (CODIGO, NOME, OBSERVACAO, STATUS) VALUES (50, 'VELHO', '', 'E')");
    ScriptedInteraction roteiro;
    mais<helpdesk::frmCadSistemas>(roteiro, "cmdcadsist", "frmCadSistemas", [&](helpdesk::frmCadSistemas& f) {
        // Saved out of alphabetical order on purpose: a list in the order of the codes would show
        // CAIXA first.
        for (const char* n : {"CAIXA", "ALMOXARIFADO", "BALCAO"}) {
            nome(f, n);
            salva(roteiro, f, "Sistema salvo com sucesso.");
            EXPECT_EQ(w<QLineEdit>(f, "txtNome")->text(), "") << "cleared after the save";
        }
        auto* grid = w<core::Grade>(f, "GRID");
        EXPECT_EQ(naTela(grid), (QStringList {"ALMOXARIFADO|", "BALCAO|", "CAIXA|"}));
        EXPECT_TRUE(grid->isColumnHidden(0));

        // Empty, and the deleted system's name: refused, nothing written.
        nome(f, "   ");
        roteiro.expect(Icon::Critical, u"Atenção", u"Nome do sistema não preenchido, verifique.", Button::Ok);
        testsupport::clica(f, "cmdSalvar");
        nome(f, "VELHO");
        roteiro.expect(Icon::Critical, u"Atenção", u"Nome do sistema já utilizado, verifique.", Button::Ok);
        testsupport::clica(f, "cmdSalvar");
        roteiro.verifyDone();
        // After a refusal the cursor is back on the name, ready for a correction.
        EXPECT_EQ(QApplication::focusWidget(), w(f, "txtNome"));

        // Renaming a system to another one's name is accepted.
        testsupport::duploClique(*grid, linhaDe(grid, "BALCAO"), 1);
        EXPECT_EQ(w<QLineEdit>(f, "txtNome")->text(), "BALCAO");
        nome(f, "CAIXA");
        w<QPlainTextEdit>(f, "txtObservacao")->setPlainText("SEGUNDO CAIXA");
        salva(roteiro, f, "Sistema alterado com sucesso.");
        // Two rows now share the name CAIXA and their order between themselves is not fixed. Only
        // the first row is checked in place, and the rest after sorting.
        QStringList depois = naTela(grid);
        EXPECT_EQ(depois.value(0), "ALMOXARIFADO|");
        depois.sort();
        EXPECT_EQ(depois, (QStringList {"ALMOXARIFADO|", "CAIXA|", "CAIXA|SEGUNDO CAIXA"}));
    });
    // Four rows show that neither refusal wrote anything. VELHO comes first with code 50, so the
    // new systems must have taken higher codes, in the order they were saved.
    EXPECT_EQ(linhas("SELECT NOME, STATUS FROM SISTEMAS ORDER BY CODIGO"),
              (QStringList {"VELHO|E", "CAIXA|A", "ALMOXARIFADO|A", "CAIXA|A"}));
}

TEST_F(CadSistemas, MarcasDeModulosSemSalvarSomemAoFecharModulos)
{
    concede("FRMCADSISTEMAS", 41);
    // The second right is needed because the modules register is opened too, both from inside the
    // systems register and from the complement.
    concede("FRMCADMODULOS", 42);
    cx().executa("INSERT INTO MODULOS (CODIGO, NOME, OBSERVACAO, STATUS) VALUES (1, 'VENDAS', '', 'A'), "
                 "(2, 'ESTOQUE', '', 'A'), (3, 'APAGADO', '', 'E')");
    ScriptedInteraction roteiro;
    mais<helpdesk::frmCadSistemas>(roteiro, "cmdcadsist", "frmCadSistemas", [&](helpdesk::frmCadSistemas& f) {
        auto* modulos = w<core::Grade>(f, "GRIDMODULOS");
        EXPECT_EQ(naTela(modulos), (QStringList {"ESTOQUE|", "VENDAS|"}));
        // A new system saved with a mark: the links take its own new code.
        nome(f, "LOJA");
        // A double click toggles the mark in the grid only. The link is written by the save.
        testsupport::duploClique(*modulos, linhaDe(modulos, "VENDAS"), 1);
        EXPECT_EQ(naTela(modulos), (QStringList {"ESTOQUE|", "VENDAS|X"}));
        salva(roteiro, f, "Sistema salvo com sucesso.");
        // The code is given during the save, so it is read back by name instead of being assumed.
        const QString codigo = linhas("SELECT CODIGO FROM SISTEMAS WHERE NOME = 'LOJA'").value(0);
        EXPECT_EQ(linhas("SELECT CODIGO_SISTEMA, CODIGO_MODULO FROM MODULOS_SISTEMAS"), QStringList {codigo + "|1"});

        // Chosen again: its marks; a mark made, then "Modulos" opened and closed: dropped.
        auto* grid = w<core::Grade>(f, "GRID");
        testsupport::duploClique(*grid, linhaDe(grid, "LOJA"), 1);
        EXPECT_EQ(naTela(modulos), (QStringList {"ESTOQUE|", "VENDAS|X"}));
        testsupport::duploClique(*modulos, linhaDe(modulos, "ESTOQUE"), 1);
        EXPECT_EQ(naTela(modulos), (QStringList {"ESTOQUE|X", "VENDAS|X"}));
        // No actions are given, so the register just opens and closes. Afterwards VENDAS keeps its
        // X because its link is in MODULOS_SISTEMAS, while ESTOQUE, marked but not saved, loses
        // it.
        roteiro.expectModal("frmCadModulos");
        testsupport::clica(f, "cmdModulos");
        roteiro.verifyDone();
        EXPECT_EQ(naTela(modulos), (QStringList {"ESTOQUE|", "VENDAS|X"}));
    });

    // The linked module cannot be deleted until no system has it.
    const auto excluiVendas = [&](Icon icone, const QString& mensagem) {
        mais<helpdesk::frmCadModulos>(roteiro, "cmdCadModulo", "frmCadModulos", [&](helpdesk::frmCadModulos& f) {
            auto* grid = w<core::Grade>(f, "GRID");
            // ESTOQUE and VENDAS. APAGADO has status 'E' and is not listed.
            EXPECT_EQ(naTela(grid).size(), 2);
            testsupport::duploClique(*grid, linhaDe(grid, "VENDAS"), 1);
            roteiro.expect(Icon::Question, u"Atenção", u"Deseja excluir esse modulo ?", Button::Yes, Button::No);
            roteiro.expect(icone, u"Atenção", mensagem, Button::Ok);
            testsupport::clica(f, "cmdExcluir");
            roteiro.verifyDone();
        });
    };
    excluiVendas(Icon::Critical, "Modulo já vinculado a algum sistema, impossivel remover.");
    EXPECT_EQ(linhas("SELECT STATUS FROM MODULOS WHERE CODIGO = 1"), QStringList {"A"});
    mais<helpdesk::frmCadSistemas>(roteiro, "cmdcadsist", "frmCadSistemas", [&](helpdesk::frmCadSistemas& f) {
        auto* grid = w<core::Grade>(f, "GRID");
        testsupport::duploClique(*grid, linhaDe(grid, "LOJA"), 1);
        auto* modulos = w<core::Grade>(f, "GRIDMODULOS");
        // VENDAS is already marked, so this double click takes the mark off, and the save then
        // removes the link. LOJA was the only system that had it, which frees the module for
        // deletion.
        testsupport::duploClique(*modulos, linhaDe(modulos, "VENDAS"), 1);
        salva(roteiro, f, "Sistema alterado com sucesso.");
    });
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM MODULOS_SISTEMAS"), QStringList {"0"});
    excluiVendas(Icon::Information, "Modulo excluido.");
    // Deleting changes the status and keeps the row.
    EXPECT_EQ(linhas("SELECT STATUS FROM MODULOS WHERE CODIGO = 1"), QStringList {"E"});
}

TEST_F(CadSistemas, SistemaDeClienteNaoSaiEOsOutrosSaemComSeusVinculos)
{
    concede("FRMCADSISTEMAS", 41);
    cx().executa("INSERT INTO SISTEMAS (CODIGO, NOME, OBSERVACAO, STATUS) VALUES (1, 'USADO', '', 'A'), "
                 "(2, 'LIVRE', '', 'A')");
    cx().executa("INSERT INTO MODULOS (CODIGO, NOME, OBSERVACAO, STATUS) VALUES (1, 'VENDAS', '', 'A')");
    // Both systems have a module link and only system 1 has a customer, so the refusal can only
    // come from the customer.
    cx().executa("INSERT INTO MODULOS_SISTEMAS (CODIGO_SISTEMA, CODIGO_MODULO) VALUES (1, 1), (2, 1)");
    cx().executa("INSERT INTO SISTEMAS_CLIENTES (CODIGO_CLIENTE, CODIGO_SISTEMA) VALUES (5, 1)");
    ScriptedInteraction roteiro;
    mais<helpdesk::frmCadSistemas>(roteiro, "cmdcadsist", "frmCadSistemas", [&](helpdesk::frmCadSistemas& f) {
        auto* grid = w<core::Grade>(f, "GRID");
        struct Caso {
            const char* sistema;
            Button resposta;
            Icon icone;
            const char* mensagem;   // nullptr: none
        };
        // The order matters: LIVRE must survive the No of the first case to be found again by the
        // third. The icon is not used where there is no message.
        const Caso casos[] = {
            {"LIVRE", Button::No, Icon::None, nullptr},
            {"USADO", Button::Yes, Icon::Critical, "Sistema já vinculado a algum cliente, impossivel remover."},
            {"LIVRE", Button::Yes, Icon::Information, "Sistema excluido."},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.sistema);
            testsupport::duploClique(*grid, linhaDe(grid, c.sistema), 1);
            // The question comes before the check for customers, so USADO is asked about as well
            // and refused only after the Yes.
            roteiro.expect(Icon::Question, u"Atenção", u"Deseja excluir esse sistema ?", c.resposta, Button::No);
            if (c.mensagem)
                roteiro.expect(c.icone, u"Atenção", c.mensagem, Button::Ok);
            testsupport::clica(f, "cmdExcluir");
            roteiro.verifyDone();
        }
        EXPECT_EQ(naTela(grid), QStringList {"USADO|"});
        // Nothing chosen: clears and lists again, nothing asked.
        testsupport::clica(f, "cmdNovo");
        testsupport::clica(f, "cmdExcluir");
        roteiro.verifyDone();
    });
    EXPECT_EQ(linhas("SELECT CODIGO, STATUS FROM SISTEMAS ORDER BY CODIGO"), (QStringList {"1|A", "2|E"}));
    // The links of the deleted system 2 are gone, and those of the refused system 1 are untouched.
    EXPECT_EQ(linhas("SELECT CODIGO_SISTEMA FROM MODULOS_SISTEMAS"), QStringList {"1"});
}

TEST_F(CadSistemas, AoSairDoNomeFicamSoOsCaracteresPermitidos)
{
    concede("FRMCADMODULOS", 42);
    ScriptedInteraction roteiro;
    mais<helpdesk::frmCadModulos>(roteiro, "cmdCadModulo", "frmCadModulos", [&](helpdesk::frmCadModulos& f) {
        // The underscore and the slash are dropped, so "FISCAL_NF/e" becomes "FISCALNFe". Accented
        // letters, blanks, digits and the signs - + ( ) ª # stay.
        nome(f, QString::fromUtf8("FISCAL_NF/e ÁÉçÇ-+(1)ª#"));
        // Return moves to the next field, and it is leaving the name that cleans it.
        QTest::keyClick(w(f, "txtNome"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w(f, "txtObservacao"));
        EXPECT_EQ(w<QLineEdit>(f, "txtNome")->text(), QString::fromUtf8("FISCALNFe ÁÉçÇ-+(1)ª#"));
        auto* obs = w<QPlainTextEdit>(f, "txtObservacao");
        // The field receives a\b|c, and both the backslash and the bar are dropped. Return moves
        // on to the button here too and adds no line to the text.
        digitaTexto(obs, "a\\b|c");
        QTest::keyClick(obs, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w(f, "cmdSalvar"));
        EXPECT_EQ(obs->toPlainText(), "abc");
        salva(roteiro, f, "Modulo salvo com sucesso.");
    });
    EXPECT_EQ(linhas("SELECT NOME, OBSERVACAO, STATUS FROM MODULOS"),
              QStringList {QString::fromUtf8("FISCALNFe ÁÉçÇ-+(1)ª#|abc|A")});
}

TEST_F(CadSistemas, OperadorSemDireitoNaoVeJanela)
{
    // No concede here: the complement still opens with the right from the constructor, so the
    // refusal comes from the gate of the systems register.
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, u"Atenção", u"Seu nível de operador não da autonomia para trabalhar neste módulo",
                   Button::Ok);
    testsupport::clica(abreComplemento(), "cmdcadsist");
    roteiro.verifyDone();
    // The form may exist as long as it is not on the screen, so visibility is what is checked.
    for (QWidget* t : QApplication::topLevelWidgets())
        EXPECT_FALSE(t->objectName() == u"frmCadSistemas" && t->isVisible());
}

} // namespace
