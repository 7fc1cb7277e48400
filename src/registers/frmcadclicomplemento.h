/*
 * Declares a form for the additional data of one customer, together with the struct that carries
 * the customer in and the setting names of a remote device table. A caller hands the customer over
 * through defineCliente, which just copies it into a member and loads nothing, so it has to come
 * before the methods that work on that customer. The click methods take a grid row number or
 * nothing, and the customer and a device id stay in members between those calls.
 */
#pragma once

#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
// A forward declaration is enough because the class below holds just pointers; a source file that
// calls into the grid must include its header.
class Grade;
class MascaraEdit;
}

namespace registers {

// The customer the complement works on, handed over by the customer register.
struct ClienteComplemento {
    QString codigo;
    QString fantasia;
    QString razao;
    QString cnpj;   // the CNPJ box's text
};

// Installation settings of the remote device table (the online tool).
namespace chavesSat {
// Base, Usuario, Espera and Tls come with a Padrao constant. Servidor, Senha, Porta and Ca have
// none here, so code that reads them has to cope with an unset value.
inline constexpr const char* Servidor = "SAT_REMOTO_SERVIDOR";
inline constexpr const char* Base = "SAT_REMOTO_BASE";
inline constexpr const char* BasePadrao = "velmardo_sistema";
inline constexpr const char* Usuario = "SAT_REMOTO_USUARIO";
inline constexpr const char* UsuarioPadrao = "velmardo_batata";
inline constexpr const char* Senha = "SAT_REMOTO_SENHA";
inline constexpr const char* Porta = "SAT_REMOTO_PORTA";
inline constexpr const char* Espera = "SAT_REMOTO_ESPERA";
inline constexpr int EsperaPadrao = 10;
inline constexpr const char* Tls = "SAT_REMOTO_TLS";
inline constexpr const char* TlsPadrao = "S";
inline constexpr const char* Ca = "SAT_REMOTO_CA";
} // namespace chavesSat

// "Dados Adicionais" of a customer: the accountant, the systems and modules the
// customer uses and, in the frame "SAT:", the customer's SAT fiscal devices.
class FrmCadCliComplemento : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmCadCliComplemento(QWidget* parent = nullptr);

    void defineCliente(const ClienteComplemento& cliente) { m_cli = cliente; }
    const ClienteComplemento& cliente() const { return m_cli; }
    // Empty until a device id has been stored, since a QString member starts out empty.
    QString dispositivoCarregado() const { return m_idDispositivo; }

    void CarregaSistemas();
    void CarregaContador();
    void GRIDSISTEMAS_Click(int linha);
    void GRIDSISTEMAS_DblClick(int linha);
    void GRIDMODULOS_DblClick(int linha);
    void cmdSalvarDados_Click();
    void cmdcadsist_Click();
    void cmdCadModulo_Click();
    void cmdSair_Click();

    // The SAT frame.
    void CarregaDispositivos();
    void grdTipo_DblClick(int linha);
    void cmdnovo_Click();
    void CMDSALVAR_Click();
    void cmdExcluir_Click();
    void cmdEnviaDados_Click();

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void limpaModulos();
    void mostraModulos(int linhaSistema);
    void enviaDispositivo();

    ClienteComplemento m_cli;
    QString m_idDispositivo;
    // Starts at -1 so that row 0 cannot pass for a choice before one is made.
    int m_sistemaAtual = -1;

    // The widget pointers have no default value: the constructor must set them before a method
    // reads one.
    QLabel* m_LBLNOME;
    QLabel* m_LBLCNPJ;
    QLineEdit* m_txtcontador;
    core::MascaraEdit* m_txttelcont;
    core::Grade* m_GRIDSISTEMAS;
    core::Grade* m_GRIDMODULOS;
    QPushButton* m_cmdSalvarDados;
    QPushButton* m_cmdcadsist;
    QPushButton* m_cmdCadModulo;
    QPushButton* m_cmdSair;

    QGroupBox* m_frameSat;
    QRadioButton* m_opttovin;
    QRadioButton* m_optterc;
    QLineEdit* m_txtTerceiro;
    QRadioButton* m_optativ;
    QRadioButton* m_optinativ;
    QRadioButton* m_optaguard;
    QRadioButton* m_opttransf;
    QLineEdit* m_txtSerie;
    QLineEdit* m_txtMarca;
    QLineEdit* m_txtModelo;
    QLineEdit* m_txtversao;
    core::MascaraEdit* m_mskdtativ;
    QLineEdit* m_txtcodativ;
    QLineEdit* m_txtass;
    QLineEdit* m_txtpfe;
    QLineEdit* m_TxtObs;
    core::Grade* m_grdTipo;
    QPushButton* m_cmdnovo;
    QPushButton* m_CMDSALVAR;
    QPushButton* m_cmdExcluir;
    QPushButton* m_cmdEnviaDados;
};

} // namespace registers
