/*
 * Redirects the process-wide path settings into a temporary folder for as long as one object
 * lives, and reads and writes files there through the same Windows path mapping. The settings are
 * global, so two of these objects must not overlap: the first one destroyed resets the paths for
 * both.
 */
#include "ambiente.h"

#include "platform/caminhos.h"
#include "platform/instalacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

AmbienteTemporario::AmbienteTemporario()
{
    QDir().mkpath(drives() + "/c");
    QDir().mkpath(pastaPrograma());
    platform::setRaizDrives(drives());
    platform::setPastaPrograma(pastaPrograma());
    platform::setPastaDados(pastaDados());
    // Keep the server settings a test set before this environment.
    const QString antigo = platform::Instalacao::arquivo();
    // Has to run before setArquivo() below, while arquivo() still names the earlier file.
    if (QFileInfo::exists(antigo))
        QFile::copy(antigo, instalacao());
    platform::Instalacao::setArquivo(instalacao());
}

AmbienteTemporario::~AmbienteTemporario()
{
    platform::setRaizDrives({});
    platform::setPastaPrograma({});
    platform::setPastaDados({});
    platform::Instalacao::setArquivo(qEnvironmentVariable("KORVANTO_INSTALACAO"));
}

void AmbienteTemporario::escreve(const QString& windowsPath, const QByteArray& conteudo) const
{
    const QString path = platform::caminho(windowsPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(conteudo);
}

QByteArray AmbienteTemporario::le(const QString& windowsPath) const
{
    QFile f(platform::caminho(windowsPath));
    // A file that can't be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testsupport
