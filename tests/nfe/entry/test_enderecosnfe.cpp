// The pickup and delivery places dialog of the NF-e window, opened from its
// button through the program's wiring and driven offscreen on the test server;
// and the places through the note's save, load and crash copy.
#include "cenarionfe.h"

#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmenderecosnfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/rascunhonfe.h"

#include "core/configini.h"
#include "widgets/datas.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "core/registro.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// These sit in Qt's namespace, when it has one, so that GoogleTest finds them by the argument's
// type and failures show readable text instead of a list of characters.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }
QT_END_NAMESPACE

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::entry::MatrizTexto;
using nfe::entry::RascunhoNFe;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;
using namespace cenarionfe;

namespace {

// Direct SQL in the tests and the calls given cx() share this one connection.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The check digits are right: the first sum is 210, remainder 1, which gives 0; the second is 255,
// remainder 2, which gives 9. The refusal cases change this ending.
const QString CPF = QStringLiteral("123.456.789-09");
// The name has a hyphen of its own, without spaces around it, so a split at any "-" instead of the
// last " - " would cut it in the wrong place.
const QString DEL_REI = QStringLiteral("SÃO JOÃO DEL-REI - 3162500");

// A whole place as the array keeps it, fields 1 to 8.
const QStringList RETIRADA {"CNPJ", CNPJ, "RUA B", "20", "FUNDOS", "CENTRO", "SP", SAO_PAULO};
// The complement is empty on purpose: a place is complete without it, and closing must accept it.
const QStringList ENTREGA {"CPF", CPF, "AV. BRASIL", "1500", "", "JARDIM", "MG", DEL_REI};

// Runs the field's leaving code at once, by sending the event straight to it. The real focus does
// not move, so a later look at focusWidget() shows what the dialog itself did.
void sai(QWidget* w)
{
    QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &ev);
}

// The counterpart for entering a field: the handler has finished when this returns.
void entra(QWidget* w)
{
    QFocusEvent ev(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &ev);
}

// Reads one place from the shared array, 1 for pickup and 2 for delivery. Array fields count from
// 1 but the list from 0, so lugar(1)[2] is field 3, the street.
QStringList lugar(int l)
{
    QStringList campos;
    for (int c = 1; c <= 8; ++c)
        campos << nfe::entry::VET_ENDERECOS_NFE().celula(c, l);
    return campos;
}

// value() gives an empty string past the end of the list, so poeLugar(2, {}) clears all eight
// fields.
void poeLugar(int l, const QStringList& campos)
{
    for (int c = 1; c <= 8; ++c)
        nfe::entry::VET_ENDERECOS_NFE().setCelula(c, l, campos.value(c - 1));
}

// The dialog as the operator sees it.
struct Dialogo {
    // Not owned, and valid just while the callback of enderecos() runs.
    QDialog* d;
    // Looks a widget up by object name and type. A name that does not match is reported here,
    // which explains the null pointer the caller then gets.
    template <class W = QLineEdit>
    W* w(const QString& nome) const
    {
        W* c = d->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome.toStdString();
        return c;
    }
    // The delivery fields carry the pickup names plus "Ent", as in cmbUF and cmbUFEnt. The check
    // boxes and frames do not follow this and are named in full below.
    static QString suf(int l) { return l == 2 ? QStringLiteral("Ent") : QString(); }
    QCheckBox* marca(int l) const { return w<QCheckBox>(l == 1 ? "chkRetirada" : "chkEntrega"); }
    QGroupBox* quadro(int l) const { return w<QGroupBox>(l == 1 ? "frameRetirada" : "frameEntrega"); }
    QComboBox* tipo(int l) const { return w<QComboBox>("cmbTipoDoc" + suf(l)); }
    core::MascaraEdit* documento(int l) const { return w<core::MascaraEdit>("mskCnpj" + suf(l)); }
    QLineEdit* texto(const char* nome, int l) const { return w(QString::fromLatin1(nome) + suf(l)); }
    QComboBox* uf(int l) const { return w<QComboBox>("cmbUF" + suf(l)); }
    QComboBox* municipio(int l) const { return w<QComboBox>("cmbMunicipio" + suf(l)); }

    // An entry chosen from the opened list.
    static void escolhe(QComboBox* c, const QString& texto)
    {
        const int i = c->findText(texto, Qt::MatchExactly);
        // Leaves this helper alone, not the test that called it; the caller goes on with the old
        // choice still in the list.
        ASSERT_GE(i, 0) << texto.toStdString();
        cenarionfe::escolheNaLista(c, i);
    }
    void marcaLugar(int l, bool marcado) const
    {
        // A click toggles the box, so it is sent only when the state differs; calling this twice
        // with the same value is harmless.
        if (marca(l)->isChecked() != marcado)
            QTest::mouseClick(marca(l), Qt::LeftButton);
    }
    // The operator fills a whole place.
    void preenche(int l, const QStringList& campos) const
    {
        // The order matters: ticking enables the frame, choosing the type sets the document's mask
        // and may empty it, and choosing the UF loads the municipality list. Filling a field
        // before the one it depends on would lose its text or find no entry to choose.
        marcaLugar(l, true);
        escolhe(tipo(l), campos[0]);
        // setText skips the leaving check, so a wrong document can be planted and first be noticed
        // at closing.
        documento(l)->setText(campos[1]);
        const char* textos[] = {"txtLogradouro", "txtNumero", "txtComplemento", "txtBairro"};
        for (int i = 0; i < 4; ++i)
            texto(textos[i], l)->setText(campos[2 + i]);
        escolhe(uf(l), campos[6]);
        escolhe(municipio(l), campos[7]);
    }
    // Returned in the order of the array's fields, so it compares directly with RETIRADA, ENTREGA
    // or lugar().
    QStringList mostrado(int l) const
    {
        return {tipo(l)->currentText(),           documento(l)->Text(),
                texto("txtLogradouro", l)->text(), texto("txtNumero", l)->text(),
                texto("txtComplemento", l)->text(), texto("txtBairro", l)->text(),
                uf(l)->currentText(),              municipio(l)->currentText()};
    }
    void esc() const { QTest::keyClick(d, Qt::Key_Escape); }
    bool aberto() const { return d->isVisible(); }
};

// Gives each test emptied tables with a small set of records, and a window created on demand by
// abre(). The dialog is reached through enderecos(), so abre() has to come first.
struct EnderecosTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> janela;
    FrmNotaFiscalEletronica* frm = nullptr;

    EnderecosTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        esvaziaTabelas();
        poeCadastros({.firma = {{"EMP_CST_PADRAO", " 40 - Isenta"}}, .cliente = CLIENTE_COM_ENDERECO});
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('31', 'MG', 'MINAS GERAIS')");
        // MG gets two towns, inserted out of name order so that the sorting of the list can be
        // seen. CAMPINAS makes a second town for SP beside SAO_PAULO.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3509502', 'SP', 'CAMPINAS'), "
                     "('3162500', 'MG', 'SÃO JOÃO DEL-REI'), ('3106200', 'MG', 'BELO HORIZONTE')");
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_NCM, PROD_CST) VALUES "
                     "('P1', 'PAO FRANCES', '19052090', '500 - ICMS')");
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'TRANSPORTES RAPIDO')");
        // The terminal name stays the same through a test because the crash copy is found again by
        // it when the window is reopened.
        preparaJanela(std::make_unique<nfe::entry::LadoTransmissao>(), amb.raiz() + "/registro.reg", "CAIXA-01");
    }
    ~EnderecosTest() override
    {
        // The window must go while the setup made by preparaJanela() still stands; left to the
        // member's own destruction, it would go after desfazJanela().
        janela.reset();
        desfazJanela();
    }

    void abre()
    {
        // The new window is built before reset() deletes the old one. A test that needs the old
        // one gone first must reset janela itself.
        janela.reset(core::criaFormulario("FrmNotaFiscalEletronica", TITULO));
        // A second, non-owning pointer to the window in janela; it dangles once janela is reset.
        frm = qobject_cast<FrmNotaFiscalEletronica*>(janela.get());
        ASSERT_NE(frm, nullptr);
        frm->show();
    }
    // cmdEnderecos pressed; faz drives the dialog, shown, until it closes or
    // gives up.
    void enderecos(const std::function<void(const Dialogo&)>& faz)
    {
        // The script has to be in place before the click, because the dialog runs inside it and
        // mouseClick() returns only when the dialog's turn is over.
        ScriptedInteraction roteiro;
        bool rodou = false;
        roteiro.expectModal("frmEnderecosNFe", [&](QDialog* d) {
            rodou = true;
            EXPECT_EQ(d->windowTitle(), "Endereços de Retirada/Entrega");
            // The callback stands in for the modal loop, so it shows the dialog itself; without
            // this isVisible(), and with it aberto(), would be false from the start.
            d->show();
            faz(Dialogo {d});
            // Hands the window the dialog's own result, also when faz returns with the dialog
            // still open.
            return d->result();
        });
        QTest::mouseClick(frm->findChild<QPushButton*>("cmdEnderecos"), Qt::LeftButton);
        // Without this, a button that opened nothing would let the test pass with none of the
        // checks in faz run.
        EXPECT_TRUE(rodou);
    }
    static QString valor(const QString& sql, const QVariantList& v = {})
    {
        const core::Registros r = cx().consulta(sql, v);
        // The marker tells a missing row from a row whose value is empty.
        return r.eof() ? QStringLiteral("<nada>") : r.texto(0);
    }
    static int conta(const QString& tabela)
    {
        return cx().consulta("SELECT COUNT(*) FROM " + tabela).campo(0).toInt();
    }
};

// ---------------------------------------------------------------- opening and closing

TEST_F(EnderecosTest, VazioAbreDesmarcadoEFechaVazioGravandoACopia)
{
    abre();
    enderecos([](const Dialogo& d) {
        for (int l : {1, 2}) {
            EXPECT_FALSE(d.marca(l)->isChecked());
            EXPECT_FALSE(d.quadro(l)->isEnabled());
            EXPECT_EQ(d.tipo(l)->currentText(), "");
            EXPECT_FALSE(d.documento(l)->isEnabled());
            EXPECT_EQ(d.documento(l)->Text(), "");
        }
        // Blank, CPF and CNPJ.
        EXPECT_EQ(d.tipo(1)->count(), 3);
        // The 27 federative units plus the blank entry in front.
        EXPECT_EQ(d.uf(2)->count(), 28);
        EXPECT_EQ(d.uf(2)->itemText(0), "");
        d.esc();
        EXPECT_FALSE(d.aberto());
    });
    EXPECT_TRUE(nfe::entry::VET_ENDERECOS_NFE().vazia());
    // The closing rewrote the crash copy.
    EXPECT_EQ(conta("QUEDA_NFE"), 1);
    // Empty places write no rows of their own, although the note's main copy row is there.
    EXPECT_EQ(conta("QUEDA_NFE_ENDERECOS"), 0);
}

TEST_F(EnderecosTest, AbreComOQueOVetorTemEODesmarcadoGuardaVazio)
{
    // The array has to be filled after this call, or the places would be lost before the dialog
    // opens.
    abre();   // the window's load empties the array
    poeLugar(1, RETIRADA);
    poeLugar(2, ENTREGA);
    enderecos([](const Dialogo& d) {
        for (int l : {1, 2}) {
            EXPECT_TRUE(d.marca(l)->isChecked());
            EXPECT_TRUE(d.quadro(l)->isEnabled());
        }
        EXPECT_EQ(d.mostrado(1), RETIRADA);
        EXPECT_EQ(d.mostrado(2), ENTREGA);
        EXPECT_EQ(d.documento(1)->Mask(), "##.###.###/####-##");
        EXPECT_EQ(d.documento(2)->Mask(), "###.###.###-##");
        // The municipality list of the place's UF is there to choose from.
        EXPECT_EQ(d.municipio(2)->count(), 2);
        EXPECT_EQ(d.municipio(2)->itemText(0), "BELO HORIZONTE - 3106200");

        // Unticked, the delivery place goes, whatever its fields hold; even
        // fields that would be refused.
        d.texto("txtBairro", 2)->clear();
        // The empty district would block the closing of a ticked place; unticking takes the place
        // out of the checks as well as out of the array.
        d.marcaLugar(2, false);
        EXPECT_FALSE(d.quadro(2)->isEnabled());
        d.esc();
        EXPECT_FALSE(d.aberto());
    });
    EXPECT_EQ(lugar(1), RETIRADA);
    EXPECT_EQ(lugar(2), QStringList(8, QString()));
    // valor() reads just the first row; the count after it proves that the pickup row is alone.
    EXPECT_EQ(valor("SELECT QNFEEND_TIPO FROM QUEDA_NFE_ENDERECOS"), "RETIRADA");
    EXPECT_EQ(conta("QUEDA_NFE_ENDERECOS"), 1);
}

TEST_F(EnderecosTest, LugaresDigitadosGuardadosComACidadeDeNomeComHifen)
{
    abre();
    enderecos([](const Dialogo& d) {
        d.preenche(1, RETIRADA);
        d.marcaLugar(2, true);
        Dialogo::escolhe(d.tipo(2), "CPF");
        // Only digits are typed: the mask supplies the dots and the dash, and ENTREGA holds the
        // text with them.
        QTest::keyClicks(d.documento(2), "12345678909");
        sai(d.documento(2));
        const char* textos[] = {"txtLogradouro", "txtNumero", "txtComplemento", "txtBairro"};
        // The empty complement sends no keys, so that field is left untouched.
        for (int i = 0; i < 4; ++i)
            QTest::keyClicks(d.texto(textos[i], 2), ENTREGA[2 + i]);
        Dialogo::escolhe(d.uf(2), "MG");
        ASSERT_EQ(d.municipio(2)->count(), 2);
        EXPECT_EQ(d.municipio(2)->itemText(1), DEL_REI);
        Dialogo::escolhe(d.municipio(2), DEL_REI);
        d.d->close();   // the close box closes as Esc does
        EXPECT_FALSE(d.aberto());
    });
    EXPECT_EQ(lugar(1), RETIRADA);
    EXPECT_EQ(lugar(2), ENTREGA);
    // The crash copy splits the municipality at its last " - ".
    EXPECT_EQ(valor("SELECT QNFEEND_COD_CIDADE FROM QUEDA_NFE_ENDERECOS WHERE QNFEEND_TIPO = 'ENTREGA'"), "3162500");
    EXPECT_EQ(valor("SELECT QNFEEND_CIDADE FROM QUEDA_NFE_ENDERECOS WHERE QNFEEND_TIPO = 'ENTREGA'"),
              "SÃO JOÃO DEL-REI");
}

// ---------------------------------------------------------------- fields

TEST_F(EnderecosTest, OutraUFEsvaziaOMunicipioSalvoQuandoOCodigoEDela)
{
    abre();
    enderecos([](const Dialogo& d) {
        d.marcaLugar(1, true);
        QComboBox* uf = d.uf(1);
        QComboBox* cidade = d.municipio(1);
        Dialogo::escolhe(uf, "SP");
        EXPECT_EQ(cidade->count(), 2);
        EXPECT_EQ(cidade->itemText(0), "CAMPINAS - 3509502");   // in order of name
        Dialogo::escolhe(cidade, SAO_PAULO);
        // Choosing the same UF again must not clear the municipality.
        Dialogo::escolhe(uf, "SP");
        EXPECT_EQ(cidade->currentText(), SAO_PAULO);
        Dialogo::escolhe(uf, "MG");
        // The code 3550308 belongs to SP, so the text cannot stay under MG.
        EXPECT_EQ(cidade->currentText(), "");
        EXPECT_EQ(cidade->count(), 2);
        // A typed city whose code belongs to the UF chosen next stays.
        cidade->setEditText("OUTRO NOME - 3550308");
        // The code decides, not the name: 3550308 is a town of SP, so the typed text is kept as it
        // stands even though no list entry has that name.
        Dialogo::escolhe(uf, "SP");
        EXPECT_EQ(cidade->currentText(), "OUTRO NOME - 3550308");
        // No UF: no list, and the municipality empties when it takes the focus.
        Dialogo::escolhe(uf, "");
        EXPECT_EQ(cidade->count(), 0);
        cidade->setEditText(SAO_PAULO);
        // The text set without a UF stays until the field is entered; the event triggers the
        // clearing.
        entra(cidade);
        EXPECT_EQ(cidade->currentText(), "");
        // The place is half filled, so closing would be refused with it ticked. Other tests here
        // end the same way for the same reason.
        d.marcaLugar(1, false);
        d.esc();
    });
}

TEST_F(EnderecosTest, EnterPassaAoCampoSeguinteNaOrdemDoLugar)
{
    abre();
    enderecos([](const Dialogo& d) {
        // hasFocus() is true only inside the active window, which offscreen has to be set by hand.
        QApplication::setActiveWindow(d.d);
        d.marcaLugar(1, true);
        // With no type the document field is disabled and could not take the focus.
        Dialogo::escolhe(d.tipo(1), "CPF");
        // The last stop is the delivery check box, so Enter also leads out of the pickup place.
        // Nine widgets make eight steps.
        QWidget* ordem[] = {d.tipo(1),           d.documento(1),          d.texto("txtLogradouro", 1),
                            d.texto("txtNumero", 1), d.texto("txtComplemento", 1), d.texto("txtBairro", 1),
                            d.uf(1),             d.municipio(1),          d.marca(2)};
        ordem[0]->setFocus();
        for (int i = 0; i + 1 < int(std::size(ordem)); ++i) {
            // Stops at the first broken step; otherwise each later one would fail too and hide
            // where the chain broke.
            ASSERT_TRUE(ordem[i]->hasFocus()) << i;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_TRUE(ordem[i + 1]->hasFocus()) << i;
        }
        d.marcaLugar(1, false);
        d.esc();
    });
}

TEST_F(EnderecosTest, TrocaDoTipoDoDocumentoETeclasIgnoradas)
{
    abre();
    enderecos([](const Dialogo& d) {
        d.marcaLugar(1, true);
        QComboBox* tipo = d.tipo(1);
        core::MascaraEdit* doc = d.documento(1);
        // Typed keys choose nothing: only the list does.
        QTest::keyClicks(tipo, "CPF");
        EXPECT_EQ(tipo->currentText(), "");
        EXPECT_FALSE(doc->isEnabled());
        Dialogo::escolhe(tipo, "CNPJ");
        EXPECT_TRUE(doc->isEnabled());
        EXPECT_EQ(doc->Text(), "__.___.___/____-__");
        doc->setText(CNPJ);
        // Choosing the type already shown must not reset the mask, or the typed number would be
        // lost.
        Dialogo::escolhe(tipo, "CNPJ");
        EXPECT_EQ(doc->Text(), CNPJ);   // the same type keeps it
        Dialogo::escolhe(tipo, "CPF");
        EXPECT_EQ(doc->Text(), "___.___.___-__");   // another type empties it
        Dialogo::escolhe(tipo, "");
        // With no type there is no mask either, so the text is truly empty and not a row of
        // underscores.
        EXPECT_EQ(doc->Text(), "");
        EXPECT_FALSE(doc->isEnabled());
        d.marcaLugar(1, false);
        d.esc();
    });
}

TEST_F(EnderecosTest, DocumentoRecusadoAoSairVoltaAMascaraVazia)
{
    struct Caso {
        const char* tipo;
        const char* digitado;
        const char* mensagem;   // nullptr: accepted as it is
        // The text the field shows after it is left; a refused number is replaced by the blank
        // mask.
        const char* fica;
    };
    // For CNPJ root 112223330001 the sums are 102 (remainder 3, digit 8) and 120 (remainder 10,
    // digit 1), so 81 is right and 82 refused. Nine digits of a CPF are refused as incomplete,
    // while an untouched field may be left without a message; the demand for a number comes at
    // closing.
    const Caso casos[] = {
        {"CPF", "12345678900", "Verifique o CPF.", "___.___.___-__"},
        {"CPF", "123456789", "Verifique o CPF.", "___.___.___-__"},
        {"CPF", "12345678909", nullptr, "123.456.789-09"},
        {"CPF", "", nullptr, "___.___.___-__"},
        {"CNPJ", "11222333000182", "Verifique o CNPJ.", "__.___.___/____-__"},
        {"CNPJ", "11222333000181", nullptr, "11.222.333/0001-81"},
        {"CNPJ", "", nullptr, "__.___.___/____-__"},
    };
    abre();
    enderecos([&](const Dialogo& d) {
        d.marcaLugar(2, true);
        core::MascaraEdit* doc = d.documento(2);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.tipo) + " " + c.digitado);
            // Passing through the blank type empties the field between cases; two CPF cases in a
            // row would otherwise keep the earlier number.
            Dialogo::escolhe(d.tipo(2), "");
            Dialogo::escolhe(d.tipo(2), c.tipo);
            // Puts the dialog's focus elsewhere, so that finding it on the document afterwards
            // proves that the refusal brought it back.
            d.texto("txtLogradouro", 2)->setFocus();
            QTest::keyClicks(doc, c.digitado);
            ScriptedInteraction r;
            if (c.mensagem)
                r.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
            sai(doc);
            r.verifyDone();
            EXPECT_EQ(doc->Text(), c.fica);
            if (c.mensagem) {
                EXPECT_EQ(d.d->focusWidget(), doc);
            }
        }
        d.marcaLugar(2, false);
        d.esc();
    });
}

TEST_F(EnderecosTest, TextosLimposAoSairELimitadosASuasColunas)
{
    abre();
    enderecos([](const Dialogo& d) {
        d.marcaLugar(1, true);
        QLineEdit* rua = d.texto("txtLogradouro", 1);
        QTest::keyClicks(rua, "RUA \"D'AVILA\"; 5");
        sai(rua);
        // The double quotes and the semicolon disappear, while the apostrophe leaves a single
        // space.
        EXPECT_EQ(rua->text(), "RUA D AVILA 5");
        QTest::keyClicks(d.texto("txtComplemento", 1), QString(70, 'C'));
        EXPECT_EQ(d.texto("txtComplemento", 1)->text().size(), 60);
        QTest::keyClicks(d.texto("txtNumero", 1), "123456789012");
        // Twelve digits are typed and the first ten stay; the surplus keys are dropped while
        // typing, not when the field is left.
        EXPECT_EQ(d.texto("txtNumero", 1)->text(), "1234567890");
        EXPECT_EQ(d.texto("txtBairro", 1)->maxLength(), 60);
        d.marcaLugar(1, false);
        d.esc();
    });
}

// ---------------------------------------------------------------- closing checks

TEST_F(EnderecosTest, NumeroSoDeCerquilhasEsvaziadoERecusadoAoFechar)
{
    // Its street differs from the one in RETIRADA, which is how the test tells an untouched array
    // from one written too early.
    const QStringList antes {"CPF", CPF, "RUA VELHA", "1", "", "CENTRO", "SP", SAO_PAULO};
    abre();
    poeLugar(1, antes);
    enderecos([](const Dialogo& d) {
        d.preenche(1, RETIRADA);
        QLineEdit* numero = d.texto("txtNumero", 1);
        numero->setText("###");
        sai(numero);
        // Leaving the field clears the signs without a message; the complaint about the empty
        // number waits for the closing.
        EXPECT_EQ(numero->text(), "");
        {
            ScriptedInteraction r;
            r.expect(Icon::Critical, "Atenção", "Verifique o número do logradouro.", Button::Ok);
            d.esc();
        }
        EXPECT_TRUE(d.aberto());
        EXPECT_EQ(d.d->focusWidget(), numero);
        // Closed with the signs still in the focused field: the same.
        numero->setText("##");
        {
            ScriptedInteraction r;
            r.expect(Icon::Critical, "Atenção", "Verifique o número do logradouro.", Button::Ok);
            // Esc moves no focus, so the leaving code has not run by itself: the closing must
            // clean the focused field before it checks it.
            d.esc();
        }
        EXPECT_TRUE(d.aberto());
        EXPECT_EQ(numero->text(), "");
        // A refused closing leaves the array alone.
        EXPECT_EQ(lugar(1)[2], "RUA VELHA");
        numero->setText("20");
        d.esc();
        // The two refusals left the dialog usable: once the number is corrected, the same key
        // closes it and the array is written.
        EXPECT_FALSE(d.aberto());
    });
    EXPECT_EQ(lugar(1), RETIRADA);
}

TEST_F(EnderecosTest, BairroVazioRecusaOsDoisLugares)
{
    abre();
    enderecos([](const Dialogo& d) {
        d.preenche(1, RETIRADA);
        d.preenche(2, ENTREGA);
        d.texto("txtBairro", 2)->clear();
        {
            ScriptedInteraction r;
            r.expect(Icon::Critical, "Atenção", "Verifique o bairro.", Button::Ok);
            d.esc();
        }
        EXPECT_TRUE(d.aberto());
        // The pickup place is complete, yet it is not stored either: both places are checked
        // before the first is written.
        EXPECT_TRUE(nfe::entry::VET_ENDERECOS_NFE().vazia());
        // Gave up: the program taken down with the dialog open.
    });
    // The dialog was still open when the callback returned, so ending it that way stores nothing.
    EXPECT_TRUE(nfe::entry::VET_ENDERECOS_NFE().vazia());
}

TEST_F(EnderecosTest, CadaVerificacaoDoFechamentoComSuaMensagemESeuCampo)
{
    struct Caso {
        const char* nome;
        // Breaks one thing in a delivery place that is otherwise complete.
        std::function<void(const Dialogo&)> estraga;
        const char* mensagem;
        // A function and not a pointer, because each case opens the dialog again and its fields
        // are looked up there.
        std::function<QWidget*(const Dialogo&)> campo;
    };
    const auto texto = [](const char* n) { return [n](const Dialogo& d) -> QWidget* { return d.texto(n, 2); }; };
    // Three blanks instead of nothing: a text of spaces has to count as empty.
    const auto esvazia = [](const char* n) { return [n](const Dialogo& d) { d.texto(n, 2)->setText("   "); }; };
    // The document cases rely on ENTREGA being a CPF: changing the type to CNPJ empties the
    // number, which is all "CNPJ vazio" needs. The last two municipality cases have a code with no
    // row in CIDADES and a name with no code at all.
    const std::vector<Caso> casos = {
        {"sem tipo", [](const Dialogo& d) { Dialogo::escolhe(d.tipo(2), ""); }, "Verifique o tipo do documento.",
         [](const Dialogo& d) -> QWidget* { return d.tipo(2); }},
        {"CPF vazio", [](const Dialogo& d) { core::ReiniciaMascara(d.documento(2), d.documento(2)->Mask()); },
         "Verifique o CPF.", [](const Dialogo& d) -> QWidget* { return d.documento(2); }},
        {"CPF errado", [](const Dialogo& d) { d.documento(2)->setText("123.456.789-00"); }, "Verifique o CPF.",
         [](const Dialogo& d) -> QWidget* { return d.documento(2); }},
        {"CNPJ vazio", [](const Dialogo& d) { Dialogo::escolhe(d.tipo(2), "CNPJ"); }, "Verifique o CNPJ.",
         [](const Dialogo& d) -> QWidget* { return d.documento(2); }},
        {"CNPJ com digito errado",
         [](const Dialogo& d) {
             Dialogo::escolhe(d.tipo(2), "CNPJ");
             d.documento(2)->setText("11.222.333/0001-82");
         },
         "Verifique o CNPJ.", [](const Dialogo& d) -> QWidget* { return d.documento(2); }},
        {"sem logradouro", esvazia("txtLogradouro"), "Verifique o logradouro.", texto("txtLogradouro")},
        {"sem numero", esvazia("txtNumero"), "Verifique o número do logradouro.", texto("txtNumero")},
        {"sem bairro", esvazia("txtBairro"), "Verifique o bairro.", texto("txtBairro")},
        {"sem UF", [](const Dialogo& d) { Dialogo::escolhe(d.uf(2), ""); }, "Verifique a UF.",
         [](const Dialogo& d) -> QWidget* { return d.uf(2); }},
        {"sem municipio", [](const Dialogo& d) { d.municipio(2)->setEditText(""); }, "Verifique o município.",
         [](const Dialogo& d) -> QWidget* { return d.municipio(2); }},
        {"codigo fora de CIDADES", [](const Dialogo& d) { d.municipio(2)->setEditText("LUGAR NENHUM - 9999999"); },
         "Verifique o município.", [](const Dialogo& d) -> QWidget* { return d.municipio(2); }},
        {"municipio sem codigo", [](const Dialogo& d) { d.municipio(2)->setEditText("SAO PAULO"); },
         "Verifique o município.", [](const Dialogo& d) -> QWidget* { return d.municipio(2); }},
    };
    const QStringList antes {"CNPJ", CNPJ, "RUA VELHA", "1", "", "CENTRO", "SP", SAO_PAULO};
    abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The array outlives the dialog, so both places are set again for each case; the pickup
        // place is valid and cannot raise a message of its own.
        poeLugar(1, antes);
        poeLugar(2, {});
        enderecos([&](const Dialogo& d) {
            // Filled completely first, so the one scripted message can come only from what estraga
            // then breaks.
            d.preenche(2, ENTREGA);
            c.estraga(d);
            {
                ScriptedInteraction r;
                r.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
                d.esc();
            }
            EXPECT_TRUE(d.aberto());
            // The refusal must also lead the operator to the field it names.
            EXPECT_EQ(d.d->focusWidget(), c.campo(d));
        });
        // A refused delivery place leaves the pickup place as it was, and nothing of the delivery
        // place is kept.
        EXPECT_EQ(lugar(1), antes);
        EXPECT_EQ(lugar(2), QStringList(8, QString()));
    }
}

// ---------------------------------------------------------------- save, load, crash copy

TEST_F(EnderecosTest, LugaresVoltamIguaisDaGravacaoDaCargaEDaCopia)
{
    // A stored note as the NF-e window keeps it, no places yet.
    RascunhoNFe r = notaDeVenda();
    r.totais.produtos = "15,00";
    r.totais.bcIcms = "15,00";
    // 18% of the base of 15,00 is 2,70, so the item and the totals agree.
    r.totais.icms = "2,70";
    r.totais.totalNota = "15,00";
    const int i = poeItemDoSimples(r, "1", "P1", "PAO FRANCES");
    r.itens.setCelula(i, "ALIQ. ICMS", "18,00");
    r.itens.setCelula(i, "BC ICMS", "15,00");
    r.itens.setCelula(i, "VAL. ICMS", "2,70");
    r.transportadora = "TRANSPORTES RAPIDO";
    ASSERT_EQ(nfe::entry::GravaNotaNFe(cx(), r, "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Gravada);
    // A note without places stores no pickup row, so the row read after the second save comes from
    // the dialog.
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA_RETIRADA"), 0);

    abre();
    const auto abreNota = [this] { editaPrimeiraNota(*frm); };
    abreNota();
    // Loading a note without places leaves the array empty, so what is saved later was typed in
    // the dialog.
    EXPECT_TRUE(nfe::entry::VET_ENDERECOS_NFE().vazia());
    enderecos([](const Dialogo& d) {
        d.preenche(1, RETIRADA);
        d.preenche(2, ENTREGA);
        d.esc();
    });
    {
        // Scripted before the click, since the messages of the save are answered while the click
        // is still running.
        ScriptedInteraction roteiro;
        confirmaGravacao(roteiro);
        QTest::mouseClick(frm->findChild<QPushButton*>("cmdConfirmar"), Qt::LeftButton);
    }
    EXPECT_EQ(valor("SELECT RETIRADA_CNPJCPF FROM NOTA_FISCAL_ELETRONICA_RETIRADA"), CNPJ);
    EXPECT_EQ(valor("SELECT ENTREGA_COD_CIDADE FROM NOTA_FISCAL_ELETRONICA_ENTREGA"), "3162500");
    EXPECT_EQ(valor("SELECT ENTREGA_CIDADE FROM NOTA_FISCAL_ELETRONICA_ENTREGA"), "SÃO JOÃO DEL-REI");

    // Emptied so that the places compared below must come from the database and not from what the
    // dialog left in memory.
    nfe::entry::EsvaziaVetoresNFe();
    abreNota();
    EXPECT_EQ(lugar(1), RETIRADA);
    EXPECT_EQ(lugar(2), ENTREGA);
    enderecos([](const Dialogo& d) {
        EXPECT_EQ(d.mostrado(1), RETIRADA);
        EXPECT_EQ(d.mostrado(2), ENTREGA);
        d.esc();   // the closing writes the crash copy
    });

    // The program taken down, then opened again on this terminal.
    janela.reset();
    // Again nothing may survive in memory: after this the crash copy is what brings the places
    // back.
    nfe::entry::EsvaziaVetoresNFe();
    {
        ScriptedInteraction roteiro;
        // The restore message appears while the window is opening, so the script must exist before
        // abre() is called.
        roteiro.expect(Icon::Information, "Atenção", RESTAURA, Button::Ok);
        abre();
    }
    EXPECT_EQ(lugar(1), RETIRADA);
    EXPECT_EQ(lugar(2), ENTREGA);
}

} // namespace
