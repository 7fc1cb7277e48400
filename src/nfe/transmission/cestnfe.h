#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The CEST code of an NF-e item, looked up by its NCM in TAB_CEST. The table
// is read whole, once per run, in its natural order.
namespace nfe::transmission {

class TabelaCest {
public:
    struct Linha {
        QString cest;
        QString ncm;
    };
    TabelaCest() = default;
    explicit TabelaCest(const QList<Linha>& linhas);
    // Every row of TAB_CEST, one query.
    static TabelaCest Le();
    // The CEST of the first row whose NCM equals the text; a null text when none.
    QString primeiroCest(const QString& ncm) const;
    int quantidade() const { return m_quantidade; }
    // The CEST of the first row with the NCM, or failing that of the first row
    // whose NCM is the NCM's first k characters, for k = 7 down to 1; a null
    // text when none.
    QString cestDoNcmOuPrefixo(const QString& ncm) const;
private:
    // An NCM of one to fifteen digits as a number with its length (texts of
    // digits are equal exactly when both are); empty for any other text.
    static std::optional<quint64> chaveNumerica(QStringView ncm);
    static QString comoAchado(const QString* cest);
    QHash<QString, QString> m_primeiro;     // NCM -> CEST of its first row, for NCMs of no such key
    QHash<quint64, QString> m_porNumero;    // the same by the key of an NCM of digits
    const QString* porNumero(quint64 chave) const;
    int m_quantidade = 0;
};

// Whether an ICMS code is one with tax substitution (the codes that carry a CEST).
bool CodigoComSubstituicao(const QString& cst);

// The item's CEST: empty unless its code (trimmed) has tax substitution; else
// the first row with the item's NCM, or failing that the first row whose NCM
// is exactly k characters long and equals the NCM's first k characters, for
// k = 7 down to 1; empty when no level matches. Texts compared as they are.
QString BuscaCestPorNcm(const TabelaCest& tabela, const QString& ncm, const QString& cst);

} // namespace nfe::transmission
