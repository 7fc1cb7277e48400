#pragma once

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace finance::receivables {

// The collection calls (COBRANCA) and what the collection desk reads.

struct ClienteCobranca {
    QString nome, razao, cidade, endereco, telefone, celular, status;
};
std::optional<ClienteCobranca> LeClienteCobranca(qlonglong codigo);
// The operator's name (SHNOM of SHCOD); "" when none.
QString NomeDoOperador(const QString& operador);

// The customer's calls not deleted, the latest call day first: COB_ATEND,
// COB_DT_LIG, COB_DT_RET, COB_TEL_RET, COB_FLAG, COB_TEMPO, COB_OBS, COB_COD.
core::Registros HistoricoCobranca(const QString& cliente);
// The customer's open installments (none for an inactive customer), by due
// date descending, description, value: COR_ID, COR_PARCELA, COR_CLI, CLINOM,
// CLICID, COR_DTENTRADA, COR_VENC, COR_VALOR, COR_VARPAC, COR_DOCUMENTO,
// COR_NF, CLISTATUS, COR_DESC, COR_OBS.
core::Registros ReceberCobranca(const QString& cliente);

struct CobrancaLida {
    QString obs, retorno, empresa, tipo;
};
std::optional<CobrancaLida> LeCobranca(const QString& cliente, qlonglong id);
// Each one update of the customer's call; false when none was changed.
bool ExcluiCobranca(const QString& cliente, qlonglong id);
bool FechaCobranca(const QString& cliente, qlonglong id, const QString& tipo);

// A call as the desk saves it; every text bound, checked against its column.
struct NovaCobranca {
    QString cliente, atendente;
    QStringList telefones;   // nine
    QString tempo;           // hh:mm:ss
    QString email1, email2;
    QDate retorno, ligacao;
    QString telRetorno, telLigacao, empresa, tipo, obs;
};
void GravaCobranca(const NovaCobranca& c);

// The stopwatch's seconds as hh:mm:ss.
QString TempoDoCronometro(int segundos);
// The note as stored: the text, "  =>", the day and, after three blanks, the time.
QString ObsDaCobranca(const QString& nota, const QDateTime& agora);

// The three listings' rows.
core::Registros ConsultaRetornos(const QDate& hoje);
core::Registros ConsultaLigacoes(const QDate& inicio, const QDate& fim);
core::Registros ConsultaResultados(const QDate& inicio, const QDate& fim);

// Their layouts, fed the rows, with today as the issue date.
reports::Relatorio RelatorioRetornos(core::Registros linhas, const QDate& hoje);
reports::Relatorio RelatorioLigacoes(core::Registros linhas, const QDate& hoje);
reports::Relatorio RelatorioResultados(core::Registros linhas, const QDate& hoje);

// The total time of hours, minutes and seconds summed apart: "h:mm:ss" with
// the minutes and seconds above 59 carried over.
QString TempoTotalLigacoes(qint64 horas, qint64 minutos, qint64 segundos);

} // namespace finance::receivables
