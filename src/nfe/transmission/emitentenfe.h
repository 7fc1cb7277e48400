#pragma once

#include <QString>

// The issuer and the recipient of the note whose data file is being written,
// read from their registers, checked, and made into the values of [Emitente]
// and [Destinatario]: names and addresses plain and in upper case, documents
// and codes as digits, street and house number apart, city and state codes
// looked up.
namespace nfe::transmission {

struct EmitenteAcbr {
    QString CNPJCPF, xNome, xFant, IE, IEST, IM, CNAE, CRT, xLgr, nro, xCpl, xBairro, cMun, xMun, UF, CEP, Fone,
        cUF;
    QString NSERIECERTIFICADO;
    // The certificate's password, opened: kept in memory only, never written
    // to a log or a file; LimpaEmitenteAcbr overwrites it before letting it go.
    QString SENHACERTIFICADO;
};

struct DestinatarioAcbr {
    QString CNPJCPF, xNome, indIEDest, IE, ISUF, Email, xLgr, nro, xCpl, xBairro, cMun, xMun, UF, CEP, cPais, xPais,
        Fone;
};

// The program's one set of each.
EmitenteAcbr& EMITENTE_ACBR();
DestinatarioAcbr& DESTINATARIO_ACBR();
void LimpaEmitenteAcbr();
void LimpaDestinatarioAcbr();

// Held for the length of an action that defines the certificate: the issuer,
// its password with it, leaves memory when the action ends, however it ends.
struct SenhaApagadaAoSair {
    SenhaApagadaAoSair() = default;
    SenhaApagadaAoSair(const SenhaApagadaAoSair&) = delete;
    SenhaApagadaAoSair& operator=(const SenhaApagadaAoSair&) = delete;
    ~SenhaApagadaAoSair() { LimpaEmitenteAcbr(); }
};

// Fills EMITENTE_ACBR from the firm EMP_COD = codigo; false, after telling the
// operator (error icon), when the firm is missing or lacks what the note needs.
bool CarregaEmitenteNFe(const QString& codigo);
// Fills DESTINATARIO_ACBR from the customer ("C") or supplier ("F") of that
// code; false when the register lacks the row (no message) or what the note
// needs (a message). Any other type loads nothing and gives true.
bool CarregaDestinatarioNFe(const QString& codigo, const QString& tipo);

// An address split into street and house number: the number is the run of
// digits at its end, at most the last 10 characters; the street is the address
// without it. An address that does not end in a digit has an empty number and
// is the street whole.
struct RuaENumero {
    QString rua;
    QString numero;
};
RuaENumero SeparaNumeroEndereco(const QString& endereco);

// The same split for the data file: "S/N" when there is no number, the street
// made plain and upper case.
RuaENumero SeparaRuaENumero(const QString& endereco);

} // namespace nfe::transmission
