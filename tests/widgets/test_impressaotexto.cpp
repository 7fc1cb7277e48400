#include "widgets/impressaotexto.h"

#include "support/textoimpresso.h"

#include <QFile>
#include <QPainter>
#include <QPrinterInfo>
#include <QRectF>

#include <gtest/gtest.h>

namespace {

// The real channel: a printer that is not installed, or none named, is refused
// before any job begins.
TEST(CanalTexto, ImpressoraAusenteERecusadaComOMotivo)
{
    ASSERT_FALSE(QPrinterInfo::availablePrinterNames().contains("KORVANTO-SEM-ESTA-IMPRESSORA"));
    QString erro;
    EXPECT_EQ(core::canalTexto().inicia("KORVANTO-SEM-ESTA-IMPRESSORA", "teste", erro), nullptr);
    EXPECT_TRUE(erro.contains(u"KORVANTO-SEM-ESTA-IMPRESSORA não está instalada"_qs)) << erro.toStdString();
    erro.clear();
    EXPECT_EQ(core::canalTexto().inicia("", "teste", erro), nullptr);
    EXPECT_TRUE(erro.contains("nenhuma impressora")) << erro.toStdString();
}

// The tests' channel records each text with its job, page, position and font,
// and only jobs that ended.
TEST(CanalTexto, CapturaDosTestesGuardaTrabalhoPaginaPosicaoEFonte)
{
    testsupport::TextoImpresso impresso;
    QString erro;
    {
        auto t = core::canalTexto().inicia("HP", "doc", erro);
        ASSERT_TRUE(t);
        t->defineFonte({"Arial", 12, true});
        t->texto(100, 200, "A\tB");
        t->novaPagina();
        t->defineFonte({});
        t->texto(30, 180, u"ção"_qs);
        ASSERT_TRUE(t->termina(erro));
    }
    {
        auto t = core::canalTexto().inicia("HP", "doc", erro);
        t->texto(1, 1, "nunca terminado");
    }
    const auto textos = impresso.textos();
    ASSERT_EQ(textos.size(), 2);
    EXPECT_EQ(textos[0].texto, "A\tB");
    EXPECT_EQ(textos[0].fonte, "Arial");
    EXPECT_EQ(textos[0].tamanho, 12);
    EXPECT_TRUE(textos[0].negrito);
    EXPECT_EQ(textos[0].pagina, 1);
    EXPECT_EQ(textos[1].pagina, 2);
    EXPECT_EQ(textos[1].fonte, "Courier New");
    EXPECT_EQ(textos[1].x, 30);
    EXPECT_EQ(textos[1].y, 180);
    EXPECT_EQ(textos[1].texto, u"ção"_qs);
    EXPECT_EQ(impresso.trabalhosIniciados(), 2);
}

// A barcode goes to the capture with its box and data, drawn by its own
// drawer at that place of a PDF page; a job never ended keeps none.
TEST(CanalTexto, CapturaGuardaCodigoDeBarrasComACaixaEODesenho)
{
    testsupport::TextoImpresso impresso;
    QString erro;
    QRectF recebida;
    {
        auto t = core::canalTexto().inicia("HP", "doc", erro);
        ASSERT_TRUE(t);
        t->novaPagina();
        t->codigoBarras(730, 510, 3000, 440, "789", [&](QPainter& p, const QRectF& caixa) {
            recebida = caixa;
            p.fillRect(caixa, Qt::black);
        });
        ASSERT_TRUE(t->termina(erro));
    }
    {
        auto t = core::canalTexto().inicia("HP", "doc", erro);
        t->codigoBarras(1, 1, 10, 10, "perdido", {});
    }
    EXPECT_EQ(recebida, QRectF(730, 510, 3000, 440));
    const auto barras = impresso.codigosBarras();
    ASSERT_EQ(barras.size(), 1);
    EXPECT_EQ(barras[0].dados, "789");
    EXPECT_EQ(barras[0].pagina, 2);
    EXPECT_EQ(barras[0].x, 730);
    EXPECT_EQ(barras[0].y, 510);
    EXPECT_EQ(barras[0].largura, 3000);
    EXPECT_EQ(barras[0].altura, 440);
    EXPECT_TRUE(QFile::exists(barras[0].pdf));
    EXPECT_TRUE(impresso.textos().isEmpty());
}

} // namespace
