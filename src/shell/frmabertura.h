#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace shell {

// The splash window: grows its greeting one point every third tick, keeps the
// shared connection open, and hands over to the login on the 54th tick.
class FrmAbertura : public QDialog {
    Q_OBJECT
public:
    explicit FrmAbertura(QWidget* parent = nullptr);

    void Timer1_Timer();      // one tick of Timer1 (10 ms)
    int tiques() const { return m_tiques; }
    int tamanhoFonte() const { return m_fonte; }
    bool terminou() const { return m_terminou; }

private:
    QLabel* m_label1;
    QTimer* m_timer1;
    int m_contador = 0;     // 0..3
    int m_fonte = 7;
    int m_tiques = 0;
    bool m_terminou = false;
};

// Opens the login window, modeless (FrmLogin through the form registry).
void MostraLogin(QWidget* parent = nullptr);

} // namespace shell
