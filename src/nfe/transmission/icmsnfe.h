#pragma once

#include "itensnfearquivo.h"

#include "core/decimal.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

// The ICMS group of a goods item: the stored values of the item row placed by
// its tax code, and the ICMS share due to the destination state in an
// interstate sale to a final consumer who does not contribute ICMS.
namespace nfe::transmission {

// ALIQUOTA_INTERNA_E_INTERESTADUAL, read whole once per run: the ICMS rate in
// percent by origin state (row UF) and destination state (column).
class TabelaAliquotas {
public:
    TabelaAliquotas() = default;
    static TabelaAliquotas Le();
    void define(const QString& origem, const QString& destino, const core::Decimal& aliquota);
    // The rate, rounded to two decimals; 0 when the row or the column is missing or Null.
    core::Decimal aliquota(const QString& origem, const QString& destino) const;
    // The same rate in hundredths (1800 for 18.00); empty when it is beyond
    // 10^15 hundredths either way.
    std::optional<long long> aliquotaEmCentesimos(const QString& origem, const QString& destino) const;
private:
    struct Celula {
        core::Decimal valor;                  // rounded to two decimals
        std::optional<long long> centesimos;  // the same in hundredths when it fits
    };
    const Celula* celula(const QString& origem, const QString& destino) const;
    static Celula celulaDe(const core::Decimal& aliquota);
    // A key of two letters A to Z (the states) as 0 to 675; -1 for any other.
    static int codigoUf(const QString& chave);
    static int codigoUfDaEntrada(const QString& uf);
    // origin state -> destination state -> the rate, for the pairs where
    // either key is not two letters
    QHash<QString, QHash<QString, Celula>> m_celulas;
    // the pairs of two-letter keys: each key's place (-1: none yet) and, by
    // origin place * m_quantas + destination place, the rate when defined
    std::array<qint16, 676> m_lugar = preenchido(-1);
    int m_quantas = 0;
    std::vector<std::optional<Celula>> m_pares;
    static std::array<qint16, 676> preenchido(qint16 v)
    {
        std::array<qint16, 676> a;
        a.fill(v);
        return a;
    }
};

// The amount form of a stored value: rounded to `casas` decimals, decimal
// point, no grouping; Null or not a number gives 0 in that form.
QString MontanteNFe(const QVariant& valor, int casas = 2);

// The item's ICMS code: the first three characters of ITEMNFE_CST, trimmed and upper case.
QString CodigoIcmsDoItem(const ItemNFe& item);

// The values of [ICMS###] for an item; `creditoCiap` is NFE_CRED_CIAP 'S'.
// Adds nothing to the totals.
ValoresICMS ValoresDoICMS(const ItemNFe& item, bool creditoCiap);

// Adds an item's ICMS amounts to TOTAIS_NFE_ACBR as its code asks (nothing
// for a credit note or an unknown code).
void SomaTotaisICMS(const ItemNFe& item, const ValoresICMS& v, bool creditoCiap);

// The CFOPs whose items never take the destination share (122 codes, digits only).
const QSet<QString>& CfopsSemPartilha();
// Whether an item may take the destination share: its code, CFOP digits and fuel code.
bool ItemTemPartilha(const ItemNFe& item);
// The destination's part in percent by the year of the issue date.
QString PartePartilha(const QString& dataEmissao);
// The share of an item whose ICMS section wrote the base vBC (passed amount).
ValoresICMSUFDest PartilhaICMS(const QString& vBC, const QString& parte, const core::Decimal& aliquotaInterna,
                               const core::Decimal& aliquotaInterestadual);
// The same with the rates in hundredths of a percent (1800 for 18 %), worked
// out in whole hundredths: none when vBC or the part is no SQL text of
// hundredths (the part up to 100 %) or a rate is beyond 1000 % either way.
std::optional<ValoresICMSUFDest> PartilhaICMSEmCentesimos(const QString& vBC, const QString& parte, long long interna,
                                                          long long interestadual);

struct NotaDoICMS {
    bool creditoCiap = false;   // NFE_CRED_CIAP 'S'
    QString dataEmissao;        // NFE_DTEMISS
    bool partilha = false;      // the caller's destination-share flag
    QString ufEmitente;         // UF of EMITENTE_ACBR
    QString ufDestinatario;     // UF of DESTINATARIO_ACBR
};

// [ICMS###] of the item, followed by its [ICMSUFDEST###] when the share
// applies; adds to TOTAIS_NFE_ACBR. `aliquotas` is read only for a share.
QString GeraICMS(const ItemNFe& item, const NotaDoICMS& nota, const TabelaAliquotas& aliquotas);

} // namespace nfe::transmission
