#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

class QWidget;

namespace registers {

// The map page's logo (a 611 x 139 PNG) as the program holds it: each byte as two
// upper-case hexadecimal digits, one blank between bytes.
extern const char* const LogoMapaHex;

// Reads the text form above into bytes: (length + 1) / 3 bytes, each from the pair
// of characters at 0, 3, 6, ... A pair that is not hexadecimal shows the fault
// (exclamation icon) and gives false.
bool HexParaBytes(const QString& texto, QByteArray& bytes);
// The reverse: "89 50 4E 47".
QString BytesParaHex(const QByteArray& bytes);
// Writes the built-in logo as LogoMapa.png into a folder given as a Windows path
// ("c:\"). False when the text did not convert (nothing written); raises
// core::ErroArquivo when the file could not be written (no partial file left).
bool RecriaLogoMapa(const QString& pasta);

// One marker of the map: a city of one state and its customers marked 'C'.
struct CidadeMapa {
    QString nome;
    QString uf;
    QString localizacao;
    int qtd = 0;
};
// The cities with coordinates and customers marked 'C' that are not deleted, one
// per city and state, ordered by name. A city whose coordinates are not two
// decimal numbers is left out.
QList<CidadeMapa> ConsultaMapaClientes();

// "lat, lng" with two decimal numbers (blanks around them allowed).
bool LocalizacaoValida(const QString& texto);
// A text as a JavaScript string literal's content between single quotes.
QString TextoParaScript(const QString& texto);

// The page's lines, without line ends: centre and server as read from the settings
// (a valid centre; an empty server is the map service's public address).
QStringList LinhasMapaClientes(const QString& centro, const QString& servidor, const QList<CidadeMapa>& cidades);

inline constexpr const char* ChaveNavegador = "NAVEGADOR";
QString programaNavegador();

// The "Map" button of the customer register: writes C:\MAPA.HTML and C:\LogoMapa.png
// and opens the page. Nothing happens when no city qualifies.
void GeraMapaClientes(QWidget* pai = nullptr);

} // namespace registers
