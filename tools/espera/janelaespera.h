#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;
class QTimer;

// Shows the first line of the message file and closes once the close file exists
// (or the message file is gone, when another wait window closed first). When it
// closes, for whatever reason, it removes both files.
class JanelaEspera : public QWidget {
    Q_OBJECT
public:
    JanelaEspera(const QString& arquivoMensagem, const QString& arquivoFecha, QWidget* parent = nullptr);
    // One look at the files; tests may call it.
    void verifica();
    QString mensagem() const;
signals:
    void fechada();
protected:
    void closeEvent(QCloseEvent* event) override;
private:
    void leMensagem();
    void removeArquivos();
    QString m_arquivoMensagem;
    QString m_arquivoFecha;
    QDateTime m_lidaEm;
    QLabel* m_mensagem;
    QLabel* m_aguarde;
    QTimer* m_timer;
    int m_pontos = 0;
    bool m_encerrando = false;
};
