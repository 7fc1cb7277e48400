/*
 * Proposes the series and number of a new note from the notes already stored, and cleans the
 * preview files out of a folder. Both numbering functions read the highest number, add one or move
 * to the next series, and return the pair padded with zeros. They only read the database, so
 * nothing is reserved by asking.
 */
#include "numeracaonotafisc.h"

#include "nfe/entry/numeracaonfe.h"

#include "core/conexao.h"
#include "core/registros.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nfe_legacy::entry {

using nfe::entry::MaiorNumeroNFe;
using nfe::entry::NumeroComZeros;
using nfe::entry::SerieComZeros;

NumeracaoNotaFisc ProximaNumeracaoNotaFisc(core::Conexao& cx, const QString& emitente)
{
    qint64 serie = 1;
    qint64 numero = 1;
    core::Registros r = cx.consulta(QStringLiteral("SELECT NFE_SERIE, NFE_NUMERO FROM NOTA_FISCAL_ELETRONICA "
                                                   "WHERE NFE_EMITENTE = ? ORDER BY NFE_SERIE DESC, NFE_NUMERO DESC "
                                                   "LIMIT 1"),
                                    {emitente});
    if (!r.eof()) {
        serie = r.campo(0).toLongLong();
        // Both values start at 1, so a null number keeps the series found and proposes number 1.
        // Series 2 with highest number 41 gives 002 and 000000042; at the top number it gives 003
        // and 000000001.
        if (!r.campo(1).isNull()) {
            const qint64 maior = r.campo(1).toLongLong();
            if (maior < MaiorNumeroNFe)
                numero = maior + 1;
            else if (serie < 999)
                ++serie;
        }
    }
    return {SerieComZeros(serie), NumeroComZeros(numero)};
}

NumeracaoNotaFisc NumeracaoPeloFornecedor(core::Conexao& cx, const QString& cnpj, const QString& serieRegistro,
                                          QString* serieGravada)
{
    // Cleared before any return, so the caller does not mistake an old value for a series change.
    // The pointer may be null.
    if (serieGravada)
        serieGravada->clear();
    if (cnpj.isEmpty())
        return {};
    qint64 serie = nfe::entry::SerieValida(serieRegistro.trimmed()) ? serieRegistro.trimmed().toLongLong() : 0;
    qint64 numero = 1;
    core::Registros r = cx.consulta(
        QStringLiteral("SELECT MAX(NFE_NUMERO) AS numero FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = "
                       "(SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? ORDER BY EMP_COD LIMIT 1) AND NFE_SERIE = ?"),
        {cnpj, serie});
    // MAX answers a row even when nothing matches, with null in it. A series without notes and a
    // CNPJ without a firm therefore both give number 1.
    if (!r.eof() && !r.campo(0).isNull()) {
        const qint64 maior = r.campo(0).toLongLong();
        if (maior < MaiorNumeroNFe) {
            numero = maior + 1;
        } else {
            ++serie;
            if (serieGravada)
                *serieGravada = QString::number(serie);
        }
    }
    return {SerieComZeros(serie), NumeroComZeros(numero)};
}

QString PastaArquivosNotaFisc(const QString& pathPrincipal)
{
    QString pasta = pathPrincipal + QStringLiteral("\\nfe\\arquivos\\");
    // One pass is not enough: three backslashes in a row become two, and only the next pass makes
    // them one.
    while (pasta.contains(QStringLiteral("\\\\")))
        pasta.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return pasta;
}

int ApagaVisualizacoesNotaFisc(const QString& pastaArquivos)
{
    if (pastaArquivos.isEmpty())
        return 0;
    // The name is appended directly, so the folder given must end in a backslash, as
    // PastaArquivosNotaFisc returns it.
    const QString pasta = platform::caminho(pastaArquivos + QStringLiteral("procNFe\\"));
    // The trailing separator is removed first; with it, the link test could look at the target
    // instead of the link itself.
    const QFileInfo info(QDir::cleanPath(pasta));
    // The folder itself must be no link: what it points to is not ours to clean.
    if (!info.isDir() || info.isSymLink())
        return 0;
    const QDir dir(info.absoluteFilePath());
    int apagados = 0;
    const QFileInfoList arquivos =
        dir.entryInfoList({QStringLiteral("*-procNFe-visualizacao.xml")},
                          QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& a : arquivos) {
        // The System filter can also list entries that are not regular files, so each one is
        // tested again.
        if (a.isSymLink() || !a.isFile())
            continue;
        QFile f(a.absoluteFilePath());
        // Windows refuses to delete a read-only file, so write permission is added first. A file
        // that still cannot be removed is not counted, and the loop goes on.
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        if (f.remove())
            ++apagados;
    }
    return apagados;
}

} // namespace nfe_legacy::entry
