#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace core {

// The desk calendar's month: what the calendar form shows and the picker changes.
struct EstadoCalendario {
    int mes = 1;
    int ano = 2000;
    QString nomeMes;
    int dias = 31;
    int primeiroDia = 1;          // weekday of the 1st, Sunday = 1
    int ultimoMes = 1;            // the last month drawn, which the picker's Cancel puts back
    int ultimoAno = 2000;
};
EstadoCalendario& CALENDARIO();

QString NomeMesCalendario(int mes);
// "segunda-feira, 18/03/2019" for that day.
QString DataPorExtensoCalendario(const QDate& dia);

void MesAtualCalendario();
void MesSeguinteCalendario();
void MesAnteriorCalendario();
void DesenhaMesCalendario();
void AvisoAnoInvalido();
void SelecionaAnoCalendario();

// The desk calendar: one month, today's date and the clock.
class frmCalendario : public QDialog {
    Q_OBJECT
public:
    explicit frmCalendario(QWidget* parent = nullptr);
    ~frmCalendario() override;
    QLabel* Casa(int indice) const { return m_casas.value(indice); }
    // The clock's work, every second: the time, and the month again when the day changed.
    void Timer1_Timer();
    // Draws the module's month.
    void desenha();
    void atualizaData();
    void selecionaMes();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<QLabel*> m_casas;
    QLabel* m_titMesAno;
    QLabel* m_janData;
    QLabel* m_janHora;
    QTimer* m_timer1;
    QDate m_diaDaData;
};

// The month-and-year picker.
class frmSelMes : public QDialog {
    Q_OBJECT
public:
    explicit frmSelMes(QWidget* parent = nullptr);
    ~frmSelMes() override;
    QLabel* LabMes(int indice) const { return m_meses.value(indice); }
    QLineEdit* JanAno() const { return m_janAno; }
    void clicaMes(int indice);
    void teste();
    void cancela();
    void CENTRALIZA_FORM(QWidget* form);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void marca(int indice);
    QList<QLabel*> m_meses;
    QLineEdit* m_janAno;
    int m_marcado = -1;
};

} // namespace core
