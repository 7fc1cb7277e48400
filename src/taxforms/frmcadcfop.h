#pragma once

#include <QDialog>

class QLineEdit;

namespace core {
class Grade;
}

namespace taxation {

// The sale CFOPs (CFOP_NOTA): the notes whose CFOP stands here post their
// receivables. Listed, added by Enter, deleted by a double-click.
class FrmCadCfop : public QDialog {
    Q_OBJECT
public:
    explicit FrmCadCfop(QWidget* parent = nullptr);

    void ListaCfops();
    void txtcfop_Enter();
    void gridcfop_DblClick();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    QLineEdit* m_txtcfop;
    core::Grade* m_gridcfop;
};

} // namespace taxation
