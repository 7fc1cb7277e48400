/*
 * Starts an outside wait program and steers it through two files, and holds a small dialog that
 * animates a row of dots. MostraEspera writes the message file and passes both paths to the
 * program; FechaEspera writes the close file. The dialog shares nothing with them and runs on its
 * own timer.
 */
#include "espera.h"

#include "core/arquivos.h"

#include "platform/caminhos.h"
#include "platform/lancador.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace core {

QString arquivoMensagemEspera() { return QStringLiteral("C:\\ESPERA.TXT"); }
QString arquivoFechaEspera() { return QStringLiteral("C:\\FECHAESPERA.TXT"); }

QString programaEspera()
{
#ifdef Q_OS_WIN
    return QDir(platform::pastaPrograma()).filePath(QStringLiteral("ESPERA.EXE"));
#else
    return QDir(platform::pastaPrograma()).filePath(QStringLiteral("espera"));
#endif
}

void MostraEspera(QString& mensagem)
{
    QCoreApplication::processEvents();
    const QString programa = programaEspera();
    if (!ArquivoExiste(programa).isEmpty()) {
        // Written before the start, so the message is there when the program looks for it;
        // FechaEspera also takes this file as the sign that a window is open.
        GravaLinhaArquivo(arquivoMensagemEspera(), mensagem, false);
        // The files go as arguments, so the window reads the same ones whatever the drive mapping.
        platform::lancador().inicia(programa,
                                    {caminhoLocal(arquivoMensagemEspera()), caminhoLocal(arquivoFechaEspera())},
                                    platform::pastaPrograma());
        mensagem.clear();
    }
    QCoreApplication::processEvents();
}

void FechaEspera()
{
    try {
        if (!ArquivoExiste(arquivoMensagemEspera()).isEmpty())
            GravaLinhaArquivo(arquivoFechaEspera(), QString(), false);
    } catch (...) {
        // Nothing to do: the window closes by itself once its message file is gone.
    }
}

FrmEspera::FrmEspera(QWidget* parent)
    : QDialog(parent)
    , m_lblMsg(new QLabel(tr("Aguarde.")))
    , m_timer1(new QTimer(this))
{
    setObjectName("FrmEspera");
    m_lblMsg->setObjectName("lblMsg");
    // Room for all 15 dots, so the label keeps its width as they grow.
    m_lblMsg->setMinimumWidth(m_lblMsg->fontMetrics().horizontalAdvance(QStringLiteral("Aguarde") + QString(15, '.')));
    m_timer1->setObjectName("Timer1");
    m_timer1->setInterval(300);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(m_lblMsg);
    connect(m_timer1, &QTimer::timeout, this, &FrmEspera::Timer1_Timer);
}

void FrmEspera::showEvent(QShowEvent* event)
{
    m_pontos.clear();
    m_timer1->start();
    QDialog::showEvent(event);
}

void FrmEspera::Timer1_Timer()
{
    QCoreApplication::processEvents();
    // The text is set before the dot is added: the first tick shows none, the 16th shows 15, and
    // the next starts again from none.
    m_lblMsg->setText(tr("Aguarde") + m_pontos);
    m_pontos += '.';
    if (m_pontos.size() > 15)
        m_pontos.clear();
}

} // namespace core
