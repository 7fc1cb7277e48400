/*
 * Rebuilds the item rows of a stored note from ITEM_NFE, for a note opened again or copied into a
 * new one. Each database row becomes a list of cells placed by caption, so the order of the SELECT
 * does not matter to the grid. Gaps are filled from the product, looked up once per item, and the
 * import declarations come from their own tables as tagged text. The reading mode changes just the
 * total, the two CFOPs and the CST; the other cells are the same in both modes.
 */
#include "carganotafisc.h"

#include "declaracoesnotafisc.h"

#include "nfe/entry/numeracaonfe.h"
#include "nfe/entry/tributosnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/mascara.h"
#include "core/registros.h"

#include <QHash>

#include <algorithm>

namespace nfe_legacy::entry {
namespace {

// The called function is handed a local copy, so the caller's text stays as it was whatever
// happens to the argument.
QString normalizadoCargaNotaFisc(const QString& valor, int casas)
{
    QString t = valor;
    return nfe::entry::NormalizaValorNFe(t, casas);
}

// Cuts first and trims afterwards: "060 - texto" gives "060", and "41 - texto" gives "41" because
// the blank in third place is dropped.
QString primeirosTresCargaNotaFisc(const QString& texto) { return texto.left(3).trimmed(); }

} // namespace

// Reads the ASCII digits alone, so "5.102" and "5102" give the same "5.102". Fewer than four
// digits are filled with zeros on the left: "102" becomes "0102" and then "0.102".
QString CfopCopiadoNotaFisc(const QString& cfop)
{
    QString digitos;
    for (QChar c : cfop)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    // Must come before the padding, which would turn a text without digits into "0000".
    if (digitos.isEmpty())
        return {};
    return core::FormataArroba(digitos.rightJustified(4, QLatin1Char('0')), QStringLiteral("@.@@@"));
}

// Runs one query for the items and, per item, one for the product plus those of the import
// declarations. The rows are read in descending order and reversed at the end.
QVector<QStringList> ItensGravadosNotaFisc(core::Conexao& cx, const QStringList& titulos, qint64 serie, qint64 numero,
                                           const QString& emitente, const QString& cstPadrao,
                                           nfe::entry::LeituraNFe modo, int casas)
{
    const bool copia = modo == nfe::entry::LeituraNFe::Copia;
    QHash<QString, int> posicao;
    // Captions are keyed in upper case, as poe looks them up. When two captions are equal, the
    // later column takes the value.
    for (int i = 0; i < titulos.size(); ++i)
        posicao.insert(titulos[i].toUpper(), i);

    // The note code is the zero-filled series followed by the zero-filled number. ABS makes the
    // item sort as a number, so 10 comes after 9 and not between 1 and 2.
    core::Registros r = cx.consulta(QStringLiteral("SELECT * FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ? "
                                                   "ORDER BY ABS(ITEMNFE_ITEM) DESC"),
                                    {nfe::entry::SerieComZeros(serie) + nfe::entry::NumeroComZeros(numero), emitente});
    QVector<QStringList> linhas;
    linhas.reserve(r.quantidade());
    for (; !r.eof(); r.proximo()) {
        QStringList celulas;
        // The row starts with one empty cell per caption, so it has full length even when a column
        // has no value here.
        for (int i = 0; i < titulos.size(); ++i)
            celulas << QString();
        // Puts a text in the column of a caption. A caption the grid does not have is skipped
        // without a message, so a renamed heading leaves its column empty.
        const auto poe = [&](const char16_t* titulo, const QString& texto) {
            const auto achada = posicao.constFind(QString::fromUtf16(titulo).toUpper());
            if (achada != posicao.cend())
                celulas[*achada] = QString(texto).remove(QLatin1Char('\t'));
        };
        const auto t = [&r](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };
        // Three ways to read a column: t gives the stored text, f the amount in the screen form
        // with casas decimals, and doisDecimais the number with two decimals whatever casas is.
        const auto f = [&](const char* coluna) { return normalizadoCargaNotaFisc(t(coluna), casas); };
        const auto doisDecimais = [&](const char* coluna) { return core::FormataNumero(t(coluna), 2); };

        const QString produto = t("ITEMNFE_PRODCOD");
        const core::Registros p = cx.consulta(
            QStringLiteral("SELECT PROD_NOME, PROD_NCM, PROD_CST FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"),
            {produto});
        // Columns 0, 1 and 2 are the product's name, NCM and CST, in the order of the SELECT
        // above. A product no longer on file gives empty texts, not an error.
        const auto doProduto = [&p](int coluna) { return p.eof() ? QString() : p.texto(coluna); };

        poe(u"ITEM", t("ITEMNFE_ITEM"));
        poe(u"CÓDIGO.", produto);
        poe(u"DESCRICAO", t("ITEMNFE_DESCRICAO").isEmpty() ? doProduto(0) : t("ITEMNFE_DESCRICAO"));
        const QString unitario = f("ITEMNFE_PRODVALUNI");
        poe(u"VAL.UNIT.", unitario);
        poe(u"QTD", t("ITEMNFE_QTD"));
        // A copy may need its total worked out from unit value and quantity, so it passes all
        // three; a note opened for editing shows the stored total. The unit value passed on is
        // already in the screen form.
        poe(u"VAL.TOTAL", copia ? nfe::entry::ValorTotalCopiadoNFe(t("ITEMNFE_PRODVALTOT"), unitario, t("ITEMNFE_QTD"),
                                                                    casas)
                                : f("ITEMNFE_PRODVALTOT"));
        poe(u"NÃO COMPÕE TOTAL", t("ITEMNFE_COMPOE"));
        if (copia) {
            // With "5.102" inside and nothing outside, the last three characters "102" after a 6
            // give "6102", which the same formatting turns into "6.102".
            const QString dentro = t("ITEMNFE_CFOP");
            const QString fora = t("ITEMNFE_CFOPFORA");
            poe(u"CFOP DENTRO", CfopCopiadoNotaFisc(dentro));
            // Without an outside CFOP the inside one's operation outside the
            // state; nothing when the inside one has no digit either.
            poe(u"CFOP FORA", CfopCopiadoNotaFisc(!fora.isEmpty()                ? fora
                                                  : CfopCopiadoNotaFisc(dentro).isEmpty() ? QString()
                                                                                          : u'6' + dentro.right(3)));
        } else {
            // A note opened for editing shows both CFOPs exactly as stored, so saving it again
            // does not respell them.
            poe(u"CFOP DENTRO", t("ITEMNFE_CFOP"));
            poe(u"CFOP FORA", t("ITEMNFE_CFOPFORA"));
        }
        poe(u"NCM", t("ITEMNFE_NCM").isEmpty() ? doProduto(1) : t("ITEMNFE_NCM"));
        // The first non-empty source wins: the item's own CST, then the firm's default, then the
        // product's. The two fallbacks are cut to their first three characters; the stored one is
        // not.
        QString cst = t("ITEMNFE_CST");
        if (cst.isEmpty())
            cst = primeirosTresCargaNotaFisc(cstPadrao);
        if (cst.isEmpty())
            cst = primeirosTresCargaNotaFisc(doProduto(2));
        poe(u"CST", copia ? nfe::entry::TextoCstCopiado(cst) : cst);
        poe(u"ALIQUOTA APLICAVEL", f("ITEMNFE_ALIQUOTA_APLICAVEL"));
        poe(u"CREDITO ICMS", f("ITEMNFE_CREDITO_ICMS"));
        poe(u"MOTIVO DESONERAÇÃO", t("ITEMNFE_MOTIVO"));
        poe(u"MODAL. ICMS", t("ITEMNFE_MODALIDADE_ICMS"));
        poe(u"RED. BC ICMS", f("ITEMNFE_REDUCAO_BC_ICMS"));
        poe(u"ALIQ. ICMS", f("ITEMNFE_ALIQUOTA_ICMS"));
        poe(u"BC ICMS", f("ITEMNFE_BC_ICMS"));
        poe(u"VAL. ICMS", f("ITEMNFE_VALOR_ICMS"));
        poe(u"BC ICMS ST RETIDO", f("ITEMNFE_BC_ICMS_ST_RETIDO"));
        poe(u"ICMS ST RETIDO", f("ITEMNFE_ICMS_ST_RETIDO"));
        poe(u"MODAL. ICMS ST", t("ITEMNFE_MODALIDADE_ICMS_ST"));
        poe(u"RED. BC ICMS ST", f("ITEMNFE_REDUCAO_BC_ICMS_ST"));
        poe(u"MARG. VALOR ADIC", f("ITEMNFE_MARGEM_VALOR_ADIC"));
        poe(u"ALIQ. ICMS ST", f("ITEMNFE_ALIQUOTA_ICMS_ST"));
        poe(u"BC ICMS ST", f("ITEMNFE_BC_ICMS_ST"));
        poe(u"VAL. ICMS ST", f("ITEMNFE_VALOR_ICMS_ST"));
        poe(u"SEGURO", f("ITEMNFE_SEGURO"));
        poe(u"FRETE", f("ITEMNFE_FRETE"));
        poe(u"DESCONTO", f("ITEMNFE_DESCONTO"));
        poe(u"OUTRAS DESPESAS", f("ITEMNFE_DESPESAS"));
        poe(u"NOTA DE ENTRADA", t("ITEMNFE_NOTA_ENTRADA"));
        poe(u"SETOR", t("ITEMNFE_SETOR"));
        poe(u"OPS", t("ITEMNFE_OPS"));
        poe(u"MODELO", t("ITEMNFE_MODELO"));
        poe(u"MÃO-DE-OBRA R$", doisDecimais("ITEMNFE_MAODEOBRA"));
        poe(u"TOTAL MÃO-DE-OBRA R$", doisDecimais("ITEMNFE_TOTAL_MAODEOBRA"));
        // The IPI columns are passed on as stored, without the decimals of casas.
        poe(u"CST IPI", t("ITEMNFE_CST_IPI"));
        poe(u"TIPO IPI", t("ITEMNFE_TIPO_IPI"));
        poe(u"BC IPI/QTD IPI", t("ITEMNFE_BC_QTD_IPI"));
        poe(u"ALIQ. IPI/VAL. UNI.", t("ITEMNFE_ALIQ_VAL_IPI"));
        poe(u"TOTAL IPI", t("ITEMNFE_TOT_IPI"));
        poe(u"TIPO", t("ITEMNFE_TIPO"));
        poe(u"CODIGO ANP", t("ITEMNFE_COD_ANP"));
        poe(u"UF COMBUSTIVEL", t("ITEMNFE_UF_ANP"));
        // The item number goes in as the stored text, since it is the key the declaration rows are
        // searched by.
        poe(u"DECLARAÇÃO IMPORTAÇÃO",
            MontaTextoDIItem(cx, emitente, serie, numero, t("ITEMNFE_ITEM")));
        poe(u"II BASE CALCULO", t("ITEMNFE_VAL_II_BC"));
        poe(u"II DESP. ADUAN.", t("ITEMNFE_VAL_II_DESP"));
        poe(u"II IOF", t("ITEMNFE_VAL_II_IOF"));
        poe(u"II TOTAL", t("ITEMNFE_VAL_II"));
        // An amount that cannot be read counts as "0" and is then written with two decimals.
        poe(u"VAL. APROX. TRIB.",
            core::FormataNumero(core::NumeroOuPadrao(r.campo(QStringLiteral("ITEMNFE_VAL_APROX_TRIB")),
                                                     QStringLiteral("0")),
                                2));
        linhas.append(celulas);
    }
    // Each row read went to the top of the grid: it shows them in reverse.
    std::reverse(linhas.begin(), linhas.end());
    return linhas;
}

} // namespace nfe_legacy::entry
