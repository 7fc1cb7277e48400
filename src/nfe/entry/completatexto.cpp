/*
 * Completes the text of a line edit with a stored value that starts with it, leaving the added
 * part selected so that further typing replaces it. CompletaTexto answers a change of the text and
 * TeclaCompletaTexto a key press; they share the caller's suprime flag, which the key handler
 * raises and the next change lowers.
 */
#include "completatexto.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/registros.h"

#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

namespace nfe::entry {

void CompletaTexto(QLineEdit* caixa, const QString& coluna, const QString& tabela, bool& suprime)
{
    // The box's own changes below come back here: they are not completed again.
    static bool completando = false;
    if (completando)
        return;
    // Tested before the empty text, so that a Backspace which empties the box uses the flag up too
    // and the next typed letter is completed.
    if (suprime) {
        suprime = false;
        return;
    }
    if (caixa->text().isEmpty())
        return;
    // Lowers the flag again on every return below.
    QScopedValueRollback guarda(completando, true);
    QString texto = caixa->text();
    if (texto.contains(QLatin1Char('\''))) {
        // The caret moves left by the apostrophes removed before it: in "D'A" with the caret at 3,
        // it ends at 2.
        const int cursor = caixa->cursorPosition();
        const int antes = int(texto.left(cursor).count(QLatin1Char('\'')));
        texto.remove(QLatin1Char('\''));
        caixa->setText(texto);
        caixa->setCursorPosition(cursor - antes);
        if (texto.isEmpty())
            return;
    }
    // Column and table names cannot be bound as parameters and go into the SQL text, so they are
    // checked before it is built.
    core::verificaIdentificador(coluna, QStringLiteral("coluna"));
    core::verificaIdentificador(tabela, QStringLiteral("tabela"));
    core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE ?%3 LIMIT 1")
                                                           .arg(coluna, tabela, core::ClausulaEscape()),
                                                       {core::escapaLike(texto) + QLatin1Char('%')});
    if (r.eof())
        return;
    const QString achado = r.texto(0);
    // Read before setText, which moves the caret to the end.
    const int cursor = std::min(caixa->cursorPosition(), int(achado.size()));
    caixa->setText(achado);
    // The caret stays where it was, with the proposed tail selected after it.
    caixa->setCursorPosition(int(caixa->text().size()));
    // With "VE" typed and "VENDA" found, the caret goes to 5 and back 3, selecting "NDA" and
    // resting at 2.
    caixa->cursorBackward(true, int(caixa->text().size()) - cursor);
}

bool TeclaCompletaTexto(QLineEdit* caixa, int tecla, bool& suprime)
{
    if (!caixa->hasSelectedText())
        return false;
    const int caret = caixa->selectionStart();
    // The flag is raised before setText because slots on the change signal run inside that call;
    // raised later, the cut text would be completed again.
    if (tecla == Qt::Key_Backspace) {
        // A selection ends after the caret, so the text does change.
        suprime = true;
        const QString antes = caixa->text().left(caret);
        caixa->setText(antes);
        caixa->setCursorPosition(int(antes.size()));
        return true;
    }
    // No flag is needed here, since CompletaTexto leaves an empty box alone. With the selection
    // starting at 0 the key stays unused and the box handles it.
    if (tecla == Qt::Key_Delete && caret > 0) {
        caixa->clear();
        return true;
    }
    return false;
}

} // namespace nfe::entry
