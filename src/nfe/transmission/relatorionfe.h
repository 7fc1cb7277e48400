#pragma once

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QString>
#include <QStringList>

namespace nfe::transmission {

// The five reports of the NF-e report window.
enum class TipoRelatorioNfe { Normal, Resumido, Detalhado, Duplicatas, TotalCfop };

enum class SituacaoRelatorioNfe { Autorizado, Cancelado, Todos };

// What the window's filters hold when a report button is pressed.
struct FiltrosRelatorioNfe {
    QString cnpjEmitente;       // the emitter label: the company the reports are about
    QString dataInicio;         // dd/mm/yyyy, already checked
    QString dataFim;
    QString destinatario;       // recipient code; customer or supplier alike
    QString cidade;             // a city entry "NOME (CODIGO)"; empty: any
    QString produto;            // product code; empty: any
    QString natureza;           // the nature typed in the combo
    QStringList naturezas;      // the natures list; when not empty the typed nature is ignored
    QStringList cfops;
    SituacaoRelatorioNfe situacao = SituacaoRelatorioNfe::Autorizado;
    bool vencimentoDuplicata = false;   // installments report: by due date
};

// The 12-character codes (series in 3 digits, number in 9) of the notes that have
// an item of the product, in ascending order.
QStringList NotasDoProduto(const QString& produto);
// The codes of the notes with an item whose CFOP is one of the list, limited to
// the given codes when limitar is true.
QStringList NotasDosCfops(const QStringList& notas, bool limitar, const QStringList& cfops);

// The rows of one report for the filters; no row when nothing matched. Every
// filter reaches the server as a bound value.
core::Registros ConsultaRelatorioNfe(TipoRelatorioNfe tipo, const FiltrosRelatorioNfe& filtros);

// The layouts, fed a row set, with their running totals, shading and hidden
// lines; the emission date is today. periodo fills FieldPeriodo (normal and
// summary lists only).
reports::Relatorio RelatorioNotas(core::Registros linhas, bool resumido, const QString& periodo);
reports::Relatorio RelatorioNotasDetalhado(core::Registros linhas);
reports::Relatorio RelatorioNotasDuplicatas(core::Registros linhas);
reports::Relatorio RelatorioTotalCfop(core::Registros linhas);
// ICMS and ICMS ST by date: columns DATA, TIPO ("ENTRADA" or other), DEST, CHAVE,
// NATUREZA, ICMS, ICMSST.
reports::Relatorio RelatorioIcms(core::Registros linhas, const QString& periodo);

// The layout and its row set for a button of the window.
reports::Relatorio RelatorioNfe(TipoRelatorioNfe tipo, core::Registros linhas, const FiltrosRelatorioNfe& filtros);

} // namespace nfe::transmission
