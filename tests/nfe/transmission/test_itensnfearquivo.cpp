// The item sections of the NF-e data file: the product line, the CEST lookup,
// the ICMS group with the destination state's share, the PIS, COFINS and IPI
// groups, the statements a large note costs, and whole fixture notes against
// the blocks kept in golden/nfe.
#include "nfe/transmission/arquivonfe.h"
#include "nfe/transmission/cestnfe.h"
#include "nfe/transmission/execucaoitensnfe.h"
#include "nfe/transmission/icmsnfe.h"
#include "nfe/transmission/itensnfearquivo.h"
#include "nfe/transmission/pisconfinsnfe.h"
#include "nfe/transmission/secoesnfe.h"
#include "nfe/transmission/totaisnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/inserevarios.h"
#include "support/bancodeteste.h"
#include "linhasini.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nfe::transmission;

namespace {

// The fixtures write through the same general connection that the readers under test use. The
// statement count taken by questoes() depends on this, because that counter belongs to one session
// and would miss queries sent through another connection.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The key shared by every fixture row of ITEM_NFE and by the LeItensNFe calls below. Changing it
// in only one of the two places makes the reader find no items.
const QString Nota = QStringLiteral("001000000123");
const QString Emitente = QStringLiteral("1");

// Finds one key of one section by scanning the text line by line. A missing key gives a null
// string and a key without a value gives an empty one, but Qt compares the two as equal. An
// expectation of "" therefore also passes when the key or its section is absent; the tests that
// must prove a key is present compare Chaves() or Cabecalhos() instead.
QString Valor(const QString& texto, const QString& secao, const QString& chave)
{
    // Each header line recomputes this flag, so a key is matched only between its own header and
    // the next one. The "=" is part of the prefix searched for, otherwise asking for vBC could
    // stop at vBCST. If a section occurs twice, the first match is returned.
    bool dentro = false;
    for (const QString& l : texto.split(QStringLiteral("\r\n"))) {
        if (l.startsWith(QLatin1Char('[')))
            dentro = l == QLatin1Char('[') + secao + QLatin1Char(']');
        else if (dentro && l.startsWith(chave + QLatin1Char('=')))
            return l.mid(chave.size() + 1);
    }
    return QString();   // null: no such key
}

using linhasini::Cabecalhos;
using linhasini::Chaves;

// Every key line of a section whose value is not empty, "key=value".
QStringList Preenchidas(const QString& texto)
{
    // Headers are dropped, so keys of several sections come back mixed in one list. Pass the text
    // of a single section, or cut it out first as the exit note test does for PIS001. A line
    // counts as empty when it ends in "=", which means a value that itself ended in "=" would be
    // dropped too.
    QStringList p;
    for (const QString& l : texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!l.startsWith(QLatin1Char('[')) && !l.endsWith(QLatin1Char('=')))
            p << l;
    return p;
}

// An item row in memory, as the item query would give it (doubles for the
// number columns).
ItemNFe Item(std::initializer_list<std::pair<const char*, QVariant>> colunas)
{
    // The item number starts as 1, so a row that names no number is written to the sections ending
    // in 001. The given columns are defined afterwards, so a test that names ITEMNFE_ITEM replaces
    // the default, as the product line test does with 7.
    ItemNFe i;
    i.define(QStringLiteral("ITEMNFE_ITEM"), QStringLiteral("1"));
    for (const auto& [c, v] : colunas)
        i.define(QString::fromLatin1(c), v);
    return i;
}

// The expected texts carry no trailing zeros: 18, 7.6, 1000.004. Comparing this form shows digits
// beyond the cents that a two-decimal text would hide, which the tests of unrounded totals rely
// on.
QString DecimalTexto(const core::Decimal& d) { return d.textoExato(6, true); }

// Fills just the three header columns that the item tests vary. The emission date stays a text, so
// a test can hand over a date with a time, a null one or plain words such as "sem data".
NotaNFe NotaDe(const QString& pedido, const QString& zera, const QString& emissao)
{
    NotaNFe n;
    n.define(QStringLiteral("NFE_PEDIDO"), pedido);
    n.define(QStringLiteral("NFE_ZERA_TRIBUTOS"), zera);
    n.define(QStringLiteral("NFE_DTEMISS"), emissao);
    return n;
}

// ---- Pure rules --------------------------------------------------------------------------

// One column object read on rows of different queries, on a row built in
// memory and on a row that gained a column: each row gives its own value,
// whatever row the object read last.
TEST(LinhaItemNFe, ColunaLidaEmLinhasDeConsultasDiferentes)
{
    // ITEMNFE_CST stands at position 1 in this query and at position 3 in the next one, where
    // position 1 holds the same name in lower case with the value "x". A position remembered from
    // one query and used on the other would read "x" instead of "500".
    const QList<ItemNFe> primeira = ItemNFe::DasLinhas(
        {"ITEMNFE_COD", "ITEMNFE_CST", "PROD_CST"}, {{"A1", "60", "10"}, {"A2", "00", QVariant()}});
    // the same names at other places, and a name given twice (its last value counts)
    const QList<ItemNFe> segunda = ItemNFe::DasLinhas(
        {"PROD_CST", "itemnfe_cst", "ITEMNFE_COD", "ITEMNFE_CST"}, {{"20", "x", "B1", "500"}});
    const ItemNFe memoria = Item({{"ITEMNFE_COD", "C1"}});
    // The copy gains a column and gets another CST. Both rows of the first query are read again
    // through the same column objects, and must still show their own CST and no ITEMNFE_NOVO, so a
    // change to the copy must not reach the rows it came from.
    ItemNFe ganhou = primeira[0];
    ganhou.define("itemnfe_novo", 7.5);
    ganhou.define("ITEMNFE_CST", "101");

    // These objects are built once, outside the loop, and the cases alternate between rows of
    // different origin. Building them inside the loop would make every read a first read and the
    // test would no longer prove anything about reuse.
    const ItemNFe::Coluna cst("ITEMNFE_CST"), minuscula("prod_cst"), nova("ITEMNFE_NOVO");
    const struct {
        const ItemNFe* linha;
        const char* cst;
        const char* prodCst;
        QVariant nova;
    } casos[] = {
        {&primeira[0], "60", "10", {}},
        {&segunda[0], "500", "20", {}},
        {&primeira[1], "00", "", {}},
        {&memoria, "", "", {}},
        {&ganhou, "101", "10", 7.5},
        {&primeira[0], "60", "10", {}},   // the row it was taken from keeps its values and names
        {&segunda[0], "500", "20", {}},
    };
    // Each row is read by a column object and by a plain name in mixed case, and both must agree.
    // The bracket operator gives text, empty for a Null or missing column, while valor() gives the
    // variant, which is invalid when the row lacks the column.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha->valor(QStringLiteral("ITEMNFE_COD")).toString().toStdString());
        EXPECT_EQ((*c.linha)[cst], QString::fromLatin1(c.cst));
        EXPECT_EQ((*c.linha)[QStringLiteral("Itemnfe_Cst")], QString::fromLatin1(c.cst));
        EXPECT_EQ((*c.linha)[minuscula], QString::fromLatin1(c.prodCst));
        EXPECT_EQ(c.linha->valor(nova), c.nova);
        EXPECT_EQ(c.linha->valor(QStringLiteral("ITEMNFE_NOVO")), c.nova);
    }
    EXPECT_FALSE(memoria.valor(cst).isValid()) << "a column the row lacks";
}

// The rates come rounded to two decimals, half away from zero; the first row of an origin counts.
TEST(PartilhaNFe, AliquotaArredondadaADuasCasas)
{
    // The rates are given as text because a double cannot hold 17.505 exactly, and the half could
    // then round either way. 17.505 becomes 17.51 and -0.125 becomes -0.13, away from zero. The
    // second MG to MG rate, 4, is ignored since the pair is already defined. leSql gives an
    // optional that is dereferenced unchecked, so these literals must be readable numbers.
    TabelaAliquotas a;
    a.define("MG", "MG", *core::Decimal::leSql(u"17.505"));
    a.define("MG", "MG", core::Decimal(4));
    a.define("SP", "MG", *core::Decimal::leSql(u"12.344"));
    a.define("RS", "MG", *core::Decimal::leSql(u"-0.125"));
    EXPECT_EQ(DecimalTexto(a.aliquota("MG", "MG")), "17.51");
    EXPECT_EQ(DecimalTexto(a.aliquota(" mg", "mg ")), "17.51");
    EXPECT_EQ(DecimalTexto(a.aliquota("SP", "MG")), "12.34");
    EXPECT_EQ(DecimalTexto(a.aliquota("RS", "MG")), "-0.13");
    EXPECT_EQ(DecimalTexto(a.aliquota("MG", "SP")), "0");
}

// Keys of every shape find the rate defined under them, the same in hundredths:
// two letters in any case and with blanks, a letter that becomes A to Z only
// in upper case, keys of other lengths, a pair of one of each.
TEST(PartilhaNFe, AliquotaPorChavesDeQualquerForma)
{
    // Keys are matched after trimming and upper-casing, so " sp" defined here answers to "SP" and
    // "sp ". A pair that was not defined has the rate 0 in both forms. It is not reported as
    // missing, so a caller cannot tell an absent pair from a true zero.
    TabelaAliquotas a;
    a.define(" sp", "Mg", *core::Decimal::leSql(u"12.344"));
    a.define("EX", "EXTERIOR", core::Decimal(5));
    a.define("S1", "MG", core::Decimal(3));
    a.define(QString::fromUtf8("\u017Fc"), "MG", core::Decimal(9));   // long s: "SC" in upper case
    // This rate is too large for the hundredths form, which answers with an empty optional while
    // aliquota() still returns the full number. Callers of aliquotaEmCentesimos must handle that
    // empty answer and not take it for zero.
    a.define("SP", "RJ", core::Decimal(10000000000000000LL));
    const struct {
        QString origem, destino;
        const char* aliquota;
        std::optional<long long> centesimos;
    } casos[] = {
        {"SP", "MG", "12.34", 1234},
        {"sp ", " mg", "12.34", 1234},
        {"MG", "SP", "0", 0},
        {"ex", "exterior", "5", 500},
        {"EX", "EX", "0", 0},
        {"S1", "mg", "3", 300},
        {"SC", "MG", "9", 900},
        {QString::fromUtf8("\u017Fc"), "MG", "9", 900},
        {"SP", "RJ", "10000000000000000", std::nullopt},
        {"", "", "0", 0},
        {"S", "P", "0", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((c.origem + " -> " + c.destino).toStdString());
        EXPECT_EQ(DecimalTexto(a.aliquota(c.origem, c.destino)), c.aliquota);
        EXPECT_EQ(a.aliquotaEmCentesimos(c.origem, c.destino), c.centesimos);
    }
}

// The digits are counted on the numeric value and not on the characters. For 7891000000007 the
// first twelve digits weigh 1 and 3 in turn: 7 + 9 = 16 and 3 x (8 + 1) = 27, together 43, so the
// check digit is 7. 0096385074 is worth eight digits and passes as an EAN-8, while 00012345678905
// is worth eleven and fails.
TEST(ProdutoNFe, GtinPeloValorNumerico)
{
    const struct {
        const char* codigo;
        const char* cean;
    } casos[] = {
        {"7891000000007", "7891000000007"},   // 13 digits, 789, right check digit
        {"7891000000008", "SEM GTIN"},        // wrong check digit
        {"4006381333931", "SEM GTIN"},        // right check digit, no 789
        {"123", "SEM GTIN"},
        {"00012345678905", "SEM GTIN"},       // 14 characters worth 11 digits
        {"96385074", "96385074"},             // EAN-8
        {"0096385074", "0096385074"},         // written as stored, leading zeros included
        {"78910000X0007", "SEM GTIN"},
        {"", "SEM GTIN"},
    };
    for (const auto& c : casos) {
        const ItemNFe item = Item({{"ITEMNFE_PRODCOD", QString::fromLatin1(c.codigo)}});
        // The CEST and the order data do not matter here, so they are left empty. The taxable-unit
        // code must repeat the commercial one even when the result is the SEM GTIN text.
        const ValoresProduto v = ValoresDoProduto(item, {}, QString(), 3);
        EXPECT_EQ(v.cEAN, QString::fromLatin1(c.cean)) << c.codigo;
        EXPECT_EQ(v.cEANTrib, v.cEAN) << c.codigo;
    }
}

TEST(ProdutoNFe, LinhaDoProdutoComPedidoETotal)
{
    // Quantity, unit price and total are Brazilian-format text as stored, with a point for
    // thousands and a comma for decimals, while freight, insurance and the like arrive as doubles.
    // Both kinds must end in the same written form: "1.234,5" becomes 1234,500 and 1.5 becomes
    // 1,500.
    ItemNFe item = Item({{"ITEMNFE_ITEM", "7"},
                         {"ITEMNFE_PRODCOD", "55"},
                         {"ITEMNFE_DESCRICAO", "PARAFUSO"},
                         {"ITEMNFE_NCM", "73181500"},
                         {"ITEMNFE_CFOP", "5102"},
                         {"PROD_UNIDADE", "CX"},
                         {"ITEMNFE_QTD", "1.234,5"},
                         {"ITEMNFE_PRODVALUNI", "2,25"},
                         {"ITEMNFE_PRODVALTOT", "2.777,63"},
                         {"ITEMNFE_FRETE", 1.5},
                         {"ITEMNFE_SEGURO", QVariant()},
                         {"ITEMNFE_DESCONTO", 0.25},
                         {"ITEMNFE_DESPESAS", 3.0},
                         {"ITEMNFE_COMPOE", "S"},
                         {"ITEMNFE_VAL_APROX_TRIB", 12.345},
                         {"ITEMNFE_INFADPROD", "LOTE 9"}});
    NotaDoProduto comPedido{QStringLiteral("PED-1"), false};
    // The last argument of ValoresDoProduto is the number of decimals. It shows in qCom, vUnTrib,
    // vFrete and vSeg, which get three places, while vProd keeps two. A Null insurance is written
    // as 0,000 and not left empty.
    const QString t = Produto(7, ValoresDoProduto(item, comPedido, QStringLiteral("0100100"), 3));
    // Fixes both the set of keys and their order. Keys without a value, such as EXTIPI or nFCI,
    // must still be written, so adding, dropping or moving a key in the writer fails here.
    EXPECT_EQ(Chaves(t), QStringList({"cProd",  "cEAN",     "xProd",   "NCM",    "CEST",     "EXTIPI",    "CFOP",
                                      "uCom",   "qCom",     "vUnCom",  "vProd",  "cEANTrib", "uTrib",     "qTrib",
                                      "vUnTrib", "vFrete",  "vSeg",    "vDesc",  "vOutro",   "indTot",    "xPed",
                                      "nItemPed", "nFCI",   "nRECOPI", "pDevol", "vIPIDevol", "vTotTrib", "infAdProd",
                                      "indEscala", "CNPJFab", "cBenef"}));
    EXPECT_TRUE(t.startsWith("[Produto007]\r\n"));
    EXPECT_EQ(Valor(t, "Produto007", "uCom"), "CX");
    EXPECT_EQ(Valor(t, "Produto007", "uTrib"), "CX");
    EXPECT_EQ(Valor(t, "Produto007", "qCom"), "1234,500");
    EXPECT_EQ(Valor(t, "Produto007", "vUnTrib"), "2,250");
    EXPECT_EQ(Valor(t, "Produto007", "vProd"), "2777,63");
    EXPECT_EQ(Valor(t, "Produto007", "vFrete"), "1,500");
    EXPECT_EQ(Valor(t, "Produto007", "vSeg"), "0,000");
    // ITEMNFE_COMPOE works inversely to the flag it feeds: "S" on the item writes indTot 0, and
    // "N" writes 1, as the second half of the test shows.
    EXPECT_EQ(Valor(t, "Produto007", "indTot"), "0");
    EXPECT_EQ(Valor(t, "Produto007", "xPed"), "PED-1");
    EXPECT_EQ(Valor(t, "Produto007", "nItemPed"), "7");
    EXPECT_EQ(Valor(t, "Produto007", "vTotTrib"), "12,345");
    EXPECT_EQ(Valor(t, "Produto007", "CEST"), "0100100");

    // The second pass changes three inputs on the same item. "N" turns indTot to 1, a missing
    // order empties both xPed and nItemPed although the item has its number 7, and the second
    // field of NotaDoProduto writes vTotTrib as zero in spite of the stored 12.345.
    item.define("ITEMNFE_COMPOE", "N");
    NotaDoProduto semPedidoZerada{QString(), true};
    const QString z = Produto(7, ValoresDoProduto(item, semPedidoZerada, QString(), 3));
    EXPECT_EQ(Valor(z, "Produto007", "indTot"), "1");
    EXPECT_EQ(Valor(z, "Produto007", "xPed"), "");
    EXPECT_EQ(Valor(z, "Produto007", "nItemPed"), "");
    EXPECT_EQ(Valor(z, "Produto007", "vTotTrib"), "0,000");
}

TEST(CestNFe, SoCodigosComSubstituicaoEPrefixosDe7A1)
{
    // The search tries the whole NCM and then drops one character at a time from the end. 22021090
    // misses with 8 and 7 characters and hits at "220210", where the first of the two rows wins.
    // 22029900 goes on down to "2202". A code such as 00 or abc gives an empty CEST whatever the
    // NCM finds.
    const TabelaCest tabela({{"0300700", "22021000"},
                             {"0300500", "220210"},
                             {"0300600", "220210"},   // a later row of the same NCM is never taken
                             {"1700100", "2202"},
                             {"2800100", "8"},
                             {"9999999", "1234567"}});
    const struct {
        const char* ncm;
        const char* cst;
        const char* cest;
    } casos[] = {
        {"22021000", "00", ""},            // no tax substitution: empty even with its NCM in the table
        {"22021000", "60", "0300700"},     // the exact NCM first
        {"22021090", "60", "0300500"},     // then 7, 6 ... characters: the 6-digit prefix
        {"22029900", "10", "1700100"},     // 4 digits
        {"84713012", "500", "2800100"},    // 1 digit
        {"12345678", "900", "9999999"},    // 7 digits
        {"33049990", "60", ""},            // nothing at any length
        {"22021090", " 60", "0300500"},    // the code taken trimmed
        {"22021090", "abc", ""},
        {"22021090123456789012", "60", "0300500"},   // an NCM of 20 characters: its prefixes still count
        {"", "60", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(BuscaCestPorNcm(tabela, QString::fromLatin1(c.ncm), QString::fromLatin1(c.cst)),
                  QString::fromLatin1(c.cest))
            << c.ncm << " " << c.cst;
}

// Fills the number columns for every group at once: own ICMS, substitution, retained substitution
// and Simples credit. A code that writes a key outside its own group then shows it with a value.
// The substitution reduction is zero on purpose of the cases: most groups write it as 0,00, but
// 900 leaves it empty.
ItemNFe ItemIcms(const char* cst)
{
    return Item({{"ITEMNFE_CST", QString::fromLatin1(cst)},
                 {"ITEMNFE_MODALIDADE_ICMS", QString::fromUtf8("Valor da Operação")},
                 {"ITEMNFE_MODALIDADE_ICMS_ST", QString::fromUtf8("Margem Valor Agregado (%)")},
                 {"ITEMNFE_BC_ICMS", 1000.0},
                 {"ITEMNFE_ALIQUOTA_ICMS", 18.0},
                 {"ITEMNFE_VALOR_ICMS", 180.0},
                 {"ITEMNFE_REDUCAO_BC_ICMS", 10.0},
                 {"ITEMNFE_MARGEM_VALOR_ADIC", 40.0},
                 {"ITEMNFE_REDUCAO_BC_ICMS_ST", 0.0},
                 {"ITEMNFE_BC_ICMS_ST", 1400.0},
                 {"ITEMNFE_ALIQUOTA_ICMS_ST", 18.0},
                 {"ITEMNFE_VALOR_ICMS_ST", 72.0},
                 {"ITEMNFE_BC_ICMS_ST_RETIDO", 500.0},
                 {"ITEMNFE_ICMS_ST_RETIDO", 25.0},
                 {"ITEMNFE_ALIQUOTA_APLICAVEL", 2.5},
                 {"ITEMNFE_CREDITO_ICMS", 25.0},
                 {"ITEMNFE_MOTIVO", "9"}});
}

TEST(IcmsNFe, CadaCodigoPreencheSuasChaves)
{
    // The expected keys are built from these four blocks, since the codes combine them: 10 is own
    // plus substitution, 201 is substitution plus credit. Code 51 stands apart, with modBC 0 and
    // four decimals in its reduction and rate.
    const QString proprio = "modBC=3 vBC=1000,00 pICMS=18,00 vICMS=180,00";
    const QString st = "modBCST=4 pMVAST=40,00 pRedBCST=0,00 vBCST=1400,00 pICMSST=18,00 vICMSST=72,00";
    const QString retido = "vBCSTRet=500,00 vICMSSTRet=25,00";
    const QString simples = "pCredSN=2,50 vCredICMSSN=25,00";
    const struct {
        const char* cst;
        QString chaves;   // besides orig, CST, CSOSN and motDesICMS
        const char* deson;
    } casos[] = {
        {"00", proprio, ""},
        {"10", proprio + " " + st, "0,00"},
        {"20", "modBC=3 pRedBC=10,00 vBC=1000,00 pICMS=18,00 vICMS=180,00", "0,00"},
        {"30", st, "0,00"},
        {"40", "vICMS=180,00", ""},
        {"41", "vICMS=180,00", ""},
        {"50", "vICMS=180,00", ""},
        {"51", "modBC=0 pRedBC=10,0000 vBC=1000,00 pICMS=18,0000 vICMS=180,00", "0,00"},
        {"60", retido, ""},
        {"70", "modBC=3 pRedBC=10,00 vBC=1000,00 pICMS=18,00 vICMS=180,00 " + st, "0,00"},
        {"90", "modBC=3 pRedBC=10,00 vBC=1000,00 pICMS=18,00 vICMS=180,00 " + st, "0,00"},
        {"101", simples, "0,00"},
        {"102", "", "0,00"},
        {"103", "", "0,00"},
        {"300", "", "0,00"},
        {"400", "", "0,00"},
        {"201", st + " " + simples, "0,00"},
        {"202", st, "0,00"},
        {"203", st, "0,00"},
        {"500", retido, "0,00"},
        // 900: a zero stored value (pRedBCST) is left empty
        {"900", "modBC=3 pRedBC=10,00 vBC=1000,00 pICMS=18,00 vICMS=180,00 modBCST=4 pMVAST=40,00 vBCST=1400,00 "
                "pICMSST=18,00 vICMSST=72,00 " + simples,
         "0,00"},
    };
    // Both CST and CSOSN carry the same code, and orig is 0 although the item has no origin
    // column. The two lists are sorted because only the filled keys matter here, not their order.
    // The count of 37 shows that a code writes the unused keys as well, just without a value.
    for (const auto& c : casos) {
        const QString t = ICMS(1, ValoresDoICMS(ItemIcms(c.cst), false));
        QStringList esperadas = {"orig=0", QStringLiteral("CST=") + c.cst, QStringLiteral("CSOSN=") + c.cst};
        QStringList resto = c.chaves.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        esperadas += resto;
        esperadas << "motDesICMS=9";
        // An empty text in the table means vICMSDeson must have no value for that code, which
        // differs from the codes that write it as 0,00.
        if (*c.deson)
            esperadas << QStringLiteral("vICMSDeson=") + c.deson;
        QStringList obtidas = Preenchidas(t);
        std::sort(esperadas.begin(), esperadas.end());
        std::sort(obtidas.begin(), obtidas.end());
        EXPECT_EQ(obtidas, esperadas) << c.cst;
        EXPECT_EQ(Chaves(t).size(), 37) << c.cst;
    }
}

TEST(IcmsNFe, CasosDeValor)
{
    // CST 51 keeps four decimals of the reduction.
    ItemNFe i51 = ItemIcms("51");
    i51.define("ITEMNFE_REDUCAO_BC_ICMS", 33.3333);
    // The value structures hold numbers as text with a point; the comma appears only when the
    // section is written. Expectations on ValoresDoICMS therefore read 33.3333, and those on the
    // text of ICMS() read 1234,50.
    EXPECT_EQ(ValoresDoICMS(i51, false).pRedBC, "33.3333");

    // CSOSN 900 with a zero base: vBC empty, modBC still written.
    ItemNFe i900 = ItemIcms("900");
    // Code 900 drops a stored zero or Null from the file, where code 00 writes 0.00 for the same
    // Null. The kind of base does not depend on the amount, so modBC stays at 3.
    i900.define("ITEMNFE_BC_ICMS", 0.0);
    i900.define("ITEMNFE_VALOR_ICMS", QVariant());
    const ValoresICMS v900 = ValoresDoICMS(i900, false);
    EXPECT_EQ(v900.vBC, "");
    EXPECT_EQ(v900.vICMS, "") << "Null is no value either";
    EXPECT_EQ(v900.modBC, "3");

    // CST 40: zero writes nothing, 12.5 writes 12,50; neither adds to the totals.
    ZeraTotaisNFe();
    // The default header data asks for neither the credit note nor the destination share, so only
    // the plain ICMS section comes out. Code 40 may write an amount in its section and still leave
    // vICMS of the totals at zero.
    ItemNFe i40 = ItemIcms("40");
    i40.define("ITEMNFE_VALOR_ICMS", 0.0);
    EXPECT_EQ(Valor(GeraICMS(i40, {}, {}), "ICMS001", "vICMS"), "");
    i40.define("ITEMNFE_VALOR_ICMS", 12.5);
    EXPECT_EQ(Valor(GeraICMS(i40, {}, {}), "ICMS001", "vICMS"), "12,50");
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vICMS.ehZero());
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vBC.ehZero());

    // A base of 1234.5 is written 1234,50: no thousands separator.
    ItemNFe i00 = ItemIcms("00");
    i00.define("ITEMNFE_BC_ICMS", 1234.5);
    EXPECT_EQ(Valor(ICMS(1, ValoresDoICMS(i00, false)), "ICMS001", "vBC"), "1234,50");
}

TEST(IcmsNFe, TotaisPorCodigo)
{
    // The expected sums show which groups feed the header totals. Retained substitution (60 and
    // 500) adds nothing, the Simples credit counts for 101, 201 and 900 but not for 90, and an
    // unknown code adds nothing even though its columns are filled.
    const struct {
        const char* cst;
        const char *vBC, *vICMS, *vBCST, *vST, *cred;
    } casos[] = {
        {"00", "1000", "180", "0", "0", "0"},     {"10", "1000", "180", "1400", "72", "0"},
        {"20", "1000", "180", "0", "0", "0"},     {"30", "0", "0", "1400", "72", "0"},
        {"40", "0", "0", "0", "0", "0"},          {"51", "1000", "180", "0", "0", "0"},
        {"60", "0", "0", "0", "0", "0"},          {"70", "1000", "180", "1400", "72", "0"},
        {"90", "1000", "180", "1400", "72", "0"}, {"101", "0", "0", "0", "0", "25"},
        {"102", "0", "0", "0", "0", "0"},         {"201", "0", "0", "1400", "72", "25"},
        {"202", "0", "0", "1400", "72", "0"},     {"500", "0", "0", "0", "0", "0"},
        {"900", "1000", "180", "1400", "72", "25"}, {"abc", "0", "0", "0", "0", "0"},
    };
    for (const auto& c : casos) {
        // The totals are shared state that GeraICMS adds to. Without this reset the second case
        // would start from the first one's 1000.004 and 180.
        ZeraTotaisNFe();
        ItemNFe item = ItemIcms(c.cst);
        item.define("ITEMNFE_BC_ICMS", 1000.004);   // the stored value, unrounded
        GeraICMS(item, {}, {});
        const TotaisNfeAcbr& t = TOTAIS_NFE_ACBR();
        // The section writes the base with two decimals, but the sum takes the stored 1000.004.
        // Only the codes that add a base expect that figure; for the others the table's 0 stands.
        const QString bc = QString::fromLatin1(c.vBC) == "1000" ? "1000.004" : c.vBC;
        EXPECT_EQ(DecimalTexto(t.vBC), bc) << c.cst;
        EXPECT_EQ(DecimalTexto(t.vICMS), c.vICMS) << c.cst;
        EXPECT_EQ(DecimalTexto(t.vBCST), c.vBCST) << c.cst;
        EXPECT_EQ(DecimalTexto(t.vST), c.vST) << c.cst;
        EXPECT_EQ(DecimalTexto(t.vCredICMSSN), c.cred) << c.cst;
    }
}

TEST(IcmsNFe, CodigoDesconhecidoOuNuloSemValores)
{
    // An unknown code blanks the whole group, including orig, the code itself and motDesICMS,
    // though the item has a value for the last. "5" is not completed to a two-digit code.
    for (const char* cst : {"abc", "", "99", "5"}) {
        ItemNFe item = ItemIcms(cst);
        const QString t = ICMS(1, ValoresDoICMS(item, false));
        EXPECT_TRUE(Preenchidas(t).isEmpty()) << cst << ": " << t.toStdString();
    }
    // Null in every number column of a known code: the amount form's zeros.
    const ItemNFe nulo = Item({{"ITEMNFE_CST", "00"}});
    const ValoresICMS v = ValoresDoICMS(nulo, false);
    EXPECT_EQ(v.vBC, "0.00");
    EXPECT_EQ(v.vICMS, "0.00");
    EXPECT_EQ(v.modBC, "");
    ZeraTotaisNFe();
    GeraICMS(nulo, {}, {});
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vBC.ehZero());
}

TEST(IcmsNFe, NotaDeCreditoDeCiap)
{
    // The first field of the header data selects the credit note path. There 00 and 60 are both
    // written as 900 and only 90 keeps its code, which is also the one case without a vICMSDeson
    // value. The reset is done once, before the loop, because none of the three items may add to
    // the totals.
    ZeraTotaisNFe();
    for (const char* cst : {"00", "90", "60"}) {
        const QString t = GeraICMS(ItemIcms(cst), {true, {}, false, {}, {}}, {});
        const bool noventa = QString::fromLatin1(cst) == "90";
        QStringList esperadas = {noventa ? "CST=90" : "CST=900", noventa ? "CSOSN=90" : "CSOSN=900", "modBC=3",
                                 "pRedBC=0,00", "vBC=0,00", "pICMS=180,00", "modBCST=4", "motDesICMS=9"};
        if (!noventa)
            esperadas << "vICMSDeson=0,00";
        QStringList obtidas = Preenchidas(t);
        std::sort(esperadas.begin(), esperadas.end());
        std::sort(obtidas.begin(), obtidas.end());
        EXPECT_EQ(obtidas, esperadas) << cst;
    }
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vBC.ehZero());
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vICMS.ehZero());
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vBCST.ehZero());
}

TabelaAliquotas Aliquotas()
{
    // The first key is the state of origin and the second the destination. A pair of equal states
    // holds the internal rate and SP to another state the interstate one. PE is left out so that a
    // test can ask for a state without rates.
    TabelaAliquotas a;
    a.define("BA", "BA", core::Decimal(18));
    a.define("SP", "BA", core::Decimal(12));
    a.define("AM", "AM", core::Decimal(7));
    a.define("SP", "AM", core::Decimal(12));
    return a;
}

// The defaults describe an item that does take the share: code 00, CFOP 6102 and no ANP code. Each
// test then changes just the column it is about.
ItemNFe ItemPartilha(double base, const char* cst = "00", const char* cfop = "6102", const char* anp = "")
{
    ItemNFe i = ItemIcms(cst);
    i.define("ITEMNFE_BC_ICMS", base);
    i.define("ITEMNFE_CFOP", QString::fromLatin1(cfop));
    i.define("ITEMNFE_COD_ANP", QString::fromLatin1(anp));
    return i;
}

TEST(PartilhaNFe, ParteDoAnoEValores)
{
    // The difference of the rates is applied to the base and then split by year: 40% to the
    // destination in 2016, 60% in 2017, 80% in 2018 and 100% otherwise. For 2018, 18 - 12 = 6% of
    // 100 is 6,00, split into 4,80 and 1,20. With an internal rate of 7 the difference is -5,00,
    // and both parts keep the minus sign.
    const struct {
        const char* emissao;
        const char* destino;
        double base;
        const char *interna, *inter, *parte, *dest, *remet, *baseEscrita;
    } casos[] = {
        {"05/03/2018 10:00:00", "BA", 100, "18,00", "12,00", "80,00", "4,80", "1,20", "100,00"},
        {"05/03/2019", "BA", 100, "18,00", "12,00", "100,00", "6,00", "0,00", "100,00"},
        {"2016-01-10", "BA", 100, "18,00", "12,00", "40,00", "2,40", "3,60", "100,00"},
        {"01/07/2017", "BA", 100, "18,00", "12,00", "60,00", "3,60", "2,40", "100,00"},
        {"05/03/2018", "AM", 100, "7,00", "12,00", "80,00", "-4,00", "-1,00", "100,00"},   // internal below interstate
        {"05/03/2019", "BA", 1500, "18,00", "12,00", "100,00", "90,00", "0,00", "1500,00"},
        {"", "BA", 100, "18,00", "12,00", "100,00", "6,00", "0,00", "100,00"},   // no date: any other year
        {"05/03/2019", "PE", 100, "0,00", "0,00", "100,00", "0,00", "0,00", "100,00"},   // state missing: rates 0
        {"05/03/2018", "BA", 0, "18,00", "12,00", "80,00", "0,00", "0,00", "0,00"},   // no base: zeros
    };
    // The brace list is positional: credit note, emission date, share wanted, state of origin,
    // destination state. The header check is an ASSERT because the reads after it would only
    // repeat the same failure if the share section were missing.
    for (const auto& c : casos) {
        NotaDoICMS nota{false, QString::fromLatin1(c.emissao), true, "SP", QString::fromLatin1(c.destino)};
        const QString t = GeraICMS(ItemPartilha(c.base), nota, Aliquotas());
        ASSERT_EQ(Cabecalhos(t), QStringList({"[ICMS001]", "[ICMSUFDEST001]"})) << c.emissao;
        EXPECT_EQ(Valor(t, "ICMSUFDEST001", "pICMSUFDest"), c.interna) << c.emissao << c.destino;
        EXPECT_EQ(Valor(t, "ICMSUFDEST001", "pICMSInter"), c.inter) << c.emissao << c.destino;
        EXPECT_EQ(Valor(t, "ICMSUFDEST001", "pICMSInterPart"), c.parte) << c.emissao;
        EXPECT_EQ(Valor(t, "ICMSUFDEST001", "vICMSUFDest"), c.dest) << c.emissao << c.destino;
        EXPECT_EQ(Valor(t, "ICMSUFDEST001", "vICMSUFRemet"), c.remet) << c.emissao << c.destino;
        EXPECT_EQ(Valor(t, "ICMSUFDEST001", "pFCPUFDest"), "0,00");
        EXPECT_EQ(Valor(t, "ICMSUFDEST001", "vFCPUFDest"), "0,00");
        // The FCP rate and amount stay at zero while the FCP base repeats the ICMS base, so a zero
        // here comes from an item without a base and not from the absent FCP.
        EXPECT_EQ(Valor(t, "ICMSUFDEST001", "vBCFCPUFDest"), c.baseEscrita) << c.base;
    }
}

// The share's values rounded half away from zero at each step: the base to
// cents, the difference of the rates on it, then each part of the difference.
TEST(PartilhaNFe, ArredondamentosDaBaseDasTaxasEDaParte)
{
    const auto taxa = [](const char* t) { return *core::Decimal::leSql(QString::fromLatin1(t)); };
    // The two parts are rounded separately; the second is not what remains of the first. In the
    // 0.25 row each half of 0.01 is 0.005 and becomes 0.01, so the parts add to 0.02. In the
    // 10.005 row the base becomes 10.01 first, and 6% of it, 0.6006, is written as 0.60.
    const struct {
        const char *base, *interna, *inter, *parte;
        const char *pInterna, *pInter, *dest, *remet, *baseEscrita;
    } casos[] = {
        // 0.25 at 2 % is 0.005: one cent; each half of it, one cent again
        {"0.25", "18", "16", "50.00", "18.00", "16.00", "0.01", "0.01", "0.25"},
        {"0.25", "16", "18", "50.00", "16.00", "18.00", "-0.01", "-0.01", "0.25"},
        {"10.005", "18", "12", "100.00", "18.00", "12.00", "0.60", "0.00", "10.01"},
        {" +7.5 ", "18", "12", "80.00", "18.00", "12.00", "0.36", "0.09", "7.50"},
        {"-5.00", "18", "12", "80.00", "18.00", "12.00", "0.00", "0.00", "0.00"},
        {"abc", "18", "12", "80.00", "18.00", "12.00", "0.00", "0.00", "0.00"},
        // a rate of three decimals counts whole though written with two
        {"100.00", "17.505", "12", "100.00", "17.51", "12.00", "5.51", "0.00", "100.00"},
        // a part of three decimals counts whole: 600.00 at 33.333 % and at 66.667 %
        {"10000.00", "18", "12", "33.333", "18.00", "12.00", "200.00", "400.00", "10000.00"},
        {"123456789012345.67", "18", "12", "100.00", "18.00", "12.00", "7407407340740.74", "0.00",
         "123456789012345.67"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.base) + " " + c.interna + " " + c.inter + " " + c.parte);
        // Base and part go in as text and the rates as decimals. Blanks and a plus sign in the
        // base are accepted, while a negative or unreadable base counts as zero. The row of 17
        // digits is beyond what a double can keep to the cent, so it fails if the calculation
        // passes through floating point.
        const ValoresICMSUFDest v = PartilhaICMS(QString::fromLatin1(c.base), QString::fromLatin1(c.parte),
                                                 taxa(c.interna), taxa(c.inter));
        EXPECT_EQ(v.pICMSUFDest, c.pInterna);
        EXPECT_EQ(v.pICMSInter, c.pInter);
        EXPECT_EQ(v.pICMSInterPart, c.parte);
        EXPECT_EQ(v.vICMSUFDest, c.dest);
        EXPECT_EQ(v.vICMSUFRemet, c.remet);
        EXPECT_EQ(v.pFCPUFDest, "0.00");
        EXPECT_EQ(v.vFCPUFDest, "0.00");
        EXPECT_EQ(v.vBCFCPUFDest, c.baseEscrita);
    }
}

TEST(PartilhaNFe, QuemNaoTemPartilha)
{
    // The CFOP is compared by its digits alone, so "6.929" and " 6929 " are refused just like
    // "6929". The ANP cases fail on listed codes only: 320101001 still takes the share. Codes 40,
    // 41, 103, 300 and 400 lose it, while 60 keeps it in spite of having no own ICMS group.
    const struct {
        const char* cst;
        const char* cfop;
        const char* anp;
        bool partilha;
    } casos[] = {
        {"00", "5.102", "", true},   // digits 5102: not in the list
        {"00", "5949", "", true},
        {"00", "6929", "", false},
        {"00", "6.929", "", false},
        {"00", " 6929 ", "", false},
        {"00", "6102", "820101001", false},
        {"00", "6102", "220101006", false},
        {"00", "6102", "320101001", true},
        {"41", "6102", "", false},
        {"400", "6102", "", false},
        {"40", "6102", "", false},
        {"103", "6102", "", false},
        {"300", "6102", "", false},
        {"60", "6102", "", true},
        {"abc", "6102", "", false},   // a code outside the table gets no share
    };
    for (const auto& c : casos) {
        // Date, flag and states are the same for every case, so the item alone decides. An item
        // without the share must still write its ICMS section, and that section comes first.
        NotaDoICMS nota{false, "05/03/2018", true, "SP", "BA"};
        const QString t = GeraICMS(ItemPartilha(100, c.cst, c.cfop, c.anp), nota, Aliquotas());
        EXPECT_EQ(t.contains("[ICMSUFDEST001]"), c.partilha) << c.cst << " " << c.cfop << " " << c.anp;
        EXPECT_TRUE(t.startsWith("[ICMS001]"));
    }
    // Without the caller's flag no item takes it.
    NotaDoICMS semFlag{false, "05/03/2018", false, "SP", "BA"};
    EXPECT_FALSE(GeraICMS(ItemPartilha(100), semFlag, Aliquotas()).contains("ICMSUFDEST"));
}

RegraPisCofins Regra(const char* cst, const char* tipo, QVariant porcentagem, QVariant reais = {},
                     const char* tipoAliquota = "")
{
    // The order of the fields differs from the order of the parameters: the kind of rate is the
    // third field but the last parameter, so that most cases can leave it out. Keep the two in
    // step when a field is added, because this initialization goes by position.
    return {QString::fromLatin1(cst), QString::fromLatin1(tipo), QString::fromLatin1(tipoAliquota), porcentagem,
            reais};
}

ItemNFe ItemRegra()
{
    // PIS has a CST and COFINS has none, which is what sends an item to the product's rule. The
    // stored base 500, rate 9 and total 45 are there to be ignored: if one of them appears in a
    // result, the item's own values were used. The figures that count are 100 + 10 of freight - 5
    // of discount = 105.
    return Item({{"ITEMNFE_CST_PIS", "01"},
                 {"ITEMNFE_CST_COFINS", ""},
                 {"ITEMNFE_TIPO_PIS", "PORCENTAGEM"},
                 {"ITEMNFE_BC_QTD_PIS", 500.0},
                 {"ITEMNFE_ALIQ_VAL_PIS", 9.0},
                 {"ITEMNFE_TOT_PIS", 45.0},
                 {"ITEMNFE_PRODVALTOT", "100,00"},
                 {"ITEMNFE_QTD", "3"},
                 {"ITEMNFE_FRETE", 10.0},
                 {"ITEMNFE_SEGURO", QVariant()},
                 {"ITEMNFE_DESPESAS", 0.0},
                 {"ITEMNFE_DESCONTO", 5.0},
                 {"ITEMNFE_TOT_IPI", "10,00"},
                 {"ITEMNFE_VALOR_ICMS_ST", 0.0}});
}

TEST(PisCofinsNFe, CaminhoDaRegra)
{
    const auto pis = GrupoPisCofins::PIS;
    const auto cofins = GrupoPisCofins::COFINS;
    // With IPI outside the base, 1.65% of 105 is 1.7325, written 1,73. Otherwise the 10,00 of IPI
    // comes off as well, and 1.65% of 95 gives 1,57. The vBC key shows the item's total alone, not
    // the adjusted base. By unit the quantity is multiplied directly: 3 x 0.1234 = 0.3702, written
    // 0,37.
    const struct {
        const char* nome;
        GrupoPisCofins grupo;
        bool ipiFora;
        std::optional<RegraPisCofins> regra;
        QString linhas;   // the filled keys
        const char* soma;
        const char* valorTotal = "100,00";
    } casos[] = {
        {"percentual, IPI fora", pis, true, Regra("1", "ALIQUOTA EM PORCENTAGEM", 1.65),
         "CST=01 vBC=100 pPIS=1,6500 vPIS=1,73", "1.73"},
        {"percentual, IPI e ST descontados", pis, false, Regra("01", "aliquota em porcentagem", 1.65),
         "CST=01 vBC=100 pPIS=1,6500 vPIS=1,57", "1.57"},
        // 1005 x 0,76% = 7,64 (with 0,7625% it would be 7,66)
        {"taxa de 4 casas calculada com 2", pis, true, Regra("01", "ALIQUOTA EM PORCENTAGEM", 0.7625),
         "CST=01 vBC=1000 pPIS=0,7625 vPIS=7,64", "7.64", "1.000,00"},
        {"por unidade", pis, true, Regra("01", "ALIQUOTA EM REAIS", {}, 0.1234),
         "CST=01 vBC=3 vAliqProd=0,1234 vPIS=0,37", "0.37"},
        {"por unidade, COFINS em reais com 4 casas", cofins, true, Regra("01", "ALIQUOTA EM REAIS", {}, 0.1234),
         "CST=01 vBC=3,0000 vAliqProd=0,1234 vCOFINS=0,37", "0.37"},
        {"uma ou outra: porcentagem", cofins, true,
         Regra("02", "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", 7.6, 0.5, "porcentagem"),
         "CST=02 vBC=100 pCOFINS=7,6000 vCOFINS=7,98", "7.98"},
        {"uma ou outra: reais", cofins, true,
         Regra("02", "ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", 7.6, 0.5, "REAIS"),
         "CST=02 vBC=3 vAliqProd=0,5000 vCOFINS=1,50", "1.5"},
        {"taxa vazia conta 0", pis, true, Regra("01", "ALIQUOTA EM PORCENTAGEM", QVariant()),
         "CST=01 vBC=100 pPIS=0,0000 vPIS=0,00", "0"},
        {"isento", pis, true, Regra("07", "ISENTO", 1.65), "CST=07", "0"},
        {"outro tipo", cofins, true, Regra("07", "QUALQUER", 1.65), "CST=07", "0"},
        {"sem linha: PIS 99", pis, true, std::nullopt,
         "CST=99 vBC=0,00 pPIS=0,00 qBCProd=0,00 vAliqProd=0,00 vPIS=0,00", "0"},
        {"sem linha: COFINS 98", cofins, true, std::nullopt,
         "CST=98 vBC=0,00 pCOFINS=0,00 qBCProd=0,00 vAliqProd=0,00 vCOFINS=0,00", "0"},
    };
    for (const auto& c : casos) {
        NotaDoPisCofins nota{false, false, c.ipiFora};
        ItemNFe item = ItemRegra();
        item.define("ITEMNFE_PRODVALTOT", QString::fromLatin1(c.valorTotal));
        // The result carries both the texts for the section and somaTotal, the amount meant for
        // the header totals. The two are checked apart because a group can write zeros or nothing
        // and must then add 0.
        const GrupoCalculado g = CalculaPisCofins(c.grupo, item, nota, c.regra);
        const QString t = c.grupo == pis ? PIS(1, g.valores) : COFINS(1, g.valores);
        EXPECT_EQ(Preenchidas(t).join(' '), c.linhas) << c.nome;
        EXPECT_EQ(DecimalTexto(g.somaTotal), c.soma) << c.nome;
    }
}

TEST(PisCofinsNFe, CaminhoDoItem)
{
    // With both CSTs filled, the item's stored values are written without a rule. Only the leading
    // code of "01 - Tributavel" reaches the file.
    ItemNFe item = Item({{"ITEMNFE_CST_PIS", "01 - Tributavel"},
                         {"ITEMNFE_CST_COFINS", "01 - Tributavel"},
                         {"ITEMNFE_TIPO_PIS", "porcentagem"},
                         {"ITEMNFE_TIPO_COFINS", "porcentagem"},
                         {"ITEMNFE_BC_QTD_PIS", 100.0},
                         {"ITEMNFE_ALIQ_VAL_PIS", 1.65},
                         {"ITEMNFE_TOT_PIS", 1.65},
                         {"ITEMNFE_BC_QTD_COFINS", 100.0},
                         {"ITEMNFE_ALIQ_VAL_COFINS", 7.6},
                         {"ITEMNFE_TOT_COFINS", 7.6}});
    ZeraTotaisNFe();
    NotaDoPisCofins nota{true, false, false};
    // PIS compares the kind ignoring case, COFINS exactly.
    EXPECT_EQ(Preenchidas(GeraPIS(item, nota)).join(' '), "CST=01 vBC=100,00 pPIS=1,65 vPIS=1,65");
    // The lower-case kind matches neither of the COFINS kinds, so nothing but the code is written,
    // although base, rate and total are all stored.
    EXPECT_EQ(Preenchidas(GeraCOFINS(item, nota)).join(' '), "CST=01");
    item.define("ITEMNFE_TIPO_COFINS", "VALOR");
    item.define("ITEMNFE_BC_QTD_COFINS", 3.0);
    item.define("ITEMNFE_ALIQ_VAL_COFINS", 0.1234);
    // By value, the quantity gets four decimals and the rate two, so 0.1234 is cut to 0,12. The
    // amount 7,60 is the stored total; it is not recalculated from 3 x 0.1234.
    EXPECT_EQ(Preenchidas(GeraCOFINS(item, nota)).join(' '), "CST=01 vBC=3,0000 vAliqProd=0,12 vCOFINS=7,60");
    item.define("ITEMNFE_TIPO_PIS", "Valor");
    item.define("ITEMNFE_BC_QTD_PIS", QVariant());   // Null: zeros in the amount form
    EXPECT_EQ(Preenchidas(GeraPIS(item, nota)).join(' '), "CST=01 vBC=0,00 vAliqProd=1,65 vPIS=1,65");
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vPIS.ehZero()) << "the item's values are in the header's totals already";
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vCOFINS.ehZero());

    // Both CSTs empty: the item path, kinds empty too, so every value empty.
    const ItemNFe vazio = Item({{"ITEMNFE_CST_PIS", ""}, {"ITEMNFE_CST_COFINS", QVariant()}});
    EXPECT_TRUE(Preenchidas(GeraPIS(vazio, nota)).isEmpty());
    EXPECT_TRUE(Preenchidas(GeraCOFINS(vazio, nota)).isEmpty());
    // With no value at all the sections still list their six keys, so an empty group differs from
    // a missing one.
    EXPECT_EQ(Chaves(GeraPIS(vazio, nota)), QStringList({"CST", "vBC", "pPIS", "qBCProd", "vAliqProd", "vPIS"}));
    EXPECT_EQ(Chaves(GeraCOFINS(vazio, nota)),
              QStringList({"CST", "vBC", "pCOFINS", "qBCProd", "vAliqProd", "vCOFINS"}));

    // A credit note: 98 and zeros whatever the item holds, nothing added.
    NotaDoPisCofins credito{true, true, false};
    // One item would take the stored values and the other the product's rule. Running both shows
    // that the credit note is decided before either path.
    for (const ItemNFe& i : {item, ItemRegra()}) {
        EXPECT_EQ(Preenchidas(GeraPIS(i, credito)).join(' '),
                  "CST=98 vBC=0,00 pPIS=0,00 qBCProd=0,00 vAliqProd=0,00 vPIS=0,00");
        EXPECT_EQ(Preenchidas(GeraCOFINS(i, credito)).join(' '),
                  "CST=98 vBC=0,00 pCOFINS=0,00 qBCProd=0,00 vAliqProd=0,00 vCOFINS=0,00");
    }
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vPIS.ehZero());
}

TEST(IpiNFe, PorTipo)
{
    // All arguments are text in either notation. With a comma present the point separates
    // thousands, so "1.234,5" is 1234.5, while in "2.5" the point is the decimal mark. Unreadable
    // numbers become zeros instead of stopping the note. An empty or unknown kind leaves even the
    // CST and cEnq without a value, but the eleven keys remain.
    const struct {
        const char *tipo, *cst, *base, *aliquota, *total;
        const char* linhas;
    } casos[] = {
        {"PORCENTAGEM", "50", "100", "10", "10", "CST=50 cEnq=999 vBC=100,0000 pIPI=10,0000 vIPI=10,00"},
        {"porcentagem", "50", "100,00", "10,00", "10,00", "CST=50 cEnq=999 vBC=100,0000 pIPI=10,0000 vIPI=10,00"},
        {"PorCentagem", "50", "1.234,5", "2.5", "30.86", "CST=50 cEnq=999 vBC=1234,5000 pIPI=2,5000 vIPI=30,86"},
        {"VALOR", "50", "3", "0,12345", "0,37", "CST=50 cEnq=999 qUnid=3,0000 vUnid=0,1235 vIPI=0,37"},
        {"", "53", "100", "10", "10", ""},
        {"ISENTO", "53", "100", "10", "10", ""},
        {"PORCENTAGEM", "50", "abc", "", "x", "CST=50 cEnq=999 vBC=0,0000 pIPI=0,0000 vIPI=0,00"},
    };
    for (const auto& c : casos) {
        const QString t = GeraIPI(4, c.tipo, c.cst, c.base, c.aliquota, c.total);
        EXPECT_EQ(Preenchidas(t).join(' '), c.linhas) << c.tipo << " " << c.base;
        EXPECT_EQ(Chaves(t), QStringList({"CST", "clEnq", "CNPJProd", "cSelo", "qSelo", "cEnq", "vBC", "qUnid",
                                          "vUnid", "pIPI", "vIPI"}));
        EXPECT_TRUE(t.startsWith("[IPI004]\r\n"));
    }
}

TEST(EscritoresItemNFe, SecoesFixasEOfertadas)
{
    // The whole text is compared, so line ends, key order and the spelling pPis of the PISST
    // section are fixed here. These writers pass an absent value on as an empty one.
    EXPECT_EQ(II(2, {}, {}, {}, {}), "[II002]\r\nvBC=\r\nvDespAdu=\r\nvII=\r\nvIOF=\r\n");
    EXPECT_EQ(PISST(2, {}, {}, {}, {}, {}), "[PISST002]\r\nvBC=\r\npPis=\r\nqBCProd=\r\nvAliqProd=\r\nvPIS=\r\n");
    EXPECT_EQ(COFINSST(2, {}, {}, {}, {}, {}),
              "[COFINSST002]\r\nvBC=\r\npCOFINS=\r\nqBCProd=\r\nvAliqProd=\r\nvCOFINS=\r\n");
    // The section name joins the item's number and the weapon's number. Both come already padded
    // to three digits, and this writer adds no padding to them.
    EXPECT_EQ(Arma("001", "002", "S1", "0", "C1", "PISTOLA"),
              "[Arma001002]\r\nnSerie=S1\r\ntpArma=0\r\nnCano=C1\r\ndescr=PISTOLA\r\n");
    // Unlike the blank sections above, an empty percentage here is written as 0,0000. Both 12.5
    // and 0,5 are read as decimals, and vPart gets two places where the others get four.
    EXPECT_EQ(Combustivel(3, "210203001", "", "12.5", "SP", "GLP", "1", "", "0,5", "10"),
              "[Combustivel003]\r\ncProdANP=210203001\r\nCODIF=\r\nqTemp=12,5000\r\nUFCons=SP\r\ndescANP=GLP\r\n"
              "pGLP=1,0000\r\npGNn=0,0000\r\npGNi=0,5000\r\nvPart=10,00\r\n");
    const QString uf = ICMSUFDEST(1, {"18.00", "12.00", "80.00", "4.80", "1.20", "0.00", "0.00", "100.00"});
    EXPECT_EQ(Chaves(uf), QStringList({"pICMSUFDest", "pICMSInter", "pICMSInterPart", "vICMSUFDest", "vICMSUFRemet",
                                       "pFCPUFDest", "vFCPUFDest", "vBCFCPUFDest"}));
    EXPECT_EQ(Valor(uf, "ICMSUFDEST001", "vICMSUFDest"), "4,80");
}

TEST(VersaoXmlNFe, ReescreveEm310ComBom)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("nota.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The sample has text before the declaration, line breaks between tags, versao after the other
    // attributes and a second infNFe that is not closed. It is not well-formed XML, so a rewrite
    // through a strict parser would refuse it, while the expected result keeps the open tag as it
    // is.
    f.write("lixo antes<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\"><NFe>\n"
            "<infNFe Id=\"NFe3519\" versao=\"4.00\"><xProd>A\xC3\xA7\xC3\xA3o</xProd></infNFe>"
            "<infNFe Id=\"NFe3519\" versao=\"4.00\"></NFe></nfeProc>");
    // The file must be closed first, since the function opens it by its path and could otherwise
    // miss bytes still held in the buffer.
    f.close();
    ASSERT_TRUE(altera_versao_xml(arquivo));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected bytes show each change: a byte order mark in front, the leading text and inner
    // line breaks gone, versao set to 3.10 and moved to the first place in both tags, and one line
    // end at the close. The accented letters keep their UTF-8 bytes.
    EXPECT_EQ(f.readAll(),
              QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         "<nfeProc versao=\"3.10\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe>"
                         "<infNFe versao=\"3.10\" Id=\"NFe3519\"><xProd>A\xC3\xA7\xC3\xA3o</xProd></infNFe>"
                         "<infNFe versao=\"3.10\" Id=\"NFe3519\"></NFe></nfeProc>\r\n"));
    // A file that does not exist is reported through the return value, so callers have to look at
    // it.
    EXPECT_FALSE(altera_versao_xml(dir.filePath("falta.xml")));
}

// ---- Against the database ----------------------------------------------------------------

struct ItensComBanco : testing::Test {
    // Runs once for the whole group of tests, since preparing the schema and connecting is the
    // slow part. The tests are kept apart by the deletes in SetUp instead.
    static void SetUpTestSuite() { testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral(); }
    void SetUp() override
    {
        // The cleaning happens before each test, not after it, so rows left by an interrupted run
        // do no harm. The table name is joined into the statement because a placeholder can stand
        // only for a value.
        for (const char* t : {"ITEM_NFE", "PRODUTOS", "TRIBUTACAO", "TAB_CEST", "ALIQUOTA_INTERNA_E_INTERESTADUAL"})
            cx().executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ZeraTotaisNFe();
    }

    static void produto(const QString& codigo, const QString& unidade, const QString& pisEnt = {},
                        const QString& cstPisEnt = {}, const QString& cofinsSai = {}, const QString& cstCofinsSai = {},
                        const QString& cofinsEnt = {}, const QString& cstCofinsEnt = {})
    {
        // A rule name is followed by the CST that the product gives with it, and the triples go
        // entry PIS, exit COFINS, entry COFINS. There is no pair for exit PIS, which is why the
        // exit notes below end up without a PIS rule.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE, PROD_TRIB_PIS_ENT, PRODCSTPCENTRADA, "
                     "PROD_TRIB_COFINS_SAI, PRODCSTPCSAIDA_COF, PROD_TRIB_COFINS_ENT, PRODCSTPCENTRADA_COF) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {codigo, "PRODUTO " + codigo, unidade, pisEnt, cstPisEnt, cofinsSai, cstCofinsSai, cofinsEnt,
                      cstCofinsEnt});
    }
    static void regra(const QString& nome, const QString& tipo, const QString& grupo, const QString& cst,
                      const QVariant& porcentagem, const QVariant& reais = {}, const QString& tipoAliquota = {})
    {
        // The name is what a product's columns point to. TRIB_CST receives the kind of
        // calculation, such as ALIQUOTA EM PORCENTAGEM, and not a two-digit code; that code comes
        // from the product. A Null rate is stored as 0, so the case of a truly Null rate is
        // covered only by the rules built in memory.
        cx().executa("INSERT INTO TRIBUTACAO (TRIB_DESCRICAO, TRIB_TIPO, TRIB_TIPO_CST, TRIB_CST, "
                     "TRIB_TIPO_ALIQUOTA_PIS_COFINS, TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS, "
                     "TRIB_ALIQUOTA_REAIS_PIS_COFINS) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {nome, tipo, grupo, cst, tipoAliquota, porcentagem.isNull() ? QVariant(0.0) : porcentagem,
                      reais.isNull() ? QVariant(0.0) : reais});   // both columns refuse Null
    }
    // An item of the fixture note: every column named, the rest Null.
    static void item(int numero, const QList<std::pair<QString, QVariant>>& colunas)
    {
        // Only the key columns and those a test names enter the INSERT. A column left out stays
        // Null, which the code under test must accept.
        QStringList nomes = {"ITEMNFE_COD", "ITEMNFE_EMI", "ITEMNFE_ITEM"};
        QVariantList valores = {Nota, Emitente, QString::number(numero)};
        for (const auto& [c, v] : colunas) {
            nomes << c;
            valores << v;
        }
        core::InsereVarios(cx(), "ITEM_NFE", nomes, {valores});
    }
    static ParametrosItensNFe parametros(bool saida, bool partilha)
    {
        // The states match the rates that the tests insert: SP to BA at 12 and BA internally at
        // 18. The IPI option keeps its default, and a test that needs the other setting changes it
        // on the returned copy.
        ParametrosItensNFe p;
        p.saida = saida;
        p.partilha = partilha;
        p.ufEmitente = "SP";
        p.ufDestinatario = "BA";
        p.casas = 3;
        return p;
    }
    static long long questoes()
    {
        // The SHOW statement is itself counted by the server. Between two readings the difference
        // is the statements in between plus one for the second reading, which is why the callers
        // subtract 1.
        return cx().consulta("SHOW SESSION STATUS LIKE 'Questions'").texto(1).toLongLong();
    }
    static void confereGuardado(const QString& nome, const QString& texto)
    {
        // A character outside cp1252 could not be compared with the stored bytes, so it is caught
        // first and named by its code. A failed ASSERT leaves only this helper: the test that
        // called it goes on with its next line.
        for (QChar c : texto)
            ASSERT_TRUE(core::cabeEmCp1252(c)) << int(c.unicode());
        QFile guardado(QStringLiteral(KORVANTO_GOLDEN_NFE "/") + nome);
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly)) << nome.toStdString();
        const QByteArray esperado = guardado.readAll();
        const QByteArray escrito = ArquivoNFeCp1252(texto);
        // On a difference the bytes actually produced go to a file of the same name in the working
        // folder, ready for a comparison. The stored block itself is only read here.
        if (escrito != esperado) {
            QFile saida(nome);
            if (saida.open(QIODevice::WriteOnly))
                saida.write(escrito);
        }
        EXPECT_EQ(escrito, esperado) << "written to " << nome.toStdString() << " in the test's folder";
    }
};

TEST_F(ItensComBanco, RegrasDoProdutoEntradaESaida)
{
    // A rule is found by the name in the product, by ENTRADA or SAIDA and by the tax group
    // together. The second row named PIS ENT checks the direction: a search by name alone could
    // return 9.0 in place of 1.65.
    produto("10", "UN", "PIS ENT", "1", "COF SAI", "2", "COF ENT", "3");
    produto("11", "UN", "PIS ENT 11", "5", "COF SAI 11", "6", "COF ENT 11", "7");
    regra("PIS ENT", "ENTRADA", "PIS", "ALIQUOTA EM PORCENTAGEM", 1.65);
    regra("PIS ENT", "SAIDA", "PIS", "ALIQUOTA EM PORCENTAGEM", 9.0);   // an exit row of the same name
    regra("COF SAI", "SAIDA", "COFINS", "ALIQUOTA EM PORCENTAGEM", 7.6);
    regra("COF ENT", "ENTRADA", "COFINS", "ALIQUOTA EM REAIS", {}, 0.5);
    regra("PIS ENT 11", "ENTRADA", "PIS", "ISENTO", 3.0);

    const RegrasPisCofins entrada = LeRegrasPisCofins("10", false);
    ASSERT_TRUE(entrada.pis && entrada.cofins);
    EXPECT_EQ(entrada.pis->cstProduto, "1");
    EXPECT_EQ(DecimalTexto(*core::NumeroDoValor(entrada.pis->porcentagem)), "1.65");
    EXPECT_EQ(entrada.cofins->cstProduto, "3");
    EXPECT_EQ(entrada.cofins->tipo, "ALIQUOTA EM REAIS");

    // An exit note: COFINS by the product's exit rule; no PIS rule at all, not
    // even the one another product names.
    const RegrasPisCofins saida = LeRegrasPisCofins("10", true);
    // PIS stays empty although an exit row with the very name stored in the product exists. The
    // COFINS read for the same product now has the CST 2 of the exit columns instead of 3.
    EXPECT_FALSE(saida.pis);
    ASSERT_TRUE(saida.cofins);
    EXPECT_EQ(saida.cofins->cstProduto, "2");
    EXPECT_EQ(saida.cofins->tipo, "ALIQUOTA EM PORCENTAGEM");

    const RegrasPisCofins outro = LeRegrasPisCofins("11", false);
    ASSERT_TRUE(outro.pis);
    EXPECT_EQ(outro.pis->tipo, "ISENTO");
    // The product names a COFINS rule that is not in the table. That gives an empty optional, just
    // like an unknown product, and the caller then writes the group for a missing rule.
    EXPECT_FALSE(outro.cofins);
    EXPECT_FALSE(LeRegrasPisCofins("99", false).pis);
}

TEST_F(ItensComBanco, NotaDeSaidaPeloCaminhoDaRegra)
{
    produto("10", "UN", "PIS ENT", "01", "COF SAI", "02", "COF ENT", "03");
    regra("PIS ENT", "ENTRADA", "PIS", "ALIQUOTA EM PORCENTAGEM", 1.65);
    regra("PIS ENT", "SAIDA", "PIS", "ALIQUOTA EM PORCENTAGEM", 9.0);
    regra("COF SAI", "SAIDA", "COFINS", "ALIQUOTA EM PORCENTAGEM", 7.6);
    item(1, {{"ITEMNFE_PRODCOD", "10"}, {"ITEMNFE_CST", "00"}, {"ITEMNFE_CST_PIS", "01"},
             {"ITEMNFE_PRODVALTOT", "100,00"}, {"ITEMNFE_QTD", "1"}});
    // The run object keeps what it has read: the CEST table, the rates and the products' rules.
    // Each test makes its own, otherwise it would work with rows of an earlier test that SetUp has
    // deleted.
    ExecucaoItensNFe execucao;
    const QString t = GeraItensNFe(execucao, NotaDe({}, "N", "05/03/2019"), LeItensNFe(Nota, Emitente),
                                   parametros(true, false));
    // The PIS section is cut out by the positions of its own header and the next one, because
    // Preenchidas would mix the keys of every section of the note.
    EXPECT_EQ(Preenchidas(t.mid(t.indexOf("[PIS001]"), t.indexOf("[COFINS001]") - t.indexOf("[PIS001]"))).join(' '),
              "CST=99 vBC=0,00 pPIS=0,00 qBCProd=0,00 vAliqProd=0,00 vPIS=0,00")
        << "an exit note's PIS has no rule: the no-row group";
    EXPECT_EQ(Valor(t, "COFINS001", "CST"), "02");
    EXPECT_EQ(Valor(t, "COFINS001", "vCOFINS"), "7,60");
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vPIS.ehZero());
    EXPECT_EQ(DecimalTexto(TOTAIS_NFE_ACBR().vCOFINS), "7.6");
}

TEST_F(ItensComBanco, DoisItensDaRegraSomamOPis)
{
    // Both products share the COFINS rule but name different PIS rules, so a rule kept for the
    // wrong product would change PIS002. The first item gives 1.65% of 100 + 10 - 5, or 1,73, the
    // second 2% of 100, and the total is the sum of the rounded amounts, 3.73.
    produto("10", "UN", "PIS 165", "01", {}, {}, "COF", "01");
    produto("20", "KG", "PIS 2", "01", {}, {}, "COF", "01");
    regra("PIS 165", "ENTRADA", "PIS", "ALIQUOTA EM PORCENTAGEM", 1.65);
    regra("PIS 2", "ENTRADA", "PIS", "ALIQUOTA EM PORCENTAGEM", 2.0);
    regra("COF", "ENTRADA", "COFINS", "ISENTO", 0.0);
    item(1, {{"ITEMNFE_PRODCOD", "10"}, {"ITEMNFE_CST", "00"}, {"ITEMNFE_CST_PIS", "01"},
             {"ITEMNFE_PRODVALTOT", "100,00"}, {"ITEMNFE_FRETE", 10.0}, {"ITEMNFE_DESCONTO", 5.0}});
    item(2, {{"ITEMNFE_PRODCOD", "20"}, {"ITEMNFE_CST", "00"}, {"ITEMNFE_CST_PIS", "01"},
             {"ITEMNFE_PRODVALTOT", "100"}});
    ExecucaoItensNFe execucao;
    ParametrosItensNFe p = parametros(false, false);
    p.ipiForaBaseIcms = true;
    const QString t = GeraItensNFe(execucao, NotaDe({}, "N", "05/03/2019"), LeItensNFe(Nota, Emitente), p);
    EXPECT_EQ(Valor(t, "PIS001", "vPIS"), "1,73");
    EXPECT_EQ(Valor(t, "PIS002", "vPIS"), "2,00");
    EXPECT_EQ(DecimalTexto(TOTAIS_NFE_ACBR().vPIS), "3.73");
    EXPECT_EQ(Valor(t, "COFINS001", "CST"), "01");
    EXPECT_EQ(Valor(t, "COFINS001", "vCOFINS"), "");
    EXPECT_EQ(Valor(t, "Produto002", "uCom"), "KG");
}

TEST_F(ItensComBanco, CestLidoUmaVezEServicoSemIcms)
{
    // The third item has an ISSQN city and no product row. Its list of headers goes from the
    // product straight to IPI, without an ICMS section and without a destination share, even
    // though the share is asked for in this call.
    cx().executa("INSERT INTO TAB_CEST (CEST, NCM) VALUES ('0300700', '22021000'), ('0300500', '220210')");
    produto("7891000000007", "UN");
    item(1, {{"ITEMNFE_PRODCOD", "7891000000007"}, {"ITEMNFE_CST", "00 - Tributada"}, {"ITEMNFE_NCM", "22021000"}});
    item(2, {{"ITEMNFE_PRODCOD", "7891000000007"}, {"ITEMNFE_CST", "60"}, {"ITEMNFE_NCM", "22021090"}});
    item(3, {{"ITEMNFE_PRODCOD", "SERV"}, {"ITEMNFE_CST", ""}, {"ITEMNFE_MUNICIPIO_ISSQN", "3550308"}});
    ExecucaoItensNFe execucao;
    const QString t = GeraItensNFe(execucao, NotaDe({}, "N", {}), LeItensNFe(Nota, Emitente), parametros(true, true));
    EXPECT_EQ(Valor(t, "Produto001", "CEST"), "") << "CST 00 has no CEST though its NCM is in the table";
    EXPECT_EQ(Valor(t, "Produto002", "CEST"), "0300500");
    EXPECT_EQ(Valor(t, "Produto003", "uCom"), "") << "no product row: no unit";
    EXPECT_EQ(Cabecalhos(t).mid(Cabecalhos(t).indexOf("[Produto003]")),
              QStringList({"[Produto003]", "[IPI003]", "[II003]", "[PIS003]", "[COFINS003]", "[PISST003]",
                           "[COFINSST003]"}));
    EXPECT_EQ(execucao.cest().quantidade(), 2);

    // The run's table stays as read: a row added later is not seen by it.
    cx().executa("INSERT INTO TAB_CEST (CEST, NCM) VALUES ('1111111', '3304')");
    EXPECT_EQ(BuscaCestPorNcm(execucao.cest(), "33049990", "60"), "");
    // Reading the table afresh finds the new row through the four-digit prefix 3304. This shows
    // that the empty answer before it came from the table kept in the run and not from a failed
    // insert.
    EXPECT_EQ(BuscaCestPorNcm(TabelaCest::Le(), "33049990", "60"), "1111111");
}

TEST_F(ItensComBanco, AliquotasDaTabela)
{
    // The row is the state of origin and the column is the destination: the row SP under BA holds
    // 12, while the row BA under SP holds 7. Swapping them would go unnoticed on BA to BA but fail
    // on SP to BA. The columns not named stay Null and read as 0.
    cx().executa("INSERT INTO ALIQUOTA_INTERNA_E_INTERESTADUAL (UF, BA, SP) VALUES ('BA', 18, 7), ('SP', 12, 18)");
    const TabelaAliquotas a = TabelaAliquotas::Le();
    EXPECT_EQ(DecimalTexto(a.aliquota("BA", "BA")), "18");
    EXPECT_EQ(DecimalTexto(a.aliquota("SP", "BA")), "12");
    EXPECT_EQ(DecimalTexto(a.aliquota("SP", "AM")), "0") << "Null cell";
    EXPECT_EQ(DecimalTexto(a.aliquota("XX", "BA")), "0") << "missing row";
    EXPECT_EQ(DecimalTexto(a.aliquota("BA'; DROP TABLE X; --", "BA")), "0") << "a state is never SQL text";
}

TEST_F(ItensComBanco, EntradasRuinsNaoQuebram)
{
    // The product's own CST, "xx", is copied to the PIS section unchecked. The rate is stored as 0
    // by regra(), so the group is still calculated and comes out as zeros.
    produto("1", "UN", "PIS", "xx");
    regra("PIS", "ENTRADA", "PIS", "ALIQUOTA EM PORCENTAGEM", QVariant());
    item(1, {{"ITEMNFE_PRODCOD", "1"}, {"ITEMNFE_CST", "abc"}, {"ITEMNFE_NCM", "22021000220210002202"},
             {"ITEMNFE_CFOP", "5.102"}, {"ITEMNFE_QTD", "abc"}, {"ITEMNFE_PRODVALUNI", ""},
             {"ITEMNFE_PRODVALTOT", "1,2,3"}, {"ITEMNFE_TIPO_IPI", "VALOR"}, {"ITEMNFE_BC_QTD_IPI", "x"},
             {"ITEMNFE_CST_PIS", "01"}});
    // This item has no product code and both CSTs filled, so it takes its own values, all of them
    // Null. The kinds decide the form of the zeros: 0,00 for the PIS base and 0,0000 for the
    // COFINS quantity.
    item(2, {{"ITEMNFE_CST", ""}, {"ITEMNFE_TIPO_PIS", "PORCENTAGEM"}, {"ITEMNFE_CST_PIS", "01"},
             {"ITEMNFE_CST_COFINS", "01"}, {"ITEMNFE_TIPO_COFINS", "VALOR"}});
    ExecucaoItensNFe execucao;
    const QString t = GeraItensNFe(execucao, NotaDe("9", "N", "sem data"), LeItensNFe(Nota, Emitente),
                                   parametros(false, true));
    // Numbers that cannot be read, such as "abc", "" and "1,2,3", are written as zeros, while
    // codes like the CFOP are written as stored. An unknown CST also keeps the item out of the
    // share, although this call asks for it.
    EXPECT_EQ(Valor(t, "Produto001", "qCom"), "0,000");
    EXPECT_EQ(Valor(t, "Produto001", "vUnCom"), "0,000");
    EXPECT_EQ(Valor(t, "Produto001", "vProd"), "0,00");
    EXPECT_EQ(Valor(t, "Produto001", "CEST"), "");
    EXPECT_EQ(Valor(t, "Produto001", "CFOP"), "5.102");
    EXPECT_EQ(Valor(t, "ICMS001", "CST"), "");
    EXPECT_FALSE(t.contains("[ICMSUFDEST001]"));
    EXPECT_EQ(Valor(t, "IPI001", "qUnid"), "0,0000");
    EXPECT_EQ(Valor(t, "PIS001", "CST"), "xx");
    EXPECT_EQ(Valor(t, "PIS001", "pPIS"), "0,0000");
    EXPECT_EQ(Valor(t, "PIS001", "vPIS"), "0,00");
    EXPECT_EQ(Valor(t, "ICMS002", "CST"), "");
    EXPECT_EQ(Valor(t, "PIS002", "vBC"), "0,00");
    EXPECT_EQ(Valor(t, "COFINS002", "vBC"), "0,0000");
    EXPECT_EQ(Valor(t, "Produto002", "nItemPed"), "2");
    EXPECT_TRUE(TOTAIS_NFE_ACBR().vBC.ehZero());
}

// A goods note: several codes, an ST item, a retained ST item, a Simples
// item, an item on the PIS/COFINS rule path and the destination share.
void NotaDeMercadorias(ItensComBanco& f)
{
    // The second item's NCM, 22029900, is found through the prefix 2202. The first item's NCM is
    // there in full, but its code 00 must still leave the CEST empty.
    cx().executa("INSERT INTO TAB_CEST (CEST, NCM) VALUES ('0300700', '22021000'), ('1700100', '2202')");
    cx().executa("INSERT INTO ALIQUOTA_INTERNA_E_INTERESTADUAL (UF, BA, SP) VALUES ('BA', 18, 7), ('SP', 12, 18)");
    f.produto("7891000000007", "UN");
    f.produto("55", "CX", "PIS ENT", "1", "COF SAI", "1");
    f.produto("60", "LT");
    f.produto("77", "KG");
    f.regra("COF SAI", "SAIDA", "COFINS", "ALIQUOTA EM PORCENTAGEM", 7.6);
    const QString modalidade = QString::fromUtf8("Valor da Operação");
    const QString modalidadeSt = QString::fromUtf8("Margem Valor Agregado (%)");
    // The first item has both CSTs, so its PIS and COFINS are the stored ones. They are not added
    // to the totals here, which is why the COFINS total of this note holds the second item's
    // amount alone.
    f.item(1, {{"ITEMNFE_PRODCOD", "7891000000007"}, {"ITEMNFE_DESCRICAO", "REFRIGERANTE 2L"},
               {"ITEMNFE_NCM", "22021000"}, {"ITEMNFE_CFOP", "6102"}, {"ITEMNFE_CST", "00 - Tributada integralmente"},
               {"ITEMNFE_QTD", "10"}, {"ITEMNFE_PRODVALUNI", "10,00"}, {"ITEMNFE_PRODVALTOT", "100,00"},
               {"ITEMNFE_MODALIDADE_ICMS", modalidade}, {"ITEMNFE_BC_ICMS", 100.0}, {"ITEMNFE_ALIQUOTA_ICMS", 12.0},
               {"ITEMNFE_VALOR_ICMS", 12.0}, {"ITEMNFE_CST_PIS", "01"}, {"ITEMNFE_TIPO_PIS", "PORCENTAGEM"},
               {"ITEMNFE_BC_QTD_PIS", 100.0}, {"ITEMNFE_ALIQ_VAL_PIS", 1.65}, {"ITEMNFE_TOT_PIS", 1.65},
               {"ITEMNFE_CST_COFINS", "01"}, {"ITEMNFE_TIPO_COFINS", "PORCENTAGEM"}, {"ITEMNFE_BC_QTD_COFINS", 100.0},
               {"ITEMNFE_ALIQ_VAL_COFINS", 7.6}, {"ITEMNFE_TOT_COFINS", 7.6}, {"ITEMNFE_TIPO_IPI", "PORCENTAGEM"},
               {"ITEMNFE_CST_IPI", "50"}, {"ITEMNFE_BC_QTD_IPI", "100,00"}, {"ITEMNFE_ALIQ_VAL_IPI", "10,00"},
               {"ITEMNFE_TOT_IPI", "10,00"}, {"ITEMNFE_VAL_APROX_TRIB", 31.5}, {"ITEMNFE_FRETE", 5.0},
               {"ITEMNFE_INFADPROD", "Ação única"}});
    // The COFINS CST is missing, so this item goes through the rules of product 55. Its CFOP has a
    // point and must still take the share. The difference of 6% on 1000 is 60,00, which for 2018
    // is split into 48,00 and 12,00.
    f.item(2, {{"ITEMNFE_PRODCOD", "55"}, {"ITEMNFE_DESCRICAO", "SUCO CX"}, {"ITEMNFE_NCM", "22029900"},
               {"ITEMNFE_CFOP", "6.403"}, {"ITEMNFE_CST", "10"}, {"ITEMNFE_QTD", "2,5"},
               {"ITEMNFE_PRODVALUNI", "400"}, {"ITEMNFE_PRODVALTOT", "1.000,00"},
               {"ITEMNFE_MODALIDADE_ICMS", modalidade}, {"ITEMNFE_BC_ICMS", 1000.0}, {"ITEMNFE_ALIQUOTA_ICMS", 12.0},
               {"ITEMNFE_VALOR_ICMS", 120.0}, {"ITEMNFE_MODALIDADE_ICMS_ST", modalidadeSt},
               {"ITEMNFE_MARGEM_VALOR_ADIC", 40.0}, {"ITEMNFE_BC_ICMS_ST", 1400.0}, {"ITEMNFE_ALIQUOTA_ICMS_ST", 18.0},
               {"ITEMNFE_VALOR_ICMS_ST", 132.0}, {"ITEMNFE_CST_PIS", "01"}, {"ITEMNFE_DESCONTO", 10.0}});
    // Retained substitution with CFOP 6929: the item writes its ICMS section but takes no share
    // and adds nothing to the ICMS totals.
    f.item(3, {{"ITEMNFE_PRODCOD", "60"}, {"ITEMNFE_DESCRICAO", "CERVEJA LT"}, {"ITEMNFE_NCM", "22030000"},
               {"ITEMNFE_CFOP", "6929"}, {"ITEMNFE_CST", "60"}, {"ITEMNFE_QTD", "12"}, {"ITEMNFE_PRODVALUNI", "3,5"},
               {"ITEMNFE_PRODVALTOT", "42,00"}, {"ITEMNFE_BC_ICMS_ST_RETIDO", 50.4},
               {"ITEMNFE_ICMS_ST_RETIDO", 4.54}, {"ITEMNFE_CST_PIS", "04"}, {"ITEMNFE_TIPO_PIS", "OUTRO"},
               {"ITEMNFE_CST_COFINS", "04"}, {"ITEMNFE_COMPOE", "S"}});
    // A Simples code with no ICMS base. It still gets a share section, and it alone supplies the
    // 6.4 of credit in the totals. Its IPI goes by value, so the quantity and unit keys are filled
    // in place of base and rate.
    f.item(4, {{"ITEMNFE_PRODCOD", "77"}, {"ITEMNFE_DESCRICAO", "GRAO"}, {"ITEMNFE_NCM", "10063021"},
               {"ITEMNFE_CFOP", "6102"}, {"ITEMNFE_CST", "101"}, {"ITEMNFE_QTD", "1,000"},
               {"ITEMNFE_PRODVALUNI", "250,00"}, {"ITEMNFE_PRODVALTOT", "250,00"},
               {"ITEMNFE_ALIQUOTA_APLICAVEL", 2.56}, {"ITEMNFE_CREDITO_ICMS", 6.4}, {"ITEMNFE_CST_PIS", "07"},
               {"ITEMNFE_CST_COFINS", "07"}, {"ITEMNFE_TIPO_IPI", "VALOR"}, {"ITEMNFE_CST_IPI", "99"},
               {"ITEMNFE_BC_QTD_IPI", "1"}, {"ITEMNFE_ALIQ_VAL_IPI", "0,75"}, {"ITEMNFE_TOT_IPI", "0,75"}});
    f.item(5, {{"ITEMNFE_PRODCOD", "77"}, {"ITEMNFE_DESCRICAO", "GRAO ISENTO"}, {"ITEMNFE_NCM", "10063021"},
               {"ITEMNFE_CFOP", "6102"}, {"ITEMNFE_CST", "41"}, {"ITEMNFE_QTD", "1"},
               {"ITEMNFE_PRODVALUNI", "9"}, {"ITEMNFE_PRODVALTOT", "9"}, {"ITEMNFE_MOTIVO", "9"}});
}

TEST_F(ItensComBanco, NotaDeMercadoriasIgualAoTextoGuardado)
{
    NotaDeMercadorias(*this);
    ExecucaoItensNFe execucao;
    const QString t = GeraItensNFe(execucao, NotaDe("PED 42", "N", "05/03/2018 10:00:00"),
                                   LeItensNFe(Nota, Emitente), parametros(true, true));
    // The whole text is compared byte by byte with the stored block. The checks that follow repeat
    // its main points, so that a failure also tells which rule was broken.
    confereGuardado("itens_mercadorias.ini", t);
    const QStringList c = Cabecalhos(t);
    EXPECT_TRUE(c.contains("[ICMSUFDEST001]"));
    EXPECT_TRUE(c.contains("[ICMSUFDEST002]"));
    EXPECT_FALSE(c.contains("[ICMSUFDEST003]")) << "CFOP 6929";
    EXPECT_TRUE(c.contains("[ICMSUFDEST004]"));
    EXPECT_FALSE(c.contains("[ICMSUFDEST005]")) << "code 41";
    const TotaisNfeAcbr& tot = TOTAIS_NFE_ACBR();
    // The sums come from the first two items: 100 + 1000 of base and 12 + 120 of ICMS. For COFINS,
    // 7.6% of 858 is 65.208, which is added as 65.21.
    EXPECT_EQ(DecimalTexto(tot.vBC), "1100");
    EXPECT_EQ(DecimalTexto(tot.vICMS), "132");
    EXPECT_EQ(DecimalTexto(tot.vBCST), "1400");
    EXPECT_EQ(DecimalTexto(tot.vST), "132");
    EXPECT_EQ(DecimalTexto(tot.vCredICMSSN), "6.4");
    EXPECT_EQ(DecimalTexto(tot.vCOFINS), "65.21") << "1000 - 10 of discount - 132 of ST, at 7.6%";
    EXPECT_TRUE(tot.vPIS.ehZero()) << "an exit note's PIS has no rule";
}

TEST_F(ItensComBanco, NotaDeServicoIgualAoTextoGuardado)
{
    produto("S1", "HR");
    // The first item has the ICMS code 00 and a city for ISSQN, and the city decides: no ICMS
    // section is written. The search for "[ICMS" at the end covers the destination share as well,
    // as its header begins the same way.
    item(1, {{"ITEMNFE_PRODCOD", "S1"}, {"ITEMNFE_DESCRICAO", "MANUTENCAO"}, {"ITEMNFE_NCM", "00"},
             {"ITEMNFE_CFOP", "5933"}, {"ITEMNFE_CST", "00"}, {"ITEMNFE_QTD", "2"}, {"ITEMNFE_PRODVALUNI", "75"},
             {"ITEMNFE_PRODVALTOT", "150,00"}, {"ITEMNFE_MUNICIPIO_ISSQN", "3550308"},
             {"ITEMNFE_BASECALC_ISSQN", 150.0}, {"ITEMNFE_TOTAL_ISSQN", 7.5}, {"ITEMNFE_COMPOE", "S"},
             {"ITEMNFE_CST_PIS", "01"}, {"ITEMNFE_TIPO_PIS", "PORCENTAGEM"}, {"ITEMNFE_BC_QTD_PIS", 150.0},
             {"ITEMNFE_ALIQ_VAL_PIS", 0.65}, {"ITEMNFE_TOT_PIS", 0.975}, {"ITEMNFE_CST_COFINS", "01"},
             {"ITEMNFE_TIPO_COFINS", "PORCENTAGEM"}, {"ITEMNFE_BC_QTD_COFINS", 150.0},
             {"ITEMNFE_ALIQ_VAL_COFINS", 3.0}, {"ITEMNFE_TOT_COFINS", 4.5}});
    item(2, {{"ITEMNFE_PRODCOD", "S1"}, {"ITEMNFE_DESCRICAO", "DESLOCAMENTO"}, {"ITEMNFE_NCM", "00"},
             {"ITEMNFE_CFOP", "5933"}, {"ITEMNFE_QTD", "1"}, {"ITEMNFE_PRODVALUNI", "30"},
             {"ITEMNFE_PRODVALTOT", "30"}, {"ITEMNFE_MUNICIPIO_ISSQN", "3550308"}, {"ITEMNFE_COMPOE", "S"}});
    ExecucaoItensNFe execucao;
    const QString t = GeraItensNFe(execucao, NotaDe({}, "S", "10/10/2019"), LeItensNFe(Nota, Emitente),
                                   parametros(true, false));
    confereGuardado("itens_servicos.ini", t);
    EXPECT_FALSE(t.contains("[ICMS"));
}

// The items in the order of the number each one's text holds, as the server
// reads a text as a whole number: the digits it begins with (after spaces),
// none as 0, a negative one past every other.
TEST_F(ItensComBanco, ItensNaOrdemDoNumeroDoSeuTexto)
{
    // The rows go in unsorted, so the order of insertion cannot pass for the right one. They are
    // inserted directly because item() takes an integer and could not store "3X", " 4" or "0005".
    for (const char* t : {"10", "2", "ABC", "-1", "1", "3X", " 4", "0005", "999"})
        cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_COD, ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_DESCRICAO) VALUES (?, ?, ?, ?)",
                     {Nota, Emitente, QString::fromLatin1(t), QStringLiteral("D") + QString::fromLatin1(t)});
    // Each text must come back exactly as stored, blanks and zeros included. The description is
    // checked too, as proof that whole rows were ordered and not the numbers alone.
    QStringList ordem, descricoes;
    for (const ItemNFe& i : LeItensNFe(Nota, Emitente)) {
        ordem << i[QStringLiteral("ITEMNFE_ITEM")];
        descricoes << i[QStringLiteral("ITEMNFE_DESCRICAO")];
    }
    EXPECT_EQ(ordem, QStringList({"ABC", "1", "2", "3X", " 4", "0005", "10", "999", "-1"}));
    EXPECT_EQ(descricoes, QStringList({"DABC", "D1", "D2", "D3X", "D 4", "D0005", "D10", "D999", "D-1"}));
}

// The sections every item writes blank carry each item's own number, of
// three digits and past them.
TEST_F(ItensComBanco, SecoesEmBrancoComONumeroDeCadaItem)
{
    // Inserted out of order on purpose. Sorted as text, 1000 would come before 7; the last check
    // expects its sections at the very end of the note. The padding to three digits is a minimum,
    // so 1000 keeps its four.
    for (int n : {7, 999, 1000, 10})
        item(n, {{"ITEMNFE_CST", "00"}, {"ITEMNFE_CST_PIS", "01"}, {"ITEMNFE_CST_COFINS", "01"}});
    ExecucaoItensNFe execucao;
    const QString t = GeraItensNFe(execucao, NotaDe({}, "N", "05/03/2019"), LeItensNFe(Nota, Emitente),
                                   parametros(true, false));
    for (const char* n : {"007", "010", "999", "1000"}) {
        const QString numero = QString::fromLatin1(n);
        EXPECT_TRUE(t.contains("[II" + numero + "]\r\nvBC=\r\nvDespAdu=\r\nvII=\r\nvIOF=\r\n[PIS" + numero + "]"))
            << n;
        EXPECT_TRUE(t.contains("[PISST" + numero + "]\r\nvBC=\r\npPis=\r\nqBCProd=\r\nvAliqProd=\r\nvPIS=\r\n"
                               "[COFINSST" + numero + "]\r\nvBC=\r\npCOFINS=\r\nqBCProd=\r\nvAliqProd=\r\nvCOFINS=\r\n"))
            << n;
    }
    // One section for each item. The closing letters matter little here, since "[II" cannot match
    // the "[IPI" headers.
    EXPECT_EQ(t.count("[II"), 4);
    EXPECT_EQ(t.count("[COFINSST"), 4);
    EXPECT_TRUE(t.endsWith("[COFINSST1000]\r\nvBC=\r\npCOFINS=\r\nqBCProd=\r\nvAliqProd=\r\nvCOFINS=\r\n"));
}

TEST_F(ItensComBanco, NotaDe990ItensUmaConsultaPorProdutoDaRegra)
{
    cx().executa("INSERT INTO TAB_CEST (CEST, NCM) VALUES ('0300700', '22021000'), ('1700100', '2202')");
    cx().executa("INSERT INTO ALIQUOTA_INTERNA_E_INTERESTADUAL (UF, BA, SP) VALUES ('BA', 18, 7), ('SP', 12, 18)");
    // Only the rules needed are stored. Product 10 has both an exit and an entry COFINS rule, with
    // different CSTs and rates, so that the later entry note can be told from the exit one.
    produto("10", "UN", "PIS ENT", "01", "COF SAI", "01", "COF ENT", "02");
    produto("20", "UN", "PIS ENT", "01", "COF SAI 3", "03");
    regra("COF SAI", "SAIDA", "COFINS", "ALIQUOTA EM PORCENTAGEM", 7.6);
    regra("COF SAI 3", "SAIDA", "COFINS", "ALIQUOTA EM PORCENTAGEM", 3.0);
    regra("COF ENT", "ENTRADA", "COFINS", "ALIQUOTA EM PORCENTAGEM", 1.0);
    QList<QVariantList> linhas;
    for (int i = 1; i <= 990; ++i) {
        // The items 10, 20, 30 and so on lack the COFINS CST and need a rule. Multiples of 20 use
        // product 20 and the others product 10, so both products occur again and again and a query
        // for each item would show in the count. Every third item has code 00, the rest 60.
        const bool regraItem = i % 10 == 0;   // 99 items on the rule path, of two products
        linhas.append({Nota, Emitente, QString::number(i), i % 20 == 0 ? "20" : "10", i % 3 ? "60" : "00",
                       "22021090", "6102", "100,00", "1", "01", regraItem ? QString() : QStringLiteral("01"), 100.0});
    }
    core::InsereVarios(cx(), "ITEM_NFE",
                       {"ITEMNFE_COD", "ITEMNFE_EMI", "ITEMNFE_ITEM", "ITEMNFE_PRODCOD", "ITEMNFE_CST", "ITEMNFE_NCM",
                        "ITEMNFE_CFOP", "ITEMNFE_PRODVALTOT", "ITEMNFE_QTD", "ITEMNFE_CST_PIS", "ITEMNFE_CST_COFINS",
                        "ITEMNFE_BC_ICMS"},
                       linhas);
    ExecucaoItensNFe execucao;
    const long long antes = questoes();
    const QList<ItemNFe> itens = LeItensNFe(Nota, Emitente);
    const QString t = GeraItensNFe(execucao, NotaDe({}, "N", "05/03/2019"), itens, parametros(true, true));
    // The reading of the items is inside the measured stretch, which is why it counts among the
    // three fixed statements. Without the rules being kept, the 99 items would cost 99 queries
    // instead of 2.
    const long long usados = questoes() - antes - 1;
    // An ASSERT, because the next line indexes the list and would run past its end if the rows
    // were missing.
    ASSERT_EQ(itens.size(), 990);
    EXPECT_EQ(itens[9].numeroItem(), 10) << "item order by number, not as text";
    EXPECT_EQ(usados, 2 + 3) << "one per product on the rule path, plus the items, TAB_CEST and the rates";
    EXPECT_EQ(Valor(t, "Produto989", "CEST"), "1700100");
    EXPECT_EQ(Valor(t, "Produto990", "CEST"), "") << "CST 00";
    EXPECT_EQ(Valor(t, "COFINS990", "CST"), "01");
    EXPECT_EQ(Valor(t, "COFINS990", "vCOFINS"), "7,60");
    EXPECT_EQ(Valor(t, "COFINS980", "CST"), "03") << "each product its own rule";
    EXPECT_EQ(Valor(t, "COFINS980", "vCOFINS"), "3,00");
    EXPECT_EQ(Valor(t, "COFINS010", "vCOFINS"), "7,60");

    // A second note of the same run reads no table and no rule again.
    const long long depois = questoes();
    // The first twenty items include numbers 10 and 20, so both products' rules are needed again
    // and must come from the run object. The items were read before, hence the expected count of
    // zero.
    GeraItensNFe(execucao, NotaDe({}, "N", "05/03/2019"), itens.mid(0, 20), parametros(true, true));
    EXPECT_EQ(questoes() - depois - 1, 0);

    // An entry note of the same run reads the product's entry rules.
    const long long entrada = questoes();
    // The direction is part of what a kept rule is found by. The exit rule of product 10 is
    // already known, yet one more query is expected, and 1% of 100 with CST 02 shows that the
    // entry rule was used.
    const QString e = GeraItensNFe(execucao, NotaDe({}, "N", "05/03/2019"), itens.mid(0, 10), parametros(false, true));
    EXPECT_EQ(questoes() - entrada - 1, 1);
    EXPECT_EQ(Valor(e, "COFINS010", "CST"), "02");
    EXPECT_EQ(Valor(e, "COFINS010", "vCOFINS"), "1,00");

    // Added to a file already begun: the same blocks after its text.
    QString arquivo = QStringLiteral("[infNFe]\r\nversao=4.00\r\n");
    // This form appends to the caller's text instead of returning a new one. The result must equal
    // the first note exactly, so neither the entry rules read in between nor the repeated use of
    // the run may change an exit note.
    GeraItensNFe(execucao, NotaDe({}, "N", "05/03/2019"), itens, parametros(true, true), arquivo);
    EXPECT_EQ(arquivo, "[infNFe]\r\nversao=4.00\r\n" + t);
}

} // namespace
