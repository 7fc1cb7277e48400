/*
 * Drives the tax rule register through its real widgets and checks the messages it raises, the
 * focus it leaves and the rows it stores. A test fills fields by object name, queues the dialogs
 * it expects in roteiro, clicks save or delete, calls verifyDone() and then reads TRIBUTACAO back
 * through regra() or linhas(). Expectations must be queued before the action that raises the
 * dialog, in the order the dialogs appear. The tests share the general connection and the general
 * configuration, so the fixture's constructor empties both tables and resets the configuration
 * before a test starts.
 */
#include "taxforms/frmcadastrotributacao.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/sessao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"
#include "support/pelomenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;
using taxation::FrmCadastroTributacao;

namespace {

// The connection that the fixture points at the test database. Rows written by the form are
// checked through it, and changes made "on another terminal" are simulated through it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

std::string s(const QString& t) { return t.toStdString(); }

int linhas() { return cx().consulta("SELECT COUNT(*) FROM TRIBUTACAO").campo(0).toInt(); }

// One stored rule, column by column, as text (numbers at the columns' three decimals).
std::map<std::string, std::string> regra(const QString& codigo)
{
    // An unknown code gives an empty map. Callers read the map with operator[], which answers a
    // missing key with empty text, so a comparison with "" holds both for an empty column and for
    // an absent one; pair it with a check on a column that must have a value.
    const core::Registros r = cx().consulta("SELECT * FROM TRIBUTACAO WHERE TRIB_CODIGO = ?", {codigo});
    std::map<std::string, std::string> m;
    if (r.eof())
        return m;
    for (int c = 0; c < r.colunas(); ++c) {
        const QVariant v = r.campo(c);
        // Text columns skip the number conversion, or a regime stored as the text "1" would come
        // back as "1.000". A numeric 18 becomes "18.000", and a value that yields no number falls
        // back to its plain text.
        const auto numero = v.typeId() == QMetaType::QString ? std::nullopt : core::NumeroDoValor(v);
        m[s(r.nomesColunas()[c])] = numero ? s(numero->paraSql(3)) : s(r.texto(c));
    }
    return m;
}

// A rule written straight into the table.
void insere(const QString& codigo, const QString& nome, const QString& tipo, const QString& cst,
            const QVariantMap& outros = {})
{
    // Names and values grow side by side, so position n in one list belongs to position n in the
    // other. A key in outros must not repeat one of these five columns, since the INSERT would
    // then name it twice. The type is fixed at SAIDA.
    QStringList colunas {"TRIB_CODIGO", "TRIB_DESCRICAO", "TRIB_TIPO", "TRIB_TIPO_CST", "TRIB_CST"};
    QVariantList valores {codigo, nome, "SAIDA", tipo, cst};
    for (auto i = outros.begin(); i != outros.end(); ++i) {
        colunas << i.key();
        valores << i.value();
    }
    // One placeholder is made per value: five fixed columns and two extra ones give
    // "?,?,?,?,?,?,?". Values are bound, but column names are joined into the statement as they
    // stand, so they must be real column names.
    cx().executa("INSERT INTO TRIBUTACAO (" + colunas.join(',') + ") VALUES (" + QStringList(valores.size(), "?").join(',')
                     + ")",
                 valores);
}

// Fixture with one lazily opened form and helpers that address its widgets by object name. Members
// are destroyed in reverse order of declaration, so m_form must stay below amb and roteiro to go
// before them.
struct CadastroTributacao : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;
    // Empty until the first helper that needs the form calls form(). Rows inserted before that
    // moment are already in the table when the form is built.
    std::unique_ptr<QDialog> m_form;

    CadastroTributacao()
    {
        // Must run before any form is created, because the registry that criaFormulario looks in
        // is filled by this wiring.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM TRIBUTACAO");
        cx().executa("DELETE FROM CONFIGURA");
        // The row has to exist, as calculaCredito() changes it with an UPDATE that would touch
        // nothing in an empty table.
        cx().executa("INSERT INTO CONFIGURA (CONF_CALCULA_CREDITO_ICMS) VALUES ('N')");
        // Comes after the table is rewritten, so that settings read by an earlier test do not
        // carry over into this one.
        core::reiniciaConfiguracaoGeral();
    }
    // Closes the form explicitly while the scripted dialogs and the temporary environment are
    // still alive.
    ~CadastroTributacao() override { m_form.reset(); }

    void calculaCredito(const char* valor)
    {
        // Table first, reset second: the other way round, a read in between could bring back the
        // old value. The test that uses this calls it before its form is opened.
        cx().executa("UPDATE CONFIGURA SET CONF_CALCULA_CREDITO_ICMS = ?", {valor});
        core::reiniciaConfiguracaoGeral();
    }
    // The register as the program opens it: through the form registry the wiring fills.
    FrmCadastroTributacao& form()
    {
        if (!m_form) {
            m_form.reset(core::criaFormulario("FrmCadastroTributacao", "CADASTRO DE TRIBUTAÇÃO"));
            EXPECT_NE(dynamic_cast<FrmCadastroTributacao*>(m_form.get()), nullptr);
        }
        return *static_cast<FrmCadastroTributacao*>(m_form.get());
    }
    // The old form is destroyed before the new one is built, so no field, tab or focus survives.
    // Stored rows are left alone, which is why a name saved earlier can still be found afterwards.
    void reabre() { m_form.reset(); form(); }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        // Both the object name and the widget type must match, since findChild returns null when
        // either differs. The expectation prints the name so that a renamed widget can be spotted.
        W* x = form().findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    QComboBox* lista(const char* nome) { return w<QComboBox>(nome); }
    QString texto(const char* nome)
    {
        // Lists are tried first, then line edits, so tests can read either kind of field with the
        // same call.
        if (auto* c = form().findChild<QComboBox*>(nome))
            return c->currentText();
        return w(nome)->text();
    }
    // isEnabled() is also false when a parent widget is disabled, so a field inside a closed group
    // counts as closed.
    bool aberto(const char* nome) { return form().findChild<QWidget*>(nome)->isEnabled(); }
    // A choice from the list, as the operator's click makes it.
    void escolhe(const char* nome, const QString& entrada)
    {
        QComboBox* c = lista(nome);
        // The match is exact, including capitals and accents, so the test's text must equal the
        // list entry to the letter. A failed ASSERT leaves this helper but not the test that
        // called it.
        const int i = c->findText(entrada, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(i, 0) << nome << " " << s(entrada);
        c->setCurrentIndex(i);
        // Qt emits activated for a user's action and not for setCurrentIndex(), so it is raised by
        // hand to run what the form does on a choice.
        emit c->activated(i);
    }
    // Puts free text in the list's edit box without emitting activated, which is how the tests
    // create values that match no entry. It has an effect only on an editable list.
    void digitaNaLista(const char* nome, const QString& t) { lista(nome)->setEditText(t); }
    // Sends real key events, so key filters apply and the characters go in at the cursor. Clear a
    // field that already holds "0,00" first, or the new digits join the old ones.
    void digita(const char* nome, const QString& t) { QTest::keyClicks(w(nome), t); }
    void poe(const char* nome, const QString& t)
    {
        // setText() goes round the key handling, which is how letters or a minus sign get into a
        // number box.
        w(nome)->setText(t);
    }
    void sai(const char* nome)
    {
        // The event is delivered straight to the widget: the form's handling of leaving the field
        // runs, but the focus does not really move and the window need not be visible.
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(form().findChild<QWidget*>(nome), &fe);
    }
    void marca(const char* opcao) { w<QRadioButton>(opcao)->click(); }
    void aba(int i) { w<QTabWidget>("SSTab1")->setCurrentIndex(i); }
    int abaAtual() { return w<QTabWidget>("SSTab1")->currentIndex(); }
    void salva() { w<QPushButton>("CmdSalvarTributacao")->click(); }
    void carrega(const QString& codigo)
    {
        // Setting the code is not enough to load a rule; leaving the field is what triggers the
        // load.
        poe("TXTCOD", codigo);
        sai("TXTCOD");
    }
    void confirmaGravacao(Button resposta = Button::Yes)
    {
        // Only queues the question and its answer. Call it before salva(), and before queuing the
        // message that reports the result, because the question is asked first.
        roteiro.expect(Icon::Question, "Atenção", "Deseja realmente salvar os dados de tributação ?", resposta,
                       Button::No);
    }
    core::Grade* grade() { return w<core::Grade>("gridtributacao"); }
    void mostra()
    {
        // Needed by tests that click inside the grid or its header, as those clicks are aimed at
        // positions that require a laid-out window.
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    }
    // A click on a column's caption, where the mouse sorts the grid.
    void clicaNoTitulo(int coluna)
    {
        QHeaderView* h = grade()->horizontalHeader();
        // The middle of the caption, in viewport coordinates: a column that starts at 120 and is
        // 80 wide is clicked at x = 160. Staying off the edges matters because a press there
        // resizes the column instead of sorting.
        const QPoint ponto(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
        // A header view receives its mouse events on its viewport, so the click is sent there and
        // not to the header itself.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, ponto);
    }
    QStringList colunaDaGrade(int coluna)
    {
        QStringList l;
        // Row 0 holds the captions and is skipped. The empty row at the bottom is kept, so one
        // stored rule with code 1 gives {"1", ""}.
        for (int i = 1; i < grade()->Rows(); ++i)
            l << grade()->TextMatrix(i, coluna);
        return l;
    }
    // The header and an ICMS rule begun with the given code.
    void icms(const QString& cst, const QString& nome = "REGRA ICMS")
    {
        poe("txtDescricao", nome);
        escolhe("CMBTIPO", "SAIDA");
        // With an empty code the list is left untouched, so that a test can type into it instead
        // of choosing.
        if (!cst.isEmpty())
            escolhe("cmbcst", cst);
    }
};

// ---- The checks of the save, in order ----------------------------------------

struct CasoCheck {
    const char* nome;
    // Runs on a freshly opened form. It must satisfy the checks that come before the one under
    // test, otherwise an earlier message appears instead.
    std::function<void(CadastroTributacao&)> prepara;
    Icon icone;
    const char* titulo;
    // UTF-16 text, so the accents reach the comparison unchanged.
    const char16_t* mensagem;
    const char* foco;   // "" when the check moves no focus
    // Optional look at the form after the message; a default-constructed std::function tests false
    // and is skipped.
    std::function<void(CadastroTributacao&)> depois = {};
};

// One expected message per case proves two things: the right check stopped the save, and the
// confirmation question was not reached, since a second dialog would be unexpected.
TEST_F(CadastroTributacao, CadaCheckParaNaSuaMensagemComSeuFocoENadaGrava)
{
    using F = CadastroTributacao;
    // The name and type that PIS, COFINS, IPI and ISSQN cases need before the checks of their own
    // tab get a turn.
    const auto comNome = [](F& f) {
        f.poe("txtDescricao", "REGRA");
        f.escolhe("CMBTIPO", "SAIDA");
    };
    const QString cst00 = "00 - Tributada integralmente";
    const QString cst101 = QString::fromUtf16(u"101 - Tributada com permissão de crédito");
    const QString cst60 = "60 - Cobrado anteriormente por ST";
    const QString quatro = "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS";
    const QString operacao = QString::fromUtf16(u"Valor da Operação");
    // Cases follow the order of the save within a tab. The second one leaves name, type and CST
    // all missing and expects the CST message, which fixes that the CST is checked before the name
    // on the ICMS tab. Blanks count as empty both for the code and for the name, and "00" typed
    // alone is refused although the entry starts with it.
    const CasoCheck casos[] = {
        {"codigo_vazio", [&](F& f) { f.icms(cst00); f.poe("TXTCOD", " "); },
         Icon::Information, "Atenção", u"Código invalido, verifique.", "TXTCOD"},
        {"cst_vazio_antes_do_nome", [](F& f) { f.poe("txtDescricao", ""); },
         Icon::Information, "Atenção", u"CST invalido, verifique", "cmbcst"},
        {"cst_sem_codigo_numerico", [](F& f) { f.icms(""); f.digitaNaLista("cmbcst", "00"); },
         Icon::Information, "Atenção", u"CST invalido, verifique", "cmbcst"},
        {"icms_sem_nome", [&](F& f) { f.icms(cst00, "  "); },
         Icon::Critical, "KORVANTO", u"Descrição não preenchida, verifique !", ""},
        {"icms_sem_tipo", [&](F& f) { f.poe("txtDescricao", "X"); f.escolhe("cmbcst", cst00); },
         Icon::Critical, "KORVANTO", u"Tipo não preenchida, verifique !", ""},
        {"csosn101_sem_aliquota_do_credito", [&](F& f) { f.icms(cst101); },
         Icon::Information, "Atenção", u"Aliquota aplicável de cálculo do crédito invalida, verifique",
         "txtAliquotaAplicavel"},
        {"csosn101_credito_vazio_sem_calculo", [&](F& f) { f.icms(cst101); f.poe("txtAliquotaAplicavel", "1,25"); },
         Icon::Information, "Atenção", u"Crédito do ICMS invalido, verifique", "txtCreditoICMSAproveitado"},
        {"cst00_sem_modalidade", [&](F& f) { f.icms(cst00); f.poe("txtAliqICMS", "18,00"); },
         Icon::Information, "Atenção", u"Modalidade de determinação da BC ICMS invalida, verifique",
         "cmbModalidadeICMS"},
        {"cst00_modalidade_digitada_fora_da_lista", [&](F& f) {
             // The text differs from the entry "Valor da Operação" only in its capitals and is
             // still refused. The rate is filled so that the modality is the one thing wrong.
             f.icms(cst00); f.digitaNaLista("cmbModalidadeICMS", "valor da operação"); f.poe("txtAliqICMS", "18"); },
         Icon::Information, "Atenção", u"Modalidade de determinação da BC ICMS invalida, verifique",
         "cmbModalidadeICMS"},
        {"cst20_reducao_zero", [&](F& f) {
             f.icms(QString::fromUtf16(u"20 - Com redução da base de cálculo"));
             // Modality and rate are valid, leaving the reduction: code 20 calls for one, and
             // "0,00" is a number but does not count as given.
             f.escolhe("cmbModalidadeICMS", operacao); f.poe("txtReducaoBCICMS", "0,00"); f.poe("txtAliqICMS", "18"); },
         Icon::Information, "Atenção", u"Redução da BC ICMS invalida, verifique", "txtReducaoBCICMS"},
        {"cst00_aliquota_zero", [&](F& f) { f.icms(cst00); f.escolhe("cmbModalidadeICMS", operacao); },
         Icon::Information, "Atenção", u"Aliquota do ICMS invalida, verifique", "txtAliqICMS"},
        {"cst10_sem_modalidade_st", [&](F& f) {
             f.icms(QString::fromUtf16(u"10 - Tributada com cobrança do ICMS por ST"));
             // Code 10 needs the rule's own modality and rate first and the ST ones after. With
             // the first two filled, the ST modality is the first to fail.
             f.escolhe("cmbModalidadeICMS", operacao); f.poe("txtAliqICMS", "18"); },
         Icon::Information, "Atenção", u"Modalidade de determinação da BC ICMS ST invalida, verifique",
         "cmbModalidadeICMSST"},
        {"cst30_aliquota_st_zero", [&](F& f) {
             f.icms(QString::fromUtf16(u"30 - Isenta ou não tributada e com cobrança do ICMS por ST"));
             // Code 30 is tried without the own modality or rate, and the message is about the ST
             // rate, so those earlier fields are not asked for here.
             f.escolhe("cmbModalidadeICMSST", "Pauta (valor)"); },
         Icon::Information, "Atenção", u"Aliquota do ICMS ST invalida, verifique", "txtAliqICMSST"},
        {"cst40_motivo_fora_da_lista", [&](F& f) { f.icms("40 - Isenta"); f.digitaNaLista("CMBMOTIVO", "8 - Outro"); },
         Icon::Information, "Atenção", u"Motivo invalido, verifique", "CMBMOTIVO"},
        {"cst60_base_vazia_e_st", [&](F& f) { f.icms(cst60); f.poe("txtICMSSTRetido", "5,00"); },
         Icon::Information, "Atenção", u"BC ICMS ST retido invalido, verifique", "txtBCICMSSTRetido"},
        {"cst60_base_sem_st", [&](F& f) {
             // The mirror of the case above: there the base was missing and the ST was 5,00, here
             // the base is 100,00 and the ST is zero. The base is checked first.
             f.icms(cst60); f.poe("txtBCICMSSTRetido", "100,00"); f.poe("txtICMSSTRetido", "0,00"); },
         Icon::Information, "Atenção", u"ICMS ST retido invalido, verifique", "txtICMSSTRetido"},
        {"pis_sem_nome", [](F& f) { f.aba(1); f.escolhe("CMBTIPO", "SAIDA"); },
         Icon::Critical, "KORVANTO", u"Descrição não preenchida, verifique !", ""},
        {"pis_tipo_de_cst_digitado", [&](F& f) { comNome(f); f.aba(1); f.digitaNaLista("CMBCSTPIS", "ISENTA"); },
         Icon::Information, "Atenção", u"Tipo do CST do PIS é invalido, verifique.", "CMBCSTPIS"},
        {"pis_tipo_de_aliquota", [&](F& f) {
             // The entry that allows both kinds of rate needs a choice between them. "REAIS" is
             // not one of the accepted words; a stored rule uses "VALOR" for that kind.
             comNome(f); f.aba(1); f.escolhe("CMBCSTPIS", quatro); f.digitaNaLista("CMBTIPOALICOTAPIS", "REAIS"); },
         Icon::Information, "Atenção", u"Tipo da aliquota do PIS não foi selecionada.", "CMBTIPOALICOTAPIS"},
        {"pis_aliquota_negativa", [&](F& f) {
             comNome(f); f.aba(1); f.escolhe("CMBCSTPIS", "ALIQUOTA EM PORCENTAGEM");
             // A valid number, so this shows that the sign is checked and not just whether the
             // text can be read as a number.
             f.poe("txtAlicotaPisPorcentagem", "-1"); },
         Icon::Information, "Atenção", u"Aliquota do PIS é invalida.", "txtAlicotaPisPorcentagem"},
        {"pis_valor_nao_numerico", [&](F& f) {
             comNome(f); f.aba(1); f.escolhe("CMBCSTPIS", "ALIQUOTA EM REAIS"); f.poe("txtAlicotaPisReais", "x"); },
         Icon::Information, "Atenção", u"Aliquota do PIS é invalida.", "txtAlicotaPisReais"},
        {"cofins_tipo_de_cst", [&](F& f) { comNome(f); f.aba(2); },
         Icon::Information, "Atenção", u"CST do COFINS é invalido, verifique.", "CMBCSTCOFINS"},
        {"cofins_tipo_de_aliquota_qualquer_que_seja_o_pis", [&](F& f) {
             comNome(f); f.aba(2); f.escolhe("CMBCSTCOFINS", quatro); f.digitaNaLista("CMDTIPOALICOTACOFINS", "");
             // Setting PIS to an entry with a single kind of rate must not excuse COFINS from
             // naming its own; the COFINS check depends on the COFINS fields.
             f.escolhe("CMBCSTPIS", "ALIQUOTA EM PORCENTAGEM"); },
         Icon::Information, "Atenção", u"Tipo da aliquota do COFINS não foi selecionada.", "CMDTIPOALICOTACOFINS"},
        {"cofins_aliquota", [&](F& f) {
             comNome(f); f.aba(2); f.escolhe("CMBCSTCOFINS", "ALIQUOTA EM PORCENTAGEM");
             f.poe("txtAlicotaCofinsPorcentagem", "abc"); },
         Icon::Information, "Atenção", u"Aliquota do COFINS é invalida.", "txtAlicotaCofinsPorcentagem"},
        {"ipi_sem_tipo", [](F& f) { f.poe("txtDescricao", "IPI"); f.aba(3); },
         Icon::Critical, "KORVANTO", u"Tipo não preenchida, verifique !", ""},
        {"ipi_cst_fora_da_lista", [&](F& f) { comNome(f); f.aba(3); f.digitaNaLista("cmbCSTipi", "50"); },
         Icon::Information, "Atenção", u"CST do IPI é invalido, verifique.", "cmbCSTipi"},
        {"ipi_tipo_de_aliquota", [&](F& f) {
             comNome(f); f.aba(3); f.escolhe("cmbCSTipi", QString::fromUtf16(u"99 - Outras Saídas"));
             // Typed after the CST is chosen, so the form's response to that choice has already
             // run and cannot replace the bad value.
             f.digitaNaLista("cmbTipoAliquotaIPI", "X"); },
         Icon::Information, "Atenção", u"Tipo da aliquota do IPI não foi selecionada.", "cmbTipoAliquotaIPI"},
        {"ipi99_texto_no_percentual", [&](F& f) {
             comNome(f); f.aba(3); f.escolhe("cmbCSTipi", QString::fromUtf16(u"99 - Outras Saídas"));
             // The kind of rate is valid here, which lets the save go on to the rate itself.
             f.escolhe("cmbTipoAliquotaIPI", "PORCENTAGEM"); f.poe("txtAliquotaIPIporcentagem", "cinco"); },
         Icon::Information, "Atenção", u"Aliquota do IPI é invalida.", "txtAliquotaIPIporcentagem"},
        {"issqn_sem_nome", [](F& f) { f.escolhe("CMBTIPO", "SAIDA"); f.aba(4); },
         Icon::Critical, "KORVANTO", u"Descrição não preenchida, verifique !", ""},
        {"issqn_sem_servico", [&](F& f) { comNome(f); f.aba(4); },
         Icon::Information, "Atenção", u"A lista do serviço não foi selecionada.", "cmbListaServico"},
        {"issqn_servico_digitado_sem_entrada", [&](F& f) {
             // Lacks the accent of "Análise" and the rest of the entry's wording, so it matches
             // nothing in the list.
             comNome(f); f.aba(4); f.digitaNaLista("cmbListaServico", "01.01 - Analise de sistemas"); },
         Icon::Information, "Atenção", u"A lista do serviço não foi selecionada.", "cmbListaServico",
         // the typed item that matches no entry is emptied with the message
         [](F& f) { EXPECT_TRUE(f.texto("cmbListaServico").isEmpty()); }},
        {"issqn_aliquota", [&](F& f) {
             comNome(f); f.aba(4); f.escolhe("cmbListaServico", QString::fromUtf16(u"01.01 - Análise e desenvolvimento de sistemas."));
             // The service is a real entry, so the rate is the first thing to fail.
             f.poe("txtAliquotaISSQN", "dois"); },
         Icon::Information, "Atenção", u"Aliquota do ISS é invalida.", "txtAliquotaISSQN"},
        {"issqn_exigibilidade", [&](F& f) {
             comNome(f); f.aba(4); f.escolhe("cmbListaServico", QString::fromUtf16(u"01.01 - Análise e desenvolvimento de sistemas."));
             // Service and rate are valid, which leaves the exigibility, the last ISSQN check
             // covered here.
             f.poe("txtAliquotaISSQN", "2"); f.digitaNaLista("CMBEXIGIBILIDADE", ""); },
         Icon::Information, "Atenção", u"A exigibilidade do ISS não foi selecionada.", "CMBEXIGIBILIDADE"},
    };
    for (const CasoCheck& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new form per case, so that fields, tab and focus set by one case cannot decide the
        // outcome of the next.
        reabre();
        c.prepara(*this);
        // Taken after the preparation and before the save. A programmatic click() does not give
        // the button the focus, so any difference afterwards comes from the check itself.
        QWidget* antes = form().focusWidget();
        roteiro.expect(c.icone, c.titulo, c.mensagem, Button::Ok);
        salva();
        roteiro.verifyDone();
        // Holds through the whole loop because no case stores anything; a row left by one case
        // would show up here at once.
        EXPECT_EQ(linhas(), 0);
        // Tests the first character, so "" means that the focus must be where it was before the
        // save. focusWidget() also works on a form that is not shown, since it tells which child
        // last asked for the focus.
        if (*c.foco)
            EXPECT_EQ(form().focusWidget(), form().findChild<QWidget*>(c.foco));
        else
            EXPECT_EQ(form().focusWidget(), antes);
        if (c.depois)
            c.depois(*this);
    }
}

// Two checks failing at once: only the earlier is told; once it is mended,
// the later one. One row per pair of checks that follow each other in the
// order of the save (on the tab shown) and can fail together.
struct ParDeChecks {
    const char* nome;
    // Must leave both checks failing and everything before them valid.
    std::function<void(CadastroTributacao&)> quebraOsDois;
    Icon icone1;
    const char* titulo1;
    const char16_t* mensagem1;
    // Mends the first fault and nothing more. It works on the same form, so the second fault has
    // to survive the first message.
    std::function<void(CadastroTributacao&)> consertaOPrimeiro;
    Icon icone2;
    const char* titulo2;
    const char16_t* mensagem2;
};

// The order of the checks is what is protected here: swapping two neighbours would make the first
// save show the second message.
TEST_F(CadastroTributacao, DoisChecksFalhandoSoOPrimeiroAvisaEDepoisOSegundo)
{
    using F = CadastroTributacao;
    const auto comNome = [](F& f) {
        f.poe("txtDescricao", "REGRA");
        f.escolhe("CMBTIPO", "SAIDA");
    };
    const QString cst00 = "00 - Tributada integralmente";
    const QString cst10 = QString::fromUtf16(u"10 - Tributada com cobrança do ICMS por ST");
    const QString cst20 = QString::fromUtf16(u"20 - Com redução da base de cálculo");
    const QString cst30 = QString::fromUtf16(u"30 - Isenta ou não tributada e com cobrança do ICMS por ST");
    const QString cst101 = QString::fromUtf16(u"101 - Tributada com permissão de crédito");
    const QString cst201 = QString::fromUtf16(u"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST");
    const QString operacao = QString::fromUtf16(u"Valor da Operação");
    const QString quatro = "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS";
    const QString ipi99 = QString::fromUtf16(u"99 - Outras Saídas");
    const QString servico = QString::fromUtf16(u"01.01 - Análise e desenvolvimento de sistemas.");
    const Icon I = Icon::Information;
    const Icon C = Icon::Critical;
    // Codes are picked so that the two checks really are neighbours. 201 asks for the credit and
    // then the ST modality, with no own modality between them; 20 brings in the reduction, 10
    // leads from the own rate to the ST modality, and 30 starts at the ST fields. The 60 pair is
    // absent, as is any pair whose faults cannot be set together.
    const ParDeChecks pares[] = {
        {"icms_cst_e_nome", [](F& f) { f.escolhe("CMBTIPO", "SAIDA"); },
         I, "Atenção", u"CST invalido, verifique",
         [&](F& f) { f.escolhe("cmbcst", cst00); },
         C, "KORVANTO", u"Descrição não preenchida, verifique !"},
        {"icms_nome_e_tipo", [&](F& f) { f.escolhe("cmbcst", cst00); },
         C, "KORVANTO", u"Descrição não preenchida, verifique !",
         [](F& f) { f.poe("txtDescricao", "REGRA"); },
         C, "KORVANTO", u"Tipo não preenchida, verifique !"},
        {"icms_tipo_e_aliquota_do_credito", [&](F& f) { f.poe("txtDescricao", "REGRA"); f.escolhe("cmbcst", cst101); },
         C, "KORVANTO", u"Tipo não preenchida, verifique !",
         [](F& f) { f.escolhe("CMBTIPO", "SAIDA"); },
         I, "Atenção", u"Aliquota aplicável de cálculo do crédito invalida, verifique"},
        {"icms_aliquota_do_credito_e_credito", [&](F& f) { f.icms(cst101); },
         I, "Atenção", u"Aliquota aplicável de cálculo do crédito invalida, verifique",
         [](F& f) { f.poe("txtAliquotaAplicavel", "1,25"); },
         I, "Atenção", u"Crédito do ICMS invalido, verifique"},
        {"icms_credito_e_modalidade_st", [&](F& f) { f.icms(cst201); f.poe("txtAliquotaAplicavel", "1,25"); },
         I, "Atenção", u"Crédito do ICMS invalido, verifique",
         [](F& f) { f.poe("txtCreditoICMSAproveitado", "2,00"); },
         I, "Atenção", u"Modalidade de determinação da BC ICMS ST invalida, verifique"},
        {"icms_modalidade_e_reducao", [&](F& f) { f.icms(cst20); f.poe("txtAliqICMS", "18"); },
         I, "Atenção", u"Modalidade de determinação da BC ICMS invalida, verifique",
         [&](F& f) { f.escolhe("cmbModalidadeICMS", operacao); },
         I, "Atenção", u"Redução da BC ICMS invalida, verifique"},
        {"icms_reducao_e_aliquota", [&](F& f) {
             // The modality is valid, the reduction is zero and the rate is left as the form
             // offers it. Changing the reduction to 10 then exposes the rate.
             f.icms(cst20); f.escolhe("cmbModalidadeICMS", operacao); f.poe("txtReducaoBCICMS", "0,00"); },
         I, "Atenção", u"Redução da BC ICMS invalida, verifique",
         [](F& f) { f.poe("txtReducaoBCICMS", "10"); },
         I, "Atenção", u"Aliquota do ICMS invalida, verifique"},
        {"icms_aliquota_e_modalidade_st", [&](F& f) { f.icms(cst10); f.escolhe("cmbModalidadeICMS", operacao); },
         I, "Atenção", u"Aliquota do ICMS invalida, verifique",
         [](F& f) { f.poe("txtAliqICMS", "18"); },
         I, "Atenção", u"Modalidade de determinação da BC ICMS ST invalida, verifique"},
        {"icms_modalidade_st_e_aliquota_st", [&](F& f) { f.icms(cst30); },
         I, "Atenção", u"Modalidade de determinação da BC ICMS ST invalida, verifique",
         [](F& f) { f.escolhe("cmbModalidadeICMSST", "Pauta (valor)"); },
         I, "Atenção", u"Aliquota do ICMS ST invalida, verifique"},
        {"pis_nome_e_tipo", [](F& f) { f.aba(1); f.escolhe("CMBCSTPIS", "ISENTO"); },
         C, "KORVANTO", u"Descrição não preenchida, verifique !",
         [](F& f) { f.poe("txtDescricao", "REGRA"); },
         C, "KORVANTO", u"Tipo não preenchida, verifique !"},
        {"pis_tipo_e_tipo_de_cst", [](F& f) { f.poe("txtDescricao", "REGRA"); f.aba(1); },
         C, "KORVANTO", u"Tipo não preenchida, verifique !",
         [](F& f) { f.escolhe("CMBTIPO", "SAIDA"); },
         I, "Atenção", u"Tipo do CST do PIS é invalido, verifique."},
        {"pis_tipo_de_cst_e_tipo_de_aliquota", [&](F& f) {
             comNome(f); f.aba(1); f.escolhe("CMBCSTPIS", quatro); f.digitaNaLista("CMBTIPOALICOTAPIS", "REAIS");
             // The CST is broken last and by typing, and is later mended by typing too. No
             // activated is emitted either time, so the form does not react as to a new choice and
             // the bad rate type is still there at the second save.
             f.digitaNaLista("CMBCSTPIS", "ISENTA"); },
         I, "Atenção", u"Tipo do CST do PIS é invalido, verifique.",
         [&](F& f) { f.digitaNaLista("CMBCSTPIS", quatro); },
         I, "Atenção", u"Tipo da aliquota do PIS não foi selecionada."},
        {"cofins_tipo_de_cst_e_tipo_de_aliquota", [&](F& f) {
             comNome(f); f.aba(2); f.escolhe("CMBCSTCOFINS", quatro); f.digitaNaLista("CMDTIPOALICOTACOFINS", "");
             // Same order as for PIS: a valid choice first, then the bad rate type, then the CST
             // spoiled by typing.
             f.digitaNaLista("CMBCSTCOFINS", "ISENTA"); },
         I, "Atenção", u"CST do COFINS é invalido, verifique.",
         [&](F& f) { f.digitaNaLista("CMBCSTCOFINS", quatro); },
         I, "Atenção", u"Tipo da aliquota do COFINS não foi selecionada."},
        {"ipi_tipo_e_cst", [](F& f) { f.poe("txtDescricao", "IPI"); f.aba(3); },
         C, "KORVANTO", u"Tipo não preenchida, verifique !",
         [](F& f) { f.escolhe("CMBTIPO", "SAIDA"); },
         I, "Atenção", u"CST do IPI é invalido, verifique."},
        {"ipi_cst_e_tipo_de_aliquota", [&](F& f) {
             comNome(f); f.aba(3); f.escolhe("cmbCSTipi", ipi99); f.digitaNaLista("cmbTipoAliquotaIPI", "X");
             // "50" alone is not an entry, while the type "X" stays behind for the second save.
             f.digitaNaLista("cmbCSTipi", "50"); },
         I, "Atenção", u"CST do IPI é invalido, verifique.",
         [&](F& f) { f.digitaNaLista("cmbCSTipi", ipi99); },
         I, "Atenção", u"Tipo da aliquota do IPI não foi selecionada."},
        {"issqn_tipo_e_servico", [](F& f) { f.poe("txtDescricao", "ISS"); f.aba(4); },
         C, "KORVANTO", u"Tipo não preenchida, verifique !",
         [](F& f) { f.escolhe("CMBTIPO", "SAIDA"); },
         I, "Atenção", u"A lista do serviço não foi selecionada."},
        {"issqn_servico_e_aliquota", [&](F& f) {
             comNome(f); f.aba(4); f.digitaNaLista("cmbListaServico", "01.01 - Analise de sistemas");
             // The unmatched service is emptied when its message appears, so it is mended with a
             // real choice; the rate "dois" is untouched by that.
             f.poe("txtAliquotaISSQN", "dois"); },
         I, "Atenção", u"A lista do serviço não foi selecionada.",
         [&](F& f) { f.escolhe("cmbListaServico", servico); },
         I, "Atenção", u"Aliquota do ISS é invalida."},
        {"issqn_aliquota_e_exigibilidade", [&](F& f) {
             comNome(f); f.aba(4); f.escolhe("cmbListaServico", servico); f.poe("txtAliquotaISSQN", "dois");
             f.digitaNaLista("CMBEXIGIBILIDADE", ""); },
         I, "Atenção", u"Aliquota do ISS é invalida.",
         [](F& f) { f.poe("txtAliquotaISSQN", "2"); },
         I, "Atenção", u"A exigibilidade do ISS não foi selecionada."},
    };
    for (const ParDeChecks& p : pares) {
        SCOPED_TRACE(p.nome);
        // Once per pair and not between its two saves, because the second save must see what the
        // first one left.
        reabre();
        p.quebraOsDois(*this);
        roteiro.expect(p.icone1, p.titulo1, p.mensagem1, Button::Ok);
        salva();
        // Checked before the second expectation is queued, so a missing first message cannot be
        // hidden by the second save.
        roteiro.verifyDone();
        p.consertaOPrimeiro(*this);
        roteiro.expect(p.icone2, p.titulo2, p.mensagem2, Button::Ok);
        salva();
        roteiro.verifyDone();
        EXPECT_EQ(linhas(), 0);
    }
}

// ---- Saves ----------------------------------------------------------------

TEST_F(CadastroTributacao, RegraIcms00GravaALinhaListaEOfereceOProximoCodigo)
{
    // The table is empty when the form opens, so the code offered is 1.
    form();
    EXPECT_EQ(s(texto("TXTCOD")), "1");
    icms("00 - Tributada integralmente", "ICMS 18 PF");
    // Choosing the code decides which boxes are open: 00 uses the rule's own modality and rate and
    // keeps the ST rate closed.
    EXPECT_TRUE(aberto("cmbModalidadeICMS"));
    EXPECT_FALSE(aberto("txtAliqICMSST"));
    escolhe("cmbModalidadeICMS", QString::fromUtf16(u"Valor da Operação"));
    digita("txtAliqICMS", "18,00");
    marca("optPessoaFisica");
    // Two dialogs follow the click, the question and then the result, and they are queued in that
    // order.
    confirmaGravacao();
    roteiro.expect(Icon::Information, "Atenção", "Dados salvos com sucesso", Button::Ok);
    salva();
    roteiro.verifyDone();
    ASSERT_EQ(linhas(), 1);
    auto r = regra("1");
    EXPECT_EQ(r["TRIB_DESCRICAO"], "ICMS 18 PF");
    EXPECT_EQ(r["TRIB_TIPO"], "SAIDA");
    EXPECT_EQ(r["TRIB_TIPO_CST"], "ICMS");
    EXPECT_EQ(r["TRIB_CST"], "00 - Tributada integralmente");
    EXPECT_EQ(r["TRIB_MODALIDADE_ICMS"], s(QString::fromUtf16(u"Valor da Operação")));
    // "18,00" on the screen is 18 in the table, shown by regra() at three decimals.
    EXPECT_EQ(r["TRIB_ALIQUOTA_ICMS"], "18.000");
    EXPECT_EQ(r["TRIB_CONDICAO_USO"], "PESSOA_FISICA");
    // From here on, columns the rule does not use: text stays empty, including the PIS and COFINS
    // ones, the ST rate is zero and the unticked box is stored as N.
    EXPECT_EQ(r["TRIB_CONDICAO_USO_UF"], "");
    EXPECT_EQ(r["TRIB_TIPO_ALIQUOTA_PIS_COFINS"], "");
    EXPECT_EQ(r["TRIB_REGIME_PIS_COFINS"], "");
    EXPECT_EQ(r["TRIB_APLICA_CALC_ICMS"], "N");
    EXPECT_EQ(r["TRIB_ALIQUOTA_ICMS_ST"], "0.000");
    // Listed (the rule and the empty row), and the form is on the next new rule.
    EXPECT_EQ(colunaDaGrade(1), (QStringList {"1", ""}));
    EXPECT_EQ(s(grade()->TextMatrix(1, 4)), "00 - Tributada integralmente");
    EXPECT_EQ(s(texto("TXTCOD")), "2");
    EXPECT_EQ(s(texto("txtDescricao")), "");
    EXPECT_EQ(form().focusWidget(), w("txtDescricao"));

    // The same code again: the row is updated, never doubled.
    carrega("1");
    // Loading formats the stored 18.000 with two decimals and a comma.
    EXPECT_EQ(s(texto("txtAliqICMS")), "18,00");
    EXPECT_TRUE(w<QRadioButton>("optPessoaFisica")->isChecked());
    poe("txtAliqICMS", "12");
    w<QCheckBox>("chkProdIcmsSt")->setChecked(true);
    confirmaGravacao();
    // Saving over a loaded rule has its own wording, "alterados" instead of "salvos", so the
    // message also tells whether the form updated or inserted.
    roteiro.expect(Icon::Information, "Atenção", "Dados alterados com sucesso", Button::Ok);
    salva();
    roteiro.verifyDone();
    EXPECT_EQ(linhas(), 1);
    // The map is a copy taken at the time of the query, so it has to be read again after the
    // second save.
    r = regra("1");
    EXPECT_EQ(r["TRIB_ALIQUOTA_ICMS"], "12.000");
    EXPECT_EQ(r["TRIB_APLICA_CALC_ICMS"], "S");
}

TEST_F(CadastroTributacao, RespostaNaoNadaGravaEFormularioFicaComoEstava)
{
    icms("00 - Tributada integralmente", "NAO GRAVA");
    escolhe("cmbModalidadeICMS", "Pauta (valor)");
    poe("txtAliqICMS", "7,00");
    // Answering No ends the save: no result message is queued, so one appearing would be
    // unexpected. The code staying at 1 shows that the form did not move on to a new rule.
    confirmaGravacao(Button::No);
    salva();
    roteiro.verifyDone();
    EXPECT_EQ(linhas(), 0);
    EXPECT_EQ(s(texto("txtDescricao")), "NAO GRAVA");
    EXPECT_EQ(s(texto("txtAliqICMS")), "7,00");
    EXPECT_EQ(s(texto("TXTCOD")), "1");
}

TEST_F(CadastroTributacao, PisEmReaisGuardaTresCasasPorcentagemZeroETipoPorcentagem)
{
    poe("txtDescricao", "PIS REAIS");
    escolhe("CMBTIPO", "SAIDA");
    aba(1);
    escolhe("CMBCSTPIS", "ALIQUOTA EM REAIS");
    // The kind of CST opens one rate box and closes the other.
    EXPECT_FALSE(aberto("txtAlicotaPisPorcentagem"));
    EXPECT_TRUE(aberto("txtAlicotaPisReais"));
    EXPECT_EQ(s(w<QLabel>("lblListaCSTPis")->text()), "CST 03");
    // Emptied first, because the typed characters would otherwise be added to the value already in
    // the box.
    poe("txtAlicotaPisReais", "");
    digita("txtAlicotaPisReais", "0,0165");
    sai("txtAlicotaPisReais");
    // Leaving the box rounds to three decimals, so 0,0165 becomes 0,017. The rounded value is also
    // the one stored.
    EXPECT_EQ(s(texto("txtAlicotaPisReais")), "0,017");
    confirmaGravacao();
    roteiro.expect(Icon::Information, "Atenção", "Dados salvos com sucesso", Button::Ok);
    salva();
    roteiro.verifyDone();
    auto r = regra("1");
    EXPECT_EQ(r["TRIB_TIPO_CST"], "PIS");
    EXPECT_EQ(r["TRIB_ALIQUOTA_REAIS_PIS_COFINS"], "0.017");
    // The rate in reais does not clear the percentage to NULL; it is stored as zero. The kind
    // stays PORCENTAGEM although the rate is in reais, and the regime is 1 without any choice made
    // in this test.
    EXPECT_EQ(r["TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"], "0.000");
    EXPECT_EQ(r["TRIB_TIPO_ALIQUOTA_PIS_COFINS"], "PORCENTAGEM");
    EXPECT_EQ(r["TRIB_REGIME_PIS_COFINS"], "1");
    EXPECT_EQ(r["TRIB_CONDICAO_USO"], "");
    // A reload shows the three decimals kept.
    carrega("1");
    // The stored kind of rule decides which tab is shown after loading: PIS is tab 1.
    EXPECT_EQ(abaAtual(), 1);
    EXPECT_EQ(s(texto("txtAlicotaPisReais")), "0,017");
}

TEST_F(CadastroTributacao, Cst00CarregadaAposCst10GravaStZerado)
{
    // Rule 1 fills ST fields that rule 2 has no use for, so loading them in this order leaves
    // foreign ST values on the form.
    insere("1", "ICMS ST", "ICMS", QString::fromUtf16(u"10 - Tributada com cobrança do ICMS por ST"),
           {{"TRIB_MODALIDADE_ICMS", QString::fromUtf16(u"Valor da Operação")}, {"TRIB_ALIQUOTA_ICMS", 18},
            {"TRIB_MODALIDADE_ICMS_ST", "Pauta (valor)"}, {"TRIB_ALIQUOTA_ICMS_ST", 12},
            {"TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST", 40}, {"TRIB_REDUCAO_BC_ICMS_ST", 10}});
    insere("2", "ICMS CHEIO", "ICMS", "00 - Tributada integralmente",
           {{"TRIB_MODALIDADE_ICMS", QString::fromUtf16(u"Valor da Operação")}, {"TRIB_ALIQUOTA_ICMS", 17}});
    carrega("1");
    EXPECT_EQ(s(texto("txtAliqICMSST")), "12,00");
    carrega("2");
    // The earlier ST values stay in the closed boxes, as the screen shows them ...
    EXPECT_FALSE(aberto("txtAliqICMSST"));
    EXPECT_EQ(s(texto("txtAliqICMSST")), "12,00");
    EXPECT_EQ(s(texto("txtAliqICMS")), "17,00");
    confirmaGravacao();
    roteiro.expect(Icon::Information, "Atenção", "Dados alterados com sucesso", Button::Ok);
    salva();
    roteiro.verifyDone();
    // ... but the rule is stored with what its code calls for only.
    auto r = regra("2");
    EXPECT_EQ(r["TRIB_ALIQUOTA_ICMS"], "17.000");
    // The save goes by the code, not by what the boxes hold: 12,00 is still visible, yet zero is
    // stored. Writing the boxes as they stand would give rule 2 the ST data of rule 1.
    EXPECT_EQ(r["TRIB_ALIQUOTA_ICMS_ST"], "0.000");
    EXPECT_EQ(r["TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST"], "0.000");
    EXPECT_EQ(r["TRIB_REDUCAO_BC_ICMS_ST"], "0.000");
    EXPECT_EQ(r["TRIB_MODALIDADE_ICMS_ST"], "");
    EXPECT_EQ(linhas(), 2);
}

TEST_F(CadastroTributacao, Csosn101ComCreditoCalculadoGravaCreditoZero)
{
    // Before icms(), which opens the form, so the form works with the setting from the start.
    calculaCredito("S");
    icms(QString::fromUtf16(u"101 - Tributada com permissão de crédito"), "SIMPLES");
    EXPECT_TRUE(aberto("txtAliquotaAplicavel"));
    // With the calculation switched on, the credit box is closed and its check does not apply;
    // with N the same code is refused while the credit is empty.
    EXPECT_FALSE(aberto("txtCreditoICMSAproveitado"));
    poe("txtAliquotaAplicavel", "1,25");
    confirmaGravacao();
    roteiro.expect(Icon::Information, "Atenção", "Dados salvos com sucesso", Button::Ok);
    salva();
    roteiro.verifyDone();
    auto r = regra("1");
    EXPECT_EQ(r["TRIB_ALIQUOTA_APLICAVEL"], "1.250");
    // The closed credit is stored as zero, while the applicable rate keeps the typed 1,25.
    EXPECT_EQ(r["TRIB_CREDITO_ICMS"], "0.000");
}

TEST_F(CadastroTributacao, DuasRegrasNovasAoMesmoTempoFicamComCodigosDistintos)
{
    FrmCadastroTributacao& a = form();
    // Built directly from the registry, as form() holds a single form. Both forms exist before
    // either saves, which is what makes them offer the same code.
    auto b = std::unique_ptr<QDialog>(core::criaFormulario("FrmCadastroTributacao", "B"));
    // Both workstations were offered code 1.
    EXPECT_EQ(s(a.findChild<QLineEdit*>("TXTCOD")->text()), "1");
    EXPECT_EQ(s(b->findChild<QLineEdit*>("TXTCOD")->text()), "1");
    // The fixture's helpers reach m_form alone, so both forms are filled through a function that
    // takes the form as its argument.
    const auto preenche = [](QDialog* f, const char* nome) {
        f->findChild<QLineEdit*>("txtDescricao")->setText(nome);
        auto* tipo = f->findChild<QComboBox*>("CMBTIPO");
        tipo->setCurrentIndex(0);
        f->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(4);
        auto* servico = f->findChild<QComboBox*>("cmbListaServico");
        servico->setCurrentIndex(1);
        f->findChild<QLineEdit*>("txtAliquotaISSQN")->setText("5");
    };
    preenche(&a, "ISS A");
    preenche(b.get(), "ISS B");
    confirmaGravacao();
    roteiro.expect(Icon::Information, "Atenção", "Dados salvos com sucesso", Button::Ok);
    a.findChild<QPushButton*>("CmdSalvarTributacao")->click();
    // The second save finds code 1 taken. It still asks and reports success, then adds a notice
    // that the rule went in under code 2.
    confirmaGravacao();
    roteiro.expect(Icon::Information, "Atenção", "Dados salvos com sucesso", Button::Ok);
    roteiro.expect(Icon::Information, "Atenção",
                   "O código 1 já foi usado em outro terminal; o registro foi gravado com o código 2.", Button::Ok);
    b->findChild<QPushButton*>("CmdSalvarTributacao")->click();
    roteiro.verifyDone();
    EXPECT_EQ(regra("1")["TRIB_DESCRICAO"], "ISS A");
    EXPECT_EQ(regra("2")["TRIB_DESCRICAO"], "ISS B");
    // The ISSQN rate is kept in the percentage column that PIS, COFINS and IPI rules use as well.
    EXPECT_EQ(regra("2")["TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"], "5.000");
    EXPECT_EQ(linhas(), 2);
}

TEST_F(CadastroTributacao, RegraCarregadaAlteradaEmOutroTerminalNaoESobrescrita)
{
    insere("4", "IPI", "IPI", QString::fromUtf16(u"50 - Saída Tributada"),
           {{"TRIB_TIPO_ALIQUOTA_PIS_COFINS", "PORCENTAGEM"}, {"TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS", 5}});
    carrega("4");
    EXPECT_EQ(abaAtual(), 3);
    EXPECT_EQ(s(texto("txtAliquotaIPIporcentagem")), "5,00");
    // Changes the row behind the form's back after it was loaded, in a column the operator does
    // not edit below. That is enough for the save to count as a conflict.
    cx().executa("UPDATE TRIBUTACAO SET TRIB_DESCRICAO = 'IPI OUTRO' WHERE TRIB_CODIGO = '4'");
    poe("txtAliquotaIPIporcentagem", "10");
    confirmaGravacao();
    // The question is asked first and the conflict is told after it, in place of the success
    // message.
    roteiro.expect(Icon::Warning, "Atenção",
                   "Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente.", Button::Ok);
    salva();
    roteiro.verifyDone();
    EXPECT_EQ(regra("4")["TRIB_DESCRICAO"], "IPI OUTRO");
    // Still 5 and not the 10 typed in: nothing of the refused save reaches the row.
    EXPECT_EQ(regra("4")["TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"], "5.000");
}

// ---- Loading, tabs, grid ----------------------------------------------------

TEST_F(CadastroTributacao, CarregaRegraPisComRotuloTipoDeAliquotaAliquotasERegime)
{
    insere("5", "PIS NORMAL", "PIS", "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS",
           {{"TRIB_TIPO_ALIQUOTA_PIS_COFINS", "VALOR"}, {"TRIB_ALIQUOTA_REAIS_PIS_COFINS", 0.65},
            {"TRIB_REGIME_PIS_COFINS", "3"}});
    form();
    carrega("99");   // not stored: nothing changes
    EXPECT_EQ(abaAtual(), 0);
    EXPECT_EQ(s(texto("txtDescricao")), "");
    // The leading blank is dropped, so " 5" finds rule 5 and the field shows "5".
    carrega(" 5");
    EXPECT_EQ(s(texto("TXTCOD")), "5");
    EXPECT_EQ(abaAtual(), 1);
    EXPECT_EQ(s(texto("txtDescricao")), "PIS NORMAL");
    EXPECT_EQ(s(texto("CMBTIPO")), "SAIDA");
    EXPECT_EQ(s(texto("CMBCSTPIS")), "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS");
    // Compares the first 12 characters, exactly the length of "CST 05 49 50"; the rest of the
    // label is left open.
    EXPECT_EQ(s(w<QLabel>("lblListaCSTPis")->text()).substr(0, 12), "CST 05 49 50");
    EXPECT_EQ(s(texto("CMBTIPOALICOTAPIS")), "VALOR");
    // VALOR opens the box in reais and closes the percentage, the same effect as choosing that
    // kind by hand.
    EXPECT_FALSE(aberto("txtAlicotaPisPorcentagem"));
    EXPECT_TRUE(aberto("txtAlicotaPisReais"));
    // Two decimals are shown when the third is zero: 0.65 reads "0,65", while 0.017 reads "0,017"
    // in the test of the rate in reais.
    EXPECT_EQ(s(texto("txtAlicotaPisReais")), "0,65");
    EXPECT_TRUE(w<QRadioButton>("optPisRN")->isChecked());
    // The condition of use is a separate group from the regime. None is stored for this rule, so
    // optNenhuma is the one selected.
    EXPECT_TRUE(w<QRadioButton>("optNenhuma")->isChecked());
}

TEST_F(CadastroTributacao, CondicaoInterestadualComUfERegimeNormalSemUf)
{
    insere("1", "INTER SP", "ICMS", "40 - Isenta", {{"TRIB_CONDICAO_USO", "INTERESTADUAL"},
                                                    {"TRIB_CONDICAO_USO_UF", "SP"}});
    insere("2", "NORMAL", "ICMS", "40 - Isenta", {{"TRIB_CONDICAO_USO", "REGIME_NORMAL"}});
    carrega("1");
    EXPECT_TRUE(w<QRadioButton>("optForaEst")->isChecked());
    EXPECT_TRUE(aberto("cmbUF"));
    EXPECT_EQ(s(texto("cmbUF")), "SP");
    // Loaded straight after a rule with SP, so the state must be cleared and its list closed;
    // unlike the ST values, it does not stay behind in the closed field.
    carrega("2");
    EXPECT_TRUE(w<QRadioButton>("optRegimeNormal")->isChecked());
    EXPECT_FALSE(aberto("cmbUF"));
    EXPECT_EQ(s(texto("cmbUF")), "");
}

TEST_F(CadastroTributacao, EntradaNaoMostraIcmsNemIssqnEIpiSeEsvaziaAoSerMostrada)
{
    form();
    EXPECT_EQ(abaAtual(), 0);
    escolhe("CMBTIPO", "ENTRADA");
    // Tab 0 holds the ICMS fields, which an entry rule does not have, so the form moves to PIS by
    // itself.
    EXPECT_EQ(abaAtual(), 1);
    // Asking for the ISSQN tab, and then for ICMS, ends on tab 1 again.
    aba(4);
    EXPECT_EQ(abaAtual(), 1);
    aba(0);
    EXPECT_EQ(abaAtual(), 1);
    // The IPI tab lists the entry codes and is emptied each time it is shown.
    aba(3);
    EXPECT_EQ(lista("cmbCSTipi")->count(), 8);
    escolhe("cmbCSTipi", "49 - Outras Entradas");
    EXPECT_TRUE(aberto("cmbTipoAliquotaIPI"));
    poe("txtAliquotaIPIporcentagem", "3,00");
    // Leaving and returning is what empties the IPI fields: the code goes blank, 3,00 goes back to
    // "0,00" and the kind of rate closes.
    aba(1);
    aba(3);
    EXPECT_EQ(s(texto("cmbCSTipi")), "");
    EXPECT_EQ(s(texto("txtAliquotaIPIporcentagem")), "0,00");
    EXPECT_FALSE(aberto("cmbTipoAliquotaIPI"));
}

TEST_F(CadastroTributacao, CodigoOrdenadoDuasVezesDecrescenteDepoisCrescenteComLinhaVaziaPorUltimo)
{
    // Codes 2, 10 and 1 tell a numeric order from a text one: descending as text would be 2, 10,
    // 1. The names are chosen so that sorting by them gives yet another order.
    insere("2", "B", "IPI", "50");
    insere("10", "A", "IPI", "51");
    insere("1", "C", "IPI", "52");
    mostra();
    EXPECT_EQ(colunaDaGrade(2).last(), "");
    EXPECT_EQ(s(grade()->TextMatrix(0, 1)), "CODIGO");
    clicaNoTitulo(1);
    // The first click sorts downwards and the next one upwards. The empty row is no rule and stays
    // at the bottom both ways.
    EXPECT_EQ(colunaDaGrade(1), (QStringList {"10", "2", "1", ""}));
    clicaNoTitulo(1);
    EXPECT_EQ(colunaDaGrade(1), (QStringList {"1", "2", "10", ""}));
    // Another column sorts as text, descending first.
    clicaNoTitulo(2);
    EXPECT_EQ(colunaDaGrade(2), (QStringList {"C", "B", "A", ""}));
}

TEST_F(CadastroTributacao, ExcluirPedeRegraGravadaEDuploCliqueNaLinhaVaziaNadaFaz)
{
    insere("3", "IPI EXCLUIR", "IPI", QString::fromUtf16(u"50 - Saída Tributada"));
    mostra();
    // A rule is stored but none is loaded, and that is what the delete button asks for; the row
    // must still be there afterwards.
    roteiro.expect(Icon::Critical, "Atenção", "Visualize uma tributação para excluir.", Button::Ok);
    w<QPushButton>("CmdExcluirCategoria")->click();
    roteiro.verifyDone();
    EXPECT_EQ(linhas(), 1);

    testsupport::duploClique(*grade(), grade()->Rows() - 1);   // the empty row: no question
    roteiro.verifyDone();
    roteiro.expect(Icon::Question, "Atenção", "Deseja visualizar essa tributação ?", Button::Yes, Button::No);
    // Row 1 is the first one under the captions. Answering Yes loads its rule, which makes the
    // deletion below possible.
    testsupport::duploClique(*grade(), 1);
    roteiro.verifyDone();
    EXPECT_EQ(s(texto("TXTCOD")), "3");
    EXPECT_EQ(s(texto("txtDescricao")), "IPI EXCLUIR");

    roteiro.expect(Icon::Question, "Atenção", "Deseja excluir essa categoria ?", Button::Yes, Button::No);
    w<QPushButton>("CmdExcluirCategoria")->click();
    roteiro.verifyDone();
    EXPECT_EQ(linhas(), 0);
    // What remains is the caption row and the empty row.
    EXPECT_EQ(grade()->Rows(), 2);
    // With the table empty again, the new rule is offered code 1, so the number of the deleted
    // rule is not remembered.
    EXPECT_EQ(s(texto("TXTCOD")), "1");
}

TEST_F(CadastroTributacao, TeclasEnterBackspaceESaidaDoMotivo)
{
    escolhe("cmbcst", "40 - Isenta");
    // Leaving the relief reason empty is told, although the save accepts it.
    roteiro.expect(Icon::Critical, "Atenção", "Motivo invalido, verifique", Button::Ok);
    sai("CMBMOTIVO");
    roteiro.verifyDone();
    QTest::keyClick(lista("CMBMOTIVO"), Qt::Key_Return);
    // Return in the reason field goes straight to the save button.
    EXPECT_EQ(form().focusWidget(), w<QPushButton>("CmdSalvarTributacao"));
    escolhe("cmbcst", "102 - Tributada sem permissão de crédito");
    QTest::keyClick(lista("cmbcst"), Qt::Key_Return);
    EXPECT_EQ(form().focusWidget(), w<QPushButton>("CmdSalvarTributacao"));
    QTest::keyClick(lista("CMBTIPO"), Qt::Key_Return);
    // A QTabWidget passes its focus on to its tab bar, so the bar is what has to be compared.
    EXPECT_EQ(form().focusWidget(), w<QTabWidget>("SSTab1")->tabBar());

    // Backspace works in the ICMS number boxes and is dropped in the PIS, COFINS and IPI rate boxes.
    escolhe("cmbcst", "00 - Tributada integralmente");
    poe("txtAliqICMS", "18");
    // setText() leaves the cursor at the end, so Backspace removes the 8.
    QTest::keyClick(w("txtAliqICMS"), Qt::Key_Backspace);
    EXPECT_EQ(s(texto("txtAliqICMS")), "1");
    aba(1);
    escolhe("CMBCSTPIS", "ALIQUOTA EM PORCENTAGEM");
    // Puts the cursor behind the last digit. At the start of the box Backspace would have nothing
    // to delete and the check below would pass for the wrong reason.
    QTest::keyClick(w("txtAlicotaPisPorcentagem"), Qt::Key_End);
    QTest::keyClick(w("txtAlicotaPisPorcentagem"), Qt::Key_Backspace);
    EXPECT_EQ(s(texto("txtAlicotaPisPorcentagem")), "0,00");

    // F1 in any field starts a new rule.
    poe("txtDescricao", "RASCUNHO");
    // Pressed on tab 1 with a draft name in place. No dialog is queued, so the draft must be
    // dropped without a question and the form must return to tab 0.
    QTest::keyClick(w("txtAlicotaPisPorcentagem"), Qt::Key_F1);
    EXPECT_EQ(s(texto("txtDescricao")), "");
    EXPECT_EQ(abaAtual(), 0);
}

// ---- Bad input ----------------------------------------------------------------

TEST_F(CadastroTributacao, EntradaRuimUfMinusculaLetrasEmNumerosENomeComAspas)
{
    form();
    marca("optForaEst");
    EXPECT_TRUE(aberto("cmbUF"));
    digitaNaLista("cmbUF", "sp");
    // Leaving the list checks the text against its entries with regard to capitals: "sp" is
    // emptied, "SP" is kept.
    sai("cmbUF");
    EXPECT_EQ(s(texto("cmbUF")), "");
    digitaNaLista("cmbUF", "SP");
    sai("cmbUF");
    EXPECT_EQ(s(texto("cmbUF")), "SP");

    // Letters typed are dropped; letters put in anyway become "0,00" on leaving.
    escolhe("cmbcst", "00 - Tributada integralmente");
    poe("txtAliqICMS", "");
    // Goes through the key filter, which lets 1 and 8 pass and drops the a.
    digita("txtAliqICMS", "1a8");
    EXPECT_EQ(s(texto("txtAliqICMS")), "18");
    // setText() avoids that filter, so this covers the second barrier, the one that acts when the
    // field is left.
    poe("txtAliqICMS", "abc");
    sai("txtAliqICMS");
    EXPECT_EQ(s(texto("txtAliqICMS")), "0,00");
    aba(1);
    escolhe("CMBCSTPIS", "ALIQUOTA EM REAIS");
    poe("txtAlicotaPisReais", "xyz");
    sai("txtAlicotaPisReais");
    EXPECT_EQ(s(texto("txtAlicotaPisReais")), "0,00");

    // A name with quotes is stored without them and found again.
    reabre();
    // The name reads ISS 'CENTRO" with a single and a double quote; both are removed before
    // storing, giving ISS CENTRO.
    poe("txtDescricao", "ISS 'CENTRO\"");
    escolhe("CMBTIPO", "SAIDA");
    aba(4);
    lista("cmbListaServico")->setCurrentIndex(1);
    poe("txtAliquotaISSQN", "2");
    confirmaGravacao();
    roteiro.expect(Icon::Information, "Atenção", "Dados salvos com sucesso", Button::Ok);
    salva();
    roteiro.verifyDone();
    EXPECT_EQ(regra("1")["TRIB_DESCRICAO"], "ISS CENTRO");
    EXPECT_EQ(s(grade()->TextMatrix(1, 2)), "ISS CENTRO");
    // Loads the rule back from the table, so the name, the ISSQN tab and the rate, now formatted
    // as "2,00", come from the stored row and not from what was typed.
    carrega("1");
    EXPECT_EQ(s(texto("txtDescricao")), "ISS CENTRO");
    EXPECT_EQ(abaAtual(), 4);
    EXPECT_EQ(s(texto("txtAliquotaISSQN")), "2,00");
}

} // namespace
