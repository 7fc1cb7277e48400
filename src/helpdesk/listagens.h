#pragma once

#include "consulta.h"

#include "core/registros.h"

#include <QDate>
#include <QList>
#include <QString>

namespace helpdesk {

// One printed line of the statistics listing: texts at print columns (from 1).
struct PedacoDaLinha {
    int coluna;
    QString texto;
};
using LinhaDaListagem = QList<PedacoDaLinha>;

// The statistics listing of a period, as lines: the portrait part (the three
// count sections with their daily average, the type section) and the
// landscape part (the cross-tables of types by employee). Every firm's calls.
struct ListagemDeChamados {
    QList<LinhaDaListagem> retrato;
    QList<LinhaDaListagem> paisagem;
};
ListagemDeChamados MontaListagemChamados(const QDate& inicio, const QDate& fim, const QDate& hoje);

// Print geometry of the listing in Courier New 9: the width of a column and
// the height of a line, in twips, and the lines a page holds.
inline constexpr int LARGURA_COLUNA_LISTAGEM = 108;
inline constexpr int ALTURA_LINHA_LISTAGEM = 210;
inline constexpr int LINHAS_RETRATO_LISTAGEM = 70;
inline constexpr int LINHAS_PAISAGEM_LISTAGEM = 48;

// The first name of an employee: the trimmed name up to its first blank.
QString PrimeiroNome(const QString& nome);

} // namespace helpdesk

namespace helpdesk {
// Prints the listing on the printer through the positioned-text channel:
// Courier New 9, the portrait lines, then a landscape page with the cross-tables
// (pages broken as they fill). False with the reason in erro when the printer
// refused the job.
bool ImprimeListagemChamados(const ListagemDeChamados& listagem, const QString& impressora, QString& erro);
} // namespace helpdesk

namespace helpdesk {
// "LISTA GRID": every column of the firm's calls the search filters select,
// with the listing's own differences (an open call's period is always its
// opening; no free text, sub-type, PLANTAO or PABX), urgent calls last, then
// by the order option, newest first.
core::Registros ListaGridChamados(const FiltrosConsulta& f);
// The follow-up text of a customer: the technician (else the holder) and the
// state of his latest "ACOMPANHAMENTO AO CLIENTE" call of any firm, or 23 asterisks.
QString AcompanhamentoDoCliente(const QString& cliente);
// Each operator not inactive, in the order read: SHNOM, ABERTAS, FECHADAS,
// REMANESCENTE and GERAL, the calls he holds (every firm's).
core::Registros ChamadosPorOperador(const QDate& inicio, const QDate& fim);
} // namespace helpdesk
