#pragma once

#include <QString>

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

namespace nfe_legacy::transmission {

// Restores a deleted issued note of the older NF-e window from its XML file
// (an nfeProc or a bare NFe, its signature and protocol checked): the header,
// items, coupons and duplicatas written in one transaction, the transmission
// tab showing the note's day, the file copied into its month folder. The text
// to show: one beginning with "ERRO:" is a refusal (nothing written, no file
// copied), otherwise the success text.
QString ImportaNotaXmlEmitida(nfe_legacy::entry::FrmNotaFisc& form, const QString& caminho);

} // namespace nfe_legacy::transmission
