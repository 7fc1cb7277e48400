#pragma once

#include <QByteArray>
#include <QList>

namespace core {

struct Nota {
    int hertz;
    int milissegundos;
    bool operator==(const Nota&) const = default;
};

// Plays a tune and returns when it has ended. The real one beeps on Windows and plays
// a generated tone elsewhere; tests install one that records the notes.
class Campainha {
public:
    virtual ~Campainha() = default;
    virtual void toca(const QList<Nota>& notas) = 0;
};
Campainha& campainha();
void instalaCampainha(Campainha* substituta);   // nullptr restores the real one

// The tunes that call the operator's attention.
const QList<Nota>& notasBipe2();
const QList<Nota>& notasBipe3();
const QList<Nota>& notasBipe5();
void Bipe2();
void Bipe3();
void Bipe5();

// The tune as a 16-bit mono PCM WAV file (the tone played outside Windows).
QByteArray ondaDaMelodia(const QList<Nota>& notas, int amostrasPorSegundo = 22050);

} // namespace core
