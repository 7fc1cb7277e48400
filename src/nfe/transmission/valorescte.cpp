/*
 * Builds the text sections of a CT-e, one function per section, and joins some of them into the
 * road transport document. Each builder brings its values into the form the fields use, hands key
 * and value pairs to a Secao and returns the text in a SecaoCTe. Amounts come either with a
 * decimal point or in the screen form with a decimal comma, and the first is derived from the
 * second. SecaoCTe also carries messages, which among the builders here only the NF-e key check
 * fills. ComporCTeRodoviario fixes the order of the sections and numbers the repeated ones.
 */
#include "modulocte.h"
#include "secoescte.h"

#include "core/conversoes.h"
#include "core/decimal.h"
#include "nfe/entry/codigosnfe.h"

namespace nfe::transmission {

using namespace detalhe;

namespace {

// The amount in the screen form with the decimals given; "0,00"-like when it is no number.
QString Tela(const QString& valor, int casas)
{
    return core::FormataNumero(Limpo(valor), casas);
}

// Made from the screen form, so both forms agree on decimals and on the result for text that is no
// number. The dots must go before the comma becomes a point: a screen text of 1.234,50 turns into
// 1234,50 and then 1234.50. In the other order the new decimal point would be removed too, leaving
// 123450.
QString Maquina(const QString& valor, int casas)
{
    QString t = Tela(valor, casas);
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

// A whole number without leading zeros: the absolute value of the number the
// text holds, cut to its whole part; empty when the text holds no number.
QString Inteiro(const QString& texto)
{
    const auto n = core::Decimal::le(Limpo(texto));
    if (!n)
        return {};
    // Passing through a number is what drops the zeros: 000123 becomes 123.
    return n->abs().trunca(0).paraSql(0);
}

// Pairs the finished text with an empty message list, for builders that have nothing to report.
SecaoCTe SoTexto(const Secao& secao)
{
    return {secao.texto(), {}};
}

} // namespace

// The M forms write a decimal point, the S forms a decimal comma, and the digit is the number of
// decimals. Text that is no number comes out as a zero amount, such as 0.00 or 0,00, not as an
// empty value.
QString FormaM2(const QString& valor) { return Maquina(valor, 2); }
QString FormaM4(const QString& valor) { return Maquina(valor, 4); }
QString FormaS2(const QString& valor) { return Tela(valor, 2); }
QString FormaS3(const QString& valor) { return Tela(valor, 3); }

// For values that count only above zero. Text that is no number is first replaced by 0, so it ends
// empty just like zero and negative values, where FormaM2 alone would give 0.00. A value of 12,5
// gives 12.50.
QString FormaM2Positivo(const QString& valor)
{
    const QString numero = core::NumeroOuPadrao(Limpo(valor), QStringLiteral("0"));
    const auto n = core::Decimal::le(numero);
    return n && *n > core::Decimal(0) ? FormaM2(numero) : QString();
}

// An amount left blank is still written, as 0.00.
SecaoCTe vPrestCTe(const QString& vTPrest, const QString& vRec)
{
    return SoTexto(Secao(QStringLiteral("vPrest"))
                       .linha(QStringLiteral("vTPrest"), FormaM2(vTPrest))
                       .linha(QStringLiteral("vRec"), FormaM2(vRec)));
}

// numero is the running number of the section and is counted by the caller. The name is limited to
// 15 characters.
SecaoCTe CompCTe(int numero, const QString& xNome, const QString& vComp)
{
    return SoTexto(Secao(QStringLiteral("Comp"), numero)
                       .linha(QStringLiteral("xNome"), Esquerda(xNome, 15))
                       .linha(QStringLiteral("vComp"), FormaM2(vComp)));
}

// The CST is fixed in the builder, so choosing the function is choosing the tax case. The three
// values are written even when they are zero.
SecaoCTe ICMS00CTe(const QString& vBC, const QString& pICMS, const QString& vICMS)
{
    return SoTexto(Secao(QStringLiteral("ICMS00"))
                       .linha(QStringLiteral("CST"), QStringLiteral("00"))
                       .linha(QStringLiteral("vBC"), FormaM2(vBC))
                       .linha(QStringLiteral("pICMS"), FormaM2(pICMS))
                       .linha(QStringLiteral("vICMS"), FormaM2(vICMS)));
}

// Here the reduction pRedBC is always given a number, 0.00 if need be, whereas ICMS90CTe passes it
// empty unless it is above zero.
SecaoCTe ICMS20CTe(const QString& pRedBC, const QString& vBC, const QString& pICMS, const QString& vICMS)
{
    return SoTexto(Secao(QStringLiteral("ICMS20"))
                       .linha(QStringLiteral("CST"), QStringLiteral("20"))
                       .linha(QStringLiteral("pRedBC"), FormaM2(pRedBC))
                       .linha(QStringLiteral("vBC"), FormaM2(vBC))
                       .linha(QStringLiteral("pICMS"), FormaM2(pICMS))
                       .linha(QStringLiteral("vICMS"), FormaM2(vICMS)));
}

// The CST comes from the caller and is written as given, while the other ICMS sections with a CST
// fix theirs. No amounts belong to this section.
SecaoCTe ICMS45CTe(const QString& cst)
{
    return SoTexto(Secao(QStringLiteral("ICMS45")).linha(QStringLiteral("CST"), cst));
}

// The three retained values are always written as numbers; only the credit vCred is passed empty
// when it is not above zero.
SecaoCTe ICMS60CTe(const QString& vBCSTRet, const QString& pICMSSTRet, const QString& vICMSSTRet,
                   const QString& vCred)
{
    return SoTexto(Secao(QStringLiteral("ICMS60"))
                       .linha(QStringLiteral("CST"), QStringLiteral("60"))
                       .linha(QStringLiteral("vBCSTRet"), FormaM2(vBCSTRet))
                       .linha(QStringLiteral("pICMSSTRet"), FormaM2(pICMSSTRet))
                       .linha(QStringLiteral("vICMSSTRet"), FormaM2(vICMSSTRet))
                       .linha(QStringLiteral("vCred"), FormaM2Positivo(vCred)));
}

// pRedBC and vCred are optional and stay empty unless above zero; the base, rate and tax are
// written even as 0.00.
SecaoCTe ICMS90CTe(const QString& pRedBC, const QString& vBC, const QString& pICMS, const QString& vICMS,
                   const QString& vCred)
{
    return SoTexto(Secao(QStringLiteral("ICMS90"))
                       .linha(QStringLiteral("CST"), QStringLiteral("90"))
                       .linha(QStringLiteral("pRedBC"), FormaM2Positivo(pRedBC))
                       .linha(QStringLiteral("vBC"), FormaM2(vBC))
                       .linha(QStringLiteral("pICMS"), FormaM2(pICMS))
                       .linha(QStringLiteral("vICMS"), FormaM2(vICMS))
                       .linha(QStringLiteral("vCred"), FormaM2Positivo(vCred)));
}

// Shares CST 90 with ICMS90CTe, but the section name and the OutraUF ending of the value keys set
// it apart, and it takes no vCred.
SecaoCTe ICMSOutraUFCTe(const QString& pRedBC, const QString& vBC, const QString& pICMS, const QString& vICMS)
{
    return SoTexto(Secao(QStringLiteral("ICMSOutraUF"))
                       .linha(QStringLiteral("CST"), QStringLiteral("90"))
                       .linha(QStringLiteral("pRedBCOutraUF"), FormaM2Positivo(pRedBC))
                       .linha(QStringLiteral("vBCOutraUF"), FormaM2(vBC))
                       .linha(QStringLiteral("pICMSOutraUF"), FormaM2(pICMS))
                       .linha(QStringLiteral("vICMSOutraUF"), FormaM2(vICMS)));
}

// Carries no CST, base or rate: indSN is fixed at 1, and vTotTrib stays empty unless above zero.
SecaoCTe ICMSSNCTe(const QString& vTotTrib, const QString& infAdFisco)
{
    return SoTexto(Secao(QStringLiteral("ICMSSN"))
                       .linha(QStringLiteral("indSN"), QStringLiteral("1"))
                       .linha(QStringLiteral("vTotTrib"), FormaM2Positivo(vTotTrib))
                       .linha(QStringLiteral("infAdFisco"), Esquerda(infAdFisco, 2000)));
}

SecaoCTe infCargaCTe(const QString& vCarga, const QString& proPred, const QString& xOutCat)
{
    return SoTexto(Secao(QStringLiteral("infCarga"))
                       .linha(QStringLiteral("vCarga"), FormaM2(vCarga))
                       .linha(QStringLiteral("proPred"), Esquerda(proPred, 60))
                       .linha(QStringLiteral("xOutCat"), Esquerda(xOutCat, 30)));
}

// cUnid is padded to two digits, so 1 is written as 01 while 12 stays 12. The quantity takes four
// decimals, not the two of the money amounts: 1234,5 becomes 1234.5000.
SecaoCTe infQCTe(int numero, int cUnid, const QString& tpMed, const QString& qCarga)
{
    return SoTexto(Secao(QStringLiteral("infQ"), numero)
                       .linha(QStringLiteral("cUnid"), QStringLiteral("%1").arg(cUnid, 2, 10, QLatin1Char('0')))
                       .linha(QStringLiteral("tpMed"), Esquerda(tpMed, 20))
                       .linha(QStringLiteral("qCarga"), FormaM4(qCarga)));
}

// Only vCarga is put into number form; respSeg goes in as the plain integer given.
SecaoCTe infSegCTe(int numero, int respSeg, const QString& xSeg, const QString& nApol, const QString& nAver,
                   const QString& vCarga)
{
    return SoTexto(Secao(QStringLiteral("infSeg"), numero)
                       .linha(QStringLiteral("respSeg"), respSeg)
                       .linha(QStringLiteral("xSeg"), Esquerda(xSeg, 30))
                       .linha(QStringLiteral("nApol"), Esquerda(nApol, 20))
                       .linha(QStringLiteral("nAver"), Esquerda(nAver, 20))
                       .linha(QStringLiteral("vCarga"), FormaM2(vCarga)));
}

// The one builder here that checks its input. A bad key adds a message but the section is still
// built with the digits found, so the caller has to look at mensagens before using the text. An
// empty key counts as bad, having 0 digits instead of 44.
SecaoCTe infNFeCTe(int numero, const QString& chave, const QString& pin, const QString& dPrev)
{
    SecaoCTe s;
    // Separators typed between the groups of the key are dropped before the digits are counted.
    const QString digitos = SoDigitos(Limpo(chave));
    // Exactly the 44 digits of a key: a longer text is no key, whatever its first 44 say.
    if (digitos.size() != 44 || !nfe::entry::ValidaChaveNFe(digitos))
        s.mensagens << QStringLiteral("INFORMAÇÕES/NFE - CHAVE INVÁLIDA");
    s.texto = Secao(QStringLiteral("infNFe"), numero)
                  .linha(QStringLiteral("chave"), digitos)
                  .linha(QStringLiteral("PIN"), SoDigitos(Limpo(pin)))
                  .linha(QStringLiteral("dPrev"), DataBr(Limpo(dPrev)))
                  .texto();
    return s;
}

// Amounts are in the screen form with a decimal comma, unlike the sections above, and the weight
// takes three decimals. Series and number lose leading zeros, so 001 becomes 1. The remaining
// fields, dates included, are written as given, so the caller must supply them in their final
// form.
SecaoCTe infNFCTe(int numero, const InfNFCTe& nf)
{
    return SoTexto(Secao(QStringLiteral("infNF"), numero)
                       .linha(QStringLiteral("nRoma"), nf.nRoma)
                       .linha(QStringLiteral("nPed"), nf.nPed)
                       .linha(QStringLiteral("mod"), nf.mod)
                       .linha(QStringLiteral("serie"), Inteiro(nf.serie))
                       .linha(QStringLiteral("nDoc"), Inteiro(nf.nDoc))
                       .linha(QStringLiteral("dEmi"), nf.dEmi)
                       .linha(QStringLiteral("vBC"), FormaS2(nf.vBC))
                       .linha(QStringLiteral("vICMS"), FormaS2(nf.vICMS))
                       .linha(QStringLiteral("vBCST"), FormaS2(nf.vBCST))
                       .linha(QStringLiteral("vST"), FormaS2(nf.vST))
                       .linha(QStringLiteral("VProd"), FormaS2(nf.vProd))
                       .linha(QStringLiteral("vNF"), FormaS2(nf.vNF))
                       .linha(QStringLiteral("nCFOP"), nf.nCFOP)
                       .linha(QStringLiteral("nPeso"), FormaS3(nf.nPeso))
                       .linha(QStringLiteral("PIN"), nf.pin)
                       .linha(QStringLiteral("dPrev"), nf.dPrev));
}

// Nothing is converted here: the amount vDocFisc and both dates must arrive in the form they are
// to have in the text.
SecaoCTe infOutrosCTe(int numero, const InfOutrosCTe& outro)
{
    return SoTexto(Secao(QStringLiteral("infOutros"), numero)
                       .linha(QStringLiteral("tpDoc"), outro.tpDoc)
                       .linha(QStringLiteral("descOutros"), outro.descOutros)
                       .linha(QStringLiteral("nDoc"), outro.nDoc)
                       .linha(QStringLiteral("dEmi"), outro.dEmi)
                       .linha(QStringLiteral("vDocFisc"), outro.vDocFisc)
                       .linha(QStringLiteral("dPrev"), outro.dPrev));
}

// qtdRat is written in the screen form with two decimals, so 3 becomes 3,00.
SecaoCTe infUnidTranspCTe(int numero, int tpUnidTransp, const QString& idUnidTransp, const QString& qtdRat)
{
    return SoTexto(Secao(QStringLiteral("infUnidTransp"), numero)
                       .linha(QStringLiteral("tpUnidTransp "), tpUnidTransp)
                       .linha(QStringLiteral("idUnidTransp "), idUnidTransp)
                       .linha(QStringLiteral("qtdRat"), FormaS2(qtdRat)));
}

SecaoCTe lacUnidTranspCTe(int numero, const QString& nLacre)
{
    return SoTexto(Secao(QStringLiteral("lacUnidTransp"), numero).linha(QStringLiteral("nLacre "), nLacre));
}

// Unlike in infUnidTranspCTe, qtdRat is written as given, so its format is up to the caller.
SecaoCTe infUnidCargaCTe(int numero, int tpUnidCarga, const QString& idUnidCarga, const QString& qtdRat)
{
    return SoTexto(Secao(QStringLiteral("infUnidCarga"), numero)
                       .linha(QStringLiteral("tpUnidCarga "), tpUnidCarga)
                       .linha(QStringLiteral("idUnidCarga "), idUnidCarga)
                       .linha(QStringLiteral("qtdRat"), qtdRat));
}

SecaoCTe lacUnidCargaCTe(int numero, const QString& nLacre)
{
    return SoTexto(Secao(QStringLiteral("lacUnidCarga"), numero).linha(QStringLiteral("nLacre "), nLacre));
}

// Only dPrev is converted, through DataBr; the other values are written as they come.
SecaoCTe RodoCTe(const QString& rntrc, const QString& dPrev, int lota, const QString& ciot)
{
    return SoTexto(Secao(QStringLiteral("Rodo"))
                       .linha(QStringLiteral("RNTRC"), rntrc)
                       .linha(QStringLiteral("dPrev"), DataBr(Limpo(dPrev)))
                       .linha(QStringLiteral("lota"), lota)
                       .linha(QStringLiteral("CIOT"), ciot));
}

// The order of the calls is the order of the sections in the document. The tax section is always
// ICMS00, and there is exactly one infQ and one infNFe, both numbered 1.
SecaoCTe ComporCTeRodoviario(const CTeRodoviario& c)
{
    SecaoCTe s = ideCTe(c.ide);
    s += toma3CTe(c.toma);
    s += complCTe(c.complemento);
    s += emitCTe(c.emitente);
    s += remCTe(c.remetente);
    s += DestCTe(c.destinatario);
    s += vPrestCTe(c.vTPrest, c.vRec);
    // Raised before use, so the components are numbered 1, 2, 3 in list order; an empty list
    // yields no Comp section.
    int numero = 0;
    for (const ComponenteCTe& comp : c.componentes)
        s += CompCTe(++numero, comp.xNome, comp.vComp);
    s += ICMS00CTe(c.vBC, c.pICMS, c.vICMS);
    s += infCargaCTe(c.vCarga, c.proPred, c.xOutCat);
    s += infQCTe(1, c.cUnid, c.tpMed, c.qCarga);
    // Called even when no key was entered, in which case the invalid key message is raised.
    s += infNFeCTe(1, c.chaveNFe, c.pinNFe, c.dPrevNFe);
    s += RodoCTe(c.rntrc, c.dPrevRodo, c.lota, c.ciot);
    return s;
}

} // namespace nfe::transmission
