#pragma once

#include <QString>

#include <stdexcept>

namespace core {

// Errors that go to the caller, by value, saying what failed.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    QString texto() const { return m_texto; }
private:
    QString m_texto;
};

class ErroConversao : public Erro { public: using Erro::Erro; };
class ErroArquivo : public Erro { public: using Erro::Erro; };

// A row set read by a name it does not hold (a column the table lacks).
class ErroCampoInexistente : public Erro {
public:
    ErroCampoInexistente(const QString& texto, const QString& campo) : Erro(texto), m_campo(campo) {}
    QString campo() const { return m_campo; }
private:
    QString m_campo;
};

// A statement the server refused; numero is the driver's native error code when known.
// The text is the driver's message alone; detalhe() adds the statement, for the log.
class ErroBanco : public Erro {
public:
    ErroBanco(const QString& texto, const QString& numero = {}, const QString& estado = {},
              const QString& detalhe = {})
        : Erro(texto), m_numero(numero), m_estado(estado), m_detalhe(detalhe) {}
    QString numero() const { return m_numero; }
    QString estado() const { return m_estado; }   // SQLSTATE
    QString detalhe() const { return m_detalhe.isEmpty() ? texto() : m_detalhe; }
private:
    QString m_numero;
    QString m_estado;
    QString m_detalhe;
};

// The connection to the server was lost while a statement ran; it was not
// repeated (a write, or a statement inside a transaction, which the server
// rolled back). The text is for the operator.
class ErroConexaoInterrompida : public ErroBanco { public: using ErroBanco::ErroBanco; };

// The server refused to commit a transaction, with its number and SQLSTATE (a
// Galera cluster refuses a write set that conflicts with another node's commit
// with 1213); nothing of the transaction stays.
class ErroConfirmacao : public ErroBanco { public: using ErroBanco::ErroBanco; };

// A value the tables cannot hold as typed (a character outside Windows-1252,
// a NUL, a text longer than its column): refused before anything ran.
class ErroValorRecusado : public Erro { public: using Erro::Erro; };

// Another workstation changed the row an edit form loaded; nothing was written.
class ErroRegistroAlterado : public Erro { public: using Erro::Erro; };

// What an operator is shown for an error: the text of the system's own errors;
// for a statement the server refused, a Portuguese line with the error number
// and never the statement (that goes to the log).
QString MensagemParaOperador(const std::exception& e);

} // namespace core
