#pragma once

#include "core/gravacao.h"
#include "shell/formularioprotegido.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace finance::payables {

// The standard descriptions of bills (CAD_DESC) and whether each serves
// payables, receivables or both.
class FrmCadDescCont : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmCadDescCont(QWidget* parent = nullptr);

    // The empty grid.
    void config_grid();
    void CarregaDescricoesCadastro();
    void cmdnovo_Click();
    void cmdSalvar_Click();
    void cmdExcluir_Click();

    void reject() override;

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void txtCod_LostFocus();
    void GrdFormas_DblClick();
    void sair();
    void carregada(const QString& codigo);

    QLineEdit* txtCod;
    QLineEdit* txtDesc;
    QComboBox* CMDFORM;
    core::Grade* GrdFormas;
    QPushButton* cmdnovo;
    QPushButton* cmdSalvar;
    QPushButton* cmdExcluir;
    QPushButton* cmdSair;
    // The code a load or a double click put in the box (an edit of that row);
    // empty for a new description.
    QString m_codigoCarregado;
    core::LinhaCarregada m_carregada;
    bool m_saindo = false;
};

} // namespace finance::payables
