#include "odbc.h"

#include "decimal.h"
#include "erros.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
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

#include <algorithm>
#include <cstring>
#include <ctime>
#include <list>
#include <optional>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

namespace core::odbc {
namespace {

#if defined(__GLIBC__)
// Every DATETIME read becomes a local-time QDateTime, and Qt resolves the
// local time zone for each one; with TZ unset, the C library then checks
// /etc/localtime again every time (a file status per value). Naming that same
// file once, before main and any thread, resolves the zone once per process
// with the same rules, so every date and time reads as before. A TZ already
// set is left as it is.
const bool fusoResolvido = [] {
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return false;
    qputenv("TZ", ":/etc/localtime");
    tzset();
    return true;
}();
#endif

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
#ifdef _WIN32
    std::u16string texto;
#endif
    QByteArray bytes;
    SQLBIGINT inteiro = 0;
    double real = 0;
    SQLLEN indicador = 0;
};

// A value bound as text, in the form the server reads: dates and times in
// ISO form, decimals exact with a point.
QString textoDoValor(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().textoExato(12, true);   // "1234.5"
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 17);   // reads back as the same double
    return v.toString();
}

// How a value is bound: integers and reals in binary, bytes as they are,
// everything else as text.
enum class Tipo { Inteiro, Real, Bytes, Texto };

Tipo tipoDe(const QVariant& v)
{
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
        return Tipo::Inteiro;
    case QMetaType::Double:
    case QMetaType::Float:
        return Tipo::Real;
    case QMetaType::QByteArray:
        return Tipo::Bytes;
    default:
        return Tipo::Texto;
    }
}

void liga(SQLHSTMT h, SQLUSMALLINT n, const QVariant& v, Parametro& p, const QString& sql)
{
    SQLRETURN r = SQL_ERROR;
    if (v.isNull()) {
        p.indicador = SQL_NULL_DATA;
        r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &p.indicador);
    } else {
        switch (tipoDe(v)) {
        case Tipo::Inteiro:
            p.inteiro = v.toLongLong();
            r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.inteiro, 0, nullptr);
            break;
        case Tipo::Real:
            p.real = v.toDouble();
            r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.real, 0, nullptr);
            break;
        case Tipo::Bytes:
            p.bytes = v.toByteArray();
            p.indicador = p.bytes.size();
            r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                 std::max<SQLULEN>(1, p.bytes.size()), 0, p.bytes.data(), p.bytes.size(),
                                 &p.indicador);
            break;
        case Tipo::Texto: {
            const QString s = textoDoValor(v);
#ifdef _WIN32
            p.texto.assign(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
            p.texto.push_back(u'\0');   // a terminator after the data, not counted in its length
            p.indicador = SQLLEN(s.size() * sizeof(SQLWCHAR));
            r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                 s.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                                 std::max<SQLULEN>(1, s.size()), 0, p.texto.data(), p.indicador, &p.indicador);
#else
            // Texts go as UTF-8, the connection's character set. Bound as wide
            // characters, the driver's conversion on Linux stored a NUL byte
            // after some texts holding accented capitals ("ÇÚ", "ÚNICO"), so
            // they no longer matched what was typed.
            p.bytes = s.toUtf8();   // QByteArray keeps a terminator after the data
            p.indicador = SQLLEN(p.bytes.size());
            r = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR,
                                 s.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR,
                                 std::max<SQLULEN>(1, SQLULEN(p.bytes.size())), 0, p.bytes.data(), p.indicador,
                                 &p.indicador);
#endif
            break;
        }
        }
    }
    if (!SQL_SUCCEEDED(r))
        falha(SQL_HANDLE_STMT, h, sql);
}

// Texts come as narrow characters in the connection's character set (UTF-8) and
// are decoded once; the driver's per-field conversion to wide characters is
// what made reading slow.
QVariant leTexto(SQLHSTMT h, SQLUSMALLINT c, const QString& sql, bool* nulo)
{
    QByteArray out;
    char buf[16384];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN r = SQLGetData(h, c, SQL_C_CHAR, buf, sizeof(buf), &ind);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            falha(SQL_HANDLE_STMT, h, sql);
        if (ind == SQL_NULL_DATA) {
            *nulo = true;
            return {};
        }
        const qsizetype cabe = qsizetype(sizeof(buf)) - 1;
        const qsizetype n = (ind == SQL_NO_TOTAL || ind > cabe) ? cabe : qsizetype(ind);
        out.append(buf, n);
        if (r == SQL_SUCCESS)
            break;
    }
    *nulo = false;
    return QString::fromUtf8(out);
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

// How a column is fetched and turned into a value.
enum class Forma { Inteiro, Real, Decimal, Data, Hora, DataHora, Texto, Bytes };

Forma formaDe(SQLSMALLINT tipo)
{
    switch (tipo) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return Forma::Inteiro;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Forma::Real;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return Forma::Decimal;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return Forma::Bytes;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return Forma::Data;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return Forma::Hora;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return Forma::DataHora;
    default:
        return Forma::Texto;
    }
}

// Dates and times read field by field, and times in a block, come as their
// text, read by position (see dataDaEstrutura for dates in a block).
int digitos(const char* p, qsizetype n, qsizetype desde, qsizetype quantos)
{
    if (desde + quantos > n)
        return -1;
    int v = 0;
    for (qsizetype i = desde; i < desde + quantos; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

QDate dataDe(const char* p, qsizetype n)
{
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return {};
    return QDate(digitos(p, n, 0, 4), digitos(p, n, 5, 2), digitos(p, n, 8, 2));
}

QTime horaDe(const char* p, qsizetype n, qsizetype desde = 0)
{
    if (n < desde + 8 || p[desde + 2] != ':' || p[desde + 5] != ':'
        || (n > desde + 8 && p[desde + 8] != '.'))
        return {};
    return QTime(digitos(p, n, desde, 2), digitos(p, n, desde + 3, 2), digitos(p, n, desde + 6, 2));
}

QDateTime dataHoraDe(const char* p, qsizetype n)
{
    if (n < 19 || p[10] != ' ')
        return {};
    return QDateTime(dataDe(p, 10), horaDe(p, n, 11));
}

QVariant dataOuHora(Forma forma, const char* p, qsizetype n)
{
    switch (forma) {
    case Forma::Data: return dataDe(p, n);
    case Forma::Hora: return horaDe(p, n);
    default: return dataHoraDe(p, n);
    }
}

// A date or date and time of a block, fetched into the driver's structure.
// The driver gives a zero date ('0000-00-00') as Null but still writes its
// zeros into the slot, while a real Null leaves the slot alone: each slot is
// filled with NaoEscrito before the fetch, so a zero date stays an invalid
// date that is not Null, as the tables hold it, and as its text reads.
constexpr unsigned char NaoEscrito = 0xFF;

bool slotEscrito(const SQL_TIMESTAMP_STRUCT& t)
{
    static_assert(sizeof t.year == 2);
    return t.year != SQLSMALLINT(NaoEscrito << 8 | NaoEscrito);
}

// The forms a block fetches into the driver's date structure.
bool emEstrutura(Forma forma) { return forma == Forma::Data || forma == Forma::DataHora; }

QVariant dataDaEstrutura(Forma forma, const SQL_TIMESTAMP_STRUCT& t)
{
    const QDate d(t.year, t.month, t.day);
    if (forma == Forma::Data)
        return d;
    return QDateTime(d, QTime(t.hour, t.minute, t.second));
}

// The server's usual text of a decimal, an optional minus and at most 18
// digits with digits on both sides of a point, as its digits and the number
// of them after the point; false for any other text (a negative zero among
// them), which goes through the general reading.
bool mantissaDe(const char* p, qsizetype n, long long& valor, int& decimais)
{
    qsizetype i = 0;
    const bool negativo = n > 0 && p[0] == '-';
    if (negativo)
        ++i;
    long long mantissa = 0;
    int digitos = 0, casas = 0;
    qsizetype ponto = -1;
    bool simples = i < n;
    for (; simples && i < n; ++i) {
        if (p[i] >= '0' && p[i] <= '9') {
            if (++digitos > 18) {
                simples = false;
                break;
            }
            mantissa = mantissa * 10 + (p[i] - '0');
            if (ponto >= 0)
                ++casas;
        } else if (p[i] == '.' && ponto < 0 && digitos > 0) {
            ponto = i;
        } else {
            simples = false;
        }
    }
    if (!simples || digitos == 0 || (ponto >= 0 && casas == 0) || (negativo && mantissa == 0))
        return false;
    valor = negativo ? -mantissa : mantissa;
    decimais = casas;
    return true;
}

QVariant decimalDe(const char* p, qsizetype n)
{
    long long mantissa = 0;
    int casas = 0;
    if (mantissaDe(p, n, mantissa, casas))
        return QVariant::fromValue(Decimal::deMantissa(mantissa, casas));
    const QString t = QString::fromLatin1(p, n).trimmed();
    const auto d = Decimal::leSql(t);
    return d ? QVariant::fromValue(*d) : QVariant(t);
}

QVariant decimalDe(const QByteArray& s) { return decimalDe(s.constData(), s.size()); }

// One field read with SQLGetData (columns too long to bind).
QVariant leCampo(SQLHSTMT h, SQLUSMALLINT c, Forma forma, const QString& sql)
{
    SQLLEN ind = 0;
    auto pega = [&](SQLSMALLINT tipoC, void* alvo, SQLLEN tamanho) {
        if (!SQL_SUCCEEDED(SQLGetData(h, c, tipoC, alvo, tamanho, &ind)))
            falha(SQL_HANDLE_STMT, h, sql);
        return ind != SQL_NULL_DATA;
    };
    switch (forma) {
    case Forma::Inteiro: {
        SQLBIGINT v = 0;
        return pega(SQL_C_SBIGINT, &v, 0) ? QVariant(qlonglong(v)) : QVariant();
    }
    case Forma::Real: {
        double v = 0;
        return pega(SQL_C_DOUBLE, &v, 0) ? QVariant(v) : QVariant();
    }
    case Forma::Data:
    case Forma::Hora:
    case Forma::DataHora: {
        bool nulo = false;
        const QByteArray s = leTexto(h, c, sql, &nulo).toString().toLatin1();
        return nulo ? QVariant() : dataOuHora(forma, s.constData(), s.size());
    }
    case Forma::Decimal: {
        bool nulo = false;
        const QVariant s = leTexto(h, c, sql, &nulo);
        return nulo ? QVariant() : decimalDe(s.toString().toLatin1());
    }
    case Forma::Bytes:
        return leBytes(h, c, sql);
    case Forma::Texto: {
        bool nulo = false;
        QVariant v = leTexto(h, c, sql, &nulo);
        return nulo ? QVariant() : v;
    }
    }
    return {};
}

// The decimals (and short texts) a column keeps by their digits (bytes), in
// a result of at least as many rows.
constexpr qint64 DecimaisGuardados = 256;

// A bound column of a block fetch: one slot per row of the block.
struct Coluna {
    Forma forma = Forma::Texto;
    SQLSMALLINT tipoC = SQL_C_CHAR;
    SQLLEN largura = 0;          // bytes of one slot
    char* dados = nullptr;       // the block's slots, in the thread's block memory
    SQLLEN* indicadores = nullptr;
    // The decimals read last, by their digits: a price or a quantity seen
    // again, in any row, shares its value instead of being built again.
    struct DecimalLido {
        long long mantissa = 0;
        int casas = -1;
        QVariant valor;
    };
    std::vector<DecimalLido> decimais;
    // The short texts read last, by their bytes, in the same way: a status,
    // a name or a city seen again shares its text instead of being decoded
    // (and, later, freed) again.
    static constexpr qsizetype MaxTextoGuardado = 48;
    struct TextoLido {
        qsizetype tamanho = -1;
        char bytes[MaxTextoGuardado];
        QVariant valor;
    };
    std::vector<TextoLido> textos;
    // How the column's values met the kept ones: a column whose values seldom
    // repeat (a name, a note, a price of every row) stops keeping them, so
    // that each value costs no more than its own decoding.
    int consultas = 0, acertos = 0;
    void contaConsulta(bool acertou)
    {
        acertos += acertou;
        if (++consultas < ConsultasPorAvaliacao)
            return;
        if (acertos * 8 < consultas) {
            decimais = {};
            textos = {};
        }
        consultas = acertos = 0;
    }
    static constexpr int ConsultasPorAvaliacao = 256;
};

void decimalDoBloco(QVector<QVariant>& linha, Coluna& col, const char* p, qsizetype n)
{
    long long mantissa = 0;
    int casas = 0;
    if (col.decimais.empty() || !mantissaDe(p, n, mantissa, casas)) {
        linha.emplace_back(decimalDe(p, n));
        return;
    }
    static_assert((DecimaisGuardados & (DecimaisGuardados - 1)) == 0);
    const auto chave = (static_cast<unsigned long long>(mantissa) * 0x9E3779B97F4A7C15ull + unsigned(casas)) >> 32;
    Coluna::DecimalLido& d = col.decimais[chave & (DecimaisGuardados - 1)];
    if (d.casas == casas && d.mantissa == mantissa) {
        linha.emplace_back(d.valor);
        col.contaConsulta(true);
        return;
    }
    d.mantissa = mantissa;
    d.casas = casas;
    d.valor = QVariant::fromValue(Decimal::deMantissa(mantissa, casas));
    linha.emplace_back(d.valor);
    col.contaConsulta(false);
}

void textoDoBloco(QVector<QVariant>& linha, Coluna& col, const char* p, qsizetype n)
{
    if (col.textos.empty() || n > Coluna::MaxTextoGuardado) {
        linha.emplace_back(QString::fromUtf8(p, n));
        return;
    }
    unsigned long long h = 0xcbf29ce484222325ull;   // FNV-1a of the bytes
    for (qsizetype i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
    Coluna::TextoLido& t = col.textos[(h >> 32) & (DecimaisGuardados - 1)];
    if (t.tamanho == n && std::memcmp(t.bytes, p, size_t(n)) == 0) {
        linha.emplace_back(t.valor);
        col.contaConsulta(true);
        return;
    }
    t.tamanho = n;
    std::memcpy(t.bytes, p, size_t(n));
    t.valor = QString::fromUtf8(p, n);
    linha.emplace_back(t.valor);
    col.contaConsulta(false);
}

// The memory the columns of a block are bound to (up to half a megabyte),
// kept by each thread from one result to the next instead of allocated and
// zeroed again for every statement.
struct MemoriaDoBloco {
    std::vector<char> dados;
    std::vector<SQLLEN> indicadores;
};

MemoriaDoBloco& memoriaDoBloco()
{
    thread_local MemoriaDoBloco m;
    return m;
}

// A field longer than its bound slot: the row set is read again field by field.
struct Truncado {};

// A field of the block, added at the end of its row (made in place, as the
// row grows); acima is the value of the row above when that row is in the
// same block: a field with the same bytes (a state, a city, a status, a date)
// shares that value instead of being decoded again.
void valorDoBloco(QVector<QVariant>& destino, Coluna& col, SQLULEN linha, const QVariant* acima)
{
    const SQLLEN ind = col.indicadores[linha];
    const char* p = col.dados + qsizetype(linha) * col.largura;
    const bool estrutura = emEstrutura(col.forma);
    if (ind == SQL_NULL_DATA) {
        if (estrutura && slotEscrito(*reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(p)))
            destino.emplace_back(dataDaEstrutura(col.forma, *reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(p)));
        else if (col.forma == Forma::Bytes)
            destino.emplace_back(QMetaType::fromType<QByteArray>());
        else
            destino.emplace_back();
        return;
    }
    switch (col.forma) {
    case Forma::Inteiro:
        destino.emplace_back(qlonglong(*reinterpret_cast<const SQLBIGINT*>(p)));
        return;
    case Forma::Real:
        destino.emplace_back(*reinterpret_cast<const double*>(p));
        return;
    case Forma::Data:
    case Forma::DataHora:
        break;   // a structure, always whole
    case Forma::Bytes:
        if (ind == SQL_NO_TOTAL || ind > col.largura)
            throw Truncado{};
        break;
    default:
        // a text slot keeps room for the terminator
        if (ind == SQL_NO_TOTAL || ind >= col.largura)
            throw Truncado{};
        break;
    }
    const qsizetype n = estrutura ? qsizetype(sizeof(SQL_TIMESTAMP_STRUCT)) : qsizetype(ind);
    if (acima && col.indicadores[linha - 1] == ind && std::memcmp(p - col.largura, p, size_t(n)) == 0) {
        destino.emplace_back(*acima);
        return;
    }
    switch (col.forma) {
    case Forma::Data:
    case Forma::DataHora:
        destino.emplace_back(dataDaEstrutura(col.forma, *reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(p)));
        return;
    case Forma::Hora: destino.emplace_back(horaDe(p, n)); return;
    case Forma::Decimal: decimalDoBloco(destino, col, p, n); return;
    case Forma::Texto: textoDoBloco(destino, col, p, n); return;
    case Forma::Bytes: destino.emplace_back(QByteArray(p, n)); return;
    default: destino.emplace_back(); return;
    }
}

// Columns at most this long (in characters) are bound, every VARCHAR and TEXT
// column among them (a block then holds fewer rows: the driver's work per row
// is the same, and a field read apart costs it about three times as much);
// longer ones (MEDIUMTEXT, BLOB) are read with SQLGetData, one row per fetch,
// for the whole result.
constexpr SQLULEN MaxTextoLigado = 65535;
constexpr SQLULEN MaxBytesLigados = 8192;
constexpr SQLLEN BytesPorBloco = 512 * 1024;
constexpr SQLULEN MaxLinhasPorBloco = 1024;

SQLHDBC handleDe(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        throw ErroBanco(QObject::tr("Conexão com o banco de dados fechada."));
    const QVariant v = db.driver()->handle();
    if (db.driverName() != QLatin1String("QODBC") || !v.isValid() || v.metaType().sizeOf() != sizeof(SQLHANDLE))
        throw ErroBanco(QObject::tr("Conexão sem driver ODBC."));
    return *static_cast<const SQLHANDLE*>(v.constData());
}

// Reads the result of an executed statement: the columns bound in arrays and a
// block of rows per fetch call when every column fits a slot, else one row per
// fetch with every field read apart (porCampo, also after a truncated slot).
Registros leResultado(SQLHSTMT h, SQLSMALLINT ncol, const QString& sql, bool porCampo, qint64 previstas)
{
    QStringList nomes;
    std::vector<Coluna> cols(static_cast<size_t>(ncol));
    SQLLEN bytesLinha = 0;
    for (SQLUSMALLINT c = 1; c <= ncol; ++c) {
        SQLWCHAR nome[256] = {};
        SQLSMALLINT len = 0, tipo = 0, casas = 0, anulavel = 0;
        SQLULEN tamanho = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(h, c, nome, SQLSMALLINT(std::size(nome)), &len, &tipo, &tamanho,
                                           &casas, &anulavel)))
            falha(SQL_HANDLE_STMT, h, sql);
        nomes << deWide(nome, std::min<qsizetype>(len, std::size(nome) - 1));
        Coluna& col = cols[c - 1];
        col.forma = formaDe(tipo);
        switch (col.forma) {
        case Forma::Inteiro: col.tipoC = SQL_C_SBIGINT; col.largura = sizeof(SQLBIGINT); break;
        case Forma::Real: col.tipoC = SQL_C_DOUBLE; col.largura = sizeof(double); break;
        case Forma::Data:
        case Forma::DataHora:
            col.tipoC = SQL_C_TYPE_TIMESTAMP;
            col.largura = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        case Forma::Hora: col.tipoC = SQL_C_CHAR; col.largura = 40; break;
        case Forma::Decimal: col.tipoC = SQL_C_CHAR; col.largura = SQLLEN(std::min<SQLULEN>(tamanho, 200)) + 8; break;
        case Forma::Texto:
            col.tipoC = SQL_C_CHAR;
            // UTF-8 takes at most four bytes a character, plus the terminator
            if (tamanho == 0 || tamanho > MaxTextoLigado)
                porCampo = true;
            else
                col.largura = SQLLEN(tamanho) * 4 + 1;
            break;
        case Forma::Bytes:
            col.tipoC = SQL_C_BINARY;
            if (tamanho == 0 || tamanho > MaxBytesLigados)
                porCampo = true;
            else
                col.largura = SQLLEN(tamanho);
            break;
        }
        col.largura = (col.largura + 7) / 8 * 8;   // each slot aligned for the structures
        bytesLinha += col.largura + SQLLEN(sizeof(SQLLEN));
    }

    QVector<QVector<QVariant>> linhas;
    if (porCampo) {
        for (;;) {
            const SQLRETURN f = SQLFetch(h);
            if (f == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(f))
                falha(SQL_HANDLE_STMT, h, sql);
            QVector<QVariant> linha(ncol);
            for (SQLUSMALLINT c = 1; c <= ncol; ++c)
                linha[c - 1] = leCampo(h, c, cols[c - 1].forma, sql);
            linhas.append(std::move(linha));
        }
        return Registros(std::move(nomes), std::move(linhas));
    }

    // a block no larger than the rows the server announced (one for a lookup)
    SQLULEN bloco = std::clamp<SQLULEN>(SQLULEN(BytesPorBloco / std::max<SQLLEN>(bytesLinha, 1)), 1,
                                        MaxLinhasPorBloco);
    if (previstas >= 0)
        bloco = std::clamp<SQLULEN>(SQLULEN(previstas), 1, bloco);
    MemoriaDoBloco& memoria = memoriaDoBloco();
    size_t bytes = 0;
    for (const Coluna& col : cols)
        bytes += size_t(col.largura) * bloco;
    if (memoria.dados.size() < bytes)
        memoria.dados.resize(bytes);
    if (memoria.indicadores.size() < size_t(ncol) * bloco)
        memoria.indicadores.resize(size_t(ncol) * bloco);
    bytes = 0;
    for (SQLUSMALLINT c = 1; c <= ncol; ++c) {
        Coluna& col = cols[c - 1];
        if (col.forma == Forma::Decimal && previstas >= DecimaisGuardados)
            col.decimais.resize(DecimaisGuardados);
        if (col.forma == Forma::Texto && previstas >= DecimaisGuardados)
            col.textos.resize(DecimaisGuardados);
        col.dados = memoria.dados.data() + bytes;
        col.indicadores = memoria.indicadores.data() + size_t(c - 1) * bloco;
        bytes += size_t(col.largura) * bloco;
        if (!SQL_SUCCEEDED(SQLBindCol(h, c, col.tipoC, col.dados, col.largura, col.indicadores)))
            falha(SQL_HANDLE_STMT, h, sql);
    }
    // every row the server announced, without growing on the way
    if (previstas > 0)
        linhas.reserve(qsizetype(std::min<qint64>(previstas, 1 << 20)));
    SQLULEN lidas = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(bloco), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &lidas, 0)))
        falha(SQL_HANDLE_STMT, h, sql);
    for (;;) {
        for (Coluna& col : cols)
            if (emEstrutura(col.forma))
                std::memset(col.dados, NaoEscrito, size_t(col.largura) * bloco);
        const SQLRETURN f = SQLFetch(h);
        if (f == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(f))
            falha(SQL_HANDLE_STMT, h, sql);
        for (SQLULEN r = 0; r < lidas; ++r) {
            QVector<QVariant> linha;
            linha.reserve(ncol);
            const QVariant* acima = r > 0 ? linhas.constLast().constData() : nullptr;
            for (SQLSMALLINT c = 0; c < ncol; ++c)
                valorDoBloco(linha, cols[size_t(c)], r, acima ? acima + c : nullptr);
            linhas.append(std::move(linha));
        }
        if (lidas < bloco)
            break;
    }
    return Registros(std::move(nomes), std::move(linhas));
}

// Leaves a statement handle as a fresh one: result closed, nothing bound, one
// row per fetch; the handle keeps its prepared text.
void reinicia(SQLHSTMT h)
{
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeStmt(h, SQL_UNBIND);
    SQLFreeStmt(h, SQL_RESET_PARAMS);
    SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
}

// Leaves a handle that ran a batch of value rows binding one row again.
void reiniciaLote(SQLHSTMT h)
{
    reinicia(h);
    SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
}

SQLHSTMT novoComando(SQLHDBC hdbc)
{
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &h)))
        throw ErroBanco(QObject::tr("Conexão com o banco de dados indisponível."));
    return h;
}

// Statements go to the driver as UTF-8 (the connection's character set): given
// wide characters, the driver's conversion on Linux read past the end of some
// texts holding accented capitals. On Windows, where narrow calls would pass
// through the system's code page, they stay wide.
SQLRETURN preparaSql(SQLHSTMT h, const QString& sql)
{
#ifdef _WIN32
    std::u16string texto(reinterpret_cast<const char16_t*>(sql.utf16()), size_t(sql.size()));
    return SQLPrepareW(h, reinterpret_cast<SQLWCHAR*>(texto.data()), SQLINTEGER(texto.size()));
#else
    QByteArray texto = sql.toUtf8();
    return SQLPrepare(h, reinterpret_cast<SQLCHAR*>(texto.data()), SQLINTEGER(texto.size()));
#endif
}

SQLRETURN executaSql(SQLHSTMT h, const QString& sql)
{
#ifdef _WIN32
    std::u16string texto(reinterpret_cast<const char16_t*>(sql.utf16()), size_t(sql.size()));
    return SQLExecDirectW(h, reinterpret_cast<SQLWCHAR*>(texto.data()), SQLINTEGER(texto.size()));
#else
    QByteArray texto = sql.toUtf8();
    return SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(texto.data()), SQLINTEGER(texto.size()));
#endif
}

} // namespace

struct Comandos::Dados {
    struct Item {
        QString sql;
        SQLHSTMT h;
    };
    static constexpr size_t Capacidade = 64;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    std::list<Item> preparados;           // the most recently used first
    SQLHSTMT direto = SQL_NULL_HSTMT;     // for statements without values

    // This cache, emptied first when it was filled on another connection.
    Dados* daConexao(SQLHDBC h)
    {
        if (hdbc != h) {
            limpa();
            hdbc = h;
        }
        return this;
    }

    // The handle prepared with this text, prepared now when not kept yet.
    SQLHSTMT preparado(const QString& sql)
    {
        const auto it = std::find_if(preparados.begin(), preparados.end(), [&](const Item& i) { return i.sql == sql; });
        if (it != preparados.end()) {
            preparados.splice(preparados.begin(), preparados, it);
            return it->h;
        }
        const SQLHSTMT h = novoComando(hdbc);
        if (!SQL_SUCCEEDED(preparaSql(h, sql))) {
            try {
                falha(SQL_HANDLE_STMT, h, sql);
            } catch (...) {
                SQLFreeHandle(SQL_HANDLE_STMT, h);
                throw;
            }
        }
        preparados.push_front({sql, h});
        if (preparados.size() > Capacidade) {
            SQLFreeHandle(SQL_HANDLE_STMT, preparados.back().h);
            preparados.pop_back();
        }
        return h;
    }

    void limpa()
    {
        for (const Item& i : preparados)
            SQLFreeHandle(SQL_HANDLE_STMT, i.h);
        preparados.clear();
        if (direto != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, direto);
        direto = SQL_NULL_HSTMT;
        hdbc = SQL_NULL_HDBC;
    }
};

Comandos::Comandos() : m_d(std::make_unique<Dados>()) {}
Comandos::~Comandos() { m_d->limpa(); }
void Comandos::limpa() { m_d->limpa(); }
void Comandos::abandona()
{
    m_d->preparados.clear();
    m_d->direto = SQL_NULL_HSTMT;
    m_d->hdbc = SQL_NULL_HDBC;
}
int Comandos::quantidade() const { return int(m_d->preparados.size()); }

Resultado executa(const QSqlDatabase& db, const QString& sql, const QVariantList& valores, Comandos* comandos)
{
    registraConversoesDecimal();
    const SQLHDBC hdbc = handleDe(db);
    Comandos::Dados* cache = comandos ? comandos->m_d->daConexao(hdbc) : nullptr;

    // The handle: a prepared one from the cache, the cache's one for direct
    // statements, or one of this call only.
    std::optional<Comando> proprio;
    SQLHSTMT h = SQL_NULL_HSTMT;
    bool preparado = false;
    if (cache && !valores.isEmpty()) {
        h = cache->preparado(sql);
        preparado = true;
    } else if (cache) {
        if (cache->direto == SQL_NULL_HSTMT)
            cache->direto = novoComando(hdbc);
        h = cache->direto;
    } else {
        proprio.emplace(hdbc);
        h = proprio->h();
    }
    struct Reinicio {
        SQLHSTMT h;
        ~Reinicio() { reinicia(h); }
    } reinicio{h};

    std::vector<Parametro> parametros(size_t(valores.size()));
    auto roda = [&]() -> SQLRETURN {
        if (valores.isEmpty()) {
            return executaSql(h, sql);
        }
        if (!preparado) {
            if (!SQL_SUCCEEDED(preparaSql(h, sql)))
                falha(SQL_HANDLE_STMT, h, sql);
            preparado = true;
        }
        for (qsizetype i = 0; i < valores.size(); ++i)
            liga(h, SQLUSMALLINT(i + 1), valores[i], parametros[size_t(i)], sql);
        return SQLExecute(h);
    };

    for (bool porCampo = false;; porCampo = true) {
        const SQLRETURN r = roda();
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
            try {
                res.registros = leResultado(h, ncol, sql, porCampo, res.afetados);
            } catch (const Truncado&) {
                // a field outgrew the size the server announced: read again, field by field
                reinicia(h);
                continue;
            }
            res.afetados = res.registros.quantidade();
        }
        while (SQLMoreResults(h) == SQL_SUCCESS) {
        }
        return res;
    }
}

} // namespace core::odbc

namespace core::odbc {
namespace {

// Bytes of bound values one send of a batch may hold in its arrays: a column's
// elements all take the room of its longest value.
constexpr qsizetype BytesPorEnvio = 16 * 1024 * 1024;

// How a batch binds its texts: wide on Windows, UTF-8 elsewhere (as liga does);
// the terminator after each element, in bytes.
#ifdef _WIN32
constexpr SQLSMALLINT TextoC = SQL_C_WCHAR, TextoSql = SQL_WVARCHAR, TextoLongoSql = SQL_WLONGVARCHAR;
constexpr qsizetype Terminador = 2;
#else
constexpr SQLSMALLINT TextoC = SQL_C_CHAR, TextoSql = SQL_VARCHAR, TextoLongoSql = SQL_LONGVARCHAR;
constexpr qsizetype Terminador = 1;
#endif

// One column of a batch: its values as the driver reads them, one element per row.
struct ColunaLote {
    Tipo tipo = Tipo::Texto;
    bool nula = true;                    // no value of the column is set
    QByteArray dados;                    // texts and bytes, encoded one after another
    std::vector<qsizetype> inicios;      // where each row's value starts in dados (one more at the end)
    bool binaria = false;                // integers or reals, bound as such
    std::vector<SQLBIGINT> inteiros;
    std::vector<double> reais;
    std::vector<char> nulos;             // of every column: Null apart from an empty text
    QByteArray elementos;
    SQLLEN largura = 1;                  // bytes of one element
    std::vector<SQLLEN> indicadores;

    qsizetype tamanho(qsizetype i) const { return inicios[size_t(i) + 1] - inicios[size_t(i)]; }
};

// Null, read without a call for the common case of a text (a variant holding
// a text is never Null, even an empty one).
bool nulo(const QVariant& v) { return v.typeId() != QMetaType::QString && v.isNull(); }

// The bound type of a column: the one of its values, or text where they mix
// (bytes where any value is bytes).
Tipo tipoDaColuna(std::span<const QVariantList> linhas, qsizetype c, bool* nula)
{
    std::optional<Tipo> tipo;
    for (const QVariantList& l : linhas) {
        const QVariant& v = l[c];
        if (nulo(v))
            continue;
        const Tipo t = tipoDe(v);
        if (!tipo)
            tipo = t;
        else if (*tipo != t)
            tipo = (*tipo == Tipo::Bytes || t == Tipo::Bytes) ? Tipo::Bytes : Tipo::Texto;
    }
    *nula = !tipo;
    return tipo.value_or(Tipo::Texto);
}

// A text as the driver reads it, appended to dados: on Windows a text column
// takes UTF-16; everything else is UTF-8.
void acrescentaTexto(QByteArray& dados, const QString& s, Tipo tipo)
{
#ifdef _WIN32
    if (tipo == Tipo::Texto)
        dados.append(reinterpret_cast<const char*>(s.utf16()), s.size() * qsizetype(sizeof(char16_t)));
    else
        dados.append(s.toUtf8());
#else
    Q_UNUSED(tipo);
    // most texts are ASCII, whose UTF-8 is one byte per character
    const qsizetype antes = dados.size();
    dados.resize(antes + s.size());
    char* saida = dados.data() + antes;
    const char16_t* c = reinterpret_cast<const char16_t*>(s.utf16());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (c[i] >= 0x80) {
            dados.resize(antes);
            dados.append(s.toUtf8());
            return;
        }
        saida[i] = char(c[i]);
    }
#endif
}

void acrescentaCodificado(QByteArray& dados, const QVariant& v, Tipo tipo)
{
    if (tipo == Tipo::Bytes && v.typeId() == QMetaType::QByteArray)
        dados.append(*static_cast<const QByteArray*>(v.constData()));
    else if (v.typeId() == QMetaType::QString)
        acrescentaTexto(dados, *static_cast<const QString*>(v.constData()), tipo);
    else
        acrescentaTexto(dados, textoDoValor(v), tipo);
}

// Binds rows [desde, desde + n) of every column and runs the statement once for them.
qint64 enviaLote(SQLHSTMT h, const QString& sql, std::vector<ColunaLote>& colunas, qsizetype desde, qsizetype n)
{
    std::vector<SQLUSMALLINT> situacoes(size_t(n), SQL_PARAM_UNUSED);
    SQLULEN processadas = 0;
    SQLSetStmtAttr(h, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(n)), 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, situacoes.data(), 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, &processadas, 0);

    for (size_t c = 0; c < colunas.size(); ++c) {
        ColunaLote& col = colunas[c];
        col.indicadores.assign(size_t(n), 0);
        SQLRETURN r = SQL_ERROR;
        const auto numero = SQLUSMALLINT(c + 1);
        if (!col.binaria) {
            qsizetype maior = 0;
            for (qsizetype i = 0; i < n; ++i)
                maior = std::max(maior, col.tamanho(desde + i));
            col.largura = SQLLEN(maior + Terminador);
            // the driver reads each element's own length from its indicator
            col.elementos = QByteArray(qsizetype(col.largura) * n, Qt::Uninitialized);
            for (qsizetype i = 0; i < n; ++i) {
                if (col.nulos[size_t(desde + i)]) {
                    col.indicadores[size_t(i)] = SQL_NULL_DATA;
                    continue;
                }
                const qsizetype t = col.tamanho(desde + i);
                char* elemento = col.elementos.data() + i * col.largura;
                std::memcpy(elemento, col.dados.constData() + col.inicios[size_t(desde + i)], size_t(t));
                std::memset(elemento + t, 0, size_t(Terminador));
                col.indicadores[size_t(i)] = SQLLEN(t);
            }
            if (col.tipo == Tipo::Bytes && !col.nula) {
                r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                     std::max<SQLULEN>(1, SQLULEN(maior)), 0, col.elementos.data(), col.largura,
                                     col.indicadores.data());
            } else {
                const qsizetype caracteres = maior / Terminador;
                r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, TextoC, caracteres > 4000 ? TextoLongoSql : TextoSql,
                                     std::max<SQLULEN>(1, SQLULEN(caracteres)), 0, col.elementos.data(), col.largura,
                                     col.indicadores.data());
            }
        } else {
            for (qsizetype i = 0; i < n; ++i)
                if (col.nulos[size_t(desde + i)])
                    col.indicadores[size_t(i)] = SQL_NULL_DATA;
            if (col.tipo == Tipo::Inteiro)
                r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                     col.inteiros.data() + desde, sizeof(SQLBIGINT), col.indicadores.data());
            else
                r = SQLBindParameter(h, numero, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                     col.reais.data() + desde, sizeof(double), col.indicadores.data());
        }
        if (!SQL_SUCCEEDED(r))
            falha(SQL_HANDLE_STMT, h, sql);
    }

    const SQLRETURN r = SQLExecute(h);
    if (!SQL_SUCCEEDED(r))
        falha(SQL_HANDLE_STMT, h, sql);
    bool todas = processadas == SQLULEN(n);
    for (SQLUSMALLINT s : situacoes)
        todas = todas && s != SQL_PARAM_ERROR && s != SQL_PARAM_UNUSED;
    if (!todas) {
        if (r == SQL_SUCCESS_WITH_INFO)
            falha(SQL_HANDLE_STMT, h, sql);
        throw ErroBanco(QObject::tr("O servidor não gravou todas as linhas enviadas."), {}, {},
                        QObject::tr("%1 de %2 linhas processadas\n").arg(processadas).arg(n) + sql.left(2000));
    }
    SQLLEN afetados = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(h, &afetados)) || afetados < 0)
        afetados = SQLLEN(n);
    while (SQLMoreResults(h) == SQL_SUCCESS) {
    }
    return afetados;
}

} // namespace

qint64 executaLote(const QSqlDatabase& db, const QString& sql, std::span<const QVariantList> linhas,
                   Comandos* comandos)
{
    if (linhas.empty())
        return 0;
    registraConversoesDecimal();
    const SQLHDBC hdbc = handleDe(db);
    Comandos::Dados* cache = comandos ? comandos->m_d->daConexao(hdbc) : nullptr;
    std::optional<Comando> proprio;
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (cache) {
        h = cache->preparado(sql);
    } else {
        proprio.emplace(hdbc);
        h = proprio->h();
        if (!SQL_SUCCEEDED(preparaSql(h, sql)))
            falha(SQL_HANDLE_STMT, h, sql);
    }
    struct Reinicio {
        SQLHSTMT h;
        ~Reinicio() { reiniciaLote(h); }
    } reinicio{h};

    const qsizetype ncol = linhas.front().size();
    const auto nlin = qsizetype(linhas.size());
    std::vector<ColunaLote> colunas(static_cast<size_t>(ncol));
    for (qsizetype c = 0; c < ncol; ++c) {
        ColunaLote& col = colunas[size_t(c)];
        col.tipo = tipoDaColuna(linhas, c, &col.nula);
        col.binaria = !col.nula && (col.tipo == Tipo::Inteiro || col.tipo == Tipo::Real);
        col.nulos.assign(size_t(nlin), 0);
        if (col.binaria) {
            if (col.tipo == Tipo::Inteiro)
                col.inteiros.assign(size_t(nlin), 0);
            else
                col.reais.assign(size_t(nlin), 0);
        } else {
            col.inicios.reserve(size_t(nlin) + 1);
            col.inicios.push_back(0);
        }
        for (qsizetype i = 0; i < nlin; ++i) {
            const QVariant& v = linhas[size_t(i)][c];
            if (nulo(v)) {
                col.nulos[size_t(i)] = 1;
                if (!col.binaria)
                    col.inicios.push_back(col.dados.size());
            } else if (col.binaria) {
                if (col.tipo == Tipo::Inteiro)
                    col.inteiros[size_t(i)] = v.toLongLong();
                else
                    col.reais[size_t(i)] = v.toDouble();
            } else {
                acrescentaCodificado(col.dados, v, col.tipo);
                col.inicios.push_back(col.dados.size());
            }
        }
    }

    // Sends of as many rows as fit the arrays' room.
    qint64 afetados = 0;
    for (qsizetype desde = 0; desde < nlin;) {
        std::vector<qsizetype> maiores(static_cast<size_t>(ncol), 0);
        qsizetype porLinha = 0, n = 0;
        for (; desde + n < nlin; ++n) {
            qsizetype novo = porLinha;
            for (qsizetype c = 0; c < ncol; ++c) {
                const ColunaLote& col = colunas[size_t(c)];
                // the room enviaLote gives the element
                const qsizetype t = col.binaria ? qsizetype(sizeof(SQLBIGINT)) : col.tamanho(desde + n) + Terminador;
                if (t > maiores[size_t(c)]) {
                    novo += t - maiores[size_t(c)];
                    maiores[size_t(c)] = t;
                }
            }
            if (n > 0 && novo * (n + 1) > BytesPorEnvio)
                break;
            porLinha = novo;
        }
        afetados += enviaLote(h, sql, colunas, desde, n);
        desde += n;
    }
    return afetados;
}

void confirma(const QSqlDatabase& db)
{
    SQLHDBC hdbc = handleDe(db);
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, hdbc, SQL_COMMIT)))
        falha(SQL_HANDLE_DBC, hdbc, QStringLiteral("COMMIT"));
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)))
        falha(SQL_HANDLE_DBC, hdbc, QStringLiteral("SET autocommit = 1"));
}

} // namespace core::odbc
