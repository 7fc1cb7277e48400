#pragma once

#include <QObject>

class QComboBox;
class QWidget;

namespace registers {

// The mobile-carrier combo of the registers (OPERADORA_CELULAR): filled with
// the listed carriers; leaving it with a carrier the table lacks asks
// "Operadora não localizada, deseja cadastrar ?". No empties the combo; Yes
// stores the text upper-cased under the first free code with status 'A',
// refills the list and shows the text as typed.
class ComboOperadora : public QObject {
    Q_OBJECT
public:
    // Owned by the combo; the rule runs when the combo loses the focus.
    static ComboOperadora* aplica(QComboBox* combo);

    // OPER_DESC of the rows with OPER_STATUS 'A', in the order the server gives them.
    void preenche();
    // The leaving rule.
    void confere();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    explicit ComboOperadora(QComboBox* combo);
    QComboBox* m_combo;
};

} // namespace registers
