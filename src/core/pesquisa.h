#pragma once

#include "construtor.h"
#include "registros.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace core {

class Conexao;

// One column of an advanced search.
struct ColunaPesquisa {
    QString expressao;      // a column or SQL expression written in code
    QString titulo;         // grid caption and entry of the column chooser
    bool pesquisavel = true;  // true: LIKE on the typed text; false: equal to it
    QString tabela;         // recorded only
    int largura = 0;        // twips
};

// Columns of the tables whose values carry masks (dots, dashes, parentheses)
// and that a search compares without them: each has a twin column, declared
// after the base set and indexed, that the server computes as the value
// without the masks, so that a starts-with search or an equality uses the index.
struct ColunaSemMascara {
    QString tabela;
    QString coluna;
    QString gemea;
};
const QList<ColunaSemMascara>& colunasSemMascara();
// The twin of a column ("" when it has none).
QString gemeaSemMascara(const QString& tabela, const QString& coluna);

// What the live table offers a search on one column.
struct IndicesDaColuna {
    bool inteira = false;   // a whole-number column: a typed code is found through its key
    QString semMascara;     // the twin column, when the table has it
};

// The search the advanced search dialog runs: the caller's columns and fixed
// filters, the table, the key expression, the font and the starting column.
// It turns the chosen column and the typed text into the statement, always
// with the typed text as a bound value, and picks the key of a grid row by
// the key column's caption. No widgets here.
class DefinicaoPesquisa {
public:
    // Rows at and above this count are not shown while typing.
    static constexpr int LimiteDigitacao = 300;

    QList<ColunaPesquisa> colunas;
    QStringList filtros;        // SQL conditions written in code, joined with AND
    QString tabela;
    QString chave;              // key expression: what the search returns
    QString fonte;
    int tamanhoFonte = 0;
    QString tituloInicial;

    void adicionaColuna(const QString& expressao, const QString& titulo, bool pesquisavel,
                        const QString& tabela, int largura);
    void adicionaFiltro(const QString& condicao);
    // Columns and filters emptied (the rest stays until the next open).
    void limpaListas();

    // Position (from 1, as text) of the first column with that caption, ignoring
    // case; "" when none.
    QString indicePorTitulo(const QString& titulo) const;
    QString campoPorTitulo(const QString& titulo) const;
    // Caption of the first column whose expression equals the given one, ignoring case.
    QString tituloPorCampo(const QString& expressao) const;
    // The column chosen by its caption; nullptr when none has it.
    const ColunaPesquisa* colunaPorTitulo(const QString& titulo) const;

    // The search condition on the column: its text and the typed value bound.
    // Dynamic search on matches the text anywhere, off at the start.
    // With what the table offers (indices), an equality or a starts-with search
    // compares an indexed column that gives the same rows.
    Trecho condicao(const ColunaPesquisa& coluna, const QString& texto, bool dinamica,
                    const IndicesDaColuna& indices = {}) const;
    // Fills the builder's SELECT lists: columns, table, search condition,
    // filters and the order by the chosen column (by `ordem` when given).
    // False when no column has that caption (nothing is added then).
    bool preenche(Construtor& c, const QString& tituloEscolhido, const QString& texto, bool dinamica,
                  const IndicesDaColuna& indices = {}, const QString& ordem = {}) const;
    // The indexed column that cuts the rows of a search while typing, before
    // they are sorted by the chosen column: the twin a starts-with search
    // compares; "" when the search is cut after its sort as written.
    QString ordemDoCorte(const ColunaPesquisa& coluna, bool dinamica, const IndicesDaColuna& indices) const;
    // What the table offers a search on the column, read from the server once
    // per definition.
    IndicesDaColuna indicesDa(Conexao& cx, const ColunaPesquisa& coluna) const;
    // The statement, for display and checking.
    Instrucao instrucao(const QString& tituloEscolhido, const QString& texto, bool dinamica) const;

    // The key of a row: its cell under the caption of the key expression;
    // "" when no header carries it.
    QString chaveDaLinha(const QStringList& cabecalhos, const QStringList& celulas) const;
    // Whether column i's values are shown with 2 decimals (COLUNAS_VALOR_PESQUISA).
    bool colunaDeValor(const QString& cabecalho) const;

private:
    mutable QHash<QString, IndicesDaColuna> m_indices;
};

// The module's one search definition, filled by the ready searches.
DefinicaoPesquisa& DEFINICAO_PESQUISA();

void AdicionaColunaPesquisa(const QString& expressao, const QString& titulo, bool pesquisavel,
                            const QString& tabela, int largura);
void AdicionaFiltroPesquisa(const QString& condicao);
QString IndicePorTitulo(const QString& titulo);
QString CampoPorTitulo(const QString& titulo);
QString TituloPorCampo(const QString& expressao);

// Runs a search on the module's connection. todas false (while typing) stops
// reading at the typing limit: the rows come back only when fewer match.
// REGISTROS_AFETADOS gets the rows read. False when no column has the caption.
bool ExecutaPesquisaDefinida(const DefinicaoPesquisa& d, Registros& rs, const QString& tituloEscolhido,
                             const QString& texto, bool dinamica, bool todas);

// The pattern for a LIKE on typed text: "%", "_" and "\" match only themselves.
QString PadraoPesquisa(const QString& texto, bool dinamica);
// The typed text without the characters SqlSemMascara removes from a column.
QString TextoSemMascara(const QString& texto);

} // namespace core
