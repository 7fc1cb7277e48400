#pragma once

#include "core/gravacao.h"
#include "shell/formularioprotegido.h"

#include <QDate>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace core {
class Conexao;
class EditMonetario;
class Grade;
class MascaraEdit;
} // namespace core

namespace finance::payables {

// One recurring bill of the plan as the form saves it.
struct PlanoConta {
    QString codigo;
    QString empresa;      // the firm box's text
    QString observacao;
    QString fornecedor;   // supplier code
    int dia = 0;
    QString descricao;
    QString valor;        // SQL form, two decimals
};

// What a changed plan entry carries over to its open monthly bills due from
// this month's due day on: description, supplier and note, and the values
// when comValores.
struct RepassePlano {
    bool repassa = false;
    bool comValores = false;
};

// The first day the carried-over update reaches: the due day in the month of
// hoje, or that month's last day when the day does not exist in it.
QDate InicioDoRepassePlano(int dia, const QDate& hoje);

// Saves a changed plan entry (the rows of its code) and what it carries over,
// in one transaction, unless another workstation changed the entry since it
// was loaded (core::ErroRegistroAlterado, nothing written).
void GravaEdicaoPlano(core::Conexao& cx, const PlanoConta& p, const core::LinhaCarregada& carregada,
                      const RepassePlano& repasse, const QDate& hoje);
// Saves a new plan entry under its code, or under the next free code when
// another workstation took it meanwhile; the code saved.
QString GravaNovoPlano(core::Conexao& cx, const PlanoConta& p);
// Deletes the plan entry's rows and its open monthly bills of every month (the
// bills whose description begins with the code right-aligned in three and
// " - "), in one transaction.
void ExcluiPlano(core::Conexao& cx, const QString& codigo);
// The columns an edit compares.
const QStringList& ColunasDoPlano();

// The recurring-bill plan (CAD_CONTAS): one entry per monthly bill.
class FrmCadContas : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmCadContas(QWidget* parent = nullptr);

    // Every field and the grid emptied.
    void LIMPA();
    void MontaGridPlanoContas();
    void CarregaPlanos();
    void CarregaDescricoesConta();
    void CarregaEmpresasConta();
    void CarregaPlanoConta();
    // The clock's step (its timer runs it every second).
    void Timer1_Timer();

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void btnnovo_Click();
    void btnsalvar_Click();
    void btnexcluir_Click();
    void grdTipo_DblClick();
    void buscaFornecedor();
    bool trataTecla(int tecla);
    bool trataEnter(QObject* objeto);

    QLineEdit* txtCod;
    core::MascaraEdit* MskVenc;
    QComboBox* txtDesc;
    core::EditMonetario* MskValor;
    QLineEdit* TxtCodFor;
    QLineEdit* TxtFor;
    QLineEdit* TxtObs;
    QComboBox* cmbemp;
    core::Grade* grdTipo;
    QPushButton* btnnovo;
    QPushButton* btnsalvar;
    QPushButton* btnexcluir;
    QPushButton* btnsair;
    QLabel* lbldata;
    QLabel* lblhora;
    QLabel* lblatalho;
    QTimer* Timer1;
    // The code a load put in the box (an edit of that entry); empty when
    // "Novo" proposed it or it was typed (a new entry).
    QString m_codigoCarregado;
    core::LinhaCarregada m_carregada;
};

} // namespace finance::payables
