/*
 * Holds the program's replaceable ending, its event-error hook and a count of running writes. With
 * no event-error hook set, trataErroEvento() returns false.
 */
#include "fim.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
EncerramentoHandler g_handler;
int g_escritas = 0;
}

void setEncerramentoHandler(EncerramentoHandler handler) { g_handler = std::move(handler); }

void encerramentoLancaExcecao()
{
    g_handler = [](int code) { throw ProgramaEncerrado(code); };
}

void encerraPrograma(int code)
{
    if (g_handler)
        g_handler(code);
    // Reached without a handler or when it returns. _Exit runs no destructors, so pending stdio
    // output is flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}

EscritaEmAndamento::EscritaEmAndamento() { ++g_escritas; }
EscritaEmAndamento::~EscritaEmAndamento() { --g_escritas; }
// A count lets writes nest: after two start and one ends, it is still 1.
bool EscritaEmAndamento::ativa() { return g_escritas > 0; }

namespace {
TratadorErroEvento& tratadorErroEvento()
{
    static TratadorErroEvento t;
    return t;
}
} // namespace

void setTratadorErroEvento(TratadorErroEvento tratador) { tratadorErroEvento() = std::move(tratador); }

bool trataErroEvento(QObject* receptor, const std::exception& erro)
{
    return tratadorErroEvento() && tratadorErroEvento()(receptor, erro);
}

} // namespace platform
