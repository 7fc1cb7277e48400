#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;
namespace core {
class Grade;
}

namespace nfe::transmission {

// What the actions on issued notes read of the NF-e window: the transmitted-notes
// list and the issuer shown on its labels.
struct NotasEmitidas {
    core::Grade* grade = nullptr;   // gridtransmitidas: "SELEC", "CÓDIGO", "DT. EMISS", "SITUAÇÃO", ...
    QString cnpj;                   // the emitter labels, as shown
    QString nome;
    QWidget* pai = nullptr;
    // Refills the transmitted list (first page) and the not-transmitted list.
    std::function<void()> atualizaListas;
};

// The data rows of the list (1 to Rows - 2) whose "SELEC" cell is "X".
QList<int> LinhasMarcadas(const core::Grade& grade);

} // namespace nfe::transmission
