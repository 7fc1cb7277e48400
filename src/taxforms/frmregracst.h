#pragma once

#include "shell/formularioprotegido.h"

class QComboBox;
class QPushButton;

namespace core {
class Grade;
}

namespace taxation {

// The CST conversion rules of the firms (REGRAS_CST): the CST read on a
// supplier's note and the CST the firm sells the goods under. The stock entry
// applies them; here they are only listed, added and deleted.
class FrmRegraCst : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmRegraCst(QWidget* parent = nullptr);

    void CarregaCodigos();
    void CarregaEmpresas();
    void ListaRegras();
    void cmdAdd_Click();
    void GRID_DblClick();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void limpaCombos();
    void montaGrade();

    QComboBox* m_cmbCst;
    QComboBox* m_CMBCSTNEW;
    QComboBox* m_cmbEmpresa;
    QComboBox* m_cmbAliquota;
    QPushButton* m_cmdAdd;
    core::Grade* m_GRID;
};

} // namespace taxation
