/*
 * Loads the table declarations embedded in the program as a Qt resource, and keeps both the lines
 * and the tables parsed from them for the life of the process.
 */
#include "declaracoes.h"

#include "core/erros.h"

#include <QFile>

namespace schema {
namespace {

Declaracoes carrega()
{
    QFile f(QStringLiteral(":/esquema/declaracoes.txt"));
    if (!f.open(QIODevice::ReadOnly))
        throw core::ErroArquivo(QStringLiteral("declarações de tabelas ausentes do programa"));
    Declaracoes d;
    // Lines go to the base group until one starts with '='; that separator is not stored.
    QStringList* grupo = &d.base;
    for (const QByteArray& bruta : f.readAll().split('\n')) {
        const QString linha = QString::fromLatin1(bruta).trimmed();
        if (linha.startsWith(u'=')) {
            grupo = &d.adicionais;
            continue;
        }
        if (!linha.isEmpty())
            grupo->append(linha);
    }
    return d;
}

} // namespace

const Declaracoes& declaracoesDoPrograma()
{
    // Read on the first call only; if carrega throws, the next call tries again.
    static const Declaracoes d = carrega();
    return d;
}

QList<Tabela> tabelasDasLinhas(const QStringList& linhas)
{
    // A local registry, so parsing leaves the program's own one untouched.
    Registro r;
    for (const QString& linha : linhas)
        r.registraLinha(linha);
    return r.tabelas();
}

const QList<Tabela>& tabelasDeclaradas()
{
    static const QList<Tabela> t = tabelasDasLinhas(declaracoesDoPrograma().todas());
    return t;
}

void RegistraTabelas(const PainelRegistro& painel)
{
    RegistraTabelas(registroTabelas(), declaracoesDoPrograma().todas(), painel);
}

} // namespace schema
