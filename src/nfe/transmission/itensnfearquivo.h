#pragma once

#include "core/decimal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// The item sections of the NF-e data file: for each item of the note, in item
// order, [Produto###], [ICMS###] (goods only), [ICMSUFDEST###] (when the
// destination state takes its share), [IPI###], [II###], [PIS###],
// [COFINS###], [PISST###] and [COFINSST###]. The writers take their values in
// key order and return the section's text; the builders of icmsnfe.h and
// pisconfinsnfe.h compute the tax values.
//
// Tax values reach the writers as passed amounts: numbers with a decimal point
// and no grouping, which the writers put in the file with a decimal comma.
namespace nfe::transmission {

class NotaNFe;
class ExecucaoItensNFe;

// An item row of ITEM_NFE as the query gave it: each column's value, looked
// up without regard to letter case. Number columns keep their numbers. The
// rows one query gave share their column names, so that a column's place,
// found once (ItemNFe::Coluna), serves every row of them.
class ItemNFe {
public:
    // A column named once: its place in the rows is kept from the last row
    // read through it and found again only for a row of other columns. An
    // object of this type serves one thread.
    class Coluna {
    public:
        explicit Coluna(const QString& nome);
        explicit Coluna(const char* nome) : Coluna(QString::fromLatin1(nome)) {}
        const QString& nome() const { return m_chave; }
    private:
        friend class ItemNFe;
        QString m_chave;
        mutable quint64 m_nomes = 0;   // the names whose place is kept (0: none)
        mutable int m_lugar = -1;
    };

    ItemNFe() = default;
    // The rows of one query (each row's values in the order of the names).
    static QList<ItemNFe> DasLinhas(const QStringList& nomes, const QVector<QVector<QVariant>>& linhas);

    // The column's value; an invalid value when the row has no such column.
    const QVariant& valor(const QString& coluna) const;
    const QVariant& valor(const Coluna& coluna) const;
    // The column's text ("" for Null, numbers with a decimal comma).
    QString operator[](const QString& coluna) const;
    QString operator[](const Coluna& coluna) const;
    // The number a number column holds; empty for Null.
    std::optional<core::Decimal> numero(const QString& coluna) const;
    void define(const QString& coluna, const QVariant& valor);
    void reserva(qsizetype colunas) { m_valores.reserve(colunas); }
    // ITEMNFE_ITEM as a number (0 when it holds none).
    int numeroItem() const;

private:
    struct Nomes;
    // The column's upper-case name: the name itself when it already is (the
    // program's and the server's spelling), so that no text is built.
    static QString chave(const QString& coluna);
    int lugar(const QString& chave) const;
    std::shared_ptr<const Nomes> m_nomes;   // shared by the rows of one query; never changed once shared
    QVector<QVariant> m_valores;
};

// The items of a note (12-digit note code and issuer) in item-number order,
// each with its product's columns (PRODUTOS names fixed by the caller; the
// unit PROD_UNIDADE unless said), read by one query.
QList<ItemNFe> LeItensNFe(const QString& codigoNota, const QString& emitente,
                          const QStringList& colunasProduto = {QStringLiteral("PROD_UNIDADE")});

// ---- Section writers -------------------------------------------------------------------

// [Produto###]: every value already in its file form.
struct ValoresProduto {
    QString cProd, cEAN, xProd, NCM, CEST, EXTIPI, CFOP, uCom, qCom, vUnCom, vProd, cEANTrib, uTrib, qTrib, vUnTrib,
        vFrete, vSeg, vDesc, vOutro, indTot, xPed, nItemPed, nFCI, nRECOPI, pDevol, vIPIDevol, vTotTrib, infAdProd,
        indEscala, CNPJFab, cBenef;
};
QString Produto(int item, const ValoresProduto& v);

// [ICMS###]: passed amounts; codes as given.
struct ValoresICMS {
    QString orig, CST, CSOSN, modBC, pRedBC, vBC, pICMS, vICMS, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST,
        UFST, pBCOp, vBCSTRet, vICMSSTRet, motDesICMS, pCredSN, vCredICMSSN, vBCSTDest, vICMSSTDest, vICMSDeson,
        vICMSOp, pDif, vICMSDif, pST, vBCFCP, pFCP, vFCP, vBCFCPST, pFCPST, vFCPST, vBCFCPSTRet, pFCPSTRet, vFCPSTRet;
};
QString ICMS(int item, const ValoresICMS& v);

// [ICMSUFDEST###]: the destination state's share; passed amounts.
struct ValoresICMSUFDest {
    QString pICMSUFDest, pICMSInter, pICMSInterPart, vICMSUFDest, vICMSUFRemet, pFCPUFDest, vFCPUFDest, vBCFCPUFDest;
};
QString ICMSUFDEST(int item, const ValoresICMSUFDest& v);

// [IPI###]
struct ValoresIPI {
    QString CST, clEnq, CNPJProd, cSelo, qSelo, cEnq, vBC, qUnid, vUnid, pIPI, vIPI;
};
QString IPI(int item, const ValoresIPI& v);

// [II###]
QString II(int item, const QString& vBC, const QString& vDespAdu, const QString& vII, const QString& vIOF);

// [PIS###] and [COFINS###]: pAliquota is pPIS or pCOFINS, vValor vPIS or vCOFINS.
struct ValoresPisCofins {
    QString CST, vBC, pAliquota, qBCProd, vAliqProd, vValor;
};
QString PIS(int item, const ValoresPisCofins& v);
QString COFINS(int item, const ValoresPisCofins& v);

// [PISST###] (its rate key spelled pPis) and [COFINSST###].
QString PISST(int item, const QString& vBC, const QString& pPis, const QString& qBCProd, const QString& vAliqProd,
              const QString& vPIS);
QString COFINSST(int item, const QString& vBC, const QString& pCOFINS, const QString& qBCProd,
                 const QString& vAliqProd, const QString& vCOFINS);

// [Arma<a><b>] with its four texts; nothing in the run writes weapons.
QString Arma(const QString& a, const QString& b, const QString& nSerie, const QString& tpArma, const QString& nCano,
             const QString& descr);
// [Combustivel###]; quantities and percentages with 4 decimals, vPart with 2.
// Nothing in the run writes fuels.
QString Combustivel(int item, const QString& cProdANP, const QString& CODIF, const QString& qTemp,
                    const QString& UFCons, const QString& descANP, const QString& pGLP, const QString& pGNn,
                    const QString& pGNi, const QString& vPart);

// ---- The product line ------------------------------------------------------------------

// Whether a product code goes to cEAN as a GTIN: digits whose value, leading
// zeros dropped, has 8, 12, 13 or 14 digits (13 only when it begins with
// "789") and whose check digit is right.
bool CodigoEhGtin(const QString& codigo);

// The note values the product line reads.
struct NotaDoProduto {
    QString pedido;         // NFE_PEDIDO
    bool zeraTributos = false;   // NFE_ZERA_TRIBUTOS 'S'
};
NotaDoProduto NotaDoProdutoDe(const NotaNFe& nota);

// The values of [Produto###] for an item (its unit under PROD_UNIDADE) and
// its CEST code; `casas` are the NF-e decimals.
ValoresProduto ValoresDoProduto(const ItemNFe& item, const NotaDoProduto& nota, const QString& cest, int casas);

// ---- The blocks of a note --------------------------------------------------------------

// What the run knows of a note besides its row and items.
struct ParametrosItensNFe {
    bool saida = false;         // NFE_TIPODOC begins with "1"
    bool creditoCiap = false;   // NFE_CRED_CIAP 'S'
    bool ipiForaBaseIcms = false;   // setting CONF_NFE_IPI_FORA_BC_ICMS 'S'
    bool partilha = false;      // the destination state takes its share
    QString ufEmitente;         // UF of the issuer's value set
    QString ufDestinatario;     // UF of the recipient's value set
    int casas = 3;              // CASAS_DECIMAIS_NFE
};

// Every item block of one note, in order; the tax builders add their amounts
// to TOTAIS_NFE_ACBR. The tables and the products' PIS/COFINS rules read once per
// run come from `execucao`.
QString GeraItensNFe(ExecucaoItensNFe& execucao, const NotaNFe& nota, const QList<ItemNFe>& itens,
                     const ParametrosItensNFe& p);
// The same blocks added at the end of `texto` (the file as built so far).
void GeraItensNFe(ExecucaoItensNFe& execucao, const NotaNFe& nota, const QList<ItemNFe>& itens,
                  const ParametrosItensNFe& p, QString& texto);

// Rewrites an NF-e XML file in place to declare layout 3.10 (nfeProc with
// versao before xmlns, the first infNFe's tag as versao then Id), in UTF-8
// with a byte-order mark and one line break at the end. False, leaving the
// file as it was, when it cannot be read or written.
bool altera_versao_xml(const QString& arquivonota);
// The rewrite on the joined text.
QString TextoVersao310(const QString& xml);

} // namespace nfe::transmission
