/*
 * Checks how the INI text of an NFe is built and put on disk. Values are formatted with a fixed
 * number of decimals, free text is reduced to what Windows-1252 can hold, and both become
 * key=value lines under bracketed sections. The sections are joined, encoded and written as one
 * file that replaces the old one whole or not at all. The formatting tests need no setup, while
 * the writing tests redirect drive C to a temporary folder before each write and undo that
 * afterwards.
 */
#include "nfe/transmission/arquivonfe.h"

#include "core/cp1252.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

using namespace nfe::transmission;

namespace {

// The text is a pointer so that nullptr can stand for a null QString, which has a case separate
// from the empty text.
struct CasoValor {
    const char* nome;
    const char16_t* texto;
    int casas;
    const char* esperado;
};

// Shows the case name in test output in place of a raw dump of the struct.
void PrintTo(const CasoValor& c, std::ostream* os) { *os << c.nome; }

// Serves the parameterised cases only. The plain TESTs further down share the suite name but run
// without this fixture.
class FormaValor : public testing::TestWithParam<CasoValor> {};

TEST_P(FormaValor, ComoOArquivoEscreve)
{
    const CasoValor& c = GetParam();
    EXPECT_EQ(ValorNFe(c.texto ? QString::fromUtf16(c.texto) : QString(), c.casas), QLatin1String(c.esperado));
}

// A comma marks the decimals and turns points into thousands: "1.234,56" is 1234.56. Without a
// comma, one point is decimal, but two are thousands, so "1.234.567" is 1234567. Halves round away
// from zero (0.0125 gives 0,013, and -0.0125 gives -0,013), and a result of zero loses its sign.
// Blanks around a number are accepted; a line break inside it, a stray letter or no digits at all
// count as zero. The last case keeps all 31 integer digits.
INSTANTIATE_TEST_SUITE_P(Valores, FormaValor, testing::Values(
    CasoValor{"sql_tres_casas", u"1234.56", 3, "1234,560"},
    CasoValor{"tela_com_milhares", u"1.234,56", 3, "1234,560"},
    CasoValor{"duas_casas", u"1234.5", 2, "1234,50"},
    CasoValor{"seis_casas", u"0.1234567", 6, "0,123457"},
    CasoValor{"zero_a_esquerda", u",5", 2, "0,50"},
    CasoValor{"abaixo_de_um", u"0.58", 2, "0,58"},
    CasoValor{"metade_para_longe_do_zero", u"0.0125", 3, "0,013"},
    CasoValor{"metade_negativa", u"-0.0125", 3, "-0,013"},
    CasoValor{"negativo", u"-12.3", 2, "-12,30"},
    CasoValor{"zero_negativo_sem_sinal", u"-0.0001", 3, "0,000"},
    CasoValor{"vazio_conta_zero", u"", 3, "0,000"},
    CasoValor{"nulo_conta_zero", nullptr, 2, "0,00"},
    CasoValor{"texto_conta_zero", u"abc", 3, "0,000"},
    CasoValor{"com_brancos", u" 150 ", 3, "150,000"},
    CasoValor{"com_quebra_conta_zero", u"1\r\n2", 2, "0,00"},
    CasoValor{"so_o_ponto_conta_zero", u".", 2, "0,00"},
    CasoValor{"sql_com_sinal_mais", u"+1.5", 2, "1,50"},
    CasoValor{"sql_ponto_no_fim", u"5.", 2, "5,00"},
    CasoValor{"sql_ponto_no_inicio", u"-.5", 2, "-0,50"},
    CasoValor{"dois_pontos_sao_milhares", u"1.234.567", 2, "1234567,00"},
    CasoValor{"sql_com_letra_conta_zero", u"1.5x", 2, "0,00"},
    CasoValor{"mais_algarismos_que_um_valor", u"1234567890123456789012345678901.5", 2,
              "1234567890123456789012345678901,50"}),
    [](const auto& i) { return std::string(i.param.nome); });

// As a binary double 2.675 lies slightly below the half and would round to 2,67. Rounding the
// decimal digits themselves gives 2,68.
TEST(FormaValor, DecimalSemPontoFlutuante)
{
    EXPECT_EQ(ValorNFe(core::Decimal::leSql(u"0.005").value(), 2), QStringLiteral("0,01"));
    EXPECT_EQ(ValorNFe(core::Decimal::leSql(u"2.675").value(), 2), QStringLiteral("2,68"));
    EXPECT_EQ(ValorNFe(core::Decimal(1234567), 3), QStringLiteral("1234567,000"));
}

TEST(FormaValor, PassadoEInteiro)
{
    // ValorPassadoNFe only swaps each point for a comma, without rounding or reading the number:
    // "1.000.5" becomes "1,000,5", and a date passes unchanged.
    EXPECT_EQ(ValorPassadoNFe(QStringLiteral("100.50")), QStringLiteral("100,50"));
    EXPECT_EQ(ValorPassadoNFe(QStringLiteral("1.000.5")), QStringLiteral("1,000,5"));
    EXPECT_EQ(ValorPassadoNFe(QString()), QString());
    EXPECT_EQ(ValorPassadoNFe(QStringLiteral("05/03/2019")), QStringLiteral("05/03/2019"));
    // InteiroNFe drops leading zeros and cuts decimals instead of rounding them, so 1.9 gives 1.
    // Empty or non-numeric input gives an empty text, where ValorNFe gives zero.
    EXPECT_EQ(InteiroNFe(QStringLiteral("0003")), QStringLiteral("3"));
    EXPECT_EQ(InteiroNFe(QStringLiteral("3550308")), QStringLiteral("3550308"));
    EXPECT_EQ(InteiroNFe(QStringLiteral("1.9")), QStringLiteral("1"));
    EXPECT_EQ(InteiroNFe(QString()), QString());
    EXPECT_EQ(InteiroNFe(QStringLiteral("SP")), QString());
}

TEST(FormaValor, ValorGuardadoDeCadaTipo)
{
    // The same stored value is written both ways: with a comma by default, and with a point when
    // the third argument is true. Doubles, integers, decimals and texts follow the same rounding,
    // and a null counts as zero whether or not it carries a type.
    const struct {
        QVariant valor;
        int casas;
        const char *tela, *sql;
    } casos[] = {
        {12.5, 3, "12,500", "12.500"},
        {0.0125, 3, "0,013", "0.013"},
        {-0.0001, 3, "0,000", "0.000"},
        {1234567.891, 2, "1234567,89", "1234567.89"},
        {QStringLiteral("1.234,56"), 3, "1234,560", "1234.560"},
        {QStringLiteral("abc"), 2, "0,00", "0.00"},
        {7, 2, "7,00", "7.00"},
        {QVariant::fromValue(*core::Decimal::leSql(u"2.675")), 2, "2,68", "2.68"},
        {QVariant(), 2, "0,00", "0.00"},
        {QVariant(QMetaType::fromType<double>()), 1, "0,0", "0.0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        EXPECT_EQ(ValorDoCampoNFe(c.valor, c.casas), QLatin1String(c.tela));
        EXPECT_EQ(ValorDoCampoNFe(c.valor, c.casas, true), QLatin1String(c.sql));
    }
    // Reads the same input forms but writes a point: "1.234,5" becomes 1234.5000 with four places,
    // and 0.00005 rounds up to 0.0001.
    EXPECT_EQ(ValorSqlNFe(QStringLiteral("1.234,5"), 4), QStringLiteral("1234.5000"));
    EXPECT_EQ(ValorSqlNFe(QStringLiteral("0.00005"), 4), QStringLiteral("0.0001"));
    EXPECT_EQ(ValorSqlNFe(QString(), 2), QStringLiteral("0.00"));
}

TEST(Limpeza, QuebrasEControlesViramBrancos)
{
    // Each control character becomes one blank, so CR LF leaves two. Otherwise the break in this
    // value would end its line, and "[Emitente]" would start a section of its own in the file.
    EXPECT_EQ(TextoNFe(QStringLiteral("linha 1\r\n[Emitente]\r\nCNPJCPF=1\tfim\x01")),
              QStringLiteral("linha 1  [Emitente]  CNPJCPF=1 fim "));
    // The dash, the curly quotes and the euro sign are outside Latin-1 but exist in Windows-1252,
    // so they must survive.
    EXPECT_EQ(TextoNFe(QStringLiteral("AÇÃO Única nº 5 – “aspas” €")), QStringLiteral("AÇÃO Única nº 5 – “aspas” €"));
}

TEST(Limpeza, ForaDoCp1252ViraUmBranco)
{
    // An emoji (a surrogate pair) is one blank, not "?" and not two blanks.
    EXPECT_EQ(TextoNFe(QStringLiteral("LOJA \U0001F600 BOA")), QStringLiteral("LOJA   BOA"));
    // Nothing is replaced by a look-alike letter: ą becomes a blank, not an a.
    EXPECT_EQ(TextoNFe(QStringLiteral("Ωmega ą")), QStringLiteral(" mega  "));
    // The cut counts the cleaned characters: the pair does not split.
    EXPECT_EQ(EsquerdaNFe(QStringLiteral("\U0001F600ABC"), 2), QStringLiteral(" A"));
}

TEST(Secao, LinhasEmOrdemComCrLf)
{
    // linha writes its key even with an empty value ("xNEmp="), while linhaSePreenchido leaves the
    // whole line out ("xCont").
    const QString t = SecaoNFe(QStringLiteral("Compra"))
                          .linha(QStringLiteral("xNEmp"), QString())
                          .linha(QStringLiteral("xPed"), QStringLiteral("A\nB"))
                          .linhaSePreenchido(QStringLiteral("xCont"), QString())
                          .linhaSePreenchido(QStringLiteral("Fone"), QStringLiteral("11"))
                          .texto();
    EXPECT_EQ(t, QStringLiteral("[Compra]\r\nxNEmp=\r\nxPed=A B\r\nFone=11\r\n"));
    // The index is padded to at least three digits and never cut: 1 gives 001 and 1000 stays 1000.
    // Zero is a real index and gives 000; only leaving the argument out gives a bare name.
    EXPECT_EQ(SecaoNFe(QStringLiteral("PAG"), 1).texto(), QStringLiteral("[PAG001]\r\n"));
    EXPECT_EQ(SecaoNFe(QStringLiteral("Duplicata"), 12).texto(), QStringLiteral("[Duplicata012]\r\n"));
    EXPECT_EQ(SecaoNFe(QStringLiteral("ICMS"), 0).texto(), QStringLiteral("[ICMS000]\r\n"));
    EXPECT_EQ(SecaoNFe(QStringLiteral("ICMS"), 999).texto(), QStringLiteral("[ICMS999]\r\n"));
    EXPECT_EQ(SecaoNFe(QStringLiteral("ICMS"), 1000).texto(), QStringLiteral("[ICMS1000]\r\n"));
}

TEST(Secao, ValorPassadoComVirgulaELimpo)
{
    // linhaPassada turns points into commas and also cleans the text, so a break becomes a blank
    // in "A 1,5". The closing linha shows that the swap belongs to that method alone, since its
    // 1.5 keeps the point.
    const QString t = SecaoNFe(QStringLiteral("ICMS"), 3)
                          .linhaPassada(QStringLiteral("vBC"), QStringLiteral("1.000.5"))
                          .linhaPassada(QStringLiteral("pICMS"), QString())
                          .linhaPassada(QStringLiteral("vICMS"), QStringLiteral("A\n1.5"))
                          .linhaPassada(QStringLiteral("xObs"), QStringLiteral("SÃO 2.5 \U0001F600"))
                          .linha(QStringLiteral("depois"), QStringLiteral("1.5"))
                          .texto();
    EXPECT_EQ(t, QStringLiteral("[ICMS003]\r\nvBC=1,000,5\r\npICMS=\r\nvICMS=A 1,5\r\nxObs=SÃO 2,5  \r\n"
                                "depois=1.5\r\n"));
}

TEST(Secao, ValorSoDeControlesNaoContaComoPreenchido)
{
    // A value of blanks is kept (the writer gives what it got), one of nothing is not.
    EXPECT_EQ(SecaoNFe(QStringLiteral("X")).linhaSePreenchido(QStringLiteral("a"), QString()).texto(),
              QStringLiteral("[X]\r\n"));
    // A lone CR LF counts as filled, because cleaning turns it into two blanks rather than
    // nothing.
    EXPECT_EQ(SecaoNFe(QStringLiteral("X")).linhaSePreenchido(QStringLiteral("a"), QStringLiteral("\r\n")).texto(),
              QStringLiteral("[X]\r\na=  \r\n"));
}

TEST(Arquivo, JuncaoSemLinhaEmBrancoEmCp1252)
{
    // The empty section adds nothing, and "[Sem]", which arrives without a line end, is given one
    // so that the next header starts on its own line.
    const QString texto = JuntaSecoesNFe({SecaoNFe(QStringLiteral("infNFe")).linha(QStringLiteral("versao"),
                                                                                    QStringLiteral("4.00")).texto(),
                                          QString(), QStringLiteral("[Sem]"),
                                          SecaoNFe(QStringLiteral("B")).linha(QStringLiteral("x"),
                                                                              QStringLiteral("Ção")).texto()});
    EXPECT_EQ(texto, QStringLiteral("[infNFe]\r\nversao=4.00\r\n[Sem]\r\n[B]\r\nx=Ção\r\n"));
    EXPECT_FALSE(texto.contains(QStringLiteral("\r\n\r\n")));
    const QByteArray bytes = ArquivoNFeCp1252(texto);
    // Ç and ã take one byte each, C7 and E3, where UTF-8 would use two. Seven bytes therefore
    // cover the whole last line with its CR LF.
    EXPECT_EQ(bytes.right(7), QByteArray("x=\xC7\xE3o\r\n"));
    EXPECT_EQ(core::deCp1252(bytes), texto);
}

// The writer, on a drives root of its own: C:\NFE\ is <root>/c/NFE.
class Gravacao : public testing::Test {
protected:
    // The root must be set before a path on drive C is resolved, and the folder is made here
    // because the writer does not create one.
    void SetUp() override
    {
        ASSERT_TRUE(raiz.isValid());
        platform::setRaizDrives(raiz.path());
        ASSERT_TRUE(QDir().mkpath(pasta()));
    }
    // The root is a setting of the whole process; left in place, it would point later tests at a
    // folder that is deleted with the fixture.
    void TearDown() override { platform::setRaizDrives(QString()); }
    QString pasta() const { return raiz.path() + QStringLiteral("/c/NFE"); }
    // Hidden entries are listed too, so a temporary file left behind by the writer cannot escape
    // the checks. The names come sorted, which lets the tests compare whole lists.
    QStringList naPasta() const { return QDir(pasta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    QByteArray le(const QString& nome) const
    {
        QFile f(pasta() + u'/' + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Puts an old file in place without using the writer under test. The local QFile closes at the
    // end, so the bytes are on disk before the writer runs.
    void escreve(const QString& nome, const QByteArray& bytes) const
    {
        QFile f(pasta() + u'/' + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QTemporaryDir raiz;
};

// A new file and a file replaced by a shorter text: the Windows-1252 bytes and
// nothing of the old text, and nothing else left in the folder.
TEST_F(Gravacao, ArquivoNovoESubstituidoInteiro)
{
    ASSERT_TRUE(GravaArquivoNFe(QStringLiteral("C:\\NFE\\NOTA.INI"), QStringLiteral("[infNFe]\r\nxNome=SÃO JOÃO “A”\r\n")));
    // The literal is split after \x93 because A is also a hexadecimal digit and would be read as
    // part of the escape.
    EXPECT_EQ(le(QStringLiteral("NOTA.INI")), QByteArray("[infNFe]\r\nxNome=S\xC3O JO\xC3O \x93" "A\x94\r\n"));
    EXPECT_EQ(naPasta(), QStringList {QStringLiteral("NOTA.INI")});

    // The old file is far longer than the new text, so overwriting without truncating would leave
    // a tail of x behind.
    escreve(QStringLiteral("OUTRA.INI"), QByteArray(5000, 'x'));
    ASSERT_TRUE(GravaArquivoNFe(QStringLiteral("C:\\NFE\\OUTRA.INI"), QStringLiteral("[B]\r\nx=1\r\n")));
    EXPECT_EQ(le(QStringLiteral("OUTRA.INI")), QByteArray("[B]\r\nx=1\r\n"));
    EXPECT_EQ(naPasta(), (QStringList {QStringLiteral("NOTA.INI"), QStringLiteral("OUTRA.INI")}));
}

// What cannot be written: a missing folder, a folder in the file's place.
// False, and the folder as it was.
TEST_F(Gravacao, SemPastaOuPastaNoLugarFalha)
{
    EXPECT_FALSE(GravaArquivoNFe(QStringLiteral("C:\\NFE\\FALTA\\NOTA.INI"), QStringLiteral("[A]\r\n")));
    EXPECT_TRUE(naPasta().isEmpty());
    // A folder that bears the file's name makes the final replacement impossible; afterwards it
    // must still be a folder and the only entry.
    ASSERT_TRUE(QDir(pasta()).mkdir(QStringLiteral("NOTA.INI")));
    EXPECT_FALSE(GravaArquivoNFe(QStringLiteral("C:\\NFE\\NOTA.INI"), QStringLiteral("[A]\r\n")));
    EXPECT_EQ(naPasta(), QStringList {QStringLiteral("NOTA.INI")});
    EXPECT_TRUE(QFileInfo(pasta() + QStringLiteral("/NOTA.INI")).isDir());
}

#ifndef _WIN32
// A write that stops half way (the process may write no more than 1,000 bytes
// to a file): false, the old file whole with its old bytes, no part of the new
// one left beside it.
TEST_F(Gravacao, EscritaInterrompidaDeixaOAntigoInteiro)
{
    const QByteArray antigo = "[A]\r\nx=antigo\r\n";
    escreve(QStringLiteral("NOTA.INI"), antigo);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. Ignoring it makes
    // the write return an error, and that is the failure under test.
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit antes {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    rlimit pouco = antes;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise the
    // soft one again afterwards.
    pouco.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &pouco), 0);
    // The text comes to 5,009 bytes, so the write is cut off well before its end.
    const bool gravou = GravaArquivoNFe(QStringLiteral("C:\\NFE\\NOTA.INI"),
                                        QStringLiteral("[B]\r\nx=%1\r\n").arg(QString(5000, u'n')));
    // Restored before the first check, since the limit applies to whatever the process writes,
    // including a test report.
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_FALSE(gravou);
    EXPECT_EQ(le(QStringLiteral("NOTA.INI")), antigo);
    EXPECT_EQ(naPasta(), QStringList {QStringLiteral("NOTA.INI")});
}
#endif

} // namespace
