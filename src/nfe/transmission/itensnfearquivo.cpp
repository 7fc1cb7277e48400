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

// A passed amount: every "." of the value becomes ",".
QString P(const QString& v)
{
    return ValorPassadoNFe(v);
}

QString SemGtin()
{
    return QStringLiteral("SEM GTIN");
}

core::Decimal NumeroDaColuna(const ItemNFe& item, const QString& coluna)
{
    return item.numero(coluna).value_or(core::Decimal(0));
}

} // namespace

// ---- Item rows ---------------------------------------------------------------------------

// The rows' upper-case column names with their places (a name given twice:
// its last place), and a number no other set of names has had.
struct ItemNFe::Nomes {
    QHash<QString, int> lugares;
    quint64 serie = 0;

    static quint64 novaSerie()
    {
        static std::atomic<quint64> ultima {0};
        return ++ultima;
    }
};

namespace {
const QVariant SemColunaItemNFe;
} // namespace

ItemNFe::Coluna::Coluna(const QString& nome) : m_chave(ItemNFe::chave(nome)) {}

QString ItemNFe::chave(const QString& coluna)
{
    for (const QChar c : coluna)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return coluna.toUpper();
    return coluna;
}

int ItemNFe::lugar(const QString& chave) const
{
    if (!m_nomes)
        return -1;
    const int i = m_nomes->lugares.value(chave, -1);
    return i < m_valores.size() ? i : -1;
}

QList<ItemNFe> ItemNFe::DasLinhas(const QStringList& nomes, const QVector<QVector<QVariant>>& linhas)
{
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
        if (item.m_valores.size() != nomes.size())
            item.m_valores.resize(nomes.size());
        itens.append(std::move(item));
    }
    return itens;
}

QVariant ItemNFe::valor(const QString& coluna) const
{
    const int i = lugar(chave(coluna));
    return i < 0 ? QVariant() : m_valores[i];
}

const QVariant& ItemNFe::valor(const Coluna& coluna) const
{
    if (!m_nomes)
        return SemColunaItemNFe;
    if (coluna.m_nomes != m_nomes->serie) {
        coluna.m_lugar = m_nomes->lugares.value(coluna.m_chave, -1);
        coluna.m_nomes = m_nomes->serie;
    }
    const int i = coluna.m_lugar;
    return i >= 0 && i < m_valores.size() ? m_valores[i] : SemColunaItemNFe;
}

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
    n->lugares.insert(k, int(m_valores.size()));
    n->serie = Nomes::novaSerie();
    m_valores.append(valor);
    m_nomes = std::move(n);
}

QString ItemNFe::operator[](const QString& coluna) const
{
    return core::NuloParaVazio(valor(coluna));
}

QString ItemNFe::operator[](const Coluna& coluna) const
{
    return core::NuloParaVazio(valor(coluna));
}

std::optional<core::Decimal> ItemNFe::numero(const QString& coluna) const
{
    return core::NumeroDoValor(valor(coluna));
}

int ItemNFe::numeroItem() const
{
    const QString t = (*this)[QStringLiteral("ITEMNFE_ITEM")];
    // A plain number of a few digits, as the item numbers are, read as it is.
    if (!t.isEmpty() && t.size() <= 9 && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return t.toInt();
    return int(NumeroNFe(t).trunca(0).paraInteiro());
}

QList<ItemNFe> LeItensNFe(const QString& codigoNota, const QString& emitente, const QStringList& colunasProduto)
{
    QString produto;
    for (const QString& c : colunasProduto)
        produto += QStringLiteral(", P.") + c;
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT I.*%1 FROM ITEM_NFE I LEFT JOIN PRODUTOS P "
                       "ON P.PROD_CODIGO = I.ITEMNFE_PRODCOD WHERE I.ITEMNFE_COD = ? AND I.ITEMNFE_EMI = ? "
                       "ORDER BY CAST(I.ITEMNFE_ITEM AS UNSIGNED)")
            .arg(produto),
        {codigoNota, emitente});
    return ItemNFe::DasLinhas(r.nomesColunas(), r.linhas());
}

// ---- Section writers -------------------------------------------------------------------

QString Produto(int item, const ValoresProduto& v)
{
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

QString ICMS(int item, const ValoresICMS& v)
{
    return SecaoNFe(QStringLiteral("ICMS"), item)
        .linha(QStringLiteral("orig"), v.orig)
        .linha(QStringLiteral("CST"), v.CST)
        .linha(QStringLiteral("CSOSN"), v.CSOSN)
        .linha(QStringLiteral("modBC"), v.modBC)
        .linha(QStringLiteral("pRedBC"), P(v.pRedBC))
        .linha(QStringLiteral("vBC"), P(v.vBC))
        .linha(QStringLiteral("pICMS"), P(v.pICMS))
        .linha(QStringLiteral("vICMS"), P(v.vICMS))
        .linha(QStringLiteral("modBCST"), v.modBCST)
        .linha(QStringLiteral("pMVAST"), P(v.pMVAST))
        .linha(QStringLiteral("pRedBCST"), P(v.pRedBCST))
        .linha(QStringLiteral("vBCST"), P(v.vBCST))
        .linha(QStringLiteral("pICMSST"), P(v.pICMSST))
        .linha(QStringLiteral("vICMSST"), P(v.vICMSST))
        .linha(QStringLiteral("UFST"), v.UFST)
        .linha(QStringLiteral("pBCOp"), P(v.pBCOp))
        .linha(QStringLiteral("vBCSTRet"), P(v.vBCSTRet))
        .linha(QStringLiteral("vICMSSTRet"), P(v.vICMSSTRet))
        .linha(QStringLiteral("motDesICMS"), v.motDesICMS)
        .linha(QStringLiteral("pCredSN"), P(v.pCredSN))
        .linha(QStringLiteral("vCredICMSSN"), P(v.vCredICMSSN))
        .linha(QStringLiteral("vBCSTDest"), P(v.vBCSTDest))
        .linha(QStringLiteral("vICMSSTDest"), P(v.vICMSSTDest))
        .linha(QStringLiteral("vICMSDeson"), P(v.vICMSDeson))
        .linha(QStringLiteral("vICMSOp"), P(v.vICMSOp))
        .linha(QStringLiteral("pDif"), P(v.pDif))
        .linha(QStringLiteral("vICMSDif"), P(v.vICMSDif))
        .linha(QStringLiteral("pST"), P(v.pST))
        .linha(QStringLiteral("vBCFCP"), P(v.vBCFCP))
        .linha(QStringLiteral("pFCP"), P(v.pFCP))
        .linha(QStringLiteral("vFCP"), P(v.vFCP))
        .linha(QStringLiteral("vBCFCPST"), P(v.vBCFCPST))
        .linha(QStringLiteral("pFCPST"), P(v.pFCPST))
        .linha(QStringLiteral("vFCPST"), P(v.vFCPST))
        .linha(QStringLiteral("vBCFCPSTRet"), P(v.vBCFCPSTRet))
        .linha(QStringLiteral("pFCPSTRet"), P(v.pFCPSTRet))
        .linha(QStringLiteral("vFCPSTRet"), P(v.vFCPSTRet))
        .texto();
}

QString ICMSUFDEST(int item, const ValoresICMSUFDest& v)
{
    return SecaoNFe(QStringLiteral("ICMSUFDEST"), item)
        .linha(QStringLiteral("pICMSUFDest"), P(v.pICMSUFDest))
        .linha(QStringLiteral("pICMSInter"), P(v.pICMSInter))
        .linha(QStringLiteral("pICMSInterPart"), P(v.pICMSInterPart))
        .linha(QStringLiteral("vICMSUFDest"), P(v.vICMSUFDest))
        .linha(QStringLiteral("vICMSUFRemet"), P(v.vICMSUFRemet))
        .linha(QStringLiteral("pFCPUFDest"), P(v.pFCPUFDest))
        .linha(QStringLiteral("vFCPUFDest"), P(v.vFCPUFDest))
        .linha(QStringLiteral("vBCFCPUFDest"), P(v.vBCFCPUFDest))
        .texto();
}

QString IPI(int item, const ValoresIPI& v)
{
    return SecaoNFe(QStringLiteral("IPI"), item)
        .linha(QStringLiteral("CST"), v.CST)
        .linha(QStringLiteral("clEnq"), v.clEnq)
        .linha(QStringLiteral("CNPJProd"), v.CNPJProd)
        .linha(QStringLiteral("cSelo"), v.cSelo)
        .linha(QStringLiteral("qSelo"), P(v.qSelo))
        .linha(QStringLiteral("cEnq"), v.cEnq)
        .linha(QStringLiteral("vBC"), P(v.vBC))
        .linha(QStringLiteral("qUnid"), P(v.qUnid))
        .linha(QStringLiteral("vUnid"), P(v.vUnid))
        .linha(QStringLiteral("pIPI"), P(v.pIPI))
        .linha(QStringLiteral("vIPI"), P(v.vIPI))
        .texto();
}

QString II(int item, const QString& vBC, const QString& vDespAdu, const QString& vII, const QString& vIOF)
{
    return SecaoNFe(QStringLiteral("II"), item)
        .linha(QStringLiteral("vBC"), P(vBC))
        .linha(QStringLiteral("vDespAdu"), P(vDespAdu))
        .linha(QStringLiteral("vII"), P(vII))
        .linha(QStringLiteral("vIOF"), P(vIOF))
        .texto();
}

namespace {

QString PisOuCofins(const QString& nome, const QString& aliquota, const QString& valor, int item,
                    const ValoresPisCofins& v)
{
    return SecaoNFe(nome, item)
        .linha(QStringLiteral("CST"), v.CST)
        .linha(QStringLiteral("vBC"), P(v.vBC))
        .linha(aliquota, P(v.pAliquota))
        .linha(QStringLiteral("qBCProd"), P(v.qBCProd))
        .linha(QStringLiteral("vAliqProd"), P(v.vAliqProd))
        .linha(valor, P(v.vValor))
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

QString PISST(int item, const QString& vBC, const QString& pPis, const QString& qBCProd, const QString& vAliqProd,
              const QString& vPIS)
{
    return SecaoNFe(QStringLiteral("PISST"), item)
        .linha(QStringLiteral("vBC"), P(vBC))
        .linha(QStringLiteral("pPis"), P(pPis))
        .linha(QStringLiteral("qBCProd"), P(qBCProd))
        .linha(QStringLiteral("vAliqProd"), P(vAliqProd))
        .linha(QStringLiteral("vPIS"), P(vPIS))
        .texto();
}

QString COFINSST(int item, const QString& vBC, const QString& pCOFINS, const QString& qBCProd,
                 const QString& vAliqProd, const QString& vCOFINS)
{
    return SecaoNFe(QStringLiteral("COFINSST"), item)
        .linha(QStringLiteral("vBC"), P(vBC))
        .linha(QStringLiteral("pCOFINS"), P(pCOFINS))
        .linha(QStringLiteral("qBCProd"), P(qBCProd))
        .linha(QStringLiteral("vAliqProd"), P(vAliqProd))
        .linha(QStringLiteral("vCOFINS"), P(vCOFINS))
        .texto();
}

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
    const QString t = codigo.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    qsizetype zeros = 0;
    while (zeros < t.size() && t[zeros] == QLatin1Char('0'))
        ++zeros;
    const QString valor = t.mid(zeros);
    const qsizetype n = valor.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return false;
    if (n == 13 && !valor.startsWith(QLatin1String("789")))
        return false;
    return ValidaGTIN(t);
}

NotaDoProduto NotaDoProdutoDe(const NotaNFe& nota)
{
    NotaDoProduto n;
    n.pedido = nota[QStringLiteral("NFE_PEDIDO")];
    n.zeraTributos = nota[QStringLiteral("NFE_ZERA_TRIBUTOS")] == QLatin1String("S");
    return n;
}

ValoresProduto ValoresDoProduto(const ItemNFe& item, const NotaDoProduto& nota, const QString& cest, int casas)
{
    ValoresProduto v;
    v.cProd = item[QStringLiteral("ITEMNFE_PRODCOD")];
    v.cEAN = v.cEANTrib = CodigoEhGtin(v.cProd) ? v.cProd : SemGtin();
    v.xProd = item[QStringLiteral("ITEMNFE_DESCRICAO")];
    v.NCM = item[QStringLiteral("ITEMNFE_NCM")];
    v.CEST = cest;
    v.CFOP = item[QStringLiteral("ITEMNFE_CFOP")];
    v.uCom = v.uTrib = item[QStringLiteral("PROD_UNIDADE")];
    v.qCom = v.qTrib = ValorNFe(item[QStringLiteral("ITEMNFE_QTD")], casas);
    v.vUnCom = v.vUnTrib = ValorNFe(item[QStringLiteral("ITEMNFE_PRODVALUNI")], casas);
    v.vProd = ValorNFe(item[QStringLiteral("ITEMNFE_PRODVALTOT")], 2);
    v.vFrete = ValorNFe(NumeroDaColuna(item, QStringLiteral("ITEMNFE_FRETE")), casas);
    v.vSeg = ValorNFe(NumeroDaColuna(item, QStringLiteral("ITEMNFE_SEGURO")), casas);
    v.vDesc = ValorNFe(NumeroDaColuna(item, QStringLiteral("ITEMNFE_DESCONTO")), casas);
    v.vOutro = ValorNFe(NumeroDaColuna(item, QStringLiteral("ITEMNFE_DESPESAS")), casas);
    v.indTot = item[QStringLiteral("ITEMNFE_COMPOE")] == QLatin1String("S") ? QStringLiteral("0") : QStringLiteral("1");
    v.xPed = nota.pedido;
    v.nItemPed = nota.pedido.isEmpty() ? QString() : item[QStringLiteral("ITEMNFE_ITEM")];
    v.vTotTrib = ValorNFe(nota.zeraTributos ? core::Decimal(0) : NumeroDaColuna(item, QStringLiteral("ITEMNFE_VAL_APROX_TRIB")),
                          casas);
    v.infAdProd = item[QStringLiteral("ITEMNFE_INFADPROD")];
    return v;
}

// ---- The blocks of a note --------------------------------------------------------------

const TabelaCest& ExecucaoItensNFe::cest()
{
    if (!m_cest)
        m_cest = TabelaCest::Le();
    return *m_cest;
}

const TabelaAliquotas& ExecucaoItensNFe::aliquotas()
{
    if (!m_aliquotas)
        m_aliquotas = TabelaAliquotas::Le();
    return *m_aliquotas;
}

const RegrasPisCofins& ExecucaoItensNFe::regrasPisCofins(const QString& produto, bool saida)
{
    QHash<QString, RegrasPisCofins>& lidas = m_regras[saida ? 1 : 0];
    auto it = lidas.constFind(produto);
    if (it == lidas.constEnd())
        it = lidas.insert(produto, LeRegrasPisCofins(produto, saida));
    return *it;
}

QString GeraItensNFe(ExecucaoItensNFe& execucao, const NotaNFe& nota, const QList<ItemNFe>& itens,
                     const ParametrosItensNFe& p)
{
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

    QString texto;
    texto.reserve(qsizetype(itens.size()) * 1400);   // about the blocks of an item with every group
    for (const ItemNFe& item : itens) {
        const int n = item.numeroItem();
        const QString codigo = item[QStringLiteral("ITEMNFE_CST")].left(3).trimmed();
        const QString ncm = item[QStringLiteral("ITEMNFE_NCM")];
        const QString cest = BuscaCestPorNcm(CodigoComSubstituicao(codigo) ? execucao.cest() : semCest, ncm, codigo);
        texto += Produto(n, ValoresDoProduto(item, doProduto, cest, p.casas));
        if (item[QStringLiteral("ITEMNFE_MUNICIPIO_ISSQN")].isEmpty())
            texto += GeraICMS(item, doIcms, p.partilha ? execucao.aliquotas() : semAliquotas);
        texto += GeraIPI(n, item[QStringLiteral("ITEMNFE_TIPO_IPI")], item[QStringLiteral("ITEMNFE_CST_IPI")],
                         item[QStringLiteral("ITEMNFE_BC_QTD_IPI")], item[QStringLiteral("ITEMNFE_ALIQ_VAL_IPI")],
                         item[QStringLiteral("ITEMNFE_TOT_IPI")]);
        texto += II(n, QString(), QString(), QString(), QString());
        const RegrasPisCofins* r = !p.creditoCiap && PisCofinsPelaRegra(item)
            ? &execucao.regrasPisCofins(item[QStringLiteral("ITEMNFE_PRODCOD")], p.saida)
            : nullptr;
        texto += GeraPIS(item, doPis, r);
        texto += GeraCOFINS(item, doPis, r);
        texto += PISST(n, QString(), QString(), QString(), QString(), QString());
        texto += COFINSST(n, QString(), QString(), QString(), QString(), QString());
    }
    return texto;
}

// ---- Layout 3.10 rewrite ---------------------------------------------------------------

QString TextoVersao310(const QString& xml)
{
    QString t = xml;
    const qsizetype inicio = t.indexOf(QLatin1String("<?xml"));
    if (inicio > 0)
        t = t.mid(inicio);
    t.replace(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\">"),
              QStringLiteral("<nfeProc versao=\"3.10\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"));
    const qsizetype tag = t.indexOf(QLatin1String("<infNFe"));
    if (tag >= 0) {
        const qsizetype fim = t.indexOf(QLatin1Char('>'), tag);
        if (fim > tag) {
            const QString abertura = t.mid(tag, fim - tag + 1);
            const QRegularExpressionMatch id =
                QRegularExpression(QStringLiteral("\\bId=\"([^\"]*)\"")).match(abertura);
            const QString nova = QStringLiteral("<infNFe versao=\"3.10\" Id=\"%1\">").arg(id.captured(1));
            t.replace(abertura, nova);
        }
    }
    return t;
}

bool altera_versao_xml(const QString& arquivonota)
{
    QFile entrada(arquivonota);
    if (!entrada.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = entrada.readAll();
    entrada.close();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString texto = core::linhasDoTexto(QString::fromUtf8(bytes)).join(QString());
    QSaveFile saida(arquivonota);
    if (!saida.open(QIODevice::WriteOnly))
        return false;
    saida.write("\xEF\xBB\xBF");
    saida.write(TextoVersao310(texto).toUtf8());
    saida.write("\r\n");
    return saida.commit();
}

} // namespace nfe::transmission
