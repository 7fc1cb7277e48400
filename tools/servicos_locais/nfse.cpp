/*
 * Answers the three SOAP operations of a municipal invoice service and keeps a record of each
 * request. ServicoNfse::atende takes the operation from the path, lets confereCorpo compare the
 * body line by line with the layout of elementosDe, and answers with a filled template, a fault or
 * a plain error. An issue stores its key in m_emitidas, which queries and cancellations read, so a
 * query gets the link only after an issue of the same ctr. Setting the options leaves those keys
 * and the record as they are.
 */
#include "nfse.h"

#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

QString operacaoDoCaminho(const QString& caminho)
{
    if (caminho == u"/issqn/wservice/wsnfeenvia.php")
        return QStringLiteral("EnvNfe");
    if (caminho == u"/issqn/wservice/wsnfeconsulta.php")
        return QStringLiteral("ConsultaNfe");
    if (caminho == u"/issqn/wservice/wsnfecancela.php")
        return QStringLiteral("CancelaNfe");
    // The empty name marks an unknown page, which atende refuses before it asks for any layout.
    return {};
}

// The elements the service expects, in their order.
QStringList elementosDe(const QString& operacao)
{
    const QStringList cabeca {"usuario", "pass", "prf", "usr", "ctr"};
    if (operacao == u"ConsultaNfe")
        return cabeca + QStringList {"tipo"};
    if (operacao == u"CancelaNfe")
        return cabeca + QStringList {"tipo", "obs"};
    QStringList l = cabeca;
    l << "cnpj" << "cnpjn" << "ie" << "im" << "lgr" << "num" << "cpl" << "bai" << "cid" << "est" << "cep" << "fon"
      << "mail" << "dat";
    // These go number by number (f1n, f1d, f1v, f2n), while serie writes a whole run of one name
    // (item1, item2, item3) before the next.
    for (int i = 1; i <= 6; ++i)
        l << QStringLiteral("f%1n").arg(i) << QStringLiteral("f%1d").arg(i) << QStringLiteral("f%1v").arg(i);
    const auto serie = [&l](const char* p, int de, int ate) {
        for (int i = de; i <= ate; ++i)
            l << QString::fromLatin1(p) + QString::number(i);
    };
    serie("item", 1, 3);
    serie("aliq", 1, 3);
    serie("val", 1, 3);
    l << "loc" << "ret" << "txt" << "val" << "valtrib" << "iss" << "issret" << "desci" << "desco" << "binss"
      << "birrf" << "bcsll" << "bpis" << "bcofins" << "ainss" << "airrf" << "acsll" << "apis" << "acofins" << "inss"
      << "irrf" << "csll" << "pis" << "cofins";
    // Items 4 to 8 come after the totals and not beside 1 to 3; confereCorpo compares by position,
    // so the split has to stay.
    serie("item", 4, 8);
    serie("aliq", 4, 8);
    serie("val", 4, 8);
    serie("iteser", 1, 8);
    serie("alqser", 1, 8);
    serie("valser", 1, 8);
    l << "paisest" << "ssrecbr" << "ssanexo" << "ssdtini";
    return l;
}

// The value of a request header (the first of that name); empty optional when absent.
std::optional<QByteArray> cabecalho(const QByteArray& cabecalhos, const QByteArray& nome)
{
    // Splitting at LF leaves a CR on each line, which trimmed() removes. A header present without
    // a value gives an empty array and not nullopt, a difference the SOAPAction check relies on.
    for (const QByteArray& linha : cabecalhos.split('\n')) {
        const qsizetype dp = linha.indexOf(':');
        if (dp > 0 && linha.left(dp).trimmed().toLower() == nome.toLower())
            return linha.mid(dp + 1).trimmed();
    }
    return std::nullopt;
}

QByteArray arquivo(const char* nome)
{
    QFile f(QStringLiteral(":/servicos_locais/nfse/") + QString::fromLatin1(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray preenchido(QByteArray modelo, const QHash<QByteArray, QByteArray>& valores)
{
    // The order of a QHash is not fixed, so no value may count on being filled in before another.
    for (auto i = valores.begin(); i != valores.end(); ++i)
        modelo.replace("{" + i.key() + "}", i.value());
    return modelo;
}

QByteArray xmlTexto(const QString& t) { return t.toHtmlEscaped().toUtf8(); }

const char* const Envelope =
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"EnvNfe\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
    "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";

// Why the body is not the operation's request (empty when it is); fills campos.
QString confereCorpo(const QString& operacao, const QByteArray& corpo, QJsonObject& campos)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8(corpo);
    if (utf8.hasError())
        return QStringLiteral("corpo fora do UTF-8");
    // Looked for before the split, where a final line break would only show up as a wrong line
    // count.
    if (texto.endsWith(u'\n'))
        return QStringLiteral("a ultima linha termina em quebra de linha");
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    for (const QString& l : linhas)
        if (l.contains(u'\n') || l.contains(u'\r'))
            return QStringLiteral("linha sem CR LF");
    const QStringList esperados = elementosDe(operacao);
    // Seven lines are frame: declaration, envelope, body, operation and three closing tags. A
    // query has 6 elements and so 13 lines, a cancellation 14, an issue 120.
    if (linhas.size() != esperados.size() + 7)
        return QStringLiteral("%1 linhas, esperadas %2").arg(linhas.size()).arg(esperados.size() + 7);
    if (linhas[0] != u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
        return QStringLiteral("declaracao XML");
    if (linhas[1] != QString::fromLatin1(Envelope))
        return QStringLiteral("envelope");
    if (linhas[2] != u"<SOAP-ENV:Body>" || linhas[3] != QStringLiteral("<ns1:") + operacao + u'>')
        return QStringLiteral("operacao");
    const qsizetype n = linhas.size();
    if (linhas[n - 3] != QStringLiteral("</ns1:") + operacao + u'>' || linhas[n - 2] != u"</SOAP-ENV:Body>"
        || linhas[n - 1] != u"</SOAP-ENV:Envelope>")
        return QStringLiteral("fechamento");
    for (qsizetype i = 0; i < esperados.size(); ++i) {
        const QString abre = u'<' + esperados[i] + QStringLiteral(" xsi:type=\"xsd:string\">");
        const QString& l = linhas[4 + i];
        if (!l.startsWith(abre) || !l.endsWith(QStringLiteral("</") + esperados[i] + u'>'))
            return QStringLiteral("elemento %1 (%2)").arg(i + 1).arg(esperados[i]);
    }
    // The whole text as XML: well formed, and the elements' texts.
    QXmlStreamReader xml(corpo);
    int profundidade = 0;
    QString atual;
    QString valor;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++profundidade;
            atual = xml.name().toString();
            valor.clear();
        } else if (xml.isCharacters()) {
            valor += xml.text();
        } else if (xml.isEndElement()) {
            // Envelope, body and operation are depths 1 to 3, so the operation's elements close at
            // depth 4.
            if (profundidade == 4)
                campos.insert(atual, valor);
            --profundidade;
        }
    }
    if (xml.hasError())
        return QStringLiteral("XML mal formado: ") + xml.errorString();
    // A name inserted twice keeps one entry, so repetition shows as a smaller count.
    if (campos.size() != esperados.size())
        return QStringLiteral("elementos repetidos");
    const QString usuario = campos.value("usuario").toString();
    if (campos.contains("tipo") && campos.value("tipo").toString() != usuario)
        return QStringLiteral("tipo diferente de usuario");
    if (campos.contains("obs") && campos.value("obs").toString() != usuario)
        return QStringLiteral("obs diferente de usuario");
    return {};
}

} // namespace

void ServicoNfse::defineOpcoes(const QJsonObject& o)
{
    // Each call sets every option anew: a key left out goes back to its default, and a failure
    // whose status is no number counts as 500.
    m_usuario = o.value("nfseUsuario").toString();
    m_senha = o.value("nfseSenha").toString();
    m_semLink = o.value("nfseSemLink").toBool(false);
    m_falhas.clear();
    const QJsonObject falhas = o.value("nfseFalhas").toObject();
    for (auto i = falhas.begin(); i != falhas.end(); ++i)
        m_falhas.insert(i.key(), i.value().toInt(500));
    m_preenche = o.value("nfsePreenche").toInt(0);
}

int ServicoNfse::atende(const QString& caminho, const QByteArray& cabecalhos, const QByteArray& corpo,
                        QByteArray& resposta, QString& linhaRegistro)
{
    const QString operacao = operacaoDoCaminho(caminho);
    QJsonObject pedido;
    pedido.insert("operacao", operacao);
    pedido.insert("caminho", caminho);
    pedido.insert("corpo", QString::fromUtf8(corpo));
    const std::optional<QByteArray> tipo = cabecalho(cabecalhos, "content-type");
    const std::optional<QByteArray> acao = cabecalho(cabecalhos, "soapaction");
    // An absent header is recorded as null, an empty one as an empty string.
    pedido.insert("contentType", tipo ? QString::fromLatin1(*tipo) : QJsonValue());
    pedido.insert("soapAction", acao ? QString::fromLatin1(*acao) : QJsonValue());
    QString motivo;
    QJsonObject campos;
    // The first check that fails gives the reason. campos stays empty until confereCorpo reads the
    // XML, so an earlier refusal is logged with an empty ctr.
    if (operacao.isEmpty())
        motivo = QStringLiteral("pagina desconhecida");
    else if (!tipo || tipo->toLower() != "text/xml; charset=utf-8")
        motivo = QStringLiteral("Content-Type");
    else if (!acao || !(acao->isEmpty() || *acao == "\"\""))
        motivo = QStringLiteral("SOAPAction");
    else
        motivo = confereCorpo(operacao, corpo, campos);
    const QString ctr = campos.value("ctr").toString();
    // Setting either the user or the password turns the check on, and then both must match.
    if (motivo.isEmpty() && (!m_usuario.isEmpty() || !m_senha.isEmpty())
        && (campos.value("usuario").toString() != m_usuario || campos.value("pass").toString() != m_senha))
        motivo = QStringLiteral("usuario ou senha do servico nao conferem");
    pedido.insert("ctr", ctr);
    pedido.insert("campos", campos);
    pedido.insert("valido", motivo.isEmpty());
    pedido.insert("motivo", motivo);
    linhaRegistro = QStringLiteral("POST ") + caminho + u' ' + operacao + QStringLiteral(" ctr=") + ctr;
    // The entry for operation and ctr wins over the one for ctr alone: with "7": 503 and
    // "EnvNfe:7": 500 an issue of 7 gets 500 and a query 503. A forced failure comes before the
    // reason is looked at and before anything is issued.
    int status = m_falhas.value(operacao + u':' + ctr, m_falhas.value(ctr, 200));
    if (status != 200) {
        resposta = "Internal Server Error";
        linhaRegistro += QStringLiteral(" status=%1").arg(status);
    } else if (!motivo.isEmpty()) {
        resposta = preenchido(arquivo("recusa.xml"), {{"MOTIVO", xmlTexto(motivo)}});
        linhaRegistro += QStringLiteral(" recusado=") + motivo;
    } else {
        const QByteArray host = cabecalho(cabecalhos, "host").value_or(QByteArray());
        QHash<QByteArray, QByteArray> valores {{"CTR", xmlTexto(ctr)}, {"HOST", host},
                                               {"PREENCHE", QByteArray(m_preenche, 'x')}};
        if (operacao == u"EnvNfe") {
            // Issuing the same ctr again gives the same key.
            m_emitidas.insert(ctr, QStringLiteral("NF") + ctr);
            valores.insert("CHAVE", xmlTexto(m_emitidas.value(ctr)));
            resposta = preenchido(arquivo("envnfe.xml"), valores);
        } else if (operacao == u"ConsultaNfe") {
            const bool temLink = !m_semLink && m_emitidas.contains(ctr);
            valores.insert("CHAVE", xmlTexto(m_emitidas.value(ctr)));
            resposta = preenchido(arquivo(temLink ? "consultanfe.xml" : "consultanfe_sem_link.xml"), valores);
            linhaRegistro += temLink ? QStringLiteral(" link") : QStringLiteral(" sem-link");
        } else {
            // The key stays in m_emitidas after a cancellation, so a later query still finds it; a
            // ctr never issued gets an empty key.
            valores.insert("CHAVE", xmlTexto(m_emitidas.value(ctr)));
            resposta = preenchido(arquivo("cancelanfe.xml"), valores);
        }
        linhaRegistro += QStringLiteral(" ok");
    }
    // Recorded last, once the status is known, and for refused and failed requests too.
    pedido.insert("status", status);
    m_pedidos.append(pedido);
    return status;
}
