#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace core {

// One wrapped text or masked box: Enter moves on, the focus colours (type
// "NORMAL") and the phone ("TELEFONE") and date ("DATA") typing aids. "CPF",
// "CNPJ" and "CPF_CNPJ" are accepted types without aids of their own.
class cControles : public QObject {
    Q_OBJECT
public:
    explicit cControles(QObject* parent = nullptr);
    ~cControles() override;

    QString tipoTratamento;
    QWidget* ClControl() const { return m_texto; }
    QWidget* clControlMask() const { return m_mascara; }

    void CriaControle(QWidget* controle);
    void AddControle(QWidget*) {}
    // The typing rules; the key code goes in and out (0: the key is dropped).
    void KeyPress(QWidget* controle, int& KeyAscii);
    void Change(QWidget* controle);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void escreve(QWidget* controle, const QString& texto, bool comFlag);
    void solta();

    QPointer<QWidget> m_texto;
    QPointer<QWidget> m_mascara;
    QPointer<QWidget> m_atual;
    bool m_alterando = false;
    bool m_editouNaTecla = false;
};

// The collection of wrappers, from 1.
class cObjetos {
public:
    // Type codes: 1 "NORMAL", 2 "TELEFONE", 3 "DATA"; any other leaves the type empty.
    cControles* AddObjeto(QWidget* controle, int tipo);
    int Count() const { return int(m_itens.size()); }
    cControles* Item(int i) const { return m_itens.value(i - 1).get(); }
private:
    QList<std::shared_ptr<cControles>> m_itens;
};

// Gives a whole form the standard field behaviour: every text and masked box
// of the form becomes a "NORMAL" wrapper with the font size
// TamanhoFonteTextBox ("8" when empty). Controls are the form's descendants
// that have an object name of their own; the parts inside composite widgets
// (a combo's edit, a grid's scroll bars) are not controls. A box wrapped here
// takes no ComportamentoCampo as well: both would move the focus on Enter.
class cMapeiaForm : public QObject {
    Q_OBJECT
public:
    explicit cMapeiaForm(QObject* parent = nullptr);
    ~cMapeiaForm() override;

    int contaObj = 0;
    QString TamanhoFonteTextBox;
    cObjetos* Obj();

    void mapeia(QWidget* form);
    // Empties every text box; masked boxes lose their mask and their text.
    void LimpaTextBox();
    QWidget* controle(int i) const { return m_controles.value(i - 1); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void libera();

    QPointer<QWidget> m_form;
    QList<QPointer<QWidget>> m_controles;
    std::unique_ptr<cObjetos> m_obj;
};

} // namespace core
