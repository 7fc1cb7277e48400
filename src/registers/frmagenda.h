/*
 * Declares a form built on the protected-form base: its widgets are private, while the click,
 * Enter and search handlers are public, so other code can call them without a user event. The code
 * and the row values of a loaded contact are held together as the state of an edit.
 */
#pragma once

#include "core/gravacao.h"
#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

// Forward declarations suffice for what is held by pointer; core::LinhaCarregada is held by value,
// so its full definition has to be included.
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
class MascaraEdit;
}

namespace registers {

// The phone book: named contacts with phone, fax, mobile, city and address.
class FrmAgenda : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmAgenda(QWidget* parent = nullptr);

    void CONFCONT();
    void CARREGA_NO_GRID();
    void LIMPGRUP2();

    void lbngp_Click();
    void LBINCG_Click();
    void LBEXCG_Click();
    void LBSAIG_Click();
    void txtCod_Enter();
    void TXTCIDADE_Enter();
    void GRCONTAS_DblClick();
    void pesquisaF1();

protected:
    void carrega() override;
    void showEvent(QShowEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    QString ProximoCodigoAgenda();
    void MostraContatoAgenda();
    bool GravaContatoAgenda();
    void lembraCarregado(const QString& codigo);

    QLineEdit* m_txtCod;
    QLineEdit* m_txtNome;
    core::MascaraEdit* m_mskTel;
    core::MascaraEdit* m_mskCel;
    core::MascaraEdit* m_mskFax;
    QLineEdit* m_txtEndereco;
    QLineEdit* m_TXTCIDADE;
    core::Grade* m_GRCONTAS;
    QLabel* m_dica;
    QPushButton* m_lbngp;
    QPushButton* m_LBINCG;
    QPushButton* m_LBEXCG;
    QPushButton* m_LBSAIG;
    core::LinhaCarregada m_carregada;   // the contact as loaded, for the edit's check
    QString m_codigoCarregado;
};

} // namespace registers
