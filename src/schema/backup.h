#pragma once

#include "manutencao.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class QTemporaryFile;

namespace schema {

// The dump file the restore reads: always C:\Bkp.sql (the path as the system writes it).
QString arquivoRestauracao();
// The dump file a backup writes: "c:\Bkp_" + the terminal's name + "_" + DDMMYYHHMMSS + ".sql".
QString arquivoBackup();

// The client programs (settings; Debian's places by default).
QString programaCliente();
QString programaDump();

// The folder, readable only by its owner, that holds the client's option files.
QString pastaPrivada();
// Removes option files and partial dumps left by runs that were killed; the count removed.
int RemoveArquivosTemporarios();

// An option file readable only by its owner that gives the administrator's
// account and password to the client programs; removed when the object goes.
// Empty when it could not be written.
std::unique_ptr<QTemporaryFile> arquivoOpcoesCliente();

// The program's full path when it can be run from here; empty otherwise.
QString localizaPrograma(const QString& programa);

// The configured database (INI_BANCO) when it is a plain name; empty otherwise.
QString bancoParaCliente();
// The configured server (INI_IP) when it is a host name or IP address; empty otherwise.
QString servidorParaCliente();

// The arguments of the two programs: the option file first, then the server
// (checked as a host name or IP; empty when it is not one), port, the extra
// options (the dump: its result file) and the configured database (checked as a
// plain name; empty when it is not one).
QStringList argumentosCliente(const QString& arquivoOpcoes, const QStringList& extras = {});
QStringList argumentosDump(const QString& arquivoOpcoes, const QString& destino);

// Why a dump file cannot be restored (cut short, or naming other databases); empty when it can.
QString VerificaDump(const QString& arquivo);
// The scratch databases of a restore: the dump is loaded into the first; the
// second holds the replaced tables for the moment of the swap.
QString bancoDeRestauracao();
QString bancoAnterior();

// "Restaurar Backup Base de Dados": asks, checks that C:\Bkp.sql is a complete
// dump, loads it with the client into a scratch database (the wait window shown
// meanwhile) and swaps its tables in with one RENAME TABLE. Any failure leaves
// the base as it was and shows why; "Backup Restaurado !" only after the swap.
// True when restored.
bool RestauraBackup(const PainelManutencao& painel = {}, QWidget* parent = nullptr);

// The dump of the configured database into arquivoBackup(), written under a
// temporary name and renamed when complete; a dump that fails leaves no file.
// True when written.
bool GeraBackup(const PainelManutencao& painel = {}, QWidget* parent = nullptr);

} // namespace schema
