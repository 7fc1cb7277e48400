#pragma once

#include <QString>
#include <QStringList>

namespace platform {

struct Execucao {
    bool iniciou = false;
    int codigoSaida = -1;
    QByteArray saidaErro;
};

// False for batch files (.bat, .cmd, in any case, trailing dots and blanks
// ignored as Windows ignores them): Windows runs them through its command
// interpreter, which reads the arguments as commands. The launcher refuses them,
// except a batch file started (inicia) with no argument at all.
bool programaPermitido(const QString& programa);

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

// Opens a file or folder with the workstation's default program for it: starts the
// installation setting PROGRAMA_ABRIR_ARQUIVO (default xdg-open, explorer.exe on
// Windows) with the path as its one argument. False when it could not be started.
inline constexpr const char* ChaveProgramaAbrirArquivo = "PROGRAMA_ABRIR_ARQUIVO";
QString programaAbrirArquivo();
bool abreComProgramaPadrao(const QString& caminho, const QString& pasta = {});

} // namespace platform
