/*
 * Checks the last digit of a GTIN and maps the wording of a base mode to its one-digit code,
 * ignoring case. The functions share no state, and a wording outside the table gives an empty
 * string.
 */
#include "modbcnfe.h"

#include "core/filtros.h"

namespace nfe::transmission {

bool ValidaGTIN(const QString& codigo)
{
    const QString d = core::Digitos(codigo.trimmed());
    if (d.size() < 2)
        return false;
    int soma = 0;
    int peso = 3;
    // Weights 3 and 1 alternate leftwards from the digit before the check digit: "17" sums 1 * 3 =
    // 3, and 10 - 3 = 7 matches.
    for (qsizetype i = d.size() - 2; i >= 0; --i) {
        soma += d[i].digitValue() * peso;
        peso = peso == 3 ? 1 : 3;
    }
    return (10 - soma % 10) % 10 == d.back().digitValue();
}

QString CodigoModBC(const QString& m)
{
    const auto igual = [&](const char* t) { return m.compare(QString::fromUtf8(t), Qt::CaseInsensitive) == 0; };
    if (igual("Margem Valor Agregado")) return QStringLiteral("0");
    if (igual("Pauta (valor)")) return QStringLiteral("1");
    if (igual("Preço Tabelado Máx. (valor)")) return QStringLiteral("2");
    if (igual("Valor da Operação")) return QStringLiteral("3");
    return {};
}

// Not interchangeable with CodigoModBC: "Pauta (valor)" is "5" here and "1" there.
QString CodigoModBCST(const QString& m)
{
    const auto igual = [&](const char* t) { return m.compare(QString::fromUtf8(t), Qt::CaseInsensitive) == 0; };
    if (igual("Preço Tabelado ou Máximo Sugerido")) return QStringLiteral("0");
    if (igual("Lista Negativa(valor)")) return QStringLiteral("1");
    if (igual("Lista Positiva(valor)")) return QStringLiteral("2");
    if (igual("Lista Neutra(valor)")) return QStringLiteral("3");
    if (igual("Margem Valor Agregado (%)")) return QStringLiteral("4");
    if (igual("Pauta (valor)")) return QStringLiteral("5");
    return {};
}

} // namespace nfe::transmission
