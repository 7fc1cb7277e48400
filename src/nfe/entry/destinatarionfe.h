#pragma once

#include "platform/interaction.h"

#include <QList>
#include <QString>

class QWidget;

// The recipient of an NF-e as the register holds it, checked for what a note
// needs, apart from the window that shows it.
namespace nfe::entry {

// Where the recipient is read from: a customer; a supplier read under the
// customer names (a stored note's recipient); a supplier chosen with F7, whose
// CNPJ counts by its digits only.
enum class OrigemDestinatario { Cliente, FornecedorDaNota, Fornecedor };

struct DestinatarioLido {
    bool existe = false;       // the register has the row
    bool aceito = false;       // every check passed
    QString codigo;
    QString tipoDocumento;     // "CPF" or "CNPJ"
    QString numeroDocumento;   // as stored, with its punctuation
    QString regime;            // the customer's regime, or "FORNECEDOR"
    QString razaoNome;
    QString endereco;
    QString numero;
    QString bairro;
    QString uf;
    QString municipio;
    // The messages to show, in order: the missing regime (the load goes on)
    // and the refusal that stops it.
    QList<platform::Message> mensagens;
};

DestinatarioLido LeDestinatario(const QString& codigo, OrigemDestinatario origem);

// The house number: the run of digits at the end of the street line (blanks
// after it left out), its last 10 at most; "S/N" when it ends in no digit.
QString NumeroDoEndereco(const QString& endereco);

// The weighted check of the first eight digits of a state registration
// (9 down to 2; ten times the sum modulo 11 must be 8); false with fewer than
// eight digits.
bool VerificaInscEstadual(const QString& inscricao);

// True when series and number are filled and no stored note of any issuer has
// that absolute series and absolute number.
bool NotaNova(const QString& serie, const QString& numero);

// The issuer's state (EMP_UF of the firm with this CNPJ).
QString UfDoEmitente(const QString& cnpj);

// Before a note window's product search: an issuer (its CNPJ label) and then
// a recipient's document must be shown; otherwise "PESQUISE O EMITENTE
// PRIMEIRO" or "PESQUISE O DESTINATARIO PRIMEIRO" (information icon,
// "ATENÇÃO") and false.
bool EmitenteEDestinatarioEscolhidos(QWidget* pai, const QString& cnpjEmitente, const QString& documentoDestinatario);

} // namespace nfe::entry
