/*
 * Builds CREATE TABLE statements in the MySQL dialect from table declarations and runs them on a
 * connection. ComandoCriaTabela joins column definitions, keys and table options into one
 * statement; names and types pass a pattern check first, because they enter the SQL as text and
 * cannot be bound as parameters. CriaTabelas prepares the whole list of statements before it runs
 * the first one under a strict session mode. CriaTabelasAusentes hands it just the declared tables
 * that the server's catalogue does not list.
 */
#include "criacao.h"

#include "declaracoes.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/pesquisa.h"

#include <QRegularExpression>
#include <QSet>

namespace schema {
namespace {

// A name that is empty or holds a backtick, a space or an accented letter throws instead of being
// escaped, so the quoting has no backticks to double.
QString identificador(const QString& nome)
{
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!valido.match(nome).hasMatch())
        throw core::Erro(QStringLiteral("nome de tabela ou coluna inválido: ") + nome);
    return u'`' + nome + u'`';
}

QString tipoVerificado(const QString& tipo)
{
    // The whole text must match: varchar needs its length, int may have one, double takes both
    // numbers or none. "varchar(30)" and "INT" pass; "varchar" and "double(10)" throw. Nothing is
    // trimmed here, so " int" throws although classeDoTipo would accept it.
    static const QRegularExpression valido(
        QStringLiteral("^(varchar\\(\\d+\\)|int(\\(\\d+\\))?|double(\\(\\d+,\\d+\\))?|datetime|date|time|"
                       "blob|longblob)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!valido.match(tipo).hasMatch())
        throw core::Erro(QStringLiteral("tipo de coluna inválido: ") + tipo);
    return tipo;
}

// Puts the session's SQL mode back whatever happens.
class ModoSql {
public:
    explicit ModoSql(core::Conexao& cx) : m_cx(cx)
    {
        // The earlier mode waits in a session variable, one slot per connection: two of these
        // guards must not be nested, or the inner one overwrites the mode the outer one has to
        // restore.
        cx.executa(QStringLiteral("SET @korvanto_modo_anterior = @@SESSION.sql_mode"));
        // NO_ZERO_DATE and NO_ZERO_IN_DATE are left out of this mode, since with strict mode they
        // would refuse the zero-date defaults of DefinicaoColuna.
        cx.executa(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'"));
    }
    ~ModoSql()
    {
        // A destructor that throws while another exception unwinds ends the program, so a failed
        // restore is dropped and the session keeps the strict mode.
        try {
            m_cx.executa(QStringLiteral("SET SESSION sql_mode = @korvanto_modo_anterior"));
        } catch (...) {
        }
    }
    ModoSql(const ModoSql&) = delete;
    ModoSql& operator=(const ModoSql&) = delete;
private:
    core::Conexao& m_cx;
};

} // namespace

ClasseTipo classeDoTipo(const QString& tipo)
{
    const QString t = tipo.trimmed().toUpper();
    if (t.startsWith(u"VARCHAR"))
        return ClasseTipo::Varchar;
    if (t.startsWith(u"INT"))
        return ClasseTipo::Int;
    if (t.startsWith(u"DOUBLE"))
        return ClasseTipo::Double;
    // Must be tested before DATE, which is also a prefix of DATETIME.
    if (t.startsWith(u"DATETIME"))
        return ClasseTipo::DateTime;
    if (t.startsWith(u"DATE"))
        return ClasseTipo::Date;
    if (t.startsWith(u"TIME"))
        return ClasseTipo::Time;
    if (t.startsWith(u"BLOB") || t.startsWith(u"LONGBLOB"))
        return ClasseTipo::Blob;
    return ClasseTipo::Nenhuma;
}

QString DefinicaoColuna(const Coluna& coluna, bool autoIncremento)
{
    QString d = identificador(coluna.nome) + u' ' + tipoVerificado(coluna.tipo);
    const ClasseTipo classe = classeDoTipo(coluna.tipo);
    // Returns before the defaults below, as the server refuses DEFAULT on an AUTO_INCREMENT
    // column. For a class other than these two the request is ignored and the ordinary definition
    // follows.
    if (autoIncremento && (classe == ClasseTipo::Int || classe == ClasseTipo::Double))
        return d + QStringLiteral(" NOT NULL AUTO_INCREMENT") + (coluna.invisivel ? QStringLiteral(" INVISIBLE") : QString());
    switch (classe) {
    case ClasseTipo::Varchar: return d + QStringLiteral(" NOT NULL DEFAULT ''");
    case ClasseTipo::Int: return d + QStringLiteral(" NOT NULL DEFAULT '0'");
    case ClasseTipo::Double: return d + QStringLiteral(" NOT NULL DEFAULT '0.000'");
    case ClasseTipo::DateTime: return d + QStringLiteral(" NOT NULL DEFAULT '0000-00-00 00:00:00'");
    case ClasseTipo::Date: return d + QStringLiteral(" NOT NULL DEFAULT '0000-00-00'");
    case ClasseTipo::Time: return d + QStringLiteral(" NOT NULL DEFAULT '00:00:00'");
    // MySQL takes no literal default for a blob, so the definition ends after the type and the
    // column admits NULL.
    case ClasseTipo::Blob:
    case ClasseTipo::Nenhuma: break;
    }
    return d;
}

// Looks the column up in three lists in turn and the first match wins; an empty result tells
// ComandoCriaTabela to use DefinicaoColuna. There is no DEFAULT here because a generated column
// cannot have one.
QString DefinicaoGemea(const QString& tabela, const Coluna& coluna)
{
    for (const core::ColunaSemMascara& g : core::colunasSemMascara())
        if (g.tabela.compare(tabela, Qt::CaseInsensitive) == 0 && g.gemea.compare(coluna.nome, Qt::CaseInsensitive) == 0)
            return identificador(coluna.nome) + u' ' + tipoVerificado(coluna.tipo) + QStringLiteral(" AS (")
                + core::SqlSemMascara(identificador(g.coluna)) + QStringLiteral(") VIRTUAL");
    for (const core::ColunaValorCodigo& g : core::colunasValorCodigo())
        if (g.tabela.compare(tabela, Qt::CaseInsensitive) == 0 && g.gemea.compare(coluna.nome, Qt::CaseInsensitive) == 0)
            return identificador(coluna.nome) + u' ' + tipoVerificado(coluna.tipo) + QStringLiteral(" AS (")
                + core::SqlValorCodigo(identificador(g.coluna)) + QStringLiteral(") VIRTUAL");
    for (const core::ColunaValorCodigo& g : core::colunasNumeroDocumento())
        if (g.tabela.compare(tabela, Qt::CaseInsensitive) == 0 && g.gemea.compare(coluna.nome, Qt::CaseInsensitive) == 0)
            return identificador(coluna.nome) + u' ' + tipoVerificado(coluna.tipo) + QStringLiteral(" AS (")
                + core::SqlNumeroDocumento(identificador(g.coluna)) + QStringLiteral(") VIRTUAL");
    return {};
}

bool autoIncrementoPossivel(const Tabela& tabela)
{
    const Coluna* a = tabela.autoIncremento();
    if (!a)
        return false;
    const QStringList chave = tabela.chavePrimaria();
    // With a primary key of (FIRMA, NUM) and NUM as the auto-increment column, the key starts with
    // FIRMA, so the answer is true only if NUM also has its own index flag.
    return a->indice || (!chave.isEmpty() && chave.first().compare(a->nome, Qt::CaseInsensitive) == 0);
}

// For a table T whose one column N is an int, primary key and auto-increment, with no other index,
// the text is CREATE TABLE `T` (`N` int NOT NULL AUTO_INCREMENT, PRIMARY KEY (`N`)) plus the table
// options.
QString ComandoCriaTabela(const Tabela& tabela)
{
    if (tabela.colunas.isEmpty())
        throw core::Erro(QStringLiteral("tabela sem colunas: ") + tabela.nome);
    const bool numera = autoIncrementoPossivel(tabela);
    QStringList partes;
    for (const Coluna& c : tabela.colunas) {
        const QString gemea = DefinicaoGemea(tabela.nome, c);
        // A computed definition takes precedence, and the auto-increment flag is then not looked
        // at.
        partes << (gemea.isEmpty() ? DefinicaoColuna(c, numera && c.autoIncremento) : gemea);
    }
    QStringList chave;
    for (const QString& c : tabela.chavePrimaria())
        chave << identificador(c);
    if (!chave.isEmpty())
        partes << QStringLiteral("PRIMARY KEY (") + chave.join(u',') + u')';
    for (const QString& c : tabela.indices())
        partes << QStringLiteral("KEY (") + identificador(c) + u')';
    for (const QStringList& composto : tabela.indicesCompostos()) {
        QStringList nomes;
        for (const QString& c : composto)
            nomes << identificador(c);
        partes << QStringLiteral("KEY (") + nomes.join(u',') + u')';
    }
    return QStringLiteral("CREATE TABLE ") + identificador(tabela.nome) + QStringLiteral(" (")
        + partes.join(QStringLiteral(", ")) + QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=latin1");
}

void CriaTabelas(core::Conexao& cx, const QList<Tabela>& tabelas)
{
    QStringList comandos;
    comandos.reserve(tabelas.size());
    for (const Tabela& t : tabelas)
        comandos << ComandoCriaTabela(t);   // every name checked before anything runs
    // Lives to the end of the function, so the mode goes back even when a CREATE TABLE throws.
    // Tables made before the failure stay, because the server commits each such statement by
    // itself.
    ModoSql modo(cx);
    for (const QString& comando : comandos)
        cx.executa(comando);
}

void CriaTabelasDeclaradas(core::Conexao& cx) { CriaTabelas(cx, tabelasDeclaradas()); }

namespace {
QList<Tabela> ausentes(core::Conexao& cx)
{
    // Views are listed in this catalogue too, so a view with a declared name counts as present.
    // With no database selected DATABASE() is NULL, no row comes back and each declared table
    // counts as missing.
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"));
    QSet<QString> existentes;
    // Both sides are compared in upper case, as some servers store table names in lower case.
    for (int i = 0; i < r.quantidade(); ++i)
        existentes.insert(r.linha(i).value(0).toString().toUpper());
    QList<Tabela> faltam;
    for (const Tabela& t : tabelasDeclaradas())
        if (!existentes.contains(t.nome.toUpper()))
            faltam << t;
    return faltam;
}
} // namespace

QStringList TabelasAusentes(core::Conexao& cx)
{
    QStringList nomes;
    for (const Tabela& t : ausentes(cx))
        nomes << t.nome;
    return nomes;
}

QStringList CriaTabelasAusentes(core::Conexao& cx)
{
    // Taken once, before anything is created: the same query afterwards would no longer return
    // these tables, and their names are the result.
    const QList<Tabela> faltam = ausentes(cx);
    CriaTabelas(cx, faltam);   // each CREATE TABLE is whole or absent: a new run goes on from there
    QStringList nomes;
    for (const Tabela& t : faltam)
        nomes << t.nome;
    return nomes;
}

} // namespace schema
