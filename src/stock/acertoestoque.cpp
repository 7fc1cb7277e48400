/*
 * Holds the rules and database access behind a stock adjustment: the grid's columns, the checks
 * and texts of tax codes, the lot value arithmetic, the lookups of products, suppliers and
 * conversion rules, and the temporary copy of the lines kept for each terminal. The lookups return
 * plain texts and lists, so callers need not handle database rows, except for LeCopiaAcerto. The
 * copy is positional: GravaCopiaAcerto names its columns from ColunasCabecalhoCopia and then
 * ColunasItemCopia, and each line must bring its texts in that order. LeCopiaAcerto reads them
 * back in line order.
 */
#include "acertoestoque.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/registros.h"

#include <QHash>

namespace stock {
namespace {

// The single place that picks the connection, for the queries and for the transaction of
// GravaCopiaAcerto alike.
core::Conexao& bancoAcerto() { return core::CONEXAO_GERAL(); }

// Captions matched by position with LARGURAS_ACERTO: a column added or moved here must be added or
// moved there as well. The 14th has no caption; ColunasItemCopia pairs that empty caption with
// OPERACAO_TEMP.
const QString COLUNAS_ACERTO[] = {
    QStringLiteral("Cod."), QStringLiteral("N° Lote"), QStringLiteral("N° Nota"), QStringLiteral("Dt Emissão"),
    QStringLiteral("Val. Lote"), QStringLiteral("Descrição"), QStringLiteral("NCM"), QStringLiteral("CST"),
    QStringLiteral("CST SAIDA"), QStringLiteral("ALIQUOTA"), QStringLiteral("CFOP Orig."),
    QStringLiteral("CFOP Ent."), QStringLiteral("CFOP Sai."), QString(), QStringLiteral("Qtde"),
    QStringLiteral("Bonific. $"), QStringLiteral("Custo $"), QStringLiteral("Margem"), QStringLiteral("Venda $"),
    QStringLiteral("Forn."), QStringLiteral("Lote $"), QStringLiteral("Aliq. ICMS"), QStringLiteral("B.C. ICMS"),
    QStringLiteral("R$ ICMS"), QStringLiteral("Red. BC ICMS ST"), QStringLiteral("Aliq. ICMS ST"),
    QStringLiteral("B.C. ICMS ST"), QStringLiteral("R$ ICMS ST"), QStringLiteral("Valor IPI"),
    QStringLiteral("Aliq. PIS"), QStringLiteral("B.C. PIS"), QStringLiteral("R$ PIS"),
    QStringLiteral("Aliq. COFINS"), QStringLiteral("B.C. COFINS"), QStringLiteral("R$ COFINS"),
    QStringLiteral("Valor Frete"), QStringLiteral("Valor Seguro"), QStringLiteral("Valor Desconto"),
    QStringLiteral("Despesas"), QStringLiteral("Bonificação"), QStringLiteral("Código pct"),
    QStringLiteral("Pacotes"), QStringLiteral("Qtd pct"), QStringLiteral("Total Geral"), QStringLiteral("Bonific."),
    QStringLiteral("Alt.Val.Prod."), QStringLiteral("UN"), QStringLiteral("VINCULO FICHA")};
// Widths in twips, "CST SAIDA" (9th) decided by the setting.
constexpr int LARGURAS_ACERTO[] = {1500, 1000, 1000, 1100, 1100, 4500, 1100, 500,  -1,   1000, 1200, 1200,
                                   1200, 400,  1100, 1000, 1000, 1000, 1000, 800,  800,  1200, 1200, 1200,
                                   1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200,
                                   1200, 1200, 1200, 800,  1000, 800,  800,  800,  1000, 0,    1000, 0};
// Guards the number of widths alone. ColunasGridAcerto walks the captions and uses the same index
// for the widths, so both arrays need 48 entries.
static_assert(std::size(LARGURAS_ACERTO) == 48);

} // namespace

QList<ColunaAcerto> ColunasGridAcerto(bool cstSaidaEmUso)
{
    QList<ColunaAcerto> colunas;
    // A negative width marks the column that depends on the setting: -1 becomes 1000 when the exit
    // CST is in use and 0 when it is not. The column stays in the list either way, so the
    // positions of those after it do not change.
    for (size_t i = 0; i < std::size(COLUNAS_ACERTO); ++i)
        colunas.append({COLUNAS_ACERTO[i], LARGURAS_ACERTO[i] < 0 ? (cstSaidaEmUso ? 1000 : 0) : LARGURAS_ACERTO[i]});
    return colunas;
}

// Reads the code from the first three characters: "00 - Tributada" gives "00", so 0, which is
// valid; "101 - ..." gives 101. The value 5 is a number but not in the list, so it is refused.
bool CstIcmsValido(const QString& texto)
{
    const QString codigo = texto.left(3).trimmed();
    bool ok = false;
    const int n = codigo.toInt(&ok);
    // A failed toInt returns 0, which is a valid code, so ok has to be tested. The signs are
    // refused because toInt takes them: "-0" would pass as 0.
    if (!ok || codigo.startsWith(u'+') || codigo.startsWith(u'-'))
        return false;
    static const int validos[] = {0,   10,  20,  30,  40,  41,  50,  51,  60,  70,  90,
                                  101, 102, 103, 201, 202, 203, 300, 400, 500, 900};
    return std::find(std::begin(validos), std::end(validos), n) != std::end(validos);
}

// Gives the full text for a code, or for a text that starts with the code and a hyphen. "60" and
// "60 - Cobrado" both give the entry of 60, and so does "060", because the number is what is
// looked up. An unknown code gives an empty text.
QString DescricaoCstIcms(const QString& texto)
{
    const QString codigo = texto.section(u'-', 0, 0).trimmed();
    bool ok = false;
    const int n = codigo.toInt(&ok);
    // A minus sign needs no test: section cuts at the first hyphen, so "-10" leaves an empty code
    // that toInt refuses.
    if (!ok || codigo.startsWith(u'+'))
        return {};
    static const QHash<int, QString> descricoes {
        {0, QStringLiteral("00 - Tributada integralmente")},
        {10, QStringLiteral("10 - Tributada com cobrança do ICMS por ST")},
        {20, QStringLiteral("20 - Com redução da base de cálculo")},
        {30, QStringLiteral("30 - Isenta ou não tributada e com cobrança do ICMS por ST")},
        {40, QStringLiteral("40 - Isenta")},
        {41, QStringLiteral("41 - Não tributada")},
        {50, QStringLiteral("50 - Suspensão")},
        {51, QStringLiteral("51 - Diferimento")},
        {60, QStringLiteral("60 - Cobrado anteriormente por ST")},
        {70, QStringLiteral("70 - Com redução da base de cálculo e cobrança do ICMS por ST")},
        {90, QStringLiteral("90 - Outras")},
        {101, QStringLiteral("101 - Tributada com permissão de crédito")},
        {102, QStringLiteral("102 - Tributada sem permissão de crédito")},
        {103, QStringLiteral("103 - Isenção do ICMS para faixa de receita bruta")},
        {201, QStringLiteral("201 - Tributada com permissão de crédito e com cobrança do ICMS po ST")},
        {202, QStringLiteral("202 - Tributada sem permissão de crédito e com cobrança do ICMS po ST")},
        {203, QStringLiteral("203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST")},
        {300, QStringLiteral("300 - Imune")},
        {400, QStringLiteral("400 - Não tributada")},
        {500, QStringLiteral("500 - ICMS cobrado anteriormente por ST ou por antecipação")},
        {900, QStringLiteral("900 - Outros")}};
    return descricoes.value(n);
}

bool AcimaDoLimite(const QString& total)
{
    // Read once, at the first call. LIMITE_TOTAIS must be readable as a number, since the result
    // is dereferenced without a test. A total equal to the limit is not above it.
    static const core::Decimal limite = *core::Decimal::le(LIMITE_TOTAIS);
    return NumeroOuZero(total) > limite;
}

// Replaces the extras already counted in the lot value by those now in the boxes. With a lot of
// 100, an added extra going from 5 to 8 gives 100 - 5 + 8 = 103; a discount going from 10 to 4
// then gives 103 + 10 - 4 = 109. The remembered values must be the ones valorLote includes, or the
// difference is counted wrongly.
core::Decimal NovoValorLote(const core::Decimal& valorLote, const Extras& lembrados, const Extras& caixas)
{
    core::Decimal v = valorLote;
    for (int i = 0; i < QtdExtras; ++i) {
        if (i == ExtraDesconto)
            v = v + lembrados[i] - caixas[i];
        else
            v = v - lembrados[i] + caixas[i];
    }
    return v;
}

// Text that does not read as a number gives the default Decimal, so the caller cannot tell a bad
// entry from a typed zero.
core::Decimal NumeroOuZero(const QString& texto) { return core::Decimal::le(texto).value_or(core::Decimal()); }

QString TextoExato(const core::Decimal& valor) { return valor.textoExato(); }

// Uses this computer's name as the key, while GravaCopiaAcerto and LeCopiaAcerto take the terminal
// from the caller. They mean the same copy only if the caller passes this same name.
void ApagaCopiaAcerto()
{
    bancoAcerto().executa(QStringLiteral("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?"),
                          {core::NomeComputador()});
}

void ApagaCopiaImportacao()
{
    bancoAcerto().executa(QStringLiteral("DELETE FROM IMPORT_XML_TEMP WHERE TERMINAL_TEMP = ?"),
                          {core::NomeComputador()});
}

QStringList MotivosPerda()
{
    // Code 3 with the text "Quebra" gives "3-Quebra". CONCAT_WS skips a NULL, so a reason without
    // a text gives "3" with no hyphen. The query sets no order for the list.
    QStringList motivos;
    for (core::Registros r = bancoAcerto().consulta(
             QStringLiteral("SELECT CONCAT_WS('-', MOT_COD, MOT_DSC) FROM MOTIVO_PERDA"));
         !r.eof(); r.proximo())
        motivos << r.texto(0);
    return motivos;
}

QStringList Unidades()
{
    QStringList unidades;
    for (core::Registros r = bancoAcerto().consulta(QStringLiteral("SELECT UNI_UNI FROM UNIDADES")); !r.eof();
         r.proximo())
        unidades << r.texto(0);
    return unidades;
}

// No value means an empty code or an unknown supplier. A supplier that exists but has a blank name
// gives an empty text instead, so test the optional and not the text.
std::optional<QString> NomeDoFornecedor(const QString& codigo)
{
    if (codigo.isEmpty())
        return std::nullopt;
    const core::Registros r =
        bancoAcerto().consulta(QStringLiteral("SELECT FORNOM FROM FORNECEDORES WHERE FORCOD = ?"), {codigo});
    if (r.eof())
        return std::nullopt;
    return r.texto(0);
}

bool ProdutoExiste(const QString& codigo)
{
    return !bancoAcerto().consulta(QStringLiteral("SELECT 1 FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"), {codigo})
                .eof();
}

bool FornecedorExiste(const QString& codigo)
{
    return !bancoAcerto().consulta(QStringLiteral("SELECT 1 FROM FORNECEDORES WHERE FORCOD = ? LIMIT 1"), {codigo})
                .eof();
}

// Rows with status 'E' do not count as use. The supplier is part of the test because two suppliers
// can have notes with the same number.
bool NotaJaUsada(const QString& fornecedor, const QString& nota)
{
    return !bancoAcerto()
                .consulta(QStringLiteral("SELECT 1 FROM ITEM_REQUISICAO WHERE ITR_FORN = ? AND ITR_NOTA = ? "
                                         "AND ITR_STATUS <> 'E' LIMIT 1"),
                          {fornecedor, nota})
                .eof();
}

QList<RegraCfop> RegrasCfop(const QString& cfopOrigem, const std::optional<QString>& cst)
{
    QString sql = QStringLiteral("SELECT TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA FROM TABELA_CONV_CFOP "
                                 "WHERE TABCONV_CFOPORIG = ?");
    QVariantList valores {cfopOrigem};
    // Without a value the rules of every CST come back; a value that is empty text still filters,
    // on an empty TABCONV_CSTORIG. The value is appended after the CFOP, in the order of the
    // placeholders.
    if (cst) {
        sql += QStringLiteral(" AND TABCONV_CSTORIG = ?");
        valores << *cst;
    }
    // A fixed order, so that a caller taking the first rule gets the same one each time. The
    // company and the original CST take part in the order but are not returned.
    sql += QStringLiteral(" ORDER BY TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA");
    QList<RegraCfop> regras;
    for (core::Registros r = bancoAcerto().consulta(sql, valores); !r.eof(); r.proximo())
        regras.append({r.texto(0), r.texto(1)});
    return regras;
}

bool CfopDeQuatroDigitos(const QString& cfop)
{
    // The length is that of the text as given: "5102" has four characters, while "5.102" has five
    // and fails.
    return cfop.size() == 4 && core::Decimal::ehNumero(cfop);
}

// Builds one of several queries over the same table. All give three columns in the same positions,
// so a single loop reads them. Grouping removes repeated combinations, such as the same rule held
// by two companies.
QList<RegraCst> RegrasCst(const QString& cst, ConsultaCst consulta, const QString& filtro)
{
    QString sql;
    QVariantList valores {cst};
    if (consulta == ConsultaCst::Aliquotas) {
        // The exit CST is a constant empty text here: it keeps the column positions and lets rules
        // that differ only in their exit CST merge into one row. The filter is not used. ABS turns
        // the text into a number for sorting, so 101 comes before 90.
        sql = QStringLiteral("SELECT CST, '' AS CST_SAI, ALIQUOTA FROM REGRAS_CST WHERE CST = ? "
                             "GROUP BY CST, ALIQUOTA ORDER BY ABS(CST) DESC, ALIQUOTA");
    } else {
        sql = QStringLiteral("SELECT CST, CSTNEW AS CST_SAI, ALIQUOTA FROM REGRAS_CST WHERE CST = ?");
        if (consulta == ConsultaCst::SaidasDaAliquota) {
            sql += QStringLiteral(" AND ALIQUOTA = ?");
            valores << filtro;
        } else if (consulta == ConsultaCst::AliquotasDaSaida) {
            // The exit CST compared as a number, so 00 is found by 0.
            if (filtro.isEmpty()) {
                sql += QStringLiteral(" AND CSTNEW = ''");
            } else {
                // The pattern comes before the cast because MySQL casts text without leading
                // digits to 0, and such a row would then be found by a filter of 0. The filter is
                // expected in the form CodigoCstSaida returns.
                sql += QStringLiteral(" AND CSTNEW REGEXP '^[0-9]+$' AND CAST(CSTNEW AS UNSIGNED) = ?");
                valores << filtro.toLongLong();
            }
        }
        sql += QStringLiteral(" GROUP BY CST, CSTNEW, ALIQUOTA ORDER BY ABS(CST) DESC, ABS(CSTNEW) DESC, ALIQUOTA");
    }
    QList<RegraCst> regras;
    for (core::Registros r = bancoAcerto().consulta(sql, valores); !r.eof(); r.proximo())
        regras.append({r.texto(0), r.texto(1), r.texto(2)});
    return regras;
}

// Unlike RegrasCst this does not group, so a rate held by several companies or exit CSTs appears
// once for each of those rules, in company order.
QStringList AliquotasDaCst(const QString& cst)
{
    QStringList aliquotas;
    for (core::Registros r = bancoAcerto().consulta(
             QStringLiteral("SELECT ALIQUOTA FROM REGRAS_CST WHERE CST = ? ORDER BY EMPRESA, CSTNEW, ALIQUOTA"),
             {cst});
         !r.eof(); r.proximo())
        aliquotas << r.texto(0);
    return aliquotas;
}

// Keeps leading zeros: "00 - Tributada" gives "00", where CodigoCstSaida gives "0".
QString CodigoCst(const QString& texto) { return texto.left(3).trimmed(); }

// The hyphen is required: "60" alone gives an empty text, and "60 - Cobrado" gives "60".
QString CodigoCstSaida(const QString& texto)
{
    if (!texto.contains(u'-'))
        return {};
    const QString codigo = texto.section(u'-', 0, 0).trimmed();
    if (codigo.isEmpty() || !std::all_of(codigo.begin(), codigo.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    QString semZeros = codigo;
    // Stops at one character, so "00" becomes "0" and not an empty text.
    while (semZeros.size() > 1 && semZeros.startsWith(u'0'))
        semZeros.remove(0, 1);
    return semZeros;
}

// Pairs each item column of the copy with a grid caption. The order is not the grid's, so values
// have to be found by caption and not by grid position. "Tipo" has no column in COLUNAS_ACERTO,
// and the grid's "Margem" and "UN" are not kept in the copy.
const QList<ColunaCopia>& ColunasItemCopia()
{
    static const QList<ColunaCopia> colunas {
        {"CODIGO_PRODUTO_TEMP", "Cod."},
        {"NUMERO_LOTE_TEMP", "N° Lote"},
        {"NUMERO_NOTA_TEMP", "N° Nota"},
        {"DATA_EMISSAO_NOTA_TEMP", "Dt Emissão"},
        {"VALIDADE_LOTE_TEMP", "Val. Lote"},
        {"DESCRICAO_PRODUTO_TEMP", "Descrição"},
        {"NCM_PRODUTO_TEMP", "NCM"},
        {"CST_PRODUTO_TEMP", "CST"},
        {"CST_SAI_PRODUTO_TEMP", "CST SAIDA"},
        {"ALIQUOTA_PRODUTO_TEMP", "ALIQUOTA"},
        {"CFOP_ORIGINAL_PRODUTO_TEMP", "CFOP Orig."},
        {"CFOP_ENTRADA_PRODUTO_TEMP", "CFOP Ent."},
        {"CFOP_SAIDA_PRODUTO_TEMP", "CFOP Sai."},
        {"OPERACAO_TEMP", ""},
        {"QTD_PRODUTO_TEMP", "Qtde"},
        {"VAL_BONIFIC_PRODUTO_TEMP", "Bonific. $"},
        {"VALOR_CUSTO_PRODUTO_TEMP", "Custo $"},
        {"VALOR_VENDA_PRODUTO_TEMP", "Venda $"},
        {"FORNECEDOR_PRODUTO_TEMP", "Forn."},
        {"VALOR_LOTE_TEMP", "Lote $"},
        {"TIPO_PRODUTO_TEMP", "Tipo"},
        {"ALT_VAL_PROD_TEMP", "Alt.Val.Prod."},
        {"VINCULO_FICHA", "VINCULO FICHA"},
        {"ALIQUOTA_ICMS_TEMP", "Aliq. ICMS"},
        {"BC_ICMS_TEMP", "B.C. ICMS"},
        {"VALOR_ICMS_TEMP", "R$ ICMS"},
        {"RED_BC_ICMS_ST_TEMP", "Red. BC ICMS ST"},
        {"ALIQUOTA_ICMS_ST_TEMP", "Aliq. ICMS ST"},
        {"BC_ICMS_ST_TEMP", "B.C. ICMS ST"},
        {"VALOR_ICMSST_TEMP", "R$ ICMS ST"},
        {"VALOR_IPI_TEMP", "Valor IPI"},
        {"ALIQUOTA_PIS_TEMP", "Aliq. PIS"},
        {"BC_PIS_TEMP", "B.C. PIS"},
        {"VALOR_PIS_TEMP", "R$ PIS"},
        {"ALIQUOTA_COFINS_TEMP", "Aliq. COFINS"},
        {"BC_COFINS_TEMP", "B.C. COFINS"},
        {"VALOR_COFINS_TEMP", "R$ COFINS"},
        {"VALOR_FRETE_TEMP", "Valor Frete"},
        {"VALOR_SEGURO_TEMP", "Valor Seguro"},
        {"VALOR_DESCONTO_TEMP", "Valor Desconto"},
        {"VALOR_DESPESAS_TEMP", "Despesas"},
        {"BONIFICACAO_TEMP", "Bonificação"},
        {"CODIGO_PACOTE_TEMP", "Código pct"},
        {"PACOTES_TEMP", "Pacotes"},
        {"QTD_PCT_TEMP", "Qtd pct"},
        {"TOTAL_GERAL_TEMP", "Total Geral"},
        {"BONIFIC_TEMP", "Bonific."},
    };
    return colunas;
}

// The note's own data is repeated in each row of the copy, ahead of the item columns. Changing
// this order changes what each line given to GravaCopiaAcerto must hold.
const QStringList& ColunasCabecalhoCopia()
{
    static const QStringList colunas {
        QStringLiteral("OBS_TEMP"),
        QStringLiteral("FORN_NOTA_TEMP"),
        QStringLiteral("NUM_NOTA_TEMP"),
        QStringLiteral("DT_EMISS_NOTA_TEMP"),
        QStringLiteral("FLAG_DESPESA_INTERNA"),
        QStringLiteral("FLAG_NAO_ALTERA_CADASTRO"),
        QStringLiteral("FLAG_ALTERA_APENAS_ESTOQUE"),
        QStringLiteral("FLAG_BONIFICACAO"),
        QStringLiteral("FLAG_PRODUCAO"),
        QStringLiteral("FLAG_PERDA"),
        QStringLiteral("TOTAL_BC_ICMS_TEMP"),
        QStringLiteral("TOTAL_ICMS_TEMP"),
        QStringLiteral("TOTAL_BC_ICMS_ST_TEMP"),
        QStringLiteral("TOTAL_ICMS_ST_TEMP"),
        QStringLiteral("TOTAL_PIS_TEMP"),
        QStringLiteral("TOTAL_COFINS_TEMP"),
        QStringLiteral("TOTAL_FRETE_TEMP"),
        QStringLiteral("TOTAL_SEGURO_TEMP"),
        QStringLiteral("TOTAL_DESCONTO_TEMP"),
        QStringLiteral("TOTAL_OUTRAS_DESP_TEMP"),
        QStringLiteral("TOTAL_IPI_TEMP"),
        QStringLiteral("TOTAL_PRODUTOS_TEMP"),
        QStringLiteral("TOTAL_NOTA_TEMP"),
        QStringLiteral("TOTAL_BONIFICACAO_TEMP"),
    };
    return colunas;
}

// Replaces the terminal's whole copy. The rows are built before the transaction starts, so the
// locks last just for the delete and the insert.
void GravaCopiaAcerto(const QString& terminal, const QList<QStringList>& linhas)
{
    QStringList colunas {QStringLiteral("TERMINAL_TEMP"), QStringLiteral("ITEM_TEMP")};
    colunas << ColunasCabecalhoCopia();
    for (const ColunaCopia& c : ColunasItemCopia())
        colunas << QString::fromLatin1(c.coluna);
    QList<QVariantList> valores;
    valores.reserve(linhas.size());
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        // Lines are numbered from 1 in the order received, which is the order LeCopiaAcerto
        // restores.
        QVariantList v {terminal, QString::number(i + 1)};
        // Each text is cut to its first 100 characters.
        for (const QString& t : linhas[i])
            v << t.left(100);
        // Fills a short line with empty texts up to the 73 columns: 2 keys, 24 of the header and
        // 47 of the item. A line of 30 texts has 32 values and gets 41 more. A line must not bring
        // more than 71 texts, as a longer one is not cut.
        while (v.size() < colunas.size())
            v << QString();
        valores.append(v);
    }
    core::Conexao& cx = bancoAcerto();
    // The terminal's rows found by their key and read as committed: the write
    // locks this terminal's copy only.
    core::EmTransacao(
        cx,
        [&](core::Transacao& tx) {
            // Delete and insert share one commit, so a failed insert does not cost the terminal
            // its previous copy. With no lines the delete still runs and leaves the copy empty.
            cx.executa(QStringLiteral("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?"), {terminal});
            if (!valores.isEmpty())
                core::InsereVarios(cx, QStringLiteral("ACERTO_ESTOQUE_TEMP"), colunas, valores);
            tx.commit();
        },
        core::Isolamento::LeituraConfirmada);
}

core::Registros LeCopiaAcerto(const QString& terminal)
{
    // ITEM_TEMP is text: read as the number it holds, so line 10 comes after 9.
    return bancoAcerto().consulta(QStringLiteral("SELECT * FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ? "
                                                 "ORDER BY CAST(ITEM_TEMP AS UNSIGNED), ITEM_TEMP"),
                                  {terminal});
}

QString UnidadeDoProduto(const QString& codigo)
{
    const core::Registros r =
        bancoAcerto().consulta(QStringLiteral("SELECT PROD_UNIDADE FROM PRODUTOS WHERE PROD_CODIGO = ?"), {codigo});
    // An unknown product and a product with a blank unit both give an empty text; ProdutoExiste
    // tells them apart.
    return r.eof() ? QString() : r.texto(0);
}

} // namespace stock
