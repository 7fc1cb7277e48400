#pragma once

#include "core/conexao.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace testsupport {

// A stand-in for the outside agent that serves requests left on NF-e note
// rows: on a connection of its own it looks, at each passo(), for rows whose
// NFE_EXTERNO_TRANSMITIR is 'S', decodes their NFE_EXTERNO_RETORNO (pairs of
// hexadecimal digits, Windows-1252 codes) and, when the test's answer rule
// gives an answer for that request at this step, writes it encoded the same
// way and sets the flag to 'C'. Hook passo() into the wait step.
class AgenteExterno {
public:
    // The answer to a decoded request at the given step (1 for the first call
    // of passo()); nothing: not yet.
    using Resposta = std::function<std::optional<QString>(const QString& pedido, int passo)>;

    explicit AgenteExterno(core::Conexao& cx);
    void responde(Resposta resposta) { m_resposta = std::move(resposta); }
    void passo();

    int passos() const { return m_passos; }
    // Every request decoded, in the order seen (one per step it waited).
    const QStringList& pedidos() const { return m_pedidos; }

    // The agent's own codec, kept apart from the program's.
    static QString decodifica(const QByteArray& hex);
    static QByteArray codifica(const QString& texto);

private:
    core::Conexao& m_cx;
    Resposta m_resposta;
    int m_passos = 0;
    QStringList m_pedidos;
};

} // namespace testsupport
