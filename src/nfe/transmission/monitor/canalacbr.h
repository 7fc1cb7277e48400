#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The command channel of the fiscal-document monitor: one-line request files in
// its input folder, answer files in its output folder. Every call is synchronous
// (request written, wait, answer read); the window keeps processing its events
// while it waits, and nothing is raised to the caller.
namespace nfe::monitor {

// Folders of the monitor, as Windows paths (mapped through platform::caminho).
inline constexpr const char* PastaEntradaAcbr = "C:\\ACBrMonitorPLUS\\ENT\\";
inline constexpr const char* PastaSaidaAcbr = "C:\\ACBrMonitorPLUS\\SAI\\";
// Installation setting: the overall limit of one wait, in seconds.
inline constexpr const char* ChaveLimiteMonitor = "LIMITE_MONITOR_SEGUNDOS";
inline constexpr int LimiteMonitorPadrao = 180;
int LimiteMonitorSegundos();

// Computer name and ddmmyyhhmmss, upper-cased, only 0-9, A-Z and "_".
QString GeraIdArquivoAcbr();
// True when both folders exist; a missing one shows the configuration error.
bool VerificaPastasAcbr();

// The monitor's version answer as the NF-e window keeps it; "OK:1.2.0.16"
// switches the spellings of several answer sections.
QString& VERSAO_ACBR();
QString ReduzVersaoAcbr(const QString& resposta);   // letters, digits and "\-.:"
inline constexpr const char* VersaoGrafiaMista = "OK:1.2.0.16";
// An answer of the monitor that reports success: it begins with "OK".
inline bool RespostaOk(const QString& resposta) { return resposta.startsWith(QLatin1String("OK")); }

// How the channel's last exchange ended, for a caller that tells the operator
// what happened when it got no answer. An answer is read only once complete:
// its size the same at two looks and its last line ended.
enum class FimDaTroca {
    Respondida,    // a complete answer was read
    NaoGravada,    // no request was written
    NaoRetirada,   // the monitor left the request in its input folder (kind A: deleted after 10 seconds)
    SemResposta,   // taken, and no answer file within the limit
    Incompleta,    // an answer file that was still empty or unfinished at the limit
};
struct UltimaTroca {
    FimDaTroca fim = FimDaTroca::NaoGravada;
    QString pedido;     // the request file, as a Windows path
    QString resposta;   // its answer file, as a Windows path
    int limiteSegundos = 0;   // the limit of the wait
    QByteArray lidos;   // what an incomplete answer held at the limit
};
const UltimaTroca& UltimaTrocaAcbr();

// While one lives, every request the channel is about to write is first told
// to it by its file name (in the input folder); when it returns false, no
// request is written (FimDaTroca::NaoGravada). The transmission run keeps the
// name on the note before its send goes out.
class AvisoDePedido {
public:
    using Aviso = std::function<bool(const QString& nomePedido)>;
    explicit AvisoDePedido(Aviso aviso);
    ~AvisoDePedido();
    AvisoDePedido(const AvisoDePedido&) = delete;
    AvisoDePedido& operator=(const AvisoDePedido&) = delete;
private:
    Aviso m_anterior;
};

// A request of an earlier exchange (its file name in the input folder): whether
// it is still there, untaken, and its removal.
bool PedidoNaEntrada(const QString& nomePedido);
void RemovePedido(const QString& nomePedido);
// The answer an earlier exchange left unread, once complete (awaited within the
// overall limit while it is being written), decoded from UTF-8 when it is
// UTF-8; nothing when there is no answer file.
std::optional<QString> RespostaDeixada(const QString& nomePedido);

// The certificate request carries the password: one left in the input folder
// by a program that ended during the exchange is removed (at the program's
// start and before the NF-e window writes its first request).
void RemovePedidoCertificadoDeixado();

// Kind A (".TXT" files).
bool AcbrAtivo();
QString AcbrVersao();
QString AcbrStatusServico();
QString AcbrCriarNFe(const QString& ini);
QString AcbrCriarEnviarNFeIni(const QString& ini);
QString AcbrCriarEnviarNFeXml(const QString& xml);
QString AcbrAssinarNFe(const QString& xml);
QString AcbrValidarNFeRegraNegocios(const QString& xml);
// The certificate choice: the request carries the password, so it is written
// readable by its owner only and never stays on disk after the exchange.
QString AcbrSetCertificado(const QString& serie, const QString& senha);

// Kind B (".txt" files); `limite` asks for the 30-second limit.
QString AcbrConsultarNFe(const QString& xml, bool limite = false);
QString AcbrCancelarNFe(const QString& chave, const QString& motivo, const QString& cnpj, bool limite = false);
QString AcbrEnviarEvento(const QString& ini, bool limite = false);
QString AcbrImprimirEventoPdf(const QString& xml, bool limite = false);
QString AcbrInutilizarNFe(const QString& cnpj, const QString& motivo, const QString& ano, const QString& modelo,
                          const QString& serie, const QString& numeroInicial, const QString& numeroFinal,
                          bool limite = false);
QString AcbrImprimirDanfePdf(const QString& xml, bool limite = false);
QString AcbrEnviarEmailNFe(const QString& destinatario, const QString& xml, const QString& assunto,
                           const QString& anexos, const QString& copias, bool limite = false);

// Command lines as they go into the request files (arguments already cleaned).
namespace linha {
QString CriarNFe(const QString& ini);
QString CriarEnviarNFeIni(const QString& ini);
QString CriarEnviarNFeXml(const QString& xml);
QString AssinarNFe(const QString& xml);
QString ValidarNFeRegraNegocios(const QString& xml);
QString SetCertificado(const QString& serie, const QString& senha);
QString ConsultarNFe(const QString& xml);
QString CancelarNFe(const QString& chave, const QString& motivo, const QString& cnpj);
QString EnviarEvento(const QString& ini);
QString ImprimirEventoPdf(const QString& xml);
QString InutilizarNFe(const QString& cnpj, const QString& motivo, const QString& ano, const QString& modelo,
                      const QString& serie, const QString& numeroInicial, const QString& numeroFinal);
QString ImprimirDanfePdf(const QString& xml);
QString EnviarEmail(const QString& destinatario, const QString& xml, const QString& assunto,
                    const QString& anexos, const QString& copias);
} // namespace linha

// The answer file of a request file: without its last four characters, then
// "-resp.txt" or "-resp.TXT" after the request's family.
QString NomeArquivoResposta(const QString& nomeRequisicao);
// The DANFE path reduction: only the path's characters, cut before "Alertas".
QString ReduzCaminhoDanfe(const QString& xml);

// Value lookup of an answer: the text after the section marker, then after the
// key, cut before the delimiter (empty when it is missing or at the very start),
// without the line break that ends it.
QString LeValorResposta(const QString& resposta, const QString& marcador, const QString& chave,
                        const QString& delimitador);
// The first three characters after the key, in the text after the marker.
QString LeCodigoResposta(const QString& resposta, const QString& marcador, const QString& chave);

enum class Valor {
    ConsultaStatus,
    ConsultaMotivo,
    ConsultaProtocolo,
    CancelamentoMotivo,
    CancelamentoArquivo,
    CartaMotivo,
    CartaArquivo,
    InutilizacaoStatus,
    RetornoStatus,
    RetornoMotivo,
    RetornoChave,
    RetornoProtocolo,
};
struct Grafia {
    QString marcador;
    QString chave;
    QString delimitador;   // empty: the first three characters (status codes)
};
Grafia GrafiaDe(Valor valor, const QString& versao);
// The value in the spelling of the given version (the kept VERSAO_ACBR by default).
QString LeValor(const QString& resposta, Valor valor, const QString& versao);
QString LeValor(const QString& resposta, Valor valor);

// The PDF path of a printing answer: the answer without its first 23
// characters; empty for an answer of 23 characters or fewer.
QString CaminhoPdfDaResposta(const QString& resposta);


// The exchange itself, for the commands of other documents (CT-e) that use the
// same folders and files.
namespace troca {

// A new request name: prefix, identifier, extension; never the name of the
// previous request of the same prefix and extension, which the monitor may not
// have taken yet (the next second is awaited instead).
QString NomeRequisicao(const QString& prefixo, const QString& extensao);
// Both folders exist (nothing shown).
bool PastasExistem();
// A file at this Windows path exists.
bool ArquivoExiste(const QString& windows);

struct Pedido {
    QString nome;          // the request file's name in the input folder
    QString texto;         // the request, written with CR LF after it; it may span lines
    qint64 limiteMs = 0;   // the longest wait; 0 or more than the overall limit: the overall limit
    int pausaMs = 0;       // between the answer's appearance and its reading
};
struct Resposta {
    bool gravada = false;      // the request file was written
    bool respondida = false;   // the answer came within the limit
    QString caminhoResposta;   // the answer file, as a Windows path
    QString texto;             // its lines joined with CR LF, read as Windows-1252
    QByteArray bytes;          // its bytes as read
};
// Request written, answer awaited while the window keeps working (the request
// is left for the monitor when the limit passes), then read.
Resposta Troca(const Pedido& pedido);
// The active check's exchange: left-over request and answer files deleted first
// (a second's pause after each), and the request deleted when no answer came
// within the limit.
Resposta TrocaAtivo(const Pedido& pedido);
// The answer's text decoded from UTF-8 when its bytes are valid UTF-8.
QString Decodificada(const Resposta& resposta);

} // namespace troca

} // namespace nfe::monitor
