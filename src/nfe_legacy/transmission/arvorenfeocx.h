#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <unordered_set>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

// The document the NF-e control wrote last, kept in memory so that the edit
// made right after it (AjustaXmlGeradoOCX) works on the tree instead of
// reading the file back. The control owns it; the edit takes it only while
// the file still holds exactly the bytes written, and gives it back edited
// with the bytes it wrote in turn.
namespace nfe_legacy::transmission {

// The elements the edit looks for, in document order: NCM; pMVAST,
// pRedBCST and fone; ICMS; ICMS30.
struct NosNFeOcx {
    std::vector<_xmlNode*> ncm, vazios, icms, icms30;
};

// Where an element's bytes lie in the bytes written (from inicio up to fim).
struct TrechoNFeOcx {
    _xmlNode* no = nullptr;
    qsizetype inicio = 0, fim = 0;
};

struct ArvoreNFeOcx {
    _xmlDoc* doc = nullptr;   // owned; empty while the edit holds it
    QString arquivo;          // the file written (platform::caminho of ArquivoXml)
    QByteArray gravado;       // the bytes in that file
    // As the control made the tree (none once the edit has changed it): the
    // elements the edit looks for, and the bytes of each child of infNFe
    // (pai) in gravado.
    bool temNos = false;
    NosNFeOcx nos;
    _xmlNode* pai = nullptr;
    std::vector<TrechoNFeOcx> trechos;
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

// The bytes of a tree whose children of pai were written as trechos say in
// bytes: each of them not in sujos is copied from there, the rest is written
// as BytesNFeOcx writes it. sujos must hold every such child that changed,
// or lost or gained a descendant, since those bytes were written.
struct ReusoNFeOcx {
    const QByteArray* bytes = nullptr;
    _xmlNode* pai = nullptr;
    const std::vector<TrechoNFeOcx>* trechos = nullptr;
    const std::unordered_set<_xmlNode*>* sujos = nullptr;
};
QByteArray BytesNFeOcx(_xmlDoc* doc, qsizetype previsto, const ReusoNFeOcx& reuso);

// A new text node of the document holding valor's UTF-8, kept in the
// document's dictionary (so that equal texts share one copy); null when it
// cannot be made.
_xmlNode* TextoNFeOcx(_xmlDoc* doc, QStringView valor);

} // namespace nfe_legacy::transmission
