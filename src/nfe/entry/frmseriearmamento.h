#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace nfe::entry {

// "Número de Série de Armamento": the serials of gun and barrel registered per
// product. Opened with PRODUTO_RETORNAR empty it registers, edits and deletes
// serials; with "product-current serial code" it lists the product's available
// serials and hands back the one marked when it closes.
class frmSerieArmamento : public QDialog {
    Q_OBJECT
public:
    explicit frmSerieArmamento(QWidget* parent = nullptr);

    // Set before the dialog opens: empty for the register, else the product
    // code, "-" and the serial code the item line holds now.
    QString PRODUTO_RETORNAR;

    void Form_Load();
    void LimpaCamposSerie();
    void ListaSeriesArmamento();
    void cmdAdicionar_Click();
    void GravaSerieArmamento();
    void EditaSerieArmamento(int linha);
    void ExcluiSerieArmamento(int linha);
    void grid_DblClick();
    bool modoSelecao() const { return m_selecao; }

    void done(int r) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void mostraProduto();
    void pesquisaProduto();
    void copiaDescricao(const QString& descricao);

    bool m_selecao = false;
    bool m_carregado = false;
    QString m_produto;
    QString m_serieAtual;

    QLabel* lblCodigo;
    QLineEdit* TXTCODIGO;
    QLabel* lblProd;
    QComboBox* CmbTipo;
    QLabel* lblSerieArma;
    QLineEdit* txtSerieArma;
    QLabel* lblSerieCano;
    QLineEdit* txtSerieCano;
    QLabel* lblDescricao;
    QLineEdit* txtDescricao;
    QPushButton* cmdAdicionar;
    QPushButton* cmdSair;
    QWidget* frameCampos;
    core::Grade* grid;
};

// The serial code chosen in the picker; empty when none.
QString& SERIE_ARMAMENTO_ESCOLHIDA();

// The product's available serials in the picker, the current one marked; the
// NSA_COD marked when it closed, empty when none was.
QString SolicitaSerieArmamento(QWidget* parent, const QString& produto, const QString& serieAtual);

} // namespace nfe::entry
