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
class ErroBanco : public Erro {
public:
    ErroBanco(const QString& texto, const QString& numero = {}, const QString& estado = {})
        : Erro(texto), m_numero(numero), m_estado(estado) {}
    QString numero() const { return m_numero; }
    QString estado() const { return m_estado; }   // SQLSTATE
private:
    QString m_numero;
    QString m_estado;
};

} // namespace core
