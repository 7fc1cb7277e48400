#include "inserevarios.h"

#include "conexao.h"
#include "construtor.h"
#include "erros.h"

#include <QObject>

#include <algorithm>

namespace core {
namespace {

// Bound values of one statement. The server takes 65,535 and the ODBC driver
// at most 32,767, but the driver's work per statement grows faster than its
// values: groups of a few thousand values are the quickest.
constexpr qsizetype MaxValores = 2000;

// Bytes one value takes in the statement's packet, roughly: its data and the
// type and length marks.
qsizetype bytesDe(const QVariant& v)
{
    if (v.isNull())
        return 2;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().size() * 3 + 9;
    case QMetaType::QByteArray:
        return v.toByteArray().size() + 9;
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

qsizetype tamanhoDoPacote(Conexao& cx)
{
    const Registros r = cx.consulta(QStringLiteral("SELECT @@max_allowed_packet"));
    const qsizetype n = r.vazio() ? 0 : r.campo(0).toLongLong();
    return n > 0 ? n : 1024 * 1024;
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
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (linhas[i].size() != colunas.size())
            throw Erro(QObject::tr("A linha %1 para %2 tem %3 valores; eram esperados %4.")
                           .arg(i + 1).arg(tabela).arg(linhas[i].size()).arg(colunas.size()));
    if (linhas.isEmpty())
        return 0;

    QStringList nomes;
    for (const QString& c : colunas)
        nomes << citado(c);
    const QString inicio = QStringLiteral("INSERT INTO ") + citado(tabela) + QStringLiteral(" (") + nomes.join(',')
        + QStringLiteral(") VALUES ");
    QString marcas = QStringLiteral("(?");
    for (qsizetype c = 1; c < colunas.size(); ++c)
        marcas += QStringLiteral(",?");
    marcas += ')';
    // half the packet, for the statement's text and what the estimate misses
    const qsizetype limiteBytes = tamanhoDoPacote(conexao) / 2;
    const qsizetype maxLinhas = std::max<qsizetype>(1, MaxValores / colunas.size());

    Transacao tx(conexao);
    qint64 inseridas = 0;
    QString sql;
    QVariantList valores;
    for (qsizetype i = 0; i < linhas.size();) {
        sql = inicio;
        valores.clear();
        qsizetype bytes = inicio.size();
        qsizetype n = 0;
        for (; i < linhas.size() && n < maxLinhas; ++i, ++n) {
            qsizetype daLinha = marcas.size() + 1;
            for (const QVariant& v : linhas[i])
                daLinha += bytesDe(v);
            if (n > 0 && bytes + daLinha > limiteBytes)
                break;
            bytes += daLinha;
            if (n > 0)
                sql += ',';
            sql += marcas;
            valores += linhas[i];
        }
        inseridas += conexao.executa(sql, valores);
    }
    tx.commit();
    return inseridas;
}

} // namespace core
