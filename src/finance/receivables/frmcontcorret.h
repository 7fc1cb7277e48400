#pragma once

#include "shell/formularioprotegido.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class EditMonetario;
class Grade;
class MascaraEdit;
}

namespace finance::receivables {

struct Livro;
enum class VisaoDoLivro;

// "Movimentação Contas": the cash and bank book of one money account. Lines
// typed as entries or exits, the day, month or period listed with the lines
// posted from received receivables and paid payables and the running balance,
// a line removed by double click, the receipt reprinted.
class FrmContCorret : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmContCorret(QWidget* parent = nullptr);

    void Config_Grade();
    void cardatamovcx();
    // The day view (or the month view while the book shows a month) of the
    // day box's text.
    void Carrega_Movimento_Diarios(const QString& dia);
    void IMPRIMIR_RECIBO();
    // Prints what the grid shows through the cash flow layout.
    void imprmovcaixa();

protected:
    void carrega() override;
    void showEvent(QShowEvent* ev) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    void Form_Activate();
    void btnNovo_Click();
    void cmbTipo_Click();
    void lancaLinha(bool entrada);
    void Command1_Click();
    void Command2_Click();
    void cmdperiodo_Click();
    void Btnreeprimi_Click();
    void GrdMov_DblClick();
    void CriaContaCaixa();
    void CarregaDescricoesCaixa();
    void CarregaContasCaixa();
    // Steps 2 and 3 of a refresh: grid and work table emptied, the account
    // read into the agency and number boxes; false when there is none.
    bool preparaAtualizacao(qlonglong& codigo);
    void atualiza(VisaoDoLivro visao, const QDate& inicio, const QDate& fim, qlonglong codigo);
    void mostraLivro(const Livro& livro, const QDate& abertura);

    bool m_ativado = false;
    bool m_saindo = false;

    QComboBox* cmbTipo;
    QLineEdit* txtAgencia;
    QLineEdit* txtConta;
    core::MascaraEdit* TXTDTCaixa;
    QComboBox* CmbdatMov;
    QComboBox* Combo1;
    QComboBox* txtDesc;
    QLineEdit* TXTVALOR;
    QLineEdit* TxtObs;
    QLineEdit* txtTitulo;
    QLineEdit* TXTBanco;
    QLineEdit* txtCheque;
    QLineEdit* txtpedido;
    core::MascaraEdit* mskdtinicio;
    core::MascaraEdit* mskdtfinal;
    core::EditMonetario* MskSaldo;
    core::EditMonetario* MskSaida;
    core::EditMonetario* mskentrada;
    core::EditMonetario* mskSaldoIni;
    core::EditMonetario* MskIni;
    core::EditMonetario* mskpagar;
    core::EditMonetario* mskpagos;
    core::EditMonetario* mskreceber;
    core::EditMonetario* mskrecebidas;
    core::Grade* GrdMov;
    QPushButton* btnEntrada;
    QPushButton* btnSaida;
    QPushButton* btnNovo;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* cmdperiodo;
    QPushButton* btnmov;
    QPushButton* Btnreeprimi;
    QPushButton* btnexit;
};

} // namespace finance::receivables
