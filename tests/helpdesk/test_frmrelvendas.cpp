// The sales and purchases report: the two statements, their filters and totals, the export.

#include "helpdesk/frmrelvendas.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/mascara.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using helpdesk::frmrelvendas;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

// Shorthand for the general connection. It is usable once the fixture's constructor has run
// conectaGeral(), so nothing may call it at static initialisation.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString SEM_DADOS = QStringLiteral("Nenhuma informação encontrada com os dados digitados, verifique");

// Seeds a small database in its constructor, then lets each test drive the real form: naTela()
// opens it from the menu and runs the test's steps, while w(), digita() and previa() work on the
// form that is open at that moment.
struct RelVendas : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Holds the PDFs that previa() writes and is deleted with the fixture, so a test leaves none
    // behind.
    QTemporaryDir pasta;
    // Set only while naTela() runs its steps. Outside them it is null, and w(), which dereferences
    // it, must not be called.
    frmrelvendas* m_form = nullptr;

    RelVendas()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is one shared instance, so rows from an earlier test would otherwise
        // change the totals and counts checked here.
        for (const char* t : {"CHAMADOS", "PRODUTOS_CHAMADO", "PRODUTOS", "CONTAS", "PRODUTOS_CONTA", "FORNECEDORES"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        core::sessao().NRO_OPERADOR = "7";
        // The sales statement prints the current date. Fixing the clock lets a test look for
        // 15/03/2019 whatever day it runs.
        platform::fixaAgora(QDateTime(QDate(2019, 3, 15), QTime(10, 0)));
        testsupport::concedeFormulario("FRMRELVENDAS", "RELATORIO DE VENDAS E COMPRAS",
                                       {{"CMDRELVENDAS", "S", "Vendas"}, {"CMDCOMPRAS", "S", "Compras"}});
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORFAN) VALUES (1, 'ALFA DISTRIBUIDORA LTDA', 'ALFA'), "
                     "(2, 'BETA COMERCIO LTDA', 'BETA')");
        // Products name their supplier by the short name in FORFAN, ALFA or BETA, while the
        // payables below point to it by code. The two statements therefore filter by different
        // values.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_FORNECEDORES, PROD_STATUS) VALUES "
                     "('P1', 'CABO', 'ALFA', 'C'), ('P2', 'ROTEADOR', 'BETA', 'C')");
        // Firms 1 and 2 each have a call 5; call 6 of firm 1 is still open.
        cx().executa("INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO, CH_STATUS, CH_DATAFECHAMENTO, CH_NOMECLIENTE, "
                     "CH_CODIGOCLIENTE) VALUES ('1', 5, 'F', '2019-03-10', 'PADARIA ESTRELA', 12), "
                     "('2', 5, 'F', '2019-03-11', 'MERCADO LUA', 20), ('1', 6, 'A', NULL, 'PADARIA ESTRELA', 12), "
                     "('1', 7, 'F', '2019-03-12', 'PADARIA ESTRELA', 12)");
        // Firm 1's call 5 adds up to 20 + 100 = 120, firm 2's call 5 to 300 and call 7 to 10,
        // which makes 430. The open call's 77 occurs nowhere else, so finding it in a preview
        // would prove that the call was listed.
        cx().executa("INSERT INTO PRODUTOS_CHAMADO (PRODCH_CHAMADO, PRODCH_PROD, PRODCH_ITEM, PRODCH_EMP, PRODCH_UNIT, "
                     "PRODCH_QTD, PRODCH_TOTAL) VALUES ('5', 'P1', '1', '1', 10, 2, 20), ('5', 'P2', '2', '1', 100, 1, 100), "
                     "('5', 'P2', '1', '2', 100, 3, 300), ('6', 'P1', '1', '1', 77, 1, 77), ('7', 'P1', '1', '1', 10, 1, 10)");
        cx().executa("INSERT INTO CONTAS (CON_ID, CON_CREDOR, CON_VENC, CON_EMISS, CON_DOCUMENTO) VALUES "
                     "(1, 1, '2019-03-05', '01/03/2019', 'NF 10'), (2, 2, '2019-03-06', '02/03/2019', 'NF 20')");
        // Payable 1 adds up to 10 + 2.5 = 12.50 and payable 2 to 50, so both together give 62.50.
        // Only payable 2, owed to supplier 2, has the TONER.
        cx().executa("INSERT INTO PRODUTOS_CONTA (prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot, prd_conta) VALUES "
                     "('1', 'X1', 'PAPEL', '5', '2', '10', '1'), ('2', 'X3', 'CANETA', '1.25', '2', '2.5', '1'), "
                     "('1', 'X2', 'TONER', '50', '1', '50', '2')");
    }
    ~RelVendas() override
    {
        // The clock and the export option are global and outlive the fixture. Without this reset a
        // later test would run on the fixed date, or be asked about an export it does not expect.
        platform::fixaAgora(std::nullopt);
        core::ini().INI_GERA_EXCEL.clear();
    }

    // Returns whether the form opened, so callers wrap it in ASSERT_TRUE. A fatal assertion inside
    // the steps leaves only the steps' lambda, and m_form is still cleared afterwards.
    bool naTela(const std::function<void()>& acoes)
    {
        return testsupport::abrePeloMenu<frmrelvendas>("mnurelvendas", "frmrelvendas", [&](frmrelvendas& f) {
            m_form = &f;
            acoes();
            m_form = nullptr;
        });
    }
    // Gives null when the form has no child with that object name and that type. Callers use the
    // result unchecked, so a renamed widget crashes the test.
    template <class W = QLineEdit>
    W* w(const char* nome) { return m_form->findChild<W*>(nome); }
    // Replaces the content of a box by real key presses, so that the form's own key and focus
    // handling runs as it does for a user. With enter set, a final Return triggers what the box
    // does on confirmation.
    void digita(const char* caixa, const QString& t, bool enter = false)
    {
        QWidget* c = w<QWidget>(caixa);
        c->setFocus(Qt::TabFocusReason);
        // A masked box keeps its separators, and typing fills the places from the cursor on. The
        // cursor therefore has to be at 0 before the digits go in: 11032019 then reads 11/03/2019.
        if (auto* m = qobject_cast<core::MascaraEdit*>(c)) {
            m->setText(QString());
            m->setCursorPosition(0);
        } else {
            static_cast<QLineEdit*>(c)->clear();
        }
        QTest::keyClicks(c, t);
        if (enter)
            QTest::keyClick(c, Qt::Key_Return);
    }
    // The preview a button opens, read back.
    QString previa(ScriptedInteraction& r, const char* botao, const char* layout)
    {
        QString texto;
        // The preview is modal and the click below does not return until it closes, so the handler
        // that reads and dismisses it has to be registered first. If no preview opens, the text
        // stays empty and verifyDone() reports the unmet expectation.
        r.expectModal(layout, [&](QDialog* d) {
            texto = testsupport::textoDaPrevia(d, pasta.filePath(QString(layout) + ".pdf"));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(w<QPushButton>(botao), Qt::LeftButton);
        r.verifyDone();
        return texto;
    }
};

TEST_F(RelVendas, VendasDosChamadosFinalizadosPorEmpresaComTotalGeralCrescente)
{
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(m_form->windowTitle(), "Relatorio de Vendas e Compras");
        // An untouched mask is how an empty date looks. The statement that follows is thus the
        // unfiltered one.
        EXPECT_EQ(w<core::MascaraEdit>("mskdtini")->text(), "__/__/____");
        ScriptedInteraction r;
        const QString t = previa(r, "cmdrelvendas", "ActvExtrato2");
        EXPECT_TRUE(t.contains("Listagem de Extrato de Vendas")) << t.toStdString();
        EXPECT_TRUE(t.contains("15/03/2019"));
        // ROTEADOR is sold once in each firm's call 5. Joining products by call number alone would
        // list both under both calls and give 4.
        EXPECT_EQ(t.count("ROTEADOR"), 2) << "each call 5 lists its own firm's products only";
        EXPECT_FALSE(t.contains("77,00")) << "an open call";
        // The call totals and the grand total after each, in order: 120, 300, 10; 120, 420, 430.
        int at = 0;
        // Each search starts one character after the previous match, so the values must appear in
        // this order and the repeated 120,00 needs two places. A value that is not found leaves
        // the position alone, and the remaining ones are still checked.
        for (const char* v : {"120,00", "120,00", "300,00", "420,00", "10,00", "430,00"}) {
            const int i = t.indexOf(v, at);
            EXPECT_GE(i, 0) << v << "\n" << t.toStdString();
            at = i < 0 ? at : i + 1;
        }
        EXPECT_TRUE(t.contains("12")) << "the customer's code";
    }));
}

TEST_F(RelVendas, FiltrosDasVendas)
{
    // An empty string leaves that filter blank. The two lists hold texts the preview must and must
    // not contain.
    struct Caso {
        const char* nome;
        const char* inicio;
        const char* fim;
        const char* fornecedor;
        QStringList presentes;
        QStringList ausentes;
    };
    // The period's ends are themselves closing dates, so both days count as inside: the calls of
    // the 11th and 12th stay and the 120,00 of the 10th goes. The supplier's name alone narrows
    // sales down to single products, leaving CABO but not ROTEADOR from the same call.
    for (const Caso& c : {Caso {"uma_data_so_nao_filtra", "11032019", "", "", {"PADARIA", "MERCADO"}, {}},
                          Caso {"periodo", "11032019", "12032019", "", {"MERCADO", "300,00", "10,00"}, {"120,00"}},
                          Caso {"nome_sem_codigo", "", "", "ALFA", {"CABO", "20,00"}, {"ROTEADOR"}}}) {
        SCOPED_TRACE(c.nome);
        // The form is opened afresh for each case, so no filter carries over from the one before.
        ASSERT_TRUE(naTela([&] {
            digita("mskdtini", c.inicio);
            digita("mskdtfim", c.fim);
            digita("txtfornecedor", c.fornecedor);
            ScriptedInteraction r;
            const QString t = previa(r, "cmdrelvendas", "ActvExtrato2");
            for (const QString& p : c.presentes)
                EXPECT_TRUE(t.contains(p)) << p.toStdString() << "\n" << t.toStdString();
            for (const QString& a : c.ausentes)
                EXPECT_FALSE(t.contains(a)) << a.toStdString();
        }));
    }
}

TEST_F(RelVendas, CodigoDeFornecedorDesconhecidoEsvaziaAsDuasCaixasEF3PreencheAsDuas)
{
    ASSERT_TRUE(naTela([&] {
        digita("txtcodforne", "1", true);
        EXPECT_EQ(w("txtfornecedor")->text(), "ALFA");
        // ALFA is still in the name box at this point. Clearing the code alone would leave a name
        // that goes on filtering the sales.
        digita("txtcodforne", "99", true);
        EXPECT_EQ(w("txtcodforne")->text(), "");
        EXPECT_EQ(w("txtfornecedor")->text(), "");
        ScriptedInteraction r;
        // The search window hands back its choice through a global, not through its result code
        // alone. The handler plays the user picking supplier 2, and the form has to look up the
        // name by itself.
        r.expectModal("FrmPesquisaAvancada", [](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = "2";
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w<QWidget>("mskdtini"), Qt::Key_F3);
        r.verifyDone();
        EXPECT_EQ(w("txtcodforne")->text(), "2");
        EXPECT_EQ(w("txtfornecedor")->text(), "BETA");
        // Nothing sold by BETA in this period: the message, no preview.
        digita("mskdtini", "01012018");
        digita("mskdtfim", "31012018");
        r.expect(Icon::Critical, u"Atenção", SEM_DADOS, Button::Ok);
        QTest::mouseClick(w<QPushButton>("cmdrelvendas"), Qt::LeftButton);
        r.verifyDone();
    }));
}

// Unlike the sales, the purchases ignore a typed name: TONER, bought from BETA, is still listed
// with ALFA in the box. Only the code, confirmed with Return, limits them to that supplier's
// payables.
TEST_F(RelVendas, ComprasFiltramPeloFornecedorSoComCodigo)
{
    ASSERT_TRUE(naTela([&] {
        digita("txtfornecedor", "ALFA");   // a name without a code: every supplier
        ScriptedInteraction r;
        QString t = previa(r, "cmdcompras", "ActvExtrato3");
        EXPECT_TRUE(t.contains("Listagem de Extrato de Compras")) << t.toStdString();
        EXPECT_TRUE(t.contains("Data de Vencimento"));
        EXPECT_TRUE(t.contains("TONER"));
        EXPECT_TRUE(t.contains("12,50")) << "the payable's total";
        EXPECT_TRUE(t.contains("62,50")) << "the grand total";
        digita("txtcodforne", "1", true);
        t = previa(r, "cmdcompras", "ActvExtrato3");
        EXPECT_TRUE(t.contains("PAPEL")) << t.toStdString();
        EXPECT_FALSE(t.contains("TONER"));
    }));
}

TEST_F(RelVendas, ExportacaoAoFecharAsComprasSoComSimECriaAPlanilha)
{
    core::ini().INI_GERA_EXCEL = "S";
    const QString arquivo = QDir(platform::pastaPrograma()).filePath("ActvExtrato3.xlsx");
    // The refusal has to come first. After a Yes the file exists, and the check that No creates
    // nothing would fail.
    for (const Button resposta : {Button::No, Button::Yes}) {
        ASSERT_TRUE(naTela([&] {
            ScriptedInteraction r;
            r.expectModal("ActvExtrato3");
            r.expect(Icon::Question, u"Relatório", u"Deseja exportar este relatório para o excel?", resposta, Button::No);
            QTest::mouseClick(w<QPushButton>("cmdcompras"), Qt::LeftButton);
            r.verifyDone();
        }));
        EXPECT_EQ(QFile::exists(arquivo), resposta == Button::Yes);
    }
    // An xlsx is a zip archive, so the sheet's XML is taken out of it and searched for a purchased
    // item.
    const QString folha = testsupport::parteDoXlsx(arquivo, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(folha.contains("TONER")) << folha.toStdString();
    // The sales preview offers no export.
    ASSERT_TRUE(naTela([&] {
        // INI_GERA_EXCEL is still on here, and yet only the preview is scripted, with no question
        // after it.
        ScriptedInteraction r;
        r.expectModal("ActvExtrato2");
        QTest::mouseClick(w<QPushButton>("cmdrelvendas"), Qt::LeftButton);
        r.verifyDone();
    }));
}

} // namespace
