// Saving a note of the NF-e window: the checks, the stored values of every
// note table, the one transaction and two workstations at once, driven
// offscreen through the program's wiring on the test server.
#include "cenarionfe.h"

#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/rascunhonfe.h"

#include "core/cbanco.h"
#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "core/registro.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::entry::RascunhoNFe;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;
using testsupport::ScriptedInteraction;
using namespace cenarionfe;

namespace {

// Short name for the general connection. The fixture connects it once per test, and most
// assertions read the stored rows back through it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The two keys differ in value, so a key stored in the other kind's table would show up in the
// comparison of the stored rows.
const QString CHAVE_NFE = QStringLiteral("35260311222333000181550010000000011000000017");
const QString CHAVE_CTE = QStringLiteral("35260311222333000181570010000000021000000025");

// Stands in for the transmission side of the window and writes down each request to list the
// untransmitted notes, with the CNPJ it was asked for. It doesn't own the list it appends to:
// chamadas points at the fixture's lado, which therefore has to outlive the window that uses this
// object.
struct LadoGravado : nfe::entry::LadoTransmissao {
    QStringList* chamadas;
    explicit LadoGravado(QStringList* c) : chamadas(c) {}
    void ListaNotasNaoTransmitidas(FrmNotaFiscalEletronica&, const QString& cnpj) override
    {
        *chamadas << "naoTransmitidas:" + cnpj;
    }
};

// The window with its crash-copy drops counted.
struct FormQueda : FrmNotaFiscalEletronica {
    int apagadas = 0;
    void ApagaNotaQueda() override
    {
        // The override replaces the base deletion by a count, so no crash copy is really dropped.
        // Calls made while visivelParaQueda() is false are left out, which lets a test expect
        // exactly 1 after a stored note and 0 after a failed save.
        if (visivelParaQueda())
            ++apagadas;
    }
};

// Fixture for the save tests. It gives every test an emptied test database with one issuer, a
// temporary environment and a prepared window; a test then opens the window with abre(), shows a
// draft, clicks through salva() and compares the tables by conta(), valor() and contaNota().
struct GravacaoTest : testing::Test, cenarionfe::JanelaNFe {
    testsupport::AmbienteTemporario amb;
    QStringList lado;

    GravacaoTest()
    {
        // The order matters: the program is wired first, then the schema and the general
        // connection are set up, because the statements that follow run on cx(). The window is
        // prepared last, over tables that already hold the records it needs.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The trigger lives in the database, not in the process. A run that died before the
        // destructor would leave it behind, and every insert into ITEM_NFE would then fail in
        // unrelated tests.
        cx().executa("DROP TRIGGER IF EXISTS FALHA_ITEM_NFE");
        esvaziaTabelas();
        // The last series of the issuer starts at 9 while the notes used here have series 1. A
        // save that goes through moves it to 1, and a refused one must leave the 9, so the column
        // tells whether a save reached the issuer's record. CERT-77 is expected in the registry
        // after a save.
        poeCadastros({.firma = {{"EMP_NSERIECERTIFICADO", "CERT-77"}, {"EMP_REG_SERIE_NFE", "9"}}});
        // The note carries only the carrier's name. This row is what lets the save turn
        // TRANSPORTES RAPIDO into the code 5 that is expected in NFE_TRANS.
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'TRANSPORTES RAPIDO')");
        preparaJanela(std::make_unique<LadoGravado>(&lado), amb.raiz() + "/registro.reg");
    }
    ~GravacaoTest() override
    {
        // Dialog and window are taken down here, in the body, because lado and amb are members of
        // this struct and are destroyed before its base classes. A window still alive at that
        // point could write to a list that is gone.
        dialogo.reset();
        desfazJanela();
        cx().executa("DROP TRIGGER IF EXISTS FALHA_ITEM_NFE");
    }

    // Opens the window, or the one passed in proprio when a test needs a subclass such as
    // FormQueda. The calls recorded while opening are thrown away, so whatever a test later finds
    // in lado comes from its own steps.
    FrmNotaFiscalEletronica& abre(FrmNotaFiscalEletronica* proprio = nullptr)
    {
        JanelaNFe::abre(proprio);
        lado.clear();
        return *frm;
    }
    void salva() const { QTest::mouseClick(w<QPushButton>("cmdConfirmar"), Qt::LeftButton); }

    // A complete note of the issuer shown: two items (the first with a weapon
    // serial), two volumes, a marked vehicle, both places, every kind of
    // referenced document and a coupon.
    RascunhoNFe notaCompleta() const
    {
        // Builds on notaDeVenda() and returns a copy, so a test can break its note without
        // touching another's. The tests rely on the result being series 1, number 42, issuer 1 and
        // recipient 7; those values appear in the expected rows below.
        RascunhoNFe r = notaDeVenda();
        r.regime = "SIMPLES NACIONAL";
        r.formaPagamento = "01=Dinheiro";
        r.formaEmissao = "1-Emissão normal";
        r.finalidade = "1-NF-e normal";
        r.pedido = "PED-1";
        r.credCiap = true;
        // The marks ^ ~ | * are there to be removed: the stored text is expected to be ENTREGAR
        // PELA MANHA.
        r.infoAdicional = "ENTREGAR ^PELA~ MANHA|*";
        r.totais.produtos = "30,00";
        r.totais.frete = "5,00";
        r.totais.seguro = "0,00";
        // The totals are written in different shapes on purpose. 1.234,50 has a thousands point
        // and is stored as 1234.5, the empty expenses become 0, 0,195 is rounded at two decimals
        // to 0.20, and the letter x in the COFINS total becomes 0 instead of stopping the save.
        r.totais.desconto = "1.234,50";
        r.totais.despesas = "";
        r.totais.bcIcms = "30,00";
        r.totais.icms = "5,40";
        r.totais.pis = "0,195";
        r.totais.cofins = "x";
        r.totais.totalNota = "35,00";
        r.totalTributos = "4,5";
        // The list is replaced by a new one, so the note has exactly the two items added below,
        // whatever the base note brought.
        r.itens = nfe::entry::ItensNFe();
        // Adds one item and fills cells that test the two ways of storing a value. The empty BC
        // ICMS and the letters in VAL. ICMS go to two-decimal columns and become 0, while the
        // empty TOTAL IPI and the letters in ALIQ. IPI/VAL. UNI. go to columns that keep the text
        // as shown.
        const auto item = [&r](const QString& n, const QString& prod, const QString& desc, const QString& arma) {
            const int i = poeItem(r, n, prod, desc);
            r.itens.setCelula(i, "ALIQ. ICMS", "18,00");
            r.itens.setCelula(i, "BC ICMS", "");
            r.itens.setCelula(i, "VAL. ICMS", "abc");
            r.itens.setCelula(i, "TOTAL IPI", "");
            r.itens.setCelula(i, "ALIQ. IPI/VAL. UNI.", "abc");
            r.itens.setCelula(i, "TRIB.", "REGRA A");
            r.itens.setCelula(i, "CODIGO ARMA", arma);
        };
        // The description loses its accents, the ampersand and the ordinal sign, which leaves two
        // spaces in a row: ACUCAR  CAFE N1. Only this item has a serial, so the save must write
        // one weapon row and none for the second item.
        item("1", "P1", "AÇÚCAR & CAFÉ Nº1", "SER-9");
        item("2", "P2", "SAL", "");
        r.volumes = {{"1", "CAIXA", "M1", "1-10", "12,5", "11,0"}, {"2", "FARDO", "M2", "11-20", "3,0", "2,5"}};
        r.transportadora = "TRANSPORTES RAPIDO";
        // The marked vehicle is placed second, so taking simply the first one would store the
        // wrong plate. ABC1234-SP is split into the plate ABC1234 and the state SP.
        r.veiculos = {{"", "XYZ9876-MG"}, {"X", "ABC1234-SP"}};
        // One string carries two values: the first three digits, 001, go to CUP_NUMECF and the
        // remaining 123456 to CUP_CODIGO.
        r.cupons = {"001123456"};
        r.enderecos.esvazia();
        // The empty first element makes the list index equal to the column of the grid, which is
        // filled from 1 to 8. Row 1 is the pickup place and row 2 the delivery place. The pickup
        // city has a hyphen in its name and a code after it; the delivery city has a hyphen and no
        // code, so splitting at any hyphen would cut the name.
        const QStringList retirada {"", "CNPJ", CNPJ, "RUA B", "20", "", "CENTRO", "MG", "SÃO JOÃO DEL-REI - 3162500"};
        const QStringList entrega {"", "CPF", "123.456.789-09", "RUA C", "30", "FUNDOS", "VILA", "SP", "EMBU-GUAÇU"};
        for (int c = 1; c <= 8; ++c) {
            r.enderecos.setCelula(c, 1, retirada[c]);
            r.enderecos.setCelula(c, 2, entrega[c]);
        }
        r.referenciadas.esvazia();
        // In this grid the first argument is the column and the second the row. Column 0 names the
        // kind of document and column 1 holds the key; the kind decides which of the linked tables
        // the row goes to.
        r.referenciadas.setCelula(0, 1, "NF-e");
        r.referenciadas.setCelula(1, 1, CHAVE_NFE);
        r.referenciadas.setCelula(0, 2, "CT-e");
        r.referenciadas.setCelula(1, 2, CHAVE_CTE);
        // Index 1 is the key column and stays empty, since a paper note is described by the other
        // columns. The state goes in as letters and is stored as its number: RJ becomes 33 here,
        // and PR becomes 41 for the producer's note below.
        const QStringList papel {"Nota Fiscal", "", "RJ", "02/26", "22.333.444/0001-55", "01", "003", "000000777"};
        for (int c = 0; c < papel.size(); ++c)
            r.referenciadas.setCelula(c, 3, papel[c]);
        r.produtor.esvazia();
        const QStringList produtor {"PR", "01/26", "123.456.789-09", "ISENTO", "04", "000000555", "002"};
        for (int c = 0; c < produtor.size(); ++c)
            r.produtor.setCelula(c, 1, produtor[c]);
        return r;
    }

    // The table name is pasted into the statement, because a name can't be a bound parameter. Pass
    // fixed names, as the tests do.
    static int conta(const QString& tabela) { return cx().consulta("SELECT COUNT(*) FROM " + tabela).campo(0).toInt(); }
    // Returns the first column of the first row as text. A result without rows gives <nada>, so a
    // missing row can't be mistaken for a column that holds an empty string.
    static QString valor(const QString& sql, const QVariantList& v = {})
    {
        const core::Registros r = cx().consulta(sql, v);
        return r.eof() ? QStringLiteral("<nada>") : r.texto(0);
    }
    static int contaNota()
    {
        // Adds up the rows of the header and the nine tables that hang on it. Tests compare the
        // sum before and after a save to show that a refused note left nothing in any of them.
        // DUPLICATA_NFE is not part of the sum.
        int n = 0;
        for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CUPOM_NFE", "NOTA_FISCAL_ELETRONICA_ARMAMENTO",
                              "NOTA_FISCAL_ELETRONICA_RETIRADA", "NOTA_FISCAL_ELETRONICA_ENTREGA",
                              "NOTA_FISCAL_NF_VINCULADAS", "NOTA_FISCAL_NFP_VINCULADAS",
                              "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS"})
            n += conta(t);
        return n;
    }
    // Gives the identity a draft has when it was loaded from a stored note: issuer 1, series,
    // number and the issue time read from the header at this moment. That time works as the
    // version of the note. Read it before another save to get a draft that counts as outdated, as
    // the two-workstation tests do.
    static nfe::entry::IdentidadeNFe gravada(qint64 serie, qint64 numero)
    {
        return {true, serie, numero, "1",
                valor("SELECT DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s') FROM NOTA_FISCAL_ELETRONICA "
                      "WHERE NFE_SERIE = ? AND NFE_NUMERO = ?",
                      {serie, numero})};
    }
};

// ---------------------------------------------------------------- checks

// The checks of the note before it is saved, in their order: the number of
// each, its title (nullptr: the program's own), its text, and how a complete
// note breaks it.
struct Verificacao {
    int numero;
    const char16_t* titulo;
    const char16_t* texto;
    // Usually alters the draft alone, but it may also touch the database: check 10 stores a note.
    // Callers therefore run it before they count rows.
    std::function<void(RascunhoNFe&)> muda;
};

// The table has 24 entries for 22 checks, because 7 (CNPJ or CPF) and 8 (empty or 1,5) can be
// broken in two ways. Keep it in ascending number without gaps; the test of pairs builds its list
// from that order. Some entries are one character away from a valid value: the kind of sale lacks
// its final semicolon, and 90=Sem pagamento lacks the space after the equals sign.
const std::vector<Verificacao>& verificacoesDaNota()
{
    static const std::vector<Verificacao> casos = {
        {1, u"CAMPOS OBRIGATÓRIOS", u"DATA DE EMISSÃO NÃO PREENCHIDA OU INVÁLIDA, VERIFIQUE",
         [](RascunhoNFe& r) { r.dataEmissao = "31/02/2026"; }},
        {2, u"CAMPOS OBRIGATÓRIOS", u"EMITENTE NÃO SELECIONADO, VERIFIQUE", [](RascunhoNFe& r) { r.emitenteNome = ""; }},
        {3, u"CAMPOS OBRIGATÓRIOS", u"CNPJ DO EMITENTE É INVALIDO, VERIFIQUE",
         [](RascunhoNFe& r) { r.emitenteCnpj = ""; }},
        {4, u"CAMPOS OBRIGATÓRIOS", u"IE DO EMITENTE É INVALIDO, VERIFIQUE", [](RascunhoNFe& r) { r.emitenteIe = ""; }},
        {5, u"CAMPOS OBRIGATÓRIOS", u"DESTINATARIO NÃO SELECIONADO, VERIFIQUE", [](RascunhoNFe& r) { r.razaoNome = ""; }},
        {6, u"CAMPOS OBRIGATÓRIOS", u"ESTÃO FALTANDO DADOS DO DESTINATÁRIO, VERIFIQUE",
         [](RascunhoNFe& r) { r.tipoDocumento = "RG"; }},
        {7, u"CAMPO OBRIGATÓRIO", u"ESTÁ FALTANDO CNPJ DO DESTINATÁRIO, VERIFIQUE",
         [](RascunhoNFe& r) { r.numeroDocumento = ""; }},
        {7, u"CAMPO OBRIGATÓRIO", u"ESTÁ FALTANDO CPF DO DESTINATÁRIO, VERIFIQUE",
         [](RascunhoNFe& r) { r.tipoDocumento = "CPF"; r.numeroDocumento = ""; }},
        {8, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO O NÚMERO DE SÉRIE DA NOTA, VERIFIQUE",
         [](RascunhoNFe& r) { r.serie = ""; }},
        {8, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO O NÚMERO DE SÉRIE DA NOTA, VERIFIQUE",
         [](RascunhoNFe& r) { r.serie = "1,5"; }},
        {9, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO O NÚMERO DA NOTA, VERIFIQUE", [](RascunhoNFe& r) { r.numero = "12a"; }},
        {10, u"Atenção", u"Essa nota já foi transmitida, impossivel editar.",
         [](RascunhoNFe&) {
             // Puts a transmitted note (status S) under the issuer, series and number of the note
             // being saved. The draft itself stays valid, so the refusal can only come from
             // looking up the stored note.
             cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS) "
                          "VALUES ('1', 1, 42, 'S')");
         }},
        {11, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO A NATUREZA DA OPERAÇÃO, VERIFIQUE",
         [](RascunhoNFe& r) { r.natureza = ""; }},
        {12, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO O TIPO DE DOCUMENTO, VERIFIQUE",
         [](RascunhoNFe& r) { r.tipoDocumentoNota = ""; }},
        {13, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO A FORMA DE PAGAMENTO, VERIFIQUE",
         [](RascunhoNFe& r) { r.formaPagamento = ""; }},
        {14, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO A FORMA DE EMISSÃO, VERIFIQUE",
         [](RascunhoNFe& r) { r.formaEmissao = ""; }},
        {15, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO A FINALIDADE DE EMISSÃO, VERIFIQUE",
         [](RascunhoNFe& r) { r.finalidade = ""; }},
        {16, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO O UF DA NOTA, VERIFIQUE", [](RascunhoNFe& r) { r.ufNota = ""; }},
        {17, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO O MUNICIPIO DA OCORRENCIA, VERIFIQUE",
         [](RascunhoNFe& r) { r.municipioNota = ""; }},
        {18, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO O TIPO DA VENDA, VERIFIQUE",
         [](RascunhoNFe& r) { r.tipoVenda = "1=Operação presencial"; }},
        {19, nullptr, u"FORMA DE PAGAMENTO INVÁLIDA!", [](RascunhoNFe& r) { r.formaPagamento = "90=Sem pagamento"; }},
        {20, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO O TIPO DO CONSUMIDOR, VERIFIQUE",
         [](RascunhoNFe& r) { r.tipoConsumidor = "1-é consumidor final"; }},
        {21, u"CAMPOS OBRIGATÓRIOS", u"ESTÁ FALTANDO A MODALIDADE DO FRETE, VERIFIQUE",
         [](RascunhoNFe& r) { r.modalidadeFrete = ""; }},
        {22, u"DADOS OBRIGATÓRIOS", u"NENHUM PRODUTO OU SERVIÇO FOI SELECIONADO, VERIFIQUE",
         [](RascunhoNFe& r) { r.itens = nfe::entry::ItensNFe(); }},
    };
    return casos;
}

TEST_F(GravacaoTest, VerificacoesDaNotaNaOrdemSemGravarNada)
{
    abre();
    for (const Verificacao& c : verificacoesDaNota()) {
        SCOPED_TRACE(c.numero);
        // Removes the transmitted note that check 10 stores. Left in place, it would make the
        // checks after number 10 fail with the message of number 10.
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        RascunhoNFe r = notaCompleta();
        c.muda(r);
        frm->mostraRascunho(r);
        // Counted after the note was broken, so the row stored by check 10 is in both counts and
        // the comparison measures just the save.
        const int antes = contaNota();
        {
            ScriptedInteraction roteiro;
            const QString titulo = c.titulo ? QString::fromUtf16(c.titulo) : platform::programTitle();
            roteiro.expect(Icon::Critical, titulo, QString::fromUtf16(c.texto), Button::Ok);
            salva();
        }
        EXPECT_EQ(contaNota(), antes);
        // A failure in one of the three issuer checks, 2 to 4, leaves the issuer's CNPJ empty on
        // the screen. After the other checks it must still be shown.
        EXPECT_EQ(w<QLabel>("lblEmitenteCNPJ")->text().isEmpty(), c.numero >= 2 && c.numero <= 4);
        EXPECT_EQ(valor("SELECT EMP_REG_SERIE_NFE FROM EMPRESAS"), "9");
    }
}

// Two checks broken at once: only the earlier one speaks and nothing is
// written; with the earlier one mended the later one speaks. Over every two
// consecutive checks of the header, then on through the items (line by line,
// the CFOP before the condition of use), the instalments, the freight and the
// recipient's lookup. A note without items has nothing for the item checks to
// break, so the freight mode's check pairs with the first of them.
TEST_F(GravacaoTest, DuasVerificacoesQuebradasSoAAnteriorFalaEMendadaFalaASeguinte)
{
    cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_CONDICAO_USO) VALUES "
                 "('4', 'REGRA I', 'INTERESTADUAL')");
    struct Passo {
        QString titulo;
        QString texto;
        std::function<void(RascunhoNFe&)> muda;
    };
    std::vector<Passo> cabecalho;
    // An entry is taken when the list is still shorter than its number. At the first entry
    // numbered 7 the list has 6 elements and takes it; at the second it has 7 and skips it. This
    // leaves check n at index n - 1, which the indexes further down depend on.
    for (const Verificacao& v : verificacoesDaNota())
        if (cabecalho.size() < size_t(v.numero))   // the first way of breaking each
            cabecalho.push_back({v.titulo ? QString::fromUtf16(v.titulo) : platform::programTitle(),
                                 QString::fromUtf16(v.texto), v.muda});
    ASSERT_EQ(cabecalho.size(), 22u);
    // These steps stand in the order in which the save is expected to speak. The rule of item 1
    // comes before the CFOP of item 2, so the pairs prove that an item is checked completely
    // before the next one is looked at.
    const std::vector<Passo> depois = {
        {"ATENÇÃO", "O CFOP DO ITEM NÚMERO1 NÃO CONFERE COM O TIPO DE DOCUMENTO, VERIFIQUE",
         [](RascunhoNFe& r) { r.itens.setCelula(0, "CFOP", "1102"); }},
        {"Atenção",
         "A condição de uso da tributação do item '1' não permite sua utilização, verifique.\r\n"
         "Condição de uso atual: INTERESTADUAL\r\nTipo de nota: SIMPLES_NACIONAL",
         [](RascunhoNFe& r) { r.itens.setCelula(0, "TRIB.", "REGRA I"); }},
        {"ATENÇÃO", "O CFOP DO ITEM NÚMERO2 NÃO CONFERE COM O TIPO DE DOCUMENTO, VERIFIQUE",
         [](RascunhoNFe& r) { r.itens.setCelula(1, "CFOP", "1102"); }},
        {"ATENÇÃO", "O VALOR DAS DUPLICATAS NÃO BATEM COM O TOTAL DA NOTA, FAVOR GERAR AS DUPLICATAS NOVAMENTE",
         [](RascunhoNFe& r) {
             // The instalments add up to 10,00 while the note's total is 35,00.
             r.duplicatas = {{"1", "02/04/2026", "10,00"}};
             r.totalDuplicatas = "10,00";
         }},
        {"ATENÇÃO", "ESSA MODALIDADE DE FRETE NÃO PERMITE O FRETE PREENCHIDO, VERIFIQUE.",
         [](RascunhoNFe& r) { r.modalidadeFrete = "9=Sem Ocorrência de Transporte"; }},
        {"CAMPOS OBRIGATÓRIOS", "ESTÁ FALTANDO NOME/RAZÃO DO DESTINATÁRIO, VERIFIQUE",
         [](RascunhoNFe& r) {
             // Without a code the recipient is looked up by name, and no record matches this one.
             // The code has to be cleared as well, since the lookup is for notes without one.
             r.destinatarioCodigo = "";
             r.razaoNome = "OUTRO MERCADO";
         }},
    };
    // The pairs hold pointers into cabecalho and depois, so neither list may grow from here on.
    // There are 21 pairs in the header, one that leads to the items and 5 after that: 27 pairs,
    // each saved twice.
    std::vector<std::pair<const Passo*, const Passo*>> pares;
    for (size_t i = 0; i + 1 < cabecalho.size(); ++i)
        pares.push_back({&cabecalho[i], &cabecalho[i + 1]});
    // Index 20 is check 21, the freight mode. Index 21, the check for a note without items, is
    // passed over here.
    pares.push_back({&cabecalho[20], &depois[0]});
    for (size_t i = 0; i + 1 < depois.size(); ++i)
        pares.push_back({&depois[i], &depois[i + 1]});

    abre();
    // Saves a complete note with the given steps broken and expects the single message of fala.
    // Stored headers are deleted first, because a pair with check 10 would otherwise leave its
    // transmitted note behind for the next one. verifyDone() then makes sure the message was
    // really shown.
    const auto salvaEOuve = [&](std::initializer_list<const Passo*> quebradas, const Passo& fala) {
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        RascunhoNFe r = notaCompleta();
        for (const Passo* p : quebradas)
            p->muda(r);
        frm->mostraRascunho(r);
        const int antes = contaNota();
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, fala.titulo, fala.texto, Button::Ok);
        salva();
        roteiro.verifyDone();
        EXPECT_EQ(contaNota(), antes);
    };
    for (const auto& [anterior, seguinte] : pares) {
        SCOPED_TRACE((anterior->texto + " / " + seguinte->texto).toStdString());
        salvaEOuve({anterior, seguinte}, *anterior);
        salvaEOuve({seguinte}, *seguinte);
    }
}

TEST_F(GravacaoTest, VerificacoesDosItens)
{
    // REGRA A is written in lower case to show that the condition is compared without regard to
    // case, yet reported in capitals as PESSOA_FISICA. REGRA S has an empty condition and so suits
    // every kind of note.
    cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_CONDICAO_USO) VALUES "
                 "('1', 'REGRA A', 'pessoa_fisica'), ('2', 'REGRA N', 'REGIME_NORMAL'), ('3', 'REGRA S', ''), "
                 "('4', 'REGRA I', 'INTERESTADUAL')");
    // Each refusal by condition names item 2: item 1 gets a rule that passes, so the check has to
    // go on to the second line to find the fault.
    const QString naoPermite = "A condição de uso da tributação do item '2' não permite sua utilização, verifique.";
    const struct Caso {
        const char* nome;
        std::function<void(RascunhoNFe&)> muda;
        const char16_t* titulo;   // nullptr: passes the item checks
        QString texto;
    } casos[] = {
        {"cfop_de_saida_em_nota_de_entrada",
         [](RascunhoNFe& r) {
             // With an incoming note the 1102 of item 1 is accepted, and item 2, which keeps its
             // outgoing CFOP, is the one refused.
             r.tipoDocumentoNota = "0-Entrada";
             r.itens.setCelula(0, "CFOP", "1102");
         },
         u"ATENÇÃO", "O CFOP DO ITEM NÚMERO2 NÃO CONFERE COM O TIPO DE DOCUMENTO, VERIFIQUE"},
        {"cfop_vazio_em_nota_de_saida", [](RascunhoNFe& r) { r.itens.setCelula(1, "CFOP", ""); }, u"ATENÇÃO",
         "O CFOP DO ITEM NÚMERO2 NÃO CONFERE COM O TIPO DE DOCUMENTO, VERIFIQUE"},
        {"condicao_em_minusculas_vale_para_cpf",
         [](RascunhoNFe& r) {
             // The recipient is now a person, so REGRA A fits. It goes on fitting with the
             // recipient's state set to RJ.
             r.tipoDocumento = "CPF";
             r.numeroDocumento = "123.456.789-09";
             r.uf = "RJ";
         },
         nullptr, {}},
        {"cnpj_do_simples_com_regra_de_pessoa_fisica", [](RascunhoNFe&) {}, u"Atenção",
         naoPermite + "\r\nCondição de uso atual: PESSOA_FISICA\r\nTipo de nota: SIMPLES_NACIONAL"},
        {"fornecedor_no_estado_espera_regime_normal",
         [](RascunhoNFe& r) {
             // The regime FORNECEDOR makes the note count as REGIME_NORMAL. REGRA N on item 1
             // passes for that reason, and the message for item 2 shows the kind that was worked
             // out.
             r.regime = "FORNECEDOR";
             r.itens.setCelula(0, "TRIB.", "REGRA N");
             r.itens.setCelula(1, "TRIB.", "REGRA I");
         },
         u"Atenção", naoPermite + "\r\nCondição de uso atual: INTERESTADUAL\r\nTipo de nota: REGIME_NORMAL"},
        {"documento_tipo_2_pula_so_o_cfop",
         [](RascunhoNFe& r) {
             // Document type 2 has no CFOP direction to compare with: 9999 on item 1 raises no
             // message, but the condition of use is still checked and stops at item 2.
             r.tipoDocumentoNota = "2-Outro";
             r.itens.setCelula(0, "CFOP", "9999");
             r.itens.setCelula(0, "TRIB.", "REGRA S");
         },
         u"Atenção", naoPermite + "\r\nCondição de uso atual: PESSOA_FISICA\r\nTipo de nota: SIMPLES_NACIONAL"},
    };
    abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RascunhoNFe r = notaCompleta();
        // Set before muda runs, so a case can still give item 1 another rule.
        r.itens.setCelula(0, "TRIB.", "REGRA S");
        c.muda(r);
        frm->mostraRascunho(r);
        ScriptedInteraction roteiro;
        if (c.titulo)
            roteiro.expect(Icon::Critical, QString::fromUtf16(c.titulo), c.texto, Button::Ok);
        else
            roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::No, Button::No);
        salva();
        EXPECT_EQ(contaNota(), 0);
    }
}

// Forty items under two rules: each rule is read from the database once for
// the whole note, and the item whose rule refuses is still the one named.
TEST_F(GravacaoTest, CadaRegraDosItensLidaUmaVezPorNota)
{
    cx().executa("INSERT INTO TRIBUTACAO (TRIB_CODIGO, TRIB_DESCRICAO, TRIB_CONDICAO_USO) VALUES "
                 "('3', 'REGRA S', ''), ('4', 'REGRA I', 'INTERESTADUAL')");
    RascunhoNFe r = notaCompleta();
    for (int i = 3; i <= 40; ++i)
        poeItem(r, QString::number(i), "P" + QString::number(i), "ITEM " + QString::number(i));
    // Index 39 is the item numbered 40. With the refusing rule on the last line, all forty items
    // have to be gone through before the refusal.
    for (int i = 0; i < r.itens.quantidade(); ++i)
        r.itens.setCelula(i, "TRIB.", i == 39 ? "REGRA I" : "REGRA S");
    // Com_select counts the SELECT statements of the current session, and SHOW STATUS doesn't add
    // to it. It must be read on the same connection that is handed to the check. The check is
    // called directly, without the window, so no query of the form gets into the count.
    const auto consultas = [] {
        return cx().consulta("SHOW SESSION STATUS LIKE 'Com_select'").campo(1).toLongLong();
    };
    const qint64 antes = consultas();
    const auto falha = nfe::entry::VerificaItensNota(cx(), r);
    // Two different rules among forty items mean two reads. Reading per item would give 40.
    EXPECT_EQ(consultas() - antes, 2);
    ASSERT_TRUE(falha.has_value());
    EXPECT_EQ(falha->title, "Atenção");
    EXPECT_EQ(falha->text, "A condição de uso da tributação do item '40' não permite sua utilização, verifique.\r\n"
                           "Condição de uso atual: INTERESTADUAL\r\nTipo de nota: SIMPLES_NACIONAL");
    EXPECT_EQ(falha->icon, Icon::Critical);
}

TEST_F(GravacaoTest, DuplicatasQueNaoBatemEFreteQueAModalidadeNaoAceita)
{
    abre();
    RascunhoNFe r = notaCompleta();
    r.duplicatas = {{"1", "02/04/2026", "10,00"}};
    r.totalDuplicatas = "10,00";
    frm->mostraRascunho(r);
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "ATENÇÃO",
                       "O VALOR DAS DUPLICATAS NÃO BATEM COM O TOTAL DA NOTA, FAVOR GERAR AS DUPLICATAS NOVAMENTE",
                       Button::Ok);
        salva();
    }
    EXPECT_EQ(contaNota(), 0);

    // Starts again from a complete note, without the instalments. They would be refused before the
    // freight is looked at.
    r = notaCompleta();
    r.modalidadeFrete = "9=Sem Ocorrência de Transporte";
    frm->mostraRascunho(r);
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "ATENÇÃO", "ESSA MODALIDADE DE FRETE NÃO PERMITE O FRETE PREENCHIDO, VERIFIQUE.",
                       Button::Ok);
        salva();
    }
    // The refusal also sets the freight on the screen back to zero. That is why the next click,
    // with nothing else changed, gets past this check and reaches the question.
    EXPECT_EQ(w("TXTVALORFRETE")->text(), "0,00");
    EXPECT_EQ(contaNota(), 0);
    // With the freight at zero the same mode passes.
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::No, Button::No);
        salva();
    }
}

TEST_F(GravacaoTest, NaoNaConfirmacaoNaoGravaMasAtualizaAsListas)
{
    abre();
    frm->mostraRascunho(notaCompleta());
    // The window is put on another tab and the recorded calls are cleared, so the return to tab 0
    // and the new request for the list can only come from the refused confirmation.
    w<QTabWidget>("SSTab2")->setCurrentIndex(1);
    lado.clear();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::No, Button::No);
        salva();
    }
    EXPECT_EQ(contaNota(), 0);
    EXPECT_EQ(w<QTabWidget>("SSTab2")->currentIndex(), 0);
    EXPECT_TRUE(lado.contains("naoTransmitidas:" + CNPJ)) << lado.join(", ").toStdString();
    EXPECT_FALSE(w<QPushButton>("CMDAPLICAATODOS")->isEnabled());
    EXPECT_EQ(w("txtNumeroNFe")->text(), "000000042");
}

TEST_F(GravacaoTest, DestinatarioSemCodigoPeloNomeOuFantasiaENaoEncontradoParaAntes)
{
    abre();
    RascunhoNFe r = notaCompleta();
    // With the code empty the recipient must be found from the text in the name box. BOM is
    // expected to lead to recipient 7.
    r.destinatarioCodigo = "";
    r.razaoNome = "BOM";   // the trade name
    frm->mostraRascunho(r);
    {
        ScriptedInteraction roteiro;
        confirmaGravacao(roteiro);
        salva();
    }
    EXPECT_EQ(valor("SELECT NFE_DESTINATARIO FROM NOTA_FISCAL_ELETRONICA"), "7");

    cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
    r.razaoNome = "OUTRO MERCADO";
    frm->mostraRascunho(r);
    // The first save may have left rows in the other tables, and just the header was deleted. The
    // test therefore compares with this count and not with zero.
    const int antes = contaNota();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "CAMPOS OBRIGATÓRIOS", "ESTÁ FALTANDO NOME/RAZÃO DO DESTINATÁRIO, VERIFIQUE",
                       Button::Ok);
        salva();
    }
    // Nothing at all was written: neither places nor referenced documents.
    EXPECT_EQ(contaNota(), antes);
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 0);
}

// ---------------------------------------------------------------- stored values

TEST_F(GravacaoTest, NotaCompletaGravaOsValoresDeCadaTabela)
{
    // The raw pointer is kept beside frm to read the counter of the subclass after the save.
    auto* form = new FormQueda;
    abre(form);
    frm->mostraRascunho(notaCompleta());
    {
        ScriptedInteraction roteiro;
        confirmaGravacao(roteiro);
        salva();
    }
    EXPECT_EQ(form->apagadas, 1);

    core::Registros n = cx().consulta("SELECT * FROM NOTA_FISCAL_ELETRONICA");
    ASSERT_FALSE(n.eof());
    const auto h = [&n](const char* c) { return n.texto(QString::fromLatin1(c)); };
    EXPECT_EQ(h("NFE_SERIE"), "1");
    EXPECT_EQ(h("NFE_NUMERO"), "42");
    EXPECT_EQ(h("NFE_EMITENTE"), "1");
    EXPECT_EQ(h("NFE_DESTINATARIO"), "7");
    EXPECT_EQ(h("NFE_CRED_CIAP"), "S");
    // The stored issue time is the test's clock, down to the second. It later serves as the stamp
    // that tells one version of the note from the next.
    EXPECT_EQ(n.campo("NFE_DTEMISS").toDateTime(), AGORA);
    EXPECT_EQ(h("NFE_NATUOPER"), "VENDA DE MERCADORIA");
    EXPECT_EQ(valor("SELECT DATE_FORMAT(NFE_DTSAIDAENTRADA, '%Y-%m-%d') FROM NOTA_FISCAL_ELETRONICA"), "2026-03-03");
    EXPECT_TRUE(h("NFE_HORASAIDAENTRADA").startsWith("10:11:12"));
    EXPECT_EQ(h("NFE_DESTTIPODOC"), "CNPJ");
    EXPECT_EQ(h("NFE_DESTTIPO"), "C");
    EXPECT_EQ(h("NFE_EMITIPO"), "E");
    EXPECT_EQ(h("NFE_BCICMS"), "30.00");
    EXPECT_DOUBLE_EQ(n.campo("NFE_VALDESCONTO").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(n.campo("NFE_OUTRASDESP").toDouble(), 0);
    EXPECT_DOUBLE_EQ(n.campo("NFE_TOTALNOTA").toDouble(), 35);
    // The typed 0,195 is rounded to two decimals and not cut, which would give 0.19.
    EXPECT_DOUBLE_EQ(n.campo("NFE_TOTALPIS").toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(n.campo("NFE_TOTALCOFINS").toDouble(), 0);
    EXPECT_DOUBLE_EQ(n.campo("NFE_VAL_TRIBUTOS").toDouble(), 4.5);
    EXPECT_EQ(h("NFE_ZERA_TRIBUTOS"), "N");
    EXPECT_EQ(h("NFE_TRANS"), "5");
    EXPECT_EQ(h("NFE_PLACA"), "ABC1234");
    EXPECT_EQ(h("NFE_UF_PLACA"), "SP");
    // The volumes are turned from rows into columns: each header column joins one property of all
    // volumes, with a bar after every value, the last one included.
    EXPECT_EQ(h("NFE_QTD"), "1|2|");
    EXPECT_EQ(h("NFE_ESPECIE"), "CAIXA|FARDO|");
    EXPECT_EQ(h("NFE_MARCA"), "M1|M2|");
    EXPECT_EQ(h("NFE_NUMEROITENS"), "1-10|11-20|");
    EXPECT_EQ(h("NFE_PESOBRUTO"), "12,5|3,0|");
    EXPECT_EQ(h("NFE_PESOLIQUIDO"), "11,0|2,5|");
    EXPECT_EQ(h("NFE_SITUACAO"), "SALVO");
    EXPECT_EQ(h("NFE_STATUS"), "N");
    EXPECT_EQ(h("NFE_INFOADD"), "ENTREGAR PELA MANHA");
    EXPECT_EQ(h("NFE_MUNICIPIO"), "3550308");
    // The value changes from save to save, so just its shape can be tested here: three characters,
    // all digits.
    EXPECT_EQ(h("NFE_CODNUMERICO").size(), 3);
    EXPECT_TRUE(core::SoDigitos(h("NFE_CODNUMERICO")));
    EXPECT_EQ(h("NFE_TIPO_VENDA"), "1=Operação presencial;");

    core::Registros i = cx().consulta("SELECT * FROM ITEM_NFE ORDER BY ITEMNFE_ITEM");
    ASSERT_EQ(i.quantidade(), 2);
    const auto c = [&i](const char* col) { return i.texto(QString::fromLatin1(col)); };
    // The link from the items to the header is one text: the series padded to three digits
    // followed by the number padded to nine, 001 and 000000042. The coupons and the instalments
    // use the same form.
    EXPECT_EQ(c("ITEMNFE_COD"), "001000000042");
    EXPECT_EQ(c("ITEMNFE_EMI"), "1");
    EXPECT_EQ(c("ITEMNFE_ITEM"), "1");
    EXPECT_EQ(c("ITEMNFE_DESCRICAO"), "ACUCAR  CAFE N1");
    EXPECT_EQ(c("ITEMNFE_PRODVALUNI"), "10,00");
    EXPECT_EQ(c("ITEMNFE_QTD"), "1,5");
    EXPECT_DOUBLE_EQ(i.campo("ITEMNFE_ALIQUOTA_ICMS").toDouble(), 18);
    // Empty and letter cells: 0.00 in two-decimal columns, as they are in as-shown ones.
    EXPECT_DOUBLE_EQ(i.campo("ITEMNFE_BC_ICMS").toDouble(), 0);
    EXPECT_FALSE(i.campo("ITEMNFE_BC_ICMS").isNull());
    EXPECT_DOUBLE_EQ(i.campo("ITEMNFE_VALOR_ICMS").toDouble(), 0);
    EXPECT_EQ(c("ITEMNFE_TOT_IPI"), "");
    EXPECT_EQ(c("ITEMNFE_ALIQ_VAL_IPI"), "abc");
    EXPECT_EQ(c("ITEMNFE_TRIB"), "REGRA A");
    EXPECT_EQ(c("ITEMNFE_CFOPFORA"), "");
    // Columns the form never writes keep their defaults.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ITEM_NFE WHERE ITEMNFE_NOTA_ENTRADA <=> DEFAULT(ITEMNFE_NOTA_ENTRADA) "
                    "AND ITEMNFE_MODELO <=> DEFAULT(ITEMNFE_MODELO)"),
              "2");

    EXPECT_EQ(valor("SELECT CONCAT_WS('/', ARM_SERIE_NFE, ARM_NUMERO_NFE, ARM_EMITENTE_NFE, ARM_ITEM, ARM_PROD, "
                    "ARM_CODIGO_SERIE) FROM NOTA_FISCAL_ELETRONICA_ARMAMENTO"),
              "1/42/1/1/P1/SER-9");
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA_ARMAMENTO"), 1);
    EXPECT_EQ(valor("SELECT CONCAT_WS('/', NFE_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CODIGO, NFE_EMI) FROM CUPOM_NFE"),
              "001000000042/2D/001/123456/1");
    // CONCAT_WS leaves out null values but keeps empty strings. The two slashes after 20 therefore
    // show that the missing complement was stored as an empty string. The city is divided into
    // 3162500 and SÃO JOÃO DEL-REI, with the hyphen of the name intact.
    EXPECT_EQ(valor("SELECT CONCAT_WS('/', RETIRADA_SERIE_NFE, RETIRADA_NUMERO_NFE, RETIRADA_EMITENTE_NFE, "
                    "RETIRADA_CNPJCPF, RETIRADA_ENDERECO, RETIRADA_NUMERO, RETIRADA_COMPLEMENTO, RETIRADA_BAIRRO, "
                    "RETIRADA_COD_CIDADE, RETIRADA_CIDADE, RETIRADA_UF) FROM NOTA_FISCAL_ELETRONICA_RETIRADA"),
              "1/42/1/" + CNPJ + "/RUA B/20//CENTRO/3162500/SÃO JOÃO DEL-REI/MG");
    // The leading slash shows an empty code: a city typed without one is stored by name, and its
    // hyphen is not taken for the divider.
    EXPECT_EQ(valor("SELECT CONCAT_WS('/', ENTREGA_COD_CIDADE, ENTREGA_CIDADE, ENTREGA_COMPLEMENTO) "
                    "FROM NOTA_FISCAL_ELETRONICA_ENTREGA"),
              "/EMBU-GUAÇU/FUNDOS");
    EXPECT_EQ(valor("SELECT CONCAT_WS('/', VINC_NFE_SERIE, VINC_NFE_NUMERO, VINC_NFE_EMITENTE, VINC_NFE_CHAVE) "
                    "FROM NOTA_FISCAL_CHAVES_NFE_VINCULADAS"),
              "1/42/1/" + CHAVE_NFE);
    EXPECT_EQ(valor("SELECT VINC_CTE_CHAVE FROM NOTA_FISCAL_CHAVES_CTE_VINCULADAS"), CHAVE_CTE);
    EXPECT_EQ(valor("SELECT CONCAT_WS('/', VINC_NF_SERIE, VINC_NF_CODIGO_UF, VINC_NF_AAMM, VINC_NF_CNPJ, "
                    "VINC_NF_SERIE_NF, VINC_NF_NUMERO_NF) FROM NOTA_FISCAL_NF_VINCULADAS"),
              "1/33/02/26/22.333.444/0001-55/003/000000777");
    EXPECT_EQ(valor("SELECT CONCAT_WS('/', VINC_NFP_NUMERO, VINC_NFP_CODIGO_UF, VINC_NFP_AAMM, VINC_NFP_CNPJCPF, "
                    "VINC_NFP_IE, VINC_NFP_MODELO, VINC_NFP_NUMERO_NFP, VINC_NFP_SERIE_NFP) "
                    "FROM NOTA_FISCAL_NFP_VINCULADAS"),
              "42/41/01/26/123.456.789-09/ISENTO/04/000000555/002");
    // The successful save replaced the 9 set up by the fixture with the series of this note.
    EXPECT_EQ(valor("SELECT EMP_REG_SERIE_NFE FROM EMPRESAS"), "1");
    EXPECT_EQ(core::LeRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "CNPJ"), "11222333000181");
    EXPECT_EQ(core::LeRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "NoSerieCertificado"), "CERT-77");

    // The form is emptied and the exchange arrays with it; No shows the transmission tab.
    EXPECT_EQ(w<QTabWidget>("SSTab2")->currentIndex(), 2);
    // An empty item grid still has 2 rows. With the two items of the complete note it has 4, as
    // the test of the failed insert shows.
    EXPECT_EQ(w<core::Grade>("griditens")->Rows(), 2);
    EXPECT_EQ(w("txtSerie")->text(), "");
    // Places and referenced documents pass through these shared arrays. Entries left in them after
    // a save could end up in the next note.
    EXPECT_TRUE(nfe::entry::VET_ENDERECOS_NFE().vazia());
    EXPECT_TRUE(nfe::entry::VET_NOTAS_REFERENCIADAS().vazia());
    EXPECT_TRUE(lado.contains("naoTransmitidas:" + CNPJ));
}

TEST_F(GravacaoTest, SegundaGravacaoSubstituiTudoMenosOsCuponsEGuardaOQueNaoEscreve)
{
    abre();
    {
        ScriptedInteraction roteiro;
        frm->mostraRascunho(notaCompleta());
        confirmaGravacao(roteiro);
        salva();
    }
    // The form writes neither column. They must survive the second save, which therefore has to
    // update the header; deleting and inserting it again would lose both.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_CHAVEACESSO = 'CHAVE-X', NFE_RECIBO = 'R1'");
    cx().executa("UPDATE ITEM_NFE SET ITEMNFE_NOTA_ENTRADA = 'E1'");

    RascunhoNFe r = notaCompleta();
    // Without this identity the draft would count as a new note and be refused, because number 42
    // is already taken.
    r.identidade = gravada(1, 42);
    ASSERT_EQ(r.identidade.carimbo, "2026-03-02 07:05:09");
    // From here each change has its own rule. Removing item 1 must also remove its weapon row, and
    // P2 is then stored as item 1. The new coupons are ignored in favour of the stored one. The
    // cleared volumes empty their columns, while an unmarked vehicle and the blank date mask leave
    // the stored plate and date alone.
    r.itens.remove(0);
    r.cupons = {"002654321", "003111111"};
    r.volumes.clear();
    r.veiculos = {{"", "ABC1234-SP"}};
    r.dataSaidaEntrada = "__/__/____";
    r.horaSaidaEntrada = "__:__:__";
    r.enderecos.esvazia();
    r.referenciadas.esvazia();
    r.produtor.esvazia();
    frm->mostraRascunho(r);
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "ATENÇÃO", SALVOS, Button::Ok);
        roteiro.expect(Icon::Question, "Atenção", OUTRA, Button::Yes, Button::No);
        // With an issuer shown, the choice of issuer asks which one.
        roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            // The search window returns its choice through this shared value, so the script has to
            // set it before the dialog closes as accepted.
            core::RESULTADO_PESQUISA_AVANCADA() = "1";
            return int(QDialog::Accepted);
        });
        salva();
    }
    // Yes: a new note of the chosen issuer on the typing tab, after the saved one.
    EXPECT_EQ(w<QTabWidget>("SSTab2")->currentIndex(), 0);
    EXPECT_EQ(w("txtSerie")->text(), "001");
    EXPECT_EQ(w("txtNumeroNFe")->text(), "000000043");
    // The proposed note carries no trace of the stored one. If it did, saving it could be taken
    // for a change to note 42.
    EXPECT_FALSE(frm->rascunho().identidade.gravada);
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 1);
    core::Registros n = cx().consulta("SELECT * FROM NOTA_FISCAL_ELETRONICA");
    EXPECT_EQ(n.texto("NFE_CHAVEACESSO"), "CHAVE-X");
    EXPECT_EQ(n.texto("NFE_RECIBO"), "R1");
    // The stamp moves on even with the clock standing still: it is the note's version.
    EXPECT_EQ(n.campo("NFE_DTEMISS").toDateTime(), AGORA.addSecs(1));
    EXPECT_EQ(n.texto("NFE_QTD"), "");
    EXPECT_EQ(n.texto("NFE_PLACA"), "ABC1234");   // no marked vehicle: kept
    EXPECT_EQ(valor("SELECT DATE_FORMAT(NFE_DTSAIDAENTRADA, '%Y-%m-%d') FROM NOTA_FISCAL_ELETRONICA"), "2026-03-03");
    EXPECT_EQ(valor("SELECT CONCAT_WS('/', ITEMNFE_ITEM, ITEMNFE_PRODCOD) FROM ITEM_NFE"), "1/P2");
    EXPECT_EQ(conta("ITEM_NFE"), 1);
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA_ARMAMENTO"), 0);
    EXPECT_EQ(valor("SELECT CUP_CODIGO FROM CUPOM_NFE"), "123456");
    EXPECT_EQ(conta("CUPOM_NFE"), 1);
    for (const char* t : {"NOTA_FISCAL_ELETRONICA_RETIRADA", "NOTA_FISCAL_ELETRONICA_ENTREGA",
                          "NOTA_FISCAL_NF_VINCULADAS", "NOTA_FISCAL_NFP_VINCULADAS",
                          "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS"})
        EXPECT_EQ(conta(t), 0) << t;
}

TEST_F(GravacaoTest, FormasDosValoresDasTabelas)
{
    using namespace nfe::entry;
    EXPECT_EQ(NumeroSimples("001"), "1");
    EXPECT_EQ(NumeroSimples("000000042"), "42");
    EXPECT_EQ(CodigoMunicipioNota("SAO PAULO - 3550308"), "3550308");
    EXPECT_EQ(CodigoMunicipioNota("SAO PAULO"), "");
    // A code is limited to its last ten characters: of 123456789012 the first two are dropped.
    EXPECT_EQ(CodigoMunicipioNota("X - 123456789012"), "3456789012");
    EXPECT_EQ(CodigoMunicipioNota(""), "");
    EXPECT_EQ(ListaVolumes({}), "");
    EXPECT_EQ(ListaVolumes({"1", "2"}), "1|2|");
    EXPECT_EQ(SeparaCidadeLugar("EMBU-GUAÇU - 3515103").nome, "EMBU-GUAÇU");
    EXPECT_EQ(SeparaCidadeLugar("EMBU-GUAÇU - 3515103").codigo, "3515103");
    EXPECT_EQ(SeparaCidadeLugar("EMBU-GUAÇU").nome, "EMBU-GUAÇU");
    EXPECT_EQ(SeparaCidadeLugar("EMBU-GUAÇU").codigo, "");
    // The thousands point goes, the comma becomes a point, and the result always has the requested
    // number of decimals. Text that isn't a number becomes zero.
    EXPECT_EQ(ValorNFeParaSql("1.234,5", 3), "1234.500");
    EXPECT_EQ(ValorNFeParaSql("abc", 2), "0.00");
    // The comparison is exact. The space after the equals sign belongs to the accepted text, just
    // as the final semicolon belongs to the kind of sale below.
    EXPECT_TRUE(ValidaFormaPagamento("90= Sem pagamento"));
    EXPECT_FALSE(ValidaFormaPagamento("90=Sem pagamento"));
    EXPECT_TRUE(ValidaTipoVenda("9=Operação não presencial, outros;"));
    EXPECT_FALSE(ValidaTipoVenda("9=Operação não presencial, outros"));
}

// ---------------------------------------------------------------- one transaction

TEST_F(GravacaoTest, FalhaNoInsertDosItensDesfazTudoEGuardaANota)
{
    // The trigger makes the server refuse the first item. SIGNAL with state 45000 is reported by
    // MySQL as error 1644, the number expected in the message.
    cx().executa("CREATE TRIGGER FALHA_ITEM_NFE BEFORE INSERT ON ITEM_NFE FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha de teste'");
    auto* form = new FormQueda;
    abre(form);
    frm->mostraRascunho(notaCompleta());
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", "O banco de dados recusou a operação, que não foi concluída (erro 1644).",
                       Button::Ok);
        salva();
    }
    EXPECT_EQ(contaNota(), 0);
    // The failure must undo more than the note's own rows: the issuer's last series is still 9,
    // the registry has no CNPJ and the crash copy was not dropped, so the user loses nothing.
    EXPECT_EQ(valor("SELECT EMP_REG_SERIE_NFE FROM EMPRESAS"), "9");
    EXPECT_EQ(core::LeRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "CNPJ"), "");
    EXPECT_EQ(form->apagadas, 0);
    // The note stays on the screen, arrays included, ready for another try.
    EXPECT_EQ(w("txtNumeroNFe")->text(), "000000042");
    EXPECT_EQ(w<core::Grade>("griditens")->Rows(), 4);
    EXPECT_FALSE(nfe::entry::VET_ENDERECOS_NFE().vazia());
    cx().executa("DROP TRIGGER FALHA_ITEM_NFE");
    {
        // The same draft is saved again from the screen, without being shown anew. This would fail
        // if the first try had left a header behind or emptied the form.
        ScriptedInteraction roteiro;
        confirmaGravacao(roteiro);
        salva();
    }
    EXPECT_EQ(conta("ITEM_NFE"), 2);
}

// ---------------------------------------------------------------- two workstations

struct DuasEstacoesTest : GravacaoTest {
    // A second session on the same test database plays the other workstation. It needs its own
    // connection because transactions and named locks belong to a session; two saves on cx() would
    // never get in each other's way.
    core::Conexao outra {"OUTRA_ESTACAO_NFE"};
    DuasEstacoesTest()
    {
        const auto s = testsupport::servidorDeTeste();
        core::cBANCO::ABRE_BANCO2(outra, s.host, testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha,
                                  s.porta);
    }
    ~DuasEstacoesTest() override { outra.fecha(); }
};

TEST_F(DuasEstacoesTest, NotaNovaComONumeroJaTomadoERecusadaComOProximo)
{
    abre();
    RascunhoNFe r = notaCompleta();
    r.serie = "001";
    r.numero = "000000001";
    r.duplicatas = {{"1/1", "10/04/2026", "35,00"}};
    r.totalDuplicatas = "35,00";
    frm->mostraRascunho(r);
    // The other workstation saves a note under the same proposed number first.
    RascunhoNFe deLa = r;
    // The nature and the due date differ from this workstation's note, so the rows can later be
    // told apart by owner. The draft has no stored identity, just like r, and both count as new.
    deLa.natureza = "DA OUTRA ESTACAO";
    deLa.duplicatas = {{"1/1", "20/04/2026", "35,00"}};
    ASSERT_EQ(nfe::entry::GravaNotaNFe(outra, deLa, "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Gravada);
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, "Atenção",
                       "A nota de série 001 e número 000000001 já foi gravada por outra estação. O próximo número "
                       "livre, 000000002, foi posto na nota: confira e salve novamente.",
                       Button::Ok);
        salva();
    }
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 1"), "DA OUTRA ESTACAO");
    EXPECT_EQ(conta("ITEM_NFE"), 2);   // only the other note's
    // The refused save wrote nothing, but it changed the number on the screen to the next free
    // one. The user has to save again; the second click below then stores the note as number 2.
    EXPECT_EQ(w("txtNumeroNFe")->text(), "000000002");
    EXPECT_EQ(w("txtSerie")->text(), "001");
    {
        ScriptedInteraction roteiro;
        confirmaGravacao(roteiro);
        salva();
    }
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 2);
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 2"), "VENDA DE MERCADORIA");
    EXPECT_EQ(conta("ITEM_NFE"), 4);
    // Each note keeps its own instalments, numbered after its own number.
    core::Registros d = cx().consulta("SELECT DUP_NFE, DUP_NUMERO, DUP_VENC FROM DUPLICATA_NFE ORDER BY DUP_NFE");
    QStringList duplicatas;
    for (; !d.eof(); d.proximo())
        duplicatas << d.texto(0) + "|" + d.texto(1) + "|" + d.texto(2);
    // The draft had its instalment as 1/1 from the number first proposed. When the note became
    // number 2, that part followed and the instalment was stored as 2/1.
    EXPECT_EQ(duplicatas, (QStringList {"001000000001|1/1|20/04/2026", "001000000002|2/1|10/04/2026"}));
}

TEST_F(DuasEstacoesTest, NotaGravadaAlteradaEmOutraEstacaoERecusada)
{
    abre();
    ASSERT_EQ(nfe::entry::GravaNotaNFe(cx(), notaCompleta(), "7", 2).resultado,
              nfe::entry::ResultadoGravacaoNFe::Gravada);
    RascunhoNFe r = notaCompleta();
    // The stamp is read before the other workstation saves. deLa is copied from r with the same
    // stamp, so its save is accepted and moves the stamp on, which leaves r outdated.
    r.identidade = gravada(1, 42);
    r.natureza = "DESTA ESTACAO";
    frm->mostraRascunho(r);

    RascunhoNFe deLa = r;
    deLa.natureza = "DA OUTRA ESTACAO";
    deLa.itens.remove(1);
    ASSERT_EQ(nfe::entry::GravaNotaNFe(outra, deLa, "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Gravada);
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, "Atenção", "Essa nota foi alterada em outra estação, carregue-a novamente.",
                       Button::Ok);
        salva();
    }
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA"), "DA OUTRA ESTACAO");
    EXPECT_EQ(conta("ITEM_NFE"), 1);

    // A stored note removed elsewhere is refused the same way, and nothing comes back.
    cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
    // The draft says it is stored but no header matches. It is reported as changed elsewhere and
    // not inserted, since that would bring back a note somebody had deleted.
    EXPECT_EQ(nfe::entry::GravaNotaNFe(cx(), r, "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Alterada);
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 0);
}

TEST_F(DuasEstacoesTest, NotaTransmitidaDepoisDasVerificacoesERecusada)
{
    abre();
    ASSERT_EQ(nfe::entry::GravaNotaNFe(cx(), notaCompleta(), "7", 2).resultado,
              nfe::entry::ResultadoGravacaoNFe::Gravada);
    RascunhoNFe r = notaCompleta();
    r.identidade = gravada(1, 42);
    r.natureza = "NOVA NATUREZA";
    // The field checks pass at this point, and the status is changed only afterwards. The refusal
    // two lines below shows that GravaNotaNFe reads the status again by itself and doesn't depend
    // on the earlier check.
    EXPECT_FALSE(nfe::entry::VerificaCamposNota(cx(), r).has_value());
    outra.executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S'");
    EXPECT_EQ(nfe::entry::GravaNotaNFe(cx(), r, "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Transmitida);
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA"), "VENDA DE MERCADORIA");
    // The refusal let go of the save lock: the other workstation takes it at once.
    EXPECT_EQ(outra.consulta("SELECT GET_LOCK(CONCAT('kv_grava_nfe_', SHA1(DATABASE())), 0)").texto(0), "1");
    // A named lock in MySQL belongs to the session and is valid for the whole server, which is why
    // the name carries a hash of the database. It isn't freed by a commit, so the test gives it
    // back explicitly.
    outra.consulta("SELECT RELEASE_LOCK(CONCAT('kv_grava_nfe_', SHA1(DATABASE())))");
}

TEST_F(DuasEstacoesTest, CodigoNumericoNaoSaiDoRelogio)
{
    abre();
    RascunhoNFe r = notaCompleta();
    QSet<QString> codigos;
    for (int i = 0; i < 20; ++i) {
        const auto g = nfe::entry::GravaNotaNFe(cx(), r, "7", 2);
        ASSERT_EQ(g.resultado, nfe::entry::ResultadoGravacaoNFe::Gravada);
        // The first pass inserts the note and the others update it. Each save returns the new
        // stamp, and the draft must take it over, or the next pass would be refused as changed
        // elsewhere.
        r.identidade = {true, 1, 42, "1", g.carimbo};
        codigos << valor("SELECT NFE_CODNUMERICO FROM NOTA_FISCAL_ELETRONICA");
    }
    // Twenty saves of the same note must give at least two different codes. The test doesn't ask
    // for twenty, because codes of three digits may repeat.
    EXPECT_GT(codigos.size(), 1);
}

// ---------------------------------------------------------------- bad input

TEST_F(GravacaoTest, TextosComAspasBarrasEAsteriscoGravadosComoDados)
{
    abre();
    RascunhoNFe r = notaCompleta();
    // Each kind of field has its own rule. Quotes are removed from the nature, the order and the
    // item description, while the leading asterisk and the backslash stay. The additional
    // information loses the asterisk and the backslash as well, which leaves two spaces before
    // fim.
    r.natureza = "*VENDA 'A' \"B\" C:\\X";
    r.pedido = "*1'2";
    r.itens.setCelula(0, "DESCRICAO", "*TUBO 1/2\" D'AGUA \\");
    // The text looks like a function call after an asterisk. It must come back letter by letter
    // and not as the result of running it.
    r.itens.setCelula(0, "INF.ADICIONAL", "*NOW()");
    r.infoAdicional = "*SELECT 'x' \\ fim";
    // A municipality without a code after the name is stored as an empty code, and the save goes
    // on.
    r.municipioNota = "SAO PAULO";
    frm->mostraRascunho(r);
    {
        ScriptedInteraction roteiro;
        confirmaGravacao(roteiro);
        salva();
    }
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA"), "*VENDA A B C:\\X");
    EXPECT_EQ(valor("SELECT NFE_PEDIDO FROM NOTA_FISCAL_ELETRONICA"), "*12");
    EXPECT_EQ(valor("SELECT NFE_INFOADD FROM NOTA_FISCAL_ELETRONICA"), "SELECT x  fim");
    EXPECT_EQ(valor("SELECT NFE_MUNICIPIO FROM NOTA_FISCAL_ELETRONICA"), "");
    EXPECT_EQ(valor("SELECT ITEMNFE_DESCRICAO FROM ITEM_NFE WHERE ITEMNFE_ITEM = '1'"), "*TUBO 1/2 DAGUA \\");
    EXPECT_EQ(valor("SELECT ITEMNFE_INFADPROD FROM ITEM_NFE WHERE ITEMNFE_ITEM = '1'"), "*NOW()");
}

TEST_F(GravacaoTest, TextoMaiorQueAColunaParaAntesDeGravar)
{
    // The cases cover an item cell, a cell of the referenced documents and a character the column
    // can't hold. The message names the field, and the item number where there is one.
    const struct Caso {
        const char* nome;
        std::function<void(RascunhoNFe&)> muda;
        QString texto;
    } casos[] = {
        {"regra_do_item", [](RascunhoNFe& r) { r.itens.setCelula(1, "TRIB.", QString(120, u'T')); },
         "TRIB. do item 2 aceita no máximo 100 caracteres, verifique."},
        {"chave_referenciada", [](RascunhoNFe& r) { r.referenciadas.setCelula(1, 1, QString(101, u'3')); },
         "CHAVE DE ACESSO aceita no máximo 100 caracteres, verifique."},
        {"caractere_fora_da_pagina", [](RascunhoNFe& r) { r.pedido = QStringLiteral(u"PED \u4E2D"); },
         QStringLiteral(u"O campo PEDIDO contém o caractere \"\u4E2D\", que não pode ser gravado, verifique.")},
    };
    abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RascunhoNFe r = notaCompleta();
        c.muda(r);
        frm->mostraRascunho(r);
        ScriptedInteraction roteiro;
        // Length and characters are looked at after the user has answered Yes, so the script meets
        // two messages: the question and then the refusal. Nothing may be written by then, not
        // even the issuer's series.
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", c.texto, Button::Ok);
        salva();
        EXPECT_EQ(contaNota(), 0);
        EXPECT_EQ(valor("SELECT EMP_REG_SERIE_NFE FROM EMPRESAS"), "9");
    }
}

TEST_F(GravacaoTest, InformacaoAdicionalDe5000CaracteresCabeEAMaiorERecusada)
{
    abre();
    RascunhoNFe r = notaCompleta();
    // Exactly the limit is accepted and one character more is refused, which fixes the boundary on
    // both sides.
    r.infoAdicional = QString(5000, u'i');
    frm->mostraRascunho(r);
    {
        ScriptedInteraction roteiro;
        confirmaGravacao(roteiro);
        salva();
    }
    EXPECT_EQ(valor("SELECT CHAR_LENGTH(NFE_INFOADD) FROM NOTA_FISCAL_ELETRONICA"), "5000");
    // The draft still counts as new. With the header in place, the next save could be refused for
    // its number and not for the length under test.
    cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
    r.infoAdicional = QString(5001, u'i');
    EXPECT_THROW(nfe::entry::GravaNotaNFe(cx(), r, "7", 2), core::ErroValorRecusado);
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 0);
    // A nature longer than its column (the box takes 100; one set from a longer
    // description) is refused by name, never cut.
    r.infoAdicional.clear();
    r.natureza = QString(101, u'N');
    // The exception is caught by hand because its text is compared too. ADD_FAILURE covers the
    // case where the save returns normally.
    try {
        nfe::entry::GravaNotaNFe(cx(), r, "7", 2);
        ADD_FAILURE() << "a 101-character nature was written";
    } catch (const core::ErroValorRecusado& e) {
        EXPECT_EQ(e.texto().toStdString(), "NATUREZA DA OPERAÇÃO aceita no máximo 100 caracteres, verifique.");
    }
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 0);
}

} // namespace

namespace {

TEST_F(GravacaoTest, NotaGravadaComSerieNumeroOuEmitenteMudadoContaComoNova)
{
    abre();
    RascunhoNFe r = notaCompleta();
    // No such note is in the database. The identity is just handed to the window, since the test
    // is about how rascunho() compares it with the series, number and issuer on the screen.
    r.identidade = {true, 1, 42, "1", "2026-03-01 10:00:00"};
    frm->mostraRascunho(r);
    EXPECT_TRUE(frm->rascunho().identidade.gravada);
    EXPECT_EQ(frm->rascunho().identidade.carimbo, "2026-03-01 10:00:00");
    w("txtNumeroNFe")->setText("000000043");
    EXPECT_FALSE(frm->rascunho().identidade.gravada);
    // The number is put back before the series is changed, and the series before the issuer. Each
    // expectation thus depends on a single differing field.
    w("txtNumeroNFe")->setText("000000042");
    w("txtSerie")->setText("002");
    EXPECT_FALSE(frm->rascunho().identidade.gravada);
    w("txtSerie")->setText("001");
    w<QLabel>("lblEmitenteCNPJ")->setText("99.999.999/0001-99");
    EXPECT_FALSE(frm->rascunho().identidade.gravada);
}

} // namespace

namespace {

TEST_F(GravacaoTest, SerieZeroGravaENaoMudaAUltimaSerieDaFirma)
{
    abre();
    RascunhoNFe r = notaCompleta();
    r.serie = "000";
    ASSERT_EQ(nfe::entry::GravaNotaNFe(cx(), r, "7", 2).resultado, nfe::entry::ResultadoGravacaoNFe::Gravada);
    // Series 0 is valid for the note itself, but it is not taken over as the issuer's last series,
    // so the 9 stays.
    EXPECT_EQ(valor("SELECT EMP_REG_SERIE_NFE FROM EMPRESAS"), "9");
    // The padded series gives three zeros in front of the nine-digit number, while the numeric
    // columns checked below hold a plain 0.
    EXPECT_EQ(valor("SELECT DISTINCT ITEMNFE_COD FROM ITEM_NFE"), "000000000042");
    EXPECT_EQ(valor("SELECT ARM_SERIE_NFE FROM NOTA_FISCAL_ELETRONICA_ARMAMENTO"), "0");
    EXPECT_EQ(valor("SELECT NFE_SERIE FROM NOTA_FISCAL_ELETRONICA"), "0");
}

} // namespace

namespace {

// Two workstations on one new number at the same moment: the other one's header
// is in, not yet committed. This save waits on the key, before it has written
// anything else, and is refused when the other commits.
TEST_F(DuasEstacoesTest, DuasNotasNovasAoMesmoTempoASegundaEsperaEERecusada)
{
    abre();
    const RascunhoNFe r = notaCompleta();
    const auto s = testsupport::servidorDeTeste();
    const QString banco = testsupport::BancoDeTeste::instancia().nome();
    // Signals that the other header has been inserted. Without it this save could run first and
    // take the number, and the test would prove nothing.
    std::promise<void> inserida;
    std::thread estacao([&] {
        // The connection is opened, used and closed inside the thread. The captured server data
        // and database name are just read there and stay alive until the join.
        core::Conexao c("ESTACAO_PARALELA_NFE");
        core::cBANCO::ABRE_BANCO2(c, s.host, banco, s.usuario, s.senha, s.porta);
        {
            core::Transacao t(c);
            c.executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                      "NFE_NATUOPER) VALUES ('1', 1, 42, 'N', 'PARALELA')");
            inserida.set_value();
            // Keeps the transaction open for a second and a half after the signal, so the save in
            // the main thread meets a key that is inserted but not committed and has to wait for
            // the outcome.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            t.commit();
        }
        c.fecha();
    });
    inserida.get_future().wait();
    const auto g = nfe::entry::GravaNotaNFe(cx(), r, "7", 2);
    // The thread is joined before anything is compared, so its connection is closed and its
    // captured variables are no longer in use.
    estacao.join();
    EXPECT_EQ(g.resultado, nfe::entry::ResultadoGravacaoNFe::NumeroOcupado);
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA"), "PARALELA");
    // The one row is the parallel header. The refused save left no items, places, coupons or
    // linked documents.
    EXPECT_EQ(contaNota(), 1);
}

} // namespace
