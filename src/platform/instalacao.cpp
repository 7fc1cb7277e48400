#include "instalacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform {
namespace {
QString g_arquivo;

void restringe(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
}

QString Instalacao::arquivo()
{
    if (!g_arquivo.isEmpty())
        return g_arquivo;
    const QString env = qEnvironmentVariable("KORVANTO_INSTALACAO");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + "/korvanto/instalacao.ini";
}

void Instalacao::setArquivo(const QString& path) { g_arquivo = path; }

QString Instalacao::valor(const QString& chave, const QString& padrao)
{
    QSettings s(arquivo(), QSettings::IniFormat);
    return s.value(chave, padrao).toString();
}

bool Instalacao::contem(const QString& chave)
{
    QSettings s(arquivo(), QSettings::IniFormat);
    return s.contains(chave);
}

bool Instalacao::setValor(const QString& chave, const QString& valor)
{
    const QString path = arquivo();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(chave, valor);
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    restringe(path);
    return true;
}

bool Instalacao::remove(const QString& chave)
{
    QSettings s(arquivo(), QSettings::IniFormat);
    s.remove(chave);
    s.sync();
    return s.status() == QSettings::NoError;
}

CredencialAdmin credencialAdministrador()
{
    CredencialAdmin c;
    c.usuario = Instalacao::valor(chaves::UsuarioAdminBanco, chaves::UsuarioAdminBancoPadrao);
    c.senha = Instalacao::valor(chaves::SenhaAdminBanco,
                                Instalacao::valor(chaves::SenhaBanco, chaves::SenhaBancoPadrao));
    return c;
}

} // namespace platform
