// What a saved stock entry posts besides itself, through "SALVAR" of the window
// opened from the menu: its parcels as payables of one launch group, the
// imported note it enters marked, the price screen given the new operation;
// every question before the transaction and none inside it; the questions
// that stop the save; two workstations saving at once; and the pending-mode
// cycle of a waiting entry altered, rejected and confirmed.
#include "cenarioitens.h"

#include "stock/gravaacerto.h"

#include "core/conexao.h"
#include "products/frmatualizacaoprecos.h"
#include "shell/senhas.h"
#include "support/outroterminal.h"
#include "widgets/frmpesquisaavancada.h"

#include <QPushButton>

using namespace cenarioitens;

namespace {

using testsupport::ScriptedInteraction;

const QString ATENCAO = QStringLiteral("Atenção");
const QString CANCELA = QStringLiteral(
    "\r\nPara cancelar a geração dessa duplicata clique em cancel ou deixe o campo vazio.");

// Passes every prompt on to the script below it, noting whether the shared
// connection had a transaction open when the prompt came.
class VigiaTransacao final : public platform::Interaction {
public:
    VigiaTransacao() : m_abaixo(platform::install(this)) {}
    ~VigiaTransacao() override { platform::install(m_abaixo); }
    QStringList emTransacao;   // the prompts shown while one was open
    int vistos = 0;

    platform::Button show(QWidget* p, const platform::Message& m) override
    {
        nota(m.text);
        return m_abaixo->show(p, m);
    }
    std::optional<QString> input(QWidget* p, const platform::InputRequest& r) override
    {
        nota(r.prompt);
        return m_abaixo->input(p, r);
    }
    int runModal(QDialog* f) override
    {
        nota(f->objectName());
        return m_abaixo->runModal(f);
    }
    std::optional<QString> chooseFile(QWidget* p, const platform::FileRequest& r) override
    {
        nota(QStringLiteral("file"));
        return m_abaixo->chooseFile(p, r);
    }
    std::optional<QString> choosePrinter(QWidget* p, const QStringList& l, const QString& c) override
    {
        nota(QStringLiteral("printer"));
        return m_abaixo->choosePrinter(p, l, c);
    }

private:
    void nota(const QString& o)
    {
        ++vistos;
        if (core::CONEXAO_GERAL().emTransacao())
            emTransacao << o;
    }
    platform::Interaction* m_abaixo;
};

struct Lancamentos : cenarioitens::Itens {
    Lancamentos()
    {
        for (const char* t : {"CONTAS", "CONTAS_INTERMED", "CONTAS_APAGAR", "IMPORTA_NFE", "EMPRESAS", "ITEM_REQUISICAO"})
            banco().executa(QString("DELETE FROM ") + t);
        banco().executa("DROP TRIGGER IF EXISTS FALHA_LANCA_CONTAS");
        banco().executa("UPDATE FORNECEDORES SET FORFAN = 'SUL', FORCNPJ = '12.345.678/0001-95' WHERE FORCOD = 5");
        banco().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'LOJA CENTRO')");
        platform::fixaAgora(QDateTime(QDate(2019, 3, 10), QTime(9, 0, 5)));
    }
    ~Lancamentos() override
    {
        banco().executa("DROP TRIGGER IF EXISTS FALHA_LANCA_CONTAS");
        platform::fixaAgora(std::nullopt);
    }

    core::Grade* parcelas() const { return w<core::Grade>("gridDuplicata"); }
    // Note 300 of supplier 5 with one entry line of the given batch value.
    void entrada(const QString& lote, const QString& produto = "P1")
    {
        marca("optSoma");
        digita("txtNota", "300");
        digita("txtForn", "5");
        enter("txtForn");
        w<core::MascaraEdit>("mskdtemiss")->setText("01032019");
        digita("TxtObs", "ENTREGA 1");
        linhaDeEntrada(produto, lote, "1");
        ScriptedInteraction r;
        clicaCom("btnAdicionar", r);
        QTRY_COMPARE(frm->LINHAS_SOMADAS, grade()->Rows());
    }
    // One parcel by the Insert key of the parcels grid.
    void parcela(int n, const QString& valor, const QString& vencimento)
    {
        ScriptedInteraction r;
        r.expectInput(QString("Digite o valor da parcela %1").arg(n) + CANCELA, valor);
        r.expectInput(QString("Digite a data de vencimento da parcela%1").arg(n) + CANCELA, vencimento);
        QTest::keyClick(parcelas(), Qt::Key_Insert);
        r.verifyDone();
    }
    static void senha(ScriptedInteraction& roteiro)
    {
        roteiro.expectModal("FrmSenha", [](QDialog*) {
            shell::NIVEL_AUTORIZADOR() = "ADM";
            shell::OPERADOR_AUTORIZADOR() = "12";
            return int(QDialog::Accepted);
        });
    }
    static void empresa(ScriptedInteraction& roteiro, const QString& escolhida)
    {
        roteiro.expectModal("FrmPesquisaAvancada", [escolhida](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = escolhida;
            return int(escolhida.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        });
    }
    static void sucesso(ScriptedInteraction& roteiro)
    {
        roteiro.expect(Icon::Information, ATENCAO, "Operação realizada com sucesso!", Button::Ok);
    }
    static QString valor(const QString& sql, const QVariantList& v = {}) { return banco().consulta(sql, v).texto(0); }
    static QStringList linhas(const QString& sql, const QVariantList& v = {})
    {
        QStringList l;
        for (core::Registros r = banco().consulta(sql, v); !r.eof(); r.proximo())
            l << r.texto(0);
        return l;
    }
};

// Three parcels 100 + 100 + 50 of a new entry: "Deseja Lançar no contas a
// pagar?" answered Yes, the firm chosen, three instalments of one launch text
// and three links of its group; the waiting imported note of that number and
// supplier marked entered, the others left; the price screen given the new
// operation, then the payables window, then the message; no prompt while the
// transaction was open.
TEST_F(Lancamentos, ParcelasNotaImportadaETelaDePrecos)
{
    banco().executa("UPDATE CONFIGURA SET CONF_PERGUNTA_ALTERA_PRECO_VENDA_ENT_NOT = 'S'");
    core::reiniciaConfiguracaoGeral();
    banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_STATUS) VALUES (40, 'S')");
    // Note 300 of this supplier waiting (two rows), of another issuer, and note 301.
    for (const auto& [id, numero, cnpj] :
         {std::tuple {"A1", 300, "12345678000195"}, std::tuple {"A2", 300, "12345678000195"},
          std::tuple {"B", 300, "99888777000166"}, std::tuple {"C", 301, "12345678000195"}})
        banco().executa("INSERT INTO IMPORTA_NFE (INFE_IDNOTA, INFE_idenNF, INFE_emitCNPJ, INFE_import) "
                        "VALUES (?, ?, ?, 'N')",
                        {id, numero, cnpj});
    naTela([&] {
        entrada("250");
        parcela(1, "100", "10/04/2019");
        parcela(2, "100", "10/05/2019");
        parcela(3, "50", "10/06/2019");
        ScriptedInteraction roteiro;
        VigiaTransacao vigia;
        senha(roteiro);
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja Lançar no contas a pagar?", Button::Yes,
                       Button::No);
        empresa(roteiro, "1");
        QString idDaTela;
        roteiro.expectModal("frmAtualizacaoPrecos", [&](QDialog* d) {
            auto* f = qobject_cast<products::FrmAtualizacaoPrecos*>(d);
            EXPECT_NE(f, nullptr);
            if (f) {
                idDaTela = f->COD_ACERTO;
                EXPECT_EQ(f->Aliquota, 0);
            }
            EXPECT_EQ(valor("SELECT COUNT(*) FROM REQUISICAO WHERE REQ_ID = 41"), "1") << "shown after the commit";
            return int(QDialog::Rejected);
        });
        roteiro.expectModal("FrmContas");
        sucesso(roteiro);
        clicaCom("btnsalvar", roteiro);
        EXPECT_EQ(vigia.emTransacao, QStringList()) << "no prompt inside the save's transaction";
        EXPECT_EQ(vigia.vistos, 6);
        EXPECT_EQ(idDaTela, "41");
    });
    const QString texto = "COD INTERMED - 10/03/2019  09:00:05LANÇAMENTO AUTOMATIC. ENT. NOTAS";
    EXPECT_EQ(linhas("SELECT CONCAT_WS('|', CON_REQUISICAO, CON_LOJA, CON_MES, CON_VENC, CON_PAG, CON_EMISS, CON_DESC, "
                     "CON_VALOR, CON_CHQ, CON_DESCONTO, CON_ACRESC, CON_NPARCELA, CON_PARCELA, CON_BASE, CON_OBS, "
                     "CON_DOCUMENTO, CON_LOG, CON_VARPAC, CON_DOCT, CON_FORMA_PAG, CON_CREDOR, CON_STATUS, CON_CCUSTO) "
                     "FROM CONTAS ORDER BY CON_PARCELA"),
              QStringList({"41|1|04/19|2019-04-10|0000-00-00|2019-03-10|23 - COMPRAS DE EQUIPAMENTOS|250.000||0.000|"
                           "0.000|3|1||ENTREGA 1|300|" + texto + "|100.000|NOTA 300||5|N|",
                           "41|1|05/19|2019-05-10|0000-00-00|2019-03-10|23 - COMPRAS DE EQUIPAMENTOS|250.000||0.000|"
                           "0.000|3|2||ENTREGA 1|300|" + texto + "|100.000|NOTA 300||5|N|",
                           "41|1|06/19|2019-06-10|0000-00-00|2019-03-10|23 - COMPRAS DE EQUIPAMENTOS|250.000||0.000|"
                           "0.000|3|3||ENTREGA 1|300|" + texto + "|50.000|NOTA 300||5|N|"}));
    EXPECT_EQ(linhas("SELECT CONCAT(I.COD_GRUPO, '|', C.CON_PARCELA) FROM CONTAS_INTERMED I JOIN CONTAS C "
                     "ON C.CON_ID = I.COD_CONTA ORDER BY C.CON_PARCELA"),
              QStringList({"10/03/2019  09:00:05LANÇAMENTO AUTOMATIC. ENT. NOTAS|1",
                           "10/03/2019  09:00:05LANÇAMENTO AUTOMATIC. ENT. NOTAS|2",
                           "10/03/2019  09:00:05LANÇAMENTO AUTOMATIC. ENT. NOTAS|3"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTAS_INTERMED"), "3");
    EXPECT_EQ(linhas("SELECT CONCAT(INFE_IDNOTA, INFE_import) FROM IMPORTA_NFE ORDER BY INFE_IDNOTA"),
              QStringList({"A1S", "A2S", "BN", "CN"}));
}

// Answered No, the question posts nothing and the payables window stays shut;
// the firm search left without a firm cancels the save.
TEST_F(Lancamentos, SemContasOuSemEmpresa)
{
    naTela([&] {
        entrada("150");
        parcela(1, "150", "10/04/2019");
        {
            ScriptedInteraction roteiro;
            senha(roteiro);
            roteiro.expect(Icon::Question, platform::programTitle(), "Deseja Lançar no contas a pagar?", Button::Yes,
                           Button::No);
            empresa(roteiro, "");
            roteiro.expect(Icon::Information, ATENCAO,
                           "Nenhuma empresa escolhida para as contas a pagar: a entrada não foi salva.", Button::Ok);
            clicaCom("btnsalvar", roteiro);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO"), 0);
            EXPECT_EQ(itens(), 1) << "the entry stays on the screen";
        }
        ScriptedInteraction roteiro;
        senha(roteiro);
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja Lançar no contas a pagar?", Button::No,
                       Button::No);
        sucesso(roteiro);
        clicaCom("btnsalvar", roteiro);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO"), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM CONTAS"), 0);
    });
}

// The questions that can stop the save, in their order: an answer that stops
// writes nothing; an entry raising two of them is asked the earlier first.
TEST_F(Lancamentos, PerguntasQueParamEmOrdem)
{
    const QString semParcelas = "Duplicatas não preenchidas, deseja verificar ?";
    // The line's NCM came from the product; the register changed since.
    const QString ncm = "ALGUN(S) PRODUTO(S) TEM O NCM DIFERENTE DO DIGITADO:\r\n\r\n"
        + QString("P1 - PARAFUSO").leftJustified(60) + " NCM CADASTRO 12345678 NCM NOVO 73181500\r\n\r\nDESEJA CONTINUAR ?";
    const QString diferenca =
        "Existe uma diferença de R$ 150,00 entre o valor das duplicatas e o valor da nota, deseja continuar ?";
    const struct {
        const char* nome;
        bool avisaSemParcelas, ncmDiferente, parcelaCurta;
        std::function<void(ScriptedInteraction&)> perguntas;
        const char* foco;
    } casos[] = {
        {"no parcels: Yes to checking them", true, false, false,
         [&](ScriptedInteraction& r) { r.expect(Icon::Question, ATENCAO, semParcelas, Button::Yes, Button::No); },
         "cmdRedefinirParc"},
        {"no parcels and an NCM differing: the parcels asked first, then No to the NCM", true, true, false,
         [&](ScriptedInteraction& r) {
             r.expect(Icon::Question, ATENCAO, semParcelas, Button::No, Button::No);
             r.expect(Icon::Question, ATENCAO, ncm, Button::No, Button::Yes);
         },
         nullptr},
        {"an NCM differing and parcels short: the NCM first, then No to the difference", false, true, true,
         [&](ScriptedInteraction& r) {
             r.expect(Icon::Question, ATENCAO, ncm, Button::Yes, Button::Yes);
             r.expect(Icon::Question, ATENCAO, diferenca, Button::No, Button::Yes);
         },
         nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        banco().executa("UPDATE CONFIGURA SET CONF_INFORMA_NAO_PREENCHIMENTO_DUPLICATAS = ?",
                        {c.avisaSemParcelas ? "S" : "N"});
        banco().executa("UPDATE PRODUTOS SET PROD_NCM = '73181500'");
        core::reiniciaConfiguracaoGeral();
        naTela([&] {
            entrada("250");
            if (c.parcelaCurta)
                parcela(1, "100", "10/04/2019");
            if (c.ncmDiferente)
                banco().executa("UPDATE PRODUTOS SET PROD_NCM = '1234.56.78' WHERE PROD_CODIGO = 'P1'");
            ScriptedInteraction roteiro;
            c.perguntas(roteiro);
            clicaCom("btnsalvar", roteiro);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO"), 0);
            EXPECT_EQ(valor("SELECT PROD_ESTOQUE FROM PRODUTOS WHERE PROD_CODIGO = 'P1'"), "20");
            EXPECT_EQ(itens(), 1);
            if (c.foco)
                EXPECT_EQ(focado(), w<QWidget>(c.foco));
        });
    }
}

// Another workstation saves an entry while this one presses "SALVAR": two
// operations, two ids, each with its own items.
TEST_F(Lancamentos, DuasEstacoesAoMesmoTempo)
{
    banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_STATUS) VALUES (40, 'S')");
    stock::AcertoParaGravar deles;
    deles.status = "S";
    deles.operador = "3";
    deles.agora = QDateTime(QDate(2019, 3, 10), QTime(9, 0));
    deles.terminal = "CAIXA2";
    deles.fornecedor = "5";
    deles.nota = "900";
    deles.itens = {{{"cod.", "P2"}, {"", "+"}, {"qtde", "4"}, {"n° nota", "900"}, {"forn.", "5"}}};
    naTela([&] {
        entrada("250");
        testsupport::AoMesmoTempoQueOutroTerminal(
            [&](core::Conexao& outro) { EXPECT_EQ(stock::GravaAcerto(outro, deles).id, "41"); },
            [&] {
                ScriptedInteraction roteiro;
                senha(roteiro);
                sucesso(roteiro);
                clicaCom("btnsalvar", roteiro);
            });
    });
    EXPECT_EQ(linhas("SELECT CONCAT(ITR_COD, ' ', ITR_PROD, ' ', ITR_NOTA) FROM ITEM_REQUISICAO WHERE ITR_COD > 40 "
                     "ORDER BY ITR_COD"),
              QStringList({"41 P2 900", "42 P1 300"}));
    EXPECT_EQ(valor("SELECT CONCAT(PROD_ESTOQUE) FROM PRODUTOS WHERE PROD_CODIGO = 'P2'"), "54.000");
    EXPECT_EQ(valor("SELECT CONCAT(PROD_ESTOQUE) FROM PRODUTOS WHERE PROD_CODIGO = 'P1'"), "21.000");
}

// A statement of the payables refused: the operation, its items, the stock
// and the mark are all as they were, and the entry stays on the screen.
TEST_F(Lancamentos, FalhaNasContasDesfazTudo)
{
    banco().executa("INSERT INTO IMPORTA_NFE (INFE_IDNOTA, INFE_idenNF, INFE_emitCNPJ, INFE_import) "
                    "VALUES ('A1', 300, '12345678000195', 'N')");
    banco().executa("CREATE TRIGGER FALHA_LANCA_CONTAS BEFORE INSERT ON CONTAS FOR EACH ROW "
                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    naTela([&] {
        entrada("250");
        parcela(1, "250", "10/04/2019");
        ScriptedInteraction roteiro;
        VigiaTransacao vigia;
        senha(roteiro);
        roteiro.expect(Icon::Question, platform::programTitle(), "Deseja Lançar no contas a pagar?", Button::Yes,
                       Button::No);
        empresa(roteiro, "1");
        roteiro.expect(Icon::Critical, ATENCAO,
                       testsupport::contendo("Não foi possível salvar a entrada; nada foi gravado.\r\n"), Button::Ok);
        clicaCom("btnsalvar", roteiro);
        EXPECT_EQ(vigia.emTransacao, QStringList());
        EXPECT_EQ(itens(), 1);
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REQUISICAO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ITEM_REQUISICAO WHERE ITR_NOTA = '300'"), 0);
    EXPECT_EQ(valor("SELECT CONCAT(PROD_ESTOQUE) FROM PRODUTOS WHERE PROD_CODIGO = 'P1'"), "20.000");
    EXPECT_EQ(valor("SELECT INFE_import FROM IMPORTA_NFE"), "N");
}

// Pending mode, by the save itself: a new entry waits; altered, it waits again
// under a new id; rejected, then confirmed: the stock moves once, at the
// confirmation. A final entry altered keeps its first date under a new id and
// its old instalments are marked deleted, new ones posted.
TEST_F(Lancamentos, CicloDaEntradaPendente)
{
    stock::AcertoParaGravar a;
    a.operador = "12";
    a.terminal = "CAIXA1";
    a.fornecedor = "5";
    a.nota = "300";
    a.itens = {{{"cod.", "P1"}, {"", "+"}, {"qtde", "10"}, {"custo $", "11"}, {"venda $", "18"}}};
    const auto estoque = [] { return valor("SELECT CONCAT(PROD_ESTOQUE, '/', PROD_PRECOVENDA) FROM PRODUTOS "
                                           "WHERE PROD_CODIGO = 'P1'"); };
    const struct {
        const char* passo;
        const char* status;
        bool atualiza;
        const char* estoque;
    } ciclo[] = {
        {"new, waiting", "", false, "20.000/15.000"},
        {"altered, waiting", "", false, "20.000/15.000"},
        {"rejected", "N", false, "20.000/15.000"},
        {"confirmed", "S", true, "30.000/18.000"},
    };
    QString id, primeiraData;
    int hora = 8;
    for (const auto& p : ciclo) {
        SCOPED_TRACE(p.passo);
        a.idAntigo = id;
        a.dataLancamento = primeiraData;
        a.status = p.status;
        a.atualizaProdutos = p.atualiza;
        a.agora = QDateTime(QDate(2019, 3, 10), QTime(hora++, 0));
        const stock::AcertoGravado g = stock::GravaAcerto(a);
        EXPECT_GT(g.id.toInt(), id.toInt());
        id = g.id;
        if (primeiraData.isEmpty())
            primeiraData = g.data;
        EXPECT_EQ(linhas("SELECT CONCAT(REQ_ID, '|', REQ_STATUS, '|', REQ_DATA) FROM REQUISICAO"),
                  QStringList({id + "|" + p.status + "|2019-03-10 08:00:00"}));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ITEM_REQUISICAO WHERE ITR_COD = ?", {id}), 1);
        EXPECT_EQ(estoque(), p.estoque);
    }
    // The final entry altered, with instalments.
    banco().executa("INSERT INTO CONTAS (CON_LOJA, CON_REQUISICAO, CON_STATUS, CON_OBS) VALUES ('1', ?, 'N', 'X')",
                    {id});
    a.idAntigo = id;
    a.status = "S";
    a.atualizaProdutos = true;
    a.agora = QDateTime(QDate(2019, 3, 11), QTime(14, 5, 9));
    a.lancaContas = true;
    a.marcaContasAntigas = true;
    a.empresa = stock::EmpresaDasContas(id);
    a.parcelas = {{"10/04/2019", "75,00"}};
    const stock::AcertoGravado g = stock::GravaAcerto(a);
    EXPECT_GT(g.id.toInt(), id.toInt());
    EXPECT_EQ(g.data, "2019-03-10 08:00:00");
    EXPECT_EQ(estoque(), "30.000/18.000") << "taken back and moved again";
    EXPECT_EQ(linhas("SELECT CONCAT_WS('|', CON_REQUISICAO, CON_LOJA, CON_STATUS, CON_OBS, CON_VARPAC) FROM CONTAS "
                     "ORDER BY CON_ID"),
              QStringList({id + "|1|E|11/03/2019   14:05:09   EXCLUIDA|0.000", g.id + "|1|N||75.000"}));
}

} // namespace
