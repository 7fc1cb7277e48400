/*
 * Implements a line edit that holds its text to a mask. While a mask is set the text has one
 * character per position: the literal, an accepted character, or the prompt for a gap. setMask
 * parses the mask into m_posicoes; typed characters then go through digita, pasted and assigned
 * text through encaixa, and deletions put prompts back instead of shortening the text. The results
 * reach the base class through mostra. Without a mask the box edits like a plain QLineEdit.
 */
#include "mascara.h"

#include "core/erros.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

namespace core {

MascaraEdit::MascaraEdit(QWidget* parent) : QLineEdit(parent) {}

MascaraEdit::MascaraEdit(const QString& mascara, QWidget* parent) : QLineEdit(parent) { setMask(mascara); }

// A backslash makes the next character a literal: "\A#" is a literal A followed by a digit
// position. A backslash at the very end stands for itself.
QVector<MascaraEdit::Posicao> MascaraEdit::analisa(const QString& mascara)
{
    static const QString marcadores = QStringLiteral("#9?Aa&C");
    QVector<Posicao> r;
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        if (c == u'\\' && i + 1 < mascara.size())
            r.append({true, mascara[++i]});
        else
            r.append({!marcadores.contains(c), c});
    }
    return r;
}

bool MascaraEdit::aceita(const Posicao& p, QChar c) const
{
    // The prompt is refused whatever the marker, because in the text it means an empty position.
    if (p.literal || c == m_prompt)
        return false;
    switch (p.caractere.unicode()) {
    // isDigit also accepts digits of other scripts; the bound of 128 keeps to 0 to 9.
    case u'#': return c.isDigit() && c.unicode() < 128;
    case u'9': return (c.isDigit() && c.unicode() < 128) || c == u' ';
    case u'?': return c.isLetter();
    case u'A': return c.isLetterOrNumber();
    case u'a': return c.isLetterOrNumber() || c == u' ';
    default: return c.unicode() >= 32 && c.unicode() != 127;
    }
}

bool MascaraEdit::opcional(const Posicao& p) const
{
    return !p.literal && (p.caractere == u'9' || p.caractere == u'a' || p.caractere == u'C');
}

QString MascaraEdit::textoVazio() const
{
    QString t;
    for (const Posicao& p : m_posicoes)
        t += p.literal ? p.caractere : m_prompt;
    return t;
}

// True for a text already in full masked form. With mask "##/##" and prompt "_", "12/__" fits
// while "12" and "1234" do not.
bool MascaraEdit::cabe(const QString& texto) const
{
    if (texto.size() != m_posicoes.size())
        return false;
    for (int i = 0; i < m_posicoes.size(); ++i) {
        const Posicao& p = m_posicoes[i];
        if (p.literal ? texto[i] != p.caractere : (texto[i] != m_prompt && !aceita(p, texto[i])))
            return false;
    }
    return true;
}

// Lays texto over base from inicio, stepping over literals or matching them: for "##/##" both
// "1234" and "12/34" give "12/34". It is all or nothing: one character that does not fit, or one
// too many, returns nullopt. base must be as long as the mask.
std::optional<QString> MascaraEdit::encaixa(const QString& base, int inicio, const QString& texto, int* fim) const
{
    QString r = base;
    int p = inicio;
    const int n = int(m_posicoes.size());
    for (QChar c : texto) {
        for (;;) {
            if (p >= n)
                return std::nullopt;
            const Posicao& pos = m_posicoes[p];
            if (pos.literal) {
                ++p;
                if (c == pos.caractere)
                    break;          // the literal itself, typed along
                continue;
            }
            if (aceita(pos, c) || c == m_prompt) {
                r[p++] = c;
                break;
            }
            return std::nullopt;
        }
    }
    // Moves the end past literals to where typing goes on: after "12" in "##/##" fim is 3, not 2.
    while (p < n && m_posicoes[p].literal)
        ++p;
    if (fim)
        *fim = p;
    return r;
}

void MascaraEdit::mostra(const QString& texto, int cursor)
{
    // Skipping an equal text avoids resetting the undo history. The cursor is set last because
    // setText moves it to the end.
    if (texto != text())
        QLineEdit::setText(texto);
    setCursorPosition(cursor);
}

void MascaraEdit::setMask(const QString& mascara)
{
    const QString atual = text();
    m_mascara = mascara;
    m_posicoes = analisa(mascara);
    // A drop would be inserted by the base class without regard to the mask.
    setAcceptDrops(m_posicoes.isEmpty());
    if (m_posicoes.isEmpty())
        return;
    if (cabe(atual)) {
        mostra(atual, 0);
        return;
    }
    // Text that does not match is fitted again, "1234" becoming "12/34" under "##/##"; if that
    // fails it is discarded and the empty mask is shown.
    const auto encaixado = atual.isEmpty() ? std::nullopt : encaixa(textoVazio(), 0, atual, nullptr);
    mostra(encaixado.value_or(textoVazio()), 0);
}

void MascaraEdit::setPromptChar(QChar c)
{
    if (c == m_prompt || c.isNull())
        return;
    QString t = text();
    // Compares with the old prompt, so m_prompt changes after this loop. A literal that happens to
    // equal the prompt is left alone.
    for (int i = 0; i < m_posicoes.size() && i < t.size(); ++i)
        if (!m_posicoes[i].literal && t[i] == m_prompt)
            t[i] = c;
    m_prompt = c;
    if (!m_posicoes.isEmpty())
        mostra(t, cursorPosition());
}

// An empty text shows the empty mask, a fully masked one is taken as it is, and a raw one is
// fitted. A misfit throws Erro with the box unchanged, so callers must be ready to catch it.
void MascaraEdit::setText(const QString& texto)
{
    if (m_posicoes.isEmpty()) {
        QLineEdit::setText(texto);
        return;
    }
    if (texto.isEmpty()) {
        mostra(textoVazio(), 0);
        return;
    }
    if (cabe(texto)) {
        mostra(texto, 0);
        return;
    }
    if (const auto r = encaixa(textoVazio(), 0, texto, nullptr)) {
        mostra(*r, 0);
        return;
    }
    throw Erro(tr("Valor de propriedade inválido: \"%1\" não cabe na máscara \"%2\".").arg(texto, m_mascara));
}

// Drops literals and gaps, so "12/3_" gives "123". Gaps in the middle close up, and the positions
// cannot be recovered from the result.
QString MascaraEdit::ClipText() const
{
    if (m_posicoes.isEmpty())
        return text();
    const QString t = text();
    QString r;
    for (int i = 0; i < m_posicoes.size() && i < t.size(); ++i)
        if (!m_posicoes[i].literal && t[i] != m_prompt)
            r += t[i];
    return r;
}

int MascaraEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

// Moving the cursor drops the selection, so set the start before the length.
void MascaraEdit::setSelStart(int inicio)
{
    setCursorPosition(qBound(0, inicio, int(text().size())));
}

void MascaraEdit::setSelLength(int tamanho)
{
    const int inicio = SelStart();
    setSelection(inicio, qBound(0, tamanho, int(text().size()) - inicio));
}

// Covers inicio up to but not including fim; literals stay and the length does not change.
void MascaraEdit::apagaPosicoes(QString& texto, int inicio, int fim) const
{
    for (int i = inicio; i < fim && i < m_posicoes.size(); ++i)
        if (!m_posicoes[i].literal)
            texto[i] = m_prompt;
}

// Edits the caller's copy, not the box, so input that is refused later leaves both text and
// selection as they were. Returns where the new input goes.
int MascaraEdit::apagaSelecao(QString& texto) const
{
    if (!hasSelectedText())
        return cursorPosition();
    apagaPosicoes(texto, selectionStart(), selectionStart() + int(selectedText().size()));
    return selectionStart();
}

void MascaraEdit::apagaIntervalo(int inicio, int fim)
{
    QString t = text();
    apagaPosicoes(t, inicio, fim);
    mostra(t, inicio);
}

// Overwrites instead of inserting. With "12/__" and the cursor at 2, "3" steps over the slash and
// gives "12/3_" with the cursor at 4; typing "/" there just moves past it. The first open position
// that refuses the character ends the search with a beep.
void MascaraEdit::digita(QChar c)
{
    QString t = text();
    int p = apagaSelecao(t);
    const int n = int(m_posicoes.size());
    bool aceito = false;
    while (p < n) {
        const Posicao& pos = m_posicoes[p];
        if (pos.literal) {
            if (pos.caractere == c) {
                aceito = true;       // the literal itself, typed along
                break;
            }
            ++p;
            continue;
        }
        if (aceita(pos, c)) {
            t[p] = c;
            aceito = true;
        }
        break;
    }
    if (!aceito) {
        QApplication::beep();
        return;
    }
    ++p;
    while (p < n && m_posicoes[p].literal)
        ++p;
    mostra(t, p);
}

bool MascaraEdit::colar(const QString& texto)
{
    if (m_posicoes.isEmpty()) {
        insert(texto);
        return true;
    }
    // Trimming keeps a line break or space copied along from making the whole paste fail.
    const QString limpo = texto.trimmed();
    QString base = text();
    int inicio = apagaSelecao(base);
    int fim = inicio;
    const auto r = encaixa(base, inicio, limpo, &fim);
    if (!r) {
        QApplication::beep();
        return false;
    }
    mostra(*r, fim);
    return true;
}

// With a mask, the base class receives just copying, selecting and cursor movement; its own
// editing would insert or remove characters and break the one-per-position rule.
void MascaraEdit::keyPressEvent(QKeyEvent* e)
{
    if (m_posicoes.isEmpty()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        colar(QApplication::clipboard()->text());
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        if (hasSelectedText()) {
            QApplication::clipboard()->setText(selectedText());
            apagaIntervalo(selectionStart(), selectionStart() + int(selectedText().size()));
        }
        return;
    }
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Backspace:
        if (hasSelectedText()) {
            apagaIntervalo(selectionStart(), selectionStart() + int(selectedText().size()));
        } else {
            // Looks left past literals: in "12/34" with the cursor at 3 it clears the 2, giving
            // "1_/34" with the cursor at 1.
            int p = cursorPosition() - 1;
            while (p >= 0 && m_posicoes[p].literal)
                --p;
            if (p >= 0)
                apagaIntervalo(p, p + 1);
        }
        return;
    case Qt::Key_Delete:
        if (hasSelectedText()) {
            apagaIntervalo(selectionStart(), selectionStart() + int(selectedText().size()));
        } else {
            // Looks right past literals, but the cursor goes back to where it was, since
            // apagaIntervalo moves it to the cleared position.
            const int cursor = cursorPosition();
            int p = cursor;
            while (p < m_posicoes.size() && m_posicoes[p].literal)
                ++p;
            if (p < m_posicoes.size()) {
                apagaIntervalo(p, p + 1);
                setCursorPosition(cursor);
            }
        }
        return;
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
        QLineEdit::keyPressEvent(e);
        return;
    default:
        break;
    }
    const QString t = e->text();
    if (!t.isEmpty() && t[0].unicode() >= 32 && t[0].unicode() != 127 && !(e->modifiers() & Qt::ControlModifier)) {
        for (QChar c : t)
            digita(c);
        return;
    }
    e->ignore();   // Enter, Esc and the form's own keys go on to the form
}

void MascaraEdit::inputMethodEvent(QInputMethodEvent* e)
{
    if (m_posicoes.isEmpty()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // Text composed by an input method arrives here without a key press, so it passes through
    // digita as well.
    for (QChar c : e->commitString())
        digita(c);
    e->accept();
}

void MascaraEdit::contextMenuEvent(QContextMenuEvent* e)
{
    if (m_posicoes.isEmpty()) {
        QLineEdit::contextMenuEvent(e);
        return;
    }
    // Replaces the standard menu, whose cut, delete and undo would act on the text without the
    // mask; pasting goes through colar.
    QMenu menu(this);
    QAction* copiar = menu.addAction(tr("Copiar"), this, &QLineEdit::copy);
    copiar->setEnabled(hasSelectedText());
    menu.addAction(tr("Colar"), this, [this] { colar(QApplication::clipboard()->text()); });
    menu.addAction(tr("Selecionar tudo"), this, &QLineEdit::selectAll);
    menu.exec(e->globalPos());
}

} // namespace core
