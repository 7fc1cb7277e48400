/*
 * Shows a small frameless notice that slides up from the bottom right of the screen, rests there
 * and slides down again before closing. mostra starts Timer1 for the rise and Timer2 for the stay
 * together; Timer2 ends the rise if needed and starts Timer3 for the descent. A left click on the
 * notice closes it early, and one button opens the helpdesk form. The window deletes itself on
 * closing, so a pointer to it must not be used afterwards.
 */
#include "frmnotify.h"

#include "ocioso.h"

#include "core/gravacao.h"
#include "core/nomeado.h"
#include "core/sessao.h"
#include "platform/relogio.h"
#include "widgets/formularios.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace helpdesk {

FrmNotify::FrmNotify(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmNotify"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The notice appears without taking the keyboard focus from the window the operator is typing
    // in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    const auto px = [this](int twips) { return core::TwipsParaPixels(twips, this); };
    setFixedSize(px(4800), px(1800));
    Image1 = core::nomeado(new QLabel(this), "Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Image1->setGeometry(px(120), px(120), px(600), px(600));
    Label1 = core::nomeado(new QLabel(QStringLiteral("Notificação de mudança"), this), "Label1");
    Label1->setWordWrap(true);
    Label1->setGeometry(px(840), px(120), px(3840), px(1080));
    Label3 = core::nomeado(new QLabel(QStringLiteral("VER"), this), "Label3");
    Label3->setGeometry(px(120), px(840), px(600), px(300));
    Command2 = core::nomeado(new QPushButton(QStringLiteral("VER"), this), "Command2");
    Command2->setGeometry(px(2280), px(1320), px(1140), px(360));
    Command1 = core::nomeado(new QPushButton(QStringLiteral("FECHAR"), this), "Command1");
    Command1->setGeometry(px(3540), px(1320), px(1140), px(360));
    for (QPushButton* b : {Command1, Command2})
        b->setAutoDefault(false);
    Timer1 = core::nomeado(new QTimer(this), "Timer1");
    Timer1->setInterval(15);
    Timer2 = core::nomeado(new QTimer(this), "Timer2");
    Timer2->setInterval(4000);
    Timer2->setSingleShot(true);
    Timer3 = core::nomeado(new QTimer(this), "Timer3");
    Timer3->setInterval(15);
    connect(Timer1, &QTimer::timeout, this, &FrmNotify::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &FrmNotify::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &FrmNotify::Timer3_Timer);
    connect(Command1, &QPushButton::clicked, this, &FrmNotify::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmNotify::Command2_Click);
    Label1->installEventFilter(this);
    Image1->installEventFilter(this);
}

QRect FrmNotify::tela() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // The whole screen, taskbar included. The fixed rectangle serves only when no screen is known.
    return s ? s->geometry() : QRect(0, 0, 1366, 768);
}

// Blue grows with the band while red and green stay full: band 0 is yellow, band 100 has blue 130,
// and from band 196 on the cap of 255 gives white.
QColor FrmNotify::corDaFaixa(int faixa) { return QColor(255, 255, qMin(255, int(std::lround(faixa * 1.3)))); }

// On a visible notice only the text changes; position, timers and remaining stay go on unchanged.
// Otherwise the three phases start afresh.
void FrmNotify::mostra(const QString& mensagem)
{
    Label1->setText(mensagem);
    // Shown already: it goes on sliding as it was.
    if (isVisible())
        return;
    const QRect t = tela();
    Timer3->stop();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // QRect's right() and bottom() are the last pixels inside, hence the + 1. On a 1920 by 1080
    // screen at 96 dpi the notice, 320 wide, starts at x 1597 and y 1080, just out of sight.
    move(t.right() + 1 - core::TwipsParaPixels(50, this) - width(), t.bottom() + 1);
    setWindowOpacity(1.0);
    m_passos = 100;
    show();
    Timer1->start();
    Timer2->start();
}

void FrmNotify::Timer1_Timer()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect t = tela();
    // Height of what the desktop reserves at the bottom. With 40 pixels reserved on a 1080 high
    // screen, the notice rises until its bottom is at 1039.
    const int barra = s ? t.bottom() - s->availableGeometry().bottom() : 0;
    if (geometry().bottom() + barra > t.bottom()) {
        move(x(), y() - core::TwipsParaPixels(20, this));
        return;
    }
    Timer1->stop();
    // Changing a window flag hides the window in Qt, so show() has to follow.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    // The stay counts from the showing, not from the end of the slide.
    if (!Timer2->isActive() && !Timer3->isActive())
        Timer2->start();
}

void FrmNotify::Timer2_Timer()
{
    // The stay may run out while the notice is still rising; without this stop, Timer1 and Timer3
    // would move it in opposite directions.
    Timer1->stop();
    Timer2->stop();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
    Timer3->start();
}

void FrmNotify::Timer3_Timer()
{
    if (y() <= tela().bottom() && m_passos > 0) {
        move(x(), y() + core::TwipsParaPixels(30, this));
        // nearbyint rounds halves to the even number by default, so 98.5 becomes 98 and 96.5
        // becomes 96. The count thus drops by 2 each time, and 100 lasts for 50 moves unless the
        // notice leaves the screen sooner.
        m_passos = int(std::nearbyint(m_passos - 1.5));
        return;
    }
    Timer3->stop();
    close();
}

void FrmNotify::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double faixa = height() / 256.0;
    for (int i = 0; i < 256; ++i)
        p.fillRect(QRectF(0, i * faixa, width(), faixa + 1), corDaFaixa(i));
}

void FrmNotify::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        close();
        return;
    }
    QDialog::mouseReleaseEvent(e);
}

bool FrmNotify::eventFilter(QObject* objeto, QEvent* evento)
{
    if ((objeto == Label1 || objeto == Image1) && evento->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        close();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void FrmNotify::Command1_Click()
{
    core::ExecutaGravacao(this, [] { RegistraEsperaTecnico(core::sessao().NRO_OPERADOR, platform::agora()); });
}

// Windows are recognised by object name, so renaming either form breaks the search. A visible
// helpdesk form ends it with nothing opened. Without a visible main window the new form gets no
// parent.
void FrmNotify::Command2_Click()
{
    QWidget* principal = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"FRMCHAMADOS" && w->isVisible())
            return;
        if (w->objectName() == u"MDICadastros" && w->isVisible())
            principal = w;
    }
    // As the main window's "Novo Chamado" opens it: modeless, through the gate.
    core::abreFormularioProtegido(QStringLiteral("FRMCHAMADOS"), QStringLiteral("CHAMADOS"), principal, false);
}

} // namespace helpdesk
