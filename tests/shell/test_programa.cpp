// The main window as the program wires it: the real registry, the real rights
// gate and the real forms behind the menu entries.
#include "shell/frmcadoperador.h"
#include "shell/frmcadprop.h"
#include "shell/mdicadastros.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "widgets/formularios.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Tests run as operator 1 and decide that operator's rights by writing rows: FRM_AUTORIZADOS holds
// the right to a form, IT_AUTORIZADOS the right to a control inside it.
struct ProgramaLigado : testing::Test {
    testsupport::AmbienteTemporario amb;

    ProgramaLigado()
    {
        // Repeated for every test, because the destructor empties both the gate and the form
        // registry.
        programa::LigaPrograma();
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Rights, companies, settings and operators start empty, so a test sees just the rows it
        // writes and those the gate or a form adds.
        for (const char* t : {"FRM_AUTORIZADOS", "IT_AUTORIZADOS", "EMPRESAS", "CONFIGURA", "SENHA_ABERTURA"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        // The reset comes before the operator is filled in, so nothing from an earlier session is
        // mixed with these values.
        core::reiniciaSessao();
        core::sessao().NRO_OPERADOR = "1";
        core::sessao().COD_OPERADOR = "1";
        core::sessao().NIVEL_OPERADOR = "USU";
    }
    ~ProgramaLigado() override
    {
        core::instalaPortao({});
        core::esqueceFormularios();
    }
    // Grants the form to operator 1 and denies the listed buttons: "Excluir" becomes a row with
    // AUTORIZA "BTNEXCLUIR", CAPTION "Excluir" and flag 'N'. modulo is the form name in upper
    // case. MOD_ID is fixed at 1 and ID_MOD points to it, so one granted form per test is the
    // assumption.
    static void libera(const QString& caption, const QString& modulo, const QStringList& negados)
    {
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES (?, '1', 1, ?, 'S')",
                     {caption, modulo});
        for (const QString& controle : negados)
            cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                         "VALUES ('1', 1, ?, 'N', ?, 'CAPTION')",
                         {"BTN" + controle.toUpper(), controle});
    }
    // The operator's right to one control of the form libera() granted.
    static void controle(const QString& autoriza, const QString& caption, const QString& flag)
    {
        // The values are bound in column order (right, flag, caption), which differs from the
        // order of the parameters. autoriza is stored as given, so the caller writes the whole
        // name, such as "BTNSALVAR".
        cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                     "VALUES ('1', 1, ?, ?, ?, 'CAPTION')",
                     {autoriza, flag, caption});
    }
    // Returns the first column of the first row as std::string, which GoogleTest prints readably
    // when a comparison fails.
    static std::string consulta(const QString& sql, const QVariantList& valores = {})
    {
        const core::Registros r = cx().consulta(sql, valores);
        return r.eof() ? "<sem linha>" : r.texto(0).toStdString();
    }
};

} // namespace

TEST_F(ProgramaLigado, EmpresaPeloMenuPassaPeloPortaoEMarcaOsBotoesNegados)
{
    libera("CADASTRO DE EMPRESA", "FRMCADPROP", {"Excluir", "Novo", "Salvar"});
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    ASSERT_NE(principal, nullptr);
    auto* entrada = principal->findChild<QAction*>("Mnucademp");
    ASSERT_NE(entrada, nullptr);
    // The checks on the form sit inside the callback and would be skipped silently if it never
    // ran; this flag turns that into a failure.
    bool aberta = false;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmCadProp", [&](QDialog* d) {
        aberta = true;
        EXPECT_NE(qobject_cast<shell::FrmCadProp*>(d), nullptr) << "the real firm register, not a placeholder";
        const std::pair<const char*, const char*> botoes[] = {
            {"btnexcluir", "#Excluir#"}, {"btnnovo", "#Novo#"}, {"btnsalvar", "#Salvar#"}};
        for (const auto& [nome, texto] : botoes) {
            auto* b = d->findChild<QPushButton*>(nome);
            // ASSERT_NE returns without a value and cannot be used in a lambda that returns int,
            // so a missing button is reported and then skipped.
            EXPECT_NE(b, nullptr) << nome;
            if (!b)
                continue;
            // A denied button is marked as well as disabled: its caption is put between # signs,
            // so "Excluir" reads "#Excluir#".
            EXPECT_EQ(b->text().toStdString(), texto);
            EXPECT_FALSE(b->isEnabled()) << nome;
        }
        return int(QDialog::Rejected);
    });
    entrada->trigger();
    EXPECT_TRUE(aberta);
}

// The constructor emptied the rights tables, so the operator starts with no row at all for this
// form.
TEST_F(ProgramaLigado, EmpresaSemDireitoNaoAbre)
{
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    testsupport::ScriptedInteraction roteiro;
    // The form registers its controls as it loads: met for the first time, its row is denied.
    roteiro.expect(Icon::Critical, QStringLiteral(u"Atenção"), QStringLiteral(u"Operador não tem autonomia para trabalhar neste módulo"),
                   Button::Ok);
    principal->findChild<QAction*>("Mnucademp")->trigger();
    for (const auto& s : roteiro.shown())
        EXPECT_NE(s.kind, testsupport::ScriptedInteraction::Shown::Kind::Modal);
    // The gate registered the refused form for the rights editor.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM FRM_AUTORIZADOS WHERE MODULO = 'FRMCADPROP'").texto(0), "1");
}

namespace {

// Every entry of the main window that goes through the rights gate, the form it
// opens and whether that form is built (the others open a placeholder).
struct EntradaProtegida {
    const char* controle;
    QString formulario;
    QString titulo;   // the caption the gate records for the form
    // Decides which refusal text is expected and whether the opened form must be a loaded
    // FormularioProtegido or carry the placeholder label.
    bool real;
    // CHAMADONOVO is the one row that sets this to false.
    bool modal = true;
};

const QList<EntradaProtegida>& EntradasProtegidas()
{
    // Built on the first call and shared afterwards. Rows follow the order of the menu table,
    // because the two are compared as ordered lists. Titles are in upper case, since the recorded
    // caption is read through UPPER().
    static const QList<EntradaProtegida> e = {
        {"mnuAgenda", "FrmAgenda", "AGENDA", true},
        {"mnucliente", "FrmCadCli", "CADASTRO DE CLIENTES", true},
        {"mnuAcerto", "FrmAcertoEstoque", "ACERTO DE ESTOQUE", true},
        {"mnucad", "FrmProdutos", "CADASTROS DE PRODUTOS", true},
        {"MNUCFOP", "FrmTabelaConversao", QStringLiteral(u"REGRA DE CONVERSÃO DE CFOP"), true},
        {"MNUCST", "frmRegraCst", QStringLiteral(u"REGRA DE CONVERSÃO DE CST"), true},
        {"MnuCadForn", "FrmCadForn", "CADASTRO DE FORNECEDORES", true},
        {"Mnucademp", "FrmCadProp", "CADASTRO DE EMPRESA", true},
        {"mnuFuncionario", "FrmCadFunc", QStringLiteral(u"CADASTRO DE FUNCIONÁRIOS"), true},
        {"mnuOperador", "frmCadOperador", "CADASTRO DE OPERADOR", true},
        {"mnutransp", "frmcadtransp", "CADASTRO DE TRANSPORTADORA", true},
        {"MnucadContas", "FrmCadDescCont", QStringLiteral(u"CADASTRO DE DESCRIÇÃO DE CONTAS"), true},
        {"btnforma", "FrmCadFormPag", "CADASTRO DE FORMAS DE PAGAMENTO", true},
        {"msnccusto", "frmCadCentroCusto", "CADASTRO DE CENTRO DE CUSTO", true},
        {"mnuconv", "FrmTabelaConversao", QStringLiteral(u"REGRA DE CONVERSÃO DE CFOP"), true},
        {"btnNFSE", "FrmEmissaoNFSE", QStringLiteral(u"EMISSÃO DE NFSE"), true},
        {"mnuRegistroNfe", "frmDadosRegistro", QStringLiteral(u"EDITOR DO REGISTRO DE NFE (CONFIGURAÇÕES) NFE - 3.10"), true},
        {"mnuContasAPagar", "FrmContas", "CONTAS A PAGAR", true},
        {"mnucontrec", "frmContasReceber", "CONTAS A RECEBER", true},
        {"mnuFpgt", "FrmCadContas", "CADASTRO PLANO DE CONTAS", true},
        {"btnmovcaixa", "FrmMov", QStringLiteral(u"MOVIMENTAÇÃO"), true},
        {"btncont", "FrmContCorret", QStringLiteral(u"MOVIMENTAÇÃO CONTAS"), true},
        {"btnfolha", "FrmFolhaPag", QStringLiteral(u"LANÇAMENTO E CONSULTA DE FOLHA DE PAGAMENTO - FUNCIONÁRIOS"), true},
        {"Cont_recb", "FrmRel_ContasRec", "RELATORIO DE CONTAS A RECEBER", true},
        {"mnurelvendas", "frmrelvendas", "RELATORIO DE VENDAS E COMPRAS", true},
        {"btncob", QStringLiteral(u"FrmCobrança"), QStringLiteral(u"COBRANÇA"), true},
        {"mnuetiq", "FrmEtiq", QStringLiteral(u"EMISSÃO DE ETIQUETAS"), true},
        {"btnbradesco", "Boletos_php", QStringLiteral(u"EMISSÃO BOLETOS"), true},
        {"btnmesal", "Boletos_php2", QStringLiteral(u"EMISSÃO BOLETOS MENSAL"), true},
        {"btnbolemail", "FrmBoletos", "ENVIO DE BOLETOS POR E-MAIL", true},
        {"btnimport", "Frmimport", "IMPORTAR E EXPORTAR", true},
        {"CHAMADONOVO", "FRMCHAMADOS", "CHAMADOS", true, false},
        {"btnsuport", "FrmAjuda", "AJUDA", true},
        {"Orcamento", "frmOrcamento", QStringLiteral(u"ORÇAMENTO TOVINEX"), true},
        {"ConsultaOrcamento", "FrmConsultaOrcamento", QStringLiteral(u"CONSULTA DE ORÇAMENTOS"), true},
    };
    return e;
}

// A form the entry left open on its own (a non-modal one), taken off the screen.
QWidget* tiraJanelaSolta(const QString& nome)
{
    // Hidden windows of the same name are passed over. The result is null when nothing is on
    // screen, and the caller takes charge of deleting what it gets.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == nome && t->isVisible())
            return t;
    return nullptr;
}

} // namespace

// Keeps the table above complete: a gated entry added to, removed from or moved in EntradasMenu()
// fails here, before it could go unnoticed by the test that walks the table.
TEST_F(ProgramaLigado, TabelaCobreCadaEntradaProtegidaDoMenu)
{
    QStringList doMenu, daTabela;
    for (const shell::EntradaMenu& e : shell::EntradasMenu())
        if (e.acao == shell::EntradaMenu::Acao::Portao)
            doMenu << e.controle + " -> " + e.formulario;
    for (const EntradaProtegida& c : EntradasProtegidas())
        daTabela << QString::fromLatin1(c.controle) + " -> " + c.formulario;
    EXPECT_EQ(daTabela, doMenu);
}

// Without the right no form opens, the operator is told, and the gate records the
// refused form (denied) for the rights editor; with it the form opens: the real
// one where it exists, a placeholder elsewhere.
TEST_F(ProgramaLigado, CadaEntradaProtegidaPassaPeloPortaoReal)
{
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    ASSERT_NE(principal, nullptr);
    using Kind = testsupport::ScriptedInteraction::Shown::Kind;
    for (const EntradaProtegida& c : EntradasProtegidas()) {
        SCOPED_TRACE(c.controle);
        // Some entries share a form: MNUCFOP and mnuconv both open FrmTabelaConversao. Without
        // clearing the rights, the second would find the row granted for the first and its refusal
        // could not be checked.
        cx().executa("DELETE FROM FRM_AUTORIZADOS");
        cx().executa("DELETE FROM IT_AUTORIZADOS");
        auto* entrada = principal->findChild<QAction*>(c.controle);
        ASSERT_NE(entrada, nullptr);
        // The rights tables know a form by its upper-case name, so "FrmCadCli" is looked up as
        // "FRMCADCLI".
        const QString modulo = c.formulario.toUpper();
        {
            // A built form registers itself and its controls (denied) before the
            // check, so the check finds its row; a placeholder has none yet, nor
            // has a built form that protects no control.
            static const QStringList semControles {QStringLiteral("frmCadCentroCusto"),
                                                  QStringLiteral("FrmAcertoEstoque"),
                                                  QStringLiteral("FrmConsultaOrcamento"),
                                                  QStringLiteral("FrmAjuda"),
                                                  QStringLiteral("frmDadosRegistro")};
            // The text tells the two refusals apart. FrmAgenda has its denied row by the time of
            // the check and gets the first; FrmAjuda, listed as having no controls, has no row yet
            // and gets the second.
            const QString motivo = c.real && !semControles.contains(c.formulario)
                ? QStringLiteral(u"Operador não tem autonomia para trabalhar neste módulo")
                : QStringLiteral(u"Seu nível de operador não da autonomia para trabalhar neste módulo");
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, QStringLiteral(u"Atenção"), motivo, Button::Ok);
            entrada->trigger();
            roteiro.verifyDone();
            for (const auto& s : roteiro.shown())
                EXPECT_NE(s.kind, Kind::Modal);
            // A non-modal form leaves no Modal record in the script, so the screen is searched for
            // it as well.
            EXPECT_EQ(tiraJanelaSolta(c.formulario), nullptr);
        }
        // Exactly one row: the form's own registration and the refusal must not each add one.
        EXPECT_EQ(consulta("SELECT COUNT(*) FROM FRM_AUTORIZADOS WHERE MOD_OPER = '1' AND MODULO = ?", {modulo}), "1");
        EXPECT_EQ(consulta("SELECT UPPER(MOD_FLAG) FROM FRM_AUTORIZADOS WHERE MODULO = ?", {modulo}), "N");
        EXPECT_EQ(consulta("SELECT UPPER(MOD_CAPTION) FROM FRM_AUTORIZADOS WHERE MODULO = ?", {modulo}), c.titulo.toStdString());

        // Turns the very row recorded by the refusal into a grant, as an editor of rights would.
        // The control rows are left as they are, so denied controls do not keep the form from
        // opening.
        cx().executa("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = 'S' WHERE MODULO = ?", {modulo});
        bool aberta = false;
        // Shared by both paths: a modal form is checked inside the script's callback, a non-modal
        // one after the trigger has returned. It returns nothing, so ASSERT_NE may be used, though
        // it leaves just this lambda.
        const auto confere = [&](QDialog* d) {
            aberta = true;
            EXPECT_EQ(d->property("provisorio").toBool(), !c.real);
            if (c.real) {
                auto* protegido = qobject_cast<shell::FormularioProtegido*>(d);
                ASSERT_NE(protegido, nullptr);
                EXPECT_TRUE(protegido->carregado()) << "loaded once the gate let it through";
            } else {
                EXPECT_NE(d->findChild<QWidget*>("lblProvisorio"), nullptr);
            }
        };
        // The helpdesk opens on an issuing firm, the slip e-mailing on firm 1:
        // one for its load, gone after it.
        const bool comEmpresa =
            c.formulario == QStringLiteral("FRMCHAMADOS") || c.formulario == QStringLiteral("FrmBoletos");
        if (comEmpresa)
            cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID) "
                         "VALUES (1, 'PADARIA', '11.222.333/0001-81', '123', 'RUA A, 10', 'CENTRO', 'SP', 'SAO PAULO')");
        // The quote list has a quote to list (an empty one says so at its load).
        const bool comOrcamento = c.formulario == QStringLiteral("FrmConsultaOrcamento");
        if (comOrcamento)
            cx().executa("INSERT INTO ORCAMENTO (ORC_COD, ORC_STATUS) VALUES ('1', 'P')");
        testsupport::ScriptedInteraction roteiro;
        // The collection desk's load lists the due call-backs: with none it says so.
        const bool comRetornos = c.formulario == QStringLiteral(u"FrmCobrança");
        // Expected ahead of the modal form because the load, which raises the message, runs before
        // the form is shown.
        if (comRetornos)
            roteiro.expect(Icon::Information, QStringLiteral("Aviso.."),
                           QStringLiteral(u"Não há Registro de Retorno de Ligação."), Button::Ok);
        if (c.modal)
            roteiro.expectModal(c.formulario, [&](QDialog* d) {
                confere(d);
                return int(QDialog::Rejected);
            });
        entrada->trigger();
        if (!c.modal) {
            // Owns the window, so it is deleted at the end of this block even when an assertion
            // ends the test early.
            std::unique_ptr<QWidget> solta(tiraJanelaSolta(c.formulario));
            ASSERT_NE(solta, nullptr);
            confere(qobject_cast<QDialog*>(solta.get()));
        }
        EXPECT_TRUE(aberta);
        // Any message beyond the announced one would also point to a load that did not go through
        // cleanly.
        EXPECT_EQ(roteiro.messages().size(), comRetornos ? 1 : 0);
        if (comEmpresa)
            cx().executa("DELETE FROM EMPRESAS");
        if (comOrcamento)
            cx().executa("DELETE FROM ORCAMENTO");
    }
}

// The operator register opened from the main window, driven by its buttons.
struct OperadorPeloMenu : ProgramaLigado {
    OperadorPeloMenu()
    {
        // Operator 1 is the session's own record and the sole row, so the next free code is 2. The
        // form is then granted without any control rows; each test adds those it needs.
        operador(1, 1, "ADMIN", "1");
        libera("CADASTRO DE OPERADOR", "FRMCADOPERADOR", {});
    }
    // Code and operator number are separate columns and may differ. The password goes through
    // RegistroSenha(), so the SENHA column has to be checked with ConfereSenha().
    static void operador(int cod, int numero, const QString& nome, const QString& senha)
    {
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, SENHA, STATUS, SHSTATUS, SHEDITA) "
                     "VALUES (?, ?, ?, ?, 'USU', 'A', 'N')",
                     {cod, numero, nome, core::RegistroSenha(senha)});
    }
    static std::string campo(const QString& coluna, int cod)
    {
        return consulta("SELECT " + coluna + " FROM SENHA_ABERTURA WHERE SHCOD = ?", {cod});
    }
    // Opens it through the menu entry and the gate, runs acoes on the shown form.
    void abre(testsupport::ScriptedInteraction& roteiro, const std::function<void(QDialog*)>& acoes)
    {
        // A new main window for each call, owned here, so it lives until the modal form has been
        // closed.
        std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
        bool aberta = false;
        roteiro.expectModal("frmCadOperador", [&](QDialog* d) {
            aberta = true;
            // The callback puts the form on screen itself and waits until it is exposed, so that
            // the simulated clicks and keys reach a window that is really shown.
            d->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            acoes(d);
            d->hide();
            return int(QDialog::Rejected);
        });
        principal->findChild<QAction*>("mnuOperador")->trigger();
        EXPECT_TRUE(aberta);
    }
    // Records a failure and still returns the null pointer, so callers have to test it before use.
    static QPushButton* botao(QDialog* d, const char* nome)
    {
        auto* b = d->findChild<QPushButton*>(nome);
        EXPECT_NE(b, nullptr) << nome;
        return b;
    }
    static void clica(QDialog* d, const char* nome)
    {
        if (QPushButton* b = botao(d, nome))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // Sends real key events after clearing the box, so whatever the form does while someone types
    // also happens here. A missing box leaves this helper, not the calling test.
    static void digita(QDialog* d, const char* caixa, const QString& texto)
    {
        auto* c = d->findChild<QLineEdit*>(caixa);
        ASSERT_NE(c, nullptr) << caixa;
        c->clear();
        QTest::keyClicks(c, texto);
    }
};

TEST_F(OperadorPeloMenu, NovoOperadorGravadoPelosBotoes)
{
    // The three buttons are granted by their AUTORIZA name. The caption "x" matches none of them,
    // so the grant does not rest on the caption.
    for (const char* b : {"BTNNOVO", "BTNSALVAR", "BTNEXCLUIR"})
        controle(b, "x", "S");
    testsupport::ScriptedInteraction roteiro;
    abre(roteiro, [&](QDialog* d) {
        clica(d, "btnNovo");
        // Novo proposes the next free number in both boxes: with operator 1 alone in the table,
        // that is 2.
        EXPECT_EQ(d->findChild<QLineEdit*>("TXTCODIGO")->text(), "2");
        EXPECT_EQ(d->findChild<QLineEdit*>("txtOperador")->text(), "2");
        digita(d, "txtNome", "maria");
        digita(d, "txtSenha", "4321");
        // Announced just before the click that raises it, so a message appearing earlier, while
        // typing, would not be covered by it.
        roteiro.expect(Icon::Warning, QStringLiteral(u"Atenção"), "Registro Adicionado com Sucesso", Button::Ok);
        clica(d, "btnSalvar");
        roteiro.verifyDone();
    });
    // The name was typed as "maria" and is stored in upper case. QUEMALT holds the session's
    // operator, 1, not the new one.
    EXPECT_EQ(campo("SHNOM", 2), "MARIA");
    EXPECT_EQ(campo("SHNROPER", 2), "2");
    EXPECT_EQ(campo("QUEMALT", 2), "1");
    EXPECT_TRUE(core::ConfereSenha("4321", QString::fromStdString(campo("SENHA", 2))));
}

TEST_F(OperadorPeloMenu, EdicaoGravadaPelosBotoes)
{
    for (const char* b : {"BTNNOVO", "BTNSALVAR", "BTNEXCLUIR"})
        controle(b, "x", "S");
    operador(2, 2, "JOANA", "11");
    testsupport::ScriptedInteraction roteiro;
    abre(roteiro, [&](QDialog* d) {
        digita(d, "TXTCODIGO", "2");
        // Return in the code box loads the record, so the name must be JOANA before anything is
        // changed.
        QTest::keyClick(d->findChild<QLineEdit*>("TXTCODIGO"), Qt::Key_Return);
        EXPECT_EQ(d->findChild<QLineEdit*>("txtNome")->text(), "JOANA");
        digita(d, "txtNome", "joana silva");
        digita(d, "txtOperador", "22");
        // The confirmation comes first and the success message follows once the change is
        // accepted.
        roteiro.expect(Icon::Question, "KORVANTO", "Deseja alterar os dados desse operador?", Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, "KORVANTO", "Registro Alterado com Sucesso!", Button::Ok);
        clica(d, "btnSalvar");
        roteiro.verifyDone();
    });
    // Still two rows: the save updated record 2 instead of adding a third. SHCOD stays 2 while the
    // operator number moves to 22.
    EXPECT_EQ(consulta("SELECT COUNT(*) FROM SENHA_ABERTURA"), "2");
    EXPECT_EQ(campo("SHNOM", 2), "JOANA SILVA");
    EXPECT_EQ(campo("SHNROPER", 2), "22");
    EXPECT_TRUE(core::ConfereSenha("11", QString::fromStdString(campo("SENHA", 2)))) << "no new password typed: the old one stays";
}

// Rights refused to Salvar and Excluir: the buttons are marked and disabled, and a
// click on them writes nothing; the granted Novo still works.
TEST_F(OperadorPeloMenu, BotoesRecusadosNaoGravamNemExcluem)
{
    // Real captions this time, because the marking with # is checked on the buttons below.
    controle("BTNNOVO", "Novo", "S");
    controle("BTNSALVAR", "Salvar", "N");
    controle("BTNEXCLUIR", "Excluir", "N");
    operador(2, 2, "JOANA", "11");
    testsupport::ScriptedInteraction roteiro;
    abre(roteiro, [&](QDialog* d) {
        const struct { const char* nome; const char* texto; bool ativo; } botoes[] = {
            {"btnNovo", "Novo", true}, {"btnSalvar", "#Salvar#", false}, {"btnExcluir", "#Excluir#", false}};
        for (const auto& b : botoes) {
            QPushButton* p = botao(d, b.nome);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->text().toStdString(), b.texto);
            EXPECT_EQ(p->isEnabled(), b.ativo) << b.nome;
        }
        clica(d, "btnNovo");
        // Codes 1 and 2 are taken, so the granted Novo proposes 3.
        EXPECT_EQ(d->findChild<QLineEdit*>("TXTCODIGO")->text(), "3");
        digita(d, "txtNome", "intrusa");
        digita(d, "txtSenha", "9");
        clica(d, "btnSalvar");
        // After the refused save, an existing record is loaded so that Excluir would have
        // something to act on.
        digita(d, "TXTCODIGO", "2");
        QTest::keyClick(d->findChild<QLineEdit*>("TXTCODIGO"), Qt::Key_Return);
        EXPECT_EQ(d->findChild<QLineEdit*>("txtNome")->text(), "JOANA");
        clica(d, "btnExcluir");
    });
    // Not even a confirmation question may appear: the clicks on the disabled buttons must stop
    // before any of the form's code runs.
    EXPECT_TRUE(roteiro.messages().isEmpty());
    // ADMIN and JOANA are still the sole rows, and JOANA's status is checked too, so a deletion
    // that just changes the status would not slip past the count.
    EXPECT_EQ(consulta("SELECT COUNT(*) FROM SENHA_ABERTURA"), "2");
    EXPECT_EQ(campo("SHSTATUS", 2), "A");
}
