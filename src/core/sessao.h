#pragma once

#include <QString>

namespace core {

// Who is logged in on this run, set by the login.
struct Sessao {
    QString NRO_OPERADOR;     // the login number as typed (key of the rights tables)
    QString COD_OPERADOR;     // SHCOD
    QString NIVEL_OPERADOR;   // STATUS
    QString USUARIO_LOG;      // SHNOM: the operator's name in history texts
    QString VERSAO_SISTEMA;
};
Sessao& sessao();
void reiniciaSessao();

} // namespace core
