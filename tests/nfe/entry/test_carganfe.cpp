// A stored note back in the NF-e window: opened again from the list of notes
// being typed, a transmitted note copied into a new one, and EXCLUIR; driven
// offscreen through the program's wiring on the test server.
#include "cenarionfe.h"

#include "nfe/entry/carreganfe.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/rascunhonfe.h"

#include "core/cbanco.h"
#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "core/registro.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Googletest finds PrintTo by argument-dependent lookup, so the overloads must sit in the
// namespace of QString itself, which differs from the global one when Qt is built with a
// namespace. Without them a failed comparison prints raw bytes instead of the text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// One entry per line, so a failed comparison of two fotografia lists can be read row by row.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join("\n").toStdString(); }
QT_END_NAMESPACE

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::entry::RascunhoNFe;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;
using namespace cenarionfe;

namespace {

// The tests prepare and read their rows through the general connection; the second workstation of
// DuasEstacoesCargaTest has its own.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Its 44 digits have to come back unchanged from saving, loading and copying, so the tests compare
// the whole text.
const QString CHAVE_NFE = QStringLiteral("35260311222333000181550010000000011000000017");
// These questions are matched by text: the scripts expect them, and DepoisDe looks for EXCLUIR
// inside the message to time its action.
const QString DUPLICAR = QStringLiteral("VOCÊ DESEJA DUPLICAR ESSA NOTA ?");
const QString EXCLUIR = QStringLiteral("DESEJA EXCLUIR ESSES DADOS ?");

// The window needs a transmission side to be prepared; this one answers the request to refill its
// list by doing nothing, so these tests depend only on the entry side.
struct LadoMudo : nfe::entry::LadoTransmissao {
    void ListaNotasNaoTransmitidas(FrmNotaFiscalEletronica&, const QString&) override {}
};

// Runs an action right after a chosen message was answered (another
// workstation acting while the operator reads a question).
struct DepoisDe final : platform::Interaction {
    // The interaction that was installed before this one. It is not owned: it must outlive this
    // object, which forwards to it and installs it again at the end.
    platform::Interaction* base;
    QString texto;
    std::function<void()> acao;
    // Installing returns the interaction in force until now, and that becomes the base. Create the
    // object after the ScriptedInteraction and in the same or an inner scope, so that it is
    // destroyed first and hands back a base that still exists.
    DepoisDe(QString t, std::function<void()> a) : base(platform::install(this)), texto(std::move(t)), acao(std::move(a)) {}
    ~DepoisDe() override { platform::install(base); }
    Button show(QWidget* p, const platform::Message& m) override
    {
        // The base answers first and the action runs before the button is returned, so the program
        // goes on with the answer over data that has changed in the meantime.
        const Button b = base->show(p, m);
        // The exchange empties acao before calling it, so the action runs once even when the same
        // text is shown again or the action itself brings up a message.
        if (m.text.contains(texto) && acao)
            std::exchange(acao, {})();
        return b;
    }
    // The other kinds of interaction pass straight through to the base; only messages can set off
    // the action.
    std::optional<QString> input(QWidget* p, const platform::InputRequest& r) override { return base->input(p, r); }
    int runModal(QDialog* f) override { return base->runModal(f); }
    std::optional<QString> chooseFile(QWidget* p, const platform::FileRequest& r) override { return base->chooseFile(p, r); }
    std::optional<QString> choosePrinter(QWidget* p, const QStringList& l, const QString& a) override
    {
        return base->choosePrinter(p, l, a);
    }
};

// Fixture for the whole document: each test gets emptied tables, one firm, one customer, two
// products and a carrier, with the window prepared but not opened. A test stores its rows first
// and then calls abre, so the window starts on data that is already there.
struct CargaTest : testing::Test, JanelaNFe {
    testsupport::AmbienteTemporario amb;

    CargaTest()
    {
        // The wiring comes first and the general connection is opened on the test schema next,
        // because every line below that fills a table goes through that connection.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is one shared instance, so rows left by the test before would upset
        // the counts of conta and the lists of fotografia.
        esvaziaTabelas();
        // These defaults are what an item without CST and a note without additional information
        // fall back to. The blank before 40 is deliberate data: the first three characters are "
        // 40", which must be trimmed.
        poeCadastros({.firma = {{"EMP_INFONFE", "INFO DA FIRMA"}, {"EMP_CST_PADRAO", " 40 - Isenta"}},
                      .cliente = CLIENTE_COM_ENDERECO});
        // P1 has a CST followed by a description and P2 one with a leading blank, so both forms of
        // the product fallback are covered: 500 and 60. The name and the NCM are fallbacks as
        // well, for items stored without them.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_NCM, PROD_CST) VALUES "
                     "('P1', 'PAO FRANCES', '19052090', '500 - ICMS'), ('P2', 'SAL GROSSO', '25010020', ' 60')");
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'Transportes Rapido')");
        // Two active vehicles and one inactive: the vehicle grid must list the first two and leave
        // OLD0001 out.
        cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_status, veic_placa, veic_uf) VALUES "
                     "('5', 'A', 'XYZ9876', 'MG'), ('5', 'A', 'ABC1234', 'SP'), ('5', 'I', 'OLD0001', 'SP')");
        // The settings file lies in the temporary directory of amb, so a run does not share
        // settings with another one.
        preparaJanela(std::make_unique<LadoMudo>(), amb.raiz() + "/registro.reg");
    }
    ~CargaTest() override
    {
        // The dialog goes before the rest of the window is undone. Both steps run in the
        // destructor body, while amb and its directory still exist, since members are destroyed
        // after it.
        dialogo.reset();
        desfazJanela();
    }

    QString texto(const char* nome) const { return w(nome)->text(); }
    QString combo(const char* nome) const { return w<QComboBox>(nome)->currentText(); }
    // The text comes with the mask's placeholders, so an empty date reads "__/__/____" and not an
    // empty string.
    QString mascara(const char* nome) const { return w<core::MascaraEdit>(nome)->text(); }
    // Cells are sought by column title, so the tests do not depend on the order of the item
    // columns. Row 0 is the header and the first item is row 1.
    QString item(int linha, const QString& titulo) const
    {
        return core::CelulaPorTitulo(grade("griditens"), linha, titulo);
    }

    // A stored note: two items (the first with a weapon serial), two volumes,
    // a vehicle, both places and referenced documents, taxes kept (CIAP).
    static RascunhoNFe nota(const QString& numero = "000000042")
    {
        RascunhoNFe r = notaDeVenda();
        r.numero = numero;
        r.pedido = "PED-1";
        r.credCiap = true;
        r.infoAdicional = "ENTREGAR PELA MANHA";
        // The totals agree with the two items added below: 2 x 15,00 gives 30,00 and 2 x 2,70
        // gives 5,40. Change them together.
        r.totais.produtos = "30,00";
        r.totais.bcIcms = "30,00";
        r.totais.icms = "5,40";
        r.totais.totalNota = "30,00";
        // Adds an item through the shared scenario helper and then sets the tax cells in the row
        // it returns. The figures are consistent: 18% of 15,00 is 2,70.
        const auto linha = [&r](const QString& n, const QString& prod, const QString& arma) {
            const int i = poeItemDoSimples(r, n, prod, "ITEM " + prod);
            r.itens.setCelula(i, "ALIQ. ICMS", "18,00");
            r.itens.setCelula(i, "BC ICMS", "15,00");
            r.itens.setCelula(i, "VAL. ICMS", "2,70");
            r.itens.setCelula(i, "TOTAL PIS", "0,10");
            r.itens.setCelula(i, "CODIGO ARMA", arma);
        };
        linha("1", "P1", "SER-9");
        linha("2", "P2", "");
        // Each volume lists quantity, kind, mark, numbering, gross and net weight. The number
        // shown in the grid's first column is not part of it; loading counts the volumes.
        r.volumes = {{"1", "CAIXA", "M1", "1-10", "12,50", "11,00"}, {"2", "FARDO", "M2", "11-20", "3,00", "2,50"}};
        r.transportadora = "TRANSPORTES RAPIDO";
        // The vehicle is identified by plate and state joined with a hyphen, the same text the
        // grid shows in its second column; that is how loading finds the row to mark.
        r.veiculos = {{"X", "ABC1234-SP"}};
        // The first entry is a filler, because the address fields are kept in rows 1 to 8 and the
        // loop uses the row as index. Column 1 is the pickup place.
        const QStringList retirada {"", "CNPJ", CNPJ, "RUA B", "20", "", "CENTRO", "SP", "SAO PAULO - 3550308"};
        for (int c = 1; c <= 8; ++c)
            r.enderecos.setCelula(c, 1, retirada[c]);
        // Each referenced document is a column and its fields are rows. The NF-e goes in column 1
        // and the paper note in column 2; after loading they come back the other way round, which
        // the first loading test checks.
        r.referenciadas.setCelula(0, 1, "NF-e");
        r.referenciadas.setCelula(1, 1, CHAVE_NFE);
        // Row by row: type, key (empty for a paper note), state, month and year, CNPJ, model,
        // series and number. The series is thus in row 6 and the number in row 7.
        const QStringList papel {"Nota Fiscal", "", "SP", "02/26", "22.333.444/0001-55", "01", "003", "000000777"};
        for (int c = 0; c < papel.size(); ++c)
            r.referenciadas.setCelula(c, 2, papel[c]);
        // The producer notes have a layout of their own: the number is in row 5 and the series in
        // row 6, the reverse of the order used for the paper note.
        const QStringList produtor {"SP", "01/26", "123.456.789-09", "ISENTO", "04", "000000555", "002"};
        for (int c = 0; c < produtor.size(); ++c)
            r.produtor.setCelula(c, 1, produtor[c]);
        return r;
    }
    // Stores a draft with the program's own save, so loading is tested against rows as the program
    // writes them. The function returns void because ASSERT_EQ needs it, and a failure leaves only
    // this function: the test that called it goes on. Pass another connection to save as a second
    // workstation.
    static void grava(const RascunhoNFe& r, core::Conexao& onde = cx())
    {
        ASSERT_EQ(nfe::entry::GravaNotaNFe(onde, r, "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Gravada);
    }
    static int conta(const QString& tabela, const QString& onde = "1=1")
    {
        return cx().consulta("SELECT COUNT(*) FROM " + tabela + " WHERE " + onde).campo(0).toInt();
    }
    // Without a row the result is "<nada>", which keeps a missing row apart from an empty or null
    // field.
    static QString valor(const QString& sql, const QVariantList& v = {})
    {
        const core::Registros r = cx().consulta(sql, v);
        return r.eof() ? QStringLiteral("<nada>") : r.texto(0);
    }
    // Every row of the note tables, the emission stamp left out.
    static QStringList fotografia()
    {
        // Tables are photographed one after the other and the result is one flat list, each row
        // carrying its table name, so a difference shows where it lies.
        QStringList linhas;
        for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "NOTA_FISCAL_ELETRONICA_ARMAMENTO", "CUPOM_NFE",
                              "DUPLICATA_NFE", "NOTA_FISCAL_ELETRONICA_RETIRADA", "NOTA_FISCAL_ELETRONICA_ENTREGA",
                              "NOTA_FISCAL_NF_VINCULADAS", "NOTA_FISCAL_NFP_VINCULADAS",
                              "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS"}) {
            core::Registros r = cx().consulta(QString("SELECT * FROM ") + t);
            QStringList deTabela;
            for (; !r.eof(); r.proximo()) {
                QStringList campos;
                // NFE_CODNUMERICO is left out together with the emission stamp, so a change in
                // either column goes unnoticed by the comparisons. Names are compared in upper
                // case, whatever case the server returns.
                for (int c = 0; c < r.colunas(); ++c)
                    if (r.nomesColunas()[c].toUpper() != "NFE_DTEMISS"
                        && r.nomesColunas()[c].toUpper() != "NFE_CODNUMERICO")
                        campos << r.nomesColunas()[c] + "=" + r.texto(c);
                deTabela << QString(t) + ": " + campos.join("; ");
            }
            // SELECT * promises no order, so the rows of each table are sorted before they are
            // compared.
            deTabela.sort();
            linhas << deTabela;
        }
        return linhas;
    }

    // The list of notes being typed refilled and a real double click on a row.
    void clicaDuasVezes(int linha)
    {
        // The list is on tab 1. Starting there also gives meaning to the check that loading a note
        // brings the window back to tab 0.
        w<QTabWidget>("SSTab2")->setCurrentIndex(1);
        frm->ListaNotasEmDigitacao(CNPJ);
        duploClique(grade("GRIDNOTAMANUTENCAO"), linha, 0);
    }
    // Opens a listed note by answering Yes to the one question expected. Tests where loading
    // brings up a second message, or where the answer is No, write their own script and call
    // clicaDuasVezes.
    void abreNota(int linha = 1)
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::Yes, Button::No);
        clicaDuasVezes(linha);
    }
};

// ---------------------------------------------------------------- loading

TEST_F(CargaTest, NotaCarregadaMostraOQueFoiGravado)
{
    grava(nota());
    // Stored with 42/2 first, although the grid must show 42/1 in its first row. The values 10 and
    // 20 add up to the 30,00 checked in txttotduplic.
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) VALUES "
                 "('001000000042', '42/2', '1', '20/01/2026', 10), ('001000000042', '42/1', '1', '05/12/2025', 20)");
    abre();
    // A real double click on the first note of the list.
    w<QTabWidget>("SSTab2")->setCurrentIndex(1);
    frm->ListaNotasEmDigitacao(CNPJ);
    core::Grade* lista = grade("GRIDNOTAMANUTENCAO");
    // Header, the stored note and the empty last row. The grids of this window end in such a row,
    // which is why the counts below are the number of entries plus two.
    ASSERT_EQ(lista->Rows(), 3);
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::Yes, Button::No);
        // The Qt item index leaves the header out, so item(0, 0) is the cell the grid's own
        // methods call row 1.
        const QRect celula = lista->visualItemRect(lista->item(0, 0));
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, celula.center());
    }
    EXPECT_EQ(w<QTabWidget>("SSTab2")->currentIndex(), 0);
    EXPECT_EQ(texto("txtSerie"), "001");
    EXPECT_EQ(texto("txtNumeroNFe"), "000000042");
    EXPECT_EQ(mascara("mskDtEmissao"), "02/03/2026");
    EXPECT_EQ(mascara("mskSaidaEntrada"), "03/03/2026");
    EXPECT_EQ(mascara("MSKHORASAIDAENTRADA"), "00:00:00");
    EXPECT_EQ(texto("txtNaturezaOperacao"), "VENDA DE MERCADORIA");
    EXPECT_EQ(combo("cmbFormaPag"), "15=Boleto Bancário");
    EXPECT_EQ(combo("CMBCIDADES"), "SAO PAULO - 3550308");
    EXPECT_EQ(texto("txtPedidoNfe"), "PED-1");
    EXPECT_TRUE(w<QCheckBox>("chkCredito")->isChecked());
    EXPECT_EQ(w<QLabel>("lblRazaoNome")->text(), "MERCADO BOM");
    EXPECT_EQ(w<QPlainTextEdit>("TXTINFOADICIONAL")->toPlainText(), "ENTREGAR PELA MANHA");

    // Two items, the header and the empty last row.
    ASSERT_EQ(grade("griditens")->Rows(), 4);
    EXPECT_EQ(item(1, "CÓDIGO."), "P1");
    EXPECT_EQ(item(1, "CODIGO ARMA"), "SER-9");
    EXPECT_EQ(item(1, "VAL. ICMS"), "2,70");   // CIAP: the stored taxes stay
    EXPECT_EQ(item(1, "TOTAL PIS"), "0,10");
    // The serial belongs to item 1; a row matched without the item number would show it here too.
    EXPECT_EQ(item(2, "CODIGO ARMA"), "");

    core::Grade* volumes = grade("gridVolumes");
    ASSERT_EQ(volumes->Rows(), 4);
    EXPECT_EQ(volumes->TextMatrix(2, 0), "2");
    EXPECT_EQ(volumes->TextMatrix(2, 2), "FARDO");
    EXPECT_EQ(w<QLabel>("lblRazaoTransp")->text(), "TRANSPORTES RAPIDO");
    core::Grade* veiculos = grade("GRIDVEICULOS");
    ASSERT_EQ(veiculos->Rows(), 4);   // the two active ones
    // The test does not fix the order of the vehicles: whichever row holds the plate stored with
    // the note must have the mark, and the other must have none.
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(veiculos->TextMatrix(i, 0), veiculos->TextMatrix(i, 1) == "ABC1234-SP" ? "X" : "");

    core::Grade* dup = grade("GRIDDUPLICATAS");
    ASSERT_EQ(dup->Rows(), 4);
    // Row 1 is 42/1 even though it was inserted last.
    EXPECT_EQ(dup->TextMatrix(1, 0), "42/1");
    EXPECT_EQ(dup->TextMatrix(2, 2), "10,00");
    EXPECT_EQ(texto("txttotduplic"), "30,00");

    // Loading puts the paper note into column 1 and the NF-e into column 2, while nota filled them
    // in the opposite order. These vectors are shared by the program and not owned by the window,
    // so they are read directly.
    const auto& ref = nfe::entry::VET_NOTAS_REFERENCIADAS();
    EXPECT_EQ(ref.celula(0, 1), "Nota Fiscal");
    EXPECT_EQ(ref.celula(2, 1), "SP");
    EXPECT_EQ(ref.celula(6, 1), "003");
    EXPECT_EQ(ref.celula(7, 1), "000000777");
    EXPECT_EQ(ref.celula(0, 2), "NF-e");
    EXPECT_EQ(ref.celula(1, 2), CHAVE_NFE);
    EXPECT_EQ(nfe::entry::VET_NOTAS_PRODUTOR().celula(5, 1), "000000555");
    EXPECT_EQ(nfe::entry::VET_ENDERECOS_NFE().celula(1, 1), "CNPJ");
    EXPECT_EQ(nfe::entry::VET_ENDERECOS_NFE().celula(8, 1), "SAO PAULO - 3550308");
    for (const char* quadro : {"frameDadosNota", "frameProdutos", "frameValores", "frameDadosAdd", "frmDadosCli"})
        EXPECT_TRUE(w<QGroupBox>(quadro)->isEnabled()) << quadro;
    // This flag tells the window that the draft stands for a row in the database. EXCLUIR on a
    // draft without it deletes nothing, even when a stored note has the same number.
    EXPECT_TRUE(frm->rascunho().identidade.gravada);
}

// A round trip through the window must lose nothing and must update the note's own row instead of
// adding one.
TEST_F(CargaTest, NotaCarregadaEGravadaDeNovoEscreveAsMesmasLinhasNaPropriaLinha)
{
    grava(nota());
    abre();
    // One full round: open the note from the list, confirm the save and press the button.
    const auto carregaEGrava = [this] {
        abreNota();
        ScriptedInteraction roteiro;
        confirmaGravacao(roteiro);
        QTest::mouseClick(w<QPushButton>("cmdConfirmar"), Qt::LeftButton);
    };
    carregaEGrava();
    // The reference is taken after the first round and not after grava, so both photographs come
    // from a save made by the window.
    const QStringList primeira = fotografia();
    // The clock moves on by a minute so that the second save can be told from the first: the
    // photographs leave the emission stamp out, and the last check expects it to read 07:06.
    platform::fixaAgora(AGORA.addSecs(60));
    carregaEGrava();
    EXPECT_EQ(fotografia(), primeira);
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 1);
    EXPECT_EQ(conta("ITEM_NFE"), 2);
    EXPECT_EQ(valor("SELECT DATE_FORMAT(NFE_DTEMISS, '%H:%i') FROM NOTA_FISCAL_ELETRONICA"), "07:06");
}

// Adds a second connection to the same test database, which acts as another workstation. The base
// constructor has already created the schema and filled the tables when this one connects.
struct DuasEstacoesCargaTest : CargaTest {
    core::Conexao outra {"OUTRA_ESTACAO_CARGA"};
    DuasEstacoesCargaTest()
    {
        const auto s = testsupport::servidorDeTeste();
        core::cBANCO::ABRE_BANCO2(outra, s.host, testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha,
                                  s.porta);
    }
    ~DuasEstacoesCargaTest() override { outra.fecha(); }
};

TEST_F(DuasEstacoesCargaTest, GravacaoDeOutraEstacaoDepoisDaCargaRecusaAGravacao)
{
    grava(nota());
    abre();
    abreNota();
    // Copied from the window, the draft carries the identity of the loaded note, so the other
    // station's save is accepted as an edit of that note and not taken for a new one.
    RascunhoNFe deLa = frm->rascunho();
    deLa.natureza = "DA OUTRA ESTACAO";
    // The other station saves half a minute later than the first save, so the two differ in time
    // as well as in content.
    platform::fixaAgora(AGORA.addSecs(30));
    grava(deLa, outra);
    {
        ScriptedInteraction roteiro;
        // The window asks its usual question first and refuses after the Yes, so the comparison
        // with the stored row takes place when saving.
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, "Atenção", "Essa nota foi alterada em outra estação, carregue-a novamente.",
                       Button::Ok);
        QTest::mouseClick(w<QPushButton>("cmdConfirmar"), Qt::LeftButton);
    }
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA"), "DA OUTRA ESTACAO");
}

// One variation of a stored note. The name becomes part of the test name, so it must be unique and
// made of letters, digits and underscores. prepara changes rows by SQL and confere checks the
// window afterwards; it reaches the fixture through public members.
struct CasoCarga {
    const char* nome;
    std::function<void()> prepara;
    std::function<void(CargaTest&)> confere;
};

class CasosDeCarga : public CargaTest, public testing::WithParamInterface<CasoCarga> {};

TEST_P(CasosDeCarga, CarregaComoEsperado)
{
    // The order matters: prepara alters the rows the save has just written, and the window is
    // opened after that, so it sees the altered data from the start.
    grava(nota());
    GetParam().prepara();
    abre();
    abreNota();
    GetParam().confere(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CasosDeCarga,
    testing::Values(
        CasoCarga {"sem_data_de_saida_mascara_vazia",
                   [] { cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_DTSAIDAENTRADA = NULL"); },
                   [](CargaTest& t) {
                       EXPECT_EQ(t.mascara("mskSaidaEntrada"), "__/__/____");
                       EXPECT_EQ(t.mascara("mskDtEmissao"), "02/03/2026");
                   }},
        CasoCarga {"padroes_da_firma_e_tipos_de_venda",
                   [] {
                       // Missing values are filled from defaults: the firm's text for the
                       // additional information, and the first choice for the type of sale and of
                       // consumer.
                       cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_INFOADD = '', NFE_TIPO_VENDA = NULL, "
                                    "NFE_TIPO_CONSUMIDOR = ''");
                   },
                   [](CargaTest& t) {
                       EXPECT_EQ(t.w<QPlainTextEdit>("TXTINFOADICIONAL")->toPlainText(), "INFO DA FIRMA");
                       EXPECT_EQ(t.combo("cmbTipoVenda"), "1=Operação presencial;");
                       // The default type of sale must also pass the window's own validation,
                       // closing semicolon included, or the operator could not save a note opened
                       // this way.
                       EXPECT_TRUE(t.frm->ValidaTipoVenda());
                       EXPECT_EQ(t.combo("cmbTipoConsumidor"), "1-É consumidor Final");
                   }},
        CasoCarga {"ncm_00_cst_vazio_e_cadeia_de_cst",
                   [] {
                       // The two items take different paths: NCM 00 leaves the CST empty in item
                       // 1, while an item with neither NCM nor CST is completed from the
                       // registrations.
                       cx().executa("UPDATE ITEM_NFE SET ITEMNFE_NCM = '00' WHERE ITEMNFE_ITEM = '1'");
                       cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CST = '', ITEMNFE_NCM = '' WHERE ITEMNFE_ITEM = '2'");
                   },
                   [](CargaTest& t) {
                       EXPECT_EQ(t.item(1, "CST"), "");
                       // P2 is registered with CST 60, yet the result is 40: the firm's default
                       // comes before the product's.
                       EXPECT_EQ(t.item(2, "CST"), "40");         // the firm's, first three characters trimmed
                       EXPECT_EQ(t.item(2, "NCM"), "25010020");   // the product's
                   }},
        CasoCarga {"cst_do_produto_sem_padrao_da_firma",
                   [] {
                       // With no default for the firm the chain goes on to the product. The first
                       // three characters, trimmed, are 500 from "500 - ICMS" and 60 from " 60".
                       cx().executa("UPDATE EMPRESAS SET EMP_CST_PADRAO = NULL");
                       cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CST = NULL");
                   },
                   [](CargaTest& t) {
                       EXPECT_EQ(t.item(1, "CST"), "500");
                       EXPECT_EQ(t.item(2, "CST"), "60");
                   }},
        CasoCarga {"total_pela_quantidade_e_descricao_do_produto",
                   [] {
                       // Without a stored total, quantity times unit price is used: 2,5 x 3,10 =
                       // 7,75. One number is written with a comma and the other with a point, and
                       // both must be understood. The empty description is replaced by the
                       // product's name.
                       cx().executa("UPDATE ITEM_NFE SET ITEMNFE_PRODVALTOT = NULL, ITEMNFE_QTD = '2,5', "
                                    "ITEMNFE_PRODVALUNI = '3.10', ITEMNFE_DESCRICAO = '' WHERE ITEMNFE_ITEM = '1'");
                   },
                   [](CargaTest& t) {
                       EXPECT_EQ(t.item(1, "VAL.UNIT."), "3,10");
                       EXPECT_EQ(t.item(1, "VAL.TOTAL"), "7,75");
                       EXPECT_EQ(t.item(1, "DESCRICAO"), "PAO FRANCES");
                   }},
        CasoCarga {"listas_de_volumes_e_volume_vazio",
                   [] {
                       // Each column holds one list with an entry per volume, separated by bars.
                       // The final bar in "4|5|" must not produce a third volume, and a list that
                       // is shorter or null leaves blanks: volume 2 has a quantity of 5 and no
                       // kind.
                       cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_QTD = '4|5|', NFE_ESPECIE = 'CX|', "
                                    "NFE_MARCA = NULL");
                   },
                   [](CargaTest& t) {
                       core::Grade* v = t.grade("gridVolumes");
                       ASSERT_EQ(v->Rows(), 4);
                       EXPECT_EQ(v->TextMatrix(1, 0), "1");
                       EXPECT_EQ(v->TextMatrix(1, 1), "4");
                       EXPECT_EQ(v->TextMatrix(1, 2), "CX");
                       EXPECT_EQ(v->TextMatrix(2, 1), "5");
                       EXPECT_EQ(v->TextMatrix(2, 2), "");
                   }},
        CasoCarga {"sem_volume",
                   [] {
                       // Zeros, blanks, null and a weight that is not a number all count as no
                       // value, so no volume is made and the grid keeps the header and the empty
                       // row.
                       cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_QTD = '0', NFE_ESPECIE = '', "
                                    "NFE_MARCA = '', NFE_NUMEROITENS = NULL, NFE_PESOBRUTO = '0,000', "
                                    "NFE_PESOLIQUIDO = 'x'");
                   },
                   [](CargaTest& t) { EXPECT_EQ(t.grade("gridVolumes")->Rows(), 2); }},
        CasoCarga {"veiculo_desativado_sem_marca",
                   [] { cx().executa("UPDATE TRANSPORTADORA_VEICULOS SET veic_status = 'I' WHERE veic_placa = 'ABC1234'"); },
                   [](CargaTest& t) {
                       // The list comes from the active vehicles, so the one stored with the note
                       // is gone, and its mark must not move to the vehicle that remains.
                       core::Grade* v = t.grade("GRIDVEICULOS");
                       ASSERT_EQ(v->Rows(), 3);
                       EXPECT_EQ(v->TextMatrix(1, 1), "XYZ9876-MG");
                       EXPECT_EQ(v->TextMatrix(1, 0), "");
                   }},
        CasoCarga {"documento_de_11_digitos_e_uf_desconhecida",
                   [] {
                       // A document of 11 digits is kept, but the kind of document is left empty.
                       // A state code without a match empties the state cell alone, and the rest
                       // of the reference is still loaded.
                       cx().executa("UPDATE NOTA_FISCAL_ELETRONICA_RETIRADA SET RETIRADA_CNPJCPF = '12345678909'");
                       cx().executa("UPDATE NOTA_FISCAL_NF_VINCULADAS SET VINC_NF_CODIGO_UF = '99'");
                   },
                   [](CargaTest& t) {
                       EXPECT_EQ(nfe::entry::VET_ENDERECOS_NFE().celula(1, 1), "");
                       EXPECT_EQ(nfe::entry::VET_ENDERECOS_NFE().celula(2, 1), "12345678909");
                       EXPECT_EQ(nfe::entry::VET_NOTAS_REFERENCIADAS().celula(2, 1), "");
                       EXPECT_EQ(nfe::entry::VET_NOTAS_REFERENCIADAS().celula(0, 1), "Nota Fiscal");
                       // The checks read the shared vectors, so the fixture is not needed here.
                       Q_UNUSED(t);
                   }},
        CasoCarga {"itens_1_2_10_em_ordem",
                   [] {
                       // Item numbers are handled as text in these statements; in text order 10
                       // would come before 2, so the three numbers tell a numeric order from a
                       // text one.
                       cx().executa("UPDATE ITEM_NFE SET ITEMNFE_ITEM = '10' WHERE ITEMNFE_ITEM = '1'");
                       // A row with little more than its key fields also checks that an item is
                       // loaded when its other columns were left unfilled.
                       cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_COD, ITEMNFE_PRODCOD) "
                                    "VALUES ('1', '1', '001000000042', 'P9')");
                   },
                   [](CargaTest& t) {
                       ASSERT_EQ(t.grade("griditens")->Rows(), 5);
                       EXPECT_EQ(t.item(1, "ITEM"), "1");
                       EXPECT_EQ(t.item(1, "CÓDIGO."), "P9");
                       EXPECT_EQ(t.item(2, "ITEM"), "2");
                       EXPECT_EQ(t.item(3, "ITEM"), "10");
                   }},
        CasoCarga {"nulos_e_letras_em_cada_coluna",
                   [] {
                       // Overwrites a table's columns by reading their names from the catalogue,
                       // so a column added later is covered without a change here. With letras the
                       // text columns get 'abc' and the others are skipped; without it every
                       // column becomes NULL, save those named in fica.
                       const auto esvazia = [](const QString& tabela, const QStringList& fica, bool letras) {
                           // Primary key columns are excluded, so the rows can still be found and
                           // tied to their note.
                           core::Registros c = cx().consulta(
                               "SELECT COLUMN_NAME, DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = "
                               "DATABASE() AND TABLE_NAME = ? AND COLUMN_KEY <> 'PRI'",
                               {tabela.toLower()});
                           for (; !c.eof(); c.proximo()) {
                               // Names in fica must be written in upper case, since the column
                               // name is converted before it is compared.
                               if (fica.contains(c.texto(0).toUpper()))
                                   continue;
                               const bool texto = c.texto(1).contains("char") || c.texto(1).contains("text");
                               if (letras && !texto)
                                   continue;
                               cx().executa(QString("UPDATE %1 SET %2 = %3").arg(tabela, c.texto(0),
                                                                                letras ? "'abc'" : "NULL"));
                           }
                       };
                       // The recipient, its type and the status keep their values; the header's
                       // other columns outside the primary key become null.
                       esvazia("NOTA_FISCAL_ELETRONICA", {"NFE_DESTINATARIO", "NFE_DESTTIPO", "NFE_STATUS"}, false);
                       esvazia("ITEM_NFE", {}, true);
                       esvazia("NOTA_FISCAL_NF_VINCULADAS", {}, true);
                       esvazia("NOTA_FISCAL_NFP_VINCULADAS", {}, false);
                       cx().executa("UPDATE NOTA_FISCAL_NF_VINCULADAS SET VINC_NF_SERIE_NF = 'abc'");
                   },
                   [](CargaTest& t) {
                       ASSERT_EQ(t.grade("griditens")->Rows(), 4);
                       // Letters where a number belongs are shown as 0,00, whereas the quantity
                       // appears as it was stored.
                       EXPECT_EQ(t.item(1, "VAL.UNIT."), "0,00");
                       EXPECT_EQ(t.item(1, "TOTAL PIS"), "0,00");
                       EXPECT_EQ(t.item(1, "QTD"), "abc");
                       EXPECT_EQ(t.mascara("mskSaidaEntrada"), "__/__/____");
                       EXPECT_EQ(nfe::entry::VET_NOTAS_REFERENCIADAS().celula(6, 1), "abc");
                       EXPECT_EQ(t.grade("gridVolumes")->Rows(), 2);
                       // A note damaged this badly still counts as stored, so it stays tied to its
                       // row.
                       EXPECT_TRUE(t.frm->rascunho().identidade.gravada);
                   }}),
    [](const auto& i) { return std::string(i.param.nome); });

// The vector of references has room for 100 documents, so the surplus must be dropped with a
// warning and not written past the end.
TEST_F(CargaTest, MaisDe100ReferenciasCarregaAs100PrimeirasEAvisa)
{
    RascunhoNFe r = nota();
    // The note's own references are removed first, so the 101 keys inserted below are the only
    // ones to be counted.
    r.referenciadas.esvazia();
    r.produtor.esvazia();
    grava(r);
    QStringList valores;
    for (int i = 1; i <= 101; ++i)
        valores << QString("('1', '42', '1', 'CHAVE%1')").arg(i, 3, 10, QChar('0'));
    cx().executa("INSERT INTO NOTA_FISCAL_CHAVES_NFE_VINCULADAS (VINC_NFE_SERIE, VINC_NFE_NUMERO, VINC_NFE_EMITENTE, "
                 "VINC_NFE_CHAVE) VALUES " + valores.join(", "));
    abre();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, "ATENÇÃO",
                       "A nota tem mais de 100 documentos referenciados ou notas de produtor: foram carregados os 100 "
                       "primeiros e, ao salvar, só eles serão mantidos.",
                       Button::Ok);
        // Called directly because abreNota expects a single message, and here the warning follows
        // the question.
        clicaDuasVezes(1);
    }
    const auto& ref = nfe::entry::VET_NOTAS_REFERENCIADAS();
    EXPECT_EQ(ref.celula(1, 100), "CHAVE100");
    EXPECT_EQ(ref.celula(1, 101), "");
}

// Three outcomes of the double click: No leaves the window alone, Yes on the empty row clears the
// note, and a list without notes does not react.
TEST_F(CargaTest, LinhaVaziaNaoELista)
{
    grava(nota());
    abre();
    // The window is given a number that is not in the database, so an untouched field can be told
    // from one that was loaded with 42 or cleared.
    frm->mostraRascunho(nota("000000077"));
    // No: every field as it was.
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::No, Button::No);
        clicaDuasVezes(1);
    }
    EXPECT_EQ(texto("txtNumeroNFe"), "000000077");
    EXPECT_EQ(grade("griditens")->Rows(), 4);
    // The empty last row with Yes: the note fields emptied, nothing loaded.
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::Yes, Button::No);
        // With one note stored, row 2 is the empty last row.
        clicaDuasVezes(2);
    }
    EXPECT_EQ(texto("txtNumeroNFe"), "");
    EXPECT_EQ(grade("griditens")->Rows(), 2);
    // Clearing the note keeps the issuer, so the operator can start another one at once.
    EXPECT_EQ(w<QLabel>("lblEmitenteCNPJ")->text(), CNPJ);
    EXPECT_EQ(w<QTabWidget>("SSTab2")->currentIndex(), 0);
    EXPECT_TRUE(w<QGroupBox>("frameProdutos")->isEnabled());
    // A list without notes asks nothing.
    cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
    frm->mostraRascunho(nota("000000077"));
    ScriptedInteraction roteiro;
    // With no note in the list row 1 is itself the empty row, but unlike the case above there is
    // no question and the draft stays.
    clicaDuasVezes(1);
    EXPECT_EQ(texto("txtNumeroNFe"), "000000077");
}

// The row clicked is out of date: the list was filled before the header was deleted, and the
// note's items are still stored. They must not turn up in the grid.
TEST_F(CargaTest, NotaApagadaDepoisDaListaNaoCarregaNada)
{
    grava(nota());
    abre();
    w<QTabWidget>("SSTab2")->setCurrentIndex(1);
    frm->ListaNotasEmDigitacao(CNPJ);
    cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::Yes, Button::No);
        // Not clicaDuasVezes, which would fill the list again and take the deleted note out of it.
        duploClique(grade("GRIDNOTAMANUTENCAO"), 1, 0);
    }
    EXPECT_EQ(grade("griditens")->Rows(), 2);
    EXPECT_EQ(texto("txtNumeroNFe"), "");
    // A load that found nothing must not leave the draft marked as stored.
    EXPECT_FALSE(frm->rascunho().identidade.gravada);
}

TEST_F(CargaTest, CodigoCurtoNaListaAvisaENaoMudaNada)
{
    grava(nota());
    abre();
    frm->mostraRascunho(nota("000000077"));
    w<QTabWidget>("SSTab2")->setCurrentIndex(1);
    frm->ListaNotasEmDigitacao(CNPJ);
    core::Grade* g = grade("GRIDNOTAMANUTENCAO");
    // Eleven digits where the code needs twelve, three for the series and nine for the number. The
    // code is checked before the window is cleared, so draft 77 is still there afterwards.
    g->setTextMatrix(1, 0, "00100000042");
    const QStringList antes = fotografia();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EDITAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "ATENÇÃO",
                       "O código de nota \"00100000042\" não tem série de 3 e número de 9 dígitos; nada foi carregado.",
                       Button::Ok);
        duploClique(g, 1, 0);
    }
    EXPECT_EQ(texto("txtNumeroNFe"), "000000077");
    EXPECT_EQ(fotografia(), antes);
}

// ---------------------------------------------------------------- duplicating

struct DuplicacaoTest : CargaTest {
    // The copy receives the grid to read as a parameter, so the tests fill one of their own with
    // mark, code and situation, without a transmission window.
    core::Grade transmitidas;
    DuplicacaoTest()
    {
        transmitidas.setRows(2);
        transmitidas.setCols(3);
        transmitidas.setTextMatrix(0, 0, "SELEC");
        transmitidas.setTextMatrix(0, 1, "CÓDIGO");
        transmitidas.setTextMatrix(0, 2, "SITUAÇÃO");
    }
    void novaLista()
    {
        // The titles are written again after Clear, so each new list starts from the same layout
        // as in the constructor.
        transmitidas.Clear();
        transmitidas.setRows(2);
        transmitidas.setCols(3);
        transmitidas.setTextMatrix(0, 0, "SELEC");
        transmitidas.setTextMatrix(0, 1, "CÓDIGO");
        transmitidas.setTextMatrix(0, 2, "SITUAÇÃO");
    }
    void linha(const QString& marca, const QString& codigo, const QString& situacao)
    {
        // The position is that of the last row, so the new line goes in before the empty one and
        // the lines keep the order of the calls.
        transmitidas.adicionaCelulas({marca, codigo, situacao}, transmitidas.Rows() - 1);
    }
    // Note 55, transmitted, with two instalments; 79 is the issuer's highest, so 80 is proposed.
    void notasTransmitidas()
    {
        RascunhoNFe r = nota("000000055");
        grava(r);
        grava(nota("000000079"));
        // There is no WHERE, so both notes become transmitted. The departure date is one day
        // before the test's date of 02/03/2026, which a copy must not keep.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S', NFE_SITUACAO = 'AUTORIZADO', "
                     "NFE_DTSAIDAENTRADA = '2026-03-01', NFE_HORASAIDAENTRADA = '08:09:10'");
        // Stored forms the copy has to convert: a CFOP with a point, a bare CST code and, in item
        // 2, a total of 0.
        cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CFOP = '5.102', ITEMNFE_CST = '102' WHERE ITEMNFE_ITEM = '1'");
        cx().executa("UPDATE ITEM_NFE SET ITEMNFE_CST = '102 - Tributada sem permissão de crédito', "
                     "ITEMNFE_PRODVALTOT = '0' WHERE ITEMNFE_ITEM = '2'");
        cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) VALUES "
                     "('001000000055', '55/1', '1', '01/04/2026', 10), ('001000000055', '55/2', '1', '01/05/2026', 20)");
    }
};

// The copy exists only on the screen at first: number 80, its own instalments and no link to the
// stored note. The save in the second half then writes it with the rest.
TEST_F(DuplicacaoTest, NotaCopiadaComNovoNumeroEDuplicatasSoNaGravacao)
{
    notasTransmitidas();
    abre();
    // The line without a mark must be passed over, although it comes first and has a situation
    // that allows copying.
    linha("", "001000000079", "AUTORIZADO");
    linha("X", "001000000055", "AUTORIZADO");
    const QStringList antes = fotografia();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", DUPLICAR, Button::Yes, Button::No);
        // This reminder follows because note 55 has instalments; the copy without any, tested
        // further down, does not expect it.
        roteiro.expect(Icon::Critical, "ATENÇÃO", "CONFIRA AS DUPLICATAS", Button::Ok);
        frm->DuplicaNotaTransmitida(transmitidas);
    }
    EXPECT_EQ(fotografia(), antes);   // nothing written until the save
    EXPECT_EQ(texto("txtSerie"), "001");
    EXPECT_EQ(texto("txtNumeroNFe"), "000000080");
    EXPECT_EQ(mascara("mskDtEmissao"), "02/03/2026");
    EXPECT_EQ(mascara("mskSaidaEntrada"), "__/__/____");   // before today
    // The time is kept even though the date before today was dropped.
    EXPECT_EQ(mascara("MSKHORASAIDAENTRADA"), "08:09:10");
    // The order number and the CIAP credit belong to the original note and are not copied.
    EXPECT_EQ(texto("txtPedidoNfe"), "");
    EXPECT_FALSE(w<QCheckBox>("chkCredito")->isChecked());
    EXPECT_EQ(item(1, "CFOP"), "5102");
    EXPECT_EQ(item(1, "CST"), "102 - Tributada sem permissão de crédito");
    EXPECT_EQ(item(2, "CST"), "102 - Tributada sem permissão de crédito");
    // The row stores a total of 0, so the copy has to work it out again.
    EXPECT_EQ(item(2, "VAL.TOTAL"), "15,00");
    // The tax values are copied although the CIAP box is now clear.
    EXPECT_EQ(item(1, "VAL. ICMS"), "2,70");
    core::Grade* dup = grade("GRIDDUPLICATAS");
    ASSERT_EQ(dup->Rows(), 4);
    // The part before the slash changes from 55 to 80 and the instalment's own number stays, as do
    // the due dates.
    EXPECT_EQ(dup->TextMatrix(1, 0), "80/1");
    EXPECT_EQ(dup->TextMatrix(2, 0), "80/2");
    EXPECT_EQ(dup->TextMatrix(2, 1), "01/05/2026");
    EXPECT_TRUE(w<QGroupBox>("FrameDuplicatas")->isEnabled());
    EXPECT_EQ(grade("GRIDVEICULOS")->Rows(), 2);   // no vehicle
    EXPECT_EQ(w<QLabel>("lblRazaoTransp")->text(), "TRANSPORTES RAPIDO");
    EXPECT_EQ(grade("gridVolumes")->Rows(), 4);
    EXPECT_EQ(nfe::entry::VET_NOTAS_REFERENCIADAS().celula(1, 2), CHAVE_NFE);
    // Without this the save would treat the copy as an edit of a stored note and not as a new one.
    EXPECT_FALSE(frm->rascunho().identidade.gravada);

    // Saved as a new note: its instalments come with it.
    {
        ScriptedInteraction roteiro;
        confirmaGravacao(roteiro);
        QTest::mouseClick(w<QPushButton>("cmdConfirmar"), Qt::LeftButton);
    }
    // The copy starts as a note being typed, whatever the status of its source.
    EXPECT_EQ(valor("SELECT NFE_STATUS FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 80"), "N");
    EXPECT_EQ(conta("ITEM_NFE", "ITEMNFE_COD = '001000000080'"), 2);
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(DUP_NUMERO, ' ', DUP_VENC, ' ', DUP_VALOR) ORDER BY DUP_NUMERO) "
                    "FROM DUPLICATA_NFE WHERE DUP_NFE = '001000000080' AND DUP_EMITENTE = '1'"),
              "80/1 01/04/2026 10.000,80/2 01/05/2026 20.000");
    // The source note keeps its two instalments: they are copied and not moved.
    EXPECT_EQ(conta("DUPLICATA_NFE", "DUP_NFE = '001000000055'"), 2);
    EXPECT_EQ(conta("NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "VINC_NFE_NUMERO = '80'"), 1);
}

// The number was free when it was proposed, but is taken by the time of the save. The copy's
// instalments must not replace those of the note that got there first.
TEST_F(DuplicacaoTest, CopiaAntesDaGravacaoNaoApagaDuplicatasDeNotaGravadaEmOutraEstacao)
{
    notasTransmitidas();
    abre();
    // A cancelled note can be copied just like an authorised one.
    linha("X", "001000000055", "CANCELADO");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", DUPLICAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "ATENÇÃO", "CONFIRA AS DUPLICATAS", Button::Ok);
        frm->DuplicaNotaTransmitida(transmitidas);
    }
    // Another workstation saves note 80 with its instalment meanwhile.
    grava(nota("000000080"));
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) VALUES "
                 "('001000000080', '80/1', '1', '09/09/2026', 99)");
    {
        ScriptedInteraction roteiro;
        // The save is scripted by hand because it ends in a refusal, after which the window holds
        // the next free number, 81.
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, "Atenção",
                       "A nota de série 001 e número 000000080 já foi gravada por outra estação. O próximo número "
                       "livre, 000000081, foi posto na nota: confira e salve novamente.",
                       Button::Ok);
        QTest::mouseClick(w<QPushButton>("cmdConfirmar"), Qt::LeftButton);
    }
    // The dates are joined into one text, so an instalment of the copy added under number 80 would
    // show up next to 09/09/2026.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(DUP_VENC) FROM DUPLICATA_NFE WHERE DUP_NFE = '001000000080'"), "09/09/2026");
}

TEST_F(DuplicacaoTest, EscolhasQueNaoCopiam)
{
    notasTransmitidas();
    abre();
    // A draft with a number of its own shows that none of the three refusals touches the window.
    frm->mostraRascunho(nota("000000077"));
    // Two marks: one note at a time.
    linha("X", "001000000055", "AUTORIZADO");
    // The voided note counts as a mark too: the number of marks is checked before the situation is
    // looked at.
    linha("X", "001000000079", "INUTILIZADO");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "ATENÇÃO",
                       "VOCÊ SÓ PODE DUPLICAR UMA NOTA DE CADA VEZ, VERIFIQUE AS NOTAS SELECIONADAS", Button::Ok);
        frm->DuplicaNotaTransmitida(transmitidas);
    }
    EXPECT_EQ(texto("txtNumeroNFe"), "000000077");
    // A voided note alone: nothing at all.
    novaLista();
    linha("X", "001000000079", "INUTILIZADO");
    {
        // Nothing is expected by this script, since a voided note is passed over without a
        // question or a message.
        ScriptedInteraction roteiro;
        frm->DuplicaNotaTransmitida(transmitidas);
    }
    // No to the question.
    novaLista();
    // A rejected note can be copied, so here the question does appear and the No is what stops it.
    linha("X", "001000000055", "REJEITADO");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", DUPLICAR, Button::No, Button::No);
        frm->DuplicaNotaTransmitida(transmitidas);
    }
    EXPECT_EQ(texto("txtNumeroNFe"), "000000077");
    EXPECT_EQ(grade("griditens")->Rows(), 4);
    // The two instalments of note 55 are the only ones, so none was written for a copy.
    EXPECT_EQ(conta("DUPLICATA_NFE"), 2);
}

TEST_F(DuplicacaoTest, PagamentoEmDinheiroFechaAsDuplicatasEDataFuturaFica)
{
    notasTransmitidas();
    // The departure date is the test's own day, which is not before today and therefore stays. A
    // time of 100 hours is a valid TIME value for the server but not a time of day, so the mask
    // must stay empty.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_FORMAPAG = '01=Dinheiro', NFE_DTSAIDAENTRADA = '2026-03-02', "
                 "NFE_HORASAIDAENTRADA = '100:00:00'");
    // With no instalments left to copy there is no reminder to check them, so the script below
    // holds the question alone.
    cx().executa("DELETE FROM DUPLICATA_NFE");
    abre();
    linha("X", "001000000055", "AUTORIZADO");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", DUPLICAR, Button::Yes, Button::No);
        frm->DuplicaNotaTransmitida(transmitidas);
    }
    EXPECT_EQ(mascara("mskSaidaEntrada"), "02/03/2026");
    EXPECT_EQ(mascara("MSKHORASAIDAENTRADA"), "__:__:__");
    // For a note paid in cash the frame and both instalment buttons are closed, although the
    // source is otherwise the same.
    for (const char* nome : {"FrameDuplicatas", "btnduplc", "CMDZERADUPL"})
        EXPECT_FALSE(frm->findChild<QWidget*>(nome)->isEnabled()) << nome;
}

TEST_F(DuplicacaoTest, EmitenteRecusadoParaACopia)
{
    notasTransmitidas();
    abre();
    // Emptied after the window was opened, so the issuer is refused during the copy and not when
    // the window starts.
    cx().executa("UPDATE EMPRESAS SET EMP_BAI = ''");
    linha("X", "001000000055", "AUTORIZADO");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", DUPLICAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "CAMPOS OBRIGATÓRIO",
                       "A EMPRESA SELECIONADA NÃO TEM TODOS OS DADOS PRINCIPAIS CADASTRADOS, VERIFIQUE", Button::Ok);
        frm->DuplicaNotaTransmitida(transmitidas);
    }
    // The refusal must not leave half a copy behind: items, instalments and references are all
    // empty.
    EXPECT_EQ(grade("griditens")->Rows(), 2);
    EXPECT_EQ(grade("GRIDDUPLICATAS")->Rows(), 2);
    EXPECT_EQ(nfe::entry::VET_NOTAS_REFERENCIADAS().celula(1, 2), "");
}

// ---------------------------------------------------------------- deleting

TEST_F(CargaTest, ExcluirNaoMantemTudo)
{
    grava(nota());
    abre();
    abreNota();
    // Taken after the note was opened, so the comparison covers the question and its answer alone.
    const QStringList antes = fotografia();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EXCLUIR, Button::No, Button::No);
        QTest::mouseClick(w<QPushButton>("CMDEXCLUIR"), Qt::LeftButton);
    }
    EXPECT_EQ(fotografia(), antes);
    EXPECT_EQ(texto("txtNumeroNFe"), "000000042");
}

TEST_F(CargaTest, ExcluirNotaGravadaApagaCabecalhoItensDuplicatasECupons)
{
    grava(nota());
    // A second note with items and an instalment shows that the deletion is confined to the note
    // on the screen.
    grava(nota("000000043"));
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) VALUES "
                 "('001000000042', '42/1', '1', '05/12/2025', 20), ('001000000043', '43/1', '1', '05/12/2025', 20)");
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CODIGO, NFE_EMI) VALUES "
                 "('001000000042', '2D', '001', '123456', '1')");
    abre();
    abreNota(1);
    // Guards the checks below: were another note in row 1, the deletion would be judged on the
    // wrong one.
    ASSERT_EQ(texto("txtNumeroNFe"), "000000042");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EXCLUIR, Button::Yes, Button::No);
        QTest::mouseClick(w<QPushButton>("CMDEXCLUIR"), Qt::LeftButton);
    }
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA", "NFE_NUMERO = 42"), 0);
    EXPECT_EQ(conta("ITEM_NFE", "ITEMNFE_COD = '001000000042'"), 0);
    EXPECT_EQ(conta("DUPLICATA_NFE", "DUP_NFE = '001000000042'"), 0);
    EXPECT_EQ(conta("CUPOM_NFE"), 0);
    // The deletion covers the header, items, instalments and coupons. The rows for weapons, pickup
    // place and referenced keys stay in their tables, as these three checks record.
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA_ARMAMENTO", "ARM_NUMERO_NFE = 42"), 1);
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA_RETIRADA", "RETIRADA_NUMERO_NFE = '42'"), 1);
    EXPECT_EQ(conta("NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "VINC_NFE_NUMERO = '42'"), 1);
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA", "NFE_NUMERO = 43"), 1);
    EXPECT_EQ(conta("ITEM_NFE", "ITEMNFE_COD = '001000000043'"), 2);
    EXPECT_EQ(conta("DUPLICATA_NFE", "DUP_NFE = '001000000043'"), 1);
    // The screen is empty with the issuer kept, and the list holds the other note.
    EXPECT_EQ(texto("txtNumeroNFe"), "");
    EXPECT_EQ(grade("griditens")->Rows(), 2);
    EXPECT_EQ(w<QLabel>("lblEmitenteCNPJ")->text(), CNPJ);
    EXPECT_TRUE(nfe::entry::VET_NOTAS_REFERENCIADAS().vazia());
    // Header, note 43 and the empty last row: the list is filled again after the deletion without
    // another click.
    EXPECT_EQ(grade("GRIDNOTAMANUTENCAO")->Rows(), 3);
    EXPECT_EQ(texto("txttotduplic"), "0,00");
}

// The deletion goes by the draft's identity and not by the number typed, so a new note is merely
// cleared from the screen.
TEST_F(CargaTest, ExcluirNotaNovaComNumeroDeNotaGravadaNaoApagaNada)
{
    grava(nota());
    abre();
    frm->mostraRascunho(nota());   // a new note under the stored note's number
    const QStringList antes = fotografia();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EXCLUIR, Button::Yes, Button::No);
        QTest::mouseClick(w<QPushButton>("CMDEXCLUIR"), Qt::LeftButton);
    }
    EXPECT_EQ(fotografia(), antes);
    EXPECT_EQ(grade("griditens")->Rows(), 2);
    EXPECT_EQ(texto("txtNumeroNFe"), "");
}

// The status is checked in the database and not taken from the window, which still believes the
// note is being typed. The first half transmits before the question and the second while it is
// open.
TEST_F(DuasEstacoesCargaTest, ExcluirNotaTransmitidaRecusadoMesmoDepoisDaPergunta)
{
    grava(nota());
    abre();
    abreNota();
    const auto transmite = [this] {
        outra.executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S', NFE_SITUACAO = 'AUTORIZADO'");
    };
    // The note is transmitted inside this block and photographed afterwards, so antes is the
    // transmitted state, which both halves must leave as it is.
    const QStringList antes = [&] {
        transmite();
        return fotografia();
    }();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EXCLUIR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", "Essa nota já foi transmitida, impossivel excluir.", Button::Ok);
        QTest::mouseClick(w<QPushButton>("CMDEXCLUIR"), Qt::LeftButton);
    }
    EXPECT_EQ(fotografia(), antes);
    // After a refusal the note stays on the screen, unlike after a deletion.
    EXPECT_EQ(texto("txtNumeroNFe"), "000000042");

    // Transmitted on the other connection while the question was open.
    outra.executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'N', NFE_SITUACAO = 'SALVO'");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", EXCLUIR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", "Essa nota já foi transmitida, impossivel excluir.", Button::Ok);
        // Declared after roteiro, so the script gives the Yes and transmite runs right behind it.
        // A status read before the question would be out of date by now, so the refusal shows that
        // it is read again.
        DepoisDe depois(EXCLUIR, transmite);
        QTest::mouseClick(w<QPushButton>("CMDEXCLUIR"), Qt::LeftButton);
    }
    EXPECT_EQ(fotografia(), antes);
    EXPECT_EQ(texto("txtNumeroNFe"), "000000042");
}

// ---------------------------------------------------------------- helpers

TEST(CodigosDaCarga, CodigoCstENumeroDeDuplicata)
{
    using nfe::entry::LeCodigoNotaNFe;
    // Three digits of series and nine of number; the leading zeros are dropped, so 000000042 reads
    // as 42.
    ASSERT_TRUE(LeCodigoNotaNFe("001000000042"));
    EXPECT_EQ(LeCodigoNotaNFe("001000000042")->numero, 42);
    // Eleven digits, and in the next line a letter among twelve characters: both are refused as a
    // whole and not read in part.
    EXPECT_FALSE(LeCodigoNotaNFe("00100000042"));
    EXPECT_FALSE(LeCodigoNotaNFe("0010000000a2"));
    EXPECT_EQ(nfe::entry::TextoCstCopiado("102"), "102 - Tributada sem permissão de crédito");
    // Only the code in front counts: it is trimmed, and the text behind it is replaced by the
    // standard description.
    EXPECT_EQ(nfe::entry::TextoCstCopiado(" 00 - qualquer"), "00 - Tributada integralmente");
    // A code that is not in the table gives an empty text, so no unknown CST is passed on to the
    // copy.
    EXPECT_EQ(nfe::entry::TextoCstCopiado("77"), "");
    // The new number loses its leading zeros and takes over the part from the slash on. Without a
    // slash there is no instalment number to keep, so UNICA becomes just 124.
    EXPECT_EQ(nfe::entry::NumeroDuplicataCopiada("000000124", "123/2"), "124/2");
    EXPECT_EQ(nfe::entry::NumeroDuplicataCopiada("000000124", "UNICA"), "124");
}

} // namespace
