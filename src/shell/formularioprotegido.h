#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

namespace shell {

// The base of every form that the rights gate protects. A form builds its
// widgets in its constructor, where it also declares its protected controls
// (protege); nothing there reads or writes data. Its own load code goes in
// carrega(), which runs only once the operator's right to the form is known:
//   1. the form and its declared controls are registered for the operator;
//   2. the right to the form is checked (through the gate);
//   3. the control rights are applied;
//   4. carrega().
// A refused operator never reaches step 3, so no load code of the form runs.
class FormularioProtegido : public QDialog {
    Q_OBJECT
public:
    // The gate's way in: false (and nothing of the form's own code run) when refused.
    bool abrePeloPortao(bool silencioso);
    // A form opened without the gate (from another form): steps 1, 3 and 4.
    void abreSemPortao();
    bool carregado() const { return m_carregado; }
    // Work handed to the form by the one opening it (show this record): run
    // once, right after the form's own load, so never for a refused operator;
    // at once when the form is already loaded.
    void depoisDeCarregar(std::function<void()> acao);

protected:
    explicit FormularioProtegido(QWidget* parent = nullptr);
    // Declares a control whose use the rights decide; propriedade as in
    // RegistraControlesModulo ("CAPTION", "TEXT", "TOOLTIPTEXT").
    void protege(QObject* controle, const QString& propriedade);
    // The form's own load.
    virtual void carrega() {}
    void showEvent(QShowEvent* ev) override;

private:
    struct Protegido {
        QPointer<QObject> controle;
        QString propriedade;
    };
    void registraControles();
    void aplicaPermissoes();
    void terminaCarga();
    QList<Protegido> m_protegidos;
    bool m_carregado = false;
    QList<std::function<void()>> m_depoisDeCarregar;
};

} // namespace shell
