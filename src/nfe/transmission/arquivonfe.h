#pragma once

#include "core/decimal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The NF-e data file (layout 4.00) that the fiscal-document monitor reads: an
// INI text of sections, each a header line "[name]" followed by one "key=value"
// line per key, every line ending in CR LF, no blank line. The section writers
// are pure functions built on the helpers below; the run joins their texts and
// writes the file in Windows-1252.
//
// Every text value reaches its line through TextoNFe: CR, LF, tabs and every
// other control character, and every character Windows-1252 lacks, become a
// blank, so no value can start a line (a key or a section) of its own.
namespace nfe::transmission {

// A text value as it may enter a line: control characters and characters
// Windows-1252 lacks become blanks (a pair of surrogates, one blank).
QString TextoNFe(const QString& texto);
// The first n characters of the cleaned text.
QString EsquerdaNFe(const QString& texto, int n);

// Formatted amount with `casas` decimals: rounded half away from zero, decimal
// comma, no thousands separator, a leading zero below 1, a minus sign when
// negative and never on a zero ("1234,560" for 1234.56 with 3 decimals).
QString ValorNFe(const core::Decimal& valor, int casas);
// The same for a text: the SQL form ("1234.56") or the screen form ("1.234,56");
// an empty text or one that holds no number counts as 0.
QString ValorNFe(const QString& texto, int casas);
// The number a text holds (SQL or screen form), 0 when it holds none.
core::Decimal NumeroNFe(const QString& texto);
// NumeroNFe(texto).paraSql(casas).
QString ValorSqlNFe(const QString& texto, int casas);
// The number a stored value holds (core::NumeroDoValor, 0 when none) as
// ValorNFe writes it, or in the SQL form when `sql` is true.
QString ValorDoCampoNFe(const QVariant& valor, int casas, bool sql = false);
// Passed amount: the caller's text with every "." replaced by ",".
QString ValorPassadoNFe(const QString& texto);
// A whole number written without leading zeros ("0001" gives 1, "3550308,0"
// gives 3550308); empty when the text holds no number.
QString InteiroNFe(const QString& texto);

// One section under construction.
class SecaoNFe {
public:
    explicit SecaoNFe(const QString& nome);
    SecaoNFe(const QString& nome, int numero);   // name and three-digit number: [PAG001]
    // "chave=valor", the value cleaned; an empty value gives "chave=".
    SecaoNFe& linha(const QString& chave, const QString& valor);
    // The line only when the cleaned value is not empty.
    SecaoNFe& linhaSePreenchido(const QString& chave, const QString& valor);
    // linha(chave, ValorPassadoNFe(valor)): a passed amount with its decimal comma.
    SecaoNFe& linhaPassada(const QString& chave, const QString& valor);
    const QString& texto() const { return m_texto; }
private:
    // "[" + nome, the number (if any) in three digits, "]" and the line end.
    void comeca(const QString& nome, std::optional<int> numero);
    QString m_texto;
};

// The sections one after the other; an empty text adds nothing and a text
// missing its last line end gets one, so the file never holds a blank line.
QString JuntaSecoesNFe(const QStringList& secoes);

// The file's bytes: Windows-1252 (every character fits once the writers have cleaned it).
QByteArray ArquivoNFeCp1252(const QString& texto);
// Writes the text to the file (a Windows path) whole in those bytes, or leaves
// the file as it was; false when it cannot be written. The bytes go to a new
// file beside it, forced to the disk, that one rename puts in its place: a
// reader finds the old file or the new one, never part of either, also after
// a power cut.
bool GravaArquivoNFe(const QString& caminhoWindows, const QString& texto);

} // namespace nfe::transmission
