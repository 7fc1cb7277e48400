#pragma once

#include <QHash>
#include <QList>
#include <QString>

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
private:
    QHash<QString, QString> m_primeiro;   // NCM -> CEST of its first row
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
