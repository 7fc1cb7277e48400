#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace core {
class Conexao;
}

// The monthly service notes of the installation's own firm, apart from the
// window: its settings, the customers billed and the notes written for them.
namespace nfe_legacy::transmission {

// The start-up file's keys of the run (a missing key reads as empty).
struct ConfiguracaoNotasMes {
    QString cnpj;        // NFE_NOTAS_MES_CNPJ: as EMP_CNPJ stores it
    QString uf;          // NFE_NOTAS_MES_UF:
    QString municipio;   // NFE_NOTAS_MES_MUNICIPIO:
    QString senha;       // NFE_NOTAS_MES_SENHA: a record of core::RegistroSenha
    QString reescreveXml;   // NFE_NOTAS_MES_REESCREVE_XML: "S" rewrites the service notes' XML
    QString emitenteXml;    // NFE_NOTAS_MES_EMITENTE: the own firm's emit element
    QString servico;        // NFE_NOTAS_MES_SERVICO: the service item's description
};
ConfiguracaoNotasMes LeConfiguracaoNotasMes();

// The customers that may be billed: by boleto, active, with an amount other than zero.
inline constexpr const char* CondicaoClientesNotasMes =
    "CLIBOLETO = 'S' AND CLISTATUS = 'A' AND CLILIMITE IS NOT NULL AND CLILIMITE <> 0";

// The typed password unlocks the run: the setting holds a record and the text
// (in upper case) matches it. An empty setting unlocks nothing.
bool SenhaNotasMesConfere(const QString& digitada, const QString& registro);

// "REFERENTE AO MES DE " and the month's name in upper case when the
// reference month is before the current one; empty otherwise.
QString ReferenciaNotasMes(const QDate& referencia, const QDate& hoje);
// NFE_INFOADD of a monthly note: the reference text and the Simples text after a blank.
QString InformacaoNotasMes(const QString& referencia);

// The selected customers' notes, one header and one item each, numbered on
// from the own firm's highest number (any series) in series 1, in one
// transaction: a failure writes none (the error goes to the caller); the
// number of notes written.
int GravaNotasMes(core::Conexao& cx, const QString& emitente, const ConfiguracaoNotasMes& configuracao,
                  const QDate& referencia, const QDateTime& agora);

} // namespace nfe_legacy::transmission
