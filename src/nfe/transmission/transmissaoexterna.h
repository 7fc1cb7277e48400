#pragma once

#include <QString>

#include <array>

// The note row as a request channel for an outside agent: the request is left,
// hexadecimal-encoded, in NFE_EXTERNO_RETORNO with NFE_EXTERNO_TRANSMITIR 'S';
// the agent writes its answer, encoded the same way, into the same column and
// sets the flag to 'C'.
namespace nfe::transmission {

// The values CAMPO1 to CAMPO10 of a request; empty ones leave no tag.
using CamposTransmissaoExterna = std::array<QString, 10>;

inline const QString FalhaTransmissaoExterna = QStringLiteral("FALHA");

// The request text before encoding: "<FUNCAO>funcao</FUNCAO>" and, for each
// value that is not empty, "<CAMPOn>value</CAMPOn>". Empty when the request
// cannot travel as the agent reads it: a function name or value holding one of
// the request's tags (which would add or change a field), or a character that
// Windows-1252 lacks (which the encoding cannot carry).
QString TextoTransmissaoExterna(const QString& funcao, const CamposTransmissaoExterna& campos);

// Leaves the request on the note of that series, number and issuer and waits
// for the agent's answer (LeRetornoTransmissaoExterna). "FALHA", with nothing
// written, when the request cannot travel (TextoTransmissaoExterna).
QString MontaTransmissaoExterna(const QString& serie, const QString& numero, const QString& emitente,
                                const QString& funcao, const CamposTransmissaoExterna& campos);

// At most 30 looks at the note, one second apart, the window handling its
// events in between: the decoded answer once the flag is 'C', otherwise
// "FALHA" (the request stays on the row with 'S').
QString LeRetornoTransmissaoExterna(const QString& serie, const QString& numero, const QString& emitente);

} // namespace nfe::transmission
