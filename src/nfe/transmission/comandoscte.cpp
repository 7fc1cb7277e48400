/*
 * Turns each CT-e operation into one command text, hands it to the monitor through a request file
 * and shapes the answer into the text the caller gets. The linhacte functions build the command
 * from arguments cleaned by EntreAspas, Numero or SemAspas; the AcbrCTe functions pair it with a
 * file prefix, a limit, a pause and a Resultado. Checks run before anything is written: the e-mail
 * address, then the files, then the folders. Executa repeats none of them, so each caller must
 * have made its own. AcbrCTeAtivo alone bypasses Executa and goes through TrocaAtivo.
 */
#include "comandoscte.h"

#include "secoescte.h"

#include "core/cp1252.h"
#include "nfe/transmission/monitor/canalacbr.h"

namespace nfe::transmission {

namespace {

namespace troca = nfe::monitor::troca;

const QString NaoConfigurado = QStringLiteral("ERRO: SISTEMA NÃO CONFIGURADO PARA O ACBR.");
// Limits in milliseconds. LimiteEmailMs and LimiteComandoMs count only when the caller sets its
// limite flag; AcbrCTeAtivo has no such flag and passes LimiteAtivoMs on each call.
constexpr qint64 LimiteAtivoMs = 10000;
constexpr qint64 LimiteEmailMs = 10000;
constexpr qint64 LimiteComandoMs = 30000;
// Milliseconds handed to the exchange with the command. Validating, signing and cancelling pass
// SemPausa; the other operations pass this one.
constexpr int Pausa = 500;
constexpr int SemPausa = 0;

bool QuebraDeLinha(QChar c)
{
    // Tab is the one character below 0x20 that passes. U+0085, U+2028 and U+2029 are breaks too in
    // Unicode text, so a test for CR and LF alone would let an argument spread over two lines.
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A quoted argument: no double quote and no line break of its own.
QString EntreAspas(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    // Unwanted characters are dropped, not turned into blanks: ab, CR LF, cd comes out as abcd.
    for (QChar c : texto)
        if (c != u'"' && !QuebraDeLinha(c))
            r += c;
    return r;
}

// An unquoted number among others: no separator or parenthesis either.
QString Numero(const QString& texto)
{
    // Takes the quotes and breaks out through EntreAspas first, then the marks that separate or
    // close arguments: "1,2)" becomes "12". Digits are not checked, so letters pass, and an empty
    // value leaves nothing between its commas.
    QString r = EntreAspas(texto);
    r.remove(u',');
    r.remove(u'(');
    r.remove(u')');
    return r;
}

// A text that keeps its lines: only the double quotes go.
QString SemAspas(const QString& texto)
{
    // CR and LF stay because the callers send a whole multi-line text as one quoted argument; a
    // double quote inside it would close that argument early.
    QString r = texto;
    r.remove(u'"');
    return r;
}

QString ArquivoNaoEncontrado(const QString& arquivo)
{
    return QStringLiteral("ERRO: ARQUIVO '") + arquivo + QStringLiteral("' NÃO ENCONTRADO.");
}

// Chooses how Executa turns an answer into the returned text. It has no effect on a request that
// was not written or got no answer, since those cases return before the switch.
enum class Resultado { Decodificado, Maiusculo, Pdf, Email };

// One exchange, ready for Executa. It is filled by position, and the limit and the pause are both
// plain numbers, so swapping them would still compile.
struct Comando {
    QString prefixo;
    QString texto;
    qint64 limiteMs;   // with the caller's flag
    int pausaMs;
    Resultado resultado;
};

// Runs one exchange and keeps three outcomes apart: empty text when the request was not written,
// "TIMEOUT: " with the answer path when no answer came, and otherwise the answer shaped by
// c.resultado. Callers must have tested the folders already.
QString Executa(const Comando& c, bool limite)
{
    const QString nome = troca::NomeRequisicao(c.prefixo, QStringLiteral(".txt"));
    // A limit of 0 means that the command brings no limit of its own and the channel's applies.
    const troca::Resposta r = troca::Troca({nome, c.texto, limite ? c.limiteMs : 0, c.pausaMs});
    if (!r.gravada)
        return {};
    if (!r.respondida)
        return QStringLiteral("TIMEOUT: ") + r.caminhoResposta;
    switch (c.resultado) {
    case Resultado::Decodificado:
        return troca::Decodificada(r);
    case Resultado::Maiusculo:
        return core::maiusculas(r.texto);
    case Resultado::Pdf: {
        const QString texto = troca::Decodificada(r);
        static const QString criado = QStringLiteral("OK: Arquivo criado em:");
        // The comparison respects case, so it runs on the decoded text and not on an upper-cased
        // one. "OK: Arquivo criado em: C:\a.pdf" gives "C:\a.pdf"; an answer with another
        // beginning is returned whole, so that the caller still sees the monitor's message.
        return texto.startsWith(criado) ? texto.mid(criado.size()).trimmed() : texto;
    }
    case Resultado::Email: {
        // Upper-casing before the test makes it catch any spelling of the prefix: "Erro: x"
        // returns "ERRO: X" with nothing added, while "ok" returns "RETORNO: OK".
        const QString texto = core::maiusculas(r.texto);
        return texto.startsWith(QStringLiteral("ERRO:")) ? texto : QStringLiteral("RETORNO: ") + texto;
    }
    }
    return {};
}

// The checks before writing, in their order: the files, then the folders.
QString ComArquivos(std::initializer_list<QString> arquivos, const Comando& c, bool limite)
{
    // The first missing file ends the call, so when two are missing only the earlier one is named
    // and no request is written.
    for (const QString& a : arquivos)
        if (!troca::ArquivoExiste(a))
            return ArquivoNaoEncontrado(a);
    if (!troca::PastasExistem())
        return NaoConfigurado;
    return Executa(c, limite);
}

// Shorthand for commands about a single file: it fills in LimiteComandoMs and, unless told
// otherwise, the decoded answer. The plain e-mail command calls ComArquivos directly because its
// limit differs.
QString ComArquivo(const QString& arquivo, const QString& prefixo, const QString& texto, int pausa, bool limite,
                   Resultado resultado = Resultado::Decodificado)
{
    return ComArquivos({arquivo}, {prefixo, texto, LimiteComandoMs, pausa, resultado}, limite);
}

QString EmailInvalido(const QString& endereco)
{
    return QStringLiteral("ERRO: EMAIL '") + endereco + QStringLiteral("' É INVALIDO.");
}

} // namespace

QString GeraIdArquivoCTe()
{
    return nfe::monitor::GeraIdArquivoAcbr();
}

namespace linhacte {
QString Validar(const QString& arquivo) { return "CTE.VALIDARCTE(\"" + EntreAspas(arquivo) + "\")"; }
QString Assinar(const QString& arquivo) { return "CTE.ASSINARCTE(\"" + EntreAspas(arquivo) + "\")"; }
QString Enviar(const QString& arquivo) { return "CTE.ENVIARCTE(\"" + EntreAspas(arquivo) + "\",1)"; }
QString Consultar(const QString& arquivo) { return "CTE.CONSULTARCTE(\"" + EntreAspas(arquivo) + "\")"; }
QString ImprimirDacte(const QString& arquivo) { return "CTE.IMPRIMIRDACTE(\"" + EntreAspas(arquivo) + "\")"; }
QString ImprimirDactePdf(const QString& arquivo) { return "CTe.ImprimirDACTePDF(\"" + EntreAspas(arquivo) + "\")"; }
QString Cancelar(const QString& chave, const QString& motivo)
{
    return "CTE.CANCELARCTE(\"" + EntreAspas(chave) + "\",\"" + EntreAspas(motivo) + "\")";
}
// The order is year, model, series, first and last number, for example 24,57,1,10,12 after the two
// quoted texts. All seven parameters are strings, so the compiler will not notice two of them
// exchanged.
QString Inutilizar(const QString& cnpj, const QString& motivo, const QString& ano, const QString& modelo,
                   const QString& serie, const QString& numeroInicial, const QString& numeroFinal)
{
    return "CTE.INUTILIZARCTE(\"" + EntreAspas(cnpj) + "\",\"" + EntreAspas(motivo) + "\"," + Numero(ano) + ","
        + Numero(modelo) + "," + Numero(serie) + "," + Numero(numeroInicial) + "," + Numero(numeroFinal) + ")";
}
// "[EVENTO]" is glued straight to the text. The line break after it comes from the CR LF that
// EventoCTe puts at its start, so a text built another way must begin with one too.
QString CartaCorrecao(const QString& eventoTexto)
{
    return "CTE.CARTADECORRECAO(\"[EVENTO]" + SemAspas(eventoTexto) + "\")";
}
QString EnviarEmail(const QString& endereco, const QString& arquivo)
{
    return "CTE.ENVIAREMAIL(\"" + EntreAspas(endereco) + "\",\"" + EntreAspas(arquivo) + "\",\"1\")";
}
QString EnviarEmailEvento(const QString& endereco, const QString& arquivoEvento, const QString& arquivoCTe)
{
    return "CTE.ENVIAREMAILEVENTO(\"" + EntreAspas(endereco) + "\",\"" + EntreAspas(arquivoEvento) + "\",\""
        + EntreAspas(arquivoCTe) + "\",\"1\")";
}
QString Criar(const QString& dadosCTe) { return "CTE.CRIARCTE(\"" + SemAspas(dadosCTe) + "\")"; }
} // namespace linhacte

bool AcbrCTeAtivo()
{
    const QString nome = nfe::monitor::troca::NomeRequisicao(QStringLiteral("ACBR_ATIVO_"), QStringLiteral(".TXT"));
    // The folders are not tested beforehand here; a request that gets no answer simply counts as
    // not active.
    const troca::Resposta r = troca::TrocaAtivo({nome, QStringLiteral("CTE.ATIVO"), LimiteAtivoMs, Pausa});
    if (!r.respondida)
        return false;
    // Only the first line decides, and it must match in full apart from case: "OK: Ativo", CR LF
    // and more text is true, while "OK: Ativo." is false. Without a CR LF the whole answer is
    // compared.
    const QString linha1 = r.texto.section(QStringLiteral("\r\n"), 0, 0);
    return core::maiusculas(linha1) == QStringLiteral("OK: ATIVO");
}

QString AcbrCTeStatusServico(bool limite)
{
    // With no file to look for, ComArquivos is not used, and the folder test has to be made here
    // before Executa.
    if (!troca::PastasExistem())
        return NaoConfigurado;
    return Executa({QStringLiteral("STATUS_SERVICO_"), QStringLiteral("CTE.STATUSSERVICO"), LimiteComandoMs, Pausa,
                    Resultado::Decodificado},
                   limite);
}

QString AcbrCTeValidar(const QString& arquivo, bool limite)
{
    return ComArquivo(arquivo, QStringLiteral("VALIDAR_"), linhacte::Validar(arquivo), SemPausa, limite);
}

QString AcbrCTeAssinar(const QString& arquivo, bool limite)
{
    return ComArquivo(arquivo, QStringLiteral("ASSINAR_"), linhacte::Assinar(arquivo), SemPausa, limite);
}

QString AcbrCTeEnviar(const QString& arquivo, bool limite)
{
    return ComArquivo(arquivo, QStringLiteral("ENVIAR_"), linhacte::Enviar(arquivo), Pausa, limite);
}

QString AcbrCTeConsultar(const QString& arquivo, bool limite)
{
    return ComArquivo(arquivo, QStringLiteral("CONSULTAR_"), linhacte::Consultar(arquivo), Pausa, limite);
}

QString AcbrCTeImprimirDacte(const QString& arquivo, bool limite)
{
    return ComArquivo(arquivo, QStringLiteral("IMPRIMIR_"), linhacte::ImprimirDacte(arquivo), Pausa, limite);
}

QString AcbrCTeImprimirDactePdf(const QString& arquivo, bool limite)
{
    return ComArquivo(arquivo, QStringLiteral("IMPRIMIR_PDF_"), linhacte::ImprimirDactePdf(arquivo), Pausa, limite,
                      Resultado::Pdf);
}

// Names the document by its key and not by a file, so only the folders are checked.
QString AcbrCTeCancelar(const QString& chave, const QString& motivo, bool limite)
{
    if (!troca::PastasExistem())
        return NaoConfigurado;
    return Executa({QStringLiteral("CANCELAR_"), linhacte::Cancelar(chave, motivo), LimiteComandoMs, SemPausa,
                    Resultado::Maiusculo},
                   limite);
}

QString AcbrCTeInutilizar(const QString& cnpj, const QString& motivo, const QString& ano, const QString& serie,
                          const QString& numeroInicial, const QString& numeroFinal, const QString& modelo,
                          bool limite)
{
    if (!troca::PastasExistem())
        return NaoConfigurado;
    // The parameters are reordered in this call: modelo, last but one in the signature, moves up
    // between ano and serie.
    return Executa({QStringLiteral("INUTILIZAR_"),
                    linhacte::Inutilizar(cnpj, motivo, ano, modelo, serie, numeroInicial, numeroFinal),
                    LimiteComandoMs, Pausa, Resultado::Decodificado},
                   limite);
}

QString AcbrCTeCartaCorrecao(const QString& eventoTexto, bool limite)
{
    if (!troca::PastasExistem())
        return NaoConfigurado;
    return Executa({QStringLiteral("CCE_"), linhacte::CartaCorrecao(eventoTexto), LimiteComandoMs, Pausa,
                    Resultado::Decodificado},
                   limite);
}

QString AcbrCTeEnviarEmail(const QString& endereco, const QString& arquivo, bool limite)
{
    // The address is judged before the files and folders, so a bad one is reported even when the
    // file is missing as well.
    if (!ValidaEmailCTe(endereco))
        return EmailInvalido(endereco);
    return ComArquivos({arquivo},
                       {QStringLiteral("ENVIAR_EMAIL_"), linhacte::EnviarEmail(endereco, arquivo), LimiteEmailMs,
                        Pausa, Resultado::Email},
                       limite);
}

QString AcbrCTeEnviarEmailEvento(const QString& endereco, const QString& arquivoEvento, const QString& arquivoCTe,
                                 bool limite)
{
    if (!ValidaEmailCTe(endereco))
        return EmailInvalido(endereco);
    // The event file is looked for before the CT-e file, the same order in which they enter the
    // command.
    return ComArquivos({arquivoEvento, arquivoCTe},
                       {QStringLiteral("ENVIAR_EMAIL_EVENTO_"),
                        linhacte::EnviarEmailEvento(endereco, arquivoEvento, arquivoCTe), LimiteComandoMs, Pausa,
                        Resultado::Email},
                       limite);
}

QString AcbrCTeCriar(const QString& dadosCTe, bool limite)
{
    if (!troca::PastasExistem())
        return NaoConfigurado;
    return Executa({QStringLiteral("CRIAR_"), linhacte::Criar(dadosCTe), LimiteComandoMs, Pausa,
                    Resultado::Decodificado},
                   limite);
}

// A plain shape test, not the full address grammar: one "@" with something after it, a dot beyond
// it, and a narrow set of characters. One letter, "@", one letter, a dot and one letter is the
// shortest kind accepted, with size 5, arroba 1 and ponto 3.
bool ValidaEmailCTe(const QString& endereco)
{
    if (endereco.size() <= 4)
        return false;
    const qsizetype arroba = endereco.indexOf(u'@');
    if (arroba < 0 || arroba == endereco.size() - 1)
        return false;
    if (endereco[arroba + 1] == u'.')
        return false;
    if (endereco.indexOf(u'@', arroba + 1) >= 0)
        return false;
    // This is the first dot of the whole text, possibly before the "@", so the domain needs its
    // own search below: "a.b@c" passes here with ponto 1 and fails there.
    const qsizetype ponto = endereco.indexOf(u'.');
    if (ponto <= 0 || ponto == endereco.size() - 1)
        return false;
    if (endereco.indexOf(u'.', arroba + 1) < 0)
        return false;
    // Only unaccented letters, digits and "@", ".", "-", "_" pass. Quotes, blanks, ";" and "+" are
    // refused, so a list of addresses does not get through.
    for (QChar c : endereco) {
        const char16_t u = c.unicode();
        const bool permitido = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'@' || u == u'.' || u == u'-' || u == u'_';
        if (!permitido)
            return false;
    }
    return true;
}

// The values go in with their control characters as blanks, so that a value
// never adds a key or a section to the event text.
QString EventoCTe(const QString& idLote, const QString& numeroEvento, const QString& chCTe, const QString& cOrgao,
                  const QString& cnpj, const QString& dhEvento, const QString& tpEvento, const QString& nSeqEvento)
{
    using detalhe::Limpo;
    // The leading break closes the "[EVENTO]" line that CartaCorrecao writes, and the trailing one
    // lets a DetEventoCTe block follow directly.
    const QString fim = QStringLiteral("\r\n");
    return fim + "idLote=" + Limpo(idLote) + fim + "[EVENTO" + Limpo(numeroEvento) + "]" + fim + "chCTe="
        + Limpo(chCTe) + fim + "cOrgao=" + Limpo(cOrgao) + fim + "CNPJ=" + Limpo(cnpj) + fim + "dhEvento="
        + Limpo(dhEvento) + fim + "tpEvento=" + Limpo(tpEvento) + fim + "nSeqEvento=" + Limpo(nSeqEvento) + fim;
}

QString DetEventoCTe(const QString& numero, const QString& grupo, const QString& campo, const QString& valor,
                     const QString& nroItem)
{
    using detalhe::Limpo;
    const QString fim = QStringLiteral("\r\n");
    return "[DETEVENTO" + Limpo(numero) + "]" + fim + "grupoAlterado= " + Limpo(grupo) + fim + "campoAlterado= "
        + Limpo(campo) + fim + "valorAlterado= " + Limpo(valor) + fim + "nroItemAlterado=" + Limpo(nroItem) + fim;
}

} // namespace nfe::transmission
