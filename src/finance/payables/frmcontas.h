#pragma once

#include "lancamentopagar.h"
#include "mensalpagar.h"

#include "core/decimal.h"
#include "core/gravacao.h"
#include "shell/formularioprotegido.h"

#include <QHash>
#include <QSet>
#include <QDate>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace core {
class EditMonetario;
class Grade;
class MascaraEdit;
} // namespace core

namespace finance::payables {

// The payables window: the open and paid installments of a month, the launch
// of a bill with its installments and product lines, payment, the forecast
// and the reports.
class FrmContas : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmContas(QWidget* parent = nullptr);

    // Public members of the form.
    void GRIDPARC();
    void CARREGA_CREDOR();
    void CARREGA_TIPODOC();
    void LIMPA_LANCA();
    void LIMPA_CONTAS();
    void PAGAMENTO() {}
    void INCLUI_CON_MENSAL();
    void MontaGridPagar();
    void MontaGridPagas();
    void MontaGridItens();
    void CarregaContasPagar();
    void CarregaContasPagas();
    // The launch whose code is in the code box, into the launch tab.
    void CARREGA_CONTA();
    // The receipt and reversal questions of one installment.
    void EMITE_RECIBO(const QString& codigo);
    // Paint the current row of the open and of the paid grid.
    void COLORE_PAGAR();
    void COLORE_PAGAS(const QDate& vencimento, const QDate& pagamento);
    void CarregaDescricoes();
    void CarregaEmpresas();
    void CarregaFormasPagamento();
    void CarregaCentrosCusto();
    // The refresh of the month views (Enter in the month box).
    void RecarregaMes();
    // The forecast of the tab "Previsão e Relatórios de Contas".
    void PLANO_DE_CONTAS();
    void ImprimeContasPagasMes();
    // The search of the bills by the supplier's trade name in the search box.
    void PESQ();
    // The caption clock's step (its timer runs it every second).
    void Timer1_Timer();

    void reject() override;

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela();
    void aplicaRegrasDosCampos();
    void ligaEventos();
    bool trataTecla(int tecla, Qt::KeyboardModifiers mods);
    bool trataEnter(QObject* objeto);
    bool trataCaractere(QObject* objeto, int codigo);
    void trataEntrada(QObject* objeto);
    void trataSaida(QObject* objeto);
    void habilita(QWidget* controle, bool ligado);
    bool cadastroDeFornecedoresAberto() const;

    void btnnovo_Click();
    void btnsair_Click();
    void btnforne_Click();
    void btnsalvar_Click();
    void TxtParcela_Enter();
    void TxtParcela_LostFocus();
    void GrdParc_DblClick();
    void TXTCODCCUSTO_LostFocus();
    void txtCod_LostFocus();
    void SSTab1_Click();
    void GrdPagar_DblClick();
    void GrdPagas_DblClick();
    void TxtCodigo_Enter();
    void btnpagamento_Click();
    void btnexcluir_Click();
    void limpaPagamento();
    void mostraTotalPagamento();
    void imprimeRecibo(const QString& codigo);
    void cmdadditem_Click();
    void Command1_Click();
    void previsao(bool pagas);
    void montaGradePrevisao();
    void imprimePrevisao();
    void cmdRelResumido_Click();
    void MskFimPlan_LostFocus();
    // The monthly bills of the month in the month box.
    ContasMensais geraMensais();
    void griditens_DblClick();
    // The product lines of the installment of a row of a month grid.
    void mostraProdutosDaParcela(core::Grade* grade, int linha);
    void TxtPesq_Enter();
    void fechaPesquisa();
    void CMDANTERIOR_Click();
    void CMDPROXIMO_Click();
    void teclaF6();
    void teclaF7();
    void teclaF8();
    void teclaF9();
    void teclaF10();
    void teclaF11();
    void teclaAltF1();
    void mostraGradeParcelas();
    void mostraTotais();
    bool verificaLancamento();
    LancamentoPagar lancamentoDaTela() const;
    void falhaNaVerificacao(const QString& texto, QWidget* campo);

    // Above the tabs.
    core::MascaraEdit* MskMes;
    QPushButton* CMDANTERIOR;
    QPushButton* CMDPROXIMO;
    QComboBox* CMBEMPRESAS3;
    core::EditMonetario* MskTpago;
    core::EditMonetario* MskTdev;
    core::EditMonetario* MskTtotal;
    QLabel* lbl13;
    QLineEdit* TxtPesq;
    QLabel* lbl12;
    core::MascaraEdit* Mskinicio;
    core::MascaraEdit* MskFim;
    QPushButton* cmdRel;
    QPushButton* btnforne;
    QPushButton* btnsair;
    QCheckBox* chkverprod;
    QLabel* Label21;
    QTabWidget* SSTab1;
    // Tab 0 and 1.
    core::Grade* GrdPagas;
    core::Grade* GrdPagar;
    QPushButton* Command1;
    // Tab 2.
    QLineEdit* txtdescitem;
    QLineEdit* txtqtditem;
    QLineEdit* txttotalitem;
    QPushButton* cmdadditem;
    core::Grade* griditens;
    QPushButton* Command3;
    QLabel* Label46;
    QLabel* Label47;
    // Tab 3.
    QLineEdit* txtCod;
    core::MascaraEdit* MskVenc;
    core::MascaraEdit* MSKEMISS;
    QComboBox* txtDesc;
    core::EditMonetario* MskValor;
    QLineEdit* TxtParcela;
    QLineEdit* TxtDoc;
    QComboBox* CmbDoc;
    QComboBox* CboCredor;
    QComboBox* cmbEmpresa;
    QLineEdit* TXTCODCCUSTO;
    QLabel* txtdescccusto;
    QLineEdit* TxtObs;
    core::Grade* GrdParc;
    QPushButton* btnnovo;
    QPushButton* btnsalvar;
    QPushButton* btnexcluir;
    QPushButton* Command2;
    // Tab 4.
    QLineEdit* TxtCodigo;
    QLineEdit* TxtDescriPago;
    QLineEdit* TxtDocPag;
    QLineEdit* TxtParc;
    QLineEdit* Text1;
    core::EditMonetario* MskValorPago;
    core::EditMonetario* MskDesconto;
    core::EditMonetario* MskJuros;
    QLabel* LBLVALORTOT;
    core::MascaraEdit* MskPago;
    QComboBox* cmbTipo;
    QLineEdit* Text2;
    QPlainTextEdit* TxtObsPag;
    QRadioButton* optTudo;
    QRadioButton* optParcial;
    QPushButton* btnpagamento;
    // Tab 5.
    core::MascaraEdit* MskIniplan;
    core::MascaraEdit* MskFimPlan;
    QComboBox* CMBEMPRESAS2;
    QComboBox* Combo1;
    QComboBox* TXTPLANDESC;
    QComboBox* txtplancredor;
    QComboBox* cmbcidades;
    core::Grade* GRDPlanCon;
    core::EditMonetario* MskTotPrevi;
    QPushButton* SkinButton2;   // "Imprimir/Contas a Pagar"
    QPushButton* SkinButton1;   // "Imprimir/Contas Pagas"
    QPushButton* btnimpprecon;
    QPushButton* cmdRelResumido;
    QPushButton* CMDGRUPOCONTAS;
    QPushButton* cmdimport;

    QTimer* Timer1;

    // Window state.
    core::Decimal m_totalPagar;
    core::Decimal m_totalPago;
    bool m_saindo = false;
    // A loaded launch of one linked installment that is paid: neither saved
    // nor deleted.
    bool m_pagaSemGrade = false;
    // The loaded launch shows paid installments: a deletion takes only its
    // open ones.
    bool m_comPagas = false;
    // The mode of the last forecast run: paid bills, else open ones.
    bool m_previsaoPagas = false;
    // The code of the launch in the tab, as loaded: leaving the code box with
    // it does not load it again.
    QString m_codigoCarregado;
    // Protected controls the operator's rights disabled: nothing of the
    // window enables them again.
    QSet<QWidget*> m_vedados;
    // The keys of the boxes whose value comes only from their list or a search.
    QSet<QObject*> m_soDaLista;
    // The stored installments bound to the grid, as they were read then.
    QHash<QString, core::LinhaCarregada> m_carregadas;
};

} // namespace finance::payables
