/*
 * Calendar helpers that rely on QDate for weekdays and on LeData for dates held as text.
 */
#include "datas.h"

#include "conversoes.h"

namespace core {
namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

} // namespace

bool AnoBissexto(int ano) { return ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0); }

int DiasNoMes(int mes, int ano)
{
    switch (mes) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return AnoBissexto(ano) ? 29 : 28;
    default: return 31;
    }
}

// Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 0, so the result runs from
// Sunday 1 to Saturday 7.
int PrimeiroDiaDaSemana(int mes, int ano) { return QDate(ano, mes, 1).dayOfWeek() % 7 + 1; }

std::optional<QDate> DataDoValor(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return std::nullopt;
    if (valor.typeId() == QMetaType::QDate)
        return valor.toDate().isValid() ? std::optional<QDate>(valor.toDate()) : std::nullopt;
    if (valor.typeId() == QMetaType::QDateTime)
        return valor.toDateTime().isValid() ? std::optional<QDate>(valor.toDateTime().date()) : std::nullopt;
    return LeData(valor.toString().trimmed());
}

QString LimpaMascaraData(const QString& texto)
{
    // "1_/02/2024" becomes "01/02/2024"; an unfilled mask is no date and comes back with its
    // underscores.
    const QString sem = QString(texto).remove(u'_');
    const auto d = LeData(sem);
    return d ? d->toString(kFormatoData) : texto;
}

} // namespace core
