#pragma once

#include <QString>

#include <libxml/tree.h>

#include <memory>

// What the older path's XML edits need of a parsed libxml2 tree: the
// document's owner, an element told by its name, the first child of a name
// and an element's whole text.
namespace nfe_legacy::transmission::arvore {

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberaDoc>;

// An element of that name (of any namespace).
inline bool eh(const xmlNode* n, const char* nome)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome);
}

inline xmlNodePtr filho(xmlNodePtr pai, const char* nome)
{
    for (xmlNodePtr c = pai ? pai->children : nullptr; c; c = c->next)
        if (eh(c, nome))
            return c;
    return nullptr;
}

// The element's text with its descendants' (empty for none).
inline QString texto(xmlNodePtr n)
{
    if (!n)
        return {};
    xmlChar* t = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t));
    xmlFree(t);
    return s;
}

} // namespace nfe_legacy::transmission::arvore
