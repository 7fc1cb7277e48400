/*
 * Drives the application's main window and checks its menus, its load, its two timers and the ways
 * it ends the program. The fixture connects a test database, fixes the clock and installs a rights
 * gate that records form names. Tests trigger menu actions or call carrega() and the timer methods
 * directly, while a ScriptedInteraction holds the messages and modal forms they expect. Hooks,
 * gate, clock and form registry are process-wide, so the fixture resets them around a test. What a
 * load did is read back from CONFIGURA, from the calls recorded in CargasGravadas and from the
 * messages shown.
 */
#include "cargasgravadas.h"

#include "shell/inicio.h"
#include "shell/mdicadastros.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/relogio.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Common ground for the window tests. The gate installed by the constructor captures this and
// writes to portao, so it must not stay installed once the fixture is destroyed.
struct PrincipalTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    CargasGravadas cargas;
    QStringList portao;          // forms that went through the rights gate
    // Read at the moment the gate is asked, so a test can flip it between two triggers on the same
    // window.
    bool portaoConcede = true;

    PrincipalTest()
    {
        // The general connection has to exist before the first cx() call below. The three DELETEs
        // then matter because leftover rows would decide which loads run and which certificates
        // are announced.
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM CONFIGURA");
        cx().executa("DELETE FROM QUEDA_NFE");
        cx().executa("DELETE FROM EMPRESAS");
        // With "root" the restricted menus are visible; tests about other users overwrite this
        // before they build the window. Database, address, company and version reappear in the
        // expected window title.
        core::ini().INI_USUARIO = "root";
        core::ini().INI_BANCO = "korvanto";
        core::ini().INI_IP = "192.168.0.10";
        core::ini().INI_EMPRESA = "PADARIA ESTRELA";
        core::sessao().VERSAO_SISTEMA = "1.4.2";
        shell::reiniciaGanchosPrincipal();
        // Every date expectation counts from this instant: a certificate due 20/03/2026 is 10 days
        // away, and the title ends in 14:05:09.
        platform::fixaAgora(QDateTime(QDate(2026, 3, 10), QTime(14, 5, 9)));
        // The name is recorded before the answer is given, so a refused form shows up in portao as
        // well. The second argument is ignored.
        core::instalaPortao([this](QDialog* form, bool) {
            portao << form->objectName();
            return portaoConcede;
        });
    }
    ~PrincipalTest() override
    {
        // An empty function takes the place of the lambda that points into this fixture. Factories
        // registered by a single test are dropped with the registry on the next line.
        core::instalaPortao({});
        core::esqueceFormularios();
        shell::reiniciaGanchosPrincipal();
        platform::fixaAgora(std::nullopt);
        // FRMCHAMADOS opens non-modally and outlives the trigger that opened it. One left behind
        // would be found by name in a later search of the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "FRMCHAMADOS")
                delete w;
    }
    // A column name cannot be a bound parameter, so it is joined into the SQL while the value is
    // bound. Without a WHERE it changes every row, and on an empty table it changes nothing: call
    // linhaConfigura() first.
    static void configura(const QString& coluna, const QString& valor)
    {
        cx().executa("UPDATE CONFIGURA SET " + coluna + " = ?", {valor});
    }
    // An empty table gives "<sem linha>", which keeps "no row" apart from "row present, flag
    // blank" (""). Tests that expect "" therefore also prove that the row exists.
    static QString configurado(const QString& coluna)
    {
        const core::Registros r = cx().consulta("SELECT " + coluna + " FROM CONFIGURA");
        return r.eof() ? QString("<sem linha>") : r.texto(0);
    }
    static void linhaConfigura() { cx().executa("INSERT INTO CONFIGURA (CONF_COD_EMPRESA) VALUES ('1')"); }
    // The due date is passed as text, so a row can also hold a blank or something that is not a
    // date at all.
    static void empresa(int codigo, const QString& nome, const QString& vencimento)
    {
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_VENCIMENTOCERTIFICADO) VALUES (?, ?, ?)",
                     {codigo, nome, vencimento});
    }
};

// Every entry as "menu/submenu/entry [control]", in menu order, and whether the operator can see it.
void percorre(const QList<QAction*>& acoes, const QString& caminho, bool visivel, QStringList& arvore,
              QStringList& visiveis)
{
    // Depth-first walk: a submenu adds its text to the path and is not listed itself, while
    // anything without a menu becomes one line. "Produtos" thus appears only inside paths such as
    // "&Cadastros/Produtos/Cadastro [mnucad]".
    for (QAction* a : acoes) {
        const QString aqui = caminho.isEmpty() ? a->text() : caminho + "/" + a->text();
        // An action inside a hidden menu still reports itself as visible, so the parent's state is
        // carried down. With the Financeiro menu hidden, cmdNFe counts as hidden whatever its own
        // flag says.
        const bool ve = visivel && a->isVisible();
        if (a->menu()) {
            percorre(a->menu()->actions(), aqui, ve, arvore, visiveis);
            continue;
        }
        arvore << aqui + " [" + a->objectName() + "]";
        if (ve)
            visiveis << a->objectName();
    }
}

// Takes UTF-16 literals so that accented captions do not depend on how narrow strings are encoded.
// Each text is read up to its terminating zero.
QStringList lista(std::initializer_list<const char16_t*> textos)
{
    QStringList l;
    for (const char16_t* t : textos)
        l << QString::fromUtf16(t);
    return l;
}

// Compared as an ordered list, so moving an entry fails just as renaming one does. The ampersands
// are part of the action text and mark the keyboard mnemonic.
const QStringList ArvoreEsperada = lista({
    u"&Cadastros/&Agenda [mnuAgenda]",
    u"&Cadastros/&Clientes [mnucliente]",
    u"&Cadastros/Produtos/Acerto de estoque [mnuAcerto]",
    u"&Cadastros/Produtos/Cadastro [mnucad]",
    u"&Cadastros/Produtos/Regra Conversão CFOP [MNUCFOP]",
    u"&Cadastros/Produtos/Regra Conversão CST [MNUCST]",
    u"&Cadastros/Fornecedor [MnuCadForn]",
    u"&Cadastros/&Empresa [Mnucademp]",
    u"&Cadastros/&Funcionário [mnuFuncionario]",
    u"&Cadastros/Operador [mnuOperador]",
    u"&Cadastros/Transportadora [mnutransp]",
    u"&Cadastros/Cidades [Cidades]",
    u"&Cadastros/&Descrição de Contas [MnucadContas]",
    u"&Cadastros/Formas de &Pagamento [btnforma]",
    u"&Cadastros/Emissão de Nota Fiscal [mnuEmissNota]",
    u"&Cadastros/Centro de Custo [msnccusto]",
    u"&Cadastros/Tabela de Conversão [mnuconv]",
    u"Financeiro/Nota Fiscal Eletronica/NFe 4.0 [cmdNFe]",
    u"Financeiro/Nota Fiscal Eletronica/Gerar NFSE [btnNFSE]",
    u"Financeiro/Nota Fiscal Eletronica/Configurações NFe (registro) [mnuRegistroNfe]",
    u"Financeiro/Contas a Pagar [mnuContasAPagar]",
    u"Financeiro/Boletos [mnuBoletos]",
    u"Financeiro/Contas à Receber [mnucontrec]",
    u"Financeiro/Contas Fixas [mnuFpgt]",
    u"Financeiro/Vendas On Line [btnvendonl]",
    u"Financeiro/Mov. Caixa [btnmovcaixa]",
    u"Financeiro/Conta Corrente [btncont]",
    u"Financeiro/Folha Pagamento [btnfolha]",
    u"Relatórios/&Contas à Receber [Cont_recb]",
    u"Relatórios/Vendas [mnurelvendas]",
    u"&Permissão [mnu_permite]",
    u"Utilitários/Cobrança [btncob]",
    u"Utilitários/Etiquetas [mnuetiq]",
    u"Utilitários/Calendário [btncalend]",
    u"Utilitários/Boletos Comercial [btnbradesco]",
    u"Utilitários/Boletos Mensal [btnmesal]",
    u"Utilitários/Boletos Enviar E-mail [btnbolemail]",
    u"Utilitários/Boletos Caixa [btnboletos]",
    u"Utilitários/Emitir Duplicatas [btnduplic]",
    u"Utilitários/Cheques [mnuCheques]",
    u"Utilitários/Tabulação [mnutabu]",
    u"Utilitários/Importar [btnimport]",
    u"Utilitários/Acertar NFe [mnuacertarnfe]",
    u"Configurações [mnuconf]",
    u"Chamados/Novo Chamado [CHAMADONOVO]",
    u"Chamados/Ajuda Suporte [btnsuport]",
    u"Orçamentos/Orcamento [Orcamento]",
    u"Orçamentos/ConsultaOrcamento [ConsultaOrcamento]",
    u"&Sair [mnuSair]",
});

// Seen by every user. Seven entries of the tree are in neither this list nor the next and must
// stay hidden even for root: Cidades, mnuEmissNota, btnmovcaixa, btnfolha, btncalend, btnboletos
// and btnduplic.
const QStringList VisiveisSempre = {
    "mnuAgenda", "mnucliente", "mnuAcerto", "mnucad", "MNUCFOP", "MNUCST", "MnuCadForn", "Mnucademp",
    "mnuFuncionario", "mnuOperador", "mnutransp", "MnucadContas", "btnforma", "msnccusto", "mnuconv",
    "mnuconf", "CHAMADONOVO", "btnsuport", "mnuSair"};
// Added to the list above when the user is root. A new menu entry needs a place in one of the two
// lists, unless it is meant to be hidden from everybody.
const QStringList VisiveisSoRoot = {
    "cmdNFe", "btnNFSE", "mnuRegistroNfe", "mnuContasAPagar", "mnuBoletos", "mnucontrec", "mnuFpgt", "btnvendonl", "btncont",
    "Cont_recb", "mnurelvendas", "mnu_permite", "btncob", "mnuetiq", "btnbradesco", "btnmesal", "btnbolemail",
    "mnuCheques", "mnutabu", "btnimport", "mnuacertarnfe", "Orcamento", "ConsultaOrcamento"};

// Sorts its own copy. The two visibility lists joined together do not follow menu order, so both
// sides are sorted before comparing; a duplicated entry would still show as a difference.
QStringList ordenada(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

// The window is built but not loaded, so the complete tree has to be there after construction
// alone.
TEST_F(PrincipalTest, ArvoreDeMenusComControlesELegendas)
{
    shell::MDICadastros w;
    QStringList arvore, visiveis;
    percorre(w.findChild<QMenuBar*>()->actions(), {}, true, arvore, visiveis);
    EXPECT_EQ(arvore, ArvoreEsperada);
    // The top level is compared separately because the walk records leaves: a top menu with no
    // entries would leave no trace in arvore.
    QStringList topo;
    for (QAction* a : w.findChild<QMenuBar*>()->actions())
        topo << a->text();
    EXPECT_EQ(topo, lista({u"&Cadastros", u"Financeiro", u"Relatórios", u"&Permissão", u"Utilitários",
                           u"Configurações", u"Chamados", u"Orçamentos", u"&Sair"}));
}

// nome becomes the suffix of the generated test name, where GoogleTest accepts letters, digits and
// underscores; usuario is the value really tried.
struct CasoUsuario { const char* nome; const char* usuario; bool root; };
class MenusPorUsuario : public PrincipalTest, public testing::WithParamInterface<CasoUsuario> {};
TEST_P(MenusPorUsuario, SoRootVeOsCincoMenusEDuplicatasNuncaAparece)
{
    testsupport::ScriptedInteraction roteiro;
    // Set before the window is built and loaded, so the visibility read below belongs to this
    // user.
    core::ini().INI_USUARIO = GetParam().usuario;
    shell::MDICadastros w;
    w.carrega();
    QStringList arvore, visiveis;
    percorre(w.findChild<QMenuBar*>()->actions(), {}, true, arvore, visiveis);
    EXPECT_EQ(ordenada(visiveis), ordenada(GetParam().root ? VisiveisSempre + VisiveisSoRoot : VisiveisSempre));
    EXPECT_FALSE(visiveis.contains("btnduplic"));
    // The walk would give the same result if every child were hidden one by one, so the menus' own
    // actions are checked too. These four plus mnu_permite make the five of the test name.
    for (const char* m : {"mnuFinanceiro", "mnuRelatorios", "mnuUtilitarios", "mnuOrcamentos"})
        EXPECT_EQ(w.menu(m)->menuAction()->isVisible(), GetParam().root) << m;
    EXPECT_EQ(w.acao("mnu_permite")->isVisible(), GetParam().root);
}
// The comparison with "root" is exact: "Root" and an empty user both get the reduced menu.
INSTANTIATE_TEST_SUITE_P(Casos, MenusPorUsuario, testing::Values(
    CasoUsuario{"root", "root", true},
    CasoUsuario{"outro_usuario", "korvanto", false},
    CasoUsuario{"root_maiusculo_nao_e_root", "Root", false},
    CasoUsuario{"vazio", "", false}),
    [](const auto& i) { return std::string(i.param.nome); });

// One window serves all the cases, which also shows that opening and closing one form leaves the
// other entries working.
TEST_F(PrincipalTest, CadaEntradaAbreSuaTelaComPortaoEModalidade)
{
    // portao tells whether the rights gate must be asked, modal whether the form blocks until
    // closed. Five entries go past the gate: cmdNFe, mnuBoletos, btnvendonl, mnuCheques and
    // mnutabu.
    struct Caso { const char* controle; QString formulario; bool portao; bool modal; };
    const QList<Caso> casos = {
        {"mnuAgenda", "FrmAgenda", true, true},
        {"mnucliente", "FrmCadCli", true, true},
        {"mnuAcerto", "FrmAcertoEstoque", true, true},
        {"mnucad", "FrmProdutos", true, true},
        {"MNUCFOP", "FrmTabelaConversao", true, true},
        {"MNUCST", "frmRegraCst", true, true},
        {"MnuCadForn", "FrmCadForn", true, true},
        {"Mnucademp", "FrmCadProp", true, true},
        {"mnuFuncionario", "FrmCadFunc", true, true},
        {"mnuOperador", "frmCadOperador", true, true},
        {"mnutransp", "frmcadtransp", true, true},
        {"MnucadContas", "FrmCadDescCont", true, true},
        {"btnforma", "FrmCadFormPag", true, true},
        {"msnccusto", "frmCadCentroCusto", true, true},
        {"mnuconv", "FrmTabelaConversao", true, true},
        {"cmdNFe", "FrmNotaFiscalEletronica", false, true},
        {"btnNFSE", "FrmEmissaoNFSE", true, true},
        {"mnuRegistroNfe", "frmDadosRegistro", true, true},
        {"mnuContasAPagar", "FrmContas", true, true},
        {"mnuBoletos", "FrmControleBoletos", false, true},
        {"mnucontrec", "frmContasReceber", true, true},
        {"mnuFpgt", "FrmCadContas", true, true},
        {"btnvendonl", "FrmPedidosOnline", false, true},
        {"btnmovcaixa", "FrmMov", true, true},
        {"btncont", "FrmContCorret", true, true},
        {"btnfolha", "FrmFolhaPag", true, true},
        {"Cont_recb", "FrmRel_ContasRec", true, true},
        {"mnurelvendas", "frmrelvendas", true, true},
        {"btncob", QStringLiteral(u"FrmCobrança"), true, true},
        {"mnuetiq", "FrmEtiq", true, true},
        {"btnbradesco", "Boletos_php", true, true},
        {"btnmesal", "Boletos_php2", true, true},
        {"btnbolemail", "FrmBoletos", true, true},
        {"mnuCheques", "FrmPreencherCheques", false, true},
        {"mnutabu", "FrmCadTabula", false, true},
        {"btnimport", "Frmimport", true, true},
        {"CHAMADONOVO", "FRMCHAMADOS", true, false},
        {"btnsuport", "FrmAjuda", true, true},
        {"Orcamento", "frmOrcamento", true, true},
        {"ConsultaOrcamento", "FrmConsultaOrcamento", true, true},
    };
    shell::MDICadastros w;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.controle);
        portao.clear();
        testsupport::ScriptedInteraction roteiro;
        if (c.modal)
            roteiro.expectModal(c.formulario);
        w.acao(c.controle)->trigger();
        // Comparing the whole list checks the number of questions too: exactly one for a gated
        // entry, none for the others.
        EXPECT_EQ(portao, c.portao ? QStringList {c.formulario} : QStringList {});
        if (!c.modal) {
            // The trigger of a non-modal form returns at once and hands back no pointer, so the
            // form is looked up by object name among the top-level widgets.
            QWidget* aberta = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == c.formulario)
                    aberta = t;
            ASSERT_NE(aberta, nullptr);
            EXPECT_TRUE(aberta->isVisible());
            EXPECT_FALSE(aberta->isModal());
            delete aberta;
        }
    }
    // The entries without an action do nothing at all.
    testsupport::ScriptedInteraction nada;
    portao.clear();
    for (const char* c : {"Cidades", "mnuEmissNota", "btncalend", "btnboletos", "btnduplic"})
        w.acao(c)->trigger();
    EXPECT_TRUE(portao.isEmpty());
}

TEST_F(PrincipalTest, PortaoRecusadoNaoAbreATela)
{
    shell::MDICadastros w;
    portaoConcede = false;
    {
        testsupport::ScriptedInteraction roteiro;   // the gate says why; the window adds nothing
        w.acao("mnucliente")->trigger();
        EXPECT_EQ(portao, QStringList {"FrmCadCli"});
        EXPECT_TRUE(roteiro.shown().isEmpty());
    }
    // The same window and entry now succeed, so a refusal is not remembered: the gate is asked
    // again on the next trigger.
    portaoConcede = true;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmCadCli");
    w.acao("mnucliente")->trigger();
}

// mnu_permite and mnuconf ask through PedeSenhaAdm, mnuacertarnfe through ConfereSenhaMestra. On
// refusal the first and the last show a message of their own.
TEST_F(PrincipalTest, PermissaoConfiguracoesEAcertarNfePedemSenha)
{
    shell::MDICadastros w;
    int pedidosAdm = 0;
    bool adm = false, mestra = false;
    // Both hooks capture the locals by reference, so changing adm and mestra further down turns
    // the refusals into grants without installing anything again.
    shell::ganchosPrincipal().PedeSenhaAdm = [&] { ++pedidosAdm; return adm; };
    shell::ganchosPrincipal().ConfereSenhaMestra = [&](QWidget* parent) { EXPECT_EQ(parent, &w); return mestra; };
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", QStringLiteral(u"Impossível Acessar esse Módulo com esse nível de senha"),
                       Button::Ok);
        w.acao("mnu_permite")->trigger();
        EXPECT_EQ(roteiro.messages().value(0).title, u"Atenção");
        w.acao("mnuconf")->trigger();   // refused: only the prompt's own message
        roteiro.expect(Icon::Critical, "Atenção", "Senha invalida", Button::Ok);
        w.acao("mnuacertarnfe")->trigger();
        EXPECT_EQ(roteiro.messages().value(1).title, u"Atenção");
    }
    // One request from mnu_permite and one from mnuconf; mnuacertarnfe does not count because it
    // uses the other hook.
    EXPECT_EQ(pedidosAdm, 2);
    adm = mestra = true;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmPermissao").expectModal("FrmConfGerais").expectModal("FRMACERTANFE");
    w.acao("mnu_permite")->trigger();
    w.acao("mnuconf")->trigger();
    w.acao("mnuacertarnfe")->trigger();
    EXPECT_TRUE(portao.isEmpty());   // none of these goes through the rights gate
}

// A missing password check must count as refused, never as passed. PedeSenhaAdm is emptied by hand
// here, while ConfereSenhaMestra stays as reiniciaGanchosPrincipal() left it.
TEST_F(PrincipalTest, SemGanchosInstaladosAsSenhasRecusam)
{
    shell::MDICadastros w;
    shell::ganchosPrincipal().PedeSenhaAdm = {};
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção", QStringLiteral(u"Impossível Acessar esse Módulo com esse nível de senha"), Button::Ok);
    roteiro.expect(Icon::Critical, "Atenção", "Senha invalida", Button::Ok);
    w.acao("mnu_permite")->trigger();
    w.acao("mnuacertarnfe")->trigger();
}

TEST_F(PrincipalTest, TelaQueFalhaAoAbrirDizPorqueEOProgramaSegue)
{
    // Two ways to fail: a factory that throws and one that returns null. Both end in the same
    // message, whose second line is the exception text or, for null, a sentence naming the form.
    core::registraFormulario("FrmCadCli", [](QWidget*) -> QDialog* { throw core::ErroBanco("Tabela CLIENTES ausente"); });
    core::registraFormulario("FrmAgenda", [](QWidget*) -> QDialog* { return nullptr; });
    shell::MDICadastros w;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção",
                   QStringLiteral(u"Não foi possível abrir a tela \"Cadastro de Clientes\" (FrmCadCli).\r\nTabela CLIENTES ausente"),
                   Button::Ok);
    roteiro.expect(Icon::Critical, "Atenção",
                   QStringLiteral(u"Não foi possível abrir a tela \"AGENDA\" (FrmAgenda).\r\nA tela FrmAgenda não pôde ser criada."),
                   Button::Ok);
    EXPECT_NO_THROW(w.acao("mnucliente")->trigger());
    EXPECT_NO_THROW(w.acao("mnuAgenda")->trigger());
    roteiro.expectModal("FrmCadForn");   // the other entries still open
    w.acao("MnuCadForn")->trigger();
}

// An empty mensagem means that no warning may be produced, not that an empty one is expected.
struct CasoCertificado { const char* nome; const char16_t* vencimento; const char16_t* mensagem; };
// Needs neither database nor fixed clock, because the function receives today's date as an
// argument.
class VencimentoCertificado : public testing::TestWithParam<CasoCertificado> {};
TEST_P(VencimentoCertificado, MensagemExata)
{
    const auto m = shell::MensagemVencimentoCertificado("3", "PADARIA ESTRELA LTDA",
                                                        QString::fromUtf16(GetParam().vencimento), QDate(2026, 3, 10));
    const QString esperada = QString::fromUtf16(GetParam().mensagem);
    // has_value() is checked for the silent cases, so an optional holding an empty string would
    // fail as well.
    if (esperada.isEmpty())
        EXPECT_FALSE(m.has_value()) << m.value_or("").toStdString();
    else
        EXPECT_EQ(m.value_or("<nada>"), esperada);
}
// Counted from 10/03/2026: 21 days remain in March, so 09/04 is 21 + 9 = 30 days away and warns,
// while 10/04 is 31 and stays silent. Zero days has its own wording, a past date another, and text
// that is no real date, such as 31/02, gives nothing.
INSTANTIATE_TEST_SUITE_P(Casos, VencimentoCertificado, testing::Values(
    CasoCertificado{"trinta_e_um_dias", u"10/04/2026", u""},
    CasoCertificado{"trinta_dias", u"09/04/2026",
                    u"O certificado digital da empresa '3 - PADARIA ESTRELA LTDA' vence em 30 dia(s) ('09/04/2026'), verifique."},
    CasoCertificado{"um_dia", u"11/03/2026",
                    u"O certificado digital da empresa '3 - PADARIA ESTRELA LTDA' vence em 1 dia(s) ('11/03/2026'), verifique."},
    CasoCertificado{"hoje", u"10/03/2026",
                    u"O certificado digital da empresa '3 - PADARIA ESTRELA LTDA' vence hoje, verifique."},
    CasoCertificado{"ontem", u"09/03/2026",
                    u"O certificado digital da empresa '3 - PADARIA ESTRELA LTDA' venceu dia '09/03/2026', verifique."},
    // day first, whatever the locale: 03/04 is the 3rd of April
    CasoCertificado{"dia_antes_do_mes", u"03/04/2026",
                    u"O certificado digital da empresa '3 - PADARIA ESTRELA LTDA' vence em 24 dia(s) ('03/04/2026'), verifique."},
    CasoCertificado{"texto_livre", u"vence em abril", u""},
    CasoCertificado{"vazio", u"", u""},
    CasoCertificado{"mascara_vazia", u"__/__/____", u""},
    CasoCertificado{"dia_inexistente", u"31/02/2026", u""}),
    [](const auto& i) { return std::string(i.param.nome); });

// Four rows give two messages: row 1 expired the day before and row 3 is 10 days away, while a
// blank and a free text are passed over without stopping the loop.
TEST_F(PrincipalTest, CarregaAvisaCadaCertificadoNaOrdemDasLinhas)
{
    empresa(1, "MATRIZ", "09/03/2026");
    empresa(2, "FILIAL", "");
    empresa(3, "DEPOSITO", "20/03/2026");
    empresa(4, "LOJA", "texto qualquer");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "Atenção", "O certificado digital da empresa '1 - MATRIZ' venceu dia '09/03/2026', verifique.",
                   Button::Ok);
    roteiro.expect(Icon::Information, "Atenção",
                   "O certificado digital da empresa '3 - DEPOSITO' vence em 10 dia(s) ('20/03/2026'), verifique.", Button::Ok);
    shell::MDICadastros w;
    w.carrega();
    for (const platform::Message& m : roteiro.messages())
        EXPECT_EQ(m.title, u"Atenção");
}

TEST_F(PrincipalTest, CargaPreencheCadaTabelaSoEnquantoSuaFlagNaoEhS)
{
    // An empty CONFIGURA gets its row first, so the flags stick.
    testsupport::ScriptedInteraction roteiro;
    {
        // The first window is gone before the second is built, so the second load can know what
        // was done only through the flags in the database.
        shell::MDICadastros w;
        w.carrega();
    }
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONFIGURA").campo(0).toInt(), 1);
    // Five loads but four flags: states and cities share CONF_VERIF_CIDADE_ESTADO.
    EXPECT_EQ(cargas.chamadas, (QStringList {"CarregaTabelaCfop", "CriaTabelaEstados", "CriaTabelaCidades",
                                             "CarregaTabelaCest", "CriaAliquotasInterestaduais"}));
    for (const char* flag : {"CONF_VERIFICA_CFOP", "CONF_VERIF_CIDADE_ESTADO", "CONF_VERIF_TAB_CEST",
                             "CONF_ALIQUOTAS_INTERESTADUAIS_CRIADAS"})
        EXPECT_EQ(configurado(flag), "S") << flag;
    cargas.chamadas.clear();
    shell::MDICadastros segunda;
    segunda.carrega();
    EXPECT_TRUE(cargas.chamadas.isEmpty()) << cargas.chamadas.join(",").toStdString();
}

TEST_F(PrincipalTest, FlagSoEhGravadaDepoisDeUmaCargaReal)
{
    linhaConfigura();
    configura("CONF_VERIF_TAB_CEST", "s");   // only "S" counts
    // These loads are still called but fill nothing, so their flags must stay blank and the next
    // start has to try them again.
    cargas.naoPreenche = QStringList {"CarregaTabelaCfop", "CriaTabelaCidades", "CriaAliquotasInterestaduais"};
    testsupport::ScriptedInteraction roteiro;
    {
        shell::MDICadastros w;
        w.carrega();
    }
    EXPECT_EQ(configurado("CONF_VERIFICA_CFOP"), "");
    EXPECT_EQ(configurado("CONF_VERIF_CIDADE_ESTADO"), "");   // the states alone are not enough
    // The lower-case "s" did not count as done: the CEST load ran and replaced it with "S". That
    // is why it is missing from the calls of the second start.
    EXPECT_EQ(configurado("CONF_VERIF_TAB_CEST"), "S");
    EXPECT_EQ(configurado("CONF_ALIQUOTAS_INTERESTADUAIS_CRIADAS"), "");
    // Once the taxation area fills them, the next start writes their flags.
    cargas.naoPreenche.clear();
    cargas.chamadas.clear();
    {
        shell::MDICadastros w;
        w.carrega();
    }
    EXPECT_EQ(cargas.chamadas, (QStringList {"CarregaTabelaCfop", "CriaTabelaEstados", "CriaTabelaCidades",
                                             "CriaAliquotasInterestaduais"}));
    EXPECT_EQ(configurado("CONF_VERIFICA_CFOP"), "S");
    EXPECT_EQ(configurado("CONF_VERIF_CIDADE_ESTADO"), "S");
    EXPECT_EQ(configurado("CONF_ALIQUOTAS_INTERESTADUAIS_CRIADAS"), "S");
}

// With no loader installed, carrega() must finish without a message and leave the flags blank.
// Marking them would keep the tables from being filled once a loader exists.
TEST_F(PrincipalTest, SemTributacaoInstaladaNadaEhMarcadoComoPreenchido)
{
    shell::instalaCargasReferencia(nullptr);
    testsupport::ScriptedInteraction roteiro;
    shell::MDICadastros w;
    w.carrega();
    EXPECT_EQ(configurado("CONF_VERIFICA_CFOP"), "");
    EXPECT_EQ(configurado("CONF_VERIF_CIDADE_ESTADO"), "");
    EXPECT_EQ(configurado("CONF_VERIF_TAB_CEST"), "");
    EXPECT_TRUE(roteiro.shown().isEmpty());
}

TEST_F(PrincipalTest, IbptImportadoSoComFlagDoCupomEArquivoPresente)
{
    linhaConfigura();
    // The four reference loads are marked as done, so that chamadas can hold nothing but the IBPT
    // import.
    for (const char* f : {"CONF_VERIFICA_CFOP", "CONF_VERIF_CIDADE_ESTADO", "CONF_VERIF_TAB_CEST",
                          "CONF_ALIQUOTAS_INTERESTADUAIS_CRIADAS"})
        configura(f, "S");
    const QString arquivo = platform::pastaPrograma() + "/TabelaIBPT.csv";
    testsupport::ScriptedInteraction roteiro;
    // Runs a complete load in a new window and returns a copy of the calls it made, starting from
    // an emptied list.
    const auto carrega = [&] {
        cargas.chamadas.clear();
        shell::MDICadastros w;
        w.carrega();
        return cargas.chamadas;
    };
    configura("CONF_IMPR_IMPOSTO_CUPOM", "S");
    EXPECT_TRUE(carrega().isEmpty());   // no file
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("codigo;ex;tipo\r\n");
    f.close();
    EXPECT_EQ(carrega(), QStringList {"ImportaIbpt(" + arquivo + ",inicial,-)"});
    // The file is still in place here, so the empty result comes from the flag alone: the import
    // needs both.
    configura("CONF_IMPR_IMPOSTO_CUPOM", "N");
    EXPECT_TRUE(carrega().isEmpty());
}

// Player and folder must arrive unchanged, including the spaces, the leading double backslash and
// the trailing one.
TEST_F(PrincipalTest, CarregaGuardaPlayerEPastaDosAudios)
{
    linhaConfigura();
    configura("CONF_REPRO_AUDIO_CH", "C:\\Program Files\\Player\\player.exe");
    configura("CONF_DIRET_AUDIOS_CH", "\\\\central\\gravacoes\\");
    testsupport::ScriptedInteraction roteiro;
    shell::MDICadastros w;
    w.carrega();
    EXPECT_EQ(shell::REPRODUTOR_AUDIO(), "C:\\Program Files\\Player\\player.exe");
    EXPECT_EQ(shell::DIRETORIO_AUDIOS(), "\\\\central\\gravacoes\\");
}

TEST_F(PrincipalTest, LegendaDoRelogioAposUmTique)
{
    shell::MDICadastros w;
    // The slot is called directly, so the test does not wait for the real interval. The second
    // call, with the clock three seconds later, shows that the time is read again on each tick.
    w.Timer1_Timer();
    EXPECT_EQ(w.windowTitle(), QStringLiteral(u"<< Korvanto - Versão 1.4.2 >> << Conexão: korvanto@192.168.0.10 >> "
                                              u"<< PADARIA ESTRELA >> 10/03/2026 14:05:09"));
    platform::fixaAgora(QDateTime(QDate(2026, 3, 10), QTime(14, 5, 12)));
    w.Timer1_Timer();
    EXPECT_TRUE(w.windowTitle().endsWith("10/03/2026 14:05:12"));
    // Both intervals are in milliseconds: 3 seconds for the title tick and 10 for the reminder.
    EXPECT_EQ(w.findChild<QTimer*>("Timer1")->interval(), 3000);
    EXPECT_EQ(w.findChild<QTimer*>("Timer2")->interval(), 10000);
}

TEST_F(PrincipalTest, DerrubaTxtEncerraNoProximoTiqueMasEsperaAGravacao)
{
    shell::MDICadastros w;
    EXPECT_NO_THROW(w.Timer1_Timer());
    // The file is left empty: its presence in the program folder is the whole signal.
    QFile f(platform::pastaPrograma() + "/derruba.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    {
        // While this object lives a write counts as in progress, and the tick must let it finish.
        // Once the scope closes, the next tick ends the program, seen here as the
        // ProgramaEncerrado exception.
        platform::EscritaEmAndamento gravando;
        EXPECT_NO_THROW(w.Timer1_Timer());
    }
    EXPECT_THROW(w.Timer1_Timer(), platform::ProgramaEncerrado);
    QFile::remove(f.fileName());
    EXPECT_NO_THROW(w.Timer1_Timer());
}

TEST_F(PrincipalTest, FecharOuSairEncerraOPrograma)
{
    shell::MDICadastros w;
    w.show();
    EXPECT_THROW(w.close(), platform::ProgramaEncerrado);
    // The menu route gets a window of its own, so its result does not depend on the one already
    // closed above.
    shell::MDICadastros outra;
    outra.show();
    EXPECT_THROW(outra.acao("mnuSair")->trigger(), platform::ProgramaEncerrado);
}

TEST_F(PrincipalTest, SegundoTimerChamaOLembreteDoTecnico)
{
    shell::MDICadastros w;
    EXPECT_NO_THROW(w.Timer2_Timer());   // nothing installed yet
    int lembretes = 0;
    shell::ganchosPrincipal().AvisaTecnicoOcioso = [&] { ++lembretes; };
    w.Timer2_Timer();
    w.Timer2_Timer();
    EXPECT_EQ(lembretes, 2);
}

TEST_F(PrincipalTest, PrimeiraExibicaoCarregaPeloLacoDeEventos)
{
    testsupport::ScriptedInteraction roteiro;
    shell::MDICadastros w;
    w.show();
    // show() merely queues the load; it runs when events are processed. Until then the window is
    // on screen but carregado() is false.
    EXPECT_FALSE(w.carregado());
    QApplication::processEvents();
    EXPECT_TRUE(w.carregado());
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CONFIGURA").campo(0).toInt(), 1);
    w.hide();
}

TEST_F(PrincipalTest, CapturaDaJanelaPrincipal)
{
    testsupport::ScriptedInteraction roteiro;
    shell::MDICadastros w;
    w.carrega();
    w.Timer1_Timer();
    w.resize(1024, 720);
    w.show();
    QApplication::processEvents();
    const QString pasta = QStringLiteral(KORVANTO_CAPTURAS);
    QDir().mkpath(pasta);
    const QString arquivo = pasta + "/MDICadastros.png";
    ASSERT_TRUE(w.grab().save(arquivo));
    // The image is read back from disk, so the check covers the written file too. grab() renders
    // in device pixels, so 1024 x 720 holds at a pixel ratio of 1.
    const QImage lida(arquivo);
    EXPECT_EQ(lida.size(), QSize(1024, 720));
    w.hide();
}

TEST_F(PrincipalTest, RegistroDoShellCriaAJanelaPrincipalEAsConfiguracoes)
{
    shell::registraFormularios();
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    EXPECT_NE(dynamic_cast<shell::MDICadastros*>(principal.get()), nullptr);
    // An unset property reads as false, so a real form passes without declaring anything; a
    // placeholder is the one that sets "provisorio".
    EXPECT_FALSE(principal->property("provisorio").toBool());
    testsupport::ScriptedInteraction roteiro;
    std::unique_ptr<QDialog> conf(core::criaFormulario("FrmConfGerais", QStringLiteral(u"CONFIGURAÇÕES GERAIS")));
    EXPECT_FALSE(conf->property("provisorio").toBool());
    EXPECT_NE(conf->findChild<QWidget*>("GridConfig"), nullptr);
}
