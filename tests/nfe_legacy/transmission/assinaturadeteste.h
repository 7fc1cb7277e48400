#pragma once

// The issuing firm's signing certificate as the NF-e control finds it, made
// by a test CA (openssl) once per test program, and the schema check of a
// signed note by xmllint.
#include "nfe_legacy/transmission/autoridadedeteste.h"

#include "core/conexao.h"
#include "core/registro.h"
#include "core/segredos.h"
#include "platform/instalacao.h"
#include "shell/certificado.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

inline const QString SENHA_ASSINATURA_DE_TESTE = QStringLiteral("Assin4-de-Teste!");
inline const QString SERIE_ASSINATURA_DE_TESTE = QStringLiteral("5a 5b ");

// The PKCS#12 of the firm of cnpj (14 digits), issued once per program.
inline QString CertificadoDeAssinaturaDeTeste(const QString& cnpj)
{
    static QTemporaryDir pasta;
    static AutoridadeDeTeste ca(pasta.path(), "assinatura");
    static QMap<QString, QString> feitos;
    if (!feitos.contains(cnpj))
        feitos.insert(cnpj, ca.emite("firma" + cnpj, "/CN=EMPRESA TESTE LTDA:" + cnpj + "/ST=SP", "5a5b", 30,
                                     SENHA_ASSINATURA_DE_TESTE));
    return feitos.value(cnpj);
}

// The control signs with that certificate: a certificate folder of the
// program's own, the file kept there under its serial, the firm rows of that CNPJ (digits,
// whatever punctuation the row has) holding the serial and the sealed
// password, and the registry's serial.
inline void InstalaAssinaturaDeTeste(const QString& cnpj)
{
    static QTemporaryDir certificados;
    platform::Instalacao::setValor(shell::ChavePastaCertificados, certificados.path());
    EXPECT_TRUE(shell::GuardaCertificadoDaSerie(CertificadoDeAssinaturaDeTeste(cnpj), SERIE_ASSINATURA_DE_TESTE));
    core::CONEXAO_GERAL().executa(
        QStringLiteral("UPDATE EMPRESAS SET EMP_NSERIECERTIFICADO = ?, EMP_SENHACERTIFICADO = ? "
                       "WHERE REPLACE(REPLACE(REPLACE(EMP_CNPJ, '.', ''), '/', ''), '-', '') = ?"),
        {SERIE_ASSINATURA_DE_TESTE, core::Cifra(SENHA_ASSINATURA_DE_TESTE), cnpj});
    core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "NoSerieCertificado", SERIE_ASSINATURA_DE_TESTE);
}

// xmllint's schema check of a file (no network): empty when valid, else
// what it printed.
inline QString ErrosXmllint(const QString& arquivo, const QString& esquema)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmllint"), {"--noout", "--nonet", "--schema", esquema, arquivo});
    if (!p.waitForFinished(120000))
        return QStringLiteral("xmllint did not finish");
    const QString saida = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : saida;
}

} // namespace testsupport
