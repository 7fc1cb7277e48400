#pragma once

#include <QString>

namespace platform {

// Installation settings kept outside the database and the start-up file:
// secrets and machine-specific values. One INI file readable only by its owner
// (KORVANTO_INSTALACAO names it; default: the user's config folder).
class Instalacao {
public:
    static QString arquivo();
    static void setArquivo(const QString& path);   // tests

    // The stored value, or the shipped default when the key was never set.
    static QString valor(const QString& chave, const QString& padrao = {});
    static bool contem(const QString& chave);
    // False when the store could not be written, or could not be made readable
    // by its owner only (then the value is not stored).
    static bool setValor(const QString& chave, const QString& valor);
    static bool remove(const QString& chave);
};

// Leaves a file readable and writable only by its owner: on Windows an access
// list for the current user, SYSTEM and Administrators only (nothing inherited);
// elsewhere mode 0600. False when that could not be done.
bool restringeAoDono(const QString& arquivo);

// Keys and shipped defaults shared by the core.
namespace chaves {
inline constexpr const char* SenhaBanco = "SENHA_BANCO";
inline constexpr const char* SenhaBancoPadrao = "qolfen";
inline constexpr const char* DriverOdbc = "DRIVER_ODBC";
inline constexpr const char* DriverOdbcPadrao = "MySQL ODBC 3.51 Driver";
inline constexpr const char* PortaBanco = "PORTA_BANCO";          // empty: the driver's default
inline constexpr const char* SqlMode = "SQL_MODE";                // session sql_mode
inline constexpr const char* PastaOdbc = "ODBC_INI_DIR";          // folder of a private odbcinst.ini
inline constexpr const char* RaizDrives = "RAIZ_DRIVES";          // empty: Windows paths as written
// The server's administrator account every maintenance path logs in with (the
// check, the repair, the dump, the restore and the builder object's ABRE_BANCO).
inline constexpr const char* UsuarioAdminBanco = "USUARIO_ADMIN_BANCO";
inline constexpr const char* UsuarioAdminBancoPadrao = "root";
inline constexpr const char* SenhaAdminBanco = "SENHA_ADMIN_BANCO";  // default: SENHA_BANCO
} // namespace chaves

// The administrator credential of the maintenance paths, read from the settings above.
struct CredencialAdmin {
    QString usuario;
    QString senha;
};
CredencialAdmin credencialAdministrador();

} // namespace platform
