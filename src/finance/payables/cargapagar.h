#pragma once

#include "lancamentopagar.h"

#include "core/gravacao.h"
#include "core/registros.h"

#include <QList>
#include <QString>

#include <optional>

namespace core {
class Conexao;
}

namespace finance::payables {

// The launch code of any of its installments' codes: the lowest linked code
// of its group (in text order); the code itself for a bill without a group.
QString CodigoDoLancamento(core::Conexao& cx, const QString& codigo);

// One installment of a loaded launch, as the grid shows it.
struct ParcelaCarregadaPagar {
    QString parcela;      // "2/3"
    QString vencimento;   // dd/mm/yyyy
    QString valor;        // two decimals
    QString documento;
    QString codigo;
    bool paga = false;
};

// A stored launch as the tab shows it.
struct ContaCarregadaPagar {
    QString vencimento;
    QString emissao;      // "" when the stored text is no date
    QString documento;
    QString tipoDocumento;
    QString descricao;
    QString credor;       // code with zeros to three, " - ", trade name
    QString empresa;      // EMP_COD " - " EMP_NOM
    QString total;        // two decimals
    QString parcelas;
    QString observacao;
    QString centroCusto;
    bool paga = false;    // the row itself is paid
    QList<ItemContaPagar> itens;
    // Empty for a launch of fewer than two linked installments.
    QList<ParcelaCarregadaPagar> grade;
    // What each installment held when it was loaded, by code.
    QHash<QString, core::LinhaCarregada> carregadas;
};

// The launch with that code (any status); empty when no row has it.
std::optional<ContaCarregadaPagar> CarregaContaPagar(core::Conexao& cx, const QString& codigo);

// The payment of one open installment, in one statement: nothing when it is
// already paid (another workstation paid it first). Whether it was paid now.
struct PagamentoPagar {
    QString codigo;
    QString conta;        // the money account's code
    QString cheque;
    QString dia;          // dd/mm/yyyy
    QString desconto;     // screen form
    QString acrescimo;
    QString observacao;   // line breaks become three blanks
};
bool PagaParcelaPagar(core::Conexao& cx, const PagamentoPagar& p);
// The reversal of a paid installment: back to open, nothing else changed.
bool EstornaParcelaPagar(core::Conexao& cx, const QString& codigo);

// The receipt's one row for an installment: ID, DESCR, CON_OBS, CON_CREDOR,
// PAG, PAGO (CON_VARPAC + CON_ACRESC - CON_DESCONTO), FORCONT and RECEBE of
// its creditor, PARCELA ("2/3"), PAGA and CNPJ of its own firm (CON_LOJA),
// OBS.
core::Registros DadosDoReciboPagar(core::Conexao& cx, const QString& codigo);

// The money account of an account box's text: the number before its first " - ".
QString ContaDoItemPagar(const QString& texto);

} // namespace finance::payables
