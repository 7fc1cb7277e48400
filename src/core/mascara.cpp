/*
 * Lays a text over the placeholders of a format in one pass, copying other characters unchanged.
 */
#include "mascara.h"

namespace core {

QString FormataArroba(const QString& texto, const QString& formato)
{
    const int n = int(formato.count(u'@'));
    if (n == 0)
        return formato;
    const int excesso = qMax(0, int(texto.size()) - n);
    const QString ultimos = texto.right(qMin(int(texto.size()), n));
    const int brancos = n - int(ultimos.size());
    QString r;
    int k = 0;
    for (QChar c : formato) {
        if (c != u'@') {
            r += c;
            continue;
        }
        // "12345" in "@@@-@" has excesso 1: "1" goes in ahead of "234-5", giving "1234-5".
        if (k == 0 && excesso > 0)
            r += texto.left(excesso);
        r += k < brancos ? QChar(u' ') : ultimos[k - brancos];
        ++k;
    }
    return r;
}

} // namespace core
