/*
 * Stands in for a database in tests: queries and commands are logged with their values, and
 * queries are answered from a list the test fills beforehand. Both kinds of call go through
 * registra(), which can also throw a prepared error.
 */
#pragma once

#include "core/conexao.h"
#include "core/erros.h"

#include <QList>
#include <QStringList>

#include <optional>

// A connection that records what it is asked to run and answers from a queue.
class ConexaoGravada : public core::Conexao {
public:
    struct Chamada {
        QString sql;
        QVariantList valores;
    };

    ConexaoGravada() : core::Conexao(QStringLiteral("GRAVADA")) {}

    QList<Chamada> chamadas;
    QList<core::Registros> respostas;           // consulta() answers these in order, then empty sets
    // Thrown by the next call of either kind, and by that one only.
    std::optional<core::ErroBanco> falhaSeguinte;

    core::Registros consulta(const QString& sql, const QVariantList& valores) override
    {
        registra(sql, valores);
        return respostas.isEmpty() ? core::Registros() : respostas.takeFirst();
    }
    qint64 executa(const QString& sql, const QVariantList& valores) override
    {
        registra(sql, valores);
        // Reports one affected row whatever the SQL was.
        return 1;
    }

    QStringList textos() const
    {
        QStringList t;
        for (const Chamada& c : chamadas)
            t << c.sql;
        return t;
    }
    // Empty when nothing has run yet, so a test can compare without checking first.
    std::string ultimo() const { return chamadas.isEmpty() ? std::string() : chamadas.last().sql.toStdString(); }

    static core::Registros umValor(const QVariant& v) { return core::Registros({QStringLiteral("C")}, {{v}}); }

private:
    void registra(const QString& sql, const QVariantList& valores)
    {
        chamadas.append({sql, valores});
        // The call is logged before the throw, so a failed one still shows up in chamadas, and its
        // queued answer stays for the next query. The error is copied because reset() destroys the
        // original.
        if (falhaSeguinte) {
            const core::ErroBanco e = *falhaSeguinte;
            falhaSeguinte.reset();
            throw e;
        }
    }
};

inline QVariantList textos(std::initializer_list<const char16_t*> t)
{
    QVariantList v;
    for (const char16_t* s : t)
        v << QString::fromUtf16(s);
    return v;
}
