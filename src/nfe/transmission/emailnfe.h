#pragma once

#include "exportaxmlnfe.h"

#include <QDate>
#include <QString>

// Issued notes sent by e-mail through the monitor's e-mail command: the
// monitor holds the mail account, the system sends no mail itself. Either each
// selected note in a message of its own, or all transmitted notes of a period
// in one message; the issuer's own address is always copied. A note counts as
// mailed only when the monitor's answer reports success.
namespace nfe::transmission {

// The width of the office address setting CONF_EMAIL_ESCRITORIO_NFE.
inline constexpr int TamanhoEmailEscritorio = 100;

// A typed address as it is used: line breaks (every control character) and
// double quotes taken out, blanks around it trimmed.
QString LimpaEmailDigitado(const QString& texto);
// Whether a cleaned office address can be kept in its setting: not empty, not
// longer than the column and only characters the tables hold.
bool EmailEscritorioAceito(const QString& endereco);

// The event file of the note's last correction letter (`ordem` is its
// NFE_ORDEM_CCE): the file of that sequence in the CCe folder of the letter's
// month (NOTA_FISCAL_CCE), else the last "110110"<key>*.xml of the CCe folder
// of the emission month; empty when there is none.
QString CartaCorrecaoDaNota(const QString& cnpjSemMarcas, const QString& emitente, const QString& codigo,
                            const QString& chave, const QDate& emissao, const QString& ordem);

// The subjects of the two runs (they differ in the accent).
QString AssuntoNotasSelecionadas(const QString& nomeEmitente);
QString AssuntoNotasPeriodo(const QString& nomeEmitente);

// EnviaEmailNotasSelecionadas: the notes marked in the transmitted list, one message each.
void EnviaEmailNotasSelecionadas(const NotasEmitidas& tela);
// EnviaEmailNotasPeriodo: the transmitted notes of a period asked of the operator, in one message.
void EnviaEmailNotasPeriodo(const NotasEmitidas& tela);

} // namespace nfe::transmission
