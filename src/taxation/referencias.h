#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace core {
class Conexao;
class Registros;
} // namespace core

namespace taxation {

// The reference rows built into the program, read once from its resources:
// each row's fields in the table's column order.
const QList<QStringList>& EstadosEmbutidos();      // ID_ESTADO, EST_SIGL, EST_NOME (27)
const QList<QStringList>& CidadesEmbutidas();      // CID_COD, CID_EST, CID_NOM (5,568)
const QList<QStringList>& CfopEmbutidos();         // CFOP, DESCRICAO (535, ascending code)
// The whole current official CFOP table, group headings included: CFOP, DESCRICAO (636, ascending code).
const QList<QStringList>& CfopOficiais();
const QList<QStringList>& CestEmbutidos();         // CEST, NCM ("" for none), DESCRICAO (1,188, insertion order)
const QList<QStringList>& NaturezasEmbutidas();    // NAT_COD, NAT_CST, NAT_DESC (179)

// The states in the column order of ALIQUOTA_INTERNA_E_INTERESTADUAL.
const QStringList& UfsDasAliquotas();
// The ICMS rate from one state to another ("17.000", "12.000", "07.000"); the
// state's internal rate when both are the same.
QString AliquotaInterestadual(const QString& origem, const QString& destino);
// One row per state of origin: UF, then the 27 rates in column order.
QList<QVariantList> LinhasAliquotas();

// Inside the caller's transaction: waits (up to half a minute) until no other
// connection refills the table, and keeps it so until the transaction ends.
void TravaCarga(core::Conexao& cx, const QString& tabela);

// Fills NATUREZA_RECEITA when it has no row; a table holding any row is left
// alone. True when it filled it. All rows or none.
bool CarregaNaturezaReceita(core::Conexao& cx);
bool CarregaNaturezaReceita();

// One line "PRODUTO: <product> NCM INEXISTENTE: <ncm>" for each row, from the
// current one to the end, whose NCM has no row in NCM; joined by CR LF. The
// record set is left at its end.
QString VerificaNcmProdutos(core::Registros& registros, const QString& colunaNcm, const QString& colunaProduto);

} // namespace taxation
