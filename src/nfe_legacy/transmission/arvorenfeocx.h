#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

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

// The document's bytes exactly as libxml2 saves it in UTF-8 with its
// declaration (xmlDocDumpMemoryEnc): elements, namespaces, attributes and
// texts are written by one walk of the tree; a document holding anything
// else (comments, sections, entity references, a DTD, a declaration other
// than version 1.0) is saved by libxml2. previsto: the expected size, as a
// hint. Empty when the document cannot be saved.
QByteArray BytesNFeOcx(_xmlDoc* doc, qsizetype previsto = 0);

// A new text node of the document holding valor's UTF-8, kept in the
// document's dictionary (so that equal texts share one copy); null when it
// cannot be made.
_xmlNode* TextoNFeOcx(_xmlDoc* doc, QStringView valor);

} // namespace nfe_legacy::transmission
