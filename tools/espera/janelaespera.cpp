/*
 * Shows a small wait window that is controlled through two files. A timer calls verifica every 200
 * ms, which closes the window when the files say so, or else refreshes the message and the moving
 * dots. Every close goes through closeEvent, which stops the timer, deletes both files and emits
 * fechada.
 */
#include "janelaespera.h"

#include "core/cp1252.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

JanelaEspera::JanelaEspera(const QString& arquivoMensagem, const QString& arquivoFecha, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_arquivoMensagem(arquivoMensagem)
    , m_arquivoFecha(arquivoFecha)
    , m_mensagem(new QLabel)
    , m_aguarde(new QLabel(tr("Aguarde")))
    , m_timer(new QTimer(this))
{
    setObjectName("JanelaEspera");
    setWindowTitle(tr("Aguarde"));
    m_mensagem->setObjectName("lblMensagem");
    m_mensagem->setWordWrap(true);
    m_mensagem->setAlignment(Qt::AlignCenter);
    m_mensagem->setMinimumWidth(320);
    QFont fonte = m_mensagem->font();
    fonte.setBold(true);
    m_mensagem->setFont(fonte);
    m_aguarde->setObjectName("lblAguarde");
    m_aguarde->setAlignment(Qt::AlignCenter);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(24, 18, 24, 18);
    raiz->addWidget(m_mensagem);
    raiz->addWidget(m_aguarde);

    leMensagem();
    connect(m_timer, &QTimer::timeout, this, &JanelaEspera::verifica);
    m_timer->start(200);
}

void JanelaEspera::leMensagem()
{
    const QFileInfo fi(m_arquivoMensagem);
    // Reads the file again only when its modification time has changed. If opening it fails,
    // m_lidaEm is not updated, so the next tick tries again.
    if (!fi.exists() || fi.lastModified() == m_lidaEm)
        return;
    QFile f(m_arquivoMensagem);
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_lidaEm = fi.lastModified();
    m_mensagem->setText(core::linhasDoTexto(core::deCp1252(f.readAll())).value(0));
    adjustSize();
}

void JanelaEspera::verifica()
{
    if (m_encerrando)
        return;
    if (QFileInfo::exists(m_arquivoFecha) || !QFileInfo::exists(m_arquivoMensagem)) {
        close();
        return;
    }
    leMensagem();   // a later request may have rewritten the message
    // Counts 0 to 15 and starts over, so the dots grow and then vanish.
    m_pontos = (m_pontos + 1) % 16;
    m_aguarde->setText(tr("Aguarde") + QString(m_pontos, '.'));
}

void JanelaEspera::removeArquivos()
{
    QFile::remove(m_arquivoFecha);
    QFile::remove(m_arquivoMensagem);
}

void JanelaEspera::closeEvent(QCloseEvent* event)
{
    // Set before the files go: a later call of verifica would find the message file missing and
    // close the window a second time.
    m_encerrando = true;
    m_timer->stop();
    removeArquivos();
    event->accept();
    emit fechada();
}

QString JanelaEspera::mensagem() const { return m_mensagem->text(); }
