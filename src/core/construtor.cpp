/*
 * Builds SQL statements from lists of pieces, keeping values apart from the text. Callers fill a
 * Construtor through its adiciona methods, and a monta method then joins the lists into an
 * Instrucao, which carries the SQL with "?" marks, the values in the order of those marks, and a
 * readable text with the values written in and secret ones masked. Montagem does the joining for
 * all of them, so the three parts stay in step. Table and column names given as such cannot be
 * bound and are checked against a pattern instead; free SQL pieces are only checked for their
 * number of marks.
 */
#include "construtor.h"

#include "decimal.h"
#include "erros.h"
#include "gravavel.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QRegularExpression>

namespace core {

template <class T>
void ListaSql<T>::adiciona(T item)
{
    const int n = usados();
    if (n >= Maximo)
        throw Erro(QObject::tr("Subscrito fora do intervalo: a lista do comando SQL comporta %1 itens.")
                       .arg(Maximo));
    // Brings the vector to the used count first, so the new item lands at index n even when itens
    // held leftovers beyond it.
    itens.resize(n);
    itens.append(std::move(item));
    qtd = n + 1;
}

// The template body is visible only in this source file, so a list of another type needs its own
// line here or its adiciona will not link.
template struct ListaSql<Trecho>;
template struct ListaSql<CampoValor>;

bool identificadorValido(const QString& nome)
{
    // Accepts a plain name or one qualified by a single dot: "configura" and "c.nome" pass, while
    // "a.b.c", "1a", an empty name and names with spaces or accents fail.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    return re.match(nome).hasMatch();
}

void verificaIdentificador(const QString& nome, const QString& papel)
{
    if (!identificadorValido(nome))
        throw Erro(QObject::tr("Nome de %1 inválido no comando SQL: \"%2\".").arg(papel, nome.left(80)));
}

bool colunaSecreta(const QString& nome)
{
    // Matches inside the name and in either case, so "senha_usuario" counts as secret. Montagem
    // also passes whole SQL pieces through this test.
    const QString n = nome.toUpper();
    return n.contains(QLatin1String("SENHA")) || n.contains(QLatin1String("PASSWORD"))
        || n.contains(QLatin1String("PASSWD")) || n.contains(QLatin1String("PWD"));
}

QString semAspas(const QString& valor)
{
    for (const QChar c : valor)
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s = valor;
            s.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
            return s;
        }
    return valor;   // nothing to delete: the same text, not a copy
}

QString escapaLike(const QString& texto)
{
    QString s;
    s.reserve(texto.size() + 4);
    for (QChar c : texto) {
        // The escape character is itself escaped, otherwise a typed "!" would change the meaning
        // of what follows: "50%!" becomes "50!%!!". The result works only in a LIKE followed by
        // ClausulaEscape().
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            s += QLatin1Char('!');
        s += c;
    }
    return s;
}

QString ClausulaEscape() { return QStringLiteral(" ESCAPE '!'"); }

namespace {

// Calls marca(i) for the index of every "?" marker outside quotes.
template <class F>
void percorreMarcadores(const QString& sql, F&& marca)
{
    // Holds the quote character that is open, or null outside quotes. In "a = '?' AND b = ?" only
    // the second mark, at index 16, is reported.
    QChar aberta;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!aberta.isNull()) {
            // A backslash hides the next character, so \' does not close the text; inside
            // backticks it is an ordinary character. A doubled quote needs no case of its own,
            // since it closes and reopens at once.
            if (c == QLatin1Char('\\') && aberta != QLatin1Char('`'))
                ++i;
            else if (c == aberta)
                aberta = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            aberta = c;
        } else if (c == QLatin1Char('?')) {
            marca(i);
        }
    }
}

QString exibeValor(const QVariant& v, bool secreto)
{
    // Tested before null, so the shown text does not even reveal whether a secret value is set.
    if (secreto)
        return QStringLiteral("'****'");
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().textoExato(12, true);   // as it is bound: "1234.5"
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toString();
    case QMetaType::QDate:
        return '\'' + v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + '\'';
    case QMetaType::QDateTime:
        return '\'' + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + '\'';
    default:
        return '\'' + v.toString() + '\'';
    }
}

// The text that runs and the text to show, built side by side.
struct Montagem {
    Instrucao i;

    Montagem& operator<<(const QString& s)
    {
        i.sql += s;
        i.exibicao += s;
        return *this;
    }
    void valor(const QVariant& v, bool secreto)
    {
        // The mark and its value are added together; binding by position depends on this order.
        i.sql += QLatin1Char('?');
        i.exibicao += exibeValor(v, secreto);
        i.valores << v;
    }
    void trecho(const QString& sql, const QVariantList& valores, bool secreto = false)
    {
        // The mask covers the whole piece: in "senha = ? AND id = ?" both values are hidden.
        // Passing false therefore does not force values to be shown.
        if (!secreto)
            secreto = colunaSecreta(sql);
        // de is the start of the text not yet copied. For "a = ? AND b = ?" the first mark at 4
        // copies "a = " and moves de to 5, the second at 14 copies " AND b = ", and the tail after
        // it is empty.
        qsizetype de = 0;
        int n = 0;
        percorreMarcadores(sql, [&](qsizetype pos) {
            if (n >= valores.size())
                throw Erro(QObject::tr("O trecho SQL tem mais marcadores \"?\" que valores: %1").arg(sql.left(200)));
            *this << sql.mid(de, pos - de);
            valor(valores[n++], secreto);
            de = pos + 1;
        });
        if (n != valores.size())
            throw Erro(QObject::tr("O trecho SQL tem menos marcadores \"?\" que valores: %1").arg(sql.left(200)));
        *this << sql.mid(de);
    }
    void trecho(const Trecho& t) { trecho(t.sql, t.valores); }
    void lista(const ListaSql<Trecho>& l, const QString& separador)
    {
        for (int k = 0; k < l.usados(); ++k) {
            if (k > 0)
                *this << separador;
            trecho(l.itens[k]);
        }
    }
    void valorDoPar(const QString& tabela, const CampoValor& p)
    {
        // Only literal values are checked against the table; an expression is worked out by the
        // database, so its result is not known here.
        if (!p.expressao)
            VerificaValorGravavel(tabela, p.coluna, p.valor, p.rotulo);
        if (p.expressao)
            trecho(p.trecho.sql, p.trecho.valores, colunaSecreta(p.coluna));
        else
            valor(p.valor, colunaSecreta(p.coluna));
    }
};

} // namespace

Instrucao instrucaoEscrita(const QString& sql, const QVariantList& valores)
{
    Montagem m;
    m.trecho(sql, valores);
    return m.i;
}

int contaMarcadores(const QString& sql)
{
    int n = 0;
    percorreMarcadores(sql, [&](qsizetype) { ++n; });
    return n;
}

void Construtor::descartaFalhas()
{
    // Lists flagged in m_falhas are kept until the next add, which empties them before storing its
    // item. The flags are then zeroed, so further adds accumulate.
    if (!m_falhas)
        return;
    if (m_falhas & Campos) campos.limpa();
    if (m_falhas & Tabelas) tabelas.limpa();
    if (m_falhas & Condicoes) condicoes.limpa();
    if (m_falhas & Agrupamentos) agrupamentos.limpa();
    if (m_falhas & Ordens) ordens.limpa();
    if (m_falhas & Grava) grava.limpa();
    if (m_falhas & Grava2) grava2.limpa();
    m_falhas = 0;
}

// Any number other than 2 selects grava; the insert methods follow the same rule.
ListaSql<CampoValor>& Construtor::pares(int lista) { return lista == 2 ? grava2 : grava; }

void Construtor::adicionaCampo(const QString& sql, const QVariantList& valores)
{
    descartaFalhas();
    campos.adiciona({sql, valores});
}

void Construtor::adicionaTabela(const QString& sql, const QVariantList& valores)
{
    descartaFalhas();
    tabelas.adiciona({sql, valores});
}

void Construtor::adicionaCondicao(const QString& sql, const QVariantList& valores)
{
    descartaFalhas();
    condicoes.adiciona({sql, valores});
}

void Construtor::adicionaAgrupamento(const QString& sql, const QVariantList& valores)
{
    descartaFalhas();
    agrupamentos.adiciona({sql, valores});
}

void Construtor::adicionaOrdem(const QString& sql, const QVariantList& valores)
{
    descartaFalhas();
    ordens.adiciona({sql, valores});
}

void Construtor::adicionaCampoValor(const QString& coluna, const QString& valor, int lista, const QString& rotulo)
{
    descartaFalhas();
    // Quotes are deleted from the value, not escaped: D'Avila is stored as DAvila.
    pares(lista).adiciona({coluna, semAspas(valor), false, {}, rotulo});
}

void Construtor::adicionaCampoExpressao(const QString& coluna, const QString& expressao,
                                        const QVariantList& valores, int lista)
{
    descartaFalhas();
    // Counting here reports a mismatch with the column's name and before the pair enters the list,
    // rather than when the statement is built.
    if (contaMarcadores(expressao) != valores.size())
        throw Erro(QObject::tr("A expressão de %1 não tem um marcador \"?\" por valor: %2").arg(coluna, expressao));
    pares(lista).adiciona({coluna, QString(), true, {expressao, valores}, QString()});
}

// Leaves grava and grava2 alone, so pairs waiting to be written survive a new query.
void Construtor::limpaSelect()
{
    campos.limpa();
    tabelas.limpa();
    condicoes.limpa();
    agrupamentos.limpa();
    ordens.limpa();
}

Instrucao Construtor::montaSelect(bool contagem) const
{
    Montagem m;
    // A count leaves out the field list together with its bound values; conditions, grouping and
    // order still apply.
    if (contagem) {
        m << QStringLiteral("Select COUNT(*)");
    } else {
        m << QStringLiteral("Select ");
        m.lista(campos, QStringLiteral(","));
    }
    m << QStringLiteral(" From ");
    m.lista(tabelas, QStringLiteral(","));
    if (condicoes.usados() > 0) {
        m << QStringLiteral(" Where ");
        m.lista(condicoes, QStringLiteral(" AND "));
    }
    if (agrupamentos.usados() > 0) {
        m << QStringLiteral(" Group By ");
        m.lista(agrupamentos, QStringLiteral(","));
    }
    if (ordens.usados() > 0) {
        m << QStringLiteral(" Order By ");
        m.lista(ordens, QStringLiteral(","));
    }
    return m.i;
}

Instrucao Construtor::montaInsert(const QString& tabela, int lista) const
{
    // With nothing to write the result is an empty Instrucao, which callers must tell apart from a
    // statement. montaInsertCom has no such test, as its extra column may be enough.
    if ((lista == 2 ? grava2 : grava).usados() == 0)
        return {};
    return montaInsertCom(tabela, {}, {}, {}, lista);
}

Instrucao Construtor::montaInsertCom(const QString& tabela, const QString& coluna, const Trecho& valor,
                                     const Trecho& selecao, int lista) const
{
    const ListaSql<CampoValor>& l = lista == 2 ? grava2 : grava;
    verificaIdentificador(tabela, QObject::tr("tabela"));
    const bool comColuna = !coluna.isEmpty();
    if (comColuna)
        verificaIdentificador(coluna, QObject::tr("coluna"));
    Montagem m;
    m << QStringLiteral("INSERT INTO ") << tabela << QStringLiteral("(");
    if (comColuna)
        m << coluna;
    for (int k = 0; k < l.usados(); ++k) {
        verificaIdentificador(l.itens[k].coluna, QObject::tr("coluna"));
        // The extra column comes first, so the first pair needs a comma only when that column
        // exists. The value loop below must keep the same order: column id with pair nome gives
        // "t(id,nome) VALUES(?,?) ".
        m << (k > 0 || comColuna ? QStringLiteral(",") : QString()) << l.itens[k].coluna;
    }
    const bool comSelecao = !selecao.sql.isEmpty();
    m << (comSelecao ? QStringLiteral(") SELECT ") : QStringLiteral(") VALUES("));
    if (comColuna)
        m.trecho(valor);
    for (int k = 0; k < l.usados(); ++k) {
        if (k > 0 || comColuna)
            m << QStringLiteral(",");
        m.valorDoPar(tabela, l.itens[k]);
    }
    // The selection is attached directly after the last value, so its text must bring its own
    // leading space, as in " FROM x".
    if (comSelecao)
        m.trecho(selecao);
    else
        m << QStringLiteral(") ");
    return m.i;
}

namespace {
void setDoUpdate(Montagem& m, const QString& tabela, const ListaSql<CampoValor>& l)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    m << QStringLiteral("UPDATE ") << tabela << QStringLiteral(" SET ");
    for (int k = 0; k < l.usados(); ++k) {
        const CampoValor& p = l.itens[k];
        verificaIdentificador(p.coluna, QObject::tr("coluna"));
        m << (k > 0 ? QStringLiteral(",") : QString()) << p.coluna << QStringLiteral(" = ");
        m.valorDoPar(tabela, p);
    }
}
} // namespace

Instrucao Construtor::montaUpdate(const QString& tabela, const QString& where, const QVariantList& valores) const
{
    if (grava.usados() == 0)
        return {};
    Montagem m;
    // The SET values are bound before those of the condition, matching the order of the marks.
    // Without a condition the statement reaches every row.
    setDoUpdate(m, tabela, grava);
    if (!where.isEmpty()) {
        m << QStringLiteral(" WHERE ");
        m.trecho(where, valores);
    }
    return m.i;
}

Instrucao Construtor::montaUpdateCondicoes(const QString& tabela) const
{
    if (grava.usados() == 0)
        return {};
    Montagem m;
    setDoUpdate(m, tabela, grava);
    if (condicoes.usados() > 0) {
        m << QStringLiteral(" Where ");
        m.lista(condicoes, QStringLiteral(" AND "));
    }
    return m.i;
}

Instrucao Construtor::montaDeleteCondicoes(const QString& tabela, bool whereSempre) const
{
    if (tabela.isEmpty())
        return {};
    verificaIdentificador(tabela, QObject::tr("tabela"));
    Montagem m;
    m << QStringLiteral("DELETE FROM ") << tabela;
    // With whereSempre and no conditions the text ends in a bare WHERE, which the database rejects
    // as a syntax error instead of emptying the table. Without the flag, no conditions means every
    // row is deleted.
    if (whereSempre) {
        m << QStringLiteral(" WHERE ");
        m.lista(condicoes, QStringLiteral(" AND "));
    } else if (condicoes.usados() > 0) {
        m << QStringLiteral(" Where ");
        m.lista(condicoes, QStringLiteral(" AND "));
    }
    return m.i;
}

Instrucao Construtor::montaDelete(const QString& tabela, const QString& where, const QVariantList& valores)
{
    if (tabela.isEmpty())
        return {};
    verificaIdentificador(tabela, QObject::tr("tabela"));
    Montagem m;
    m << QStringLiteral("DELETE FROM ") << tabela;
    // An empty condition deletes every row of the table; only an empty table name yields no
    // statement.
    if (!where.isEmpty()) {
        m << QStringLiteral(" WHERE ");
        m.trecho(where, valores);
    }
    return m.i;
}

Instrucao Construtor::montaExistencia(const QString& tabela, const QString& where, const QVariantList& valores)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    Montagem m;
    // COUNT(0) counts rows whatever their columns hold and returns one row even when nothing
    // matches, so the answer is read as a number, zero meaning absent.
    m << QStringLiteral("SELECT COUNT(0) FROM ") << tabela;
    if (!where.isEmpty()) {
        m << QStringLiteral(" WHERE ");
        m.trecho(where, valores);
    }
    return m.i;
}

} // namespace core
