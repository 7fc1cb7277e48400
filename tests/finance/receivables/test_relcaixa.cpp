// The cash book's printouts on seeded rows: the analytic day of lines and the
// cash flow, read back from their PDFs; the analytic export's file name.
#include "finance/receivables/estadoreceber.h"
#include "finance/receivables/relcaixa.h"

#include "core/conexao.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

// Seeds cash book rows, builds the reports from query results, and checks the text read back from
// the PDFs they write. The fixture connects the general connection to the test database and
// empties the two cash tables, so a printed line can come only from rows a test inserted. Each
// test passes a cursor to a report builder, then either renders it through the fixture's PDF
// helper or offers it for export. The month flag, computer name and clock are program-wide state,
// so they are set before the call that depends on them.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

struct RelatoriosCaixa : testing::Test {
    testsupport::AmbienteTemporario amb;
    // The schema must be connected before the deletes, because cx() reaches the test database only
    // after that.
    RelatoriosCaixa()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM ITEM_CAIXA");
        cx().executa("DELETE FROM IMP_MOV_CAIXA");
        finance::receivables::reiniciaEstadoReceber();
    }
    // Computer name and clock outlive the fixture object; left set, they would leak into whichever
    // test runs next.
    ~RelatoriosCaixa() override
    {
        finance::receivables::reiniciaEstadoReceber();
        platform::setNomeComputador(QString());
        platform::fixaAgora(std::nullopt);
    }
    // Both dates are constant, so lines differ only in reason and amounts, and their order rests
    // on ITCX_ID.
    void linha(const char* motivo, double saida, double entrada)
    {
        cx().executa("INSERT INTO ITEM_CAIXA (ITCX_DT, ITCX_DTLAN, ITCX_MOTIV, ITCX_VALSAI, ITCX_VALENT) "
                     "VALUES ('2025-03-10', '2025-03-10 08:00:00', ?, ?, ?)",
                     {QString(motivo), saida, entrada});
    }
    // The balance goes over as NULL, so an expected total such as 70,25 has to be worked out from
    // the exit and entry columns.
    core::Registros linhas()
    {
        return cx().consulta("SELECT ITCX_DT, ITCX_DTLAN, ITCX_MOTIV, ITCX_VALSAI, ITCX_VALENT, NULL AS ITCX_SALDO "
                             "FROM ITEM_CAIXA ORDER BY ITCX_ID");
    }
    // simplified() folds line breaks and runs of spaces into single spaces, which lets a test
    // match a whole printed row as one string. EXPECT is used because a fatal assertion cannot sit
    // in a function that returns a value.
    QString pdf(reports::Relatorio& r, const char* nome)
    {
        const QString arquivo = amb.raiz() + "/" + nome + ".pdf";
        EXPECT_TRUE(r.geraPdf(arquivo));
        return testsupport::paginasPdf(arquivo).join('\n').simplified();
    }
};

TEST_F(RelatoriosCaixa, AnaliticoMostraSaidaOuEntradaESomasSoNoMes)
{
    linha("VENDA BALCAO", 0, 150.5);
    linha("CONTA DE LUZ", 80.25, 0);
    linha("NADA", 0, 0);
    for (const bool mes : {true, false}) {
        SCOPED_TRACE(mes ? "month" : "day");
        finance::receivables::MOVIMENTO_POR_MES() = mes;
        reports::Relatorio r = finance::receivables::RelatorioAnaliticoCaixa(linhas(), QDate(2025, 3, 20));
        const QString t = pdf(r, mes ? "mes" : "dia");
        // The captions and their values side by side (the PDF's spacing between them left aside).
        const QString junto = QString(t).remove(u' ');
        EXPECT_TRUE(junto.contains(QString::fromUtf8("DatadeMovimentação10/03/2025"))) << t.toStdString();
        EXPECT_TRUE(junto.contains(QString::fromUtf8("DatadeEmissão:20/03/2025"))) << t.toStdString();
        for (const char* parte : {"VENDA BALCAO 150,50", "CONTA DE LUZ 80,25", "Página : 1"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(parte))) << parte << "\n" << t.toStdString();
        // A line with both amounts zero shows its entry field, once.
        EXPECT_EQ(t.count("0,00"), 1) << t.toStdString();
        EXPECT_TRUE(t.contains("NADA 0,00")) << t.toStdString();
        // Totals belong to the month form only: 150,50 in minus 80,25 out gives 70,25. The day
        // form must show neither captions nor result.
        if (mes) {
            for (const char* parte : {"Débito 80,25", "Crédito 150,50", "Resultado Geral R$ : 70,25"})
                EXPECT_TRUE(t.contains(QString::fromUtf8(parte))) << parte << "\n" << t.toStdString();
        } else {
            for (const char* parte : {"Débito", "Crédito", "Resultado Geral", "70,25"})
                EXPECT_FALSE(t.contains(QString::fromUtf8(parte))) << parte << "\n" << t.toStdString();
        }
    }
}

TEST_F(RelatoriosCaixa, ArquivoDaExportacaoComComputadorERelogio)
{
    const QDateTime agora(QDate(2025, 3, 20), QTime(14, 5, 9));
    // Hyphen, dot and space drop out of the computer name and letters go to upper case, ç
    // included. The time is written with hyphens: 14:05:09 becomes 14-05-09.
    EXPECT_EQ(finance::receivables::ArquivoAnaliticoCaixa("caixa-01.loja ç", agora),
              platform::caminho("C:\\CAIXA01LOJAÇ 2025-03-20 14-05-09.xls"));
    linha("VENDA", 0, 10);
    platform::setNomeComputador("pc-7");
    // The export is given no name or time, so both must be fixed beforehand for the file name to
    // be predictable.
    platform::fixaAgora(agora);
    reports::Relatorio r = finance::receivables::RelatorioAnaliticoCaixa(linhas(), QDate(2025, 3, 20));
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "Relatório", "Deseja exportar este relatório para o excel?", Button::Yes,
                   Button::No);
    const QString arquivo = finance::receivables::OfereceExportacaoAnalitico(nullptr, r);
    roteiro.verifyDone();
    EXPECT_EQ(arquivo, platform::caminho("C:\\PC7 2025-03-20 14-05-09.xlsx"));
    EXPECT_TRUE(QFile::exists(arquivo));
}

TEST_F(RelatoriosCaixa, FluxoDeCaixaPorTipoComCoresETotais)
{
    // Type C prints in the entry column and D in the exit column. Type S goes by sign: -20 lands
    // under exit, 5 under entry. Two descriptions hold line breaks and must still read as one row.
    const QList<std::tuple<const char*, const char*, const char*, double>> linhasFluxo {
        {"SALDO ANTERIOR", "", "S", -20},
        {"RECEBIDO", "CLIENTE\r\nUM", "C", 100},
        {"PAGO", "LUZ\nMARCO", "D", 30},
        {"SALDO ANTERIOR", "", "S", 5}};
    int ordem = 0;
    // The stored balance is twice the value, not a running sum: 100 must print 200,00, where a
    // running sum would give 80,00. This shows the column is taken from the row.
    for (const auto& [motivo, descricao, tipo, valor] : linhasFluxo)
        cx().executa("INSERT INTO IMP_MOV_CAIXA (IMC_CODIGO, IMC_ORDEM, IMC_DATA, IMC_MOTIVO, IMC_DESCRICAO, IMC_TIPO, "
                     "IMC_VALOR, IMC_SALDO) VALUES ('PC1', ?, '2025-03-10', ?, ?, ?, ?, ?)",
                     {++ordem, QString(motivo), QString(descricao), QString(tipo), valor, valor * 2});
    // Both lists are matched by position. The eight totals are all different, so two swapped
    // captions would fail.
    reports::Relatorio r = finance::receivables::RelatorioMovimentoCaixa(
        cx().consulta("SELECT IMC_DATA, IMC_MOTIVO, IMC_DESCRICAO, IMC_TIPO, IMC_VALOR, IMC_SALDO FROM IMP_MOV_CAIXA "
                      "ORDER BY IMC_ORDEM"),
        {"20/03/2025", "01/03/2025", "31/03/2025", "  1 - CAIXA"},
        {"1,00", "2,00", "3,00", "4,00", "5,00", "6,00", "7,00", "8,00"});
    const QString t = pdf(r, "fluxo");
    for (const char* parte :
         {"FLUXO DE CAIXA OPERACIONAL", "Emissão: 20/03/2025", "Inicio: 01/03/2025", "Final: 31/03/2025",
          "Conta: 1 - CAIXA", "Saldo(s) da(s) Conta(s) Bancária(s) Foi(ram) Incluso(s) Saldo Inicial",
          "10/03/2025 SALDO ANTERIOR 0,00 -20,00 -40,00", "10/03/2025 RECEBIDO CLIENTE UM 100,00 0,00 200,00",
          "10/03/2025 PAGO LUZ MARCO 0,00 30,00 60,00", "10/03/2025 SALDO ANTERIOR 5,00 0,00 10,00",
          "Saldo Inicial R$: 1,00", "Saída Valor R$: 2,00", "Entrada Valor R$: 3,00", "Saldo Caixa R$: 4,00",
          "A Pagar R$: 5,00", "Pagos R$: 6,00", "A Receber R$: 7,00", "Recebidas R$: 8,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(parte))) << parte << "\n" << t.toStdString();
}

} // namespace
