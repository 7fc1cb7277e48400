#pragma once

#include "nfe/transmission/modulocte.h"
#include "support/bancodeteste.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>

#include <gtest/gtest.h>

namespace ctefixture {

// The value of "chave=" in a section text; a null text when the key is absent.
inline QString Valor(const QString& texto, const QString& chave)
{
    for (const QString& l : texto.split(QStringLiteral("\r\n")))
        if (l.startsWith(chave + QLatin1Char('=')))
            return l.mid(chave.size() + 1);
    return QString();
}

inline bool TemChave(const QString& texto, const QString& chave)
{
    return !Valor(texto, chave).isNull();
}

// Every line of the text ends in CR LF, no CR or LF stands alone, and every line
// but the first is a key line of the one section whose header opens the text (or
// a header of its own when the text joins several sections).
inline void ConfereLinhas(const QString& texto)
{
    ASSERT_TRUE(texto.endsWith(QStringLiteral("\r\n")));
    const QStringList linhas = texto.chopped(2).split(QStringLiteral("\r\n"));
    for (const QString& l : linhas) {
        EXPECT_FALSE(l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n'))) << l.toStdString();
        EXPECT_TRUE(l.startsWith(QLatin1Char('[')) || l.contains(QLatin1Char('='))) << l.toStdString();
    }
}

inline int ContaSecoes(const QString& texto)
{
    static const QRegularExpression cabecalho(QStringLiteral("(^|\r\n)\\["));
    return int(texto.count(cabecalho));
}

// The test database with a few cities, and a fixed source for cCT.
struct BaseCTe : testing::Test {
    static void SetUpTestSuite()
    {
        core::Conexao& cx = testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx.executa(QStringLiteral("DELETE FROM CIDADES"));
        cx.executa(QStringLiteral("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES "
                                  "('3550308', 'SP', ?), ('3509502', 'SP', 'Campinas'), "
                                  "('4106902', 'PR', 'Curitiba'), ('3500000', 'PR', ?)"),
                   {QStringLiteral("São Paulo"), QString(70, QLatin1Char('N'))});
    }
    void SetUp() override
    {
        nfe::transmission::DefineSorteioCTe([this](std::uint32_t limite) {
            ++sorteios;
            ultimoLimite = limite;
            return proximoSorteio;
        });
    }
    void TearDown() override { nfe::transmission::DefineSorteioCTe({}); }

    std::uint32_t proximoSorteio = 12345;
    std::uint32_t ultimoLimite = 0;
    int sorteios = 0;
};

} // namespace ctefixture
