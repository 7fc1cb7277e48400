#pragma once

#include <QDate>
#include <QString>

namespace finance::receivables {

// True while the receivables window's lists are loaded, so that its activation
// does not load them again; the report and bank-file windows set it when they
// close.
bool& RECEBER_CARREGADO();
void reiniciaEstadoReceber();   // tests: back to false (and the cash book's month mode off)

// True while the cash book shows a month (not a day); its printouts read it.
bool& MOVIMENTO_POR_MES();

// The month in view, "MM/YY".
QString MesDoDia(const QDate& dia);
// A month the lists can be loaded for: two digits, "/", two digits, the month
// from 01 to 12.
bool MesValido(const QString& mes);
// The month before or after, when both the month and the year of the text are
// two digits (January goes to "12" of the year before, December to "01" of the
// year after, the years wrapping within two digits); otherwise the month of hoje.
QString MesAnterior(const QString& mes, const QDate& hoje);
QString MesSeguinte(const QString& mes, const QDate& hoje);

// A code right-aligned in five characters, as the lists show customer and
// account codes; a longer code is kept whole.
QString CodigoEmCinco(const QString& codigo);

// The firm code of a firm box's text: before its first "-", trimmed.
QString EmpresaDoTexto(const QString& texto);

} // namespace finance::receivables
