#include "chaves.h"

#include "integridade.h"

#include "core/conexao.h"
#include "platform/interaction.h"

namespace schema {
namespace {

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

QString listaSql(const QString& lista)
{
    QStringList r;
    for (const QString& c : lista.split(u',', Qt::SkipEmptyParts))
        r << nomeSql(c.trimmed());
    return r.join(u',');
}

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
        Declarados& d = r[tabela];
        const QStringList flags = ChavesDaLinha(linhas[i]).split(u'+');
        const QString coluna = CampoDaLinha(linhas[i]).section(u'*', 0, 0).trimmed();
        if (flags.contains(QStringLiteral("PRI")))
            d.chave << coluna;
        if (flags.contains(QStringLiteral("MUL")))
            d.indices << coluna;
    }
    return r;
}

void executaTodos(const QStringList& comandos, QList<Falha>& falhas, Painel* painel)
{
    for (const QString& c : comandos) {
        executaComando(core::CONEXAO_GERAL(), c, falhas);
        if (painel)
            painel->repinta();
    }
}

} // namespace

QString ChavePrimariaDeclarada(const QStringList& linhas, const QString& tabela)
{
    return listaDeclarada(linhas, tabela, QStringLiteral("PRI"));
}

QString IndicesDeclarados(const QStringList& linhas, const QString& tabela)
{
    return listaDeclarada(linhas, tabela, QStringLiteral("MUL"));
}

QHash<QString, EstadoChaves> leEstadoChaves(core::Conexao& cx, const QString& esquema, const QString& tabela)
{
    QString sql = QStringLiteral("SELECT t.TABLE_NAME, s.INDEX_NAME, s.SEQ_IN_INDEX FROM TABLES t "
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
        if (indice == u"PRIMARY")
            e.temChavePrimaria = true;
        else if (l[2].toInt() == 1)
            e.indices << indice;
    }
    return r;
}

QStringList ComandosRecriaChavesIndices(const QString& tabela, const QString& chaveDeclarada,
                                        const QString& indicesDeclarados, const EstadoChaves& estado)
{
    QStringList comandos;
    if (!estado.existe)
        return comandos;
    const QString t = nomeSql(tabela);
    const QString chave = chaveDeclarada.trimmed();
    if (!chave.isEmpty()) {
        if (estado.temChavePrimaria)
            comandos << QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP PRIMARY KEY , ADD PRIMARY KEY (")
                    + listaSql(chave) + u')';
        else
            comandos << QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD PRIMARY KEY (") + listaSql(chave)
                    + u')';
    }
    if (!estado.indices.isEmpty()) {
        QStringList partes;
        for (const QString& i : estado.indices)
            partes << QStringLiteral(" DROP INDEX ") + nomeSql(i);
        comandos << QStringLiteral("ALTER TABLE ") + t + partes.join(u',');
    }
    const QStringList colunas = indicesDeclarados.split(u',', Qt::SkipEmptyParts);
    if (!colunas.isEmpty()) {
        QStringList partes;
        for (const QString& c : colunas)
            partes << QStringLiteral(" ADD INDEX (") + nomeSql(c.trimmed()) + u')';
        comandos << QStringLiteral("ALTER TABLE ") + t + partes.join(u',');
    }
    return comandos;
}

void RecriaChavesIndices(const QString& tabela, const QStringList& linhas, QList<Falha>& falhas, Painel* painel,
                         const EstadoChaves* estado)
{
    EstadoChaves lido;
    if (!estado) {
        lido = leEstadoChaves(CONEXAO_SCHEMA(), esquemaComparado(), tabela).value(tabela.toUpper());
        estado = &lido;
    }
    executaTodos(ComandosRecriaChavesIndices(tabela, ChavePrimariaDeclarada(linhas, tabela),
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
        SessaoSchema sessao(painel);
        ModoEstrito modo(core::CONEXAO_GERAL());
        painel.setStatus(QStringLiteral("Recriando Chaves e Índices"));
        const QStringList linhas = linhasDoArquivo(arquivoRegistroTabelas());
        const QHash<QString, EstadoChaves> estados = leEstadoChaves(CONEXAO_SCHEMA(), esquemaComparado());
        const QHash<QString, Declarados> declarados = declaradosPorTabela(linhas);
        const qsizetype n = !linhas.isEmpty() && linhas.last().isEmpty() ? linhas.size() - 1 : linhas.size();
        QString anterior;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QString tabela = TabelaDaLinha(linhas[i]);
            if (!tabela.isEmpty() && tabela != anterior) {
                painel.setStatus(QStringLiteral("Recriando Chaves e Índices: ") + tabela);
                const Declarados d = declarados.value(tabela);
                executaTodos(ComandosRecriaChavesIndices(tabela, d.chave.join(u','), d.indices.join(u','),
                                                         estados.value(tabela.toUpper())),
                             falhas, &painel);
                anterior = tabela;
            }
            painel.progresso(i, n);
        }
    }
    informaResultado(painel, falhas, QStringLiteral("Chaves e Índices recriados com sucesso !"));
}

} // namespace schema
