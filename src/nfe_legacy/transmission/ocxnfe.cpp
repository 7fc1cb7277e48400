/*
 * Builds the access key of an NF-e and writes the note's XML from the control's cell arrays,
 * straight into a byte buffer instead of through a libxml2 tree. GerarNFe checks its inputs,
 * drives EscritorNFeOcx group by group, writes the file and keeps the same bytes with the position
 * of each child of infNFe. A later edit can fetch that record by file path and have
 * BytesComTrocasNFeOcx replace single children while the other bytes are copied. The record is
 * shared through one weak pointer behind a mutex, so just the last generation can be found.
 * Failures come back as texts that start with "Erro:".
 */
#include "nfe_legacy/transmission/ocxnfe.h"

#include "nfe_legacy/transmission/ajustaxmlnotafisc.h"
#include "nfe_legacy/transmission/escritanfeocx.h"
#include "nfe_legacy/transmission/registronfe.h"
#include "nfe_legacy/transmission/textonfeocx.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"

#include "nfe_legacy/entry/chavenotafisc.h"

#include "core/decimal.h"
#include "core/filtros.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

namespace nfe_legacy::transmission {

// Brings a text to printable Latin-1 without outer blanks and cuts it to maximo characters; zero
// or less means no limit. A character with no plain base is dropped, so the result can be empty
// even for a filled input, and callers must test the result rather than the input.
QString TextoLeiauteNFe(const QString& valor, int maximo)
{
    // Already as the layout takes it: kept as it is.
    const auto mantido = [](char16_t u) { return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF); };
    // The no-break space counts as a blank because trimmed() further down removes it too; the
    // shortcut must not accept a text that the full path would change.
    const auto branco = [](char16_t u) { return u == 0x20 || u == 0xA0; };
    if (valor.isEmpty())
        return {};
    // The usual case returns the shared string without building a new one. It holds when the
    // length fits, neither end is blank and each character is already accepted.
    if ((maximo <= 0 || valor.size() <= maximo) && !branco(valor.front().unicode())
        && !branco(valor.back().unicode())
        && std::all_of(valor.cbegin(), valor.cend(), [&](QChar c) { return mantido(c.unicode()); }))
        return valor;
    QString t;
    t.reserve(valor.size());
    for (QChar c : valor) {
        const char16_t u = c.unicode();
        // Control characters turn into a blank instead of vanishing, so words on two lines stay
        // apart: "RUA A", a line feed and "FUNDOS" give "RUA A FUNDOS".
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            t += u' ';
        else if (u <= 0xFF)
            t += c;
        else if (u == 0x2018 || u == 0x2019)
            t += u'\'';
        else if (u == 0x201C || u == 0x201D)
            t += u'"';
        else if (u == 0x2013 || u == 0x2014)
            t += u'-';
        else {
            // A letter with a mark outside the range keeps its base letter.
            const QString base = QString(c).normalized(QString::NormalizationForm_KD);
            // Just the first character of the decomposition is kept, so "ő" gives "o" and the
            // one-character ellipsis gives a single point. Both halves of a surrogate pair fail
            // this test and are dropped.
            if (!base.isEmpty() && base.at(0).unicode() > 0x20 && base.at(0).unicode() < 0x7F)
                t += base.at(0);
        }
    }
    // Trimming comes before measuring so that outer blanks do not use up the limit. The cut may
    // itself end on a blank, hence the second trim: "ABCD EF" cut to 5 is "ABCD " and leaves
    // "ABCD".
    t = t.trimmed();
    if (maximo > 0 && t.size() > maximo)
        t = t.left(maximo).trimmed();
    return t;
}

// Takes the bare 44 digits, since the "NFe" prefix is added here. The path is put together with
// backslashes from the registry's main folder and then handed to platform::caminho.
QString CaminhoProtocoloGuardado(const QString& chave44)
{
    return platform::caminho(LeRegistroNfe(registronfe::PathPrincipal) + QStringLiteral("\\nfe\\arquivos\\assinado\\NFe")
                             + chave44 + QStringLiteral("-protNFe.xml"));
}

namespace {

// The text of a whole number that fits its width (leading zeros allowed), as
// a number; -1 when it is anything else.
qint64 inteiroDaChaveOcx(const QString& texto, int largura)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || !core::SoDigitos(t))
        return -1;
    // Leading zeros do not count towards the width, and the last digit stays so that "000" reads
    // as 0. For a width of 3, "000123" gives 123 and "1234" gives -1.
    QString sem = t;
    while (sem.size() > 1 && sem.startsWith(QLatin1Char('0')))
        sem.remove(0, 1);
    // The widths asked for here go up to 9 digits, so the conversion cannot overflow.
    return sem.size() > largura ? -1 : sem.toLongLong();
}

// The refusal travels in the place of the key, so a caller has to tell them apart by the "Erro:"
// start or by the length, which is 44 for a key. The value is quoted as it was received, blanks
// included.
QString recusaChaveOcx(const QString& campo, const QString& valor)
{
    return QStringLiteral("Erro: chave de acesso não gerada, %1: \"%2\"").arg(campo, valor);
}

} // namespace

// Checks the parts one by one, so that the refusal names the first bad one, and leaves the
// assembly to entry::GerarChave. The widths add up to the key: state 2, year and month 4, CNPJ 14,
// model 2, series 3, number 9, emission type 1, numeric code 8 and check digit 1 make 44.
QString OCXNFe::GerarChave(const QString& codigoUf, const QString& data, const QString& cnpj, const QString& modelo,
                           const QString& serie, const QString& numero, const QString& tipoEmissao,
                           const QString& codigoNumerico)
{
    const QString uf = codigoUf.trimmed();
    if (uf.size() != 2 || !core::SoDigitos(uf) || uf.startsWith(QLatin1Char('0')))
        return recusaChaveOcx(QStringLiteral("código da UF inválido"), codigoUf);
    // "YYYY-MM-DD", alone or as the start of a date-time.
    const QDate emissao = QDate::fromString(data.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    // An impossible day such as "2024-02-30" is refused here too. From "2024-05-31T10:00:00-03:00"
    // the first ten characters are read and the key gets "2405".
    if (!emissao.isValid())
        return recusaChaveOcx(QStringLiteral("data de emissão inválida"), data);
    const QString doc = cnpj.trimmed();
    // Punctuation is not stripped here: a CNPJ with points and a slash is refused, so the caller
    // must pass the 14 bare digits.
    if (doc.size() != 14 || !core::SoDigitos(doc))
        return recusaChaveOcx(QStringLiteral("CNPJ do emitente inválido"), cnpj);
    const qint64 mod = inteiroDaChaveOcx(modelo, 2);
    // The helper gives -1 for an unreadable text and 0 for zero; testing below 1 refuses both, as
    // also for the number and the emission type.
    if (mod < 1)
        return recusaChaveOcx(QStringLiteral("modelo inválido"), modelo);
    const qint64 ser = inteiroDaChaveOcx(serie, 3);
    // Series 0 is accepted, so this refuses just the -1 of an unreadable or too wide text. The
    // numeric code below follows the same rule.
    if (ser < 0)
        return recusaChaveOcx(QStringLiteral("série inválida"), serie);
    const qint64 num = inteiroDaChaveOcx(numero, 9);
    if (num < 1)
        return recusaChaveOcx(QStringLiteral("número inválido"), numero);
    const qint64 tipo = inteiroDaChaveOcx(tipoEmissao, 1);
    if (tipo < 1)
        return recusaChaveOcx(QStringLiteral("tipo de emissão inválido"), tipoEmissao);
    const qint64 codigo = inteiroDaChaveOcx(codigoNumerico, 8);
    if (codigo < 0)
        return recusaChaveOcx(QStringLiteral("código numérico inválido"), codigoNumerico);
    const QString chave = entry::GerarChave(uf, emissao.toString(QStringLiteral("yyMM")), doc, int(mod), ser, num,
                                            int(tipo), codigo);
    // A last guard on the assembled text: a result of another length is reported as a refusal
    // instead of being handed on as a key.
    return chave.size() == 44 ? chave : recusaChaveOcx(QStringLiteral("partes inválidas"), data);
}

namespace {

// Whether a text is already a decimal text with exactly that many decimals
// (digits, a point when casas > 0, no sign): the arrays' usual form.
bool jaDecimalOcx(const QString& t, int casas)
{
    const qsizetype n = t.size();
    // At least one whole digit, the point and the decimals are needed. With two decimals "12.50"
    // passes, its point at index 2, while ".50" and "12.5" do not.
    if (n == 0 || (casas > 0 && (n < casas + 2 || t.at(n - casas - 1) != u'.')))
        return false;
    const qsizetype inteiros = casas > 0 ? n - casas - 1 : n;
    // A leading zero before other digits, as in "012.50", is not the written form, so such a text
    // goes through the full conversion instead.
    if (inteiros > 1 && t.at(0) == u'0')
        return false;
    // The point's own position is skipped. With no decimals inteiros equals n, so nothing is
    // skipped and each character has to be a digit.
    for (qsizetype i = 0; i < n; ++i)
        if (i != inteiros && !t.at(i).isDigit())
            return false;
    return true;
}

// Decides whether naoZero leaves an amount out. One pass settles the common texts without parsing:
// an empty cell or "0.00" is zero, "0.10" is not. A text that is no number counts as zero.
bool ehZeroOcx(const QString& valor)
{
    bool soZeros = true, decimal = true;
    int pontos = 0;
    for (QChar c : valor) {
        if (c != u'0' && c != u'.' && c != u' ')
            soZeros = false;
        if (c == u'.')
            ++pontos;
        else if (c < u'0' || c > u'9')
            decimal = false;
    }
    if (soZeros)
        return true;
    // Digits with at least one of them not zero, and a point at most: a number, not zero.
    if (decimal && pontos <= 1)
        return false;
    // Signed and otherwise unusual texts end up here: "-0.00" has a character that is no digit, is
    // parsed, and compares equal to zero.
    const std::optional<core::Decimal> d = core::Decimal::leSql(valor.trimmed());
    return !d || *d == core::Decimal();
}

// A decimal text with a point, of that many decimals; a text that is no
// number counts as zero.
QString decimalOcx(const QString& valor, int casas)
{
    // A text already in the target form is returned as it is, which spares a parse and a format
    // for most calls on large notes.
    if (jaDecimalOcx(valor, casas))
        return valor;
    return core::Decimal::leSql(valor.trimmed()).value_or(core::Decimal()).paraSql(casas);
}

// The entries of a list cell ("a;b;c;"), the empty last one left out.
QStringList listaOcx(const QString& celula)
{
    // Splitting "a;b;c;" gives four entries, the last one empty. Just that one goes: a gap in the
    // middle, as in "a;;c;", must stay so that lists read in parallel keep their positions. An
    // empty cell gives an empty list.
    QStringList l = celula.split(u';');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// The bytes of a document as libxml2's saving writes them: texts escape
// "&", "<", ">" and CR; attribute values also quotes, LF and TAB (a byte
// outside ASCII in an attribute is left to libxml2, which writes it as a
// reference in a document without an encoding); an element without children
// closes itself.
class BytesXmlOcx {
public:
    // The expected size is just a first reservation. The buffer grows when a note needs more, and
    // the floor of 4096 avoids many small growths when the guess is low.
    explicit BytesXmlOcx(qsizetype previsto)
    {
        m_bytes.resize(std::max<qsizetype>(previsto, 4096));
        m_p = m_bytes.data();
    }

    // Cuts the buffer to the bytes written and hands it over without copying. What was written is
    // gone from this object afterwards, so the result can be taken once.
    QByteArray solta()
    {
        m_bytes.resize(m_n);
        m_n = 0;
        m_p = nullptr;
        return std::move(m_bytes);
    }
    qsizetype tamanho() const { return m_n; }
    Q_ALWAYS_INLINE void poe(char c)
    {
        // Room is made before the address is used, because growing can move the buffer and change
        // m_p.
        cabe(1);
        m_p[m_n++] = c;
    }
    Q_ALWAYS_INLINE void poe(const char* s, qsizetype n)
    {
        // The source must not lie inside this same buffer: growing could free it before the copy
        // is made.
        cabe(n);
        std::memcpy(m_p + m_n, s, size_t(n));
        m_n += n;
    }
    void poe(const char* s) { poe(s, qsizetype(std::strlen(s))); }
    void poe(const xmlChar* s) { poe(reinterpret_cast<const char*>(s)); }
    // False for a byte outside ASCII in an attribute.
    bool escapa(const xmlChar* texto, bool atributo)
    {
        // A node without content counts as an empty text, not as a failure.
        if (!texto)
            return true;
        // 1: escaped in texts and attributes; 2: in attributes only; 3: a
        // byte outside ASCII; 4: the end.
        static constexpr auto tabela = [] {
            std::array<unsigned char, 256> t {};
            // The terminating NUL has a class of its own, so the loop needs no separate test for
            // the end of the text.
            t[0] = 4;
            t['&'] = t['<'] = t['>'] = t['\r'] = 1;
            t['"'] = t['\n'] = t['\t'] = 2;
            for (int c = 0x80; c < 0x100; ++c)
                t[size_t(c)] = 3;
            return t;
        }();
        const unsigned char* p = texto;
        // Start of the run not copied yet. Bytes that need no escape are copied in one block: for
        // "A&B" the loop puts "A", then "&amp;", and at the end "B".
        const unsigned char* corrida = p;
        for (;; ++p) {
            const unsigned char tipo = tabela[*p];
            if (!tipo || (tipo == 3 && !atributo) || (tipo == 2 && !atributo))
                continue;
            // What was put before this byte stays in the buffer, so a caller that gets false must
            // give up its whole output, as the callers here do.
            if (tipo == 3)
                return false;
            poe(reinterpret_cast<const char*>(corrida), p - corrida);
            if (tipo == 4)
                return true;
            switch (*p) {
            case '&': poe("&amp;", 5); break;
            case '<': poe("&lt;", 4); break;
            case '>': poe("&gt;", 4); break;
            case '\r': poe("&#13;", 5); break;
            case '"': poe("&quot;", 6); break;
            case '\n': poe("&#10;", 5); break;
            default: poe("&#9;", 4); break;
            }
            corrida = p + 1;
        }
    }
    // A text's UTF-8, escaped as in a text, up to a NUL if it holds one.
    void escapaTexto(QStringView valor)
    {
        const qsizetype n = valor.size();
        const char16_t* u = valor.utf16();
        // The longest escapes, "&amp;" and "&#13;", take five bytes, so five per character is the
        // most the loop can write. That is why it stores through p without further checks; a
        // longer escape would need a larger reservation.
        cabe(n * 5);
        char* p = m_p + m_n;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = u[i];
            if (c >= 0x80) {
                // Outside ASCII: the whole text from its UTF-8.
                const QByteArray b = valor.toUtf8();
                // m_n has not moved yet, so the bytes already placed beyond it are simply
                // overwritten and the text starts again from its beginning.
                escapa(reinterpret_cast<const xmlChar*>(b.constData()), false);
                return;
            }
            switch (c) {
            // The text ends here as it would in escapa, where a NUL is the terminator; both paths
            // therefore give the same bytes.
            case 0: m_n = p - m_p; return;
            case '&': std::memcpy(p, "&amp;", 5); p += 5; break;
            case '<': std::memcpy(p, "&lt;", 4); p += 4; break;
            case '>': std::memcpy(p, "&gt;", 4); p += 4; break;
            case '\r': std::memcpy(p, "&#13;", 5); p += 5; break;
            default: *p++ = char(c); break;
            }
        }
        m_n = p - m_p;
    }
    // A lasting name (a literal, or one of a document's dictionary), its
    // length remembered by address.
    Q_ALWAYS_INLINE void poeNome(const char* nome)
    {
        // The top eight bits of the multiplied address pick one of 256 slots. Two names that meet
        // in a slot just replace each other and are measured again. The address stands for the
        // text, so a name built in a temporary buffer could be given the length of an earlier one.
        Nome& n = m_nomes[(quint64(reinterpret_cast<quintptr>(nome)) * 0x9E3779B97F4A7C15ULL) >> 56];
        if (n.de != nome) {
            n.de = nome;
            n.tamanho = qsizetype(std::strlen(nome));
        }
        poe(nome, n.tamanho);
    }
    void poeNome(const xmlChar* nome) { poeNome(reinterpret_cast<const char*>(nome)); }

private:
    Q_ALWAYS_INLINE void cabe(qsizetype mais)
    {
        if (Q_UNLIKELY(m_n + mais > m_bytes.size()))
            cresce(mais);
    }
    Q_NEVER_INLINE void cresce(qsizetype mais)
    {
        // Doubling keeps the number of copies small; the second operand covers a single piece
        // larger than that. The pointer is fetched again because the data may have moved.
        m_bytes.resize(std::max(m_bytes.size() * 2, m_n + mais));
        m_p = m_bytes.data();
    }

    struct Nome {
        const char* de = nullptr;
        qsizetype tamanho = 0;
    };
    QByteArray m_bytes;
    char* m_p = nullptr;   // m_bytes' data, detached
    qsizetype m_n = 0;
    Nome m_nomes[256];
};

// Shared by the writer and the tree walk, so both start with the same bytes. The uses take one off
// its size to leave out the closing NUL.
constexpr char DeclaracaoXmlOcx[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A whole tree written by one walk; false when it holds what only libxml2 writes.
class SaidaNFeOcx {
public:
    explicit SaidaNFeOcx(qsizetype previsto) : m_saida(previsto) {}

    bool documento(xmlDocPtr doc)
    {
        // libxml2 holds -1 here when the declaration says nothing about standalone. Other values,
        // or another version than 1.0, need a different declaration from the fixed one, so the
        // document is left to libxml2.
        if (!doc || doc->standalone != -1 || (doc->version && !xmlStrEqual(doc->version, BAD_CAST "1.0")))
            return false;
        m_saida.poe(DeclaracaoXmlOcx, qsizetype(sizeof DeclaracaoXmlOcx - 1));
        for (xmlNodePtr c = doc->children; c; c = c->next) {
            // A comment or a processing instruction beside the root also ends the walk, and the
            // caller then has libxml2 write the document.
            if (c->type != XML_ELEMENT_NODE || !elemento(c))
                return false;
            // libxml2 ends each node at document level with a line feed, even when it does not
            // indent.
            m_saida.poe('\n');
        }
        return true;
    }
    // One element with what it holds, as written inside its document.
    bool elemento(xmlNodePtr n)
    {
        m_saida.poe('<');
        nome(n->ns, n->name);
        for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
            if (ns->type != XML_LOCAL_NAMESPACE || !ns->href)
                return false;
            // The "xml" prefix is bound by the standard itself and libxml2 does not write its
            // declaration.
            if (ns->prefix && xmlStrEqual(ns->prefix, BAD_CAST "xml"))
                continue;
            // The address is written between double quotes without escaping, so a quote inside it
            // would end the value early.
            if (xmlStrchr(ns->href, '"'))
                return false;
            m_saida.poe(" xmlns");
            if (ns->prefix) {
                m_saida.poe(':');
                m_saida.poe(ns->prefix);
            }
            m_saida.poe("=\"");
            m_saida.poe(ns->href);
            m_saida.poe('"');
        }
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            m_saida.poe(' ');
            nome(a->ns, a->name);
            m_saida.poe("=\"");
            // An attribute's value is a list of nodes. An entity reference among them, or a byte
            // outside ASCII, sends the whole document to libxml2.
            for (xmlNodePtr t = a->children; t; t = t->next)
                if (t->type != XML_TEXT_NODE || !m_saida.escapa(t->content, true))
                    return false;
            m_saida.poe('"');
        }
        if (!n->children) {
            m_saida.poe("/>", 2);
            return true;
        }
        m_saida.poe('>');
        for (xmlNodePtr c = n->children; c; c = c->next) {
            // Child elements are written by recursion. CDATA, comments, entity references and
            // texts marked as not to be escaped give false; libxml2 marks the last by the address
            // of the name, hence the pointer comparison.
            if (c->type == XML_ELEMENT_NODE) {
                if (!elemento(c))
                    return false;
            } else if (c->type != XML_TEXT_NODE || c->name == xmlStringTextNoenc || !m_saida.escapa(c->content, false)) {
                return false;
            }
        }
        m_saida.poe("</", 2);
        nome(n->ns, n->name);
        m_saida.poe('>');
        return true;
    }
    // Gives access to the same buffer, so BytesComTrocasNFeOcx can mix copied bytes with elements
    // written by the walk.
    BytesXmlOcx& saida() { return m_saida; }
    QByteArray bytes() { return m_saida.solta(); }

private:
    void nome(xmlNsPtr ns, const xmlChar* local)
    {
        // An element in the default namespace has no prefix and is written by its local name
        // alone.
        if (ns && ns->prefix) {
            m_saida.poe(ns->prefix);
            m_saida.poe(':');
        }
        m_saida.poeNome(local);
    }

    BytesXmlOcx m_saida;
};

// The dictionary's copy of a text's UTF-8, and its length.
const xmlChar* textoNoDicionarioOcx(xmlDictPtr dict, QStringView valor, int& tamanho)
{
    char curto[256];
    const qsizetype n = valor.size();
    qsizetype i = 0;
    // Short plain texts, the bulk of a note's values, are narrowed on the stack without a heap
    // allocation. The loop stops at the first character outside ASCII, and i short of n then sends
    // the text through toUtf8.
    if (n <= qsizetype(sizeof curto)) {
        const char16_t* u = valor.utf16();
        for (; i < n && u[i] < 0x80; ++i)
            curto[i] = char(u[i]);
    }
    if (n <= qsizetype(sizeof curto) && i == n) {
        tamanho = int(n);
        return xmlDictLookup(dict, BAD_CAST curto, int(n));
    }
    const QByteArray v = valor.toUtf8();
    tamanho = int(v.size());
    return xmlDictLookup(dict, BAD_CAST v.constData(), int(v.size()));
}

} // namespace

// Makes a text node whose content is the dictionary's own string instead of a private copy. It
// needs a document with a dictionary and returns null without one, or when memory runs out. The
// value goes in unescaped, since escaping happens on saving.
xmlNodePtr TextoNFeOcx(xmlDocPtr doc, QStringView valor)
{
    if (!doc || !doc->dict)
        return nullptr;
    int tamanho = 0;
    const xmlChar* conteudo = textoNoDicionarioOcx(doc->dict, valor, tamanho);
    xmlNodePtr t = conteudo ? xmlNewDocText(doc, nullptr) : nullptr;
    // libxml2 recognises strings owned by the document's dictionary and does not free them with
    // the node. Equal texts share one string, so this content must be replaced, not changed in
    // place.
    if (t)
        t->content = const_cast<xmlChar*>(conteudo);
    return t;
}

// Tries the quick walk first. If that meets something it does not write, its partial bytes are
// dropped and libxml2 saves the whole document again, so a result never mixes the two. A null
// document gives empty bytes.
QByteArray BytesNFeOcx(xmlDocPtr doc, qsizetype previsto)
{
    if (!doc)
        return {};
    SaidaNFeOcx saida(previsto);
    if (saida.documento(doc))
        return saida.bytes();
    xmlChar* texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &texto, &tamanho, "UTF-8");
    // Copies before libxml2's buffer is freed; a failed save leaves the pointer null and gives an
    // empty result.
    const QByteArray c(reinterpret_cast<const char*>(texto), texto ? tamanho : 0);
    xmlFree(texto);
    return c;
}

// Builds the edited document from the bytes written before, replacing the given children of
// infNFe. The pairs must come in ascending order of index without repeats. An empty result means
// that the record or the list does not fit, and the caller has to take another way. With no pairs
// the result equals the earlier bytes.
QByteArray BytesComTrocasNFeOcx(const EscritaNFeOcx& escrita, const std::vector<std::pair<size_t, xmlNodePtr>>& trocas)
{
    const std::vector<TrechoNFeOcx>& trechos = escrita.trechos;
    const QByteArray& gravado = escrita.gravado;
    // The list of positions is empty when soltaTrechos found the children not contiguous;
    // positions past the end cannot belong to these bytes.
    if (trechos.empty() || trechos.front().inicio < 0 || trechos.back().fim > gravado.size())
        return {};
    // A quarter more than before leaves room for replacements that are longer than what they
    // replace.
    SaidaNFeOcx saida(gravado.size() + gravado.size() / 4);
    BytesXmlOcx& b = saida.saida();
    // Up to where the bytes written are copied.
    qsizetype copiado = 0;
    size_t anterior = 0;
    for (size_t k = 0; k < trocas.size(); ++k) {
        const auto& [indice, elemento] = trocas[k];
        if (indice >= trechos.size() || (k > 0 && indice <= anterior) || !elemento)
            return {};
        anterior = indice;
        const TrechoNFeOcx& t = trechos[indice];
        // Refuses a position that goes backwards, which would copy bytes twice, and one whose end
        // was not filled in.
        if (t.inicio < copiado || t.fim < t.inicio)
            return {};
        // With children at 100 to 200 and 200 to 350 and a change to the second, this copies 0 to
        // 200, the new element follows, and copying goes on from 350.
        b.poe(gravado.constData() + copiado, t.inicio - copiado);
        if (!saida.elemento(elemento))
            return {};
        copiado = t.fim;
    }
    // The rest after the last change includes the end tags of infNFe and NFe, which belong to no
    // child.
    b.poe(gravado.constData() + copiado, gravado.size() - copiado);
    return saida.bytes();
}

namespace {

// The element writer of one note: its bytes as libxml2 saves the same
// document (UTF-8 with its declaration), written as each element is added,
// with where each child of infNFe lies in them and what the edit after the
// control may have to change there. Element and attribute names are the
// callers' lasting texts (literals). An empty required value is kept as the
// note's refusal (the first one found).
class EscritorNFeOcx {
public:
    explicit EscritorNFeOcx(qsizetype previsto) : m_saida(previsto)
    {
        m_abertos.reserve(16);
        m_caminho.reserve(16);
        m_saida.poe(DeclaracaoXmlOcx, qsizetype(sizeof DeclaracaoXmlOcx - 1));
    }

    void abre(const char* nome)
    {
        // The document has one root: once it is closed, a further element is an error in the order
        // of calls and becomes a refusal.
        if (m_raizFechada) {
            falha();
            return;
        }
        // The parent's ">" has to be written before the position is taken, or it would be counted
        // as part of the child.
        terminaInicio();
        const size_t profundidade = m_abertos.size();
        // NFe is opened at depth 0 and infNFe at 1, so an element opened at 2 is a child of
        // infNFe. Its end stays at -1 until fecha fills it in, and soltaTrechos refuses a list
        // with an end still missing.
        if (profundidade == 2) {
            TrechoNFeOcx& t = novoTrecho(m_saida.tamanho(), -1);
            t.total = !std::strcmp(nome, "total");
            if (!std::strcmp(nome, "det"))
                m_dets.push_back(int(m_trechos.size()) - 1);
        } else if (profundidade > 2 && !m_trechos.empty()) {
            // In an item, ICMS30 opens at depth 5, below NFe, infNFe, det, imposto and ICMS. The
            // depth is kept so that just a pRedBCST directly inside the group counts and just its
            // own end tag closes the watch.
            if (!std::strcmp(nome, "ICMS30")) {
                m_icms30 = profundidade;
                m_reducaoSt = false;
            } else if (!std::strcmp(nome, "ICMSUFDest"))
                m_trechos.back().partilha = true;
        }
        m_saida.poe('<');
        m_saida.poeNome(nome);
        // The start tag stays open so that attributes can follow. The next child ends it with ">",
        // and without children fecha ends it with "/>".
        m_inicio = true;
        m_atributos = false;
        m_abertos.push_back(nome);
        m_caminho.push_back(nome);
    }
    void fecha()
    {
        if (m_abertos.empty()) {
            falha();
            return;
        }
        const char* nome = m_abertos.back();
        m_abertos.pop_back();
        // After the pop this is the depth the element was opened at, so it compares directly with
        // the values used in abre.
        const size_t profundidade = m_abertos.size();
        // No child was written, so the element closes itself. For ICMS this is the mark of an item
        // whose code matched no group in icmsOcx.
        if (m_inicio) {
            m_saida.poe("/>", 2);
            m_inicio = false;
            if (profundidade > 2 && !m_trechos.empty() && !std::strcmp(nome, "ICMS"))
                m_trechos.back().icmsVazio = true;
        } else {
            m_saida.poe("</", 2);
            m_saida.poeNome(nome);
            m_saida.poe('>');
        }
        if (m_icms30 && profundidade == m_icms30) {
            if (!m_reducaoSt && !m_trechos.empty())
                m_trechos.back().icms30SemReducao = true;
            m_icms30 = 0;
        }
        // Taken after the end tag, so the next child starts exactly where this one ends.
        if (profundidade == 2 && !m_trechos.empty())
            m_trechos.back().fim = m_saida.tamanho();
        if (profundidade == 0) {
            // libxml2 puts a line feed after the root, and the bytes here have to match its
            // saving.
            m_saida.poe('\n');
            m_raizFechada = true;
        }
        // contexto empties this path while NFe and infNFe are still open, so closing those two
        // finds nothing to take out.
        if (!m_caminho.empty())
            m_caminho.pop_back();
    }
    // "xmlns" declares the note's namespace on the open element (before any
    // attribute), which every element opened after it takes; attributes are
    // written in the start tag still open.
    void atributo(const char* nome, const QString& valor)
    {
        const QByteArray v = valor.toUtf8();
        const bool ns = !qstrcmp(nome, "xmlns");
        // Refuses an attribute once the start tag has ended, and a namespace that comes after
        // another attribute or holds a quote, since it is written without escaping.
        if (!m_inicio || (ns && (m_atributos || v.contains('"')))) {
            falha();
            return;
        }
        m_saida.poe(' ');
        m_saida.poe(nome);
        m_saida.poe("=\"", 2);
        if (ns)
            m_saida.poe(v.constData(), v.size());
        // Outside ASCII an attribute is written as references, which the
        // note's attributes (numbers and the key) never need.
        else if (!m_saida.escapa(BAD_CAST v.constData(), true))
            falha();
        m_saida.poe('"');
        m_atributos = true;
    }
    // Written whatever it holds (already a layout value; escaped).
    void elemento(const char* nome, QStringView valor)
    {
        if (m_abertos.empty() || m_raizFechada) {
            falha();
            return;
        }
        // As in abre, the parent's start tag ends first, so that the position noted next is the
        // child's own "<".
        terminaInicio();
        const qsizetype inicio = m_saida.tamanho();
        m_saida.poe('<');
        m_saida.poeNome(nome);
        if (!valor.isEmpty()) {
            m_saida.poe('>');
            m_saida.escapaTexto(valor);
            m_saida.poe("</", 2);
            m_saida.poeNome(nome);
            m_saida.poe('>');
        } else {
            m_saida.poe("/>", 2);
        }
        // A leaf directly below infNFe is a child like the groups, and here both ends are known at
        // once.
        if (m_abertos.size() == 2)
            novoTrecho(inicio, m_saida.tamanho());
        else if (m_icms30 && m_abertos.size() == m_icms30 + 1 && !std::strcmp(nome, "pRedBCST"))
            m_reducaoSt = true;
    }
    // A required text: cleaned and cut; empty refuses the note.
    void texto(const char* nome, const QString& valor, int maximo = 60)
    {
        const QString t = TextoLeiauteNFe(valor, maximo);
        // The element is still written, so the later calls stay balanced; the refusal is held in
        // m_erro and conteudo then gives nothing.
        if (t.isEmpty())
            falta(nome);
        elemento(nome, t);
    }
    // An optional text: left out when empty.
    void opcional(const char* nome, const QString& valor, int maximo = 60)
    {
        // Emptiness is tested after cleaning, so a cell with just blanks or line feeds leaves no
        // element.
        const QString t = TextoLeiauteNFe(valor, maximo);
        if (!t.isEmpty())
            elemento(nome, t);
    }
    // An optional amount that the layout takes only when not zero.
    void naoZero(const char* nome, const QString& valor)
    {
        // The amount goes out as the cell has it, merely trimmed and not brought to a number of
        // decimals. An unreadable text counts as zero and is left out.
        const QStringView v = QStringView(valor).trimmed();
        if (!v.isEmpty() && !ehZeroOcx(valor))
            elemento(nome, v);
    }
    void falta(const char* nome)
    {
        // Later gaps are often consequences of the first, so the first message stays.
        if (!m_erro.isEmpty())
            return;
        QString caminho = m_prefixo;
        if (m_numero > 0)
            caminho += QStringLiteral("[%1]").arg(m_numero);
        // Starts at 1 because the first element opened is the group itself, already named by the
        // prefix. With contexto("det", 3) and det and prod open, an empty xProd gives
        // "det[3]/prod/xProd vazio".
        for (size_t i = 1; i < m_caminho.size(); ++i)
            caminho += u'/' + QString::fromLatin1(m_caminho[i]);
        m_erro = QStringLiteral("%1/%2 vazio").arg(caminho, QString::fromLatin1(nome));
    }
    // The group being written, as a refusal names it ("det[3]": the group and
    // its number, 0 for none); the path below it follows the elements opened
    // after it.
    void contexto(const char* grupo, int numero = 0)
    {
        // Has to be called before the group's own abre, since falta takes the first element of the
        // emptied path to be the group.
        m_prefixo = QLatin1String(grupo);
        m_numero = numero;
        m_caminho.clear();
    }

    const QString& erro() const { return m_erro; }
    // The document's bytes (once); empty when it is not whole.
    QByteArray conteudo()
    {
        // Empty after a refusal and also when elements are still open, so a half document cannot
        // reach the file.
        if (!m_erro.isEmpty() || !m_raizFechada || !m_abertos.empty())
            return {};
        return m_saida.solta();
    }
    // Every child of infNFe, one after the other in conteudo(), and the one
    // of each det by its position; none when the children are not so.
    std::vector<TrechoNFeOcx> soltaTrechos(std::vector<int>& dets)
    {
        dets.clear();
        // Each child must be closed and start where the one before it ended; otherwise the list
        // comes back empty and the positions cannot be used for an edit. The lists are moved out,
        // so this too works once.
        for (size_t k = 0; k < m_trechos.size(); ++k)
            if (m_trechos[k].fim < m_trechos[k].inicio || (k > 0 && m_trechos[k].inicio != m_trechos[k - 1].fim))
                return {};
        dets = std::move(m_dets);
        return std::move(m_trechos);
    }

private:
    void falha()
    {
        // Wrong orders of calls share this general text, and it does not replace a refusal already
        // found.
        if (m_erro.isEmpty())
            m_erro = QStringLiteral("falha ao escrever o XML");
    }
    TrechoNFeOcx& novoTrecho(qsizetype inicio, qsizetype fim)
    {
        TrechoNFeOcx& t = m_trechos.emplace_back();
        t.inicio = inicio;
        t.fim = fim;
        return t;
    }
    // The open element gets a child: its start tag ends.
    void terminaInicio()
    {
        if (m_inicio) {
            m_saida.poe('>');
            m_inicio = false;
        }
    }

    QString m_erro;
    QString m_prefixo;
    int m_numero = 0;
    std::vector<const char*> m_abertos;   // the elements open, the root first
    std::vector<const char*> m_caminho;   // those opened since the group began
    BytesXmlOcx m_saida;
    bool m_inicio = false;       // the open element's start tag not ended yet
    bool m_atributos = false;    // an attribute (or xmlns) in that start tag
    bool m_raizFechada = false;
    // The ICMS30 group open (the depth it was opened at; 0: none) and
    // whether it has its pRedBCST.
    size_t m_icms30 = 0;
    bool m_reducaoSt = false;
    std::vector<TrechoNFeOcx> m_trechos;
    std::vector<int> m_dets;   // the trecho of each det, in document order
};

// Digits only.
QString digitosOcx(const QString& t) { return core::Digitos(t); }

// A GTIN as the layout takes it, "SEM GTIN" for none or one of another size.
QString gtinOcx(const QString& celula)
{
    // Accepts 8, 12, 13 or 14 digits. The check digit is not tested, and blanks around the number
    // do not matter.
    const QString g = celula.trimmed();
    const bool valido = core::SoDigitos(g) && (g.size() == 8 || (g.size() >= 12 && g.size() <= 14));
    return valido ? g : QStringLiteral("SEM GTIN");
}

// Eleven digits are a CPF and fourteen a CNPJ. A text of another length goes out as CNPJ when the
// document is required, even with nothing in it, and is left out when it is optional.
void documentoOcx(EscritorNFeOcx& x, const QString& celula, bool obrigatorio)
{
    const QString d = digitosOcx(celula);
    if (d.size() == 11)
        x.elemento("CPF", d);
    else if (d.size() == 14 || obrigatorio)
        x.elemento("CNPJ", d);
}

// The payment type of a payment form: an installation setting per form.
QString tipoPagamentoOcx(const QString& forma)
{
    static const char* const padroes[] = {"01", "15", "99"};
    // Forms "1" and "2" have their own setting and default, "15" and "99"; any other form, an
    // empty one included, uses number 0 and "01".
    const int i = forma == u"1" ? 1 : forma == u"2" ? 2 : 0;
    const QString t = platform::Instalacao::valor(QStringLiteral("NFE_LEGADO_TPAG_%1").arg(i),
                                                  QString::fromLatin1(padroes[i]))
                          .trimmed();
    // A setting that is not exactly two digits is ignored in favour of the default, so a typing
    // error there does not reach the note.
    return t.size() == 2 && core::SoDigitos(t) ? t : QString::fromLatin1(padroes[i]);
}

// Reads eight cells in a row from de: document, street, number, complement, district, city code,
// city and state. With none filled the group is left out. With one filled the required ones are
// expected too, so a pick-up place with just a street refuses the note with "retirada/nro vazio".
void localOcx(EscritorNFeOcx& x, const char* grupo, const QStringList& c, int de)
{
    bool algum = false;
    for (int i = de; i < de + 8; ++i)
        algum = algum || !c.value(i).trimmed().isEmpty();
    if (!algum)
        return;
    x.abre(grupo);
    documentoOcx(x, c.value(de), true);
    x.texto("xLgr", c.value(de + 1));
    x.texto("nro", c.value(de + 2));
    x.opcional("xCpl", c.value(de + 3));
    x.texto("xBairro", c.value(de + 4));
    x.elemento("cMun", digitosOcx(c.value(de + 5)));
    x.texto("xMun", c.value(de + 6));
    x.texto("UF", c.value(de + 7), 2);
    x.fecha();
}

// Writes one NFref per document referred to, kind by kind. Cells hold lists read in parallel: the
// first list of a kind sets how many there are, and position i in the others belongs to the same
// document. A shorter list gives an empty element there.
void referenciasOcx(EscritorNFeOcx& x, const QStringList& ide)
{
    for (const QString& k : listaOcx(ide.value(13))) {
        x.abre("NFref");
        x.elemento("refNFe", digitosOcx(k));
        x.fecha();
    }
    const QStringList nfUf = listaOcx(ide.value(21));
    for (int i = 0; i < nfUf.size(); ++i) {
        x.abre("NFref");
        x.abre("refNF");
        x.elemento("cUF", nfUf.at(i).trimmed());
        x.elemento("AAMM", listaOcx(ide.value(22)).value(i).trimmed());
        x.elemento("CNPJ", digitosOcx(listaOcx(ide.value(23)).value(i)));
        x.elemento("mod", listaOcx(ide.value(24)).value(i).trimmed());
        x.elemento("serie", listaOcx(ide.value(25)).value(i).trimmed());
        x.elemento("nNF", listaOcx(ide.value(26)).value(i).trimmed());
        x.fecha();
        x.fecha();
    }
    const QStringList nfpUf = listaOcx(ide.value(27));
    for (int i = 0; i < nfpUf.size(); ++i) {
        x.abre("NFref");
        x.abre("refNFP");
        x.elemento("cUF", nfpUf.at(i).trimmed());
        x.elemento("AAMM", listaOcx(ide.value(28)).value(i).trimmed());
        documentoOcx(x, listaOcx(ide.value(29)).value(i), true);
        const QString ie = digitosOcx(listaOcx(ide.value(30)).value(i));
        // A rural producer's registration without digits is written as exempt instead of empty.
        x.elemento("IE", ie.isEmpty() ? QStringLiteral("ISENTO") : ie);
        x.elemento("mod", listaOcx(ide.value(31)).value(i).trimmed());
        x.elemento("serie", listaOcx(ide.value(32)).value(i).trimmed());
        x.elemento("nNF", listaOcx(ide.value(33)).value(i).trimmed());
        x.fecha();
        x.fecha();
    }
    for (const QString& k : listaOcx(ide.value(20))) {
        x.abre("NFref");
        x.elemento("refCTe", digitosOcx(k));
        x.fecha();
    }
    const QStringList ecfMod = listaOcx(ide.value(17));
    for (int i = 0; i < ecfMod.size(); ++i) {
        x.abre("NFref");
        x.abre("refECF");
        x.elemento("mod", ecfMod.at(i).trimmed());
        x.elemento("nECF", listaOcx(ide.value(18)).value(i).trimmed());
        x.elemento("nCOO", listaOcx(ide.value(19)).value(i).trimmed());
        x.fecha();
        x.fecha();
    }
}

// The substitution part of an ICMS group: cells 46 to 51.
void substituicaoOcx(EscritorNFeOcx& x, const DadosNFeControle& d, int i)
{
    // An empty mode refuses the note, so callers with optional substitution must test cell 46
    // before calling.
    x.texto("modBCST", d.det(46, i), 1);
    x.naoZero("pMVAST", d.det(47, i));
    // Left out when zero. In an ICMS30 group this is what makes fecha mark the item as having no
    // reduction.
    x.naoZero("pRedBCST", d.det(48, i));
    x.elemento("vBCST", decimalOcx(d.det(49, i), 2));
    // The rate goes out with the decimals the cell has; just an empty cell gets a default. The
    // amounts around it are brought to two decimals.
    x.elemento("pICMSST", d.det(50, i).trimmed().isEmpty() ? QStringLiteral("0.00") : d.det(50, i).trimmed());
    x.elemento("vICMSST", decimalOcx(d.det(51, i), 2));
}

// The two flags choose where the reduction goes, because the layout's order differs by group.
// Codes 20 and 70 need it before vBC, even as "0.00"; codes 90 and 900 take it after vBC and just
// when not zero; 00 and 10 have none.
void propriaOcx(EscritorNFeOcx& x, const DadosNFeControle& d, int i, bool reducao, bool reducaoOpcional)
{
    x.texto("modBC", d.det(19, i), 1);
    if (reducao && !reducaoOpcional)
        x.elemento("pRedBC", d.det(52, i).trimmed().isEmpty() ? QStringLiteral("0.00") : d.det(52, i).trimmed());
    x.elemento("vBC", decimalOcx(d.det(20, i), 2));
    if (reducaoOpcional)
        x.naoZero("pRedBC", d.det(52, i));
    x.elemento("pICMS", d.det(21, i).trimmed().isEmpty() ? QStringLiteral("0.00") : d.det(21, i).trimmed());
    x.elemento("vICMS", decimalOcx(d.det(22, i), 2));
}

// Filled means not blank: a cell with "0.00" counts as filled.
bool algumOcx(const DadosNFeControle& d, int i, std::initializer_list<int> celulas)
{
    for (int c : celulas)
        if (!d.det(c, i).trimmed().isEmpty())
            return true;
    return false;
}

// The item's ICMS group by its code (cell 18); an empty ICMS element when the
// code is none the layout knows (the edit after generation rebuilds it from
// the item's row, or refuses the note). Adds the exempted ICMS to desonerado.
void icmsOcx(EscritorNFeOcx& x, const DadosNFeControle& d, int i, core::Decimal& desonerado)
{
    const QString cst = d.det(18, i).trimmed();
    const QString orig = d.det(17, i).trimmed().isEmpty() ? QStringLiteral("0") : d.det(17, i).trimmed();
    // Leaves the group open so that the branch can add its own elements; each branch closes it
    // itself.
    auto grupo = [&](const char* nome, const char* campo) {
        x.abre(nome);
        x.elemento("orig", orig);
        x.elemento(campo, cst);
    };
    x.abre("ICMS");
    if (cst == u"00") {
        grupo("ICMS00", "CST");
        propriaOcx(x, d, i, false, false);
        x.fecha();
    } else if (cst == u"10") {
        grupo("ICMS10", "CST");
        propriaOcx(x, d, i, false, false);
        substituicaoOcx(x, d, i);
        x.fecha();
    } else if (cst == u"20") {
        grupo("ICMS20", "CST");
        propriaOcx(x, d, i, true, false);
        x.fecha();
    } else if (cst == u"30") {
        grupo("ICMS30", "CST");
        substituicaoOcx(x, d, i);
        x.fecha();
    } else if (cst == u"40" || cst == u"41" || cst == u"50") {
        // The three codes share one group and differ just in the CST written inside it.
        grupo("ICMS40", "CST");
        // The exempted amount comes from cell 22 and is written just when a reason is given.
        // Without a reason, a value in that cell is not written and does not enter the total.
        const QString motivo = d.det(85, i).trimmed();
        if (!motivo.isEmpty()) {
            const QString valor = decimalOcx(d.det(22, i), 2);
            x.elemento("vICMSDeson", valor);
            x.elemento("motDesICMS", motivo);
            // Adds the two-decimal text just written, not the raw cell, so that vICMSDeson in the
            // totals equals the sum over the items.
            desonerado += core::Decimal::leSql(valor).value_or(core::Decimal());
        }
        x.fecha();
    } else if (cst == u"51") {
        grupo("ICMS51", "CST");
        // Each element of this group depends on its own cell, and a missing one does not refuse
        // the note.
        x.opcional("modBC", d.det(19, i), 1);
        x.opcional("pRedBC", d.det(52, i));
        x.opcional("vBC", d.det(20, i));
        x.opcional("pICMS", d.det(21, i));
        x.opcional("vICMS", d.det(22, i));
        x.fecha();
    } else if (cst == u"60") {
        // The retained values go with the consumer's rate, which the item
        // does not carry: the group gives origin and code.
        grupo("ICMS60", "CST");
        x.fecha();
    } else if (cst == u"70") {
        grupo("ICMS70", "CST");
        propriaOcx(x, d, i, true, false);
        substituicaoOcx(x, d, i);
        x.fecha();
    } else if (cst == u"90") {
        grupo("ICMS90", "CST");
        // The own tax and the substitution are independent here, each switched on by its mode
        // cell.
        if (!d.det(19, i).trimmed().isEmpty())
            propriaOcx(x, d, i, true, true);
        if (!d.det(46, i).trimmed().isEmpty())
            substituicaoOcx(x, d, i);
        x.fecha();
    } else if (cst == u"101") {
        grupo("ICMSSN101", "CSOSN");
        x.elemento("pCredSN", d.det(77, i).trimmed().isEmpty() ? QStringLiteral("0.00") : d.det(77, i).trimmed());
        x.elemento("vCredICMSSN", decimalOcx(d.det(78, i), 2));
        x.fecha();
    } else if (cst == u"102" || cst == u"103" || cst == u"300" || cst == u"400") {
        grupo("ICMSSN102", "CSOSN");
        x.fecha();
    } else if (cst == u"201") {
        grupo("ICMSSN201", "CSOSN");
        substituicaoOcx(x, d, i);
        x.elemento("pCredSN", d.det(77, i).trimmed().isEmpty() ? QStringLiteral("0.00") : d.det(77, i).trimmed());
        x.elemento("vCredICMSSN", decimalOcx(d.det(78, i), 2));
        x.fecha();
    } else if (cst == u"202" || cst == u"203") {
        grupo("ICMSSN202", "CSOSN");
        substituicaoOcx(x, d, i);
        x.fecha();
    } else if (cst == u"500") {
        grupo("ICMSSN500", "CSOSN");
        x.fecha();
    } else if (cst == u"900") {
        grupo("ICMSSN900", "CSOSN");
        // The mode alone is not enough for this code: at least one of the base, rate, value or
        // reduction must be filled too. Otherwise propriaOcx would write a group of zeros.
        if (!d.det(19, i).trimmed().isEmpty() && algumOcx(d, i, {20, 21, 22, 52}))
            propriaOcx(x, d, i, true, true);
        if (!d.det(46, i).trimmed().isEmpty() && algumOcx(d, i, {47, 48, 49, 50, 51}))
            substituicaoOcx(x, d, i);
        if (algumOcx(d, i, {77, 78})) {
            x.elemento("pCredSN", d.det(77, i).trimmed().isEmpty() ? QStringLiteral("0.00") : d.det(77, i).trimmed());
            x.elemento("vCredICMSSN", decimalOcx(d.det(78, i), 2));
        }
        x.fecha();
    }
    // Closes ICMS itself. When no branch matched, it has no child and becomes "<ICMS/>", which
    // fecha records on the item for the edit.
    x.fecha();
}

void ipiOcx(EscritorNFeOcx& x, const DadosNFeControle& d, int i)
{
    const QString cst = d.det(23, i).trimmed();
    // An item without an IPI code has no IPI group at all, not even the framing code.
    if (cst.isEmpty())
        return;
    x.abre("IPI");
    x.texto("cEnq", d.det(91, i).trimmed().isEmpty() ? QStringLiteral("999") : d.det(91, i), 3);
    // These codes carry values; others go to the group that holds just the code.
    if (cst == u"00" || cst == u"49" || cst == u"50" || cst == u"99") {
        x.abre("IPITrib");
        x.elemento("CST", cst);
        // Tax per unit when the quantity or the unit value is filled, otherwise base and rate. The
        // layout takes one pair or the other, so both are never written.
        if (!d.det(102, i).trimmed().isEmpty() || !d.det(103, i).trimmed().isEmpty()) {
            x.elemento("qUnid", decimalOcx(d.det(103, i), 4));
            x.elemento("vUnid", decimalOcx(d.det(102, i), 4));
        } else {
            x.elemento("vBC", decimalOcx(d.det(24, i), 2));
            x.elemento("pIPI", decimalOcx(d.det(25, i), 4));
        }
        x.elemento("vIPI", decimalOcx(d.det(26, i), 2));
        x.fecha();
    } else {
        x.abre("IPINT");
        x.elemento("CST", cst);
        x.fecha();
    }
    x.fecha();
}

// The element names of PIS or COFINS.
struct NomesContribuicaoOcx {
    const char *grupo, *aliquota, *naoTributada, *outras, *percentual, *valor;
};
constexpr NomesContribuicaoOcx PisOcx = {"PIS", "PISAliq", "PISNT", "PISOutr", "pPIS", "vPIS"};
constexpr NomesContribuicaoOcx CofinsOcx = {"COFINS", "COFINSAliq", "COFINSNT", "COFINSOutr", "pCOFINS", "vCOFINS"};

// PIS (cells 31 to 34) or COFINS (35 to 38): the layout's group of the code.
void contribuicaoOcx(EscritorNFeOcx& x, const DadosNFeControle& d, int i, int de, const NomesContribuicaoOcx& n)
{
    // An item without a code is written as "99", with its values, since the layout requires both
    // contributions.
    const QString cst = d.det(de, i).trimmed().isEmpty() ? QStringLiteral("99") : d.det(de, i).trimmed();
    x.abre(n.grupo);
    // Codes 01 and 02 carry base, rate and value, and 04 to 09 just the code; the rest go to the
    // "Outr" group. So "04" gives PISNT and "49" gives PISOutr.
    if (cst == u"01" || cst == u"02") {
        x.abre(n.aliquota);
        x.elemento("CST", cst);
        x.elemento("vBC", decimalOcx(d.det(de + 1, i), 2));
        x.elemento(n.percentual, decimalOcx(d.det(de + 2, i), 2));
        x.elemento(n.valor, decimalOcx(d.det(de + 3, i), 2));
    } else if (cst.size() == 2 && cst.at(0) == u'0' && cst.at(1) >= u'4' && cst.at(1) <= u'9') {
        x.abre(n.naoTributada);
        x.elemento("CST", cst);
    } else {
        x.abre(n.outras);
        x.elemento("CST", cst);
        x.elemento("vBC", decimalOcx(d.det(de + 1, i), 2));
        x.elemento(n.percentual, decimalOcx(d.det(de + 2, i), 2));
        x.elemento(n.valor, decimalOcx(d.det(de + 3, i), 2));
    }
    x.fecha();
    x.fecha();
}

// Writes one det, product first and then taxes. The index counts from 0 while nItem and the
// refusal's number count from 1, so "det[3]" in a message is the item with nItem 3.
void itemOcx(EscritorNFeOcx& x, const DadosNFeControle& d, int i, core::Decimal& desonerado)
{
    x.contexto("det", i + 1);
    x.abre("det");
    x.atributo("nItem", QString::number(i + 1));
    x.abre("prod");
    x.texto("cProd", d.det(0, i));
    x.elemento("cEAN", gtinOcx(d.det(1, i)));
    x.texto("xProd", d.det(2, i), 120);
    // The CEST the generation marks in the NCM cell: NCM + "CEST" + code + "CEST".
    QString ncm = d.det(3, i).trimmed(), cest;
    // For "22030000CEST0302100CEST" the first mark is at 8: the rest after it loses its closing
    // mark and gives "0302100", and the part before it, "22030000", stays as the NCM.
    const qsizetype marca = ncm.indexOf(QLatin1String("CEST"));
    if (marca >= 0) {
        cest = ncm.mid(marca + 4);
        if (cest.endsWith(QLatin1String("CEST")))
            cest.chop(4);
        ncm = ncm.left(marca);
    }
    x.texto("NCM", digitosOcx(ncm), 8);
    if (!digitosOcx(cest).isEmpty())
        x.elemento("CEST", digitosOcx(cest));
    x.opcional("EXTIPI", d.det(4, i), 3);
    x.texto("CFOP", digitosOcx(d.det(5, i)), 4);
    x.texto("uCom", d.det(6, i), 6);
    // Quantities go out with four decimals, unit prices with ten and amounts with two.
    x.elemento("qCom", decimalOcx(d.det(7, i), 4));
    x.elemento("vUnCom", decimalOcx(d.det(8, i), 10));
    x.elemento("vProd", decimalOcx(d.det(9, i), 2));
    x.elemento("cEANTrib", gtinOcx(d.det(10, i)));
    x.texto("uTrib", d.det(11, i), 6);
    x.elemento("qTrib", decimalOcx(d.det(12, i), 4));
    x.elemento("vUnTrib", decimalOcx(d.det(13, i), 10));
    x.naoZero("vFrete", d.det(14, i));
    x.naoZero("vSeg", d.det(15, i));
    x.naoZero("vDesc", d.det(16, i));
    x.naoZero("vOutro", d.det(96, i));
    // Just an explicit "0" keeps the item out of the note's total; a blank cell counts it in.
    x.elemento("indTot", d.det(76, i).trimmed() == u"0" ? QStringLiteral("0") : QStringLiteral("1"));
    x.opcional("xPed", d.det(83, i), 15);
    x.opcional("nItemPed", digitosOcx(d.det(84, i)), 6);
    const QString anp = digitosOcx(d.det(92, i));
    // The fuel group exists for items with an ANP code. Its description is the product's own name,
    // cut to 95, and the state of consumption is then required.
    if (!anp.isEmpty()) {
        x.abre("comb");
        x.elemento("cProdANP", anp);
        x.texto("descANP", d.det(2, i), 95);
        x.texto("UFCons", d.det(95, i), 2);
        x.fecha();
    }
    x.fecha();
    x.abre("imposto");
    x.naoZero("vTotTrib", d.det(104, i));
    icmsOcx(x, d, i, desonerado);
    ipiOcx(x, d, i);
    // One filled cell is enough for the import group, and the other values then go out as "0.00".
    if (algumOcx(d, i, {27, 28, 29, 30})) {
        x.abre("II");
        x.elemento("vBC", decimalOcx(d.det(27, i), 2));
        x.elemento("vDespAdu", decimalOcx(d.det(28, i), 2));
        x.elemento("vII", decimalOcx(d.det(29, i), 2));
        x.elemento("vIOF", decimalOcx(d.det(30, i), 2));
        x.fecha();
    }
    contribuicaoOcx(x, d, i, 31, PisOcx);
    contribuicaoOcx(x, d, i, 35, CofinsOcx);
    // The destination-state share, as the edit after the control adds it.
    const DadosNFeControle::Partilha& p = d.partilha;
    // The base at the item's position decides on the whole group. Opening it also marks the item's
    // stretch of bytes, so the later edit can tell that the share is already there.
    if (!p.vBCUFDest.value(i).isEmpty()) {
        x.abre("ICMSUFDest");
        const std::pair<const char*, const QStringList*> campos[] = {
            {"vBCUFDest", &p.vBCUFDest},     {"pFCPUFDest", &p.pFCPUFDest},   {"pICMSUFDest", &p.pICMSUFDest},
            {"pICMSInter", &p.pICMSInter},   {"pICMSInterPart", &p.pICMSInterPart},
            {"vFCPUFDest", &p.vFCPUFDest},   {"vICMSUFDest", &p.vICMSUFDest}, {"vICMSUFRemet", &p.vICMSUFRemet}};
        // The eight lists may differ in length; a missing position gives an empty element instead
        // of reading past the list.
        for (const auto& [nome, celulas] : campos)
            x.elemento(nome, i < celulas->size() ? QStringView(celulas->at(i)) : QStringView());
        x.fecha();
    }
    x.fecha();
    x.fecha();
}

void transporteOcx(EscritorNFeOcx& x, const QStringList& t)
{
    x.contexto("transp");
    x.abre("transp");
    // "9" is the layout's code for a note without freight.
    x.elemento("modFrete", t.value(0).trimmed().isEmpty() ? QStringLiteral("9") : t.value(0).trimmed());
    bool transportadora = false;
    for (int c = 1; c <= 6; ++c)
        transportadora = transportadora || !t.value(c).trimmed().isEmpty();
    if (transportadora) {
        x.abre("transporta");
        documentoOcx(x, t.value(1), false);
        x.opcional("xNome", t.value(2));
        // The word for an exempt carrier would vanish if reduced to digits, so it is kept as it
        // is.
        const QString ie = t.value(3).trimmed();
        x.opcional("IE", ie == u"ISENTO" ? ie : digitosOcx(ie), 14);
        x.opcional("xEnder", t.value(4));
        x.opcional("xMun", t.value(5));
        x.opcional("UF", t.value(6), 2);
        x.fecha();
    }
    // The cut comes before the dash is removed, so "ABC-1234", eight characters long, keeps all
    // its digits and becomes "ABC1234".
    const QString placa = TextoLeiauteNFe(t.value(7), 8).remove(u'-').remove(u' ').toUpper();
    if (!placa.isEmpty()) {
        x.abre("veicTransp");
        x.elemento("placa", placa);
        x.opcional("UF", t.value(8), 2);
        x.opcional("RNTC", t.value(15), 20);
        x.fecha();
    }
    // Six parallel lists: quantity, kind, brand, numbering, net and gross weight. The longest one
    // sets the number of volumes, and missing positions read as empty.
    QList<QStringList> volumes;
    int quantos = 0;
    for (int c = 9; c <= 14; ++c) {
        volumes.append(listaOcx(t.value(c)));
        quantos = std::max(quantos, int(volumes.last().size()));
    }
    for (int v = 0; v < quantos; ++v) {
        // The count has to be whole: "2.7" gives "2". An unreadable text gives "0", written just
        // when the cell was filled.
        const QString qVol = digitosOcx(core::Decimal::leSql(volumes[0].value(v).trimmed())
                                            .value_or(core::Decimal())
                                            .parteInteira()
                                            .paraSql(0));
        const QString esp = TextoLeiauteNFe(volumes[1].value(v), 60), marca = TextoLeiauteNFe(volumes[2].value(v), 60),
                      nVol = TextoLeiauteNFe(volumes[3].value(v), 60);
        const QString pesoL = volumes[4].value(v).trimmed(), pesoB = volumes[5].value(v).trimmed();
        const bool temQtd = !volumes[0].value(v).trimmed().isEmpty();
        // An entry with nothing in it, such as a gap in the lists, gives no empty vol element.
        if (!temQtd && esp.isEmpty() && marca.isEmpty() && nVol.isEmpty() && pesoL.isEmpty() && pesoB.isEmpty())
            continue;
        x.abre("vol");
        if (temQtd)
            x.elemento("qVol", qVol);
        x.opcional("esp", esp);
        x.opcional("marca", marca);
        x.opcional("nVol", nVol);
        if (!pesoL.isEmpty())
            x.elemento("pesoL", decimalOcx(pesoL, 3));
        if (!pesoB.isEmpty())
            x.elemento("pesoB", decimalOcx(pesoB, 3));
        x.fecha();
    }
    x.fecha();
}

// Guards the weak pointer below, whose assignment and lock() may come from different threads and
// are not synchronised on their own.
std::mutex& travaEscritaNFeOcx()
{
    static std::mutex m;
    return m;
}

// Weak on purpose of lifetime: it does not keep a note's bytes in memory. Once the last owner lets
// the record go, a lookup finds nothing.
std::weak_ptr<EscritaNFeOcx>& ultimaEscritaNFeOcx()
{
    static std::weak_ptr<EscritaNFeOcx> e;
    return e;
}

} // namespace

// Replaces the earlier record, so an older note can no longer be looked up even if its generator
// still holds it.
void GuardaEscritaNFeOcx(const std::shared_ptr<EscritaNFeOcx>& escrita)
{
    const std::lock_guard<std::mutex> trava(travaEscritaNFeOcx());
    ultimaEscritaNFeOcx() = escrita;
}

// The returned pointer keeps the record alive for the caller after the lock is released. Paths are
// compared as exact text, so pass the form platform::caminho gives. A match speaks for the path
// alone; whether the file still holds those bytes is for the caller to compare.
std::shared_ptr<EscritaNFeOcx> EscritaNFeOcxDe(const QString& arquivo)
{
    const std::lock_guard<std::mutex> trava(travaEscritaNFeOcx());
    std::shared_ptr<EscritaNFeOcx> e = ultimaEscritaNFeOcx().lock();
    return e && e->arquivo == arquivo ? e : nullptr;
}

// Returns "OK" or a text starting with "Erro:". The key and the index of the last item must be set
// beforehand. Required texts are checked while writing, and nothing reaches the disk until the
// whole document is in memory without a refusal.
QString OCXNFe::GerarNFe(DadosNFeControle& d)
{
    // Dropped before any check, so that a refused generation does not leave this object holding
    // the record of an earlier note.
    m_escrita.reset();
    const QString destino = platform::caminho(ArquivoXml);
    const auto recusa = [](const QString& por) { return QStringLiteral("Erro: NF-e não gerada, ") + por; };
    if (ArquivoXml.trimmed().isEmpty())
        return recusa(QStringLiteral("arquivo de saída não informado"));
    // A file left by an earlier generation must never be taken for this one.
    if (QFile::exists(destino) && !QFile::remove(destino))
        return recusa(QStringLiteral("o arquivo anterior não pôde ser apagado: ") + destino);
    const QString chave = ChaveNFe.trimmed();
    // "NFe" and 44 digits make 47 characters; the bare key that GerarChave returns must have had
    // the prefix added.
    if (chave.size() != 47 || !chave.startsWith(QLatin1String("NFe")) || !core::SoDigitos(chave.mid(3)))
        return recusa(QStringLiteral("chave de acesso inválida: \"%1\"").arg(ChaveNFe));
    const int itens = d.itens();
    // The arrays and the index set by the caller must agree: three items go with a last index of
    // 2. A mismatch would otherwise lose items or write empty ones.
    if (itens < 1 || itens > DadosNFeControle::ItensMaximos || itens != int(IndiceUltimoItem) + 1)
        return recusa(QStringLiteral("%1 itens para o índice do último item %2").arg(itens).arg(IndiceUltimoItem));

    const QStringList& ide = d.VETOR_IDE;
    const QStringList& emi = d.VETOR_EMIT;
    const QStringList& dest = d.VETOR_DEST;
    const QStringList& tot = d.VETOR_TOTAL;
    // A size estimate that spares growth: ten items reserve 22192 bytes. A longer note still fits,
    // since the buffer grows.
    EscritorNFeOcx x(8192 + qsizetype(itens) * 1400);
    x.abre("NFe");
    x.atributo("xmlns", QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    x.abre("infNFe");
    x.atributo("versao", QStringLiteral("4.00"));
    x.atributo("Id", chave);

    x.contexto("ide");
    x.abre("ide");
    x.elemento("cUF", ide.value(0).trimmed().isEmpty() ? UnidadeFederadaCodigo.trimmed() : ide.value(0).trimmed());
    // The numeric code follows 35 digits of the key, after the three letters. Taking it from the
    // key, like the check digit below, keeps the fields equal to the Id.
    x.elemento("cNF", chave.mid(3 + 35, 8));
    x.texto("natOp", ide.value(2));
    x.elemento("mod", QStringLiteral("55"));
    x.elemento("serie", ide.value(5).trimmed());
    x.elemento("nNF", ide.value(6).trimmed());
    x.elemento("dhEmi", ide.value(7).trimmed());
    x.opcional("dhSaiEnt", ide.value(8));
    x.elemento("tpNF", ide.value(9).trimmed());
    x.elemento("idDest", ide.value(34).trimmed().isEmpty() ? QStringLiteral("1") : ide.value(34).trimmed());
    x.elemento("cMunFG", digitosOcx(ide.value(10)));
    x.elemento("tpImp", TipoDanfe.trimmed() == u"2" ? QStringLiteral("2") : QStringLiteral("1"));
    x.elemento("tpEmis", ide.value(11).trimmed());
    x.elemento("cDV", chave.right(1));
    // Anything but an explicit "1" goes out as homologation, so an unset environment cannot
    // produce a note with fiscal value.
    x.elemento("tpAmb", Ambiente.trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("2"));
    const QString finalidade = ide.value(12).trimmed();
    x.elemento("finNFe", finalidade);
    x.elemento("indFinal", ide.value(14).trimmed().isEmpty() ? QStringLiteral("1") : ide.value(14).trimmed());
    const QString presenca = ide.value(35).trimmed().isEmpty() ? QStringLiteral("1") : ide.value(35).trimmed();
    x.elemento("indPres", presenca);
    // Sales away from the shop name whether an intermediary took part: none does.
    if (presenca == u"2" || presenca == u"3" || presenca == u"4" || presenca == u"9")
        x.elemento("indIntermed", QStringLiteral("0"));
    x.elemento("procEmi", QStringLiteral("0"));
    x.texto("verProc", ide.value(36), 20);
    referenciasOcx(x, ide);
    x.fecha();

    x.contexto("emit");
    x.abre("emit");
    x.elemento("CNPJ", digitosOcx(CNPJ));
    x.texto("xNome", emi.value(0));
    x.opcional("xFant", emi.value(1));
    x.abre("enderEmit");
    x.texto("xLgr", emi.value(2));
    x.texto("nro", emi.value(3));
    x.opcional("xCpl", emi.value(4));
    x.texto("xBairro", emi.value(5));
    x.elemento("cMun", digitosOcx(emi.value(6)));
    x.texto("xMun", emi.value(7));
    x.texto("UF", UnidadeFederada, 2);
    x.elemento("CEP", digitosOcx(emi.value(8)));
    x.elemento("cPais", QStringLiteral("1058"));
    x.elemento("xPais", QStringLiteral("BRASIL"));
    x.opcional("fone", digitosOcx(emi.value(9)), 14);
    x.fecha();
    const QString ieEmit = emi.value(10).trimmed().toUpper() == u"ISENTO" ? QStringLiteral("ISENTO")
                                                                            : digitosOcx(emi.value(10));
    // Required: a registration that is neither the exempt word nor holds a digit refuses the note.
    x.texto("IE", ieEmit, 14);
    const QString im = TextoLeiauteNFe(emi.value(11), 15);
    // The layout takes the CNAE just together with the municipal registration, so without one the
    // CNAE is left out too.
    if (!im.isEmpty()) {
        x.elemento("IM", im);
        x.opcional("CNAE", digitosOcx(emi.value(12)), 7);
    }
    x.elemento("CRT", emi.value(14).trimmed().isEmpty() ? QStringLiteral("1") : emi.value(14).trimmed());
    x.fecha();

    x.contexto("dest");
    x.abre("dest");
    documentoOcx(x, dest.value(0), true);
    // In homologation the authority takes only its own text as the name.
    x.texto("xNome", Ambiente.trimmed() == u"1"
                         ? dest.value(1)
                         : QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    x.abre("enderDest");
    x.texto("xLgr", dest.value(2));
    x.texto("nro", dest.value(3).trimmed().isEmpty() ? QStringLiteral("S/N") : dest.value(3));
    x.opcional("xCpl", dest.value(4));
    x.texto("xBairro", dest.value(5));
    x.elemento("cMun", digitosOcx(dest.value(6)));
    x.texto("xMun", dest.value(7));
    x.texto("UF", dest.value(8), 2);
    x.opcional("CEP", digitosOcx(dest.value(9)), 8);
    x.opcional("cPais", digitosOcx(dest.value(10)), 4);
    x.opcional("xPais", dest.value(11));
    x.opcional("fone", digitosOcx(dest.value(12)), 14);
    x.fecha();
    // "9" stands for a buyer who is not a taxpayer. The state registration is written just for
    // "1", so a number in the cell is dropped for the other kinds.
    const QString indIe = dest.value(37).trimmed().isEmpty() ? QStringLiteral("9") : dest.value(37).trimmed();
    x.elemento("indIEDest", indIe);
    if (indIe == u"1")
        x.opcional("IE", digitosOcx(dest.value(13)), 14);
    x.fecha();
    x.contexto("retirada");
    // The two places use cells 21 to 28 and 29 to 36 of the same array, right before the taxpayer
    // indicator in 37.
    localOcx(x, "retirada", dest, 21);
    x.contexto("entrega");
    localOcx(x, "entrega", dest, 29);

    // Filled by the items as they are written, so they must come before the totals that print it.
    core::Decimal desonerado;
    for (int i = 0; i < itens; ++i)
        itemOcx(x, d, i, desonerado);

    x.contexto("total");
    x.abre("total");
    x.abre("ICMSTot");
    const auto total = [&](const char* nome, int celula) { x.elemento(nome, decimalOcx(tot.value(celula), 2)); };
    total("vBC", 0);
    total("vICMS", 1);
    x.elemento("vICMSDeson", desonerado.paraSql(2));
    // Summed from the share lists instead of read from a total cell; notes without a share get
    // zeros in the three elements.
    const SomasPartilhaNFe partilha = SomaPartilhaNFe(d);
    x.elemento("vFCPUFDest", partilha.fcp.paraSql(2));
    x.elemento("vICMSUFDest", partilha.destino.paraSql(2));
    x.elemento("vICMSUFRemet", partilha.remetente.paraSql(2));
    x.elemento("vFCP", QStringLiteral("0.00"));
    total("vBCST", 2);
    total("vST", 3);
    x.elemento("vFCPST", QStringLiteral("0.00"));
    x.elemento("vFCPSTRet", QStringLiteral("0.00"));
    total("vProd", 4);
    total("vFrete", 5);
    total("vSeg", 6);
    total("vDesc", 7);
    total("vII", 8);
    total("vIPI", 9);
    x.elemento("vIPIDevol", QStringLiteral("0.00"));
    total("vPIS", 10);
    total("vCOFINS", 11);
    total("vOutro", 12);
    total("vNF", 13);
    x.naoZero("vTotTrib", decimalOcx(tot.value(26), 2));
    x.fecha();
    x.fecha();

    transporteOcx(x, d.VETOR_TRANSP);

    x.contexto("cobr");
    const QString nFat = TextoLeiauteNFe(d.VETOR_COBR.value(0).value(0), 60);
    // ULTIMA_DUPLICATA is an index, negative when there are no instalments. An invoice number or
    // one instalment is enough for the group.
    if (!nFat.isEmpty() || d.ULTIMA_DUPLICATA >= 0) {
        x.abre("cobr");
        x.abre("fat");
        x.opcional("nFat", nFat);
        x.elemento("vOrig", decimalOcx(d.VETOR_COBR.value(1).value(0), 2));
        x.elemento("vDesc", QStringLiteral("0.00"));
        x.elemento("vLiq", decimalOcx(d.VETOR_COBR.value(2).value(0), 2));
        x.fecha();
        for (int k = 0; k <= d.ULTIMA_DUPLICATA && k < DadosNFeControle::DuplicatasMaximas; ++k) {
            x.abre("dup");
            // Instalments are numbered by position with three digits, "001" first, whatever number
            // the arrays hold.
            x.elemento("nDup", QStringLiteral("%1").arg(k + 1, 3, 10, QLatin1Char('0')));
            x.elemento("dVenc", d.VETOR_COBR.value(4).value(k).trimmed());
            x.elemento("vDup", decimalOcx(d.VETOR_COBR.value(5).value(k), 2));
            x.fecha();
        }
        x.fecha();
    }

    x.contexto("pag");
    x.abre("pag");
    x.abre("detPag");
    const QString forma = ide.value(3).trimmed();
    // Adjustment and return notes carry no payment, which the layout expresses as type "90" with a
    // zero amount.
    if (finalidade == u"3" || finalidade == u"4") {
        x.elemento("tPag", QStringLiteral("90"));
        x.elemento("vPag", QStringLiteral("0.00"));
    } else {
        if (forma == u"0" || forma == u"1")
            x.elemento("indPag", forma);
        const QString tipo = tipoPagamentoOcx(forma);
        x.elemento("tPag", tipo);
        // The type for other means needs a description beside it.
        if (tipo == u"99")
            x.elemento("xPag", QStringLiteral("Outros"));
        // The same cell as vNF above, so the payment equals the note's total.
        x.elemento("vPag", decimalOcx(tot.value(13), 2));
    }
    x.fecha();
    x.fecha();

    x.contexto("infAdic");
    // Cleaned before the test, so texts of mere blanks do not open an empty group.
    const QString fisco = TextoLeiauteNFe(d.VETOR_INFADIC.value(0), 2000),
                  complementar = TextoLeiauteNFe(d.VETOR_INFADIC.value(1), 5000);
    if (!fisco.isEmpty() || !complementar.isEmpty()) {
        x.abre("infAdic");
        x.opcional("infAdFisco", fisco, 2000);
        x.opcional("infCpl", complementar, 5000);
        x.fecha();
    }
    x.fecha();
    x.fecha();
    // The first refusal found in any group ends the generation here, before a file is created.
    if (!x.erro().isEmpty())
        return recusa(x.erro());

    const QByteArray conteudo = x.conteudo();
    // Written in place: the path holds no earlier file (deleted above) and the
    // note goes on only after the edit that follows has replaced this file
    // whole and flushed it; a file that could not be written whole is removed.
    QFile arquivo(destino);
    // The steps stop at the first that fails, and a short write counts as a failure.
    const bool gravado = !conteudo.isEmpty() && QDir().mkpath(QFileInfo(destino).absolutePath())
        && arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) && arquivo.write(conteudo) == conteudo.size()
        && arquivo.flush();
    arquivo.close();
    // The error is read after closing, because closing can still fail to write what was buffered.
    if (!gravado || arquivo.error() != QFileDevice::NoError) {
        QFile::remove(destino);
        return recusa(QStringLiteral("o arquivo não pôde ser gravado: ") + destino);
    }
    // Kept for the edit that follows, which uses it while the file still
    // holds these bytes.
    auto escrita = std::make_shared<EscritaNFeOcx>();
    // The positions count from the start of conteudo, so they hold just with the same bytes, kept
    // below as gravado.
    escrita->trechos = x.soltaTrechos(escrita->dets);
    escrita->arquivo = destino;
    escrita->gravado = conteudo;
    // This member is the owner that keeps the record alive; the shared pointer behind
    // GuardaEscritaNFeOcx is weak.
    m_escrita = escrita;
    GuardaEscritaNFeOcx(m_escrita);
    return QStringLiteral("OK");
}

} // namespace nfe_legacy::transmission
