#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {
class Conexao;
}

namespace helpdesk {

// The help questions: categories of three levels (PERGUNTA_SUB) and their
// numbered questions and answers (PERGUNTAS).

// Declared widths of the texts typed here.
inline constexpr int LarguraNivelAjuda = 100;
inline constexpr int LarguraPerguntaAjuda = 5000;

// The combos' lists, in upper case, empty values skipped: the distinct types
// ascending; the subtypes of a type ascending; the third levels of a subtype
// (under any type) descending.
QStringList NiveisAjuda1(core::Conexao& cx);
QStringList NiveisAjuda2(core::Conexao& cx, const QString& tipo);
QStringList NiveisAjuda3(core::Conexao& cx, const QString& subtipo);

// The code of the first category of the three texts.
std::optional<int> CategoriaAjuda(core::Conexao& cx, const QString& n1, const QString& n2, const QString& n3);

// Why the three texts cannot make a category (empty when they can): a text
// longer than its column or holding a character the tables cannot store.
QString RecusaCategoriaAjuda(const QString& n1, const QString& n2, const QString& n3);
// Creates the category unless one of the three texts exists already; true when it did.
bool CriaCategoriaAjuda(core::Conexao& cx, const QString& n1, const QString& n2, const QString& n3);
// Deletes the categories of the three texts; their questions stay.
void ExcluiCategoriaAjuda(core::Conexao& cx, const QString& n1, const QString& n2, const QString& n3);

struct PerguntaAjuda {
    int numero = 0;
    QString pergunta;
    QString resposta;
};
// The category's questions by number.
QList<PerguntaAjuda> PerguntasDaCategoria(core::Conexao& cx, int categoria);

// Why a typed question or answer cannot be stored (empty when it can).
QString RecusaTextoAjuda(const QString& campo, const QString& texto);

enum class GravacaoPergunta { Gravada, Repetida };
// Adds the question under the next number (the highest plus one, 1 for the
// first), chosen under the table's lock, unless a question of the same text
// exists in any category. The number goes to *numero when given.
GravacaoPergunta GravaPerguntaAjuda(core::Conexao& cx, int categoria, const QString& texto, int* numero = nullptr);

// By question number.
void ExcluiPerguntaAjuda(core::Conexao& cx, int numero);
void GravaRespostaAjuda(core::Conexao& cx, int numero, const QString& resposta);
void EditaPerguntaAjuda(core::Conexao& cx, int numero, const QString& texto);
// The two questions exchange their numbers, in one transaction.
void TrocaNumerosAjuda(core::Conexao& cx, int numeroA, int numeroB);

} // namespace helpdesk
