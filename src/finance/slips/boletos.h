#pragma once

#include <QString>
#include <QStringList>

namespace finance::slips {

// The slip rows of a firm lie in one of two tables: BOLETO2 for the firm whose
// code is "1", BOLETO for every other firm (an empty code included).
QString TabelaBoletos(const QString& codigoEmpresa);
// The firm code of a firm list entry written as code, " - ", name: the text
// before the first "-", trimmed; empty when there is no "-" or it comes first.
QString CodigoEmpresaDaEntrada(const QString& entrada);

// The banks of the slip configuration, in the order both windows list them.
const QStringList& BancosBoleto();

// The selection marks (selecao) are the same for every workstation; each mark
// the program writes records the workstation that wrote it (selecao_terminal),
// and the program clears and reads only the marks of its own workstation.
//
// Empties the marks of this workstation in the table (and those no
// workstation owns, which the program would otherwise never clear).
void LimpaSelecaoBoletos(const QString& tabela);
// Marks ("X") or unmarks (empty) the slip of the receivable for this
// workstation. Unmarking touches only a mark of this workstation.
void MarcaBoleto(const QString& tabela, qlonglong idPedido, bool marca);
// Marks every listed receivable's slip in one transaction.
void MarcaBoletos(const QString& tabela, const QList<qlonglong>& idsPedido);
// The SELECT expression of the mark as this workstation sees it: the mark
// when this workstation wrote it, else empty. Its one value is the
// workstation's name (core::NomeComputador()).
QString ExpressaoMarcaDoTerminal();

} // namespace finance::slips
