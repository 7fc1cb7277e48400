// The older NF-e path's settings editor: the key "nfe", the web services, the certificate pick.

#include "nfe_legacy/transmission/frmdadosregistro.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/registro.h"
#include "core/registros.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/lancador.h"
#include "programa/ligacao.h"
#include "shell/certificado.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/pelomenu.h"
#include "support/impressao.h"
#include "support/scriptedinteraction.h"
#include "widgets/mascara.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using nfe_legacy::transmission::frmDadosRegistro;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral("Atenção");
const QString APLICAR = QStringLiteral("Deseja aplicar essas cofigurações ao registro da NFe.");
const QString SALVOS = QStringLiteral("Dados salvos ao registro de NFe.");
// The cases of the certificate test repeat this text as a literal for the password typed. Change
// both together, or the readable certificates will be refused.
const QString SENHA_CERT = QStringLiteral("s3nha-do-pfx-77");
// Each host has its own port, so a stored service address tells which setting it was built from.
const QString HOST_PR_TESTE = QStringLiteral("http://127.0.0.1:8701");
const QString HOST_PR_PRODUCAO = QStringLiteral("http://127.0.0.1:8702");
const QString HOST_AN_TESTE = QStringLiteral("http://127.0.0.1:8703");
const QString HOST_SP_TESTE = QStringLiteral("http://127.0.0.1:8704");

// A value that is absent and one stored empty both read as empty here. Where the difference
// matters, the file itself is read.
QString le(const char* nome) { return core::LeRegistro(core::RaizRegistro::UsuarioAtual, "nfe", nome); }
void grava(const char* nome, const QString& v) { core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", nome, v); }

// A PKCS#12 file made by openssl: the subject and serial given.
QString criaPfx(const QString& pasta, const QString& nome, const QString& sujeito, const QString& serie)
{
    // Runs openssl twice: first a self-signed certificate with its key, then both packed into the
    // .pfx under SENHA_CERT. The key is written without a password so that the second run can read
    // it unattended. A failed run is reported with openssl's own error text, and the path is given
    // back all the same.
    const QString chave = pasta + "/" + nome + ".key", cert = pasta + "/" + nome + ".pem",
                  pfx = pasta + "/" + nome + ".pfx";
    auto& l = platform::lancador();
    const auto a = l.executa("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", cert,
                                         "-days", "30", "-subj", sujeito, "-set_serial", serie});
    EXPECT_EQ(a.codigoSaida, 0) << a.saidaErro.toStdString();
    const auto b =
        l.executa("openssl", {"pkcs12", "-export", "-in", cert, "-inkey", chave, "-out", pfx, "-passout", "pass:" + SENHA_CERT});
    EXPECT_EQ(b.codigoSaida, 0) << b.saidaErro.toStdString();
    // The loose key has no use once it is inside the .pfx.
    QFile::remove(chave);
    return pfx;
}

// Gives each test an empty settings key in a file of its own, a database in which operator 7 may
// open the editor, and local hosts for the web services. The tests work on the form inside naTela
// and read the key with le or chave after it.
struct Registro : testing::Test {
    testsupport::AmbienteTemporario amb;
    QTemporaryDir pasta;
    // Set only while naTela runs its actions, null before and after. The helpers below use it
    // without a check, so they belong inside the actions.
    frmDadosRegistro* m_form = nullptr;

    Registro()
    {
        // First of all, so that everything after it reads and writes this file as the registry.
        core::setArquivoRegistro(amb.raiz() + "/registro.ini");
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        core::reiniciaGlobais();
        // The right granted below and the row read by SemDireitoNaoAbre are both for this
        // operator.
        core::sessao().NRO_OPERADOR = "7";
        testsupport::concedeFormulario("FRMDADOSREGISTRO", "EDITOR DO REGISTRO DE NFE (CONFIGURAÇÕES) NFE - 3.10", {});
        // The ending is the environment as stored in Ambiente: 2 is the test one (optHomologacao)
        // and 1 production (optProducao). AN is a host apart from the states' own.
        platform::Instalacao::setValor("NFE_LEGADO_HOST_PR_2", HOST_PR_TESTE);
        platform::Instalacao::setValor("NFE_LEGADO_HOST_PR_1", HOST_PR_PRODUCAO);
        platform::Instalacao::setValor("NFE_LEGADO_HOST_AN_2", HOST_AN_TESTE);
        platform::Instalacao::setValor("NFE_LEGADO_HOST_SP_2", HOST_SP_TESTE);
        // The picked certificate is copied to this folder, under the test's root, where the test
        // looks for it.
        platform::Instalacao::setValor(shell::ChavePastaCertificados, amb.raiz() + "/certificados");
    }
    // The path is a setting of the whole process. It is cleared before the temporary folder goes,
    // as a destructor's body runs before the members are destroyed.
    ~Registro() override { core::setArquivoRegistro({}); }

    // Opens the editor through its menu entry, as an operator would, and runs the actions while it
    // is on the screen. A fatal assertion inside the actions leaves only the lambda. The result
    // must be checked, or a form that did not open would pass unseen.
    bool naTela(const std::function<void()>& acoes)
    {
        return testsupport::abrePeloMenu<frmDadosRegistro>("mnuRegistroNfe", "frmDadosRegistro",
                                                          [&](frmDadosRegistro& f) {
                                                              m_form = &f;
                                                              acoes();
                                                              m_form = nullptr;
                                                          });
    }
    // Finds a control by type and name. A wrong name throws, which stops the actions at once with
    // that name in the text.
    template <class W = QWidget>
    W* w(const char* nome)
    {
        auto* c = m_form->findChild<W*>(QString::fromLatin1(nome));
        if (!c)
            throw std::runtime_error(std::string("no control ") + nome);
        return c;
    }
    // An option is clicked on its circle, as the operator does (the rest of a
    // stretched option's width does not take the click).
    void clica(const char* nome)
    {
        QWidget* c = w(nome);
        if (qobject_cast<QRadioButton*>(c))
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
        else
            QTest::mouseClick(c, Qt::LeftButton);
    }
    bool marcada(const char* nome) { return w<QRadioButton>(nome)->isChecked(); }
    QString texto(const char* nome)
    {
        // A label is tried first and then a line edit, so one call reads both kinds. A name that
        // is neither ends in the exception of w.
        if (auto* l = m_form->findChild<QLabel*>(nome))
            return l->text();
        return w<QLineEdit>(nome)->text();
    }
    // Replaces a field's content by real key strokes, so that capitals, masks and refused
    // characters act as they do for an operator. Setting the text directly would pass by them.
    void digita(const char* nome, const QString& t)
    {
        auto* c = w<QLineEdit>(nome);
        c->setFocus(Qt::TabFocusReason);
        if (auto* m = qobject_cast<core::MascaraEdit*>(c)) {
            // A masked field is emptied with the cursor at its start, so the first digit typed
            // falls in the first place of the mask.
            m->setText(QString());
            m->setCursorPosition(0);
        } else {
            c->selectAll();
            QTest::keyClick(c, Qt::Key_Delete);
        }
        QTest::keyClicks(c, t);
    }
    // Presses the save button and answers Yes. Just two boxes are queued, so a form that refused a
    // value with a message of its own would fail here. The editor closes, so this is the last
    // action of a naTela call.
    void salva()
    {
        ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, APLICAR, Button::Yes, Button::Yes);
        r.expect(Icon::Information, ATENCAO, SALVOS, Button::Ok);
        clica("cmdRegistro");
        r.verifyDone();
        EXPECT_FALSE(m_form->isVisible()) << "saving closes the editor";
    }
    // Every value of the key, as stored.
    std::map<std::string, std::string> chave()
    {
        // Values that are empty are left out, so the map has only what carries content, and a
        // comparison with a full map also shows a value written by mistake. Standard strings let
        // gtest print the difference.
        std::map<std::string, std::string> m;
        for (const char* n : {"Ambiente", "UnidadeFederada", "UnidadeFederadaCodigo", "DanfeCanhoto", "DanfeTpDesc",
                              "TotalizarCfop", "TipoDanfe", "TotalizadorPisCofins", "PathPrincipal", "DataPacket",
                              "DataPacketFormSeg", "DataPacketCCe", "CNPJ", "IE", "NoSerieCertificado",
                              "AvisoExpiraCertificado", "NfeAutorizacao", "NfeCancelamento", "NfeConsultaCadastro",
                              "NfeConsultaDest", "NfeConsultaDPEC", "NfeConsultaProtocolo", "NfeDownloadNF",
                              "NfeInutilizacao", "NfeManifestacao", "NfeRecepcao", "NfeRecepcaoDPEC",
                              "NfeRecepcaoEvento", "NfeRetAutorizacao", "NfeRetRecepcao", "NfeStatusServico"})
            if (const QString v = le(n); !v.isEmpty())
                m[n] = v.toStdString();
        return m;
    }
};

// With nothing stored the editor must not choose for the operator: saving leaves the options
// unwritten, and only the 30 days proposed for the certificate notice go to the key.
TEST_F(Registro, SemChaveNadaEscolhidoESalvarGravaSoOsDias)
{
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Editor do Registro de NFe (configurações) NFe - 3.10"));
        for (const char* o : {"optProducao", "optHomologacao", "optSP", "optPR", "optSuperior", "optInferior", "optOculto",
                              "optPorcento", "optReais", "optAtivado", "optDesativado", "optRetrato", "optPaisagem",
                              "optPisCofAtivado", "optPisCofDesativado"})
            EXPECT_FALSE(marcada(o)) << o;
        for (const char* c : {"txtNfeApp", "lblDP", "lblDPFS", "lblDiretCCe", "txtIE", "txtnserie"})
            EXPECT_EQ(texto(c), QString()) << c;
        EXPECT_EQ(texto("txtDiasVenc"), "30");
        salva();
    }));
    EXPECT_EQ(chave(), (std::map<std::string, std::string> {{"AvisoExpiraCertificado", "30"}}));
}

// The state and the environment together decide the addresses. Of the fifteen services, eleven get
// one and four are written empty.
TEST_F(Registro, PrEHomologacaoGravamOsQuinzeServicosNoHostDeTesteDoPr)
{
    ASSERT_TRUE(naTela([&] {
        clica("optPR");
        clica("optHomologacao");
        clica("optInferior");
        clica("optReais");
        clica("optDesativado");
        clica("optPaisagem");
        clica("optPisCofAtivado");
        salva();
    }));
    // The expected map shows the code of each option, such as "2" for the lower stub and "41" for
    // PR. NfeRecepcao and NfeRetRecepcao repeat the addresses of NfeAutorizacao and
    // NfeRetAutorizacao, and two services go to the AN host although the state is PR.
    const std::string pr = HOST_PR_TESTE.toStdString(), an = HOST_AN_TESTE.toStdString();
    EXPECT_EQ(chave(), (std::map<std::string, std::string> {
                           {"Ambiente", "2"},
                           {"UnidadeFederada", "PR"},
                           {"UnidadeFederadaCodigo", "41"},
                           {"DanfeCanhoto", "2"},
                           {"DanfeTpDesc", "2"},
                           {"TotalizarCfop", "0"},
                           {"TipoDanfe", "2"},
                           {"TotalizadorPisCofins", "1"},
                           {"AvisoExpiraCertificado", "30"},
                           {"NfeAutorizacao", pr + "/nfe/NFeAutorizacao4"},
                           {"NfeRecepcao", pr + "/nfe/NFeAutorizacao4"},
                           {"NfeRetAutorizacao", pr + "/nfe/NFeRetAutorizacao4"},
                           {"NfeRetRecepcao", pr + "/nfe/NFeRetAutorizacao4"},
                           {"NfeConsultaProtocolo", pr + "/nfe/NFeConsultaProtocolo4"},
                           {"NfeInutilizacao", pr + "/nfe/NFeInutilizacao4"},
                           {"NfeRecepcaoEvento", pr + "/nfe/NFeRecepcaoEvento4"},
                           {"NfeStatusServico", pr + "/nfe/NFeStatusServico4"},
                           {"NfeConsultaCadastro", pr + "/nfe/CadConsultaCadastro4"},
                           {"NfeConsultaDest", an + "/NFeConsultaDest/NFeConsultaDest.asmx"},
                           {"NfeDownloadNF", an + "/NfeDownloadNF/NfeDownloadNF.asmx"},
                       }));
    // The four without an address are written, empty, in the key.
    QFile f(core::arquivoRegistro());
    // Read from the file because chave leaves empty values out and cannot tell them from absent
    // ones.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromUtf8(f.readAll());
    for (const char* vazio : {"NfeCancelamento", "NfeConsultaDPEC", "NfeManifestacao", "NfeRecepcaoDPEC"})
        EXPECT_TRUE(conteudo.contains(vazio)) << vazio;
}

// The addresses need both a state and an environment. Ambiente "7" ticks neither option, so
// choosing SP changes the state and its code alone, and the stored "7" is not replaced.
TEST_F(Registro, EstadoSemAmbienteNaoTocaNosServicosEAmbienteDesconhecidoFica)
{
    grava("NfeAutorizacao", "antigo");
    grava("Ambiente", "7");
    ASSERT_TRUE(naTela([&] {
        EXPECT_FALSE(marcada("optProducao"));
        EXPECT_FALSE(marcada("optHomologacao"));
        clica("optSP");
        salva();
    }));
    EXPECT_EQ(le("UnidadeFederada"), "SP");
    EXPECT_EQ(le("UnidadeFederadaCodigo"), "35");
    EXPECT_EQ(le("NfeAutorizacao"), "antigo");
    EXPECT_EQ(le("Ambiente"), "7");
}

TEST_F(Registro, CarregaOQueExisteEMostraCnpjNoFormato)
{
    // The layout file must exist on the test drive: its label shows only a path that is found,
    // which the DataPacketFormSeg below is not.
    QDir().mkpath(platform::caminho("C:\\NFE-APP"));
    amb.escreve("C:\\NFE-APP\\danfe.xtr", "x");
    grava("Ambiente", "1");
    grava("UnidadeFederada", "PR");
    grava("DanfeTpDesc", "1");
    grava("PathPrincipal", "C:\\NFE-APP");
    grava("DataPacket", "C:\\NFE-APP\\danfe.xtr");
    grava("DataPacketFormSeg", "C:\\NFE-APP\\nao-existe.xtr");
    // Stored as digits alone; the mask puts the punctuation in when it is shown.
    grava("CNPJ", "11222333000181");
    grava("IE", "123456");
    // The blank after each pair, the last one too, is part of the stored form of the serial and
    // must come back unchanged.
    grava("NoSerieCertificado", "0a 1b ");
    grava("AvisoExpiraCertificado", "45");
    ASSERT_TRUE(naTela([&] {
        EXPECT_TRUE(marcada("optProducao"));
        EXPECT_TRUE(marcada("optPR"));
        EXPECT_TRUE(marcada("optPorcento"));
        EXPECT_EQ(texto("txtNfeApp"), "C:\\NFE-APP");
        EXPECT_EQ(texto("lblDP"), "C:\\NFE-APP\\danfe.xtr");
        EXPECT_EQ(texto("lblDPFS"), QString()) << "a file that does not exist";
        EXPECT_EQ(texto("mskCNPJ"), "11.222.333/0001-81");
        EXPECT_EQ(texto("txtIE"), "123456");
        EXPECT_EQ(texto("txtnserie"), "0a 1b ");
        EXPECT_EQ(texto("txtDiasVenc"), "45");
    }));
}

// Checks made while typing and with the buttons, then a single save that shows which values were
// accepted.
TEST_F(Registro, PastaEmMaiusculasVerificarECnpjIeEDias)
{
    QDir().mkpath(platform::caminho("C:\\NFE-APP"));
    grava("CNPJ", "11222333000181");
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        // One letter short of the folder made above, so it does not exist on the test drive.
        digita("txtNfeApp", "c:\\nfe-ap");
        r.expect(Icon::Critical, ATENCAO, "Diretorio invalido", Button::Ok);
        clica("cmdVerificar");
        r.verifyDone();
        digita("txtNfeApp", "c:\\nfe-app");
        EXPECT_EQ(texto("txtNfeApp"), "C:\\NFE-APP");
        r.expect(Icon::Information, ATENCAO, "Diretorio valido", Button::Ok);
        clica("cmdVerificar");
        r.verifyDone();
        // The number stored before ends in 81. With 82 the last check digit does not match, so the
        // save keeps the old number and gives no message.
        digita("mskCNPJ", "11222333000182");   // wrong check digit
        digita("txtIE", "isento");
        EXPECT_EQ(texto("txtIE"), "ISENTO");
        // The days: letters ignored, 1 and 365 the ends.
        QTest::keyClicks(w("txtDiasVenc"), "abc9");
        // The 9 changes nothing either: the days are still the proposed 30.
        EXPECT_EQ(texto("txtDiasVenc"), "30");
        // 40 steps down from 30 would reach -10, but the count stops at 1.
        for (int i = 0; i < 40; ++i)
            clica("cmdMenosDias");
        EXPECT_EQ(texto("txtDiasVenc"), "1");
        // 400 steps up from 1 would reach 401, but the count stops at 365.
        for (int i = 0; i < 400; ++i)
            clica("cmdMaisDias");
        EXPECT_EQ(texto("txtDiasVenc"), "365");
        salva();
    }));
    EXPECT_EQ(le("PathPrincipal"), "C:\\NFE-APP");
    EXPECT_EQ(le("CNPJ"), "11222333000181") << "the stored one stays";
    // "ISENTO" is accepted on the screen, but no IE is stored.
    EXPECT_EQ(le("IE"), QString());
    EXPECT_EQ(le("AvisoExpiraCertificado"), "365");
}

// The pasted path has 2003 characters and names no folder. The save still ends with its usual
// message, and the folder stored before stays.
TEST_F(Registro, PastaLongaOuInexistenteNaoEGravada)
{
    grava("PathPrincipal", "C:\\ANTIGA");
    ASSERT_TRUE(naTela([&] {
        auto* caixa = w<QLineEdit>("txtNfeApp");
        caixa->setFocus();
        caixa->insert("C:\\" + QString(2000, u'A'));   // pasted
        salva();
    }));
    EXPECT_EQ(le("PathPrincipal"), "C:\\ANTIGA");
}

// Cancelling a layout dialog empties its label, but an empty label is not written, so the stored
// path outlives the save. The editor is opened twice: without a typed folder, then with one.
TEST_F(Registro, DialogoDoLayoutCanceladoEsvaziaORotuloEGuardaOGravado)
{
    QDir().mkpath(platform::caminho("C:\\NFE-APP"));
    amb.escreve("C:\\NFE-APP\\danfe.xtr", "x");
    amb.escreve("C:\\NFE-APP\\cce.xtr", "x");
    grava("DataPacket", "C:\\NFE-APP\\danfe.xtr");
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        // No folder typed: the dialog opens at the drive's root.
        r.expectFile(std::nullopt);
        clica("cmdDataPacketFS");
        r.verifyDone();
        ASSERT_EQ(r.shown().size(), 1);
        EXPECT_EQ(r.shown()[0].file.title, QStringLiteral("Procurar Data Packet Formulario Segurança NFe"));
        // Compared as QDir, so that the way the folder is written does not matter.
        EXPECT_EQ(QDir(r.shown()[0].file.directory), QDir(platform::caminho("c:\\")));
        EXPECT_EQ(texto("lblDPFS"), QString());
    }));
    ASSERT_TRUE(naTela([&] {
        digita("txtNfeApp", "C:\\NFE-APP");
        ScriptedInteraction r;
        r.expectFile(std::nullopt);
        clica("cmdDataPacket");
        r.verifyDone();
        // The label had the stored path when the editor opened; the cancelled dialog took it away.
        EXPECT_EQ(texto("lblDP"), QString());
        ASSERT_EQ(r.shown().size(), 1);
        // The dialog opens in the typed folder, with the two filters.
        EXPECT_EQ(r.shown()[0].file.title, "Procurar Data Packet NFe");
        EXPECT_EQ(r.shown()[0].file.mode, platform::FileRequest::Mode::Open);
        EXPECT_EQ(QDir(r.shown()[0].file.directory), QDir(platform::caminho("C:\\NFE-APP")));
        EXPECT_EQ(r.shown()[0].file.filter, "Arqs. XTR(*.XTR);;Todos Arqs. (*.*)");
        // The dialog gives a path of the machine and not a "C:\\" one. It is shown and stored as
        // it was given.
        const QString escolhido = platform::caminho("C:\\NFE-APP\\cce.xtr");
        r.expectFile(escolhido);
        clica("cmdDataPacketCCe");
        r.verifyDone();
        EXPECT_EQ(texto("lblDiretCCe"), escolhido);
        salva();
    }));
    EXPECT_EQ(le("DataPacket"), "C:\\NFE-APP\\danfe.xtr");
    EXPECT_EQ(le("DataPacketCCe"), platform::caminho("C:\\NFE-APP\\cce.xtr"));
}

TEST_F(Registro, EscDescartaTudo)
{
    ASSERT_TRUE(naTela([&] {
        clica("optSP");
        digita("txtIE", "123");
        // Sent to the field being typed in, so Esc has to work from there. No question is queued:
        // the changes are dropped without asking.
        QTest::keyClick(w("txtIE"), Qt::Key_Escape);
        EXPECT_FALSE(m_form->isVisible());
    }));
    // Not even the 30 days, which any save would have written.
    EXPECT_EQ(chave(), (std::map<std::string, std::string> {}));
}

// In a QDialog, Enter may press a default button. Here it must only move the focus and leave the
// editor open.
TEST_F(Registro, EnterNumaOpcaoVaiAoProximoCampo)
{
    ASSERT_TRUE(naTela([&] {
        w("optProducao")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w("optProducao"), Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), w("optProducao"));
        EXPECT_TRUE(m_form->isVisible());
    }));
}

// ---- The certificate pick.

struct CasoCertificado {
    // Names the case in gtest's list.
    const char* nome;
    const char* sujeito;    // empty: a text file
    // The password typed in the dialog, not always the one the file was made with.
    const char* senha;
    const char16_t* mensagem;   // empty: read
    // The last three are what the screen must show after the pick: the serial, the CNPJ as masked,
    // and "SP" when that option must be ticked. After a failed pick the serial is empty and the
    // mask has no digits.
    const char* serie;
    const char* cnpj;
    const char* uf;
};

class Certificado : public Registro, public testing::WithParamInterface<CasoCertificado> {};

// One pick per case, readable or not, followed by a save. It checks the screen, the stored serial,
// the copy of the file and that the password was written nowhere.
TEST_P(Certificado, PreencheOuAvisaSemGravarASenha)
{
    const CasoCertificado& c = GetParam();
    QString arquivo;
    if (*c.sujeito) {
        // The serial 0x0A1B is shown and stored as "0a 1b " and gives the copy its name, 0a1b.pfx.
        arquivo = criaPfx(pasta.path(), "empresa", c.sujeito, "0x0A1B");
    } else {
        arquivo = pasta.filePath("texto.pfx");
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isto nao e um certificado");
    }
    // An earlier serial, to tell a pick that changes nothing from one that empties the field.
    grava("NoSerieCertificado", "ff ee ");
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(texto("txtnserie"), "ff ee ");
        ScriptedInteraction r;
        r.expect(Icon::Question, ATENCAO, "Deseja pesquisar um certificado ?", Button::No, Button::No);
        clica("cmdCertificado");
        r.verifyDone();
        EXPECT_EQ(texto("txtnserie"), "ff ee ") << "No changes nothing";

        r.expect(Icon::Question, ATENCAO, "Deseja pesquisar um certificado ?", Button::Yes, Button::No);
        r.expectFile(arquivo);
        r.expectInput("Digite a senha do certificado:", QString::fromLatin1(c.senha));
        // In the cases that end in a message it is the last box; in the others nothing may follow
        // the password.
        if (*c.mensagem)
            r.expect(Icon::Critical, ATENCAO, QString::fromUtf16(c.mensagem), Button::Ok);
        clica("cmdCertificado");
        r.verifyDone();
        for (const auto& s : r.shown())
            if (s.kind == ScriptedInteraction::Shown::Kind::Input) {
                EXPECT_TRUE(s.input.password) << "typed hidden";
            }
        EXPECT_EQ(texto("txtnserie"), QString::fromLatin1(c.serie));
        // The CNPJ comes from the common name, after the colon: "EMPRESA TESTE
        // LTDA:11222333000181" is shown as 11.222.333/0001-81. Without a colon the mask stays
        // empty and the serial is filled in all the same.
        EXPECT_EQ(texto("mskCNPJ"), QString::fromLatin1(c.cnpj));
        EXPECT_EQ(marcada("optSP"), QString(c.uf) == "SP");
        salva();
    }));
    // An empty serial is not written, so after a failed pick the save keeps "ff ee ".
    EXPECT_EQ(le("NoSerieCertificado"), *c.serie ? QString::fromLatin1(c.serie) : QString("ff ee "));
    const QString guardado = amb.raiz() + "/certificados/0a1b.pfx";
    // Only a certificate that could be read is copied to the program's folder.
    EXPECT_EQ(QFile::exists(guardado), !*c.mensagem);
    if (!*c.mensagem) {
        QFile a(arquivo), b(guardado);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
        // The stored serial, blanks included, must lead back to the copy.
        EXPECT_EQ(shell::ArquivoCertificadoDaSerie(le("NoSerieCertificado")), guardado);
    }
    // The password is in no file the program wrote: settings, key, logs.
    QDirIterator it(amb.raiz(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // The copy is the operator's own file, already compared byte for byte above when there is
        // one.
        if (f.fileName().endsWith(".pfx"))
            continue;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_FALSE(f.readAll().contains(SENHA_CERT.toUtf8())) << f.fileName().toStdString();
    }
}

// gtest takes only letters, digits and underscores in the name of a case, and no two alike, so
// nome must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Casos, Certificado,
    testing::Values(
        CasoCertificado {"sp_com_cnpj", "/CN=EMPRESA TESTE LTDA:11222333000181/ST=SP/O=Teste", "s3nha-do-pfx-77", u"",
                         "0a 1b ", "11.222.333/0001-81", "SP"},
        CasoCertificado {"sujeito_sem_dois_pontos", "/CN=EMPRESA SEM CNPJ/ST=MG", "s3nha-do-pfx-77", u"", "0a 1b ",
                         "__.___.___/____-__", ""},
        CasoCertificado {"senha_errada", "/CN=EMPRESA TESTE LTDA:11222333000181/ST=SP", "outra", 
                         u"Senha do certificado incorreta, verifique.", "", "__.___.___/____-__", ""},
        CasoCertificado {"arquivo_de_texto", "", "x",
                         u"O arquivo escolhido não é um certificado digital (PKCS#12), verifique.", "",
                         "__.___.___/____-__", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Registro, SemDireitoNaoAbre)
{
    // Takes away the right the fixture granted, so the operator has no row at all for this form.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    // The main window is made here and not through naTela, since the editor must not open.
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    auto* entrada = principal->findChild<QAction*>("mnuRegistroNfe");
    ASSERT_NE(entrada, nullptr);
    EXPECT_EQ(entrada->text(), QStringLiteral("Configurações NFe (registro)"));
    ScriptedInteraction r;
    // The text of the first refusal, when no row exists, is not that of the second, when one is
    // found with the right denied.
    r.expect(Icon::Critical, ATENCAO, "Seu nível de operador não da autonomia para trabalhar neste módulo", Button::Ok);
    entrada->trigger();
    r.verifyDone();
    // Refused, the form is registered for the operator with the right denied;
    // the next try finds that row.
    const core::Registros linha = cx().consulta(
        "SELECT MOD_FLAG, MOD_CAPTION FROM FRM_AUTORIZADOS WHERE MOD_OPER = '7' AND MODULO = 'FRMDADOSREGISTRO'");
    // The query is run between the two tries, so the row it finds was written by the first
    // refusal.
    ASSERT_FALSE(linha.eof());
    EXPECT_EQ(linha.texto(0), "N");
    EXPECT_EQ(linha.texto(1), QStringLiteral("EDITOR DO REGISTRO DE NFE (CONFIGURAÇÕES) NFE - 3.10"));
    r.expect(Icon::Critical, ATENCAO, "Operador não tem autonomia para trabalhar neste módulo", Button::Ok);
    entrada->trigger();
    r.verifyDone();
    // The record has both tries, so neither of them opened a window.
    for (const auto& s : r.shown())
        EXPECT_NE(s.kind, ScriptedInteraction::Shown::Kind::Modal);
    EXPECT_EQ(chave(), (std::map<std::string, std::string> {}));
}

} // namespace
