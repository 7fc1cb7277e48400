#pragma once

#include <QString>
#include <QVariantList>
#include <QVector>

namespace core {

// A piece of SQL written in code (a column, a table or join, a condition, a
// grouping, an ordering, an expression) with the values of its "?" markers.
struct Trecho {
    QString sql;
    QVariantList valores;
};

// A column and what goes into it: a typed value (always bound as text) or an
// expression written in code with the values of its markers.
struct CampoValor {
    QString coluna;
    QString valor;
    bool expressao = false;
    Trecho trecho;
    QString rotulo;   // the field's name in a refusal message (the column when empty)
};

// A finished statement: the text that runs, with "?" in place of every value
// and the values in the order of their markers, and a text to show, with the
// values inline and secret columns masked. The shown text never runs.
struct Instrucao {
    QString sql;
    QVariantList valores;
    QString exibicao;
    bool vazia() const { return sql.isEmpty(); }
};

// One list of the builder: entries numbered from 1 up to the count; entries
// above the count are ignored, so zeroing the count clears the list.
template <class T>
struct ListaSql {
    static constexpr int Maximo = 99;
    QVector<T> itens;
    int qtd = 0;

    int usados() const { return qtd < 0 ? 0 : (qtd > itens.size() ? int(itens.size()) : qtd); }
    void limpa() { qtd = 0; }
    void adiciona(T item);     // the 100th entry raises an out-of-range error
};

// The lists of one statement builder and the texts it builds from them. The
// module builder and every builder object hold one each.
class Construtor {
public:
    enum Lista : unsigned {
        Campos = 1, Tabelas = 2, Condicoes = 4, Agrupamentos = 8, Ordens = 16, Grava = 32, Grava2 = 64,
        ListasSelect = Campos | Tabelas | Condicoes | Agrupamentos | Ordens,
    };

    ListaSql<Trecho> campos, tabelas, condicoes, agrupamentos, ordens;
    ListaSql<CampoValor> grava, grava2;

    void adicionaCampo(const QString& sql, const QVariantList& valores = {});
    void adicionaTabela(const QString& sql, const QVariantList& valores = {});
    void adicionaCondicao(const QString& sql, const QVariantList& valores = {});
    void adicionaAgrupamento(const QString& sql, const QVariantList& valores = {});
    void adicionaOrdem(const QString& sql, const QVariantList& valores = {});
    // A typed value: apostrophes and double quotes are deleted, the rest is data.
    // Before anything runs, a typed value is checked against the tables: a
    // character Windows-1252 lacks, a NUL or a text longer than the column's
    // declared width raises ErroValorRecusado naming rotulo (or the column).
    void adicionaCampoValor(const QString& coluna, const QString& valor, int lista = 1,
                            const QString& rotulo = {});
    // An expression written in code ("PROD_ESTOQUE + ?") and its bound values.
    void adicionaCampoExpressao(const QString& coluna, const QString& expressao,
                                const QVariantList& valores = {}, int lista = 1);
    void limpaSelect();

    // "Select ... From ... Where ... Group By ... Order By ..."; contagem gives
    // "Select COUNT(*) From ..." with the same clauses.
    Instrucao montaSelect(bool contagem = false) const;
    // Empty when the pair list is empty.
    Instrucao montaInsert(const QString& tabela, int lista = 1) const;
    // The same INSERT with one more column first, its value an expression; with
    // a selection its values are those of "SELECT <valor>, ... <selecao>" (the
    // selection from " FROM" on) instead of a VALUES list.
    Instrucao montaInsertCom(const QString& tabela, const QString& coluna, const Trecho& valor,
                             const Trecho& selecao = {}, int lista = 1) const;
    Instrucao montaUpdate(const QString& tabela, const QString& where, const QVariantList& valores) const;
    Instrucao montaUpdateCondicoes(const QString& tabela) const;
    // " Where " and the conditions when there are any; whereSempre writes
    // " WHERE " and the conditions even when there are none.
    Instrucao montaDeleteCondicoes(const QString& tabela, bool whereSempre = false) const;
    static Instrucao montaDelete(const QString& tabela, const QString& where, const QVariantList& valores);
    static Instrucao montaExistencia(const QString& tabela, const QString& where, const QVariantList& valores);

    // After a failed statement its lists keep their entries (the counts can be
    // read), but the next entry added to any list first drops them, so nothing
    // left from a failure reaches the next statement.
    void marcaFalha(unsigned listas) { m_falhas |= listas; }
    unsigned listasComFalha() const { return m_falhas; }

private:
    void descartaFalhas();
    ListaSql<CampoValor>& pares(int lista);
    unsigned m_falhas = 0;
};

// Table and column names come from code; anything else raises an Erro.
bool identificadorValido(const QString& nome);
void verificaIdentificador(const QString& nome, const QString& papel);

// Columns whose values are never shown (passwords and the like).
bool colunaSecreta(const QString& nome);

// Apostrophes and double-quote characters deleted.
QString semAspas(const QString& valor);

// A typed text for a LIKE pattern whose statement carries ClausulaEscape():
// "%", "_" and the escape character match only themselves, under any session
// mode (the escape character is "!", which needs no escaping in a literal).
QString escapaLike(const QString& texto);
// " ESCAPE '!'", written after every "LIKE ?" whose pattern escapaLike made.
QString ClausulaEscape();

// The "?" markers of a piece of SQL, outside quoted texts and quoted names.
int contaMarcadores(const QString& sql);

// A whole statement written in code with the values of its markers: the
// marker count is checked and the text to show is made.
Instrucao instrucaoEscrita(const QString& sql, const QVariantList& valores);

// Runs fn and marks the lists on failure, then raises the error again.
template <class F>
auto executaMarcando(Construtor& c, unsigned listas, F&& fn) -> decltype(fn())
{
    try {
        return fn();
    } catch (...) {
        c.marcaFalha(listas);
        throw;
    }
}

} // namespace core
