/*
 * Tests a store of named text values, grouped by root and key, that core keeps in one file laid
 * out like a Windows .reg export. The fixture points the process-wide path of that file into a
 * temporary folder. The tests either write with GravaRegistro and read back with LeRegistro, or
 * plant and inspect the bytes of the file itself. Where its result is checked, GravaRegistro
 * returns an empty string, even after a failed write, so there the failure shows only in the
 * message box.
 */
#include "core/registro.h"

#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using core::RaizRegistro;
using platform::Button;
using platform::Icon;

namespace {

// The path is global state, so the destructor clears it for whatever test runs next. Its body runs
// before the members are destroyed, so the path is let go before dir removes the folder.
struct RegistroTest : testing::Test {
    QTemporaryDir dir;
    testsupport::ScriptedInteraction roteiro;
    RegistroTest() { core::setArquivoRegistro(dir.filePath("registro.reg")); }
    ~RegistroTest() override { core::setArquivoRegistro({}); }

    // Replaces the whole file, since WriteOnly truncates. The bytes are on disk once f closes at
    // the end of the call. A failed ASSERT leaves only this helper, not the test that called it.
    void arquivo(const QByteArray& texto)
    {
        QFile f(core::arquivoRegistro());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // A file that cannot be opened reads as empty, the same as an empty file.
    QByteArray conteudo() const
    {
        QFile f(core::arquivoRegistro());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(RegistroTest, ValorGravadoVoltaIgualComAspasBarrasAcentosEQuebras)
{
    // The first value ends in a backslash, which written unescaped would swallow the closing quote
    // of its line. The null string has to come back equal to an empty one.
    const QList<QString> valores {QStringLiteral(u"C:\\NFE\\Série \"A\"\\"), QStringLiteral("linha 1\r\nlinha 2"),
                                  QStringLiteral(" com espaços "), QString(), QStringLiteral("a=b, c; [d]")};
    // All five are written before the first read, so each write must also keep the values already
    // stored.
    for (int i = 0; i < valores.size(); ++i) {
        EXPECT_EQ(core::GravaRegistro(RaizRegistro::UsuarioAtual, "nfe", QString("V%1").arg(i), valores[i]), QString());
    }
    for (int i = 0; i < valores.size(); ++i)
        EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe", QString("V%1").arg(i)), valores[i]) << i;
}

TEST_F(RegistroTest, ChavesSeparadasESubchaveComBarraInvertida)
{
    core::GravaRegistro(RaizRegistro::UsuarioAtual, "nfe", "UF", "SP");
    core::GravaRegistro(RaizRegistro::UsuarioAtual, "nfe\\certificado", "UF", "MG");
    core::GravaRegistro(RaizRegistro::UsuarioAtual, "nfe", "UF", "RJ");   // replaces
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe", "UF"), "RJ");
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe\\certificado", "UF"), "MG");
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "outra", "UF"), "");
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe", "AUSENTE"), "");
    // The match spans the section header and the line right after it, so it also fixes the LF line
    // ends and that the subkey has its own section.
    EXPECT_TRUE(conteudo().contains("[HKEY_CURRENT_USER\\nfe\\certificado]\n\"UF\"=\"MG\"\n"));
}

TEST_F(RegistroTest, ValorDeOutroTipoLeVazioETextoParaNoPrimeiroZero)
{
    // The doubled backslash puts the two characters \0 in the file, not a zero byte. The dword 2a
    // is 42, yet a text read of it gives an empty string.
    arquivo("Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\nfe]\n"
            "\"CONTADOR\"=dword:0000002a\n"
            "\"DADOS\"=hex:41,42\n"
            "\"ZERO\"=\"antes\\0depois\"\n"
            "\"TEXTO\"=\"ok\"\n");
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe", "CONTADOR"), "");
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe", "DADOS"), "");
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe", "ZERO"), "antes");
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe", "TEXTO"), "ok");

    // Writing a string keeps the other values and their types.
    core::GravaRegistro(RaizRegistro::UsuarioAtual, "nfe", "NOVO", "1");
    // The bytes are checked because LeRegistro returns an empty string both for a kept dword and
    // for a lost one.
    const QByteArray depois = conteudo();
    EXPECT_TRUE(depois.contains("\"CONTADOR\"=dword:0000002a\n")) << depois.toStdString();
    EXPECT_TRUE(depois.contains("\"DADOS\"=hex:41,42\n")) << depois.toStdString();
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe", "CONTADOR"), "");
    EXPECT_EQ(core::LeRegistro(RaizRegistro::UsuarioAtual, "nfe", "NOVO"), "1");
}

TEST_F(RegistroTest, GravacaoQueFalhaEAvisadaENaoSomeEmSilencio)
{
    // The store's folder cannot exist: a plain file stands where it should be.
    QFile bloqueio(dir.filePath("bloqueio"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    core::setArquivoRegistro(dir.filePath("bloqueio/registro.reg"));
    // The second prompt shows that an empty value name is reported too, with nothing between its
    // quotes.
    roteiro.expect(Icon::Critical, "KORVANTO", u"Não foi possível gravar o valor \"UF\" da chave \"nfe\" no registro."_qs, Button::Ok)
        .expect(Icon::Critical, "KORVANTO", u"Não foi possível gravar o valor \"\" da chave \"nfe\" no registro."_qs, Button::Ok);
    EXPECT_EQ(core::GravaRegistro(RaizRegistro::UsuarioAtual, "nfe", "UF", "SP"), QString());
    EXPECT_EQ(core::GravaRegistro(RaizRegistro::UsuarioAtual, "nfe", "", "SP"), QString());
}
