#pragma once

#include "registro.h"

#include "core/conexao.h"
#include "platform/instalacao.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace schema {

// What a maintenance step shows while it runs. The tool window wires these to
// its status label, error counter, progress display and report list; any of
// them may stay empty, so every step also runs with no window at all.
struct PainelManutencao {
    std::function<void(const QString&)> status;      // the step or item being worked on
    std::function<void(int)> erros;                  // the counter of the last check
    std::function<void(int, int)> progresso;         // item i of n done
    std::function<void(const QString&)> relatorio;   // one completion line

    void mostraStatus(const QString& texto) const { if (status) status(texto); }
    void mostraErros(int n) const { if (erros) erros(n); }
    void mostraProgresso(int i, int n) const { if (progresso) progresso(i, n); }
    void acrescentaRelatorio(const QString& texto) const { if (relatorio) relatorio(texto); }
    PainelRegistro registro() const { return {status, relatorio}; }
};

// Installation settings of the maintenance steps (kept with the installation,
// like the database password).
namespace chaves {
// The server's administrator account (one credential for every maintenance path).
inline constexpr const char* UsuarioAdminBanco = platform::chaves::UsuarioAdminBanco;
inline constexpr const char* UsuarioAdminBancoPadrao = platform::chaves::UsuarioAdminBancoPadrao;
// The MariaDB client programs (on Windows found through PATH).
inline constexpr const char* ProgramaCliente = "PROGRAMA_MARIADB";
inline constexpr const char* ProgramaDump = "PROGRAMA_MARIADB_DUMP";
#ifdef Q_OS_WIN
inline constexpr const char* ProgramaClientePadrao = "mariadb.exe";
inline constexpr const char* ProgramaDumpPadrao = "mariadb-dump.exe";
#else
inline constexpr const char* ProgramaClientePadrao = "/usr/bin/mariadb";
inline constexpr const char* ProgramaDumpPadrao = "/usr/bin/mariadb-dump";
#endif
} // namespace chaves

// The connection values of the server's administrator on the configured server
// (INI_IP, the database port and password settings) and the given database.
core::ParametrosConexao parametrosAdministrador(const QString& banco);

// A name from code or from the server, checked and quoted for a statement.
QString nomeSql(const QString& nome);
// Whether the name is a plain table or column name (letters, digits, "_", "$").
bool nomeSimples(const QString& nome);

// A file of the base folder (UNIDADE_CONEXAO), as a local path.
QString arquivoDaBase(const QString& nome);
// Writes the lines, each ended by CR LF, in Windows-1252, replacing the file.
void gravaArquivoTexto(const QString& arquivo, const QStringList& linhas);
// The file's lines (Windows-1252); none when the file is missing.
QStringList leArquivoTexto(const QString& arquivo);

// Opens a text file of the base folder for the technician (the text editor setting).
void MostraArquivoTexto(const QString& arquivo);

// INI_BANCO + "@" + INI_IP, as the tool's messages name the database.
QString bancoNoServidor();

} // namespace schema
