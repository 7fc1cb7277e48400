#pragma once

#include <QString>

#include <functional>

class QGroupBox;
class QProgressBar;
class QWidget;

namespace nfe::transmission {
class NotaNFe;
}

// The second half of a note's way through the generation run of the older
// NF-e window: signing, schema validation, the lot, its sending and the
// consultation of the tax authority's answer, each step's situation kept in
// the note row.
namespace nfe_legacy::transmission {

class OCXNFe;
struct DadosNFeControle;

// The note the run has just generated and post-edited ("À ASSINAR", 'N'),
// with what the run knows of it.
struct NotaEmTransmissaoNotaFisc {
    QWidget* pai = nullptr;                          // the messages' parent
    const nfe::transmission::NotaNFe* nota = nullptr; // the run's row of the note
    const DadosNFeControle* dados = nullptr;          // the note's arrays
    int i = 0;                                        // the note's place in the run
    int n = 0;                                        // the notes the run takes
    QString chave;                                    // "NFe" + the 44 digits
    QString pasta;                                    // PathPrincipal
    QString ufEmitente;                               // the emitter's state
    QGroupBox* aguarde = nullptr;                     // FRAMEAGUARDE (may be null)
    QProgressBar* barra = nullptr;                    // pb1 (may be null)
};

// Signs, validates, puts into a lot, sends and consults the note, writing
// its situation and flag after every step (each update names the flag the
// note is known to have, so a note another workstation moved on is left
// alone). A refused step is shown once and ends the note; the caller
// refreshes the lists as at any end of note.
void TransmiteNotaFisc(const NotaEmTransmissaoNotaFisc& nota);

// What the run calls for each generated note outside preview. An installed
// function stands in for the steps (tests of the generation alone); an empty
// one calls TransmiteNotaFisc.
using EtapasTransmissaoNotaFisc = std::function<void(const NotaEmTransmissaoNotaFisc&)>;
void InstalaEtapasTransmissaoNotaFisc(EtapasTransmissaoNotaFisc etapas);
void ExecutaEtapasTransmissaoNotaFisc(const NotaEmTransmissaoNotaFisc& nota);

// The control's lot building as the steps call it; an installed function
// stands in for OCXNFe::GerarLote (tests of a control that keeps its lots in
// the second folder); an empty one calls the control's own.
using GeracaoLoteNotaFisc = std::function<QString(OCXNFe& controle, const QString& assinado, const QString& lote)>;
void InstalaGeracaoLoteNotaFisc(GeracaoLoteNotaFisc gerarLote);

// The second folder the sending looks for a lot in, when the main folder has
// none: the NF-e root setting + "nfe-app\nfe\lotes\" (Windows form).
QString PastaReservaLotesNotaFisc();

// The smallest lot number m from 1 for which the lots folder of the main
// folder given (its "nfe\lotes" folder) holds no file named m as 12 digits +
// "-env-lot.xml", claimed by creating that file exclusively, so two
// workstations never take the same number; 0 when the folder cannot be made
// or written.
qint64 ReservaNumeroLoteNotaFisc(const QString& pasta);

// The last note's receipt (15 digits, empty when the sending gave none) and
// key without "NFe" (numerorecibo, chnfe).
QString& NumeroReciboNotaFisc();
QString& ChaveNotaFisc();

} // namespace nfe_legacy::transmission
