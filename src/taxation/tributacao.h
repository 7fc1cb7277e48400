#pragma once

#include "core/decimal.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {
class Conexao;
class Registros;
}

// Tax rules: rows of TRIBUTACAO, a named set of parameters for one tax kind and
// one direction, and the conventions by which products and categories refer to them.
namespace taxation {

// Directions (TRIB_TIPO) and kinds (TRIB_TIPO_CST).
inline constexpr const char* SAIDA = "SAIDA";
inline constexpr const char* ENTRADA = "ENTRADA";
inline constexpr const char* ICMS = "ICMS";
inline constexpr const char* PIS = "PIS";
inline constexpr const char* COFINS = "COFINS";
inline constexpr const char* IPI = "IPI";
inline constexpr const char* ISSQN = "ISSQN";
const QStringList& TiposDeImposto();   // the five kinds

// Rate types of PIS, COFINS and IPI rules (TRIB_TIPO_ALIQUOTA_PIS_COFINS).
inline constexpr const char* PORCENTAGEM = "PORCENTAGEM";
inline constexpr const char* VALOR = "VALOR";

// Conditions of use of ICMS rules (TRIB_CONDICAO_USO); empty: no condition.
inline constexpr const char* PESSOA_FISICA = "PESSOA_FISICA";
inline constexpr const char* INTERESTADUAL = "INTERESTADUAL";
inline constexpr const char* SIMPLES_NACIONAL = "SIMPLES_NACIONAL";
inline constexpr const char* REGIME_NORMAL = "REGIME_NORMAL";

// Firm regimes (EMP_REGIME, TRIB_REGIME_PIS_COFINS).
inline constexpr const char* REGIME_SIMPLES = "1";
inline constexpr const char* REGIME_NORMAL_CODIGO = "3";

// Name of a taxation typed by hand in the item dialog; never stored in TRIBUTACAO.
inline constexpr const char* TRIBUTACAO_MANUAL = "MANUAL";

// One row of TRIBUTACAO, columns in declaration order; rates and amounts as decimals
// (the columns carry three decimals).
struct Tributacao {
    QString TRIB_CODIGO;
    QString TRIB_DESCRICAO;
    QString TRIB_TIPO;
    QString TRIB_TIPO_CST;
    QString TRIB_CST;
    QString TRIB_TIPO_ALIQUOTA_PIS_COFINS;
    core::Decimal TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS;
    core::Decimal TRIB_ALIQUOTA_REAIS_PIS_COFINS;
    core::Decimal TRIB_ALIQUOTA_APLICAVEL;
    core::Decimal TRIB_CREDITO_ICMS;
    QString TRIB_MOTIVO_DESONERACAO;
    QString TRIB_MODALIDADE_ICMS;
    core::Decimal TRIB_REDUCAO_BC_ICMS;
    core::Decimal TRIB_ALIQUOTA_ICMS;
    core::Decimal TRIB_BC_ICMS_ST_RETIDO;
    core::Decimal TRIB_ICMS_ST_RETIDO;
    QString TRIB_MODALIDADE_ICMS_ST;
    core::Decimal TRIB_REDUCAO_BC_ICMS_ST;
    core::Decimal TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST;
    core::Decimal TRIB_ALIQUOTA_ICMS_ST;
    QString TRIB_CONDICAO_USO;
    QString TRIB_APLICA_CALC_ICMS;
    QString TRIB_CONDICAO_USO_UF;
    QString TRIB_REGIME_PIS_COFINS;
};

// The current row of a row set read from TRIBUTACAO (missing columns stay empty or 0).
Tributacao LeTributacao(const core::Registros& r);

// Code-name reference of IPI and ISSQN rules: code 3 and name IPI INDUSTRIA give "3-IPI INDUSTRIA".
QString ReferenciaTributacao(const QString& codigo, const QString& descricao);
QString ReferenciaTributacao(const Tributacao& t);
// The code back from a code-name reference: the text before the first "-"
// ("12-ICMS 18" gives "12"); empty when there is no "-" or it comes first.
QString CodigoDaReferencia(const QString& referencia);

// The kind and direction of a product's or category's rule-list row, joined by a blank ("PIS ENTRADA").
QString TipoDaListaDeRegras(const QString& tipoImposto, const QString& direcao);

// The numeric ICMS code of a TRIB_CST text ("101 - ..." gives 101, "00 - ..." gives 0);
// nothing when the text has no numeric code.
std::optional<int> CodigoIcms(const QString& tribCst);
// Codes above 90 are CSOSN (Simples Nacional); 90 and below are CST (normal regime).
bool EhCsosn(int codigoIcms);
// The IPI code of a TRIB_CST text: its first two characters, trimmed.
QString CodigoIpi(const QString& tribCst);

// Which stored rate a PIS, COFINS or IPI rule applies.
enum class AliquotaAplicada { Nenhuma, Porcentagem, Valor };
AliquotaAplicada AliquotaDaRegra(const Tributacao& t);

// What the invoice entry knows when it chooses among a product's ICMS rules.
struct Operacao {
    bool destinatarioPessoaFisica = false;   // identified by a CPF
    QString ufEmitente;
    QString ufDestinatario;
    QString regimeEmitente;                   // "1" Simples Nacional, "3" normal regime
};
// Whether an ICMS rule's condition of use fits the operation.
bool CondicaoDeUsoAtende(const Tributacao& t, const Operacao& op);
// Whether a PIS or COFINS rule is for the direction and the issuing firm's regime.
bool RegraPisCofinsAtende(const Tributacao& t, const QString& direcao, const QString& regimeEmitente);

// The invariants the register's save keeps; the names of the columns that break one
// (empty when the rule keeps them all). calculaCreditoIcms: CONF_CALCULA_CREDITO_ICMS is 'S'.
QStringList InvariantesVioladas(const Tributacao& t, bool calculaCreditoIcms);

// The next rule code: the highest numeric value among the codes shorter than ten
// characters, plus one; "1" when there is none.
QString ProximoCodigoTributacao(core::Conexao& cx);

// Takes a new rule code and runs insere with it while this connection holds the
// database lock on new rule codes, so that two workstations never take the same code.
// Returns the code used. Raises core::ErroBanco when the lock cannot be had in time.
QString InsereComNovoCodigoTributacao(core::Conexao& cx, const std::function<void(const QString&)>& insere);

} // namespace taxation
