#pragma once

#include <QObject>

class QGroupBox;
class QProgressBar;
class QPushButton;
class QTimer;

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

namespace nfe_legacy::transmission {

// The marks and the action buttons of the older NF-e window's transmission
// tab: the marks of both lists (a not-transmitted note's kept in
// NFE_SELECAO, a transmitted one's in the grid only, all of one situation),
// the buttons the marked situations enable, the three buttons that start the
// generation run, the voiding, report, tab and exit buttons and the progress
// frame. It lives as a child of the window.
class AcoesNotaFisc : public QObject {
public:
    explicit AcoesNotaFisc(entry::FrmNotaFisc& form);

    // The window's part, or null.
    static AcoesNotaFisc* da(const entry::FrmNotaFisc& form);

    // The eight action buttons of the transmitted list by its marked rows
    // (found by name: a button another part adds later is governed too).
    static void HabilitaAcoesPorSituacao(entry::FrmNotaFisc& form);
    // A button of an action on the transmitted notes, put in the row of the
    // others (Frame9).
    static void PoeBotaoNotasTransmitidas(entry::FrmNotaFisc& form, QPushButton* botao);

    void gridNotas_DblClick();
    void gridtransmitidas_DblClick();
    void CMDSELECAO_Click();
    void CMDEXPORT_Click();
    void CMDEXPORTASELEC_Click();
    void cmdvisualizadanfe_Click();
    void Timer2_Timer();

    // The run's two form variables.
    bool somente_selecionadas = false;
    bool visualizacao_nfe = false;

    QGroupBox* FRAMEAGUARDE = nullptr;
    QProgressBar* pb1 = nullptr;
    QTimer* Timer2 = nullptr;
    QPushButton* CMDSELECAO = nullptr;
    QPushButton* cmdemail = nullptr;
    QPushButton* cmdCCE = nullptr;
    QPushButton* cmdInutilizacao = nullptr;
    QPushButton* cmdSair2 = nullptr;
    QPushButton* cmdGerarnota = nullptr;
    QPushButton* CMDRELNOTAS = nullptr;

private:
    void monta();
    void liga();
    // The question, then the emitter label's check with the F1 message.
    bool confirmaTransmissao(const QString& pergunta);
    void GeraTransmiteNFeOCX();

    entry::FrmNotaFisc& m_form;
};

} // namespace nfe_legacy::transmission
