/*
 * Rebuilds primary keys and indexes so that they match the lines of the tables register. The
 * declared side is parsed from those text lines, the server's side is read into EstadoChaves, and
 * ComandosRecriaChavesIndices turns the two into ALTER TABLE statements without running them.
 * executaTodos then runs them on the general connection, while the state is read on the schema
 * connection. RecriaChavesIndices does this for one table; RecriaChavesIndicesDaBase reads both
 * sides once and walks through the registered tables. A refused statement does not stop the ones
 * after it.
 */
#include "chaves.h"

#include "integridade.h"

#include "core/conexao.h"
#include "platform/interaction.h"

namespace schema {
namespace {

// The line at index 0 is not read as a declaration. The flag must equal a whole piece between '+'
// signs: for PRI, "PRI+MUL" counts and "MUL(PRI)" does not. The column name is what stands before
// the first '*' of the field.
QString listaDeclarada(const QStringList& linhas, const QString& tabela, const QString& flag)
{
    QStringList nomes;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        if (TabelaDaLinha(linha) != tabela)
            continue;
        if (!ChavesDaLinha(linha).split(u'+').contains(flag))
            continue;
        nomes << CampoDaLinha(linha).section(u'*', 0, 0).trimmed();
    }
    return nomes.join(u',');
}

// Takes bare names, since each one goes through nomeSql here; empty pieces are dropped, so "A,,B"
// gives two names.
QString listaSql(const QString& lista)
{
    QStringList r;
    for (const QString& c : lista.split(u',', Qt::SkipEmptyParts))
        r << nomeSql(c.trimmed());
    return r.join(u',');
}

// The indexes one line declares: its column alone for "MUL", and the column
// followed by the named ones for each "MUL(...)".
QStringList indicesDaLinha(const QString& linha)
{
    QStringList r;
    const QString coluna = CampoDaLinha(linha).section(u'*', 0, 0).trimmed();
    for (const QString& f : ChavesDaLinha(linha).split(u'+')) {
        if (f == u"MUL") {
            r << coluna;
        } else if (f.startsWith(u"MUL(") && f.endsWith(u')')) {
            // The line's own column leads. For "MUL(B, C)" on column A the size is 9, so mid(4, 4)
            // takes "B, C" and the result is "A,B,C".
            QStringList colunas {coluna};
            for (const QString& c : f.mid(4, f.size() - 5).split(u','))
                colunas << c.trimmed();
            r << colunas.join(u',');
        }
    }
    return r;
}

// chave holds one column name per entry, while an entry of indices is a whole index with its
// columns already joined by ','.
struct Declarados {
    QStringList chave, indices;
};

// The declared key and indexes of every table of the lines, read once.
QHash<QString, Declarados> declaradosPorTabela(const QStringList& linhas)
{
    QHash<QString, Declarados> r;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString tabela = TabelaDaLinha(linhas[i]);
        if (tabela.isEmpty())
            continue;
        // The entry is created at the table's first line, so a table without key or index flags is
        // present too, with empty lists.
        Declarados& d = r[tabela];
        const QStringList flags = ChavesDaLinha(linhas[i]).split(u'+');
        const QString coluna = CampoDaLinha(linhas[i]).section(u'*', 0, 0).trimmed();
        if (flags.contains(QStringLiteral("PRI")))
            d.chave << coluna;
        d.indices << indicesDaLinha(linhas[i]);
    }
    return r;
}

// The statement that drops every index of the table but the primary key; empty when it has none.
QString comandoRemoveIndices(const QString& tabela, const EstadoChaves& estado)
{
    // With indexes A and B the parts join into " DROP INDEX A, DROP INDEX B", so the table is
    // altered once rather than once per index.
    if (estado.indices.isEmpty())
        return {};
    QStringList partes;
    for (const QString& i : estado.indices)
        partes << QStringLiteral(" DROP INDEX ") + nomeSql(i);
    return QStringLiteral("ALTER TABLE ") + nomeSql(tabela) + partes.join(u',');
}

// Runs the table's statements; once its indexes are dropped the report names each.
void executaTodos(const QString& tabela, const EstadoChaves& estado, const QStringList& comandos,
                  QList<Falha>& falhas, Painel* painel)
{
    // Built again only to recognise the drop among comandos by its text. That works because
    // comandos was made from the same estado; with another one the report would miss the dropped
    // indexes.
    const QString remove = comandoRemoveIndices(tabela, estado);
    for (const QString& c : comandos) {
        const bool feito = executaComando(core::CONEXAO_GERAL(), c, falhas);
        if (feito && painel && !remove.isEmpty() && c == remove)
            for (const QString& i : estado.indices)
                painel->adicionaRelatorio(QStringLiteral("Índice removido: %1.%2 (%3)")
                                              .arg(tabela, i, estado.colunas.value(i).join(QStringLiteral(", "))));
        if (painel)
            painel->repinta();
    }
}

} // namespace

QString ChavePrimariaDeclarada(const QStringList& linhas, const QString& tabela)
{
    return listaDeclarada(linhas, tabela, QStringLiteral("PRI"));
}

QStringList IndicesDeclarados(const QStringList& linhas, const QString& tabela)
{
    QStringList r;
    for (qsizetype i = 1; i < linhas.size(); ++i)
        if (TabelaDaLinha(linhas[i]) == tabela)
            r << indicesDaLinha(linhas[i]);
    return r;
}

// TABLES and STATISTICS are named without a schema, so cx must have information_schema as its
// current database. The LEFT JOIN keeps a table that has no index at all: it comes back as one row
// with a null index name, enough to set existe.
QHash<QString, EstadoChaves> leEstadoChaves(core::Conexao& cx, const QString& esquema, const QString& tabela)
{
    QString sql = QStringLiteral("SELECT t.TABLE_NAME, s.INDEX_NAME, s.SEQ_IN_INDEX, s.COLUMN_NAME FROM TABLES t "
                                 "LEFT JOIN STATISTICS s ON s.TABLE_SCHEMA = t.TABLE_SCHEMA AND s.TABLE_NAME = t.TABLE_NAME "
                                 "WHERE t.TABLE_SCHEMA = ?");
    QVariantList valores {esquema};
    if (!tabela.isEmpty()) {
        sql += QStringLiteral(" AND t.TABLE_NAME = ?");
        valores << tabela;
    }
    sql += QStringLiteral(" ORDER BY t.TABLE_NAME, s.INDEX_NAME, s.SEQ_IN_INDEX");
    QHash<QString, EstadoChaves> r;
    const core::Registros regs = cx.consulta(sql, valores);
    for (const auto& l : regs.linhas()) {
        EstadoChaves& e = r[l[0].toString().toUpper()];
        e.existe = true;
        if (l[1].isNull())
            continue;
        const QString indice = l[1].toString();
        if (indice == u"PRIMARY") {
            e.temChavePrimaria = true;
            continue;
        }
        // An index has one row per column. Its name is taken at the first, while colunas gathers
        // them all, in order thanks to the ORDER BY.
        if (l[2].toInt() == 1)
            e.indices << indice;
        e.colunas[indice] << l[3].toString();
    }
    return r;
}

QStringList ComandosRecriaChavesIndices(const QString& tabela, const QString& chaveDeclarada,
                                        const QStringList& indicesDeclarados, const EstadoChaves& estado)
{
    QStringList comandos;
    if (!estado.existe)
        return comandos;
    const QString t = nomeSql(tabela);
    const QString chave = chaveDeclarada.trimmed();
    if (!chave.isEmpty()) {
        // The old key goes and the new one comes in a single statement: MySQL refuses to drop the
        // key of an AUTO_INCREMENT column when nothing replaces it.
        if (estado.temChavePrimaria)
            comandos << QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP PRIMARY KEY , ADD PRIMARY KEY (")
                    + listaSql(chave) + u')';
        else
            comandos << QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD PRIMARY KEY (") + listaSql(chave)
                    + u')';
    }
    // Drops go before adds. The added indexes carry no name, so the server names each after its
    // first column and appends a suffix such as _2 when that name is taken.
    if (const QString remove = comandoRemoveIndices(tabela, estado); !remove.isEmpty())
        comandos << remove;
    if (!indicesDeclarados.isEmpty()) {
        QStringList partes;
        for (const QString& c : indicesDeclarados)
            partes << QStringLiteral(" ADD INDEX (") + listaSql(c) + u')';
        comandos << QStringLiteral("ALTER TABLE ") + t + partes.join(u',');
    }
    return comandos;
}

void RecriaChavesIndices(const QString& tabela, const QStringList& linhas, QList<Falha>& falhas, Painel* painel,
                         const EstadoChaves* estado)
{
    // Declared outside the if because estado points to it until the end. A table missing from the
    // map gives a default EstadoChaves, for which no statement is made.
    EstadoChaves lido;
    if (!estado) {
        lido = leEstadoChaves(CONEXAO_SCHEMA(), esquemaComparado(), tabela).value(tabela.toUpper());
        estado = &lido;
    }
    executaTodos(tabela, *estado,
                 ComandosRecriaChavesIndices(tabela, ChavePrimariaDeclarada(linhas, tabela),
                                             IndicesDeclarados(linhas, tabela), *estado),
                 falhas, painel);
}

void RecriaChavesIndicesDaBase(Painel& painel, const QStringList& declaracoes)
{
    if (!platform::perguntaSimNao(painel.janela(),
                                  QStringLiteral("Atenção esse processo pode levar vários minutos para ser "
                                                 "concluído, deseja realmente prosseguir ?"),
                                  {}, platform::Button::Yes))
        return;
    core::AbreConexao();
    RegistraTabelasDaFerramenta(painel, declaracoes);
    QList<Falha> falhas;
    {
        // sessao and modo end with this block, before the result is shown.
        SessaoSchema sessao(painel);
        ModoEstrito modo(core::CONEXAO_GERAL());
        painel.setStatus(QStringLiteral("Recriando Chaves e Índices"));
        const QStringList linhas = linhasDoArquivo(arquivoRegistroTabelas());
        const QHash<QString, EstadoChaves> estados = leEstadoChaves(CONEXAO_SCHEMA(), esquemaComparado());
        const QHash<QString, Declarados> declarados = declaradosPorTabela(linhas);
        // A trailing empty line is left out of the progress total: 11 entries with the last one
        // empty give n = 10.
        const qsizetype n = !linhas.isEmpty() && linhas.last().isEmpty() ? linhas.size() - 1 : linhas.size();
        QString anterior;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QString tabela = TabelaDaLinha(linhas[i]);
            // Expects the lines of a table to be adjacent. One that came back later would run
            // again with the state read before the loop.
            if (!tabela.isEmpty() && tabela != anterior) {
                painel.setStatus(QStringLiteral("Recriando Chaves e Índices: ") + tabela);
                const Declarados d = declarados.value(tabela);
                const EstadoChaves estado = estados.value(tabela.toUpper());
                executaTodos(tabela, estado,
                             ComandosRecriaChavesIndices(tabela, d.chave.join(u','), d.indices, estado),
                             falhas, &painel);
                anterior = tabela;
            }
            painel.progresso(i, n);
        }
    }
    informaResultado(painel, falhas, QStringLiteral("Chaves e Índices recriados com sucesso !"));
}

} // namespace schema
