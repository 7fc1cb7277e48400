#pragma once

#include "core/conexao.h"

#include <QString>

namespace testsupport {

// The test server scripts/test started (KORVANTO_TEST_DB_* in the environment).
struct ServidorDeTeste {
    QString host;
    QString porta;
    QString usuario;
    QString senha;
    bool disponivel() const { return !host.isEmpty(); }
};
ServidorDeTeste servidorDeTeste();

// Drops the test database if this program made one (the test main calls it).
void liberaBancoDeTeste();

// This test program's own database on the test server, made on first use and
// dropped when the program ends. Points the start-up values and the
// installation settings at it; conectaGeral() opens CONEXAO_GERAL on it.
class BancoDeTeste {
public:
    static BancoDeTeste& instancia();
    const QString& nome() const { return m_nome; }
    // Fills the INI_ globals and installation settings for this database.
    void configura();
    // configura() and AbreConexao(); fails the test when the server is absent.
    core::Conexao& conectaGeral();
    // A connection of its own, as the server's test administrator, on this database.
    core::Conexao& admin();
    // Gives this database every declared table, empty, copied from a model database
    // that the first test program of the run creates (once per declaration set).
    BancoDeTeste& comEsquema();
    void remove();
private:
    BancoDeTeste();
    QString m_nome;
    bool m_criado = false;
    bool m_comEsquema = false;
};

} // namespace testsupport
