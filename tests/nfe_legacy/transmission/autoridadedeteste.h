#pragma once

// Test certificates made with openssl at run time: a certificate authority
// and the PKCS#12 files it issues.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// Runs openssl with an argument list; false (and the reason logged to the
// test) when it fails.
inline bool rodaOpenssl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << args.join(u' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A certificate authority for test certificates, and PKCS#12 files it issues.
class AutoridadeDeTeste {
public:
    AutoridadeDeTeste(const QString& pasta, const QString& nome) : m_pasta(pasta), m_nome(nome)
    {
        rodaOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", chave(), "-out", certificado(),
                     "-days", "30", "-subj", "/CN=" + nome});
    }
    QString certificado() const { return m_pasta + "/" + m_nome + "-ca.pem"; }
    QString chave() const { return m_pasta + "/" + m_nome + "-ca.key"; }
    // A PKCS#12 of the subject, serial (hexadecimal) and validity in days
    // (negative: expired that many days ago), with the password.
    QString emite(const QString& arquivo, const QString& sujeito, const QString& serie, int dias,
                  const QString& senha) const
    {
        const QString base = m_pasta + "/" + arquivo;
        rodaOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", base + ".key", "-out", base + ".csr", "-subj",
                     sujeito});
        rodaOpenssl({"x509", "-req", "-in", base + ".csr", "-CA", certificado(), "-CAkey", chave(), "-set_serial",
                     "0x" + serie, "-days", QString::number(dias), "-out", base + ".pem"});
        rodaOpenssl({"pkcs12", "-export", "-in", base + ".pem", "-inkey", base + ".key", "-out", base + ".pfx",
                     "-passout", "pass:" + senha});
        QFile::remove(base + ".key");
        return base + ".pfx";
    }

private:
    QString m_pasta, m_nome;
};

} // namespace testsupport
