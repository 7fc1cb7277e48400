#pragma once

#include "notasemitidas.h"

#include <QString>

#include <functional>

class QWidget;

namespace core {
class Grade;
}

// The correction letter (CC-e, event 110110) of an authorised note: the event
// INI file, its sending through the monitor, the record of the accepted letter
// and its PDF; showing a note's last letter again; reading an event XML into
// the values of the correction-letter layout.
namespace nfe::transmission {

// The event INI text: [EVENTO] with the batch, [EVENTO001] with the key, the
// state code, the CNPJ, now, type 110110, the sequence and the correction on
// one line (its line breaks become blanks). Every line ends in CR LF and one
// more CR LF closes the text.
QString EventoCCe(const QString& lote, const QString& chave, const QString& codigoEstado, const QString& cnpj,
                  const QString& correcao, const QString& sequencia);

// The event XML of a letter as the monitor names it:
// "110110" + key + sequence in two digits + "-procEventoNFe.xml".
QString NomeEventoCCe(const QString& chave, int sequencia);

// The "Carta de Correção" action over the marked, authorised notes of the list.
void EmiteCartaCorrecao(const NotasEmitidas& tela);

// The double click on the list's "CCe" column: shows the PDF of the note's last
// letter again.
void VisualizaCartaCorrecao(const NotasEmitidas& tela);

// The values of the correction-letter layout.
struct DadosCCe {
    QString CCE_CHAVE_NFE, CCE_MODELO, CCE_SERIE_NFE, CCE_NUMERO_NFE, CCE_CONDICAO_USO, CCE_SEQUENCIA,
        CCE_RESPOSTA, CCE_DATA, CCE_PROTOCOLO, CCE_STATUS, CCE_CORRECAO, CCE_OBSERVACAO;
    QString DIRETORIO_PDF;      // the PDF the layout exports itself to; empty: none
    bool SOMENTE_PDF = false;   // the layout closes itself once the PDF is written
};

// Reads an event XML (entities and network access off) into the layout's
// values; false when the file is missing or holds no event.
bool LeDadosEventoCCe(const QString& caminhoXml, DadosCCe& dados);

// Who shows the letter instead of the layout below (a caller of its own);
// returns the one replaced. None: MostraCartaCorrecao.
using ExibeCartaCorrecao = std::function<void(const DadosCCe&)>;
ExibeCartaCorrecao defineExibeCartaCorrecao(ExibeCartaCorrecao exibe);

// Reads the event XML (a Windows path) and hands its values, with the PDF path
// and the PDF-only flag, to the layout. Nothing happens when the file is missing.
void LeEventoCCe(const QString& caminhoXml, const QString& caminhoPdf, bool somentePdf);

// The correction-letter layout ActvCCe filled with the values: shown in a modal
// preview unless SOMENTE_PDF, then written as a PDF to DIRETORIO_PDF (a Windows
// path) when that is not empty.
void MostraCartaCorrecao(const DadosCCe& dados, QWidget* pai = nullptr);

} // namespace nfe::transmission
