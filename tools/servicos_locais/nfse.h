#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The municipal NFS-e web service of the stand-in (see servicoslocais.h):
//   POST /issqn/wservice/wsnfeenvia.php    EnvNfe
//   POST /issqn/wservice/wsnfeconsulta.php ConsultaNfe
//   POST /issqn/wservice/wsnfecancela.php  CancelaNfe
// Each request is checked whole: the headers "Content-Type: text/xml;
// charset=UTF-8" and an empty "SOAPAction", UTF-8, the lines of the SOAP 1.1
// frame ending in CR LF (the last one without), the envelope's attributes in
// their order, the operation matching the path, every element of the
// operation in its order with xsi:type="xsd:string", a well-formed XML text,
// "tipo" (and "obs") equal to "usuario", and the account when one is set.
// A request that passes is answered from the canned files (nfse/*.xml): an
// issue records the NFS-e of its RPS (key "NF" and the eight-digit ctr); a
// query of a recorded RPS answers the view link "http://<Host>/issqn/nfea/
// index.php?lv=prn&amp;k=<key></okk>", of another one an answer without it;
// a cancellation answers its key. A request that fails a check gets a SOAP
// fault naming the check (status 200, as such services do).
class ServicoNfse {
public:
    static bool eDoServico(const QString& caminho) { return caminho.startsWith(QStringLiteral("/issqn/")); }
    // Options (keys of the stand-in's /_opcoes body):
    //   "nfseUsuario", "nfseSenha": the account the requests must carry
    //   "nfseSemLink": true      every query answers without the view link
    //   "nfseFalhas": {"<ctr>": status, "<Operacao>:<ctr>": status}
    //                            answers with that status and does nothing
    //   "nfsePreenche": n        query answers carry n more characters
    void defineOpcoes(const QJsonObject& o);
    // The answer's status and body; linhaRegistro gets what the log records.
    int atende(const QString& caminho, const QByteArray& cabecalhos, const QByteArray& corpo, QByteArray& resposta,
               QString& linhaRegistro);
    // Every request so far: {"operacao", "caminho", "ctr", "valido", "motivo",
    // "status", "contentType", "soapAction", "campos": {element: text}, "corpo"}.
    const QJsonArray& pedidos() const { return m_pedidos; }
    void limpa() { m_pedidos = {}; }

private:
    QString m_usuario, m_senha;
    bool m_semLink = false;
    QHash<QString, int> m_falhas;
    int m_preenche = 0;
    QHash<QString, QString> m_emitidas;   // ctr -> key
    QJsonArray m_pedidos;
};
