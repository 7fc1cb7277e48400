#pragma once

#include <QString>

// The CT-e commands of the fiscal-document monitor, through the same request and
// answer files as the NF-e channel. Every operation is one synchronous exchange
// and returns its result as text (True/False for the active check): an
// "ERRO: ..." text when a check before writing fails, "TIMEOUT: " and the answer
// path when the wait passes its limit. With `limite` set the command's own limit
// applies (10 s for the plain e-mail, 30 s otherwise); without it, the channel's
// overall limit. Quoted arguments lose their double quotes and line breaks, and
// unquoted numbers their commas and parentheses too, so no argument can end the
// command; the correction-letter event text and the CT-e data text keep their
// line breaks (the request then spans lines) but lose their double quotes.
namespace nfe::transmission {

// Computer name, "_" and ddmmyyhhmmss, upper-cased, only 0-9, A-Z and "_".
QString GeraIdArquivoCTe();

bool AcbrCTeAtivo();
QString AcbrCTeStatusServico(bool limite = false);
QString AcbrCTeValidar(const QString& arquivo, bool limite = false);
QString AcbrCTeAssinar(const QString& arquivo, bool limite = false);
QString AcbrCTeEnviar(const QString& arquivo, bool limite = false);
QString AcbrCTeConsultar(const QString& arquivo, bool limite = false);
QString AcbrCTeImprimirDacte(const QString& arquivo, bool limite = false);
// The PDF's path when the monitor created it, otherwise its answer.
QString AcbrCTeImprimirDactePdf(const QString& arquivo, bool limite = false);
// The answer upper-cased.
QString AcbrCTeCancelar(const QString& chave, const QString& motivo, bool limite = false);
// The model comes last here and goes fourth into the command, after the year.
QString AcbrCTeInutilizar(const QString& cnpj, const QString& motivo, const QString& ano, const QString& serie,
                          const QString& numeroInicial, const QString& numeroFinal, const QString& modelo,
                          bool limite = false);
// eventoTexto: EventoCTe followed by one DetEventoCTe per corrected field.
QString AcbrCTeCartaCorrecao(const QString& eventoTexto, bool limite = false);
// "RETORNO: " and the answer upper-cased, or the monitor's "ERRO: ..." upper-cased.
QString AcbrCTeEnviarEmail(const QString& endereco, const QString& arquivo, bool limite = false);
QString AcbrCTeEnviarEmailEvento(const QString& endereco, const QString& arquivoEvento, const QString& arquivoCTe,
                                 bool limite = false);
// Hands the data text of a CT-e to the monitor inline: CTE.CRIARCTE("<data text>").
QString AcbrCTeCriar(const QString& dadosCTe, bool limite = false);

bool ValidaEmailCTe(const QString& endereco);

// The correction-letter event lines: CR LF, idLote, [EVENTO<n>] and the event keys.
QString EventoCTe(const QString& idLote, const QString& numeroEvento, const QString& chCTe, const QString& cOrgao,
                  const QString& cnpj, const QString& dhEvento, const QString& tpEvento, const QString& nSeqEvento);
// One corrected field: [DETEVENTO<n>] with a blank after "=" in three of its keys.
QString DetEventoCTe(const QString& numero, const QString& grupo, const QString& campo, const QString& valor,
                     const QString& nroItem);

// Command texts as they go into the request files (arguments already cleaned).
namespace linhacte {
QString Validar(const QString& arquivo);
QString Assinar(const QString& arquivo);
QString Enviar(const QString& arquivo);
QString Consultar(const QString& arquivo);
QString ImprimirDacte(const QString& arquivo);
QString ImprimirDactePdf(const QString& arquivo);
QString Cancelar(const QString& chave, const QString& motivo);
QString Inutilizar(const QString& cnpj, const QString& motivo, const QString& ano, const QString& modelo,
                   const QString& serie, const QString& numeroInicial, const QString& numeroFinal);
QString CartaCorrecao(const QString& eventoTexto);
QString EnviarEmail(const QString& endereco, const QString& arquivo);
QString EnviarEmailEvento(const QString& endereco, const QString& arquivoEvento, const QString& arquivoCTe);
QString Criar(const QString& dadosCTe);
} // namespace linhacte

} // namespace nfe::transmission
