#pragma once

#include "schema/manutencao.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "platform/instalacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QStringList>

#include <gtest/gtest.h>

// A temporary drives root as the base folder, the suite's database with every
// declared table, the administrator account of the test server, and a panel
// that records what a step shows.
struct Manutencao : testing::Test {
    static void SetUpTestSuite() { testsupport::BancoDeTeste::instancia().comEsquema(); }

    testsupport::AmbienteTemporario ambiente;
    core::Conexao* cx = nullptr;
    QString esquema;
    QStringList status, relatorio;
    QList<int> erros;
    QList<QPair<int, int>> progresso;
    schema::PainelManutencao painel {
        [this](const QString& s) { status << s; },
        [this](int n) { erros << n; },
        [this](int i, int n) { progresso << qMakePair(i, n); },
        [this](const QString& s) { relatorio << s; },
    };

    void SetUp() override
    {
        core::UNIDADE_CONEXAO() = QStringLiteral("C:");
        cx = &testsupport::BancoDeTeste::instancia().conectaGeral();
        esquema = core::ini().INI_BANCO;
        platform::Instalacao::setValor(schema::chaves::UsuarioAdminBanco, testsupport::servidorDeTeste().usuario);
    }
    void TearDown() override { core::CONEXAO_GERAL().fecha(); }
};
