#pragma once

#include <QString>

namespace nfe::transmission {

// The checks every '|'-separated file of this area applies to one value on its
// way between a file and a table, shared by the NF-e text import and the
// register exchange files.

// The "@" patterns of documents, phones and postal codes in those files.
inline const QString PadraoCnpj = QStringLiteral("@@.@@@.@@@/@@@@-@@");
inline const QString PadraoCpf = QStringLiteral("@@@.@@@.@@@-@@");
inline const QString PadraoIe = QStringLiteral("@@@.@@@.@@@.@@@");
inline const QString PadraoRg = QStringLiteral("@@.@@@.@@@-@");
inline const QString PadraoCep = QStringLiteral("@@.@@@.@@@");
inline const QString PadraoTelefone = QStringLiteral("(@@)@@@@-@@@@");

// Why one value was refused; the caller names the line and the field.
struct CampoRecusado {
    QString motivo;
};

// The text laid into the pattern (core::FormataArroba); a text with more
// characters than the pattern has places raises CampoRecusado. A phone longer
// than its pattern is laid by its digits, up to 14 of them (an 11-digit mobile
// gives "(11)98765-4321"); more digits raise CampoRecusado.
QString NoPadrao(const QString& texto, const QString& formato);

// A file text going into tabela.coluna: quotes removed as the statement
// builder does; raises CampoRecusado when it is longer than the column.
QString ValorParaColuna(const QString& tabela, const QString& coluna, const QString& texto);
// The same for a text laid into a pattern (quotes removed before it is laid).
QString PadraoParaColuna(const QString& tabela, const QString& coluna, const QString& texto,
                         const QString& formato);

} // namespace nfe::transmission
