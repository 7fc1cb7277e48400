/*
 * Checks a Brazilian state registration number by recomputing its check digits under the rule of
 * the given state. ValidaInscricaoEstadual lets the exemption words through, reduces the text to
 * digits and a possible "P", and picks the state's function by UF. Those functions share one
 * pattern: fit the text to the expected length, take weighted sums of its digits, turn the sums
 * into check digits and compare. Where the whole rebuilt text is compared, a wrong length fails by
 * itself; AC, MT and RO compare the check positions alone.
 */
#include "validaie.h"

#include <initializer_list>

namespace taxation {

namespace {

// The first n characters of k, padded on the right with "0".
QString base(const QString& k, int n)
{
    // The result has exactly n characters even for an empty k, so dig can read any position up to
    // n. A longer k is cut, and a comparison with the whole k then fails.
    return k.left(n).leftJustified(n, u'0');
}

// Digit at position p (from 1).
int dig(const QString& b, int p)
{
    // digitValue gives -1 for a character that is no digit, so a "P" must stay out of the summed
    // positions.
    return b.at(p - 1).digitValue();
}

// Sum of the digits from position inicio on times the weights, in order.
int soma(const QString& b, std::initializer_list<int> pesos, int inicio = 1)
{
    // The text must reach position inicio plus the number of weights minus 1, as dig does not
    // check the range.
    int s = 0;
    int p = inicio;
    for (int peso : pesos)
        s += dig(b, p++) * peso;
    return s;
}

// Remainders 0 and 1 both give 0, since 11 - r would have two digits. A sum of 24 leaves 2 and
// gives 9; a sum of 23 leaves 1 and gives 0.
int m11(int s)
{
    const int r = s % 11;
    return r < 2 ? 0 : 11 - r;
}

// Takes a single digit, 0 to 9; the check digit rules fold 10 and 11 before they get here.
QChar ch(int digito)
{
    return QChar(u'0' + digito);
}

// Positions 1 to 8 with the weights 9 to 2, the rule most states share.
int soma9a2(const QString& b)
{
    return soma(b, {9, 8, 7, 6, 5, 4, 3, 2});
}

// Nine characters, a check digit at 9 computed from positions 1-8, the whole compared.
template <class F>
bool noveDigitos(const QString& k, const char* prefixo, F digito)
{
    const QString b = base(k, 9);
    if (prefixo && !b.startsWith(QLatin1String(prefixo)))
        return false;
    // Comparing with all of k also enforces the length: eight digits were padded to nine in b, but
    // k itself stays shorter and fails.
    return k == b.left(8) + ch(digito(b));
}

QString semZerosAEsquerda(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && t[i] == u'0')
        ++i;
    return t.mid(i);
}

// Eleven digits and two check digits, the second sum taking in the first check digit with weight
// 2. With soPosicoes the check digits are compared inside the padded text; without it the whole k
// must match.
bool ac(const QString& k, bool soPosicoes, const char* prefixo)
{
    const QString b = base(k, 13);
    if (!b.startsWith(QLatin1String(prefixo)))
        return false;
    const int d1 = m11(soma(b, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int d2 = m11(soma(b, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
    if (soPosicoes)
        return dig(b, 12) == d1 && dig(b, 13) == d2;
    return k == b.left(11) + ch(d1) + ch(d2);
}

// The number's range sets p, added to the sum, and d, the digit used when the result is 11. For
// 03000005 the sum is 34, p is 5, 39 leaves 6 and the check digit is 5.
bool ap(const QString& k)
{
    return noveDigitos(k, "03", [](const QString& b) {
        const qint64 n = b.left(8).toLongLong();
        int p = 0, d = 0;
        if (n >= 3000001 && n <= 3017000) {
            p = 5;
            d = 0;
        } else if (n >= 3017001 && n <= 3019022) {
            p = 9;
            d = 1;
        }
        int dv = 11 - ((p + soma9a2(b)) % 11);
        if (dv == 10)
            dv = 0;
        else if (dv == 11)
            dv = d;
        return dv;
    });
}

bool ba(const QString& k)
{
    // Eight digits (six of base) or nine (seven of base); the second check digit
    // is computed first. The modulus comes from the first digit of an eight-digit
    // registration and from the second of a nine-digit one.
    const int tamanhoBase = k.size() == 8 ? 6 : 7;
    const QString b = base(k, tamanhoBase);
    const QChar escolhe = b.at(tamanhoBase == 6 ? 0 : 1);
    const bool modulo10 = QStringLiteral("0123458").contains(escolhe);
    // Both moduli turn a sum into its complement, with 0 for an exact multiple. Under modulus 10,
    // a sum of 14 gives 6 and a sum of 20 gives 0.
    auto digito = [modulo10](int s) {
        if (modulo10)
            return s % 10 == 0 ? 0 : 10 - s % 10;
        return m11(s);
    };
    int s2 = 0;
    for (int i = 0; i < tamanhoBase; ++i)
        s2 += dig(b, i + 1) * (tamanhoBase + 1 - i);
    const int d2 = digito(s2);
    int s1 = 0;
    for (int i = 0; i < tamanhoBase; ++i)
        s1 += dig(b, i + 1) * (tamanhoBase + 2 - i);
    s1 += d2 * 2;
    const int d1 = digito(s1);
    // The digit computed first is written last. For base 100000, modulus 10, s2 is 7 and d2 is 3;
    // s1 is 8 + 3 * 2 = 14 and d1 is 6, so 10000063 is valid.
    return k == b + ch(d1) + ch(d2);
}

bool go(const QString& k)
{
    const QString b = base(k, 9);
    if (!(b.startsWith(u"10") || b.startsWith(u"11") || b.startsWith(u"15")))
        return false;
    const qint64 n = b.left(8).toLongLong();
    const int r = soma9a2(b) % 11;
    int d;
    // Remainder 1 would give 10, which is no digit; it becomes 1 within the range below and 0
    // outside it.
    if (r == 0)
        d = 0;
    else if (r == 1)
        d = (n >= 10103105 && n <= 10119997) ? 1 : 0;
    else
        d = 11 - r;
    if (k == b.left(8) + ch(d))
        return true;
    // The state's rule lets 11094402 take either 0 or 1.
    return n == 11094402 && (k == u"110944020" || k == u"110944021");
}

bool mt(const QString& k)
{
    // Without this test an empty text would pass: it pads to eleven zeros, whose sum of 0 gives
    // the check digit 0.
    if (k.isEmpty())
        return false;
    // Pads on the left, unlike base, so leading zeros may be left out of the number.
    const QString b = k.rightJustified(11, u'0').left(11);
    return dig(b, 11) == m11(soma(b, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool mg(const QString& k)
{
    const QString b = base(k, 13);
    // The first check digit is computed over twelve digits, with a zero put in after the third.
    // The second sum goes back to the eleven digits without that zero.
    const QString doze = b.left(3) + u'0' + b.mid(3, 8);
    int total = 0;
    for (int i = 0; i < 12; ++i) {
        const int produto = dig(doze, i + 1) * (i % 2 == 0 ? 1 : 2);
        // Adds the digits of a two-digit product, so 9 * 2 = 18 counts as 9.
        total += produto > 9 ? produto / 10 + produto % 10 : produto;
    }
    // Distance to the next multiple of ten: a total of 32 gives 8, and the outer % 10 makes a
    // total of 40 give 0 instead of 10.
    const int d1 = (10 - total % 10) % 10;
    const int d2 = m11(soma(b, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
    return k == b.left(11) + ch(d1) + ch(d2);
}

bool pe(const QString& k)
{
    // Current nine-digit registrations: seven digits and two check digits.
    if (k.size() == 9) {
        // A nine-digit text that fails this test is not refused yet; it goes on to the older rule,
        // where it may be a longer number without its leading zeros.
        const int d1 = m11(soma(k, {8, 7, 6, 5, 4, 3, 2}));
        const int d2 = m11(soma(k, {9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
        if (k == k.left(7) + ch(d1) + ch(d2))
            return true;
    }
    // Older fourteen-digit registrations, leading zeros not counting.
    if (k.isEmpty())
        return false;
    const QString b = (QString(14, u'0') + k).right(14);
    // d runs from 1 to 11 here, and the step below turns 10 into 0 and 11 into 1. m11 would give 0
    // for both, so it cannot replace this.
    int d = 11 - soma(b, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    if (d > 9)
        d -= 10;
    return semZerosAEsquerda(k) == semZerosAEsquerda(b.left(13) + ch(d));
}

bool pr(const QString& k)
{
    const QString b = base(k, 10);
    const int d1 = m11(soma(b, {3, 2, 7, 6, 5, 4, 3, 2}));
    const int d2 = m11(soma(b, {4, 3, 2, 7, 6, 5, 4, 3}) + d1 * 2);
    return k == b.left(8) + ch(d1) + ch(d2);
}

bool rn(const QString& k)
{
    // Multiplying by 10 before the remainder gives the same digit as m11: a sum of 24 becomes 240,
    // which leaves 9, and a sum of 23 leaves 10, folded to 0.
    auto digito = [](int s) {
        const int r = (s * 10) % 11;
        return r > 9 ? 0 : r;
    };
    // Ten-digit registrations: nine digits and the check digit, weights 10 to 2.
    if (k.size() == 10)
        return k.startsWith(u"20") && k == k.left(9) + ch(digito(soma(k, {10, 9, 8, 7, 6, 5, 4, 3, 2})));
    return noveDigitos(k, "20", [&](const QString& b) { return digito(soma9a2(b)); });
}

bool ro(const QString& k)
{
    // Differs from m11 on exact multiples of 11: a sum of 22 gives 11, folded to 1, where m11
    // gives 0.
    auto digito = [](int s) {
        int d = 11 - s % 11;
        return d > 9 ? d - 10 : d;
    };
    // In the nine-digit form the sum covers positions 4 to 8, so the first three digits do not
    // affect the check digit.
    if (k.size() == 9)
        return dig(k, 9) == digito(soma(k, {6, 5, 4, 3, 2}, 4));
    const QString b = base(k, 14);
    return dig(b, 14) == digito(soma(b, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool rs(const QString& k)
{
    const QString b = base(k, 10);
    // The first three digits must lie from 1 to 467, so a text padded from nothing is refused
    // here.
    const int municipio = b.left(3).toInt();
    if (municipio < 1 || municipio > 467)
        return false;
    return k == b.left(9) + ch(m11(soma(b, {2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool sp(const QString& k)
{
    // Producer form: the "P", eight digits, the check digit at position 10 and three digits no sum
    // covers. The sum starts at position 2 to skip the letter.
    if (k.startsWith(u'P') || k.startsWith(u'p')) {
        const QString b = base(k, 13);
        const int d = (soma(b, {1, 3, 4, 5, 6, 7, 8, 10}, 2) % 11) % 10;
        return k == b.left(9) + ch(d) + b.mid(10, 3);
    }
    const QString b = base(k, 12);
    // The remainder itself is the check digit, with 10 folded to 0: a sum of 43 leaves 10 and
    // gives 0.
    const int d1 = (soma(b, {1, 3, 4, 5, 6, 7, 8, 10}) % 11) % 10;
    // The first check digit sits at position 9, in the middle of the number, and enters this sum
    // as computed, not as typed.
    const int s2 = soma(b, {3, 2, 10, 9, 8, 7, 6, 5}) + d1 * 4 + dig(b, 10) * 3 + dig(b, 11) * 2;
    const int d2 = (s2 % 11) % 10;
    return k == b.left(8) + ch(d1) + b.mid(9, 2) + ch(d2);
}

bool to(const QString& k)
{
    // Current nine-digit registrations: eight digits and the check digit.
    if (k.size() == 9)
        return k == k.left(8) + ch(m11(soma9a2(k)));
    // Older eleven-digit ones carry the firm type at positions 3-4, outside the sum.
    const QString b = base(k, 11);
    const QString tipo = b.mid(2, 2);
    if (tipo != u"01" && tipo != u"02" && tipo != u"03" && tipo != u"99")
        return false;
    // Leaves eight digits, positions 1-2 and 5-10, so the same weights serve both lengths.
    const QString oito = b.left(2) + b.mid(4, 6);
    return k == b.left(10) + ch(m11(soma9a2(oito)));
}

bool m11NoveDigitos(const QString& k, const char* prefixo = nullptr)
{
    return noveDigitos(k, prefixo, [](const QString& b) { return m11(soma9a2(b)); });
}

} // namespace

bool ValidaInscricaoEstadual(const QString& UF, const QString& IE)
{
    // The exemption words pass before UF is looked at, and in capitals only.
    const QString aparado = IE.trimmed();
    if (aparado == u"ISENTO" || aparado == u"EX")
        return true;

    // Drops punctuation and blanks, so "12.345-6" is checked as "123456". A text left empty is
    // refused by each state's rule.
    QString k;
    for (QChar c : IE)
        if ((c >= u'0' && c <= u'9') || c == u'P' || c == u'p')
            k.append(c);
    // A "P" stands only at the start of a São Paulo producer's registration.
    const qsizetype primeiroP = k.indexOf(u'P', 0, Qt::CaseInsensitive);
    // After this test a "P" can reach only sp, as the first and single letter, which keeps it out
    // of the other states' sums.
    if (primeiroP >= 0) {
        if (UF != u"SP" || primeiroP != 0 || k.indexOf(u'P', 1, Qt::CaseInsensitive) >= 0)
            return false;
    }

    if (UF == u"AC") return ac(k, true, "01");
    if (UF == u"AL") return noveDigitos(k, "24", [](const QString& b) { const int r = (soma9a2(b) * 10) % 11; return r == 10 ? 0 : r; });
    // Agrees with m11 except when the sum is 0, which gives 1 here and 0 there; a sum of 5 gives 6
    // either way.
    if (UF == u"AM") return noveDigitos(k, nullptr, [](const QString& b) { const int s = soma9a2(b); return s < 11 ? (11 - s) % 10 : m11(s); });
    if (UF == u"AP") return ap(k);
    if (UF == u"BA") return ba(k);
    if (UF == u"CE") return m11NoveDigitos(k);
    if (UF == u"DF") return ac(k, false, "07");
    if (UF == u"ES") return m11NoveDigitos(k);
    if (UF == u"GO") return go(k);
    if (UF == u"MA") return m11NoveDigitos(k, "12");
    if (UF == u"MT") return mt(k);
    if (UF == u"MS") return m11NoveDigitos(k, "28");
    if (UF == u"MG") return mg(k);
    if (UF == u"PA") return m11NoveDigitos(k, "15");
    if (UF == u"PB") return m11NoveDigitos(k);
    if (UF == u"PE") return pe(k);
    if (UF == u"PI") return m11NoveDigitos(k);
    if (UF == u"PR") return pr(k);
    if (UF == u"RJ") return k == base(k, 8).left(7) + ch(m11(soma(base(k, 8), {2, 7, 6, 5, 4, 3, 2})));
    if (UF == u"RN") return rn(k);
    if (UF == u"RO") return ro(k);
    // Rising weights and modulus 9, with the remainder used directly, so the digit runs from 0 to
    // 8: a sum of 100 gives 1.
    if (UF == u"RR") return noveDigitos(k, "24", [](const QString& b) { return soma(b, {1, 2, 3, 4, 5, 6, 7, 8}) % 9; });
    if (UF == u"RS") return rs(k);
    if (UF == u"SC") return m11NoveDigitos(k);
    if (UF == u"SE") return m11NoveDigitos(k);
    if (UF == u"SP") return sp(k);
    if (UF == u"TO") return to(k);
    // An empty, unknown or lower-case UF ends here.
    return false;
}

} // namespace taxation
