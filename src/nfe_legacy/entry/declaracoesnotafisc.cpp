/*
 * Turns import declarations into one tagged text and back, and rebuilds that text from the
 * database. A declaration holds its additions as a nested text in its last element, ADIC, written
 * and read by the same functions with another tag list. The tag lists fix the order in which
 * values are stored, so the SELECTs here and the values handed to the writer must follow them.
 */
#include "declaracoesnotafisc.h"

#include "nfe/entry/numeracaonfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/registros.h"

namespace nfe_legacy::entry {
namespace {

QString abreTagDI(QStringView tag) { return QLatin1Char('<') + tag.toString() + QLatin1Char('>'); }
QString fechaTagDI(QStringView tag) { return QStringLiteral("</") + tag.toString() + QLatin1Char('>'); }

// The tag rule from a position of the text.
QString leTagDesdeDI(QStringView texto, const QString& abre, const QString& fecha, qsizetype de)
{
    // Gives the text between the tags, without trimming. The closing tag is looked for after the
    // opening one, so an earlier closing tag is passed over.
    const qsizetype a = texto.indexOf(abre, de);
    if (a < 0)
        return QString();
    const qsizetype inicio = a + abre.size();
    const qsizetype b = texto.indexOf(fecha, inicio);
    return b < 0 ? QString() : texto.mid(inicio, b - inicio).toString();
}

// The note code that both declaration tables are searched by: series and number, both zero-filled.
QString codigoNotaDI(qint64 serie, qint64 numero)
{
    return nfe::entry::SerieComZeros(serie) + nfe::entry::NumeroComZeros(numero);
}

// Null or unreadable amounts become a zero with two decimals.
QString duasCasasDI(const QVariant& v) { return core::NumeroDoValor(v).value_or(core::Decimal()).formata(2); }

} // namespace

const QStringList& TagsDeclaracaoDI()
{
    // ITEM must stay first and ADIC last, because the reader finds the start of a record by the
    // first tag and its end by the last. The nested additions also use ITEM and NUME; the
    // declaration's own come earlier in the text and so are found first.
    static const QStringList t = {"ITEM", "NUME", "DATR", "EXPO", "VIAT", "VALA", "TIPO",
                                  "UFDE", "LODE", "DATD", "UFAD", "CNPJ", "ADIC"};
    return t;
}

const QStringList& TagsAdicaoDI()
{
    static const QStringList t = {"ITEM", "NUME", "FABR", "DESC", "DRAW"};
    return t;
}

QString LeTagDI(QStringView texto, QStringView tag) { return leTagDesdeDI(texto, abreTagDI(tag), fechaTagDI(tag), 0); }

// The list of tags must not be empty, since its first and last entries mark the record's bounds.
QVector<QStringList> LeRegistrosDI(QStringView texto, const QStringList& tags)
{
    QStringList abre, fecha;
    for (const QString& t : tags) {
        abre << abreTagDI(t);
        fecha << fechaTagDI(t);
    }
    const QString& inicioRegistro = abre.first();
    const QString& fimRegistro = fecha.last();
    QVector<QStringList> registros;
    qsizetype pos = 0;
    // The limit also bounds the work on a long text: what follows the 101st record is left unread.
    while (pos < texto.size() && registros.size() < 101) {
        const qsizetype a = texto.indexOf(inicioRegistro, pos);
        if (a < 0)
            break;
        QStringList valores;
        valores.reserve(tags.size());
        // Every tag is searched from the start of the record, not from the previous value.
        for (int i = 0; i < tags.size(); ++i)
            valores << leTagDesdeDI(texto, abre[i], fecha[i], a);
        registros << valores;
        // Going on after the closing ADIC skips the ITEM tags of the nested additions, which would
        // otherwise be taken for new declarations. Without a closing tag the position goes to the
        // end and the loop stops.
        const qsizetype b = texto.indexOf(fimRegistro, a);
        pos = b < 0 ? texto.size() : b + fimRegistro.size();
    }
    return registros;
}

QVector<QStringList> LeDeclaracoesDI(QStringView texto) { return LeRegistrosDI(texto, TagsDeclaracaoDI()); }
QVector<QStringList> LeAdicoesDI(QStringView texto) { return LeRegistrosDI(texto, TagsAdicaoDI()); }

// All tags are written even when a value is empty, and a record shorter than the tag list gets
// empty values. This keeps the reader from finding a later record's tag in place of a left out
// one.
QString EscreveRegistrosDI(const QVector<QStringList>& registros, const QStringList& tags)
{
    QString texto;
    for (const QStringList& r : registros)
        for (int i = 0; i < tags.size(); ++i) {
            texto += QLatin1Char('<');
            texto += tags[i];
            texto += QLatin1Char('>');
            texto += r.value(i);
            texto += QStringLiteral("</");
            texto += tags[i];
            texto += QLatin1Char('>');
        }
    return texto;
}

QString MontaTextoDIItem(core::Conexao& cx, const QString& emitente, qint64 serie, qint64 numero, const QString& item)
{
    // The twelve columns follow the first twelve tags of TagsDeclaracaoDI; a column moved here
    // would land under another tag.
    core::Registros r = cx.consulta(
        QStringLiteral("SELECT ITEMNFEDI_ITEMDI, ITEMNFEDI_NUMEDI, DATE_FORMAT(ITEMNFEDI_DATRDI, '%d/%m/%Y'), "
                       "ITEMNFEDI_EXPODI, ITEMNFEDI_VIATDI, ITEMNFEDI_VALADI, ITEMNFEDI_TIPODI, ITEMNFEDI_UFDEDI, "
                       "ITEMNFEDI_LODEDI, DATE_FORMAT(ITEMNFEDI_DATDDI, '%d/%m/%Y'), ITEMNFEDI_UFADDI, "
                       "ITEMNFEDI_CNPJDI FROM ITEM_NFE_DI WHERE ITEMNFEDI_EMI = ? AND ITEMNFEDI_COD = ? AND "
                       "ITEMNFEDI_ITEM = ? ORDER BY ITEMNFEDI_ITEMDI"),
        {emitente, codigoNotaDI(serie, numero), item});
    QVector<QStringList> registros;
    for (; !r.eof(); r.proximo()) {
        QStringList v;
        // Column 5 is the amount; columns 2 and 9 are the two dates, already formatted as text by
        // the query.
        for (int c = 0; c < 12; ++c) {
            // The zero date the item save writes for an empty one reads back empty.
            const bool data = c == 2 || c == 9;
            v << (c == 5 ? duasCasasDI(r.campo(c))
                  : data && r.texto(c) == QLatin1String("00/00/0000") ? QString()
                                                                      : r.texto(c));
        }
        // The thirteenth value, ADIC: the additions found by this declaration's sequence, column
        // 0.
        v << MontaTextoAdicoesDI(cx, emitente, serie, numero, item, r.texto(0));
        registros << v;
    }
    return EscreveRegistrosDI(registros, TagsDeclaracaoDI());
}

// The five columns follow TagsAdicaoDI, with the discount in fourth place. Without rows the result
// is empty, so the declaration gets an empty ADIC element.
QString MontaTextoAdicoesDI(core::Conexao& cx, const QString& emitente, qint64 serie, qint64 numero,
                            const QString& item, const QString& itemDi)
{
    core::Registros r = cx.consulta(
        QStringLiteral("SELECT ITEMNFEDIAD_ITEMAD, ITEMNFEDIAD_NUMEAD, ITEMNFEDIAD_FABRAD, ITEMNFEDIAD_DESCAD, "
                       "ITEMNFEDIAD_DRAWAD FROM ITEM_NFE_DI_AD WHERE ITEMNFEDIAD_EMI = ? AND ITEMNFEDIAD_COD = ? AND "
                       "ITEMNFEDIAD_ITEM = ? AND ITEMNFEDIAD_ITEMDI = ? ORDER BY ITEMNFEDIAD_ITEMAD"),
        {emitente, codigoNotaDI(serie, numero), item, itemDi});
    QVector<QStringList> registros;
    for (; !r.eof(); r.proximo())
        registros << QStringList {r.texto(0), r.texto(1), r.texto(2), duasCasasDI(r.campo(3)), r.texto(4)};
    return EscreveRegistrosDI(registros, TagsAdicaoDI());
}

} // namespace nfe_legacy::entry
