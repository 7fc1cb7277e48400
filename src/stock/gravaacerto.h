#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace core {
class Conexao;
}

namespace stock {

// A stock operation as the entry tab gives it to the save, every question
// already answered: the header boxes, the entry grid's item rows (cells by
// caption in lower case), the status decided and the payables to post.
struct AcertoParaGravar {
    QString status;            // "S", "" (waiting for its check) or "N"
    QString idAntigo;          // the operation loaded for alteration or check: taken back first
    QString operador;          // the operator who authorised the save
    QString dataLancamento;    // the loaded operation's date; empty: now
    QDateTime agora;
    QString terminal;          // whose crash copy goes
    // Header boxes, as shown.
    QString vProd, ipi, frete, seguro, desconto, motivo, despesas, icmsSt, totalNota;
    QString chave, natOper, vIcms, bcIcms, bcIcmsSt, vPis, vCofins, obs, totBonific;
    bool bonificacao = false, producao = false, perda = false, naoAltera = false, alteraEstoque = false,
         despesaInterna = false;
    QString fornecedor, nota;
    QList<QHash<QString, QString>> itens;
    // The product update runs (not pending, or a confirmed check).
    bool atualizaProdutos = true;
    bool perguntaPreco = false;        // the price-update question is on (ITR_ALT_VAL_PROD)
    bool exibeFornecedorUltimaCompra = false;
    bool naoAlteraTributacao = false;
    // Payables: the parcels (due date dd/mm/yyyy, value) posted for the firm;
    // with marcaContasAntigas the old operation's payables are marked deleted.
    bool lancaContas = false;
    bool marcaContasAntigas = false;
    QString empresa;
    QList<std::pair<QString, QString>> parcelas;
    // The note's payables that a parcel generation replaced, deleted first.
    bool apagaSubstituidas = false;
    QString notaSubstituida, fornecedorSubstituido;
};

struct AcertoGravado {
    QString id;
    QString data;   // REQ_DATA as stored, yyyy-MM-dd hh:mm:ss
};

// Saves the operation in one transaction (joined when one is open): the
// loaded operation taken back, a new id above every stored operation and
// payable link, the header, the products (stock as a change of the stored
// value, read first with a locking read), the items in one insert, the
// supplier packages, the imported note marked entered, the payables and
// their launch group, and this terminal's crash copy deleted. A failure
// leaves everything as it was and is raised.
AcertoGravado GravaAcerto(const AcertoParaGravar& acerto);
// The same on a connection of its own (another workstation).
AcertoGravado GravaAcerto(core::Conexao& cx, const AcertoParaGravar& acerto);

// The firm of the old operation's first payable; empty when none has one.
QString EmpresaDasContas(const QString& idAntigo);
bool TemContas(const QString& idAntigo);
// The items of the grid whose registered NCM differs, as the check's lines.
QString LinhasNcmDiferente(const QList<QHash<QString, QString>>& itens);
// Items of that supplier and note number not deleted.
int ItensDaNota(const QString& fornecedor, const QString& nota);
// SHCONFERENOTA of the operator (by SHCOD) is "S".
bool OperadorConfere(const QString& operador);

} // namespace stock
