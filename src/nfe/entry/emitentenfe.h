#pragma once

#include "platform/interaction.h"

#include <optional>

namespace core {
class Registros;
}

namespace nfe::entry {

// Why an issuing firm's register row cannot head a note (name, CNPJ, state
// registration, then the address fields, in that order), or nothing when it
// can. The row holds EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF and
// EMP_CID.
std::optional<platform::Message> RecusaDoEmitente(const core::Registros& empresa);

} // namespace nfe::entry
