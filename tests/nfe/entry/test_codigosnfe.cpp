/*
 * Checks that access keys, state abbreviations, state codes and month/year texts are accepted,
 * refused or translated exactly, near misses included. Most checks are table-driven: a case struct
 * carries a name, a text and, where the answer varies, the expected result, and one parameterised
 * body converts the text from Latin-1 and compares. The state table is instead walked in a loop,
 * there and back. No test changes shared state, so the order in which they run does not matter.
 */
#include "nfe/entry/codigosnfe.h"

#include <gtest/gtest.h>

using namespace nfe::entry;

namespace {

struct CasoChave {
    // Becomes the last part of the test's name, so it must be unique in its suite and hold just
    // letters, digits and underscores.
    const char* nome;
    const char* chave;
    bool valida;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct;
// without it a failure would print the raw bytes of the case.
void PrintTo(const CasoChave& c, std::ostream* os) { *os << c.nome << " \"" << c.chave << "\""; }

class ChaveDeAcesso : public testing::TestWithParam<CasoChave> {};

TEST_P(ChaveDeAcesso, DigitoVerificadorModulo11)
{
    // The weights run 2 to 9 from the 43rd digit leftwards and then start again. For corpo_comum
    // the sum is 261 = 23 * 11 + 8, so the last digit must be 11 - 8 = 3.
    EXPECT_EQ(ValidaChaveNFe(QString::fromLatin1(GetParam().chave)), GetParam().valida);
}

// The remainder cases differ from one another in the 43rd digit, weight 2: the other digits sum to
// 250, so a 2 there gives 254 (remainder 1), a 7 gives 264 (remainder 0) and an 8 gives 266
// (remainder 2, digit 9).
INSTANTIATE_TEST_SUITE_P(Chaves, ChaveDeAcesso, testing::Values(
    CasoChave{"quarenta_e_quatro_zeros", "00000000000000000000000000000000000000000000", true},
    CasoChave{"zeros_e_um_no_fim", "00000000000000000000000000000000000000000001", false},
    // Weighted sum with remainder 8: check digit 3.
    CasoChave{"corpo_comum", "35200112223330001815500100000001210000000003", true},
    CasoChave{"corpo_comum_digito_trocado", "35200112223330001815500100000001210000000004", false},
    // Remainder 1 takes 0, never 10 nor 1.
    CasoChave{"resto_um_da_zero", "35200112223330001815500100000001000000000020", true},
    CasoChave{"resto_um_nao_da_um", "35200112223330001815500100000001000000000021", false},
    CasoChave{"resto_zero_da_zero", "35200112223330001815500100000001000000000070", true},
    CasoChave{"resto_dois_da_nove", "35200112223330001815500100000001000000000089", true},
    // A weight 4 at the first position: changing it changes the sum by 4.
    CasoChave{"primeira_posicao_pesa", "45200112223330001815500100000001210000000003", false},
    CasoChave{"vazia", "", false},
    CasoChave{"quarenta_e_tres_digitos", "0000000000000000000000000000000000000000000", false},
    CasoChave{"letra_no_corpo", "3520011222333000181550010000000121000000000A", false},
    CasoChave{"letra_no_inicio", "A5200112223330001815500100000001210000000003", false},
    CasoChave{"branco_no_meio", "3520011222333000181550010 00000121000000000003", false},
    CasoChave{"com_pontos", "3520.0112223330001815500100000001210000000003", false},
    // Only the first 44 characters are read.
    CasoChave{"resto_apos_44_ignorado", "35200112223330001815500100000001210000000003XYZ", true}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(ChaveDeAcesso, DigitoDeOutraEscritaNaoPassa)
{
    // A full-width digit is a digit to Unicode, not to the key.
    QString chave = QStringLiteral("00000000000000000000000000000000000000000000");
    // The rest of the key is the valid one of 44 zeros, so this character is the sole reason for
    // refusal. A check built on QChar::isDigit() would let it through.
    chave[0] = QChar(0xFF10);
    EXPECT_FALSE(ValidaChaveNFe(chave));
}

struct CasoUf {
    const char* sigla;
    const char* codigo;
};

// Written out here so that a wrong entry in the tested lookup shows up. The codes have gaps, such
// as 18 to 20, so they cannot be checked as a range.
const CasoUf TabelaIbge[] = {
    {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
    {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
    {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
    {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"},
};

TEST(UnidadesFederativas, VinteESeteIdasEVoltas)
{
    for (const CasoUf& u : TabelaIbge) {
        const QString sigla = QString::fromLatin1(u.sigla);
        EXPECT_TRUE(ValidaUF(sigla)) << u.sigla;
        EXPECT_EQ(CodigoUF(sigla), QString::fromLatin1(u.codigo)) << u.sigla;
        // The round trip alone would miss an error made equally in both directions; the comparison
        // with the table before it catches that.
        EXPECT_EQ(SiglaUF(CodigoUF(sigla)), sigla) << u.sigla;
    }
}

struct CasoForaDaTabela {
    const char* nome;
    const char* texto;
};

void PrintTo(const CasoForaDaTabela& c, std::ostream* os) { *os << c.nome << " \"" << c.texto << "\""; }

class ForaDaTabela : public testing::TestWithParam<CasoForaDaTabela> {};

// Nothing is trimmed or upper-cased: near misses are no unit and no code.
TEST_P(ForaDaTabela, NaoEUnidadeNemCodigo)
{
    const QString texto = QString::fromLatin1(GetParam().texto);
    EXPECT_FALSE(ValidaUF(texto));
    // QString compares null and empty as equal, so this accepts either as "no code".
    EXPECT_EQ(CodigoUF(texto), QString());
    EXPECT_EQ(SiglaUF(texto), QString());
}

// "053" and " 53" both turn into 53 when read as numbers, so they pass only if the code is
// compared as text.
INSTANTIATE_TEST_SUITE_P(Textos, ForaDaTabela, testing::Values(
    CasoForaDaTabela{"vazio", ""},
    CasoForaDaTabela{"minusculas", "df"},
    CasoForaDaTabela{"branco_antes", " DF"},
    CasoForaDaTabela{"branco_depois", "DF "},
    CasoForaDaTabela{"duas_letras_sem_unidade", "XX"},
    CasoForaDaTabela{"codigo_zero", "00"},
    CasoForaDaTabela{"entre_as_faixas", "18"},
    CasoForaDaTabela{"codigo_de_um_digito", "5"},
    CasoForaDaTabela{"codigo_de_tres_digitos", "053"},
    CasoForaDaTabela{"codigo_com_branco", " 53"}),
    [](const auto& i) { return std::string(i.param.nome); });

// Abbreviations and codes are separate inputs: each lookup answers an empty string when handed a
// value of the other kind.
TEST(UnidadesFederativas, CodigoNaoESiglaNemSiglaECodigo)
{
    EXPECT_TRUE(ValidaUF(QStringLiteral("TO")));
    EXPECT_FALSE(ValidaUF(QStringLiteral("53")));
    EXPECT_EQ(CodigoUF(QStringLiteral("53")), QString());
    EXPECT_EQ(SiglaUF(QStringLiteral("DF")), QString());
    EXPECT_EQ(CodigoUF(QStringLiteral("DF")), QStringLiteral("53"));
    EXPECT_EQ(SiglaUF(QStringLiteral("11")), QStringLiteral("RO"));
}

struct CasoMesAno {
    const char* nome;
    const char* texto;
    bool valido;
};

void PrintTo(const CasoMesAno& c, std::ostream* os) { *os << c.nome << " \"" << c.texto << "\""; }

class MesAno : public testing::TestWithParam<CasoMesAno> {};

TEST_P(MesAno, MesDeUmADozeEAnoDeDoisDigitos)
{
    EXPECT_EQ(ValidaMesAno(QString::fromLatin1(GetParam().texto)), GetParam().valido);
}

// The form is exactly two digits, a slash and two digits. Year 00 is accepted, month 00 is not,
// and the underscores stand for mask positions not yet typed.
INSTANTIATE_TEST_SUITE_P(Textos, MesAno, testing::Values(
    CasoMesAno{"janeiro", "01/26", true},
    CasoMesAno{"dezembro", "12/99", true},
    CasoMesAno{"ano_zero", "06/00", true},
    CasoMesAno{"mes_zero", "00/26", false},
    CasoMesAno{"mes_treze", "13/19", false},
    CasoMesAno{"mascara_vazia", "__/__", false},
    CasoMesAno{"mes_pela_metade", "1_/26", false},
    CasoMesAno{"ano_pela_metade", "01/2_", false},
    CasoMesAno{"sem_barra", "01-26", false},
    CasoMesAno{"ano_com_quatro_digitos", "01/2026", false},
    CasoMesAno{"vazio", "", false},
    CasoMesAno{"letras", "ab/cd", false}),
    [](const auto& i) { return std::string(i.param.nome); });

} // namespace
