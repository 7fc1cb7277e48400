#pragma once

#include <QByteArray>
#include <QString>

namespace finance::slips {

// A file the slips write whole (a remittance, a PDF): written under a
// temporary name in its own folder, flushed to the disk, and only then given
// its name, so no reader ever sees half a file. Until it is placed, the
// destructor removes the temporary file; a placed file stays unless
// desfazColocacao() is called (its run failed after the rename).
class ArquivoBoleto {
public:
    // pasta: a local folder that exists. Throws core::ErroArquivo when no
    // file can be made in it.
    explicit ArquivoBoleto(const QString& pasta);
    ~ArquivoBoleto();
    ArquivoBoleto(const ArquivoBoleto&) = delete;
    ArquivoBoleto& operator=(const ArquivoBoleto&) = delete;

    QString temporario() const { return m_temporario; }
    // Writes the bytes and flushes them; throws core::ErroArquivo.
    void grava(const QByteArray& bytes);
    // Gives the file its name (a name in the same folder) by one rename that
    // refuses an existing name: false when a file of that name is there
    // (which stays as it was). Other failures throw core::ErroArquivo.
    bool colocaSemSubstituir(const QString& nome);
    // The same, replacing a file of that name in one step.
    void colocaSubstituindo(const QString& nome);
    // Removes the placed file again.
    void desfazColocacao();

private:
    QString m_pasta;
    QString m_temporario;
    QString m_colocado;
};

} // namespace finance::slips
