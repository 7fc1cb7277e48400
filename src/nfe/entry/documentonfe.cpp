/*
 * Keeps a masked box in step with the chosen document type and tests what was typed into it. The
 * mask itself records the current type: TrocaTipoDocumento sets it and TipoDaMascaraDocumento
 * reads it back, so no separate variable can disagree with it.
 */
#include "documentonfe.h"

#include "widgets/datas.h"
#include "core/documentos.h"
#include "core/filtros.h"
#include "widgets/mascara.h"

namespace nfe::entry {

QString TipoDaMascaraDocumento(const core::MascaraEdit* campo)
{
    if (campo->Mask() == MASCARA_CPF)
        return QStringLiteral("CPF");
    if (campo->Mask() == MASCARA_CNPJ)
        return QStringLiteral("CNPJ");
    return {};
}

void TrocaTipoDocumento(core::MascaraEdit* campo, const QString& tipo)
{
    // Text and type are both taken before the mask is reset, since the reset loses them.
    const QString texto = campo->Text();
    const QString anterior = TipoDaMascaraDocumento(campo);
    if (tipo != QLatin1String("CPF") && tipo != QLatin1String("CNPJ")) {
        core::ReiniciaMascara(campo, QString());
        campo->setEnabled(false);
        return;
    }
    core::ReiniciaMascara(campo, tipo == QLatin1String("CPF") ? MASCARA_CPF : MASCARA_CNPJ);
    campo->setEnabled(true);
    if (tipo == anterior)
        campo->setText(texto);   // the same mask: the text fits
}

bool DocumentoVazio(const core::MascaraEdit* campo)
{
    return campo->Text().isEmpty() || campo->Text() == campo->textoVazio();
}

bool DocumentoValido(const QString& tipo, const QString& documento)
{
    const QString digitos = core::Digitos(documento);
    // The length is tested before the check digits, so a half-typed document fails without
    // reaching ValidaCpf or ValidaCnpj.
    if (tipo == QLatin1String("CPF"))
        return digitos.size() == 11 && core::ValidaCpf(digitos);
    if (tipo == QLatin1String("CNPJ"))
        return digitos.size() == 14 && core::ValidaCnpj(digitos);
    return false;
}

} // namespace nfe::entry
