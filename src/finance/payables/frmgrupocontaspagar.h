#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Conexao;
class Grade;
}

namespace finance::payables {

// A payable's description without the numbering before its first " - " (SQL,
// over CON_DESC).
extern const char* const DESCRICAO_NORMALIZADA_PAGAR;

// Saves a new bill group under the next free code, unless a group of that name
// exists; the code saved, or empty when none was.
QString GravaGrupoPagar(core::Conexao& cx, const QString& nome);

// The bill groups (GRUPO_CONTAS_PAGAR) and the payable descriptions each holds
// (ITEM_GRUPO_CONTAS_PAGAR).
class FRMGRUPOCONTASPAGAR : public QDialog {
    Q_OBJECT
public:
    explicit FRMGRUPOCONTASPAGAR(QWidget* parent = nullptr);

    void MontaGridGrupos();
    void MontaGridItensSemGrupo();
    void MontaGridItensGrupo();
    void CarregaGrupos();
    void CarregaItensSemGrupo();
    void CarregaItensGrupo();
    void PintaSelecionados();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QString grupoEmEdicao() const;
    QString codigoDoGrupo(const QString& nome) const;
    void GRIDGRUPO_Click();
    void GRIDGRUPO_DblClick();
    void marca(core::Grade* grade);
    void adiciona(bool tudo);
    void remove(bool tudo);
    void CMDSALVARGRUPO_Click();

    core::Grade* GRIDGRUPO;
    QLineEdit* TXTGRUPO;
    QPushButton* CMDNOVOGRUPO;
    QPushButton* CMDSALVARGRUPO;
    QPushButton* CMDLIMPARDESC;
    QLabel* LBLGRUPO;
    QPushButton* CMDLIMPARGRUPO;
    core::Grade* griditens;
    core::Grade* GRIDITENSGRUPO;
    QPushButton* CMDADICIONARGRUPO;
    QPushButton* CMDADICIONARTUDO;
    QPushButton* CMDREMOVERGRUPO;
    QPushButton* CMDREMOVERTUDO;
    QPushButton* CMDSAIR;
};

} // namespace finance::payables
