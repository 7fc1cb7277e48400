// Duplicata printing: the free series of "Impressão de Duplicatas", the pages
// of a launch from the double click on the open list, the double click's
// other paths, read back from the positioned-text channel and the server.
#include "janelareceber.h"

#include "finance/receivables/duplicatas.h"
#include "finance/receivables/tabulacao.h"

#include "core/globais_arquivos.h"
#include "support/textoimpresso.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/impressoras.h"

namespace {

using testsupport::duploClique;

// Shown whenever the operator answers No to one of the "deseja verificar ?" questions.
const QString CANCELADO = "Processo de impressão de duplicatas cancelado";
// Asked both by the free series and by the double click on the list, which do not accept the same
// characters: "123/4-5" passes in the series, while "12/3" and "5-5" are refused after a double
// click.
const QString PEDE_OS = "Digite o numero da OS ou NFE aos quais estas duplicatas pertencem:";
// Warning for a printer dialog left without a choice. Printing still goes on, using the default
// printer.
const QString SEM_IMPRESSORA =
    "Impressora não escolhida. A impressão irá para a impressora padrão configurada no Windows.";

// Replaces the machine's printers with two fixed names, so the results do not depend on where the
// tests run. The object installs itself globally and must outlive all printing, after which its
// destructor takes it out again.
struct CatalogoDuplicatas final : core::CatalogoImpressoras {
    CatalogoDuplicatas() { core::instalaCatalogoImpressoras(this); }
    ~CatalogoDuplicatas() override { core::instalaCatalogoImpressoras(nullptr); }
    QStringList nomes() const override { return {"EPSON", "PADRAO"}; }
    // Different from EPSON, the printer the tests choose, so the recorded name tells a choice from
    // the fallback.
    QString padrao() const override { return "PADRAO"; }
};

// Spells out the gaps of the fixed layout as a count, which is easier to check than a run of
// blanks inside a literal.
QString brancos(int n) { return QString(n, u' '); }

// One printed text as X, Y, font and text.
struct Impresso {
    int x, y;
    QString texto;
};

// Adds to the receivables fixture a printer catalogue, a recorder of the printed texts and two
// complete customers. The helpers below queue the expected dialogs in the order the program shows
// them; the click that starts the printing comes afterwards.
struct Duplicatas : ContasReceber {
    CatalogoDuplicatas catalogo;
    // Collects each text with its position, size, job and printer. The tests read pages from here.
    testsupport::TextoImpresso impresso;

    Duplicatas()
    {
        cx().executa("DELETE FROM TABULACAO");
        // The chosen printer is kept globally, so it is reset before and after each test to stop a
        // choice from carrying over.
        core::reiniciaImpressoraAtual();
        configura("S");
        cliente(7, "ANA");
        // Customer 7 has a CNPJ, no CPF and an IE with digits.
        cx().executa("UPDATE CLIENTES SET CLIRAZ = 'ANA COMERCIO LTDA', CLIEND = 'RUA A, 10', CLICID = 'ITU', "
                     "CLICEP = '13300-000', CLIUF = 'SP', CLICNPJ = '11.222.333/0001-81', CLICPF = '', "
                     "CLIIE = '123.456.789.012' WHERE CLICOD = 7");
        cliente(8, "BETO");
        // Customer 8 is the opposite: only a CPF, and "ISENTO" as IE, which has no digits to
        // print.
        cx().executa("UPDATE CLIENTES SET CLIRAZ = 'BETO SILVA', CLIEND = 'RUA B, 2', CLICID = 'SALTO', "
                     "CLICEP = '13320-000', CLIUF = 'SP', CLICNPJ = '', CLICPF = '123.456.789-09', CLIIE = 'ISENTO' "
                     "WHERE CLICOD = 8");
        concede();
    }
    ~Duplicatas() override { core::reiniciaImpressoraAtual(); }

    // The pages printed: per job, its texts with X, Y; every text in Courier New 11.
    QList<QList<Impresso>> paginas() const
    {
        QList<QList<Impresso>> p;
        int trabalho = -1;
        for (const testsupport::TextoImpresso::Texto& t : impresso.textos()) {
            EXPECT_EQ(t.tamanho, 11.0) << t.texto.toStdString();
            // Each page is sent as its own job, so a change in the job number starts a new page.
            // Starting from -1 makes the first text open the first page.
            if (t.trabalho != trabalho) {
                p.append(QList<Impresso>());
                trabalho = t.trabalho;
            }
            p.last().append({t.x, t.y, t.texto});
        }
        return p;
    }
    QStringList impressoras() const
    {
        // One printer name for each job, split by the same rule as paginas(), so entry i here
        // belongs to page i there.
        QStringList l;
        int trabalho = -1;
        for (const auto& t : impresso.textos())
            if (t.trabalho != trabalho) {
                l << t.impressora;
                trabalho = t.trabalho;
            }
        return l;
    }

    // The steps of a series as the operator answers them.
    void escolheCliente(testsupport::ScriptedInteraction& r, const char* codigo)
    {
        r.expectModal("FrmPesquisaAvancada", [codigo](QDialog*) {
            // The search window hands over its result through this global. Setting it and
            // accepting does what picking a customer in the window would do.
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(QDialog::Accepted);
        });
    }
    void escolheImpressora(testsupport::ScriptedInteraction& r, const QString& nome)
    {
        r.expectModal("FrmEscolheImpressora", [nome](QDialog* d) {
            // An empty name stands for the operator leaving the window without choosing. Otherwise
            // the name is selected and the window's own button pressed, so the dialog sets its
            // result itself.
            if (nome.isEmpty())
                return int(QDialog::Rejected);
            d->findChild<QComboBox*>("cmbImpr")->setCurrentText(nome);
            d->findChild<QPushButton*>("cmdImprimir")->click();
            return d->result();
        });
    }
    void verifica(testsupport::ScriptedInteraction& r, const QString& pergunta, Button resposta)
    {
        r.expect(Icon::Question, platform::programTitle(), pergunta, resposta, Button::Yes);
        // No ends the whole operation with the cancelled notice. After a Yes the program asks for
        // the same value again, and the caller has to script that second question.
        if (resposta == Button::No)
            r.expect(Icon::Critical, ATENCAO, CANCELADO, Button::Ok);
    }
    void imprimir(testsupport::ScriptedInteraction& r, Button resposta = Button::Yes)
    {
        r.expect(Icon::Question, platform::programTitle(), "Deseja imprimir as duplicatas ?", resposta, Button::No);
    }
    void pagina(testsupport::ScriptedInteraction& r, const QString& documento, Button resposta = Button::Yes)
    {
        // Asked once for every installment, after the general question. A No here skips that page
        // alone.
        r.expect(Icon::Question, platform::programTitle(), "Deseja imprimir a duplicata '" + documento + "' ?",
                 resposta, Button::No);
    }
    // A whole series of installments (due date, value), printed on EPSON.
    void serie(testsupport::ScriptedInteraction& r, const char* cli, const QString& os,
               const QList<std::pair<QString, QString>>& parcelas)
    {
        // The order is customer, OS, number of installments, then date and value for each one, and
        // at last the printing questions. The number of installments is taken from the list, so
        // the script always matches it.
        escolheCliente(r, cli);
        r.expectInput(PEDE_OS, os, QString());
        r.expectInput("Digite a quantidade de parcelas", QString::number(parcelas.size()), QString("1"));
        for (int i = 0; i < parcelas.size(); ++i) {
            r.expectInput("Digite a data de vencimento da parcelas numero " + QString::number(i + 1), parcelas[i].first);
            r.expectInput("Digite o valor da parcelas numero " + QString::number(i + 1), parcelas[i].second, QString());
        }
        imprimir(r);
        // The free series shows this notice before the printer window. Printing from the double
        // click goes straight to the window.
        r.expect(Icon::Critical, ATENCAO, "Escolha a impressora", Button::Ok);
        escolheImpressora(r, "EPSON");
        // Document numbers are the OS, a slash and the installment counted from 1, such as "55/2".
        for (int i = 0; i < parcelas.size(); ++i)
            pagina(r, os + "/" + QString::number(i + 1));
    }
};

void confereTextos(const QList<Impresso>& vistos, const QList<Impresso>& esperados)
{
    // Stops this helper when the counts differ, so the loop cannot read past the end of the
    // shorter list.
    ASSERT_EQ(vistos.size(), esperados.size());
    for (qsizetype i = 0; i < vistos.size(); ++i) {
        // Puts the expected text into any failure message, so a wrong position can be traced to
        // its field.
        SCOPED_TRACE(esperados[i].texto.toStdString());
        EXPECT_EQ(vistos[i].x, esperados[i].x);
        EXPECT_EQ(vistos[i].y, esperados[i].y);
        EXPECT_EQ(vistos[i].texto, esperados[i].texto);
    }
}

// The fixed page of 15/03/2020 for customer 7.
QList<Impresso> paginaFixaAna(const QString& valor, const QString& documento, const QString& venc,
                              const QString& extenso)
{
    // In this layout several fields share one text and are held apart by blanks. The value is
    // filled to 11 characters and the document to 12: "10,50" gets six blanks, then 19 more before
    // the document. The month is filled to nine characters, and the year shows its last two
    // digits.
    return {{7900, 2000, "15" + brancos(13) + "Março    " + brancos(22) + "20"},
            {4600, 2900, valor.leftJustified(11) + brancos(19) + documento.leftJustified(12) + brancos(14) + venc},
            {5250, 4450, "ANA COMERCIO LTDA"},
            {4700, 4800, "RUA A, 10"},
            {4700, 5150, "ITU"},
            {7200, 5150, "13300-000" + brancos(13)},
            {9200, 5150, "SP" + brancos(20)},
            {5250, 5800, "11.222.333/0001-81"},
            {9200, 5800, "123.456.789.012" + brancos(8)},
            {5000, 6300, extenso}};
}

// ---- The free series --------------------------------------------------------

TEST_F(Duplicatas, SerieNoLayoutFixoComCnpjECpf)
{
    EXPECT_TRUE(naTela([&] {
        ASSERT_FALSE(w("Command4")->isHidden());
        testsupport::ScriptedInteraction roteiro;
        // The OS may hold slashes and hyphens here, and "10,5" has to come out as "10,50".
        serie(roteiro, "7", "123/4-5", {{"12/04/2020", "10,5"}});
        clica("Command4");
        roteiro.verifyDone();
        testsupport::ScriptedInteraction outro;
        serie(outro, "8", "9", {{"12/04/2020", "200"}});
        clica("Command4");
        outro.verifyDone();
    }));
    // Read after the window has closed. Both series are in the same recorder, one page each, in
    // printing order.
    const auto p = paginas();
    ASSERT_EQ(p.size(), 2);
    confereTextos(p[0], paginaFixaAna("10,50", "123/4-5/1", "12/04/2020", "### DEZ REAIS E CINQUENTA CENTAVOS ###"));
    // Only a CPF: in the CNPJ place; an IE without digits prints nothing but its blanks.
    ASSERT_EQ(p[1].size(), 10);
    EXPECT_EQ(p[1][7].texto, "123.456.789-09");
    EXPECT_EQ(p[1][8].texto, brancos(8));
    EXPECT_EQ(p[1][9].texto, "### DUZENTOS REAIS ###");
    EXPECT_EQ(impressoras(), QStringList({"EPSON", "EPSON"}));
}

TEST_F(Duplicatas, SerieNasPosicoesGuardadasInserePadraoUmaVez)
{
    // Switches from the fixed layout to the positions kept in TABULACAO.
    cx().executa("UPDATE CONFIGURA SET CONF_DUPLICATA_TABULACAO = 'S'");
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction roteiro;
        serie(roteiro, "7", "77", {{"12/04/2020", "150,00"}});
        clica("Command4");
        roteiro.verifyDone();
        // The table was emptied by the fixture, so these 15 rows were inserted by the first print
        // itself.
        EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM TABULACAO WHERE TABU_NOTA = 'DUPLICATA'").texto(0), "15");
        // A moved field is printed where it now is; the defaults are not inserted again.
        cx().executa("UPDATE TABULACAO SET TABU_COLUNA = '100', TABU_LINHA = '200' WHERE TABU_CAMPO = 'NOME'");
        testsupport::ScriptedInteraction outro;
        // The second print finds the positions already there, so it must use the changed row and
        // leave the count at 15.
        serie(outro, "8", "78", {{"12/04/2020", "2,00"}});
        clica("Command4");
        outro.verifyDone();
        EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM TABULACAO WHERE TABU_NOTA = 'DUPLICATA'").texto(0), "15");
    }));
    const auto p = paginas();
    ASSERT_EQ(p.size(), 2);
    // With stored positions each field is a text of its own, without filling blanks. The date is
    // split into day, month number and two-digit year, where the fixed layout writes the month as
    // a word.
    confereTextos(p[0], {{7900, 2000, "15"},
                         {8200, 2000, "03"},
                         {8500, 2000, "20"},
                         {4600, 2900, "150,00"},
                         {5500, 2900, "77/1"},
                         {6000, 2900, "12/04/2020"},
                         {5250, 4450, "ANA COMERCIO LTDA"},
                         {4700, 4800, "RUA A, 10"},
                         {4700, 5150, "ITU"},
                         {7200, 5150, "13300-000"},
                         {9200, 5150, "SP"},
                         {5250, 5800, "11.222.333/0001-81"},
                         {9200, 5800, "123.456.789.012"},
                         {5000, 6300, "### CENTO E CINQUENTA REAIS ###"}});
    ASSERT_EQ(p[1].size(), 14);
    // Entry 6 is the name, now at the position written by the UPDATE above rather than at 5250,
    // 4450.
    EXPECT_EQ(p[1][6].x, 100);
    EXPECT_EQ(p[1][6].y, 200);
    EXPECT_EQ(p[1][11].texto, "123.456.789-09");
    EXPECT_EQ(p[1][12].texto, "");   // "ISENTO": no digits
}

// The refusals of the series, each answered Yes and then right, or No.
struct CasoRecusa {
    const char* nome;
    // The usable values are exactly "55", "2", "18/05/2020" and "10,5". The test recognises the
    // refused field by comparing with these literals, so a case must change one field and keep the
    // other three as they are.
    const char* os;
    const char* quantidade;
    const char* venc2;
    const char* valor1;
    // The question expected for the refused field; the wording depends on the kind of error.
    const char* pergunta;
};

class RecusasDaSerie : public Duplicatas, public testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusasDaSerie, SimPedeDeNovoNaoCancela)
{
    const CasoRecusa& c = GetParam();
    // Each case runs twice in the same test: Yes must ask for the value again and let the series
    // go on, No must cancel it on the spot.
    for (const Button resposta : {Button::Yes, Button::No}) {
        SCOPED_TRACE(resposta == Button::Yes ? "Yes" : "No");
        EXPECT_TRUE(naTela([&] {
            testsupport::ScriptedInteraction r;
            escolheCliente(r, "7");
            r.expectInput(PEDE_OS, QString::fromUtf8(c.os));
            if (QString(c.os) != "55") {
                verifica(r, c.pergunta, resposta);
                // Nothing follows a cancellation, so the script is complete here: the button is
                // pressed, the script checked and the rest of the questions left out.
                if (resposta == Button::No)
                    return clica("Command4"), r.verifyDone();
                r.expectInput(PEDE_OS, QString("55"));
            }
            // The last argument is the text already offered in the input box.
            r.expectInput("Digite a quantidade de parcelas", QString::fromUtf8(c.quantidade), QString("1"));
            if (QString(c.quantidade) != "2") {
                verifica(r, c.pergunta, resposta);
                if (resposta == Button::No)
                    return clica("Command4"), r.verifyDone();
                r.expectInput("Digite a quantidade de parcelas", QString("2"), QString("1"));
            }
            // The date offered is 28 days after the one before it. From today, 15/03/2020, that is
            // 12/04/2020, and from the typed 20/04/2020 it is 18/05/2020 for the second
            // installment.
            r.expectInput("Digite a data de vencimento da parcelas numero 1", QString("20/04/2020"), QString("12/04/2020"));
            r.expectInput("Digite o valor da parcelas numero 1", QString::fromUtf8(c.valor1), QString());
            if (QString(c.valor1) != "10,5") {
                verifica(r, c.pergunta, resposta);
                if (resposta == Button::No)
                    return clica("Command4"), r.verifyDone();
                r.expectInput("Digite o valor da parcelas numero 1", QString("10,5"), QString());
            }
            r.expectInput("Digite a data de vencimento da parcelas numero 2", QString::fromUtf8(c.venc2),
                          QString("18/05/2020"));
            if (QString(c.venc2) != "18/05/2020") {
                verifica(r, c.pergunta, resposta);
                if (resposta == Button::No)
                    return clica("Command4"), r.verifyDone();
                r.expectInput("Digite a data de vencimento da parcelas numero 2", QString("18/05/2020"),
                              QString("18/05/2020"));
            }
            r.expectInput("Digite o valor da parcelas numero 2", QString("3"), QString());
            // The corrected series is declined at the printing question, so neither of the two
            // runs starts a job and the count after the loop can be zero.
            imprimir(r, Button::No);
            clica("Command4");
            r.verifyDone();
        }));
    }
    EXPECT_EQ(impresso.trabalhosIniciados(), 0);
}

// The date cases use the first due date, 20/04/2020: the 19th comes before it, and 31/04 does not
// exist. A value must have a comma, so "10.50" is refused, and 21 is the first quantity above the
// limit.
INSTANTIATE_TEST_SUITE_P(
    Casos, RecusasDaSerie,
    testing::Values(
        CasoRecusa {"os_com_letra", "12A", "2", "18/05/2020", "10,5", "Valor invalido, deseja verificar ?"},
        CasoRecusa {"os_vazia", "", "2", "18/05/2020", "10,5", "Valor invalido, deseja verificar ?"},
        CasoRecusa {"vinte_e_uma", "55", "21", "18/05/2020", "10,5", "Maximo de parcelas é 20, deseja verificar ?"},
        CasoRecusa {"quantidade_com_letra", "55", "2x", "18/05/2020", "10,5", "Valor invalido, deseja verificar ?"},
        CasoRecusa {"segunda_antes_da_primeira", "55", "2", "19/04/2020", "10,5", "Data invalida, deseja verificar ?"},
        CasoRecusa {"data_inexistente", "55", "2", "31/04/2020", "10,5", "Data invalida, deseja verificar ?"},
        CasoRecusa {"valor_com_ponto", "55", "2", "18/05/2020", "10.50", "Valor invalido, deseja verificar ?"},
        CasoRecusa {"valor_com_aspas", "55", "2", "18/05/2020", "1'0", "Valor invalido, deseja verificar ?"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Duplicatas, ClienteInvalidoENaoParaUmaPaginaEImpressoraPadrao)
{
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction r;
        escolheCliente(r, "999");
        // An unknown customer code leads back to the search window, which is why it is scripted
        // again with customer 7.
        verifica(r, "Cliente invalido, deseja verificar ?", Button::Yes);
        escolheCliente(r, "7");
        r.expectInput(PEDE_OS, QString("123"));
        r.expectInput("Digite a quantidade de parcelas", QString("3"), QString("1"));
        for (int i = 1; i <= 3; ++i) {
            // i + 3 gives the months April, May and June for the three installments.
            r.expectInput("Digite a data de vencimento da parcelas numero " + QString::number(i), QString("12/0%1/2020").arg(i + 3));
            r.expectInput("Digite o valor da parcelas numero " + QString::number(i), QString("1,00"), QString());
        }
        imprimir(r);
        r.expect(Icon::Critical, ATENCAO, "Escolha a impressora", Button::Ok);
        // The window is left without a choice, so the warning follows and the pages go to PADRAO.
        escolheImpressora(r, QString());
        r.expect(Icon::Critical, ATENCAO, SEM_IMPRESSORA, Button::Ok);
        pagina(r, "123/1");
        // Refusing the second page does not end the series: the third is still offered and
        // printed, which makes two jobs, for 123/1 and 123/3.
        pagina(r, "123/2", Button::No);
        pagina(r, "123/3");
        clica("Command4");
        r.verifyDone();
    }));
    const auto p = paginas();
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(p[0][1].texto.contains("123/1")) << p[0][1].texto.toStdString();
    EXPECT_TRUE(p[1][1].texto.contains("123/3")) << p[1][1].texto.toStdString();
    EXPECT_TRUE(p[1][1].texto.endsWith("12/06/2020")) << p[1][1].texto.toStdString();
    EXPECT_EQ(impressoras(), QStringList({"PADRAO", "PADRAO"}));
}

TEST_F(Duplicatas, ValorForaDosPadroesEOsLonga)
{
    // Far beyond the 12 characters reserved for the document, to show that the text is not cut and
    // pushes the due date to the right.
    const QString os(40, u'9');
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction r;
        serie(r, "7", os, {{"12/04/2020", "1000000,00"}});
        clica("Command4");
        r.verifyDone();
    }));
    const auto p = paginas();
    ASSERT_EQ(p.size(), 1);
    // The value has 12 characters, one more than its column, so it gets no filling and only the
    // fixed 19 blanks follow it.
    EXPECT_EQ(p[0][1].texto, "1.000.000,00" + brancos(19) + os + "/1" + brancos(14) + "12/04/2020");
    // One million is outside the range the words cover, so this sentence is printed in their place
    // while the page comes out as usual.
    EXPECT_EQ(p[0][9].texto, "### NÚMERO FORA DOS PADRÕES VÁLIDOS ! ###");
    EXPECT_EQ(receber(), "");
}

// ---- The words and the documents --------------------------------------------

TEST(ExtensoDaDuplicata, DivideAcimaDeSessentaPelaMetadeArredondadaAoPar)
{
    // Length of the text and expected length of its first line; the second line takes the rest.
    struct Caso { int tamanho, primeira; };
    // Up to 60 characters stay on one line. Above that the cut is at half the length, with halves
    // going to the even number: 61 / 2 = 30.5 gives 30, 63 / 2 = 31.5 gives 32 and 65 / 2 = 32.5
    // gives 32.
    for (const Caso c : {Caso {60, 60}, Caso {61, 30}, Caso {62, 31}, Caso {63, 32}, Caso {65, 32}}) {
        QString texto;
        // Changing letters make a cut at the wrong place visible, which a single repeated letter
        // would not.
        for (int i = 0; i < c.tamanho; ++i)
            texto += QChar(u'A' + i % 26);
        const QStringList l = finance::receivables::LinhasExtensoDuplicata(texto);
        EXPECT_EQ(l[0], texto.left(c.primeira)) << c.tamanho;
        EXPECT_EQ(l[1], texto.mid(c.primeira)) << c.tamanho;
    }
    // One is the singular case: "REAL" instead of "REAIS".
    EXPECT_EQ(finance::receivables::ExtensoDuplicata(core::Decimal(1)), "### UM REAL ###");
}

TEST(DocumentosDaDuplicata, PadroesDoCnpjCpfEIe)
{
    using finance::receivables::CnpjCpfDuplicata;
    // The CNPJ is preferred when both numbers are given.
    EXPECT_EQ(CnpjCpfDuplicata("11222333000181", "123"), "11.222.333/0001-81");
    // Only the digits count. There are 13 here, so a zero is put in front to reach the 14 of a
    // CNPJ before the punctuation is added.
    EXPECT_EQ(CnpjCpfDuplicata("1.222.333/0001-81", ""), "01.222.333/0001-81");
    EXPECT_EQ(CnpjCpfDuplicata("", "123.456.789-09"), "123.456.789-09");
    // A CNPJ without digits counts as missing, so the CPF is used, filled from 10 to 11 digits.
    EXPECT_EQ(CnpjCpfDuplicata(" - ", "1234567890"), "012.345.678-90");
    EXPECT_EQ(CnpjCpfDuplicata("", "ISENTO"), "");
    EXPECT_EQ(finance::receivables::IeDuplicata("123456789012"), "123.456.789.012");
    // Five digits are filled with zeros to twelve, whereas a text without digits gives an empty
    // result instead of zeros.
    EXPECT_EQ(finance::receivables::IeDuplicata("12.345"), "000.000.012.345");
    EXPECT_EQ(finance::receivables::IeDuplicata("ISENTO"), "");
}

// ---- The double click on the open list --------------------------------------

struct DuploClique : Duplicatas {
    DuploClique()
    {
        // One launch of 100 in three installments, with ids 21 to 23 and due dates in March, April
        // and May. All carry the same note, whose three blanks matter to the receiving tab.
        for (int p = 1; p <= 3; ++p)
            guarda({.id = 20 + p, .parcela = p, .venc = p == 1 ? "2020-03-10" : p == 2 ? "2020-04-10" : "2020-05-11",
                    .varpac = 33.33, .documento = "D", .valor = 100, .obs = "OBS   VELHA"});
        cx().executa("UPDATE CONTAS_RECEBER SET COR_MES = '03/20'");
        // The last installment takes the remaining cent: 33,33 + 33,33 + 33,34 = 100.
        cx().executa("UPDATE CONTAS_RECEBER SET COR_VARPAC = 33.34 WHERE COR_ID = 23");
    }
    core::Grade* pagar() { return w<core::Grade>("GrdPagar"); }
    int linhaDe(int id)
    {
        // Row 0 is the header and the last row is not an entry, so both are left out of the
        // search. A missing id gives -1.
        for (int l = 1; l <= pagar()->Rows() - 2; ++l)
            if (pagar()->TextMatrix(l, 0) == QString::number(id))
                return l;
        return -1;
    }
    // Looks the column up by its title, so the tests do not depend on the order of the columns.
    int coluna(const char* titulo) { return core::ColunaPorTitulo(pagar(), QString::fromUtf8(titulo)).toInt(); }
    void completar(testsupport::ScriptedInteraction& r, Button resposta)
    {
        // First question after a double click outside the notes column, or after the note question
        // has been answered No.
        r.expect(Icon::Question, ATENCAO, "Deseja completar os dados?", resposta, Button::Yes);
    }
    QString observacoes()
    {
        // The notes of all entries in id order, which shows whether a change reached one
        // installment or the whole launch.
        QStringList l;
        for (core::Registros r = cx().consulta("SELECT COR_OBS FROM CONTAS_RECEBER ORDER BY COR_ID"); !r.eof();
             r.proximo())
            l << r.texto(0);
        return l.join('|');
    }
};

TEST_F(DuploClique, ObservacaoDaParcelaMudaOLancamentoInteiro)
{
    EXPECT_TRUE(naTela([&] {
        const int l = linhaDe(23);
        ASSERT_GT(l, 0);
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, "Deseja editar a observação ?", Button::Yes, Button::No);
        // The box offers the current note. In the new one each quote becomes a blank, so next to
        // the existing blanks there are two on either side of OBS.
        r.expectInput("Observação: ", QString("NOVA 'OBS' (X)"), QString("OBS   VELHA"));
        duploClique(*pagar(), l, coluna("Observações"));
        r.verifyDone();
        EXPECT_EQ(pagar()->TextMatrix(l, coluna("Observações")), "NOVA  OBS  (X)");
    }));
    // Only installment 23 was clicked, yet all three rows hold the new note.
    EXPECT_EQ(observacoes(), "NOVA  OBS  (X)|NOVA  OBS  (X)|NOVA  OBS  (X)");
}

TEST_F(DuploClique, ObservacaoLongaRecusadaNadaGravado)
{
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, "Deseja editar a observação ?", Button::Yes, Button::No);
        // The answer has 2003 characters against a limit of 1000, so it is refused and both the
        // grid and the table keep the old note.
        r.expectInput("Observação: ", "\"A'" + QString(2000, u'B'));
        r.expect(Icon::Critical, ATENCAO, "Observação aceita no máximo 1000 caracteres, verifique.", Button::Ok);
        duploClique(*pagar(), linhaDe(23), coluna("Observações"));
        r.verifyDone();
        EXPECT_EQ(pagar()->TextMatrix(linhaDe(23), coluna("Observações")), "OBS   VELHA");
    }));
    EXPECT_EQ(observacoes(), "OBS   VELHA|OBS   VELHA|OBS   VELHA");
}

TEST_F(DuploClique, ObservacaoRespondidaNaoSegueParaORecebimento)
{
    EXPECT_TRUE(naTela([&] {
        const int l = linhaDe(23);
        testsupport::ScriptedInteraction r;
        // Declining to edit the note does not end the double click; it goes on with the usual
        // question about completing the data.
        r.expect(Icon::Question, ATENCAO, "Deseja editar a observação ?", Button::No, Button::No);
        completar(r, Button::No);
        duploClique(*pagar(), l, coluna("Observações"));
        r.verifyDone();
        // The row is green, the others white.
        pagar()->setRow(l);
        // The colour is read from the current cell, so row and column are set first. 65280 is
        // 0x00FF00, pure green.
        pagar()->setCol(3);
        EXPECT_EQ(pagar()->CellBackColor(), 65280);
        // The setting off: the receiving tab with today and the value.
        EXPECT_EQ(abas()->currentIndex(), 4);
        EXPECT_EQ(w<QLineEdit>("TXTCODIGO")->text(), "23");
        EXPECT_EQ(w<core::MascaraEdit>("MskPago")->Text(), "15/03/2020");
        EXPECT_EQ(w<QLineEdit>("TxtDocPag")->text(), "D");
        EXPECT_EQ(w<QLineEdit>("TxtDescriPago")->text(), pagar()->TextMatrix(l, 2));
        EXPECT_EQ(w<QLabel>("lblsubtotal")->text(), "33,34");
        // The run of blanks in the stored note appears as a line break in this multi-line box.
        EXPECT_EQ(w<QPlainTextEdit>("TxtObsPag")->toPlainText(), "OBS\nVELHA");
        EXPECT_EQ(w<core::MascaraEdit>("mskDtVenc")->Text(), "11/05/2020");
        EXPECT_EQ(QApplication::focusWidget(), w("MskPago"));
    }));
}

TEST_F(DuploClique, CompletarOsDadosAbreOLancamentoPelaPrimeiraParcela)
{
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction r;
        completar(r, Button::Yes);
        duploClique(*pagar(), linhaDe(23), coluna("Valor"));
        r.verifyDone();
        EXPECT_EQ(abas()->currentIndex(), 3);
        // The click was on installment 23, but the launch opens by its first installment, 21, with
        // all three in the grid.
        EXPECT_EQ(w<QLineEdit>("txtCod")->text(), "21");
        // Two rows of this grid are not installments, hence the subtraction.
        EXPECT_EQ(w<core::Grade>("GrdParc")->Rows() - 2, 3);
        EXPECT_EQ(QApplication::focusWidget(), w("TxtDoc"));
    }));
}

TEST_F(DuploClique, DuplicatasDoLancamentoComOUltimoValorORestante)
{
    // With this setting on, a No to completing the data leads to the question about printing
    // instead of going directly to the receiving tab.
    cx().executa("UPDATE CONFIGURA SET CONF_IMPRIME_DUPLICATA_DUPLO_CLIQUE = 'S'");
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction r;
        completar(r, Button::No);
        r.expect(Icon::Question, ATENCAO, "Deseja imprimir as duplicatas?", Button::Yes, Button::Yes);
        // A slash is accepted in the free series but not here, so the number is asked for again
        // and 55 is given.
        r.expectInput(PEDE_OS, QString("12/3"));
        verifica(r, "Valor invalido, deseja verificar ?", Button::Yes);
        r.expectInput(PEDE_OS, QString("55"));
        imprimir(r);
        escolheImpressora(r, "EPSON");
        for (int k = 1; k <= 3; ++k)
            pagina(r, "55/" + QString::number(k));
        duploClique(*pagar(), linhaDe(23), coluna("Valor"));
        r.verifyDone();
        EXPECT_EQ(abas()->currentIndex(), 1) << "printing stops before the receiving";
    }));
    const auto p = paginas();
    ASSERT_EQ(p.size(), 3);
    // Values and due dates come from the stored installments, so the operator types nothing but
    // the OS number.
    confereTextos(p[0], paginaFixaAna("33,33", "55/1", "10/03/2020", "### TRINTA E TRÊS REAIS E TRINTA E TRÊS CENTAVOS ###"));
    EXPECT_EQ(p[1][1].texto, QString("33,33").leftJustified(11) + brancos(19) + QString("55/2").leftJustified(12)
                                 + brancos(14) + "10/04/2020");
    // The last page carries the extra cent, in figures as well as in words.
    confereTextos(p[2], paginaFixaAna("33,34", "55/3", "11/05/2020",
                                      "### TRINTA E TRÊS REAIS E TRINTA E QUATRO CENTAVOS ###"));
}

TEST_F(DuploClique, LinhaSumidaNenhumaDuplicata)
{
    cx().executa("UPDATE CONFIGURA SET CONF_IMPRIME_DUPLICATA_DUPLO_CLIQUE = 'S'");
    EXPECT_TRUE(naTela([&] {
        // Deleted behind the open window: the grid still shows row 23, but the server no longer
        // has it. The launch is looked up from the clicked row, so nothing is found although 21
        // and 22 still exist.
        cx().executa("DELETE FROM CONTAS_RECEBER WHERE COR_ID = 23");
        testsupport::ScriptedInteraction r;
        completar(r, Button::No);
        r.expect(Icon::Question, ATENCAO, "Deseja imprimir as duplicatas?", Button::Yes, Button::Yes);
        r.expect(Icon::Critical, ATENCAO, "Nenhuma duplicata encontrada", Button::Ok);
        duploClique(*pagar(), linhaDe(23), coluna("Valor"));
        r.verifyDone();
        // OS refused and not corrected: cancelled.
        r.expect(Icon::Question, ATENCAO, "Deseja completar os dados?", Button::No, Button::Yes);
        r.expect(Icon::Question, ATENCAO, "Deseja imprimir as duplicatas?", Button::Yes, Button::Yes);
        r.expectInput(PEDE_OS, QString("5-5"));
        verifica(r, "Valor invalido, deseja verificar ?", Button::No);
        // Row 22 is still stored, so this click gets as far as the OS question before the No
        // cancels it.
        duploClique(*pagar(), linhaDe(22), coluna("Valor"));
        r.verifyDone();
    }));
    // Neither the vanished row nor the cancelled series may have started a job.
    EXPECT_EQ(impresso.trabalhosIniciados(), 0);
}

TEST_F(DuploClique, ListaVaziaNaoFazNada)
{
    cx().executa("DELETE FROM CONTAS_RECEBER");
    EXPECT_TRUE(naTela([&] {
        testsupport::ScriptedInteraction r;
        // An empty list still has its header and one more row, so there is something to double
        // click.
        ASSERT_EQ(pagar()->Rows(), 2);
        // Model row 0 is the first grid row below the header, which holds no entry here; the click
        // must bring up no question.
        const QModelIndex i = pagar()->model()->index(0, 3);
        QTest::mouseDClick(pagar()->viewport(), Qt::LeftButton, {}, pagar()->visualRect(i).center());
        EXPECT_TRUE(r.shown().isEmpty());
    }));
}

} // namespace
