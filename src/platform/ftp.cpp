/*
 * Runs FTP operations, one libcurl session per call: enter a folder, list it, download, upload or
 * delete a file. Each operation first builds and checks its URL, so a bad server or name is
 * reported before any connection, then prepares the session, adds its own options and runs it.
 * Failures come back as operator text in ResultadoFtp, with ok set only once the whole operation
 * has succeeded. Transfers stream through callbacks between libcurl and a local file.
 */
#include "ftp.h"

#include "curl.h"
#include "instalacao.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace platform {
namespace {
// A missing, non-numeric, zero or negative setting gives the default. This matters because
// SessaoCurl takes 0 as "no time-out", so a setting of "0" must not reach it.
int segundosFtp(const char* chave, int padrao)
{
    bool ok = false;
    const int v = Instalacao::valor(chave).trimmed().toInt(&ok);
    return ok && v > 0 ? v : padrao;
}

// Either url or erro is filled; callers test erro before they use url.
struct EnderecoFtp {
    QByteArray url;
    QString erro;
};

// "ftp://host:port/" followed by the parts, each percent-encoded; a folder ends in "/".
EnderecoFtp enderecoFtp(const ContaFtp& conta, const QStringList& pasta, const QString& nome = {})
{
    EnderecoFtp e;
    QString servidor = conta.servidor.trimmed();
    if (servidor.isEmpty()) {
        e.erro = QStringLiteral("O servidor FTP não está configurado.");
        return e;
    }
    QString host = servidor;
    int porta = PortaFtpPadrao;
    // Splits at the last colon: "servidor:2121" gives host "servidor" and port 2121. Without a
    // colon the default port stays.
    if (const qsizetype dois = servidor.lastIndexOf(u':'); dois > 0 && !servidor.startsWith(u'[')) {
        bool ok = false;
        porta = servidor.mid(dois + 1).toInt(&ok);
        host = servidor.left(dois);
        // A bad port empties the host, so "servidor:99999" ends in the same error as an invalid
        // host just below.
        if (!ok || porta <= 0 || porta > 65535)
            host.clear();
    }
    // These characters would move the borders of the URL. With "a@b", for example, libcurl would
    // take "a" as the user and connect to "b".
    if (host.isEmpty() || !MotivoEnderecoInvalido(host).isEmpty() || host.contains(u'/') || host.contains(u'@')
        || host.contains(u'?') || host.contains(u'#')) {
        e.erro = QStringLiteral("O servidor FTP é inválido: \"") + servidor.left(60) + QStringLiteral("\".");
        return e;
    }
    QByteArray url = "ftp://" + host.toUtf8() + ":" + QByteArray::number(porta) + "/";
    // Parts are checked raw and then encoded, so a space or "#" in a folder name stays part of
    // that name: {"nfe", "a b"} adds "nfe/a%20b/".
    for (const QString& parte : pasta) {
        if (const QString motivo = MotivoNomeFtpInvalido(parte); !motivo.isEmpty()) {
            e.erro = motivo;
            return e;
        }
        url += QUrl::toPercentEncoding(parte) + "/";
    }
    // Null means "no file" and leaves a folder URL ending in "/". An empty but non-null name still
    // goes through the check and is refused.
    if (!nome.isNull()) {
        if (const QString motivo = MotivoNomeFtpInvalido(nome); !motivo.isEmpty()) {
            e.erro = motivo;
            return e;
        }
        url += QUrl::toPercentEncoding(nome);
    }
    e.url = url;
    return e;
}

// A session with the account, passive mode and only ftp:// allowed.
void preparaSessao(SessaoCurl& s, const ContaFtp& conta, const QByteArray& url, const QByteArray& usuario,
                   const QByteArray& senha)
{
    CURL* h = s.handle();
    // Nothing to set without a handle; executa() will report the failure.
    if (!h)
        return;
    s.limitaProtocolos("ftp");
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr);   // passive
    // Tries the extended passive command first; libcurl falls back to PASV when the server does
    // not accept it.
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
    // One CWD per URL part, starting from the login folder: "/nfe/saida/" sends CWD nfe, then CWD
    // saida. ApagaArquivoFtp() relies on this, since its DELE names the file without a folder.
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
    Q_UNUSED(conta);
}

// The operator's text for a failed exchange.
QString motivoFtp(const SessaoCurl& s, const QString& descricao)
{
    // Must come before the switch: a time-out while connecting has the same code as one in
    // mid-transfer, and only semConexao() tells them apart.
    if (s.semConexao())
        return QStringLiteral("Não foi possível conectar ao servidor FTP (") + descricao + QStringLiteral(").");
    switch (s.codigo()) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor FTP recusou o usuário ou a senha.");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("Não foi possível entrar na pasta do servidor FTP (") + descricao
             + QStringLiteral(").");
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("O arquivo não existe no servidor FTP (") + descricao + QStringLiteral(").");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor FTP não respondeu a tempo; a transferência foi interrompida (")
             + descricao + QStringLiteral(").");
    default:
        return QStringLiteral("A transferência com o servidor FTP falhou (") + descricao + QStringLiteral(").");
    }
}

// Keeps the account's user and password as UTF-8 bytes, so the pointers given to libcurl stay
// valid while the options are set.
struct Contexto {
    ContaFtp conta;
    QByteArray usuario, senha;
    explicit Contexto(const ContaFtp& c) : conta(c), usuario(c.usuario.toUtf8()), senha(c.senha.toUtf8()) {}
};

// What gravaNoArquivo() gets through libcurl's user pointer. It does not own the file; binario
// carries the reason for a stop back to BaixaArquivoFtp().
struct Baixando {
    QSaveFile* arquivo;
    bool texto;
    bool binario = false;
};

// Any return other than the size received makes libcurl end the transfer with a write error. That
// is how both a NUL byte in a text download and a short write to disk stop it.
size_t gravaNoArquivo(char* dados, size_t tamanho, size_t quantos, void* contexto)
{
    auto* b = static_cast<Baixando*>(contexto);
    const qint64 n = static_cast<qint64>(tamanho * quantos);
    if (b->texto && QByteArrayView(dados, n).contains('\0')) {
        b->binario = true;   // a text transfer of a file that is no text
        return 0;
    }
    return b->arquivo->write(dados, n) == n ? tamanho * quantos : 0;
}

// A count of 0 at the end of the file tells libcurl the upload is complete, so a read error (-1)
// must become an abort; otherwise it could not be told from data.
size_t leDoArquivo(char* destino, size_t tamanho, size_t quantos, void* arquivo)
{
    auto* f = static_cast<QFile*>(arquivo);
    const qint64 n = f->read(destino, static_cast<qint64>(tamanho * quantos));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

int segundosConexao() { return segundosFtp(chaves::TempoConexaoFtp, chaves::TempoConexaoFtpPadrao); }
int segundosTotal() { return segundosFtp(chaves::TempoTotalFtp, chaves::TempoTotalFtpPadrao); }
} // namespace

QString MotivoNomeFtpInvalido(const QString& parte)
{
    // The name is shown with CR and LF as spaces and cut to 60 characters, so a refused name
    // cannot break up the message.
    const QString mostra = QStringLiteral("\"") + QString(parte).replace(u'\r', u' ').replace(u'\n', u' ').left(60)
                         + QStringLiteral("\"");
    // "." and ".." would walk the folder tree instead of naming an entry, and an empty part names
    // nothing.
    if (parte.isEmpty() || parte == u"." || parte == u"..")
        return QStringLiteral("Nome de arquivo inválido no servidor FTP: ") + mostra + QStringLiteral(".");
    // A slash would add a folder level. A CR or LF would end the FTP command line early, which
    // matters most for the DELE command, where the name goes unencoded.
    for (QChar c : parte)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("Nome de arquivo inválido no servidor FTP: ") + mostra + QStringLiteral(".");
    return {};
}

ResultadoFtp EntraNaPastaFtp(const ContaFtp& conta, const QStringList& pasta)
{
    ResultadoFtp r;
    const EnderecoFtp e = enderecoFtp(conta, pasta);
    if (!e.erro.isEmpty()) {
        r.erro = e.erro;
        return r;
    }
    const Contexto c(conta);
    SessaoCurl s(segundosConexao(), segundosTotal());
    preparaSessao(s, conta, e.url, c.usuario, c.senha);
    // Without a body there is no listing or transfer, so success means that the login and the
    // folder changes worked.
    if (s.handle())
        curl_easy_setopt(s.handle(), CURLOPT_NOBODY, 1L);
    const QString falha = s.executa();
    r.ok = falha.isEmpty();
    if (!r.ok)
        r.erro = motivoFtp(s, falha);
    return r;
}

ResultadoFtp ListaNomesFtp(const ContaFtp& conta, const QStringList& pasta)
{
    ResultadoFtp r;
    const EnderecoFtp e = enderecoFtp(conta, pasta);
    if (!e.erro.isEmpty()) {
        r.erro = e.erro;
        return r;
    }
    const Contexto c(conta);
    SessaoCurl s(segundosConexao(), segundosTotal());
    preparaSessao(s, conta, e.url, c.usuario, c.senha);
    if (s.handle()) {
        // Asks for bare names (NLST) instead of the server's long listing, whose format varies;
        // the loop below expects one name per line.
        curl_easy_setopt(s.handle(), CURLOPT_DIRLISTONLY, 1L);
        s.recebeNaMemoria();
    }
    const QString falha = s.executa();
    if (!falha.isEmpty()) {
        r.erro = motivoFtp(s, falha);
        return r;
    }
    r.ok = true;
    // "a.txt\r\nb.txt\r\n" splits into "a.txt\r", "b.txt\r" and an empty piece; the CR is cut and
    // the empty piece skipped, leaving two names.
    for (QByteArray linha : s.recebido().split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        if (const qsizetype nul = linha.indexOf('\0'); nul >= 0)
            linha.truncate(nul);   // a name runs to its first NUL
        if (!linha.isEmpty())
            r.nomes << QString::fromUtf8(linha);
    }
    return r;
}

ResultadoFtp BaixaArquivoFtp(const ContaFtp& conta, const QStringList& pasta, const QString& nome,
                             const QString& destino, bool texto)
{
    ResultadoFtp r;
    const EnderecoFtp e = enderecoFtp(conta, pasta, nome);
    if (!e.erro.isEmpty()) {
        r.erro = e.erro;
        return r;
    }
    // QSaveFile writes to a temporary file and replaces destino only in commit(), so a failed
    // download leaves an existing file as it was. Opening it before the session reports a local
    // problem without contacting the server.
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        r.erro = QStringLiteral("Não foi possível gravar o arquivo ") + destino + QStringLiteral(": ")
               + arquivo.errorString();
        return r;
    }
    const Contexto c(conta);
    SessaoCurl s(segundosConexao(), segundosTotal());
    preparaSessao(s, conta, e.url, c.usuario, c.senha);
    Baixando baixando {&arquivo, texto};
    if (CURL* h = s.handle()) {
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, texto ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &gravaNoArquivo);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &baixando);
    }
    const QString falha = s.executa();
    if (!falha.isEmpty()) {
        arquivo.cancelWriting();
        // For libcurl a refused NUL byte is just a write error, so the flag decides which message
        // the operator sees.
        r.erro = baixando.binario ? QStringLiteral("O arquivo recebido não é um arquivo de texto.") : motivoFtp(s, falha);
        return r;
    }
    // The download counts as done only here: commit() also fails when an earlier write to the file
    // did.
    if (!arquivo.commit()) {
        r.erro = QStringLiteral("Não foi possível gravar o arquivo ") + destino + QStringLiteral(": ")
               + arquivo.errorString();
        return r;
    }
    r.ok = true;
    return r;
}

ResultadoFtp EnviaArquivoFtp(const ContaFtp& conta, const QStringList& pasta, const QString& nome,
                             const QString& origem)
{
    ResultadoFtp r;
    const EnderecoFtp e = enderecoFtp(conta, pasta, nome);
    if (!e.erro.isEmpty()) {
        r.erro = e.erro;
        return r;
    }
    QFile arquivo(origem);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        r.erro = QStringLiteral("Não foi possível ler o arquivo ") + origem + QStringLiteral(": ")
               + arquivo.errorString();
        return r;
    }
    const Contexto c(conta);
    SessaoCurl s(segundosConexao(), segundosTotal());
    preparaSessao(s, conta, e.url, c.usuario, c.senha);
    if (CURL* h = s.handle()) {
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        // Uploads go in binary mode, so the server gets the bytes unchanged and their number
        // matches the size announced below.
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &leDoArquivo);
        curl_easy_setopt(h, CURLOPT_READDATA, &arquivo);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(arquivo.size()));
    }
    const QString falha = s.executa();
    r.ok = falha.isEmpty();
    if (!r.ok)
        r.erro = motivoFtp(s, falha);
    return r;
}

ResultadoFtp ApagaArquivoFtp(const ContaFtp& conta, const QStringList& pasta, const QString& nome)
{
    ResultadoFtp r;
    // The URL stops at the folder; the file is named only in the DELE command. That is why the
    // name needs its own check below, which enderecoFtp() does for the other operations.
    const EnderecoFtp e = enderecoFtp(conta, pasta);
    if (!e.erro.isEmpty()) {
        r.erro = e.erro;
        return r;
    }
    if (const QString motivo = MotivoNomeFtpInvalido(nome); !motivo.isEmpty()) {
        r.erro = motivo;
        return r;
    }
    const Contexto c(conta);
    SessaoCurl s(segundosConexao(), segundosTotal());
    preparaSessao(s, conta, e.url, c.usuario, c.senha);
    const QByteArray comando = "DELE " + nome.toUtf8();
    curl_slist* comandos = curl_slist_append(nullptr, comando.constData());
    if (CURL* h = s.handle()) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        // After the folder changes, in the folder itself.
        curl_easy_setopt(h, CURLOPT_POSTQUOTE, comandos);
    }
    const QString falha = s.executa();
    // libcurl keeps only a pointer to the list, so it is freed after the exchange; the session
    // must not run again after this.
    curl_slist_free_all(comandos);
    r.ok = falha.isEmpty();
    // A quote error means the server refused the DELE itself; other codes come from the
    // connection, the login or the folder and get the general texts.
    if (!r.ok)
        r.erro = s.codigo() == CURLE_QUOTE_ERROR
                     ? QStringLiteral("O servidor FTP não apagou o arquivo ") + nome + QStringLiteral(".")
                     : motivoFtp(s, falha);
    return r;
}

} // namespace platform
