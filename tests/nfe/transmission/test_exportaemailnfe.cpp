// The export of issued notes' XML and PDF files and their e-mail, driven from
// the NF-e window's transmission tab against the test server and the monitor
// stand-in under a temporary drives root, with the clock fixed.
#include "nfe/transmission/abatransmissao.h"
#include "nfe/transmission/emailnfe.h"
#include "nfe/transmission/exportaxmlnfe.h"

#include "janelanfe.h"
#include "monitornfe.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/cp1252.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "core/registro.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"
#include "widgets/datas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Texts shown as text in the test's failures.
void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::transmission::AbaTransmissao;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;
using testsupport::ScriptedInteraction;

namespace {

// Shorthand for the general connection, through which the tests both plant rows and read back what
// the program recorded.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The texts below are compared whole with what the program shows, so accents, the space before a
// question mark and trailing spaces all count. Changing a message in the program means changing it
// here too.
const QString ATENCAO = QStringLiteral("Atenção");
const QString CNPJ = QStringLiteral("11.222.333/0001-81");
// CNPJ with its punctuation removed. Folder names and access keys are built from the digits, while
// the EMPRESAS row and the list call take the punctuated form, so the two constants have to change
// together.
const QString DIGITOS = QStringLiteral("11222333000181");
const QString NOME = QStringLiteral("Comércio Ação Ltda");
// Folders are written as the program knows them, in Windows form with a trailing backslash, so
// that a name can be appended directly. platform::caminho turns them into real paths wherever a
// test touches the disk itself.
const QString ASSINADOS = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\assinados\\");
const QString EXPORTA = QStringLiteral("C:\\XML\\11222333000181\\");
const QString PDFS = QStringLiteral("C:\\ACBrMonitorPLUS\\PDF\\");
const QString EMAIL_EMITENTE = QStringLiteral("fiscal@acao.com.br");
// Follows from the clock the fixture fixes: 17/12/26 at 10:00 gives 1712261000. Moving that clock
// without changing this text makes the name check in pedidos() fail.
const QString MINUTO = QStringLiteral("1712261000");   // the request identifiers' ddmmyyhhmm
const QString ESCRITORIO = QStringLiteral("Digite o e-mail do escritório abaixo:");
const QString CONFIRME = QStringLiteral("Digite/Confirme o Email: ");
const QString MAIS_UM = QStringLiteral("Deseja enviar para mais algum email?");
const QString OK_EMAIL = QStringLiteral("OK: Email enviado com sucesso");   // the stand-in's answer
const QString PERIODO_XML = QStringLiteral("Deseja gerar os xml de um periodo ?");
const QString DA_NOTA = QStringLiteral("Deseja exportar os XML da nota selecionada ?");
const QString SELECIONADAS = QStringLiteral("Deseja enviar o email das notas selecionadas ?");
const QString SO_ESCRITORIO = QStringLiteral("Deseja enviar os email somente para o escritorio ?");

// One note to plant in the database and on disk. The defaults give an authorised note of company 1
// to customer 7, with its XML but without a PDF, so a test names only what differs. Designated
// initialisers must follow the order of the fields, so a reordering here breaks the tests that use
// them.
struct Nota {
    int numero = 0;
    // Read by position in chaveDe() and mesDe(), so the zero padding of month and day is required.
    QString emissao;                       // yyyy-MM-dd hh:mm:ss
    QString situacao = "AUTORIZADO";
    QString status = "S";
    // EMP_COD of the issuing company; the fixture inserts 1 and 2, and "2" is used for notes that
    // must stay out of company 1's runs.
    QString emitente = "1";
    bool xml = true;                       // its signed XML is in the assinados month folder
    bool pdf = false;                      // its DANFE PDF is already in the monitor's folder
    // Chooses where the recipient's address comes from: with "C" the number below is a CLICOD in
    // CLIENTES, with "F" a FORCOD in FORNECEDORES.
    QString destTipo = "C";
    QString destinatario = "7";
    // Sequence of the note's latest correction letter, empty when it has none. With "2" the mail
    // attaches the letter whose file name carries 02 after the key.
    QString ordemCce = "";
    QString enviada = "N";
};

// Rebuilds the key from the note's own data, so a test can name its files without storing
// anything. An emission of 2026-12-01 gives "2612" for year and month. The issuer's digits are
// those of company 1 even for a note whose emitente is "2".
QString chaveDe(const Nota& n)
{
    const QString aamm = n.emissao.mid(2, 2) + n.emissao.mid(5, 2);
    return MonitorNfe::chaveAcesso("35", aamm, DIGITOS, "55", "1", QString::number(n.numero), "1", "12345678");
}
// Name of the month folder: "2026-12-01 00:00:00" gives "202612".
QString mesDe(const Nota& n) { return n.emissao.left(4) + n.emissao.mid(5, 2); }
// Where a note's DANFE PDF is looked for: the monitor's PDF folder, the CNPJ
// digits, "NFe", the emission's year and month, "NFe".
QString pastaPdf(const QString& cnpj, const QString& aaaamm) { return PDFS + cnpj + "\\NFe\\" + aaaamm + "\\NFe\\"; }

// Fixture with one company to issue from, a second one to be filtered out, a customer, a supplier
// and a running test monitor. A test plants notes with nota(), opens the window with abre(),
// queues the expected prompts in order and only then clicks, because the click runs the whole
// operation before it returns.
struct ExportaEmailTest : testing::Test, janelanfe::JanelaNfe {
    // Declared before the monitor, so it is destroyed after it: the monitor works in folders under
    // this temporary root.
    testsupport::AmbienteTemporario amb;
    // Optional so that cenario() can replace it in the middle of a fixture's life; the wait hook
    // looks it up at each step instead of keeping a pointer to the first one.
    std::optional<MonitorNfe> monitor;   // files each DANFE PDF by issuer and month, as the monitor is set up to

    ExportaEmailTest()
    {
        // The registry file is redirected into the temporary root before the program is wired up,
        // so the start-up that follows already finds the test's own file.
        core::setArquivoRegistro(amb.raiz() + "/registro.reg");
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database object is shared between tests, so rows left by an earlier one are removed
        // here; otherwise the counts of notes and of list rows would depend on the order in which
        // tests run.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CLIENTES", "FORNECEDORES",
                              "CUPOM_NFE", "CONFIGURA", "NOTA_FISCAL_CCE", "MENSAGEM_TOVIN"})
            cx().executa(QString("DELETE FROM ") + t);
        // The office address planted here is what the office prompt offers as its default, until a
        // test types another that is accepted.
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_DIRETORIO_NFE_APP, "
                     "CONF_EMAIL_ESCRITORIO_NFE) VALUES ('N', '', 'antigo@escritorio.com')");
        // Done after the CONFIGURA row is written, so that settings held from an earlier test do
        // not stand in its place.
        core::reiniciaConfiguracaoGeral();
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
        nfe::entry::reiniciaEstadoNFe();
        // The offered dates hang on this instant: on 17/12/2026 the XML export proposes 01/12/2026
        // to 31/12/2026, and the e-mail of a period proposes 01/12/2026 to 01/01/2027.
        platform::fixaAgora(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0)));
        platform::setNomeComputador(QStringLiteral("caixa-01"));
        // The program's waits call this hook, and each call lets the monitor advance by one step.
        // Request and answer are thus exchanged without a second thread. The hook captures the
        // fixture, so it must be cleared before the fixture goes away.
        platform::setPassoDeEspera([this] {
            if (monitor)
                monitor->passo();
        });
        // Only company 1 has EMP_PADRAO_NFE set to 'S'. Its name, CNPJ and address are bound from
        // the constants, which keeps the later expectations about folders and copies in step with
        // the row.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_IE, EMP_CNPJ, EMP_REGIME, EMP_END, EMP_BAI, EMP_CID, "
                     "EMP_UF, EMP_CEP, EMP_MAIL, EMP_PADRAO_NFE) VALUES "
                     "(1, ?, '110.042.490.114', ?, '1', 'Rua das Flores 1234', 'Centro', 'São Paulo', 'SP', "
                     "'01310-100', ?, 'S'), "
                     "(2, 'Outra Firma', '110.042.490.114', '22.333.444/0001-90', '1', 'Rua B 1', 'Centro', "
                     "'São Paulo', 'SP', '01310-100', 'x@outra.com', 'N')",
                     {NOME, CNPJ, EMAIL_EMITENTE});
        // Codes 7 and 9 are the ones the notes refer to as customer and supplier, and the
        // addresses are those the recipient prompt is expected to offer.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIEMAIL) VALUES (7, 'Mercado Bom', 'compras@bom.com.br')");
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORMAIL) VALUES (9, 'Indústria Sul', "
                     "'vendas@sul.com.br')");
        // With no rules given, the monitor answers commands in its ordinary way, so requested PDFs
        // are made and mails are reported as sent.
        monitor.emplace(amb.drives(), QJsonObject {{"versao", "OK: 1.4.0.0"}});
        monitor->criaPastas();
    }
    ~ExportaEmailTest() override
    {
        // The window goes first, while the monitor, the temporary folders and the fixed settings
        // still exist. Left to the base class it would be destroyed only after the members of this
        // fixture.
        dialogo.reset();
        // These settings are global to the process; each is given back so that the next test does
        // not inherit this one's hook, clock or registry file.
        platform::setPassoDeEspera({});
        platform::setNomeComputador({});
        platform::fixaAgora(std::nullopt);
        core::setArquivoRegistro({});
        core::reiniciaConfiguracaoGeral();
    }

    // Replaces the monitor by one that follows the given rules. The input and output folders made
    // by the constructor are under the same root and stay in use. What the former monitor had
    // received is lost with it, so call this before the requests a test wants to count.
    void cenario(const QJsonArray& regras)
    {
        monitor.emplace(amb.drives(), QJsonObject {{"versao", "OK: 1.4.0.0"}, {"regras", regras}});
    }

    // Plants a note as if it had been issued: its row and, as the flags ask, its files. Call it
    // before abre(), which loads the list once.
    void nota(const Nota& n) const
    {
        // The row keeps the key with "NFe" in front, while file names carry the bare key.
        const QString chave = chaveDe(n);
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_DTEMISS, "
                     "NFE_NATUOPER, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_STATUS, NFE_SITUACAO, NFE_CHAVEACESSO, "
                     "NFE_NOTA_IMPRESSA, NFE_ENVIO_EMAIL, NFE_ORDEM_CCE, NFE_TOTALNOTA) VALUES "
                     "(1, ?, ?, ?, 'Venda', ?, ?, ?, ?, ?, 'S', ?, ?, 10)",
                     {n.numero, n.emitente, n.emissao, n.destTipo, n.destinatario, n.status, n.situacao, "NFe" + chave,
                      n.enviada, n.ordemCce});
        // The content includes the key, so a copied file can be told from that of another note.
        // The folder is company 1's whatever the issuer: a note of company 2 does have an XML
        // there, and its absence from an export proves the filter and not a missing file.
        if (n.xml)
            amb.escreve(ASSINADOS + mesDe(n) + "\\" + chave + "-nfe.xml", "<NFe>" + chave.toLatin1() + "</NFe>");
        // The extension is in capitals on purpose. A PDF planted here ends in ".PDF" and one made
        // by the monitor in ".pdf", so a list of exported files also shows where each PDF came
        // from.
        if (n.pdf)
            amb.escreve(pastaPdf(DIGITOS, mesDe(n)) + chave + "-nfe.PDF",
                        "%PDF-1.4 " + chave.toLatin1());
    }

    // Opens the window and loads the transmitted notes of company 1. Notes planted afterwards do
    // not appear in the list. The empty script ends with this method, so the test can then set up
    // its own.
    FrmNotaFiscalEletronica& abre()
    {
        ScriptedInteraction semPerguntas;   // the window opens without a prompt
        JanelaNfe::abre();
        aba().ListaNotasTransmitidas(CNPJ, true, false);
        return *frm;
    }
    core::Grade* lista() const { return frm->findChild<core::Grade*>("gridtransmitidas"); }
    // Clicks a button by its object name. Qt ignores a click on a disabled button, so that state
    // is checked first; otherwise the only sign would be a script left unanswered. A failed ASSERT
    // leaves this helper but not the calling test.
    void clica(const char* botao) const
    {
        auto* b = frm->findChild<QPushButton*>(botao);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << botao;
        b->click();
    }
    // Finds a note's row by its code, which is the series in three digits and the number in nine:
    // 403 becomes "001000000403". Returns -1 after recording a failure when there is none.
    int linha(int numero) const
    {
        const QString codigo = QStringLiteral("001%1").arg(numero, 9, 10, QLatin1Char('0'));
        // Row 0 holds the headings and the last row is not a note, hence the bound: four notes
        // give Rows() of 6 and are searched in rows 1 to 4.
        for (int l = 1; l <= lista()->Rows() - 2; ++l)
            if (core::CelulaPorTitulo(lista(), l, "CÓDIGO") == codigo)
                return l;
        ADD_FAILURE() << "note " << numero << " not in the list";
        return -1;
    }
    // Marks the notes with a double click, as the operator does.
    void marca(std::initializer_list<int> numeros) const
    {
        for (int n : numeros) {
            // Looked up before clicking, so that the -1 of a missing note is caught and never used
            // as a row.
            const int l = linha(n);
            ASSERT_GT(l, 0) << n;
            janelanfe::duploClique(lista(), l, 1);
            // Column 0 holds the mark. Checking it here separates a click that failed to mark from
            // a fault in the operation under test.
            ASSERT_EQ(lista()->TextMatrix(l, 0), "X") << n;
        }
    }
    // What the list shows, which may differ from the database: the e-mail of a period updates the
    // rows but not the open list. envioGravado() gives the stored value.
    QString enviada(int numero) const { return core::CelulaPorTitulo(lista(), linha(numero), "ENVIADA"); }
    static QString envioGravado(int numero)
    {
        return cx().consulta("SELECT NFE_ENVIO_EMAIL FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = ?", {numero})
            .texto(0);
    }

    // Answers the date prompt: checks its message and the date it offers, then
    // types the date (a null text keeps the offered one) and presses Enter.
    static void data(ScriptedInteraction& r, const QString& mensagem, const QString& oferecida,
                     const QString& digitada = {})
    {
        // The handler runs only when the program opens the dialog, long after this method has
        // returned, so the texts are captured by value.
        r.expectModal("FrmData", [=](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text(), mensagem);
            auto* msk = d->findChild<core::MascaraEdit*>("mskdata");
            EXPECT_EQ(msk->Text(), oferecida) << mensagem.toStdString();
            // Null and empty differ here: the default argument is null and leaves the offered date
            // alone, while an empty but non-null text would clear the field.
            if (!digitada.isNull()) {
                // Typed as keys: the mask takes digits only.
                msk->setText(QString());
                QTest::keyClicks(msk, digitada);
            }
            QTest::keyClick(msk, Qt::Key_Return);
            return d->result();
        });
    }

    // Every file under a Windows folder, as paths relative to it, sorted.
    static QStringList arquivosEm(const QString& windows)
    {
        // Results use forward slashes even though the argument is a Windows path, so expected
        // names are written as "CCe/110110B.xml". A folder that does not exist gives an empty
        // list, the same as an empty one.
        const QString raiz = platform::caminho(windows);
        QStringList r;
        // Hidden files are included so that a leftover of that kind cannot pass unnoticed.
        QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            r << QDir(raiz).relativeFilePath(it.next());
        // Directory iteration has no guaranteed order; tests sort their expected lists in the same
        // way before comparing.
        r.sort();
        return r;
    }
    // True for a file as well as for a folder.
    static bool existe(const QString& windows) { return QFileInfo::exists(platform::caminho(windows)); }

    // The requests of a command as the program wrote them, each checked on its
    // file name (prefix, identifier, ".txt") and on being one line ending in CR LF;
    // their text without the CR LF.
    QStringList pedidos(const QString& prefixo) const
    {
        // The checks on each request run whenever a test merely counts them. They rely on MINUTO,
        // so this helper suits requests made under the fixture's clock.
        QStringList l;
        for (const MonitorNfe::Recebido& r : janelanfe::pedidos(*monitor, prefixo)) {
            EXPECT_TRUE(janelanfe::nomeDePedido(r.nome, prefixo, MINUTO, ".txt")) << r.nome.toStdString();
            EXPECT_TRUE(r.bytes.endsWith(")\r\n")) << r.bytes.toStdString();
            // A line break coming from an address or a subject would split the command, so the
            // only CR LF allowed is the one that ends it.
            EXPECT_EQ(r.bytes.count("\r\n"), 1) << "one line";
            // The bytes are decoded as code page 1252, which lets accented subjects be compared as
            // ordinary text.
            l << core::deCp1252(r.bytes.chopped(2));
        }
        return l;
    }
    int pedidosPdf() const { return int(pedidos("IMPRIMIR_NFE_").size()); }
    QStringList pedidosEmail() const { return pedidos("ENVIAR_EMAIL_NFE_"); }
    // Left in Windows form because it is compared with the path inside a request; apply
    // platform::caminho before using it on disk.
    static QString xmlDe(const Nota& n) { return ASSINADOS + mesDe(n) + "\\" + chaveDe(n) + "-nfe.xml"; }
    // The PDF the monitor makes, with the small-letter extension. It does not match a PDF planted
    // by nota(), which ends in ".PDF".
    static QString pdfDe(const Nota& n) { return pastaPdf(DIGITOS, mesDe(n)) + chaveDe(n) + "-nfe.pdf"; }
};

// ================================================================ period export

TEST_F(ExportaEmailTest, MesInteiroLevaNotasAutorizadasDoEmitenteEEventosDoMes)
{
    // The first and the last second of December, both of which belong to the period.
    const Nota primeiro {.numero = 101, .emissao = "2026-12-01 00:00:00", .pdf = true};
    const Nota ultimoSegundo {.numero = 102, .emissao = "2026-12-31 23:59:59"};   // PDF made by the monitor
    nota(primeiro);
    nota(ultimoSegundo);
    // Around the two good notes stand the ones to be left out: cancelled, dated one second past
    // the period, of another issuer, and denied. Number 105 is different: it counts as found, but
    // its XML is missing.
    nota({.numero = 103, .emissao = "2026-12-10 10:00:00", .situacao = "CANCELADO"});
    nota({.numero = 104, .emissao = "2027-01-01 00:00:00"});
    nota({.numero = 105, .emissao = "2026-12-11 10:00:00", .xml = false});
    nota({.numero = 106, .emissao = "2026-12-12 10:00:00", .emitente = "2"});
    nota({.numero = 107, .emissao = "2026-12-13 10:00:00", .situacao = "DENEGADO"});
    // Events are exported by folder, whatever the case of the ".xml" extension; the text file
    // among them and the November event below must stay behind.
    for (const char* e : {"Eventos\\Cancelamento\\110111A.xml", "Eventos\\CCe\\110110B.xml",
                          "Eventos\\CCe\\110110C.XML", "Eventos\\Inutilizacao\\I.xml", "Eventos\\CCe\\notas.txt"})
        amb.escreve(ASSINADOS + "202612\\" + e, "evento");
    amb.escreve(ASSINADOS + "202611\\Eventos\\CCe\\110110N.xml", "novembro");
    abre();

    ScriptedInteraction roteiro;
    // The last two arguments are the button the script presses and the one the program is expected
    // to offer as default, here No.
    roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::Yes, Button::No);
    data(roteiro, "Digite a data inicial", "01/12/2026");
    data(roteiro, "Digite a data final", "31/12/2026");
    // The three are 101, 102 and 105: the count comes from the rows, before any file is looked
    // for.
    roteiro.expect(Icon::Question, ATENCAO, "Notas encontradas: 3\nDeseja exportar os XML(S) da(s) nota(s) ?",
                   Button::Yes, Button::No);
    // A missing file does not stop the export. The note is named by series followed by number, so
    // series 1 and number 105 read as 1105.
    roteiro.expect(Icon::Critical, qualquer, "Alguns arquivos não foram localizados:  NFE 1105", Button::Ok);
    clica("CMDXML");
    roteiro.verifyDone();

    // The folder is named after both dates as ddmmyyyy without separators.
    const QString pasta = EXPORTA + "XML de 01122026 a 31122026\\";
    const QString k1 = chaveDe(primeiro), k2 = chaveDe(ultimoSegundo);
    // Notes lie directly in the folder, and events keep their kind as a subfolder but lose the
    // "Eventos" level. The first PDF keeps its capitals because it was copied, not made.
    QStringList esperados {k1 + "-nfe.xml", k1 + "-nfe.PDF", k2 + "-nfe.xml", k2 + "-nfe.pdf",
                           "Cancelamento/110111A.xml", "CCe/110110B.xml", "CCe/110110C.XML",
                           "Inutilizacao/I.xml"};
    esperados.sort();
    EXPECT_EQ(arquivosEm(pasta), esperados);
    EXPECT_EQ(amb.le(pasta + k2 + "-nfe.xml"), amb.le(xmlDe(ultimoSegundo)));
    EXPECT_EQ(pedidos("IMPRIMIR_NFE_"), QStringList {"NFE.ImprimirDANFEPDF(" + xmlDe(ultimoSegundo) + ",,1)"})
        << "only the missing PDF is asked for";
}

// A period that is not a whole month takes no events, though both months have some on disk.
// Running it twice shows that the export folder is emptied each time, so its content depends only
// on the notes.
TEST_F(ExportaEmailTest, PeriodoEntreDoisMesesSoNotasESegundaVezSoSeusArquivos)
{
    const Nota novembro {.numero = 201, .emissao = "2026-11-25 09:00:00", .pdf = true};
    const Nota dezembro {.numero = 202, .emissao = "2026-12-05 09:00:00", .pdf = true};
    nota(novembro);
    nota(dezembro);
    nota({.numero = 203, .emissao = "2026-12-11 09:00:00", .pdf = true});   // after the 10th
    amb.escreve(ASSINADOS + "202611\\Eventos\\CCe\\110110N.xml", "novembro");
    amb.escreve(ASSINADOS + "202612\\Eventos\\Cancelamento\\110111D.xml", "dezembro");
    // A folder of another export next to the period's one, there to show that clearing stops at
    // the folder being rewritten.
    const QString vizinha = EXPORTA + "XML da nota 001000000999\\guardado.xml";
    amb.escreve(vizinha, "de outra exportação");
    abre();

    const QString pasta = EXPORTA + "XML de 20112026 a 10122026\\";
    QStringList esperados {chaveDe(novembro) + "-nfe.xml", chaveDe(novembro) + "-nfe.PDF",
                           chaveDe(dezembro) + "-nfe.xml", chaveDe(dezembro) + "-nfe.PDF"};
    esperados.sort();
    // The files added at the end of the first pass are what the second one has to remove. Those
    // added after the second are not looked at.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::Yes, Button::No);
        // The final date offered depends on the initial one that was typed: after 20/11/2026 it is
        // 30/11/2026, the end of that month, and no longer the end of December.
        data(roteiro, "Digite a data inicial", "01/12/2026", "20112026");
        data(roteiro, "Digite a data final", "30/11/2026", "10122026");
        roteiro.expect(Icon::Question, ATENCAO, "Notas encontradas: 2\nDeseja exportar os XML(S) da(s) nota(s) ?",
                       Button::Yes, Button::No);
        roteiro.expect(Icon::Information, qualquer, "Processo concluído", Button::Ok);
        clica("CMDXML");
        roteiro.verifyDone();
        EXPECT_EQ(arquivosEm(pasta), esperados);
        // What the operator left in the folder since is gone with the next run.
        amb.escreve(pasta + "sobra.txt", "x");
        amb.escreve(pasta + "CCe\\antigo.xml", "x");
    }
    EXPECT_EQ(amb.le(vizinha), "de outra exportação") << "nothing outside the period's folder is deleted";
    EXPECT_EQ(pedidosPdf(), 0);
}

// Three runs on one window: an invalid date, a refusal at the count and a period without notes.
// None of them may touch the export folder already there.
TEST_F(ExportaEmailTest, DatasInvalidasPerguntamEDesistirNaoCriaNemApagaNada)
{
    // A leap year, so that February must be offered up to the 29th. Request names would no longer
    // match MINUTO under this clock, which does no harm here because no request is expected.
    platform::fixaAgora(QDateTime(QDate(2028, 2, 10), QTime(8, 0, 0)));
    nota({.numero = 301, .emissao = "2028-02-01 08:00:00"});
    const QString antiga = EXPORTA + "XML de 01022028 a 29022028\\antigo.xml";
    amb.escreve(antiga, "antes");
    abre();

    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::Yes, Button::No);
    // 31 February passes the mask, having the right digits, and is refused only as a date.
    data(roteiro, "Digite a data inicial", "01/02/2028", "31022024");
    roteiro.expect(Icon::Critical, qualquer, "Data Digitada inválida !", Button::Ok);
    // The question's default stands as the program has it: "Sim".
    roteiro.expect(Icon::Question, ATENCAO, "Data invalida, deseja verificar ?", Button::Yes, Button::Yes);
    // Yes goes back to the initial date, with the original proposal and not the text just refused.
    data(roteiro, "Digite a data inicial", "01/02/2028");
    // The letters of "fim" are dropped by the mask, so Enter confirms an empty date. Answering No
    // to the question that follows ends the whole operation.
    data(roteiro, "Digite a data final", "29/02/2028", "fim");   // February of a leap year
    roteiro.expect(Icon::Critical, qualquer, "Data Digitada inválida !", Button::Ok);
    roteiro.expect(Icon::Question, ATENCAO, "Data invalida, deseja verificar ?", Button::No, Button::Yes);
    roteiro.expect(Icon::Critical, ATENCAO, "Processo cancelado.", Button::Ok);
    clica("CMDXML");
    roteiro.verifyDone();

    // Declined at the count: the earlier export of the period stays whole.
    roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::Yes, Button::No);
    data(roteiro, "Digite a data inicial", "01/02/2028");
    data(roteiro, "Digite a data final", "29/02/2028");
    roteiro.expect(Icon::Question, ATENCAO, "Notas encontradas: 1\nDeseja exportar os XML(S) da(s) nota(s) ?",
                   Button::No, Button::No);
    roteiro.expect(Icon::Critical, ATENCAO, "Operação Cancelada", Button::Ok);
    clica("CMDXML");
    roteiro.verifyDone();
    // The old folder may be cleared only after the count has been confirmed; clearing it any
    // earlier would lose this file.
    EXPECT_EQ(amb.le(antiga), "antes");

    // A month without notes.
    roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::Yes, Button::No);
    // Typing 01/03/2028 moves the final date offered to 31/03/2028.
    data(roteiro, "Digite a data inicial", "01/02/2028", "01032028");
    data(roteiro, "Digite a data final", "31/03/2028");
    roteiro.expect(Icon::Critical, ATENCAO, "Não há notas emitidas nesse período !", Button::Ok);
    clica("CMDXML");
    roteiro.verifyDone();
    EXPECT_FALSE(existe(EXPORTA + "XML de 01032028 a 31032028"));
    EXPECT_EQ(pedidosPdf(), 0);
}

// ================================================================ selected export

TEST_F(ExportaEmailTest, SelecionadasPassaPorCanceladaEParaNoNaoComPastasAnterioresInteiras)
{
    const Nota a {.numero = 403, .emissao = "2026-12-03 10:00:00", .pdf = true};
    const Nota b {.numero = 401, .emissao = "2026-12-01 10:00:00", .pdf = true};
    nota(a);
    // Its XML and PDF both exist, so only its cancelled status can explain why it gets no folder.
    nota({.numero = 402, .emissao = "2026-12-02 10:00:00", .situacao = "CANCELADO", .pdf = true});
    nota(b);
    nota({.numero = 400, .emissao = "2026-11-30 10:00:00", .pdf = true});
    const QString pastaA = EXPORTA + "XML da nota 001000000403\\";
    amb.escreve(pastaA + "sobra.txt", "de antes");
    abre();
    // Four notes, the heading row and the closing row.
    ASSERT_EQ(lista()->Rows(), 6);
    marca({403, 402, 401, 400});

    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::No, Button::No);
    // Each marked note has its own question. 403 is answered Yes, 402 is skipped without being
    // asked, and No at 401 ends the run, so 400 is never asked about.
    roteiro.expect(Icon::Question, ATENCAO, DA_NOTA, Button::Yes, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, DA_NOTA, Button::No, Button::No);
    roteiro.expect(Icon::Critical, ATENCAO, "Operação Cancelada", Button::Ok);
    clica("CMDXML");
    roteiro.verifyDone();

    // The leftover file is gone, and the export finished before the refusal stays complete.
    QStringList esperados {chaveDe(a) + "-nfe.xml", chaveDe(a) + "-nfe.PDF"};
    esperados.sort();
    EXPECT_EQ(arquivosEm(pastaA), esperados);
    EXPECT_FALSE(existe(EXPORTA + "XML da nota 001000000402")) << "a cancelled note is passed over";
    EXPECT_FALSE(existe(EXPORTA + "XML da nota 001000000401"));
    EXPECT_FALSE(existe(EXPORTA + "XML da nota 001000000400")) << "the rows after No are not looked at";
}

TEST_F(ExportaEmailTest, MonitorQueNuncaFazOPdfTentaTresVezesENomeiaANota)
{
    // The monitor answers, but the PDF never appears where it is looked for.
    cenario({QJsonObject {{"comando", "NFE.ImprimirDANFEPDF"},
                          {"resposta", "OK: Arquivo criado em: C:\\ACBrMonitorPLUS\\PDF\\outro.pdf"}}});
    const Nota n {.numero = 501, .emissao = "2026-12-01 10:00:00"};
    nota(n);
    nota({.numero = 502, .emissao = "2026-12-02 10:00:00", .xml = false});
    abre();
    marca({501, 502});

    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, DA_NOTA, Button::Yes, Button::No);
    // Note 502 comes first in the list and has no XML, which ends the run before 501 is reached:
    // there is no second question and no PDF request.
    roteiro.expect(Icon::Critical, ATENCAO, "XML não encontrado, verifique !", Button::Ok);
    clica("CMDXML");
    roteiro.verifyDone();
    EXPECT_EQ(pedidosPdf(), 0);

    // Takes the mark off 502 directly in the grid, leaving only 501 for the second run.
    lista()->setTextMatrix(linha(502), 0, "");
    roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, DA_NOTA, Button::Yes, Button::No);
    // The suffix "(PDF)" tells a missing PDF from a missing XML, for which the note is named
    // alone.
    roteiro.expect(Icon::Critical, qualquer, "Alguns arquivos não foram localizados:  NFE 1501 (PDF)", Button::Ok);
    clica("CMDXML");
    roteiro.verifyDone();
    EXPECT_EQ(pedidosPdf(), 3) << "asked three times, then named as missing";
    // The XML is delivered even when its PDF could not be had.
    EXPECT_EQ(arquivosEm(EXPORTA + "XML da nota 001000000501"), QStringList {chaveDe(n) + "-nfe.xml"});
}

TEST_F(ExportaEmailTest, MonitorParadoEUmaEsperaSoParaTodoOPeriodo)
{
    // The monitor is stopped: its requests stay in the input folder.
    cenario({QJsonObject {{"comando", "NFE.ImprimirDANFEPDF"}, {"naoRetira", true}}});
    const Nota primeira {.numero = 601, .emissao = "2026-12-01 10:00:00"};
    nota(primeira);
    nota({.numero = 602, .emissao = "2026-12-02 10:00:00"});
    abre();
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::Yes, Button::No);
    data(roteiro, "Digite a data inicial", "01/12/2026");
    data(roteiro, "Digite a data final", "31/12/2026");
    roteiro.expect(Icon::Question, ATENCAO, "Notas encontradas: 2\nDeseja exportar os XML(S) da(s) nota(s) ?",
                       Button::Yes, Button::No);
    // Both notes are named although only the first was asked for: the second is not allowed to
    // cost another wait.
    roteiro.expect(Icon::Critical, qualquer, "Alguns arquivos não foram localizados:  NFE 1601 (PDF) NFE 1602 (PDF)",
                   Button::Ok);
    clica("CMDXML");
    roteiro.verifyDone();
    // Read from the input folder itself, since the monitor never took this request.
    const QStringList deixados =
        QDir(platform::caminho("C:\\ACBrMonitorPLUS\\ENT")).entryList({"IMPRIMIR_NFE_*"}, QDir::Files);
    ASSERT_EQ(deixados.size(), 1) << "one request for the whole period, left where it was written";
    EXPECT_TRUE(janelanfe::nomeDePedido(deixados[0], "IMPRIMIR_NFE_", MINUTO, ".txt")) << deixados[0].toStdString();
    EXPECT_EQ(amb.le("C:\\ACBrMonitorPLUS\\ENT\\" + deixados[0]),
              "NFE.ImprimirDANFEPDF(" + xmlDe(primeira).toLatin1() + ",,1)\r\n");
}

TEST_F(ExportaEmailTest, ListaSemNotasNaoFazNada)
{
    abre();
    // An empty list still has its heading row and its closing row.
    ASSERT_EQ(lista()->Rows(), 2);
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, PERIODO_XML, Button::No, Button::No);
    // After No to the period there is no marked note to ask about, so the operation ends without
    // another message.
    clica("CMDXML");
    roteiro.verifyDone();
    EXPECT_EQ(arquivosEm("C:\\XML"), QStringList {});
}

// Deleting an export folder never reaches outside C:\XML\<CNPJ>.
TEST_F(ExportaEmailTest, ApagaSomenteDentroDaPastaDeExportacaoDoEmitente)
{
    using nfe::transmission::ApagaPastaExportacao;
    // Two levels of files, so that the deletion has to be recursive to succeed.
    amb.escreve(EXPORTA + "XML da nota 001000000001\\a.xml", "a");
    amb.escreve(EXPORTA + "XML da nota 001000000001\\sub\\b.xml", "b");
    amb.escreve("C:\\RAZ633\\guardado.xml", "fica");
    amb.escreve("C:\\XML\\22333444000190\\outra.xml", "fica");
    // A link inside the export folder to a folder outside: the link goes, its target stays.
    QDir().mkpath(platform::caminho(EXPORTA + "XML com link"));
    ASSERT_TRUE(QFile::link(platform::caminho("C:\\RAZ633"), platform::caminho(EXPORTA + "XML com link\\raz")));
    // A link in the place of an export folder is not followed.
    ASSERT_TRUE(QFile::link(platform::caminho("C:\\RAZ633"), platform::caminho(EXPORTA + "XML falso")));
    QDir().mkpath(platform::caminho(EXPORTA + "XML de"));   // so that the ".." steps below resolve

    // The result says whether the folder may be taken as gone: true after deleting it and also
    // when it never existed, false when the path is refused.
    EXPECT_TRUE(ApagaPastaExportacao(EXPORTA + "XML da nota 001000000001\\", DIGITOS));
    EXPECT_FALSE(existe(EXPORTA + "XML da nota 001000000001"));
    EXPECT_TRUE(ApagaPastaExportacao(EXPORTA + "XML da nota 001000000002\\", DIGITOS)) << "never there";
    EXPECT_TRUE(ApagaPastaExportacao(EXPORTA + "XML com link\\", DIGITOS));
    // Here the export folder itself is a link, and it is refused outright; in the case before, the
    // link was only an entry inside a real folder.
    EXPECT_FALSE(ApagaPastaExportacao(EXPORTA + "XML falso\\", DIGITOS));
    // Refused are the issuer's folder itself, another issuer's, one unrelated to exports, and the
    // common root. The fourth path starts inside the issuer's folder, but from "XML de" its three
    // steps up lead to C:\, and so to C:\RAZ633.
    for (const QString& fora : {EXPORTA, EXPORTA + "..\\22333444000190\\", QString("C:\\RAZ633\\"),
                                EXPORTA + "XML de\\..\\..\\..\\RAZ633\\", QString("C:\\XML\\")})
        EXPECT_FALSE(ApagaPastaExportacao(fora, DIGITOS)) << fora.toStdString();
    // With no digits the issuer's folder would collapse into C:\XML itself, so an empty CNPJ must
    // be refused.
    EXPECT_FALSE(ApagaPastaExportacao("C:\\XML\\\\", ""));
    EXPECT_EQ(amb.le("C:\\RAZ633\\guardado.xml"), "fica");
    EXPECT_EQ(amb.le("C:\\XML\\22333444000190\\outra.xml"), "fica");
    EXPECT_TRUE(existe(EXPORTA));
}

// ================================================================ e-mail of selected notes

TEST_F(ExportaEmailTest, TresNotasAoEscritorioCopiamEmitenteEEndercoExtraECartaAnexada)
{
    // Emitted in November, but its second letter is dated December. The letter has to be found by
    // its own date and not by the note's.
    const Nota comCarta {.numero = 703, .emissao = "2026-11-20 10:00:00", .ordemCce = "2"};
    const Nota cancelada {.numero = 702, .emissao = "2026-12-02 10:00:00", .situacao = "CANCELADO"};
    // A letter the letters' table does not know: found in the emission month's folder.
    const Nota simples {.numero = 701, .emissao = "2026-12-01 10:00:00", .ordemCce = "1"};
    nota(comCarta);
    nota(cancelada);
    nota(simples);
    // The last letter was written in December: its copy is in December's folder.
    cx().executa("INSERT INTO NOTA_FISCAL_CCE (NFECCE_COD, NFECCE_EMI, NFECCE_SEQUENCIA, NFECCE_DATA) VALUES "
                 "('001000000703', '1', '1', '2026-11-21'), ('001000000703', '1', '2', '2026-12-03')");
    // The name is built from 110110, the key and the sequence in two digits. The first letter is a
    // decoy: sequence "2" must select the file ending in 02.
    const QString carta1 = ASSINADOS + "202611\\Eventos\\CCe\\110110" + chaveDe(comCarta) + "01-procEventoNFe.xml";
    const QString carta2 = ASSINADOS + "202612\\Eventos\\CCe\\110110" + chaveDe(comCarta) + "02-procEventoNFe.xml";
    amb.escreve(carta1, "1");
    amb.escreve(carta2, "2");
    const QString cartaSemRegistro =
        ASSINADOS + "202612\\Eventos\\CCe\\110110" + chaveDe(simples) + "01-procEventoNFe.xml";
    amb.escreve(cartaSemRegistro, "1");
    abre();
    marca({703, 702, 701});

    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, SO_ESCRITORIO, Button::Yes, Button::No);
    // The arguments are the prompt, the text typed and the default offered. The blank and the line
    // break must be gone both from the request and from the stored setting.
    roteiro.expectInput(ESCRITORIO, QString(" contabil@escritorio.com.br\r\n"), "antigo@escritorio.com");
    roteiro.expect(Icon::Question, ATENCAO, MAIS_UM, Button::Yes, Button::No);
    // The quotes are stripped from this address, since quotes delimit the arguments of the
    // command.
    roteiro.expectInput(CONFIRME, QString("\"gerente@acao.com.br\""), "");
    roteiro.expect(Icon::Information, qualquer, OK_EMAIL, Button::Ok);
    // The office address is asked for once per run, but the question about another address comes
    // back for each note. The extra copy given at the first note also stays for the other two.
    for (int i = 0; i < 2; ++i) {
        roteiro.expect(Icon::Question, ATENCAO, MAIS_UM, Button::No, Button::No);
        roteiro.expect(Icon::Information, qualquer, OK_EMAIL, Button::Ok);
    }
    clica("cmdemail");
    roteiro.verifyDone();
    const auto& mostrados = roteiro.shown();
    // Checked before indexing. Positions 2 and 4 are the two text prompts, lying between the
    // questions queued above.
    ASSERT_GE(mostrados.size(), 5);
    EXPECT_EQ(mostrados[2].input.title, "Email Escritório");
    EXPECT_EQ(mostrados[2].input.defaultText, "antigo@escritorio.com");
    EXPECT_EQ(mostrados[4].input.title, "Email");
    EXPECT_EQ(core::LeConfigura("CONF_EMAIL_ESCRITORIO_NFE"), "contabil@escritorio.com.br");

    // The subject for single notes has "Eletronica" without the accent, while the e-mail of a
    // period writes "Eletrônica"; the two texts are not interchangeable.
    const QString assunto = "Nota Fiscal Eletronica enviada por: " + frm->nomeEmitente();
    const QString copias = EMAIL_EMITENTE + ";gerente@acao.com.br";
    const auto linha = [&](const Nota& n, const QString& anexo) {
        // The letter's path follows the copies after a comma, without quotes, and without a letter
        // the argument is left out altogether.
        return "NFE.EnviarEmail(\"contabil@escritorio.com.br\", \"" + xmlDe(n) + "\", \"1\", \"" + assunto + "\", \""
            + copias + "\"" + (anexo.isEmpty() ? QString() : "," + anexo) + ")";
    };
    const QStringList pedidos = pedidosEmail();
    ASSERT_EQ(pedidos.size(), 3);
    EXPECT_EQ(pedidos[0], linha(comCarta, carta2));
    // A cancelled note is mailed like the others, although the XML export passes over it.
    EXPECT_EQ(pedidos[1], linha(cancelada, {}));
    EXPECT_EQ(pedidos[2], linha(simples, cartaSemRegistro));
    for (int n : {701, 702, 703}) {
        EXPECT_EQ(envioGravado(n), "S") << n;
        EXPECT_EQ(enviada(n), "S") << n;
    }
}

TEST_F(ExportaEmailTest, DestinatarioDoClienteEDoFornecedorERespostaDeErroNaoMarca)
{
    // The rule applies only to requests that contain this text, so the customer's mail fails and
    // the supplier's gets the ordinary answer.
    cenario({QJsonObject {{"comando", "NFE.EnviarEmail"}, {"contem", "compras@bom"},
                          {"erro", "ERRO: Falha na autenticação SMTP"}}});
    const Nota cliente {.numero = 802, .emissao = "2026-12-02 10:00:00"};
    const Nota fornecedor {.numero = 801, .emissao = "2026-12-01 10:00:00", .destTipo = "F", .destinatario = "9"};
    nota(cliente);
    nota(fornecedor);
    nota({.numero = 800, .emissao = "2026-12-01 09:00:00", .destinatario = "99"});   // no such customer
    abre();
    marca({802, 801, 800});

    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, SO_ESCRITORIO, Button::No, Button::No);
    roteiro.expectInput(CONFIRME, QString("compras@bom.com.br"), "compras@bom.com.br");
    roteiro.expect(Icon::Question, ATENCAO, MAIS_UM, Button::No, Button::No);
    // An error answer is shown as it came, and the run goes on to the next note.
    roteiro.expect(Icon::Information, qualquer, "ERRO: Falha na autenticação SMTP", Button::Ok);
    roteiro.expectInput(CONFIRME, QString("vendas@sul.com.br"), "vendas@sul.com.br");
    roteiro.expect(Icon::Question, ATENCAO, MAIS_UM, Button::No, Button::No);
    roteiro.expect(Icon::Information, qualquer, OK_EMAIL, Button::Ok);
    // Customer 99 does not exist, so the prompt opens empty. The text typed is not empty, yet only
    // line breaks and quotes, which cleaning removes.
    roteiro.expectInput(CONFIRME, QString("\r\n\"\""), "");   // nothing left once cleaned
    roteiro.expect(Icon::Information, qualquer, "E-mail inválido, verifique!", Button::Ok);
    clica("cmdemail");
    roteiro.verifyDone();

    QStringList titulos;
    for (const auto& s : roteiro.shown())
        if (s.kind == ScriptedInteraction::Shown::Kind::Input)
            titulos << s.input.title;
    EXPECT_EQ(titulos, QStringList(3, "Email"));
    const QStringList pedidos = pedidosEmail();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_TRUE(pedidos[0].startsWith("NFE.EnviarEmail(\"compras@bom.com.br\", \"" + xmlDe(cliente) + "\""));
    EXPECT_TRUE(pedidos[1].startsWith("NFE.EnviarEmail(\"vendas@sul.com.br\", \"" + xmlDe(fornecedor) + "\""));
    // The request ends with the issuer's address as its only copy, as the note has no letter to
    // attach.
    EXPECT_TRUE(pedidos[1].endsWith(", \"" + EMAIL_EMITENTE + "\")"));
    EXPECT_EQ(envioGravado(802), "N") << "an error answer marks nothing";
    EXPECT_EQ(enviada(802), "N");
    EXPECT_EQ(envioGravado(801), "S");
    EXPECT_EQ(enviada(801), "S");
    EXPECT_EQ(envioGravado(800), "N");
}

TEST_F(ExportaEmailTest, EnderecoDoEscritorioRecusadoOuLimpo)
{
    nota({.numero = 901, .emissao = "2026-12-01 10:00:00"});
    abre();
    marca({901});
    // The domain part has 18 characters, so 82 letters before it make exactly 100, which is
    // accepted, and 83 make 101, which is refused. A null text means the prompt was cancelled,
    // unlike the one made of blanks. In the Latin-1 case it is the check mark that cannot be
    // represented; the accented letter can.
    const struct {
        const char* nome;
        QString digitado;
        QString guardado;   // empty: refused, the setting keeps its value
    } casos[] = {
        {"cem_caracteres_aceitos", QString(82, 'a') + "@escritorio.com.br", QString(82, 'a') + "@escritorio.com.br"},
        {"cento_e_um_recusado", QString(83, 'a') + "@escritorio.com.br", {}},
        {"vazio_recusado", "   ", {}},
        {"cancelado_recusado", QString(), {}},
        {"fora_do_latin1_recusado", QString::fromUtf8("escrit\u00f3rio\u2713@x.com"), {}},
        {"quebras_e_aspas_limpas", "\"a@x.com;b@y.com\"\r\n", "a@x.com;b@y.com"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Read anew for each case, because an accepted address becomes the default the next case
        // is offered.
        const QString antes = core::LeConfigura("CONF_EMAIL_ESCRITORIO_NFE");
        const qsizetype enviadosAntes = monitor->recebidos().size();
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, SELECIONADAS, Button::Yes, Button::No);
        roteiro.expect(Icon::Question, ATENCAO, SO_ESCRITORIO, Button::Yes, Button::No);
        // Cancelling is scripted as the absence of a value, which is how a null text is passed on.
        roteiro.expectInput(ESCRITORIO, c.digitado.isNull() ? std::nullopt : std::optional<QString>(c.digitado),
                            antes);
        if (c.guardado.isEmpty()) {
            roteiro.expect(Icon::Information, qualquer, "E-mail inválido, verifique!", Button::Ok);
        } else {
            roteiro.expect(Icon::Question, ATENCAO, MAIS_UM, Button::No, Button::No);
            roteiro.expect(Icon::Information, qualquer, OK_EMAIL, Button::Ok);
        }
        clica("cmdemail");
        roteiro.verifyDone();
        EXPECT_EQ(core::LeConfigura("CONF_EMAIL_ESCRITORIO_NFE"), c.guardado.isEmpty() ? antes : c.guardado);
        // An accepted address yields exactly one new request and a refused one yields none.
        EXPECT_EQ(monitor->recebidos().size(), enviadosAntes + (c.guardado.isEmpty() ? 0 : 1));
        if (!c.guardado.isEmpty()) {
            EXPECT_TRUE(pedidosEmail().last().startsWith("NFE.EnviarEmail(\"" + c.guardado + "\""));
        }
    }
}

TEST_F(ExportaEmailTest, SemXmlDaNotaSelecionadaParaNaquelaNota)
{
    nota({.numero = 952, .emissao = "2026-12-02 10:00:00"});
    // Placed between two complete notes to show both sides of the stop: the one before is already
    // mailed, the one after is never reached.
    nota({.numero = 951, .emissao = "2026-12-01 10:00:00", .xml = false});
    nota({.numero = 950, .emissao = "2026-12-01 09:00:00"});
    abre();
    marca({952, 951, 950});
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, SO_ESCRITORIO, Button::Yes, Button::No);
    roteiro.expectInput(ESCRITORIO, QString("contabil@escritorio.com.br"), "antigo@escritorio.com");
    roteiro.expect(Icon::Question, ATENCAO, MAIS_UM, Button::No, Button::No);
    roteiro.expect(Icon::Information, qualquer, OK_EMAIL, Button::Ok);
    // The question about another address comes before the search for the XML, so it is still asked
    // for the note that then fails.
    roteiro.expect(Icon::Question, ATENCAO, MAIS_UM, Button::No, Button::No);
    roteiro.expect(Icon::Information, qualquer, "Diretório não encontrado!", Button::Ok);
    clica("cmdemail");
    roteiro.verifyDone();
    EXPECT_EQ(pedidosEmail().size(), 1);
    EXPECT_EQ(envioGravado(952), "S") << "mailed before the stop: stays marked";
    EXPECT_EQ(envioGravado(950), "N");
}

// ================================================================ e-mail of a period

TEST_F(ExportaEmailTest, PeriodoUmMesAdianteUmaMensagemComAnexosEListaDosNaoEncontrados)
{
    // The period runs from the first second of 01/12/2026 to the last of 01/01/2027. Number 1005,
    // one second later, is out, and so are the rejected note and the one of the other issuer.
    const Nota primeira {.numero = 1001, .emissao = "2026-12-01 00:00:00"};
    const Nota cancelada {.numero = 1002, .emissao = "2026-12-15 10:00:00", .situacao = "CANCELADO", .pdf = true};
    const Nota ultimoDia {.numero = 1004, .emissao = "2027-01-01 23:59:59"};   // PDF made by the monitor
    nota(primeira);
    nota(cancelada);
    nota({.numero = 1003, .emissao = "2026-12-20 10:00:00", .xml = false});
    nota(ultimoDia);
    nota({.numero = 1005, .emissao = "2027-01-02 00:00:00"});
    nota({.numero = 1006, .emissao = "2026-12-16 10:00:00", .situacao = "REJEITADO", .status = "N"});
    nota({.numero = 1007, .emissao = "2026-12-16 10:00:00", .emitente = "2"});
    abre();
    marca({1002});   // the button asks for a marked note, whatever the run
    // Kept to show later that the list did not change, whatever it displayed at first.
    const QString enviadaAntes = enviada(1001);

    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, SELECIONADAS, Button::No, Button::No);
    data(roteiro, "Data Inicial", "01/12/2026");
    // The final date offered here is one month after the initial one, not the end of the month as
    // in the XML export.
    data(roteiro, "Data Final", "01/01/2027");
    roteiro.expect(Icon::Question, ATENCAO, SO_ESCRITORIO, Button::No, Button::No);
    roteiro.expectInput("Digite o Email: ", QString("dono@acao.com.br"), "");
    roteiro.expect(Icon::Information, qualquer, OK_EMAIL, Button::Ok);
    // Notes without an XML are named after the mail has gone, by number alone and without the
    // series.
    roteiro.expect(Icon::None, qualquer, "Arquivos não encontrados: 1003", Button::Ok);
    clica("cmdemail");
    roteiro.verifyDone();

    // The first note's XML is the command's main file, and the remaining files go as one list
    // separated by semicolons. The cancelled note's PDF was planted, hence ".PDF"; the last one is
    // made during the run.
    const QString anexos = xmlDe(cancelada) + ";" + PDFS + "11222333000181\\NFe\\202612\\NFe\\" + chaveDe(cancelada)
        + "-nfe.PDF;" + xmlDe(ultimoDia) + ";" + pdfDe(ultimoDia);
    EXPECT_EQ(pedidosEmail(), QStringList {"NFE.EnviarEmail(\"dono@acao.com.br\", \"" + xmlDe(primeira)
                                           + "\", \"1\", \"Nota Fiscal Eletrônica enviada por: " + frm->nomeEmitente() + "\", \""
                                           + EMAIL_EMITENTE + "\",\"" + anexos + "\")"});
    // Each note that went in the message is marked, including the cancelled one. The note whose
    // XML was missing stays unmarked.
    for (int n : {1001, 1002, 1004})
        EXPECT_EQ(envioGravado(n), "S") << n;
    for (int n : {1003, 1005, 1006, 1007})
        EXPECT_EQ(envioGravado(n), "N") << n;
    EXPECT_EQ(enviada(1001), enviadaAntes) << "the list keeps its values until it is reloaded";
}

TEST_F(ExportaEmailTest, PeriodoDeUmaNotaListaVaziaEntreAspasEErroNaoMarca)
{
    cenario({QJsonObject {{"comando", "NFE.EnviarEmail"}, {"erro", "ERRO: Servidor SMTP recusou"}}});
    const Nota n {.numero = 1101, .emissao = "2026-11-05 10:00:00"};
    nota(n);
    abre();
    marca({1101});
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, SELECIONADAS, Button::No, Button::No);
    // The final date follows the typed one: from 01/11/2026 it becomes 01/12/2026.
    data(roteiro, "Data Inicial", "01/12/2026", "01112026");
    data(roteiro, "Data Final", "01/12/2026");
    roteiro.expect(Icon::Question, ATENCAO, SO_ESCRITORIO, Button::Yes, Button::No);
    roteiro.expectInput(ESCRITORIO, QString("contabil@escritorio.com.br"), "antigo@escritorio.com");
    roteiro.expect(Icon::Information, qualquer, "ERRO: Servidor SMTP recusou", Button::Ok);
    clica("cmdemail");
    roteiro.verifyDone();
    const QStringList pedidos = pedidosEmail();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].startsWith("NFE.EnviarEmail(\"contabil@escritorio.com.br\", \"" + xmlDe(n) + "\""));
    // With a single note nothing is left to attach, but the argument is still sent as a pair of
    // quotes. The e-mail of selected notes omits it instead.
    EXPECT_TRUE(pedidos[0].endsWith(",\"\")"));
    EXPECT_EQ(envioGravado(1101), "N");
}

TEST_F(ExportaEmailTest, PeriodoComDataInvalidaOuSemNotasTerminaSemEnviar)
{
    nota({.numero = 1201, .emissao = "2026-10-05 10:00:00"});
    abre();
    marca({1201});
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, SELECIONADAS, Button::No, Button::No);
    // An invalid date ends this operation at once, without the offer to correct it that the XML
    // export makes.
    data(roteiro, "Data Inicial", "01/12/2026", "31022024");
    roteiro.expect(Icon::Critical, qualquer, "Data Digitada inválida !", Button::Ok);
    clica("cmdemail");
    roteiro.verifyDone();

    roteiro.expect(Icon::Question, ATENCAO, SELECIONADAS, Button::No, Button::No);
    data(roteiro, "Data Inicial", "01/12/2026");
    data(roteiro, "Data Final", "01/01/2027", "texto");
    roteiro.expect(Icon::Critical, qualquer, "Data Digitada inválida !", Button::Ok);
    clica("cmdemail");
    roteiro.verifyDone();

    // With valid dates the note of October falls outside the period. The search comes only after
    // the address has been typed, so the prompts appear even though there is nothing to send.
    roteiro.expect(Icon::Question, ATENCAO, SELECIONADAS, Button::No, Button::No);
    data(roteiro, "Data Inicial", "01/12/2026");
    data(roteiro, "Data Final", "01/01/2027");
    roteiro.expect(Icon::Question, ATENCAO, SO_ESCRITORIO, Button::No, Button::No);
    roteiro.expectInput("Digite o Email: ", QString("dono@acao.com.br"), "");
    roteiro.expect(Icon::Information, qualquer, "Nenhuma NF-e emitida no período digitado, verifique!", Button::Ok);
    clica("cmdemail");
    roteiro.verifyDone();
    EXPECT_TRUE(pedidosEmail().isEmpty());
}

} // namespace
