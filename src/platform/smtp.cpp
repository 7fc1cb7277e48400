/*
 * Checks a whole message before opening any connection, then hands it to libcurl as one
 * authenticated SMTP exchange. EnviaSmtp returns at the first fault with only the error text set;
 * after that point there is a single way out, which also wipes the password and frees the libcurl
 * objects. The helpers clean, judge and encode the text that goes into header lines. Recipients
 * travel twice: in the envelope, which decides delivery, and in the To and Cc headers, which the
 * reader sees.
 */
#include "smtp.h"

#include "curl.h"
#include "instalacao.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace platform {
namespace {
// A CR or LF inside a value would end its header line and let the rest pass as another header.
QString semQuebras(QString s)
{
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}

// Printable ASCII goes out unchanged; one character outside 0x20 to 0x7e makes the whole text go
// as base64 words. 45 bytes become 60 base64 characters, and the 12 of "=?UTF-8?B?" and "?=" make
// 72, within the 75 that RFC 2047 allows a word.
QByteArray cabecalhoCodificado(const QString& texto)
{
    bool ascii = true;
    for (QChar c : texto)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            ascii = false;
    if (ascii)
        return texto.toLatin1();
    // RFC 2047 encoded words of at most 45 bytes of UTF-8 each, never splitting a character.
    QByteArray saida;
    QByteArray pedaco;
    // Closes the current piece as one encoded word. Later words start on a folded line, and
    // readers drop the blank between adjacent encoded words, so the text joins up again.
    auto fecha = [&] {
        if (pedaco.isEmpty())
            return;
        if (!saida.isEmpty())
            saida += "\r\n ";
        saida += "=?UTF-8?B?" + pedaco.toBase64() + "?=";
        pedaco.clear();
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        QString um(texto[i]);
        // A character outside the basic plane takes two QChars; converting them one by one would
        // lose it, so the pair is converted together.
        if (texto[i].isHighSurrogate() && i + 1 < texto.size())
            um += texto[++i];
        const QByteArray b = um.toUtf8();
        // With 44 bytes held, a two-byte "ã" would make 46, so the piece is closed first and "ã"
        // opens the next one.
        if (pedaco.size() + b.size() > 45)
            fecha();
        pedaco += b;
    }
    fecha();
    return saida;
}

// "Nome: <a>, <b>, ..." folded so that no line passes 78 characters (servers
// refuse lines past 998).
QByteArray listaDeEnderecos(const char* nome, const QStringList& enderecos)
{
    QByteArray linha = QByteArray(nome) + ":";
    qsizetype tamanho = linha.size();
    for (qsizetype i = 0; i < enderecos.size(); ++i) {
        const QByteArray e = "<" + enderecos[i].toUtf8() + ">" + (i + 1 < enderecos.size() ? "," : "");
        // The 1 is the blank before the address; the comma is already part of e. The first address
        // stays beside the header name, and an address is never split.
        if (tamanho + 1 + e.size() > 78 && i > 0) {
            linha += "\r\n";
            // The new line starts with the blank added below, which marks it as a continuation of
            // the same header and is counted there.
            tamanho = 0;
        }
        linha += " " + e;
        tamanho += 1 + e.size();
    }
    return linha;
}

// Text that is not a number, zero or a negative number falls back to the default of 120 seconds.
int segundosTotal()
{
    bool ok = false;
    const int v = Instalacao::valor(chaves::TempoTotalSmtp).trimmed().toInt(&ok);
    return ok && v > 0 ? v : chaves::TempoTotalSmtpPadrao;
}
} // namespace

// Judges the trimmed text, but quotes what was given, without line breaks and cut to 60
// characters, so that the message stays on one short line.
QString MotivoEnderecoEmailInvalido(const QString& endereco)
{
    const QString e = endereco.trimmed();
    const QString mostra = QStringLiteral("\"") + semQuebras(endereco).left(60) + QStringLiteral("\"");
    if (e.isEmpty())
        return QStringLiteral("Endereço de e-mail vazio.");
    if (e.size() > 254)
        return QStringLiteral("Endereço de e-mail com mais de 254 caracteres: ") + mostra;
    // Blanks, control characters and these signs would break the "<address>" form or the
    // comma-separated lists built from it.
    for (QChar c : e)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringLiteral("<>,;:\"()[]\\").contains(c))
            return QStringLiteral("Endereço de e-mail inválido: ") + mostra;
    const qsizetype arroba = e.indexOf(u'@');
    // indexOf gives -1 without "@" and 0 without a local part, so <= 0 catches both. In "a@b@c"
    // the first "@" is at 1 and the last at 3, which refuses it.
    if (arroba <= 0 || arroba != e.lastIndexOf(u'@') || arroba == e.size() - 1 || e.endsWith(u'.')
        || e.mid(arroba + 1).startsWith(u'.'))
        return QStringLiteral("Endereço de e-mail inválido: ") + mostra;
    return {};
}

ResultadoSmtp EnviaSmtp(const MensagemSmtp& m)
{
    ResultadoSmtp r;
    const QString servidor = semQuebras(m.servidor).trimmed();
    if (servidor.isEmpty()) {
        r.erro = QStringLiteral("O servidor de envio de e-mail (SMTP) não está configurado.");
        return r;
    }
    // The server text becomes part of the URL, where "/" would start a path and "@" would end a
    // user name.
    if (!MotivoEnderecoInvalido(servidor).isEmpty() || servidor.contains(u'/') || servidor.contains(u'@')) {
        r.erro = QStringLiteral("O servidor de envio de e-mail (SMTP) é inválido: \"") + servidor.left(60)
               + QStringLiteral("\".");
        return r;
    }
    const QString de = semQuebras(m.usuario).trimmed();
    if (const QString motivo = MotivoEnderecoEmailInvalido(de); !motivo.isEmpty()) {
        r.erro = QStringLiteral("Conta de e-mail (remetente): ") + motivo;
        return r;
    }
    QStringList para, copia, todos;
    for (const auto& [lista, destino] : {std::pair{&m.para, &para}, std::pair{&m.copia, &copia}})
        for (const QString& a : *lista) {
            const QString e = semQuebras(a).trimmed();
            if (const QString motivo = MotivoEnderecoEmailInvalido(e); !motivo.isEmpty()) {
                r.erro = motivo;
                return r;
            }
            *destino << e;
            todos << e;
        }
    if (todos.isEmpty()) {
        r.erro = QStringLiteral("Nenhum destinatário informado para o e-mail.");
        return r;
    }
    const QString responder = semQuebras(m.responderPara).trimmed();
    if (!responder.isEmpty())
        if (const QString motivo = MotivoEnderecoEmailInvalido(responder); !motivo.isEmpty()) {
            r.erro = QStringLiteral("Responder para: ") + motivo;
            return r;
        }
    for (const QString& anexo : m.anexos) {
        const QFileInfo f(anexo);
        if (!f.exists()) {
            r.erro = QStringLiteral("Arquivo anexo não encontrado: ") + semQuebras(anexo);
            return r;
        }
        if (!f.isFile() || !f.isReadable()) {
            r.erro = QStringLiteral("O anexo não é um arquivo que se possa ler: ") + semQuebras(anexo);
            return r;
        }
    }

    QString host = servidor;
    int porta = PortaSmtpPadrao;
    // "mail.loja:2525" gives host "mail.loja" and port 2525. Text after the last colon that is no
    // number from 1 to 65535 is an error, not a reason to use the default port.
    if (const qsizetype dois = servidor.lastIndexOf(u':'); dois > 0) {
        bool ok = false;
        const int p = servidor.mid(dois + 1).toInt(&ok);
        if (!ok || p <= 0 || p > 65535) {
            r.erro = QStringLiteral("A porta do servidor de e-mail (SMTP) é inválida: \"") + servidor.left(60)
                   + QStringLiteral("\".");
            return r;
        }
        host = servidor.left(dois);
        porta = p;
    }

    SessaoCurl sessao(TempoConexaoSmtp, segundosTotal());
    CURL* h = sessao.handle();
    const QByteArray url = "smtp://" + host.toUtf8() + ':' + QByteArray::number(porta);
    const QByteArray deBytes = "<" + de.toUtf8() + ">";
    const QByteArray usuario = m.usuario.trimmed().toUtf8();
    // A separate copy of the password, so that it can be overwritten after the exchange without
    // touching the caller's message.
    QByteArray senha = m.senha.toUtf8();
    curl_slist* rcpt = nullptr;
    curl_slist* cabecalhos = nullptr;
    curl_mime* mime = nullptr;
    if (h) {
        sessao.limitaProtocolos("smtp");
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, senha.constData());
        curl_easy_setopt(h, CURLOPT_MAIL_FROM, deBytes.constData());
        for (const QString& e : todos)
            rcpt = curl_slist_append(rcpt, ("<" + e.toUtf8() + ">").constData());
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);

        auto adiciona = [&](const QByteArray& linha) { cabecalhos = curl_slist_append(cabecalhos, linha.constData()); };
        adiciona("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
        adiciona("From: " + deBytes);
        adiciona(listaDeEnderecos("To", para));
        if (!copia.isEmpty())
            adiciona(listaDeEnderecos("Cc", copia));
        if (!responder.isEmpty())
            adiciona("Reply-To: <" + responder.toUtf8() + ">");
        // Line breaks go first: left in, they would count as non-printable and force an otherwise
        // plain subject into encoded words.
        adiciona("Subject: " + cabecalhoCodificado(semQuebras(m.assunto)));
        adiciona("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@"
                 + host.toUtf8() + ">");
        adiciona("MIME-Version: 1.0");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);

        mime = curl_mime_init(h);
        curl_mimepart* texto = curl_mime_addpart(mime);
        const QByteArray corpo = m.corpo.toUtf8();
        // libcurl copies these bytes, which it must, since corpo ends with this block and the
        // transfer runs after it.
        curl_mime_data(texto, corpo.constData(), static_cast<size_t>(corpo.size()));
        curl_mime_type(texto, "text/plain; charset=utf-8");
        curl_mime_encoder(texto, "quoted-printable");
        for (const QString& anexo : m.anexos) {
            curl_mimepart* parte = curl_mime_addpart(mime);
            // Only the path is stored here; the file is read during the transfer. This call also
            // sets the name shown to the recipient, so the explicit name has to come after it.
            curl_mime_filedata(parte, QFile::encodeName(anexo).constData());
            curl_mime_filename(parte, QFileInfo(anexo).fileName().toUtf8().constData());
            curl_mime_type(parte, "application/octet-stream");
            curl_mime_encoder(parte, "base64");
        }
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime);
    }
    r.erro = sessao.executa();
    senha.fill('\0');
    // The handle holds its own copy of the password, so that one is replaced too.
    if (h)
        curl_easy_setopt(h, CURLOPT_PASSWORD, "");
    r.enviado = r.erro.isEmpty();
    r.semConexao = !r.enviado && sessao.semConexao();
    // libcurl keeps pointers to the MIME tree and both lists rather than copies, so they can be
    // freed only after the transfer. Freeing a null list does nothing, which covers the case
    // without a handle.
    if (mime)
        curl_mime_free(mime);
    curl_slist_free_all(rcpt);
    curl_slist_free_all(cabecalhos);
    return r;
}

} // namespace platform
