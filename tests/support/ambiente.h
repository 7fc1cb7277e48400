#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary drives root, program folder and installation-settings file,
// installed for one test and put back when it ends.
class AmbienteTemporario {
public:
    AmbienteTemporario();
    ~AmbienteTemporario();
    QString raiz() const { return m_dir.path(); }
    QString drives() const { return m_dir.path() + "/drives"; }
    QString pastaPrograma() const { return m_dir.path() + "/programa"; }
    QString instalacao() const { return m_dir.path() + "/instalacao.ini"; }
    // A file under the drives root given as a Windows path ("C:\X.TXT"), written as bytes.
    void escreve(const QString& windowsPath, const QByteArray& conteudo) const;
    QByteArray le(const QString& windowsPath) const;
private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
