#pragma once

#include "notasemitidas.h"

#include <QDate>
#include <QString>
#include <QVariant>

class QWidget;

namespace core {
class Grade;
}

// The issued notes' signed XML files and DANFE PDFs gathered into export
// folders under C:\XML\<CNPJ>: all authorised notes of a period in one folder
// with the month's event files, or each selected note in a folder of its own.
// The e-mail of issued notes finds and requests the PDFs the same way.
namespace nfe::transmission {

// The access key without its "NFe".
QString ChaveSemNFe(const QString& chave);
// True when the text is plain letters and digits, never empty: only such a key
// becomes part of a file pattern, which could otherwise match any file.
bool ChaveUtilizavel(const QString& chaveSemNFe);
// The date of a date or date-time field value.
QDate DataDoCampo(const QVariant& valor);

// The monitor is asked at most this many times for a note's missing DANFE PDF.
inline constexpr int TentativasPdfDanfe = 3;

// C:\ACBrMonitorPLUS\PDF\<CNPJ>\NFe\<yyyymm>\NFe\ (ends in "\").
QString PastaPdfDanfe(const QString& cnpjSemMarcas, const QDate& emissao);
// The DANFE PDF of the note of that key (with or without "NFe"): the name
// listed last among <key>*.pdf, any case of the extension; empty when none.
QString LocalizaPdfDanfe(const QString& cnpjSemMarcas, const QString& chave, const QDate& emissao);

// The DANFE PDFs of one run: a missing PDF is asked of the monitor and looked
// for again, at most TentativasPdfDanfe times per note. A request that goes
// unanswered (the monitor is not running) ends the requests of the whole run,
// so a stopped monitor costs one wait, not three per note.
class PdfsDanfe {
public:
    // The PDF's path, or empty when it is still missing after the requests.
    QString pdf(const QString& cnpjSemMarcas, const QString& chave, const QDate& emissao, const QString& xml);
private:
    bool m_monitorResponde = true;
};

// "C:\XML\<CNPJ>\XML de <ddmmyyyy> a <ddmmyyyy>\"
QString PastaExportacaoPeriodo(const QString& cnpjSemMarcas, const QDate& inicio, const QDate& fim);
// "C:\XML\<CNPJ>\XML da nota <series in 3 digits><number in 9 digits>\"
QString PastaExportacaoNota(const QString& cnpjSemMarcas, int serie, qint64 numero);

// Deletes the folder with everything in it, only when it lies inside
// C:\XML\<CNPJ> as the path function maps it (links are removed, never
// followed). True when the folder is gone or was never there; false, with
// nothing deleted outside it, otherwise.
bool ApagaPastaExportacao(const QString& pasta, const QString& cnpjSemMarcas);

// ExportaXmlPeriodo: the authorised notes of a period asked of the operator.
void ExportaXmlPeriodo(const NotasEmitidas& tela);
// ExportaXmlNota: the marked authorised notes of the transmitted list.
void ExportaXmlNota(const NotasEmitidas& tela);

} // namespace nfe::transmission
