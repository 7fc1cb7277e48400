#include "widgets/mascara.h"
#pragma once

#include <QString>

namespace core {
class MascaraEdit;
}

// The CPF or CNPJ field of the NF-e side dialogs: a masked box whose mask
// follows the document type chosen beside it.
namespace nfe::entry {

inline const QString MASCARA_CPF = QStringLiteral("###.###.###-##");
inline const QString MASCARA_CNPJ = QStringLiteral("##.###.###/####-##");

// "CPF" or "CNPJ" for the box's current mask, empty for any other.
QString TipoDaMascaraDocumento(const core::MascaraEdit* campo);
// The type switch: "CPF" or "CNPJ" reset the box to that empty mask and enable
// it, and the text typed comes back when the type is the one its mask stood
// for; any other type removes the mask, empties the box and disables it.
void TrocaTipoDocumento(core::MascaraEdit* campo, const QString& tipo);
// True when the box shows only its empty mask (or nothing).
bool DocumentoVazio(const core::MascaraEdit* campo);
// The document's digits pass the check of its type: 11 digits and ValidaCpf
// for "CPF", 14 digits and ValidaCnpj for "CNPJ"; false for any other type.
bool DocumentoValido(const QString& tipo, const QString& documento);

} // namespace nfe::entry
