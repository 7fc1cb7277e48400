#pragma once

#include "core/decimal.h"

#include <QDialog>

class QPushButton;

namespace core {
class Grade;
}

namespace stock {

class FrmAcertoEstoque;

// "RATEIO DE BONIFICAÇÃO": the "+" lines of the stock entry window that opens
// it, all marked; a click or Enter toggles a line's mark; F1 or "Confirmar"
// spreads valor_ratear over the marked lines and closes; F2, "Cancelar" and
// Esc close with the entry unchanged.
class FrmSelecionaRateioBonificacao : public QDialog {
    Q_OBJECT
public:
    explicit FrmSelecionaRateioBonificacao(QWidget* parent = nullptr);

    core::Decimal valor_ratear;

    void MontaGridRateio();
    void CarregaItensRateio();

    core::Grade* GRID = nullptr;

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void alterna(int linha);
    void confirma();

    FrmAcertoEstoque* m_acerto = nullptr;
    QPushButton* cmdConfirmar = nullptr;
    QPushButton* cmdCancelar = nullptr;
};

} // namespace stock
