// The monthly bills of the recurring-bill plan: made when the payables window
// opens from its menu entry and by "Gerar contas fixas", read back from the
// server.
#include "janelapagar.h"

#include "finance/payables/mensalpagar.h"

using namespace janelapagar;

namespace {

// Adds one plan entry straight to CAD_CONTAS, past the plan window's checks, so a test can also
// store an incomplete entry such as day 45 or supplier 0. The defaults alone give a complete entry
// that yields a bill.
void plano(int codigo, const QString& descricao, int dia = 10, int fornecedor = 5, const QString& valor = "100.00",
           const QString& empresa = "1 - LOJA CENTRO")
{
    // The values follow the column list, not the parameter order: the supplier goes before the day
    // here and after it in the signature.
    cx().executa("INSERT INTO CAD_CONTAS (PCM_COD, PCM_EMP, PCM_OBS, PCM_FOR, PCM_DIA, PCM_DESC, PCM_VALOR) VALUES "
                 "(?, ?, 'SALA 1', ?, ?, ?, ?)",
                 {codigo, empresa, fornecedor, dia, descricao, valor});
}

// The bills of a month: due date, description and value.
QString doMes(const QString& mes)
{
    // Fields are joined by commas and bills by spaces. The value has a decimal comma of its own,
    // so 20.5 ends a bill as ",20,5".
    QStringList l;
    // The code is padded to three places in CON_DESC, so ordering by description also orders by
    // code: "  7 - ALUGUEL" comes before " 12 - TAXAS".
    for (core::Registros r = cx().consulta(
             "SELECT CON_VENC, CON_DESC, CON_VALOR FROM CONTAS WHERE CON_MES = ? ORDER BY CON_DESC, CON_ID", {mes});
         !r.eof(); r.proximo())
        l << r.campo(0).toDate().toString("dd/MM/yyyy") + "," + r.texto(1) + "," + r.texto(2);
    return l.join(' ');
}

struct MensaisPagar : ContasPagar {
    MensaisPagar()
    {
        // Plan entries left over would create extra bills, and a deleted bill left over could keep
        // one from being created.
        for (const char* t : {"CAD_CONTAS", "CONTAS_PAGAR_EXCLUIDAS"})
            cx().executa(QString("DELETE FROM ") + t);
        // This number ends up in CON_LOG of the bills created on opening.
        core::sessao().COD_OPERADOR = "12";
        concede();
    }
    // "Gerar contas fixas" for a month typed in the month box.
    void geraPara(const QString& mes)
    {
        digita("MskMes", mes);
        abas()->setCurrentIndex(1);
        clica("Command1");
    }
};

TEST_F(MensaisPagar, AberturaCriaAContaDoMesUmaVezComSeusCampos)
{
    plano(7, "ALUGUEL");
    plano(12, "TAXAS", 5, 5, "20.5", "2 - ARMAZEM SUL");
    // The second opening finds both bills already made, so the count below stays at 2. The three
    // grid rows are the heading, an empty row and bill 7; TAXAS belongs to firm 2 and is created
    // but not listed.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_TRUE(naTela([&] {
            // The view shows them (the firm box on firm 1).
            EXPECT_EQ(w<core::Grade>("GrdPagar")->Rows(), 3);
        }));
    const core::Registros r = cx().consulta(
        "SELECT CON_MES, CON_LOJA, CON_VENC, CON_DESC, CON_OBS, CON_CREDOR, CON_STATUS, CON_LOG, CON_DOCT, CON_VALOR, "
        "CON_VARPAC FROM CONTAS ORDER BY CON_DESC");
    ASSERT_EQ(r.quantidade(), 2);
    QStringList linha;
    for (int c = 0; c < r.colunas(); ++c)
        linha << r.texto(c);
    // The log text holds the code right-aligned in six places, the operator in four, then date and
    // time. CON_LOJA is just the number in front of "1 - LOJA CENTRO".
    EXPECT_EQ(linha, (QStringList {"12/26", "1", "10/12/2026", "  7 - ALUGUEL", "SALA 1", "5", "N",
                                   "CAD. MENS.     7  12 14/12/26 23:10:05", "Mensal", "100", "100"}));
    EXPECT_EQ(doMes("12/26"), "10/12/2026,  7 - ALUGUEL,100 05/12/2026, 12 - TAXAS,20,5");
    EXPECT_EQ(cx().consulta("SELECT CON_LOJA FROM CONTAS WHERE CON_DESC = ' 12 - TAXAS'").texto(0), "2");
}

// Day 31 or 30 falls back to the last day of a shorter month, 29 in February 2024 and 28 in
// February 2023, and day 0 becomes day 1. March keeps 31 and 30 apart.
TEST_F(MensaisPagar, DiaDoVencimentoAjustadoAoMes)
{
    plano(7, "ALUGUEL", 31);
    plano(8, "AGUA", 0);
    plano(9, "LUZ", 30);
    struct Caso {
        const char* mes;
        const char* esperado;
    };
    EXPECT_TRUE(naTela([&] {
        for (const Caso& c : {Caso {"0426", "30/04/2026,  7 - ALUGUEL,100 01/04/2026,  8 - AGUA,100 "
                                            "30/04/2026,  9 - LUZ,100"},
                              Caso {"0224", "29/02/2024,  7 - ALUGUEL,100 01/02/2024,  8 - AGUA,100 "
                                            "29/02/2024,  9 - LUZ,100"},
                              Caso {"0223", "28/02/2023,  7 - ALUGUEL,100 01/02/2023,  8 - AGUA,100 "
                                            "28/02/2023,  9 - LUZ,100"},
                              Caso {"0327", "31/03/2027,  7 - ALUGUEL,100 01/03/2027,  8 - AGUA,100 "
                                            "30/03/2027,  9 - LUZ,100"}}) {
            SCOPED_TRACE(c.mes);
            testsupport::ScriptedInteraction roteiro;
            geraPara(c.mes);
            roteiro.verifyDone();
            // The month is typed without its slash, "0426", but stored and shown as "04/26".
            const QString mes = QString(c.mes).left(2) + "/" + QString(c.mes).mid(2);
            EXPECT_EQ(doMes(mes), c.esperado);
            // The month box is not changed; the view shows the month.
            EXPECT_EQ(w<core::MascaraEdit>("MskMes")->text(), mes);
            EXPECT_EQ(w<core::Grade>("GrdPagar")->Rows(), 5);
        }
    }));
}

TEST_F(MensaisPagar, MesmoCodigoExistenteOuGuardadoEmExcluidasNaoCriaDeNovo)
{
    // Two entries of one code: only the first.
    plano(7, "ALUGUEL");
    plano(7, "ALUGUEL DUPLICADO");
    // A bill of the month of any status or firm already counts.
    plano(8, "AGUA");
    // Firm, status and the text after the code differ from entry 8, yet this bill still stands for
    // it.
    cx().executa("INSERT INTO CONTAS (CON_ID, CON_LOJA, CON_MES, CON_VENC, CON_DESC, CON_DOCT, CON_STATUS) VALUES "
                 "(900, '2', '12/26', '2026-12-01', '  8 - AGUA ANTIGA', 'Mensal', 'E')");
    // A deleted bill kept with the same data.
    plano(9, "LUZ", 15, 5, "30");
    cx().executa("INSERT INTO CONTAS_PAGAR_EXCLUIDAS (CON_ID, CON_LOJA, CON_MES, CON_VENC, CON_DESC, CON_VALOR, "
                 "CON_VARPAC, CON_LOG, CON_DOCT, CON_CREDOR, CON_STATUS) VALUES (1, '1', '12/26', '2026-12-15', "
                 "'  9 - LUZ', 30, 30, 'CAD. MENS.     9   1 01/12/26 08:00:00', 'Mensal', 5, 'N')");
    // Kept, but with another value: made again.
    plano(10, "GAS", 15, 5, "40");
    cx().executa("INSERT INTO CONTAS_PAGAR_EXCLUIDAS (CON_ID, CON_LOJA, CON_MES, CON_VENC, CON_DESC, CON_VALOR, "
                 "CON_VARPAC, CON_LOG, CON_DOCT, CON_CREDOR, CON_STATUS) VALUES (2, '1', '12/26', '2026-12-15', "
                 "' 10 - GAS', 35, 35, 'CAD. MENS.    10   1 01/12/26 08:00:00', 'Mensal', 5, 'N')");
    EXPECT_TRUE(naTela([] {}));
    // Code 9 is absent because its deleted bill matches the plan. AGUA ANTIGA was inserted without
    // a value and reads as 0.
    EXPECT_EQ(doMes("12/26"), "10/12/2026,  7 - ALUGUEL,100 01/12/2026,  8 - AGUA ANTIGA,0 15/12/2026, 10 - GAS,40");
}

TEST_F(MensaisPagar, EntradaSemFornecedorSemValorOuDiaAcimaDe31NaoCriaEGerarDizQuais)
{
    plano(7, "ALUGUEL");
    plano(8, "AGUA", 45);
    plano(9, "LUZ", 10, 0);
    plano(10, "GAS", 10, 5, "0");
    EXPECT_TRUE(naTela([&] {
        // Opening the window has already skipped the three incomplete entries; the message that
        // names them is expected only from the button.
        EXPECT_EQ(doMes("12/26"), "10/12/2026,  7 - ALUGUEL,100");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO,
                       "Contas fixas sem fornecedor, sem valor ou com dia acima de 31 não geradas: 8 - AGUA; 9 - LUZ; "
                       "10 - GAS",
                       Button::Ok);
        geraPara("0127");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(doMes("01/27"), "10/01/2027,  7 - ALUGUEL,100");
}

TEST_F(MensaisPagar, DuasConexoesAoMesmoTempoCriamCadaContaUmaVez)
{
    plano(7, "ALUGUEL");
    plano(8, "AGUA");
    // The other connection generates the same month as the window does on opening. It reports 2
    // created, so the window must add none and each code ends with one bill.
    testsupport::AoMesmoTempoQueOutroTerminal(
        [](core::Conexao& outra) {
            const finance::payables::ContasMensais feito =
                finance::payables::GeraContasMensais(outra, "12/26", "3", AGORA);
            EXPECT_EQ(feito.criadas, 2);
        },
        [&] { EXPECT_TRUE(naTela([] {})); });
    EXPECT_EQ(doMes("12/26"), "10/12/2026,  7 - ALUGUEL,100 10/12/2026,  8 - AGUA,100");
}

} // namespace
