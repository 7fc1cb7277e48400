/*
 * Declares a form on top of shell::FormularioProtegido that overrides its loading, event filtering
 * and rejection. Timer1_Timer is public and takes no argument, and the count kept in m_segundos
 * can be read from outside through segundos() but not set. The private methods are grouped around
 * two grids, one of history and one of receivables, each with a method that configures it and
 * another that loads it.
 */
#pragma once

#include "shell/formularioprotegido.h"

// Pointers are all this class holds of these types, so forward declarations are enough here. Code
// that calls into the controls has to include their own headers.
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace core {
class EditMonetario;
class Grade;
class MascaraEdit;
}

namespace finance::receivables {

// "Cobrança": the collection desk. The customer's open receivables and call
// history, the call timed, noted and saved, calls closed or deleted, and the
// call-back, period and results listings.
class FrmCobranca : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmCobranca(QWidget* parent = nullptr);
    ~FrmCobranca() override;

    // Public, unlike the other loading methods, so code outside the class can ask for this
    // listing.
    void LISTAGEM_COBRANCA();
    // The stopwatch's one-second step.
    void Timer1_Timer();
    int segundos() const { return m_segundos; }

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    void ConfiguraGradeCobranca();
    void CarregaHistoricoCobranca();
    void ConfiguraGradeReceberCobranca();
    void CarregaReceberCobranca();
    void CarregaEmpresasCobranca();
    void LimpaCamposCobranca();
    void SalvaCobranca();
    void txtCod_Enter();
    void LBEXCG_Click();
    void SkinButton1_Click();
    void Command2_Click();
    void Command4_Click();
    void Command5_Click();
    void historico_Click(int linha);
    void historico_DblClick(int linha);
    void repintaHistorico();
    bool periodo(QDate& inicio, QDate& fim);
    void pesquisa(bool razao);

    int m_segundos = 0;
    // Starts at -1, which can't be a grid row, so row 0 stays distinguishable from no row.
    int m_linhaClicada = -1;
    bool m_saindo = false;

    // None of these pointers has an initialiser, so the constructor must set them before any
    // method uses them.
    QTabWidget* SSTab1;
    QLineEdit* txtCod;
    QLineEdit* txtNome;
    QLineEdit* txtCidade;
    QLineEdit* txtEndereco;
    core::MascaraEdit* mskTel;
    core::MascaraEdit* mskCel;
    core::MascaraEdit* mskFax;
    core::MascaraEdit* MaskEdBox1;
    core::MascaraEdit* MaskEdBox2;
    core::MascaraEdit* MaskEdBox3;
    core::MascaraEdit* MaskEdBox4;
    core::MascaraEdit* MaskEdBox5;
    core::MascaraEdit* MaskEdBox6;
    QLineEdit* Text3;
    QLineEdit* Text4;
    core::MascaraEdit* MskDtCad;
    core::MascaraEdit* Text2;
    core::MascaraEdit* MaskEdBox7;
    core::MascaraEdit* Text1;
    QLineEdit* Text5;
    QLineEdit* Text6;
    QLineEdit* Text7;
    QTimer* Timer1;
    QPushButton* LBEXCG;
    QLabel* SkinLabel4;
    QComboBox* CMBEMPRESAS3;
    QComboBox* CMBTIP;
    core::Grade* MSFlexGrid1;
    QPushButton* SkinButton1;
    QPushButton* Command2;
    QPushButton* Command1;
    QPushButton* Command6;
    QPushButton* Command3;
    core::Grade* GrdPagar;
    core::EditMonetario* MskTdev;
    core::MascaraEdit* MskIniplan;
    core::MascaraEdit* MskFimPlan;
    QLabel* Picture1;
    QLabel* Picture2;
    QPushButton* Command4;
    QPushButton* Command5;
};

} // namespace finance::receivables
