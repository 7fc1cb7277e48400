#pragma once

#include <QString>
#include <QStringView>

// Repairs of texts that go into NF-e data files. Pure.
namespace nfe::entry {

// Accented vowels and "ç"/"Ç" become plain letters, case kept; "º" is removed.
// Letters outside that set (ü, ñ, ª ...) stay.
QString REPARA_ACENTUACAO(const QString& texto);
// The same repair, under its second name.
QString REPARA_ACENTUACAO2(const QString& texto);
// The accent repair, then the apostrophe becomes a blank, then the characters
// " ] [ { } ^ ~ * \ | ! @ # $ ¨ & ; ? ´ ` < > + º : = are removed.
QString REPARA_DESCRICAO_PRODUTO_NFE(const QString& texto);
// The accent repair, then the apostrophe becomes a blank and every character
// of removidos is removed: the family the description repairs belong to.
QString ReparaTextoNFe(const QString& texto, QStringView removidos);

} // namespace nfe::entry
