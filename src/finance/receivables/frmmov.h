#pragma once

#include "shell/formularioprotegido.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace finance::receivables {

// "Movimentação": the month summary of receivables and payables. Its month
// load does nothing, so both grids and the totals stay empty; the form lists
// the firm's money accounts and the collection bases and prints the cash lines
// of the month's first day.
class FrmMov : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmMov(QWidget* parent = nullptr);

    void Config_Grade();
    void Config_Grade2();
    // The month load: without effect.
    void Carrega_Movimento_Diarios(const QString& mes);
    void imprmovcaixa();

protected:
    void carrega() override;
    void showEvent(QShowEvent* ev) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    void Form_Activate();
    void CarregaContasLoja();
    void CarregaBasesColeta();
    void CmbdatMov_Click();
    void GrdMov_DblClick();

    bool m_ativado = false;
    bool m_saindo = false;

    QComboBox* CmbdatMov;
    QComboBox* cmbTipo;
    QComboBox* cmbbase;
    core::Grade* GrdMov;
    core::Grade* GrdMov2;
    QLineEdit* txttreceber;
    QLineEdit* txtrecebido;
    QLineEdit* txtexcluido;
    QLineEdit* txttotrec;
    QLineEdit* txttotpag;
    QLineEdit* txtgeral;
    QLineEdit* txttotquilos;
    QLineEdit* txtquipg;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QPushButton* btnNovo;
    QPushButton* btnent;
    QPushButton* btnsai;
    QPushButton* btnimpr;
    QPushButton* btnExit;
};

} // namespace finance::receivables
