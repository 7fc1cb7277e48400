/*
 * Holds the single transmission side the window talks to, a do-nothing object until another is
 * installed.
 */
#include "ladotransmissaonotafisc.h"

namespace nfe_legacy::entry {
namespace {

std::unique_ptr<LadoTransmissaoNotaFisc>& ladoInstaladoNotaFisc()
{
    static std::unique_ptr<LadoTransmissaoNotaFisc> lado = std::make_unique<LadoTransmissaoNotaFisc>();
    return lado;
}

} // namespace

// The bodies are empty instead of pure virtual, so a derived side overrides only the calls it
// handles.
void LadoTransmissaoNotaFisc::montaAbas(FrmNotaFisc&) {}
void LadoTransmissaoNotaFisc::ListaNotasNaoTransmitidas(FrmNotaFisc&, const QString&) {}
void LadoTransmissaoNotaFisc::ListaNotasEmDigitacao(FrmNotaFisc&, const QString&) {}
void LadoTransmissaoNotaFisc::ListaNotasTransmitidas(FrmNotaFisc&, const QString&) {}
void LadoTransmissaoNotaFisc::PintaNotasTransmitidas(FrmNotaFisc&) {}
void LadoTransmissaoNotaFisc::CMDLIMPARPESQ_Click(FrmNotaFisc&) {}
void LadoTransmissaoNotaFisc::txtcodclipesq_Enter(FrmNotaFisc&) {}
void LadoTransmissaoNotaFisc::MSKDTFINAL_Enter(FrmNotaFisc&) {}

void instalaLadoTransmissaoNotaFisc(std::unique_ptr<LadoTransmissaoNotaFisc> lado)
{
    // Null becomes a fresh default, so the accessor below can dereference the pointer. The former
    // side is destroyed here, and references to it end.
    ladoInstaladoNotaFisc() = lado ? std::move(lado) : std::make_unique<LadoTransmissaoNotaFisc>();
}

LadoTransmissaoNotaFisc& ladoTransmissaoNotaFisc() { return *ladoInstaladoNotaFisc(); }

} // namespace nfe_legacy::entry
