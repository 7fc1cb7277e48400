#pragma once

#include "core/mascara.h"

#include <QLineEdit>
#include <QVector>

namespace core {

// The masked edit box. Mask characters: "#" digit, "9" digit or blank, "?"
// letter, "A" letter or digit, "a" letter, digit or blank, "&" and "C" any
// character; "\" makes the next character literal; every other character is
// a literal ("(##)####-####", "##/##/####"). Text includes the literals and
// the prompt characters ("__/__/____" when empty), ClipText only what was
// typed. Typing overwrites the next position that accepts the character and
// skips literals; a character no position accepts is refused. Without a mask
// the box is a plain text box.
class MascaraEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MascaraEdit(QWidget* parent = nullptr);
    explicit MascaraEdit(const QString& mascara, QWidget* parent = nullptr);

    QString Mask() const { return m_mascara; }
    // Keeps the current text when it fits the new mask, else shows the empty
    // prompt. An empty mask keeps the text as it is.
    void setMask(const QString& mascara);
    QChar PromptChar() const { return m_prompt; }
    void setPromptChar(QChar c);

    QString Text() const { return text(); }
    // With a mask: "" shows the empty prompt; a text that fits the mask, or
    // whose characters fill its positions in order (literals may be left
    // out: "12012019" for "##/##/####"), is accepted; anything else raises
    // Erro and leaves the box as it was.
    void setText(const QString& texto);
    QString ClipText() const;
    // The text with the mask's literals and prompt characters, for any mask.
    QString textoVazio() const;

    int SelStart() const;
    void setSelStart(int inicio);
    int SelLength() const { return int(selectedText().size()); }
    void setSelLength(int tamanho);
    QString SelText() const { return selectedText(); }

    // Puts text as if pasted at the cursor; false (and nothing changes) when
    // some character fits no position.
    bool colar(const QString& texto);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    struct Posicao {
        bool literal = false;
        QChar caractere;      // the literal, or the placeholder's code
    };
    static QVector<Posicao> analisa(const QString& mascara);
    bool aceita(const Posicao& p, QChar c) const;
    bool opcional(const Posicao& p) const;
    std::optional<QString> encaixa(const QString& base, int inicio, const QString& texto, int* fim) const;
    bool cabe(const QString& texto) const;
    // The editable positions from inicio to fim become the prompt character.
    void apagaPosicoes(QString& texto, int inicio, int fim) const;
    // With a selection, its editable positions in texto become the prompt; the
    // selection's start, or the cursor when nothing is selected.
    int apagaSelecao(QString& texto) const;
    void apagaIntervalo(int inicio, int fim);
    void digita(QChar c);
    void mostra(const QString& texto, int cursor);

    QString m_mascara;
    QVector<Posicao> m_posicoes;
    QChar m_prompt = u'_';
};

} // namespace core
