#pragma once

#include "registro.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core { class Conexao; }

namespace schema {

// The type class of a declared type, as the tool knows them; Nenhuma for any other.
enum class ClasseTipo { Nenhuma, Varchar, Int, Double, DateTime, Date, Time, Blob };
ClasseTipo classeDoTipo(const QString& tipo);

// A column in a CREATE TABLE: the declared type, NOT NULL with the default of its
// class ('' for text, '0' for integers, '0.000' for decimals, zero dates and times;
// blobs admit NULL), or NOT NULL AUTO_INCREMENT.
QString DefinicaoColuna(const Coluna& coluna, bool autoIncremento);
// A column the server computes from another one of its table (the value
// without its masks, that searches compare through an index; the numeric
// value of a text code, whose highest value gives the next code): its
// definition "NAME type AS (expression) VIRTUAL", or "" for a column the
// program writes.
QString DefinicaoGemea(const QString& tabela, const Coluna& coluna);

// Whether the storage engine can number this table's auto-increment column itself:
// it must lead the primary key or an index. A column declared after other key
// columns (numbered per firm) is created without AUTO_INCREMENT; the program numbers it.
bool autoIncrementoPossivel(const Tabela& tabela);

// CREATE TABLE with every declared column in order, the primary key of the +PRI
// columns in declaration order, one index per +MUL column, InnoDB, latin1.
// Every name is quoted; names and types are checked first.
QString ComandoCriaTabela(const Tabela& tabela);

// Creates each table (none of them may exist yet) in a strict SQL mode; the
// connection's own mode is restored afterwards.
void CriaTabelas(core::Conexao& cx, const QList<Tabela>& tabelas);
// Every declared table of the program.
void CriaTabelasDeclaradas(core::Conexao& cx);
// The declared tables the connection's database lacks, in declaration order.
QStringList TabelasAusentes(core::Conexao& cx);
// Creates only the declared tables the database lacks, so a schema left half made
// by an interrupted run is completed; the names created.
QStringList CriaTabelasAusentes(core::Conexao& cx);

} // namespace schema
