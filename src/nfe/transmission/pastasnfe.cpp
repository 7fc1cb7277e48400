/*
 * Builds the Windows paths of the issuer's NF-e tree, creates its folders and finds a note's
 * signed XML in it. The root comes from a setting through RaizNFe, the CNPJ loses its marks, and
 * both are checked before they become part of a path that is created or searched. The path
 * functions only join text, so they rely on a root that ends in a backslash and on a cleaned CNPJ.
 * LocalizaXmlAssinado takes the key and emission date from the database, then searches that
 * month's folder.
 */
#include "pastasnfe.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/configura.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace nfe::transmission {

namespace {

using platform::Icon;

const QString PastaMonitor = QStringLiteral("c:\\ACBrMonitorPLUS");

// Only these three marks go: "12.345.678/0001-95" becomes "12345678000195". Spaces and letters
// stay, and CnpjDaPastaValido refuses them afterwards.
QString semMarcas(QString texto)
{
    texto.remove(u'/');
    texto.remove(u'-');
    texto.remove(u'.');
    return texto;
}

bool unidade(const QString& c) { return c.size() >= 2 && c[1] == u':' && c[0].isLetter(); }

// Creates the one folder when missing (its parent must exist). On Windows every
// drive's root exists; its mapped folder is made here when needed.
bool criaPasta(const QString& pasta)
{
    if (!core::PastaExiste(pasta).isEmpty())
        return true;
    if (unidade(pasta))
        QDir().mkpath(platform::caminho(pasta.left(2) + u'\\'));
    QString local = platform::caminho(pasta);
    // The size test keeps a bare "/" from being cut down to nothing.
    while (local.size() > 1 && local.endsWith(u'/'))
        local.chop(1);
    // mkdir also returns false when the folder is already there, so isDir separates that case from
    // a real failure.
    if (QDir().mkdir(local) || QFileInfo(local).isDir())
        return true;
    platform::aviso(nullptr, QObject::tr("Não foi possível criar a pasta %1, verifique !").arg(pasta), Icon::Critical);
    return false;
}

QString mesDaPasta(const QDate& d) { return d.toString(QStringLiteral("yyyyMM")); }

} // namespace

// The "#" marks are replaced before the ending is tested, so "D:#NOTAS#" gives "D:\NOTAS\" with no
// second backslash. The result is never empty and ends in a backslash, which the path functions
// and the chop in CriaPastasNFe depend on.
QString RaizNFeDe(const QString& armazenado)
{
    QString raiz = armazenado;
    raiz.replace(u'#', u'\\');
    if (raiz.isEmpty())
        raiz = QStringLiteral("C:\\RAZ633\\");
    if (!raiz.endsWith(u'\\'))
        raiz += u'\\';
    return raiz;
}

QString RaizNFe() { return RaizNFeDe(core::LeConfiguracaoGeral(QStringLiteral("CONF_DIRETORIO_NFE_APP"))); }

bool RaizNFeValida(const QString& raiz)
{
    QString r = raiz;
    r.replace(u'/', u'\\');
    for (const QString& parte : r.split(u'\\'))
        if (parte.trimmed() == QLatin1String(".."))
            return false;
    return true;
}

QString CnpjDaPasta(const QString& cnpj) { return semMarcas(cnpj); }

bool CnpjDaPastaValido(const QString& c)
{
    if (c.isEmpty() || c.size() > 14)
        return false;
    // The explicit range admits ASCII digits only; QChar::isDigit would also accept digits of
    // other scripts.
    for (QChar ch : c)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

QString PastaEmitenteNFe(const QString& raiz, const QString& cnpj)
{
    return raiz + QStringLiteral("nfe-acbr\\NFe\\") + cnpj + u'\\';
}

QString PastaAssinadosDoMes(const QString& raiz, const QString& cnpj, const QDate& mes)
{
    return PastaEmitenteNFe(raiz, cnpj) + QStringLiteral("assinados\\") + mesDaPasta(mes);
}

QString PastaIniDoMes(const QString& raiz, const QString& cnpj, const QDate& mes)
{
    return PastaEmitenteNFe(raiz, cnpj) + QStringLiteral("ini\\") + mesDaPasta(mes);
}

// Unlike criaPasta, mkpath also makes missing parents, so this suits a path whose upper levels may
// not exist yet.
bool CriaPastaOuAvisa(const QString& pasta, QWidget* pai)
{
    if (!core::PastaExiste(pasta).isEmpty() || QDir().mkpath(platform::caminho(pasta)))
        return true;
    platform::aviso(pai, QObject::tr("Não foi possível criar a pasta %1, verifique !").arg(pasta), Icon::Critical);
    return false;
}

bool CriaPastasNFe(const QString& cnpj)
{
    const QString raiz = RaizNFe();
    const QString c = semMarcas(cnpj);
    if (!CnpjDaPastaValido(c)) {
        platform::aviso(nullptr, QObject::tr("CNPJ Inválido, verifique !"), Icon::Critical);
        return false;
    }
    if (!RaizNFeValida(raiz)) {
        platform::aviso(nullptr, QObject::tr("DIRETÓRIO PADRÃO NFE-APP inválido, verifique !\n%1").arg(raiz),
                        Icon::Critical);
        return false;
    }
    const QString mes = mesDaPasta(platform::hoje());
    const QString emitente = raiz + QStringLiteral("nfe-acbr\\NFe\\") + c;
    const QString assinados = emitente + QStringLiteral("\\assinados\\") + mes;
    QString semBarra = raiz;
    semBarra.chop(1);
    // Parents stand before their children because criaPasta makes one level at a time; keep that
    // order when adding a folder. The root's own parent must already exist.
    const QStringList pastas{
        semBarra,
        raiz + QStringLiteral("nfe-acbr"),
        raiz + QStringLiteral("nfe-acbr\\NFe"),
        emitente,
        emitente + QStringLiteral("\\ini"),
        emitente + QStringLiteral("\\ini\\") + mes,
        emitente + QStringLiteral("\\assinados"),
        assinados,
        assinados + QStringLiteral("\\Eventos"),
        assinados + QStringLiteral("\\Eventos\\Cancelamento"),
        assinados + QStringLiteral("\\Eventos\\Inutilizacao"),
        assinados + QStringLiteral("\\Eventos\\CCe"),
        QStringLiteral("C:\\XML"),
        QStringLiteral("C:\\XML\\") + c,
    };
    // Stops at the first failure, whose message criaPasta has already shown; folders made before
    // it stay on disk.
    for (const QString& p : pastas)
        if (!criaPasta(p))
            return false;
    if (!core::PastaExiste(PastaMonitor).isEmpty())
        for (const char* sub : {"PDF", "ENT", "SAI"})
            if (!criaPasta(QStringLiteral("C:\\ACBrMonitorPLUS\\") + QLatin1String(sub)))
                return false;
    return true;
}

QString LocalizaXmlAssinado(const QString& cnpj, const QString& emitente, const QString& serie,
                            const QString& numero)
{
    const QString c = semMarcas(cnpj);
    const QString raiz = RaizNFe();
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT NFE_CHAVEACESSO, NFE_DTEMISS FROM NOTA_FISCAL_ELETRONICA"
                       " WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
        {serie, numero, emitente});
    if (r.eof())
        return {};
    QString chave = r.texto(QStringLiteral("NFE_CHAVEACESSO"));
    // The stored key may carry the "NFe" prefix, which the file pattern must not contain.
    chave.remove(QStringLiteral("NFe"));
    // A value that does not convert directly to a date is tried as a date and time, keeping only
    // the day.
    QDate emissao = r.campo(QStringLiteral("NFE_DTEMISS")).toDate();
    if (!emissao.isValid())
        emissao = r.campo(QStringLiteral("NFE_DTEMISS")).toDateTime().date();
    // The key becomes part of a file pattern: only a plain name of letters and
    // digits is looked for, never an empty one, which would match any note.
    bool simples = !chave.isEmpty();
    // The ASCII test comes on top of isLetterOrNumber, which accepts letters of any script;
    // wildcards, dots and separators all fail it.
    for (QChar ch : chave)
        simples = simples && ch.unicode() < 128 && ch.isLetterOrNumber();
    if (!simples || !emissao.isValid() || !CnpjDaPastaValido(c) || !RaizNFeValida(raiz))
        return {};
    const QString pasta = PastaAssinadosDoMes(raiz, c, emissao);
    // A lookup can therefore create folders and show a message. The tree made is that of today's
    // month, not of the emission month, and the search goes on whatever the result.
    if (core::PastaExiste(pasta).isEmpty())
        CriaPastasNFe(c);
    QStringList nomes;
    int quantidade = 0;
    core::ListaArquivos(pasta + u'\\' + chave + QStringLiteral("*.xml"), nomes, quantidade);
    if (quantidade <= 0)
        return {};
    return pasta + u'\\' + nomes[quantidade - 1];
}

QString LocalizaXmlAssinado(const entry::FrmNotaFiscalEletronica& form, const QString& emitente,
                            const QString& serie, const QString& numero)
{
    return LocalizaXmlAssinado(form.cnpjEmitente(), emitente, serie, numero);
}

} // namespace nfe::transmission
