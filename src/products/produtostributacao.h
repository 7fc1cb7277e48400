#pragma once

#include "core/decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {
class Conexao;
class Registros;
}

// PRODUTOS_TRIBUTACAO, for every form that reads or writes it.
//
// The table has no key and holds two kinds of rows, told apart by one
// predicate (EhLinhaDeRegra, and its SQL forms CondicaoLinhaEmpresa and
// CondicaoLinhaRegra):
//
// - Company rows: the ICMS taxation of one product (COD_PROD) for one issuing
//   firm (COD_EMP = EMP_COD of EMPRESAS). PRODTRIB_TIPO and PRODTRIB_TRIB are
//   empty. The row whose COD_EMP is empty is the product's general row, shown
//   as "GERAL": it applies to every firm without a row of its own. The writers
//   here keep at most one company row per product and firm.
// - Rule rows: one entry of the product's tax-rule list: its kind
//   (PRODTRIB_TIPO: "ICMS SAIDA", "PIS SAIDA", "PIS ENTRADA", "COFINS SAIDA",
//   "COFINS ENTRADA", or empty for the rule picker's ICMS pairs), its CST
//   (PRODTRIB_CST) and the name of a tax rule (PRODTRIB_TRIB, a TRIB_DESCRICAO
//   of TRIBUTACAO). At least one of PRODTRIB_TIPO and PRODTRIB_TRIB is not
//   empty. The product code is in both COD_PROD and PRODTRIB_COD; COD_EMP and
//   the ICMS columns keep their defaults. A product may have several rule rows
//   of one kind.
//
// Every function here reads, counts, changes or deletes only rows of the kind
// it names, and finds a product's rows by COD_PROD. Values go in as the
// statement builder writes typed values: apostrophes and double quotes are
// dropped, and a text the tables cannot hold (a character Windows-1252 lacks,
// or longer than its column) raises core::ErroValorRecusado before anything
// runs. A database error raises core::ErroBanco. Nothing here shows a message.
namespace products {

inline constexpr const char* TABELA_PRODUTOS_TRIBUTACAO = "PRODUTOS_TRIBUTACAO";

// The kinds of rule rows the product form lists, in this order.
const QStringList& TiposRegraProduto();

// The one predicate: a row is a rule row when its kind or its rule name is not
// empty (blanks count as empty); otherwise it is a company row.
bool EhLinhaDeRegra(const QString& prodtribTipo, const QString& prodtribTrib);
// The same as SQL conditions on the table's columns (Null counts as empty),
// ready to join with AND; unqualified column names.
QString CondicaoLinhaEmpresa();
QString CondicaoLinhaRegra();

// A company row. Amounts and rates are decimals (the columns carry three).
struct TributacaoEmpresa {
    QString COD_PROD;
    QString COD_EMP;                  // empty: the general row
    QString PROD_CFOP;                // CFOP inside the state, as typed ("5102" or "5.102")
    QString PROD_CFOPFORA;            // CFOP to another state
    QString PROD_REGIME;              // "Tributação Normal", "Simples Nacional" or empty
    QString PROD_CST;                 // the CST or CSOSN entry text, code first
    core::Decimal PROD_ALIQUOTA_APLICAVEL;
    core::Decimal PROD_CREDITO_ICMS;
    QString PROD_MOTIVO;
    QString PROD_MODALIDADE_ICMS;
    core::Decimal PROD_REDUCAO_BC_ICMS;
    core::Decimal PROD_ALIQUOTA_ICMS;
    core::Decimal PROD_BC_ICMS;
    core::Decimal PROD_VALOR_ICMS;
    core::Decimal PROD_BC_ICMS_ST_RETIDO;
    core::Decimal PROD_ICMS_ST_RETIDO;
    QString PROD_MODALIDADE_ICMS_ST;
    core::Decimal PROD_REDUCAO_BC_ICMS_ST;
    core::Decimal PROD_MARGEM_VALOR_ADIC;
    core::Decimal PROD_ALIQUOTA_ICMS_ST;
    core::Decimal PROD_BC_ICMS_ST;
    core::Decimal PROD_VALOR_ICMS_ST;

    bool geral() const { return COD_EMP.trimmed().isEmpty(); }
};

// The thirteen number columns of a company row, in declaration order, and
// access to them by that index (0 to 12), for forms that map them to boxes.
const QStringList& ColunasNumericasEmpresa();
core::Decimal& NumeroDaEmpresa(TributacaoEmpresa& t, int indice);
const core::Decimal& NumeroDaEmpresa(const TributacaoEmpresa& t, int indice);
// The three text columns besides codes, CFOPs, regime and CST: PROD_MOTIVO,
// PROD_MODALIDADE_ICMS, PROD_MODALIDADE_ICMS_ST.
const QStringList& ColunasTextoEmpresa();

// The current row of a row set holding the table's columns (missing or Null
// columns read as empty or 0).
TributacaoEmpresa LeTributacaoEmpresa(const core::Registros& r);

// The first company row of the product for the firm (codEmp empty: the
// general row), in no particular order. comProduto: only when PRODUTOS has a
// record with PROD_CODIGO = codProd (the product form's load). Codes are
// compared as given; trim them first where the caller's Part says so.
std::optional<TributacaoEmpresa> TributacaoEmpresaDoProduto(core::Conexao& cx, const QString& codProd,
                                                            const QString& codEmp, bool comProduto = false);
// The firm's row, or else the general row; nothing when neither exists (the
// row the invoice forms copy into an item).
std::optional<TributacaoEmpresa> TributacaoEmpresaOuGeral(core::Conexao& cx, const QString& codProd,
                                                          const QString& codEmp);
// Every company row of the product, in the order the server returns them.
QList<TributacaoEmpresa> TributacoesEmpresaDoProduto(core::Conexao& cx, const QString& codProd);
// How many company rows the product has for the firm.
int ContaTributacoesEmpresa(core::Conexao& cx, const QString& codProd, const QString& codEmp);

// Inside the caller's transaction: waits (up to half a minute) for the
// server lock named after the product and the firm, and keeps it until that
// transaction ends (commit or rollback). Outside a transaction the lock is
// released at once, so call it inside one. Raises core::ErroBanco when the
// lock cannot be had in time.
void TravaTributacaoEmpresa(core::Conexao& cx, const QString& codProd, const QString& codEmp);

enum class GravacaoEmpresa {
    Inserida,   // no row for the product and firm: one inserted ("Dados salvos com sucesso")
    Alterada,   // every existing row for them updated ("Dados alterados com sucesso")
};
// Saves the company row t.COD_PROD / t.COD_EMP: under the lock above, counts
// the rows (reading the latest committed data) and updates all of them or
// inserts one. Runs in one transaction, the caller's when one is open (then
// nothing is committed, and the lock lasts, until the caller's ends), so two
// workstations never leave two rows for one product and firm.
GravacaoEmpresa GravaTributacaoEmpresa(core::Conexao& cx, const TributacaoEmpresa& t);

// A rule row.
struct RegraProduto {
    QString PRODTRIB_TIPO;   // kind ("PIS SAIDA"), empty for the picker's pairs
    QString PRODTRIB_CST;    // the CST entry text
    QString PRODTRIB_TRIB;   // the rule's name
};

// The product's rule rows, in the order the server returns them (the order
// they were inserted on a table nobody reorganised).
QList<RegraProduto> RegrasDoProduto(core::Conexao& cx, const QString& codProd);
// Only the rule rows of one kind (tipo empty: the rule rows without a kind).
QList<RegraProduto> RegrasDoProdutoDoTipo(core::Conexao& cx, const QString& codProd, const QString& tipo);

// Rewrites the product's whole rule list: deletes its rule rows and inserts
// one row per entry, in the list's order, with codProd in COD_PROD and
// PRODTRIB_COD. An entry whose kind and name are both empty carries no rule
// and is left out (it would read back as a company row). Company rows stay.
// One transaction (the caller's when open).
void GravaRegrasProduto(core::Conexao& cx, const QString& codProd, const QList<RegraProduto>& regras);
// The same, for the rule rows of one kind only (tipo empty: the rows without
// a kind): each entry is written with the kind tipo, whatever its own; rows of
// other kinds and company rows stay.
void SubstituiRegrasDoTipo(core::Conexao& cx, const QString& codProd, const QString& tipo,
                           const QList<RegraProduto>& regras);
// Adds rule rows after the product's existing ones (same rules for empty entries).
void InsereRegrasProduto(core::Conexao& cx, const QString& codProd, const QList<RegraProduto>& regras);

} // namespace products
