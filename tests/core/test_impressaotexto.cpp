#include "core/impressaotexto.h"

#include "support/textoimpresso.h"

#include <QPrinterInfo>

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

} // namespace
