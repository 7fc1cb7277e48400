#pragma once

#include <QString>

namespace platform {

// Paths the system writes as Windows paths ("C:\ACBrMonitorPLUS\ENT\", "C:\ESPERA.TXT").
// A drive letter maps to a folder under the drives root ("C:" -> <root>/c) and
// backslashes become slashes. On Windows the path is kept as written unless a
// drives root was given explicitly, so an installation keeps its real C:\ paths.
QString caminho(const QString& windowsPath);
// The same mapping under a given root (a folder of this system, or a Windows-style one).
QString caminhoSobRaiz(const QString& windowsPath, const QString& raiz);

// The drives root given explicitly: by a test, by KORVANTO_DRIVES or by the
// installation setting RAIZ_DRIVES, in that order; empty when none was given.
QString raizDrivesExplicita();
// The explicit root, or the default under the user's data folder.
QString raizDrives();
void setRaizDrives(const QString& folder);   // tests; empty: back to the ones above

// The folder where the program writes files of its own (spool files, a first
// UNIDADE.TXT): the user's data folder, writable by a standard user even when
// the program folder is not (KORVANTO_DADOS names another one).
QString pastaDados();
void setPastaDados(const QString& folder);   // tests

// Reduces a file name that comes from outside data to a plain base name:
// no folders, no "..", no drive, no characters a file system refuses.
QString nomeBaseSeguro(const QString& name);

// The folder the program runs from.
QString pastaPrograma();
void setPastaPrograma(const QString& folder);  // tests

} // namespace platform
