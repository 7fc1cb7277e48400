#pragma once

#include "listagensclientes.h"

#include "core/gravacao.h"
#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class EditMonetario;
class Forma;
class MascaraEdit;
}

namespace registers {

class ComboOperadora;

// The coordinates of a customer, asked after every save of the register
// (whatever the operator answered). The slips area installs the lookup; until
// then nothing happens. A failure of the lookup never undoes the save.
using GeocodificaCliente = std::function<void(const QString& codigo)>;
void instalaGeocodificacaoCliente(GeocodificaCliente geocodifica);
void AtualizaLatitudeLongitudeCliente(const QString& codigo);

// The customer password given to a new customer saved with an empty box: the
// setting CONF_CLIENTE_SENHA_PADRAO ("bex604" when empty), sealed with the
// installation key or plain. A sealed value this installation cannot open
// raises core::ErroValorRecusado.
QString SenhaPadraoCliente();

// The customer register (CLIENTES), with its delivery-place mode.
class FrmCadCli : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmCadCli(QWidget* parent = nullptr);

    // Public methods the other areas call: put the code into txtCod first.
    void MOSTRA_clientes();
    void CADASTRA_clientes();
    void LimpaCli();
    void CARREGA_SEGMENTO();
    void LISTAGEM_CLIENTE();
    void ListaClientesSistemas();

    bool cliente() const { return m_cliente; }
    bool emModoEntrega() const { return m_modoEntrega; }
    QString caminhoFoto() const { return m_foto; }

    // Buttons and keys.
    void BtnNovo_Click();
    void btnSalvar_Click();
    void btnExcluir_Click();
    void BtnExit_Click();
    void SkinButton3_Click();   // back
    void SkinButton2_Click();   // forward
    void cmdcomplemento_Click();
    void cmdcontatos_Click();
    void cmdtel_Click();
    void cmdlocalentrega_Click();
    void cmdPesqPrinc_Click();
    void cmdFoto_Click();
    void pesquisaF3();
    void pesquisaF9();
    void txtCod_Enter();
    void TxtEstCli_Click();
    void chkisento_Click();
    void tipoPessoa_Click();
    // The frame "Relatorios": listings and the detail sheet.
    void btnclicid_Click();
    void SkinButton1_Click();
    void btnentregas_Click();
    void SkinButton4_Click();
    void txtcidcli_GotFocus();
    void chkFiltro_Click();

protected:
    void carrega() override;
    void changeEvent(QEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void ProximoCodigoCliente();
    void CarregaCidadesCliente();
    void aplicaTipoPessoa();
    void validaIE(bool aoSair);
    bool saiCnpj();
    void saiCpf();
    void saiData(QLineEdit* caixa);
    void saiLimite();
    bool saiCidade();
    bool verificacoesDeGravacao();
    void mostraCodigo(const QString& codigo);
    void navega(bool frente);
    void carregaEncontrado(const QString& codigo, const QString& operadora);
    void gravaLocalEntrega();
    void saiModoEntrega();
    void pintaModoEntrega(bool vermelho);
    void mostraFoto(const QString& caminho);
    void reiniciaDocumentos();
    bool textoNaMascara(core::MascaraEdit* caixa, const QString& mascara, const QString& texto);
    FiltrosListagemClientes filtrosListagem() const;
    void preencheCidadesDoFiltro();

    bool m_cliente = false;
    bool m_modoEntrega = false;
    bool m_tituloFeito = false;
    QString m_foto;
    QString m_codigoCarregado;          // the customer this form loaded
    core::LinhaCarregada m_carregada;   // its row as loaded, for the edit's check

    QLineEdit* m_txtCod;
    QLineEdit* m_txtFant;
    QLineEdit* m_TxtNCli;
    QLineEdit* m_TxtEnCli;
    QLineEdit* m_TxtBaCli;
    QComboBox* m_TxtCdCli;
    QComboBox* m_TxtEstCli;
    core::MascaraEdit* m_TxtCPCli;
    core::MascaraEdit* m_TxtTFCli;
    core::MascaraEdit* m_TxtFRECli;
    core::MascaraEdit* m_MskCEL;
    QComboBox* m_CMDOPERADORA;
    core::MascaraEdit* m_mskTelResp;
    core::MascaraEdit* m_TxtCPFCli;
    core::MascaraEdit* m_TxtRGCli;
    QLineEdit* m_txtRG1;
    core::MascaraEdit* m_TxtForCNPJ;
    QLineEdit* m_TxtForIE;
    core::Forma* m_SHIE;
    QCheckBox* m_chkisento;
    core::MascaraEdit* m_txtIEMU;
    QRadioButton* m_optfisica;
    QRadioButton* m_optjuridica;
    QLineEdit* m_txtDTCadcli;
    QLineEdit* m_TxtDTCli;
    QLabel* m_Label4;
    QLineEdit* m_txtEmail;
    QComboBox* m_cmbseg;
    QLineEdit* m_TXTBanco;
    QLineEdit* m_txtLimite;
    core::EditMonetario* m_MskDTV;
    QLineEdit* m_txtcobfut;
    QLabel* m_Label13;
    QLineEdit* m_TxtObs;
    QLineEdit* m_txtSenha;
    QLabel* m_Image1;
    QCheckBox* m_CkBoleto;
    QCheckBox* m_chkcartao;
    QCheckBox* m_chkNfe;
    QCheckBox* m_chkNFSE;
    QCheckBox* m_chkEquipamento;
    QCheckBox* m_chkBloq;
    QCheckBox* m_chkBolOnLine;
    QCheckBox* m_chkInativo;
    QLabel* m_lblPrincipal;
    QComboBox* m_txtcidcli;
    QCheckBox* m_chkFiltro;
    QComboBox* m_cmbOrdem;
    QPushButton* m_BtnNovo;
    QPushButton* m_btnSalvar;
    QPushButton* m_btnExcluir;
    QPushButton* m_BtnExit;
    QPushButton* m_SkinButton3;
    QPushButton* m_SkinButton2;
    QPushButton* m_cmdcomplemento;
    QPushButton* m_cmdcontatos;
    QPushButton* m_cmdtel;
    QPushButton* m_cmdlocalentrega;
    QPushButton* m_cmdPesqPrinc;
    QPushButton* m_cmdFoto;
    QPushButton* m_SkinButton4;
    QPushButton* m_cmdMapa;
    QPushButton* m_cmdRelExact;
    QPushButton* m_btnListagem;
    QPushButton* m_btnclicid;
    QPushButton* m_SkinButton1;
    QPushButton* m_btnentregas;
    QPushButton* m_cmdSitemas;
    ComboOperadora* m_operadoras = nullptr;
};

} // namespace registers
