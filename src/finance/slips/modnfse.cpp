/*
 * Turns the fields held in RPS() into SOAP envelopes for the invoice service and posts them. One
 * ordered table gives both the element names and the rule that formats each, so name lists and
 * messages stay in step. A caller fills RPS(), builds a text with a MontaXml function and hands it
 * to the matching Post function, which goes through postaNfse(). The fields, the answer text and
 * the failure reason live in function-local statics, so one invoice's values reach the next unless
 * limpa() runs between them.
 */
#include "modnfse.h"

#include "core/configura.h"
#include "platform/http.h"
#include "platform/interaction.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace finance::slips {
namespace {

enum class RegraNfse { Texto, Corte, Documento, NumeroRps, DigitosCep, DigitosFone, Data, Valor, ValorOuZero, Codigo };

struct ElementoNfse {
    QString nome;
    RegraNfse regra;
    // Read only under the Corte rule, as the longest length in characters; an entry with that rule
    // and no length would come out empty.
    int corte = 0;
};

QList<ElementoNfse> elementosEnvNfe()
{
    using R = RegraNfse;
    // The order here is the order on the wire, and cabecaNfse() takes the first five entries for
    // the query and the cancellation, so an insertion before "cnpj" changes those messages too.
    // Each name is also the key looked up in RPS().
    QList<ElementoNfse> l {
        {"usuario", R::Texto},   {"pass", R::Texto},       {"prf", R::Documento},    {"usr", R::Documento},
        {"ctr", R::NumeroRps},   {"cnpj", R::Documento},   {"cnpjn", R::Corte, 60},  {"ie", R::Corte, 20},
        {"im", R::Corte, 15},    {"lgr", R::Corte, 60},    {"num", R::Corte, 6},     {"cpl", R::Corte, 20},
        {"bai", R::Corte, 40},   {"cid", R::Corte, 40},    {"est", R::Texto},        {"cep", R::DigitosCep},
        {"fon", R::DigitosFone}, {"mail", R::Corte, 50},   {"dat", R::Data},
    };
    for (int i = 1; i <= 6; ++i)
        l << ElementoNfse {QStringLiteral("f%1n").arg(i), R::Corte, 15} << ElementoNfse {QStringLiteral("f%1d").arg(i), R::Data}
          << ElementoNfse {QStringLiteral("f%1v").arg(i), R::Valor};
    const auto serie = [&l](const char* prefixo, int de, int ate, RegraNfse regra) {
        for (int i = de; i <= ate; ++i)
            l << ElementoNfse {QString::fromLatin1(prefixo) + QString::number(i), regra};
    };
    serie("item", 1, 3, R::Codigo);
    // Kept apart from aliq2 and aliq3 because a blank aliq1 goes out as "0.00", while the other
    // two stay empty.
    l << ElementoNfse {"aliq1", R::ValorOuZero};
    serie("aliq", 2, 3, R::Valor);
    serie("val", 1, 3, R::Valor);
    l << ElementoNfse {"loc", R::Texto} << ElementoNfse {"ret", R::Corte, 720} << ElementoNfse {"txt", R::Corte, 720};
    for (const char* n : {"val", "valtrib", "iss", "issret"})
        l << ElementoNfse {QString::fromLatin1(n), R::ValorOuZero};
    for (const char* n : {"desci", "desco", "binss", "birrf", "bcsll", "bpis", "bcofins", "ainss", "airrf", "acsll",
                          "apis", "acofins", "inss", "irrf", "csll", "pis", "cofins"})
        l << ElementoNfse {QString::fromLatin1(n), R::Valor};
    serie("item", 4, 8, R::Codigo);
    serie("aliq", 4, 8, R::Valor);
    serie("val", 4, 8, R::Valor);
    serie("iteser", 1, 8, R::Codigo);
    serie("alqser", 1, 8, R::Valor);
    serie("valser", 1, 8, R::Valor);
    l << ElementoNfse {"paisest", R::Corte, 720} << ElementoNfse {"ssrecbr", R::Valor}
      << ElementoNfse {"ssanexo", R::Corte, 720} << ElementoNfse {"ssdtini", R::Data};
    return l;
}

const QList<ElementoNfse>& tabelaEnvNfe()
{
    static const QList<ElementoNfse> t = elementosEnvNfe();
    return t;
}

QStringList nomesNfse(const QList<ElementoNfse>& l)
{
    QStringList n;
    for (const ElementoNfse& e : l)
        n << e.nome;
    return n;
}

// The five elements the query and the cancellation share with the issue.
QList<ElementoNfse> cabecaNfse() { return tabelaEnvNfe().mid(0, 5); }

// Characters an XML 1.0 text cannot hold (control characters but tab, line
// feed and carriage return, lone surrogates, U+FFFE and U+FFFF) dropped.
QString soXmlValido(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    // A high surrogate followed by a low one is copied as a pair and the index steps over both, so
    // a surrogate that reaches the test below stands alone and is dropped.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            r += c;
            r += texto.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D))
            continue;
        r += c;
    }
    return r;
}

// The first n characters (a character outside the basic plane counts as one).
QString primeirosNfse(const QString& texto, int n)
{
    // i counts UTF-16 units and contados counts characters, so a surrogate pair is never cut in
    // half. With n = 2 and a text of "a", one pair and "b", i goes 0, 1, 3 and the first three
    // units are kept.
    qsizetype i = 0;
    for (int contados = 0; i < texto.size() && contados < n; ++contados)
        i += (texto.at(i).isHighSurrogate() && i + 1 < texto.size()) ? 2 : 1;
    return texto.left(i);
}

bool emBrancoNfse(const QString& t) { return t.trimmed().isEmpty(); }

bool soDigitosNfse(const QString& t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString semCaracteresNfse(QString t, QStringView lista)
{
    for (QChar c : lista)
        t.remove(c);
    return t;
}

QString documentoNfse(const QString& campo)
{
    // The length left after removing the punctuation picks the mask: 12345678901 gives
    // 123.456.789-01, and 12345678000195 gives 12.345.678/0001-95. Another length, or a letter or
    // space left inside, gives an empty text rather than a half-formatted number.
    const QString d = semCaracteresNfse(campo, u"./-");
    if (d.size() == 11 && soDigitosNfse(d))
        return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    if (d.size() == 14 && soDigitosNfse(d))
        return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
    return {};
}

QString numeroRpsNfse(const QString& campo)
{
    // Leading spaces go first so that they do not take up places in the eight: " 123" gives
    // "00000123". A longer number keeps its last eight characters, "1234567890" giving "34567890".
    QString t = campo;
    while (t.startsWith(u' '))
        t.remove(0, 1);
    return t.size() > 8 ? t.right(8) : t.rightJustified(8, u'0');
}

QString dataNfse(const QString& campo)
{
    if (emBrancoNfse(campo))
        return {};
    // Separators are removed and put back at fixed places, so "05-03-2024" and "05032024" both
    // give "05/03/2024". The day has to come first, as the parts are not reordered; a text of
    // another length goes out without separators.
    const QString d = semCaracteresNfse(campo, u"/-");
    if (d.size() == 8)
        return d.left(2) + u'/' + d.mid(2, 2) + u'/' + d.mid(4, 4);
    return d;
}

QString valorNfse(const QString& campo, bool zero)
{
    if (emBrancoNfse(campo))
        return zero ? QStringLiteral("0.00") : QString();
    // A dot with no comma is taken as the decimal mark already, so "12.50" passes unchanged.
    // Otherwise dots count as thousands marks and must go before the comma turns into a dot:
    // "1.234,56" gives "1234.56".
    if (campo.contains(u'.') && !campo.contains(u','))
        return campo;
    QString t = campo;
    t.remove(u'.');
    t.replace(u',', u'.');
    return t;
}

QString codigoNfse(const QString& campo)
{
    if (emBrancoNfse(campo))
        return {};
    // The code is brought to four characters before the dot goes in: "1.05" becomes "105", "0105"
    // and then "01.05". A longer one keeps its last four.
    QString t = semCaracteresNfse(campo, u",-.");
    t = t.size() > 4 ? t.right(4) : t.rightJustified(4, u'0');
    return t.left(2) + u'.' + t.mid(2, 2);
}

QString formataNfse(const ElementoNfse& e, const QString& campo)
{
    switch (e.regra) {
    case RegraNfse::Texto:
        return campo;
    case RegraNfse::Corte:
        return primeirosNfse(campo, e.corte);
    case RegraNfse::Documento:
        return documentoNfse(campo);
    case RegraNfse::NumeroRps:
        return numeroRpsNfse(campo);
    case RegraNfse::DigitosCep:
        return semCaracteresNfse(campo, u".-");
    case RegraNfse::DigitosFone:
        return semCaracteresNfse(campo, u"()- ");
    case RegraNfse::Data:
        return dataNfse(campo);
    case RegraNfse::Valor:
        return valorNfse(campo, false);
    case RegraNfse::ValorOuZero:
        return valorNfse(campo, true);
    case RegraNfse::Codigo:
        return codigoNfse(campo);
    }
    return campo;
}

QString textoXml(const QString& t)
{
    // Three characters are enough, since values go out as element content and not inside
    // attributes. Working one character at a time keeps the ampersand of an inserted entity from
    // being escaped again.
    QString r;
    r.reserve(t.size());
    for (QChar c : t) {
        if (c == u'&')
            r += QStringLiteral("&amp;");
        else if (c == u'<')
            r += QStringLiteral("&lt;");
        else if (c == u'>')
            r += QStringLiteral("&gt;");
        else
            r += c;
    }
    return r;
}

struct LinhaNfse {
    QString nome;
    QString valor;
};

// Names go into the tags as they are, so they must be valid XML names; the values are escaped. The
// three operations share the ns1 namespace "EnvNfe".
QString montaNfse(const QString& operacao, const QList<LinhaNfse>& linhas)
{
    QStringList t;
    t << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
      << QStringLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                        "xmlns:ns1=\"EnvNfe\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                        "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">")
      << QStringLiteral("<SOAP-ENV:Body>") << QStringLiteral("<ns1:") + operacao + u'>';
    for (const LinhaNfse& l : linhas)
        t << u'<' + l.nome + QStringLiteral(" xsi:type=\"xsd:string\">") + textoXml(l.valor) + QStringLiteral("</")
                 + l.nome + u'>';
    t << QStringLiteral("</ns1:") + operacao + u'>' << QStringLiteral("</SOAP-ENV:Body>")
      << QStringLiteral("</SOAP-ENV:Envelope>");
    return t.join(QStringLiteral("\r\n"));
}

QList<LinhaNfse> linhasDe(const QList<ElementoNfse>& elementos)
{
    // A field never set still sends its element, formatted from an empty text: "ctr" gives
    // "00000000" and "iss" gives "0.00". Invalid characters are dropped before formatting, so the
    // cut lengths count just the characters that go out.
    QList<LinhaNfse> l;
    for (const ElementoNfse& e : elementos)
        l << LinhaNfse {e.nome, formataNfse(e, soXmlValido(RPS().valor(e.nome)))};
    return l;
}

QString& motivoFalha()
{
    static QString m;
    return m;
}

QString servidorNfse() { return core::LeConfigura(QStringLiteral("CONF_NFSE_SERVIDOR")).trimmed(); }

// The post of one operation; the answer's text when it went through.
std::optional<QString> postaNfse(const char* caminho, const QString& requisicao, QWidget* parent)
{
    motivoFalha().clear();
    const QString servidor = servidorNfse();
    QString motivo;
    QString resposta;
    if (servidor.isEmpty()) {
        motivo = QStringLiteral("o endereço do serviço de NFS-e não está configurado");
    } else {
        // The checks run from no answer, to status, to size, and the first that fails gives the
        // reason; the body is decoded only after they pass.
        const platform::RespostaHttp r =
            platform::PostHttp(platform::JuntaUrl(servidor, QString::fromLatin1(caminho)), requisicao.toUtf8(),
                               {"Content-Type: text/xml; charset=UTF-8", "SOAPAction;"});
        if (!r.respondeu)
            motivo = QStringLiteral("o serviço de NFS-e não respondeu (%1)").arg(r.erro);
        else if (r.status < 200 || r.status > 299)
            motivo = QStringLiteral("o serviço de NFS-e respondeu com o código %1").arg(r.status);
        else if (r.corpo.size() > TamanhoMaximoRespostaNfse)
            motivo = QStringLiteral("a resposta do serviço de NFS-e tem %1 bytes, mais do que os %2 aceitos")
                         .arg(r.corpo.size())
                         .arg(TamanhoMaximoRespostaNfse);
        else
            resposta = QString::fromUtf8(r.corpo);
    }
    if (!motivo.isEmpty()) {
        motivoFalha() = motivo;
        platform::aviso(parent, QStringLiteral("erro"), platform::Icon::None);
        return std::nullopt;
    }
    return resposta;
}

} // namespace

void CamposRps::limpa()
{
    auto senha = m_campos.find(QStringLiteral("pass"));
    // Overwritten before clear(), which would release the memory with the password still in it.
    if (senha != m_campos.end())
        senha->fill(u'\0');
    m_campos.clear();
}

CamposRps& RPS()
{
    static CamposRps campos;
    return campos;
}

QString& RespostaNfse()
{
    static QString resposta;
    return resposta;
}

const QString& MotivoFalhaNfse() { return motivoFalha(); }

const QStringList& ElementosEnvNfe()
{
    static const QStringList n = nomesNfse(tabelaEnvNfe());
    return n;
}

const QStringList& ElementosConsultaNfe()
{
    static const QStringList n = nomesNfse(cabecaNfse()) << QStringLiteral("tipo");
    return n;
}

const QStringList& ElementosCancelaNfe()
{
    static const QStringList n = ElementosConsultaNfe() + QStringList {QStringLiteral("obs")};
    return n;
}

QString MontaXmlEnvNfe() { return montaNfse(QStringLiteral("EnvNfe"), linhasDe(tabelaEnvNfe())); }

QString MontaXmlConsultaNfe()
{
    QList<LinhaNfse> l = linhasDe(cabecaNfse());
    l << LinhaNfse {QStringLiteral("tipo"), soXmlValido(RPS().valor(QStringLiteral("usuario")))};
    return montaNfse(QStringLiteral("ConsultaNfe"), l);
}

QString MontaXmlCancelaNfe()
{
    QList<LinhaNfse> l = linhasDe(cabecaNfse());
    const QString usuario = soXmlValido(RPS().valor(QStringLiteral("usuario")));
    l << LinhaNfse {QStringLiteral("tipo"), usuario} << LinhaNfse {QStringLiteral("obs"), usuario};
    return montaNfse(QStringLiteral("CancelaNfe"), l);
}

bool PostEnvNfe(const QString& requisicao, QWidget* parent)
{
    const std::optional<QString> r = postaNfse(CaminhoEnvNfe, requisicao, parent);
    if (r)
        RespostaNfse() = *r;
    return r.has_value();
}

bool PostConsultaNfe(const QString& requisicao, QWidget* parent)
{
    const std::optional<QString> r = postaNfse(CaminhoConsultaNfe, requisicao, parent);
    if (r)
        RespostaNfse() = LinkVisualizacaoNfse(servidorNfse(), *r);
    return r.has_value();
}

bool PostCancelaNfe(const QString& requisicao, QWidget* parent)
{
    // The answer's text is dropped, so RespostaNfse() still holds what an earlier post left there.
    return postaNfse(CaminhoCancelaNfe, requisicao, parent).has_value();
}

QString LinkVisualizacaoNfse(const QString& servidor, const QString& resposta)
{
    // The scheme and the final slashes are dropped so that the marker matches the link in the
    // answer whatever scheme it is written with.
    QString host = servidor.trimmed();
    const qsizetype esquema = host.indexOf(QStringLiteral("://"));
    if (esquema >= 0)
        host = host.mid(esquema + 3);
    while (host.endsWith(u'/'))
        host.chop(1);
    // The answer is searched as raw XML, where the ampersand of the link is written as an entity;
    // the returned link is built from PaginaVisualizacaoNfse, with a plain one. An answer holding
    // the marker, then AB12 and the closing okk tag, gives the view page followed by AB12.
    const QString marcador = host + QStringLiteral("/issqn/nfea/index.php?lv=prn&amp;k=");
    const qsizetype i = resposta.indexOf(marcador);
    QString chave;
    if (i >= 0) {
        chave = resposta.mid(i + marcador.size());
        const qsizetype fim = chave.indexOf(QStringLiteral("</okk>"));
        if (fim > 0)
            chave = chave.left(fim);
    }
    return platform::JuntaUrl(servidor, QString::fromLatin1(PaginaVisualizacaoNfse)) + chave;
}

} // namespace finance::slips
