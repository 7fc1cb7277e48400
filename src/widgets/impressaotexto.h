#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QRectF;
class QTextDocument;

namespace core {

// The font of the texts that follow on a positioned-text job.
struct FonteImpressao {
    QString nome = QStringLiteral("Courier New");
    double tamanho = 10;   // points
    bool negrito = false;
};

// One print job of positioned text: texts at twips positions from the top
// left corner of the printable area (the position is the text's top left, as
// the printer's current point), pages in order.
class TrabalhoImpressao {
public:
    virtual ~TrabalhoImpressao() = default;
    virtual void defineFonte(const FonteImpressao& fonte) = 0;
    virtual void texto(int xTwips, int yTwips, const QString& texto) = 0;
    virtual void novaPagina() = 0;
    // A new page turned to landscape, as are the pages after it. A job that
    // cannot turn its pages starts a new page as it is.
    virtual void novaPaginaPaisagem() { novaPagina(); }
    // A laid-out page (a page view's document) on the current page, scaled to
    // the printable width; a document taller than the page goes on over the
    // pages that follow. A job that cannot draw it prints its plain text, one
    // line of the current font under the other.
    virtual void documento(const QTextDocument& documento);
    // Ends the job and hands it to the printer; false with the reason in erro
    // when the printer did not take it. A job dropped without termina prints nothing.
    virtual bool termina(QString& erro) = 0;

    // A barcode of `dados` in a box at twips positions (top left corner, width,
    // height): `desenho` draws the bars on the job's painter into the box, given
    // in the painter's units (the reports engine's desenhaCodigoBarras does it).
    // A job that cannot draw leaves the barcode out.
    using DesenhoCodigoBarras = std::function<void(QPainter&, const QRectF&)>;
    virtual void codigoBarras(int xTwips, int yTwips, int larguraTwips, int alturaTwips, const QString& dados,
                              const DesenhoCodigoBarras& desenho)
    {
        (void)xTwips, (void)yTwips, (void)larguraTwips, (void)alturaTwips, (void)dados, (void)desenho;
    }
};

// Positioned text on a named printer: the real one draws with QPainter on a
// QPrinter; tests install one that records every text.
class CanalTexto {
public:
    virtual ~CanalTexto() = default;
    // Begins a job on the printer; empty with the reason in erro when the
    // printer is not installed or refuses the job.
    virtual std::unique_ptr<TrabalhoImpressao> inicia(const QString& impressora, const QString& documento,
                                                      QString& erro) = 0;
};
CanalTexto& canalTexto();
void instalaCanalTexto(CanalTexto* substituto);   // nullptr restores the real one

} // namespace core
