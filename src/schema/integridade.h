#pragma once

#include "ferramenta.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace schema {

// What the server holds in one schema, read in bulk: every column and every
// index, table and column names upper-cased as keys.
struct ColunaAtual {
    QString nome;
    QString tipo;    // COLUMN_TYPE
    QString chave;   // COLUMN_KEY
    QString extra;   // EXTRA
};
struct EsquemaAtual {
    QHash<QString, QHash<QString, ColunaAtual>> colunas;
    QHash<QString, QSet<QString>> emIndiceSecundario;   // columns in any index but PRIMARY, at any place
    QHash<QString, QList<QStringList>> indicesSecundarios;   // each index but PRIMARY: its columns in order
    bool temTabela(const QString& tabela) const { return colunas.contains(tabela.toUpper()); }
    const ColunaAtual* coluna(const QString& tabela, const QString& coluna) const;
    bool indexada(const QString& tabela, const QString& coluna) const;
    // Whether an index but PRIMARY has exactly these columns in this order.
    bool temIndice(const QString& tabela, const QStringList& colunas) const;
};
// One query: the columns and the indexes of the schema (any connection that
// may read the server's information schema).
EsquemaAtual leEsquemaAtual(core::Conexao& cxSchema, const QString& esquema);

// Whether the server's column type is the declared one, letter case aside. A
// server that reports integer types without a display width (MySQL 8 reports
// int(11) as int) is compared with the declared type without its width.
bool tiposConferem(const QString& declarado, const QString& doServidor);

// Whether the server holds the column as declared (type, key, auto-increment,
// index). numeraSozinho: the table's auto-increment column can be numbered by the
// server (a column numbered per firm is numbered by the program and has no flag).
bool CampoConfere(const EsquemaAtual& atual, const QString& tabela, const QString& declaracao,
                  bool numeraSozinho = true, Painel* painel = nullptr);

// The declaration lines (REG_TAB.TXT's layout) the server does not hold as
// declared, as "table:declaration", in the lines' order. With a panel, its
// status, error count and progress follow the comparison.
QStringList DivergenciasDoEsquema(const EsquemaAtual& atual, const QStringList& linhas, Painel* painel = nullptr);

// The same comparison for the program's own declarations, on any connection
// (the login's check); empty when the base is current.
QStringList DivergenciasDaBase(core::Conexao& cx, const QString& esquema);

// ERRO_TAB.TXT under UNIDADE_CONEXAO.
QString arquivoErroTabelas();

// Compares every line of REG_TAB.TXT with the schema, writes ERRO_TAB.TXT and
// sets lblErros; the number of mismatches. CONEXAO_SCHEMA must be open; it stays open.
int VerificaTabelasDeclaradas(Painel& painel);

// The steps of the check that list undeclared tables and columns.
struct AcoesVerificacao {
    std::function<void(Painel&)> VerificaTabelasSemUso;
    std::function<void(Painel&)> VerificaCamposSemUso;
};

// The whole check of "Verificar Integridade dos Dados". declaracoes: the program's when empty.
// CONEXAO_SCHEMA is open from the first comparison to the end of the final steps.
void VerificaIntegridade(Painel& painel, const AcoesVerificacao& acoes = {}, const QStringList& declaracoes = {});

// Registers the declarations (the program's when empty) and writes REG_TAB.TXT.
void RegistraTabelasDaFerramenta(Painel& painel, const QStringList& declaracoes);

} // namespace schema
