#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The transmission run: notes not yet accepted (status 'N') become the
// monitor's data files, are sent (or shown as a DANFE in preview), and the
// answer's status code becomes each note's situation and status. Also the
// small services of the NF-e window that other operations use: writing a
// note's situation, choosing the certificate and clearing the selection marks.
namespace nfe::transmission {

// What an answer code makes of a note.
struct SituacaoNFe {
    QString situacao;   // NFE_SITUACAO
    QString status;     // NFE_STATUS
};
// 100 "AUTORIZADO", 101 "CANCELADO", 102 "INUTILIZADO", 110 "DENEGADO", 656
// "À CONSULTAR LOTE", all 'S'; any other code, or none, "REJEITADO" 'N'.
SituacaoNFe SituacaoDoCodigo(const QString& codigo);

// Adds the situation and the status (each when not empty) to the module
// builder's pending fields, then updates the note of that series, number and
// issuer with every pending field; nothing is written when the list is empty.
// With `somenteComStatus` the update also requires NFE_STATUS to be that
// value, so a note another workstation settled meanwhile is left as it is.
// Then shows `mensagem` (when not empty) in an information box titled `titulo`.
void AtualizaSituacaoNFe(const QString& situacao, const QString& status, const QString& serie, const QString& numero,
                         const QString& emitente, const QString& mensagem, const QString& titulo,
                         const std::optional<QString>& somenteComStatus = std::nullopt, QWidget* pai = nullptr);

// Reads the certificate serial and password of the firm of that CNPJ (as the
// emitter label shows it) into the emitter values and sends the certificate
// command. The password is opened only for the command.
void DefineCertificadoACBr(const QString& cnpjEmitente);

// Empties NFE_SELECAO of every marked note, of any issuer.
void LimpaSelecaoNFe();

// Whether a path that an answer named (a Windows path) lies inside the monitor's
// folder, as the path function maps it, with no ".." step, and ends in the
// extension (".xml", ".pdf", any case).
bool CaminhoDoMonitor(const QString& caminhoWindows, const QString& extensao);

// Starts the installation's folder-permission batch file of the program's
// folder, when it is there, and pauses 500 ms; Windows only, no arguments,
// without waiting for it. True when it was started.
bool CorrigePermissaoPasta();

// The emitter label's text is an issuer: 14 to 18 characters and not the empty mask.
bool EmitenteSelecionado(const QString& cnpjEmitente);

// What the run shows while it works.
struct TelaTransmissao {
    QWidget* pai = nullptr;
    std::function<void(bool)> aguarde;     // wait frame "GERANDO NOTA" shown or hidden
    std::function<void(int)> progresso;    // bar value, 0 to 200
};

struct PedidoTransmissao {
    QString cnpj;          // the emitter labels
    QString nome;
    bool todas = false;
    bool visualizar = false;
    QStringList codigos;   // the marked notes' 12-digit codes (used unless `todas` without preview)
    bool ipiForaBcIcms = false;
    int casas = 3;         // CASAS_DECIMAIS_NFE
};

// GeraTransmiteNFeACBr: the run over the chosen notes. A send's request name
// stays on its note (NFE_ENVIO_ACBR) until the answer is read; a note that
// still has one is settled from the answer left for it, or from the
// authority's state, before it is sent again. An answer is recorded only on
// the note its access key names, and a duplicate refusal of a note the
// authority holds records the authority's state.
void GeraTransmiteNFeACBr(const PedidoTransmissao& pedido, const TelaTransmissao& tela);

} // namespace nfe::transmission
