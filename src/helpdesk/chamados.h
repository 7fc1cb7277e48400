#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace helpdesk {

// The issuing firm of the helpdesk: one EMPRESAS row, the columns its load checks.
struct EmpresaChamados {
    QString codigo;
    QString nome;
    QString cnpj;
    QString ie;
    QString endereco;
    QString bairro;
    QString uf;
    QString cidade;
};

// The EMPRESAS row of the code; none for an empty code or a code no row has.
std::optional<EmpresaChamados> LeEmpresaChamados(const QString& codigo);

// A check of loading a firm that failed: its message and title (error icon).
struct FalhaEmpresa {
    QString texto;
    QString titulo;
};
// The checks of loading a firm, in their order: name, CNPJ, state
// registration, then the address (ending in the house number) with its
// district, state and city. The first that fails; none when all pass.
std::optional<FalhaEmpresa> ConfereEmpresa(const EmpresaChamados& empresa);

// The firm codes by code, highest first.
QStringList EmpresasDoMaiorCodigo();
// Whether the firm issued at least one NF-e.
bool EmpresaEmitiuNota(const QString& codigo);

// The company code of a call: EMP_COD of the firm whose CNPJ, name (case
// ignored) and state registration equal the form's three labels; "" when none.
QString CodigoEmpresa(const QString& nome, const QString& cnpj, const QString& ie);

// The open calls of every firm.
qint64 ContaChamadosAbertos();
// "TEM UM TOTAL DE " + the open calls of every firm + " ABERTOS!"
QString TextoChamadosAbertos();
// The firm's calls opened that day and still open, closed that day, and open
// with that day as forecast, as the search tab shows them.
QString TextoContadoresDoDia(const QString& empresa, const QDate& dia);

// The logged-in operator's row (SHNROPER = the number typed at login).
QString NivelDoOperador(const QString& numeroOperador);
QString NomeDoOperador(const QString& numeroOperador);
// Names of the active operators (SHSTATUS 'A' or empty), or of the inactive
// ones, in the order read.
QStringList OperadoresAtivos();
QStringList OperadoresInativos();
// Names of every operator, in the order read (empty names left out).
QStringList NomesDosOperadores();

// Occurrence descriptions by description, all of them or those containing a text.
QStringList DescricoesDeOcorrencias(const QString& contendo = {});
// The sub-occurrences not excluded of the occurrence of that description, in
// the order read.
QStringList SubTiposDaOcorrencia(const QString& descricao);
// The distinct customer cities, in order.
QStringList CidadesDosClientes();
// The characters of the longest call code of every firm; 0 when there is no call.
int LarguraDoMaiorCodigoDeChamado();

} // namespace helpdesk
