#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The wait window of the older NF-e path ("AGUARDE !"): shown modally, it
// holds its caller for five ticks of one second while the tax authority works
// on a lot or an event, then closes itself. The ticks run on the program's
// clock (platform::aguarda), so a test that fixed the clock goes through a
// round at once.
namespace nfe_legacy::transmission {

class FrmAguarde : public QDialog {
public:
    explicit FrmAguarde(QWidget* pai = nullptr);

    // Shows the window modally and returns after its fifth tick.
    void Mostra();
    // One tick: the fifth stops the timer, sets the counter to 0 and closes
    // the window.
    void Timer1_Timer();

    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;   // 1,000 ms; active while the window waits
    int contador = 0;
};

// The label of a consultation's wait: "Verificando a NFE na Secretaria da
// Fazenda do Governo do" + the state's name + ", Aguarde !", or the text
// without the state when the abbreviation names none.
QString TextoAguardeNotaFisc(const QString& ufEmitente);

// One round of waiting with that label.
void AguardaNotaFisc(QWidget* pai, const QString& ufEmitente);

// How many rounds the consultation of a lot in processing, or of a note
// after its cancellation, waits at most (installation setting, default 12).
inline constexpr const char* ChaveRodadasConsultaNotaFisc = "NFE_LEGADO_RODADAS_CONSULTA";
inline constexpr int RodadasConsultaNotaFiscPadrao = 12;
int RodadasConsultaNotaFisc();

} // namespace nfe_legacy::transmission
