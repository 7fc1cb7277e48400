/*
 * Tests the logic behind the category register's tax fields: the fixed lists, the check of a CST
 * against the kind of rate, and AtualizaListasCategoria(), which rebuilds the lists for a chosen
 * tax and direction. That function takes the rules, the chosen kind, the remembered kind and the
 * texts on display, and returns new lists with the texts to show. The optional last argument
 * selects the product form's variant. Rules are built in memory by regra(), so these tests open no
 * database.
 */
#include "taxation/categorias.h"

#include <gtest/gtest.h>

using namespace taxation;

namespace {

std::string s(const QString& t) { return t.toStdString(); }

// Fills the code, name, tax and direction; the other members of Tributacao keep their defaults.
// The texts are decoded as UTF-8, so accented names are possible.
Tributacao regra(const char* codigo, const char* nome, const char* tipoCst, const char* direcao)
{
    Tributacao t;
    t.TRIB_CODIGO = QString::fromUtf8(codigo);
    t.TRIB_DESCRICAO = QString::fromUtf8(nome);
    t.TRIB_TIPO_CST = QString::fromUtf8(tipoCst);
    t.TRIB_TIPO = QString::fromUtf8(direcao);
    return t;
}

} // namespace

TEST(ListasCategoria, TamanhosEEntradasQueOsDadosGuardam)
{
    // 23 entries with blanks at 0 and 12 leave eleven codes between the blanks and ten after the
    // second. Code 70 is the tenth of the first group, hence index 10.
    EXPECT_EQ(ListaCstIcmsCategoria().size(), 23);
    EXPECT_EQ(s(ListaCstIcmsCategoria()[0]), "");
    EXPECT_EQ(s(ListaCstIcmsCategoria()[12]), "");
    EXPECT_EQ(s(ListaCstIcmsCategoria()[10]), "70 - Com redução da base de cálculo e cobrança do ICMS por ST");
    EXPECT_EQ(ListaCstPisCofinsSaidaCategoria().size(), 10);
    // The entry list already ends with code 99, while the exit list of 10 gains it only in the
    // product form, as tested further down.
    EXPECT_EQ(ListaCstPisCofinsEntradaCategoria().size(), 23);
    EXPECT_EQ(s(ListaCstPisCofinsEntradaCategoria().last()), "99 - Outras Operações");
    EXPECT_EQ(ListaTiposRegraCategoria().size(), 6);
}

// The two origin lists, entry by entry: the category register's (and the
// product form's) and the SAT register's, whose last entry has an en dash.
TEST(ListasCategoria, OrigensDaMercadoriaComSeusTextos)
{
    // Punctuation is part of these texts: entry 7 ends with a full stop and the others with a
    // semicolon. Adjacent literals join into one entry, so the list has 9 entries.
    const QStringList categoria {
        u"0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8;"_qs,
        u"1 - Estrangeira - Importação direta, exceto a indicada no código 6;"_qs,
        u"2 - Estrangeira - Adquirida no mercado interno, exceto a indicada no código 7;"_qs,
        u"3 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% e inferior ou igual a 70%;"_qs,
        u"4 - Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de que "
        u"tratam as legislações citadas nos Ajustes;"_qs,
        u"5 - Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%;"_qs,
        u"6 - Estrangeira - Importação direta, sem similar nacional, constante em lista da CAMEX e gás natural;"_qs,
        u"7 - Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista da CAMEX e gás "
        u"natural."_qs,
        u"8 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70%;"_qs,
    };
    // The same nine codes without the closing punctuation, and with percentages also written out
    // in words in entries 3 and 8.
    const QStringList sat {
        u"0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8"_qs,
        u"1 - Estrangeira - Importação direta, exceto a indicada no código 6"_qs,
        u"2 - Estrangeira - Adquirida no mercado interno, exceto a indicada no código 7"_qs,
        u"3 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% (quarenta por cento) e inferior "
        u"ou igual a 70% (setenta por cento)"_qs,
        u"4 - Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de que "
        u"tratam as legislações citadas nos Ajustes"_qs,
        u"5 - Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%"_qs,
        u"6 - Estrangeira - Importação direta, sem similar nacional, constante em lista da CAMEX"_qs,
        u"7 - Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista da CAMEX"_qs,
        u"8 \u2013 Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70% (setenta por cento)"_qs,
    };
    // Sizes are checked first because the single loop below indexes both lists with the same i.
    ASSERT_EQ(ListaOrigemCategoria().size(), categoria.size());
    ASSERT_EQ(ListaOrigemSat().size(), sat.size());
    for (qsizetype i = 0; i < categoria.size(); ++i) {
        EXPECT_EQ(s(ListaOrigemCategoria()[i]), s(categoria[i]));
        EXPECT_EQ(s(ListaOrigemSat()[i]), s(sat[i]));
    }
}

TEST(ListasCategoria, FormularioDeProdutosAcrescentaNoventaENoveSoNaSaida)
{
    const QStringList saida = ListaCstPisCofinsSaidaCategoria(true);
    ASSERT_EQ(saida.size(), 11);
    EXPECT_EQ(s(saida.last()), "99 - Outras Operações");
    // The extra entry is appended, so the first ten keep their positions and a stored index means
    // the same in both variants.
    EXPECT_EQ(saida.mid(0, 10), ListaCstPisCofinsSaidaCategoria());
    const QList<Tributacao> nada;
    const auto pis = AtualizaListasCategoria(nada, "PIS SAIDA", "", {}, true);
    // The flag adds code 99 to the exit lists of PIS and COFINS, 10 + 1 = 11. The entry and ICMS
    // lists come back unchanged.
    EXPECT_EQ(pis.cstAdd.size(), 11);
    const auto cofins = AtualizaListasCategoria(nada, "COFINS SAIDA", "", {}, true);
    EXPECT_EQ(cofins.cstAdd.size(), 11);
    const auto entrada = AtualizaListasCategoria(nada, "PIS ENTRADA", "", {}, true);
    EXPECT_EQ(entrada.cstAdd, ListaCstPisCofinsEntradaCategoria());
    EXPECT_EQ(AtualizaListasCategoria(nada, "ICMS SAIDA", "", {}, true).cstAdd, ListaCstIcmsCategoria());
    EXPECT_EQ(AtualizaListasCategoria(nada, "PIS SAIDA", "", {}, false).cstAdd.size(), 10);
}

TEST(CompatibilidadeCst, TabelaLinhaALinha)
{
    // One row per decision: the kind of rate, a CST text and whether they fit. Many texts are just
    // "02 - x", since the number decides and not the description.
    struct Caso {
        const char* aliquota;
        const char* cst;
        bool cabe;
    } casos[] = {
        {"", "01 - Operação Tributável com Alíquota Básica", false},
        {"", "99 - Outras Operações", false},
        {"ALIQUOTA EM PORCENTAGEM", "01 - Operação Tributável com Alíquota Básica", true},
        {"ALIQUOTA EM PORCENTAGEM", "02 - x", true},
        {"ALIQUOTA EM PORCENTAGEM", "05 - x", true},
        {"ALIQUOTA EM PORCENTAGEM", "03 - x", false},
        {"ALIQUOTA EM REAIS", "03 - Operação Tributável com Alíquota por Unidade de Medida de Produto", true},
        {"ALIQUOTA EM REAIS", "01 - x", false},
        {"ISENTO", "01 - Operação Tributável com Alíquota Básica", false},
        {"ISENTO", "04 - Operação Tributável Monofásica - Revenda a Alíquota Zero", true},
        {"ISENTO", "06 - x", true},
        {"ISENTO", "09 - x", true},
        {"ISENTO", "49 - x", false},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "05 - x", true},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "49 - Outras Operações de Saída", true},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "56 - x", true},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "57 - x", false},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "67 - x", true},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "68 - x", false},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "75 - x", true},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "98 - x", true},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "99", true},
        {"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", "01 - x", false},
    };
    // Prints the kind and the CST of the failing row. The table checks both sides of the limits:
    // 09 fits ISENTO but 49 does not, 56 fits the combined kind but 57 does not, and 67 does but
    // 68 does not. A blank kind fits neither of the two codes tried, and a bare "99" without a
    // description is accepted.
    for (const Caso& c : casos)
        EXPECT_EQ(CstCompativelTributacao(QString::fromUtf8(c.aliquota), QString::fromUtf8(c.cst)), c.cabe)
            << c.aliquota << " / " << c.cst;
    // The message quotes just the code, '01', and not the whole list text, but gives the name of
    // the rule in full.
    EXPECT_EQ(s(MensagemCstIncompativel("PIS", "01 - Operação Tributável com Alíquota Básica", "PIS ISENTO")),
              "PIS '01' não compativel com a tributação 'PIS ISENTO', verifique.");
    EXPECT_EQ(s(MensagemCstIncompativel("COFINS", "04 - Operação Tributável Monofásica - Revenda", "C")),
              "COFINS '04' não compativel com a tributação 'C', verifique.");
}

TEST(AtualizaListas, RegrasPorTipoEDirecaoIpiEIssqnComCodigoEVazioNoFim)
{
    // Eight rules covering the taxes and both directions. The last one has its tax in lower case,
    // to show that the comparison ignores case.
    const QList<Tributacao> regras {
        regra("1", "ICMS 18", "ICMS", "SAIDA"),       regra("2", "ICMS ENT", "ICMS", "ENTRADA"),
        regra("3", "PIS S", "PIS", "SAIDA"),          regra("4", "PIS E", "PIS", "ENTRADA"),
        regra("5", "COF S", "COFINS", "SAIDA"),       regra("6", "IPI IND", "IPI", "SAIDA"),
        regra("7", "ISS 5", "ISSQN", "SAIDA"),        regra("8", "icms min", "icms", "SAIDA"),
    };
    const auto icms = AtualizaListasCategoria(regras, "ICMS SAIDA", "", {});
    // Rules 1, 2 and 8 are picked, in the order of the input. For ICMS the direction plays no
    // part, unlike PIS and COFINS below.
    EXPECT_EQ(icms.tribAdd, (QStringList {"ICMS 18", "ICMS ENT", "icms min"})) << "every ICMS row, any direction";
    EXPECT_EQ(icms.tribIcms, (QStringList {"ICMS 18", "ICMS ENT", "icms min"}));
    // IPI and ISSQN entries join code and name with a hyphen, and a blank entry closes the list so
    // that none can be chosen.
    EXPECT_EQ(icms.ipi, (QStringList {"6-IPI IND", ""}));
    EXPECT_EQ(icms.issqn, (QStringList {"7-ISS 5", ""}));
    EXPECT_EQ(icms.cst, ListaCstIcmsCategoria());
    // Tax and direction must both match: rule 4 is PIS ENTRADA and rule 3 is PIS SAIDA.
    EXPECT_EQ(AtualizaListasCategoria(regras, "PIS ENTRADA", "", {}).tribAdd, QStringList {"PIS E"});
    EXPECT_EQ(AtualizaListasCategoria(regras, "PIS SAIDA", "", {}).tribAdd, QStringList {"PIS S"});
    EXPECT_EQ(AtualizaListasCategoria(regras, "COFINS SAIDA", "", {}).tribAdd, QStringList {"COF S"});
    // There is no COFINS rule for ENTRADA, which gives an empty list with no blank entry.
    EXPECT_TRUE(AtualizaListasCategoria(regras, "COFINS ENTRADA", "", {}).tribAdd.isEmpty());
    // With no kind chosen the lists for adding are empty, but the ICMS list does not depend on the
    // kind and still has its three rules.
    const auto vazio = AtualizaListasCategoria(regras, "", "", {});
    EXPECT_TRUE(vazio.tribAdd.isEmpty());
    EXPECT_TRUE(vazio.cstAdd.isEmpty());
    EXPECT_EQ(vazio.tribIcms.size(), 3);
}

TEST(AtualizaListas, TextosDeAdicionarSoFicamComOMesmoTipo)
{
    // In member order these are the texts of cstAdd, tribAdd, ipi, issqn, cst and tribIcms.
    const TextosListasCategoria mostrados {"01 - a", "PIS S", "6-IPI IND", "7-ISS 5", "00 - b", "ICMS 18"};
    // The rules are empty here, yet "PIS S" is kept: what decides is whether the chosen kind
    // equals the remembered one, not whether the text is still in the list.
    const auto mesmo = AtualizaListasCategoria({}, "PIS SAIDA", "PIS SAIDA", mostrados);
    EXPECT_EQ(s(mesmo.textos.cstAdd), "01 - a");
    EXPECT_EQ(s(mesmo.textos.tribAdd), "PIS S");
    EXPECT_EQ(s(mesmo.tipoLembrado), "PIS SAIDA");
    // The kind changes from PIS SAIDA to PIS ENTRADA, so the two texts for adding are cleared:
    // they belonged to the former kind.
    const auto outro = AtualizaListasCategoria({}, "PIS ENTRADA", "PIS SAIDA", mostrados);
    EXPECT_EQ(s(outro.textos.cstAdd), "");
    EXPECT_EQ(s(outro.textos.tribAdd), "");
    // The new kind is returned as the remembered one; a caller has to pass it back next time for
    // the comparison to work.
    EXPECT_EQ(s(outro.tipoLembrado), "PIS ENTRADA");
    // The other four texts do not belong to the chosen kind, so they survive in both cases.
    for (const auto& l : {mesmo, outro}) {
        EXPECT_EQ(s(l.textos.ipi), "6-IPI IND");
        EXPECT_EQ(s(l.textos.issqn), "7-ISS 5");
        EXPECT_EQ(s(l.textos.cst), "00 - b");
        EXPECT_EQ(s(l.textos.tribIcms), "ICMS 18");
    }
    // Two empty kinds are equal as well, so the texts are kept.
    EXPECT_EQ(s(AtualizaListasCategoria({}, "", "", mostrados).textos.tribAdd), "PIS S") << "empty kind at load";
}
