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
class QUrl;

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
//     and one per geocoding request: "GET <path>?<query as received>".
//   POST /_registro/limpa  empties the log.
//   GET /_nfse           the NFS-e requests as JSON (nfse.h); POST /_nfse/limpa empties them.
//
// The municipal NFS-e web service (POST /issqn/wservice/...): nfse.h. The
// options above apply to its pages too; its own options are in nfse.h.
//
// Geocoding (the service's XML interface):
//   GET .../geocode/v1/xml?q=...&key=...   the answer canned for the decoded q:
//     a position (an answer whose first result's <geometry> holds them, after
//     <bounds> corners of other values) or a whole answer text; any other q
//     gets an answer without results. The options (every key optional):
//     { "geocode": { "<q>": {"lat": "-25.4", "lng": "-49.2"} | "<answer text>" },
//       "geocodeChave": "k",     any other key gets a 401 answer
//       "geocodePreenche": n }   every answer carries n more characters
//     esperaMs, status, desliga and cala apply to these requests too.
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
    void geocodifica(QTcpSocket* s, const QUrl& url);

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
    QJsonObject m_geocode;
    QString m_geocodeChave;
    int m_geocodePreenche = 0;
};
