#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QEvent;
class QObject;

namespace core {
class Grade;
}

namespace finance::slips {

// A key press of Return or of the keypad's Enter.
bool EnterNoEvento(const QEvent* ev);

// A date as the slip grids show it: dd/MM/yyyy; empty for no date (a date
// column without a date holds the zero date).
QString DataDaGradeBoletos(const QVariant& valor);

// Creates the folder, given as the system writes it, when it does not exist.
void CriaPastaBoletos(const char* windows);

// A double click on the grid's rows: the clicked row becomes the grid's row.
// True when the event was one (the caller then acts on the row and eats it).
bool DuploCliqueNaGrade(core::Grade* grade, const QObject* obj, const QEvent* ev);

// An address a message can carry: no control character (a CR LF would start
// a header of its own) and no longer than an address can be.
bool EnderecoEnviavel(const QString& endereco);

// The PDFs of one slip waiting in the slip folder (PastaPdfBoletos): the file
// names, in name order, that begin with the slip's id and " - " (a longer
// number holding the id, or the payer's code, is another slip's) and end in
// ".pdf" in any case.
QStringList PdfsDoBoleto(const QString& id);

// Attaches each of those PDFs of the slip folder to the message being made.
void AnexaPdfsDoBoleto(const QStringList& arquivos);

// Moves the mailed PDFs of the slip folder to the folder given as the system
// writes it: each copied over any file of its name, and removed from the slip
// folder only once copied.
void MovePdfsEnviados(const QStringList& arquivos, const char* enviados);

} // namespace finance::slips
