/*
 * Exercises the NF-e folder tree, the search for a signed XML and the one-time copy of old procNFe
 * files, against a temporary disk, a test database and a fixed clock. The fixture feeds the code
 * through three channels, the CONFIGURA row, the registry value PathPrincipal and files written
 * under Windows-style paths, and reads results back from the table and the disk. Configuration is
 * cached, so a change to CONFIGURA counts after the cache is reset. Most cases take a listing of
 * the temporary folder before and after the call, while ScriptedInteraction holds the dialogs a
 * case expects.
 */
#include "nfe/transmission/organizacaonfe.h"
#include "nfe/transmission/pastasnfe.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "widgets/formularios.h"
#include "core/registro.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace nfe::transmission;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The current month in these tests is therefore 202612, the folder name expected wherever the code
// builds the tree for today.
const QDateTime AGORA(QDate(2026, 12, 17), QTime(10, 0, 0));
// CNPJ and DIGITOS are one number in two spellings; the tests pass either and expect the folder to
// carry the 14 bare digits.
const QString CNPJ = QStringLiteral("11.222.333/0001-81");
const QString DIGITOS = QStringLiteral("11222333000181");
const QString OUTRO = QStringLiteral("44555666000172");
// Paths are kept in Windows form throughout; platform::caminho turns them into real ones under the
// temporary folder.
const QString ANTIGA = QStringLiteral("C:\\NFEANTIGA");
const QString PROCNFE = QStringLiteral("C:\\NFEANTIGA\\nfe\\arquivos\\procNFe");
const QString ASSINADOS = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\assinados");

// A 44-digit access key of the issuer: UF 35, the month, the CNPJ, model 55, series, number.
QString chave(const QString& cnpj, int numero, const QString& aamm = "2605")
{
    // With number 10 and month 2610 the parts are 35, 2610, the 14 digits, 55001, 000000010, 1,
    // 00000010 and 0, which add up to 44. The CNPJ fills positions 7 to 20, the part that decides
    // the issuer when old files are copied. The last digit is a constant, not a computed check
    // digit.
    return "35" + aamm + cnpj + "55001" + QString::number(numero).rightJustified(9, '0') + "1"
        + QString::number(numero).rightJustified(8, '0') + "0";
}

// Each test gets a fresh fixture: an empty set of tables with one CONFIGURA row, its own registry
// file and its own folders. The members are static where they need no path from the temporary
// environment.
struct PastasNFeTest : testing::Test {
    // As a member it exists before the constructor body uses its root, and it outlives the
    // destructor body, which detaches the registry file first.
    testsupport::AmbienteTemporario amb;

    PastasNFeTest()
    {
        // The registry is redirected to a file before the program is wired up, so what the tests
        // write stays in the temporary folder.
        core::setArquivoRegistro(amb.raiz() + "/registro.reg");
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database instance is shared between tests, so rows left by an earlier one are
        // removed here.
        for (const char* t : {"QUEDA_NFE", "QUEDA_NFE_PRODUTOS", "EMPRESAS", "NOTA_FISCAL_ELETRONICA", "CONFIGURA"})
            cx().executa(QString("DELETE FROM ") + t);
        // configura() runs an UPDATE, which would change nothing without a row; the columns not
        // named here are left for each test to fill.
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA) VALUES ('N')");
        core::reiniciaConfiguracaoGeral();
        platform::fixaAgora(AGORA);
    }
    ~PastasNFeTest() override
    {
        // The clock, the registry file and the cached configuration are global, so they are put
        // back for whatever test runs next.
        platform::fixaAgora(std::nullopt);
        core::setArquivoRegistro({});
        core::reiniciaConfiguracaoGeral();
    }

    static void configura(const char* coluna, const QString& valor)
    {
        // A column name cannot be a bound parameter, so it is joined into the text and must be a
        // literal from the test; the value is bound. There is no WHERE because the table holds one
        // row.
        cx().executa(QString("UPDATE CONFIGURA SET %1 = ?").arg(coluna), {valor});
        // Without this the code under test could go on reading the value cached before the update.
        core::reiniciaConfiguracaoGeral();
    }
    static QString configurado(const char* coluna)
    {
        // Reads the table itself, not the cached configuration, so it shows what was really
        // stored. A null comes back as an empty string, and "<nenhum>" tells a missing row apart
        // from it.
        const core::Registros r = cx().consulta(QString("SELECT %1 FROM CONFIGURA").arg(coluna));
        return r.eof() ? "<nenhum>" : core::NuloParaVazio(r.campo(0));
    }
    static bool pasta(const QString& windows) { return QFileInfo(platform::caminho(windows)).isDir(); }
    static bool arquivo(const QString& windows) { return QFileInfo(platform::caminho(windows)).isFile(); }
    // Everything under the temporary folder (drives, program, data), as relative paths.
    QStringList tudo() const
    {
        QStringList l;
        // Hidden entries are included so that a stray dot file also shows up as a difference.
        QDirIterator it(amb.raiz(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            l << QDir(amb.raiz()).relativeFilePath(it.next());
        // The iterator promises no order, so the list is sorted to make two listings comparable.
        // Names alone are compared: changed contents or times need their own check.
        l.sort();
        // The registry file is written by the tests themselves and would otherwise count as a
        // change.
        l.removeAll("registro.reg");
        return l;
    }
    QStringList nomesEm(const QString& windows) const
    {
        // Sorted by name, so expected lists must be in that order; a folder that does not exist
        // gives an empty list.
        QStringList l = QDir(platform::caminho(windows)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        return l;
    }
    void antiga(const QString& periodo, const QString& nome, const QByteArray& conteudo = "<nfeProc/>")
    {
        // Old files lie one level down, in a folder per month such as 201905, and that folder name
        // is reused at the target.
        amb.escreve(PROCNFE + "\\" + periodo + "\\" + nome, conteudo);
    }
    static void caminhoPrincipal(const QString& valor)
    {
        core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "PathPrincipal", valor);
    }
    static void nota(int numero, const QString& chave, const QString& emissao, const QString& emitente = "1")
    {
        // The series is always 1 and the note is authorised; the month of emissao selects the
        // folder that is searched later.
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_SITUACAO, NFE_DTEMISS, NFE_CHAVEACESSO) VALUES (?, 1, ?, 'S', 'AUTORIZADO', ?, ?)",
                     {emitente, numero, emissao, chave});
    }
};

// ---------------------------------------------------------------- the root

TEST(RaizNFe, PassosDaConfiguracao)
{
    // Each # becomes a backslash and a final one is added when missing: D:#NOTAS# gives D:\NOTAS\,
    // and D:\NOTAS gives the same. A lone # is already a backslash and is not doubled, and an
    // empty setting falls back to C:\RAZ633\.
    const std::pair<const char*, const char*> casos[] = {
        {"D:#NOTAS#", "D:\\NOTAS\\"},
        {"D:\\NOTAS", "D:\\NOTAS\\"},
        {"D:\\NOTAS\\", "D:\\NOTAS\\"},
        {"C:#RAZ633#", "C:\\RAZ633\\"},
        {"", "C:\\RAZ633\\"},
        {"#", "\\"},
    };
    for (const auto& [armazenado, raiz] : casos)
        EXPECT_EQ(RaizNFeDe(armazenado), QString(raiz)) << armazenado;
    EXPECT_TRUE(RaizNFeValida("C:\\RAZ633\\"));
    // Two dots inside a longer name are harmless; a root is refused when a whole path step is
    // "..", whether a backslash or a slash delimits it.
    EXPECT_TRUE(RaizNFeValida("D:\\NOTAS..ANTIGAS\\"));
    EXPECT_FALSE(RaizNFeValida("C:\\RAZ633\\..\\..\\FORA\\"));
    EXPECT_FALSE(RaizNFeValida("C:\\RAZ633/../FORA\\"));
    EXPECT_FALSE(RaizNFeValida(".."));
}

// ---------------------------------------------------------------- the tree

TEST_F(PastasNFeTest, ArvoreDoCnpjFormatadoComAConfiguracaoVazia)
{
    ScriptedInteraction roteiro;   // no message
    EXPECT_TRUE(CriaPastasNFe(CNPJ));
    const QString e = "C:\\RAZ633\\nfe-acbr\\NFe\\" + DIGITOS;
    for (const QString& p : {e + "\\ini\\202612", e + "\\assinados\\202612\\Eventos\\Cancelamento",
                             e + "\\assinados\\202612\\Eventos\\Inutilizacao",
                             e + "\\assinados\\202612\\Eventos\\CCe", "C:\\XML\\" + DIGITOS})
        EXPECT_TRUE(pasta(p)) << p.toStdString();
    // Without the monitor's root none of its folders is made.
    EXPECT_FALSE(pasta("C:\\ACBrMonitorPLUS"));
    EXPECT_EQ(QDir(platform::caminho("C:\\RAZ633\\nfe-acbr\\NFe")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList {DIGITOS});

    // Again: everything is there, nothing changes and nothing is asked.
    const QStringList antes = tudo();
    // The first call used the formatted CNPJ and this one the bare digits, so both must lead to
    // the same folders.
    EXPECT_TRUE(CriaPastasNFe(DIGITOS));
    EXPECT_EQ(tudo(), antes);
    roteiro.verifyDone();
}

TEST_F(PastasNFeTest, PastasDoMonitorSoComSuaRaiz)
{
    // The root is made by hand because the code adds the three subfolders under an existing root
    // and does not create it.
    QDir().mkpath(platform::caminho("C:\\ACBrMonitorPLUS"));
    EXPECT_TRUE(CriaPastasNFe(CNPJ));
    for (const char* p : {"C:\\ACBrMonitorPLUS\\PDF", "C:\\ACBrMonitorPLUS\\ENT", "C:\\ACBrMonitorPLUS\\SAI"})
        EXPECT_TRUE(pasta(p)) << p;
}

TEST_F(PastasNFeTest, RaizComCerquilhaOuBarras)
{
    for (const char* armazenado : {"D:#NOTAS#", "D:\\NOTAS"}) {
        configura("CONF_DIRETORIO_NFE_APP", armazenado);
        EXPECT_TRUE(CriaPastasNFe(CNPJ)) << armazenado;
        EXPECT_TRUE(pasta("D:\\NOTAS\\nfe-acbr\\NFe\\" + DIGITOS + "\\assinados\\202612\\Eventos\\CCe"))
            << armazenado;
        EXPECT_FALSE(pasta("C:\\RAZ633")) << armazenado;
        // Both spellings lead to the same folder, so it is removed; otherwise the second round
        // would pass on what the first one left.
        QDir(platform::caminho("D:\\NOTAS")).removeRecursively();
    }
}

TEST_F(PastasNFeTest, CnpjInvalidoAvisaENaoCriaNada)
{
    const QString cem = QString(100, u'1');
    // The cases cover punctuation without digits, an empty text, 100 digits, a letter in the last
    // place, letters throughout, path steps and a blank input mask.
    for (const QString& cnpj : {QString("./-"), QString(), cem, QString("11.222.333/0001-8A"),
                                QString("AB.CDE.FGH/IJKL-MN"), QString("11\\..\\..\\..\\FORA"),
                                QString("__.___.___/____-__")}) {
        const QStringList antes = tudo();
        // A new script per case means that each bad CNPJ must raise its own message, exactly as
        // scripted.
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "KORVANTO", "CNPJ Inválido, verifique !", Button::Ok);
        EXPECT_FALSE(CriaPastasNFe(cnpj)) << cnpj.toStdString();
        roteiro.verifyDone();
        EXPECT_EQ(tudo(), antes) << cnpj.toStdString();
    }
}

TEST_F(PastasNFeTest, RaizComPontoPontoAvisaENaoSaiDasRaizes)
{
    configura("CONF_DIRETORIO_NFE_APP", "C:#RAZ633#..#..#..#..#FORA#");
    const QStringList antes = tudo();
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "KORVANTO",
                   "DIRETÓRIO PADRÃO NFE-APP inválido, verifique !\nC:\\RAZ633\\..\\..\\..\\..\\FORA\\", Button::Ok);
    EXPECT_FALSE(CriaPastasNFe(CNPJ));
    roteiro.verifyDone();
    EXPECT_EQ(tudo(), antes);
    // tudo() looks inside the temporary folder alone, so an escape above it has to be checked
    // separately.
    EXPECT_FALSE(QFileInfo::exists(QDir(amb.raiz()).filePath("../FORA")));
}

TEST_F(PastasNFeTest, PastaQueNaoPodeSerCriadaENomeadaEPara)
{
    // Only the last level of the root is made: its parent is missing.
    configura("CONF_DIRETORIO_NFE_APP", "D:#NAOHA#NOTAS#");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "KORVANTO", "Não foi possível criar a pasta D:\\NAOHA\\NOTAS, verifique !",
                   Button::Ok);
    EXPECT_FALSE(CriaPastasNFe(CNPJ));
    roteiro.verifyDone();
    EXPECT_FALSE(pasta("D:\\NAOHA"));
    EXPECT_FALSE(pasta("C:\\XML"));   // the steps after the failed one are not run
}

// ---------------------------------------------------------------- the signed XML

TEST_F(PastasNFeTest, XmlAssinadoNoMesDaEmissaoOUltimoListado)
{
    // The table stores the key with the prefix "NFe" while the file names start at the digits, so
    // the search must cope with the difference.
    const QString k = chave(DIGITOS, 10, "2610");
    nota(10, "NFe" + k, "2026-10-05 09:30:00");
    const QString outubro = ASSINADOS + "\\202610";
    // Written in the other order: the listing, not the writing, decides.
    amb.escreve(outubro + "\\" + k + "-procNFe.xml", "proc");
    // Both files match the key, and "-nfe" lists before "-procNFe", so the latter is the last one
    // and wins. Once it is removed the former is returned.
    amb.escreve(outubro + "\\" + k + "-nfe.xml", "nfe");
    amb.escreve(outubro + "\\" + chave(DIGITOS, 11, "2610") + "-nfe.xml", "outra");
    // This name would list last of all, but it lies in the clock's month, 202612, while the note
    // was issued in 202610.
    amb.escreve(ASSINADOS + "\\202612\\" + k + "-zzz.xml", "mes errado");

    EXPECT_EQ(LocalizaXmlAssinado(CNPJ, "1", "1", "10"), outubro + "\\" + k + "-procNFe.xml");
    QFile::remove(platform::caminho(outubro + "\\" + k + "-procNFe.xml"));
    EXPECT_EQ(LocalizaXmlAssinado(DIGITOS, "1", "1", "10"), outubro + "\\" + k + "-nfe.xml");
    // Another issuer code, series or number: no row, no file.
    EXPECT_EQ(LocalizaXmlAssinado(CNPJ, "2", "1", "10"), "");
    EXPECT_EQ(LocalizaXmlAssinado(CNPJ, "1", "2", "10"), "");
    EXPECT_EQ(LocalizaXmlAssinado(CNPJ, "1", "1", "12"), "");
}

TEST_F(PastasNFeTest, MesDaEmissaoAusenteCriaOMesCorrenteEVoltaVazio)
{
    // Issued one minute before October, so the month wanted is 202609, for which there is no
    // folder. The search then builds the tree for 202612 and leaves 202609 absent.
    nota(20, chave(DIGITOS, 20, "2609"), "2026-09-30 23:59:00");
    ScriptedInteraction roteiro;
    EXPECT_EQ(LocalizaXmlAssinado(CNPJ, "1", "1", "20"), "");
    roteiro.verifyDone();
    EXPECT_TRUE(pasta(ASSINADOS + "\\202612\\Eventos\\CCe"));
    EXPECT_FALSE(pasta(ASSINADOS + "\\202609"));
}

TEST_F(PastasNFeTest, NotaSemChaveNaoPegaQualquerXml)
{
    nota(30, "", "2026-12-01 10:00:00");
    nota(31, "*", "2026-12-01 10:00:00");
    nota(32, "..\\..\\202612\\" + chave(DIGITOS, 1), "2026-12-01 10:00:00");
    // The file sits in the month of all three notes, so an empty key or a "*" used as a search
    // pattern would find it. The third key carries path steps and must be refused as well.
    amb.escreve(ASSINADOS + "\\202612\\" + chave(DIGITOS, 1) + "-nfe.xml", "x");
    for (const char* numero : {"30", "31", "32"})
        EXPECT_EQ(LocalizaXmlAssinado(CNPJ, "1", "1", numero), "") << numero;
}

// ---------------------------------------------------------------- organisation

TEST_F(PastasNFeTest, OrganizacaoFeitaNaoLeORegistroNemCopia)
{
    // With 'S' stored the pass is over before it starts, even though a valid old path and a file
    // that would qualify are both present.
    configura("CONF_NFE_ORGANIZA_DIRETORIOS", "S");
    caminhoPrincipal(ANTIGA);
    antiga("201905", chave(DIGITOS, 1, "1905") + "-procNFe.xml");
    const QStringList antes = tudo();
    ScriptedInteraction roteiro;
    OrganizaArquivosNFe(CNPJ);
    roteiro.verifyDone();
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(configurado("CONF_NFE_ORGANIZA_DIRETORIOS"), "S");
}

TEST_F(PastasNFeTest, SemCaminhoAntigoAConfiguracaoFicaPorFazer)
{
    ScriptedInteraction roteiro;
    OrganizaArquivosNFe(CNPJ);   // no PathPrincipal
    // The setting stays unmarked when there is no source, so a later opening can still do the copy
    // once the path exists.
    EXPECT_EQ(configurado("CONF_NFE_ORGANIZA_DIRETORIOS"), "");
    caminhoPrincipal(ANTIGA);    // a value, but no procNFe folder under it
    QDir().mkpath(platform::caminho(ANTIGA + "\\nfe\\arquivos"));
    OrganizaArquivosNFe(CNPJ);
    EXPECT_EQ(configurado("CONF_NFE_ORGANIZA_DIRETORIOS"), "");
    roteiro.verifyDone();
}

TEST_F(PastasNFeTest, CopiaSoOsDoEmitenteENadaSaiDaOrigem)
{
    ASSERT_TRUE(CriaPastasNFe(CNPJ));
    // The stored path ends in a backslash here and has none in other tests; both must lead to the
    // same procNFe folder.
    caminhoPrincipal(ANTIGA + "\\");
    const QString meu1 = chave(DIGITOS, 1, "1905") + "-procNFe.xml";
    const QString meu2 = chave(DIGITOS, 2, "1905") + "-procNFe.xml";
    const QString dele = chave(OUTRO, 3, "1905") + "-procNFe.xml";
    // The 2 digits of the state, 4 of the month and 14 of the CNPJ make 20, the shortest name that
    // can be tied to an issuer. One digit less leaves the CNPJ incomplete and the file is passed
    // over.
    const QString vinte = "351905" + DIGITOS;            // 20 characters: the CNPJ is all there
    const QString dezenove = "351905" + DIGITOS.left(13); // 19: too short
    for (const QString& n : {meu1, meu2, dele, vinte, dezenove})
        antiga("201905", n, n.toUtf8());
    // Each file holds its own name as content, so a copy can be checked against its source; this
    // second month shows that every subfolder is visited.
    antiga("202001", chave(DIGITOS, 4, "2001") + "-procNFe.xml");
    antiga("202001", chave(OUTRO, 5, "2001") + "-procNFe.xml");
    const QStringList origemAntes = nomesEm(PROCNFE + "\\201905");

    ScriptedInteraction roteiro;
    OrganizaArquivosNFe(CNPJ);
    roteiro.verifyDone();

    // The 20-character name is a prefix of the other two and therefore lists first.
    EXPECT_EQ(nomesEm(ASSINADOS + "\\201905"), (QStringList {vinte, meu1, meu2}));
    EXPECT_EQ(nomesEm(ASSINADOS + "\\202001"), QStringList {chave(DIGITOS, 4, "2001") + "-procNFe.xml"});
    QFile copia(platform::caminho(ASSINADOS + "\\201905\\" + meu1));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), meu1.toUtf8());
    EXPECT_EQ(nomesEm(PROCNFE + "\\201905"), origemAntes);   // nothing moved or deleted
    EXPECT_EQ(configurado("CONF_NFE_ORGANIZA_DIRETORIOS"), "S");
    // The other issuer's tree is never made.
    EXPECT_FALSE(pasta("C:\\RAZ633\\nfe-acbr\\NFe\\" + OUTRO));

    // A second opening before the restart still sees the old value from the cache:
    // the pass runs again, finds the same files in place and asks nothing.
    const QStringList antes = tudo();
    // A listing cannot show that a file was rewritten with the same content, so the modification
    // time is compared too.
    const QDateTime hora = QFileInfo(copia).lastModified();
    ScriptedInteraction segunda;
    OrganizaArquivosNFe(CNPJ);
    segunda.verifyDone();
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(QFileInfo(platform::caminho(ASSINADOS + "\\201905\\" + meu1)).lastModified(), hora);

    // After the restart the setting is 'S': nothing at all happens.
    core::reiniciaConfiguracaoGeral();
    // This fourth file would qualify, so a count that stays at 3 proves that the pass did not run.
    antiga("201905", chave(DIGITOS, 9, "1905") + "-procNFe.xml");
    OrganizaArquivosNFe(CNPJ);
    EXPECT_EQ(nomesEm(ASSINADOS + "\\201905").size(), 3);
}

TEST_F(PastasNFeTest, AlvoDiferenteJaPresentePergunta)
{
    ASSERT_TRUE(CriaPastasNFe(CNPJ));
    caminhoPrincipal(ANTIGA);
    const QString nome = chave(DIGITOS, 1, "1905") + "-procNFe.xml";
    antiga("201905", nome, "novo");
    // The target holds 14 bytes and the source 4, so they differ and the question is due;
    // identical files are left alone without one.
    amb.escreve(ASSINADOS + "\\201905\\" + nome, "outro conteudo");
    ScriptedInteraction roteiro;
    // The copy's own question, as the system's file copy asks it; its default stands.
    roteiro.expect(Icon::Question, "Confirmar substituição de arquivo",
                   "O arquivo " + platform::caminho(ASSINADOS + "\\201905\\" + nome) +
                       " já existe.\nDeseja substituí-lo?",
                   Button::Yes, Button::Yes);
    OrganizaArquivosNFe(CNPJ);
    roteiro.verifyDone();
    EXPECT_EQ(amb.le(ASSINADOS + "\\201905\\" + nome), QByteArray("novo"));
}

TEST_F(PastasNFeTest, SubpastaDeMaisDeMilArquivosCopiadaInteira)
{
    ASSERT_TRUE(CriaPastasNFe(CNPJ));
    caminhoPrincipal(ANTIGA);
    // The count must stay above 1000 for the test to keep its point; the running number makes each
    // name distinct.
    for (int i = 1; i <= 1005; ++i)
        antiga("201905", chave(DIGITOS, i, "1905") + "-procNFe.xml", "x");
    OrganizaArquivosNFe(CNPJ);
    EXPECT_EQ(nomesEm(ASSINADOS + "\\201905").size(), 1005);
}

TEST_F(PastasNFeTest, SemRaizNadaCopiadoNemCriadoEAConfiguracaoFeita)
{
    // The source is fine but the target root does not exist. The copy makes no folder for it, yet
    // the setting still becomes 'S', unlike the case of a missing source.
    configura("CONF_DIRETORIO_NFE_APP", "D:#NAOHA#");
    caminhoPrincipal(ANTIGA);
    antiga("201905", chave(DIGITOS, 1, "1905") + "-procNFe.xml");
    const QStringList antes = tudo();
    OrganizaArquivosNFe(CNPJ);
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(configurado("CONF_NFE_ORGANIZA_DIRETORIOS"), "S");
}

TEST_F(PastasNFeTest, EntradasRuinsNaoTocamNadaForaDasRaizes)
{
    ASSERT_TRUE(CriaPastasNFe(CNPJ));
    caminhoPrincipal(ANTIGA);
    const QString k = chave(DIGITOS, 1, "1905");
    antiga("201905", "..." + k + ".xml");   // begins with dots: not a name the older path wrote
#ifndef Q_OS_WIN
    // Outside Windows a backslash may stand inside a name; joined to a Windows path it
    // would climb out of the target.
    QFile(platform::caminho(PROCNFE + "\\201905") + "/..\\..\\..\\..\\..\\" + k + ".xml").open(QIODevice::WriteOnly);
    // The same trick with a folder: on these systems it is one oddly named entry beside the
    // months, but read as a Windows path it would lead elsewhere.
    QDir().mkpath(platform::caminho(PROCNFE) + "/..\\..\\..\\..\\FORA");
    QFile(platform::caminho(PROCNFE) + "/..\\..\\..\\..\\FORA/" + k + ".xml").open(QIODevice::WriteOnly);
#endif
    const QStringList antes = tudo();
    ScriptedInteraction roteiro;
    OrganizaArquivosNFe(CNPJ);
    roteiro.verifyDone();
    // Taking the earlier entries away leaves just what the pass added: the target folder for
    // 201905, made before its files are judged, and none of the files.
    QStringList novos = tudo();
    for (const QString& a : antes)
        novos.removeAll(a);
    EXPECT_EQ(novos, QStringList {"drives/c/RAZ633/nfe-acbr/NFe/11222333000181/assinados/201905"});
    EXPECT_EQ(configurado("CONF_NFE_ORGANIZA_DIRETORIOS"), "S");
}

TEST_F(PastasNFeTest, CnpjOuRaizRuinsNaOrganizacaoAvisamENaoMarcam)
{
    caminhoPrincipal(ANTIGA);
    antiga("201905", chave(DIGITOS, 1, "1905") + "-procNFe.xml");
    const QStringList antes = tudo();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "KORVANTO", "CNPJ Inválido, verifique !", Button::Ok);
        OrganizaArquivosNFe(QString(100, u'9'));
        roteiro.verifyDone();
    }
    // There is no closing # here, so the backslash at the end of the path in the message is the
    // one added when the root is worked out.
    configura("CONF_DIRETORIO_NFE_APP", "C:#..#..#FORA");
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "KORVANTO", "DIRETÓRIO PADRÃO NFE-APP inválido, verifique !\nC:\\..\\..\\FORA\\",
                       Button::Ok);
        OrganizaArquivosNFe(CNPJ);
        roteiro.verifyDone();
    }
    EXPECT_EQ(tudo(), antes);
    // Both refusals leave the setting as it was, so the copy can still run after the CNPJ or the
    // root is corrected.
    EXPECT_EQ(configurado("CONF_NFE_ORGANIZA_DIRETORIOS"), "");
}

// ---------------------------------------------------------------- the NF-e window

TEST_F(PastasNFeTest, JanelaCriaAArvoreEOrganizaAoAbrir)
{
    // The window gets its issuer from this row, whose CNPJ is stored with punctuation; it is
    // inserted before the NF-e state is reset.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                 "EMP_PADRAO_NFE) VALUES (1, 'PADARIA ESTRELA', ?, '123', 'RUA A', 'CENTRO', 'SP', 'SAO PAULO', 'S')",
                 {CNPJ});
    nfe::entry::reiniciaEstadoNFe();
    caminhoPrincipal(ANTIGA);
    const QString nome = chave(DIGITOS, 1, "1905") + "-procNFe.xml";
    antiga("201905", nome);
    std::unique_ptr<QDialog> janela(core::criaFormulario("FrmNotaFiscalEletronica", "NF-e"));
    ASSERT_NE(janela, nullptr);
    janela->show();
    EXPECT_TRUE(pasta(ASSINADOS + "\\202612\\Eventos\\CCe"));
    EXPECT_TRUE(arquivo(ASSINADOS + "\\201905\\" + nome));
    EXPECT_EQ(configurado("CONF_NFE_ORGANIZA_DIRETORIOS"), "S");

    // A tree that cannot be made: its message, and nothing organised into it.
    janela.reset();
    configura("CONF_DIRETORIO_NFE_APP", "D:#NAOHA#NOTAS#");
    // Any value but 'S' leaves the pass due. A pass with a missing root would store 'S', so
    // finding 'N' at the end shows that the window stopped at the failed tree.
    configura("CONF_NFE_ORGANIZA_DIRETORIOS", "N");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "KORVANTO", "Não foi possível criar a pasta D:\\NAOHA\\NOTAS, verifique !",
                   Button::Ok);
    janela.reset(core::criaFormulario("FrmNotaFiscalEletronica", "NF-e"));
    janela->show();
    roteiro.verifyDone();
    EXPECT_EQ(configurado("CONF_NFE_ORGANIZA_DIRETORIOS"), "N");
}

} // namespace
