#pragma once

#include <QDateTime>
#include <QString>

namespace core {
class Conexao;
}

namespace finance::payables {

// What a deletion of a launch did.
enum class ExclusaoPagar {
    Excluida,      // its open installments are marked deleted
    NaoEncontrada, // no installment has that code
    Paga,          // a paid launch of a single link (or nothing open left): nothing changed
};

// Deletes the launch of the installment with that code, in one transaction
// under the payables lock: each of its installments still open gets the status
// "E" and the deletion stamp, and loses its group link; paid ones keep both.
// The installments are those of the same CON_LOG (a row with an empty log is
// deleted alone, by its code); a launch the window loaded with paid
// installments (comPagas) takes its group's links instead, and with a single
// link nothing is deleted.
ExclusaoPagar ExcluiContaPagar(core::Conexao& cx, const QString& codigo, bool comPagas, const QDateTime& agora);

} // namespace finance::payables
