#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

// What the NF-e control wrote last, kept in memory so that the edit made
// right after it (AjustaXmlGeradoOCX) parses only the parts of the note it
// may change instead of the whole file. The control owns it; the edit uses
// it only while the file still holds exactly the bytes written.
namespace nfe_legacy::transmission {

// Where a child of infNFe lies in the bytes written (from inicio up to fim),
// and what the edit may have to change in it.
struct TrechoNFeOcx {
    qsizetype inicio = 0, fim = 0;
    bool icmsVazio = false;         // a det whose ICMS group was left empty
    bool icms30SemReducao = false;  // a det with an ICMS30 group without pRedBCST
    bool partilha = false;          // a det with its ICMSUFDest group
    bool total = false;             // the total element
};

struct EscritaNFeOcx {
    QString arquivo;      // the file written (platform::caminho of ArquivoXml)
    QByteArray gravado;   // the bytes in that file
    // As the control wrote them (none once an edit has written the file
    // again): every child of infNFe in document order, one after the other
    // in gravado, and the one of each det by its position (nItem - 1).
    std::vector<TrechoNFeOcx> trechos;
    std::vector<int> dets;
};

// The control's latest writing becomes the one the edit looks for.
void GuardaEscritaNFeOcx(const std::shared_ptr<EscritaNFeOcx>& escrita);
// The latest writing when its control still lives and wrote it at arquivo;
// none otherwise.
std::shared_ptr<EscritaNFeOcx> EscritaNFeOcxDe(const QString& arquivo);

// The document's bytes exactly as libxml2 saves it in UTF-8 with its
// declaration (xmlDocDumpMemoryEnc): elements, namespaces, attributes and
// texts are written by one walk of the tree; a document holding anything
// else (comments, sections, entity references, a DTD, a declaration other
// than version 1.0) is saved by libxml2. previsto: the expected size, as a
// hint. Empty when the document cannot be saved.
QByteArray BytesNFeOcx(_xmlDoc* doc, qsizetype previsto = 0);

// The bytes of a writing with some children of infNFe replaced: trocas gives,
// in document order, the index of each replaced child in escrita.trechos and
// the element written in its place (as BytesNFeOcx writes an element of a
// document whose root declares the namespace). Empty when an element holds
// what only libxml2 writes.
QByteArray BytesComTrocasNFeOcx(const EscritaNFeOcx& escrita,
                                const std::vector<std::pair<size_t, _xmlNode*>>& trocas);

// A new text node of the document holding valor's UTF-8, kept in the
// document's dictionary (so that equal texts share one copy); null when it
// cannot be made.
_xmlNode* TextoNFeOcx(_xmlDoc* doc, QStringView valor);

} // namespace nfe_legacy::transmission
