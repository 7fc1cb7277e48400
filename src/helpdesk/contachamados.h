#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QTimer;

namespace helpdesk {

// The employees who hold open calls (the holder's name equal to an employee's
// name), by name; and the open calls one of them holds.
QStringList TecnicosComChamadosAbertos();
qint64 ChamadosAbertosDoTecnico(const QString& nome);
// The open calls of every firm.
qint64 TotalDeChamadosAbertos();

// The log line of a change of count: "n CHAMADO(S) ABERTO(S) (dd/mm/yyyy hh:mm:ss)".
QString LinhaDoContador(qint64 diferenca, bool abertos, const QDateTime& quando);

// A wall counter of the open calls one technician holds, with a log of the
// calls opened and closed, a blink and an optional sound. It runs in place of
// the program (no operator logged in); closing it ends the program.
class frmContaChamados : public QDialog {
    Q_OBJECT
public:
    explicit frmContaChamados(QWidget* parent = nullptr);
    // Every second.
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void CmbFunc_Click();
    void mostraCoresDoAviso(bool invertidas);

    QComboBox* CmbFunc;
    QLabel* lblqtdchamados;
    QLabel* LBLAVISO;
    QCheckBox* chkbarulho;
    QTimer* Timer1;
    bool m_carregado = false;
    bool m_escolhido = false;
    QString m_tecnico;       // the technician last chosen
    bool m_piscando = false;
    int m_piscadas = 0;
    bool m_invertido = false;
};

// A wall counter of every open call, beeping at every change.
class FRMVERIFICACHAMADOS : public QDialog {
    Q_OBJECT
public:
    explicit FRMVERIFICACHAMADOS(QWidget* parent = nullptr);
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostra(qint64 quantidade);
    bool m_carregado = false;
    QLabel* LBLCHAMADOSABERTOS;
    QTimer* Timer1;
    qint64 m_quantidade = 0;
};

} // namespace helpdesk
