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

// "Restaurar Backup Base de Dados": asks, then runs the client with C:\Bkp.sql as
// its standard input and waits for it, with the wait window shown meanwhile.
// Says "Backup Restaurado !" only when the client ended well; otherwise shows what
// it reported. True when restored.
bool RestauraBackup(const PainelManutencao& painel = {}, QWidget* parent = nullptr);

// The dump of the configured database into arquivoBackup(); a dump that fails
// leaves no file. True when written.
bool GeraBackup(const PainelManutencao& painel = {}, QWidget* parent = nullptr);

} // namespace schema
