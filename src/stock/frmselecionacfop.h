#pragma once

#include <QDialog>

class QLabel;

namespace core {
class Grade;
}

namespace stock {

// "SELEÇÃO DE CFOP": the entry and sale CFOP pairs of the conversion rules
// that fit an item, put in its grid by the stock entry window that opens it.
// A double click or Enter on a rule hands its pair to that window
// (CFOPENTSELEC, CFOPSAISELEC) and closes; Esc, or the window's close button,
// empties both and closes.
class FrmSelecionaCfop : public QDialog {
    Q_OBJECT
public:
    explicit FrmSelecionaCfop(QWidget* parent = nullptr);

    // Set: a choice closes the picker without handing anything over.
    bool cadastro = false;

    core::Grade* GRID = nullptr;
    QLabel* LBLCFOP = nullptr;

protected:
    void reject() override;

private:
    void escolhe();
};

} // namespace stock
