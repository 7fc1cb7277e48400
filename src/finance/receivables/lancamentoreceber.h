#pragma once

#include "core/decimal.h"
#include "core/gravacao.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace finance::receivables {

// The receivable launch as the launch tab reads and writes it: the proposed
// code, calling a launch by any installment, loading it, the stored launch
// behind an installment generation, the items and the edit of one installment.
// Every value is bound.

// The columns of an installment the launch's save and the installment editor
// write, kept from the load to tell whether another workstation changed them.
const QStringList& ColunasDaParcela();

// MAX(COR_ID) + 1, or 1 on an empty table, as text.
QString CodigoProposto();

// The code of installment 1 of the launch the installment codigo belongs to
// (same COR_VALOR, COR_DATLANC, COR_NF, COR_DESC, whole COR_LOG, COR_DOCT and
// COR_CLI, COR_PARCELA 1), when it has more than one installment and that one
// is found; codigo itself otherwise.
QString CodigoDoLancamento(const QString& codigo);

struct ParcelaCarregada {
    QStringList celulas;          // the five cells of its grid row
    bool recebida = false;        // COR_STATUS 'S'
    qint64 id = 0;
    core::LinhaCarregada linha;   // ColunasDaParcela as loaded
};

// What loading the code gives the launch tab.
struct LancamentoCarregado {
    enum class Situacao { NaoEncontrado, Excluido, Carregado };
    Situacao situacao = Situacao::NaoEncontrado;
    bool varias = false;          // COR_NPARCELA above 1
    bool preenchido = false;      // the fields below were read
    QString entrada, vencimento;  // dd/mm/yyyy
    QString nf, descricao, valor, parcelas, obs, documento, tipoDocumento, centroCusto, credor;
    bool fiscal = false;
    QVector<QStringList> itens;   // the items' grid rows, "X" in the last cell
    QVector<ParcelaCarregada> grade;   // several installments: ascending
    bool escondeBotoes = false;   // rows of the launch's log are received or deleted
    ParcelaCarregada unica;       // one installment: the row itself (no cells)
};
LancamentoCarregado CarregaLancamento(const QString& codigo);

// The stored launch behind the code box, as the installment generation reads
// it: the rows with the code row's key and whole log (by installment number),
// and those whose log up to the first bar is the code row's log.
struct ParcelaGuardada {
    QString rotulo, vencimento, valor;   // concat_ws('/',...), dd/mm/yyyy, two decimals
};
struct ParcelaDoLancamento {
    QString documento;
    qint64 id = 0;
    core::LinhaCarregada linha;
};
struct LancamentoGuardado {
    bool existe = false;                         // a row has the code, any status
    int quantidade = 0;                          // rows with the whole log
    QHash<int, ParcelaGuardada> inteiras;        // by COR_PARCELA
    QHash<int, ParcelaDoLancamento> ateABarra;   // by COR_PARCELA
};
LancamentoGuardado LeLancamentoGuardado(const QString& codigo);

// The next item number of a launch: one more than the highest stored for it
// and maiorDaGrade; 1 when there is none.
int ProximoItem(const QString& conta, int maiorDaGrade);

// The item marked deleted: prd_desc = "Excluido - " + descricao (cut to the
// column's width; the mark is its first characters).
void ExcluiItem(const QString& conta, const QString& item, const QString& descricao);

// The edit of one stored installment: COR_VARPAC, COR_VENC and COR_DOCUMENTO,
// through core::GravaEdicao against the loaded values (a row changed or gone
// meanwhile raises ErroRegistroAlterado, nothing written). The values the row
// holds afterwards.
core::LinhaCarregada GravaParcelaEditada(const core::LinhaCarregada& carregada, qint64 id,
                                         const core::Decimal& valor, const QDate& vencimento,
                                         const QString& documento);

} // namespace finance::receivables
