// "Importar e Exportar" opened from the main window: the paid-slip return
// file, the account statement and its fee sum on small Windows-1252 files,
// the log beside the program, the file checks and bad input.
#include "finance/slips/frmimport.h"
#include "finance/slips/arquivosbanco.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "widgets/formularios.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/impressao.h"
#include "support/lancadorgravado.h"
#include "support/outroterminal.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using finance::slips::Frmimport;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

using slipstest::campo;
using slipstest::leArquivo;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
QString titulo() { return platform::programTitle(); }
// The expected texts below derive from this instant: "02/26" in MskMes, COR_DATDOC "2026-02-03
// 09:08:07" and data_pagto "2026-02-03". Changing it means changing those too.
const QDateTime AGORA(QDate(2026, 2, 3), QTime(9, 8, 7));
const QString CONCLUIDO = QStringLiteral("Processo Concluído !");

// A data file that cannot be opened comes back as empty bytes, so it shows up as failed
// expectations in the test that uses it, not as an error here.
QByteArray dados(const char* nome)
{
    QFile f(QStringLiteral(KORVANTO_DADOS_IMPORTACAO "/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A return-file line of 400 characters with the Part's fields in place.
QString linha102(const QString& controle, const QString& numero, const QString& inteiros, const QString& centavos,
                 const QString& credito)
{
    // Positions count from 0, and each replacement must be as long as the span it covers, or the
    // line shrinks or grows and later fields move. Only controle and credito are padded here, so
    // callers pass 11 digits in numero and inteiros and 2 in centavos. The number gets a "0" after
    // it to fill 12 characters: "00000000012" becomes "000000000120", which still has to be read
    // as slip 12. "00000000150" with "00" is 150.00, and "150126" is 2026-01-15.
    QString l(400, u' ');
    l.replace(0, 3, "102");
    l.replace(37, 12, controle.leftJustified(12, ' '));
    l.replace(70, 12, numero + "0");
    l.replace(253, 11, inteiros);
    l.replace(264, 2, centavos);
    l.replace(295, 6, credito.leftJustified(6, ' '));
    return l;
}

// Each row starts with the value 99.00 and the log text 'ANTES', so a row the import left alone
// can be told from a settled one. With emi "1" the tests keep the slip in BOLETO2, otherwise in
// BOLETO.
void receber(int id, const char* documento, const char* status = "N", const char* emi = "2")
{
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_DOCUMENTO, COR_STATUS, COR_EMI, COR_LOJA, COR_VARPAC, "
                 "COR_LOG) VALUES (?, ?, ?, ?, '1', 99.00, 'ANTES')",
                 {id, documento, status, emi});
}

void boleto(const char* tabela, int idPedido)
{
    // A table name cannot be a bound parameter, so it is put into the text; callers pass literals
    // only. The empty pago is the unpaid state the tests compare with.
    cx().executa(QString("INSERT INTO %1 (id_pedido, sacado, valor, pago) VALUES (?, 'X', 10, '')")
                     .arg(tabela),
                 {idPedido});
}

// Fixture for the window tests: emptied tables, a fixed session, workstation and clock, and a
// temporary folder for the input files. A test writes its file with arquivo(), opens the window
// with naTela() and drives it with importa(), then reads the result from the database, the log and
// the recorded launches.
struct Importacao : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::LancadorGravado lancador;
    QTemporaryDir arquivos;

    Importacao()
    {
        slipstest::abreBancoVazio({"BOLETO", "BOLETO2", "CONTAS_RECEBER", "CONTAS_TMP", "FRM_AUTORIZADOS",
                                   "IT_AUTORIZADOS"});
        // Emptying the tables removes rows, not triggers. One left by a run that was cut short
        // would refuse each row update of BOLETO2 in this test.
        cx().executa("DROP TRIGGER IF EXISTS recusa_boleto2_pago");
        slipstest::sessaoDoOperador1();
        // The statement tests rely on this workstation: the rows the window writes are expected
        // with CNT_TERMINAL 'estacao-a'.
        slipstest::estacaoA(AGORA);
        testsupport::concedeFormulario("FRMIMPORT", "IMPORTAR E EXPORTAR",
                                       {{"CMDAPLIC", "S", "Importar Boletos Emitidos"},
                                        {"BTNBOLPAGO", "S", "Importar Boletos Pagos"}});
    }
    ~Importacao() override
    {
        // Runs after a failed assertion too, so the trigger does not reach the next test that
        // marks a BOLETO2 slip as paid.
        cx().executa("DROP TRIGGER IF EXISTS recusa_boleto2_pago");
        slipstest::liberaEstacao();
    }

    // The bytes are written as given, with no text conversion, so the caller decides the encoding.
    // The QFile closes on return, so the content is on disk before the window reads it, and the
    // folder goes away with the fixture.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        const QString c = arquivos.filePath(nome);
        QFile f(c);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return c;
    }
    // The path comes from a static method, so a test can fill the log before any window exists.
    static QString log() { return Frmimport::caminhoDoLog(); }
    // Callers assert the result, because the expectations inside acoes count only if the window
    // was opened and the callback ran.
    bool naTela(const std::function<void(Frmimport&)>& acoes)
    {
        return testsupport::abrePeloMenu<Frmimport>("btnimport", "Frmimport", acoes);
    }
    // Chooses the file through the window's file button, then presses the button.
    static void importa(Frmimport& f, const QString& caminho, const char* botao, ScriptedInteraction& r)
    {
        {
            // The file choice has a script of its own, and the block ends it before the button is
            // pressed. The messages the button causes are then checked against the caller's r.
            ScriptedInteraction escolha;
            escolha.expectFile(caminho);
            testsupport::clica(f, "cmdArquivo");
            escolha.verifyDone();
        }
        EXPECT_EQ(f.CaminhoArquivoImportacao(), QDir::toNativeSeparators(caminho));
        testsupport::clica(f, botao);
        r.verifyDone();
    }
};

// Opening from the main window: the boxes, the hidden wait label; closing
// sets RECEBER_CARREGADO.
TEST_F(Importacao, AberturaEFechamento)
{
    // Cleared first, so the true value at the end can only come from this opening and closing.
    core::RECEBER_CARREGADO() = false;
    ASSERT_TRUE(naTela([&](Frmimport& f) {
        EXPECT_EQ(f.windowTitle(), "Importar e Exportar");
        EXPECT_EQ(f.findChild<QLineEdit*>("TXTCART")->text(), "17");
        EXPECT_EQ(f.findChild<QLineEdit*>("MskMes")->text(), "02/26");
        EXPECT_FALSE(f.findChild<QLabel*>("LBLAGUARDE")->isVisible());
        QLineEdit* cart = f.findChild<QLineEdit*>("TXTCART");
        cart->setFocus();
        // With "17" selected, the typed letters replace it instead of being added to it; the
        // lower-case "ab" must arrive as "AB".
        cart->selectAll();
        QTest::keyClicks(cart, "ab");
        EXPECT_EQ(cart->text(), "AB");
        EXPECT_EQ(f.CaminhoArquivoImportacao(), "");
        f.reject();
    }));
    EXPECT_TRUE(core::RECEBER_CARREGADO());
}

// The return file: slip 12 settles document "0000000000012" only (not 112,
// 120, "12/1" nor a settled one), with the Part's columns; a dated line of
// another control text is processed, "USODAEMPRESA" without a date skipped,
// a zero paid value settles nothing, a number without receivable is logged,
// firm 1's slip is marked paid in BOLETO2; the log opened and the message.
TEST_F(Importacao, RetornoDeBoletosPagos)
{
    // The neighbours of 12 each catch a different wrong match: 112 a comparison by ending, 120 and
    // "12/1" one by beginning, and receivable 6 one that ignores COR_STATUS. "0000000000012" has
    // to match by its value, 12, in spite of the zeros.
    receber(12, "0000000000012");
    receber(112, "0000000000112");
    receber(120, "120");
    receber(5, "12/1");
    receber(6, "12", "S");
    receber(13, "0000000000013");
    // This document has no leading zeros and no slip row is created for it. It is still settled,
    // at 80.50, so a missing slip does not hold back the receivable.
    receber(14, "14");
    receber(15, "0000000000015");
    receber(21, "0000000000021", "N", "1");
    boleto("BOLETO", 12);
    boleto("BOLETO", 13);
    boleto("BOLETO", 15);
    boleto("BOLETO2", 21);
    {
        // The old line must be gone at the end, which shows that the log is replaced and not
        // appended to.
        QFile l(log());
        l.open(QIODevice::WriteOnly);
        l.write("linha antiga\r\n");
    }
    // The name is longer than what COR_LOG keeps: of its 33 characters the first 26 remain,
    // "RETORNO_PAGOS_DE_JANEIRO_2".
    const QString caminho = arquivo("RETORNO_PAGOS_DE_JANEIRO_2026.TXT", dados("retorno_pagos.txt"));
    ASSERT_TRUE(naTela([&](Frmimport& f) {
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), CONCLUIDO, Button::Ok);
        importa(f, caminho, "btnbolpago", r);
    }));
    // COR_PAG is the credit date from the line, while COR_DATDOC is the moment of the import.
    // CONCAT_WS skips NULL together with its separator, so the "||" proves that COR_FORMA_PAG is
    // an empty string and not NULL.
    EXPECT_EQ(campo("SELECT CONCAT_WS('|', COR_PAG, COR_DATDOC, COR_STATUS, COR_IMPORT, COR_VARPAC, COR_ACRESC, "
                    "COR_FORMA_PAG, COR_LOG, COR_VALLIQ, COR_DESCONTO, COR_TARIFA) FROM CONTAS_RECEBER WHERE COR_ID = 12"),
              "2026-01-15|2026-02-03 09:08:07|S|S|150.000|0.000||RETORNO_PAGOS_DE_JANEIRO_2|150.000|0.000|0.000");
    // Rows left alone keep 99.000 and the zero date. "0000-00-00" is a value and not NULL, so the
    // "-" of IFNULL does not appear for them.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(COR_ID, ':', COR_STATUS, ':', IFNULL(COR_PAG, '-'), ':', "
                    "CAST(COR_VARPAC AS CHAR)) ORDER BY COR_ID SEPARATOR ' ') FROM CONTAS_RECEBER"),
              "5:N:0000-00-00:99.000 6:S:0000-00-00:99.000 12:S:2026-01-15:150.000 13:N:0000-00-00:99.000 "
              "14:S:2026-01-16:80.500 15:N:0000-00-00:99.000 21:S:2026-01-15:33.070 112:N:0000-00-00:99.000 "
              "120:N:0000-00-00:99.000");
    // The slip gets the day of the import, 2026-02-03, and not the credit date 2026-01-15 that its
    // receivable gets.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id_pedido, ':', pago, ':', IFNULL(data_pagto, '-')) ORDER BY id_pedido) "
                    "FROM BOLETO"),
              "12:S:2026-02-03,13::0000-00-00,15::0000-00-00");
    EXPECT_EQ(campo("SELECT CONCAT(pago, ':', data_pagto) FROM BOLETO2"), "S:2026-02-03");
    EXPECT_EQ(leArquivo(log()), QByteArray("1           =>99=>USODAEMPRESA=>170126\r\n"));
    // A finished import launches one program, with the log as its first argument. The tests with
    // refused files expect no launch at all.
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].argumentos.value(0), log());

    // The same file again: the receivables are settled; the slips are paid again.
    ASSERT_TRUE(naTela([&](Frmimport& f) {
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), CONCLUIDO, Button::Ok);
        importa(f, caminho, "btnbolpago", r);
    }));
    EXPECT_EQ(campo("SELECT CAST(COR_VARPAC AS CHAR) FROM CONTAS_RECEBER WHERE COR_ID = 12"), "150.000");
}

// Every bank button empties the log first; the statement import and the fee
// sum write nothing into it.
TEST_F(Importacao, LogEsvaziadoPorCadaBotao)
{
    const QString extrato = arquivo("EXTRATO.TXT", dados("extrato.txt"));
    for (const char* botao : {"Impextrato", "cmdsomatarifa", "btnbolpago"}) {
        SCOPED_TRACE(botao);
        {
            // Filled again for each button; otherwise the second and third would pass on a log the
            // first had already emptied.
            QFile l(log());
            l.open(QIODevice::WriteOnly);
            l.write("1           =>99=>USODAEMPRESA=>170126\r\n");
        }
        ASSERT_TRUE(naTela([&](Frmimport& f) {
            ScriptedInteraction r;
            // The closing text differs from button to button, so only the icon, title and answer
            // are fixed here.
            r.expect(Icon::Information, titulo(), testsupport::qualquer, Button::Ok);
            importa(f, extrato, botao, r);
        }));
        EXPECT_EQ(leArquivo(log()), QByteArray());
    }
}

// The statement: header, "SALDO" and "LIQUIDACAO" lines and everything after
// "Total" left out; an amount this workstation already has (not matched)
// gets CNT_DOCT; the others new rows of this workstation, CNT_COD = CNT_ID;
// the amount that is no number counted. The fee sum of the same file.
TEST_F(Importacao, ExtratoESomaDeTarifas)
{
    // Row 500 has the amount of a statement line and belongs to this workstation, so it is
    // matched. Row 501 has the amount of the 12.50 fee but belongs to 'estacao-b': it must stay
    // unmarked, and the fee must still become a new row for 'estacao-a'.
    cx().executa("INSERT INTO CONTAS_TMP (CNT_ID, CNT_COD, CNT_VARPAC, CNT_PAG, CNT_DOCT, CNT_TERMINAL) VALUES "
                 "(500, 500, 250.00, '2026-01-07', '', 'estacao-a'), "
                 "(501, 501, 12.50, '2026-01-08', '', 'estacao-b')");
    const QString extrato = arquivo("extrato.txt", dados("extrato.txt"));
    ASSERT_TRUE(naTela([&](Frmimport& f) {
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), CONCLUIDO + "\n1 linha(s) sem valor numérico não foram importadas.",
                 Button::Ok);
        importa(f, extrato, "Impextrato", r);
        // The second button is pressed in the same window without choosing the file again, so the
        // path has to survive the import. The sum is 12.50 + 3.20 = 15.70, shown as "15,7" without
        // the final zero; the postal expense counts as a fee.
        ScriptedInteraction s;
        s.expect(Icon::Information, titulo(),
                 "SOMA TOTAL DA TARIFA = R$ 15,7\n1 linha(s) de tarifa sem valor numérico ficaram fora da soma.",
                 Button::Ok);
        testsupport::clica(f, "cmdsomatarifa");
        s.verifyDone();
    }));
    EXPECT_EQ(campo("SELECT CNT_DOCT FROM CONTAS_TMP WHERE CNT_ID = 500"), "250,00");
    EXPECT_EQ(campo("SELECT CNT_DOCT FROM CONTAS_TMP WHERE CNT_ID = 501"), "");
    // The two rows inserted above have the fixed numbers 500 and 501, so the filter leaves just
    // the rows created by the import.
    const core::Registros r = cx().consulta(
        "SELECT CNT_ID, CNT_COD, CNT_CREDOR, CNT_PAG, CNT_VENC, CAST(CNT_VARPAC AS CHAR), CNT_STATUS, CNT_DESC, CNT_OBS, "
        "CNT_TERMINAL FROM CONTAS_TMP WHERE CNT_ID > 501 ORDER BY CNT_ID");
    QStringList linhas;
    // The generated numbers are compared with each other and left out of the joined text, so the
    // expectation does not depend on the counter. The brackets make the blanks at both ends of
    // CNT_OBS visible.
    for (core::Registros c = r; !c.eof(); c.proximo()) {
        EXPECT_EQ(c.texto(0), c.texto(1));
        linhas << QStringList {c.texto(2), c.campo(3).toDate().toString("yyyy-MM-dd"),
                               c.campo(4).toDate().toString("yyyy-MM-dd"), c.texto(5), c.texto(6), c.texto(7),
                               "[" + c.texto(8) + "]", c.texto(9)}
                      .join('|');
    }
    EXPECT_EQ(linhas, QStringList({
                          u"13|2026-01-06|2026-01-06|1234.560|S|EXTRATO BRADESCO |[ PAGTO FORNECEDOR JOSÉ   DOC000001      ]|estacao-a"_qs,
                          "13|2026-01-08|2026-01-08|12.500|S|EXTRATO BRADESCO |[ TARIFA BANCARIA         TAR000003      ]|estacao-a",
                          "13|2026-01-09|2026-01-09|3.200|S|EXTRATO BRADESCO |[ DESPESA POSTAL          DSP000004      ]|estacao-a",
                      }));
}

// Two workstations importing statements at the same moment: the other's row
// (its transaction still open) is neither matched nor collided with.
TEST_F(Importacao, DuasEstacoesNoExtrato)
{
    const QString extrato = arquivo("extrato.txt", dados("extrato.txt"));
    testsupport::AoMesmoTempoQueOutroTerminal(
        [](core::Conexao& outro) {
            // Same amount and date as the first statement line, so an import that ignored
            // CNT_TERMINAL could take this row for its own.
            outro.executa("INSERT INTO CONTAS_TMP (CNT_VARPAC, CNT_PAG, CNT_DOCT, CNT_TERMINAL, CNT_DESC) VALUES "
                          "(1234.56, '2026-01-06', '', 'estacao-b', 'EXTRATO BRADESCO ')");
            // LAST_INSERT_ID() is kept per connection, so it gives this row's number whatever the
            // other workstation inserts meanwhile.
            outro.executa("UPDATE CONTAS_TMP SET CNT_COD = CNT_ID WHERE CNT_ID = LAST_INSERT_ID()");
        },
        [&] {
            // A fatal failure in here returns from the lambda only, so the checks after the two
            // imports still run.
            ASSERT_TRUE(naTela([&](Frmimport& f) {
                ScriptedInteraction r;
                r.expect(Icon::Information, titulo(), CONCLUIDO + "\n1 linha(s) sem valor numérico não foram importadas.",
                         Button::Ok);
                importa(f, extrato, "Impextrato", r);
            }));
        });
    // No 250.00 row was prepared this time, so all four numeric lines become rows of 'estacao-a'.
    // The empty CNT_DOCT shows that none was matched.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(CNT_TERMINAL, ':', CAST(CNT_VARPAC AS CHAR), ':', IFNULL(CNT_DOCT, '')) "
                    "ORDER BY CNT_TERMINAL, CNT_VARPAC) FROM CONTAS_TMP"),
              "estacao-a:3.200:,estacao-a:12.500:,estacao-a:250.000:,estacao-a:1234.560:,estacao-b:1234.560:");
    // Four rows of one workstation and one of the other: five different codes mean that neither
    // took a number the other was using.
    EXPECT_EQ(campo("SELECT COUNT(DISTINCT CNT_COD) FROM CONTAS_TMP"), "5");
    EXPECT_EQ(campo("SELECT COUNT(*) FROM CONTAS_TMP WHERE CNT_COD <> CNT_ID"), "0");
}

// Bad files, each with its message; nothing settled.
TEST_F(Importacao, ArquivosRuins)
{
    receber(12, "0000000000012");
    boleto("BOLETO", 12);
    // The three mark bytes stand before "102". Counted as part of the line, they would move each
    // field away from its fixed position. The line also has no line end, so the last line must be
    // read without one.
    const QString bom = arquivo("BOM.TXT", "\xEF\xBB\xBF" + linha102("USODAEMPRESA", "00000000012", "00000000150",
                                                                     "00", "150126")
                                                            .toUtf8());
    struct Caso {
        QString caminho;
        Icon icone;
        QString titulo;
        QString texto;
    };
    // The explicit length of 6 is needed because the literal contains a zero byte, where the
    // constructor without a length would stop.
    const QString binario = arquivo("BINARIO.TXT", QByteArray("102\0\x01\x02", 6) + QByteArray(500, '\xff'));
    const QList<Caso> casos {
        {arquivo("retorno.csv", dados("retorno_pagos.txt")), Icon::Information, titulo(), "ESCOLHA O ARQUIVO CORRETO!!"},
        {arquivo("VAZIO.TXT", ""), Icon::Information, titulo(), u"ARQUIVO ESTÁ VAZIO"_qs},
        {binario, Icon::Critical, u"Atenção"_qs,
         "O arquivo " + QDir::toNativeSeparators(binario) + u" não é um arquivo de texto; nada foi importado."_qs},
        {arquivo("CURTA.TXT", "102 BANCO 237 CURTA\r\n"), Icon::Critical, u"Atenção"_qs,
         u"Linha 1 do arquivo: o número do boleto \"           \" não é um número. Nenhuma conta foi baixada."_qs},
        {arquivo("LETRAS.TXT",
                 core::paraCp1252(linha102("USODAEMPRESA", "00000000012", "00000000150", "00", "150126") + "\r\n"
                                  + linha102("USODAEMPRESA", "00000000013", "0000000ABC0", "00", "150126"))),
         Icon::Critical, u"Atenção"_qs,
         u"Linha 2 do arquivo: o valor pago \"0000000ABC0,00\" não é um número. Nenhuma conta foi baixada."_qs},
        {arquivo("DATA.TXT", core::paraCp1252(linha102("USODAEMPRESA", "00000000012", "00000000150", "00", "310226"))),
         Icon::Critical, u"Atenção"_qs,
         u"Linha 1 do arquivo: a data do crédito \"310226\" não é uma data. Nenhuma conta foi baixada."_qs},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho.toStdString());
        ASSERT_TRUE(naTela([&](Frmimport& f) {
            ScriptedInteraction r;
            r.expect(c.icone, c.titulo, c.texto, Button::Ok);
            importa(f, c.caminho, "btnbolpago", r);
        }));
        // The same single row serves all the cases, so each one must leave it at N and 99.00 for
        // the next. The good file comes after the loop because it settles the row.
        EXPECT_EQ(campo("SELECT CONCAT(COR_STATUS, CAST(COR_VARPAC AS CHAR)) FROM CONTAS_RECEBER"), "N99.000");
        EXPECT_EQ(campo("SELECT pago FROM BOLETO"), "");
        EXPECT_TRUE(lancador.pedidos.isEmpty());
    }
    // A UTF-8 file with a byte-order mark is read with its positions in place.
    ASSERT_TRUE(naTela([&](Frmimport& f) {
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), CONCLUIDO, Button::Ok);
        importa(f, bom, "btnbolpago", r);
    }));
    // Status, value and date are joined without a separator: "S", "150.000" and "2026-01-15".
    EXPECT_EQ(campo("SELECT CONCAT(COR_STATUS, CAST(COR_VARPAC AS CHAR), COR_PAG) FROM CONTAS_RECEBER"),
              "S150.0002026-01-15");
}

// A failure at the last line's slip (the server refuses it) leaves every
// receivable and slip as it was, with a message.
TEST_F(Importacao, FalhaNaUltimaLinhaDesfazTudo)
{
    receber(12, "0000000000012");
    receber(21, "0000000000021", "N", "1");
    boleto("BOLETO", 12);
    boleto("BOLETO2", 21);
    // The trigger refuses BOLETO2 only, so the first line's slip in BOLETO can be paid before the
    // second line fails. That gives the import something to undo.
    cx().executa("CREATE TRIGGER recusa_boleto2_pago BEFORE UPDATE ON BOLETO2 FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'");
    const QString caminho = arquivo("RETORNO.TXT",
                                    core::paraCp1252(linha102("USODAEMPRESA", "00000000012", "00000000150", "00", "150126")
                                                     + "\r\n"
                                                     + linha102("USODAEMPRESA", "00000000021", "00000000033", "07",
                                                                "150126")));
    ASSERT_TRUE(naTela([&](Frmimport& f) {
        ScriptedInteraction r;
        r.expect(Icon::Critical, "Atenção", testsupport::qualquer, Button::Ok);
        importa(f, caminho, "btnbolpago", r);
        // The count is asserted first, because the next line indexes the list. That line checks
        // that the server's failure is told without the SQL statement.
        ASSERT_EQ(r.messages().size(), 1);
        EXPECT_FALSE(r.messages()[0].text.contains("UPDATE")) << r.messages()[0].text.toStdString();
    }));
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(COR_ID, COR_STATUS) ORDER BY COR_ID) FROM CONTAS_RECEBER"), "12N,21N");
    EXPECT_EQ(campo("SELECT pago FROM BOLETO"), "");
    EXPECT_EQ(leArquivo(log()), QByteArray());
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

// The number a document writes, as the server keeps it beside the document:
// digits only (leading zeros, then at most 15 digits), anything else none;
// stored in a strict session, no document is refused.
TEST_F(Importacao, NumeroDoDocumento)
{
    // "-" stands for NULL, the case where no number is kept. "0" is a number and must not become
    // NULL. The 15 nines still fit, while the 16 digits of "1234567890123456" do not.
    const struct {
        const char* documento;
        const char* numero;
    } casos[] = {
        {"0000000000012", "12"}, {"12", "12"}, {"112", "112"}, {"0", "0"},
        {"0000000000000000000000012", "12"}, {"999999999999999", "999999999999999"},
        {"1234567890123456", "-"}, {"12/1", "-"}, {"A12", "-"}, {" 12", "-"}, {"12 ", "-"}, {"1.5", "-"}, {"", "-"},
    };
    cx().executa("SET @modo_antes = @@SESSION.sql_mode");
    // In strict mode a value that cannot be converted is an error on INSERT and not just a
    // warning, so "12/1" or "A12" would be refused if the number were taken by plain conversion.
    // The old mode is put back after the inserts because the connection is shared.
    cx().executa("SET SESSION sql_mode = 'STRICT_ALL_TABLES'");
    int id = 1;
    for (const auto& c : casos)
        receber(id++, c.documento);
    cx().executa("SET SESSION sql_mode = @modo_antes");
    // Restarted so that the second loop meets the rows in the order in which the first one
    // numbered them.
    id = 1;
    for (const auto& c : casos)
        EXPECT_EQ(campo("SELECT IFNULL(CAST(COR_DOCUMENTO_NUM AS DECIMAL(20,0)), '-') FROM CONTAS_RECEBER WHERE COR_ID = ?",
                        {id++}),
                  c.numero)
            << c.documento;
}

// The slip's receivables are found through the index of the document's
// number, not by reading every receivable: among 5,000 others, a file of two
// slips reads next to no row in table order; the match stays the same
// (slip 12 settles "0000000000012" only, slip 7 finds nothing).
TEST_F(Importacao, RetornoLeOIndiceDoDocumento)
{
    QStringList outras;
    // Documents run from "0000000001000" to "0000000005999", so none of them has the value 12 or 7
    // and the match cannot be changed by them.
    for (int i = 0; i < 5000; ++i)
        outras << QString("(%1, '%2', 'N', '2', '1', 99.00, '')").arg(1000 + i).arg(1000 + i, 13, 10, QChar('0'));
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_DOCUMENTO, COR_STATUS, COR_EMI, COR_LOJA, COR_VARPAC, "
                 "COR_LOG) VALUES " + outras.join(','));
    receber(12, "0000000000012");
    receber(112, "112");
    receber(5, "12/1");
    // The server raises this session counter for each row read in table order. SHOW STATUS raises
    // it too, so two readings in a row give the cost of one. With readings of 100, 103 and 110,
    // that cost is 3 and the import itself read 4.
    const auto lidasEmOrdem = [] {
        return cx().consulta("SHOW SESSION STATUS LIKE 'Handler_read_rnd_next'").texto(1).toLongLong();
    };
    const qlonglong primeira = lidasEmOrdem();
    const qlonglong antes = lidasEmOrdem();
    const qlonglong consulta = antes - primeira;   // what one reading of the counter costs
    // Called directly and not through the window, so the queries made by opening the form do not
    // enter the count.
    const finance::slips::ResultadoBoletosPagos r = finance::slips::ImportaBoletosPagos(
        cx(),
        {linha102("USODAEMPRESA", "00000000012", "00000000150", "00", "150126"),
         linha102("USODAEMPRESA", "00000000007", "00000000010", "00", "150126")},
        "RETORNO.TXT", AGORA);
    const qlonglong lidas = lidasEmOrdem() - antes - consulta;
    // Reading the table through just once would count about 5,003 rows, so the limit of 1000
    // separates the index from a full read with room to spare.
    EXPECT_LT(lidas, 1000) << "receivables read in table order";
    EXPECT_EQ(r.erro, "");
    EXPECT_EQ(std::pair(r.baixados, r.naoEncontrados), std::pair(1, 1));
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(COR_ID ORDER BY COR_ID) FROM CONTAS_RECEBER WHERE COR_STATUS = 'S'"), "12");
}

} // namespace
