#pragma once

#include "core/gravacao.h"
#include "core/registros.h"
#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class MascaraEdit;
}
namespace reports {
class Relatorio;
}

namespace registers {

class ComboOperadora;

// The supplier listing: FORCOD, FORNOM, FORMAIL, FORTEL1, FORTEL2 of every
// supplier, every status, by legal name.
core::Registros ConsultaListaFornecedores();
reports::Relatorio RelatorioListaFornecedores(core::Registros linhas);

// The detailed sheet's texts, as the form shows them.
struct FichaFornecedor {
    QString fantasia, razao, endereco, bairro, cidade, uf, cep, data, telefone, fax, operadora, celular, ie, cnpj,
        obs, email, site, contato;
};
reports::Relatorio RelatorioFornecedorCompleto(const FichaFornecedor& ficha);

// The supplier register over FORNECEDORES.
class FrmCadForn : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmCadForn(QWidget* parent = nullptr);

    // A supplier code to load when the form is activated; emptied then.
    QString carrega_cadastro;

    void MOSTRA_FORNECEDORES();
    // Writes the form and its phone-book entry, then clears; false when the
    // save was refused (the form keeps what was typed).
    bool CADASTRA_FORNECEDORES();
    void Limpa_Forn();
    void LISTAGEM_FORNECEDORES();

    void BTNNOVO_Click();
    void btnsalvar_Click();
    void btnexcluir_Click();
    void btnexit_Click();
    void relatdetalhado_Click();
    void TxtCodFor_LostFocus();
    void MskForCNPJ_LostFocus();
    void TxTForNom_Enter();
    void mskDtCad_Enter();
    void TxtForUF_Click();
    void pesquisaF4();
    void pesquisaF9();
    // What activation does: loads carrega_cadastro when it is set.
    void Form_Activate();

    FichaFornecedor ficha() const;

protected:
    void carrega() override;
    void showEvent(QShowEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void limpaCampos();
    void carregaPesquisa(const QString& codigo);

    QLineEdit* m_TxtCodFor;
    QLineEdit* m_TxTForNom;
    QLineEdit* m_txtFant;
    core::MascaraEdit* m_mskDtCad;
    QLineEdit* m_TxTForEnd;
    QLineEdit* m_TxtForBair;
    QComboBox* m_TxtForUF;
    QComboBox* m_TxtForCid;
    core::MascaraEdit* m_MskForCep;
    core::MascaraEdit* m_MskFortel;
    core::MascaraEdit* m_MskForFax;
    core::MascaraEdit* m_MskForCelVend;
    QComboBox* m_cmdOperadora;
    core::MascaraEdit* m_MskForCNPJ;
    core::MascaraEdit* m_TxtForIE;
    QLineEdit* m_TxtForEmail;
    QLineEdit* m_txtSite;
    QLineEdit* m_txtConta;
    QLineEdit* m_TxtObs;
    QLabel* m_dica;
    QPushButton* m_BTNNOVO;
    QPushButton* m_btnsalvar;
    QPushButton* m_btnexcluir;
    QPushButton* m_btnlistagem;
    QPushButton* m_relatdetalhado;
    QPushButton* m_btnexit;
    ComboOperadora* m_operadoras = nullptr;
    // The supplier loaded into the form (empty when none): only it is edited
    // or deleted; any other code saves a new supplier.
    QString m_codigoCarregado;
    core::LinhaCarregada m_carregada;
};

} // namespace registers
