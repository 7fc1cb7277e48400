/*
 * Checks ValidaInscricaoEstadual, which decides whether a state registration is valid for a given
 * state, against one table of cases. Each row becomes a test of its own and goes through the same
 * single call, so there is no shared state and no order between rows. A near copy of a valid
 * number differs in the one thing its name mentions, and a failing name therefore points at the
 * rule that broke.
 */
#include "taxation/validaie.h"

#include <gtest/gtest.h>

namespace {

struct CasoIe {
    // Used as the last part of the test name, as in
    // Estados/InscricaoEstadual.DecideComoARegraDoEstado/sp_valida, so it must be unique and hold
    // only letters, digits and underscores.
    const char* nome;
    // Compared as written: "sp" is refused with a number that "SP" accepts. An exemption does not
    // depend on a known state, so "ISENTO" passes even for "XX", and "EX" as the registration
    // passes with an empty state. As a state, "EX" with a number is refused.
    const char* uf;
    // Passed raw, since the cleaning is part of what is tested. Punctuation and letters inside are
    // dropped: "251A040B852" counts as 251040852 for SC. Blanks around "ISENTO" are ignored, but
    // lower case is not an exemption. A leading P, in either case, is accepted for the producer
    // format in SP; a P later in the number, or at the start for MT, makes it invalid.
    const char* ie;
    // Length is not treated alike: AC ignores digits after the 13th and MT those after the 11th,
    // while DF and SP refuse extras. MT reads 130000019 as 00130000019, yet text without digits
    // fails although eleven zeros pass. In GO the body 10103105 takes check digit 1 and not 0,
    // 10120003 takes 0, and 11094402 takes 0 or 1 but not 2.
    bool valida;
};

// gtest finds this through the type of its argument, so it must stay in the namespace of CasoIe.
// Without it a failure would show the raw bytes of the struct instead of the state and number.
void PrintTo(const CasoIe& c, std::ostream* os) { *os << c.uf << " " << c.ie; }

class InscricaoEstadual : public testing::TestWithParam<CasoIe> {};

// Some states have two formats told apart by length: BA with 8 or 9 digits, RN 9 or 10, RO and PE
// 9 or 14, TO 9 or 11. In TO, 29010227836 is 290227836 with the type 01 put in after the 29, and
// both end in check digit 6; type 04 is refused. PE does not count leading zeros, so
// 00000123456789 is judged like 123456789.
TEST_P(InscricaoEstadual, DecideComoARegraDoEstado)
{
    const CasoIe& c = GetParam();
    // fromLatin1 is exact here because the table holds plain ASCII; a row with accented text in a
    // UTF-8 source would need another conversion.
    EXPECT_EQ(taxation::ValidaInscricaoEstadual(QString::fromLatin1(c.uf), QString::fromLatin1(c.ie)), c.valida);
}

// Each state: registrations valid under its check-digit rule, the same with a wrong
// check digit, and the cases its precondition or length turns away.
INSTANTIATE_TEST_SUITE_P(Estados, InscricaoEstadual, testing::Values(
    CasoIe{"isento_com_brancos", "SP", "  ISENTO  ", true},
    CasoIe{"isento_uf_fora_da_tabela", "XX", "ISENTO", true},
    CasoIe{"ex_uf_vazia", "", "EX", true},
    CasoIe{"isento_minusculo_nao_e_isencao", "SP", "isento", false},
    CasoIe{"uf_minuscula", "sp", "110042490114", false},
    CasoIe{"uf_ex", "EX", "110042490114", false},
    CasoIe{"uf_vazia", "", "110042490114", false},

    CasoIe{"ac_valida", "AC", "01.004.823/001-12", true},
    CasoIe{"ac_d1_errado", "AC", "0100482300102", false},
    CasoIe{"ac_d2_errado", "AC", "0100482300113", false},
    CasoIe{"ac_sem_prefixo_01", "AC", "0200482300112", false},
    CasoIe{"ac_extras_apos_13_ignorados", "AC", "010048230011299", true},

    CasoIe{"al_valida", "AL", "240000048", true},
    CasoIe{"al_digito_errado", "AL", "240000049", false},
    CasoIe{"al_sem_prefixo_24", "AL", "250000048", false},

    CasoIe{"am_valida", "AM", "04.341.484-2", true},
    CasoIe{"am_digito_errado", "AM", "043414843", false},
    CasoIe{"am_curta", "AM", "04341484", false},

    CasoIe{"ap_faixa_p5", "AP", "030123459", true},
    CasoIe{"ap_faixa_p9_d1", "AP", "030170011", true},
    CasoIe{"ap_acima_das_faixas", "AP", "030190240", true},
    CasoIe{"ap_digito_errado", "AP", "030123458", false},
    CasoIe{"ap_sem_prefixo_03", "AP", "040123459", false},

    CasoIe{"ba_9_modulo10", "BA", "123456748", true},
    CasoIe{"ba_9_modulo11", "BA", "163456793", true},
    CasoIe{"ba_9_d1_errado", "BA", "123456738", false},
    CasoIe{"ba_9_d2_errado", "BA", "123456749", false},
    CasoIe{"ba_8_modulo10", "BA", "123456-63", true},
    CasoIe{"ba_8_modulo11", "BA", "612345-57", true},
    CasoIe{"ba_8_digito_errado", "BA", "12345664", false},
    CasoIe{"ba_10_digitos", "BA", "1234567480", false},

    CasoIe{"ce_valida", "CE", "06000001-5", true},
    CasoIe{"ce_digito_errado", "CE", "060000016", false},

    CasoIe{"df_valida_073", "DF", "07300001001-09", true},
    CasoIe{"df_valida_074", "DF", "0740000100181", true},
    CasoIe{"df_d2_errado", "DF", "0730000100108", false},
    CasoIe{"df_sem_prefixo_07", "DF", "0830000100109", false},
    CasoIe{"df_extras_invalidam", "DF", "073000010010900", false},

    CasoIe{"es_valida", "ES", "99999999-0", true},
    CasoIe{"es_digito_errado", "ES", "999999991", false},

    CasoIe{"go_valida", "GO", "10.987.654-7", true},
    CasoIe{"go_resto1_na_faixa_digito1", "GO", "101031051", true},
    CasoIe{"go_resto1_na_faixa_digito0", "GO", "101031050", false},
    CasoIe{"go_resto1_fora_da_faixa", "GO", "101200030", true},
    CasoIe{"go_11094402_digito0", "GO", "110944020", true},
    CasoIe{"go_11094402_digito1", "GO", "110944021", true},
    CasoIe{"go_11094402_outro_digito", "GO", "110944022", false},
    CasoIe{"go_prefixo_12", "GO", "129876547", false},

    CasoIe{"ma_valida", "MA", "12000038-5", true},
    CasoIe{"ma_digito_errado", "MA", "120000386", false},
    CasoIe{"ma_sem_prefixo_12", "MA", "130000385", false},

    CasoIe{"mt_valida", "MT", "0013000001-9", true},
    CasoIe{"mt_sem_zeros_a_esquerda", "MT", "130000019", true},
    CasoIe{"mt_digito_errado", "MT", "00130000018", false},
    CasoIe{"mt_onze_zeros", "MT", "00000000000", true},
    CasoIe{"mt_vazia", "MT", "", false},
    CasoIe{"mt_so_pontuacao", "MT", " .-/ ", false},
    CasoIe{"mt_extras_apos_11_ignorados", "MT", "0013000001977", true},

    CasoIe{"ms_valida", "MS", "283115947", true},
    CasoIe{"ms_digito_errado", "MS", "283115948", false},
    CasoIe{"ms_sem_prefixo_28", "MS", "293115947", false},

    CasoIe{"mg_valida", "MG", "062.307.904/0081", true},
    CasoIe{"mg_d1_errado", "MG", "0623079040091", false},
    CasoIe{"mg_d2_errado", "MG", "0623079040082", false},

    CasoIe{"pa_valida", "PA", "15-999999-5", true},
    CasoIe{"pa_digito_errado", "PA", "159999996", false},
    CasoIe{"pa_sem_prefixo_15", "PA", "169999995", false},

    CasoIe{"pb_valida", "PB", "06000001-5", true},
    CasoIe{"pb_digito_errado", "PB", "060000014", false},

    CasoIe{"pe_efisco_9_digitos", "PE", "0321418-40", true},
    CasoIe{"pe_efisco_d2_errado", "PE", "032141841", false},
    CasoIe{"pe_antiga_14_digitos", "PE", "18.1.001.0000004-9", true},
    CasoIe{"pe_antiga_digito_errado", "PE", "18100100000048", false},
    CasoIe{"pe_zeros_a_esquerda_nao_contam", "PE", "00000123456789", true},
    CasoIe{"pe_sem_zeros", "PE", "123456789", true},
    CasoIe{"pe_vazia", "PE", "", false},

    CasoIe{"pi_valida", "PI", "012345679", true},
    CasoIe{"pi_digito_errado", "PI", "012345670", false},

    CasoIe{"pr_valida", "PR", "123.45678-50", true},
    CasoIe{"pr_d1_errado", "PR", "1234567860", false},
    CasoIe{"pr_d2_errado", "PR", "1234567851", false},

    CasoIe{"rj_valida", "RJ", "99.999.99-3", true},
    CasoIe{"rj_digito_errado", "RJ", "99999994", false},

    CasoIe{"rn_9_digitos", "RN", "20.040.040-1", true},
    CasoIe{"rn_10_digitos", "RN", "20.0.040.040-0", true},
    CasoIe{"rn_9_digito_errado", "RN", "200400402", false},
    CasoIe{"rn_10_digito_errado", "RN", "2000400401", false},
    CasoIe{"rn_sem_prefixo_20", "RN", "210400401", false},

    CasoIe{"ro_9_digitos", "RO", "101.62521-3", true},
    CasoIe{"ro_9_digito_errado", "RO", "101625214", false},
    CasoIe{"ro_14_digitos", "RO", "0000000062521-3", true},
    CasoIe{"ro_14_digito_errado", "RO", "00000000625212", false},

    CasoIe{"rr_valida", "RR", "24006628-1", true},
    CasoIe{"rr_digito_errado", "RR", "240066282", false},
    CasoIe{"rr_sem_prefixo_24", "RR", "250066281", false},

    CasoIe{"rs_valida", "RS", "224/3658792", true},
    CasoIe{"rs_digito_errado", "RS", "2243658793", false},
    CasoIe{"rs_municipio_000", "RS", "0003658792", false},
    CasoIe{"rs_municipio_468", "RS", "4683658792", false},

    CasoIe{"sc_valida", "SC", "251.040.852", true},
    CasoIe{"sc_digito_errado", "SC", "251040853", false},

    CasoIe{"se_valida", "SE", "27123456-3", true},
    CasoIe{"se_digito_errado", "SE", "271234564", false},

    CasoIe{"sp_valida", "SP", "110.042.490.114", true},
    CasoIe{"sp_pontuada", "SP", "123.456.785.909", true},
    CasoIe{"sp_so_digitos", "SP", "123456785909", true},
    CasoIe{"sp_um_digito_a_menos", "SP", "12345678590", false},
    CasoIe{"sp_um_digito_a_mais", "SP", "1234567859090", false},
    CasoIe{"sp_d1_errado", "SP", "123456786909", false},
    CasoIe{"sp_d2_errado", "SP", "123456785908", false},
    CasoIe{"sp_produtor", "SP", "P123456785001", true},
    CasoIe{"sp_produtor_pontuado", "SP", "P-01100424.3/002", true},
    CasoIe{"sp_produtor_p_minusculo", "SP", "p-01100424.3/002", true},
    CasoIe{"sp_produtor_digito_errado", "SP", "P011004244002", false},
    CasoIe{"sp_p_fora_do_inicio", "SP", "1100424P0114", false},
    CasoIe{"p_em_outro_estado", "MT", "P0013000001-9", false},

    CasoIe{"to_11_digitos", "TO", "29010227836", true},
    CasoIe{"to_11_digito_errado", "TO", "29010227837", false},
    CasoIe{"to_11_tipo_invalido", "TO", "29040227836", false},
    CasoIe{"to_9_digitos", "TO", "29.022.783-6", true},
    CasoIe{"to_9_digito_errado", "TO", "290227837", false},

    CasoIe{"letras_ignoradas_como_pontuacao", "SC", "251A040B852", true},
    CasoIe{"uf_desconhecida", "XX", "251040852", false}),
    [](const auto& i) { return std::string(i.param.nome); });

} // namespace
