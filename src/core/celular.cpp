/*
 * Turns a stored mobile number into eleven characters, two for the area code and nine for the
 * number, and lays them out in the box's mask.
 */
#include "celular.h"

#include "filtros.h"
#include "mascara.h"

namespace core {
namespace {


// Zeros on the left up to the size; an empty text stays empty.
QString completaComZeros(const QString& texto, int tamanho)
{
    if (texto.isEmpty() || texto.size() >= tamanho)
        return texto;
    return QString(tamanho - texto.size(), u'0') + texto;
}

} // namespace

QString CelularParaExibir(const QString& armazenado)
{
    const QString d = Digitos(armazenado);
    QString r;
    if (armazenado.contains(u'-')) {
        const QString dez = completaComZeros(d, 10);
        // "(11)8765-4321" gives "1187654321", then "11987654321"; with eleven digits the third one
        // gives way to the 9.
        r = dez.left(2) + u'9' + dez.right(8);
    } else if (d.size() == 10) {
        r = d.left(2) + u'_' + d.right(8);
    } else if (d.size() == 11) {
        r = d;
    } else {
        for (QChar c : armazenado)
            if ((c >= u'0' && c <= u'9') || c == u'_')
                r += c;
        // A text holding "_" keeps its open place and is not padded.
        if (SoDigitos(r))
            r = completaComZeros(r, 11);
    }
    // Left by a dash with no digits.
    if (r == QLatin1String("9"))
        r.clear();
    if (r.isEmpty())
        return QStringLiteral("(__)_________");
    return FormataArroba(r, QStringLiteral("(@@)@@@@@@@@@"));
}

} // namespace core
