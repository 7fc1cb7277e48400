#pragma once

#include <QString>
#include <QVariant>

namespace core {
class Grade;
}

namespace products {

// The product list of the register: the grid's header, the whole list of the
// products not deleted, and the search by part of the name.

// Header and one empty row, font "TAHOMA" 10.
void MontaGridProdutos(core::Grade* grade);
// Every product not deleted, names A to Z when crescente, Z to A otherwise,
// the empty row last.
void ListaProdutos(core::Grade* grade, bool crescente, int casas);
// The products (the deleted ones when excluidos) whose name contains the text;
// the text is taken as it is ("%", "_" and "\" match only themselves). The
// caller has already cleaned the text (LimpaTextoBusca) and built the header.
void BuscaProdutos(core::Grade* grade, const QString& texto, bool excluidos, bool crescente, int casas);

// The search text without ' " ] [ { } ^ ~ * \ | ! @ # $ % ¨ & ( ) , ; ? ´ < > + - and the grave accent.
QString LimpaTextoBusca(const QString& texto);
// Whether a character typed into the search box is dropped.
bool CaractereRecusadoNaBusca(QChar c);

// A money cell: 0 for Null or blank, rounded to two decimals, then written
// with `casas` decimals, a decimal comma and thousands dots.
QString CelulaDinheiro(const QVariant& valor, int casas);
// A quantity cell: a whole value unchanged, otherwise rounded to two decimals
// with a decimal comma and no thousands dots.
QString CelulaQuantidade(const QVariant& valor);

} // namespace products
