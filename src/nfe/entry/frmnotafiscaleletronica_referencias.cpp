// The side dialogs of the referenced documents and producer notes, opened from
// the recipient's tab.
#include "frmnotafiscaleletronica.h"

#include "core/formularios.h"
#include "platform/interaction.h"

#include <QPushButton>

#include <memory>

namespace nfe::entry {

void FrmNotaFiscalEletronica::ligaReferencias()
{
    connect(cmdConhecimentoReferenciado, &QPushButton::clicked, this,
            &FrmNotaFiscalEletronica::cmdConhecimentoReferenciado_Click);
    connect(cmdReferenciaProdutor, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdReferenciaProdutor_Click);
}

void FrmNotaFiscalEletronica::cmdConhecimentoReferenciado_Click()
{
    std::unique_ptr<QDialog> form(core::criaFormulario(
        QStringLiteral("frmReferenciaNFe"), QStringLiteral("Notas e Conhecimentos Fiscais Referenciados"), this));
    platform::interaction().runModal(form.get());
    form.reset();
    GravaNotaQueda();
}

void FrmNotaFiscalEletronica::cmdReferenciaProdutor_Click()
{
    std::unique_ptr<QDialog> form(core::criaFormulario(
        QStringLiteral("frmReferenciaNFeProdutor"), QStringLiteral("Notas Fiscais Referenciadas de Produtor"), this));
    platform::interaction().runModal(form.get());
    form.reset();
    GravaNotaQueda();
}

} // namespace nfe::entry
