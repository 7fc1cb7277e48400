#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace shell {

// The rights editor: per operator, allow or block each registered form and
// each protected control. Rights rows are keyed by the operator's login
// number; the editor names the operator by code and maps it to that number.
class FrmPermissao : public QDialog {
    Q_OBJECT
public:
    explicit FrmPermissao(QWidget* parent = nullptr);

    void Confi_Grid();
    void TxtCodFun_Enter();
    void CmbForm_Click();
    void GrdPerm_DblClick();
    void BtnSalvar_Click();
    void cmdAutoriza_Click();
    void cmdBloqueia_Click();
    void BtnCadOpe_Click();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void MostraSituacaoModulo();
    void defineModulo(const QString& flag, const QString& aviso);
    // The login number of the operator whose code is in TxtCodFun; "" when none.
    QString numeroDoOperador() const;

    QLineEdit* m_TxtCodFun;
    QLineEdit* m_TxtNomFun;
    QComboBox* m_CmbForm;
    core::Grade* m_GrdPerm;
    QLabel* m_lblStatusMod;
    QPushButton* m_cmdAutoriza;
    QPushButton* m_cmdBloqueia;
    QPushButton* m_BtnSalvar;
    QPushButton* m_BtnCadOpe;
    QPushButton* m_BtnSair;
};

} // namespace shell
