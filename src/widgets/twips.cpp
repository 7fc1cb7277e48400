/*
 * Converts between twips and pixels, and between colour numbers and QColor.
 */
#include "twips.h"

#include <QColor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace core {

namespace {

double dpi(const QWidget* referencia)
{
    if (referencia)
        return referencia->logicalDpiX();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        return tela->logicalDotsPerInchX();
    return 96.0;
}

} // namespace

int TwipsParaPixels(int twips, const QWidget* referencia)
{
    // Rounds to the nearest pixel: at 96 DPI, 1000 twips give 67 pixels, and 67 pixels give back
    // 1005 twips, so a round trip may drift.
    return int(std::lround(twips * dpi(referencia) / TWIPS_POR_POLEGADA));
}

int PixelsParaTwips(int pixels, const QWidget* referencia)
{
    return int(std::lround(pixels * TWIPS_POR_POLEGADA / dpi(referencia)));
}

QColor CorDoNumero(int numero)
{
    // Red is the lowest byte: 255 is pure red, 65280 pure green.
    return QColor(numero & 0xFF, (numero >> 8) & 0xFF, (numero >> 16) & 0xFF);
}

int NumeroDaCor(const QColor& cor) { return CorRGB(cor.red(), cor.green(), cor.blue()); }

} // namespace core
