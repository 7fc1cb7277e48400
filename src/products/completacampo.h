#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace products {

// The first value of tabela.coluna, in no particular order, that begins with
// the text (apostrophes left out, "%", "_" and "\" only themselves); empty
// when none does or the text holds a character the tables cannot.
QString PrimeiroValorQueComeca(const QString& tabela, const QString& coluna, const QString& texto);

// Completion of a box from earlier values of a column: each edit of the
// operator offers the first value that begins with the text, the caret where
// it was and the rest selected, so that typing on replaces it. Backspace over
// the offered rest removes it without offering it again at once; Delete with a
// selection that does not start the text empties the box. The suppression
// flag may be shared by several boxes of one form. Owned by the box.
class CompletaCampo : public QObject {
    Q_OBJECT
public:
    static CompletaCampo* liga(QLineEdit* caixa, const QString& tabela, const QString& coluna, bool* suprime,
                               bool trataTeclas = true);
    // The completion step itself (also run after the Backspace handling).
    void completa();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    CompletaCampo(QLineEdit* caixa, const QString& tabela, const QString& coluna, bool* suprime, bool trataTeclas);
    QLineEdit* m_caixa;
    QString m_tabela;
    QString m_coluna;
    bool* m_suprime;
    bool m_trataTeclas;
};

} // namespace products
