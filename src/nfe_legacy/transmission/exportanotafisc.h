#pragma once

#include <QString>

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

// The issued notes' authorised XML and DANFE PDF of the older NF-e window
// copied for the accountant under the export folder: all authorised notes of
// the shown issuer in a period asked of the operator, into one folder made
// anew, or the marked authorised or cancelled notes, each into a folder of
// its own. A missing PDF is written first from the authorised document.
namespace nfe_legacy::transmission {

// The installation setting of the export folder, "c:\XML" when never set.
inline constexpr const char* ChavePastaExportacaoNotaFisc = "NFE_LEGADO_PASTA_XML";
QString PastaExportacaoNotaFisc();

// CMDXML.
void ExportaXmlPdfNotaFisc(entry::FrmNotaFisc& form);

// Empties the folder of a period export: only the regular files directly in it
// are deleted (links and subfolders stay; a folder that is itself a link is
// removed as a link, its target untouched), then the folder is made anew.
// False when it could not be made.
bool RefazPastaPeriodoNotaFisc(const QString& pastaLocal);

} // namespace nfe_legacy::transmission
