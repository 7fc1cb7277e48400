#pragma once

#include "shell/formularioprotegido.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace core {
class Grade;
class MascaraEdit;
}

namespace finance::slips {

// "Emissão de NFSE": the month's receivables of firm 1 whose customers take a
// service invoice, issued one by one through the municipal web service with
// an RPS number each and the view link mailed to the customer; and the
// e-mail of one marked slip of firm 1 or 2 with its PDFs.
class FrmEmissaoNFSE : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmEmissaoNFSE(QWidget* parent = nullptr);

    void CarregaNfsePendentes();
    void EmiteNfseMes();
    // The query of the current RPS fields; the view link in the answer text.
    bool ConsultaNfse();
    int pendentes() const { return m_pendentes; }

protected:
    void carrega() override;
    void done(int r) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void MontaGridNfse();
    void mudaMes(int passo);
    void MskMes_Enter();
    bool TxtTReceitaBruta_Sai();
    void gridBoletos_DblClick();
    void txtCodCliente_Enter();
    void cmdEnviarEmail_Click();
    void Command1_Click();
    QString tabelaDaEmpresa() const;

    core::MascaraEdit* m_mskMes;
    QPushButton* m_cmdAnterior;
    QPushButton* m_cmdProximo;
    QPushButton* m_command2;
    core::Grade* m_gridBoletos;
    QLineEdit* m_txtTReceitaBruta;
    QPushButton* m_btnNFSE;
    QPushButton* m_btncadcli;
    QGroupBox* m_frameEmpresas;
    QLineEdit* m_txtCodCliente;
    QLabel* m_lblClienteNome;
    QPushButton* m_cmdEnviarEmail;
    QPushButton* m_command1;
    QPushButton* m_cmdVisualizar;
    QProgressBar* m_progressBar1;
    QTimer* m_timer1;
    QLabel* m_label1;
    QLabel* m_label4;
    int m_pendentes = 0;
    bool m_emitindo = false;
};

} // namespace finance::slips
