#pragma once

#include "shell/formularioprotegido.h"

#include <QList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class MascaraEdit;
}

namespace nfe_legacy::transmission {

// "Editor do Registro de NFe (configurações) NFe - 3.10": the older NF-e
// path's settings in the current user's key "nfe".
class frmDadosRegistro : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit frmDadosRegistro(QWidget* parent = nullptr);

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    // One option group: its registry value and its options with their values.
    struct Grupo {
        const char* valor;
        QGroupBox* quadro;
        QList<QPair<QRadioButton*, QString>> opcoes;
    };
    QRadioButton* opcao(const char* nome, const QString& legenda);
    void cmdRegistro_Click();
    void cmdVerificar_Click();
    void pesquisaDataPacket(const QString& titulo, QLabel* alvo);
    void cmdCertificado_Click();
    void mudaDias(int passo);
    QString ufEscolhida() const;
    QString ambienteEscolhido() const;

    QList<Grupo> m_grupos;   // in the order the key is read
    QRadioButton* optProducao;
    QRadioButton* optHomologacao;
    QRadioButton* optSP;
    QRadioButton* optPR;
    QLineEdit* txtNfeApp;
    QPushButton* cmdVerificar;
    QLabel* lblDP;
    QLabel* lblDPFS;
    QLabel* lblDiretCCe;
    QPushButton* cmdDataPacket;
    QPushButton* cmdDataPacketFS;
    QPushButton* cmdDataPacketCCe;
    core::MascaraEdit* mskCNPJ;
    QLineEdit* txtIE;
    QLabel* txtnserie;
    QPushButton* cmdCertificado;
    QLineEdit* txtDiasVenc;
    QPushButton* cmdMenosDias;
    QPushButton* cmdMaisDias;
    QPushButton* cmdRegistro;
};

} // namespace nfe_legacy::transmission
