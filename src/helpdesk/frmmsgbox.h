#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace helpdesk {

// The call card: the text of one call with the actions taken on it. Sizes are
// twips, as the helpdesk form gives them.
class frmmsgbox : public QDialog {
    Q_OBJECT
public:
    explicit frmmsgbox(QWidget* parent = nullptr);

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
