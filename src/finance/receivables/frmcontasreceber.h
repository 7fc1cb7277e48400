#pragma once

#include "duplicatas.h"
#include "mesreceber.h"

#include "core/decimal.h"
#include "core/gravacao.h"
#include "shell/formularioprotegido.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace core {
class EditMonetario;
class Grade;
class MascaraEdit;
} // namespace core

namespace finance::receivables {

// The receivables window: the open and received installments of a month, the
// launch of a receivable with its items and installments, receiving and its
// reversal.
class frmContasReceber : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit frmContasReceber(QWidget* parent = nullptr);

    // The loaders of the two main lists and the customer search.
    void CarregaContasReceber();
    void CarregaContasRecebidas();
    void PESQ();
    // Every reload of both lists and the totals.
    void RecarregaMes();
    // The month's charges of the monthly generators, for the month in view.
    void INCLUI_CON_MENSAL();
    void Form_Activate();

    void MontaGradeReceber();
    void MontaGradeRecebidas();
    void MontaGradeRecebimentosDia();
    void MontaGradeItens();
    void GRIDPARC();
    void ContaClientesRegistros();

    void CarregaEmpresas();
    void CarregaContasRecebimento();
    void CARREGA_TIPODOC();
    void CARREGA_CREDOR();
    void CarregaDescricoes();

    // The launch tab: loading the launch of the code box, emptying it, the
    // total of the items.
    void CARREGA_CONTA();
    void LIMPA_LANCA();
    void TotalizaItens();
    // Empties the receiving fields.
    void LIMPA_CONTAS();
    // Receiving: the installment into the receiving tab, the receipt and the
    // receipt print.
    void CarregaRecebimento();
    void RecebeConta();
    void EMITE_RECIBO(const QString& codigo);
    // The launch's save (btnsalvar, Command6, Enter in TxtObs).
    void btnsalvar_Click();
    // The values each stored installment of the launch in the tab had when it
    // was loaded (by COR_ID).
    const QHash<qint64, core::LinhaCarregada>& parcelasCarregadas() const { return m_carregadas; }

    // The filter the open list was last loaded with.
    const FiltroAbertas& ultimoFiltroAbertas() const { return m_ultimoFiltro; }
    int vezesCarregadasAbertas() const { return m_cargasAbertas; }
    // The window state the searches keep.
    int modoPesquisa() const { return m_modoPesquisa; }
    const QString& textoNota() const { return m_textoNota; }
    // The sums the last load gave.
    const core::Decimal& totalReceber() const { return m_totalReceber; }
    const core::Decimal& totalRecebido() const { return m_totalRecebido; }

    void reject() override;

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;

private:
    void montaTela();
    void aplicaRegrasDosCampos();
    void ligaEventos();
    bool trataTecla(QObject* objeto, int tecla, Qt::KeyboardModifiers mods);
    bool trataEnter(QObject* objeto);
    bool trataTeclaDeCaractere(QObject* objeto, int codigo);
    void vaiPara(QWidget* campo);
    void habilita(QWidget* controle, bool ligado);
    void abreJanela(const QString& nome, const QString& titulo);

    void CMDANTERIOR_Click();
    void CMDPROXIMO_Click();
    void btnatrasada_Click();
    void btnvendcartao_Click();
    void BTNPESQUISAR_Click();
    void Command1_Click();
    void cmdRelReceber_Click();
    void btnnovo_Click();
    void btnsair_Click();
    void SSTab1_Click();
    void LimpaCamposLancamento();
    void txtCod_Enter();
    void dataDoLancamento_Enter(core::MascaraEdit* caixa);
    void TxtDoc_Enter();
    bool TxtParcela_Tecla(int tecla, int codigo);
    void TxtParcela_Enter();
    void TxtParcela_LostFocus();
    bool teclaDeValorItem(QLineEdit* caixa, int codigo);
    void cmdadditem_Click();
    void griditens_DblClick();
    void GrdParc_DblClick();
    void btnsalvaparc_Click();
    void fechaEdicaoParcela();
    int parcelasNaGrade() const;
    void calculaLiquido();
    void btnextor_Click();
    void GrdPagas_DblClick(int coluna);
    void editaObservacao(int linha, int coluna);
    void btnexcluir_Click();
    void cmdAltDocumento_Click();
    void dicaDoCliente(core::Grade* grade, int linha, bool comFone);
    void GrdPagar_DblClick(int coluna);
    void Command4_Click();
    void imprimeDuplicatasDoLancamento(int linha);
    bool verificaDuplicata(const QString& pergunta);
    std::optional<QString> pedeOsDuplicata(const QString& aceitos);
    QString impressoraDasDuplicatas();
    void imprimeDuplicatas(const QString& os, const QList<PaginaDuplicata>& paginas, bool tabulacao);
    bool recusaNoLancamento(const QString& mensagem, QWidget* foco);
    void TXTCODCCUSTO_LostFocus();
    void TxtPesq_Enter();
    void CMBDESCPESQ_Enter();
    void teclaF3();
    void teclaF8();
    void teclaF9();
    void teclaF11();
    void teclaF12();
    void teclaAltF1();
    void mostraTotais();
    void escondePesquisa(bool descricao);

    // Outside the tabs.
    core::MascaraEdit* MskMes;
    QPushButton* CMDANTERIOR;
    QPushButton* CMDPROXIMO;
    QComboBox* CMBEMPRESAS3;
    core::EditMonetario* MskTdev;
    core::EditMonetario* MskTpago;
    core::EditMonetario* MskTtotal;
    QLabel* LBLDATA;
    QLabel* lblhora;
    QLabel* lbl13;
    QLineEdit* TxtPesq;
    QLabel* lbl12;
    QComboBox* CMBDESCPESQ;
    core::MascaraEdit* Mskinicio;
    core::MascaraEdit* MskFim;
    QPushButton* btnvendcartao;
    QPushButton* btnatrasada;
    QPushButton* BTNPESQUISAR;
    QPushButton* CmdImport;
    QPushButton* cmdRelReceber;
    QPushButton* cmdcadcli;
    QPushButton* Command1;
    QPushButton* CMDVERIFICANFE;
    QPushButton* Command4;
    QPushButton* btnsair;
    QLabel* lblTeclas;
    QTabWidget* SSTab1;
    // Tab 0 and 1.
    core::Grade* GrdPagas;
    core::Grade* GrdPagar;
    QLabel* lblTotReg;
    QLabel* lblTotCli;
    // Tab 2.
    QLineEdit* txtdescitem;
    QLineEdit* txtqtditem;
    QLineEdit* txttotalitem;
    QPushButton* cmdadditem;
    core::Grade* griditens;
    QPushButton* Command6;
    // Tab 3.
    QLineEdit* txtCod;
    core::MascaraEdit* mskentrada;
    core::MascaraEdit* MskVenc;
    QComboBox* CboCredor;
    QComboBox* txtDesc;
    core::EditMonetario* MskValor;
    QLineEdit* TxtParcela;
    QLineEdit* TxtDoc;
    QComboBox* CmbDoc;
    QLineEdit* TXTNF;
    QLineEdit* TXTCODCCUSTO;
    QLabel* txtdescccusto;
    QCheckBox* chkFiscal;
    QLineEdit* TxtObs;
    core::Grade* GrdParc;
    QFrame* FraEdtParc;
    QLabel* LblParcela;
    core::EditMonetario* MskValParc;
    core::MascaraEdit* MskDtParc;
    QLineEdit* TxtNdocparc;
    QPushButton* btnsalvaparc;
    QPushButton* btnnovo;
    QPushButton* btnsalvar;
    QPushButton* btnexcluir;
    QPushButton* Command5;
    QPushButton* cmdAltDocumento;
    // Tab 4.
    QLineEdit* TXTCODIGO;
    QLineEdit* TxtDescriPago;
    QLineEdit* TxtDocPag;
    QLineEdit* TXTKIL;
    core::MascaraEdit* mskDtVenc;
    core::EditMonetario* MskValorPago;
    core::EditMonetario* MskDesconto;
    core::EditMonetario* MskJuros;
    QLabel* lblsubtotal;
    core::MascaraEdit* MskPago;
    QComboBox* cmbTipo;
    QPlainTextEdit* TxtObsPag;
    QPushButton* btnpagamento;
    QPushButton* btnextor;
    // Tab 5.
    core::Grade* grddiareceb;

    // Window state.
    bool m_atrasadas = false;
    bool m_cartao = false;
    int m_modoPesquisa = 0;
    QString m_textoDocumento;
    QString m_textoNota;
    QString m_cidade;
    bool m_modoCidade = false;
    core::Decimal m_totalReceber;
    core::Decimal m_totalRecebido;
    bool m_ativado = false;
    bool m_saindo = false;
    // Protected controls the operator's rights disabled: nothing of the window
    // enables them again.
    QSet<QWidget*> m_vedados;
    // Which keys of the field rules each control follows.
    QSet<QObject*> m_nenhumaDigitacao;
    FiltroAbertas m_ultimoFiltro;
    int m_cargasAbertas = 0;
    // The launch in the tab: each stored installment's values as loaded, and
    // the grid row being edited (-1 none).
    QHash<qint64, core::LinhaCarregada> m_carregadas;
    int m_linhaParcela = -1;
    // The loaded launch has a received installment: its deletion keeps them.
    bool m_comRecebidas = false;
    // "Novo" started the launch in the tab (not a load): its save only inserts.
    bool m_lancamentoNovo = true;
};

} // namespace finance::receivables
