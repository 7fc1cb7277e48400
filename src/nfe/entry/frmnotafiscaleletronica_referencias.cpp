// The side dialogs of the referenced documents and producer notes, opened from
// the recipient's tab.
#include "frmnotafiscaleletronica.h"

#include "widgets/formularios.h"

#include <QPushButton>

namespace nfe::entry {

void FrmNotaFiscalEletronica::ligaReferencias()
{
    connect(cmdConhecimentoReferenciado, &QPushButton::clicked, this,
            &FrmNotaFiscalEletronica::cmdConhecimentoReferenciado_Click);
    connect(cmdReferenciaProdutor, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdReferenciaProdutor_Click);
}

// The dialog is modal, so the copy is written only after it has closed, when the list of
// referenced documents is final.
void FrmNotaFiscalEletronica::cmdConhecimentoReferenciado_Click()
{
    core::abreFormularioModal(QStringLiteral("frmReferenciaNFe"),
                              QStringLiteral("Notas e Conhecimentos Fiscais Referenciados"), this);
    GravaNotaQueda();
}

void FrmNotaFiscalEletronica::cmdReferenciaProdutor_Click()
{
    core::abreFormularioModal(QStringLiteral("frmReferenciaNFeProdutor"),
                              QStringLiteral("Notas Fiscais Referenciadas de Produtor"), this);
    // Saved on return from the dialog whether or not the user changed a producer note there, since
    // the call reports nothing back.
    GravaNotaQueda();
}

} // namespace nfe::entry
