#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QTimer;

namespace core {

// The wait window is our small outside program (tools/espera) beside this one, driven
// through two files: the message file and the close file. It removes both when it closes.
QString arquivoMensagemEspera();   // C:\ESPERA.TXT
QString arquivoFechaEspera();      // C:\FECHAESPERA.TXT
QString programaEspera();          // ESPERA.EXE in the program's folder

// Shows the wait window with the message; the caller's message is emptied once the
// window is started. Without the program nothing is shown and no file is written.
void MostraEspera(QString& mensagem);
// Tells the wait window to close; errors are ignored.
void FechaEspera();

// "Aguarde" with dots counted on every tick, back to none after 15.
class FrmEspera : public QDialog {
    Q_OBJECT
public:
    explicit FrmEspera(QWidget* parent = nullptr);
    // The timer's work, callable by tests.
    void Timer1_Timer();
protected:
    void showEvent(QShowEvent* event) override;
private:
    QLabel* m_lblMsg;
    QTimer* m_timer1;
    QString m_pontos;
};

} // namespace core
