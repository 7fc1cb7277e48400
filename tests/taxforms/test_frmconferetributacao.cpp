// The tax conference dialog of the older NF-e form on the test server, opened
// by a stand-in of that form's item "ADICIONAR" through the form registry.
#include "taxforms/frmconferetributacao.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "platform/instalacao.h"
#include "products/produtostributacao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using platform::Button;
using platform::Icon;
using products::TributacaoEmpresa;
using taxation::FrmConfereTributacao;
using testsupport::ScriptedInteraction;

namespace {

// Shorthand for the general connection. The constructor of Conferencia connects it, so the helpers
// below can run queries only once that fixture exists.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Gives UTF-8, so that a failed comparison prints readable Portuguese text and accented strings
// compare directly with the literals of this file.
std::string s(const QString& t) { return t.toStdString(); }

// These texts are compared character by character with what the dialog shows, and escolheCst looks
// an entry up by its whole text, so accents, dashes and spaces count.
const QString ATENCAO = QStringLiteral("Atenção");
const QString CST00 = QStringLiteral("00 - Tributada integralmente");
const QString CST10 = QStringLiteral("10 - Tributada com cobrança do ICMS por ST");
const QString CST30 = QStringLiteral("30 - Isenta ou não tributada e com cobrança do ICMS por ST");
const QString CST40 = QStringLiteral("40 - Isenta");
const QString CST101 = QStringLiteral("101 - Tributada com permissão de crédito");
const QString CST900 = QStringLiteral("900 - Outros");

// Counts every row of the product, whatever its firm or rule type. Tests pair it with
// linhasDaFirma to tell a new row from a changed one.
int linhas(const QString& produto)
{
    return cx().consulta("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = ?", {produto}).campo(0).toInt();
}

// The product's company rows for the firm (no rule type, no rule text).
int linhasDaFirma(const QString& produto, const QString& firma)
{
    // COALESCE makes NULL and the empty string the same, so an empty firm counts the general row
    // however its firm column was stored.
    return cx()
        .consulta("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = ? AND COALESCE(COD_EMP, '') = ? "
                  "AND COALESCE(PRODTRIB_TIPO, '') = '' AND COALESCE(PRODTRIB_TRIB, '') = ''",
                  {produto, firma})
        .campo(0)
        .toInt();
}

// Status C is the one a reactivated product ends up with, and E marks a deleted one. Tests that
// need a deleted product update the row afterwards.
void produto(const QString& codigo, const QString& nome, const QString& status = "C")
{
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS) VALUES (?, ?, ?)", {codigo, nome, status});
}

// A row whose figures agree with each other: a rate of 18 on a base of 100 gives the value 18. An
// empty emp makes it the product's general row instead of a firm's row.
TributacaoEmpresa linhaEmpresa(const QString& prod, const QString& emp, const QString& cst)
{
    TributacaoEmpresa t;
    t.COD_PROD = prod;
    t.COD_EMP = emp;
    t.PROD_CFOP = "5.102";
    t.PROD_CFOPFORA = "6.102";
    t.PROD_CST = cst;
    t.PROD_MODALIDADE_ICMS = "Valor da Operação";
    t.PROD_ALIQUOTA_ICMS = 18;
    t.PROD_BC_ICMS = 100;
    t.PROD_VALOR_ICMS = 18;
    // The text uses a decimal comma, so this is two and a half. The result is dereferenced
    // unchecked because the literal is known to parse.
    t.PROD_ALIQUOTA_APLICAVEL = *core::Decimal::le(u"2,5");
    t.PROD_CREDITO_ICMS = *core::Decimal::le(u"1234,5");
    return t;
}

// Writes straight through the product layer, without the dialog's checks, so a test can store a
// CST that does not fit the firm's regime.
void grava(const TributacaoEmpresa& t) { products::GravaTributacaoEmpresa(cx(), t); }

// The dialog is on screen and its first activation has run.
void ativa(FrmConfereTributacao& f)
{
    // Loading may raise messages while this runs, so a test must script the expected ones before
    // it calls ativa, not after.
    f.show();
    QCoreApplication::processEvents();
}

// Plays the older note form's item "ADICIONAR": sets the dialog's members,
// shows it modally, then reads the product's company row for the firm or its
// general row; with neither it says so and shows the dialog again. One
// operator step per opening; an abandoned item ends it.
struct NotaFiscFalsa {
    // Handed to the dialog exactly as given, spaces included. Only the caller's own lookup in
    // adiciona trims it, so a test can check that the dialog copes with " P1 ".
    QString produto;
    QString empresa;
    QString total = "1.000,00";
    // Copied into every new dialog, so a second opening starts again from the same note values and
    // not from what the operator typed in the first.
    taxation::VariaveisNotaFisc nfe;

    using Operador = std::function<void(FrmConfereTributacao&)>;
    // What is left when the item ends. The -1 stays only if no dialog could be run, and linha
    // stays empty when the item was abandoned or no row was found.
    struct Fim {
        int aberturas = 0;
        int resultado = -1;
        bool abandonado = false;
        std::optional<TributacaoEmpresa> linha;
    };

    // Runs one dialog for each operator step and stops early when the item is abandoned or a row
    // is found. A step that must not be reached can therefore be listed last with ADD_FAILURE in
    // it.
    Fim adiciona(const std::vector<Operador>& operadores)
    {
        Fim fim;
        for (const Operador& opera : operadores) {
            // The registry hands back a new dialog that the caller owns. It lives for one turn of
            // the loop, so no state passes from one opening to the next except through the
            // database and the members set below.
            std::unique_ptr<QDialog> d(
                core::criaFormulario("FRMCONFERETRIBUTACAO", "CONFERENCIA DOS DADOS DE TRIBUTAÇÃO"));
            // EXPECT with an explicit return is used because the fatal ASSERT macros need a
            // function that returns void. With the wrong dialog type the result comes back with no
            // openings counted.
            auto* f = dynamic_cast<FrmConfereTributacao*>(d.get());
            EXPECT_NE(f, nullptr) << "the real dialog";
            if (!f)
                return fim;
            // These members must be set before the dialog is shown, because the first activation
            // reads them to load the fields.
            f->PRODUTO_EXIBE_TRIBUTACAO = produto;
            f->EMPRESA_EXIBE_TRIBUTACAO = empresa;
            f->BASE_CALCULO_DICA = total;
            f->NOTA_FISC = nfe;
            {
                // Lives only in this block. Once the modal call is over the fixture's script is in
                // charge again, and that is the one expected to answer the caller's message
                // further down.
                ScriptedInteraction modal;
                modal.expectModal("FRMCONFERETRIBUTACAO", [&](QDialog* dlg) {
                    opera(*f);
                    // A dialog that closed itself, after a save or a cancel, keeps its own result.
                    // Only one still on screen is closed here, and it then counts as Fechado.
                    if (dlg->isVisible())
                        dlg->done(FrmConfereTributacao::Fechado);   // the operator closes the window
                    return dlg->result();
                });
                fim.resultado = platform::interaction().runModal(f);
            }
            ++fim.aberturas;
            // Tested before the lookup, so abandoning an item neither searches the table nor
            // raises the message about missing data.
            if (fim.resultado == FrmConfereTributacao::Abandonado) {
                fim.abandonado = true;
                return fim;
            }
            // The lookup follows every ending other than abandonment, even a plain close. An
            // operator who saves nothing still gets the row that was already stored.
            fim.linha = products::TributacaoEmpresaOuGeral(cx(), produto.trimmed(), empresa.trimmed());
            if (fim.linha)
                return fim;
            // Raised after each opening that leaves no row, the last one included, so a test must
            // script one such message for every opening of that kind.
            platform::aviso(nullptr, "Produto não tem dados de tributação cadastrados, verifique.", Icon::Critical,
                            ATENCAO);
        }
        return fim;
    }
};

// Gives each test the same start: three firms, the active product P1 and no tax rows. The helpers
// address widgets by object name, so renaming one in the dialog breaks the tests at run time, not
// at compile time.
struct Conferencia : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Answers messages raised outside the dialog, above all the caller's warning. Messages from
    // inside the dialog go to the shorter-lived scripts that the operator steps create.
    ScriptedInteraction roteiro;

    Conferencia()
    {
        // Must come before any call of criaFormulario, since the tests get the dialog through the
        // registry and not by constructing it.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database outlives a single test, so leftovers are removed first. Otherwise the
        // inserts below would add the same firms and product again and the row counts would be
        // wrong.
        for (const char* t : {"PRODUTOS", "PRODUTOS_TRIBUTACAO", "EMPRESAS"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        // Firm 1 is of the Simples Nacional, 3 of the normal regime, 2 of neither.
        for (const auto& [cod, regime] : {std::pair {1, "1"}, {2, "2"}, {3, "3"}})
            cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_REGIME) VALUES (?, ?, ?)",
                         {cod, QStringLiteral("FIRMA %1").arg(cod), regime});
        produto("P1", "PARAFUSO");
    }

    // A missing or differently typed widget is reported with its name. The pointer is used
    // directly by the callers, so the name must belong to a widget of type W.
    template <class W = QLineEdit>
    static W* w(FrmConfereTributacao& f, const char* nome)
    {
        W* x = f.findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    static QComboBox* cb(FrmConfereTributacao& f, const char* nome) { return w<QComboBox>(f, nome); }
    // Tries a combo box, then a label, and takes the name for a line edit last. For a combo box it
    // returns the text in its edit field, which need not be an entry of its list.
    static std::string texto(FrmConfereTributacao& f, const char* nome)
    {
        if (auto* c = f.findChild<QComboBox*>(nome))
            return s(c->currentText());
        if (auto* l = f.findChild<QLabel*>(nome))
            return s(l->text());
        return s(w(f, nome)->text());
    }
    // Looks at the effective state, so a field also counts as closed when a widget that contains
    // it is disabled.
    static bool aberto(FrmConfereTributacao& f, const char* nome) { return f.findChild<QWidget*>(nome)->isEnabled(); }
    // Delivers the event directly, so the checks made on leaving a field have finished when this
    // returns. The real focus does not move, and the window need not be active.
    static void sai(FrmConfereTributacao& f, const char* nome)
    {
        QFocusEvent fe(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.findChild<QWidget*>(nome), &fe);
    }
    // Sets the text without key presses and without leaving the field. The typing filters and the
    // checks on leaving are both bypassed; call sai afterwards when the test needs the latter.
    static void poe(FrmConfereTributacao& f, const char* nome, const QString& t)
    {
        if (auto* c = f.findChild<QComboBox*>(nome))
            c->setEditText(t);
        else
            w(f, nome)->setText(t);
    }
    // A CST chosen from the list, as a click makes it.
    static void escolheCst(FrmConfereTributacao& f, const QString& cst)
    {
        QComboBox* c = cb(f, "cmbcst");
        // An unknown text gives -1. The ASSERT below then leaves only this helper, with the
        // failure recorded, and the calling test goes on.
        const int i = c->findText(cst);
        ASSERT_GE(i, 0) << s(cst);
        c->setCurrentIndex(i);
        // Qt emits activated only for a choice by the user, not for setCurrentIndex, so it is
        // emitted by hand to run what a click would run.
        emit c->activated(i);
    }
    // The key goes to the named widget whether or not it has the focus. Where the key should move
    // the focus, the test must set the focus first.
    static void tecla(FrmConfereTributacao& f, const char* nome, Qt::Key k)
    {
        QTest::keyClick(f.findChild<QWidget*>(nome), k);
    }
    // F1 answered Yes, then the save's message.
    static void confirma(FrmConfereTributacao& f, const char* mensagem, Icon icone = Icon::Information)
    {
        // Nested inside whatever script the test holds, so the test must not queue these two
        // messages itself.
        ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, "Deseja realmente confirmar os dados de tributação ?", Button::Yes,
                 Button::Yes);
        // The second message is the outcome, either success or a failed check. The question comes
        // first in both cases, because the checks run only after Yes.
        r.expect(icone, ATENCAO, mensagem, Button::Ok);
        // The key press is handled synchronously, so both messages have been answered and the save
        // has ended when it returns.
        QTest::keyClick(&f, Qt::Key_F1);
        r.verifyDone();
    }
    // Leaves the note variables blank, as for a new item. Tests of a reopened item fill nfe
    // afterwards.
    NotaFiscFalsa nota(const QString& prod, const QString& emp)
    {
        NotaFiscFalsa n;
        n.produto = prod;
        n.empresa = emp;
        return n;
    }
};

// ---- Loading ----------------------------------------------------------------

TEST_F(Conferencia, ItemReabertoMostraAsVariaveisDaNotaSemLerATabelaNemPerguntarEConfirmacaoRecusaCstAlheio)
{
    // The deleted status and the stored row are both traps: reading the product as for a new item
    // would raise the reactivation question, and reading the table would show CST 00 instead of
    // 101.
    cx().executa("UPDATE PRODUTOS SET PROD_STATUS = 'E' WHERE PROD_CODIGO = 'P1'");
    grava(linhaEmpresa("P1", "3", CST00));
    // The spaces are deliberate. The label must still show "P1 - PARAFUSO", and the caller must
    // still find the stored row.
    NotaFiscFalsa n = nota(" P1 ", "3");
    // Typed without its point, so that the load has to turn 5405 into 5.405. The next variable
    // already has its point and must stay as it is.
    n.nfe.NFE_CFOP_DENTRO = "5405";
    n.nfe.NFE_CFOP_FORA = "6.403";
    n.nfe.NFE_CST = CST101;   // of the Simples Nacional, for a firm of the normal regime
    // The thousands point is dropped and the decimals are filled up to two, which gives 1234,50 on
    // screen.
    n.nfe.NFE_ALIQUOTA_APLICAVEL = "1.234,5";
    n.nfe.NFE_CREDITO_ICMS = "abc";
    n.nfe.NFE_ALIQ_ICMS = "18,00";   // closed for 101: shown empty
    const auto fim = n.adiciona({[&](FrmConfereTributacao& f) {
        // Any read of the table would fail while it is away.
        cx().executa("RENAME TABLE PRODUTOS_TRIBUTACAO TO PRODUTOS_TRIBUTACAO_FORA");
        // Passing here proves that the load took its values from the note variables alone.
        ativa(f);   // no question about the deleted product
        // The table must be back before this step ends, because the caller looks up the row
        // afterwards and the next fixture deletes from the table by its usual name.
        cx().executa("RENAME TABLE PRODUTOS_TRIBUTACAO_FORA TO PRODUTOS_TRIBUTACAO");
        EXPECT_EQ(texto(f, "lblProduto"), "P1 - PARAFUSO");
        EXPECT_EQ(texto(f, "cmbregime"), "Tributação Normal");
        EXPECT_FALSE(aberto(f, "cmbregime"));
        EXPECT_EQ(texto(f, "cmbcst"), s(CST101));
        EXPECT_EQ(texto(f, "CMBCFOP"), "5.405");
        EXPECT_EQ(texto(f, "cmbcfopfora"), "6.403");
        EXPECT_EQ(texto(f, "txtAliquotaAplicavel"), "1234,50");
        EXPECT_EQ(texto(f, "txtCreditoICMSAproveitado"), "0,00") << "an amount that is no number";
        EXPECT_EQ(texto(f, "txtAliqICMS"), "");
        EXPECT_EQ(texto(f, "LBLBASECALCULODICA"), "1.000,00");
        confirma(f, "CST invalido, verifique");
        // Asks the dialog which child holds its focus, which works even if the window is not the
        // active one on the desktop.
        EXPECT_EQ(f.focusWidget(), f.findChild<QWidget*>("cmbcst"));
    }});
    EXPECT_EQ(fim.aberturas, 1);
    EXPECT_EQ(fim.resultado, FrmConfereTributacao::Fechado);
    ASSERT_TRUE(fim.linha) << "the caller takes the firm's stored row";
    EXPECT_EQ(s(fim.linha->PROD_CST), s(CST00)) << "nothing written";
    EXPECT_EQ(linhas("P1"), 1);
}

// One load of the dialog: which row is stored, for which firm it is opened, and what regime and
// CST it must then show.
struct CasoCarga {
    const char* nome;
    const char* empresa;          // EMPRESA_EXIBE_TRIBUTACAO
    const char* linhaEmpresa;     // COD_EMP of the stored row
    const char16_t* cstGravado;
    const char16_t* regime;       // cmbregime after loading
    // True only where the firm gives no regime, so that the operator has to choose it.
    bool regimeAberto;
    const char16_t* cstMostrado;
    // The list depends on the regime: 11 entries for Simples Nacional, 12 for Tributação Normal
    // and 1 while the regime is empty.
    int itensCst;                 // entries of the CST list
};

// Takes over the fixture, so every case starts from freshly cleared tables and no case depends on
// the one before.
class CargaConferencia : public Conferencia, public testing::WithParamInterface<CasoCarga> {};

TEST_P(CargaConferencia, RegimeDaFirmaEListaDeCst)
{
    const CasoCarga& c = GetParam();
    // Stored without any check, which lets a case give a firm a CST of the other regime or one
    // without its dash.
    grava(linhaEmpresa("P1", c.linhaEmpresa, QString::fromUtf16(c.cstGravado)));
    // Without a firm the note form looks for the general row only.
    if (!*c.empresa && *c.linhaEmpresa)
        roteiro.expect(Icon::Critical, ATENCAO, "Produto não tem dados de tributação cadastrados, verifique.",
                       Button::Ok);
    // The dialog and its caller search differently without a firm. The dialog takes any row of the
    // product, here that of firm 3, while the caller accepts only the general row and so raises
    // the message scripted above.
    NotaFiscFalsa n = nota("P1", c.empresa);
    n.adiciona({[&](FrmConfereTributacao& f) {
        ativa(f);
        EXPECT_EQ(texto(f, "cmbregime"), s(QString::fromUtf16(c.regime)));
        EXPECT_EQ(aberto(f, "cmbregime"), c.regimeAberto);
        EXPECT_EQ(texto(f, "cmbcst"), s(QString::fromUtf16(c.cstMostrado)));
        EXPECT_EQ(cb(f, "cmbcst")->count(), c.itensCst);
        EXPECT_EQ(texto(f, "CMBCFOP"), "5.102");
    }});
}

// With a regime known, a stored CST is shown only if it is in that regime's list: firm 1 with a 10
// and firm 3 with a 101 both show an empty box. The dash matters too, as "00 Tributada" and a bare
// "101" also come up empty. With no regime there is nothing to compare with, and the stored text
// is shown unchanged.
INSTANTIATE_TEST_SUITE_P(Casos, CargaConferencia, testing::Values(
    CasoCarga{"firma_simples", "1", "1", u"101 - Tributada com permissão de crédito", u"Simples Nacional", false,
              u"101 - Tributada com permissão de crédito", 11},
    CasoCarga{"firma_normal", "3", "3", u"00 - Tributada integralmente", u"Tributação Normal", false,
              u"00 - Tributada integralmente", 12},
    CasoCarga{"regime_2_fica_vazio_e_aberto", "2", "2", u"00 - Tributada integralmente", u"", true,
              u"00 - Tributada integralmente", 1},
    CasoCarga{"sem_firma_fica_vazio_e_aberto", "", "3", u"101 - Tributada com permissão de crédito", u"", true,
              u"101 - Tributada com permissão de crédito", 1},
    CasoCarga{"cst_normal_na_firma_simples", "1", "1", u"10 - Tributada com cobrança do ICMS por ST",
              u"Simples Nacional", false, u"", 11},
    CasoCarga{"csosn_na_firma_normal", "3", "3", u"101 - Tributada com permissão de crédito", u"Tributação Normal",
              false, u"", 12},
    CasoCarga{"sem_traco_na_firma_normal", "3", "3", u"00 Tributada", u"Tributação Normal", false, u"", 12},
    CasoCarga{"sem_traco_na_firma_simples", "1", "1", u"101", u"Simples Nacional", false, u"", 11}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Conferencia, LinhaGeralServeAFirmaSemLinhaEConfirmarGravaALinhaDaFirma)
{
    // A general row only, so the dialog has to fall back on it for firm 3 and the save has to
    // create the firm's own row.
    TributacaoEmpresa geral = linhaEmpresa("P1", "", CST00);
    grava(geral);
    const auto fim = nota("P1", "3").adiciona({[&](FrmConfereTributacao& f) {
        ativa(f);
        EXPECT_EQ(texto(f, "cmbcst"), s(CST00));
        EXPECT_EQ(texto(f, "txtAliqICMS"), "18,00");
        EXPECT_EQ(texto(f, "txtBCICMS"), "100,00");
        EXPECT_EQ(texto(f, "txtAliquotaAplicavel"), "") << "closed for 00";
        EXPECT_EQ(texto(f, "cmbModalidadeICMS"), "Valor da Operação");
        // With the base of 100 already loaded, leaving the rate at 12 recomputes the value to 12.
        // The test never types that value, yet expects 12.000 in the table.
        poe(f, "txtAliqICMS", "12");
        sai(f, "txtAliqICMS");
        confirma(f, "Dados salvos com sucesso");
        EXPECT_FALSE(f.isVisible()) << "the dialog closes after the save";
    }});
    EXPECT_EQ(fim.resultado, FrmConfereTributacao::Confirmado);
    ASSERT_TRUE(fim.linha);
    EXPECT_EQ(s(fim.linha->COD_EMP), "3");
    EXPECT_EQ(s(fim.linha->PROD_ALIQUOTA_ICMS.paraSql(3)), "12.000");
    EXPECT_EQ(s(fim.linha->PROD_VALOR_ICMS.paraSql(3)), "12.000");
    EXPECT_EQ(s(fim.linha->PROD_REGIME), "Tributação Normal");
    // The general row holds 2,5 here. CST 00 closes the field, so the new row gets zero and not a
    // copy of the general figure.
    EXPECT_EQ(s(fim.linha->PROD_ALIQUOTA_APLICAVEL.paraSql(3)), "0.000") << "a closed field is written as zero";
    // An empty firm asks for the general row itself, so the check cannot be met by the row just
    // saved for firm 3.
    const auto intacta = products::TributacaoEmpresaDoProduto(cx(), "P1", "");
    ASSERT_TRUE(intacta);
    EXPECT_EQ(s(intacta->PROD_ALIQUOTA_ICMS.paraSql(3)), "18.000") << "the general row untouched";
    EXPECT_EQ(linhas("P1"), 2);
}

TEST_F(Conferencia, SemFirmaTomaAPrimeiraLinhaDoProdutoEGravaALinhaGeral)
{
    // Only firm 3 has a row. The dialog borrows its values for display, but the save must go to a
    // general row and leave this one alone.
    grava(linhaEmpresa("P1", "3", CST40));
    const auto fim = nota("P1", "").adiciona({[&](FrmConfereTributacao& f) {
        ativa(f);
        EXPECT_EQ(texto(f, "cmbcst"), s(CST40));
        EXPECT_EQ(texto(f, "cmbregime"), "");
        // Without a firm the operator picks the regime; the CST in range stays.
        QComboBox* regime = cb(f, "cmbregime");
        // Selecting and then emitting activated imitates a user's choice, as in escolheCst. The
        // selection alone would not run the dialog's handling of that choice.
        regime->setCurrentIndex(regime->findText("Tributação Normal"));
        emit regime->activated(regime->currentIndex());
        EXPECT_EQ(texto(f, "cmbcst"), s(CST40));
        EXPECT_TRUE(aberto(f, "CMBMOTIVO"));
        // The loaded row carries an ICMS value of 18. Under CST 40 a value without a motive is
        // refused, so it is set to zero before confirming.
        poe(f, "txtValorICMS", "0,00");   // no relieved ICMS, no motive
        confirma(f, "Dados salvos com sucesso");
    }});
    EXPECT_EQ(fim.resultado, FrmConfereTributacao::Confirmado);
    ASSERT_TRUE(fim.linha);
    // True for a row without a firm, which shows that the save did not take over firm 3 from the
    // row it had displayed.
    EXPECT_TRUE(fim.linha->geral());
    EXPECT_EQ(s(fim.linha->PROD_CST), s(CST40));
    EXPECT_EQ(linhasDaFirma("P1", "3"), 1) << "the firm's row stays";
    EXPECT_EQ(linhas("P1"), 2);
}

TEST_F(Conferencia, SemLinhaAvisaEOChamadorMostraDeNovoAteAbandonar)
{
    // A CFOP alone among the note variables does not make the item a reopened one: the dialog
    // still searches the table and reports that nothing was found.
    NotaFiscFalsa n = nota("P1", "3");
    n.nfe.NFE_CFOP_DENTRO = "5102";
    // Scripted once although the dialog opens twice, because the second opening is abandoned and
    // the caller then stays silent.
    roteiro.expect(Icon::Critical, ATENCAO, "Produto não tem dados de tributação cadastrados, verifique.", Button::Ok);
    const auto fim = n.adiciona({
        [&](FrmConfereTributacao& f) {
            ScriptedInteraction r;
            r.expect(Icon::Critical, ATENCAO, "Tributação não encontrada, faça seu cadastro", Button::Ok);
            ativa(f);
            r.verifyDone();
            EXPECT_EQ(texto(f, "lblProduto"), "P1 - PARAFUSO");
            // Taken from the note variable and given its point, although the table had nothing to
            // load.
            EXPECT_EQ(texto(f, "CMBCFOP"), "5.102");
            EXPECT_EQ(texto(f, "cmbregime"), "Tributação Normal");
            EXPECT_EQ(texto(f, "cmbcst"), "");
            // No CST has been chosen yet, and the CST is what opens the amount fields.
            EXPECT_FALSE(aberto(f, "txtAliqICMS"));
        },   // closed by the operator: nothing saved
        [&](FrmConfereTributacao& f) {
            ScriptedInteraction r;
            r.expect(Icon::Critical, ATENCAO, "Tributação não encontrada, faça seu cadastro", Button::Ok);
            ativa(f);
            // Esc asks; No keeps the dialog, Yes abandons the item.
            r.expect(Icon::Question, ATENCAO, "Deseja realmente cancelar a conferencia dos dados de tributação ?",
                     Button::No, Button::No);
            QTest::keyClick(&f, Qt::Key_Escape);
            EXPECT_TRUE(f.isVisible());
            r.expect(Icon::Question, ATENCAO, "Deseja realmente cancelar a conferencia dos dados de tributação ?",
                     Button::Yes, Button::No);
            // The button must ask the same question as Esc. This time the answer is Yes, which
            // closes the dialog as Abandonado.
            QTest::mouseClick(w<QPushButton>(f, "CMDCANCELAR"), Qt::LeftButton);
            EXPECT_FALSE(f.isVisible());
        },
        [&](FrmConfereTributacao&) { ADD_FAILURE() << "an abandoned item is not shown again"; },
    });
    EXPECT_EQ(fim.aberturas, 2);
    EXPECT_TRUE(fim.abandonado);
    EXPECT_FALSE(fim.linha);
    EXPECT_EQ(linhas("P1"), 0);
}

TEST_F(Conferencia, ProdutoExcluidoPerguntaSeReativa)
{
    // The stored row keeps the caller quiet in both rounds. After the refusal it still finds the
    // firm's data, so no warning needs to be scripted.
    grava(linhaEmpresa("P1", "3", CST00));
    cx().executa("UPDATE PRODUTOS SET PROD_STATUS = 'E' WHERE PROD_CODIGO = 'P1'");
    const char* pergunta = "Esse produto foi excluido, Deseja reativalo ?";
    auto fim = nota("P1", "3").adiciona({[&](FrmConfereTributacao& f) {
        ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, pergunta, Button::No, Button::No);
        ativa(f);
        r.verifyDone();
        EXPECT_FALSE(f.isVisible()) << "No closes the dialog";
        EXPECT_EQ(texto(f, "cmbcst"), "") << "nothing loaded";
    }});
    // Refusing the reactivation is a plain close and not an abandonment, so the caller goes on to
    // its lookup.
    EXPECT_EQ(fim.resultado, FrmConfereTributacao::Fechado);
    EXPECT_EQ(s(cx().consulta("SELECT PROD_STATUS FROM PRODUTOS").texto(0)), "E");

    // The refusal left the status at E, so the same product raises the same question again, now
    // answered with Yes.
    fim = nota("P1", "3").adiciona({[&](FrmConfereTributacao& f) {
        ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, pergunta, Button::Yes, Button::No);
        ativa(f);
        r.verifyDone();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(texto(f, "cmbcst"), s(CST00));
        // A later showing changes nothing.
        poe(f, "txtAliqICMS", "7,00");
        // Imitates a second showing. If the dialog loaded again, the 7,00 would be replaced by the
        // stored 18,00.
        QShowEvent mostra;
        QApplication::sendEvent(&f, &mostra);
        // Gives any loading that was put off until after the show event its chance to run before
        // the field is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(texto(f, "txtAliqICMS"), "7,00");
    }});
    EXPECT_EQ(s(cx().consulta("SELECT PROD_STATUS FROM PRODUTOS").texto(0)), "C");
}

TEST_F(Conferencia, ProdutoVazioAvisaEFecha)
{
    // The empty product raises two messages: one by the dialog, scripted inside the step, and this
    // one by the caller, which finds no row for an empty code.
    roteiro.expect(Icon::Critical, ATENCAO, "Produto não tem dados de tributação cadastrados, verifique.", Button::Ok);
    const auto fim = nota("  ", "3").adiciona({[&](FrmConfereTributacao& f) {
        ScriptedInteraction r;
        r.expect(Icon::Critical, ATENCAO, "Produto não selecionado, impossivel exibir informações de tributação.",
                 Button::Ok);
        ativa(f);
        r.verifyDone();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(texto(f, "lblProduto"), "");
        // The base hint is shown even though the product was refused and its label stayed empty.
        EXPECT_EQ(texto(f, "LBLBASECALCULODICA"), "1.000,00");
    }});
    EXPECT_EQ(fim.resultado, FrmConfereTributacao::Fechado);
}

// ---- Values -----------------------------------------------------------------

// A new item of firm 3 whose general row carries the CST given, loaded and on screen.
struct Aberto {
    // Owns the dialog, and f below is only a typed view of it. Both end with the Aberto object, so
    // nothing may keep the reference taken from f beyond that.
    std::unique_ptr<QDialog> d;
    FrmConfereTributacao* f = nullptr;
    // Opens the dialog without the modal caller, for tests that look only at the fields. It writes
    // the general row first, so tests that build a second one clear the table in between.
    Aberto(const QString& cst, const QString& empresa = "3", const QString& dica = "1.500,00")
    {
        TributacaoEmpresa t = linhaEmpresa("P1", "", cst);
        // Emptied so that each amount on screen comes from the test's own typing and not from the
        // sample row's 18 on 100.
        t.PROD_ALIQUOTA_ICMS = 0;
        t.PROD_BC_ICMS = 0;
        t.PROD_VALOR_ICMS = 0;
        t.PROD_MODALIDADE_ICMS.clear();
        grava(t);
        d.reset(core::criaFormulario("FRMCONFERETRIBUTACAO", "CONFERENCIA DOS DADOS DE TRIBUTAÇÃO"));
        f = dynamic_cast<FrmConfereTributacao*>(d.get());
        EXPECT_NE(f, nullptr);
        f->PRODUTO_EXIBE_TRIBUTACAO = "P1";
        f->EMPRESA_EXIBE_TRIBUTACAO = empresa;
        f->BASE_CALCULO_DICA = dica;
        // No messages are scripted for the load: the product is active and has a row, so none
        // should appear.
        ativa(*f);
    }
};

TEST_F(Conferencia, ValoresDoIcmsEDoSt)
{
    {
        Aberto a(CST10);
        FrmConfereTributacao& f = *a.f;
        // A base of 1000 at 18 per cent gives the ICMS value 180,00, which the ST calculation
        // below then subtracts.
        poe(f, "txtBCICMS", "1000,00");
        sai(f, "txtBCICMS");
        poe(f, "txtAliqICMS", "18");
        sai(f, "txtAliqICMS");
        EXPECT_EQ(texto(f, "txtAliqICMS"), "18,00");
        EXPECT_EQ(texto(f, "txtValorICMS"), "180,00");
        // 1500 at 18 per cent is 270, less the 180 of the operation's own ICMS, which gives 90,00.
        poe(f, "txtBCICMSST", "1500");
        sai(f, "txtBCICMSST");
        poe(f, "txtAliqICMSST", "18");
        sai(f, "txtAliqICMSST");
        EXPECT_EQ(texto(f, "txtValorICMSST"), "90,00") << "less the ICMS of its own";
        // A typed ICMS value does not survive while the motive is closed.
        poe(f, "txtValorICMS", "5");
        // Leaving the field computes it anew from base and rate, so the typed 5 gives way to
        // 180,00.
        sai(f, "txtValorICMS");
        EXPECT_EQ(texto(f, "txtValorICMS"), "180,00");
        // 100000 at 18 per cent is 18000. The computed text has a thousands point, and leaving the
        // field writes it again without one.
        poe(f, "txtBCICMS", "100000");
        sai(f, "txtBCICMS");
        EXPECT_EQ(texto(f, "txtValorICMS"), "18.000,00") << "the computed value carries thousands points";
        sai(f, "txtValorICMS");
        EXPECT_EQ(texto(f, "txtValorICMS"), "18000,00");
        // The ST part is still 270 and now has 18000 subtracted from it, so the result is held at
        // zero.
        sai(f, "txtValorICMSST");
        EXPECT_EQ(texto(f, "txtValorICMSST"), "0,00") << "negative gives zero";
        // The point is read as a thousands mark: 200000 at 18 per cent is 36000, less 18000, which
        // gives 18.000,00.
        poe(f, "txtBCICMSST", "200.000");
        sai(f, "txtBCICMSST");
        EXPECT_EQ(texto(f, "txtValorICMSST"), "18.000,00");
        poe(f, "txtMargemValAdicICMSST", "x");
        sai(f, "txtMargemValAdicICMSST");
        EXPECT_EQ(texto(f, "txtMargemValAdicICMSST"), "0,00");
    }
    // The first dialog is already gone with its block. Removing its row lets the next Aberto start
    // with the general row for CST 30 alone.
    cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO");
    {
        Aberto a(CST30);
        FrmConfereTributacao& f = *a.f;
        // With this field closed its 180 must not be subtracted. The ST value is therefore the
        // full 270,00 and not the 90,00 seen for CST 10.
        poe(f, "txtValorICMS", "180,00");   // closed for 30
        poe(f, "txtBCICMSST", "1500,00");
        poe(f, "txtAliqICMSST", "18");
        sai(f, "txtAliqICMSST");
        EXPECT_EQ(texto(f, "txtValorICMSST"), "270,00");
        // F4 takes the hint as the ST base.
        QTest::keyClick(&f, Qt::Key_F4);
        // The hint "1.500,00" loses its thousands point when it becomes the base, and the ST value
        // is computed again from it.
        EXPECT_EQ(texto(f, "txtBCICMSST"), "1500,00");
        EXPECT_EQ(texto(f, "txtValorICMSST"), "270,00");
    }
}

TEST_F(Conferencia, IsentaPedeMotivoComValorEF3PreencheABaseFechada)
{
    Aberto a(CST40, "3", "2.000,00");
    FrmConfereTributacao& f = *a.f;
    EXPECT_FALSE(aberto(f, "txtBCICMS"));
    poe(f, "txtValorICMS", "50");
    // F3 applies the hint to the ordinary base as F4 does to the ST base. It also recomputes the
    // value, and since CST 40 has no rate the typed 50 is replaced by zero.
    QTest::keyClick(w(f, "txtValorICMS"), Qt::Key_F3);
    EXPECT_EQ(texto(f, "txtBCICMS"), "2000,00") << "the closed base field is filled";
    EXPECT_EQ(texto(f, "txtValorICMS"), "0,00") << "recomputed without a rate";

    ScriptedInteraction r;
    // Once a motive is set, the value 0,00 left by F3 becomes an error, which is reported on
    // leaving the value field.
    poe(f, "CMBMOTIVO", "1 - Táxi");
    r.expect(Icon::Critical, ATENCAO, "Valor do ICMS invalido, verifique", Button::Ok);
    sai(f, "txtValorICMS");
    r.verifyDone();
    // Unlike under CST 10, the typed value is kept and only formatted, because the open motive
    // field lets the operator state the relieved ICMS directly.
    poe(f, "txtValorICMS", "35,5");
    sai(f, "txtValorICMS");
    EXPECT_EQ(texto(f, "txtValorICMS"), "35,50") << "typed while the motive is open";
    poe(f, "CMBMOTIVO", "8 - Outros");
    r.expect(Icon::Critical, ATENCAO, "Motivo invalido, verifique", Button::Ok);
    sai(f, "CMBMOTIVO");
    r.verifyDone();
    poe(f, "CMBMOTIVO", "9 - Outros");
    sai(f, "CMBMOTIVO");
    confirma(f, "Dados salvos com sucesso");
    const auto t = products::TributacaoEmpresaDoProduto(cx(), "P1", "3");
    ASSERT_TRUE(t);
    EXPECT_EQ(s(t->PROD_VALOR_ICMS.paraSql(3)), "35.500");
    // F3 had put 2000,00 into this field. What decides at the save is that the field is closed,
    // not what it shows.
    EXPECT_EQ(s(t->PROD_BC_ICMS.paraSql(3)), "0.000") << "closed: written as zero";
    EXPECT_EQ(s(t->PROD_MOTIVO), "9 - Outros");
    EXPECT_EQ(s(t->PROD_MODALIDADE_ICMS), "") << "a closed box writes nothing";
}

TEST_F(Conferencia, CfopAoSair)
{
    Aberto a(CST00);
    FrmConfereTributacao& f = *a.f;
    // A null mensagem means that leaving the box must stay silent. The last member is the text
    // left in the box afterwards.
    struct Caso {
        const char* caixa;
        const char* digitado;
        const char* mensagem;
        const char* fica;
    };
    // The inside box takes codes beginning with 1 or 5, and the outside box those beginning with 2
    // or 6. A valid code gets its point, so 5405 becomes 5.405. A code of the other box, such as
    // 6403 inside, or an incomplete one such as 540 is reported and the box is emptied.
    const Caso casos[] = {
        {"CMBCFOP", "5405", nullptr, "5.405"},
        {"CMBCFOP", "1.102", nullptr, "1.102"},
        {"CMBCFOP", "6403", "CFOP invalida, verifique", ""},
        {"CMBCFOP", "540", "CFOP invalida, verifique", ""},
        {"CMBCFOP", "", "CFOP não selecionado, verifique", ""},
        {"cmbcfopfora", "6403", nullptr, "6.403"},
        {"cmbcfopfora", "2102", nullptr, "2.102"},
        {"cmbcfopfora", "5405", "CFOP invalida, verifique", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.caixa) + " " + c.digitado);
        ScriptedInteraction r;
        if (c.mensagem)
            r.expect(Icon::Critical, ATENCAO, c.mensagem, Button::Ok);
        // Clears what the load or the case before left, since typed keys are added to the text
        // already there.
        cb(f, c.caixa)->setEditText(QString());
        QTest::keyClicks(cb(f, c.caixa), c.digitado);
        sai(f, c.caixa);
        r.verifyDone();
        EXPECT_EQ(texto(f, c.caixa), c.fica);
    }
}

TEST_F(Conferencia, F1LogoAposDigitarGuardaOCfopComoDigitado)
{
    // Firm 1 is needed because 900 belongs to the Simples Nacional list and would be refused for
    // firm 3.
    Aberto a(CST900, "1");
    FrmConfereTributacao& f = *a.f;
    EXPECT_TRUE(aberto(f, "txtAliqICMS"));
    EXPECT_TRUE(aberto(f, "txtAliqICMSST"));
    cb(f, "CMBCFOP")->setEditText(QString());
    QTest::keyClicks(cb(f, "CMBCFOP"), "5405");
    cb(f, "cmbcfopfora")->setEditText(QString());
    QTest::keyClicks(cb(f, "cmbcfopfora"), "6403");
    // CST 900 demands none of the fields it opens.
    ScriptedInteraction r;
    r.expect(Icon::Question, ATENCAO, "Deseja realmente confirmar os dados de tributação ?", Button::Yes,
             Button::Yes);
    r.expect(Icon::Information, ATENCAO, "Dados salvos com sucesso", Button::Ok);
    // The key goes to the box just typed in, and no leaving event is sent. The CFOP therefore
    // reaches the save before anything has given it its point, which is why confirma is not used
    // here.
    QTest::keyClick(cb(f, "cmbcfopfora"), Qt::Key_F1);
    r.verifyDone();
    const auto t = products::TributacaoEmpresaDoProduto(cx(), "P1", "1");
    ASSERT_TRUE(t);
    // Stored without the point, so whoever reads this column must accept both 5405 and 5.405.
    EXPECT_EQ(s(t->PROD_CFOP), "5405");
    EXPECT_EQ(s(t->PROD_CFOPFORA), "6403");
    EXPECT_EQ(s(t->PROD_CST), s(CST900));
}

TEST_F(Conferencia, ConfirmacaoRecusadaNaoGravaNada)
{
    Aberto a(CST00);
    FrmConfereTributacao& f = *a.f;
    ScriptedInteraction r;
    // Only the question is scripted. The empty modality and rate would fail the checks, so the
    // silence after No shows that they were not run.
    r.expect(Icon::Question, ATENCAO, "Deseja realmente confirmar os dados de tributação ?", Button::No,
             Button::Yes);
    QTest::mouseClick(w<QPushButton>(f, "cmdConfirmar"), Qt::LeftButton);
    r.verifyDone();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(linhasDaFirma("P1", "3"), 0);
}

TEST_F(Conferencia, TextoQueATabelaNaoGuardaERecusadoSemGravarNada)
{
    Aberto a(CST40);
    FrmConfereTributacao& f = *a.f;
    // The snowman stands for a character the table's text column cannot hold. The code in front
    // remains a proper 40, so that character is the only thing to refuse.
    poe(f, "cmbcst", QString::fromUtf16(u"40 - Isenta \u2603"));
    sai(f, "cmbcst");
    // Removes the need for a motive under CST 40, so that the refusal about the character is the
    // message that appears.
    poe(f, "txtValorICMS", "0,00");
    confirma(f, "O campo CST contém o caractere \"\u2603\", que não pode ser gravado, verifique.", Icon::Critical);
    EXPECT_TRUE(f.isVisible()) << "the dialog stays for a correction";
    EXPECT_EQ(linhasDaFirma("P1", "3"), 0);
}

TEST_F(Conferencia, FiltrosDeDigitacao)
{
    Aberto a(CST00);
    FrmConfereTributacao& f = *a.f;
    struct Caso {
        const char* caixa;
        const char* digitado;
        const char* fica;
    };
    // Characters are judged one at a time against the text so far. In "5a4.0.5x" the letters and
    // the second point are dropped, which leaves 54.05. CFOP boxes also drop the comma, while
    // amount boxes keep it and drop the point and the minus sign.
    const Caso casos[] = {
        {"CMBCFOP", "5a4.0.5x", "54.05"},
        {"cmbcfopfora", "6-1,02", "6102"},
        {"CMBCFOP", "12345.", "12345"},   // no point in a five-character text
        {"txtAliqICMS", "1a8,5%.", "18,5"},
        {"txtBCICMS", "-1.000", "1000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.caixa) + " " + c.digitado);
        QWidget* caixa = f.findChild<QWidget*>(c.caixa);
        poe(f, c.caixa, QString());
        // Real key presses are needed here, because text put in by poe does not pass through the
        // filter.
        QTest::keyClicks(caixa, c.digitado);
        EXPECT_EQ(texto(f, c.caixa), c.fica);
    }
    // The box still holds 1000 from the last case, so that case must stay last. Backspace has to
    // pass the filter and remove one digit.
    QTest::keyClick(w(f, "txtBCICMS"), Qt::Key_Backspace);
    EXPECT_EQ(texto(f, "txtBCICMS"), "100");
}

TEST_F(Conferencia, EnterPulaParaConfirmarConformeOCst)
{
    struct Caso {
        const char* empresa;
        const char* cst;
        const char* campo;
        const char* destino;
    };
    // Enter skips every group that the CST closes. With no CST, or with 102, nothing is left to
    // fill in and it goes straight to the confirm button. With 00 it stops there after the ICMS
    // value, while 10 leads on from that value to the ST group. With 60 only the two retained ST
    // fields lie in between.
    const Caso casos[] = {
        {"3", "", "cmbcst", "cmdConfirmar"},
        {"1", "102 - Tributada sem permissão de crédito", "cmbcst", "cmdConfirmar"},
        {"3", "00 - Tributada integralmente", "cmbcst", "cmbModalidadeICMS"},
        {"3", "00 - Tributada integralmente", "txtValorICMS", "cmdConfirmar"},
        {"3", "10 - Tributada com cobrança do ICMS por ST", "txtValorICMS", "cmbModalidadeICMSST"},
        {"3", "10 - Tributada com cobrança do ICMS por ST", "txtValorICMSST", "cmdConfirmar"},
        {"1", "101 - Tributada com permissão de crédito", "txtCreditoICMSAproveitado", "cmdConfirmar"},
        {"1", "201 - Tributada com permissão de crédito e com cobrança do ICMS po ST", "txtCreditoICMSAproveitado",
         "cmbModalidadeICMSST"},
        {"3", "60 - Cobrado anteriormente por ST", "txtBCICMSSTRetido", "txtICMSSTRetido"},
        {"3", "60 - Cobrado anteriormente por ST", "txtICMSSTRetido", "cmdConfirmar"},
        {"3", "20 - Com redução da base de cálculo", "txtReducaoBCICMS", "txtAliqICMS"},
        {"3", "20 - Com redução da base de cálculo", "CMBCFOP", "cmbcfopfora"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cst) + " / " + c.campo);
        // A new dialog for each case, so that fields opened by one CST do not carry over into the
        // next.
        Aberto a(QString::fromUtf8(c.cst), c.empresa);
        FrmConfereTributacao& f = *a.f;
        // The focus really moves in this test, unlike with sai, so the window has to be active
        // before a field is given the focus.
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.findChild<QWidget*>(c.campo)->setFocus();
        // Leaving the value boxes for a message-free move: numbers in every open box.
        for (const char* n : {"txtValorICMS", "txtCreditoICMSAproveitado", "txtBCICMSSTRetido", "txtICMSSTRetido"})
            poe(f, n, "1,00");
        // The move leaves the field for real and so runs its check, which is why the boxes were
        // filled with 1,00 just before.
        tecla(f, c.campo, Qt::Key_Return);
        EXPECT_EQ(f.focusWidget(), f.findChild<QWidget*>(c.destino));
        // Leaves the next case with only the general row that its own Aberto writes.
        cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO");
    }
}

TEST_F(Conferencia, OrdemDeTabulacaoEEstadosPeloCst)
{
    Aberto a(QStringLiteral("201 - Tributada com permissão de crédito e com cobrança do ICMS po ST"), "1");
    FrmConfereTributacao& f = *a.f;
    // The order Tab must follow, by object name. The confirm button comes before the two buttons
    // that apply the base and before cancel.
    const QStringList ordem {
        "CMBCFOP", "cmbcfopfora", "cmbregime", "cmbcst", "txtAliquotaAplicavel", "txtCreditoICMSAproveitado",
        "CMBMOTIVO", "cmbModalidadeICMS", "txtReducaoBCICMS", "txtAliqICMS", "txtBCICMS", "txtValorICMS",
        "txtBCICMSSTRetido", "txtICMSSTRetido", "cmbModalidadeICMSST", "txtReducaoBCICMSST",
        "txtMargemValAdicICMSST", "txtAliqICMSST", "txtBCICMSST", "txtValorICMSST", "cmdConfirmar",
        "CMDAPLICARBC", "CMDAPLICARBCST", "CMDCANCELAR"};
    QStringList vistos;
    QWidget* inicio = f.findChild<QWidget*>("CMBCFOP");
    // The chain also passes through widgets outside the list, such as the labels, so only listed
    // names are collected, each at its first appearance.
    for (QWidget* x = inicio; x && vistos.size() < ordem.size(); x = x->nextInFocusChain())
        if (ordem.contains(x->objectName()) && !vistos.contains(x->objectName()))
            vistos << x->objectName();
    EXPECT_EQ(vistos, ordem);

    EXPECT_EQ(s(f.windowTitle()), "CONFERENCIA DOS DADOS DE TRIBUTAÇÃO");
    // The official codes of groups 1 and 5 up to 5.949, and 2 and 6 up to 6.949.
    EXPECT_EQ(cb(f, "CMBCFOP")->count(), 284);
    EXPECT_EQ(cb(f, "CMBCFOP")->itemText(0), "1.000");
    // Indexes start at zero, so 283 is the last of the 284 entries and shows where the list ends.
    EXPECT_EQ(cb(f, "CMBCFOP")->itemText(283), "5.949");
    EXPECT_GE(cb(f, "CMBCFOP")->findText("5.102"), 0);
    EXPECT_EQ(cb(f, "cmbcfopfora")->count(), 270);
    EXPECT_EQ(cb(f, "cmbcfopfora")->itemText(0), "2.000");
    EXPECT_EQ(cb(f, "cmbcfopfora")->itemText(269), "6.949");
    EXPECT_GE(cb(f, "cmbcfopfora")->findText("6.102"), 0);
    // Reads the widget's own hidden flag, which does not depend on whether the window itself is
    // visible.
    EXPECT_FALSE(w<QLabel>(f, "Label38")->isHidden()) << "the ST note for 201";
    EXPECT_TRUE(aberto(f, "txtCreditoICMSAproveitado"));
    EXPECT_TRUE(aberto(f, "txtValorICMSST"));
    EXPECT_TRUE(aberto(f, "CMDAPLICARBCST"));
    EXPECT_FALSE(aberto(f, "txtValorICMS"));
    EXPECT_FALSE(aberto(f, "CMDAPLICARBC"));
    EXPECT_TRUE(aberto(f, "CMDCANCELAR"));
    // Chosen as by a click, so this also checks that a change of CST closes fields the earlier one
    // had opened.
    escolheCst(f, QStringLiteral("102 - Tributada sem permissão de crédito"));
    EXPECT_TRUE(w<QLabel>(f, "Label38")->isHidden());
    EXPECT_FALSE(aberto(f, "txtValorICMSST"));
    EXPECT_FALSE(aberto(f, "txtCreditoICMSAproveitado"));
}

// ---- Confirmation -----------------------------------------------------------

struct CasoConfirmacao {
    // One failing check of the confirmation. The message and the field that gets the focus
    // together identify which check stopped the save.
    const char* nome;
    const char* empresa;
    const char* cst;
    std::vector<std::pair<const char*, const char*>> campos;   // set before F1
    const char* mensagem;
    const char* foco;
};

class ConfirmacaoConferencia : public Conferencia, public testing::WithParamInterface<CasoConfirmacao> {};

TEST_P(ConfirmacaoConferencia, PrimeiraVerificacaoQueFalhaAvisaEFoca)
{
    // A TEST_P body runs once per case, each time with the tables set up anew by the fixture.
    const CasoConfirmacao& c = GetParam();
    // The row has no CST, so its amounts do not reach the screen. Case v09 can thus fail on a
    // missing rate although the row stores 18. The row also gives the caller something to find,
    // which spares a scripted warning.
    TributacaoEmpresa t = linhaEmpresa("P1", "", QString());
    grava(t);
    nota("P1", c.empresa).adiciona({[&](FrmConfereTributacao& f) {
        ativa(f);
        poe(f, "cmbcst", QString::fromUtf8(c.cst));
        // Leaving the CST box opens the fields that belong to the CST, so it has to come before
        // the other values are put in.
        sai(f, "cmbcst");
        for (const auto& [campo, valor] : c.campos)
            poe(f, campo, QString::fromUtf8(valor));
        confirma(f, c.mensagem);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.focusWidget(), f.findChild<QWidget*>(c.foco));
    }});
    // Counts only the firm's own row, because the general row written at the start is still there.
    EXPECT_EQ(linhasDaFirma("P1", c.empresa), 0) << "nothing written";
}

// The same texts as the QString constants above, kept as UTF-8 pointers because the case table
// stores const char*. They are converted with fromUtf8 when used.
const char* T00 = "00 - Tributada integralmente";
const char* T20 = "20 - Com redução da base de cálculo";
const char* T30 = "30 - Isenta ou não tributada e com cobrança do ICMS por ST";
const char* T40 = "40 - Isenta";
const char* T60 = "60 - Cobrado anteriormente por ST";
const char* T101 = "101 - Tributada com permissão de crédito";
const char* MOD = "Valor da Operação";
const char* MODST = "Margem Valor Agregado (%)";

// The checks run in a fixed order and stop at the first failure, so each case fills in what the
// earlier ones demand. For v11, modality, rate 18 and base 100 satisfy v07, v09 and v10, and only
// then does "abc" fail as the value. A check added in the middle may need its field filled in the
// later cases too.
INSTANTIATE_TEST_SUITE_P(VinteVerificacoes, ConfirmacaoConferencia, testing::Values(
    CasoConfirmacao{"v01_cfop_dentro", "3", T00, {{"CMBCFOP", "6.102"}}, "CFOP invalido, verifique", "CMBCFOP"},
    CasoConfirmacao{"v02_cfop_fora", "3", T00, {{"cmbcfopfora", "5102"}}, "CFOP invalido, verifique", "cmbcfopfora"},
    CasoConfirmacao{"v03_regime", "2", T00, {}, "Regime invalido, verifique", "cmbregime"},
    CasoConfirmacao{"v04_cst_de_outro_regime", "3", T101, {}, "CST invalido, verifique", "cmbcst"},
    CasoConfirmacao{"v05_aliquota_credito", "1", T101, {{"txtAliquotaAplicavel", ""}},
                    "Aliquota aplicável de cálculo do crédito invalida, verifique", "txtAliquotaAplicavel"},
    CasoConfirmacao{"v06_credito", "1", T101, {{"txtAliquotaAplicavel", "2,5"}, {"txtCreditoICMSAproveitado", "0"}},
                    "Crédito do ICMS invalido, verifique", "txtCreditoICMSAproveitado"},
    CasoConfirmacao{"v07_modalidade", "3", T00, {{"cmbModalidadeICMS", "Valor"}},
                    "Modalidade de determinação da BC ICMS invalida, verifique", "cmbModalidadeICMS"},
    CasoConfirmacao{"v08_reducao", "3", T20, {{"cmbModalidadeICMS", MOD}}, "Redução da BC ICMS invalida, verifique",
                    "txtReducaoBCICMS"},
    CasoConfirmacao{"v09_aliquota", "3", T00, {{"cmbModalidadeICMS", MOD}}, "Aliquota do ICMS invalida, verifique",
                    "txtAliqICMS"},
    CasoConfirmacao{"v10_base", "3", T00, {{"cmbModalidadeICMS", MOD}, {"txtAliqICMS", "18"}},
                    "BC do ICMS invalida, verifique", "txtBCICMS"},
    CasoConfirmacao{"v11_valor", "3", T00,
                    {{"cmbModalidadeICMS", MOD}, {"txtAliqICMS", "18"}, {"txtBCICMS", "100"}, {"txtValorICMS", "abc"}},
                    "Valor do ICMS invalido, verifique", "txtValorICMS"},
    CasoConfirmacao{"v12_modalidade_st", "3", T30, {}, "Modalidade de determinação da BC ICMS ST invalida, verifique",
                    "cmbModalidadeICMSST"},
    CasoConfirmacao{"v13_aliquota_st", "3", T30, {{"cmbModalidadeICMSST", MODST}},
                    "Aliquota do ICMS ST invalida, verifique", "txtAliqICMSST"},
    CasoConfirmacao{"v14_base_st", "3", T30, {{"cmbModalidadeICMSST", MODST}, {"txtAliqICMSST", "18"}},
                    "BC do ICMS ST invalida, verifique", "txtBCICMSST"},
    CasoConfirmacao{"v15_valor_st", "3", T30,
                    {{"cmbModalidadeICMSST", MODST}, {"txtAliqICMSST", "18"}, {"txtBCICMSST", "10"}},
                    "Valor do ICMS ST invalido, verifique", "txtValorICMSST"},
    CasoConfirmacao{"v16_motivo_fora_da_lista", "3", T40, {{"CMBMOTIVO", "8 - Outros"}, {"txtValorICMS", "5"}},
                    "Motivo invalido, verifique", "CMBMOTIVO"},
    CasoConfirmacao{"v17_motivo_sem_valor", "3", T40, {{"CMBMOTIVO", "7 - SUFRAMA"}, {"txtValorICMS", "0,00"}},
                    "Valor do ICMS invalido, verifique", "txtValorICMS"},
    CasoConfirmacao{"v18_valor_sem_motivo", "3", T40, {{"txtValorICMS", "5"}}, "Motivo invalido, verifique",
                    "CMBMOTIVO"},
    CasoConfirmacao{"v19_st_retido", "3", T60, {{"txtBCICMSSTRetido", "100"}, {"txtICMSSTRetido", ""}},
                    "ICMS ST retido invalido, verifique", "txtICMSSTRetido"},
    CasoConfirmacao{"v20_base_st_retido", "3", T60, {{"txtBCICMSSTRetido", "0"}, {"txtICMSSTRetido", "5"}},
                    "BC ICMS ST retido invalido, verifique", "txtBCICMSSTRetido"}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- Two workstations ---------------------------------------------------------

// Another workstation confirms the same product and firm at the same moment:
// its save holds the product-and-firm lock when this dialog's save starts, so
// this one waits, then finds that row and changes it.
TEST_F(Conferencia, DoisTerminaisConfirmandoAoMesmoTempoDeixamUmaLinha)
{
    Aberto a(CST00);
    FrmConfereTributacao& f = *a.f;
    // The fields are filled without being left, so nothing is computed. The value 12 is given by
    // hand to match 12 per cent of 100.
    poe(f, "cmbModalidadeICMS", MOD);
    poe(f, "txtAliqICMS", "12");
    poe(f, "txtBCICMS", "100");
    poe(f, "txtValorICMS", "12");

    const testsupport::ServidorDeTeste sv = testsupport::servidorDeTeste();
    // A second connection to the same test database, since the wait can only happen between two
    // separate sessions.
    core::ParametrosConexao p;
    p.driver = platform::chaves::DriverOdbcPadrao;
    p.servidor = sv.host;
    p.banco = testsupport::BancoDeTeste::instancia().nome();
    p.usuario = sv.usuario;
    p.senha = sv.senha;
    p.porta = sv.porta;
    // Tells the main thread that the other row is written but not yet committed. An empty text
    // means success, anything else is the error.
    std::promise<std::string> gravou;
    std::future<std::string> aviso = gravou.get_future();
    std::string falha;
    std::thread outro([&] {
        // A promise can be set only once. Without this flag, a failure after the signal, for
        // example in the commit, would set it again inside the handler and end the program with an
        // uncaught exception.
        bool avisou = false;
        try {
            core::Conexao c(QStringLiteral("OUTRO_TERMINAL"));
            QString erro;
            if (!c.abre(core::TextoConexao(p), &erro))
                throw core::Erro(erro);
            // Keeps the lock of the save until the commit below. Without an open transaction the
            // dialog would have nothing to wait for.
            core::Transacao tx(c);
            products::GravaTributacaoEmpresa(c, linhaEmpresa("P1", "3", CST00));
            avisou = true;
            gravou.set_value({});
            // Holds the lock long enough for the main thread to reach its own save. A much shorter
            // pause could let the commit come first, and the wait would go untested.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            tx.commit();
            c.fecha();
        } catch (const std::exception& e) {
            falha = e.what();
            if (!avisou)
                gravou.set_value(falha);
        }
    });
    // Blocks until the other save holds the lock, so the order of the two saves does not depend on
    // how the threads happen to be scheduled.
    ASSERT_EQ(aviso.get(), "");
    // The message says altered and not saved: the dialog opened when firm 3 had no row, yet after
    // the wait it finds the new one and changes it.
    confirma(f, "Dados alterados com sucesso");
    // falha is written by the other thread without a lock, so it may be read only after the join.
    outro.join();
    EXPECT_EQ(falha, "");
    EXPECT_EQ(linhasDaFirma("P1", "3"), 1);
    // The other workstation stored 18, so 12.000 shows that the dialog's save came second and
    // replaced its values.
    EXPECT_EQ(s(products::TributacaoEmpresaDoProduto(cx(), "P1", "3")->PROD_ALIQUOTA_ICMS.paraSql(3)), "12.000")
        << "the later confirmation's values";
}

} // namespace
