// The older NF-e window's save: the item rows with their import declarations.
#include "frmnotafisc.h"

#include "gravaitensnotafisc.h"

#include "nfe/entry/numeracaonfe.h"

#include "widgets/grade.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace nfe_legacy::entry {

void FrmNotaFisc::GravaItensNFe(core::Conexao& cx, const QString& emitente)
{
    // The boxes take the padded series and number; the number's change
    // handling does not run, as the number stays the same.
    const auto poe = [](QLineEdit* caixa, const QString& texto) {
        if (caixa->text() != texto) {
            const QSignalBlocker bloqueio(caixa);
            caixa->setText(texto);
        }
    };
    poe(txtSerie, nfe::entry::SerieComZeros(txtSerie->text().toLongLong()));
    poe(txtNumeroNFe, nfe::entry::NumeroComZeros(txtNumeroNFe->text().toLongLong()));
    GravaItensNotaFisc(cx, emitente, codigoNota(), LinhasDaGradeNotaFisc(*griditens));
}

} // namespace nfe_legacy::entry
