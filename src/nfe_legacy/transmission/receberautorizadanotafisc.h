#pragma once

#include <QString>

class QWidget;

namespace nfe::transmission {
class NotaNFe;
}

// The receivables of the older NF-e path: those posted when the run records a
// note as authorised, and the move of a cancelled note's receivables into
// CONTAS_EXCLUIDAS_BACKUP.
namespace nfe_legacy::transmission {

struct DadosNFeControle;

// Posts the receivables of a note the run has just recorded "AUTORIZADO",
// when the installation's NFE_LANCA_CONTAS_RECEBER: is "S": the sales-CFOP
// check of the items (the question, CFOP_NOTA), then one CONTAS_RECEBER row
// per installment of the note, or one due in 30 days; all of a note's rows,
// and the CFOPs it added, in one transaction. The note row and the arrays
// are the run's for this note. The value of each row is the note's total
// (which holds its ST) and the services of the call it came from; COR_EMI is
// the note's emitter. A failure leaves none of the note's rows nor its new
// CFOPs, is shown and ends the posting: the run goes on (nothing is raised).
void LancaContasReceberNotaFisc(QWidget* pai, const nfe::transmission::NotaNFe& nota, const DadosNFeControle& dados);

// Moves the receivables of a cancelled note (COR_NF = series as 3 digits and
// number as 9, COR_EMI = the emitter's EMP_COD) into CONTAS_EXCLUIDAS_BACKUP,
// made first when missing: copy and delete in one transaction. A failure
// rolls back, leaves every row where it was and is shown; the answer says
// whether the rows moved (no row to move is a move). A column of
// CONTAS_RECEBER the backup lacks stops the move when one of the rows holds
// something in it; a code the backup already keeps goes in under a new one.
// Call it outside a transaction (the backup's creation commits).
bool MoveContasReceberNotaFisc(QWidget* pai, const QString& emitente, const QString& codigoNota);

} // namespace nfe_legacy::transmission
