// The helpdesk form's shell: opening from the menu through the rights gate,
// the choice of the issuing firm and its checks, the load, the keys, the
// counters and the field rules of the first tab.
#include "cenariochamados.h"

#include "platform/instalacao.h"
#include "widgets/campos.h"
#include "widgets/mascara.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using cenario::cx;
using cenario::Empresa;
using cenario::empresa;
using helpdesk::FRMCHAMADOS;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Adds to the shared scenario what is particular to these tests: the firm's labels in one text and
// the handler of the customer search. The expected dates take 20/05/2024 as today.
struct FormChamados : cenario::Chamados {
    // The labels of the firm frame, joined by "|".
    QString emitente() { return rotulo("lblEmitenteNome") + "|" + rotulo("lblEmitenteCNPJ") + "|" + rotulo("lblEmitenteIE"); }
    // The customer search the key opens, answered with a code; the names it lists.
    static std::function<int(QDialog*)> pesquisaDeClientes(QStringList* nomes, const QString& escolhido)
    {
        // The pointer is copied into the handler, so the list must outlive the dialog. Names are
        // appended to it, so a caller that uses the same list again has to clear it first.
        return [nomes, escolhido](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "PESQUISA DE CLIENTES");
            auto* p = qobject_cast<core::FrmPesquisaAvancada*>(d);
            // EXPECT and not ASSERT, because the lambda returns an int. The test below it then
            // keeps a failed cast from being used.
            EXPECT_NE(p, nullptr);
            if (p) {
                // The search is run here so that the grid has rows to read. Names are found in any
                // column by the prefix "CLIENTE ", so the customers of these tests must begin with
                // it. FixedRows() leaves the captions out.
                p->ExecutaPesquisaAvancada(true);
                auto* g = d->findChild<core::Grade*>();
                for (int r = g->FixedRows(); r < g->Rows(); ++r)
                    for (int c = 0; c < g->Cols(); ++c)
                        if (g->TextMatrix(r, c).startsWith("CLIENTE "))
                            *nomes << g->TextMatrix(r, c);
            }
            // Sorted so that the comparison does not depend on the order of the search.
            nomes->sort();
            // The choice goes back through this global, and Accepted tells the caller to take it.
            // Handlers that choose nothing clear it and return Rejected.
            core::RESULTADO_PESQUISA_AVANCADA() = escolhido;
            return int(QDialog::Accepted);
        };
    }
};

// ---- Opening ----------------------------------------------------------------------

TEST_F(FormChamados, NovoChamadoAbreSemBloquearEComOsListaDeCarga)
{
    empresa({1});
    // Created before the form is opened, since the load itself can already show dialogs.
    ScriptedInteraction roteiro;
    FRMCHAMADOS* f = abre();
    ASSERT_NE(f, nullptr) << "the real form, shown";
    EXPECT_FALSE(f->isModal());
    EXPECT_TRUE(f->carregado());
    EXPECT_EQ(f->windowTitle(), "CHAMADOS");
    roteiro.verifyDone();
    // The load must also open no modal dialog, such as the firm search, when a valid firm exists.
    // Every interaction the script recorded is looked at.
    for (const auto& s : roteiro.shown())
        EXPECT_NE(s.kind, ScriptedInteraction::Shown::Kind::Modal);
    auto* abas = w<QTabWidget>("TABCHAMADOS");
    QStringList legendas;
    for (int i = 0; i < abas->count(); ++i)
        legendas << abas->tabText(i);
    EXPECT_EQ(legendas, (QStringList {"ABRIR E ALTERAR CHAMADOS", "FECHAMENTO DE CHAMADOS", "CONSULTA DE CHAMADOS",
                                      "DADOS"}));
    EXPECT_EQ(abas->currentIndex(), 0);
}

TEST_F(FormChamados, SemDireitoNenhumFormularioAbre)
{
    empresa({1});
    // Both tables are emptied, the rights to forms and the rights to items, so nothing grants the
    // opening.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("DELETE FROM IT_AUTORIZADOS");
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, QStringLiteral("Atenção"), QStringLiteral("Operador não tem autonomia para trabalhar neste módulo"), Button::Ok);
    EXPECT_EQ(abre(), nullptr);
    roteiro.verifyDone();
    // Nothing of the load ran: no firm was chosen, no list was read.
    EXPECT_EQ(cenario::valor("SELECT UPPER(MOD_FLAG) FROM FRM_AUTORIZADOS WHERE MODULO = 'FRMCHAMADOS'"), "N");
}

TEST_F(FormChamados, BotaoNegadoFicaDesabilitadoAoLadoDosOutros)
{
    empresa({1});
    // Names the button to be refused. The rights have it in capitals and the control is called
    // cmdsalvarocorrencia, so the two are matched without regard to case.
    cenario::concede("CMDSALVAROCORRENCIA");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    EXPECT_FALSE(w<QPushButton>("cmdsalvarocorrencia")->isEnabled());
    for (const char* b : {"cmdnovo", "CMDSALVAR", "cmdexclui", "CMDHISTORICO", "CMDFINALIZAR", "Command3", "Command1",
                          "cmdnovoocorrencia", "cmdExcluirOcorrencia"})
        EXPECT_TRUE(w<QPushButton>(b)->isEnabled()) << b;
}

// ---- The issuing firm -------------------------------------------------------------

TEST_F(FormChamados, AbreNaPrimeiraEmpresaComNotaDoMaiorCodigoParaOMenor)
{
    struct Caso {
        const char* nome;
        QList<int> comNotas;
        QString esperado;
    };
    // Among firms with invoices the highest code wins; with no invoice at all, the lowest code is
    // taken. Notes for 1 and 3 give firm 3, none give firm 1, and notes for 2 alone give firm 2.
    const Caso casos[] = {
        {"so_a_2_tem_notas", {2}, "SEGUNDA|22.222.222/0001-22|222"},
        {"nenhuma_tem_notas", {}, "PRIMEIRA|11.111.111/0001-11|111"},
        {"a_1_e_a_3_tem_notas", {1, 3}, "TERCEIRA|33.333.333/0001-33|333"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one fixture, so the rows of the case before have to be removed by hand.
        cx().executa("DELETE FROM EMPRESAS");
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        empresa({1, "Primeira", "11.111.111/0001-11", "111"});
        empresa({2, "Segunda", "22.222.222/0001-22", "222"});
        empresa({3, "Terceira", "33.333.333/0001-33", "333"});
        for (int e : c.comNotas)
            cenario::nota(e, 10 + e);
        ScriptedInteraction roteiro;
        ASSERT_NE(abre(), nullptr);
        EXPECT_EQ(emitente(), c.esperado);
        roteiro.verifyDone();
        // Drops the menu window so that the next case opens the form anew and the firm is chosen
        // again from the new rows.
        principal.reset();
    }
}

TEST_F(FormChamados, SemEmpresaAvisaEFicaAbertoEF2PedeAEmpresa)
{
    // No firm is created in this test. The script has to be ready before the opening because the
    // warning comes during the load.
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, QStringLiteral("Operação não pode prosseguir!"), QStringLiteral("Nenhuma empresa cadastrada, Verifique"),
                   Button::Ok);
    FRMCHAMADOS* f = abre();
    ASSERT_NE(f, nullptr);
    roteiro.verifyDone();
    // The warning does not close the form. It stays open with empty labels, and that state is what
    // the F2 check below needs.
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(emitente(), "||");
    // F2 opens no customer search without a firm.
    roteiro.expect(Icon::Critical, QStringLiteral("Atenção"), QStringLiteral("Selecione a empresa"), Button::Ok);
    tecla(Qt::Key_F2);
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "");
}

TEST_F(FormChamados, EmpresaConferidaNaOrdemDasChecagens)
{
    const QString razao = QStringLiteral("A EMPRESA SELECIONADA NÃO TEM RAZÃO SOCIAL CADASTRADA, VERIFIQUE");
    const QString cnpj = QStringLiteral("A EMPRESA SELECIONADA NÃO TEM CNPJ CADASTRADA, VERIFIQUE");
    const QString ie = QStringLiteral("A EMPRESA SELECIONADA NÃO TEM INSCRIÇÃO ESTADUAL CADASTRADA, VERIFIQUE");
    const QString dados = QStringLiteral("A EMPRESA SELECIONADA NÃO TEM TODOS OS DADOS PRINCIPAIS CADASTRADOS, VERIFIQUE");
    const QString obrigatorio = QStringLiteral("CAMPO OBRIGATÓRIO");
    const QString obrigatorios = QStringLiteral("CAMPOS OBRIGATÓRIO");
    struct Caso {
        const char* nome;
        Empresa empresa;
        QString mensagem;   // empty: the firm passes
        QString titulo;
    };
    // The checks run in the order name, CNPJ, state registration, then address, district, state
    // and city together. The first case fails several of them and must show only the name's
    // message. Blanks count as empty, and the address must end in a digit: "RUA DAS FLORES" fails,
    // "RUA DAS FLORES 12" passes. Fields left out of a row keep the defaults of Empresa, which is
    // how the last case passes.
    const Caso casos[] = {
        {"sem_nome_nem_cnpj", {1, "", "", "", "RUA A"}, razao, obrigatorio},
        {"sem_cnpj_nem_ie", {1, "padaria", "", "", "RUA A"}, cnpj, obrigatorio},
        {"sem_ie", {1, "padaria", "11.222.333/0001-81", "  ", "RUA A"}, ie, obrigatorio},
        {"endereco_termina_em_letra", {1, "padaria", "11.222.333/0001-81", "123", "RUA DAS FLORES"}, dados,
         obrigatorios},
        {"sem_bairro", {1, "padaria", "11.222.333/0001-81", "123", "RUA DAS FLORES, 12", ""}, dados, obrigatorios},
        {"sem_uf", {1, "padaria", "11.222.333/0001-81", "123", "RUA DAS FLORES, 12", "CENTRO", " "}, dados,
         obrigatorios},
        {"sem_cidade", {1, "padaria", "11.222.333/0001-81", "123", "RUA DAS FLORES, 12", "CENTRO", "SP", ""}, dados,
         obrigatorios},
        {"endereco_termina_no_numero", {1, "padaria", "11.222.333/0001-81", "123", "RUA DAS FLORES 12"}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM EMPRESAS");
        cenario::empresa(c.empresa);
        ScriptedInteraction roteiro;
        // Only a failing firm brings the message and then the search. For the last case nothing is
        // queued, as the firm is accepted without any dialog.
        if (!c.mensagem.isEmpty()) {
            roteiro.expect(Icon::Critical, c.titulo, c.mensagem, Button::Ok);
            // No firm shown after the checks: the firm search, left without a choice.
            roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
                EXPECT_EQ(d->windowTitle(), "PESQUISA DE EMPRESAS");
                // Cleared so that a choice left from an earlier search cannot be taken for a firm.
                core::RESULTADO_PESQUISA_AVANCADA().clear();
                return int(QDialog::Rejected);
            });
        }
        ASSERT_NE(abre(), nullptr);
        roteiro.verifyDone();
        // The name is stored as "padaria" and shown in capitals. A refused firm leaves the three
        // labels empty, so only the bars remain.
        EXPECT_EQ(emitente(), c.mensagem.isEmpty() ? "PADARIA|11.222.333/0001-81|123" : "||");
        principal.reset();
    }
}

TEST_F(FormChamados, F1ComEmpresaMostradaPesquisaELimpaOFormulario)
{
    empresa({1, "Primeira", "11.111.111/0001-11", "111"});
    empresa({2, "Segunda", "22.222.222/0001-22", "222"});
    // The note makes firm 2 the one shown at the opening, so choosing firm 1 later is a visible
    // change.
    cenario::nota(2, 1);
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    EXPECT_EQ(emitente(), "SEGUNDA|22.222.222/0001-22|222");
    // Filled only to show that changing the firm clears the call that was being typed.
    digita("TXTCODIGO", "15");
    digita("TXTCODIGOCLIENTE", "4");
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "PESQUISA DE EMPRESAS");
        core::RESULTADO_PESQUISA_AVANCADA() = "1";
        return int(QDialog::Accepted);
    });
    tecla(Qt::Key_F1);
    roteiro.verifyDone();
    EXPECT_EQ(emitente(), "PRIMEIRA|11.111.111/0001-11|111");
    EXPECT_EQ(texto("TXTCODIGO"), "");
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "");
    EXPECT_EQ(QApplication::focusWidget(), w("TXTCODIGO"));
    // The label alone would not prove the change: the code the form holds must follow the chosen
    // firm too.
    EXPECT_EQ(form().codigoEmpresa(), "1");
}

// ---- Load -------------------------------------------------------------------------

TEST_F(FormChamados, CargaMontaListasEContadores)
{
    empresa({1, "Primeira", "11.111.111/0001-11", "111"});
    empresa({2, "Segunda", "22.222.222/0001-22", "222"});
    // Makes firm 2 the current one. The calls of firm 1 below then show which figures count one
    // firm and which count all of them.
    cenario::nota(2, 1);
    // An empty last field is an active operator and "I" an inactive one, so PEDRO must stay out of
    // the lists until the inactive ones are asked for.
    cenario::operador(8, "JOSE", "USU", "");
    cenario::operador(9, "PEDRO", "USU", "I");
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'VISITA', 'N'), (2, 'ERRO', 'S')");
    // Only the status "E" takes a channel out of the list; NULL and an empty text both keep it in.
    cx().executa("INSERT INTO CANAL_ATENDIMENTO (CANAL_ATEND_COD, CANAL_ATEND_DESCRICAO, CANAL_ATEND_STATUS) "
                 "VALUES ('1', 'TELEFONE', NULL), ('2', 'FAX', 'E'), ('3', 'E-MAIL', '')");
    cenario::cliente(1, "CLIENTE UM");
    // Run between the two inserts on purpose: it has no condition, so it changes customer 1 only
    // because customer 2 does not exist yet. The list of cities needs two different ones.
    cx().executa("UPDATE CLIENTES SET CLICID = 'CAMPINAS'");
    cenario::cliente(2, "CLIENTE DOIS");
    // Today is 20/05/2024. Firm 2: opened today and open, opened today and
    // closed, closed today, forecast today (two, one of them closed).
    cx().executa(
        "INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO, CH_STATUS, CH_DATAABERTURA, CH_DATAFECHAMENTO, CH_DATAPREVISAO) VALUES "
        "('2', 1, 'A', '2024-05-20', NULL, '2024-05-25'),"
        "('2', 2, 'F', '2024-05-20', '2024-05-20', '2024-05-20'),"
        "('2', 3, 'F', '2024-05-01', '2024-05-20', '2024-05-10'),"
        "('2', 4, 'A', '2024-05-02', NULL, '2024-05-20'),"
        "('2', 5, 'A', '2024-05-19', NULL, '2024-05-20'),"
        "('2', 6, 'I', '2024-05-20', NULL, '2024-05-20'),"
        "('1', 1, 'A', '2024-05-20', NULL, '2024-05-20'),"
        "('1', 222, 'A', '2024-05-20', NULL, '2024-05-20')");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    // Firm 2 only. Opened today and still "A": call 1. Closed today: calls 2 and 3. Forecast for
    // today and still "A": calls 4 and 5. Call 6 has the status "I" and enters none of the three.
    EXPECT_EQ(rotulo("lblSomaChamados"), "Abertos: 1 Fechados: 2 Venc: 2");
    // This total covers all firms and any date: calls 1, 4 and 5 of firm 2 plus the two of firm 1,
    // all with the status "A".
    EXPECT_EQ(rotulo("LBLCHAMADOABERTO"), "TEM UM TOTAL DE 5 ABERTOS!");
    const auto itens = [](const QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        // Only the contents are compared here; the sort hides the order of the combo.
        l.sort();
        return l;
    };
    for (const char* lista : {"CMBFUNCIONARIO", "cmbTecnico", "CMBTECNICOFECHAMENTO", "cmbatendenteconsulta",
                              "cmbtecnicoconsulta", "cmblocalizacaoconsulta"})
        EXPECT_EQ(itens(w<QComboBox>(lista)), (QStringList {"JOSE", "MARIA"})) << lista;
    EXPECT_EQ(itens(w<QComboBox>("CMBTIPOCHAMADA")), (QStringList {"ERRO", "VISITA"}));
    EXPECT_EQ(itens(w<QComboBox>("cmbdescr")), (QStringList {"ERRO", "VISITA"}));
    EXPECT_EQ(itens(w<QComboBox>("cmbCanalAtendimento")), (QStringList {"E-MAIL", "TELEFONE"}));
    EXPECT_EQ(itens(w<QComboBox>("CMBCIDADES")), (QStringList {"CAMPINAS", "SAO PAULO"}));
    // Inactive operators replace the active ones in the search tab's lists.
    w<QCheckBox>("chkInativos")->click();
    EXPECT_EQ(itens(w<QComboBox>("cmbatendenteconsulta")), QStringList {"PEDRO"});
    // The box changes the lists of the search tab only, so a new call can still be given to an
    // active operator.
    EXPECT_EQ(itens(w<QComboBox>("CMBFUNCIONARIO")), (QStringList {"JOSE", "MARIA"}));

    EXPECT_EQ(texto("TXTDATA"), "20/05/2024");
    EXPECT_EQ(texto("TXTDTFECHAMENTO"), "20/05/2024");
    EXPECT_EQ(texto("TXTDATAFECHAMENTO"), "20/05/2024");
    EXPECT_TRUE(w<QRadioButton>("OPTABERTA")->isChecked());
    EXPECT_EQ(cenario::titulosDaGrade(w<core::Grade>("GRIDCONSULTA")),
              (QStringList {QStringLiteral("CÓDIGO"), "CLIENTE", "ABERTURA", QStringLiteral("PREVISÃO"), "FECHAMENTO", "TIPO", QStringLiteral("OBSERVAÇÃO"),
                            "FUNC. ATEND.", QStringLiteral("FUNC. TÉCNICO."), "FUNC. LOCAL", "STATUS", "URGENTE"}));
    // The caption and one empty row, as no search has been made yet.
    EXPECT_EQ(w<core::Grade>("GRIDCONSULTA")->Rows(), 2);
    EXPECT_EQ(cenario::titulosDaGrade(w<core::Grade>("GRIDHISTORICO")),
              (QStringList {QStringLiteral("CÓDIGO"), "DATA", "FUNC. ABERTURA", QStringLiteral("OCORRÊNCIA"), "STATUS", "FUNC. FECHAMENTO"}));
    EXPECT_EQ(cenario::titulosDaGrade(w<core::Grade>("GRIDPRODUTOS")),
              (QStringList {"ITEM", "CODIGO", "DESCRICAO", "VALOR", "QTD", "TOTAL", "FORNECEDOR"}));
    // JOSE comes before MARIA although his number is higher, so the rows follow the name and not
    // the code.
    EXPECT_EQ(cenario::linhasDaGrade(w<core::Grade>("GRIDTECNICOS")),
              (QStringList {QStringLiteral("8|JOSE|NÃO|"), QStringLiteral("7|MARIA|NÃO|")}));
    // The print list's call box holds as many characters as the longest call code.
    EXPECT_EQ(w<QLineEdit>("txtchamadoimp")->maxLength(), 3);
}

TEST_F(FormChamados, TecnicoVeFechamentoEDadosVazios)
{
    empresa({1});
    // Changed before the opening, because the form sets up its frames from the level while it
    // loads.
    cx().executa("UPDATE SENHA_ABERTURA SET STATUS = 'TEC' WHERE SHNROPER = 7");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    EXPECT_EQ(form().nivelOperador(), "TEC");
    // isHidden() and not isVisible(): a frame on a tab that is not in front is not visible, even
    // when the form never hid it.
    EXPECT_FALSE(w("Frame4")->isHidden());
    EXPECT_FALSE(w("Frame2")->isHidden());
    EXPECT_TRUE(w("Frame5")->isHidden());
    EXPECT_TRUE(w("Frame8")->isHidden());
    // An attendant sees all four.
    principal.reset();
    // The menu window was dropped first, so the second opening reads the new level instead of
    // meeting the form already set up for TEC.
    cx().executa("UPDATE SENHA_ABERTURA SET STATUS = 'USU' WHERE SHNROPER = 7");
    ASSERT_NE(abre(), nullptr);
    for (const char* frame : {"Frame4", "Frame5", "Frame2", "Frame8"})
        EXPECT_FALSE(w(frame)->isHidden()) << frame;
}

TEST_F(FormChamados, FiltrosDeDeslocamentoEPlantaoSoParaOCnpjConfigurado)
{
    empresa({1});
    struct Caso {
        const char* nome;
        std::optional<QString> cnpj;
        bool habilitados;
    };
    // The order matters. A value written to the installation settings is not removed between
    // cases, so the case without one has to come first.
    const Caso casos[] = {{"sem_configuracao", std::nullopt, false},
                          {"outro_cnpj", "99.999.999/0001-99", false},
                          {"cnpj_da_empresa", "11.222.333/0001-81", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.cnpj)
            platform::Instalacao::setValor("CNPJ_FILTROS_CHAMADOS", *c.cnpj);
        ScriptedInteraction roteiro;
        ASSERT_NE(abre(), nullptr);
        EXPECT_EQ(w<QCheckBox>("chkPlantao2")->isEnabled(), c.habilitados);
        // "ABERTOS" leaves the trip filter off; "FECHADOS" offers it to that firm only.
        EXPECT_FALSE(w<QCheckBox>("chkdeslocamento")->isEnabled());
        // Queued for the change of tab, which runs the search at once and finds no call.
        roteiro.expect(Icon::Critical, QStringLiteral("ATENÇÃO"),
                       QStringLiteral("NÃO FOI ENCONTRADO NENHUM REGISTRO PARA ESTA PESQUISA"), Button::Ok);
        aba(2);
        roteiro.verifyDone();
        auto* fechados = w<QRadioButton>("OPTFECHADAS");
        // Clicked near the left edge, at half height, because a radio button reacts only over its
        // mark and text. The middle of a wide control can fall outside both.
        QTest::mouseClick(fechados, Qt::LeftButton, {}, QPoint(6, fechados->height() / 2));
        EXPECT_EQ(w<QCheckBox>("chkdeslocamento")->isEnabled(), c.habilitados);
        EXPECT_EQ(w<QCheckBox>("chkPlantao2")->isEnabled(), c.habilitados);
        principal.reset();
    }
}

// ---- Keys -------------------------------------------------------------------------

TEST_F(FormChamados, F4NaPrimeiraAbaEONovoChamado)
{
    empresa({1});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    // Every field the clearing must reach gets a value different from its initial one, so that an
    // untouched field would show up in the checks.
    digita("TXTCODIGO", "12");
    digita("TXTCODIGOCLIENTE", "3");
    digita("TXTNOMECLIENTE", "ana");
    digita("txtosinterna", "OS-9");
    w<QPlainTextEdit>("TXTOBSERVACAO")->setPlainText("NAO LIGA");
    w<QCheckBox>("chkUrgente")->setChecked(true);
    w<QCheckBox>("chkPlantao")->setChecked(true);
    w<core::MascaraEdit>("TXTDTFECHAMENTO")->setText("01/01/2020");
    // Typed as "ana": the name box turns letters into capitals during typing.
    EXPECT_EQ(texto("TXTNOMECLIENTE"), "ANA");
    // A firm is shown: after clearing, the customer search opens.
    const auto semEscolha = [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "PESQUISA DE CLIENTES");
        // An empty result and Rejected mean no customer was chosen, so the boxes checked
        // afterwards show the clearing alone.
        core::RESULTADO_PESQUISA_AVANCADA().clear();
        return int(QDialog::Rejected);
    };
    roteiro.expectModal("FrmPesquisaAvancada2", semEscolha);
    tecla(Qt::Key_F4, "TXTNOMECLIENTE");
    roteiro.verifyDone();
    for (const char* caixa : {"TXTCODIGO", "TXTCODIGOCLIENTE", "TXTNOMECLIENTE", "txtosinterna"})
        EXPECT_EQ(texto(caixa), "") << caixa;
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "");
    EXPECT_FALSE(w<QCheckBox>("chkUrgente")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("chkPlantao")->isChecked());
    // The closing date is not left empty like the other boxes: it goes back to today.
    EXPECT_EQ(texto("TXTDTFECHAMENTO"), "20/05/2024");
    // "Novo" itself does the same.
    digita("TXTCODIGO", "12");
    roteiro.expectModal("FrmPesquisaAvancada2", semEscolha);
    clica("cmdnovo");
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTCODIGO"), "");
}

TEST_F(FormChamados, F4NaConsultaPesquisaClientesComInativosEF2SemEles)
{
    empresa({1});
    // One customer of each kind: active, inactive and excluded. The excluded one must appear in
    // neither search, and the inactive one only in the search opened from the consultation tab.
    cenario::cliente(1, "CLIENTE ATIVO");
    cenario::cliente(2, "CLIENTE INATIVO", "S");
    cenario::cliente(3, "CLIENTE EXCLUIDO", "N", "I");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    // Entering the search tab searches: this firm has no call.
    roteiro.expect(Icon::Critical, QStringLiteral("ATENÇÃO"),
                   QStringLiteral("NÃO FOI ENCONTRADO NENHUM REGISTRO PARA ESTA PESQUISA"), Button::Ok);
    aba(2);
    roteiro.verifyDone();
    QStringList nomes;
    // Customers are searched in FrmPesquisaAvancada2, while firms are searched in
    // FrmPesquisaAvancada, so the expected name also tells which search the key opened.
    roteiro.expectModal("FrmPesquisaAvancada2", pesquisaDeClientes(&nomes, "2"));
    tecla(Qt::Key_F4, "txtpesquisatexto");
    roteiro.verifyDone();
    EXPECT_EQ(nomes, (QStringList {"CLIENTE ATIVO", "CLIENTE INATIVO"}));
    // The choice goes to the boxes of the tab in front. An inactive customer is accepted here
    // because old calls can be his.
    EXPECT_EQ(texto("TXTCODIGOCLIENTE3"), "2");
    EXPECT_EQ(texto("TXTNOMECLIENTE3"), "CLIENTE INATIVO");
    EXPECT_EQ(texto("TXTCODIGO"), "") << "the first tab's call is left alone";

    aba(0);
    // The handler appends, so without this the names of the first search would still be in the
    // list.
    nomes.clear();
    roteiro.expectModal("FrmPesquisaAvancada2", pesquisaDeClientes(&nomes, "1"));
    // The chosen customer is loaded into the call: he has no calls yet.
    roteiro.expect(Icon::Critical, QStringLiteral("ATENÇÃO"), QStringLiteral("NENHUM HISTÓRICO ENCONTRADO PARA ESTE CLIENTE"),
                   Button::Ok);
    tecla(Qt::Key_F2);
    roteiro.verifyDone();
    EXPECT_EQ(nomes, QStringList {"CLIENTE ATIVO"});
    EXPECT_EQ(texto("TXTCODIGOCLIENTE"), "1");
    EXPECT_EQ(texto("TXTNOMECLIENTE"), "CLIENTE ATIVO");
    EXPECT_EQ(QApplication::focusWidget(), w("TXTCODIGOCLIENTE"));
}

TEST_F(FormChamados, EscFechaOFormulario)
{
    empresa({1});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    tecla(Qt::Key_Escape);
    // Passes whether closing only hides the form or also destroys it, which is why the pointer is
    // tested before it is used.
    EXPECT_FALSE(m_form && m_form->isVisible());
}

TEST_F(FormChamados, F6AbreAsPerguntasDeAjudaPeloPortao)
{
    empresa({1});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    // Granted after the helpdesk form is already open, so the right to the help form is looked up
    // when the key is pressed and not during the load.
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('AJUDA', '7', 2, 'FRMAJUDA', 'S')");
    roteiro.expectModal("FrmAjuda");
    tecla(Qt::Key_F6);
    roteiro.verifyDone();
}

// ---- Field rules ------------------------------------------------------------------

TEST_F(FormChamados, AtendenteELocalizacaoSoAceitamUmItemDaLista)
{
    empresa({1});
    cenario::operador(8, "JOSE");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    struct Caso {
        const char* digitado;
        QString fica;
    };
    // The typed text must equal an item in full and in the same case: "JOS" is not completed to
    // JOSE, and "jose" is not accepted for it.
    const Caso casos[] = {{"JOSE", "JOSE"}, {"JOS", ""}, {"jose", ""}, {"ANTONIO", ""}};
    for (const char* lista : {"CMBFUNCIONARIO", "cmbTecnico"})
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(lista) + " " + c.digitado);
            auto* combo = w<QComboBox>(lista);
            combo->setFocus();
            // The accepted JOSE of the first case is still in the box, so it has to go before the
            // next text is typed.
            combo->lineEdit()->clear();
            QTest::keyClicks(combo, c.digitado);
            // Moving the focus away is what starts the check; until then the box keeps whatever
            // was typed.
            w("txtosinterna")->setFocus();
            EXPECT_EQ(combo->currentText(), c.fica);
            // The index is checked along with the text, since an editable combo can show a name
            // while no item is selected. A refused text must leave -1.
            EXPECT_EQ(combo->currentIndex(), c.fica.isEmpty() ? -1 : combo->findText(c.fica));
        }
}

TEST_F(FormChamados, DataDeAberturaInvalidaVoltaParaHoje)
{
    empresa({1});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    auto* data = w<core::MascaraEdit>("TXTDATA");
    // Has the right shape for the date box, but February has no day 31, so only a calendar check
    // can refuse it.
    data->setText("31/02/2024");
    roteiro.expect(Icon::Critical, QStringLiteral("ATENÇÃO"), QStringLiteral("DATA DE ENTRADA INVÁLIDA, VERIFIQUE"), Button::Ok);
    // The check runs when the box receives the focus, so the message is queued before this call.
    data->setFocus();
    roteiro.verifyDone();
    // The date falls back to today instead of an empty box, and the focus stays on the field so it
    // can be typed again.
    EXPECT_EQ(data->text(), "20/05/2024");
    EXPECT_EQ(QApplication::focusWidget(), data);
}

TEST_F(FormChamados, CamposDaPrimeiraAbaPintamComFocoMenosAOsInterna)
{
    empresa({1});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    auto* nome = w("TXTNOMECLIENTE");
    nome->setFocus();
    // With the focus the box has a green background and black text; without it the two colours
    // change places, as the checks after the next setFocus() show.
    EXPECT_EQ(core::corFundoDoCampo(nome), 0x00FF00);
    EXPECT_EQ(core::corTextoDoCampo(nome), 0);
    auto* os = w("txtosinterna");
    // Read before the box gets the focus, as its rule is to keep whatever background it had.
    const int fundoOs = core::corFundoDoCampo(os);
    os->setFocus();
    EXPECT_EQ(core::corFundoDoCampo(nome), 0);
    EXPECT_EQ(core::corTextoDoCampo(nome), 0x00FF00);
    EXPECT_EQ(core::corFundoDoCampo(os), fundoOs);
}

} // namespace
