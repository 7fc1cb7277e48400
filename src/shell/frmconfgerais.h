#pragma once

#include "core/gravacao.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace shell {

// Makes sure CONFIGURA has its one row: an empty table gets a row whose
// fifteen form settings are empty texts (the other columns take their defaults).
void GarantaLinhaConfigura();

// The FTP password of the online orders is kept sealed with the installation
// key, in a form that fits its column. The clear password for the online
// orders; a password left in the clear by an earlier installation comes as stored,
// one sealed by another installation comes empty.
QString SenhaFtpPedidoOnline();
// A sealed setting of CONFIGURA (the passwords and the key of the settings
// grid) opened: as stored when it was left in the clear, empty when another
// installation sealed it.
QString LeConfiguraSelada(const QString& coluna);
// The longest text (in UTF-8 bytes) whose sealed form fits the column.
int TamanhoMaximoSelado(const QString& coluna);
// The longest password (in UTF-8 bytes) whose sealed form fits the column.
int TamanhoMaximoSenhaFtp();
// What the grid shows in place of the FTP password.
inline constexpr const char* MascaraSenhaFtp = "********";

// The general settings: check boxes and text boxes saved together by "Salvar"
// (also F1), a grid of switches and values each written as soon as it changes,
// and the buttons of the imports, the tax migration, the Simples Nacional tax set-up and the slip
// configuration.
class FrmConfGerais : public QDialog {
    Q_OBJECT
public:
    explicit FrmConfGerais(QWidget* parent = nullptr);

    void BtnSalvarEmp_Click();
    // A double click on a grid row (row numbers count the caption row).
    void GridConfig_DblClick(int linha);
    // Enter in the value box.
    void TXTVALOR_Enter();
    void cmdImpNCM_Click();
    void cmdImportaTributos_Click();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void CarregaConfiguracoes();
    void MontaGradeConfiguracao();
    void AdicionaLinhaConfiguracao(const QString& coluna, const QString& descricao, bool chave, bool numerico);
    void gravaColuna(const QString& coluna, const QString& valor, const QString& rotulo = {});
    int coluna(const QString& titulo) const;
    void fechaEdicao();

    QCheckBox* m_CHKFORNRELAVANCADO;
    QCheckBox* m_CHKHABBOTCADDETCLI;
    QCheckBox* m_CHKBOTAOCLILOCALENTREGA;
    QCheckBox* m_CHKBOTCLICONTATO;
    QCheckBox* m_chkentnotpend;
    QCheckBox* m_chkimprimechamadoaosalvar;
    QCheckBox* m_chkPesqCli;
    QLineEdit* m_txtFraseEtiqueta;
    QLineEdit* m_txtIpservidorboleto;
    core::Grade* m_GridConfig;
    QLineEdit* m_TXTVALOR;
    QPushButton* m_BtnSalvarEmp;
    QPushButton* m_cmdImpNCM;
    QPushButton* m_cmdImportaTributos;
    QPushButton* m_cmdTribSimples2;
    QPushButton* m_cmbConfiguraBoleto;
    QPushButton* m_cmdCadSimplesNacional;
    QPushButton* m_Command1;
    QLabel* m_lblRegistrosProcessados;
    int m_linhaEditada = 0;
    core::LinhaCarregada m_carregada;   // the settings as loaded, for the save's check
};

} // namespace shell
