/*
 * Animates a splash label from a timer and then opens the login. Each tick calls AbreConexao, and
 * every third tick raises the font size by one; at size 26 the timer stops, the window closes, a
 * connection still not open is reported, the two notices run and MostraLogin shows the login.
 */
#include "frmabertura.h"
#include "inicio.h"

#include "core/conexao.h"
#include "widgets/formularios.h"

#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {

FrmAbertura::FrmAbertura(QWidget* parent)
    : QDialog(parent)
    , m_label1(new QLabel(tr("Carregando...")))
    , m_timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmAbertura"));
    setWindowTitle(tr("KORVANTO"));
    setWindowFlag(Qt::FramelessWindowHint);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignCenter);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    resize(640, 200);
    m_timer1->setInterval(10);
    connect(m_timer1, &QTimer::timeout, this, &FrmAbertura::Timer1_Timer);
    m_timer1->start();
}

void FrmAbertura::Timer1_Timer()
{
    // Once finished, a further call does nothing, so the login is opened a single time.
    if (m_terminou)
        return;
    ++m_tiques;
    ++m_contador;
    if (m_fonte < 8)
        m_fonte = 8;
    // The first tick lifts m_fonte from 7 to 8; 18 raises of three ticks each then reach 26 on
    // tick 54.
    if (m_contador == 3) {
        m_contador = 0;
        ++m_fonte;
        QFont f = m_label1->font();
        f.setPointSize(m_fonte);
        f.setBold(true);
        m_label1->setFont(f);
        m_label1->setText(tr("Seja bem vindo ao mundo da Automação"));
    }
    core::AbreConexao();
    if (m_fonte == 26) {
        m_terminou = true;
        m_timer1->stop();
        close();
        // A connection still closed here would only fail the login's first
        // query: report it now, as a refused connection is.
        if (!core::CONEXAO_GERAL().aberta())
            core::TrataErroConexao(QLatin1String(core::ErroFalhaConexao));
        AvisaTabelasAusentes();
        AvisaMyIsamNoCluster();
        MostraLogin();
    }
}

void MostraLogin(QWidget* parent)
{
    QDialog* login = core::criaFormulario(QStringLiteral("FrmLogin"), QObject::tr("Login"), parent);
    // The modeless dialog outlives this function, so it frees itself when closed.
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    login->activateWindow();
}

} // namespace shell
