#include "cp1252.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace core {
namespace {

// 0x80..0x9F; 0 marks the five unassigned positions (kept as the C1 control of the same number).
constexpr std::array<char16_t, 32> k80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of every UTF-16 unit from 0x0100 up that the code page holds (the
// 27 letters and signs of 0x80..0x9F above 0xFF), in order, for a search.
struct Especial {
    char16_t unidade;
    unsigned char byte;
};
constexpr std::array<Especial, 27> especiaisCp1252()
{
    std::array<Especial, 27> t {};
    int n = 0;
    for (int i = 0; i < 32; ++i)
        if (k80[i] > 0xFF)
            t[n++] = {k80[i], static_cast<unsigned char>(0x80 + i)};
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && t[j - 1].unidade > t[j].unidade; --j)
            std::swap(t[j - 1], t[j]);
    return t;
}
constexpr std::array<Especial, 27> kEspeciais = especiaisCp1252();

// The byte of each unit below 0x0100, -1 where the code page lacks it (the C1
// controls other than the five unassigned positions).
constexpr std::array<short, 256> baixos()
{
    std::array<short, 256> t {};
    for (int u = 0; u < 256; ++u)
        t[u] = short(u < 0x80 || u >= 0xA0 ? u : -1);
    for (int i = 0; i < 32; ++i)
        if (k80[i] < 0x100)
            t[k80[i]] = short(0x80 + i);
    return t;
}
constexpr std::array<short, 256> kBaixos = baixos();

int codigoNaTabela(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x100)
        return kBaixos[u];
    const auto it = std::lower_bound(kEspeciais.begin(), kEspeciais.end(), u,
                                     [](const Especial& e, char16_t v) { return e.unidade < v; });
    return it != kEspeciais.end() && it->unidade == u ? it->byte : -1;
}

constexpr std::array<char, 256> bytesBaixos()
{
    std::array<char, 256> t {};
    for (int u = 0; u < 256; ++u)
        t[u] = kBaixos[u] < 0 ? '?' : static_cast<char>(kBaixos[u]);
    return t;
}
constexpr std::array<char, 256> kBytesBaixos = bytesBaixos();

} // namespace

QString deCp1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *o++ = (b >= 0x80 && b < 0xA0) ? k80[b - 0x80] : char16_t(b);
    }
    return out;
}

namespace {

char byteCp1252(char16_t c)
{
    if (c < 0x100)
        return kBytesBaixos[c];
    const int b = codigoNaTabela(QChar(c));
    return b < 0 ? '?' : static_cast<char>(b);
}

} // namespace

// The byte written for each unit below 0x0100 ("?" where the code page lacks it).
QByteArray paraCp1252(const QString& texto)
{
    // the whole text at once: a run of plain ASCII (nearly all of a file)
    // narrowed a block at a time, any other unit by a table below 0x0100 and a
    // search of the few above it the code page holds
    const qsizetype n = texto.size();
    QByteArray out(n, Qt::Uninitialized);
    const char16_t* u = reinterpret_cast<const char16_t*>(texto.utf16());
    char* o = out.data();
    constexpr qsizetype Bloco = 32;
    qsizetype i = 0;
    for (; i + Bloco <= n; i += Bloco) {
        char16_t unidos = 0;
        for (qsizetype k = 0; k < Bloco; ++k)
            unidos |= u[i + k];
        if (unidos < 0x80) {
            for (qsizetype k = 0; k < Bloco; ++k)
                o[i + k] = static_cast<char>(u[i + k]);
        } else {
            for (qsizetype k = 0; k < Bloco; ++k)
                o[i + k] = byteCp1252(u[i + k]);
        }
    }
    for (; i < n; ++i)
        o[i] = byteCp1252(u[i]);
    return out;
}

bool cabeEmCp1252(QChar c) { return codigoNaTabela(c) >= 0; }
int codigoCp1252(QChar c) { return codigoNaTabela(c); }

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
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (c == u'\r' || c == u'\n') {
            linhas << texto.mid(inicio, i - inicio);
            if (c == u'\r' && i + 1 < n && texto[i + 1] == u'\n')
                ++i;
            inicio = i + 1;
        }
    }
    if (inicio < n)
        linhas << texto.mid(inicio);
    return linhas;
}

} // namespace core
