// The text repairs of the older NF-e window: the two accent repairs and the
// item description repair, one table of texts.
#include "nfe_legacy/entry/reparosnotafisc.h"

#include <gtest/gtest.h>

namespace {

TEST(ReparosNotaFisc, TabelaDeTextos)
{
    struct Caso {
        const char* texto;
        const char* acentos;     // both accent repairs
        const char* descricao;   // the item description repair
    };
    const Caso casos[] = {
        {"AÇÃO", "ACAO", "ACAO"},
        {"ação", "acao", "acao"},
        {"Nº 5", "N 5", "N 5"},
        {"ü ñ Ü Ñ ª", "ü ñ Ü Ñ ª", "ü ñ Ü Ñ ª"},
        {"TUBO 1/2 PVC-ROSCA (ITEM: A=B)", "TUBO 1/2 PVC-ROSCA (ITEM: A=B)", "TUBO 1/2 PVC-ROSCA ITEM AB"},
        {"TUBO \"3/4\" 1.5", "TUBO \"3/4\" 1.5", "TUBO 3/4 1.5"},
        {"D'AGUA", "D'AGUA", "D AGUA"},
        {"50% , 2; 3? <a> b+c ´`~^ {x} [y] |z| !@#$¨&*\\", "50% , 2; 3? <a> b+c ´`~^ {x} [y] |z| !@#$¨&*\\",
         "50  2 3 a bc  x y z "},
        {"áàâã éèê íìî óòôõ úùû ÁÀÂÃ ÉÈÊ ÍÌÎ ÓÒÔÕ ÚÙÛ çÇ", "aaaa eee iii oooo uuu AAAA EEE III OOOO UUU cC",
         "aaaa eee iii oooo uuu AAAA EEE III OOOO UUU cC"},
        {"", "", ""},
    };
    for (const Caso& c : casos) {
        const QString t = QString::fromUtf8(c.texto);
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(nfe_legacy::entry::REPARA_ACENTUACAO(t), QString::fromUtf8(c.acentos));
        EXPECT_EQ(nfe_legacy::entry::REPARA_ACENTUACAO2(t), QString::fromUtf8(c.acentos));
        EXPECT_EQ(nfe_legacy::entry::REPARA_DESCRICAO_PRODUTO_NFE(t), QString::fromUtf8(c.descricao));
    }
    // The NF-e window's description repair keeps what this one removes.
    EXPECT_EQ(nfe::entry::REPARA_DESCRICAO_PRODUTO_NFE(QString::fromUtf8("A (1), 50%")), QString::fromUtf8("A (1), 50%"));
}

} // namespace
