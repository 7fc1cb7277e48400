#include "ajustaxmlnotafisc.h"

#include "arvorexmlnotafisc.h"
#include "escritanfeocx.h"
#include "notasmesnotafisc.h"
#include "servicoxmlnotafisc.h"
#include "textonfeocx.h"
#include "vetoresnotafisc.h"

#include "core/conexao.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nfe_legacy::transmission {
namespace {

bool temFilhoElementoAjuste(xmlNodePtr n)
{
    for (xmlNodePtr c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return true;
    return false;
}

// The elements the edit works on, in document order: NCM; pMVAST, pRedBCST
// and fone; ICMS; ICMS30.
struct NosAjuste {
    std::vector<xmlNodePtr> ncm, vazios, icms, icms30;
};

// The elements the edit works on, gathered in one walk of the tree, which
// also drops the blanks between elements: every text of blanks alone beside
// elements.
void juntaAjuste(xmlNodePtr n, NosAjuste& nos)
{
    bool elementos = false;
    for (xmlNodePtr c = n->children; c && !elementos; c = c->next)
        elementos = c->type == XML_ELEMENT_NODE;
    for (xmlNodePtr c = n->children; c;) {
        xmlNodePtr proximo = c->next;
        if (c->type == XML_ELEMENT_NODE) {
            const char* nome = reinterpret_cast<const char*>(c->name);
            switch (nome[0]) {
            case 'N':
                if (!qstrcmp(nome, "NCM"))
                    nos.ncm.push_back(c);
                break;
            case 'p':
            case 'f':
                if (!qstrcmp(nome, "pMVAST") || !qstrcmp(nome, "pRedBCST") || !qstrcmp(nome, "fone"))
                    nos.vazios.push_back(c);
                break;
            case 'I':
                if (!qstrcmp(nome, "ICMS"))
                    nos.icms.push_back(c);
                else if (!qstrcmp(nome, "ICMS30"))
                    nos.icms30.push_back(c);
                break;
            default:
                break;
            }
            if (c->children)
                juntaAjuste(c, nos);
        } else if (elementos && c->type == XML_TEXT_NODE && xmlIsBlankNode(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = proximo;
    }
}

// A new element of the note's namespace holding a text (escaped when written).
xmlNodePtr novoAjuste(xmlNodePtr modelo, const char* nome, const QString& texto = {})
{
    xmlNodePtr e = xmlNewDocNode(modelo->doc, modelo->ns, BAD_CAST nome, nullptr);
    if (!e || texto.isEmpty())
        return e;
    if (xmlNodePtr t = TextoNFeOcx(modelo->doc, texto))
        xmlAddChild(e, t);
    else
        xmlNodeAddContent(e, BAD_CAST texto.toUtf8().constData());
    return e;
}

void removeAjuste(xmlNodePtr n)
{
    xmlUnlinkNode(n);
    xmlFreeNode(n);
}

// The element of the det that holds n.
xmlNodePtr detDeAjuste(xmlNodePtr n)
{
    while (n && !arvore::eh(n, "det"))
        n = n->parent;
    return n;
}

QString decimalAjuste(double v, int casas) { return core::Decimal::deDouble(v).paraSql(casas); }

// The note's item rows in item-number order: what the edit reads of them.
struct LinhaItemAjuste {
    QString item, produto, cst, motivo;
    double valorIcms = 0, reducaoSt = 0;
    bool temValorIcms = false, temReducaoSt = false;
};

// Read when first asked: the whole rows when a group is rebuilt from them,
// only the item numbers when only positions are asked (the import
// declarations' items); the positions come from the whole rows once read.
class ItensAjuste {
public:
    ItensAjuste(const QString& codigoNota, const QString& emitente) : m_nota(codigoNota), m_emitente(emitente) {}
    // The row of the det at that position (0-based) whose cProd is produto:
    // the row at the same position when its product agrees, else the first
    // row of that product; none when the note has no such product.
    const LinhaItemAjuste* doItem(int posicao, const QString& produto) const
    {
        le();
        if (posicao >= 0 && posicao < int(m_linhas.size()) && m_linhas[posicao].produto == produto)
            return &m_linhas[posicao];
        for (const LinhaItemAjuste& l : m_linhas)
            if (l.produto == produto)
                return &l;
        return nullptr;
    }
    // The position (0-based) of the row whose ITEMNFE_ITEM is item, or -1.
    int posicaoDe(const QString& item) const
    {
        if (!m_temPosicoes) {
            m_temPosicoes = true;
            QStringList numeros;
            if (m_lidas) {
                for (const LinhaItemAjuste& l : m_linhas)
                    numeros.append(l.item);
            } else {
                const core::Registros r = core::CONEXAO_GERAL().consulta(
                    QStringLiteral("SELECT ITEMNFE_ITEM FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ? "
                                   "ORDER BY CAST(ITEMNFE_ITEM AS UNSIGNED)"),
                    {m_nota, m_emitente});
                for (int i = 0; i < r.quantidade(); ++i)
                    numeros.append(r.linha(i).value(0).toString().trimmed());
            }
            for (int i = int(numeros.size()) - 1; i >= 0; --i)
                m_posicoes.insert(numeros[i], i);
        }
        return m_posicoes.value(item.trimmed(), -1);
    }

private:
    void le() const
    {
        if (m_lidas)
            return;
        m_lidas = true;
        const core::Registros r = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_CST, ITEMNFE_MOTIVO, ITEMNFE_VALOR_ICMS, "
                           "ITEMNFE_REDUCAO_BC_ICMS_ST FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ? "
                           "ORDER BY CAST(ITEMNFE_ITEM AS UNSIGNED)"),
            {m_nota, m_emitente});
        m_posicoes.clear();
        m_temPosicoes = false;
        for (int i = 0; i < r.quantidade(); ++i) {
            LinhaItemAjuste l;
            const auto campo = [&](int c) { return r.linha(i).value(c); };
            l.item = campo(0).toString().trimmed();
            l.produto = campo(1).toString();
            l.cst = campo(2).toString();
            l.motivo = campo(3).toString();
            l.temValorIcms = !campo(4).isNull();
            l.valorIcms = campo(4).toDouble();
            l.temReducaoSt = !campo(5).isNull();
            l.reducaoSt = campo(5).toDouble();
            m_linhas.push_back(l);
        }
    }

    QString m_nota, m_emitente;
    mutable bool m_lidas = false;
    mutable std::vector<LinhaItemAjuste> m_linhas;
    // The first position of each item number, made when first asked.
    mutable bool m_temPosicoes = false;
    mutable QHash<QString, int> m_posicoes;
};

int posicaoDetAjuste(xmlNodePtr det)
{
    // The usual attribute, one text of up to nine digits, read as it stands.
    const xmlAttr* atributo = xmlHasProp(det, BAD_CAST "nItem");
    if (atributo && atributo->children && !atributo->children->next && atributo->children->type == XML_TEXT_NODE
        && atributo->children->content) {
        const xmlChar* d = atributo->children->content;
        int n = 0, i = 0;
        for (; i < 9 && d[i] >= '0' && d[i] <= '9'; ++i)
            n = n * 10 + (d[i] - '0');
        if (i > 0 && d[i] == 0)
            return n - 1;
    }
    xmlChar* a = xmlGetProp(det, BAD_CAST "nItem");
    const int n = a ? QString::fromUtf8(reinterpret_cast<const char*>(a)).toInt() : 0;
    xmlFree(a);
    return n - 1;
}

// The note's det elements by position (0-based, from nItem): the last one
// of a position, as a map filled in document order keeps it.
class DetsAjuste {
public:
    explicit DetsAjuste(xmlNodePtr raiz)
    {
        xmlNodePtr inf = arvore::filho(raiz, "infNFe");
        for (xmlNodePtr c = inf ? inf->children : nullptr; c; c = c->next) {
            if (!arvore::eh(c, "det"))
                continue;
            const int p = posicaoDetAjuste(c);
            if (p >= 0 && p < 100000) {
                if (p >= int(m_dets.size()))
                    m_dets.resize(size_t(p) + 1, nullptr);
                m_dets[size_t(p)] = c;
            } else {
                m_outros.insert(p, c);
            }
        }
    }
    xmlNodePtr value(int posicao) const
    {
        if (posicao >= 0 && posicao < int(m_dets.size()))
            return m_dets[size_t(posicao)];
        return m_outros.value(posicao);
    }

private:
    std::vector<xmlNodePtr> m_dets;
    QHash<int, xmlNodePtr> m_outros;
};

QString produtoDoDetAjuste(xmlNodePtr det) { return arvore::texto(arvore::filho(arvore::filho(det, "prod"), "cProd")); }

// The CEST marked in the NCM element moves to its own element after it.
void cestAjuste(const NosAjuste& nos)
{
    for (xmlNodePtr ncm : nos.ncm) {
        // An element of one text without the mark is left as it is.
        const xmlNodePtr c = ncm->children;
        if (c && !c->next && c->type == XML_TEXT_NODE && c->content
            && !std::strstr(reinterpret_cast<const char*>(c->content), "CEST"))
            continue;
        const QString t = arvore::texto(ncm);
        const qsizetype marca = t.indexOf(QLatin1String("CEST"));
        if (marca < 0)
            continue;
        QString cest = t.mid(marca + 4);
        if (cest.endsWith(QLatin1String("CEST")))
            cest.chop(4);
        xmlNodeSetContent(ncm, nullptr);
        xmlNodeAddContent(ncm, BAD_CAST core::Digitos(t.left(marca)).toUtf8().constData());
        if (!core::Digitos(cest).isEmpty() && !arvore::eh(xmlNextElementSibling(ncm), "CEST"))
            xmlAddNextSibling(ncm, novoAjuste(ncm, "CEST", core::Digitos(cest)));
    }
}

// Optional elements the layout takes only with a value: left out empty (and
// the rates, zero).
void vaziosAjuste(const NosAjuste& nos)
{
    for (xmlNodePtr e : nos.vazios) {
        const QString t = arvore::texto(e).trimmed();
        bool zero = true;
        for (QChar c : t)
            zero = zero && (c == u'0' || c == u'.');
        if (t.isEmpty() || (!arvore::eh(e, "fone") && (zero || !core::Decimal::leSql(t))))
            removeAjuste(e);
    }
}

// The code of a row as a number's text ("040" gives "40"), or as it is.
QString codigoAjuste(const QString& cst)
{
    const QString t = cst.left(3).trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? QString::number(n) : t;
}

QString adicionaAjuste(xmlNodePtr total, const char* nome, const core::Decimal& mais)
{
    xmlNodePtr e = arvore::filho(total, nome);
    if (!e)
        return {};
    const core::Decimal v = core::Decimal::leSql(arvore::texto(e).trimmed()).value_or(core::Decimal()) + mais;
    xmlNodeSetContent(e, nullptr);
    xmlNodeAddContent(e, BAD_CAST v.paraSql(2).toUtf8().constData());
    return v.paraSql(2);
}

// The ICMS groups the control left empty, rebuilt from the item's row; an
// item whose row gives no code of those groups refuses the note.
QString icmsVazioAjuste(xmlNodePtr raiz, const NosAjuste& nos, const ItensAjuste& itens)
{
    core::Decimal desonerado;
    for (xmlNodePtr icms : nos.icms) {
        if (temFilhoElementoAjuste(icms))
            continue;
        xmlNodePtr det = detDeAjuste(icms);
        const QString produto = produtoDoDetAjuste(det);
        const int posicao = det ? posicaoDetAjuste(det) : -1;
        const LinhaItemAjuste* l = itens.doItem(posicao, produto);
        const QString codigo = l ? codigoAjuste(l->cst) : QString();
        QString motivo;
        if (l && l->motivo.contains(u'-'))
            motivo = l->motivo.section(u'-', 0, 0).trimmed();
        const bool temValor = l && l->temValorIcms && l->valorIcms > 0;
        xmlNodeSetContent(icms, nullptr);
        if (codigo == u"103" || codigo == u"300" || codigo == u"400") {
            xmlNodePtr g = xmlAddChild(icms, novoAjuste(icms, "ICMSSN102"));
            xmlAddChild(g, novoAjuste(icms, "orig", QStringLiteral("0")));
            xmlAddChild(g, novoAjuste(icms, "CSOSN", codigo));
        } else if (codigo == u"40" || codigo == u"41" || codigo == u"50") {
            xmlNodePtr g = xmlAddChild(icms, novoAjuste(icms, "ICMS40"));
            xmlAddChild(g, novoAjuste(icms, "orig", QStringLiteral("0")));
            xmlAddChild(g, novoAjuste(icms, "CST", codigo));
            if (!motivo.isEmpty()) {
                const QString valor = temValor ? decimalAjuste(l->valorIcms, 2) : QStringLiteral("0.00");
                xmlAddChild(g, novoAjuste(icms, "vICMSDeson", valor));
                xmlAddChild(g, novoAjuste(icms, "motDesICMS", motivo));
                desonerado += core::Decimal::leSql(valor).value_or(core::Decimal());
            }
        } else {
            return QStringLiteral("O item %1 (produto %2) tem o código de ICMS \"%3\", com o qual o grupo de ICMS "
                                  "da NF-e não pode ser montado. A nota não foi gerada.")
                .arg(posicao + 1)
                .arg(produto, codigo);
        }
    }
    if (desonerado != core::Decimal()) {
        xmlNodePtr tot = arvore::filho(arvore::filho(arvore::filho(raiz, "infNFe"), "total"), "ICMSTot");
        adicionaAjuste(tot, "vICMSDeson", desonerado);
    }
    return {};
}

// The substitution base reduction of CST 30 from the item's row.
void reducaoStAjuste(const NosAjuste& nos, const ItensAjuste& itens)
{
    for (xmlNodePtr g : nos.icms30) {
        xmlNodePtr vbcst = arvore::filho(g, "vBCST");
        if (!vbcst || arvore::filho(g, "pRedBCST"))
            continue;
        xmlNodePtr det = detDeAjuste(g);
        const LinhaItemAjuste* l = itens.doItem(det ? posicaoDetAjuste(det) : -1, produtoDoDetAjuste(det));
        if (l && l->temReducaoSt && l->reducaoSt > 0) {
            xmlAddPrevSibling(vbcst, novoAjuste(g, "pRedBCST", decimalAjuste(l->reducaoSt, 2)));
        }
    }
}

// A sum of amount texts, each a number's SQL text or counted as zero: the
// usual texts (digits, at most two decimals) added as whole cents, any other
// as a decimal number.
class SomaAjuste {
public:
    void soma(const QString& texto)
    {
        const QStringView t = QStringView(texto).trimmed();
        qint64 centavos = 0;
        int inteiros = 0, casas = -1;
        for (QChar c : t) {
            if (c == u'.' && casas < 0) {
                casas = 0;
            } else if (c >= u'0' && c <= u'9' && inteiros < 15 && casas < 2) {
                centavos = centavos * 10 + (c.unicode() - u'0');
                if (casas >= 0)
                    ++casas;
                else
                    ++inteiros;
            } else {
                m_resto += core::Decimal::leSql(t).value_or(core::Decimal());
                return;
            }
        }
        if (inteiros == 0 || casas == 0) {
            m_resto += core::Decimal::leSql(t).value_or(core::Decimal());
            return;
        }
        for (int c = std::max(casas, 0); c < 2; ++c)
            centavos *= 10;
        m_centavos += centavos;
    }
    core::Decimal total() const { return core::Decimal::deMantissa(m_centavos, 2) + m_resto; }

private:
    qint64 m_centavos = 0;
    core::Decimal m_resto;
};

// The destination-state share: per item from the generation's arrays, and
// the three sums in the totals (zero when no item has a share).
void partilhaAjuste(xmlNodePtr raiz, const DadosNFeControle& dados, const DetsAjuste& dets)
{
    xmlNodePtr inf = arvore::filho(raiz, "infNFe");
    const DadosNFeControle::Partilha& p = dados.partilha;
    for (int i = 0; i < dados.itens(); ++i) {
        if (p.vBCUFDest.value(i).isEmpty())
            continue;
        xmlNodePtr imposto = arvore::filho(dets.value(i), "imposto");
        if (!imposto || arvore::filho(imposto, "ICMSUFDest"))
            continue;
        xmlNodePtr g = xmlAddChild(imposto, novoAjuste(imposto, "ICMSUFDest"));
        const std::pair<const char*, const QStringList*> campos[] = {
            {"vBCUFDest", &p.vBCUFDest},     {"pFCPUFDest", &p.pFCPUFDest},   {"pICMSUFDest", &p.pICMSUFDest},
            {"pICMSInter", &p.pICMSInter},   {"pICMSInterPart", &p.pICMSInterPart},
            {"vFCPUFDest", &p.vFCPUFDest},   {"vICMSUFDest", &p.vICMSUFDest}, {"vICMSUFRemet", &p.vICMSUFRemet}};
        for (const auto& [nome, celulas] : campos)
            xmlAddChild(g, novoAjuste(imposto, nome, celulas->value(i)));
    }
    xmlNodePtr tot = arvore::filho(arvore::filho(inf, "total"), "ICMSTot");
    if (!tot || arvore::filho(tot, "vFCPUFDest"))
        return;
    const SomasPartilhaNFe total = SomaPartilhaNFe(dados);
    // After vICMSDeson, where the layout has them.
    xmlNodePtr antes = arvore::filho(tot, "vICMSDeson");
    xmlNodePtr depois = antes ? nullptr : (arvore::filho(tot, "vFCP") ? arvore::filho(tot, "vFCP") : arvore::filho(tot, "vBCST"));
    const std::pair<const char*, core::Decimal> somas[] = {
        {"vFCPUFDest", total.fcp}, {"vICMSUFDest", total.destino}, {"vICMSUFRemet", total.remetente}};
    for (const auto& [nome, soma] : somas) {
        xmlNodePtr e = novoAjuste(tot, nome, soma.paraSql(2));
        if (antes)
            antes = xmlAddNextSibling(antes, e);
        else if (depois)
            xmlAddPrevSibling(depois, e);
        else
            xmlAddChild(tot, e);
    }
}

QString antesDoTracoAjuste(const QString& t)
{
    return t.contains(u'-') ? t.section(u'-', 0, 0).trimmed() : t.trimmed();
}

// The import declarations of the note's items and their additions, and the
// position (0-based) of the det each declaration goes in.
struct DeclaracoesAjuste {
    core::Registros di, adicoes;
    std::vector<int> posicoes;
};

DeclaracoesAjuste leDeclaracoesAjuste(const QString& codigoNota, const QString& emitente, const ItensAjuste& itens)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    DeclaracoesAjuste d;
    d.di = cx.consulta(
        QStringLiteral("SELECT ITEMNFEDI_ITEM, ITEMNFEDI_ITEMDI, ITEMNFEDI_NUMEDI, DATE_FORMAT(ITEMNFEDI_DATRDI, "
                       "'%Y-%m-%d'), ITEMNFEDI_LODEDI, ITEMNFEDI_UFDEDI, DATE_FORMAT(ITEMNFEDI_DATDDI, '%Y-%m-%d'), "
                       "ITEMNFEDI_VIATDI, ITEMNFEDI_TIPODI, ITEMNFEDI_CNPJDI, ITEMNFEDI_UFADDI, ITEMNFEDI_EXPODI, "
                       "ITEMNFEDI_VALADI FROM ITEM_NFE_DI WHERE ITEMNFEDI_EMI = ? AND ITEMNFEDI_COD = ? "
                       "ORDER BY CAST(ITEMNFEDI_ITEM AS UNSIGNED), ITEMNFEDI_ITEM, "
                       "CAST(ITEMNFEDI_ITEMDI AS UNSIGNED), ITEMNFEDI_ITEMDI"),
        {emitente, codigoNota});
    if (d.di.vazio())
        return d;
    d.adicoes = cx.consulta(
        QStringLiteral("SELECT ITEMNFEDIAD_ITEM, ITEMNFEDIAD_ITEMDI, ITEMNFEDIAD_ITEMAD, ITEMNFEDIAD_NUMEAD, "
                       "ITEMNFEDIAD_FABRAD, ITEMNFEDIAD_DESCAD, ITEMNFEDIAD_DRAWAD FROM ITEM_NFE_DI_AD "
                       "WHERE ITEMNFEDIAD_EMI = ? AND ITEMNFEDIAD_COD = ? "
                       "ORDER BY CAST(ITEMNFEDIAD_ITEMAD AS UNSIGNED), ITEMNFEDIAD_ITEMAD"),
        {emitente, codigoNota});
    for (int r = 0; r < d.di.quantidade(); ++r) {
        const QString item = d.di.linha(r).value(0).toString();
        const int posicao = itens.posicaoDe(item);
        d.posicoes.push_back(posicao >= 0 ? posicao : item.trimmed().toInt() - 1);
    }
    return d;
}

// The import declarations of the note's items, in each item's prod after indTot.
void declaracoesAjuste(const DeclaracoesAjuste& declaracoes, const DetsAjuste& dets)
{
    const core::Registros& di = declaracoes.di;
    const core::Registros& adicoes = declaracoes.adicoes;
    // The additions of each declaration (item, declaration), in their order.
    QHash<QPair<QString, QString>, std::vector<int>> adicoesDe;
    for (int a = 0; a < adicoes.quantidade(); ++a) {
        const QVector<QVariant>& ad = adicoes.linha(a);
        adicoesDe[qMakePair(ad.value(0).toString().trimmed(), ad.value(1).toString())].push_back(a);
    }
    for (int r = 0; r < di.quantidade(); ++r) {
        const QVector<QVariant>& d = di.linha(r);
        const auto txt = [&](int c) { return d.value(c).toString(); };
        xmlNodePtr prod = arvore::filho(dets.value(declaracoes.posicoes[size_t(r)]), "prod");
        xmlNodePtr indTot = arvore::filho(prod, "indTot");
        if (!indTot)
            continue;
        // After indTot and any declaration already placed there.
        xmlNodePtr depoisDe = indTot;
        while (arvore::eh(xmlNextElementSibling(depoisDe), "DI"))
            depoisDe = xmlNextElementSibling(depoisDe);
        xmlNodePtr g = xmlAddNextSibling(depoisDe, novoAjuste(prod, "DI"));
        const auto filho = [&](const char* nome, const QString& valor) { xmlAddChild(g, novoAjuste(prod, nome, valor)); };
        filho("nDI", TextoLeiauteNFe(txt(2), 15));
        filho("dDI", txt(3));
        filho("xLocDesemb", TextoLeiauteNFe(txt(4), 60));
        filho("UFDesemb", TextoLeiauteNFe(txt(5), 2));
        filho("dDesemb", txt(6));
        const QString via = antesDoTracoAjuste(txt(7));
        filho("tpViaTransp", via);
        const double afrmm = d.value(12).toDouble();
        if (!d.value(12).isNull() && (afrmm > 0 || via == u"1"))
            filho("vAFRMM", decimalAjuste(afrmm, 2));
        filho("tpIntermedio", antesDoTracoAjuste(txt(8)));
        const QString cnpj = core::Digitos(txt(9));
        if (cnpj.size() == 14)
            filho("CNPJ", cnpj);
        if (!txt(10).trimmed().isEmpty())
            filho("UFTerceiro", TextoLeiauteNFe(txt(10), 2));
        filho("cExportador", TextoLeiauteNFe(txt(11), 60));
        for (int a : adicoesDe.value(qMakePair(txt(0).trimmed(), txt(1)))) {
            const QVector<QVariant>& ad = adicoes.linha(a);
            xmlNodePtr adi = xmlAddChild(g, novoAjuste(prod, "adi"));
            const auto campo = [&](const char* nome, const QString& valor) {
                xmlAddChild(adi, novoAjuste(prod, nome, valor));
            };
            campo("nAdicao", ad.value(3).toString().trimmed());
            campo("nSeqAdic", ad.value(2).toString().trimmed());
            campo("cFabricante", TextoLeiauteNFe(ad.value(4).toString(), 60));
            if (ad.value(5).toDouble() > 0)
                campo("vDescDI", decimalAjuste(ad.value(5).toDouble(), 2));
            if (!ad.value(6).toString().trimmed().isEmpty())
                campo("nDraw", TextoLeiauteNFe(ad.value(6).toString(), 20));
        }
    }
}

// Whether the file at arquivo holds exactly bytes: read a piece at a time
// and compared as it comes.
bool arquivoIgualAjuste(const QString& arquivo, const QByteArray& bytes)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size())
        return false;
    std::array<char, 65536> pedaco;
    qsizetype lidos = 0;
    for (;;) {
        const qint64 n = f.read(pedaco.data(), qint64(pedaco.size()));
        if (n < 0 || lidos + n > bytes.size())
            return false;
        if (n == 0)
            return lidos == bytes.size();
        if (std::memcmp(pedaco.data(), bytes.constData() + lidos, size_t(n)) != 0)
            return false;
        lidos += n;
    }
}

// The children of infNFe in the control's writing that the edit may change,
// as indexes in its trechos (in document order): the dets whose ICMS group
// is rebuilt from the item's row, that take a reduction from it, a share the
// control did not write or an import declaration, and the totals.
std::vector<size_t> partesAjuste(const EscritaNFeOcx& escrita, const DadosNFeControle& dados,
                                 const DeclaracoesAjuste& declaracoes)
{
    std::vector<char> muda(escrita.trechos.size(), 0);
    const auto det = [&](int posicao) {
        if (posicao >= 0 && posicao < int(escrita.dets.size()))
            muda[size_t(escrita.dets[size_t(posicao)])] = 1;
    };
    for (size_t k = 0; k < escrita.trechos.size(); ++k) {
        const TrechoNFeOcx& t = escrita.trechos[k];
        muda[k] = t.icmsVazio || t.icms30SemReducao || t.total;
    }
    const QStringList& partilha = dados.partilha.vBCUFDest;
    for (int i = 0; i < dados.itens() && i < int(escrita.dets.size()); ++i)
        if (!partilha.value(i).isEmpty() && !escrita.trechos[size_t(escrita.dets[size_t(i)])].partilha)
            det(i);
    for (int posicao : declaracoes.posicoes)
        det(posicao);
    std::vector<size_t> partes;
    for (size_t k = 0; k < muda.size(); ++k)
        if (muda[k])
            partes.push_back(k);
    return partes;
}

// The note as the control wrote it with only those children of infNFe.
QByteArray bytesDasPartesAjuste(const EscritaNFeOcx& escrita, const std::vector<size_t>& partes)
{
    const QByteArray& g = escrita.gravado;
    const std::vector<TrechoNFeOcx>& t = escrita.trechos;
    QByteArray b;
    qsizetype tamanho = t.front().inicio + (g.size() - t.back().fim);
    for (size_t k : partes)
        tamanho += t[k].fim - t[k].inicio;
    b.reserve(tamanho);
    b.append(g.constData(), t.front().inicio);
    for (size_t k : partes)
        b.append(g.constData() + t[k].inicio, t[k].fim - t[k].inicio);
    b.append(g.constData() + t.back().fim, g.size() - t.back().fim);
    return b;
}

} // namespace

SomasPartilhaNFe SomaPartilhaNFe(const DadosNFeControle& dados)
{
    const DadosNFeControle::Partilha& p = dados.partilha;
    SomaAjuste fcp, destino, remetente;
    for (int i = 0; i < dados.itens(); ++i) {
        if (p.vBCUFDest.value(i).isEmpty())
            continue;
        fcp.soma(p.vFCPUFDest.value(i));
        destino.soma(p.vICMSUFDest.value(i));
        remetente.soma(p.vICMSUFRemet.value(i));
    }
    return {fcp.total(), destino.total(), remetente.total()};
}

QString AjustaXmlGeradoOCX(const QString& caminhoXml, const QString& codigoNota, const QString& emitente,
                           const DadosNFeControle& dados)
{
    const QString arquivo = platform::caminho(caminhoXml);
    // What the control wrote, when the file still holds it; else the file.
    std::shared_ptr<EscritaNFeOcx> escrita = EscritaNFeOcxDe(arquivo);
    if (escrita && !arquivoIgualAjuste(arquivo, escrita->gravado))
        escrita.reset();
    QByteArray conteudo;
    if (escrita) {
        conteudo = escrita->gravado;
    } else {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("O XML da nota não pôde ser lido: ") + arquivo;
        conteudo = f.readAll();
        f.close();
    }

    const ItensAjuste itens(codigoNota, emitente);
    const ConfiguracaoNotasMes notasMes = LeConfiguracaoNotasMes();
    std::optional<DeclaracoesAjuste> declaracoes;
    // Of the control's writing only the parts the edit may change are parsed
    // and written again, the rest copied as written; unless the own firm's
    // monthly service note is rewritten, which may change any part.
    std::vector<size_t> partes;
    if (escrita && !escrita->trechos.empty() && notasMes.reescreveXml.trimmed() != QLatin1String("S")) {
        declaracoes = leDeclaracoesAjuste(codigoNota, emitente, itens);
        partes = partesAjuste(*escrita, dados, *declaracoes);
    }
    const bool parcial = !partes.empty();
    for (int vez = 0; vez < 2; ++vez) {
        const bool soPartes = parcial && vez == 0;
        const QByteArray lido = soPartes ? bytesDasPartesAjuste(*escrita, partes) : conteudo;
        // No entities substituted, no external subset, nothing from the network.
        const arvore::Doc doc(xmlReadMemory(lido.constData(), int(lido.size()), nullptr, "UTF-8",
                                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
        if (!raiz || doc->intSubset || !arvore::eh(raiz, "NFe")) {
            if (soPartes)
                continue;
            return QStringLiteral("O XML da nota não é uma NF-e legível: ") + arquivo;
        }
        // Each part parsed, in the place of the bytes it came from.
        std::vector<std::pair<size_t, xmlNodePtr>> trocas;
        if (soPartes) {
            xmlNodePtr inf = arvore::filho(raiz, "infNFe");
            size_t k = 0;
            bool iguais = inf != nullptr;
            for (xmlNodePtr c = inf ? xmlFirstElementChild(inf) : nullptr; c && iguais; c = xmlNextElementSibling(c)) {
                iguais = k < partes.size();
                if (iguais)
                    trocas.emplace_back(partes[k++], c);
            }
            if (!iguais || k != partes.size())
                continue;
        }

        // The own firm's monthly service note in its own layout first: the
        // steps below then work on its service item.
        const QString servico = ReescreveServicoNotaMesXml(doc.get(), notasMes);
        if (!servico.isEmpty())
            return servico;
        NosAjuste nos;
        juntaAjuste(raiz, nos);
        cestAjuste(nos);
        vaziosAjuste(nos);
        const QString recusa = icmsVazioAjuste(raiz, nos, itens);
        if (!recusa.isEmpty())
            return recusa;
        reducaoStAjuste(nos, itens);
        const DetsAjuste dets(raiz);
        partilhaAjuste(raiz, dados, dets);
        if (!declaracoes)
            declaracoes = leDeclaracoesAjuste(codigoNota, emitente, itens);
        declaracoesAjuste(*declaracoes, dets);

        const QByteArray novo = soPartes ? BytesComTrocasNFeOcx(*escrita, trocas)
                                         : BytesNFeOcx(doc.get(), conteudo.size() + conteudo.size() / 4);
        if (novo.isEmpty() && soPartes)
            continue;
        QSaveFile s(arquivo);
        if (novo.isEmpty() || !s.open(QIODevice::WriteOnly) || s.write(novo) != novo.size() || !s.commit())
            return QStringLiteral("O XML da nota não pôde ser gravado: ") + arquivo;
        if (escrita) {
            escrita->gravado = novo;
            escrita->trechos.clear();
            escrita->dets.clear();
        }
        return {};
    }
    return QStringLiteral("O XML da nota não é uma NF-e legível: ") + arquivo;
}

} // namespace nfe_legacy::transmission
