/*
 * Prints positioned text, laid-out documents and barcodes by drawing with a QPainter on a
 * high-resolution QPrinter. The channel looks the printer up, builds a job and hands it out only
 * after comeca has opened the painter; the drawing calls then share that painter and turn twips
 * into printer dots. A job ends through termina, and one destroyed while its painter is still
 * active is aborted. canalTexto() gives the installed substitute, or the real channel when there
 * is none.
 */
#include "impressaotexto.h"

#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRectF>
#include <QStringList>
#include <QTextDocument>

namespace core {
namespace {

class TrabalhoReal final : public TrabalhoImpressao {
public:
    explicit TrabalhoReal(const QPrinterInfo& info) : m_impressora(info, QPrinter::HighResolution) {}

    bool comeca(const QString& documento, QString& erro)
    {
        m_impressora.setDocName(documento);
        // Without full page the painter's origin is the corner of the printable area, from which
        // the twips positions count.
        m_impressora.setFullPage(false);
        if (!m_impressora.isValid() || !m_pintor.begin(&m_impressora)) {
            erro = QObject::tr("a impressora %1 recusou o trabalho").arg(m_impressora.printerName());
            return false;
        }
        // Needs the painter already active; texts sent before any other defineFonte come out in
        // this default font.
        defineFonte(FonteImpressao {});
        return true;
    }

    ~TrabalhoReal() override
    {
        if (m_pintor.isActive()) {
            // The abort has to come before end(), which would otherwise close the job normally and
            // let it print.
            m_impressora.abort();
            m_pintor.end();
        }
    }

    void defineFonte(const FonteImpressao& fonte) override
    {
        QFont f(fonte.nome);
        f.setPointSizeF(fonte.tamanho);
        f.setBold(fonte.negrito);
        m_pintor.setFont(f);
    }

    void texto(int xTwips, int yTwips, const QString& texto) override
    {
        const double porTwip = m_impressora.resolution() / 1440.0;
        const QFontMetricsF metricas(m_pintor.font(), &m_impressora);
        // drawText places the baseline, so the ascent is added to make yTwips the top of the text.
        // At 600 dpi, 720 twips become 300 dots.
        m_pintor.drawText(QPointF(xTwips * porTwip, yTwips * porTwip + metricas.ascent()), texto);
    }

    void novaPagina() override { m_impressora.newPage(); }
    void novaPaginaPaisagem() override
    {
        // An orientation change during a job takes effect at the next newPage, hence this order.
        m_impressora.setPageOrientation(QPageLayout::Landscape);
        m_impressora.newPage();
    }

    void documento(const QTextDocument& doc) override
    {
        // Setting the text width lays the document out again, so that is done on a copy.
        std::unique_ptr<QTextDocument> copia(doc.clone());
        const QRectF area = m_impressora.pageLayout().paintRectPixels(m_impressora.resolution());
        const double largura = copia->idealWidth() > 0 ? copia->idealWidth() : copia->size().width();
        copia->setTextWidth(largura);
        // With a printable area of 4800 by 6600 dots and an ideal width of 600, the scale is 8 and
        // a page holds 825 document units; a height of 2000 then gives slices starting at 0, 825
        // and 1650.
        const double escala = largura > 0 ? area.width() / largura : 1.0;
        const double alturaPagina = escala > 0 ? area.height() / escala : area.height();
        const double altura = copia->size().height();
        for (double topo = 0; topo < altura; topo += alturaPagina) {
            if (topo > 0)
                m_impressora.newPage();
            m_pintor.save();
            m_pintor.scale(escala, escala);
            m_pintor.translate(0, -topo);
            copia->drawContents(&m_pintor, QRectF(0, topo, largura, alturaPagina));
            m_pintor.restore();
        }
    }

    void codigoBarras(int xTwips, int yTwips, int larguraTwips, int alturaTwips, const QString&,
                      const DesenhoCodigoBarras& desenho) override
    {
        if (!desenho)
            return;
        const double porTwip = m_impressora.resolution() / 1440.0;
        m_pintor.save();
        desenho(m_pintor, QRectF(xTwips * porTwip, yTwips * porTwip, larguraTwips * porTwip, alturaTwips * porTwip));
        m_pintor.restore();
    }

    bool termina(QString& erro) override
    {
        if (!m_pintor.end() || m_impressora.printerState() == QPrinter::Error) {
            erro = QObject::tr("a impressora %1 não aceitou o trabalho").arg(m_impressora.printerName());
            return false;
        }
        return true;
    }

private:
    QPrinter m_impressora;
    // Declared after the printer so that it is destroyed first.
    QPainter m_pintor;
};

class CanalTextoReal final : public CanalTexto {
public:
    std::unique_ptr<TrabalhoImpressao> inicia(const QString& impressora, const QString& documento,
                                              QString& erro) override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(impressora);
        if (impressora.isEmpty() || info.isNull()) {
            erro = impressora.isEmpty() ? QObject::tr("nenhuma impressora foi indicada")
                                        : QObject::tr("a impressora %1 não está instalada").arg(impressora);
            return nullptr;
        }
        auto trabalho = std::make_unique<TrabalhoReal>(info);
        if (!trabalho->comeca(documento, erro))
            return nullptr;
        return trabalho;
    }
};

CanalTextoReal g_canalTextoReal;
CanalTexto* g_canalTexto = nullptr;

} // namespace

void TrabalhoImpressao::documento(const QTextDocument& doc)
{
    int y = 0;
    for (const QString& linha : doc.toPlainText().split(u'\n')) {
        texto(0, y, linha);
        // 240 twips are a sixth of an inch, so the third line lands at 480; empty lines take their
        // step too.
        y += 240;
    }
}

CanalTexto& canalTexto() { return g_canalTexto ? *g_canalTexto : g_canalTextoReal; }
void instalaCanalTexto(CanalTexto* substituto) { g_canalTexto = substituto; }

} // namespace core
