#pragma once

#include <QString>

namespace stock {

// Scale labels: a barcode printed by a shop scale that holds a product code
// and the price (or the weight) of one package instead of a catalogue code.

// The product code and the quantity (label value / sale price, a plain
// number) of the last label decoded; emptied at the start of every decoding.
QString& CODIGO_BALANCA();
QString& QUANTIDADE_BALANCA();

// Product-code digits read after the label's first character: the
// installation setting TAMANHO_CODIGO_BALANCA, 6 when unset or outside 1 to 6.
int TamanhoCodigoBalanca();

// The marker whose presence selects the weight layout of labels starting with
// "2", and the scale log another program writes on the workstation.
inline const QString MARCADOR_BALANCA = QStringLiteral("c:\\balancatarlemba.txt");
inline const QString LOG_BALANCA = QStringLiteral("C:\\PRODBALANCA.TXT");

// True when the code is a label of a product sold by scale label: the code
// becomes that product's code and CODIGO_BALANCA / QUANTIDADE_BALANCA are set
// (and the scale log is rotated when it holds more than 300 lines). False
// otherwise, the code then holding the trimmed text typed.
bool DecodificaCodigoBalanca(QString& codigo);

} // namespace stock
