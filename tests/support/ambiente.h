#pragma once

#include <QString>
#include <QTemporaryDir>

// Skips a test that runs POSIX tools (/bin/sh scripts, /bin/echo, lp, /proc)
// on Windows, where there are none.
#ifdef Q_OS_WIN
#define KORVANTO_SKIP_WITHOUT_POSIX() GTEST_SKIP() << "needs POSIX tools"
#else
#define KORVANTO_SKIP_WITHOUT_POSIX() static_cast<void>(0)
#endif

namespace testsupport {

// A temporary drives root, program and data folders and installation-settings file,
// installed for one test and put back when it ends.
class AmbienteTemporario {
public:
    AmbienteTemporario();
    ~AmbienteTemporario();
    QString raiz() const { return m_dir.path(); }
    QString drives() const { return m_dir.path() + "/drives"; }
    QString pastaPrograma() const { return m_dir.path() + "/programa"; }
    QString pastaDados() const { return m_dir.path() + "/dados"; }
    QString instalacao() const { return m_dir.path() + "/instalacao.ini"; }
    // A file under the drives root given as a Windows path ("C:\X.TXT"), written as bytes.
    void escreve(const QString& windowsPath, const QByteArray& conteudo) const;
    QByteArray le(const QString& windowsPath) const;
private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
