#pragma once

#include <QString>

#include <memory>

namespace nfe_legacy::entry {

class FrmNotaFisc;

// The transmission side of the older NF-e window: the note lists of tabs 1
// and 2, their filters and what the tabs hold beyond the typing side. The
// window calls it at the moments it owns; the side installed by default does
// nothing, so the lists stay as the window built them (empty).
class LadoTransmissaoNotaFisc {
public:
    virtual ~LadoTransmissaoNotaFisc() = default;

    // Completes the frames of tabs 1 and 2, once, while the window is built.
    virtual void montaAbas(FrmNotaFisc& form);

    virtual void ListaNotasNaoTransmitidas(FrmNotaFisc& form, const QString& cnpj);
    // The list of notes being typed and the transmitted list of tab 1.
    virtual void ListaNotasEmDigitacao(FrmNotaFisc& form, const QString& cnpj);
    virtual void ListaNotasTransmitidas(FrmNotaFisc& form, const QString& cnpj);
    virtual void PintaNotasTransmitidas(FrmNotaFisc& form);
    // "LIMPAR" of the panel "Outros :".
    virtual void CMDLIMPARPESQ_Click(FrmNotaFisc& form);
    // Enter in the customer-code filter: the customer's name, or both emptied.
    virtual void txtcodclipesq_Enter(FrmNotaFisc& form);
    // Enter in the end date of the transmitted list: the list again.
    virtual void MSKDTFINAL_Enter(FrmNotaFisc& form);
};

// The side the window uses; null puts the default back.
void instalaLadoTransmissaoNotaFisc(std::unique_ptr<LadoTransmissaoNotaFisc> lado);
LadoTransmissaoNotaFisc& ladoTransmissaoNotaFisc();

} // namespace nfe_legacy::entry
