#pragma once

#include <functional>
#include <stdexcept>

class QObject;

namespace platform {

// Thrown where the program ends while a test drives it.
class ProgramaEncerrado : public std::runtime_error {
public:
    explicit ProgramaEncerrado(int code) : std::runtime_error("program ended"), m_code(code) {}
    int code() const { return m_code; }
private:
    int m_code;
};

// Ends the program: nothing after this call runs. The application's handler
// leaves the process; tests install one that throws ProgramaEncerrado.
[[noreturn]] void encerraPrograma(int code = 0);

using EncerramentoHandler = std::function<void(int)>;
// The handler must not return; when it does, the process exits.
void setEncerramentoHandler(EncerramentoHandler handler);
void encerramentoLancaExcecao();   // tests: throw ProgramaEncerrado

// What the application does with an error that left an event handler: the
// handler returns true when it dealt with it and the program goes on. The
// program and the test main both ask it before anything else.
using TratadorErroEvento = std::function<bool(QObject* receptor, const std::exception& erro)>;
void setTratadorErroEvento(TratadorErroEvento tratador);
bool trataErroEvento(QObject* receptor, const std::exception& erro);

// A write that must not be cut by the stop signal holds one of these while it runs.
class EscritaEmAndamento {
public:
    EscritaEmAndamento();
    ~EscritaEmAndamento();
    EscritaEmAndamento(const EscritaEmAndamento&) = delete;
    EscritaEmAndamento& operator=(const EscritaEmAndamento&) = delete;
    static bool ativa();
};

} // namespace platform
