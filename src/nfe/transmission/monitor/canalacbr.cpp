/*
 * Sends commands to the ACBr monitor through files: a command line is written into an input
 * folder, and the answer is awaited in an output folder under the request's name with "-resp"
 * added. The public operations build a line in the linha functions and hand it to trocaA or
 * trocaB, while the troca namespace offers trocaCom for requests a caller composes itself. These
 * three exchanges share one order: comeca resets the record and asks the notice, gravaRequisicao
 * writes, a loop waits for the answer file, and respostaCompleta reads it once it is finished. The
 * record of the last exchange, the installed notice, the last names used and the monitor's version
 * live in function statics shared by all callers. GrafiaDe and the LeValor functions then cut
 * single values out of an answer.
 */
#include "canalacbr.h"

#include "core/codificacao.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/filtros.h"
#include "core/textos.h"

#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <optional>
#include <utility>

namespace nfe::monitor {
namespace {

// VerificaPastasAcbr shows this in a box, but the cancellation and DANFE operations return it as
// their result, so their callers can get it in place of an answer.
const QString kNaoConfigurado = QStringLiteral("ERRO: SISTEMA NÃO CONFIGURADO PARA O ACBR.");
const QString kArquivoInvalido = QStringLiteral("Arquivo Inválido!");
constexpr int kIntervaloMs = 100;          // between two looks for the answer
constexpr int kNaoRetiradoMs = 10000;      // a kind A request the monitor did not take
constexpr int kLimitePedidoMs = 30000;     // the limit a kind B caller may ask for
constexpr int kPausaRespostaMs = 500;      // the monitor finishing its answer file
constexpr int kPausaExclusaoMs = 1000;     // after deleting a left-over file

// Paths stay in Windows form in names, records and returned texts; local() converts one just
// before the disk is touched.
QString local(const QString& windows) { return platform::caminho(windows); }
QString entrada(const QString& nome) { return QLatin1String(PastaEntradaAcbr) + nome; }
QString saida(const QString& nome) { return QLatin1String(PastaSaidaAcbr) + nome; }
// The empty path is refused first, and isFile() makes a folder of that name count as no file.
bool existeArquivo(const QString& windows) { return !windows.isEmpty() && QFileInfo(local(windows)).isFile(); }
bool existePasta(const QString& windows) { return QFileInfo(local(windows)).isDir(); }

void mostra(const QString& texto, platform::Icon icone) { platform::aviso(nullptr, texto, icone); }

// An argument never ends the request line: control characters (line breaks first
// of all) are taken out of every argument.
QString semQuebras(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        // The characters are dropped, not replaced: "a", CR, LF, "b" becomes "ab". Tab is the one
        // control kept. 0x85, 0x2028 and 0x2029 are Unicode line breaks, so they go as well.
        if ((u < 0x20 && u != u'\t') || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029)
            continue;
        r += c;
    }
    return r;
}
// A quoted argument: no quote of its own.
QString entreAspas(const QString& texto) { return semQuebras(texto).remove(u'"'); }
// An unquoted value among others: no separator and no parenthesis.
QString semSeparadores(const QString& texto)
{
    // "Erro, nota (5)" becomes "Erro nota 5": a comma left inside would push the values after it
    // one place along in the command.
    QString r = semQuebras(texto);
    r.remove(u',');
    r.remove(u'(');
    r.remove(u')');
    return r;
}

// One request name per command and second: a second request of the same command
// within the same second would overwrite the first, so it waits for the next one.
QHash<QString, QString>& ultimosNomes()
{
    // Keyed by prefix and extension together, with only the last name kept for each, so ".TXT" and
    // ".txt" requests of one prefix are counted apart.
    static QHash<QString, QString> nomes;
    return nomes;
}
QString nomeComId(const QString& prefixo, const QString& extensao)
{
    const QString familia = prefixo + extensao;
    QString nome = prefixo + GeraIdArquivoAcbr() + extensao;
    // A family not seen before gives an empty text here, so its first name passes at once. The
    // wait is bounded to 40 steps of 100 ms, about four seconds, after which the name is used as
    // it stands.
    for (int i = 0; i < 40 && ultimosNomes().value(familia) == nome; ++i) {
        platform::aguarda(kIntervaloMs);
        nome = prefixo + GeraIdArquivoAcbr() + extensao;
    }
    ultimosNomes().insert(familia, nome);
    return nome;
}

void remove(const QString& caminhoLocal)
{
    if (QFileInfo::exists(caminhoLocal))
        QFile::remove(caminhoLocal);
}

// Writes the line and CR LF in Windows-1252. A secret request is created readable
// by its owner only before a byte of it is written; a failed write leaves no file.
bool gravaRequisicao(const QString& caminhoLocal, const QString& linhaComando, bool sigilosa)
{
    QByteArray bytes = core::paraCp1252(linhaComando + QStringLiteral("\r\n"));
    QFile f(caminhoLocal);
    // The permissions passed to open() take effect only when it creates the file, which is why the
    // restriction is applied again below, still ahead of the first write.
    bool ok = sigilosa ? f.open(QIODevice::WriteOnly | QIODevice::Truncate,
                                QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                       : f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok && sigilosa)
        ok = platform::restringeAoDono(caminhoLocal);
    // A short write or a failed flush counts as a failure, so a cut command line is not left for
    // the monitor.
    if (ok)
        ok = f.write(bytes) == bytes.size() && f.flush();
    // Closed ahead of the removal below, since Windows does not delete a file that is still open
    // here.
    f.close();
    // Wipes the encoded copy of the secret before its memory is released.
    if (sigilosa)
        bytes.fill('\0');
    if (!ok)
        remove(caminhoLocal);
    return ok;
}

bool utf8Valido(const QByteArray& bytes)
{
    // The decoder works lazily: only the conversion to QString runs it and sets the error flag.
    // The text looks unused, yet without it hasError() would have nothing to report.
    QStringDecoder dec(QStringDecoder::Utf8);
    const QString texto = dec(bytes);
    Q_UNUSED(texto);
    return !dec.hasError();
}

// The answer's lines, read as Windows-1252; characters a text answer never holds
// (NUL and other controls) are dropped.
QStringList linhasResposta(const QByteArray& bytes)
{
    // The split comes first because semQuebras would take out the very line breaks it needs.
    QStringList linhas = core::linhasDoTexto(core::deCp1252(bytes));
    for (QString& l : linhas)
        l = semQuebras(l);
    return linhas;
}

QString decodifica(const QString& texto, const QByteArray& bytes, bool decodificar)
{
    // The text was read as Windows-1252, where a UTF-8 "ã" shows as two characters. The raw bytes
    // decide whether to decode: "NÃO" in Windows-1252 holds 0xC3 followed by "O", which is not
    // valid UTF-8, so such a text is returned unchanged.
    if (!decodificar || texto.isEmpty() || !utf8Valido(bytes))
        return texto;
    return core::DecodificaUtf8(texto);
}

QByteArray leArquivo(const QString& caminhoLocal)
{
    // A file that cannot be opened reads the same as an empty one. respostaCompleta relies on
    // this: both mean "not ready yet" and lead to another look.
    QFile f(caminhoLocal);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

UltimaTroca& ultima()
{
    // One record for the whole program, overwritten when the next exchange begins; UltimaTrocaAcbr
    // hands out a reference, so a caller that needs it longer must copy it.
    static UltimaTroca u;
    return u;
}

AvisoDePedido::Aviso& avisoDePedido()
{
    static AvisoDePedido::Aviso aviso;
    return aviso;
}

// A fixed name, unlike the stamped ones, so RemovePedidoCertificadoDeixado can find a request left
// by an earlier run.
const QString kPedidoCertificado = QStringLiteral("ACBR_SET_NFE_CERTIFICADO.TXT");

// An exchange begins: the request about to be written is told first, and a
// refusal writes nothing.
bool comeca(const QString& nome)
{
    // The record starts as NaoGravada, so a refusal or a failed write needs no further update; the
    // exchanges move it on only once the request is on disk.
    ultima() = {FimDaTroca::NaoGravada, entrada(nome), saida(NomeArquivoResposta(nome)), LimiteMonitorSegundos(), {}};
    const AvisoDePedido::Aviso& aviso = avisoDePedido();
    // With no notice installed the exchange goes ahead.
    return !aviso || aviso(nome);
}

// The answer once the monitor has finished it: the same bytes at two looks a
// step apart, and its last line ended. A file still empty or unfinished when
// the limit (counted from inicio) has passed gives nothing; what it held is kept
// in the exchange's record.
std::optional<QByteArray> respostaCompleta(const QString& caminhoLocal, const QDateTime& inicio, qint64 limiteMs)
{
    QByteArray anterior = leArquivo(caminhoLocal);
    for (;;) {
        platform::aguarda(kIntervaloMs);
        QByteArray atual = leArquivo(caminhoLocal);
        // Looks that give "OK: AT", then "OK: ATIVO" with its CR LF, then the same again return at
        // the third. The line end alone is not enough, since a longer answer may pause after a
        // whole line; an answer with no final line end runs to the limit.
        if (!atual.isEmpty() && atual == anterior && atual.endsWith('\n'))
            return atual;
        anterior = std::move(atual);
        // Tested after the comparison, so even when the limit was already spent on entry the file
        // gets one full check before it is given up.
        if (inicio.msecsTo(platform::agora()) > limiteMs) {
            ultima().lidos = anterior;
            return std::nullopt;
        }
    }
}

// Linha1 is the first line, decoded when the answer is UTF-8; Bruta is the first line as read;
// Todas is every line, each ended by CR LF, decoded like Linha1.
enum class Leitura { Linha1, Todas, Bruta };

// The name also fixes the answer file's name. Left at their defaults, the last two fields ask for
// all lines of an exchange without a secret.
struct PedidoA {
    QString nome;            // the request file's name in the input folder
    QString linha;           // the command line
    Leitura leitura = Leitura::Todas;
    bool sigilosa = false;   // the request carries a secret
};

// Kind A: left-over files deleted, request written, answer awaited (the request
// deleted when the monitor does not take it within 10 seconds), then read.
QString trocaA(const PedidoA& p)
{
    const QString req = local(entrada(p.nome));
    const QString resp = local(saida(NomeArquivoResposta(p.nome)));
    // Held until the function returns. Being declared before apaga, it is destroyed after it, so
    // the guard still stands while the secret request is deleted.
    std::optional<platform::EscritaEmAndamento> escrita;
    if (p.sigilosa)
        escrita.emplace();
    // A secret request leaves the disk however the exchange ends, the end of the
    // program during the wait included.
    struct ApagaAoSair {
        QString arquivo;
        ~ApagaAoSair()
        {
            // An empty path marks a request without a secret, which this destructor leaves alone.
            if (!arquivo.isEmpty())
                remove(arquivo);
        }
    } apaga {p.sigilosa ? req : QString()};
    // An old answer must be gone before the request is written: the wait below looks only for the
    // file's existence and would take it for the new one.
    for (const QString& velho : {req, resp}) {
        if (QFileInfo::exists(velho)) {
            QFile::remove(velho);
            platform::aguarda(kPausaExclusaoMs);
        }
    }
    if (!comeca(p.nome) || !gravaRequisicao(req, p.linha, p.sigilosa))
        return {};
    // From here a failure still returns an empty text; the record's fim is what tells no answer, a
    // request not taken and an unfinished answer apart.
    ultima().fim = FimDaTroca::SemResposta;
    const QDateTime inicio = platform::agora();
    const qint64 limite = qint64(LimiteMonitorSegundos()) * 1000;
    while (!QFileInfo::exists(resp)) {
        const qint64 passado = inicio.msecsTo(platform::agora());
        // The request still being in the folder is the sign that the monitor has not taken it.
        // With a general limit under ten seconds, say 5 s, the test below ends the wait first.
        if (passado > kNaoRetiradoMs && QFileInfo::exists(req)) {
            remove(req);
            ultima().fim = FimDaTroca::NaoRetirada;
            return {};
        }
        if (passado > limite) {
            if (p.sigilosa)
                remove(req);
            return {};
        }
        platform::aguarda(kIntervaloMs);
    }
    platform::aguarda(kPausaRespostaMs);
    const std::optional<QByteArray> completa = respostaCompleta(resp, inicio, limite);
    // Both files go as soon as the bytes are in memory, whether or not the answer was complete.
    if (p.sigilosa) {
        remove(req);
        remove(resp);
    }
    if (!completa) {
        ultima().fim = FimDaTroca::Incompleta;
        return {};
    }
    ultima().fim = FimDaTroca::Respondida;
    const QByteArray& bytes = *completa;
    const QStringList linhas = linhasResposta(bytes);
    if (linhas.isEmpty())
        return {};
    // Only the first line is returned, yet the UTF-8 test runs over the bytes of the whole answer.
    if (p.leitura != Leitura::Todas)
        return p.leitura == Leitura::Bruta ? linhas.first() : decodifica(linhas.first(), bytes, true);
    QString texto;
    // Every line gets its CR LF, the last one included; trocaB joins the lines and ends without
    // one.
    for (const QString& l : linhas)
        texto += l + QStringLiteral("\r\n");
    return decodifica(texto, bytes, true);
}

// Kind B: request written, answer awaited up to the limit ("TIMEOUT: " and the
// answer path, the request left for the monitor), then read.
QString trocaB(const QString& nome, const QString& linhaComando, bool limitePedido, bool decodificar)
{
    // No left-over files are deleted here, unlike trocaA; the callers take their names from
    // nomeComId, whose stamp sets requests apart.
    const QString nomeResp = NomeArquivoResposta(nome);
    const QString req = local(entrada(nome));
    const QString resp = local(saida(nomeResp));
    if (!comeca(nome) || !gravaRequisicao(req, linhaComando, false))
        return {};
    ultima().fim = FimDaTroca::SemResposta;
    const QDateTime inicio = platform::agora();
    qint64 limite = qint64(LimiteMonitorSegundos()) * 1000;
    // The caller's flag can only shorten the wait: a 60 s monitor limit becomes 30 s, and one of
    // 20 s stays 20 s.
    if (limitePedido)
        limite = qMin<qint64>(limite, kLimitePedidoMs);
    ultima().limiteSegundos = int(limite / 1000);
    while (!QFileInfo::exists(resp)) {
        // The request stays in the folder and may still be served, so a caller can later ask
        // PedidoNaEntrada or RespostaDeixada about it, or withdraw it with RemovePedido.
        if (inicio.msecsTo(platform::agora()) > limite)
            return QStringLiteral("TIMEOUT: ") + saida(nomeResp);
        platform::aguarda(kIntervaloMs);
    }
    platform::aguarda(kPausaRespostaMs);
    // An answer still unfinished at the limit is no answer.
    const std::optional<QByteArray> completa = respostaCompleta(resp, inicio, limite);
    if (!completa) {
        ultima().fim = FimDaTroca::Incompleta;
        return QStringLiteral("TIMEOUT: ") + saida(nomeResp);
    }
    ultima().fim = FimDaTroca::Respondida;
    const QByteArray& bytes = *completa;
    const QString texto = linhasResposta(bytes).join(QStringLiteral("\r\n"));
    return decodifica(texto, bytes, decodificar);
}

// Nothing leaves the channel as an exception.
template <class F> auto seguro(F f) -> decltype(f())
{
    // ProgramaEncerrado passes through, so the end of the program during a wait unwinds the
    // exchange and runs its destructors. Anything else becomes the empty value of the result type:
    // false, an empty text, nullopt or an empty Resposta.
    try {
        return f();
    } catch (const platform::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        return {};
    }
}

QString comArquivo(const QString& arquivo, const QString& prefixo, const QString& linhaComando, Leitura leitura)
{
    ultima() = {};   // refused before any request: nothing was written
    if (!existeArquivo(arquivo)) {
        mostra(kArquivoInvalido, platform::Icon::Information);
        return {};
    }
    return trocaA({nomeComId(prefixo, QStringLiteral(".TXT")), linhaComando, leitura, false});
}

} // namespace

int LimiteMonitorSegundos()
{
    bool ok = false;
    // Only a positive whole number counts: "45" gives 45 seconds, while an empty text, "abc", "0"
    // or "-5" gives LimiteMonitorPadrao.
    const int s = platform::Instalacao::valor(QLatin1String(ChaveLimiteMonitor)).trimmed().toInt(&ok);
    return ok && s > 0 ? s : LimiteMonitorPadrao;
}

const UltimaTroca& UltimaTrocaAcbr() { return ultima(); }

// Installs the notice and keeps the one it displaced, which the destructor puts back. Nested
// notices must therefore end in the reverse of the order they began, or an older one would be
// restored over a live one.
AvisoDePedido::AvisoDePedido(Aviso aviso) : m_anterior(std::exchange(avisoDePedido(), std::move(aviso))) {}

AvisoDePedido::~AvisoDePedido() { avisoDePedido() = std::move(m_anterior); }

bool PedidoNaEntrada(const QString& nomePedido)
{
    // True means the monitor has not taken the request yet; a failure of the check itself reads as
    // false.
    return seguro([&] { return !nomePedido.isEmpty() && QFileInfo::exists(local(entrada(nomePedido))); });
}

void RemovePedido(const QString& nomePedido)
{
    seguro([&] {
        if (!nomePedido.isEmpty())
            remove(local(entrada(nomePedido)));
        // The value is only there for seguro, whose "return {}" would not compile for a lambda
        // returning void.
        return true;
    });
}

std::optional<QString> RespostaDeixada(const QString& nomePedido)
{
    return seguro([&]() -> std::optional<QString> {
        if (nomePedido.isEmpty())
            return std::nullopt;
        const QString resp = local(saida(NomeArquivoResposta(nomePedido)));
        if (!QFileInfo::exists(resp))
            return std::nullopt;
        // The limit counts from this call, not from the original request. An unfinished answer
        // gives nullopt, like a missing one, but leaves what was read in the last exchange's
        // record. The answer file is not deleted.
        const std::optional<QByteArray> bytes =
            respostaCompleta(resp, platform::agora(), qint64(LimiteMonitorSegundos()) * 1000);
        if (!bytes)
            return std::nullopt;
        QString texto;
        for (const QString& l : linhasResposta(*bytes))
            texto += l + QStringLiteral("\r\n");
        return decodifica(texto, *bytes, true);
    });
}

void RemovePedidoCertificadoDeixado()
{
    seguro([] {
        remove(local(entrada(kPedidoCertificado)));
        return true;
    });
}

QString GeraIdArquivoAcbr()
{
    // Upper case comes first because the loop keeps only A to Z, digits and "_": a computer named
    // "Balcão-01" gives "BALCO01_" and then what is left of the stamp.
    const QString bruto = (core::NomeComputador() + u'_' + core::CarimboDataHora()).toUpper();
    QString id;
    for (QChar c : bruto) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u'_')
            id += c;
    }
    return id;
}

bool VerificaPastasAcbr()
{
    return seguro([]() -> bool {
        bool ok = true;
        // Both folders are looked at even when the first is missing, so two missing folders show
        // two messages.
        for (const char* pasta : {PastaEntradaAcbr, PastaSaidaAcbr}) {
            if (!existePasta(QLatin1String(pasta))) {
                mostra(kNaoConfigurado, platform::Icon::Critical);
                ok = false;
            }
        }
        return ok;
    });
}

QString& VERSAO_ACBR()
{
    // Empty until a caller stores the version through the returned reference; the two-argument
    // LeValor passes it to GrafiaDe, which compares the whole text.
    static QString versao;
    return versao;
}

QString ReduzVersaoAcbr(const QString& resposta)
{
    QString r;
    for (QChar c : resposta)
        if (c.isLetterOrNumber() || QStringLiteral("\\-.:").contains(c))
            r += c;
    return r;
}

QString NomeArquivoResposta(const QString& nomeRequisicao)
{
    // The last four characters are taken as the extension, and its letter case is carried over:
    // "NFE_VERSAO.TXT" gives "NFE_VERSAO-resp.TXT" and "a.txt" gives "a-resp.txt". The wait looks
    // for exactly this name, which matters where file names are case-sensitive.
    const bool maiusculo = nomeRequisicao.endsWith(QStringLiteral(".TXT"));
    return nomeRequisicao.left(qMax(0, int(nomeRequisicao.size()) - 4))
        + (maiusculo ? QStringLiteral("-resp.TXT") : QStringLiteral("-resp.txt"));
}

// Command lines.
namespace linha {
QString CriarNFe(const QString& ini) { return "NFE.CriarNFe(" + semQuebras(ini) + ")"; }
// The arguments are positional: the empty third one must keep its comma, or the last value would
// move into its place.
QString CriarEnviarNFeIni(const QString& ini) { return "NFE.CriarEnviarNFe(" + semQuebras(ini) + ",1,,1)"; }
QString CriarEnviarNFeXml(const QString& xml) { return "NFE.CriarEnviarNFe(" + semQuebras(xml) + ",1,1,1)"; }
QString AssinarNFe(const QString& xml) { return "NFE.AssinarNFe(" + semQuebras(xml) + ",1,1)"; }
QString ValidarNFeRegraNegocios(const QString& xml)
{
    return "NFE.ValidarNFeRegraNegocios(" + semQuebras(xml) + ",1,1)";
}
QString SetCertificado(const QString& serie, const QString& senha)
{
    return "NFe.SetCertificado(\"" + entreAspas(serie.trimmed()) + "\", \"" + entreAspas(senha.trimmed()) + "\")";
}
QString ConsultarNFe(const QString& xml) { return "NFE.CONSULTARNFE(\"" + entreAspas(xml) + "\")"; }
QString CancelarNFe(const QString& chave, const QString& motivo, const QString& cnpj)
{
    // The reason goes unquoted: a quote of its own would open a quoted text that
    // swallows the separator before the CNPJ.
    return "NFE.CANCELARNFE(" + semSeparadores(chave) + ", " + semSeparadores(motivo).remove(u'"') + ", "
        + semSeparadores(cnpj) + ")";
}
QString EnviarEvento(const QString& ini) { return "NFE.EnviarEvento(" + semQuebras(ini) + ")"; }
QString ImprimirEventoPdf(const QString& xml) { return "NFE.ImprimirEventoPDF(" + semQuebras(xml) + ")"; }
QString InutilizarNFe(const QString& cnpj, const QString& motivo, const QString& ano, const QString& modelo,
                      const QString& serie, const QString& numeroInicial, const QString& numeroFinal)
{
    const QString sep = QStringLiteral(", ");
    // All seven values go unquoted, so semSeparadores is what keeps a comma in the reason from
    // moving the year, the model and the numbers after it.
    return "NFE.InutilizarNFe(" + semSeparadores(cnpj) + sep + semSeparadores(motivo) + sep + semSeparadores(ano)
        + sep + semSeparadores(modelo) + sep + semSeparadores(serie) + sep + semSeparadores(numeroInicial) + sep
        + semSeparadores(numeroFinal) + ")";
}
QString ImprimirDanfePdf(const QString& xml) { return "NFE.ImprimirDANFEPDF(" + semQuebras(xml) + ",,1)"; }
QString EnviarEmail(const QString& destinatario, const QString& xml, const QString& assunto,
                    const QString& anexos, const QString& copias)
{
    QString l = "NFE.EnviarEmail(\"" + entreAspas(destinatario) + "\", \"" + entreAspas(xml) + "\", \"1\", \""
        + entreAspas(assunto) + "\", \"" + entreAspas(copias) + "\"";
    // The attachments go last and unquoted, so commas between several of them reach the command as
    // separators. With none, the comma before them is left out too.
    const QString extra = semQuebras(anexos);
    if (!extra.isEmpty())
        l += "," + extra;
    return l + ")";
}
} // namespace linha

// Kind A operations.
bool AcbrAtivo()
{
    return seguro([]() -> bool {
        const QString l1 = trocaA({nomeComId(QStringLiteral("ACBR_ATIVO_NFE_"), QStringLiteral(".TXT")),
                                   QStringLiteral("NFE.ATIVO"), Leitura::Bruta, false});
        // The whole first line must match, in any letter case. A missing or late answer comes back
        // empty and so counts as not active.
        return !l1.isEmpty() && l1.toUpper() == QStringLiteral("OK: ATIVO");
    });
}

QString AcbrVersao()
{
    // The fixed request name works because trocaA deletes the files of an earlier exchange before
    // it writes.
    return seguro([] { return trocaA({QStringLiteral("NFE_VERSAO.TXT"), QStringLiteral("NFE.Versao")}); });
}

QString AcbrStatusServico()
{
    return seguro([] {
        return trocaA({QStringLiteral("ACBR_STATUSSERVICO_NFE.TXT"), QStringLiteral("NFE.StatusServico")});
    });
}

QString AcbrCriarNFe(const QString& ini)
{
    return seguro([&] { return comArquivo(ini, QStringLiteral("ACBR_CRIAR_NFE_"), linha::CriarNFe(ini), Leitura::Todas); });
}

QString AcbrCriarEnviarNFeIni(const QString& ini)
{
    return seguro([&] {
        // Shares its prefix with AcbrCriarNFe, so nomeComId keeps the names of the two commands
        // apart as one family.
        return comArquivo(ini, QStringLiteral("ACBR_CRIAR_NFE_"), linha::CriarEnviarNFeIni(ini), Leitura::Todas);
    });
}

QString AcbrCriarEnviarNFeXml(const QString& xml)
{
    return seguro([&] {
        return comArquivo(xml, QStringLiteral("ACBR_ENVIAR_NFE_"), linha::CriarEnviarNFeXml(xml), Leitura::Todas);
    });
}

QString AcbrAssinarNFe(const QString& xml)
{
    return seguro([&] {
        return comArquivo(xml, QStringLiteral("ACBR_ASSINAR_NFE_"), linha::AssinarNFe(xml), Leitura::Linha1);
    });
}

QString AcbrValidarNFeRegraNegocios(const QString& xml)
{
    return seguro([&] {
        return comArquivo(xml, QStringLiteral("ACBR_VALIDAR_NFE_"), linha::ValidarNFeRegraNegocios(xml), Leitura::Linha1);
    });
}

QString AcbrSetCertificado(const QString& serie, const QString& senha)
{
    return seguro([&] {
        // The last value marks the request as secret: it is restricted to its owner, and both its
        // files are deleted after the exchange.
        return trocaA({kPedidoCertificado, linha::SetCertificado(serie, senha), Leitura::Todas, true});
    });
}

// Kind B operations.
QString AcbrConsultarNFe(const QString& xml, bool limite)
{
    return seguro([&]() -> QString {
        // A missing file is reported in the returned text, without a box, and is checked ahead of
        // the folders.
        if (!existeArquivo(xml))
            return "ERRO: ARQUIVO '" + xml + QStringLiteral("' NÃO ENCONTRADO.");
        if (!VerificaPastasAcbr())
            return {};
        return trocaB(nomeComId(QStringLiteral("CONSULTAR_NFE_"), QStringLiteral(".txt")), linha::ConsultarNFe(xml),
                      limite, true);
    });
}

QString AcbrCancelarNFe(const QString& chave, const QString& motivo, const QString& cnpj, bool limite)
{
    return seguro([&]() -> QString {
        // The folders are tested here directly because VerificaPastasAcbr would show a box; this
        // operation reports through its result alone. Its answer is also returned undecoded.
        if (!existePasta(QLatin1String(PastaEntradaAcbr)) || !existePasta(QLatin1String(PastaSaidaAcbr)))
            return kNaoConfigurado;
        return trocaB(nomeComId(QStringLiteral("CANCELAR_NFE_"), QStringLiteral(".txt")),
                      linha::CancelarNFe(chave, motivo, cnpj), limite, false);
    });
}

QString AcbrEnviarEvento(const QString& ini, bool limite)
{
    return seguro([&]() -> QString {
        if (!VerificaPastasAcbr())
            return {};
        return trocaB(nomeComId(QStringLiteral("CCE_NFE_"), QStringLiteral(".txt")), linha::EnviarEvento(ini), limite,
                      true);
    });
}

QString AcbrImprimirEventoPdf(const QString& xml, bool limite)
{
    return seguro([&]() -> QString {
        if (!VerificaPastasAcbr())
            return {};
        return trocaB(nomeComId(QStringLiteral("IMPR_CCE_NFE_"), QStringLiteral(".txt")), linha::ImprimirEventoPdf(xml),
                      limite, true);
    });
}

QString AcbrInutilizarNFe(const QString& cnpj, const QString& motivo, const QString& ano, const QString& modelo,
                          const QString& serie, const QString& numeroInicial, const QString& numeroFinal,
                          bool limite)
{
    return seguro([&]() -> QString {
        if (!VerificaPastasAcbr())
            return {};
        return trocaB(nomeComId(QStringLiteral("INUTILIZAR_NFE_"), QStringLiteral(".txt")),
                      linha::InutilizarNFe(cnpj, motivo, ano, modelo, serie, numeroInicial, numeroFinal), limite,
                      true);
    });
}

QString ReduzCaminhoDanfe(const QString& xml)
{
    static const QString permitidos =
        QStringLiteral("0123456789QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm\\-._:");
    QString r;
    for (QChar c : xml)
        if (permitidos.contains(c))
            r += c;
    // With line breaks and blanks already dropped, a path followed by a line "Alertas: x" has
    // become "C:\NFe\1.xmlAlertas:x" and is cut back to "C:\NFe\1.xml". The search starts at 1, so
    // a text that begins with the word is not emptied.
    const qsizetype p = r.indexOf(QStringLiteral("Alertas"), 1);
    if (p > 0)
        r.truncate(p);
    return r;
}

QString AcbrImprimirDanfePdf(const QString& xml, bool limite)
{
    return seguro([&]() -> QString {
        const QString caminhoXml = ReduzCaminhoDanfe(xml);
        // The reduced path is the one tested, since it is also the one sent. All three failures
        // give the same text.
        if (!existeArquivo(caminhoXml) || !existePasta(QLatin1String(PastaEntradaAcbr))
            || !existePasta(QLatin1String(PastaSaidaAcbr)))
            return kNaoConfigurado;
        return trocaB(nomeComId(QStringLiteral("IMPRIMIR_NFE_"), QStringLiteral(".txt")),
                      linha::ImprimirDanfePdf(caminhoXml), limite, false);
    });
}

QString AcbrEnviarEmailNFe(const QString& destinatario, const QString& xml, const QString& assunto,
                           const QString& anexos, const QString& copias, bool limite)
{
    return seguro([&]() -> QString {
        if (!VerificaPastasAcbr())
            return {};
        if (!existeArquivo(xml)) {
            mostra(kArquivoInvalido, platform::Icon::Information);
            return {};
        }
        return trocaB(nomeComId(QStringLiteral("ENVIAR_EMAIL_NFE_"), QStringLiteral(".txt")),
                      linha::EnviarEmail(destinatario, xml, assunto, anexos, copias), limite, true);
    });
}

// Reading answers.
QString LeValorResposta(const QString& resposta, const QString& marcador, const QString& chave,
                        const QString& delimitador)
{
    const core::CL_DIVERSOS& d = core::CL_DIVERSOS::instancia();
    // The marker is looked up first and the key only in what follows it, because a key such as
    // "XMotivo=" occurs in more than one section.
    QString v = d.LER_ATE(d.LER_APOS2(d.LER_APOS2(resposta, marcador, false), chave, false), delimitador);
    // The delimiter is a later key's name, so the line end of the value is still attached after
    // the cut.
    while (v.endsWith(u'\n') || v.endsWith(u'\r'))
        v.chop(1);
    return v;
}

QString LeCodigoResposta(const QString& resposta, const QString& marcador, const QString& chave)
{
    const core::CL_DIVERSOS& d = core::CL_DIVERSOS::instancia();
    // A status code has three digits, so a fixed length serves and no delimiter is needed.
    return d.LER_APOS2(d.LER_APOS2(resposta, marcador, false), chave, false).left(3);
}

Grafia GrafiaDe(Valor valor, const QString& versao)
{
    // The version must match exactly to get the mixed-case spelling; any other text, the empty one
    // included, gets the other. Each entry is the section marker, the key and the text that ends
    // the value. An empty delimiter tells LeValor to read a three-character code instead.
    const bool mista = versao == QLatin1String(VersaoGrafiaMista);
    switch (valor) {
    case Valor::ConsultaStatus: return {mista ? "Consulta" : "CONSULTA", "CStat=", {}};
    case Valor::ConsultaMotivo: return {mista ? "[Consulta]" : "[CONSULTA]", "XMotivo=", mista ? "tpAmb" : "CUF"};
    case Valor::ConsultaProtocolo: return {mista ? "Consulta" : "CONSULTA", "NProt=", mista ? "VerAplic" : "DigVal"};
    case Valor::CancelamentoMotivo:
        return {mista ? "[Cancelamento]" : "[CANCELAMENTO]", "XMotivo=", mista ? "chNFe" : "CUF"};
    // Version 1.2.0.16 writes the whole cancellation section in mixed case, the
    // event file's key included.
    case Valor::CancelamentoArquivo: return {mista ? "[Cancelamento]" : "[CANCELAMENTO]", "Arquivo=", "XML"};
    // The marker stops after the first zero, so it fits "[Evento001]" as well as "[Evento002]".
    case Valor::CartaMotivo: return {"[Evento0", "XMotivo=", "arquivo"};
    case Valor::CartaArquivo: return {"[Evento0", "arquivo=", "cOrgao"};
    case Valor::InutilizacaoStatus: return {"[Inutilizacao]", "CStat=", "CUF"};
    case Valor::RetornoStatus: return {mista ? "[Retorno]" : "[RETORNO]", "CStat=", {}};
    case Valor::RetornoMotivo: return {mista ? "[Retorno]" : "[RETORNO]", "XMotivo=", mista ? "nRec" : "CUF"};
    case Valor::RetornoChave: return {mista ? "[Retorno]" : "[RETORNO]", mista ? "chNFe=" : "ChNFe=", mista ? "digVal" : "DhRecbto"};
    case Valor::RetornoProtocolo: return {mista ? "[Retorno]" : "[RETORNO]", mista ? "nProt=" : "NProt=", mista ? "tpAmb" : "DigVal"};
    }
    return {};
}

QString LeValor(const QString& resposta, Valor valor, const QString& versao)
{
    const Grafia g = GrafiaDe(valor, versao);
    if (g.delimitador.isEmpty())
        return LeCodigoResposta(resposta, g.marcador, g.chave);
    QString v = LeValorResposta(resposta, g.marcador, g.chave, g.delimitador);
    // This status is read up to a delimiter instead of by length, so whatever else stands before
    // "CUF" is taken out here.
    if (valor == Valor::InutilizacaoStatus)
        v = core::Digitos(v);
    return v;
}

QString LeValor(const QString& resposta, Valor valor) { return LeValor(resposta, valor, VERSAO_ACBR()); }

QString CaminhoPdfDaResposta(const QString& resposta)
{
    // The path is taken from the 24th character on; an answer of 23 characters or fewer holds none
    // and gives an empty text.
    return resposta.size() > 23 ? resposta.mid(23) : QString();
}


namespace troca {

QString NomeRequisicao(const QString& prefixo, const QString& extensao)
{
    return seguro([&] { return nomeComId(prefixo, extensao); });
}

bool PastasExistem()
{
    return seguro([] {
        return existePasta(QLatin1String(PastaEntradaAcbr)) && existePasta(QLatin1String(PastaSaidaAcbr));
    });
}

bool ArquivoExiste(const QString& windows)
{
    return seguro([&] { return existeArquivo(windows); });
}

namespace {

// With ativo the old files are deleted first and the request is withdrawn when no finished answer
// comes, as the caller no longer wants it served. Without it nothing is deleted, as in trocaB. The
// ten-second rule of trocaA does not apply in either case.
Resposta trocaCom(const Pedido& p, bool ativo)
{
    Resposta r;
    const QString nomeResp = NomeArquivoResposta(p.nome);
    // Filled in before anything can fail, so the caller has the answer's path even when the
    // request was not written or timed out.
    r.caminhoResposta = saida(nomeResp);
    const QString req = local(entrada(p.nome));
    const QString resp = local(r.caminhoResposta);
    if (ativo) {
        for (const QString& velho : {req, resp}) {
            if (QFileInfo::exists(velho)) {
                QFile::remove(velho);
                platform::aguarda(kPausaExclusaoMs);
            }
        }
    }
    // The order matters: a notice that refuses stops the write.
    r.gravada = comeca(p.nome) && gravaRequisicao(req, p.texto, false);
    if (!r.gravada)
        return r;
    ultima().fim = FimDaTroca::SemResposta;
    const qint64 geral = qint64(LimiteMonitorSegundos()) * 1000;
    // A caller's limit can only shorten the general one: 5000 against 60 s gives 5000, while zero
    // or a negative value means the general limit. The record below keeps whole seconds, so 1500
    // ms is noted as 1.
    const qint64 limite = p.limiteMs > 0 ? qMin(p.limiteMs, geral) : geral;
    ultima().limiteSegundos = int(limite / 1000);
    const QDateTime inicio = platform::agora();
    while (!QFileInfo::exists(resp)) {
        if (inicio.msecsTo(platform::agora()) > limite) {
            if (ativo)
                remove(req);
            return r;
        }
        platform::aguarda(kIntervaloMs);
    }
    platform::aguarda(p.pausaMs);
    const std::optional<QByteArray> completa = respostaCompleta(resp, inicio, limite);
    if (!completa) {
        ultima().fim = FimDaTroca::Incompleta;
        if (ativo)
            remove(req);
        return r;
    }
    ultima().fim = FimDaTroca::Respondida;
    // gravada without respondida therefore means no finished answer within the limit; the record's
    // fim tells a missing one from an incomplete one.
    r.respondida = true;
    r.bytes = *completa;
    // Left undecoded on purpose of the return value: the raw bytes travel with the text, and
    // Decodificada needs both, the bytes to test for UTF-8 and the text to convert.
    r.texto = linhasResposta(r.bytes).join(QStringLiteral("\r\n"));
    return r;
}

} // namespace

Resposta Troca(const Pedido& pedido)
{
    return seguro([&] { return trocaCom(pedido, false); });
}

Resposta TrocaAtivo(const Pedido& pedido)
{
    return seguro([&] { return trocaCom(pedido, true); });
}

QString Decodificada(const Resposta& resposta)
{
    return decodifica(resposta.texto, resposta.bytes, true);
}

} // namespace troca

} // namespace nfe::monitor
