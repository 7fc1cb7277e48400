#pragma once

// The places a secret could leak to outside the program's messages: the
// program's log and a dump of the test database.
#include "support/bancodeteste.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// Every line the program logs (qDebug, qWarning, ...) while it lives; the
// handler before it is put back when it ends. One at a time.
class RegistroDoLog {
public:
    RegistroDoLog()
    {
        s_atual = this;
        m_anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            s_atual->m_linhas << m;
        });
    }
    ~RegistroDoLog()
    {
        qInstallMessageHandler(m_anterior);
        s_atual = nullptr;
    }
    RegistroDoLog(const RegistroDoLog&) = delete;
    RegistroDoLog& operator=(const RegistroDoLog&) = delete;
    const QStringList& linhas() const { return m_linhas; }

private:
    static inline RegistroDoLog* s_atual = nullptr;
    QtMessageHandler m_anterior = nullptr;
    QStringList m_linhas;
};

// A dump of this program's test database (one INSERT a row), by the server's
// own dump client; terminou is false when it did not end within two minutes.
struct DespejoDoBanco {
    bool terminou = false;
    QByteArray texto;
    QByteArray erros;
};
inline DespejoDoBanco despejaBancoDeTeste()
{
    const ServidorDeTeste s = servidorDeTeste();
    QProcess dump;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("MYSQL_PWD", s.senha);
    dump.setProcessEnvironment(ambiente);
    dump.start("mariadb-dump", {"--protocol=TCP", "-h", s.host, "-P", s.porta, "-u", s.usuario,
                                "--skip-extended-insert", BancoDeTeste::instancia().nome()});
    DespejoDoBanco d;
    d.terminou = dump.waitForFinished(120000);
    d.texto = dump.readAllStandardOutput();
    d.erros = dump.readAllStandardError();
    return d;
}

} // namespace testsupport
