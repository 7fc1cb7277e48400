#pragma once

#include "folhapagamento.h"

#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace core {
class EditMonetario;
class Grade;
class MascaraEdit;
}

namespace registers {

// Payroll entries of an employee on the sheet of a month: the entries, what he
// has to receive, their payment with its receipt, and the sheet's reports.
class FrmFolhaPag : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmFolhaPag(QWidget* parent = nullptr);

    void Config_Grade();

    void btnNovo_Click() { LimpaFolha(); }
    void btnsalvar_Click();
    void btnPagtoFolha_Click();
    void btnIndv_Click();
    void btnlistagem_Click();
    void btnExit_Click() { close(); }
    // Leaving the employee code: loads him and his entries of the sheet.
    void txtCod_LostFocus();
    // Entering the date box: the current date and time.
    void MskLan_GotFocus();
    void MsKHExt_GotFocus();
    // A double-click on a row of GrdMov (grid row, the caption row being 0).
    void GrdMov_DblClick(int linha);
    void pesquisaF5();
    // The blink of the paid label, every 300 ms.
    void tmLab_Timer();

    bool pago() const { return m_pago; }

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void ProximaFolha();
    // semLancamentos: also shows an employee with no entry (after a delete).
    void MostraFolhaPagamento(bool semLancamentos = false);
    void GravaFolhaPagamento();
    void LimpaFolha();
    void carregaFuncionario(const QString& codigo, bool podePesquisar);
    void limpaOpcoes();
    void zeraValores();
    QString faltaEscolhida() const;
    QList<core::EditMonetario*> valoresDigitados() const;

    QLineEdit* m_txtIdFolha;
    QLineEdit* m_txtCod;
    QLineEdit* m_TXTNOMFU;
    QLabel* m_Picture_FOTO;
    core::MascaraEdit* m_MskLan;
    QRadioButton* m_OptTrab;
    QRadioButton* m_OptInte;
    QRadioButton* m_OptMeio;
    QButtonGroup* m_opcoes;
    core::EditMonetario* m_MskVales;
    core::EditMonetario* m_MskDespDesc;
    core::EditMonetario* m_mskBoni;
    core::EditMonetario* m_MskValHExt;
    core::MascaraEdit* m_MsKHExt;
    core::EditMonetario* m_mskFerias;
    core::EditMonetario* m_msk13Salar;
    core::EditMonetario* m_mskOutros;
    QLineEdit* m_TxtObs;
    core::EditMonetario* m_MskSalar;
    core::EditMonetario* m_MskInss;
    core::EditMonetario* m_MskTotDesp;
    core::EditMonetario* m_MskTotVales;
    core::EditMonetario* m_MskTotRec;
    QLabel* m_lblpago;
    core::Grade* m_GrdMov;
    QTimer* m_tmLab;
    QPushButton* m_btnsalvar;
    bool m_pago = false;
    bool m_piscaLigado = false;
    bool m_saindoDoCodigo = false;
    QList<LancamentoFolha> m_lancamentos;   // the entries the grid shows
    TotaisFolha m_totais;
};

} // namespace registers
