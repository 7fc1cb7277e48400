// The fourth tab's technicians' e-mail settings (who may change them, the
// toggle and the address written at once), the advanced-print list (add,
// check, remove) with its printing in two runs, and the register buttons.
#include "cenariochamados.h"

#include "support/documentosgerados.h"
#include "widgets/modgrade.h"

#include <QLineEdit>
#include <QPushButton>

using cenario::cx;
using cenario::empresa;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Builds on the shared calls scenario, which supplies the form and its helpers. Operator 7 works
// the form, operator 8 is the technician whose settings are changed, and the second firm supplies
// calls that must stay out of the first firm's list and prints.
struct ImpressaoAvancada : cenario::Chamados {
    // One script serves the whole test. Expectations are queued before the action that opens the
    // windows, and verifyDone() after each step shows that all of them were used up.
    ScriptedInteraction roteiro;
    ImpressaoAvancada()
    {
        empresa({1});
        empresa({2, "Outra", "22.222.222/0001-22", "222"});
        cenario::operador(8, "JOSE");
        cx().executa("UPDATE SENHA_ABERTURA SET SHEND = 'jose@firma.com.br', SH_RECEBE_EMAIL_CHAMADO = 'S' WHERE SHCOD = 8");
        cx().executa("UPDATE SENHA_ABERTURA SET SHEDITA = 'S' WHERE SHCOD = 7");
    }
    core::Grade* tecnicos() { return w<core::Grade>("GRIDTECNICOS"); }
    core::Grade* lista() { return w<core::Grade>("GRID_IMPRESSAO"); }
    // Returns a grid row, which counts the fixed heading rows. An unknown name records a failure
    // and gives -1, and the calling test goes on.
    int linhaDe(const QString& nome)
    {
        for (int r = tecnicos()->FixedRows(); r < tecnicos()->Rows(); ++r)
            if (core::CelulaPorTitulo(tecnicos(), r, "NOME") == nome)
                return r;
        ADD_FAILURE() << nome.toStdString();
        return -1;
    }
    // A click on the cell, as the mouse gives it.
    void clicaCelula(const QString& nome, const QString& coluna)
    {
        core::Grade* g = tecnicos();
        // The grid counts its heading rows and the model does not, so they are subtracted: with
        // one fixed row, grid row 2 is model row 1. The -1 of an unknown name ends as an invalid
        // index, which the assertion below stops before the click.
        const QModelIndex i = g->model()->index(linhaDe(nome) - g->FixedRows(), core::ColunaPorTitulo(g, coluna).toInt());
        ASSERT_TRUE(i.isValid());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
    QString celula(const QString& nome, const QString& coluna)
    {
        return core::CelulaPorTitulo(tecnicos(), linhaDe(nome), coluna);
    }
    static QString gravado() { return cenario::valor("SELECT CONCAT(SH_RECEBE_EMAIL_CHAMADO, '|', SHEND) FROM SENHA_ABERTURA WHERE SHCOD = 8"); }
    QStringList numeros() { return cenario::linhasDaGrade(lista()); }
    // Confirms with Return and keeps the focus in the box. That path checks only that the text is
    // a number; whether the firm has such a call is checked when the focus leaves the box.
    void adiciona(const QString& numero)
    {
        digita("txtchamadoimp", numero);
        tecla(Qt::Key_Return, "txtchamadoimp");
    }
    void imprimir() { clica("cmdimprimirsequencia"); }
};

TEST_F(ImpressaoAvancada, ConfiguracaoDeEmailSoParaQuemEditaEGravaNaHora)
{
    // Takes back the right that the constructor granted, before the form opens.
    cx().executa("UPDATE SENHA_ABERTURA SET SHEDITA = 'N' WHERE SHCOD = 7");
    ASSERT_NE(abre(), nullptr);
    aba(3);
    EXPECT_EQ(celula("JOSE", "ENVIAR"), "SIM");
    // Without SHEDITA nothing changes, on screen or in the table, and nothing is asked.
    clicaCelula("JOSE", "ENVIAR");
    clicaCelula("JOSE", "E-MAIL");
    roteiro.verifyDone();
    EXPECT_EQ(celula("JOSE", "ENVIAR"), "SIM");
    EXPECT_EQ(gravado(), "S|jose@firma.com.br");

    // The right is granted while the form is already open, and the very next click obeys it. It
    // must therefore be read at each click and not kept from the opening.
    cx().executa("UPDATE SENHA_ABERTURA SET SHEDITA = 'S' WHERE SHCOD = 7");
    clicaCelula("JOSE", "ENVIAR");
    EXPECT_EQ(celula("JOSE", "ENVIAR"), "NÃO");
    EXPECT_EQ(gravado(), "N|jose@firma.com.br");
    clicaCelula("JOSE", "ENVIAR");
    EXPECT_EQ(celula("JOSE", "ENVIAR"), "SIM");
    EXPECT_EQ(gravado(), "S|jose@firma.com.br");
    clicaCelula("JOSE", "NOME");   // another column does nothing
    roteiro.verifyDone();

    struct Caso {
        std::optional<QString> resposta;   // nullopt: cancelled
        const char* mensagem;              // "" for none
        const char* fica;
    };
    const QString invalido = "E-MAIL INVÁLIDO, VERIFIQUE (um ou mais endereços separados por \";\", sem espaços, "
                             "aspas ou vírgulas)";
    // All cases run on one form, and each starts from the address the previous one left. The
    // accepted change has to stay last, because the others expect the original address. An empty
    // answer and a cancelled prompt both keep what was there.
    const Caso casos[] = {
        {QString(), "", "jose@firma.com.br"},
        {std::nullopt, "", "jose@firma.com.br"},
        {QString("jose'@firma.com.br"), "x", "jose@firma.com.br"},
        {QString("\"jose\" <jose@firma.com.br>"), "x", "jose@firma.com.br"},
        {QString("jose@firma.com.br; ana@firma.com.br"), "", "jose@firma.com.br; ana@firma.com.br"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta.value_or("<cancelado>").toStdString());
        // The third argument is the text the prompt must already hold, read from the grid before
        // the click: the technician's current address.
        roteiro.expectInput("Digite o e-mail", c.resposta, celula("JOSE", "E-MAIL"));
        // The message field serves as a flag: any non-empty text means that the refusal is
        // expected, always with the same wording.
        if (*c.mensagem)
            roteiro.expect(Icon::Critical, "Atenção", invalido, Button::Ok);
        clicaCelula("JOSE", "E-MAIL");
        roteiro.verifyDone();
        EXPECT_EQ(celula("JOSE", "E-MAIL"), c.fica);
        EXPECT_EQ(gravado(), QString("S|") + c.fica);
    }
    // The last case is accepted without a message, so the last window shown is the address prompt
    // itself.
    EXPECT_EQ(roteiro.shown().back().input.title, "Email");
}

TEST_F(ImpressaoAvancada, ListaAceitaNumerosConfereAoSairERemovePorDuploClique)
{
    // This five-digit code is what sets the box's length limit checked below. Call 8 belongs to
    // firm 2 and must count as unknown to firm 1.
    cenario::chamado({.codigo = 12345});
    cenario::chamado({.codigo = 7});
    cenario::chamado({.empresa = 2, .codigo = 8});
    ASSERT_NE(abre(), nullptr);
    aba(3);
    EXPECT_EQ(w<QLineEdit>("txtchamadoimp")->maxLength(), 5) << "the longest code stored";
    adiciona("7");
    EXPECT_EQ(QApplication::focusWidget(), w("txtchamadoimp"));
    // Not numbers: refused, the box emptied.
    for (const char* t : {"1 OR 1=1", "7'", "-3"}) {
        SCOPED_TRACE(t);
        roteiro.expect(Icon::Critical, "Atenção", "Verifique o número do chamado", Button::Ok);
        adiciona(t);
        roteiro.verifyDone();
        EXPECT_EQ(texto("txtchamadoimp"), "");
        EXPECT_EQ(QApplication::focusWidget(), w("txtchamadoimp"));
    }
    // Twenty digits do not fit the box; leaving it with a number of no call of the firm is refused.
    for (const char* t : {"98765432109876543210", "8", "99"}) {
        SCOPED_TRACE(t);
        digita("txtchamadoimp", t);
        EXPECT_LE(texto("txtchamadoimp").size(), 5);
        roteiro.expect(Icon::Critical, "Atenção", "O chamado digitado não existe para a empresa selecionada, verifique",
                       Button::Ok);
        w("cmdaddimp")->setFocus();
        roteiro.verifyDone();
        EXPECT_EQ(texto("txtchamadoimp"), "");
        EXPECT_EQ(QApplication::focusWidget(), w("txtchamadoimp"));
    }
    digita("txtchamadoimp", "12345");
    // Clicking the button also takes the focus out of the box, so the existence check runs on this
    // path too. Call 12345 exists in firm 1, and no message comes up.
    clica("cmdaddimp");
    roteiro.verifyDone();
    EXPECT_EQ(numeros(), (QStringList {"12345", "7"}));
    // Row 0 is the heading, so row 1 holds 12345 and row 2 holds 7. Once 7 is gone, row 2 is the
    // empty last row, and a double click there must remove nothing.
    testsupport::duploClique(*lista(), 2);
    EXPECT_EQ(numeros(), QStringList {"12345"});
    testsupport::duploClique(*lista(), 2);   // the empty last row stays
    testsupport::duploClique(*lista(), 1);
    EXPECT_EQ(numeros(), QStringList {});
    // An empty list still has two rows, the heading and the blank one.
    EXPECT_EQ(lista()->Rows(), 2);
    roteiro.expect(Icon::Critical, "Atenção", "Nenhum chamado selecionado", Button::Ok);
    imprimir();
    roteiro.verifyDone();
}

TEST_F(ImpressaoAvancada, ImprimirAbreComProdutosDepoisSemEConclui)
{
    cenario::cliente(3, "CLIENTE TRES");
    cenario::chamado({.codigo = 5, .cliente = 3, .relato = "RELATO CINCO", .nomeCliente = "CLIENTE TRES"});
    cenario::chamado({.codigo = 6, .situacao = "F", .relato = "RELATO SEIS", .fechamento = "2024-05-11"});
    cenario::chamado({.codigo = 9, .previsao = "2024-06-01", .relato = "RELATO NOVE"});
    cenario::chamado({.empresa = 2, .codigo = 6, .relato = "DE OUTRA FIRMA"});
    // Call 6 exists in both firms, but only firm 2's has a product. If products were looked up by
    // number alone, firm 1's call 6 would wrongly go to the run with products.
    cx().executa("INSERT INTO PRODUTOS_CHAMADO (prodch_chamado, prodch_emp, prodch_item, prodch_prod, prodch_dsc, "
                 "prodch_qtd, prodch_unit, prodch_total) VALUES ('9', '1', '01', 'P1', 'CABO DE REDE', 2, 10, 20), "
                 "('6', '2', '01', 'P1', 'CABO DA OUTRA', 1, 1, 1)");
    ASSERT_NE(abre(), nullptr);
    aba(3);
    // The list takes 6 twice and also 77, which is no call at all. The printing has to cope with
    // both: 6 comes out once and 77 adds nothing.
    for (const char* n : {"6", "9", "5", "6", "77"})
        adiciona(n);
    QStringList previas;
    roteiro.expect(Icon::Question, "Atenção", "Deseja imprimir os chamados ?", Button::Yes, Button::No);
    // The script is used in order, so this also fixes that the run with products comes first. The
    // handlers run later, inside imprimir(), which is why layout is captured by value.
    for (const char* layout : {"ACTVCHAMADOCOMPRODUTO", "ACTVCHAMADO"})
        roteiro.expectModal(layout, [&, layout](QDialog* d) {
            // Text read back from a PDF may break between words. Collapsing the white space lets
            // RELATO NOVE be found as one phrase.
            previas << testsupport::textoDaPrevia(d, amb.raiz() + "/" + layout + ".pdf").simplified();
            return int(QDialog::Accepted);
        });
    roteiro.expect(Icon::Information, "Atenção", "Processo concluido", Button::Ok);
    imprimir();
    roteiro.verifyDone();
    // Fatal, because the lines below index both previews.
    ASSERT_EQ(previas.size(), 2);
    EXPECT_TRUE(previas[0].contains("CABO DE REDE")) << previas[0].toStdString();
    EXPECT_TRUE(previas[0].contains("RELATO NOVE"));
    EXPECT_TRUE(previas[0].contains("01/06/2024")) << "the forecast of the run's first row";
    EXPECT_FALSE(previas[0].contains("CABO DA OUTRA"));
    // The run without products: calls 6 and 5 once each, the status of its first row for both.
    EXPECT_EQ(previas[1].count("RELATO SEIS"), 1) << previas[1].toStdString();
    EXPECT_EQ(previas[1].count("RELATO CINCO"), 1);
    EXPECT_FALSE(previas[1].contains("DE OUTRA FIRMA"));
    EXPECT_EQ(previas[1].count("FECHADO") + previas[1].count("ABERTA"), 2);
    // Call 6 is closed and call 5 open, but both print the status of whichever row comes first.
    // The test accepts either status as long as the two agree.
    EXPECT_TRUE(previas[1].count("FECHADO") == 2 || previas[1].count("ABERTA") == 2) << previas[1].toStdString();
    EXPECT_EQ(numeros(), QStringList {}) << "the list is emptied after the run";
}

// Return accepts both numbers although they belong to firm 2 alone. With nothing to print, a Yes
// opens no preview and gives no closing message, and the numbers stay listed.
TEST_F(ImpressaoAvancada, NumerosDeNenhumChamadoDaFirmaNaoImprimemNemConcluem)
{
    cenario::chamado({.empresa = 2, .codigo = 6});
    cenario::chamado({.empresa = 2, .codigo = 40});
    ASSERT_NE(abre(), nullptr);
    aba(3);
    for (const char* n : {"6", "40"})
        adiciona(n);
    roteiro.expect(Icon::Question, "Atenção", "Deseja imprimir os chamados ?", Button::Yes, Button::No);
    imprimir();
    roteiro.verifyDone();
    EXPECT_EQ(numeros(), (QStringList {"40", "6"})) << "the list stays";
    // Answering No ends the same way: the question is the only window.
    roteiro.expect(Icon::Question, "Atenção", "Deseja imprimir os chamados ?", Button::No, Button::No);
    imprimir();
    roteiro.verifyDone();
}

TEST_F(ImpressaoAvancada, CadastrosPassamPeloPortao)
{
    ASSERT_NE(abre(), nullptr);
    aba(3);
    // No right to either register: refused, nothing opens, and the form is recorded as denied.
    for (const auto& [botao, modulo] : {std::pair {"cmdcadatendente", "FRMCADFUNC"}, std::pair {"cmdcadcli", "FRMCADCLI"}}) {
        SCOPED_TRACE(botao);
        roteiro.expect(Icon::Critical, "Atenção", "Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
        clica(botao);
        roteiro.verifyDone();
        EXPECT_EQ(cenario::valor("SELECT MOD_FLAG FROM FRM_AUTORIZADOS WHERE MOD_OPER = '7' AND MODULO = ?", {modulo}), "n");
    }
    cx().executa("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = 'S' WHERE MOD_OPER = '7'");
    for (const auto& [botao, formulario] : {std::pair {"cmdcadatendente", "FrmCadFunc"}, std::pair {"cmdcadcli", "FrmCadCli"}}) {
        SCOPED_TRACE(botao);
        // With the flag at S, the same click opens the register and shows no message.
        roteiro.expectModal(formulario);
        clica(botao);
        roteiro.verifyDone();
    }
}

} // namespace
