// The slip configuration per bank, as the operator opens it from the general
// settings form's "Configura Boleto", and its server window behind the master
// password: the fields, the bank list, the checks in their order, the rows
// written and read back.
#include "finance/slips/frmconfiguraboleto.h"
#include "finance/slips/frmconfservidorboleto.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "programa/ligacao.h"
#include "shell/frmconfgerais.h"
#include "shell/senhas.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/campos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using finance::slips::FrmConfiguraBoleto;
using finance::slips::FrmConfServidorBoleto;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Seeding and checking go through this connection, so a test sees the rows straight from the
// database and not through what a form shows.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

QString titulo() { return platform::programTitle(); }

// The row of a configuration, the named columns joined by "|".
QString linha(int id, const QString& colunas)
{
    // Column names can't be bound as parameters, so they are joined into the SQL text; callers
    // pass literals, and only the id is bound.
    core::Registros r = cx().consulta("SELECT " + colunas + " FROM CONFIGURA_BOLETO WHERE id = ?", {id});
    // A missing row gets its own mark. Without it, an expectation of "" for an empty column, such
    // as boleto_endereco of row 3 in the server window test, would also pass when the row is gone.
    if (r.eof())
        return "<sem linha>";
    QStringList l;
    for (int c = 0; c < r.colunas(); ++c)
        l << r.texto(c);
    return l.join('|');
}

// Rows marked 'E' count too: excluding a configuration keeps its row, so a test with two live rows
// and one marked one expects 3.
int linhas() { return cx().consulta("SELECT COUNT(*) FROM CONFIGURA_BOLETO").campo(0).toInt(); }

// Every row and column of the table, to show that nothing was written.
QString tudo()
{
    QStringList l;
    // The order by id makes two snapshots comparable, since without it the database may return the
    // same rows in another order.
    for (core::Registros r = cx().consulta("SELECT * FROM CONFIGURA_BOLETO ORDER BY id"); !r.eof(); r.proximo())
        for (int c = 0; c < r.colunas(); ++c)
            l << r.texto(c);
    return l.join('|');
}

// FrmCaptSenha answered with a typed text and Enter, or closed (nullptr).
std::function<int(QDialog*)> digitaSenha(const char* senha)
{
    // The lambda keeps the pointer and not a copy of the text, so the text must live until the
    // password box opens. The string literals passed here do.
    return [senha](QDialog* d) {
        auto* caixa = d->findChild<QLineEdit*>("txtSenha");
        // nullptr means the box is closed without a key. It differs from "", which types nothing
        // but still presses Enter and so submits an empty password.
        if (!senha || !caixa)
            return int(QDialog::Rejected);
        QTest::keyClicks(caixa, senha);
        // The key is handled before keyClick returns, so the result read next is the one the
        // dialog set for itself.
        QTest::keyClick(caixa, Qt::Key_Return);
        return d->result();
    };
}

// Fixture for the slip form. The tables are set up afresh for each test, and naTela opens the form
// and runs the test's steps while it is on screen. The helpers w, clica, digita, marca and
// escolheBanco go through m_form, so they work only inside the callback given to naTela.
struct ConfiguraBoleto : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Not owned: it points at the open form during the naTela callback and is null at other times.
    QDialog* m_form = nullptr;

    ConfiguraBoleto()
    {
        // The three tables start empty, so the first code "Novo" proposes is 1 unless a test seeds
        // rows before it opens the form.
        slipstest::abreBancoVazio({"CONFIGURA_BOLETO", "EMPRESAS", "CONFIGURA"});
        core::reiniciaGlobais();
        // Firm 3 is the default through the CONFIGURA row below, and firm 12 is a second valid
        // one. Any other code, such as 99, is no firm's.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (3, 'LOJA TRES'), (12, 'LOJA DOZE')");
        cx().executa("INSERT INTO CONFIGURA (CONF_COD_EMPRESA) VALUES ('3')");
    }
    // The destructor body runs before the members are destroyed, so the forms are forgotten while
    // the temporary environment still exists.
    ~ConfiguraBoleto() override { core::esqueceFormularios(); }

    // Opens the form from the general settings' "Configura Boleto" and works it.
    bool naTela(const std::function<void()>& acoes)
    {
        // Turned true only when the form's callback runs. Expectations inside acoes that were
        // never reached would fail nothing, so callers assert this result to keep a test from
        // passing with the form unopened.
        bool aberta = false;
        ScriptedInteraction roteiro;
        // The modal is expected before the click because the form opens, is worked and closes
        // while mouseClick is still running.
        roteiro.expectModal("FrmConfiguraBoleto", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmConfiguraBoleto>(d, [&](FrmConfiguraBoleto& f) {
                // Set just for the span of the steps and cleared right after, so that no helper
                // can reach a form that has already closed.
                m_form = &f;
                acoes();
                m_form = nullptr;
            });
        });
        shell::FrmConfGerais gerais;
        QTest::mouseClick(gerais.findChild<QPushButton*>("cmbConfiguraBoleto"), Qt::LeftButton);
        roteiro.verifyDone();
        return aberta;
    }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        // The lookup matches class and name together: a check box asked for with the default
        // QLineEdit gives null even if the name is right.
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        // ASSERT_ macros need a function that returns void, so this records the failure with the
        // field's name and null is still returned to the caller.
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    void clica(const char* botao) { testsupport::clica(*m_form, botao); }
    QWidget* foco() { return QApplication::focusWidget(); }
    // The bank chosen from the list with the arrow keys, as the operator does.
    void escolheBanco(const QString& banco)
    {
        // Keys go up or down by comparing list positions: with nothing chosen (-1), SICOOB at 5
        // takes six Downs, and from SICOOB to ITAÚ at 4 takes one Up. Eight steps cover the six
        // banks, and a name not in the list ends in the assertion. If the bank is already current
        // no key is sent, so nothing in the form reacts.
        auto* c = w<QComboBox>("cbBanco");
        c->setFocus();
        for (int i = 0; i < 8 && c->currentText() != banco; ++i)
            QTest::keyClick(c, c->currentIndex() < c->findText(banco) ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(c->currentText(), banco);
    }
    // A field typed into (emptied first) and left with Tab.
    void digita(const char* campo, const QString& texto)
    {
        // The Tab matters as much as the text, because some fields are reworked on leaving: "7" in
        // txtCodEmpresaBanco becomes twenty digits. Keys reach only an enabled field, so a
        // disabled one keeps its text.
        QLineEdit* e = w(campo);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    void marca(const char* caixa, bool ligado)
    {
        auto* c = w<QCheckBox>(caixa);
        // Clicks only when the state differs, since a click toggles. The point sits 4 pixels from
        // the left edge, on the box itself, because the middle of a wide check box may lie beyond
        // its label, where a click does nothing.
        if (c->isChecked() != ligado)
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
        ASSERT_EQ(c->isChecked(), ligado) << caixa;
    }
    // A whole Bradesco configuration that passes every check.
    void bradescoValido()
    {
        // The bank comes first: of the six, only BRADESCO enables txtCodEmpresaBanco, and a
        // disabled field would take no keys. The firm is not typed, so it stays the default 3
        // unless a test changed it.
        escolheBanco("BRADESCO");
        digita("txtAgencia", "1234");
        digita("txtConta", "56789");
        digita("txtDigito", "0");
        digita("txtCarteira", "09");
        digita("txtCodEmpresaBanco", "7");
    }
    // Salvar with one message expected (information icon unless given).
    void salvaEspera(const QString& texto, Icon icone = Icon::Information)
    {
        // A second script, nested inside the one in naTela, that lives for this one click.
        // verifyDone fails the test if the expected message did not come.
        ScriptedInteraction r;
        r.expect(icone, titulo(), texto, Button::Ok);
        clica("cmdSalvar");
        r.verifyDone();
    }
};

// ---- Opening -----------------------------------------------------------------------

TEST_F(ConfiguraBoleto, AbreDaConfiguracaoGeralComAEmpresaPadraoEOCodigoVazio)
{
    // The firm and its name are filled in on opening, but the code stays empty until "Novo"
    // proposes one or the operator types one.
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(m_form->windowTitle(), "Configuração de  Boletos");
        EXPECT_EQ(w("txtEmpresa")->text(), "3");
        EXPECT_EQ(w<QLabel>("lblNomeEmpresa")->text(), "LOJA TRES");
        EXPECT_EQ(w("txtCodigo")->text(), "");
        auto* bancos = w<QComboBox>("cbBanco");
        QStringList lista;
        for (int i = 0; i < bancos->count(); ++i)
            lista << bancos->itemText(i);
        EXPECT_EQ(lista, QStringList({"CAIXA ECONÔMICA FEDERAL", "BRADESCO", "BANCO DO BRASIL", "SICREDI", "ITAÚ",
                                      "SICOOB"}));
        // No bank is preselected, which is why the first Salvar on an untouched form asks for one.
        EXPECT_EQ(bancos->currentIndex(), -1);
        // The fine and interest fields stay hidden, and the rate button disabled, until their
        // check boxes are ticked.
        EXPECT_FALSE(w("txtMulta")->isVisible());
        EXPECT_FALSE(w("txtJuros")->isVisible());
        EXPECT_FALSE(w<QPushButton>("cmdTaxaJuros")->isEnabled());
    }));
}

// Choosing a bank fills its code and decides which of three fields can be typed into. txtPosto
// belongs to SICREDI alone, and txtCodEmpresaBanco to BRADESCO alone, which is also the one bank
// without txtCodCedente.
TEST_F(ConfiguraBoleto, CadaBancoDaSeuCodigoEOsCamposQueSeDigitam)
{
    struct Caso {
        const char* banco;
        const char* codigo;
        bool posto, cedente, codEmpresa;
    };
    const Caso casos[] = {
        {"BANCO DO BRASIL", "001-9", false, true, false}, {"BRADESCO", "237-2", false, false, true},
        {"CAIXA ECONÔMICA FEDERAL", "104-0", false, true, false}, {"SICREDI", "748-X", true, true, false},
        {"ITAÚ", "341-7", false, true, false},            {"SICOOB", "756-0", false, true, false},
    };
    ASSERT_TRUE(naTela([&] {
        // The cases visit list positions 2, 1, 0, 3, 4 and 5, so the arrow keys move both up and
        // down and each change has to undo what the previous bank enabled.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.banco);
            escolheBanco(QString::fromUtf8(c.banco));
            EXPECT_EQ(w("txtCodBanco")->text(), c.codigo);
            EXPECT_EQ(w("txtPosto")->isEnabled(), c.posto);
            EXPECT_EQ(w("txtCodCedente")->isEnabled(), c.cedente);
            EXPECT_EQ(w("txtCodEmpresaBanco")->isEnabled(), c.codEmpresa);
        }
        // Typing in the list chooses nothing.
        auto* bancos = w<QComboBox>("cbBanco");
        // A plain QComboBox jumps to the entry that starts with the typed letters, here BRADESCO.
        // The form's list must ignore them and stay on SICOOB, the last bank of the loop.
        QTest::keyClicks(bancos, "BRA");
        EXPECT_EQ(bancos->currentText(), "SICOOB");
    }));
}

TEST_F(ConfiguraBoleto, CoresDoFocoAzulAoEntrarEBrancoAoSair)
{
    // Colours are packed with red in the low byte, then green, then blue: 0, 80 and 160 give
    // 10506240, and white gives 16777215.
    const int azul = 0 + 256 * 80 + 65536 * 160;
    const int branco = 255 + 256 * 255 + 65536 * 255;
    ASSERT_TRUE(naTela([&] {
        for (const char* nome : {"txtAgencia", "cbBanco", "txtInstrucoes2"}) {
            SCOPED_TRACE(nome);
            QWidget* campo = m_form->findChild<QWidget*>(nome);
            campo->setFocus();
            EXPECT_EQ(core::corFundoDoCampo(campo), azul);
            EXPECT_EQ(core::corTextoDoCampo(campo), branco);
            // Focus moves to a field outside the list, so the one under test really loses it and
            // must go back to black text (0) on white.
            w("txtConta")->setFocus();
            EXPECT_EQ(core::corFundoDoCampo(campo), branco);
            EXPECT_EQ(core::corTextoDoCampo(campo), 0);
        }
    }));
}

// ---- Saving: the checks in their order ----------------------------------------------

// Every field empty: each Salvar shows the first check that fails, with the
// focus where the check puts it; the field is then put right and Salvar pressed
// again, so the messages come in the Part's order. Nothing is written.
TEST_F(ConfiguraBoleto, AsVerificacoesNaOrdemComOFocoDeCada)
{
    ASSERT_TRUE(naTela([&] {
        // The firm is emptied first although it is checked only after the account digit. The
        // default 3 would otherwise pass, and that check would never show its message.
        digita("txtEmpresa", "");
        salvaEspera("Selecione um banco! ");
        EXPECT_EQ(foco(), w<QComboBox>("cbBanco"));
        // Choosing the bank also fills its code, so the check for a missing bank code, which comes
        // next, passes here. SegundaConfiguracaoDeUmBancoRecusada reaches it.
        escolheBanco("BRADESCO");
        salvaEspera("Digite a agência! ");
        EXPECT_EQ(foco(), w("txtAgencia"));
        digita("txtAgencia", "1234");
        salvaEspera("Digite o número da conta! ");
        EXPECT_EQ(foco(), w("txtConta"));
        digita("txtConta", "56789");
        salvaEspera("Preencha o dígito da conta ");
        EXPECT_EQ(foco(), w("txtDigito"));
        digita("txtDigito", "0");
        salvaEspera("Empresa Inválida!");
        EXPECT_EQ(foco(), w("txtEmpresa"));
        // A firm code that is not a whole number, or no firm's, is no firm.
        for (const char* empresa : {"12a", "99"}) {
            // "12a" starts with the valid firm 12, so a reading that stopped at the first letter
            // would accept it. "99" is a number but has no row in EMPRESAS.
            digita("txtEmpresa", empresa);
            salvaEspera("Empresa Inválida!");
        }
        digita("txtEmpresa", "12");
        // Ticking the box turns the fine into a required value, which puts its check between the
        // firm and the duplicate bank.
        marca("chkMulta", true);
        salvaEspera("Preencha o valor da Multa ! ");
        EXPECT_EQ(foco(), w("txtMulta"));
        digita("txtMulta", "2,5");
        // This row has blanks around the bank's name and is marked 'E', yet it must still count as
        // a configuration of BRADESCO. It goes in only now because the checks before it stop
        // first.
        cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco, boleto_conf_status) VALUES (40, ' BRADESCO ', 'E')");
        salvaEspera("Já existe uma configuração cadastrada para o banco selecionado, verifique! ", Icon::Critical);
        // Removed again, since the duplicate check would otherwise hide those that follow it.
        cx().executa("DELETE FROM CONFIGURA_BOLETO");
        marca("chkProtesto", true);
        digita("txtDias", "dez");
        salvaEspera("Numero de dias para protesto Inválido !");
        EXPECT_EQ(foco(), w("txtDias"));
        digita("txtDias", "10");
        marca("chkJuros", true);
        digita("txtJuros", "abc");
        salvaEspera("Taxa de Juros Inválida !");
        EXPECT_EQ(foco(), w("txtJuros"));
        digita("txtJuros", "0,33");
        // The bank's own check comes last, after the general ones. txtCarteira is empty too, but
        // the company code is looked at before it.
        salvaEspera("Código da empresa inválido!");
        EXPECT_EQ(foco(), w("txtCodEmpresaBanco"));
        EXPECT_EQ(linhas(), 0);
    }));
}

// The bank's own check, each with its faults in order: a case breaks one field
// and, where there is one, a field checked after it, and only the first message shows.
TEST_F(ConfiguraBoleto, VerificacaoDeCadaBancoNaOrdem)
{
    struct Caso {
        const char* banco;
        // Pairs of field and text, entered in this order on top of a configuration that is
        // otherwise filled in.
        QList<std::pair<const char*, const char*>> campos;   // typed, then left
        const char* mensagem;
        const char* foco;
    };
    // Neighbouring cases show where a rule turns. For CAIXA, "1234567" is refused for its length
    // while "1234567-", one character longer, passes and the error moves on to txtCarteira. For
    // SICREDI, "12a45" has the right length but is no number, "1234" is too short and "12345"
    // passes. For BRADESCO the long code has 21 digits, one over the limit.
    const Caso casos[] = {
        {"BRADESCO", {{"txtCodEmpresaBanco", ""}, {"txtCarteira", ""}}, "Código da empresa inválido!",
         "txtCodEmpresaBanco"},
        {"BRADESCO", {{"txtCodEmpresaBanco", "12a"}}, "Código da empresa inválido!", "txtCodEmpresaBanco"},
        {"BRADESCO", {{"txtCodEmpresaBanco", "123456789012345678901"}, {"txtCarteira", ""}},
         "Quantidade de digitos inválida para Código da empresa (20 números)!", "txtCodEmpresaBanco"},
        {"BRADESCO", {{"txtCodEmpresaBanco", "7"}, {"txtCarteira", ""}}, "Carteira Inválida!", "txtCarteira"},
        {"CAIXA ECONÔMICA FEDERAL", {{"txtCodCedente", ""}, {"txtCarteira", ""}},
         "Código do Cedente Inválido, verifique !", "txtCodCedente"},
        {"CAIXA ECONÔMICA FEDERAL", {{"txtCodCedente", "1234567"}, {"txtCarteira", ""}},
         "Quantidade de digitos inválida para Código de Cedente (6 números + díg)!", "txtCodCedente"},
        {"CAIXA ECONÔMICA FEDERAL", {{"txtCodCedente", "1234567-"}, {"txtCarteira", ""}}, "Carteira Inválida!",
         "txtCarteira"},
        {"SICREDI", {{"txtCodCedente", "12a45"}, {"txtPosto", ""}}, "Código do Cedente Inválido, verifique !",
         "txtCodCedente"},
        {"SICREDI", {{"txtCodCedente", "1234"}, {"txtPosto", ""}},
         "Quantidade de digitos inválida para Código de Cedente (5 números)!", "txtCodCedente"},
        {"SICREDI", {{"txtCodCedente", "12345"}, {"txtPosto", ""}}, "Posto Inválido, verifique !", "txtPosto"},
        {"SICOOB", {{"txtCarteira", ""}}, "Carteira Inválida!", "txtCarteira"},
        {"SICOOB", {{"txtCodCedente", "12345"}},
         "Quantidade de digitos inválida para Código de Cedente (6 números)!", "txtCodCedente"},
        {"ITAÚ", {{"txtCarteira", ""}}, "Carteira Inválida!", "txtCarteira"},
    };
    ASSERT_TRUE(naTela([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.banco) + " " + c.mensagem);
            // Each case empties or spoils a field, so the whole form is filled again before the
            // next one. The filling is done as BRADESCO and the bank changed afterwards, which
            // keeps the other fields.
            bradescoValido();
            escolheBanco(QString::fromUtf8(c.banco));
            // Fields the bank does not let the operator type are filled the way a load would.
            w("txtCodCedente")->setText("");
            // bradescoValido does not touch these two fields, so without the clearing a case would
            // inherit the text of the one before.
            w("txtPosto")->setText("");
            for (const auto& [campo, texto] : c.campos) {
                QLineEdit* e = w(campo);
                if (e->isEnabled())
                    digita(campo, QString::fromUtf8(texto));
                else
                    e->setText(QString::fromUtf8(texto));
            }
            salvaEspera(QString::fromUtf8(c.mensagem));
            EXPECT_EQ(foco(), w(c.foco));
        }
        EXPECT_EQ(linhas(), 0);
    }));
}

// ---- Saving: what is written ------------------------------------------------------------

TEST_F(ConfiguraBoleto, NovaConfiguracaoGravaCadaCampoComSuasRegras)
{
    // A row with code 4 makes "Novo" propose 5, the highest code plus one. It belongs to ITAÚ so
    // that the duplicate check lets BRADESCO through.
    cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco) VALUES (4, 'ITAÚ')");
    ASSERT_TRUE(naTela([&] {
        clica("cmdNovo");
        EXPECT_EQ(w("txtCodigo")->text(), "5");
        // "Novo" clears "Protesto", and clearing it ticks "Devolução".
        EXPECT_TRUE(w<QCheckBox>("chkDevolucao")->isChecked());
        bradescoValido();
        // The company code is padded with zeros to twenty digits on leaving the field, so "7"
        // becomes nineteen zeros and a 7.
        EXPECT_EQ(w("txtCodEmpresaBanco")->text(), "00000000000000000007");
        // Seven characters with the blank, but the format stored for it is 6. The next test types
        // "1234567" without a blank and gets 7. The text itself is kept as typed.
        digita("txtConvenio", "123 456");
        digita("txtNossoNumero", "1234567");
        digita("txtContrato", "C1");
        digita("txtVarCarteira", "019");
        digita("txtEspecie", "DM");
        digita("txtAceite", "N");
        digita("txtUsoBanco", "U");
        w("txtInstrucoes")->setText("Não receber após o vencimento");
        digita("txtInstrucoes2", "Segunda linha");
        marca("chkDevolucao", true);
        // One field serves both options: the days go to boleto_dias_devolucao when "Devolução" is
        // ticked and to boleto_dias_protesto when "Protesto" is. The other column gets 0.
        digita("txtDias", "15");
        marca("chkCalculoInstrucoes", true);
        salvaEspera("Registro inserido com sucesso ");
        // The form is new again, with the next code and the firm kept.
        EXPECT_EQ(w("txtCodigo")->text(), "6");
        EXPECT_EQ(w("txtAgencia")->text(), "");
        EXPECT_EQ(w("txtEmpresa")->text(), "3");
        EXPECT_EQ(w<QComboBox>("cbBanco")->currentIndex(), -1);
    }));
    // Read after the form has closed, from the row itself. The firm 3 was never typed, so it shows
    // that the default is saved.
    EXPECT_EQ(linha(5, "boleto_banco, boleto_codbanco, boleto_agencia, boleto_conta, boleto_dig, boleto_carteira, "
                       "boleto_empresa, boleto_codempresa, boleto_convenio, boleto_nossonum, "
                       "boleto_formatconvenio, boleto_formatnossonum, boleto_contrato, boleto_varcarteira, "
                       "boleto_especiedoc, boleto_aceite, boleto_usobanco, boleto_instrucoes, boleto_instrucoes2"),
              "BRADESCO|237-2|1234|56789|0|09|3|00000000000000000007|123 456|1234567|6|2|C1|019|DM|N|U|"
              "Não receber após o vencimento|Segunda linha");
    // Neither " Multa" nor "% Juros ao dia" ticked; "Devolução" with its days.
    EXPECT_EQ(linha(5, "boleto_multa, CAST(CAST(boleto_valor_multa AS DECIMAL(19,2)) AS CHAR), boleto_juros, "
                       "CAST(CAST(boleto_taxa_juros AS DECIMAL(19,2)) AS CHAR), boleto_protesto, "
                       "boleto_dias_protesto, boleto_devolucao, boleto_dias_devolucao, boleto_calculo_instrucoes, "
                       "boleto_conf_status, boleto_endereco"),
              "|0.00|N|0.00|N|0|S|15|S||");
}

// The counterpart of the test above, with fine, interest and protest switched on. The table is
// empty, so the row gets code 1.
TEST_F(ConfiguraBoleto, MultaJurosEConvenioDeSeteCaracteres)
{
    ASSERT_TRUE(naTela([&] {
        clica("cmdNovo");
        bradescoValido();
        digita("txtConvenio", "1234567");
        digita("txtNossoNumero", "12");
        marca("chkMulta", true);
        digita("txtMulta", "2,5");
        marca("chkJuros", true);
        EXPECT_TRUE(w<QPushButton>("cmdTaxaJuros")->isEnabled());
        digita("txtJuros", "0,33");
        // "Protesto" and "Devolução" exclude each other, so ticking this one clears the other,
        // which "Novo" had ticked. The days typed next therefore belong to the protest.
        marca("chkProtesto", true);
        EXPECT_FALSE(w<QCheckBox>("chkDevolucao")->isChecked());
        digita("txtDias", "5");
        salvaEspera("Registro inserido com sucesso ");
    }));
    // Amounts typed with a decimal comma are stored as numbers: "2,5" reads back as 2.50. The cast
    // to two decimals fixes the text form for the comparison.
    EXPECT_EQ(linha(1, "boleto_formatconvenio, boleto_formatnossonum, boleto_multa, "
                       "CAST(CAST(boleto_valor_multa AS DECIMAL(19,2)) AS CHAR), boleto_juros, "
                       "CAST(CAST(boleto_taxa_juros AS DECIMAL(19,2)) AS CHAR), boleto_protesto, boleto_dias_protesto, boleto_devolucao, "
                       "boleto_dias_devolucao, boleto_calculo_instrucoes"),
              "7||S|2.50|S|0.33|S|5|N|0|N");
}

// "Devolução" passes with days that are no number; a whole number is what the
// column takes, so such days are stored as 0.
TEST_F(ConfiguraBoleto, DevolucaoComDiasQueNaoSaoNumeroGravaZero)
{
    ASSERT_TRUE(naTela([&] {
        clica("cmdNovo");
        bradescoValido();
        marca("chkDevolucao", true);
        // The same text is refused when "Protesto" is ticked, as
        // AsVerificacoesNaOrdemComOFocoDeCada shows; for "Devolução" the save goes through.
        digita("txtDias", "dez");
        salvaEspera("Registro inserido com sucesso ");
    }));
    EXPECT_EQ(linha(1, "boleto_protesto, boleto_dias_protesto, boleto_devolucao, boleto_dias_devolucao"), "N|0|S|0");
}

// Loads by code, one configuration over another. Row 1 has fine, interest and protest, row 2 has
// none of them, and row 3 is marked as deleted. Loading 2 after 1 shows that a load also clears
// what the previous row had set.
TEST_F(ConfiguraBoleto, CarregarEditarEUmaCargaQueLimpaAMulta)
{
    cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco, boleto_codbanco, boleto_agencia, boleto_conta, "
                 "boleto_dig, boleto_carteira, boleto_empresa, boleto_codempresa, boleto_multa, boleto_valor_multa, "
                 "boleto_juros, boleto_taxa_juros, boleto_protesto, boleto_dias_protesto, boleto_devolucao) VALUES "
                 "(1, 'BRADESCO', '237-2', '11', '22', '3', '09', '12', '00000000000000000009', 'S', 1234.5, 'S', "
                 "0.25, 'S', 7, 'N')");
    cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco, boleto_codbanco, boleto_agencia, boleto_multa, "
                 "boleto_juros, boleto_devolucao, boleto_dias_devolucao) VALUES "
                 "(2, 'ITAÚ', '341-7', '44', '', 'N', 'S', 9)");
    cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco, boleto_conf_status) VALUES (3, 'SICOOB', 'E')");
    ASSERT_TRUE(naTela([&] {
        auto carrega = [&](const char* codigo) {
            QLineEdit* c = w("txtCodigo");
            c->setFocus();
            c->clear();
            QTest::keyClicks(c, codigo);
            QTest::keyClick(c, Qt::Key_Return);
            QApplication::processEvents();   // the Tab that Enter sends
        };
        carrega("1");
        EXPECT_EQ(w<QComboBox>("cbBanco")->currentText(), "BRADESCO");
        EXPECT_EQ(w("txtAgencia")->text(), "11");
        EXPECT_EQ(w("txtCodEmpresaBanco")->text(), "00000000000000000009");
        EXPECT_TRUE(w<QCheckBox>("chkMulta")->isChecked());
        // The stored 1234.5 is shown with a point for thousands and a decimal comma, and the later
        // save has to read that text back as the same number.
        EXPECT_EQ(w("txtMulta")->text(), "1.234,50");
        EXPECT_TRUE(w("txtMulta")->isVisible());
        EXPECT_EQ(w("txtJuros")->text(), "0,25");
        EXPECT_TRUE(w<QCheckBox>("chkProtesto")->isChecked());
        EXPECT_EQ(w("txtDias")->text(), "7");
        // The firm field is not loaded from the row.
        EXPECT_EQ(w("txtEmpresa")->text(), "3");
        EXPECT_EQ(foco(), w<QComboBox>("cbBanco")) << foco()->objectName().toStdString();

        // Loaded straight over row 1 without "Novo" in between, so any tick, visible field or
        // enabled button left from row 1 would be caught here.
        carrega("2");
        EXPECT_FALSE(w<QCheckBox>("chkMulta")->isChecked());
        EXPECT_FALSE(w("txtMulta")->isVisible());
        EXPECT_FALSE(w<QCheckBox>("chkJuros")->isChecked());
        EXPECT_FALSE(w<QPushButton>("cmdTaxaJuros")->isEnabled());
        EXPECT_FALSE(w<QCheckBox>("chkProtesto")->isChecked());
        EXPECT_TRUE(w<QCheckBox>("chkDevolucao")->isChecked());
        EXPECT_EQ(w("txtDias")->text(), "9");

        // A deleted one, and a code that is no number, load nothing: the fields stay.
        for (const char* codigo : {"3", "2a", "77"}) {
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), "Não há configurações cadastradas com esse código, verifique ! ",
                     Button::Ok);
            carrega(codigo);
            r.verifyDone();
            // 44 is the agency of row 2: a refused code must leave the loaded configuration on
            // screen. "2a" must not be read as 2, and 77 has no row.
            EXPECT_EQ(w("txtAgencia")->text(), "44");
        }

        // An edit of configuration 1 updates that row.
        carrega("1");
        digita("txtAgencia", "99");
        // The only BRADESCO row is the one being edited, so the duplicate check must leave a row's
        // own code out, or no loaded configuration could be saved again.
        salvaEspera("Registro alterado com sucesso ");
    }));
    // The firm changes from 12 to 3. The load leaves the firm field at the default, and saving
    // writes what the field holds, so an edit moves the row to the firm on screen.
    EXPECT_EQ(linha(1, "boleto_agencia, boleto_empresa, boleto_multa, CAST(CAST(boleto_valor_multa AS DECIMAL(19,2)) AS CHAR)"),
              "99|3|S|1234.50");
    EXPECT_EQ(linhas(), 3);
}

// One row per bank, whatever its firm: also a deleted row, and a row the server
// window made, refuse a second; the server window's row is then loaded by its
// code and completed.
TEST_F(ConfiguraBoleto, SegundaConfiguracaoDeUmBancoRecusada)
{
    cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco, boleto_empresa) VALUES (1, 'BRADESCO', '12')");
    cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco, boleto_conf_status) VALUES (2, 'ITAÚ', 'E')");
    // The four backslashes leave two in the SQL text, for a database that reads a backslash in a
    // string as an escape and so stores one.
    cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco, boleto_endereco, boleto_diretorio_remessa) "
                 "VALUES (3, 'SICOOB', 'http://boletos/', 'C:\\\\REM_MES\\\\')");
    const QString antes = tudo();
    ASSERT_TRUE(naTela([&] {
        for (const char* banco : {"BRADESCO", "ITAÚ", "SICOOB"}) {
            SCOPED_TRACE(banco);
            clica("cmdNovo");
            bradescoValido();
            escolheBanco(QString::fromUtf8(banco));
            // For BRADESCO this field is disabled and the keys have no effect. That does not
            // matter, as the duplicate check comes before the bank's own.
            digita("txtCodCedente", "123456");
            salvaEspera("Já existe uma configuração cadastrada para o banco selecionado, verifique! ", Icon::Critical);
        }
        // The snapshot covers all the columns, so it would also catch a refused save that altered
        // an existing row without adding one.
        EXPECT_EQ(tudo(), antes);
        clica("cmdNovo");
        QLineEdit* c = w("txtCodigo");
        c->setFocus();
        c->clear();
        QTest::keyClicks(c, "3");
        QTest::keyClick(c, Qt::Key_Return);
        EXPECT_EQ(w<QComboBox>("cbBanco")->currentText(), "SICOOB");
        // The server window's row has no bank code: the second check.
        salvaEspera("Digite o código do banco! ");
        // The bank code is missing, but the focus goes to txtAgencia.
        EXPECT_EQ(foco(), w("txtAgencia"));
        // SICOOB is already current after the load, so escolheBanco would send no key and the bank
        // code would stay empty. Going to ITAÚ and back makes the form fill in 756-0.
        escolheBanco("ITAÚ");
        escolheBanco("SICOOB");
        digita("txtAgencia", "1234");
        digita("txtConta", "56789");
        digita("txtDigito", "0");
        digita("txtCarteira", "09");
        digita("txtCodCedente", "123456");
        salvaEspera("Registro alterado com sucesso ");
    }));
    // txtCodCedente is stored in boleto_codigo_beneficiario. The address set by the server window
    // must survive, since this form completes the row and does not replace it.
    EXPECT_EQ(linha(3, "boleto_banco, boleto_codbanco, boleto_agencia, boleto_codigo_beneficiario, boleto_endereco"),
              "SICOOB|756-0|1234|123456|http://boletos/");
}

// Quotes are data the builder drops; the fields hold what the columns take.
TEST_F(ConfiguraBoleto, AspasECampoLongoNadaPelaMetade)
{
    const QString longo = QString("a'b\"c").repeated(120);   // 600 characters
    ASSERT_TRUE(naTela([&] {
        clica("cmdNovo");
        bradescoValido();
        // setText is cut to the field's maximum length just as typing is, so the 600 characters
        // end as 100 in txtAgencia and 500 in txtInstrucoes.
        for (const char* campo : {"txtAgencia", "txtConta", "txtInstrucoes"})
            w(campo)->setText(longo);
        EXPECT_EQ(w("txtAgencia")->text().size(), 100);
        EXPECT_EQ(w("txtInstrucoes")->text().size(), 500);
        salvaEspera("Registro inserido com sucesso ");
    }));
    QString sem = longo;
    sem.remove('\'').remove('"');
    // Two of every five characters are quotes, so the 100 that fit leave 60 in the column, and the
    // 500 of the instructions leave 300. The cut comes first and the quotes go afterwards.
    const QString cem = QString("a'b\"c").repeated(20);
    QString cemSem = cem;
    cemSem.remove('\'').remove('"');
    QString quinhentos = longo.left(500);
    quinhentos.remove('\'').remove('"');
    EXPECT_EQ(linha(1, "boleto_agencia, boleto_conta, boleto_instrucoes"),
              cemSem + "|" + cemSem + "|" + quinhentos);
}

// Two workstations propose the same new code; the second to save keeps its
// row under the next code and is told so.
TEST_F(ConfiguraBoleto, DuasEstacoesGravandoNovasConfiguracoesGuardamAsDuas)
{
    ASSERT_TRUE(naTela([&] {
        clica("cmdNovo");
        EXPECT_EQ(w("txtCodigo")->text(), "1");
        // The code 1 was proposed by "Novo" and is not reserved, so the row inserted below can
        // take it before the save. That row is for ITAÚ, because a second BRADESCO would be
        // stopped by the duplicate check instead.
        bradescoValido();
        // Meanwhile another workstation saved its configuration under code 1.
        cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco, boleto_agencia) VALUES (1, 'ITAÚ', '777')");
        // Both messages are expected in this order, the usual confirmation and then the notice of
        // the changed code.
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), "Registro inserido com sucesso ", Button::Ok);
        r.expect(Icon::Information, "Atenção",
                 "O código 1 já foi usado em outro terminal; o registro foi gravado com o código 2.", Button::Ok);
        clica("cmdSalvar");
        r.verifyDone();
    }));
    // The other workstation's row must be untouched: a save that updated code 1 instead of
    // inserting would lose its agency 777.
    EXPECT_EQ(linha(1, "boleto_banco, boleto_agencia"), "ITAÚ|777");
    EXPECT_EQ(linha(2, "boleto_banco, boleto_agencia"), "BRADESCO|1234");
}

// Excluding sets boleto_conf_status to 'E' and keeps the row. The same configuration is tried with
// No and then with Yes, and row 2 shows that nothing else is marked.
TEST_F(ConfiguraBoleto, ExcluirMarcaEDepoisDaPerguntaSim)
{
    cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco) VALUES (1, 'BRADESCO'), (2, 'ITAÚ')");
    ASSERT_TRUE(naTela([&] {
        for (Button resposta : {Button::No, Button::Yes}) {
            // Typed again in each round, because after either answer the form goes back to a new
            // code, 3 here, one past the highest.
            digita("txtCodigo", "1");
            ScriptedInteraction r;
            r.expect(Icon::Question, titulo(), "Deseja realmente excluir essa configuração?", resposta, Button::No);
            if (resposta == Button::Yes)
                r.expect(Icon::Information, titulo(), "Configuração Excluída!", Button::Ok);
            clica("cmdExcluir");
            r.verifyDone();
            EXPECT_EQ(w("txtCodigo")->text(), "3");
            EXPECT_EQ(linha(1, "boleto_conf_status"), resposta == Button::Yes ? "E" : "");
        }
        // With no code, no question.
        w("txtCodigo")->setText("");
        // A script with nothing in it: the click must pass without a question.
        ScriptedInteraction r;
        clica("cmdExcluir");
        r.verifyDone();
    }));
    EXPECT_EQ(linha(2, "boleto_conf_status"), "");
}

// The rate can also be entered in its own window, which opens from a button that works only once
// "% Juros ao dia" is ticked. The accepted value comes back to txtJuros with two decimals, "1,5"
// as "1,50".
TEST_F(ConfiguraBoleto, TaxaDeJurosNaJanelaPropria)
{
    ASSERT_TRUE(naTela([&] {
        marca("chkJuros", true);
        ScriptedInteraction r;
        r.expectModal("FrmTaxaJurosBoleto", [](QDialog* d) {
            auto* taxa = d->findChild<QLineEdit*>("txtTaxa");
            QTest::keyClicks(taxa, "abc");
            {
                // This message appears while the rate window is still open, so it has its own
                // script, finished before the second click. The refusal must not close the window,
                // or there would be no field left to correct.
                ScriptedInteraction recusa;
                recusa.expect(Icon::Information, titulo(), "Taxa de Juros Inválida !", Button::Ok);
                QTest::mouseClick(d->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
                recusa.verifyDone();
            }
            taxa->clear();
            QTest::keyClicks(taxa, "1,5");
            QTest::mouseClick(d->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
            return d->result();
        });
        clica("cmdTaxaJuros");
        r.verifyDone();
        EXPECT_EQ(w("txtJuros")->text(), "1,50");
    }));
}

// ---- The server window ------------------------------------------------------------------

TEST_F(ConfiguraBoleto, SenhaMestraEmMinusculasAbreOServidorUmaErradaNada)
{
    ASSERT_TRUE(naTela([&] {
        // A wrong text, an empty one, the box closed: nothing opens.
        for (const char* senha : {"qolfe", "", static_cast<const char*>(nullptr)}) {
            ScriptedInteraction r;
            r.expectModal("FrmCaptSenha", digitaSenha(senha));
            clica("cmdConfigurarServidor");
            r.verifyDone();
            // One box in all, the password's: the server window did not open.
            EXPECT_EQ(r.shown().size(), 1);
        }
        ScriptedInteraction r;
        bool aberta = false;
        // Two modals in order: the server window opens only after the password box has been
        // accepted.
        r.expectModal("FrmCaptSenha", digitaSenha("qolfen"));
        r.expectModal("FrmConfServidorBoleto", [&](QDialog* d) {
            // Checks the class of the dialog as well as the name the script matched.
            aberta = qobject_cast<FrmConfServidorBoleto*>(d) != nullptr;
            EXPECT_EQ(d->windowTitle(), "Configuração de Servidor de Boletos");
            return int(QDialog::Rejected);
        });
        clica("cmdConfigurarServidor");
        r.verifyDone();
        EXPECT_TRUE(aberta);
    }));
}

// Shares the database set up by ConfiguraBoleto but opens the server window directly, without the
// slip form or the password. m_form therefore stays null, and the tests use s, sw, escolhe and
// salva in place of the inherited helpers.
struct ServidorBoleto : ConfiguraBoleto {
    FrmConfServidorBoleto* s = nullptr;
    void naJanela(const std::function<void()>& acoes)
    {
        FrmConfServidorBoleto janela;
        janela.show();
        QApplication::setActiveWindow(&janela);
        // Focus and keys need an active window. A failed ASSERT_ leaves only this function, so the
        // steps are skipped but the expectations after naJanela in the test still run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        s = &janela;
        acoes();
        s = nullptr;
    }
    template <class W = QLineEdit>
    W* sw(const char* nome) { return s->findChild<W*>(QString::fromLatin1(nome)); }
    void escolhe(const QString& banco)
    {
        auto* c = sw<QComboBox>("cbBanco");
        c->setFocus();
        // The same walk with the arrow keys as in escolheBanco, repeated because that one looks
        // its list up through m_form.
        for (int i = 0; i < 8 && c->currentText() != banco; ++i)
            QTest::keyClick(c, c->currentIndex() < c->findText(banco) ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(c->currentText(), banco);
    }
    void salva(const QString& texto)
    {
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), texto, Button::Ok);
        QTest::mouseClick(sw<QPushButton>("cmdSalvar"), Qt::LeftButton);
        r.verifyDone();
    }
};

// The order is bank, address, folder given, folder found. Each step puts right just the fault that
// was reported, and no row may be written on the way.
TEST_F(ServidorBoleto, VerificacoesNaOrdemEPastaQueNaoExiste)
{
    naJanela([&] {
        EXPECT_EQ(sw("txtDiretorio")->text(), "C:\\REM_MES\\");
        sw("txtDiretorio")->clear();
        salva("Selecione um banco! ");
        escolhe("BRADESCO");
        salva("Digite o link do servidor de hospedagem do boleto! ");
        sw("txtEndereco")->setText("http://servidor/boleto.php");
        // Cleared a second time because choosing a bank without a row puts the default folder
        // back, as the SICREDI steps of the next test show.
        sw("txtDiretorio")->clear();
        salva("Digite o diretório dos arquivos remessa! ");
        // This folder is never created under amb.drives(), so it fails the check for existence,
        // which is the last one.
        sw("txtDiretorio")->setText("C:\\NAO_EXISTE\\");
        salva("Diretório Inválido ! ");
    });
    EXPECT_EQ(linhas(), 0);
}

TEST_F(ServidorBoleto, BancoSemConfiguracaoGanhaUmaLinhaOutroTodasAsSuasAtualizadas)
{
    // The temporary environment maps drive letters to folders, so c/REM_MES stands for
    // C:\REM_MES\. Both folders must exist or the saves below would be refused.
    ASSERT_TRUE(QDir().mkpath(amb.drives() + "/c/REM_MES"));
    ASSERT_TRUE(QDir().mkpath(amb.drives() + "/d/REMESSA"));
    // BRADESCO gets two rows here by SQL, which the slip form itself would refuse, to show that
    // the window saves by bank and not by code.
    cx().executa("INSERT INTO CONFIGURA_BOLETO (id, boleto_banco, boleto_agencia, boleto_endereco) VALUES "
                 "(1, 'BRADESCO', '11', 'http://velho/'), (2, 'BRADESCO', '22', ''), (3, 'ITAÚ', '33', '')");
    cx().executa("UPDATE CONFIGURA_BOLETO SET boleto_conf_status = 'E' WHERE id = 2");
    naJanela([&] {
        escolhe("BRADESCO");
        EXPECT_EQ(sw("txtEndereco")->text(), "http://velho/");
        // The row has no folder stored, so the default is offered in its place.
        EXPECT_EQ(sw("txtDiretorio")->text(), "C:\\REM_MES\\");
        sw("txtEndereco")->setText("http://novo/boleto.php");
        sw("txtDiretorio")->setText("D:\\REMESSA\\");
        salva("Registro atualizado com sucesso !");
        // Cleared after the save.
        EXPECT_EQ(sw<QComboBox>("cbBanco")->currentIndex(), -1);
        EXPECT_EQ(sw("txtEndereco")->text(), "");
        EXPECT_EQ(sw("txtDiretorio")->text(), "C:\\REM_MES\\");
        // The bank is chosen again to read back what was saved; the window was cleared, so the
        // folder on D: can come only from the table.
        escolhe("BRADESCO");
        EXPECT_EQ(sw("txtDiretorio")->text(), "D:\\REMESSA\\");
        escolhe("SICREDI");
        EXPECT_EQ(sw("txtEndereco")->text(), "");
        EXPECT_EQ(sw("txtDiretorio")->text(), "C:\\REM_MES\\");
        sw("txtEndereco")->setText("http://sicredi/");
        // SICREDI has no row, so this save inserts one, and the message differs from the one for
        // an update.
        salva("Registro Incluido com sucesso !");
    });
    EXPECT_EQ(linha(1, "boleto_banco, boleto_agencia, boleto_endereco, boleto_diretorio_remessa"),
              "BRADESCO|11|http://novo/boleto.php|D:\\REMESSA\\");
    // The row marked 'E' takes the new address and folder as well, and keeps its mark.
    EXPECT_EQ(linha(2, "boleto_agencia, boleto_endereco, boleto_diretorio_remessa, boleto_conf_status"),
              "22|http://novo/boleto.php|D:\\REMESSA\\|E");
    EXPECT_EQ(linha(3, "boleto_endereco"), "");
    // The new row is looked up by id > 3, so the test does not depend on which code it was given.
    core::Registros r = cx().consulta("SELECT boleto_banco, boleto_endereco, boleto_diretorio_remessa, boleto_agencia, "
                                      "boleto_codbanco FROM CONFIGURA_BOLETO WHERE id > 3");
    ASSERT_FALSE(r.eof());
    // Agency and bank code are empty: the window writes only its own part, and the row must be
    // completed in the slip form before a save there passes the bank code check.
    EXPECT_EQ(r.texto(0) + "|" + r.texto(1) + "|" + r.texto(2) + "|" + r.texto(3) + "|" + r.texto(4),
              "SICREDI|http://sicredi/|C:\\REM_MES\\||");
    EXPECT_EQ(linhas(), 4);
}

} // namespace
