#pragma once

#include <QMap>
#include <QString>

class QComboBox;

namespace core {
class ErroBanco;
}

namespace taxation {

// What the conversion rule forms and the CFOP lists share.

// A statement refused by the table's key: the row another workstation added
// at the same moment as this one.
bool chaveDuplicada(const core::ErroBanco& erro);

// The user's firms into the combo, "EMP_COD - EMP_NOM" by name; nothing chosen.
void PreencheEmpresas(QComboBox* combo);

// Firm code to name, for the lists.
QMap<QString, QString> NomesDasEmpresas();

// The firm code of a combo text: the text before " - " (or the whole text),
// trimmed, as a plain number; ok is false (and the code empty) when that is
// not a whole number.
QString CodigoDaEmpresa(const QString& texto, bool* ok);

// "Empresa invalida, verifique."
QString MensagemEmpresaInvalida();

// The four-digit CFOP check of the boxes.
bool QuatroDigitos(const QString& texto);

} // namespace taxation
