// The crash copy of the NF-e being typed: written by the window on screen,
// restored by the next window opened on the terminal, one transaction per
// write, per terminal, exact amounts and the original order; on the test server.
#include "cenarionfe.h"

#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/quedanfe.h"
#include "nfe/entry/rascunhonfe.h"

#include "core/configini.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::entry::RascunhoNFe;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;
using namespace cenarionfe;

namespace {

// The fixture connects this connection in its constructor. Test SQL and the direct calls to
// GravaQuedaNFe both go through it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Differs only in case from the "CAIXA-01" the fixture passes to preparaJanela; copies written
// through the window are counted under this spelling.
const QString TERMINAL = QStringLiteral("caixa-01");
// A name added here also needs an entry in terminalDe(), because conta() takes its WHERE column
// from that map and would otherwise build a statement with no column name.
const char* TABELAS[] = {"QUEDA_NFE",           "QUEDA_NFE_CUPONS",      "QUEDA_NFE_DUPLICATAS", "QUEDA_NFE_VEICULO",
                         "QUEDA_NFE_PRODUTOS", "QUEDA_NFE_REFERENCIAS", "QUEDA_NFE_ENDERECOS"};

// Each test starts from emptied tables, a small set of master records and no window. abre() opens
// one, copia() shows a note and stores its copy, derruba() drops the window, and reabre() opens
// the next one and reads back what it restored.
struct QuedaTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Owns the window. frm is a borrowed pointer to the same object, so it is valid only until the
    // next reset of dialogo; abre() and derruba() update both together.
    std::unique_ptr<QDialog> dialogo;
    FrmNotaFiscalEletronica* frm = nullptr;

    QuedaTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // A run that was cut short can leave this trigger in the database, where it would refuse
        // inserts into QUEDA_NFE_PRODUTOS in later tests. It is dropped here as well as in the
        // destructor.
        cx().executa("DROP TRIGGER IF EXISTS FALHA_QUEDA");
        esvaziaTabelas();
        poeCadastros({.firma = {{"EMP_REG_SERIE_NFE", "9"}},
                      .cliente = {{"CLIREGIME", "SIMPLES NACIONAL"},
                                  {"CLIEND", "RUA X, 5"},
                                  {"CLIBAI", "CENTRO"},
                                  {"CLICID", "SAO PAULO"}}});
        // The note carries the carrier's name while the copy stores its code, so this row is what
        // lets "TRANSPORTES RAPIDO" be written as 5 and be found again.
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao) VALUES ('5', 'TRANSPORTES RAPIDO')");
        preparaJanela(std::make_unique<nfe::entry::LadoTransmissao>(), amb.raiz() + "/registro.reg", "CAIXA-01");
    }
    ~QuedaTest() override
    {
        // The window goes before desfazJanela() takes down the surroundings it was opened in.
        dialogo.reset();
        desfazJanela();
        cx().executa("DROP TRIGGER IF EXISTS FALHA_QUEDA");
    }

    FrmNotaFiscalEletronica& abre()
    {
        // Without this separate reset the new form would be built while the old one was still
        // alive, since the argument of the next reset is evaluated first.
        dialogo.reset();
        dialogo.reset(core::criaFormulario("FrmNotaFiscalEletronica", TITULO));
        frm = qobject_cast<FrmNotaFiscalEletronica*>(dialogo.get());
        EXPECT_NE(frm, nullptr);
        frm->show();
        return *frm;
    }
    // The program killed: the window goes without closing.
    void derruba()
    {
        // Destroying a widget sends it no close event, so the window's own closing steps, which
        // erase the copy of a note without items, do not run.
        dialogo.reset();
        frm = nullptr;
    }
    // A window opened on the terminal with a copy: the message, then the note.
    RascunhoNFe reabre()
    {
        // The note is read back from the new window and not from the tables, so a comparison
        // covers the write, the load and the display. Call it only when the terminal has a copy,
        // because it scripts exactly one restore message, and that script must exist before abre()
        // runs.
        derruba();
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção", RESTAURA, Button::Ok);
        abre();
        return frm->rascunho();
    }
    // The class counts as well as the name: findChild gives null for a widget of that name but
    // another type. Pass the type for anything that is not a QLineEdit.
    template <class W = QLineEdit>
    W* w(const char* nome) const
    {
        W* c = frm->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    // Returns the first column of the first row. The marker text keeps "no row at all" apart from
    // a row whose column is empty, which several tests expect as "".
    static QString valor(const QString& sql, const QVariantList& v = {})
    {
        const core::Registros r = cx().consulta(sql, v);
        return r.eof() ? QStringLiteral("<nada>") : r.texto(0);
    }
    // Table and column names cannot be bound as parameters, so they are joined into the text from
    // the fixed lists here; the terminal is bound.
    static int conta(const QString& tabela, const QString& terminal = TERMINAL)
    {
        return cx().consulta("SELECT COUNT(*) FROM " + tabela + " WHERE " + terminalDe(tabela) + " = ?", {terminal})
            .campo(0)
            .toInt();
    }
    // Each table names its terminal column with its own prefix. A table missing from the map gives
    // an empty string.
    static QString terminalDe(const QString& tabela)
    {
        static const QMap<QString, QString> m {{"QUEDA_NFE", "QNFE_TERMINAL"},
                                               {"QUEDA_NFE_CUPONS", "QNFECUP_TERMINAL"},
                                               {"QUEDA_NFE_DUPLICATAS", "QNFEDUP_TERMINAL"},
                                               {"QUEDA_NFE_VEICULO", "QNFEPLACA_TERMINAL"},
                                               {"QUEDA_NFE_PRODUTOS", "QNFEPROD_TERMINAL"},
                                               {"QUEDA_NFE_REFERENCIAS", "QNFEREF_TERMINAL"},
                                               {"QUEDA_NFE_ENDERECOS", "QNFEEND_TERMINAL"}};
        return m.value(tabela);
    }
    // Sums the rows of one terminal over the header and its child tables, so 0 means that nothing
    // of the copy is left in any of them.
    static int linhasDaCopia(const QString& terminal = TERMINAL)
    {
        int n = 0;
        for (const char* t : TABELAS)
            n += conta(t, terminal);
        return n;
    }

    // Adds a row through poeItem and then fills further cells by column heading. The "does not
    // count in the total" cell gets the single letter N because the copy keeps one letter of it:
    // "SIM" comes back as "S".
    static void item(RascunhoNFe& r, const QString& n, const QString& prod, const QString& desc,
                     const QString& unitario, const QString& qtd, const QString& total)
    {
        const int i = poeItem(r, n, prod, desc, unitario, qtd, total);
        r.itens.setCelula(i, "NÃO COMPÕE TOTAL", "N");
        r.itens.setCelula(i, "CST", "102");
        r.itens.setCelula(i, "ALIQ. ICMS", "18,00");
        r.itens.setCelula(i, "TRIB.", "REGRA A");
        r.itens.setCelula(i, "INCENTIVO ISSQN", "2");
    }

    // The note of the issuer shown, with every grid and array filled.
    RascunhoNFe notaCompleta() const
    {
        // Needs an open window: whatever is not set below, such as the issuer's name, keeps the
        // value the window shows at that moment.
        RascunhoNFe r = frm->rascunho();
        r.destinatarioCodigo = "7";
        r.razaoNome = "MERCADO BOM";
        r.regime = "SIMPLES NACIONAL";
        poeVenda(r);
        poeVendaPresencial(r);
        r.formaPagamento = "01=Dinheiro";
        r.formaEmissao = "1-Emissão normal";
        r.finalidade = "1-NF-e normal";
        // The marks must come back untouched. "|" matters most, since the copy itself uses it to
        // join the volumes' values in one column.
        r.infoAdicional = "ENTREGAR ^PELA~ MANHA|*";
        r.totais.produtos = "45,00";
        r.totais.servicos = "0,00";
        r.totais.frete = "5,00";
        r.totais.seguro = "0,00";
        // The thousands point must survive the trip through the database. The discount is also
        // deliberately out of step with the total: 45,00 of products plus 5,00 of freight gives
        // the 50,00 below, so a restore that recalculated the total would show up as a difference.
        r.totais.desconto = "1.234,50";
        r.totais.despesas = "0,00";
        r.totais.bcIcms = "30,00";
        r.totais.icms = "5,40";
        r.totais.bcIcmsSt = "0,00";
        r.totais.icmsSt = "0,00";
        r.totais.ipi = "1,25";
        r.totais.pis = "0,20";
        r.totais.cofins = "0,90";
        r.totais.issqn = "0,00";
        r.totais.totalNota = "50,00";
        r.totalTributos = "4,50";
        r.totalDuplicatas = "50,00";
        r.duplicatas = {{"1", "02/04/2026", "20,000"}, {"2", "02/05/2026", "30,000"}};
        // A fresh grid drops any rows the window already had, as happens when this is called again
        // after a restore. The three totals below, 15,00 + 10,00 + 20,00, add up to the 45,00 of
        // products.
        r.itens = nfe::entry::ItensNFe();
        item(r, "1", "P1", "ARROZ & FEIJÃO Nº1", "10,00", "1,5", "15,00");
        item(r, "2", "P2", "SAL", "5,00", "2", "10,00");
        item(r, "3", "P3", "ÓLEO", "20,00", "1", "20,00");
        r.volumes = {{"1", "CAIXA", "M1", "1-10", "12,5", "11,0"}, {"2", "FARDO", "M2", "11-20", "3,0", "2,5"}};
        r.transportadora = "TRANSPORTES RAPIDO";
        // The marked vehicle comes second, so a restore that sorted by mark or plate, or lost the
        // mark, would be noticed.
        r.veiculos = {{"", "XYZ9876-MG"}, {"X", "ABC1234-SP"}};
        r.cupons = {"002000777", "001123456"};   // as the grid shows them: ECF descending
        r.enderecos.esvazia();
        // The first entry is padding, so that the index in the list equals the grid column, which
        // starts at 1. Row 1 is the pickup place and row 2 the delivery place; the last column
        // holds the city name and its code together.
        const QStringList retirada {"", "CNPJ", CNPJ, "RUA B", "20", "", "CENTRO", "MG", "SÃO JOÃO DEL-REI - 3162500"};
        const QStringList entrega {"", "CPF", "123.456.789-09", "RUA C", "30", "FUNDOS", "VILA", "SP",
                                   "SAO PAULO - 3550308"};
        for (int c = 1; c <= 8; ++c) {
            r.enderecos.setCelula(c, 1, retirada[c]);
            r.enderecos.setCelula(c, 2, entrega[c]);
        }
        // Three kinds of reference in rows 1 to 3. The electronic ones fill the kind and the key,
        // while the paper note leaves the key column blank and fills the others, so a blank in the
        // middle of a row has to stay in place.
        r.referenciadas.esvazia();
        r.referenciadas.setCelula(0, 1, "NF-e");
        r.referenciadas.setCelula(1, 1, "35260311222333000181550010000000011000000017");
        const QStringList papel {"Nota Fiscal", "", "RJ", "02/26", "22.333.444/0001-55", "01", "003", "000000777"};
        for (int c = 0; c < papel.size(); ++c)
            r.referenciadas.setCelula(c, 2, papel[c]);
        r.referenciadas.setCelula(0, 3, "CT-e");
        r.referenciadas.setCelula(1, 3, "35260311222333000181570010000000021000000025");
        r.produtor.esvazia();
        const QStringList produtor {"PR", "01/26", "123.456.789-09", "ISENTO", "04", "000000555", "002"};
        for (int c = 0; c < produtor.size(); ++c)
            r.produtor.setCelula(c, 1, produtor[c]);
        // The second producer row has two filled cells with gaps between them, so the cells must
        // return by column and not packed to the left.
        r.produtor.setCelula(0, 2, "SC");
        r.produtor.setCelula(5, 2, "000000556");
        return r;
    }

    // Shows a note on the window and writes its copy.
    void copia(const RascunhoNFe& r)
    {
        // GravaNotaQueda() takes no note: it stores what the window shows, so the note has to be
        // on screen first.
        frm->mostraRascunho(r);
        frm->GravaNotaQueda();
    }
};

// Compares two notes field by field. A field added to RascunhoNFe must be added here too, or its
// loss in the copy goes unseen. The ASSERTs leave this helper only; the calling test carries on
// with its next line.
void esperaMesmaNota(const RascunhoNFe& a, const RascunhoNFe& b)
{
    EXPECT_EQ(a.identidade.gravada, b.identidade.gravada);
    EXPECT_EQ(a.identidade.serie, b.identidade.serie);
    EXPECT_EQ(a.identidade.numero, b.identidade.numero);
    EXPECT_EQ(a.identidade.emitente, b.identidade.emitente);
    EXPECT_EQ(a.identidade.carimbo, b.identidade.carimbo);
    // One list for all the single texts, so a failure prints both notes side by side instead of
    // stopping at one field.
    const auto textos = [](const RascunhoNFe& r) {
        return QStringList {r.emitenteNome, r.emitenteCnpj, r.destinatarioCodigo, r.razaoNome, r.regime, r.serie,
                            r.numero, r.dataEmissao, r.natureza, r.tipoDocumentoNota, r.dataSaidaEntrada,
                            r.horaSaidaEntrada, r.formaPagamento, r.formaEmissao, r.finalidade, r.ufNota,
                            r.municipioNota, r.tipoVenda, r.tipoConsumidor, r.modalidadeFrete, r.infoAdicional,
                            r.totais.produtos, r.totais.servicos, r.totais.seguro, r.totais.frete, r.totais.desconto,
                            r.totais.despesas, r.totais.bcIcms, r.totais.icms, r.totais.bcIcmsSt, r.totais.icmsSt,
                            r.totais.ipi, r.totais.pis, r.totais.cofins, r.totais.issqn, r.totais.totalNota,
                            r.totalTributos, r.totalDuplicatas, r.transportadora};
    };
    EXPECT_EQ(textos(a), textos(b));
    // The sizes are asserted, not just expected, because the loops index both notes up to the size
    // of the first.
    ASSERT_EQ(a.itens.quantidade(), b.itens.quantidade());
    for (int i = 0; i < a.itens.quantidade(); ++i)
        EXPECT_EQ(a.itens.linha(i), b.itens.linha(i)) << "item " << i;
    EXPECT_EQ(a.cupons, b.cupons);
    ASSERT_EQ(a.duplicatas.size(), b.duplicatas.size());
    for (int i = 0; i < a.duplicatas.size(); ++i)
        EXPECT_EQ(QStringList({a.duplicatas[i].numero, a.duplicatas[i].vencimento, a.duplicatas[i].valor}),
                  QStringList({b.duplicatas[i].numero, b.duplicatas[i].vencimento, b.duplicatas[i].valor}));
    ASSERT_EQ(a.veiculos.size(), b.veiculos.size());
    for (int i = 0; i < a.veiculos.size(); ++i)
        EXPECT_EQ(a.veiculos[i].marca + "|" + a.veiculos[i].veiculo, b.veiculos[i].marca + "|" + b.veiculos[i].veiculo);
    ASSERT_EQ(a.volumes.size(), b.volumes.size());
    for (int i = 0; i < a.volumes.size(); ++i) {
        const auto v = [](const nfe::entry::VolumeNFe& x) {
            return QStringList {x.quantidade, x.especie, x.marca, x.numeracao, x.pesoBruto, x.pesoLiquido};
        };
        EXPECT_EQ(v(a.volumes[i]), v(b.volumes[i]));
    }
    // Lists only the filled cells as "column,row=text", so two grids with different numbers of
    // blank rows or columns still count as equal, while a text that moved to another cell does
    // not.
    const auto matriz = [](const nfe::entry::MatrizTexto& m) {
        QStringList l;
        for (int r = 0; r < m.linhas(); ++r)
            for (int c = 0; c < m.colunas(); ++c)
                if (!m.celula(c, r).isEmpty())
                    l << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(m.celula(c, r));
        return l;
    };
    EXPECT_EQ(matriz(a.referenciadas), matriz(b.referenciadas));
    EXPECT_EQ(matriz(a.produtor), matriz(b.produtor));
    EXPECT_EQ(matriz(a.enderecos), matriz(b.enderecos));
}

// ---------------------------------------------------------------- the window

TEST_F(QuedaTest, TerminalSemCopiaAbreSemMensagem)
{
    // Nothing is scripted, as a terminal without a copy has to open with no message.
    ScriptedInteraction roteiro;
    abre();
    EXPECT_EQ(frm->rascunho().itens.quantidade(), 0);
    EXPECT_EQ(linhasDaCopia(), 0);
}

TEST_F(QuedaTest, CopiaVoltaInteiraNaOrdemApesarDaCargaQueLimpaATela)
{
    abre();
    RascunhoNFe nota = notaCompleta();
    nota.referenciadas.setCelula(0, 4, "CF-e");   // a kind the copy does not keep
    nota.referenciadas.setCelula(1, 4, "X");
    copia(nota);
    // Three referenced documents plus two producer rows; the fourth reference, "CF-e", is left
    // out.
    EXPECT_EQ(conta("QUEDA_NFE_REFERENCIAS"), 5);
    // The volumes have no table of their own. Each of their fields is one column of the header,
    // with a "|" after every value including the last, so quantities 1 and 2 give "1|2|".
    EXPECT_EQ(valor("SELECT QNFE_QUANTIDADE_TRANSP FROM QUEDA_NFE"), "1|2|");
    EXPECT_EQ(valor("SELECT QNFE_PESOB_TRANSP FROM QUEDA_NFE"), "12,5|3,0|");
    EXPECT_EQ(valor("SELECT QNFE_EMITENTE FROM QUEDA_NFE"), "1");
    EXPECT_EQ(valor("SELECT QNFE_TRANSPORTADORA FROM QUEDA_NFE"), "5");
    // A note that was never saved has no identity to keep, so its origin stays empty.
    EXPECT_EQ(valor("SELECT QNFE_ORIGEM FROM QUEDA_NFE"), "");
    // The grid cell "SÃO JOÃO DEL-REI - 3162500" is stored in two columns, and the hyphen inside
    // the name must not be taken for the separator.
    EXPECT_EQ(valor("SELECT QNFEEND_COD_CIDADE FROM QUEDA_NFE_ENDERECOS WHERE QNFEEND_TIPO = 'RETIRADA'"), "3162500");
    EXPECT_EQ(valor("SELECT QNFEEND_CIDADE FROM QUEDA_NFE_ENDERECOS WHERE QNFEEND_TIPO = 'RETIRADA'"),
              "SÃO JOÃO DEL-REI");

    const RascunhoNFe voltou = reabre();
    // The fourth reference was not stored, so it is blanked in the expected note before comparing.
    nota.referenciadas.setCelula(0, 4, "");
    nota.referenciadas.setCelula(1, 4, "");
    esperaMesmaNota(voltou, nota);
    EXPECT_EQ(voltou.enderecos.celula(1, 1), "CNPJ");   // 18 characters
    EXPECT_EQ(voltou.enderecos.celula(1, 2), "CPF");    // 14 characters
    // The restored window must rest on the first tab with the product entry empty, so loading the
    // items leaves none of them in the entry fields.
    EXPECT_EQ(w<QTabWidget>("SSTab2")->currentIndex(), 0);
    EXPECT_EQ(w("TXTPRODCOD")->text(), "");
    // The copy stays until the note leaves the screen.
    EXPECT_EQ(conta("QUEDA_NFE"), 1);
}

TEST_F(QuedaTest, NotaGravadaVoltaComSuaIdentidadeENovaSoComoNova)
{
    abre();
    RascunhoNFe nota = notaCompleta();
    // The flag itself is not stored: the other four values are joined with "|", and finding them
    // well formed on the way back is what marks the note as a saved one.
    nota.identidade = {true, 1, 42, "1", "2026-03-01 08:00:00"};
    copia(nota);
    EXPECT_EQ(valor("SELECT QNFE_ORIGEM FROM QUEDA_NFE"), "1|42|1|2026-03-01 08:00:00");
    esperaMesmaNota(reabre(), nota);

    // The older form's copy, and anything else in the column, is a new note.
    for (const char* origem : {"", "1|42|1", "a|b|1|2026-03-01 08:00:00"}) {
        cx().executa("UPDATE QUEDA_NFE SET QNFE_ORIGEM = ?", {QString::fromLatin1(origem)});
        // The middle case has three parts instead of four; the last has four, but letters where
        // numbers belong. The copy survives each reopening, so the same header row serves every
        // round.
        EXPECT_FALSE(reabre().identidade.gravada) << origem;
    }
}

TEST_F(QuedaTest, CasosDoCabecalhoEDoTransporte)
{
    abre();
    RascunhoNFe nota = notaCompleta();
    // A half-typed date is not a date. It is stored as the zero date, and the field comes back as
    // an empty mask, without the digits typed so far.
    nota.dataEmissao = "12/0_/____";
    // A blank time beside a valid date is stored as midnight, so it comes back as 00:00:00 and not
    // as a blank.
    nota.horaSaidaEntrada = "__:__:__";
    // A name that matches no carrier has no code to store, so the field comes back blank.
    nota.transportadora = "TRANSPORTADORA QUE NAO EXISTE";
    // Under this freight mode, "no transport", the 5,00 of freight set below comes back as 0,00.
    nota.modalidadeFrete = "9=Sem Ocorrência de Transporte";
    nota.totais.frete = "5,00";
    nota.volumes.clear();
    copia(nota);
    EXPECT_EQ(valor("SELECT DATE_FORMAT(QNFE_DATA_SAIDA_ENTRADA, '%Y-%m-%d %H:%i:%s') FROM QUEDA_NFE"),
              "2026-03-03 00:00:00");
    // Read as text because the zero date is no valid date value in Qt and would lose its digits on
    // the way.
    EXPECT_EQ(valor("SELECT CAST(QNFE_DATA_EMISSAO AS CHAR) FROM QUEDA_NFE"), "0000-00-00");
    EXPECT_EQ(valor("SELECT QNFE_TRANSPORTADORA FROM QUEDA_NFE"), "");
    EXPECT_EQ(valor("SELECT CONCAT(QNFE_QUANTIDADE_TRANSP, QNFE_PESOL_TRANSP) FROM QUEDA_NFE"), "");

    const RascunhoNFe voltou = reabre();
    EXPECT_EQ(w<core::MascaraEdit>("mskDtEmissao")->text(), "__/__/____");
    EXPECT_EQ(voltou.dataSaidaEntrada, "03/03/2026");
    EXPECT_EQ(voltou.horaSaidaEntrada, "00:00:00");
    EXPECT_EQ(voltou.transportadora, "");
    EXPECT_EQ(voltou.totais.frete, "0,00");
    EXPECT_TRUE(voltou.volumes.isEmpty());
}

TEST_F(QuedaTest, CopiaDoFormularioAntigoUmVolumeESemPosicoes)
{
    // The older layout holds a single volume, with plain values and no "|" after them, and fills
    // neither the origin nor most other columns. Series 1 and number 5 come back padded to "001"
    // and "000000005".
    cx().executa("INSERT INTO QUEDA_NFE (QNFE_TERMINAL, QNFE_EMITENTE, QNFE_DESTINATARIO, QNFE_SERIE, QNFE_NUMERO, "
                 "QNFE_QUANTIDADE_TRANSP, QNFE_ESPECIE_TRANSP, QNFE_MARCA_TRANSP, QNFE_NUMERO_TRANSP, "
                 "QNFE_PESOB_TRANSP, QNFE_PESOL_TRANSP) "
                 "VALUES (?, '1', '7', '1', '5', '3', 'CAIXA', 'M', '1-3', '10,5', '9,5')",
                 {TERMINAL});
    // Neither ascending nor descending, so the check below passes only if the rows return in the
    // order they were inserted.
    for (const char* item : {"B", "A", "C"})
        cx().executa("INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL, QNFEPROD_ITEM, QNFEPROD_CODIGO) "
                     "VALUES (?, ?, ?)",
                     {TERMINAL, QString::fromLatin1(item), QString::fromLatin1(item)});
    const RascunhoNFe voltou = reabre();
    ASSERT_EQ(voltou.volumes.size(), 1);
    EXPECT_EQ(w<core::Grade>("gridVolumes")->TextMatrix(1, 0), "1");
    EXPECT_EQ(voltou.volumes[0].quantidade, "3");
    EXPECT_EQ(voltou.volumes[0].pesoBruto, "10,5");
    EXPECT_EQ(voltou.volumes[0].pesoLiquido, "9,5");
    EXPECT_EQ(voltou.serie, "001");
    EXPECT_EQ(voltou.numero, "000000005");
    EXPECT_FALSE(voltou.identidade.gravada);
    ASSERT_EQ(voltou.itens.quantidade(), 3);
    QStringList ordem;
    for (int i = 0; i < 3; ++i)
        ordem << voltou.itens.celula(i, "CÓDIGO.");
    EXPECT_EQ(ordem, QStringList({"B", "A", "C"}));
    EXPECT_EQ(voltou.itens.celula(0, "VAL.UNIT."), "0,00");
    EXPECT_EQ(voltou.itens.celula(0, "QTD"), "0");
}

// An older database may keep amounts as text: what is not a number is 0.
TEST_F(QuedaTest, ValorGuardadoQueNaoENumeroVoltaZero)
{
    // Changes the column types for this test alone. The destructor puts them back even when the
    // test leaves early, so the following tests find the usual tables.
    struct Colunas {
        Colunas()
        {
            cx().executa("ALTER TABLE QUEDA_NFE MODIFY QNFE_VALOR_FRETE varchar(100) NOT NULL DEFAULT ''");
            cx().executa("ALTER TABLE QUEDA_NFE_PRODUTOS MODIFY QNFEPROD_UNITARIO varchar(100) NOT NULL DEFAULT ''");
        }
        ~Colunas()
        {
            // The rows go first: texts such as "abc" or an empty string could not be converted
            // when the columns become numbers again.
            cx().executa("DELETE FROM QUEDA_NFE");
            cx().executa("DELETE FROM QUEDA_NFE_PRODUTOS");
            cx().executa("ALTER TABLE QUEDA_NFE MODIFY QNFE_VALOR_FRETE double(19,6) NOT NULL DEFAULT '0.000'");
            cx().executa("ALTER TABLE QUEDA_NFE_PRODUTOS MODIFY QNFEPROD_UNITARIO double(19,6) NOT NULL "
                         "DEFAULT '0.000'");
        }
    } colunas;
    // The freight mode is filled in so that the 0,00 below comes from the unreadable amount and
    // not from the "no transport" mode, which also gives zero.
    cx().executa("INSERT INTO QUEDA_NFE (QNFE_TERMINAL, QNFE_VALOR_FRETE, QNFE_MODALIDADE_FRETE) "
                 "VALUES (?, 'abc', '0=Emitente')",
                 {TERMINAL});
    cx().executa("INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL, QNFEPROD_UNITARIO) VALUES (?, '')", {TERMINAL});
    const RascunhoNFe voltou = reabre();
    EXPECT_EQ(voltou.totais.frete, "0,00");
    EXPECT_EQ(voltou.itens.celula(0, "VAL.UNIT."), "0,00");
}

// The item texts come back each in its own cell whatever they hold: the
// unit separator at the first, a middle and the last text column, next to a
// blank one; Null cells; and a database lacking one of the item columns.
TEST_F(QuedaTest, TextosDosItensComSeparadorVaziosENulosVoltamCadaUmNaSuaCelula)
{
    abre();
    // A control character that a join of several texts could plausibly use as its delimiter. If
    // the load split on it blindly, "A", separator, "B" in one column would push B and everything
    // after it one cell along.
    const QString sep(QChar(0x1F));
    // columns of the copy, in the grid's order: 0 ITEM (the first), 2 DESCRICAO, 7 CFOP, 53 INC_ISSQN (the last)
    // and a blank text column beside it
    const struct {
        // Indexes of the grid column that gets the text and of the one that is blanked in the same
        // row, since an empty neighbour could hide or cause such a shift.
        int coluna;
        QString texto;
        int vazia;
    } casos[] = {{0, sep, 1}, {2, "A" + sep + "B", 1}, {53, "X" + sep, 52}, {7, sep + sep, 8}, {2, "", 6}, {53, "", 0}};
    for (const auto& caso : casos) {
        RascunhoNFe nota = notaCompleta();
        nota.itens.setCelulaEm(1, caso.coluna, caso.texto);
        nota.itens.setCelulaEm(1, caso.vazia, "");
        copia(nota);
        const RascunhoNFe voltou = reabre();
        ASSERT_EQ(voltou.itens.quantidade(), 3) << caso.coluna;
        // All rows are compared, not just the changed one, because a shift could spill over into
        // the next item.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(voltou.itens.linha(i), nota.itens.linha(i)) << caso.coluna << " item " << i;
    }

    RascunhoNFe nota = notaCompleta();
    copia(nota);
    // Null in the first, a middle and the last text column of the second item. Each must come back
    // as an empty cell without moving its neighbours.
    cx().executa("UPDATE QUEDA_NFE_PRODUTOS SET QNFEPROD_ITEM = NULL, QNFEPROD_NCM = NULL, QNFEPROD_INC_ISSQN = NULL "
                 "WHERE QNFEPROD_CODIGO = 'P2'");
    for (const char* c : {"ITEM", "NCM", "INCENTIVO ISSQN"})
        nota.itens.setCelula(1, c, "");
    RascunhoNFe voltou = reabre();
    ASSERT_EQ(voltou.itens.quantidade(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(voltou.itens.linha(i), nota.itens.linha(i)) << "Null, item " << i;

    // Removes one item column for the length of a scope. The destructor clears the rows and adds
    // the column again at its old position, even if the scope is left early.
    struct SemColuna {
        SemColuna() { cx().executa("ALTER TABLE QUEDA_NFE_PRODUTOS DROP COLUMN QNFEPROD_MUN_ISSQN"); }
        ~SemColuna()
        {
            cx().executa("DELETE FROM QUEDA_NFE_PRODUTOS");
            cx().executa("ALTER TABLE QUEDA_NFE_PRODUTOS ADD COLUMN QNFEPROD_MUN_ISSQN varchar(100) AFTER "
                         "QNFEPROD_TOT_ISSQN");
        }
    };
    nota = notaCompleta();
    nota.itens.setCelula(0, "MUNICIPIO ISSQN", "3550308");
    copia(nota);
    {
        // The copy was written while the column still existed, so it is only the reading that
        // meets the shorter table. The city code is lost with the column; every other cell has to
        // stay where it was.
        SemColuna semColuna;
        nota.itens.setCelula(0, "MUNICIPIO ISSQN", "");
        voltou = reabre();
    }
    ASSERT_EQ(voltou.itens.quantidade(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(voltou.itens.linha(i), nota.itens.linha(i)) << "without a column, item " << i;
}

TEST_F(QuedaTest, CabecalhoSemFilhosVoltaComGradesVazias)
{
    abre();
    copia(notaCompleta());
    // Leaves the header alone, which is still enough for the restore message that reabre()
    // expects.
    for (const char* t : TABELAS)
        if (QString(t) != "QUEDA_NFE")
            cx().executa(QString("DELETE FROM ") + t);
    const RascunhoNFe voltou = reabre();
    EXPECT_EQ(voltou.natureza, "VENDA DE MERCADORIA");
    EXPECT_TRUE(voltou.itens.vazio());
    EXPECT_TRUE(voltou.cupons.isEmpty());
    EXPECT_TRUE(voltou.duplicatas.isEmpty());
    EXPECT_TRUE(voltou.veiculos.isEmpty());
    EXPECT_TRUE(voltou.referenciadas.vazia());
    EXPECT_TRUE(voltou.enderecos.vazia());
    // The volumes survive because they are kept in the header row.
    EXPECT_EQ(voltou.volumes.size(), 2);
}

TEST_F(QuedaTest, FecharVazioApagaACopiaComItensFica)
{
    abre();
    copia(notaCompleta());
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção",
                       "Dados de NF-e preenchidos, salve ou limpe esses dados para poder sair.", Button::Ok);
        // With items in the grid, Escape brings the message, the window stays and the copy is
        // kept.
        QTest::keyClick(frm, Qt::Key_Escape);
    }
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(conta("QUEDA_NFE_PRODUTOS"), 3);

    // The header fields are still filled, but without items the window may close, and closing
    // erases the copy from all the tables.
    RascunhoNFe vazia = notaCompleta();
    vazia.itens = nfe::entry::ItensNFe();
    copia(vazia);
    EXPECT_EQ(conta("QUEDA_NFE"), 1);
    QTest::keyClick(frm, Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(linhasDaCopia(), 0);
}

TEST_F(QuedaTest, DecimaisDaNFeVoltamExatos)
{
    // Set before the window opens, so that the form is built with four decimals.
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 4;
    abre();
    ASSERT_EQ(nfe::entry::CASAS_DECIMAIS_NFE(), 4);
    RascunhoNFe nota = notaCompleta();
    nota.itens = nfe::entry::ItensNFe();
    // 1,2345 x 2,125 = 2,6233125, which is 2,6233 at four decimals. The quantity has to come back
    // as typed, not padded to "2,1250".
    item(nota, "1", "P1", "UM", "1,2345", "2,125", "2,6233");
    nota.totais.frete = "12,3456";
    nota.totais.produtos = "2,6233";
    copia(nota);
    const RascunhoNFe voltou = reabre();
    EXPECT_EQ(voltou.itens.celula(0, "VAL.UNIT."), "1,2345");
    EXPECT_EQ(voltou.itens.celula(0, "QTD"), "2,125");
    EXPECT_EQ(voltou.itens.celula(0, "VAL.TOTAL"), "2,6233");
    EXPECT_EQ(voltou.totais.frete, "12,3456");
    EXPECT_EQ(voltou.totais.produtos, "2,6233");
}

// Leaving a field of the note rewrites the copy at once.
TEST_F(QuedaTest, SairDeUmCampoRegravaACopia)
{
    abre();
    // Focus moves between fields only in an active window, so the test waits for activation before
    // relying on it.
    QApplication::setActiveWindow(frm);
    QTRY_VERIFY(frm->isActiveWindow());
    w<QTabWidget>("SSTab2")->setCurrentIndex(0);
    for (const char* campo : {"txtNaturezaOperacao", "cmbFormaPag", "TXTVALORFRETE", "TXTINFOADICIONAL", "txtQtd",
                              "txtPesoLiquido"}) {
        // The header is removed before each field, so the row counted at the end can only come
        // from leaving that field.
        cx().executa("DELETE FROM QUEDA_NFE");
        auto* c = w<QWidget>(campo);
        // The fields sit on different pages, and a hidden widget cannot take the focus. The pages
        // are turned until the field shows, five at most.
        for (int aba = 0; aba < 5 && !c->isVisible(); ++aba)
            w<QTabWidget>("SSTabNFe")->setCurrentIndex(aba);
        c->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(c->hasFocus()) << campo;
        // The button is only given the focus, not clicked; leaving the field is what triggers the
        // write.
        w<QWidget>("cmdNovaNota")->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(conta("QUEDA_NFE"), 1) << campo;
    }
}

// A copy the server refuses is a lost safety net, not a lost note: the
// operator is told nothing and goes on typing, and the next field left
// writes the whole copy again.
TEST_F(QuedaTest, CopiaRecusadaNaoInterrompeADigitacao)
{
    abre();
    QApplication::setActiveWindow(frm);
    QTRY_VERIFY(frm->isActiveWindow());
    w<QTabWidget>("SSTab2")->setCurrentIndex(0);
    // With the header gone beforehand, a count of 0 after the refused write shows that nothing was
    // stored.
    cx().executa("DELETE FROM QUEDA_NFE");
    cx().executa("CREATE TRIGGER FALHA_QUEDA_CABECALHO BEFORE INSERT ON QUEDA_NFE FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha de teste'");
    // Enters the field and leaves it again, which makes the window write its copy. The ASSERT
    // inside returns from the lambda only.
    const auto saiDaNatureza = [&] {
        w<QWidget>("txtNaturezaOperacao")->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(w<QWidget>("txtNaturezaOperacao")->hasFocus());
        w<QWidget>("cmdNovaNota")->setFocus();
        QApplication::processEvents();
    };
    {
        ScriptedInteraction nada;   // no message at all
        EXPECT_NO_THROW(saiDaNatureza());
        nada.verifyDone();
    }
    EXPECT_EQ(conta("QUEDA_NFE"), 0);
    EXPECT_TRUE(frm->isVisible()) << "the window stays open";
    // The server accepts the header again, so the same action must now succeed with nothing else
    // done in between.
    cx().executa("DROP TRIGGER FALHA_QUEDA_CABECALHO");
    {
        ScriptedInteraction nada;
        saiDaNatureza();
    }
    EXPECT_EQ(conta("QUEDA_NFE"), 1) << "the next copy is written";
}

// ---------------------------------------------------------------- the write

TEST_F(QuedaTest, FalhaDepoisDosDeletesDeixaACopiaAnteriorInteira)
{
    abre();
    copia(notaCompleta());
    const int antes = linhasDaCopia();
    // The products are refused while the other tables still accept rows, so the failure comes in
    // the middle of the write. Creating a trigger commits implicitly in MySQL, so it has to come
    // before the write under test.
    cx().executa("CREATE TRIGGER FALHA_QUEDA BEFORE INSERT ON QUEDA_NFE_PRODUTOS FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha de teste'");
    RascunhoNFe outra = notaCompleta();
    outra.natureza = "OUTRA";
    // Called directly because the window keeps a failed copy from the operator; here the exception
    // itself is part of the check.
    EXPECT_ANY_THROW(nfe::entry::GravaQuedaNFe(cx(), TERMINAL, outra));
    EXPECT_EQ(linhasDaCopia(), antes);
    // The refused note carried "OUTRA". Finding the earlier text along with the earlier number of
    // rows shows that the deletes and any inserts were undone together.
    EXPECT_EQ(valor("SELECT QNFE_NATUREZA_OPERACAO FROM QUEDA_NFE"), "VENDA DE MERCADORIA");
}

TEST_F(QuedaTest, CopiaDeOutroTerminalNuncaETocada)
{
    abre();
    copia(notaCompleta());
    const int deste = linhasDaCopia();
    // Another workstation's copy, and garbage under its name.
    nfe::entry::GravaQuedaNFe(cx(), "caixa-02", notaCompleta());
    // A product row that does not belong to the stored note. A write or an erase that forgot the
    // terminal in its condition would change the count for "caixa-02".
    cx().executa("INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL, QNFEPROD_CODIGO) VALUES ('caixa-02', 'LIXO')");
    const int daquele = linhasDaCopia("caixa-02");
    frm->GravaNotaQueda();
    frm->ApagaNotaQueda();
    EXPECT_EQ(linhasDaCopia(), 0);
    EXPECT_EQ(linhasDaCopia("caixa-02"), daquele);
    // Both terminals hold the same note, so they differ by the one extra product row.
    EXPECT_EQ(deste + 1, daquele);

    // Its rows never reach this terminal's window.
    {
        ScriptedInteraction roteiro;
        // Not reabre(), which expects the restore message: this terminal has no copy left, so the
        // window must open silently.
        derruba();
        abre();
        EXPECT_TRUE(frm->rascunho().itens.vazio());
    }
}

// The server's count of statements sent on this session, taken from the value column of the status
// row. It counts only this connection, so the write being measured must use the same one.
qint64 perguntas()
{
    return cx().consulta("SHOW SESSION STATUS LIKE 'Questions'").campo(1).toLongLong();
}

TEST_F(QuedaTest, MesmasInstrucoesParaUmItemEParaNovecentosENoventa)
{
    abre();
    const auto instrucoes = [&](int itens) {
        RascunhoNFe nota = notaCompleta();
        nota.itens = nfe::entry::ItensNFe();
        for (int i = 1; i <= itens; ++i)
            item(nota, QString::number(i), "P" + QString::number(i), "PRODUTO", "1,00", "1", "1,00");
        const qint64 antes = perguntas();
        nfe::entry::GravaQuedaNFe(cx(), TERMINAL, nota);
        const qint64 depois = perguntas();
        EXPECT_EQ(conta("QUEDA_NFE_PRODUTOS"), itens);
        // Takes off the status query that read the second figure. The count of products runs after
        // that reading and is not included.
        return depois - antes - 1;
    };
    instrucoes(1);   // the session's first write reads the server's packet size
    const qint64 um = instrucoes(1);
    const qint64 muitos = instrucoes(990);
    RecordProperty("instrucoes_1_item", int(um));
    RecordProperty("instrucoes_990_itens", int(muitos));
    std::cout << "statements: 1 item " << um << ", 990 items " << muitos << std::endl;
    // No statement per row: each table's rows go in one command.
    EXPECT_LE(um, 30);
    // The real check: 990 items must cost exactly as many statements as one. The limit of 30 above
    // only keeps the fixed part small.
    EXPECT_EQ(muitos, um);
}

TEST_F(QuedaTest, TextosDificeisELongosNuncaFalhamACopia)
{
    abre();
    RascunhoNFe nota = notaCompleta();
    // Quotes of both kinds, a backslash before a quote, a semicolon and a comment mark would break
    // a statement built by joining texts, and \N is the sign for Null in MySQL's data files.
    const QString aspas = QStringLiteral("D'AGUA \"X\" \\N \\' ; --");
    // 100 characters but 200 bytes in UTF-8. It must come back whole, so any limit has to count
    // characters and not bytes.
    const QString cheio = QString(100, u'Ç');
    nota.natureza = QString(150, u'N');   // a CFOP description longer than the column
    nota.tipoVenda = aspas;
    nota.formaEmissao = cheio;
    // Escaping doubles each backslash on the way to the server; 5000 must still come back, neither
    // halved nor doubled.
    nota.infoAdicional = QString(5000, u'\\');
    nota.cupons = {"002000777", "001123456"};   // coupon numbers hold digits only
    nota.veiculos = {{"X", aspas}};
    nota.itens = nfe::entry::ItensNFe();
    item(nota, "1", aspas, cheio, "1,00", "1", "1,00");
    nota.itens.setCelula(0, "SERVICO ISSQN", QString(1000, u'\''));
    nota.itens.setCelula(0, "NÃO COMPÕE TOTAL", "SIM");
    nota.enderecos.setCelula(3, 1, aspas);
    nota.referenciadas.setCelula(1, 1, cheio);
    copia(nota);
    const RascunhoNFe voltou = reabre();
    // The one text here that is cut for length: 150 characters are trimmed to the 100 the column
    // holds, so the copy is written instead of refused.
    EXPECT_EQ(voltou.natureza, QString(100, u'N'));
    EXPECT_EQ(voltou.tipoVenda, aspas);
    EXPECT_EQ(voltou.formaEmissao, cheio);
    EXPECT_EQ(voltou.infoAdicional, nota.infoAdicional);
    EXPECT_EQ(voltou.cupons, nota.cupons);
    EXPECT_EQ(voltou.veiculos[0].veiculo, aspas);
    EXPECT_EQ(voltou.itens.celula(0, "CÓDIGO."), aspas);
    EXPECT_EQ(voltou.itens.celula(0, "DESCRICAO"), cheio);
    EXPECT_EQ(voltou.itens.celula(0, "SERVICO ISSQN"), QString(1000, u'\''));
    EXPECT_EQ(voltou.itens.celula(0, "NÃO COMPÕE TOTAL"), "S");
    EXPECT_EQ(voltou.enderecos.celula(3, 1), aspas);
    EXPECT_EQ(voltou.referenciadas.celula(1, 1), cheio);
}

// Plain text splitting, so it runs without the fixture, the database or a window.
TEST(CidadeDoLugar, CodigoDepoisDoUltimoSeparador)
{
    // Turns the result into a pair, so that name and code are compared and printed in one check.
    const auto separa = [](const char* celula) {
        const nfe::entry::CidadeLugar c = nfe::entry::SeparaCidadeLugar(QString::fromUtf8(celula));
        return std::make_pair(c.nome, c.codigo);
    };
    EXPECT_EQ(separa("SÃO JOÃO DEL-REI - 3162500"), std::make_pair(QString("SÃO JOÃO DEL-REI"), QString("3162500")));
    // The split is at the last " - ", so an earlier one stays in the name. Hyphens without spaces
    // around them do not count as separators.
    EXPECT_EQ(separa("EMBU-GUAÇU - A - 3515103"), std::make_pair(QString("EMBU-GUAÇU - A"), QString("3515103")));
    // With no separator the whole text is the name and the code stays empty.
    EXPECT_EQ(separa("GUARAPARI"), std::make_pair(QString("GUARAPARI"), QString()));
    EXPECT_EQ(separa(""), std::make_pair(QString(), QString()));
}

} // namespace
