#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

namespace schema {

// The declared width, in characters, of a text column (varchar(n), char(n),
// the text types); 0 when the column is not a text column or is not declared.
int LarguraDeclarada(const QString& tabela, const QString& coluna);

// A box that writes tabela.coluna takes the column's width as its maximum length.
void LimitaLargura(QLineEdit* caixa, const QString& tabela, const QString& coluna);
void LimitaLargura(QComboBox* caixa, const QString& tabela, const QString& coluna);

// Gives the statement builder the declared widths, so that it refuses a longer
// value before anything runs.
void instalaLarguras();

} // namespace schema
