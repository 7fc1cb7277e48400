// Two workstations on one database: each a program of its own (this test
// program started again as a workstation) typing notes of one issuer and
// series, its crash copy rewritten at every field it leaves, and saving them;
// a save killed right after its commit; and two connections writing their
// crash copies and saves while the other holds its own open. Built a second
// time as a program of the cluster tests (KORVANTO_ESTACOES_NO_CLUSTER): there
// the two workstations are on two nodes of the Galera cluster, this program
// on the first.
#include "cenarionfe.h"
#ifdef KORVANTO_ESTACOES_NO_CLUSTER
#include "../../galera/cluster.h"
#endif

#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/quedanfe.h"
#include "nfe/entry/rascunhonfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/erros.h"
#include "widgets/frmpesquisaavancada.h"
#include "core/registros.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

using nfe::entry::RascunhoNFe;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;
using namespace cenarionfe;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// What a workstation is told by its parent, in its environment.
const char* BANCO = "KORVANTO_ESTACAO_BANCO";
const char* TERMINAL = "KORVANTO_ESTACAO_TERMINAL";
const char* NOTAS = "KORVANTO_ESTACAO_NOTAS";
const char* MORRE = "KORVANTO_ESTACAO_MORRE";   // set: killed at the first "DADOS SALVOS COM SUCESSO"

const QRegularExpression NUMERO_OCUPADO(
    QStringLiteral("^A nota de série 001 e número \\d{9} já foi gravada por outra estação\\. O próximo número livre, "
                   "\\d{9}, foi posto na nota: confira e salve novamente\\.$"));

int linhasDaCopia(core::Conexao& c, const QString& terminal)
{
    int n = 0;
    for (const auto& [tabela, coluna] :
         {std::pair {"QUEDA_NFE", "QNFE_TERMINAL"}, {"QUEDA_NFE_CUPONS", "QNFECUP_TERMINAL"},
          {"QUEDA_NFE_DUPLICATAS", "QNFEDUP_TERMINAL"}, {"QUEDA_NFE_VEICULO", "QNFEPLACA_TERMINAL"},
          {"QUEDA_NFE_PRODUTOS", "QNFEPROD_TERMINAL"}, {"QUEDA_NFE_REFERENCIAS", "QNFEREF_TERMINAL"},
          {"QUEDA_NFE_ENDERECOS", "QNFEEND_TERMINAL"}})
        n += c.consulta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tabela, coluna), {terminal})
                 .campo(0)
                 .toInt();
    return n;
}

// A note of the issuer to customer 7: what the operator types after the window
// proposed the series and number.
RascunhoNFe notaDigitada(const RascunhoNFe& naTela, int n)
{
    RascunhoNFe r = notaDeVenda();
    r.serie = naTela.serie;
    r.numero = naTela.numero;
    r.dataEmissao = naTela.dataEmissao;
    r.regime = "SIMPLES NACIONAL";
    r.formaPagamento = "01=Dinheiro";
    r.formaEmissao = "1-Emissão normal";
    r.finalidade = "1-NF-e normal";
    r.totais.produtos = "15,00";
    r.totais.totalNota = "15,00";
    r.itens = nfe::entry::ItensNFe();
    const int i = poeItem(r, "1", "P" + QString::number(n), "PAO FRANCES " + QString::number(n));
    r.itens.setCelula(i, "ALIQ. ICMS", "18,00");
    r.volumes = {{"1", "CAIXA", "M1", "1-10", "12,5", "11,0"}};
    r.cupons = {"001123456"};
    return r;
}

// The operator of a workstation: saves, goes on to the next note until it has
// saved its share, and saves again when another workstation took the number.
// Anything else shown is kept as unexpected.
struct Operador : platform::Interaction {
    int notas = 1;
    int salvas = 0;
    bool ocupado = false;
    bool morre = false;
    QStringList inesperadas;
    platform::Interaction* anterior = nullptr;

    Operador() : anterior(platform::install(this)) {}
    ~Operador() override { platform::install(anterior); }

    Button show(QWidget*, const platform::Message& m) override
    {
        const QString titulo = m.title.isEmpty() ? platform::programTitle() : m.title;
        const auto e = [&](Icon icone, const QString& t, const QString& texto, Button preselecionado) {
            return m.icon == icone && titulo == t && m.text == texto && m.defaultButton == preselecionado;
        };
        if (e(Icon::Critical, "ATENÇÃO", SALVAR, Button::No))
            return Button::Yes;
        if (e(Icon::Information, "ATENÇÃO", SALVOS, Button::Ok)) {
            ++salvas;
            if (morre) {
                // Killed with the note committed, before the window goes on.
#ifdef Q_OS_WIN
                TerminateProcess(GetCurrentProcess(), 9);
#else
                ::kill(::getpid(), SIGKILL);
#endif
            }
            return Button::Ok;
        }
        if (e(Icon::Question, "Atenção", OUTRA, Button::No))
            return salvas < notas ? Button::Yes : Button::No;
        if (m.icon == Icon::Warning && titulo == "Atenção" && NUMERO_OCUPADO.match(m.text).hasMatch()
            && m.defaultButton == Button::Ok) {
            ocupado = true;
            return Button::Ok;
        }
        inesperadas << titulo + " | " + m.text;
        return m.defaultButton;
    }
    std::optional<QString> input(QWidget*, const platform::InputRequest& r) override
    {
        inesperadas << "input: " + r.prompt;
        return std::nullopt;
    }
    // The issuer's search, for the next note: issuer 1 chosen.
    int runModal(QDialog* f) override
    {
        if (f->objectName() == QLatin1String("FrmPesquisaAvancada") && salvas > 0) {
            core::RESULTADO_PESQUISA_AVANCADA() = "1";
            return QDialog::Accepted;
        }
        inesperadas << "modal: " + f->objectName();
        return QDialog::Rejected;
    }
    std::optional<QString> chooseFile(QWidget*, const platform::FileRequest& r) override
    {
        inesperadas << "file: " + r.title;
        return std::nullopt;
    }
    std::optional<QString> choosePrinter(QWidget*, const QStringList&, const QString&) override
    {
        inesperadas << "printer";
        return std::nullopt;
    }
};

// The fields the operator types into and leaves (each exit rewrites the copy).
void digita(nfe::entry::FrmNotaFiscalEletronica& frm, int vezes)
{
    auto* natureza = frm.findChild<QLineEdit*>("txtNaturezaOperacao");
    auto* info = frm.findChild<QPlainTextEdit*>("TXTINFOADICIONAL");
    auto* fora = frm.findChild<QWidget*>("cmdNovaNota");
    for (int k = 0; k < vezes; ++k) {
        natureza->setFocus();
        QApplication::processEvents();
        info->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(info, "OBS ");
        fora->setFocus();
        QApplication::processEvents();
    }
}

} // namespace

// ---------------------------------------------------------------- a workstation

// Run only as a child of the tests below, on their database.
TEST(Estacao, DISABLED_DigitaESalva)
{
    const QString banco = qEnvironmentVariable(BANCO);
    const QString terminal = qEnvironmentVariable(TERMINAL);
    ASSERT_FALSE(banco.isEmpty());
    testsupport::AmbienteTemporario amb;
    programa::LigaPrograma();
    const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
    core::ini().INI_IP = s.host.toUpper();
    core::ini().INI_BANCO = banco.toUpper();
    core::ini().INI_USUARIO = s.usuario.toLower();
    platform::Instalacao::setValor(platform::chaves::SenhaBanco, s.senha);
    platform::Instalacao::setValor(platform::chaves::PortaBanco, s.porta);
    core::AbreConexao();
    preparaJanela(std::make_unique<nfe::entry::LadoTransmissao>(), amb.raiz() + "/registro.reg", terminal);

    Operador operador;
    operador.notas = qEnvironmentVariableIntValue(NOTAS);
    operador.morre = qEnvironmentVariableIsSet(MORRE);
    JanelaNFe janela;
    janela.abre();
    QApplication::setActiveWindow(janela.frm);
    QTRY_VERIFY(janela.frm->isActiveWindow());
    auto* salvar = janela.w<QPushButton>("cmdConfirmar");
    for (int n = 1; operador.salvas < operador.notas && operador.inesperadas.isEmpty(); ++n) {
        janela.frm->findChild<QTabWidget*>("SSTab2")->setCurrentIndex(0);
        janela.frm->mostraRascunho(notaDigitada(janela.frm->rascunho(), n));
        digita(*janela.frm, 4);
        EXPECT_GT(linhasDaCopia(cx(), terminal), 0) << "the copy is written while typing";
        const int antes = operador.salvas;
        for (int tentativa = 0; tentativa < 10 && operador.salvas == antes && operador.inesperadas.isEmpty();
             ++tentativa) {
            operador.ocupado = false;
            QTest::mouseClick(salvar, Qt::LeftButton);
            if (!operador.ocupado)
                break;
            digita(*janela.frm, 1);
        }
        ASSERT_EQ(operador.salvas, antes + 1) << operador.inesperadas.join("\n").toStdString();
    }
    EXPECT_TRUE(operador.inesperadas.isEmpty()) << operador.inesperadas.join("\n").toStdString();
    janela.dialogo.reset();
    desfazJanela();
}

// ---------------------------------------------------------------- the tests

namespace {

#ifdef KORVANTO_ESTACOES_NO_CLUSTER
constexpr bool NO_CLUSTER = true;
#else
constexpr bool NO_CLUSTER = false;
#endif

struct DuasEstacoesTest : testing::Test {
    testsupport::AmbienteTemporario amb;

    void SetUp() override
    {
#ifdef KORVANTO_ESTACOES_NO_CLUSTER
        PulaSemCluster();
#endif
    }
    DuasEstacoesTest()
    {
#ifdef KORVANTO_ESTACOES_NO_CLUSTER
        if (testsupport::portasDoCluster().size() < 3)
            return;
        testsupport::usaNoUm();
#endif
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        esvaziaTabelas();
        poeCadastros({.cliente = CLIENTE_COM_ENDERECO});
        // The issuer's last note: the window proposes series 001 and the next number.
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_STATUS, "
                     "NFE_SITUACAO) VALUES (1, 1, '1', 'S', 'AUTORIZADO')");
    }

    // This test program again, as the workstation terminal.
    // On a cluster, workstation no works on node no.
    std::unique_ptr<QProcess> estacao(const QString& terminal, int notas, bool morre = false, int no = 1) const
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef KORVANTO_ESTACOES_NO_CLUSTER
        env.insert("KORVANTO_TEST_DB_PORT", testsupport::portasDoCluster().value(no - 1));
#else
        Q_UNUSED(no);
#endif
        env.insert(BANCO, testsupport::BancoDeTeste::instancia().nome());
        env.insert(TERMINAL, terminal);
        env.insert(NOTAS, QString::number(notas));
        if (morre)
            env.insert(MORRE, "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=Estacao.DISABLED_DigitaESalva"});
        EXPECT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
        return p;
    }
    // Its end: the exit code, its output shown when it failed.
    static int fim(QProcess& p, const char* nome)
    {
        p.waitForFinished(300000);
        const QByteArray saida = p.readAll();
        const int codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        if (codigo != 0)
            std::cerr << "---- " << nome << ":\n" << saida.toStdString() << "\n";
        return codigo;
    }
    static QString valor(const QString& sql)
    {
        const core::Registros r = cx().consulta(sql);
        return r.eof() ? QStringLiteral("<nada>") : r.texto(0);
    }
};

} // namespace

TEST_F(DuasEstacoesTest, DigitandoESalvandoNotasDaMesmaSerieNenhumaTermina)
{
    constexpr int CADA = 4;
    const auto a = estacao("caixa-01", CADA, false, 1);
    const auto b = estacao("caixa-02", CADA, false, 2);
    EXPECT_EQ(fim(*a, "caixa-01"), 0);
    EXPECT_EQ(fim(*b, "caixa-02"), 0);
    if (NO_CLUSTER)
        cx().executa("SET SESSION wsrep_sync_wait = 1");   // node 1 with every commit of node 2

    // Every note saved once, under numbers one after the other, each with its item.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = 1 AND NFE_NUMERO > 1"),
              QString::number(2 * CADA));
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO > 1"),
              QString::number(2 * CADA));
    EXPECT_EQ(valor("SELECT MAX(NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA"), QString::number(1 + 2 * CADA));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ITEM_NFE"), QString::number(2 * CADA));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ITEM_NFE i JOIN NOTA_FISCAL_ELETRONICA n ON i.ITEMNFE_COD = "
                    "CONCAT(LPAD(n.NFE_SERIE, 3, '0'), LPAD(n.NFE_NUMERO, 9, '0'))"),
              QString::number(2 * CADA));
    // Saved notes leave no crash copy behind.
    EXPECT_EQ(linhasDaCopia(cx(), "CAIXA-01"), 0);
    EXPECT_EQ(linhasDaCopia(cx(), "CAIXA-02"), 0);
}

TEST_F(DuasEstacoesTest, MortoDepoisDeSalvarVoltaSemCopiaESemNotaRepetida)
{
    const auto a = estacao("caixa-01", 1, true);
    a->waitForFinished(300000);
    EXPECT_EQ(a->exitStatus(), QProcess::CrashExit) << a->readAll().toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO > 1"), "1");
    EXPECT_EQ(linhasDaCopia(cx(), "CAIXA-01"), 0) << "the copy went with the save's commit";

    // The program started again on that terminal: no restored note, a new one
    // with the next number.
    preparaJanela(std::make_unique<nfe::entry::LadoTransmissao>(), amb.raiz() + "/registro.reg", "caixa-01");
    {
        JanelaNFe janela;
        ScriptedInteraction roteiro;   // nothing is shown
        janela.abre();
        roteiro.verifyDone();
        EXPECT_EQ(janela.frm->rascunho().numero, "000000003");
        EXPECT_EQ(janela.frm->rascunho().itens.quantidade(), 0);
    }
    desfazJanela();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO > 1"), "1");
}

// One terminal holds its crash copy, or its save, open in a transaction; the
// other writes its copy or saves its note and never waits for it (the wait is
// cut to one second: waiting would end in the server's refusal).
TEST_F(DuasEstacoesTest, CopiaDeUmTerminalNuncaPrendeOOutro)
{
    const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
    core::Conexao outro("OUTRO_TERMINAL");
    QString erro;
    ASSERT_TRUE(outro.abre(core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host,
                                               testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha,
                                               s.porta}),
                           &erro))
        << erro.toStdString();
    preparaJanela(std::make_unique<nfe::entry::LadoTransmissao>());
    RascunhoNFe vazia;
    vazia.serie = "001";
    vazia.numero = "000000002";
    const RascunhoNFe nota = notaDigitada(vazia, 1);
    cx().executa("SET SESSION innodb_lock_wait_timeout = 1");

    enum class Faz { Copia, Salva };
    const struct Caso {
        const char* nome;
        Faz segura;   // what the other terminal holds open
        Faz escreve;  // what this terminal then does
    } casos[] = {
        {"copy beside an open copy", Faz::Copia, Faz::Copia},
        {"save beside an open copy", Faz::Copia, Faz::Salva},
        {"copy beside an open save", Faz::Salva, Faz::Copia},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO > 1");
        cx().executa("DELETE FROM ITEM_NFE");
        // Both terminals have a copy already.
        nfe::entry::GravaQuedaNFe(cx(), "CAIXA-01", nota);
        nfe::entry::GravaQuedaNFe(outro, "CAIXA-02", nota);
        {
            core::Transacao aberta(outro, core::Isolamento::LeituraConfirmada);
            RascunhoNFe deles = nota;
            deles.numero = "000000003";
            if (c.segura == Faz::Copia)
                nfe::entry::GravaQuedaNFe(outro, "CAIXA-02", deles);
            else
                ASSERT_EQ(nfe::entry::GravaNotaNFe(outro, deles, "7", 2, "CAIXA-02").resultado,
                          nfe::entry::ResultadoGravacaoNFe::Gravada);
            try {
                if (c.escreve == Faz::Copia)
                    nfe::entry::GravaQuedaNFe(cx(), "CAIXA-01", nota);
                else
                    EXPECT_EQ(nfe::entry::GravaNotaNFe(cx(), nota, "7", 2, "CAIXA-01").resultado,
                              nfe::entry::ResultadoGravacaoNFe::Gravada);
            } catch (const core::ErroBanco& e) {
                ADD_FAILURE() << "this terminal waited for the other: " << e.detalhe().toStdString();
            }
        }   // the other terminal's transaction rolls back
        EXPECT_EQ(linhasDaCopia(cx(), "CAIXA-01"), c.escreve == Faz::Copia ? linhasDaCopia(outro, "CAIXA-02") : 0);
        EXPECT_GT(linhasDaCopia(cx(), "CAIXA-02"), 0) << "the other's copy as it was before";
    }
    desfazJanela();
}
