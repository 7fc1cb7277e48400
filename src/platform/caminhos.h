#pragma once

#include <QString>

namespace platform {

// Paths the system writes as Windows paths ("C:\ACBrMonitorPLUS\ENT\", "C:\ESPERA.TXT").
// On Windows the path is kept as written. Elsewhere a drive letter maps to a
// folder under the drives root ("C:" -> <root>/c) and backslashes become slashes.
QString caminho(const QString& windowsPath);

QString raizDrives();
void setRaizDrives(const QString& folder);   // empty: the default under the user's data folder

// Reduces a file name that comes from outside data to a plain base name:
// no folders, no "..", no drive, no characters a file system refuses.
QString nomeBaseSeguro(const QString& name);

// The folder the program runs from.
QString pastaPrograma();
void setPastaPrograma(const QString& folder);  // tests

} // namespace platform
