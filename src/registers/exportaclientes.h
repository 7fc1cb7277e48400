#pragma once

#include "core/registros.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace reports {
class Relatorio;
}

namespace registers {

// The active customers (CLISTATUS 'A') in the columns of the spreadsheet for the
// customer-relationship tool, in the order the server returns them.
core::Registros ExportaClientesCRM();

// The layout ActvClientExact fed those rows: the state spelled out for SP and PR.
reports::Relatorio RelatorioClientesCRM(core::Registros linhas);

// The spreadsheet's name: C:\Quarnel\ + the computer name in capitals reduced to
// 0-9, A-Z and Ç + " " + the stamp "YYYY-MM-DD HH-MM-SS" + ".xls".
QString ArquivoClientesCRM(const QString& computador, const QDateTime& instante);

// The "Exact" button of the customer register: preview, then the spreadsheet
// written without asking. No active customer: nothing happens.
void GeraPlanilhaClientesCRM(QWidget* pai = nullptr);

} // namespace registers
