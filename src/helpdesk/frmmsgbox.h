#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace helpdesk {

class FRMCHAMADOS;

// Plays a call's recording: the exchange's row of the call, the player of the
// setting and the recording under the recordings folder; each playback
// recorded. Refusals are told; no phone call says nothing.
void OuveGravacaoChamado(QWidget* pai, const QString& codigoChamado);

// "Historico de Previsão": the forecast changes of a call.
class FrmPrevisaoChamado : public QDialog {
    Q_OBJECT
public:
    explicit FrmPrevisaoChamado(QWidget* parent = nullptr);
    void defineHistorico(int vezes, const QString& texto);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* lblContador;
    QPlainTextEdit* TEXT;
    QPushButton* cmdSair;
};

// The call card: the text of one call with the actions taken on it. Sizes are
// twips, as the helpdesk form gives them.
class frmmsgbox : public QDialog {
    Q_OBJECT
public:
    // The helpdesk form the actions work on (the parent, when it is one).
    explicit frmmsgbox(QWidget* parent = nullptr);

    // The dialog's load: "Imprimir Chamado" shown, "Reproduzir Audio" only
    // for an operator allowed to play recordings.
    void carregaCartao();

    // The call the card shows ("" when it is neither open nor closed, or when
    // the card belongs to no call) and that call's customer.
    QString codchamado;
    QString codcliente;

    void defineTexto(const QString& texto, bool centrado);
    QString texto() const;
    void defineTamanho(int larguraTwips, int alturaTwips);
    int largura() const { return m_largura; }
    int altura() const { return m_altura; }
    // The two buttons that open the call in the helpdesk form's tabs.
    void mostraBotoesDoChamado(bool mostra);

    // Width and height by 500 twips, kept at their limits.
    void alarga();
    void estreita();
    void aumenta();
    void diminui();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void dispoe();
    QString empresa() const;
    void cmdVisualizar_Click();
    void cmdFechar_Click();
    void TXTTRAB_Click();
    void txtlimptrab_Click();
    void cmdimp_Click();
    void cmdPrevisao_Click();
    void cmdCadastro_Click();
    void cmdAdicionais_Click();
    void cmdPlay_Click();

    FRMCHAMADOS* m_chamados = nullptr;

    QPlainTextEdit* TEXT;
    QPushButton* CMDOK;
    QPushButton* cmdVisualizar;
    QPushButton* cmdFechar;
    QPushButton* TXTTRAB;
    QPushButton* txtlimptrab;
    QPushButton* cmdimp;
    QPushButton* cmdPrevisao;
    QPushButton* cmdCadastro;
    QPushButton* cmdAdicionais;
    QPushButton* cmdPlay;
    QPushButton* cmdhp;
    QPushButton* cmdhm;
    QPushButton* cmdvp;
    QPushButton* cmdvm;
    int m_largura = 10000;
    int m_altura = 8000;
};

} // namespace helpdesk
