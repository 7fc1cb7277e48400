#pragma once

// Benchmarks that need the database server bench/com-servidor.sh starts
// (KORVANTO_TEST_DB_HOST, _PORT, _USER, _PASSWORD in the environment).

#include "core/conexao.h"
#include "core/erros.h"
#include "platform/instalacao.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace bench {

inline QString textoConexao(const QString& banco)
{
    return core::TextoConexao({qEnvironmentVariable("KORVANTO_ODBC_DRIVER", platform::chaves::DriverOdbcPadrao),
                               qEnvironmentVariable("KORVANTO_TEST_DB_HOST"), banco,
                               qEnvironmentVariable("KORVANTO_TEST_DB_USER"),
                               qEnvironmentVariable("KORVANTO_TEST_DB_PASSWORD"),
                               qEnvironmentVariable("KORVANTO_TEST_DB_PORT")});
}

// Makes a database of its own, opens CONEXAO_GERAL on it, lets prepara fill it,
// runs the registered benchmarks (unless prepara runs them itself: roda false)
// and drops the database. The program's exit status.
inline int executaComBanco(const char* nome, const std::function<void()>& prepara, bool roda = true)
{
    if (qEnvironmentVariableIsEmpty("KORVANTO_TEST_DB_HOST")) {
        std::fprintf(stderr, "KORVANTO_TEST_DB_HOST is not set: run bench/com-servidor.sh %s\n", nome);
        return 2;
    }
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString banco = QStringLiteral("kb_%1_%2").arg(QString::fromLatin1(nome)).arg(QCoreApplication::applicationPid());
    int rc = 0;
    try {
        {
            core::Conexao admin(QStringLiteral("BENCH_ADMIN"));
            QString erro;
            if (!admin.abre(textoConexao(QString()), &erro))
                throw core::Erro(erro);
            admin.executa(QStringLiteral("CREATE DATABASE %1 CHARACTER SET latin1").arg(banco));
        }
        QString erro;
        if (!cx.abre(textoConexao(banco), &erro))
            throw core::Erro(erro);
        prepara();
        if (roda)
            benchmark::RunSpecifiedBenchmarks();
    } catch (const core::Erro& e) {
        std::fprintf(stderr, "%s: %s\n", nome, qPrintable(e.texto()));
        rc = 1;
    }
    try {
        cx.executa(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(banco));
    } catch (const core::Erro&) {
    }
    cx.fecha();
    benchmark::Shutdown();
    return rc;
}

} // namespace bench
