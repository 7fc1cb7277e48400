#pragma once

#include "relvendas.h"

#include "shell/formularioprotegido.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace core {
class MascaraEdit;
}

namespace helpdesk {

// "Relatorio de Vendas e Compras": the products sold in finished calls and
// the payables to suppliers with their products, for a period and a supplier.
class frmrelvendas : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit frmrelvendas(QWidget* parent = nullptr);
    ~frmrelvendas() override;

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void txtcodforne_Enter();
    void cmdrelvendas_Click();
    void cmdcompras_Click();
    FiltroExtrato filtro(bool fornecedorPeloCodigo) const;

    QLineEdit* txtcodforne;
    QLineEdit* txtfornecedor;
    core::MascaraEdit* mskdtini;
    core::MascaraEdit* mskdtfim;
    QPushButton* cmdrelvendas;
    QPushButton* cmdcompras;
};

} // namespace helpdesk
