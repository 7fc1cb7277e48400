#pragma once

#include <QString>

struct _xmlDoc;

namespace nfe_legacy::transmission {

struct ConfiguracaoNotasMes;

// The own firm's monthly service note in its service layout, inside the edit
// of the generated XML: when the setting asks for it (NFE_NOTAS_MES_REESCREVE_XML:
// "S") and the note's nature is "PRESTACAO DE SERVICO", the emitter becomes
// the element of NFE_NOTAS_MES_EMITENTE:, the first item the single service
// item (CFOP 5933, or 6933 to another state; ISSQN of layout 4.00 with the
// municipality of NFE_NOTAS_MES_MUNICIPIO:), the totals ICMS zero and ISSQN
// the note's total, no freight, the additional text the reference and the
// Simples text. Any other note is left alone. Answers empty, or the refusal
// when the emitter setting is not one well-formed emit element of the layout
// (nothing of the note is changed then).
QString ReescreveServicoNotaMesXml(_xmlDoc* doc, const ConfiguracaoNotasMes& configuracao);

} // namespace nfe_legacy::transmission
