// A shop's first day on the registers, through the forms the program
// registers: the firm's name once in a caption however often the form is
// shown, a city box left only for another control, the rights editor's focus
// after the operator's code, rows an earlier system wrote kept through an
// unrelated edit, and the key rebuild naming each index it drops.
#include "programa/ligacao.h"
#include "products/frmprodutos.h"
#include "registers/abertura.h"
#include "registers/frmcadcli.h"
#include "registers/frmcadforn.h"
#include "schema/ferramenta.h"
#include "shell/frmcadprop.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "core/registros.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

// Texts shown as text in the test's failures.
void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// A row as the server keeps it, column by column.
QHash<QString, QString> linha(const QString& tabela, const QString& condicao, const QVariantList& valores)
{
    QHash<QString, QString> l;
    const core::Registros r = cx().consulta("SELECT * FROM " + tabela + " WHERE " + condicao, valores);
    EXPECT_FALSE(r.eof()) << tabela.toStdString();
    if (r.eof())
        return l;
    for (int i = 0; i < r.linha(0).size(); ++i) {
        const QVariant v = r.linha(0).at(i);
        l.insert(r.nomesColunas().at(i).toUpper(), v.isNull() ? QStringLiteral("<nulo>") : v.toString());
    }
    return l;
}

// The columns whose values differ between two pictures of a row.
QStringList diferencas(const QHash<QString, QString>& antes, const QHash<QString, QString>& depois)
{
    QStringList d;
    for (auto c = antes.cbegin(); c != antes.cend(); ++c)
        if (depois.value(c.key()) != c.value())
            d << c.key() + ": \"" + c.value() + "\" -> \"" + depois.value(c.key()) + "\"";
    d.sort();
    return d;
}

// The window made active, as the operator's click on it makes it.
void ativa(QWidget* janela)
{
    janela->activateWindow();
    QApplication::setActiveWindow(janela);
    EXPECT_TRUE(QTest::qWaitForWindowActive(janela)) << janela->objectName().toStdString();
}

struct DiaUm : testing::Test {
    testsupport::AmbienteTemporario amb;

    DiaUm()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"EMPRESAS", "FORNECEDORES", "PRODUTOS", "CLIENTES", "CIDADES", "ESTADOS", "CONFIGURA",
                              "TEL_AGENDA", "SENHA_ABERTURA", "UNIDADES", "PRODUTOS_TRIBUTACAO"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('33', 'RJ', 'RIO DE JANEIRO'), "
                     "('35', 'SP', 'SAO PAULO')");
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3548500', 'SP', 'SANTOS')");
        core::reiniciaSessao();
    }
    ~DiaUm() override
    {
        core::instalaPortao({});
        core::esqueceFormularios();
    }
};

// ---------------------------------------------------------------- the firm's name in a caption

TEST_F(DiaUm, NomeDaEmpresaUmaVezSoNoTitulo)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'LOJA EXEMPLO')");
    registerstest::concedeDireitos("FrmProdutos", {"btnNovo", "btnSalvar", "btnExcluir", "btnrelprod", "cmdForn"});
    std::unique_ptr<products::FrmProdutos> f =
        registerstest::abrePeloPortao<products::FrmProdutos>("FrmProdutos", "CADASTROS DE PRODUTOS");
    f->show();
    QDialog outra;
    outra.setObjectName("outra");
    outra.show();
    // Opened, then left for another window and come back to, three times.
    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        ativa(f.get());
        EXPECT_EQ(f->windowTitle(), "CADASTROS DE PRODUTOS - LOJA EXEMPLO");
        ativa(&outra);
    }
    // A new name shows in place of the old one.
    cx().executa("UPDATE EMPRESAS SET EMP_NOM = 'LOJA NOVA'");
    ativa(f.get());
    EXPECT_EQ(f->windowTitle(), "CADASTROS DE PRODUTOS - LOJA NOVA");
}

// ---------------------------------------------------------------- a city box and its own list

// The box's arrow clicked with the mouse opens its list: the box is not left,
// nothing is said. Left with Tab holding a city not on file, it says so once.
TEST_F(DiaUm, CidadeSoConferidaAoSairDaCaixa)
{
    const struct {
        const char* formulario;
        const char* titulo;
        QStringList botoes;
        const char* uf;
        const char* cidade;
    } casos[] = {
        {"FrmCadProp", "CADASTRO DE EMPRESA", {"BTNEXCLUIR", "BTNNOVO", "BTNSALVAR"}, "TxtForUF", "TxtForCid"},
        {"FrmCadCli", "Cadastro de Clientes",
         {"BtnNovo", "btnSalvar", "btnExcluir", "btnclicid", "btnListagem", "SkinButton1"}, "TxtEstCli", "TxtCdCli"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formulario);
        registerstest::concedeDireitos(c.formulario, c.botoes);
        std::unique_ptr<QDialog> criado(core::criaFormulario(c.formulario, c.titulo));
        auto* f = dynamic_cast<shell::FormularioProtegido*>(criado.get());
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->abrePeloPortao(false));
        f->show();
        ativa(f);
        auto* uf = f->findChild<QComboBox*>(c.uf);
        auto* cidade = f->findChild<QComboBox*>(c.cidade);
        ASSERT_NE(uf, nullptr);
        ASSERT_NE(cidade, nullptr);
        // The state chosen in its list with the keyboard, which lists its cities.
        const int sp = uf->findText("SP");
        ASSERT_GT(sp, 0);
        uf->setFocus();
        uf->setCurrentIndex(sp - 1);
        QTest::keyClick(uf, Qt::Key_Down);
        ASSERT_EQ(uf->currentText(), "SP");
        ASSERT_GT(cidade->count(), 0);
        cidade->setFocus();
        ASSERT_TRUE(cidade->hasFocus());
        cidade->setEditText("CIDADE QUE NAO HA");
        {
            ScriptedInteraction nada;   // any message fails
            QStyleOptionComboBox opcao;
            opcao.initFrom(cidade);
            opcao.editable = cidade->isEditable();
            const QRect seta =
                cidade->style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxArrow, cidade);
            QTest::mousePress(cidade, Qt::LeftButton, {}, seta.center());
            EXPECT_TRUE(cidade->view()->isVisible()) << "the list is open";
            QTest::mouseRelease(cidade->view(), Qt::LeftButton);
            cidade->hidePopup();
            QApplication::processEvents();
            nada.verifyDone();
        }
        ativa(f);
        cidade->setFocus();
        ASSERT_TRUE(cidade->hasFocus());
        cidade->setEditText("CIDADE QUE NAO HA");
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", "Cidade não localizada, verifique", Button::Ok);
        QTest::keyClick(cidade, Qt::Key_Tab);
        roteiro.verifyDone();
    }
}

// ---------------------------------------------------------------- the rights editor

TEST_F(DiaUm, CodigoDoOperadorComEnterLevaALista)
{
    cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, STATUS) VALUES (2, 20, 'Maria', 'USU')");
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES "
                 "('Contas a Pagar', '20', 1, 'FRMCONTAS', 'S')");
    std::unique_ptr<QDialog> f(core::criaFormulario("FrmPermissao", "Permissão"));
    ASSERT_NE(f, nullptr);
    f->show();
    ativa(f.get());
    auto* codigo = f->findChild<QLineEdit*>("TxtCodFun");
    codigo->setFocus();
    QTest::keyClicks(codigo, "2");
    QTest::keyClick(codigo, Qt::Key_Return);
    EXPECT_EQ(f->findChild<QLineEdit*>("TxtNomFun")->text(), "Maria");
    EXPECT_EQ(QApplication::focusWidget(), f->findChild<QComboBox*>("CmbForm"));
    // Tab from the code passes the name by as well.
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->findChild<QComboBox*>("CmbForm"));
}

// ---------------------------------------------------------------- rows of an earlier system

// A supplier written by the earlier system with its IE "ISENTO": loaded,
// its remark changed and saved, only the remark is different.
TEST_F(DiaUm, FornecedorIsentoMantidoAoSalvarOutraMudanca)
{
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORFAN, FOREND, FORBAI, FORUF, FORCID, FORCEP, FORTEL1, "
                 "FORCNPJ, FORIE, FORSTATUS, FORDTCAD, FOROBS) VALUES (3, 'DISTRIBUIDORA ALFA LTDA', 'ALFA', "
                 "'RUA UM, 10', 'CENTRO', 'SP', 'SANTOS', '11.010.000', '(11)3333-4444', '11.222.333/0001-81', "
                 "'ISENTO', 'A', '2019-05-06', 'ANTIGA')");
    // The earlier form wrote an empty phone as its mask.
    cx().executa("UPDATE FORNECEDORES SET FORFAX = '(__)____-____', FORTEL2 = '(__)_________'");
    const auto antes = linha("FORNECEDORES", "FORCOD = ?", {3});
    registerstest::concedeDireitos("FrmCadForn", {"btnexcluir", "btnlistagem", "BTNNOVO", "btnsalvar"});
    std::unique_ptr<registers::FrmCadForn> f =
        registerstest::abrePeloPortao<registers::FrmCadForn>("FrmCadForn", "CADASTRO DE FORNECEDORES");
    f->show();
    auto* codigo = f->findChild<QLineEdit*>("TxtCodFor");
    codigo->setText("3");
    registerstest::sai(codigo);
    EXPECT_EQ(f->findChild<QLineEdit*>("TxtForIE")->text(), "ISENTO");
    f->findChild<QLineEdit*>("TxtObs")->setText("NOVA");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "Atenção", "Deseja salvar as alteraçãoes feitas ?.", Button::Yes, Button::No);
    registerstest::clica(f.get(), "btnsalvar");
    roteiro.verifyDone();
    EXPECT_EQ(diferencas(antes, linha("FORNECEDORES", "FORCOD = ?", {3})),
              QStringList {"FOROBS: \"ANTIGA\" -> \"NOVA\""});
}

// A product written with a regime and a CST the form does not show: renamed
// and saved, only its name is different.
TEST_F(DiaUm, ProdutoMantemRegimeECstQueOFormularioNaoMostra)
{
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_PRECOVENDA, PROD_STATUS, "
                 "PROD_ESTOQUE, PROD_UNIDADE, PROD_FORNECEDORES, PROD_UTIL_NOTA, PROD_SERVICO, PROD_OUTRO, "
                 "PROD_DTCAD, PROD_REGIME, prodcst, PROD_CFOP, PROD_NCM) VALUES ('10', 'MARTELO', 10, 13, 'C', 1, "
                 "'UN', 'FORNECEDOR X', 'S', 'N', 'N', '2024-03-05', 'Simples Nacional', '500', '5102', '82052000')");
    // The earlier form wrote the margin of the cost and the price.
    cx().executa("UPDATE PRODUTOS SET PROD_MARGEM = 30");
    const auto antes = linha("PRODUTOS", "PROD_CODIGO = ?", {"10"});
    registerstest::concedeDireitos("FrmProdutos", {"btnNovo", "btnSalvar", "btnExcluir", "btnrelprod", "cmdForn"});
    std::unique_ptr<products::FrmProdutos> f =
        registerstest::abrePeloPortao<products::FrmProdutos>("FrmProdutos", "CADASTROS DE PRODUTOS");
    f->show();
    auto* codigo = f->findChild<QLineEdit*>("TXTCODPRO");
    codigo->setText("10");
    QTest::keyClick(codigo, Qt::Key_Return);
    ASSERT_EQ(f->findChild<QLineEdit*>("TXTDSCPRO")->text(), "MARTELO");
    f->findChild<QLineEdit*>("TXTDSCPRO")->setText("MARTELO DE UNHA");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "Atenção", "Deseja salvar as alterações?", Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "CFOP invalido, verifique", Button::Ok);
    roteiro.expect(Icon::None, "KORVANTO", "Produto alterado com sucesso.", Button::Ok);
    registerstest::clica(f.get(), "btnSalvar");
    roteiro.verifyDone();
    EXPECT_EQ(diferencas(antes, linha("PRODUTOS", "PROD_CODIGO = ?", {"10"})),
              QStringList {"PROD_NOME: \"MARTELO\" -> \"MARTELO DE UNHA\""});
}

// ---------------------------------------------------------------- the key rebuild

// "Recriar Chaves/Índices" drops the shop's own indexes with the others; its
// report names each one with its columns, so it can be made again.
TEST_F(DiaUm, RecriarChavesNomeiaOIndiceRemovido)
{
    core::UNIDADE_CONEXAO() = "C:";
    platform::Instalacao::setValor(schema::chaves::UsuarioAdmin, testsupport::servidorDeTeste().usuario);
    core::Conexao& admin = testsupport::BancoDeTeste::instancia().admin();
    admin.executa("DROP INDEX IF EXISTS idx_loja_nome_cidade ON CLIENTES");
    admin.executa("CREATE INDEX idx_loja_nome_cidade ON CLIENTES (CLINOM, CLICID)");
    std::unique_ptr<QDialog> janela(
        core::criaFormulario("FrmIntegridade", "Verificação de Integridade dos Dados"));
    ASSERT_NE(janela, nullptr);
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "KORVANTO",
                   "Atenção esse processo pode levar vários minutos para ser concluído, deseja realmente prosseguir ?",
                   Button::Yes, Button::Yes);
    roteiro.expect(Icon::Information, "KORVANTO", "Chaves e Índices recriados com sucesso !", Button::Ok);
    QTest::mouseClick(janela->findChild<QPushButton*>("cmdRecriaChaveIndice"), Qt::LeftButton);
    roteiro.verifyDone();
    QStringList relatorio;
    auto* lista = janela->findChild<QListWidget*>("lstRelatorio");
    for (int i = 0; i < lista->count(); ++i)
        relatorio << lista->item(i)->text();
    EXPECT_TRUE(relatorio.contains("Índice removido: CLIENTES.idx_loja_nome_cidade (CLINOM, CLICID)"))
        << relatorio.join('\n').toStdString();
    EXPECT_TRUE(admin.consulta("SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                               "TABLE_NAME = 'CLIENTES' AND INDEX_NAME = 'idx_loja_nome_cidade'")
                    .eof())
        << "the index is gone, as the report says";
    core::CONEXAO_GERAL().fecha();
}

// ---------------------------------------------------------------- a deadlock that outlasted its retries

// The data core runs a statement or a transaction the server ended for a
// deadlock or a lock wait again a few times; one that still fails reaches the
// window's event as the server's error. Nothing of it stayed, so the operator
// is told and the program goes on; any other refusal still ends the event.
TEST_F(DiaUm, ImpasseQueSobraDasTentativasEDitoEOProgramaSegue)
{
    const struct {
        const char* numero;
        const char* estado;
        const char* texto;   // what the operator is told; none: the error goes on
    } casos[] = {
        {"1213", "40001", "O banco de dados recusou a operação, que não foi concluída (erro 1213)."},
        {"1205", "HY000", "O banco de dados recusou a operação, que não foi concluída (erro 1205)."},
        {"1064", "42000", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        QDialog janela;
        auto* botao = new QPushButton(QStringLiteral("Salvar"), &janela);
        int vezes = 0;
        QObject::connect(botao, &QPushButton::clicked, &janela, [&] {
            ++vezes;
            throw core::ErroBanco(QStringLiteral("Deadlock found when trying to get lock"), QString::fromLatin1(c.numero),
                                  QString::fromLatin1(c.estado));
        });
        janela.show();
        if (!c.texto) {
            ScriptedInteraction nada;
            EXPECT_THROW(QTest::mouseClick(botao, Qt::LeftButton), core::ErroBanco);
            continue;
        }
        // Told each time, and the window still answers the next press.
        for (int vez = 1; vez <= 2; ++vez) {
            ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, platform::programTitle(), QString::fromUtf8(c.texto), Button::Ok);
            EXPECT_NO_THROW(QTest::mouseClick(botao, Qt::LeftButton));
            roteiro.verifyDone();
            EXPECT_EQ(vezes, vez);
        }
    }
}

} // namespace
