/*
 * Carries files between the disk and ARQUIVOS_CHAMADO: checks them, stores them when a call is
 * saved, and writes them out again to be opened. The list entries are plain text whose prefix
 * holds their state: "Arquivo..: " is a file still to be stored, "Arquivo(03): " one already in
 * the table. GravaAnexosChamado opens no transaction, so when it throws midway the caller's
 * rollback has to undo the rows already changed. Opening goes through LeAnexoChamado for the bytes
 * and EscreveAnexoAberto for the file on disk.
 */
#include "anexos.h"

#include "core/conexao.h"
#include "core/erros.h"
#include <cstdlib>
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "schema/larguras.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

namespace helpdesk {
namespace {

core::Conexao& cxAnexos() { return core::CONEXAO_GERAL(); }

// The division drops any fraction; the limit passed in is a whole number of megabytes, so nothing
// is lost.
QString tamanhoEmMb(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

} // namespace

qint64 TamanhoMaximoAnexo()
{
    bool ok = false;
    const qint64 mb = platform::Instalacao::valor(ChaveAnexoMaximoMb, QStringLiteral("16")).trimmed().toLongLong(&ok);
    // A setting that is not a number, is zero or is negative falls back to 16; "20" gives 20971520
    // bytes.
    return (ok && mb > 0 ? mb : 16) * 1024 * 1024;
}

std::optional<QString> RecusaDoAnexo(const QString& caminho)
{
    const QFileInfo f(caminho);
    // Comes before the size tests because QFileInfo reports size 0 for a missing file, which would
    // then be called empty. A folder is refused here too.
    if (!f.exists() || !f.isFile() || !f.isReadable())
        return QStringLiteral("O arquivo ") + caminho + QStringLiteral(" não pode ser lido.");
    if (f.size() == 0)
        return QStringLiteral("O arquivo ") + caminho + QStringLiteral(" está vazio e não pode ser anexado ao chamado.");
    // A file of exactly the limit still passes.
    if (f.size() > TamanhoMaximoAnexo())
        return QStringLiteral("O arquivo ") + caminho + QStringLiteral(" tem mais de ") + tamanhoEmMb(TamanhoMaximoAnexo())
            + QStringLiteral(" MB e não pode ser anexado ao chamado.");
    return std::nullopt;
}

// ItemDaEntrada and CaminhoDaEntrada read this format back, so the three must change together. Two
// digits are a minimum: 3 gives "Arquivo(03): ", 120 gives "Arquivo(120): ".
QString EntradaDoAnexoGravado(int item, const QString& caminho)
{
    return QStringLiteral("Arquivo(") + QString::number(item).rightJustified(2, u'0') + QStringLiteral("): ") + caminho;
}

std::optional<int> ItemDaEntrada(const QString& entrada)
{
    // The bracket right after the word keeps new files ("Arquivo..: ") from matching. A minus sign
    // is accepted and dropped, so "Arquivo(-3)" gives 3, in line with the queries on
    // ABS(ACH_ITEM). A number too big for an int gives none.
    static const QRegularExpression re(QStringLiteral("^Arquivo\\((-?\\d+)\\)"));
    const auto m = re.match(entrada);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int item = m.captured(1).toInt(&ok);
    return ok ? std::optional<int>(std::abs(item)) : std::nullopt;
}

QString CaminhoDaEntrada(const QString& entrada)
{
    // Searches for the first "):", so a path that holds the same characters further on stays
    // whole.
    const qsizetype i = entrada.indexOf(QStringLiteral("):"));
    return i < 0 ? QString() : entrada.mid(i + 2).trimmed();
}

void GravaAnexosChamado(const QString& empresa, qlonglong codigo, const QStringList& entradas,
                        const QList<int>& removidos)
{
    core::Conexao& cx = cxAnexos();
    const QString chamado = QString::number(codigo);
    if (entradas.isEmpty()) {
        cx.executa(QStringLiteral("DELETE FROM ARQUIVOS_CHAMADO WHERE ACH_EMP = ? AND ACH_CODIGO = ?"),
                   {empresa, chamado});
        return;
    }
    // Removals run before the new items are numbered: with items 1 to 3 and item 3 removed, the
    // first new file becomes 3 again.
    for (int item : removidos)
        cx.executa(QStringLiteral("DELETE FROM ARQUIVOS_CHAMADO WHERE ACH_EMP = ? AND ACH_CODIGO = ? "
                                  "AND ABS(ACH_ITEM) = ?"),
                   {empresa, chamado, item});
    const int larguraInfo = schema::LarguraDeclarada(QStringLiteral("ARQUIVOS_CHAMADO"), QStringLiteral("ACH_INFO"));
    const int larguraTipo = schema::LarguraDeclarada(QStringLiteral("ARQUIVOS_CHAMADO"), QStringLiteral("ACH_TIPO"));
    for (const QString& entrada : entradas) {
        // Compares with the trimmed prefix, so an entry that lost its trailing blank still counts.
        // Stored entries and folder entries are passed over and their rows stay.
        if (!entrada.startsWith(ENTRADA_ARQUIVO.trimmed()))
            continue;
        const QString caminho = entrada.mid(ENTRADA_ARQUIVO.trimmed().size()).trimmed();
        // Tested at the save itself, since the file may have changed or gone after it was listed.
        if (const auto recusa = RecusaDoAnexo(caminho))
            throw core::ErroArquivo(*recusa);
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw core::ErroArquivo(QStringLiteral("O arquivo ") + caminho + QStringLiteral(" não pode ser lido."));
        const QByteArray dados = arquivo.readAll();
        // Also catches a failed read, for which readAll returns no bytes.
        if (dados.isEmpty())
            throw core::ErroArquivo(QStringLiteral("O arquivo ") + caminho
                                    + QStringLiteral(" está vazio e não pode ser anexado ao chamado."));
        // Asked anew for each file so that it counts the row just inserted; stored items -4 and 2
        // give 5. FOR UPDATE keeps the rows read locked until the caller's transaction ends.
        const core::Registros rs = cx.consulta(
            QStringLiteral("SELECT COALESCE(MAX(ABS(ACH_ITEM)), 0) + 1 FROM ARQUIVOS_CHAMADO "
                           "WHERE ACH_EMP = ? AND ACH_CODIGO = ? FOR UPDATE"),
            {empresa, chamado});
        const qlonglong item = rs.eof() ? 1 : rs.texto(0).toLongLong();
        QString info = (QStringLiteral("TERMINAL: ") + core::NomeComputador() + QStringLiteral(" ANEXOU O ARQUIVO: ")
                        + caminho)
                           .toUpper();
        // The type is the text after the last dot: "nota.pdf" gives "ARQUIVO: pdf"; without a dot
        // only the label remains.
        const qsizetype ponto = caminho.lastIndexOf(u'.');
        QString tipo = QStringLiteral("ARQUIVO: ") + (ponto < 0 ? QString() : caminho.mid(ponto + 1));
        // A width of zero or less means no cut. The path stands at the end of the text, so a long
        // one loses its tail.
        if (larguraInfo > 0)
            info = info.left(larguraInfo);
        if (larguraTipo > 0)
            tipo = tipo.left(larguraTipo);
        cx.executa(QStringLiteral("INSERT INTO ARQUIVOS_CHAMADO (ACH_EMP, ACH_CODIGO, ACH_ITEM, ACH_INFO, ACH_TIPO, "
                                  "ACH_DADOS) VALUES (?, ?, ?, ?, ?, ?)"),
                   {empresa, chamado, QString::number(item), info, tipo, dados});
    }
}

std::optional<AnexoGravado> LeAnexoChamado(const QString& empresa, qlonglong codigo, int item)
{
    const core::Registros rs = cxAnexos().consulta(
        QStringLiteral("SELECT ACH_INFO, ACH_TIPO, ACH_DADOS FROM ARQUIVOS_CHAMADO "
                       "WHERE ACH_EMP = ? AND ACH_CODIGO = ? AND ABS(ACH_ITEM) = ?"),
        {empresa, QString::number(codigo), item});
    if (rs.eof())
        return std::nullopt;
    return AnexoGravado {rs.texto(0), rs.texto(1), rs.campo(2).toByteArray()};
}

QString PastaAnexosDaExecucao()
{
    static std::unique_ptr<QTemporaryDir> pasta;
    // One folder serves the whole run, made at the first need and made again if it was deleted
    // meanwhile. The static pointer owns it, and QTemporaryDir deletes the folder when it is
    // destroyed.
    if (!pasta || !pasta->isValid() || !QDir(pasta->path()).exists()) {
        pasta = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvanto-anexos-XXXXXX"));
        if (!pasta->isValid())
            return {};
    }
    // Only the owner may list or open what is inside.
    QFile::setPermissions(pasta->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return pasta->path();
}

QString EscreveAnexoAberto(const QString& caminhoGravado, const QByteArray& dados)
{
    const QString pasta = PastaAnexosDaExecucao();
    if (pasta.isEmpty())
        return {};
    QString base = caminhoGravado;
    // Backslashes become slashes first, so a path written on Windows splits at its last folder on
    // any system: "C:\docs\nota.pdf" gives "nota.pdf".
    base.replace(u'\\', u'/');
    base = platform::nomeBaseSeguro(base.mid(base.lastIndexOf(u'/') + 1).trimmed());
    if (base.isEmpty())
        base = QStringLiteral("anexo");
    const QString destino = QDir(pasta).filePath(base);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves no partial file under the final name. Opening another attachment of the same base
    // name replaces the earlier file.
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        return {};
    QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QDir::toNativeSeparators(destino);
}

} // namespace helpdesk
