#pragma once

class QColor;
class QWidget;

namespace core {

// Twips: 1440 per inch at the logical DPI of the widget's screen (of the
// primary screen when no widget is given).
inline constexpr int TWIPS_POR_POLEGADA = 1440;
int TwipsParaPixels(int twips, const QWidget* referencia = nullptr);
int PixelsParaTwips(int pixels, const QWidget* referencia = nullptr);

// Colour numbers: red + 256 * green + 65536 * blue, each part 0 to 255.
constexpr int CorRGB(int vermelho, int verde, int azul)
{
    return (vermelho & 0xFF) | ((verde & 0xFF) << 8) | ((azul & 0xFF) << 16);
}
QColor CorDoNumero(int numero);
int NumeroDaCor(const QColor& cor);

} // namespace core
