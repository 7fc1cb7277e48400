/*
 * Signs an NF-e XML, checks an XML against a schema and wraps one signed note into a lot ready to
 * send. AssinarXml writes the signed file under PathPrincipal and returns its path, which can then
 * go to GerarLote; the lot's path in turn suits EnviarLote. The helpers at the top do the bounded
 * read, the write that replaces a file in one step, and the removal of an XML declaration.
 * AssinarXml and ValidarXml report a failure as text after "Erro: ", while GerarLote returns an
 * empty string.
 */
#include "nfe_legacy/transmission/ocxnfe.h"

#include "nfe_legacy/transmission/assinaturanfe.h"
#include "nfe_legacy/transmission/registronfe.h"

#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace nfe_legacy::transmission {
namespace {

const QString ERRO_ASSINATURA = QStringLiteral("Erro: ");

// Failure is told through erro alone: an empty file also gives empty bytes but leaves erro
// untouched, so callers must pass erro empty and test it, not the result.
QByteArray leArquivoOcx(const QString& caminho, QString& erro)
{
    QFile f(platform::caminho(caminho));
    if (caminho.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("O arquivo %1 não pôde ser aberto.").arg(QFileInfo(platform::caminho(caminho)).fileName());
        return {};
    }
    // A note is a few hundred kilobytes; anything past this is no note.
    constexpr qint64 MAXIMO = 64 * 1024 * 1024;
    if (f.size() > MAXIMO) {
        erro = QStringLiteral("O arquivo %1 é grande demais.").arg(QFileInfo(platform::caminho(caminho)).fileName());
        return {};
    }
    return f.readAll();
}

// QSaveFile writes to a temporary file and replaces the target at commit, so a short write leaves
// a former file as it was. A folder that mkpath could not make shows up as a failed open.
bool gravaArquivoOcx(const QString& caminhoWindows, const QByteArray& conteudo, QString& erro)
{
    const QString destino = platform::caminho(caminhoWindows);
    QDir().mkpath(QFileInfo(destino).absolutePath());
    QSaveFile s(destino);
    if (!s.open(QIODevice::WriteOnly) || s.write(conteudo) != conteudo.size() || !s.commit()) {
        erro = QStringLiteral("O arquivo %1 não pôde ser gravado.").arg(QFileInfo(destino).fileName());
        return false;
    }
    return true;
}

// The element's bytes as the file holds them, without the XML declaration
// (so that a signature stays as it was signed).
QByteArray semDeclaracaoXml(QByteArray xml)
{
    if (xml.startsWith("\xEF\xBB\xBF"))
        xml.remove(0, 3);
    xml = xml.trimmed();
    if (xml.startsWith("<?xml")) {
        // A declaration that never closes gives an empty result, which GerarLote then refuses
        // because it does not start with an NFe element.
        const qsizetype fim = xml.indexOf("?>");
        xml = fim < 0 ? QByteArray() : xml.mid(fim + 2).trimmed();
    }
    return xml;
}

} // namespace

QString OCXNFe::AssinarXml(const QString& caminho, const QString& elemento)
{
    QString erro;
    const QByteArray xml = leArquivoOcx(caminho, erro);
    if (!erro.isEmpty())
        return ERRO_ASSINATURA + erro;
    const QString cnpj = CNPJ.trimmed().isEmpty() ? LeRegistroNfe(registronfe::Cnpj) : CNPJ;
    LeituraCertificadoEmitente lido = CarregaCertificadoEmitente(cnpj);
    if (!lido.certificado)
        return ERRO_ASSINATURA + lido.erro;
    const XmlAssinado assinado = AssinaElementoXml(xml, elemento, *lido.certificado);
    // The password is overwritten as soon as signing is over and before the error check, so both
    // outcomes pass here; the certificate must not be used after this.
    lido.certificado->senha.fill(QChar(u'\0'));
    if (!assinado.erro.isEmpty())
        return ERRO_ASSINATURA + assinado.erro;
    // The file is named by the id, which reaches a path: it must be a key.
    static const QRegularExpression chave(QStringLiteral("^NFe\\d{44}$"));
    if (!chave.match(assinado.id).hasMatch())
        return ERRO_ASSINATURA + QStringLiteral("O atributo Id do elemento %1 não é uma chave de acesso.").arg(elemento);
    const QString raiz = LeRegistroNfe(registronfe::PathPrincipal).trimmed();
    if (raiz.isEmpty())
        return ERRO_ASSINATURA + QStringLiteral("A pasta principal da NFe (PathPrincipal) não está no registro.");
    const QString destino = raiz + QStringLiteral("\\nfe\\arquivos\\assinado\\")
                            + assinado.id + QStringLiteral("-assinado.xml");
    if (!gravaArquivoOcx(destino, assinado.xml, erro))
        return ERRO_ASSINATURA + erro;
    return platform::caminho(destino);
}

QString OCXNFe::ValidarXml(const QString& caminho, const QString& esquema, bool)
{
    QString erro;
    const QByteArray xml = leArquivoOcx(caminho, erro);
    if (!erro.isEmpty())
        return ERRO_ASSINATURA + erro;
    const QStringList erros = ErrosDeEsquema(xml, ArquivoEsquemaNfe(esquema));
    return erros.isEmpty() ? QStringLiteral("OK") : ERRO_ASSINATURA + erros.join(u'\n');
}

QString OCXNFe::GerarLote(const QString& caminhoAssinado, const QString& numeroLote)
{
    // Up to 15 digits fit in the 64-bit number used below; the zero test also refuses texts such
    // as 000.
    static const QRegularExpression numero(QStringLiteral("^\\d{1,15}$"));
    const QString lote = numeroLote.trimmed();
    if (!numero.match(lote).hasMatch() || lote.toULongLong() == 0)
        return {};
    QString erro;
    const QByteArray nota = semDeclaracaoXml(leArquivoOcx(caminhoAssinado, erro));
    // Only the declaration was cut, so a note with a comment before its NFe element is refused.
    if (!erro.isEmpty() || !MotivoXmlRecusado(nota).isEmpty() || !nota.startsWith("<NFe"))
        return {};
    const QByteArray envio = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                               "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                               "<idLote>")
                             + QByteArray::number(lote.toULongLong()) + "</idLote><indSinc>0</indSinc>" + nota
                             + "</enviNFe>";
    if (!ErrosDeEsquema(envio, ArquivoEsquemaNfe(QStringLiteral("enviNFe_v4.00.xsd"))).isEmpty())
        return {};
    const QString raiz = LeRegistroNfe(registronfe::PathPrincipal).trimmed();
    if (raiz.isEmpty())
        return {};
    // Twelve is the least width: lot 123 names the file 000000000123-env-lot.xml, while a 15-digit
    // lot keeps its 15 digits. The idLote above carries no leading zeros.
    const QString destino = raiz + QStringLiteral("\\nfe\\lotes\\")
                            + QStringLiteral("%1").arg(lote.toULongLong(), 12, 10, QLatin1Char('0'))
                            + QStringLiteral("-env-lot.xml");
    if (!gravaArquivoOcx(destino, envio, erro))
        return {};
    return platform::caminho(destino);
}

} // namespace nfe_legacy::transmission
