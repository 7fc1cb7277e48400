#pragma once

#include "rascunhonfe.h"

#include "platform/interaction.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace core {
class Conexao;
}

// Saving an NF-e note: the checks before the confirmation, the value forms of
// the note tables and the write of the whole note, apart from the window.
namespace nfe::entry {

// The sale-type and payment-means texts a note accepts, compared exactly.
bool ValidaTipoVenda(const QString& texto);
bool ValidaFormaPagamento(const QString& texto);

// The first failed field check (numbered 1 to 22) with its message.
struct FalhaVerificacaoNFe {
    int numero = 0;
    platform::Message mensagem;
};
std::optional<FalhaVerificacaoNFe> VerificaCamposNota(core::Conexao& cx, const RascunhoNFe& r);
// The CFOP and condition-of-use test of every item line, in grid order.
std::optional<platform::Message> VerificaItensNota(core::Conexao& cx, const RascunhoNFe& r);

// The recipient code written in NFE_DESTINATARIO: the code label, else the
// customer found by name (or trade name) and document; empty when none.
QString CodigoDestinatarioNota(core::Conexao& cx, const RascunhoNFe& r);

// Value forms of the note tables.
// "NF-e decimals": the screen value with the given decimals and a decimal point.
QString ValorNFeParaSql(const QString& tela, int casas);
// The series or number as a plain number ("001" gives "1").
QString NumeroSimples(const QString& texto);
// The run of digits at the end of the municipality text, its last ten at most.
QString CodigoMunicipioNota(const QString& municipio);
// Each value followed by "|"; empty for no values.
QString ListaVolumes(const QStringList& valores);
// A place's municipality text split at its last " - ": city name and code.
struct CidadeLugar {
    QString nome;
    QString codigo;
};
CidadeLugar SeparaCidadeLugar(const QString& municipio);
// The additional information without ^ ~ ` ´ \ | * and ¨.
QString LimpaInfoAdicional(const QString& texto);
// The item description as stored: accents made plain and every "&" removed.
QString DescricaoItemGravada(const QString& descricao);

enum class ResultadoGravacaoNFe {
    Gravada,
    Transmitida,    // the row is 'S' by now
    NumeroOcupado,  // a new note whose series, number and issuer are taken
    Alterada,       // a stored note saved or removed elsewhere since it was loaded
};

struct GravacaoNFe {
    ResultadoGravacaoNFe resultado = ResultadoGravacaoNFe::Gravada;
    QString carimbo;   // the NFE_DTEMISS written, "yyyy-MM-dd HH:mm:ss"
};

// Writes the whole note in one transaction: places, referenced documents,
// header, items and weapons, coupons (only when the note has none stored) and
// the issuer's last series. Every value is checked against its column before
// anything runs (ErroValorRecusado); a refused state writes nothing; a failed
// statement rolls everything back and raises its error, after the retries of a
// transaction the server ends for a deadlock or a lock wait. With a terminal,
// that terminal's crash copy is dropped in the same transaction: a stored note
// never leaves its copy behind.
GravacaoNFe GravaNotaNFe(core::Conexao& cx, const RascunhoNFe& r, const QString& codigoDestinatario, int casas,
                         const QString& terminalDaCopia = {});

// The note's rows of the four referenced-document tables rewritten from the
// two arrays (rows 1 to 100, each ending at its first empty type or state), as
// the save writes them: the note by its plain series and number and its issuer
// code, the state by its IBGE code. Every value is checked against its column
// first (ErroValorRecusado); in the caller's transaction, else its own.
void GravaDocumentosReferenciadosNFe(core::Conexao& cx, const QString& serieSimples, const QString& numeroSimples,
                                     const QString& emitente, const MatrizTexto& referenciadas,
                                     const MatrizTexto& produtor);

// NFE_DTEMISS as read, "yyyy-MM-dd HH:mm:ss" (empty for Null): the version
// of a stored note that its save compares.
QString CarimboNFe(const QVariant& valor);
// One write of a note at a time across the workstations of one server, until
// the running transaction ends (the save and the delete take it first): a
// courtesy that spares them deadlocks, waited for at most EsperaTravaNFeSegundos;
// no result depends on it (the keys decide, and on a Galera cluster each node
// has locks of its own).
inline constexpr int EsperaTravaNFeSegundos = 3;
void TravaGravacaoNFe(core::Conexao& cx);

// "Essa nota foi alterada em outra estação, carregue-a novamente."
QString MensagemNotaAlterada();
QString MensagemNotaTransmitida();
// The message for a new note whose number was taken, naming the next one.
QString MensagemNumeroOcupado(const QString& serie, const QString& numero, const QString& proximo);

} // namespace nfe::entry
