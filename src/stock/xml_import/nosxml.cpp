/*
 * Turns an XML invoice into flat rows of name, text, path and two attributes, and inserts or
 * deletes such rows in IMPORTA_NFE_TEMP. DocumentoXml parses with libxml2 and owns the tree;
 * ImportaNosXmlNFe walks it through percorreNivel, which passes elements and attributes to
 * gravaNo. Depending on its flags, the walk looks for the note's key, fills m_linhas, or does
 * both. Item and duplicate numbers come from state that gravaNo updates, so a parent has to be
 * recorded before its children are visited. Recording also needs chave filled beforehand, for
 * instance by an earlier search pass.
 */
#include "nosxml.h"

#include "core/conexao.h"
#include "core/inserevarios.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>

namespace stock::xml_import {
namespace {

// The root's children are level 1. An element on level 7 still gets its row, but the walk does not
// go below it.
constexpr int NivelMaximoXml = 7;
constexpr int LarguraColunaNo = 100;
constexpr int LarguraTextoNo = 7000;
constexpr int TextoDaIdentidade = 200;

// libxml2 holds its strings in UTF-8 whatever the encoding of the source; a null pointer gives a
// null QString.
QString textoDeXml(const xmlChar* t) { return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString(); }

QString conteudoDoNo(xmlNode* no)
{
    // Joins the text of all descendants: a parent whose two children hold 1 and 2 gives "12". The
    // returned buffer is the caller's to free.
    xmlChar* c = xmlNodeGetContent(no);
    QString t = textoDeXml(c);
    xmlFree(c);
    return t;
}

struct AtributoXml {
    QString nome, valor;
};

// The element's attributes in document order, its namespace declarations first
// ("xmlns" for the default one, the prefix for the others).
QList<AtributoXml> atributosDoNo(xmlNode* no)
{
    QList<AtributoXml> lista;
    // Position matters to gravaNo, which keeps only attributes 0 and 1: a namespace declared on an
    // element takes a slot ahead of its ordinary attributes.
    for (xmlNs* ns = no->nsDef; ns; ns = ns->next)
        lista.append({ns->prefix ? textoDeXml(ns->prefix) : QStringLiteral("xmlns"), textoDeXml(ns->href)});
    for (xmlAttr* a = no->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(no->doc, a->children, 1);
        lista.append({textoDeXml(a->name), textoDeXml(v)});
        xmlFree(v);
    }
    return lista;
}

// The whole-number value at the start of a text (0 when none).
int numeroInicialXml(const QString& t)
{
    const QString s = t.trimmed();
    qsizetype i = 0;
    while (i < s.size() && s[i].isDigit())
        ++i;
    // "12a" gives 12. A run of digits too large for int gives 0 as well, since toInt returns 0 on
    // failure.
    return i ? s.left(i).toInt() : 0;
}

} // namespace

// Holds the tree without freeing it; the destructor and carregaTexto of DocumentoXml do that.
struct DocumentoXml::Dados {
    xmlDocPtr doc = nullptr;
};

DocumentoXml::DocumentoXml() : d(std::make_unique<Dados>()) {}

DocumentoXml::~DocumentoXml()
{
    if (d->doc)
        xmlFreeDoc(d->doc);
}

DocumentoXml::Carga DocumentoXml::carrega(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return Carga::NaoCarregou;
    return carregaTexto(f.readAll());
}

DocumentoXml::Carga DocumentoXml::carregaTexto(const QByteArray& conteudo)
{
    // The old tree goes first, so a text that is refused leaves the object empty. Pointers
    // obtained earlier from raiz() are invalid from here on.
    if (d->doc) {
        xmlFreeDoc(d->doc);
        d->doc = nullptr;
    }
    // A note in the published layout has no document type: one that declares
    // one (and with it entities, external or expanding) is not read at all.
    if (conteudo.contains("<!DOCTYPE") || conteudo.contains("<!ENTITY"))
        return Carga::NaoCarregou;
    // NOBLANKS matters to the walk: percorreNivel leaves a level at its first text node, so
    // indentation kept between elements would cut it short. NONET bars network access during
    // parsing.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlReadMemory(conteudo.constData(), int(conteudo.size()), nullptr, nullptr, opcoes);
    if (!doc)
        return Carga::NaoCarregou;
    // Another encoding can hide the declaration from the look above.
    if (doc->intSubset || doc->extSubset || !xmlDocGetRootElement(doc)) {
        // The tree is not yet held by d, so the destructor would not free it.
        xmlFreeDoc(doc);
        return Carga::NaoCarregou;
    }
    d->doc = doc;
    return Carga::Ok;
}

bool DocumentoXml::carregado() const { return d->doc != nullptr; }

// Lends a pointer into the tree, to be cast to xmlNode; it lasts until the next carregaTexto or
// the destruction of this object.
void* DocumentoXml::raiz() const { return d->doc ? xmlDocGetRootElement(d->doc) : nullptr; }

QByteArray DocumentoXml::serializado() const
{
    if (!d->doc)
        return {};
    xmlBufferPtr buf = xmlBufferCreate();
    // Dumps the root element alone, without the XML declaration and with no indentation added. The
    // bytes are copied into r before the buffer is freed.
    xmlNodeDump(buf, d->doc, xmlDocGetRootElement(d->doc), 0, 0);
    QByteArray r(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return r;
}

QString LimpaTextoXml(const QString& texto)
{
    QString t = texto;
    t.remove(QLatin1Char('*'));
    t.replace(QLatin1Char('\''), QChar(0x00B4));
    t.remove(QLatin1Char('\\'));
    t.remove(QLatin1Char('"'));
    return t;
}

// Estimates the steps by reducing the text to its "<", ">" and "/" and counting each "</>" left,
// which stands for a closing or self-closing tag. Two nested elements leave "<><></></>", so 2 + 3
// = 5.
int EstimaPassosXml(const QByteArray& serializado)
{
    QString s;
    s.reserve(serializado.size() / 4);
    for (char c : serializado)
        if (c == '<' || c == '>' || c == '/')
            s.append(QLatin1Char(c));
    // Drops slashes that belong to text or addresses. A value such as 1/2 leaves "<>/</>"; taking
    // out ">/<" turns that into "</>", still one element.
    for (const char* par : {"//", "///", "////", ">/<"})
        s.remove(QLatin1String(par));
    int conta = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        if (QStringView(s).mid(i, 3) == QLatin1String("</>")) {
            ++conta;
            i += 3;
        } else if (QStringView(s).mid(i, 2) == QLatin1String("<>")) {
            i += 2;
        } else {
            ++i;   // a "/" of text between two closing tags: passed over
        }
    }
    return conta + 3;
}

// Rounds to the nearest whole percent: 1 of 8 is 12.5 and gives 13. The cap is needed because
// gravaNo also counts a step per attribute, which the estimate leaves out.
int ProgressoXml(int passos, int estimativa)
{
    if (estimativa <= 0)
        return 100;
    const int v = int(std::lround(double(passos) * 100.0 / double(estimativa)));
    return v > 100 ? 100 : v;
}

bool NosXmlNFe::ImportaNosXmlNFe(const QString& nomeParada, bool buscaChave, bool grava, bool paraNoNome,
                                 bool mostraProgresso)
{
    // The object can be used for several passes, so the state of the last one is cleared. chave is
    // not: a recording pass reads the value already there.
    m_nomeParada = nomeParada;
    m_busca = buscaChave;
    m_grava = grava;
    m_paraNoNome = paraNoNome;
    m_progresso = mostraProgresso;
    m_fim = false;
    m_linhas.clear();
    m_porIdentidade.clear();
    m_linhaUltimoItem = -1;
    m_maiorDuplicata = 0;
    m_passos = 0;
    m_estimativa = 0;
    auto* raiz = static_cast<xmlNode*>(m_doc.raiz());
    if (!raiz)
        return true;
    // The only false result. A missing document or a root that is not a note returns true with
    // nothing collected.
    if (m_grava && chave.isEmpty())
        return false;
    if (m_progresso) {
        m_estimativa = EstimaPassosXml(m_doc.serializado());
        AvancaProgressoXml();
    }
    if (m_busca) {
        // Only a note: its root and version are checked before anything of it is taken.
        const QString nomeRaiz = textoDeXml(raiz->name);
        if (nomeRaiz != QLatin1String("nfeProc") && nomeRaiz != QLatin1String("NFe"))
            return true;
    }
    // The root itself gets no row and does not appear in the paths.
    percorreNivel(raiz, 1, QString());
    return true;
}

void NosXmlNFe::AvancaProgressoXml()
{
    ++m_passos;
    if (barra)
        barra(ProgressoXml(m_passos, m_estimativa));
}

// Reads the number from the row that m_linhaUltimoItem points to, the last one whose first
// attribute is nItem; 0 before any item.
int NosXmlNFe::ultimoItem() const
{
    return m_linhaUltimoItem < 0 ? 0 : numeroInicialXml(m_linhas[m_linhaUltimoItem].atributo0texto);
}

// Visits the elements of one level in document order, recording each before descending. m_fim,
// once set, ends the loops of all the levels above too.
void NosXmlNFe::percorreNivel(void* paiXml, int nivel, const QString& caminhoPai)
{
    auto* pai = static_cast<xmlNode*>(paiXml);
    for (xmlNode* no = pai->children; no && !m_fim; no = no->next) {
        if (no->type == XML_TEXT_NODE || no->type == XML_CDATA_SECTION_NODE)
            return;
        if (no->type != XML_ELEMENT_NODE)
            continue;   // comments and processing instructions are not elements
        const QString nomeDoc = textoDeXml(no->name);
        QString nome = nomeDoc;
        // Numbers keep repeated elements apart: after item 1 the next det is named det2, and after
        // dup1 comes dup2.
        if (m_grava) {
            if (nome == QLatin1String("det"))
                nome += QString::number(ultimoItem() + 1);
            else if (nome == QLatin1String("dup"))
                nome += QString::number(m_maiorDuplicata + 1);
        }
        const QString texto = conteudoDoNo(no);
        QString arvore = caminhoPai + nome + QLatin1Char('}');
        // caminhoPai carries the plain names, so the number is put in here. Under item 2,
        // "infNFe}det}prod}" becomes "infNFe}det2}prod}". Without it, equal fields of two items
        // would share one identity in gravaNo, and so one row.
        if (nivel >= 2 && m_grava) {
            if (nomeDoc == QLatin1String("nDup") || nomeDoc == QLatin1String("vDup")
                || nomeDoc == QLatin1String("dVenc"))
                arvore.replace(QLatin1String("dup"), QLatin1String("dup") + QString::number(m_maiorDuplicata));
            const qsizetype det = arvore.indexOf(QLatin1String("det"));
            if (det >= 0 && nomeDoc != QLatin1String("det")) {
                const int n = ultimoItem() + (nomeDoc.startsWith(QLatin1String("det")) ? 1 : 0);
                arvore.insert(det + 3, QString::number(n));
            }
        }
        const QList<AtributoXml> atributos = atributosDoNo(no);
        for (int i = 0; i < atributos.size(); ++i) {
            const AtributoXml& a = atributos[i];
            if (m_busca && a.nome == QLatin1String("Id") && nomeDoc == QLatin1String("infNFe")) {
                QString versao;
                for (const AtributoXml& b : atributos)
                    if (b.nome == QLatin1String("versao"))
                        versao = b.valor;
                // The first infNFe with an Id ends the search; of another
                // layout's version it gives no key.
                if (versao == QLatin1String("4.00") || versao == QLatin1String("3.10"))
                    chave = a.valor;
                m_fim = true;
                return;
            }
            if (m_grava)
                gravaNo(nome, texto, arvore, i, a.nome, a.valor, true);
        }
        // Creates the row of an element without attributes. Otherwise it blanks the slot after the
        // last attribute: with one attribute, slot 1.
        if (m_grava)
            gravaNo(nome, texto, arvore, int(atributos.size()), QString(), QString(), nivel < NivelMaximoXml);
        if (m_paraNoNome && nomeDoc == m_nomeParada)
            return;
        if (nivel < NivelMaximoXml)
            percorreNivel(no, nivel + 1, caminhoPai + nomeDoc + QLatin1Char('}'));
    }
}

// Finds or creates the row for this name, path and start of text, then sets its text and one
// attribute slot. Calls for the several attributes of an element therefore land on the same row.
void NosXmlNFe::gravaNo(const QString& nomeNo, const QString& textoNo, const QString& arvoreNo, int indice,
                        const QString& atributoNo, const QString& valorNo, bool escreveAtributo)
{
    const QString nome = LimpaTextoXml(nomeNo).left(LarguraColunaNo);
    const QString texto = LimpaTextoXml(textoNo);
    const QString arvore = LimpaTextoXml(arvoreNo).left(LarguraColunaNo);
    const QString atributo = LimpaTextoXml(atributoNo).left(LarguraColunaNo);
    const QString valor = LimpaTextoXml(valorNo).left(LarguraColunaNo);
    // Built from the cleaned and cut values, so texts that differ only after 200 characters count
    // as equal. The zero characters keep the three parts from running together.
    const QString identidade = nome + QChar(0) + arvore + QChar(0) + texto.left(TextoDaIdentidade);
    QList<int>& linhas = m_porIdentidade[identidade];
    if (linhas.isEmpty()) {
        NoXml novo;
        novo.nome = nome;
        novo.arvore = arvore;
        m_linhas.append(novo);
        linhas.append(int(m_linhas.size()) - 1);
        // Raises the highest duplicate number when a new row is named, say, dup3. The children of
        // that dup take their path number from it.
        if (nome.startsWith(QLatin1String("dup"))) {
            QString resto = nome;
            resto.remove(QLatin1String("dup"));
            bool ok = false;
            const int n = resto.toInt(&ok);
            if (ok && n > m_maiorDuplicata)
                m_maiorDuplicata = n;
        }
    }
    for (int i : linhas) {
        NoXml& r = m_linhas[i];
        r.texto = texto.left(LarguraTextoNo);
        if (escreveAtributo && (indice == 0 || indice == 1)) {
            (indice == 0 ? r.atributo0nome : r.atributo1nome) = atributo;
            (indice == 0 ? r.atributo0texto : r.atributo1texto) = valor;
            if (indice == 0) {
                if (atributo == QLatin1String("nItem")) {
                    if (i > m_linhaUltimoItem)
                        m_linhaUltimoItem = i;
                } else if (i == m_linhaUltimoItem) {
                    // The row that marked the last item has just lost its nItem, so the search
                    // goes back to the nearest row still holding one, or stays at -1.
                    m_linhaUltimoItem = -1;
                    for (int j = int(m_linhas.size()) - 1; j >= 0; --j)
                        if (m_linhas[j].atributo0nome == QLatin1String("nItem")) {
                            m_linhaUltimoItem = j;
                            break;
                        }
                }
            }
        }
    }
    if (m_progresso)
        AvancaProgressoXml();
}

void GravaNosXml(core::Conexao& cx, const QString& chave, const QString& terminal, const QList<NoXml>& linhas)
{
    // The order must match the values appended below, which are paired by position.
    static const QStringList colunas {
        QStringLiteral("INFET_IdNota"),         QStringLiteral("INFET_TERMINAL"),
        QStringLiteral("INFET_NomeNo"),         QStringLiteral("INFET_TextoNo"),
        QStringLiteral("INFET_Atributo0nome"),  QStringLiteral("INFET_Atributo0texto"),
        QStringLiteral("INFET_Atributo1nome"),  QStringLiteral("INFET_Atributo1texto"),
        QStringLiteral("INFET_Arvore")};
    const QString id = LimpaTextoXml(chave).left(LarguraColunaNo);
    QList<QVariantList> valores;
    valores.reserve(linhas.size());
    for (const NoXml& n : linhas)
        valores.append({id, terminal, n.nome, n.texto, n.atributo0nome, n.atributo0texto, n.atributo1nome,
                        n.atributo1texto, n.arvore});
    if (!valores.isEmpty())
        core::InsereVarios(cx, QStringLiteral("IMPORTA_NFE_TEMP"), colunas, valores);
}

// Deletes the rows of one note for one terminal, leaving those of other terminals. The key is
// cleaned because GravaNosXml stores it cleaned: one with an apostrophe would not match in its raw
// form.
void ApagaNosXml(core::Conexao& cx, const QString& chave, const QString& terminal)
{
    cx.executa(QStringLiteral("DELETE FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = ? AND INFET_TERMINAL = ?"),
               {LimpaTextoXml(chave).trimmed().left(LarguraColunaNo), terminal});
}

} // namespace stock::xml_import
