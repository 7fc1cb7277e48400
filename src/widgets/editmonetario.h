#pragma once

#include <QLineEdit>

namespace core {

// The money edit box: an amount with a decimal comma. While it has the focus
// it holds the amount without thousands dots ("1234,5"); typing "." gives the
// decimal comma; only digits, one comma and a leading "-" get in, by key or by
// paste (a pasted "R$ 1.234,56" or "1234.56" becomes "1234,56"). Leaving it
// shows the amount with its decimals and thousands dots ("1.234,50"); an empty
// or unreadable box shows zero ("0,00").
class EditMonetario : public QLineEdit {
    Q_OBJECT
public:
    explicit EditMonetario(QWidget* parent = nullptr);

    int CasasDecimais() const { return m_casas; }
    void setCasasDecimais(int casas);

    QString Text() const { return text(); }
    // Any amount text; shown formatted unless the box has the focus.
    void setText(const QString& texto);

    // The amount of the box formatted with its decimals ("1.234,56").
    QString textoFormatado() const;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int m_casas = 2;
};

} // namespace core
