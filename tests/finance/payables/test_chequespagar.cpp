// The print positions window ("Tabulação") and the cheque window ("Cheques"),
// opened from their menu entries: their buttons, keys, lists and prints, with
// TABULACAO, CHEQUES_IMP and the positioned-text channel read back.
#include "finance/payables/chequespagar.h"
#include "finance/payables/frmcadtabula.h"
#include "finance/payables/frmpreenchercheques.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/impressao.h"
#include "support/outroterminal.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "support/textoimpresso.h"
#include "widgets/grade.h"
#include "widgets/impressoras.h"
#include "widgets/mascara.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using finance::payables::FrmCadTabula;
using finance::payables::FrmPreencherCheques;
using platform::Button;
using platform::Icon;

namespace {

// Asked for afresh on every call, so the helpers below use the general connection that the
// fixture's constructor has set up, and not a reference taken before it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = "Atenção";
// Raised by the position lookup when a field has no row in TABULACAO. The lookup runs once for the
// column and once for the line, so one missing field gives this message twice per cheque.
const QString SEM_POSICAO = "Nota ou Campo não encontrado no cadastro de tabulação, verifique !";

// Registers itself as the printer catalogue while it lives and leaves none behind when destroyed.
// The two names let a test tell a printer picked in the dialog (EPSON) from the fallback to the
// default one (PADRAO).
struct CatalogoCheques final : core::CatalogoImpressoras {
    CatalogoCheques() { core::instalaCatalogoImpressoras(this); }
    ~CatalogoCheques() override { core::instalaCatalogoImpressoras(nullptr); }
    QStringList nomes() const override { return {"EPSON", "PADRAO"}; }
    QString padrao() const override { return "PADRAO"; }
};

// One printed text: page, X, Y, font, size and text.
struct Impresso {
    // The printer's name is not held here; tests that care about it read it from the channel's own
    // records.
    int pagina;
    int x;
    int y;
    QString fonte;
    double tamanho;
    QString texto;
    // Compares all six members, the size with exact double equality. That holds because the sizes
    // expected here, 10 and 12, are whole numbers.
    bool operator==(const Impresso&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Impresso. Without it, a failed list comparison would show raw bytes instead of page, position
// and text.
void PrintTo(const Impresso& i, std::ostream* os)
{
    *os << "{p" << i.pagina << " " << i.x << "," << i.y << " " << i.fonte.toStdString() << " " << i.tamanho << " \""
        << i.texto.toStdString() << "\"}";
}

// Column and line are passed as text, which lets a test store a position such as "abc" that is no
// number.
void posicao(const QString& nota, const QString& campo, const QString& coluna, const QString& linha)
{
    cx().executa("INSERT INTO TABULACAO (TABU_NOTA, TABU_CAMPO, TABU_COLUNA, TABU_LINHA) VALUES (?, ?, ?, ?)",
                 {nota, campo, coluna, linha});
}

// The positions of "cheque" the printing tests use.
void posicoesDoCheque()
{
    // VALOR alone sits at X 8000 and PORTADOR alone at X 900. Later tests pick out the amounts and
    // the payees by those two values, so changing them here, or reusing them for another field,
    // breaks those filters.
    for (const auto& [campo, x, y] : std::initializer_list<std::tuple<const char*, const char*, const char*>> {
             {"VALOR", "8000", "300"},   {"EXTENSO1", "1500", "800"}, {"EXTENSO2", "500", "1100"},
             {"PORTADOR", "900", "1500"}, {"CIDADE", "5000", "1900"}, {"DIA", "6500", "1900"},
             {"MESEXTENSO", "7000", "1900"}, {"ANO", "9000", "1900"}, {"PREDATA", "1000", "2500"}})
        posicao("cheque", campo, x, y);
}

// Writes the row straight into the table, past the window and its checks. Amount and dates must
// therefore come already in their stored form, such as "1.234,56" and "05/03/2019". The flag "N"
// puts the cheque in the waiting list and "S" in the printed one.
void cheque(const QString& cod, const QString& portador, const QString& valor, const QString& emissao,
            const QString& predata = "", const QString& impresso = "N", const QString& cidade = "ITU")
{
    cx().executa("INSERT INTO CHEQUES_IMP (CHQ_COD, CHQ_PORTADOR, CHQ_VALOR, CHQ_CIDADE, CHQ_EMISSAO, CHQ_PREDATA, "
                 "CHQ_IMPRESSO) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {cod, portador, valor, cidade, emissao, predata, impresso});
}

// Every cheque row, by code.
QStringList cheques()
{
    QStringList l;
    // ABS orders the codes as numbers, so 10 comes after 9 even where the code is held as text.
    for (core::Registros r = cx().consulta("SELECT CHQ_COD, CHQ_PORTADOR, CHQ_VALOR, CHQ_CIDADE, CHQ_EMISSAO, "
                                           "CHQ_PREDATA, CHQ_IMPRESSO FROM CHEQUES_IMP ORDER BY ABS(CHQ_COD)");
         !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < 7; ++i)
            c << r.texto(i);
        // The printed flag is the last column, which is why tests can check it with
        // endsWith("|S").
        l << c.join('|');
    }
    return l;
}

// Returns the table as "document|field|column|line". The expected lists put "cheque" before
// "DUPLICATA", so they count on the database sorting without regard to case.
QStringList tabulacao()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT TABU_NOTA, TABU_CAMPO, TABU_COLUNA, TABU_LINHA FROM TABULACAO "
                                           "ORDER BY TABU_NOTA, TABU_CAMPO");
         !r.eof(); r.proximo())
        l << QStringList {r.texto(0), r.texto(1), r.texto(2), r.texto(3)}.join('|');
    return l;
}

QStringList linhas(const core::Grade* g)
{
    QStringList l;
    // Row 0 is the heading and the last row is the blank one the lists keep at the end, so both
    // are skipped. An empty list has Rows() equal to 2 and gives no lines; five cheques make 7
    // rows and give five lines.
    for (int linha = 1; linha < g->Rows() - 1; ++linha) {
        QStringList c;
        for (int col = 0; col < g->Cols(); ++col)
            c << g->TextMatrix(linha, col);
        l << c.join('|');
    }
    return l;
}

// Clicks the first cell of a row with a real mouse event, so the grid's own click handling runs.
void clique(core::Grade& grade, int linha)
{
    // Grid rows count the fixed heading rows but model rows do not: with one fixed row, linha 1 is
    // model row 0.
    const QModelIndex indice = grade.model()->index(linha - grade.FixedRows(), 0);
    // ASSERT leaves only this helper, not the test that called it; the failure is recorded and the
    // test goes on without the click.
    ASSERT_TRUE(indice.isValid()) << "row " << linha;
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, grade.visualRect(indice).center());
}

// Gives each test an empty pair of tables, a known printer catalogue, a recording print channel
// and a fixed clock. The members are built before the constructor's body runs and destroyed after
// the destructor's body, so the catalogue and the channel are in place for the whole life of a
// window.
struct Cheques : testing::Test {
    testsupport::AmbienteTemporario amb;
    CatalogoCheques catalogo;
    testsupport::TextoImpresso impresso;
    // Set only while the actions handed to naTabulacao or naTelaDeCheques are running, and null
    // otherwise. The helpers w, clica and digita go through it, so they may be called only from
    // inside those actions.
    QDialog* m_form = nullptr;

    Cheques()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is one shared instance, so rows left by an earlier test are removed
        // here. Codes and list sizes expected below depend on starting from empty tables.
        for (const char* t : {"TABULACAO", "CHEQUES_IMP"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        core::reiniciaImpressoraAtual();
        // The windows take today from this clock: issue date and report period fill in as
        // 20/03/2019, and the expected results have that date written in them.
        platform::fixaAgora(QDateTime(QDate(2019, 3, 20), QTime(10, 0)));
    }
    // Gives the clock back and forgets the current printer, so that tests run later in the same
    // process do not inherit them.
    ~Cheques() override
    {
        core::reiniciaImpressoraAtual();
        platform::fixaAgora(std::nullopt);
    }

    // Opens the print positions window by its menu entry and runs the actions while it is open.
    // Tests wrap the call in EXPECT_TRUE, so a false result from opening the window counts as a
    // failure.
    bool naTabulacao(const std::function<void()>& acoes)
    {
        return testsupport::abrePeloMenu<FrmCadTabula>("mnutabu", "FrmCadTabula", [&](FrmCadTabula& f) {
            m_form = &f;
            acoes();
            m_form = nullptr;
        });
    }
    // The same arrangement for the cheque window, with its own menu entry and class.
    bool naTelaDeCheques(const std::function<void()>& acoes)
    {
        return testsupport::abrePeloMenu<FrmPreencherCheques>("mnuCheques", "FrmPreencherCheques",
                                                              [&](FrmPreencherCheques& f) {
                                                                  m_form = &f;
                                                                  acoes();
                                                                  m_form = nullptr;
                                                              });
    }
    // Finds a child by both type and object name, so a widget of another class under the same name
    // counts as missing. EXPECT is used because ASSERT cannot return from a function with a
    // result; the caller then receives null along with the recorded failure.
    template <class W = QWidget>
    W* w(const char* nome)
    {
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    void clica(const char* botao) { testsupport::clica(*m_form, botao); }
    // Empties the box and types the text key by key, so that key filters, masks and completion act
    // as they would for a user. Dates are typed as digits alone, "20032019", and the mask supplies
    // the slashes. An empty text just clears the box.
    void digita(const char* campo, const QString& texto)
    {
        auto* caixa = w<QLineEdit>(campo);
        caixa->setFocus();
        // QLineEdit::setText is not virtual, so the pointer's type decides which version runs. A
        // masked box has to be cleared through its own class to go back to its blank mask,
        // "__/__/____".
        if (auto* m = qobject_cast<core::MascaraEdit*>(caixa))
            m->setText(QString());
        else
            caixa->QLineEdit::setText(QString());
        // Clearing a masked box leaves text in it, namely the mask, and typing has to begin at its
        // first place.
        caixa->setCursorPosition(0);
        QTest::keyClicks(caixa, texto);
    }
    // A document chosen from the list with the mouse.
    void escolheNota(const QString& nota)
    {
        auto* c = w<QComboBox>("CmbNota");
        // Looks the document up by its text, so tests do not depend on the order in which the list
        // was filled.
        const int i = c->findText(nota);
        ASSERT_GE(i, 0) << nota.toStdString();
        c->showPopup();
        QAbstractItemView* v = c->view();
        const QModelIndex indice = v->model()->index(i, 0);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(indice).center());
    }
    // Scripts the answer to the printer dialog ahead of time; it must be called before the click
    // that opens the dialog. An empty name means the dialog is dismissed without a choice.
    static void escolheImpressora(testsupport::ScriptedInteraction& r, const QString& nome)
    {
        // The name is captured by copy because the handler runs later, when this function has
        // already returned.
        r.expectModal("FrmEscolheImpressora", [nome](QDialog* d) {
            // The cast is needed: both returns of the lambda must have one type, and d->result()
            // is an int.
            if (nome.isEmpty())
                return int(QDialog::Rejected);
            d->findChild<QComboBox*>("cmbImpr")->setCurrentText(nome);
            d->findChild<QPushButton*>("cmdImprimir")->click();
            return d->result();
        });
    }
    // Keeps the texts in the order they were printed, so comparing whole lists checks the sequence
    // as well as the positions.
    QList<Impresso> textos() const
    {
        QList<Impresso> l;
        for (const testsupport::TextoImpresso::Texto& t : impresso.textos())
            l << Impresso {t.pagina, t.x, t.y, t.fonte, t.tamanho, t.texto};
        return l;
    }
    // The print run of the waiting list, answered Yes and printed on EPSON.
    static void imprime(testsupport::ScriptedInteraction& r, const QString& impressora = "EPSON")
    {
        r.expect(Icon::Question, ATENCAO, "Deseja imprimir os dados acima ?", Button::Yes, Button::No);
        escolheImpressora(r, impressora);
    }
};

// The texts of one cheque at the test positions, at this page and offset.
QList<Impresso> textosDoCheque(int pagina, int deslocamento, const QString& valor, const QString& extenso1,
                               const QString& extenso2, const QString& portador, const QString& dia,
                               const QString& mes, const QString& ano, const QString& cidade = "ITU")
{
    // Eight texts per cheque, in printing order. The offset is added to each Y and to no X. An
    // empty second line of the amount in words still counts as a printed text, while the good-for
    // date is left out and added by the test that needs it.
    return {{pagina, 8000, 300 + deslocamento, "TAHOMA", 10, valor},
            {pagina, 1500, 800 + deslocamento, "TAHOMA", 10, extenso1},
            {pagina, 500, 1100 + deslocamento, "TAHOMA", 10, extenso2},
            {pagina, 900, 1500 + deslocamento, "TAHOMA", 10, portador},
            {pagina, 5000, 1900 + deslocamento, "TAHOMA", 10, cidade},
            {pagina, 6500, 1900 + deslocamento, "TAHOMA", 10, dia},
            {pagina, 7000, 1900 + deslocamento, "TAHOMA", 10, mes},
            {pagina, 9000, 1900 + deslocamento, "TAHOMA", 10, ano}};
}

// ---------------------------------------------------------------- print positions

TEST_F(Cheques, TesteDeImpressaoPoeONomeDeCadaCampoDaNotaEscolhida)
{
    // Rows go in out of alphabetical order and cover two documents, so the checks below show that
    // the grid sorts by field and holds only the chosen document.
    posicao("DUPLICATA", "NOME", "5250", "4450");
    posicao("cheque", "VALOR", "8000", "300");
    posicao("cheque", "PORTADOR", "900", "1500");
    posicao("cheque", "ANO", "abc", "1900");
    EXPECT_TRUE(naTabulacao([&] {
        auto* lista = w<QComboBox>("CmbNota");
        // Four rows but two documents: each name is listed once, and none is selected when the
        // window opens.
        EXPECT_EQ(lista->count(), 2);
        EXPECT_EQ(lista->findText("DUPLICATA") >= 0 && lista->findText("cheque") >= 0, true);
        EXPECT_EQ(lista->currentText(), "");
        escolheNota("cheque");
        auto* grade = w<core::Grade>("GRID");
        EXPECT_EQ(linhas(grade), (QStringList {"ANO|abc|1900", "PORTADOR|900|1500", "VALOR|8000|300"}));
        testsupport::ScriptedInteraction r;
        // Expectations are queued in the order they will come up: the printer dialog first, then
        // the message about the bad column.
        escolheImpressora(r, "EPSON");
        // A column that is no number: said once, printed at 0.
        r.expect(Icon::Critical, ATENCAO, "Posição inválida para o campo ANO, verifique !", Button::Ok);
        clica("cmdTeste");
        r.verifyDone();
        // The test print puts each field's name at its own position, following the grid's rows.
        // The bad column of ANO turns into X 0 while its line, 1900, is kept.
        EXPECT_EQ(textos(), (QList<Impresso> {{1, 0, 1900, "Courier New", 10, "ANO"},
                                              {1, 900, 1500, "Courier New", 10, "PORTADOR"},
                                              {1, 8000, 300, "Courier New", 10, "VALOR"}}));
        EXPECT_EQ(impresso.textos().value(0).impressora, "EPSON");
        EXPECT_EQ(impresso.paginasDoTrabalho(1), 1);
        EXPECT_EQ(core::impressoraAtual(), "EPSON");
        // No printer chosen: nothing printed, nothing said.
        testsupport::ScriptedInteraction semEscolha;
        escolheImpressora(semEscolha, "");
        clica("cmdTeste");
        semEscolha.verifyDone();
        // Still the single job from the first print, so dismissing the dialog starts none.
        EXPECT_EQ(impresso.trabalhosIniciados(), 1);
    }));
}

TEST_F(Cheques, TabelaVaziaListaNadaEOTesteNaoImprime)
{
    EXPECT_TRUE(naTabulacao([&] {
        EXPECT_EQ(w<QComboBox>("CmbNota")->count(), 0);
        // Two rows mean an empty list: the heading and the blank last row.
        EXPECT_EQ(w<core::Grade>("GRID")->Rows(), 2);
        EXPECT_EQ(w<core::Grade>("GRID")->TextMatrix(0, 0), "Campo");
        testsupport::ScriptedInteraction r;
        // The printer is still asked for with an empty grid; only after that is it found that
        // there is nothing to print and no job is started.
        escolheImpressora(r, "EPSON");
        clica("cmdTeste");
        r.verifyDone();
        EXPECT_EQ(impresso.trabalhosIniciados(), 0);
    }));
}

TEST_F(Cheques, SalvarCampoLimpaOsTextosESobrescreveOuAcrescenta)
{
    posicao("cheque", "VALOR", "8000", "300");
    EXPECT_TRUE(naTabulacao([&] {
        testsupport::ScriptedInteraction r;
        // No document yet.
        r.expect(Icon::Critical, platform::programTitle(), "Selecione ou cadastre uma nota antes de continuar !",
                 Button::Ok);
        clica("CmdSalva");
        r.verifyDone();
        escolheNota("cheque");
        // The same field again: its column and line overwritten, cleaned.
        digita("txtCampo", "'VALOR'");
        // Signs and separators are dropped, not interpreted: "-100" is stored as 100, and "1,5"
        // becomes 15, not a rounded number.
        digita("txtCOLUNA", "-100");
        digita("txtLINHA", "1,5");
        r.expect(Icon::Information, platform::programTitle(), "Registro gravado com Sucesso !", Button::Ok);
        clica("CmdSalva");
        r.verifyDone();
        EXPECT_EQ(tabulacao(), (QStringList {"cheque|VALOR|100|15"}));
        EXPECT_EQ(linhas(w<core::Grade>("GRID")), (QStringList {"VALOR|100|15"}));
        for (const char* c : {"txtCampo", "txtCOLUNA", "txtLINHA"})
            EXPECT_EQ(w<QLineEdit>(c)->text(), "") << c;
        // A double click takes the row out into the boxes; renamed, it is a second row.
        testsupport::duploClique(*w<core::Grade>("GRID"), 1);
        EXPECT_EQ(w<QLineEdit>("txtCampo")->text(), "VALOR");
        EXPECT_EQ(w<QLineEdit>("txtCOLUNA")->text(), "100");
        EXPECT_EQ(w<QLineEdit>("txtLINHA")->text(), "15");
        // The row has left the grid only. It is still in TABULACAO, as the next save shows:
        // storing PORTADOR leaves VALOR in place beside it.
        EXPECT_EQ(w<core::Grade>("GRID")->Rows(), 2);
        // Only the name is retyped. Column and line keep the 100 and 15 brought in by the double
        // click, so the new row gets the same position.
        digita("txtCampo", "PORTADOR");
        r.expect(Icon::Information, platform::programTitle(), "Registro gravado com Sucesso !", Button::Ok);
        clica("CmdSalva");
        r.verifyDone();
        EXPECT_EQ(tabulacao(), (QStringList {"cheque|PORTADOR|100|15", "cheque|VALOR|100|15"}));
        // A box left empty (or emptied by the clean-up).
        digita("txtCampo", "ANO");
        // Nothing is left of "--" after cleaning, so the column counts as blank although something
        // was typed in it. The cleaned text stays in the box, and the focus goes to the field
        // name, not to the empty box.
        digita("txtCOLUNA", "--");
        digita("txtLINHA", "10");
        r.expect(Icon::Critical, platform::programTitle(), "Existem campos em branco, verifique !", Button::Ok);
        clica("CmdSalva");
        r.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), w("txtCampo"));
        EXPECT_EQ(w<QLineEdit>("txtCOLUNA")->text(), "");
        EXPECT_EQ(tabulacao().size(), 2);
    }));
}

TEST_F(Cheques, NovaNotaSoEntraNaListaDepoisDoPrimeiroCampoEDaRecarga)
{
    posicao("DUPLICATA", "NOME", "5250", "4450");
    posicao("ANTIGA", "NOME", "1", "1");
    EXPECT_TRUE(naTabulacao([&] {
        testsupport::ScriptedInteraction r;
        // Surrounding spaces and letter case are ignored when looking for an existing document, so
        // " duplicata " collides with DUPLICATA.
        r.expectInput("Entre com o nome da nova Nota", " duplicata ", QString());
        r.expect(Icon::Critical, platform::programTitle(), "Tabulação de Nota já cadastrada, verifique !", Button::Ok);
        clica("cmdnovo");
        r.verifyDone();
        // The hyphen is cleaned out of the new name, which becomes PROMISSORIA1. At this point the
        // name exists only as the combo's text; the first saved field is what puts it in the
        // table.
        r.expectInput("Entre com o nome da nova Nota", "PROMISSORIA-1", QString());
        clica("cmdnovo");
        r.verifyDone();
        auto* lista = w<QComboBox>("CmbNota");
        EXPECT_EQ(lista->currentText(), "PROMISSORIA1");
        EXPECT_EQ(tabulacao().size(), 2);   // nothing written
        // Keys typed in the list never change it.
        QTest::keyClicks(lista, "XY");
        EXPECT_EQ(lista->currentText(), "PROMISSORIA1");
        digita("txtCampo", "VALOR");
        QTest::keyClick(w("txtCampo"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w("txtCOLUNA"));
        digita("txtCOLUNA", "10");
        digita("txtLINHA", "20");
        r.expect(Icon::Information, platform::programTitle(), "Registro gravado com Sucesso !", Button::Ok);
        clica("CmdSalva");
        r.verifyDone();
        EXPECT_EQ(lista->findText("PROMISSORIA1"), -1);   // the list is not refilled by a save
        // "Excluir" of another document refills it.
        escolheNota("ANTIGA");
        r.expect(Icon::Question, platform::programTitle(),
                 "Deseja realmente excluir todos os registros de tabulação para nota: ANTIGA ?", Button::Yes,
                 Button::Yes);
        r.expect(Icon::Information, platform::programTitle(), "Registro excluído com sucesso !", Button::Ok);
        clica("cmdExclu");
        r.verifyDone();
        // DUPLICATA and PROMISSORIA1: the refill reads the table again, so it drops ANTIGA and
        // brings in the document saved above at the same time.
        EXPECT_EQ(lista->count(), 2);
        EXPECT_GE(lista->findText("PROMISSORIA1"), 0);
        EXPECT_EQ(lista->findText("ANTIGA"), -1);
        EXPECT_EQ(lista->currentText(), "");
        EXPECT_EQ(w<core::Grade>("GRID")->Rows(), 2);
    }));
    // Read after the window has closed, to check what was really stored: all rows of ANTIGA are
    // gone and the other documents are untouched.
    EXPECT_EQ(tabulacao(), (QStringList {"DUPLICATA|NOME|5250|4450", "PROMISSORIA1|VALOR|10|20"}));
}

TEST_F(Cheques, ExcluirCampoApagaSoOCampoDaNotaEscolhida)
{
    // Both documents have a VALOR field at the same position. A delete that went by field name or
    // position alone would remove this row too.
    posicao("DUPLICATA", "VALOR", "4600", "2900");
    posicao("cheque", "VALOR", "4600", "2900");
    posicao("cheque", "ANO", "9000", "1900");
    EXPECT_TRUE(naTabulacao([&] {
        escolheNota("cheque");
        testsupport::duploClique(*w<core::Grade>("GRID"), 2);   // VALOR
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, platform::programTitle(), "Deseja realmente excluir o campo VALOR ?", Button::No,
                 Button::Yes);
        clica("cmdExcluCampo");
        r.verifyDone();
        // Answering No leaves all three rows, and the boxes still hold VALOR, so the second click
        // can ask the same question again.
        EXPECT_EQ(tabulacao().size(), 3);
        r.expect(Icon::Question, platform::programTitle(), "Deseja realmente excluir o campo VALOR ?", Button::Yes,
                 Button::Yes);
        clica("cmdExcluCampo");
        r.verifyDone();
        EXPECT_EQ(w<QLineEdit>("txtCampo")->text(), "");
        EXPECT_EQ(linhas(w<core::Grade>("GRID")), (QStringList {"ANO|9000|1900"}));
    }));
    EXPECT_EQ(tabulacao(), (QStringList {"cheque|ANO|9000|1900", "DUPLICATA|VALOR|4600|2900"}));
}

TEST_F(Cheques, EscNaTabulacaoPerguntaAntesDeSair)
{
    // Recorded inside the actions, where m_form is valid, and checked after them. If the actions
    // never ran it would stay false and the test would fail.
    bool fechou = false;
    EXPECT_TRUE(naTabulacao([&] {
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, platform::programTitle(), "Deseja realmente sair ?", Button::No, Button::Yes);
        QTest::keyClick(w("txtCampo"), Qt::Key_Escape);
        r.verifyDone();
        EXPECT_TRUE(m_form->isVisible());
        r.expect(Icon::Question, platform::programTitle(), "Deseja realmente sair ?", Button::Yes, Button::Yes);
        QTest::keyClick(w("txtCampo"), Qt::Key_Escape);
        r.verifyDone();
        fechou = !m_form->isVisible();
    }));
    EXPECT_TRUE(fechou);
}

// ---------------------------------------------------------------- cheques: printing

TEST_F(Cheques, CincoChequesSaoQuatroNaPrimeiraFolhaEUmNaSegunda)
{
    posicoesDoCheque();
    // The amounts cover both sides of the limit for words: 999.999,99 is still spelt out and
    // 1.000.000,00 is not. The issue date of cheque 4, in December, makes the order of the printed
    // list differ from the order of the codes.
    cheque("1", "ANA", "1.234,56", "05/03/2019", "05/03/2019");
    cheque("2", "BETO", "100,00", "06/03/2019");
    cheque("3", "CAIO", "2.010,00", "07/03/2019");
    cheque("4", "DIRCE", "999.999,99", "08/12/2019");
    cheque("5", "EDU", "1.000.000,00", "09/03/2019");
    EXPECT_TRUE(naTelaDeCheques([&] {
        // Each row goes in above the one before.
        EXPECT_EQ(linhas(w<core::Grade>("GrdCheq")),
                  (QStringList {"EDU|1.000.000,00|ITU|09/03/2019||5", "DIRCE|999.999,99|ITU|08/12/2019||4",
                                "CAIO|2.010,00|ITU|07/03/2019||3", "BETO|100,00|ITU|06/03/2019||2",
                                "ANA|1.234,56|ITU|05/03/2019|05/03/2019|1"}));
        testsupport::ScriptedInteraction r;
        imprime(r);
        clica("cmdimprimir");
        r.verifyDone();
        QList<Impresso> esperado;
        // Cheques are printed from the top of the grid down, so the last code comes first. Each
        // takes 4300 units of height: offsets 0, 4300, 8600 and 12900 fill page 1 and the fifth
        // starts again at 0 on page 2. The words of 999.999,99 break after 66 characters, trailing
        // space included, because adding "REAIS" would pass the limit of 69.
        esperado << textosDoCheque(1, 0, "1.000.000,00", "### NÚMERO FORA DOS PADRÕES VÁLIDOS ! ###", "", "EDU",
                                   "09", "MARÇO", "19")
                 << textosDoCheque(1, 4300, "999.999,99",
                                   "### NOVECENTOS E NOVENTA E NOVE MIL E NOVECENTOS E NOVENTA E NOVE ",
                                   "REAIS E NOVENTA E NOVE CENTAVOS ###", "DIRCE", "08", "DEZEMBRO", "19")
                 << textosDoCheque(1, 8600, "2.010,00", "### DOIS MIL E DEZ REAIS ###", "", "CAIO", "07", "MARÇO",
                                   "19")
                 << textosDoCheque(1, 12900, "100,00", "### CEM REAIS ###", "", "BETO", "06", "MARÇO", "19")
                 << textosDoCheque(2, 0, "1.234,56",
                                   "### UM MIL E DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS ",
                                   "CENTAVOS ###", "ANA", "05", "MARÇO", "19");
        // The good-for date in size 12 at PREDATA.
        esperado << Impresso {2, 1000, 2500, "TAHOMA", 12, "BOM PARA 05/03/2019"};
        EXPECT_EQ(textos(), esperado);
        EXPECT_EQ(impresso.trabalhosTerminados(), 1);
        // Both sheets belong to one job; the fifth cheque opens a new page, not a new job.
        EXPECT_EQ(impresso.paginasDoTrabalho(1), 2);
        EXPECT_EQ(impresso.textos().value(0).impressora, "EPSON");
        // Printed: out of the waiting list, into the printed one, latest issue first.
        EXPECT_EQ(w<core::Grade>("GrdCheq")->Rows(), 2);
        // The order follows real dates: 08/12/2019 comes before 09/03/2019. Sorted as text, from
        // highest to lowest, the two would be the other way round.
        EXPECT_EQ(linhas(w<core::Grade>("Grdimpresso")),
                  (QStringList {"DIRCE|999.999,99|ITU|08/12/2019||4", "EDU|1.000.000,00|ITU|09/03/2019||5",
                                "CAIO|2.010,00|ITU|07/03/2019||3", "BETO|100,00|ITU|06/03/2019||2",
                                "ANA|1.234,56|ITU|05/03/2019|05/03/2019|1"}));
    }));
    for (const QString& c : cheques())
        EXPECT_TRUE(c.endsWith("|S")) << c.toStdString();
}

TEST_F(Cheques, QuatroChequesNaoDeixamFolhaEmBrancoENadaSemPerguntar)
{
    // Exactly one full sheet, the edge case for page breaks: a new page may be started only when a
    // fifth cheque needs it, not straight after the fourth.
    posicoesDoCheque();
    for (int i = 1; i <= 4; ++i)
        cheque(QString::number(i), "P" + QString::number(i), "10,00", "01/03/2019");
    EXPECT_TRUE(naTelaDeCheques([&] {
        testsupport::ScriptedInteraction r;
        // No: nothing printed, nothing marked.
        r.expect(Icon::Question, ATENCAO, "Deseja imprimir os dados acima ?", Button::No, Button::No);
        clica("cmdimprimir");
        r.verifyDone();
        EXPECT_EQ(impresso.trabalhosIniciados(), 0);
        // No printer chosen: said, and printed on the default one.
        r.expect(Icon::Question, ATENCAO, "Deseja imprimir os dados acima ?", Button::Yes, Button::No);
        // Here a dismissed printer dialog does not cancel the run, unlike the test print of the
        // positions window, which stops without a word.
        escolheImpressora(r, "");
        r.expect(Icon::Critical, ATENCAO,
                 "Impressora não escolhida. A impressão irá para a impressora padrão configurada no Windows.",
                 Button::Ok);
        clica("cmdimprimir");
        r.verifyDone();
        EXPECT_EQ(impresso.paginasDoTrabalho(1), 1);
        // Four cheques of eight texts each. None has a good-for date, so there is no ninth text.
        EXPECT_EQ(impresso.textos().size(), 32);
        EXPECT_EQ(impresso.textos().value(0).impressora, "PADRAO");
        QList<int> valores;
        for (const Impresso& t : textos())
            if (t.x == 8000)
                valores << t.y;
        // The VALOR line is 300 and each cheque adds 4300: 300, 4600, 8900, 13200.
        EXPECT_EQ(valores, (QList<int> {300, 4600, 8900, 13200}));
        // An empty waiting list: nothing at all.
        testsupport::ScriptedInteraction nada;
        // The run above emptied the waiting list, and this script expects nothing, so even the
        // confirmation question would show up here.
        clica("cmdimprimir");
        EXPECT_TRUE(nada.shown().isEmpty());
    }));
}

TEST_F(Cheques, CampoSemPosicaoOuComPosicaoInvalidaImprimeEmZero)
{
    posicoesDoCheque();
    // Two different defects: ANO has no row at all, while VALOR keeps its row and its line but has
    // a column that is no number.
    cx().executa("DELETE FROM TABULACAO WHERE TABU_CAMPO = 'ANO'");
    cx().executa("UPDATE TABULACAO SET TABU_COLUNA = 'abc' WHERE TABU_CAMPO = 'VALOR'");
    cheque("1", "ANA", "10,00", "01/03/2019");
    cheque("2", "BETO", "20,00", "01/03/2019");
    EXPECT_TRUE(naTelaDeCheques([&] {
        testsupport::ScriptedInteraction r;
        imprime(r);
        // Per cheque, the lookup says it for the column and for the line.
        for (int i = 0; i < 2; ++i) {
            // The bad position is reported once for the whole run, but the missing field is
            // reported for each cheque, making five messages for two cheques. VALOR is printed
            // before ANO, so its message comes first.
            if (i == 0)
                r.expect(Icon::Critical, ATENCAO, "Posição inválida para o campo VALOR, verifique !", Button::Ok);
            r.expect(Icon::Critical, platform::programTitle(), SEM_POSICAO, Button::Ok);
            r.expect(Icon::Critical, platform::programTitle(), SEM_POSICAO, Button::Ok);
        }
        clica("cmdimprimir");
        r.verifyDone();
        QList<std::pair<int, int>> valor, ano;
        for (const Impresso& t : textos()) {
            // The texts are found by content because their positions are what is being checked.
            // "19" can only be the two-digit year here, since the day is 01 and the month is in
            // words.
            if (t.texto == "10,00" || t.texto == "20,00")
                valor << std::pair {t.x, t.y};
            if (t.texto == "19")
                ano << std::pair {t.x, t.y};
        }
        // Only the bad coordinate falls to 0: VALOR keeps its line, 300. The offset of 4300 is
        // still added for the second cheque, even to a field with no position.
        EXPECT_EQ(valor, (QList<std::pair<int, int>> {{0, 300}, {0, 4600}}));
        EXPECT_EQ(ano, (QList<std::pair<int, int>> {{0, 0}, {0, 4300}}));
    }));
}

TEST(LinhasDoExtenso, APrimeiraLinhaFicaAbaixoDeSetentaCaracteres)
{
    // Each "### " and " ###" adds 4 characters, so 61 letters make 69 and stay on one line, while
    // 62 make 70 and are split. The break comes after a space, which stays on the first line, so
    // the two parts joined give back the full text.
    const QString x61(61, u'X'), x62(62, u'X');
    struct Caso {
        QString extenso;
        QStringList linhas;
    };
    const QList<Caso> casos {
        {"### " + x61 + " ###", {"### " + x61 + " ###", ""}},            // 69: one line
        {"### " + x62 + " ###", {"### " + x62 + " ", "###"}},            // 70: the last word goes down
        {"### DOIS REAIS ###", {"### DOIS REAIS ###", ""}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(finance::payables::LinhasExtensoCheque(c.extenso), c.linhas) << c.extenso.toStdString();
}

TEST_F(Cheques, TrabalhoRecusadoDeixaOsChequesAImprimir)
{
    posicoesDoCheque();
    cheque("1", "ANA", "10,00", "01/03/2019");
    cheque("2", "BETO", "20,00", "01/03/2019");
    // Makes the first run fail at the end of the job, after the cheques have been sent. The second
    // run further down is turned away by the printer instead, and each message carries its own
    // reason.
    impresso.falhaAoTerminar = 1;
    EXPECT_TRUE(naTelaDeCheques([&] {
        testsupport::ScriptedInteraction r;
        imprime(r);
        r.expect(Icon::Critical, ATENCAO,
                 "Não foi possível imprimir os cheques na impressora EPSON: sem papel. Os cheques continuam na "
                 "lista de cheques a imprimir.",
                 Button::Ok);
        clica("cmdimprimir");
        r.verifyDone();
        // Heading, two cheques and the blank row: the waiting list is as it was before the run,
        // and the printed list is still empty.
        EXPECT_EQ(w<core::Grade>("GrdCheq")->Rows(), 4);
        EXPECT_EQ(w<core::Grade>("Grdimpresso")->Rows(), 2);
        impresso.recusadas << "EPSON";
        imprime(r);
        r.expect(Icon::Critical, ATENCAO,
                 "Não foi possível imprimir os cheques na impressora EPSON: recusada. Os cheques continuam na "
                 "lista de cheques a imprimir.",
                 Button::Ok);
        clica("cmdimprimir");
        r.verifyDone();
    }));
    // Both rows must read "N" in the table too, not just in the window. Whatever claim a run puts
    // on its cheques has to be given back when the job fails, or they would drop out of the
    // waiting list.
    EXPECT_EQ(cheques(), (QStringList {"1|ANA|10,00|ITU|01/03/2019||N", "2|BETO|20,00|ITU|01/03/2019||N"}));
    EXPECT_EQ(impresso.textos().size(), 0);
}

TEST_F(Cheques, DuasEstacoesImprimindoAoMesmoTempoImprimemCadaChequeUmaVez)
{
    posicoesDoCheque();
    cheque("1", "ANA", "10,00", "01/03/2019");
    cheque("2", "BETO", "20,00", "01/03/2019");
    cheque("3", "CAIO", "30,00", "01/03/2019");
    EXPECT_TRUE(naTelaDeCheques([&] {
        // Makes sure this window has already loaded all three cheques, so its list is out of date
        // once the other terminal takes cheque 2.
        EXPECT_EQ(w<core::Grade>("GrdCheq")->Rows(), 5);
        // The other workstation claims cheque 2 of the same list while this one prints.
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outro) {
                // The claim is made with the cheque's whole row as listed, code first, and returns
                // the cheques it obtained: one here.
                EXPECT_EQ(finance::payables::ReservaCheques(outro, {{"2", "BETO", "20,00", "ITU", "01/03/2019", ""}}).size(), 1);
            },
            [&] {
                testsupport::ScriptedInteraction r;
                imprime(r);
                clica("cmdimprimir");
                r.verifyDone();
            });
        QStringList portadores;
        for (const Impresso& t : textos())
            if (t.x == 900)
                portadores << t.texto;
        // BETO is in this window's list but is not printed, as the other terminal has already
        // claimed it. Printing must go by what could be claimed at that moment, not by what the
        // grid shows.
        EXPECT_EQ(portadores, (QStringList {"CAIO", "ANA"}));
    }));
    for (const QString& c : cheques())
        EXPECT_TRUE(c.endsWith("|S")) << c.toStdString();
}

// ---------------------------------------------------------------- cheques: typing and the lists

TEST_F(Cheques, InserirGravaOChequeComNovoCodigo)
{
    // Already printed, so it is not in the waiting list, yet its code counts: the next cheque must
    // get 8, not 1.
    cheque("7", "ANTIGO", "1,00", "01/01/2019", "", "S");
    EXPECT_TRUE(naTelaDeCheques([&] {
        EXPECT_EQ(w<core::MascaraEdit>("mskdtemiss")->text(), "20/03/2019");
        EXPECT_EQ(QApplication::focusWidget(), w("txtport"));
        // Unlike the names in the positions window, a payee's quotes, apostrophe and percent sign
        // are kept and must reach the table unchanged.
        digita("txtport", "O'Brien \"50%\"");
        QTest::keyClick(w("txtport"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w("txtvalor"));
        // "." is the decimal comma while there is none, and dropped after one.
        QTest::keyClicks(w("txtvalor"), "1234.5.6");
        EXPECT_EQ(w<QLineEdit>("txtvalor")->text(), "1234,56");
        QTest::keyClick(w("txtvalor"), Qt::Key_Return);
        EXPECT_EQ(w<QLineEdit>("txtvalor")->text(), "1.234,56");
        digita("txtcidade", "ITU");
        // The lowest good-for date allowed: equal to the issue date is accepted, and the day
        // before is refused further down.
        digita("mskdtpre", "20032019");   // the issue date itself
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, "Deseja adicionar esses dados ?", Button::No, Button::No);
        clica("cmdinsere");
        r.verifyDone();
        // After No only the old cheque exists, and the boxes keep their contents, which is why the
        // next click needs no retyping.
        EXPECT_EQ(cheques().size(), 1);
        r.expect(Icon::Question, ATENCAO, "Deseja adicionar esses dados ?", Button::Yes, Button::No);
        clica("cmdinsere");
        r.verifyDone();
        // Cleared, the issue date today again, and listed.
        EXPECT_EQ(w<QLineEdit>("txtport")->text(), "");
        EXPECT_EQ(w<core::MascaraEdit>("mskdtpre")->text(), "__/__/____");
        EXPECT_EQ(linhas(w<core::Grade>("GrdCheq")), (QStringList {"O'Brien \"50%\"|1.234,56|ITU|20/03/2019|20/03/2019|8"}));
        // An earlier good-for date is refused.
        digita("txtport", "ANA");
        digita("txtvalor", "10");
        digita("txtcidade", "ITU");
        digita("mskdtpre", "19032019");
        // The date is checked before the confirmation, so no question is expected here.
        r.expect(Icon::Critical, ATENCAO, "Dt. Pré invalida, verifique", Button::Ok);
        clica("cmdinsere");
        r.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), w("mskdtpre"));
        // No good-for date: stored empty.
        digita("mskdtpre", "");
        // Only the date was retyped after the refusal; payee, amount and city are still in their
        // boxes. The amount typed as "10" ends up stored as "10,00".
        r.expect(Icon::Question, ATENCAO, "Deseja adicionar esses dados ?", Button::Yes, Button::No);
        clica("cmdinsere");
        r.verifyDone();
    }));
    EXPECT_EQ(cheques(), (QStringList {"7|ANTIGO|1,00|ITU|01/01/2019||S",
                                       "8|O'Brien \"50%\"|1.234,56|ITU|20/03/2019|20/03/2019|N",
                                       "9|ANA|10,00|ITU|20/03/2019||N"}));
}

TEST_F(Cheques, InserirRecusaEmSilencioOQueFalta)
{
    struct Caso {
        const char* nome;
        QString portador, valor, cidade, emissao;
    };
    // Each case is valid but for one thing, so a case that got through would point at its own
    // check. A payee of one space counts as missing, and 31022019 fits the mask but is no real
    // day.
    const QList<Caso> casos {
        {"sem valor", "ANA", "", "ITU", "20032019"},
        {"sem portador", " ", "10", "ITU", "20032019"},
        {"sem cidade", "ANA", "10", "", "20032019"},
        {"valor zero", "ANA", "0", "ITU", "20032019"},
        {"valor sem numero", "ANA", "abc", "ITU", "20032019"},
        {"emissao invalida", "ANA", "10", "ITU", "31022019"},
    };
    EXPECT_TRUE(naTelaDeCheques([&] {
        for (const Caso& c : casos) {
            // Adds the case's name to any failure inside the loop, as all cases share the same
            // lines.
            SCOPED_TRACE(c.nome);
            digita("txtport", c.portador);
            digita("txtvalor", c.valor);
            digita("txtcidade", c.cidade);
            digita("mskdtemiss", c.emissao);
            // No expectations are set: a refusal must show neither a message nor the confirmation
            // question. All four boxes are typed again for each case because what was refused may
            // still be in them.
            testsupport::ScriptedInteraction r;
            clica("cmdinsere");
            EXPECT_TRUE(r.shown().isEmpty());
        }
    }));
    EXPECT_TRUE(cheques().isEmpty());
}

TEST_F(Cheques, PortadorLongoDemaisEhRecusadoSemGravarNada)
{
    EXPECT_TRUE(naTelaDeCheques([&] {
        digita("txtport", QString(300, u'A'));
        digita("txtvalor", "10");
        digita("txtcidade", "ITU");
        testsupport::ScriptedInteraction r;
        // The question comes first and the length is refused only after Yes, so the limit of 100
        // is applied at the time of saving.
        r.expect(Icon::Question, ATENCAO, "Deseja adicionar esses dados ?", Button::Yes, Button::No);
        r.expect(Icon::Critical, ATENCAO, "Cheque ao Portador aceita no máximo 100 caracteres, verifique.", Button::Ok);
        clica("cmdinsere");
        r.verifyDone();
        EXPECT_EQ(w<QLineEdit>("txtport")->text().size(), 300);   // kept for a fix
    }));
    EXPECT_TRUE(cheques().isEmpty());
}

TEST_F(Cheques, DuasEstacoesInserindoAoMesmoTempoTemDoisCodigos)
{
    EXPECT_TRUE(naTelaDeCheques([&] {
        digita("txtport", "ANA");
        digita("txtvalor", "10");
        digita("txtcidade", "ITU");
        testsupport::AoMesmoTempoQueOutroTerminal(
            [](core::Conexao& outro) {
                // The code is passed empty, so the save itself assigns one. The same function is
                // used on the other terminal's connection, which puts both saves in competition
                // for the next code.
                finance::payables::GravaCheque(outro, {"", "OUTRO", "5,00", "SALTO", "20/03/2019", ""});
            },
            [&] {
                testsupport::ScriptedInteraction r;
                r.expect(Icon::Question, ATENCAO, "Deseja adicionar esses dados ?", Button::Yes, Button::No);
                clica("cmdinsere");
                r.verifyDone();
            });
    }));
    // The expected codes rely on the other terminal getting in first: it takes 1, and this window
    // must then take 2 instead of reusing a number worked out earlier.
    EXPECT_EQ(cheques(), (QStringList {"1|OUTRO|5,00|SALTO|20/03/2019||N", "2|ANA|10,00|ITU|20/03/2019||N"}));
}

TEST_F(Cheques, PortadorCompletaEBackspaceVoltaAoDigitado)
{
    // A printed cheque is enough to feed the suggestions. The city differs from the usual ITU so
    // that "SA" has something to complete to further down.
    cheque("1", "123 Materiais", "10,00", "01/03/2019", "", "S", "SALTO");
    EXPECT_TRUE(naTelaDeCheques([&] {
        auto* port = w<QLineEdit>("txtport");
        digita("txtport", "12");
        EXPECT_EQ(port->text(), "123 Materiais");
        // The part added by completion is selected, with the cursor left at position 2, so the
        // next letter typed replaces it.
        EXPECT_EQ(port->selectedText(), "3 Materiais");
        EXPECT_EQ(port->cursorPosition(), 2);
        // Takes away only the suggested tail. The typed "12" stays whole, where an ordinary
        // Backspace without a selection would have left "1".
        QTest::keyClick(port, Qt::Key_Backspace);
        EXPECT_EQ(port->text(), "12");
        EXPECT_EQ(port->cursorPosition(), 2);
        // "%" and "_" are themselves; an apostrophe does not upset the search.
        digita("txtport", "%");
        EXPECT_EQ(port->text(), "%");
        // As a LIKE wildcard, "_2" would match the start of "123 Materiais" and complete to it;
        // the text staying as typed shows that it is matched literally.
        digita("txtport", "_2");
        EXPECT_EQ(port->text(), "_2");
        digita("txtport", "O'B");
        EXPECT_EQ(port->text(), "O'B");
        // Delete over a tail not at the start empties the box.
        digita("txtcidade", "SA");
        EXPECT_EQ(w<QLineEdit>("txtcidade")->text(), "SALTO");
        QTest::keyClick(w("txtcidade"), Qt::Key_Delete);
        EXPECT_EQ(w<QLineEdit>("txtcidade")->text(), "");
    }));
}

TEST_F(Cheques, CliquesDasListasDevolvemOChequeAsCaixasOuAImpressao)
{
    cheque("1", "ANA", "10,00", "01/03/2019", "02/03/2019");
    cheque("2", "BETO", "20,00", "01/03/2019", "", "S");
    EXPECT_TRUE(naTelaDeCheques([&] {
        auto* aImprimir = w<core::Grade>("GrdCheq");
        auto* impressos = w<core::Grade>("Grdimpresso");
        testsupport::ScriptedInteraction r;
        // The blank last rows do nothing.
        testsupport::duploClique(*aImprimir, 2);
        clique(*impressos, 2);
        EXPECT_TRUE(r.shown().isEmpty());
        r.expect(Icon::Question, ATENCAO, "Deseja Fazer alteração neste lançamento?", Button::Yes, Button::No);
        testsupport::duploClique(*aImprimir, 1);
        r.verifyDone();
        EXPECT_EQ(w<QLineEdit>("txtport")->text(), "ANA");
        EXPECT_EQ(w<QLineEdit>("txtvalor")->text(), "10,00");
        EXPECT_EQ(w<QLineEdit>("txtcidade")->text(), "ITU");
        EXPECT_EQ(w<core::MascaraEdit>("mskdtemiss")->text(), "01/03/2019");
        EXPECT_EQ(w<core::MascaraEdit>("mskdtpre")->text(), "02/03/2019");
        EXPECT_EQ(aImprimir->Rows(), 2);
        EXPECT_EQ(QApplication::focusWidget(), w("txtport"));
        // Taking a cheque back for changes deletes its row from the table at once. From here until
        // it is inserted again, its data exist only in the boxes.
        EXPECT_EQ(cheques(), (QStringList {"2|BETO|20,00|ITU|01/03/2019||S"}));
        r.expect(Icon::Question, ATENCAO, "Deseja voltar esse cheque para impressão?", Button::Yes, Button::No);
        clique(*impressos, 1);
        r.verifyDone();
        EXPECT_EQ(linhas(aImprimir), (QStringList {"BETO|20,00|ITU|01/03/2019||2"}));
        EXPECT_EQ(impressos->Rows(), 2);
    }));
    // Sent back to the waiting list, the cheque keeps its code and only its flag changes, from "S"
    // to "N".
    EXPECT_EQ(cheques(), (QStringList {"2|BETO|20,00|ITU|01/03/2019||N"}));
}

TEST_F(Cheques, RelatorioDoPeriodoDeixaDeForaOutrosMeses)
{
    // Chosen for its day: compared as text, "15/02/2019" falls between "01/03/2019" and
    // "31/03/2019", so it stays out only if the dates are compared as dates. The other two sit on
    // the first and last day of the period, which are both included.
    cheque("1", "ANA", "10,00", "15/02/2019");
    cheque("2", "BETO", "20,00", "01/03/2019", "", "S");
    cheque("3", "CAIO", "30,00", "31/03/2019", "10/04/2019");
    EXPECT_TRUE(naTelaDeCheques([&] {
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Critical, ATENCAO, "Periodo invalido, verifique", Button::Ok);
        clica("cmdRelatorio");
        r.verifyDone();
        // The refused blank period is filled in with today at both ends, so the second click
        // searches for 20/03/2019 alone and finds no cheque.
        EXPECT_EQ(w<core::MascaraEdit>("mskdt1")->text(), "20/03/2019");
        EXPECT_EQ(w<core::MascaraEdit>("mskdt2")->text(), "20/03/2019");
        EXPECT_EQ(QApplication::focusWidget(), w("mskdt1"));
        r.expect(Icon::Critical, ATENCAO, "Nenhuma informação encontrada com esses dados, verifique", Button::Ok);
        clica("cmdRelatorio");
        r.verifyDone();
        digita("mskdt1", "01032019");
        digita("mskdt2", "31032019");
        QString texto;
        // The preview's text is taken while the dialog is open and kept in a variable outside the
        // handler, for the checks that follow.
        r.expectModal("ActvRelCheques", [&](QDialog* d) {
            texto = testsupport::textoDaPrevia(d, amb.raiz() + "/cheques.pdf");
            return int(QDialog::Accepted);
        });
        clica("cmdRelatorio");
        r.verifyDone();
        EXPECT_TRUE(texto.contains("CAIO")) << texto.toStdString();
        // BETO is already printed and CAIO is still waiting: the report takes both. CAIO's
        // good-for date, in April, does not keep it out, so the period goes by issue date.
        EXPECT_TRUE(texto.contains("BETO")) << texto.toStdString();
        EXPECT_FALSE(texto.contains("ANA")) << texto.toStdString();
        // The later issue, 31/03, comes ahead of 01/03.
        EXPECT_LT(texto.indexOf("CAIO"), texto.indexOf("BETO"));
    }));
}

TEST_F(Cheques, SairPerguntaAntes)
{
    bool fechou = false;
    EXPECT_TRUE(naTelaDeCheques([&] {
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, "Deseja realmente sair do formulário?", Button::No, Button::No);
        // Esc and the exit button lead to the same question: No is tried with the key and Yes with
        // the button.
        QTest::keyClick(w("txtport"), Qt::Key_Escape);
        r.verifyDone();
        EXPECT_TRUE(m_form->isVisible());
        r.expect(Icon::Question, ATENCAO, "Deseja realmente sair do formulário?", Button::Yes, Button::No);
        clica("cmdsair");
        r.verifyDone();
        fechou = !m_form->isVisible();
    }));
    EXPECT_TRUE(fechou);
}

} // namespace
