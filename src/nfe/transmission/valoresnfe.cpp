/*
 * Checks GTIN check digits and turns screen texts into codes or names through fixed tables. The
 * three look-ups share procura and differ only in table and case rule; a text that matches no key
 * gives an empty string.
 */
#include "valoresnfe.h"

#include <array>

namespace nfe::transmission {

namespace {

struct Par {
    QStringView chave;   // lengths known at compile time: no length counted at each look-up
    QStringView valor;
};

// Kept apart from ModosBCST because the same text can have another code there: "Pauta (valor)" is
// 1 here and 5 there.
constexpr std::array<Par, 4> ModosBC{{
    {u"Margem Valor Agregado", u"0"},
    {u"Pauta (valor)", u"1"},
    {u"Preço Tabelado Máx. (valor)", u"2"},
    {u"Valor da Operação", u"3"},
}};

constexpr std::array<Par, 6> ModosBCST{{
    {u"Preço Tabelado ou Máximo Sugerido", u"0"},
    {u"Lista Negativa(valor)", u"1"},
    {u"Lista Positiva(valor)", u"2"},
    {u"Lista Neutra(valor)", u"3"},
    {u"Margem Valor Agregado (%)", u"4"},
    {u"Pauta (valor)", u"5"},
}};

// Each name begins with a space, which is part of the value returned.
constexpr std::array<Par, 27> Estados{{
    {u"AC", u" Estado do Acre"},
    {u"AL", u" Estado de Alagoas"},
    {u"AM", u" Estado do Amazonas"},
    {u"AP", u" Estado de Amapá"},
    {u"BA", u" Estado da Bahia"},
    {u"CE", u" Estado do Ceará"},
    {u"DF", u" Distrito Federal"},
    {u"ES", u" Estado do Espírito Santo"},
    {u"GO", u" Estado de Goiás"},
    {u"MA", u" Estado do Maranhão"},
    {u"MG", u" Estado de Minas Gerais"},
    {u"MS", u" Estado do Mato Grosso do Sul"},
    {u"MT", u" Estado do Mato Grosso"},
    {u"PA", u" Estado do Pará"},
    {u"PB", u" Estado da Paraíba"},
    {u"PE", u" Estado de Pernambuco"},
    {u"PI", u" Estado do Piauí"},
    {u"PR", u" Estado do Paraná"},
    {u"RJ", u" Estado do Rio de Janeiro"},
    {u"RN", u" Estado do Rio Grande do Norte"},
    {u"RO", u" Estado de Rondônia"},
    {u"RR", u" Estado de Roraima"},
    {u"RS", u" Estado do Rio Grande do Sul"},
    {u"SC", u" Estado de Santa Catarina"},
    {u"SE", u" Estado de Sergipe"},
    {u"SP", u" Estado de São Paulo"},
    {u"TO", u" Estado de Tocantins"},
}};

template <std::size_t N>
QString procura(const std::array<Par, N>& tabela, const QString& texto, Qt::CaseSensitivity caso)
{
    // fromRawData makes a QString over the table's characters without copying them. That holds
    // only because the values are string literals, which live as long as the program.
    const auto valor = [](const Par& p) { return QString::fromRawData(p.valor.data(), p.valor.size()); };
    // The text as the table spells it first (the keys differ in more than
    // their case, so that this is the first match either way); case folding
    // keeps the length, so a text of another length matches no key.
    for (const Par& p : tabela)
        if (QStringView(texto) == p.chave)
            return valor(p);
    if (caso == Qt::CaseInsensitive)
        for (const Par& p : tabela) {
            const QStringView chave = p.chave;
            if (chave.size() == texto.size() && QStringView(texto).compare(chave, caso) == 0)
                return valor(p);
        }
    return {};
}

} // namespace

// Characters other than digits are skipped, so a text without digits, such as "SEM GTIN", is
// refused.
bool ValidaGTIN(const QString& codigo)
{
    QString digitos;
    // Only 0 to 9 are taken, not the digits of other scripts, because the sums below subtract
    // u'0'.
    for (QChar c : codigo.trimmed())
        if (c >= u'0' && c <= u'9')
            digitos += c;
    // One digit to weigh and one check digit are the least the calculation needs; this also keeps
    // back() off an empty string.
    if (digitos.size() < 2)
        return false;
    const int verificador = digitos.back().unicode() - u'0';
    int soma = 0;
    int peso = 3;
    // Weights run 3, 1, 3 from the digit left of the check digit, so the code's length does not
    // shift them.
    for (qsizetype i = digitos.size() - 2; i >= 0; --i) {
        soma += (digitos[i].unicode() - u'0') * peso;
        peso = peso == 3 ? 1 : 3;
    }
    // For 12345670 the sum is 21+6+15+4+9+2+3 = 60; 10 - 0 gives 10, which the outer remainder
    // turns into the check digit 0.
    return (10 - soma % 10) % 10 == verificador;
}

QString CodigoModBC(const QString& modalidade) { return procura(ModosBC, modalidade, Qt::CaseInsensitive); }

QString CodigoModBCST(const QString& modalidade) { return procura(ModosBCST, modalidade, Qt::CaseInsensitive); }

// Only capitals match: "SP" gives " Estado de São Paulo", "sp" gives an empty string.
QString NomeEstadoPorUF(const QString& uf) { return procura(Estados, uf, Qt::CaseSensitive); }

} // namespace nfe::transmission
