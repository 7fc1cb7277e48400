#pragma once

#include "notasemitidas.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace core {
class Grade;
}

// Actions on issued notes of the transmission tab that ask the monitor about
// notes already sent: the consultation of their present state at the tax
// authority and the DANFE printing. Both work on the rows marked "X" in the
// transmitted-notes list, in row order, for the issuer shown on the window, and
// find each note's signed XML in the emission month's folder of its tree.
namespace nfe::transmission {

// The emission date of a "DT. EMISS" cell (dd/mm/yyyy, or yyyy-mm-dd).
std::optional<QDate> DataDaCelula(const QString& celula);

// The signed XML of an issued note: <root>nfe-acbr\NFe\<CNPJ>\assinados\<yyyymm
// of the emission>\ + the key with every "N", "F" and "e" taken out +
// "-nfe.xml", or, when that file is missing, the same name ending
// "-procNFe.xml". Empty when neither exists or the date is no date. The key
// comes from an answer of the monitor, so only a plain file name is made of it.
QString XmlDaNotaEmitida(const QString& cnpj, const QString& emissao, const QString& chave);

// What a consultation's status code makes of a note, by the situation the note
// has when the answer comes.
struct DecisaoConsulta {
    enum class Acao {
        Grava,     // situation, status and protocol written
        Mantem,    // the row stays as it is; code and reason are shown
        SoMotivo,  // 526: only the reason is shown
    };
    Acao acao = Acao::Mantem;
    QString situacao;
    QString status;
};
// 526 shows only the reason. A note "À CONSULTAR LOTE" follows the situation
// table (any unknown code makes it "REJEITADO" 'N', editable again). An
// authorised note changes only to "CANCELADO" on 101 (100 keeps it authorised).
// Any other note takes the table's known codes; an unknown code leaves it.
DecisaoConsulta DecideConsulta(const QString& codigo, const QString& situacaoAtual);

// ConsultaSituacaoNFe: the certificate choice, then every marked note
// consulted and its answer recorded, then the lists refilled (when
// `atualizaListas` and the notes all had their XML). False when it ended at a
// note whose XML is missing.
bool ConsultaSituacaoNFe(const NotasEmitidas& notas, bool atualizaListas = true);

// ImprimeDanfe: the DANFE PDF of every marked authorised note, opened, and the
// note marked as printed only when the monitor made the PDF in its PDF folder.
void ImprimeDanfe(const NotasEmitidas& notas);

} // namespace nfe::transmission
