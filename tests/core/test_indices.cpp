// The product and customer searches over a few thousand rows: a code, a
// barcode and a name prefix of the product search, and the customer search
// by one letter, give the rows of the rule's own statement in its order, while
// typing and on Enter, and read the rows they need through an index instead
// of the whole table (the server's own count of rows read).
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inserevarios.h"
#include "core/insertupdate.h"
#include "core/pesquisa.h"
#include "core/registros.h"
#include "support/bancodeteste.h"

#include <gtest/gtest.h>

#include <functional>

using testsupport::BancoDeTeste;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

constexpr int Limite = core::DefinicaoPesquisa::LimiteDigitacao;

qint64 leituras()
{
    qint64 n = 0;
    for (core::Registros r = cx().consulta("SHOW SESSION STATUS LIKE 'Handler_read%'"); !r.eof(); r.proximo())
        n += r.campo(1).toLongLong();
    return n;
}

// The rows read by what f runs, the reading of the counters itself left out.
qint64 linhasLidas(const std::function<void()>& f)
{
    const qint64 a = leituras();
    const qint64 vazio = leituras() - a;
    const qint64 antes = leituras();
    f();
    return leituras() - antes - vazio;
}

// Every field of every row, in the order read.
QStringList linhasDe(core::Registros rs)
{
    QStringList l;
    for (rs.primeiro(); !rs.eof(); rs.proximo()) {
        QStringList campos;
        for (int c = 0; c < rs.colunas(); ++c)
            campos << rs.texto(c);
        l << campos.join('|');
    }
    return l;
}

// The product search as the ready search declares it.
core::DefinicaoPesquisa definicaoDeProdutos()
{
    core::DefinicaoPesquisa d;
    d.tabela = "PRODUTOS";
    d.chave = "PROD_CODIGO";
    d.adicionaColuna("PROD_CODIGO", "CÓDIGO", false, "PRODUTOS", 2000);
    d.adicionaColuna("PROD_NOME", "DESCRIÇÃO", true, "PRODUTOS", 4000);
    d.adicionaColuna("PROD_UNIDADE", "UNIDADE", true, "PRODUTOS", 500);
    d.adicionaColuna("PROD_PRECOVENDA", "$VENDA", true, "PRODUTOS", 800);
    d.adicionaColuna("PROD_FORNECEDORES", "FORNECEDOR", true, "PRODUTOS", 1500);
    d.adicionaFiltro("PROD_STATUS <> 'E'");
    return d;
}

// The customer search as PesquisaCliente(true) declares it.
core::DefinicaoPesquisa definicaoDeClientes()
{
    core::DefinicaoPesquisa d;
    d.tabela = "CLIENTES";
    d.chave = "CLICOD";
    for (const auto& [coluna, titulo, pesquisavel] :
         {std::tuple {"CLICOD", "Codigo", false}, std::tuple {"CLINOM", "Cliente", true},
          std::tuple {"CLIEND", "Endereço", true}, std::tuple {"CLITEL", "Telef.", true},
          std::tuple {"CLITELTRAB", "Cel.", true}, std::tuple {"CLICPF", "CPF", true},
          std::tuple {"CLICNPJ", "CNPJ", true}})
        d.adicionaColuna(coluna, QString::fromUtf8(titulo), pesquisavel, "CLIENTES", 1000);
    d.adicionaFiltro("CLISTATUS <> 'I'");
    d.adicionaFiltro("CLIINAT <> 'S'");
    return d;
}

const QString SemMascara = "REPLACE(REPLACE(REPLACE(REPLACE(%1,'-',''),'(',''),')',''),'.','')";
const QString ColunasProdutos =
    "Select PROD_CODIGO,PROD_NOME,PROD_UNIDADE,PROD_PRECOVENDA,PROD_FORNECEDORES From PRODUTOS Where ";
const QString ColunasClientes = "Select CLICOD,CLINOM,CLIEND,CLITEL,CLITELTRAB,CLICPF,CLICNPJ From CLIENTES Where ";
const QString CodigoProduto = SemMascara.arg("PROD_CODIGO") + " = ? AND PROD_STATUS <> 'E' Order By PROD_CODIGO";
const QString NomeProduto = "PROD_NOME LIKE ? AND PROD_STATUS <> 'E' Order By PROD_NOME";
const QString NomeCliente =
    SemMascara.arg("CLINOM") + " LIKE ? AND CLISTATUS <> 'I' AND CLIINAT <> 'S' Order By CLINOM";

struct Caso {
    const char* nome;
    bool produtos;
    const char* titulo;
    const char* texto;
    QString regra;      // the rule's statement, the typed value bound once
    int achados;        // rows it finds
    qint64 lidas;       // rows a keystroke may read at most
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class IndicesDasPesquisas : public testing::TestWithParam<Caso> {
public:
    static void SetUpTestSuite()
    {
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        core::reiniciaGlobais();
        // Products: codes 1 to 6000, four of them barcodes kept as codes, and
        // two codes with the masks a search drops; names from a few words, one
        // in 500 removed.
        QList<QVariantList> produtos;
        const QStringList palavras {"PARAFUSO", "PORCA", "ARRUELA", "PREGO", "PARA-CHOQUE", "PAR.ALELO", "pino"};
        for (int i = 1; i <= 6000; ++i)
            produtos.append({i % 1500 == 1 ? QString("789%1").arg(i, 10, 10, QChar('0')) : QString::number(i),
                             QString("%1 %2").arg(palavras[i % palavras.size()]).arg(i, 5, 10, QChar('0')), "UN",
                             1.5 + i % 10, "FORNECEDOR", i % 500 == 0 ? "E" : "C"});
        produtos.append({"1.0-7", "ARRUELA MASCARADA", "UN", 2, "FORNECEDOR", "C"});
        produtos.append({"(10)7", "ARRUELA ENTRE PARENTESES", "UN", 3, "FORNECEDOR", "C"});
        core::InsereVarios(cx(), "PRODUTOS",
                           {"PROD_CODIGO", "PROD_NOME", "PROD_UNIDADE", "PROD_PRECOVENDA", "PROD_FORNECEDORES",
                            "PROD_STATUS"},
                           produtos);
        // Customers: most of them from "MERCADO", a few whose names differ
        // only in the masks a search drops.
        QList<QVariantList> clientes;
        const QStringList ramos {"MERCADO", "M.E. LTDA", "PADARIA", "MERCADO-BOM", "ZEBRA", "(M) OFICINA"};
        for (int i = 1; i <= 6000; ++i) {
            const QString ramo = i % 2 ? ramos[0] : ramos[i / 2 % ramos.size()];
            clientes.append({i, QString("%1 %2").arg(ramo).arg(i, 5, 10, QChar('0')), "RUA", "", "", "", "",
                             i % 40 == 0 ? "I" : "A", i % 30 == 0 ? "S" : "N"});
        }
        int codigo = 7000;
        for (const char* nome : {"MA 3", "M.A 2", "(M)A 4", "M-A 1", "m a 5"})
            clientes.append({++codigo, nome, "RUA", "", "", "", "", "A", "N"});
        core::InsereVarios(cx(), "CLIENTES",
                           {"CLICOD", "CLINOM", "CLIEND", "CLITEL", "CLITELTRAB", "CLICPF", "CLICNPJ", "CLISTATUS",
                            "CLIINAT"},
                           clientes);
        cx().executa("ANALYZE TABLE PRODUTOS");
        cx().executa("ANALYZE TABLE CLIENTES");
    }
};

TEST_P(IndicesDasPesquisas, MesmasLinhasNaMesmaOrdemLendoPeloIndice)
{
    const Caso& c = GetParam();
    const core::DefinicaoPesquisa d = c.produtos ? definicaoDeProdutos() : definicaoDeClientes();
    const QString titulo = QString::fromUtf8(c.titulo), texto = QString::fromUtf8(c.texto);
    const QStringList esperadas = linhasDe(cx().consulta(c.regra, {c.regra.contains("LIKE") ? texto + "%" : texto}));
    ASSERT_EQ(esperadas.size(), c.achados);

    core::Registros rs;
    ASSERT_TRUE(core::ExecutaPesquisaDefinida(d, rs, titulo, texto, false, true));
    EXPECT_EQ(linhasDe(rs), esperadas) << "Enter";

    const qint64 lidas = linhasLidas([&] { ASSERT_TRUE(core::ExecutaPesquisaDefinida(d, rs, titulo, texto, false, false)); });
    if (c.achados < Limite) {
        EXPECT_EQ(linhasDe(rs), esperadas) << "typing";
    } else {
        // at the limit the grid shows nothing: only the count matters
        EXPECT_EQ(core::REGISTROS_AFETADOS(), Limite);
    }
    EXPECT_LE(lidas, c.lidas) << "rows read by a keystroke";
}

INSTANTIATE_TEST_SUITE_P(Casos, IndicesDasPesquisas, testing::Values(
    Caso {"codigo_de_produto", true, "CÓDIGO", "4711", ColunasProdutos + CodigoProduto, 1, 10},
    Caso {"codigo_de_produto_com_mascaras", true, "CÓDIGO", "107", ColunasProdutos + CodigoProduto, 3, 10},
    Caso {"codigo_de_barras", true, "CÓDIGO", "7890000004501", ColunasProdutos + CodigoProduto, 1, 10},
    Caso {"codigo_de_produto_excluido", true, "CÓDIGO", "500", ColunasProdutos + CodigoProduto, 0, 10},
    Caso {"nome_poucos", true, "DESCRIÇÃO", "PORCA 000", ColunasProdutos + NomeProduto, 15, 100},
    Caso {"nome_com_traco_muitos", true, "DESCRIÇÃO", "PARA-", ColunasProdutos + NomeProduto, 856, 1000},
    Caso {"nome_uma_letra", true, "DESCRIÇÃO", "P", ColunasProdutos + NomeProduto, 5133, 1000},
    Caso {"cliente_uma_letra", false, "Cliente", "M", ColunasClientes + NomeCliente, 4805, 1500},
    Caso {"cliente_sem_as_mascaras", false, "Cliente", "ME", ColunasClientes + NomeCliente, 4300, 1500},
    Caso {"cliente_mascaras_em_ordem_do_nome", false, "Cliente", "MA", ColunasClientes + NomeCliente, 4, 100},
    Caso {"cliente_poucos", false, "Cliente", "ZEBRA 01", ColunasClientes + NomeCliente, 75, 500}),
    [](const auto& i) { return std::string(i.param.nome); });

} // namespace
