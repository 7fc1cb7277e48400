// The slip e-mailing window opened from the main window through the rights
// gate: its list, its marks, and the send run tick by tick against the slip
// server stand-in and a loopback SMTP peer (STARTTLS and AUTH).
#include "finance/slips/frmboletos.h"
#include "finance/slips/pdfboletos.h"
#include "servidorboletos.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/peersmtp.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using finance::slips::FrmBoletos;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

using slipstest::campo;
using slipstest::textos;
using slipstest::leArquivo;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
QString titulo() { return platform::programTitle(); }
// The fixed clock behind two results: the window opens with 20/03/2026 in both date fields, and
// mailed slips get data_envio 2026-03-15.
const QDateTime AGORA(QDate(2026, 3, 15), QTime(10, 20, 30));
const QString SEM_BOLETOS =
    QStringLiteral("Não há boletos emitidos para esse filtro, verifique as Datas, tem que ser Data Vencimento! ");
// Stored as CONF_BOLETO_EMAIL_COPIA. It is expected as first envelope recipient and only To header
// of a slip message, and as sole recipient of the correction notice.
const QString COPIA = QStringLiteral("copia@korvanto.test");

// Collects the values of a header in message order, ignoring case in its name. Because it returns
// a list, an absent or repeated header makes the comparison fail instead of being hidden behind a
// first match.
QStringList cabecalho(const QJsonObject& m, const QString& nome)
{
    QStringList l;
    for (const auto par : m.value("cabecalhos").toArray())
        if (par.toArray().at(0).toString().compare(nome, Qt::CaseInsensitive) == 0)
            l << par.toArray().at(1).toString();
    return l;
}

// The constructor prepares database, station, servers and rights; each test then inserts its slips
// with boleto() and works inside naTela(). The helpers grade(), linhas() and marca() go through
// m_form, so they may be called only from the actions passed to naTela().
struct EnvioBoletos : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::PeerSmtp peer;
    // Built in the constructor body, after the database and station are set up, and before the
    // CONFIGURA row that stores its address.
    std::unique_ptr<testsupport::ServidorBoletos> servidor;
    // Set only while the actions of naTela() run, null before and after. It points to a window
    // owned elsewhere.
    FrmBoletos* m_form = nullptr;

    EnvioBoletos()
    {
        // BOLETO2 is left without rows here; each test adds the slips it needs.
        slipstest::abreBancoVazio({"BOLETO", "BOLETO2", "EMPRESAS", "CLIENTES", "CONFIGURA_BOLETO", "CONFIGURA",
                                   "FRM_AUTORIZADOS", "IT_AUTORIZADOS"});
        slipstest::sessaoDoOperador1();
        slipstest::estacaoA(AGORA);
        servidor = std::make_unique<testsupport::ServidorBoletos>();
        peer.confiaNoCertificado();
        platform::Instalacao::setValor("TEMPO_TOTAL_SMTP", "20");
        // The slip address is stored with a doubled slash at its end, yet the run is expected to
        // post to /boletos/geralinha.php with a single one. The SMTP password is bound as
        // core::Cifra, unlike the plain values beside it.
        cx().executa("INSERT INTO CONFIGURA (CONF_IP_SERVIDOR_BOLETO, CONF_EMAIL_SERVIDOR_SMTP, "
                     "CONF_EMAIL_USUARIO_SMTP, CONF_EMAIL_SENHA_SMTP, CONF_BOLETO_EMAIL_COPIA, "
                     "CONF_BOLETO_EMAIL_EMPRESA, CONF_BOLETO_EMAIL_TELEFONES, CONF_BOLETO_EMAIL_CONTATO, "
                     "CONF_BOLETO_SITE, CONF_BOLETO_AGENCIA_CONTA_1) VALUES (?, ?, ?, ?, ?, 'KORVANTO SISTEMAS', "
                     "'(41) 3333-4444', 'cobranca@korvanto.test', 'www.korvanto.test', '1234-5 / 12345 - 6')",
                     {servidor->base() + "boletos//", peer.servidor(), peer.usuario(), core::Cifra(peer.senha()),
                      COPIA});
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ) VALUES (1, 'MATRIZ', '11.222.333/0001-44'), "
                     "(2, 'FILIAL', '55.666.777/0001-88')");
        // The cliente.test addresses have an "@" but no ".com" and are mailed, so lacking one of
        // the two is not enough for a refusal. Customer 15 lacks both; customer 16 differs from a
        // good address only by its leading digit.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIEMAIL) VALUES (12, 'JOAO DA SILVA', 'joao@cliente.test'), "
                     "(13, 'MERCADO BOA VISTA', 'mercado@cliente.test'), (14, 'ANA PAULA', 'ana@cliente.test'), "
                     "(15, 'SEM EMAIL', 'sem-arroba'), (16, 'COMECA COM DIGITO', '9ana@cliente.test')");
        cx().executa("INSERT INTO CONFIGURA_BOLETO (boleto_banco, boleto_empresa, boleto_agencia, boleto_conta, "
                     "boleto_dig, boleto_carteira, boleto_codbanco, boleto_usacupom, boleto_conf_status) "
                     "VALUES ('BRADESCO', '1', '1234', '12345', '6', '09', '237-2', 'N', '')");
        // Grants both the window and its PDF button. Tests that need the refusal take the window
        // right away again afterwards.
        testsupport::concedeFormulario("FRMBOLETOS", "ENVIO DE BOLETOS POR E-MAIL",
                                       {{"CMDGERARPDF", "S", "Gerar PDF"}});
    }
    // GoogleTest destroys the fixture even when SetUp fails, so the station is released in that
    // case too.
    ~EnvioBoletos() override
    {
        slipstest::liberaEstacao();
    }
    // The checks sit here because ASSERT macros return from the function and cannot be used in a
    // constructor. A fatal failure here also keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(servidor->pronto()) << servidor->erro().toStdString();
        ASSERT_TRUE(peer.pronto()) << peer.erro().toStdString();
    }

    // Inserts one slip. Payer document, value and issue date are the same for each, so PDF names
    // differ by id and payer name alone. The id (1, 2, 11) names the PDF, while idPedido (452) is
    // what the grid, the server request and the subject show.
    static void boleto(int id, int idPedido, int idSacado, const char* sacado, const char* vencimento = "2026-03-20",
                       const char* selecao = "", const char* enviado = "", const char* dataEnvio = nullptr,
                       const char* confirmado = "N")
    {
        // A null dataEnvio is stored as the zero date, not as NULL, and the workstation is filled
        // in only when the slip is inserted already marked.
        cx().executa("INSERT INTO BOLETO2 (id, id_pedido, id_sacado, sacado, cpf_cnpj, endereco, cidade, valor, taxa, "
                     "juros, multa, data_vencimento, data_procesamento, nossonum, linha, codbarra, remessa, "
                     "confirmado, selecao, selecao_terminal, boleto_enviado, data_envio) VALUES (?, ?, ?, ?, "
                     "'123.456.789-01', 'RUA A', 'CURITIBA', 150.00, 0, '', 0, ?, '2026-03-01', '', '', '', 'N', ?, "
                     "?, ?, ?, ?)",
                     {id, idPedido, idSacado, QString::fromUtf8(sacado), vencimento, confirmado, selecao,
                      QString::fromUtf8(selecao).isEmpty() ? "" : "estacao-a", enviado,
                      dataEnvio ? dataEnvio : "0000-00-00"});
    }
    static QString pasta() { return platform::caminho(finance::slips::PastaPdfBoletos); }
    static QString enviados() { return platform::caminho(finance::slips::PastaBoletosEnviados); }
    // Sorted as text, not by number: "1 - ", "11 - ", "2 - ". The expected lists follow that
    // order. A folder that does not exist gives an empty list.
    static QStringList arquivos(const QString& p) { return QDir(p).entryList(QDir::Files, QDir::Name); }

    // The window from the main window's menu entry, through the gate.
    bool naTela(const std::function<void()>& acoes)
    {
        // Each call builds a new main window and drops it on return, so a test can open the slip
        // window several times against the same database.
        std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
        QAction* acao = principal->findChild<QAction*>("btnbolemail");
        EXPECT_NE(acao, nullptr);
        if (!acao)
            return false;
        // Stays false if the modal never opens. Callers wrap naTela() in ASSERT_TRUE, since
        // otherwise expectations inside actions that never ran would go unnoticed.
        bool aberta = false;
        ScriptedInteraction roteiro;
        // The handler must be registered before the trigger, because the window opens and the
        // actions run while trigger() is still executing.
        roteiro.expectModal("FrmBoletos", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmBoletos>(d, [&](FrmBoletos& f) {
                m_form = &f;
                // Confirms that the opening has used up this script before the actions install
                // scripts of their own for the messages they expect.
                roteiro.verifyDone();
                acoes();
                // Cleared before the window goes away, so that no later helper call can reach a
                // destroyed form.
                m_form = nullptr;
            });
        });
        acao->trigger();
        roteiro.verifyDone();
        return aberta;
    }
    core::Grade& grade() { return *m_form->findChild<core::Grade*>("gridBoletos"); }
    QStringList linhas()
    {
        QStringList l;
        core::Grade& g = grade();
        // Skips the heading row and the last row, which is not counted as a slip: three listed
        // slips mean five rows, read at indexes 1 to 3.
        for (int i = 1; i < g.Rows() - 1; ++i) {
            QStringList c;
            for (int j = 0; j < g.Cols(); ++j)
                c << g.TextMatrix(i, j);
            l << c.join('|');
        }
        return l;
    }
    // Double-clicks the line of the receivable.
    void marca(const QString& idPedido)
    {
        core::Grade& g = grade();
        // Column 2 is "Num Doc.", the id_pedido of the slip. The search covers the same rows as
        // linhas() and stops at the first match.
        for (int i = 1; i < g.Rows() - 1; ++i)
            if (g.TextMatrix(i, 2) == idPedido) {
                testsupport::duploClique(g, i, 1);
                return;
            }
        // Not fatal: the test goes on without the mark and reports its later mismatches as well.
        ADD_FAILURE() << "no line " << idPedido.toStdString();
    }
    // The folder must already exist, as nothing here creates it. The text differs from a served
    // PDF, so attaching this file by mistake would show in the byte comparison.
    void pdfDeOutro(const QString& nome) const
    {
        QFile f(QDir(pasta()).filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4 outro pagador\n");
    }
};

TEST_F(EnvioBoletos, SemDireitoNaoAbre)
{
    // Withdraws the right the constructor granted, leaving the rest of the setup unchanged.
    cx().executa("UPDATE FRM_AUTORIZADOS SET MOD_FLAG = 'N' WHERE MODULO = 'FRMBOLETOS'");
    // naTela() is of no use here because it requires the modal to appear.
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    ScriptedInteraction r;
    r.expect(Icon::Critical, "Atenção", "Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
    principal->findChild<QAction*>("btnbolemail")->trigger();
    r.verifyDone();
    // The refusal message alone would not prove that the window stayed shut, so the record of what
    // was shown is searched for a modal.
    for (const auto& s : r.shown())
        EXPECT_NE(s.kind, ScriptedInteraction::Shown::Kind::Modal);
}

// At opening: firm 1, both dates day 20 of the month, the folders made, the
// slips of firm 1 due that day listed, each column as the list defines it.
TEST_F(EnvioBoletos, AberturaListaODia20)
{
    // Four cases: 452 has the sent flag and a date, 453 a date but flag "N", 454 neither, and 455
    // falls due a day too late to be listed.
    boleto(1, 452, 12, "12 - JOAO DA SILVA", "2026-03-20", "", "S", "2026-03-02", "C");
    boleto(2, 453, 13, "13 - MERCADO BOA VISTA", "2026-03-20", "", "N", "2026-03-05", "S");
    boleto(3, 454, 14, "14 - ANA PAULA", "2026-03-20", "", "", nullptr, "");
    boleto(4, 455, 12, "12 - JOAO DA SILVA", "2026-03-21");
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(m_form->windowTitle(), "Envio de Boletos por E-mail");
        // Nobody typed the firm: code 1 and its name come from the opening itself.
        EXPECT_EQ(m_form->findChild<QLineEdit*>("txtCodCliente")->text(), "1");
        EXPECT_EQ(m_form->findChild<QLabel*>("lblClienteNome")->text(), "MATRIZ");
        EXPECT_EQ(m_form->findChild<core::MascaraEdit*>("mskDataInicio")->text(), "20/03/2026");
        EXPECT_EQ(m_form->findChild<core::MascaraEdit*>("mskDataFinal")->text(), "20/03/2026");
        QStringList titulos;
        for (int j = 0; j < grade().Cols(); ++j)
            titulos << grade().TextMatrix(0, j);
        EXPECT_EQ(titulos.join('|'), "Sel.|Cliente|Num Doc.|Dt. Venc.|Dt. Emissão.|Nº Cupom/Nota|Valor.|Remessa|"
                                     "Dt. Rem|Instruções|Impresso|Email");
        // By the payer's name without digits and dashes, descending.
        EXPECT_EQ(linhas(), QStringList({
                                "|00000013 - MERCADO BOA VISTA|453|20/03/2026|mercado@cliente.test||R$ 150.00|N||"
                                "|N|S",
                                "|00000012 - JOAO DA SILVA|452|20/03/2026|joao@cliente.test||R$ 150.00|N|||S|S",
                                "|00000014 - ANA PAULA|454|20/03/2026|ana@cliente.test||R$ 150.00|N||||N",
                            }));
        // "Enviados" needs both boleto_enviado "S" and a date; "Não Enviados" the others.
        QTest::mouseClick(m_form->findChild<QRadioButton*>("optEnviados"), Qt::LeftButton);
        // Fatal, because indexing an empty list would abort the program. Inside the lambda it
        // leaves only the lambda, not the test.
        ASSERT_EQ(linhas().size(), 1);
        EXPECT_TRUE(linhas()[0].contains("|452|"));
        QTest::mouseClick(m_form->findChild<QRadioButton*>("optNaoEnviados"), Qt::LeftButton);
        // Slip 453 belongs here despite its date, since its flag is "N".
        ASSERT_EQ(linhas().size(), 2);
        EXPECT_TRUE(linhas()[0].contains("|453|"));
        EXPECT_TRUE(linhas()[1].contains("|454|"));
    }));
    // The test did not create these folders, so their presence is the work of the opening.
    EXPECT_TRUE(QDir(pasta()).exists());
    EXPECT_TRUE(QDir(enviados()).exists());
}

// Three marked slips, three ticks, three messages: each with exactly its own
// PDF (byte for byte) although the folder holds PDFs of slips 12, 112 and 120
// of other payers; the copy first; the files moved; the slips recorded.
TEST_F(EnvioBoletos, TresBoletosTresMensagens)
{
    boleto(1, 452, 12, "12 - JOAO DA SILVA");
    boleto(2, 453, 13, "13 - MERCADO BOA VISTA");
    boleto(11, 454, 14, "14 - ANA PAULA");
    // The window, which would create the folder, is not open yet, and pdfDeOutro() needs it.
    QDir().mkpath(pasta());
    // Names chosen to catch loose matching: "2 - " of slip 2 is also the tail of "12 - " and "112
    // - ", and each of the three begins with the "1" of slip 1.
    for (const char* outro : {"12 - OUTRO  CPFCNPJ - 1.pdf", "112 - OUTRO  CPFCNPJ - 1.pdf", "120 - OUTRO  CPFCNPJ - 1.pdf"})
        pdfDeOutro(outro);
    // Declared outside the window's actions because the copies are compared with the attachments
    // after it has closed.
    QMap<QString, QByteArray> pdfs;
    ASSERT_TRUE(naTela([&] {
        for (const char* p : {"452", "453", "454"})
            marca(p);
        // Each double click is already in the table as "X", before the run is started.
        EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id, selecao) ORDER BY id) FROM BOLETO2"), "1X,2X,11X");
        testsupport::clica(*m_form, "cmdGerarPdf");
        // The click only starts the run: no tick has passed, so progress is still zero.
        EXPECT_TRUE(m_form->rodando());
        EXPECT_EQ(m_form->findChild<QLabel*>("lblPB")->text(), "0 %");
        for (int tick = 1; tick <= 3; ++tick) {
            ScriptedInteraction r;
            // The tick is called directly, so the test does not depend on the timer's interval.
            m_form->Timer1_Timer();
            EXPECT_TRUE(r.shown().isEmpty()) << tick;
            // Keeps the bytes of each PDF when it first appears in the sent folder; a later tick
            // cannot replace the copy taken.
            for (const QString& n : arquivos(enviados()))
                if (!pdfs.contains(n))
                    pdfs[n] = leArquivo(QDir(enviados()).filePath(n));
            // The label counts ticks, so it reads "3 %" after the third and last.
            EXPECT_EQ(m_form->findChild<QLabel*>("lblPB")->text(), QString("%1 %").arg(tick));
        }
        EXPECT_FALSE(m_form->rodando());
    }));
    // The three marked receivables travel together in the first request, identified by id_pedido
    // and not by slip id.
    EXPECT_EQ(servidor->registro().first(), "POST /boletos/geralinha.php marcados=452,453,454 numerados=452,453,454");
    const auto ms = peer.mensagens();
    ASSERT_EQ(ms.size(), 3);
    // The PDF name is slip id, payer name, two spaces and document. The customer code is dropped:
    // "12 - JOAO DA SILVA" on slip 1 becomes "1 - JOAO DA SILVA".
    const QStringList nomes {"1 - JOAO DA SILVA  CPFCNPJ - 123.456.789-01.pdf",
                             "2 - MERCADO BOA VISTA  CPFCNPJ - 123.456.789-01.pdf",
                             "11 - ANA PAULA  CPFCNPJ - 123.456.789-01.pdf"};
    const QStringList emails {"joao@cliente.test", "mercado@cliente.test", "ana@cliente.test"};
    const QStringList nomesSacado {"JOAO DA SILVA", "MERCADO BOA VISTA", "ANA PAULA"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The customer is reached through the envelope only; the To header checked next names just
        // the copy mailbox.
        EXPECT_EQ(textos(ms[i].value("rcpt_tos")), QStringList({COPIA, emails[i]}));
        EXPECT_EQ(cabecalho(ms[i], "To"), QStringList({"<" + COPIA + ">"}));
        EXPECT_EQ(ms[i].value("assunto").toString(),
                  QString("Boletos Enviados - Empresa: KORVANTO SISTEMAS (%1)").arg(452 + i));
        // Mail lines end in CR LF, so they are normalised before the comparison.
        QString corpo = ms[i].value("corpo").toString().trimmed();
        corpo.replace("\r\n", "\n");
        EXPECT_EQ(corpo, "Ola, " + nomesSacado[i]
                             + "\n, Segue em anexo o boleto referente a mensalidade do sistema.\n\nAtt. KORVANTO "
                               "SISTEMAS\n(41) 3333-4444");
        const QJsonArray anexos = ms[i].value("anexos").toArray();
        ASSERT_EQ(anexos.size(), 1);
        EXPECT_EQ(anexos[0].toArray()[0].toString(), nomes[i]);
        ASSERT_TRUE(pdfs.contains(nomes[i]));
        // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents.
        EXPECT_TRUE(leArquivo(anexos[0].toArray()[1].toString()) == pdfs[nomes[i]]);
        // Rules out a match between two empty files.
        EXPECT_TRUE(pdfs[nomes[i]].startsWith("%PDF"));
    }
    EXPECT_EQ(arquivos(enviados()), QStringList({nomes[0], nomes[2], nomes[1]}));
    EXPECT_EQ(arquivos(pasta()), QStringList({"112 - OUTRO  CPFCNPJ - 1.pdf", "12 - OUTRO  CPFCNPJ - 1.pdf",
                                              "120 - OUTRO  CPFCNPJ - 1.pdf"}));
    // Once mailed, a slip has flag "S", the date of the fixed clock, an empty mark and confirmado
    // "C", which was "N" at insertion.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id, ':', boleto_enviado, ':', data_envio, ':', selecao, ':', "
                    "confirmado) ORDER BY id) FROM BOLETO2"),
              "1:S:2026-03-15::C,2:S:2026-03-15::C,11:S:2026-03-15::C");
}

// The failures, tick by tick: an address without ".com" or "@" (the
// message, every mark of this workstation cleared), an address beginning
// with a digit (the correction notice to the slip mailbox, the slip kept
// "B"), a refused send (the PDF and "B" kept, retried at the next tick), no
// PDF for the slip; a run of three ticks whatever fails.
TEST_F(EnvioBoletos, FalhasDoEnvio)
{
    // An address without ".com" or "@": cleared marks, nothing sent.
    boleto(5, 460, 15, "15 - SEM EMAIL");
    // This slip has a good address. It is marked too, to show that the bad address of 460 clears
    // its mark as well.
    boleto(6, 461, 12, "12 - JOAO DA SILVA");
    ASSERT_TRUE(naTela([&] {
        marca("460");
        marca("461");
        testsupport::clica(*m_form, "cmdGerarPdf");
        {
            ScriptedInteraction r;
            r.expect(Icon::Critical, titulo(), "Email do cliente: 15 - SEM EMAIL inválido, verifique!", Button::Ok);
            m_form->Timer1_Timer();
            r.verifyDone();
        }
        // "5,6" means both marks are empty strings: a remaining mark would follow its id, and a
        // NULL would drop the id from the list.
        EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id, BINARY selecao) ORDER BY id) FROM BOLETO2"), "5,6");
        ScriptedInteraction r;   // the run's second tick finds nothing to do, and ends it
        m_form->Timer1_Timer();
        EXPECT_TRUE(r.shown().isEmpty());
        EXPECT_FALSE(m_form->rodando());
    }));
    EXPECT_TRUE(peer.mensagens().isEmpty());

    // An address beginning with a digit: the notice goes to the slip mailbox.
    cx().executa("DELETE FROM BOLETO2");
    boleto(7, 462, 16, "16 - COMECA COM DIGITO");
    ASSERT_TRUE(naTela([&] {
        marca("462");
        testsupport::clica(*m_form, "cmdGerarPdf");
        ScriptedInteraction r;
        m_form->Timer1_Timer();
        EXPECT_TRUE(r.shown().isEmpty());
    }));
    auto ms = peer.mensagens();
    ASSERT_EQ(ms.size(), 1);
    EXPECT_EQ(textos(ms[0].value("rcpt_tos")), QStringList({COPIA}));
    EXPECT_EQ(ms[0].value("assunto").toString(), "CORRIGIR E-MAIL DO CLIENTE 16 - COMECA COM DIGITO");
    EXPECT_EQ(ms[0].value("corpo").toString().trimmed().toStdString(),
              "BOLETO NÃO FOI ENVIADO PARA E-MAIL CORRIGIR O CADASTRO");
    EXPECT_TRUE(ms[0].value("anexos").toArray().isEmpty());
    // The slip is confirmed "C" although its sent flag stays empty. IFNULL keeps a NULL flag from
    // turning the whole CONCAT into NULL.
    EXPECT_EQ(campo("SELECT CONCAT(BINARY selecao, confirmado, IFNULL(boleto_enviado, '')) FROM BOLETO2"), "BC");

    // A refused send (no connection): the PDF and "B" stay, and the next
    // tick of the same run sends it; a third tick finds no PDF of its own.
    cx().executa("DELETE FROM BOLETO2");
    QDir(pasta()).removeRecursively();   // the PDFs of the slips above stay where they were made
    boleto(8, 463, 12, "12 - JOAO DA SILVA");
    boleto(9, 464, 13, "13 - MERCADO BOA VISTA");
    boleto(10, 465, 14, "14 - ANA PAULA");
    // Port 1 on the loopback stands for a server that cannot be reached.
    cx().executa("UPDATE CONFIGURA SET CONF_EMAIL_SERVIDOR_SMTP = '127.0.0.1:1'");
    ASSERT_TRUE(naTela([&] {
        marca("463");
        marca("464");
        marca("465");
        testsupport::clica(*m_form, "cmdGerarPdf");
        {
            ScriptedInteraction r;
            r.expect(Icon::Critical, titulo(), "Verifique a conexão com a Internet e tente novamente!", Button::Ok);
            m_form->Timer1_Timer();
            r.verifyDone();
        }
        // One PDF after one tick: those of slips 9 and 10 are not made ahead.
        EXPECT_EQ(arquivos(pasta()), QStringList({"8 - JOAO DA SILVA  CPFCNPJ - 123.456.789-01.pdf"}));
        EXPECT_EQ(campo("SELECT BINARY selecao FROM BOLETO2 WHERE id = 8"), "B");
        // Changed while the run is under way. The next tick succeeds, so the SMTP address is not
        // held from the opening of the window.
        cx().executa("UPDATE CONFIGURA SET CONF_EMAIL_SERVIDOR_SMTP = ?", {peer.servidor()});
        {
            // The PDF of slip 9 is made; slip 8 ("B") is the one mailed.
            ScriptedInteraction r;
            m_form->Timer1_Timer();
            EXPECT_TRUE(r.shown().isEmpty());
        }
        // A PDF that went missing: the slip stays "B".
        QFile::remove(QDir(pasta()).filePath("9 - MERCADO BOA VISTA  CPFCNPJ - 123.456.789-01.pdf"));
        {
            ScriptedInteraction r;
            // This tick still moves slip 10 to "B", but the slip due for mailing is 9, whose PDF
            // was just removed, hence the message and no mail.
            r.expect(Icon::Information, titulo(), "Não há mais boletos a serem enviados !", Button::Ok);
            m_form->Timer1_Timer();
            r.verifyDone();
        }
        EXPECT_FALSE(m_form->rodando()) << "three ticks for three slips";
    }));
    ms = peer.mensagens();
    // The peer lives as long as the test, so the first message is the correction notice of the
    // previous run and only the second belongs to this one.
    ASSERT_EQ(ms.size(), 2);
    EXPECT_EQ(ms[1].value("assunto").toString(), "Boletos Enviados - Empresa: KORVANTO SISTEMAS (463)");
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id, BINARY selecao, IFNULL(boleto_enviado, '')) ORDER BY id) "
                    "FROM BOLETO2"),
              "8S,9B,10B");
}

// Bad input: an address holding CR LF or of 300 characters is no address; a
// sent folder that cannot be written keeps the PDF where it was, and the
// slip, mailed, is recorded and not mailed again.
TEST_F(EnvioBoletos, EntradaRuim)
{
    // The first address starts with a valid one and would carry a Bcc line into the headers. The
    // second has 296 characters (290 plus "@x.com") and contains both "@" and ".com", so only its
    // length can rule it out.
    for (const QString& endereco : {QString("joao@cliente.test\r\nBcc: todos@x.test"), QString(290, 'a') + "@x.com"}) {
        cx().executa("DELETE FROM BOLETO2");
        cx().executa("UPDATE CLIENTES SET CLIEMAIL = ? WHERE CLICOD = 12", {endereco});
        boleto(1, 452, 12, "12 - JOAO DA SILVA");
        ASSERT_TRUE(naTela([&] {
            marca("452");
            testsupport::clica(*m_form, "cmdGerarPdf");
            ScriptedInteraction r;
            r.expect(Icon::Critical, titulo(), "Email do cliente: 12 - JOAO DA SILVA inválido, verifique!",
                     Button::Ok);
            m_form->Timer1_Timer();
            r.verifyDone();
        }));
    }
    EXPECT_TRUE(peer.mensagens().isEmpty());

    cx().executa("DELETE FROM BOLETO2");
    cx().executa("UPDATE CLIENTES SET CLIEMAIL = 'joao@cliente.test' WHERE CLICOD = 12");
    boleto(1, 452, 12, "12 - JOAO DA SILVA");
    boleto(2, 453, 12, "12 - JOAO DA SILVA");
    ASSERT_TRUE(naTela([&] {
        // Done after the window has opened, because the opening creates the folder. With a plain
        // file of that name in its place, no PDF can be put there.
        QDir(enviados()).removeRecursively();
        QFile arquivo(enviados());   // a file where the folder should be
        arquivo.open(QIODevice::WriteOnly);
        arquivo.close();
        marca("452");
        marca("453");
        testsupport::clica(*m_form, "cmdGerarPdf");
        ScriptedInteraction r;
        // Only the start of the message is matched, up to the payer's name; the slip id in it
        // shows which PDF the tick was handling.
        r.expect(Icon::Critical, titulo(),
                 testsupport::contendo("Não foi possível copiar C:\\BOLETO_TOVIN\\1 - JOAO DA SILVA"), Button::Ok);
        m_form->Timer1_Timer();
        r.verifyDone();
        ScriptedInteraction r2;
        r2.expect(Icon::Critical, titulo(),
                  testsupport::contendo("Não foi possível copiar C:\\BOLETO_TOVIN\\2 - JOAO DA SILVA"), Button::Ok);
        m_form->Timer1_Timer();
        r2.verifyDone();
    }));
    // The PDF of slip 1 is still in the folder at the second tick, yet two ticks give two
    // messages, so it was not mailed twice.
    EXPECT_EQ(peer.mensagens().size(), 2);
    EXPECT_EQ(arquivos(pasta()), QStringList({"1 - JOAO DA SILVA  CPFCNPJ - 123.456.789-01.pdf",
                                              "2 - JOAO DA SILVA  CPFCNPJ - 123.456.789-01.pdf"}));
    // The sent flag is set and the mark emptied even though the file could not be moved, which is
    // what prevents a second mailing.
    EXPECT_EQ(campo("SELECT GROUP_CONCAT(CONCAT(id, boleto_enviado, BINARY selecao) ORDER BY id) FROM BOLETO2"),
              "1S,2S");
}

// No slip server address: the message, and the window closes.
TEST_F(EnvioBoletos, SemServidorFecha)
{
    cx().executa("UPDATE CONFIGURA SET CONF_IP_SERVIDOR_BOLETO = NULL");
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    bool fechou = false;
    ScriptedInteraction roteiro;
    roteiro.expectModal("FrmBoletos", [&](QDialog* d) {
        // The handler shows the dialog itself. Without this, isVisible() would be false at once
        // and the wait would succeed without testing anything.
        d->show();
        // the window closes itself once its start-up message is answered
        fechou = QTest::qWaitFor([d] { return !d->isVisible(); }, 5000);
        return d->result();
    });
    // Queued after the modal, in the order of appearance: the window first, then the message from
    // its start-up.
    roteiro.expect(Icon::Critical, "ATENÇÃO", "IP DO SERVIDOR DE BOLETOS NÃO CONFIGURADO, VERIFIQUE.", Button::Ok);
    principal->findChild<QAction*>("btnbolemail")->trigger();
    roteiro.verifyDone();
    // Remains false if the modal never opened or was still visible after five seconds.
    EXPECT_TRUE(fechou);
}

} // namespace
