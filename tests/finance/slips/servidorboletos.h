/*
 * Runs a local HTTP service as a child process and gives the tests its address. The constructor
 * passes the test database's connection text and a private installation file through the
 * environment, then reads the port the service announces on its standard output. Every address and
 * request helper is built from that port, so a test checks pronto() first; when it is false,
 * erro() tells what the process wrote. The helpers post options to the service and read back what
 * it recorded. The process is stopped with the object.
 */
#pragma once

// The slip server stand-in (tools/servicos_locais) run for a test on a free
// loopback port, on this test program's database.
#include "core/conexao.h"
#include "platform/http.h"
#include "platform/instalacao.h"
#include "support/bancodeteste.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class ServidorBoletos {
public:
    ServidorBoletos()
    {
        const ServidorDeTeste s = servidorDeTeste();
        core::ParametrosConexao p;
        p.driver = platform::chaves::DriverOdbcPadrao;
        p.servidor = s.host;
        p.banco = BancoDeTeste::instancia().nome();
        p.usuario = s.usuario;
        p.senha = s.senha;
        p.porta = s.porta;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVANTO_SERVICOS_CONEXAO", core::TextoConexao(p));
        env.insert("KORVANTO_INSTALACAO", m_pasta.filePath("instalacao.ini"));
        m_processo.setProcessEnvironment(env);
        m_processo.setProcessChannelMode(QProcess::SeparateChannels);
        // Port 0 leaves the choice of a free port to the system, so the number is known only from
        // the process's output.
        m_processo.start(QStringLiteral(KORVANTO_SERVICOS_LOCAIS), {"--porta", "0"});
        QElapsedTimer t;
        t.start();
        QByteArray saida;
        // Output gathers across reads because a line can arrive in pieces: the number is taken
        // only once its line break is there, so "porta: 54" is not mistaken for the start of
        // 54321. It gives up after 20 seconds or when the process ends.
        while (t.elapsed() < 20000 && m_processo.state() != QProcess::NotRunning) {
            m_processo.waitForReadyRead(100);
            saida += m_processo.readAllStandardOutput();
            const qsizetype i = saida.indexOf("porta: ");
            const qsizetype fim = saida.indexOf('\n', i);
            if (i >= 0 && fim > i) {
                m_porta = saida.mid(i + 7, fim - i - 7).trimmed().toUShort();
                return;
            }
        }
        m_erro = QString::fromLocal8Bit(m_processo.readAllStandardError());
    }
    ~ServidorBoletos()
    {
        m_processo.terminate();
        if (!m_processo.waitForFinished(3000)) {
            m_processo.kill();
            m_processo.waitForFinished(2000);
        }
    }
    bool pronto() const { return m_porta != 0; }
    const QString& erro() const { return m_erro; }
    quint16 porta() const { return m_porta; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_porta); }
    // The numbering page of firm 1 (BOLETO2) or of the other firms (BOLETO).
    QString paginaNumeracao(bool primeiraEmpresa = true) const
    {
        return base() + (primeiraEmpresa ? "boletos/geralinha.php" : "boletos/geralinha2.php");
    }
    void opcoes(const QJsonObject& o) const
    {
        platform::PostHttp(base() + "_opcoes", QJsonDocument(o).toJson(QJsonDocument::Compact),
                           {"Content-Type: application/json"});
    }
    QStringList registro() const
    {
        const QString t = QString::fromUtf8(platform::GetHttp(base() + "_registro").corpo);
        // Splitting an empty text would give one empty entry instead of none.
        return t.isEmpty() ? QStringList() : t.split('\n');
    }
    void limpaRegistro() const { platform::PostHttp(base() + "_registro/limpa"); }
    // The municipal NFS-e service's address (scheme and host, as the setting holds it).
    QString enderecoNfse() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_porta); }
    // The NFS-e requests the service received, in order (see tools/servicos_locais/nfse.h).
    QJsonArray pedidosNfse() const
    {
        return QJsonDocument::fromJson(platform::GetHttp(base() + "_nfse").corpo).array();
    }

private:
    // Declared before the process, so the folder is removed after it.
    QTemporaryDir m_pasta;
    QProcess m_processo;
    QString m_erro;
    quint16 m_porta = 0;
};

} // namespace testsupport
