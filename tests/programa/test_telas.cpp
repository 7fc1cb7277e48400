// Every form the program registers fits a shop's screen: 1366 x 768 less a task
// bar. Each is created through the registry, as the program creates it, given
// what its caller hands it, and shown on a screen of that size; neither the size
// it asks for at least nor the size it opens with may pass the screen.
#include "programa/ligacao.h"
#include "products/frmatualizacaoprecos.h"
#include "taxation/forms/frmconferetributacao.h"

#include "core/conexao.h"
#include "core/formularios.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int LarguraTela = 1366;
constexpr int AlturaTela = 768;
constexpr int AlturaUtil = 728;   // less a task bar

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// What a form's caller gives it before it is shown, for the forms that open on
// something.
using Preparo = std::function<void(QDialog* form)>;
const QHash<QString, Preparo>& preparos()
{
    static const QHash<QString, Preparo> p {
        // After a stock entry, on the entry's items.
        {"FRMATUALIZACAOPRECOS", [](QDialog* form) {
             cx().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_FORN, ITR_PROD, ITR_CUSTO, ITR_VENDA, "
                          "ITR_ALT_VAL_PROD) VALUES (7, 1, 1, 'P1', 10, 15, 'N')");
             auto* f = dynamic_cast<products::FrmAtualizacaoPrecos*>(form);
             ASSERT_NE(f, nullptr);
             f->COD_ACERTO = "7";
         }},
        // From a note's item, on its product.
        {"FRMCONFERETRIBUTACAO", [](QDialog* form) {
             cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, COD_EMP, PROD_CFOP, PROD_CFOPFORA, PROD_CST) "
                          "VALUES ('P1', '', '5.102', '6.102', '00 - Tributada integralmente')");
             auto* f = dynamic_cast<taxation::FrmConfereTributacao*>(form);
             ASSERT_NE(f, nullptr);
             f->PRODUTO_EXIBE_TRIBUTACAO = "P1";
             f->EMPRESA_EXIBE_TRIBUTACAO = "1";
             f->BASE_CALCULO_DICA = "1.000,00";
         }},
    };
    return p;
}

struct Telas : testing::Test {
    testsupport::AmbienteTemporario amb;

    void SetUp() override
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // An installation with its operator, so the login opens on its boxes.
        cx().executa("DELETE FROM SENHA_ABERTURA");
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, SENHA, STATUS, SHSTATUS) "
                     "VALUES (1, 1, 'OPERADOR', '', 'ADM', 'A')");
        // Its firm, which the note windows open on, and a product.
        cx().executa("DELETE FROM EMPRESAS");
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                     "EMP_REGIME, EMP_PADRAO_NFE) VALUES (1, 'PADARIA ESTRELA', '11.222.333/0001-81', '123456', "
                     "'RUA A, 10', 'CENTRO', 'SP', 'SAO PAULO', '3', 'S')");
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_PRECOVENDA, PROD_STATUS) "
                     "VALUES ('P1', 'PARAFUSO', 10, 15, 'C')");
    }
};

TEST_F(Telas, CadaFormularioRegistradoCabeNaTela)
{
    // The screen this test runs on is the shop's (CTest gives it).
    const QSize tela = QGuiApplication::primaryScreen()->geometry().size();
    ASSERT_EQ(tela, QSize(LarguraTela, AlturaTela)) << "run with QT_QPA_PLATFORM=offscreen:configfile=tela_1366x768.json";

    const QStringList nomes = core::formulariosRegistrados();
    for (const char* largo : {"FRMCADASTROTRIBUTACAO", "FRMTRIBUTACAOEMTELA", "FRMPRODUTOS", "FRMCONFERETRIBUTACAO"})
        EXPECT_TRUE(nomes.contains(largo)) << largo;
    for (auto i = preparos().cbegin(); i != preparos().cend(); ++i)
        EXPECT_TRUE(nomes.contains(i.key())) << "a context for a form not registered: " << i.key().toStdString();
    for (const QString& nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        testsupport::ScriptedInteraction roteiro;
        std::unique_ptr<QDialog> form(core::criaFormulario(nome, nome));
        ASSERT_NE(form, nullptr);
        if (const auto p = preparos().constFind(nome); p != preparos().cend())
            (*p)(form.get());
        form->show();
        QApplication::processEvents();
        const QSize minimo = form->minimumSizeHint();
        const QSize aberto = form->size();
        EXPECT_LE(minimo.width(), LarguraTela);
        EXPECT_LE(minimo.height(), AlturaUtil);
        EXPECT_LE(aberto.width(), LarguraTela);
        EXPECT_LE(aberto.height(), AlturaUtil);
        roteiro.verifyDone();
    }
}

} // namespace
