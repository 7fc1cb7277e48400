#pragma once

#include "core/decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace stock {

// What the stock entry window computes and reads without a widget: the entry
// grid's columns, the CST check, the totals limit, the landed batch value and
// the lookups of its header.

struct ColunaAcerto {
    QString titulo;
    int largura = 0;   // twips
};
// The 48 columns of the entry grid in order; "CST SAIDA" is 1000 wide when the
// exit CST is in use, else 0 (hidden, still filled and saved).
QList<ColunaAcerto> ColunasGridAcerto(bool cstSaidaEmUso);

// The text starts with a known ICMS CST or CSOSN: its first three characters,
// trimmed, read as a whole number.
bool CstIcmsValido(const QString& texto);

// The code with its description for an ICMS CST or CSOSN ("60 - Cobrado
// anteriormente por ST"): the text before its first "-", trimmed, read as a
// whole number (00, 0 and 000 alike); empty for any other text.
QString DescricaoCstIcms(const QString& texto);

// The largest header total the save accepts, as the screen writes it.
inline const QString LIMITE_TOTAIS = QStringLiteral("999999999999999,99");
// The total (a number in the screen form) is above that limit.
bool AcimaDoLimite(const QString& total);

// The six extras of the item line in the order the batch value folds them in:
// ICMS ST, IPI, freight, insurance, discount, other expenses. The discount
// leaves the batch value, the others enter it.
enum Extra { ExtraIcmsSt, ExtraIpi, ExtraFrete, ExtraSeguro, ExtraDesconto, ExtraDespesas, QtdExtras };
using Extras = std::array<core::Decimal, QtdExtras>;
// The batch value after each extra's change since the last run: the value
// last folded in leaves, the box's value enters (the other way round for the
// discount).
core::Decimal NovoValorLote(const core::Decimal& valorLote, const Extras& lembrados, const Extras& caixas);

// A screen text read as a number; 0 when it is none.
core::Decimal NumeroOuZero(const QString& texto);
// A number kept at full precision as text (decimal comma, no grouping).
QString TextoExato(const core::Decimal& valor);

// Rows of this terminal in the crash copies of the entry tab and of the XML
// import tab deleted.
void ApagaCopiaAcerto();
void ApagaCopiaImportacao();

// The reasons of losses, each as its code, a dash and its description.
QStringList MotivosPerda();
// The units of the unit register.
QStringList Unidades();
// FORNOM of the supplier with that code; empty when there is none.
std::optional<QString> NomeDoFornecedor(const QString& codigo);

} // namespace stock
