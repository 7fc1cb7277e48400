#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace helpdesk {

// The customer a quick call is written for.
struct ClienteRapido {
    qlonglong codigo = 0;
    QString nome;
    QString telefone;
    QString cidade;
    bool inativo = false;    // CLISTATUS 'I' or CLIINAT 'S'
    bool bloqueado = false;  // CLIBLQD 'S'
};
// The CLIENTES row of the code; none when there is none.
std::optional<ClienteRapido> LeClienteRapido(qlonglong codigo);

// A call already solved, written at once as closed.
struct ChamadoRapido {
    QString empresa;          // EMP_COD of the helpdesk's firm
    qlonglong cliente = 0;
    QString nomeCliente;
    QString cidade;
    QString telefone;
    QString atendente;
    QString tecnico;
    QString tipo;
    QString subtipo;
    QDate abertura;
    QDate fechamento;
    QString relato;
    QString laudo;            // as typed; the closing stamp is added
};
// Inserts the call with the firm's next code (1 for its first call; two
// workstations never take the same code); the code.
qlonglong GravaChamadoRapido(const ChamadoRapido& c, const QDateTime& quando);

} // namespace helpdesk
