#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace reports {

// An exact decimal amount for the sums of a report: six decimal places held in a
// 128-bit integer, so money never passes through binary floating point.
class Quantia {
public:
    static constexpr int kCasas = 6;

    Quantia() = default;
    static Quantia deInteiro(qint64 n);
    // "1234.5", "1.234,50", "-0,5", an integer or a double read from the database;
    // empty when the value is Null, empty or not a number.
    static std::optional<Quantia> de(const QVariant& valor);
    static std::optional<Quantia> deTexto(QString texto);

    Quantia& operator+=(const Quantia& outra) { m_valor += outra.m_valor; return *this; }
    bool operator==(const Quantia& outra) const { return m_valor == outra.m_valor; }
    bool negativa() const { return m_valor < 0; }
    bool zero() const { return m_valor == 0; }
    Quantia absoluta() const;
    Quantia negada() const { Quantia q; q.m_valor = -m_valor; return q; }
    Quantia vezes100() const;
    // Rounded half away from zero to `casas` decimals (0 to kCasas).
    Quantia arredondada(int casas) const;
    double aproximada() const;   // for drawing only (chart bar heights)
    // Plain digits of the absolute value rounded to `casas`: integer part and decimals.
    void partes(int casas, QString& inteira, QString& decimais) const;

private:
    __int128 m_valor = 0;   // value × 10^kCasas
};

// One small formatter for the formats layouts write, in the Visual Basic style the
// layouts were designed with, printed the Brazilian way:
//   numbers  "#,##0.00", "#,##0.000", "0.00", "000000000", "R$ #,##0.00", "0.00%",
//            "#,##0.00;(#,##0.00)" (a second section for negatives)
//   dates    "dd/mm/yyyy", "DD/MM/YYYY", "dd/mm/yy", "mm/yyyy", "hh:mm", "hh:mm:ss",
//            "dd/mm/yyyy hh:mm:ss" (mm next to hours or seconds means minutes)
// A value the format cannot read (a text under a number format, a non-date under a
// date format) prints as it is; Null prints empty; the zero date prints empty.
class Formato {
public:
    enum class Tipo { Nenhum, Numero, Data };

    Formato() = default;
    // Raises core::Erro naming the format when it is neither a number nor a date format.
    explicit Formato(const QString& formato);

    Tipo tipo() const { return m_tipo; }
    const QString& texto() const { return m_texto; }
    QString aplica(const QVariant& valor) const;
    QString aplica(const Quantia& valor) const;

private:
    struct Secao { QString prefixo, sufixo; int minInteiros = 1; int minDecimais = 0; int maxDecimais = 0;
                   bool milhar = false; bool percentual = false; };
    static Secao leSecao(const QString& texto);
    QString aplicaNumero(const Quantia& valor) const;
    QString aplicaData(const QVariant& valor) const;

    Tipo m_tipo = Tipo::Nenhum;
    QString m_texto;
    Secao m_positivo;
    std::optional<Secao> m_negativo;
    QString m_qtFormato;   // date format translated to QDateTime's notation
};

// Formats without keeping a Formato: formataValor(v, "#,##0.00").
QString formataValor(const QVariant& valor, const QString& formato);

} // namespace reports
