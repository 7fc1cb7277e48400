// The keys of the stock entry window opened from the menu, pressed on its
// controls: Esc in its steps, F12 with the imported notes browser, the entry
// keys, the history keys and the import keys with their refusals, the product
// register pre-filled from a note's item, and what the key preview leaves to
// the focused control.
#include "cenarioxml.h"

#include "stock/xml_import/frmpesqxml.h"

#include "core/sessao.h"
#include "products/frmprodutos.h"
#include "widgets/frmpesquisaavancada.h"

#include <QApplication>

using namespace cenarioxml;

namespace {

using testsupport::ScriptedInteraction;

const QString ATENCAO = QStringLiteral("Atenção");
const QString RECUSA = QStringLiteral("Operação não permitida");
const QString SAIR = QStringLiteral("Deseja sair do Acerto de Estoque?");
const QString CANCELA_IMPORTACAO = QStringLiteral("Deseja cancelar a importação dessa NF-e?");
const QString AVISO_PRODUTO = QStringLiteral("O cadastro de produto virá com dados da Nota Fiscal Eletrônica.\r\n"
                                             "Favor conferir VALOR DE CUSTO e CÓDIGO antes de finalizar.");
const QString TITULO_AVISO_PRODUTO = QStringLiteral("Produtos da Nota Fiscal Eletronica");
const QString FANTASIA = QStringLiteral("FANTASIA DA NOTA");

// Counts the presses of a key that reach a control (after the window's key
// preview has had them).
struct Sonda : QObject {
    int teclas = 0;
    int alvo;
    explicit Sonda(int tecla) : alvo(tecla) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == alvo)
            ++teclas;
        return false;
    }
};

struct Teclas : cenarioxml::Itens {
    Teclas()
    {
        banco().executa("UPDATE FORNECEDORES SET FORFAN = ? WHERE FORCOD = ?", {FANTASIA, CODIGO_FORNECEDOR});
        banco().executa("UPDATE CONFIGURA SET CONF_COD_EMPRESA = '2'");
        banco().executa("DELETE FROM SENHA_ABERTURA WHERE SHCOD = 7");
        banco().executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNOM) VALUES (7, 'OPERADOR SETE')");
        // The forms the keys open, allowed to the operator.
        banco().executa("DELETE FROM FRM_AUTORIZADOS WHERE MOD_ID IN (3, 4) OR MODULO IN ('FRMPRODUTOS', "
                        "'FRMCONTAS')");
        banco().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES "
                        "('CADASTROS DE PRODUTOS', ?, 3, 'FRMPRODUTOS', 'S'), ('Contas a Pagar', ?, 4, 'FRMCONTAS', "
                        "'S')",
                        {core::sessao().NRO_OPERADOR, core::sessao().NRO_OPERADOR});
        platform::fixaAgora(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    }
    ~Teclas() override { platform::fixaAgora(std::nullopt); }

    // A key pressed on the control that has the focus (the window itself
    // when none of its controls has it).
    QWidget* alvo() const
    {
        QWidget* f = QApplication::focusWidget();
        return f && f->window() == frm ? f : frm;
    }
    void tecla(Qt::Key k) { QTest::keyClick(alvo(), k); }
    // A key whose prompts the script answers; all of them asked.
    void tecla(Qt::Key k, ScriptedInteraction& r)
    {
        tecla(k);
        r.verifyDone();
    }
    void aba(int i) { w<QTabWidget>("SSTab1")->setCurrentIndex(i); }
    bool aberta() const { return frm->isVisible(); }
    // A search dialog answered with this code ("" leaves it without a choice).
    static void pesquisa(ScriptedInteraction& r, const QString& codigo)
    {
        r.expectModal("FrmPesquisaAvancada", [codigo](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(codigo.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        });
    }
    // The line of the import grid of this supplier's item code.
    int linhaDoItem(const QString& cprod) const
    {
        for (int l = 1; l < g()->Rows(); ++l)
            if (core::CelulaPorTitulo(g(), l, "CÓD. PROD. FORN.") == cprod)
                return l;
        ADD_FAILURE() << cprod.toStdString();
        return 0;
    }
    void clicaLinha(int l)
    {
        const QModelIndex i = g()->model()->index(l - g()->FixedRows(), 1);
        g()->scrollTo(i);
        QTest::mouseClick(g()->viewport(), Qt::LeftButton, {}, g()->visualRect(i).center());
    }
    // The three-item note imported on tab 2 (a file changed so when given).
    void importaNota(const QString& arquivo = {})
    {
        aba(2);
        importaBem(arquivo.isEmpty() ? notaTeste("nfe_proc_tres_itens.xml") : arquivo);
        ASSERT_EQ(g()->Rows(), 4);
    }
    // The link frame opened by F7 on the line of this item.
    void vinculaPorF7(const QString& cprod)
    {
        clicaLinha(linhaDoItem(cprod));
        tecla(Qt::Key_F7);
        ASSERT_TRUE(quadroAberto());
        ASSERT_EQ(rotulo("LBLnfeCodProdFor"), cprod);
    }
    void poeCopiaAcerto()
    {
        banco().executa("INSERT INTO ACERTO_ESTOQUE_TEMP (TERMINAL_TEMP, OBS_TEMP, NUM_NOTA_TEMP) VALUES (?, '', '77')",
                        {TERMINAL});
    }
    static void semPerguntas() {}
};

// The register of products as F8 opens it: its boxes read while it is shown.
struct CadastroVisto {
    QString codigo, ean, descricao, data, unidade, custo, fornecedor, ncm;
    bool operator==(const CadastroVisto&) const = default;
};
std::ostream& operator<<(std::ostream& o, const CadastroVisto& c)
{
    return o << '{' << c.codigo.toStdString() << ", " << c.ean.toStdString() << ", " << c.descricao.toStdString()
             << ", " << c.data.toStdString() << ", " << c.unidade.toStdString() << ", " << c.custo.toStdString()
             << ", " << c.fornecedor.toStdString() << ", " << c.ncm.toStdString() << '}';
}
void cadastroVisto(ScriptedInteraction& r, CadastroVisto& visto)
{
    r.expectModal("FrmProdutos", [&visto](QDialog* d) {
        return testsupport::trabalhaNoFormulario<products::FrmProdutos>(d, [&visto](products::FrmProdutos& f) {
            const auto t = [&f](const char* nome) { return f.findChild<QLineEdit*>(nome)->text(); };
            const auto c = [&f](const char* nome) { return f.findChild<QComboBox*>(nome)->currentText(); };
            visto = {t("TXTCODPRO"), t("TXTEAN"), t("TXTDSCPRO"), t("mskDtCad"), c("CMBUNIDADE"),
                     t("TXTPCUSTO"), c("CMBFORNECEDORES"), t("txtncm")};
        });
    });
}

// ---------------------------------------------------------------- labels

TEST_F(Teclas, RotulosDasTeclas)
{
    naTela([&] {
        QStringList textos;
        for (const QLabel* l : frm->findChildren<QLabel*>())
            textos << l->text();
        for (const QGroupBox* q : frm->findChildren<QGroupBox*>())
            textos << q->title();
        const std::pair<const char*, int> rotulos[] = {
            {"F3 - Pesquisa Produto", 2},
            {"F4 - Pesquisa Fornecedor", 2},
            {"F5 - Pesquisa Operador", 1},
            {"F5 - Embalagem/Unitário", 1},
            {"F6 - Cadastro de Fornecedores | F7 - Vincula produto | F8 - Cadastro de produtos | F9 - Contas a pagar "
             "| F12 - Consulta de XML",
             1},
            {"F6 - Cadastro de Fornecedores | F8 -Cadastro de produtos", 1},
            {"F6 - Cadastro de Fornecedores | F7 - Vincula produto  | F8 -Cadastro de produtos | F12 - Consulta de XML",
             1},
            {"F1 - Pesquisa de Emitente", 1},
            {"F3 - Pesquisa de produtos | F5 - Embalagem/Unitário", 1},
            {"Esc - Fecha consulta", 1},
        };
        for (const auto& [rotulo, vezes] : rotulos)
            EXPECT_EQ(textos.count(QString::fromUtf8(rotulo)), vezes) << rotulo;
    });
}

// ---------------------------------------------------------------- Esc

// The comparison frame, then the link frame, then the import question (Yes)
// and the leaving question (No): the window stays with the import copy gone
// and the entry copy kept; a last Esc answered Yes closes it.
TEST_F(Teclas, EscEmQuatroPassos)
{
    naTela([&] {
        importaNota();
        poeCopiaAcerto();
        ASSERT_GT(copias(TERMINAL).second, 0);
        // 1.
        testsupport::duploClique(*g(), linhaDoItem("11002"), 1);
        ASSERT_TRUE(w<QGroupBox>("FraProduto")->isVisible());
        ASSERT_EQ(rotulo("LblMCodF"), "11002");
        {
            ScriptedInteraction r;
            tecla(Qt::Key_Escape, r);
        }
        EXPECT_TRUE(w<QGroupBox>("FraProduto")->isHidden());
        EXPECT_EQ(rotulo("LblMCodF"), "");
        EXPECT_TRUE(aberta());
        // 2.
        vinculaPorF7("11001");
        const int linha = linhaDoItem("11001");
        ASSERT_EQ(g()->TextMatrix(linha, 0), "X");
        {
            ScriptedInteraction r;
            tecla(Qt::Key_Escape, r);
        }
        EXPECT_FALSE(quadroAberto());
        EXPECT_EQ(g()->TextMatrix(linha, 0), "");
        EXPECT_EQ(g()->Rows(), 4);
        EXPECT_TRUE(aberta());
        // 3 and 4.
        {
            ScriptedInteraction r;
            r.expect(Icon::Question, "Cancelar", CANCELA_IMPORTACAO, Button::Yes, Button::No);
            r.expect(Icon::Question, "Sair", SAIR, Button::No, Button::No);
            tecla(Qt::Key_Escape, r);
        }
        EXPECT_TRUE(aberta());
        EXPECT_EQ(copias(TERMINAL), std::make_pair(1, 0));
        EXPECT_EQ(estado(), (Estado {"", false, true, false, false, ""}));
        EXPECT_EQ(g()->Rows(), 1);
        // No import any more: only the leaving question.
        {
            ScriptedInteraction r;
            r.expect(Icon::Question, "Sair", SAIR, Button::Yes, Button::No);
            tecla(Qt::Key_Escape, r);
        }
        EXPECT_FALSE(aberta());
    });
    EXPECT_EQ(copias(TERMINAL), std::make_pair(0, 0));
}

// No to cancelling the import ends there: no leaving question, the import
// and its copy stay.
TEST_F(Teclas, EscComImportacaoRespondidoNao)
{
    naTela([&] {
        importaNota();
        const auto antes = copias(TERMINAL);
        ScriptedInteraction r;
        r.expect(Icon::Question, "Cancelar", CANCELA_IMPORTACAO, Button::No, Button::No);
        tecla(Qt::Key_Escape, r);
        EXPECT_TRUE(aberta());
        EXPECT_EQ(copias(TERMINAL), antes);
        EXPECT_EQ(g()->Rows(), 4);
        EXPECT_TRUE(w<QLineEdit>("TxtImpNumNota")->isReadOnly());
    });
}

// Leaving by Esc on each tab: No keeps the window; Yes goes through the
// window's own closing rule, whose No keeps the entry and its copy.
TEST_F(Teclas, EscSairPelaRegraDeFechamento)
{
    const struct {
        const char* caso;
        int aba;
        bool itens;
        Button sair;
        std::optional<Button> acerto;   // the closing rule's question
        bool fechou;
        std::pair<int, int> copiasDepois;
    } casos[] = {
        {"No on the entry tab", 0, false, Button::No, std::nullopt, false, {1, 0}},
        {"Yes on the history tab", 1, false, Button::Yes, std::nullopt, true, {0, 0}},
        {"Yes, then No to the entry in progress", 0, true, Button::Yes, Button::No, false, {1, 0}},
        {"Yes, then Yes to the entry in progress", 0, true, Button::Yes, Button::Yes, true, {0, 0}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        naTela([&] {
            poeCopiaAcerto();
            if (c.itens)
                poeItens({"P1"});
            aba(c.aba);
            ScriptedInteraction r;
            r.expect(Icon::Question, "Sair", SAIR, c.sair, Button::No);
            if (c.acerto)
                r.expect(Icon::Question, ATENCAO, SAIR_ACERTO, *c.acerto, Button::No);
            tecla(Qt::Key_Escape, r);
            EXPECT_EQ(aberta(), !c.fechou);
            EXPECT_EQ(copias(TERMINAL), c.copiasDepois);
        });
    }
}

// ---------------------------------------------------------------- entry keys

TEST_F(Teclas, F2CicloDasOperacoes)
{
    naTela([&] {
        const auto marcada = [&] {
            for (const char* o : {"optSubtrair", "optSoma", "optSubstituir"})
                if (w<QRadioButton>(o)->isChecked())
                    return QString(o);
            return QString();
        };
        foca("txtCod");
        tecla(Qt::Key_F2);
        EXPECT_EQ(marcada(), "optSubtrair");
        tecla(Qt::Key_F2);
        EXPECT_EQ(marcada(), "optSoma");
        EXPECT_TRUE(w("txtNota")->isEnabled());
        tecla(Qt::Key_F2);
        EXPECT_EQ(marcada(), "optSubstituir");
        EXPECT_EQ(focado(), w("txtQtd"));
        EXPECT_FALSE(w("txtForn")->isEnabled());
        tecla(Qt::Key_F2);
        EXPECT_EQ(marcada(), "optSubtrair");
        EXPECT_TRUE(w("txtForn")->isEnabled());
    });
}

// F3 loads the product picked; a search left without a choice empties the
// code and runs Enter on it, which asks for a code.
TEST_F(Teclas, F3PesquisaProduto)
{
    naTela([&] {
        foca("txtCod");
        {
            ScriptedInteraction r;
            pesquisa(r, "P1");
            tecla(Qt::Key_F3, r);
        }
        EXPECT_EQ(texto("txtCod"), "P1");
        EXPECT_EQ(texto("lblDsc"), "PRODUTO UM");
        {
            ScriptedInteraction r;
            pesquisa(r, "");
            r.expect(Icon::Information, "ATENÇÃO", "DIGITE UM CODIGO OU PESQUISE UM PRODUTO", Button::Ok);
            tecla(Qt::Key_F3, r);
        }
        EXPECT_EQ(texto("txtCod"), "");
        EXPECT_EQ(focado(), w("txtCod"));
    });
}

// F4: refused with "Alteração" (the supplier box disabled), the search with
// "Saída"; nothing chosen leaves the supplier empty.
TEST_F(Teclas, F4PesquisaFornecedor)
{
    naTela([&] {
        marca("optSubstituir");
        {
            ScriptedInteraction r;
            r.expect(Icon::Information, ATENCAO, "Esse tipo de operação não permite a consulta de fornecedor.",
                     Button::Ok);
            tecla(Qt::Key_F4, r);
        }
        marca("optSubtrair");
        {
            ScriptedInteraction r;
            pesquisa(r, CODIGO_FORNECEDOR);
            tecla(Qt::Key_F4, r);
        }
        EXPECT_EQ(texto("txtForn"), CODIGO_FORNECEDOR);
        EXPECT_EQ(texto("lblForn"), NOME_FORNECEDOR);
        {
            ScriptedInteraction r;
            pesquisa(r, "");
            tecla(Qt::Key_F4, r);
        }
        EXPECT_EQ(texto("txtForn"), "");
        EXPECT_EQ(texto("lblForn"), "");
    });
}

TEST_F(Teclas, F5EmbalagemEUnitario)
{
    naTela([&] {
        marca("optSoma");
        tecla(Qt::Key_F5);
        EXPECT_TRUE(w<QRadioButton>("OptEmb")->isChecked());
        EXPECT_TRUE(w<QGroupBox>("FraPacote")->isVisible());
        EXPECT_FALSE(w("txtQtd")->isEnabled());
        tecla(Qt::Key_F5);
        EXPECT_TRUE(w<QRadioButton>("OptUnid")->isChecked());
        EXPECT_TRUE(w<QGroupBox>("FraPacote")->isHidden());
        EXPECT_TRUE(w("txtQtd")->isEnabled());
    });
}

// Locked entry fields: F2 to F5 are taken and do nothing (no search, no
// message, the operation and the package choice unchanged).
TEST_F(Teclas, EntradaTravadaIgnoraTeclas)
{
    naTela([&] {
        marca("optSoma");
        frm->DesabilitaCamposAcerto();
        QWidget* campo = alvo();
        Sonda sonda(0);
        campo->installEventFilter(&sonda);
        ScriptedInteraction r;
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5}) {
            sonda.alvo = k;
            QTest::keyClick(campo, k);
            EXPECT_EQ(sonda.teclas, 0) << k;
        }
        r.verifyDone();
        EXPECT_TRUE(w<QRadioButton>("optSoma")->isChecked());
        EXPECT_TRUE(w<QRadioButton>("OptUnid")->isChecked());
        campo->removeEventFilter(&sonda);
    });
}

// F6, F8 and F9 open their registers on the entry and history tabs, even
// with the entry fields locked.
TEST_F(Teclas, RegistrosPelasTeclas)
{
    const std::pair<Qt::Key, const char*> teclas[] = {
        {Qt::Key_F6, "FrmCadForn"}, {Qt::Key_F8, "FrmProdutos"}, {Qt::Key_F9, "FrmContas"}};
    naTela([&] {
        for (int a : {0, 1}) {
            aba(a);
            if (a == 0)
                frm->DesabilitaCamposAcerto();
            for (const auto& [k, form] : teclas) {
                SCOPED_TRACE(std::string(form) + " on tab " + std::to_string(a));
                ScriptedInteraction r;
                r.expectModal(form);
                tecla(k, r);
                EXPECT_TRUE(aberta());
            }
        }
    });
}

// F8 with the product register already open closes this window on the entry
// and history tabs; on the import tab it says so and nothing closes.
TEST_F(Teclas, F8ComCadastroAberto)
{
    products::FrmProdutos cadastro;
    cadastro.show();
    for (int a : {0, 1}) {
        SCOPED_TRACE(a);
        naTela([&] {
            aba(a);
            ScriptedInteraction r;
            tecla(Qt::Key_F8, r);
            EXPECT_FALSE(aberta());
        });
    }
    naTela([&] {
        importaNota();
        vinculaPorF7("11001");
        ScriptedInteraction r;
        r.expect(Icon::Critical, ATENCAO, "Cadastro de produtos já se encontra aberto, verifique.", Button::Ok);
        tecla(Qt::Key_F8, r);
        EXPECT_TRUE(aberta());
        EXPECT_EQ(cadastro.findChild<QLineEdit*>("TXTDSCPRO")->text(), "");
    });
}

// F1 saves once (a key the control ignores travels up its parents, and the
// preview must not save again), and the control gets the key; F2 does not
// reach it.
TEST_F(Teclas, TeclasQueChegamAoCampo)
{
    naTela([&] {
        foca("txtQtd");
        Sonda f1(Qt::Key_F1), f2(Qt::Key_F2);
        w("txtQtd")->installEventFilter(&f1);
        w("txtQtd")->installEventFilter(&f2);
        {
            ScriptedInteraction r;
            r.expect(Icon::Information, platform::programTitle(), "Não existem produtos lançados, verifque !",
                     Button::Ok);
            tecla(Qt::Key_F1, r);
        }
        tecla(Qt::Key_F2);
        EXPECT_EQ(f1.teclas, 1);
        EXPECT_EQ(f2.teclas, 0);
        w("txtQtd")->removeEventFilter(&f1);
        w("txtQtd")->removeEventFilter(&f2);
    });
}

// ---------------------------------------------------------------- history keys

TEST_F(Teclas, PesquisasDoHistorico)
{
    naTela([&] {
        aba(1);
        foca("Text1");
        {
            ScriptedInteraction r;
            pesquisa(r, "7");
            tecla(Qt::Key_F5, r);
        }
        EXPECT_EQ(texto("txtoper"), "7");
        EXPECT_NE(focado(), w("txtoper"));
        EXPECT_EQ(texto("lbloper"), "OPERADOR SETE");
        {
            ScriptedInteraction r;
            pesquisa(r, "P1");
            tecla(Qt::Key_F3, r);
        }
        EXPECT_EQ(texto("txtprod"), "P1");
        EXPECT_EQ(texto("lblprod"), "PRODUTO UM");
        {
            ScriptedInteraction r;
            pesquisa(r, CODIGO_FORNECEDOR);
            tecla(Qt::Key_F4, r);
        }
        EXPECT_EQ(texto("Text2"), CODIGO_FORNECEDOR);
        EXPECT_EQ(texto("Label19"), NOME_FORNECEDOR);
        // Nothing chosen: each filter and its name emptied.
        for (Qt::Key k : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5}) {
            ScriptedInteraction r;
            pesquisa(r, "");
            tecla(k, r);
        }
        for (const char* c : {"txtprod", "lblprod", "Text2", "Label19", "txtoper", "lbloper"})
            EXPECT_EQ(texto(c), "") << c;
    });
}

// ---------------------------------------------------------------- import keys

// Before a note: F6 and F8 refused, F3 refused and handed to the control, F7
// doing nothing and handed on; F1 opening the firm search.
TEST_F(Teclas, ImportacaoSemNota)
{
    naTela([&] {
        aba(2);
        foca("TxtImpNumNota");
        Sonda sonda(0);
        w("TxtImpNumNota")->installEventFilter(&sonda);
        const struct {
            Qt::Key k;
            const char* texto;   // the refusal, or none
            int chegou;
        } casos[] = {
            {Qt::Key_F6, "Selecione uma NF-e ", 0},
            {Qt::Key_F8, "Selecione uma NF-e", 0},
            {Qt::Key_F3, "Não é permitida pesquisa de produto antes de clicar na tabela", 1},
            {Qt::Key_F7, nullptr, 1},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.k);
            sonda.alvo = c.k;
            sonda.teclas = 0;
            ScriptedInteraction r;
            if (c.texto)
                r.expect(Icon::Information, RECUSA, c.texto, Button::Ok);
            tecla(c.k, r);
            EXPECT_EQ(sonda.teclas, c.chegou);
        }
        w("TxtImpNumNota")->removeEventFilter(&sonda);
        ASSERT_EQ(texto("lblEmitenteNome"), FIRMA);
        {
            ScriptedInteraction r;
            pesquisa(r, "1");
            tecla(Qt::Key_F1, r);
        }
        EXPECT_EQ(texto("lblEmitenteNome"), "MERCADO PRIMEIRO");
        EXPECT_EQ(texto("lblEmitenteCnpj"), "11.222.333/0001-81");
        EXPECT_EQ(texto("lblEmitenteIE"), "111");
        {
            ScriptedInteraction r;
            pesquisa(r, "");
            tecla(Qt::Key_F1, r);
        }
        for (const char* c : {"lblEmitenteNome", "lblEmitenteCnpj", "lblEmitenteIE"})
            EXPECT_EQ(texto(c), " ") << c;
        // F9 is "Importar Nota": its file choice.
        {
            ScriptedInteraction r;
            r.expectFile(std::nullopt);
            tecla(Qt::Key_F9, r);
        }
    });
}

// F7 opens the link frame on the line last clicked; F3 there searches the own
// product; F5 switches package and unit; F6 opens the supplier register.
TEST_F(Teclas, ImportacaoComItens)
{
    naTela([&] {
        importaNota();
        vinculaPorF7("11002");
        EXPECT_EQ(focado(), w("TXTnfeCodTovin"));
        tecla(Qt::Key_F5);
        EXPECT_TRUE(w<QRadioButton>("OptEmbalgem")->isChecked());
        EXPECT_FALSE(w<QGroupBox>("FraEmbalagem")->isHidden());
        EXPECT_EQ(texto("TxtImpCodPct"), "11002");
        EXPECT_EQ(texto("TxtImpPct"), "10");
        tecla(Qt::Key_F5);
        EXPECT_TRUE(w<QRadioButton>("OptUnidade")->isChecked());
        EXPECT_TRUE(w<QGroupBox>("FraEmbalagem")->isHidden());
        EXPECT_EQ(texto("TxtNfeQtd"), "10");
        {
            ScriptedInteraction r;
            pesquisa(r, "P2");
            tecla(Qt::Key_F3, r);
        }
        EXPECT_EQ(texto("TXTnfeCodTovin"), "P2");
        EXPECT_EQ(rotulo("LBLnfeDescTovin"), "PRODUTO DOIS");
        // F7 on another line: the open link is cancelled first.
        clicaLinha(linhaDoItem("11003"));
        tecla(Qt::Key_F7);
        EXPECT_EQ(rotulo("LBLnfeCodProdFor"), "11003");
        EXPECT_EQ(g()->TextMatrix(linhaDoItem("11002"), 0), "");
        {
            ScriptedInteraction r;
            r.expectModal("FrmCadForn");
            tecla(Qt::Key_F6, r);
        }
    });
}

// F8 with the link frame open: the register filled from the item's nodes,
// the EAN as its code or, for an item without one ("SEM GTIN"), the first
// free code from 1; the notice before the register.
TEST_F(Teclas, F8CadastroDoItemDaNota)
{
    banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME) VALUES ('1', 'UM'), ('2', 'DOIS'), ('4', 'QUATRO')");
    const QString nota = notaItens({{1, "<cEAN>SEM GTIN", "<cEAN>7890000000017"},
                                    {1, "<uCom>UN", "<uCom>CX"},
                                    {1, "<vUnCom>50", "<vUnCom>12.5"},
                                    {2, "<NCM>64011000", "<NCM>6401.10-00"}});
    const struct {
        const char* cprod;
        CadastroVisto esperado;
    } casos[] = {
        {"11001", {"7890000000017", "7890000000017", "UM PRODUTO TESTE QUALQUER", "15/12/2026", "CX", "12,5", FANTASIA,
                   "64011000"}},
        // ' * \ of the note: the node rows keep ´ for the apostrophe, the
        // cleaning of the register drops it.
        {"11002", {"3", "", "CAIXA DAGUA 500L AB", "15/12/2026", "UN", "50", FANTASIA, "64011000"}},
    };
    naTela([&] {
        importaNota(nota);
        for (const auto& c : casos) {
            SCOPED_TRACE(c.cprod);
            vinculaPorF7(c.cprod);
            CadastroVisto visto;
            ScriptedInteraction r;
            r.expect(Icon::Information, TITULO_AVISO_PRODUTO, AVISO_PRODUTO, Button::Ok);
            cadastroVisto(r, visto);
            tecla(Qt::Key_F8, r);
            EXPECT_EQ(visto, c.esperado);
            EXPECT_TRUE(aberta());
        }
    });
}

// F8 without the link frame opens the register empty; an item whose node is
// not among this terminal's node rows says so and opens it empty too (never
// from another item).
TEST_F(Teclas, F8SemItemNaNota)
{
    naTela([&] {
        importaNota();
        {
            CadastroVisto visto;
            ScriptedInteraction r;
            cadastroVisto(r, visto);
            tecla(Qt::Key_F8, r);
            EXPECT_EQ(visto.descricao, "");
            EXPECT_EQ(visto.ean, "");
        }
        vinculaPorF7("11002");
        banco().executa("DELETE FROM IMPORTA_NFE_TEMP WHERE INFET_TERMINAL = ? AND INFET_TextoNo = '11002'",
                        {TERMINAL.toUpper()});
        CadastroVisto visto;
        ScriptedInteraction r;
        r.expect(Icon::Information, ATENCAO, "Item não encontrado na nota importada.", Button::Ok);
        cadastroVisto(r, visto);
        tecla(Qt::Key_F8, r);
        EXPECT_EQ(visto.descricao, "");
        EXPECT_EQ(visto.ean, "");
        EXPECT_EQ(visto.fornecedor, "");
    });
}

// ---------------------------------------------------------------- F12

struct TeclaF12 : Teclas {
    static inline const QString CHAVE_ENTRADA = QStringLiteral("NFe43181206929383000163550010000003211000010301");
    TeclaF12()
    {
        nota(CHAVE_ENTRADA, "321", "");
        banco().executa("INSERT INTO IMPORTA_PRODUTOS_NFE (INFPROD_PROD_CODIGO, INFPROD_IDNOTA, INFPROD_cPROD, "
                        "INFPROD_FORCNPJ, INFPROD_ATUAL, INFPROD_ITEM, INFPROD_CFOP, INFPROD_ICMSCST, INFPROD_qCom, "
                        "INFPROD_vUnCom, INFPROD_vProd, INFPROD_NCM, INFPROD_ICMSpICMS) VALUES ('P1', ?, 'F1', ?, "
                        "'2026-12-01 08:00:00', '1', '5102', '0', '3', '10', '30', '64011000', 18)",
                        {CHAVE_ENTRADA, CNPJ_NOTA});
    }
    static void nota(const QString& chave, const QString& numero, const QString& caminho)
    {
        banco().executa("INSERT INTO IMPORTA_NFE (INFE_IDNOTA, INFE_idenNF, INFE_emitCNPJ, INFE_destCNPJ, INFE_import, "
                        "INFE_idedEmi, INFE_totvProd, INFE_totvNF, INFE_CaminhoArquivo) VALUES (?, ?, ?, "
                        "'58716523000119', 'N', '2026-12-01', 30, 30, ?)",
                        {chave, numero, CNPJ_NOTA, caminho});
    }
    // The browser shown, the note of this number made current and the key pressed.
    static void navegador(ScriptedInteraction& r, const QString& numero, Qt::Key k)
    {
        r.expectModal("FrmPesqXml", [numero, k](QDialog* d) {
            return testsupport::trabalhaNoFormulario<stock::xml_import::FrmPesqXml>(
                d, [&](stock::xml_import::FrmPesqXml& f) {
                    for (int l = 1; l < f.gridNotas->Rows(); ++l)
                        if (core::CelulaPorTitulo(f.gridNotas, l, "Numero NF") == numero) {
                            const QModelIndex i = f.gridNotas->model()->index(l - 1, 0);
                            QTest::mouseClick(f.gridNotas->viewport(), Qt::LeftButton, {},
                                              f.gridNotas->visualRect(i).center());
                        }
                    ASSERT_EQ(core::CelulaPorTitulo(f.gridNotas, f.gridNotas->Row(), "Numero NF"), numero);
                    QTest::keyClick(f.gridNotas, k);
                });
        });
    }
};

// A note picked to enter: written into the combo whole, loaded on tab 0.
TEST_F(TeclaF12, EscolhaParaDarEntrada)
{
    naTela([&] {
        aba(2);
        ScriptedInteraction r;
        navegador(r, "321", Qt::Key_F8);
        tecla(Qt::Key_F12, r);
        EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 0);
        EXPECT_EQ(texto("txtNota"), "321");
        EXPECT_EQ(texto("txtForn"), CODIGO_FORNECEDOR);
        EXPECT_EQ(texto("lblForn"), NOME_FORNECEDOR);
        EXPECT_EQ(texto("TXTCHAVE"), CHAVE_ENTRADA.mid(3));
        ASSERT_EQ(grade()->Rows(), 3);
        EXPECT_EQ(frm->Celula(1, "Cod."), "P1");
        EXPECT_EQ(copias(TERMINAL).first, 1);
    });
}

// A note picked to be imported again: its file imported without the question
// of a note already imported; a later import of the same file asks it again.
TEST_F(TeclaF12, EscolhaParaImportarDeNovo)
{
    const QString arquivo = notaCom({});
    nota(CHAVE, "26", arquivo);
    naTela([&] {
        aba(2);
        {
            ScriptedInteraction r;
            navegador(r, "26", Qt::Key_F9);
            tecla(Qt::Key_F12, r);
        }
        EXPECT_EQ(estado(), (Estado {CHAVE, true, false, true, false, arquivo}));
        EXPECT_EQ(g()->Rows(), 4);
        {
            ScriptedInteraction r;
            r.expect(Icon::Question, ATENCAO, "Deseja cancelar a importação da nota?", Button::Yes, Button::No);
            clicaCom("BtnCancelarnota", r);
        }
        importa(arquivo, [](ScriptedInteraction& r) {
            r.expect(Icon::Question, ATENCAO,
                     "Nota fiscal já vinculada ao sistema.\r\nDeseja lançá-la novamente?\r\nLembrando que os dados da "
                     "nota lançados anteriormente serão alterados",
                     Button::No, Button::No);
        });
        EXPECT_EQ(g()->Rows(), 1);
    });
}

// The browser closed without a pick changes nothing, also after an earlier
// import; a key pressed in the browser does not reach the window below.
TEST_F(TeclaF12, SemEscolha)
{
    naTela([&] {
        importaNota();
        const Estado antes = estado();
        const auto copiasAntes = copias(TERMINAL);
        ScriptedInteraction r;
        r.expectModal("FrmPesqXml", [](QDialog* d) {
            return testsupport::trabalhaNoFormulario<stock::xml_import::FrmPesqXml>(
                d, [](stock::xml_import::FrmPesqXml& f) {
                    QTest::keyClick(f.gridNotas, Qt::Key_F6);
                    QTest::keyClick(f.gridNotas, Qt::Key_F12);
                });
        });
        tecla(Qt::Key_F12, r);
        EXPECT_EQ(estado(), antes);
        EXPECT_EQ(g()->Rows(), 4);
        EXPECT_EQ(copias(TERMINAL), copiasAntes);
        EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 2);
        EXPECT_EQ(texto("txtNota"), "");
    });
}

} // namespace
