// The own firm's monthly service notes from the older NF-e window: the
// password layout of "GERAR NOTAS MES", the run with its questions and
// prompts, the customer selection form, the notes written in one transaction.
#include "nfe_legacy/entry/cenarionotafisc.h"
#include "support/bancodeteste.h"

#include "nfe_legacy/transmission/frmclientesparanota.h"
#include "nfe_legacy/transmission/notasmesnotafisc.h"

#include "core/erros.h"
#include "core/segredos.h"
#include "widgets/twips.h"

#include <QCheckBox>

#include <thread>

using namespace cenarionotafisc;
using nfe_legacy::transmission::FRMCLIENTESPARANOTA;

namespace {

// The script matches these texts against what the form shows, so a change of wording in the form
// has to be made here too.
const QString DIGITE = "DIGITE A SENHA PARA GERAR AS NOTAS DO MES DA TOVIN.";
const QString INVALIDA = "SENHA INVALIDA, VOCÊ NÃO TEM AUTORIZAÇÃO PARA EMITIR NOTAS DO MÊS DA TOVIN";
const QString CORRETA = "SENHA CORRETA, DESEJA REALMENTE GERAR AS NOTAS DO MES ?";
const QString NAO_DIGITADA = "Senha não digitada, deseja verificar ?";
const QString DO_MES = "DESEJA EMITIR AS NOTAS DO MES DE MARÇO ?";
const QString OUTRO_MES = "DESEJA SELECIONAR OUTRO MES PARA A EMISSÃO ?";
const QString VERIFIQUE = "VERIFIQUE OS CLIENTES QUE VÃO TER SUAS NOTAS EMITIDAS";
const QString GERAR = "DESEJA GERAR AS NOTAS DO MES ?";
const QString SIMPLES = " DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL, NÃO GERA DIREITO A CRÉDITO "
                        "FISCAL DE ICMS, DE ISS E DE IPI, PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$...; "
                        "CORRESPONDENTE A ALICOTA DE ...%, NOS TERMOS DO ART.23 DA LC 123/2006.";

// Fixture for the monthly run: one own firm, customers on each side of every condition for being
// billed, a settings file and one earlier note. The helpers below mostly queue expected dialogs
// first and click afterwards, since the dialogs appear inside the click.
struct NotasMes : NotaFisc {
    NotasMes()
    {
        cx().executa("DELETE FROM ITEM_NFE");
        // The constraint of the failure test belongs to the table and outlives the test's data, so
        // it is dropped here as well as in the destructor. Left in place, it would refuse the item
        // of note 43 in other tests.
        soltaFalha();
        // The CNPJ is the one configura writes by default, and the run finds its issuer by it.
        firma({1, "tovinex servicos", "11.222.333/0001-81", "123456", "S"});
        configura("TOVIN123");
        // Eligible and selected: ALFA (SP, 1500.5), BETA (RJ, 2000); eligible,
        // not selected: DELTA. Never billed: zero amount, inactive, not by boleto.
        cliente(10, "alfa", "SP", "1500.5", "S");
        cliente(11, "beta", "rj", "2000", "S");
        cliente(12, "gama", "SP", "0", "S");
        // DELTA meets every condition but is not marked, so it shows in the selection form without
        // an X and gets no note.
        cliente(9, "delta", "SP", "5000", "N");
        cliente(14, "epsilon", "SP", "70", "S", "I");
        cliente(15, "zeta", "SP", "80", "S", "A", "N");
        // The firm's highest number is in another series.
        nota(1, 2, 40, "S", "VENDA");
    }
    ~NotasMes() override { soltaFalha(); }
    // IF EXISTS lets this run whether or not a test has added the constraint.
    static void soltaFalha() { cx().executa("ALTER TABLE ITEM_NFE DROP CONSTRAINT IF EXISTS falha_notas_mes"); }
    // Writes the settings file the run reads. It may be called again while the form is open: the
    // tests do so between two runs, and the new values count from the next click.
    void configura(const QString& senha, const QString& cnpj = "11.222.333/0001-81")
    {
        core::ini().ARQUIVO_CONFIG = "C:\\CONFIG_korvanto.INI";
        // An empty password is stored as an empty record instead of being passed through
        // RegistroSenha, which gives the test of a setting without a password.
        const QString registro = senha.isEmpty() ? QString() : core::RegistroSenha(senha);
        amb.escreve("C:\\CONFIG_korvanto.INI", ("IP:127.0.0.1\r\nNFE_NOTAS_MES_CNPJ:" + cnpj
                                                 + "\r\nNFE_NOTAS_MES_UF:SP\r\nNFE_NOTAS_MES_MUNICIPIO:3550308\r\n"
                                                   "NFE_NOTAS_MES_SENHA:" + registro + "\r\n")
                                                    .toUtf8());
    }
    static void cliente(int codigo, const QString& nome, const QString& uf, const QString& limite, const QString& nota,
                        const QString& status = "A", const QString& boleto = "S")
    {
        // CLILIMITE holds the amount to be billed. Names and city are stored in small letters, so
        // the capitals seen in the selection form come from the form.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLICID, CLIUF, CLILIMITE, CLIBOLETO, CLISTATUS, "
                     "CLINOTA) VALUES (?, ?, ?, 'campinas', ?, ?, ?, ?, ?)",
                     {codigo, nome, nome + " ltda", uf, limite, boleto, status, nota});
    }
    QPushButton* botao() { return w<QPushButton>("CMDNOTASMES"); }
    QLineEdit* caixaSenha() { return w<QLineEdit>("TXTSENHANOTASMES"); }
    // Positions are compared in twips, because the layout is defined in them and not in pixels.
    int topo(QWidget* c) { return core::PixelsParaTwips(c->y(), c); }
    // The frame's layout: the three tops, the frame's height, the box shown.
    QString leiaute(FrmNotaFisc& form)
    {
        // Pending layout and show events are handled first, otherwise the positions read below
        // could still be the old ones.
        QCoreApplication::processEvents();
        return QString("%1 %2 %3 %4 %5")
            .arg(topo(botao()))
            .arg(topo(form.cmdImportExport))
            .arg(topo(form.CMDSAIR))
            .arg(core::PixelsParaTwips(form.frameAcoes->height(), form.frameAcoes))
            .arg(caixaSenha()->isVisible() ? "caixa" : "-");
    }
    // Everything expected must be queued before this call. The check straight after the click
    // makes sure that this click used up every queued dialog, so a missing one is reported at the
    // step it belongs to.
    void clicaGerar(ScriptedInteraction& roteiro)
    {
        QTest::mouseClick(botao(), Qt::LeftButton);
        roteiro.verifyDone();
    }
    // The box opened and the password typed.
    void digitaSenha(ScriptedInteraction& roteiro, const QString& senha)
    {
        roteiro.expect(Icon::Critical, "ATENÇÃO", DIGITE, Button::Ok);
        clicaGerar(roteiro);
        QTest::keyClicks(caixaSenha(), senha);
    }
    // Unlocked with the right password, Yes to the run.
    void desbloqueia(ScriptedInteraction& roteiro, Button resposta = Button::Yes)
    {
        // Typed in small letters; the box turns them into capitals, which then match TOVIN123.
        digitaSenha(roteiro, "tovin123");
        // Only queued here. The question appears at the caller's next clicaGerar, so the caller
        // can add the later dialogs of the run behind it.
        roteiro.expect(Icon::Question, "ATENÇÃO", CORRETA, resposta, Button::No);
    }
    // The steps after the month: the warning, the selection form (worked by
    // selecao), the last question answered with resposta.
    void selecionaEGera(ScriptedInteraction& roteiro, const std::function<void(FRMCLIENTESPARANOTA&)>& selecao,
                        Button resposta = Button::Yes)
    {
        roteiro.expect(Icon::Critical, "ATENÇÃO", VERIFIQUE, Button::Ok);
        // The work on the form is done inside its modal loop. With an empty selecao the form is
        // opened and left as it is, so the customers already marked are billed.
        roteiro.expectModal("FRMCLIENTESPARANOTA", [selecao](QDialog* d) {
            return testsupport::trabalhaNoFormulario<FRMCLIENTESPARANOTA>(d, [&](FRMCLIENTESPARANOTA& s) {
                if (selecao)
                    selecao(s);
            });
        });
        roteiro.expect(Icon::Question, "ATENÇÃO", GERAR, resposta, Button::No);
    }
    static QStringList notasDoMes()
    {
        QStringList l;
        // Selecting by the nature of the operation leaves out the fixture's note 40, which is a
        // VENDA.
        core::Registros r = cx().consulta(
            "SELECT NFE_SERIE, NFE_NUMERO, NFE_DESTINATARIO, NFE_TOTALPRODUTOS, NFE_TOTALNOTA, NFE_UF, NFE_MUNICIPIO, "
            "DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s'), NFE_STATUS, NFE_SITUACAO, NFE_TIPODOC, NFE_FORMAPAG, "
            "NFE_MODFRETE, NFE_CODNUMERICO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NATUOPER = 'PRESTACAO DE SERVICO' "
            "ORDER BY NFE_NUMERO");
        for (; !r.eof(); r.proximo()) {
            QStringList c;
            for (int k = 0; k < r.colunas() - 1; ++k)
                c << r.texto(k);
            // The random part of the key is the last column. Only its length of three is checked,
            // and the loop above leaves it out of the text because the tests can't know its value.
            EXPECT_EQ(r.texto(r.colunas() - 1).size(), 3);
            l << c.join('|');
        }
        return l;
    }
    static QString itens()
    {
        // Gives one text for all items: fields joined by ":", items by a blank, ordered by note
        // code so that the comparison does not depend on the order of the rows.
        return valor("SELECT GROUP_CONCAT(CONCAT_WS(':', ITEMNFE_COD, ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_CFOP, ITEMNFE_CFOPFORA, "
                     "ITEMNFE_QTD, ITEMNFE_NCM, ITEMNFE_PRODVALUNI, ITEMNFE_PRODVALTOT, ITEMNFE_TIPO) ORDER BY ITEMNFE_COD SEPARATOR ' ') "
                     "FROM ITEM_NFE");
    }
    static QStringList linhas(const core::Grade* g)
    {
        QStringList l;
        // Leaves out the titles in row 0 and the blank row at the end of the grid.
        for (int i = 1; i < g->Rows() - 1; ++i) {
            QStringList c;
            for (int k = 0; k < g->Cols(); ++k)
                c << g->TextMatrix(i, k);
            l << c.join('|');
        }
        return l;
    }
};

// The two layouts and the unlocking: the box opened with its message, an empty
// box (Yes keeps it, No closes it), Enter moving to the button, a wrong
// password (typed in upper case), the right one answered No, an empty
// setting, a password of 5,000 characters; nothing written by any of them.
TEST_F(NotasMes, LeiauteESenha)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(1);
        EXPECT_EQ(botao()->text(), "GERAR NOTAS MES");
        // Closed, the three buttons stand 420 twips apart. Open, they start 300 lower and only 360
        // apart, so the last button and the frame's height each grow by 180 (1560 to 1740, 2115 to
        // 2295).
        EXPECT_EQ(leiaute(form), "720 1140 1560 2115 -");

        roteiro.expect(Icon::Critical, "ATENÇÃO", DIGITE, Button::Ok);
        clicaGerar(roteiro);
        EXPECT_EQ(leiaute(form), "1020 1380 1740 2295 caixa");
        EXPECT_EQ(QApplication::focusWidget(), caixaSenha());

        // With the box open and empty the click asks before anything is checked. Yes leaves the
        // box as it is, No puts the closed layout back.
        roteiro.expect(Icon::Question, "Atenção", NAO_DIGITADA, Button::Yes, Button::No);
        clicaGerar(roteiro);
        EXPECT_EQ(leiaute(form), "1020 1380 1740 2295 caixa");
        roteiro.expect(Icon::Question, "Atenção", NAO_DIGITADA, Button::No, Button::No);
        clicaGerar(roteiro);
        EXPECT_EQ(leiaute(form), "720 1140 1560 2115 -");

        digitaSenha(roteiro, "errada");
        EXPECT_EQ(caixaSenha()->text(), "ERRADA");
        // Enter only moves the focus. No dialog may come up and the box stays open; the password
        // is judged by the click further down.
        QTest::keyClick(caixaSenha(), Qt::Key_Return);
        roteiro.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), botao());
        EXPECT_EQ(leiaute(form), "1020 1380 1740 2295 caixa");
        roteiro.expect(Icon::Critical, "ATENÇÃO", INVALIDA, Button::Ok);
        clicaGerar(roteiro);
        // A wrong password closes the box and empties it, so the next attempt begins again with
        // the first click.
        EXPECT_EQ(leiaute(form), "720 1140 1560 2115 -");
        EXPECT_EQ(caixaSenha()->text(), "");

        // Even with the right password, No ends the run before any question about the month, and
        // the closed layout returns.
        desbloqueia(roteiro, Button::No);
        clicaGerar(roteiro);
        EXPECT_EQ(leiaute(form), "720 1140 1560 2115 -");

        // A password of this length has to be refused with the ordinary message, like any other
        // wrong one.
        digitaSenha(roteiro, QString(5000, 'T'));
        roteiro.expect(Icon::Critical, "ATENÇÃO", INVALIDA, Button::Ok);
        clicaGerar(roteiro);

        // With no password in the settings nothing unlocks the run, not even the one that was
        // right a moment ago.
        configura("");
        digitaSenha(roteiro, "TOVIN123");
        roteiro.expect(Icon::Critical, "ATENÇÃO", INVALIDA, Button::Ok);
        clicaGerar(roteiro);
    }));
    roteiro.verifyDone();
    EXPECT_EQ(notasDoMes(), QStringList());
}

// The current month: the selection form in name order with its total, two
// notes numbered on from the firm's highest number in any series, all in
// series 1, dated now, the Simples text alone, the amounts, the CFOPs by state,
// the key from the control; the count after the commit.
TEST_F(NotasMes, MesCorrente)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(1);
        desbloqueia(roteiro);
        roteiro.expect(Icon::Question, "ATENÇÃO", DO_MES, Button::Yes, Button::No);
        selecionaEGera(roteiro, [](FRMCLIENTESPARANOTA& s) {
            EXPECT_TRUE(s.CHKDESCRICAO->isChecked());
            // GAMA, EPSILON and ZETA are missing although their mark is 'S': the amount, the
            // status and the boleto condition shut them out. Amounts are shown with three
            // decimals, so 1500.5 reads 1.500,500.
            EXPECT_EQ(linhas(s.GRIDCLIENTES),
                      (QStringList {"|9|DELTA|DELTA LTDA|CAMPINAS|SP|5.000,000",
                                    "X|11|BETA|BETA LTDA|CAMPINAS|RJ|2.000,000",
                                    "X|10|ALFA|ALFA LTDA|CAMPINAS|SP|1.500,500"}));
            // Only the rows with an X count: 2000 + 1500.5 = 3500.5, without DELTA's 5000.
            EXPECT_EQ(s.lbltotal->text(), "Total a emitir: 3.500,500");
        });
        roteiro.expect(Icon::Information, "ATENÇÃO", "2 NOTAS GERADAS COM SUCESSO.", Button::Ok);
        clicaGerar(roteiro);
        (void)form;
    }));
    roteiro.verifyDone();
    // Numbers go on from 40, the highest of the firm although it is in series 2. State and
    // municipality are those of the settings, so the note to BETA of RJ also has SP; the date and
    // hour are the test clock's.
    EXPECT_EQ(notasDoMes(),
              (QStringList {"1|41|10|1500,5|1500,5|SP|3550308|2026-03-02 09:30:00|N||1 - Saida|0-À Vista|9 - Sem Frete",
                            "1|42|11|2000|2000|SP|3550308|2026-03-02 09:30:00|N||1 - Saida|0-À Vista|9 - Sem Frete"}));
    // ALFA is in the state of the settings, SP, and gets CFOP 5933. BETA, stored as "rj", is
    // outside it and gets 6933. Each item carries the code of its note, series and number
    // together.
    EXPECT_EQ(itens(), "001000000041:1:999999999:5933:5933:1:99999999:1.500,500:1.500,500:NORMAL "
                       "001000000042:1:999999999:6933:6933:1:99999999:2.000,000:2.000,000:NORMAL");
    // For the current month the text has no reference to a month in front.
    EXPECT_EQ(valor("SELECT NFE_INFOADD FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 41"), SIMPLES);
    const QString codigo = valor("SELECT NFE_CODNUMERICO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 41");
    const QString chave = valor("SELECT NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 41");
    // The parts are the state, year and month, CNPJ, model, series, number, emission type and the
    // code from the note, filled with zeros to eight digits.
    EXPECT_TRUE(chave.startsWith("NFe" "35" "2603" "11222333000181" "55" "001" "000000041" "1" "00000" + codigo)) << chave.toStdString();
    // The letters NFe and 44 digits. The prefix checked above covers 46 characters, so the one
    // left is the check digit.
    EXPECT_EQ(chave.size(), 47);
    EXPECT_EQ(valor("SELECT CONCAT(COUNT(*)) FROM DUPLICATA_NFE"), "0");
    // The stored amounts with three decimals and a point.
    EXPECT_EQ(valor("SELECT CONCAT(NFE_TOTALPRODUTOS = 1500.5, NFE_TOTALNOTA = 1500.5) FROM NOTA_FISCAL_ELETRONICA "
                    "WHERE NFE_NUMERO = 41"),
              "11");
}

// Another month: an earlier one carries its reference, next year's January
// none; bad months and years are asked again after their messages; notes of
// that month already there are asked about; No to another month stops.
TEST_F(NotasMes, OutroMes)
{
    // One run for another month: the answers to the month prompt and to the year prompt in order,
    // and the text expected before the Simples text.
    struct Caso {
        const char* nome;
        QStringList meses;   // answers, the last one valid
        QStringList anos;
        QString referencia;
    };
    // The clock stands in March 2026. January 2026 is past and gets its reference, January 2027
    // lies ahead and gets none. A month of one digit is accepted, while 2029 is refused although
    // it is a well-formed year.
    const Caso casos[] = {
        {"earlier month", {"13", "", "1x", "1"}, {"2026"}, "REFERENTE AO MES DE JANEIRO"},
        {"next year's January", {"01"}, {"20x9", "2029", "202", "2027"}, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Without this the second case would also find the two notes of the first, and the joined
        // text below would hold four entries instead of two.
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NATUOPER = 'PRESTACAO DE SERVICO'");
        cx().executa("DELETE FROM ITEM_NFE");
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
            aba(1);
            desbloqueia(roteiro);
            roteiro.expect(Icon::Question, "ATENÇÃO", DO_MES, Button::No, Button::No);
            roteiro.expect(Icon::Question, "ATENÇÃO", OUTRO_MES, Button::Yes, Button::No);
            // Every answer but the last is refused, so each of those is followed by the message
            // and then by the same prompt again.
            for (int i = 0; i < caso.meses.size(); ++i) {
                roteiro.expectInput("DIGITE O MES", caso.meses[i]);
                if (i + 1 < caso.meses.size())
                    roteiro.expect(Icon::Critical, "ATENÇÃO", "MES INVALIDO, VERIFIQUE", Button::Ok);
            }
            for (int i = 0; i < caso.anos.size(); ++i) {
                // The first prompt is expected to offer 2026, the clock's year; the repeated ones
                // carry no such expectation.
                roteiro.expectInput("DIGITE O ANO", caso.anos[i], i == 0 ? std::optional<QString>("2026") : std::nullopt);
                if (i + 1 < caso.anos.size())
                    roteiro.expect(Icon::Critical, "ATENÇÃO", "ANO INVALIDO, VERIFIQUE", Button::Ok);
            }
            selecionaEGera(roteiro, {});
            roteiro.expect(Icon::Information, "ATENÇÃO", "2 NOTAS GERADAS COM SUCESSO.", Button::Ok);
            clicaGerar(roteiro);
        }));
        roteiro.verifyDone();
        // The reference is joined straight to the Simples text, which begins with its own blank.
        // The two notes of the run have the same text, so their order in the result does not
        // matter.
        EXPECT_EQ(valor("SELECT GROUP_CONCAT(NFE_INFOADD SEPARATOR '#') FROM NOTA_FISCAL_ELETRONICA "
                        "WHERE NFE_NATUOPER = 'PRESTACAO DE SERVICO'"),
                  caso.referencia + SIMPLES + "#" + caso.referencia + SIMPLES);
    }

    // The notes of this month are there (dated now, whatever month they
    // refer to): the question, No writes nothing.
    ScriptedInteraction roteiro;
    // The two notes of the last case are still in the table. They refer to January 2027 but were
    // issued in March 2026, and that is what the question about March looks at.
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        aba(1);
        desbloqueia(roteiro);
        roteiro.expect(Icon::Question, "ATENÇÃO", DO_MES, Button::Yes, Button::No);
        roteiro.expect(Icon::Question, "ATENÇÃO", "NOTAS DO MÊS JA GERADAS, DESEJA GERAR NOVAMENTE ?", Button::No,
                       Button::No);
        clicaGerar(roteiro);
        // No other month: the run stops.
        desbloqueia(roteiro);
        roteiro.expect(Icon::Question, "ATENÇÃO", DO_MES, Button::No, Button::No);
        roteiro.expect(Icon::Question, "ATENÇÃO", OUTRO_MES, Button::No, Button::No);
        clicaGerar(roteiro);
    }));
    roteiro.verifyDone();
    // Both runs ended without writing, so only the two notes of the last case are counted.
    EXPECT_EQ(valor("SELECT CONCAT(COUNT(*)) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NATUOPER = 'PRESTACAO DE SERVICO'"),
              "2");
}

// The selection form: its orders, a customer toggled (written at once, the
// total following); everyone deselected: nothing generated.
TEST_F(NotasMes, SelecaoDeClientes)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        aba(1);
        desbloqueia(roteiro);
        roteiro.expect(Icon::Question, "ATENÇÃO", DO_MES, Button::Yes, Button::No);
        selecionaEGera(roteiro, [&](FRMCLIENTESPARANOTA& s) {
            // Reads column 1, the customer code, from top to bottom, so each order can be compared
            // as one short text.
            const auto codigos = [&s] {
                QStringList l;
                for (int i = 1; i < s.GRIDCLIENTES->Rows() - 1; ++i)
                    l << s.GRIDCLIENTES->TextMatrix(i, 1);
                return l.join(',');
            };
            EXPECT_EQ(codigos(), "9,11,10") << "by name, descending";
            // The two order boxes exclude each other: ticking one unticks the other.
            QTest::mouseClick(s.CHKCODIGO, Qt::LeftButton);
            EXPECT_FALSE(s.CHKDESCRICAO->isChecked());
            EXPECT_EQ(codigos(), "11,10,9") << "by code, descending";
            // The second click leaves neither box ticked, and the list then goes by amount, the
            // smallest first.
            QTest::mouseClick(s.CHKCODIGO, Qt::LeftButton);
            EXPECT_EQ(codigos(), "10,11,9") << "by amount: 1500.5, 2000, 5000";
            // The customer is added behind the form's back and shows only after the refresh. The
            // order by amount is kept, so OMEGA with 10 comes first.
            cliente(16, "omega", "SP", "10", "N");
            QTest::mouseClick(s.CMDATUALIZAR, Qt::LeftButton);
            EXPECT_EQ(codigos(), "16,10,11,9");
            QTest::mouseClick(s.CHKDESCRICAO, Qt::LeftButton);
            EXPECT_EQ(codigos(), "16,9,11,10");
            // Toggle DELTA on, then everyone off.
            const auto duplo = [&s](int linha) {
                // The model does not count the title row, so grid row 2 is model row 1. Column 2
                // only gives the mouse a cell to hit.
                const QModelIndex i = s.GRIDCLIENTES->model()->index(linha - 1, 2);
                QTest::mouseDClick(s.GRIDCLIENTES->viewport(), Qt::LeftButton, {},
                                   s.GRIDCLIENTES->visualRect(i).center());
            };
            // Row 1 is OMEGA, so row 2 is DELTA. Its 5000 raises the total from 3500.5 to 8500.5.
            duplo(2);
            EXPECT_EQ(s.GRIDCLIENTES->TextMatrix(2, 0), "X");
            EXPECT_EQ(valor("SELECT CLINOTA FROM CLIENTES WHERE CLICOD = 9"), "S");
            EXPECT_EQ(s.lbltotal->text(), "Total a emitir: 8.500,500");
            // These rows are DELTA, BETA and ALFA, the three marked ones. OMEGA was never marked,
            // so nobody is left.
            for (int linha : {2, 3, 4})
                duplo(linha);
            EXPECT_EQ(s.GRIDCLIENTES->TextMatrix(3, 0), "");
            EXPECT_EQ(s.lbltotal->text(), "Total a emitir: 0,000");
            // In code order: 9, 10 and 11 are now N, and 16 was N from the start. Customers 12, 14
            // and 15 keep their S, because the form does not list them and must not touch them.
            EXPECT_EQ(valor("SELECT GROUP_CONCAT(CLINOTA ORDER BY CLICOD) FROM CLIENTES"), "N,N,N,S,S,S,N");
        });
        // The last question is still asked and answered Yes; the message then tells that no
        // customer was found to bill.
        roteiro.expect(Icon::Information, "ATENÇÃO", "NENHUMA NOTA FOI GERADA, VERIFIQUE OS CLIENTES", Button::Ok);
        clicaGerar(roteiro);
    }));
    roteiro.verifyDone();
    // The one note is the fixture's number 40.
    EXPECT_EQ(valor("SELECT CONCAT(COUNT(*)) FROM NOTA_FISCAL_ELETRONICA"), "1");
    EXPECT_EQ(valor("SELECT CONCAT(COUNT(*)) FROM ITEM_NFE"), "0");
}

// No own firm of the setting's CNPJ: the message, nothing written; a failure
// at the third customer: the server's refusal, no note of the run.
TEST_F(NotasMes, SemFirmaEFalhaNoMeio)
{
    configura("TOVIN123", "99.999.999/0001-99");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        aba(1);
        desbloqueia(roteiro);
        // The issuer is looked up before the month is asked, so no further dialog is queued.
        roteiro.expect(Icon::Critical, "ATENÇÃO", "Tovinex NÃO CADASTRADA, VERIFIQUE", Button::Ok);
        clicaGerar(roteiro);

        configura("TOVIN123");
        // With DELTA marked the run has three notes, 41 to 43, so the refused item comes after two
        // notes were already written.
        cx().executa("UPDATE CLIENTES SET CLINOTA = 'S' WHERE CLICOD = 9");
        // The third note's item (number 43) is refused.
        cx().executa("ALTER TABLE ITEM_NFE ADD CONSTRAINT falha_notas_mes CHECK (ITEMNFE_COD <> '001000000043')");
        desbloqueia(roteiro);
        roteiro.expect(Icon::Question, "ATENÇÃO", DO_MES, Button::Yes, Button::No);
        selecionaEGera(roteiro, {});
        // 4025 is the MariaDB error for a failed CHECK constraint.
        roteiro.expect(Icon::Critical, "Atenção",
                       "O banco de dados recusou a operação, que não foi concluída (erro 4025).", Button::Ok);
        clicaGerar(roteiro);
    }));
    roteiro.verifyDone();
    // Only the fixture's note 40 is left: the two notes and items written before the refusal were
    // rolled back with the third.
    EXPECT_EQ(valor("SELECT CONCAT(COUNT(*)) FROM NOTA_FISCAL_ELETRONICA"), "1");
    EXPECT_EQ(valor("SELECT CONCAT(COUNT(*)) FROM ITEM_NFE"), "0");
}

// Two workstations generating at once: distinct numbers, all notes written.
TEST_F(NotasMes, DuasEstacoesAoMesmoTempo)
{
    // Read once, before the thread starts; both runs then only read this same object.
    const nfe_legacy::transmission::ConfiguracaoNotasMes config = nfe_legacy::transmission::LeConfiguracaoNotasMes();
    ASSERT_EQ(config.uf, "SP");
    const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
    const core::ParametrosConexao p {platform::chaves::DriverOdbcPadrao, s.host,
                                     testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha, s.porta};
    std::string erro;
    // The second workstation has its own connection, opened, used and closed inside the thread. An
    // exception leaving the thread would end the whole test program, so its text is kept and
    // checked after the join.
    std::thread outra([&] {
        try {
            core::Conexao c(QStringLiteral("OUTRA_ESTACAO"));
            QString e;
            if (!c.abre(core::TextoConexao(p), &e))
                throw core::Erro(e);
            nfe_legacy::transmission::GravaNotasMes(c, "1", config, AGORA.date(), AGORA);
            c.fecha();
        } catch (const std::exception& e) {
            erro = e.what();
        }
    });
    // This check must not leave the test early: the thread refers to local variables and has to be
    // joined first. The function asks nothing about notes already there, so both runs write their
    // two.
    EXPECT_EQ(nfe_legacy::transmission::GravaNotasMes(cx(), "1", config, AGORA.date(), AGORA), 2);
    outra.join();
    EXPECT_EQ(erro, "");
    // Two runs that read the same highest number would both write 41 and 42. The four different
    // numbers show that one waits for the other, whichever comes first.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(NFE_NUMERO ORDER BY NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA "
                    "WHERE NFE_NATUOPER = 'PRESTACAO DE SERVICO'"),
              "41,42,43,44");
    EXPECT_EQ(valor("SELECT CONCAT(COUNT(*)) FROM ITEM_NFE"), "4");
}

} // namespace
