#pragma once

#include "construtor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace core {

class Conexao;

// Single-value lookups and new-code generators, run on the module connection
// (CONEXAO_GERAL). They read only; each keeps its statement in TEXTO_SQL.

// "SELECT resultado FROM tabela WHERE chave = ?": the value bound as text when
// aspas is true, as a number otherwise (after a strict parse; a value that is
// not a number raises ErroConversao). "" when there is no row, Null or blank.
QString BuscaCampo(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                   bool aspas);
// The default when there is no row or the value is Null.
QString BuscaCampoPadrao(const QString& chave, const QString& resultado, const QString& tabela,
                         const QString& valor, bool aspas, const QString& padrao);
// "SELECT resultado FROM tabela[ WHERE condicao]"; the condition's values bound.
QString BuscaCampoCondicao(const QString& resultado, const QString& tabela, const QString& condicao,
                           const QString& padrao, const QVariantList& valores = {});
// The first field of the first row of any query; "" when there is no row or it is Null.
QString ExecutaConsultaValor(const QString& sql, const QVariantList& valores = {});
QString ExecutaConsultaValor2(const QString& sql, const QVariantList& valores = {});

// Highest code plus one ("1" for an empty table); codes of ten characters or
// more are left out.
QString ProximoCodigo(const QString& coluna, const QString& tabela);
QString ProximoCodigoLivre(const QString& tabela, const QString& coluna);
QString ProximoCodigoLivreAPartir(const QString& tabela, const QString& coluna, double inicio);
QString PrimeiroCodigoLivre(const QString& tabela, const QString& coluna);
QString PrimeiroCodigoLivre2(const QString& tabela, const QString& coluna);
QString& TABELA_CADASTRO();
QString& PROXIMO_CODIGO();
void ProximoCodigoCadastro();

// How the highest code is found: on a whole-number column by lookups in its
// index (Inteiro: INT and BIGINT, whose longest values reach ten characters;
// Curto: TINYINT, SMALLINT, MEDIUMINT, whose values are all shorter; the
// unsigned ones have no negative part); on any other column by the rule's own
// expression (a scan).
// On a text column with a value twin (below), by lookups in the twin's index.
enum class RegraCodigo { Inteiro, InteiroSemSinal, Curto, CurtoSemSinal, Expressao, Gemea };

// Text code columns whose new code is read from an index: each has a twin
// column, declared after the base set and indexed, that the server computes
// from the code as the rule counts it (SqlValorCodigo). The rule's statement
// itself is a scan: an ABS over text has no index.
struct ColunaValorCodigo {
    QString tabela;
    QString coluna;
    QString gemea;
};
const QList<ColunaValorCodigo>& colunasValorCodigo();
// The value twin of a code column ("" when it has none).
QString gemeaValorCodigo(const QString& tabela, const QString& coluna);
// The twin's expression over a text code column: Null for a code of ten
// characters or more; otherwise the absolute value of the number the code
// begins with, as the server reads a text as a number (0 when it begins with
// none), so that the highest twin is the rule's MAX(ABS(code)). The reading is
// done only on the number's own characters, so that a code with letters never
// raises a warning, which a strict session would make an error and refuse the
// row. A code whose exponent has three digits or more (it could pass the
// largest double) gets -1, and the lookup reads those few rows by the rule's
// own expression.
QString SqlValorCodigo(const QString& coluna);

// Document columns matched by the number they write: each has a twin column,
// declared after the base set and indexed, that the server computes from the
// document (SqlNumeroDocumento), so that "the document equals n as a number"
// reads the twin's index instead of every row.
const QList<ColunaValorCodigo>& colunasNumeroDocumento();
// The twin's expression over a document column: for a document of digits only
// (leading zeros, then at most 15 digits, which a double holds exactly) the
// number it writes; Null for any other text. Nothing is converted that is not
// a number, so no row ever raises a warning.
QString SqlNumeroDocumento(const QString& coluna);
RegraCodigo regraDoCodigo(Conexao& cx, const QString& coluna, const QString& tabela);

// The ends of a whole-number code column that the rule looks at: the highest
// absolute value of a range is at one of its ends, so MAX and, for a signed
// type, MIN of the codes shorter than ten characters (from -99999999 to
// 999999999), the bounds written only where the type reaches them, as bound
// values. Not for the text rules (Expressao, Gemea).
struct ExtremosDoCodigo {
    QStringList agregados;   // "MAX(c)", and "MIN(c)" for a signed type
    QString condicao;        // "" or "c BETWEEN ? AND ?" / "c <= ?"
    QVariantList limites;
};
ExtremosDoCodigo extremosDoCodigo(RegraCodigo regra, const QString& coluna);

// The same rule as ProximoCodigo on a given connection; with leituraAtual the
// rows are read with a locking read (current rows, also inside a transaction).
// The statement text goes to *texto when given; the column's rule is looked up
// unless given.
QString proximoCodigoEm(Conexao& cx, const QString& coluna, const QString& tabela, bool leituraAtual,
                        QString* texto = nullptr, std::optional<RegraCodigo> regra = std::nullopt);

// "SELECT resultado FROM tabela", then " WHERE chave = ?" when the key is not
// empty or sempreWhere; the value bound as text (aspas) or as a number.
Instrucao instrucaoBusca(const QString& chave, const QString& resultado, const QString& tabela,
                         const QString& valor, bool aspas, bool sempreWhere);

// "SELECT resultado FROM tabela", then " WHERE " and the condition with its
// values when the condition is not empty.
Instrucao instrucaoCondicao(const QString& resultado, const QString& tabela, const QString& condicao,
                            const QVariantList& valores);

// A value that must be a number: digits with an optional sign and decimal
// point, blanks around allowed; anything else raises ErroConversao.
QVariant numeroEstrito(const QString& valor);
// A number as the generators return it: digits only for whole numbers.
QString numeroComoTexto(double n);

} // namespace core
