// Slip PDFs (the one-slip layout of the e-mailing and the print layout of the
// control form) and "Visualizar/Imprimir" pressed on the slip control form
// opened from the main window, with the slip server stand-in on loopback.
#include "finance/slips/frmcontroleboletos.h"
#include "finance/slips/modboletos.h"
#include "finance/slips/pdfboletos.h"
#include "servidorboletos.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using finance::slips::FrmControleBoletos;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

using slipstest::campo;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
QString titulo() { return platform::programTitle(); }
// Fixed clock for every test here: the default due date of 10 March 2026 is a few days past and in
// the same month, while the January dates used further down fall outside what the form lists.
const QDateTime AGORA(QDate(2026, 3, 15), QTime(10, 20, 30));

// The text of a page with every run of blanks made one blank.
QString simples(const QString& t) { return QString(t).replace(QRegularExpression("\\s+"), " "); }

// One row for insere(), filled by position in this order. Everything from multa on has a default,
// so a test that needs a later field must spell out the ones before it: giving vencimento means
// giving multa, selecao and terminal too.
struct Boleto {
    const char* tabela;
    int id;
    int idPedido;
    int idSacado;
    const char* sacado;
    const char* cpfCnpj;
    const char* valor;
    const char* taxa;
    const char* juros;
    const char* multa = "0";
    // The mark of the slip, where case counts: "X" is chosen, "b" processed for the control form's
    // print, "B" PDF made for the e-mailing. It belongs to the workstation named in terminal.
    const char* selecao = "";
    const char* terminal = "";
    const char* vencimento = "2026-03-10";
};

// Leaves nossonum, linha and codbarra empty and confirmado at "N", so a slip starts unnumbered and
// has to be completed before it can be printed. The table name goes in through arg() because SQL
// cannot bind an identifier; the twelve values are bound in the order of the question marks.
void insere(const Boleto& b)
{
    cx().executa(QString("INSERT INTO %1 (id, id_pedido, id_sacado, sacado, cpf_cnpj, endereco, cidade, valor, taxa, "
                         "juros, multa, selecao, selecao_terminal, data_vencimento, data_procesamento, nossonum, "
                         "linha, codbarra, remessa, confirmado, instrucoes2) VALUES (?, ?, ?, ?, ?, 'RUA DAS FLORES 10', "
                         "'CURITIBA PR 80010-000', ?, ?, ?, ?, ?, ?, ?, '2026-03-01', '', '', '', 'N', 'N', "
                         "'REF. MENSALIDADE')")
                     .arg(b.tabela),
                 {b.id, b.idPedido, b.idSacado, QString::fromUtf8(b.sacado), b.cpfCnpj, b.valor, b.taxa, b.juros,
                  b.multa, b.selecao, b.terminal, b.vencimento});
}

// The tests either drive the control form (naTela, then selecionaTodos and imprime inside its
// callback) or call GeraPdfBoletos directly, and then read the files in pasta() and the marks in
// the table. Firm 1 keeps its slips in BOLETO2 and firm 2 in BOLETO. The members are destroyed in
// reverse order, so the server goes before the temporary environment.
struct PdfBoletos : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Set only while the callback given to naTela runs; selecionaTodos and imprime dereference it
    // and must not be called outside it.
    FrmControleBoletos* m_form = nullptr;
    std::unique_ptr<testsupport::ServidorBoletos> servidor;

    PdfBoletos()
    {
        slipstest::abreBancoVazio({"BOLETO", "BOLETO2", "EMPRESAS", "CLIENTES", "CONTAS_RECEBER", "CONFIGURA_BOLETO",
                                   "CONFIGURA"});
        core::reiniciaGlobais();
        slipstest::estacaoA(AGORA);
        servidor = std::make_unique<testsupport::ServidorBoletos>();
        // The two agency texts differ on purpose. The one-slip PDF is expected to show the second,
        // and the control form's print shows neither, building its own text from CONFIGURA_BOLETO.
        cx().executa("INSERT INTO CONFIGURA (CONF_BOLETO_EMAIL_CONTATO, CONF_BOLETO_SITE, CONF_BOLETO_AGENCIA_CONTA_1, "
                     "CONF_BOLETO_AGENCIA_CONTA_2, CONF_BOLETO_EMAIL_EMPRESA) VALUES ('cobranca@korvanto.test', "
                     "'www.korvanto.test', '1234-5 / 12345 - 6', '4321-0 / 54321 - 9', 'KORVANTO SISTEMAS')");
        // The form opens on the firm listed last by name, so with these names it shows MATRIZ,
        // firm 1. A test that wants firm 2 renames it to ZULU before opening the form.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_END, EMP_UF, EMP_CNPJ) VALUES "
                     "(1, 'MATRIZ', 'RUA UM 1', 'PR', '11.222.333/0001-44'), "
                     "(2, 'FILIAL', 'RUA DOIS 2', 'SP', '55.666.777/0001-88')");
        // Client 13 is a company ("J") with a CPF filled in as well, so that a page showing the
        // wrong one of its two documents can be told apart.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLITIPO, CLICPF, CLICNPJ, CLIRG, CLIEND, CLIBAI, CLICID, "
                     "CLIUF, CLICEP) VALUES "
                     "(12, 'JOAO DA SILVA', 'F', '123.456.789-01', '', '12.345.678-9', 'RUA A', 'CENTRO', "
                     "'CURITIBA', 'PR', '80010-000'), "
                     "(13, 'MERCADO BOA VISTA', 'J', '999.999.999-99', '12.345.678/0001-90', '', 'AV B', 'BATEL', "
                     "'CURITIBA', 'PR', '80420-000')");
        // The flag picks the server's page: true gives geralinha.php, used by firm 1, and false
        // gives geralinha2.php, used by firm 2. The request log of the tests shows which one was
        // called.
        configuracao("1", "BRADESCO", servidor->paginaNumeracao(true));
        configuracao("2", "BRADESCO", servidor->paginaNumeracao(false));
        // The generator does not create this folder; without it a run stops with a message, as
        // CodigoDeBarrasInvalidoOuSemPasta checks.
        QDir().mkpath(platform::caminho(finance::slips::PastaPdfBoletos));
    }
    ~PdfBoletos() override
    {
        slipstest::liberaEstacao();
    }
    // The check sits here because gtest's ASSERT macros cannot be used in a constructor. When it
    // fails the test body is not run.
    void SetUp() override { ASSERT_TRUE(servidor->pronto()) << servidor->erro().toStdString(); }

    // Adds a row without replacing one the firm already has, so calling it again for the same firm
    // gives that firm a second bank. The agency 1234, account 12345 and digit 6 are the parts the
    // layouts put together.
    static void configuracao(const char* empresa, const char* banco, const QString& endereco)
    {
        cx().executa("INSERT INTO CONFIGURA_BOLETO (boleto_banco, boleto_empresa, boleto_endereco, boleto_agencia, "
                     "boleto_conta, boleto_dig, boleto_carteira, boleto_codbanco, boleto_especiedoc, boleto_aceite, "
                     "boleto_usobanco, boleto_conf_status) VALUES (?, ?, ?, '1234', '12345', '6', '09', '237-2', "
                     "'DM', 'N', '', '')",
                     {QString::fromUtf8(banco), empresa, endereco});
    }
    static QString pasta() { return platform::caminho(finance::slips::PastaPdfBoletos); }
    // Hidden files are listed too, so a leftover whose name starts with a dot would also break the
    // comparisons with the expected names.
    static QStringList pdfs() { return QDir(pasta()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // The control form from the main window's menu; the opening search's
    // message when given.
    bool naTela(const std::function<void()>& acoes, const QString& abertura = {})
    {
        // Everything happens inside trigger(): the menu action opens the form modally, the handler
        // runs the actions on it, and trigger() returns once the form has closed. Checks made
        // after naTela therefore see the state left by the closing. The result is false when the
        // form never opened, which is why callers wrap it in ASSERT_TRUE.
        std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
        QAction* acao = principal->findChild<QAction*>("mnuBoletos");
        // An ASSERT cannot be used in a function that returns bool, so the failure is recorded
        // here and the return below does the stopping.
        EXPECT_NE(acao, nullptr);
        if (!acao)
            return false;
        bool aberta = false;
        ScriptedInteraction roteiro;
        roteiro.expectModal("FrmControleBoletos", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmControleBoletos>(d, [&](FrmControleBoletos& f) {
                // The opening message must already have been shown and answered here, before the
                // actions set up scripts of their own.
                roteiro.verifyDone();
                m_form = &f;
                acoes();
                m_form = nullptr;
            });
        });
        // Needed when the opening search finds nothing to list. Without this text the table must
        // hold at least one unnumbered slip within the filter, or the form would show a message
        // nobody expects.
        if (!abertura.isEmpty())
            roteiro.expect(Icon::Information, titulo(), abertura, Button::Ok);
        acao->trigger();
        roteiro.verifyDone();
        return aberta;
    }
    void selecionaTodos()
    {
        auto* c = m_form->findChild<QCheckBox*>("chkSelecionarTodos");
        ASSERT_NE(c, nullptr);
        // A real click emits clicked(), which setChecked() would not.
        QTest::mouseClick(c, Qt::LeftButton);
    }
    // "Visualizar/Imprimir" with the preview read back; its text.
    QString imprime()
    {
        // Filled by the handler while the click below is still running, since the preview is
        // modal. If the preview never opens it stays empty and verifyDone() reports the missing
        // dialog.
        QString previa;
        ScriptedInteraction r;
        r.expectModal("ActvBoletoTovin", [&](QDialog* d) {
            previa = testsupport::textoDaPrevia(d, amb.raiz() + "/previa.pdf");
            return 0;
        });
        testsupport::clica(*m_form, "cmdImprimir");
        r.verifyDone();
        return previa;
    }
    // The bar code of a page of a PDF as zbarimg reads it from a 300 dpi picture.
    QString codigoDaPagina(const QString& pdf, int pagina)
    {
        const QString base = amb.raiz() + QString("/pagina%1").arg(pagina);
        // With -singlefile pdftoppm writes exactly base.png, with no page number added to the
        // name; -f and -l both give the page, counted from 1.
        testsupport::rodaPrograma("pdftoppm", {"-png", "-r", "300", "-f", QString::number(pagina), "-l",
                                               QString::number(pagina), "-singlefile", pdf, base});
        // zbarimg prints the symbology, a colon and the data, such as "I2/5:" followed by the
        // digits. The callers compare with that prefix included; trimmed() removes the line end.
        return QString::fromUtf8(testsupport::rodaPrograma("zbarimg", {"--quiet", base + ".png"}, true)).trimmed();
    }
};

// Two slips of firm 1 marked with "Selecionar Todos" and printed: the server
// completes them, one PDF holds both pages (each with its captions, payer,
// amounts, line, instructions and a bar code that reads back as its digits),
// the preview shows them, and both slips reach "C" in BOLETO2.
TEST_F(PdfBoletos, ImpressaoDoControleGeraPdfEConfirma)
{
    insere({"BOLETO2", 21, 452, 12, "00000012 - JOAO DA SILVA", "123.456.789-01", "150.00", "2.00", "0.05"});
    insere({"BOLETO2", 22, 453, 13, "00000013 - MERCADO BOA VISTA", "12.345.678/0001-90", "1234.56", "0", ""});
    QString previa;
    ASSERT_TRUE(naTela([&] {
        selecionaTodos();
        previa = imprime();
    }));
    // The server is asked by id_pedido (452, 453), not by the id of the slip (21, 22).
    EXPECT_EQ(servidor->registro(), QStringList({"POST /boletos/geralinha.php marcados=452,453 numerados=452,453"}));
    // One file for the whole print: the payer is that of slip 22, the last one, followed by the
    // id_pedido of every slip in it.
    const QString nome = "00000013 - MERCADO BOA VISTA - 452, 453.pdf";
    ASSERT_EQ(pdfs(), QStringList({nome}));
    const QString pdf = QDir(pasta()).filePath(nome);
    const QStringList paginas = testsupport::paginasPdf(pdf);
    ASSERT_EQ(paginas.size(), 2);
    const QString p1 = simples(paginas[0]);
    const QString p2 = simples(paginas[1]);
    for (const char* legenda :
         {"Cedente", "Agência/Código cedente", "Espécie", "Quantidade", "Nosso número", "Número do documento",
          "CPF/CNPJ", "Vencimento", "Valor do documento", "Desconto / Abatimentos", "(-) Outras deduções",
          "(+) Mora / Multa", "(+) Outros acréscimos", "(=) Valor cobrado", "Sacado", "Demonstrativo",
          "Autenticação mecânica", "Corte linha pontilhada", "Local de pagamento", "Valor documento",
          "Data do documento", "Nº documento", "Espécie doc.", "Aceite", "Data processamento", "Uso do banco",
          "Carteira", "Sacador/Avalista", "Ficha de Compensação", "Cód. baixa",
          "Instruções (Texto de responsabilidade do cedente)", "R$.", "CNPJ/CPF:", "237-2",
          "Você Também Pode Obter seu Boleto de Outras Formas:",
          "Em caso de dúvidas entre em contato conosco: cobranca@korvanto.test",
          "- Protestar 05 dias após o vencimento", "-Visualizar na Tela do Sistema(Caso Tenha Conexao de Internet):",
          "-Solicitar o Codigo de Barras via SMS:", "-Por E-mail:", "-No Site da Tovin: www.korvanto.test:"})
        EXPECT_TRUE(p1.contains(QString::fromUtf8(legenda))) << legenda;
    EXPECT_EQ(p1.count("cobranca@korvanto.test"), 2);
    // The payer three times, its address twice; a person shows its CPF.
    EXPECT_EQ(p1.count("00000012 - JOAO DA SILVA"), 3);
    EXPECT_EQ(p1.count("RUA DAS FLORES 10"), 2);
    EXPECT_TRUE(p1.contains("123.456.789-01"));
    EXPECT_TRUE(p2.contains("12.345.678/0001-90"));
    // This CPF is in the CLIENTES row of the company and must not reach its page.
    EXPECT_FALSE(p2.contains("999.999.999-99"));
    // Amounts with two decimals, three times; the agency text; the instructions.
    EXPECT_EQ(p1.count("150,00"), 3);
    // 1234.56 in the table is printed with a dot for thousands and a comma for decimals.
    EXPECT_EQ(p2.count("1.234,56"), 3);
    // Agency, account and digit of the CONFIGURA_BOLETO row; the text in CONFIGURA reads "1234-5 /
    // 12345 - 6" and would not match.
    EXPECT_TRUE(p1.contains("1234 / 12345 - 6"));
    // The fine named in this sentence comes from taxa (2.00), not from multa, which is 0 for this
    // slip.
    EXPECT_TRUE(p1.contains("- Sr. Caixa, cobrar multa de R$ 2,00 após o vencimento e Juros de R$ 0,05 ao Dia"))
        << paginas[0].toStdString();
    // A taxa of 0 and an empty juros both come out as 0,00 in this layout.
    EXPECT_TRUE(p2.contains("- Sr. Caixa, cobrar multa de R$ 0,00 após o vencimento e Juros de R$ 0,00 ao Dia"));
    const QString linha1 = campo("SELECT linha FROM BOLETO2 WHERE id = 21");
    // An empty string would be found all over the page and make the count below meaningless.
    ASSERT_FALSE(linha1.isEmpty());
    EXPECT_EQ(p1.count(linha1), 2);
    // I2/5 is Interleaved 2 of 5. The picture is read back and compared with the column, so bars
    // that look right but encode other digits fail.
    EXPECT_EQ(codigoDaPagina(pdf, 1), "I2/5:" + campo("SELECT codbarra FROM BOLETO2 WHERE id = 21"));
    EXPECT_EQ(codigoDaPagina(pdf, 2), "I2/5:" + campo("SELECT codbarra FROM BOLETO2 WHERE id = 22"));
    // The preview shows the same two slips.
    EXPECT_EQ(previa.count("Ficha de Compensação"), 2);
    // Read after the form has closed: the slips of BOLETO2 keep "b", whereas those of BOLETO go
    // back to "X".
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id, confirmado, selecao) ORDER BY id) FROM BOLETO2"), "21Cb,22Cb");
}

// Nothing marked: no request, no layout, no message.
TEST_F(PdfBoletos, NadaMarcadoNaoFazNada)
{
    // The slip is there so that the form opens with something listed and only the mark is lacking.
    insere({"BOLETO2", 21, 452, 12, "00000012 - JOAO DA SILVA", "1", "150.00", "0", ""});
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        testsupport::clica(*m_form, "cmdImprimir");
        // No message is scripted, so shown() has to stay empty after the click.
        EXPECT_TRUE(r.shown().isEmpty());
    }));
    EXPECT_TRUE(servidor->registro().isEmpty());
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_EQ(campo("SELECT confirmado FROM BOLETO2"), "N");
}

// A firm configured for two banks prints each slip once.
TEST_F(PdfBoletos, DoisBancosImprimemCadaBoletoUmaVez)
{
    // Firm 1 now has two rows in CONFIGURA_BOLETO. Pairing slips with configurations by firm alone
    // would give slip 21 twice, hence the count of one in both the preview and the file.
    configuracao("1", "ITAÚ", servidor->paginaNumeracao(true));
    insere({"BOLETO2", 21, 452, 12, "00000012 - JOAO DA SILVA", "1", "150.00", "0", ""});
    QString previa;
    ASSERT_TRUE(naTela([&] {
        selecionaTodos();
        previa = imprime();
    }));
    EXPECT_EQ(previa.count("Ficha de Compensação"), 1);
    EXPECT_EQ(testsupport::paginasPdf(QDir(pasta()).filePath("00000012 - JOAO DA SILVA - 452.pdf")).size(), 1);
}

// Firm 2 (BOLETO): when the print closes only this workstation's "b" marks
// go back to "X"; a slip marked "B" (PDF made, waiting to be mailed) keeps
// it, and so does another workstation's "b".
TEST_F(PdfBoletos, FechamentoSoDevolveOsProcessadosDestaEstacao)
{
    cx().executa("UPDATE EMPRESAS SET EMP_NOM = 'ZULU' WHERE EMP_COD = 2");   // listed last: the firm shown
    insere({"BOLETO", 31, 601, 12, "00000012 - JOAO DA SILVA", "1", "10.00", "0", ""});
    insere({"BOLETO", 32, 602, 12, "00000012 - JOAO DA SILVA", "1", "20.00", "0", "", "0", "", "", "2026-01-10"});
    insere({"BOLETO", 33, 603, 13, "00000013 - MERCADO BOA VISTA", "1", "30.00", "0", "", "0", "b", "estacao-b",
            "2026-01-10"});
    ASSERT_TRUE(naTela([&] {
        // An ASSERT in this lambda leaves only the lambda; the form still closes and the checks
        // after naTela still run.
        ASSERT_EQ(m_form->findChild<QComboBox*>("cmbEmpresa")->currentText(), "2 - ZULU");
        selecionaTodos();   // lists only 31 (the others are due in January)
        // Meanwhile the e-mailing window of this workstation made slip 32's PDF.
        cx().executa("UPDATE BOLETO SET selecao = 'B', selecao_terminal = 'estacao-a' WHERE id = 32");
        imprime();
    }));
    EXPECT_EQ(servidor->registro(), QStringList({"POST /boletos/geralinha2.php marcados=601 numerados=601"}));
    // Slip 31 was printed (C) and its "b" went back to "X"; 32 and 33 were neither confirmed nor
    // changed. A comparison that ignores case would take the "B" of 32 for "b" and lose its mark.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id, confirmado, BINARY selecao, selecao_terminal) ORDER BY id) "
                    "FROM BOLETO"),
              "31CXestacao-a,32NBestacao-a,33Nbestacao-b");
}

// The one-slip PDF of the e-mailing: its name, the preset fields, and the
// slip taken to "C" and "B"; "Local de pagamento" and the agency fields by
// the bank number, the fine empty for 0, the coupon number when switched on.
TEST_F(PdfBoletos, PdfDeUmBoletoPorBanco)
{
    struct Caso {
        const char* banco;
        const char* local;
        const char* agencia;
    };
    // The order matters: the loop uses the position to switch on the fine (second case) and the
    // coupon number (third case). The last case expects the account and digit of CONFIGURA_BOLETO,
    // 12345 - 6, added to the agency text of CONFIGURA.
    const QList<Caso> casos {
        {"237-2", "Pagável Preferencialmente nas agências do Bradesco.", "4321-0 / 54321 - 9"},
        {"104-0", "Pagável Preferencialmente nas agências da Caixa.", "4321-0 / 54321 - 9"},
        {"0109", "Pagável em qualquer banco até o vencimento.", "4321-0 / 54321 - 9"},
        {"001-9", "Pagável em qualquer agência bancária até o vencimento.", "4321-0 / 54321 - 9"},
        {"748-X", "Pagável Preferencialmente nas cooperativas de crédito do SICRED",
         "4321-0 / 54321 - 9 / 12345 - 6"},
    };
    // Already marked "X" for this workstation, because GeraPdfBoletos is called without the form
    // that would set the mark.
    insere({"BOLETO", 31, 601, 12, "00000012 - JOAO DA SILVA", "123.456.789-01", "150.00", "2.5", "0.05", "0", "X",
            "estacao-a"});
    cx().executa("UPDATE BOLETO SET numero_cupom = '778899'");
    // The slip's id, the payer without the leading code, two blanks and the document. The slash of
    // CPF/CNPJ is dropped in the file name, though the page keeps it.
    const QString nome = "31 - JOAO DA SILVA  CPFCNPJ - 123.456.789-01.pdf";
    int i = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        cx().executa("UPDATE CONFIGURA_BOLETO SET boleto_codbanco = ? WHERE boleto_empresa = '2'", {c.banco});
        // Each pass ends with the slip at "CB", so the marks are put back for the next one.
        cx().executa("UPDATE BOLETO SET selecao = 'X', confirmado = 'N', multa = ?", {i == 1 ? "7.77" : "0"});
        // Removed so that the file found afterwards is certainly the one made in this pass.
        QFile::remove(QDir(pasta()).filePath(nome));
        const bool cupom = i == 2;
        ScriptedInteraction r;
        // The last argument is the step that gets the slips completed by the server; passing it in
        // lets other tests replace it and keep the bar code they wrote.
        EXPECT_TRUE(finance::slips::GeraPdfBoletos(
            "2", cupom, [] { return finance::slips::SolicitaLinhaDigitavel("2"); }));
        EXPECT_TRUE(r.shown().isEmpty());
        ASSERT_EQ(pdfs(), QStringList({nome}));
        const QStringList paginas = testsupport::paginasPdf(QDir(pasta()).filePath(nome));
        ASSERT_EQ(paginas.size(), 1);
        const QString p = simples(paginas[0]);
        EXPECT_TRUE(p.contains(QString::fromUtf8(c.local))) << p.toStdString();
        EXPECT_EQ(p.count(QString::fromUtf8(c.agencia)), 2);
        // A minimum and not an exact count, since digits like 0109 may also turn up inside the
        // longer numbers of the page.
        EXPECT_GE(p.count(c.banco), 2);
        EXPECT_EQ(p.count("00000012 - JOAO DA SILVA CPF/CNPJ - 123.456.789-01"), 2);
        EXPECT_EQ(p.count("150,00"), 3);
        EXPECT_TRUE(p.contains("Referente ao Documento:"));
        EXPECT_TRUE(p.contains("REF. MENSALIDADE"));
        EXPECT_TRUE(p.contains("KORVANTO SISTEMAS - Boleto Bancário"));
        // This layout does not bring the two amounts to one format as the control form's print
        // does: taxa 2.5 gives "2,5", and juros appears with its point, as stored.
        EXPECT_TRUE(p.contains("- Sr. Caixa, cobrar multa de R$ 2,5 após o vencimento e Juros de R$ 0.05"));
        EXPECT_TRUE(p.contains("- Em caso de dúvida entre contato conosco: cobranca@korvanto.test"));
        EXPECT_TRUE(p.contains("- No Site da Tovin: www.korvanto.test:"));
        EXPECT_EQ(p.contains("7,77"), i == 1);
        // Whole words are compared because a bare "0" or "601" could be part of a longer number.
        const QStringList palavras = p.split(' ');
        EXPECT_FALSE(palavras.contains("0")) << "a fine of 0 prints nothing\n" << paginas[0].toStdString();
        EXPECT_FALSE(palavras.contains("2,50")) << "taxa is never printed";
        // With the coupon switched on, 778899 takes the place of the document number, so 601 is no
        // longer a word of the page.
        EXPECT_EQ(p.count("778899"), cupom ? 2 : 0);
        EXPECT_EQ(palavras.contains("601"), !cupom);
        EXPECT_EQ(campo("SELECT CONCAT(confirmado, BINARY selecao) FROM BOLETO"), "CB");
        ++i;
    }
}

// Bad input: a bar code of 43 digits or with letters, a missing folder: a
// clear message, no PDF, the marks as they were.
TEST_F(PdfBoletos, CodigoDeBarrasInvalidoOuSemPasta)
{
    insere({"BOLETO", 31, 601, 12, "00000012 - JOAO DA SILVA", "1", "10.00", "0", "", "0", "X", "estacao-a"});
    // The second value has the right length but ends in a letter, so a check of the length alone
    // would let it through.
    for (const char* cb : {"2379178340000015000123409000000004520012345", "2379178340000015000123409000000004520012345A"}) {
        cx().executa("UPDATE BOLETO SET codbarra = ?, linha = 'L', nossonum = '1-1'", {cb});
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(),
                 "O código de barras do boleto do documento 601 não tem os 44 dígitos do boleto bancário, nenhum "
                 "boleto foi gerado.",
                 Button::Ok);
        // The completing step just reports success, which leaves the bad bar code in place for the
        // check.
        EXPECT_FALSE(finance::slips::GeraPdfBoletos("2", false, [] { return true; }));
        r.verifyDone();
    }
    QDir(pasta()).removeRecursively();
    // A valid bar code of 44 digits, so that the missing folder is the only thing left to stop the
    // run.
    cx().executa("UPDATE BOLETO SET codbarra = '23791783400000150001234090000000045200123450'");
    {
        ScriptedInteraction r;
        // The message names the Windows path, not the place it is mapped to on this system.
        r.expect(Icon::Information, titulo(), "A pasta C:\\BOLETO_TOVIN\\ não existe, nenhum boleto foi gerado.",
                 Button::Ok);
        EXPECT_FALSE(finance::slips::GeraPdfBoletos("2", false, [] { return true; }));
        r.verifyDone();
    }
    EXPECT_EQ(campo("SELECT CONCAT(confirmado, BINARY selecao) FROM BOLETO"), "NX");
    // The refused run must not create the folder by itself.
    EXPECT_FALSE(QDir(pasta()).exists());

    // The print of the control form: a processed slip with a bad bar code.
    QDir().mkpath(pasta());
    cx().executa("UPDATE EMPRESAS SET EMP_NOM = 'ZULU' WHERE EMP_COD = 2");
    // One digit shorter than the first bad code. linha and nossonum are still filled from the loop
    // above, so the slip is not listed and the form opens with the "Não há boletos" message passed
    // to naTela.
    cx().executa("UPDATE BOLETO SET codbarra = '237917834000001500012340900000000452001234'");
    ASSERT_TRUE(naTela([&] {
        // The slip the server processed for this workstation.
        cx().executa("UPDATE BOLETO SET selecao = 'b', selecao_terminal = 'estacao-a'");
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(),
                 "O código de barras do boleto do documento 601 não tem os 44 dígitos do boleto bancário, nenhum "
                 "boleto foi gerado.",
                 Button::Ok);
        // Clicked directly and not through imprime(), which would wait for a preview that is not
        // opened here.
        testsupport::clica(*m_form, "cmdImprimir");
        r.verifyDone();
    }, "Não há boletos emitidos para esse filtro, verifique! "));
    EXPECT_TRUE(pdfs().isEmpty());
    // A print that stops leaves the "b" alone; it is not turned back into "X".
    EXPECT_EQ(campo("SELECT CONCAT(confirmado, BINARY selecao) FROM BOLETO"), "Nb");
}

// A payer name of 300 characters with quotes and accents: the PDF is made
// under a name the file system holds, inside the folder.
TEST_F(PdfBoletos, NomeLongoComAspasEAcentos)
{
    // mid(11) below removes the code and its dash ("00000012 - " has 11 characters), so the client
    // and the slip carry the same name.
    const QString longo = "00000012 - " + QString::fromUtf8("JOSÉ \"ZÉ\" D'ÁVILA ").repeated(16).left(289);
    cx().executa("UPDATE CLIENTES SET CLINOM = ? WHERE CLICOD = 12", {longo.mid(11)});
    insere({"BOLETO", 31, 601, 12, "X", "123.456.789-01", "10.00", "0", "", "0", "X", "estacao-a"});
    cx().executa("UPDATE BOLETO SET sacado = ?", {longo});
    ScriptedInteraction r;
    EXPECT_TRUE(finance::slips::GeraPdfBoletos("2", false, [] { return finance::slips::SolicitaLinhaDigitavel("2"); }));
    EXPECT_TRUE(r.shown().isEmpty());
    const QStringList l = pdfs();
    ASSERT_EQ(l.size(), 1);
    // The double quotes are dropped, while the accents and the apostrophe stay.
    EXPECT_TRUE(l[0].startsWith(QString::fromUtf8("31 - JOSÉ ZÉ D'ÁVILA"))) << l[0].toStdString();
    EXPECT_TRUE(l[0].endsWith(".pdf"));
    // Counted in encoded bytes, because the usual limit of 255 for a file name is in bytes and É
    // or Á takes two of them in UTF-8.
    EXPECT_LE(QFile::encodeName(l[0]).size(), 255);
    EXPECT_EQ(campo("SELECT CONCAT(confirmado, BINARY selecao) FROM BOLETO"), "CB");
}

// The names of the PDFs.
TEST(NomesPdfBoletos, Tabela)
{
    using finance::slips::NomePdfActvBoleto;
    using finance::slips::NomePdfActvBoletoTovin;
    // The code before the payer's name goes, and so does the slash of the CNPJ, without a blank in
    // its place.
    EXPECT_EQ(NomePdfActvBoleto("12", "00000012 - JOAO", "12.345.678/0001-90").toStdString(),
              "12 - JOAO  CPFCNPJ - 12.345.6780001-90.pdf");
    // With an empty document the blank after the last dash goes too, giving "-.pdf".
    EXPECT_EQ(NomePdfActvBoleto("1/2\\3", "9 - A/B\\C", "").toStdString(), "123 - ABC  CPFCNPJ -.pdf");
    // Colon, asterisk and question mark are removed, but dots in the middle of a name stay.
    EXPECT_EQ(NomePdfActvBoleto("7", "0 - A:B*C?D..E", "1").toStdString(), "7 - ABCD..E  CPFCNPJ - 1.pdf");
    QStringList ids;
    for (int i = 1000; i < 1030; ++i)
        ids << QString::number(i);
    const QString tovin = NomePdfActvBoletoTovin("00000012 - JOAO", ids);
    // The cut at 80 characters comes before ".pdf" is added and can split a number: the payer part
    // takes 18, ten ids with their commas take 60, and the last two characters are the "10" of
    // 1010. The payer's code is kept here, unlike in the one-slip name.
    EXPECT_EQ(tovin.toStdString(), (QString("00000012 - JOAO - ") + ids.join(", ")).left(80).toStdString() + ".pdf");
    // The leading dots and all slashes disappear, so such a name cannot lead out of the folder.
    EXPECT_EQ(NomePdfActvBoletoTovin("../../etc/x:y", {"5"}).toStdString(), "etcxy - 5.pdf");
}

} // namespace
