#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace core {
class Conexao;
}

namespace finance::payables {

// What one run of the monthly bills did: the bills written, and the plan
// entries that make none (no supplier, no value or a day above 31), each as
// its code " - " description.
struct ContasMensais {
    int criadas = 0;
    QStringList puladas;
};

// The month's bills of the recurring-bill plan (mes as MM/YY), each entry's
// once: an entry whose bill of the month is in CONTAS (any status, any firm)
// or kept in CONTAS_PAGAR_EXCLUIDAS makes none, nor does a later entry of the
// same code. One transaction under the payables lock, so two workstations
// running it at once create each bill once; the bills in one insert. The log
// carries the operator's code and the moment agora.
ContasMensais GeraContasMensais(core::Conexao& cx, const QString& mes, const QString& operador, const QDateTime& agora);

// The description of a plan entry's bills: the code right-aligned in three,
// " - ", the description.
QString DescricaoMensalPagar(const QString& codigo, const QString& descricao);

} // namespace finance::payables
