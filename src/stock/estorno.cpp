// The reversal of a saved stock operation: the stock its items moved taken
// back relative to the stored value, then the operation deleted, in one
// transaction.
#include "estorno.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/registros.h"

namespace stock {

void EstornaRequisicao(const QString& id) { EstornaRequisicao(core::CONEXAO_GERAL(), id); }

void EstornaRequisicao(core::Conexao& cx, const QString& id)
{
    core::Transacao t(cx);
    // Only what the save moved is taken back: a pending or rejected entry, and
    // one that left the product register and the stock alone, moved nothing.
    const core::Registros cabecalho = cx.consulta(
        QStringLiteral("SELECT REQ_STATUS, REQ_NAO_ALTERA, REQ_ALTERA_EST FROM REQUISICAO WHERE REQ_ID = ?"), {id});
    bool moveuEstoque = true;
    if (!cabecalho.eof()) {
        const QString status = cabecalho.texto(0).trimmed();
        const bool naoAltera = cabecalho.texto(1).trimmed() == QLatin1String("S");
        const bool alteraEstoque = cabecalho.texto(2).trimmed() == QLatin1String("S");
        moveuEstoque = status != QLatin1String("") && status != QLatin1String("N") && (!naoAltera || alteraEstoque);
    }
    if (moveuEstoque) {
        // 1, 2.
        core::Registros itens = cx.consulta(
            QStringLiteral("SELECT ITR_PROD, ITR_FLAG, ITR_QTD, ITR_ESTANT FROM ITEM_REQUISICAO WHERE ITR_COD = ?"),
            {id});
        for (; !itens.eof(); itens.proximo()) {
            const QString flag = itens.texto(1).trimmed();
            const core::Decimal qtd = core::NumeroDoValor(itens.campo(2)).value_or(core::Decimal()).arredonda(2);
            const core::Decimal antes = core::NumeroDoValor(itens.campo(3)).value_or(core::Decimal()).arredonda(2);
            core::Decimal variacao;   // added to the stored stock
            if (flag == QLatin1String("+"))
                variacao = core::Decimal() - qtd;
            else if (flag == QLatin1String("-"))
                variacao = qtd;
            else
                variacao = antes - qtd;
            if (variacao.ehZero())
                continue;
            cx.executa(QStringLiteral("UPDATE PRODUTOS SET PROD_ESTOQUE = PROD_ESTOQUE + ? WHERE PROD_CODIGO = ?"),
                       {variacao.paraSql(2), itens.campo(0)});
        }
    }
    // 3, 4.
    cx.executa(QStringLiteral("DELETE FROM REQUISICAO WHERE REQ_ID = ?"), {id});
    cx.executa(QStringLiteral("DELETE FROM ITEM_REQUISICAO WHERE ITR_COD = ?"), {id});
    t.commit();
}

} // namespace stock
