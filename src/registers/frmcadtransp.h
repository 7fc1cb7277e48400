#pragma once

#include "core/gravacao.h"
#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class Conexao;
class Grade;
class MascaraEdit;
}

namespace registers {

// The plate rule of a vehicle typed for a carrier, in the order of its steps.
struct RegraPlaca {
    enum class Resultado { Aceita, VaiParaSalvar, Recusada };
    Resultado resultado = Resultado::Aceita;
    QString mensagem;        // when refused
    bool focoNaPlaca = false;  // refused: the focus goes back to the plate
    QString placa;           // upper case
    QString uf;              // upper case
};
// Three letters and four digits (ABC1234), or the Mercosul plate of three
// letters, a digit, a letter and two digits (ABC1D23); an empty plate with an
// empty state means the operator is done adding.
RegraPlaca ConfereVeiculo(const QString& placa, const QString& uf);

// A carrier code read as a number: the stored trans_cod of the carrier of any
// status whose code has that value; empty when there is none.
QString CodigoTransportadoraExistente(core::Conexao& cx, qlonglong numero, bool leituraAtual = false);
// The highest code read as a number plus one, then the next one no carrier
// holds (codes that are not whole numbers are left out).
QString ProximoCodigoTransportadora(core::Conexao& cx, bool leituraAtual = false);

// The carrier register over TRANSPORTADORA and TRANSPORTADORA_VEICULOS.
class frmcadtransp : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit frmcadtransp(QWidget* parent = nullptr);

    void cmdNovo_Click();
    void cmdSalvar_Click();
    void CMDEXCLUIR_Click();
    void cmbSair_Click();
    void cmdadicionar_Click();
    // A double click on the grid's row (FlexGrid numbering).
    void gridveiculos_DblClick(int linha);
    void txtCodigo_LostFocus();
    void cmbUFTransp_LostFocus();
    void cmbUFTransp_Click();
    void optFisica_Click();
    void optJuridica_Click();
    void pesquisaF2();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void limpa();
    void montaGrade();
    void insereVeiculo(const QString& placa, const QString& uf, const QString& rntc);
    void carregaTransportadora(const QString& codigo);
    bool confereGravacao();
    void gravaVeiculos(const QString& codigo);
    void camposDaTransportadora();

    QLineEdit* m_txtCodigo;
    QLineEdit* m_txtRazao;
    QRadioButton* m_optFisica;
    QRadioButton* m_optJuridica;
    core::MascaraEdit* m_mskNumDoc;
    core::MascaraEdit* m_mskIE;
    QComboBox* m_cmbUFTransp;
    QComboBox* m_cmbCidade;
    QLineEdit* m_txtEndereco;
    core::MascaraEdit* m_msktel;
    core::Grade* m_gridveiculos;
    QLineEdit* m_txtPlaca;
    QComboBox* m_cmbUFVeiculo;
    QLineEdit* m_txtRNTC;
    QPushButton* m_cmdadicionar;
    QPushButton* m_cmdNovo;
    QPushButton* m_cmdSalvar;
    QPushButton* m_CMDEXCLUIR;
    QPushButton* m_cmbSair;
    QLabel* m_dica;
    // The carrier whose row this form read (an active one loaded, or a deleted
    // one whose code was typed): only it is updated; any other code is a new carrier.
    QString m_codigoCarregado;
    core::LinhaCarregada m_carregada;
};

} // namespace registers
