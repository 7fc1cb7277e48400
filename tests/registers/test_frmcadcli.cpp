/*
 * Drives the customer register and its additional-phones window against a test database, from
 * opening and navigation to saving, deletion, delivery places, searches and rights. The fixture
 * empties the tables, seeds a few cities and states, captures the geocoding requests and opens the
 * form on first use, so settings and rows a test needs at opening must be written before the first
 * widget access. Tests fill boxes by object name, script the expected messages, click, and then
 * read the table columns directly. Clock, geocoding hook and search result are process-wide state,
 * which the fixture or the test must set and put back.
 */
#include "abertura.h"

#include "registers/frmcadcli.h"
#include "registers/frmteladicional.h"
#include "registers/novocodigo.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "widgets/editmonetario.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/mascara.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "shell/mdicadastros.h"
#include "widgets/grade.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Bare digits on purpose: the masked boxes add the punctuation, and it is the punctuated form that
// the tables store and the duplicate check must match.
const char* const CPF_VALIDO = "52998224725";
const char* const CNPJ_VALIDO = "11222333000181";

const QString NOVO = u"Deseja salvar esse cadastro ?"_qs;
const QString ALTERACOES = u"Deseja salvar as alterações feitas ?"_qs;
const QString OUTRO_TERMINAL =
    u"Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente."_qs;
// Asked when the customer has no delivery place stored; the next text replaces it once there is
// one.
const QString LOCAL_MESMO = u"O local de entrega é o mesmo do cadastro ?"_qs;
const QString LOCAL_EDITAR = u"Essa empresa ja tem o local de entrega cadastrado, deseja editar ?"_qs;
const QString REATIVA_NAVEGANDO = u"Este cliente foi excluido.\r\nDeseja reativa-lo?"_qs;
const QString SAIR = u"Deseja realmente sair deste formulário?"_qs;
// 1644 is the number MySQL reports for an error raised by SIGNAL, which is how the trigger in the
// phone-book failure test refuses the insert. The trigger's own message text isn't part of what
// the operator reads.
const QString FALHA_AGENDA = u"O banco de dados recusou a operação, que não foi concluída (erro 1644)."_qs;

// Table and condition are spliced into the statement, so they must come from the tests' own
// literals; only the values are bound.
int conta(const QString& tabela, const QString& condicao = "1=1", const QVariantList& valores = {})
{
    return cx().consulta("SELECT COUNT(*) FROM " + tabela + " WHERE " + condicao, valores).campo(0).toInt();
}

// The column name goes into the SELECT as it is, so an expression such as a CAST works too. A
// missing customer yields a marker text that no expected value matches.
QString coluna(int codigo, const QString& nome)
{
    const core::Registros r = cx().consulta("SELECT " + nome + " FROM CLIENTES WHERE CLICOD = ?", {codigo});
    return r.eof() ? "<sem linha>" : r.texto(0);
}

// The legal name is derived from the trade name: "CINCO" is stored with "CINCO LTDA", which later
// checks rely on. Extra assignments are appended after the four bound columns, and their values
// must come in the same order as their question marks.
void insereCliente(int codigo, const QString& fantasia, const QString& status = "A",
                   const QString& extras = {}, const QVariantList& valores = {})
{
    QVariantList v {codigo, fantasia, fantasia + " LTDA", status};
    v += valores;
    cx().executa("INSERT INTO CLIENTES SET CLICOD = ?, CLINOM = ?, CLIRAZ = ?, CLISTATUS = ?, CLIUF = 'RJ', "
                 "CLICID = 'NITEROI', CLIBAI = 'CENTRO'"
                     + (extras.isEmpty() ? QString() : ", " + extras),
                 v);
}

// MySQL's count of statements sent in this session; column 0 is the variable's name and column 1
// its value. The SHOW statement is itself counted, so a caller taking a difference subtracts 1.
long long questoes()
{
    return cx().consulta("SHOW SESSION STATUS LIKE 'Questions'").texto(1).toLongLong();
}

// The register as the menu opens it, for an operator granted it and its six buttons.
struct CadCli : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<registers::FrmCadCli> m_dialogo;
    // Codes passed to the geocoding hook, in call order. The hook only records them, so no test
    // looks up an address.
    QStringList geocodificados;

    CadCli()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"CLIENTES", "TEL_AGENDA", "CIDADES", "ESTADOS", "LOCAL_ENTREGA_CLIENTE", "TELEFONES",
                              "CHAMADOS", "CONFIGURA", "EMPRESAS", "OPERADORA_CELULAR", "cad_segmento"})
            cx().executa(QString("DELETE FROM ") + t);
        // A test that stops before its own DROP would leave the trigger behind, and later
        // phone-book inserts would go on failing.
        cx().executa("DROP TRIGGER IF EXISTS falha_agenda");
        // Two cities in RJ and one in SP: enough to see the city list narrow to two, and to catch
        // a city typed under the wrong state.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3303302', 'RJ', 'NITEROI'), "
                     "('3304557', 'RJ', 'RIO DE JANEIRO'), ('3550308', 'SP', 'SAO PAULO')");
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('33', 'RJ', 'Rio de Janeiro'), "
                     "('35', 'SP', 'Sao Paulo')");
        // The hook captures this fixture, so the destructor has to uninstall it before the object
        // goes away.
        registers::instalaGeocodificacaoCliente([this](const QString& c) { geocodificados << c; });
        registerstest::concedeDireitos("FrmCadCli", {"BtnNovo", "btnSalvar", "btnExcluir", "btnclicid",
                                                     "btnListagem", "SkinButton1"});
    }
    ~CadCli() override
    {
        registers::instalaGeocodificacaoCliente({});
        // Ends a fixed time that a test may have set, even when the test stopped early, so the
        // next one sees the real clock.
        platform::fixaAgora(std::nullopt);
    }

    static std::unique_ptr<registers::FrmCadCli> abre()
    {
        return registerstest::abrePeloPortao<registers::FrmCadCli>("FrmCadCli", "Cadastro de Clientes");
    }
    registers::FrmCadCli& form()
    {
        if (!m_dialogo)
            m_dialogo = abre();
        return *m_dialogo;
    }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    // A state chosen from the list, as a click on it does.
    void escolheEstado(const QString& uf)
    {
        QComboBox* c = combo("TxtEstCli");
        const int i = c->findText(uf);
        ASSERT_GE(i, 0) << uf.toStdString();
        ASSERT_GT(i, 0) << "the state before it is chosen first";
        c->setCurrentIndex(i - 1);
        QTest::keyClick(c, Qt::Key_Down);   // the next state of the list, as the keyboard chooses it
        ASSERT_EQ(c->currentText(), uf);
    }
    // Looks a child up by type and object name, line edits by default. A wrong name is reported
    // here with its text, though the null pointer is still returned to the caller.
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        W* r = form().findChild<W*>(nome);
        EXPECT_NE(r, nullptr) << nome;
        return r;
    }
    core::MascaraEdit* m(const char* nome) { return w<core::MascaraEdit>(nome); }
    QComboBox* combo(const char* nome) { return w<QComboBox>(nome); }
    QString texto(const char* nome) { return w(nome)->text(); }
    // Sent straight to the widget, so enter and leave handling runs without an active window.
    // Tests that check where the focus really goes show and activate the form instead.
    void entra(QWidget* c)
    {
        QFocusEvent fe(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(c, &fe);
    }
    void sai(QWidget* c)
    {
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(c, &fe);
    }
    // Enter in the code box is what loads the customer. A deleted one raises a question, which the
    // caller must script first.
    void carrega(int codigo)
    {
        w("txtCod")->setText(QString::number(codigo));
        QTest::keyClick(w("txtCod"), Qt::Key_Return);
    }
    // A natural person that passes every save check.
    void preenche(const QString& fantasia = "LOJA A")
    {
        w("txtFant")->setText(fantasia);
        w("TxtNCli")->setText(fantasia + " COMERCIO");
        w("TxtEnCli")->setText("RUA DAS FLORES 10");
        w("TxtBaCli")->setText("CENTRO");
        // Edited as text, not chosen from the list; the tests that need the choice itself use
        // escolheEstado().
        combo("TxtEstCli")->setEditText("RJ");
        combo("TxtCdCli")->setEditText("NITEROI");
        // The person type comes first because it decides which document boxes are enabled.
        w<QRadioButton>("optfisica")->click();
        entra(m("TxtCPFCli"));
        m("TxtCPFCli")->setText(CPF_VALIDO);
        m("TxtTFCli")->setText("2123456789");
    }
    // The confirmation comes only after the save's checks pass, so the form must be complete.
    // Answering No still lets the phone-book and geocoding steps run.
    void salvaNovo(Button resposta = Button::Yes)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Novo Cadastro.", NOVO, resposta, Button::No);
        clica("btnSalvar");
    }
};

TEST_F(CadCli, TabelaVaziaPropoeUmENavegacaoLimpa)
{
    EXPECT_EQ(texto("txtCod"), "1");
    EXPECT_EQ(texto("txtDTCadcli"), platform::hoje().toString("dd/MM/yyyy"));
    EXPECT_EQ(texto("txtLimite"), "00,00");
    EXPECT_EQ(form().windowTitle(), "Cadastro de Clientes");
    w("txtFant")->setText("X");
    // With no customers at all, both navigation buttons just clear the form, and forward proposes
    // code 1 again.
    clica("SkinButton3");
    EXPECT_EQ(texto("txtFant"), "");
    EXPECT_FALSE(form().cliente());
    w("txtCod")->setText("1");
    w("txtFant")->setText("X");
    clica("SkinButton2");
    EXPECT_EQ(texto("txtFant"), "");
    EXPECT_EQ(texto("txtCod"), "1");
}

TEST_F(CadCli, NovoClienteGravaCadaColunaAgendaEGeocodificacao)
{
    // Another customer kept with the CNPJ prompt: a natural person is never asked about it.
    insereCliente(1, "OUTRO", "A", "CLICNPJ = '__.___.___/____-__'");
    // Fixed before the form opens, because the registration date is filled in at opening and
    // compared further down.
    platform::fixaAgora(QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7)));
    form();
    EXPECT_EQ(texto("txtCod"), "2");
    preenche();
    w("TxtDTCli")->setText("20/05/1980");
    // A limit together with a due day is what marks a new customer for slips, giving the two "S"
    // flags expected below.
    w("txtLimite")->setText("150,00");
    w<core::EditMonetario>("MskDTV")->setText("10");
    m("MskCEL")->setText("21987654321");
    combo("CMDOPERADORA")->setEditText("");
    w("TxtObs")->setText("cliente antigo");
    w<QCheckBox>("chkNfe")->setChecked(true);
    salvaNovo();

    ASSERT_EQ(conta("CLIENTES", "CLICOD = 2"), 1);
    // What is stored differs from what was typed: masks add punctuation, the birth date is turned
    // to year first, the limit loses its empty cents, and the city's code is looked up from its
    // name. An unused CNPJ is kept as its bare prompt, not as an empty string.
    const std::pair<const char*, QString> esperado[] = {
        {"CLINOM", "LOJA A"},           {"CLIRAZ", "LOJA A COMERCIO"}, {"CLIEND", "RUA DAS FLORES 10"},
        {"CLIUF", "RJ"},                {"CLICID", "NITEROI"},         {"CLICID_COD", "3303302"},
        {"CLICPF", "529.982.247-25"},   {"CLICNPJ", "__.___.___/____-__"}, {"CLIIE", ""},
        {"CLIRG", ""},                  {"CLITEL", "(21)2345-6789"},   {"CLITELTRAB", "(21)987654321"},
        {"CLIDTNASC", "1980/05/20"},    {"CLIDTCAD", platform::hoje().toString("dd/MM/yyyy")},
        {"CLILIMITE", "150"},           {"CLIDTVC", "10"},             {"CLIBOLETO", "S"},
        {"CLIBOLONLINE", "S"},          {"CLINFE", "S"},               {"CLICARTAO", "N"},
        {"CLITIPO", "F"},               {"CLISTATUS", "A"},            {"CLIOBS", "cliente antigo"},
        {"CLITEL_RESPONSAVEL", "(__)_____-____"},
    };
    for (const auto& [c, v] : esperado)
        EXPECT_EQ(coluna(2, c), v) << c;
    // The time of the save, as "YYYY-MM-DD HH:MM:SS".
    EXPECT_EQ(coluna(2, "CAST(CLIDTALT AS CHAR)"), "2026-03-04 09:08:07");
    // The registration date is stored day first as text, unlike the time of the last change.
    EXPECT_EQ(coluna(2, "CLIDTCAD"), "04/03/2026");
    // The default password, as a salted hash.
    EXPECT_TRUE(core::RegistroEhHash(coluna(2, "CLISENHA")));
    // A salted hash differs at each save, so it can't be compared with a fixed text; it has to be
    // checked by verifying the password against it.
    EXPECT_TRUE(core::ConfereSenha("bex604", coluna(2, "CLISENHA")));
    // The save also adds the trade name and phone to the phone book and hands the code to
    // geocoding.
    EXPECT_EQ(conta("TEL_AGENDA", "NOMECO = 'LOJA A' AND TELCO = '(21)2345-6789'"), 1);
    EXPECT_EQ(geocodificados, QStringList {"2"});
    // Cleared, the next code proposed.
    EXPECT_EQ(texto("txtFant"), "");
    EXPECT_EQ(texto("txtCod"), "3");
    EXPECT_EQ(texto("txtLimite"), "00,00");
}

TEST_F(CadCli, SemLimiteNaoMarcaBoletoESenhaPadraoDaConfiguracao)
{
    // The configured default is stored enciphered here and as plain text further down; the form
    // must accept both.
    cx().executa("INSERT INTO CONFIGURA (CONF_CLIENTE_SENHA_PADRAO) VALUES (?)", {core::Cifra("segredo9")});
    form();
    preenche();
    w<core::EditMonetario>("MskDTV")->setText("10");
    salvaNovo();
    // The due day is filled in but the limit isn't, so neither slip flag is set.
    EXPECT_EQ(coluna(1, "CLIBOLETO"), "N");
    EXPECT_EQ(coluna(1, "CLIBOLONLINE"), "N");
    EXPECT_TRUE(core::ConfereSenha("segredo9", coluna(1, "CLISENHA")));

    cx().executa("UPDATE CONFIGURA SET CONF_CLIENTE_SENHA_PADRAO = 'simples'");
    preenche("LOJA B");
    // A typed password wins over the configured default. The next customer leaves the box empty
    // and gets the default again.
    w("txtSenha")->setText("minha");
    salvaNovo();
    EXPECT_TRUE(core::ConfereSenha("minha", coluna(2, "CLISENHA")));
    preenche("LOJA C");
    salvaNovo();
    EXPECT_TRUE(core::ConfereSenha("simples", coluna(3, "CLISENHA")));
}

TEST_F(CadCli, NaoAoSalvarNaoGravaClienteMasAgendaEGeocodificacaoSim)
{
    form();
    preenche("SO AGENDA");
    salvaNovo(Button::No);
    // No keeps the customer out of the table, yet the phone-book entry and the geocoding request
    // for code 1 still happen and the form is cleared.
    EXPECT_EQ(conta("CLIENTES"), 0);
    EXPECT_EQ(conta("TEL_AGENDA", "NOMECO = 'SO AGENDA'"), 1);
    EXPECT_EQ(geocodificados, QStringList {"1"});
    EXPECT_EQ(texto("txtFant"), "");
}

TEST_F(CadCli, VerificacoesNaOrdemParamNaPrimeiraFalha)
{
    // The only customer in the table. It owns the CNPJ used by the duplicate case, so every
    // refused save must leave the count at 1.
    insereCliente(7, "DONO DO CNPJ", "A", "CLICNPJ = '11.222.333/0001-81'");
    // One broken field with the message it must raise. A case answered Ok is a plain refusal; one
    // answered No is a question that No turns into a stop.
    struct Caso {
        const char* nome;
        std::function<void(CadCli&)> prepara;
        const char* titulo;
        const char16_t* mensagem;
        Icon icone;
        Button resposta;
    };
    const Caso casos[] = {
        {"codigo", [](CadCli& t) { t.w("txtCod")->clear(); }, "Atenção", u"Falta código do Cliente", Icon::Critical,
         Button::Ok},
        {"razao", [](CadCli& t) { t.w("TxtNCli")->setText("  "); }, "Atenção", u"Falta RAZÃO SOCIAL do cliente",
         Icon::Critical, Button::Ok},
        {"fantasia", [](CadCli& t) { t.w("txtFant")->clear(); }, "Atenção", u"Falta NOME FANTASIA do Cliente",
         Icon::Critical, Button::Ok},
        {"uf", [](CadCli& t) { t.combo("TxtEstCli")->setEditText(""); }, "Atenção", u"Falta UF do Cliente",
         Icon::Critical, Button::Ok},
        {"cidade", [](CadCli& t) { t.combo("TxtCdCli")->setEditText(""); }, "Atenção", u"Falta CIDADE do Cliente",
         Icon::Critical, Button::Ok},
        {"bairro", [](CadCli& t) { t.w("TxtBaCli")->clear(); }, "Atenção", u"Falta BAIRRO do Cliente",
         Icon::Critical, Button::Ok},
        {"cpf",
         [](CadCli& t) { t.m("TxtCPFCli")->setText("52998224700"); t.w("txtFant")->clear(); },
         "Atenção erro!", u"Número de CPF não é válido\r\nDeseja salvar mesmo assim?", Icon::Critical, Button::No},
        {"cnpj",
         [](CadCli& t) {
             // The legal-person type is chosen first so that the CNPJ box is in use. The trade
             // name is emptied as well: if its check ran earlier, its message would appear instead
             // of the duplicate question.
             t.w<QRadioButton>("optjuridica")->click();
             t.entra(t.m("TxtForCNPJ"));
             t.m("TxtForCNPJ")->setText(CNPJ_VALIDO);
             t.w("txtFant")->clear();
         },
         "Erro duplicidade de CNPJ", u"CNPJ ou CGC pertence a outro cadastro.\r\n Deseja continuar mesmo assim?",
         Icon::Critical, Button::No},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A refused save leaves the typed text in place, so each case starts from a cleared and
        // refilled form.
        clica("BtnNovo");
        preenche();
        c.prepara(*this);
        testsupport::ScriptedInteraction roteiro;
        if (c.resposta == Button::Ok)
            roteiro.expect(c.icone, c.titulo, QString::fromUtf16(c.mensagem), c.resposta);
        else
            roteiro.expect(c.icone, c.titulo, QString::fromUtf16(c.mensagem), c.resposta, Button::No);
        clica("btnSalvar");
        EXPECT_EQ(conta("CLIENTES"), 1);
        // No phone-book row either: the checks run before anything is written.
        EXPECT_EQ(conta("TEL_AGENDA"), 0);
    }
    // The duplicate CNPJ answered Yes goes on to the next check; the stored one is the same customer's own.
    clica("BtnNovo");
    preenche();
    w<QRadioButton>("optjuridica")->click();
    entra(m("TxtForCNPJ"));
    m("TxtForCNPJ")->setText(CNPJ_VALIDO);
    w("TxtNCli")->clear();
    testsupport::ScriptedInteraction roteiro;
    // Expected in order: Yes to the duplicate lets the checks go on, and the emptied legal name
    // then stops the save.
    roteiro.expect(Icon::Critical, "Erro duplicidade de CNPJ",
                   u"CNPJ ou CGC pertence a outro cadastro.\r\n Deseja continuar mesmo assim?"_qs, Button::Yes,
                   Button::No);
    roteiro.expect(Icon::Critical, "Atenção", u"Falta RAZÃO SOCIAL do cliente"_qs, Button::Ok);
    clica("btnSalvar");
}

// The save's checks hold their order: two broken at once, only the earlier one
// speaks; once it is mended, the later one does. Consecutive pairs of the list.
TEST_F(CadCli, DuasVerificacoesQuebradasSoAPrimeiraFala)
{
    insereCliente(7, "DONO DO CNPJ", "A", "CLICNPJ = '11.222.333/0001-81'");
    // A check with the means to break and to mend it, so that two can fail together and then be
    // released one at a time.
    struct Verificacao {
        const char* nome;
        std::function<void(CadCli&)> quebra, conserta;
        const char* titulo;
        const char16_t* texto;
        bool pergunta;   // a Yes/No question, stopped by No
    };
    // The array's order is the order under test: code, CNPJ of another customer, CPF, legal name,
    // trade name, state, city, neighbourhood. The loop compares neighbours, so a new check must be
    // placed where the save runs it.
    const Verificacao v[] = {
        {"codigo", [](CadCli& t) { t.w("txtCod")->clear(); }, [](CadCli& t) { t.w("txtCod")->setText("50"); },
         "Atenção", u"Falta código do Cliente", false},
        {"cnpj_de_outro",
         [](CadCli& t) {
             // The form is still set to a natural person here: a filled CNPJ is checked for
             // duplicates whichever type is chosen.
             t.entra(t.m("TxtForCNPJ"));
             t.m("TxtForCNPJ")->setText(CNPJ_VALIDO);
         },
         [](CadCli& t) { t.m("TxtForCNPJ")->setText("11444777000161"); }, "Erro duplicidade de CNPJ",
         u"CNPJ ou CGC pertence a outro cadastro.\r\n Deseja continuar mesmo assim?", true},
        {"cpf", [](CadCli& t) { t.m("TxtCPFCli")->setText("52998224700"); },
         [](CadCli& t) { t.m("TxtCPFCli")->setText(CPF_VALIDO); }, "Atenção erro!",
         u"Número de CPF não é válido\r\nDeseja salvar mesmo assim?", true},
        {"razao", [](CadCli& t) { t.w("TxtNCli")->setText("  "); },
         [](CadCli& t) { t.w("TxtNCli")->setText("LOJA A COMERCIO"); }, "Atenção", u"Falta RAZÃO SOCIAL do cliente",
         false},
        {"fantasia", [](CadCli& t) { t.w("txtFant")->clear(); }, [](CadCli& t) { t.w("txtFant")->setText("LOJA A"); },
         "Atenção", u"Falta NOME FANTASIA do Cliente", false},
        {"uf", [](CadCli& t) { t.combo("TxtEstCli")->setEditText(""); },
         [](CadCli& t) { t.combo("TxtEstCli")->setEditText("RJ"); }, "Atenção", u"Falta UF do Cliente", false},
        {"cidade", [](CadCli& t) { t.combo("TxtCdCli")->setEditText(""); },
         [](CadCli& t) { t.combo("TxtCdCli")->setEditText("NITEROI"); }, "Atenção", u"Falta CIDADE do Cliente", false},
        {"bairro", [](CadCli& t) { t.w("TxtBaCli")->clear(); }, [](CadCli& t) { t.w("TxtBaCli")->setText("CENTRO"); },
         "Atenção", u"Falta BAIRRO do Cliente", false},
    };
    // Presses "Salvar" once and expects exactly this check's message. Questions are answered No,
    // so the save stops there and can't reach a later check.
    const auto fala = [&](const Verificacao& c) {
        testsupport::ScriptedInteraction roteiro;
        if (c.pergunta)
            roteiro.expect(Icon::Critical, c.titulo, QString::fromUtf16(c.texto), Button::No, Button::No);
        else
            roteiro.expect(Icon::Critical, c.titulo, QString::fromUtf16(c.texto), Button::Ok);
        clica("btnSalvar");
    };
    // Eight checks make seven neighbouring pairs, hence i + 1 in the condition.
    for (size_t i = 0; i + 1 < std::size(v); ++i) {
        SCOPED_TRACE(std::string(v[i].nome) + " before " + v[i + 1].nome);
        clica("BtnNovo");
        preenche();
        v[i].quebra(*this);
        v[i + 1].quebra(*this);
        fala(v[i]);
        // Only the first fault is mended, so the second message proves that the later check was
        // waiting behind it and hadn't been skipped.
        v[i].conserta(*this);
        fala(v[i + 1]);
        EXPECT_EQ(conta("CLIENTES"), 1);
        EXPECT_EQ(conta("TEL_AGENDA"), 0);
    }

    // Before every check, a new customer with a limit and a due day is marked
    // for slips, even when the code is missing.
    clica("BtnNovo");
    preenche();
    w("txtCod")->clear();
    w("txtLimite")->setText("150,00");
    w<core::EditMonetario>("MskDTV")->setText("10");
    // Stops at the very first check, the code, so the ticks below must have been set before it.
    fala(v[0]);
    EXPECT_TRUE(w<QCheckBox>("CkBoleto")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("chkBolOnLine")->isChecked());
}

TEST_F(CadCli, PessoaJuridicaGravaComPromptsDePessoaFisica)
{
    form();
    preenche();
    // Switching type after a valid CPF was typed discards that number: the column ends up with the
    // empty CPF prompt, and the identity number likewise.
    w<QRadioButton>("optjuridica")->click();
    entra(m("TxtForCNPJ"));
    m("TxtForCNPJ")->setText(CNPJ_VALIDO);
    w("TxtForIE")->setText("ISENTO");
    salvaNovo();
    EXPECT_EQ(coluna(1, "CLICNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(coluna(1, "CLIRG"), "__.___.___-");
    EXPECT_EQ(coluna(1, "CLICPF"), "___.___.___-__");
    EXPECT_EQ(coluna(1, "CLIIE"), "ISENTO");
    EXPECT_EQ(coluna(1, "CLITIPO"), "J");
}

TEST_F(CadCli, EdicaoRenomeiaChamadosEMantemSenha)
{
    // The mobile number is stored in the older eight-digit form; loading puts a 9 in front, as the
    // check below expects.
    insereCliente(4, "ANTIGO", "A", "CLISENHA = ?, CLICPF = '529.982.247-25', CLITELTRAB = '(21)8765-4321'",
                  {core::RegistroSenha("velha")});
    cx().executa("INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO, CH_CODIGOCLIENTE, CH_NOMECLIENTE) VALUES "
                 "('1', 1, 4, 'ANTIGO'), ('1', 2, 4, 'ANTIGO'), ('1', 3, 5, 'OUTRO')");
    carrega(4);
    EXPECT_TRUE(form().cliente());
    EXPECT_EQ(texto("txtFant"), "ANTIGO");
    // Only a CPF is stored, and from it the form selects the natural person.
    EXPECT_TRUE(w<QRadioButton>("optfisica")->isChecked());
    EXPECT_EQ(texto("MskCEL"), "(21)987654321");
    // The box stays empty because only a hash is stored. Saving it empty must keep the old hash,
    // not write the default password.
    EXPECT_EQ(texto("txtSenha"), "");
    w("txtFant")->setText("NOVO NOME");
    w("TxtEnCli")->setText("RUA B 2");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Ateração de Cadastro.", ALTERACOES, Button::Yes, Button::No);
        clica("btnSalvar");
    }
    EXPECT_EQ(conta("CLIENTES"), 1);
    EXPECT_EQ(coluna(4, "CLINOM"), "NOVO NOME");
    EXPECT_TRUE(core::ConfereSenha("velha", coluna(4, "CLISENHA")));
    // The new name is copied to the calls of customer 4 only, two of the three; the call of
    // customer 5 keeps its name.
    EXPECT_EQ(conta("CHAMADOS", "CH_NOMECLIENTE = 'NOVO NOME'"), 2);
    EXPECT_EQ(conta("CHAMADOS", "CH_NOMECLIENTE = 'OUTRO'"), 1);

    // Another workstation changed the customer after this form loaded it: nothing is written.
    carrega(4);
    // Changes a column behind the form's back after loading, which the save has to notice.
    cx().executa("UPDATE CLIENTES SET CLIEND = 'DE OUTRO' WHERE CLICOD = 4");
    w("txtFant")->setText("TERCEIRO");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Ateração de Cadastro.", ALTERACOES, Button::Yes, Button::No);
        // The conflict is reported after the operator has confirmed, so both messages come, in
        // this order.
        roteiro.expect(Icon::Warning, "Atenção", OUTRO_TERMINAL, Button::Ok);
        clica("btnSalvar");
    }
    EXPECT_EQ(coluna(4, "CLINOM"), "NOVO NOME");
    EXPECT_EQ(texto("txtFant"), "TERCEIRO");   // what was typed stays
}

TEST_F(CadCli, CarregaCodigoInexistenteExcluidoEReativa)
{
    insereCliente(3, "EXCLUIDO", "I");
    // An unknown code isn't an error: it stays in the box over an empty form, ready for a new
    // customer, and nothing counts as loaded.
    carrega(50);
    EXPECT_EQ(texto("txtCod"), "50");
    EXPECT_EQ(texto("txtFant"), "");
    EXPECT_FALSE(form().cliente());
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção aviso de cliente inativo",
                       "Este cliente foi excluido.\r\nDeseja reativar novamente?", Button::No, Button::No);
        carrega(3);
    }
    EXPECT_EQ(texto("txtFant"), "");
    // Declined, the form is cleared and proposes 3 + 1, so a deleted customer still occupies its
    // code.
    EXPECT_EQ(texto("txtCod"), "4");
    EXPECT_EQ(coluna(3, "CLISTATUS"), "I");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção aviso de cliente inativo",
                       "Este cliente foi excluido.\r\nDeseja reativar novamente?", Button::Yes, Button::No);
        carrega(3);
    }
    EXPECT_EQ(texto("txtFant"), "EXCLUIDO");
    // Yes makes the customer active in the table straight away, without a save.
    EXPECT_EQ(coluna(3, "CLISTATUS"), "A");
}

TEST_F(CadCli, ExcluirSoOClienteCarregado)
{
    insereCliente(5, "CINCO");
    insereCliente(7, "SETE");
    // Nothing loaded: nothing asked.
    w("txtCod")->setText("5");
    {
        // An empty script turns any question into a failure, so this proves the button does
        // nothing when no customer is loaded.
        testsupport::ScriptedInteraction nada;
        clica("btnExcluir");
    }
    carrega(5);
    // A code typed afterwards, without loading it, is not deleted.
    w("txtCod")->setText("7");
    {
        testsupport::ScriptedInteraction nada;
        clica("btnExcluir");
    }
    EXPECT_EQ(coluna(7, "CLISTATUS"), "A");
    carrega(5);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção!... Aviso de Sistema"_qs, "Deseja realmente excluir este Cliente?",
                       Button::Yes, Button::No);
        clica("btnExcluir");
    }
    EXPECT_EQ(coluna(5, "CLISTATUS"), "I");
    EXPECT_EQ(coluna(7, "CLISTATUS"), "A");
    EXPECT_EQ(conta("CLIENTES"), 2);
    // Cleared; the loaded flag survives, but the proposed code is not the loaded customer.
    EXPECT_TRUE(form().cliente());
    {
        testsupport::ScriptedInteraction nada;
        clica("btnExcluir");
    }
}

TEST_F(CadCli, DoisTerminaisComOMesmoCodigoGuardamOsDois)
{
    insereCliente(1, "PRIMEIRO");
    // Both forms open before either saves, so both propose code 2. The assertions confirm that
    // before the clash is played out.
    const std::unique_ptr<registers::FrmCadCli> donoA = abre();
    registers::FrmCadCli* a = donoA.get();
    form();
    ASSERT_EQ(a->findChild<QLineEdit*>("txtCod")->text(), "2");
    ASSERT_EQ(texto("txtCod"), "2");
    // The other workstation saves first, under the code both were shown.
    a->findChild<QLineEdit*>("txtFant")->setText("DO OUTRO");
    a->findChild<QLineEdit*>("TxtNCli")->setText("DO OUTRO LTDA");
    a->findChild<QLineEdit*>("TxtBaCli")->setText("CENTRO");
    a->findChild<QComboBox*>("TxtEstCli")->setEditText("RJ");
    a->findChild<QComboBox*>("TxtCdCli")->setEditText("NITEROI");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Novo Cadastro.", NOVO, Button::Yes, Button::No);
        registerstest::clica(a, "btnSalvar");
    }
    preenche("DESTE");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Novo Cadastro.", NOVO, Button::Yes, Button::No);
        // The confirmation comes first; the change of code is announced only once the row exists
        // under 3.
        roteiro.expect(Icon::Information, "Atenção",
                       u"O código 2 já foi usado em outro terminal; o registro foi gravado com o código 3."_qs,
                       Button::Ok);
        clica("btnSalvar");
    }
    EXPECT_EQ(coluna(2, "CLINOM"), "DO OUTRO");
    EXPECT_EQ(coluna(3, "CLINOM"), "DESTE");
    EXPECT_EQ(conta("CLIENTES"), 3);
    // Geocoding receives the code really stored, 3, not the 2 the form had shown.
    EXPECT_EQ(geocodificados, (QStringList {"2", "3"}));
}

TEST_F(CadCli, FalhaNaAgendaDeixaOClienteComoEstava)
{
    insereCliente(2, "INTACTO");
    // Makes the phone-book insert fail in the middle of a save, after the customer's data has been
    // confirmed.
    cx().executa("CREATE TRIGGER falha_agenda BEFORE INSERT ON TEL_AGENDA FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'agenda fora do ar'");
    carrega(2);
    w("txtFant")->setText("MUDADO");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Ateração de Cadastro.", ALTERACOES, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", FALHA_AGENDA, Button::Ok);
        clica("btnSalvar");
    }
    // The customer's change doesn't survive the phone-book failure: both are kept or neither,
    // while the typed text stays for another try.
    EXPECT_EQ(coluna(2, "CLINOM"), "INTACTO");
    EXPECT_EQ(texto("txtFant"), "MUDADO");
    clica("BtnNovo");
    preenche("NOVO");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Novo Cadastro.", NOVO, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", FALHA_AGENDA, Button::Ok);
        clica("btnSalvar");
    }
    EXPECT_EQ(conta("CLIENTES"), 1);
    // No geocoding is requested for a save that failed, neither for the edit nor for the new
    // customer.
    EXPECT_TRUE(geocodificados.isEmpty());
    cx().executa("DROP TRIGGER falha_agenda");
}

TEST_F(CadCli, NavegacaoAtravessaLacunaComPoucosComandos)
{
    // Leaves a gap of ten thousand codes between the first two customers, so stepping code by code
    // would show up in the statement count.
    insereCliente(5, "CINCO", "A", "CLIOPERADORA = 'VIVO'");
    insereCliente(10005, "LONGE");
    insereCliente(10006, "APAGADO", "I");
    insereCliente(10007, "ULTIMO");
    carrega(5);
    long long antes = questoes();
    clica("SkinButton2");
    // The difference includes one of the two counter queries, so 1 is taken off to leave the
    // button's own statements.
    long long usados = questoes() - antes - 1;
    EXPECT_EQ(texto("txtFant"), "LONGE");
    EXPECT_LE(usados, 6) << "statements of one step forward";
    antes = questoes();
    clica("SkinButton3");
    usados = questoes() - antes - 1;
    EXPECT_EQ(texto("txtFant"), "CINCO");
    EXPECT_EQ(combo("CMDOPERADORA")->currentText(), "VIVO");
    EXPECT_LE(usados, 6) << "statements of one step back";

    // Back from 5 stays on the lowest; from below it the lowest is found.
    clica("SkinButton3");
    EXPECT_EQ(texto("txtCod"), "5");
    // Code 3 lies below the lowest customer. Going back from there has nothing smaller to find and
    // lands on 5.
    w("txtCod")->setText("3");
    clica("SkinButton3");
    EXPECT_EQ(texto("txtCod"), "5");
    // Forward with an empty box: the highest.
    w("txtCod")->clear();
    clica("SkinButton2");
    EXPECT_EQ(texto("txtFant"), "ULTIMO");
    // A deleted one declined: forward moves to the next code only.
    carrega(10005);
    {
        testsupport::ScriptedInteraction roteiro;
        // From 10005 the next code is the deleted 10006; declining it goes straight on to 10007.
        roteiro.expect(Icon::Question, u"Atenção, cliente inativo"_qs, REATIVA_NAVEGANDO, Button::No, Button::No);
        clica("SkinButton2");
    }
    EXPECT_EQ(texto("txtFant"), "ULTIMO");
    // ... and back walks on to the one before.
    carrega(10007);
    {
        testsupport::ScriptedInteraction roteiro;
        // The same deleted customer met from the other side: declined, the walk continues back to
        // 10005.
        roteiro.expect(Icon::Question, u"Atenção, cliente inativo"_qs, REATIVA_NAVEGANDO, Button::No, Button::No);
        clica("SkinButton3");
    }
    EXPECT_EQ(texto("txtFant"), "LONGE");
    EXPECT_EQ(coluna(10006, "CLISTATUS"), "I");
    // Past the highest: cleared as "Novo".
    carrega(10007);
    // No code above 10007 exists, so the form is cleared and proposes 10008.
    clica("SkinButton2");
    EXPECT_EQ(texto("txtFant"), "");
    EXPECT_EQ(texto("txtCod"), "10008");
}

TEST_F(CadCli, CarregaMostraOsValoresArmazenados)
{
    struct Caso {
        const char* coluna;
        const char* armazenado;
        const char* caixa;
        const char* mostrado;
    };
    // Stored text comes in several shapes and each box must bring it to its own mask. A nine-digit
    // phone is padded on the left, so its area code reads 01; a ten-digit mobile leaves a blank
    // after the area code; a text with no digits leaves the bare prompt. The identity number is
    // split over two boxes, the last digit alone in the second.
    const Caso casos[] = {
        {"CLITELTRAB", "(21)8765-4321", "MskCEL", "(21)987654321"},
        {"CLITELTRAB", "2187654321", "MskCEL", "(21)_87654321"},
        {"CLITELTRAB", "21987654321", "MskCEL", "(21)987654321"},
        {"CLITELTRAB", "", "MskCEL", "(__)_________"},
        {"CLITEL", "2123456789", "TxtTFCli", "(21)2345-6789"},
        {"CLITEL", "123456789", "TxtTFCli", "(01)2345-6789"},
        {"CLITEL", "", "TxtTFCli", "(__)____-____"},
        {"CLITELREF", "(21)3333-4444", "TxtFRECli", "(21)3333-4444"},
        {"CLICEP", "24020-000", "TxtCPCli", "24.020.000"},
        {"CLICEP", "", "TxtCPCli", "__.___.___"},
        {"CLITEL_RESPONSAVEL", "21999998888", "mskTelResp", "(21)99999-8888"},
        {"CLITEL_RESPONSAVEL", "abc", "mskTelResp", "(__)_____-____"},
        {"CLIDTNASC", "1980/05/20", "TxtDTCli", "20/05/1980"},
        {"CLIRG", "12.345.678-9", "TxtRGCli", "12.345.678-"},
        {"CLIRG", "12.345.678-9", "txtRG1", "9"},
        {"CLIRG", "__.___.___-", "txtRG1", ""},
        {"CLIOBS", "minusculas", "TxtObs", "MINUSCULAS"},
        {"CLILIMITE", "1500", "txtLimite", "1.500,00"},
    };
    // Raised before each insert, so the first case becomes customer 101, trade name "C"; the
    // main-register check after the loop refers to that row.
    int codigo = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " = " + c.armazenado);
        insereCliente(++codigo, "C", "A", QString(c.coluna) + " = ?", {QString(c.armazenado)});
        carrega(codigo);
        EXPECT_EQ(texto(c.caixa), c.mostrado);
    }
    // The main register shows the code and that customer's trade name; the photo path is kept as "()".
    insereCliente(200, "FILIAL", "A", "CLICADPRINCIPAL = '101', CLIFOTO = 'C:()FOTOS()A.JPG'");
    carrega(200);
    EXPECT_EQ(w<QLabel>("lblPrincipal")->text(), "101 - C");
    EXPECT_EQ(form().caminhoFoto(), "");   // no such file here
}

TEST_F(CadCli, FotoGravadaComParenteses)
{
    const QString pasta = amb.raiz() + "/fotos";
    QDir().mkpath(pasta);
    QImage imagem(4, 4, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    const QString arquivo = pasta + "/A.JPG";
    // Stops here if the picture can't be written, since the rest of the test needs a real file.
    ASSERT_TRUE(imagem.save(arquivo, "JPG"));
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", "Deseja buscar uma foto ?", Button::Yes, Button::No);
        // This file doesn't exist: the extension alone is enough for the refusal, and no path is
        // kept.
        roteiro.expectFile(pasta + "/nota.txt");
        roteiro.expect(Icon::Critical, "Atenção", u"Somente imagens .BMP e .JPG são aceitas, verifique"_qs,
                       Button::Ok);
        clica("cmdFoto");
    }
    EXPECT_EQ(form().caminhoFoto(), "");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", "Deseja buscar uma foto ?", Button::Yes, Button::No);
        roteiro.expectFile(arquivo);
        clica("cmdFoto");
    }
    EXPECT_EQ(form().caminhoFoto(), arquivo);
    preenche();
    salvaNovo();
    // Backslashes in the path are stored as "()" and turned back on loading. A path with forward
    // slashes is stored unchanged.
    EXPECT_EQ(coluna(1, "CLIFOTO"), QString(arquivo).replace("\\", "()"));
    carrega(1);
    EXPECT_EQ(form().caminhoFoto(), arquivo);
    // The path alone isn't enough: after loading, the picture itself must be on the label.
    EXPECT_FALSE(w<QLabel>("Image1")->pixmap().isNull());
}

TEST_F(CadCli, RegrasDosCampos)
{
    form();
    // "i" in the state registration.
    w<QRadioButton>("optjuridica")->click();
    EXPECT_TRUE(w("TxtForIE")->isEnabled());
    // A single "i" fills in the whole word, ticks the exemption and locks the box. The shape
    // beside it turns green; unticking empties the box and unlocks it.
    QTest::keyClick(w("TxtForIE"), Qt::Key_I);
    EXPECT_EQ(texto("TxtForIE"), "ISENTO");
    EXPECT_TRUE(w<QCheckBox>("chkisento")->isChecked());
    EXPECT_FALSE(w("TxtForIE")->isEnabled());
    EXPECT_EQ(w<core::Forma>("SHIE")->FillColor(), 0x00FF00);
    w<QCheckBox>("chkisento")->click();
    EXPECT_EQ(texto("TxtForIE"), "");
    EXPECT_TRUE(w("TxtForIE")->isEnabled());
    // The format of a state registration depends on the state, so one is set before the number is
    // judged.
    combo("TxtEstCli")->setEditText("RJ");
    w("TxtForIE")->setText("12345");
    // 255 is red here: the colour number keeps red in its lowest byte. The shape already turns
    // while the text is being set, before the box is left.
    EXPECT_EQ(w<core::Forma>("SHIE")->FillColor(), 255);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", "IE invalida.", Button::Ok);
        sai(w("TxtForIE"));
    }

    // CNPJ: the prompt alone, then a wrong check digit.
    entra(m("TxtForCNPJ"));
    EXPECT_EQ(texto("TxtForCNPJ"), "__.___.___/____-__");
    {
        testsupport::ScriptedInteraction roteiro;
        // An empty prompt and a wrong number raise nearly the same question; only the word "assim"
        // at the end tells them apart.
        roteiro.expect(Icon::Critical, "Erro de CNPJ/CGC ", u"N.º de CNPJ ou CGC inválido.Deseja prosseguir assim?"_qs,
                       Button::Yes, Button::No);
        sai(m("TxtForCNPJ"));
    }
    // The valid number with its last check digit changed from 1 to 2.
    m("TxtForCNPJ")->setText("11222333000182");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Erro de CNPJ/CGC ", u"N.º de CNPJ ou CGC inválido.Deseja prosseguir?"_qs,
                       Button::Yes, Button::No);
        sai(m("TxtForCNPJ"));
    }
    // Even after Yes, the wrong number is dropped and the box goes back to its prompt.
    EXPECT_EQ(texto("TxtForCNPJ"), "__.___.___/____-__");
    m("TxtForCNPJ")->setText(CNPJ_VALIDO);
    {
        testsupport::ScriptedInteraction nada;
        sai(m("TxtForCNPJ"));
    }

    // City of another state.
    combo("TxtEstCli")->setEditText("SP");
    combo("TxtCdCli")->setEditText("NITEROI");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", u"Cidade não localizada, verifique"_qs, Button::Ok);
        sai(combo("TxtCdCli"));
    }
    // Choosing a state narrows the cities.
    escolheEstado("RJ");
    EXPECT_EQ(combo("TxtCdCli")->count(), 2);

    // Limit.
    struct Limite {
        const char* digitado;
        const char* fica;
    };
    // The minus sign is dropped and no thousands point is added: "1-500,00" stays as "1500,00".
    // Letters or an empty box fall back to the zero shown at opening.
    for (const Limite& l : {Limite {"1-500,00", "1500,00"}, Limite {"abc", "00,00"}, Limite {"", "00,00"}}) {
        w("txtLimite")->setText(l.digitado);
        sai(w("txtLimite"));
        EXPECT_EQ(texto("txtLimite"), l.fica) << l.digitado;
    }
    // Dates.
    for (const char* data : {"", "31/02/2019"}) {
        w("TxtDTCli")->setText(data);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", "Data Invalida, Verifique", Button::Ok);
        sai(w("TxtDTCli"));
        EXPECT_EQ(texto("TxtDTCli"), data);
    }
    w("TxtDTCli")->clear();
    // Typed key by key, the eight digits get their slashes on the way.
    QTest::keyClicks(w("TxtDTCli"), "01021990");
    EXPECT_EQ(texto("TxtDTCli"), "01/02/1990");

    // Person type.
    w<QRadioButton>("optfisica")->click();
    for (const char* n : {"TxtCPFCli", "TxtRGCli", "txtRG1"})
        EXPECT_TRUE(w(n)->isEnabled()) << n;
    for (const char* n : {"TxtForCNPJ", "TxtForIE", "txtIEMU"})
        EXPECT_FALSE(w(n)->isEnabled()) << n;
    EXPECT_EQ(w<QLabel>("Label4")->text(), "Dt. Nascimento");
    w<QRadioButton>("optjuridica")->click();
    EXPECT_EQ(w<QLabel>("Label4")->text(), u"Dt. Fundação"_qs);
    insereCliente(9, "SEM DOCUMENTO");
    carrega(9);
    // With neither CPF nor CNPJ stored, no type is selected and all the document boxes stay locked
    // until one is chosen.
    EXPECT_FALSE(w<QRadioButton>("optfisica")->isChecked());
    EXPECT_FALSE(w<QRadioButton>("optjuridica")->isChecked());
    for (const char* n : {"TxtCPFCli", "TxtRGCli", "txtRG1", "TxtForCNPJ", "TxtForIE", "txtIEMU"})
        EXPECT_FALSE(w(n)->isEnabled()) << n;
    EXPECT_FALSE(w<QCheckBox>("chkisento")->isEnabled());

    // The code box keeps only a number.
    clica("BtnNovo");
    w("txtCod")->clear();
    QTest::keyClicks(w("txtCod"), "a");
    EXPECT_EQ(texto("txtCod"), "");
    // A zero is refused as the first digit, so a code can't start with it.
    QTest::keyClicks(w("txtCod"), "0");
    EXPECT_EQ(texto("txtCod"), "");
    QTest::keyClicks(w("txtCod"), "12");
    EXPECT_EQ(texto("txtCod"), "12");
    // Letters never reach the due day.
    auto* dia = w<core::EditMonetario>("MskDTV");
    form().show();
    form().activateWindow();
    // Real focus needs an active window, so the test stops here if the window system doesn't grant
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    dia->setFocus();
    ASSERT_TRUE(dia->hasFocus());
    dia->clear();
    QTest::keyClicks(dia, "ab");
    EXPECT_EQ(dia->text(), "");
    form().hide();
}

TEST_F(CadCli, TeclasQueMovemOFoco)
{
    // Written before the first form access, since this setting enables the delivery-place button
    // used below.
    cx().executa("INSERT INTO CONFIGURA (CONF_CLIENTE_HABILITA_BOTAO_LOCAL_ENTREGA) VALUES ('S')");
    insereCliente(8, "FOCO", "A", "CLICPF = '529.982.247-25', CLIDTCAD = '01/02/2020'");
    // Stays in force for the whole test; the shorter script further down is nested inside it.
    testsupport::ScriptedInteraction nadaMais;   // any other message fails the test, never waits
    carrega(8);
    form().show();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    // The identity number moves on by itself after its eighth digit.
    m("TxtRGCli")->setFocus();
    // A selection of length 0 puts the cursor at the start of the mask, so the first digit typed
    // fills the first position.
    m("TxtRGCli")->setSelection(0, 0);
    QTest::keyClicks(m("TxtRGCli"), "12345678");
    // Lets pending events run, so that the automatic move to the next box has happened before the
    // focus is read.
    QApplication::processEvents();
    EXPECT_EQ(texto("TxtRGCli"), "12.345.678-");
    EXPECT_EQ(QApplication::focusWidget(), w("txtRG1"));
    // The observation's Enter goes to "Salvar".
    w("TxtObs")->setFocus();
    QTest::keyClick(w("TxtObs"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w<QPushButton>("btnSalvar"));
    // In the delivery-place mode the legal name's Enter goes to the state, the mobile's to the observation.
    {
        // Needs an active script because the button asks whether the customer's own address is to
        // be used.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", LOCAL_MESMO, Button::Yes, Button::No);
        clica("cmdlocalentrega");
    }
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w("TxtNCli"));
    QTest::keyClick(w("TxtNCli"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), combo("TxtEstCli"));
    m("MskCEL")->setFocus();
    QTest::keyClick(m("MskCEL"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w("TxtObs"));
    // In delivery-place mode the exit button only leaves the mode and asks nothing; outside it the
    // same button asks before closing.
    clica("BtnExit");
    EXPECT_FALSE(form().emModoEntrega());
    form().hide();
}

TEST_F(CadCli, SairPerguntaComoEsc)
{
    form().show();
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Sair");
        // The two ways out share one path of checks: both must ask, stay open on No and close on
        // Yes.
        const auto pede = [&] {
            if (esc)
                QTest::keyClick(w("txtFant"), Qt::Key_Escape);
            else
                clica("BtnExit");
        };
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, u"Atenção...!"_qs, SAIR, Button::No, Button::No);
            pede();
        }
        EXPECT_TRUE(form().isVisible());
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, u"Atenção...!"_qs, SAIR, Button::Yes, Button::No);
            pede();
        }
        EXPECT_FALSE(form().isVisible());
        // The Yes above hid the form; it is shown again for the Esc round.
        form().show();
    }
    form().hide();
}

TEST_F(CadCli, OperadoraNovaPerguntaECadastra)
{
    form();
    // Typed in lower case and looked up in upper case below, the way the carrier is registered.
    combo("CMDOPERADORA")->setEditText("nova tel");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", u"Operadora não localizada, deseja cadastrar ?"_qs, Button::Yes,
                       Button::No);
        sai(combo("CMDOPERADORA"));
    }
    EXPECT_EQ(conta("OPERADORA_CELULAR", "OPER_DESC = 'NOVA TEL' AND OPER_STATUS = 'A'"), 1);
    combo("CMDOPERADORA")->setEditText("outra");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", u"Operadora não localizada, deseja cadastrar ?"_qs, Button::No,
                       Button::No);
        sai(combo("CMDOPERADORA"));
    }
    // Declining to register an unknown carrier empties the box, so no unregistered name can be
    // saved.
    EXPECT_EQ(combo("CMDOPERADORA")->currentText(), "");
}

TEST_F(CadCli, EntradaRuimNadaPelaMetade)
{
    form();
    // A 5,000-character observation: the box holds the column's 2,000.
    preenche();
    w("TxtObs")->setText(QString(5000, u'x'));
    EXPECT_EQ(texto("TxtObs").size(), 2000);
    // Quotes and backslashes in every box: the quotes go, the backslashes stay.
    for (const char* n : {"txtFant", "TxtNCli", "TxtEnCli", "TxtBaCli", "txtEmail", "TXTBanco", "txtcobfut"})
        w(n)->setText(QString("A'B\"C\\D ") + n);
    // Seven boxes get the same prefix with both kinds of quote and a backslash, followed by their
    // own name, so a value landing in the wrong column would show.
    salvaNovo();
    ASSERT_EQ(conta("CLIENTES"), 1);
    EXPECT_EQ(coluna(1, "CLIOBS").size(), 2000);
    // The quotes are gone and the letters close up: A, B and C join, and the backslash stays
    // before D.
    EXPECT_EQ(coluna(1, "CLINOM"), "ABC\\D txtFant");
    EXPECT_EQ(coluna(1, "CLIRAZ"), "ABC\\D TxtNCli");
    EXPECT_EQ(coluna(1, "CLIEND"), "ABC\\D TxtEnCli");
    EXPECT_EQ(coluna(1, "CLIEMAIL"), "ABC\\D txtEmail");
    EXPECT_EQ(coluna(1, "CLIREAJ"), "ABC\\D txtcobfut");
    // The phone book receives the cleaned trade name, not the typed one.
    EXPECT_EQ(conta("TEL_AGENDA", "NOMECO = ?", {"ABC\\D txtFant"}), 1);

    // 31/02/2019: refused before anything is asked or written.
    preenche("DATA RUIM");
    w("TxtDTCli")->setText("31/02/2019");
    {
        testsupport::ScriptedInteraction roteiro;
        // The only message scripted: the impossible date stops the save before the confirmation
        // question, and the message names the field.
        roteiro.expect(Icon::Critical, "Atenção", "Dt. Nascimento: Data Invalida, Verifique", Button::Ok);
        clica("btnSalvar");
    }
    EXPECT_EQ(conta("CLIENTES"), 1);
    EXPECT_EQ(conta("TEL_AGENDA", "NOMECO = 'DATA RUIM'"), 0);
    // A character the tables cannot hold: refused naming the field.
    w("TxtDTCli")->clear();
    w("TxtEnCli")->setText(u"RUA \u4E2D"_qs);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Novo Cadastro.", NOVO, Button::Yes, Button::No);
        // Unlike the date, this refusal comes after the operator has said Yes, and still neither
        // table gets a row.
        roteiro.expect(Icon::Critical, "Atenção",
                       u"O campo Endereço contém o caractere \"\u4E2D\", que não pode ser gravado, verifique."_qs,
                       Button::Ok);
        clica("btnSalvar");
    }
    EXPECT_EQ(conta("CLIENTES"), 1);
    EXPECT_EQ(conta("TEL_AGENDA", "NOMECO = 'DATA RUIM'"), 0);
}

TEST_F(CadCli, BotoesOpcionaisTituloEProvisorios)
{
    // One setting on, one off and one empty. An empty setting counts as off.
    cx().executa("INSERT INTO CONFIGURA (CONF_CLIENTE_HABILITA_BOTAO_LOCAL_ENTREGA, "
                 "CONF_CLIENTE_HABILITA_BOTAO_CONTATOS, CONF_CLIENTE_HABILITA_BOTAO_CADASTRO_DETALHADO) "
                 "VALUES ('S', 'N', '')");
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'FIRMA UM')");
    EXPECT_TRUE(w<QPushButton>("cmdlocalentrega")->isEnabled());
    EXPECT_FALSE(w<QPushButton>("cmdcontatos")->isEnabled());
    EXPECT_FALSE(w<QPushButton>("SkinButton4")->isEnabled());
    // With its setting on, "Contatos" is there to press.
    cx().executa("UPDATE CONFIGURA SET CONF_CLIENTE_HABILITA_BOTAO_CONTATOS = 'S'");
    // A new form is needed because the button's state is settled at opening; form() would keep
    // returning the old one.
    m_dialogo = abre();
    EXPECT_TRUE(w<QPushButton>("cmdcontatos")->isEnabled());

    insereCliente(3, "TRES");
    carrega(3);
    // "Dados Adicionais" passes the rights gate: the operator has no right to it yet.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", u"Operador não tem autonomia para trabalhar neste módulo"_qs,
                       Button::Ok);
        clica("cmdcomplemento");
    }
    // The refused attempt itself registers the module for operator 7 without the right. The update
    // below then grants it, and the next click opens the window.
    EXPECT_EQ(conta("FRM_AUTORIZADOS", "MODULO = 'FrmCadCliComplemento' AND MOD_OPER = '7'"), 1);
    cx().executa("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = 'S' WHERE MODULO = 'FrmCadCliComplemento'");
    {
        testsupport::ScriptedInteraction roteiro;
        // The caption joins trade name and legal name with a bar, here TRES and the derived TRES
        // LTDA.
        roteiro.expectModal("FrmCadCliComplemento", [](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>("LBLNOME")->text(), "TRES | TRES LTDA");
            return 0;
        });
        clica("cmdcomplemento");
        // The contacts window learns its customer through the dialog's "cliente" property, which
        // the register sets from its code box.
        roteiro.expectModal("frmcontatosclientes", [](QDialog* d) {
            EXPECT_EQ(d->property("cliente").toString(), "3");
            EXPECT_EQ(d->windowTitle(), "CONTATOS DO CLIENTE 'TRES LTDA'");
            EXPECT_FALSE(d->property("provisorio").toBool());
            return 0;
        });
        clica("cmdcontatos");
        roteiro.expect(Icon::None, "KORVANTO", "Tem que escolher uma cidade.", Button::Ok);
        w<QPushButton>("btnentregas")->click();
    }
    // With no code, the two buttons refuse in their own words: one with an information message,
    // the other with a critical one.
    w("txtCod")->clear();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção", "Falta selecionar o cliente.", Button::Ok);
        clica("cmdcomplemento");
        roteiro.expect(Icon::Critical, "Atenção", "Selecione um cliente", Button::Ok);
        clica("cmdcontatos");
    }
    // A code typed without loading: the contacts button looks the customer up itself and refuses
    // an unknown one.
    w("txtCod")->setText("99");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", "Cliente não encontrado ou excluido", Button::Ok);
        clica("cmdcontatos");
    }

    // The firm's name goes into the caption once.
    form().show();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    // Another window takes the activation and gives it back, so the form is activated twice. The
    // firm's name must still appear only once in the caption.
    auto* outra = new QDialog;
    outra->show();
    outra->activateWindow();
    (void)QTest::qWaitForWindowActive(outra);
    delete outra;
    form().activateWindow();
    (void)QTest::qWaitForWindowActive(&form());
    EXPECT_EQ(form().windowTitle(), "Cadastro de Clientes - FIRMA UM");
    form().hide();
}

TEST_F(CadCli, LocalDeEntrega)
{
    cx().executa("INSERT INTO CONFIGURA (CONF_CLIENTE_HABILITA_BOTAO_LOCAL_ENTREGA) VALUES ('S')");
    // Both document and contact columns are filled, since the place is expected to start as a copy
    // of them.
    insereCliente(8, "ENTREGA", "A",
                  "CLICPF = '529.982.247-25', CLIRG = '12.345.678-9', CLIEND = 'RUA A 1', CLITEL = '(21)1111-2222', "
                  "CLICEP = '24.020.000', CLITELTRAB = '(21)987654321'");
    carrega(8);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", LOCAL_MESMO, Button::Yes, Button::No);
        clica("cmdlocalentrega");
    }
    EXPECT_TRUE(form().emModoEntrega());
    EXPECT_EQ(core::corFundoDoCampo(w("TxtNCli")), 255);
    // In this mode the observation box holds the mobile carrier, so its label changes, and changes
    // back when the mode ends.
    EXPECT_EQ(w<QLabel>("Label13")->text(), "Operadora");
    // The red stays when a field gains and loses the focus.
    entra(w("TxtNCli"));
    sai(w("TxtNCli"));
    EXPECT_EQ(core::corFundoDoCampo(w("TxtNCli")), 255);
    // Typed only for the delivery place: it must reach local_fax and must not touch the customer's
    // own column.
    m("TxtFRECli")->setText("2133334444");
    // Here the same button stores the place and leaves the mode without a confirmation.
    clica("btnSalvar");
    EXPECT_FALSE(form().emModoEntrega());
    EXPECT_EQ(w<QLabel>("Label13")->text(), u"Observação"_qs);
    EXPECT_NE(core::corFundoDoCampo(w("TxtNCli")), 255);
    const core::Registros r = cx().consulta("SELECT * FROM LOCAL_ENTREGA_CLIENTE WHERE local_cli = '8'");
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.texto("local_nome"), "ENTREGA LTDA");
    EXPECT_EQ(r.texto("local_cnpj_cpf"), "529.982.247-25");
    // Put together again from the two identity boxes.
    EXPECT_EQ(r.texto("local_ie_rg"), "12.345.678-9");
    EXPECT_EQ(r.texto("local_endereco"), "RUA A 1");
    EXPECT_EQ(r.texto("local_cidade"), "NITEROI");
    EXPECT_EQ(r.texto("local_estado"), "RJ");
    EXPECT_EQ(r.texto("local_cep"), "24.020.000");
    EXPECT_EQ(r.texto("local_telefone"), "(21)1111-2222");
    EXPECT_EQ(r.texto("local_fax"), "(21)3333-4444");
    EXPECT_EQ(r.texto("local_celular"), "(21)987654321");
    EXPECT_EQ(r.texto("local_operadora"), "");
    // The register shows the customer again.
    EXPECT_EQ(texto("txtFant"), "ENTREGA");
    EXPECT_EQ(coluna(8, "CLITELREF"), "");

    // Editing it: a short RG is stored empty; saved twice, one row.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", LOCAL_EDITAR, Button::Yes, Button::No);
        clica("cmdlocalentrega");
    }
    EXPECT_EQ(texto("TxtRGCli"), "12.345.678-");
    EXPECT_EQ(texto("txtRG1"), "9");
    EXPECT_EQ(texto("TxtFRECli"), "(21)3333-4444");
    // Seven digits where the mask wants eight: the identity number is stored empty, even though
    // the last digit is still in its own box.
    m("TxtRGCli")->setText("1234567");
    w("TxtObs")->setText("CLARO");
    clica("btnSalvar");
    // The second save updated the customer's one place instead of adding another.
    EXPECT_EQ(conta("LOCAL_ENTREGA_CLIENTE"), 1);
    EXPECT_EQ(cx().consulta("SELECT local_ie_rg, local_operadora FROM LOCAL_ENTREGA_CLIENTE").texto(0), "");
    EXPECT_EQ(cx().consulta("SELECT local_operadora FROM LOCAL_ENTREGA_CLIENTE").texto(0), "CLARO");

    // A legal-entity place with "ISENTO": empty registration.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", LOCAL_EDITAR, Button::Yes, Button::No);
        clica("cmdlocalentrega");
    }
    // The place can have another person type than its customer: the CNPJ replaces the CPF in the
    // shared document column, and "ISENTO" is stored as an empty registration.
    w<QRadioButton>("optjuridica")->click();
    m("TxtForCNPJ")->setText(CNPJ_VALIDO);
    w("TxtForIE")->setText("ISENTO");
    clica("btnSalvar");
    const core::Registros j = cx().consulta("SELECT local_cnpj_cpf, local_ie_rg FROM LOCAL_ENTREGA_CLIENTE");
    EXPECT_EQ(j.texto(0), "11.222.333/0001-81");
    EXPECT_EQ(j.texto(1), "");

    // "Sair" in the mode writes nothing and reloads the customer.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", LOCAL_EDITAR, Button::Yes, Button::No);
        clica("cmdlocalentrega");
    }
    w("TxtNCli")->setText("NAO GRAVA");
    clica("BtnExit");
    EXPECT_FALSE(form().emModoEntrega());
    // Leaving reloads the customer from the table, which is why the text typed in the mode is
    // gone.
    EXPECT_EQ(texto("TxtNCli"), "ENTREGA LTDA");
    EXPECT_EQ(cx().consulta("SELECT local_nome FROM LOCAL_ENTREGA_CLIENTE").texto(0), "ENTREGA LTDA");
    // Declining to edit changes nothing.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", LOCAL_EDITAR, Button::No, Button::No);
        clica("cmdlocalentrega");
    }
    EXPECT_FALSE(form().emModoEntrega());

    // No place and "No": the fields start empty; an empty code writes nothing.
    insereCliente(9, "NOVE");
    carrega(9);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", LOCAL_MESMO, Button::No, Button::No);
        clica("cmdlocalentrega");
    }
    // Answering No starts from empty boxes; the masked ones show their prompts and the natural
    // person is preselected.
    EXPECT_EQ(texto("TxtNCli"), "");
    EXPECT_EQ(texto("TxtCPFCli"), "___.___.___-__");
    EXPECT_EQ(texto("TxtForIE"), "___.___.___.___");
    EXPECT_TRUE(w<QRadioButton>("optfisica")->isChecked());
    w("txtCod")->clear();
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", "Falta o codigo do cliente", Button::Ok);
        clica("btnSalvar");
    }
    // A missing code still ends the mode, so the place typed so far is dropped; the only row left
    // is the one of customer 8.
    EXPECT_FALSE(form().emModoEntrega());
    EXPECT_EQ(conta("LOCAL_ENTREGA_CLIENTE"), 1);
}

TEST_F(CadCli, PesquisasF3F9ECadastroPrincipal)
{
    insereCliente(21, "MATRIZ");
    insereCliente(22, "FILIAL");
    // Builds a handler that plays the search: it checks the title, puts the chosen code in the
    // global through which the search window returns its result, and accepts.
    const auto escolhe = [](const char* codigo, const char* titulo) {
        return [=](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), titulo);
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(QDialog::Accepted);
        };
    };
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada", escolhe("22", "PESQUISA DE CLIENTES"));
        QTest::keyClick(&form(), Qt::Key_F3);
    }
    EXPECT_EQ(texto("txtFant"), "FILIAL");
    EXPECT_TRUE(form().cliente());
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            // The global must be set before the dialog is accepted, because the register reads the
            // choice from it afterwards.
            core::RESULTADO_PESQUISA_AVANCADA() = "21";
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&form(), Qt::Key_F9);
    }
    EXPECT_EQ(texto("txtFant"), "MATRIZ");
    // Main register: chosen, then kept or emptied when nothing is chosen.
    carrega(22);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = "21";
            return int(QDialog::Accepted);
        });
        clica("cmdPesqPrinc");
    }
    EXPECT_EQ(w<QLabel>("lblPrincipal")->text(), "21 - MATRIZ");
    const auto nada = [](QDialog*) {
        // The code chosen earlier would still be in the global, so cancelling has to clear it to
        // mean that nothing was chosen.
        core::RESULTADO_PESQUISA_AVANCADA().clear();
        return int(QDialog::Rejected);
    };
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada", nada);
        // Coming back without a choice asks before removing the link, and No keeps it.
        roteiro.expect(Icon::Question, "Atenção", "Deseja limpar o cadastro principal ?", Button::No, Button::No);
        clica("cmdPesqPrinc");
    }
    EXPECT_EQ(w<QLabel>("lblPrincipal")->text(), "21 - MATRIZ");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Ateração de Cadastro.", ALTERACOES, Button::Yes, Button::No);
        // Choosing the main register changes only the form; it reaches the table with this save.
        clica("btnSalvar");
    }
    EXPECT_EQ(coluna(22, "CLICADPRINCIPAL"), "21");
    carrega(22);
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada", nada);
        roteiro.expect(Icon::Question, "Atenção", "Deseja limpar o cadastro principal ?", Button::Yes, Button::No);
        clica("cmdPesqPrinc");
    }
    EXPECT_EQ(w<QLabel>("lblPrincipal")->text(), "");
}

// The main window's entry opens the real register through the rights gate,
// with the operator's rights on its buttons.
TEST_F(CadCli, MenuClientesAbreOFormularioVerdadeiro)
{
    // Removes the rights the fixture granted, so that only the ones inserted below decide.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("DELETE FROM IT_AUTORIZADOS");
    core::reiniciaSessao();
    core::sessao().NRO_OPERADOR = "7";
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('Cadastro de Clientes', '7', 41, 'FrmCadCli', 'S')");
    // Two of the six buttons are registered beforehand, delete refused and save allowed, to tell
    // both outcomes apart.
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, TIPO_PROP, CAPTION) "
                 "VALUES ('7', 41, 'BTNEXCLUIR', 'N', 'CAPTION', 'Excluir'), "
                 "('7', 41, 'BTNSALVAR', 'S', 'CAPTION', 'Salvar')");
    insereCliente(1, "UM");
    shell::MDICadastros principal;
    testsupport::ScriptedInteraction roteiro;
    bool verdadeiro = false;
    // The expectation is in place before the menu entry is triggered, since the modal form blocks
    // until the handler has closed it.
    roteiro.expectModal("FrmCadCli", [&](QDialog* d) {
        auto* cad = qobject_cast<registers::FrmCadCli*>(d);
        verdadeiro = cad != nullptr;
        if (cad) {
            EXPECT_EQ(cad->findChild<QLineEdit*>("txtCod")->text(), "2");
            EXPECT_FALSE(cad->findChild<QPushButton*>("btnExcluir")->isEnabled());
            EXPECT_TRUE(cad->findChild<QPushButton*>("btnSalvar")->isEnabled());
        }
        return int(QDialog::Rejected);
    });
    principal.acao("mnucliente")->trigger();
    // The checks inside the handler run only if the cast succeeds, so this line is what fails when
    // another kind of dialog was opened.
    EXPECT_TRUE(verdadeiro);
    // The six buttons are registered for the operator by caption.
    EXPECT_EQ(conta("IT_AUTORIZADOS", "MOD_OPER = '7' AND ID_MOD = 41"), 6);
}

struct Telefones : CadCli {
    core::Grade* grade(QDialog* d) { return d->findChild<core::Grade*>("GRIDTELEFONES"); }
    // Ordered by tel_id, so the list shows the order of the rows in the table; an edited number is
    // expected to keep its place.
    QStringList numeros(int cliente)
    {
        QStringList l;
        core::Registros r =
            cx().consulta("SELECT tel_nro FROM TELEFONES WHERE tel_cli = ? ORDER BY tel_id", {cliente});
        for (; !r.eof(); r.proximo())
            l << r.texto(0);
        return l;
    }
};

TEST_F(Telefones, PeloCadastroAdicionaEditaEExclui)
{
    platform::fixaAgora(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    // Nobody has code 5 yet: the phones button must refuse a code that names no customer.
    w("txtCod")->setText("5");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Atenção", u"Cliente não cadastrado, impossivel acessar telefones"_qs,
                       Button::Ok);
        clica("cmdtel");
    }
    insereCliente(5, "CINCO");
    insereCliente(6, "SEIS");
    // A phone of another customer already uses id 1. It must stay out of the grid and come through
    // all the changes unharmed.
    cx().executa("INSERT INTO TELEFONES (tel_id, tel_cli, tel_nro) VALUES (1, 6, '999')");
    carrega(5);
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmTelAdicional", [&](QDialog* d) {
        // The script has already matched the dialog by its name, which the static cast depends on.
        auto* t = static_cast<registers::FrmTelAdicional*>(d);
        EXPECT_EQ(d->windowTitle(), "Telefones Adicionais");
        EXPECT_EQ(t->clienteAtual(), "5");
        // Only the heading: this grid has no empty last row.
        EXPECT_EQ(grade(d)->Rows(), 1);
        EXPECT_EQ(grade(d)->TextMatrix(0, 1), "TELEFONE");
        auto* caixa = d->findChild<QLineEdit*>("TxtTFCli");
        QTest::keyClicks(caixa, "2133334444");
        QTest::keyClick(caixa, Qt::Key_Return);
        EXPECT_EQ(caixa->text(), "");
        EXPECT_EQ(grade(d)->Rows(), 2);
        caixa->setText("21-3333");
        {
            // Messages raised inside the dialog need a script of their own, nested in the one that
            // is running it.
            testsupport::ScriptedInteraction r2;
            r2.expect(Icon::Information, "Atenção", "Permitido somente numeros!", Button::Ok);
            registerstest::clica(d, "cmdAdd");
        }
        EXPECT_EQ(caixa->text(), "21-3333");   // refused, kept
        caixa->clear();
        QTest::keyClicks(caixa, "2144445555");
        registerstest::clica(d, "cmdAdd");
        EXPECT_EQ(grade(d)->Rows(), 3);
        // Editing: the number leaves the grid for the box; a click on another is refused.
        {
            testsupport::ScriptedInteraction r2;
            r2.expect(Icon::Question, "Atenção", "Deseja editar esse numero ?", Button::Yes, Button::Yes);
            // Yes takes the number out of the grid, from 3 rows to 2, and puts it in the box. Only
            // one number can be in that state, hence the refusal of the next click.
            registerstest::clique(grade(d), 1, 1);
            EXPECT_EQ(grade(d)->Rows(), 2);
            r2.expect(Icon::Information, "Atenção", u"Um telefone já se encontra em edição!"_qs, Button::Ok);
            registerstest::clique(grade(d), 1, 1);
        }
        EXPECT_EQ(caixa->text(), "2133334444");
        EXPECT_TRUE(d->findChild<QLabel*>("lblEdicao")->isVisibleTo(d));
        // The surrounding blanks must be trimmed; otherwise the digits-only check would refuse the
        // number.
        caixa->setText(" 2155556666 ");
        registerstest::clica(d, "cmdAdd");
        EXPECT_FALSE(d->findChild<QLabel*>("lblEdicao")->isVisibleTo(d));
        EXPECT_EQ(t->emEdicao(), "");
        // Deleting.
        QTest::keyClicks(caixa, "2177778888");
        registerstest::clica(d, "cmdAdd");
        {
            testsupport::ScriptedInteraction r2;
            r2.expect(Icon::Question, "Atenção", "Deseja editar esse numero ?", Button::No, Button::Yes);
            // Declining to edit leads to the offer to delete. Row 1 is the edited number, so that
            // is the one removed.
            r2.expect(Icon::Question, "Atenção", "Deseja excluir esse numero ?", Button::Yes, Button::Yes);
            registerstest::clique(grade(d), 1, 1);
        }
        return 0;
    });
    clica("cmdtel");
    EXPECT_EQ(numeros(5), (QStringList {"2144445555", "2177778888"}));   // the first row, the edited one, deleted
    EXPECT_EQ(numeros(6), QStringList {"999"});
    // The time of the phone comes from the fixed clock, to the second.
    EXPECT_EQ(cx().consulta("SELECT tel_data FROM TELEFONES WHERE tel_cli = 5").campo(0).toDateTime(),
              QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    platform::fixaAgora(std::nullopt);
}

TEST_F(Telefones, DaJanelaDoChamadoEEdicaoAbandonada)
{
    insereCliente(5, "CINCO");
    insereCliente(6, "SEIS");
    carrega(6);   // the register shows another customer
    std::unique_ptr<QDialog> d(core::criaFormulario("FrmTelAdicional", "Telefones Adicionais"));
    // The property names the customer for a window opened from elsewhere, and it must win over
    // customer 6, shown in the register at that moment.
    d->setProperty("codcliente", "5");
    auto* t = static_cast<registers::FrmTelAdicional*>(d.get());
    t->abreSemPortao();
    d->findChild<QLineEdit*>("TxtTFCli")->setText("11");
    registerstest::clica(d.get(), "cmdAdd");
    EXPECT_EQ(numeros(5), QStringList {"11"});
    EXPECT_TRUE(numeros(6).isEmpty());
    // Editing, then closing: the old number stays.
    {
        testsupport::ScriptedInteraction r2;
        r2.expect(Icon::Question, "Atenção", "Deseja editar esse numero ?", Button::Yes, Button::Yes);
        registerstest::clique(grade(d.get()), 1, 1);
    }
    // The number has left the grid but not the table: nothing is written until the edit is added,
    // so closing the window loses only the typed text.
    EXPECT_EQ(grade(d.get())->Rows(), 1);
    d->findChild<QLineEdit*>("TxtTFCli")->setText("22");
    registerstest::clica(d.get(), "cmdSair");
    EXPECT_EQ(numeros(5), QStringList {"11"});
}

TEST_F(CadCli, CapturaDoFormularioPreenchido)
{
    insereCliente(12, "MERCADO BOM PRECO", "A",
                  "CLICPF = '529.982.247-25', CLIEND = 'AV. BRASIL 1500', CLITEL = '(21)2345-6789', "
                  "CLICEP = '24.020.000', CLITELTRAB = '(21)987654321', CLIEMAIL = 'contato@bompreco.com.br', "
                  "CLILIMITE = 350, CLIDTVC = 10, CLIBOLETO = 'S', CLINFE = 'S', CLIOBS = 'Entrega pela manhã'");
    carrega(12);
    // A set size keeps the picture's dimensions independent of the layout's default.
    form().resize(1100, 760);
    form().show();
    // Lets the form lay itself out and paint before it is captured.
    QApplication::processEvents();
    const QString pasta = QStringLiteral(KORVANTO_CAPTURAS);
    QDir().mkpath(pasta);
    const QString arquivo = pasta + "/FrmCadCli.png";
    ASSERT_TRUE(form().grab().save(arquivo));
    // Reading the file back proves that a usable picture was written, not merely that the save
    // reported success.
    EXPECT_FALSE(QImage(arquivo).isNull());
    form().hide();
}

} // namespace
