#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace nfe::entry {
class FrmNotaFiscalEletronica;
}

// The issuer's NF-e folder tree, by CNPJ and by month, under the NF-e root
// folder; beside it the export folder C:\XML\<CNPJ> and the monitor's folders.
// Paths are written as Windows paths and mapped by platform::caminho.
namespace nfe::transmission {

// The NF-e root of the setting CONF_DIRETORIO_NFE_APP: each "#" read as "\",
// "C:\RAZ633\" when empty, a final "\" added when missing.
QString RaizNFe();
// The same steps applied to a stored value.
QString RaizNFeDe(const QString& armazenado);
// True when the root names no ".." folder, so nothing below it can land outside it.
bool RaizNFeValida(const QString& raiz);
// The CNPJ without its "/", "-" and "." marks.
QString CnpjDaPasta(const QString& cnpj);
// True when that folder name is 1 to 14 digits: a CNPJ as the registers keep it.
bool CnpjDaPastaValido(const QString& cnpjSemMarcas);

// <root>nfe-acbr\NFe\<CNPJ>\ (ends in "\"), for a CNPJ already without marks.
QString PastaEmitenteNFe(const QString& raiz, const QString& cnpjSemMarcas);
// <root>nfe-acbr\NFe\<CNPJ>\assinados\<yyyymm> (no final "\").
QString PastaAssinadosDoMes(const QString& raiz, const QString& cnpjSemMarcas, const QDate& mes);
// <root>nfe-acbr\NFe\<CNPJ>\ini\<yyyymm> (no final "\").
QString PastaIniDoMes(const QString& raiz, const QString& cnpjSemMarcas, const QDate& mes);

// Creates the missing folders of the issuer's tree for the current month, in
// order, then C:\XML and C:\XML\<CNPJ>, and the monitor's PDF, ENT and SAI
// folders when "C:\ACBrMonitorPLUS" exists. The CNPJ may carry its marks.
// False, after a message, when the CNPJ or the root is not valid or a folder
// cannot be created (the message names it); the caller stops then.
bool CriaPastasNFe(const QString& cnpj);
// Creates the folder with whatever parents it lacks; false, after telling the
// operator (error icon, the message names it), when it cannot be made.
bool CriaPastaOuAvisa(const QString& pasta, QWidget* pai = nullptr);

// The signed XML file of the note (issuer code, series, number) in the
// assinados folder of its emission month, of the issuer whose CNPJ is given:
// the name listed last among <key without "NFe">*.xml. Empty when the note is
// not found, has no key, or no file matches. A missing month folder makes the
// tree of the current month first.
QString LocalizaXmlAssinado(const QString& cnpj, const QString& emitente, const QString& serie,
                            const QString& numero);
// The same, for the issuer shown on the NF-e window.
QString LocalizaXmlAssinado(const entry::FrmNotaFiscalEletronica& form, const QString& emitente,
                            const QString& serie, const QString& numero);

} // namespace nfe::transmission
