/*
 * Checks the text filters, which hand back their results in different ways: some return the text,
 * some rewrite a QLineEdit, and some leave it in the globals TEXTO_FILTRADO or TEXTO_AUXILIAR.
 * Small adapters give them one shape, text in and text out, so that tables can drive them. One
 * matrix crosses the special characters with eleven filters, and a second table covers whole
 * texts. As QLineEdit is a widget, a QApplication must exist before these tests run.
 */
#include "core/filtros.h"
#include "widgets/camposformulario.h"
#include "core/globais.h"

#include "support/impressao.h"

#include <QLineEdit>

#include <functional>

#include <gtest/gtest.h>

using namespace core;

namespace {

using Filtro = std::function<QString(const QString&)>;

// Wraps a procedure that edits a field in place: the text goes into a temporary QLineEdit and is
// read back from it afterwards.
QString viaCampo(void (*procedimento)(QLineEdit*), const QString& texto)
{
    QLineEdit campo;
    campo.setText(texto);
    procedimento(&campo);
    return campo.text();
}

QString viaBoleto(const QString& texto)
{
    // The marker shows whether the filter wrote its result: if it left the global alone, "antes"
    // would come back and the comparison would fail.
    TEXTO_AUXILIAR() = QStringLiteral("antes");
    LimpaCaracteresBoleto(texto);
    return TEXTO_AUXILIAR().toString();
}

// Columns A to K, in the order of the table.
const std::vector<std::pair<const char*, Filtro>>& filtros()
{
    // The position here is the column number in kMatriz and is also used to skip column 3 below,
    // so a filter added or moved means changing both.
    static const std::vector<std::pair<const char*, Filtro>> f {
        {"LimpaCaracteres", LimpaCaracteres},
        {"LimpaCaracteresMantemPontuacao", LimpaCaracteresMantemPontuacao},
        {"LimpaCaracteresMantemVirgula", [](const QString& t) { return viaCampo(LimpaCaracteresMantemVirgula, t); }},
        {"LimpaCaracteresSemCedilha", LimpaCaracteresSemCedilha},
        {"LimpaCaracteresMantemCifrao", LimpaCaracteresMantemCifrao},
        {"LimpaCaracteresMantemParenteses", LimpaCaracteresMantemParenteses},
        {"LimpaCaracteresMantemSimbolos", LimpaCaracteresMantemSimbolos},
        {"LimpaTextoCampo", [](const QString& t) { return viaCampo(LimpaTextoCampo, t); }},
        {"LimpaTextoCampoLeve", [](const QString& t) { return viaCampo(LimpaTextoCampoLeve, t); }},
        {"LimpaCaracteresMantemBarras", [](const QString& t) { return viaCampo(LimpaCaracteresMantemBarras, t); }},
        {"LimpaCaracteresBoleto", viaBoleto},
    };
    return f;
}

// One character per row, its fate per filter: x deleted, b blank, h hyphen, k kept.
struct Linha { char16_t c; const char* efeitos; };
// Each string holds eleven letters separated by single blanks, one per filter in the order of
// filtros(). The row for '*' has h in columns 5 and 6, so the filters that keep parentheses and
// symbols turn it into a hyphen, and column 8 keeps it. The apostrophe becomes a blank in the
// first ten columns and is deleted only in the last.
const Linha kMatriz[] = {
    {u'\'',   "b b b b b b b b b b x"},
    {u'"',    "x x x x x x x x k x k"},
    {u']',    "x x x x x x x x x x x"},
    {u'[',    "x x x x x x x x x x x"},
    {u'{',    "x x x x x x x x x x x"},
    {u'}',    "x x x x x x x x x x x"},
    {u'^',    "x x x x x x x x x x x"},
    {u'~',    "x x x x x x x x x x x"},
    {u'*',    "x x x x x h h x k x x"},
    {u'/',    "x x x x x x k k k k x"},
    {u'\\',   "x x x x x x x x k k x"},
    {u'|',    "x x x x x x x x x x x"},
    {u'!',    "x x x x x x x x x x x"},
    {u'@',    "x x x x x x x x k k x"},
    {u'#',    "x x x x x x k x k x x"},
    {u'$',    "x x x x k k k x x x x"},
    {u'%',    "x x x x x x k x x x x"},
    {u'\u00A8', "x x x x x x x x x x x"},
    {u'&',    "x x x x x x x x x x x"},
    {u'(',    "x x x x x k k x k x x"},
    {u')',    "x x x x x k k x k x x"},
    {u',',    "x k k x k k k x k x x"},
    {u'.',    "k k x k k k k k k k x"},
    {u';',    "x x x x x x x x k x x"},
    {u'?',    "x x x x x x x x x x x"},
    {u'\u00B4', "x x x x x x x x x x x"},
    {u'`',    "x x x x x x x x x x x"},
    {u'<',    "x x x x x k k x x x x"},
    {u'>',    "x x x x x k k x x x x"},
    {u'+',    "x x x x x x x x k x x"},
    {u'-',    "x x x x x k k x k k x"},
};

TEST(MatrizDosFiltros, CadaCaractereEspecialEmCadaFiltro)
{
    for (const Linha& l : kMatriz) {
        const QString c(QChar(l.c));
        for (size_t f = 0; f < filtros().size(); ++f) {
            // Letters stand at even offsets because of the blanks between them: column 6 is at
            // offset 12.
            const char efeito = l.efeitos[2 * f];
            // The character is tested between two letters so that something is always left after a
            // deletion; the boleto filter gives back the original text when nothing would remain.
            const QString esperado = efeito == 'x' ? QString("ab")
                : efeito == 'b' ? QString("a b")
                : efeito == 'h' ? QString("a-b") : "a" + c + "b";
            EXPECT_EQ(filtros()[f].second("a" + c + "b"), esperado)
                << filtros()[f].first << " com " << c.toStdString();
        }
    }
}

TEST(MatrizDosFiltros, LetrasDigitosEOutrosPassamIntactos)
{
    // Characters that no filter but the skipped one may touch: accented letters, digits, a blank
    // and signs outside the matrix.
    const QString comum = QStringLiteral(u"Zé 09:=_ºÃ");
    for (size_t f = 0; f < filtros().size(); ++f) {
        if (f == 3)   // LimpaCaracteresSemCedilha changes Ã
            continue;
        EXPECT_EQ(filtros()[f].second(comum), comum) << filtros()[f].first;
    }
}

// The filter is a std::function, so plain functions and the adapters fit in the same table.
struct CasoTexto { const char* nome; std::function<QString(const QString&)> filtro; const char16_t* entrada; const char16_t* saida; };

class FiltrosDeTexto : public testing::TestWithParam<CasoTexto> {};

TEST_P(FiltrosDeTexto, DaOResultadoEsperado)
{
    EXPECT_EQ(GetParam().filtro(QString::fromUtf16(GetParam().entrada)), QString::fromUtf16(GetParam().saida));
}

QString digitos(const QString& t) { FiltraSomenteDigitos(t); return TEXTO_FILTRADO(); }
QString letras(const QString& t)
{
    // The marker is overwritten by a working filter. The function itself must return empty text,
    // as its result travels only through the global.
    TEXTO_FILTRADO() = "antes";
    EXPECT_EQ(FiltraSomenteLetras(t), "");
    return TEXTO_FILTRADO();
}

// Deleting a character leaves its neighbours alone, so "& " between blanks yields two blanks. The
// cedilha filter changes ç, Ç and Ã but not ã: "ação" gives "acão". The letter filter drops all
// blanks when the text starts with one, and otherwise keeps them. In proper names, linking words
// are lowered only between other words, so "DA ROCHA" gives "Da Rocha". The UTF-8 repair joins
// pairs such as "Ã£" into "ã" and leaves correct text as it is.
INSTANTIATE_TEST_SUITE_P(Casos, FiltrosDeTexto, testing::Values(
    CasoTexto{"apostrofo_vira_branco_e_e_comercial_sai", LimpaCaracteres, u"D'Ávila & Cia.", u"D Ávila  Cia."},
    CasoTexto{"cifrao_fica_asterisco_e_hifen_saem", LimpaCaracteresMantemCifrao, u"R$ 1*2-3,50", u"R$ 123,50"},
    CasoTexto{"simbolos_asterisco_vira_hifen", LimpaCaracteresMantemSimbolos, u"a*b/c", u"a-b/c"},
    CasoTexto{"parenteses_asterisco_vira_hifen", LimpaCaracteresMantemParenteses, u"(1*2)", u"(1-2)"},
    CasoTexto{"pontuacao_mantem_milhares", LimpaCaracteresMantemPontuacao, u"1.234,56", u"1.234,56"},
    CasoTexto{"virgula_tira_ponto", LimpaCaracteresMantemVirgulaTexto, u"1.234,56", u"1234,56"},
    CasoTexto{"sem_cedilha_maiusculas", LimpaCaracteresSemCedilha, u"AÇÃO", u"ACAO"},
    CasoTexto{"sem_cedilha_so_tres_letras", LimpaCaracteresSemCedilha, u"ação", u"acão"},
    CasoTexto{"boleto_cep", viaBoleto, u"12.345-678", u"12345678"},
    CasoTexto{"boleto_nada_sobraria", viaBoleto, u"(-)", u"(-)"},
    CasoTexto{"boleto_vazio", viaBoleto, u"", u""},
    CasoTexto{"boleto_apostrofo_some", viaBoleto, u"D'Ávila \"Jr\"", u"DÁvila \"Jr\""},
    CasoTexto{"digitos_do_telefone", digitos, u"(11) 5555-0000", u"1155550000"},
    CasoTexto{"digitos_com_branco_inicial", digitos, u" 12 3a4", u"1234"},
    CasoTexto{"letras_apostrofo_vira_acento", letras, u"O'Neil 2º", u"O´Neil "},
    CasoTexto{"letras_branco_inicial_tira_brancos", letras, u" Ana Maria", u"AnaMaria"},
    CasoTexto{"letras_acentuadas_portuguesas", letras, u"Conceição", u"Conceição"},
    CasoTexto{"letras_outros_acentos_saem", letras, u"Müller è", u"Mller "},
    CasoTexto{"remove_acentos", RemoveAcentos, u"Ação Única", u"Acao Unica"},
    CasoTexto{"remove_acentos_trema_fica", RemoveAcentos, u"Müller", u"Müller"},
    CasoTexto{"corrige_utf8", CorrigeAcentosUtf8, u"SÃ£o JosÃ©", u"São José"},
    CasoTexto{"corrige_utf8_maiusculas", CorrigeAcentosUtf8, u"AÃ‡ÃƒO Ã\u0081GUA", u"AÇÃO ÁGUA"},
    CasoTexto{"corrige_utf8_sem_pares", CorrigeAcentosUtf8, u"São José", u"São José"},
    CasoTexto{"nome_proprio_ligacoes", NomeProprio, u"  MARIA  DAS DORES DE SOUZA ", u"Maria das Dores de Souza"},
    CasoTexto{"nome_proprio_ligacao_no_inicio", NomeProprio, u"DA ROCHA", u"Da Rocha"},
    CasoTexto{"nome_proprio_ligacao_no_fim", NomeProprio, u"ROCHA DA", u"Rocha Da"},
    CasoTexto{"nome_proprio_acento", NomeProprio, u"ÁLVARO", u"Álvaro"},
    CasoTexto{"nome_proprio_vazio", NomeProprio, u"", u""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(FiltraCaracteresTeste, ListaSemDistinguirCaixaECaracterComSuaCaixa)
{
    // With false the characters in the list are kept, with true those outside it. The list matches
    // either case, but each character comes out in the case it had in the text.
    EXPECT_EQ(FiltraCaracteres("abc", "AbC-d", false), "AbC");
    EXPECT_EQ(FiltraCaracteres("abc", "AbC-d", true), "-d");
    EXPECT_EQ(FiltraCaracteres(u"ç"_qs, u"AÇÃO"_qs, false), u"Ç"_qs);
    EXPECT_EQ(FiltraCaracteres("0123456789", "11.222.333/0001-81", false), "11222333000181");
    EXPECT_EQ(FiltraCaracteres("abc", "", false), "");
}

TEST(NormalizaValorDigitadoTeste, SoNumerosMudamOResultado)
{
    TEXTO_FILTRADO() = "anterior";
    NormalizaValorDigitado("abc", 2);
    // A text that is no number leaves the global untouched, so a caller finds the previous result
    // there.
    EXPECT_EQ(TEXTO_FILTRADO(), "anterior");
    NormalizaValorDigitado("1.234,56", 2);
    // Point and comma both go, leaving only the digits of the value.
    EXPECT_EQ(TEXTO_FILTRADO(), "123456");
    NormalizaValorDigitado("7", 4);
    // The second argument does not pad: 7 with 4 stays "7".
    EXPECT_EQ(TEXTO_FILTRADO(), "7");
}

TEST(RemoveCaracteresListaTeste, TiraCadaCaractereDaLista)
{
    // The list is taken as separate characters and not as a pattern: the hyphen between the slash
    // and the point is itself removed.
    EXPECT_EQ(RemoveCaracteresLista("11.222.333/0001-81", "/-.").toString(), "11222333000181");
    EXPECT_EQ(RemoveCaracteresLista("D'Ávila \"Jr\"", "'\"").toString(), u"DÁvila Jr"_qs);
}

TEST(LimpaCampo, ControleRecebeOTextoLimpo)
{
    QLineEdit campo;
    campo.setText("1.234,56");
    LimpaCaracteresMantemVirgula(&campo);
    EXPECT_EQ(campo.text(), "1234,56");
    campo.setText(R"(C:\PASTA\ARQ "1".TXT)");
    // The light filter leaves backslashes, quotes, colon and point alone, so the field still holds
    // the full path for the stronger filter below.
    LimpaTextoCampoLeve(&campo);
    EXPECT_EQ(campo.text(), R"(C:\PASTA\ARQ "1".TXT)");
    LimpaTextoCampo(&campo);
    // Backslashes and quotes are deleted without a blank in their place, which joins PASTA and
    // ARQ; the colon stays.
    EXPECT_EQ(campo.text(), "C:PASTAARQ 1.TXT");
}

} // namespace

// Codes typed into numeric boxes: only a non-empty run of 0 to 9 counts.
TEST(SoDigitos, SoUmaSequenciaNaoVaziaDeZeroANove)
{
    EXPECT_TRUE(SoDigitos(QStringLiteral("0")));
    EXPECT_TRUE(SoDigitos(QStringLiteral("0042")));
    // Blanks at either end, signs and decimal marks each refuse the text, even where a number
    // reader would accept it.
    for (const char* t : {"", " 1", "1 ", "-1", "+1", "1,5", "1.5", "12a"})
        EXPECT_FALSE(SoDigitos(QString::fromLatin1(t))) << t;
    // QChar::isDigit answers true for these two, so a check built on it would let them through.
    EXPECT_FALSE(SoDigitos(QStringLiteral(u"\u0661\u0662")));   // Arabic-Indic digits are not 0 to 9
}
