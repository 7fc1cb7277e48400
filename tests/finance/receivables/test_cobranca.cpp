// The collection desk opened from the menu: loading customers, saving,
// selecting, closing and deleting calls, the three listings read back.
#include "finance/receivables/cobranca.h"
#include "finance/receivables/frmcobranca.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/editmonetario.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using finance::receivables::FrmCobranca;
using platform::Button;
using platform::Icon;

namespace {

// Every helper and test goes through this one global connection, the same one the fixture connects
// to the test database, so rows stored here are the rows the form reads.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The clock is frozen at this moment. It decides which call-backs are due on load, fills the
// form's date boxes with 20/03/2025 and supplies the stamp "=>20/03/2025   09:15:30" that saving
// appends to the note.
const QDateTime AGORA_COB(QDate(2025, 3, 20), QTime(9, 15, 30));
// Name under which the modal is expected. Its upper-case form is the module name in the permission
// rows.
const QString FORM_COB = QStringLiteral("FrmCobrança");
const QString SEM_RETORNO = QStringLiteral("Não há Registro de Retorno de Ligação.");

// The phones are stored as bare digits and the legal name is the name plus " LTDA". Both matter to
// later expectations: the loaded name box joins the two names, and saving copies the two phones
// without a mask.
void clienteCob(int codigo, const QString& nome, const QString& status = "A")
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLICID, CLIEND, CLITELREF, CLITELTRAB, CLISTATUS) "
                 "VALUES (?, ?, ?, 'ITU', 'RUA A', '1133334444', '11999998888', ?)",
                 {codigo, nome, nome + " LTDA", status});
}

// One stored call.
struct Chamada {
    // Tests fill this struct with designated initialisers, which C++ accepts only in declaration
    // order, so moving a field breaks the calls below.
    int cod;
    int cliente = 7;
    // The history lists the newest call date first, so this date decides in which grid row a call
    // appears.
    const char* lig = "2025-03-10";
    // Five days after the frozen clock, so a call left at its defaults is not due and the load
    // shows the "no call-back" notice. A default on or before 2025-03-20 would open the listing
    // instead and upset the tests that use the short naTela.
    const char* ret = "2025-03-25";
    // "A" is an open call, "F" a closed one and "E" a deleted one, as the tests below show.
    const char* flag = "A";
    const char* tempo = "00:05:00";
    const char* obs = "LIGOU";
    const char* telRet = "(11) 3333-4444";
};

// The customer code goes in as text, and the duration is sent with the date 1899-12-30 in front.
// Reads in these tests use TIME_FORMAT, so only the time part is compared.
void guardaChamada(const Chamada& c)
{
    cx().executa("INSERT INTO COBRANCA (COB_COD, COB_ATEND, COB_COD_GER, COB_TEL_1, COB_TEMPO, COB_DT_RET, COB_DT_LIG, "
                 "COB_TEL_RET, COB_FLAG, COB_OBS, COB_EMP, COB_TIPO) "
                 "VALUES (?, 'ANA', ?, '(11) 1111-2222', ?, ?, ?, ?, ?, ?, '1 - ALFA', 'Duvidas')",
                 {c.cod, QString::number(c.cliente), QString("1899-12-30 ") + c.tempo, c.ret, c.lig, c.telRet,
                  c.flag, c.obs});
}

// The amount is stored both as the installment value and as the full value. Status "N" is used for
// entries still to receive and "S" for paid ones.
void receberCob(int id, int cliente, const char* status, double varpac, const char* pag = nullptr)
{
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_CLI, COR_STATUS, COR_VARPAC, COR_VALOR, "
                 "COR_PARCELA, COR_VENC, COR_DTENTRADA, COR_DESC, COR_DOCUMENTO) "
                 "VALUES (?, '1', ?, ?, ?, ?, 1, '2025-03-30', '2025-03-01', 'MENSALIDADE', 'DOC')",
                 {id, cliente, status, varpac, varpac});
    // The payment date is written in a second step, so an entry without one keeps whatever the
    // column holds by default.
    if (pag)
        cx().executa("UPDATE CONTAS_RECEBER SET COR_PAG = ? WHERE COR_ID = ?", {QString(pag), id});
}

// Gives one stored call as text joined with "|", in the order of the SELECT, so a single
// comparison covers every column that is read. A code that does not exist gives an empty string.
QString linhaCob(int cod)
{
    // The dates are cast to text on the server, so the test compares the stored form, such as
    // 2025-03-28, rather than a converted date value.
    const core::Registros r = cx().consulta(
        "SELECT COB_ATEND, COB_COD_GER, COB_TEL_1, COB_TEL_2, COB_TEL_9, TIME_FORMAT(COB_TEMPO, '%H:%i:%s'), "
        "COB_E_MAIL1, COB_E_MAIL2, CAST(COB_DT_RET AS CHAR), CAST(COB_DT_LIG AS CHAR), COB_TEL_RET, COB_TEL_LIG, "
        "COB_FLAG, COB_OBS, COB_EMP, COB_TIPO FROM COBRANCA WHERE COB_COD = ?",
        {cod});
    QStringList l;
    // The eof check sits in the loop condition, so with no row found no column is read at all.
    for (int c = 0; !r.eof() && c < r.colunas(); ++c)
        l << r.texto(c);
    return l.join('|');
}

// Sums up the whole table as code:flag:note, for example "1:A:FICA|2:E:SAI". Sorting by code keeps
// the text stable, and an empty string means nothing is stored.
QString tabelaCob()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT COB_COD, COB_FLAG, COB_OBS FROM COBRANCA ORDER BY COB_COD");
         !r.eof(); r.proximo())
        l << r.texto(0) + ":" + r.texto(1) + ":" + r.texto(2);
    return l.join('|');
}

// Each test gets emptied tables, operator 7 with permissions, two companies and a frozen clock.
// The form exists only while naTela runs, so the helpers that reach into it belong inside the
// actions passed to naTela.
struct Cobranca : testing::Test {
    // Temporary environment whose root folder receives the PDF files that the preview helper
    // writes.
    testsupport::AmbienteTemporario amb;
    // Set just before the actions run and cleared right after them. form() and w() dereference it,
    // so calling them outside naTela would use a null pointer.
    FrmCobranca* m_form = nullptr;

    Cobranca()
    {
        programa::LigaPrograma();
        // Has to come before the first statement sent through cx(), which uses the global
        // connection made here.
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is reached through one shared instance, so rows left by an earlier
        // test are removed before new ones are stored.
        for (const char* t : {"COBRANCA", "CLIENTES", "CONTAS_RECEBER", "EMPRESAS", "SENHA_ABERTURA",
                              "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        // Ties three things together: the SENHA_ABERTURA row that gives the name MARIA, and the
        // operator column of both permission tables. MARIA is then the name on screen and the
        // attendant stored with a new call.
        core::sessao().NRO_OPERADOR = "7";
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNOM) VALUES (7, 'MARIA')");
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'ALFA'), (2, 'BETA')");
        // The time is fixed before any form is opened, because the load already reads today's
        // date.
        platform::fixaAgora(AGORA_COB);
        const QString modulo = FORM_COB.toUpper();
        // MOD_ID 1 is the number the item permissions below refer to as ID_MOD, so the two inserts
        // must agree.
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES ('COBRANÇA', '7', 1, ?, 'S')",
                     {modulo});
        // One permission row for each control the tests press or read, holding the control name in
        // upper case and its caption. The captions pass through fromUtf8 because "Fechar Cobrança"
        // has a letter outside ASCII.
        for (const auto& [c, caption] : QList<std::pair<const char*, const char*>> {
                 {"LBEXCG", "INICIA TEMPO"}, {"COMMAND1", "List. Retorno"}, {"SKINBUTTON1", "Salvar"},
                 {"COMMAND2", "Fechar Cobrança"}})
            cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                         "VALUES ('7', 1, ?, 'S', ?, 'CAPTION')",
                         {QString(c), QString::fromUtf8(caption)});
    }
    // The fixed time is shared by the whole process, so it is dropped here and does not reach the
    // tests that run next.
    ~Cobranca() override { platform::fixaAgora(std::nullopt); }

    // Opens the form from "Cobrança" of the menu: carga scripts what its load
    // shows (the call-back listing), acoes works the form.
    void naTela(const std::function<void(testsupport::ScriptedInteraction&)>& carga, const std::function<void()>& acoes)
    {
        std::unique_ptr<QDialog> principal(core::criaFormulario(QStringLiteral("MDICadastros"), QStringLiteral("Korvanto")));
        // Raised inside the modal callback and checked at the end, so a menu action that opens
        // nothing cannot pass as a test whose checks all held.
        bool aberta = false;
        testsupport::ScriptedInteraction roteiro;
        // What the load shows is scripted before the form's own modal, because the notice or
        // listing comes up before the form is run.
        carga(roteiro);
        roteiro.expectModal(FORM_COB, [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmCobranca>(d, [&](FrmCobranca& f) {
                m_form = &f;
                acoes();
                m_form = nullptr;
            });
        });
        // Triggering the action returns only when the dialog has been closed, so by the next line
        // the actions have run and the script can be checked for leftovers.
        principal->findChild<QAction*>("btncob")->trigger();
        roteiro.verifyDone();
        EXPECT_TRUE(aberta);
    }
    void naTela(const std::function<void()>& acoes)
    {
        // For tests that store no open call due by 20/03/2025: the load then shows this notice in
        // place of the listing. A test with a due call needs the two-argument form.
        naTela([](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Information, "Aviso..", SEM_RETORNO, Button::Ok);
        }, acoes);
    }
    FrmCobranca& form() { return *m_form; }
    template <class W = QWidget>
    W* w(const char* nome)
    {
        // A wrong name is reported here with the name itself, and the null pointer is then
        // returned to the caller.
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    core::Grade* historico() { return w<core::Grade>("MSFlexGrid1"); }
    void clica(const char* nome) { testsupport::clica(form(), nome); }
    // The lookup is started by the Enter key, not by setting the text, so the box first takes the
    // focus and then receives the key.
    void carregaCliente(const QString& codigo)
    {
        auto* cod = w<QLineEdit>("txtCod");
        cod->setText(codigo);
        cod->setFocus();
        QTest::keyClick(cod, Qt::Key_Return);
    }
    void cliqueNoHistorico(int linha, bool duplo = false)
    {
        // The row is counted as the grid counts it, header included, while the model leaves the
        // fixed rows out. With one fixed row, grid row 1 is model row 0.
        const QModelIndex i = historico()->model()->index(linha - historico()->FixedRows(), 1);
        const QPoint p = historico()->visualRect(i).center();
        // Mouse events go to the viewport, since visualRect gives viewport coordinates and item
        // views take their clicks there.
        QTest::mouseClick(historico()->viewport(), Qt::LeftButton, {}, p);
        if (duplo)
            QTest::mouseDClick(historico()->viewport(), Qt::LeftButton, {}, p);
    }
    int corDoTexto(int linha)
    {
        // CellForeColor reports the current cell, so the current cell has to be moved first. The
        // call therefore changes the grid's current row and column. The low byte is red: 255 is
        // red and 0xFF0000 is blue.
        historico()->setRow(linha);
        historico()->setCol(0);
        return historico()->CellForeColor();
    }
};

// ---- Opening and loading a customer -----------------------------------------

TEST_F(Cobranca, AbreSemRetornoDevidoAvisaEPreparaOsCampos)
{
    naTela([&] {
        EXPECT_EQ(form().windowTitle(), "Cobrança");
        EXPECT_EQ(w<QLabel>("SkinLabel4")->text(), "MARIA");
        EXPECT_EQ(w<QPushButton>("LBEXCG")->text(), "INICIA TEMPO");
        EXPECT_EQ(w<core::MascaraEdit>("MskDtCad")->text(), "20/03/2025");
        EXPECT_EQ(w<core::MascaraEdit>("MskIniplan")->text(), "20/03/2025");
        EXPECT_EQ(w<QComboBox>("CMBEMPRESAS3")->currentText(), "2 - BETA");
        // One entry more than the two companies stored by the fixture.
        EXPECT_EQ(w<QComboBox>("CMBEMPRESAS3")->count(), 3);
        EXPECT_EQ(w<QComboBox>("CMBTIP")->currentText(), "Cobrança");
        EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 0);
        // No customer is loaded yet, so the history holds only its header row.
        EXPECT_EQ(historico()->Rows(), 1);
    });
}

TEST_F(Cobranca, AbreComRetornoDevidoMostraAListagem)
{
    clienteCob(7, "PADARIA ESTRELA");
    clienteCob(8, "MERCADO SOL");
    // Due exactly today, which tests the edge of the rule: a call-back dated today is already
    // listed.
    guardaChamada({.cod = 1, .cliente = 7, .ret = "2025-03-20", .telRet = "(11) 5555-6666"});
    guardaChamada({.cod = 2, .cliente = 8, .ret = "2025-03-21"});                // not yet due
    guardaChamada({.cod = 3, .cliente = 8, .ret = "2025-03-01", .flag = "F"});   // closed
    // The modal callback is kept by the script and runs after the function that registered it has
    // returned. A copied shared pointer keeps the text valid for both sides.
    auto texto = std::make_shared<QString>();
    naTela(
        [&](testsupport::ScriptedInteraction& r) {
            r.expectModal("ActvListTel", [&, texto](QDialog* d) {
                *texto = testsupport::textoDaPrevia(d, amb.raiz() + "/retorno.pdf");
                return int(QDialog::Accepted);
            });
        },
        [] {});
    // Runs of blanks and line breaks are reduced to one blank, so the expected pieces match
    // whatever spacing the text taken from the page has.
    const QString t = texto->simplified();
    for (const char* parte : {"Listagem de Telefones para Cobrança", "Data de Emissão :", "PADARIA ESTRELA",
                              "20/03/2025", "(11) 5555-6666", "Página : 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(parte))) << parte << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains("MERCADO SOL")) << t.toStdString();
}

TEST_F(Cobranca, ClienteCarregadoComHistoricoEReceber)
{
    clienteCob(7, "PADARIA ESTRELA");
    clienteCob(9, "PARADO", "I");
    // Customer 7 gets an open, a closed and a deleted call. The deleted one must stay out of the
    // grid, which leaves the header and two rows, newest first: call 2 of 5 March, then call 1 of
    // 1 March.
    guardaChamada({.cod = 1, .lig = "2025-03-01", .tempo = "00:03:20", .obs = "PRIMEIRA"});
    guardaChamada({.cod = 2, .lig = "2025-03-05", .flag = "F", .obs = "FECHADA"});
    guardaChamada({.cod = 3, .lig = "2025-03-09", .flag = "E", .obs = "APAGADA"});
    guardaChamada({.cod = 4, .cliente = 9, .obs = "DO PARADO"});
    // Only the 120,50 entry is still to receive. The paid 80 must appear neither in the grid nor
    // in the total.
    receberCob(10, 7, "N", 120.5);
    receberCob(11, 7, "S", 80);
    receberCob(12, 9, "N", 55);
    naTela([&] {
        carregaCliente("7");
        EXPECT_EQ(w<QLineEdit>("txtNome")->text(), "PADARIA ESTRELA   / Raz.  PADARIA ESTRELA LTDA");
        EXPECT_EQ(w<QLineEdit>("txtCidade")->text(), "ITU");
        EXPECT_EQ(w<core::MascaraEdit>("mskTel")->text(), "1133334444");
        EXPECT_EQ(w<core::MascaraEdit>("mskCel")->text(), "11999998888");
        ASSERT_EQ(historico()->Rows(), 3);
        EXPECT_EQ(historico()->TextMatrix(1, 4), "FECHADA");
        // A closed call shows this mark in the column where an open call shows its duration, and
        // its text is blue.
        EXPECT_EQ(historico()->TextMatrix(1, 3), "FECHADA *****");
        EXPECT_EQ(corDoTexto(1), 0xFF0000);
        EXPECT_EQ(historico()->TextMatrix(2, 0), "ANA");
        EXPECT_EQ(historico()->TextMatrix(2, 1), "01/03/2025");
        EXPECT_EQ(historico()->TextMatrix(2, 2), "25/03/2025      TEF: (11) 3333-4444");
        EXPECT_EQ(historico()->TextMatrix(2, 3), "00:03:20");
        // Column 5 carries the call's code, which identifies the stored row behind the grid line.
        EXPECT_EQ(historico()->TextMatrix(2, 5), "1");
        auto* receber = w<core::Grade>("GrdPagar");
        // This grid has two rows besides its entries, so one entry makes three rows and an empty
        // list makes two, as seen below for customer 9.
        ASSERT_EQ(receber->Rows(), 3);
        // The code is padded to five characters in front of the name.
        EXPECT_EQ(receber->TextMatrix(1, 2), "    7 - PADARIA ESTRELA");
        EXPECT_EQ(receber->TextMatrix(1, 7), "120,50");
        EXPECT_EQ(w<core::EditMonetario>("MskTdev")->text(), "120,50");
        // An inactive customer is loaded, with nothing to receive.
        carregaCliente("9");
        EXPECT_EQ(historico()->Rows(), 2);
        EXPECT_EQ(w<core::Grade>("GrdPagar")->Rows(), 2);
        // Unknown codes: the message and an empty form.
        for (const char* codigo : {"123", "12a"}) {
            // An unknown number and a code with a letter end in the same message. Each gets its
            // own script, so a missing message is pinned to the code that caused it.
            testsupport::ScriptedInteraction r;
            r.expect(Icon::None, platform::programTitle(), "Cliente inativo ou Inválido", Button::Ok);
            carregaCliente(codigo);
            r.verifyDone();
            EXPECT_EQ(w<QLineEdit>("txtNome")->text(), "");
            EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "");
        }
    });
}

// ---- Saving -----------------------------------------------------------------

struct CasoSalvar {
    // Becomes the suffix of the test name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* nome;
    // Runs after the customer is loaded and a note is typed, so each case starts from a form that
    // could be saved and changes just what it is about.
    std::function<void(Cobranca&)> prepara;
    const char* mensagem;   // nullptr: saved
    // A null here means that no row may be stored. With a null message as well, the case expects a
    // silent refusal.
    const char* tempo;      // the stored duration when saved
};

class SalvarCobranca : public Cobranca, public testing::WithParamInterface<CasoSalvar> {};

TEST_P(SalvarCobranca, ComoEsperado)
{
    const CasoSalvar& c = GetParam();
    clienteCob(7, "PADARIA ESTRELA");
    naTela([&] {
        carregaCliente("7");
        w<QLineEdit>("Text5")->setText("PROMETEU PAGAR");
        c.prepara(*this);
        testsupport::ScriptedInteraction r;
        if (c.mensagem)
            r.expect(Icon::None, platform::programTitle(), QString::fromUtf8(c.mensagem), Button::Ok);
        clica("SkinButton1");
        r.verifyDone();
    });
    // Saved cases compare the duration of the single row; the refused ones check that the table is
    // still empty.
    if (c.tempo)
        EXPECT_EQ(cx().consulta("SELECT TIME_FORMAT(COB_TEMPO, '%H:%i:%s') FROM COBRANCA").texto(0), c.tempo);
    else
        EXPECT_EQ(tabelaCob(), "");
}

// A call saved without the stopwatch gets ten minutes. A note of blanks and dates that do not
// exist, such as 31/02/2025, are refused with a message, whereas an empty customer code is refused
// without one.
INSTANTIATE_TEST_SUITE_P(
    Casos, SalvarCobranca,
    testing::Values(
        CasoSalvar {"sem_cronometro_dez_minutos", [](Cobranca&) {}, nullptr, "00:10:00"},
        CasoSalvar {"cinco_passos",
                    [](Cobranca& t) {
                        // The first click starts the stopwatch and the second stops it. The timer
                        // step is called directly five times, each adding one second, so the test
                        // gets 00:00:05 without waiting.
                        t.clica("LBEXCG");
                        for (int i = 0; i < 5; ++i)
                            t.form().Timer1_Timer();
                        t.clica("LBEXCG");
                    },
                    nullptr, "00:00:05"},
        CasoSalvar {"sem_nota", [](Cobranca& t) { t.w<QLineEdit>("Text5")->setText("  "); }, "Falta a OBS.!", nullptr},
        CasoSalvar {"sem_cliente",
                    [](Cobranca& t) { t.w<QLineEdit>("txtCod")->clear(); }, nullptr, nullptr},
        CasoSalvar {"liguei_invalido", [](Cobranca& t) { t.w<core::MascaraEdit>("MskDtCad")->setText("31/02/2025"); },
                    "Data incorreta!", nullptr},
        CasoSalvar {"retornar_invalido",
                    [](Cobranca& t) { t.w<core::MascaraEdit>("MaskEdBox7")->setText("32/01/2025"); },
                    "Data incorreta!", nullptr}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Cobranca, SalvarGravaCadaColunaELimpa)
{
    clienteCob(7, "PADARIA ESTRELA");
    naTela([&] {
        carregaCliente("7");
        // Only the digits are given; the mask adds the rest, and "(11) 4444-5555" is what gets
        // stored. Text1 and Text2 below go through the same change.
        w<core::MascaraEdit>("MaskEdBox6")->setText("1144445555");
        w<QLineEdit>("Text3")->setText("joao-silva+x@exemplo.com.br");
        // The quotes become blanks when saved, giving " b @x.com", while the hyphen and plus sign
        // of the other address are kept.
        w<QLineEdit>("Text4")->setText("'b'@x.com");
        w<core::MascaraEdit>("MaskEdBox7")->setText("28/03/2025");
        w<core::MascaraEdit>("Text1")->setText("1122223333");
        w<core::MascaraEdit>("Text2")->setText("1133334444");
        w<QComboBox>("CMBEMPRESAS3")->setEditText("1 - ALFA");
        w<QComboBox>("CMBTIP")->setEditText("Google");
        w<QLineEdit>("Text5")->setText("VAI PAGAR");
        clica("SkinButton1");
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "");
        EXPECT_EQ(w<QLineEdit>("Text5")->text(), "");
        // A cleared masked box is not empty: it shows its mask with placeholders.
        EXPECT_EQ(w<core::MascaraEdit>("MaskEdBox7")->text(), "__/__/____");
        EXPECT_EQ(w<core::MascaraEdit>("Text1")->text(), "(__) ____-____");
        EXPECT_EQ(w<QComboBox>("CMBTIP")->currentText(), "");
        // Customer 7 had no calls when loaded, and the call just saved is not added to the grid,
        // so only the header row is there.
        EXPECT_EQ(historico()->Rows(), 1 + 0) << "the history keeps the last customer's rows";
    });
    // The code is assigned during the save, so the test looks up the highest one instead of
    // assuming a number.
    const QString linha = linhaCob(cx().consulta("SELECT MAX(COB_COD) FROM COBRANCA").campo(0).toInt());
    // The customer's phones as the boxes show them once loaded (unmasked), the
    // address kept whole, quotes of the other blanked by the light cleaning.
    EXPECT_EQ(linha.toStdString(), "MARIA|7|1133334444|11999998888|(11) 4444-5555|00:10:00|joao-silva+x@exemplo.com.br|"
                     " b @x.com|2025-03-28|2025-03-20|(11) 2222-3333|(11) 3333-4444|A|VAI PAGAR  =>20/03/2025   "
                     "09:15:30|1 - ALFA|Google");
}

TEST_F(Cobranca, NotaLongaRecusadaPelaColuna)
{
    clienteCob(7, "PADARIA ESTRELA");
    naTela([&] {
        carregaCliente("7");
        // The note has 603 characters against the limit of 500, and the quotes in front make it
        // pass through the cleaning as well.
        w<QLineEdit>("Text5")->setText("\"A'" + QString(600, u'B'));
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Critical, "Atenção", "OBS aceita no máximo 500 caracteres, verifique.", Button::Ok);
        clica("SkinButton1");
        r.verifyDone();
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "7") << "the form stays as typed";
    });
    // Only the first 40 characters are compared, which keeps a failure message short if the long
    // note was stored after all.
    EXPECT_EQ(tabelaCob().left(40).toStdString(), "");
}

// ---- History: selecting, closing, deleting ----------------------------------

TEST_F(Cobranca, FecharOfereceSoALinhaVermelhaEPerguntaAteEscolher)
{
    clienteCob(7, "PADARIA ESTRELA");
    // With the newest call first, call 2 is in grid row 1 and call 1 in row 2. The clicks below
    // depend on this order.
    guardaChamada({.cod = 1, .lig = "2025-03-01", .obs = "UM"});
    guardaChamada({.cod = 2, .lig = "2025-03-05", .obs = "DOIS"});
    naTela([&] {
        carregaCliente("7");
        {
            // Nothing clicked: nothing offered.
            testsupport::ScriptedInteraction r;
            clica("Command2");
            EXPECT_TRUE(r.shown().isEmpty());
        }
        cliqueNoHistorico(1);   // call 2
        cliqueNoHistorico(2);   // call 1: only this one is red now
        EXPECT_EQ(corDoTexto(1), 0);
        EXPECT_EQ(corDoTexto(2), 255);
        // Selecting a call also copies its stored note, return date, type and company into the
        // entry fields.
        EXPECT_EQ(w<QLineEdit>("Text5")->text(), "UM");
        EXPECT_EQ(w<core::MascaraEdit>("MaskEdBox7")->text(), "25/03/2025");
        EXPECT_EQ(w<QComboBox>("CMBTIP")->currentText(), "Duvidas");
        EXPECT_EQ(w<QComboBox>("CMBEMPRESAS3")->currentText(), "1 - ALFA");
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, "Atenção...!", "Deseja Fechar Esse Documento? Numero Id. Doc. 1", Button::Yes,
                 Button::No);
        // Closing the question window without a choice brings it up again, so it is scripted
        // twice: first closed, then answered.
        r.expectModal("FrmPergunta", [](QDialog* d) { return d->close(), int(QDialog::Rejected); });
        r.expectModal("FrmPergunta", [](QDialog* d) {
            // This button supplies the text "(CONTRATO FECHADO)", which is added to the end of the
            // stored note.
            d->findChild<QPushButton*>("cmd1")->click();
            return d->result();
        });
        clica("Command2");
        r.verifyDone();
        // The grid has been read again after the closing, so the row already shows the closed mark
        // without reloading the customer.
        ASSERT_EQ(historico()->Rows(), 3);
        EXPECT_EQ(historico()->TextMatrix(2, 3), "FECHADA *****");
    });
    EXPECT_EQ(tabelaCob(), "1:F:UM(CONTRATO FECHADO)|2:A:DOIS");
}

TEST_F(Cobranca, FecharSemClienteAvisaEParaTudo)
{
    clienteCob(7, "PADARIA ESTRELA");
    guardaChamada({.cod = 1, .obs = "UM"});
    naTela([&] {
        carregaCliente("7");
        cliqueNoHistorico(1);
        // The customer is removed after the row was picked. The confirmation still comes first and
        // the missing customer is noticed only after the Yes, with the stored call left as it was.
        w<QLineEdit>("txtCod")->clear();
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, "Atenção...!", "Deseja Fechar Esse Documento? Numero Id. Doc. 1", Button::Yes,
                 Button::No);
        r.expect(Icon::None, platform::programTitle(), "Nenhum Cliente Selecionado!", Button::Ok);
        clica("Command2");
        r.verifyDone();
    });
    EXPECT_EQ(tabelaCob(), "1:A:UM");
}

TEST_F(Cobranca, ExcluidaSaiDoHistoricoEDaListagemMasContaNoResultado)
{
    clienteCob(7, "PADARIA ESTRELA");
    clienteCob(8, "MERCADO SOL");
    guardaChamada({.cod = 1, .lig = "2025-03-02", .obs = "FICA"});
    guardaChamada({.cod = 2, .lig = "2025-03-04", .obs = "SAI"});
    // Customer 8 has a call but no payment: it counts in the listing of calls and must be absent
    // from the listing of paid accounts.
    guardaChamada({.cod = 3, .cliente = 8, .lig = "2025-03-04", .obs = "SEM PAGAMENTO"});
    // The two payments within March add up to 150 + 50,25 = 200,25, the total expected below.
    receberCob(10, 7, "S", 150, "2025-03-10");
    receberCob(11, 7, "S", 50.25, "2025-03-12");
    receberCob(12, 7, "S", 999, "2025-02-10");   // outside the period
    naTela([&] {
        carregaCliente("7");
        ASSERT_EQ(historico()->Rows(), 3);
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Information, "Atenção...!", "Deseja Excluir este Registro?", Button::Yes, Button::No);
        // Row 1 is call 2, the newer one, so the double click asks about deleting "SAI" and leaves
        // "FICA".
        cliqueNoHistorico(1, true);
        r.verifyDone();
        ASSERT_EQ(historico()->Rows(), 2);
        EXPECT_EQ(historico()->TextMatrix(1, 4), "FICA");
        // The same two boxes limit both listings: the calls by their call date and the payments by
        // their payment date.
        w<core::MascaraEdit>("MskIniplan")->setText("01/03/2025");
        w<core::MascaraEdit>("MskFimPlan")->setText("31/03/2025");
        auto ligacoes = std::make_shared<QString>();
        r.expectModal("ActvListTelLigou", [&, ligacoes](QDialog* d) {
            *ligacoes = testsupport::textoDaPrevia(d, amb.raiz() + "/ligacoes.pdf");
            return int(QDialog::Accepted);
        });
        clica("Command4");
        auto resultado = std::make_shared<QString>();
        r.expectModal("ActvListPag", [&, resultado](QDialog* d) {
            *resultado = testsupport::textoDaPrevia(d, amb.raiz() + "/resultado.pdf");
            return int(QDialog::Accepted);
        });
        clica("Command5");
        r.verifyDone();
        const QString l = ligacoes->simplified();
        EXPECT_TRUE(l.contains("FICA")) << l.toStdString();
        EXPECT_FALSE(l.contains("SAI ")) << l.toStdString();
        // Call 1 of customer 7 and call 3 of customer 8; the deleted call 2 is left out.
        EXPECT_TRUE(l.contains("NUMERO DE LIGAÇÕES ===>> 2")) << l.toStdString();
        const QString p = resultado->simplified();
        for (const char* parte : {"Listagem Contas Pagas Por Cobrança", "PADARIA ESTRELA", "02/03/2025", "200,25",
                                  "Total Pago 200,25"})
            EXPECT_TRUE(p.contains(QString::fromUtf8(parte))) << parte << "\n" << p.toStdString();
        EXPECT_TRUE(p.contains(" 200,25 2")) << "both calls counted, the deleted one too\n" << p.toStdString();
        EXPECT_FALSE(p.contains("MERCADO SOL")) << p.toStdString();
    });
    // Deleting only changes the flag to "E". The row and its note stay in the table, which is how
    // the paid listing can still count it.
    EXPECT_EQ(tabelaCob(), "1:A:FICA|2:E:SAI|3:A:SEM PAGAMENTO");
}

// ---- Listings ---------------------------------------------------------------

struct CasoTempo {
    // Durations of the two stored calls, followed by the sum as the listing prints it, with no
    // leading zero on the hours.
    const char* a;
    const char* b;
    const char* total;
};

class TempoDasLigacoes : public Cobranca, public testing::WithParamInterface<CasoTempo> {};

TEST_P(TempoDasLigacoes, SomaComTransporte)
{
    clienteCob(7, "PADARIA ESTRELA");
    guardaChamada({.cod = 1, .lig = "2025-03-02", .tempo = GetParam().a});
    guardaChamada({.cod = 2, .lig = "2025-03-03", .tempo = GetParam().b});
    naTela([&] {
        // Only the start is set, and the end stays as the form loaded it; the calls of 2 and 3
        // March still fall inside. No customer is loaded, as the listing does not need one.
        w<core::MascaraEdit>("MskIniplan")->setText("01/03/2025");
        testsupport::ScriptedInteraction r;
        auto texto = std::make_shared<QString>();
        r.expectModal("ActvListTelLigou", [&, texto](QDialog* d) {
            *texto = testsupport::textoDaPrevia(d, amb.raiz() + "/tempo.pdf");
            return int(QDialog::Accepted);
        });
        clica("Command4");
        r.verifyDone();
        const QString t = texto->simplified();
        EXPECT_TRUE(t.contains(QString("TEMPO GASTO ===>>> ") + GetParam().total)) << t.toStdString();
        EXPECT_TRUE(t.contains("NUMERO DE LIGAÇÕES ===>> 2")) << t.toStdString();
        EXPECT_TRUE(t.contains("LIGOU Nome de quem ligou")) << t.toStdString();
        // Label and value are separate texts on the page, so the extracted text may or may not
        // have a blank between them.
        EXPECT_TRUE(t.contains("ligouANA") || t.contains("ligou ANA")) << t.toStdString();
    });
}

// In the first case 30 + 45 = 75 seconds give 15 and carry a minute, then 40 + 30 + 1 = 71 minutes
// give 11 and carry an hour: 1:11:15. The second carries only minutes into hours, and the third
// only seconds into minutes.
INSTANTIATE_TEST_SUITE_P(Casos, TempoDasLigacoes,
                         testing::Values(CasoTempo {"00:40:30", "00:30:45", "1:11:15"},
                                         CasoTempo {"00:50:00", "00:20:10", "1:10:10"},
                                         CasoTempo {"00:00:40", "00:00:30", "0:01:10"}));

TEST_F(Cobranca, PeriodoInvalidoOuVazio)
{
    naTela([&] {
        testsupport::ScriptedInteraction r;
        w<core::MascaraEdit>("MskFimPlan")->setText("31/02/2025");
        r.expect(Icon::None, platform::programTitle(), "Data incorreta!", Button::Ok);
        clica("Command4");
        r.verifyDone();
        // After the message the focus goes back to the date that was refused, so the operator can
        // correct it at once.
        EXPECT_EQ(QApplication::focusWidget(), w("MskFimPlan"));
        // With a valid period the check passes, and since the tables are empty the listing gives
        // way to a notice.
        w<core::MascaraEdit>("MskFimPlan")->setText("31/03/2025");
        r.expect(Icon::Information, "Aviso..", "Não há informações para este solicitado.", Button::Ok);
        clica("Command5");
        r.verifyDone();
    });
}

} // namespace
