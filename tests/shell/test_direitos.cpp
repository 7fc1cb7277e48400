/*
 * Tests the operators' rights, kept in two tables: FRM_AUTORIZADOS has the rows for operator and
 * form, IT_AUTORIZADOS those for operator and control, tied to the form's row by its id. The gate
 * reads the form's row before the form loads and, when the operator has none, records the form as
 * denied so that it can be granted later. Control rows then decide whether a button or field is
 * enabled and how it is marked. The tests write rows directly, open or check a form, and read both
 * the messages and the tables back.
 */
#include "shell/direitos.h"
#include "shell/formularioprotegido.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "core/sessao.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

struct Direitos : testing::Test {
    Direitos()
    {
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Both tables start empty, because the tests compare exact ids and row counts. The
        // session's operator is "7", and rows for other operators are there to be ignored.
        cx().executa("DELETE FROM FRM_AUTORIZADOS");
        cx().executa("DELETE FROM IT_AUTORIZADOS");
        core::reiniciaSessao();
        core::sessao().NRO_OPERADOR = "7";
        shell::ACESSO_MODULO() = false;
    }
    // The registered forms and the gate are kept outside the fixture, so they are cleared here and
    // do not reach the next test.
    ~Direitos() override { core::esqueceFormularios(); core::instalaPortao({}); }
    static void formulario(const QString& operador, const QString& modulo, const QString& flag, int id,
                           const QString& caption = "CADASTRO")
    {
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES (?, ?, ?, ?, ?)",
                     {caption, operador, id, modulo, flag});
    }
    // The id must be the MOD_ID of the form's row for the same operator, since that number is what
    // ties a control to its form.
    static void controle(const QString& operador, int id, const QString& autoriza, const QString& flag,
                         const QString& tipo, const QString& caption)
    {
        cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, TIPO_PROP, CAPTION) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {operador, id, autoriza, flag, tipo, caption});
    }
    static QStringList linhas(const QString& sql)
    {
        // Each row becomes its fields joined by "|". Rows come in the server's order, so a query
        // that can return several needs an ORDER BY to be compared.
        QStringList out;
        const core::Registros r = cx().consulta(sql);
        for (const auto& l : r.linhas()) {
            QStringList c;
            for (const QVariant& v : l)
                c << v.toString();
            out << c.join('|');
        }
        return out;
    }
};

QDialog* dialogo(const char* nome, const QString& titulo)
{
    // The object name in upper case is the form's key in the tables (FrmCadCli is found as
    // FRMCADCLI), and the title is what gets stored as its caption. The dialog has no parent, so
    // the caller owns it.
    auto* d = new QDialog;
    d->setObjectName(nome);
    d->setWindowTitle(titulo);
    return d;
}

// One line of the gate's decision table: the row stored for the form, whether the check is silent,
// and the access and message that must follow.
struct CasoPortao {
    const char* nome;
    const char* operadorDaLinha;   // nullptr: no row for the form
    const char* flag;
    bool silencioso;
    bool acesso;
    const char16_t* mensagem;      // nullptr: no message
};

class PortaoPorCaso : public Direitos, public testing::WithParamInterface<CasoPortao> {};

TEST_P(PortaoPorCaso, DecideEAvisaComoAsLinhasMandam)
{
    const CasoPortao& c = GetParam();
    if (c.operadorDaLinha)
        formulario(c.operadorDaLinha, "FRMCADCLI", c.flag, 4);
    testsupport::ScriptedInteraction roteiro;
    if (c.mensagem)
        roteiro.expect(Icon::Critical, "Atenção", QString::fromUtf16(c.mensagem), Button::Ok);
    std::unique_ptr<QDialog> form(dialogo("FrmCadCli", "Cadastro de Clientes"));
    // Starting from the opposite of the expected answer makes the test fail if the check leaves
    // the flag untouched.
    shell::ACESSO_MODULO() = !c.acesso;   // the check always sets it
    shell::VerificaAcessoModulo(form.get(), c.silencioso);
    EXPECT_EQ(shell::ACESSO_MODULO(), c.acesso);
    if (c.mensagem) {
        ASSERT_EQ(roteiro.messages().size(), 1);
        EXPECT_EQ(roteiro.messages()[0].text, QString::fromUtf16(c.mensagem));
        EXPECT_EQ(roteiro.messages()[0].title, u"Atenção");
    } else {
        EXPECT_TRUE(roteiro.messages().isEmpty());
    }
}

// Two refusals with different causes: SemAutonomia when the operator has a row whose flag is not
// S, SemNivel when there is no row for that operator.
const char16_t* const SemAutonomia = u"Operador não tem autonomia para trabalhar neste módulo";
const char16_t* const SemNivel = u"Seu nível de operador não da autonomia para trabalhar neste módulo";

// Only S in either case opens the form; N, n and an unknown letter such as X refuse it alike.
// Operator "70" begins with the session's "7", so a match by prefix would wrongly grant access. A
// silent check changes the message and not the answer.
INSTANTIATE_TEST_SUITE_P(Casos, PortaoPorCaso, testing::Values(
    CasoPortao{"sem_linha", nullptr, "", false, false, SemNivel},
    CasoPortao{"sem_linha_silencioso", nullptr, "", true, false, nullptr},
    CasoPortao{"linha_de_outro_operador", "70", "S", false, false, SemNivel},
    CasoPortao{"flag_N", "7", "N", false, false, SemAutonomia},
    CasoPortao{"flag_n", "7", "n", false, false, SemAutonomia},
    CasoPortao{"flag_N_silencioso", "7", "N", true, false, nullptr},
    CasoPortao{"flag_outra", "7", "X", false, false, SemAutonomia},
    CasoPortao{"flag_S", "7", "S", false, true, nullptr},
    CasoPortao{"flag_s", "7", "s", false, true, nullptr}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Direitos, RecusaSemLinhaRegistraFormularioNegadoComProximoId)
{
    // The new row takes the id after 41 although that row belongs to another operator. A number
    // taken from the count of rows would give 2, not 42.
    formulario("3", "FRMOUTRO", "S", 41);
    shell::instalaPortaoDeAcesso();
    core::registraFormulario("FrmCadForn", [](QWidget*) { return dialogo("FrmCadForn", u"Cadastro de Fornecedor"_qs); });
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Atenção", QString::fromUtf16(SemNivel), Button::Ok);
    EXPECT_FALSE(core::abreFormularioProtegido("FrmCadForn", "x"));
    EXPECT_EQ(linhas("SELECT MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG FROM FRM_AUTORIZADOS WHERE MOD_OPER = '7'"),
              QStringList {u"CADASTRO DE FORNECEDOR|7|42|FRMCADFORN|N"_qs});
    // Met again: the row is there, denied, and no second row is added.
    roteiro.expect(Icon::Critical, "Atenção", QString::fromUtf16(SemAutonomia), Button::Ok);
    // The first refusal stored a row with flag N, so this one has a row to read and the message
    // changes from SemNivel to SemAutonomia.
    EXPECT_FALSE(core::abreFormularioProtegido("FrmCadForn", "x"));
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM FRM_AUTORIZADOS").campo(0).toInt(), 2);
}

TEST_F(Direitos, PrimeiroRegistroNumaTabelaVaziaTemIdUm)
{
    std::unique_ptr<QDialog> form(dialogo("FrmAgenda", "Agenda"));
    shell::RegistraModulo(form.get());
    // Registering again must not add a row: the query below, which has no filter, expects exactly
    // one.
    shell::RegistraModulo(form.get());
    EXPECT_EQ(linhas("SELECT MOD_ID, MOD_CAPTION, MOD_FLAG FROM FRM_AUTORIZADOS"), QStringList {"1|AGENDA|N"});
}

TEST_F(Direitos, RegistroDeControlesGravaFormularioEControleNegados)
{
    std::unique_ptr<QDialog> form(dialogo("FrmContas", "Contas a Pagar"));
    auto* salvar = new QPushButton("Salvar", form.get());
    salvar->setObjectName("btnSalvar");
    auto* valor = new QLineEdit("10,00", form.get());
    valor->setObjectName("txtValor");
    auto* dica = new QPushButton("?", form.get());
    dica->setObjectName("btnDica");
    dica->setToolTip("Ajuda");
    // Operator 8 already has this form under id 5. Operator 7 does not share that row but gets its
    // own with id 6, and the three controls hang from it.
    formulario("8", "FRMCONTAS", "S", 5);

    shell::RegistraControlesModulo(salvar, form.get(), "caption");
    shell::RegistraControlesModulo(valor, form.get(), "text");
    // The property name selects which text is stored: here the tooltip "Ajuda", not the button's
    // "?".
    shell::RegistraControlesModulo(dica, form.get(), "ToolTipText");
    // Registering a control creates the form's row as well when it is missing. This path keeps the
    // caption as typed and writes a small n, while RegistraModulo stores the caption in upper case
    // with N; the gate refuses both letters.
    EXPECT_EQ(linhas("SELECT MOD_CAPTION, MOD_ID, MODULO, MOD_FLAG FROM FRM_AUTORIZADOS WHERE MOD_OPER = '7'"),
              QStringList {"Contas a Pagar|6|FRMCONTAS|n"});
    EXPECT_EQ(linhas("SELECT AUTORIZA, ID_MOD, CAPTION, TIPO_PROP, MOD_FLAG FROM IT_AUTORIZADOS "
                     "WHERE MOD_OPER = '7' ORDER BY AUTORIZA"),
              (QStringList {"BTNDICA|6|Ajuda|TOOLTIPTEXT|N", "BTNSALVAR|6|Salvar|CAPTION|N", "TXTVALOR|6|10,00|TEXT|N"}));

    // A later registration keeps the first caption and stores the property as passed.
    salvar->setText("#Salvar#");
    // "#Salvar#" is how a denied button looks. Storing it would lose the real caption, which is
    // why the first one is kept.
    shell::RegistraControlesModulo(salvar, form.get(), "Caption");
    EXPECT_EQ(linhas("SELECT CAPTION, TIPO_PROP FROM IT_AUTORIZADOS WHERE AUTORIZA = 'BTNSALVAR'"),
              QStringList {"Salvar|Caption"});
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM IT_AUTORIZADOS").campo(0).toInt(), 3);
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM FRM_AUTORIZADOS").campo(0).toInt(), 2);
}

TEST_F(Direitos, AplicacaoHabilitaDesabilitaEMarcaConformeOTipo)
{
    struct Caso {
        const char* nome;
        const char* flag;        // nullptr: no row
        const char* tipo;
        bool habilitado;
        const char* texto;
        const char* dica;
    };
    // A denied control is disabled, and it gets the # marks when the property is CAPTION or TEXT,
    // whatever the case of the name. With ToolTipText the button is disabled but neither its text
    // nor its tooltip is marked.
    const Caso casos[] = {
        {"btnA", "N", "CAPTION", false, "#Gravar#", "dica"},
        {"btnB", "N", "Caption", false, "#Gravar#", "dica"},
        {"btnC", "S", "CAPTION", true, "Gravar", "dica"},
        {"btnD", "s", "CAPTION", true, "Gravar", "dica"},
        {"btnE", "N", "ToolTipText", false, "Gravar", "dica"},
        {"btnF", "N", "TEXT", false, "#Gravar#", "dica"},
        {"btnG", "X", "CAPTION", false, "Gravar", "dica"},   // neither flag: left as the form made it
        {"btnH", nullptr, "", false, "Gravar", "dica"},
    };
    std::unique_ptr<QDialog> form(dialogo("FrmCadFunc", "Funcionarios"));
    // The form's id 9 is the one given to the control rows below; under another id they would not
    // be found for this form.
    formulario("7", "FRMCADFUNC", "S", 9);
    for (const Caso& c : casos) {
        auto* b = new QPushButton("Gravar", form.get());
        b->setObjectName(c.nome);
        b->setToolTip("dica");
        if (c.flag)
            controle("7", 9, QString(c.nome).toUpper(), c.flag, c.tipo, "Gravar");
        // A new button is enabled, so disabling it first shows that the call does not switch it on
        // when the flag is unknown or the row is missing.
        if (QString(c.flag) == "X" || !c.flag)
            b->setEnabled(false);   // the form's own state stays
        shell::AplicaPermissaoControle(b, form.get());
        EXPECT_EQ(b->isEnabled(), c.habilitado) << c.nome;
        EXPECT_EQ(b->text(), c.texto) << c.nome;
        EXPECT_EQ(b->toolTip(), c.dica) << c.nome;
    }
    auto* caixa = new QLineEdit("abc", form.get());
    caixa->setObjectName("txtObs");
    controle("7", 9, "TXTOBS", "N", "TEXT", "abc");
    // The marks go on a field's content as they do on a button's text, so "abc" is shown as
    // "#abc#".
    shell::AplicaPermissaoControle(caixa, form.get());
    EXPECT_FALSE(caixa->isEnabled());
    EXPECT_EQ(caixa->text(), "#abc#");
    // Another operator's row decides nothing for this one.
    auto* outro = new QPushButton("Sair", form.get());
    outro->setObjectName("btnSair");
    // Same form id and a denied flag, but for operator 8: the lookup must take the operator into
    // account as well as the id and the control.
    controle("8", 9, "BTNSAIR", "N", "CAPTION", "Sair");
    shell::AplicaPermissaoControle(outro, form.get());
    EXPECT_TRUE(outro->isEnabled());
    EXPECT_EQ(outro->text(), "Sair");
}

// A gated form whose load code writes: it must never run for a refused operator.
class FrmGravaAoCarregar : public shell::FormularioProtegido {
public:
    // Static, so that the count survives the form objects, which come and go with each opening; a
    // test must set it to zero before it starts.
    static inline int carregamentos = 0;
    QPushButton* btnGravar;
    FrmGravaAoCarregar()
        : btnGravar(new QPushButton("Gravar", this))
    {
        // These two names, in upper case, are the keys under which the form and its button are
        // stored and looked up.
        setObjectName("FrmGravaAoCarregar");
        setWindowTitle("Grava ao Carregar");
        btnGravar->setObjectName("btnGravar");
        protege(btnGravar, "caption");
    }
protected:
    void carrega() override
    {
        ++carregamentos;
        // Leaves a trace in the database for each load, with id 901 for the first. The operator
        // 'x' keeps the row out of the queries made for operator 7.
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES ('CARREGOU', 'x', ?, 'CARREGOU', 'S')", {900 + carregamentos});
    }
};

TEST_F(Direitos, FormularioRecusadoNaoRodaSeuCarregamento)
{
    FrmGravaAoCarregar::carregamentos = 0;
    shell::instalaPortaoDeAcesso();
    QPointer<FrmGravaAoCarregar> aberto;
    core::registraFormulario("FrmGravaAoCarregar", [&](QWidget*) { return aberto = new FrmGravaAoCarregar; });
    {
        testsupport::ScriptedInteraction roteiro;
        // The tables are empty, yet the message is SemAutonomia and not SemNivel: the protected
        // form records its button before the gate decides, and that also creates the form's row
        // with flag n. The gate then finds a denied row instead of none.
        roteiro.expect(Icon::Critical, "Atenção", QString::fromUtf16(SemAutonomia), Button::Ok);
        EXPECT_FALSE(core::abreFormularioProtegido("FrmGravaAoCarregar", "x"));
    }
    EXPECT_EQ(FrmGravaAoCarregar::carregamentos, 0);
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM FRM_AUTORIZADOS WHERE MODULO = 'CARREGOU'").campo(0).toInt(), 0);
    EXPECT_EQ(linhas("SELECT MOD_CAPTION, MOD_FLAG FROM FRM_AUTORIZADOS WHERE MOD_OPER = '7'"),
              QStringList {"Grava ao Carregar|n"});
    // The button is recorded although the form was refused, so its permission can be set before
    // the operator has ever seen the form.
    EXPECT_EQ(linhas("SELECT AUTORIZA, CAPTION, TIPO_PROP, MOD_FLAG FROM IT_AUTORIZADOS"),
              QStringList {"BTNGRAVAR|Gravar|CAPTION|N"});

    // Allowed form, denied button: it loads once and shows the button marked.
    cx().executa("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = 'S' WHERE MOD_OPER = '7'");
    {
        testsupport::ScriptedInteraction roteiro;
        bool marcado = false;
        // The handler runs while the form is open, so it sees the button after the permissions
        // were applied. The form's row is now S but the button's is still N, hence disabled and
        // marked.
        roteiro.expectModal("FrmGravaAoCarregar", [&](QDialog* d) {
            auto* b = d->findChild<QPushButton*>("btnGravar");
            marcado = !b->isEnabled() && b->text() == "#Gravar#";
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(core::abreFormularioProtegido("FrmGravaAoCarregar", "x"));
        EXPECT_TRUE(marcado);
    }
    // The refused attempt added nothing to the count; only the allowed opening loaded.
    EXPECT_EQ(FrmGravaAoCarregar::carregamentos, 1);

    // Once allowed, the next load shows it as it is.
    cx().executa("UPDATE IT_AUTORIZADOS SET MOD_FLAG = 'S'");
    testsupport::ScriptedInteraction roteiro;
    bool liberado = false;
    // The permission is read again at each opening: this form shows its button enabled and with
    // its plain text, without the marks of the previous one.
    roteiro.expectModal("FrmGravaAoCarregar", [&](QDialog* d) {
        auto* b = d->findChild<QPushButton*>("btnGravar");
        liberado = b->isEnabled() && b->text() == "Gravar";
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(core::abreFormularioProtegido("FrmGravaAoCarregar", "x"));
    EXPECT_TRUE(liberado);
}

TEST_F(Direitos, RecusaSilenciosaNaoAvisaNemCarrega)
{
    FrmGravaAoCarregar::carregamentos = 0;
    shell::instalaPortaoDeAcesso();
    core::registraFormulario("FrmGravaAoCarregar", [](QWidget*) { return new FrmGravaAoCarregar; });
    testsupport::ScriptedInteraction roteiro;
    // The operator has no row here, so access is refused; with the message suppressed, the false
    // result is what tells the caller. The load must be skipped just as in a refusal with a
    // message.
    EXPECT_FALSE(core::abreFormularioProtegido("FrmGravaAoCarregar", "x", nullptr, true, true));
    EXPECT_EQ(FrmGravaAoCarregar::carregamentos, 0);
    EXPECT_TRUE(roteiro.messages().isEmpty());
}

} // namespace
