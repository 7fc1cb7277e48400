#pragma once

#include <QString>

class QWidget;

namespace core { class Conexao; }

namespace taxation {

// The ready Simples Nacional tax set-up of the settings form
// ("Cadastra Simples Nacional").
//
// GravaTributacoesPadraoSimples empties TRIBUTACAO_SAT, TRIBUTACAO,
// CADASTRO_CATEGORIA, CADASTRO_CATEGORIA_TRIBUTACAO and CFOP_CATEGORIA and
// fills them with the default: 2 SAT profiles, 14 rules (one ICMS rule per
// CSOSN, PIS and COFINS for input and output), 10 categories (one per CSOSN,
// codes in CSOSN order), their 50 rule rows and 2 CFOP pairs. All in one
// transaction: a failure leaves the five tables as they were and raises.
void GravaTributacoesPadraoSimples(core::Conexao& cx);

// The CSOSN answer of the input box: its digits only.
QString CsosnDigitado(const QString& resposta);
// Whether it is one of the ten CSOSN codes.
bool CsosnValido(const QString& codigo);

// Gives every product (whatever its status) the category whose CST begins
// with the code: the category's CFOP pair when it has exactly one, the
// category, CST, ICMS rule, origin, SAT profile code, IPI and ISSQN rules; then
// replaces the whole of PRODUTOS_TRIBUTACAO (company rows too) with the
// category's rules for every product. One transaction: a failure leaves the
// products and their tax rows as they were and raises. False, with nothing
// changed, when no category has the code.
bool AplicaCsosnAosProdutos(core::Conexao& cx, const QString& codigo);

// The whole operation on CONEXAO_GERAL, with its questions, the master
// password, the CSOSN box and the messages (titled "Atenção").
void CadastraTributacoesPadraoSimples(QWidget* parent);

} // namespace taxation
