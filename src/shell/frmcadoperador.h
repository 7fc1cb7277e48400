#pragma once

#include "core/gravacao.h"

#include "formularioprotegido.h"

#include "core/registros.h"

#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace reports {
class Relatorio;
}

namespace shell {

// The rows of the operator listing: NOME (with "  -  INATIVO " for an
// inactive operator), OPERADOR and TIPO, by name.
core::Registros ConsultaListaOperadores();
// ActvListaOper fed those rows, with today as its emission date.
reports::Relatorio RelatorioListaOperadores(core::Registros linhas);
// Why the operator of this code may not be deactivated: it is the one logged in,
// or the last active operator of level ADM. Empty when it may.
std::optional<QString> RecusaInativacaoOperador(qlonglong codigo);

// The operator register: add, edit, deactivate and list the people who log in.
class frmCadOperador : public FormularioProtegido {
    Q_OBJECT
public:
    explicit frmCadOperador(QWidget* parent = nullptr);

    void TXTCODIGO_Enter();
    void btnNovo_Click();
    void btnSalvar_Click();
    void btnExcluir_Click();
    void cmdrel_Click();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void AtualizaTotalOperadores();
    void LimpaCamposOperador();
    void ListaOperadores();
    void limpaSeteCaixas();
    void grava(bool existe);
    void camposDoOperador(qlonglong numero, bool comSenha);
    void insere(qlonglong codigo, qlonglong numero);
    bool numeroEmUso(qlonglong numero, qlonglong codigo);

    QLineEdit* m_TXTCODIGO;
    QLineEdit* m_txtOperador;
    QLineEdit* m_txtNome;
    QLineEdit* m_txtEndereco;
    QLineEdit* m_txtEmail;
    QLineEdit* m_txtCPF;
    QLineEdit* m_txtRG;
    QLineEdit* m_txtSenha;
    QComboBox* m_chkADM;
    QCheckBox* m_CHKCONFERE;
    QCheckBox* m_chkEdita;
    QCheckBox* m_chkmostra;
    QLabel* m_lblqtd;
    QPushButton* m_btnNovo;
    QPushButton* m_btnSalvar;
    QPushButton* m_btnExcluir;
    QPushButton* m_cmdrel;
    QPushButton* m_btnSair;
    // "Novo" or a new code accepted at its box: the save inserts, never updates.
    bool m_novo = false;
    // The operator as loaded, for the edit's check against other workstations.
    core::LinhaCarregada m_carregada;
    qlonglong m_codigoCarregado = -1;
};

} // namespace shell
