/*
 * Builds the item sections of an NF-e text file from stored rows, and separately rewrites an NF-e
 * XML file into the 3.10 form. LeItensNFe reads a note's rows into ItemNFe objects that share one
 * table of column names. GeraItensNFe then walks them in order and appends each item's product,
 * tax and blank sections to a single text. The CEST, rate and PIS/COFINS tables are read on first
 * need and kept in ExecucaoItensNFe, so one such object should serve a whole run. Column handles
 * remember their place for the last set of names seen, which is why they are kept per thread.
 */
#include "itensnfearquivo.h"

#include "arquivonfe.h"
#include "cestnfe.h"
#include "execucaoitensnfe.h"
#include "icmsnfe.h"
#include "valoresnfe.h"
#include "pisconfinsnfe.h"
#include "secoesnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/registros.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <atomic>

namespace nfe::transmission {

namespace {

// The fixed text the NF-e layout expects in the barcode fields of a product that has no GTIN.
QString SemGtin()
{
    return QStringLiteral("SEM GTIN");
}

// The item columns the blocks read, each found once for the rows of a query.
struct ColunasArquivoItens {
    using C = ItemNFe::Coluna;
    // PROD_UNIDADE belongs to PRODUTOS, not ITEM_NFE. The rows must have been read with it among
    // colunasProduto, or given it through define, otherwise the commercial and taxable units come
    // out empty.
    C item {"ITEMNFE_ITEM"}, prodcod {"ITEMNFE_PRODCOD"}, descricao {"ITEMNFE_DESCRICAO"}, ncm {"ITEMNFE_NCM"},
        cfop {"ITEMNFE_CFOP"}, unidade {"PROD_UNIDADE"}, qtd {"ITEMNFE_QTD"}, valUni {"ITEMNFE_PRODVALUNI"},
        valTot {"ITEMNFE_PRODVALTOT"}, frete {"ITEMNFE_FRETE"}, seguro {"ITEMNFE_SEGURO"},
        desconto {"ITEMNFE_DESCONTO"}, despesas {"ITEMNFE_DESPESAS"}, compoe {"ITEMNFE_COMPOE"},
        aproxTrib {"ITEMNFE_VAL_APROX_TRIB"}, infAdProd {"ITEMNFE_INFADPROD"}, cst {"ITEMNFE_CST"},
        municipioIss {"ITEMNFE_MUNICIPIO_ISSQN"}, tipoIpi {"ITEMNFE_TIPO_IPI"}, cstIpi {"ITEMNFE_CST_IPI"},
        bcQtdIpi {"ITEMNFE_BC_QTD_IPI"}, aliqValIpi {"ITEMNFE_ALIQ_VAL_IPI"}, totIpi {"ITEMNFE_TOT_IPI"};
};

// Each thread has its own handles because reading a const item still writes the place found into
// the handle. One set shared between threads would let one overwrite the place while another is
// using it.
const ColunasArquivoItens& colunasArquivoItens()
{
    thread_local const ColunasArquivoItens c;
    return c;
}

// The stored amount of an item column as the file writes it.
QString ValorDaColunaNFe(const ItemNFe& item, const ItemNFe::Coluna& coluna, int casas)
{
    return ValorDoCampoNFe(item.valor(coluna), casas);
}

} // namespace

// ---- Item rows ---------------------------------------------------------------------------

// The rows' upper-case column names with their places (a name given twice:
// its last place), and a number no other set of names has had.
struct ItemNFe::Nomes {
    QHash<QString, int> lugares;
    // Identifies this exact set of names to the column handles. It must be renewed whenever
    // lugares changes, or a handle would go on using a place found in the older set.
    quint64 serie = 0;

    // The atomic step keeps two threads from drawing the same number. The first one given out is
    // 1, so 0 stays free for a set that has not been numbered.
    static quint64 novaSerie()
    {
        static std::atomic<quint64> ultima {0};
        return ++ultima;
    }
};

namespace {
// One lasting null value, so that valor can return a reference even when the column is missing.
const QVariant SemColunaItemNFe;
} // namespace

// The name is normalised once here, so lookups through the handle need no further case work.
ItemNFe::Coluna::Coluna(const QString& nome) : m_chave(ItemNFe::chave(nome)) {}

// Gives the form under which names are stored and searched: "prod_unidade" becomes "PROD_UNIDADE".
// A name already in plain ASCII without lower-case letters is returned as it came, sparing a
// conversion. Any character from 0x80 up goes to toUpper, since the range test cannot tell its
// case.
QString ItemNFe::chave(const QString& coluna)
{
    for (const QChar c : coluna)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return coluna.toUpper();
    return coluna;
}

// Takes a name already passed through chave. Returns -1 for an item without names, for an unknown
// name, and for a place beyond the item's own values, so a result of 0 or more can index m_valores
// directly.
int ItemNFe::lugar(const QString& chave) const
{
    if (!m_nomes)
        return -1;
    const int i = m_nomes->lugares.value(chave, -1);
    return i < m_valores.size() ? i : -1;
}

// Turns query rows into items. Short rows are filled up with null values, so every listed name can
// be read on every item.
QList<ItemNFe> ItemNFe::DasLinhas(const QStringList& nomes, const QVector<QVector<QVariant>>& linhas)
{
    // All the rows point to this one table, so it must not change once the items hold it. That is
    // why define works on a copy.
    auto n = std::make_shared<Nomes>();
    n->lugares.reserve(nomes.size());
    for (int c = 0; c < nomes.size(); ++c)
        n->lugares.insert(chave(nomes[c]), c);
    n->serie = Nomes::novaSerie();
    QList<ItemNFe> itens;
    itens.reserve(linhas.size());
    for (const QVector<QVariant>& linha : linhas) {
        ItemNFe item;
        item.m_nomes = n;
        item.m_valores = linha;
        // a row longer than the names keeps its values past them, which no name reaches
        if (item.m_valores.size() < nomes.size())
            item.m_valores.resize(nomes.size());
        itens.append(std::move(item));
    }
    return itens;
}

// Looks the name up on each call; the Coluna overload suits loops over many rows. The reference
// points into the item, so it must not be held across a define, which may move the values.
const QVariant& ItemNFe::valor(const QString& coluna) const
{
    const int i = lugar(chave(coluna));
    return i < 0 ? SemColunaItemNFe : m_valores[i];
}

// Gives the same answer as the lookup by name, but searches only when the item's set of names
// differs from the one the handle saw last. For 500 rows of one query, a handle searches once and
// then indexes 499 times.
const QVariant& ItemNFe::valor(const Coluna& coluna) const
{
    if (!m_nomes)
        return SemColunaItemNFe;
    if (coluna.m_nomes != m_nomes->serie) {
        // A missing column is remembered as -1 too, so it costs no new search on the following
        // rows.
        coluna.m_lugar = m_nomes->lugares.value(coluna.m_chave, -1);
        coluna.m_nomes = m_nomes->serie;
    }
    const int i = coluna.m_lugar;
    return i >= 0 && i < m_valores.size() ? m_valores[i] : SemColunaItemNFe;
}

// Changes this item only. A known column has its value replaced in place; an unknown one is added
// at the end, and the other rows of the query do not gain it.
void ItemNFe::define(const QString& coluna, const QVariant& valor)
{
    const QString k = chave(coluna);
    const int i = lugar(k);
    if (i >= 0) {
        m_valores[i] = valor;
        return;
    }
    // a column these rows lack: the item takes names of its own
    auto n = m_nomes ? std::make_shared<Nomes>(*m_nomes) : std::make_shared<Nomes>();
    // The place is the count of values, not of names. A row from LeItensNFe holds one extra,
    // unnamed value at its end, and counting names would make the new column point at that one.
    n->lugares.insert(k, int(m_valores.size()));
    // The copied table still carries the old number. Without a new one, handles that remembered
    // the column as missing would keep returning null for it.
    n->serie = Nomes::novaSerie();
    m_valores.append(valor);
    m_nomes = std::move(n);
}

// Reads the column as text. A missing column and a stored null go through the same path, so
// callers cannot tell them apart here.
QString ItemNFe::operator[](const QString& coluna) const
{
    return core::NuloParaVazio(valor(coluna));
}

QString ItemNFe::operator[](const Coluna& coluna) const
{
    return core::NuloParaVazio(valor(coluna));
}

// The result is optional, so a caller must deal with a value that yields no number rather than
// count on zero.
std::optional<core::Decimal> ItemNFe::numero(const QString& coluna) const
{
    return core::NumeroDoValor(valor(coluna));
}

// The number used in the section headings. Nine digits is the limit of the short path because
// 999999999 still fits an int; "007" gives 7. Other text, including empty text, goes through the
// decimal reader and loses its fraction, so a value of 12.7 gives 12.
int ItemNFe::numeroItem() const
{
    const QString t = (*this)[colunasArquivoItens().item];
    // A plain number of a few digits, as the item numbers are, read as it is.
    if (!t.isEmpty() && t.size() <= 9 && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return t.toInt();
    return int(NumeroNFe(t).trunca(0).paraInteiro());
}

// Reads the items of one note of one emitter, with the requested PRODUTOS columns beside them. The
// left join keeps items whose product is not registered; their product columns are null. If a
// requested column has the same name as an item column, the product's value is the one found, as
// the last place wins.
QList<ItemNFe> LeItensNFe(const QString& codigoNota, const QString& emitente, const QStringList& colunasProduto)
{
    QString produto;
    for (const QString& c : colunasProduto)
        produto += QStringLiteral(", P.") + c;
    // The items in the order of the number their text holds, as the server
    // reads it (the last column): sorted here, which spares the server
    // sorting rows of some eighty columns and reading each one again.
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT I.*%1, CAST(I.ITEMNFE_ITEM AS UNSIGNED) FROM ITEM_NFE I LEFT JOIN PRODUTOS P "
                       "ON P.PROD_CODIGO = I.ITEMNFE_PRODCOD WHERE I.ITEMNFE_COD = ? AND I.ITEMNFE_EMI = ?")
            .arg(produto),
        {codigoNota, emitente});
    const int numero = r.colunas() - 1;
    QVector<std::pair<quint64, int>> ordem;
    ordem.reserve(r.quantidade());
    for (int i = 0; i < r.quantidade(); ++i)
        ordem.append({static_cast<quint64>(r.linha(i)[numero].toLongLong()), i});
    // Sorting by number puts item 9 before item 10, which text order would not. The sort is
    // stable, so items with equal numbers keep the order in which the server returned them. A null
    // number counts as 0 and comes first.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<QVector<QVariant>> linhas;
    linhas.reserve(ordem.size());
    for (const auto& [n, i] : ordem)
        linhas.append(r.linha(i));
    // Only the name of the sorting column is dropped. Its value stays at the end of each row, out
    // of reach of any name.
    return ItemNFe::DasLinhas(r.nomesColunas().mid(0, numero), linhas);
}

// ---- Section writers -------------------------------------------------------------------

QString Produto(int item, const ValoresProduto& v)
{
    // The keys are passed on in this fixed order and the values as received, so rounding and
    // defaults must already be settled in ValoresProduto.
    return SecaoNFe(QStringLiteral("Produto"), item)
        .linha(QStringLiteral("cProd"), v.cProd)
        .linha(QStringLiteral("cEAN"), v.cEAN)
        .linha(QStringLiteral("xProd"), v.xProd)
        .linha(QStringLiteral("NCM"), v.NCM)
        .linha(QStringLiteral("CEST"), v.CEST)
        .linha(QStringLiteral("EXTIPI"), v.EXTIPI)
        .linha(QStringLiteral("CFOP"), v.CFOP)
        .linha(QStringLiteral("uCom"), v.uCom)
        .linha(QStringLiteral("qCom"), v.qCom)
        .linha(QStringLiteral("vUnCom"), v.vUnCom)
        .linha(QStringLiteral("vProd"), v.vProd)
        .linha(QStringLiteral("cEANTrib"), v.cEANTrib)
        .linha(QStringLiteral("uTrib"), v.uTrib)
        .linha(QStringLiteral("qTrib"), v.qTrib)
        .linha(QStringLiteral("vUnTrib"), v.vUnTrib)
        .linha(QStringLiteral("vFrete"), v.vFrete)
        .linha(QStringLiteral("vSeg"), v.vSeg)
        .linha(QStringLiteral("vDesc"), v.vDesc)
        .linha(QStringLiteral("vOutro"), v.vOutro)
        .linha(QStringLiteral("indTot"), v.indTot)
        .linha(QStringLiteral("xPed"), v.xPed)
        .linha(QStringLiteral("nItemPed"), v.nItemPed)
        .linha(QStringLiteral("nFCI"), v.nFCI)
        .linha(QStringLiteral("nRECOPI"), v.nRECOPI)
        .linha(QStringLiteral("pDevol"), v.pDevol)
        .linha(QStringLiteral("vIPIDevol"), v.vIPIDevol)
        .linha(QStringLiteral("vTotTrib"), v.vTotTrib)
        .linha(QStringLiteral("infAdProd"), v.infAdProd)
        .linha(QStringLiteral("indEscala"), v.indEscala)
        .linha(QStringLiteral("CNPJFab"), v.CNPJFab)
        .linha(QStringLiteral("cBenef"), v.cBenef)
        .texto();
}

// Puts the fields of every ICMS case into one section. The caller fills those that apply to the
// item's code, and the others are passed on as they stand in the structure.
QString ICMS(int item, const ValoresICMS& v)
{
    return SecaoNFe(QStringLiteral("ICMS"), item)
        .linha(QStringLiteral("orig"), v.orig)
        .linha(QStringLiteral("CST"), v.CST)
        .linha(QStringLiteral("CSOSN"), v.CSOSN)
        .linha(QStringLiteral("modBC"), v.modBC)
        .linhaPassada(QStringLiteral("pRedBC"), v.pRedBC)
        .linhaPassada(QStringLiteral("vBC"), v.vBC)
        .linhaPassada(QStringLiteral("pICMS"), v.pICMS)
        .linhaPassada(QStringLiteral("vICMS"), v.vICMS)
        .linha(QStringLiteral("modBCST"), v.modBCST)
        .linhaPassada(QStringLiteral("pMVAST"), v.pMVAST)
        .linhaPassada(QStringLiteral("pRedBCST"), v.pRedBCST)
        .linhaPassada(QStringLiteral("vBCST"), v.vBCST)
        .linhaPassada(QStringLiteral("pICMSST"), v.pICMSST)
        .linhaPassada(QStringLiteral("vICMSST"), v.vICMSST)
        .linha(QStringLiteral("UFST"), v.UFST)
        .linhaPassada(QStringLiteral("pBCOp"), v.pBCOp)
        .linhaPassada(QStringLiteral("vBCSTRet"), v.vBCSTRet)
        .linhaPassada(QStringLiteral("vICMSSTRet"), v.vICMSSTRet)
        .linha(QStringLiteral("motDesICMS"), v.motDesICMS)
        .linhaPassada(QStringLiteral("pCredSN"), v.pCredSN)
        .linhaPassada(QStringLiteral("vCredICMSSN"), v.vCredICMSSN)
        .linhaPassada(QStringLiteral("vBCSTDest"), v.vBCSTDest)
        .linhaPassada(QStringLiteral("vICMSSTDest"), v.vICMSSTDest)
        .linhaPassada(QStringLiteral("vICMSDeson"), v.vICMSDeson)
        .linhaPassada(QStringLiteral("vICMSOp"), v.vICMSOp)
        .linhaPassada(QStringLiteral("pDif"), v.pDif)
        .linhaPassada(QStringLiteral("vICMSDif"), v.vICMSDif)
        .linhaPassada(QStringLiteral("pST"), v.pST)
        .linhaPassada(QStringLiteral("vBCFCP"), v.vBCFCP)
        .linhaPassada(QStringLiteral("pFCP"), v.pFCP)
        .linhaPassada(QStringLiteral("vFCP"), v.vFCP)
        .linhaPassada(QStringLiteral("vBCFCPST"), v.vBCFCPST)
        .linhaPassada(QStringLiteral("pFCPST"), v.pFCPST)
        .linhaPassada(QStringLiteral("vFCPST"), v.vFCPST)
        .linhaPassada(QStringLiteral("vBCFCPSTRet"), v.vBCFCPSTRet)
        .linhaPassada(QStringLiteral("pFCPSTRet"), v.pFCPSTRet)
        .linhaPassada(QStringLiteral("vFCPSTRet"), v.vFCPSTRet)
        .texto();
}

QString ICMSUFDEST(int item, const ValoresICMSUFDest& v)
{
    return SecaoNFe(QStringLiteral("ICMSUFDEST"), item)
        .linhaPassada(QStringLiteral("pICMSUFDest"), v.pICMSUFDest)
        .linhaPassada(QStringLiteral("pICMSInter"), v.pICMSInter)
        .linhaPassada(QStringLiteral("pICMSInterPart"), v.pICMSInterPart)
        .linhaPassada(QStringLiteral("vICMSUFDest"), v.vICMSUFDest)
        .linhaPassada(QStringLiteral("vICMSUFRemet"), v.vICMSUFRemet)
        .linhaPassada(QStringLiteral("pFCPUFDest"), v.pFCPUFDest)
        .linhaPassada(QStringLiteral("vFCPUFDest"), v.vFCPUFDest)
        .linhaPassada(QStringLiteral("vBCFCPUFDest"), v.vBCFCPUFDest)
        .texto();
}

QString IPI(int item, const ValoresIPI& v)
{
    return SecaoNFe(QStringLiteral("IPI"), item)
        .linha(QStringLiteral("CST"), v.CST)
        .linha(QStringLiteral("clEnq"), v.clEnq)
        .linha(QStringLiteral("CNPJProd"), v.CNPJProd)
        .linha(QStringLiteral("cSelo"), v.cSelo)
        .linhaPassada(QStringLiteral("qSelo"), v.qSelo)
        .linha(QStringLiteral("cEnq"), v.cEnq)
        .linhaPassada(QStringLiteral("vBC"), v.vBC)
        .linhaPassada(QStringLiteral("qUnid"), v.qUnid)
        .linhaPassada(QStringLiteral("vUnid"), v.vUnid)
        .linhaPassada(QStringLiteral("pIPI"), v.pIPI)
        .linhaPassada(QStringLiteral("vIPI"), v.vIPI)
        .texto();
}

QString II(int item, const QString& vBC, const QString& vDespAdu, const QString& vII, const QString& vIOF)
{
    return SecaoNFe(QStringLiteral("II"), item)
        .linhaPassada(QStringLiteral("vBC"), vBC)
        .linhaPassada(QStringLiteral("vDespAdu"), vDespAdu)
        .linhaPassada(QStringLiteral("vII"), vII)
        .linhaPassada(QStringLiteral("vIOF"), vIOF)
        .texto();
}

namespace {

// PIS and COFINS sections have the same shape. Only the section name and the keys of the rate and
// of the amount differ, so a change made here reaches both.
QString PisOuCofins(const QString& nome, const QString& aliquota, const QString& valor, int item,
                    const ValoresPisCofins& v)
{
    return SecaoNFe(nome, item)
        .linha(QStringLiteral("CST"), v.CST)
        .linhaPassada(QStringLiteral("vBC"), v.vBC)
        .linhaPassada(aliquota, v.pAliquota)
        .linhaPassada(QStringLiteral("qBCProd"), v.qBCProd)
        .linhaPassada(QStringLiteral("vAliqProd"), v.vAliqProd)
        .linhaPassada(valor, v.vValor)
        .texto();
}

} // namespace

QString PIS(int item, const ValoresPisCofins& v)
{
    return PisOuCofins(QStringLiteral("PIS"), QStringLiteral("pPIS"), QStringLiteral("vPIS"), item, v);
}

QString COFINS(int item, const ValoresPisCofins& v)
{
    return PisOuCofins(QStringLiteral("COFINS"), QStringLiteral("pCOFINS"), QStringLiteral("vCOFINS"), item, v);
}

// The rate key is written pPis here, while the PIS section uses pPIS. They are separate literals,
// so changing one does not change the other.
QString PISST(int item, const QString& vBC, const QString& pPis, const QString& qBCProd, const QString& vAliqProd,
              const QString& vPIS)
{
    return SecaoNFe(QStringLiteral("PISST"), item)
        .linhaPassada(QStringLiteral("vBC"), vBC)
        .linhaPassada(QStringLiteral("pPis"), pPis)
        .linhaPassada(QStringLiteral("qBCProd"), qBCProd)
        .linhaPassada(QStringLiteral("vAliqProd"), vAliqProd)
        .linhaPassada(QStringLiteral("vPIS"), vPIS)
        .texto();
}

QString COFINSST(int item, const QString& vBC, const QString& pCOFINS, const QString& qBCProd,
                 const QString& vAliqProd, const QString& vCOFINS)
{
    return SecaoNFe(QStringLiteral("COFINSST"), item)
        .linhaPassada(QStringLiteral("vBC"), vBC)
        .linhaPassada(QStringLiteral("pCOFINS"), pCOFINS)
        .linhaPassada(QStringLiteral("qBCProd"), qBCProd)
        .linhaPassada(QStringLiteral("vAliqProd"), vAliqProd)
        .linhaPassada(QStringLiteral("vCOFINS"), vCOFINS)
        .texto();
}

// The section name is made of the two parts a and b joined after "Arma", with no item number
// passed separately. Both parts are needed to keep the sections of different weapons apart.
QString Arma(const QString& a, const QString& b, const QString& nSerie, const QString& tpArma, const QString& nCano,
             const QString& descr)
{
    return SecaoNFe(QStringLiteral("Arma") + TextoNFe(a) + TextoNFe(b))
        .linha(QStringLiteral("nSerie"), nSerie)
        .linha(QStringLiteral("tpArma"), tpArma)
        .linha(QStringLiteral("nCano"), nCano)
        .linha(QStringLiteral("descr"), descr)
        .texto();
}

// Unlike the tax sections above, this one formats its own numbers: the quantity and the
// percentages with four decimals, vPart with two. Callers pass the plain values.
QString Combustivel(int item, const QString& cProdANP, const QString& CODIF, const QString& qTemp,
                    const QString& UFCons, const QString& descANP, const QString& pGLP, const QString& pGNn,
                    const QString& pGNi, const QString& vPart)
{
    return SecaoNFe(QStringLiteral("Combustivel"), item)
        .linha(QStringLiteral("cProdANP"), cProdANP)
        .linha(QStringLiteral("CODIF"), CODIF)
        .linha(QStringLiteral("qTemp"), ValorNFe(qTemp, 4))
        .linha(QStringLiteral("UFCons"), UFCons)
        .linha(QStringLiteral("descANP"), descANP)
        .linha(QStringLiteral("pGLP"), ValorNFe(pGLP, 4))
        .linha(QStringLiteral("pGNn"), ValorNFe(pGNn, 4))
        .linha(QStringLiteral("pGNi"), ValorNFe(pGNi, 4))
        .linha(QStringLiteral("vPart"), ValorNFe(vPart, 2))
        .texto();
}

// ---- The product line ------------------------------------------------------------------

bool CodigoEhGtin(const QString& codigo)
{
    // Decides whether a product code can also serve as its barcode. Only digits are accepted once
    // the outer spaces are gone; an empty code is refused.
    const QString t = codigo.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // The length is judged without leading zeros, so a barcode padded to a wider code still
    // qualifies: "0007891234567895" counts as 13 digits, not 16. A code made only of zeros is left
    // with length 0 and is refused.
    qsizetype zeros = 0;
    while (zeros < t.size() && t[zeros] == QLatin1Char('0'))
        ++zeros;
    const QString valor = t.mid(zeros);
    const qsizetype n = valor.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return false;
    // A 13-digit code must also begin with 789, the GS1 prefix of Brazil. This keeps other
    // 13-digit codes from being taken for barcodes.
    if (n == 13 && !valor.startsWith(QLatin1String("789")))
        return false;
    // The check gets the code with its leading zeros, not the shortened one used for the length.
    return ValidaGTIN(t);
}

// Reads the note's fields that the product section needs once for the whole note, instead of once
// per item. Only an exact "S" turns on the zeroing of the tax total.
NotaDoProduto NotaDoProdutoDe(const NotaNFe& nota)
{
    NotaDoProduto n;
    n.pedido = nota[QStringLiteral("NFE_PEDIDO")];
    n.zeraTributos = nota[QStringLiteral("NFE_ZERA_TRIBUTOS")] == QLatin1String("S");
    return n;
}

// Fills the product section from one item. The taxable code, unit, quantity and price repeat the
// commercial ones, so both sets always agree. Fields not set here, such as EXTIPI and nFCI, keep
// their initial value.
ValoresProduto ValoresDoProduto(const ItemNFe& item, const NotaDoProduto& nota, const QString& cest, int casas)
{
    const ColunasArquivoItens& k = colunasArquivoItens();
    ValoresProduto v;
    v.cProd = item[k.prodcod];
    v.cEAN = v.cEANTrib = CodigoEhGtin(v.cProd) ? v.cProd : SemGtin();
    v.xProd = item[k.descricao];
    v.NCM = item[k.ncm];
    v.CEST = cest;
    v.CFOP = item[k.cfop];
    v.uCom = v.uTrib = item[k.unidade];
    v.qCom = v.qTrib = ValorNFe(item[k.qtd], casas);
    v.vUnCom = v.vUnTrib = ValorNFe(item[k.valUni], casas);
    // The line total has two decimals whatever casas is. With casas at 4, the quantity and unit
    // price are formatted with four decimals and this total still with two.
    v.vProd = ValorNFe(item[k.valTot], 2);
    v.vFrete = ValorDaColunaNFe(item, k.frete, casas);
    v.vSeg = ValorDaColunaNFe(item, k.seguro, casas);
    v.vDesc = ValorDaColunaNFe(item, k.desconto, casas);
    v.vOutro = ValorDaColunaNFe(item, k.despesas, casas);
    // The stored flag and the file's indicator run opposite ways: "S" is written as 0 and anything
    // else, including an empty value, as 1.
    v.indTot = item[k.compoe] == QLatin1String("S") ? QStringLiteral("0") : QStringLiteral("1");
    v.xPed = nota.pedido;
    // The order's item number goes only with an order number; without one both stay empty.
    v.nItemPed = nota.pedido.isEmpty() ? QString() : item[k.item];
    // When the note zeroes its taxes, an explicit zero replaces the stored amount.
    v.vTotTrib = nota.zeraTributos ? ValorNFe(core::Decimal(0), casas) : ValorDaColunaNFe(item, k.aproxTrib, casas);
    v.infAdProd = item[k.infAdProd];
    return v;
}

// ---- The blocks of a note --------------------------------------------------------------

const TabelaCest& ExecucaoItensNFe::cest()
{
    if (!m_cest)
        m_cest = TabelaCest::Le();
    return *m_cest;
}

// Loaded at the first call and kept for the life of this object, so later changes to the stored
// rates are not seen by the same run.
const TabelaAliquotas& ExecucaoItensNFe::aliquotas()
{
    if (!m_aliquotas)
        m_aliquotas = TabelaAliquotas::Le();
    return *m_aliquotas;
}

// Rules are kept by product, apart for outgoing and incoming notes, so a product repeated in a run
// is read once per direction. The reference points into the hash: use it before asking for another
// product, since an insertion may move the entries.
const RegrasPisCofins& ExecucaoItensNFe::regrasPisCofins(const QString& produto, bool saida)
{
    QHash<QString, RegrasPisCofins>& lidas = m_regras[saida ? 1 : 0];
    auto r = lidas.constFind(produto);
    if (r == lidas.cend())
        r = lidas.insert(produto, LeRegrasPisCofins(produto, saida));
    return *r;
}

namespace {

// Sections every item writes blank, whose text only the item's three-digit
// number changes: made once for a run of items, each item's copy numbered
// where the number of item 0 and that of item 111 differ.
class SecoesEmBrancoNFe {
public:
    template <class Secoes>
    explicit SecoesEmBrancoNFe(Secoes secoes) : m_modelo(secoes(0))
    {
        // Comparing the texts of items 0 and 111 shows where the number sits, as each of its
        // digits differs while the rest is equal. One section gives three places, and the PISST
        // and COFINSST pair gives six.
        const QString outro = secoes(111);
        if (outro.size() == m_modelo.size())
            for (qsizetype i = 0; i < m_modelo.size(); ++i)
                if (m_modelo[i] != outro[i])
                    m_lugares.append(i);
        // Places must come in groups of three, one group for each number. Otherwise the list is
        // emptied, and acrescenta refuses every item rather than write digits in the wrong spots.
        if (m_lugares.size() % 3 != 0)
            m_lugares.clear();
    }
    // false when the number has other than three digits (the caller writes the sections itself)
    bool acrescenta(QString& texto, int item) const
    {
        if (item < 0 || item > 999 || m_lugares.isEmpty())
            return false;
        const qsizetype inicio = texto.size();
        texto += m_modelo;
        // The pointer is taken after the append, since growing the text may move it. The
        // template's digits are then overwritten within the new copy only: item 27 puts 0, 2 and 7
        // in each group.
        QChar* t = texto.data() + inicio;
        for (qsizetype i = 0; i < m_lugares.size(); i += 3) {
            t[m_lugares[i]] = QChar(u'0' + item / 100);
            t[m_lugares[i + 1]] = QChar(u'0' + item / 10 % 10);
            t[m_lugares[i + 2]] = QChar(u'0' + item % 10);
        }
        return true;
    }
private:
    QString m_modelo;
    QList<qsizetype> m_lugares;
};

QString IIEmBrancoNFe(int n) { return II(n, QString(), QString(), QString(), QString()); }

QString SubstituicaoPisCofinsEmBrancoNFe(int n)
{
    return PISST(n, QString(), QString(), QString(), QString(), QString())
        + COFINSST(n, QString(), QString(), QString(), QString(), QString());
}

} // namespace

QString GeraItensNFe(ExecucaoItensNFe& execucao, const NotaNFe& nota, const QList<ItemNFe>& itens,
                     const ParametrosItensNFe& p)
{
    QString texto;
    GeraItensNFe(execucao, nota, itens, p, texto);
    return texto;
}

// Appends to texto without clearing it, so the caller may already have other sections there. Items
// are written in list order and an empty list leaves the text unchanged.
void GeraItensNFe(ExecucaoItensNFe& execucao, const NotaNFe& nota, const QList<ItemNFe>& itens,
                  const ParametrosItensNFe& p, QString& texto)
{
    // Empty tables passed when an item needs no lookup. Choosing them in the conditionals below
    // means the real table is not read from storage until some item calls for it.
    static const TabelaCest semCest;
    static const TabelaAliquotas semAliquotas;
    const NotaDoProduto doProduto = NotaDoProdutoDe(nota);
    NotaDoICMS doIcms;
    doIcms.creditoCiap = p.creditoCiap;
    doIcms.dataEmissao = nota[QStringLiteral("NFE_DTEMISS")];
    doIcms.partilha = p.partilha;
    doIcms.ufEmitente = p.ufEmitente;
    doIcms.ufDestinatario = p.ufDestinatario;
    NotaDoPisCofins doPis;
    doPis.saida = p.saida;
    doPis.creditoCiap = p.creditoCiap;
    doPis.ipiForaBaseIcms = p.ipiForaBaseIcms;

    const ColunasArquivoItens& k = colunasArquivoItens();
    const SecoesEmBrancoNFe ii(&IIEmBrancoNFe);
    const SecoesEmBrancoNFe substituicao(&SubstituicaoPisCofinsEmBrancoNFe);
    const qsizetype antes = texto.size();
    for (const ItemNFe& item : itens) {
        const int n = item.numeroItem();
        const QString codigo = item[k.cst].left(3).trimmed();
        const QString ncm = item[k.ncm];
        const QString cest = BuscaCestPorNcm(CodigoComSubstituicao(codigo) ? execucao.cest() : semCest, ncm, codigo);
        texto += Produto(n, ValoresDoProduto(item, doProduto, cest, p.casas));
        // An item with an ISSQN municipality gets no ICMS section, as it is taxed as a service.
        // Its other sections are still written.
        if (item[k.municipioIss].isEmpty())
            texto += GeraICMS(item, doIcms, p.partilha ? execucao.aliquotas() : semAliquotas);
        texto += GeraIPI(n, item[k.tipoIpi], item[k.cstIpi], item[k.bcQtdIpi], item[k.aliqValIpi], item[k.totIpi]);
        if (!ii.acrescenta(texto, n))
            texto += IIEmBrancoNFe(n);
        // A null rule tells both writers that no product rule applies. That is so for the whole
        // note under creditoCiap, and otherwise for items that PisCofinsPelaRegra turns down. The
        // pointer is used up before the next item asks for its own rule.
        const RegrasPisCofins* r =
            !p.creditoCiap && PisCofinsPelaRegra(item) ? &execucao.regrasPisCofins(item[k.prodcod], p.saida) : nullptr;
        texto += GeraPIS(item, doPis, r);
        texto += GeraCOFINS(item, doPis, r);
        if (!substituicao.acrescenta(texto, n))
            texto += SubstituicaoPisCofinsEmBrancoNFe(n);
        // Room for the other items at the first one's length and a quarter
        // more, so that the text seldom moves as it grows.
        if (&item == &itens.first() && itens.size() > 1)
            texto.reserve(texto.size() + (texto.size() - antes) * 5 / 4 * (itens.size() - 1));
    }
}

// ---- Layout 3.10 rewrite ---------------------------------------------------------------

QString TextoVersao310(const QString& xml)
{
    // Works on plain text, not on a parsed document, and expects straight double quotes. Anything
    // before the XML declaration is dropped; without a declaration the start is left alone.
    QString t = xml;
    const qsizetype inicio = t.indexOf(QLatin1String("<?xml"));
    if (inicio > 0)
        t = t.mid(inicio);
    // Only the order of the two attributes changes, and only when the tag matches this text
    // exactly, spacing included.
    t.replace(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\">"),
              QStringLiteral("<nfeProc versao=\"3.10\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"));
    const qsizetype tag = t.indexOf(QLatin1String("<infNFe"));
    if (tag >= 0) {
        const qsizetype fim = t.indexOf(QLatin1Char('>'), tag);
        if (fim > tag) {
            const QString abertura = t.mid(tag, fim - tag + 1);
            const QRegularExpressionMatch id =
                QRegularExpression(QStringLiteral("\\bId=\"([^\"]*)\"")).match(abertura);
            // The opening tag is built anew, so just versao and Id survive and the version becomes
            // 3.10 whatever it was. For example, <infNFe Id="NFe35" versao="3.10"> turns into
            // <infNFe versao="3.10" Id="NFe35">. A tag without an Id gets an empty one.
            const QString nova = QStringLiteral("<infNFe versao=\"3.10\" Id=\"%1\">").arg(id.captured(1));
            t.replace(abertura, nova);
        }
    }
    return t;
}

// Rewrites the file in place and returns false if it cannot be read, opened for writing or
// committed.
bool altera_versao_xml(const QString& arquivonota)
{
    QFile entrada(arquivonota);
    if (!entrada.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = entrada.readAll();
    // Closed before the new version is saved, because Windows may refuse to replace a file that is
    // still open.
    entrada.close();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The lines are joined with nothing between them, so the document is saved as one line.
    const QString texto = core::linhasDoTexto(QString::fromUtf8(bytes)).join(QString());
    // QSaveFile writes to a temporary file and replaces the target only at commit. A failure
    // before that leaves the old note whole, and an earlier write error makes commit return false.
    QSaveFile saida(arquivonota);
    if (!saida.open(QIODevice::WriteOnly))
        return false;
    saida.write("\xEF\xBB\xBF");
    saida.write(TextoVersao310(texto).toUtf8());
    saida.write("\r\n");
    return saida.commit();
}

} // namespace nfe::transmission
