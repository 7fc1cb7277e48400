#pragma once

#include "core/codigos.h"
#include "core/gravacao.h"
#include "core/registros.h"
#include "reports/engine/relatorio.h"
#include "shell/formularioprotegido.h"

#include <QString>

class QLineEdit;
class QPushButton;

namespace core {
class Conexao;
class Grade;
}

namespace registers {

// The active cost centres that belong to a customer, with the money of their
// paid receivables (ENTRADA) and paid payables (SAIDA), each Null when there
// is none; one row per centre.
core::Registros ConsultaCentroCusto();
// ActvCentroCusto filled with those rows and today's date.
reports::Relatorio RelatorioCentroCusto(core::Registros linhas);

// The chooser of a new centre's code for core::GravaComNovoCodigo: the typed
// code while no row holds it (codes are texts, digits or not), else the next one.
core::EscolheCodigo CodigoNovoCentro(const QString& digitado);

// Cost centres (CENTRO_CUSTO): headings money in and out is booked to.
class frmCadCentroCusto : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit frmCadCentroCusto(QWidget* parent = nullptr);

    void CARREGA_GRID();
    void CMDNOVO_Click();
    void CMDSALVAR_Click();
    void CMDEXCLUIR_Click();
    void cmdrelatorio_Click();
    void cmdsair_Click();
    void TXTCODIGO_LostFocus();
    void TXTVALOR_LostFocus();
    void GRID_DblClick();
    void pesquisaF1();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void esquece();

    QLineEdit* m_TXTCODIGO;
    QLineEdit* m_txtDescricao;
    QLineEdit* m_TXTVALOR;
    core::Grade* m_GRID;
    QPushButton* m_CMDNOVO;
    QPushButton* m_CMDSALVAR;
    QPushButton* m_CMDEXCLUIR;
    QPushButton* m_cmdrelatorio;
    QPushButton* m_cmdsair;
    // The centre shown, as it was loaded: only that one is updated; any other
    // code is a new centre.
    QString m_codigoCarregado;
    core::LinhaCarregada m_carregada;
};

} // namespace registers
