/*
 * Checks the value conversions used for NF-e transmission against fixed tables. Each table row is
 * a Caso holding a test name, an input text and the expected result, and a parameterised suite
 * feeds it to one function under test. Both texts pass through q, so input and expectation become
 * QString in the same way. For the text lookups an empty result means the input was not
 * recognised; the GTIN check compares its yes or no with the text "1". The functions are called
 * directly, with no setup shared between the tests.
 */
#include "nfe/transmission/valoresnfe.h"

#include <gtest/gtest.h>

using namespace nfe::transmission;

namespace {

// The pointers refer to string literals, which live as long as the program, so rows can be copied
// freely. nome becomes part of the test name: within one suite it must be unique, not empty and
// made of ASCII letters, digits and underscores.
struct Caso {
    const char* nome;
    const char16_t* texto;
    const char16_t* esperado;
};

// GoogleTest finds this overload through the type's namespace. Without it, a failing case would be
// shown as the raw bytes of the struct instead of its name.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

std::string nomeDoCaso(const testing::TestParamInfo<Caso>& i) { return i.param.nome; }

// With no length given, fromUtf16 reads up to the terminating zero, so a table text cannot contain
// a zero character.
QString q(const char16_t* t) { return QString::fromUtf16(t); }

// ValidaGTIN: expected "1" for valid, "0" for refused.
class Gtin : public testing::TestWithParam<Caso> {};

TEST_P(Gtin, DigitoVerificadorGs1)
{
    const QString codigo = q(GetParam().texto);
    // The copy lets the test also fail if the code, with its blanks and hyphens, comes back
    // changed from the call.
    const QString copia = codigo;
    // Only "1" means valid: an expectation mistyped as anything else would count as refused.
    EXPECT_EQ(ValidaGTIN(codigo), q(GetParam().esperado) == u"1");
    EXPECT_EQ(codigo, copia);
}

// Weights run 3, 1, 3 and so on from the digit left of the check digit. For 0000000000703 the sum
// is 0*3 + 7*1 = 7, so the check digit is 3; the twin ending in 7 catches code that uses the sum's
// last digit instead of what is missing to the next ten. A lone digit is refused, yet "00" passes,
// since its sum of 0 asks for 0.
INSTANTIATE_TEST_SUITE_P(Codigos, Gtin, testing::Values(
    Caso{"ean13_certo", u"4006381333931", u"1"},
    Caso{"ean13_ultimo_trocado", u"4006381333932", u"0"},
    Caso{"ean8_certo", u"96385074", u"1"},
    Caso{"ean8_ultimo_trocado", u"96385070", u"0"},
    // Weighted sum 20: the check digit is 0, never 10.
    Caso{"soma_multipla_de_dez_pede_zero", u"0000000000550", u"1"},
    Caso{"soma_multipla_de_dez_recusa_dez", u"0000000000551", u"0"},
    Caso{"soma_197_pede_3", u"9999999999833", u"1"},
    Caso{"soma_197_recusa_7", u"9999999999837", u"0"},
    Caso{"soma_7_pede_3", u"0000000000703", u"1"},
    Caso{"soma_7_recusa_7", u"0000000000707", u"0"},
    Caso{"gtin12", u"036000291452", u"1"},
    Caso{"gtin14", u"12345678901231", u"1"},
    Caso{"brancos_e_tracos", u" 400-638 133393-1 ", u"1"},
    Caso{"brancos_e_tracos_trocado", u" 400-638 133393-2 ", u"0"},
    Caso{"vazio", u"", u"0"},
    Caso{"so_brancos", u"   ", u"0"},
    Caso{"um_digito_zero", u"0", u"0"},
    Caso{"um_digito_entre_tracos", u"-7-", u"0"},
    Caso{"dois_digitos", u"00", u"1"},
    Caso{"dois_digitos_trocado", u"03", u"0"}),
    nomeDoCaso);

TEST(Gtin, DigitoDeOutraEscritaNaoConta)
{
    // A full-width or Arabic-Indic digit is no GTIN digit.
    QString codigo = QStringLiteral("4006381333931");
    // Only the first character differs from the valid ean13_certo: U+FF14 is the full-width 4.
    // QChar::isDigit accepts such characters, so a filter must compare with '0' to '9' to pass
    // here.
    codigo[0] = QChar(0xFF14);
    EXPECT_FALSE(ValidaGTIN(codigo)); // read as 006381333931, whose check digit would be 5
}

// An unknown text must give an empty code. QString treats null and empty as equal in a comparison,
// so either one passes.
class ModBC : public testing::TestWithParam<Caso> {};
TEST_P(ModBC, Codigo) { EXPECT_EQ(CodigoModBC(q(GetParam().texto)), q(GetParam().esperado)); }

// The whole text has to match: case is ignored, even on accented letters (Ç and ç), but a missing
// accent or a blank at either end gives no code.
INSTANTIATE_TEST_SUITE_P(Modalidades, ModBC, testing::Values(
    Caso{"margem", u"Margem Valor Agregado", u"0"},
    Caso{"margem_em_maiusculas", u"MARGEM VALOR AGREGADO", u"0"},
    Caso{"margem_em_minusculas", u"margem valor agregado", u"0"},
    Caso{"margem_com_branco_no_fim", u"Margem Valor Agregado ", u""},
    Caso{"margem_com_branco_no_inicio", u" Margem Valor Agregado", u""},
    Caso{"pauta", u"Pauta (valor)", u"1"},
    Caso{"preco_tabelado", u"Preço Tabelado Máx. (valor)", u"2"},
    Caso{"preco_tabelado_maiusculas_acentuadas", u"PREÇO TABELADO MÁX. (VALOR)", u"2"},
    Caso{"preco_tabelado_sem_acentos", u"Preco Tabelado Max. (valor)", u""},
    Caso{"valor_da_operacao", u"Valor da Operação", u"3"},
    Caso{"texto_da_st_nao_serve", u"Lista Neutra(valor)", u""},
    Caso{"vazio", u"", u""}),
    nomeDoCaso);

// This lookup has its own table, so the two must not be merged: "Pauta (valor)" is 5 here and 1 in
// ModBC, and "Margem Valor Agregado" without "(%)" gives 0 there but nothing here.
class ModBCST : public testing::TestWithParam<Caso> {};
TEST_P(ModBCST, Codigo) { EXPECT_EQ(CodigoModBCST(q(GetParam().texto)), q(GetParam().esperado)); }

INSTANTIATE_TEST_SUITE_P(Modalidades, ModBCST, testing::Values(
    Caso{"preco_tabelado", u"Preço Tabelado ou Máximo Sugerido", u"0"},
    Caso{"lista_negativa", u"Lista Negativa(valor)", u"1"},
    Caso{"lista_positiva", u"LISTA POSITIVA(VALOR)", u"2"},
    Caso{"lista_neutra", u"Lista Neutra(valor)", u"3"},
    Caso{"lista_neutra_com_branco", u"Lista Neutra (valor)", u""},
    Caso{"margem_percentual", u"Margem Valor Agregado (%)", u"4"},
    Caso{"margem_sem_percentual", u"Margem Valor Agregado", u""},
    Caso{"pauta", u"Pauta (valor)", u"5"},
    Caso{"pauta_com_branco_no_fim", u"Pauta (valor) ", u""},
    Caso{"vazio", u"", u""}),
    nomeDoCaso);

// Unlike the two lookups above, this one is case sensitive: "SP" is found, while "sp", "Sp" and
// "SP " give an empty name.
class Estado : public testing::TestWithParam<Caso> {};
TEST_P(Estado, Nome) { EXPECT_EQ(NomeEstadoPorUF(q(GetParam().texto)), q(GetParam().esperado)); }

// Every state by its abbreviation, the name written whole with its leading blank.
INSTANTIATE_TEST_SUITE_P(Siglas, Estado, testing::Values(
    Caso{"ac", u"AC", u" Estado do Acre"},
    Caso{"al", u"AL", u" Estado de Alagoas"},
    Caso{"am", u"AM", u" Estado do Amazonas"},
    Caso{"ap", u"AP", u" Estado de Amapá"},
    Caso{"ba", u"BA", u" Estado da Bahia"},
    Caso{"ce", u"CE", u" Estado do Ceará"},
    Caso{"df", u"DF", u" Distrito Federal"},
    Caso{"es", u"ES", u" Estado do Espírito Santo"},
    Caso{"go", u"GO", u" Estado de Goiás"},
    Caso{"ma", u"MA", u" Estado do Maranhão"},
    Caso{"mg", u"MG", u" Estado de Minas Gerais"},
    Caso{"ms", u"MS", u" Estado do Mato Grosso do Sul"},
    Caso{"mt", u"MT", u" Estado do Mato Grosso"},
    Caso{"pa", u"PA", u" Estado do Pará"},
    Caso{"pb", u"PB", u" Estado da Paraíba"},
    Caso{"pe", u"PE", u" Estado de Pernambuco"},
    Caso{"pi", u"PI", u" Estado do Piauí"},
    Caso{"pr", u"PR", u" Estado do Paraná"},
    Caso{"rj", u"RJ", u" Estado do Rio de Janeiro"},
    Caso{"rn", u"RN", u" Estado do Rio Grande do Norte"},
    Caso{"ro", u"RO", u" Estado de Rondônia"},
    Caso{"rr", u"RR", u" Estado de Roraima"},
    Caso{"rs", u"RS", u" Estado do Rio Grande do Sul"},
    Caso{"sc", u"SC", u" Estado de Santa Catarina"},
    Caso{"se", u"SE", u" Estado de Sergipe"},
    Caso{"sp", u"SP", u" Estado de São Paulo"},
    Caso{"to", u"TO", u" Estado de Tocantins"},
    Caso{"sp_minusculo", u"sp", u""},
    Caso{"sp_misto", u"Sp", u""},
    Caso{"xx", u"XX", u""},
    Caso{"sp_com_branco", u"SP ", u""},
    Caso{"vazio", u"", u""}),
    nomeDoCaso);

} // namespace
