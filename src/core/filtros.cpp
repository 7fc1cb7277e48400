/*
 * Cleans and reshapes text one character at a time. The fixed cleanings share one routine, aplica,
 * which looks each character up in a table whose rows are special characters and whose columns are
 * filters, so they differ only by the column they pass. The digit and letter filters and the
 * boleto one answer through result globals instead of a return value, and each such call
 * overwrites the previous result. The rest return new text and leave their input alone.
 */
#include "filtros.h"

#include "cp1252.h"
#include "decimal.h"
#include "globais.h"

#include <QStringList>

#include <array>

namespace core {
namespace {

// The special characters in the order the filters treat them.
const QString& especiais()
{
    // A character's position here is its row in kMatriz, 31 in both. Inserting, removing or moving
    // one means doing the same to the matrix row, or every later character takes its neighbour's
    // treatment.
    static const QString s = QStringLiteral("'\"][{}^~*/\\|!@#$%") + QChar(0x00A8)
        + QStringLiteral("&(),.;?") + QChar(0x00B4) + QStringLiteral("`<>+-");
    return s;
}

// Net effect per character (rows) and filter (columns): x deleted, b blank,
// h hyphen, k kept.
enum Filtro { A, B, C, D, E, F, G, H, I, J, K };
// Each row needs one letter per value of Filtro, in the enum's order, because the enum value
// indexes the string directly.
constexpr std::array<const char*, 31> kMatriz = {
    //  ABCDEFGHIJK
    "bbbbbbbbbbx",  // '
    "xxxxxxxxkxk",  // "
    "xxxxxxxxxxx",  // ]
    "xxxxxxxxxxx",  // [
    "xxxxxxxxxxx",  // {
    "xxxxxxxxxxx",  // }
    "xxxxxxxxxxx",  // ^
    "xxxxxxxxxxx",  // ~
    "xxxxxhhxkxx",  // *
    "xxxxxxkkkkx",  // /
    "xxxxxxxxkkx",  // backslash
    "xxxxxxxxxxx",  // |
    "xxxxxxxxxxx",  // !
    "xxxxxxxxkkx",  // @
    "xxxxxxkxkxx",  // #
    "xxxxkkkxxxx",  // $
    "xxxxxxkxxxx",  // %
    "xxxxxxxxxxx",  // diaeresis
    "xxxxxxxxxxx",  // &
    "xxxxxkkxkxx",  // (
    "xxxxxkkxkxx",  // )
    "xkkxkkkxkxx",  // ,
    "kkxkkkkkkkx",  // .
    "xxxxxxxxkxx",  // ;
    "xxxxxxxxxxx",  // ?
    "xxxxxxxxxxx",  // acute accent
    "xxxxxxxxxxx",  // grave accent
    "xxxxxkkxxxx",  // <
    "xxxxxkkxxxx",  // >
    "xxxxxxxxkxx",  // +
    "xxxxxkkxkkx",  // -
};

// For "R$ 1.234,56", column A drops the cifrão and the comma but keeps the point, giving "R
// 1.23456"; column E keeps all three and returns the text unchanged.
QString aplica(const QString& texto, Filtro f)
{
    const QString& sp = especiais();
    QString out;
    out.reserve(texto.size());
    for (QChar c : texto) {
        const qsizetype i = sp.indexOf(c);
        if (i < 0) {
            // Characters outside the table pass through, except under D, which also turns ç, Ç and
            // Ã into plain letters.
            if (f == D && (c == u'ç' || c == u'Ç' || c == u'Ã'))
                out += c == u'ç' ? QChar('c') : (c == u'Ç' ? QChar('C') : QChar('A'));
            else
                out += c;
            continue;
        }
        switch (kMatriz[i][f]) {
        case 'b': out += ' '; break;
        case 'h': out += '-'; break;
        case 'k': out += c; break;
        default: break;
        }
    }
    return out;
}

} // namespace

QString LimpaCaracteres(const QString& texto) { return aplica(texto, A); }
QString LimpaCaracteresMantemPontuacao(const QString& texto) { return aplica(texto, B); }
QString LimpaCaracteresSemCedilha(const QString& texto) { return aplica(texto, D); }
QString LimpaCaracteresMantemCifrao(const QString& texto) { return aplica(texto, E); }
QString LimpaCaracteresMantemParenteses(const QString& texto) { return aplica(texto, F); }
QString LimpaCaracteresMantemSimbolos(const QString& texto) { return aplica(texto, G); }

QString LimpaCaracteresMantemVirgulaTexto(const QString& texto) { return aplica(texto, C); }
QString LimpaTextoCampoTexto(const QString& texto) { return aplica(texto, H); }
QString LimpaTextoCampoLeveTexto(const QString& texto) { return aplica(texto, I); }
QString LimpaCaracteresMantemBarrasTexto(const QString& texto) { return aplica(texto, J); }

// Column K can delete a whole text: "--" filters to nothing, so "--" itself is stored. The caller
// thus gets an empty result only for an empty text.
void LimpaCaracteresBoleto(const QString& texto)
{
    const QString limpo = aplica(texto, K);
    TEXTO_AUXILIAR() = limpo.isEmpty() ? texto : limpo;
}

QString FiltraCaracteres(const QString& lista, const QString& texto, bool descartar)
{
    const QString listaMaiuscula = maiusculas(lista);
    QString out;
    for (QChar c : texto) {
        const bool naLista = listaMaiuscula.contains(maiusculas(QString(c)));
        // One comparison serves both modes. With lista "abc" and texto "Banco", keeping gives
        // "Bac" and dropping gives "no"; the character is copied as typed, the upper case serves
        // only the comparison.
        if (naLista != descartar)
            out += c;
    }
    return out;
}

namespace {

// A leading blank removes every blank, inner ones too: " ANA MARIA" becomes "ANAMARIA", while "ANA
// MARIA" stays as it is.
QString semBrancosSeComecaComBranco(const QString& texto)
{
    if (texto.startsWith(' ')) {
        QString t = texto;
        return t.remove(' ');
    }
    return texto;
}

} // namespace

QString Digitos(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

bool SoDigitos(const QString& texto)
{
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return !texto.isEmpty();
}

void FiltraSomenteDigitos(const QString& texto)
{
    QString& out = TEXTO_FILTRADO();
    // The global is emptied first, so a text without digits leaves an empty result and not the
    // previous one.
    out.clear();
    for (QChar c : semBrancosSeComecaComBranco(texto))
        if (c >= '0' && c <= '9')
            out += c;
}

// Keeps blanks, unaccented letters and the accented ones listed, and turns an apostrophe into the
// acute accent U+00B4. The result is in TEXTO_FILTRADO; the return value is empty whatever the
// input.
QString FiltraSomenteLetras(const QString& texto)
{
    static const QString acentuadas = QStringLiteral(u"ÀÁÂÃÇÉÊÍÓÔÕÚàáâãçéêíóôõú");
    QString& out = TEXTO_FILTRADO();
    out.clear();
    for (QChar c : semBrancosSeComecaComBranco(texto)) {
        const char16_t u = c.unicode();
        if (u == '\'')
            out += QChar(0x00B4);
        else if (u == ' ' || u == 0x00B4 || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')
                 || acentuadas.contains(c))
            out += c;
    }
    return {};
}

void NormalizaValorDigitado(const QString& texto, int casas)
{
    (void)casas;   // the decimals do not change the digits kept
    // A text that is not a number leaves TEXTO_FILTRADO as it was before the call.
    if (Decimal::ehNumero(texto))
        FiltraSomenteDigitos(texto);
}

QString RemoveAcentos(const QString& texto)
{
    static const QString de = QStringLiteral(u"áéíóúàèìòùâêîôûãõÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕÇç");
    // Paired with de by position, 36 characters each; a letter added to one needs its partner at
    // the same place in the other.
    static const QString para = QStringLiteral("aeiouaeiouaeiouaoAEIOUAEIOUAEIOUAOCc");
    QString out = texto;
    for (QChar& c : out) {
        const qsizetype i = de.indexOf(c);
        if (i >= 0)
            c = para[i];
    }
    return out;
}

QString CorrigeAcentosUtf8(const QString& texto)
{
    struct Par { char16_t letra; unsigned char segundo; };
    static constexpr Par pares[] = {
        {u'á', 0xA1}, {u'é', 0xA9}, {u'í', 0xAD}, {u'ó', 0xB3}, {u'ú', 0xBA}, {u'à', 0xA0},
        {u'è', 0xA8}, {u'ì', 0xAC}, {u'ò', 0xB2}, {u'ù', 0xB9}, {u'ã', 0xA3}, {u'õ', 0xB5},
        {u'â', 0xA2},
        {u'ê', 0xAA}, {u'î', 0xAE}, {u'ô', 0xB4}, {u'û', 0xBB}, {u'ç', 0xA7}, {u'Á', 0x81},
        {u'É', 0x89}, {u'Í', 0x8D}, {u'Ó', 0x93},
        {u'Ú', 0x9A}, {u'À', 0x80}, {u'È', 0x88}, {u'Ì', 0x8C}, {u'Ò', 0x92}, {u'Ù', 0x99},
        {u'Ã', 0x83}, {u'Õ', 0x95}, {u'Â', 0x82}, {u'Ê', 0x8A}, {u'Î', 0x8E}, {u'Ô', 0x94},
        {u'Û', 0x9B}, {u'Ç', 0x87},
    };
    QString out = texto;
    for (const Par& p : pares) {
        // Every letter in the table has 0xC3 as its first UTF-8 byte, so only the second is
        // listed. Read as Windows-1252, the bytes C3 A7 show as "Ã§", which becomes "ç".
        const QString par = deCp1252(QByteArray {"\xC3"} + char(p.segundo));
        out.replace(par, QString(QChar(p.letra)));
    }
    return out;
}

QString NomeProprio(const QString& texto)
{
    QStringList palavras = texto.trimmed().split(' ', Qt::SkipEmptyParts);
    for (QString& p : palavras)
        p = maiusculas(p.left(1)) + minusculas(p.mid(1));
    static const QStringList ligacoes {"de", "do", "da", "das", "dos"};
    // The first and last words are skipped and keep their capital: "MARIA DA SILVA" gives "Maria
    // da Silva", but "MARIA DA" gives "Maria Da".
    for (qsizetype i = 1; i + 1 < palavras.size(); ++i)
        if (ligacoes.contains(minusculas(palavras[i])))
            palavras[i] = minusculas(palavras[i]);
    return palavras.join(' ');
}

QVariant RemoveCaracteresLista(const QString& texto, const QString& lista)
{
    QString out = texto;
    // Removes every occurrence of each listed character and, unlike FiltraCaracteres, tells upper
    // from lower case.
    for (QChar c : lista)
        out.remove(c);
    return out;
}

} // namespace core
