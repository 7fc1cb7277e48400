#pragma once

#include <QString>
#include <QVariant>

namespace core {

// Character filters for text on its way into SQL, fiscal files, file names,
// printouts and grids. Each deleting filter has its own fixed set of characters
// that it deletes, turns into a blank or a hyphen, or keeps.

QString LimpaCaracteres(const QString& texto);
QString LimpaCaracteresMantemPontuacao(const QString& texto);
QString LimpaCaracteresSemCedilha(const QString& texto);
QString LimpaCaracteresMantemCifrao(const QString& texto);
QString LimpaCaracteresMantemParenteses(const QString& texto);
QString LimpaCaracteresMantemSimbolos(const QString& texto);

// The cleanings of a field's Text (LimpaTextoCampo and the others of
// widgets/camposformulario.h) on a text.
QString LimpaTextoCampoTexto(const QString& texto);
QString LimpaTextoCampoLeveTexto(const QString& texto);
QString LimpaCaracteresMantemBarrasTexto(const QString& texto);
QString LimpaCaracteresMantemVirgulaTexto(const QString& texto);

// Result in TEXTO_AUXILIAR; the text itself when nothing would be left.
void LimpaCaracteresBoleto(const QString& texto);

// Keeps (descartar false) or drops (descartar true) the characters of lista,
// compared without regard to letter case.
QString FiltraCaracteres(const QString& lista, const QString& texto, bool descartar);

// The digits 0 to 9 of a text, in order (a masked phone, CEP or document without its mask).
QString Digitos(const QString& texto);
// True when the text is not empty and holds only the digits 0 to 9.
bool SoDigitos(const QString& texto);

// Results in TEXTO_FILTRADO.
void FiltraSomenteDigitos(const QString& texto);
QString FiltraSomenteLetras(const QString& texto);   // returns an empty text
void NormalizaValorDigitado(const QString& texto, int casas);

QString RemoveAcentos(const QString& texto);
QString CorrigeAcentosUtf8(const QString& texto);
QString NomeProprio(const QString& texto);
QVariant RemoveCaracteresLista(const QString& texto, const QString& lista);

} // namespace core
