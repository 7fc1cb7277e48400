/*
 * Holds a caller in a modal window for a fixed number of ticks and supplies the window's text and
 * the limit of waiting rounds. AguardaNotaFisc sets the label and runs Mostra, whose loop calls
 * Timer1_Timer itself and ends when that method stops the timer.
 */
#include "aguardenotafisc.h"

#include "nfe/transmission/valoresnfe.h"

#include "platform/instalacao.h"
#include "platform/relogio.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace nfe_legacy::transmission {

FrmAguarde::FrmAguarde(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmaguarde"));
    setWindowTitle(QStringLiteral("AGUARDE !"));
    setModal(true);
    Label1 = new QLabel(
        QStringLiteral("Verificando a NFE na Secretaria da Fazenda do Governo do Estado de São Paulo, Aguarde !"),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // The ticks are counted by Mostra on the program's clock; the timer only
    // says whether the window still waits.
    Timer1->setSingleShot(false);
}

void FrmAguarde::Timer1_Timer()
{
    ++contador;
    if (contador >= 5) {
        Timer1->stop();
        contador = 0;
        hide();
    }
}

void FrmAguarde::Mostra()
{
    contador = 0;
    Timer1->start();
    setWindowModality(Qt::ApplicationModal);
    show();
    while (Timer1->isActive()) {
        platform::aguarda(Timer1->interval());
        // Checked again because the timer may have been stopped during the wait; a tick is then no
        // longer counted.
        if (Timer1->isActive())
            Timer1_Timer();
    }
    hide();
}

QString TextoAguardeNotaFisc(const QString& ufEmitente)
{
    const QString estado = nfe::transmission::NomeEstadoPorUF(ufEmitente.toUpper());
    if (estado.isEmpty())
        return QStringLiteral("Verificando a NFE na Secretaria da Fazenda, Aguarde !");
    // No space is added after "do", so the spacing depends on the text NomeEstadoPorUF returns.
    return QStringLiteral("Verificando a NFE na Secretaria da Fazenda do Governo do") + estado
           + QStringLiteral(", Aguarde !");
}

void AguardaNotaFisc(QWidget* pai, const QString& ufEmitente)
{
    FrmAguarde janela(pai);
    janela.Label1->setText(TextoAguardeNotaFisc(ufEmitente));
    janela.Mostra();
}

int RodadasConsultaNotaFisc()
{
    bool ok = false;
    const int n = platform::Instalacao::valor(QString::fromLatin1(ChaveRodadasConsultaNotaFisc)).trimmed().toInt(&ok);
    // A setting that is missing, not a number, zero or negative gives the default: " 20 " yields
    // 20, "0" yields 12.
    return ok && n > 0 ? n : RodadasConsultaNotaFiscPadrao;
}

} // namespace nfe_legacy::transmission
