#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;

namespace helpdesk {

// The idle-technician pop-up: slides up at the bottom right of the screen,
// stays on top, slides out after 4 seconds. "VER" brings up the helpdesk
// form, "FECHAR" records a wait; a click on it closes it.
class FrmNotify : public QDialog {
    Q_OBJECT
public:
    explicit FrmNotify(QWidget* parent = nullptr);

    // The reminder's showing: the pop-up below the bottom of the screen, the
    // message, the step counter at 100, the slide-in and the 4-second timer.
    void mostra(const QString& mensagem);
    // Slide-in (every 15 ms), the end of the stay (4000 ms) and the slide-out
    // (every 15 ms).
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    int passos() const { return m_passos; }
    // The colour of a band of the background (0 to 255, from the top).
    static QColor corDaFaixa(int faixa);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Command1_Click();
    void Command2_Click();
    QRect tela() const;

    QLabel* Label1;
    QLabel* Label3;
    QLabel* Image1;
    QPushButton* Command1;
    QPushButton* Command2;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* Timer3;
    int m_passos = 100;
};

} // namespace helpdesk
