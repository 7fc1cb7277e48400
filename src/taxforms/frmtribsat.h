#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
class Registros;
}
namespace reports {
class Relatorio;
}

namespace taxation {

// The SAT taxation register: numbered sets of the coupon item tax groups
// (origin, ICMS, PIS, COFINS) that products and tax categories name.
class frmTribSAT : public QDialog {
    Q_OBJECT
public:
    explicit frmTribSAT(QWidget* parent = nullptr);
    ~frmTribSAT() override;

    void CarregaListasSat();
    void NovaTributacaoSat();
    void CarregaTributacaoSat();
    void ListaTributacoesSat();
    void cmbTribICMS_Click();
    void TribPisCofins_Click(bool cofins);
    void cmdAdicionar_Click();
    void cmdExcluir_Click();
    void cmdRelatorio_Click();
    void GRID_DblClick();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    struct Grupo {
        QComboBox* trib;
        QComboBox* cst;
        QComboBox* tipo;
        QLineEdit* aliquota;
    };
    void montaTela();

    QLineEdit* m_txtCodigo;
    QLineEdit* m_txtDescricao;
    QComboBox* m_cmbOrigem;
    QComboBox* m_cmbTribICMS;
    QComboBox* m_cmdCSTICMS;
    QLineEdit* m_txtAliquotaICMS;
    Grupo m_pis;
    Grupo m_cofins;
    core::Grade* m_GRID;
    QPushButton* m_cmdNovo;
    QPushButton* m_cmdAdicionar;
    QPushButton* m_cmdExcluir;
    QPushButton* m_cmdRelatorio;
    QPushButton* m_cmdSair;

    QString m_codigoProposto;   // the code "Novo" showed
    QString m_codigoCarregado;  // the code of the row loaded
};

// The products with their SAT taxation, grouped by it (those without one in one group).
core::Registros ConsultaTributacaoSat();
reports::Relatorio RelatorioTributacaoSat(core::Registros linhas);

} // namespace taxation
