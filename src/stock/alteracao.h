#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace stock {

// A saved stock operation read back for its alteration or conference: its
// entry-grid lines (cells by caption), its header and its parcels.
struct OperacaoParaAlterar {
    bool encontrada = false;
    QList<QHash<QString, QString>> linhas;
    QString data;   // REQ_DATA "yyyy-MM-dd hh:mm:ss"; empty when it is not a date
    QString obs, icmsSt, vIcms, bcIcms, bcIcmsSt, vCofins, vPis, frete, seguro, desconto, despesas, ipi, chave, motivo,
        natOper;
    bool perda = false, bonificacao = false, producao = false, despesaInterna = false, naoAltera = false,
         alteraEstoque = false;
    // From the first item.
    QString nota, fornecedor, nomeFornecedor, emissao;
    // Due date (dd/mm/yyyy) and value (2 decimals), by due date.
    QList<std::pair<QString, QString>> parcelas;
};

// The operation of that id; the parcels of the waiting payables in pending
// mode, else of its payables; "CST SAIDA" of a "+" item kept when the setting
// that shows it is on.
OperacaoParaAlterar LeOperacaoParaAlterar(const QString& id, bool pendente, bool cstSaidaEmUso);

} // namespace stock
