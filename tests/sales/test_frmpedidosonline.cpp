// The online order list: search, marks, attending, quick finalisation and printouts.

#include "sales/frmpedidosonline.h"
#include "sales/impressoespedidos.h"
#include "sales/pedidosonline.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/outroterminal.h"
#include "support/scriptedinteraction.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::Button;
using platform::Icon;
using sales::FrmPedidosOnline;
using testsupport::ScriptedInteraction;

// Fetches the general connection anew at each call. The fixture connects it in its constructor, so
// SQL sent through here belongs inside a test or a fixture built on PedidosOnline, not in a static
// initialiser.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The fixture gives this name to the platform as the computer name, so it is what ORC_TERMINAL
// must hold after a mark made by the form. Both names are also written out in literals such as
// "X/estacao-a" and in the row of order 113; a change here must be carried there.
const QString EU = QStringLiteral("estacao-a");
const QString OUTRO = QStringLiteral("estacao-b");
const QString ATENCAO = QStringLiteral("Atenção");
const QString DATAS = QStringLiteral("Obrigatório campos de datas, verifique");
const QString NENHUM = QStringLiteral("Nenhum registro encontrado");
const QString OUTROS_TIPOS =
    QStringLiteral("Impossivel selecionar um Orçamento junto a outros registros que não sejam Orçamento.");
const QString JA_PAGO = QStringLiteral("Impossivel selecionar um Orçamento junto a outro Orçamento já pago.");

// Reads the first column of the first row as text, so numbers are compared as the connection
// formats them: a decimal comma and no padding, as in "112,5" or "10".
std::string valor(const QString& sql, const QVariantList& v = {}) { return cx().consulta(sql, v).texto(0).toStdString(); }
// Joins the stored mark and its terminal with a slash. "X/estacao-a" is an order marked here, "/"
// one with both columns empty, and "/estacao-a" one whose mark was cleared while the terminal
// stayed. Telling the last two apart matters, because unmarking by click and closing the form
// leave different results.
std::string marca(const char* codigo)
{
    const core::Registros r = cx().consulta("SELECT ORC_X, ORC_TERMINAL FROM ORCAMENTO WHERE ORC_COD = ?", {codigo});
    return (r.texto(0) + "/" + r.texto(1)).toStdString();
}
std::string status(const char* codigo) { return valor("SELECT ORC_STATUS FROM ORCAMENTO WHERE ORC_COD = ?", {codigo}); }

// One row of ORCAMENTO, filled by position, so the field order is part of every data table below.
// The defaults describe a pending order without due date, payment or mark; to reach a later field
// the earlier ones must be written out, as 108 gives "P" and "" before its payment of 40.
struct Pedido {
    const char* cod;
    const char* data;
    int cliente;
    const char* nome;   // ORC_CLINOM
    int vendedor;
    double total;
    const char* tipo;
    const char* status = "P";
    const char* venc = "";
    double pago = 0;
    const char* x = "";
    const char* terminal = "";
};

void inserePedido(const Pedido& p)
{
    // Twelve values are bound and the thirteenth column is fixed at 'S', so each order starts as
    // one that changed the stock. The finalising tests depend on this and set 'N' on 114 alone to
    // get the opposite case.
    cx().executa("INSERT INTO ORCAMENTO (ORC_COD, ORC_DATA, ORC_CLI, ORC_CLINOM, ORC_OPER, ORC_TOTAL, ORC_TIPO_ORCAMENTO, "
                 "ORC_STATUS, ORC_VENC_LOCACAO, ORC_LOCACAO_PAGA, ORC_X, ORC_TERMINAL, ORC_ESTOQUE_ALTERADO) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S')",
                 {p.cod, p.data, p.cliente, p.nome, p.vendedor, p.total, p.tipo, p.status, p.venc,
                  p.pago, p.x, p.terminal});
}

// Prepares a known database, clock and computer name, then drives the real form as an operator
// would. A test inserts its orders, calls naTela with its actions, and inside them types, clicks
// and presses keys through the helpers; results are checked both on the screen and in the stored
// rows, since a mark can be stored without being shown. Messages and modal dialogs must be
// announced to a ScriptedInteraction before the action that raises them.
struct PedidosOnline : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Set by trabalha just for the duration of the test's actions. The control helpers dereference
    // it, so they may be called only inside the callback given to naTela or trabalha; the SQL
    // helpers work at any time.
    FrmPedidosOnline* m_form = nullptr;

    PedidosOnline()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database instance outlives a single test, so rows of an earlier one would show up in
        // lists and counts. A test that fills a further table needs it emptied here or by itself.
        for (const char* t : {"ORCAMENTO", "ITEM_ORCAMENTO", "PARCELAS_ORCAMENTO", "CLIENTES", "PRODUTOS",
                              "SENHA_ABERTURA", "EMPRESAS", "CONFIGURA", "CIDADES"})
            cx().executa(QString("DELETE FROM ") + t);
        // Tests read TEXTO_AUXILIAR as the result of attending, and the grouped one expects it to
        // be empty before the operator confirms. A value left by an earlier test would also change
        // what closing the form does to the marks.
        core::reiniciaGlobais();
        platform::setNomeComputador(EU);
        // The expected values hang on this day: the end date opens as 15/03/2019, the rental due
        // on the 14th is overdue and the one due on the 15th is not.
        platform::fixaAgora(QDateTime(QDate(2019, 3, 15), QTime(10, 0)));
        // Customer 12 stores its city as a code that CIDADES resolves to SAO PAULO, while customer
        // 20 stores the plain name SANTOS. Customer 1 is the general consumer, whose orders carry
        // the buyer's own name in ORC_CLINOM.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIEND, CLICID, CLITEL, CLISTATUS) VALUES "
                     "(1, 'CONSUMIDOR', '', '', '', 'A'), (12, 'PADARIA ESTRELA', 'RUA A, 10', '3550308', '(11)3333-4444', 'A'), "
                     "(20, 'MERCADO LUA', 'RUA B, 5', 'SANTOS', '(13)2222-1111', 'A')");
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_NOM) VALUES ('3550308', 'SAO PAULO')");
        // The codes 3, 13 and 30 share a digit on purpose of the seller test: a filter that
        // matched part of the code would list the orders of all three.
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, STATUS, SHSTATUS) VALUES "
                     "(3, 3, 'ANA', 'USU', 'A'), (13, 13, 'BRUNO', 'USU', 'A'), (30, 30, 'CAIO', 'USU', 'A')");
        // L1 and L2 are rental products (PRODLOCACAO 'S') and N1 is not. The stocks 10, 20 and 5
        // are the starting points of the sums checked after finalising.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE, PRODMARCA, PRODLOCACAO, PROD_ESTOQUE, "
                     "PROD_STATUS) VALUES ('L1', 'MESA DOBRAVEL', 'UN', 'FORTE', 'S', 10, 'C'), "
                     "('L2', 'CADEIRA', 'UN', 'FORTE', 'S', 20, 'C'), ('N1', 'GUARDANAPO', 'PCT', 'LEVE', 'N', 5, 'C')");
    }
    // Clock, computer name and globals belong to the whole process, so they are put back even
    // though the next fixture sets them again; other test suites in the same run would otherwise
    // inherit them.
    ~PedidosOnline() override
    {
        platform::fixaAgora(std::nullopt);
        platform::setNomeComputador({});
        core::reiniciaGlobais();
    }

    // Every type and status, three sellers, three customers, a mark of the other terminal.
    static void pedidos()
    {
        // A search from 1 March lists just six of these: 101 to 105 and 113. 106 to 109 and 114
        // are of types with their own option, 110 and 111 are not pending, and 112 is from
        // February. The totals of 101 to 105 add up to 520, the sum expected when all are
        // selected; 113 stays out of it because the other terminal holds it.
        for (const Pedido& p : std::initializer_list<Pedido> {
                 {"101", "2019-03-01 09:00:00", 12, "", 3, 100, "PEDIDO_ONLINE"},
                 {"102", "2019-03-02 09:00:00", 20, "", 13, 200, "ORCAMENTO"},
                 {"103", "2019-03-03 09:00:00", 1, "JOAO DA SILVA", 30, 50, "PEDIDO_ONLINE"},
                 {"104", "2019-03-04 09:00:00", 12, "", 3, 80, "LOCACAO", "P", "2019-03-14"},
                 {"105", "2019-03-05 09:00:00", 20, "", 3, 90, "LOCACAO", "P", "2019-03-15"},
                 {"106", "2019-03-06 09:00:00", 12, "", 3, 70, "BONIFICACAO"},
                 {"107", "2019-03-07 09:00:00", 12, "", 3, 60, "TROCA"},
                 {"108", "2019-03-08 09:00:00", 20, "", 3, 40, "VISITA", "P", "", 40},
                 {"109", "2019-03-09 09:00:00", 20, "", 3, 45, "VISITA", "P", "", 10},
                 {"110", "2019-03-10 09:00:00", 12, "", 3, 30, "PEDIDO_ONLINE", "C"},
                 {"111", "2019-03-11 09:00:00", 12, "", 3, 20, "PEDIDO_ONLINE", "E"},
                 {"112", "2019-02-20 09:00:00", 12, "", 3, 10, "PEDIDO_ONLINE"},
                 {"113", "2019-03-12 09:00:00", 20, "", 13, 25, "PEDIDO_ONLINE", "P", "", 0, "X", "estacao-b"},
                 {"114", "2019-03-13 09:00:00", 12, "", 3, 35, "TROCA"},
             })
            inserePedido(p);
        cx().executa("UPDATE ORCAMENTO SET ORC_DTENTREGA = '2019-03-20', ORC_EMAIL = 'S', ORC_OBSERVACAO = 'PORTA 2' "
                     "WHERE ORC_COD = '101'");
        // Order 101 has three installments with 10 of down payment on each, and its list row must
        // show 3 and 10,00, not the sum of 30. Order 102 has one with zero, which must show as an
        // empty cell.
        cx().executa("INSERT INTO PARCELAS_ORCAMENTO (P_ORC_CODORC, P_ORC_PARC, P_ORC_VALOR, P_ORC_ENTRADA) VALUES "
                     "('101', 1, 30, 10), ('101', 2, 30, 10), ('101', 3, 30, 10), ('102', 1, 200, 0)");
    }

    // The list as the program opens it: through the registry, modally, shown;
    // its opening search finds no start date and says so.
    void naTela(const std::function<void(FrmPedidosOnline&)>& acoes)
    {
        // Becomes true only after trabalha has recognised the form's class, so the check at the
        // end fails when nothing opened as well as when some other dialog came up.
        bool aberta = false;
        ScriptedInteraction roteiro;
        // The expectation has to exist before the call below, because that call is modal: the
        // test's actions run inside it, and it returns only once the dialog has ended.
        roteiro.expectModal("FrmPedidosOnline", [&](QDialog* d) { return trabalha(d, acoes, aberta); });
        core::abreFormularioModal("FrmPedidosOnline", "Pedidos On-Line");
        EXPECT_TRUE(aberta);
    }
    // Plays the operator inside the modal call: shows the form, answers its opening message, runs
    // the test's actions and closes it if they did not. The return value is the dialog's own
    // result, which the script hands back as the outcome of the modal.
    int trabalha(QDialog* d, const std::function<void(FrmPedidosOnline&)>& acoes, bool& aberta)
    {
        auto* f = qobject_cast<FrmPedidosOnline*>(d);
        EXPECT_NE(f, nullptr) << "the real form, not a placeholder";
        if (!f)
            return QDialog::Rejected;
        aberta = true;
        {
            // A script of its own for the opening message, verified and ended before the actions
            // start, so that a test announces only the messages its own steps cause.
            ScriptedInteraction abertura;
            abertura.expect(Icon::None, platform::programTitle(), DATAS, Button::Ok);
            d->show();
            // Key presses go to the application's focused widget, which exists only while the
            // window is active. Without this wait the first keys of a test could be sent before
            // the form has the focus.
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            abertura.verifyDone();
        }
        m_form = f;
        acoes(*f);
        m_form = nullptr;
        // Escape, F7 or Enter on a row may already have closed the form within the actions;
        // rejecting it again would overwrite the result they gave.
        if (d->isVisible())
            d->reject();   // the operator closes it
        return d->result();
    }

    template <class W = QWidget>
    W* w(const char* nome)
    {
        // Looks up by object name and by type together, so a control that changed its class is not
        // found either. Throwing with the name ends the test at once, where a null pointer would
        // crash in whichever helper used it next.
        auto* c = m_form->findChild<W*>(QString::fromLatin1(nome));
        if (!c)
            throw std::runtime_error(std::string("no control ") + nome);
        return c;
    }
    core::Grade* grid() { return w<core::Grade>("GRID"); }
    QString rotulo(const char* nome) { return w<QLabel>(nome)->text(); }
    void clica(const char* botao) { QTest::mouseClick(w(botao), Qt::LeftButton); }
    // Goes to whatever has the focus, as a real key would. After busca that is the end date, so
    // the function keys are also tried from inside an input box.
    void tecla(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    // The operator types the start date (and the end date) and presses Enter in the end date.
    void busca(const QString& inicio = "01032019", const QString& fim = {})
    {
        // An empty text leaves its box as it is. With the defaults only the start is typed and the
        // end keeps the date already there, which on a fresh form is the fixed today.
        for (auto [caixa, texto] : {std::pair {"mskDataInicio", inicio}, std::pair {"mskDataFim", fim}}) {
            if (texto.isEmpty())
                continue;
            auto* m = w<core::MascaraEdit>(caixa);
            m->setFocus(Qt::TabFocusReason);
            // Emptying the box and going back to position 0 makes the digits fill the mask from
            // its beginning: "01032019" becomes 01/03/2019. The separators are supplied by the
            // mask and must not be typed.
            m->setText(QString());
            m->setCursorPosition(0);
            QTest::keyClicks(m, texto);
        }
        // The search is started by Enter in the end date, so the focus is moved there even when
        // only the start was typed.
        w("mskDataFim")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w("mskDataFim"), Qt::Key_Return);
    }
    // The codes of the listed orders, top to bottom.
    QStringList codigos()
    {
        QStringList l;
        // Row 0 holds the titles and the last row is always the empty one, so orders sit in rows 1
        // to Rows() - 2. An empty list has two rows and the loop does not run.
        for (int r = 1; r < grid()->Rows() - 1; ++r)
            l << grid()->TextMatrix(r, 0);
        return l;
    }
    // Returns the row as TextMatrix counts it, titles included. An order that is not listed
    // records a failure without stopping the test and gives -1, which clicaPedido checks before
    // clicking.
    int linhaDe(const QString& codigo)
    {
        for (int r = 1; r < grid()->Rows() - 1; ++r)
            if (grid()->TextMatrix(r, 0) == codigo)
                return r;
        ADD_FAILURE() << "order not listed: " << codigo.toStdString();
        return -1;
    }
    void clicaLinha(int linha)
    {
        // TextMatrix counts the title row as 0 while the table's items start at the first order,
        // hence the minus one: order row 1 is item row 0. The same shift is needed wherever item()
        // is used.
        QTableWidgetItem* item = grid()->item(linha - 1, 0);
        // Scrolling comes first because the rectangle is measured in the viewport; for a row out
        // of sight its centre would lie outside and the click would miss.
        grid()->scrollToItem(item);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualItemRect(item).center());
    }
    void clicaPedido(const QString& codigo)
    {
        const int l = linhaDe(codigo);
        if (l > 0)
            clicaLinha(l);
    }
    // Column 8 is the "X" column of the list. It tells what the operator sees now, which after a
    // search is empty even for an order whose mark is still stored; marca() reads the stored side.
    QString x(const QString& codigo) { return grid()->TextMatrix(linhaDe(codigo), 8); }
    void opcao(const char* nome) { QTest::mouseClick(w(nome), Qt::LeftButton); }
    // The customer filter by the customer search (F4), choosing the code.
    void escolheCliente(ScriptedInteraction& r, const QString& codigo)
    {
        // Stands in for the search dialog by writing the code into the global result and
        // accepting. It must be announced before F4, which opens the dialog modally. Verifying the
        // script is left to the caller, who may go on using it for later messages.
        r.expectModal("FrmPesquisaAvancada", [codigo](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(QDialog::Accepted);
        });
        tecla(Qt::Key_F4);
    }
    bool fechada() { return !m_form->isVisible(); }
};

TEST_F(PedidosOnline, VendasOnLineDoMenuAbreAListaSemPortao)
{
    // With the authorisations emptied, a gate on this menu entry would keep the form from opening
    // and the expectation below would stay unmet.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");   // no right to any form: the entry passes no gate
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    auto* entrada = principal->findChild<QAction*>("btnvendonl");
    ASSERT_NE(entrada, nullptr);
    bool aberta = false;
    ScriptedInteraction roteiro;
    // naTela is not used because here the menu action itself has to open the form. trabalha still
    // does the rest, so the opening message about the dates is expected on this path too.
    roteiro.expectModal("FrmPedidosOnline", [&](QDialog* d) {
        return trabalha(d, [&](FrmPedidosOnline& f) {
            EXPECT_EQ(f.windowTitle(), "Pedidos On-Line");
            EXPECT_TRUE(w<QRadioButton>("OPTORCAMENTO")->isChecked());
            EXPECT_FALSE(w<QCheckBox>("CHKFINALRAPIDO")->isEnabled());
            EXPECT_FALSE(w("cmdConfig")->isEnabled());
            EXPECT_FALSE(w("cmdLocacaoVencida")->isEnabled());
            EXPECT_EQ(w<core::MascaraEdit>("mskDataFim")->text(), "15/03/2019");
            EXPECT_EQ(w<core::MascaraEdit>("mskDataInicio")->text(), "__/__/____");
            EXPECT_EQ(grid()->Rows(), 2);   // the headers and the empty row
        }, aberta);
    });
    entrada->trigger();
    roteiro.verifyDone();
    EXPECT_TRUE(aberta);
}

TEST_F(PedidosOnline, ComunicacaoHabilitadaPelaConfiguracao)
{
    // The fixture empties CONFIGURA, which is why the menu test finds the button disabled; this
    // single setting is what turns it on.
    cx().executa("INSERT INTO CONFIGURA (CONF_PED_ONLINE_UTILIZA_FTP) VALUES ('S')");
    naTela([&](FrmPedidosOnline&) { EXPECT_TRUE(w("cmdConfig")->isEnabled()); });
}

// ------------------------------------------------------------------ the search

TEST_F(PedidosOnline, CasosDaPesquisa)
{
    pedidos();
    struct Caso {
        const char* nome;
        std::function<void(PedidosOnline&)> acao;
        QStringList listados;
    };
    // Each case runs on a freshly opened form after a first search from 1 March. The expected
    // codes are in screen order, the latest date first, so the lists check the sorting as well as
    // the filter.
    const QList<Caso> casos {
        {"pedidos_pendentes_mais_recente_primeiro", [](PedidosOnline& t) { t.busca(); },
         {"113", "105", "104", "103", "102", "101"}},
        {"bonificacao", [](PedidosOnline& t) { t.opcao("OPTBONIFIQ"); }, {"106"}},
        {"troca", [](PedidosOnline& t) { t.opcao("OPTTROCA"); }, {"114", "107"}},
        {"visita", [](PedidosOnline& t) { t.opcao("optvisita"); }, {"109", "108"}},
        {"visitas_pagas_com_finalizacao_rapida", [](PedidosOnline& t) {
             // The quick finalisation box is disabled under the opening option, so the type is
             // chosen first. It then keeps only visits paid in full: 108 has 40 of 40, while 109
             // with 10 of 45 drops out.
             t.opcao("optvisita");
             t.clica("CHKFINALRAPIDO");
         }, {"108"}},
        {"finalizados", [](PedidosOnline& t) {
             t.w<QCheckBox>("chkOrcFinal")->setChecked(true);
             t.busca();
         }, {"110"}},
        {"excluidos_cancelados_e_concluidos", [](PedidosOnline& t) { t.clica("cmdOrcExclu"); }, {"111", "110"}},
        {"parte_do_codigo", [](PedidosOnline& t) {
             // 106 to 110 contain "10" as well, but are left out by type or by status: the typed
             // code narrows the other filters and does not replace them.
             QTest::keyClicks(t.w("txtPesqCupom"), "10");
             t.busca();
         }, {"105", "104", "103", "102", "101"}},
        {"periodo", [](PedidosOnline& t) { t.busca("20022019", "02032019"); }, {"102", "101", "112"}},
    };
    // Both ends of a period count whole. In the last case 112, of 20 February at 09:00, and 102,
    // of 2 March at 09:00, are listed although the dates are typed without a time.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        naTela([&](FrmPedidosOnline&) {
            busca();   // the start date first: every later trigger searches with it
            c.acao(*this);
            EXPECT_EQ(codigos(), c.listados);
        });
    }
}

TEST_F(PedidosOnline, CelulasDeUmaLinhaEAsDoConsumidor)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        QStringList linha;
        for (int c = 0; c < grid()->Cols(); ++c)
            linha << grid()->TextMatrix(linhaDe("101"), c);
        // Shows how stored values become cells: the customer is code and name in title case,
        // PEDIDO_ONLINE reads PEDIDO, 'S' reads Sim and 'P' reads PENDENTE. The due date is empty
        // as 101 is no rental, and the mark is empty as nothing was clicked.
        EXPECT_EQ(linha, (QStringList {"101", "01/03/2019 09:00:00", "12-Padaria Estrela", "3", "20/03/2019", "",
                                       "100,00", "0,00", "", "PEDIDO", "Sim", "PORTA 2", "PENDENTE", "3", "10,00"}));
        // For customer 1 the name comes from the order itself and not from the register, where it
        // would read CONSUMIDOR.
        EXPECT_EQ(grid()->TextMatrix(linhaDe("103"), 2), "1-Joao da Silva");
        EXPECT_EQ(grid()->TextMatrix(linhaDe("102"), 13), "1");
        EXPECT_EQ(grid()->TextMatrix(linhaDe("102"), 14), "");   // no down payment
        EXPECT_EQ(grid()->TextMatrix(linhaDe("104"), 5), "14/03/2019");
        EXPECT_EQ(grid()->TextMatrix(linhaDe("113"), 8), "");    // a stored mark is never shown
        const QStringList titulos {"Cod.", "Data", "Cliente", "Vendedor", "Dt.Entrega", "Dt.Vencimento", "Valor R$",
                                   "Pago R$", "X", "TIPO", "Email", "Observação", "Status", "Nº Parc.", "Entrada"};
        for (int c = 0; c < titulos.size(); ++c)
            EXPECT_EQ(grid()->TextMatrix(0, c), titulos[c]);
    });
}

TEST_F(PedidosOnline, LocacaoVencidaOntemEmVermelhoVencidaHojeNao)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        // Gives the background of a cell, or an invalid colour when there is no item or no brush.
        // The brush style has to be tested because an unset brush still reports a colour of its
        // own.
        const auto fundo = [&](const QString& codigo, int coluna) {
            const QTableWidgetItem* i = grid()->item(linhaDe(codigo) - 1, coluna);
            return !i || i->background().style() == Qt::NoBrush ? QColor() : i->background().color();
        };
        // The red covers columns 0 to 9, from the code to the type, and ends there; column 10 of
        // the same row is checked apart. Order 105, due on the fixed today, is not yet overdue.
        for (int c = 0; c <= 9; ++c) {
            EXPECT_EQ(fundo("104", c), QColor(255, 0, 0)) << c;
            EXPECT_NE(fundo("105", c), QColor(255, 0, 0)) << c;
        }
        EXPECT_NE(fundo("104", 10), QColor(255, 0, 0));
    });
}

TEST_F(PedidosOnline, VendedorFiltraUmaPesquisaSoEPeloCodigoInteiro)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        // The title proves that F2 opens the search of operators, since customers are searched
        // through a dialog of the same name.
        r.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "PESQUISA DE OPERADOR");
            core::RESULTADO_PESQUISA_AVANCADA() = "3";
            return int(QDialog::Accepted);
        });
        tecla(Qt::Key_F2);
        r.verifyDone();
        EXPECT_EQ(rotulo("lblnomevend"), "3-ANA");
        EXPECT_EQ(codigos(), (QStringList {"105", "104", "101"}));   // not 13 nor 30
        clica("cmdTodos");
        EXPECT_EQ(rotulo("lblnomevend"), "");
        EXPECT_EQ(codigos(), (QStringList {"113", "105", "104", "103", "102", "101"}));
    });
}

TEST_F(PedidosOnline, ClienteFiltraAteF3)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        // Choosing a customer searches at once with the dates already typed: of the six orders
        // only 104 and 101 belong to customer 12. F3 drops the customer and searches again.
        escolheCliente(r, "12");
        r.verifyDone();
        EXPECT_EQ(rotulo("lblCliente"), "12-PADARIA ESTRELA");
        EXPECT_EQ(codigos(), (QStringList {"104", "101"}));
        tecla(Qt::Key_F3);
        EXPECT_EQ(rotulo("lblCliente"), "");
        EXPECT_EQ(codigos().size(), 6);
    });
}

TEST_F(PedidosOnline, NadaEncontradoAvisaEDataInvalidaNaoPesquisa)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        r.expect(Icon::Information, ATENCAO, NENHUM, Button::Ok);
        busca("01012018", "02012018");
        r.verifyDone();
        EXPECT_EQ(grid()->Rows(), 2);
        // 31/02/2019 is no date: the message, an emptied list, nothing searched.
        busca("01032019", "15032019");
        // The list is filled again first; otherwise two rows after the invalid date would prove
        // nothing, as the search before it had already left the list empty.
        ASSERT_EQ(codigos().size(), 6);
        r.expect(Icon::None, platform::programTitle(), DATAS, Button::Ok);
        busca("31022019");
        r.verifyDone();
        EXPECT_EQ(grid()->Rows(), 2);
    });
}

TEST_F(PedidosOnline, CodigoDigitadoComCuringasEAspasNaoCasaNada)
{
    pedidos();
    struct Caso {
        const char* digitado;
        const char* naCaixa;
        int listados;   // -1: nothing found
    };
    // A percent sign and a double quote never reach the box, and an apostrophe becomes a space.
    // The underscore stays but counts as an ordinary character: "1_3" finds nothing, where a
    // wildcard would have found 103 and 113. "%" leaves the box empty, so all six orders are
    // listed.
    for (const Caso& c : {Caso {"%", "", 6}, Caso {"1_3", "1_3", -1}, Caso {"_", "_", -1}, Caso {"1'0", "1 0", -1},
                          Caso {"10\"3", "103", 1}}) {
        SCOPED_TRACE(c.digitado);
        naTela([&](FrmPedidosOnline&) {
            busca();
            ScriptedInteraction r;
            if (c.listados < 0)
                r.expect(Icon::Information, ATENCAO, NENHUM, Button::Ok);
            QTest::keyClicks(w("txtPesqCupom"), QString::fromUtf8(c.digitado));
            busca();
            r.verifyDone();
            EXPECT_EQ(w<QLineEdit>("txtPesqCupom")->text(), c.naCaixa);
            // The -1 of a case only says that the message is expected; the list itself then has no
            // order, hence the lower limit of 0.
            EXPECT_EQ(codigos().size(), std::max(c.listados, 0));
        });
    }
    // After all the cases the single mark in the table is still the one 113 came with, so neither
    // the typed text nor the searches changed the marks.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO WHERE ORC_X = 'X'"), "1");
}

TEST_F(PedidosOnline, ItensDoPedidoSobOCursor)
{
    pedidos();
    // DEBITO and SUMIU have no row in PRODUTOS, so the items must be listed even when the product
    // cannot be found.
    cx().executa("INSERT INTO ITEM_ORCAMENTO (ITORC_COD, ITORC_ITEM, ITORC_PROD, ITORC_QTD, ITORC_UNIT, ITORC_TOTAL) VALUES "
                 "('101', '1', 'L1', 2, 25, 50), ('101', '2', 'DEBITO', 1, 50, 50), ('101', '3', 'SUMIU', 1, 0.5, 0.5)");
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        clicaPedido("101");
        EXPECT_EQ(rotulo("lblorc"), "101");
        auto* itens = w<core::Grade>("GRIDORC");
        // Five rows are the titles, three items and the empty last row. This stops the test when
        // it fails, because the lines below read those rows by number.
        ASSERT_EQ(itens->Rows(), 5);
        const auto linha = [&](int l) {
            QStringList c;
            for (int k = 0; k < itens->Cols(); ++k)
                c << itens->TextMatrix(l, k);
            return c;
        };
        // The last item comes first. A code without a product keeps its code and shows no name,
        // except DEBITO, which moves to the name column and leaves the code empty.
        EXPECT_EQ(linha(1), (QStringList {"SUMIU", "", "1,000", "0,500", "0,500"}));
        EXPECT_EQ(linha(2), (QStringList {"", "DEBITO", "1,000", "50,000", "50,000"}));
        EXPECT_EQ(linha(3), (QStringList {"L1", "MESA DOBRAVEL", "2,000", "25,000", "50,000"}));
    });
}

// ------------------------------------------------------------------ the marks

TEST_F(PedidosOnline, MarcaDesmarcaSomaEGravaOTerminal)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        clicaPedido("101");
        clicaPedido("102");
        // A click marks the row, adds its total and writes the mark with this terminal at once:
        // 100 and 200 give 300,00. The second click on 101 takes its 100 off again and clears mark
        // and terminal together.
        EXPECT_EQ(x("101"), "X");
        EXPECT_EQ(rotulo("lblTotal"), "300,00");
        EXPECT_EQ(marca("101"), "X/estacao-a");
        EXPECT_EQ(marca("113"), "X/estacao-b");   // the other terminal's mark stays
        clicaPedido("101");
        EXPECT_EQ(x("101"), "");
        EXPECT_EQ(marca("101"), "/");
        EXPECT_EQ(rotulo("lblTotal"), "200,00");
        // A search shows no mark and leaves the total as it was.
        busca();
        EXPECT_EQ(x("102"), "");
        EXPECT_EQ(rotulo("lblTotal"), "200,00");
        EXPECT_EQ(marca("102"), "X/estacao-a");
    });
}

TEST_F(PedidosOnline, TresRecusasDaMarca)
{
    pedidos();
    struct Caso {
        const char* nome;
        const char* outroMarca;   // an order the other terminal marks first
        const char* opcao;
        const char* clicado;
        QString mensagem;
    };
    // The first two cases are refused because of what is already marked, even by the other
    // terminal: a rental in one, a paid order in the other. In the third the clicked visit is
    // itself paid, and the other mark in its way is that of 113, present from the start.
    for (const Caso& c : {Caso {"locacao_marcada_em_outro_terminal", "104", "OPTORCAMENTO", "101", OUTROS_TIPOS},
                          Caso {"orcamento_pago_marcado", "102", "OPTORCAMENTO", "101", JA_PAGO},
                          Caso {"pago_com_outra_marca", "", "optvisita", "109", JA_PAGO}}) {
        SCOPED_TRACE(c.nome);
        // Makes 102 a paid order for the second case. In the other two it is not marked, so its
        // payment has no bearing on them.
        cx().executa("UPDATE ORCAMENTO SET ORC_LOCACAO_PAGA = 50 WHERE ORC_COD = '102'");
        if (*c.outroMarca)
            cx().executa("UPDATE ORCAMENTO SET ORC_X = 'X', ORC_TERMINAL = ? WHERE ORC_COD = ?", {OUTRO, c.outroMarca});
        naTela([&](FrmPedidosOnline&) {
            busca();
            if (QString(c.opcao) != "OPTORCAMENTO")
                opcao(c.opcao);
            ScriptedInteraction r;
            r.expect(Icon::Information, ATENCAO, c.mensagem, Button::Ok);
            clicaPedido(c.clicado);
            r.verifyDone();
            // A refusal must leave no trace: no X on the screen, nothing stored and nothing added
            // to the total.
            EXPECT_EQ(x(c.clicado), "");
            EXPECT_EQ(marca(c.clicado), "/");
            EXPECT_EQ(rotulo("lblTotal"), "0,00");
        });
        // The cases share the database, so the mark set for one is removed before the next. 113
        // keeps its own because the third case needs it.
        cx().executa("UPDATE ORCAMENTO SET ORC_X = '', ORC_TERMINAL = '' WHERE ORC_COD IN ('102', '104')");
    }
    // Without the other marks a paid visit is marked.
    cx().executa("UPDATE ORCAMENTO SET ORC_X = '', ORC_TERMINAL = ''");
    // With no mark anywhere the same visit that was refused above is accepted, which shows that
    // payment alone is no obstacle; it is the combination with another mark.
    naTela([&](FrmPedidosOnline&) {
        busca();
        opcao("optvisita");
        clicaPedido("109");
        EXPECT_EQ(marca("109"), "X/estacao-a");
    });
}

TEST_F(PedidosOnline, FecharLimpaAsMarcasDesteTerminalSalvoComModoDeAtender)
{
    pedidos();
    for (const char* modo : {"", "OUTRA COISA", "ATENDE_ORCAMENTO", "ATENDE_ORCAMENTO_AGRUP"}) {
        SCOPED_TRACE(modo);
        // Set before the form opens, because the form decides by this text, when it closes,
        // whether the marks are to be kept. Any text other than the two attending modes counts as
        // none.
        core::TEXTO_AUXILIAR() = QString(modo);
        naTela([&](FrmPedidosOnline&) {
            busca();
            clicaPedido("101");
            tecla(Qt::Key_Escape);
            EXPECT_TRUE(fechada());
        });
        const bool mantem = QString(modo).startsWith("ATENDE");
        // Closing empties only the X, unlike a click that unmarks and empties the terminal as
        // well. In the attending modes the mark stays whole.
        EXPECT_EQ(marca("101"), mantem ? "X/estacao-a" : "/estacao-a");   // the terminal is left
        EXPECT_EQ(marca("113"), "X/estacao-b");
        // Two of the modes leave 101 marked, so the columns are emptied for each round to start
        // from the same state.
        cx().executa("UPDATE ORCAMENTO SET ORC_X = '', ORC_TERMINAL = '' WHERE ORC_COD = '101'");
    }
}

TEST_F(PedidosOnline, SelecionaTodosSoOsPedidosENuncaOsDeOutroTerminal)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        clica("chkSelTod");
        for (const char* c : {"101", "102", "103", "104", "105"}) {
            // The rentals 104 and 105 are included along with the orders and quotes. 113 is listed
            // as well but belongs to the other terminal, so it is neither shown as marked nor
            // overwritten.
            EXPECT_EQ(x(c), "X") << c;
            EXPECT_EQ(marca(c), "X/estacao-a") << c;
        }
        EXPECT_EQ(x("113"), "");
        EXPECT_EQ(marca("113"), "X/estacao-b");
        // 100 + 200 + 50 + 80 + 90, without the 25 of 113. The second click on the box takes
        // everything back to zero and again leaves 113 alone.
        EXPECT_EQ(rotulo("lblTotal"), "520,00");
        clica("chkSelTod");
        for (const char* c : {"101", "105"})
            EXPECT_EQ(marca(c), "/") << c;
        EXPECT_EQ(marca("113"), "X/estacao-b");
        EXPECT_EQ(rotulo("lblTotal"), "0,00");
        // Under "BONIFICAÇÃO" the type cells say so: nothing is marked.
        opcao("OPTBONIFIQ");
        clica("chkSelTod");
        EXPECT_EQ(x("106"), "");
        EXPECT_EQ(marca("106"), "/");
    });
}

TEST_F(PedidosOnline, CancelarPerguntaComOCodigo)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        // The two clicks mark 102 and unmark it, yet leave the cursor on its row: cancelling acts
        // on the row under the cursor and needs no mark.
        clicaPedido("102");
        clicaPedido("102");
        r.expect(Icon::Question, ATENCAO, "Deseja realmente cancelar o pedido: 102 ?", Button::No, Button::Yes);
        clica("cmdExcluiOrc");
        EXPECT_EQ(status("102"), "P");
        r.expect(Icon::Question, ATENCAO, "Deseja realmente cancelar o pedido: 102 ?", Button::Yes, Button::Yes);
        clica("cmdExcluiOrc");
        r.verifyDone();
        // Cancelling is a change of status to 'E'. The order leaves the pending list but its row
        // stays in the table, as the count of 1 confirms.
        EXPECT_EQ(status("102"), "E");
        EXPECT_FALSE(codigos().contains("102"));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO WHERE ORC_COD = '102'"), "1");
    });
}

// ------------------------------------------------------- attending and finalising

TEST_F(PedidosOnline, F7SemMarcaComVariasSemClienteEComUmaNaoPendente)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        r.expect(Icon::Critical, ATENCAO, "Nenhum orçamento selecionado, verifique.", Button::Ok);
        tecla(Qt::Key_F7);   // the other terminal's mark is not this one's
        clicaPedido("101");
        clicaPedido("102");
        // Two marked orders can only be attended grouped, and that needs a chosen customer. After
        // the message the form stays open and the status is untouched.
        r.expect(Icon::Information, ATENCAO, "Selecione um cliente para atender agrupado!", Button::Ok);
        tecla(Qt::Key_F7);
        r.verifyDone();
        EXPECT_EQ(status("101"), "P");
        EXPECT_FALSE(fechada());
    });
    naTela([&](FrmPedidosOnline&) {
        // Order 110 is concluded and listed only with this box checked. The first form has by now
        // been closed without an attending mode, so the marks of 101 and 102 are gone and 110 is
        // the single one.
        w<QCheckBox>("chkOrcFinal")->setChecked(true);
        busca();
        clicaPedido("110");
        ScriptedInteraction r;
        // The spaces at the start and the line break belong to the expected text and must be kept
        // as they are.
        r.expect(Icon::Information, ATENCAO,
                 "           Orçamento não disponivel para essa ação.\r\n"
                 "(Obs.: Orçamento com status diferente de pendente.)",
                 Button::Ok);
        clica("cmdAtendAgrup");
        r.verifyDone();
        EXPECT_EQ(status("110"), "C");
        // Enter on its row attends it (no status test) and sets it pending.
        QTest::keyClick(grid(), Qt::Key_Return);
        EXPECT_TRUE(fechada());
        EXPECT_EQ(status("110"), "P");
        EXPECT_EQ(core::TEXTO_AUXILIAR().toString(), "ATENDE_ORCAMENTO");
    });
    EXPECT_EQ(marca("110"), "X/estacao-a");   // attended: the marks are the hand-off
}

TEST_F(PedidosOnline, F7AtendeUmPedidoEFechaMantendoAMarca)
{
    pedidos();
    cx().executa("UPDATE ORCAMENTO SET ORC_STATUS = 'C' WHERE ORC_COD = '110'");
    naTela([&](FrmPedidosOnline&) {
        busca();
        clicaPedido("103");
        tecla(Qt::Key_F7);
        EXPECT_TRUE(fechada());
    });
    EXPECT_EQ(core::TEXTO_AUXILIAR().toString(), "ATENDE_ORCAMENTO");
    EXPECT_EQ(status("103"), "P");
    EXPECT_EQ(marca("103"), "X/estacao-a");
    // Reopened, the attended order is listed without its mark.
    naTela([&](FrmPedidosOnline&) {
        // The mark of 103 is still stored, as attending keeps it, but a new form starts with an
        // empty X column because a search shows no stored marks.
        busca();
        EXPECT_EQ(x("103"), "");
    });
}

TEST_F(PedidosOnline, F7AgrupadoPerguntaEUsaAsMarcasDesteTerminal)
{
    pedidos();
    // The other terminal's mark comes first by code: the grouped attend must not take it.
    inserePedido({"100", "2019-03-01 08:00:00", 12, "", 3, 5, "PEDIDO_ONLINE", "C", "", 0, "X", "estacao-b"});
    // 102 gets its mark by SQL because a cancelled order does not appear in the pending list and
    // could not be clicked. Three marks now exist: 100 of the other terminal, and 101 and 102 of
    // this one.
    cx().executa("UPDATE ORCAMENTO SET ORC_X = 'X', ORC_TERMINAL = ?, ORC_STATUS = 'E' WHERE ORC_COD = '102'", {EU});
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        escolheCliente(r, "12");
        clicaPedido("101");
        r.expect(Icon::Question, ATENCAO,
                 "Atenção, os Orçamentos selecionados serão agrupados em uma unica nota, deseja continuar ?",
                 Button::No, Button::Yes);
        tecla(Qt::Key_F7);
        r.verifyDone();
        // Answering No changes nothing: the form stays open and no mode is set. The question is
        // then asked anew at the next F7.
        EXPECT_FALSE(fechada());
        EXPECT_EQ(core::TEXTO_AUXILIAR().toString(), "");
        r.expect(Icon::Question, ATENCAO,
                 "Atenção, os Orçamentos selecionados serão agrupados em uma unica nota, deseja continuar ?",
                 Button::Yes, Button::Yes);
        tecla(Qt::Key_F7);
        r.verifyDone();
        EXPECT_TRUE(fechada());
    });
    EXPECT_EQ(core::TEXTO_AUXILIAR().toString(), "ATENDE_ORCAMENTO_AGRUP");
    EXPECT_EQ(status("100"), "C");      // the other terminal's order is left alone
    EXPECT_EQ(status("101"), "P");
    EXPECT_EQ(status("102"), "E");      // the first of this terminal's marks only
    EXPECT_EQ(marca("101"), "X/estacao-a");
    EXPECT_EQ(marca("102"), "X/estacao-a");
}

TEST_F(PedidosOnline, EnterNaLinhaVaziaFazOF7)
{
    pedidos();
    naTela([&](FrmPedidosOnline&) {
        busca();
        // Puts the cursor on the empty last row, where there is no order to attend. Enter then
        // acts as F7 and, with only the other terminal's mark stored, ends in the message.
        grid()->setRow(grid()->Rows() - 1);
        ScriptedInteraction r;
        r.expect(Icon::Critical, ATENCAO, "Nenhum orçamento selecionado, verifique.", Button::Ok);
        QTest::keyClick(grid(), Qt::Key_Return);
        r.verifyDone();
        EXPECT_FALSE(fechada());
    });
}

// Adds items and a third exchange to the common orders. The base constructor has already emptied
// the tables, so pedidos() starts from nothing. The item of 113 has a quantity of 100, so taking
// the other terminal's order by mistake would show at once in the stock of L1.
struct Finalizacao : PedidosOnline {
    Finalizacao()
    {
        pedidos();
        // 107 and 114 are exchanges of customer 12; 114 did not change the stock.
        cx().executa("INSERT INTO ITEM_ORCAMENTO (ITORC_COD, ITORC_ITEM, ITORC_PROD, ITORC_QTD) VALUES "
                     "('107', '1', 'L1', 2.5), ('107', '2', 'N1', 1), ('107', '3', 'L2', 1.255), "
                     "('114', '1', 'L1', 4), ('113', '1', 'L1', 100), ('108', '1', 'L1', 1.5)");
        cx().executa("UPDATE ORCAMENTO SET ORC_ESTOQUE_ALTERADO = 'N' WHERE ORC_COD = '114'");
        // Turns 108 into an unpaid exchange of customer 20, so that 107, 108 and 114 can be marked
        // together although they belong to two customers.
        cx().executa("UPDATE ORCAMENTO SET ORC_TIPO_ORCAMENTO = 'TROCA', ORC_LOCACAO_PAGA = 0 WHERE ORC_COD = '108'");
    }
    static std::string estoque(const char* p)
    {
        return valor("SELECT PROD_ESTOQUE FROM PRODUTOS WHERE PROD_CODIGO = ?", {p});
    }
    // Marks exchanges and then switches quick finalisation on, which makes F7 conclude the orders
    // instead of attending them. The clicks must come first: checking the box searches again and
    // empties the X column, so a later click would mark anew.
    void marcaTrocas(std::initializer_list<const char*> c)
    {
        busca();
        opcao("OPTTROCA");
        for (const char* p : c)
            clicaPedido(p);
        clica("CHKFINALRAPIDO");   // a search, the marks stay stored
    }
};

TEST_F(Finalizacao, DuasSemClienteConcluemEDevolvemASomaAoEstoque)
{
    naTela([&](FrmPedidosOnline&) {
        marcaTrocas({"107", "108", "114"});
        ScriptedInteraction r;
        // Answering No must leave status and stock as they were, which is checked before the same
        // question is answered with Yes.
        r.expect(Icon::Question, ATENCAO, "Deseja finalizar esse(s) orçamento(s) ?", Button::No, Button::No);
        tecla(Qt::Key_F7);
        r.verifyDone();
        EXPECT_EQ(status("107"), "P");
        EXPECT_EQ(estoque("L1"), "10");
        r.expect(Icon::Question, ATENCAO, "Deseja finalizar esse(s) orçamento(s) ?", Button::Yes, Button::No);
        r.expect(Icon::Information, ATENCAO, NENHUM, Button::Ok);   // the search after it: none pending
        tecla(Qt::Key_F7);
        r.verifyDone();
        EXPECT_FALSE(w<QCheckBox>("CHKFINALRAPIDO")->isChecked());
        EXPECT_EQ(codigos(), QStringList {});   // searched again: the concluded ones are gone
        EXPECT_FALSE(fechada());
    });
    for (const char* p : {"107", "108", "114"}) {
        EXPECT_EQ(status(p), "C") << p;
        EXPECT_EQ(marca(p), "/estacao-a") << p;
    }
    // Starting from 10, the two quantities of L1 must both count: 10 + 2,5 + 1,5 = 14. An update
    // that took only one line per product would end at 12,5 or 11,5, and including 114 would give
    // 18.
    EXPECT_EQ(estoque("L1"), "14");      // 2,5 of 107 and 1,5 of 108 in one update; 114 changed no stock
    EXPECT_EQ(estoque("L2"), "21,255");  // the three decimals stay
    EXPECT_EQ(estoque("N1"), "5");       // not a rental product
    EXPECT_EQ(status("113"), "P");       // the other terminal's order
    EXPECT_EQ(marca("113"), "X/estacao-b");
}

TEST_F(Finalizacao, ComClienteEscolhidoPerguntaOAgrupamento)
{
    naTela([&](FrmPedidosOnline&) {
        marcaTrocas({"107", "114"});
        ScriptedInteraction r;
        escolheCliente(r, "12");
        r.verifyDone();
        // The customer search must not switch quick finalisation off, otherwise F7 would ask the
        // grouping question for plain attending and the test would prove nothing about this path.
        ASSERT_TRUE(w<QCheckBox>("CHKFINALRAPIDO")->isChecked());
        clicaPedido("107");   // the cursor on an order (its stored mark written again)
        r.expect(Icon::Question, ATENCAO,
                 "Atenção, os Orçamentos selecionados serão agrupados em uma unica nota, deseja continuar ?",
                 Button::No, Button::Yes);
        tecla(Qt::Key_F7);
        r.verifyDone();
    });
    EXPECT_EQ(status("107"), "P");
    EXPECT_EQ(estoque("L1"), "10");
}

TEST_F(Finalizacao, DoisTerminaisFinalizandoAoMesmoTempoContamAmbos)
{
    naTela([&](FrmPedidosOnline&) {
        marcaTrocas({"107"});
        ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, "Deseja finalizar esse(s) orçamento(s) ?", Button::Yes, Button::No);
        // Runs the other terminal's updates at the same time as F7, on the same product row. The
        // question is announced beforehand because F7 raises it inside this call.
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outro) {
                outro.executa("UPDATE PRODUTOS SET PROD_ESTOQUE = PROD_ESTOQUE + 100 WHERE PROD_CODIGO = 'L1'");
                outro.executa("UPDATE ORCAMENTO SET ORC_X = '', ORC_STATUS = 'C' WHERE ORC_COD = '113'");
            },
            [&] { tecla(Qt::Key_F7); });
        r.verifyDone();
    });
    // 10 + 100 + 2,5: both additions survive only if the stock is raised in the database from its
    // current value. Writing back a value read earlier would lose one of them and give 12,5 or
    // 110.
    EXPECT_EQ(estoque("L1"), "112,5");
    EXPECT_EQ(status("107"), "C");
    EXPECT_EQ(status("113"), "C");
}

// ------------------------------------------------------------------ printouts

struct Impressao : PedidosOnline {
    QTemporaryDir pasta;
    Impressao()
    {
        for (const Pedido& p : std::initializer_list<Pedido> {
                 {"201", "2019-03-05 09:00:00", 12, "", 3, 150, "PEDIDO_ONLINE"},
                 {"202", "2019-03-10 09:00:00", 20, "", 13, 2000, "PEDIDO_ONLINE"},
                 {"203", "2019-03-07 09:00:00", 1, "JOAO DA SILVA", 30, 30, "PEDIDO_ONLINE", "E"},
                 {"204", "2019-03-08 09:00:00", 12, "", 3, 40, "PEDIDO_ONLINE"},
                 {"205", "2019-03-09 09:00:00", 12, "", 3, 50, "ORCAMENTO", "P"},
             })
            inserePedido(p);
        // A recognisable old text in every order. Where it is still there at the end, the printout
        // did not write the installments.
        cx().executa("UPDATE ORCAMENTO SET ORC_PARCDESC = 'ANTIGO'");
        // 201 has three installments, 202 has twenty so that its text outgrows the column limit,
        // and the others have none.
        QList<QString> parcelas {"('201', 1, 50), ('201', 2, 50), ('201', 3, 50)"};
        for (int i = 1; i <= 20; ++i)
            parcelas << QString("('202', %1, 100)").arg(i);
        cx().executa("INSERT INTO PARCELAS_ORCAMENTO (P_ORC_CODORC, P_ORC_PARC, P_ORC_VALOR) VALUES " + parcelas.join(", "));
        cx().executa("INSERT INTO ITEM_ORCAMENTO (ITORC_COD, ITORC_ITEM, ITORC_PROD, ITORC_QTD, ITORC_UNIT, ITORC_TOTAL) "
                     "VALUES ('201', '1', 'L1', 2, 75, 150), ('202', '1', 'N1', 10, 200, 2000), "
                     "('203', '1', 'L2', 1, 30, 30), ('203', '2', 'DEBITO', 1, 5, 5), ('204', '1', 'N1', 4, 10, 40), "
                     "('205', '1', 'L1', 1, 50, 50)");
        // Two companies tell the layouts apart: the order printout uses the one set in CONFIGURA,
        // number 2, while the reports of marked and of grouped orders use the first.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_RSOC, EMP_CNPJ, EMP_IE, EMP_END, EMP_CID, EMP_UF, EMP_TEL1) "
                     "VALUES (1, 'PRIMEIRA', 'PRIMEIRA LTDA', '11.222.333/0001-81', '111', 'RUA UM, 1', 'SANTOS', 'SP', "
                     "'(13)1111-1111'), (2, 'FESTAS BOM', 'FESTAS BOM LTDA', '22.333.444/0001-81', '222', 'RUA DOIS, 2', "
                     "'3550308', 'SP', '(11)2222-2222')");
        cx().executa("INSERT INTO CONFIGURA (CONF_COD_EMPRESA) VALUES ('2')");
    }
    QString pdf(const char* nome) { return pasta.filePath(QString(nome) + ".pdf"); }
    // The preview a button opens, its text read back.
    QString previa(ScriptedInteraction& r, const char* layout, const std::function<void()>& acao)
    {
        // The text is taken while the preview is still open and kept here, as the dialog is gone
        // when the action returns. The layout name serves both as the expected dialog and as the
        // PDF's name, so two previews of one layout in a test use the same path.
        QString texto;
        r.expectModal(layout, [&](QDialog* d) {
            texto = testsupport::textoDaPrevia(d, pdf(layout));
            return int(QDialog::Rejected);
        });
        acao();
        r.verifyDone();
        return texto;
    }
    static std::string parcdesc(const char* c) { return valor("SELECT ORC_PARCDESC FROM ORCAMENTO WHERE ORC_COD = ?", {c}); }
};

TEST_F(Impressao, TextoDasParcelasEPedidosDeDiasForaDeOrdem)
{
    naTela([&](FrmPedidosOnline&) {
        busca();
        // The list runs from the latest date to the earliest, while the printout below must run
        // the other way. 203 is not here because it is cancelled.
        ASSERT_EQ(codigos(), (QStringList {"202", "205", "204", "201"}));
        for (const char* c : {"201", "202", "204"})
            clicaPedido(c);
        // 203 is cancelled and not listed; marked, it prints too.
        cx().executa("UPDATE ORCAMENTO SET ORC_X = 'X', ORC_TERMINAL = ? WHERE ORC_COD = '203'", {EU});
        ScriptedInteraction r;
        const QString texto = previa(r, "ActvPedidoOnline", [&] { tecla(Qt::Key_F5); });
        for (const char* t : {"FESTAS BOM", "22.333.444/0001-81", "SAO PAULO", "MESA DOBRAVEL", "CADEIRA", "GUARDANAPO",
                              "PADARIA ESTRELA", "JOAO DA SILVA", "ANA", "BRUNO", "CAIO"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        EXPECT_FALSE(texto.contains("DEBITO"));   // no product row
        // By date (5, 7, 8, 10): the totals 150,00, 30,00, 40,00 and 2.000,00 in that order.
        EXPECT_LT(texto.indexOf("150,00"), texto.indexOf("30,00"));
        EXPECT_LT(texto.indexOf("30,00"), texto.indexOf("40,00"));
        EXPECT_LT(texto.indexOf("40,00"), texto.indexOf("2.000,00"));
        EXPECT_EQ(x("201"), "");   // searched again
    });
    const QString cinco(5, ' ');
    // Each installment is number, value and five spaces: 12 + 5 = 17 characters, three times 17 =
    // 51, the trailing spaces included.
    EXPECT_EQ(parcdesc("201"), ("1 - R$ 50,00" + cinco + "2 - R$ 50,00" + cinco + "3 - R$ 50,00" + cinco).toStdString());
    EXPECT_EQ(parcdesc("201").size(), 51u);
    // Twenty installments would need far more, so the text is cut at 100 characters, in the middle
    // of an installment if need be.
    EXPECT_EQ(parcdesc("202").size(), 100u);
    EXPECT_EQ(parcdesc("202").substr(0, 19), "1 - R$ 100,00     2");
    EXPECT_EQ(parcdesc("204"), "ANTIGO");   // no installments: kept
    EXPECT_EQ(parcdesc("205"), "ANTIGO");   // not marked
}

TEST_F(Impressao, SelecoesVaziasAvisamSemPrevia)
{
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        // F5, F8 and F6 each have their own message for an empty selection. For F6 the chosen
        // customer is asked for before anything else, as no order is marked either.
        r.expect(Icon::Information, platform::programTitle(), "Nenhum Registro Encontrado !", Button::Ok);
        tecla(Qt::Key_F5);
        r.expect(Icon::Information, platform::programTitle(), "Nenhum Registro Encontrado, selecione algum orçamento !",
                 Button::Ok);
        tecla(Qt::Key_F8);
        r.expect(Icon::Critical, platform::programTitle(), "Selecione um cliente para relatorio agrupado !", Button::Ok);
        tecla(Qt::Key_F6);
        r.verifyDone();
        r.expect(Icon::Information, ATENCAO, NENHUM, Button::Ok);
        opcao("OPTBONIFIQ");
        r.verifyDone();
        // F9 follows the chosen type and not the marks, so the option without orders is selected
        // first; that click searches and raises its own message.
        r.expect(Icon::Information, ATENCAO, "Nenhum registro de locação encontrado", Button::Ok);
        tecla(Qt::Key_F9);
        r.verifyDone();
    });
    // With nothing marked, F5 must stop before it rewrites the installment texts.
    EXPECT_EQ(parcdesc("201"), "ANTIGO");
}

TEST_F(Impressao, RelatorioEAgrupadoTomamAsMarcasDesteTerminal)
{
    // Marked by the other terminal, so its 40,00 must stay out: the total of the report is 150 +
    // 2.000 = 2.150,00.
    cx().executa("UPDATE ORCAMENTO SET ORC_X = 'X', ORC_TERMINAL = ? WHERE ORC_COD = '204'", {OUTRO});
    naTela([&](FrmPedidosOnline&) {
        busca();
        clicaPedido("201");
        clicaPedido("202");
        ScriptedInteraction r;
        QString texto = previa(r, "ActvRelPedidosMarcados", [&] { tecla(Qt::Key_F8); });
        for (const char* t : {"PRIMEIRA LTDA", "PADARIA ESTRELA", "MERCADO LUA", "SAO PAULO", "MESA DOBRAVEL", "GUARDANAPO",
                              "2.150,00"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        EXPECT_FALSE(texto.contains("40,00")) << "another terminal's marked order";
        escolheCliente(r, "12");
        r.verifyDone();
        // The customer search has emptied the X column, so this click marks 201 again instead of
        // unmarking it.
        clicaPedido("201");
        // F6 asks for the name of the person addressed before it opens the preview, so this answer
        // has to be announced ahead of the key.
        r.expectInput("aos Cuidados de:", QString("DONA MARIA"));
        texto = previa(r, "ActvRelAgrupadoCliente", [&] { tecla(Qt::Key_F6); });
        for (const char* t : {"PRIMEIRA LTDA", "PADARIA ESTRELA", "DONA MARIA", "Pedidos: 201", "MESA DOBRAVEL", "150,00"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        // GUARDANAPO is on 202, of customer 20, and on 204, marked by the other terminal. Its
        // absence checks both filters at once.
        EXPECT_FALSE(texto.contains("GUARDANAPO")) << "another customer's or another terminal's order";
    });
}

TEST_F(Impressao, ControleDeLocacaoPorOpcao)
{
    cx().executa("UPDATE ORCAMENTO SET ORC_TIPO_ORCAMENTO = 'TRANSITO', ORC_DTENTREGA = '2019-03-21' WHERE ORC_COD = '204'");
    cx().executa("UPDATE ORCAMENTO SET ORC_TIPO_ORCAMENTO = 'LOCACAO', ORC_VENC_LOCACAO = '2019-03-30' "
                 "WHERE ORC_COD = '201'");
    naTela([&](FrmPedidosOnline&) {
        busca();
        ScriptedInteraction r;
        QString texto = previa(r, "ActvControleLocacao", [&] { tecla(Qt::Key_F9); });   // PEDIDOS: rentals of 205
        EXPECT_TRUE(texto.contains("205")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("MESA DOBRAVEL"));
        // GUARDANAPO is no rental product, so it stays out here. The transit print further down
        // does list it, for order 204.
        EXPECT_FALSE(texto.contains("GUARDANAPO"));
        r.expect(Icon::Information, ATENCAO, NENHUM, Button::Ok);
        opcao("OPTTROCA");   // a search of exchanges: none
        r.verifyDone();
        r.expect(Icon::Information, ATENCAO, NENHUM, Button::Ok);
        opcao("OPTBONIFIQ");
        r.verifyDone();
        texto = previa(r, "ActvControleLocacao", [&] { tecla(Qt::Key_F9); });
        EXPECT_TRUE(texto.contains("Trânsito")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("204"));
        EXPECT_TRUE(texto.contains("21/03/2019"));
        EXPECT_TRUE(texto.contains("GUARDANAPO"));
    });
}

// Each layout on its own, to a PDF read back.
TEST_F(Impressao, CadaLayoutGeraSeuPdf)
{
    // Marks every order for this terminal, the cancelled 203 too, so that the selections have rows
    // without the form being opened.
    cx().executa("UPDATE ORCAMENTO SET ORC_X = 'X', ORC_TERMINAL = ?", {EU});
    sales::CondicoesImpressao c;
    // Builds the PDF without any preview and joins the text of its pages, so a search for a text
    // does not depend on the page it falls on.
    const auto le = [&](reports::Relatorio r, const char* nome) {
        EXPECT_TRUE(r.geraPdf(pdf(nome)));
        return testsupport::paginasPdf(pdf(nome)).join("\n");
    };
    QString t = le(sales::RelatorioImpressaoPedidos(sales::SelecaoImpressaoPedidos(cx(), c), sales::EmpresaDaImpressao(cx())),
                   "pedido");
    EXPECT_TRUE(t.contains("FESTAS BOM")) << t.toStdString();
    EXPECT_TRUE(t.contains("Pedido Nº"));
    EXPECT_TRUE(t.contains("Total do Pedido"));
    t = le(sales::RelatorioPedidosMarcados(sales::SelecaoPedidosMarcados(cx(), c), sales::PrimeiraEmpresa(cx())), "marcados");
    EXPECT_TRUE(t.contains("Relatório de Pedidos Selecionados")) << t.toStdString();
    EXPECT_TRUE(t.contains("Total geral"));
    // Narrows the same conditions to customer 12 for the grouped report: of the five marked
    // orders, 201, 204 and 205 remain. The rental report below takes no conditions, only the type.
    c.cliente = "12";
    t = le(sales::RelatorioAgrupadoCliente(sales::SelecaoAgrupadoCliente(cx(), c), sales::PrimeiraEmpresa(cx()), "ZE",
                                           sales::CodigosMarcadosDoTerminal(cx(), c)),
           "agrupado");
    EXPECT_TRUE(t.contains("Aos cuidados de: ZE")) << t.toStdString();
    EXPECT_TRUE(t.contains("Pedidos: 201, 204, 205"));
    t = le(sales::RelatorioControleLocacao(sales::SelecaoControleLocacao(cx(), sales::TipoPedidos::Pedidos),
                                           sales::TipoPedidos::Pedidos),
           "locacao");
    EXPECT_TRUE(t.contains("Controle de Produtos de Locação")) << t.toStdString();
    EXPECT_TRUE(t.contains("LOCACAO"));
}

} // namespace
