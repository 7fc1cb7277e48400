#pragma once

#include "shell/formularioprotegido.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace core {
class Grade;
class TrabalhoImpressao;
}

namespace products {

// Address labels of customers or of one of the user's firms on sheets of two
// or three columns, one addressee per A4 page, and product labels with a
// barcode from the label queue ETIQUETAS, on the printer named in TXTDRIVER.
class FrmEtiq : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmEtiq(QWidget* parent = nullptr);

    void btnadic_Click();        // "Etq. Clientes"
    void SkinButton1_Click();    // "Etq. Empresa"
    void CmdAplic_Click();       // "Clientes Mês"
    void BtnNovo_Click();        // "Limpar Lista"
    void ckselect_Click();
    void Grid_DblClick();
    void btnimpetqgr_Click();    // "Imprimir Etiquetas"
    void SkinButton2_Click();    // "Imprimir Destinatário (A4)"
    void btnimprim_Click();      // "Imprimir Etq. Matr."
    void pesquisaCliente(bool razao);   // F3 (trade name), F9 (legal name)

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void montaLista();
    void adicionaLinha(const QStringList& celulas);
    void adicionaClientes(const QString& condicao, const QString& ordem, const QVariantList& valores = {});
    QList<int> linhasMarcadas() const;
    QString celula(int linha, const QString& titulo) const;
    // The installed printer named by TXTDRIVER, made the current one; empty,
    // with the operator told, when none is named or no installed one has the name.
    QString impressoraEscolhida();
    void imprimeColunas(bool duas);
    bool teclaDoFormulario(int tecla);
    void falhaImpressao(const QString& erro);

    core::Grade* m_Grid;
    QPushButton* m_btnadic;
    QPushButton* m_SkinButton1;
    QPushButton* m_CmdAplic;
    QPushButton* m_BtnNovo;
    QCheckBox* m_ckselect;
    QCheckBox* m_Check1;
    QCheckBox* m_Check2;
    QPushButton* m_btnimpetqgr;
    QPushButton* m_SkinButton2;
    QPushButton* m_btnimprim;
    QComboBox* m_TXTDRIVER;
    QLabel* m_Label1;
    QLabel* m_Label24;
    QLabel* m_Label2;
    QPushButton* m_btnExit;
};

} // namespace products
