#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace finance::slips {

// Installation settings of the connection to the web slip portal's database
// (server, database, user and password are settings of CONFIGURA).
namespace chavesBoletoWeb {
inline constexpr const char* Porta = "BOLETO_WEB_PORTA";
inline constexpr const char* PortaPadrao = "3306";
inline constexpr const char* Espera = "BOLETO_WEB_ESPERA";
inline constexpr int EsperaPadrao = 10;
inline constexpr const char* Tls = "BOLETO_WEB_TLS";
inline constexpr const char* TlsPadrao = "S";
inline constexpr const char* Ca = "BOLETO_WEB_CA";
} // namespace chavesBoletoWeb

// The progress of a run: the number of slips done so far.
using ProgressoExportacao = std::function<void(int feitos)>;

// The two runs of the web slip portal, after the operator's yes. Each holds a
// server lock of the shared database for the run (a second workstation's run
// is refused with a message), opens the portal connection and closes it
// after; every portal value is bound. A failure tells the step and the slip,
// and the slips done before it keep their marks. Messages go through the
// interaction layer.
//
// ExportaBoletosWeb: each slip of BOLETO waiting with visivel 'S' goes to
// tab_boleto, its payer to tab_sacados when the portal does not know it (both
// in one portal transaction), then the slip's rows get visivel 'N'.
void ExportaBoletosWeb(QWidget* parent, const ProgressoExportacao& progresso);
// ExportaBoletosPagosWeb: each slip of BOLETO with pago 'N' whose receivable
// was received is marked paid on the portal, then in BOLETO (pago 'S' and the
// date received).
void ExportaBoletosPagosWeb(QWidget* parent, const ProgressoExportacao& progresso);

// A number as the workstation writes it: the shortest text with a decimal
// comma and no thousands separator ("50.00" -> "50", "1234.50" -> "1234,5").
QString NumeroComoEstacao(const QString& decimal);

} // namespace finance::slips
