#include "odbc.h"

#include "decimal.h"
#include "erros.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

#ifdef Q_OS_WIN
// The Windows ODBC headers need the Windows types first.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

namespace core::odbc {
namespace {

QString deWide(const SQLWCHAR* s, qsizetype n) { return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), n); }

class Comando {
public:
    explicit Comando(SQLHDBC hdbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &m_h)))
            throw ErroBanco(QObject::tr("Conexão com o banco de dados indisponível."));
    }
    ~Comando() { SQLFreeHandle(SQL_HANDLE_STMT, m_h); }
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;
    SQLHSTMT h() const { return m_h; }
private:
    SQLHSTMT m_h = SQL_NULL_HSTMT;
};

[[noreturn]] void falha(SQLSMALLINT tipo, SQLHANDLE h, const QString& sql)
{
    SQLWCHAR estado[6] = {};
    SQLINTEGER nativo = 0;
    SQLWCHAR texto[2048] = {};
    SQLSMALLINT len = 0;
    QString mensagem, numero, sqlstate;
    if (SQL_SUCCEEDED(SQLGetDiagRecW(tipo, h, 1, estado, &nativo, texto, SQLSMALLINT(std::size(texto)), &len))) {
        mensagem = deWide(texto, std::min<qsizetype>(len, std::size(texto) - 1));
        sqlstate = deWide(estado, 5);
        numero = QString::number(nativo);
    } else {
        mensagem = QObject::tr("Erro desconhecido do driver ODBC.");
    }
    // The statement goes only into the detail, for the log: never before an operator.
    throw ErroBanco(mensagem, numero, sqlstate, mensagem + QStringLiteral("\n") + sql.left(2000));
}

// One bound value and the storage it points at until the statement ran.
struct Parametro {
    std::u16string texto;
    QByteArray bytes;
    SQLBIGINT inteiro = 0;
    double real = 0;
    SQLLEN indicador = 0;
};

void liga(SQLHSTMT h, SQLUSMALLINT n, const QVariant& v, Parametro& p, const QString& sql)
{
    SQLRETURN r;
    if (v.isNull()) {
        p.indicador = SQL_NULL_DATA;
        r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &p.indicador);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            p.inteiro = v.toLongLong();
            r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.inteiro, 0, nullptr);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            p.real = v.toDouble();
            r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.real, 0, nullptr);
            break;
        case QMetaType::QByteArray:
            p.bytes = v.toByteArray();
            p.indicador = p.bytes.size();
            r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                 std::max<SQLULEN>(1, p.bytes.size()), 0, p.bytes.data(), p.bytes.size(),
                                 &p.indicador);
            break;
        default: {
            QString s;
            if (v.typeId() == QMetaType::QDate)
                s = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            else if (v.typeId() == QMetaType::QDateTime)
                s = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (v.metaType() == QMetaType::fromType<Decimal>())
                s = v.value<Decimal>().textoExato(12, true);   // "1234.5"
            else if (v.typeId() == QMetaType::QTime)
                s = v.toTime().toString(QStringLiteral("HH:mm:ss"));
            else
                s = v.toString();
            p.texto.assign(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
            p.texto.push_back(u'\0');   // a terminator after the data, not counted in its length
            p.indicador = SQLLEN(s.size() * sizeof(SQLWCHAR));
            r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                 s.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                                 std::max<SQLULEN>(1, s.size()), 0, p.texto.data(), p.indicador, &p.indicador);
            break;
        }
        }
    }
    if (!SQL_SUCCEEDED(r))
        falha(SQL_HANDLE_STMT, h, sql);
}

QVariant leTexto(SQLHSTMT h, SQLUSMALLINT c, const QString& sql, bool* nulo)
{
    QString out;
    SQLWCHAR buf[4096];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN r = SQLGetData(h, c, SQL_C_WCHAR, buf, sizeof(buf), &ind);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            falha(SQL_HANDLE_STMT, h, sql);
        if (ind == SQL_NULL_DATA) {
            *nulo = true;
            return {};
        }
        const qsizetype cabe = qsizetype(std::size(buf)) - 1;
        qsizetype n = (ind == SQL_NO_TOTAL || ind / qsizetype(sizeof(SQLWCHAR)) > cabe)
            ? cabe : ind / qsizetype(sizeof(SQLWCHAR));
        out += deWide(buf, n);
        if (r == SQL_SUCCESS)
            break;
    }
    *nulo = false;
    return out;
}

QVariant leBytes(SQLHSTMT h, SQLUSMALLINT c, const QString& sql)
{
    QByteArray out;
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN r = SQLGetData(h, c, SQL_C_BINARY, buf, sizeof(buf), &ind);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            falha(SQL_HANDLE_STMT, h, sql);
        if (ind == SQL_NULL_DATA)
            return QVariant(QMetaType::fromType<QByteArray>());
        const qsizetype n = (ind == SQL_NO_TOTAL || ind > qsizetype(sizeof(buf))) ? qsizetype(sizeof(buf)) : ind;
        out.append(buf, n);
        if (r == SQL_SUCCESS)
            break;
    }
    return out;
}

QVariant leCampo(SQLHSTMT h, SQLUSMALLINT c, SQLSMALLINT tipo, const QString& sql)
{
    SQLLEN ind = 0;
    switch (tipo) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        SQLBIGINT v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(h, c, SQL_C_SBIGINT, &v, 0, &ind)))
            falha(SQL_HANDLE_STMT, h, sql);
        return ind == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(v));
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(h, c, SQL_C_DOUBLE, &v, 0, &ind)))
            falha(SQL_HANDLE_STMT, h, sql);
        return ind == SQL_NULL_DATA ? QVariant() : QVariant(v);
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        bool nulo = false;
        const QString s = leTexto(h, c, sql, &nulo).toString();
        if (nulo)
            return {};
        const auto d = Decimal::leSql(s.trimmed());
        return d ? QVariant::fromValue(*d) : QVariant(s);
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return leBytes(h, c, sql);
    case SQL_TYPE_DATE:
    case SQL_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIME:
    case SQL_TIME: {
        bool nulo = false;
        const QString s = leTexto(h, c, sql, &nulo).toString();
        if (nulo)
            return {};
        if (tipo == SQL_TYPE_DATE || tipo == SQL_DATE)
            return QDate::fromString(s.left(10), Qt::ISODate);   // a zero date gives an invalid QDate
        if (tipo == SQL_TYPE_TIME || tipo == SQL_TIME)
            return QTime::fromString(s.left(8), QStringLiteral("HH:mm:ss"));
        return QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default: {
        bool nulo = false;
        QVariant v = leTexto(h, c, sql, &nulo);
        return nulo ? QVariant() : v;
    }
    }
}

SQLHDBC handleDe(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        throw ErroBanco(QObject::tr("Conexão com o banco de dados fechada."));
    const QVariant v = db.driver()->handle();
    if (db.driverName() != QLatin1String("QODBC") || !v.isValid() || v.metaType().sizeOf() != sizeof(SQLHANDLE))
        throw ErroBanco(QObject::tr("Conexão sem driver ODBC."));
    return *static_cast<const SQLHANDLE*>(v.constData());
}

} // namespace

Resultado executa(const QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    registraConversoesDecimal();
    Comando cmd(handleDe(db));
    const SQLHSTMT h = cmd.h();
    std::u16string texto(reinterpret_cast<const char16_t*>(sql.utf16()), size_t(sql.size()));
    auto* sqlw = reinterpret_cast<SQLWCHAR*>(texto.data());

    SQLRETURN r;
    std::vector<Parametro> parametros(size_t(valores.size()));
    if (valores.isEmpty()) {
        r = SQLExecDirectW(h, sqlw, SQLINTEGER(texto.size()));
    } else {
        if (!SQL_SUCCEEDED(SQLPrepareW(h, sqlw, SQLINTEGER(texto.size()))))
            falha(SQL_HANDLE_STMT, h, sql);
        for (qsizetype i = 0; i < valores.size(); ++i)
            liga(h, SQLUSMALLINT(i + 1), valores[i], parametros[size_t(i)], sql);
        r = SQLExecute(h);
    }
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        falha(SQL_HANDLE_STMT, h, sql);

    Resultado res;
    SQLLEN afetados = -1;
    if (r != SQL_NO_DATA && SQL_SUCCEEDED(SQLRowCount(h, &afetados)))
        res.afetados = afetados;
    else
        res.afetados = 0;

    SQLSMALLINT ncol = 0;
    if (r != SQL_NO_DATA)
        SQLNumResultCols(h, &ncol);
    if (ncol > 0) {
        QStringList nomes;
        std::vector<SQLSMALLINT> tipos(static_cast<size_t>(ncol));
        for (SQLUSMALLINT c = 1; c <= ncol; ++c) {
            SQLWCHAR nome[256] = {};
            SQLSMALLINT len = 0, tipo = 0, casas = 0, anulavel = 0;
            SQLULEN tamanho = 0;
            if (!SQL_SUCCEEDED(SQLDescribeColW(h, c, nome, SQLSMALLINT(std::size(nome)), &len, &tipo, &tamanho,
                                               &casas, &anulavel)))
                falha(SQL_HANDLE_STMT, h, sql);
            nomes << deWide(nome, std::min<qsizetype>(len, std::size(nome) - 1));
            tipos[c - 1] = tipo;
        }
        QVector<QVector<QVariant>> linhas;
        for (;;) {
            const SQLRETURN f = SQLFetch(h);
            if (f == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(f))
                falha(SQL_HANDLE_STMT, h, sql);
            QVector<QVariant> linha(ncol);
            for (SQLUSMALLINT c = 1; c <= ncol; ++c)
                linha[c - 1] = leCampo(h, c, tipos[c - 1], sql);
            linhas.append(std::move(linha));
        }
        res.registros = Registros(std::move(nomes), std::move(linhas));
        res.afetados = res.registros.quantidade();
    }
    while (SQLMoreResults(h) == SQL_SUCCESS) {
    }
    return res;
}

} // namespace core::odbc
