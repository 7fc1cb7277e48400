/*
 * Keeps one statement builder and the texts of the last statements in a single shared state, and
 * runs what was built on the module's connection. Calling code first fills the lists through the
 * Adiciona functions, then calls one operation, which builds the instruction, records its display
 * text, sends its SQL with the bound values and empties the lists it used. The operations given a
 * where text bind its values directly and leave the condition list alone. All callers share the
 * same lists, so one statement must be finished before the next is begun.
 */
#include "insertupdate.h"

#include "conexao.h"
#include "conversoes.h"

namespace core {
namespace {

// Not owned: whoever sets it must keep the connection alive until another one, or nullptr, takes
// its place.
Conexao* g_conexao = nullptr;

struct EstadoModulo {
    Construtor listas;
    QString textoSql, sqlExecucao, ultimoSelect;
    qint64 registrosAfetados = 0;
};

EstadoModulo& estado()
{
    // Built at the first call, so it exists whenever it is asked for, even from the initializer of
    // a global in another source file.
    static EstadoModulo e;
    return e;
}

Construtor& L() { return estado().listas; }

// The connection is looked up again for each statement, so a change made by defineConexaoDoModulo
// holds from the next one on.
qint64 executa(const Instrucao& i) { return conexaoDoModulo().executa(i.sql, i.valores); }

} // namespace

Conexao& conexaoDoModulo() { return g_conexao ? *g_conexao : CONEXAO_GERAL(); }
void defineConexaoDoModulo(Conexao* cx) { g_conexao = cx; }

Construtor& construtorDoModulo() { return L(); }

ListaSql<Trecho>& LISTA_CAMPOS() { return L().campos; }
ListaSql<Trecho>& LISTA_TABELAS() { return L().tabelas; }
ListaSql<Trecho>& LISTA_CONDICOES() { return L().condicoes; }
ListaSql<Trecho>& LISTA_AGRUPAMENTOS() { return L().agrupamentos; }
ListaSql<Trecho>& LISTA_ORDENS() { return L().ordens; }
ListaSql<CampoValor>& GRAVA_CAMPOS() { return L().grava; }
ListaSql<CampoValor>& GRAVA_CAMPOS2() { return L().grava2; }
int& QTD_CAMPOS() { return L().campos.qtd; }
int& QTD_TABELAS() { return L().tabelas.qtd; }
int& QTD_CONDICOES() { return L().condicoes.qtd; }
int& QTD_AGRUPAMENTOS() { return L().agrupamentos.qtd; }
int& QTD_ORDENS() { return L().ordens.qtd; }
int& QTD_GRAVA() { return L().grava.qtd; }
int& QTD_GRAVA2() { return L().grava2.qtd; }

QString& TEXTO_SQL() { return estado().textoSql; }
QString& SQL_EXECUCAO() { return estado().sqlExecucao; }
QString& ULTIMO_SELECT() { return estado().ultimoSelect; }
qint64& REGISTROS_AFETADOS() { return estado().registrosAfetados; }

void AdicionaCampo(const QString& texto, const QVariantList& valores) { L().adicionaCampo(texto, valores); }
void AdicionaTabela(const QString& texto, const QVariantList& valores) { L().adicionaTabela(texto, valores); }
void AdicionaCondicao(const QString& texto, const QVariantList& valores) { L().adicionaCondicao(texto, valores); }
void AdicionaAgrupamento(const QString& texto, const QVariantList& valores)
{
    L().adicionaAgrupamento(texto, valores);
}
void AdicionaOrdem(const QString& texto, const QVariantList& valores) { L().adicionaOrdem(texto, valores); }
void LimpaSelect() { L().limpaSelect(); }

void AdicionaCampoValor(const QString& coluna, const QString& valor, const QString& rotulo)
{
    // The number picks the list, 1 for grava and 2 for grava2, the same numbering insere uses.
    L().adicionaCampoValor(coluna, valor, 1, rotulo);
}
void AdicionaCampoValor2(const QString& coluna, const QString& valor, const QString& rotulo)
{
    L().adicionaCampoValor(coluna, valor, 2, rotulo);
}
void AdicionaCampoExpressao(const QString& coluna, const QString& expressao, const QVariantList& valores)
{
    L().adicionaCampoExpressao(coluna, expressao, valores, 1);
}
void AdicionaCampoExpressao2(const QString& coluna, const QString& expressao, const QVariantList& valores)
{
    L().adicionaCampoExpressao(coluna, expressao, valores, 2);
}
void LimpaCamposValores() { L().grava.limpa(); }
void LimpaCamposValores2() { L().grava2.limpa(); }

void ExecutaSelect(Registros& rs)
{
    REGISTROS_AFETADOS() = 0;
    executaMarcando(L(), Construtor::ListasSelect, [&] {
        const Instrucao i = L().montaSelect();
        // Recorded before the query runs, so the text of a SELECT that fails can still be read.
        ULTIMO_SELECT() = i.exibicao;
        rs = conexaoDoModulo().consulta(i.sql, i.valores);
    });
    // Reached only when nothing was thrown; a failure leaves the count at the 0 set above.
    REGISTROS_AFETADOS() = rs.quantidade();
    L().limpaSelect();
}

QString SelectPrimeiroValor()
{
    Registros rs;
    ExecutaSelect(rs);
    return primeiroValor(rs);
}

namespace {
// A lista of 2 takes grava2 and any other number grava. With no pairs in that list nothing is
// sent, and SQL_EXECUCAO keeps its earlier text.
void insere(const QString& tabela, int lista)
{
    ListaSql<CampoValor>& l = lista == 2 ? L().grava2 : L().grava;
    if (l.usados() == 0)
        return;
    executaMarcando(L(), lista == 2 ? Construtor::Grava2 : Construtor::Grava, [&] {
        const Instrucao i = L().montaInsert(tabela, lista);
        SQL_EXECUCAO() = i.exibicao;
        executa(i);
    });
    l.limpa();
}
} // namespace

void ExecutaInsert(const QString& tabela) { insere(tabela, 1); }
void ExecutaInsert2(const QString& tabela) { insere(tabela, 2); }

Instrucao MontaInsert(const QString& tabela)
{
    // With no pairs the caller gets a default-constructed Instrucao, so it has to check for that
    // before running it.
    if (L().grava.usados() == 0)
        return {};
    Instrucao i = executaMarcando(L(), Construtor::Grava, [&] { return L().montaInsert(tabela); });
    SQL_EXECUCAO() = i.exibicao;
    L().grava.limpa();
    return i;
}

// Takes its columns from the first list only; valores belong to the marks in where. An empty list
// means no UPDATE and no error.
void ExecutaUpdate(const QString& tabela, const QString& where, const QVariantList& valores)
{
    if (L().grava.usados() == 0)
        return;
    executaMarcando(L(), Construtor::Grava, [&] {
        const Instrucao i = L().montaUpdate(tabela, where, valores);
        SQL_EXECUCAO() = i.exibicao;
        executa(i);
    });
    L().grava.limpa();
}

void ExecutaUpdateCondicoes(const QString& tabela)
{
    if (L().grava.usados() == 0)
        return;
    executaMarcando(L(), Construtor::Grava | Construtor::Condicoes, [&] {
        const Instrucao i = L().montaUpdateCondicoes(tabela);
        SQL_EXECUCAO() = i.exibicao;
        executa(i);
    });
    L().condicoes.limpa();
    L().grava.limpa();
}

void ExecutaDelete(const QString& tabela, const QString& where, const QVariantList& valores)
{
    // Without a table name the call returns quietly, with nothing sent or recorded.
    if (tabela.isEmpty())
        return;
    const Instrucao i = Construtor::montaDelete(tabela, where, valores);
    SQL_EXECUCAO() = i.exibicao;
    executa(i);
}

void ExecutaDeleteCondicoes(const QString& tabela)
{
    if (tabela.isEmpty())
        return;
    const Instrucao i = executaMarcando(L(), Construtor::Condicoes, [&] { return L().montaDeleteCondicoes(tabela); });
    // Cleared before the DELETE runs, since i already holds the text and values: a DELETE that
    // fails leaves no conditions behind for the next statement.
    L().condicoes.limpa();
    SQL_EXECUCAO() = i.exibicao;
    executa(i);
}

bool ExisteRegistro(const QString& tabela, const QString& where, const QVariantList& valores)
{
    const Instrucao i = Construtor::montaExistencia(tabela, where, valores);
    SQL_EXECUCAO() = i.exibicao;
    const Registros rs = conexaoDoModulo().consulta(i.sql, i.valores);
    // The first field is read as a number: 3 gives true, while 0, Null or no row gives false.
    return !rs.eof() && rs.campo(0).toLongLong() > 0;
}

// The where serves the check and the UPDATE but plays no part in the INSERT, so key columns the
// new row needs must be in the list as well. With an empty list the check still runs, but nothing
// is written.
void InsereOuAtualiza(const QString& tabela, const QString& where, const QVariantList& valores)
{
    const bool existe = executaMarcando(L(), Construtor::Grava, [&] { return ExisteRegistro(tabela, where, valores); });
    if (existe)
        ExecutaUpdate(tabela, where, valores);
    else
        ExecutaInsert(tabela);
}

void NovoRecordset(Registros& rs) { rs = Registros(); }
void ProximoRegistro(Registros& rs) { rs.proximo(); }

QString primeiroValor(const Registros& rs, const QString& padrao)
{
    // eof is tested first, so that no field is read without a row. A field that is empty but not
    // Null does not bring padrao.
    if (rs.eof() || rs.colunas() == 0 || rs.campo(0).isNull())
        return padrao;
    return NuloParaVazio(rs.campo(0));
}

} // namespace core
