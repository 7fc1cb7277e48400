/*
 * Maps firms to their slip table and keeps the selection marks in it. A firm list entry becomes a
 * code in CodigoEmpresaDaEntrada and the code a table name in TabelaBoletos; the marking functions
 * then take that name. They write through a field list shared in core, so it must be emptied
 * first, then filled, then sent by ExecutaUpdate.
 */
#include "boletos.h"

#include "core/conexao.h"
#include "core/insertupdate.h"
#include "core/textos.h"

namespace finance::slips {

QString TabelaBoletos(const QString& codigoEmpresa)
{
    return codigoEmpresa.trimmed() == u"1" ? QStringLiteral("BOLETO2") : QStringLiteral("BOLETO");
}

QString CodigoEmpresaDaEntrada(const QString& entrada)
{
    return core::CL_DIVERSOS::instancia().LER_ATE(entrada, QStringLiteral("-")).trimmed();
}

const QStringList& BancosBoleto()
{
    static const QStringList bancos {QStringLiteral("CAIXA ECONÔMICA FEDERAL"), QStringLiteral("BRADESCO"),
                                     QStringLiteral("BANCO DO BRASIL"),         QStringLiteral("SICREDI"),
                                     QStringLiteral("ITAÚ"),                    QStringLiteral("SICOOB")};
    return bancos;
}

void LimpaSelecaoBoletos(const QString& tabela)
{
    core::LimpaCamposValores();
    core::AdicionaCampoValor(QStringLiteral("selecao"), QString());
    core::AdicionaCampoValor(QStringLiteral("selecao_terminal"), QString());
    core::ExecutaUpdate(tabela, QStringLiteral("selecao <> '' AND (selecao_terminal = ? OR selecao_terminal = '')"),
                        {core::NomeComputador()});
}

void MarcaBoleto(const QString& tabela, qlonglong idPedido, bool marca)
{
    const QString terminal = core::NomeComputador();
    core::LimpaCamposValores();
    core::AdicionaCampoValor(QStringLiteral("SELECAO"), marca ? QStringLiteral("X") : QString());
    core::AdicionaCampoValor(QStringLiteral("selecao_terminal"), marca ? terminal : QString());
    // Marking takes the slip over even when another workstation's name is on it; unmarking also
    // filters by workstation, so a mark another one took meanwhile stays.
    if (marca)
        core::ExecutaUpdate(tabela, QStringLiteral("id_pedido = ?"), {idPedido});
    else
        core::ExecutaUpdate(tabela, QStringLiteral("id_pedido = ? AND selecao_terminal = ?"), {idPedido, terminal});
}

void MarcaBoletos(const QString& tabela, const QList<qlonglong>& idsPedido)
{
    core::EmTransacao(core::CONEXAO_GERAL(), [&](core::Transacao& t) {
        for (qlonglong id : idsPedido)
            MarcaBoleto(tabela, id, true);
        t.commit();
    });
}

QString ExpressaoMarcaDoTerminal()
{
    // The placeholder sits in the SELECT list, so its value must be bound before those of the
    // WHERE clause.
    return QStringLiteral("CASE WHEN selecao_terminal = ? THEN selecao ELSE '' END");
}

} // namespace finance::slips
