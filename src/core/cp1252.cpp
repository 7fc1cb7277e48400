#include "cp1252.h"

#include <QStringList>

#include <array>

namespace core {
namespace {

// 0x80..0x9F; 0 marks the five unassigned positions (kept as the C1 control of the same number).
constexpr std::array<char16_t, 32> k80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int codigo(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (k80[i] == u)
            return 0x80 + i;
    return -1;
}

} // namespace

QString deCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += (b >= 0x80 && b < 0xA0) ? QChar(k80[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray paraCp1252(const QString& texto)
{
    QByteArray out;
    out.reserve(texto.size());
    for (QChar c : texto) {
        const int b = codigo(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool cabeEmCp1252(QChar c) { return codigo(c) >= 0; }
int codigoCp1252(QChar c) { return codigo(c); }

QString maiusculas(const QString& texto)
{
    QString out = texto;
    for (QChar& c : out) {
        const QChar u = c.toUpper();
        if (cabeEmCp1252(u))
            c = u;
    }
    return out;
}

QString minusculas(const QString& texto)
{
    QString out = texto;
    for (QChar& c : out) {
        const QChar l = c.toLower();
        if (cabeEmCp1252(l))
            c = l;
    }
    return out;
}

QStringList linhasDoTexto(const QString& texto)
{
    QStringList linhas;
    QString atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == '\r' || c == '\n') {
            linhas << atual;
            atual.clear();
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')
                ++i;
        } else {
            atual += c;
        }
    }
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}

} // namespace core
