#pragma once

#include "consultanfe.h"
#include "nfe/entry/ladotransmissao.h"

#include <QObject>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace core {
class Grade;
}

namespace nfe::entry {
class FrmNotaFiscalEletronica;
}

namespace nfe::transmission {


// The transmission tab of one NF-e window ("TRANSMISSÃO DE NOTAS") and the
// frame "Outros :" of its maintenance tab: the lists of transmitted and not
// transmitted notes, their marks and paging, the action buttons, the coupon
// search, the notice of unread messages and the wait frame. It lives as a
// child of the window; the window's transmission side reaches it.
class AbaTransmissao : public QObject {
    Q_OBJECT
public:
    AbaTransmissao(entry::FrmNotaFiscalEletronica& form, QWidget* aba, QGroupBox* outros);

    // The window's tab of this kind, or null.
    static AbaTransmissao* da(const entry::FrmNotaFiscalEletronica& form);

    void MontaGradeNotasExportadas();
    void MontaGradeNotasNaoTransmitidas();
    void MontaGradeNotasTransmitidas();

    // The list of notes transmitted in the last seven days (gridexportados).
    void ListaNotasExportadas(const QString& cnpj);
    void ListaNotasNaoTransmitidas(const QString& cnpj);
    void ListaNotasTransmitidas(const QString& cnpj, bool primeiraPagina, bool paraTras);
    void HabilitaAcoesPorSituacao();
    QString CodigoEmpresaEmitente(const QString& cnpj, const QString& nome) const;
    void MostraDestinatario(const QString& texto);
    void HabilitaCfopBaixaEstoque(bool habilitado);

    // Repaints with the brighter palette, for callers.
    void PintaNotasTransmitidas();
    void PintaNotasExportadas();
    // The modulus-11 check digit; 0 after an error message.
    int calculaDV(const QString& digitos);
    QString FormataDecimalNFe(const QString& texto) const;

    // Events of the tab, as the controls run them.
    void gridNotas_DblClick();
    void gridtransmitidas_DblClick();
    void CMDFRENTE_Click();
    void CMDTRAZ_Click();
    void CMDSELECAO_Click();
    void CMDCCE_Click();
    void CMDDUPLICARNFE_Click();
    // Consultation, DANFE printing and cancellation of the marked transmitted notes.
    void cmdconsultar_Click();
    void cmdimprimirdanfe_Click();
    void CmdCancelarnota_Click();
    // The transmission run and its three buttons.
    void GeraTransmiteNFeACBr(bool todas, bool visualizar);
    void CMDEXPORTASELEC_Click();
    void CMDEXPORT_Click();
    void cmdvisualizadanfe_Click();
    // The export of issued notes' XML and PDF files, and their e-mail.
    void CMDXML_Click();
    void cmdemail_Click();
    void TXTCUPOMPES_Change();
    // The timers' work: the unread-message notice, its blinking, the wait bar.
    void Timer1_Timer();
    void timerAviso_Timer();
    void Timer2_Timer();

private:
    void monta(QWidget* aba, QGroupBox* outros);
    void liga();
    QString cnpj() const;
    QString nome() const;
    // The transmitted list and the issuer shown, for the actions on issued notes.
    NotasEmitidas notasEmitidas();
    void mostraAguarde(bool visivel);
    // The "CÓDIGO" of every row of gridNotas marked "X", top to bottom.
    QStringList codigosMarcados() const;
    // The question, then the emitter label's check with the F1 message.
    bool confirmaEmitente(const QString& pergunta);

    entry::FrmNotaFiscalEletronica& m_form;
    core::Grade* gridexportados = nullptr;
    core::Grade* gridNotas = nullptr;
    core::Grade* gridtransmitidas = nullptr;
    QLabel* lblDestinatario = nullptr;
    QLineEdit* TXTCUPOMPES = nullptr;
    QLabel* lblinfo1 = nullptr;
    QLabel* lblinfo2 = nullptr;
    QGroupBox* fraAviso = nullptr;
    QLabel* Label55 = nullptr;
    QGroupBox* FRAMEAGUARDE = nullptr;
    QProgressBar* pb1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* timerAviso = nullptr;
    QTimer* Timer2 = nullptr;

    QPushButton* cmdconsultar = nullptr;
    QPushButton* cmdimprimirdanfe = nullptr;
    QPushButton* CmdCancelarnota = nullptr;
    QPushButton* CMDCCE = nullptr;
    QPushButton* CMDXML = nullptr;
    QPushButton* cmdemail = nullptr;
    QPushButton* CMDDUPLICARNFE = nullptr;
    QPushButton* CMDSELECAO = nullptr;
    QPushButton* CMDTRAZ = nullptr;
    QPushButton* CMDFRENTE = nullptr;
    QPushButton* cmdvisualizadanfe = nullptr;
    QPushButton* CMDEXPORT = nullptr;
    QPushButton* CMDEXPORTASELEC = nullptr;
    QPushButton* cmdInutilizacao = nullptr;
    QPushButton* cmdSair2 = nullptr;
    QPushButton* CMDCFOP = nullptr;
    QPushButton* CMDRELNFE = nullptr;
    QPushButton* cmdimport = nullptr;
    QPushButton* CMDEXPORTCLI = nullptr;
    QPushButton* CMDIMPORTARCLI = nullptr;
    QPushButton* CMDEXPORTEMP = nullptr;
    QPushButton* cmdImportaEmpresa = nullptr;
    QPushButton* cmdImportarTransp = nullptr;
};

// The transmission side installed in the NF-e window: builds the tab and
// forwards the window's calls to it.
class LadoTransmissaoNFe : public entry::LadoTransmissao {
public:
    void montaAbas(entry::FrmNotaFiscalEletronica& form, QWidget* abaTransmissao, QGroupBox* outros) override;
    void ListaNotasNaoTransmitidas(entry::FrmNotaFiscalEletronica& form, const QString& cnpj) override;
    void ListaNotasTransmitidas(entry::FrmNotaFiscalEletronica& form, const QString& cnpj, bool primeiraPagina,
                                bool paraTras) override;
    void ListaNotasExportadas(entry::FrmNotaFiscalEletronica& form, const QString& cnpj) override;
    void MostraDestinatario(entry::FrmNotaFiscalEletronica& form, const QString& texto) override;
    void HabilitaCfopBaixaEstoque(entry::FrmNotaFiscalEletronica& form, bool habilitado) override;
    // The issuer's folder tree and the one-time organisation into it (organizacaonfe.cpp).
    void CriaPastasNFe(const QString& cnpj) override;
    void OrganizaArquivosNFe(const QString& cnpj) override;
private:
    bool m_pastasCriadas = false;
};

// Installs the transmission side in the NF-e window.
void instalaLadoTransmissao();

} // namespace nfe::transmission
