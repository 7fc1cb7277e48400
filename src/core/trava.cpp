#include "trava.h"

#include "conexao.h"

namespace core {

bool TravaAteFimDaTransacao(Conexao& cx, const QString& nome, int esperaSegundos)
{
    const QString chave = QStringLiteral("trava-") + nome;
    if (cx.pendenteAoFimDaTransacao(chave))
        return true;
    // One name per database, so that two databases of one server never wait on each other.
    static const QString nomeNoServidor = QStringLiteral("CONCAT(?, '_', SHA1(DATABASE()))");
    const QString prefixo = QStringLiteral("kv_") + nome.left(16);
    const Registros t = cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, ?)").arg(nomeNoServidor),
                                    {prefixo, esperaSegundos});
    if (t.eof() || t.campo(0).isNull() || t.campo(0).toLongLong() != 1)
        return false;
    cx.executaAoFimDaTransacao(chave, QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(nomeNoServidor), {prefixo});
    return true;
}

} // namespace core
