// The NF-e window's header fields, remembered choices, recipient and
// fixed-asset credit mode, driven offscreen through the program's wiring.
#include "cenarionfe.h"

#include "nfe/entry/destinatarionfe.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/opcoescombonfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

using nfe::entry::FrmNotaFiscalEletronica;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;

namespace {

// Test rows are written through the program's general connection, the one the fixture opens with
// conectaGeral(). It has to be connected before the first executa.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using cenarionfe::TITULO;
using cenarionfe::CNPJ;
// The check digits hold: the first nine digits give 2, those ten give 5. The recipient cases turn
// the last digit to 4 to get a number of the right shape that is refused.
const QString CPF_VALIDO = QStringLiteral("529.982.247-25");
// Also valid in its check digits (6, then 1). The punctuation matters to the tests: the same
// number without it is refused for a customer on F2 but accepted for a supplier on F7.
const QString CNPJ_VALIDO = QStringLiteral("11.444.777/0001-61");
// The "C:" here has to agree with the value the constructor gives UNIDADE_CONEXAO, since the tests
// read and write this path while the window works from that drive.
const QString ARQUIVO = QStringLiteral("C:\\opcoes_combobox_nfe.txt");
// An index is a position, not the code in the text: TIPOS_VENDA[2] is code 2, but the last entry,
// at index 6, is code 9. Spelling and the closing semicolon count, because the tests compare the
// whole text.
const QStringList TIPOS_VENDA {
    QStringLiteral("0=Não se aplica;"),
    QStringLiteral("1=Operação presencial;"),
    QStringLiteral("2=Operação não presencial, pela Internet;"),
    QStringLiteral("3=Operação não presencial, Teleatendimento;"),
    QStringLiteral("4=NFC-e em operação com entrega a domicílio;"),
    QStringLiteral("5=Operação presencial, fora do estabelecimento;"),
    QStringLiteral("9=Operação não presencial, outros;"),
};

// The defaults pass every check of the recipient except the document, so a test names a CPF or a
// CNPJ and changes only the field it is about. Name and UF are in lower case so that the labels
// show the change to capitals, the address ends in a number that fills the number label, and the
// city code is the one the fixture stores as SANTOS.
struct Cliente {
    int cod = 30;
    QString nome = "mercado bom";
    QString fantasia;
    QString cpf;
    QString cnpj;
    QString regime = "3";
    QString end = "Rua das Flores 1234";
    QString bai = "Centro";
    QString uf = "sp";
    QString cid = "3548500";
};

// Types a text key by key; characters outside ASCII arrive as the text of a key.
void digita(QWidget* campo, const QString& texto)
{
    // The loop goes by UTF-16 units, so a character that needs two of them would arrive as two
    // keys. The ones typed here, such as € and ✓, take one unit each.
    for (QChar c : texto) {
        // QTest finds the key of a char through an ASCII table, so anything from 0x80 up has to be
        // sent as an unknown key that carries its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(campo, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, campo, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// GoogleTest builds a new fixture for each test, so window, temporary surroundings and seeded rows
// start again every time. The base JanelaNFe brings the window and the lookup of its widgets; what
// is added here is the data, the clock and shorthands for driving the fields.
struct CabecalhoTest : testing::Test, cenarionfe::JanelaNFe {
    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so the files under it last as long as the window does.
    testsupport::AmbienteTemporario amb;

    CabecalhoTest()
    {
        programa::LigaPrograma();
        // The test database is one shared instance, while the fixture is rebuilt for each test.
        // Rows of an earlier test can therefore still be there, which is why the tables are
        // emptied next.
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // A table name cannot be a bound parameter, so it is joined into the statement. A test
        // that writes to a further table has to add it to this list, or its rows reach the next
        // test.
        for (const char* t : {"QUEDA_NFE", "QUEDA_NFE_PRODUTOS", "EMPRESAS", "NOTA_FISCAL_ELETRONICA", "NOTA_FISCAL_ELETRONICA_EXCECAO", "DUPLICATA_NFE",
                              "CIDADES", "ESTADOS", "CONFIGURA", "CLIENTES", "FORNECEDORES", "CFOP"})
            cx().executa(QString("DELETE FROM ") + t);
        // Both settings start at 'N', so a new note takes no remembered choice unless a test turns
        // that on through configura(). This single row is also what the UPDATE there relies on.
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_NFE_RETORNA_ULTIMO_UTILIZADO) "
                     "VALUES ('N', 'N')");
        // Comes after the row is written, so that the configuration is not left with what it held
        // before. configura() keeps the same order.
        core::reiniciaConfiguracaoGeral();
        cenarionfe::poeSaoPaulo();
        // The city of the default Cliente. Without this row its municipality label would be empty,
        // as in the case codigo_de_cidade_sem_linha.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3548500', 'SP', 'SANTOS')");
        cenarionfe::poeFirma();
        core::UNIDADE_CONEXAO() = "C:";
        // The entry state is global to the process and outlives a window, so it is reset before
        // each test.
        nfe::entry::reiniciaEstadoNFe();
        // The clock is global too. It stands still at 15 March 2019, 9:00, until the destructor
        // releases it.
        platform::fixaAgora(QDateTime(QDate(2019, 3, 15), QTime(9, 0)));
    }
    ~CabecalhoTest() override
    {
        // The window goes first, while the fixed clock and the temporary surroundings are still in
        // place. Left to the base class, it would be destroyed only after both were gone.
        dialogo.reset();
        platform::fixaAgora(std::nullopt);
    }

    // Every value is bound, so punctuation and lower case reach the table as the test wrote them.
    // The window must already be able to find the row when the search is answered, so this is
    // called before tecla().
    static void cliente(const Cliente& c)
    {
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLINOMFANTASIA, CLICPF, CLICNPJ, CLIREGIME, CLIEND, CLIBAI, "
                     "CLIUF, CLICID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {c.cod, c.nome, c.fantasia, c.cpf, c.cnpj, c.regime, c.end, c.bai, c.uf, c.cid});
    }
    // The fixed address carries the expectations: no digits in the street gives "S/N", the city is
    // a plain name and not a code, and PR lies outside the issuer's state, which decides the
    // nature proposed.
    static void fornecedor(int cod, const QString& cnpj)
    {
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ, FOREND, FORBAI, FORUF, FORCID) "
                     "VALUES (?, 'moinho sul', ?, 'ESTRADA VELHA', 'RURAL', 'PR', 'CURITIBA')",
                     {cod, cnpj});
    }
    // Stores a note whose only purpose is its nature of operation, the source of the completions.
    // Issuer 9 is not the window's own issuer, and a test that stores several notes gives each its
    // own number.
    static void natureza(const QString& texto, int emitente = 9, int numero = 500)
    {
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_NATUOPER) VALUES (?, 1, ?, 'S', ?)",
                     {QString::number(emitente), numero, texto});
    }
    // The column name is put into the text because only values can be bound. There is no WHERE, as
    // CONFIGURA holds one row here. The reset afterwards lets the new value take effect without
    // restarting anything else.
    static void configura(const char* coluna, const char* valor)
    {
        cx().executa(QString("UPDATE CONFIGURA SET %1 = ?").arg(coluna), {QString(valor)});
        core::reiniciaConfiguracaoGeral();
    }

    // Hides the base's abre() and adds the move to the first page of SSTab2. Calling it again in
    // the same test gives a new note, which is how the remembered choices are seen to come back.
    FrmNotaFiscalEletronica& abre()
    {
        JanelaNFe::abre();
        frm->findChild<QTabWidget*>("SSTab2")->setCurrentIndex(0);
        return *frm;
    }
    // Finds the widget by name and tries the types in turn: combo box, label, plain text.
    // findChild gives null when the name exists under another type, so the next one is tried, and
    // what remains goes to w() as the default kind of field.
    QString texto(const char* nome) const
    {
        if (auto* c = frm->findChild<QComboBox*>(nome))
            return c->currentText();
        if (auto* l = frm->findChild<QLabel*>(nome))
            return l->text();
        if (auto* p = frm->findChild<QPlainTextEdit*>(nome))
            return p->toPlainText();
        return w(nome)->text();
    }
    // Writes the edit text without choosing an entry, so nothing that depends on a choice from the
    // list runs, and texts that are not in the list can be set. Use cenarionfe::escolheNaLista
    // where the choice itself is under test.
    void poe(const char* nome, const QString& t) const { w<QComboBox>(nome)->setEditText(t); }
    // Sends only the event; the keyboard focus stays where it is. sendEvent returns after the
    // handlers have run, so the effect can be checked on the next line, and no active window is
    // needed.
    void sai(const char* nome) const
    {
        QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w<QWidget>(nome), &ev);
    }
    // A key on the typing tab, with the search it opens answered; the messages
    // that follow the search are scripted by depois.
    void tecla(Qt::Key k, const QString& escolha, testsupport::ScriptedInteraction& roteiro,
               const char* pesquisa = nullptr,
               const std::function<void(testsupport::ScriptedInteraction&)>& depois = {})
    {
        // Scripted before the key is pressed, because the search is modal: the key click returns
        // only after the dialog has been answered. The lambda copies its values, as it runs later,
        // from inside the window's handler.
        roteiro.expectModal("FrmPesquisaAvancada", [=](QDialog* d) {
            if (pesquisa) {
                EXPECT_TRUE(d->windowTitle().contains(pesquisa, Qt::CaseInsensitive)) << d->windowTitle().toStdString();
            }
            // The search hands its result over through this global. It is written on a cancelled
            // search as well, so the choice of an earlier search cannot pass for the answer to
            // this one.
            core::RESULTADO_PESQUISA_AVANCADA() = escolha;
            return int(escolha.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        });
        // The script is answered in order, so what follows the search has to be added after the
        // modal and still before the key.
        if (depois)
            depois(roteiro);
        QTest::keyClick(w("txtPedidoNfe"), k);
    }
    QStringList rotulosDestinatario() const
    {
        // The order of the names is the order in which tests list their expected values. A refused
        // or missing recipient shows as ten empty strings, and QString counts null and empty as
        // equal in that comparison.
        QStringList r;
        for (const char* l : {"LBLCLICOD", "lblTipoDocumento", "lblNumeroDucumento", "LBLREGIME", "lblRazaoNome",
                              "lblEndereco", "lblNumero", "lblBairro", "lblUF", "lblMunicipio"})
            r << texto(l);
        return r;
    }
};

// ---------------------------------------------------------------- nature of operation

TEST_F(CabecalhoTest, NaturezaCompletaComACaudaSelecionadaEBackspaceVolta)
{
    natureza("VENDA DE MERCADORIA");
    abre();
    auto* nat = w("txtNaturezaOperacao");
    nat->setFocus();
    QTest::keyClicks(nat, "VEN");
    // One stored nature begins with the letters typed, so the rest is filled in after them.
    EXPECT_EQ(nat->text(), "VENDA DE MERCADORIA");
    EXPECT_EQ(nat->selectedText(), "DA DE MERCADORIA");
    EXPECT_EQ(nat->selectionStart(), 3);
    // The cursor stands at the start of the selection and not at its end, so the tail was selected
    // backwards. The next key typed replaces "DA DE MERCADORIA" and the operator can simply go on
    // typing.
    EXPECT_EQ(nat->cursorPosition(), 3);

    // With the tail selected, Backspace takes away only the tail. The "N" stays and no new
    // completion follows; otherwise the same tail would return at once and could never be removed.
    QTest::keyClick(nat, Qt::Key_Backspace);
    EXPECT_EQ(nat->text(), "VEN");
    EXPECT_FALSE(nat->hasSelectedText());
    // Backspace without selection works as usual, and the next change completes again.
    QTest::keyClick(nat, Qt::Key_Backspace);
    // The second Backspace shortens "VEN" to "VE", which is completed again, now with the
    // selection from position 2.
    EXPECT_EQ(nat->text(), "VENDA DE MERCADORIA");
    EXPECT_EQ(nat->selectionStart(), 2);

    // Delete with a selection after the start empties the field.
    QTest::keyClick(nat, Qt::Key_Delete);
    // Delete takes the typed "VE" along with the selected tail, where Backspace would have kept
    // it.
    EXPECT_EQ(nat->text(), "");
}

TEST_F(CabecalhoTest, NaturezaCompletaSoOQueFoiDigitado)
{
    // The stored texts contain the characters that LIKE treats specially. "A\B TESTE" and "A_B
    // OUTRA" differ only from their second character on, so a "_" taken as a wildcard would fit
    // both.
    natureza("VENDA DE MERCADORIA", 9, 500);
    natureza("100% NACIONAL", 9, 501);
    natureza("A\\B TESTE", 9, 502);
    natureza("A_B OUTRA", 9, 503);
    // Expected result after typing key by key. "%" alone stays as typed because no nature begins
    // with it, though as a wildcard it would match every row. "A_" has to end at "A_B OUTRA", and
    // an apostrophe is dropped from the text while quotes and backslashes stay.
    const struct {
        const char* nome;
        QString digitado;
        QString fica;
    } casos[] = {
        {"minusculas_completam", "ven", "VENDA DE MERCADORIA"},
        {"porcento_e_literal", "%", "%"},
        {"porcento_no_meio", "100%", "100% NACIONAL"},
        {"sublinhado_e_literal", "_", "_"},
        {"sublinhado_casa_so_ele", "A_", "A_B OUTRA"},
        {"barra_invertida_literal", "A\\", "A\\B TESTE"},
        {"apostrofo_some", "CAIXA D'AGUA", "CAIXA DAGUA"},
        {"aspas_ficam", "SAIDA \"X\" \\ Y", "SAIDA \"X\" \\ Y"},
        {"fora_do_latin1_nao_acha", QString::fromUtf8("VEN€✓"), QString::fromUtf8("VEN€✓")},
    };
    abre();
    auto* nat = w("txtNaturezaOperacao");
    nat->setFocus();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this the keys would be added to the result of the case before.
        nat->clear();
        digita(nat, c.digitado);
        EXPECT_EQ(nat->text(), c.fica);
    }
    // Typed lengths stop at the column's width.
    nat->clear();
    // No stored nature begins with Z, so only the length limit shapes the result: of 5000 keys the
    // first 100 remain.
    QTest::keyClicks(nat, QString(5000, QLatin1Char('Z')));
    EXPECT_EQ(nat->text(), QString(100, QLatin1Char('Z')));
    EXPECT_EQ(w("txtPedidoNfe")->maxLength(), 100);
}

// ---------------------------------------------------------------- F8

TEST_F(CabecalhoTest, F8PorCfopDefineTipoFinalidadeECfopDoItem)
{
    cx().executa("INSERT INTO CFOP (CFOP, DESCRICAO) VALUES ('1102', 'Compra para comercialização'), "
                 "('1202', 'Devolução de venda de mercadoria'), ('5202', 'dEvOlUçÃo de compra'), "
                 "('5102', 'Venda de mercadoria adquirida'), ('6202', 'DEVOLUCAO de compra fora')");
    // The leading digit of the CFOP decides the document type: 1 gives entry, 5 and 6 give exit.
    // The description decides the purpose: "devolução" at its start gives 4, whatever the case of
    // the letters and with or without accents. 1202 meets both rules and 5102 neither, beyond
    // being an exit.
    const struct {
        const char* cfop;
        const char* natureza;
        const char* tipo;
        const char* finalidade;
    } casos[] = {
        {"1102", "Compra para comercialização", "0-Entrada", "1-NF-e Normal"},
        {"1202", "Devolução de venda de mercadoria", "0-Entrada", "4-Devolução/Retorno"},
        {"5202", "dEvOlUçÃo de compra", "1-Saida", "4-Devolução/Retorno"},
        {"6202", "DEVOLUCAO de compra fora", "1-Saida", "4-Devolução/Retorno"},
        {"5102", "Venda de mercadoria adquirida", "1-Saida", "1-NF-e Normal"},
    };
    abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cfop);
        // Starts from the opposite type, so the expected one can only have come from the key. The
        // purpose is set back to normal, or a return from the previous case would carry over into
        // the next.
        poe("cmbTipoDucumento", c.tipo[0] == '0' ? "1-Saida" : "0-Entrada");
        poe("cmbFinalidadeEmiss", "1-NF-e Normal");
        testsupport::ScriptedInteraction roteiro;   // an empty grid asks nothing
        tecla(Qt::Key_F8, c.cfop, roteiro, "PESQUISA DE CFOP/NATUREZA DE OPERAÇÃO");
        EXPECT_EQ(texto("txtNaturezaOperacao"), QString::fromUtf8(c.natureza));
        EXPECT_EQ(texto("cmbTipoDucumento"), c.tipo);
        EXPECT_EQ(texto("cmbFinalidadeEmiss"), QString::fromUtf8(c.finalidade));
        EXPECT_EQ(texto("CMBPRODCFOP"), c.cfop);
    }
    // Nothing chosen: nothing changes.
    testsupport::ScriptedInteraction roteiro;
    // An empty choice closes the search as rejected. The fields must then keep what 5102, the last
    // case, left in them.
    tecla(Qt::Key_F8, "", roteiro);
    EXPECT_EQ(texto("CMBPRODCFOP"), "5102");
    EXPECT_EQ(texto("txtNaturezaOperacao"), "Venda de mercadoria adquirida");
}

TEST_F(CabecalhoTest, F8ComItensPerguntaENaoDeixaOCfopDosItens)
{
    cx().executa("INSERT INTO CFOP (CFOP, DESCRICAO) VALUES ('1102', 'Compra para comercialização')");
    abre();
    auto* g = w<core::Grade>("griditens");
    // Row 0 holds the headings, rows 1 and 2 the items, and row 3 stays blank to show that a line
    // without a product gets no CFOP.
    g->setRows(4);
    g->setCols(2);
    g->setTextMatrix(0, 0, "PRODUTO");
    g->setTextMatrix(0, 1, "CFOP");
    for (int r : {1, 2}) {
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, "5102");
    }
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = "1102";
            return int(QDialog::Accepted);
        });
        // The first button is the answer given, the second the default the question must offer.
        // The question comes after the search, and only when the grid has items.
        roteiro.expect(Icon::Question, "Atenção", "Deseja aplicar o CFOP 1102 aos produtos da grade ?", Button::No,
                       Button::No);
        QTest::keyClick(w("txtPedidoNfe"), Qt::Key_F8);
    }
    EXPECT_EQ(g->TextMatrix(1, 1), "5102");
    EXPECT_EQ(g->TextMatrix(2, 1), "5102");
    // "No" protects only the lines already in the grid. The CFOP for the next product changes to
    // 1102 all the same.
    EXPECT_EQ(texto("CMBPRODCFOP"), "1102");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = "1102";
            return int(QDialog::Accepted);
        });
        roteiro.expect(Icon::Question, "Atenção", "Deseja aplicar o CFOP 1102 aos produtos da grade ?", Button::Yes,
                       Button::No);
        QTest::keyClick(w("txtPedidoNfe"), Qt::Key_F8);
    }
    EXPECT_EQ(g->TextMatrix(1, 1), "1102");
    EXPECT_EQ(g->TextMatrix(2, 1), "1102");
    // "Yes" changes the item lines alone; the blank row and the heading keep their text.
    EXPECT_EQ(g->TextMatrix(3, 1), "");
    EXPECT_EQ(g->TextMatrix(0, 1), "CFOP");
}

// ---------------------------------------------------------------- presets and leaving fields

TEST_F(CabecalhoTest, TipoVendaVoltaSoDepoisDeComplementarOuAjusteExatos)
{
    // The purpose has to match letter for letter: "3-NF-e de Ajuste" resets the sale type, "3-NF-e
    // de ajuste" does not. Leaving either the sale type or the form of emission applies the rule.
    const struct {
        const char* finalidade;
        const char* campo;
        bool volta;
    } casos[] = {
        {"2-NF-e Comple.", "cmbTipoVenda", true},
        {"3-NF-e de Ajuste", "cmbTipoVenda", true},
        {"3-NF-e de Ajuste", "cmbFormaEmiss", true},
        {"3-NF-e de ajuste", "cmbTipoVenda", false},
        {"2-NF-e complementar", "cmbTipoVenda", false},
        {"1-NF-e normal", "cmbFormaEmiss", false},
    };
    abre();
    // Any entry but the first would do: the reset goes to TIPOS_VENDA[0], so starting there would
    // hide whether it took place.
    const QString internet = TIPOS_VENDA[2];
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.finalidade) + " " + c.campo);
        poe("cmbFinalidadeEmiss", c.finalidade);
        poe("cmbTipoVenda", internet);
        sai(c.campo);
        EXPECT_EQ(texto("cmbTipoVenda"), c.volta ? TIPOS_VENDA[0] : internet);
    }
}

TEST_F(CabecalhoTest, SairDeVerdadeDoTipoVendaAplicaARegra)
{
    abre();
    // Qt gives keyboard focus only inside the active window, and offscreen nothing activates it by
    // itself. The other tests get by with sai(), which sends the event alone; this one needs the
    // focus to really move.
    QApplication::setActiveWindow(frm);
    poe("cmbFinalidadeEmiss", "2-NF-e Comple.");
    poe("cmbTipoVenda", TIPOS_VENDA[2]);
    w<QComboBox>("cmbTipoVenda")->setFocus();
    // Stops the test if the focus never arrived, since no focus-out would then follow and the
    // check below would blame the rule.
    ASSERT_TRUE(w<QComboBox>("cmbTipoVenda")->hasFocus());
    w("txtPedidoNfe")->setFocus();
    EXPECT_EQ(texto("cmbTipoVenda"), TIPOS_VENDA[0]);
}

TEST_F(CabecalhoTest, TipoDocumentoEscolhidoHabilitaAplicarCfop)
{
    abre();
    auto* aplicar = w<QPushButton>("CMDAPLICAATODOS");
    // Disabled beforehand, so that only the choice in the list can explain the button being
    // enabled.
    aplicar->setEnabled(false);
    auto* tipo = w<QComboBox>("cmbTipoDucumento");
    cenarionfe::escolheNaLista(tipo, 0);
    EXPECT_TRUE(aplicar->isEnabled());
}

TEST_F(CabecalhoTest, HoraMeioDigitadaCompletaComZeros)
{
    abre();
    auto* hora = w<core::MascaraEdit>("MSKHORASAIDAENTRADA");
    hora->setText("");
    hora->setFocus();
    // The mask has fixed places, so the digits land according to the cursor; from 0 they fill the
    // hour first.
    hora->setCursorPosition(0);
    QTest::keyClicks(hora, "143");
    ASSERT_EQ(hora->text(), "14:3_:__");
    sai("MSKHORASAIDAENTRADA");
    // Each open place becomes a zero: "14:3_:__" turns into "14:30:00". An hour left blank
    // therefore becomes midnight and does not stay empty.
    EXPECT_EQ(hora->text(), "14:30:00");
    hora->setText("");
    sai("MSKHORASAIDAENTRADA");
    EXPECT_EQ(hora->text(), "00:00:00");
}

TEST_F(CabecalhoTest, DevolucaoMarcadaPoeFinalidadeETipoVendaDaLista)
{
    abre();
    auto* dev = w<QCheckBox>("chkDevolucao");
    dev->click();
    EXPECT_EQ(texto("cmbFinalidadeEmiss"), "4-Devolução/Retorno");
    EXPECT_EQ(texto("cmbTipoVenda"), TIPOS_VENDA[0]);
    poe("cmbFinalidadeEmiss", "1-NF-e normal");
    poe("cmbTipoVenda", TIPOS_VENDA[1]);
    // Unticking restores nothing: purpose and sale type stay as the operator set them in between.
    // The fixed-asset box behaves differently and puts its defaults back when unticked.
    dev->click();
    EXPECT_EQ(texto("cmbFinalidadeEmiss"), "1-NF-e normal");
    EXPECT_EQ(texto("cmbTipoVenda"), TIPOS_VENDA[1]);
}

TEST_F(CabecalhoTest, InformacaoAdicionalEnterPerguntaESaidaReparaOTexto)
{
    abre();
    QApplication::setActiveWindow(frm);
    auto* info = w<QPlainTextEdit>("TXTINFOADICIONAL");
    info->setPlainText("INFO");
    // "Yes" leaves the window on page 4 of SSTabNFe, so that answer comes second.
    for (Button resposta : {Button::No, Button::Yes}) {
        info->setFocus();
        info->moveCursor(QTextCursor::End);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA ADICIONAR UM CUPOM ?", resposta, Button::No);
        QTest::keyClick(info, Qt::Key_Return);
        EXPECT_EQ(roteiro.messages().value(0).defaultButton, Button::No);
        // Enter serves as a command here and does not reach the text, whichever answer is given:
        // no line break is added to "INFO".
        EXPECT_EQ(info->toPlainText(), "INFO");
        if (resposta == Button::Yes) {
            EXPECT_EQ(w<QTabWidget>("SSTabNFe")->currentIndex(), 4);
            EXPECT_TRUE(w<QComboBox>("cmbmodelocupom")->hasFocus());
        } else {
            EXPECT_TRUE(w<QPushButton>("cmdConfirmar")->hasFocus());
        }
    }
    info->setPlainText(QString::fromUtf8("Operação d'água \"ok\" C:\\pasta; 50% [x]"));
    sai("TXTINFOADICIONAL");
    // Accented letters lose their accent and the apostrophe becomes a space. Quotes, colon,
    // backslash, semicolon and brackets disappear without leaving a space, so "C:\pasta;" ends as
    // "Cpasta", while the percent sign stays.
    EXPECT_EQ(info->toPlainText(), "Operacao d agua ok Cpasta 50% x");
}

TEST_F(CabecalhoTest, InformacaoAdicionalParaNaLarguraDaColuna)
{
    abre();
    auto* info = w<QPlainTextEdit>("TXTINFOADICIONAL");
    // QPlainTextEdit has no length limit of its own, so the window has to cut the text itself.
    // 4990 leaves room for ten more characters.
    info->setPlainText(QString(4990, QLatin1Char('a')));
    info->setFocus();
    info->moveCursor(QTextCursor::Start);
    info->insertPlainText(QString(20, QLatin1Char('b')));   // pasted at the start
    const QString t = info->toPlainText();
    EXPECT_EQ(t.size(), 5000);
    // Of the 20 inserted letters only the first ten stay, and all the text that was there
    // survives. Cutting the end of the whole text to 5000 would instead have lost ten of the "a".
    EXPECT_EQ(t, QString(10, QLatin1Char('b')) + QString(4990, QLatin1Char('a')));
    QTest::keyClicks(info, "cc");
    EXPECT_EQ(info->toPlainText(), t);
    // Text set by the program is held to the same width as typed or pasted text.
    info->setPlainText(QString(6000, QLatin1Char('q')));
    EXPECT_EQ(info->toPlainText().size(), 5000);
}

TEST_F(CabecalhoTest, CidadesDaUfEscolhida)
{
    cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('33', 'RJ', 'RIO')");
    // The second city has no code. Entries are shown as name and code together, and this one must
    // be left out of the list.
    cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3304557', 'RJ', 'RIO DE JANEIRO'), "
                 "('', 'RJ', 'SEM CODIGO')");
    abre();
    auto* uf = w<QComboBox>("cmbUF");
    auto* cidades = w<QComboBox>("CMBCIDADES");
    // Read before the choice, because refilling a combo box normally changes its text, and here
    // the text has to survive.
    const QString cidade = cidades->currentText();
    cenarionfe::escolheNaLista(uf, uf->findText("RJ"));
    ASSERT_EQ(cidades->count(), 1);
    EXPECT_EQ(cidades->itemText(0), "RIO DE JANEIRO - 3304557");
    EXPECT_EQ(cidades->currentText(), cidade);   // the box's text is not changed
    // A UF without its state row leaves the list as it was.
    cenarionfe::escolheNaLista(uf, uf->findText("MG"));
    EXPECT_EQ(cidades->count(), 1);
}

// ---------------------------------------------------------------- remembered choices

TEST_F(CabecalhoTest, OpcoesGravadasVoltamEmCp1252ComCrLf)
{
    abre();
    poe("cmbTipoVenda", TIPOS_VENDA[1]);
    poe("cmbTipoConsumidor", "0-Não é consumidor final");
    // The value contains an "=" on purpose. Only the first one after the name in brackets
    // separates, and the rest belongs to the value, just as in "[TIPO VENDA]=1=Operação
    // presencial;".
    w("txtNaturezaOperacao")->setText("A=B ÇÃ");
    EXPECT_TRUE(frm->GRAVA_OPCOES_COMBO());
    EXPECT_EQ(amb.le(ARQUIVO), core::paraCp1252("[NFE COMBOBOX OPTIONS]\r\n"
                                                "[TIPO VENDA]=1=Operação presencial;\r\n"
                                                "[TIPO CONSUMIDOR]=0-Não é consumidor final\r\n"
                                                "[NATUREZA DA OPERAÇÃO]=A=B ÇÃ\r\n"));
    // Looks at raw bytes, independently of the helper that built the expected text: in CP1252 "ÇÃ"
    // is C7 C3, one byte a letter, where UTF-8 would use four bytes.
    EXPECT_TRUE(amb.le(ARQUIVO).contains("\xC7\xC3"));
    EXPECT_EQ(frm->RETORNA_ULTIMO_UTILIZADO("TIPO VENDA"), TIPOS_VENDA[1]);
    EXPECT_EQ(frm->RETORNA_ULTIMO_UTILIZADO("TIPO CONSUMIDOR"), "0-Não é consumidor final");
    EXPECT_EQ(frm->RETORNA_ULTIMO_UTILIZADO("NATUREZA DA OPERAÇÃO"), "A=B ÇÃ");

    // A new note takes them when the setting says so.
    configura("CONF_NFE_RETORNA_ULTIMO_UTILIZADO", "S");
    // The choices are taken when a note is started, so the window is opened again after the
    // setting changes. The nature is not checked here, as it is proposed only once a recipient is
    // loaded.
    abre();
    EXPECT_EQ(texto("cmbTipoVenda"), TIPOS_VENDA[1]);
    EXPECT_EQ(texto("cmbTipoConsumidor"), "0-Não é consumidor final");
}

TEST_F(CabecalhoTest, OpcoesAusentesDaoVazioSemMensagem)
{
    abre();
    testsupport::ScriptedInteraction roteiro;   // no message at all
    // No file has been written yet in this test's temporary surroundings. That is the normal state
    // before the first saving and must not raise a message.
    EXPECT_EQ(frm->RETORNA_ULTIMO_UTILIZADO("TIPO VENDA"), "");
    amb.escreve(ARQUIVO, core::paraCp1252("[NFE COMBOBOX OPTIONS]\r\n[TIPO VENDA]=1=Operação presencial;\r\n"
                                          "[TIPO CONSUMIDOR]\r\n"));
    EXPECT_EQ(frm->RETORNA_ULTIMO_UTILIZADO("TIPO VENDA"), TIPOS_VENDA[1]);
    EXPECT_EQ(frm->RETORNA_ULTIMO_UTILIZADO("TIPO CONSUMIDOR"), "");   // no "="
    EXPECT_EQ(frm->RETORNA_ULTIMO_UTILIZADO("NATUREZA DA OPERAÇÃO"), "");
}

TEST_F(CabecalhoTest, PastaInexistenteMostraOErroESegue)
{
    abre();
    // Changed only after the window is open, so the error belongs to the saving alone. The
    // constructor sets the drive back to "C:" for the next test.
    core::UNIDADE_CONEXAO() = "C:\\NAO EXISTE";
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::None, "KORVANTO", "76 Caminho não encontrado\r\nErro em FrmNotaFisc_GRAVA_OPCOES_COMBO, Linha: 1",
                   Button::Ok);
    // The failure is reported both ways, by the message and by the return value. The missing
    // folder is not created and the window stays open.
    EXPECT_FALSE(frm->GRAVA_OPCOES_COMBO());
    EXPECT_TRUE(roteiro.messages().value(0).text.startsWith("76 Caminho não encontrado"));
    EXPECT_FALSE(QFileInfo::exists(platform::caminho("C:\\NAO EXISTE")));
    EXPECT_TRUE(frm->isVisible());
}

TEST_F(CabecalhoTest, ArquivoBinarioMostraOErroENadaEscrito)
{
    static const char bytes[] = "\x00\x01[TIPO VENDA]=1=Opera\xe7\xe3o\x00\xff\x02";
    // The length has to be given: the data begins with a zero byte, so anything that looked for a
    // terminator would see an empty text. The -1 leaves out the zero the compiler adds to the
    // literal.
    const QByteArray binario(bytes, sizeof bytes - 1);
    amb.escreve(ARQUIVO, binario);
    abre();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::None, "KORVANTO",
                   "75 O arquivo C:\\opcoes_combobox_nfe.txt não é um arquivo de texto\r\n"
                   "Erro em FrmNotaFisc_RETORNA_ULTIMO_UTILIZADO, Linha: 2",
                   Button::Ok);
    // The name looked for is in the file, yet the file is refused as a whole and no part of it is
    // used. Reading must not alter it either, hence the comparison of the bytes afterwards.
    EXPECT_EQ(frm->RETORNA_ULTIMO_UTILIZADO("TIPO VENDA"), "");
    EXPECT_TRUE(roteiro.messages().value(0).text.contains("não é um arquivo de texto"));
    EXPECT_EQ(amb.le(ARQUIVO), binario);
}

// ---------------------------------------------------------------- recipient

TEST_F(CabecalhoTest, DestinatariosPelaTeclaF2)
{
    const QString mascaraCnpj = "__.___.___/____-__";
    const QString refusa = "ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE";
    // A well-formed CNPJ takes precedence over the CPF, so a wrong check digit in it refuses the
    // customer even with a valid CPF. One that is only the mask, or has letters in it, counts as
    // absent and the CPF stands. Values are given in field order, so a case that changes a late
    // field repeats the earlier defaults.
    const struct Caso {
        const char* nome;
        Cliente c;
        QString tipo;                 // empty: refused
        // Goes with an empty tipo: the text of the one critical message that refuses the customer.
        QString recusa = {};
        // A CNPJ without a tax regime only brings a notice; the customer is still loaded, with
        // that label empty.
        bool semRegime = false;
        // Taken from the digits that end the address, at most ten: "Av 12345678901 " loses its
        // trailing space for this and gives "2345678901". An address ending in a letter gives
        // "S/N".
        QString numero = "1234";
        // A city code is looked up in CIDADES and gives the name there. A plain name is shown in
        // capitals, and a code without a row leaves the label empty but does not refuse the
        // customer.
        QString municipio = "SANTOS";
        // The name in capitals; when it is empty the trade name takes its place, and only when
        // both are missing is the customer refused.
        QString razao = "MERCADO BOM";
    } casos[] = {
        {"cpf_com_cnpj_vazio", {.cpf = CPF_VALIDO, .cnpj = ""}, "CPF"},
        // The register stores a natural person's CNPJ as its empty mask: no CNPJ, the CPF stands.
        {"cpf_com_mascara_vazia_do_cnpj", {.cpf = CPF_VALIDO, .cnpj = mascaraCnpj}, "CPF"},
        {"cpf_de_zeros", {.cpf = "000.000.000-00", .cnpj = mascaraCnpj}, "", refusa},
        {"cnpj_de_zeros", {.cpf = "___.___.___-__", .cnpj = "00.000.000/0000-00"}, "", refusa},
        {"cpf_e_cnpj_mostra_cnpj", {.cpf = CPF_VALIDO, .cnpj = CNPJ_VALIDO}, "CNPJ"},
        {"cnpj_sem_regime_carrega", {.cnpj = CNPJ_VALIDO, .regime = ""}, "CNPJ", {}, true},
        {"cpf_invalido", {.cpf = "529.982.247-24"}, "", refusa},
        {"cpf_valido_cnpj_invalido", {.cpf = CPF_VALIDO, .cnpj = "11.444.777/0001-62"}, "", refusa},
        {"cnpj_com_letras_fica_o_cpf", {.cpf = CPF_VALIDO, .cnpj = "1A.444.777/0001-61"}, "CPF"},
        {"cnpj_com_letras_sem_cpf", {.cnpj = "1A.444.777/0001-61"}, "", refusa},
        {"cnpj_sem_pontuacao", {.cnpj = "11444777000161"}, "", refusa},
        {"rua_termina_em_letra", {.cpf = CPF_VALIDO, .end = "Rua B"}, "CPF", {}, false, "S/N"},
        {"rua_com_onze_digitos", {.cpf = CPF_VALIDO, .end = "Av 12345678901 "}, "CPF", {}, false, "2345678901"},
        {"cidade_em_texto", {.cpf = CPF_VALIDO, .cid = "itu"}, "CPF", {}, false, "1234", "ITU"},
        {"codigo_de_cidade_sem_linha", {.cpf = CPF_VALIDO, .cid = "9999999"}, "CPF", {}, false, "1234", ""},
        {"so_fantasia", {.nome = "", .fantasia = "bom preço", .cpf = CPF_VALIDO}, "CPF", {}, false, "1234", "SANTOS",
         "BOM PREÇO"},
        {"sem_nome", {.nome = "", .cpf = CPF_VALIDO}, "", "ESTE CLIENTE NÃO TEM NOME/RAZÃO SOCIAL PREENCHIDO(a), VERIFIQUE"},
        {"sem_endereco", {.cpf = CPF_VALIDO, .end = ""}, "", "ESTE CLIENTE NÃO TEM UM ENDEREÇO PREENCHIDO, VERIFIQUE"},
        {"sem_bairro", {.cpf = CPF_VALIDO, .bai = ""}, "", "ESTE CLIENTE NÃO TEM BAIRRO DO ENDEREÇO PREENCHIDO, VERIFIQUE"},
        {"sem_uf", {.cpf = CPF_VALIDO, .uf = ""}, "", "ESTE CLIENTE NÃO TEM UF PREENCHIDO, VERIFIQUE"},
        {"sem_cidade", {.cpf = CPF_VALIDO, .cid = ""}, "", "ESTE CLIENTE NÃO TEM CIDADE PREENCHIDA, VERIFIQUE"},
    };
    int cod = 100;
    // The codes start at 101 and follow the order of the cases. The loop below counts again from
    // 100 in the same way, so both must go through the same array in the same order.
    for (const Caso& caso : casos) {
        Cliente c = caso.c;
        c.cod = ++cod;
        cliente(c);
    }
    abre();
    cod = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++cod;
        testsupport::ScriptedInteraction roteiro;
        tecla(Qt::Key_F2, QString::number(cod), roteiro, "PESQUISA DE CLIENTES", [&](auto& r) {
            // The notice about the regime is scripted before a refusal, in the order the window
            // would show them.
            if (caso.semRegime)
                r.expect(Icon::Information, "ATENÇÃO", "ESTE CLIENTE NÃO TEM REGIME CADASTRADO, VERIFIQUE.", Button::Ok);
            if (!caso.recusa.isEmpty())
                r.expect(Icon::Critical, "CAMPO OBRIGATÓRIO", caso.recusa, Button::Ok);
        });
        if (caso.tipo.isEmpty()) {
            // A refusal has to clear the labels and not merely leave them alone: several refused
            // cases follow one that was loaded, so old values would show here.
            EXPECT_EQ(rotulosDestinatario(), QStringList(10, QString()));
            continue;
        }
        const QString documento = caso.tipo == "CPF" ? caso.c.cpf : caso.c.cnpj;
        // The regime is shown for a CNPJ only. With a CPF the label is empty, although the stored
        // customer has regime "3".
        const QString regime = caso.tipo == "CPF" ? QString() : caso.c.regime;
        EXPECT_EQ(rotulosDestinatario(),
                  (QStringList {QString::number(cod), caso.tipo, documento, regime, caso.razao,
                                caso.c.end.toUpper(), caso.numero, "CENTRO", "SP", caso.municipio}));
    }
}

// The recipient's registration is checked in its order: with two of its checks
// failing only the earlier one is told, and the labels stay empty; with that
// one mended, the later one.
TEST_F(CabecalhoTest, DestinatarioIncompletoDizSoAFaltaAnteriorEDepoisASeguinte)
{
    // The array is in the order of the checks, and the pairs below rely on that. A new check has
    // to be inserted at its own place in the sequence.
    const struct Falta {
        std::function<void(Cliente&)> quebra;
        QString texto;
    } faltas[] = {
        {[](Cliente& c) { c.cpf = ""; }, "ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE"},
        {[](Cliente& c) { c.nome = ""; }, "ESTE CLIENTE NÃO TEM NOME/RAZÃO SOCIAL PREENCHIDO(a), VERIFIQUE"},
        {[](Cliente& c) { c.end = ""; }, "ESTE CLIENTE NÃO TEM UM ENDEREÇO PREENCHIDO, VERIFIQUE"},
        {[](Cliente& c) { c.bai = ""; }, "ESTE CLIENTE NÃO TEM BAIRRO DO ENDEREÇO PREENCHIDO, VERIFIQUE"},
        {[](Cliente& c) { c.uf = ""; }, "ESTE CLIENTE NÃO TEM UF PREENCHIDO, VERIFIQUE"},
        {[](Cliente& c) { c.cid = ""; }, "ESTE CLIENTE NÃO TEM CIDADE PREENCHIDA, VERIFIQUE"},
    };
    abre();
    int cod = 200;
    // Every call stores a new customer under the next code, breaks it in the ways given and
    // expects the one message of fala.
    const auto escolhe = [&](std::initializer_list<const Falta*> quebradas, const Falta& fala) {
        Cliente c {.cod = ++cod, .cpf = CPF_VALIDO};
        for (const Falta* q : quebradas)
            q->quebra(c);
        cliente(c);
        testsupport::ScriptedInteraction roteiro;
        tecla(Qt::Key_F2, QString::number(c.cod), roteiro, "PESQUISA DE CLIENTES", [&](auto& r) {
            r.expect(Icon::Critical, "CAMPO OBRIGATÓRIO", fala.texto, Button::Ok);
        });
        // Makes sure the message was really shown. Empty labels alone would not tell, as they are
        // empty before the first choice too.
        roteiro.verifyDone();
        EXPECT_EQ(rotulosDestinatario(), QStringList(10, QString()));
    };
    // Goes over neighbouring pairs, so six faults give five pairs and ten customers. Written as i
    // + 1 < size because size - 1 would wrap round for an empty array.
    for (size_t i = 0; i + 1 < std::size(faltas); ++i) {
        SCOPED_TRACE((faltas[i].texto + " / " + faltas[i + 1].texto).toStdString());
        // Both faults are present and only the earlier one is told; the next call has just the
        // later fault and gets its message.
        escolhe({&faltas[i], &faltas[i + 1]}, faltas[i]);
        escolhe({&faltas[i + 1]}, faltas[i + 1]);
    }
}

TEST_F(CabecalhoTest, FornecedorComCnpjSoDeDigitosAceitoNoF7RecusadoPeloCarregador)
{
    // The same number with and without punctuation, and one with a letter in it, to set the two
    // ways of loading a supplier apart.
    fornecedor(7, "11444777000161");
    fornecedor(8, CNPJ_VALIDO);
    fornecedor(9, "1A444777000161");
    abre();
    {
        testsupport::ScriptedInteraction roteiro;
        tecla(Qt::Key_F7, "7", roteiro, "PESQUISA DE FORNECEDOR");
    }
    // F7 accepts the bare digits and shows them without adding punctuation. The regime label holds
    // the word FORNECEDOR, as a supplier has no regime of its own here.
    EXPECT_EQ(rotulosDestinatario(), (QStringList {"7", "CNPJ", "11444777000161", "FORNECEDOR", "MOINHO SUL",
                                                   "ESTRADA VELHA", "S/N", "RURAL", "PR", "CURITIBA"}));
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "CAMPO OBRIGATÓRIO", "ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE", Button::Ok);
        // The same supplier that F7 has just accepted is refused when loaded by its code, because
        // this way asks for the punctuated form. The labels filled by F7 are emptied along with
        // it.
        frm->CarregaDestinatario("7", true);
        EXPECT_EQ(rotulosDestinatario(), QStringList(10, QString()));
    }
    frm->CarregaDestinatario("8", true);
    EXPECT_EQ(texto("lblNumeroDucumento"), CNPJ_VALIDO);
    EXPECT_EQ(texto("LBLREGIME"), "FORNECEDOR");
    {
        testsupport::ScriptedInteraction roteiro;
        tecla(Qt::Key_F7, "9", roteiro, nullptr, [](auto& r) {
            r.expect(Icon::Critical, "CAMPO OBRIGATÓRIO", "ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE", Button::Ok);
        });
        EXPECT_EQ(rotulosDestinatario(), QStringList(10, QString()));
    }
    // A code that names nothing, or is no number, empties the labels quietly.
    frm->CarregaDestinatario("8", true);
    // Supplier 8 exists and is loaded just before, so empty labels prove two things: the text is
    // not read as its leading 8, and the previous recipient does not stay.
    frm->CarregaDestinatario("8' OR '1'='1", true);
    EXPECT_EQ(rotulosDestinatario(), QStringList(10, QString()));
}

TEST_F(CabecalhoTest, SemEmitenteF2AvisaENaoPesquisaECancelarEsvazia)
{
    cliente({.cod = 30, .cpf = CPF_VALIDO});
    abre();
    {
        testsupport::ScriptedInteraction roteiro;
        tecla(Qt::Key_F2, "30", roteiro);
        ASSERT_EQ(texto("LBLCLICOD"), "30");
        // Cancelling is not neutral for the recipient: the customer already shown is removed. On
        // F8, by contrast, a cancelled search changes nothing.
        tecla(Qt::Key_F2, "", roteiro);   // the search closed without a choice
        EXPECT_EQ(rotulosDestinatario(), QStringList(10, QString()));
    }
    {
        testsupport::ScriptedInteraction roteiro;
        // Scripted by hand because the critical message follows a rejected F1 search and tecla()
        // sends other keys with the result global.
        roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) { return int(QDialog::Rejected); });
        // No issuer, no CNPJ: its folder tree cannot be made.
        roteiro.expect(Icon::Critical, "KORVANTO", "CNPJ Inválido, verifique !", Button::Ok);
        QTest::keyClick(w("txtPedidoNfe"), Qt::Key_F1);   // no firm chosen: no issuer
    }
    ASSERT_EQ(texto("lblEmitenteCNPJ"), "");
    testsupport::ScriptedInteraction roteiro;
    // Only the message is scripted and no dialog, so the search must not open while there is no
    // issuer.
    roteiro.expect(Icon::Information, "ATENÇÃO", "PESQUISE O EMITENTE PRIMEIRO", Button::Ok);
    ASSERT_EQ(w<QTabWidget>("SSTabNFe")->currentIndex(), 0);
    QTest::keyClick(w("txtPedidoNfe"), Qt::Key_F2);
}

TEST_F(CabecalhoTest, NaturezaPropostaParaANotaNova)
{
    cliente({.cod = 30, .cpf = CPF_VALIDO, .uf = "sp"});
    cliente({.cod = 31, .cpf = CPF_VALIDO, .uf = "rj"});
    abre();
    testsupport::ScriptedInteraction roteiro;
    tecla(Qt::Key_F2, "30", roteiro);
    // The customer's UF is compared with the issuer's state regardless of case: "sp" is within the
    // state, "rj" outside it.
    EXPECT_EQ(texto("txtNaturezaOperacao"), "VENDA DE PRODUTO(S) NO ESTADO");
    // A nature already there stays for a customer.
    tecla(Qt::Key_F2, "31", roteiro);
    EXPECT_EQ(texto("txtNaturezaOperacao"), "VENDA DE PRODUTO(S) NO ESTADO");
    w("txtNaturezaOperacao")->clear();
    tecla(Qt::Key_F2, "31", roteiro);
    EXPECT_EQ(texto("txtNaturezaOperacao"), "VENDA DE PRODUTO(S) PARA OUTRO ESTADO");

    // Remembered, even when there is nothing to remember.
    configura("CONF_NFE_RETORNA_ULTIMO_UTILIZADO", "S");
    // With the setting on, the remembered nature replaces the proposal by state altogether.
    // Without a file that means an empty field and not a return to "VENDA DE PRODUTO(S) NO
    // ESTADO".
    w("txtNaturezaOperacao")->clear();
    tecla(Qt::Key_F2, "30", roteiro);
    EXPECT_EQ(texto("txtNaturezaOperacao"), "");
    amb.escreve(ARQUIVO, core::paraCp1252("[NFE COMBOBOX OPTIONS]\r\n[NATUREZA DA OPERAÇÃO]=REMESSA\r\n"));
    tecla(Qt::Key_F2, "30", roteiro);
    EXPECT_EQ(texto("txtNaturezaOperacao"), "REMESSA");
    configura("CONF_NFE_RETORNA_ULTIMO_UTILIZADO", "N");

    // The number is stored by another issuer: the note is not new, nothing is proposed.
    natureza("OUTRA", 9, 1);
    // The helper stores series 1, while the open note has series 000. Once this is set to 0,
    // series and number are the same as those on the screen and the note no longer counts as new.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SERIE = 0");
    // These two checks guard the setup: if the window proposed another number, the stored note
    // would not collide and the result below would mean something else.
    ASSERT_EQ(texto("txtSerie"), "000");
    ASSERT_EQ(texto("txtNumeroNFe"), "000000001");
    w("txtNaturezaOperacao")->clear();
    tecla(Qt::Key_F2, "30", roteiro);
    EXPECT_EQ(texto("txtNaturezaOperacao"), "");

    // An emptied number is proposed again (without the exception table); it is
    // stored by another issuer, so the nature typed stays.
    w("txtNumeroNFe")->clear();
    w("txtNaturezaOperacao")->setText("QUALQUER");
    frm->CarregaDestinatario("", false);
    EXPECT_EQ(texto("txtNumeroNFe"), "000000001");
    EXPECT_EQ(texto("txtNaturezaOperacao"), "QUALQUER");
}

TEST_F(CabecalhoTest, FornecedorNoF7EsvaziaANaturezaDaNotaNova)
{
    fornecedor(7, CNPJ_VALIDO);
    abre();
    w("txtNaturezaOperacao")->setText("DIGITADA");
    testsupport::ScriptedInteraction roteiro;
    tecla(Qt::Key_F7, "7", roteiro);
    // For a supplier the typed nature is replaced, where a customer would have left it. PR is
    // outside the issuer's state, so the text for another state is proposed.
    EXPECT_EQ(texto("txtNaturezaOperacao"), "VENDA DE PRODUTO(S) PARA OUTRO ESTADO");
}

TEST_F(CabecalhoTest, InscricaoEstadualEDadosPJ)
{
    abre();
    // Punctuation is ignored and so is what follows the eighth digit: "10.000.008-99" passes like
    // "10000008". Seven digits are too few, and "10000009" fails on its last digit.
    const struct {
        const char* ie;
        bool valida;
    } casos[] = {{"10000008", true}, {"10.000.008-99", true}, {"10000009", false}, {"1000000", false},
                 {"", false},        {"ISENTO", false},       {"11004249", false}};
    for (const auto& c : casos)
        EXPECT_EQ(frm->VerificarInscEstadual(c.ie), c.valida) << c.ie;
    EXPECT_FALSE(frm->BuscarDadosPJ("SP", CNPJ));
    // The accents go but the letters stay, while "º" has no plain letter here and is dropped.
    EXPECT_EQ(frm->REPARA_ACENTUACAO("Ação nº"), "Acao n");
    EXPECT_EQ(frm->REPARA_ACENTUACAO2("Ação nº"), "Acao n");
    // The apostrophe turns into a space, but the colon and the plus sign vanish, which joins "1+1"
    // into "11".
    EXPECT_EQ(frm->REPARA_DESCRICAO_PRODUTO_NFE("D'água: 1+1"), "D agua 11");
}

// ---------------------------------------------------------------- fixed-asset credit

TEST_F(CabecalhoTest, CreditoCiapParaOProprioEmitente)
{
    // The customer carries the issuer's own CNPJ, the condition for a fixed-asset credit note.
    cliente({.cod = 40, .cnpj = CNPJ});
    abre();
    testsupport::ScriptedInteraction roteiro;
    tecla(Qt::Key_F2, "40", roteiro);
    ASSERT_EQ(texto("lblNumeroDucumento"), CNPJ);
    // Month and year in the text come from the emission date: 03 becomes Março, 2019 the year.
    w<core::MascaraEdit>("mskDtEmissao")->setText("15/03/2019");
    auto* ciap = w<QCheckBox>("chkCredito");
    ciap->click();
    EXPECT_TRUE(ciap->isChecked());
    EXPECT_EQ(texto("TXTINFOADICIONAL"),
              "Nota Fiscal emitida para Lançamento de Credito Ativo Permanente Referente ao mes Março, ano 2019, "
              "emitida nos termos da Portaria CAT 41/03.");
    // Written with a small "a", so the rule on leaving the sale type, which wants "3-NF-e de
    // Ajuste", does not match it. The box sets the sale type itself.
    EXPECT_EQ(texto("cmbFinalidadeEmiss"), "3-NF-e de ajuste");
    EXPECT_EQ(texto("txtNaturezaOperacao"), "Lançamento de Crédito Ativo Permanente");
    EXPECT_EQ(texto("cmbTipoDucumento"), "0-Entrada");
    EXPECT_EQ(texto("cmbTipoVenda"), TIPOS_VENDA[0]);
    EXPECT_EQ(texto("cmbTipoConsumidor"), "0-Não é consumidor final");

    // Unticking empties what the operator typed.
    w("txtNaturezaOperacao")->setText("TEXTO DIGITADO");
    w<QPlainTextEdit>("TXTINFOADICIONAL")->setPlainText("OBS DIGITADA");
    // Unticking does not bring back what stood there before the box was ticked. Both texts are
    // emptied and the four choices go to fixed defaults, among them exit and TIPOS_VENDA[1].
    ciap->click();
    EXPECT_EQ(texto("txtNaturezaOperacao"), "");
    EXPECT_EQ(texto("TXTINFOADICIONAL"), "");
    EXPECT_EQ(texto("cmbFinalidadeEmiss"), "1-NF-e Normal");
    EXPECT_EQ(texto("cmbTipoDucumento"), "1-Saida");
    EXPECT_EQ(texto("cmbTipoVenda"), TIPOS_VENDA[1]);
    EXPECT_EQ(texto("cmbTipoConsumidor"), "1-É consumidor Final");
}

TEST_F(CabecalhoTest, CreditoCiapRecusadoParaPessoaFisica)
{
    cliente({.cod = 41, .cpf = CPF_VALIDO});
    abre();
    testsupport::ScriptedInteraction roteiro;
    tecla(Qt::Key_F2, "41", roteiro);
    w("txtNaturezaOperacao")->setText("VENDA");
    // Added after F2 has been answered, since the refusal comes only with the click on the box.
    roteiro.expect(Icon::Information, "Atenção",
                   "O cliente de uma nota de crédito ativo permanente deve ser o próprio emitente, verifique.",
                   Button::Ok);
    auto* ciap = w<QCheckBox>("chkCredito");
    ciap->click();
    // The refusal unticks the box and goes on to reset the fields like an ordinary untick, so the
    // "VENDA" typed before is lost too.
    EXPECT_FALSE(ciap->isChecked());
    EXPECT_EQ(texto("txtNaturezaOperacao"), "");
    EXPECT_EQ(texto("TXTINFOADICIONAL"), "");
    EXPECT_EQ(texto("cmbFinalidadeEmiss"), "1-NF-e Normal");
    EXPECT_EQ(texto("cmbTipoVenda"), TIPOS_VENDA[1]);
}

TEST_F(CabecalhoTest, TodoTipoDeVendaPostoPeloProgramaEUmDosSeteDaLista)
{
    cliente({.cod = 40, .cnpj = CNPJ});
    abre();
    testsupport::ScriptedInteraction roteiro;
    tecla(Qt::Key_F2, "40", roteiro);
    auto* venda = w<QComboBox>("cmbTipoVenda");
    for (int i = 0; i < venda->count(); ++i)
        EXPECT_EQ(venda->itemText(i), TIPOS_VENDA[i]);
    // Reads the box anew at each call, so the same check serves after every step.
    const auto daLista = [&] { return TIPOS_VENDA.contains(venda->currentText()); };
    w<QCheckBox>("chkDevolucao")->click();
    EXPECT_TRUE(daLista()) << venda->currentText().toStdString();
    poe("cmbFinalidadeEmiss", "2-NF-e Comple.");
    // The reset happens only on leaving the field; setting the purpose by itself does not touch
    // the sale type.
    sai("cmbTipoVenda");
    EXPECT_TRUE(daLista()) << venda->currentText().toStdString();
    w<QCheckBox>("chkCredito")->click();
    EXPECT_TRUE(daLista()) << venda->currentText().toStdString();
    w<QCheckBox>("chkCredito")->click();
    EXPECT_TRUE(daLista()) << venda->currentText().toStdString();
}

} // namespace
