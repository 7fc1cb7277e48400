#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct _xmlDoc;

// The document the NF-e control wrote last, kept in memory so that the edit
// made right after it (AjustaXmlGeradoOCX) works on the tree instead of
// reading the file back. The control owns it; the edit takes it only while
// the file still holds exactly the bytes written, and gives it back edited
// with the bytes it wrote in turn.
namespace nfe_legacy::transmission {

struct ArvoreNFeOcx {
    _xmlDoc* doc = nullptr;   // owned; empty while the edit holds it
    QString arquivo;          // the file written (platform::caminho of ArquivoXml)
    QByteArray gravado;       // the bytes in that file
    ArvoreNFeOcx() = default;
    ArvoreNFeOcx(const ArvoreNFeOcx&) = delete;
    ArvoreNFeOcx& operator=(const ArvoreNFeOcx&) = delete;
    ~ArvoreNFeOcx();
};

// The control's latest document becomes the one the edit looks for.
void GuardaArvoreNFeOcx(const std::shared_ptr<ArvoreNFeOcx>& arvore);
// The latest document when its control still lives, holds it and wrote it
// at arquivo; none otherwise.
std::shared_ptr<ArvoreNFeOcx> ArvoreNFeOcxDe(const QString& arquivo);

} // namespace nfe_legacy::transmission
