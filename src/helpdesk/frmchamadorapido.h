#pragma once

#include "shell/formularioprotegido.h"

#include <QPointer>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class MascaraEdit;
}

namespace helpdesk {

class FRMCHAMADOS;

// "Chamado Rapido": a call already solved, typed on one small form and written
// at once as closed for the firm the helpdesk form shows.
class FrmChamadoRapido : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmChamadoRapido(QWidget* parent = nullptr);

    // The attendant and closing technician put in by the one opening it.
    void defineOperador(const QString& nome);

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void pesquisaCliente();
    void TXTCODIGOCLIENTE_Enter();
    void TXTCODIGOCLIENTE_LostFocus();
    void carregaCliente();
    void esqueceCliente();
    void CMBTIPOCHAMADA_Click();
    void CMBTIPOCHAMADA_Enter();
    void mostraSubTipo(bool mostra);
    void data_LostFocus(core::MascaraEdit* data);
    bool relato_KeyPress(QPlainTextEdit* caixa, QKeyEvent* k);
    void relato_LostFocus(QPlainTextEdit* caixa);
    void limita(QPlainTextEdit* caixa, int largura, const QString& nome);
    void CMDFINALIZAR_Click();
    bool confere();
    void preparaProximo();
    QString codigoEmpresa() const;

    QPointer<FRMCHAMADOS> m_chamados;
    QLineEdit* TXTCODIGOCLIENTE;
    QLineEdit* TXTNOMECLIENTE;
    QComboBox* CMBATENDENTE;
    QComboBox* CMBTECNICOFECHAMENTO;
    QComboBox* CMBTIPOCHAMADA;
    QComboBox* CMBSUBCHAMADA;
    QLabel* lblSubChamada;
    core::MascaraEdit* TXTDATA;
    core::MascaraEdit* TXTDATAFECHAMENTO;
    QPlainTextEdit* TXTOBSERVACAO;
    QPlainTextEdit* TXTLAUDOTECNICO;
    QPushButton* CMDFINALIZAR;
    QPushButton* CMDSAIR;

    QString m_operador;    // put in by the opener
    QString m_cidade;      // of the customer loaded
    QString m_telefone;
    bool m_tratando = false;
};

} // namespace helpdesk
