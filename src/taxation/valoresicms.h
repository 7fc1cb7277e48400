#pragma once

#include "core/decimal.h"

#include <QString>
#include <QStringList>

#include <optional>

// The ICMS and ICMS ST values that follow from base and rate while a product's
// company row (or an item's ICMS) is typed, the normalising of the number
// boxes, and where Enter leads in the ICMS boxes of the product form. Pure
// functions over the boxes' texts: the product form and the conference dialog
// put the results in their boxes.
namespace taxation {

// A box's text as a number when it is one in the screen form ("1.234,5",
// "18"); nothing otherwise (letters, "%", an empty box).
std::optional<core::Decimal> NumeroDaCaixa(const QString& texto);

// Leaving a number box: a number is rewritten with two decimals (halves away
// from zero), a decimal comma and no thousands points ("1234,5" gives
// "1234,50"); any other text gives "0,00".
QString NormalizaNumeroIcms(const QString& texto);

// base × rate / 100 when both texts are numbers greater than zero, else 0;
// the base reduction is not applied. Never negative.
core::Decimal CalculaValorIcms(const QString& base, const QString& aliquota);

// ST base × ST rate / 100 when both are numbers greater than zero, less the
// own ICMS value when its box is enabled (valorIcmsAberto) and holds a number
// greater than zero; else 0. A negative result gives 0.
core::Decimal CalculaValorIcmsSt(const QString& baseSt, const QString& aliquotaSt, bool valorIcmsAberto,
                                 const QString& valorIcms);

// A computed value for its box: two decimals and a decimal comma, with
// thousands points when milhares ("1.234,50", the ST value) or without
// ("1234,50", the product form's ICMS value); a negative value gives "0,00".
QString FormataValorIcms(const core::Decimal& valor, bool milhares);

// The product form's ICMS value box after its base or rate was left.
QString ValorIcmsProduto(const QString& base, const QString& aliquota);
// The product form's ST value box after the ST base, ST rate or ST value was left.
QString ValorIcmsStProduto(const QString& baseSt, const QString& aliquotaSt, bool valorIcmsAberto,
                           const QString& valorIcms);

// The boxes of the product form in which Enter may lead to the save button
// of the company row instead of the next field.
enum class CaixaEnterIcms {
    Cst,            // cmbcst
    ValorIcms,      // txtValorICMS
    ValorSt,        // txtValorICMSST
    StRetido,       // txtICMSSTRetido
    Credito,        // txtCreditoICMSAproveitado
};
// Whether Enter in the box goes to the save button for the CST text shown
// (its code, before the first "-" and trimmed, matched as text: "0" is not
// "00"). An empty CST box sends Enter in cmbcst to the save button; any other
// code, or a text without a code, moves to the next field.
bool EnterVaiParaSalvar(CaixaEnterIcms caixa, const QString& textoCst);

// The two CFOP suggestion lists of the company row (in-state: codes of groups
// 1 and 5; out-of-state: 2 and 6), from the built-in CFOP table with the
// headings of its groups and subgroups ("1.000", "5.100", "5.150"), each as one
// digit, a point and three digits, in ascending order, without an empty entry.
const QStringList& ListaCfopDentroUf();
const QStringList& ListaCfopForaUf();

} // namespace taxation
