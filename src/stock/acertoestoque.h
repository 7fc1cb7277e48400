#pragma once

#include "core/decimal.h"
#include "core/registros.h"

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

// The lookups of "ADICIONAR": a product, a supplier, and a note number already
// used for that supplier by an entry that was not deleted.
bool ProdutoExiste(const QString& codigo);
bool FornecedorExiste(const QString& codigo);
bool NotaJaUsada(const QString& fornecedor, const QString& nota);

// A CFOP conversion rule: the entry CFOP and the sale CFOP that a supplier's
// CFOP becomes, whatever the firm the rule was kept for.
struct RegraCfop {
    QString entrada;
    QString venda;
};
// The rules of that supplier CFOP for that supplier CST (empty: the rules for
// any CST); without a CST, every rule of the CFOP. Always in one order.
QList<RegraCfop> RegrasCfop(const QString& cfopOrigem, const std::optional<QString>& cst);

// The supplier CFOP as the entry keeps it: a number of exactly 4 characters.
bool CfopDeQuatroDigitos(const QString& cfop);

// A CST rule: the incoming CST, the exit CST to use for it and the ICMS rate.
struct RegraCst {
    QString cst;
    QString cstSaida;
    QString aliquota;
};
// The CST-rule queries of the item line, for the incoming CST k: the rates
// (grouped by CST and rate, rates in order), the rules (grouped by CST, exit
// CST and rate, exit CSTs as numbers from the highest, then rates), the
// rules of one rate, and the rules of one exit CST given as a number ("0",
// "60") compared as a number, or empty for the rules without an exit CST.
enum class ConsultaCst { Aliquotas, Regras, SaidasDaAliquota, AliquotasDaSaida };
QList<RegraCst> RegrasCst(const QString& cst, ConsultaCst consulta, const QString& filtro = {});
// Every rate of the rules of the incoming CST, repeats included.
QStringList AliquotasDaCst(const QString& cst);
// The incoming CST a CST text stands for: its first three characters, trimmed.
QString CodigoCst(const QString& texto);
// The exit CST's code of a combo text: the text before its first "-" as a
// whole number without leading zeros ("00 - ..." gives "0"); empty for a text
// without "-" or whose code is no number.
QString CodigoCstSaida(const QString& texto);

// The crash copy of the entry tab (ACERTO_ESTOQUE_TEMP), one row per grid
// line, the header on every row. The header columns and the item columns with
// the entry grid's caption each is read from ("Tipo" is no column of the grid:
// always empty).
struct ColunaCopia {
    const char* coluna;
    const char* titulo;
};
const QList<ColunaCopia>& ColunasItemCopia();
// The header columns in the order the rows carry them (after TERMINAL_TEMP and
// ITEM_TEMP): observation, supplier, note, emission date, the six flags, the
// fourteen totals.
const QStringList& ColunasCabecalhoCopia();
// Replaces the terminal's copy in one transaction: its rows deleted, the rows
// given (header values then item values, in the orders above) inserted by one
// multi-row insert, each value cut to the columns' 100 characters. A failure
// leaves the previous copy and is raised.
void GravaCopiaAcerto(const QString& terminal, const QList<QStringList>& linhas);
// The terminal's rows, in the order the lines were typed.
core::Registros LeCopiaAcerto(const QString& terminal);
// PROD_UNIDADE of the product; empty when there is none.
QString UnidadeDoProduto(const QString& codigo);

} // namespace stock
