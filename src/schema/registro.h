#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace schema {

// A declaration line is TABELA:COLUNA*tipo followed by zero or more flags
// ("+PRI", "+AUTO_INCR", "+MUL", "+INVISIBLE", "+MUL(COLUNA2,COLUNA3...)") in any
// order; blanks at either end are ignored. "+MUL" is an index of the column alone;
// "+MUL(...)" one index of the column followed by the columns named, in that order
// (a column may lead several).
// A separator line begins with "=".
QString TabelaDaLinha(const QString& linha);
// COLUNA*tipo: from the first ":" to the first "+" (or the end).
QString CampoDaLinha(const QString& linha);
// The flags after the first "+", such as PRI+AUTO_INCR; empty without flags.
QString ChavesDaLinha(const QString& linha);

inline constexpr int LarguraSeparador = 49;
QString linhaSeparadora();

struct Coluna {
    QString nome;
    QString tipo;
    bool chavePrimaria = false;
    bool autoIncremento = false;
    bool indice = false;
    // A key of the program's own that no statement of the forms names: the server
    // leaves it out of SELECT * and of an INSERT without a column list.
    bool invisivel = false;
    QList<QStringList> compostos;   // each "+MUL(...)": the whole index, this column first
    QStringList flags;            // as written, in their order
    QString declaracao() const;   // COLUNA*tipo+FLAGS
};

struct Tabela {
    QString nome;
    QList<Coluna> colunas;
    QStringList chavePrimaria() const;   // the +PRI columns in declaration order
    QStringList indices() const;         // the +MUL columns in declaration order
    QList<QStringList> indicesCompostos() const;   // the +MUL(...) indexes, by their first column's place
    const Coluna* autoIncremento() const;
};

// Splits a column declaration (COLUNA*tipo+FLAGS) into its parts.
Coluna colunaDaDeclaracao(const QString& declaracao);

// The registry of declarations: each table is one block at the place of its
// first column; a column registered again (names compared without regard to
// case) keeps its place and takes the later type and flags.
class Registro {
public:
    void RegistraCampo(const QString& tabela, const QString& declaracaoCampo);
    // Registers a whole declaration line; separator and blank lines are skipped.
    void registraLinha(const QString& linha);
    QStringList LISTA_REGISTRO() const;
    int QTD_REGISTRO() const { return m_quantidade; }
    QList<Tabela> tabelas() const;
    void limpa();

private:
    struct Bloco {
        QString tabela;
        QList<Coluna> colunas;
        QHash<QString, int> posicao;   // upper-cased column name -> index
    };
    QList<Bloco> m_blocos;
    QHash<QString, int> m_bloco;       // upper-cased table name -> index
    int m_quantidade = 0;
};

// What the tool window shows while the registry is built; both may stay empty.
struct PainelRegistro {
    std::function<void(const QString&)> status;      // lblStatus
    std::function<void(const QString&)> relatorio;   // lstRelatorio
};

// The program's one registry (LISTA_REGISTRO and QTD_REGISTRO).
Registro& registroTabelas();

// Registers every declaration line in order, then GravaRegistroTabelas.
void RegistraTabelas(Registro& registro, const QStringList& linhas, const PainelRegistro& painel = {});

// Writes the registry to REG_TAB.TXT in the base folder (a separator line of 49 "="
// before each table, CR LF, Windows-1252), reports it and empties the registry.
void GravaRegistroTabelas(Registro& registro, const PainelRegistro& painel = {});
// The file's place: REG_TAB.TXT under UNIDADE_CONEXAO.
QString arquivoRegistroTabelas();

// The text REG_TAB.TXT holds for these lines.
QByteArray textoRegistroTabelas(const QStringList& linhas);

} // namespace schema
