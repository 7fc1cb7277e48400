#pragma once

// What the sources of the import share: its connection, its messages and
// questions titled "Atenção", the side installed, numbers read from the note's
// texts and from the boxes, and CNPJs compared by their digits.
#include "abaimportacao.h"

#include "core/decimal.h"
#include "platform/interaction.h"

#include <optional>

namespace core {
class Conexao;
class Grade;
}

namespace stock::xml_import::interno {

core::Conexao& banco();
platform::Button mensagem(QWidget* pai, const QString& texto, platform::Icon icone,
                          const QString& titulo = QStringLiteral("Atenção"));
bool pergunta(QWidget* pai, const QString& texto, platform::Button padrao);
LadoImportacaoXml& lado();

// A number of the note (decimal point) or typed (decimal comma, "." grouping
// thousands); empty when the text is none.
std::optional<core::Decimal> numero(const QString& texto);
// A number as written back into the boxes and the grid: decimal comma, no
// trailing zeros.
QString textoNumero(const core::Decimal& valor);

// A CNPJ as compared: ".", "/", "-", "_" and blanks removed, leading zeros
// dropped; empty when anything but digits is left.
QString cnpjComparado(const QString& texto);
// The SQL expression of a column compared so (the value bound is
// cnpjComparado of the other side).
QString cnpjColunaComparada(const QString& coluna);

// The grid's cell of a line by caption.
QString celula(const core::Grade* g, int linha, const QString& titulo);

// Text colours of the import grid's lines, as colour numbers.
int corVerde();
int corVermelha();
int corAzul();
int corPreta();
// Paints a line from the mark column to "QTD PCT".
void pintaLinha(core::Grade* g, int linha, int cor);

} // namespace stock::xml_import::interno
