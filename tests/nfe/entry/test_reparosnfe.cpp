/*
 * Runs a table of texts through three repair functions and compares each result with the text
 * written beside its input. The two accent functions are held to the same expected column, so they
 * must agree on each row. The description repair has its own column, because it also drops or
 * blanks punctuation that the accent repair leaves alone.
 */
#include "nfe/entry/reparosnfe.h"

#include <gtest/gtest.h>

using namespace nfe::entry;

namespace {

struct CasoReparo {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char* nome;
    const char16_t* entrada;
    const char16_t* acentuacao;   // REPARA_ACENTUACAO and REPARA_ACENTUACAO2
    const char16_t* descricao;    // REPARA_DESCRICAO_PRODUTO_NFE
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name on a
// failure instead of the bytes of the struct.
void PrintTo(const CasoReparo& c, std::ostream* os) { *os << c.nome; }

class Reparos : public testing::TestWithParam<CasoReparo> {};

TEST_P(Reparos, TornamOTextoSimples)
{
    const CasoReparo& c = GetParam();
    const QString entrada = QString::fromUtf16(c.entrada);
    EXPECT_EQ(REPARA_ACENTUACAO(entrada), QString::fromUtf16(c.acentuacao));
    EXPECT_EQ(REPARA_ACENTUACAO2(entrada), QString::fromUtf16(c.acentuacao));
    EXPECT_EQ(REPARA_DESCRICAO_PRODUTO_NFE(entrada), QString::fromUtf16(c.descricao));
}

// An accent repair can also shorten the text: "nº 5" becomes "n 5".
INSTANTIATE_TEST_SUITE_P(Textos, Reparos, testing::Values(
    CasoReparo{"acao_unica", u"Ação Única nº 5", u"Acao Unica n 5", u"Acao Unica n 5"},
    CasoReparo{"ponto_e_virgula_e_dois_pontos", u"Tubo 1/2 PVC; cor: azul", u"Tubo 1/2 PVC; cor: azul",
               u"Tubo 1/2 PVC cor azul"},
    CasoReparo{"apostrofo_vira_branco", u"D'água", u"D'agua", u"D agua"},
    CasoReparo{"todas_as_minusculas", u"áàâã éèê íìî óòôõ úùû ç", u"aaaa eee iii oooo uuu c",
               u"aaaa eee iii oooo uuu c"},
    CasoReparo{"todas_as_maiusculas", u"ÁÀÂÃ ÉÈÊ ÍÌÎ ÓÒÔÕ ÚÙÛ Ç", u"AAAA EEE III OOOO UUU C",
               u"AAAA EEE III OOOO UUU C"},
    CasoReparo{"letras_fora_da_tabela_ficam", u"ü ñ ª ë Ñ", u"ü ñ ª ë Ñ", u"ü ñ ª ë Ñ"},
    CasoReparo{"removidos_da_descricao", u"a\"b]c[d{e}f^g~h*i\\j|k!l@m#n$o¨p&q;r?s´t`u<v>w+xºy:z=",
               u"a\"b]c[d{e}f^g~h*i\\j|k!l@m#n$o¨p&q;r?s´t`u<v>w+xy:z=", u"abcdefghijklmnopqrstuvwxyz"},
    CasoReparo{"pontuacao_que_fica", u"10.5, A-B/C (50%) x_y", u"10.5, A-B/C (50%) x_y",
               u"10.5, A-B/C (50%) x_y"},
    CasoReparo{"vazio", u"", u"", u""}),
    [](const auto& i) { return std::string(i.param.nome); });

} // namespace
