/*
 * Tests the advanced search on three levels: the definition that turns a table, its columns and
 * fixed filters into a statement, the searches run on the test server, and the dialog driven by
 * key events. A ready search fills one module-wide definition and opens a modal dialog, so the
 * tests inspect both from a handler registered with expectModal before the search is called.
 * Customers are written by a helper that empties the table first. The last part compares the rows
 * found by the plain statement with those of the search as it really runs, and asks the server
 * which index it read.
 */
#include "core/conexao.h"
#include "widgets/frmpesquisaavancada.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "core/inserevarios.h"
#include "core/insertupdate.h"
#include "core/pesquisa.h"
#include "widgets/pesquisasprontas.h"
#include "widgets/twips.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

struct Cliente {
    int cod;
    QString nome;
    QString cpf = {};
    QString status = QStringLiteral("A");
    QString inativo = QStringLiteral("N");
};

// Leaves the table holding exactly the customers given, written in a single INSERT.
void clientes(const QList<Cliente>& lista)
{
    // emptied anew rather than deleted: rows deleted and written again with
    // the same codes and names leave entries of the generated columns' indexes
    // that the server purges in the background, and on a loaded server a
    // search through such an index has come back empty
    cx().executa("TRUNCATE TABLE CLIENTES");
    // Without rows the statement would end at VALUES, which is not valid SQL; the table is already
    // empty at this point.
    if (lista.isEmpty())
        return;
    QString sql = "INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLICPF, CLISTATUS, CLIINAT) VALUES ";
    QVariantList v;
    for (int i = 0; i < lista.size(); ++i) {
        // Markers and values grow together, six for each customer; a column added to the list
        // above needs one more of each.
        sql += i ? ",(?,?,?,?,?,?)" : "(?,?,?,?,?,?)";
        const Cliente& c = lista[i];
        // The name is bound twice, for CLINOM and for CLIRAZ.
        v << c.cod << c.nome << c.nome << c.cpf << c.status << c.inativo;
    }
    cx().executa(sql, v);
}

// The customer search as PesquisaCliente declares it, without a dialog.
core::DefinicaoPesquisa definicaoDeClientes(bool soAtivos)
{
    core::DefinicaoPesquisa d;
    d.tabela = "CLIENTES";
    d.chave = "CLICOD";
    // The third argument tells whether the column is searched by part of its text. With false, as
    // for the code, only an exact match counts.
    d.adicionaColuna("CLICOD", "Codigo", false, "CLIENTES", 1000);
    d.adicionaColuna("CLINOM", "Cliente", true, "CLIENTES", 4000);
    d.adicionaColuna("CLICPF", "CPF", true, "CLIENTES", 2000);
    // Excluded customers are filtered out in both forms; inactive ones only when soAtivos is asked
    // for.
    d.adicionaFiltro("CLISTATUS <> 'I'");
    if (soAtivos)
        d.adicionaFiltro("CLIINAT <> 'S'");
    return d;
}

// Searches as Enter does, without the typing limit, and returns the first column, which is the
// code in the definition used here. The codes are sorted as text, so 120 comes before 2 and the
// expected lists must follow that order.
QStringList codigosAchados(const core::DefinicaoPesquisa& d, const QString& titulo, const QString& texto,
                           bool dinamica)
{
    core::Registros rs;
    EXPECT_TRUE(core::ExecutaPesquisaDefinida(d, rs, titulo, texto, dinamica, true));
    QStringList codigos;
    for (; !rs.eof(); rs.proximo())
        codigos << rs.texto(0);
    codigos.sort();
    return codigos;
}

struct PesquisaTest : testing::Test {
    PesquisaTest()
    {
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        core::reiniciaGlobais();
        // The definition is shared by the whole program: columns or filters left by a test that
        // stopped midway would otherwise be joined by those of the next one.
        core::DEFINICAO_PESQUISA() = core::DefinicaoPesquisa();
    }
};

// Shows the dialog, active, so that keys reach the focused control.
void mostra(QDialog* d)
{
    d->show();
    QApplication::setActiveWindow(d);
    // Key events go to the focused control only in an active window. A timeout here is recorded as
    // a failure but returns from this helper only, so the handler that called it goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
}

// Finds a control by object name and type. If there is none, the failure is recorded with the name
// and null is returned, since EXPECT does not stop the test.
template <class T>
T* filho(QDialog* d, const char* nome)
{
    T* w = d->findChild<T*>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// The column chooser has the focus, or its list is dropped open from it.
bool noEscolhedorDeColuna(QDialog* d)
{
    auto* c = d->findChild<QComboBox*>("cmbCampos");
    return c->hasFocus() || c->view()->isVisible();
}

// Gives the colour as the same kind of number CorRGB makes, so the two can be compared directly.
int corDoTexto(const QLabel* l) { return core::NumeroDaCor(l->palette().color(QPalette::WindowText)); }

} // namespace

// --- the search definition, without widgets ---------------------------------

TEST_F(PesquisaTest, ExemploDoClienteDaOTextoEOParametro)
{
    testsupport::ScriptedInteraction roteiro;
    // The handler runs while the dialog is open, when the shared definition is filled; after
    // PesquisaCliente returns it is already empty. Returning Rejected closes the dialog without a
    // choice, hence the empty key.
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "PESQUISA DE CLIENTES");
        // The statement is only built here, not run. The caption Cliente selects the expression
        // CLINOM, and with dynamic mode off the text gets a single % at its end.
        const core::Instrucao i = core::DEFINICAO_PESQUISA().instrucao("Cliente", "MERCADO", false);
        EXPECT_EQ(i.sql.toStdString(),
                  "Select CLICOD,CLINOM,CLIEND,CLITEL,CLITELTRAB,CLICPF,CLICNPJ From CLIENTES Where "
                  "REPLACE(REPLACE(REPLACE(REPLACE(CLINOM,'-',''),'(',''),')',''),'.','') LIKE ? ESCAPE '!' AND "
                  "CLISTATUS <> 'I' AND CLIINAT <> 'S' Order By CLINOM");
        EXPECT_EQ(i.valores, QVariantList {QStringLiteral("MERCADO%")});
        EXPECT_EQ(filho<QComboBox>(d, "cmbCampos")->currentText().toStdString(), "Cliente");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(core::PesquisaCliente(true), QString());
    EXPECT_TRUE(core::DEFINICAO_PESQUISA().colunas.isEmpty()) << "the declaration is emptied after the dialog";
    EXPECT_TRUE(core::DEFINICAO_PESQUISA().filtros.isEmpty());
}

// One column and one typed text, with the SQL fragment and the bound value they must give. texto
// is what the user types; valor is what is left after the mask is removed and the wildcards are
// escaped.
struct CasoCondicao {
    const char* nome;
    const char* tabela;
    const char* expressao;
    bool pesquisavel;
    const char16_t* texto;
    bool dinamica;
    const char* sql;
    const char16_t* valor;
};

class CondicaoDaPesquisa : public testing::TestWithParam<CasoCondicao> {};

// Calls condicao on a column made by hand, so the definition needs nothing but its table and no
// server takes part.
TEST_P(CondicaoDaPesquisa, MontaOTrechoComOTextoLigado)
{
    const CasoCondicao& c = GetParam();
    core::DefinicaoPesquisa d;
    d.tabela = c.tabela;
    const core::ColunaPesquisa col {c.expressao, "X", c.pesquisavel, c.tabela, 1000};
    const core::Trecho t = d.condicao(col, QString::fromUtf16(c.texto), c.dinamica);
    EXPECT_EQ(t.sql.toStdString(), c.sql);
    // Checked with ASSERT because the next line indexes the list, which must not be empty.
    ASSERT_EQ(t.valores.size(), 1);
    EXPECT_EQ(t.valores[0].toString(), QString::fromUtf16(c.valor));
}

// Searchable columns use LIKE, the others an equals sign. The marks - ( ) and . are removed from
// column and typed text alike, so AV. SAO-JOAO (12) is bound as AV SAOJOAO 12%; only PROD_NOME
// goes without the REPLACE chain. With ! as the escape, 50%_A\! becomes 50!%!_A\!!%, where just
// the last % is a wildcard and the backslash needs nothing. The case names become test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, CondicaoDaPesquisa,
    testing::Values(
        CasoCondicao {"mascara_sai_do_digitado", "CLIENTES", "CLIEND", true, u"AV. SAO-JOAO (12)", false,
                      "REPLACE(REPLACE(REPLACE(REPLACE(CLIEND,'-',''),'(',''),')',''),'.','') LIKE ? ESCAPE '!'",
                      u"AV SAOJOAO 12%"},
        CasoCondicao {"codigo_sem_mascara", "CLIENTES", "CLICPF", false, u"123.456.789-01", false,
                      "REPLACE(REPLACE(REPLACE(REPLACE(CLICPF,'-',''),'(',''),')',''),'.','') = ?", u"12345678901"},
        CasoCondicao {"codigo_igual", "CLIENTES", "CLICOD", false, u"12", false,
                      "REPLACE(REPLACE(REPLACE(REPLACE(CLICOD,'-',''),'(',''),')',''),'.','') = ?", u"12"},
        CasoCondicao {"nome_de_produto_sem_replace", "PRODUTOS", "PROD_NOME", true, u"PARAF", false,
                      "PROD_NOME LIKE ? ESCAPE '!'", u"PARAF%"},
        CasoCondicao {"outra_coluna_de_produto", "PRODUTOS", "PROD_UNIDADE", true, u"UN", false,
                      "REPLACE(REPLACE(REPLACE(REPLACE(PROD_UNIDADE,'-',''),'(',''),')',''),'.','') LIKE ? ESCAPE '!'", u"UN%"},
        CasoCondicao {"dinamica_contem", "CLIENTES", "CLINOM", true, u"ERC", true,
                      "REPLACE(REPLACE(REPLACE(REPLACE(CLINOM,'-',''),'(',''),')',''),'.','') LIKE ? ESCAPE '!'", u"%ERC%"},
        CasoCondicao {"curingas_e_escape_literais", "CLIENTES", "CLINOM", true, u"50%_A\\!", false,
                      "REPLACE(REPLACE(REPLACE(REPLACE(CLINOM,'-',''),'(',''),')',''),'.','') LIKE ? ESCAPE '!'",
                      u"50!%!_A\\!!%"},
        CasoCondicao {"aspas_sao_dado", "CLIENTES", "CLINOM", true, u"D'AVILA", false,
                      "REPLACE(REPLACE(REPLACE(REPLACE(CLINOM,'-',''),'(',''),')',''),'.','') LIKE ? ESCAPE '!'",
                      u"D'AVILA%"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(DefinicaoPesquisa, TitulosECamposIgnoramCaixaEVaziosQuandoFaltam)
{
    core::DefinicaoPesquisa d = definicaoDeClientes(false);
    // The position is returned as text and counted from 1, so the second column gives 2; an
    // unknown caption gives an empty text.
    EXPECT_EQ(d.indicePorTitulo("cliente").toStdString(), "2");
    EXPECT_EQ(d.indicePorTitulo("Nada").toStdString(), "");
    EXPECT_EQ(d.campoPorTitulo("CPF").toStdString(), "CLICPF");
    EXPECT_EQ(d.campoPorTitulo("Nada").toStdString(), "");
    EXPECT_EQ(d.tituloPorCampo("clinom").toStdString(), "Cliente");
    EXPECT_EQ(d.tituloPorCampo("CLIEND").toStdString(), "");
    // An unknown caption yields no statement at all, rather than one without the typed condition
    // that would list the whole table.
    EXPECT_TRUE(d.instrucao("Nada", "X", false).vazia());
}

// The key is found in two steps: the column whose expression is chave gives the caption, and the
// header with that caption gives the cell. CLICOD leads to Codigo, that to the third header,
// CODIGO, and so to 7, whatever the order of the headers.
TEST(DefinicaoPesquisa, ChaveVemDaColunaDoTituloDaChave)
{
    core::DefinicaoPesquisa d = definicaoDeClientes(false);
    const QStringList cabecalhos {"CPF", "Cliente", "CODIGO"};   // caption compared ignoring case
    EXPECT_EQ(d.chaveDaLinha(cabecalhos, {"111", "ANA", "7"}).toStdString(), "7");
    d.chave = "CLIEND";   // a key whose caption is not among the headers
    EXPECT_EQ(d.chaveDaLinha(cabecalhos, {"111", "ANA", "7"}).toStdString(), "");
}

// The type begins with the digit that matters, 0 for entry and 1 for exit, and may be empty; uf1
// and uf2 are compared with each other.
struct CasoCfop {
    const char* tipo;
    const char* uf1;
    const char* uf2;
    const char* condicao;
};

// Equal states give the first digits 1 for entry and 5 for exit, different states 2 and 6; with no
// type both digits of the pair are accepted. Another type, such as 2, or a missing state gives an
// empty condition, which means no restriction.
TEST(PesquisaCfop, CondicaoPeloTipoEPelosEstados)
{
    const CasoCfop casos[] = {
        {"", "SP", "SP", "LEFT(CFOP,1) IN ('1','5')"}, {"", "SP", "RJ", "LEFT(CFOP,1) IN ('2','6')"},
        {"1 - SAIDA", "SP", "SP", "LEFT(CFOP,1) IN ('5')"}, {"1 - SAIDA", "SP", "RJ", "LEFT(CFOP,1) IN ('6')"},
        {"0 - ENTRADA", "SP", "SP", "LEFT(CFOP,1) IN ('1')"}, {"0 - ENTRADA", "SP", "RJ", "LEFT(CFOP,1) IN ('2')"},
        {"2", "SP", "RJ", ""}, {"1", "", "RJ", ""}, {"", "SP", "", ""},
    };
    for (const CasoCfop& c : casos)
        EXPECT_EQ(core::CondicaoCfop(c.tipo, c.uf1, c.uf2).toStdString(), c.condicao)
            << c.tipo << " " << c.uf1 << " " << c.uf2;
}

// --- on the database ----------------------------------------------------------

TEST_F(PesquisaTest, CuringasAspasEBarraNoTextoAchamSoOLiteral)
{
    // The customers come in pairs: one holds the mark itself, the other would be found as well if
    // the mark worked as a wildcard or were dropped. 50% as a pattern would also bring 50X OFF,
    // and D'AVILA without its quote would bring DAVILA.
    clientes({{1, "50% OFF"}, {2, "50X OFF"}, {3, "A_B"}, {4, "AXB"}, {5, "BAR\\"}, {6, "BARX"},
              {7, "D'AVILA"}, {8, "DAVILA"}});
    const core::DefinicaoPesquisa d = definicaoDeClientes(false);
    EXPECT_EQ(codigosAchados(d, "Cliente", "50%", true), QStringList {"1"});
    EXPECT_EQ(codigosAchados(d, "Cliente", "A_B", false), QStringList {"3"});
    EXPECT_EQ(codigosAchados(d, "Cliente", "BAR\\", false), QStringList {"5"});
    EXPECT_EQ(codigosAchados(d, "Cliente", "D'AVILA", false), QStringList {"7"});
}

// Typing 12 as a code must not bring 120. The CPF is compared without dots and dash, so 123456
// matches the start of 12345678909, while 567 lies in the middle and is found only in dynamic
// mode.
TEST_F(PesquisaTest, CodigoSoExatoECpfMascaradoPorDigitos)
{
    clientes({{12, "DOZE", "123.456.789-09"}, {120, "CENTO E VINTE", "987.654.321-00"}});
    const core::DefinicaoPesquisa d = definicaoDeClientes(false);
    EXPECT_EQ(codigosAchados(d, "Codigo", "12", false), QStringList {"12"});
    EXPECT_EQ(codigosAchados(d, "CPF", "123456", false), QStringList {"12"});
    EXPECT_EQ(codigosAchados(d, "CPF", "567", false), QStringList {});
    EXPECT_EQ(codigosAchados(d, "CPF", "567", true), QStringList {"12"});
}

TEST_F(PesquisaTest, ClientesExcluidosNuncaEInativosSoSemOFiltro)
{
    clientes({{1, "ATIVO"}, {2, "INATIVO", {}, "A", "S"}, {3, "EXCLUIDO", {}, "I"}});
    // With nothing typed the pattern is a lone %, which matches every name here, so only the fixed
    // filters decide who appears.
    EXPECT_EQ(codigosAchados(definicaoDeClientes(true), "Cliente", "", false), QStringList {"1"});
    EXPECT_EQ(codigosAchados(definicaoDeClientes(false), "Cliente", "", false), (QStringList {"1", "2"}));
}

// The last argument tells typing from Enter. With 305 names that match, a search while typing
// reads 300 rows and stops, and the one made with Enter reads them all.
TEST_F(PesquisaTest, EnquantoDigitaParaNoLimite)
{
    QList<Cliente> muitos;
    for (int i = 1; i <= 305; ++i)
        muitos.append({i, QStringLiteral("MERCADO %1").arg(i)});
    clientes(muitos);
    core::Registros rs;
    core::ExecutaPesquisaDefinida(definicaoDeClientes(false), rs, "Cliente", "MERC", false, false);
    EXPECT_EQ(core::REGISTROS_AFETADOS(), 300);
    core::ExecutaPesquisaDefinida(definicaoDeClientes(false), rs, "Cliente", "MERC", false, true);
    EXPECT_EQ(core::REGISTROS_AFETADOS(), 305);
}

// Every ready search runs on the declared schema with its caption, start column and headers.
TEST_F(PesquisaTest, CadaPesquisaProntaRodaNoEsquema)
{
    // One ready search, the window title and start column it must show, and the form it opens.
    // abre takes no arguments, so searches that need some are wrapped in lambdas; only clisit
    // expects FrmPesquisaAvancada2.
    struct Caso {
        const char* nome;
        std::function<QString()> abre;
        const char16_t* titulo;
        const char16_t* inicio;
        const char* form;
    };
    const Caso casos[] = {
        {"forma", core::PesquisaFormaPagamento, u"PESQUISA FORMA DE PAGAMENTO", u"Descrição", "FrmPesquisaAvancada"},
        {"operador", core::PesquisaOperador, u"PESQUISA DE OPERADOR", u"Funcionario", "FrmPesquisaAvancada"},
        {"receber", core::PesquisaDescricaoReceber, u"PESQUISA DE DESCRICAO", u"DESCRIÇÃO", "FrmPesquisaAvancada"},
        {"pagar", core::PesquisaDescricaoPagar, u"PESQUISA DE DESCRICAO", u"DESCRIÇÃO", "FrmPesquisaAvancada"},
        {"centro", core::PesquisaCentroCusto, u"PESQUISA DE CENTRO DE CUSTO", u"DESCRICAO", "FrmPesquisaAvancada"},
        {"forrazao", core::PesquisaFornecedorRazao, u"PESQUISA DE FORNECEDORES", u"RAZÃO", "FrmPesquisaAvancada"},
        {"forfan", core::PesquisaFornecedorFantasia, u"PESQUISA DE FORNECEDORES", u"FANTASIA", "FrmPesquisaAvancada"},
        {"for", core::PesquisaFornecedor, u"PESQUISA DE FORNECEDORES", u"RAZÃO", "FrmPesquisaAvancada"},
        {"prodativo", core::PesquisaProdutoAtivo, u"PESQUISA DE PRODUTOS", u"DESCRIÇÃO", "FrmPesquisaAvancada"},
        {"prodnota", core::PesquisaProdutoNota, u"PESQUISA DE PRODUTOS", u"DESCRIÇÃO", "FrmPesquisaAvancada"},
        {"agenda", core::PesquisaAgenda, u"PESQUISA NA AGENDA", u"Nome", "FrmPesquisaAvancada"},
        {"transp", core::PesquisaTransportadora, u"PESQUISA DE TRANSPORTADORA", u"Transportadora",
         "FrmPesquisaAvancada"},
        {"cfop", [] { return core::PesquisaCfop("1", "SP", "RJ"); }, u"PESQUISA DE CFOP/NATUREZA DE OPERAÇÃO",
         u"CFOP", "FrmPesquisaAvancada"},
        {"cliraz", [] { return core::PesquisaClienteRazao(true); }, u"PESQUISA DE CLIENTES", u"Cliente",
         "FrmPesquisaAvancada"},
        {"cli", [] { return core::PesquisaCliente(false); }, u"PESQUISA DE CLIENTES", u"Cliente",
         "FrmPesquisaAvancada"},
        {"clifan", [] { return core::PesquisaClienteFantasia(true); }, u"PESQUISA DE CLIENTES", u"Fantasia",
         "FrmPesquisaAvancada"},
        {"clisit", [] { return core::PesquisaClienteSituacao(true); }, u"PESQUISA DE CLIENTES", u"Cliente",
         "FrmPesquisaAvancada2"},
        {"func", core::PesquisaFuncionario, u"PESQUISA DE FUNCIONARIO", u"Funcionario", "FrmPesquisaAvancada"},
        {"empresa", core::PesquisaEmpresa, u"PESQUISA DE EMPRESAS", u"Empresas", "FrmPesquisaAvancada"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal(c.form, [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf16(c.titulo));
            EXPECT_EQ(filho<QComboBox>(d, "cmbCampos")->currentText(), QString::fromUtf16(c.inicio));
            // Runs the search as Enter would, so the server gets the real statement and refuses a
            // column or table the schema does not have. The cast relies on both form names being
            // FrmPesquisaAvancada objects.
            static_cast<core::FrmPesquisaAvancada*>(d)->ExecutaPesquisaAvancada(true);
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(c.abre(), QString());
    }
}

// What each ready search hands the dialog: table, key, columns (caption = expression
// (width), key column first and matched exactly), fixed conditions, start column,
// grid width (0: the dialog's designed size) and font.
TEST_F(PesquisaTest, CadaPesquisaProntaDefineSuasColunasEFiltros)
{
    // Pads the code with blanks on the left to three places, so 7 becomes two blanks and a 7, and
    // then joins description, type, branch and account. In MySQL concat gives Null as soon as one
    // part is Null.
    const QString pagamento = "concat(concat(left('   ', 3 - length(FPG_COD)),FPG_COD),concat(concat(concat(' - ',"
                              "FPG_DSC),concat(' - ',FPG_TIPO)),concat(concat(' - Agência:',FPG_AGE),concat(' /  "
                              "Conta:',FPG_CON))))";
    // The first condition that holds decides, so a customer both inactive and blocked is shown as
    // INATIVO.
    const QString situacao = "if(CLISTATUS = 'I','EXCLUIDO',if(CLIINAT = 'S','INATIVO',if(CLIBLQD = 'S','BLOQUEADO',"
                             "'ATIVO')))";
    // This text and cliente begin with a semicolon because they are appended to the key and name
    // columns of each search, which differ.
    const QString fornecedor = "; CNPJ=FORCNPJ(2000); IE=FORIE(2000)";
    const QString produto = "CÓDIGO=PROD_CODIGO(2000)*; DESCRIÇÃO=PROD_NOME(4000); UNIDADE=PROD_UNIDADE(500); "
                            "$VENDA=PROD_PRECOVENDA(800); FORNECEDOR=PROD_FORNECEDORES(1500)";
    const QString cliente = "; Endereço=CLIEND(3500); Telef.=CLITEL(2000); Cel.=CLITELTRAB(2000); CPF=CLICPF(2000); "
                            "CNPJ=CLICNPJ(2000)";
    // Holds the expected definition flattened into text, so that a difference is printed in full.
    // A star marks a column matched exactly. A grade of 0 also tells the test to expect the second
    // form and to skip the width.
    struct Caso {
        const char* nome;
        std::function<QString()> abre;
        QString tabela, chave, colunas, filtros, inicio;
        int grade;
        QString fonte;
    };
    // The CFOP searches are the exception among the keys: their first column has no star, so it is
    // searched by its beginning. A missing state leaves them without a filter. For func the start
    // column is given as FUNCIONARIO although the caption is Funcionario; the dialog still selects
    // it, since captions are compared ignoring case.
    const Caso casos[] = {
        {"forma", core::PesquisaFormaPagamento, "FORMAS_PGT", "FPG_COD",
         "Codigo=FPG_COD(1000)*; Descrição=" + pagamento + "(10000)", "", "Descrição", 11000, "Arial 12"},
        {"operador", core::PesquisaOperador, "SENHA_ABERTURA", "SHCOD", "Codigo=SHCOD(1000)*; Funcionario=SHNOM(4000)",
         "", "Funcionario", 11000, "Arial 12"},
        {"receber", core::PesquisaDescricaoReceber, "CAD_DESC", "DSC_COD",
         "CÓDIGO=DSC_COD(1000)*; DESCRIÇÃO=DSC_DSC(4000)", "DSC_TIPO <> 'CONT. PAGAR'", "DESCRIÇÃO", 11000, "Arial 12"},
        {"pagar", core::PesquisaDescricaoPagar, "CAD_DESC", "DSC_COD", "CÓDIGO=DSC_COD(1000)*; DESCRIÇÃO=DSC_DSC(4000)",
         "DSC_TIPO <> 'CONT. RECEBER'", "DESCRIÇÃO", 11000, "Arial 12"},
        {"centro", core::PesquisaCentroCusto, "CENTRO_CUSTO", "CCUSTO_COD",
         "CÓDIGO=CCUSTO_COD(2000)*; DESCRICAO=CCUSTO_DSC(8000)", "CCUSTO_STATUS = 'S'", "DESCRICAO", 10000, "Arial 10"},
        {"forrazao", core::PesquisaFornecedorRazao, "FORNECEDORES", "FORCOD",
         "CÓDIGO=FORCOD(2000)*; RAZÃO=FORNOM(4000)" + fornecedor, "", "RAZÃO", 10000, "Arial 10"},
        {"forfan", core::PesquisaFornecedorFantasia, "FORNECEDORES", "FORCOD",
         "CÓDIGO=FORCOD(2000)*; FANTASIA=FORFAN(4000)" + fornecedor, "", "FANTASIA", 10000, "Arial 10"},
        {"for", core::PesquisaFornecedor, "FORNECEDORES", "FORCOD",
         "CÓDIGO=FORCOD(2000)*; RAZÃO=FORNOM(4000); FANTASIA=FORFAN(4000)" + fornecedor, "", "RAZÃO", 10000,
         "Arial 10"},
        {"prodativo", core::PesquisaProdutoAtivo, "PRODUTOS", "PROD_CODIGO", produto, "PROD_STATUS <> 'E'",
         "DESCRIÇÃO", 10000, "Arial 10"},
        {"prodnota", core::PesquisaProdutoNota, "PRODUTOS", "PROD_CODIGO", produto,
         "PROD_STATUS = 'C' AND PROD_UTIL_NOTA = 'S'", "DESCRIÇÃO", 10000, "Arial 10"},
        {"agenda", core::PesquisaAgenda, "TEL_AGENDA", "CODCO",
         "Código=CODCO(1000)*; Nome=NOMECO(3000); Telefone=TELCO(2000); Fax=FAXCO(2000); Celular=CELCO(2000); "
         "Cidade=CIDADE(3000); Endereço=ENDERECO(3000)", "", "Nome", 9000, "Arial 10"},
        {"transp", core::PesquisaTransportadora, "TRANSPORTADORA", "TRANS_COD",
         "Código=TRANS_COD(1200)*; Transportadora=TRANS_RAZAO(4000); (CNPJ-CPF)=TRANS_NUMDOC(2000); IE=TRANS_IE(2000); "
         "Cidade=TRANS_CID(3500); Endereço=TRANS_END(2000); Tel.=TRANS_TEL(2000)", "", "Transportadora", 11000,
         "Arial 12"},
        {"cfop_saida_outro_estado", [] { return core::PesquisaCfop("1", "SP", "RJ"); }, "CFOP", "CFOP",
         "CFOP=CFOP(1200); DESC.=DESCRICAO(11000)", "LEFT(CFOP,1) IN ('6')", "CFOP", 9000, "tahoma 10"},
        {"cfop_sem_estado", [] { return core::PesquisaCfop("1", "", "RJ"); }, "CFOP", "CFOP",
         "CFOP=CFOP(1200); DESC.=DESCRICAO(11000)", "", "CFOP", 9000, "tahoma 10"},
        {"cliraz_ativos", [] { return core::PesquisaClienteRazao(true); }, "CLIENTES", "CLICOD",
         "Codigo=CLICOD(1000)*; Cliente=CLIRAZ(4000)" + cliente, "CLISTATUS <> 'I' AND CLIINAT <> 'S'", "Cliente",
         11000, "Arial 12"},
        {"cli_todos", [] { return core::PesquisaCliente(false); }, "CLIENTES", "CLICOD",
         "Codigo=CLICOD(1000)*; Cliente=CLINOM(4000)" + cliente, "CLISTATUS <> 'I'", "Cliente", 11000, "Arial 12"},
        {"clifan", [] { return core::PesquisaClienteFantasia(false); }, "CLIENTES", "CLICOD",
         "Codigo=CLICOD(1000)*; Fantasia=CLINOM(4000); Razão=CLIRAZ(4000)" + cliente, "CLISTATUS <> 'I'", "Fantasia",
         11000, "Arial 12"},
        {"clisit_ativos", [] { return core::PesquisaClienteSituacao(true); }, "CLIENTES", "CLICOD",
         "Codigo=CLICOD(800)*; Status=" + situacao + "(1150); Cliente=CLINOM(4000); Endereço=CLIEND(3500); "
         "Telef.=CLITEL(2000); Cel.=CLITELTRAB(2000); CNPJ=CLICNPJ(2000); CPF=CLICPF(2000)",
         "CLISTATUS <> 'I' AND CLIINAT <> 'S'", "Cliente", 0, "Arial 8"},
        {"func", core::PesquisaFuncionario, "FUNCIONARIOS", "FUCOD",
         "Código=FUCOD(4000)*; Funcionario=FUNOM(4000); CPF=FUCIC(2000); RG=FURG(2000); Cidade=FUCID(3500); "
         "Endereço=FUEND(2000); Tel.=FUTEL(2000); Cel.=FUCEL(2000)", "", "FUNCIONARIO", 11000, "Arial 12"},
        {"empresa", core::PesquisaEmpresa, "EMPRESAS", "EMP_COD",
         "Código=EMP_COD(4000)*; Empresas=EMP_NOM(4000); CNPJ=EMP_CNPJ(2000); IE=EMP_IE(2000); Cidade=EMP_CID(3500); "
         "Endereço=EMP_END(2000); Tel.=EMP_TEL1(2000); Cel.=EMP_TEL2(2000); Fax.=EMP_FAX(2000)", "", "Empresas", 11000,
         "Arial 12"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal(c.grade ? "FrmPesquisaAvancada" : "FrmPesquisaAvancada2", [&](QDialog* d) {
            const core::DefinicaoPesquisa& p = core::DEFINICAO_PESQUISA();
            QStringList colunas;
            // Writes each column as caption=expression(width), plus the star when it is not
            // searchable, for example Codigo=CLICOD(1000)*.
            for (const core::ColunaPesquisa& k : p.colunas)
                colunas << k.titulo + "=" + k.expressao + "(" + QString::number(k.largura) + ")"
                               + (k.pesquisavel ? "" : "*");
            EXPECT_EQ(p.tabela.toStdString(), c.tabela.toStdString());
            EXPECT_EQ(p.chave.toStdString(), c.chave.toStdString());
            EXPECT_EQ(colunas.join("; ").toStdString(), c.colunas.toStdString());
            EXPECT_EQ(p.filtros.join(" AND ").toStdString(), c.filtros.toStdString());
            EXPECT_EQ(p.tituloInicial.toStdString(), c.inicio.toStdString());
            EXPECT_EQ((p.fonte + " " + QString::number(p.tamanhoFonte)).toStdString(), c.fonte.toStdString());
            if (c.grade) {
                // The dialog is 500 twips wider than its grid: a grid of 11000 needs 11500, turned
                // into pixels for this dialog.
                EXPECT_EQ(d->width(), core::TwipsParaPixels(c.grade + 500, d));
            }
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(c.abre(), QString());
    }
}

TEST_F(PesquisaTest, ProdutoMostraPrecoComDuasCasasESoDepoisDaPesquisaDeProduto)
{
    cx().executa("DELETE FROM PRODUTOS");
    // P1 is active, P2 has status E and P3 is marked for use in notes. All three names begin with
    // P, so the filters alone decide: the search of active products shows P1 and P3, the one for
    // notes only P3.
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_STATUS, PROD_UTIL_NOTA) "
                 "VALUES ('P1','PARAFUSO','12.5','A','N'),('P2','PORCA','3','E','N'),('P3','PREGO','1','C','S')");
    // A CPF that looks like a price: if the money format of the product searches stayed behind,
    // the customer search would show it as 12,50.
    clientes({{1, "ANA", "12.5"}});
    // Types the text, searches as with Enter and returns each row of the grid as its cells joined
    // by bars.
    auto linhas = [](QDialog* d, const QString& texto) {
        auto* f = static_cast<core::FrmPesquisaAvancada*>(d);
        d->findChild<QLineEdit*>("TXTPESQ")->setText(texto);
        f->ExecutaPesquisaAvancada(true);
        core::Grade* g = d->findChild<core::Grade*>("GRID");
        QStringList l;
        // Row 0 is the heading and the last row is kept empty, so the rows found run from 1 to
        // Rows() - 2.
        for (int r = 1; r < g->Rows() - 1; ++r) {
            QStringList celulas;
            for (int c = 0; c < g->Cols(); ++c)
                celulas << g->TextMatrix(r, c);
            l << celulas.join("|");
        }
        return l;
    };
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmPesquisaAvancada", [&](QDialog* d) {
        // The price 12.5 is shown as 12,50. The empty cells are the unit and the supplier, which
        // the INSERT left out.
        EXPECT_EQ(linhas(d, "P"), (QStringList {"P1|PARAFUSO||12,50|", "P3|PREGO||1,00|"}));
        return int(QDialog::Rejected);
    });
    roteiro.expectModal("FrmPesquisaAvancada", [&](QDialog* d) {
        EXPECT_EQ(linhas(d, "P"), QStringList {"P3|PREGO||1,00|"});
        return int(QDialog::Rejected);
    });
    // The third dialog belongs to the customer search. Without its dot 12.5 becomes 125, which
    // begins with the typed 12, yet the cell shows the value as it was stored.
    roteiro.expectModal("FrmPesquisaAvancada", [&](QDialog* d) {
        d->findChild<QComboBox*>("cmbCampos")->setCurrentText("CPF");
        EXPECT_EQ(linhas(d, "12"), QStringList {"1|ANA||||12.5|"});
        return int(QDialog::Rejected);
    });
    // The three calls must follow the order in which the handlers were registered, because each
    // dialog is met by the next handler.
    core::PesquisaProdutoAtivo();
    core::PesquisaProdutoNota();
    // The list of money columns is already empty when the product searches have returned, before
    // the customer search opens.
    EXPECT_TRUE(core::COLUNAS_VALOR_PESQUISA().isEmpty());
    core::PesquisaCliente(false);
}

// --- the dialog, driven with keys ----------------------------------------------

struct DialogoTest : PesquisaTest {
    // A member, so that each test can register its handlers before calling abre, which returns
    // only when the dialog has closed.
    testsupport::ScriptedInteraction roteiro;
    DialogoTest()
    {
        QList<Cliente> lista {{7, "MERCADO CENTRAL"}, {8, "MERCADO NORTE"}, {9, "PADARIA"}};
        // The base constructor has already run, so the schema and the connection are there to be
        // written to.
        clientes(lista);
    }
    static QString abre()
    {
        // The key column is added second: a result taken from the first cell of the row would be a
        // name instead of a code.
        core::AdicionaColunaPesquisa("CLINOM", "Cliente", true, "CLIENTES", 4000);
        core::AdicionaColunaPesquisa("CLICOD", "Codigo", false, "CLIENTES", 1000);
        return core::AbrePesquisaAvancada("PESQUISA", "CLICOD", "CLIENTES", 8000, "Arial", 10, "Cliente");
    }
};

TEST_F(DialogoTest, DigitarEnterEEnterNaGradeDevolvemAChavePeloTitulo)
{
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        mostra(d);
        auto* txt = filho<QLineEdit>(d, "TXTPESQ");
        auto* grid = filho<core::Grade>(d, "GRID");
        EXPECT_EQ(QApplication::focusWidget(), txt);
        QTest::keyClicks(txt, "MERCADO");
        // Rows() counts the heading too: heading, two customers and the empty row make 4.
        EXPECT_EQ(grid->Rows(), 4) << "two rows shown while typing, and the empty last row";
        EXPECT_EQ(filho<QLabel>(d, "lblMsg")->text().toStdString(), "2 Registros Encontrado");
        QTest::keyClick(txt, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        // Entering the grid selects the first row, MERCADO CENTRAL. One more Down goes to MERCADO
        // NORTE, and Enter accepts it with code 8.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        return d->result();
    });
    EXPECT_EQ(abre().toStdString(), "8") << "the key comes from the column captioned Codigo, the second one";
}

// Esc works in two stages: from the grid it goes back to the text box with the dialog still open,
// and from the text box it closes the dialog with no key.
TEST_F(DialogoTest, EscNaGradeVoltaAoTextoEEscNoTextoSaiSemResultado)
{
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        mostra(d);
        auto* txt = filho<QLineEdit>(d, "TXTPESQ");
        auto* grid = filho<core::Grade>(d, "GRID");
        QTest::keyClicks(txt, "PAD");
        // With rows found, Enter moves the focus to the grid, which is where the first Esc has to
        // be pressed.
        QTest::keyClick(txt, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible()) << "Esc in the grid does not close";
        EXPECT_EQ(QApplication::focusWidget(), txt);
        QTest::keyClick(txt, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    EXPECT_EQ(abre(), QString());
}

TEST_F(DialogoTest, F2TrocaOModoSemPesquisarEF1VaiAoCampo)
{
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        mostra(d);
        auto* txt = filho<QLineEdit>(d, "TXTPESQ");
        auto* grid = filho<core::Grade>(d, "GRID");
        auto* lbl1 = filho<QLabel>(d, "lbl1");
        EXPECT_EQ(lbl1->text(), QStringLiteral("F2-Ativa Busca Dinâmica"));
        // In the starting mode a name has to begin with the text, so NORTE finds nothing and the
        // grid keeps just its heading and the empty row.
        QTest::keyClicks(txt, "NORTE");
        EXPECT_EQ(grid->Rows(), 2) << "starts with: nothing begins with NORTE";
        QTest::keyClick(txt, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), txt) << "Down with no rows stays in the box";
        QTest::keyClick(txt, Qt::Key_F2);
        EXPECT_EQ(lbl1->text(), QStringLiteral("F2-Desativa Busca Dinâmica"));
        EXPECT_EQ(corDoTexto(lbl1), core::CorRGB(255, 255, 0));
        EXPECT_EQ(grid->Rows(), 2) << "F2 does not search again";
        // The new mode takes effect with the next search: NORTE may now stand anywhere in the
        // name, and one row makes three with the heading and the empty one.
        QTest::keyClick(txt, Qt::Key_Return);
        EXPECT_EQ(grid->Rows(), 3);
        EXPECT_EQ(grid->TextMatrix(1, 0).toStdString(), "MERCADO NORTE");
        // Enter left the focus in the grid, so this shows that F2 works from there too and
        // switches the mode back; the label is yellow while the mode is on and white while it is
        // off.
        QTest::keyClick(grid, Qt::Key_F2);
        EXPECT_EQ(lbl1->text(), QStringLiteral("F2-Ativa Busca Dinâmica"));
        EXPECT_EQ(corDoTexto(lbl1), core::CorRGB(255, 255, 255));
        QTest::keyClick(grid, Qt::Key_F1);
        EXPECT_TRUE(noEscolhedorDeColuna(d)) << "F1 goes to the column chooser, its list dropped open";
        d->reject();
        return d->result();
    });
    abre();
}

// With exactly 300 matches a search while typing reaches its limit and leaves the grid empty.
// Enter has no limit and shows them all: 300 rows, the heading and the empty row make 302.
TEST_F(DialogoTest, TrezentosOuMaisSoAparecemComEnter)
{
    QList<Cliente> muitos;
    // The numbers are padded to three digits so that the order by name is also the order by code;
    // the first row is then code 1, the key expected at the end.
    for (int i = 1; i <= 300; ++i)
        muitos.append({i, QStringLiteral("MERCADO %1").arg(i, 3, 10, QLatin1Char('0'))});
    clientes(muitos);
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        mostra(d);
        auto* txt = filho<QLineEdit>(d, "TXTPESQ");
        auto* grid = filho<core::Grade>(d, "GRID");
        QTest::keyClicks(txt, "M");
        EXPECT_EQ(grid->Rows(), 2);
        QTest::keyClick(txt, Qt::Key_Return);
        EXPECT_EQ(grid->Rows(), 302);
        auto* msg = filho<QLabel>(d, "lblMsg");
        EXPECT_EQ(msg->text().toStdString(), "300 Registros Encontrado");
        auto* f = static_cast<core::FrmPesquisaAvancada*>(d);
        const bool antes = msg->isVisibleTo(d);
        // Called directly instead of waiting for the timer. One call flips the message, and the
        // arrow must always be in the same state as it.
        f->Timer1_Timer();
        EXPECT_NE(msg->isVisibleTo(d), antes);
        EXPECT_EQ(filho<QLabel>(d, "imgSeta")->isVisibleTo(d), msg->isVisibleTo(d));
        QTest::keyClick(grid, Qt::Key_Return);
        return d->result();
    });
    EXPECT_EQ(abre().toStdString(), "1");
}

// Each keystroke empties and fills the grid once: it enters its first cell
// once, when it already holds the rows found, and shows it in the selection
// colour of a search.
TEST_F(DialogoTest, CadaTeclaEntraUmaVezNaPrimeiraCelulaDaGradeCheia)
{
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        mostra(d);
        auto* txt = filho<QLineEdit>(d, "TXTPESQ");
        auto* grid = filho<core::Grade>(d, "GRID");
        QList<int> linhasAoEntrar;
        // Notes how many rows the grid holds each time a cell becomes current. Row -1, which Qt
        // reports when no cell is current, is what emptying the grid causes and does not count as
        // an entry.
        QObject::connect(grid, &QTableWidget::currentCellChanged, grid, [&](int linha) {
            if (linha >= 0)
                linhasAoEntrar << grid->rowCount();
        });
        QTest::keyClicks(txt, "ME");
        // rowCount leaves out the heading that Rows() counts, so two customers and the empty row
        // make 3. An entry made before the grid was filled would put a smaller number in the list.
        EXPECT_EQ(linhasAoEntrar, QList<int>({3, 3})) << "one entry per key, the two rows and the empty one in";
        EXPECT_EQ(grid->currentRow(), 0);
        EXPECT_EQ(grid->currentColumn(), 0);
        EXPECT_EQ(grid->palette().color(QPalette::Active, QPalette::Highlight),
                  core::CorDoNumero(core::CorRGB(128, 255, 128)));
        QTest::keyClick(txt, Qt::Key_Escape);
        return d->result();
    });
    EXPECT_EQ(abre().toStdString(), "");
}

TEST_F(DialogoTest, SemColunaEscolhidaAvisaENaoPesquisa)
{
    roteiro.expectModal("FrmPesquisaAvancada", [this](QDialog* d) {
        // Registered before the key that triggers it, since the message appears while that key is
        // being handled.
        roteiro.expect(Icon::Critical, "KORVANTO", "Selecione um Campo para Pesquisa !", Button::Ok);
        mostra(d);
        auto* txt = filho<QLineEdit>(d, "TXTPESQ");
        QTest::keyClicks(txt, "M");
        EXPECT_TRUE(noEscolhedorDeColuna(d));
        // The chooser's list is a popup window of its own, so it is closed before the dialog is
        // dismissed.
        if (QWidget* p = QApplication::activePopupWidget())
            p->close();
        d->reject();
        return d->result();
    });
    core::AdicionaColunaPesquisa("CLINOM", "Cliente", true, "CLIENTES", 4000);
    // No column has this caption, so the dialog opens with nothing chosen and the first key brings
    // the warning.
    core::AbrePesquisaAvancada("PESQUISA", "CLICOD", "CLIENTES", 8000, "Arial", 10, "Inexistente");
}

TEST_F(DialogoTest, LarguraDaGradeEDoDialogo)
{
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        // 8000 is the width abre passes for the grid; the dialog adds 500 to it.
        EXPECT_EQ(filho<core::Grade>(d, "GRID")->width(), core::TwipsParaPixels(8000, d));
        EXPECT_EQ(d->width(), core::TwipsParaPixels(8500, d));
        EXPECT_NE(d->findChild<QLabel*>("lblQtd"), nullptr);
        return int(QDialog::Rejected);
    });
    abre();
}

// --- index-friendly searches: the same rows as the rule's expression --------

struct CasoIndice {
    const char* nome;
    const char* titulo;
    const char* texto;
    bool dinamica;
    const char* indice;   // the index the server uses; nullptr: any plan
};

// Compares the search as it runs, which may use an index, with the plain statement of the rule on
// the same rows. The table is filled once for all the cases, as none of them writes to it.
class PesquisaPeloIndice : public testing::TestWithParam<CasoIndice> {
public:
    static void SetUpTestSuite()
    {
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        core::reiniciaGlobais();
        // emptied anew, as clientes() does
        cx().executa("TRUNCATE TABLE CLIENTES");
        QList<QVariantList> linhas;
        // Names that fall together or nearly so once the marks, case and accents are ignored:
        // A.B-C (LTDA) and ABC LTDA both become ABC LTDA. The wildcards, the empty name and the
        // lone dash cover what an index range could get wrong.
        const QStringList nomes{"A.B-C (LTDA)", "ABC LTDA", "ab.c", "José da Silva", "JOSE DA SILVA",
                                "jose-maria", "MERCADO (CENTRO)", "MERCADO.CENTRO", "MERCADO CENTRO ",
                                "50% OFF", "50X OFF", "A_B", "AXB", "ÁGUA LTDA", "", "-", "(11) 3456-7890"};
        const QStringList cpfs{"123.456.789-09", "12345678909", "123-456", "(12)3456", "", "...", "987.654.321-00"};
        // Codes that differ by a sign or by one more digit. The rule also removes the minus sign,
        // so typing 12 must find 12 and -12, but not 120.
        const QList<int> codigos{1, 12, 120, -12, 0, 815, 8150, -815, 999999999, -99999999};
        int n = 0;
        for (int c : codigos) {
            // The CNPJ takes its value three places further along the same list, so the two
            // numbers of a row differ. The remainders make some rows excluded or inactive, so that
            // the fixed filters take part in the comparison.
            linhas.append({c, nomes[n % nomes.size()], nomes[n % nomes.size()], cpfs[n % cpfs.size()],
                           cpfs[(n + 3) % cpfs.size()], n % 9 == 0 ? "I" : "A", n % 7 == 0 ? "S" : "N"});
            ++n;
        }
        // Goes on from the ten special codes up to 1500 rows, with codes from 100000 to 101489.
        // The number after the name makes some beginnings rare, which the cases that name an index
        // need.
        for (int i = 0; n < 1500; ++i, ++n)
            linhas.append({100000 + i, QString("%1 %2").arg(nomes[n % nomes.size()]).arg(i),
                           nomes[n % nomes.size()], cpfs[n % cpfs.size()] + QString::number(i % 13),
                           cpfs[(n + 1) % cpfs.size()], n % 11 == 0 ? "I" : "A", n % 5 == 0 ? "S" : "N"});
        core::InsereVarios(cx(), "CLIENTES", {"CLICOD", "CLINOM", "CLIRAZ", "CLICPF", "CLICNPJ", "CLISTATUS", "CLIINAT"},
                           linhas);
        // Renews the statistics by which the server picks a plan; the table was emptied and
        // refilled just before, and the EXPLAIN checks depend on that choice.
        cx().executa("ANALYZE TABLE CLIENTES");
    }
};

// The rows a search read, every field of each; sorted, since rows whose
// order column compares equal ("JOSE", "José") come in either order.
QStringList linhasDe(core::Registros rs)
{
    QStringList l;
    for (; !rs.eof(); rs.proximo()) {
        QStringList campos;
        for (int c = 0; c < rs.colunas(); ++c)
            campos << rs.texto(c);
        l << campos.join('|');
    }
    l.sort();
    return l;
}

TEST_P(PesquisaPeloIndice, MesmasLinhasNaMesmaOrdemPeloIndice)
{
    const CasoIndice& c = GetParam();
    core::DefinicaoPesquisa d = definicaoDeClientes(true);
    d.adicionaColuna("CLICNPJ", "CNPJ", true, "CLIENTES", 2000);
    // the rule's own statement
    core::Instrucao regra = d.instrucao(c.titulo, c.texto, c.dinamica);
    for (bool todas : {false, true}) {
        SCOPED_TRACE(todas ? "Enter" : "digitando");
        // The search limits itself while typing, so the rule's statement gets the same limit
        // before the two are compared.
        const QString limite = todas ? QString() : QString(" LIMIT %1").arg(core::DefinicaoPesquisa::LimiteDigitacao);
        const QStringList esperadas = linhasDe(cx().consulta(regra.sql + limite, regra.valores));
        core::Registros rs;
        ASSERT_TRUE(core::ExecutaPesquisaDefinida(d, rs, c.titulo, c.texto, c.dinamica, todas));
        // at the typing limit the grid stays empty: which rows tie for the
        // last places does not matter, only that the limit was reached
        if (!todas && esperadas.size() == core::DefinicaoPesquisa::LimiteDigitacao) {
            EXPECT_EQ(rs.quantidade(), esperadas.size());
        } else {
            EXPECT_EQ(linhasDe(rs), esperadas) << core::ULTIMO_SELECT().toStdString();
        }
    }
    if (c.indice) {
        // the plan reads the index named, not the whole table
        const core::ColunaPesquisa* col = d.colunaPorTitulo(c.titulo);
        // Builds the statement again, this time with the indexes found for the column, and runs
        // EXPLAIN on it with the same values. The key column of the plan names the index the
        // server chose.
        core::Construtor k;
        d.preenche(k, c.titulo, c.texto, c.dinamica, d.indicesDa(cx(), *col));
        const core::Instrucao i = k.montaSelect();
        const core::Registros plano = cx().consulta("EXPLAIN " + i.sql, i.valores);
        EXPECT_EQ(plano.texto("key").toStdString(), c.indice) << i.sql.toStdString();
    }
}

// An index is named only where few rows match: a plain code, or a rare beginning such as
// 987654321001, which only 987.654.321-00 followed by 1, 10, 11 or 12 gives. Common beginnings
// like MERCADO just compare rows, as the server may prefer to read the whole table. The odd codes
// matter because the rule compares text: 0815 is not equal to 815 and must find nothing, while -12
// loses its sign and finds what 12 does.
INSTANTIATE_TEST_SUITE_P(Casos, PesquisaPeloIndice, testing::Values(
    CasoIndice{"codigo", "Codigo", "815", false, "PRIMARY"},
    CasoIndice{"codigo_acha_o_negativo_sem_o_sinal", "Codigo", "12", false, "PRIMARY"},
    CasoIndice{"codigo_zero", "Codigo", "0", false, "PRIMARY"},
    CasoIndice{"codigo_com_zero_a_esquerda", "Codigo", "0815", false, nullptr},
    CasoIndice{"codigo_com_sinal", "Codigo", "-12", false, nullptr},
    CasoIndice{"codigo_com_letras", "Codigo", "12a", false, nullptr},
    CasoIndice{"codigo_vazio", "Codigo", "", false, nullptr},
    CasoIndice{"nome_comeco", "Cliente", "MERCADO", false, nullptr},
    CasoIndice{"nome_comeco_poucos", "Cliente", "JOSE DA SILVA 12", false, "CLINOM_SM"},
    CasoIndice{"nome_com_mascara_digitada", "Cliente", "MERCADO (C", false, nullptr},
    CasoIndice{"nome_sem_os_pontos", "Cliente", "ABC", false, nullptr},
    CasoIndice{"nome_minusculas_e_acentos", "Cliente", "jose", false, nullptr},
    CasoIndice{"nome_agua_acentuada", "Cliente", "agua", false, nullptr},
    CasoIndice{"nome_curingas_literais", "Cliente", "50%", false, nullptr},
    CasoIndice{"nome_sublinhado_literal", "Cliente", "A_B", false, nullptr},
    CasoIndice{"nome_brancos_no_fim", "Cliente", "MERCADO CENTRO ", false, nullptr},
    CasoIndice{"nome_vazio", "Cliente", "", false, nullptr},
    CasoIndice{"nome_contem", "Cliente", "CENTRO", true, nullptr},
    CasoIndice{"cpf_por_digitos", "CPF", "123456", false, nullptr},
    CasoIndice{"cpf_por_digitos_poucos", "CPF", "987654321001", false, "CLICPF_SM"},
    CasoIndice{"cpf_contem", "CPF", "567", true, nullptr},
    CasoIndice{"cnpj_com_parenteses", "CNPJ", "123", false, nullptr},
    CasoIndice{"cnpj_tres_pontos", "CNPJ", "", false, nullptr}),
    [](const auto& i) { return std::string(i.param.nome); });
