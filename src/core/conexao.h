#pragma once

#include "registros.h"

#include <QHash>
#include <QString>
#include <QList>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>

class QSqlDatabase;

namespace core::odbc {
class Comandos;
}

namespace core {

class ErroBanco;

struct ParametrosConexao {
    QString driver;     // ODBC driver name
    QString servidor;
    QString banco;
    QString usuario;
    QString senha;
    QString porta;      // empty: the driver's default
    // Seconds to wait for the server to accept the connection, to answer and to
    // take what is sent; 0: the installation's connection settings.
    int espera = 0;
    // TLS required, with the server's certificate verified (against ca, a
    // certificate file, when given; else the system's authorities).
    bool tls = false;
    QString ca;
};

// The ODBC connection string; values that could add attributes are braced.
// With mascararSenha the password shows as "****" (for display only).
QString TextoConexao(const ParametrosConexao& p, bool mascararSenha = false);
// Why the server, database or user cannot go into a connection string (it holds
// ; { } or =), as the message shown; empty when they can.
QString MotivoValorConexaoInvalido(const ParametrosConexao& p);

// Installation settings of every connection: seconds to wait for the server
// to accept a connection, to answer a statement and to take what is sent.
namespace chavesConexao {
inline constexpr const char* TempoConexao = "TEMPO_CONEXAO_BANCO";
inline constexpr int TempoConexaoPadrao = 10;
inline constexpr const char* TempoLeitura = "TEMPO_LEITURA_BANCO";
inline constexpr int TempoLeituraPadrao = 60;
inline constexpr const char* TempoEscrita = "TEMPO_ESCRITA_BANCO";
inline constexpr int TempoEscritaPadrao = 60;
} // namespace chavesConexao

// The attributes abre() adds to a connection string: the time-outs above and
// the UTF-8 character set.
QString AtributosDaSessao();

// One database connection. Nothing outside this area touches Qt SQL.
//
// A connection lost while a statement runs (server stopped, restarted or
// frozen beyond the time-outs) is reopened once: a read outside a transaction
// is repeated on the new session; a write, or any statement inside a
// transaction (which the server rolled back), is not repeated and raises
// ErroConexaoInterrompida with a message for the operator. When the server
// cannot be reached again, CONEXAO_GERAL shows the connection-failure message
// and ends the program; another connection raises ErroConexaoInterrompida.
//
// A statement outside a transaction that the server refuses for a deadlock or
// a lock wait (see ErroDeImpasse) is run again, after a short random pause, up
// to TentativasImpasse times in all, unless the caller expects that error
// (ErroEsperado); a transaction gets the same through EmTransacao.
class Conexao {
public:
    explicit Conexao(const QString& nome);
    virtual ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    const QString& nome() const { return m_nome; }
    bool aberta() const;
    // Opens with an ODBC connection string; on failure returns false and fills erro.
    bool abre(const QString& textoConexao, QString* erro = nullptr);
    void fecha();

    // Runs a statement with its values bound in order; SELECTs are fetched whole.
    // Virtual so that tests can record the statements a caller sends.
    virtual Registros consulta(const QString& sql, const QVariantList& valores = {});
    // Runs a statement that returns no rows; the count of rows it affected.
    virtual qint64 executa(const QString& sql, const QVariantList& valores = {});
    // Runs a statement that returns no rows once for every row of values, the
    // rows sent together (see odbc::executaLote); the count of rows affected.
    // Virtual so that tests can record the statements a caller sends.
    virtual qint64 executaLote(const QString& sql, std::span<const QVariantList> linhas);
    // The last AUTO_INCREMENT value this connection generated.
    qint64 ultimoIdInserido();

    bool iniciaTransacao();
    // False when the server refused the commit; Transacao::commit() then
    // raises what it said (ErroConfirmacao, or ErroConexaoInterrompida).
    bool confirmaTransacao();
    bool desfazTransacao();
    bool emTransacao() const { return m_transacoes > 0; }
    // A statement to run when the outermost transaction ends, by commit or
    // rollback (releasing a server lock taken for the transaction); a key
    // registers it once. Outside a transaction it runs at once.
    bool pendenteAoFimDaTransacao(const QString& chave) const;
    void executaAoFimDaTransacao(const QString& chave, const QString& sql, const QVariantList& valores = {});

    QSqlDatabase banco() const;
    // Statements this connection keeps prepared (for tests and benchmarks).
    int comandosPreparados() const;

    // Facts about the tables read once per session (a column's type), kept by
    // a key; forgotten when the session ends and whenever a statement of this
    // connection changes tables or the database (CREATE, ALTER, DROP, RENAME, USE).
    std::optional<QVariant> lembrado(const QString& chave) const;
    void lembra(const QString& chave, const QVariant& valor);

    // Whether the server is a node of a Galera cluster (wsrep_on), asked of
    // the server once a session, the first time it matters.
    bool noDeCluster();
    // A read that decides a write (an edit's check, whether a number is free):
    // on a cluster node it first waits until the node has applied every commit
    // the cluster made before it (wsrep_sync_wait); elsewhere a plain consulta.
    Registros consultaDecisiva(const QString& sql, const QVariantList& valores = {});

    // Whether a server that stays away ends the program (CONEXAO_GERAL does).
    void defineEncerraSemServidor(bool encerra) { m_encerraSemServidor = encerra; }

private:
    struct Pendente {
        QString chave;
        QString sql;
        QVariantList valores;
    };
    void executaPendentes();
    // Called while a statement's error is handled: logs it and throws it again,
    // or, when the session was lost under a read that may be repeated, reopens
    // it and returns.
    void falhou(const ErroBanco& e, bool leitura);
    // Before a statement runs: forgets what it may make wrong, and reopens a
    // session an earlier statement lost.
    void antesDoComando(const QString& sql);
    Registros roda(const QString& sql, const QVariantList& valores, qint64* afetados);
    void reabre();
    void perdeConexao();
    QString m_nome;
    QString m_textoConexao;   // the last string abre() opened, for a reopen
    bool m_encerraSemServidor = false;
    // Statements prepared on this connection, reused by their text; emptied
    // before the connection closes.
    std::unique_ptr<odbc::Comandos> m_comandos;
    int m_transacoes = 0;
    QList<Pendente> m_pendentes;
    QHash<QString, QVariant> m_lembrados;
    QString m_erroEsperado;   // see ErroEsperado
    std::optional<bool> m_noDeCluster;
    std::exception_ptr m_erroConfirmacao;   // why the last commit was refused
    friend class Transacao;
    friend class ErroEsperado;
};

// While it lives, errors of the connection with this native number (as
// "1062", a duplicate key) are left out of the log: the caller handles them.
class ErroEsperado {
public:
    ErroEsperado(Conexao& cx, const QString& numero) : m_cx(cx), m_antes(std::exchange(cx.m_erroEsperado, numero)) {}
    ~ErroEsperado() { m_cx.m_erroEsperado = m_antes; }
    ErroEsperado(const ErroEsperado&) = delete;
    ErroEsperado& operator=(const ErroEsperado&) = delete;
private:
    Conexao& m_cx;
    QString m_antes;
};

// How a transaction sees the rows: the server's default (repeatable read), or
// each statement seeing what was committed before it began. The second takes
// no gap lock: rows of one terminal never block another terminal's inserts.
enum class Isolamento { Padrao, LeituraConfirmada };

// RAII transaction: begins on construction, commit() explicit, rolls back otherwise.
// Nested guards join the outer transaction (and its level).
class Transacao {
public:
    explicit Transacao(Conexao& cx, Isolamento nivel = Isolamento::Padrao);
    ~Transacao();
    void commit();
    // Whether this guard began the transaction (it is not a nested one).
    bool externa() const { return !m_externa; }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
private:
    Conexao& m_cx;
    bool m_externa;
    bool m_aberta = true;
};

// The server ended the statement, or its whole transaction, to break a
// deadlock (1213) or because a lock wait outlasted its limit (1205): nothing
// of it stays, and running it again is safe.
bool ErroDeImpasse(const ErroBanco& e);
// How many times a statement or transaction refused so is run, in all.
inline constexpr int TentativasImpasse = 5;

// Runs corpo inside a transaction of this connection, which corpo commits (or
// leaves to be rolled back). When the server ends it for a deadlock or a lock
// wait, the transaction is rolled back and corpo runs again, after a short
// random pause, up to TentativasImpasse times in all; only then does the error
// go on to the caller (and to the operator). Inside a running transaction corpo
// joins it, and the outermost one decides. corpo may therefore run more than
// once: it must do nothing but its statements and what it computes from them.
//
// A transaction that takes a new code or number and writes it is also run
// again (RepeteCodigoTomado) when a key refuses a row (1062): another
// workstation, on this server or on another node of a cluster, took the same
// code in between, and corpo chooses again from the rows committed since. A
// refusal that stays (another key's) reaches the caller after the last try.
// (TentativasNovoCodigo times in all).
enum class Repeticao { Impasse, ImpasseOuCodigoTomado };
inline constexpr int TentativasNovoCodigo = 15;
void EmTransacao(Conexao& cx, const std::function<void(Transacao&)>& corpo,
                 Isolamento nivel = Isolamento::Padrao, Repeticao repete = Repeticao::Impasse);
inline void EmTransacaoDeNovoCodigo(Conexao& cx, const std::function<void(Transacao&)>& corpo)
{
    EmTransacao(cx, corpo, Isolamento::Padrao, Repeticao::ImpasseOuCodigoTomado);
}

// CONEXAO_GERAL: the one shared connection of the program.
Conexao& CONEXAO_GERAL();

void AbreConexao();
void TrataErroConexao(const QString& numero);
void VerificaFormatoData();
void DefineFormatoData(const QString& formato);
QString NomeComputador();

// The program's own short date format (the user's locale is left alone).
QString& FORMATO_DATA_CURTA();

inline constexpr const char* ErroFalhaConexao = "-2147467259";

} // namespace core
