/*
 * Pins down how values move between screen text (comma decimals, day first), SQL text (point
 * decimals, year first) and typed database fields. The pure conversions run from tables of cases,
 * while the database tests build small tables on the shared general connection. The clock, the
 * short date format and the cached settings are global state, so the tests that change them put
 * them back. Near the end, one row goes through the lookups, settings readers and list filling,
 * which must agree with NuloParaVazio on the text of each column.
 */
#include "core/conexao.h"
#include "core/conversoes.h"
#include "widgets/camposformulario.h"
#include "core/buscas.h"
#include "core/cbanco.h"
#include "core/configura.h"
#include "core/insertupdate.h"
#include "widgets/listas.h"
#include "core/registros.h"
#include "core/erros.h"

#include "platform/relogio.h"
#include "support/bancodeteste.h"

#include "support/impressao.h"

#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

using namespace core;

namespace {

// Holds the program's clock at one moment for as long as the object lives. Releasing it in the
// destructor keeps a frozen time out of later tests, even when a failed ASSERT leaves the test
// early.
struct RelogioFixo {
    explicit RelogioFixo(const QDateTime& t) { platform::fixaAgora(t); }
    ~RelogioFixo() { platform::fixaAgora(std::nullopt); }
};

// FormataNumero with its two in/out variables: result and what each holds after.
struct CasoFormata { const char* nome; const char16_t* texto; const char16_t* casas;
                     const char16_t* resultado; const char16_t* textoDepois; const char16_t* casasDepois; };

class FormataNumeroTeste : public testing::TestWithParam<CasoFormata> {};

TEST_P(FormataNumeroTeste, FormataEDevolveAsVariaveisComoOChamadorEspera)
{
    const auto& c = GetParam();
    // Named variables are needed because FormataNumero can write to both of its arguments, and the
    // checks below read them afterwards.
    QString texto = QString::fromUtf16(c.texto), casas = QString::fromUtf16(c.casas);
    EXPECT_EQ(FormataNumero(texto, casas), QString::fromUtf16(c.resultado));
    EXPECT_EQ(texto, QString::fromUtf16(c.textoDepois));
    EXPECT_EQ(casas, QString::fromUtf16(c.casasDepois));
}

// Empty casas is taken as 2 and written back as "2". Text that is not a number is overwritten with
// "0,00" whatever the decimals asked for: "abc" with "3" returns "0,000" but leaves "0,00" in the
// variable. Valid text is left as typed, so "0,575" stays while the result is "0,58".
INSTANTIATE_TEST_SUITE_P(Casos, FormataNumeroTeste, testing::Values(
    CasoFormata{"casas_vazias_viram_dois", u"1234,5", u"", u"1.234,50", u"1234,5", u"2"},
    CasoFormata{"nao_numero_vira_zero", u"abc", u"2", u"0,00", u"0,00", u"2"},
    CasoFormata{"nao_numero_com_tres_casas", u"abc", u"3", u"0,000", u"0,00", u"3"},
    CasoFormata{"negativo_menor_que_um", u"-0,5", u"3", u"-0,500", u"-0,5", u"3"},
    CasoFormata{"arredonda_meio_para_cima", u"0,575", u"2", u"0,58", u"0,575", u"2"},
    CasoFormata{"ja_com_milhares", u"1.234.567,8", u"2", u"1.234.567,80", u"1.234.567,8", u"2"},
    CasoFormata{"zero_casas", u"1234,5", u"0", u"1.235", u"1234,5", u"0"},
    CasoFormata{"vazio", u"", u"2", u"0,00", u"0,00", u"2"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(ValoresParaSql, PontoDecimalSemMilharesEVariaveisDoChamador)
{
    QString v = "1.234,56";
    // A valid number loses its thousands dots and gets a decimal point. The two cases after it
    // show that an unreadable text also changes the caller's variable, which then holds the screen
    // zero "0,00" while the result is the SQL zero "0.00".
    EXPECT_EQ(ValorParaSql(v), "1234.56");
    v = "";
    EXPECT_EQ(ValorParaSql(v), "0.00");
    EXPECT_EQ(v, "0,00");
    v = "x1";
    EXPECT_EQ(ValorParaSql(v), "0.00");
    EXPECT_EQ(v, "0,00");
    // Halves round away from zero on the negative side too, so -2,345 becomes -2.35 and not -2.34.
    EXPECT_EQ(ValorParaSql(QStringLiteral("-2,345")), "-2.35");

    EXPECT_EQ(ValorParaSqlCasas(QStringLiteral("7"), 4), "7.0000");
    // Unreadable or null input still gives a zero with exactly the requested decimals, so the
    // result can be placed in a statement without a further check for empty text.
    EXPECT_EQ(ValorParaSqlCasas(QStringLiteral("abc"), 4), "0.0000");
    EXPECT_EQ(ValorParaSqlCasas(QVariant(), 2), "0.00");
    EXPECT_EQ(ValorParaSqlCasas(2.675, 2), "2.68");   // a double is taken at its 15 digits, 2,675
    EXPECT_EQ(ValorParaSqlCasas(12, 1), "12.0");

    QString w = "2,5";
    // Unlike ValorParaSql, this one uses three decimals and replaces the caller's text with the
    // result even when the input was valid.
    EXPECT_EQ(VirgulaParaPonto(w), "2.500");
    EXPECT_EQ(w, "2.500");
    EXPECT_EQ(FormataTresCasas("1234,5678"), "1.234,568");
}

TEST(ValoresNulosEPadroes, NuloVazioPadraoENumero)
{
    EXPECT_EQ(NuloParaVazio(QVariant()), "");
    // This variant has a type but no value, which Qt treats differently from the untyped QVariant
    // above; both must read as empty text.
    EXPECT_EQ(NuloParaVazio(QVariant(QMetaType(QMetaType::QString))), "");
    EXPECT_EQ(NuloParaVazio(QString("abc")), "abc");
    EXPECT_EQ(NuloParaVazio(12.5), "12,5");
    EXPECT_EQ(NuloParaVazio(42), "42");
    EXPECT_EQ(NuloParaVazio(QDate(2026, 12, 15)), "15/12/2026");
    // A time of exactly midnight is dropped, so a date-time that carries only a date looks like a
    // plain date. Any other time is appended with its seconds, as in the next check.
    EXPECT_EQ(NuloParaVazio(QDateTime(QDate(2026, 12, 15), QTime(0, 0))), "15/12/2026");
    EXPECT_EQ(NuloParaVazio(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7))), "15/12/2026 09:05:07");
    // Years below 1000 are padded to four digits: 999 is written 0999.
    EXPECT_EQ(NuloParaVazio(QDateTime(QDate(999, 1, 2), QTime(23, 59, 59))), "02/01/0999 23:59:59");
    {
        // Another short date format chosen in the settings is still followed.
        const QString antes = FORMATO_DATA_CURTA();
        FORMATO_DATA_CURTA() = "yyyy.MM.dd";
        EXPECT_EQ(NuloParaVazio(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7))), "2026.12.15 09:05:07");
        // The format is a global handed out by reference, so leaving it changed would alter the
        // date texts of later tests.
        FORMATO_DATA_CURTA() = antes;
    }

    EXPECT_EQ(NuloParaDataZero(QVariant()), "0000-00-00");
    EXPECT_EQ(NuloParaDataZero(QString("2026-01-02")), "2026-01-02");

    // Blanks alone count as empty and select the default, but a text that is kept is not trimmed:
    // " a " comes back with its spaces.
    EXPECT_EQ(ValorOuPadrao(QString("   "), "N"), "N");
    EXPECT_EQ(ValorOuPadrao(QVariant(), ""), "");
    EXPECT_EQ(ValorOuPadrao(QString(" a "), "N"), " a ");
    EXPECT_EQ(NumeroOuPadrao(QString("12a"), "0"), "0");
    // The text is only tested for being a number and is returned as written, without reformatting.
    EXPECT_EQ(NumeroOuPadrao(QString("1.234,5"), "0"), "1.234,5");
    EXPECT_EQ(NumeroOuPadrao(QVariant(), "7"), "7");

    EXPECT_DOUBLE_EQ(TextoParaNumero("1.234,5"), 1234.5);
    // Unreadable text gives 0, so a caller cannot tell it from a typed zero by the result alone.
    EXPECT_DOUBLE_EQ(TextoParaNumero("abc"), 0.0);
}

// One input with the text expected from each direction: sql from FormataDataSql and br from
// FormataDataBr.
struct CasoData { const char* nome; const char16_t* entrada; const char16_t* sql; const char16_t* br; };

class DatasTeste : public testing::TestWithParam<CasoData> {};

TEST_P(DatasTeste, ConverteOuDevolveComoVeio)
{
    const auto& c = GetParam();
    EXPECT_EQ(FormataDataSql(QString::fromUtf16(c.entrada)), QString::fromUtf16(c.sql));
    EXPECT_EQ(FormataDataBr(QString::fromUtf16(c.entrada)), QString::fromUtf16(c.br));
}

// Both functions accept either order and drop the time. Single digits are padded and year 19
// becomes 2019. Text that is no real date comes back unchanged instead of empty, so a caller has
// to validate separately. In "12/31/2026" the second part is taken as the month, 31 is impossible,
// and the parts are not swapped to rescue it.
INSTANTIATE_TEST_SUITE_P(Casos, DatasTeste, testing::Values(
    CasoData{"tela", u"15/12/2026", u"2026-12-15", u"15/12/2026"},
    CasoData{"sql", u"2026-12-15", u"2026-12-15", u"15/12/2026"},
    CasoData{"tela_com_hora", u"15/12/2026 10:20:30", u"2026-12-15", u"15/12/2026"},
    CasoData{"sql_com_hora", u"2026-12-15 10:20:30", u"2026-12-15", u"15/12/2026"},
    CasoData{"dia_e_mes_de_um_digito", u"5/3/2019", u"2019-03-05", u"05/03/2019"},
    CasoData{"ano_de_dois_digitos", u"05/03/19", u"2019-03-05", u"05/03/2019"},
    CasoData{"vazio", u"", u"", u""},
    CasoData{"dia_impossivel", u"31/02/2026", u"31/02/2026", u"31/02/2026"},
    CasoData{"nao_e_data", u"amanhã", u"amanhã", u"amanhã"},
    CasoData{"mes_americano_nao_vira", u"12/31/2026", u"12/31/2026", u"12/31/2026"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(DataHoraAtual, FormatosFixosDoRelogioDoPrograma)
{
    RelogioFixo relogio(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)));
    EXPECT_EQ(DataAtual(), "15/12/2026");
    EXPECT_EQ(DataAtualSql(), "2026-12-15");
    EXPECT_EQ(HoraAtual(), "09:05:07");
    // Day, month, two-digit year, hour, minute and second are joined without separators: 15 12 26
    // 09 05 07. Each part keeps its leading zero, so the stamp has a fixed twelve characters.
    EXPECT_EQ(CarimboDataHora(), "151226090507");
}

TEST(DataHoraAtual, CarimboUsaRelogioDeVinteEQuatroHoras)
{
    // An hour after noon tells 23 from 11, which the morning time in the previous test could not
    // show.
    RelogioFixo relogio(QDateTime(QDate(2027, 1, 2), QTime(23, 59, 58)));
    EXPECT_EQ(CarimboDataHora(), "020127235958");
}

TEST(SqlSemMascaraTeste, ExpressaoSemTracoParentesesEPonto)
{
    // The function only builds SQL text around the column name; no query runs here. The innermost
    // REPLACE removes the dash, then come the two parentheses and the dot, so a stored 12.345-6
    // would compare as 123456.
    EXPECT_EQ(SqlSemMascara("EMP_CNPJ"),
              "REPLACE(REPLACE(REPLACE(REPLACE(EMP_CNPJ,'-',''),'(',''),')',''),'.','')");
}

struct TituloComEmpresaTeste : testing::Test {
    void SetUp() override
    {
        Conexao& cx = testsupport::BancoDeTeste::instancia().conectaGeral();
        cx.executa("DROP TABLE IF EXISTS EMPRESAS");
        cx.executa("CREATE TABLE EMPRESAS (EMP_COD INT PRIMARY KEY, EMP_NOM VARCHAR(60)) CHARACTER SET latin1");
    }
    // IF EXISTS is needed because one of the tests drops the table itself.
    void TearDown() override { CONEXAO_GERAL().executa("DROP TABLE IF EXISTS EMPRESAS"); }
};

TEST_F(TituloComEmpresaTeste, AcrescentaAEmpresaDeMenorCodigo)
{
    // The higher code is listed first, so the expected title shows that the company is chosen by
    // lowest code and not by its place in the insert.
    CONEXAO_GERAL().executa("INSERT INTO EMPRESAS VALUES (7, 'SEGUNDA'), (3, 'PADARIA ESTRELA')");
    QDialog form;
    form.setWindowTitle("Cadastro de Clientes");
    TituloComEmpresa(&form);
    EXPECT_EQ(form.windowTitle(), "Cadastro de Clientes - PADARIA ESTRELA");
}

TEST_F(TituloComEmpresaTeste, TabelaVaziaDeixaOTitulo)
{
    QDialog form;
    form.setWindowTitle("Produtos");
    TituloComEmpresa(&form);
    // Without a company the separator " - " is left out as well.
    EXPECT_EQ(form.windowTitle(), "Produtos");
}

TEST_F(TituloComEmpresaTeste, FalhaDoBancoVaiAoChamador)
{
    // With the table gone the query fails, and the exception must reach the caller instead of
    // being turned into an unchanged title.
    CONEXAO_GERAL().executa("DROP TABLE EMPRESAS");
    QDialog form;
    EXPECT_THROW(TituloComEmpresa(&form), ErroBanco);
}

TEST_F(TituloComEmpresaTeste, CamposDoBancoViramTextoDaTela)
{
    // Selecting constants needs no table and still gives fields with the types the server assigns,
    // so the conversions are tested on what the driver really delivers.
    Registros r = CONEXAO_GERAL().consulta(
        "SELECT CAST(1234.5 AS DECIMAL(12,2)) AS V, CAST(-7 AS SIGNED) AS I, NULL AS N, "
        "DATE('2026-12-15') AS D, CAST(0.1 AS DOUBLE) AS F");
    ASSERT_FALSE(r.eof());
    // The column has two decimals, but the text drops the trailing zero of 1234.50. FormataNumero
    // in the next check brings it back for display.
    EXPECT_EQ(NuloParaVazio(r.campo("V")), "1234,5");
    EXPECT_EQ(FormataNumero(NuloParaVazio(r.campo("V")), 2), "1.234,50");
    EXPECT_EQ(ValorParaSqlCasas(r.campo("V"), 2), "1234.50");
    EXPECT_EQ(NuloParaVazio(r.campo("I")), "-7");
    EXPECT_EQ(NuloParaVazio(r.campo("N")), "");
    EXPECT_EQ(NuloParaDataZero(r.campo("N")), "0000-00-00");
    EXPECT_EQ(NuloParaVazio(r.campo("D")), "15/12/2026");
    EXPECT_EQ(NuloParaVazio(r.campo("F")), "0,1");
}

// NuloParaVazio is the one text of a field value.
struct CasoTexto { const char* nome; QVariant valor; const char16_t* texto; };

// The suite instantiated below is registered as Casos/TextoDoValor. That prefix keeps it apart
// from the plain tests named TextoDoValor, which use another fixture class and could not share one
// suite with it.
class TextoDoValor : public testing::TestWithParam<CasoTexto> {};

TEST_P(TextoDoValor, UmaSoConversao)
{
    EXPECT_EQ(NuloParaVazio(GetParam().valor), QString::fromUtf16(GetParam().texto));
}

// Doubles are written with 15 significant digits, so 0.1 + 0.2 reads 0,3, and large ones have no
// exponent. Decimal keeps its digits: 1234567890123.4567 has 17, more than the 15 used for a
// double. Values that are already text pass through untouched, so "1.5" keeps its point while a
// double 1500.5 gets a comma.
INSTANTIATE_TEST_SUITE_P(Casos, TextoDoValor, testing::Values(
    CasoTexto{"nulo", QVariant(), u""},
    CasoTexto{"texto_nulo", QVariant(QMetaType(QMetaType::QString)), u""},
    CasoTexto{"texto_como_vem", QString("1.5"), u"1.5"},
    CasoTexto{"double_com_virgula", 1500.5, u"1500,5"},
    CasoTexto{"double_15_digitos", 0.1 + 0.2, u"0,3"},
    CasoTexto{"double_grande_sem_expoente", 1e20, u"100000000000000000000"},
    CasoTexto{"inteiro", qlonglong(-7), u"-7"},
    CasoTexto{"decimal_todos_os_digitos", QVariant::fromValue(*Decimal::leSql(u"1234567890123.4567")),
              u"1234567890123,4567"},
    CasoTexto{"decimal_sem_zeros_finais", QVariant::fromValue(*Decimal::leSql(u"-0.50")), u"-0,5"},
    CasoTexto{"data", QDate(2026, 12, 15), u"15/12/2026"},
    CasoTexto{"data_invalida", QDate(), u""},
    CasoTexto{"data_de_ano_com_zeros", QDate(5, 1, 2), u"02/01/0005"},
    CasoTexto{"data_hora_meia_noite", QDateTime(QDate(2026, 12, 15), QTime(0, 0)), u"15/12/2026"},
    CasoTexto{"data_hora", QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)), u"15/12/2026 09:05:07"},
    CasoTexto{"hora", QTime(9, 5, 7), u"09:05:07"},
    CasoTexto{"logico", true, u"Verdadeiro"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(TextoDoValor, DataBrasileiraComZerosEVaziaQuandoInvalida)
{
    EXPECT_EQ(core::TextoDataBr(QDate(2024, 2, 29)), "29/02/2024");
    EXPECT_EQ(core::TextoDataBr(QDate(987, 10, 3)), "03/10/0987");
    // 2023 is not a leap year, so this QDate is invalid and gives empty text, just like the
    // default-constructed one.
    EXPECT_EQ(core::TextoDataBr(QDate(2023, 2, 29)), "");
    EXPECT_EQ(core::TextoDataBr(QDate()), "");
}

TEST(TextoDoValor, DatasNoFormatoCurtoDoPrograma)
{
    FORMATO_DATA_CURTA() = "MM/dd/yyyy";
    // Both texts are taken while the changed format is active and compared only after the default
    // is back.
    const QString data = NuloParaVazio(QDate(2026, 12, 15));
    const QString momento = NuloParaVazio(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)));
    FORMATO_DATA_CURTA() = "dd/MM/yyyy";
    EXPECT_EQ(data, "12/15/2026");
    EXPECT_EQ(momento, "12/15/2026 09:05:07");
}

// How the grid, the money edit and the report engine read number texts.
struct CasoNumero { const char* texto; int casas; const char* esperado; };   // esperado nullptr: not a number

class NumeroTelaOuSql : public testing::TestWithParam<CasoNumero> {};

TEST_P(NumeroTelaOuSql, ArredondaMetadeParaLongeDoZero)
{
    const auto n = LeNumeroTelaOuSql(QString::fromUtf8(GetParam().texto));
    // Reading returns an optional. The "<nenhum>" text lets a failed read show up as a plain
    // mismatch instead of dereferencing an empty value. In the other branch the streamed
    // n->formata runs only if the check fails, which is exactly when n holds a number.
    if (GetParam().esperado)
        EXPECT_EQ(n ? n->formata(GetParam().casas) : QString("<nenhum>"), GetParam().esperado);
    else
        EXPECT_FALSE(n.has_value()) << n->formata(2).toStdString();
}

// With a comma present, dots before it are thousands marks, and a second comma or a dot after the
// comma makes the text invalid. Without a comma, a single dot is the decimal point, so "1.005" is
// just over one and rounds to 1,01, while several dots are dropped, as in "1.234.567". A negative
// that rounds to zero loses its sign: "-0,001" gives "0,00".
INSTANTIATE_TEST_SUITE_P(Numeros, NumeroTelaOuSql, testing::Values(
    CasoNumero {"1234,5", 2, "1.234,50"},
    CasoNumero {"-0,5", 3, "-0,500"},
    CasoNumero {"0,125", 2, "0,13"},
    CasoNumero {"-0,125", 2, "-0,13"},
    CasoNumero {"999,995", 2, "1.000,00"},
    CasoNumero {"1.234.567", 2, "1.234.567,00"},
    CasoNumero {"1234.56", 2, "1.234,56"},          // one point, no comma: the SQL form
    CasoNumero {"1.005", 2, "1,01"},
    CasoNumero {" 1.234,5 ", 2, "1.234,50"},
    CasoNumero {"-0,001", 2, "0,00"},
    CasoNumero {",5", 2, "0,50"},
    CasoNumero {"007", 0, "7"},
    CasoNumero {"1.2.3", 2, "123,00"},             // dots in the whole part, as the screen form reads them
    CasoNumero {"abc", 2, nullptr},
    CasoNumero {"", 2, nullptr},
    CasoNumero {"1,2,3", 2, nullptr},
    CasoNumero {"1.2,3.4", 2, nullptr},
    CasoNumero {"12a", 2, nullptr}));

TEST(NumeroTelaOuSql, ValoresDoBancoPeloTextoDoCampo)
{
    // The value goes through its field text first, and that decides the rounding. The double 2.675
    // is stored slightly below 2.675, but its 15-digit text is "2,675", which rounds up to 2,68. A
    // null becomes empty text and so yields no number.
    const auto tela = [](const QVariant& v, int casas) {
        const auto n = LeNumeroTelaOuSql(NuloParaVazio(v));
        return n ? n->formata(casas) : QString("<nenhum>");
    };
    EXPECT_EQ(tela(1.005, 2), "1,01");
    EXPECT_EQ(tela(2.675, 2), "2,68");
    EXPECT_EQ(tela(qlonglong(1234567), 2), "1.234.567,00");
    EXPECT_EQ(tela(1e20, 0), "100.000.000.000.000.000.000");
    EXPECT_EQ(tela(QVariant(), 2), "<nenhum>");
}

TEST(TextoDoValor, LookupsCacheListasERegistrosDaoOMesmoTexto)
{
    // A settings row with one column of each kind a field value comes in.
    Conexao& cx = testsupport::BancoDeTeste::instancia().conectaGeral();
    cx.executa("DROP TABLE IF EXISTS CONFIGURA");
    cx.executa("CREATE TABLE CONFIGURA (ID INT, D DECIMAL(18,4), R DOUBLE, DIA DATE, MOMENTO DATETIME, "
               "HORA TIME, NADA VARCHAR(5))");
    cx.executa("INSERT INTO CONFIGURA VALUES (1, 1234567890123.4567, 0.125, '2026-12-15', "
               "'2026-12-15 09:05:07', '09:05:07', NULL)");
    // The cached list may still describe an earlier CONFIGURA with other columns, so it is cleared
    // once the new table is filled.
    reiniciaConfiguracaoGeral();
    const Registros r = cx.consulta("SELECT * FROM CONFIGURA");
    ASSERT_FALSE(r.eof());
    const struct { const char* coluna; const char* texto; } esperados[] = {
        {"ID", "1"},
        {"D", "1234567890123,4567"},
        {"R", "0,125"},
        {"DIA", "15/12/2026"},
        {"MOMENTO", "15/12/2026 09:05:07"},
        {"HORA", "09:05:07"},
        {"NADA", ""},
    };
    for (const auto& [coluna, esperado] : esperados) {
        const QString texto = QString::fromUtf8(esperado);
        EXPECT_EQ(r.texto(coluna).toStdString(), esperado) << coluna;
        EXPECT_EQ(NuloParaVazio(r.campo(coluna)).toStdString(), esperado) << coluna;
        // The lookups find the row by ID = 1 and return the column named by the loop.
        EXPECT_EQ(BuscaCampoPadrao("ID", coluna, "CONFIGURA", "1", false, ""), texto) << coluna;
        EXPECT_EQ(BANCO_GERAL().DLINK2("ID", coluna, "CONFIGURA", "1", false, ""), texto) << coluna;
        EXPECT_EQ(ExecutaConsultaValor(QStringLiteral("SELECT %1 FROM CONFIGURA").arg(coluna)), texto) << coluna;
        EXPECT_EQ(LeConfigura(coluna), texto) << coluna;
        EXPECT_EQ(LeConfiguracaoGeral(coluna), texto) << coluna;
        // The list is filled from a query of this column alone, so its first item must carry the
        // column's text.
        Registros lista = cx.consulta(QStringLiteral("SELECT %1 FROM CONFIGURA").arg(coluna));
        QComboBox caixa;
        PreencheListaRecordset(lista, &caixa);
        EXPECT_EQ(caixa.itemText(0), texto) << coluna;
    }
    EXPECT_EQ(r.texto("D"), "1234567890123,4567");
    EXPECT_EQ(r.texto("R"), "0,125");
    EXPECT_EQ(r.texto("DIA"), "15/12/2026");
    EXPECT_EQ(r.texto("MOMENTO"), "15/12/2026 09:05:07");
    EXPECT_EQ(r.texto("HORA"), "09:05:07");
    // The cached entries belong to the table dropped next; clearing them makes later readers load
    // again.
    reiniciaConfiguracaoGeral();
    cx.executa("DROP TABLE CONFIGURA");
}

} // namespace
