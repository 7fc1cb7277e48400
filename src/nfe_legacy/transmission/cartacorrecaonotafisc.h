#pragma once

#include "nfe/transmission/cartacorrecao.h"
#include "reports/engine/relatorio.h"

#include <QString>

class QWidget;

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

// The correction letter of the older NF-e path: the report ActvCCe of the
// area nfe_legacy filled with a registered event's values, shown and written
// as a PDF; the window's reading of an event file into it.
namespace nfe_legacy::transmission {

// The layout with the values: the captioned fields, the key as a Code 128
// barcode (hidden without a key) and the picture the registry's CCeLogo
// names (none when that file does not exist).
reports::Relatorio MontaCartaCorrecao(const nfe::transmission::DadosCCe& dados);

// The letter shown in its modal preview unless SOMENTE_PDF, then written as
// a PDF to DIRETORIO_PDF (a Windows path; its folder made) when that is not
// empty. Empty when done, else why it could not be.
QString GeraCartaCorrecao(const nfe::transmission::DadosCCe& dados, QWidget* pai = nullptr);

// The window's LeEventoCCe: a missing event file does nothing; one that is
// no readable event, or a letter that cannot be written, is told in a
// message (title "Atenção").
void LeEventoCCeNotaFisc(QWidget* pai, const QString& caminhoXml, const QString& caminhoPdf, bool somentePdf);

// Installation setting: the folder of the letters' copies (the event XML and
// its PDF) for the accountant.
inline constexpr const char* ChavePastaCCeNotaFisc = "NFE_LEGADO_PASTA_CCE";
inline constexpr const char* PastaCCeNotaFiscPadrao = "C:\\XML\\CCe";
QString PastaCCeNotaFisc();

// The button "CC-e" of the transmitted list: a correction letter for each
// marked authorised note, in list order; the list rebuilt at the end.
void cmdCCE_Click(entry::FrmNotaFisc& form);
// The double click on the "CCe" cell of a transmitted row: the note's last
// letter shown again after its question (an empty cell does nothing).
void VisualizaCCeNotaFisc(entry::FrmNotaFisc& form, int linha);

} // namespace nfe_legacy::transmission
