#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QDialog;

namespace testsupport {

// Runs an outside program with an argument list and gives its standard output;
// a program that fails (unless aceitaFalha) or does not finish fails the test.
QByteArray rodaPrograma(const QString& programa, const QStringList& argumentos, bool aceitaFalha = false);

// Text of a PDF as pdftotext reads it (layout kept), one entry per page.
QStringList paginasPdf(const QString& pdf);
// What a print preview window shows, printed to the PDF arquivo and read back.
QString textoDaPrevia(QDialog* janela, const QString& arquivo);
// A file inside an .xlsx (a zip), as text.
QString parteDoXlsx(const QString& xlsx, const QString& parte);

} // namespace testsupport
