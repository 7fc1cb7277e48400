#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace core {
class Forma;
class Grade;
}

namespace taxation {

// What the NF-e forms leave for the tax rule picker and what it hands back.
//
// The last ICMS rule used, one text per NF-e form: the current form
// (FrmNotaFiscalEletronica) sets its own to the chosen rule each time it takes
// an item's ICMS rule and empties it when it loads and when a new note starts;
// the older form (FrmNotaFisc) never sets its own, so it stays empty. The
// picker reads the current form's when CONF_NOVA_VERSAO_NFE is "S", else the
// older form's.
QString& ULT_TRIB_UTILIZADA_NFE();
QString& ULT_TRIB_UTILIZADA_NFE_ANTIGA();

// A pair of the picker's list: the CST text and the rule name (TRIB_DESCRICAO).
struct ParCstTributacao {
    QString cst;
    QString tributacao;
    friend bool operator==(const ParCstTributacao&, const ParCstTributacao&) = default;
};

// The picker's result: the chosen row's cells. In ICMS selection tributacao is
// the rule's TRIB_DESCRICAO (cst its TRIB_CST as listed); in PIS and COFINS
// selection both are the entry exactly as it came in. Empty when the picker
// closed without a choice; list editing never sets it. The openers below empty
// it before every opening.
std::optional<ParCstTributacao>& TRIBUTACAO_ESCOLHIDA();
// Tests: empties the three texts above.
void reiniciaSelecaoTributacao();

// How the picker is opened; every opening states it.
enum class ModoSelecaoTributacao {
    ListaDoProduto,   // the product's list of (ICMS CST, ICMS rule) pairs, saved at every change
    Icms,             // choose one of the candidate ICMS rules
    Pis,              // choose one of the product's PIS rule rows
    Cofins,           // choose one of the product's COFINS rule rows
};

// FrmSelecionaTributacao: the tax rule picker. Selection modes list the
// candidates and hand the double-clicked one back; list editing keeps the
// product's rule rows without a kind (PRODUTOS_TRIBUTACAO), and never touches
// the rows of a kind nor the company rows.
class FrmSelecionaTributacao : public QDialog {
    Q_OBJECT
public:
    explicit FrmSelecionaTributacao(QWidget* parent = nullptr);
    ~FrmSelecionaTributacao() override;

    // What the opener sets before Carrega.
    QString PRODUTO_ALTERAR;                                // product code (PROD_CODIGO)
    ModoSelecaoTributacao modo = ModoSelecaoTributacao::ListaDoProduto;
    QStringList TRIBUTACOES_SELECIONAR;                     // ICMS: candidate rule names
    QList<ParCstTributacao> TRIBUTACOES_SELECIONAR_PIS_COFINS;   // PIS/COFINS: the product's rows

    // Loading: the rule list, the product, the empty grid, the mode's layout and
    // texts; in list editing the product's stored pairs. The list of a selection
    // is filled when the picker is first shown (ListaTributacoesSelecao).
    void Carrega();
    void ListaTributacoesSelecao();
    void CarregaTributacoesIcms();
    void MontaGradeTributacoes();

    // Double-click or Enter on the grid's current row.
    void GRIDTRIBICMS_DblClick();
    void CMBTRIBICMS_Click();
    void cmdConfirmar_Click();
    void cmdCadTribut_Click();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    void montaTela();
    void aplicaLayoutSelecao();
    void limpaPar();
    void GravaListaTributacoesProduto();
    void mostraListaGravada();
    bool selecao() const { return modo != ModoSelecaoTributacao::ListaDoProduto; }

    QLabel* m_lblproduto;
    QLabel* m_cmbCst;
    QComboBox* m_CMBTRIBICMS;
    QPushButton* m_cmdConfirmar;
    QPushButton* m_cmdCadTribut;
    core::Grade* m_GRIDTRIBICMS;
    QLabel* m_rotulos[4];
    core::Forma* m_shapes[6];       // Shape1 to Shape6
    QWidget* m_areaProduto = nullptr;   // Shape2 with the product
    QWidget* m_areaPar = nullptr;       // Shape1 with the pair being added
    bool m_ativado = false;
};

// The openers the NF-e forms use: each empties TRIBUTACAO_ESCOLHIDA, opens the
// registered picker modally in the mode it names and returns the result.
std::optional<ParCstTributacao> SelecionaTributacaoIcms(QWidget* parent, const QString& produto,
                                                        const QStringList& candidatos);
// pis true: PIS selection; false: COFINS selection.
std::optional<ParCstTributacao> SelecionaTributacaoPisCofins(QWidget* parent, bool pis, const QString& produto,
                                                             const QList<ParCstTributacao>& linhas);
void EditaTributacoesProduto(QWidget* parent, const QString& produto);

} // namespace taxation
