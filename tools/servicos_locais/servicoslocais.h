#pragma once

#include "nfse.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace core {
class Conexao;
}

// A stand-in for the local HTTP services the system reaches (the slip
// server): an HTTP/1.1 server on 127.0.0.1 that works on the shared database
// through the project's database layer.
//
// Slip pages:
//   POST .../geralinha.php   (BOLETO2, firm 1)   POST .../geralinha2.php  (BOLETO, firm 2)
//     every slip marked "X" gets its nossonum (id_pedido in eleven digits, "-",
//     the bank-237 check digit over carteira and number; a slip that has one
//     keeps it), its typeable line and its bar code by the FEBRABAN rules for
//     bank 237 (agency, account and carteira of the firm's slip configuration,
//     carteira "09" when it has none), and the mark "b"; in one transaction,
//     the answer sent after the commit. "?empresa=N" names the firm whose
//     configuration is read.
//   GET .../boleto_bradesco.php (BOLETO, firm 2), .../boleto_bradesco2.php (BOLETO2, firm 1)
//     a slip page: first every slip in "N" or "U" without a nossonum is
//     numbered (as above, the numbering options apply). A load for printing
//     (header "X-Fila-Impressao: 1", sent by the print queues) then takes the
//     first slip in "N" that has its line out of the queue ("S") in the same
//     statement that picks it, and shows it (or nothing). Any other load shows
//     the last slip in "U", else the first in "N", and takes nothing. A page
//     of a slip with its line holds "CEP" and the line; one without holds
//     neither. Logged as
//     "GET <path>[ imprime] mostrou=<id_pedido>[ fila] numerados=<id,...>".
//
// Control (for tests and demos; not part of the slip server's pages):
//   POST /_opcoes  JSON body, every key optional:
//     { "numera": -1 | 0 | n,     number every marked slip, none, or at most n
//                                 (lowest id_pedido first) a request
//       "naoNumera": [id_pedido, ...],   slips never numbered (they stay "X")
//       "esperaMs": n,            wait this long before working and answering
//       "status": 500,            answer with this status and do nothing
//       "desliga": true,          close the connection without answering
//       "cala": true,             never answer (until the client leaves)
//       "preenchePagina": n }     slip pages carry n more characters
//     an empty body restores the defaults.
//   GET /_registro       the request log, one line per slip-page request:
//     "<METHOD> <path> marcados=<id,...> numerados=<id,...>"
//   POST /_registro/limpa  empties the log.
//   GET /_nfse           the NFS-e requests as JSON (nfse.h); POST /_nfse/limpa empties them.
//
// The municipal NFS-e web service (POST /issqn/wservice/...): nfse.h. The
// options above apply to its pages too; its own options are in nfse.h.
class ServicosLocais : public QObject {
public:
    explicit ServicosLocais(core::Conexao& cx, QObject* parent = nullptr);
    ~ServicosLocais() override;
    // Listens on 127.0.0.1 (0: a free port); false when it cannot.
    bool escuta(quint16 porta);
    quint16 porta() const;
    void defineOpcoes(const QJsonObject& opcoes);
    const QStringList& registro() const { return m_registro; }

private:
    void novaConexao();
    void chegou(QTcpSocket* s);
    void atende(QTcpSocket* s, const QByteArray& metodo, const QByteArray& alvo, const QByteArray& corpo,
                const QByteArray& cabecalhos);
    void responde(QTcpSocket* s, int status, const QByteArray& corpo,
                  const QByteArray& tipo = "text/plain; charset=utf-8");
    QByteArray numera(const QString& tabela, const QString& empresa, const QString& linhaRegistro);
    int numeraLinhas(const QString& tabela, const QString& empresa, const QString& condicao, QStringList& marcados,
                     QStringList& numerados);
    QByteArray paginaBoleto(const QString& tabela, const QString& linhaRegistro, bool imprime);

    core::Conexao& m_cx;
    QTcpServer* m_servidor;
    QHash<QTcpSocket*, QByteArray> m_recebido;
    QStringList m_registro;
    int m_numera = -1;
    QSet<qlonglong> m_naoNumera;
    int m_esperaMs = 0;
    int m_status = 200;
    bool m_desliga = false;
    bool m_cala = false;
    int m_preenche = 0;
    ServicoNfse m_nfse;
};
