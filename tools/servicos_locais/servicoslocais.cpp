/*
 * Plays the local services of a program over HTTP on the loopback address: slip numbering, the
 * slip page, the NFS-e service and a geocoder. chegou gathers a socket's bytes into one request,
 * atende applies the fault options and routes by method and path, and responde writes the answer
 * and closes the connection. The control paths starting with /_ are served ahead of the fault
 * options, so a silent or failing server can still be set right. Both slip routes reach
 * numeraLinhas, which needs the transaction its callers open. The services share one log,
 * m_registro.
 */
#include "servicoslocais.h"

#include "febraban.h"

#include "core/conexao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace {
qint64 centavosDe(const QString& texto)
{
    // "150.00" (the server's text of a double(19,2)) in cents, without binary arithmetic.
    QString t = texto.trimmed();
    // The sign comes off first, because the whole part of "-0.50" is zero and would lose it.
    bool negativo = t.startsWith(u'-');
    if (negativo)
        t.remove(0, 1);
    const qsizetype ponto = t.indexOf(u'.');
    const QString inteiros = ponto < 0 ? t : t.left(ponto);
    // Padded and then cut to two places, never rounded: "7.5" gives 750 cents and "7.509" the
    // same.
    const QString casas = (ponto < 0 ? QString() : t.mid(ponto + 1)).leftJustified(2, u'0').left(2);
    const qint64 c = inteiros.toLongLong() * 100 + casas.toLongLong();
    return negativo ? -c : c;
}
} // namespace

ServicosLocais::ServicosLocais(core::Conexao& cx, QObject* parent)
    : QObject(parent)
    , m_cx(cx)
    , m_servidor(new QTcpServer(this))
{
    connect(m_servidor, &QTcpServer::newConnection, this, &ServicosLocais::novaConexao);
}

ServicosLocais::~ServicosLocais() = default;

// Port 0 lets the system choose; porta() then tells which one it took.
bool ServicosLocais::escuta(quint16 porta) { return m_servidor->listen(QHostAddress::LocalHost, porta); }

quint16 ServicosLocais::porta() const { return m_servidor->serverPort(); }

// Replaces the whole set: a key left out returns to its default, so an empty object ends all
// faults. For numera, -1 sets no limit and 0 numbers nothing.
void ServicosLocais::defineOpcoes(const QJsonObject& o)
{
    m_numera = o.value("numera").toInt(-1);
    m_naoNumera.clear();
    // The order numbers may come as JSON numbers or as text.
    for (const auto v : o.value("naoNumera").toArray())
        m_naoNumera.insert(v.toVariant().toLongLong());
    m_esperaMs = o.value("esperaMs").toInt(0);
    m_status = o.value("status").toInt(200);
    m_desliga = o.value("desliga").toBool(false);
    m_cala = o.value("cala").toBool(false);
    m_preenche = o.value("preenchePagina").toInt(0);
    m_nfse.defineOpcoes(o);
    m_geocode = o.value("geocode").toObject();
    m_geocodeChave = o.value("geocodeChave").toString();
    m_geocodePreenche = o.value("geocodePreenche").toInt(0);
}

void ServicosLocais::novaConexao()
{
    // One signal can stand for several waiting connections, hence the loop.
    while (QTcpSocket* s = m_servidor->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { chegou(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_recebido.remove(s);
            // The socket is still sending its signal here, so it may only be deleted later.
            s->deleteLater();
        });
    }
}

void ServicosLocais::chegou(QTcpSocket* s)
{
    // A request can arrive in pieces; the buffer holds them until the headers and the announced
    // body are complete.
    QByteArray& dados = m_recebido[s];
    dados += s->readAll();
    const qsizetype fimCab = dados.indexOf("\r\n\r\n");
    if (fimCab < 0)
        return;
    const QList<QByteArray> linhas = dados.left(fimCab).split('\n');
    qsizetype tamanho = 0;
    // Without this header the body counts as empty. 15 is the length of "content-length:".
    for (const QByteArray& l : linhas)
        if (l.toLower().startsWith("content-length:"))
            tamanho = l.mid(15).trimmed().toLongLong();
    if (dados.size() < fimCab + 4 + tamanho)
        return;
    const QList<QByteArray> pedido = linhas.value(0).trimmed().split(' ');
    const QByteArray corpo = dados.mid(fimCab + 4, tamanho);
    const QByteArray cabecalhos = dados.left(fimCab);
    // Emptied before atende: the answer can disconnect the socket at once, which removes the entry
    // that dados refers to. Bytes beyond the first request go with it.
    dados.clear();
    atende(s, pedido.value(0), pedido.value(1), corpo, cabecalhos);
}

void ServicosLocais::responde(QTcpSocket* s, int status, const QByteArray& corpo, const QByteArray& tipo)
{
    s->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Erro") + "\r\nContent-Type: "
             + tipo + "\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n"
             + corpo);
    s->flush();
    // Closes only after the pending bytes are written, in contrast to abort().
    s->disconnectFromHost();
}

void ServicosLocais::atende(QTcpSocket* s, const QByteArray& metodo, const QByteArray& alvo, const QByteArray& corpo,
                            const QByteArray& cabecalhos)
{
    const QUrl url(QString::fromUtf8(alvo));
    const QString caminho = url.path();
    if (caminho == "/_opcoes" && metodo == "POST") {
        defineOpcoes(QJsonDocument::fromJson(corpo).object());
        return responde(s, 200, "ok");
    }
    if (caminho == "/_registro" && metodo == "GET")
        return responde(s, 200, m_registro.join(u'\n').toUtf8());
    if (caminho == "/_registro/limpa" && metodo == "POST") {
        m_registro.clear();
        return responde(s, 200, "ok");
    }
    if (caminho == "/_nfse" && metodo == "GET")
        return responde(s, 200, QJsonDocument(m_nfse.pedidos()).toJson(QJsonDocument::Compact),
                        "application/json");
    if (caminho == "/_nfse/limpa" && metodo == "POST") {
        m_nfse.limpa();
        return responde(s, 200, "ok");
    }
    // Only the last part of the path counts for the slip pages, in any case of letters.
    const QString pagina = caminho.section(u'/', -1).toLower();
    const bool geocode = metodo == "GET" && caminho.endsWith(QStringLiteral("/geocode/v1/xml"));
    const QString linhaRegistro = QString::fromUtf8(metodo) + u' ' + (geocode ? QString::fromUtf8(alvo) : caminho);
    // The faults have a fixed order: silence, then the wait, the cut connection and the status, so
    // the wait also delays a cut or an error. Silence, a cut or an error status each end the
    // request before a service does any work.
    if (m_cala) {
        m_registro << linhaRegistro + QStringLiteral(" cala");
        return;   // the client gives up; the socket goes when it disconnects
    }
    // This sleeps in the event loop's thread, so other connections wait as well.
    if (m_esperaMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_esperaMs));
    if (m_desliga) {
        m_registro << linhaRegistro + QStringLiteral(" desliga");
        s->abort();
        return;
    }
    if (m_status != 200) {
        m_registro << linhaRegistro + QStringLiteral(" status=%1").arg(m_status);
        return responde(s, m_status, "Internal Server Error");
    }
    if (metodo == "POST" && ServicoNfse::eDoServico(caminho)) {
        QByteArray resposta;
        QString linha;
        // The NFS-e service makes its own log line, with operation, ctr and outcome.
        const int status = m_nfse.atende(caminho, cabecalhos, corpo, resposta, linha);
        m_registro << linha;
        return responde(s, status, resposta, status == 200 ? "text/xml; charset=utf-8" : "text/plain; charset=utf-8");
    }
    if (geocode) {
        m_registro << linhaRegistro;
        return geocodifica(s, url);
    }
    QString empresa = QUrlQuery(url).queryItemValue("empresa");
    if (metodo == "POST" && (pagina == "geralinha.php" || pagina == "geralinha2.php")) {
        // The names cross: geralinha.php numbers BOLETO2 for company 1 by default, geralinha2.php
        // numbers BOLETO for company 2, while among the slip pages the one ending in 2 shows
        // BOLETO2.
        const bool primeira = pagina == "geralinha.php";
        if (empresa.isEmpty())
            empresa = primeira ? "1" : "2";
        return responde(s, 200, numera(primeira ? "BOLETO2" : "BOLETO", empresa, linhaRegistro));
    }
    if (metodo == "GET" && (pagina == "boleto_bradesco.php" || pagina == "boleto_bradesco2.php")) {
        // The leading line feed ties the match to the start of a header line.
        const bool imprime = cabecalhos.toLower().contains("\nx-fila-impressao: 1");
        return responde(s, 200,
                        paginaBoleto(pagina == "boleto_bradesco2.php" ? "BOLETO2" : "BOLETO",
                                     linhaRegistro + (imprime ? QStringLiteral(" imprime") : QString()), imprime),
                        "text/html; charset=utf-8");
    }
    m_registro << linhaRegistro + QStringLiteral(" 404");
    responde(s, 404, "not found");
}

// Gives a number, typeable line and bar code to the rows that fit condicao and returns how many.
// It needs an open transaction, since FOR UPDATE holds the rows only until that ends. tabela and
// condicao go into the SQL as text and come from constants in the callers; values are bound.
int ServicosLocais::numeraLinhas(const QString& tabela, const QString& empresa, const QString& condicao,
                                 QStringList& marcados, QStringList& numerados)
{
    // Rows with status E sort last, so one is used only when the company has no other. With no row
    // at all, agency and account become zeros in the free field.
    const core::Registros cfg = m_cx.consulta(
        "SELECT boleto_agencia, boleto_conta, boleto_carteira FROM CONFIGURA_BOLETO WHERE boleto_empresa = ? "
        "ORDER BY (boleto_conf_status = 'E'), id LIMIT 1",
        {empresa});
    QString agencia, conta, carteira;
    if (!cfg.vazio()) {
        agencia = cfg.texto("boleto_agencia");
        conta = cfg.texto("boleto_conta");
        carteira = cfg.texto("boleto_carteira");
    }
    if (carteira.trimmed().isEmpty())
        carteira = "09";
    core::Registros r = m_cx.consulta("SELECT id, id_pedido, nossonum, CAST(valor AS CHAR) AS v, data_vencimento FROM "
                                      + tabela + " WHERE " + condicao + " ORDER BY id_pedido, id FOR UPDATE");
    int feitos = 0;
    for (; !r.eof(); r.proximo()) {
        const qlonglong idPedido = r.campo("id_pedido").toLongLong();
        marcados << QString::number(idPedido);
        // A row passed over stays in marcados, so the log shows the difference: with a limit of 1
        // and orders 7 and 9, marcados holds both and numerados only 7.
        if (m_naoNumera.contains(idPedido) || (m_numera >= 0 && feitos >= m_numera))
            continue;
        // A number already there is kept and only the line and bar code are made again. Order 123
        // with carteira 09 gets 00000000123-9.
        QString nosso = r.texto("nossonum").trimmed();
        const QString numero = QString::number(idPedido).rightJustified(11, u'0').right(11);
        if (nosso.isEmpty())
            nosso = numero + u'-' + febraban::DigitoNossoNumeroBradesco(carteira, numero);
        const QString livre = febraban::CampoLivreBradesco(agencia, carteira, nosso.left(nosso.indexOf(u'-') < 0
                                                                                             ? nosso.size()
                                                                                             : nosso.indexOf(u'-')),
                                                           conta);
        // An invalid due date gives an empty bar code and an empty line, and the printing queue
        // passes over such a row.
        const QString cb = febraban::CodigoDeBarras("237", r.campo("data_vencimento").toDate(), centavosDe(r.texto("v")
                                                        .replace(u',', u'.')), livre);
        // Only X turns into b, so numera does not pick the row twice, and a row with another mark
        // keeps it.
        m_cx.executa("UPDATE " + tabela + " SET nossonum = ?, linha = ?, codbarra = ?, selecao = "
                         "IF(selecao = 'X', 'b', selecao) WHERE id = ?",
                     {nosso, febraban::LinhaDigitavel(cb), cb, r.campo("id")});
        numerados << QString::number(idPedido);
        ++feitos;
    }
    return feitos;
}

QByteArray ServicosLocais::numera(const QString& tabela, const QString& empresa, const QString& linhaRegistro)
{
    QStringList marcados, numerados;
    core::Transacao t(m_cx);
    const int feitos = numeraLinhas(tabela, empresa, QStringLiteral("selecao = 'X'"), marcados, numerados);
    // Committed before the answer, so the client finds the numbers in place once it reads OK.
    t.commit();
    m_registro << linhaRegistro + QStringLiteral(" marcados=") + marcados.join(u',') + QStringLiteral(" numerados=")
                      + numerados.join(u',');
    return "OK " + QByteArray::number(feitos);
}

void ServicosLocais::geocodifica(QTcpSocket* s, const QUrl& url)
{
    const QUrlQuery consulta(url);
    const QString q = consulta.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    const QString chave = consulta.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    const QString preenche = m_geocodePreenche > 0
        ? QStringLiteral("<preenche>") + QString(m_geocodePreenche, u'x') + QStringLiteral("</preenche>")
        : QString();
    const QString cabeca = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response>");
    if (!m_geocodeChave.isEmpty() && chave != m_geocodeChave)
        return responde(s, 401,
                        (cabeca + QStringLiteral("<status><code>401</code><message>invalid API key</message></status>")
                         + preenche + QStringLiteral("</response>"))
                            .toUtf8(),
                        "application/xml; charset=utf-8");
    // The address must match a key exactly. Text is sent as it stands, an object supplies lat and
    // lng, which must be JSON strings, and anything else answers with no results.
    const QJsonValue canned = m_geocode.value(q);
    QString resposta;
    if (canned.isString()) {
        resposta = canned.toString() + preenche;
    } else if (canned.isObject()) {
        const QJsonObject p = canned.toObject();
        // The bounds carry lat and lng of their own ahead of the geometry, so a client that takes
        // the first lat gets 1.5.
        resposta = cabeca
            + QStringLiteral("<results><result><bounds><northeast><lat>1.5</lat><lng>2.5</lng></northeast>"
                             "<southwest><lat>-1.5</lat><lng>-2.5</lng></southwest></bounds>"
                             "<formatted>%1</formatted><geometry><lat>%2</lat><lng>%3</lng></geometry></result>"
                             "</results>")
                  .arg(q.toHtmlEscaped(), p.value("lat").toString(), p.value("lng").toString())
            + preenche
            + QStringLiteral("<status><code>200</code><message>OK</message></status><total_results>1</total_results>"
                             "</response>");
    } else {
        resposta = cabeca + QStringLiteral("<results></results>") + preenche
            + QStringLiteral("<status><code>200</code><message>OK</message></status><total_results>0</total_results>"
                             "</response>");
    }
    responde(s, 200, resposta.toUtf8(), "application/xml; charset=utf-8");
}

QByteArray ServicosLocais::paginaBoleto(const QString& tabela, const QString& linhaRegistro, bool imprime)
{
    QStringList esperando, numerados;
    core::Transacao t(m_cx);
    // The slips waiting for the page get their numbers first.
    numeraLinhas(tabela, tabela == u"BOLETO2" ? QStringLiteral("1") : QStringLiteral("2"),
                 QStringLiteral("confirmado IN ('N', 'U') AND (nossonum IS NULL OR nossonum = '')"), esperando,
                 numerados);
    // A load for printing takes the first slip of the queue that is ready out
    // of it in the same statement that picks it, so two pages never show one
    // queued slip; any other load shows the last slip pointed out ("U"), else
    // the first queued one, and takes nothing.
    const QString colunas = QStringLiteral("id, id_pedido, sacado, endereco, cidade, linha, nossonum, "
                                           "CAST(valor AS CHAR) AS v");
    core::Registros r;
    bool daFila = false;
    // LAST_INSERT_ID(id) keeps the chosen id for this connection, so the SELECT below finds that
    // very row.
    if (imprime && m_cx.executa("UPDATE " + tabela + " SET confirmado = 'S', id = LAST_INSERT_ID(id) WHERE "
                                "confirmado = 'N' AND linha IS NOT NULL AND linha <> '' ORDER BY id LIMIT 1") == 1) {
        r = m_cx.consulta("SELECT " + colunas + " FROM " + tabela + " WHERE id = LAST_INSERT_ID()");
        daFila = !r.vazio();
    }
    if (!daFila && !imprime) {
        r = m_cx.consulta("SELECT " + colunas + " FROM " + tabela + " WHERE confirmado = 'U' ORDER BY id DESC LIMIT 1");
        if (r.vazio())
            r = m_cx.consulta("SELECT " + colunas + " FROM " + tabela + " WHERE confirmado = 'N' ORDER BY id LIMIT 1");
    }
    t.commit();
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
    if (!r.vazio()) {
        // A slip without its typeable line shows only name, address and amount.
        const bool pronta = !r.texto("linha").trimmed().isEmpty();
        html += QStringLiteral("<p id=\"sacado\" style=\"white-space: pre\">%1</p><p id=\"endereco\" "
                               "style=\"white-space: pre\">%2</p><p id=\"valor\">%3</p>")
                    .arg(r.texto("sacado").toHtmlEscaped(), r.texto("endereco").toHtmlEscaped(), r.texto("v"));
        if (pronta)
            html += QStringLiteral("<p id=\"cidade\" style=\"white-space: pre\">%1 CEP</p><p id=\"nossonum\">%2</p>"
                                   "<p id=\"linha\">%3</p>")
                        .arg(r.texto("cidade").toHtmlEscaped(), r.texto("nossonum").toHtmlEscaped(),
                             r.texto("linha").toHtmlEscaped());
    }
    if (m_preenche > 0)
        html += QStringLiteral("<p id=\"preenche\">") + QString(m_preenche, u'x') + QStringLiteral("</p>");
    html += QStringLiteral("</body></html>");
    // The word fila appears only when this load took the slip out of the queue.
    m_registro << linhaRegistro + QStringLiteral(" mostrou=") + (r.vazio() ? QString() : r.texto("id_pedido"))
                      + (daFila ? QStringLiteral(" fila") : QString()) + QStringLiteral(" numerados=")
                      + numerados.join(u',');
    return html.toUtf8();
}
