// The move of products' older tax fields into rule lists ("Tributação NFE 4.0"
// of the settings form), on the test server, through the wiring the program ships.
#include "taxforms/cargastributacao.h"
#include "taxforms/migratributacao.h"

#include "products/produtostributacao.h"
#include "shell/frmconfgerais.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

std::string s(const QString& t) { return t.toStdString(); }

const QString Origem = u"0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8;"_qs;
const QString Cst102 = u"102 - Tributada sem permissão de crédito"_qs;
const QString Cst101 = u"101 - Tributada com permissão de crédito"_qs;
const QString Cst500 = u"500 - ICMS cobrado anteriormente por ST ou por antecipação"_qs;

// The rule rows a moved product holds, as "kind|rule|CST", sorted.
QStringList regrasMovidas(const QString& cst)
{
    QStringList l {u"COFINS ENTRADA|COFINS|99 - Outras Operações"_qs, u"COFINS SAIDA|COFINS|49 - Outras Operações de Saída"_qs,
                   "ICMS SAIDA|" + cst + "|" + cst, u"PIS ENTRADA|PIS|99 - Outras Operações"_qs,
                   u"PIS SAIDA|PIS|49 - Outras Operações de Saída"_qs};
    l.sort();
    return l;
}

struct Migracao : testing::Test {
    testsupport::AmbienteTemporario amb;

    Migracao()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"PRODUTOS", "PRODUTOS_TRIBUTACAO", "CONFIGURA"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        cx().executa("ALTER TABLE PRODUTOS DROP CONSTRAINT IF EXISTS falha_migracao");
    }
    ~Migracao() override { core::esqueceFormularios(); }

    static void produto(const QString& codigo, const QString& status = "C")
    {
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_STATUS, PROD_CFOP, PROD_CFOPFORA, prodcst, "
                     "PROD_CATEGORIA, PROD_ORIGEM) VALUES (?, 'NOME', ?, '1111', '2222', 'CST VELHO', 'CAT VELHA', "
                     "'2 - Estrangeira')",
                     {codigo, status});
    }
    static void empresa(const QString& produto, const QString& empresa, const QString& cst,
                        const QString& cfop = "5102", const QString& cfopFora = "6102")
    {
        cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, COD_EMP, PROD_CST, PROD_CFOP, PROD_CFOPFORA, "
                     "PROD_ALIQUOTA_ICMS) VALUES (?, ?, ?, ?, ?, 18)",
                     {produto, empresa, cst, cfop, cfopFora});
    }
    static void regra(const QString& codProd, const QString& prodtribCod, const QString& tipo, const QString& trib)
    {
        cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_COD, PRODTRIB_TIPO, PRODTRIB_TRIB, "
                     "PRODTRIB_CST) VALUES (?, ?, ?, ?, '00')",
                     {codProd, prodtribCod, tipo, trib});
    }
    // Every rule row that names the product in either column.
    static QStringList regras(const QString& codigo)
    {
        core::Registros r = cx().consulta("SELECT PRODTRIB_TIPO, PRODTRIB_TRIB, PRODTRIB_CST FROM PRODUTOS_TRIBUTACAO "
                                          "WHERE (COD_PROD = ? OR PRODTRIB_COD = ?) AND "
                                              + products::CondicaoLinhaRegra(),
                                          {codigo, codigo});
        QStringList l;
        for (; !r.eof(); r.proximo())
            l << r.texto(0) + "|" + r.texto(1) + "|" + r.texto(2);
        l.sort();
        return l;
    }
    static QString campos(const QString& codigo)
    {
        const core::Registros r = cx().consulta("SELECT PROD_CFOP, PROD_CFOPFORA, prodcst, PROD_CATEGORIA, PROD_ORIGEM "
                                                "FROM PRODUTOS WHERE PROD_CODIGO = ?",
                                                {codigo});
        QStringList l;
        for (int c = 0; c < r.colunas(); ++c)
            l << r.texto(c);
        return l.join('|');
    }
    static QString velhos() { return "1111|2222|CST VELHO|CAT VELHA|2 - Estrangeira"; }
    // A table's whole content, sorted.
    static QString conteudo(const QString& tabela)
    {
        core::Registros r = cx().consulta("SELECT * FROM " + tabela);
        QStringList linhas;
        for (; !r.eof(); r.proximo()) {
            QStringList l;
            for (int c = 0; c < r.colunas(); ++c)
                l << (r.campo(c).isNull() ? QStringLiteral("<null>") : r.texto(c));
            linhas << l.join('|');
        }
        linhas.sort();
        return linhas.join('\n');
    }
    static int linhasEmpresa()
    {
        return cx().consulta("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO WHERE " + products::CondicaoLinhaEmpresa())
            .campo(0)
            .toInt();
    }
};

TEST_F(Migracao, BotaoMoveOsProdutosComLinhaDeEmpresaEDeNovoDaOMesmo)
{
    // P1: one company row, and rule rows of every sort, one only under PRODTRIB_COD.
    produto("P1");
    empresa("P1", "1", Cst102);
    regra("P1", "P1", "ICMS SAIDA", "VELHA");
    regra("P1", "P1", "", "PAR DO SELETOR");
    regra("", "P1", "PIS SAIDA", "PIS ANTIGO");
    // P2 has no company row; PX is a company row without product.
    produto("P2");
    regra("P2", "P2", "ICMS SAIDA", "FICA");
    empresa("PX", "1", Cst102);
    // P3: two company rows; the one taken last (by firm code) remains.
    produto("P3");
    empresa("P3", "2", Cst101, "5101", "6101");
    empresa("P3", "", Cst500, "5405", "6403");
    // P4: its only company row has no CST; it stays as it was and is counted.
    produto("P4");
    empresa("P4", "1", "  ", "", "");
    regra("P4", "P4", "ICMS SAIDA", "DO P4");
    // A deleted product is moved too.
    produto("P5", "E");
    empresa("P5", "1", Cst102);

    const int empresasAntes = linhasEmpresa();
    const QString px = conteudo("PRODUTOS_TRIBUTACAO WHERE COD_PROD = 'PX'");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::None, "KORVANTO", "Processo concluido.\n1 produto(s) sem CST ficaram como estavam.",
                       Button::Ok);
        shell::FrmConfGerais f;
        QTest::mouseClick(f.findChild<QPushButton*>("cmdTribSimples2"), Qt::LeftButton);
        ASSERT_TRUE(roteiro.done());
        EXPECT_EQ(s(roteiro.messages().value(0).text), "Processo concluido.\n1 produto(s) sem CST ficaram como estavam.");
    }

    EXPECT_EQ(regras("P1"), regrasMovidas(Cst102));
    EXPECT_EQ(s(campos("P1")), s("5102|6102|" + Cst102 + "|" + Cst102 + "|" + Origem));
    // The rule rows read back through the product's list, with the code in both columns.
    EXPECT_EQ(products::RegrasDoProduto(cx(), "P1").size(), 5);
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = 'P1' AND PRODTRIB_COD = 'P1' "
                            "AND PRODTRIB_TIPO <> ''")
                  .campo(0)
                  .toInt(),
              5);
    EXPECT_EQ(regras("P2"), QStringList {"ICMS SAIDA|FICA|00"});
    EXPECT_EQ(s(campos("P2")), s(velhos()));
    EXPECT_EQ(s(conteudo("PRODUTOS_TRIBUTACAO WHERE COD_PROD = 'PX'")), s(px));
    EXPECT_EQ(regras("P3"), regrasMovidas(Cst101));
    EXPECT_EQ(s(campos("P3")), s("5101|6101|" + Cst101 + "|" + Cst101 + "|" + Origem));
    EXPECT_EQ(regras("P4"), QStringList {"ICMS SAIDA|DO P4|00"});
    EXPECT_EQ(s(campos("P4")), s(velhos()));
    EXPECT_EQ(regras("P5"), regrasMovidas(Cst102));
    EXPECT_EQ(linhasEmpresa(), empresasAntes) << "company rows stay";
    EXPECT_EQ(products::TributacaoEmpresaDoProduto(cx(), "P3", "2")->PROD_ALIQUOTA_ICMS.formata(3, false), "18,000");

    // A second run gives the same tables, and leaves P4 again.
    const QString tributacao = conteudo("PRODUTOS_TRIBUTACAO");
    const QString produtos = conteudo("PRODUTOS");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::None, "KORVANTO", "Processo concluido.\n1 produto(s) sem CST ficaram como estavam.",
                       Button::Ok);
        taxation::cargasTributacao().MigraTributacaoProdutos(nullptr);
    }
    EXPECT_EQ(s(conteudo("PRODUTOS_TRIBUTACAO")), s(tributacao));
    EXPECT_EQ(s(conteudo("PRODUTOS")), s(produtos));
}

TEST_F(Migracao, FalhaNoTerceiroProdutoDeixaDoisMovidosEOTerceiroComoEstava)
{
    for (const char* p : {"A1", "A2", "A3", "A4"}) {
        produto(p);
        empresa(p, "1", Cst102);
        regra(p, p, "ICMS SAIDA", "VELHA");
    }
    // The record of A3 refuses the moved origin.
    cx().executa("ALTER TABLE PRODUTOS ADD CONSTRAINT falha_migracao CHECK (PROD_CODIGO <> 'A3' OR "
                 "PROD_ORIGEM NOT LIKE '0 - Nacional%')");
    EXPECT_THROW(taxation::MigraTributacao(cx()), core::ErroBanco);
    cx().executa("ALTER TABLE PRODUTOS DROP CONSTRAINT falha_migracao");

    for (const char* p : {"A1", "A2"}) {
        EXPECT_EQ(regras(p), regrasMovidas(Cst102)) << p;
        EXPECT_EQ(s(campos(p)), s("5102|6102|" + Cst102 + "|" + Cst102 + "|" + Origem)) << p;
    }
    // The third one's rule rows were rewritten before its record failed: all undone.
    for (const char* p : {"A3", "A4"}) {
        EXPECT_EQ(regras(p), QStringList {"ICMS SAIDA|VELHA|00"}) << p;
        EXPECT_EQ(s(campos(p)), s(velhos())) << p;
    }
}

// Quotes in the data: a CST with quotes is written without them, alike in the
// rule and in the record; a product whose code holds a quote is left as it was
// (its rules would land on the code without the quote) and counted, and the
// product of that other code is not touched.
TEST_F(Migracao, AspasNoCstENoCodigo)
{
    produto("Q1");
    empresa("Q1", "1", "102 - Trib'utada \"sem\" crédito");
    produto("Q'2");
    empresa("Q'2", "1", Cst102);
    produto("Q2");
    regra("Q2", "Q2", "ICMS SAIDA", "DO Q2");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::None, "KORVANTO",
                       u"Processo concluido.\n1 produto(s) com aspas no código ficaram como estavam."_qs, Button::Ok);
        taxation::cargasTributacao().MigraTributacaoProdutos(nullptr);
    }
    const QString limpo = u"102 - Tributada sem crédito"_qs;
    EXPECT_EQ(regras("Q1"), regrasMovidas(limpo));
    EXPECT_EQ(s(campos("Q1")), s("5102|6102|" + limpo + "|" + limpo + "|" + Origem));
    EXPECT_EQ(regras("Q'2"), QStringList {});
    EXPECT_EQ(s(campos("Q'2")), s(velhos()));
    EXPECT_EQ(regras("Q2"), QStringList {"ICMS SAIDA|DO Q2|00"});
    EXPECT_EQ(s(campos("Q2")), s(velhos()));
}

} // namespace
