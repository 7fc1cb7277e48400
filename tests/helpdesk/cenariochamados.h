/*
 * Prepares the database, session and clock for tests of the helpdesk form and drives the form as
 * an operator would. Free functions insert rows and read tables or grids back as text, so a test
 * can compare whole lines. The fixture's constructor empties the tables, signs in operator 7 and
 * grants the rights; a test then adds its rows, scripts the dialogs it expects and calls abre. The
 * helpers that click, type, choose or drop files work on the form abre found, so they come after
 * it.
 */
#pragma once

// The helpdesk form as the operator opens it from the main window's menu
// "Novo Chamado": modeless, through the rights gate, on the test database.
#include "helpdesk/frmchamados.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/impressao.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace cenario {

// Every helper here uses the general connection, so the fixture must have connected it before the
// first call.
inline core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The moment the fixture fixes as the program's clock, which keeps dates in the tests constant. It
// falls ten days after the default opening date of a Chamado.
inline const QDateTime AGORA(QDate(2024, 5, 20), QTime(9, 30, 0));

// The ten buttons the operator's rights decide, by their names in capitals.
inline const QList<std::pair<const char*, const char*>> PROTEGIDOS {
    {"CMDNOVO", "Novo"},          {"CMDSALVAR", "Salvar"},         {"CMDEXCLUI", "Excluir"},
    {"CMDHISTORICO", "Histórico"}, {"CMDFINALIZAR", "Finalizar"}, {"COMMAND3", "Consultar (F5)"},
    {"COMMAND1", "Imprimir"},     {"CMDNOVOOCORRENCIA", "Novo"},   {"CMDSALVAROCORRENCIA", "Salvar"},
    {"CMDEXCLUIROCORRENCIA", "Excluir"}};

// The operator's right to the form and to its protected buttons but negado.
inline void concede(const char* negado = "")
{
    // Can be called again to change the rights, since the old rows are deleted before the new ones
    // go in. For example, concede("CMDSALVAR") writes flag N for that button and S for the other
    // nine; the default empty name matches no button, so all ten get S.
    QList<testsupport::Direito> direitos;
    for (const auto& [controle, caption] : PROTEGIDOS)
        direitos.append({controle, QByteArray(controle) == negado ? "N" : "S", caption});
    // The rights go to whoever is in the session, so NRO_OPERADOR must be set before this runs.
    const QString operador = core::sessao().NRO_OPERADOR;
    cx().executa("DELETE FROM IT_AUTORIZADOS WHERE MOD_OPER = ?", {operador});
    cx().executa("DELETE FROM FRM_AUTORIZADOS WHERE MOD_OPER = ?", {operador});
    // MOD_ID 1 here is the same number as ID_MOD in the button rows below; the two must stay equal
    // for the buttons to belong to this form.
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('CHAMADOS', ?, 1, 'FRMCHAMADOS', 'S')",
                 {operador});
    for (const testsupport::Direito& d : direitos)
        cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                     "VALUES (?, 1, ?, ?, ?, 'CAPTION')",
                     {operador, QString::fromUtf8(d.controle), QString::fromUtf8(d.flag),
                      QString::fromUtf8(d.caption)});
}

// Only codigo lacks a default, so empresa({2}) inserts company 2 with the remaining fields as
// below.
struct Empresa {
    int codigo;
    QString nome = "padaria estrela";
    QString cnpj = "11.222.333/0001-81";
    QString ie = "123456";
    QString endereco = "RUA DAS FLORES, 120";
    QString bairro = "CENTRO";
    QString uf = "SP";
    QString cidade = "SAO PAULO";
};

inline void empresa(const Empresa& e)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {e.codigo, e.nome, e.cnpj, e.ie, e.endereco, e.bairro, e.uf, e.cidade});
}

inline void nota(int emitente, int numero)
{
    // The issuer comes first in the parameters but last in the statement, hence the swapped
    // values. The series is fixed at 1.
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE) VALUES (1, ?, ?)",
                 {numero, emitente});
}

inline void operador(int numero, const QString& nome, const QString& nivel = "USU", const QString& situacao = "A")
{
    // One number fills both SHCOD and SHNROPER, so a test can't tell the two columns apart through
    // this helper.
    cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, STATUS, SHSTATUS) VALUES (?, ?, ?, ?, ?)",
                 {numero, numero, nome, nivel, situacao});
}

inline void cliente(int codigo, const QString& nome, const QString& inativo = "N", const QString& situacao = "A")
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIINAT, CLISTATUS, CLICID) VALUES (?, ?, ?, ?, 'SAO PAULO')",
                 {codigo, nome, inativo, situacao});
}

// A call row; the columns a test does not name stay as the table's defaults.
struct Chamado {
    // The defaults point at company 1 and client 1, but chamado inserts only the call; a test that
    // needs those rows adds them with empresa and cliente.
    int empresa = 1;
    int codigo = 1;
    int cliente = 1;
    QString situacao = "A";
    QString abertura = "2024-05-10";
    QString previsao;             // '' is the zero date
    QString atendente = "MARIA";
    QString localizacao = "MARIA";
    QString tecnico;
    QString tipo = "SUPORTE";
    QString subtipo;
    QString canal;
    QString relato = "NAO IMPRIME";
    QString laudo;
    QString fechamento;
    QString urgente = "N";
    QString plantao = "N";
    QString osInterna;
    QString nomeCliente = "CLIENTE UM";
    QString cidade = "SAO PAULO";
    QString telefone = "1133334444";
};

inline void chamado(const Chamado& c)
{
    // Dates not given are the zero date, as the program writes an unset date.
    const auto nulo = [](const QString& t) { return t.isEmpty() ? QStringLiteral("0000-00-00") : t; };
    // Only the forecast and closing dates pass through nulo. A default Chamado is therefore stored
    // with opening 2024-05-10 and 0000-00-00 in the other two.
    cx().executa("INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO, CH_CODIGOCLIENTE, CH_STATUS, CH_DATAABERTURA, "
                 "CH_DATAPREVISAO, CH_ATENDENTE, CH_LOCALIZACAO, CH_TECNICO, CH_TIPOCHAMADA, CH_TIPOSUBCHAMADA, "
                 "CH_CANAL_ATENDIMENTO, CH_RELATOCLIENTE, CH_LAUDOTECNICO, CH_DATAFECHAMENTO, CH_URGENTE, CH_PLANTAO, "
                 "CH_OSINTERNA, CH_NOMECLIENTE, CH_CIDADECLIENTE, CH_TELEFONECLIENTE) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {QString::number(c.empresa), c.codigo, c.cliente, c.situacao, c.abertura, nulo(c.previsao), c.atendente,
                  c.localizacao, c.tecnico, c.tipo, c.subtipo, c.canal, c.relato, c.laudo, nulo(c.fechamento), c.urgente,
                  c.plantao, c.osInterna, c.nomeCliente, c.cidade, c.telefone});
}

inline void produto(const QString& codigo, const QString& nome, const QString& preco, const QString& fornecedores = "")
{
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_FORNECEDORES, PROD_STATUS) "
                 "VALUES (?, ?, ?, ?, 'C')",
                 {codigo, nome, preco, fornecedores});
}

inline QString valor(const QString& sql, const QVariantList& valores = {})
{
    const core::Registros r = cx().consulta(sql, valores);
    // The marker keeps a missing row apart from a row whose first field is empty.
    return r.eof() ? QStringLiteral("<sem linha>") : r.texto(0);
}

// Every row of a query, its fields joined by "|".
inline QStringList linhas(const QString& sql)
{
    QStringList l;
    for (core::Registros r = cx().consulta(sql); !r.eof(); r.proximo()) {
        QStringList campos;
        // NULL is spelled out so that it differs from empty text: a row of 1, NULL and '' reads
        // "1|NULL|".
        for (int c = 0; c < r.colunas(); ++c)
            campos << (r.campo(c).isNull() ? QStringLiteral("NULL") : r.texto(c));
        l << campos.join('|');
    }
    return l;
}

// The data rows of a grid, from the top, cells joined by "|".
inline QStringList linhasDaGrade(const core::Grade* g)
{
    QStringList l;
    // Starts below the fixed rows and leaves out the grid's last row, whatever it holds. With one
    // fixed row and Rows() of 4, rows 1 and 2 are returned.
    for (int r = g->FixedRows(); r < g->Rows() - 1; ++r) {
        QStringList celulas;
        for (int c = 0; c < g->Cols(); ++c)
            celulas << g->TextMatrix(r, c);
        l << celulas.join('|');
    }
    return l;
}

inline QStringList titulosDaGrade(const core::Grade* g)
{
    QStringList l;
    for (int c = 0; c < g->Cols(); ++c)
        l << g->TextMatrix(0, c);
    return l;
}

// Base of the form's tests. amb is declared first and so destroyed last, after the windows that
// may use its folder.
struct Chamados : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> principal;
    // The fixture doesn't own the form. QPointer turns null when the form is destroyed, so no
    // stale address is left behind.
    QPointer<helpdesk::FRMCHAMADOS> m_form;

    Chamados()
    {
        programa::LigaPrograma();
        // Has to come before the deletions and inserts below, which go through the general
        // connection.
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is shared between tests, so rows left by an earlier one are removed
        // here. A table that a new test fills must join this list.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "CHAMADOS", "CLIENTES", "SENHA_ABERTURA",
                              "CAD_OCORRENCIA", "CAD_OCORRENCIA_TIPO", "CANAL_ATENDIMENTO", "FRM_AUTORIZADOS",
                              "IT_AUTORIZADOS", "PRODUTOS_CHAMADO", "ARQUIVOS_CHAMADO", "PRODUTOS", "SISTEMAS",
                              "SISTEMAS_CLIENTES", "SISTEMAS_CLIENTES_MODULOS", "MODULOS", "FUNCIONARIOS"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        // Set before concede, which reads it. The number matches the SENHA_ABERTURA row added
        // below, and MARIA is also the default attendant of a Chamado.
        core::sessao().NRO_OPERADOR = "7";
        platform::fixaAgora(AGORA);
        operador(7, "MARIA");
        concede();
    }
    ~Chamados() override
    {
        // The main window goes first, while the clock is still fixed; the clock is then released
        // so that later tests don't inherit AGORA.
        principal.reset();
        platform::fixaAgora(std::nullopt);
    }

    // Opens the form from the menu entry; the caller scripts what its load shows.
    helpdesk::FRMCHAMADOS* abre()
    {
        // A second call destroys the previous main window before using the new one.
        principal.reset(core::criaFormulario(QStringLiteral("MDICadastros"), QStringLiteral("Korvanto")));
        auto* entrada = principal->findChild<QAction*>(QStringLiteral("CHAMADONOVO"));
        EXPECT_NE(entrada, nullptr);
        if (!entrada)
            return nullptr;
        // The form is modeless, so trigger returns with it open. Dialogs shown during the load
        // appear inside this call, which is why they must be scripted beforehand.
        entrada->trigger();
        // The menu action hands back no pointer, so the form is looked up among the visible
        // top-level windows by object name. If none appeared in a fresh test, m_form stays null
        // and so does the result.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == u"FRMCHAMADOS" && t->isVisible())
                m_form = qobject_cast<helpdesk::FRMCHAMADOS*>(t);
        if (m_form) {
            // Focus and keyboard handling depend on an active window, so the helpers that type
            // need this wait to have succeeded.
            QApplication::setActiveWindow(m_form);
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_form));
        }
        return m_form;
    }
    // Dereferences m_form, so it is valid only while a form opened by abre is alive.
    helpdesk::FRMCHAMADOS& form() { return *m_form; }
    template <class W = QWidget>
    W* w(const char* nome)
    {
        // Searches by object name and type together: a right name with the wrong W also gives
        // null. The expectation records the name but doesn't stop the test.
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    QString texto(const char* nome) { return w<QLineEdit>(nome)->text(); }
    QString rotulo(const char* nome) { return w<QLabel>(nome)->text(); }
    void clica(const char* botao) { testsupport::clica(form(), botao); }
    void tecla(int k, const char* onde = "TXTCODIGO") { QTest::keyClick(w(onde), Qt::Key(k)); }
    void digita(const char* caixa, const QString& t)
    {
        // Clearing is done in code, but the text is sent key by key so that the box's key handling
        // and validation run as they would for an operator.
        auto* c = w<QLineEdit>(caixa);
        c->setFocus();
        c->clear();
        QTest::keyClicks(c, t);
    }
    // The operator clicks the tab.
    void aba(int indice)
    {
        // Clicks the middle of the tab instead of setting the index, so a form that refuses the
        // change is caught by the check at the end.
        auto* abas = w<QTabWidget>("TABCHAMADOS");
        QTabBar* barra = abas->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(indice).center());
        EXPECT_EQ(abas->currentIndex(), indice);
    }
    static QString titulo() { return platform::programTitle(); }
    // The product search of F3, answered with a code.
    static void escolheProduto(testsupport::ScriptedInteraction& r, const QString& codigo)
    {
        // The answer travels in two parts, the global result and the Accepted return value. codigo
        // is captured by copy because the handler runs later, when the search opens, after this
        // function has returned.
        r.expectModal("FrmPesquisaAvancada", [codigo](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "PESQUISA DE PRODUTOS");
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(QDialog::Accepted);
        });
    }
    // One product added by F3 with its three boxes answered, confirmed, and no more.
    static void adiciona(testsupport::ScriptedInteraction& r, const QString& codigo, const QString& qtd, const QString& descricao,
                         const QString& total, const QString& confirmacao)
    {
        // Only queues the answers, in the order the form asks; the test sends F3 afterwards. The
        // order matters: search, quantity, description, total, confirmation, then No to another
        // item, which ends the sequence.
        escolheProduto(r, codigo);
        r.expectInput("Digite a quantidade do produto selecionado", qtd, QString("1"));
        r.expectInput("Digite a descricao do produto selecionado", descricao);
        r.expectInput("Digite o valor total do(s) produto(s) selecionado(s)", total);
        r.expect(platform::Icon::Question, "Atenção", confirmacao, platform::Button::Yes, platform::Button::No);
        r.expect(platform::Icon::Critical, "Atenção", "Deseja adicionar mais algum item ?", platform::Button::No, platform::Button::No);
    }
    // The operator picks an item of a list with the arrow keys.
    void escolhe(const char* lista, const QString& item)
    {
        auto* c = w<QComboBox>(lista);
        c->setFocus();
        // A missing item gives -1, and the assertion leaves the function before any key is sent.
        const int alvo = c->findText(item, Qt::MatchExactly);
        ASSERT_GE(alvo, 0) << lista << " " << item.toStdString();
        // Goes down or up according to where the list stands: from index 1 to 4, three Down
        // presses if each moves one item, and the second loop does nothing. The limit of 1000 ends
        // the loop when the list doesn't move, and the last check then reports it.
        for (int i = 0; i < 1000 && c->currentIndex() < alvo; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        for (int i = 0; i < 1000 && c->currentIndex() > alvo; ++i)
            QTest::keyClick(c, Qt::Key_Up);
        EXPECT_EQ(c->currentText(), item);
    }
    QListWidget* anexos() { return w<QListWidget>("lstFiles"); }
    QStringList entradas()
    {
        QStringList l;
        for (int i = 0; i < anexos()->count(); ++i)
            l << anexos()->item(i)->text();
        return l;
    }
    // Files dropped on the attachments list, as a file manager drops them.
    void solta(const QStringList& caminhos)
    {
        // Both events hold only a pointer to this data. sendEvent returns after the handlers have
        // run, so a local object lives long enough.
        QMimeData dados;
        QList<QUrl> urls;
        for (const QString& c : caminhos)
            urls << QUrl::fromLocalFile(c);
        dados.setUrls(urls);
        // An item view receives drag events on its viewport, not on the list widget itself.
        QWidget* alvo = anexos()->viewport();
        const QPoint ponto = alvo->rect().center();
        QDragEnterEvent entra(ponto, Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(alvo, &entra);
        // A real drag reaches the drop only if the entry was accepted, so this is checked before
        // the drop event is sent.
        EXPECT_TRUE(entra.isAccepted());
        QDropEvent solta(QPointF(ponto), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(alvo, &solta);
    }
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        // Files go under the temporary environment's root. The QFile closes on return, so the
        // bytes are written out by the time the caller passes the path to solta.
        const QString caminho = amb.raiz() + "/" + nome;
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
};

} // namespace cenario
