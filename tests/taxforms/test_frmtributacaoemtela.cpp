/*
 * Runs the dialog for the taxes of one invoice item and compares the rows it returns with the
 * expected ones. An EntradaTributacaoEmTela goes in with one bar-separated string per tax; a
 * RetornoTributacaoEmTela comes out with the way the dialog was left and one record set per tax.
 * Most situations are entries in casos, each holding the input, the messages, the operator's steps
 * and the rows. The fixture's abre plays one through: it queues the modal handler, then the
 * messages, and only then opens the dialog. Reuse after saving, the Enter key and the IPI list
 * have tests of their own.
 */
#include "taxforms/frmtributacaoemtela.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using platform::Button;
using platform::Icon;
using taxation::EntradaTributacaoEmTela;
using taxation::frmTributacaoEmTela;
using taxation::RetornoTributacaoEmTela;
using Tipo = taxation::RetornoTributacaoEmTela::Tipo;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

std::string s(const QString& t) { return t.toStdString(); }
QString u8(const char* t) { return QString::fromUtf8(t); }

// A row as "COLUMN=value" items joined by "|"; "-" for no row.
std::string linha(const core::Registros& r)
{
    if (r.vazio())
        return "-";
    QStringList l;
    // Names come from the record set itself, so a renamed, missing or reordered column fails the
    // comparison as well as a wrong value.
    for (int c = 0; c < r.colunas(); ++c)
        l << r.nomesColunas()[c] + u'=' + r.texto(c);
    return s(l.join(u'|'));
}

// The ICMS row with every field of a closed control empty but these.
std::string icmsCom(const char* cst, std::initializer_list<std::pair<const char*, const char*>> valores,
                    const char* aplica = "")
{
    // The order is that of the returned row and must stay so, because the rows are compared as one
    // text. ICMS_00 lists its values in this order too, after the CST.
    const char* colunas[] = {"TRIB_ALIQUOTA_APLICAVEL", "TRIB_CREDITO_ICMS", "TRIB_MOTIVO_DESONERACAO",
                             "TRIB_MODALIDADE_ICMS", "TRIB_REDUCAO_BC_ICMS", "TRIB_ALIQUOTA_ICMS",
                             "TRIB_BC_ICMS_ST_RETIDO", "TRIB_ICMS_ST_RETIDO", "TRIB_MODALIDADE_ICMS_ST",
                             "TRIB_REDUCAO_BC_ICMS_ST", "TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST", "TRIB_ALIQUOTA_ICMS_ST"};
    std::string r = std::string("TRIB_CST=") + cst;
    // Columns without a pair in valores are written empty. CST 101 with 1,25 and 3,50 gives
    // "TRIB_CST=101|TRIB_ALIQUOTA_APLICAVEL=1,25|TRIB_CREDITO_ICMS=3,50|TRIB_MOTIVO_DESONERACAO="
    // and so on. A pair whose name is not in colunas adds nothing.
    for (const char* c : colunas) {
        std::string v;
        for (const auto& [nome, valor] : valores)
            if (std::string(nome) == c)
                v = valor;
        r += std::string("|") + c + "=" + v;
    }
    return r + "|TRIB_APLICA_CALC_ICMS=" + aplica + "|TRIB_DESCRICAO=MANUAL";
}

// trib is the wording that goes with the CST and tipo is the type chosen on screen. The rate that
// does not apply is expected as "0", not empty: CST 01 at 1,65 percent has 0 in reais.
std::string pisCofins(const char* cst, const char* trib, const char* tipo, const char* pct, const char* reais)
{
    return std::string("PRODTRIB_CST=") + cst + "|TRIB_CST=" + trib + "|TRIB_TIPO_ALIQUOTA_PIS_COFINS=" + tipo
        + "|TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS=" + pct + "|TRIB_ALIQUOTA_REAIS_PIS_COFINS=" + reais;
}

const char* const SO_PORCENTAGEM = "ALIQUOTA EM PORCENTAGEM";
// Expected for CST 49 and 99, where the operator may choose either type; 01 gives the percentage
// wording alone.
const char* const AMBAS = "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS";
// The comma and both kinds of quote have to come back in the row unchanged.
const char* const TEXTO_DIFICIL = "Pauta, 'de' \"Junho\"";

// The dialog as the operator sees it.
struct Tela {
    // A plain reference, good only while the dialog exists, so a Tela must not be kept after the
    // modal handler returns.
    frmTributacaoEmTela& f;
    template <class W = QLineEdit>
    W* w(const char* nome) const
    {
        W* x = f.findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    QString texto(const char* nome) const
    {
        if (auto* c = f.findChild<QComboBox*>(nome))
            return c->currentText();
        return w(nome)->text();
    }
    // isEnabled is also false when a parent is disabled. It does not depend on which tab is in
    // front, so fields on other tabs can be checked.
    bool aberto(const char* nome) const { return w<QWidget>(nome)->isEnabled(); }
    int aba() const { return w<QTabWidget>("SSTab1")->currentIndex(); }
    void escolhe(const char* nome, const QString& entrada) const
    {
        auto* c = w<QComboBox>(nome);
        const int i = c->findText(entrada, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(i, 0) << nome << " " << s(entrada);
        c->setCurrentIndex(i);
        // Changing the index from code does not emit activated, so it is emitted here to make the
        // dialog react as it does to the operator's choice.
        emit c->activated(i);
    }
    // Sends the focus-out event straight to the control. Its leave handling runs, but the real
    // focus stays where it was.
    void sai(const char* nome) const
    {
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w<QWidget>(nome), &fe);
    }
    // Real key presses pass through the control's own key handling, which setText would skip.
    // Leaving the field then triggers the formatting, such as 1234,5 becoming 1234,50.
    void digita(const char* nome, const QString& t) const
    {
        auto* c = w(nome);
        c->clear();
        QTest::keyClicks(c, t);
        sai(nome);
    }
    // Keys go to the control that has the focus, or to the dialog when none has it, so Enter, Esc
    // and the function keys take the operator's route.
    void tecla(Qt::Key k) const { QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, k); }
    void salva() const { w<QPushButton>("CmdSalvarTributacao")->click(); }
};

// opera has to finish the dialog itself, by saving, pressing Esc or clicking cmdBuscarCad. After a
// refused save the dialog is still open, so those cases end with Esc.
struct Caso {
    const char* nome;
    EntradaTributacaoEmTela entrada;
    std::function<void(testsupport::ScriptedInteraction&)> mensagens;   // messages the operator sees
    std::function<void(const Tela&)> opera;                             // what the operator does
    Tipo tipo;
    std::string icms, pis, cofins, ipi, issqn;   // expected rows ("" not checked, "-" no row)
};

// Goods leaving the company. PROD_SERVICO and the ISSQN string are left as they are by default,
// and a test changes the fields it needs afterwards. An empty ipi means that no IPI row comes
// back.
EntradaTributacaoEmTela mercadoria(const char* regime, const char* icms, const char* pis, const char* cofins,
                                   const char* ipi = "")
{
    EntradaTributacaoEmTela e;
    e.REGIME_EMPRESA = regime;
    e.TIPO_OPERACAO = "SAIDA";
    e.RETORNO_ICMS = u8(icms);
    e.RETORNO_PIS = u8(pis);
    e.RETORNO_COFINS = u8(cofins);
    e.RETORNO_IPI = u8(ipi);
    return e;
}

// After the CST, the values fill the dialog's fields in the order of colunas in icmsCom: 1,00 is
// the applicable rate, 2,00 the credit, the reason is empty, 18,00 is the ICMS rate and 3,00 the
// retained ST base.
const char* const ICMS_00 = "|00 - Tributada integralmente|1,00|2,00||Valor da Operação|5,00|18,00|3,00|4,00|Pauta (valor)|6,00|7,00|8,00||";
// CST, type, percentage, value in reais. With the type VALOR the percentage is left empty, as in
// "|49|VALOR||0,5|".
const char* const PIS_01 = "|01|PORCENTAGEM|1,65||";
const char* const COFINS_01 = "|01|PORCENTAGEM|7,60||";

std::vector<Caso> casos()
{
    std::vector<Caso> c;
    c.push_back({"cst_00_regime_normal", mercadoria("NORMAL", ICMS_00, PIS_01, COFINS_01, "|50|PORCENTAGEM|5,00||"),
                 {},
                 [](const Tela& t) {
                     EXPECT_EQ(s(t.texto("cmbCst")), "00 - Tributada integralmente");
                     EXPECT_TRUE(t.aberto("cmbModalidadeICMS"));
                     EXPECT_TRUE(t.aberto("txtAliqICMS"));
                     EXPECT_FALSE(t.aberto("txtAliquotaAplicavel"));
                     EXPECT_FALSE(t.aberto("cmbModalidadeICMSST"));
                     EXPECT_EQ(s(t.texto("txtBCICMSSTRetido")), "3,00");   // written, though closed
                     EXPECT_EQ(t.aba(), 0);
                     // The two rates are formatted differently: the ICMS one gets two decimals and
                     // no thousands point, the PIS one gets both, 1.234,50.
                     t.digita("txtAliqICMS", "1234,5");
                     EXPECT_EQ(s(t.texto("txtAliqICMS")), "1234,50");
                     t.digita("txtAlicotaPisPorcentagem", "1234,5");
                     EXPECT_EQ(s(t.texto("txtAlicotaPisPorcentagem")), "1.234,50");
                     // The rates go back to 18 and 1,65, the values expected in the saved rows.
                     t.digita("txtAliqICMS", "18");
                     t.digita("txtAlicotaPisPorcentagem", "1,65");
                     t.w<QComboBox>("cmbModalidadeICMS")->setEditText(u8(TEXTO_DIFICIL));
                     // Ticking this box is what puts "S" in TRIB_APLICA_CALC_ICMS; the other ICMS
                     // rows expect it empty.
                     t.w<QCheckBox>("chkProdIcmsSt")->setChecked(true);
                     // Saving drops the text of closed fields. The 3,00 seen in txtBCICMSSTRetido
                     // comes back as an empty TRIB_BC_ICMS_ST_RETIDO.
                     t.salva();
                 },
                 Tipo::Manual,
                 icmsCom("00", {{"TRIB_MODALIDADE_ICMS", TEXTO_DIFICIL}, {"TRIB_ALIQUOTA_ICMS", "18,00"}}, "S"),
                 pisCofins("01", SO_PORCENTAGEM, "PORCENTAGEM", "1,65", "0"),
                 pisCofins("01", SO_PORCENTAGEM, "PORCENTAGEM", "7,60", "0"),
                 "TRIB_CST=50|TRIB_TIPO_ALIQUOTA_PIS_COFINS=PORCENTAGEM|TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS=5,00|"
                 "TRIB_ALIQUOTA_REAIS_PIS_COFINS=",
                 "-"});
    // The list for SIMPLES has no CST 00, so the combo stays blank and the twelve ICMS fields stay
    // closed. Nothing can be saved until a CST is chosen.
    c.push_back({"cst_00_no_simples_nao_tem_entrada", mercadoria("SIMPLES", ICMS_00, PIS_01, COFINS_01),
                 [](auto& r) { r.expect(Icon::Critical, "Atenção", "CST do ICMS não selecionado.", Button::Ok); },
                 [](const Tela& t) {
                     EXPECT_EQ(s(t.texto("cmbCst")), "");
                     for (const char* n : {"txtAliquotaAplicavel", "txtCreditoICMSAproveitado", "CMBMOTIVO",
                                           "cmbModalidadeICMS", "txtReducaoBCICMS", "txtAliqICMS", "txtBCICMSSTRetido",
                                           "txtICMSSTRetido", "cmbModalidadeICMSST", "txtReducaoBCICMSST",
                                           "txtMargemValAdicICMSST", "txtAliqICMSST"})
                         EXPECT_FALSE(t.aberto(n)) << n;
                     // Another tab is brought to the front first, so that finding tab 0 afterwards
                     // proves the refused save moved there.
                     t.w<QTabWidget>("SSTab1")->setCurrentIndex(2);
                     t.salva();
                     EXPECT_EQ(t.aba(), 0);
                     EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("cmbCst"));
                     t.tecla(Qt::Key_Escape);
                 },
                 Tipo::Nenhum, "-", "-", "-", "-", "-"});
    // The bare code 101 is enough to find its entry. This CST opens the applicable rate and the
    // credit, and both values return as they came.
    c.push_back({"csosn_101_abre_o_credito", mercadoria("SIMPLES", "|101|1,25|3,50||||||||||||", PIS_01, COFINS_01),
                 {},
                 [](const Tela& t) {
                     EXPECT_TRUE(t.aberto("txtAliquotaAplicavel"));
                     EXPECT_TRUE(t.aberto("txtCreditoICMSAproveitado"));
                     t.salva();
                 },
                 Tipo::Manual,
                 icmsCom("101", {{"TRIB_ALIQUOTA_APLICAVEL", "1,25"}, {"TRIB_CREDITO_ICMS", "3,50"}}), "", "", "-",
                 "-"});
    // The code is compared as text, so "1" does not find "01" and the PIS stays blank while the
    // COFINS loads normally. ICMS passes its check first, and the save stops on tab 1.
    c.push_back({"pis_1_sem_zero_nao_casa", mercadoria("NORMAL", ICMS_00, "|1|PORCENTAGEM|1,65||", COFINS_01),
                 [](auto& r) { r.expect(Icon::Critical, "Atenção", "CST do PIS não selecionado.", Button::Ok); },
                 [](const Tela& t) {
                     EXPECT_EQ(s(t.texto("CMBCSTPIS")), "");
                     EXPECT_EQ(s(t.texto("CMBCSTCOFINS")), "01 - Operação Tributável com Alíquota Básica");
                     t.salva();
                     EXPECT_EQ(t.aba(), 1);
                     EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("CMBCSTPIS"));
                     t.tecla(Qt::Key_Escape);
                 },
                 Tipo::Nenhum, "-", "-", "-", "-", "-"});
    // CST 07 closes the type and both rates. The row then carries ISENTO, an empty type and 0 for
    // each rate.
    c.push_back({"pis_07_isento_e_ipi_vazio", mercadoria("NORMAL", ICMS_00, "|07||||", COFINS_01),
                 {},
                 [](const Tela& t) {
                     EXPECT_FALSE(t.aberto("CMBTIPOALICOTAPIS"));
                     EXPECT_FALSE(t.aberto("txtAlicotaPisPorcentagem"));
                     EXPECT_FALSE(t.aberto("txtAlicotaPisReais"));
                     t.salva();
                 },
                 Tipo::Manual, "", pisCofins("07", "ISENTO", "", "0", "0"), "", "-", "-"});
    c.push_back({"pis_99_valor", mercadoria("NORMAL", ICMS_00, "|99|PORCENTAGEM|0,00||", COFINS_01),
                 {},
                 [](const Tela& t) {
                     EXPECT_TRUE(t.aberto("CMBTIPOALICOTAPIS"));
                     EXPECT_TRUE(t.aberto("txtAlicotaPisPorcentagem"));
                     // Changing the type swaps the open field: the value in reais opens and the
                     // percentage closes, so its 0,00 is returned as "0".
                     t.escolhe("CMBTIPOALICOTAPIS", "VALOR");
                     EXPECT_TRUE(t.aberto("txtAlicotaPisReais"));
                     EXPECT_FALSE(t.aberto("txtAlicotaPisPorcentagem"));
                     t.digita("txtAlicotaPisReais", "0,125");
                     EXPECT_EQ(s(t.texto("txtAlicotaPisReais")), "0,125");   // three decimals kept
                     t.digita("txtAlicotaPisReais", "0,65");
                     t.salva();
                 },
                 Tipo::Manual, "", pisCofins("99", AMBAS, "VALOR", "0", "0,65"), "", "-", "-"});
    // Letters in the input are shown as they came, and only saving turns them into 0,00. The field
    // can still be read after salva because the dialog lives until the handler returns.
    c.push_back({"pis_03_com_letras_no_valor", mercadoria("NORMAL", ICMS_00, "|03|VALOR||abc|", COFINS_01),
                 {},
                 [](const Tela& t) {
                     EXPECT_TRUE(t.aberto("txtAlicotaPisReais"));
                     EXPECT_EQ(s(t.texto("txtAlicotaPisReais")), "abc");
                     t.salva();
                     EXPECT_EQ(s(t.texto("txtAlicotaPisReais")), "0,00");
                 },
                 Tipo::Manual, "", pisCofins("03", "ALIQUOTA EM REAIS", "VALOR", "0", "0,00"), "", "-", "-"});
    {
        // A service item has its ICMS and IPI tabs disabled and its ISSQN tab enabled, and opens
        // on PIS, the first tab it can use.
        EntradaTributacaoEmTela e = mercadoria("NORMAL", "", PIS_01, "|49|VALOR||0,5|");
        e.PROD_SERVICO = true;
        e.RETORNO_ISSQN = u8("|01.04|1|5,00|");
        c.push_back({"servico", e, {},
                     [](const Tela& t) {
                         auto* abas = t.w<QTabWidget>("SSTab1");
                         EXPECT_FALSE(abas->isTabEnabled(0));
                         EXPECT_FALSE(abas->isTabEnabled(3));
                         EXPECT_TRUE(abas->isTabEnabled(4));
                         EXPECT_EQ(t.aba(), 1);
                         // F1 and F4 belong to the two disabled tabs and must leave tab 1 in
                         // front. F5 and F3 do change the tab and put the focus on its first
                         // field.
                         t.tecla(Qt::Key_F1);
                         EXPECT_EQ(t.aba(), 1);
                         t.tecla(Qt::Key_F4);
                         EXPECT_EQ(t.aba(), 1);
                         t.tecla(Qt::Key_F5);
                         EXPECT_EQ(t.aba(), 4);
                         EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("cmbListaServico"));
                         t.tecla(Qt::Key_F3);
                         EXPECT_EQ(t.aba(), 2);
                         EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("CMBCSTCOFINS"));
                         // The value type comes back with its value box open.
                         EXPECT_TRUE(t.aberto("txtAlicotaCofinsReais"));
                         EXPECT_FALSE(t.aberto("txtAlicotaCofinsPorcentagem"));
                         // An ICMS row still comes back, with an empty CST and no values, while
                         // IPI gives no row at all. The short ISSQN codes return as whole list
                         // entries: "01.04" with its description and "1" as "1 - Exígivel".
                         t.salva();
                     },
                     Tipo::Manual, icmsCom("", {}), "", pisCofins("49", AMBAS, "VALOR", "0", "0,5"), "-",
                     "PROD_TRIB_ISSQN=MANUAL|TRIB_CST=01.04 - Elaboração de programas de computadores, inclusive de "
                     "jogos eletrônicos.|TRIB_TIPO_ALIQUOTA_PIS_COFINS=1 - Exígivel|"
                     "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS=5,00"});
    }
    // This button leaves with Tipo::Cadastro and no rows, even though all the fields were filled.
    // Esc gives no rows either, but with Tipo::Nenhum.
    c.push_back({"utilizar_cadastro", mercadoria("NORMAL", ICMS_00, PIS_01, COFINS_01), {},
                 [](const Tela& t) { t.w<QPushButton>("cmdBuscarCad")->click(); },
                 Tipo::Cadastro, "-", "-", "-", "-", "-"});
    c.push_back({"esc", mercadoria("NORMAL", ICMS_00, PIS_01, COFINS_01), {},
                 [](const Tela& t) { t.tecla(Qt::Key_Escape); },
                 Tipo::Nenhum, "-", "-", "-", "-", "-"});
    // Bad input: members cut short or without bars, a CST typed without "-".
    c.push_back({"membros_incompletos", mercadoria("NORMAL", "|00", "|01|", "01"),
                 [](auto& r) { r.expect(Icon::Critical, "Atenção", "CST do COFINS não selecionado.", Button::Ok); },
                 [](const Tela& t) {
                     EXPECT_EQ(s(t.texto("cmbCst")), "00 - Tributada integralmente");
                     EXPECT_EQ(s(t.texto("txtAliqICMS")), "");
                     EXPECT_EQ(s(t.texto("CMBCSTPIS")), "01 - Operação Tributável com Alíquota Básica");
                     EXPECT_EQ(s(t.texto("CMBTIPOALICOTAPIS")), "");
                     EXPECT_EQ(s(t.texto("CMBCSTCOFINS")), "");
                     t.salva();
                     // The save got as far as COFINS, so a blank ICMS rate and a blank PIS type do
                     // not stop it; a blank CST does.
                     EXPECT_EQ(t.aba(), 2);
                     t.tecla(Qt::Key_Escape);
                 },
                 Tipo::Nenhum, "-", "-", "-", "-", "-"});
    c.push_back({"cst_digitado_sem_hifen", mercadoria("NORMAL", ICMS_00, "|01|PORCENTAGEM|1,65||", COFINS_01), {},
                 [](const Tela& t) {
                     // Without the hyphen the text does not open the fields of CST 00, so they
                     // close. The save still takes 00 as the code and returns the other ICMS
                     // columns empty.
                     t.w<QComboBox>("cmbCst")->setEditText(QStringLiteral("00"));
                     t.sai("cmbCst");
                     EXPECT_FALSE(t.aberto("txtAliqICMS"));
                     EXPECT_FALSE(t.aberto("cmbModalidadeICMS"));
                     // No focus-out is sent here, so the save itself has to cope with the bare
                     // "01". Type and rate stay as they were loaded.
                     t.w<QComboBox>("CMBCSTPIS")->setEditText(QStringLiteral("01"));
                     t.salva();
                 },
                 Tipo::Manual, icmsCom("00", {}), pisCofins("01", SO_PORCENTAGEM, "PORCENTAGEM", "1,65", "0"), "",
                 "-", "-"});
    // CST 40 opens the reason. An unknown reason is reported when the field is left, but the text
    // stays and the save accepts it, with no second message queued.
    c.push_back({"motivo_fora_da_lista", mercadoria("NORMAL", "|40|||X|||||||||||", PIS_01, COFINS_01),
                 [](auto& r) { r.expect(Icon::Critical, "Atenção", "Motivo invalido, verifique", Button::Ok); },
                 [](const Tela& t) {
                     EXPECT_TRUE(t.aberto("CMBMOTIVO"));
                     t.sai("CMBMOTIVO");
                     EXPECT_EQ(s(t.texto("CMBMOTIVO")), "X");
                     t.salva();
                 },
                 Tipo::Manual, icmsCom("40", {{"TRIB_MOTIVO_DESONERACAO", "X"}}), "", "", "-", "-"});
    return c;
}

struct TributacaoEmTela : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;

    TributacaoEmTela()
    {
        programa::LigaPrograma();
        // The connection must be in place before the first cx() call below, which works on the
        // general connection.
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The item dialog opens the credit whatever the invoice's credit setting says.
        cx().executa("DELETE FROM CONFIGURA");
        cx().executa("INSERT INTO CONFIGURA (CONF_CALCULA_CREDITO_ICMS) VALUES ('S')");
        // Comes after the INSERT, so that the settings are taken up again with the new CONFIGURA
        // row already in the table.
        core::reiniciaConfiguracaoGeral();
    }

    // The NF-e form's hand-over: the registered dialog, driven as the operator would.
    // mensagens queues what the operator sees inside the dialog.
    RetornoTributacaoEmTela abre(const EntradaTributacaoEmTela& e, const std::function<void(const Tela&)>& opera,
                                 const std::function<void(testsupport::ScriptedInteraction&)>& mensagens = {})
    {
        // Has to be queued before MostraTributacaoEmTela, which does not return until the dialog
        // is finished. The lambda runs inside that call, so capturing opera by reference holds.
        roteiro.expectModal("frmTributacaoEmTela", [&](QDialog* d) {
            // A cast to a reference throws std::bad_cast if another dialog class turns up, instead
            // of going on with a wrong object.
            auto& f = dynamic_cast<frmTributacaoEmTela&>(*d);
            f.show();
            // Focus events reach controls only in an active window, and several checks depend on
            // where the focus is.
            QApplication::setActiveWindow(&f);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
            opera(Tela {f});
            return f.result();
        });
        // Queued after the modal because these messages appear while it is open. An empty
        // std::function must not be called, and cases without messages pass one.
        if (mensagens)
            mensagens(roteiro);
        const RetornoTributacaoEmTela r = taxation::MostraTributacaoEmTela(nullptr, e);
        roteiro.verifyDone();
        return r;
    }
};

TEST_F(TributacaoEmTela, CadaCasoDevolveAsLinhasEsperadas)
{
    for (const Caso& c : casos()) {
        // Names the case in any failure, since all of them run through the same checks in a single
        // test.
        SCOPED_TRACE(c.nome);
        const RetornoTributacaoEmTela r = abre(c.entrada, c.opera, c.mensagens);
        EXPECT_EQ(r.tipo, c.tipo);
        const std::pair<const std::string*, const core::Registros*> linhas[] = {
            {&c.icms, &r.icms}, {&c.pis, &r.pis}, {&c.cofins, &r.cofins}, {&c.ipi, &r.ipi}, {&c.issqn, &r.issqn}};
        for (const auto& [esperado, obtido] : linhas) {
            // An empty expectation skips the row; a row that must not exist is written as "-",
            // which is what linha gives for an empty set.
            if (!esperado->empty()) {
                EXPECT_EQ(linha(*obtido), *esperado);
            }
        }
    }
}

TEST_F(TributacaoEmTela, ValorPorUnidadeVoltaAbertoESalvaIgual)
{
    // Saved once with "VALOR", the item comes back as the NF-e form's grid holds it.
    EntradaTributacaoEmTela e = mercadoria("NORMAL", ICMS_00, "|99|PORCENTAGEM|0,00||", COFINS_01);
    const RetornoTributacaoEmTela primeira = abre(e, [](const Tela& t) {
        t.escolhe("CMBTIPOALICOTAPIS", "VALOR");
        t.digita("txtAlicotaPisReais", "0,65");
        t.salva();
    });
    // Stops here if there is no PIS row, since the next lines read their values from it.
    ASSERT_EQ(primeira.pis.quantidade(), 1);
    const core::Registros& p = primeira.pis;
    // Rebuilds the input string from the saved row. With 99, VALOR and 0,65 it becomes
    // "|99|VALOR||0,65|", where the percentage is left empty instead of carrying the saved "0".
    e.RETORNO_PIS = u'|' + p.texto("PRODTRIB_CST") + u'|' + p.texto("TRIB_TIPO_ALIQUOTA_PIS_COFINS") + QStringLiteral("||")
        + p.texto("TRIB_ALIQUOTA_REAIS_PIS_COFINS") + u'|';
    const RetornoTributacaoEmTela segunda = abre(e, [](const Tela& t) {
        EXPECT_EQ(s(t.texto("CMBTIPOALICOTAPIS")), "VALOR");
        EXPECT_TRUE(t.aberto("txtAlicotaPisReais"));
        EXPECT_FALSE(t.aberto("txtAlicotaPisPorcentagem"));
        EXPECT_EQ(s(t.texto("txtAlicotaPisReais")), "0,65");
        t.salva();
    });
    // Saving again without changes must give the same row; the next check also pins what that row
    // is, so two equally wrong rows would not pass.
    EXPECT_EQ(linha(segunda.pis), linha(primeira.pis));
    EXPECT_EQ(linha(segunda.pis), pisCofins("99", AMBAS, "VALOR", "0", "0,65"));
}

TEST_F(TributacaoEmTela, EnterSegueOsCamposAbertosEPassaDeAba)
{
    abre(mercadoria("NORMAL", ICMS_00, PIS_01, COFINS_01, "|50|PORCENTAGEM|5,00||"), [](const Tela& t) {
        EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("cmbCst"));
        // Enter skips the closed applicable rate, credit and reason, and lands on the next open
        // field.
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("cmbModalidadeICMS"));
        t.w("txtAliqICMS")->setFocus();
        t.tecla(Qt::Key_Return);   // the ST fields are closed for 00: on to PIS
        EXPECT_EQ(t.aba(), 1);
        EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("CMBCSTPIS"));
        t.tecla(Qt::Key_Return);   // CST 01: the type is closed, the percentage open
        EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("txtAlicotaPisPorcentagem"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.aba(), 2);
        // Puts the focus on the last open COFINS field, so the following Enter has to change to
        // the IPI tab.
        t.w("txtAlicotaCofinsPorcentagem")->setFocus();
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.aba(), 3);
        EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("cmbCSTipi"));
        t.w("txtAliquotaIPIporcentagem")->setFocus();
        t.tecla(Qt::Key_Return);   // no ISSQN for goods: the save button
        EXPECT_EQ(t.f.focusWidget(), t.w<QWidget>("CmdSalvarTributacao"));
        t.tecla(Qt::Key_Escape);
    });
}

TEST_F(TributacaoEmTela, ListaDoIpiSegueADirecaoEGuardaOCst)
{
    EntradaTributacaoEmTela e = mercadoria("NORMAL", ICMS_00, PIS_01, COFINS_01, "|03|||||");
    // Overrides the SAIDA set by mercadoria. CST 03 belongs to the IPI list for goods coming in.
    e.TIPO_OPERACAO = "ENTRADA";
    abre(e, [](const Tela& t) {
        auto* ipi = t.w<QComboBox>("cmbCSTipi");
        EXPECT_EQ(s(ipi->currentText()), "03 - Entrada Não Tributda");
        EXPECT_EQ(ipi->count(), 8);
        t.w<QComboBox>("CMBCSTPIS")->setFocus();
        ipi->setFocus();   // the list is rebuilt, the code kept
        EXPECT_EQ(s(ipi->currentText()), "03 - Entrada Não Tributda");
        EXPECT_EQ(s(ipi->itemText(ipi->count() - 1)), "");
        // The PIS list follows the direction as well: for ENTRADA its second entry is CST 50, a
        // credit code.
        EXPECT_EQ(s(t.w<QComboBox>("CMBCSTPIS")->itemText(1)),
                  "50 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno");
        t.tecla(Qt::Key_Escape);
    });
}

} // namespace
