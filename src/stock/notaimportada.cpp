// An imported supplier note read into the entry grid's lines: the linked own
// products, units or supplier packages, the CFOP conversion, the landed value,
// the unit cost and the margin, and the header's totals.
#include "notaimportada.h"

#include "acertoestoque.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/insertupdate.h"
#include "core/registros.h"

#include <QDate>

namespace stock {
namespace {

using core::Decimal;

// A value that does not read as a number counts as zero, so an empty tax or charge column adds
// nothing to the sums and costs below.
Decimal numeroImportado(const QVariant& v) { return core::NumeroDoValor(v).value_or(Decimal()); }
QString casasImportado(const QVariant& v, int casas) { return numeroImportado(v).formata(casas); }
const QString PENDENTE_IMPORTADO = QStringLiteral("PENDENTE");

// The CST as two digits; empty when there is none.
QString cstImportado(const QVariant& v)
{
    // A whole number is rewritten with at least two digits: "0" becomes "00" and "5" becomes "05".
    // A longer number keeps its length, since the padding never cuts, and text that is no whole
    // number comes back trimmed.
    const QString t = core::NuloParaVazio(v).trimmed();
    if (t.isEmpty())
        return {};
    const auto n = core::InteiroDigitado(t);
    return n ? QString::number(*n).rightJustified(2, u'0') : t;
}

// Step 6: the rules of the CFOP and CST, else of the CFOP for any CST; one
// rule gives its CFOPs, several "PENDENTE", none nothing.
std::pair<QString, QString> cfopsImportados(const QString& cfop, const QString& cst)
{
    // The exact pair is tried first. The second query runs only for a CST that is not empty,
    // because with an empty one it would repeat the first.
    QList<RegraCfop> regras = RegrasCfop(cfop, cst);
    if (regras.isEmpty() && !cst.isEmpty())
        regras = RegrasCfop(cfop, QString());
    if (regras.isEmpty())
        return {};
    // Several rules leave both cells pending, even if some of them agree on one CFOP, so the
    // choice stays with the user.
    if (regras.size() > 1)
        return {PENDENTE_IMPORTADO, PENDENTE_IMPORTADO};
    return {regras[0].entrada, regras[0].venda};
}

// The exit CST the CST rules give for the CST: one rule its exit CST, several
// "PENDENTE", none nothing.
QString cstSaidaImportado(const QString& cst)
{
    if (cst.isEmpty())
        return {};
    // Unlike the CFOP lookup, this one has no wider second try. The single result goes through
    // DescricaoCstIcms, as the grid's "CST" cell does, while the pending mark is written as it
    // stands.
    const QList<RegraCst> regras = RegrasCst(cst, ConsultaCst::Regras);
    if (regras.isEmpty())
        return {};
    return regras.size() > 1 ? PENDENTE_IMPORTADO : DescricaoCstIcms(regras[0].cstSaida);
}

// The margin over cost in percent, with one decimal: a price of 15 over a cost of 10 gives 1500 /
// 10 - 100 = 50,0. A zero cost would be a division by zero, and a zero price would show -100; both
// show "0" instead.
QString margemImportada(const Decimal& venda, const Decimal& custo)
{
    if (venda.ehZero() || custo.ehZero())
        return QStringLiteral("0");
    return (venda * 100 / custo - Decimal(100)).formata(1);
}

} // namespace

// "123 - 45 - NAME" gives note "123" and supplier "45". The name may hold further dashes, because
// nothing after the second one is read.
EscolhaNotaImportada LeEscolhaNotaImportada(const QString& texto)
{
    EscolhaNotaImportada e;
    const qsizetype primeiro = texto.indexOf(u'-');
    // This covers both a text without a dash (-1) and one that starts with it (0). Both fields
    // stay empty, and LeNotaImportada then reads nothing.
    if (primeiro <= 0)
        return e;
    e.nota = texto.left(primeiro).trimmed();
    const QString resto = texto.mid(primeiro + 1);
    const qsizetype segundo = resto.indexOf(u'-');
    if (segundo >= 0)
        e.fornecedor = resto.left(segundo).trimmed();
    return e;
}

// One query brings the items with the note's header repeated on each row. The loop takes the
// header from the first row, builds one grid line per item and adds its taxes to the boxes. When
// no row matches, encontrada stays false and the lines and sums stay empty.
NotaImportadaLida LeNotaImportada(const EscolhaNotaImportada& escolha)
{
    NotaImportadaLida lida;
    const auto nota = core::InteiroDigitado(escolha.nota);
    const auto fornecedor = core::InteiroDigitado(escolha.fornecedor);
    // Both codes must be whole numbers; otherwise the empty result returns before any query runs.
    if (!nota || !fornecedor)
        return lida;
    core::Conexao& cx = core::CONEXAO_GERAL();
    // The loop reads columns by position, so the SELECT order must match the indexes below.
    // Grouping by item with MAX keeps one row per item even if a join matches more than once. The
    // CNPJs are compared as numbers, which ignores punctuation and leading zeros, and NULLIF keeps
    // a blank one from matching. The supplier is bound first because its placeholder stands in the
    // join, before the WHERE.
    const core::Registros rs = cx.consulta(
        QStringLiteral(
            "SELECT MAX(N.INFE_IDNOTA), MAX(N.INFE_idenNF), MAX(N.INFE_idedEmi), MAX(N.INFE_totvProd), "
            "MAX(N.INFE_totvNF), I.INFPROD_ITEM, MAX(I.INFPROD_CFOP), MAX(I.INFPROD_PROD_CODIGO), MAX(I.INFPROD_qCom), "
            "MAX(I.INFPROD_vUnCom), MAX(I.INFPROD_vProd), MAX(I.INFPROD_vDesc), MAX(I.INFPROD_vFrete), "
            "MAX(I.INFPROD_vSeg), MAX(I.INFPROD_vOutro), MAX(I.INFPROD_vIPI), MAX(I.INFPROD_NCM), "
            "MAX(I.INFPROD_ICMSCST), MAX(I.INFPROD_ICMSpICMS), MAX(I.INFPROD_ICMSvBC), MAX(I.INFPROD_ICMSvICMS), "
            "MAX(I.INFPROD_ICMSpRedBC), MAX(I.INFPROD_ICMSpICMSST), MAX(I.INFPROD_ICMSvBCST), "
            "MAX(I.INFPROD_ICMSvICMSST), MAX(I.INFPROD_pPIS), MAX(I.INFPROD_PISvBC), MAX(I.INFPROD_vPIS), "
            "MAX(I.INFPROD_pCOFINS), MAX(I.INFPROD_COFINSvBC), MAX(I.INFPROD_vCOFINS), MAX(P.PROD_NOME), "
            "MAX(P.PROD_UNIDADE), MAX(P.PROD_PRECOVENDA), MAX(F.FORCOD), MAX(F.FORNOM) "
            "FROM IMPORTA_NFE N JOIN IMPORTA_PRODUTOS_NFE I ON I.INFPROD_IDNOTA = N.INFE_IDNOTA "
            "JOIN PRODUTOS P ON P.PROD_CODIGO = I.INFPROD_PROD_CODIGO "
            "JOIN FORNECEDORES F ON F.FORCOD = ? AND N.INFE_emitCNPJ REGEXP '^[0-9]+$' AND "
            "CAST(N.INFE_emitCNPJ AS DECIMAL(20,0)) = CAST(NULLIF(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE("
            "F.FORCNPJ, '.', ''), '-', ''), '/', ''), '_', ''), ' ', ''), '') AS DECIMAL(20,0)) "
            "WHERE N.INFE_idenNF = ? GROUP BY I.INFPROD_ITEM ORDER BY CAST(I.INFPROD_ITEM AS UNSIGNED) DESC"),
        {*fornecedor, *nota});
    const QString digitos = QStringLiteral("0123456789");
    // Nine digits with leading zeros, to equal the nine characters the package query cuts out of
    // IMPPCT_IdNota: 123 becomes 000000123.
    const QString notaNove = QString::number(*nota).rightJustified(9, u'0');
    // Paired by position with valores at the end of the loop, so a change in one list needs the
    // same change in the other. "txtIcms" receives column 24, the ICMS ST amount; the plain ICMS
    // goes to "TxtTotICMS".
    const char* caixas[] = {"TxtTBcICMS", "TxtTotICMS", "TxtTBcIcmsST", "txtIcms", "txtIpi",    "TxtTPis",
                            "TxtTCofins", "txtFrete",   "txtSeguro",    "txtDesconto", "txtDespesas"};
    QHash<QString, Decimal> somas;
    for (const QVector<QVariant>& r : rs.linhas()) {
        const auto t = [&](int i) { return core::NuloParaVazio(r[i]); };
        const auto n = [&](int i) { return numeroImportado(r[i]); };
        if (!lida.encontrada) {
            lida.encontrada = true;
            lida.nota = t(1);
            const QDate emissao = r[2].toDate();
            // A value that is no valid date is shown as the text it came with.
            lida.emissao = emissao.isValid() ? emissao.toString(QStringLiteral("dd/MM/yyyy")) : t(2);
            lida.totalProdutos = casasImportado(r[3], 2);
            lida.totalNota = casasImportado(r[4], 2);
            lida.fornecedor = t(34);
            lida.nomeFornecedor = t(35);
            lida.chave = core::FiltraCaracteres(digitos, t(0), false);
        }
        const QString produto = t(7);
        const QString cst = cstImportado(r[17]);
        const auto [entrada, venda] = cfopsImportados(t(6), cst);
        QHash<QString, QString> c;
        c.insert(QStringLiteral("Cod."), produto);
        c.insert(QStringLiteral("N° Nota"), lida.nota);
        c.insert(QStringLiteral("Dt Emissão"), lida.emissao);
        c.insert(QStringLiteral("Descrição"), t(31));
        c.insert(QStringLiteral("NCM"), core::FiltraCaracteres(digitos, t(16), false));
        c.insert(QStringLiteral("CST"), cst.isEmpty() ? QString() : DescricaoCstIcms(cst));
        c.insert(QStringLiteral("CST SAIDA"), cstSaidaImportado(cst));
        c.insert(QStringLiteral("ALIQUOTA"), casasImportado(r[18], 2));
        c.insert(QStringLiteral("CFOP Orig."), t(6));
        c.insert(QStringLiteral("CFOP Ent."), entrada);
        c.insert(QStringLiteral("CFOP Sai."), venda);
        c.insert(QString(), QStringLiteral("+"));
        c.insert(QStringLiteral("Bonific. $"), QStringLiteral("0,00"));
        const Decimal precoVenda = n(33);
        c.insert(QStringLiteral("Venda $"), precoVenda.formata(2));
        c.insert(QStringLiteral("Forn."), t(34));
        c.insert(QStringLiteral("Lote $"), n(10).formata(2));
        // The column indexes and the captions after them are paired by position: column 15, the
        // eighth index, fills the eighth caption, "Valor IPI". Both lists must keep the 18 entries
        // the loop counts.
        const int impostos[] = {18, 19, 20, 21, 22, 23, 24, 15, 25, 26, 27, 28, 29, 30, 12, 13, 11, 14};
        const char* titulos[] = {"Aliq. ICMS",   "B.C. ICMS",   "R$ ICMS",     "Red. BC ICMS ST", "Aliq. ICMS ST",
                                 "B.C. ICMS ST", "R$ ICMS ST",  "Valor IPI",   "Aliq. PIS",       "B.C. PIS",
                                 "R$ PIS",       "Aliq. COFINS", "B.C. COFINS", "R$ COFINS",      "Valor Frete",
                                 "Valor Seguro", "Valor Desconto", "Despesas"};
        for (int i = 0; i < 18; ++i)
            c.insert(QString::fromUtf8(titulos[i]), casasImportado(r[impostos[i]], 2));
        c.insert(QStringLiteral("Bonificação"), QStringLiteral("0,00"));
        c.insert(QStringLiteral("Bonific."), QStringLiteral("N"));
        c.insert(QStringLiteral("UN"), t(32));
        // Steps 7, 8.
        const Decimal landed = n(10) + n(12) + n(13) - n(11) + n(14) + n(15) + n(24);
        // Looks for the package recorded for this product and item of the note. Whether a row
        // comes back decides how quantity and unit cost are worked out below.
        const core::Registros pct = cx.consulta(
            QStringLiteral("SELECT IMPPCT_QtdPacote, IMPPCT_CodPacote FROM IMPORTA_PACOTE_NFE WHERE IMPPCT_CodProd = ? "
                           "AND IMPPCT_ITEM = ? AND SUBSTRING(RIGHT(IMPPCT_IdNota, 19), 1, 9) = ? LIMIT 1"),
            {produto, t(5), notaNove});
        if (pct.eof()) {
            // Without a package the note's own quantity and unit price are used: 10 units at 9,50
            // plus 5,00 of freight cost (95 + 5) / 10 = 10,0000 each.
            const Decimal qtd = n(8);
            // A zero quantity gives cost 0 rather than a division by it.
            const Decimal custo =
                qtd.ehZero() ? Decimal() : (qtd * n(9) - n(11) + n(14) + n(13) + n(12) + n(15) + n(24)) / qtd;
            c.insert(QStringLiteral("Qtde"), qtd.formata(3));
            c.insert(QStringLiteral("Custo $"), custo.formata(4));
            c.insert(QStringLiteral("Margem"), margemImportada(precoVenda, custo));
            c.insert(QStringLiteral("Total Geral"), landed.formata(4));
        } else {
            // This is the divisor of the whole landed value, so it counts all the units of the
            // item and not those of one package: 120,00 over 48 units costs 2,5000.
            const Decimal unidades = numeroImportado(pct.campo(0));
            const QString codigoPacote = pct.texto(1);
            // The cost is rounded to the four decimals shown before the margin is taken from it;
            // the branch without a package uses the unrounded cost.
            const Decimal custo = unidades.ehZero() ? Decimal() : (landed / unidades).arredonda(4);
            // The registered package size only fills "Qtd pct"; it takes no part in the cost.
            const Decimal porPacote = numeroImportado(core::primeiroValor(cx.consulta(
                QStringLiteral("SELECT PCT_QtdPacote FROM PACOTE WHERE PCT_CodPacote = ? AND PCT_CodProd = ? LIMIT 1"),
                {codigoPacote, produto})));
            c.insert(QStringLiteral("Qtde"), unidades.formata(3));
            c.insert(QStringLiteral("Custo $"), custo.formata(4));
            c.insert(QStringLiteral("Margem"), custo.ehZero() ? QStringLiteral("0")
                                                              : (precoVenda * 100 / custo - Decimal(100)).formata(1));
            c.insert(QStringLiteral("Total Geral"), landed.formata(2));
            c.insert(QStringLiteral("Código pct"), codigoPacote);
            // With a package, the note's quantity is shown as the number of packages, since "Qtde"
            // already holds the units.
            c.insert(QStringLiteral("Pacotes"), t(8).isEmpty() ? QString() : n(8).texto());
            c.insert(QStringLiteral("Qtd pct"), porPacote.ehZero() ? QStringLiteral("1") : porPacote.texto());
        }
        lida.linhas.append(c);
        // Step 9.
        const int valores[] = {19, 20, 23, 24, 15, 27, 30, 12, 13, 11, 14};
        for (int i = 0; i < 11; ++i)
            somas[QString::fromLatin1(caixas[i])] += n(valores[i]);
    }
    // The sums are kept exact through the loop and formatted once here, so rounding does not build
    // up from item to item.
    for (auto i = somas.cbegin(); i != somas.cend(); ++i)
        lida.somas.insert(i.key(), i.value().formata(2));
    return lida;
}

} // namespace stock
