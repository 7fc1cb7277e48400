#pragma once

// The tax authority stand-in (tools/sefaz_simulada) run for a test on free
// loopback ports, and the test certificates it trusts, made with openssl.
#include "platform/http.h"
#include "support/peersmtp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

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

class SefazSimulada {
public:
    // clientes: the CA whose certificates the stand-in takes.
    explicit SefazSimulada(const QString& caClientes)
    {
        m_processo.setProcessChannelMode(QProcess::SeparateChannels);
        m_processo.start(pythonDoSistema(), {QStringLiteral(KORVANTO_SEFAZ_SIMULADA), "--pasta", m_pasta.path(),
                                             "--ca-clientes", caClientes, "--esquemas",
                                             QStringLiteral(KORVANTO_ESQUEMAS_NFE)});
        QElapsedTimer t;
        t.start();
        QByteArray saida;
        while (t.elapsed() < 60000 && m_processo.state() != QProcess::NotRunning) {
            m_processo.waitForReadyRead(100);
            saida += m_processo.readAllStandardOutput();
            const qsizetype c = saida.indexOf("controle: ");
            const qsizetype i = saida.indexOf("porta: ");
            const qsizetype fim = saida.indexOf('\n', i);
            if (c >= 0 && i >= 0 && fim > i) {
                m_controle = saida.mid(c + 10, saida.indexOf('\n', c) - c - 10).trimmed().toUShort();
                m_porta = saida.mid(i + 7, fim - i - 7).trimmed().toUShort();
                return;
            }
        }
        m_erro = QString::fromLocal8Bit(m_processo.readAllStandardError());
    }
    ~SefazSimulada()
    {
        m_processo.terminate();
        if (!m_processo.waitForFinished(3000)) {
            m_processo.kill();
            m_processo.waitForFinished(2000);
        }
    }
    bool pronto() const { return m_porta != 0 && m_controle != 0; }
    const QString& erro() const { return m_erro; }
    QString endereco(const QString& caminho) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(m_porta).arg(caminho); }
    // The CA that signed the stand-in's server certificate.
    QString caServidor() const { return m_pasta.filePath("ca-servidor.pem"); }
    void roteiro(const QJsonObject& o) const
    {
        platform::PostHttp(controle("_roteiro"), QJsonDocument(o).toJson(QJsonDocument::Compact),
                           {"Content-Type: application/json"});
    }
    void limpa() const { platform::PostHttp(controle("_limpa")); }
    QJsonArray registro() const { return QJsonDocument::fromJson(platform::GetHttp(controle("_registro")).corpo).array(); }

private:
    QString controle(const char* p) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_controle).arg(p); }
    QTemporaryDir m_pasta;
    QProcess m_processo;
    QString m_erro;
    quint16 m_porta = 0, m_controle = 0;
};

} // namespace testsupport
