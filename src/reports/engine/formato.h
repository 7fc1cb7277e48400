#pragma once

#include "core/decimal.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace reports {

// The amount a field value holds under a number format or in a sum, never
// through binary floating point: numbers by their value (a double at the 15
// digits it carries), DECIMAL values as they came, texts in the screen form
// ("1.234,50") or, with one point and no comma, the SQL form ("1234.5"; see
// core::LeNumeroTelaOuSql). Empty for Null, booleans and what is not a number.
std::optional<core::Decimal> quantiaDe(const QVariant& valor);

// One small formatter for the formats layouts write, in the Visual Basic style the
// layouts were designed with, printed the Brazilian way:
//   numbers  "#,##0.00", "#,##0.000", "0.00", "000000000", "R$ #,##0.00", "0.00%",
//            "#,##0.00;(#,##0.00)" (a second section for negatives)
//   dates    "dd/mm/yyyy", "DD/MM/YYYY", "dd/mm/yy", "mm/yyyy", "hh:mm", "hh:mm:ss",
//            "dd/mm/yyyy hh:mm:ss" (mm next to hours or seconds means minutes)
//   texts    "@" places one character of the value, filled from the right; other
//            characters print as they are ("@@.@@.@@.@.@": "84713012" prints
//            "84.71.30.1.2"); placeholders left over print a blank, characters
//            left over go in front
// A value the format cannot read (a text under a number format, a non-date under a
// date format) prints as it is; Null prints empty; the zero date prints empty.
// Without a format a value prints as core::NuloParaVazio writes it.
class Formato {
public:
    enum class Tipo { Nenhum, Numero, Data, Texto };
    static constexpr int kCasasMaximas = 6;   // decimals a number format may ask for

    Formato() = default;
    // Raises core::Erro naming the format when it is neither a number nor a date format.
    explicit Formato(const QString& formato);

    Tipo tipo() const { return m_tipo; }
    const QString& texto() const { return m_texto; }
    QString aplica(const QVariant& valor) const;
    QString aplica(const core::Decimal& valor) const;

private:
    struct Secao { QString prefixo, sufixo; int minInteiros = 1; int minDecimais = 0; int maxDecimais = 0;
                   bool milhar = false; bool percentual = false; };
    static Secao leSecao(const QString& texto);
    QString aplicaNumero(const core::Decimal& valor) const;
    QString aplicaData(const QVariant& valor) const;
    QString aplicaTexto(const QString& valor) const;

    Tipo m_tipo = Tipo::Nenhum;
    QString m_texto;
    Secao m_positivo;
    std::optional<Secao> m_negativo;
    QString m_qtFormato;   // date format translated to QDateTime's notation
};

// Formats without keeping a Formato: formataValor(v, "#,##0.00").
QString formataValor(const QVariant& valor, const QString& formato);

} // namespace reports
