/*
 * Exercises printer choice, ESC/P sequences and raw printing against doubles for the
 * installed-printer catalogue and the raw channel, which register themselves globally while the
 * fixture lives. Printed text passes through one shared output, core::arquivo1(): a test opens a
 * spool file or the printer port, writes to it, then sends or closes it, and the bytes end up in
 * the channel double. The current printer, the chosen name and the clock are global too, so the
 * fixture resets them around each of its tests. Notices and modal dialogs are scripted before the
 * call that raises them. The last test leaves the fixture out and drives the real channel with a
 * recorded process launcher.
 */
#include "core/arquivos.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/globais_arquivos.h"
#include "widgets/impressoras.h"

#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "support/ambiente.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

// Installs itself on construction and puts nullptr back on destruction, so it must outlive the
// calls that consult it, and two of them must not overlap. The lists are plain fields read at call
// time: a test can change them midway and the next query sees the change.
struct CatalogoDeTeste final : core::CatalogoImpressoras {
    CatalogoDeTeste() { core::instalaCatalogoImpressoras(this); }
    ~CatalogoDeTeste() override { core::instalaCatalogoImpressoras(nullptr); }
    QStringList nomes() const override { return instaladas; }
    QString padrao() const override { return padraoDoSistema; }
    QStringList instaladas;
    QString padraoDoSistema;
};

// Every raw job lands in a file of its own: <pasta>/<n>.prn, with the printer it was meant for.
struct CanalEmArquivo final : core::CanalImpressao {
    CanalEmArquivo() { core::instalaCanalImpressao(this); }
    ~CanalEmArquivo() override { core::instalaCanalImpressao(nullptr); }
    bool enviaBruto(const QString& impressora, const QByteArray& dados, QString& erro) override
    {
        // A non-empty recusa plays the spooler's refusal: its text becomes the error, and neither
        // a file nor a printer name is recorded. An empty impressoras therefore proves that no job
        // got through.
        if (!recusa.isEmpty()) {
            erro = recusa;
            return false;
        }
        // The count before the append is the job number, so the first job is 0.prn and trabalho(i)
        // belongs to impressoras[i]. Appending the name earlier would shift that pairing by one.
        QFile f(pasta.filePath(QString::number(impressoras.size()) + ".prn"));
        f.open(QIODevice::WriteOnly);
        f.write(dados);
        impressoras << impressora;
        return true;
    }
    QByteArray trabalho(int i) const
    {
        // A job that was never sent reads as empty bytes, the same as an empty job, so check
        // impressoras as well when the difference matters.
        QFile f(pasta.filePath(QString::number(i) + ".prn"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir pasta;
    QStringList impressoras;
    QString recusa;
};

// Members are destroyed after the destructor body and in reverse order, so both doubles are still
// installed while that body cleans up, and the temporary environment goes last.
struct ImpressorasTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;
    CatalogoDeTeste catalogo;
    CanalEmArquivo canal;
    ImpressorasTest()
    {
        // The names cover the matching rules: one share with backslashes, one name that equals
        // \\SERVIDOR\HP with its backslashes removed, and two plain names with mixed case and
        // spaces.
        catalogo.instaladas = {"HP LaserJet", "\\\\SERVIDOR\\EPSON", "SERVIDORHP", "Epson LX-300"};
        // Tests that select nothing count on this default being the current printer.
        catalogo.padraoDoSistema = "HP LaserJet";
        core::reiniciaGlobaisArquivos();
        core::reiniciaImpressoraAtual();
    }
    ~ImpressorasTest() override
    {
        // Closing comes first because closing an open printer port sends its job, which must still
        // reach the channel double and the current printer of this test.
        core::FechaArquivo1();
        core::reiniciaImpressoraAtual();
        core::reiniciaGlobaisArquivos();
        // Drops the fixed time, which would otherwise carry over to later tests in the same
        // process.
        platform::fixaAgora(std::nullopt);
    }
    // The text is stored as cp1252, where the Ç of the key ENDEREÇO_IMPRE is the single byte C7.
    void config(const QString& texto) { amb.escreve("C:\\CONFIG.INI", core::paraCp1252(texto)); }
};

} // namespace

// --- list and selection ---

TEST_F(ImpressorasTest, ListaNaOrdemDaPlataformaESemImpressorasNaoAcrescentaNada)
{
    QComboBox combo;
    // An item already in the combo must survive: 1 + 4 installed gives 5, and installed printer n
    // sits at index n + 1.
    combo.addItem("antes");
    core::ListaImpressoras(&combo);
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.itemText(2), "\\\\SERVIDOR\\EPSON");
    EXPECT_EQ(combo.itemText(4), "Epson LX-300");

    catalogo.instaladas.clear();
    QListWidget lista;
    core::ListaImpressoras(&lista);
    EXPECT_EQ(lista.count(), 0);
    EXPECT_EQ(core::impressoraAtual(), "HP LaserJet");   // listing leaves the current printer alone
}

struct CasoSeleciona { const char* nome; const char16_t* pedido; const char16_t* atual; };
class Seleciona : public ImpressorasTest, public testing::WithParamInterface<CasoSeleciona> {};
// Names are compared without regard to backslashes on either side but with regard to case.
// SERVIDOREPSON finds \\SERVIDOR\EPSON, and the current printer then takes the installed spelling,
// not the requested one. A request with no match leaves the current printer at HP LaserJet.
TEST_P(Seleciona, CasaSemBarrasExatamenteEOPrimeiroVence)
{
    core::SelecionaImpressora(QString::fromUtf16(GetParam().pedido));
    EXPECT_EQ(core::impressoraAtual(), QString::fromUtf16(GetParam().atual));
}
INSTANTIATE_TEST_SUITE_P(Casos, Seleciona, testing::Values(
    CasoSeleciona{"nome_igual", u"Epson LX-300", u"Epson LX-300"},
    CasoSeleciona{"com_barras_acha_instalada_sem", u"\\\\SERVIDOR\\HP", u"SERVIDORHP"},
    CasoSeleciona{"sem_barras_acha_instalada_com", u"SERVIDOREPSON", u"\\\\SERVIDOR\\EPSON"},
    CasoSeleciona{"maiusculas_importam", u"hp laserjet", u"HP LaserJet"},
    CasoSeleciona{"desconhecida_mantem_a_atual", u"Canon", u"HP LaserJet"},
    CasoSeleciona{"vazio_mantem_a_atual", u"", u"HP LaserJet"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ImpressorasTest, PrimeiraInstaladaQueCasaVence)
{
    // Both entries match AB. The first wins even though the second is identical to the request, so
    // catalogue order outranks an exact match.
    catalogo.instaladas = {"\\\\A\\B", "AB"};
    core::SelecionaImpressora("AB");
    EXPECT_EQ(core::impressoraAtual(), "\\\\A\\B");
}

// --- FrmEscolheImpressora ---

TEST_F(ImpressorasTest, FormularioGuardaAEscolhaAoClicarImprimir)
{
    core::FrmEscolheImpressora frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Escolha de Impressora");
    auto* cmb = frm.findChild<QComboBox*>("cmbImpr");
    auto* cmd = frm.findChild<QPushButton*>("cmdImprimir");
    ASSERT_TRUE(cmb && cmd);
    EXPECT_EQ(cmd->text(), "Imprimir");
    ASSERT_EQ(cmb->count(), 4);
    cmb->setCurrentIndex(3);
    QTest::mouseClick(cmd, Qt::LeftButton);
    EXPECT_EQ(core::IMPRESSORA_ESCOLHIDA(), "Epson LX-300");
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(ImpressorasTest, EnterNoComboPassaOFocoSemEscolherEFocoSelecionaOTexto)
{
    core::FrmEscolheImpressora frm;
    frm.show();
    // Qt gives keyboard focus only within the active window, so without this the focus checks
    // below would not hold.
    QApplication::setActiveWindow(&frm);
    auto* cmb = frm.findChild<QComboBox*>("cmbImpr");
    auto* cmd = frm.findChild<QPushButton*>("cmdImprimir");
    cmb->setFocus();
    // Lets pending events run before the selected text is checked.
    QApplication::processEvents();
    EXPECT_EQ(cmb->lineEdit()->selectedText(), "HP LaserJet");
    // The key goes to the inner line edit, which is where an editable combo takes its typing.
    QTest::keyClick(cmb->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(cmd->hasFocus());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(core::IMPRESSORA_ESCOLHIDA(), "");
    EXPECT_EQ(cmb->count(), 4);   // Enter adds nothing to the list
}

TEST_F(ImpressorasTest, FecharPelaJanelaDeixaAEscolhaComoEstava)
{
    // A marker value tells "left alone" apart from "cleared" and "overwritten".
    core::IMPRESSORA_ESCOLHIDA() = "anterior";
    core::FrmEscolheImpressora frm;
    frm.show();
    frm.close();
    EXPECT_EQ(core::IMPRESSORA_ESCOLHIDA(), "anterior");
}

TEST_F(ImpressorasTest, ProtocoloDeEscolhaSelecionaOuAvisaQueVaiParaAPadrao)
{
    // The script runs while the dialog is open inside EscolheImpressora. It types the name without
    // backslashes, so the result also proves that the choice goes through the same matching as
    // SelecionaImpressora.
    roteiro.expectModal("FrmEscolheImpressora", [](QDialog* d) {
        d->findChild<QComboBox*>("cmbImpr")->setCurrentText("SERVIDOREPSON");
        d->findChild<QPushButton*>("cmdImprimir")->click();
        return d->result();
    });
    core::IMPRESSORA_ESCOLHIDA() = "velha";
    EXPECT_TRUE(core::EscolheImpressora(nullptr));
    EXPECT_EQ(core::impressoraAtual(), "\\\\SERVIDOR\\EPSON");

    // Closing the dialog by its window leaves the global as it was, so a leftover name could pass
    // for a fresh choice. The empty value expected afterwards shows that EscolheImpressora
    // discards it.
    core::IMPRESSORA_ESCOLHIDA() = "velha";
    roteiro.expectModal("FrmEscolheImpressora")   // closed with the window button
        .expect(Icon::Critical, "Atenção", QStringLiteral(u"Impressora não escolhida. A impressão irá para a impressora padrão "
                                               u"configurada no Windows."),
                Button::Ok);
    EXPECT_FALSE(core::EscolheImpressora(nullptr));
    EXPECT_EQ(core::IMPRESSORA_ESCOLHIDA(), "");
    // A cancelled choice does not touch the current printer, which is still the one selected in
    // the first half.
    EXPECT_EQ(core::impressoraAtual(), "\\\\SERVIDOR\\EPSON");
}

// --- ESC/P sequences ---

TEST_F(ImpressorasTest, SequenciasEpsonByteAByte)
{
    const QString arquivo = QDir(amb.raiz()).filePath("epson.prn");
    // CLASSE_EPSON is given no file: its methods write to the shared arquivo1, which must be open
    // before the first call.
    core::arquivo1().abre(arquivo);
    core::CLASSE_EPSON e;
    e.COMPRIMIDO("a");
    e.DESCOMPRIMIDO();
    e.SUPER_COMPRIMIDO();
    e.ESPACAMENTO_1_8();
    e.ESPACAMENTO_7_72();
    e.ESPACAMENTO_1_6();
    // The quantity is sent as one raw byte, not as digits: 24 becomes 0x18 and, in the next call,
    // 255 becomes 0xFF, the largest value that fits.
    e.ESPACAMENTO_216_MANUAL(24);
    e.ESPACAMENTO_72_MANUAL(255);
    e.TAMANHO_CARAC_10CPI("b");
    e.TAMANHO_CARAC_12CPI("c");
    e.CONDENSADO_ATIVA("d");
    e.CONDENSADO_DESATIVA();
    e.TAMANHO_DUPLO_1_LINHA_ATIVA("e");
    e.TAMANHO_DUPLO_1_LINHA_DESATIVA();
    e.TAMANHO_DUPLO_ATIVA("f");
    e.TAMANHO_DUPLO_DESATIVA("g");
    e.NEGRITO_ATIVA(QStringLiteral(u"Ç"));
    e.NEGRITO_DESATIVA();
    e.NEGRITO_DESATIVA_PARAMETRO("h");
    e.PASSADA_DUPLA_ATIVA("i");
    e.PASSADA_DUPLA_DESATIVA();
    e.SOBREESCRITO_ATIVA("j");
    e.SUBESCRITO_ATIVA("k");
    e.SUBESCRITO_SOBRE_DESATIVA();
    e.ITALICO_ATIVA("l");
    e.ITALICO_DESATIVA();
    e.SUBLINHADO_ATIVA("m");
    e.SUBLINHADO_DESATIVA();
    e.DRAFT_RAPIDA();
    e.NLQ_TRABALHADA();
    e.ROMAN();
    e.SANSSERIF();
    // 0x38 is the character 8, so the sequence ends in "!8".
    e.COMBO(QString(QChar(0x38)));
    core::FechaArquivo1();

    // The literals are split where the next character is a hex digit: in "\x1bE" the E would be
    // read as part of the escape. No zero byte may appear here, since this constructor stops at
    // the first one.
    const QByteArray esperado = QByteArray(
        "\x1b\x0f" "a"  "\x12"  "\x1b\x0f\x1bM"  "\x1b" "0"  "\x1b" "1"  "\x1b" "2"  "\x1b" "3\x18"  "\x1b" "A\xff"
        "\x1bP" "b"  "\x1bM" "c"  "\x1b\x0f" "d"  "\x12"  "\x1b\x0e" "e"  "\x14"  "\x1bW1" "f"  "\x1bW0" "g"
        "\x1b" "E\xc7"  "\x1b" "F"  "\x1b" "Fh"  "\x1bGi"  "\x1bH"  "\x1bS0" "j"  "\x1bS1" "k"  "\x1bT"
        "\x1b" "4l"  "\x1b" "5"  "\x1b-1" "m"  "\x1b-0"  "\x1bx0"  "\x1bx1"  "\x1bk0"  "\x1bk1"  "\x1b!8");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing as spaced hex makes a mismatch readable, as most of these bytes are control codes.
    EXPECT_EQ(f.readAll().toHex(' '), esperado.toHex(' '));
}

TEST_F(ImpressorasTest, QuantidadeForaDeUmByteERecusadaSemEscreverNada)
{
    const QString arquivo = QDir(amb.raiz()).filePath("epson.prn");
    core::arquivo1().abre(arquivo);
    core::CLASSE_EPSON e;
    // The range check has to come before any output: an escape prefix written ahead of the
    // exception would show up in the file read below.
    EXPECT_THROW(e.ESPACAMENTO_216_MANUAL(256), core::ErroConversao);
    EXPECT_THROW(e.ESPACAMENTO_72_MANUAL(-1), core::ErroConversao);
    e.ESPACAMENTO_216_MANUAL(0);
    core::FechaArquivo1();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The length is explicit because the valid quantity 0 is itself a zero byte, which would
    // otherwise end the array after two bytes.
    EXPECT_EQ(f.readAll(), QByteArray("\x1b" "3\0", 3));
}

// --- spool files and raw output ---

TEST_F(ImpressorasTest, ArquivoDeImpressaoLevaCarimboEVaiBrutoParaOEnderecoConfigurado)
{
    // The stamp in the spool name is day, month, two-digit year, then time: 15/12/2026 09:05:07
    // gives 151226090507.
    platform::fixaAgora(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)));
    config(QStringLiteral(u"SERVIDOR:NAO\r\nENDEREÇO_IMPRE:\\\\SERVIDOR\\EPSON\r\n"));
    const QString spool = core::AbreArquivoImpressao();
    EXPECT_EQ(spool, QDir(amb.pastaDados()).filePath("IMPRESSOES/IMP151226090507.TXT"));
    core::CLASSE_EPSON().NEGRITO_ATIVA("TOTAL");
    core::arquivo1().escreveLinha(QStringLiteral(u"R$ 1.234,56 à vista"));
    EXPECT_TRUE(core::EnviaArquivoImpressao());

    ASSERT_EQ(canal.impressoras, QStringList {"\\\\SERVIDOR\\EPSON"});
    // The test never writes the final 0x12; EnviaArquivoImpressao adds it after the last line, and
    // it is in both the job and the kept spool file.
    const QByteArray esperado = "\x1b" "ETOTAL" + core::paraCp1252(QStringLiteral(u"R$ 1.234,56 à vista\r\n")) + "\x12";
    EXPECT_EQ(canal.trabalho(0), esperado);
    EXPECT_FALSE(core::arquivo1().aberto());
    QFile guardado(spool);   // the spool file stays in IMPRESSOES
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    EXPECT_EQ(guardado.readAll(), esperado);
    // No batch file, no copy for one.
    EXPECT_FALSE(QFileInfo::exists(platform::caminho("C:\\IMP.BAT")));
    EXPECT_FALSE(QFileInfo::exists(platform::caminho("C:\\IMPRE.TXT")));
}

TEST_F(ImpressorasTest, EstacaoServidoraImprimeNaPropriaImpressora)
{
    // The configured address is not among the installed printers, so the job would be refused if
    // it were consulted. SERVIDOR:SIM makes the current printer the target instead.
    config(QStringLiteral(u"SERVIDOR:SIM\r\nENDEREÇO_IMPRE:\\\\OUTRA\\EPSON\r\n"));
    core::SelecionaImpressora("Epson LX-300");
    core::AbreArquivoImpressao();
    core::arquivo1().escreveLinha("linha");
    EXPECT_TRUE(core::EnviaArquivoImpressao());
    EXPECT_EQ(canal.impressoras, QStringList {"Epson LX-300"});
    EXPECT_EQ(canal.trabalho(0), "linha\r\n\x12");
}

struct CasoEndereco { const char* nome; const char16_t* config; const char16_t* aviso; };
class EnderecoRecusado : public ImpressorasTest, public testing::WithParamInterface<CasoEndereco> {};
// Two checks can refuse the address: its form as a share name, then its presence among the
// installed printers. Only the case "desconhecida" passes the first. Either way the notice quotes
// the address exactly as configured, and no job reaches the channel.
TEST_P(EnderecoRecusado, AvisaENadaEImpresso)
{
    config(QString::fromUtf16(GetParam().config));
    core::AbreArquivoImpressao();
    core::arquivo1().escreveLinha("x");
    // The notice must be scripted before the send, since it is raised inside that call.
    roteiro.expect(Icon::Critical, "Atenção", QString::fromUtf16(GetParam().aviso), Button::Ok);
    EXPECT_FALSE(core::EnviaArquivoImpressao());
    EXPECT_TRUE(canal.impressoras.isEmpty());
}
INSTANTIATE_TEST_SUITE_P(Casos, EnderecoRecusado, testing::Values(
    CasoEndereco{"comando_anexado", u"ENDEREÇO_IMPRE:\\\\SERVIDOR\\EPSON & del C:\\*.*\r\n",
                 u"O endereço da impressora \"\\\\SERVIDOR\\EPSON & del C:\\*.*\" em C:\\CONFIG.INI não é um nome de compartilhamento "
                 u"(\\\\SERVIDOR\\IMPRESSORA). Nada foi impresso."},
    CasoEndereco{"ponto_ponto", u"ENDEREÇO_IMPRE:\\\\SERVIDOR\\..\\EPSON\r\n",
                 u"O endereço da impressora \"\\\\SERVIDOR\\..\\EPSON\" em C:\\CONFIG.INI não é um nome de compartilhamento "
                 u"(\\\\SERVIDOR\\IMPRESSORA). Nada foi impresso."},
    CasoEndereco{"caminho_relativo", u"ENDEREÇO_IMPRE:..\\..\\EPSON\r\n",
                 u"O endereço da impressora \"..\\..\\EPSON\" em C:\\CONFIG.INI não é um nome de compartilhamento "
                 u"(\\\\SERVIDOR\\IMPRESSORA). Nada foi impresso."},
    CasoEndereco{"opcao", u"ENDEREÇO_IMPRE:-oraw\r\n",
                 u"O endereço da impressora \"-oraw\" em C:\\CONFIG.INI não é um nome de compartilhamento "
                 u"(\\\\SERVIDOR\\IMPRESSORA). Nada foi impresso."},
    CasoEndereco{"aspas", u"ENDEREÇO_IMPRE:\"EPSON\"\r\n",
                 u"O endereço da impressora \"\"EPSON\"\" em C:\\CONFIG.INI não é um nome de compartilhamento "
                 u"(\\\\SERVIDOR\\IMPRESSORA). Nada foi impresso."},
    CasoEndereco{"vazio", u"SERVIDOR:NAO\r\n",
                 u"O endereço da impressora \"\" em C:\\CONFIG.INI não é um nome de compartilhamento "
                 u"(\\\\SERVIDOR\\IMPRESSORA). Nada foi impresso."},
    CasoEndereco{"sem_config", u"",
                 u"O endereço da impressora \"\" em C:\\CONFIG.INI não é um nome de compartilhamento "
                 u"(\\\\SERVIDOR\\IMPRESSORA). Nada foi impresso."},
    CasoEndereco{"desconhecida", u"ENDEREÇO_IMPRE:\\\\OUTRO\\EPSON\r\n",
                 u"A impressora \"\\\\OUTRO\\EPSON\" não está instalada nesta estação. Nada foi impresso."}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ImpressorasTest, PortaDiretaEnviaAoFecharParaAImpressoraAtual)
{
    core::AbreArquivoImpressao();
    // Redirects arquivo1 from the spool file just opened to the printer port. Lines written from
    // here on are held back and go out as a single job on closing, without the 0x12 that
    // EnviaArquivoImpressao adds.
    core::AbrePortaImpressora();
    core::arquivo1().escreveLinha("direto");
    EXPECT_TRUE(canal.impressoras.isEmpty());
    core::FechaArquivo1();
    EXPECT_EQ(canal.impressoras, QStringList {"HP LaserJet"});
    EXPECT_EQ(canal.trabalho(0), "direto\r\n");
}

TEST_F(ImpressorasTest, ImpressoraNaoInstaladaOuSpoolerRecusandoAvisam)
{
    roteiro.expect(Icon::Critical, "Atenção", u"A impressora \"Canon\" não está instalada nesta estação. Nada foi impresso."_qs,
                   Button::Ok)
        .expect(Icon::Critical, "Atenção", u"Não foi possível imprimir em \"Epson LX-300\": fila parada"_qs, Button::Ok);
    // This one stops at the catalogue check, before the channel is asked; the next one passes that
    // check and is refused by the channel, whose reason ends the notice.
    EXPECT_FALSE(core::ImprimeBruto("Canon", "x"));
    canal.recusa = "fila parada";
    EXPECT_FALSE(core::ImprimeBruto("Epson LX-300", "x"));
    EXPECT_TRUE(canal.impressoras.isEmpty());

    // With neither a list nor a default, the notice speaks of no printer at all instead of quoting
    // a name.
    catalogo.instaladas.clear();
    catalogo.padraoDoSistema.clear();
    roteiro.expect(Icon::Critical, "Atenção", u"Nenhuma impressora instalada nesta estação. Nada foi impresso."_qs, Button::Ok);
    EXPECT_FALSE(core::ImprimeBruto(core::impressoraAtual(), "x"));
}

TEST(CanalImpressaoReal, UsaLpComListaDeArgumentosEDadosPelaEntrada)
{
    KORVANTO_SKIP_WITHOUT_POSIX();   // Windows prints through its spooler
    // An "lp" that is never run: the recorder answers for it.
    QTemporaryDir bin;
    QFile lp(bin.filePath("lp"));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    lp.write("#!/bin/sh\nexit 1\n");
    lp.close();
    // The owner's execute permission lets a search through PATH accept the file as a program.
    lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Putting the folder first makes this lp win over one installed on the machine. PATH is
    // restored right after each send, before the checks, so a failed assertion cannot leave it
    // changed.
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);

    testsupport::LancadorGravado lancador;
    QByteArray entrada;
    // Reads the input file while the launch is being answered, so the test does not depend on the
    // file existing afterwards. Empty input answers with exit code 1, which makes the send itself
    // fail.
    lancador.execucao = [&](const testsupport::LancadorGravado::Pedido& p) {
        QFile f(p.arquivoEntrada);
        if (f.open(QIODevice::ReadOnly))
            entrada = f.readAll();
        return platform::Execucao {true, entrada.isEmpty() ? 1 : 0, {}};
    };
    QString erro;
    const bool ok = core::canalImpressao().enviaBruto("Epson LX-300", "\x1b" "E bytes\r\n", erro);
    qputenv("PATH", path);
    EXPECT_TRUE(ok) << erro.toStdString();
    ASSERT_EQ(lancador.pedidos.size(), 1);
    const auto& p = lancador.pedidos[0];
    EXPECT_EQ(p.programa, bin.filePath("lp"));
    // The printer name stays one argument despite its space, as no shell splits it, and "raw" asks
    // lp to pass the bytes on unfiltered.
    EXPECT_EQ(p.argumentos, (QStringList {"-d", "Epson LX-300", "-o", "raw"}));
    // The exit code decides the result, so the send has to wait for lp to finish.
    EXPECT_TRUE(p.aguardou);
    EXPECT_EQ(entrada, "\x1b" "E bytes\r\n");

    // The program starts but exits with 1: the send must fail and hand back the program's own
    // output as the error.
    lancador.execucao = [](const auto&) { return platform::Execucao {true, 1, "lp: The printer or class does not exist."}; };
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
    EXPECT_FALSE(core::canalImpressao().enviaBruto("Epson LX-300", "x", erro));
    qputenv("PATH", path);
    EXPECT_EQ(erro, "lp: The printer or class does not exist.");
}
