#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

// The issued notes' authorised XML and DANFE PDF of the older NF-e window
// copied for the accountant under the export folder: all authorised notes of
// the shown issuer in a period asked of the operator, into one folder made
// anew, or the marked authorised or cancelled notes, each into a folder of
// its own. A missing PDF is written first from the authorised document.
namespace nfe_legacy::transmission {

class OCXNFe;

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

// The files of a period export: the issuer's authorised notes issued from
// inicio to fim read, the folder emptied and made anew, each note's XML and
// PDF copied into it (a missing PDF written first), the operator asked after
// an interrupted copy whether to stop. pai is the parent of the questions.
struct ExportacaoPeriodoNotaFisc {
    bool pastaFeita = true;   // false: the folder could not be made, nothing copied
    bool parada = false;      // the operator stopped the walk
    QStringList faltando;     // numbers of the notes whose XML was not found
};
ExportacaoPeriodoNotaFisc ExportaArquivosPeriodoNotaFisc(QWidget* pai, OCXNFe& controle, const QDate& inicio,
                                                         const QDate& fim, const QString& emitente, const QString& pasta);

} // namespace nfe_legacy::transmission
