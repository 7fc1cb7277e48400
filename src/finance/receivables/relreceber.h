#pragma once

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QString>

namespace finance::receivables {

// The state of the receivables report window that its selection reads.
struct FiltroRelReceber {
    enum class Tipo { Todos, Lancamento, Nota };
    enum class Data { Nenhuma, Entrada, Vencimento, Pagamento };
    QString centroCusto;      // the cost-centre box: "COD - DESCRIÇÃO"
    QString empresa;          // the firm box: "COD - NOME"; empty: every firm
    Tipo tipo = Tipo::Todos;
    Data data = Data::Nenhuma;
    QString inicio, fim;      // the date boxes, dd/mm/yyyy
    QString descricao;        // words of the observation
    bool somenteEquipamento = false;
    QString cliente;          // the customer box: "__123 - NOME", a typed name, ...
    bool receber = true;
    bool recebidas = true;
    QString conta;            // the money-account box
    bool ordenar = false;     // by entry date
};

// The selection of the report: each installment (never a deleted one) with its
// customer, the columns status, COR_DTENTRADA, parcela, COR_ID, COR_MES,
// COR_VARPAC, COR_DATLANC_BOL, COR_VENC, COR_DESC, COR_DATLANC, COR_VALOR,
// COR_ACRESC, COR_DESCONTO, TOTAL, COR_PAG, COR_DESCONTO, COR_VALOR,
// COR_DOCUMENTO, COR_ACRESC, COR_NPARCELA, COR_PARCELA, COR_OBS, COR_DOCUMENTO,
// COR_DOCT, COR_CLI, COR_STATUS, CLINOM, GERADOR, TOTAL_PAG, CON_PARC, every
// value bound; the statement's text stays in TEXTO_SQL. With neither status
// ticked the caller ticks both first.
core::Registros SelecionaRelReceber(const FiltroRelReceber& f);

// The report's title and period line for that state.
QString TituloRelReceber(bool receber, bool recebidas);
// "" when either box is no date or no date option is chosen.
QString PeriodoRelReceber(const FiltroRelReceber& f);

// The layout ActiveRelConRec with its hooks (the producer cut to 30
// characters, the pending amount at the foot), fed these rows.
reports::Relatorio RelatorioContasReceber(core::Registros linhas, const QString& titulo, const QString& periodo,
                                          const QString& emissao);

} // namespace finance::receivables
