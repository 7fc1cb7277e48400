#pragma once

#include <QString>
#include <QStringList>

namespace platform {

struct Execucao {
    bool iniciou = false;
    int codigoSaida = -1;
    QByteArray saidaErro;
};

// Starts outside programs with an argument list, never through a shell.
class Lancador {
public:
    virtual ~Lancador() = default;
    // Starts and returns at once; false when the program could not be started.
    virtual bool inicia(const QString& programa, const QStringList& argumentos,
                        const QString& pasta = {}) = 0;
    // Runs to the end, with a file as standard input and/or output when given.
    virtual Execucao executa(const QString& programa, const QStringList& argumentos,
                             const QString& arquivoEntrada = {}, const QString& arquivoSaida = {},
                             const QStringList& ambienteExtra = {}) = 0;
};

Lancador& lancador();
void instalaLancador(Lancador* replacement);   // nullptr restores the real one

} // namespace platform
