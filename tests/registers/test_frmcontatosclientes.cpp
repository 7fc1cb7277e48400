/*
 * Drives the customer contacts dialog through its own boxes, buttons and grid, and checks both
 * what it shows and what lands in CONTATOS_CLI. The fixture connects the test database, empties
 * the tables and grants the rights; the dialog itself opens at the first call of form(). Rows
 * inserted before that call are therefore in the grid from the start, while rows inserted later
 * stand for another workstation's work. Message boxes open inside the click that raises them, so
 * the script that answers them has to exist before the click.
 */
#include "abertura.h"

#include "registers/frmcontatosclientes.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

int conta(const QString& condicao = "1=1", const QVariantList& valores = {})
{
    return cx().consulta("SELECT COUNT(*) FROM CONTATOS_CLI WHERE " + condicao, valores).campo(0).toInt();
}

// The column text is pasted into the SELECT, so an expression such as CONCAT_WS works as well as a
// column name. A missing row gives "<sem linha>", which keeps it apart from a row whose column is
// empty.
QString contato(const QString& cliente, const QString& codigo, const QString& coluna)
{
    const auto r = cx().consulta("SELECT " + coluna + " FROM CONTATOS_CLI WHERE cont_cli = ? AND cont_codigo = ?",
                                 {cliente, codigo});
    return r.eof() ? "<sem linha>" : r.texto(0);
}

void insere(const QString& cliente, int codigo, const QString& nome, const QString& cel = {})
{
    cx().executa("INSERT INTO CONTATOS_CLI (cont_cli, cont_codigo, cont_nome, cont_cel) VALUES (?, ?, ?, ?)",
                 {cliente, QString::number(codigo), nome, cel});
}

struct Contatos : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<registers::frmcontatosclientes> m_dialogo;

    Contatos()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The counts and grid sizes below are absolute, for example conta() == 8, so rows kept
        // from another test would break them.
        for (const char* t : {"CONTATOS_CLI", "OPERADORA_CELULAR"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO OPERADORA_CELULAR (OPER_COD, OPER_DESC, OPER_STATUS) VALUES (1, 'VIVO', 'A')");
        registerstest::concedeDireitos("frmcontatosclientes", {});
    }

    // As the customer register hands it over: the property "cliente" set before it shows.
    registers::frmcontatosclientes& form()
    {
        // Opened once and kept: a test that wants contacts in the grid at opening must insert them
        // before anything that calls form(), which includes w(), clica() and grade().
        if (!m_dialogo)
            m_dialogo = registerstest::abrePeloPortao<registers::frmcontatosclientes>(
                "frmcontatosclientes", "CONTATOS DO CLIENTE 'X'",
                [](QDialog& d) { d.setProperty("cliente", "5"); });
        return *m_dialogo;
    }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        W* r = form().findChild<W*>(nome);
        EXPECT_NE(r, nullptr) << nome;
        return r;
    }
    core::Grade* grade() { return w<core::Grade>("gridcontatos"); }
    void salva(const std::function<void(testsupport::ScriptedInteraction&)>& roteiro = {})
    {
        // The script must be alive and filled before cmdsalvar is clicked. Without a roteiro
        // nothing is scripted, which suits a save that should raise no message.
        testsupport::ScriptedInteraction r;
        if (roteiro)
            roteiro(r);
        clica("cmdsalvar");
    }
};

TEST_F(Contatos, NovoProximoNumeroGravaECarrega)
{
    for (int c = 4; c <= 10; ++c)
        insere("5", c, "C" + QString::number(c));
    // Another customer's higher number must not count: the next one for customer 5 is 10 + 1 = 11,
    // not 51, and the grid has no row for it.
    insere("6", 50, "OUTRO CLIENTE");
    form();
    EXPECT_EQ(form().cliente, "5");
    ASSERT_EQ(grade()->Rows(), 9);   // caption, seven contacts, the empty row
    // The rows come in the order of the number. Sorted as text, "10" would stand before "4" and
    // take row 1.
    EXPECT_EQ(grade()->TextMatrix(1, 0), "4");
    EXPECT_EQ(grade()->TextMatrix(7, 0), "10");
    clica("cmdnovo");
    EXPECT_EQ(w("txtcodigo")->text(), "11");

    // The apostrophe and the double quotes are dropped on the way to the table, so the name is
    // stored as ANA DARC CHEFE.
    w("txtnome")->setText("ANA D'ARC \"CHEFE\"");
    w("txtdepartamento")->setText("COMPRAS");
    w<core::MascaraEdit>("TxtTelefone")->setText("2123456789");
    w<core::MascaraEdit>("txtcelular")->setText("21987654321");
    w<QComboBox>("CMDOPERADORA")->setEditText("VIVO");
    w("txtemail")->setText("ana@x.com");
    salva();
    EXPECT_EQ(contato("5", "11", "CONCAT_WS('|', cont_nome, cont_depto, cont_tel, cont_cel, cont_operadora, cont_email)"),
              "ANA DARC CHEFE|COMPRAS|(21)2345-6789|(21)987654321|VIVO|ana@x.com");
    // A save empties the boxes and reloads the grid, which grows from 9 rows to 10.
    EXPECT_EQ(w("txtcodigo")->text(), "");
    EXPECT_EQ(grade()->Rows(), 10);

    // Enter in the code loads; double click on a row too; the empty row empties.
    w("txtcodigo")->setText("11");
    QTest::keyClick(w("txtcodigo"), Qt::Key_Return);
    EXPECT_EQ(w("txtnome")->text(), "ANA DARC CHEFE");
    EXPECT_EQ(w("txtcelular")->text(), "(21)987654321");
    registerstest::duploClique(grade(), 1);
    EXPECT_EQ(w("txtnome")->text(), "C4");
    // Contact 4 has no mobile number, so the box must go back to the bare mask and not keep the
    // number of contact 11 loaded before.
    EXPECT_EQ(w("txtcelular")->text(), "(__)_________");
    registerstest::duploClique(grade(), grade()->Rows() - 1);
    EXPECT_EQ(w("txtnome")->text(), "");
    EXPECT_EQ(w("txtcodigo")->text(), "");
}

TEST_F(Contatos, OitoContatosRecusamNovoEAlteramExistente)
{
    for (int c = 1; c <= 8; ++c)
        insere("5", c, "C" + QString::number(c));
    form();
    {
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Critical, "Atenção", "O maximo de contatos é 8, impossivel cadastrar um novo", Button::Ok);
        clica("cmdnovo");
    }
    EXPECT_EQ(w("txtcodigo")->text(), "");
    // A number typed by hand goes round the check in cmdnovo, so the save has to apply the limit
    // of eight as well. The two messages differ in one word ("é" and "são").
    w("txtcodigo")->setText("9");
    w("txtnome")->setText("NONO");
    salva([](auto& r) {
        r.expect(Icon::Critical, "Atenção", "O maximo de contatos são 8, impossivel cadastrar um novo", Button::Ok);
    });
    EXPECT_EQ(conta(), 8);
    EXPECT_EQ(w("txtnome")->text(), "");
    // An existing one is still changed.
    w("txtcodigo")->setText("3");
    QTest::keyClick(w("txtcodigo"), Qt::Key_Return);
    w("txtnome")->setText("TRES NOVO");
    salva();
    EXPECT_EQ(contato("5", "3", "cont_nome"), "TRES NOVO");

    // Deleting 8 of 8 and "NOVO" proposes 8 again.
    w("txtcodigo")->setText("8");
    {
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, "Atenção", "Deseja excluir esse contato ?", Button::Yes, Button::No);
        clica("cmdexcluir");
    }
    EXPECT_EQ(conta(), 7);
    clica("cmdnovo");
    EXPECT_EQ(w("txtcodigo")->text(), "8");
    // Deleting a number that does not exist.
    w("txtcodigo")->setText("77");
    {
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Critical, "Atenção", "Contato não encontrado", Button::Ok);
        clica("cmdexcluir");
    }
}

TEST_F(Contatos, NumeroTomadoPorOutroTerminalVaiParaOProximo)
{
    insere("5", 1, "UM");
    form();
    clica("cmdnovo");
    EXPECT_EQ(w("txtcodigo")->text(), "2");
    // Meanwhile another workstation saves contact 2.
    insere("5", 2, "DO OUTRO TERMINAL");
    w("txtnome")->setText("MEU");
    // Number 2 came from cmdnovo, so finding it taken means a clash and the save moves on to 3.
    // Contact 3 in the test above was loaded with Enter first, and there the same button changes
    // the existing row.
    salva([](auto& r) {
        r.expect(Icon::Information, "Atenção",
                 "O código 2 já foi usado em outro terminal; o registro foi gravado com o código 3.", Button::Ok);
    });
    EXPECT_EQ(contato("5", "2", "cont_nome"), "DO OUTRO TERMINAL");
    EXPECT_EQ(contato("5", "3", "cont_nome"), "MEU");
}

TEST_F(Contatos, SairPerguntaComoEsc)
{
    form().show();
    // Both ways out run on the same dialog: answering Yes hides it without destroying it, and the
    // show() at the end of the round makes it ready for the next.
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "SAIR");
        const auto pede = [&] {
            if (esc)
                QTest::keyClick(w("txtnome"), Qt::Key_Escape);
            else
                clica("cmdsair");
        };
        {
            testsupport::ScriptedInteraction r;
            r.expect(Icon::Question, "Atenção", "Deseja realmente sair ?", Button::No, Button::No);
            pede();
        }
        EXPECT_TRUE(form().isVisible());
        {
            testsupport::ScriptedInteraction r;
            r.expect(Icon::Question, "Atenção", "Deseja realmente sair ?", Button::Yes, Button::No);
            pede();
        }
        EXPECT_FALSE(form().isVisible());
        form().show();
    }
}

TEST_F(Contatos, CodigoVazioOuComLetrasRecusado)
{
    form();
    // "1;DROP" starts with a digit, so reading just the leading number would let it pass as 1; "0"
    // is a number but lies below the first valid code.
    for (const char* codigo : {"", "   ", "A1", "1;DROP", "0"}) {
        w("txtcodigo")->setText(codigo);
        w("txtnome")->setText("X");
        salva([](auto& r) {
            r.expect(Icon::Critical, "Atenção", "Informe o código do contato em números (1 em diante), verifique.",
                     Button::Ok);
        });
        EXPECT_EQ(conta(), 0) << codigo;
    }
}

TEST_F(Contatos, CelularDeDezDigitosDeixaONonoLugarAberto)
{
    // The mask has nine places after the area code. Ten bare digits fill the last eight and leave
    // the first open, the punctuated form of the same number is shown with a 9 there, and eleven
    // digits fill the mask.
    const struct {
        const char* armazenado;
        const char* mostrado;
    } casos[] = {
        {"2187654321", "(21)_87654321"},
        {"(21)8765-4321", "(21)987654321"},
        {"21987654321", "(21)987654321"},
    };
    // Contacts are numbered 1, 2, 3 in the order of the cases, and the second loop counts the same
    // way to load each one again.
    int n = 1;
    for (const auto& c : casos)
        insere("5", n++, "C", c.armazenado);
    form();
    n = 1;
    for (const auto& c : casos) {
        w("txtcodigo")->setText(QString::number(n++));
        QTest::keyClick(w("txtcodigo"), Qt::Key_Return);
        EXPECT_EQ(w("txtcelular")->text(), c.mostrado) << c.armazenado;
    }
}

} // namespace
