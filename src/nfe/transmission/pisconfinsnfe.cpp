/*
 * Turns one invoice item into its PIS, COFINS and IPI groups. GeraPIS and GeraCOFINS both run
 * through Gera, which finds the product's tax rule when the item needs it, has CalculaPisCofins
 * choose between zeroed values, the rule and the item's own columns, and hands the result to the
 * group's text builder. Gera also adds the computed amount to the shared TOTAIS_NFE_ACBR, so
 * generating a group twice for an item on the rule path counts its amount twice. IPI takes a
 * separate route from the texts it is given, with no rule lookup and no totals.
 */
#include "pisconfinsnfe.h"

#include "arquivonfe.h"
#include "icmsnfe.h"
#include "totaisnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/registros.h"

namespace nfe::transmission {

namespace {

const QString Zero2Pisconfinsnfe = QStringLiteral("0.00");

// The item columns of each group, each found once for the rows of a query.
struct ColunasPisCofinsNFe {
    using C = ItemNFe::Coluna;
    // The tipo column decides how base and aliquota are read: as base and percentage for
    // PORCENTAGEM, as quantity and value per unit for VALOR.
    struct Grupo {
        C cst, tipo, base, aliquota, total;
    };
    Grupo pis {C("ITEMNFE_CST_PIS"), C("ITEMNFE_TIPO_PIS"), C("ITEMNFE_BC_QTD_PIS"), C("ITEMNFE_ALIQ_VAL_PIS"),
               C("ITEMNFE_TOT_PIS")};
    Grupo cofins {C("ITEMNFE_CST_COFINS"), C("ITEMNFE_TIPO_COFINS"), C("ITEMNFE_BC_QTD_COFINS"),
                  C("ITEMNFE_ALIQ_VAL_COFINS"), C("ITEMNFE_TOT_COFINS")};
    C prodcod {"ITEMNFE_PRODCOD"};
    const Grupo& de(GrupoPisCofins g) const { return g == GrupoPisCofins::PIS ? pis : cofins; }
};

const ColunasPisCofinsNFe& colunasPisCofinsNFe()
{
    // Built on the first call in a thread and kept for that thread, so the returned reference
    // stays valid from item to item and the column objects are not shared between threads.
    thread_local const ColunasPisCofinsNFe c;
    return c;
}

// Every value "0.00" under the given CST.
ValoresPisCofins Zerado(const QString& cst)
{
    // The braces fill the struct by position, so this relies on CST staying its first member.
    return {cst, Zero2Pisconfinsnfe, Zero2Pisconfinsnfe, Zero2Pisconfinsnfe, Zero2Pisconfinsnfe, Zero2Pisconfinsnfe};
}

// A value that yields no number counts as zero, so a missing charge drops out of a sum instead of
// stopping it.
core::Decimal NumeroOuZero(const QVariant& v)
{
    return core::NumeroDoValor(v).value_or(core::Decimal(0));
}

// A text amount of the item row (screen or SQL form); 0 when it holds none.
core::Decimal TextoOuZero(const ItemNFe& item, const QString& coluna)
{
    return NumeroNFe(item[coluna]);
}

// The stored number of a text amount, unrounded and without fixed decimals.
QString ComoGuardado(const ItemNFe& item, const QString& coluna)
{
    return TextoOuZero(item, coluna).textoExato(18, true);
}

// The product's CST: its first two characters, trimmed, with two digits when a number.
QString CstDoProduto(const QString& cst)
{
    // The cut comes before the trim: "5 - X" becomes "5 ", then "5", and is padded to "05". An
    // empty text starts with numero false, so it stays empty instead of becoming "00".
    const QString c = cst.left(2).trimmed();
    bool numero = !c.isEmpty();
    for (QChar ch : c)
        numero = numero && ch.isDigit();
    return numero ? c.rightJustified(2, QLatin1Char('0')) : c;
}

// Computes the group from the product's rule. The amount goes both into vValor and into somaTotal,
// which Gera adds to the note's totals.
GrupoCalculado PelaRegra(GrupoPisCofins g, const ItemNFe& item, const NotaDoPisCofins& nota,
                         const std::optional<RegraPisCofins>& regra)
{
    GrupoCalculado r;
    if (!regra) {
        // Without a rule the group is zeroed under 99 for PIS and 98 for COFINS. With rules from
        // LeRegrasPisCofins, the PIS of an exit item on this path ends up here, since no PIS row
        // is read for exits.
        r.valores = Zerado(g == GrupoPisCofins::PIS ? QStringLiteral("99") : QStringLiteral("98"));
        return r;
    }
    r.valores.CST = CstDoProduto(regra->cstProduto);
    const QString tipo = regra->tipo.toUpper();
    bool porcentagem = false;
    // The two plain kinds settle the method by themselves. The combined kind leaves it to
    // tipoAliquota, where a text other than PORCENTAGEM means reais per unit.
    if (tipo == QLatin1String("ALIQUOTA EM PORCENTAGEM"))
        porcentagem = true;
    else if (tipo == QLatin1String("ALIQUOTA EM REAIS"))
        porcentagem = false;
    else if (tipo == QLatin1String("ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS"))
        porcentagem = regra->tipoAliquota.toUpper() == QLatin1String("PORCENTAGEM");
    else
        return r;   // "ISENTO" or another kind: only the CST

    const core::Decimal cem(100);
    if (porcentagem) {
        const core::Decimal aliquota = NumeroOuZero(regra->porcentagem);
        r.valores.vBC = ComoGuardado(item, QStringLiteral("ITEMNFE_PRODVALTOT"));
        r.valores.pAliquota = aliquota.paraSql(4);
        core::Decimal base = TextoOuZero(item, QStringLiteral("ITEMNFE_PRODVALTOT"))
            + NumeroOuZero(item.valor(QStringLiteral("ITEMNFE_FRETE")))
            + NumeroOuZero(item.valor(QStringLiteral("ITEMNFE_SEGURO")))
            + NumeroOuZero(item.valor(QStringLiteral("ITEMNFE_DESPESAS")))
            - NumeroOuZero(item.valor(QStringLiteral("ITEMNFE_DESCONTO")));
        if (!nota.ipiForaBaseIcms)
            base = base - TextoOuZero(item, QStringLiteral("ITEMNFE_TOT_IPI"))
                - NumeroOuZero(item.valor(QStringLiteral("ITEMNFE_VALOR_ICMS_ST")));
        // The rate is cut to two decimals before the product is rounded again: a base of 200 at
        // 1.65 gives 3.30.
        r.somaTotal = (base * aliquota.arredonda(2) / cem).arredonda(2);
    } else {
        const core::Decimal quantidade = TextoOuZero(item, QStringLiteral("ITEMNFE_QTD"));
        const core::Decimal porUnidade = NumeroOuZero(regra->reais);
        // Here vBC carries the quantity, not an amount. COFINS under the plain reais kind writes
        // it with four fixed decimals; the other cases keep the stored number.
        r.valores.vBC = g == GrupoPisCofins::COFINS && tipo == QLatin1String("ALIQUOTA EM REAIS")
            ? quantidade.paraSql(4)
            : ComoGuardado(item, QStringLiteral("ITEMNFE_QTD"));
        r.valores.vAliqProd = porUnidade.paraSql(4);
        // Both factors are rounded to four decimals first, then the product to two: 10 units at
        // 0.25 give 2.50.
        r.somaTotal = (quantidade.arredonda(4) * porUnidade.arredonda(4)).arredonda(2);
    }
    r.valores.vValor = r.somaTotal.paraSql(2);
    return r;
}

// Copies the group from the item's own columns. An unknown tipo leaves just the CST filled.
GrupoCalculado PeloItem(GrupoPisCofins g, const ItemNFe& item)
{
    GrupoCalculado r;
    const ColunasPisCofinsNFe::Grupo& k = colunasPisCofinsNFe().de(g);
    r.valores.CST = item[k.cst].left(2);
    const QString tipo = item[k.tipo];
    // The tipo match ignores case for PIS but is exact for COFINS, so "Porcentagem" is recognised
    // for the first and treated as an unknown kind for the second.
    const auto igual = [&](const QString& t) {
        return tipo.compare(t, g == GrupoPisCofins::PIS ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    };
    const QVariant& base = item.valor(k.base);
    const QVariant& aliquota = item.valor(k.aliquota);
    const QVariant& total = item.valor(k.total);
    if (igual(QStringLiteral("PORCENTAGEM"))) {
        r.valores.vBC = MontanteNFe(base, 2);
        r.valores.pAliquota = MontanteNFe(aliquota, 2);
    } else if (igual(QStringLiteral("VALOR"))) {
        // The quantity keeps two decimals for PIS and four for COFINS.
        r.valores.vBC = MontanteNFe(base, g == GrupoPisCofins::PIS ? 2 : 4);
        r.valores.vAliqProd = MontanteNFe(aliquota, 2);
    } else {
        return r;
    }
    r.valores.vValor = MontanteNFe(total, 2);
    return r;   // the item's own values are already in the note header's totals
}

// The result refers into regras, so when that is a temporary it has to be copied within the same
// expression, as Gera does.
const std::optional<RegraPisCofins>& RegraDoGrupo(GrupoPisCofins g, const RegrasPisCofins& regras)
{
    return g == GrupoPisCofins::PIS ? regras.pis : regras.cofins;
}

QString Gera(GrupoPisCofins g, const ItemNFe& item, const NotaDoPisCofins& nota, const RegrasPisCofins* regras)
{
    std::optional<RegraPisCofins> regra;
    // The rule is looked up under the same conditions in which CalculaPisCofins uses it, so a CIAP
    // credit note or an item with its own values costs no query.
    if (!nota.creditoCiap && PisCofinsPelaRegra(item)) {
        // One read brings both groups, so a caller that passes regras saves a query for PIS and
        // another for COFINS.
        if (regras)
            regra = RegraDoGrupo(g, *regras);
        else
            regra = RegraDoGrupo(g, LeRegrasPisCofins(item[colunasPisCofinsNFe().prodcod], nota.saida));
    }
    const GrupoCalculado c = CalculaPisCofins(g, item, nota, regra);
    if (g == GrupoPisCofins::PIS) {
        // somaTotal is zero for CIAP notes and for values taken from the item, so this changes
        // vPIS just for items on the rule path.
        TOTAIS_NFE_ACBR().vPIS += c.somaTotal;
        return PIS(item.numeroItem(), c.valores);
    }
    TOTAIS_NFE_ACBR().vCOFINS += c.somaTotal;
    return COFINS(item.numeroItem(), c.valores);
}

RegraPisCofins RegraDaLinha(const core::Registros& r)
{
    RegraPisCofins regra;
    regra.cstProduto = r.texto(QStringLiteral("CST"));
    regra.tipo = r.texto(QStringLiteral("TRIB_CST"));
    regra.tipoAliquota = r.texto(QStringLiteral("TRIB_TIPO_ALIQUOTA_PIS_COFINS"));
    regra.porcentagem = r.campo(QStringLiteral("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"));
    regra.reais = r.campo(QStringLiteral("TRIB_ALIQUOTA_REAIS_PIS_COFINS"));
    return regra;
}

} // namespace

bool PisCofinsPelaRegra(const ItemNFe& item)
{
    const ColunasPisCofinsNFe& k = colunasPisCofinsNFe();
    // Blanks count as empty. The answer does not depend on the group, so PIS and COFINS of an item
    // take the same path; with both CSTs empty that is the item path.
    return item[k.cofins.cst].trimmed().isEmpty() && !item[k.pis.cst].trimmed().isEmpty();
}

RegrasPisCofins LeRegrasPisCofins(const QString& produto, bool saida)
{
    // An exit note's PIS has no rule of its own: the product names PIS rules
    // for entries only, and taking any other row would give another product's
    // rule. Only the COFINS rule is read for it.
    const QString cofins = saida
        ? QStringLiteral("(T.TRIB_TIPO_CST = 'COFINS' AND T.TRIB_TIPO = 'SAIDA' AND T.TRIB_DESCRICAO = P.PROD_TRIB_COFINS_SAI)")
        : QStringLiteral("(T.TRIB_TIPO_CST = 'COFINS' AND T.TRIB_TIPO = 'ENTRADA' AND T.TRIB_DESCRICAO = P.PROD_TRIB_COFINS_ENT)");
    // The trailing OR belongs to this piece so that leaving it out for an exit still gives a valid
    // condition.
    const QString pis = QStringLiteral(
        "(T.TRIB_TIPO_CST = 'PIS' AND T.TRIB_TIPO = 'ENTRADA' AND T.TRIB_DESCRICAO = P.PROD_TRIB_PIS_ENT) OR ");
    const QString cstCofins = saida ? QStringLiteral("P.PRODCSTPCSAIDA_COF") : QStringLiteral("P.PRODCSTPCENTRADA_COF");
    // The rule is tied to the product by its description, and the CASE gives each row the
    // product's CST column for that row's group.
    const QString sql =
        QStringLiteral("SELECT CASE WHEN T.TRIB_TIPO_CST = 'PIS' THEN P.PRODCSTPCENTRADA ELSE %1 END AS CST, "
                       "T.TRIB_TIPO_CST AS GRUPO, T.* FROM PRODUTOS P, TRIBUTACAO T WHERE P.PROD_CODIGO = ? AND (%2%3)")
            .arg(cstCofins, saida ? QString() : pis, cofins);
    RegrasPisCofins regras;
    for (core::Registros r = core::CONEXAO_GERAL().consulta(sql, {produto}); !r.eof(); r.proximo()) {
        const bool ehPis = r.texto(QStringLiteral("GRUPO")).compare(QLatin1String("PIS"), Qt::CaseInsensitive) == 0;
        std::optional<RegraPisCofins>& destino = ehPis ? regras.pis : regras.cofins;
        if (!destino)   // the first row of each group
            destino = RegraDaLinha(r);
    }
    return regras;
}

GrupoCalculado CalculaPisCofins(GrupoPisCofins grupo, const ItemNFe& item, const NotaDoPisCofins& nota,
                                const std::optional<RegraPisCofins>& regra)
{
    // CIAP credit is tested first and wins over both paths: CST 98, zero values and nothing for
    // the totals.
    if (nota.creditoCiap)
        return {Zerado(QStringLiteral("98")), core::Decimal(0)};
    if (PisCofinsPelaRegra(item))
        return PelaRegra(grupo, item, nota, regra);
    return PeloItem(grupo, item);
}

QString GeraPIS(const ItemNFe& item, const NotaDoPisCofins& nota, const RegrasPisCofins* regras)
{
    return Gera(GrupoPisCofins::PIS, item, nota, regras);
}

QString GeraCOFINS(const ItemNFe& item, const NotaDoPisCofins& nota, const RegrasPisCofins* regras)
{
    return Gera(GrupoPisCofins::COFINS, item, nota, regras);
}

ValoresIPI ValoresDoIPI(const QString& tipo, const QString& cst, const QString& baseOuQuantidade,
                        const QString& aliquotaOuValor, const QString& total)
{
    ValoresIPI v;
    const QString t = tipo.toUpper();
    const bool porcentagem = t == QLatin1String("PORCENTAGEM");
    // A kind other than these two returns the struct as constructed, without even the CST passed
    // in.
    if (!porcentagem && t != QLatin1String("VALOR"))
        return v;
    v.CST = cst;
    v.cEnq = QStringLiteral("999");
    const QString primeiro = ValorSqlNFe(baseOuQuantidade, 4);
    const QString segundo = ValorSqlNFe(aliquotaOuValor, 4);
    // The same two inputs mean base and percentage in one case, units and value per unit in the
    // other; only the matching pair is filled.
    if (porcentagem) {
        v.vBC = primeiro;
        v.pIPI = segundo;
    } else {
        v.qUnid = primeiro;
        v.vUnid = segundo;
    }
    v.vIPI = ValorSqlNFe(total, 2);
    return v;
}

QString GeraIPI(int item, const QString& tipo, const QString& cst, const QString& baseOuQuantidade,
                const QString& aliquotaOuValor, const QString& total)
{
    return IPI(item, ValoresDoIPI(tipo, cst, baseOuQuantidade, aliquotaOuValor, total));
}

} // namespace nfe::transmission
