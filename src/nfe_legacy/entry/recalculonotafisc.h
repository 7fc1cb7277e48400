#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace core {
class Grade;
}

// The item taxes of the older NF-e window over its item grid (cells found by
// caption once per run): the note-level charges spread over the items, then
// each item's own ICMS and ICMS ST by its CST or CSOSN group.
namespace nfe_legacy::entry {

// A cell the computation reads as a number that holds none.
struct CelulaInvalidaNotaFisc {
    int linha = 0;        // the grid row (1 is the first item)
    QString coluna;       // its caption
};

// "A linha N dos itens tem um valor inválido na coluna C, verifique."
QString MensagemCelulaInvalidaNotaFisc(const CelulaInvalidaNotaFisc& c);

// The charges in the order insurance, freight, discount, other expenses.
enum CargaNotaFisc { SeguroNotaFisc, FreteNotaFisc, DescontoNotaFisc, DespesasNotaFisc };

class RecalculoItensNotaFisc {
public:
    struct Entrada {
        // The four header boxes as typed (0 when not a number).
        std::array<QString, 4> caixas;
        // Which charges are spread over the items.
        std::array<bool, 4> rateia {false, false, false, false};
        int casas = 2;               // decimals of the shares
        bool complementar = false;   // a "2-NF-e complementar" note
        // The issuer's EMP_REGIME, asked at most once, when an ST item needs it.
        std::function<QString()> regime;
    };

    explicit RecalculoItensNotaFisc(core::Grade& itens);

    // The first cell, in the order the computation reads them (every line's
    // VAL.TOTAL first, then line by line the charges, the reductions and the
    // margin its group reads), that is not a number; none when all are.
    std::optional<CelulaInvalidaNotaFisc> celulaInvalida(const Entrada& e) const;

    // Spreads the flagged charges and recomputes every item's ICMS cells. Call
    // only when celulaInvalida found none.
    void recalcula(const Entrada& e);

private:
    core::Grade& m_itens;
    int m_valTotal, m_cst, m_redBc, m_aliqIcms, m_bcIcms, m_valIcms, m_redBcSt, m_margem, m_aliqSt, m_bcSt, m_valSt,
        m_ipi;
    std::array<int, 4> m_cargas;
};

} // namespace nfe_legacy::entry
