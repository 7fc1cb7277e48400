#pragma once

#include "platform/ftp.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace sales {

// "Pedidos OnLine Configuração/Comunicação": the exchange of files with the
// sales representatives' devices through the FTP server (catalogue files
// sent to remessa/, order files fetched from retorno/ and imported).
class FrmPedOnLineConf : public QDialog {
    Q_OBJECT
public:
    explicit FrmPedOnLineConf(QWidget* parent = nullptr);

    // Lists the remote folder retorno/ into List1 (while "Retorno" is selected).
    void listaArquivos();

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void monta();
    void liga();
    void abre();
    void cmdAtualiza_Click();
    void optretorno_Click();
    void optremessa_Click();
    void Command1_Click();
    void Command2_Click();
    void cmdExportArq_Click();
    void BTNIMPPED_Click();
    void atualizaListasLocais();
    void passo();

    QComboBox* cmbmot;
    QGroupBox* fraLocal;
    QRadioButton* optremessa;
    QLabel* drvList;
    QLabel* dirList;
    QListWidget* filList;
    QPushButton* cmdExportArq;
    QPushButton* Command2;
    QGroupBox* Frame1;
    QRadioButton* optretorno;
    QListWidget* List1;
    QPushButton* Command1;
    QLabel* Drive1;
    QLabel* Dir1;
    QListWidget* File1;
    QPushButton* BTNIMPPED;
    QPushButton* cmdAtualiza;
    QProgressBar* PrbStatus;

    platform::ContaFtp m_conta;
    bool m_conectado = false;
    bool m_aberto = false;
};

} // namespace sales
