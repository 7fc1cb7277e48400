// The reports of the stock entry window's history tab over a fixture of
// purchases, losses and productions: each button pressed with the tab's
// filters set, the preview printed to PDF and read back; the empty results,
// the choice of production or loss, the marked operations, the header dates,
// the footer summary and the line limit.
#include "abahistorico.h"

#include "stock/relatoriosacerto.h"

#include "core/conversoes.h"
#include "core/decimal.h"
#include "support/documentosgerados.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace cenarioacerto;

const QString NENHUM = QStringLiteral("Nenhum registro encontrado!");
const QString NENHUM_MOTIVO = QStringLiteral("Nenhum registro encontrado !");
const QString MOTIVO_ASPAS = QStringLiteral("1-QUEBRA 'VIDRO'");
const QString MOTIVO_SEM_ASPAS = QStringLiteral("1-QUEBRA VIDRO");
const QString EMITIDO = QStringLiteral(" emitido no dia 10/02/2025 às 10:00:00");

struct Relatorios : AbaHistorico {
    QTemporaryDir pasta;
    int pdfs = 0;

    Relatorios()
    {
        for (const char* t : {"PRODUTOS", "REQUISICAO", "ITEM_REQUISICAO", "PACOTE"})
            banco().executa(QString("DELETE FROM ") + t);
        banco().executa("DELETE FROM SENHA_ABERTURA WHERE SHCOD = 77");
        banco().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNOM) VALUES (77, 'MARIA CONFERENTE')");
        banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (5, 'DISTRIBUIDORA ALFA'), (9, 'BETA LTDA')");
        banco().executa("INSERT INTO MOTIVO_PERDA (MOT_COD, MOT_DSC) VALUES ('1', 'QUEBRA ''VIDRO'''), "
                        "('2', 'VENCIDO')");
        for (const auto& [codigo, nome, unidade, setor, ncm] :
             {std::tuple {"P1", "ARROZ 5KG", "UN", "MERCEARIA", "1006.30.21"},
              {"P2", "FEIJAO 1KG", "UN", "MERCEARIA", "0713.33.19"},
              {"P3", "FARINHA", "KG", "PADARIA", "1101.00.10"},
              {"P4", "PAO FRANCES", "KG", "PADARIA", "1905.90.90"},
              {"P5", "OVOS", "UN", "HORTIFRUTI", "0407.21.00"}})
            banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE, PROD_SETOR, PROD_NCM, "
                            "PROD_CFOP, PROD_ESTOQUE, PROD_STATUS) VALUES (?, ?, ?, ?, ?, '5102', 10, 'A')",
                            {codigo, nome, unidade, setor, ncm});
        // P1 has a package of supplier 5; P2 none.
        banco().executa("INSERT INTO PACOTE (PCT_CodProd, PCT_CodPacote, PCT_CodForn, PCT_QtdPacote) "
                        "VALUES ('P1', 'CX5', '5', '5'), ('P1', 'CX10', '5', '10')");
        // Three purchases: two notes of supplier 5, one of supplier 9.
        operacao(1, "2025-02-05 09:00:00", "", "", "", {31.5, 1.5, 0.75, 0.25, 1.5, 0.4});
        item(1, 1, "P1", "+", 10, 2.5, 4, 25, 5, "100", "2025-01-15");
        item(1, 2, "P2", "+", 4, 1.25, 2.5, 0, 5, "100", "2025-01-15");
        operacao(2, "2025-02-06 10:00:00", "", "", "", {6});
        item(2, 1, "P1", "+", 2, 3, 5, 35, 5, "101", "2025-01-20");
        operacao(3, "2025-02-07 11:00:00", "", "", "", {12.5});
        item(3, 1, "P3", "+", 8, 1.5, 2, 0, 9, "200", "2025-01-22");
        // Two losses, one more deleted; the second's reason is the first's without its quotes.
        operacao(4, "2025-02-08 12:00:00", "S", "", MOTIVO_ASPAS, {});
        item(4, 1, "P5", "-", 1, 0.5, 1, 30, 0, "", nullptr);
        operacao(5, "2025-02-09 13:00:00", "S", "", MOTIVO_SEM_ASPAS, {});
        item(5, 1, "P5", "-", 3, 0.5, 1, 29, 0, "", nullptr);
        item(5, 2, "P1", "-", 2, 2.5, 4, 35, 0, "", nullptr);
        operacao(8, "2025-02-08 15:00:00", "S", "", MOTIVO_ASPAS, {}, "E");
        item(8, 1, "P5", "-", 100, 0.5, 1, 30, 0, "", nullptr);
        // Three productions, one of them in December.
        operacao(6, "2025-02-09 14:00:00", "", "S", "", {});
        item(6, 1, "P4", "+", 5, 2, 4, 0, 0, "", nullptr);
        operacao(7, "2024-12-01 08:00:00", "", "S", "", {});
        item(7, 1, "P4", "+", 7, 2, 3, 0, 0, "", nullptr);
        operacao(9, "2025-02-03 08:00:00", "", "S", "", {});
        item(9, 1, "P2", "+", 1, 1, 2, 0, 0, "", nullptr);
        platform::fixaAgora(QDateTime(QDate(2025, 2, 10), QTime(10, 0)));
        stock::TITULO_RELATORIO_MOTIVO().clear();
    }
    ~Relatorios() override { platform::fixaAgora(std::nullopt); }

    // totais: REQ_TOTAL_NOTA, REQ_ICMS_ST, REQ_IPI, REQ_DESCONTO, REQ_FRETE, REQ_SEGURO
    static void operacao(int id, const char* data, const char* perda, const char* producao, const QString& motivo,
                         QList<double> totais, const char* status = "S")
    {
        while (totais.size() < 6)
            totais << 0;
        banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_DATA, REQ_OPER, REQ_PERDA, REQ_PRODUCAO, REQ_MOTIVO, "
                        "REQ_STATUS, REQ_TOTAL_NOTA, REQ_ICMS_ST, REQ_IPI, REQ_DESCONTO, REQ_FRETE, REQ_SEGURO) "
                        "VALUES (?, ?, 77, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {id, data, perda, producao, motivo, status, totais[0], totais[1], totais[2], totais[3],
                         totais[4], totais[5]});
    }
    static void item(int id, int n, const char* produto, const char* flag, double qtd, double custo, double venda,
                     double antes, int fornecedor, const char* nota, const char* emissao)
    {
        banco().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_PROD, ITR_FLAG, ITR_QTD, ITR_CUSTO, "
                        "ITR_VENDA, ITR_TOTALPROD, ITR_ESTANT, ITR_FORN, ITR_NOTA, ITR_EMISSNOTA, ITR_ICMS_ST, "
                        "ITR_STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0.125, 'S')",
                        {id, n, produto, flag, qtd, custo, venda, qtd * custo, antes, fornecedor, nota,
                         emissao ? QString(emissao) : QStringLiteral("0000-00-00")});
    }

    void poeMotivo(const QString& motivo)
    {
        auto* c = w<QComboBox>("cmbmotivo2");
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(c->lineEdit(), motivo);
    }
    // The preview the button opens, printed to PDF and read back (blanks run together).
    QString previa(const char* botao, const char* layout)
    {
        QString texto;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectModal(layout, [&](QDialog* d) {
            texto = testsupport::textoDaPrevia(d, QDir(pasta.path()).filePath(QString("%1-%2.pdf").arg(layout).arg(++pdfs)));
            return int(QDialog::Rejected);
        });
        clicaCom(botao, roteiro);
        return texto;
    }
    static QString junto(const QString& t) { return t.simplified(); }
    // The texts appear in this order.
    static void emOrdem(const QString& texto, const QStringList& partes)
    {
        qsizetype de = 0;
        for (const QString& p : partes) {
            const qsizetype i = texto.indexOf(p, de);
            EXPECT_GE(i, 0) << p.toStdString() << " after position " << de << " in\n" << texto.toStdString();
            if (i >= 0)
                de = i + p.size();
        }
    }
    static void ausentes(const QString& texto, const QStringList& partes)
    {
        for (const QString& p : partes)
            EXPECT_FALSE(texto.contains(p)) << p.toStdString() << " in\n" << texto.toStdString();
    }
    // A click on a cell of the history list, as the mouse gives it.
    void clicaLinha(int linha, int coluna)
    {
        core::Grade* g = w<core::Grade>("gridoperacoes");
        const QModelIndex i = g->model()->index(linha - 1, coluna);
        ASSERT_TRUE(i.isValid()) << linha;
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
    int linhaDe(const QString& id) const
    {
        core::Grade* g = w<core::Grade>("gridoperacoes");
        for (int r = 1; r < g->Rows() - 1; ++r)
            if (core::CelulaPorTitulo(g, r, "Id") == id)
                return r;
        return -1;
    }
};

// ---- "Rel. Detalhado", "Rel. Resumido", "Rel. Espelho Nota" ---------------------

// Supplier 5's two notes, newest first, each with its items, formats and totals;
// the item without a package of its supplier printed too.
TEST_F(Relatorios, DetalhadoPorNotaComTotais)
{
    naTela([&] {
        historico();
        semFiltros();
        digitaESai("Text2", "5");
        const QString t = junto(previa("CmdRelDet", "ActvRequis"));
        emOrdem(t, {"Requisição", "Data de Emissão : 10/02/2025",
                    // note 101 (operation of 06/02) first
                    "Fornecedor DISTRIBUIDORA ALFA", "Nota 101", "Emissão 20/01/2025", "Operação ENTRADA",
                    "Item Produto Est.Anterior Quantidade Valor Lote Custo R$ Lucro Venda R$ R$ Total Prod.",
                    "1 ARROZ 5KG 35,00 2,000 6,00 3,0000 66,67% 5,00 6,00", "Totais: 6,00 6,00",
                    "Nota 100", "Emissão 15/01/2025",
                    "1 ARROZ 5KG 25,00 10,000 25,00 2,5000 60,00% 4,00 25,00",
                    "2 FEIJAO 1KG 0,00 4,000 5,00 1,2500 100,00% 2,50 5,00", "Totais: 30,00 30,00",
                    "Relatório detalhado de Requisição" + EMITIDO, "Pag. 1"});
        // P1 has two packages of supplier 5: still one line per item.
        EXPECT_EQ(t.count("ARROZ 5KG"), 2);
        ausentes(t, {"BETA", "OVOS", "PAO FRANCES"});
    });
}

// With "Perda" the detailed report is the loss report: by day, operator,
// supplier and note; the deleted loss never.
TEST_F(Relatorios, DetalhadoComPerdaImprimeSoAsPerdas)
{
    naTela([&] {
        historico();
        semFiltros();
        marca("chkRelPerda");
        const QString t = junto(previa("CmdRelDet", "ActvPerdaDet"));
        emOrdem(t, {"Requisição de perda", "Data de Emissão: 10/02/2025", "Dt. Requisição 08/02/2025",
                    "Operador MARIA CONFERENTE", "Fornecedor", "Emissão", "Número Nota", "Grupo",
                    "Produto Descrição Est.Anterior Quantidade", "P5 OVOS 30,00 1,000", "Dt. Requisição 09/02/2025",
                    "P5 OVOS 29,00 3,000", "P1 ARROZ 5KG 35,00 2,000"});
        ausentes(t, {"100,000", "FEIJAO", "PAO FRANCES", "emitido"});
    });
}

// Two suppliers: a group each with its subtotal, and the total of both.
TEST_F(Relatorios, ResumidoPorFornecedorComSubtotais)
{
    naTela([&] {
        historico();
        semFiltros();
        poeData("mskDtEmissao", "01012025");
        poeData("mskdtemissao1", "31012025");
        const QString t = junto(previa("cmdRelRes", "ActvRequisRes"));
        emOrdem(t, {"Requisição", "Data de Emissão : 10/02/2025", "5 DISTRIBUIDORA ALFA", "R$ Nota Nota Data Emissão",
                    "31,50 100 15/01/2025", "6,00 101 20/01/2025", "Subtotal R$ 37,50", "9 BETA LTDA",
                    "12,50 200 22/01/2025", "Subtotal R$ 12,50", "Total R$ 50,00",
                    "Relatório de Requisição" + EMITIDO});
        EXPECT_EQ(t.count("Subtotal R$"), 2);
    });
}

// With "Perda" the summary is the quantity lost per product.
TEST_F(Relatorios, ResumidoComPerdaSomaPorProduto)
{
    naTela([&] {
        historico();
        semFiltros();
        marca("chkRelPerda");
        const QString t = junto(previa("cmdRelRes", "ActvPerdaRes"));
        emOrdem(t, {"Requisição de perda", "Data de Emissão : 10/02/2025", "QTD Produto Descrição", "2,00 P1 ARROZ 5KG",
                    "4,00 P5 OVOS"});
        ausentes(t, {"100,00", "FEIJAO", "emitido"});
    });
}

// The mirror: supplier as code and name, the note's taxes with the products'
// total, NCM without the stored dots under the layout's mask, CFOP and unit of
// the product, an empty CST.
TEST_F(Relatorios, EspelhoDaNota)
{
    naTela([&] {
        historico();
        semFiltros();
        digitaESai("Text1", "100");
        const QString t = junto(previa("CMDRELATORIO", "ActvRequis2"));
        emOrdem(t, {"Espelho de Nota Fiscal", "Data de Emissão : 10/02/2025", "Fornecedor 5 - DISTRIBUIDORA ALFA",
                    "Nota 100", "Emissão 15/01/2025", "Operação ENTRADA", "CÁLCULO DE IMPOSTOS",
                    "Valor ICMS Valor IPI Valor Desconto Valor Frete Valor Seguro Valor Total da Nota Valor Total dos Produtos",
                    "1,500 0,750 0,250 1,500 0,400 31,500 30,000",
                    "Cod. Produto Item Qtd. Valor Unit. NCM CST CFOP UNID. Valor Total Valor ICMS Desconto Valor IPI",
                    "P1 ARROZ 5KG 1 10,000 2,500 10.06.30.2.1 5102 UN 25,00 0,125",
                    "P2 FEIJAO 1KG 2 4,000 1,250 07.13.33.1.9 5102 UN 5,00 0,125",
                    "Espelho de Nota Fiscal" + EMITIDO});
        ausentes(t, {"1006.30.21", "Nota 101"});
    });
}

// "Somente Compra" leaves the ordinary detailed and summary reports as they
// are and keeps the mirror to purchases.
TEST_F(Relatorios, SomenteCompraMudaSoOEspelho)
{
    naTela([&] {
        historico();
        semFiltros();
        const QString detalhado = junto(previa("CmdRelDet", "ActvRequis"));
        const QString resumido = junto(previa("cmdRelRes", "ActvRequisRes"));
        const QString espelho = junto(previa("CMDRELATORIO", "ActvRequis2"));
        for (const QString& t : {detalhado, espelho})
            for (const char* p : {"OVOS", "PAO FRANCES", "ARROZ 5KG", "FARINHA"})
                EXPECT_TRUE(t.contains(p)) << p;
        marca("chkCompra");
        ASSERT_TRUE(w<QCheckBox>("chkCompra")->isChecked());
        EXPECT_EQ(junto(previa("CmdRelDet", "ActvRequis")), detalhado);
        EXPECT_EQ(junto(previa("cmdRelRes", "ActvRequisRes")), resumido);
        const QString compras = junto(previa("CMDRELATORIO", "ActvRequis2"));
        ausentes(compras, {"OVOS", "PAO FRANCES", "SAIDA"});
        for (const char* p : {"ARROZ 5KG", "FEIJAO 1KG", "FARINHA"})
            EXPECT_TRUE(compras.contains(p)) << p;
    });
}

// A reason holding quotes narrows every report to the operations of exactly
// that reason (not the one that reads the same without the quotes); a reason
// no operation has gives the message and opens no preview.
TEST_F(Relatorios, MotivoEstreitaOsTresRelatorios)
{
    naTela([&] {
        historico();
        semFiltros();
        poeMotivo(MOTIVO_ASPAS);
        const QString detalhado = junto(previa("CmdRelDet", "ActvRequis"));
        EXPECT_TRUE(detalhado.contains("OVOS 30,00 1,000")) << detalhado.toStdString();
        ausentes(detalhado, {"29,00", "ARROZ", "FARINHA", "PAO"});
        const QString resumido = junto(previa("cmdRelRes", "ActvRequisRes"));
        EXPECT_TRUE(resumido.contains("Total R$ 0,00")) << resumido.toStdString();
        EXPECT_EQ(resumido.count("Subtotal R$"), 1);
        const QString espelho = junto(previa("CMDRELATORIO", "ActvRequis2"));
        EXPECT_TRUE(espelho.contains("P5 OVOS 1 1,000 0,500")) << espelho.toStdString();
        ausentes(espelho, {"3,000", "ARROZ"});
        marca("chkRelPerda");
        const QString perdas = junto(previa("cmdRelRes", "ActvPerdaRes"));
        EXPECT_TRUE(perdas.contains("1,00 P5 OVOS")) << perdas.toStdString();
        ausentes(perdas, {"4,00", "ARROZ"});

        for (const QString& motivo : {QStringLiteral("1-QUEBRA 'VIDRO' OR '1'='1"), QStringLiteral("3-ROUBO")}) {
            poeMotivo(motivo);
            for (const char* botao : {"CmdRelDet", "cmdRelRes", "CMDRELATORIO"}) {
                SCOPED_TRACE(botao);
                testsupport::ScriptedInteraction roteiro;
                roteiro.expect(Icon::Information, "Atenção", NENHUM, Button::Ok);
                clicaCom(botao, roteiro);
            }
        }
    });
}

// ---- "Rel. Simples" and "Rel. Produção" -----------------------------------------

// Both or neither of "Perda" and "Produção": the two refusals, nothing queried,
// the title never set.
TEST_F(Relatorios, ProducaoOuPerdaUmDeCadaVez)
{
    naTela([&] {
        historico();
        semFiltros();
        for (const char* botao : {"cmdrelsimples", "cmdRelProducaoPerda"}) {
            SCOPED_TRACE(botao);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, "Atenção", "Falta Escolher Perda ou Produção.", Button::Ok);
            clicaCom(botao, roteiro);
        }
        marca("chkRelPerda");
        marca("chkProducaoRel");
        ASSERT_TRUE(w<QCheckBox>("chkRelPerda")->isChecked() && w<QCheckBox>("chkProducaoRel")->isChecked());
        for (const char* botao : {"cmdrelsimples", "cmdRelProducaoPerda"}) {
            SCOPED_TRACE(botao);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, "Atenção",
                           "Somente um relatório de cada vez, você quer relatório de Perda ou Produção?", Button::Ok);
            clicaCom(botao, roteiro);
        }
        EXPECT_EQ(stock::TITULO_RELATORIO_MOTIVO(), "");
    });
}

// "Rel. Simples" of the productions: by sector, each product's quantity, cost
// and sale value summed, the totals, the footer summary per sector and the
// title; the header dates untouched without a range.
TEST_F(Relatorios, SimplesDeProducaoPorSetor)
{
    naTela([&] {
        historico();
        semFiltros();
        marca("chkProducaoRel");
        const QString t = junto(previa("cmdrelsimples", "ActvMotivo"));
        emOrdem(t, {"RELATÓRIO DE PRODUÇÃO", "Data de Emissão : 10/02/2025", "Data de Inicio : 00/00/0000",
                    "Data Fim : 00/00/0000", "Produtos Descrição Quantidade Custo Venda",
                    "P2 FEIJAO 1KG 1,000 1,00 2,00", "MERCEARIA", "P4 PAO FRANCES 12,000 24,00 41,00", "PADARIA",
                    "25,00 43,00", "Qtd. Kg: 12", "Qtd. Un: 1", "Grupo",
                    "MERCEARIA QTD = 1,000 Un CUSTO = 1,00 VENDA = 2,00",
                    "PADARIA QTD = 12,000 KG CUSTO = 24,00 VENDA = 41,00", "Relatório de Simples" + EMITIDO});
        EXPECT_EQ(stock::TITULO_RELATORIO_MOTIVO(), "");
    });
}

// "Rel. Produção" of the losses: newest product first, titled for losses; the
// deleted loss and the reason's own text narrow as they should, and the reason
// combo is empty after printing; without a row, the message and the reason kept.
TEST_F(Relatorios, ProducaoDePerdaPorProdutoEMotivoEsvaziado)
{
    naTela([&] {
        historico();
        semFiltros();
        marca("chkRelPerda");
        QString t = junto(previa("cmdRelProducaoPerda", "ActvMotivo"));
        emOrdem(t, {"RELATÓRIO DE PERDA", "P1 ARROZ 5KG 2,000 5,00 8,00", "P5 OVOS 4,000 2,00 4,00",
                    "HORTIFRUTI QTD = 4,000 Un CUSTO = 2,00 VENDA = 4,00",
                    "MERCEARIA QTD = 2,000 Un CUSTO = 5,00 VENDA = 8,00"});
        ausentes(t, {"100,000", "PRODUÇÃO"});

        poeMotivo(MOTIVO_ASPAS);
        t = junto(previa("cmdRelProducaoPerda", "ActvMotivo"));
        EXPECT_TRUE(t.contains("P5 OVOS 1,000 0,50 1,00")) << t.toStdString();
        ausentes(t, {"ARROZ"});
        // The summary is not narrowed by the reason.
        EXPECT_TRUE(t.contains("HORTIFRUTI QTD = 4,000 Un")) << t.toStdString();
        EXPECT_EQ(w<QComboBox>("cmbmotivo2")->currentText(), "");
        EXPECT_EQ(stock::TITULO_RELATORIO_MOTIVO(), "");

        poeMotivo("3-ROUBO");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção", NENHUM_MOTIVO, Button::Ok);
        clicaCom("cmdRelProducaoPerda", roteiro);
        EXPECT_EQ(w<QComboBox>("cmbmotivo2")->currentText(), "3-ROUBO");
        EXPECT_EQ(stock::TITULO_RELATORIO_MOTIVO(), stock::TITULO_PERDA);
    });
}

// An operation range narrows the lines and is copied into the header; operations
// marked "X" in the history list alone are printed, though the range holds others.
TEST_F(Relatorios, FaixaDeOperacaoEMarcadas)
{
    naTela([&] {
        historico();
        semFiltros();
        clica("cmdPesquisar");
        marca("chkProducaoRel");
        poeData("mskdatainicial", "01022025");
        poeData("mskDataFinal", "10022025");
        QString t = junto(previa("cmdRelProducaoPerda", "ActvMotivo"));
        emOrdem(t, {"Data de Inicio : 01/02/2025", "Data Fim : 10/02/2025", "P4 PAO FRANCES 5,000 10,00 20,00",
                    "P2 FEIJAO 1KG 1,000 1,00 2,00", "PADARIA QTD = 5,000 KG"});
        ausentes(t, {"12,000"});

        const int nove = linhaDe("9");
        ASSERT_GT(nove, 0);
        clicaLinha(nove, 0);
        ASSERT_EQ(core::CelulaPorTitulo(w<core::Grade>("gridoperacoes"), nove, "X"), "X");
        t = junto(previa("cmdrelsimples", "ActvMotivo"));
        EXPECT_TRUE(t.contains("P2 FEIJAO 1KG 1,000 1,00 2,00")) << t.toStdString();
        ausentes(t, {"PAO FRANCES 5,000"});
        // The marks do not narrow the footer summary.
        EXPECT_TRUE(t.contains("PADARIA QTD = 5,000 KG")) << t.toStdString();
    });
}

// ---- The queries behind them ------------------------------------------------------

struct ConsultasMotivo : Relatorios {};

// The three ranges in their order: the header shows the last one given.
TEST_F(ConsultasMotivo, CabecalhoTomaAUltimaFaixa)
{
    stock::FiltrosHistorico f;
    f.emissaoDe = "01/01/2024";
    f.emissaoAte = "31/12/2025";
    stock::ConsultaMotivo c = stock::ConsultaRelatorioMotivo(f, false, stock::AgrupamentoMotivo::Produto, {});
    EXPECT_EQ(std::pair(c.inicio, c.fim), std::pair(QString("01/01/2024"), QString("31/12/2025")));
    EXPECT_EQ(c.linhas.quantidade(), 0);   // losses have no issue date
    f.emissaoDe = f.emissaoAte = "";
    f.validadeDe = "01/01/2000";
    f.validadeAte = "31/12/2000";
    f.requisicaoDe = "09/02/2025";
    f.requisicaoAte = "09/02/2025";
    c = stock::ConsultaRelatorioMotivo(f, true, stock::AgrupamentoMotivo::Produto, {});
    EXPECT_EQ(std::pair(c.inicio, c.fim), std::pair(QString("09/02/2025"), QString("09/02/2025")));
    f.emissaoDe = "01/01/2024";
    f.emissaoAte = "99/99/2025";   // not a date: no range
    f.validadeDe = f.validadeAte = "";
    c = stock::ConsultaRelatorioMotivo(f, true, stock::AgrupamentoMotivo::Produto, {});
    EXPECT_EQ(std::pair(c.inicio, c.fim), std::pair(QString("09/02/2025"), QString("09/02/2025")));
    ASSERT_EQ(c.linhas.quantidade(), 1);
    EXPECT_EQ(c.linhas.texto("ITR_PROD"), "P4");
    EXPECT_EQ(core::NumeroDoValor(c.linhas.campo("ITR_QTD")).value_or(core::Decimal()).formata(3), "5,000");
}

// The footer summary's lines, whole: sector, quantity and unit, cost, sale value.
TEST_F(ConsultasMotivo, LinhasDoResumo)
{
    banco().executa("UPDATE PRODUTOS SET PROD_UNIDADE = 'CX' WHERE PROD_CODIGO = 'P2'");
    EXPECT_EQ(stock::ResumoRodapeMotivo({}, true),
              "   MERCEARIA QTD = 1,000   CUSTO = 1,00   VENDA = 2,00\r\n"
              "   PADARIA QTD = 12,000 KG   CUSTO = 24,00   VENDA = 41,00\r\n");
    stock::FiltrosHistorico f;
    f.requisicaoDe = "01/02/2025";
    f.requisicaoAte = "10/02/2025";
    EXPECT_EQ(stock::ResumoRodapeMotivo(f, false),
              "   HORTIFRUTI QTD = 4,000 Un   CUSTO = 2,00   VENDA = 4,00\r\n"
              "   MERCEARIA QTD = 2,000 Un   CUSTO = 5,00   VENDA = 8,00\r\n");
}

// Without an operation range at most 30000 lines, the newest products first;
// with one, every line.
TEST_F(ConsultasMotivo, LimiteDeLinhasSemFaixaDeOperacao)
{
    constexpr int produtos = 30002;
    for (int bloco = 0; bloco < produtos; bloco += 5000) {
        QStringList p, i;
        for (int n = bloco; n < std::min(produtos, bloco + 5000); ++n) {
            p << QString("('L%1', 'PRODUTO %1', 'UN', 'LINHA', 'A')").arg(n, 5, 10, QChar('0'));
            i << QString("(%1, 1, 'L%2', '+', 1, 1, 1, 'S')").arg(1000 + n).arg(n, 5, 10, QChar('0'));
        }
        banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE, PROD_SETOR, PROD_STATUS) VALUES "
                        + p.join(','));
        banco().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_PROD, ITR_FLAG, ITR_QTD, ITR_CUSTO, "
                        "ITR_VENDA, ITR_STATUS) VALUES " + i.join(','));
    }
    // One production a second from 2025-01-01 00:00, the highest number newest.
    banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_DATA, REQ_OPER, REQ_PRODUCAO, REQ_STATUS) "
                    "SELECT ITR_COD, TIMESTAMPADD(SECOND, ITR_COD - 1000, '2025-01-01'), 77, 'S', 'S' "
                    "FROM ITEM_REQUISICAO WHERE ITR_COD >= 1000");
    stock::ConsultaMotivo c = stock::ConsultaRelatorioMotivo({}, true, stock::AgrupamentoMotivo::Produto, {});
    ASSERT_EQ(c.linhas.quantidade(), stock::LIMITE_LINHAS_MOTIVO);
    // Newest first: operation 6 of 09/02, 9 of 03/02, then the last of the many.
    QStringList primeiros;
    for (int n = 0; n < 4; ++n, c.linhas.proximo())
        primeiros << c.linhas.texto("ITR_PROD");
    EXPECT_EQ(primeiros, (QStringList {"P4", "P2", "L30001", "L30000"}));
    stock::FiltrosHistorico f;
    f.requisicaoDe = "01/01/2024";
    f.requisicaoAte = "31/12/2025";
    c = stock::ConsultaRelatorioMotivo(f, true, stock::AgrupamentoMotivo::SetorEProduto, {});
    EXPECT_EQ(c.linhas.quantidade(), produtos + 2);
}

} // namespace
