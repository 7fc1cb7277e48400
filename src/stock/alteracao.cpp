// A saved stock operation read back into the entry grid's cells, its header
// and its parcels.
#include "alteracao.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/registros.h"

#include <QDate>
#include <QDateTime>

namespace stock {
namespace {

using core::Decimal;

// A NULL or a value that is no number counts as zero, so the sums below need no test of their own
// for a missing operand.
Decimal numeroAlterado(const QVariant& v) { return core::NumeroDoValor(v).value_or(Decimal()); }
QString casasAlterado(const QVariant& v, int casas) { return numeroAlterado(v).formata(casas); }

// NULL and values that are no date give an empty text, so a cell or due date stays blank instead
// of showing a made-up day.
QString dataAlterada(const QVariant& v)
{
    const QDate d = v.toDate();
    return v.isNull() || !d.isValid() ? QString() : d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Spaces around the flag are ignored, but only a capital "S" marks it; NULL, "N" and "s" all read
// as unmarked.
bool marcadoAlterado(const QVariant& v) { return core::NuloParaVazio(v).trimmed() == QLatin1String("S"); }

} // namespace

// Reads the header first, then the items, then the parcels. The order matters: the parcels are
// looked up by the supplier and note that the first item supplies. An unknown id returns early
// with encontrada false and every other member at its default.
OperacaoParaAlterar LeOperacaoParaAlterar(const QString& id, bool pendente, bool cstSaidaEmUso)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    OperacaoParaAlterar op;
    // The fields are taken by position: 0 and 1 are date and observation, 2 to 12 the amounts, 13
    // to 21 the flags and texts. A column added in the middle shifts every index after it.
    const core::Registros cab = cx.consulta(
        QStringLiteral("SELECT REQ_DATA, REQ_OBS, REQ_ICMS_ST, REQ_vICMS, REQ_vBCICMS, REQ_vBCICMSST, REQ_vCOFINS, "
                       "REQ_vPIS, REQ_FRETE, REQ_SEGURO, REQ_DESCONTO, REQ_DESPESAS, REQ_IPI, REQ_PERDA, "
                       "REQ_CHAVE_NFE, REQ_MOTIVO, REQ_NATOPER, REQ_BONIFICACAO, REQ_PRODUCAO, REQ_DESPESA_INTERNA, "
                       "REQ_NAO_ALTERA, REQ_ALTERA_EST FROM REQUISICAO WHERE REQ_ID = ?"),
        {id});
    if (cab.eof())
        return op;
    op.encontrada = true;
    const QDateTime data = cab.campo(0).toDateTime();
    op.data = data.isValid() ? data.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
    op.obs = core::NuloParaVazio(cab.campo(1));
    // Same order as columns 2 to 12 of the query, from REQ_ICMS_ST to REQ_IPI; the loop pairs them
    // by index alone, so both lists must change together.
    QString* valores[] = {&op.icmsSt, &op.vIcms, &op.bcIcms, &op.bcIcmsSt, &op.vCofins, &op.vPis,
                          &op.frete,  &op.seguro, &op.desconto, &op.despesas, &op.ipi};
    for (int i = 0; i < 11; ++i)
        *valores[i] = casasAlterado(cab.campo(2 + i), 2);
    op.perda = marcadoAlterado(cab.campo(13));
    op.chave = core::NuloParaVazio(cab.campo(14));
    op.motivo = core::NuloParaVazio(cab.campo(15));
    op.natOper = core::NuloParaVazio(cab.campo(16));
    op.bonificacao = marcadoAlterado(cab.campo(17));
    op.producao = marcadoAlterado(cab.campo(18));
    op.despesaInterna = marcadoAlterado(cab.campo(19));
    op.naoAltera = marcadoAlterado(cab.campo(20));
    op.alteraEstoque = marcadoAlterado(cab.campo(21));

    // The left joins keep an item whose product or supplier is no longer registered, with its name
    // and unit empty. The order by ITR_ITEM also decides which item fills the header's note and
    // supplier.
    const core::Registros itens = cx.consulta(
        QStringLiteral("SELECT I.ITR_PROD, I.ITR_NUMLOTE, I.ITR_NOTA, I.ITR_EMISSNOTA, I.ITR_DTVALIDADELOTE, "
                       "P.PROD_NOME, I.ITR_NCM, I.ITR_PROD_CST, I.ITR_PROD_CST_SAI, I.ITR_PROD_ALIQUOTA, "
                       "I.ITR_CFOP_ORIG, I.ITR_CFOP_ENT, I.ITR_CFOP_SAI, I.ITR_FLAG, I.ITR_QTD, I.ITR_BONIFIC, "
                       "I.ITR_CUSTO, I.ITR_VENDA, I.ITR_FORN, I.ITR_TOTALPROD, I.ITR_pICMS, I.ITR_vBCICMS, I.ITR_vICMS, "
                       "I.ITR_ICMSpRedBC, I.ITR_pICMSST, I.ITR_vBCICMSST, I.ITR_ICMS_ST, I.ITR_IPI, I.ITR_pPIS, "
                       "I.ITR_vBCPIS, I.ITR_vPIS, I.ITR_pCOFINS, I.ITR_vBCCOFINS, I.ITR_vCOFINS, I.ITR_FRETE, "
                       "I.ITR_SEGURO, I.ITR_DESCONTO, I.ITR_DESPESAS, I.ITR_BONIFICACAO, I.ITR_ALT_VAL_PROD, "
                       "P.PROD_UNIDADE, F.FORNOM FROM ITEM_REQUISICAO I LEFT JOIN PRODUTOS P ON P.PROD_CODIGO = "
                       "I.ITR_PROD LEFT JOIN FORNECEDORES F ON F.FORCOD = I.ITR_FORN WHERE I.ITR_COD = ? "
                       "ORDER BY I.ITR_ITEM"),
        {id});
    const QString pendenteTexto = QStringLiteral("PENDENTE");
    bool primeiro = true;
    for (const QVector<QVariant>& r : itens.linhas()) {
        const auto t = [&](int i) { return core::NuloParaVazio(r[i]); };
        const QString flag = t(13).trimmed();
        // Only "+" items get a lot number, CST cells, a batch value and a grand total; the others
        // get blanks, no cell or 0,00.
        const bool entrada = flag == QLatin1String("+");
        QHash<QString, QString> c;
        c.insert(QStringLiteral("Cod."), t(0));
        c.insert(QStringLiteral("N° Lote"), entrada ? t(1) : QString());
        c.insert(QStringLiteral("N° Nota"), t(2));
        c.insert(QStringLiteral("Dt Emissão"), dataAlterada(r[3]));
        c.insert(QStringLiteral("Val. Lote"), dataAlterada(r[4]));
        c.insert(QStringLiteral("Descrição"), t(5));
        c.insert(QStringLiteral("NCM"), t(6));
        // A "+" item saved without a CST shows PENDENTE in the CST and rate cells, and in the exit
        // CST cell when that is in use. For other items the three keys are not inserted at all, so
        // a lookup must cope with their absence.
        if (entrada && !t(7).trimmed().isEmpty()) {
            c.insert(QStringLiteral("CST"), t(7));
            c.insert(QStringLiteral("CST SAIDA"), cstSaidaEmUso ? t(8) : QString());
            c.insert(QStringLiteral("ALIQUOTA"), t(9));
        } else if (entrada) {
            c.insert(QStringLiteral("CST"), pendenteTexto);
            c.insert(QStringLiteral("CST SAIDA"), cstSaidaEmUso ? pendenteTexto : QString());
            c.insert(QStringLiteral("ALIQUOTA"), pendenteTexto);
        }
        c.insert(QStringLiteral("CFOP Orig."), t(10));
        c.insert(QStringLiteral("CFOP Ent."), t(11));
        c.insert(QStringLiteral("CFOP Sai."), t(12));
        // Stored untrimmed under an empty caption, though the "+" test above used the trimmed
        // text.
        c.insert(QString(), t(13));
        const Decimal qtd = numeroAlterado(r[14]);
        const Decimal bonific = numeroAlterado(r[15]);
        const Decimal custo = numeroAlterado(r[16]);
        const Decimal venda = numeroAlterado(r[17]);
        c.insert(QStringLiteral("Qtde"), qtd.formata(3));
        c.insert(QStringLiteral("Bonific. $"), bonific.formata(2));
        c.insert(QStringLiteral("Custo $"), custo.formata(3));
        // Markup over cost in percent: cost 8 and sale 10 give 10 * 100 / 8 - 100 = 25,0. A zero
        // or missing cost gives 0,0, which avoids the division.
        c.insert(QStringLiteral("Margem"),
                 core::NumeroDoValor(r[16]) && !custo.ehZero() ? (venda * 100 / custo - Decimal(100)).formata(1)
                                                               : QStringLiteral("0,0"));
        c.insert(QStringLiteral("Venda $"), venda.formata(3));
        c.insert(QStringLiteral("Forn."), t(18));
        // A zero quantity shows 0,00 rather than dividing by it.
        const Decimal total = qtd.ehZero() ? Decimal() : (custo + bonific / qtd) * qtd;
        const Decimal lote = numeroAlterado(r[19]);
        // The total saved with the item wins whenever it is not zero; a value is worked out from
        // cost and quantity only without one.
        c.insert(QStringLiteral("Lote $"), !entrada   ? QStringLiteral("0,00")
                                           : !lote.ehZero() ? lote.formata(2)
                                           : qtd.ehZero()   ? QStringLiteral("0,00")
                                                            : (total + numeroAlterado(r[36])).formata(3));
        const char* impostos[] = {"Aliq. ICMS",   "B.C. ICMS",    "R$ ICMS",     "Red. BC ICMS ST", "Aliq. ICMS ST",
                                  "B.C. ICMS ST", "R$ ICMS ST",   "Valor IPI",   "Aliq. PIS",       "B.C. PIS",
                                  "R$ PIS",       "Aliq. COFINS", "B.C. COFINS", "R$ COFINS",       "Valor Frete",
                                  "Valor Seguro", "Valor Desconto", "Despesas"};
        // Caption i belongs to query column 20 + i, ITR_pICMS to ITR_DESPESAS, so the captions
        // must keep the order of the SELECT.
        for (int i = 0; i < 18; ++i)
            c.insert(QString::fromUtf8(impostos[i]), casasAlterado(r[20 + i], 2));
        // A constant, not read from the item: the bonus amount is in "Bonific. $" and the S/N flag
        // in "Bonific.".
        c.insert(QStringLiteral("Bonificação"), QStringLiteral("0,00"));
        // Runs once per item. Of several packages for the same product and supplier, the lowest
        // code is taken; with none, the three package cells are not inserted.
        const core::Registros pct = cx.consulta(
            QStringLiteral("SELECT PCT_CodPacote, PCT_QtdPacote FROM PACOTE WHERE PCT_CodProd = ? AND PCT_CodForn = ? "
                           "ORDER BY PCT_CodPacote LIMIT 1"),
            {t(0), t(18)});
        if (!pct.eof()) {
            // A missing or zero package size counts as 1, so the package count equals the
            // quantity; 30 units in packages of 12 give 2,5. "Qtd pct" still shows the size as
            // stored.
            Decimal porPacote = core::NumeroDoValor(pct.campo(1)).value_or(Decimal(1));
            if (porPacote.ehZero())
                porPacote = Decimal(1);
            c.insert(QStringLiteral("Código pct"), pct.texto(0));
            c.insert(QStringLiteral("Pacotes"), (qtd / porPacote).arredonda(3).texto());
            c.insert(QStringLiteral("Qtd pct"), pct.texto(1));
        }
        c.insert(QStringLiteral("Total Geral"), entrada ? total.formata(2) : QStringLiteral("0,00"));
        c.insert(QStringLiteral("Bonific."), marcadoAlterado(r[38]) ? QStringLiteral("S") : QStringLiteral("N"));
        c.insert(QStringLiteral("Alt.Val.Prod."), marcadoAlterado(r[39]) ? QStringLiteral("S") : QStringLiteral("N"));
        c.insert(QStringLiteral("UN"), t(40));
        op.linhas.append(c);
        // True for the first row only, so the note, supplier and emission date of later items
        // never reach the header. Without items these stay empty.
        if (std::exchange(primeiro, false)) {
            op.nota = t(2);
            op.fornecedor = t(18);
            op.nomeFornecedor = t(41);
            op.emissao = dataAlterada(r[3]);
        }
    }

    // Both queries return due date and value in that order, so one loop serves either table.
    // Parcels kept under another supplier or note than the first item's are not found.
    const core::Registros parcelas = pendente
        ? cx.consulta(QStringLiteral("SELECT CPAG_DTVENC, CPAG_VALOR FROM CONTAS_APAGAR_PENDENTES WHERE CPAG_REQ = ? "
                                     "AND CPAG_IDFORN = ? AND CPAG_NOTA = ? ORDER BY CPAG_DTVENC"),
                      {id, op.fornecedor, op.nota})
        : cx.consulta(QStringLiteral("SELECT CON_VENC, CON_VARPAC FROM CONTAS WHERE CON_REQUISICAO = ? AND CON_CREDOR = "
                                     "? AND CON_DOCUMENTO = ? ORDER BY CON_VENC"),
                      {id, op.fornecedor, op.nota});
    for (const QVector<QVariant>& p : parcelas.linhas())
        op.parcelas.append({dataAlterada(p[0]), casasAlterado(p[1], 2)});
    return op;
}

} // namespace stock
