/*
 * Turns any amount text into one formatted form and guards what is typed into the box.
 * textoFormatado() reads the box's own text back as a number, so that text is the only store of
 * the amount. The validator rewrites input only while the box has the focus, and the focus events
 * switch between the two forms.
 */
#include "editmonetario.h"

#include "core/conversoes.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QValidator>

namespace core {

namespace {

// Keeps the box's text an amount being typed: digits, one decimal comma with
// at most `casas` decimals, an optional leading "-".
class ValidadorMonetario : public QValidator {
public:
    ValidadorMonetario(const int& casas, QWidget* caixa) : QValidator(caixa), m_casas(casas), m_caixa(caixa) {}

    State validate(QString& entrada, int& posicao) const override
    {
        if (!m_caixa->hasFocus())
            return Acceptable;       // the formatted amount the box shows when left
        const QString antes = entrada;
        QString t = entrada;
        t.remove(QStringLiteral("R$")).remove(u' ').remove(QChar(0xA0));
        // One dot with no comma is taken as the decimal point, so "1.234" becomes "1,234" and is
        // refused at two decimals; "1.234.567" has two dots and becomes "1234567".
        if (t.contains(u',')) {
            t.remove(u'.');                          // thousands dots of a pasted amount
        } else if (t.count(u'.') == 1) {
            t.replace(u'.', u',');                   // the decimal key, or the SQL form
        } else {
            t.remove(u'.');
        }
        static const QRegularExpression forma(QStringLiteral("^-?\\d*(,\\d*)?$"));
        if (!forma.match(t).hasMatch())
            return Invalid;
        const qsizetype virgula = t.indexOf(u',');
        if (virgula >= 0 && t.size() - virgula - 1 > m_casas)
            return Invalid;
        if (t != antes) {
            // The cursor moves back by the number of characters removed: at 11, after "R$
            // 1.234,56", it lands on 7 in "1234,56".
            posicao = qBound(0, int(posicao - (antes.size() - t.size())), int(t.size()));
            entrada = t;
        }
        return Acceptable;
    }

private:
    // A reference to the box's own field, so setCasasDecimais applies to the next key without a
    // new validator.
    const int& m_casas;
    const QWidget* m_caixa;
};

} // namespace

EditMonetario::EditMonetario(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLineEdit::setText(textoFormatado());
    setValidator(new ValidadorMonetario(m_casas, this));
}

void EditMonetario::setCasasDecimais(int casas)
{
    m_casas = qBound(0, casas, 10);
    if (!hasFocus())
        QLineEdit::setText(textoFormatado());
}

QString EditMonetario::textoFormatado() const
{
    return LeNumeroTelaOuSql(text()).value_or(Decimal()).formata(m_casas);
}

void EditMonetario::setText(const QString& texto)
{
    QString t = LeNumeroTelaOuSql(texto).value_or(Decimal()).formata(m_casas);
    QLineEdit::setText(hasFocus() ? t.remove(u'.') : t);
}

void EditMonetario::focusInEvent(QFocusEvent* e)
{
    const QString semPontos = textoFormatado().remove(u'.');
    if (semPontos != text())
        QLineEdit::setText(semPontos);
    QLineEdit::focusInEvent(e);
    selectAll();
}

void EditMonetario::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // hasFocus() is already false here, so the validator lets the thousands dots through.
    QLineEdit::setText(textoFormatado());
}

} // namespace core
