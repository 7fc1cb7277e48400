// The receivables report window: opening, its controls, the selection, the
// printed report and the print positions of pre-printed documents.
#include "finance/receivables/estadoreceber.h"
#include "finance/receivables/frmcontasreceber.h"
#include "finance/receivables/frmrel_contasrec.h"
#include "finance/receivables/relreceber.h"
#include "finance/receivables/tabulacao.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/insertupdate.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/outroterminal.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using finance::receivables::FiltroRelReceber;
using finance::receivables::FrmRel_ContasRec;
using platform::Button;
using platform::Icon;

namespace {

// Opens the receivables report window from the menu, works its controls as an operator would, and
// checks the grid, the messages and the preview text. Rows go in through the general connection;
// the fixture empties the tables, fixes the clock and grants the operator's rights before the
// window opens. The selection tests skip the window and hand a filter straight to the query,
// comparing ids in order. The last tests cover the stored print positions. Expected messages and
// modal windows must be scripted before the click or key that raises them, since that call returns
// only once they are answered.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Every "today" in these tests is 20/03/2025: the dates on opening, the replacement for a bad
// start date and the printed emission date.
const QDateTime AGORA_REL(QDate(2025, 3, 20), QTime(9, 0, 0));
const QString FORM_REL = QStringLiteral("FrmRel_ContasRec");

// The operator may use both windows and every protected control of them.
void concedeJanelas()
{
    // Read from the session, so the operator must already be set there; the fixture does that just
    // before calling this.
    const QString operador = core::sessao().NRO_OPERADOR;
    cx().executa("DELETE FROM IT_AUTORIZADOS WHERE MOD_OPER = ?", {operador});
    cx().executa("DELETE FROM FRM_AUTORIZADOS WHERE MOD_OPER = ?", {operador});
    // MOD_ID ties a window to its controls: 2 is the report window and 1 the receivables window,
    // and the inserts below repeat these numbers in ID_MOD.
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES "
                 "('RELATORIO DE CONTAS A RECEBER', ?, 2, 'FRMREL_CONTASREC', 'S'), "
                 "('CONTAS A RECEBER', ?, 1, 'FRMCONTASRECEBER', 'S')",
                 {operador, operador});
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                 "VALUES (?, 2, 'BTNIMPRIMIR', 'S', 'Imprimir', 'CAPTION')",
                 {operador});
    // These controls all belong to window 1. CMDRELRECEBER is the button through which one test
    // opens the report.
    for (const char* c : {"BTNPESQUISAR", "CMDIMPORT", "CMDRELRECEBER", "BTNSALVAPARC", "BTNNOVO", "BTNSALVAR",
                          "BTNEXCLUIR", "BTNPAGAMENTO", "BTNEXTOR", "COMMAND1", "CMDCADCLI"})
        cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                     "VALUES (?, 1, ?, 'S', '', 'CAPTION')",
                     {operador, QString::fromLatin1(c)});
}

// Status "A" is the default because the open-only selection and the customer list leave out
// customers with other statuses; tests pass "I" or "C" to show that.
void clienteRel(int codigo, const QString& nome, const QString& status = "A")
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLISTATUS) VALUES (?, ?, ?)", {codigo, nome, status});
}

// One installment as the report reads it.
struct Parcela {
    // The only field without a default, so each test must choose it. The others describe an open
    // first installment of three for customer 7. Designated initializers must follow the
    // declaration order, so moving a field here breaks the calls that name it.
    int id;
    int cliente = 7;
    const char* venc = "2025-03-10";
    const char* status = "N";
    // A null pointer means no payment date is written at all, which differs from storing an empty
    // text.
    const char* pag = nullptr;
    double varpac = 100;
    double valor = 300;
    double acresc = 0;
    double desconto = 0;
    int parcela = 1;
    int nparcela = 3;
    const char* documento = "";
    const char* obs = "";
    const char* emi = "1";
    const char* fiscal = "N";
    const char* ccusto = "";
    const char* forma = "";
    const char* entrada = "2025-03-01";
    const char* nf = "";
    const char* doct = "Boleto";
    const char* desc = "MENSALIDADE";
};

void guardaParcela(const Parcela& p)
{
    // Store, month and launch date are constants here; a test that needs to vary one of them must
    // first add a field to Parcela.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_EMI, COR_CLI, COR_MES, COR_VENC, COR_STATUS, "
                 "COR_VARPAC, COR_VALOR, COR_ACRESC, COR_DESCONTO, COR_PARCELA, COR_NPARCELA, COR_DATLANC, "
                 "COR_DTENTRADA, COR_NF, COR_DESC, COR_DOCT, COR_DOCUMENTO, COR_OBS, COR_CCUSTO, COR_FISCAL, "
                 "COR_FORMA_PAG) "
                 "VALUES (?, '1', ?, ?, '03/25', ?, ?, ?, ?, ?, ?, ?, ?, '2025-03-01', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {p.id, p.emi, p.cliente, p.venc, p.status, p.varpac, p.valor, p.acresc, p.desconto, p.parcela,
                  p.nparcela, p.entrada, p.nf, p.desc, p.doct, p.documento, QString::fromUtf8(p.obs), p.ccusto,
                  p.fiscal, p.forma});
    // The payment date goes in by a second statement, so an open installment keeps whatever the
    // table gives a column that was not inserted.
    if (p.pag)
        cx().executa("UPDATE CONTAS_RECEBER SET COR_PAG = ? WHERE COR_ID = ?", {QString(p.pag), p.id});
}

QString linhasReceber()
{
    // Flattens every column of every row, in id order, into one string. Comparing it before and
    // after shows that a window changed nothing; an empty table gives "".
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT * FROM CONTAS_RECEBER ORDER BY COR_ID"); !r.eof(); r.proximo())
        for (int c = 0; c < r.colunas(); ++c)
            l << r.texto(c);
    return l.join('|');
}

// Keeps the padding and the order of the entries, since the tests check both.
QStringList itensDe(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

void esperaMensagensRel(const testsupport::ScriptedInteraction& roteiro, const QList<platform::Message>& esperadas)
{
    const QList<platform::Message> vistas = roteiro.messages();
    ASSERT_EQ(vistas.size(), esperadas.size());
    for (qsizetype i = 0; i < vistas.size(); ++i) {
        SCOPED_TRACE(esperadas[i].text.toStdString());
        EXPECT_EQ(vistas[i].title, esperadas[i].title);
        EXPECT_EQ(vistas[i].text, esperadas[i].text);
        EXPECT_EQ(int(vistas[i].icon), int(esperadas[i].icon));
        EXPECT_EQ(vistas[i].buttons, esperadas[i].buttons);
        EXPECT_EQ(int(vistas[i].defaultButton), int(esperadas[i].defaultButton));
    }
}

// Base of all the tests here, including the two parameterized ones. Each test or case gets a fresh
// object, so tables and settings start again from the same state.
struct RelatorioReceber : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Set only while naTela runs its actions; form(), w() and the helpers built on them may be
    // used only inside that callback.
    FrmRel_ContasRec* m_form = nullptr;
    // Holds the setting found on entry, so that the destructor can put it back.
    QString m_excel;

    RelatorioReceber()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // A table name cannot be a bound value, so it is joined to the text; the names come only
        // from this fixed list.
        for (const char* t : {"CONTAS_RECEBER", "EMPRESAS", "FORMAS_PGT", "CLIENTES", "CAD_DESC", "CONFIGURA",
                              "CENTRO_CUSTO", "TABULACAO", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        finance::receivables::reiniciaEstadoReceber();
        // Must come before concedeJanelas, which grants rights to whichever operator the session
        // holds.
        core::sessao().NRO_OPERADOR = "7";
        platform::fixaAgora(AGORA_REL);
        m_excel = core::ini().INI_GERA_EXCEL;
        // With "S" here, closing the preview raises an export question. Clearing it keeps that
        // question out of the tests that script only the preview.
        core::ini().INI_GERA_EXCEL.clear();
        concedeJanelas();
    }
    // The setting, the simulated host error and the fixed clock are program-wide and would
    // otherwise carry over to the next test. Zero switches the simulated error off.
    ~RelatorioReceber() override
    {
        core::ini().INI_GERA_EXCEL = m_excel;
        platform::simulaErroHost(0);
        platform::fixaAgora(std::nullopt);
    }

    // The pointer is cleared as soon as the actions end, because the window belongs to the menu
    // helper. An ASSERT inside the actions leaves only the lambda, so the clearing still happens.
    bool naTela(const std::function<void()>& acoes)
    {
        return testsupport::abrePeloMenu<FrmRel_ContasRec>("Cont_recb", FORM_REL, [&](FrmRel_ContasRec& f) {
            m_form = &f;
            acoes();
            m_form = nullptr;
        });
    }
    FrmRel_ContasRec& form() { return *m_form; }
    // Finds by object name and type together: a control that exists under that name but has
    // another class is also reported as missing.
    template <class W = QWidget>
    W* w(const char* nome)
    {
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    core::Grade* grade() { return w<core::Grade>("GRDPlanCon"); }
    // A click where the operator clicks: on a box's or option's mark, elsewhere the middle.
    void clica(const char* nome)
    {
        QWidget* alvo = w(nome);
        // A push button is also a QAbstractButton, hence the second test. Boxes and options may
        // ignore a click on the empty space beside their text, so the click goes 6 pixels from the
        // left edge, on the mark.
        if (qobject_cast<QAbstractButton*>(alvo) && !qobject_cast<QPushButton*>(alvo))
            QTest::mouseClick(alvo, Qt::LeftButton, {}, QPoint(6, alvo->height() / 2));
        else
            QTest::mouseClick(alvo, Qt::LeftButton);
    }
    // Writes the text without moving the focus, so the checks made on leaving a box are not set
    // off here.
    void datas(const QString& de, const QString& ate)
    {
        w<core::MascaraEdit>("MskIniplan")->setText(de);
        w<core::MascaraEdit>("MskFimPlan")->setText(ate);
    }
    // "Imprimir" answered with the preview read back; "" when none came.
    QString imprime(testsupport::ScriptedInteraction& roteiro, const std::function<void()>& depois = {})
    {
        QString texto;
        // Scripted before the click because the preview runs modally inside it. The text is read
        // while the dialog is still open, then Accepted closes it.
        roteiro.expectModal("ActiveRelConRec", [&](QDialog* d) {
            texto = testsupport::textoDaPrevia(d, amb.raiz() + "/previa.pdf");
            return int(QDialog::Accepted);
        });
        // Despite being called before the click, this adds what is expected after the preview,
        // such as the export question; the script keeps the order in which things are added.
        if (depois)
            depois();
        clica("BtnImprimir");
        roteiro.verifyDone();
        return texto;
    }
    // Row 0 holds the captions, so data starts at row 1.
    QStringList linhaDaGrade(int linha)
    {
        QStringList l;
        for (int c = 0; c < grade()->Cols(); ++c)
            l << grade()->TextMatrix(linha, c);
        return l;
    }
};

// ---- Opening ----------------------------------------------------------------

TEST_F(RelatorioReceber, AbreDoMenuComListasDatasETerminal)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'ALFA'), (12, 'BETA')");
    // The account of store 1 must stay out of the list, since the current store is set to 2 below.
    cx().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON, FPG_LOJA) VALUES "
                 "(3, 'CAIXA', 'DINHEIRO', '', '', '2'), (12, 'BANCO X', 'BANCO', '0001', '5678', '2'), "
                 "(9, 'OUTRA LOJA', 'BANCO', '1', '2', '1')");
    cx().executa("INSERT INTO CENTRO_CUSTO (CCUSTO_COD, CCUSTO_DSC) VALUES ('4', 'OBRAS'), ('2', 'ADMINISTRACAO')");
    // Only customers with installments and an active status are listed: 8 has no installment and 9
    // has status C, so both are left out.
    clienteRel(7, "PADARIA ESTRELA");
    clienteRel(123, "ACOUGUE BOI");
    clienteRel(8, "SEM CONTAS");
    clienteRel(9, "CANCELADO", "C");
    guardaParcela({.id = 1, .cliente = 7});
    guardaParcela({.id = 2, .cliente = 123});
    guardaParcela({.id = 3, .cliente = 9});
    // Has to be set before the window opens, because the account list is filled during loading.
    core::LOJA_ATUAL() = "2";
    QString host;
    // The real host name differs from machine to machine, so it is read here and compared with the
    // label.
    ASSERT_EQ(platform::nomeHostSockets(host), 0);
    EXPECT_TRUE(naTela([&] {
        EXPECT_EQ(form().windowTitle(), "Relatorio de Contas a Receber");
        EXPECT_EQ(w<QLabel>("lblTerminal")->text(), host.trimmed());
        EXPECT_TRUE(w("chkbrundela")->isHidden());
        EXPECT_EQ(w<core::MascaraEdit>("MskIniplan")->text(), "20/03/2025");
        EXPECT_EQ(w<core::MascaraEdit>("MskFimPlan")->text(), "20/03/2025");
        // Codes are padded with underscores to five places: 7 becomes "____7" and 123 becomes
        // "__123". ACOUGUE comes before PADARIA although its code is higher, so the list does not
        // follow the code.
        EXPECT_EQ(itensDe(w<QComboBox>("CmbClientes")), QStringList({"__123 - ACOUGUE BOI", "____7 - PADARIA ESTRELA"}));
        EXPECT_EQ(w<QComboBox>("CmbClientes")->currentText(), "");
        // Here the padding is spaces to three places. Account 12 precedes account 3, so this list
        // is not in code order either.
        EXPECT_EQ(itensDe(w<QComboBox>("cmbTipo")),
                  QStringList({" 12 - BANCO X - BANCO - Agência:0001 /  Conta:5678",
                               "  3 - CAIXA - DINHEIRO - Agência: /  Conta:"}));
        EXPECT_EQ(w<QComboBox>("cmbTipo")->currentText(), "");
        // The list ends with an empty entry; tests that want every firm clear the box to the same
        // empty text.
        EXPECT_EQ(itensDe(w<QComboBox>("CMBEMPRESAS3")), QStringList({"1 - ALFA", "12 - BETA", ""}));
        EXPECT_EQ(w<QComboBox>("CMBEMPRESAS3")->currentText(), "12 - BETA");
        EXPECT_EQ(itensDe(w<QComboBox>("CMDCENTROCUSTO")), QStringList({"2 - ADMINISTRACAO", "4 - OBRAS"}));
        // The grid is set up with its captions and no row.
        EXPECT_EQ(linhaDaGrade(0), QStringList({"Status", "Cód.", "Parc.", "Cliente", "Vencimento", "Valor",
                                                "Valor Parc.", "Tipo", "Descrição"}));
        // An empty grid has two rows, the captions and one blank row. With n results it therefore
        // has n + 2, which is the count the later tests rely on.
        EXPECT_EQ(grade()->Rows(), 2);
    }));
    // The option is read while the window loads, so it takes a second opening to see the box
    // appear.
    cx().executa("INSERT INTO CONFIGURA (CONF_REL_RECEBER_ORDENA_EMISSAO) VALUES ('S')");
    EXPECT_TRUE(naTela([&] { EXPECT_FALSE(w("chkbrundela")->isHidden()); }));
}

TEST_F(RelatorioReceber, AbreDoBotaoEDoF7DaJanelaDeReceber)
{
    int abertas = 0;
    // Runs in place of the operator inside each modal window. Rejected closes it again, and the
    // counter shows that both ways in really led here.
    const auto confere = [&](QDialog* d) {
        EXPECT_NE(qobject_cast<FrmRel_ContasRec*>(d), nullptr);
        ++abertas;
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(testsupport::abrePeloMenu<finance::receivables::frmContasReceber>(
        "mnucontrec", "frmContasReceber", [&](finance::receivables::frmContasReceber& f) {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expectModal(FORM_REL, confere);
            testsupport::clica(f, "cmdRelReceber");
            roteiro.expectModal(FORM_REL, confere);
            // The key is sent to the grid, so F7 has to work while the focus is on the list and
            // not only on the window itself.
            QTest::keyClick(f.findChild<QWidget*>("GrdPagar"), Qt::Key_F7);
            roteiro.verifyDone();
        }));
    EXPECT_EQ(abertas, 2);
}

TEST_F(RelatorioReceber, ErroDoNomeDoHostParaACarga)
{
    clienteRel(7, "PADARIA ESTRELA");
    guardaParcela({.id = 1});
    // The failed host lookup ends the loading early. A customer with an installment exists, yet
    // the list stays empty and the dates keep their blank mask, so those steps come after the
    // lookup.
    platform::simulaErroHost(10093);
    testsupport::ScriptedInteraction roteiro;
    // Comes before the window in the script: the message is shown during loading, and the window
    // still opens afterwards.
    roteiro.expect(Icon::None, platform::programTitle(), "Windows Sockets error 10093", Button::Ok);
    roteiro.expectModal(FORM_REL, [&](QDialog* d) {
        auto* f = qobject_cast<FrmRel_ContasRec*>(d);
        EXPECT_NE(f, nullptr);
        // The callback returns a value, so a fatal assertion cannot be used; the condition
        // prevents the checks from running on a null pointer.
        if (f) {
            EXPECT_EQ(f->findChild<QLabel*>("lblTerminal")->text(), "");
            EXPECT_EQ(f->findChild<QComboBox*>("CmbClientes")->count(), 0);
            EXPECT_EQ(f->findChild<core::MascaraEdit*>("MskIniplan")->text(), "__/__/____");
        }
        return int(QDialog::Rejected);
    });
    // The main window is created directly, with the script already in place, because the message
    // and the modal window both come up while the menu action is being triggered.
    std::unique_ptr<QDialog> principal(core::criaFormulario(QStringLiteral("MDICadastros"), QStringLiteral("Korvanto")));
    principal->findChild<QAction*>("Cont_recb")->trigger();
    roteiro.verifyDone();
}

// ---- Controls ---------------------------------------------------------------

TEST_F(RelatorioReceber, DtPagamentoForcaRecebidasESaidaPergunta)
{
    EXPECT_TRUE(naTela([&] {
        auto* receber = w<QCheckBox>("ChkReceber");
        auto* recebidas = w<QCheckBox>("ChkRecebidas");
        // Starts from the opposite state, so the click on the payment date option has to change
        // both boxes.
        receber->setChecked(true);
        clica("OPTPAGAMENTO");
        EXPECT_TRUE(recebidas->isChecked());
        EXPECT_FALSE(receber->isChecked());
        // While the payment date is chosen, ticking "to receive" has no effect, as an open
        // installment has no payment date. Choosing the due date below frees the box again.
        clica("ChkReceber");
        EXPECT_FALSE(receber->isChecked());
        clica("OPTVENC");
        clica("ChkReceber");
        EXPECT_TRUE(receber->isChecked());
        // Leaving: No stays, Yes closes; the receivables window reloads afterwards.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção...!", "Deseja realmente sair do formulário?", Button::No, Button::No);
        // No is both the default and the answer here, so the window must still be visible
        // afterwards.
        clica("btnExit");
        roteiro.verifyDone();
        EXPECT_TRUE(form().isVisible());
        EXPECT_TRUE(finance::receivables::RECEBER_CARREGADO());
        roteiro.expect(Icon::Question, "Atenção...!", "Deseja realmente sair do formulário?", Button::Yes, Button::No);
        // Escape in the description box goes through the same question as the exit button.
        QTest::keyClick(w("txtFant"), Qt::Key_Escape);
        roteiro.verifyDone();
        EXPECT_EQ(form().result(), int(QDialog::Rejected));
        EXPECT_FALSE(form().isVisible());
    }));
}

TEST_F(RelatorioReceber, DatasDoPeriodo)
{
    EXPECT_TRUE(naTela([&] {
        auto* ini = w<core::MascaraEdit>("MskIniplan");
        auto* fim = w<core::MascaraEdit>("MskFimPlan");
        {
            // An end before the start is refused on leaving the end box.
            datas("10/03/2025", "09/03/2025");
            // The check runs when the box loses the focus, so it must first have it for Tab to set
            // the check off.
            fim->setFocus();
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, "Atenção", "Data Inválida", Button::Ok);
            QTest::keyClick(fim, Qt::Key_Tab);
            roteiro.verifyDone();
            // The refused date is wiped back to the empty mask, while the mask itself and the
            // start date are kept.
            EXPECT_EQ(fim->text(), "__/__/____");
            EXPECT_EQ(fim->Mask(), "##/##/####");
            EXPECT_EQ(ini->text(), "10/03/2025");
        }
        {
            // A start that is no date becomes today when the end is left.
            ini->setText("31/04/2025");
            fim->setText("25/03/2025");
            fim->setFocus();
            testsupport::ScriptedInteraction roteiro;
            QTest::keyClick(fim, Qt::Key_Tab);
            EXPECT_TRUE(roteiro.shown().isEmpty());
            EXPECT_EQ(ini->text(), "20/03/2025");
            EXPECT_EQ(fim->text(), "25/03/2025");
        }
        {
            // Enter in the start box: an invalid date is told and becomes today; an empty box, today.
            ini->setText("31/04/2025");
            ini->setFocus();
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, platform::programTitle(), "Data digitada inválida", Button::Ok);
            // Enter in the start box treats the same bad date differently from leaving the end
            // box: here the operator is told first. The focus then moves on to the end box.
            QTest::keyClick(ini, Qt::Key_Return);
            roteiro.verifyDone();
            EXPECT_EQ(ini->text(), "20/03/2025");
            EXPECT_EQ(QApplication::focusWidget(), fim);
            ini->setText(QString());
            ini->setFocus();
            QTest::keyClick(ini, Qt::Key_Return);
            EXPECT_EQ(ini->text(), "20/03/2025");
        }
    }));
    // The table was empty from the start and must still be: checking dates writes nothing.
    EXPECT_EQ(linhasReceber(), "");
}

TEST_F(RelatorioReceber, GradeComLinhasEmOrdemInversaECadaColuna)
{
    clienteRel(7, "PADARIA ESTRELA");
    clienteRel(8, "MERCADO SOL");
    // Total and installment amounts differ on purpose, 300 against 100, so the two value columns
    // of the grid cannot be confused.
    guardaParcela({.id = 1, .cliente = 7, .venc = "2025-03-05", .varpac = 100, .valor = 300, .parcela = 1,
                   .documento = "A1", .doct = "Boleto", .desc = "MENSALIDADE"});
    guardaParcela({.id = 2, .cliente = 8, .venc = "2025-03-07", .varpac = 1250.5, .valor = 2501, .parcela = 2,
                   .nparcela = 2, .documento = "B2", .doct = "Cheque", .desc = "SERVICO"});
    // Received, so it is missing from the first search and present in the second.
    guardaParcela({.id = 3, .cliente = 7, .venc = "2025-03-09", .status = "S", .pag = "2025-03-09", .parcela = 2,
                   .documento = "C3"});
    guardaParcela({.id = 4, .cliente = 7, .status = "D", .documento = "D4"});
    EXPECT_TRUE(naTela([&] {
        // Only the open ones: by due date, the last read on top.
        w<QCheckBox>("ChkReceber")->setChecked(true);
        // An empty firm box lifts the condition on the firm.
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        clica("optTodos");
        // Two open installments, plus captions and blank row, make 4. ASSERT stops here because
        // the rows read below must exist.
        ASSERT_EQ(grade()->Rows(), 4);
        EXPECT_EQ(linhaDaGrade(1), QStringList({"Pend.", "B2", "2/2", "8 - MERCADO SOL", "07/03/2025", "2.501,00",
                                                "1.250,50", "Cheque", "SERVICO"}));
        EXPECT_EQ(linhaDaGrade(2), QStringList({"Pend.", "A1", "1/3", "7 - PADARIA ESTRELA", "05/03/2025", "300,00",
                                                "100,00", "Boleto", "MENSALIDADE"}));
        EXPECT_EQ(linhaDaGrade(3), QStringList(9, QString()));
        // Both: by document; the received one shows "Paga"; the deleted one never.
        w<QCheckBox>("ChkReceber")->setChecked(false);
        // No status box is ticked at this point, so the search takes both statuses and ticks both
        // boxes itself, as checked at the end. By document the rows are A1, B2, C3; each goes in
        // on top, so the grid shows C3 first.
        clica("optLancamento");
        ASSERT_EQ(grade()->Rows(), 5);
        EXPECT_EQ(grade()->TextMatrix(1, 1), "C3");
        EXPECT_EQ(grade()->TextMatrix(1, 0), "Paga");
        EXPECT_EQ(grade()->TextMatrix(2, 1), "B2");
        EXPECT_EQ(grade()->TextMatrix(3, 1), "A1");
        EXPECT_TRUE(w<QCheckBox>("ChkReceber")->isChecked());
        EXPECT_TRUE(w<QCheckBox>("ChkRecebidas")->isChecked());
    }));
}

TEST_F(RelatorioReceber, SemResultadosAvisaENaoMostraRelatorio)
{
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction roteiro;
        // Only the message is scripted: a preview opening here would be a modal window nobody
        // expects.
        roteiro.expect(Icon::Information, "Aviso", "Não há resultados para essa pesquisa", Button::Ok);
        clica("BtnImprimir");
        roteiro.verifyDone();
    }));
}

// The title after the status boxes and the period line after the date option.
struct CasoTitulo {
    // Becomes the end of the test's name, so only letters, digits and underscores are allowed.
    const char* nome;
    bool receber, recebidas;
    // Object name of the date option to click, not its caption.
    const char* opcao;   // nullptr: none chosen
    const char* titulo;
    const char* periodo;  // "" when none
};

class TituloEPeriodo : public RelatorioReceber, public testing::WithParamInterface<CasoTitulo> {};

TEST_P(TituloEPeriodo, NaPrevia)
{
    const CasoTitulo& c = GetParam();
    clienteRel(7, "PADARIA ESTRELA");
    // One received and one open installment, with all their dates inside March, so each
    // combination of boxes and date option has something to print.
    guardaParcela({.id = 1, .venc = "2025-03-10", .status = "S", .pag = "2025-03-10", .entrada = "2025-03-10"});
    guardaParcela({.id = 2, .venc = "2025-03-10", .entrada = "2025-03-10"});
    EXPECT_TRUE(naTela([&] {
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        // The option is clicked before the boxes are set, because choosing the payment date
        // changes both boxes and would undo the case's values.
        if (c.opcao)
            clica(c.opcao);
        w<QCheckBox>("ChkReceber")->setChecked(c.receber);
        w<QCheckBox>("ChkRecebidas")->setChecked(c.recebidas);
        datas("01/03/2025", "31/03/2025");
        testsupport::ScriptedInteraction roteiro;
        const QString texto = imprime(roteiro);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.titulo))) << texto.toStdString();
        const QString periodo = QString::fromUtf8(c.periodo);
        // Without a date option the period line must be missing, even though both date boxes are
        // filled.
        if (periodo.isEmpty())
            EXPECT_FALSE(texto.contains("Periodo de")) << texto.toStdString();
        else
            EXPECT_TRUE(texto.simplified().contains(periodo)) << texto.toStdString();
        // In the case with neither box ticked, the search itself ticks them; the report never ends
        // with both empty.
        EXPECT_TRUE(w<QCheckBox>("ChkReceber")->isChecked() || w<QCheckBox>("ChkRecebidas")->isChecked());
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TituloEPeriodo,
    testing::Values(
        CasoTitulo {"nenhuma_marcada", false, false, nullptr, "CONTAS A RECEBER E RECEBIDAS", ""},
        CasoTitulo {"ambas", true, true, "OPTENTRADA", "CONTAS A RECEBER E RECEBIDAS",
                    "Periodo de 01/03/2025 até 31/03/2025 (Dt. Entrada)"},
        CasoTitulo {"so_receber", true, false, "OPTVENC", "CONTAS A RECEBER",
                    "Periodo de 01/03/2025 até 31/03/2025 (Dt. Vencimento)"},
        CasoTitulo {"so_recebidas", false, true, "OPTPAGAMENTO", "CONTAS A RECEBIDAS",
                    "Periodo de 01/03/2025 até 31/03/2025 (Dt. Pagamento)"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(RelatorioReceber, SoReceberNaoMostraRecebidas)
{
    // The title "CONTAS A RECEBER" alone: the text of the other titles holds it too.
    clienteRel(7, "PADARIA ESTRELA");
    // One open installment is enough for the preview to appear, and nothing in its own data
    // contains the word looked for below.
    guardaParcela({.id = 1});
    EXPECT_TRUE(naTela([&] {
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        w<QCheckBox>("ChkReceber")->setChecked(true);
        testsupport::ScriptedInteraction roteiro;
        const QString texto = imprime(roteiro);
        EXPECT_TRUE(texto.contains("CONTAS A RECEBER")) << texto.toStdString();
        EXPECT_FALSE(texto.contains("RECEBIDAS")) << texto.toStdString();
    }));
}

// ---- The printed report -----------------------------------------------------

TEST_F(RelatorioReceber, RelatorioComFormatosTotaisEGeradorCortado)
{
    // 31 characters of code, "-" and name: the printed producer keeps 30.
    clienteRel(7, "PADARIA ESTRELA DO NORTE LTDAX");   // "7-" + 30 = 32
    clienteRel(8, "MERCADO SOL");
    // The printed total is installment plus addition minus discount: 1.234,50 + 10,00 - 4,50 =
    // 1.240,00. The full value, 3.703,50, plays no part in it.
    guardaParcela({.id = 1, .cliente = 7, .venc = "2025-03-05", .varpac = 1234.5, .valor = 3703.5, .acresc = 10,
                   .desconto = 4.5, .documento = "DOC-1", .obs = "PRIMEIRA", .entrada = "2025-03-01"});
    // Received, so the observation gains "PAGO EM" and the payment date with a two-digit year:
    // "SEGUNDA PAGO EM 08/03/25".
    guardaParcela({.id = 2, .cliente = 8, .venc = "2025-03-06", .status = "S", .pag = "2025-03-08", .varpac = 200,
                   .valor = 200, .acresc = 0, .desconto = 0, .parcela = 1, .nparcela = 1, .documento = "DOC-2",
                   .obs = "SEGUNDA", .entrada = "2025-03-02"});
    guardaParcela({.id = 3, .cliente = 8, .venc = "2025-03-07", .varpac = 50, .valor = 50, .parcela = 1,
                   .nparcela = 1, .documento = "DOC-3", .entrada = "2025-03-03"});
    EXPECT_TRUE(naTela([&] {
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        testsupport::ScriptedInteraction roteiro;
        const QString texto = imprime(roteiro).simplified();
        // The footer adds up the installment totals: 1.240,00 + 200,00 + 50,00 = 1.490,00. Only
        // the second is received, which leaves 1.290,00 pending.
        for (const char* parte :
             {"Data de Emissão 20/03/2025", "1.234,50", "3.703,50", "10,00", "4,50", "1.240,00", "05/03/2025",
              "01/03/2025", "DOC-1", "PRIMEIRA", "SEGUNDA PAGO EM 08/03/25", "08/03/2025", "200,00", "1/3", "1/1",
              "7-PADARIA ESTRELA DO NORTE LTD", "Total de registros 3", "R$ Total 1.490,00", "R$ Pago 200,00",
              "R$ Pendente 1.290,00"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
        // "7-" and the 30-letter name make 32 characters, so the last two are cut and the name
        // ends in LTD.
        EXPECT_FALSE(texto.contains("LTDAX")) << texto.toStdString();
        EXPECT_FALSE(texto.contains("NORTE LTDA ")) << texto.toStdString();
    }));
}

TEST_F(RelatorioReceber, ExportacaoOferecidaAoFecharComPlanilhaLigada)
{
    clienteRel(7, "PADARIA ESTRELA");
    guardaParcela({.id = 1});
    // Read when the preview closes; with the fixture's empty value the question would not come.
    core::ini().INI_GERA_EXCEL = "S";
    const QString xlsx = QDir(platform::pastaPrograma()).filePath("ActiveRelConRec.xlsx");
    EXPECT_TRUE(naTela([&] {
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        {
            testsupport::ScriptedInteraction roteiro;
            // The question is added after the preview, in the order the operator meets them. It is
            // answered No first, so the missing file shows that the later one comes from the Yes.
            imprime(roteiro, [&] {
                roteiro.expect(Icon::Question, "Relatório", "Deseja exportar este relatório para o excel?",
                               Button::No, Button::No);
            });
            EXPECT_FALSE(QFile::exists(xlsx));
        }
        testsupport::ScriptedInteraction roteiro;
        imprime(roteiro, [&] {
            roteiro.expect(Icon::Question, "Relatório", "Deseja exportar este relatório para o excel?", Button::Yes,
                           Button::No);
        });
        EXPECT_TRUE(QFile::exists(xlsx));
        // Looks inside the workbook, since a file that merely exists could hold no rows.
        EXPECT_TRUE(testsupport::parteDoXlsx(xlsx, "xl/worksheets/sheet1.xml").contains("7-PADARIA ESTRELA"));
    }));
}

// ---- The selection ----------------------------------------------------------

// Seeded rows each filter tells apart.
void semeiaSelecao()
{
    clienteRel(1, "UM");
    clienteRel(12, "DOZE");
    clienteRel(123, "CENTO E VINTE E TRES");
    clienteRel(50, "INATIVO", "I");
    // Open and fiscal, in cost center 4 and account 3, with an empty document and observation.
    // Note 9 against row 3's note 1 keeps the two apart.
    guardaParcela({.id = 1, .cliente = 1, .venc = "2025-03-03", .emi = "1", .fiscal = "S", .ccusto = "4",
                   .forma = "3", .entrada = "2025-02-01", .nf = "9"});
    // The only row of firm 12, which shows that choosing firm 1 does not match by the first digit.
    guardaParcela({.id = 2, .cliente = 12, .venc = "2025-03-01", .status = "S", .pag = "2025-03-15", .documento = "B",
                   .obs = "MANUTENCAO MENSAL", .emi = "12", .entrada = "2025-02-10"});
    // Due and paid in April, so it falls outside the March periods. Its observation holds both the
    // equipment text and a percent sign.
    guardaParcela({.id = 3, .cliente = 123, .venc = "2025-04-02", .status = "S", .pag = "2025-04-05",
                   .documento = "A", .obs = "VENDA DE EQUIPAMENTO 100%", .emi = "1", .ccusto = "4",
                   .entrada = "2025-03-05", .nf = "1"});
    // Same customer as row 3 but still open, so choosing customer 123 must return both statuses.
    guardaParcela({.id = 4, .cliente = 123, .venc = "2025-03-20", .obs = "MENSALIDADE MARCO", .emi = "2",
                   .fiscal = "S", .forma = "3", .entrada = "2025-03-10"});
    // Deleted: its id appears in none of the expected lists, although its due date lies within
    // several of the periods.
    guardaParcela({.id = 5, .cliente = 1, .venc = "2025-03-25", .status = "D", .emi = "1"});
    // Belongs to an inactive customer. It is dropped when only open installments are asked for,
    // and also from the account search, but kept when both statuses are selected.
    guardaParcela({.id = 6, .cliente = 50, .venc = "2025-03-26", .emi = "1", .forma = "3"});
}

struct CasoSelecao {
    const char* nome;
    // Receives the default filter and changes only what the case is about, so the rest of the
    // conditions stay wide open.
    std::function<void(FiltroRelReceber&)> ajusta;
    // In the order the query returns them, because sorting is part of what each case checks.
    QList<int> ids;
};

class SelecaoDoRelatorio : public RelatorioReceber, public testing::WithParamInterface<CasoSelecao> {};

TEST_P(SelecaoDoRelatorio, Seleciona)
{
    semeiaSelecao();
    FiltroRelReceber f;   // both status boxes, no date option, every firm
    GetParam().ajusta(f);
    QList<int> ids;
    for (core::Registros r = finance::receivables::SelecionaRelReceber(f); !r.eof(); r.proximo())
        ids << r.campo("COR_ID").toInt();
    // Comparing whole lists catches a wrong order as well as a missing or extra row.
    EXPECT_EQ(ids, GetParam().ids);
}

// By default empty documents come first, sorted by customer number: 1, 50, 123 gives rows 1, 6, 4,
// then documents A and B give 3 and 2. A cost center without " - " selects the rows with no
// center. For customers, the list text selects by code and a typed name by name; the bare number
// 12 adds no condition, while "abc - X" finds nobody.
INSTANTIATE_TEST_SUITE_P(
    Casos, SelecaoDoRelatorio,
    testing::Values(
        // Both statuses: by document, payment date, customer; never a deleted row.
        CasoSelecao {"ambos_por_documento", [](FiltroRelReceber&) {}, {1, 6, 4, 3, 2}},
        CasoSelecao {"receber_por_vencimento_so_ativos",
                     [](FiltroRelReceber& f) { f.recebidas = false; }, {1, 4}},
        CasoSelecao {"recebidas", [](FiltroRelReceber& f) { f.receber = false; }, {3, 2}},
        CasoSelecao {"ordenar_por_entrada_nota_vencimento", [](FiltroRelReceber& f) { f.ordenar = true; },
                     {1, 2, 6, 3, 4}},
        CasoSelecao {"centro_de_custo", [](FiltroRelReceber& f) { f.centroCusto = "4 - OBRAS"; }, {1, 3}},
        CasoSelecao {"centro_sem_traco_nada", [](FiltroRelReceber& f) { f.centroCusto = "4"; }, {6, 4, 2}},
        CasoSelecao {"firma_1_nao_pega_12", [](FiltroRelReceber& f) { f.empresa = "1 - ALFA"; }, {1, 6, 3}},
        CasoSelecao {"firma_12_so_12", [](FiltroRelReceber& f) { f.empresa = "12 - BETA"; }, {2}},
        CasoSelecao {"nota_fiscal", [](FiltroRelReceber& f) { f.tipo = FiltroRelReceber::Tipo::Nota; }, {1, 4}},
        CasoSelecao {"lancamento", [](FiltroRelReceber& f) { f.tipo = FiltroRelReceber::Tipo::Lancamento; },
                     {6, 3, 2}},
        CasoSelecao {"vencimento_no_periodo",
                     [](FiltroRelReceber& f) {
                         // Both ends count: row 2 is due on the first day of the period and row 4
                         // on the last. Rows 3 and 6 fall later.
                         f.data = FiltroRelReceber::Data::Vencimento;
                         f.inicio = "01/03/2025";
                         f.fim = "20/03/2025";
                     },
                     {1, 4, 2}},
        CasoSelecao {"entrada_no_periodo",
                     [](FiltroRelReceber& f) {
                         // Rows 1 and 2 entered on 01/02 and 10/02; the others entered in March.
                         f.data = FiltroRelReceber::Data::Entrada;
                         f.inicio = "01/02/2025";
                         f.fim = "28/02/2025";
                     },
                     {1, 2}},
        CasoSelecao {"pagamento_no_periodo_so_recebidas",
                     [](FiltroRelReceber& f) {
                         // Row 2 was paid on 15/03. Row 3 was paid on 05/04 and is left out.
                         f.data = FiltroRelReceber::Data::Pagamento;
                         f.receber = false;
                         f.inicio = "01/03/2025";
                         f.fim = "31/03/2025";
                     },
                     {2}},
        CasoSelecao {"descricao_com_periodo",
                     [](FiltroRelReceber& f) {
                         // Matches anywhere in the observation, as in "MANUTENCAO MENSAL". Every
                         // seeded row has MENSALIDADE in COR_DESC, yet only 4 and 2 come back, so
                         // that column is not searched.
                         f.descricao = "MENSAL";
                         f.inicio = "01/01/2025";
                         f.fim = "31/12/2025";
                     },
                     {4, 2}},
        CasoSelecao {"descricao_sem_data_inicial_nao_filtra",
                     [](FiltroRelReceber& f) {
                         f.descricao = "MENSAL";
                         // The blank mask counts as no start date, and the description is then
                         // ignored: all five rows that are not deleted return.
                         f.inicio = "__/__/____";
                         f.fim = "31/12/2025";
                     },
                     {1, 6, 4, 3, 2}},
        CasoSelecao {"percentual_e_literal",
                     [](FiltroRelReceber& f) {
                         // Only row 3 has this text in its observation, percent sign included.
                         f.descricao = "100%";
                         f.inicio = "01/01/2025";
                         f.fim = "31/12/2025";
                     },
                     {3}},
        CasoSelecao {"somente_equipamento",
                     [](FiltroRelReceber& f) {
                         // Rows 1 and 6 have an empty observation and stay in, along with the
                         // equipment sale. Those dropped are 2 and 4, whose observations contain
                         // MENSAL.
                         f.somenteEquipamento = true;
                         f.inicio = "01/01/2025";
                         f.fim = "31/12/2025";
                     },
                     {1, 6, 3}},
        CasoSelecao {"cliente_da_lista", [](FiltroRelReceber& f) { f.cliente = "__123 - CENTO E VINTE E TRES"; },
                     {4, 3}},
        CasoSelecao {"cliente_nome_digitado", [](FiltroRelReceber& f) { f.cliente = "DOZE"; }, {2}},
        CasoSelecao {"cliente_numero_curto_sem_condicao", [](FiltroRelReceber& f) { f.cliente = "12"; },
                     {1, 6, 4, 3, 2}},
        CasoSelecao {"cliente_abc_traco_x", [](FiltroRelReceber& f) { f.cliente = "abc - X"; }, {}},
        CasoSelecao {"conta", [](FiltroRelReceber& f) { f.conta = "  3 - CAIXA - DINHEIRO"; }, {1, 4}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(RelatorioReceber, SelecaoTrazAsColunasCalculadas)
{
    clienteRel(7, "ANA");
    // 100,50 + 2,00 - 0,25 = 102,25, expected both as the number TOTAL and, because it is
    // received, as the text TOTAL_PAG.
    guardaParcela({.id = 1, .cliente = 7, .status = "S", .pag = "2025-03-08", .varpac = 100.5, .acresc = 2,
                   .desconto = 0.25, .parcela = 2, .nparcela = 3, .obs = "OBS"});
    guardaParcela({.id = 2, .cliente = 7, .varpac = 40, .parcela = 3, .nparcela = 3});
    // The helper stores zeros and empty texts, so Null has to be set afterwards. Without handling
    // it, the sum would itself become Null.
    cx().executa("UPDATE CONTAS_RECEBER SET COR_ACRESC = NULL, COR_DESCONTO = NULL, COR_OBS = NULL WHERE COR_ID = 2");
    FiltroRelReceber f;
    f.ordenar = true;
    core::Registros r = finance::receivables::SelecionaRelReceber(f);
    ASSERT_EQ(r.quantidade(), 2);
    EXPECT_EQ(r.texto("status"), "S");
    EXPECT_EQ(r.texto("parcela"), "2/3");
    EXPECT_EQ(r.texto("CON_PARC"), "2/3");
    EXPECT_EQ(r.texto("GERADOR"), "7-ANA");
    EXPECT_EQ(r.texto("TOTAL_PAG"), "102,25");
    EXPECT_EQ(r.texto("COR_OBS"), "OBS PAGO EM 08/03/25");
    EXPECT_DOUBLE_EQ(r.campo("TOTAL").toDouble(), 102.25);
    r.proximo();
    EXPECT_EQ(r.texto("status"), "N");
    // An open installment has no paid total, and its Null observation reads as empty with no "PAGO
    // EM" added.
    EXPECT_EQ(r.texto("TOTAL_PAG"), "");
    EXPECT_EQ(r.texto("COR_OBS"), "");
    // A missing addition or discount counts as none.
    EXPECT_DOUBLE_EQ(r.campo("TOTAL").toDouble(), 40.0);
    // The columns in the order the report reads them.
    QStringList nomes;
    // Some names come twice, such as COR_VALOR and COR_DESCONTO, so a column's position matters as
    // well as its name. Upper case takes the spelling used in the query out of the comparison.
    for (int c = 0; c < r.colunas(); ++c)
        nomes << r.nomesColunas().at(c).toUpper();
    EXPECT_EQ(nomes, QStringList({"STATUS", "COR_DTENTRADA", "PARCELA", "COR_ID", "COR_MES", "COR_VARPAC",
                                  "COR_DATLANC_BOL", "COR_VENC", "COR_DESC", "COR_DATLANC", "COR_VALOR", "COR_ACRESC",
                                  "COR_DESCONTO", "TOTAL", "COR_PAG", "COR_DESCONTO", "COR_VALOR", "COR_DOCUMENTO",
                                  "COR_ACRESC", "COR_NPARCELA", "COR_PARCELA", "COR_OBS", "COR_DOCUMENTO", "COR_DOCT",
                                  "COR_CLI", "COR_STATUS", "CLINOM", "GERADOR", "TOTAL_PAG", "CON_PARC"}));
}

// ---- Bad input --------------------------------------------------------------

TEST_F(RelatorioReceber, EntradasRuinsSaoValoresLigados)
{
    clienteRel(7, "PADARIA ESTRELA");
    guardaParcela({.id = 1, .obs = "NADA"});
    // The store code itself contains quotes. It is bound, so the table holds exactly this text.
    cx().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON, FPG_LOJA) VALUES "
                 "(5, 'COFRE', 'DINHEIRO', '', '', ?)",
                 {QString("1' OR '1'='1")});
    // Belongs to store 1. If the current store were pasted into the query, its OR would hold for
    // each row and this account would be listed too.
    cx().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON, FPG_LOJA) VALUES "
                 "(6, 'OUTRA', 'DINHEIRO', '', '', '1')");
    core::LOJA_ATUAL() = "1' OR '1'='1";
    const QString antes = linhasReceber();
    EXPECT_TRUE(naTela([&] {
        EXPECT_EQ(itensDe(w<QComboBox>("cmbTipo")), QStringList({"  5 - COFRE - DINHEIRO - Agência: /  Conta:"}));
        w<QComboBox>("CMBEMPRESAS3")->setEditText("");
        // The description is only used when there is a start date, so the period must be filled
        // for the texts below to filter anything.
        datas("01/01/2025", "31/12/2025");
        auto* descricao = w<QLineEdit>("txtFant");
        // Quotes, percent signs and a very long text: none occurs in an observation, so each
        // search must end with no message and the empty grid of two rows.
        for (const QString& texto : {QString("N'A\"D%A"), QString("'%"), QString(200, u'Z')}) {
            descricao->setText(texto);
            testsupport::ScriptedInteraction roteiro;
            QTest::mouseClick(descricao, Qt::LeftButton);
            EXPECT_TRUE(roteiro.shown().isEmpty());
            EXPECT_EQ(grade()->Rows(), 2) << texto.toStdString();
        }
        // Shows that the click really searches: the stored text is found and the grid grows to
        // three rows.
        descricao->setText("NADA");
        QTest::mouseClick(descricao, Qt::LeftButton);
        EXPECT_EQ(grade()->Rows(), 3);
        auto* clientes = w<QComboBox>("CmbClientes");
        // Has the shape of a list entry but no number before the dash, so it selects nobody
        // instead of lifting the condition.
        clientes->setEditText("abc - X");
        clientes->setFocus();
        QTest::keyClick(clientes, Qt::Key_Return);
        EXPECT_EQ(grade()->Rows(), 2);
    }));
    EXPECT_EQ(linhasReceber(), antes);
}

// ---- Print positions --------------------------------------------------------

TEST_F(RelatorioReceber, PosicoesDeImpressao)
{
    // Positions are stored as text. One row has an empty line and another a Null column, the two
    // cases that must not be taken for a missing row.
    cx().executa("INSERT INTO TABULACAO (TABU_NOTA, TABU_CAMPO, TABU_COLUNA, TABU_LINHA) VALUES "
                 "('DUPLICATA', 'VALOR', '4600', '2900'), ('DUPLICATA', 'TOPO', '700', ''), "
                 "('cheque', 'ANO', NULL, '30')");
    {
        testsupport::ScriptedInteraction roteiro;
        EXPECT_EQ(finance::ColunaTabulacao("DUPLICATA", "VALOR"), "4600");
        EXPECT_EQ(finance::LinhaTabulacao("DUPLICATA", "VALOR"), "2900");
        // Another letter case finds the row; empty and Null values give "" without a message.
        EXPECT_EQ(finance::LinhaTabulacao("duplicata", "valor"), "2900");
        EXPECT_EQ(finance::LinhaTabulacao("DUPLICATA", "TOPO"), "");
        EXPECT_EQ(finance::ColunaTabulacao("cheque", "ANO"), "");
        EXPECT_TRUE(roteiro.shown().isEmpty());
        // Text that is empty or no number gives position 0.
        EXPECT_EQ(finance::PosicaoTabulacao(""), 0);
        EXPECT_EQ(finance::PosicaoTabulacao("2900"), 2900);
        EXPECT_EQ(finance::PosicaoTabulacao("abc"), 0);
    }
    testsupport::ScriptedInteraction roteiro;
    // Each failed lookup shows its own message and returns "", so the expectation is added again
    // before the second call.
    roteiro.expect(Icon::Critical, platform::programTitle(), "Nota ou Campo não encontrado no cadastro de tabulação, verifique !",
                   Button::Ok);
    EXPECT_EQ(finance::ColunaTabulacao("DUPLICATA", "NOME"), "");
    roteiro.expect(Icon::Critical, platform::programTitle(), "Nota ou Campo não encontrado no cadastro de tabulação, verifique !",
                   Button::Ok);
    // The extra quote is part of the name looked up, so no row matches it.
    EXPECT_EQ(finance::LinhaTabulacao("DUPLICATA'", "VALOR"), "");
    roteiro.verifyDone();
}

QString tabulacaoDuplicata()
{
    // Writes each field as name:column,line, sorted by name, so the result does not depend on the
    // order of insertion.
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT TABU_CAMPO, TABU_COLUNA, TABU_LINHA FROM TABULACAO "
                                           "WHERE TABU_NOTA = 'DUPLICATA' ORDER BY TABU_CAMPO");
         !r.eof(); r.proximo())
        l << r.texto(0) + ":" + r.texto(1) + "," + r.texto(2);
    return l.join(' ');
}

// Must stay in alphabetical order of field, the order in which tabulacaoDuplicata lists them. A
// new default also changes the count of 15 expected below.
const char* const PADRAO_DUPLICATA =
    "ANO:8500,2000 CEP:7200,5150 CIDADE:4700,5150 CNPJCPF:5250,5800 DIA:7900,2000 DOCUMENTO:5500,2900 "
    "ENDERECO:4700,4800 ESTADO:9200,5150 EXTENSO_LINHA1:5000,6300 EXTENSO_LINHA2:5000,6500 IE:9200,5800 "
    "MES:8200,2000 NOME:5250,4450 VALOR:4600,2900 VENCIMENTO:6000,2900";

TEST_F(RelatorioReceber, PosicoesPadraoDaDuplicataUmaVez)
{
    // Returns the number of rows it added: 15 on an empty table and 0 on the second call.
    EXPECT_EQ(finance::GaranteTabulacaoDuplicata(cx()), 15);
    EXPECT_EQ(tabulacaoDuplicata(), PADRAO_DUPLICATA);
    EXPECT_EQ(finance::GaranteTabulacaoDuplicata(cx()), 0);
    // A field removed later is not put back while the document has any row.
    cx().executa("DELETE FROM TABULACAO WHERE TABU_CAMPO <> 'DIA'");
    // Fourteen fields are gone, but the one left is enough for nothing to be added.
    EXPECT_EQ(finance::GaranteTabulacaoDuplicata(cx()), 0);
    EXPECT_EQ(tabulacaoDuplicata(), "DIA:7900,2000");
}

TEST_F(RelatorioReceber, PosicoesPadraoComDoisTerminaisAoMesmoTempo)
{
    // Starts at -1, a value the call is not expected to give, so the 0 checked below proves that
    // this side really ran.
    qint64 minhas = -1;
    // The other terminal works through its own connection while this one uses the general one, and
    // both try to fill the same empty table.
    testsupport::AoMesmoTempoQueOutroTerminal([](core::Conexao& outro) { finance::GaranteTabulacaoDuplicata(outro); },
                                              [&] { minhas = finance::GaranteTabulacaoDuplicata(cx()); });
    EXPECT_EQ(minhas, 0);
    // The set must be there exactly once; a second insertion would list each field twice.
    EXPECT_EQ(tabulacaoDuplicata(), PADRAO_DUPLICATA);
}

} // namespace
