#pragma once

#include "core/gravacao.h"
#include "shell/formularioprotegido.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace registers {

// "Esta conta não pertence à loja atual; nada foi alterado."
QString MensagemContaDeOutraLoja();

// The money accounts (FORMAS_PGT): cash drawer, bank accounts, cards.
class FrmCadFormPag : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmCadFormPag(QWidget* parent = nullptr);

    void CARREGA_TIPO();
    void config_grid();
    void MOSTRA_FORMAS(const QString& origem);

    void cmdnovo_Click();
    void CMDSALVAR_Click();
    void cmdExcluir_Click();
    void CMDSAIR_Click();
    void txtCod_Enter();
    void txtCod_LostFocus();
    void GrdFormas_DblClick();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void limpaCampos();
    void mostraCampos(const QStringList& celulas);
    void lembraDaGrade(const QString& codigo, const QStringList& celulas);
    void esquece();
    void destaca(int linha);
    bool grava();

    QLineEdit* m_txtCod;
    QLineEdit* m_txtDesc;
    QComboBox* m_cmbTipo;
    QLineEdit* m_txtConta;
    QLineEdit* m_TxtAg;
    core::Grade* m_GrdFormas;
    QPushButton* m_cmdnovo;
    QPushButton* m_CMDSALVAR;
    QPushButton* m_cmdExcluir;
    QPushButton* m_CMDSAIR;
    // The account shown, as it was loaded: only that one is updated; any other
    // code is a new account.
    QString m_codigoCarregado;
    core::LinhaCarregada m_carregada;
};

} // namespace registers
