#pragma once

#include "shell/formularioprotegido.h"

#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace core {
class Grade;
class MascaraEdit;
}

namespace finance::slips {

// "Envio de Boletos por E-mail": the slips of firm 1 or 2 by due period and
// sent state, their marks, and the send run that makes one slip's PDF and
// mails it at each tick.
class FrmBoletos : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmBoletos(QWidget* parent = nullptr);

    void PesquisaBoletosEnvio();
    void MontaGridEnvio();
    void LimpaSelecaoEnvio(bool pesquisa = true);
    bool GeraLinhaDigitavelEnvio();
    void EnviaBoletosEmail();
    // One tick of the send run (the timer only calls it).
    void Timer1_Timer();
    bool usaCupom() const { return m_usaCupom; }
    bool rodando() const;
    QString codigoEmpresa() const;

protected:
    void carrega() override;
    void showEvent(QShowEvent* ev) override;
    void done(int r) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void gridBoletos_DblClick();
    void cmdGerarPdf_Click();
    void txtCodCliente_Enter();
    QString tabela() const;

    QLineEdit* m_txtCodCliente;
    QLabel* m_lblClienteNome;
    core::MascaraEdit* m_mskDataInicio;
    core::MascaraEdit* m_mskDataFinal;
    QPushButton* m_cmdCalend1;
    QPushButton* m_cmbcalend2;
    QRadioButton* m_optEnviados;
    QRadioButton* m_optNaoEnviados;
    QRadioButton* m_optTodos;
    QPushButton* m_cmdAtualizar;
    QPushButton* m_cmdGerarPdf;
    core::Grade* m_gridBoletos;
    QProgressBar* m_progressBar1;
    QLabel* m_lblPB;
    QTimer* m_timer1;
    QString m_servidor;
    bool m_usaCupom = false;
    QString m_clienteF3;
    int m_contador = 0;
    bool m_fechando = false;
};

} // namespace finance::slips
