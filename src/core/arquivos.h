#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;

namespace core {

// Paths are given as the system writes them ("C:\NFE\*.XML") or as local paths.
// Both go through platform::caminho; in a drive path ".." stops at the drive's root,
// as it does on Windows ("C:\..\X" is "C:\X").
QString caminhoLocal(const QString& caminho);

// The path itself when a file (a folder) exists there, else an empty text. Hidden files count.
QString ArquivoExiste(const QString& caminho);
QString PastaExiste(const QString& caminho);

// Bare names of the ordinary files that match the pattern (wildcards in the last part),
// hidden and system files left out, in NTFS's order (by name, case ignored) on every
// platform. lista[0] is cell 1;
// cells beyond the names found keep what they held. With no match the list is untouched.
void ListaArquivos(const QString& padrao, QStringList& lista, int& quantidade);

// Writes the text and CR LF in Windows-1252, appending or rewriting the file.
// Throws ErroArquivo when the path cannot be written (missing folder, read-only file).
void GravaLinhaArquivo(const QString& caminho, const QString& texto, bool acrescenta);

// The shared output file "number 1": spool files and the online-order files are
// written through it. Opening it again closes what it held first.
class Arquivo1 {
public:
    Arquivo1();
    ~Arquivo1();
    // Throws ErroArquivo when the file cannot be opened.
    void abre(const QString& caminho, bool acrescenta = false);
    // Collects what is written and hands it over when closed (a printer port).
    void abreDestino(const QString& nome, std::function<void(const QByteArray&)> aoFechar);
    bool aberto() const;
    QString caminho() const { return m_caminho; }
    // Bytes as they stand; text in Windows-1252; a line is the text and CR LF.
    // Throws ErroArquivo when nothing is open or the write fails.
    void escreve(const QByteArray& bytes);
    void escreveTexto(const QString& texto);
    void escreveLinha(const QString& texto = {});
    void fecha();
private:
    QString m_caminho;
    std::unique_ptr<QFile> m_arquivo;
    QByteArray m_coletado;
    std::function<void(const QByteArray&)> m_aoFechar;
};
Arquivo1& arquivo1();
void FechaArquivo1();

// How CopiaArquivo treats a destination file that already exists.
enum class Substituicao {
    Pergunta,    // asks first (Yes replaces, No skips it, Cancel interrupts the copy)
    Substitui,   // replaces it without asking
};

// Copies one file (a folder as destination receives the file under its own name);
// the destination is replaced only once the whole copy is in. Sets
// COPIA_INTERROMPIDA. True when the file was copied; a failure has been shown.
bool CopiaArquivo(const QString& origem, const QString& destino,
                  Substituicao substituicao = Substituicao::Pergunta);

// Copies one file in blocks; the bytes copied, 0 when nothing was copied.
qint64 CopiaArquivoBinario(const QString& origem, const QString& destino);

} // namespace core
