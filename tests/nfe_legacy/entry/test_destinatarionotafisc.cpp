// The recipient of the older NF-e window: F2 and F5 on the typing tab, the
// document, name and address checks, the house number and the nature
// proposed from the two states.
#include "cenarionotafisc.h"

#include "widgets/frmpesquisaavancada.h"

using namespace cenarionotafisc;

namespace {

// A customer that passes every check unless a case says otherwise. The cases fill the fields from
// left to right and stop at the one under test, so the order of the fields matters and the
// remaining ones keep their good defaults.
struct Cliente {
    int codigo;
    QString cpf;
    QString cnpj;
    QString razao = "mercado bom ltda";
    QString nome = "mercado bom";
    QString endereco = "Rua das Flores, 1234";
    QString bairro = "centro";
    QString uf = "SP";
    QString cidade = "sao paulo";
};

const QString CPF_VALIDO = "529.982.247-25";
const QString CNPJ_VALIDO = "11.444.777/0001-61";
// The valid number with its last check digit changed from 1 to 2.
const QString CNPJ_INVALIDO = "11.444.777/0001-62";
// The two blank masks are what a masked box holds when nothing was typed. They are not the same as
// an empty text, and the cases below treat the two differently.
const QString CPF_EM_BRANCO = "___.___.___-__";
const QString CNPJ_EM_BRANCO = "__.___.___/____-__";

struct DestinatarioNotaFisc : NotaFisc {
    DestinatarioNotaFisc()
    {
        // The tests insert suppliers with fixed codes, so the table has to start empty.
        cx().executa("DELETE FROM FORNECEDORES");
        firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
    }
    static void cliente(const Cliente& c)
    {
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLICPF, CLICNPJ, CLIRAZ, CLINOM, CLIEND, CLIBAI, CLIUF, CLICID) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {c.codigo, c.cpf, c.cnpj, c.razao, c.nome, c.endereco, c.bairro, c.uf, c.cidade});
    }
    // Plays the operator picking a row in the search. The code is captured by value because the
    // handler runs later, when the argument may be gone.
    static std::function<int(QDialog*)> escolhe(const QString& codigo)
    {
        return [codigo](QDialog*) {
            // The choice travels through this shared result, not through the dialog, and has to be
            // set before the dialog returns Accepted.
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(QDialog::Accepted);
        };
    }
    // Joins the ten recipient labels into one line, so a single comparison covers them all. Nine
    // bars alone mean that every label is empty.
    QString destinatario()
    {
        QStringList l;
        for (const char* n : {"LBLCLICOD", "lblTipoDocumento", "lblNumeroDucumento", "lblRazaoNome", "lblEndereco",
                              "lblNumero", "lblBairro", "lblUF", "lblMunicipio", "LBLREGIME"})
            l << rotulo(n);
        return l.join('|');
    }
    // F2 (or F5) on the typing tab with the search answered.
    void pesquisa(ScriptedInteraction& roteiro, FrmNotaFisc& form, const QString& codigo, bool fornecedor = false,
                  const QString& recusa = {})
    {
        // The answers are queued before the key is pressed, as the search and any refusal appear
        // while the key is being handled. The search comes first and the message after it.
        roteiro.expectModal("FrmPesquisaAvancada", escolhe(codigo));
        if (!recusa.isEmpty())
            roteiro.expect(Icon::Critical, "CAMPO OBRIGATÓRIO", recusa, Button::Ok);
        form.txtPedidoNfe->setFocus();
        QTest::keyClick(form.txtPedidoNfe, fornecedor ? Qt::Key_F5 : Qt::Key_F2);
    }
};

TEST_F(DestinatarioNotaFisc, ClientesPelaF2)
{
    struct Caso {
        const char* nome;
        Cliente cliente;
        QString mensagem;   // empty: accepted
        QString esperado;
    };
    // Each refusal case leaves one field empty and fills those checked before it. Three rules are
    // easy to miss: a valid CNPJ wins over a valid CPF, an invalid CNPJ is refused even beside a
    // valid CPF, and a customer with both documents empty is accepted while a blank CPF mask is
    // not. The house number is taken from the end of the address: "Rua das Flores, 1234" gives
    // 1234, and "RUA 7 DE SETEMBRO A" gives S/N despite its 7.
    const Caso casos[] = {
        {"cpf_valido_e_cnpj_em_branco", {7, CPF_VALIDO, CNPJ_EM_BRANCO}, "",
         "7|CPF|529.982.247-25|MERCADO BOM LTDA|RUA DAS FLORES, 1234|1234|CENTRO|SP|SAO PAULO|"},
        {"cpf_valido_e_cnpj_invalido", {7, CPF_VALIDO, CNPJ_INVALIDO}, "ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE",
         "|||||||||"},
        {"cpf_em_branco", {7, CPF_EM_BRANCO, ""}, "ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE", "|||||||||"},
        {"cnpj_valido_sobre_cpf", {7, CPF_VALIDO, CNPJ_VALIDO}, "",
         "7|CNPJ|11.444.777/0001-61|MERCADO BOM LTDA|RUA DAS FLORES, 1234|1234|CENTRO|SP|SAO PAULO|"},
        {"sem_documento", {7, "", ""}, "", "7|||MERCADO BOM LTDA|RUA DAS FLORES, 1234|1234|CENTRO|SP|SAO PAULO|"},
        {"endereco_termina_em_letra", {7, "", CNPJ_VALIDO, "x", "y", "RUA 7 DE SETEMBRO A"}, "",
         "7|CNPJ|11.444.777/0001-61|X|RUA 7 DE SETEMBRO A|S/N|CENTRO|SP|SAO PAULO|"},
        {"sem_razao_usa_o_nome", {7, "", CNPJ_VALIDO, "", "bar do ze"}, "",
         "7|CNPJ|11.444.777/0001-61|BAR DO ZE|RUA DAS FLORES, 1234|1234|CENTRO|SP|SAO PAULO|"},
        {"sem_nome", {7, "", CNPJ_VALIDO, "", ""}, "ESTE CLIENTE NÃO TEM NOME/RAZÃO SOCIAL PREENCHIDO(a), VERIFIQUE",
         "|||||||||"},
        {"sem_endereco", {7, "", CNPJ_VALIDO, "a", "b", ""}, "ESTE CLIENTE NÃO TEM UM ENDEREÇO PREENCHIDO, VERIFIQUE",
         "|||||||||"},
        {"sem_bairro", {7, "", CNPJ_VALIDO, "a", "b", "RUA", ""},
         "ESTE CLIENTE NÃO TEM BAIRRO DO ENDEREÇO PREENCHIDO, VERIFIQUE", "|||||||||"},
        {"sem_uf", {7, "", CNPJ_VALIDO, "a", "b", "RUA", "C", ""}, "ESTE CLIENTE NÃO TEM UF PREENCHIDO, VERIFIQUE",
         "|||||||||"},
        {"sem_cidade", {7, "", CNPJ_VALIDO, "a", "b", "RUA", "C", "SP", ""},
         "ESTE CLIENTE NÃO TEM CIDADE PREENCHIDA, VERIFIQUE", "|||||||||"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case uses code 7, so the customer of the previous case must go first.
        cx().executa("DELETE FROM CLIENTES");
        cliente(c.cliente);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            // Leaves an old name in the label, so that a refused customer has something to clear.
            // Without it the empty result would prove nothing.
            form.lblRazaoNome->setText("ANTERIOR");
            pesquisa(roteiro, form, "7", false, c.mensagem);
            EXPECT_EQ(destinatario(), c.esperado);
            // The focus moves on to the nature box whether the customer was accepted or refused.
            EXPECT_EQ(QApplication::focusWidget(), form.txtNaturezaOperacao);
        }));
        roteiro.verifyDone();
    }
}

TEST_F(DestinatarioNotaFisc, NaturezaPropostaPeloEstado)
{
    // The state is stored in lower case on purpose: it must still count as the same state as "SP".
    cliente({7, "", CNPJ_VALIDO, "a", "b", "RUA", "C", "sp"});
    cliente({8, "", CNPJ_VALIDO, "a", "b", "RUA", "C", "RJ"});
    // Note 41 exists, so the window opens on number 42, which is not saved yet. The test needs
    // both kinds of note.
    nota(1, 1, 41);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        ASSERT_EQ(numeracao(), "001/000000042");
        // A note not saved: the nature is emptied and proposed again.
        pesquisa(roteiro, form, "7");
        EXPECT_EQ(form.txtNaturezaOperacao->text(), "VENDA DE PRODUTO(S) NO ESTADO");
        pesquisa(roteiro, form, "8");
        EXPECT_EQ(form.txtNaturezaOperacao->text(), "VENDA DE PRODUTO(S) PARA OUTRO ESTADO");
        // A saved note keeps the nature the operator typed.
        form.txtNumeroNFe->setText("000000041");
        form.txtNaturezaOperacao->setText("MINHA NATUREZA");
        // Customer 7 would cause the in-state nature to be proposed, as above. The typed text
        // stays because number 41 is a stored note.
        pesquisa(roteiro, form, "7");
        EXPECT_EQ(form.txtNaturezaOperacao->text(), "MINHA NATUREZA");
        // A cancelled search only empties the labels.
        pesquisa(roteiro, form, "");
        EXPECT_EQ(destinatario(), "|||||||||");
    }));
    roteiro.verifyDone();
}

TEST_F(DestinatarioNotaFisc, FornecedoresPelaF5)
{
    // Supplier 3 has only a CPF, 4 has only a trade name, a lower-case state and a city given by
    // code, 5 has a city name, and 6 has no city.
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORCPF, FORCNPJ, FORNOM, FORFAN, FOREND, FORBAI, FORUF, FORCID) "
                 "VALUES (3, ?, '', 'so cpf', '', 'RUA', 'C', 'SP', 'X'), "
                 "(4, '', ?, '', 'moinho sul', 'Av. Brasil, 55', 'industrial', 'rj', '3509502'), "
                 "(5, '', ?, 'moinho', '', 'RUA 9', 'C', 'SP', 'campinas'), "
                 "(6, '', ?, 'moinho', '', 'RUA 9', 'C', 'SP', '')",
                 {CPF_VALIDO, CNPJ_VALIDO, CNPJ_VALIDO, CNPJ_VALIDO});
    struct Caso {
        const char* nome;
        QString codigo;
        QString mensagem;
        QString esperado;
    };
    // Unlike a customer, a supplier with only a CPF is refused. The last label also differs
    // between the refusals: it is empty when the document fails but stays FORNECEDOR when the city
    // is missing.
    const Caso casos[] = {
        {"so_cpf", "3", "ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE", "|||||||||"},
        {"cidade_por_codigo", "4", "",
         "4|CNPJ|11.444.777/0001-61|MOINHO SUL|AV. BRASIL, 55|55|INDUSTRIAL|RJ|CAMPINAS|FORNECEDOR"},
        {"cidade_por_nome", "5", "", "5|CNPJ|11.444.777/0001-61|MOINHO|RUA 9|9|C|SP|CAMPINAS|FORNECEDOR"},
        {"sem_cidade", "6", "ESTE CLIENTE NÃO TEM CIDADE PREENCHIDA, VERIFIQUE", "|||||||||FORNECEDOR"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(0);
            pesquisa(roteiro, form, c.codigo, true, c.mensagem);
            EXPECT_EQ(destinatario(), c.esperado);
        }));
        roteiro.verifyDone();
    }
}

TEST_F(DestinatarioNotaFisc, FornecedorNumeraUmaNotaSemNumero)
{
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORCNPJ, FORNOM, FOREND, FORBAI, FORUF, FORCID) "
                 "VALUES (4, ?, 'moinho', 'RUA 9', 'C', 'RJ', 'X')",
                 {CNPJ_VALIDO});
    // The last note of series 2 is number 30 and the registry selects that series, so the next
    // number has to be 002/000000031.
    nota(1, 2, 30);
    core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "Serie", "2");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // With the number box empty, choosing the supplier must first number the note and then go
        // on to propose the nature.
        form.txtNumeroNFe->clear();
        pesquisa(roteiro, form, "4", true);
        EXPECT_EQ(numeracao(), "002/000000031");
        EXPECT_EQ(form.txtNaturezaOperacao->text(), "VENDA DE PRODUTO(S) PARA OUTRO ESTADO");
    }));
    roteiro.verifyDone();
}

TEST_F(DestinatarioNotaFisc, SemEmitenteNaoAbrePesquisa)
{
    // Replaces the issuer of the fixture with one that has no name, so the window opens without a
    // usable issuer.
    cx().executa("DELETE FROM EMPRESAS");
    firma({1, "", "", "", "S"});
    ScriptedInteraction roteiro;
    // Both steps belong to the opening of the window, the refusal of the issuer and then the
    // search for another, so they are scripted before abre.
    roteiro.expect(Icon::Critical, "CAMPO OBRIGATÓRIO",
                   "A EMPRESA SELECIONADA NÃO TEM RAZÃO SOCIAL CADASTRADA, VERIFIQUE", Button::Ok);
    roteiro.expectModal("FrmPesquisaAvancada");
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // Only the message is scripted for each key. No recipient search is expected, since the
        // issuer has to be chosen first.
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_F5}) {
            roteiro.expect(Icon::Information, "ATENÇÃO", "PESQUISE O EMITENTE PRIMEIRO", Button::Ok);
            QTest::keyClick(form.SSTab2, k);
        }
    }));
    roteiro.verifyDone();
}

// The item line's three boxes as the operator types them.
TEST_F(DestinatarioNotaFisc, LinhaDoItemDerivaAoSairDasCaixas)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // No product in the line: the three boxes are emptied.
        form.TXTPRODQTD->setFocus();
        QTest::keyClicks(form.TXTPRODQTD, "3");
        QTest::keyClick(form.TXTPRODQTD, Qt::Key_Tab);
        EXPECT_EQ(form.TXTPRODQTD->text(), "");
        form.TXTPRODCOD->setText("10");
        form.TXTPRODVALUNI->setText("10,5");
        // With the total empty, leaving the quantity has to work it out: 3 times 10,50 is 31,50.
        // The unit price is also rewritten with two decimals.
        form.TXTVALTOT->clear();
        form.TXTPRODQTD->setFocus();
        form.TXTPRODQTD->clear();
        QTest::keyClicks(form.TXTPRODQTD, "3");
        QTest::keyClick(form.TXTPRODQTD, Qt::Key_Return);
        // Lets events still queued after the Return key run before the boxes are read.
        QApplication::processEvents();
        EXPECT_EQ(form.TXTPRODQTD->text() + "|" + form.TXTPRODVALUNI->text() + "|" + form.TXTVALTOT->text(),
                  "3|10,50|31,50");
        // Letters and a second comma never reach the boxes.
        form.TXTVALTOT->setFocus();
        form.TXTVALTOT->clear();
        QTest::keyClicks(form.TXTVALTOT, "1,2,3a");
        EXPECT_EQ(form.TXTVALTOT->text(), "1,23");
        form.TXTPRODQTD->setText("4");
        // Here the total is the box being left, so the unit price is the one derived: 100 divided
        // by 4 gives 25,00 and replaces the earlier 10,50.
        form.TXTVALTOT->setText("100");
        QTest::keyClick(form.TXTVALTOT, Qt::Key_Tab);
        EXPECT_EQ(form.TXTPRODVALUNI->text(), "25,00");
    }));
    roteiro.verifyDone();
}

} // namespace
