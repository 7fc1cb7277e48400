/*
 * Turns the item grid of a note into rows of three tables, replacing what the database holds for
 * that note. The grid is first copied into captions and cells, so checking and saving work on
 * plain text and find a cell by its caption instead of a fixed position. Saving refuses an open
 * declaration text, then builds its rows in memory, and only then enters the transaction that
 * deletes the old rows and inserts the new ones. One column list gives both the names and the
 * values of an item row, which keeps the two aligned.
 */
#include "gravaitensnotafisc.h"

#include "declaracoesnotafisc.h"
#include "reparosnotafisc.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/inserevarios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QVariantList>

namespace nfe_legacy::entry {
namespace {

// What every value loses on its way to the tables.
QString semAspasItensNotaFisc(QString texto)
{
    texto.remove(QLatin1Char('\''));
    texto.remove(QLatin1Char('"'));
    return texto;
}

// A date tag as its column takes it; an empty or impossible date is the
// zero date, as the crash copy writes one.
QString dataItensNotaFisc(const QString& texto)
{
    const std::optional<QDate> d = core::LeData(texto);
    return d && d->isValid() ? d->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00");
}

// The test comes before the conversion: text that does not read as a number is written as zero
// instead of being handed to ValorParaSql.
QString valorItensNotaFisc(const QString& texto)
{
    return core::Decimal::ehNumero(texto) ? core::ValorParaSql(texto) : QStringLiteral("0.00");
}

// Whether every record of the text from its first "<ITEM>" has its closing tag.
bool registrosFechadosNotaFisc(QStringView texto, QStringView fecha, bool (*dentro)(QStringView))
{
    static const QString abre = QStringLiteral("<ITEM>");
    qsizetype pos = 0;
    for (;;) {
        const qsizetype a = texto.indexOf(abre, pos);
        if (a < 0)
            return true;
        // The closing tag is sought from the opening one, and the next record from behind that
        // closing tag. The "<ITEM>" tags of the additions stand before "</ADIC>", so the outer
        // pass does not take them for further declarations. A text with no "<ITEM>" at all, an
        // empty one included, counts as whole.
        const qsizetype b = texto.indexOf(fecha, a);
        if (b < 0)
            return false;
        // The inner check gets the record with its own tags, so it can look tags up in it. A null
        // function means there is no deeper level to check.
        if (dentro && !dentro(texto.mid(a, b - a + fecha.size())))
            return false;
        pos = b + fecha.size();
    }
}

// The second level of the check, run on one declaration record at a time: its ADIC text is
// searched for additions.
bool adicoesFechadasNotaFisc(QStringView declaracao)
{
    const QString adicoes = LeTagDI(declaracao, u"ADIC");
    return registrosFechadosNotaFisc(adicoes, u"</DRAW>", nullptr);
}

// The column of a caption, compared without regard to case as the grid's
// lookup does; -1 when none.
int colunaItensNotaFisc(const LinhasItensNotaFisc& itens, const QString& titulo)
{
    // When two columns share a caption the first one wins. Callers may pass the -1 on to
    // QList::value, which answers it with an empty text.
    for (int c = 0; c < itens.titulos.size(); ++c)
        if (itens.titulos[c].compare(titulo, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

const QList<ColunaItemNotaFisc>& ColunasItemNotaFisc()
{
    // Built on the first call and kept until the program ends, so the reference stays valid. A
    // caption changed in the grid must be changed here too, or its column quietly gets the default
    // value. The unit value, the quantity, the total and the IPI and II columns carry no number
    // mark: their cell text is written as it stands, less its quotes.
    static const QList<ColunaItemNotaFisc> c = {
        {"ITEMNFE_EMI", {}},
        {"ITEMNFE_ITEM", "ITEM"},
        {"ITEMNFE_COD", {}},
        {"ITEMNFE_PRODCOD", "CÓDIGO."},
        {"ITEMNFE_DESCRICAO", "DESCRICAO"},
        {"ITEMNFE_NCM", "NCM"},
        {"ITEMNFE_PRODVALUNI", "VAL.UNIT."},
        {"ITEMNFE_QTD", "QTD"},
        {"ITEMNFE_PRODVALTOT", "VAL.TOTAL"},
        {"ITEMNFE_COMPOE", "NÃO COMPÕE TOTAL"},
        {"ITEMNFE_CFOP", "CFOP DENTRO"},
        {"ITEMNFE_CFOPFORA", "CFOP FORA"},
        {"ITEMNFE_CST", "CST"},
        {"ITEMNFE_ALIQUOTA_APLICAVEL", "ALIQUOTA APLICAVEL", true},
        {"ITEMNFE_CREDITO_ICMS", "CREDITO ICMS", true},
        {"ITEMNFE_MOTIVO", "MOTIVO DESONERAÇÃO"},
        {"ITEMNFE_MODALIDADE_ICMS", "MODAL. ICMS"},
        {"ITEMNFE_REDUCAO_BC_ICMS", "RED. BC ICMS", true},
        {"ITEMNFE_ALIQUOTA_ICMS", "ALIQ. ICMS", true},
        {"ITEMNFE_BC_ICMS", "BC ICMS", true},
        {"ITEMNFE_VALOR_ICMS", "VAL. ICMS", true},
        {"ITEMNFE_BC_ICMS_ST_RETIDO", "BC ICMS ST RETIDO", true},
        {"ITEMNFE_ICMS_ST_RETIDO", "ICMS ST RETIDO", true},
        {"ITEMNFE_MODALIDADE_ICMS_ST", "MODAL. ICMS ST"},
        {"ITEMNFE_REDUCAO_BC_ICMS_ST", "RED. BC ICMS ST", true},
        {"ITEMNFE_MARGEM_VALOR_ADIC", "MARG. VALOR ADIC", true},
        {"ITEMNFE_ALIQUOTA_ICMS_ST", "ALIQ. ICMS ST", true},
        {"ITEMNFE_BC_ICMS_ST", "BC ICMS ST", true},
        {"ITEMNFE_VALOR_ICMS_ST", "VAL. ICMS ST", true},
        {"ITEMNFE_NOTA_ENTRADA", "NOTA DE ENTRADA"},
        {"ITEMNFE_SETOR", "SETOR"},
        {"ITEMNFE_OPS", "OPS"},
        {"ITEMNFE_MODELO", "MODELO"},
        {"ITEMNFE_MAODEOBRA", "MÃO-DE-OBRA R$", true},
        {"ITEMNFE_TOTAL_MAODEOBRA", "TOTAL MÃO-DE-OBRA R$", true},
        {"ITEMNFE_CUPOM", {}},
        {"ITEMNFE_TIPO", "TIPO"},
        {"ITEMNFE_COD_ANP", "CODIGO ANP"},
        {"ITEMNFE_UF_ANP", "UF COMBUSTIVEL"},
        {"ITEMNFE_CST_IPI", "CST IPI"},
        {"ITEMNFE_TIPO_IPI", "TIPO IPI"},
        {"ITEMNFE_BC_QTD_IPI", "BC IPI/QTD IPI"},
        {"ITEMNFE_ALIQ_VAL_IPI", "ALIQ. IPI/VAL. UNI."},
        {"ITEMNFE_TOT_IPI", "TOTAL IPI"},
        {"ITEMNFE_SEGURO", "SEGURO", true},
        {"ITEMNFE_FRETE", "FRETE", true},
        {"ITEMNFE_DESCONTO", "DESCONTO", true},
        {"ITEMNFE_DESPESAS", "OUTRAS DESPESAS", true},
        {"ITEMNFE_VAL_II_BC", "II BASE CALCULO"},
        {"ITEMNFE_VAL_II_DESP", "II DESP. ADUAN."},
        {"ITEMNFE_VAL_II_IOF", "II IOF"},
        {"ITEMNFE_VAL_II", "II TOTAL"},
        {"ITEMNFE_VAL_APROX_TRIB", "VAL. APROX. TRIB.", true},
    };
    return c;
}

LinhasItensNotaFisc LinhasDaGradeNotaFisc(const core::Grade& itens)
{
    LinhasItensNotaFisc l;
    for (int c = 0; c < itens.Cols(); ++c)
        l.titulos << itens.TextMatrix(0, c);
    // The last grid row is left out as well as the caption row: a grid of 5 rows gives rows 1, 2
    // and 3, and one of 2 rows gives no lines.
    for (int i = 1; i < itens.Rows() - 1; ++i) {
        QStringList celulas;
        celulas.reserve(itens.Cols());
        for (int c = 0; c < itens.Cols(); ++c)
            celulas << itens.TextMatrix(i, c);
        l.linhas << celulas;
    }
    return l;
}

std::optional<QString> ItemComDeclaracaoAberta(const LinhasItensNotaFisc& itens)
{
    const int cDi = colunaItensNotaFisc(itens, QStringLiteral("DECLARAÇÃO IMPORTAÇÃO"));
    const int cItem = colunaItensNotaFisc(itens, QStringLiteral("ITEM"));
    if (cDi < 0)
        return std::nullopt;
    // The answer is the text of the ITEM cell, which can itself be empty, so callers must test the
    // optional and not the string.
    for (const QStringList& l : itens.linhas)
        if (!registrosFechadosNotaFisc(l.value(cDi), u"</ADIC>", &adicoesFechadasNotaFisc))
            return l.value(cItem);
    return std::nullopt;
}

QString MensagemDeclaracaoAberta(const QString& item)
{
    return QStringLiteral("A declaração de importação do item %1 está incompleta, verifique.").arg(item);
}

void GravaItensNotaFisc(core::Conexao& cx, const QString& emitente, const QString& codigoNota,
                        const LinhasItensNotaFisc& itens)
{
    // Checked before anything is built or deleted, so a refused note keeps the rows it already
    // has.
    if (const std::optional<QString> item = ItemComDeclaracaoAberta(itens))
        throw core::ErroValorRecusado(MensagemDeclaracaoAberta(*item));

    const QList<ColunaItemNotaFisc>& colunas = ColunasItemNotaFisc();
    QList<int> posicoes;
    QStringList nomes;
    for (const ColunaItemNotaFisc& c : colunas) {
        nomes << c.coluna;
        // Captions are resolved once here instead of once per line. The -1 stands both for a
        // column without a caption and for a caption the grid does not have.
        posicoes << (c.titulo.isEmpty() ? -1 : colunaItensNotaFisc(itens, c.titulo));
    }
    const int cItem = colunaItensNotaFisc(itens, QStringLiteral("ITEM"));
    const int cDi = colunaItensNotaFisc(itens, QStringLiteral("DECLARAÇÃO IMPORTAÇÃO"));
    // The same cleaned values serve the deletes and the inserts. If only one side were cleaned,
    // the rows of a code holding a quote would not be found at the next save.
    const QString emi = semAspasItensNotaFisc(emitente), cod = semAspasItensNotaFisc(codigoNota);

    QList<QVariantList> linhasItens, linhasDi, linhasAd;
    for (const QStringList& linha : itens.linhas) {
        QVariantList l;
        l.reserve(colunas.size());
        for (int k = 0; k < colunas.size(); ++k) {
            const ColunaItemNotaFisc& c = colunas[k];
            // The order of these tests matters. Issuer and code have no caption, so their position
            // is -1, and tested later they would be written empty. ITEMNFE_CUPOM does fall into
            // that branch and is saved as an empty text. In the description the accents are
            // repaired before the quotes go, so a quote left by the repair is dropped too.
            if (c.coluna == QLatin1String("ITEMNFE_EMI"))
                l << emi;
            else if (c.coluna == QLatin1String("ITEMNFE_COD"))
                l << cod;
            else if (posicoes[k] < 0)
                l << (c.numero ? QStringLiteral("0.00") : QString());
            else if (c.numero)
                l << valorItensNotaFisc(linha.value(posicoes[k]));
            else if (c.coluna == QLatin1String("ITEMNFE_DESCRICAO"))
                l << semAspasItensNotaFisc(REPARA_ACENTUACAO(linha.value(posicoes[k])).remove(u'º'));
            else
                l << semAspasItensNotaFisc(linha.value(posicoes[k]));
        }
        linhasItens << l;

        const QString item = semAspasItensNotaFisc(linha.value(cItem));
        // A line with two declarations, holding one and three additions, yields one item row, two
        // declaration rows and four addition rows. They share issuer, code and item, and an
        // addition also carries field 0 of its declaration as the link to it.
        for (const QStringList& d : LeDeclaracoesDI(linha.value(cDi))) {
            const auto v = [&d](int k) { return semAspasItensNotaFisc(d.value(k)); };
            // The values stand in the order of the column names in the ITEM_NFE_DI insert below,
            // so a change to one list needs the same change in the other. Fields 2 and 9 are dates
            // and field 5 is an amount.
            linhasDi << QVariantList {emi,  cod,  item, v(0), v(1), dataItensNotaFisc(v(2)), v(3), v(4),
                                      valorItensNotaFisc(v(5)), v(6), v(7), v(8), dataItensNotaFisc(v(9)),
                                      v(10), v(11)};
            // Field 12 is the tagged text of the additions. It is parsed as it came, and the
            // quotes are removed afterwards from each field.
            for (const QStringList& a : LeAdicoesDI(d.value(12))) {
                const auto w = [&a](int k) { return semAspasItensNotaFisc(a.value(k)); };
                linhasAd << QVariantList {emi, cod, item, v(0), w(0), w(1), w(2), valorItensNotaFisc(w(3)), w(4)};
            }
        }
    }

    // The deletes come before the inserts, so saving a note again does not double its rows. An
    // error thrown by a statement leaves the block before the commit.
    core::EmTransacao(cx, [&](core::Transacao& tx) {
        // Every row of the note goes, declarations of a note without items too.
        cx.executa(QStringLiteral("DELETE FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ?"), {cod, emi});
        cx.executa(QStringLiteral("DELETE FROM ITEM_NFE_DI WHERE ITEMNFEDI_COD = ? AND ITEMNFEDI_EMI = ?"),
                   {cod, emi});
        cx.executa(QStringLiteral("DELETE FROM ITEM_NFE_DI_AD WHERE ITEMNFEDIAD_COD = ? AND ITEMNFEDIAD_EMI = ?"),
                   {cod, emi});
        // A note without lines ends with the deletes alone; the same test spares the other two
        // tables an insert with no rows.
        if (!linhasItens.isEmpty())
            core::InsereVarios(cx, QStringLiteral("ITEM_NFE"), nomes, linhasItens);
        if (!linhasDi.isEmpty())
            core::InsereVarios(cx, QStringLiteral("ITEM_NFE_DI"),
                               {"ITEMNFEDI_EMI", "ITEMNFEDI_COD", "ITEMNFEDI_ITEM", "ITEMNFEDI_ITEMDI",
                                "ITEMNFEDI_NUMEDI", "ITEMNFEDI_DATRDI", "ITEMNFEDI_EXPODI", "ITEMNFEDI_VIATDI",
                                "ITEMNFEDI_VALADI", "ITEMNFEDI_TIPODI", "ITEMNFEDI_UFDEDI", "ITEMNFEDI_LODEDI",
                                "ITEMNFEDI_DATDDI", "ITEMNFEDI_UFADDI", "ITEMNFEDI_CNPJDI"},
                               linhasDi);
        if (!linhasAd.isEmpty())
            core::InsereVarios(cx, QStringLiteral("ITEM_NFE_DI_AD"),
                               {"ITEMNFEDIAD_EMI", "ITEMNFEDIAD_COD", "ITEMNFEDIAD_ITEM", "ITEMNFEDIAD_ITEMDI",
                                "ITEMNFEDIAD_ITEMAD", "ITEMNFEDIAD_NUMEAD", "ITEMNFEDIAD_FABRAD",
                                "ITEMNFEDIAD_DESCAD", "ITEMNFEDIAD_DRAWAD"},
                               linhasAd);
        tx.commit();
    });
}

} // namespace nfe_legacy::entry
