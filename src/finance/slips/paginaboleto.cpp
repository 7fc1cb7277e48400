/*
 * Fetches a slip page over HTTP, shows it as rich text and prints what is shown. navega() resets
 * the state, loads and decodes the page and hands it to the text document, which asks
 * loadResource() for the pictures. m_carregada, m_html and m_erro describe the last load, and
 * contemTexto() and imprime() rely on them.
 */
#include "paginaboleto.h"

#include "platform/http.h"
#include "widgets/impressaotexto.h"
#include "widgets/impressoras.h"

#include <QTextDocument>
#include <QUrl>

#include <memory>

namespace finance::slips {
namespace {
// The answer's text as the page declares it: UTF-8 unless it says otherwise.
QString textoDaPagina(const QByteArray& corpo)
{
    const QByteArray inicio = corpo.left(1024).toLower();
    if (inicio.contains("charset=iso-8859-1") || inicio.contains("charset=windows-1252"))
        return QString::fromLatin1(corpo);
    return QString::fromUtf8(corpo);
}
} // namespace

PaginaBoleto::PaginaBoleto(QWidget* parent) : QTextBrowser(parent)
{
    // A click on a link must not replace the page, because that would bypass navega() and leave
    // m_html describing another one.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
}

bool PaginaBoleto::navega(const QString& endereco, bool paraImprimir)
{
    m_endereco = endereco;
    m_carregada = false;
    m_erro.clear();
    m_html.clear();
    const platform::RespostaHttp r =
        platform::GetHttp(endereco, paraImprimir ? QList<QByteArray> {"X-Fila-Impressao: 1"} : QList<QByteArray> {});
    if (!r.respondeu)
        m_erro = tr("o servidor de boletos não respondeu (%1)").arg(r.erro);
    else if (r.status != 200)
        m_erro = tr("o servidor de boletos respondeu com o código %1").arg(r.status);
    else if (r.corpo.size() > TamanhoMaximo)
        m_erro = tr("a página do boleto tem %1 bytes, mais do que os %2 aceitos").arg(r.corpo.size()).arg(TamanhoMaximo);
    if (m_erro.isEmpty()) {
        m_html = textoDaPagina(r.corpo);
        m_carregada = true;
        // Set before the markup, because loadResource() resolves relative picture names against
        // it.
        document()->setBaseUrl(QUrl(endereco));
        setHtml(m_html);
    } else {
        setPlainText(tr("Não foi possível abrir a página do boleto: %1.").arg(m_erro));
    }
    // Sent after a failed load too, so a slot has to look at carregada() before using the page.
    emit paginaCompleta();
    return m_carregada;
}

bool PaginaBoleto::atualiza(bool paraImprimir) { return navega(m_endereco, paraImprimir); }

bool PaginaBoleto::contemTexto(const QString& texto) const { return m_carregada && m_html.contains(texto); }

bool PaginaBoleto::imprime(QString& erro)
{
    if (!m_carregada) {
        erro = m_erro.isEmpty() ? tr("nenhuma página do boleto foi aberta") : m_erro;
        return false;
    }
    const QString impressora = core::impressoraAtual();
    std::unique_ptr<core::TrabalhoImpressao> trabalho =
        core::canalTexto().inicia(impressora, QStringLiteral("Boleto"), erro);
    if (!trabalho)
        return false;
    trabalho->documento(*document());
    return trabalho->termina(erro);
}

QVariant PaginaBoleto::loadResource(int type, const QUrl& nome)
{
    // Just pictures over http or https are fetched; style sheets and other kinds give an empty
    // value. A picture that fails leaves m_erro alone, so the page still counts as loaded.
    if (type != QTextDocument::ImageResource)
        return {};
    const QUrl url = document()->baseUrl().resolved(nome);
    if (url.scheme() != u"http" && url.scheme() != u"https")
        return {};
    const platform::RespostaHttp r = platform::GetHttp(url.toString());
    if (!r.respondeu || r.status != 200 || r.corpo.size() > TamanhoMaximo)
        return {};
    return r.corpo;
}

} // namespace finance::slips
