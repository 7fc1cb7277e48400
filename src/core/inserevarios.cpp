/*
 * Inserts many rows in few batches and deletes only where there is something to delete.
 * InsereVarios checks names and row lengths, sizes each batch from the server's packet limit and
 * commits all batches in one transaction. ApagaOndeHouver asks in a single query which sets have
 * rows and sends a DELETE for those. Both check table names before joining them into the SQL,
 * because quoting alone does not escape a backquote.
 */
#include "inserevarios.h"

#include "conexao.h"
#include "construtor.h"
#include "erros.h"

#include <QObject>

#include <algorithm>

namespace core {
namespace {

// Bytes one value takes in the statement's packet, roughly: its data and the
// type and length marks.
qsizetype bytesDe(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        // Three bytes is the most one UTF-16 unit takes in UTF-8, so the estimate errs on the high
        // side: 10 characters count as 39 bytes.
        return static_cast<const QString*>(v.constData())->size() * 3 + 9;
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->size() + 9;
    default:
        return 40;
    }
}

// A checked name between backquotes, each part of a qualified one apart: a
// column named as a reserved word (TO, FROM) goes in as a name.
QString citado(const QString& nome)
{
    return u'`' + nome.split(u'.').join(QStringLiteral("`.`")) + u'`';
}

// The limit is asked once per connection and then remembered there, the fallback included. An
// empty or non-positive answer gives 1048576, which leaves InsereVarios 524288 bytes a batch.
qsizetype tamanhoDoPacote(Conexao& cx)
{
    const QString chave = QStringLiteral("@@max_allowed_packet");
    if (const std::optional<QVariant> v = cx.lembrado(chave))
        return v->toLongLong();
    const Registros r = cx.consulta(QStringLiteral("SELECT @@max_allowed_packet"));
    qsizetype n = r.vazio() ? 0 : r.campo(0).toLongLong();
    if (n <= 0)
        n = 1024 * 1024;
    cx.lembra(chave, n);
    return n;
}

} // namespace

qint64 InsereVarios(Conexao& conexao, const QString& tabela, const QStringList& colunas,
                    const QList<QVariantList>& linhas)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    if (colunas.isEmpty())
        throw Erro(QObject::tr("Nenhuma coluna para inserir em %1.").arg(tabela));
    for (const QString& c : colunas)
        verificaIdentificador(c, QObject::tr("coluna"));
    // All rows are measured before the transaction opens, so one of the wrong length stops the
    // call with nothing sent. The message counts rows from 1.
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (linhas[i].size() != colunas.size())
            throw Erro(QObject::tr("A linha %1 para %2 tem %3 valores; eram esperados %4.")
                           .arg(i + 1).arg(tabela).arg(linhas[i].size()).arg(colunas.size()));
    // Comes after the checks, so a wrong table or column name is reported even when there are no
    // rows.
    if (linhas.isEmpty())
        return 0;

    QStringList nomes;
    QString marcas;
    for (const QString& c : colunas) {
        nomes << citado(c);
        marcas += marcas.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
    }
    const QString sql = QStringLiteral("INSERT INTO ") + citado(tabela) + QStringLiteral(" (") + nomes.join(',')
        + QStringLiteral(") VALUES (") + marcas + u')';
    // half the packet, for the command's marks and what the estimate misses
    const qsizetype limiteBytes = tamanhoDoPacote(conexao) / 2;

    qint64 inseridas = 0;
    // a deadlock or lock wait sends the whole set again (see EmTransacao)
    EmTransacao(conexao, [&](Transacao& tx) {
        // The block may run again after a deadlock; without this reset the rows of the abandoned
        // try would be counted too.
        inseridas = 0;
        for (qsizetype i = 0; i < linhas.size();) {
            qsizetype bytes = 0, n = 0;
            for (; i + n < linhas.size(); ++n) {
                qsizetype daLinha = 0;
                for (const QVariant& v : linhas[i + n])
                    daLinha += bytesDe(v);
                // The n > 0 test lets a row larger than the limit go alone; without it n would
                // stay 0 and the outer loop would never advance. With a limit of 524288 and rows
                // of 200000 bytes, two go together and the third starts the next batch.
                if (n > 0 && bytes + daLinha > limiteBytes)
                    break;
                bytes += daLinha;
            }
            // The span points into linhas without copying it.
            inseridas += conexao.executaLote(sql, std::span<const QVariantList>(linhas.constData() + i, size_t(n)));
            i += n;
        }
        // One commit after the last batch, so either every row is stored or none is.
        tx.commit();
    });
    return inseridas;
}

qint64 ApagaOndeHouver(Conexao& conexao, const QList<Apagamento>& conjuntos)
{
    if (conjuntos.isEmpty())
        return 0;
    QStringList testes;
    QVariantList valores;
    for (const Apagamento& a : conjuntos) {
        verificaIdentificador(a.tabela, QObject::tr("tabela"));
        // The condition enters the SQL as written and only its values are bound, so it must be
        // text from the code and never typed input.
        testes << QStringLiteral("EXISTS(SELECT 1 FROM ") + citado(a.tabela) + QStringLiteral(" WHERE ") + a.condicao
                + u')';
        // Appended in the order of the tests, so that each placeholder in the joined SELECT meets
        // its own value.
        valores << a.valores;
    }
    const Registros ha = conexao.consulta(QStringLiteral("SELECT ") + testes.join(QStringLiteral(", ")), valores);
    qint64 apagadas = 0;
    for (qsizetype i = 0; i < conjuntos.size(); ++i) {
        // Column i answers for set i: replies 1, 0, 1 lead to two DELETEs. Should the query return
        // no row at all, nothing is skipped and every DELETE runs.
        if (!ha.vazio() && ha.linha(0)[int(i)].toLongLong() == 0)
            continue;
        const Apagamento& a = conjuntos[i];
        // The deletes run one by one in list order, and no transaction is opened here; a caller
        // that needs them all or none must hold one.
        apagadas += conexao.executa(QStringLiteral("DELETE FROM ") + citado(a.tabela) + QStringLiteral(" WHERE ")
                                        + a.condicao,
                                    a.valores);
    }
    return apagadas;
}

} // namespace core
