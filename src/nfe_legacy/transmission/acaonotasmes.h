#pragma once

#include <QObject>

class QLineEdit;
class QPushButton;

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

namespace nfe_legacy::transmission {

class LayoutAcoesNotaFisc;

// "GERAR NOTAS MES" of the frame "Ações" of tab 1: the password box it opens,
// the run that writes the own firm's monthly service notes for the customers
// chosen in FRMCLIENTESPARANOTA. Lives as long as the window.
class AcaoNotasMes : public QObject {
    Q_OBJECT
public:
    explicit AcaoNotasMes(nfe_legacy::entry::FrmNotaFisc& form);

    void CMDNOTASMES_Click();
    // The frame's two layouts: the password box hidden (the button's top at
    // 720 twips) or shown.
    void mostraSenha(bool mostra);
    bool senhaAberta() const;
    void GeraNotasMes();

    QPushButton* CMDNOTASMES = nullptr;
    QLineEdit* TXTSENHANOTASMES = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    nfe_legacy::entry::FrmNotaFisc& m_form;
    LayoutAcoesNotaFisc* m_layout = nullptr;
};

// The window's action of this name (made by the transmission side's montaAbas).
void InstalaAcaoNotasMes(nfe_legacy::entry::FrmNotaFisc& form);

} // namespace nfe_legacy::transmission
