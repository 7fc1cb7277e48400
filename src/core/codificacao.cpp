#include "codificacao.h"

#include "cp1252.h"

#include <QStringList>

#include <algorithm>

namespace core {
namespace {

// Characters whose UTF-8 form, read as Windows-1252, marks a text to decode:
// the upper half of the Mac OS Roman set and a few Latin-1 letters and signs.
constexpr char16_t kMarcados[] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
    // š ¦ ² ³ ¹ ¼ ½ ¾ Ð × Ý Þ ð ý þ
    0x0161, 0x00A6, 0x00B2, 0x00B3, 0x00B9, 0x00BC, 0x00BD, 0x00BE, 0x00D0, 0x00D7, 0x00DD, 0x00DE,
    0x00F0, 0x00FD, 0x00FE,
};

const QStringList& marcadores()
{
    static const QStringList lista = [] {
        QStringList l;
        for (char16_t c : kMarcados)
            l << maiusculas(deCp1252(QString(QChar(c)).toUtf8()));
        return l;
    }();
    return lista;
}

bool temMarcador(const QString& texto)
{
    const QString t = maiusculas(texto);
    for (const QString& m : marcadores())
        if (t.contains(m))
            return true;
    return false;
}

// Windows-1252 code of a character; characters outside the code page count as
// plain ones.
int codigo(QChar c) { return qMax(codigoCp1252(c), 0); }

} // namespace

QString DecodificaUtf8(const QString& texto)
{
    if (!temMarcador(texto))
        return texto;
    const QString invalido = QStringLiteral(u"¿");
    QString out;
    for (qsizetype i = 0; i < texto.size();) {
        const int primeiro = codigo(texto[i]);
        if (primeiro < 128) {
            out += texto[i++];
            continue;
        }
        qsizetype fim = i + 1;
        while (fim < texto.size() && codigo(texto[fim]) >= 128 && codigo(texto[fim]) <= 191)
            ++fim;
        if (fim - i == 2 && (primeiro == 194 || primeiro == 195)) {
            out += deCp1252(QByteArray(1, char((primeiro & 1) * 64 + codigo(texto[i + 1]))));
        } else if (fim - i == 2 && primeiro >= 196 && primeiro <= 223) {
            // Leads past 195 encode letters beyond Latin-1 (š, Œ, ƒ, ...): the
            // letter itself where the code page has it.
            const QChar c(char16_t(((primeiro & 0x1F) << 6) | (codigo(texto[i + 1]) & 0x3F)));
            out += cabeEmCp1252(c) ? QString(c) : invalido;
        } else {
            out += invalido;
        }
        i = fim;
    }
    return out;
}

QString TextoParaHex(const QString& texto)
{
    return QString::fromLatin1(paraCp1252(texto).toHex().toUpper());
}

QString HexParaTexto(const QString& texto)
{
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
    };
    QByteArray bytes;
    for (qsizetype i = 0; i < texto.size(); i += 2) {
        const QString par = texto.mid(i, 2);
        const bool ok = std::all_of(par.begin(), par.end(), hex);
        bytes += char(ok ? par.toInt(nullptr, 16) : 0);
    }
    return deCp1252(bytes);
}

} // namespace core
