/*
 * Builds and runs the lookups that read one value from a table and the searches for the next or
 * first free code. Table and column names become part of the statement's text and pass through
 * verificaIdentificador, while values travel as parameters. Most queries go through consulta,
 * which uses the module's connection and leaves the display text in TEXTO_SQL(). proximoCodigoEm
 * picks its statement by a RegraCodigo drawn from the column's type and remembered by the
 * connection; the other code functions take a starting number and probe with temLinha until no row
 * has it. They only read, so a code is taken when the caller stores it.
 */
#include "buscas.h"

#include "conexao.h"
#include "conversoes.h"
#include "erros.h"
#include "insertupdate.h"

#include <QObject>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace core {
namespace {

// The text is set before the statement runs, so it is there even if the query throws. A null texto
// leaves TEXTO_SQL() as it was.
Registros consulta(const Instrucao& i, QString* texto = &TEXTO_SQL())
{
    if (texto)
        *texto = i.exibicao;
    return conexaoDoModulo().consulta(i.sql, i.valores);
}

// For a connection the caller chose. The caller also says where the display text goes, so a null
// texto touches no shared state.
Registros consultaEm(Conexao& cx, const Instrucao& i, QString* texto)
{
    if (texto)
        *texto = i.exibicao;
    return cx.consulta(i.sql, i.valores);
}

// Runs through consulta, so after a search TEXTO_SQL() holds the last probe and not the query that
// began it.
bool temLinha(const QString& sql, const QVariant& valor)
{
    return !consulta(instrucaoEscrita(sql, {valor})).eof();
}

// A field holding a number (as a number or as its text); nullopt for Null.
std::optional<double> numeroDoCampo(const QVariant& v)
{
    // Null is kept apart from 0: MAX over no rows is Null, and the callers then start at 1.
    if (v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Decimal>())   // a DECIMAL column: its text has a decimal comma
        return v.value<Decimal>().paraDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // Text that is not wholly a number counts as 0: " 12 " gives 12, "12A" gives 0.
    return ok ? d : 0.0;
}

} // namespace

QVariant numeroEstrito(const QString& valor)
{
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]+$"));
    // A point needs a digit on at least one side: "5." and ".5" pass, while "1e5", "1,5" and an
    // empty text match neither pattern and throw.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.[0-9]*|\\.[0-9]+)$"));
    const QString t = valor.trimmed();
    bool ok = false;
    if (inteiro.match(t).hasMatch()) {
        // "007" gives the integer 7. A number too long for 64 bits fails here and goes on to be
        // read as a double.
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
    }
    if (inteiro.match(t).hasMatch() || decimal.match(t).hasMatch()) {
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    throw ErroConversao(QObject::tr("\"%1\" não é um número.").arg(valor.left(80)));
}

QString numeroComoTexto(double n)
{
    // Whole numbers go through qint64 because 'g' with 15 digits would write 1000000000000000 as
    // "1e+15". The bound of 1e18 keeps the cast within range. Fractions lose their binary tail:
    // 0.1 + 0.2 comes out as "0.3".
    if (n == std::floor(n) && std::fabs(n) < 1e18)
        return QString::number(qint64(n));
    return QString::number(n, 'g', 15);
}

Instrucao instrucaoBusca(const QString& chave, const QString& resultado, const QString& tabela,
                         const QString& valor, bool aspas, bool sempreWhere)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    QString sql = QStringLiteral("SELECT ") + resultado + QStringLiteral(" FROM ") + tabela;
    QVariantList valores;
    // With sempreWhere an empty chave reaches verificaIdentificador instead of quietly selecting
    // the whole table. Without it, an empty chave means no condition, and valor and aspas are
    // ignored.
    if (!chave.isEmpty() || sempreWhere) {
        verificaIdentificador(chave, QObject::tr("coluna"));
        sql += QStringLiteral(" WHERE ") + chave + QStringLiteral(" = ?");
        // With aspas the value is bound as text; without it, it must be a number, and
        // numeroEstrito throws before anything is sent to the server.
        valores << (aspas ? QVariant(valor) : numeroEstrito(valor));
    }
    return instrucaoEscrita(sql, valores);
}

QString BuscaCampo(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                   bool aspas)
{
    const QString v = primeiroValor(consulta(instrucaoBusca(chave, resultado, tabela, valor, aspas, true)), {});
    // A value of blanks alone becomes empty; any other is returned with its blanks, not trimmed.
    return v.trimmed().isEmpty() ? QString() : v;
}

QString BuscaCampoPadrao(const QString& chave, const QString& resultado, const QString& tabela,
                         const QString& valor, bool aspas, const QString& padrao)
{
    return primeiroValor(consulta(instrucaoBusca(chave, resultado, tabela, valor, aspas, true)), padrao);
}

// resultado and condicao go into the text as written, since they may be expressions; each ? in
// condicao takes its value from valores, in order.
Instrucao instrucaoCondicao(const QString& resultado, const QString& tabela, const QString& condicao,
                            const QVariantList& valores)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    QString sql = QStringLiteral("SELECT ") + resultado + QStringLiteral(" FROM ") + tabela;
    // With no condition there is no ? to fill, so valores is dropped too.
    if (condicao.isEmpty())
        return instrucaoEscrita(sql, {});
    return instrucaoEscrita(sql + QStringLiteral(" WHERE ") + condicao, valores);
}

QString BuscaCampoCondicao(const QString& resultado, const QString& tabela, const QString& condicao,
                           const QString& padrao, const QVariantList& valores)
{
    return primeiroValor(consulta(instrucaoCondicao(resultado, tabela, condicao, valores)), padrao);
}

QString ExecutaConsultaValor(const QString& sql, const QVariantList& valores)
{
    // The null keeps this query out of TEXTO_SQL(), unlike the BuscaCampo functions.
    return primeiroValor(consulta(instrucaoEscrita(sql, valores), nullptr), {});
}

QString ExecutaConsultaValor2(const QString& sql, const QVariantList& valores)
{
    return ExecutaConsultaValor(sql, valores);
}

// Text code columns paired with the column in which the server computes their number.
// regraLidaDoCodigo still checks that the table really has the twin before it is used.
const QList<ColunaValorCodigo>& colunasValorCodigo()
{
    static const QList<ColunaValorCodigo> c{
        {QStringLiteral("PRODUTOS"), QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_CODIGO_NUM")},
        {QStringLiteral("TRIBUTACAO"), QStringLiteral("TRIB_CODIGO"), QStringLiteral("TRIB_CODIGO_NUM")},
    };
    return c;
}

// Empty when the column has no twin; case is ignored in both names.
QString gemeaValorCodigo(const QString& tabela, const QString& coluna)
{
    for (const ColunaValorCodigo& c : colunasValorCodigo())
        if (c.tabela.compare(tabela, Qt::CaseInsensitive) == 0 && c.coluna.compare(coluna, Qt::CaseInsensitive) == 0)
            return c.gemea;
    return {};
}

const QList<ColunaValorCodigo>& colunasNumeroDocumento()
{
    static const QList<ColunaValorCodigo> c{
        {QStringLiteral("CONTAS_RECEBER"), QStringLiteral("COR_DOCUMENTO"), QStringLiteral("COR_DOCUMENTO_NUM")},
    };
    return c;
}

QString SqlNumeroDocumento(const QString& coluna)
{
    // Leading zeros are free and up to 15 digits may follow, as many as a double always holds
    // exactly. "000123" gives 123; "12A" and an empty text give NULL.
    return QStringLiteral("IF(%1 REGEXP '^0*[0-9]{1,15}$', CAST(%1 AS DOUBLE), NULL)").arg(coluna);
}

// The number a text code begins with, without its sign: "-12AB" gives 12, "2e3X" gives 2000, "ABC"
// gives 0. Codes of 10 bytes or more, and Null, give NULL. An exponent of three digits, as in
// "1E100", gives -1, which no other code can give because the rest pass through ABS;
// proximoCodigoEm looks for that mark.
QString SqlValorCodigo(const QString& coluna)
{
    // The blanks the server skips before a number (space and the characters
    // 9 to 13: tab, line feed, vertical tab, form feed, carriage return) are
    // named by their codes: [[:space:]] and \s also take the no-break space,
    // which the server does not skip. The backslashes are doubled for the
    // string literal (the schema tool's sessions read escapes).
    static const QString inicio = QStringLiteral("^[ \\\\x09-\\\\x0d]*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)");
    const QString numero = u'\'' + inicio + QStringLiteral("([eE][-+]?[0-9]+)?'");
    const QString expoenteLongo = u'\'' + inicio + QStringLiteral("[eE][-+]?[0-9]{3}'");
    // NULLIF turns an empty match into NULL before the CAST, and IFNULL then makes it 0.
    return QStringLiteral("IF(LENGTH(%1) < 10, IF(%1 REGEXP %2, -1, "
                          "IFNULL(ABS(CAST(NULLIF(REGEXP_SUBSTR(%1, %3), '') AS DOUBLE)), 0)), NULL)")
        .arg(coluna, expoenteLongo, numero);
}

namespace {

RegraCodigo regraLidaDoCodigo(Conexao& cx, const QString& coluna, const QString& tabela)
{
    // SHOW COLUMNS with the checked names in its text, not a prepared query on
    // information_schema: the server has crashed on the latter from several
    // workstations at once.
    Registros rs = cx.consulta(QStringLiteral("SHOW COLUMNS FROM %1").arg(tabela));
    const QString gemea = gemeaValorCodigo(tabela, coluna);
    QString tipo;
    bool comGemea = false;
    // Field, Type, Null, Key, Default, Extra: the twin counts only as the
    // server's own computed value, never as a column someone fills
    for (; !rs.eof(); rs.proximo())
        if (rs.texto(0).compare(coluna, Qt::CaseInsensitive) == 0)
            tipo = rs.texto(1).toLower();
        else if (!gemea.isEmpty() && rs.texto(0).compare(gemea, Qt::CaseInsensitive) == 0)
            comGemea = rs.texto(1).compare(QLatin1String("double"), Qt::CaseInsensitive) == 0
                && rs.texto(5).contains(QLatin1String("GENERATED"), Qt::CaseInsensitive);
    // The column was not listed, so the general statement is used.
    if (tipo.isEmpty())
        return RegraCodigo::Expressao;
    // The twin is used only while the code itself is text; a numeric column is read directly by
    // the rules below.
    if (comGemea && (tipo.startsWith(QLatin1String("varchar")) || tipo.startsWith(QLatin1String("char"))))
        return RegraCodigo::Gemea;
    // zero-filled numbers are longer as text than their digits
    if (tipo.contains(QLatin1String("zerofill")))
        return RegraCodigo::Expressao;
    const bool semSinal = tipo.contains(QLatin1String("unsigned"));
    // Cuts the width and the attributes: both "int(10) unsigned" and "int unsigned" give "int".
    const QString base = tipo.section(u'(', 0, 0).section(u' ', 0, 0);
    static const QStringList curtos{QStringLiteral("tinyint"), QStringLiteral("smallint"), QStringLiteral("mediumint")};
    static const QStringList longos{QStringLiteral("int"), QStringLiteral("bigint")};
    if (curtos.contains(base))
        return semSinal ? RegraCodigo::CurtoSemSinal : RegraCodigo::Curto;
    if (longos.contains(base))
        return semSinal ? RegraCodigo::InteiroSemSinal : RegraCodigo::Inteiro;
    // Whatever is left, such as a DECIMAL or a text column with no twin, takes the statement that
    // works on every type.
    return RegraCodigo::Expressao;
}

} // namespace

RegraCodigo regraDoCodigo(Conexao& cx, const QString& coluna, const QString& tabela)
{
    verificaIdentificador(coluna, QObject::tr("coluna"));
    verificaIdentificador(tabela, QObject::tr("tabela"));
    // read once per session: every new code asks it
    const QString chave = QStringLiteral("regra-codigo:") + tabela.toUpper() + u'.' + coluna.toUpper();
    // The key is in upper case, so "produtos" and "PRODUTOS" share one entry. The rule is kept as
    // an int and cast back, so a change to the column's type is not noticed while the entry lasts.
    if (const std::optional<QVariant> lembrada = cx.lembrado(chave))
        return RegraCodigo(lembrada->toInt());
    const RegraCodigo regra = regraLidaDoCodigo(cx, coluna, tabela);
    cx.lembra(chave, int(regra));
    return regra;
}

// MAX(ABS(column)) would have to read every row, whereas the largest absolute value is at one of
// the two ends, which an index gives at once. An unsigned column needs only the MAX.
ExtremosDoCodigo extremosDoCodigo(RegraCodigo regra, const QString& coluna)
{
    const bool longo = regra == RegraCodigo::Inteiro || regra == RegraCodigo::InteiroSemSinal;
    const bool comSinal = regra == RegraCodigo::Inteiro || regra == RegraCodigo::Curto;
    ExtremosDoCodigo e;
    e.agregados << QStringLiteral("MAX(%1)").arg(coluna);
    if (comSinal)
        e.agregados << QStringLiteral("MIN(%1)").arg(coluna);
    if (longo && comSinal) {
        e.condicao = QStringLiteral("%1 BETWEEN ? AND ?").arg(coluna);
        // The same codes as LENGTH < 10 lets through: at most nine characters, the minus sign
        // included. The short types need no limit, since the widest, 16777215, has eight digits.
        e.limites << -99999999 << 999999999;
    } else if (longo) {
        e.condicao = QStringLiteral("%1 <= ?").arg(coluna);
        e.limites << 999999999;
    }
    return e;
}

QString proximoCodigoEm(Conexao& cx, const QString& coluna, const QString& tabela, bool leituraAtual,
                        QString* texto, std::optional<RegraCodigo> regra)
{
    verificaIdentificador(coluna, QObject::tr("coluna"));
    verificaIdentificador(tabela, QObject::tr("tabela"));
    // A caller that already knows the rule passes it and spares the lookup.
    if (!regra)
        regra = regraDoCodigo(cx, coluna, tabela);
    // A locking read sees the latest committed rows instead of the transaction's snapshot, and
    // holds them against change until the transaction ends.
    const QString trava = leituraAtual ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
    if (*regra == RegraCodigo::Gemea) {
        // The highest twin from the end of its index; the codes marked -1 (a
        // long exponent) by the rule's own expression, found through the same
        // index.
        const QString gemea = gemeaValorCodigo(tabela, coluna);
        // With a highest twin of 41 and no row marked -1, this is GREATEST(41, -1) + 1 = 42.
        // COALESCE is needed because GREATEST is Null as soon as one argument is. A marked row
        // brings in its own ABS value. In an empty table the result is Null and the code is "1".
        const QString sql =
            QStringLiteral("SELECT GREATEST(MAX(%3), COALESCE((SELECT MAX(ABS(%1)) FROM %2 WHERE %3 = -1%4), -1)) + 1 "
                           "FROM %2%4")
                .arg(coluna, tabela, gemea, trava);
        const Registros rs = consultaEm(cx, instrucaoEscrita(sql, {}), texto);
        const auto n = rs.eof() || rs.colunas() == 0 ? std::nullopt : numeroDoCampo(rs.campo(0));
        return n ? numeroComoTexto(*n) : QStringLiteral("1");
    }
    if (*regra != RegraCodigo::Expressao) {
        // Both ends read from the index in one statement, prepared once per
        // connection and run again for every new code.
        const ExtremosDoCodigo e = extremosDoCodigo(*regra, coluna);
        QString sql = QStringLiteral("SELECT ") + e.agregados.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + tabela;
        if (!e.condicao.isEmpty())
            sql += QStringLiteral(" WHERE ") + e.condicao;
        sql += trava;
        const Registros rs = consultaEm(cx, instrucaoEscrita(sql, e.limites), texto);
        // Takes the larger absolute value of the ends: a MAX of 41 and a MIN of -50 give 51. It
        // stays empty when both are Null, as in an empty table, and the code is then "1".
        std::optional<qlonglong> maior;
        if (!rs.eof())
            for (int i = 0; i < rs.colunas(); ++i)
                if (!rs.campo(i).isNull())
                    maior = std::max(maior.value_or(0), std::abs(rs.campo(i).toLongLong()));
        return maior ? QString::number(*maior + 1) : QStringLiteral("1");
    }
    // ABS makes the server read a text code as a number, so "12A" counts as 12. The length limit
    // keeps one very long code from setting the sequence for the rest.
    const QString sql = QStringLiteral("SELECT MAX(abs(%1)) + 1 FROM %2 WHERE LENGTH(%1) < 10 ORDER BY %1 ASC")
                            .arg(coluna, tabela) + trava;
    const Registros rs = consultaEm(cx, instrucaoEscrita(sql, {}), texto);
    const auto n = rs.eof() || rs.colunas() == 0 ? std::nullopt : numeroDoCampo(rs.campo(0));
    return n ? numeroComoTexto(*n) : QStringLiteral("1");
}

QString ProximoCodigo(const QString& coluna, const QString& tabela)
{
    return proximoCodigoEm(conexaoDoModulo(), coluna, tabela, false, &TEXTO_SQL());
}

QString ProximoCodigoLivre(const QString& tabela, const QString& coluna)
{
    verificaIdentificador(coluna, QObject::tr("coluna"));
    verificaIdentificador(tabela, QObject::tr("tabela"));
    // The bare ABS in the condition leaves out codes worth 0, among them text that does not begin
    // with a number. There is no length limit here, unlike in proximoCodigoEm.
    const Registros rs = consulta(
        instrucaoEscrita(QStringLiteral("SELECT MAX(ABS(%1)) FROM %2 WHERE ABS(%1)").arg(coluna, tabela), {}));
    if (rs.eof())
        return QStringLiteral("1");
    const auto maximo = numeroDoCampo(rs.campo(0));
    double n = maximo ? *maximo + 1 : 1;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1=?").arg(coluna, tabela);
    // Goes on from the maximum plus one until no row has that code; gaps below the maximum are not
    // filled.
    while (temLinha(sql, numeroComoTexto(n)))
        n += 1;
    return numeroComoTexto(n);
}

QString ProximoCodigoLivreAPartir(const QString& tabela, const QString& coluna, double inicio)
{
    verificaIdentificador(coluna, QObject::tr("coluna"));
    verificaIdentificador(tabela, QObject::tr("tabela"));
    // The walk below depends on this ascending order.
    Registros rs = consulta(instrucaoEscrita(
        QStringLiteral("SELECT abs(%1) FROM %2 WHERE ABS(%1) >= ? order by abs(%1)").arg(coluna, tabela),
        {numeroComoTexto(inicio)}));
    if (rs.eof())
        return numeroComoTexto(inicio);
    const QString exato = QStringLiteral("SELECT %1 FROM %2 WHERE ABS(%1) = ?").arg(coluna, tabela);
    double c = inicio;
    // c is the code expected next. From 10, with rows 10, 11 and 13, c reaches 12, differs from
    // 13, has no row of its own and is returned.
    for (; !rs.eof(); rs.proximo()) {
        const double v = numeroDoCampo(rs.campo(0)).value_or(0);
        if (c != v) {
            // A difference is not yet a gap: for two rows worth 10, the second is compared with
            // 11. The probe decides, and if 11 is taken the walk goes back to 10 and steps on to
            // 11 again.
            if (!temLinha(exato, numeroComoTexto(c)))
                return numeroComoTexto(c);
            c = v;
        }
        c += 1;
    }
    // The rows ended without a gap, so the search goes on past the last one.
    while (temLinha(exato, numeroComoTexto(c)))
        c += 1;
    return numeroComoTexto(c);
}

QString PrimeiroCodigoLivre(const QString& tabela, const QString& coluna)
{
    verificaIdentificador(coluna, QObject::tr("coluna"));
    verificaIdentificador(tabela, QObject::tr("tabela"));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(coluna, tabela);
    qlonglong n = 1;
    // Counts up from 1 and fills the lowest gap: with 1, 2 and 4 in use it gives 3. Each step is a
    // query, so a long unbroken run of codes costs as many.
    while (temLinha(sql, n))
        ++n;
    return QString::number(n);
}

QString PrimeiroCodigoLivre2(const QString& tabela, const QString& coluna) { return PrimeiroCodigoLivre(tabela, coluna); }

// Input of ProximoCodigoCadastro: the caller sets the table here first and finds the answer in
// PROXIMO_CODIGO().
QString& TABELA_CADASTRO()
{
    static QString t;
    return t;
}

QString& PROXIMO_CODIGO()
{
    static QString c;
    return c;
}

void ProximoCodigoCadastro()
{
    // Static, so a table other than those named below keeps the column chosen by the previous
    // call. The names are compared with their case, in lower case.
    static QString coluna;
    const QString& t = TABELA_CADASTRO();
    if (t == QLatin1String("clientes"))
        coluna = QStringLiteral("CLICOD");
    else if (t == QLatin1String("produtos"))
        coluna = QStringLiteral("PROD_CODIGO");
    else if (t == QLatin1String("fornecedores"))
        coluna = QStringLiteral("FORCOD");
    else if (t == QLatin1String("funcionarios"))
        coluna = QStringLiteral("FUCOD");
    else if (t == QLatin1String("transportadora"))
        coluna = QStringLiteral("trans_cod");
    verificaIdentificador(t, QObject::tr("tabela"));
    verificaIdentificador(coluna, QObject::tr("coluna"));
    const Registros rs = consulta(instrucaoEscrita(QStringLiteral("SELECT COUNT(*) FROM ") + t, {}));
    // Starts at the row count plus one, not at the highest code: with codes 1, 2 and 4 it starts
    // at 4, finds it taken and ends at 5.
    qlonglong n = (rs.eof() ? 0 : rs.campo(0).toLongLong()) + 1;
    PROXIMO_CODIGO() = QString::number(n);
    // PROD_CODIGO holds text. Compared with a number, the server would convert each row's code,
    // taking "007" for 7 and passing over the index.
    const bool comoTexto = t == QLatin1String("produtos");
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1=?").arg(coluna, t);
    while (temLinha(sql, comoTexto ? QVariant(QString::number(n)) : QVariant(n))) {
        ++n;
        // Kept in step with n, so the shared value is the free code when the loop ends.
        PROXIMO_CODIGO() = QString::number(n);
    }
}

} // namespace core
