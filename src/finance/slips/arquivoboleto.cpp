/*
 * Writes a file under a temporary name and then renames it into place, so that its final name
 * never shows partial content. The constructor creates the temporary file, grava fills it, and one
 * of the two placing methods gives it its name. Two paths held by the object track its state: the
 * temporary one is non-empty until placement, the placed one from then until it is undone.
 * Failures to create, write or rename are thrown as core::ErroArquivo.
 */
#include "arquivoboleto.h"

#include "core/erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace finance::slips {
namespace {

[[noreturn]] void falhaArquivoBoleto(const QString& caminho, const QString& motivo)
{
    throw core::ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                .arg(QDir::toNativeSeparators(caminho), motivo));
}

// 0, or the system's error; EEXIST when the destination exists.
int renomeiaArquivoBoleto(const QString& de, const QString& para, bool substitui)
{
#ifdef Q_OS_WIN
    // Write-through makes the call wait until the move has reached the disk.
    const DWORD opcoes = MOVEFILE_WRITE_THROUGH | (substitui ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(de).utf16()),
                    reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(para).utf16()), opcoes))
        return 0;
    const DWORD e = GetLastError();
    // Both Windows codes for an existing name become EEXIST, the one value colocaSemSubstituir
    // tells apart from a failure.
    return (e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS) ? EEXIST : int(e);
#else
    const QByteArray a = QFile::encodeName(de);
    const QByteArray b = QFile::encodeName(para);
    // POSIX rename replaces an existing destination in one step, so this branch needs no flag.
    if (substitui)
        return ::rename(a.constData(), b.constData()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean that the flag or the call is not supported; other errors, EEXIST
    // among them, are real answers and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link refuses an existing name too.
    if (::link(a.constData(), b.constData()) != 0)
        return errno;
    ::unlink(a.constData());
    return 0;
#endif
}

} // namespace

ArquivoBoleto::ArquivoBoleto(const QString& pasta)
    : m_pasta(pasta)
{
    // Created in the destination folder because a rename cannot move a file across file systems.
    QTemporaryFile t(QDir(pasta).filePath(QStringLiteral(".korvanto-XXXXXX.tmp")));
    // The QTemporaryFile object ends with this constructor; with auto-remove on, it would take the
    // file along. From here the class's own destructor does the removal.
    t.setAutoRemove(false);
    if (!t.open())
        falhaArquivoBoleto(pasta, t.errorString());
    m_temporario = t.fileName();
}

ArquivoBoleto::~ArquivoBoleto()
{
    if (!m_temporario.isEmpty())
        QFile::remove(m_temporario);
}

void ArquivoBoleto::grava(const QByteArray& bytes)
{
    // Truncating means a second call replaces the earlier content instead of adding to it.
    QFile f(m_temporario);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        falhaArquivoBoleto(m_temporario, f.errorString());
    if (f.write(bytes) != bytes.size() || !f.flush())
        falhaArquivoBoleto(m_temporario, f.errorString());
#ifndef Q_OS_WIN
    // flush() hands Qt's buffer to the system; fsync makes the system put it on the disk before
    // the file can get its name.
    if (::fsync(f.handle()) != 0)
        falhaArquivoBoleto(m_temporario, QString::fromLocal8Bit(std::strerror(errno)));
#endif
    f.close();
    if (f.error() != QFileDevice::NoError)
        falhaArquivoBoleto(m_temporario, f.errorString());
}

bool ArquivoBoleto::colocaSemSubstituir(const QString& nome)
{
    const QString destino = QDir(m_pasta).filePath(nome);
    const int e = renomeiaArquivoBoleto(m_temporario, destino, false);
    // The temporary file is kept here, so the caller can try again with another name.
    if (e == EEXIST)
        return false;
    if (e != 0)
        falhaArquivoBoleto(destino, QString::fromLocal8Bit(std::strerror(e)));
    // Clearing the path tells the destructor that nothing is left to remove.
    m_temporario.clear();
    m_colocado = destino;
    return true;
}

void ArquivoBoleto::colocaSubstituindo(const QString& nome)
{
    const QString destino = QDir(m_pasta).filePath(nome);
    if (const int e = renomeiaArquivoBoleto(m_temporario, destino, true); e != 0)
        falhaArquivoBoleto(destino, QString::fromLocal8Bit(std::strerror(e)));
    m_temporario.clear();
    m_colocado = destino;
}

// Does nothing when no file was placed or on a second call. A file that colocaSubstituindo
// replaced does not come back.
void ArquivoBoleto::desfazColocacao()
{
    if (!m_colocado.isEmpty())
        QFile::remove(m_colocado);
    m_colocado.clear();
}

} // namespace finance::slips
