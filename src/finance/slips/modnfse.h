#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

namespace finance::slips {

// The municipal service-invoice (NFS-e) web service: the data of one RPS in
// module fields, the SOAP 1.1 texts of the issue (EnvNfe), the query
// (ConsultaNfe) and the cancellation (CancelaNfe) built from them, and the
// posts to the service's host (CONF_NFSE_SERVIDOR) through the platform's
// HTTP client. Nothing here logs a request: the account's password is one of
// the fields.
inline constexpr const char* CaminhoEnvNfe = "/issqn/wservice/wsnfeenvia.php";
inline constexpr const char* CaminhoConsultaNfe = "/issqn/wservice/wsnfeconsulta.php";
inline constexpr const char* CaminhoCancelaNfe = "/issqn/wservice/wsnfecancela.php";
// The view page of an issued NFS-e, after the service's address.
inline constexpr const char* PaginaVisualizacaoNfse = "/issqn/nfea/index.php?lv=prn&k=";
// The largest answer taken from the service; a longer one is a failed post.
inline constexpr int TamanhoMaximoRespostaNfse = 1024 * 1024;

// The RPS fields: one text per element of the EnvNfe message, by the
// element's name. A field never set is empty; every field keeps its value
// until it is set again or the fields are emptied.
class CamposRps {
public:
    QString valor(const QString& elemento) const { return m_campos.value(elemento); }
    void define(const QString& elemento, const QString& valor) { m_campos.insert(elemento, valor); }
    // Every field empty (the password's text overwritten first).
    void limpa();

private:
    QHash<QString, QString> m_campos;
};
CamposRps& RPS();

// The answer text: the service's raw answer of the last PostEnvNfe, or the
// view link of the last PostConsultaNfe; a failed post leaves it as it was.
QString& RespostaNfse();
// Why the last failed post failed (empty after a post that went through).
const QString& MotivoFalhaNfse();

// The elements of each message, in the order they go out.
const QStringList& ElementosEnvNfe();
const QStringList& ElementosConsultaNfe();
const QStringList& ElementosCancelaNfe();

QString MontaXmlEnvNfe();
QString MontaXmlConsultaNfe();
QString MontaXmlCancelaNfe();

// Each posts the request text (UTF-8) to its path on the service, with the
// headers "Content-Type: text/xml; charset=UTF-8" and an empty "SOAPAction",
// and waits for the answer within the HTTP time-outs. A failure (no answer,
// an answer code other than 2xx, an answer over TamanhoMaximoRespostaNfse,
// no service address) shows "erro" and returns false; the answer text keeps
// its value.
bool PostEnvNfe(const QString& requisicao, QWidget* parent = nullptr);
bool PostConsultaNfe(const QString& requisicao, QWidget* parent = nullptr);
bool PostCancelaNfe(const QString& requisicao, QWidget* parent = nullptr);

// The view link a ConsultaNfe answer gives for the service's address: the
// text after the host name and the view page's marker, up to "</okk>";
// the address and the view page with nothing after "k=" when the marker is
// absent.
QString LinkVisualizacaoNfse(const QString& servidor, const QString& resposta);

} // namespace finance::slips
