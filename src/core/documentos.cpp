/*
 * Checks CNPJ and CPF numbers by their modulo 11 check digits and tells a blank document from a
 * filled one. Both validators copy the characters into an array of digits, then compare the check
 * digits they work out with the last two. Zeros alone pass both, and SemDocumento is what reports
 * them as no document.
 */
#include "documentos.h"

#include <array>

namespace core {
namespace {

// Remainders 0 and 1 would give 11 and 10, not single digits, so they give 0; a sum of 13 leaves 2
// and gives 9.
int digitoMod11(int soma)
{
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

} // namespace

bool ValidaCnpj(const QVariant& numero)
{
    const QString texto = numero.isNull() ? QString() : numero.toString();
    if (texto.size() < 14)
        return false;
    std::array<int, 14> d {};
    for (int i = 0; i < 14; ++i) {
        const QChar c = texto[i];
        if (c == '_')
            d[i] = 0;
        else if (c >= '0' && c <= '9')
            d[i] = c.unicode() - '0';
        else
            return false;
    }
    static constexpr std::array<int, 12> p1 {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array<int, 13> p2 {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int s1 = 0, s2 = 0;
    for (int i = 0; i < 12; ++i)
        s1 += p1[i] * d[i];
    if (digitoMod11(s1) != d[12])
        return false;
    for (int i = 0; i < 13; ++i)
        s2 += p2[i] * d[i];
    return digitoMod11(s2) == d[13];
}

bool ValidaCpf(const QString& numero)
{
    if (numero.size() != 11)
        return false;
    std::array<int, 11> d {};
    for (int i = 0; i < 11; ++i) {
        const QChar c = numero[i];
        d[i] = (c >= '0' && c <= '9') ? c.unicode() - '0' : 0;
    }
    // Weights run from n + 1 down to 2; digito(10) takes the first check digit into its sum.
    auto digito = [&](int n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += (n + 1 - i) * d[i];
        const int v = 11 - soma % 11;
        return v >= 10 ? 0 : v;
    };
    return digito(9) == d[9] && digito(10) == d[10];
}

bool SemDocumento(const QString& texto)
{
    for (QChar c : texto)
        if (c >= u'1' && c <= u'9')
            return false;
    return true;
}

} // namespace core
