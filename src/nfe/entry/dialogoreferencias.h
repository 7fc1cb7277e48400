#pragma once

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;

namespace core {
class Grade;
}

namespace nfe::entry {

// What the NF-e window's two dialogs of referenced documents share: fields in
// a frame over the "Adicionar", "Remover" and "Sair" buttons, a grid of the
// documents added, a line of keys under it; F2 adds and F3 clears the fields
// from any control, Esc closes; leaving a field for another control of the
// dialog checks it; a double click on a row takes the row back into the
// fields; closing, however it happens, stores the grid into the exchange
// array, without checking the field that loses the focus on the way out.
class DialogoReferencias : public QDialog {
    Q_OBJECT
public:
    void done(int r) override;

protected:
    explicit DialogoReferencias(QWidget* parent);

    // Each caption above its field, left to right on row 0 and 1 of the
    // frame's layout; the next free column.
    static int PoeCampos(QGridLayout* frame, std::initializer_list<std::pair<const char*, QWidget*>> campos);
    // The three buttons at the right of their row.
    QHBoxLayout* LinhaDeBotoes() const;
    // The dialog's keys on the left and "ESC-sair" on the right.
    static QHBoxLayout* LinhaDeTeclas(const QString& teclas);
    // The grid's columns, each aligned left (widths in twips), and its caption row.
    void MontaGrade(std::initializer_list<std::pair<const char*, int>> colunas);

    // What the buttons, the keys, the grid and the closing do in each dialog.
    struct Acoes {
        std::function<void()> adiciona;      // "Adicionar", F2
        std::function<void()> limpa;         // "Remover", F3
        std::function<void()> retomaLinha;   // a double click on a row
        std::function<void()> guarda;        // the grid into the array, at the closing
    };
    // Once every control exists: the dialog's keys and checks act from each,
    // and the buttons are wired.
    void Liga(Acoes acoes);

    // A refusal: the message, then the focus back on the field.
    void recusa(QWidget* campo, const QString& texto);

    virtual void saiuDoCampo(QWidget* campo) = 0;
    // A key of the dialog beyond F2 and F3; true when it acted.
    virtual bool teclaPropria(int tecla);
    // A key a field takes in its own way; true when it goes no further.
    virtual bool filtraTecla(QObject* objeto, QKeyEvent* tecla);

    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

    QPushButton* cmdAdicionar;
    QPushButton* cmdRemover;
    QPushButton* cmdSair;
    core::Grade* GRID;

private:
    bool teclaDoDialogo(int tecla);

    Acoes m_acoes;
    bool m_fechando = false;
    bool m_saindo = false;
};

} // namespace nfe::entry
