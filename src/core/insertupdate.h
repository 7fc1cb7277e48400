#pragma once

#include "construtor.h"
#include "registros.h"

#include <QString>
#include <QVariantList>

namespace core {

class Conexao;

// The program's shared statement builder: one set of lists for one statement
// at a time, run on CONEXAO_GERAL. Entries are SQL written in code; every value
// is a bound parameter ("?" in the text, values in text order).

// The connection the module operations run on: CONEXAO_GERAL unless a test
// put another one in its place (nullptr restores it).
Conexao& conexaoDoModulo();
void defineConexaoDoModulo(Conexao* cx);

Construtor& construtorDoModulo();

// The lists and their counts; a count may be read or zeroed by calling code.
ListaSql<Trecho>& LISTA_CAMPOS();
ListaSql<Trecho>& LISTA_TABELAS();
ListaSql<Trecho>& LISTA_CONDICOES();
ListaSql<Trecho>& LISTA_AGRUPAMENTOS();
ListaSql<Trecho>& LISTA_ORDENS();
ListaSql<CampoValor>& GRAVA_CAMPOS();    // with GRAVA_VALORES: one list of pairs
ListaSql<CampoValor>& GRAVA_CAMPOS2();
int& QTD_CAMPOS();
int& QTD_TABELAS();
int& QTD_CONDICOES();
int& QTD_AGRUPAMENTOS();
int& QTD_ORDENS();
int& QTD_GRAVA();
int& QTD_GRAVA2();

// Texts kept for display only (values inline, secrets masked).
QString& TEXTO_SQL();
QString& SQL_EXECUCAO();
QString& ULTIMO_SELECT();
// Rows of the last SELECT that ExecutaSelect ran (0 while it runs and when it fails).
qint64& REGISTROS_AFETADOS();

void AdicionaCampo(const QString& texto, const QVariantList& valores = {});
void AdicionaTabela(const QString& texto, const QVariantList& valores = {});
// A condition written in code; an operator-typed value goes in as a "?" and its value.
void AdicionaCondicao(const QString& texto, const QVariantList& valores = {});
void AdicionaAgrupamento(const QString& texto, const QVariantList& valores = {});
void AdicionaOrdem(const QString& texto, const QVariantList& valores = {});
void LimpaSelect();

// A typed value: quote characters deleted, always data (also when it begins with "*").
// rotulo names the field when the value is refused (a character the tables
// cannot hold, a text longer than the column): the column's name when empty.
void AdicionaCampoValor(const QString& coluna, const QString& valor, const QString& rotulo = {});
void AdicionaCampoValor2(const QString& coluna, const QString& valor, const QString& rotulo = {});
// An expression the program writes, as "PROD_ESTOQUE + ?", with its bound values.
void AdicionaCampoExpressao(const QString& coluna, const QString& expressao, const QVariantList& valores = {});
void AdicionaCampoExpressao2(const QString& coluna, const QString& expressao, const QVariantList& valores = {});
void LimpaCamposValores();
void LimpaCamposValores2();

void ExecutaSelect(Registros& rs);
QString SelectPrimeiroValor();
void ExecutaInsert(const QString& tabela);
void ExecutaInsert2(const QString& tabela);
// The INSERT of the first list without running it; QTD_GRAVA becomes 0.
Instrucao MontaInsert(const QString& tabela);
void ExecutaUpdate(const QString& tabela, const QString& where, const QVariantList& valores = {});
void ExecutaUpdateCondicoes(const QString& tabela);
void ExecutaDelete(const QString& tabela, const QString& where, const QVariantList& valores = {});
void ExecutaDeleteCondicoes(const QString& tabela);
bool ExisteRegistro(const QString& tabela, const QString& where, const QVariantList& valores = {});
void InsereOuAtualiza(const QString& tabela, const QString& where, const QVariantList& valores = {});

void NovoRecordset(Registros& rs);
void ProximoRegistro(Registros& rs);

// Shared by the lookups and the builder object: the first field of the first
// row as text (NuloParaVazio); the default when there is no row or it is Null.
QString primeiroValor(const Registros& rs, const QString& padrao = {});

} // namespace core
