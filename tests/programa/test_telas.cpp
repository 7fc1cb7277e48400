// Every form the program registers fits a shop's screen: 1366 x 768 less a task
// bar. Each is created through the registry, as the program creates it, given
// what its caller hands it, and shown on a screen of that size; neither the size
// it asks for at least nor the size it opens with may pass the screen.
// On that screen the lists show their values whole, the small windows their
// titles and boxes, and no box goes without its caption.
#include "programa/ligacao.h"
#include "products/frmatualizacaoprecos.h"
#include "taxforms/frmconferetributacao.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int LarguraTela = 1366;
constexpr int AlturaTela = 768;
constexpr int AlturaUtil = 728;   // less a task bar

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// What a form's caller gives it before it is shown, for the forms that open on
// something.
using Preparo = std::function<void(QDialog* form)>;
const QHash<QString, Preparo>& preparos()
{
    static const QHash<QString, Preparo> p {
        // The slip control window searches as it opens: a slip of the firm
        // shown (firm 1, BOLETO2) due today, so the search finds it.
        {"FRMCONTROLEBOLETOS", [](QDialog*) {
             cx().executa("DELETE FROM BOLETO2");
             cx().executa("INSERT INTO BOLETO2 (id_pedido, data_vencimento, data_procesamento, valor) "
                          "VALUES (1, CURDATE(), CURDATE(), 10)");
         }},
        // The slip e-mailing needs the slip server's address, and lists the
        // slips of firm 1 due on day 20 of this month as it opens.
        {"FRMBOLETOS", [](QDialog*) {
             cx().executa("INSERT INTO CONFIGURA (CONF_IP_SERVIDOR_BOLETO) SELECT 'http://127.0.0.1:1/' FROM DUAL "
                          "WHERE NOT EXISTS (SELECT 1 FROM CONFIGURA)");
             cx().executa("UPDATE CONFIGURA SET CONF_IP_SERVIDOR_BOLETO = 'http://127.0.0.1:1/'");
             cx().executa("DELETE FROM BOLETO2");
             cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIEMAIL) SELECT 991, 'CLIENTE DO BOLETO', "
                          "'cliente@boleto.test' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM CLIENTES WHERE CLICOD = 991)");
             cx().executa("INSERT INTO BOLETO2 (id_pedido, id_sacado, sacado, data_vencimento, data_procesamento, valor) "
                          "VALUES (1, 991, '991 - CLIENTE DO BOLETO', DATE_FORMAT(CURDATE(), '%Y-%m-20'), CURDATE(), 10)");
         }},
        // After a stock entry, on the entry's items.
        {"FRMATUALIZACAOPRECOS", [](QDialog* form) {
             cx().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_FORN, ITR_PROD, ITR_CUSTO, ITR_VENDA, "
                          "ITR_ALT_VAL_PROD) VALUES (7, 1, 1, 'P1', 10, 15, 'N')");
             auto* f = dynamic_cast<products::FrmAtualizacaoPrecos*>(form);
             ASSERT_NE(f, nullptr);
             f->COD_ACERTO = "7";
         }},
        // From a note's item, on its product.
        // The quote list with a quote to list (an empty list says so at its load).
        {"FRMCONSULTAORCAMENTO", [](QDialog*) {
             cx().executa("DELETE FROM ORCAMENTO");
             cx().executa("INSERT INTO ORCAMENTO (ORC_COD, ORC_CLI, ORC_STATUS, ORC_TOTAL) VALUES ('1', '1', 'P', 10)");
         }},
        {"FRMCONFERETRIBUTACAO", [](QDialog* form) {
             cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, COD_EMP, PROD_CFOP, PROD_CFOPFORA, PROD_CST) "
                          "VALUES ('P1', '', '5.102', '6.102', '00 - Tributada integralmente')");
             auto* f = dynamic_cast<taxation::FrmConfereTributacao*>(form);
             ASSERT_NE(f, nullptr);
             f->PRODUTO_EXIBE_TRIBUTACAO = "P1";
             f->EMPRESA_EXIBE_TRIBUTACAO = "1";
             f->BASE_CALCULO_DICA = "1.000,00";
         }},
    };
    return p;
}

struct Telas : testing::Test {
    testsupport::AmbienteTemporario amb;

    void SetUp() override
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"PRODUTOS", "PRODUTOS_TRIBUTACAO", "ITEM_REQUISICAO", "NOTA_FISCAL_ELETRONICA"})
            cx().executa(QString("DELETE FROM ") + t);
        // An installation with its operator, so the login opens on its boxes.
        cx().executa("DELETE FROM SENHA_ABERTURA");
        cx().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNROPER, SHNOM, SENHA, STATUS, SHSTATUS) "
                     "VALUES (1, 1, 'OPERADOR', '', 'ADM', 'A')");
        // Its firm, which the note windows open on, and a product.
        cx().executa("DELETE FROM EMPRESAS");
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                     "EMP_REGIME, EMP_PADRAO_NFE) VALUES (1, 'PADARIA ESTRELA', '11.222.333/0001-81', '123456', "
                     "'RUA A, 10', 'CENTRO', 'SP', 'SAO PAULO', '3', 'S')");
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_PRECOVENDA, PROD_STATUS) "
                     "VALUES ('P1', 'PARAFUSO', 10, 15, 'C')");
    }
};

// The message a form shows as it opens whatever it is given (its text; the
// caption is the program's).
const QHash<QString, std::pair<platform::Icon, QString>>& avisosAoAbrir()
{
    // The online order list searches as it opens, with no start date yet; the
    // FTP exchange connects as it opens, with no server configured.
    static const QHash<QString, std::pair<platform::Icon, QString>> a {
        {"FRMPEDIDOSONLINE", {platform::Icon::None, QString::fromUtf8("Obrigatório campos de datas, verifique")}},
        {"FRMPEDONLINECONF", {platform::Icon::Warning, QString::fromUtf8("O servidor FTP não está configurado.")}},
        // The collection desk lists today's call returns as it opens: none here.
        {QString::fromUtf8("FRMCOBRANÇA"), {platform::Icon::Information, QString::fromUtf8("Não há Registro de Retorno de Ligação.")}}};
    return a;
}

TEST_F(Telas, CadaFormularioRegistradoCabeNaTela)
{
    // The screen this test runs on is the shop's (CTest gives it).
    const QSize tela = QGuiApplication::primaryScreen()->geometry().size();
    ASSERT_EQ(tela, QSize(LarguraTela, AlturaTela)) << "run with QT_QPA_PLATFORM=offscreen:configfile=tela_1366x768.json";

    const QStringList nomes = core::formulariosRegistrados();
    for (const char* largo : {"FRMCADASTROTRIBUTACAO", "FRMTRIBUTACAOEMTELA", "FRMPRODUTOS", "FRMCONFERETRIBUTACAO"})
        EXPECT_TRUE(nomes.contains(largo)) << largo;
    for (auto i = preparos().cbegin(); i != preparos().cend(); ++i)
        EXPECT_TRUE(nomes.contains(i.key())) << "a context for a form not registered: " << i.key().toStdString();
    for (const QString& nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        testsupport::ScriptedInteraction roteiro;
        std::unique_ptr<QDialog> form(core::criaFormulario(nome, nome));
        ASSERT_NE(form, nullptr);
        if (const auto p = preparos().constFind(nome); p != preparos().cend())
            (*p)(form.get());
        if (const auto a = avisosAoAbrir().constFind(nome); a != avisosAoAbrir().cend())
            roteiro.expect(a->first, testsupport::qualquer, a->second, platform::Button::Ok);
        form->show();
        QApplication::processEvents();
        const QSize minimo = form->minimumSizeHint();
        const QSize aberto = form->size();
        EXPECT_LE(minimo.width(), LarguraTela);
        EXPECT_LE(minimo.height(), AlturaUtil);
        EXPECT_LE(aberto.width(), LarguraTela);
        EXPECT_LE(aberto.height(), AlturaUtil);
        roteiro.verifyDone();
    }
}

// ---- Lists, small windows and captions ----------------------------------------

std::string s(const QString& t) { return t.toStdString(); }

template <class W = QWidget>
W* filho(const QWidget* pai, const char* nome)
{
    W* w = pai->findChild<W*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// What a grid cell needs to draw its text without cutting it: the text in the
// cell's font and, on each side, the focus frame's margin and 1 px.
int larguraNaCelula(const QTableWidget* g, const QTableWidgetItem* celula)
{
    const QVariant fonte = celula->data(Qt::FontRole);
    const QFontMetrics m(fonte.isValid() ? fonte.value<QFont>() : g->font());
    return m.horizontalAdvance(celula->text()) + 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
}

// What a caption of the grid needs: its text and the header's margin on each side.
int larguraNoTitulo(const QTableWidget* g, int coluna)
{
    const QTableWidgetItem* titulo = g->horizontalHeaderItem(coluna);
    const QVariant fonte = titulo->data(Qt::FontRole);
    const QFontMetrics m(fonte.isValid() ? fonte.value<QFont>() : g->horizontalHeader()->font());
    return m.horizontalAdvance(titulo->text()) + 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin);
}

int colunaDe(const QTableWidget* g, const QString& titulo)
{
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->horizontalHeaderItem(c) && g->horizontalHeaderItem(c)->text() == titulo)
            return c;
    ADD_FAILURE() << "no column " << s(titulo);
    return -1;
}

// The column under the caption shows the caption and every value whole; the
// values it holds, for the test to check it measured what it meant to.
QStringList confereColuna(const QTableWidget* g, const QString& titulo)
{
    SCOPED_TRACE(s(g->objectName() + " / " + titulo));
    const int c = colunaDe(g, titulo);
    if (c < 0)
        return {};
    EXPECT_GE(g->columnWidth(c), larguraNoTitulo(g, c)) << "the caption is cut";
    QStringList valores;
    for (int l = 0; l < g->rowCount(); ++l)
        if (const QTableWidgetItem* celula = g->item(l, c); celula && !celula->text().isEmpty()) {
            valores << celula->text();
            EXPECT_GE(g->columnWidth(c), larguraNaCelula(g, celula)) << "cut: " << s(celula->text());
        }
    return valores;
}

// A box shows the text whole: the text fits inside its frame and inner margins.
void mostraInteiro(QLineEdit* caixa, const QString& texto)
{
    const int moldura = caixa->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, caixa);
    QString mostrado = texto;
    if (caixa->echoMode() == QLineEdit::Password)
        mostrado.fill(QChar(caixa->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, caixa)));
    EXPECT_GE(caixa->width() - 2 * moldura - 2 * 2, caixa->fontMetrics().horizontalAdvance(mostrado))
        << s(caixa->objectName()) << " cuts " << s(texto);
}

// A window shows its title whole beside the title bar's icon and three buttons,
// each about two lines of text wide, and the title's margins.
void mostraTitulo(const QWidget* janela)
{
    const QFontMetrics m(QApplication::font());
    EXPECT_GE(janela->width(), m.horizontalAdvance(janela->windowTitle()) + 5 * 2 * m.height())
        << s(janela->objectName()) << " cuts its title " << s(janela->windowTitle());
}

struct Legibilidade : Telas {
    std::unique_ptr<QDialog> form;
    testsupport::ScriptedInteraction roteiro;

    QDialog& abre(const char* nome)
    {
        form.reset(core::criaFormulario(nome, nome));
        form->show();
        QApplication::processEvents();
        return *form;
    }
    void TearDown() override { form.reset(); }
};

TEST_F(Legibilidade, ListasDaJanelaDeNFeMostramNumeroSituacaoEChaveInteiros)
{
    const QString chave = "NFe" + QString("35260311222333000181550010000000011000000019");
    ASSERT_EQ(chave.size(), 47);
    for (const auto& [status, situacao, numero] :
         {std::tuple {"S", "AUTORIZADO", 1}, {"S", "INUTILIZADO", 2}, {"N", "SALVO", 3}})
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_SITUACAO, NFE_DTEMISS, NFE_NATUOPER, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_TOTALNOTA, "
                     "NFE_NOTA_IMPRESSA, NFE_CHAVEACESSO, NFE_ENVIO_EMAIL) "
                     "VALUES ('1', 1, ?, ?, ?, '2026-03-01 10:00:00', 'venda', 'C', '', 1234567.89, 'S', ?, 'N')",
                     {numero, QString(status), QString(situacao), chave});
    QDialog& nfe = abre("FrmNotaFiscalEletronica");
    // The transmission tab lists the issuer's notes.
    filho<QTabWidget>(&nfe, "SSTab2")->setCurrentIndex(2);
    QApplication::processEvents();

    auto* naoTransmitidas = filho<core::Grade>(&nfe, "gridNotas");
    auto* transmitidas = filho<core::Grade>(&nfe, "gridtransmitidas");
    ASSERT_TRUE(naoTransmitidas && transmitidas);
    EXPECT_EQ(confereColuna(naoTransmitidas, "CÓDIGO"), QStringList {"001000000003"});
    confereColuna(naoTransmitidas, "VAL. TOTAL");
    confereColuna(naoTransmitidas, "DT. EMISS");
    EXPECT_EQ(confereColuna(transmitidas, "CÓDIGO"), (QStringList {"001000000002", "001000000001"}));
    EXPECT_EQ(confereColuna(transmitidas, "SITUAÇÃO"), (QStringList {"INUTILIZADO", "AUTORIZADO"}));
    EXPECT_EQ(confereColuna(transmitidas, "CHAVE ACESSO"), (QStringList {chave, chave}));
    confereColuna(transmitidas, "VAL. TOTAL");
    confereColuna(transmitidas, "DT. EMISS");
}

TEST_F(Legibilidade, PesquisaDeProdutosMostraUnidadeEPrecoInteiros)
{
    cx().executa("UPDATE PRODUTOS SET PROD_UNIDADE = 'PCT', PROD_PRECOVENDA = 12345.67 WHERE PROD_CODIGO = 'P1'");
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        // The operator types part of the name; the list follows.
        QTest::keyClicks(filho<QLineEdit>(d, "TXTPESQ"), "PARA");
        auto* g = filho<core::Grade>(d, "GRID");
        EXPECT_EQ(confereColuna(g, "UNIDADE"), QStringList {"PCT"});
        EXPECT_EQ(confereColuna(g, "$VENDA"), QStringList {"12.345,67"});
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(core::PesquisaProdutoAtivo(), QString());
}

TEST_F(Legibilidade, EditorDeDireitosMostraSuasColunasInteiras)
{
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("DELETE FROM IT_AUTORIZADOS");
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES "
                 "('CADASTRO DE TRIBUTAÇÃO ICMS/PIS/COFINS/IPI/ISSQN', '12345', 98765, 'FRMCADASTROTRIBUTACAO', 'S')");
    cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) VALUES "
                 "('12345', 98765, 'CMDEXCLUIRCATEGORIA', 'S', 'EXCLUIR  TRIBUTAÇÃO DE TODAS AS EMPRESAS E FILIAIS', "
                 "'CAPTION')");
    cx().executa("UPDATE SENHA_ABERTURA SET SHCOD = 12345, SHNROPER = 12345");
    QDialog& direitos = abre("FrmPermissao");
    auto* g = filho<core::Grade>(&direitos, "GrdPerm");
    ASSERT_NE(g, nullptr);
    // It opens with its five columns side by side, none cut.
    for (const char* titulo : {"Operador", "ID", "Módulo", "S/N", "Operações"})
        confereColuna(g, QString::fromUtf8(titulo));
    int todas = 0;
    for (int c = 0; c < g->columnCount(); ++c)
        todas += g->columnWidth(c);
    EXPECT_GE(g->viewport()->width(), todas);

    // An operator and one of his forms, by the keys.
    QTest::keyClicks(filho<QLineEdit>(&direitos, "TxtCodFun"), "12345");
    QTest::keyClick(filho<QLineEdit>(&direitos, "TxtCodFun"), Qt::Key_Return);
    auto* forms = filho<QComboBox>(&direitos, "CmbForm");
    forms->setFocus();
    QTest::keyClick(forms, Qt::Key_Down);
    EXPECT_EQ(confereColuna(g, "Operador"), QStringList {"12345"});
    EXPECT_EQ(confereColuna(g, "ID"), QStringList {"98765"});
    EXPECT_EQ(confereColuna(g, "Módulo"), QStringList {"CADASTRO DE TRIBUTAÇÃO ICMS/PIS/COFINS/IPI/ISSQN"});
    EXPECT_EQ(confereColuna(g, "S/N"), QStringList {"S"});
    EXPECT_EQ(confereColuna(g, "Operações"), QStringList {"EXCLUIR  TRIBUTAÇÃO DE TODAS AS EMPRESAS E FILIAIS"});
}

TEST_F(Legibilidade, LoginMostraSeuTituloESuasCaixas)
{
    QDialog& login = abre("FrmLogin");
    EXPECT_TRUE(login.windowTitle().startsWith(" Korvanto - Versão ")) << s(login.windowTitle());
    mostraTitulo(&login);
    auto* operador = filho<QLineEdit>(&login, "txtShOp");
    // An operator number of five digits, a service word.
    mostraInteiro(operador, "99999");
    mostraInteiro(operador, "BRAVELK");
    mostraInteiro(filho<QLineEdit>(&login, "txtPass"), QString(16, u'x'));
    // An operator nobody registered, typed and left with Tab.
    QApplication::setActiveWindow(&login);
    operador->setFocus();
    QTest::keyClicks(operador, "777");
    QTest::keyClick(operador, Qt::Key_Tab);
    auto* nome = filho<QLabel>(&login, "txtoper");
    ASSERT_EQ(s(nome->text()), "NÃO CADASTRADO");
    EXPECT_GE(nome->width(), nome->fontMetrics().horizontalAdvance(nome->text()));
}

TEST_F(Legibilidade, AcertoDeNFeMostraSeuTituloESuaChaveDe44Digitos)
{
    for (const char* senha : {"frmsenhainvisivel", "FrmCaptSenha"}) {
        SCOPED_TRACE(senha);
        mostraTitulo(&abre(senha));
    }
    EXPECT_EQ(s(form->windowTitle()), "Entre com a Senha");
    QDialog& acerto = abre("FRMACERTANFE");
    EXPECT_EQ(s(acerto.windowTitle()), "ACERTO DE INFORMACAO DA NFE");
    mostraTitulo(&acerto);
    auto* chave = filho<QLineEdit>(&acerto, "txtchave");
    QTest::keyClicks(chave, "35260311222333000181550010000000011000000019");
    ASSERT_EQ(chave->text().size(), 44);
    mostraInteiro(chave, chave->text());
}

// The label nearest to the left of a box on its row: its caption, or an empty
// label standing where a caption should be.
QString rotuloAEsquerda(const QWidget* form, const QWidget* caixa)
{
    const QRect c(caixa->mapTo(form, QPoint()), caixa->size());
    const QLabel* melhor = nullptr;
    int x = -1;
    for (const QLabel* l : form->findChildren<QLabel*>()) {
        const QRect r(l->mapTo(form, QPoint()), l->size());
        if (!l->isVisible() || r.right() > c.left() || r.bottom() < c.top()
            || r.top() > c.bottom())
            continue;
        if (r.right() > x) {
            x = r.right();
            melhor = l;
        }
    }
    return melhor ? melhor->text() : QString();
}

TEST_F(Legibilidade, CadastroDeFuncionariosPoeCadaCaixaSobUmRotulo)
{
    QDialog& func = abre("FrmCadFunc");
    // The RG's complement beside the RG, the employer's name beside its code.
    for (const auto& [caixa, junto, rotulo] :
         {std::tuple {"txtRG1", "TxtRGFU", "RG"}, {"txtNEmpr", "txtCodEmpr", "Empresa"}}) {
        SCOPED_TRACE(caixa);
        auto* c = filho(&func, caixa);
        auto* j = filho(&func, junto);
        ASSERT_TRUE(c && j);
        EXPECT_EQ(s(rotuloAEsquerda(&func, c)), rotulo);
        EXPECT_EQ(s(rotuloAEsquerda(&func, j)), rotulo);
        EXPECT_LT(j->mapTo(&func, QPoint()).x(), c->mapTo(&func, QPoint()).x());
        EXPECT_EQ(j->mapTo(&func, QPoint()).y(), c->mapTo(&func, QPoint()).y());
    }
    // No box of the register lacks a caption.
    for (QLineEdit* c : func.findChildren<QLineEdit*>()) {
        if (c->isVisible() && !qobject_cast<QComboBox*>(c->parentWidget())) {
            EXPECT_FALSE(rotuloAEsquerda(&func, c).isEmpty()) << s(c->objectName());
        }
    }
}

} // namespace
