/*
 * Finds, lists, writes and copies files whose paths may carry a drive letter. Functions that take
 * a path turn it into a local one with caminhoLocal before touching the disk, and keep the
 * caller's spelling for messages and results. Writers call preparaUnidade before opening, and the
 * two copy functions do their own checks and questions, then share copiaBlocos. Arquivo1 is one
 * output with two modes, a file on disk or a buffer given to a function on closing; arquivo1()
 * holds the shared instance. Failures to open or write are thrown as ErroArquivo, while the copy
 * functions show theirs and return false or 0.
 */
#include "arquivos.h"

#include "cp1252.h"
#include "erros.h"
#include "globais_arquivos.h"

#include "platform/caminhos.h"
#include "platform/interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>

#include <algorithm>

namespace core {
namespace {

using platform::Button;
using platform::Icon;

bool g_copiaInterrompida = false;
QString g_impressoraEscolhida;

// Two characters are enough, so "C:", "C:\X" and "C:X" all count. The size is tested first because
// the two indexes after it rely on it.
bool caminhoDeUnidade(const QString& c)
{
    return c.size() >= 2 && c[1] == ':' && c[0].isLetter();
}

// On Windows every drive's root exists; its mapped folder is made on the first write.
void preparaUnidade(const QString& c)
{
    // Makes the folder of the drive's root alone: for "C:\NFE\a.xml" that is the one mapped from
    // "C:\". A missing "NFE" is not created, so opening the file still fails.
    if (caminhoDeUnidade(c))
        QDir().mkpath(platform::caminho(c.left(2) + "\\"));
}

// A file Windows would call read-only: its mode lets nobody write it. The mode bits, not
// the running user's access, so that an administrator does not write through it either.
bool somenteLeitura(const QFileInfo& fi)
{
    // A missing file is not read-only, or no new file could ever be created. Mode 0444 counts as
    // read-only, 0644 does not.
    return fi.exists() && !(fi.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

bool mesmoArquivo(const QString& a, const QString& b)
{
    // The canonical path resolves links and is empty for a file that does not exist. The test for
    // empty keeps two missing files from passing as the same one.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Copies src into a new dst in blocks; dst is replaced only once the whole copy is in.
// The bytes copied, or -1 with the reason in erro.
qint64 copiaBlocos(const QString& src, const QString& dst, QString& erro)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        erro = in.errorString();
        return -1;
    }
    // QSaveFile writes to a temporary file beside dst and renames it on commit, so an early return
    // leaves an existing dst as it was.
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly)) {
        erro = out.errorString();
        return -1;
    }
    // The size is read once and bounds the loop: 2500 bytes go as 1024, 1024 and 452. An empty
    // source skips the loop and still commits, giving an empty dst and a result of 0.
    const qint64 total = in.size();
    qint64 copiados = 0;
    while (copiados < total) {
        const QByteArray bloco = in.read(std::min<qint64>(1024, total - copiados));
        // An empty block before the total is reached means the read failed or the source shrank.
        // The same test then picks which of the two devices holds the reason.
        if (bloco.isEmpty() || out.write(bloco) != bloco.size()) {
            erro = bloco.isEmpty() ? in.errorString() : out.errorString();
            out.cancelWriting();
            return -1;
        }
        copiados += bloco.size();
    }
    // Nothing counts as copied before this succeeds, since the rename and any write error held
    // back show up here.
    if (!out.commit()) {
        erro = out.errorString();
        return -1;
    }
    return copiados;
}

// NTFS keeps a folder's names in the order of their upper-cased characters, so every
// platform lists them that way ("<key>-nfe.xml" before "<key>-procNFe.xml"). Names
// that differ only in case keep one fixed order between them.
void ordenaComoNtfs(QStringList& nomes)
{
    // Upper case matters for the signs between the two alphabets: "A_1" goes after "AB", because
    // '_' (5F) is above 'B' (42), though it is below 'b' (62).
    const auto menor = [](const QString& a, const QString& b) {
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t ca = a[i].toUpper().unicode(), cb = b[i].toUpper().unicode();
            if (ca != cb)
                return ca < cb;
        }
        // When one name is the beginning of the other, the shorter goes first.
        if (a.size() != b.size())
            return a.size() < b.size();
        // std::sort is not stable, so names equal but for case need this last comparison to come
        // out in the same order each time.
        return a < b;
    };
    std::sort(nomes.begin(), nomes.end(), menor);
}

} // namespace

bool& COPIA_INTERROMPIDA() { return g_copiaInterrompida; }
QString& IMPRESSORA_ESCOLHIDA() { return g_impressoraEscolhida; }
void reiniciaGlobaisArquivos()
{
    g_copiaInterrompida = false;
    g_impressoraEscolhida.clear();
}

QString caminhoLocal(const QString& caminho)
{
    // Without a drive letter the path is left wholly to platform::caminho; the clean-up of "." and
    // ".." below is for drive paths.
    if (!caminhoDeUnidade(caminho))
        return platform::caminho(caminho);
    QString resto = caminho.mid(2);
    resto.replace('/', '\\');
    QStringList partes;
    // Empty parts are dropped, so doubled and trailing separators vanish. "C:\A\.\B\..\X" collects
    // A and B, drops B at "..", adds X and becomes "C:\A\X". "C:X" is read from the root, as
    // "C:\X".
    for (const QString& parte : resto.split('\\', Qt::SkipEmptyParts)) {
        if (parte == ".")
            continue;
        if (parte == "..") {
            if (!partes.isEmpty())
                partes.removeLast();
            continue;
        }
        partes << parte;
    }
    return platform::caminho(caminho.left(2) + "\\" + partes.join('\\'));
}

QString ArquivoExiste(const QString& caminho)
{
    // Tested on the local path, but the caller gets back its own spelling, which can be used again
    // in the other functions here.
    const QFileInfo fi(caminhoLocal(caminho));
    return fi.exists() && !fi.isDir() ? caminho : QString();
}

QString PastaExiste(const QString& caminho)
{
    return QFileInfo(caminhoLocal(caminho)).isDir() ? caminho : QString();
}

void ListaArquivos(const QString& padrao, QStringList& lista, int& quantidade)
{
    // Splits at the last separator of either kind: "C:\NFE\*.XML" gives the folder "C:\NFE\" and
    // the name "*.XML". With no separator this is -1, and the folder is "." or the drive's root.
    const qsizetype corte = std::max(padrao.lastIndexOf('\\'), padrao.lastIndexOf('/'));
    QString pasta = corte >= 0 ? padrao.left(corte + 1) : QStringLiteral(".");
    if (caminhoDeUnidade(padrao) && corte < 0)
        pasta = padrao.left(2) + "\\";   // "C:*.TXT"
    QString nome = padrao.mid(corte >= 0 ? corte + 1 : (caminhoDeUnidade(padrao) ? 2 : 0));
    if (nome.isEmpty())
        nome = QStringLiteral("*");
    if (nome == "*.*")
        nome = QStringLiteral("*");   // also the names without a dot, as Windows matches them

    QDir dir(caminhoLocal(pasta));
    // QDir matches name filters without regard to case unless told otherwise, so "*.XML" also
    // finds "a.xml".
    dir.setNameFilters({nome});
    // Neither hidden nor system files.
    QStringList nomes = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    ordenaComoNtfs(nomes);
    // The list may be longer than the names found, since old cells stay. This count, not the
    // list's size, tells how many cells are current.
    quantidade = int(nomes.size());
    for (int i = 0; i < nomes.size(); ++i) {
        if (i < lista.size())
            lista[i] = nomes[i];
        else
            lista.append(nomes[i]);
    }
}

void GravaLinhaArquivo(const QString& caminho, const QString& texto, bool acrescenta)
{
    preparaUnidade(caminho);
    const QString local = caminhoLocal(caminho);
    const QFileInfo fi(local);
    // Tested before opening because an administrator's open would succeed in spite of the file's
    // mode.
    if (fi.isDir() || somenteLeitura(fi))
        throw ErroArquivo(QObject::tr("Não foi possível gravar o arquivo %1: %2")
                              .arg(caminho, fi.isDir() ? QObject::tr("é uma pasta")
                                                       : QObject::tr("arquivo somente leitura")));
    QFile f(local);
    if (!f.open(QIODevice::WriteOnly | (acrescenta ? QIODevice::Append : QIODevice::Truncate)))
        throw ErroArquivo(QObject::tr("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
    const QByteArray linha = paraCp1252(texto) + "\r\n";
    // The flush pushes out QFile's buffer while an error can still be thrown; left to the
    // destructor, a full disk would go unnoticed.
    if (f.write(linha) != linha.size() || !f.flush())
        throw ErroArquivo(QObject::tr("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
}

// --- file number 1 ---

Arquivo1::Arquivo1() = default;
// Defined here, where QFile is a complete type; the header only declares it, and unique_ptr needs
// the whole type to delete it.
Arquivo1::~Arquivo1() = default;

void Arquivo1::abre(const QString& caminho, bool acrescenta)
{
    // The earlier output is closed even if the new one then fails to open. m_arquivo is set only
    // after a successful open, so after a throw aberto() is false.
    fecha();
    preparaUnidade(caminho);
    auto f = std::make_unique<QFile>(caminhoLocal(caminho));
    if (somenteLeitura(QFileInfo(f->fileName())))
        throw ErroArquivo(
            QObject::tr("Não foi possível abrir o arquivo %1: %2").arg(caminho, QObject::tr("arquivo somente leitura")));
    if (!f->open(QIODevice::WriteOnly | (acrescenta ? QIODevice::Append : QIODevice::Truncate)))
        throw ErroArquivo(QObject::tr("Não foi possível abrir o arquivo %1: %2").arg(caminho, f->errorString()));
    m_arquivo = std::move(f);
    m_caminho = caminho;
}

// The name serves caminho() only; nothing is opened on disk. The bytes reach aoFechar through
// fecha, so the caller must close to have them delivered. An empty function leaves nothing open,
// as the mode is told by whether m_aoFechar is set.
void Arquivo1::abreDestino(const QString& nome, std::function<void(const QByteArray&)> aoFechar)
{
    fecha();
    m_caminho = nome;
    m_coletado.clear();
    m_aoFechar = std::move(aoFechar);
}

bool Arquivo1::aberto() const { return m_arquivo || m_aoFechar; }

void Arquivo1::escreve(const QByteArray& bytes)
{
    if (m_aoFechar) {
        m_coletado += bytes;
        return;
    }
    if (!m_arquivo)
        throw ErroArquivo(QObject::tr("Nenhum arquivo de saída aberto."));
    if (m_arquivo->write(bytes) != bytes.size())
        throw ErroArquivo(
            QObject::tr("Não foi possível gravar o arquivo %1: %2").arg(m_caminho, m_arquivo->errorString()));
}

void Arquivo1::escreveTexto(const QString& texto) { escreve(paraCp1252(texto)); }
void Arquivo1::escreveLinha(const QString& texto) { escreve(paraCp1252(texto) + "\r\n"); }

void Arquivo1::fecha()
{
    if (m_aoFechar) {
        // The function, the bytes and the name are taken out of the object before the call, so
        // that aoFechar may itself open or close this output without a second delivery. It is
        // called even when nothing was written, with an empty array.
        auto entrega = std::move(m_aoFechar);
        m_aoFechar = nullptr;
        const QByteArray dados = std::move(m_coletado);
        m_coletado.clear();
        m_caminho.clear();
        entrega(dados);
        return;
    }
    if (m_arquivo) {
        m_arquivo->close();
        m_arquivo.reset();
    }
    m_caminho.clear();
}

Arquivo1& arquivo1()
{
    static Arquivo1 instancia;
    return instancia;
}

void FechaArquivo1() { arquivo1().fecha(); }

// --- copies ---

bool CopiaArquivo(const QString& origem, const QString& destino, Substituicao substituicao)
{
    // Shows the reason and gives false, so that a caller can return it directly.
    // g_copiaInterrompida keeps its earlier value.
    const auto falha = [&](const QString& motivo) {
        platform::aviso(nullptr, QObject::tr("Não foi possível copiar %1 para %2: %3").arg(origem, destino, motivo),
                        Icon::Critical);
        return false;
    };
    const QString src = caminhoLocal(origem);
    QString dst = caminhoLocal(destino);
    const QFileInfo fiOrigem(src);
    if (!fiOrigem.exists() || fiOrigem.isDir())
        return falha(QObject::tr("arquivo não encontrado"));
    // Must come before the same-file test: copying "C:\A\x.txt" to "C:\A" turns into a copy onto
    // itself only once the name is added.
    if (QFileInfo(dst).isDir())
        dst = QDir(dst).filePath(fiOrigem.fileName());
    if (mesmoArquivo(src, dst))
        return falha(QObject::tr("a origem e o destino são o mesmo arquivo"));

    const QFileInfo fiDestino(dst);
    if (fiDestino.exists()) {
        if (substituicao == Substituicao::Pergunta) {
            const Button resposta = platform::interaction().show(
                nullptr, {QObject::tr("Confirmar substituição de arquivo"),
                          QObject::tr("O arquivo %1 já existe.\nDeseja substituí-lo?").arg(fiDestino.filePath()),
                          Icon::Question, {Button::Yes, Button::No, Button::Cancel}, Button::Yes});
            if (resposta == Button::Cancel) {   // the copy was interrupted
                g_copiaInterrompida = true;
                return false;
            }
            if (resposta != Button::Yes) {      // completed, with its only file skipped
                g_copiaInterrompida = false;
                platform::aviso(nullptr, QObject::tr("Falha na cópia!!!"), Icon::Critical);
                return false;
            }
        }
        // Holds for Substitui too: going without the question does not lift the read-only mark. A
        // folder can still turn up here, when the destination folder holds one with the source's
        // name.
        if (fiDestino.isDir() || somenteLeitura(fiDestino))
            return falha(QObject::tr("o destino não pode ser substituído"));
    }
    preparaUnidade(destino);
    QString erro;
    if (copiaBlocos(src, dst, erro) < 0)
        return falha(erro);
    g_copiaInterrompida = false;
    return true;
}

// Gives 0 for a missing source, a refusal and a failure, and also for an empty source that was
// copied. Unlike CopiaArquivo, it does not accept a folder as destination.
qint64 CopiaArquivoBinario(const QString& origem, const QString& destino)
{
    using platform::aviso;
    const QString src = caminhoLocal(origem);
    const QString dst = caminhoLocal(destino);
    if (!QFileInfo(src).isFile()) {
        aviso(nullptr, QObject::tr("Não há arquivo"), Icon::None);
        return 0;
    }
    const auto erroNaCopia = [] {
        aviso(nullptr, QObject::tr("Erro na copia!"), Icon::None);
        return qint64(0);
    };
    if (mesmoArquivo(src, dst))
        return erroNaCopia();   // replacing it would delete the source itself
    const QFileInfo fiDestino(dst);
    // exists() follows links and is false for one whose target is gone; isSymLink makes such a
    // link ask as well.
    if (fiDestino.exists() || fiDestino.isSymLink()) {
        const QString pergunta = maiusculas(destino) + "\n" + QObject::tr("Arquivo já existe. Deseja Excluir?");
        if (!platform::perguntaSimNao(nullptr, pergunta, {}, Button::Yes, Icon::None))
            return 0;
        if (fiDestino.isDir() || somenteLeitura(fiDestino))
            return erroNaCopia();
    }
    preparaUnidade(destino);
    QString erro;
    const qint64 copiados = copiaBlocos(src, dst, erro);
    return copiados < 0 ? erroNaCopia() : copiados;
}

} // namespace core
