// "Excluir" of the launch tab of the payables window, opened from its menu
// entry: the launch loaded by its code, the button pressed, the bills and
// their links read back from the server.
#include "janelapagar.h"

using namespace janelapagar;

namespace {

// Date, time and word are parted by three spaces and compared to the second, so the stamp holds
// only while the window's clock stands at this moment.
const QString CARIMBO = "14/12/2026   23:10:05   EXCLUIDA";

// Status and note of each bill, by code.
QString situacao()
{
    // One "code:status:note" per bill. An empty note keeps its colon, as in "30:N:", and a stamp
    // brings blanks of its own, so the joined text is for comparing whole, not for splitting.
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT CON_ID, CON_STATUS, CON_OBS FROM CONTAS ORDER BY CON_ID"); !r.eof();
         r.proximo())
        l << r.texto(0) + ":" + r.texto(1) + ":" + r.texto(2);
    return l.join(' ');
}

// Links as "group/bill" pairs in a fixed order: "4/31" ties bill 31 to group 4. An empty table
// gives an empty string.
QString vinculos()
{
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT COD_GRUPO, COD_CONTA FROM CONTAS_INTERMED ORDER BY COD_GRUPO, "
                                           "COD_CONTA");
         !r.eof(); r.proximo())
        l << r.texto(0) + "/" + r.texto(1);
    return l.join(' ');
}

struct ExclusaoPagar : ContasPagar {
    // "Excluir" pressed and answered Yes; the box that follows.
    void exclui(Icon icone, const QString& texto)
    {
        // The script is filled before the click, because the boxes open while the click is being
        // handled.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente excluir essa conta ?", Button::Yes, Button::No);
        roteiro.expect(icone, ATENCAO, texto, Button::Ok);
        clica("btnexcluir");
        roteiro.verifyDone();
    }
    // Success is announced under the Critical icon, so the icon alone does not tell it from a
    // refusal; the text does.
    void excluida() { exclui(Icon::Critical, "Conta(s) excluida(s) com sucesso"); }
};

TEST_F(ExclusaoPagar, TresAbertasMarcadasComUmCarimboSemVinculosETelaLimpa)
{
    lancamentoDeTres();
    // A link of group 5, foreign to the launch: it must outlive the deletion, which may take only
    // the links of group 4.
    vincula("5", {99});
    concede();
    EXPECT_TRUE(naTela([&] {
        // Loaded by its middle code: 30 and 32 must fall together with 31.
        carregaCodigo("31");
        excluida();
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "");
        // A cleared grid keeps two rows, the heading and one blank row.
        EXPECT_EQ(parcelas()->Rows(), 2);
        EXPECT_EQ(abas()->currentIndex(), 1);
        // The month views reloaded: December's open bills are gone.
        EXPECT_EQ(w<core::Grade>("GrdPagar")->Rows(), 2);
    }));
    EXPECT_EQ(situacao(), "30:E:" + CARIMBO + " 31:E:" + CARIMBO + " 32:E:" + CARIMBO);
    EXPECT_EQ(vinculos(), "5/99");
}

TEST_F(ExclusaoPagar, NaoRespondidoNaoExcluiNada)
{
    lancamentoDeTres();
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("30");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente excluir essa conta ?", Button::No, Button::No);
        clica("btnexcluir");
        roteiro.verifyDone();
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "30");
    }));
    EXPECT_EQ(situacao(), "30:N: 31:N: 32:N:");
    EXPECT_EQ(vinculos(), "4/30 4/31 4/32");
}

TEST_F(ExclusaoPagar, SegundaPagaFicaComSeuVinculo)
{
    lancamentoDeTres("S");
    concede();
    EXPECT_TRUE(naTela([&] {
        {
            testsupport::ScriptedInteraction roteiro;
            // The notice comes up while the launch is being loaded, so this script closes around
            // the load and the deletion then brings its own.
            roteiro.expect(Icon::Information, platform::programTitle(),
                           "Existem parcelas que já foram pagas, na exclusão serão excluidas somente as abertas! ",
                           Button::Ok);
            carregaCodigo("30");
            roteiro.verifyDone();
        }
        excluida();
        EXPECT_EQ(abas()->currentIndex(), 1);
    }));
    EXPECT_EQ(situacao(), "30:E:" + CARIMBO + " 31:S: 32:E:" + CARIMBO);
    EXPECT_EQ(vinculos(), "4/31");
}

TEST_F(ExclusaoPagar, ParcelaPagaEmOutroTerminalDuranteAExclusaoFicaPagaEVinculada)
{
    lancamentoDeTres();
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("30");
        // Bill 31 was open when loaded, so no notice of paid bills came up. The result must still
        // equal that of a launch loaded with 31 already paid: 30 and 32 stamped, 31 and its link
        // kept.
        testsupport::AoMesmoTempoQueOutroTerminal(
            "UPDATE CONTAS SET CON_STATUS = 'S', CON_PAG = '2026-12-14' WHERE CON_ID = 31", {}, [&] { excluida(); });
    }));
    EXPECT_EQ(situacao(), "30:E:" + CARIMBO + " 31:S: 32:E:" + CARIMBO);
    EXPECT_EQ(vinculos(), "4/31");
}

TEST_F(ExclusaoPagar, ContaMensalPeloSeuLogEJaExcluidasGuardamSeuCarimbo)
{
    const QString log = "CAD. MENS. 007 01/12/2026";
    grava({50, 1, 1, log});
    grava({51, 1, 1, log});
    // Same log as 50 and 51, but already excluded: its older stamp must not be overwritten.
    Conta antiga {52, 1, 1, log};
    antiga.status = "E";
    antiga.obs = "01/11/2026   10:00:00   EXCLUIDA";
    grava(antiga);
    grava({53, 1, 1, "CAD. MENS. 008 01/12/2026"});
    // Makes every bill monthly, 53 too, so that only the log tells 53 apart.
    cx().executa("UPDATE CONTAS SET CON_DOCT = 'Mensal'");
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("50");
        excluida();
    }));
    EXPECT_EQ(situacao(), "50:E:" + CARIMBO + " 51:E:" + CARIMBO + " 52:E:01/11/2026   10:00:00   EXCLUIDA 53:N:");
}

TEST_F(ExclusaoPagar, LogVazioExcluiSoAPropriaLinha)
{
    // Two bills with the same empty log: matching on the log alone would take 61 along with 60.
    grava({60, 1, 1, ""});
    grava({61, 1, 1, ""});
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("60");
        excluida();
    }));
    EXPECT_EQ(situacao(), "60:E:" + CARIMBO + " 61:N:");
}

TEST_F(ExclusaoPagar, CaixaVaziaOuCodigoRecusadoAvisaLimpaERecarrega)
{
    lancamentoDeTres();
    concede();
    EXPECT_TRUE(naTela([&] {
        // Empty: the Part's message, then the tab cleared and the lists reloaded.
        abas()->setCurrentIndex(3);
        clica("btnnovo");
        digita("TxtDoc", "NF 9");
        exclui(Icon::Information, "Selecione uma conta para ser excluida");
        EXPECT_EQ(w<QLineEdit>("TxtDoc")->text(), "");
        EXPECT_EQ(abas()->currentIndex(), 1);
        EXPECT_EQ(w<core::Grade>("GrdPagar")->Rows(), 3);

        // A code that is no number or no bill: refused when the box is left,
        // and "Excluir" then finds the box empty.
        struct Caso {
            const char* codigo;
            Icon icone;
            const char* aviso;
        };
        // "0" reads as a number but belongs to no bill, so it gets another message than "12a".
        for (const Caso& c : {Caso {"12a", Icon::Critical, "Código invalido, verifique"},
                              Caso {"0", Icon::Critical, "Nehum registro encontrado com esse codigo"}}) {
            SCOPED_TRACE(c.codigo);
            abas()->setCurrentIndex(3);
            digita("txtCod", c.codigo);
            testsupport::ScriptedInteraction roteiro;
            // Pressing the button takes the focus from the code box, so the refusal comes first.
            // The question still follows, and only after the Yes is the missing code told.
            roteiro.expect(c.icone, ATENCAO, c.aviso, Button::Ok);
            roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente excluir essa conta ?", Button::Yes, Button::No);
            roteiro.expect(Icon::Information, ATENCAO, "Selecione uma conta para ser excluida", Button::Ok);
            clica("btnexcluir");
            roteiro.verifyDone();
        }
    }));
    EXPECT_EQ(situacao(), "30:N: 31:N: 32:N:");
    EXPECT_EQ(vinculos(), "4/30 4/31 4/32");
}

TEST_F(ExclusaoPagar, GatilhoQueFalhaNoMeioDeixaTudoComoEstava)
{
    lancamentoDeTres();
    // The trigger refuses the removal of a link, and MySQL reports a SIGNAL as error 1644. Any
    // stamp already written must be rolled back for the statuses to read N at the end.
    cx().executa("CREATE TRIGGER falha_pagar BEFORE DELETE ON CONTAS_INTERMED FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha de teste'");
    concede();
    EXPECT_TRUE(naTela([&] {
        carregaCodigo("30");
        exclui(Icon::Critical, "O banco de dados recusou a operação, que não foi concluída (erro 1644).");
        // No success: the launch stays on the tab.
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "30");
        EXPECT_EQ(abas()->currentIndex(), 3);
    }));
    EXPECT_EQ(situacao(), "30:N: 31:N: 32:N:");
    EXPECT_EQ(vinculos(), "4/30 4/31 4/32");
}

} // namespace
