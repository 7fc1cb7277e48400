#pragma once

#include "core/gravacao.h"

#include "formularioprotegido.h"
#include "widgets/mascara.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class Grade;
class MascaraEdit;
}

namespace shell {

// The CST check of a firm's default CST against its regime: the message, or
// empty when the code passes. regime: "1" Simples Nacional, "3" normal, "" none.
QString MensagemCstPadrao(const QString& cst, const QString& regime);
// A phone of ten digits as "(##)####-####", of eleven (a mobile) as "(##)#####-####";
// any other text as it is.
QString TelefoneComMascara(const QString& texto);

// The firms that issue notes (codes 1 to 9), with their logo and digital certificate.
class FrmCadProp : public FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmCadProp(QWidget* parent = nullptr);

    void MOSTRA_PROPRIETARIOS();
    void CADASTRA_PROPRIETARIOS();
    void Limpa_PRO();
    void PROCPRO(const QString& parte);
    void ConfGRpro();

    void TxtCodFor_LostFocus() { MOSTRA_PROPRIETARIOS(); }
    void TxtForUF_Click();
    void TxtForCid_LostFocus();
    void TxtForIE_LostFocus();
    void txtcst_LostFocus() { verificaCst(); }
    void chkemppadrao_Click();
    void CMDLOGO_Click();
    void cmdCertificado_Click();
    void btnsalvar_Click();
    void btnnovo_Click();
    void btnexcluir_Click();
    void btnExit_Click();
    void GRPRO_DblClick();
    void pesquisaF10();

    // The logo path of the firm shown.
    QString caminhoLogo() const { return m_logo; }

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    QString proximoCodigo();
    QString regime() const;
    void escolheRegime(QRadioButton* escolhido);
    bool verificaCst();
    bool falha(const QString& texto, QWidget* foco = nullptr);
    bool outraPadraoUnica();
    void mostraLogo(const QString& arquivo);
    static QString textoMascara(core::MascaraEdit* caixa);
    static const QStringList& colunasComparadas();
    void camposDaEmpresa();
    // The mobile box shows a value in the mask its digits fit.
    void mostraCelular(const QString& valor);

    QLineEdit* m_TxtCodFor;
    QLineEdit* m_TxTForNom;
    QLineEdit* m_TxTForEnd;
    QLineEdit* m_TxtForBair;
    QComboBox* m_TxtForCid;
    QComboBox* m_TxtForUF;
    core::MascaraEdit* m_TxtForCep;
    core::MascaraEdit* m_TxtFortel;
    core::MascaraEdit* m_TxtForFax;
    core::MascaraEdit* m_TxtForCelVend;
    QLineEdit* m_TxtForEmail;
    core::MascaraEdit* m_TxtForCNPJ;
    QLineEdit* m_TxtForIE;
    QLineEdit* m_mskim;
    QLineEdit* m_txtForDTCad;
    QLineEdit* m_TxtForObs;
    QLineEdit* m_TXTNCMPADRAO;
    QLineEdit* m_txtInfoNFe;
    QLineEdit* m_txtCNAE;
    QLineEdit* m_txtcst;
    QLineEdit* m_TXTNATUOPERPADRAO;
    QRadioButton* m_optsimples;
    QRadioButton* m_optnormal;
    QCheckBox* m_chkemppadrao;
    QLabel* m_Picture1;
    QPushButton* m_CMDLOGO;
    QLabel* m_txtnserie;
    QLabel* m_MSKVENCIMENTOCERTIFICADO;
    QLabel* m_txtnomecert;
    QLineEdit* m_txtSenha;
    QPushButton* m_cmdCertificado;
    QPushButton* m_btnsalvar;
    QPushButton* m_btnnovo;
    QPushButton* m_btnexcluir;
    QPushButton* m_btnExit;
    core::Grade* m_GRPRO;
    QString m_logo;
    core::LinhaCarregada m_carregada;   // the firm as loaded, for the edit's check
    QString m_codigoCarregado;
    bool m_desmarcaOutras = false;
    bool m_saidaConfirmada = false;
};

} // namespace shell
