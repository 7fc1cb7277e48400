/*
 * Reads and checks the login's installation settings: a key never stored is compared in capitals
 * with a built-in word, a stored one is checked against its hash.
 */
#include "instalacao_shell.h"

#include "core/cp1252.h"
#include "core/segredos.h"
#include "platform/instalacao.h"

#include <QHash>

namespace shell {
namespace {
QString padrao(const char* chave)
{
    static const QHash<QString, QString> padroes {
        {chaves::PalavraIntegridade, QStringLiteral("BRAVELK")},
        {chaves::PalavraReparo, QStringLiteral("TOMILD")},
        {chaves::PalavraContadorChamados, QStringLiteral("GLASTEV")},
        {chaves::PalavraChecagemChamados, QStringLiteral("PLONDUKE")},
    };
    return padroes.value(QString::fromLatin1(chave));
}
}

QString SenhaPrimeiroAcesso()
{
    return platform::Instalacao::valor(chaves::SenhaPrimeiroAcesso, chaves::SenhaPrimeiroAcessoPadrao);
}

bool EhPalavraServico(const char* chave, const QString& digitado)
{
    // Without this test an empty text would equal the empty string that padrao() gives for a key
    // it does not list.
    if (digitado.isEmpty())
        return false;
    if (!platform::Instalacao::contem(chave))
        return core::maiusculas(digitado) == padrao(chave);
    const QString registro = platform::Instalacao::valor(chave);
    if (registro.isEmpty())
        return false;
    // digitado goes in as typed; no capitals are made here.
    return core::ConfereSenha(digitado, registro);
}

bool DefinePalavraServico(const char* chave, const QString& palavra)
{
    return platform::Instalacao::setValor(chave, palavra.isEmpty() ? QString() : core::RegistroSenha(palavra));
}

} // namespace shell
