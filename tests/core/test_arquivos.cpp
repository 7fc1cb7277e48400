/*
 * Checks the file functions of core against Windows paths that are mapped to folders of a
 * temporary environment. Each test lays out files through amb, calls the function and then
 * compares what is on disk, what was returned and what the flag COPIA_INTERROMPIDA() holds.
 * Dialogs are not shown: roteiro is told beforehand which messages to expect, in order, and which
 * button to answer with. Expectations must therefore be set before the call that opens the dialog.
 */
#include "core/arquivos.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/globais_arquivos.h"

#include "platform/caminhos.h"
#include "support/ambiente.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

// The file globals outlive a test, so they are reset both before and after each one; otherwise a
// flag left true by one test could change the result of the next.
struct ArquivosTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::ScriptedInteraction roteiro;

    ArquivosTest() { core::reiniciaGlobaisArquivos(); }
    ~ArquivosTest() override { core::reiniciaGlobaisArquivos(); }

    // Gives the real path behind a Windows one, for checks that go to the disk directly and not
    // through the functions under test.
    static QString local(const QString& windows) { return platform::caminho(windows); }
    void pasta(const QString& windows) const { QDir().mkpath(local(windows)); }
    // Write permission is taken from the owner too, since the test process itself owns the files.
    static void somenteLeitura(const QString& windows)
    {
        QFile::setPermissions(local(windows), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
};

} // namespace

// --- existence ---

struct CasoExiste { const char* nome; const char* caminho; bool arquivo; bool pasta; };
// arquivo and pasta say which of the two functions should recognise the path. No case sets both,
// because a path is either a file or a folder.
class Existencia : public ArquivosTest, public testing::WithParamInterface<CasoExiste> {};
TEST_P(Existencia, RespondeOCaminhoOuVazio)
{
    amb.escreve("C:\\NFE\\A.XML", "<nfe/>");
    amb.escreve("C:\\NFE\\.oculto", "x");
    const QString c = GetParam().caminho;
    // The answer is the path exactly as it was given, not a cleaned one: "C:\NFE\" comes back with
    // its final bar. A null and an empty QString compare equal, so either counts as not found.
    EXPECT_EQ(core::ArquivoExiste(c), GetParam().arquivo ? c : QString());
    EXPECT_EQ(core::PastaExiste(c), GetParam().pasta ? c : QString());
}
// nome becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Casos, Existencia, testing::Values(
    CasoExiste{"arquivo", "C:\\NFE\\A.XML", true, false},
    CasoExiste{"pasta", "C:\\NFE", false, true},
    CasoExiste{"pasta_com_barra_final", "C:\\NFE\\", false, true},
    CasoExiste{"oculto_conta", "C:\\NFE\\.oculto", true, false},
    CasoExiste{"ausente", "C:\\NFE\\B.XML", false, false},
    CasoExiste{"pasta_ausente", "C:\\NADA", false, false},
    CasoExiste{"ponto_ponto_dentro_da_unidade", "C:\\NFE\\..\\NFE\\A.XML", true, false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ArquivosTest, PontoPontoNaoSobeAcimaDaRaizDaUnidade)
{
    // A file just above the mapped drive: "C:\..\.." must not reach it, as on Windows.
    QFile fora(amb.raiz() + "/segredo.txt");
    ASSERT_TRUE(fora.open(QIODevice::WriteOnly));
    fora.close();
    // Proves that the plain system path does reach the file. Without this, the empty answer below
    // could come from a badly placed file and not from stopping at the drive root.
    ASSERT_TRUE(QFileInfo::exists(amb.drives() + "/c/../../segredo.txt"));
    EXPECT_EQ(core::ArquivoExiste("C:\\..\\..\\segredo.txt"), QString());
    // Both ".." are dropped at the root and "." disappears, which leaves \NFE\A.XML on drive C.
    EXPECT_EQ(core::caminhoLocal("C:\\..\\..\\NFE\\.\\A.XML"), amb.drives() + "/c/NFE/A.XML");

    // Writing must stop at the same border as reading: the line lands in the root of C and nothing
    // appears above it.
    core::GravaLinhaArquivo("C:\\..\\..\\fora.txt", "x", false);
    EXPECT_FALSE(QFileInfo::exists(amb.raiz() + "/fora.txt"));
    EXPECT_EQ(amb.le("C:\\fora.txt"), "x\r\n");
}

// --- listing ---

TEST_F(ArquivosTest, ListaSoArquivosComunsQueCasamSemOcultosNemPastas)
{
    // Only the first two should be found: the pattern is in upper case, so b.xml also checks that
    // case is ignored, while the third is hidden and the fourth has another extension.
    for (const char* nome : {"C:\\NFE\\A.XML", "C:\\NFE\\b.xml", "C:\\NFE\\.oculta.xml", "C:\\NFE\\NOTAS.TXT"})
        amb.escreve(nome, "x");
    // A folder whose name matches the pattern, to show that the name alone is not enough.
    pasta("C:\\NFE\\pasta.xml");
    QStringList lista {"c1", "c2", "c3", "c4"};
    // Starts at -1 so that a count left untouched would fail.
    int quantidade = -1;
    core::ListaArquivos("C:\\NFE\\*.XML", lista, quantidade);
    EXPECT_EQ(quantidade, 2);
    // Sorted here because the order of the names is the subject of another test.
    QStringList achados = lista.mid(0, 2);
    achados.sort();
    EXPECT_EQ(achados, (QStringList {"A.XML", "b.xml"}));
    EXPECT_EQ(lista.mid(2), (QStringList {"c3", "c4"}));   // cells past the names keep their values
}

TEST_F(ArquivosTest, ListaCresceQuandoAListaEMenorEEstrelaPontoEstrelaPegaNomesSemPonto)
{
    for (const char* nome : {"C:\\SAI\\RESP.TXT", "C:\\SAI\\SEMPONTO"})
        amb.escreve(nome, "x");
    // The list starts with no cells, so it has to grow to take both names.
    QStringList lista;
    int quantidade = 0;
    core::ListaArquivos("C:\\SAI\\*.*", lista, quantidade);
    EXPECT_EQ(quantidade, 2);
    lista.sort();
    EXPECT_EQ(lista, (QStringList {"RESP.TXT", "SEMPONTO"}));
}

TEST_F(ArquivosTest, ListaPeloNomeSemDiferencaDeCaixaComoONtfs)
{
    // Written in an order no listing should keep; upper-cased, "_" (0x5F) sorts after
    // "Z", so a lower-cased comparison would put "a_b" first.
    const char* escritos[] = {"K-procNFe.xml", "b2", "a_b", "K-nfe.xml", "AZ", "Ab", "B"};
    for (const char* nome : escritos)
        amb.escreve(QString("C:\\ORDEM\\") + nome, "x");
    QStringList lista;
    int quantidade = 0;
    core::ListaArquivos("C:\\ORDEM\\*.*", lista, quantidade);
    // Compared in upper case the names read AB, AZ, A_B, B, B2, K-NFE.XML, K-PROCNFE.XML. B comes
    // before B2 because it is the shorter start of it, and the last two are decided by N against
    // P.
    EXPECT_EQ(lista, (QStringList {"Ab", "AZ", "a_b", "B", "b2", "K-nfe.xml", "K-procNFe.xml"}));
    // Cells beyond the names found keep their old text, so without clearing, five names of the
    // first listing would remain after the two new ones.
    lista.clear();
    core::ListaArquivos("C:\\ORDEM\\K*.xml", lista, quantidade);
    EXPECT_EQ(lista, (QStringList {"K-nfe.xml", "K-procNFe.xml"}));
}

TEST_F(ArquivosTest, ListaSemCorrespondenciaOuPastaAusenteZeraAContagemENaoMexeNaLista)
{
    amb.escreve("C:\\SAI\\RESP.TXT", "x");
    // One pattern matches nothing in an existing folder, the other points to a folder that does
    // not exist; both must give the same result and no exception.
    for (const char* padrao : {"C:\\SAI\\*.XML", "C:\\NAOEXISTE\\*.*"}) {
        QStringList lista {"antes"};
        // Starts at a value other than 0 to show that the count is really written.
        int quantidade = 9;
        core::ListaArquivos(padrao, lista, quantidade);
        EXPECT_EQ(quantidade, 0) << padrao;
        EXPECT_EQ(lista, QStringList {"antes"}) << padrao;
    }
}

// --- one line ---

struct CasoLinha { const char* nome; const char* antes; bool existe; const char16_t* texto; bool acrescenta;
                   const char* depois; };
// antes is used only when existe is true. depois is the whole content expected afterwards, line
// ends included.
class GravaLinha : public ArquivosTest, public testing::WithParamInterface<CasoLinha> {};
TEST_P(GravaLinha, DeixaOArquivoEsperado)
{
    const QString arquivo = "C:\\ACBR\\ENT\\CMD.TXT";
    // The folder must exist in both branches, because writing the line is not expected to create
    // it.
    if (GetParam().existe)
        amb.escreve(arquivo, GetParam().antes);
    else
        pasta("C:\\ACBR\\ENT");
    core::GravaLinhaArquivo(arquivo, QString::fromUtf16(GetParam().texto), GetParam().acrescenta);
    EXPECT_EQ(amb.le(arquivo), QByteArray(GetParam().depois));
}
// A rewrite drops all the old lines, not just the first, and an empty text still writes its line
// end of two bytes. In the accent case Ç, Ã and é take one byte each, C7, C3 and E9, where UTF-8
// would need two. When adding a case, note that a C++ hex escape swallows any hex digits after it,
// so a letter from A to F cannot follow directly.
INSTANTIATE_TEST_SUITE_P(Casos, GravaLinha, testing::Values(
    CasoLinha{"reescreve_deixa_uma_linha", "velha 1\r\nvelha 2\r\n", true, u"nova", false, "nova\r\n"},
    CasoLinha{"acrescenta_no_fim", "velha\r\n", true, u"nova", true, "velha\r\nnova\r\n"},
    CasoLinha{"texto_vazio_linha_vazia", "velha\r\n", true, u"", false, "\r\n"},
    CasoLinha{"ausente_acrescentando_cria", "", false, u"primeira", true, "primeira\r\n"},
    CasoLinha{"ausente_reescrevendo_cria", "", false, u"primeira", false, "primeira\r\n"},
    CasoLinha{"acentos_em_1252", "", false, u"AÇÃO é", false, "A\xC7\xC3O \xE9\r\n"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ArquivosTest, GravaLinhaSemPastaSomenteLeituraOuEmPastaLancaErroDeArquivo)
{
    EXPECT_THROW(core::GravaLinhaArquivo("C:\\NAOEXISTE\\X.TXT", "x", false), core::ErroArquivo);
    // The failed write must not leave a new folder behind.
    EXPECT_FALSE(QFileInfo::exists(local("C:\\NAOEXISTE")));

    amb.escreve("C:\\TRAVADO.TXT", "original\r\n");
    somenteLeitura("C:\\TRAVADO.TXT");
    EXPECT_THROW(core::GravaLinhaArquivo("C:\\TRAVADO.TXT", "x", false), core::ErroArquivo);
    // Appending is refused as well as rewriting, and the check below shows that neither attempt
    // touched the old line.
    EXPECT_THROW(core::GravaLinhaArquivo("C:\\TRAVADO.TXT", "x", true), core::ErroArquivo);
    EXPECT_EQ(amb.le("C:\\TRAVADO.TXT"), "original\r\n");

    // The target exists but is a folder, which has to end in the same kind of error.
    pasta("C:\\UMAPASTA");
    EXPECT_THROW(core::GravaLinhaArquivo("C:\\UMAPASTA", "x", false), core::ErroArquivo);
}

TEST_F(ArquivosTest, GravaLinhaCriaARaizDeUmaUnidadeMapeadaAindaAusente)
{
    // Drive D: exists on the workstation; its mapped folder appears on the first write.
    core::GravaLinhaArquivo("D:\\ESPERA.TXT", "x", false);
    EXPECT_EQ(amb.le("D:\\ESPERA.TXT"), "x\r\n");
    // Only the root of a drive is created on demand. SUB is an ordinary missing folder, so this
    // write fails although drive E is as absent as D was.
    EXPECT_THROW(core::GravaLinhaArquivo("E:\\SUB\\X.TXT", "x", false), core::ErroArquivo);
}

// --- shell-style copy ---

TEST_F(ArquivosTest, CopiaCompletaZeraOSinalECopiaOsBytes)
{
    // Set to true first, so that finding it false afterwards proves the copy reset it.
    core::COPIA_INTERROMPIDA() = true;
    amb.escreve("C:\\NFE\\A.XML", "conteúdo");
    pasta("C:\\BKP");
    core::CopiaArquivo("C:\\NFE\\A.XML", "C:\\BKP\\A.XML");
    EXPECT_FALSE(core::COPIA_INTERROMPIDA());
    EXPECT_EQ(amb.le("C:\\BKP\\A.XML"), "conteúdo");
}

TEST_F(ArquivosTest, CopiaParaUmaPastaGuardaComONomeDaOrigem)
{
    amb.escreve("C:\\NFE\\A.XML", "x");
    pasta("C:\\BKP");
    // The target names only the folder; the file name A.XML has to be taken from the source.
    core::CopiaArquivo("C:\\NFE\\A.XML", "C:\\BKP");
    EXPECT_EQ(amb.le("C:\\BKP\\A.XML"), "x");
}

struct CasoSubstitui { const char* nome; Button resposta; bool interrompida; bool avisaFalha; const char* depois; };
// interrompida is the flag expected after the copy, avisaFalha says whether a failure message
// follows the question, and depois is what the destination holds in the end.
class CopiaComDestinoExistente : public ArquivosTest, public testing::WithParamInterface<CasoSubstitui> {};
TEST_P(CopiaComDestinoExistente, SegueARespostaDaPergunta)
{
    amb.escreve("C:\\NFE\\A.XML", "novo");
    amb.escreve("C:\\BKP\\A.XML", "velho");
    // The flag starts at the opposite of the expected value, so the test fails if the copy does
    // not set it.
    core::COPIA_INTERROMPIDA() = !GetParam().interrompida;
    roteiro.expect(Icon::Question, "Confirmar substituição de arquivo",
                   "O arquivo " + local("C:\\BKP\\A.XML") + u" já existe.\nDeseja substituí-lo?"_qs, GetParam().resposta,
                   Button::Yes);
    // Scripted after the question because it appears after the answer.
    if (GetParam().avisaFalha)
        roteiro.expect(Icon::Critical, "KORVANTO", QStringLiteral("Falha na cópia!!!"), Button::Ok);
    core::CopiaArquivo("C:\\NFE\\A.XML", "C:\\BKP\\A.XML");
    EXPECT_EQ(core::COPIA_INTERROMPIDA(), GetParam().interrompida);
    EXPECT_EQ(amb.le("C:\\BKP\\A.XML"), GetParam().depois);
}
// No and Cancel both keep the old file but differ otherwise: No skips the file, reports a failure
// and clears the flag, while Cancel raises the flag without a message.
INSTANTIATE_TEST_SUITE_P(Casos, CopiaComDestinoExistente, testing::Values(
    CasoSubstitui{"sim_substitui", Button::Yes, false, false, "novo"},
    CasoSubstitui{"nao_pula_e_avisa_falha", Button::No, false, true, "velho"},
    CasoSubstitui{"cancelar_interrompe", Button::Cancel, true, false, "velho"}),
    [](const auto& i) { return std::string(i.param.nome); });

// No question is scripted for the first copy, which returns true and replaces the file. For the
// read-only destination the result is false, with one error message and the old content kept.
TEST_F(ArquivosTest, CopiaQueSubstituiNaoPerguntaMasRespeitaDestinoSomenteLeitura)
{
    amb.escreve("C:\\NFE\\A.XML", "novo");
    amb.escreve("C:\\BKP\\A.XML", "velho");
    core::COPIA_INTERROMPIDA() = true;
    EXPECT_TRUE(core::CopiaArquivo("C:\\NFE\\A.XML", "C:\\BKP", core::Substituicao::Substitui));
    EXPECT_FALSE(core::COPIA_INTERROMPIDA());
    EXPECT_EQ(amb.le("C:\\BKP\\A.XML"), "novo");

    amb.escreve("C:\\BKP\\B.XML", "travado");
    somenteLeitura("C:\\BKP\\B.XML");
    roteiro.expect(Icon::Critical, "KORVANTO",
                   u"Não foi possível copiar C:\\NFE\\A.XML para C:\\BKP\\B.XML: o destino não pode ser substituído"_qs,
                   Button::Ok);
    EXPECT_FALSE(core::CopiaArquivo("C:\\NFE\\A.XML", "C:\\BKP\\B.XML", core::Substituicao::Substitui));
    EXPECT_EQ(amb.le("C:\\BKP\\B.XML"), "travado");
}

TEST_F(ArquivosTest, CopiaQueFalhaAvisaComIconeDeErroEMantemOSinal)
{
    amb.escreve("C:\\NFE\\A.XML", "x");
    // Run with both starting values, since a copy that fails must leave the flag as it found it,
    // neither set nor cleared.
    for (const bool antes : {false, true}) {
        core::COPIA_INTERROMPIDA() = antes;
        // The three messages are in the order of the three calls below: missing source, missing
        // destination folder, and a file copied onto itself.
        roteiro
            .expect(Icon::Critical, "KORVANTO",
                    u"Não foi possível copiar C:\\NFE\\B.XML para C:\\BKP\\B.XML: arquivo não encontrado"_qs, Button::Ok)
            // the rest is the system's own words for the missing folder
            .expect(Icon::Critical, "KORVANTO",
                    testsupport::contendo(u"Não foi possível copiar C:\\NFE\\A.XML para C:\\NAOEXISTE\\A.XML: "_qs),
                    Button::Ok)
            .expect(Icon::Critical, "KORVANTO",
                    u"Não foi possível copiar C:\\NFE\\A.XML para C:\\NFE\\..\\NFE\\A.XML: a origem e o destino são o "
                    u"mesmo arquivo"_qs,
                    Button::Ok);
        core::CopiaArquivo("C:\\NFE\\B.XML", "C:\\BKP\\B.XML");
        core::CopiaArquivo("C:\\NFE\\A.XML", "C:\\NAOEXISTE\\A.XML");
        // The destination is spelled differently but leads to the same file, so comparing the two
        // texts would not notice it.
        core::CopiaArquivo("C:\\NFE\\A.XML", "C:\\NFE\\..\\NFE\\A.XML");
        EXPECT_EQ(core::COPIA_INTERROMPIDA(), antes);
    }
    // The attempt to copy the file onto itself must not have emptied it.
    EXPECT_EQ(amb.le("C:\\NFE\\A.XML"), "x");
}

// --- binary copy ---

TEST_F(ArquivosTest, CopiaBinariaEmBlocosDevolveOTamanho)
{
    // The values repeat every 256 bytes, so a zero comes at once and again at 256, 512 and so on;
    // a copy that treated the data as text would stop short.
    QByteArray dados;
    for (int i = 0; i < 2500; ++i)
        dados += char(i % 256);   // two whole blocks and a short one, zero bytes included
    amb.escreve("C:\\ORIGEM\\A.BIN", dados);
    pasta("C:\\SAIDA");
    EXPECT_EQ(core::CopiaArquivoBinario("C:\\ORIGEM\\A.BIN", "C:\\SAIDA\\B.BIN"), 2500);
    EXPECT_EQ(amb.le("C:\\SAIDA\\B.BIN"), dados);
}

TEST_F(ArquivosTest, CopiaBinariaDeOrigemVaziaCriaDestinoVazioEDevolveZero)
{
    amb.escreve("C:\\ORIGEM\\VAZIO.BIN", "");
    pasta("C:\\SAIDA");
    // Zero is also what a failed copy returns, as the tests below show, so the checks that follow
    // look for the empty file itself.
    EXPECT_EQ(core::CopiaArquivoBinario("C:\\ORIGEM\\VAZIO.BIN", "C:\\SAIDA\\VAZIO.BIN"), 0);
    EXPECT_TRUE(QFileInfo(local("C:\\SAIDA\\VAZIO.BIN")).isFile());
    EXPECT_EQ(QFileInfo(local("C:\\SAIDA\\VAZIO.BIN")).size(), 0);
}

TEST_F(ArquivosTest, CopiaBinariaSemOrigemAvisaNaoHaArquivo)
{
    // A missing source is reported before anything else; the absent folder SAIDA plays no part in
    // it.
    roteiro.expect(Icon::None, "KORVANTO", QStringLiteral("Não há arquivo"), Button::Ok);
    EXPECT_EQ(core::CopiaArquivoBinario("C:\\ORIGEM\\NADA.BIN", "C:\\SAIDA\\B.BIN"), 0);
    // value(0) gives a default message when the list is empty, so a missing dialog fails the check
    // instead of stopping the program.
    EXPECT_EQ(roteiro.messages().value(0).text, u"Não há arquivo");
}

TEST_F(ArquivosTest, CopiaBinariaPerguntaComODestinoEmMaiusculasAntesDeSubstituir)
{
    amb.escreve("C:\\ORIGEM\\A.BIN", "novo");
    amb.escreve("C:\\saida\\b.bin", "velho");
    // The path is given as C:\saida\b.bin and only the question shows it in upper case; the file
    // on disk keeps its name.
    const QString pergunta = u"C:\\SAIDA\\B.BIN\nArquivo já existe. Deseja Excluir?"_qs;
    // The same question is scripted twice, first answered No and then Yes, one for each of the two
    // calls.
    roteiro.expect(Icon::None, "KORVANTO", pergunta, Button::No, Button::Yes)
        .expect(Icon::None, "KORVANTO", pergunta, Button::Yes, Button::Yes);
    EXPECT_EQ(core::CopiaArquivoBinario("C:\\ORIGEM\\A.BIN", "C:\\saida\\b.bin"), 0);
    EXPECT_EQ(amb.le("C:\\saida\\b.bin"), "velho");
    // After Yes the result is the size copied, the 4 bytes of "novo"; after No it was 0.
    EXPECT_EQ(core::CopiaArquivoBinario("C:\\ORIGEM\\A.BIN", "C:\\saida\\b.bin"), 4);
    EXPECT_EQ(amb.le("C:\\saida\\b.bin"), "novo");
    const auto m = roteiro.messages();
    // Must stop the test here when the count is wrong, since m[0] below needs an entry to read.
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].text, u"C:\\SAIDA\\B.BIN\nArquivo já existe. Deseja Excluir?");
    EXPECT_EQ(m[0].buttons, (QList<Button> {Button::Yes, Button::No}));
}

TEST_F(ArquivosTest, CopiaBinariaQueNaoPodeCopiarAvisaErroESemPerderDados)
{
    amb.escreve("C:\\ORIGEM\\A.BIN", "dados");
    amb.escreve("C:\\SAIDA\\TRAVADO.BIN", "velho");
    somenteLeitura("C:\\SAIDA\\TRAVADO.BIN");
    // Three calls produce four dialogs: the read-only destination first asks whether to replace
    // and then reports the error, while the other two only report it.
    roteiro.expect(Icon::None, "KORVANTO", "Erro na copia!", Button::Ok)                 // missing folder
        .expect(Icon::None, "KORVANTO", u"C:\\SAIDA\\TRAVADO.BIN\nArquivo já existe. Deseja Excluir?"_qs, Button::Yes,
                Button::Yes)
        .expect(Icon::None, "KORVANTO", "Erro na copia!", Button::Ok)                    // read-only destination
        .expect(Icon::None, "KORVANTO", "Erro na copia!", Button::Ok);                   // onto itself
    EXPECT_EQ(core::CopiaArquivoBinario("C:\\ORIGEM\\A.BIN", "C:\\NAOEXISTE\\A.BIN"), 0);
    EXPECT_EQ(core::CopiaArquivoBinario("C:\\ORIGEM\\A.BIN", "C:\\SAIDA\\TRAVADO.BIN"), 0);
    // The answer was Yes, yet the old content has to survive because the replacement could not be
    // carried out.
    EXPECT_EQ(amb.le("C:\\SAIDA\\TRAVADO.BIN"), "velho");
    // Answering Yes for the file itself must not delete the only copy.
    EXPECT_EQ(core::CopiaArquivoBinario("C:\\ORIGEM\\A.BIN", "C:\\ORIGEM\\..\\ORIGEM\\A.BIN"), 0);
    // Source and destination are one file here, so deleting the destination first would lose the
    // data for good.
    EXPECT_EQ(amb.le("C:\\ORIGEM\\A.BIN"), "dados");
}
