#pragma once

// The tax authority stand-in (tools/sefaz_simulada) run for a test on free
// loopback ports (its certificates: autoridadedeteste.h).
#include "nfe_legacy/transmission/autoridadedeteste.h"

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

class SefazSimulada {
public:
    // clientes: the CA whose certificates the stand-in takes.
    explicit SefazSimulada(const QString& caClientes)
    {
        // Standard output is searched for the ports, so error text must stay out of it; it is read
        // apart for m_erro.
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
            // The line end after "porta: " must have arrived, or a number read halfway would pass
            // for the port. For "porta: 40123" at position 0, fim is 12 and the five characters
            // from 7 on are taken.
            const qsizetype fim = saida.indexOf('\n', i);
            if (c >= 0 && i >= 0 && fim > i) {
                m_controle = saida.mid(c + 10, saida.indexOf('\n', c) - c - 10).trimmed().toUShort();
                m_porta = saida.mid(i + 7, fim - i - 7).trimmed().toUShort();
                return;
            }
        }
        // Reached after 60 seconds or as soon as the process ends; both ports are still 0.
        m_erro = QString::fromLocal8Bit(m_processo.readAllStandardError());
    }
    ~SefazSimulada()
    {
        // The process is stopped before the members are destroyed, as it was given m_pasta as its
        // folder.
        m_processo.terminate();
        if (!m_processo.waitForFinished(3000)) {
            m_processo.kill();
            m_processo.waitForFinished(2000);
        }
    }
    bool pronto() const { return m_porta != 0 && m_controle != 0; }
    const QString& erro() const { return m_erro; }
    // caminho brings its own leading slash, while controle() adds one.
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
