#pragma once

#include <QString>

// Provisional: the GTIN check and the base-mode codes until the value helpers land.
namespace nfe::transmission {
bool ValidaGTIN(const QString& codigo);
QString CodigoModBC(const QString& modalidade);
QString CodigoModBCST(const QString& modalidade);
} // namespace nfe::transmission
