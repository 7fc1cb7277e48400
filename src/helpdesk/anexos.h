#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace helpdesk {

// The installation setting: the largest file, in megabytes, a call takes as an
// attachment (default 16).
inline constexpr const char* ChaveAnexoMaximoMb = "ANEXO_CHAMADO_MAXIMO_MB";
qint64 TamanhoMaximoAnexo();
// Why a file cannot be attached (too large, empty, unreadable); none when it can.
std::optional<QString> RecusaDoAnexo(const QString& caminho);

// The entries of the attachments list.
inline const QString ENTRADA_ARQUIVO = QStringLiteral("Arquivo..: ");
inline const QString ENTRADA_PASTA = QStringLiteral("Diretorio: ");
QString EntradaDoAnexoGravado(int item, const QString& caminho);
// The item of a stored entry ("Arquivo(03): ..." gives 3); none for the others.
std::optional<int> ItemDaEntrada(const QString& entrada);
// The path a stored entry shows after "):".
QString CaminhoDaEntrada(const QString& entrada);

// Storing the attachments of a call at its save, inside the save's
// transaction: an empty list deletes every row of the call; otherwise each
// stored entry the operator removed has its row deleted and each new file
// ("Arquivo..: ") is read whole and inserted with the call's next item. A file
// that cannot be read, is empty or too large raises core::ErroArquivo naming it.
void GravaAnexosChamado(const QString& empresa, qlonglong codigo, const QStringList& entradas,
                        const QList<int>& removidos);

struct AnexoGravado {
    QString info;
    QString tipo;
    QByteArray dados;
};
std::optional<AnexoGravado> LeAnexoChamado(const QString& empresa, qlonglong codigo, int item);

// The folder of this run where opened attachments are written: readable only
// by its owner, removed when the program ends; "" when it cannot be made.
QString PastaAnexosDaExecucao();
// Writes a stored file there under the base name the entry's path gives
// (reduced to a safe name); the full path, or "" when it could not be written.
QString EscreveAnexoAberto(const QString& caminhoGravado, const QByteArray& dados);

} // namespace helpdesk
