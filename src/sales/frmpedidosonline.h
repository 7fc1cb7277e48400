/*
 * Declares the dialog window for online orders, with its widgets kept as plain pointers and its
 * state in a few flags. Outside code reaches the search, the grid set-up, the attending step and
 * closing; the click and key handlers are private, so they run from inside the dialog. Keyboard
 * input can also come in through the event filter, ahead of the widget it was meant for.
 */
#pragma once

#include "pedidosonline.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class Grade;
class MascaraEdit;
}

namespace sales {

// "Pedidos On-Line": the orders of the sales representatives' devices, their
// marks, attending, quick finalisation and printouts. Opened from the main
// window without the rights gate.
class FrmPedidosOnline : public QDialog {
    Q_OBJECT
public:
    explicit FrmPedidosOnline(QWidget* parent = nullptr);
    ~FrmPedidosOnline() override;

    // The search (silent: no message when nothing is found).
    void TRAZ_ORCAMENTOS(bool silencioso = false);
    void MONTAGRID();
    void ATENDE_ORCAMENTO();

    // QDialog sends both accept() and reject() through done(), so this one override sees either
    // way of ending the dialog.
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* evento) override;
    // Returning true swallows the event, so the watched widget never receives it; false lets it
    // carry on.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void monta();
    void liga();
    void carrega();
    bool trataTecla(QWidget* w, QKeyEvent* k);

    void MontaGradeItens();
    void MostraItensPedido();
    void SomaPedidosMarcados();
    void GRID_Click();
    void GRID_RowColChange();
    // The key goes in by pointer, so the handler can change the value its caller holds.
    void GRID_KeyPress(int* tecla);
    void chkSelTod_Click();
    void cmdExcluiOrc_Click();
    void cmdvendedor_Click();
    void cmdPesq_Click();
    void cmdTodos_Click();
    void cmdOrcExclu_Click();
    void cmdConfig_Click();
    void cmdAtendAgrup_Click();
    void FinalizaPedidosRapido();
    void opcaoTipo(QRadioButton* opcao);
    void ImprimePedidoOnline();
    void RelatorioPedidosMarcados();
    void RelatorioAgrupadoCliente();
    void ControleLocacao();

    TipoPedidos tipo() const;
    CondicoesImpressao condicoesImpressao(bool datasDasMarcas) const;
    QString clienteEscolhido() const;
    int coluna(const QString& titulo) const;

    // The widget pointers have no initial value, unlike the flags at the end, so each must be
    // assigned before anything reads it.
    QRadioButton* OPTORCAMENTO;
    QRadioButton* OPTBONIFIQ;
    QRadioButton* OPTTROCA;
    QRadioButton* optvisita;
    QCheckBox* CHKFINALRAPIDO;
    QCheckBox* chkSelTod;
    QCheckBox* chkOrcFinal;
    QGroupBox* Frame1;
    core::MascaraEdit* mskDataInicio;
    core::MascaraEdit* mskDataFim;
    QGroupBox* Frame4;
    QLineEdit* txtPesqCupom;
    QGroupBox* Frame2;
    QPushButton* cmdConfig;
    QPushButton* cmdExcluiOrc;
    QPushButton* cmdvendedor;
    QPushButton* cmdOrcExclu;
    QPushButton* cmdEmail;
    QPushButton* cmdLicit;
    QPushButton* CmdRelAgrup;
    QPushButton* cmdRelOrc;
    QPushButton* CMDRELLOCACAO;
    QPushButton* cmdTodos;
    QPushButton* cmdPesq;
    QPushButton* cmdAtendAgrup;
    QPushButton* cmdLocacaoVencida;
    core::Grade* GRID;
    core::Grade* GRIDORC;
    QLabel* lblTotal;
    QLabel* Label3;
    QLabel* lblnomevend;
    QLabel* lblCliente;
    QLabel* lblorc;

    bool m_carregado = false;
    bool m_filtraVendedor = false;
    bool m_naoPendentes = false;
    bool m_buscando = false;
    bool m_agrupado = false;
    bool m_fechado = false;
};

} // namespace sales
