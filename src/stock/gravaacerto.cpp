// The save of a stock operation: header, items, products, packages, the
// imported note's mark and the payables, in one transaction.
#include "gravaacerto.h"

#include "estorno.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/inserevarios.h"
#include "core/insertupdate.h"
#include "core/registros.h"

namespace stock {
namespace {

// The item's cells are keyed by the column title in lower case, so any title case works here. A
// missing column reads as empty text; the empty title is the key of the "+", "-" or "=" flag.
QString celulaGravada(const QHash<QString, QString>& item, const char* titulo)
{
    return item.value(QString::fromUtf8(titulo).toLower());
}

// SQL number with 2 or 4 decimals: "0.00" / "0.0000" when not a number.
QString numeroSql(const QString& texto, int casas)
{
    const auto n = core::Decimal::le(texto.trimmed());
    return (n ? *n : core::Decimal()).paraSql(casas);
}

// Wants the exact form day/month/year. Empty text or a day that does not exist, such as 31/02,
// becomes the zero date instead of an error, which needs an SQL mode that accepts zero dates.
QString dataSqlOuZero(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00");
}

QString sn(bool marcado) { return marcado ? QStringLiteral("S") : QStringLiteral("N"); }

// The highest operation id, payable link or parcel link, plus one.
QString proximoIdAcerto(core::Conexao& cx, bool leituraAtual)
{
    // Under the allocator's lock the reads take FOR UPDATE, so they see the current rows and not
    // the snapshot the transaction started with.
    const QString trava = leituraAtual ? QStringLiteral(" FOR UPDATE") : QString();
    qlonglong maior = 0;
    // The payables are searched too, so a new operation does not take a number that an existing
    // payable already points to. With 120 as the highest REQ_ID, 125 in CONTAS and 90 in
    // CONTAS_APAGAR, the result is 126. The links are text, so REGEXP keeps the purely numeric
    // ones and the cast makes 100 rank above 99.
    for (const QString& sql :
         {QStringLiteral("SELECT MAX(REQ_ID) FROM REQUISICAO"),
          QStringLiteral("SELECT MAX(CAST(CON_REQUISICAO AS UNSIGNED)) FROM CONTAS WHERE CON_REQUISICAO REGEXP '^[0-9]+$'"),
          QStringLiteral("SELECT MAX(CAST(CPAG_REQ AS UNSIGNED)) FROM CONTAS_APAGAR WHERE CPAG_REQ REGEXP '^[0-9]+$'")}) {
        const core::Registros rs = cx.consulta(sql + trava);
        // MAX over no rows gives a null that converts to 0, so with three empty tables the first
        // id is 1.
        if (!rs.eof())
            maior = std::max(maior, rs.campo(0).toLongLong());
    }
    return QString::number(maior + 1);
}

const QStringList& colunasItem()
{
    // The order is a contract with the value list built in GravaAcerto: 42 names here, 42 values
    // there, matched by position. A column added or moved here has to be added or moved there too.
    static const QStringList c {
        "ITR_COD",       "ITR_PROD",      "ITR_NUMLOTE",    "ITR_DTVALIDADELOTE", "ITR_ITEM",     "ITR_ESTANT",
        "ITR_FLAG",      "ITR_BONIFIC",   "ITR_CUSTO",      "ITR_TOTALPROD",      "ITR_VENDA",    "ITR_QTD",
        "ITR_FORN",      "ITR_NCM",       "ITR_PROD_CST",   "ITR_PROD_CST_SAI",   "ITR_PROD_ALIQUOTA", "ITR_NOTA",
        "ITR_EMISSNOTA", "ITR_FRETE",     "ITR_SEGURO",     "ITR_DESCONTO",       "ITR_DESPESAS", "ITR_ICMSpRedBC",
        "ITR_ICMS_ST",   "ITR_IPI",       "ITR_vICMS",      "ITR_pICMS",          "ITR_vBCICMS",  "ITR_vBCICMSST",
        "ITR_pICMSST",   "ITR_vPIS",      "ITR_vBCPIS",     "ITR_pPIS",           "ITR_vBCCOFINS", "ITR_vCOFINS",
        "ITR_pCOFINS",   "ITR_BONIFICACAO", "ITR_CFOP_ORIG", "ITR_CFOP_ENT",      "ITR_CFOP_SAI", "ITR_ALT_VAL_PROD"};
    return c;
}

// Builds the SET clauses and their values side by side, then runs one UPDATE for the item's
// product. Each clause with a "?" must push its value at the same moment, or the later values land
// in the wrong columns.
void gravaProduto(core::Conexao& cx, const AcertoParaGravar& a, const QHash<QString, QString>& item,
                  const QString& forfan)
{
    const QString flag = celulaGravada(item, "").trimmed();
    const QString qtd = numeroSql(celulaGravada(item, "Qtde"), 2);
    QStringList sets;
    QVariantList valores;
    // With 10 in stock and a quantity of 3, "+" leaves 13, "-" leaves 7 and "=" leaves 3. Any
    // other flag adds no clause and the stock stays. The sum is done by the database on the
    // current row, not on a value read earlier.
    auto estoque = [&] {
        if (flag == QLatin1String("+"))
            sets << QStringLiteral("PROD_ESTOQUE = PROD_ESTOQUE + ?"), valores << qtd;
        else if (flag == QLatin1String("-"))
            sets << QStringLiteral("PROD_ESTOQUE = PROD_ESTOQUE - ?"), valores << qtd;
        else if (flag == QLatin1String("="))
            sets << QStringLiteral("PROD_ESTOQUE = ?"), valores << qtd;
    };
    const QString hoje = a.agora.date().toString(QStringLiteral("yyyy-MM-dd"));
    // An operation that does not alter products may still move stock: then status, stock and
    // change date are written, but no price, supplier, NCM or unit. Without alteraEstoque the
    // product is not touched.
    if (a.naoAltera) {
        if (!a.alteraEstoque)
            return;
        sets << QStringLiteral("PROD_STATUS = 'S'");
        estoque();
        sets << QStringLiteral("PRODDTALT = ?");
        valores << hoje;
    } else {
        sets << QStringLiteral("PROD_STATUS = 'S'");
        if (!a.exibeFornecedorUltimaCompra)
            sets << QStringLiteral("PROD_FORNECEDORES = ?"), valores << forfan;
        estoque();
        const QString ncm = celulaGravada(item, "NCM");
        // An NCM that is not exactly 8 characters long, blank included, leaves the registered one
        // in place.
        if (!a.naoAlteraTributacao && ncm.size() == 8)
            sets << QStringLiteral("PROD_NCM = ?"), valores << ncm;
        sets << QStringLiteral("PROD_PRECOCUSTO = ?") << QStringLiteral("PROD_PRECOVENDA = ?")
             << QStringLiteral("PRODDTALT = ?");
        valores << numeroSql(celulaGravada(item, "Custo $"), 2) << numeroSql(celulaGravada(item, "Venda $"), 2)
                << hoje;
        // A blank unit must not erase the product's registered one.
        const QString un = celulaGravada(item, "UN");
        if (!un.isEmpty())
            sets << QStringLiteral("PROD_UNIDADE = ?"), valores << un;
    }
    // Checked last, but it governs both branches: when it is off, the clauses built above are
    // dropped and the product row stays as it was.
    if (!a.atualizaProdutos)
        return;
    // The code is pushed last because its "?" is in the WHERE clause, after those of the SET list.
    valores << celulaGravada(item, "Cod.");
    cx.executa(QStringLiteral("UPDATE PRODUTOS SET %1 WHERE PROD_CODIGO = ?").arg(sets.join(QStringLiteral(", "))),
               valores);
}

// Handles the old payables first and then launches the new ones. It needs the operation's new id,
// and it runs inside the caller's transaction, so the old payables are not lost if a new one
// fails.
void lancaContas(core::Conexao& cx, const AcertoParaGravar& a, const QString& id)
{
    // A supplier that is not a whole number is searched as -1, so the delete does not fall on the
    // payables that lancaContas itself stores under creditor 0.
    if (a.apagaSubstituidas)
        cx.executa(QStringLiteral("DELETE FROM CONTAS WHERE CON_DOCUMENTO = ? AND CON_CREDOR = ?"),
                   {a.notaSubstituida, core::InteiroDigitado(a.fornecedorSubstituido).value_or(-1)});
    // The payables of the replaced operation are kept as rows, with status 'E' and a time stamp in
    // place of their note, and stay linked to the old id.
    if (a.marcaContasAntigas)
        cx.executa(QStringLiteral("UPDATE CONTAS SET CON_STATUS = 'E', CON_OBS = ? WHERE CON_REQUISICAO = ?"),
                   {a.agora.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ")
                        + a.agora.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("   EXCLUIDA"),
                    a.idAntigo});
    // Comes after the two steps above on purpose: the old payables are dealt with even when no new
    // parcel is launched.
    if (!a.lancaContas || a.parcelas.isEmpty())
        return;
    // Each parcel is rounded before it is added, so the total agrees with parcels of 2 decimals:
    // three of 33,333 give 99,99, not 100,00.
    core::Decimal soma;
    for (const auto& p : a.parcelas)
        soma += core::Decimal::le(p.second.trimmed()).value_or(core::Decimal()).arredonda(2);
    // One text for the whole launch, built from the moment of the save. It goes into the log of
    // each parcel and into CONTAS_INTERMED as the group that ties the parcels together.
    const QString grupo = a.agora.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  ")
        + a.agora.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("LANÇAMENTO AUTOMATIC. ENT. NOTAS");
    const QString log = QStringLiteral("COD INTERMED - ") + grupo;
    int i = 0;
    for (const auto& [vencimento, valor] : a.parcelas) {
        ++i;
        // A due date that cannot be read does not stop the launch: the parcel is written with an
        // empty month and a zero due date.
        const QDate venc = QDate::fromString(vencimento.trimmed(), QStringLiteral("dd/MM/yyyy"));
        // CON_VALOR takes the total of the launch and CON_VARPAC the parcel's own value. For two
        // parcels of 50,00 both rows hold 100.00 and 50.00, with CON_PARCELA 1 and 2 and
        // CON_NPARCELA 2.
        cx.executa(QStringLiteral("INSERT INTO CONTAS (CON_REQUISICAO, CON_LOJA, CON_MES, CON_VENC, CON_PAG, CON_EMISS, "
                                  "CON_DESC, CON_VALOR, CON_CHQ, CON_DESCONTO, CON_ACRESC, CON_NPARCELA, CON_PARCELA, "
                                  "CON_BASE, CON_OBS, CON_DOCUMENTO, CON_LOG, CON_VARPAC, CON_DOCT, CON_FORMA_PAG, "
                                  "CON_CREDOR, CON_STATUS, CON_CCUSTO) VALUES (?, ?, ?, ?, '0000-00-00', ?, "
                                  "'23 - COMPRAS DE EQUIPAMENTOS', ?, '', '0.000', '0.000', ?, ?, '', ?, ?, ?, ?, ?, "
                                  "'', ?, 'N', '')"),
                   {id, a.empresa, venc.isValid() ? venc.toString(QStringLiteral("MM/yy")) : QString(),
                    venc.isValid() ? venc.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00"),
                    a.agora.date().toString(QStringLiteral("yyyy-MM-dd")), soma.paraSql(2), int(a.parcelas.size()), i,
                    core::semAspas(a.obs), a.nota, log, numeroSql(valor, 2), QStringLiteral("NOTA ") + a.nota,
                    core::InteiroDigitado(a.fornecedor).value_or(0)});
    }
    // Runs after the loop because it picks the parcels up again by the operation's id to learn
    // their CON_ID. IGNORE lets a pair that is already there pass without an error.
    cx.executa(QStringLiteral("INSERT IGNORE INTO CONTAS_INTERMED (COD_GRUPO, COD_CONTA) "
                              "SELECT ?, CON_ID FROM CONTAS WHERE CON_REQUISICAO = ?"),
               {grupo.trimmed(), id});
}

} // namespace

AcertoGravado GravaAcerto(const AcertoParaGravar& a) { return GravaAcerto(core::CONEXAO_GERAL(), a); }

// Reverses the replaced operation, if there is one, then writes the new one under a fresh id, and
// returns that id with the date stored. The steps share one transaction, so the reversal does not
// stand alone if the new entry fails. The writing happens in the first callback of
// GravaComNovoCodigo, and the second one chooses the id.
AcertoGravado GravaAcerto(core::Conexao& cx, const AcertoParaGravar& a)
{
    core::Transacao t(cx);
    // Must come before the items are written: the stock read and changed below has to be the stock
    // without the old operation, or its quantities would count twice.
    if (!a.idAntigo.isEmpty())
        EstornaRequisicao(cx, a.idAntigo);
    AcertoGravado gravado;
    // An altered entry keeps its launch date. The text is tried in the screen's form and then in
    // the SQL form; if neither fits, the moment of the save is used.
    const QDateTime original = QDateTime::fromString(a.dataLancamento.trimmed(), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QDateTime originalSql = QDateTime::fromString(a.dataLancamento.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    gravado.data = (original.isValid() ? original : originalSql.isValid() ? originalSql : a.agora)
                       .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Read once, since the same supplier text goes to each product of the operation.
    const QString forfan = core::primeiroValor(cx.consulta(
        QStringLiteral("SELECT FORFAN FROM FORNECEDORES WHERE FORCOD = ?"), {core::InteiroDigitado(a.fornecedor).value_or(-1)}));
    gravado.id = core::GravaComNovoCodigo(
        cx, QStringLiteral("REQUISICAO"), QStringLiteral("REQ_ID"),
        [&](const QString& id) {
            cx.executa(
                QStringLiteral("INSERT INTO REQUISICAO (REQ_STATUS, REQ_ID, REQ_OPER, REQ_vProd, REQ_DATA, REQ_IPI, "
                               "REQ_FRETE, REQ_SEGURO, REQ_DESCONTO, REQ_MOTIVO, REQ_DESPESAS, REQ_ICMS_ST, "
                               "REQ_TOTAL_NOTA, REQ_TIPOPAGAMENTO, REQ_BONIFICACAO, REQ_PRODUCAO, REQ_PERDA, "
                               "REQ_NAO_ALTERA, REQ_ALTERA_EST, REQ_DESPESA_INTERNA, REQ_CHAVE_NFE, REQ_NATOPER, "
                               "REQ_vICMS, REQ_vBCICMS, REQ_vBCICMSST, REQ_vPIS, REQ_vCOFINS, REQ_OBS, "
                               "REQ_TOT_BONIFIC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {a.status, id, core::InteiroDigitado(a.operador).value_or(0), numeroSql(a.vProd, 2), gravado.data,
                 numeroSql(a.ipi, 2), numeroSql(a.frete, 2), numeroSql(a.seguro, 2), numeroSql(a.desconto, 2),
                 core::semAspas(a.motivo), numeroSql(a.despesas, 2), numeroSql(a.icmsSt, 2), numeroSql(a.totalNota, 2),
                 sn(a.bonificacao), sn(a.producao), sn(a.perda), sn(a.naoAltera), sn(a.alteraEstoque),
                 sn(a.despesaInterna), core::semAspas(a.chave), core::semAspas(core::LimpaCaracteres(a.natOper)),
                 numeroSql(a.vIcms, 2), numeroSql(a.bcIcms, 2), numeroSql(a.bcIcmsSt, 2), numeroSql(a.vPis, 2),
                 numeroSql(a.vCofins, 2), core::semAspas(a.obs), numeroSql(a.totBonific, 2)});
            // The item rows are gathered here and inserted together after the loop, while products
            // and packages are written item by item.
            QList<QVariantList> linhas;
            int k = 0;
            for (const QHash<QString, QString>& item : a.itens) {
                ++k;
                const QString produto = celulaGravada(item, "Cod.");
                // Read before gravaProduto() changes the row, to record the earlier stock and
                // price in the item. FOR UPDATE holds the row until the transaction ends, so no
                // other sale or entry slips in between. If a product comes twice with "+" 3 and
                // "+" 2 on a stock of 10, and products are being updated, the lines record 10 and
                // 13.
                const core::Registros antes = cx.consulta(
                    QStringLiteral("SELECT PROD_ESTOQUE, PROD_PRECOVENDA FROM PRODUTOS WHERE PROD_CODIGO = ? FOR UPDATE"),
                    {produto});
                // A code with no product row counts as stock 0 and, below, as price 0; the item is
                // still recorded.
                const core::Decimal estoqueAntes =
                    antes.eof() ? core::Decimal() : core::NumeroDoValor(antes.campo(0)).value_or(core::Decimal());
                const core::Decimal vendaAntes =
                    antes.eof() ? core::Decimal() : core::NumeroDoValor(antes.campo(1)).value_or(core::Decimal());
                gravaProduto(cx, a, item, forfan);
                // A sale price that is blank, unreadable or zero is replaced in the item row by
                // the product's price from before this save, taken from vendaAntes and not from
                // the row just updated.
                const auto venda = core::Decimal::le(celulaGravada(item, "Venda $").trimmed());
                const QString lote = celulaGravada(item, "N° Lote");
                const QString forn = celulaGravada(item, "Forn.");
                auto n2 = [&](const char* t) { return numeroSql(celulaGravada(item, t), 2); };
                // The values stand in the order of colunasItem(). k numbers the lines from 1, a
                // blank lot becomes "0", and cost, bonus and lot total take 4 decimals where the
                // n2 values take 2. The last value is "S" when the operator was not to be asked
                // about prices, or when the line itself says "S".
                linhas.append(QVariantList {
                    id, core::semAspas(produto), lote.isEmpty() ? QStringLiteral("0") : core::semAspas(lote),
                    dataSqlOuZero(celulaGravada(item, "Val. Lote")), k, estoqueAntes.paraSql(3),
                    celulaGravada(item, "").left(1), numeroSql(celulaGravada(item, "Bonific. $"), 4),
                    numeroSql(celulaGravada(item, "Custo $"), 4), numeroSql(celulaGravada(item, "Lote $"), 4),
                    venda && !venda->ehZero() ? venda->paraSql(4) : vendaAntes.paraSql(2), n2("Qtde"),
                    core::InteiroDigitado(forn).value_or(0), celulaGravada(item, "NCM"), celulaGravada(item, "CST"),
                    celulaGravada(item, "CST SAIDA"), celulaGravada(item, "ALIQUOTA"),
                    core::semAspas(celulaGravada(item, "N° Nota")), dataSqlOuZero(celulaGravada(item, "Dt Emissão")),
                    n2("Valor Frete"), n2("Valor Seguro"), n2("Valor Desconto"), n2("Despesas"),
                    n2("Red. BC ICMS ST"), n2("R$ ICMS ST"), n2("Valor IPI"), n2("R$ ICMS"), n2("Aliq. ICMS"),
                    n2("B.C. ICMS"), n2("B.C. ICMS ST"), n2("Aliq. ICMS ST"), n2("R$ PIS"), n2("B.C. PIS"),
                    n2("Aliq. PIS"), n2("B.C. COFINS"), n2("R$ COFINS"), n2("Aliq. COFINS"),
                    celulaGravada(item, "Bonific."), celulaGravada(item, "CFOP Orig."),
                    celulaGravada(item, "CFOP Ent."), celulaGravada(item, "CFOP Sai."),
                    !a.perguntaPreco || celulaGravada(item, "Alt.Val.Prod.") == QLatin1String("S") ? QStringLiteral("S")
                                                                                                 : QStringLiteral("N")});
                // The supplier's package of the product, one upsert.
                const QString pacote = celulaGravada(item, "Código pct");
                // A line without a package code writes nothing here. For a package already known
                // to the table's unique key, only the quantity changes.
                if (!pacote.isEmpty())
                    cx.executa(QStringLiteral("INSERT INTO PACOTE (PCT_CodProd, PCT_CodPacote, PCT_CodForn, "
                                              "PCT_QtdPacote) VALUES (?, ?, ?, ?) ON DUPLICATE KEY UPDATE "
                                              "PCT_QtdPacote = VALUES(PCT_QtdPacote)"),
                               {produto, pacote, forn, celulaGravada(item, "Qtd pct")});
            }
            core::InsereVarios(cx, QStringLiteral("ITEM_REQUISICAO"), colunasItem(), linhas);
            // The imported note this entry enters.
            if (const auto forn = core::InteiroDigitado(a.fornecedor); forn && core::InteiroDigitado(a.nota)) {
                // The note number alone can repeat between suppliers, so the CNPJ must agree too.
                // The supplier's punctuation is stripped and both sides are compared as numbers,
                // so leading zeros do not matter: "01.234-5" matches "012345". Only a note still
                // marked 'N' is found.
                const QString cnpj = core::primeiroValor(cx.consulta(
                    QStringLiteral("SELECT I.INFE_emitCNPJ FROM IMPORTA_NFE I, FORNECEDORES F WHERE I.INFE_idenNF = ? "
                                   "AND F.FORCOD = ? AND I.INFE_import = 'N' AND CAST(I.INFE_emitCNPJ AS DECIMAL(20,0)) "
                                   "= CAST(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(F.FORCNPJ, '.', ''), '-', ''), '/', "
                                   "''), '_', ''), ' ', '') AS DECIMAL(20,0)) LIMIT 1"),
                    {*core::InteiroDigitado(a.nota), *forn}));
                // The update uses the CNPJ as the note stores it, not the supplier's formatted
                // one, so plain text equality is enough.
                if (!cnpj.isEmpty())
                    cx.executa(QStringLiteral("UPDATE IMPORTA_NFE SET INFE_import = 'S' WHERE INFE_idenNF = ? AND "
                                              "INFE_emitCNPJ = ?"),
                               {*core::InteiroDigitado(a.nota), cnpj});
            }
            // Last step of the callback, under the same id as the header and the items, which is
            // what links the payables to this operation.
            lancaContas(cx, a, id);
        },
        // An altered or conferred entry is written under a new id: never the
        // one its reversal has just freed.
        [&](core::Conexao& c, bool leituraAtual) {
            // If operation 50 was the highest and has just been reversed, the search gives 50
            // again and 51 is used. With 60 as the next free id, 60 stands. A new entry has an
            // empty idAntigo, which reads as 0 and changes nothing.
            const QString id = proximoIdAcerto(c, leituraAtual);
            const qlonglong antigo = a.idAntigo.trimmed().toLongLong();
            return antigo >= id.toLongLong() ? QString::number(antigo + 1) : id;
        });
    // The terminal's draft goes in the same transaction, so a save that fails before the commit
    // does not cost the operator the lines typed.
    cx.executa(QStringLiteral("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?"), {a.terminal});
    t.commit();
    return gravado;
}

// Several parcels can share one operation, so the lowest CON_ID decides which company is returned.
QString EmpresaDasContas(const QString& idAntigo)
{
    return core::primeiroValor(core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CON_LOJA FROM CONTAS WHERE CON_REQUISICAO = ? ORDER BY CON_ID LIMIT 1"), {idAntigo}));
}

// Asks for a single row, since it matters whether there is a payable and not how many. Those
// already marked 'E' count as well.
bool TemContas(const QString& idAntigo)
{
    return !core::CONEXAO_GERAL()
                .consulta(QStringLiteral("SELECT 1 FROM CONTAS WHERE CON_REQUISICAO = ? LIMIT 1"), {idAntigo})
                .eof();
}

// Builds a text with one line for each item whose NCM differs from the product's, and returns it
// empty when there is none. It reads the register as it stands, so it has to run before
// GravaAcerto, which may overwrite PROD_NCM.
QString LinhasNcmDiferente(const QList<QHash<QString, QString>>& itens)
{
    const QString digitos = QStringLiteral("0123456789");
    QString linhas;
    for (const QHash<QString, QString>& item : itens) {
        const QString ncm = celulaGravada(item, "NCM");
        if (ncm.isEmpty())
            continue;
        const core::Registros rs = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT PROD_NCM FROM PRODUTOS WHERE PROD_CODIGO = ?"), {celulaGravada(item, "Cod.")});
        // An item whose code is not registered has nothing to be compared with and is left out,
        // like one with no NCM.
        if (rs.eof())
            continue;
        // Both sides are cut down to their digits first, so "0101.21.00" and "01012100" count as
        // equal.
        const QString cadastro = core::FiltraCaracteres(digitos, core::NuloParaVazio(rs.campo(0)), false);
        const QString novo = core::FiltraCaracteres(digitos, ncm, false);
        if (cadastro == novo)
            continue;
        // For display only, after the comparison: a shorter code is filled with zeros on the left,
        // "1012100" becoming "01012100", and a blank one shows eight zeros.
        auto oito = [](const QString& d) { return d.isEmpty() ? QStringLiteral("00000000") : d.rightJustified(8, u'0'); };
        // Code and description are padded or cut to 60 characters, so the two NCM columns line up
        // from one line to the next.
        linhas += (celulaGravada(item, "Cod.") + QStringLiteral(" - ") + celulaGravada(item, "Descrição"))
                      .leftJustified(60, u' ', true)
            + QStringLiteral(" NCM CADASTRO ") + oito(cadastro) + QStringLiteral(" NCM NOVO ") + oito(novo)
            + QStringLiteral("\r\n");
    }
    return linhas;
}

// Counts the item lines already recorded for this supplier and note. COALESCE makes a null status
// count as not excluded; a bare comparison with null would drop those lines.
int ItensDaNota(const QString& fornecedor, const QString& nota)
{
    return core::CONEXAO_GERAL()
        .consulta(QStringLiteral("SELECT COUNT(*) FROM ITEM_REQUISICAO WHERE ITR_FORN = ? AND ITR_NOTA = ? AND "
                                 "COALESCE(ITR_STATUS, '') <> 'E'"),
                  {core::InteiroDigitado(fornecedor).value_or(-1), nota})
        .campo(0)
        .toInt();
}

// True only for an "S" in the operator's row. An operator code that is not a whole number is
// searched as -1, and with no row found the answer is no.
bool OperadorConfere(const QString& operador)
{
    return core::primeiroValor(core::CONEXAO_GERAL().consulta(
               QStringLiteral("SELECT SHCONFERENOTA FROM SENHA_ABERTURA WHERE SHCOD = ?"),
               {core::InteiroDigitado(operador).value_or(-1)}))
               .trimmed()
        == QLatin1String("S");
}

} // namespace stock
