#pragma once

#include "registros.h"

#include <QString>
#include <QList>
#include <QVariantList>

#include <memory>

class QSqlDatabase;

namespace core::odbc {
class Comandos;
}

namespace core {

struct ParametrosConexao {
    QString driver;     // ODBC driver name
    QString servidor;
    QString banco;
    QString usuario;
    QString senha;
    QString porta;      // empty: the driver's default
};

// The ODBC connection string; values that could add attributes are braced.
// With mascararSenha the password shows as "****" (for display only).
QString TextoConexao(const ParametrosConexao& p, bool mascararSenha = false);

// One database connection. Nothing outside this area touches Qt SQL.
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
    // The last AUTO_INCREMENT value this connection generated.
    qint64 ultimoIdInserido();

    bool iniciaTransacao();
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

private:
    struct Pendente {
        QString chave;
        QString sql;
        QVariantList valores;
    };
    void executaPendentes();
    QString m_nome;
    // Statements prepared on this connection, reused by their text; emptied
    // before the connection closes.
    std::unique_ptr<odbc::Comandos> m_comandos;
    int m_transacoes = 0;
    QList<Pendente> m_pendentes;
    friend class Transacao;
};

// RAII transaction: begins on construction, commit() explicit, rolls back otherwise.
// Nested guards join the outer transaction.
class Transacao {
public:
    explicit Transacao(Conexao& cx);
    ~Transacao();
    void commit();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
private:
    Conexao& m_cx;
    bool m_externa;
    bool m_aberta = true;
};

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
