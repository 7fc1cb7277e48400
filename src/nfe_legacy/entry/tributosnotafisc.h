#pragma once

#include "products/produtostributacao.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {
class Grade;
}

// The item taxes of the older NF-e window as plain functions over its item
// grid (cells found by caption): what a taxation row writes, the coupon
// CFOPs, the CFOP replacement by CST and the IPI of the entry line.
namespace nfe_legacy::entry {

// The taxation row of a product (the issuer's, else any issuer's), or none.
using TributacaoDoProduto = std::function<std::optional<products::TributacaoEmpresa>(const QString& produto)>;

// Every item row whose product ("CÓDIGO.") has a taxation row fitting the
// issuer's regime ("1" Simples Nacional: a CSOSN, the CST's first three
// characters a number of at least 101; "3" normal: a number of at most 90)
// takes its CST, texts and numbers (two decimals, no thousands dots) and
// "0,00" labour; the CFOPs stay. Other regimes and rows change nothing.
void PreencheTributacaoVinculada(core::Grade& itens, const QString& regime, const TributacaoDoProduto& tributacao);

// The coupon CFOPs: with the note's stored items marked, every item row gets
// 5929/6929; otherwise rows carrying 5929 or 6929 (digits only) take back
// their taxation row's CFOPs. Then, when the note has coupons, every row gets
// 5929/6929 again. False when a product without a taxation row stopped it
// (the rows before it changed, the later ones not).
bool AjustaCfopsCupom(core::Grade& itens, bool itensMarcados, bool comCupons, const TributacaoDoProduto& tributacao);

// "CFOP DENTRO" and "CFOP FORA" of the rows whose CST (first three characters,
// trimmed) equals cst, or of every row for TODOS (any case): the four digits
// with a dot after the first.
void AplicaCfopPorCst(core::Grade& itens, const QString& cst, const QString& dentro, const QString& fora);

// The IPI CST list of a document type ("0-Entrada", "1-Saida", any other),
// ending with an empty entry.
QStringList ListaCstIpi(const QString& tipoDocumento);

// The IPI of the entry line, two decimals: base × rate ÷ 100 when only base
// and rate are open, quantity × value per unit when only those are; "0,00"
// otherwise. Boxes in order: base, rate, quantity, value per unit.
QString ValorIpiItem(bool percentual, bool emValor, const QStringList& caixas);

} // namespace nfe_legacy::entry
