// The exchange with the representatives' devices: FTP window, catalogue file and order import.

#include "sales/frmpedidosonline.h"
#include "sales/frmpedonlineconf.h"
#include "sales/pedidosftp.h"

#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/globais.h"
#include "core/segredos.h"
#include "platform/caminhos.h"
#include "platform/ftp.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/certificados.h"
#include "support/lancadorgravado.h"
#include "support/peerftp.h"
#include "support/impressao.h"
#include "support/scriptedinteraction.h"
#include "widgets/formularios.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::Button;
using platform::Icon;
using testsupport::contendo;
using testsupport::ScriptedInteraction;

// The connection is opened by PedidosFtp's constructor through BancoDeTeste, so this may be used
// from a fixture test but not from the plain TEST cases further down, which have no database
// behind them.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }
const QString TITULO = QStringLiteral("Pedidos OnLine Configuração/Comunicação");

// Each test gets its own temporary drives and FTP peer, emptied tables, three sellers and a
// CONFIGURA row pointing at that peer. A test seeds files or rows first, then passes its clicks to
// naJanela, which opens the window through the real screens and runs them. What the window did is
// checked on the screen, on the peer's disk and command log, on the drives and in the tables.
struct PedidosFtp : testing::Test {
    // Declared before the peer, so the temporary drives exist before anything else in the fixture
    // and are removed last.
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<testsupport::PeerFtp> peer = std::make_unique<testsupport::PeerFtp>();
    // Not owned: it points at the open window while naJanela runs the test's actions and is null
    // at other times. The control helpers below go through it, so they work inside those actions
    // and nowhere else.
    QDialog* m_form = nullptr;

    PedidosFtp()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database outlives a single test. Rows left by an earlier one would change the seller
        // count, the next order code and the catalogue's contents, so the tables are emptied
        // before each test.
        for (const char* t : {"ORCAMENTO", "ITEM_ORCAMENTO", "CLIENTES", "PRODUTOS", "CIDADES", "SENHA_ABERTURA",
                              "CONFIGURA"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        // The clock stands still at 10:00 on 15 March 2019 until the destructor releases it, so
        // results that depend on the current time don't vary from run to run.
        platform::fixaAgora(QDateTime(QDate(2019, 3, 15), QTime(10, 0)));
        // The numbers are chosen to collide as text: 1 is the beginning of 12. The import cases
        // use this to show that a file of seller 12 isn't taken for one of seller 1, nor the
        // reverse.
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, STATUS, SHSTATUS) VALUES "
                     "(7, 7, 'JOAO', 'USU', 'A'), (12, 12, 'ANA', 'USU', 'A'), (1, 1, 'BIA', 'USU', 'A')");
        configura(peer->servidor(), peer->usuario(), peer->senha());
    }
    ~PedidosFtp() override
    {
        // The fixed clock and the globals belong to the whole process, so both are put back for
        // whatever test runs next.
        platform::fixaAgora(std::nullopt);
        core::reiniciaGlobais();
    }

    static void configura(const QString& servidor, const QString& usuario, const QString& senha)
    {
        // Deleting first keeps CONFIGURA at a single row. That lets a test call this again, after
        // the constructor did, to replace the server or password before it opens the window.
        cx().executa("DELETE FROM CONFIGURA");
        // The password is stored through core::Cifra, unlike the server and the user, which go in
        // as given. A row seeded with the plain password would not match what this setup feeds the
        // window.
        cx().executa("INSERT INTO CONFIGURA (CONF_COD_EMPRESA, CONF_PED_ONLINE_UTILIZA_FTP, CONF_PED_ONLINE_SERVIDOR_FTP, "
                     "CONF_PED_ONLINE_USUARIO_FTP, CONF_PED_ONLINE_SENHA_FTP) VALUES ('1', 'S', ?, ?, ?)",
                     {servidor, usuario, core::Cifra(senha)});
    }

    // The window as the operator reaches it: the online order list, then its
    // button "Configurações/Comunicação"; aoAbrir scripts what opening it shows.
    void naJanela(const std::function<void()>& acoes, const std::function<void(ScriptedInteraction&)>& aoAbrir = {})
    {
        // The checks sit in callbacks that run while the forms are open. This flag turns a window
        // that never opened into a failure, where otherwise the test's actions would be skipped in
        // silence.
        bool aberta = false;
        ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPedidosOnline", [&](QDialog* lista) {
            {
                // Showing the list already makes it search, and without dates it complains once.
                // The message is scripted and verified here, apart from the script that covers the
                // configuration window.
                ScriptedInteraction abertura;
                abertura.expect(Icon::None, platform::programTitle(), "Obrigatório campos de datas, verifique",
                                Button::Ok);
                lista->show();
                abertura.verifyDone();
            }
            ScriptedInteraction conf;
            // The window's callback comes first and the list's second complaint after it, in the
            // order they happen: the list searches again once this window has closed.
            conf.expectModal("FrmPedOnLineConf", [&](QDialog* d) {
                EXPECT_NE(qobject_cast<sales::FrmPedOnLineConf*>(d), nullptr) << "the real window, not a placeholder";
                aberta = true;
                EXPECT_EQ(d->windowTitle(), TITULO);
                {
                    // Messages shown while the window opens have their own script. Without aoAbrir
                    // it stays empty, so a test expecting a connection failure must pass one.
                    ScriptedInteraction abrindo;
                    if (aoAbrir)
                        aoAbrir(abrindo);
                    d->show();
                    QApplication::setActiveWindow(d);
                    // Several tests ask QApplication::focusWidget(), which gives nothing useful
                    // until the window is active, so the actions wait for that.
                    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
                    abrindo.verifyDone();
                }
                // Set after the window is shown and active, and cleared as soon as the actions
                // end, so no helper can reach a window that is closing.
                m_form = d;
                acoes();
                m_form = nullptr;
                // The actions may have closed the window themselves, as the Esc test does. In that
                // case its own result is kept and no second reject is sent.
                if (d->isVisible())
                    d->reject();
                return d->result();
            });
            // The list searches again as the window closes: still without a start date.
            conf.expect(Icon::None, platform::programTitle(), "Obrigatório campos de datas, verifique", Button::Ok);
            auto* botao = lista->findChild<QPushButton*>("cmdConfig");
            // Checked without stopping, because this runs inside the list's modal callback: the
            // list must still be rejected below for the opening call to return. The test on botao
            // keeps a missing button from being clicked through a null pointer.
            EXPECT_TRUE(botao && botao->isEnabled());
            if (botao)
                QTest::mouseClick(botao, Qt::LeftButton);
            conf.verifyDone();
            lista->reject();
            return int(QDialog::Rejected);
        });
        // The call is modal, so all the callbacks above run inside it and the line after it is
        // reached when both windows have closed.
        core::abreFormularioModal("FrmPedidosOnline", "Pedidos On-Line");
        EXPECT_TRUE(aberta);
    }

    // Looks a control up by object name and type; a control of that name but another class counts
    // as missing. It throws instead of returning null, so callers can use the result directly.
    template <class W = QWidget>
    W* w(const char* nome)
    {
        auto* c = m_form->findChild<W*>(QString::fromLatin1(nome));
        if (!c)
            throw std::runtime_error(std::string("no control ") + nome);
        return c;
    }
    void clica(const char* botao)
    {
        QWidget* b = w(botao);
        // A radio button takes the click on its circle and caption, at its left.
        const QPoint ponto = qobject_cast<QRadioButton*>(b) ? QPoint(8, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, {}, ponto);
    }
    QStringList itens(const char* lista)
    {
        // The texts are taken in row order, so comparing with a fixed list checks the order shown
        // as well as the names.
        QStringList l;
        auto* lw = w<QListWidget>(lista);
        for (int i = 0; i < lw->count(); ++i)
            l << lw->item(i)->text();
        return l;
    }
    void escolhe(const char* lista, const QString& nome)
    {
        // The name must match one row exactly: with none or several, the ASSERT reports it and
        // leaves this helper, but the calling test goes on.
        auto* lw = w<QListWidget>(lista);
        const auto achados = lw->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << nome.toStdString();
        // A row outside the visible part can't receive the click, so it's scrolled into view
        // first. The rectangle is in viewport coordinates, which is why the click goes to the
        // viewport and not to the list.
        lw->scrollToItem(achados[0]);
        QTest::mouseClick(lw->viewport(), Qt::LeftButton, {}, lw->visualItemRect(achados[0]).center());
    }
    void vendedor(const QString& texto)
    {
        auto* c = w<QComboBox>("cmbmot");
        // Typed as an operator would, replacing what was there. The text need not be an entry of
        // the combo, which the tests with a malformed seller rely on.
        c->lineEdit()->clear();
        QTest::keyClicks(c->lineEdit(), texto);
    }
    bool focoNoVendedor()
    {
        auto* c = w<QComboBox>("cmbmot");
        // In an editable combo the keyboard focus may be held by the inner line edit, so either
        // widget is accepted.
        return QApplication::focusWidget() == c || QApplication::focusWidget() == c->lineEdit();
    }
    QByteArray local(const QString& windowsPath) { return amb.le(windowsPath); }
    bool existe(const QString& windowsPath) { return QFile::exists(platform::caminho(windowsPath)); }
    // Every file under the drives root, relative to it.
    QStringList arquivosDosDrives()
    {
        QStringList l;
        // Hidden files are included so that a leftover temporary or partial file shows up in the
        // comparison. Folders aren't listed, so the empty ones the window creates don't count.
        QDirIterator it(amb.drives(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            l << QDir(amb.drives()).relativeFilePath(it.next());
        // QDirIterator promises no order, so the paths are sorted to be comparable. They read like
        // "c/retorno/12r001.txt", with the drive letter as the first folder.
        l.sort();
        return l;
    }
};

// Orders and items as the import leaves them, in code order.
QStringList pedidosGravados()
{
    QStringList l;
    // CONCAT_WS skips nulls along with their separator, so the last two columns are turned into
    // 'nulo' to tell null from empty: a row ending in "||" has both empty. The cast makes code 10
    // follow 2, which text order would reverse; a code such as 'abc' counts as 0.
    for (core::Registros r = cx().consulta(
             "SELECT CONCAT_WS('|', ORC_COD, ORC_TIPO_ORCAMENTO, ORC_OPER, ORC_OBSERVACAO, ORC_CLI, ORC_DATA, ORC_STATUS, "
             "ORC_TOTAL, IFNULL(ORC_X, 'nulo'), IFNULL(ORC_TERMINAL, 'nulo')) FROM ORCAMENTO ORDER BY CAST(ORC_COD AS UNSIGNED)");
         !r.eof(); r.proximo())
        l << r.texto(0);
    return l;
}
QStringList itensGravados()
{
    QStringList l;
    // Sorted as numbers by order and then by item, so an order with ten items or more would still
    // be listed in sequence.
    for (core::Registros r = cx().consulta(
             "SELECT CONCAT_WS('|', ITORC_COD, ITORC_ITEM, ITORC_PROD, ITORC_QTD, ITORC_UNIT, ITORC_TOTAL) "
             "FROM ITEM_ORCAMENTO ORDER BY CAST(ITORC_COD AS UNSIGNED), CAST(ITORC_ITEM AS UNSIGNED)");
         !r.eof(); r.proximo())
        l << r.texto(0);
    return l;
}

// Opens the window with two files waiting, then empties the server's folder and refreshes. An
// empty remote folder leaves the names already listed in place, while choosing "optremessa" clears
// them.
TEST_F(PedidosFtp, ListaOsArquivosDoRetornoEUmaPastaVaziaGuardaOsNomes)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    peer->escreve("testing/retorno/12r001.txt", "2^\r\n");
    peer->escreve("testing/retorno/7r002.txt", "2^\r\n");
    peer->escreve("testing/remessa/rep1.txt", "x\r\n");
    naJanela([&] {
        EXPECT_TRUE(w<QRadioButton>("optremessa")->isChecked());
        // Both radio buttons are checked at once on opening, so the two don't exclude each other.
        EXPECT_TRUE(w<QRadioButton>("optretorno")->isChecked());
        EXPECT_EQ(itens("List1"), QStringList({"12r001.txt", "7r002.txt"}));
        EXPECT_EQ(w<QComboBox>("cmbmot")->count(), 3);
        EXPECT_FALSE(w<QPushButton>("Command2")->isEnabled());
        // The folders are there, empty.
        EXPECT_EQ(itens("filList"), QStringList());
        EXPECT_EQ(itens("File1"), QStringList());
        EXPECT_TRUE(QDir(platform::caminho("C:\\backup1\\")).exists());

        // Removed on the peer's own disk, behind the window's back, so the refresh finds a folder
        // that exists but is empty.
        QFile::remove(peer->caminho("testing/retorno/12r001.txt"));
        QFile::remove(peer->caminho("testing/retorno/7r002.txt"));
        clica("cmdAtualiza");
        EXPECT_EQ(itens("List1"), QStringList({"12r001.txt", "7r002.txt"}));

        // "Remessa" empties the remote list; receiving then has nothing chosen.
        clica("optremessa");
        EXPECT_EQ(itens("List1"), QStringList());
        ScriptedInteraction r;
        r.expect(Icon::None, platform::programTitle(), "Falta Escolher o Arquivo.", Button::Ok);
        clica("Command1");
        r.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), w("List1"));
    });
}

// Receiving is a move: the local copy is overwritten, then the file is gone from the server. The
// old local content makes sure the copy is really replaced and not kept or appended to.
TEST_F(PedidosFtp, ReceberSubstituiACopiaLocalEApagaOArquivoDoServidor)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    const QByteArray novo = "2^a^b^5^^^^2019-03-01^^^^10^^N^\r\n3^^P1^1^10^\r\n";
    peer->escreve("testing/retorno/12r001.txt", novo);
    amb.escreve("C:\\retorno\\12r001.txt", "velho\r\n");
    naJanela([&] {
        EXPECT_EQ(itens("File1"), QStringList({"12r001.txt"}));
        escolhe("List1", "12r001.txt");
        ScriptedInteraction r;
        r.expect(Icon::None, platform::programTitle(), "Arquivo 12r001.txt Sincronizado com Sucesso.", Button::Ok);
        clica("Command1");
        r.verifyDone();
        // In ASCII mode lines arrive with the workstation's line ends.
        QByteArray esperado = novo;
#ifndef Q_OS_WIN
        // The peer holds CRLF lines, and an ASCII transfer converts them to the receiving system's
        // ending, so outside Windows the expected bytes have a plain LF.
        esperado.replace("\r\n", "\n");
#endif
        EXPECT_EQ(local("C:\\retorno\\12r001.txt"), esperado);
        EXPECT_FALSE(peer->existe("testing/retorno/12r001.txt"));
        EXPECT_EQ(itens("File1"), QStringList({"12r001.txt"}));
        // The list was emptied and the folder is empty now: it stays empty.
        EXPECT_EQ(itens("List1"), QStringList());
    });
    // The received file is the only one on the drives: receiving leaves no temporary file and puts
    // nothing in the backup folder.
    EXPECT_EQ(arquivosDosDrives(), QStringList({"c/retorno/12r001.txt"}));
}

// The transfer breaks off partway. The remote file must survive, because it's the only complete
// copy, and the part already received must not appear as an order file that could be imported.
TEST_F(PedidosFtp, TransferenciaCortadaGuardaORemotoENaoDeixaArquivoParcial)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    QByteArray grande;
    // The 4000 lines come to 62,890 bytes: 12 fixed bytes each plus 14,890 digits. That leaves
    // plenty of data for the cut to fall inside.
    for (int i = 0; i < 4000; ++i)
        grande += "3^^P" + QByteArray::number(i) + "^1^10^\r\n";
    peer->escreve("testing/retorno/corta12r001.txt", grande);
    naJanela([&] {
        escolhe("List1", "corta12r001.txt");
        ScriptedInteraction r;
        // The text in brackets comes from the FTP library, so only the program's own part of the
        // message is compared.
        r.expect(Icon::Warning, platform::programTitle(),
                 contendo("O arquivo corta12r001.txt não foi recebido: A transferência com o servidor FTP falhou ("),
                 Button::Ok);
        clica("Command1");
        r.verifyDone();
        EXPECT_EQ(itens("File1"), QStringList());
        EXPECT_EQ(itens("List1"), QStringList({"corta12r001.txt"}));   // listed again by the refresh
    });
    // The peer's log ties the failure to the cut itself, so another transfer error can't make the
    // test pass by accident.
    EXPECT_TRUE(peer->comandos().contains("RETR-CORTADO corta12r001.txt")) << "the peer cut it";
    EXPECT_TRUE(peer->existe("testing/retorno/corta12r001.txt"));
    EXPECT_EQ(arquivosDosDrives(), QStringList()) << "no partial or temporary file";
}

// Follows one catalogue through its whole path: generated in C:\remessa\, sent to the server's
// remessa folder, then moved to C:\backup1\. The part of the seller's text before the hyphen names
// the file, so "7-JOAO" gives rep7.txt.
TEST_F(PedidosFtp, CatalogoDoVendedor7VaiParaORemessaDoServidorEParaOBackup)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (1, 'CONSUMIDOR')");
    naJanela([&] {
        vendedor("7-JOAO");
        ScriptedInteraction r;
        r.expect(Icon::Information, platform::programTitle(), "Concluído com Sucesso!", Button::Ok);
        clica("cmdExportArq");
        r.verifyDone();
        EXPECT_TRUE(w<QPushButton>("Command2")->isEnabled());
        EXPECT_EQ(itens("filList"), QStringList({"rep7.txt"}));
        // The bytes are kept now because sending removes the file from C:\remessa\. The copies on
        // the server and in the backup are later compared with them.
        const QByteArray escrito = local("C:\\remessa\\rep7.txt");
        EXPECT_TRUE(escrito.startsWith("3^1^1^1^CONSUMIDOR^^CONSUMIDOR^"));
        r.expect(Icon::None, platform::programTitle(), "Escolha o arquivo.", Button::Ok);
        clica("Command2");   // enabled by the catalogue, no file chosen yet
        r.verifyDone();

        escolhe("filList", "rep7.txt");
        r.expect(Icon::None, platform::programTitle(), "Arquivo rep7.txt Sincronizado com Sucesso.", Button::Ok);
        clica("Command2");
        r.verifyDone();
        // Sending differs from receiving here: the transfer is binary, so the CRLF line ends reach
        // the server unchanged on any system.
        EXPECT_EQ(peer->le("testing/remessa/rep7.txt"), escrito) << "binary: byte for byte";
        EXPECT_EQ(local("C:\\backup1\\rep7.txt"), escrito);
        EXPECT_FALSE(existe("C:\\remessa\\rep7.txt"));
        EXPECT_EQ(itens("filList"), QStringList());
        // With the folder empty again there's nothing to send, and the button goes back to the
        // disabled state it had on opening.
        EXPECT_FALSE(w<QPushButton>("Command2")->isEnabled());
    });
}

// When sending fails the catalogue must stay where it can be sent again, and it must not reach the
// backup folder, which would suggest it had been delivered.
TEST_F(PedidosFtp, EnvioRecusadoDeixaOArquivoNaRemessa)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    // The server's remessa folder is removed before the window opens, yet no warning is scripted
    // for the opening: this folder is missed when sending, not when listing.
    QDir(peer->caminho("testing/remessa")).removeRecursively();
    amb.escreve("C:\\remessa\\rep7.txt", "3^1^\r\n");
    naJanela([&] {
        ScriptedInteraction r;
        escolhe("filList", "rep7.txt");
        // Enabled although no catalogue was generated in this window: a file left from earlier can
        // be chosen and sent.
        EXPECT_TRUE(w<QPushButton>("Command2")->isEnabled());
        r.expect(Icon::Warning, platform::programTitle(),
                 contendo("O arquivo rep7.txt não foi enviado e continua em C:\\remessa\\: Não foi possível entrar na "
                          "pasta do servidor FTP ("),
                 Button::Ok);
        clica("Command2");
        r.verifyDone();
        EXPECT_EQ(itens("filList"), QStringList({"rep7.txt"}));
    });
    EXPECT_EQ(arquivosDosDrives(), QStringList({"c/remessa/rep7.txt"}));
}

struct CasoConexao {
    const char* nome;
    // Runs after the fixture's own setup and before the window opens, so it can spoil either the
    // CONFIGURA row or the peer's folders.
    std::function<void(PedidosFtp&)> prepara;
    const char16_t* mensagem;
    bool inteira;   // the whole text, else its beginning (the rest is the library's)
};

// Takes the full fixture and adds the parameter, so each case starts from a working connection and
// breaks one thing.
class ConexaoFalha : public PedidosFtp, public testing::WithParamInterface<CasoConexao> {};

// Whatever the cause, opening the window must give one warning and still leave it usable with an
// empty remote list.
TEST_P(ConexaoFalha, EAvisadaAoAbrir)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    // A file is waiting on the server, so an empty List1 means the connection failed and not that
    // there was nothing to list.
    peer->escreve("testing/retorno/12r001.txt", "2^\r\n");
    GetParam().prepara(*this);
    naJanela(
        [&] {
            EXPECT_EQ(itens("List1"), QStringList());
            // The local side still works.
            EXPECT_TRUE(QDir(platform::caminho("C:\\retorno\\")).exists());
        },
        [&](ScriptedInteraction& r) {
            const QString texto = QString::fromUtf16(GetParam().mensagem);
            if (GetParam().inteira)
                r.expect(Icon::Warning, platform::programTitle(), texto, Button::Ok);
            else
                r.expect(Icon::Warning, platform::programTitle(), contendo(texto), Button::Ok);
        });
    // After a failed connection no file may be fetched, and above all none deleted, since deletion
    // follows a successful receipt.
    EXPECT_FALSE(peer->comandos().contains("RETR")) << peer->comandos().toStdString();
    EXPECT_FALSE(peer->comandos().contains("DELE")) << peer->comandos().toStdString();
}

// The four cases stop at different stages: no server configured, nobody listening, login refused,
// and a missing folder after login. The first and third have fixed texts and are compared whole;
// the other two end in the library's explanation.
INSTANTIATE_TEST_SUITE_P(
    Casos, ConexaoFalha,
    testing::Values(
        CasoConexao {"senha_errada",
                     [](PedidosFtp& t) { t.configura(t.peer->servidor(), t.peer->usuario(), "outra senha"); },
                     u"O servidor FTP recusou o usuário ou a senha.", true},
        CasoConexao {"servidor_parado",
                     [](PedidosFtp& t) {
                         // Nothing is expected to listen on a port just reported free, so the
                         // connection is refused on the local machine. The server field takes the
                         // "host:port" form.
                         t.configura(QStringLiteral("127.0.0.1:%1").arg(testsupport::portaLivre()), "u", "s");
                     },
                     u"Não foi possível conectar ao servidor FTP (", false},
        CasoConexao {"sem_pasta_testing",
                     [](PedidosFtp& t) { QDir(t.peer->caminho("testing")).removeRecursively(); },
                     u"Não foi possível entrar na pasta do servidor FTP (", false},
        CasoConexao {"servidor_sem_configurar", [](PedidosFtp& t) { t.configura("", t.peer->usuario(), "x"); },
                     u"O servidor FTP não está configurado.", true}),
    [](const auto& i) { return std::string(i.param.nome); });

// A refused login is the moment when a password could end up in a message or a log. The message is
// compared whole, the peer's log is searched for it, and the stored column must not contain its
// readable text.
TEST_F(PedidosFtp, SenhaNaoApareceNoQueOServidorGuardaNemNasMensagens)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    configura(peer->servidor(), peer->usuario(), "senha-que-nao-vale");
    naJanela([&] {}, [&](ScriptedInteraction& r) {
        r.expect(Icon::Warning, platform::programTitle(), "O servidor FTP recusou o usuário ou a senha.", Button::Ok);
    });
    EXPECT_FALSE(peer->comandos().contains("senha-que-nao-vale"));
    // Shows that a login was really attempted and refused, which gives the absence of the password
    // in the same log its meaning.
    EXPECT_TRUE(peer->comandos().contains("LOGIN-RECUSADO representantes"));
    EXPECT_FALSE(cx().consulta("SELECT CONF_PED_ONLINE_SENHA_FTP FROM CONFIGURA").texto(0).contains("senha"));
}

// A name sent by the server becomes part of a local path, so one with a parent folder, a separator
// or a drive must be refused before any transfer. A file that isn't text is refused later, after
// its content has been seen.
TEST_F(PedidosFtp, NomesRemotosPerigososEArquivoBinarioSaoRecusados)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    // These names are added to the peer's listing without files behind them: the refusal has to
    // come from the name alone.
    peer->listaTambem({"../x.txt", "a/b.txt", "C:x.txt"});
    // The explicit length keeps the NUL byte inside the content. Built from the literal alone, the
    // QByteArray would end after "2^" and look like text.
    peer->escreve("testing/retorno/12r009.txt", QByteArray("2^\0\x01\x02^\r\n", 9));
    naJanela([&] {
        // The names are shown as received and sorted by character code: ".", then "1", then "C",
        // then "a". The refusal happens on receiving, not in the list.
        EXPECT_EQ(itens("List1"), QStringList({"../x.txt", "12r009.txt", "C:x.txt", "a/b.txt"}));
        for (const char* nome : {"../x.txt", "a/b.txt", "C:x.txt"}) {
            escolhe("List1", nome);
            ScriptedInteraction r;
            r.expect(Icon::Warning, platform::programTitle(),
                     QStringLiteral("O servidor FTP enviou um nome de arquivo inválido: \"%1\". O arquivo não foi "
                                    "recebido.")
                         .arg(nome),
                     Button::Ok);
            clica("Command1");
            r.verifyDone();
        }
        escolhe("List1", "12r009.txt");
        ScriptedInteraction r;
        r.expect(Icon::Warning, platform::programTitle(),
                 "O arquivo 12r009.txt não foi recebido: O arquivo recebido não é um arquivo de texto.", Button::Ok);
        clica("Command1");
        r.verifyDone();
    });
    EXPECT_FALSE(peer->comandos().contains("x.txt")) << "no name of them was asked for";
    // The binary file was asked for but not accepted, so it must stay on the server.
    EXPECT_TRUE(peer->existe("testing/retorno/12r009.txt"));
    EXPECT_EQ(arquivosDosDrives(), QStringList());
    // Looks for folders too, which arquivosDosDrives doesn't report: a name such as "a/b.txt" must
    // not have created one beside the three working folders.
    EXPECT_EQ(QDir(amb.drives() + "/c").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"backup1", "remessa", "retorno"}));
}

// The fourth argument of expect is the answer given: No leaves the window open and Yes closes it.
// The key goes to List1, so Esc has to work while a child control has the focus.
TEST_F(PedidosFtp, EscPerguntaESimFecha)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    naJanela([&] {
        ScriptedInteraction r;
        r.expect(Icon::Question, platform::programTitle(), "Deseja realmente sair dessa tela ?", Button::No,
                 Button::Yes);
        QTest::keyClick(w("List1"), Qt::Key_Escape);
        r.verifyDone();
        EXPECT_TRUE(m_form->isVisible());
        r.expect(Icon::Question, platform::programTitle(), "Deseja realmente sair dessa tela ?", Button::Yes,
                 Button::Yes);
        QTest::keyClick(w("List1"), Qt::Key_Escape);
        r.verifyDone();
        EXPECT_FALSE(m_form->isVisible());
    });
}

// ---- The catalogue file.

TEST_F(PedidosFtp, CatalogoIgualAoArquivoEsperadoByteAByte)
{
    // Each customer covers a conversion: leading blanks that also decide the order, digits inside
    // a street, "^" inside a value, nulls, a city written as a name, and a city code without a row
    // in CIDADES.
    cx().executa(
        "INSERT INTO CLIENTES (CLICOD, CLINOM, CLIEND, CLIBAI, CLICID, CLIUF, CLICEP, CLITEL, CLICNPJ, CLIIE) VALUES "
        "(5, '  ANA PADARIA', 'RUA 25 DE MARCO, 100', 'CENTRO', '3550308', 'SP', '01001-000', '(11) 3333-4444', "
        "'11.222.333/0001-81', '110.042.490.114'), "
        "(6, 'BAR DO ZE', 'AV. BRASIL 7-A', 'VILA^NOVA', '3550308', 'SP', '', '', '', ''), "
        "(7, 'CASA^ROSA', '', '', 'SANTOS-2', 'SP', NULL, NULL, NULL, NULL), "
        "(8, 'DONA MARIA', 'RUA B', 'JARDIM', '4106902', 'PR', '80000-000', '4130001000', '', 'ISENTO')");
    // The second city has no customer and must not produce a "2" record.
    cx().executa("INSERT INTO CIDADES (CID_COD, CID_NOM, CID_EST) VALUES ('3550308', 'SAO PAULO', 'SP'), "
                 "('3304557', 'RIO DE JANEIRO', 'RJ')");
    // P2 has another status, so it gets a price record but no product record. P3 has a null price
    // and blanks around its name.
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE, PROD_PRECOVENDA, PROD_STATUS) VALUES "
                 "('P1', 'PARAFUSO', 'UN', 10, 'C'), ('P2', 'ARRUELA', 'PC', 12.5, 'E'), "
                 "('P3', ' PREGO ', 'KG', NULL, 'C'), ('P4', 'BUCHA', 'UN', 1234.567, 'C')");
    int passos = 0;
    const QString caminho = sales::GeraArquivoRemessa(cx(), "12", [&] { ++passos; });
    // Both sides are brought to the same separators, since the two paths may mix "/" and "\".
    EXPECT_EQ(QDir::toNativeSeparators(caminho), QDir::toNativeSeparators(platform::caminho("C:\\remessa\\rep12.txt")));
    // The field separator is "^", so it's removed from values: "VILA^NOVA" becomes "VILANOVA".
    // Streets are split by character: "RUA 25 DE MARCO, 100" gives the text "RUA  DE MARCO", with
    // two blanks where 25 stood, and the number 25100; "AV. BRASIL 7-A" gives "AV BRASIL A" and
    // "7-". City codes keep digits and hyphens, so "SANTOS-2" becomes "-2". Phones lose their
    // punctuation but keep the blank: "(11) 3333-4444" becomes "11 33334444".
    const QStringList esperado {
        // 2: one record for the two customers of 3550308; none for the name, none without a city row.
        "2^3550308^1^3550308^SAO PAULO^SP",
        // 3: by name; field 5 trimmed, field 7 whole; "^" gone from every value.
        "3^5^1^5^ANA PADARIA^^  ANA PADARIA^11222333000181^110042490114^11 33334444^^^^^^^1^^L^1000^^1^1^^^^^^^N^N^N^^S",
        "3^6^1^6^BAR DO ZE^^BAR DO ZE^^^^^^^^^^1^^L^1000^^1^1^^^^^^^N^N^N^^S",
        "3^7^1^7^CASAROSA^^CASAROSA^^^^^^^^^^1^^L^1000^^1^1^^^^^^^N^N^N^^S",
        "3^8^1^8^DONA MARIA^^DONA MARIA^^ISENTO^4130001000^^^^^^^1^^L^1000^^1^1^^^^^^^N^N^N^^S",
        "4^1^1^1^A VISTA^30^5^0^0^0^0",
        // 7: in the server's order; the street loses the digits, the number runs them together.
        "7^3550308^1^5^RUA  DE MARCO^25100^^CENTRO^01001000^SP^1^11 33334444^3550308^",
        "7^3550308^1^6^AV BRASIL A^7-^^VILANOVA^^SP^1^^3550308^",
        "7^-2^1^7^^^^^^SP^1^^-2^",
        "7^4106902^1^8^RUA B^^^JARDIM^80000000^PR^1^4130001000^4106902^",
        "8^1^1^1^DINHEIRO^0^45^0^",
        "8^1^1^1^VALE^0^45^0^",
        QStringLiteral("8^1^1^1^BONIFICAÇÃO^0^45^0^"),
        "9^1^1^1^TODOS^",
        "10^1^1^1^TABELA UNICA^2013-03-01^2014-03-01",
        // 13: every product by code; 10, 12.5, a Null price as 0.
        "13^1^1^P1^10^10^10",
        "13^1^1^P2^12.5^12.5^12.5",
        "13^1^1^P3^0^0^0",
        "13^1^1^P4^1234.567^1234.567^1234.567",
        // 14: the saved ones by name (" PREGO " sorts first), the name trimmed.
        "14^P3^^P3^PREGO^^KG^^^^^^1^^^10^^^^^S",
        "14^P4^^P4^BUCHA^^UN^^^^^^1^^^10^^^^^S",
        "14^P1^^P1^PARAFUSO^^UN^^^^^^1^^^10^^^^^S",
    };
    QByteArray bytes;
    for (const QString& l : esperado)
        bytes += core::paraCp1252(l) + "\r\n";
    // Compared by lines first, so a failure points at the record that differs; the comparison of
    // the whole file after it is the one that counts.
    EXPECT_EQ(QString::fromLatin1(local("C:\\remessa\\rep12.txt")).split("\r\n"), QString::fromLatin1(bytes).split("\r\n"));
    EXPECT_EQ(local("C:\\remessa\\rep12.txt"), bytes);
    // In Windows-1252 "Ç" and "Ã" take one byte each, C7 and C3; UTF-8 would need two for each.
    // This checks the expected bytes themselves, which come from the same conversion function.
    EXPECT_TRUE(bytes.contains("BONIFICA\xC7\xC3O")) << "Windows-1252";
    // The progress callback is called seven times for these rows, so changing the seeded data may
    // change this count.
    EXPECT_EQ(passos, 4 + 3);
}

// The seller's number becomes part of a file name, so anything but digits is refused. Quotes
// around it are the exception: they're dropped, and "\"12\"-ANA" gives rep12.txt.
TEST_F(PedidosFtp, CatalogoRecusaVendedorVazioOuQueNaoEhNumero)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    naJanela([&] {
        ScriptedInteraction r;
        r.expect(Icon::None, platform::programTitle(), "Falta Escolher um Vendedor.", Button::Ok);
        clica("cmdExportArq");
        r.verifyDone();
        EXPECT_TRUE(focoNoVendedor());
        // Taken as it stands, the part before the hyphen would put a parent folder into the path
        // of the catalogue.
        vendedor("..\\x-JOAO");
        r.expect(Icon::Warning, platform::programTitle(), "O número do vendedor deve ter apenas algarismos, verifique.",
                 Button::Ok);
        clica("cmdExportArq");
        r.verifyDone();
        vendedor("\"12\"-ANA");
        r.expect(Icon::Information, platform::programTitle(), "Concluído com Sucesso!", Button::Ok);
        clica("cmdExportArq");
        r.verifyDone();
    });
    // The two refused attempts wrote nothing; the one file is from the accepted seller.
    EXPECT_EQ(arquivosDosDrives(), QStringList({"c/remessa/rep12.txt"}));
}

// ---- The order import.

struct CasoImportacao {
    const char* nome;
    const char* vendedor;
    const char* arquivo;
    // Raw bytes, not text, so that a case can hold a NUL or choose its own line ends.
    QByteArray conteudo;
    QStringList mensagem;   // icon ("None", "Critical"), text
    // Rows in the form pedidosGravados returns, limited to what the import added; rows seeded
    // beforehand are taken out before comparing.
    QStringList pedidos;
    QStringList itens;
    bool importado;         // the file went to the backup folder
};

QByteArray cabecalho(const char* cliente, const char* data, const char* total, const char* nota, bool fimComCircunflexo = true)
{
    // Counting from 0, the import reads the customer in field 3, the date in 7, the total in 11
    // and the note in 13; the letters are fillers. Without the closing "^" the note isn't taken:
    // order 43 below is stored with "P.C-" and nothing after it.
    return QByteArray("2^x^y^") + cliente + "^a^b^c^" + data + "^d^e^f^" + total + "^g^" + nota
         + (fimComCircunflexo ? "^" : "") + "\r\n";
}
QByteArray item(const char* produto, const char* qtd, const char* unit)
{
    // Product, quantity and price are fields 2, 3 and 4. Field 1 is "1" in every item, so the item
    // numbers 1, 2 in the expected rows are counted by the import and not read from the file.
    return QByteArray("3^1^") + produto + "^" + qtd + "^" + unit + "^\r\n";
}

QByteArray quarentaLinhas()
{
    QByteArray t;
    for (int pedido = 0; pedido < 13; ++pedido)   // 39 lines
        t += cabecalho("5", "2019-03-01", "10", "OK") + item("P1", "1", "5") + item("P2", "1", "5");
    return t + cabecalho("5", "2019-03-02", "12,x", "RUIM") + item("P1", "1", "5");
}

// Without the exclamation mark, unlike the export's "Concluído com Sucesso!". The message is
// compared whole, so the two can't be swapped.
const QString SUCESSO = QStringLiteral("Concluído com Sucesso");

class Importacao : public PedidosFtp, public testing::WithParamInterface<CasoImportacao> {};

TEST_P(Importacao, GravaOuRecusaOArquivo)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    const CasoImportacao& c = GetParam();
    // The file is put straight into the local folder, so these cases depend on no transfer.
    const QString local = QStringLiteral("C:\\retorno\\") + c.arquivo;
    amb.escreve(local, c.conteudo);
    // The seeding hangs on the beginning of the case's name, so renaming that case would drop it.
    // The highest numeric code is 41 and 'abc' doesn't count, so the import continues at 42.
    if (QString(c.nome).startsWith("codigos_seguem"))
        cx().executa("INSERT INTO ORCAMENTO (ORC_COD, ORC_STATUS) VALUES ('41', 'C'), ('abc', 'C')");
    const QStringList antes = pedidosGravados();
    naJanela([&] {
        vendedor(QString::fromUtf8(c.vendedor));
        escolhe("File1", c.arquivo);
        ScriptedInteraction r;
        r.expect(c.mensagem[0] == "Critical" ? Icon::Critical : Icon::None, platform::programTitle(), c.mensagem[1],
                 Button::Ok);
        clica("BTNIMPPED");
        r.verifyDone();
        EXPECT_EQ(itens("File1"), c.importado ? QStringList() : QStringList({c.arquivo}));
    });
    QStringList pedidos = pedidosGravados();
    // Removes one match for each row that was there before. Had the import altered an old row, it
    // would no longer match and would remain here as an unexpected order.
    for (const QString& a : antes)
        pedidos.removeOne(a);
    EXPECT_EQ(pedidos, c.pedidos);
    EXPECT_EQ(itensGravados(), c.itens);
    EXPECT_EQ(existe("C:\\backup1\\" + QString(c.arquivo)), c.importado);
    // An accepted file is moved to the backup folder, so it can't be imported twice by mistake; a
    // refused one stays where it was.
    EXPECT_EQ(existe(local), !c.importado);
}

// The file name must begin with the seller's whole number followed by "r": seller 12 takes
// 12r00a.txt but not 1r00a.txt, and seller 1 doesn't take 12r00a.txt. In the first case the price
// 3.3333 is rounded to 3.33 before it's multiplied, so two cost 6.66. In the case with several
// orders, item PX before the first header is skipped, and so is the order with "nao-e-data"
// together with its item P5.
INSTANTIATE_TEST_SUITE_P(
    Casos, Importacao,
    testing::Values(
        CasoImportacao {"vendedor_12_aceita_12r00", "12-ANA", "12r00a.txt",
                        cabecalho("5", "2019-03-01", "1250.5", "NOTA") + item("P1", "2", "3.3333")
                            + item("P2", "1.5", "10"),
                        {"None", SUCESSO},
                        {"1|PEDIDO_ONLINE|12|P.C-NOTA|5|2019-03-01 00:00:00|P|1250.500||"},
                        {"1|1|P1|2.000|3.330|6.660", "1|2|P2|1.500|10.000|15.000"},
                        true},
        CasoImportacao {"vendedor_12_recusa_1r00", "12-ANA", "1r00a.txt", cabecalho("5", "2019-03-01", "1", "N"),
                        {"None", "Arquivo Inválido Para o Vendedor Selecionado"}, {}, {}, false},
        CasoImportacao {"vendedor_1_recusa_12r00", "1-BIA", "12r00a.txt", cabecalho("5", "2019-03-01", "1", "N"),
                        {"None", "Arquivo Inválido Para o Vendedor Selecionado"}, {}, {}, false},
        // Two headers of two items each, after the codes 41 and "abc"; the
        // last field without "^"; quotes dropped; LF alone ends a line too.
        CasoImportacao {"codigos_seguem_e_itens_numerados_por_pedido", "12-ANA", "12r00b.txt",
                        item("PX", "9", "9") + cabecalho("\"5\"", "2019-03-01 08:30:00", "20", "A")
                            + item("P1", "1", "10") + item("P2", "1", "10")
                            + cabecalho("6", "2019-03-02", "30", "B", false) + "3^1^P3^1^15^\n3^1^P4^1^15^\n"
                            + cabecalho("7", "nao-e-data", "40", "C") + item("P5", "1", "40"),
                        {"None", SUCESSO},
                        {"42|PEDIDO_ONLINE|12|P.C-A|5|2019-03-01 08:30:00|P|20.000||",
                         "43|PEDIDO_ONLINE|12|P.C-|6|2019-03-02 00:00:00|P|30.000||"},
                        {"42|1|P1|1.000|10.000|10.000", "42|2|P2|1.000|10.000|10.000", "43|1|P3|1.000|15.000|15.000",
                         "43|2|P4|1.000|15.000|15.000"},
                        true},
        CasoImportacao {"total_invalido_na_linha_40_nada_grava", "12-ANA", "12r00c.txt", quarentaLinhas(),
                        {"Critical", "Linha 40 do arquivo: o total do pedido \"12,x\" não é um número. Nenhum pedido foi "
                                     "importado."},
                        {}, {}, false},
        CasoImportacao {"arquivo_binario", "12-ANA", "12r00d.txt", QByteArray("2^\0^\r\n", 6),
                        {"Critical", "O arquivo não é um arquivo de pedidos (não é texto). Nenhum pedido foi importado."},
                        {}, {}, false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(PedidosFtp, ImportacaoSemEscolhasEArquivoQueSumiuAbreOVisualizador)
{
    ASSERT_TRUE(peer->pronto()) << peer->erro().toStdString();
    platform::Instalacao::setValor("VISUALIZADOR_TEXTO", "notepad.exe");
    amb.escreve("C:\\retorno\\12r001.txt", cabecalho("5", "2019-03-01", "1", "N"));
    // Records the programs the window asks to start instead of starting them. It has to exist
    // before the window opens and until the checks after it.
    testsupport::LancadorGravado lancador;
    naJanela([&] {
        ScriptedInteraction r;
        r.expect(Icon::None, platform::programTitle(), "Falta Escolher um Vendedor.", Button::Ok);
        clica("BTNIMPPED");
        r.verifyDone();
        EXPECT_TRUE(focoNoVendedor());
        vendedor("12-ANA");
        r.expect(Icon::None, platform::programTitle(), "Falta Escolher o Arquivo para Esse Vendedor", Button::Ok);
        clica("BTNIMPPED");
        r.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), w("List1"));
        escolhe("File1", "12r001.txt");
        // Deleted after being listed and chosen, so the window still shows a name whose file is
        // gone when the import tries to open it.
        QFile::remove(platform::caminho("C:\\retorno\\12r001.txt"));
        r.expect(Icon::Critical, platform::programTitle(), "Arquivo de Configuração Inexistente ou incompleto, verifique",
                 Button::Ok);
        clica("BTNIMPPED");
        r.verifyDone();
    });
    // The viewer is asked for once, with the program from the VISUALIZADOR_TEXTO setting and the
    // path of the vanished file in native form.
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].programa, "notepad.exe");
    EXPECT_EQ(lancador.pedidos[0].argumentos,
              QStringList({QDir::toNativeSeparators(platform::caminho("C:\\retorno\\12r001.txt"))}));
    EXPECT_EQ(pedidosGravados(), QStringList());
}

// The numbers of the file as they are written: the quantity and the total
// with every digit given, the price rounded to 2 decimals half away from zero,
// the item total quantity x that price rounded to 2; short numbers and ones of
// more digits than a whole number of 64 bits holds times 100 alike.
TEST(LeituraDoArquivoDePedidos, NumerosEscritosComoOsCamposPedem)
{
    // The first two fields go into the file as they are; the other three are the exact texts the
    // reader must produce.
    struct Caso {
        const char* qtd;
        const char* unit;
        const char* qtdEscrita;
        const char* unitEscrito;
        const char* totalEscrito;
    };
    // The price is rounded before the multiplication: 3 x 0.125 is 3 x 0.13 = 0.39, where rounding
    // last would give 0.38. Halves go away from zero, so -2.345 becomes -2.35, and a result
    // rounded to zero loses its minus. The last row's total, 999999999899000000.00, is about 10^20
    // when counted in hundredths, past the 9.2 x 10^18 that a signed 64-bit integer holds.
    const Caso casos[] = {
        {"2", "3.3333", "2", "3.33", "6.66"},
        {"1.5", "10", "1.5", "10.00", "15.00"},
        {"3", "0.125", "3", "0.13", "0.39"},
        {"1", "-2.345", "1", "-2.35", "-2.35"},
        {"-2", "0.005", "-2", "0.01", "-0.02"},
        {"0.3333", "3", "0.3333", "3.00", "1.00"},
        {"-0.001", "1", "-0.001", "1.00", "0.00"},
        {"0.001", "0.004", "0.001", "0.00", "0.00"},
        {"007.50", " .5 ", "7.5", "0.50", "3.75"},
        {"+3.", "\"2\"", "3", "2.00", "6.00"},
        {"-0.0", "4", "0", "4.00", "0.00"},
        {"1234567890123456", "0.015", "1234567890123456", "0.02", "24691357802469.12"},
        {"12345678901234567.5", "0.1", "12345678901234567.5", "0.10", "1234567890123456.75"},
        {"9999999999.99", "99999999.99", "9999999999.99", "99999999.99", "999999999899000000.00"},
    };
    for (const Caso& c : casos) {
        // Every case fails on the same lines, so the trace adds the quantity and price to the
        // message.
        SCOPED_TRACE(std::string(c.qtd) + " x " + c.unit);
        const QString texto = QStringLiteral("2^x^y^5^a^b^c^2019-03-01^d^e^f^1^g^N^\r\n3^1^P1^%1^%2^\r\n")
                                  .arg(QString::fromLatin1(c.qtd), QString::fromLatin1(c.unit));
        // The reader works on text alone, so these tests need neither window, server nor database.
        const sales::LeituraPedidos l = sales::LePedidosDoTexto(texto);
        ASSERT_EQ(l.erro, QString());
        ASSERT_EQ(l.pedidos.size(), 1);
        ASSERT_EQ(l.pedidos[0].itens.size(), 1);
        const sales::ItemImportado& it = l.pedidos[0].itens[0];
        EXPECT_EQ(it.quantidade, QString::fromLatin1(c.qtdEscrita));
        EXPECT_EQ(it.unitario, QString::fromLatin1(c.unitEscrito));
        EXPECT_EQ(it.total, QString::fromLatin1(c.totalEscrito));
    }

    // A header's total is tidied but not rounded: leading zeros, trailing zeros and a plus sign
    // go, and every significant digit stays. The longest one has 20 digits, more than a double
    // could carry.
    const std::pair<const char*, const char*> totais[] = {
        {"1250.5", "1250.5"}, {"007.50", "7.5"}, {".5", "0.5"}, {"-0.0", "0"}, {"+3.", "3"}, {"-12.340", "-12.34"},
        {"123456789012345678.25", "123456789012345678.25"},
    };
    for (const auto& [escrito, gravado] : totais) {
        SCOPED_TRACE(escrito);
        const sales::LeituraPedidos l = sales::LePedidosDoTexto(
            QStringLiteral("2^x^y^5^a^b^c^2019-03-01 10:00^d^e^f^%1^g^N^\r\n").arg(QString::fromLatin1(escrito)));
        ASSERT_EQ(l.erro, QString());
        ASSERT_EQ(l.pedidos.size(), 1);
        EXPECT_EQ(l.pedidos[0].total, QString::fromLatin1(gravado));
        EXPECT_EQ(l.pedidos[0].data, QStringLiteral("2019-03-01 10:00"));
    }
}

// A field that is no number stops the reading at its line, whichever it is.
TEST(LeituraDoArquivoDePedidos, NumeroInvalidoParaNaSuaLinha)
{
    // These templates hide the functions of the same names above. They leave the number open so
    // that each case can put its bad text in one place.
    const QString cabecalho = QStringLiteral("2^x^y^5^a^b^c^2019-03-01^d^e^f^%1^g^N^\r\n");
    const QString item = QStringLiteral("3^1^P1^%1^%2^\r\n");
    const std::pair<QString, QString> casos[] = {
        {cabecalho.arg("1") + item.arg("1.2.3", "1"),
         "Linha 2 do arquivo: a quantidade \"1.2.3\" não é um número. Nenhum pedido foi importado."},
        {cabecalho.arg("1") + item.arg("-", "1"),
         "Linha 2 do arquivo: a quantidade \"-\" não é um número. Nenhum pedido foi importado."},
        {cabecalho.arg("1") + item.arg("1", "") ,
         "Linha 2 do arquivo: o preço \"\" não é um número. Nenhum pedido foi importado."},
        {cabecalho.arg("1") + item.arg("1", "1e5"),
         "Linha 2 do arquivo: o preço \"1e5\" não é um número. Nenhum pedido foi importado."},
        {cabecalho.arg("1") + item.arg("1", "2") + cabecalho.arg("."),
         "Linha 3 do arquivo: o total do pedido \".\" não é um número. Nenhum pedido foi importado."},
        {cabecalho.arg("1") + item.arg("1", "12345678901234567890.5x"),
         "Linha 2 do arquivo: o preço \"12345678901234567890.5x\" não é um número. Nenhum pedido foi importado."},
    };
    for (const auto& [texto, erro] : casos) {
        SCOPED_TRACE(texto.toStdString());
        const sales::LeituraPedidos l = sales::LePedidosDoTexto(texto);
        EXPECT_EQ(l.erro, erro);
        EXPECT_TRUE(l.pedidos.isEmpty());
    }
}

// A header's date in the file's usual form or another Qt reads as one; a
// header whose date is none is skipped with its items.
TEST(LeituraDoArquivoDePedidos, DatasDoCabecalho)
{
    // The calendar is checked, not just the shape: 2020-02-29 exists and 2019-02-29 doesn't. Hour
    // 24, minute 60, slashes and trailing letters are refused, while blanks around the date are
    // tolerated.
    const std::pair<const char*, bool> casos[] = {
        {"2020-02-29", true},          {"2019-02-29", false},         {"2020-13-01", false},
        {"2020-00-10", false},         {"2020-03-10 10:00:00", true}, {"2020-03-10 24:00:00", false},
        {"2020-03-10 23:59:59", true}, {"2020-03-10 10:00", true},    {"2020-03-10 10:60:00", false},
        {"2020-03-10x", false},        {"  2020-03-10  ", true},      {"2020/03/10", false},
        {"", false},
    };
    for (const auto& [data, valida] : casos) {
        SCOPED_TRACE(data);
        const sales::LeituraPedidos l = sales::LePedidosDoTexto(
            QStringLiteral("2^x^y^5^a^b^c^%1^d^e^f^1^g^N^\r\n3^1^P1^1^1^\r\n").arg(QString::fromLatin1(data)));
        // Unlike a bad number, a bad date is no error: the order and its item are left out and the
        // reading goes on.
        ASSERT_EQ(l.erro, QString());
        ASSERT_EQ(l.pedidos.size(), valida ? 1 : 0);
        if (valida) {
            // The date is kept as written apart from the outer blanks; no time or seconds are
            // added at this stage.
            EXPECT_EQ(l.pedidos[0].data, QString::fromLatin1(data).trimmed());
            EXPECT_EQ(l.pedidos[0].itens.size(), 1);
        }
    }
}

TEST_F(PedidosFtp, ImportacoesSeguidasContinuamOsCodigos)
{
    // Two headers without items are enough, since an order may be saved without any.
    const auto lidos = sales::LePedidosDoTexto(QString::fromLatin1(cabecalho("5", "2019-03-01", "1", "A")
                                                                    + cabecalho("6", "2019-03-01", "2", "B")));
    ASSERT_EQ(lidos.erro, QString());
    // The table is empty, so the codes start at 1. They're returned in the order of the file.
    EXPECT_EQ(sales::GravaPedidosImportados(cx(), "12", lidos.pedidos), QStringList({"1", "2"}));
    // The same orders saved for another seller get new codes, 3 and 4: the numbering is shared by
    // all sellers, and saving doesn't look for orders that are already there.
    EXPECT_EQ(sales::GravaPedidosImportados(cx(), "7", lidos.pedidos), QStringList({"3", "4"}));
    EXPECT_EQ(pedidosGravados().size(), 4);
}

} // namespace
