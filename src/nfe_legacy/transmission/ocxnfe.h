#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The NF-e control of the older NF-e window: builds a note's NF-e 4.00 XML
// from the control's data arrays, signs and validates it, puts it into a lot,
// exchanges it with the tax authority, keeps the authorised document and
// renders the DANFE. Callers make one instance per action, set its
// properties and call the operations; every operation answers a text whose
// words and endings the callers search (a refusal begins with "Erro:"), and
// the exchanges also leave their result in UltimaResposta().
//
// The operations live in four sources: ocxnfe.cpp (key and XML),
// ocxnfe_assinatura.cpp (signature, schema, lot), ocxnfe_servicos.cpp (the
// tax authority's services) and ocxnfe_danfe.cpp (authorised document,
// DANFE and event documents).
namespace nfe_legacy::transmission {

struct DadosNFeControle;
struct EscritaNFeOcx;

// What the tax authority answered to one exchange.
struct RespostaAutoridade {
    // The service answered with a readable document; false: no connection, a
    // TLS refusal, a time-out or an unreadable answer (erro says which).
    bool respondeu = false;
    int cStat = 0;
    QString xMotivo;
    QString recibo;      // nRec of a sent lot
    QString protocolo;   // nProt of an authorisation or an event
    QByteArray protNFe;  // the protNFe (or retEvento) element as received
    QString erro;
};

// The answer of an operation not available in this build.
inline constexpr const char* RespostaNaoDisponivel = "Erro: não disponível";

// What the status of an answer about a note (its protocol, or its
// consultation by key) says of it.
inline bool StatusNotaAutorizada(int cStat) { return cStat == 100 || cStat == 150; }
inline bool StatusNotaCancelada(int cStat) { return cStat == 101 || cStat == 151 || cStat == 155; }
inline bool StatusNotaDenegada(int cStat) { return cStat == 110 || (cStat >= 301 && cStat <= 303); }
// A lot the authority has taken and not yet processed.
inline constexpr int StatusLoteEmProcessamento = 105;

// The title of the answer a note's consultation shows: "Retorno da
// consulta, Nota " and the note's code (series and number, 12 digits).
inline QString TituloRetornoConsultaNotaFisc(const QString& codigoNota)
{
    return QStringLiteral("Retorno da consulta, Nota ") + codigoNota;
}

class OCXNFe {
public:
    // Properties, as the registry keeps them (texts).
    QString UnidadeFederada;        // "SP"
    QString UnidadeFederadaCodigo;  // "35"
    QString Ambiente;               // "1" production, "2" homologation
    QString VerProc;
    QString CNPJ;                   // emitter, digits
    QString TipoDanfe;              // "1" portrait, "2" landscape
    qint16 IndiceUltimoItem = 0;    // items - 1
    QString ChaveNFe;               // "NFe" + 44 digits
    QString ArquivoXml;             // where GerarNFe writes

    // Key and XML (ocxnfe.cpp).
    QString GerarChave(const QString& codigoUf, const QString& data, const QString& cnpj, const QString& modelo,
                       const QString& serie, const QString& numero, const QString& tipoEmissao,
                       const QString& codigoNumerico);
    // Writes ArquivoXml and keeps the document's tree for AjustaXmlGeradoOCX
    // while this instance lives.
    QString GerarNFe(DadosNFeControle& dados);

    // Signature, schema and lot (ocxnfe_assinatura.cpp).
    QString AssinarXml(const QString& caminho, const QString& elemento);
    QString ValidarXml(const QString& caminho, const QString& esquema, bool mostraErros);
    QString GerarLote(const QString& caminhoAssinado, const QString& numeroLote);

    // The tax authority's services (ocxnfe_servicos.cpp).
    QString EnviarLote(const QString& caminhoLote);
    QString ConsultarRecibo(const QString& recibo);
    QString ConsultarChave(const QString& chave);
    QString CancelarNota(const QString& tipo, const QString& chave, const QString& sequencia,
                         const QString& protocolo, const QString& justificativa);
    QString RegistrarEvento(const QString& chave, const QString& sequencia, const QString& tipoEvento,
                            const QString& dataHora, const QString& texto);

    // Authorised document, DANFE and event documents (ocxnfe_danfe.cpp).
    QString XmlAutorizado(const QString& chave);
    QString ImprimirDanfe(const QString& caminhoXml, const QString& caminhoPdf, int modo, int copias, bool& ok);
    QString ImprimirDocumentoEvento(const QString& caminhoXml, const QString& caminhoPdf, int modo, bool& ok);

    // The result of the last exchange with the tax authority.
    const RespostaAutoridade& UltimaResposta() const { return m_resposta; }

private:
    RespostaAutoridade m_resposta;
    // What GerarNFe last wrote, for the edit that follows it.
    std::shared_ptr<EscritaNFeOcx> m_escrita;
};

// Where an authorising answer's protNFe is kept, beside the signed XML:
// PathPrincipal + "\nfe\arquivos\assinado\" + "NFe" + K44 + "-protNFe.xml"
// (through platform::caminho). The sending side writes it, XmlAutorizado
// reads it.
QString CaminhoProtocoloGuardado(const QString& chave44);

} // namespace nfe_legacy::transmission
