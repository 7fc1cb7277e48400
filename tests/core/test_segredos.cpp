/*
 * Tests password records, text sealed with the installation's key, and strings of random digits.
 * ConfereSenha accepts a record that is either a salted hash or plain text and ignores case in
 * both. Sealed text comes back from Decifra as an optional, empty when it cannot be opened. The
 * sealing tests create a temporary environment before they call Cifra.
 */
#include "core/segredos.h"

#include "platform/instalacao.h"
#include "support/ambiente.h"

#include <gtest/gtest.h>

TEST(RegistroSenha, HashSalgadoQueCabeNaColunaEIgnoraMaiusculas)
{
    // The two records differ, yet each must accept the password. ConfereSenha is given only
    // password and record, so the salt has to be recoverable from the record.
    const QString a = core::RegistroSenha("Segredo'1");
    const QString b = core::RegistroSenha("Segredo'1");
    EXPECT_TRUE(core::RegistroEhHash(a));
    EXPECT_LE(a.size(), 100);
    EXPECT_NE(a, b);                          // salted
    EXPECT_FALSE(a.contains("Segredo", Qt::CaseInsensitive));
    EXPECT_TRUE(core::ConfereSenha("segredo'1", a));
    EXPECT_TRUE(core::ConfereSenha("SEGREDO'1", b));
    EXPECT_FALSE(core::ConfereSenha("segredo1", a));
    EXPECT_FALSE(core::ConfereSenha("", a));
}

TEST(RegistroSenha, SenhaAntigaEmTextoComparaSemMaiusculas)
{
    EXPECT_FALSE(core::RegistroEhHash("abc"));
    EXPECT_TRUE(core::ConfereSenha("ABC", "abc"));
    EXPECT_TRUE(core::ConfereSenha(QStringLiteral(u"joão"), QStringLiteral(u"JOÃO")));
    EXPECT_FALSE(core::ConfereSenha("abd", "abc"));
}

TEST(Cifra, IdaEVoltaComAChaveDaInstalacao)
{
    testsupport::AmbienteTemporario amb;
    // The text has 22 characters but 23 bytes in UTF-8, because ç takes two. 24 + 16 + 23 = 63
    // bytes make 21 groups of three, so 84 base64 characters without padding.
    const QString selado = core::Cifra(QStringLiteral(u"senha do certificado ç"));
    EXPECT_TRUE(core::EhCifrado(selado));
    EXPECT_FALSE(selado.contains("senha"));
    // "KV1:" and the base64 of the 24-byte nonce, the 16-byte tag and the 23 bytes of the text.
    EXPECT_EQ(selado.size(), 4 + 84);
    EXPECT_EQ(core::TamanhoCifrado(23), 4 + 84);
    ASSERT_TRUE(core::Decifra(selado).has_value());
    EXPECT_EQ(*core::Decifra(selado), u"senha do certificado ç");
}

TEST(Cifra, OutraChaveOuTextoAlteradoNaoAbre)
{
    QString selado;
    {
        testsupport::AmbienteTemporario amb;
        selado = core::Cifra("abc");
        QString alterado = selado;
        // Index 8 is the fifth character after "KV1:", inside the encoded nonce. Choosing between
        // A and B guarantees that the character really changes.
        alterado[8] = alterado[8] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(core::Decifra(alterado).has_value());
        EXPECT_FALSE(core::Decifra("KV1:").has_value());
        EXPECT_FALSE(core::Decifra("abc").has_value());
    }
    testsupport::AmbienteTemporario outra;
    // The first environment has ended with its block, and this removes the key entry from the
    // second, so the earlier text must not open.
    platform::Instalacao::remove("CHAVE_INSTALACAO");
    EXPECT_FALSE(core::Decifra(selado).has_value());
}

TEST(DigitosAleatorios, SoDigitosDoTamanhoPedidoECadaUmAparece)
{
    EXPECT_EQ(core::DigitosAleatorios(0), QString());
    // A uniform draw misses a given digit in 2,000 with probability 0.9^2000, about 10^-91, so the
    // check below does not fail by chance.
    const QString d = core::DigitosAleatorios(2000);
    ASSERT_EQ(d.size(), 2000);
    for (QChar c : d)
        ASSERT_TRUE(c >= u'0' && c <= u'9') << int(c.unicode());
    // With 2,000 draws a digit that never shows means the draw is not uniform.
    for (char16_t c = u'0'; c <= u'9'; ++c)
        EXPECT_TRUE(d.contains(QChar(c))) << char(c);
}
