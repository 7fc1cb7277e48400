/*
 * Replaces the program's launcher for as long as the object lives: the constructor installs it and
 * the destructor takes it out. Both ways of starting a program add to one list, in call order, and
 * then give a result the test can set beforehand.
 */
#pragma once

#include "platform/lancador.h"

#include <QList>

#include <functional>

namespace testsupport {

// Records what the program asked to start; runs nothing unless a test gives a stand-in.
class LancadorGravado final : public platform::Lancador {
public:
    struct Pedido {
        QString programa;
        QStringList argumentos;
        QString arquivoEntrada;
        QString arquivoSaida;
        // True for executa(), false for inicia().
        bool aguardou = false;
    };
    LancadorGravado() { platform::instalaLancador(this); }
    ~LancadorGravado() override { platform::instalaLancador(nullptr); }

    bool inicia(const QString& programa, const QStringList& argumentos, const QString&) override
    {
        pedidos.append({programa, argumentos, {}, {}, false});
        return iniciaResultado;
    }
    platform::Execucao executa(const QString& programa, const QStringList& argumentos, const QString& entrada,
                               const QString& saida, const QStringList&) override
    {
        pedidos.append({programa, argumentos, entrada, saida, true});
        // The request is recorded first, so the test's function already finds it in pedidos.
        // Without a function the reply is {true, 0, {}}.
        return execucao ? execucao(pedidos.last()) : platform::Execucao {true, 0, {}};
    }

    QList<Pedido> pedidos;
    bool iniciaResultado = true;
    std::function<platform::Execucao(const Pedido&)> execucao;
};

} // namespace testsupport
