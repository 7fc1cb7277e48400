#pragma once

// Internal to the CT-e writers: the section builder and the value rules they share.

#include <QString>

#include <optional>

namespace nfe::transmission::detalhe {

// A text argument as it may enter a line: control characters and characters
// Windows-1252 lacks become blanks (a pair of surrogates, one blank).
QString Limpo(const QString& texto);
// Printable ASCII only: the text Limpo gives back as it is.
bool Simples(const QString& texto);
// Left(n) of the cleaned text.
QString Esquerda(const QString& texto, int n);
// The digits 0 to 9 of the text.
QString SoDigitos(const QString& texto);
// dd/MM/yyyy, dd/MM/yyyy HH:mm:ss and HH:mm:ss of a date, date-time or time
// text; empty when the text is none.
QString DataBr(const QString& texto);
QString DataHoraBr(const QString& texto);
QString HoraBr(const QString& texto);

class Secao {
public:
    explicit Secao(const QString& nome);
    Secao(const QString& nome, int numero);   // name and three-digit number
    // "chave=valor", the value cleaned.
    Secao& linha(const QString& chave, const QString& valor);
    Secao& linha(const QString& chave, int valor);
    const QString& texto() const { return m_texto; }
private:
    QString m_texto;
};

} // namespace nfe::transmission::detalhe
