#include "core/erros.h"
#include "core/globais.h"
#include "core/textos.h"

#include "support/ambiente.h"

#include "support/impressao.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Collects the parts the way callers read them, by number from 1 to QTD_PARTES, so a count that
// disagrees with the stored parts shows up.
QStringList partes()
{
    QStringList p;
    for (int i = 1; i <= QTD_PARTES(); ++i)
        p << ParteTexto(i);
    return p;
}

// texto must end in a zero character, because fromUtf16 is called without a length.
struct CasoSeparacao { const char* nome; void (*separa)(const QString&); const char16_t* texto; QStringList esperado; };

class Separadores : public testing::TestWithParam<CasoSeparacao> {};

TEST_P(Separadores, PartesEQuantidade)
{
    const auto& c = GetParam();
    reiniciaGlobais();
    // Leftovers of an earlier split: a splitter that appended, or left the count alone on empty
    // text, would fail here.
    PARTES_TEXTO() = QStringList {"velha", "lista"};
    QTD_PARTES() = 2;
    c.separa(QString::fromUtf16(c.texto));
    EXPECT_EQ(QTD_PARTES(), c.esperado.size());
    EXPECT_EQ(partes(), c.esperado);
}

// With commas, a blank after text also ends a part, while a blank at the start or right after a
// comma stays in the part: "a, b" gives "a" and " b". Separators at the end open no further part.
// With bars, a part counts only once a bar closes it, so "C|abc|12" gives two parts and drops 12.
INSTANTIATE_TEST_SUITE_P(Casos, Separadores, testing::Values(
    CasoSeparacao{"virgula_vazia_e_branco", SeparaPorVirgula, u"a,,b c", {"a", "", "b", "c"}},
    CasoSeparacao{"virgula_texto_vazio", SeparaPorVirgula, u"", {}},
    CasoSeparacao{"virgula_brancos_iniciais", SeparaPorVirgula, u"  a", {"  a"}},
    CasoSeparacao{"virgula_branco_depois_da_virgula", SeparaPorVirgula, u"a, b", {"a", " b"}},
    CasoSeparacao{"virgula_no_fim", SeparaPorVirgula, u"a,", {"a"}},
    CasoSeparacao{"virgula_brancos_no_fim_nao_contam", SeparaPorVirgula, u"a   ", {"a"}},
    CasoSeparacao{"virgula2_igual", SeparaPorVirgula2, u"ADM, CAIXA", {"ADM", " CAIXA"}},
    CasoSeparacao{"barra_registro", SeparaPorBarra, u"C|abc|12|", {"C", "abc", "12"}},
    CasoSeparacao{"barra_sem_a_ultima", SeparaPorBarra, u"C|abc|12", {"C", "abc"}},
    CasoSeparacao{"barra_campo_vazio", SeparaPorBarra, u"|x|", {"", "x"}},
    CasoSeparacao{"barra_sem_barra", SeparaPorBarra, u"x", {}},
    CasoSeparacao{"barra_brancos_comuns", SeparaPorBarra, u" a b | c|", {" a b ", " c"}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(TamanhoAposMarcadorTeste, ContaDepoisDoMarcador)
{
    // Without the marker the whole length counts, 3 for "125", so the result alone cannot tell a
    // missing marker from three characters after one.
    EXPECT_EQ(TamanhoAposMarcador("12,5", ","), 1);
    EXPECT_EQ(TamanhoAposMarcador("125", ","), 3);
    EXPECT_EQ(TamanhoAposMarcador("", ","), 0);
    EXPECT_EQ(TamanhoAposMarcador("1,", ","), 0);
    EXPECT_EQ(TamanhoAposMarcador("a::b", "::"), 2);   // counted from the marker's first character on
}

struct ArquivosTeste : testing::Test {
    testsupport::AmbienteTemporario amb;
    CL_DIVERSOS& d = CL_DIVERSOS::instancia();
};

TEST_F(ArquivosTeste, LinhasComCrLfCrSozinhoEUltimaSemFim)
{
    // CR LF and a lone CR both end a line here, and the last line needs no end, which makes four.
    // Line numbers start at 1; 0, numbers past the end and missing files give empty text.
    amb.escreve("C:\\A.TXT", "um\r\ndois\rtr\nes\r\nquatro");
    EXPECT_EQ(d.LER_LINHAS("C:\\A.TXT"), 4);
    EXPECT_EQ(d.LER_ARQ("C:\\A.TXT", 1), "um");
    EXPECT_EQ(d.LER_ARQ("C:\\A.TXT", 2), "dois");
    EXPECT_EQ(d.LER_ARQ("C:\\A.TXT", 3), "tr\nes");   // a lone LF belongs to the line
    EXPECT_EQ(d.LER_ARQ("C:\\A.TXT", 4), "quatro");
    EXPECT_EQ(d.LER_ARQ("C:\\A.TXT", 5), "");
    EXPECT_EQ(d.LER_ARQ("C:\\A.TXT", 0), "");
    EXPECT_EQ(d.LER_ARQ("C:\\FALTA.TXT", 1), "");
    EXPECT_EQ(d.LER_LINHAS("C:\\FALTA.TXT"), 0);
    EXPECT_EQ(d.LER_LINHAS("C:\\"), 0);   // a folder is no file
}

TEST_F(ArquivosTeste, BoundDivideEmCadaCrLf)
{
    amb.escreve("C:\\B.TXT", "a\r\nb\r\n");
    // The same bytes are two lines for LER_LINHAS but three entries for LER_BOUND, which splits at
    // each CR LF and so keeps the empty piece after the last one.
    EXPECT_EQ(d.LER_LINHAS("C:\\B.TXT"), 2);
    QStringList bnd {"velho"};
    d.LER_BOUND("C:\\B.TXT", bnd);
    EXPECT_EQ(bnd, (QStringList {"a", "b", ""}));
    EXPECT_EQ(d.LER_ARQ2("C:\\B.TXT", 2), "b");
    EXPECT_EQ(d.LER_ARQ2("C:\\B.TXT", 4), "");
    EXPECT_EQ(d.LER_ARQ2("C:\\FALTA.TXT", 1), "");

    amb.escreve("C:\\VAZIO.TXT", "");
    d.LER_BOUND("C:\\VAZIO.TXT", bnd);
    EXPECT_TRUE(bnd.isEmpty());
    EXPECT_EQ(d.LER_LINHAS("C:\\VAZIO.TXT"), 0);
    // A missing file throws here, unlike in the readers above, which return empty text or 0.
    EXPECT_THROW(d.LER_BOUND("C:\\FALTA.TXT", bnd), ErroArquivo);
}

TEST_F(ArquivosTeste, ChavesDeConfiguracaoEmWindows1252)
{
    // C7 and E3 are Ç and ã in Windows-1252. A hex escape takes in every hex digit that follows,
    // so the next letter must not be one; here it is O or o.
    amb.escreve("C:\\CONFIG.INI", "BANCO:loja\r\nIP: SERVIDOR\r\nENDERE\xC7O:Rua S\xE3o Jo\xE3o\r\nXIP:outro\r\n");
    EXPECT_EQ(d.LER_VAR("C:\\CONFIG.INI", "IP:"), " SERVIDOR");
    EXPECT_EQ(d.LER_VAR("C:\\CONFIG.INI", u"ENDEREÇO:"_qs), u"Rua São João"_qs);
    EXPECT_EQ(d.LER_VAR("C:\\CONFIG.INI", "ip:"), "");            // case counts
    EXPECT_EQ(d.LER_VAR("C:\\CONFIG.INI", "NADA:"), "");
    EXPECT_EQ(d.LER_VAR("C:\\FALTA.INI", "IP:"), "");
    EXPECT_EQ(d.LER_VAR2("C:\\CONFIG.INI", "IP:", false), " SERVIDOR");
    // With true the call answers only whether the key is there, not with its value.
    EXPECT_EQ(d.LER_VAR2("C:\\CONFIG.INI", "IP:", true), "EXISTE");
    EXPECT_EQ(d.LER_VAR2("C:\\CONFIG.INI", "P:", false), "");     // must begin the line
    EXPECT_EQ(d.LER_VAR2("C:\\FALTA.INI", "IP:", true), "");
}

TEST(CortadoresDeTexto, AposEAte)
{
    CL_DIVERSOS& d = CL_DIVERSOS::instancia();
    // The last argument decides what a missing marker gives: false an empty text, true the whole
    // text.
    EXPECT_EQ(d.LER_APOS("12 - Nome", "-", false), " Nome");
    EXPECT_EQ(d.LER_APOS("12 - Nome", "#", false), "");
    EXPECT_EQ(d.LER_APOS("12 - Nome", "#", true), "12 - Nome");
    EXPECT_EQ(d.LER_APOS("abc-", "-", false), "");
    EXPECT_EQ(d.LER_APOS("IP:10", "IP:", false), "P:10");       // one character past the marker's start
    EXPECT_EQ(d.LER_APOS2("IP:10", "IP:", false), "10");
    EXPECT_EQ(d.LER_APOS2("sem", "IP:", true), "sem");

    // LER_ATE gives an empty text when the marker is missing or comes first; LER_ATE2 gives the
    // whole text in both cases. The flag of LER_ATE2 keeps the marker in the result.
    EXPECT_EQ(d.LER_ATE("-abc", "-"), "");
    EXPECT_EQ(d.LER_ATE("12 - Nome", " - "), "12");
    EXPECT_EQ(d.LER_ATE("abc", "-"), "");
    EXPECT_EQ(d.LER_ATE("", "-"), "");
    EXPECT_EQ(d.LER_ATE2("-abc", "-", false), "-abc");
    EXPECT_EQ(d.LER_ATE2("ab-c", "-", false), "ab");
    EXPECT_EQ(d.LER_ATE2("ab-c", "-", true), "ab-");
    EXPECT_EQ(d.LER_ATE2("abc", "-", false), "abc");
    EXPECT_EQ(d.LER_ATE2("", "-", true), "");
}

TEST(CortadoresDeTexto, Entre)
{
    CL_DIVERSOS& d = CL_DIVERSOS::instancia();
    EXPECT_EQ(d.LER_ENTRE("a(bc)d", "(", ")"), "bc");
    EXPECT_EQ(d.LER_ENTRE("a(bc)d", "(", ""), "bc)d");
    EXPECT_EQ(d.LER_ENTRE("a|bc|d", "|", "|"), "bc");
    EXPECT_EQ(d.LER_ENTRE("a|bc", "|", "|"), "bc");           // no second marker: to the end
    EXPECT_EQ(d.LER_ENTRE("a)b(c", "(", ")"), "");             // end before start
    EXPECT_EQ(d.LER_ENTRE("abc", "(", ")"), "");
    EXPECT_EQ(d.LER_ENTRE("1.50", ".", ","), "50.");           // "." gets a "." and then "/" appended
    EXPECT_EQ(d.LER_ENTRE("x/1/2", "/", "/"), "1");

    // The number is how many start markers to pass over first. With 2, reading starts after the
    // third semicolon and runs to the end, as no further one closes it.
    EXPECT_EQ(d.LER_ENTRE2("a;b;c;d", ";", ";", 0), "b");
    EXPECT_EQ(d.LER_ENTRE2("a;b;c;d", ";", ";", 1), "c");
    EXPECT_EQ(d.LER_ENTRE2("a;b;c;d", ";", ";", 2), "d");
    EXPECT_EQ(d.LER_ENTRE2("a;b;c;d", ";", ";", 3), "");
    EXPECT_EQ(d.LER_ENTRE2("a[]]x", "[", "]", 0), "]");        // the end test waits for one character

    EXPECT_EQ(d.LER_ENTRE4("<b>texto</b>", "<b>", "</b>", 9), "texto");
    EXPECT_EQ(d.LER_ENTRE4("<b>texto", "<b>", "</b>", 0), "texto");
    // XY is absent, so its length 2 serves as a position counted from 1: reading starts at b and
    // stops before e.
    EXPECT_EQ(d.LER_ENTRE4("abcdef", "XY", "e", 0), "bcd");    // absent start: from the start marker's length

    EXPECT_EQ(d.LER_ENTRE5("NOME=Ana;IDADE", "NOME=", ";"), "Ana");
    // A missing start marker means reading from the beginning, and a missing end marker reading to
    // the end.
    EXPECT_EQ(d.LER_ENTRE5("Ana;IDADE", "NOME=", ";"), "Ana");
    EXPECT_EQ(d.LER_ENTRE5("NOME=Ana", "NOME=", ";"), "Ana");
}

TEST(CortadoresDeTexto, CamposSeparadosPorMarcador)
{
    CL_DIVERSOS& d = CL_DIVERSOS::instancia();
    // With false the call gives the nth field, but only if a marker closes it, so field 3 of
    // "a;b;c" is empty. With true it gives what follows the nth marker, closed or not.
    EXPECT_EQ(d.LER_ENTRE3("1;2;3;", ";", 3, "", false), "3");
    EXPECT_EQ(d.LER_ENTRE3("1;2;3;", ";", 2, "", true), "3");
    EXPECT_EQ(d.LER_ENTRE3("1;2;3;", ";", 3, "", true), "");
    EXPECT_EQ(d.LER_ENTRE3("a;b;c", ";", 1, "", false), "a");
    EXPECT_EQ(d.LER_ENTRE3("a;b;c", ";", 2, "", false), "b");
    EXPECT_EQ(d.LER_ENTRE3("a;b;c", ";", 3, "", false), "");
    EXPECT_EQ(d.LER_ENTRE3("a;b;c", ";", 2, "", true), "c");
    EXPECT_EQ(d.LER_ENTRE3("a;b;c", ";", 4, "", true), "");
    // The fourth argument is stripped from the field, here the quotes around the text.
    EXPECT_EQ(d.LER_ENTRE3(u"\"12\";\"Café\";"_qs, ";", 2, "\"", false), u"Café"_qs);
}

} // namespace
