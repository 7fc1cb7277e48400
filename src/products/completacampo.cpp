/*
 * Offers the rest of a value while the operator types, by looking up the first stored value with
 * the same beginning. An edit signal leads to completa, which queries and rewrites the box; the
 * key filter handles Backspace and Delete before the box sees them. The two paths meet in the
 * suppression flag, which skips exactly one completion.
 */
#include "completacampo.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/cp1252.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace products {

// Table and column names cannot be bound as parameters and are placed in the SQL text, so they are
// checked first; the typed text is bound.
QString PrimeiroValorQueComeca(const QString& tabela, const QString& coluna, const QString& texto)
{
    core::verificaIdentificador(tabela, QStringLiteral("tabela"));
    core::verificaIdentificador(coluna, QStringLiteral("coluna"));
    const QString parte = QString(texto).remove(u'\'');
    if (parte.isEmpty())
        return {};
    for (QChar c : parte)
        if (!core::cabeEmCp1252(c) || c.isNull())
            return {};
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE ?%3 LIMIT 1").arg(coluna, tabela, core::ClausulaEscape()),
        {core::escapaLike(parte) + u'%'});
    return r.eof() ? QString() : r.texto(0);
}

CompletaCampo::CompletaCampo(QLineEdit* caixa, const QString& tabela, const QString& coluna, bool* suprime,
                             bool trataTeclas)
    : QObject(caixa)
    , m_caixa(caixa)
    , m_tabela(tabela)
    , m_coluna(coluna)
    , m_suprime(suprime)
    , m_trataTeclas(trataTeclas)
{
}

// The box is the parent and deletes this object. The flag is only pointed to, so it must outlive
// the box's use.
CompletaCampo* CompletaCampo::liga(QLineEdit* caixa, const QString& tabela, const QString& coluna, bool* suprime,
                                   bool trataTeclas)
{
    auto* c = new CompletaCampo(caixa, tabela, coluna, suprime, trataTeclas);
    connect(caixa, &QLineEdit::textEdited, c, [c] { c->completa(); });
    if (trataTeclas)
        caixa->installEventFilter(c);
    return c;
}

// Bound to textEdited, which setText does not emit, so writing the completed value does not start
// another completion.
void CompletaCampo::completa()
{
    if (m_suprime && *m_suprime) {
        *m_suprime = false;
        return;
    }
    const QString texto = m_caixa->text();
    if (texto.isEmpty())
        return;
    const QString valor = PrimeiroValorQueComeca(m_tabela, m_coluna, texto);
    if (valor.isEmpty())
        return;
    // Typing "Ca" with "Camisa" found gives caret 2: the selection starts at 6 with length -4,
    // leaving the caret at 2 and "misa" selected.
    const int caret = qMin(m_caixa->cursorPosition(), int(valor.size()));
    m_caixa->setText(valor);
    // The caret back where it was, the rest of the value selected.
    m_caixa->setSelection(int(valor.size()), caret - int(valor.size()));
}

bool CompletaCampo::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_caixa && evento->type() == QEvent::KeyPress && m_trataTeclas) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Backspace && m_caixa->hasSelectedText()) {
            if (m_suprime)
                *m_suprime = true;
            m_caixa->setText(m_caixa->text().left(m_caixa->selectionStart()));
            m_caixa->setCursorPosition(int(m_caixa->text().size()));
            completa();   // the change the cut makes: it only clears the flag
            return true;
        }
        // A selection from position 0 is left to the box's normal Delete.
        if (k->key() == Qt::Key_Delete && m_caixa->hasSelectedText() && m_caixa->selectionStart() > 0) {
            m_caixa->clear();
            return true;
        }
    }
    return QObject::eventFilter(objeto, evento);
}

} // namespace products
