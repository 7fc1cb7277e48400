#pragma once

#include <QString>

struct _xmlDoc;
struct _xmlNode;

namespace nfe_legacy::transmission {

// The enveloped XML signature of an NF-e's infNFe element, checked with
// xmlsec1 against the certificate the signature carries in its KeyInfo (the
// certificate's chain is not checked): exactly one reference, to "#" + the
// element's Id, by the canonical forms, the enveloped-signature transform and
// the RSA/SHA digests and signatures of the layout; the Signature element a
// child of the NFe element that holds infNFe. Empty when the signature holds,
// else why it does not, as a sentence for the operator. The document is not
// changed, except that infNFe's Id is registered as the document's ID.
QString ConfereAssinaturaNFe(_xmlDoc* documento, _xmlNode* infNFe);

} // namespace nfe_legacy::transmission
