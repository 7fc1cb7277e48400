// The document sections of the NF-e data file: each writer's rules, the note
// totals and additional information, and whole fixture notes against the texts
// kept in golden/nfe.
#include "nfe/transmission/arquivonfe.h"
#include "nfe/transmission/emitentenfe.h"
#include "nfe/transmission/secoesnfe.h"
#include "nfe/transmission/totaisnfe.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/cp1252.h"
#include "platform/relogio.h"
#include "support/bancodeteste.h"
#include "linhasini.h"
#include "support/scriptedinteraction.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace nfe::transmission;

namespace {

// Shorthand for the general database connection. It is connected in ComBanco's SetUpTestSuite, so
// tests that use it belong to a fixture derived from ComBanco; the pure writer tests do without
// it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The moment the clock is held at during the fixtures below. Wherever a test expects 17/12/2026,
// the writer took the date from the clock and not from the note.
const QDateTime Agora(QDate(2026, 12, 17), QTime(10, 0, 0));

// The value of "chave=" in a section text; a null text when the key is absent.
QString Valor(const QString& texto, const QString& chave)
{
    // The search runs over the whole text and stops at the first match, so in a complete note a
    // key found in several sections yields the earliest one: "xNome" is the issuer's, not the
    // recipient's or the carrier's.
    for (const QString& l : texto.split(QStringLiteral("\r\n")))
        if (l.startsWith(chave + QLatin1Char('=')))
            return l.mid(chave.size() + 1);
    // Qt compares a null QString as equal to an empty one, so expecting "" cannot tell an empty
    // value from an absent key. Where presence matters, the tests ask Chaves or isNull instead.
    return QString();
}

using linhasini::Cabecalhos;
using linhasini::Chaves;

// Every line ends in CR LF, none is blank, and each is a header or a key line.
void ConfereArquivo(const QString& texto)
{
    // A failed ASSERT leaves this function but not the calling test, whose later checks still run.
    // It stands first because the loop below removes two characters on the assumption that they
    // are the final CR LF.
    ASSERT_TRUE(texto.endsWith(QStringLiteral("\r\n")));
    // The last CR LF is cut off before splitting; otherwise the split would produce an empty piece
    // at the end and the blank line check would fail on every correct text.
    for (const QString& l : texto.chopped(2).split(QStringLiteral("\r\n"))) {
        EXPECT_FALSE(l.isEmpty());
        // Splitting consumed the complete CR LF pairs, so a CR or LF still found here is a lone
        // one that came in with a value.
        EXPECT_FALSE(l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n')) || l.contains(QLatin1Char('\t')))
            << l.toStdString();
        // The key pattern accepts ASCII letters up to the first equals sign, with no digits or
        // blanks. Numbered names such as [NFRef001] pass through the header branch instead.
        EXPECT_TRUE((l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']')))
                    || QRegularExpression(QStringLiteral("^[A-Za-z]+=")).match(l).hasMatch())
            << l.toStdString();
    }
    // The test goes by UTF-16 unit, so a character outside the basic plane is checked as two
    // surrogates, and neither of them fits the code page.
    for (QChar c : texto)
        EXPECT_TRUE(core::cabeEmCp1252(c)) << int(c.unicode());
}

// Holds the platform clock at Agora for the length of each test. TearDown gives the clock back,
// because the fixed time is global and would otherwise leak into tests of the same process that do
// not use this fixture.
struct Relogio : testing::Test {
    void SetUp() override { platform::fixaAgora(Agora); }
    void TearDown() override { platform::fixaAgora(std::nullopt); }
};

// ---- Pure writers ------------------------------------------------------------------------

using Escritores = Relogio;

// Combo texts carry their code in front of varying separators ("1-Saida", "1 - Normal",
// "9=Operação"), and the writer must keep just the code. The key list is compared in order, and it
// includes dhCont and xJust even for a normal issue.
TEST_F(Escritores, IdentificacaoComOsCodigosDosCombos)
{
    IdentificacaoNFe ide;
    ide.natOp = QStringLiteral("Venda");
    ide.serie = QStringLiteral("1");
    ide.nNF = QStringLiteral("123");
    ide.dataEmissao = QStringLiteral("05/03/2019 10:20:30");
    ide.tipoDoc = QStringLiteral("1-Saida");
    ide.formaEmissao = QStringLiteral("1 - Normal");
    ide.finalidade = QStringLiteral("1-Normal");
    ide.tipoConsumidor = QStringLiteral("0-Normal");
    ide.tipoVenda = QStringLiteral("9=Operação não presencial, outros;");
    ide.mesmaUf = true;
    const QString t = Identificacao(ide);
    EXPECT_EQ(Chaves(t), QStringList({"cNF", "natOp", "mod", "serie", "nNF", "dhEmi", "dhSaiEnt", "tpNF", "idDest",
                                      "tpImp", "tpEmis", "finNFe", "indFinal", "indPres", "procEmi", "verProc",
                                      "dhCont", "xJust"}));
    // The time of day is dropped from the issue date, while the exit date on the next line has no
    // source in the structure and comes from the clock.
    EXPECT_EQ(Valor(t, "dhEmi"), "05/03/2019");
    EXPECT_EQ(Valor(t, "dhSaiEnt"), "17/12/2026");
    EXPECT_EQ(Valor(t, "tpNF"), "1");
    EXPECT_EQ(Valor(t, "idDest"), "1");
    EXPECT_EQ(Valor(t, "tpEmis"), "1");
    EXPECT_EQ(Valor(t, "dhCont"), "");
    EXPECT_EQ(Valor(t, "indPres"), "9");

    // Contingency form 6 makes dhCont take the clock's date, where form 1 left it empty. A
    // recipient in another state turns idDest from 1 into 2.
    ide.formaEmissao = QStringLiteral("6-Contingência SVC-AN");
    ide.mesmaUf = false;
    ide.dataEmissao = QString();
    const QString c = Identificacao(ide);
    EXPECT_EQ(Valor(c, "tpEmis"), "6");
    EXPECT_EQ(Valor(c, "dhCont"), "17/12/2026");
    EXPECT_EQ(Valor(c, "idDest"), "2");
    EXPECT_EQ(Valor(c, "dhEmi"), "") << "no date in the column, no date in the file";
}

// The first argument numbers the section with three digits, so 3 gives NFRef003. The month and
// year are swapped and the slash removed: "03/19" becomes 1903. For type NF the state registration
// is left out although it is filled here, and mod comes out as 01 with the field unset.
TEST_F(Escritores, ReferenciasDeCadaTipo)
{
    ReferenciaNFe nf;
    nf.tipo = QStringLiteral("NF");
    nf.cUF = QStringLiteral("35");
    nf.aamm = QStringLiteral("03/19");
    nf.cnpj = QStringLiteral("11222333000181");
    nf.ie = QStringLiteral("110042490114");
    nf.serie = QStringLiteral("1");
    nf.nNF = QStringLiteral("77");
    EXPECT_EQ(NFRef(3, nf), QStringLiteral("[NFRef003]\r\nTipo=NF\r\ncUF=35\r\nAAMM=1903\r\nCNPJ=11222333000181\r\n"
                                           "mod=01\r\nSerie=1\r\nnNF=77\r\n"));
    // Type NFP adds the IE key between CNPJ and mod, and takes the model from the structure.
    nf.tipo = QStringLiteral("NFP");
    nf.mod = QStringLiteral("04");
    EXPECT_EQ(Chaves(NFRef(1, nf)), QStringList({"Tipo", "cUF", "AAMM", "CNPJ", "IE", "mod", "Serie", "nNF"}));
    EXPECT_EQ(Valor(NFRef(1, nf), "mod"), "04");
    // An unknown type still yields its header and Tipo line, with none of the other filled fields
    // written.
    nf.tipo = QStringLiteral("XYZ");
    EXPECT_EQ(NFRef(4, nf), QStringLiteral("[NFRef004]\r\nTipo=XYZ\r\n"));
}

// A complete issuer with masks still on the numbers and a trailing blank in the street, so that
// tests can see what the writer strips and what it keeps. Each caller gets its own copy and may
// change it freely.
EmitenteAcbr EmitenteExemplo()
{
    EmitenteAcbr e;
    e.CNPJCPF = QStringLiteral("11222333000181");
    e.xNome = QStringLiteral("COMERCIO ACAO LTDA");
    e.xFant = e.xNome;
    e.IE = QStringLiteral("110.042.490.114");
    e.IM = QStringLiteral("12.345");
    e.CNAE = QStringLiteral("4711302");
    e.CRT = QStringLiteral("3");
    e.xLgr = QStringLiteral("RUA DAS FLORES ");
    e.nro = QStringLiteral("1234");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = QStringLiteral("3550308");
    e.xMun = QStringLiteral("SAO PAULO");
    e.UF = QStringLiteral("SP");
    e.CEP = QStringLiteral("01.310-100");
    e.Fone = QStringLiteral("(11) 3333-4444");
    e.cUF = QStringLiteral("35");
    return e;
}

TEST_F(Escritores, EmitenteCepEFone)
{
    EmitenteAcbr e = EmitenteExemplo();
    // Masks are reduced to digits in CEP, IE, IM and Fone, but the street keeps its trailing
    // blank. cPais and cMunFG are written although the example sets neither: the first with 1058,
    // the second empty.
    const QString t = Emitente(e);
    EXPECT_EQ(Chaves(t), QStringList({"CNPJCPF", "xNome", "xFant", "IE", "IM", "CNAE", "CRT", "xLgr", "nro",
                                      "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "Fone", "cUF", "cMunFG"}));
    EXPECT_EQ(Valor(t, "CEP"), "01310100");
    EXPECT_EQ(Valor(t, "IE"), "110042490114");
    EXPECT_EQ(Valor(t, "IM"), "12345");
    EXPECT_EQ(Valor(t, "Fone"), "1133334444");
    EXPECT_EQ(Valor(t, "cPais"), "1058");
    EXPECT_EQ(Valor(t, "cMunFG"), "");
    EXPECT_EQ(Valor(t, "xLgr"), "RUA DAS FLORES ");

    // After the mask is removed, a short postal code is filled with zeros on the left to eight
    // digits: "1310-100" has seven digits and becomes 01310100. A code made up of zeros counts as
    // not given, and its value is empty.
    const struct {
        const char* cep;
        const char* esperado;
    } ceps[] = {{"00000-000", ""}, {"", ""}, {"1310-100", "01310100"}, {"1", "00000001"}};
    for (const auto& c : ceps) {
        e.CEP = QString::fromLatin1(c.cep);
        EXPECT_EQ(Valor(Emitente(e), "CEP"), c.esperado) << c.cep;
    }
    // Three outcomes are told apart. An empty phone drops the key; digits that amount to a very
    // small number, such as 0000000123, keep the key with an empty value; 00001234 is written as
    // it stands, with its leading zeros.
    const struct {
        const char* fone;
        const char* esperado;   // nullptr: no key
    } fones[] = {{"(00) 0000-0102", ""}, {"(00) 0000-0123", ""}, {"0000-1234", "00001234"}, {"", nullptr}};
    for (const auto& f : fones) {
        e.Fone = QString::fromLatin1(f.fone);
        const QString v = Valor(Emitente(e), "Fone");
        // A null expectation demands a null result, which means the key is absent. Comparing with
        // "" would not prove that.
        if (f.esperado)
            EXPECT_EQ(v, f.esperado) << f.fone;
        else
            EXPECT_TRUE(v.isNull()) << f.fone;
    }
    // Sixty characters at most in names and address; IE ISENTO gives an empty value.
    e.xNome = QString(70, QLatin1Char('N'));
    // An absent trade name or CNAE removes its key from the section, unlike an exempt
    // registration, whose key remains with nothing after the equals sign.
    e.xFant = QString();
    e.IE = QStringLiteral("ISENTO");
    e.CNAE = QString();
    const QString c = Emitente(e);
    EXPECT_EQ(Valor(c, "xNome"), QString(60, QLatin1Char('N')));
    EXPECT_FALSE(Chaves(c).contains("xFant"));
    EXPECT_FALSE(Chaves(c).contains("CNAE"));
    EXPECT_EQ(Valor(c, "IE"), "");
}

// IE is filled from the start, but with indicator 9 the writer must leave it out. With indicator 1
// it appears right after indIEDest. Email and Fone are optional too: absent while empty, and once
// filled placed after IE and at the end.
TEST_F(Escritores, DestinatarioIeSoDeContribuinte)
{
    DestinatarioAcbr d;
    d.CNPJCPF = QStringLiteral("52998224725");
    d.xNome = QStringLiteral("JOSE");
    d.indIEDest = QStringLiteral("9");
    d.IE = QStringLiteral("123");
    d.xLgr = QStringLiteral("RUA A");
    d.nro = QStringLiteral("S/N");
    d.xBairro = QStringLiteral("CENTRO");
    d.cMun = QStringLiteral("3509502");
    d.xMun = QStringLiteral("Campinas");
    d.UF = QStringLiteral("SP");
    d.CEP = QStringLiteral("13010000");
    d.cPais = QStringLiteral("1058");
    d.xPais = QStringLiteral("BRASIL");
    EXPECT_EQ(Chaves(Destinatario(d)), QStringList({"CNPJCPF", "xNome", "indIEDest", "xLgr", "nro", "xBairro", "cMun",
                                                    "xMun", "UF", "CEP", "cPais", "xPais"}));
    d.indIEDest = QStringLiteral("1");
    d.Email = QStringLiteral("a@b.c");
    d.Fone = QStringLiteral("1932221111");
    EXPECT_EQ(Chaves(Destinatario(d)), QStringList({"CNPJCPF", "xNome", "indIEDest", "IE", "Email", "xLgr", "nro",
                                                    "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "Fone"}));
}

// The braces fill the structure by position, so the order of the values must follow the order of
// its fields. The writer strips the mask from the CNPJ, replaces accented letters by plain ones,
// and drops the ordinal sign without leaving a blank: "nº 2" becomes "n 2".
TEST_F(Escritores, RetiradaReparada)
{
    RetiradaNFe r {QStringLiteral("60.746.948/0001-12"), QStringLiteral("Rua São João"), QStringLiteral("10"),
                   QStringLiteral("Galpão nº 2"), QStringLiteral("Vila Operária"), QStringLiteral("3509502"),
                   QStringLiteral("Campinas"), QStringLiteral("SP")};
    EXPECT_EQ(Retirada(r), QStringLiteral("[Retirada]\r\nCNPJCPF=60746948000112\r\nxLgr=Rua Sao Joao\r\nnro=10\r\n"
                                          "xCpl=Galpao n 2\r\nxBairro=Vila Operaria\r\ncMun=3509502\r\n"
                                          "xMun=Campinas\r\nUF=SP\r\n"));
}

// The totals arrive as decimals, while freight, insurance, discount and other expenses arrive as
// text with either a comma or a point. Null text and text that is no number both count as zero, so
// the section keeps its full set of keys.
TEST_F(Escritores, TotalComEncargosNormalizados)
{
    ValoresTotalNFe v;
    v.totais.vNF = core::Decimal::leSql(u"1234.5").value();
    v.totais.vProd = core::Decimal(1200);
    v.vIPI = core::Decimal::leSql(u"4.5").value();
    v.frete = QStringLiteral("10,555");     // rounded to 2 decimals after the normalisation
    v.seguro = QStringLiteral("1.5");
    v.desconto = QString();
    v.outras = QStringLiteral("abc");
    const QString t = TOTAL(v, 2);
    EXPECT_EQ(Chaves(t), QStringList({"vBC", "vICMS", "vICMSDeson", "vBCST", "vST", "vProd", "vFrete", "vSeg",
                                      "vDesc", "vII", "vIPI", "vPIS", "vCOFINS", "vOutro", "vNF", "vTotTrib", "vFCP",
                                      "vFCPST", "vFCPSTRet", "vIPIDevol"}));
    EXPECT_EQ(Valor(t, "vNF"), "1234,50");
    EXPECT_EQ(Valor(t, "vProd"), "1200,00");
    EXPECT_EQ(Valor(t, "vIPI"), "4,50");
    EXPECT_EQ(Valor(t, "vOutro"), "0,00");
    EXPECT_EQ(Valor(t, "vICMSDeson"), "0,00");
    // Charges are rounded to two places before being printed with the requested number: 10,555
    // becomes 10,56 and then 10,560 with three places. Printing 10,555 here would mean the first
    // rounding was lost.
    EXPECT_EQ(Valor(TOTAL(v, 3), "vFrete"), "10,560");
    EXPECT_EQ(Valor(TOTAL(v, 3), "vSeg"), "1,500");
    EXPECT_EQ(Valor(TOTAL(v, 3), "vDesc"), "0,000");
    EXPECT_EQ(Valor(TOTAL(v, 3), "vNF"), "1234,500");
}

// Without a carrier the section shrinks to the freight mode, whose code is cut from the combo
// text. Afterwards just the fields that have a value gain a key, so no empty carrier lines appear.
TEST_F(Escritores, TransportadorSemTransportadora)
{
    TransportadorNFe t;
    t.modFrete = QStringLiteral("9-Sem Ocorrência de Transporte");
    EXPECT_EQ(Transportador(t), QStringLiteral("[Transportador]\r\nmodFrete=9\r\n"));
    t.CNPJCPF = QStringLiteral("22333444000190");
    t.xNome = QStringLiteral("TRANSPORTES");
    t.Placa = QStringLiteral("ABC1D23");
    EXPECT_EQ(Chaves(Transportador(t)), QStringList({"modFrete", "CNPJCPF", "xNome", "Placa"}));
}

TEST_F(Escritores, FaturaDuplicatasEPagamento)
{
    // The original value is rebuilt from the note total, which already has the discount taken off:
    // 150 + 5 = 155. The net value is the note total itself, and the discount text 5,0004 is shown
    // as 5,000.
    const core::Decimal vNF = core::Decimal(150);
    EXPECT_EQ(FATURA(QStringLiteral("123"), vNF, QStringLiteral("5,0004"), 3),
              QStringLiteral("[FATURA]\r\nnFat=123\r\nvOrig=155,000\r\nvDesc=5,000\r\nvLiq=150,000\r\n"));

    // An exit note with a value but no installments gets a single one for the full total, due on
    // the clock's date. An entry note, or a total of zero, gets no section at all.
    EXPECT_EQ(DuplicatasNFe({}, QStringLiteral("1-Saida"), vNF, 3),
              QStringLiteral("[Duplicata001]\r\nnDup=001\r\ndVenc=17/12/2026\r\nvDup=150,000\r\n"));
    EXPECT_EQ(DuplicatasNFe({}, QStringLiteral("0-Entrada"), vNF, 3), QString());
    EXPECT_EQ(DuplicatasNFe({}, QStringLiteral("1-Saida"), core::Decimal(0), 3), QString());
    // Given installments are numbered from 001 in list order and written with their own values.
    // These add up to 150.50 against a total of 150, so nothing is adjusted to match the note.
    const QString duas = DuplicatasNFe({{QStringLiteral("05/12/2018"), QStringLiteral("100")},
                                        {QStringLiteral("10/04/2019"), QStringLiteral("50,5")}},
                                       QStringLiteral("1-Saida"), vNF, 2);
    EXPECT_EQ(duas, QStringLiteral("[Duplicata001]\r\nnDup=001\r\ndVenc=05/12/2018\r\nvDup=100,00\r\n"
                                   "[Duplicata002]\r\nnDup=002\r\ndVenc=10/04/2019\r\nvDup=50,50\r\n"));

    // Code 90 forces the paid value to zero whatever the total is. For the others the total is
    // rounded to two places first and then printed with the requested number: 150.005 gives 150.01
    // and then 150,010.
    EXPECT_EQ(PAG(QStringLiteral("90= Sem pagamento"), vNF, 3), QStringLiteral("[PAG001]\r\ntPag=90\r\nvPag=0,000\r\n"));
    EXPECT_EQ(PAG(QStringLiteral("01=Dinheiro"), core::Decimal::leSql(u"150.005").value(), 3),
              QStringLiteral("[PAG001]\r\ntPag=01\r\nvPag=150,010\r\n"));
    // The payment code is filled to two digits, so "3" becomes 03, and a missing payment form
    // becomes 00 and not an empty value.
    EXPECT_EQ(Valor(PAG(QStringLiteral("3-Cartão"), vNF, 2), "tPag"), "03");
    EXPECT_EQ(Valor(PAG(QString(), vNF, 2), "tPag"), "00");
}

// Sections with fixed text, or with keys that are written even when no value is given. In Volume
// the weights just change the point into a comma, so 10.5 becomes 10,5 without being filled to a
// number of decimals.
TEST_F(Escritores, SecoesFixas)
{
    EXPECT_EQ(infNFe(), QStringLiteral("[infNFe]\r\nversao=4.00\r\n"));
    EXPECT_EQ(Compra(), QStringLiteral("[Compra]\r\nxNEmp=\r\nxPed=\r\nxCont=\r\n"));
    EXPECT_EQ(retTrib({}), QStringLiteral("[retTrib]\r\nvRetPIS=\r\nvRetCOFINS=\r\nvRetCSLL=\r\nvBCIRRF=\r\n"
                                          "vIRRF=\r\nvBCRetPrev=\r\nvRetPrev=\r\n"));
    EXPECT_EQ(Volume(2, QStringLiteral("3"), QStringLiteral("CAIXA"), QStringLiteral("ACME"), QStringLiteral("1"),
                     QStringLiteral("10.5"), QStringLiteral("11.25")),
              QStringLiteral("[Volume002]\r\nqVol=3\r\nesp=CAIXA\r\nMarca=ACME\r\nnVol=1\r\npesoL=10,5\r\n"
                             "pesoB=11,25\r\n"));
}

// ---- Services totals and additional information ------------------------------------------

TEST(TotaisNFe, ServicosVaziosOuParciais)
{
    // When none of the three amounts is above zero, the whole section is blank. Even the date and
    // the tax regime, which are given here, are held back, while every key is still written.
    EXPECT_EQ(GeraISSQNtot(QStringLiteral("0"), QString(), QStringLiteral("abc"), QStringLiteral("05/03/2019"),
                           QStringLiteral("3")),
              QStringLiteral("[ISSQNtot]\r\nvServ=\r\nvBC=\r\nvISS=\r\nvPIS=\r\nvCOFINS=\r\ndCompet=\r\nvDeducao=\r\n"
                             "vOutro=\r\nvDescIncond=\r\nvDescCond=\r\nvISSRet=\r\ncRegTrib=\r\n"));
    // One amount above zero is enough to let the date and regime through. A zero amount stays
    // empty beside them, and values keep the decimals they came with: 100.5 becomes 100,5.
    const QString t = GeraISSQNtot(QStringLiteral("100"), QStringLiteral("100.5"), QStringLiteral("0"),
                                   QStringLiteral("05/03/2019"), QStringLiteral("3"));
    EXPECT_EQ(Valor(t, "vServ"), "100");
    EXPECT_EQ(Valor(t, "vBC"), "100,5");
    EXPECT_EQ(Valor(t, "vISS"), "");
    EXPECT_EQ(Valor(t, "dCompet"), "05/03/2019");
    EXPECT_EQ(Valor(t, "cRegTrib"), "3");
    // Only the ISS value above zero still writes every given key.
    EXPECT_EQ(Valor(GeraISSQNtot(QString(), QString(), QStringLiteral("2.5"), QStringLiteral("05/03/2019"),
                                 QStringLiteral("1")),
                    "vISS"),
              "2,5");
}

// The totals live in one shared object reached through a reference, so each field is first made
// nonzero and then checked after the reset. The two lists must name the same fields: a field
// present in the second alone would prove nothing.
TEST(TotaisNFe, ZeraTodosOsCampos)
{
    TotaisNfeAcbr& t = TOTAIS_NFE_ACBR();
    for (core::Decimal* c : {&t.vBC, &t.vICMS, &t.vBCST, &t.vST, &t.vProd, &t.vPIS, &t.vCOFINS, &t.vNF, &t.vServ,
                             &t.vTotTrib, &t.vCredICMSSN})
        *c = core::Decimal(7);
    ZeraTotaisNFe();
    for (const core::Decimal* c : {&t.vBC, &t.vICMS, &t.vBCST, &t.vST, &t.vProd, &t.vPIS, &t.vCOFINS, &t.vNF,
                                   &t.vServ, &t.vTotTrib, &t.vCredICMSSN})
        EXPECT_TRUE(c->ehZero());
}

// Adds the test database to the fixed clock. Connecting and creating the schema happen once per
// suite, and each test then starts from emptied tables. TearDown is inherited, so the clock is
// released here as well.
struct ComBanco : Relogio {
    static void SetUpTestSuite() { testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral(); }
    void SetUp() override
    {
        // Overriding SetUp replaces the base one, so it must be called by hand; without this call
        // the clock would run free and dates taken from it would change from day to day.
        Relogio::SetUp();
        // A table that a test fills must be on this list, or its rows stay behind for the next
        // test and show up in its sections.
        for (const char* t :
             {"NOTA_FISCAL_ELETRONICA", "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "CUPOM_NFE",
              "NOTA_FISCAL_CHAVES_CTE_VINCULADAS", "NOTA_FISCAL_NFP_VINCULADAS", "NOTA_FISCAL_NF_VINCULADAS",
              "NOTA_FISCAL_ELETRONICA_RETIRADA", "DUPLICATA_NFE", "TRANSPORTADORA", "TRANSPORTADORA_VEICULOS",
              "CLIENTES", "FORNECEDORES", "EMPRESAS", "CIDADES", "ESTADOS", "CONFIGURA"})
            cx().executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        impostos("S");
    }
    // Switches the setting that lets the approximate taxes text into the note. The row is replaced
    // and the configuration then loaded again, in that order, so that what is in memory matches
    // the flag just stored.
    static void impostos(const char* flag)
    {
        cx().executa("DELETE FROM CONFIGURA");
        cx().executa("INSERT INTO CONFIGURA (CONF_IMPR_IMPOSTO_CUPOM) VALUES (?)", {QString::fromLatin1(flag)});
        core::CarregaConfiguracaoGeral();
    }
};

using DadosAdicionaisNFe = ComBanco;

// A base note whose numbers are easy to follow: taxes of 31,5 on products of 100 give 31,50%.
// Tests change single fields of their own copy.
DadosAdicionaisNota NotaObs()
{
    DadosAdicionaisNota n;
    n.infoAdicional = QStringLiteral("OBS");
    n.valorTributos = QStringLiteral("31,5");
    n.totalProdutos = QStringLiteral("100");
    n.zeraTributos = QStringLiteral("N");
    n.pedido = QStringLiteral("77");
    return n;
}

// The order of the parts is order number, note text, taxes text, coupons, each followed by a blank
// where another may come. That is why the text ends in a blank when no coupons are given.
TEST_F(DadosAdicionaisNFe, PedidoNaFrenteETributos)
{
    EXPECT_EQ(GeraDadosAdicionais(NotaObs(), QString(), core::Decimal(0)),
              QStringLiteral("[DadosAdicionais]\r\ninfAdFisco=\r\n"
                             "infCpl=PEDIDO:77 OBS Valor Aproximado dos Tributos: 31,50 (31,50%) Fonte: Ibpt \r\n"));
    DadosAdicionaisNota n = NotaObs();
    n.pedido = QString();
    // The share is 1234,5 / 10000 = 12.345%, rounded to 12,35. The amount itself is printed with a
    // thousands point, unlike the values in the other sections.
    n.valorTributos = QStringLiteral("1234,5");
    n.totalProdutos = QStringLiteral("10000");
    EXPECT_EQ(TextoDadosAdicionais(n, QStringLiteral("Cupom Fiscal (Modelo,ECF,COO): 2D,1,1234/"), core::Decimal(0)),
              QStringLiteral("OBS Valor Aproximado dos Tributos: 1.234,50 (12,35%) Fonte: Ibpt "
                             "Cupom Fiscal (Modelo,ECF,COO): 2D,1,1234/"));
    // Any of three conditions suppresses the taxes text: the note's own flag set to S, an empty
    // tax amount, or the general setting switched off. The blank after the note text remains in
    // each case.
    n.zeraTributos = QStringLiteral("S");
    EXPECT_EQ(TextoDadosAdicionais(n, QString(), core::Decimal(0)), QStringLiteral("OBS "));
    n.zeraTributos = QString();
    n.valorTributos = QString();
    EXPECT_EQ(TextoDadosAdicionais(n, QString(), core::Decimal(0)), QStringLiteral("OBS "));
    impostos("N");
    EXPECT_EQ(TextoDadosAdicionais(NotaObs(), QString(), core::Decimal(0)), QStringLiteral("PEDIDO:77 OBS "));
}

// The limit of 5000 characters covers the joined text, and what overflows is lost from the end, so
// the order of the parts decides which goes first.
TEST_F(DadosAdicionaisNFe, CorteEm5000NaOrdemCertaEPlaceholder)
{
    const QString cupons = QStringLiteral("Cupom Fiscal (Modelo,ECF,COO): 2D,1,1234/2D,1,1240/");
    DadosAdicionaisNota n = NotaObs();
    // Starts with the blank that separates it from the note text. The 10 subtracted below is the
    // length of "PEDIDO:77 ", which makes prefix, note text and taxes text fill the 5000 exactly.
    const QString tributos = QStringLiteral(" Valor Aproximado dos Tributos: 31,50 (31,50%) Fonte: Ibpt");
    // Room for the note text and the taxes text only: the coupons go first.
    n.infoAdicional = QString(5000 - 10 - tributos.size(), QLatin1Char('x'));
    QString t = TextoDadosAdicionais(n, cupons, core::Decimal(0));
    EXPECT_EQ(t.size(), 5000);
    EXPECT_TRUE(t.startsWith(QStringLiteral("PEDIDO:77 xxx")));
    EXPECT_TRUE(t.endsWith(tributos)) << "the blank before the coupons is cut with them";
    // Longer: the taxes text goes too, then the note text; the order number stays.
    n.infoAdicional = QString(4995, QLatin1Char('y'));
    t = TextoDadosAdicionais(n, cupons, core::Decimal(0));
    EXPECT_EQ(t, QStringLiteral("PEDIDO:77 ") + QString(4990, QLatin1Char('y')));

    n = NotaObs();
    // Each occurrence of the placeholder is replaced by the credit amount, with two decimals and a
    // thousands point. The match is by exact case, so the lowercase form remains as ordinary text.
    n.infoAdicional = QStringLiteral("Crédito <CREDITO_ICMS> e <CREDITO_ICMS>; <credito_icms> fica");
    t = TextoDadosAdicionais(n, QString(), core::Decimal::leSql(u"12.5").value());
    EXPECT_TRUE(t.contains(QStringLiteral("Crédito 12,50 e 12,50; <credito_icms> fica"))) << t.toStdString();
    n.infoAdicional = QStringLiteral("<CREDITO_ICMS>");
    EXPECT_TRUE(TextoDadosAdicionais(n, QString(), core::Decimal(1234567)).contains(QStringLiteral("1.234.567,00")));
}

// Text typed by a user may hold line breaks followed by something that looks like a section or a
// key. The result must still be one header with two keys, since a break that got through would
// start a new section in the data file.
TEST_F(DadosAdicionaisNFe, TextoComQuebrasESecoesNaoAbreLinhas)
{
    DadosAdicionaisNota n;
    QString texto = QStringLiteral("linha um\r\n[Emitente]\r\nCNPJCPF=99\ttab\r\n");
    while (texto.size() < 5000)
        texto += QStringLiteral("mais \r\n[PAG001]\n");
    // The order number prefix is added to a text that is already 5000 long, so this also checks
    // that the limit holds after the breaks are replaced.
    n.infoAdicional = texto.left(5000);
    n.pedido = QStringLiteral("7\r\n[X]");
    const QString s = GeraDadosAdicionais(n, QString(), core::Decimal(0));
    ConfereArquivo(s);
    EXPECT_EQ(Cabecalhos(s), QStringList({"[DadosAdicionais]"}));
    EXPECT_EQ(Chaves(s), QStringList({"infAdFisco", "infCpl"}));
    EXPECT_EQ(Valor(s, "infCpl").size(), 5000);
    // CR, LF and tab each turn into one blank, so a CR LF pair leaves two. The bracketed names
    // survive as plain text inside the value.
    EXPECT_TRUE(Valor(s, "infCpl").startsWith(QStringLiteral("PEDIDO:7  [X] linha um  [Emitente]  CNPJCPF=99 tab")));
}

TEST_F(DadosAdicionaisNFe, ListaDeCupons)
{
    // The note key is the series in three digits followed by the number in nine. Two of the four
    // rows are decoys: 9999 has the same key but another issuer, and 8888 belongs to the next
    // note.
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_CODIGO, CUP_MODELO, NFE_EMI, CUP_NUMECF, CUP_CUPOM) VALUES "
                 "('001000000123', '1234', '2D', '1', '1', 'a'), ('001000000123', '1240', '2D', '1', '1', 'b'), "
                 "('001000000123', '9999', '2D', '2', '1', 'c'), ('001000000124', '8888', '2D', '1', '1', 'd')");
    EXPECT_EQ(ListaCuponsNFe(QStringLiteral("001000000123"), QStringLiteral("1")),
              QStringLiteral("Cupom Fiscal (Modelo,ECF,COO): 2D,1,1234/2D,1,1240/"));
    // Without coupons the result is empty, with no title left standing alone in the additional
    // information.
    EXPECT_EQ(ListaCuponsNFe(QStringLiteral("001000000125"), QStringLiteral("1")), QString());
}

// ---- Whole notes ---------------------------------------------------------------------------

struct NotasNFe : ComBanco {
    // The base SetUp has to run first because it empties these same tables. The rows are written
    // the way users type them, with accents, masks and the house number inside the street column.
    // Issuer and supplier name their city in text, while the customer refers to it by code.
    void SetUp() override
    {
        ComBanco::SetUp();
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3509502', 'SP', 'CAMPINAS'), ('4302600', 'RS', 'BOM JESUS')");
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO')");
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_IE, EMP_CNPJ, EMP_REGIME, EMP_END, EMP_BAI, "
                     "EMP_CID, EMP_IM, EMP_UF, EMP_CEP, EMP_TEL1, EMP_CNAE) VALUES (1, 'Comércio Ação Ltda', "
                     "'110.042.490.114', '11.222.333/0001-81', '1', 'Rua das Flores 1234', 'Centro', 'São Paulo', "
                     "'', 'SP', '01310-100', '(11) 3333-4444', '4711302')");
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLITIPO, CLICNPJ, CLINOM, CLIRAZ, CLIEND, CLIIE, CLIBAI, "
                     "CLICID_COD, CLIUF, CLICEP, CLITEL, CLIEMAIL) VALUES (7, 'J', '60.746.948/0001-12', "
                     "'Mercado Bom', 'Mercado Bom Preço Ltda', 'Av. Brasil 500', 'ISENTO', 'Jardim América', "
                     "'3509502', 'SP', '13010-000', '(19) 3222-1111', 'compras@bom.com.br')");
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ, FORCPF, FOREND, FORBAI, FORCID, FORUF, "
                     "FORCEP, FORTEL1, FORIE, FORMAIL) VALUES (9, 'Indústria Sul', '88.777.666/0001-55', '', "
                     "'Rua da Praia 50', 'Centro', 'BOM JESUS', 'RS', '95290-000', '(54) 3237-1000', "
                     "'123.456.789', '')");
    }

    // The exit note 1/123 of firm 1: three references, pick-up place, carrier
    // with vehicle, no installments, cash payment, order number and taxes text.
    static void notaSaida()
    {
        cx().executa(
            "INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_DTEMISS, NFE_NATUOPER, "
            "NFE_TIPODOC, NFE_FORMAPAG, NFE_FORMAEMISS, NFE_FINALIDADEEMISS, NFE_UF, NFE_DESTTIPO, "
            "NFE_DESTINATARIO, NFE_MODFRETE, NFE_VALORFRETE, NFE_VALORSEGURO, NFE_VALDESCONTO, NFE_OUTRASDESP, "
            "NFE_TRANS, NFE_placa, NFE_uf_placa, NFE_TIPO_VENDA, NFE_TIPO_CONSUMIDOR, NFE_PEDIDO, NFE_INFOADD, "
            "NFE_VAL_TRIBUTOS, NFE_TOTALPRODUTOS, NFE_ZERA_TRIBUTOS) VALUES (1, 123, '1', '2019-03-05 10:20:30', "
            "'Venda de mercadoria', '1-Saida', '01=Dinheiro', '1 - Normal', '1-Normal', 'SP', 'C', '7', "
            "'0-Por conta do emitente', 10.5, 0, 5, 2.25, '3', 'ABC1D23', 'SP', '1=Operação presencial;', "
            "'1-Consumidor final', '77', 'OBS', 31.5, 100, 'N')");
        // The first row writes the note's series, number and issuer with leading zeros that the
        // note itself lacks, and must still be found. The second belongs to note 124 and must stay
        // out, which the count of NFRef sections confirms.
        cx().executa("INSERT INTO NOTA_FISCAL_CHAVES_NFE_VINCULADAS (VINC_NFE_SERIE, VINC_NFE_NUMERO, "
                     "VINC_NFE_EMITENTE, VINC_NFE_CHAVE) VALUES ('001', '0123', '01', "
                     "'35190311222333000181550010000000451000000457'), ('1', '124', '1', 'DE OUTRA NOTA')");
        cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_CODIGO, CUP_MODELO, NFE_EMI, CUP_NUMECF, CUP_CUPOM) "
                     "VALUES ('001000000123', '1234', '2D', '1', '1', 'a')");
        cx().executa("INSERT INTO NOTA_FISCAL_NFP_VINCULADAS (VINC_NFP_SERIE, VINC_NFP_NUMERO, VINC_NFP_EMITENTE, "
                     "VINC_NFP_CODIGO_UF, VINC_NFP_AAMM, VINC_NFP_CNPJCPF, VINC_NFP_IE, VINC_NFP_SERIE_NFP, "
                     "VINC_NFP_NUMERO_NFP, VINC_NFP_MODELO) VALUES ('1', '123', '1', '35', '11/18', "
                     "'52998224725', '110042490114', '1', '55', '04')");
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_RETIRADA (RETIRADA_SERIE_NFE, RETIRADA_NUMERO_NFE, "
                     "RETIRADA_EMITENTE_NFE, RETIRADA_CNPJCPF, RETIRADA_ENDERECO, RETIRADA_NUMERO, "
                     "RETIRADA_COMPLEMENTO, RETIRADA_BAIRRO, RETIRADA_COD_CIDADE, RETIRADA_CIDADE, RETIRADA_UF) "
                     "VALUES ('001', '000000123', '1', '22.333.444/0001-90', 'Rua São João', '10', 'Galpão 2', "
                     "'Vila Operária', '3509502', 'Campinas', 'SP')");
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc, trans_ie, trans_uf, "
                     "trans_cid, trans_end) VALUES ('3', 'TRANSPORTES RAPIDOS LTDA', '22.333.444/0001-90', "
                     "'123456789', 'SP', 'CAMPINAS', 'RUA UM 1')");
        // The same plate is registered in two states, so plate and state together pick the
        // vehicle. The note asks for SP.
        cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_placa, veic_uf, veic_rntc) VALUES "
                     "('3', 'ABC1D23', 'SP', '12345678'), ('3', 'ABC1D23', 'RJ', '99999999')");
    }

    // The entry note 2/5000 of firm 1 from a supplier of another state, sent in
    // contingency: a CT-e key and a model 1 note referenced, no carrier, two
    // installments, no payment.
    static void notaEntrada()
    {
        cx().executa(
            "INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_DTEMISS, NFE_NATUOPER, "
            "NFE_TIPODOC, NFE_FORMAPAG, NFE_FORMAEMISS, NFE_FINALIDADEEMISS, NFE_UF, NFE_DESTTIPO, "
            "NFE_DESTINATARIO, NFE_MODFRETE, NFE_VALORFRETE, NFE_VALORSEGURO, NFE_VALDESCONTO, NFE_OUTRASDESP, "
            "NFE_TRANS, NFE_TIPO_VENDA, NFE_TIPO_CONSUMIDOR, NFE_PEDIDO, NFE_INFOADD, NFE_VAL_TRIBUTOS, "
            "NFE_TOTALPRODUTOS, NFE_ZERA_TRIBUTOS) VALUES (2, 5000, '1', '2019-03-05 08:00:00', "
            "'Compra para comercialização', '0-Entrada', '90= Sem pagamento', '6-Contingência SVC-AN', "
            "'1-Normal', 'SP', 'F', '9', '9-Sem Ocorrência de Transporte', 0, 0, 0, 0, '', "
            "'0=Não se aplica;', '0-Normal', '', 'Crédito de ICMS: <CREDITO_ICMS>', 0, 1234.5, 'S')");
        cx().executa("INSERT INTO NOTA_FISCAL_CHAVES_CTE_VINCULADAS (VINC_CTE_SERIE, VINC_CTE_NUMERO, "
                     "VINC_CTE_EMITENTE, VINC_CTE_CHAVE) VALUES ('2', '5000', '1', "
                     "'35190322333444000190570010000000011000000010')");
        cx().executa("INSERT INTO NOTA_FISCAL_NF_VINCULADAS (VINC_NF_SERIE, VINC_NF_NUMERO, VINC_NF_EMITENTE, "
                     "VINC_NF_CODIGO_UF, VINC_NF_AAMM, VINC_NF_CNPJ, VINC_NF_SERIE_NF, VINC_NF_NUMERO_NF) VALUES "
                     "('2', '5000', '1', '43', '03/19', '88777666000155', '1', '321')");
        // The two installments of 617.25 add up to the note total of 1234.50, and the first in
        // number falls due after the second. The third row belongs to issuer 2 and must not be
        // written.
        cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) VALUES "
                     "('002000005000', '1', '1', '10/04/2019', 617.25), ('002000005000', '2', '1', '05/12/2018', "
                     "617.25), ('002000005000', '3', '2', '01/01/2019', 1)");
    }

    // The document sections of a note, with the loaders run first as the run does.
    static QString secoes(const QString& serie, const QString& numero, const FechamentoNFe& valores, int casas)
    {
        const auto nota = NotaNFe::Le(QStringLiteral("1"), serie, numero);
        EXPECT_TRUE(nota.has_value());
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and this return keeps the empty optional from being dereferenced.
        if (!nota)
            return {};
        testsupport::ScriptedInteraction si;   // any message fails the test
        // The loaders fill shared issuer and recipient sets, which the section writers are handed
        // below. They must therefore run for this note before any text is written.
        EXPECT_TRUE(CarregaEmitenteNFe((*nota)["NFE_EMITENTE"]));
        const bool dest = CarregaDestinatarioNFe((*nota)["NFE_DESTINATARIO"], (*nota)["NFE_DESTTIPO"]);
        si.verifyDone();
        // If the recipient was not loaded, a null pointer is passed so that the shared set, which
        // may hold the recipient of an earlier note, is not written by mistake.
        return SecoesAberturaNFe(*nota, EMITENTE_ACBR(), dest ? &DESTINATARIO_ACBR() : nullptr)
            + SecoesFechamentoNFe(*nota, valores, casas);
    }

    // Compares a text with its stored file byte by byte, after conversion to the code page. On a
    // difference the new bytes are saved under the same name in the working directory, ready to be
    // compared with the stored ones.
    static void confereGuardado(const QString& nome, const QString& texto)
    {
        ConfereArquivo(texto);
        QFile guardado(QStringLiteral(KORVANTO_GOLDEN_NFE "/") + nome);
        // Opened without the text flag, so CR LF pairs reach the comparison untouched on every
        // platform. The ASSERT ends this helper alone; the calling test goes on to its header
        // check.
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly)) << nome.toStdString();
        const QByteArray esperado = guardado.readAll();
        const QByteArray escrito = ArquivoNFeCp1252(texto);
        if (escrito != esperado) {
            QFile saida(nome);
            if (saida.open(QIODevice::WriteOnly))
                saida.write(escrito);
        }
        EXPECT_EQ(escrito, esperado) << "written to " << nome.toStdString() << " in the test's folder";
    }
};

// Closing values that agree with the row written by notaSaida: products 100 + IPI 42.25 + freight
// 10.50 + other expenses 2.25 - discount 5 = 150. A change to one of them should be carried
// through to the row and the stored text.
FechamentoNFe ValoresSaida()
{
    FechamentoNFe v;
    v.totais.vBC = core::Decimal(100);
    v.totais.vICMS = core::Decimal(18);
    v.totais.vProd = core::Decimal(100);
    v.totais.vNF = core::Decimal(150);
    v.totais.vTotTrib = core::Decimal::leSql(u"31.5").value();
    v.totais.vPIS = core::Decimal::leSql(u"0.65").value();
    v.totais.vCOFINS = core::Decimal(3);
    v.vIPI = core::Decimal::leSql(u"42.25").value();
    v.regime = QStringLiteral("1");
    return v;
}

// Goods of 1134.50 and services of 100 make the total of 1234.50, which the two installments
// share. The credit of 12.50 is what replaces the placeholder in the note's text.
FechamentoNFe ValoresEntrada()
{
    FechamentoNFe v;
    v.totais.vProd = core::Decimal::leSql(u"1134.5").value();
    v.totais.vNF = core::Decimal::leSql(u"1234.5").value();
    v.totais.vServ = core::Decimal(100);
    v.totais.vCredICMSSN = core::Decimal::leSql(u"12.5").value();
    v.baseIss = QStringLiteral("100");
    v.valorIss = QStringLiteral("0");
    v.regime = QStringLiteral("1");
    return v;
}

// Run with three decimals. No installment is stored for this note, so its [Duplicata001] is the
// automatic one for the full total. The header list repeats the section order, so a wrong order is
// visible without reading the stored file.
TEST_F(NotasNFe, SaidaIgualAoTextoGuardado)
{
    notaSaida();
    const QString t = secoes("1", "123", ValoresSaida(), 3);
    confereGuardado(QStringLiteral("saida.ini"), t);
    EXPECT_EQ(Cabecalhos(t), QStringList({"[infNFe]", "[Identificacao]", "[NFRef001]", "[NFRef002]", "[NFRef003]",
                                          "[Emitente]", "[Destinatario]", "[Retirada]", "[TOTAL]", "[ISSQNtot]",
                                          "[retTrib]", "[Transportador]", "[FATURA]", "[Duplicata001]", "[PAG001]",
                                          "[DadosAdicionais]", "[Compra]"}));
}

// Run with two decimals. Without a pick-up row there is no [Retirada], whereas [PAG001] is written
// even though the payment form says there is none.
TEST_F(NotasNFe, EntradaIgualAoTextoGuardado)
{
    notaEntrada();
    const QString t = secoes("2", "5000", ValoresEntrada(), 2);
    confereGuardado(QStringLiteral("entrada.ini"), t);
    EXPECT_EQ(Cabecalhos(t), QStringList({"[infNFe]", "[Identificacao]", "[NFRef001]", "[NFRef002]", "[Emitente]",
                                          "[Destinatario]", "[TOTAL]", "[ISSQNtot]", "[retTrib]", "[Transportador]",
                                          "[FATURA]", "[Duplicata001]", "[Duplicata002]", "[PAG001]",
                                          "[DadosAdicionais]", "[Compra]"}));
}

// The totals are one shared object for all notes, so values of one could slip into the next. The
// second note sets nothing but its total, which leaves any leftover from the first visible.
TEST_F(NotasNFe, DuasNotasNaoMisturamTotais)
{
    notaSaida();
    notaEntrada();
    // As the run does: clear, fill, write; then the next note.
    ZeraTotaisNFe();
    TOTAIS_NFE_ACBR().vNF = core::Decimal(150);
    TOTAIS_NFE_ACBR().vServ = core::Decimal(80);
    TOTAIS_NFE_ACBR().vCredICMSSN = core::Decimal(9);
    FechamentoNFe a;
    a.totais = TOTAIS_NFE_ACBR();
    const QString primeira = SecoesFechamentoNFe(*NotaNFe::Le("1", "1", "123"), a, 3);
    // Without this reset the services of 80 and the credit of 9 from the first note would still be
    // there when the second is written.
    ZeraTotaisNFe();
    TOTAIS_NFE_ACBR().vNF = core::Decimal::leSql(u"1234.5").value();
    FechamentoNFe b;
    b.totais = TOTAIS_NFE_ACBR();
    const QString segunda = SecoesFechamentoNFe(*NotaNFe::Le("1", "2", "5000"), b, 3);
    EXPECT_EQ(Valor(primeira, "vNF"), "150,000");
    EXPECT_EQ(Valor(segunda, "vNF"), "1234,500");
    EXPECT_EQ(Valor(segunda, "vServ"), "") << "the first note's services do not reach the second";
    EXPECT_TRUE(Valor(segunda, "infCpl").startsWith(QStringLiteral("Crédito de ICMS: 0,00")));
    EXPECT_EQ(Cabecalhos(segunda).count(QStringLiteral("[Duplicata001]")), 1);
}

// A note with hardly any data must still give a well-formed file. The linked rows exist but hold
// empty values, so their sections have to appear with nothing to put in them.
TEST_F(NotasNFe, NuloEmTodaColunaLida)
{
    // Only the key columns of the note are filled; no register row at all.
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE) VALUES (3, 1, '1')");
    cx().executa("INSERT INTO NOTA_FISCAL_CHAVES_NFE_VINCULADAS (VINC_NFE_SERIE, VINC_NFE_NUMERO, "
                 "VINC_NFE_EMITENTE, VINC_NFE_CHAVE) VALUES ('3', '1', '1', '')");
    cx().executa("INSERT INTO NOTA_FISCAL_NF_VINCULADAS (VINC_NF_SERIE, VINC_NF_NUMERO, VINC_NF_EMITENTE, "
                 "VINC_NF_SERIE_NF, VINC_NF_NUMERO_NF) VALUES ('3', '1', '1', '', '')");
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_RETIRADA (RETIRADA_SERIE_NFE, RETIRADA_NUMERO_NFE, "
                 "RETIRADA_EMITENTE_NFE) VALUES ('003', '000000001', '1')");
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE) VALUES ('003000000001', '1', '1')");
    // Every other column of the note to NULL where the table allows it (the
    // tables this program creates give defaults instead).
    const core::Registros colunas = cx().consulta("SELECT * FROM NOTA_FISCAL_ELETRONICA");
    for (const QString& c : colunas.nomesColunas()) {
        // These three columns are how the note is found again below, so they keep their values.
        if (c.compare("NFE_SERIE", Qt::CaseInsensitive) == 0 || c.compare("NFE_NUMERO", Qt::CaseInsensitive) == 0
            || c.compare("NFE_EMITENTE", Qt::CaseInsensitive) == 0)
            continue;
        try {
            // The update has no condition because this is the one note in the table. A column that
            // refuses NULL throws and simply keeps its value; each column has its own statement so
            // that one refusal does not stop the rest.
            cx().executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET %1 = NULL").arg(c));
        } catch (const std::exception&) {
        }
    }
    // With the taxes text switched off, the additional information is reduced to the blank that
    // follows the empty note text, as the last check expects.
    impostos("N");
    const auto nota = NotaNFe::Le("1", "3", "1");
    ASSERT_TRUE(nota.has_value());
    // The issuer and closing sets are default constructed, and the register loaders are not run,
    // since no register row exists for this note.
    const QString t = SecoesAberturaNFe(*nota, EmitenteAcbr{}, &DESTINATARIO_ACBR())
        + SecoesFechamentoNFe(*nota, FechamentoNFe{}, 3);
    ConfereArquivo(t);
    EXPECT_EQ(Cabecalhos(t), QStringList({"[infNFe]", "[Identificacao]", "[NFRef001]", "[NFRef002]", "[Emitente]",
                                          "[Destinatario]", "[Retirada]", "[TOTAL]", "[ISSQNtot]", "[retTrib]",
                                          "[Transportador]", "[FATURA]", "[Duplicata001]", "[PAG001]",
                                          "[DadosAdicionais]", "[Compra]"}));
    EXPECT_EQ(Valor(t, "dhEmi"), "");
    EXPECT_EQ(Valor(t, "tpNF"), "");
    EXPECT_EQ(Valor(t, "AAMM"), "");
    EXPECT_EQ(Valor(t, "modFrete"), "");
    EXPECT_EQ(Valor(t, "vFrete"), "0,000");
    EXPECT_EQ(Valor(t, "dVenc"), "");
    EXPECT_EQ(Valor(t, "vDup"), "0,000");
    EXPECT_EQ(Valor(t, "tPag"), "00");
    EXPECT_EQ(Valor(t, "infCpl"), " ");
}

// The same idea as for the additional information, but with breaks stored in several tables and a
// whole note written from them. Texts are bound as parameters so that the control characters reach
// the columns unchanged.
TEST_F(NotasNFe, QuebrasNosTextosGravados)
{
    notaSaida();
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_NATUOPER = ?, NFE_INFOADD = ?",
                 {QStringLiteral("Venda\r\n[Emitente]"), QStringLiteral("Obs\r\nxNome=INVASOR\n[Compra]")});
    cx().executa("UPDATE CLIENTES SET CLIRAZ = ?", {QStringLiteral("Mercado Bom\r\n[PAG001]")});
    cx().executa("UPDATE EMPRESAS SET EMP_NOM = ?", {QStringLiteral("Loja Ação\nFone=1")});
    cx().executa("UPDATE TRANSPORTADORA SET trans_razao = ?", {QStringLiteral("Trans\tporte\r")});
    const QString t = secoes("1", "123", ValoresSaida(), 3);
    ConfereArquivo(t);
    // The same 17 sections as in the exit note with ordinary texts; one more would mean that a
    // stored text had opened a section.
    EXPECT_EQ(Cabecalhos(t).size(), 17);
    EXPECT_EQ(t.count(QStringLiteral("\r\n[Emitente]\r\n")), 1);
    // One name each for issuer, recipient and carrier. The fourth, typed into the note text, must
    // not start a line. Phones number two, for issuer and recipient, since the one hidden in the
    // firm's name must stay within that name.
    EXPECT_EQ(t.count(QStringLiteral("\r\nxNome=")), 3);
    EXPECT_EQ(t.count(QStringLiteral("\r\nFone=")), 2);
    EXPECT_EQ(Valor(t, "natOp"), QStringLiteral("Venda  [Emitente]"));
    // The first xNome in the file is the issuer's. Loading puts the firm's name in capitals
    // without accents, and the line feed becomes a single blank.
    EXPECT_EQ(Valor(t, "xNome"), QStringLiteral("LOJA ACAO FONE=1"));
    EXPECT_TRUE(Valor(t, "infCpl").startsWith(QStringLiteral("PEDIDO:77 Obs  xNome=INVASOR [Compra] Valor")));
}

// Texts from outside the code page cannot be stored in the latin1 tables; they
// reach the writers from the value sets and the note's values.
TEST_F(Escritores, EmojiViraUmBranco)
{
    EmitenteAcbr e = EmitenteExemplo();
    e.xNome = QStringLiteral("LOJA 🛒 BOA\r\n[Destinatario]");
    e.xFant = QStringLiteral("🛒");
    e.xBairro = QStringLiteral("Bairro ŁÓDŹ");
    const QString emitente = Emitente(e);
    // The emoji is one blank between the two typed ones, hence three in a row, and the CR LF gives
    // two more. In the district Ł and Ź become blanks while Ó, which the code page has, is kept
    // with its accent.
    EXPECT_EQ(Valor(emitente, "xNome"), QStringLiteral("LOJA   BOA  [Destinatario]"));
    EXPECT_EQ(Valor(emitente, "xFant"), QStringLiteral(" "));
    EXPECT_EQ(Valor(emitente, "xBairro"), QStringLiteral("Bairro  ÓD "));
    // Sixty characters counted after the cleaning: a pair of surrogates is one.
    e.xNome = QString(59, QLatin1Char('A')) + QStringLiteral("😀Z");
    // 59 letters, the emoji and Z are 62 UTF-16 units but 61 characters once the pair has become
    // one blank. The cut at 60 therefore keeps the blank and drops the Z.
    EXPECT_EQ(Valor(Emitente(e), "xNome"), QString(59, QLatin1Char('A')) + QLatin1Char(' '));

    IdentificacaoNFe ide;
    ide.natOp = QStringLiteral("Venda 😀");
    ide.tipoDoc = QStringLiteral("😀");
    DadosAdicionaisNota n;
    n.infoAdicional = QStringLiteral("Obs 🚚");
    const QString arquivo = JuntaSecoesNFe({Identificacao(ide), Emitente(EmitenteExemplo()),
                                            DadosAdicionais(QString(), n.infoAdicional)});
    ConfereArquivo(arquivo);
    EXPECT_EQ(Valor(arquivo, "natOp"), QStringLiteral("Venda  "));
    EXPECT_EQ(Valor(arquivo, "tpNF"), QStringLiteral(" "));
    EXPECT_EQ(Valor(arquivo, "infCpl"), QStringLiteral("Obs  "));
    // None of the input texts contains a question mark, so one in the bytes could only come from a
    // character the conversion had no code for.
    EXPECT_FALSE(ArquivoNFeCp1252(arquivo).contains('?')) << "nothing became a question mark";
}

} // namespace
