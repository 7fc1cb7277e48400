/*
 * Turns a text into barcode rectangles with zint and paints them scaled to a box. Checking and
 * drawing share one encoding step, so data accepted by the check is encoded the same way when
 * drawn. The zint symbol lives in a smart pointer and is released on each way out, exceptions
 * included.
 */
#include "codigobarras.h"

#include <QObject>
#include <QPainter>

#include <zint.h>

#include <memory>

namespace reports {

namespace {

int simbolo(Simbologia s)
{
    switch (s) {
    case Simbologia::Code128: return BARCODE_CODE128;
    case Simbologia::Interleaved2de5: return BARCODE_C25INTER;
    case Simbologia::Code39: return BARCODE_CODE39;
    case Simbologia::Ean13: return BARCODE_EANX;
    }
    return BARCODE_CODE128;
}

struct ApagaSimbolo {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Simbolo = std::unique_ptr<zint_symbol, ApagaSimbolo>;

Simbolo codifica(Simbologia simbologia, const QString& dados)
{
    Simbolo s(ZBarcode_Create());
    if (!s)
        throw core::Erro(QObject::tr("sem memória para o código de barras"));
    s->symbology = simbolo(simbologia);
    s->show_hrt = 0;
    s->whitespace_width = 10;
    // Height and quiet zone are in zint's own units; the drawing rescales the whole symbol, so
    // neither is a final size.
    s->height = 50;
    const QByteArray bytes = dados.toUtf8();
    const int r = ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                    int(bytes.size()), 0);
    // Codes below ZINT_ERROR are warnings and the symbol is kept; without a vector there would be
    // nothing to draw.
    if (r >= ZINT_ERROR || !s->vector)
        throw core::Erro(QObject::tr("código de barras \"%1\" inválido: %2")
                             .arg(dados, QString::fromUtf8(s->errtxt)));
    return s;
}

} // namespace

void confereCodigoBarras(Simbologia simbologia, const QString& dados)
{
    codifica(simbologia, dados);
}

void desenhaCodigoBarras(QPainter& pintor, const QRectF& caixa, Simbologia simbologia, const QString& dados,
                         bool textoLegivel)
{
    // An empty value draws nothing instead of failing; confereCodigoBarras has no such exit.
    if (dados.isEmpty() || caixa.isEmpty())
        return;
    const Simbolo s = codifica(simbologia, dados);
    QRectF barras = caixa;
    if (textoLegivel) {
        barras.setHeight(caixa.height() * 0.8);
        QFont f(QStringLiteral("Arial"));
        // A box 1000 high gives bars of 800, a strip of 200 and a font of 160; one 300 high would
        // get 48 and is raised to 60.
        f.setPixelSize(std::max(60, int(caixa.height() * 0.16)));
        pintor.setFont(f);
        pintor.setPen(Qt::black);
        pintor.drawText(QRectF(caixa.left(), barras.bottom(), caixa.width(), caixa.height() - barras.height()),
                        Qt::AlignHCenter | Qt::AlignTop, dados);
    }
    const zint_vector* v = s->vector;
    // Each axis has its own scale, so the symbol is stretched to the box and does not keep its
    // proportions.
    const double sx = barras.width() / v->width;
    const double sy = barras.height() / v->height;
    pintor.save();
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            pintor.drawRect(QRectF(barras.left() + r->x * sx, barras.top() + r->y * sy, r->width * sx, r->height * sy));
    pintor.restore();
}

} // namespace reports
