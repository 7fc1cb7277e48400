#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace core {
class Grade;
}

namespace finance::receivables {

// "Verificação de Nota Fiscal Eletronica": the authorized notes of the marked
// natures that have no receivables (or, inverted, those that have), and the
// receivables generated for the notes marked.
class frmVerificaNotas : public QDialog {
    Q_OBJECT
public:
    explicit frmVerificaNotas(QWidget* parent = nullptr);

    void Form_Load();
    void Command1_Click();   // VERIFICAR
    void Command2_Click();   // GERAR
    void Command3_Click();   // INVERTE EXIBIÇÃO
    bool invertida() const { return m_invertida; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void ConfiguraGradeNaturezas();
    void ConfiguraGradeNotas();
    void CarregaNaturezasOperacao();
    void zeraContadores();
    void alterna(core::Grade* grade, int linha);
    void dica(QObject* objeto);

    bool m_invertida = false;

    core::Grade* gridDescricao;
    core::Grade* gridNotas;
    QLabel* lblNotas;
    QLabel* lblDivergencia;
    QLabel* Label1;
    QLabel* LBLFUNCAO;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
};

} // namespace finance::receivables
