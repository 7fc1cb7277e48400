// The slip control form as the operator opens it from the main window's menu
// "Boletos": the firm list, the search and its filters, the list and its total,
// the marks of this workstation and the keys.
#include "finance/slips/boletos.h"
#include "finance/slips/frmcontroleboletos.h"
#include "fixturaboletos.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using finance::slips::FrmControleBoletos;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

QString titulo() { return platform::programTitle(); }

const QString SEM_BOLETOS = QStringLiteral("Não há boletos emitidos para esse filtro, verifique! ");
const QDateTime AGORA(QDate(2026, 3, 15), QTime(10, 20, 30));

// A slip row of a table.
void boleto(const char* tabela, int idPedido, const char* vencimento, const char* emissao, const char* valor,
            const char* sacado = "CLIENTE", int idSacado = 0, const char* nossonum = "", const char* remessa = "N",
            const char* selecao = "", const char* terminal = "")
{
    cx().executa(QString("INSERT INTO %1 (id_pedido, data_vencimento, data_procesamento, valor, sacado, id_sacado, "
                         "nossonum, remessa, selecao, selecao_terminal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(tabela),
                 {idPedido, vencimento, emissao, valor, sacado, idSacado, nossonum, remessa, selecao, terminal});
}

// The marks of a table by receivable: "id:mark@workstation", in order.
QString marcas(const char* tabela)
{
    QStringList l;
    for (core::Registros r = cx().consulta(QString("SELECT id_pedido, selecao, selecao_terminal FROM %1 "
                                                   "ORDER BY id_pedido").arg(tabela));
         !r.eof(); r.proximo())
        l << r.texto(0) + ":" + r.texto(1) + "@" + r.texto(2);
    return l.join(' ');
}

struct ControleBoletos : testing::Test {
    testsupport::AmbienteTemporario amb;
    FrmControleBoletos* m_form = nullptr;

    ControleBoletos()
    {
        slipstest::abreBancoVazio({"BOLETO", "BOLETO2", "EMPRESAS", "CLIENTES", "CONTAS_RECEBER"});
        core::reiniciaGlobais();
        slipstest::estacaoA(AGORA);
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (1, 'MATRIZ'), (2, 'FILIAL'), (3, 'ZETA')");
    }
    ~ControleBoletos() override
    {
        slipstest::liberaEstacao();
    }

    // Opens the form from the main window's menu and works it while it is shown.
    bool naTela(const std::function<void()>& acoes)
    {
        return testsupport::abrePeloMenu<FrmControleBoletos>("mnuBoletos", "FrmControleBoletos",
                                                             [&](FrmControleBoletos& f) {
                                                                 m_form = &f;
                                                                 acoes();
                                                                 m_form = nullptr;
                                                             });
    }
    // Opens it expecting the opening search to find nothing for the firm shown.
    bool naTelaVazia(const std::function<void()>& acoes)
    {
        ScriptedInteraction r;
        r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
        return naTela([&] {
            r.verifyDone();
            acoes();
        });
    }
    template <class W = QWidget>
    W* w(const char* nome)
    {
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    core::Grade* grade() { return w<core::Grade>("gridBoletos"); }
    // Every slip line of the grid, its cells joined by "|".
    QStringList linhasGrade()
    {
        QStringList l;
        for (int i = 1; i < grade()->Rows() - 1; ++i) {
            QStringList c;
            for (int j = 0; j < grade()->Cols(); ++j)
                c << grade()->TextMatrix(i, j);
            l << c.join('|');
        }
        return l;
    }
    // The firm chosen in the list with the keys, as the operator does.
    void escolheEmpresa(const QString& entrada)
    {
        auto* c = w<QComboBox>("cmbEmpresa");
        c->setFocus();
        for (int i = 0; i < 6 && c->currentText() != entrada; ++i)
            QTest::keyClick(c, c->currentIndex() < c->findText(entrada) ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(c->currentText(), entrada);
    }
    void digita(const char* campo, const QString& texto, bool enter = false)
    {
        auto* e = w<QLineEdit>(campo);
        e->setFocus();
        if (auto* m = qobject_cast<core::MascaraEdit*>(e)) {
            m->setText(QString());   // the empty mask
            m->setCursorPosition(0);
        } else {
            e->clear();
        }
        QTest::keyClicks(e, texto);
        if (enter)
            QTest::keyClick(e, Qt::Key_Return);
    }
    void clicaCaixa(const char* nome)
    {
        auto* b = w<QAbstractButton>(nome);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }
    // Pesquisar, with the message expected (none when empty).
    void pesquisa(const QString& mensagem = {})
    {
        ScriptedInteraction r;
        if (!mensagem.isEmpty())
            r.expect(Icon::Information, titulo(), mensagem, Button::Ok);
        testsupport::clica(*m_form, "cmdPesquisar");
        r.verifyDone();
    }
};

// ---- Opening -------------------------------------------------------------------------

TEST_F(ControleBoletos, AbreDoMenuLimpaAsMarcasDaEstacaoEPesquisaAUltimaEmpresa)
{
    // Firm 3 (ZETA) is the last by name: its slips are in BOLETO.
    boleto("BOLETO", 20, "2026-03-01", "2026-02-20", "150.5", "5 - JOSE", 5, "", "N", "X", "estacao-a");
    boleto("BOLETO", 21, "2026-03-10", "2026-02-21", "49.5", "6 - MARIA", 6, "", "N", "X", "estacao-b");
    boleto("BOLETO2", 30, "2026-03-05", "2026-02-25", "10", "7 - ANA", 7, "", "N", "b", "estacao-a");
    boleto("BOLETO2", 31, "2026-03-05", "2026-02-25", "10", "8 - RUI", 8, "", "N", "X", "");
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(m_form->windowTitle(), "Boletos");
        auto* empresas = w<QComboBox>("cmbEmpresa");
        QStringList lista;
        for (int i = 0; i < empresas->count(); ++i)
            lista << empresas->itemText(i);
        EXPECT_EQ(lista, QStringList({"2 - FILIAL", "1 - MATRIZ", "3 - ZETA"}));
        EXPECT_EQ(empresas->currentText(), "3 - ZETA");
        EXPECT_EQ(w<core::MascaraEdit>("mskDataInicio")->text(), "15/02/2026");
        EXPECT_EQ(w<core::MascaraEdit>("mskDataFinal")->text(), "15/03/2026");
        EXPECT_EQ(w<core::MascaraEdit>("mskDataInicio")->Mask(), "##/##/####");
        // Ascending by receivable; another workstation's mark is not this one's.
        EXPECT_EQ(linhasGrade(), QStringList({"||5 - JOSE|20|01/03/2026|20/02/2026|R$ 150.50",
                                              "||6 - MARIA|21|10/03/2026|21/02/2026|R$ 49.50"}));
        EXPECT_EQ(grade()->Rows(), 4);
        EXPECT_EQ(w<QLabel>("lblValorTotal")->text(), "200.00");
        const QStringList titulos {"Sel.", "Nosso Número. ", "Cliente", "Num Doc.", "Dt. Venc.", "Dt. Emissão.",
                                   "Valor."};
        const int larguras[] {400, 2005, 3700, 1000, 2005, 1550, 3300};
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(grade()->TextMatrix(0, c), titulos[c]);
            // Widths are kept in pixels: a twip count comes back within one pixel (15 twips).
            EXPECT_NEAR(grade()->ColWidth(c), larguras[c], 15) << c;
        }
    }));
    // This workstation's marks, and those no workstation owns, emptied in both
    // tables; the other workstation's stays.
    EXPECT_EQ(marcas("BOLETO"), "20:@ 21:X@estacao-b");
    EXPECT_EQ(marcas("BOLETO2"), "30:@ 31:@");
}

TEST_F(ControleBoletos, SemEmpresasAbreSemFalhar)
{
    cx().executa("DELETE FROM EMPRESAS");
    boleto("BOLETO", 20, "2026-03-01", "2026-02-20", "1");
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(w<QComboBox>("cmbEmpresa")->count(), 0);
        EXPECT_EQ(linhasGrade().size(), 1);
    }));
}

// ---- The search ---------------------------------------------------------------------------

TEST_F(ControleBoletos, FiltrosDaPesquisa)
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIBOLONLINE) VALUES (5, 'JOSE', 'N'), (6, 'MARIA', 'S'), "
                 "(12, 'DOZE', 'S')");
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_STATUS) VALUES (20, 'S'), (21, 'N'), (22, 'N')");
    boleto("BOLETO", 20, "2026-03-01", "2026-02-20", "1", "5 - JOSE", 5);
    boleto("BOLETO", 21, "2026-03-02", "2026-02-21", "2", "6 - MARIA", 6);
    boleto("BOLETO", 22, "2026-03-03", "2026-02-22", "3", "6 - MARIA", 6, "", "S");
    boleto("BOLETO", 12, "2026-03-04", "2026-02-23", "4", "12 - DOZE", 12);
    boleto("BOLETO", 23, "2026-03-05", "2026-02-24", "5", "5 - JOSE", 5, "0001", "N");
    const auto docs = [&] {
        QStringList l;
        for (int i = 1; i < grade()->Rows() - 1; ++i)
            l << grade()->TextMatrix(i, 3);
        return l.join(',');
    };
    ASSERT_TRUE(naTela([&] {
        EXPECT_EQ(docs(), "12,20,21,22");
        clicaCaixa("optPagos");
        EXPECT_EQ(docs(), "20");
        clicaCaixa("optPendentes");
        EXPECT_EQ(docs(), "21,22");
        clicaCaixa("optOffline");
        EXPECT_EQ(docs(), "20");
        clicaCaixa("optRemessa");
        EXPECT_EQ(docs(), "12,20,21");
        {
            // "Remessa" and "Impresso" together find nothing.
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
            clicaCaixa("chkImpresso");
            r.verifyDone();
            EXPECT_EQ(grade()->Rows(), 2);
            EXPECT_EQ(w<QLabel>("lblValorTotal")->text(), "0.00");
        }
        clicaCaixa("optTodos");
        EXPECT_EQ(docs(), "23");
        clicaCaixa("chkImpresso");
        EXPECT_EQ(docs(), "12,20,21,22");
        // A number: only that receivable; one that is no whole number matches none
        // (not receivable 12).
        digita("txtNumero", "21", true);
        EXPECT_EQ(docs(), "21");
        {
            ScriptedInteraction r;
            r.expect(Icon::Information, titulo(), SEM_BOLETOS, Button::Ok);
            digita("txtNumero", "12a", true);
            r.verifyDone();
        }
        digita("txtNumero", "");
        // A customer: the customer column hidden, the number column wide.
        digita("txtCodCliente", "6", true);
        EXPECT_EQ(w<QLabel>("lblClienteNome")->text(), "MARIA");
        EXPECT_EQ(docs(), "");   // Enter there does not search: the last list stays
        pesquisa();
        EXPECT_EQ(docs(), "21,22");
        EXPECT_EQ(grade()->TextMatrix(0, 2), "");
        EXPECT_EQ(grade()->ColWidth(2), 0);
        EXPECT_NEAR(grade()->ColWidth(3), 4700, 15);
        EXPECT_EQ(grade()->TextMatrix(1, 2), "");
        // A code that is no customer's, "12a" included: the message and an empty list.
        for (const char* codigo : {"99", "12a"}) {
            digita("txtCodCliente", codigo);
            pesquisa("Não há cliente cadastrado com esse código !");
            EXPECT_EQ(grade()->Rows(), 2);
        }
    }));
}

TEST_F(ControleBoletos, PeriodoSoComAsDuasDatasEOFimAte235959)
{
    boleto("BOLETO", 1, "2026-01-31", "2026-02-28", "1");
    boleto("BOLETO", 2, "2026-02-01", "2026-01-10", "1");
    boleto("BOLETO", 3, "2026-02-28", "2026-01-31", "1");
    boleto("BOLETO", 4, "2026-03-01", "2026-02-01", "1");
    const auto docs = [&] {
        QStringList l;
        for (int i = 1; i < grade()->Rows() - 1; ++i)
            l << grade()->TextMatrix(i, 3);
        return l.join(',');
    };
    ASSERT_TRUE(naTela([&] {
        digita("mskDataInicio", "01022026");
        digita("mskDataFinal", "28022026", true);   // Enter on the end date searches
        EXPECT_EQ(docs(), "2,3");
        clicaCaixa("optEmissao");
        pesquisa();
        EXPECT_EQ(docs(), "1,4");
        clicaCaixa("optVencimento");
        // One date that is no date: no period at all.
        digita("mskDataInicio", "31132026");
        pesquisa();
        EXPECT_EQ(docs(), "1,2,3,4");
        digita("mskDataInicio", "");
        digita("mskDataFinal", "01022026");
        pesquisa();
        EXPECT_EQ(docs(), "1,2,3,4");
    }));
}

// ---- Marks -------------------------------------------------------------------------------

TEST_F(ControleBoletos, DuploCliqueMarcaEDesmarcaNaTabelaDaEmpresa)
{
    boleto("BOLETO2", 10, "2026-03-01", "2026-02-20", "1");
    boleto("BOLETO2", 11, "2026-03-02", "2026-02-20", "2");
    boleto("BOLETO", 10, "2026-03-01", "2026-02-20", "1");
    ASSERT_TRUE(naTela([&] {
        ScriptedInteraction r;
        escolheEmpresa("1 - MATRIZ");
        r.verifyDone();
        ASSERT_EQ(linhasGrade().size(), 2);
        // A slip the server processed shows "b": it becomes "X".
        grade()->setTextMatrix(1, 0, "b");
        testsupport::duploClique(*grade(), 1);
        EXPECT_EQ(grade()->TextMatrix(1, 0), "X");
        EXPECT_EQ(marcas("BOLETO2"), "10:X@estacao-a 11:@");
        testsupport::duploClique(*grade(), 2);
        testsupport::duploClique(*grade(), 1);
        EXPECT_EQ(grade()->TextMatrix(1, 0), "");
        EXPECT_EQ(marcas("BOLETO2"), "10:@ 11:X@estacao-a");
        // The empty bottom line, and any other mark, do nothing.
        testsupport::duploClique(*grade(), 3);
        grade()->setTextMatrix(2, 0, "Z");
        testsupport::duploClique(*grade(), 2);
        EXPECT_EQ(grade()->TextMatrix(2, 0), "Z");
        EXPECT_EQ(marcas("BOLETO2"), "10:@ 11:X@estacao-a");
    }));
    EXPECT_EQ(marcas("BOLETO"), "10:@");
}

TEST_F(ControleBoletos, SelecionarTodosMarcadoOuDesmarcadoMarcaTodos)
{
    for (int i = 1; i <= 3; ++i)
        boleto("BOLETO", i, "2026-03-01", "2026-02-20", "1");
    ASSERT_TRUE(naTela([&] {
        clicaCaixa("chkSelecionarTodos");
        EXPECT_EQ(marcas("BOLETO"), "1:X@estacao-a 2:X@estacao-a 3:X@estacao-a");
        testsupport::duploClique(*grade(), 2);
        EXPECT_EQ(marcas("BOLETO"), "1:X@estacao-a 2:@ 3:X@estacao-a");
        clicaCaixa("chkSelecionarTodos");
        EXPECT_FALSE(w<QCheckBox>("chkSelecionarTodos")->isChecked());
        EXPECT_EQ(marcas("BOLETO"), "1:X@estacao-a 2:X@estacao-a 3:X@estacao-a");
        QStringList celulas;
        for (int i = 1; i < grade()->Rows(); ++i)
            celulas << grade()->TextMatrix(i, 0);
        EXPECT_EQ(celulas, QStringList({"X", "X", "X", ""}));
        // "Limpar Pesquisa" empties them and leaves the list.
        testsupport::clica(*m_form, "cmdLimpar");
        EXPECT_EQ(marcas("BOLETO"), "1:@ 2:@ 3:@");
        EXPECT_EQ(grade()->TextMatrix(1, 0), "X");
    }));
}

// Two workstations on the same firm: a search, a firm change and "Limpar
// Pesquisa" on A leave what B marked.
TEST_F(ControleBoletos, PesquisaNaEstacaoANaoTocaAsMarcasDeB)
{
    for (int i = 1; i <= 3; ++i)
        boleto("BOLETO", i, "2026-03-01", "2026-02-20", "1");
    boleto("BOLETO2", 9, "2026-03-01", "2026-02-20", "1", "C", 0, "", "N", "X", "estacao-b");
    ASSERT_TRUE(naTela([&] {
        platform::setNomeComputador("estacao-b");
        finance::slips::MarcaBoleto("BOLETO", 2, true);
        platform::setNomeComputador("estacao-a");
        testsupport::duploClique(*grade(), 1);
        EXPECT_EQ(marcas("BOLETO"), "1:X@estacao-a 2:X@estacao-b 3:@");
        pesquisa();
        EXPECT_EQ(marcas("BOLETO"), "1:@ 2:X@estacao-b 3:@");
        EXPECT_EQ(grade()->TextMatrix(2, 0), "");
        testsupport::duploClique(*grade(), 1);
        testsupport::clica(*m_form, "cmdLimpar");
        EXPECT_EQ(marcas("BOLETO"), "1:@ 2:X@estacao-b 3:@");
        ScriptedInteraction r;
        escolheEmpresa("1 - MATRIZ");
        r.verifyDone();
        EXPECT_EQ(marcas("BOLETO2"), "9:X@estacao-b");
    }));
    EXPECT_EQ(marcas("BOLETO"), "1:@ 2:X@estacao-b 3:@");
}

TEST_F(ControleBoletos, TeclasDoFormulario)
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (6, 'MARIA')");
    boleto("BOLETO", 1, "2026-03-01", "2026-02-20", "1");
    ASSERT_TRUE(naTela([&] {
        // Enter on the firm list and the start date goes to the next field.
        auto* empresas = w<QComboBox>("cmbEmpresa");
        empresas->setFocus();
        QTest::keyClick(empresas, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w("txtCodCliente"));
        w("mskDataInicio")->setFocus();
        QTest::keyClick(w("mskDataInicio"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w("mskDataFinal"));
        // A customer code and Enter: the name, no search.
        cx().executa("DELETE FROM BOLETO");
        digita("txtCodCliente", "6", true);
        EXPECT_EQ(w<QLabel>("lblClienteNome")->text(), "MARIA");
        EXPECT_EQ(linhasGrade().size(), 1);
        // Esc closes the form.
        QTest::keyClick(w("txtCodCliente"), Qt::Key_Escape);
        EXPECT_FALSE(m_form->isVisible());
    }));
}

} // namespace
