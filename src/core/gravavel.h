#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace core {

// What the latin1 (Windows-1252) tables can hold. A typed text is refused on
// save, naming the field, when it holds a character the code page lacks or a
// NUL, or when it is longer than its column's declared width.

// The first character of the text that cannot be stored (a whole character,
// also one outside the basic plane), or nothing when every one can.
std::optional<QString> CaractereNaoGravavel(const QString& texto);

// The message for the text of one field, empty when it can be stored; a
// largura of 0 or less checks no length.
QString RecusaTexto(const QString& campo, const QString& texto, int largura = 0);

// Raises ErroValorRecusado with RecusaTexto's message.
void VerificaTextoGravavel(const QString& campo, const QString& texto, int largura = 0);

// Declared widths: the schema area installs the lookup (characters of a text
// column; 0 when the column is not a text column or is not declared).
using ConsultaLargura = std::function<int(const QString& tabela, const QString& coluna)>;
void defineConsultaLargura(ConsultaLargura consulta);
int larguraDaColuna(const QString& tabela, const QString& coluna);

// A typed value going into tabela.coluna, checked as above (width included);
// campo names it in the message (the column when empty).
void VerificaValorGravavel(const QString& tabela, const QString& coluna, const QString& valor,
                           const QString& campo = {});

// Text values bound to a statement, as they go to the server: in a statement
// that writes (INSERT, UPDATE, REPLACE) a text the tables cannot hold is
// refused; in any other one each such character is sent as an unassigned
// Windows-1252 place that no stored text holds, so that comparing it with a
// latin1 column matches nothing instead of failing with a mix of collations.
QVariantList ValoresParaServidor(const QString& sql, const QVariantList& valores);

// Whether the statement reads only (SELECT, SHOW, DESCRIBE, EXPLAIN).
bool InstrucaoDeLeitura(const QString& sql);

} // namespace core
