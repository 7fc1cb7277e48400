/*
 * Looks up federative units by abbreviation or by code in one constant table, and checks access
 * keys and month texts character by character. Both lookups scan the same pairs from the top and
 * give an empty string when nothing matches; ValidaUF is built on that empty result, so no row may
 * have an empty code.
 */
#include "codigosnfe.h"

#include <array>

namespace nfe::entry {

namespace {

struct Unidade {
    const char16_t* sigla;
    const char16_t* codigo;
};

// The IBGE table of the federative units.
constexpr std::array<Unidade, 27> Unidades{{
    {u"RO", u"11"}, {u"AC", u"12"}, {u"AM", u"13"}, {u"RR", u"14"}, {u"PA", u"15"}, {u"AP", u"16"},
    {u"TO", u"17"}, {u"MA", u"21"}, {u"PI", u"22"}, {u"CE", u"23"}, {u"RN", u"24"}, {u"PB", u"25"},
    {u"PE", u"26"}, {u"AL", u"27"}, {u"SE", u"28"}, {u"BA", u"29"}, {u"MG", u"31"}, {u"ES", u"32"},
    {u"RJ", u"33"}, {u"SP", u"35"}, {u"PR", u"41"}, {u"SC", u"42"}, {u"RS", u"43"}, {u"MS", u"50"},
    {u"MT", u"51"}, {u"GO", u"52"}, {u"DF", u"53"},
}};

} // namespace

bool ValidaUF(const QString& uf)
{
    return !CodigoUF(uf).isEmpty();
}

QString CodigoUF(const QString& uf)
{
    for (const Unidade& u : Unidades)
        if (uf == QStringView(u.sigla))
            return QString::fromUtf16(u.codigo);
    return {};
}

QString SiglaUF(const QString& codigo)
{
    for (const Unidade& u : Unidades)
        if (codigo == QStringView(u.codigo))
            return QString::fromUtf16(u.sigla);
    return {};
}

bool ValidaChaveNFe(const QString& chave)
{
    // Comes first because the loops below index characters 0 to 43.
    if (chave.size() < 44)
        return false;
    for (int i = 0; i < 44; ++i)
        if (chave[i] < QLatin1Char('0') || chave[i] > QLatin1Char('9'))
            return false;
    int soma = 0;
    int peso = 2;
    // Index 42 weighs 2, index 35 weighs 9, and index 34 starts again at 2.
    for (int i = 42; i >= 0; --i) {
        soma += (chave[i].unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0;
    // remainder 4 gives 7.
    const int digito = resto < 2 ? 0 : 11 - resto;
    return chave[43].unicode() - '0' == digito;
}

bool ValidaMesAno(const QString& mesAno)
{
    if (mesAno.size() != 5 || mesAno[2] != QLatin1Char('/'))
        return false;
    for (int i : {0, 1, 3, 4})
        if (mesAno[i] < QLatin1Char('0') || mesAno[i] > QLatin1Char('9'))
            return false;
    const int mes = mesAno.left(2).toInt();
    return mes >= 1 && mes <= 12;
}

} // namespace nfe::entry
