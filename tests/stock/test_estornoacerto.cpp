// Taking a saved stock operation back: the stock each item moved undone as a
// change of the stored value, the operation deleted, its payables kept, and
// nothing changed when a statement fails part way.
#include "stock/estorno.h"

#include "core/conexao.h"
#include "core/registros.h"
#include "support/bancodeteste.h"

#include <gtest/gtest.h>

namespace {

core::Conexao& banco() { return core::CONEXAO_GERAL(); }

struct Estorno : testing::Test {
    Estorno()
    {
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        banco().executa("DROP TRIGGER IF EXISTS FALHA_ESTORNO");
        for (const char* t : {"PRODUTOS", "REQUISICAO", "ITEM_REQUISICAO", "CONTAS"})
            banco().executa(QString("DELETE FROM ") + t);
    }
    ~Estorno() override { banco().executa("DROP TRIGGER IF EXISTS FALHA_ESTORNO"); }

    static void produto(const QString& codigo, const QString& estoque)
    {
        banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_ESTOQUE, PROD_STATUS) VALUES (?, ?, ?, 'A')",
                        {codigo, codigo, estoque});
    }
    // An operation with its status, its register flags and its items (product,
    // flag, quantity, stock before).
    static void operacao(int id, const QString& status, const QString& naoAltera, const QString& alteraEstoque,
                         const QList<std::tuple<QString, QString, QString, QString>>& itens)
    {
        banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_STATUS, REQ_NAO_ALTERA, REQ_ALTERA_EST) VALUES (?, ?, ?, ?)",
                        {id, status, naoAltera, alteraEstoque});
        int item = 1;
        for (const auto& [prod, flag, qtd, antes] : itens)
            banco().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_PROD, ITR_FLAG, ITR_QTD, ITR_ESTANT, "
                            "ITR_STATUS) VALUES (?, ?, ?, ?, ?, ?, 'S')",
                            {id, item++, prod, flag, qtd, antes});
    }
    // The stored stock as the screen writes it.
    static QString estoque(const QString& codigo)
    {
        return banco().consulta("SELECT PROD_ESTOQUE FROM PRODUTOS WHERE PROD_CODIGO = ?", {codigo}).texto(0);
    }
    static int linhas(int id)
    {
        return banco()
            .consulta("SELECT (SELECT COUNT(*) FROM REQUISICAO WHERE REQ_ID = ?) + "
                      "(SELECT COUNT(*) FROM ITEM_REQUISICAO WHERE ITR_COD = ?)",
                      {id, id})
            .texto(0)
            .toInt();
    }
};

// Each item's movement undone relative to the stock now held.
TEST_F(Estorno, CadaMovimentoDesfeito)
{
    const struct {
        const char* nome;
        const char* flag;
        const char* qtd;
        const char* antes;
        const char* agora;
        const char* depois;
    } casos[] = {
        {"entry of 10 with 25 held", "+", "10", "0", "25", "15"},
        {"exit of 3 with 0 held", "-", "3", "0", "0", "3"},
        {"count 8 to 12 with 11 held", "=", "12", "8", "11", "7"},
        {"count 12 to 8 with 8 held", "=", "8", "12", "8", "12"},
        {"count that changed nothing", "=", "5", "5", "9", "9"},
        {"1,257 taken back as 1.26", "+", "1.257", "0", "10", "8,74"},
    };
    int id = 1;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString p = QString("P%1").arg(id);
        produto(p, c.agora);
        operacao(id, "S", "N", "", {{p, c.flag, c.qtd, c.antes}});
        stock::EstornaRequisicao(QString::number(id));
        EXPECT_EQ(estoque(p), c.depois);
        EXPECT_EQ(linhas(id), 0);
        ++id;
    }
}

// Several items of one operation, another operation untouched, the payables kept.
TEST_F(Estorno, OperacaoInteiraEPagaveisMantidos)
{
    produto("A", "50");
    produto("B", "5");
    operacao(7, "S", "N", "", {{"A", "+", "10", "0"}, {"B", "-", "2", "0"}, {"SUMIU", "+", "1", "0"}});
    operacao(8, "S", "N", "", {{"A", "+", "4", "0"}});
    banco().executa("INSERT INTO CONTAS (CON_REQUISICAO, CON_DOCUMENTO, CON_STATUS) VALUES (7, '100', 'N')");
    stock::EstornaRequisicao("7");
    EXPECT_EQ(estoque("A"), "40");
    EXPECT_EQ(estoque("B"), "7");
    EXPECT_EQ(linhas(7), 0);
    EXPECT_EQ(linhas(8), 2);
    EXPECT_EQ(banco().consulta("SELECT COUNT(*) FROM CONTAS WHERE CON_REQUISICAO = 7").texto(0), "1");
    stock::EstornaRequisicao("");
    EXPECT_EQ(linhas(8), 2) << "an empty id finds nothing";
}

// Operations whose save moved no stock are deleted with the stock untouched.
TEST_F(Estorno, SemMovimentoApenasApaga)
{
    const struct {
        const char* nome;
        const char* status;
        const char* naoAltera;
        const char* alteraEstoque;
        const char* depois;
    } casos[] = {
        {"waiting for its check", "", "N", "", "20"},
        {"rejected", "N", "N", "", "20"},
        {"product register kept out", "S", "S", "N", "20"},
        {"kept out of the register, stock only", "S", "S", "S", "10"},
    };
    int id = 20;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString p = QString("Q%1").arg(id);
        produto(p, "20");
        operacao(id, c.status, c.naoAltera, c.alteraEstoque, {{p, "+", "10", "0"}});
        stock::EstornaRequisicao(QString::number(id));
        EXPECT_EQ(estoque(p), c.depois);
        EXPECT_EQ(linhas(id), 0);
        ++id;
    }
}

// A statement refused after the first stock update leaves stock and rows as they were.
TEST_F(Estorno, FalhaNoMeioNadaMuda)
{
    produto("A", "50");
    produto("B", "5");
    operacao(9, "S", "N", "", {{"A", "+", "10", "0"}, {"B", "+", "1", "0"}});
    banco().executa("CREATE TRIGGER FALHA_ESTORNO BEFORE DELETE ON ITEM_REQUISICAO FOR EACH ROW "
                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    EXPECT_ANY_THROW(stock::EstornaRequisicao("9"));
    EXPECT_EQ(estoque("A"), "50");
    EXPECT_EQ(estoque("B"), "5");
    EXPECT_EQ(linhas(9), 3);
}

} // namespace
