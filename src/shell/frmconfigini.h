#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core { class Grade; }

namespace shell {

// The help line shown for a key of the start-up file ("" for keys without one).
QString AjudaDaChave(const QString& chave);

// The editor of the start-up configuration file: one row per key, typing in
// the grid or in the value box, and a save that rewrites the whole file in key
// order and ends the program.
class FrmConfigIni : public QDialog {
    Q_OBJECT
public:
    explicit FrmConfigIni(QWidget* parent = nullptr);

    void EscolheLinha(int linha);
    void cmdSalvarArquivo_Click();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void CarregaGradeConfiguracaoIni();
    void MostraAjudaChave(int linha);
    void GravaArquivoConfiguracao();
    void enterNaLinha();
    // A value typed in the box and not yet confirmed with Enter goes into its row.
    void guardaValorDigitado();

    core::Grade* m_grid;
    QLineEdit* m_txtValor;
    QLabel* m_lblVariavel;
    QLabel* m_lblMensagem;
    QPushButton* m_cmdSalvarArquivo;
    int m_linhaValor = -1;          // the row whose value the box shows
    bool m_valorDigitado = false;   // the box was typed in since that row was chosen
};

} // namespace shell
