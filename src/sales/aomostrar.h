#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace sales {

// Work handed to a form opened from another one (show this record): run when
// the form is first shown, so only after the rights gate let the operator in
// and the form's own start ran; never for a refused operator.
class AoMostrar : public QObject {
public:
    static void instala(QWidget* form, std::function<void()> acao);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    AoMostrar(QObject* form, std::function<void()> acao);
    std::function<void()> m_acao;
};

} // namespace sales
