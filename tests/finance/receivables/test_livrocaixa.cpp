// The cash and bank book opened from "Conta Corrente": typed entries and exits,
// the day, month and period refreshes read back from ITEM_CAIXA and the grid,
// removing a line, the receipt reprint's bytes, the opening balances of CAIXA.
#include "finance/receivables/estadoreceber.h"
#include "finance/receivables/frmcontcorret.h"
#include "finance/receivables/livrocaixa.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/impressao.h"
#include "support/outroterminal.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/campos.h"
#include "widgets/editmonetario.h"
#include "widgets/grade.h"
#include "widgets/impressoras.h"
#include "widgets/mascara.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using finance::receivables::FrmContCorret;
using platform::Button;
using platform::Icon;

namespace {

// The fixture's constructor connects the general connection before its first call here, so helpers
// and tests can use it freely once a test body runs.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Title of the usual boxes. A few messages come under a plain "Atenção" without the dots, such as
// the refusals of a long remark or an invalid period, so those tests spell their title out.
const QString ATENCAO = QStringLiteral("Atenção...!");
// Colours are compared as numbers with red in the low byte, the reverse of Qt's 0xRRGGBB order.
// Green reads the same either way; red doesn't, and 0xFF0000 would be blue here.
constexpr int VERDE = 0x00FF00;
constexpr int VERMELHO = 0x0000FF;

// Flattens a query into one string, cells joined by a bar and rows by a line break, so a whole
// result is checked with a single comparison. Two rows of two columns read "E|1\nR|1". A query
// without rows gives "", which several tests use to say that nothing was written.
QString consultaTexto(const QString& sql, const QVariantList& v = {})
{
    QStringList linhas;
    for (core::Registros r = cx().consulta(sql, v); !r.eof(); r.proximo()) {
        QStringList l;
        for (int c = 0; c < r.colunas(); ++c)
            l << r.texto(c);
        linhas << l.join('|');
    }
    return linhas.join('\n');
}

// Every column of the book's rows but the identifier, in id order.
QString linhasDoLivro(const QString& onde = "1 = 1")
{
    // Dates are cast to text so that a zero date shows as stored, "0000-00-00 00:00:00". Amounts
    // are cast to two decimals so the expected strings don't depend on how the column prints its
    // number.
    return consultaTexto("SELECT ITCX_CODID, CAST(ITCX_DT AS CHAR), CAST(ITCX_DTLAN AS CHAR), CAST(ITCX_DTBA AS CHAR), "
                         "ITCX_NDOC, ITCX_BANC, ITCX_AGEN, ITCX_CONT, ITCX_CHEQ, ITCX_PED, ITCX_DSC, ITCX_MOTIV, "
                         "ITCX_FLAG, ITCX_POSI, CAST(CAST(ITCX_VALENT AS DECIMAL(19,2)) AS CHAR), CAST(CAST(ITCX_VALSAI AS DECIMAL(19,2)) AS CHAR) "
                         "FROM ITEM_CAIXA WHERE " + onde + " ORDER BY ITCX_ID");
}

// Adds an account of type BANCO. Tests of the cash account needn't call it, because opening the
// form creates account 1 when it is missing. The agency and account number matter, since the
// book's rows are tied to an account by them.
void conta(int codigo, const QString& dsc, const QString& age, const QString& con, const QString& loja = "")
{
    cx().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON, FPG_LOJA) "
                 "VALUES (?, ?, 'BANCO', ?, ?, ?)",
                 {codigo, dsc, age, con, loja});
}

// Status "A" is an active customer; one inserted with "I" has its receivables left out of the day
// refresh.
void cliente(int codigo, const QString& nome, const QString& status = "A")
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLISTATUS) VALUES (?, ?, ?)", {codigo, nome, status});
}

// The defaults make a receivable that today's refresh of account 1 posts: paid on the fixture's
// frozen date, by customer 7, whom the fixture inserts. Tests override just the fields they
// exercise. Designated initializers must follow the declaration order, so moving a field can break
// their calls.
struct Recebida {
    int id;
    int cliente = 7;
    // Code of the account that got the payment, stored in COR_FORMA_PAG. It's not the payment's
    // wording, which the insert below fixes as "PIX/QR" in COR_FORMA.
    const char* forma = "1";
    const char* pag = "2025-03-20";
    double varpac = 100;
    double acresc = 0;
    double desconto = 0;
    const char* status = "S";
    // The period view of an account that has a store selects by this value, whereas the day view
    // selects by the payment account.
    const char* emi = "1";
    const char* venc = "2025-03-20";
};

void recebida(const Recebida& r)
{
    // COR_VALOR is set to 999 so that code reading it instead of COR_VARPAC shows up at once in a
    // total. The form and log texts check the motive's wording: "PIX/QR" is listed as "PIXQR", and
    // from the log only the part after the bar appears, "PAGAMENTO 20/03/25".
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_CLI, COR_STATUS, COR_FORMA_PAG, COR_PAG, COR_VARPAC, "
                 "COR_VALOR, COR_ACRESC, COR_DESCONTO, COR_EMI, COR_VENC, COR_FORMA, COR_LOG) "
                 "VALUES (?, '1', ?, ?, ?, ?, ?, 999, ?, ?, ?, ?, 'PIX/QR', 'LANC 01/03 | PAGAMENTO 20/03/25')",
                 {r.id, r.cliente, QString(r.status), QString(r.forma), QString(r.pag), r.varpac, r.acresc, r.desconto,
                  QString(r.emi), QString(r.venc)});
}

// A payable with the same idea of defaults: settled today from account 1. A status of "N" leaves
// it open, which moves its value from the paid total to the one still to pay.
struct Paga {
    int id;
    const char* forma = "1";
    const char* pag = "2025-03-20";
    double varpac = 50;
    const char* status = "S";
    const char* venc = "2025-03-20";
};

void paga(const Paga& p)
{
    // As with receivables, 999 in CON_VALOR gives away a total taken from the wrong column.
    // Surcharge and discount aren't set here; one test forces them to NULL.
    cx().executa("INSERT INTO CONTAS (CON_ID, CON_LOJA, CON_FORMA_PAG, CON_PAG, CON_VARPAC, CON_VALOR, CON_STATUS, "
                 "CON_VENC) VALUES (?, '1', ?, ?, ?, 999, ?, ?)",
                 {p.id, QString(p.forma), QString(p.pag), p.varpac, QString(p.status), QString(p.venc)});
}

// Puts a typed line straight into the book, as if the operator had entered it earlier. The flag
// "L" marks typed rows, and "P" the ones a refresh posts. The default agency and account, both
// "1", are those of the cash account created on opening.
void linhaDigitada(const char* dia, const char* posi, double valor, const QString& age = "1", const QString& con = "1",
                   const char* motivo = "A MAO")
{
    const QDate d = QDate::fromString(QString(dia), "yyyy-MM-dd");
    const bool entrada = QString(posi) == "E";
    // The month key comes from the day, so "2025-03-20" gives "03/25". One of the two amount
    // columns gets the value and the other zero: "E" fills the entry, and "R", the exit, fills the
    // other.
    cx().executa("INSERT INTO ITEM_CAIXA (ITCX_CODID, ITCX_DT, ITCX_DTLAN, ITCX_AGEN, ITCX_CONT, ITCX_MOTIV, ITCX_FLAG, "
                 "ITCX_POSI, ITCX_VALENT, ITCX_VALSAI) VALUES (?, ?, ?, ?, ?, ?, 'L', ?, ?, ?)",
                 {d.toString("MM/yy"), QString(dia), QString(dia) + " 00:00:00", age, con, QString(motivo), QString(posi),
                  entrada ? valor : 0.0, entrada ? 0.0 : valor});
}

// Printers of the tests and the raw jobs sent to them.
struct Impressoras final : core::CatalogoImpressoras, core::CanalImpressao {
    // Installs the object as both printer catalogue and print channel. The program is handed its
    // address, so it has to outlive the clicks that print; tests declare it before opening the
    // form.
    Impressoras()
    {
        core::instalaCatalogoImpressoras(this);
        core::instalaCanalImpressao(this);
    }
    ~Impressoras() override
    {
        // Both hooks are cleared so that no later test reaches an object that has gone out of
        // scope.
        core::instalaCatalogoImpressoras(nullptr);
        core::instalaCanalImpressao(nullptr);
    }
    QStringList nomes() const override { return {"EPSON-CAIXA", "HP"}; }
    // The default differs from the first name listed, which lets a test tell a fallback to the
    // default printer from one that takes the first of the list.
    QString padrao() const override { return "HP"; }
    // Keeps the printer's name and the exact bytes of a job. A refused job sets the error text and
    // isn't recorded, so the list's size counts accepted jobs.
    bool enviaBruto(const QString& impressora, const QByteArray& dados, QString& erro) override
    {
        if (recusa) {
            erro = "fila parada";
            return false;
        }
        trabalhos << std::make_pair(impressora, dados);
        return true;
    }
    bool recusa = false;
    QList<std::pair<QString, QByteArray>> trabalhos;
};

// The form is opened inside naTela and reached through m_form, which is null at other times. Calls
// such as w, digita or clica therefore belong inside the function given to naTela; queries on the
// database may also run before or after it.
struct LivroCaixa : testing::Test {
    testsupport::AmbienteTemporario amb;
    FrmContCorret* m_form = nullptr;

    LivroCaixa()
    {
        // Linking the program and connecting the database come first, because the statements that
        // follow already run through the general connection.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is a shared instance, so rows from an earlier test would otherwise
        // change balances and counts here.
        for (const char* t : {"ITEM_CAIXA", "ITEM_CAIXA_TMP", "CAIXA", "FORMAS_PGT", "CAD_DESC", "CONTAS_RECEBER",
                              "CONTAS", "CLIENTES", "EMPRESAS", "RECEBER", "ALUNOS", "FRM_AUTORIZADOS",
                              "IT_AUTORIZADOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // The program's globals and the receivables state, including the flag for the month view,
        // live outside the form. Without a reset a test could start in the view the previous one
        // left.
        core::reiniciaGlobais();
        finance::receivables::reiniciaEstadoReceber();
        core::sessao().NRO_OPERADOR = "7";
        // Today is frozen at 20 March 2025, 10:00:00. The expected opening day, the launch dates
        // of typed lines, the days moved by AjustaSaldoCaixa and the key of a printout all depend
        // on it.
        platform::fixaAgora(QDateTime(QDate(2025, 3, 20), QTime(10, 0, 0)));
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'ALFA')");
        cx().executa("DELETE FROM IMP_MOV_CAIXA");
        // The printout's rows carry this name as "PC1", in capitals and without the hyphen. The
        // printing tests rely on that form of it.
        platform::setNomeComputador("pc-1");
        // The order is deliberately not alphabetical: the form lists ALUGUEL first. VENDA is the
        // standard description that most typing tests use.
        cx().executa("INSERT INTO CAD_DESC (DSC_TIPO, DSC_DSC) VALUES ('CAIXA', 'VENDA'), ('CAIXA', 'ALUGUEL')");
        cliente(7, "PADARIA ESTRELA");
        // Grants the operator the form and its buttons. A new button that a test clicks needs its
        // line here as well.
        testsupport::concedeFormulario("FRMCONTCORRET", QString::fromUtf8("MOVIMENTAÇÃO CONTAS"),
                                       {{"BTNENTRADA", "S", "Entrada"},
                                        {"BTNSAIDA", "S", "Saida"},
                                        {"BTNNOVO", "S", "Novo"},
                                        {"COMMAND1", "S", "Atualizar"},
                                        {"COMMAND2", "S", "Atualizar"},
                                        {"BTNMOV", "S", "Imprimir"},
                                        {"BTNREEPRIMI", "S", "Reimprimir Cupom"}});
    }
    ~LivroCaixa() override
    {
        // The computer name and the clock are process-wide, so they are released for the tests of
        // other fixtures.
        platform::setNomeComputador(QString());
        platform::fixaAgora(std::nullopt);
        finance::receivables::reiniciaEstadoReceber();
    }

    // Opens the form from the menu as an operator does and runs the steps while it is shown. A
    // failed ASSERT inside the steps leaves just that function, so the checks written after naTela
    // still run.
    void naTela(const std::function<void()>& acoes)
    {
        const bool aberta = testsupport::abrePeloMenu<FrmContCorret>("btncont", "FrmContCorret", [&](FrmContCorret& f) {
            m_form = &f;
            acoes();
            m_form = nullptr;
        });
        // If the menu didn't open the form, the steps never ran. Without this check such a test
        // would pass having verified nothing.
        EXPECT_TRUE(aberta);
    }
    FrmContCorret& form() { return *m_form; }
    template <class W = QWidget>
    W* w(const char* nome)
    {
        // The lookup needs both the object name and the type: a widget with the right name but
        // another class counts as missing and is reported by name.
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    core::Grade* grade() { return w<core::Grade>("GrdMov"); }
    void clica(const char* nome) { testsupport::clica(form(), nome); }
    // Typed into a box as the operator types: what it held selected and replaced.
    void digita(QWidget* caixa, const QString& texto)
    {
        // A combo box isn't a line edit, so its inner editor is used instead. A combo that can't
        // be edited has none, and the assertion below stops there.
        QLineEdit* l = qobject_cast<QLineEdit*>(caixa);
        if (auto* c = qobject_cast<QComboBox*>(caixa))
            l = c->lineEdit();
        ASSERT_NE(l, nullptr);
        // Moving the focus is part of what is tested, since the form reacts to it: focusing the
        // month box, for example, turns on the month view.
        l->setFocus();
        l->selectAll();
        // Clearing by key makes an empty text work too: keyClicks would send nothing and leave the
        // old content selected. For boxes with a date mask the callers type digits alone, as in
        // "18032025".
        QTest::keyClick(l, Qt::Key_Backspace);
        QTest::keyClicks(l, texto);
    }
    void digita(const char* nome, const QString& texto) { digita(w<QWidget>(nome), texto); }
    void dia(const QString& d) { digita("CmbdatMov", d); }
    // The book's account: the item of that code chosen with the keyboard.
    void escolheConta(int codigo)
    {
        // Goes up as many times as there are items, which reaches the first one from any starting
        // point, then down until the item's code matches. The search is bounded by the item count,
        // so an unknown code ends in the assertion rather than in an endless loop.
        auto* c = w<QComboBox>("cmbTipo");
        c->setFocus();
        for (int i = 0; i < c->count(); ++i)
            QTest::keyClick(c, Qt::Key_Up);
        for (int i = 0; i < c->count() && finance::receivables::CodigoDaContaDoItem(c->currentText()) != codigo; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(finance::receivables::CodigoDaContaDoItem(c->currentText()), codigo);
    }
    QString total(const char* nome) { return w<core::EditMonetario>(nome)->text(); }
    // The grid's data rows (without the trailing empty row), the columns asked.
    QStringList linhasDaGrade(std::initializer_list<int> colunas = {0, 2, 3, 4, 5, 6, 12, 13})
    {
        // Row 0 holds the captions and the last row is empty, so Rows() is the number of lines
        // plus two: a day with just its opening balance has 3. The default columns are the kind,
        // launch date, motive, value, D/C, balance, document number and description.
        QStringList l;
        for (int r = 1; r < grade()->Rows() - 1; ++r) {
            QStringList c;
            for (int k : colunas)
                c << grade()->TextMatrix(r, k);
            l << c.join('|');
        }
        return l;
    }
    int corDaLinha(int linha)
    {
        // The colour is read from the current cell, so the grid's selection moves to this line.
        // Keep that in mind before a step that acts on the selected line.
        grade()->setRow(linha);
        grade()->setCol(3);
        return grade()->CellForeColor();
    }
    // "Imprimir": the cash flow's preview as text; durante runs while it is shown.
    QString imprime(const std::function<void()>& durante = {})
    {
        // Shared ownership, because the handler stored in the script writes the text that is
        // returned after the dialog has closed.
        auto texto = std::make_shared<QString>();
        testsupport::ScriptedInteraction r;
        // Runs of blanks and line breaks become one space, so the texts searched for must have
        // single spaces. The preview is rendered to a file in the test's temporary folder.
        r.expectModal("ActvRelMovCX", [&, texto](QDialog* d) {
            *texto = testsupport::textoDaPrevia(d, amb.raiz() + "/fluxo.pdf").simplified();
            if (durante)
                durante();
            return int(QDialog::Accepted);
        });
        // The handler has to be registered before the click, since the click doesn't return until
        // the preview closes.
        clica("btnmov");
        r.verifyDone();
        return *texto;
    }
    // Day "Atualizar" on the day box's date.
    void atualizaDia(const QString& d)
    {
        dia(d);
        clica("Command1");
    }
};

// ---- Opening -------------------------------------------------------------------

TEST_F(LivroCaixa, AbreNoDiaDeHojeNaPrimeiraContaECriaOCaixaUmaVez)
{
    conta(2, "BRADESCO", "1234", "5678", "A");
    // A receivable paid today makes the second opening meaningful: the grid must still list it
    // once, although the first opening has already posted it.
    recebida({.id = 1, .varpac = 40});
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        naTela([&] {
            EXPECT_EQ(form().windowTitle(), QString::fromUtf8("Movimentação Contas - ALFA"));
            auto* contas = w<QComboBox>("cmbTipo");
            ASSERT_EQ(contas->count(), 2);
            EXPECT_EQ(contas->itemText(0), QString::fromUtf8("  1 - CAIXA - 1 - Agência:1 /  Conta:1 LOJA:"));
            EXPECT_EQ(contas->itemText(1), QString::fromUtf8("  2 - BRADESCO - BANCO - Agência:1234 /  Conta:5678 LOJA:A"));
            EXPECT_EQ(contas->currentText(), contas->itemText(0));
            EXPECT_EQ(w<QLineEdit>("txtAgencia")->text(), "1");
            EXPECT_EQ(w<QLineEdit>("txtConta")->text(), "1");
            EXPECT_EQ(w<core::MascaraEdit>("TXTDTCaixa")->text(), "20/03/2025");
            auto* dias = w<QComboBox>("CmbdatMov");
            EXPECT_EQ(dias->currentText(), "20/03/2025");
            // The day list runs from today back to the first of the month, newest first: 20 March
            // gives 20 items, the last being 01/03/2025.
            ASSERT_EQ(dias->count(), 20);
            EXPECT_EQ(dias->itemText(0), "20/03/2025");
            EXPECT_EQ(dias->itemText(19), "01/03/2025");
            EXPECT_EQ(w<QComboBox>("Combo1")->currentText(), "03/25");
            EXPECT_EQ(w<QComboBox>("txtDesc")->count(), 2);
            EXPECT_EQ(w<QComboBox>("txtDesc")->itemText(0), "ALUGUEL");
            EXPECT_EQ(w<QLineEdit>("TXTVALOR")->text(), "0,00");
            EXPECT_EQ(w<QLineEdit>("TXTBanco")->text(), "0");
            EXPECT_FALSE(finance::receivables::MOVIMENTO_POR_MES());
            // The day view of today for account 1.
            EXPECT_EQ(linhasDaGrade({0, 2, 3, 4, 5}),
                      QStringList({"SALDO|20/03/2025|SALDO INICIAL|0,00|S",
                                   QString::fromUtf8("Crédito|20/03/2025|PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )|40,00|C")}));
            // Captions and widths (twips, within a pixel).
            const QList<std::pair<const char*, int>> colunas {
                {"Créd./Déb.", 0}, {"Data Baixa", 0}, {"Data Lanc", 1200}, {"Motivo", 7500}, {"Valor R$", 1200},
                {"D/C", 650}, {"Saldo", 2200}, {"Banco", 700}, {"Agência", 1200}, {"Conta", 1200},
                {"N°Cheque", 1200}, {"Nº Pedido", 1500}, {"Nº Doc.", 1200}, {"Descrição", 11370},
                {"ID Conta", 1200}, {"ID caixa", 1200}};
            ASSERT_EQ(grade()->Cols(), colunas.size());
            for (int c = 0; c < grade()->Cols(); ++c) {
                EXPECT_EQ(grade()->TextMatrix(0, c), QString::fromUtf8(colunas[c].first));
                EXPECT_NEAR(grade()->ColWidth(c), colunas[c].second, 15) << colunas[c].first;
                // An expected width of 0 stands for a hidden column, so here just the first two
                // are hidden.
                EXPECT_EQ(grade()->isColumnHidden(c), colunas[c].second == 0) << colunas[c].first;
            }
        });
    }
    // A single line in the result shows that the second opening found the account and didn't
    // insert it again.
    EXPECT_EQ(consultaTexto("SELECT FPG_COD, FPG_CON, FPG_TIPO, FPG_AGE, FPG_DSC FROM FORMAS_PGT WHERE FPG_COD = 1"),
              "1|1|1|1|CAIXA");
}

// Code 1 is already taken by another description. Opening the form must neither rename it to CAIXA
// nor add a second row, so the whole table is compared.
TEST_F(LivroCaixa, ContaUmDeOutraDescricaoFicaComoEsta)
{
    conta(1, "GAVETA", "9", "9");
    naTela([&] { EXPECT_EQ(w<QLineEdit>("txtAgencia")->text(), "9"); });
    EXPECT_EQ(consultaTexto("SELECT FPG_COD, FPG_DSC, FPG_AGE FROM FORMAS_PGT"), "1|GAVETA|9");
}

// In expect, the fourth argument is the answer given and the fifth the button preselected. Both
// ways out, the exit button and Escape, must ask the same question. "No" keeps the form open, and
// "Yes" closes it with the Rejected result.
TEST_F(LivroCaixa, SairPerguntaComNaoPreSelecionado)
{
    naTela([&] {
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, QString::fromUtf8("Deseja realmente sair do formulário?"), Button::No,
                 Button::No);
        clica("btnexit");
        r.verifyDone();
        EXPECT_TRUE(form().isVisible());
        r.expect(Icon::Question, ATENCAO, QString::fromUtf8("Deseja realmente sair do formulário?"), Button::Yes,
                 Button::No);
        QTest::keyClick(w<QWidget>("TXTDTCaixa"), Qt::Key_Escape);
        r.verifyDone();
        EXPECT_EQ(form().result(), int(QDialog::Rejected));
    });
}

// ---- Typing lines ---------------------------------------------------------------

TEST_F(LivroCaixa, EntradaESaidaGravamCadaColunaEAtualizamODia)
{
    // One expected row per button. The two differ in the position, "E" or "R", and in which amount
    // column is filled; the rest of the row must be identical.
    struct Caso {
        const char* botao;
        const char* pergunta;
        const char* esperado;
    };
    for (const Caso& c : {Caso {"btnEntrada", "Deseja fazer uma Entrada?",
                                "03/25|2025-03-18|2025-03-20 00:00:00|0000-00-00 00:00:00|NF 10|341|1|1|CH 77|55|VENDA|"
                                "PAGO EM DINHEIRO|L|E|1234.57|0.00"},
                          Caso {"btnSaida", "Deseja fazer uma retirada?",
                                "03/25|2025-03-18|2025-03-20 00:00:00|0000-00-00 00:00:00|NF 10|341|1|1|CH 77|55|VENDA|"
                                "PAGO EM DINHEIRO|L|R|0.00|1234.57"}}) {
        SCOPED_TRACE(c.botao);
        // The two cases share a test, so the entry must go before the exit is typed. Otherwise it
        // would change the balance and the row comparison.
        cx().executa("DELETE FROM ITEM_CAIXA");
        naTela([&] {
            // The typed date goes to ITCX_DT, while the launch date stays today. That's why the
            // line shows in today's view, dated 20/03/2025, though the 18th was typed.
            digita("TXTDTCaixa", "18032025");
            digita("txtDesc", "venda");
            // The boxes are typed in forms that need normalising: three decimals are stored as
            // 1234.57, small letters as capitals, and the order number 055 as 55.
            digita("TXTVALOR", "1.234,567");
            digita("TxtObs", "pago em dinheiro");
            digita("txtTitulo", "nf 10");
            digita("TXTBanco", "341");
            digita("txtCheque", "ch 77");
            digita("txtpedido", "055");
            testsupport::ScriptedInteraction r;
            r.expect(Icon::Information, ATENCAO, QString::fromUtf8(c.pergunta), Button::Yes, Button::No);
            clica(c.botao);
            r.verifyDone();
            EXPECT_EQ(linhasDoLivro(), QString::fromUtf8(c.esperado));
            // The day refreshed: the line listed with its balance; the boxes kept.
            const bool entrada = QString(c.botao) == "btnEntrada";
            // Row 1 is always the opening balance, with an empty running balance, so the new line
            // is row 2. An exit of 1.234,57 on an opening of zero brings the balance to -1.234,57.
            EXPECT_EQ(linhasDaGrade(),
                      QStringList({"SALDO|20/03/2025|SALDO INICIAL|0,00|S|||",
                                   QString::fromUtf8(entrada ? "Crédito|20/03/2025|PAGO EM DINHEIRO|1.234,57|C|1.234,57|NF 10|VENDA"
                                                             : "Débito|20/03/2025|PAGO EM DINHEIRO|1.234,57|D|-1.234,57|NF 10|VENDA")}));
            EXPECT_EQ(corDaLinha(2), entrada ? VERDE : VERMELHO);
            EXPECT_EQ(total("mskentrada"), entrada ? "1.234,57" : "0,00");
            EXPECT_EQ(total("MskSaida"), entrada ? "0,00" : "1.234,57");
            EXPECT_EQ(total("mskpagos"), total("MskSaida"));
            EXPECT_EQ(total("MskSaldo"), entrada ? "1.234,57" : "-1.234,57");
            EXPECT_EQ(w<QLineEdit>("TxtObs")->text(), "PAGO EM DINHEIRO");
            // "Novo" empties the typing boxes.
            clica("btnNovo");
            // Each box goes back to its own blank value: text to empty, bank and order number to
            // "0", the amount to "0,00". The focus returns to the date for the next line.
            EXPECT_EQ(w<QLineEdit>("txtTitulo")->text(), "");
            EXPECT_EQ(w<QLineEdit>("TXTBanco")->text(), "0");
            EXPECT_EQ(w<QLineEdit>("txtpedido")->text(), "0");
            EXPECT_EQ(w<QLineEdit>("TXTVALOR")->text(), "0,00");
            EXPECT_EQ(w<QComboBox>("txtDesc")->currentText(), "");
            EXPECT_TRUE(w<QWidget>("TXTDTCaixa")->hasFocus());
        });
    }
}

// An impossible date in the typing box doesn't stop the entry. The message is shown first, the box
// gets today's date, and the question and the saving go on with it: the 32nd of January is stored
// as 2025-03-20.
TEST_F(LivroCaixa, DataInvalidaViraHoje)
{
    naTela([&] {
        digita("txtDesc", "VENDA");
        digita("TXTVALOR", "10");
        digita("TXTDTCaixa", "32012025");
        testsupport::ScriptedInteraction r;
        r.expect(Icon::None, platform::programTitle(), QString::fromUtf8("data inválida"), Button::Ok);
        r.expect(Icon::Information, ATENCAO, "Deseja fazer uma Entrada?", Button::Yes, Button::No);
        clica("btnEntrada");
        r.verifyDone();
        EXPECT_EQ(w<core::MascaraEdit>("TXTDTCaixa")->text(), "20/03/2025");
    });
    EXPECT_EQ(consultaTexto("SELECT CAST(ITCX_DT AS CHAR), CAST(CAST(ITCX_VALENT AS DECIMAL(19,2)) AS CHAR) FROM ITEM_CAIXA"),
              "2025-03-20|10.00");
}

// Each refusal in the order the checks run: a line with several faults gets
// the message of the first.
TEST_F(LivroCaixa, RecusasDaDigitacaoNaOrdem)
{
    struct Caso {
        const char* nome;
        const char* descricao;
        const char* dia;
        const char* valor;
        QString obs;
        Button resposta;
        Icon icone;
        const char* titulo;   // nullptr: the program's
        const char* mensagem; // nullptr: none after the question
    };
    const QString longa(300, 'X');
    // Each case keeps the faults that later checks would report. In "sem_descricao" the day and
    // the value are wrong too, yet just the description is named; "dia_invalido" still has a zero
    // value. "nao" has them all and gets no message, because the question comes before the checks.
    const Caso casos[] = {
        {"nao", "", "", "0", "", Button::No, Icon::None, nullptr, nullptr},
        {"sem_descricao", "  ", "32/01/2025", "0", "", Button::Yes, Icon::Critical, "Atenção...!",
         "Falta uma descrição parcial do lançamento."},
        {"dia_invalido", "VENDA", "32/01/2025", "0", "", Button::Yes, Icon::None, nullptr, "DATA INCORRETA!"},
        {"valor_zero", "VENDA", "20/03/2025", "0,00", "", Button::Yes, Icon::Critical, "Atenção...!",
         "Falta o Valor do lançamento."},
        {"valor_com_letras", "VENDA", "20/03/2025", "12a", "", Button::Yes, Icon::Critical, "Atenção...!",
         "Falta o Valor do lançamento."},
        {"obs_longa", "VENDA", "20/03/2025", "10", longa, Button::Yes, Icon::Critical, "Atenção",
         "Obs. aceita no máximo 255 caracteres, verifique."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        naTela([&] {
            digita("txtDesc", c.descricao);
            digita("TxtObs", c.obs);
            // The day checked is the one in the day box of the view, not the typing date, which an
            // invalid value turns into today.
            dia(c.dia);
            digita("TXTVALOR", c.valor);
            testsupport::ScriptedInteraction r;
            r.expect(Icon::Information, ATENCAO, "Deseja fazer uma retirada?", c.resposta, Button::No);
            // An entry without a message expects the question alone, as when it is answered with
            // "No".
            if (c.mensagem)
                r.expect(c.icone, c.titulo ? QString::fromUtf8(c.titulo) : platform::programTitle(),
                         QString::fromUtf8(c.mensagem), Button::Ok);
            clica("btnSaida");
            r.verifyDone();
        });
        // Checked after each case, so the case that let a row through is the one named in the
        // trace.
        EXPECT_EQ(linhasDoLivro(), "");
    }
}

// The match must be exact: "VENDAS" merely starts with a registered description and is refused,
// with the focus held in the box. "VENDA" lets Return move on.
TEST_F(LivroCaixa, DescricaoParcialPrecisaSerPadrao)
{
    naTela([&] {
        auto* desc = w<QComboBox>("txtDesc");
        digita(desc, "VENDAS");
        testsupport::ScriptedInteraction r;
        r.expect(Icon::None, platform::programTitle(), QString::fromUtf8("Descrição Não Encontrada."), Button::Ok);
        QTest::keyClick(desc->lineEdit(), Qt::Key_Return);
        r.verifyDone();
        EXPECT_TRUE(desc->lineEdit()->hasFocus());
        digita(desc, "VENDA");
        QTest::keyClick(desc->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(desc->lineEdit()->hasFocus());
    });
}

// Gaining the focus paints the box and selects its content, so typing replaces "0,00" without
// clearing it first. On leaving, the thousands point is dropped and the rest stays as typed:
// "1.5,0" becomes "15,0", not "15,00".
TEST_F(LivroCaixa, ValorPintadoNoFocoELimpoAoSair)
{
    naTela([&] {
        auto* valor = w<QLineEdit>("TXTVALOR");
        valor->setFocus();
        EXPECT_EQ(core::corFundoDoCampo(valor), 0x80FF80);
        EXPECT_EQ(valor->selectedText(), "0,00");
        QTest::keyClicks(valor, "1.5,0");
        QTest::keyClick(valor, Qt::Key_Return);
        EXPECT_TRUE(w<QWidget>("btnEntrada")->hasFocus());
        EXPECT_EQ(core::corFundoDoCampo(valor), 0xFFFFFF);
        EXPECT_EQ(valor->text(), "15,0");
    });
}

// ---- Accounts ----------------------------------------------------------------------

TEST_F(LivroCaixa, ContaDeCincoDigitosLidaInteira)
{
    // The two codes share their first four digits. Reading just four of them from the list item
    // would select account 1234 and show 30,00 instead of 70,00.
    conta(12345, "ITAU", "77", "12345-6");
    conta(1234, "OUTRA", "12", "1234-0");
    recebida({.id = 1, .forma = "12345", .varpac = 70});
    recebida({.id = 2, .forma = "1234", .varpac = 30});
    naTela([&] {
        escolheConta(12345);
        EXPECT_EQ(w<QLineEdit>("txtAgencia")->text(), "77");
        EXPECT_EQ(w<QLineEdit>("txtConta")->text(), "12345-6");
        clica("Command1");
        EXPECT_EQ(linhasDaGrade({3, 4}).value(1), QString::fromUtf8("PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )|70,00"));
        // Caption row, opening balance, one receivable and the empty last row: the other account's
        // receivable isn't listed.
        EXPECT_EQ(grade()->Rows(), 4);
    });
    // The query has no filter, so it also proves that nothing was posted for account 1234.
    EXPECT_EQ(consultaTexto("SELECT ITCX_AGEN, ITCX_CONT, CAST(CAST(ITCX_VALENT AS DECIMAL(19,2)) AS CHAR) FROM ITEM_CAIXA"),
              "77|12345-6|70.00");
}

// A text in the account box that names no account leaves the refresh without a target. It must
// clear the grid and the work table and leave the book alone.
TEST_F(LivroCaixa, SemContaOAtualizarSoEsvaziaAGradeEOTrabalho)
{
    linhaDigitada("2025-03-20", "E", 10);
    recebida({.id = 1});
    cx().executa("INSERT INTO ITEM_CAIXA_TMP (ITCX_MOTIV) VALUES ('RESTO')");
    naTela([&] {
        // Taken after opening, because the opening refresh has already posted the receivable. A
        // copy made earlier would differ for that reason alone.
        const QString antes = linhasDoLivro();
        auto* contas = w<QComboBox>("cmbTipo");
        contas->setEditText("Selecione a Forma");
        clica("Command1");
        EXPECT_EQ(grade()->Rows(), 2);
        EXPECT_EQ(grade()->TextMatrix(1, 3), "");
        EXPECT_EQ(consultaTexto("SELECT COUNT(*) FROM ITEM_CAIXA_TMP"), "0");
        EXPECT_EQ(linhasDoLivro(), antes);
    });
}

// ---- Day refresh ---------------------------------------------------------------------

TEST_F(LivroCaixa, DiaSemMovimento)
{
    // The movement lies nine days before the day refreshed, so it shows up solely through the
    // opening balance.
    linhaDigitada("2025-03-10", "E", 250);
    naTela([&] {
        atualizaDia("19/03/2025");
        EXPECT_EQ(linhasDaGrade({0, 2, 3, 4, 5, 6}), QStringList({"SALDO|19/03/2025|SALDO INICIAL|250,00|S|"}));
        EXPECT_EQ(grade()->Rows(), 3);
        EXPECT_EQ(total("mskSaldoIni"), "250,00");
        EXPECT_EQ(core::corTextoDoCampo(w<QWidget>("mskSaldoIni")), VERDE);
        EXPECT_EQ(total("MskIni"), "0,00");
        EXPECT_EQ(total("mskentrada"), "0,00");
        EXPECT_EQ(total("MskSaida"), "0,00");
        // Closing balance = opening + entries - exits, here 250 + 0 - 0.
        EXPECT_EQ(total("MskSaldo"), "250,00");
        EXPECT_EQ(w<QComboBox>("Combo1")->currentText(), "03/25");
    });
}

TEST_F(LivroCaixa, RecebidaComAcrescimoEDescontoEPagasDoDia)
{
    // The line's value is the instalment plus surcharge less discount: 100 + 5 - 2 = 103. The 700
    // received the day before becomes the opening balance, so the running balance goes 700, 803,
    // and 723 after the payables.
    recebida({.id = 1, .varpac = 100, .acresc = 5, .desconto = 2});
    recebida({.id = 2, .cliente = 8, .varpac = 500});                     // inactive customer
    recebida({.id = 3, .forma = "2", .varpac = 600});                     // another account
    recebida({.id = 4, .pag = "2025-03-19", .varpac = 700});              // another day
    cliente(8, "PARADO", "I");
    // Payables of the day are joined in one line, 50 + 30 = 80. The open one of 9 isn't posted and
    // counts in the total still to pay.
    paga({.id = 1, .varpac = 50});
    paga({.id = 2, .varpac = 30});
    paga({.id = 3, .varpac = 9, .status = "N"});
    // In SQL a sum with NULL gives NULL, so surcharge and discount have to be taken as zero or the
    // day's payables would vanish.
    cx().executa("UPDATE CONTAS SET CON_ACRESC = NULL, CON_DESCONTO = NULL");
    naTela([&] {
        // What stands in the cheque and description boxes at the time of the refresh is copied to
        // the posted rows, as the stored lines below show.
        digita("txtCheque", "CH1");
        digita("txtDesc", "VENDA");
        atualizaDia("20/03/2025");
        EXPECT_EQ(linhasDaGrade(),
                  QStringList({QString::fromUtf8("SALDO|20/03/2025|SALDO INICIAL|700,00|S|||"),
                               QString::fromUtf8("Crédito|20/03/2025|PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )|"
                                                 "103,00|C|803,00|Crédito|VENDA"),
                               QString::fromUtf8("Débito|20/03/2025|CONTAS PAGAS|80,00|D|723,00|Débito|VENDA")}));
        EXPECT_EQ(corDaLinha(1), VERDE);
        EXPECT_EQ(corDaLinha(2), VERDE);
        EXPECT_EQ(corDaLinha(3), VERMELHO);
        EXPECT_EQ(total("mskentrada"), "103,00");
        EXPECT_EQ(total("MskSaida"), "80,00");
        EXPECT_EQ(total("MskSaldo"), "723,00");
        // The installments' own values, not their launch's.
        EXPECT_EQ(total("mskrecebidas"), "100,00");
        EXPECT_EQ(total("mskpagar"), "9,00");
    });
    // Posted rows carry the flag "P" and hold "Crédito" or "Débito" in the document column. Two
    // rows in all confirm that the inactive customer, the other account and the other day posted
    // nothing.
    EXPECT_EQ(linhasDoLivro(),
              QString::fromUtf8("03/25|2025-03-20|2025-03-20 00:00:00|0000-00-00 00:00:00|Crédito|1|1|1|CH1|0|VENDA|"
                                "PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )|P|E|103.00|0.00\n"
                                "03/25|2025-03-20|2025-03-20 00:00:00|0000-00-00 00:00:00|Débito|1|1|1|CH1|0|VENDA|"
                                "CONTAS PAGAS|P|R|0.00|80.00"));
}

// A refresh replaces the posted rows of its day, so repeating it must change neither the lines nor
// the balances.
TEST_F(LivroCaixa, DuasAtualizacoesDeixamAsMesmasLinhas)
{
    recebida({.id = 1, .varpac = 100});
    recebida({.id = 2, .pag = "2025-03-18", .varpac = 20});
    paga({.id = 1, .varpac = 50});
    naTela([&] {
        atualizaDia("20/03/2025");
        const QStringList primeira = linhasDaGrade();
        const QString totais = total("mskSaldoIni") + total("MskSaldo");
        // The identifiers must differ after the second refresh. That proves it really removed and
        // inserted the rows; equal lines alone would also come from a refresh that did nothing.
        const QString ids = consultaTexto("SELECT GROUP_CONCAT(ITCX_ID) FROM ITEM_CAIXA");
        atualizaDia("20/03/2025");
        EXPECT_EQ(linhasDaGrade(), primeira);
        EXPECT_EQ(total("mskSaldoIni") + total("MskSaldo"), totais);
        EXPECT_EQ(total("mskSaldoIni"), "20,00");
        EXPECT_NE(consultaTexto("SELECT GROUP_CONCAT(ITCX_ID) FROM ITEM_CAIXA"), ids);
    });
    // The receivable of the 18th counts in the opening balance of 20,00 but has no row in the
    // book, since that day was never refreshed.
    EXPECT_EQ(consultaTexto("SELECT COUNT(*) FROM ITEM_CAIXA"), "2");
}

// Exits before the day can leave the opening below zero. The sign must show in both the box and
// the first grid line, each in red.
TEST_F(LivroCaixa, AberturaNegativaEmVermelho)
{
    linhaDigitada("2025-03-19", "R", 10);
    naTela([&] {
        atualizaDia("20/03/2025");
        EXPECT_EQ(total("mskSaldoIni"), "-10,00");
        EXPECT_EQ(core::corTextoDoCampo(w<QWidget>("mskSaldoIni")), VERMELHO);
        EXPECT_EQ(grade()->TextMatrix(1, 4), "-10,00");
        EXPECT_EQ(corDaLinha(1), VERMELHO);
    });
}

// The opening is built from receivables, payables and typed lines: 100 - 30 + 5 = 75. Posted rows
// repeat the first two, so counting them as well would make the result depend on which days
// somebody had refreshed.
TEST_F(LivroCaixa, AberturaNaoDependeDosDiasAtualizados)
{
    recebida({.id = 1, .pag = "2025-03-05", .varpac = 100});
    paga({.id = 1, .pag = "2025-03-06", .varpac = 30});
    linhaDigitada("2025-03-07", "E", 5);
    QString semAtualizar, comAtualizar;
    naTela([&] {
        atualizaDia("20/03/2025");
        semAtualizar = total("mskSaldoIni");
        for (const char* d : {"05/03/2025", "06/03/2025"})
            atualizaDia(d);
        // A posted row removed by hand counts no more than the receivable does.
        cx().executa("DELETE FROM ITEM_CAIXA WHERE ITCX_FLAG = 'P' AND ITCX_POSI = 'R'");
        // With the posted payable gone, the book's own rows would add up to 105. The expected 75
        // shows that the opening doesn't come from them.
        atualizaDia("20/03/2025");
        comAtualizar = total("mskSaldoIni");
    });
    EXPECT_EQ(semAtualizar, "75,00");
    EXPECT_EQ(comAtualizar, "75,00");
}

TEST_F(LivroCaixa, DiaInvalidoNaoEscreveNada)
{
    recebida({.id = 1});
    naTela([&] {
        // Opening the form has already posted today's receivable. Emptying the book here makes any
        // row found at the end the work of the refused refreshes.
        cx().executa("DELETE FROM ITEM_CAIXA");
        dia("32/01/2025");
        // The day button refreshes only a date.
        clica("Command1");
        testsupport::ScriptedInteraction r;
        r.expect(Icon::None, platform::programTitle(), "DATA INCORRETA!", Button::Ok);
        // The month button checks the day box too, so it refuses with a message although the month
        // itself is valid.
        clica("Command2");
        r.verifyDone();
        EXPECT_EQ(grade()->Rows(), 2);
        // The day is made valid again, so that the next refusal can come from month 13 alone.
        dia("20/03/2025");
        digita("Combo1", "13/25");
        r.expect(Icon::None, platform::programTitle(), "DATA INCORRETA!", Button::Ok);
        clica("Command2");
        r.verifyDone();
    });
    EXPECT_EQ(linhasDoLivro(), "");
}

// ---- Accounts kept apart ------------------------------------------------------------

TEST_F(LivroCaixa, ContasDaMesmaAgenciaSeparadas)
{
    // Both accounts have agency 1234 and differ by the account number. Selecting rows by agency
    // alone would mix their balances, 40 and 1000.
    conta(2, "BB A", "1234", "5678");
    conta(3, "BB B", "1234", "9999");
    linhaDigitada("2025-03-19", "E", 40, "1234", "5678");
    linhaDigitada("2025-03-20", "E", 7, "1234", "5678", "DA A");
    linhaDigitada("2025-03-19", "E", 1000, "1234", "9999");
    linhaDigitada("2025-03-20", "E", 3, "1234", "9999", "DA B");
    recebida({.id = 1, .forma = "2", .varpac = 11});
    recebida({.id = 2, .forma = "3", .varpac = 22});
    naTela([&] {
        escolheConta(3);
        clica("Command1");
        // Kept before switching accounts and compared afterwards, because the grid will by then
        // show account 2.
        const QStringList b = linhasDaGrade({3, 4});
        escolheConta(2);
        clica("Command1");
        EXPECT_EQ(linhasDaGrade({3, 4}),
                  QStringList({"SALDO INICIAL|40,00", "DA A|7,00",
                               QString::fromUtf8("PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )|11,00")}));
        EXPECT_EQ(b, QStringList({"SALDO INICIAL|1.000,00", "DA B|3,00",
                                  QString::fromUtf8("PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )|22,00")}));
    });
    // Account 2's refresh kept account 3's posted row.
    EXPECT_EQ(consultaTexto("SELECT ITCX_CONT, CAST(CAST(ITCX_VALENT AS DECIMAL(19,2)) AS CHAR) FROM ITEM_CAIXA WHERE ITCX_FLAG = 'P' "
                            "ORDER BY ITCX_CONT"),
              "5678|11.00\n9999|22.00");
}

// ---- Month and period ------------------------------------------------------------------

TEST_F(LivroCaixa, MesAbreNoPrimeiroDiaDaCaixaDoMes)
{
    // The March opening is everything before the 1st: 100 typed on 27 February plus the 1 received
    // on the 10th make 101. The balance then runs 111, 131 and 126.
    linhaDigitada("2025-02-27", "E", 100);
    linhaDigitada("2025-03-02", "E", 10, "1", "1", "DIA 2");
    recebida({.id = 1, .pag = "2025-03-10", .varpac = 20});
    recebida({.id = 2, .pag = "2025-02-10", .varpac = 1});
    paga({.id = 1, .pag = "2025-03-12", .varpac = 5});
    naTela([&] {
        dia("15/03/2025");
        // Focusing the month box is enough to select the month view; the refresh itself comes with
        // the button.
        w<QComboBox>("Combo1")->setFocus();
        EXPECT_TRUE(finance::receivables::MOVIMENTO_POR_MES());
        clica("Command2");
        EXPECT_EQ(linhasDaGrade({2, 3, 4, 5, 6}),
                  QStringList({"01/03/2025|SALDO INICIAL|101,00|S|", "02/03/2025|DIA 2|10,00|C|111,00",
                               QString::fromUtf8("10/03/2025|PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )|20,00|C|131,00"),
                               "12/03/2025|CONTAS PAGAS|5,00|D|126,00"}));
        EXPECT_EQ(total("mskentrada"), "30,00");
        EXPECT_EQ(total("MskSaida"), "5,00");
        // Another year's month: its own rows, posted and listed.
        digita("Combo1", "02/25");
        clica("Command2");
        EXPECT_EQ(linhasDaGrade({2, 3, 4}),
                  QStringList({"01/02/2025|SALDO INICIAL|0,00",
                               QString::fromUtf8("10/02/2025|PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )|1,00"),
                               "27/02/2025|A MAO|100,00"}));
        // The day button goes back to the day.
        clica("Command1");
        EXPECT_FALSE(finance::receivables::MOVIMENTO_POR_MES());
        EXPECT_EQ(w<QComboBox>("Combo1")->currentText(), "03/25");
    });
    // Each posted row takes the month key of its own day, and refreshing February left March's
    // rows in place.
    EXPECT_EQ(consultaTexto("SELECT ITCX_CODID, CAST(CAST(ITCX_DTLAN AS DATE) AS CHAR) FROM ITEM_CAIXA WHERE ITCX_FLAG = 'P' "
                            "ORDER BY ITCX_DTLAN"),
              "02/25|2025-02-10\n03/25|2025-03-10\n03/25|2025-03-12");
}

// The two receivables are crossed on purpose: the one issued by store B was paid into account 1,
// and the one paid into account 2 was issued by store A. The period view, going by store, must
// list 40,00, and the day view, going by account, 60,00.
TEST_F(LivroCaixa, PeriodoComLojaPostaAsRecebidasDaLoja)
{
    conta(2, "LOJA B", "22", "2", "B");
    recebida({.id = 1, .forma = "1", .pag = "2025-03-10", .varpac = 40, .emi = "B"});
    recebida({.id = 2, .forma = "2", .pag = "2025-03-11", .varpac = 60, .emi = "A"});
    naTela([&] {
        escolheConta(2);
        digita("mskdtinicio", "01032025");
        digita("mskdtfinal", "15032025");
        clica("cmdperiodo");
        EXPECT_EQ(linhasDaGrade({2, 4}), QStringList({"01/03/2025|0,00", "10/03/2025|40,00"}));
        // The day view posts (and opens) by payment account.
        atualizaDia("11/03/2025");
        // The opening stays at 0,00 although the period refresh posted 40,00 for the day before,
        // since that receivable doesn't belong to this account by payment.
        EXPECT_EQ(linhasDaGrade({2, 4}), QStringList({"11/03/2025|0,00", "11/03/2025|60,00"}));
    });
}

// An end before the start and an empty start are both refused. Unlike a refused month refresh,
// which leaves the grid empty, this keeps the lines already listed.
TEST_F(LivroCaixa, PeriodoInvalidoNaoEscreveNada)
{
    recebida({.id = 1, .pag = "2025-03-10"});
    naTela([&] {
        atualizaDia("10/03/2025");
        const QString antes = linhasDoLivro();
        const int linhas = grade()->Rows();
        for (const auto& [ini, fim] : QList<std::pair<QString, QString>> {{"15032025", "01032025"}, {"", "01032025"}}) {
            SCOPED_TRACE(ini.toStdString());
            digita("mskdtinicio", ini);
            digita("mskdtfinal", fim);
            testsupport::ScriptedInteraction r;
            r.expect(Icon::Critical, QString::fromUtf8("Atenção"), "Periodo invalido, verifique.", Button::Ok);
            clica("cmdperiodo");
            r.verifyDone();
            EXPECT_TRUE(w<QWidget>("mskdtinicio")->hasFocus());
            EXPECT_EQ(grade()->Rows(), linhas);
            EXPECT_EQ(linhasDoLivro(), antes);
        }
    });
}

// ---- Two workstations ------------------------------------------------------------------

TEST_F(LivroCaixa, DoisTerminaisAtualizandoODiaPostamUmaVez)
{
    recebida({.id = 1, .varpac = 100});
    paga({.id = 1, .varpac = 50});
    naTela([&] {
        // The other workstation has no form in this test, so its request is built by hand for the
        // same day and account that the form refreshes.
        finance::receivables::PedidoDoLivro p;
        p.inicio = p.fim = QDate(2025, 3, 20);
        p.codigoConta = 1;
        p.conta = {"1", "1", "1"};
        p.hoje = QDate(2025, 3, 20);
        p.pedido = "0";
        // Both refreshes delete and insert the same posted rows at about the same time. If they
        // interleaved, each could miss the other's rows and the receivable would be posted twice.
        testsupport::AoMesmoTempoQueOutroTerminal([&](core::Conexao& outro) { finance::receivables::AtualizaLivro(outro, p); },
                                                  [&] { atualizaDia("20/03/2025"); });
        // Captions, opening, one credit, one debit and the empty last row.
        EXPECT_EQ(grade()->Rows(), 5);
    });
    EXPECT_EQ(consultaTexto("SELECT ITCX_POSI, COUNT(*) FROM ITEM_CAIXA GROUP BY ITCX_POSI ORDER BY ITCX_POSI"),
              "E|1\nR|1");
}

// ---- Removing a line ---------------------------------------------------------------------

TEST_F(LivroCaixa, DuploCliqueRemoveALinhaEAPostadaVolta)
{
    // A typed line and a posted one are both needed, because removal ends differently: the typed
    // line is gone for good, whereas the receivable behind the posted one still exists.
    linhaDigitada("2025-03-20", "E", 10, "1", "1", "TYPED");
    recebida({.id = 1, .varpac = 100});
    naTela([&] {
        atualizaDia("20/03/2025");
        ASSERT_EQ(linhasDaGrade({3}), QStringList({"SALDO INICIAL", "TYPED",
                                                   QString::fromUtf8("PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )")}));
        const QString pergunta = QString::fromUtf8(
            "Deseja realmente Estornar esta conta? Contas Pagas, Estorno Somente No Contas A Pagar.");
        testsupport::ScriptedInteraction r;
        // No: nothing removed, the day listed again.
        r.expect(Icon::Information, ATENCAO, pergunta, Button::No, Button::No);
        testsupport::duploClique(*grade(), 2, 3);
        r.verifyDone();
        EXPECT_EQ(grade()->Rows(), 5);
        r.expect(Icon::Information, ATENCAO, pergunta, Button::Yes, Button::No);
        // Row 2 is the typed line at this point. Once it is gone the receivable moves up to row 2,
        // which is why the next double click uses the same position.
        testsupport::duploClique(*grade(), 2, 3);
        r.verifyDone();
        EXPECT_EQ(linhasDaGrade({3}).value(1), QString::fromUtf8("PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )"));
        EXPECT_EQ(consultaTexto("SELECT COUNT(*) FROM ITEM_CAIXA WHERE ITCX_FLAG = 'L'"), "0");
        // The posted row goes too, and comes back with the refresh the removal runs.
        r.expect(Icon::Information, ATENCAO, pergunta, Button::Yes, Button::No);
        testsupport::duploClique(*grade(), 2, 3);
        r.verifyDone();
        EXPECT_EQ(grade()->Rows(), 4);
        EXPECT_EQ(consultaTexto("SELECT COUNT(*) FROM ITEM_CAIXA WHERE ITCX_FLAG = 'P'"), "1");
        // The opening row names no line: nothing asked.
        testsupport::duploClique(*grade(), 1, 3);
    });
}

// ---- Receipt reprint -----------------------------------------------------------------------

TEST_F(LivroCaixa, ReimprimeOCupomDoRecebimento)
{
    Impressoras impressoras;
    platform::Instalacao::setValor("CUPOM_CAIXA_IMPRESSORA", "EPSON-CAIXA");
    platform::Instalacao::setValor("CUPOM_CAIXA_CABECALHO", "ESCOLA ALFA");
    platform::Instalacao::setValor("CUPOM_CAIXA_SLOGAN", "OBRIGADO!");
    // The receipt is assembled through two links: the book line's document number 321 finds the
    // RECEBER row, and its customer 45 finds the student. The due date and the remark come from
    // RECEBER, the amount from the book line.
    cx().executa("INSERT INTO RECEBER (RF_ID, RFCLI, RFVENC, RFOBS) VALUES (321, '45', '2025-03-10', 'MENSALIDADE')");
    cx().executa(QString::fromUtf8("INSERT INTO ALUNOS (CODALU, NOMALU, CURALU) VALUES (45, 'JOÃO', 'INGLÊS')"));
    linhaDigitada("2025-03-20", "E", 150.5);
    // linhaDigitada leaves the document number unset. The statement needs no filter because this
    // is the book's sole row.
    cx().executa("UPDATE ITEM_CAIXA SET ITCX_NDOC = '321'");
    // The accented letters are single Latin-1 bytes, not UTF-8. A hex escape takes in all the hex
    // digits that follow, so a name where the accent precedes a letter from A to F would need the
    // literal split. Seven line feeds at the end push the paper out.
    const QByteArray esperado = QByteArray(
        "===================================================\r\n"
        "           " " * * ESCOLA ALFA * *\r\n"   // column 12
        "===================================================\r\n"
        "\r\n"
        "   ALUNO:JO\xC3O\r\n"
        "   CURSO:INGL\xCAS\r\n"
        "\r\n"
        "  DATA/VENC.................. 10/03/2025\r\n"
        "  VALOR................. R$  150,50\r\n"
        "\r\n"
        "  OBS =>MENSALIDADE\r\n"
        "***************************************************\r\n"
        "  OBRIGADO!\r\n"
        "---------------------------------------------------\r\n"
        "\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    naTela([&] {
        atualizaDia("20/03/2025");
        // The receipt is that of the line selected, so the line is clicked first. The click goes
        // to the viewport, which is the widget that receives the mouse in a Qt table.
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {},
                          grade()->visualRect(grade()->model()->index(1, 3)).center());
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Information, ATENCAO, "Deseja reimprimir cupom?", Button::Yes, Button::No);
        // The first "Yes" prints one copy, and each further question offers another. Yes, Yes, No
        // therefore makes two jobs with the same bytes.
        r.expect(Icon::Information, ATENCAO, "Deseja imprimir novamente o cupom?", Button::Yes, Button::No);
        r.expect(Icon::Information, ATENCAO, "Deseja imprimir novamente o cupom?", Button::No, Button::No);
        clica("Btnreeprimi");
        r.verifyDone();
        ASSERT_EQ(impressoras.trabalhos.size(), 2);
        EXPECT_EQ(impressoras.trabalhos[0].first, "EPSON-CAIXA");
        // Byte for byte (Latin-1 maps each byte to one character, readable when it fails).
        EXPECT_EQ(QString::fromLatin1(impressoras.trabalhos[0].second), QString::fromLatin1(esperado));
        EXPECT_EQ(QString::fromLatin1(impressoras.trabalhos[1].second), QString::fromLatin1(esperado));
        // Refused by the spooler: said once, no second copy offered.
        impressoras.recusa = true;
        r.expect(Icon::Information, ATENCAO, "Deseja reimprimir cupom?", Button::Yes, Button::No);
        r.expect(Icon::Critical, ATENCAO,
                 QString::fromUtf8("Não foi possível imprimir o cupom na impressora EPSON-CAIXA."), Button::Ok);
        clica("Btnreeprimi");
        r.verifyDone();
        // No: nothing printed.
        impressoras.recusa = false;
        r.expect(Icon::Information, ATENCAO, "Deseja reimprimir cupom?", Button::No, Button::No);
        clica("Btnreeprimi");
        r.verifyDone();
        EXPECT_EQ(impressoras.trabalhos.size(), 2);
    });
}

// Without a configured printer the job goes to the default one, HP, and not to the first in the
// list. The line also has no document number, and its receipt is printed all the same.
TEST_F(LivroCaixa, CupomSemImpressoraConfiguradaVaiParaADaEstacao)
{
    Impressoras impressoras;
    platform::Instalacao::remove("CUPOM_CAIXA_IMPRESSORA");
    linhaDigitada("2025-03-20", "E", 1);
    naTela([&] {
        atualizaDia("20/03/2025");
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {},
                          grade()->visualRect(grade()->model()->index(1, 3)).center());
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Information, ATENCAO, "Deseja reimprimir cupom?", Button::Yes, Button::No);
        r.expect(Icon::Information, ATENCAO, "Deseja imprimir novamente o cupom?", Button::No, Button::No);
        clica("Btnreeprimi");
        r.verifyDone();
    });
    ASSERT_EQ(impressoras.trabalhos.size(), 1);
    EXPECT_EQ(impressoras.trabalhos[0].first, "HP");
}

// ---- Opening balances of the cash box -----------------------------------------------------

TEST_F(LivroCaixa, AjustaSaldoCaixaMoveOsDiasSeguintesAteHoje)
{
    // AjustaSaldoCaixa is called directly, without the form. The expected texts list each day's
    // opening balance, so a day moved by mistake shows up as well as one missed.
    struct Caso {
        const char* nome;
        const char* movimento;
        const char* tipo;
        const char* esperado;   // CX_DT:CX_INI from 2025-03-08 to 2025-03-21, missing days left out
    };
    // A movement changes the opening of the days after it, up to today. Dated the 10th, it moves
    // the 11th to the 20th, not the 10th or the 21st; dated today or tomorrow it moves none. "E"
    // adds and the other types tried, "S" and "R", subtract. The date is accepted in both
    // day-first and ISO form.
    const Caso casos[] = {
        {"ontem", "19/03/2025", "E", "08:100.000|09:100.000|10:100.000|11:100.000|12:100.000|13:100.000|14:100.000|15:100.000|16:100.000|17:100.000|18:100.000|19:100.000|20:112.500|21:100.000"},
        {"dez_dias", "10/03/2025", "E", "08:100.000|09:100.000|10:100.000|11:112.500|12:112.500|13:112.500|14:112.500|15:112.500|16:112.500|17:112.500|18:112.500|19:112.500|20:112.500|21:100.000"},
        {"saida", "2025-03-18", "S", "08:100.000|09:100.000|10:100.000|11:100.000|12:100.000|13:100.000|14:100.000|15:100.000|16:100.000|17:100.000|18:100.000|19:87.500|20:87.500|21:100.000"},
        {"outro_tipo", "18/03/2025", "R", "08:100.000|09:100.000|10:100.000|11:100.000|12:100.000|13:100.000|14:100.000|15:100.000|16:100.000|17:100.000|18:100.000|19:87.500|20:87.500|21:100.000"},
        {"hoje", "20/03/2025", "E", "08:100.000|09:100.000|10:100.000|11:100.000|12:100.000|13:100.000|14:100.000|15:100.000|16:100.000|17:100.000|18:100.000|19:100.000|20:100.000|21:100.000"},
        {"amanha", "21/03/2025", "E", "08:100.000|09:100.000|10:100.000|11:100.000|12:100.000|13:100.000|14:100.000|15:100.000|16:100.000|17:100.000|18:100.000|19:100.000|20:100.000|21:100.000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM CAIXA");
        for (int d = 8; d <= 21; ++d)
            cx().executa("INSERT INTO CAIXA (CX_DT, CX_INI) VALUES (?, 100)", {QDate(2025, 3, d).toString("yyyy-MM-dd")});
        // 12,499 is rounded to two decimals before it is applied, which gives 100 + 12.50 =
        // 112.500, or 87.500 when subtracted.
        finance::receivables::AjustaSaldoCaixa(cx(), *core::Decimal::le(u"12,499"), c.movimento, c.tipo);
        EXPECT_EQ(consultaTexto("SELECT GROUP_CONCAT(CONCAT(DATE_FORMAT(CX_DT, '%d'), ':', CX_INI + 0) ORDER BY CX_DT "
                                "SEPARATOR '|') FROM CAIXA"),
                  c.esperado);
    }
    // Missing days stay missing.
    cx().executa("DELETE FROM CAIXA");
    cx().executa("INSERT INTO CAIXA (CX_DT, CX_INI) VALUES ('2025-03-20', 1)");
    // Of the ten days from the 11th to the 20th just the last has a row, so 1 + 5 = 6 is written
    // there and no rows are created for the rest.
    finance::receivables::AjustaSaldoCaixa(cx(), core::Decimal(5), "10/03/2025", "E");
    EXPECT_EQ(consultaTexto("SELECT CAST(CX_DT AS CHAR), CX_INI + 0 FROM CAIXA"), "2025-03-20|6");
}

// ---- The printout ---------------------------------------------------------------------------

QString linhasImpressas()
{
    // The printout's rows exist while the preview is open and are removed afterwards. Tests read
    // them during the preview, and expect "" from here once it has closed.
    return consultaTexto("SELECT IMC_CODIGO, IMC_TERMINAL, IMC_ORDEM, CAST(IMC_DATA AS CHAR), IMC_MOTIVO, "
                         "CAST(CAST(IMC_VALOR AS DECIMAL(19,2)) AS CHAR), IMC_TIPO, "
                         "CAST(CAST(IMC_SALDO AS DECIMAL(19,2)) AS CHAR), IMC_DESCRICAO FROM IMP_MOV_CAIXA "
                         "ORDER BY IMC_TERMINAL, IMC_ORDEM");
}

// The running balance on paper is 20, then 30, 130 and 80. The open instalments, 3 to receive and
// 7 to pay, appear in the totals alone.
TEST_F(LivroCaixa, ImprimeODiaComAAberturaPrimeiroEOsOitoTotais)
{
    linhaDigitada("2025-03-19", "E", 20);
    linhaDigitada("2025-03-20", "E", 10, "1", "1", "TYPED");
    recebida({.id = 1, .varpac = 100});
    recebida({.id = 2, .varpac = 3, .status = "N"});
    paga({.id = 1, .varpac = 50});
    paga({.id = 2, .varpac = 7, .status = "N"});
    // What an interrupted print of this workstation left.
    cx().executa("INSERT INTO IMP_MOV_CAIXA (IMC_CODIGO, IMC_TERMINAL, IMC_ORDEM) VALUES ('PC1010101010101', 'PC1', 1)");
    naTela([&] {
        atualizaDia("20/03/2025");
        QString durante;
        const QString t = imprime([&] { durante = linhasImpressas(); });
        // The key joins the workstation, the date and the time of the frozen clock: PC1, 200325,
        // 100000. The opening line's empty balance cell is stored as 0.00, and it's numbered 1 to
        // come first.
        EXPECT_EQ(durante, QString::fromUtf8(
                               "PC1200325100000|PC1|1|2025-03-20|SALDO INICIAL|20.00|S|0.00|\n"
                               "PC1200325100000|PC1|2|2025-03-20|TYPED|10.00|C|30.00|\n"
                               "PC1200325100000|PC1|3|2025-03-20|PIXQR  (PAGAMENTO 20/03/25        PADARIA ESTRELA )|100.00|C|130.00|\n"
                               "PC1200325100000|PC1|4|2025-03-20|CONTAS PAGAS|50.00|D|80.00|"));
        const QStringList ordem {"SALDO INICIAL", "TYPED", "PADARIA ESTRELA", "CONTAS PAGAS"};
        qsizetype onde = 0;
        for (const QString& parte : ordem) {
            // Each search starts where the previous text was found, which checks the order and not
            // just the presence. A missing text gives -1 and fails the comparison.
            const qsizetype i = t.indexOf(parte, onde);
            EXPECT_GT(i, onde - 1) << parte.toStdString() << "\n" << t.toStdString();
            onde = i;
        }
        // Entries are 10 + 100 = 110 and the balance is 20 + 110 - 50 = 80. The received total
        // covers the instalment alone, without the typed line.
        for (const char* parte : {"FLUXO DE CAIXA OPERACIONAL", "Emissão: 20/03/2025", "Inicio: 20/03/2025",
                                  "Final: 20/03/2025", "Conta: 1 - CAIXA - 1 - Agência:1 / Conta:1 LOJA:",
                                  "Saldo Inicial R$: 20,00", "Saída Valor R$: 50,00", "Entrada Valor R$: 110,00",
                                  "Saldo Caixa R$: 80,00", "A Pagar R$: 7,00", "Pagos R$: 50,00", "A Receber R$: 3,00",
                                  "Recebidas R$: 100,00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(parte))) << parte << "\n" << t.toStdString();
    });
    EXPECT_EQ(linhasImpressas(), "");
}

// Start and end of the print: the day box for movements of one day (in any
// view), the period boxes for several days, the month's first and last day for
// a month view over several days.
TEST_F(LivroCaixa, InicioEFimDaImpressao)
{
    struct Caso {
        const char* nome;
        const char* visao;   // "dia", "periodo", "mes"
        std::vector<const char*> dias;
        const char* inicio;
        const char* fim;
    };
    // What counts is how many distinct days have movements, not the view: two lines on the 10th
    // still print the day box, 20/03/2025, as start and end, even though the line's own day is
    // another.
    const Caso casos[] = {
        {"periodo_um_dia", "periodo", {"2025-03-10", "2025-03-10"}, "20/03/2025", "20/03/2025"},
        {"periodo_dois_dias", "periodo", {"2025-03-10", "2025-03-12"}, "05/03/2025", "15/03/2025"},
        {"mes_varios_dias", "mes", {"2025-03-10", "2025-03-12"}, "01/03/2025", "31/03/2025"},
        {"mes_um_dia", "mes", {"2025-03-10"}, "20/03/2025", "20/03/2025"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM ITEM_CAIXA");
        for (const char* d : c.dias)
            linhaDigitada(d, "E", 1);
        naTela([&] {
            // The period is filled in for the month cases too, so that a print taking its dates
            // from the wrong boxes would show 05/03 and 15/03.
            digita("mskdtinicio", "05032025");
            digita("mskdtfinal", "15032025");
            if (QString(c.visao) == "periodo")
                clica("cmdperiodo");
            else
                clica("Command2");
            const QString t = imprime();
            EXPECT_TRUE(t.contains(QString("Inicio: ") + c.inicio)) << t.toStdString();
            EXPECT_TRUE(t.contains(QString("Final: ") + c.fim)) << t.toStdString();
        });
    }
}

// Quotes and line breaks must reach the table unchanged, which checks that the text isn't pasted
// into the SQL. The table keeps the first 500 characters.
TEST_F(LivroCaixa, MotivoLongoCortadoComQuebrasEAspas)
{
    linhaDigitada("2025-03-20", "E", 10, "1", "1", "X");
    naTela([&] {
        atualizaDia("20/03/2025");
        const QString longo = QString("D'A\"B\r\nC ") + QString(600, 'M');
        // Set in the grid alone, while the book still holds "X": the printout takes its lines from
        // what is listed. The text has 9 + 600 = 609 characters, so the last 109 are cut.
        grade()->setTextMatrix(2, 3, longo);
        QString guardado;
        const QString t = imprime([&] { guardado = consultaTexto("SELECT IMC_MOTIVO FROM IMP_MOV_CAIXA WHERE IMC_ORDEM = 2"); });
        EXPECT_EQ(guardado, longo.left(500));
        EXPECT_TRUE(t.contains("D'A\"B C MMMM")) << t.toStdString();
    });
    EXPECT_EQ(linhasImpressas(), "");
}

// With no lines listed, neither a preview nor a message may appear. The rows left by an earlier
// print of this workstation must still be removed.
TEST_F(LivroCaixa, GradeVaziaNaoImprimeNada)
{
    cx().executa("INSERT INTO IMP_MOV_CAIXA (IMC_CODIGO, IMC_TERMINAL, IMC_ORDEM) VALUES ('PC1010101010101', 'PC1', 1)");
    naTela([&] {
        w<QComboBox>("cmbTipo")->setEditText("Selecione a Forma");
        clica("Command1");
        ASSERT_EQ(grade()->Rows(), 2);
        // The script expects nothing, and its list of dialogs shown has to stay empty after the
        // click.
        testsupport::ScriptedInteraction r;
        clica("btnmov");
        EXPECT_TRUE(r.shown().isEmpty());
    });
    EXPECT_EQ(linhasImpressas(), "");
}

// An error raised while the preview is open is reported to the operator, and the rows already
// written for the print must be removed on that path as well.
TEST_F(LivroCaixa, PreviaQueFalhaNaoDeixaLinhas)
{
    linhaDigitada("2025-03-20", "E", 10);
    naTela([&] {
        atualizaDia("20/03/2025");
        testsupport::ScriptedInteraction r;
        r.expectModal("ActvRelMovCX", [](QDialog*) -> int { throw core::Erro("sem papel"); });
        r.expect(Icon::Critical, QString::fromUtf8("Atenção"), "sem papel", Button::Ok);
        clica("btnmov");
        r.verifyDone();
    });
    EXPECT_EQ(linhasImpressas(), "");
}

// PC1's key is the beginning of PC10's: each prints its own rows and neither
// removes the other's.
TEST_F(LivroCaixa, TerminaisPC1EPC10ImprimemAoMesmoTempo)
{
    platform::setNomeComputador("PC1");
    linhaDigitada("2025-03-20", "E", 10, "1", "1", "DO PC1");
    // One printed line in the order day, motive, value, type, balance and description. With one
    // row against the two of PC1, the counts tell the workstations apart.
    const QVector<finance::receivables::LinhaImpressaDoLivro> doOutro {
        {"20/03/2025", "DO PC10", "5,00", "C", "5,00", ""}};
    naTela([&] {
        atualizaDia("20/03/2025");
        QString durante;
        testsupport::AoMesmoTempoQueOutroTerminal(
            [&](core::Conexao& outro) {
                // Written through the other workstation's own connection while this one prints, so
                // the two inserts and the removal can overlap.
                finance::receivables::GravaImpressaoDoLivro(outro, "PC10", "PC10200325100000", doOutro);
            },
            [&] {
                const QString t = imprime([&] {
                    durante = consultaTexto("SELECT IMC_TERMINAL, COUNT(*) FROM IMP_MOV_CAIXA GROUP BY IMC_TERMINAL "
                                            "ORDER BY IMC_TERMINAL");
                    // PC10's own clean-up keeps PC1's rows.
                    core::Conexao& c = cx();
                    // Run while PC1's preview is open, then the row is written again. The clean-up
                    // must compare the whole name; a comparison by prefix would let PC1 remove the
                    // rows of PC10.
                    finance::receivables::ApagaImpressaoDoTerminal(c, "PC10");
                    finance::receivables::GravaImpressaoDoLivro(c, "PC10", "PC10200325100000", doOutro);
                });
                EXPECT_TRUE(t.contains("DO PC1")) << t.toStdString();
                // Needed besides the check above, because "DO PC10" also contains "DO PC1" and
                // would satisfy it by itself.
                EXPECT_FALSE(t.contains("DO PC10")) << t.toStdString();
            });
        // PC1 has its opening balance and its typed line. PC10 has one row, not two, since its
        // clean-up removed the earlier copy.
        EXPECT_EQ(durante, "PC1|2\nPC10|1");
    });
    // Closing the preview removed PC1's rows and left the other workstation's print untouched.
    EXPECT_EQ(consultaTexto("SELECT IMC_TERMINAL, IMC_MOTIVO FROM IMP_MOV_CAIXA"), "PC10|DO PC10");
}

} // namespace
