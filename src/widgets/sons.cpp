/*
 * Plays short tunes to call the operator, one note after another, and blocks the calling thread
 * until the tune is over. The Bipe functions send a fixed note list to campainha(), which is the
 * installed replacement or else the real player. Outside Windows the real player turns the notes
 * into a WAV file and hands it to aplay, and falls back to the system bell if that fails.
 */
#include "sons.h"

#include "platform/lancador.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <numbers>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace core {
namespace {

class CampainhaReal final : public Campainha {
public:
    void toca(const QList<Nota>& notas) override
    {
#ifdef Q_OS_WIN
        // Beep() returns when its note has ended, so the notes follow each other without a timer.
        for (const Nota& n : notas)
            ::Beep(DWORD(n.hertz), DWORD(n.milissegundos));
#else
        if (tocaOnda(notas))
            return;
        // No player: the system bell, and the tune's time still passes.
        for (const Nota& n : notas) {
            // The system bell has no pitch setting, so only the length of each note survives here.
            QApplication::beep();
            QThread::msleep(ulong(n.milissegundos));
        }
#endif
    }

private:
#ifndef Q_OS_WIN
    // False means the tune was not played properly, and the caller then uses the bell.
    static bool tocaOnda(const QList<Nota>& notas)
    {
        const QString aplay = QStandardPaths::findExecutable(QStringLiteral("aplay"));
        if (aplay.isEmpty())
            return false;
        // The file is deleted when this object goes out of scope, so aplay must have finished by
        // then.
        QTemporaryFile arquivo(QDir::tempPath() + "/korvanto-bipe-XXXXXX.wav");
        if (!arquivo.open())
            return false;
        const QByteArray onda = ondaDaMelodia(notas);
        // aplay opens the file by name, so the bytes must have left Qt's buffer before it starts.
        if (arquivo.write(onda) != onda.size() || !arquivo.flush())
            return false;
        const platform::Execucao e = platform::lancador().executa(aplay, {QStringLiteral("-q"), arquivo.fileName()});
        return e.iniciou && e.codigoSaida == 0;
    }
#endif
};

CampainhaReal g_real;
// Not owned: whoever installs a replacement keeps it alive until nullptr or another one is
// installed.
Campainha* g_instalada = nullptr;

void poe16(QByteArray& b, quint16 v)
{
    const quint16 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 2);
}

void poe32(QByteArray& b, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 4);
}

} // namespace

Campainha& campainha() { return g_instalada ? *g_instalada : g_real; }
void instalaCampainha(Campainha* substituta) { g_instalada = substituta; }

const QList<Nota>& notasBipe2()
{
    static const QList<Nota> n {{1000, 120}, {700, 120}, {1000, 120}, {700, 120}};
    return n;
}

const QList<Nota>& notasBipe3()
{
    static const QList<Nota> n {{200, 200}, {800, 200}, {1500, 200}, {1000, 300}};
    return n;
}

const QList<Nota>& notasBipe5()
{
    static const QList<Nota> n {{1000, 120}, {700, 120}, {1000, 120}, {700, 120},
                                {1000, 120}, {700, 120}, {1000, 120}, {700, 120}};
    return n;
}

void Bipe2() { campainha().toca(notasBipe2()); }
void Bipe3() { campainha().toca(notasBipe3()); }
void Bipe5() { campainha().toca(notasBipe5()); }

QByteArray ondaDaMelodia(const QList<Nota>& notas, int amostrasPorSegundo)
{
    QByteArray pcm;
    for (const Nota& n : notas) {
        // Widened to 64 bits before multiplying. A note of 120 ms at 22050 samples per second
        // gives 2646 samples; a negative length gives none.
        const int amostras = int(qint64(amostrasPorSegundo) * std::max(0, n.milissegundos) / 1000);
        // Half the note is the upper limit, so the two ramps never overlap: a 4 ms note has 88
        // samples and ramps of 44, not 110.
        const int rampa = std::min(amostras / 2, amostrasPorSegundo / 200);   // 5 ms, so notes do not click
        for (int i = 0; i < amostras; ++i) {
            double ganho = 0.5;
            if (rampa > 0 && i < rampa)
                ganho *= double(i) / rampa;
            else if (rampa > 0 && i >= amostras - rampa)
                ganho *= double(amostras - 1 - i) / rampa;
            const double s = std::sin(2 * std::numbers::pi * n.hertz * i / amostrasPorSegundo);
            // With a gain of at most 0.5 the samples stay near half of the 16-bit range, so the
            // cast cannot overflow.
            poe16(pcm, quint16(qint16(std::lround(s * ganho * 32767))));
        }
    }
    QByteArray wav;
    wav += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 gives 36.
    poe32(wav, quint32(36 + pcm.size()));
    wav += "WAVEfmt ";
    poe32(wav, 16);
    poe16(wav, 1);                                   // PCM
    poe16(wav, 1);                                   // mono
    poe32(wav, quint32(amostrasPorSegundo));
    poe32(wav, quint32(amostrasPorSegundo * 2));     // bytes per second
    poe16(wav, 2);                                   // bytes per frame
    poe16(wav, 16);                                  // bits per sample
    wav += "data";
    poe32(wav, quint32(pcm.size()));
    return wav + pcm;
}

} // namespace core
