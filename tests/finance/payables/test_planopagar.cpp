// The bill descriptions and the recurring-bill plan, each opened from its
// menu entry (and the descriptions by F6 of the plan): their buttons and keys,
// and the tables read back from the server.
#include "janelapagar.h"

#include "finance/payables/frmcadcontas.h"
#include "finance/payables/frmcaddesccont.h"

using namespace janelapagar;
using finance::payables::FrmCadContas;
using finance::payables::FrmCadDescCont;

namespace {

// Title of the plan window's save and delete questions. Its field checks use "Aviso", and its
// follow-up questions and notices use ATENCAO.
const QString PROGRAMA = platform::programTitle();

QString descricoes()
{
    // Each description reads code:text:type. The code goes through a double to a whole number, so
    // it prints without decimals.
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT DSC_COD, DSC_DSC, DSC_TIPO FROM CAD_DESC ORDER BY DSC_COD"); !r.eof();
         r.proximo())
        l << QString::number(qlonglong(r.campo(0).toDouble())) + ":" + r.texto(1) + ":" + r.texto(2);
    return l.join(' ');
}

QString planos()
{
    QStringList l;
    // Ordered by PCM_CONTROLE rather than by code. A column without a value leaves an empty place
    // between commas, as in "8,2 - ARMAZEM SUL,,5".
    for (core::Registros r = cx().consulta("SELECT PCM_COD, PCM_EMP, PCM_OBS, PCM_FOR, PCM_DIA, PCM_DESC, PCM_VALOR "
                                           "FROM CAD_CONTAS ORDER BY PCM_CONTROLE");
         !r.eof(); r.proximo()) {
        QStringList c;
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        l << c.join(',');
    }
    return l.join(' ');
}

// The monthly bills, by code: description, supplier, note, value, parcel value.
QString mensais()
{
    QStringList l;
    // Ordered by CON_ID, which the test chooses when it calls mensal, so the expected text lists
    // the bills in the test's own numbering.
    for (core::Registros r = cx().consulta("SELECT CON_ID, CON_DESC, CON_CREDOR, CON_OBS, CON_VALOR, CON_VARPAC FROM "
                                           "CONTAS ORDER BY CON_ID");
         !r.eof(); r.proximo())
        l << QStringList {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4), r.texto(5)}.join(',');
    return l.join(' ');
}

// Adds a plan entry of firm 1 past the window's checks. The SQL takes the supplier before the day,
// the reverse of the parameters.
void plano(int codigo, const QString& descricao, int dia = 10, int fornecedor = 5, const QString& valor = "100.00")
{
    cx().executa("INSERT INTO CAD_CONTAS (PCM_COD, PCM_EMP, PCM_OBS, PCM_FOR, PCM_DIA, PCM_DESC, PCM_VALOR) VALUES "
                 "(?, '1 - LOJA CENTRO', 'SALA 1', ?, ?, ?, ?)",
                 {codigo, fornecedor, dia, descricao, valor});
}

// A monthly bill of a plan code.
void mensal(int id, const QString& descricao, const QString& venc, const QString& status = "N",
            const QString& tipo = "Mensal")
{
    // venc must be an ISO date, since CON_MES is cut out of it: "2026-11-10" gives "11" + "/" +
    // "26". The description must carry the code as generated bills do, padded to three places, for
    // example "  7 - ALUGUEL".
    cx().executa("INSERT INTO CONTAS (CON_ID, CON_LOJA, CON_MES, CON_VENC, CON_DESC, CON_OBS, CON_CREDOR, CON_STATUS, "
                 "CON_LOG, CON_DOCT, CON_VALOR, CON_VARPAC) VALUES (?, '1', ?, ?, ?, 'SALA 1', 5, ?, 'CAD. MENS.', ?, "
                 "100, 100)",
                 {id, venc.mid(5, 2) + "/" + venc.mid(2, 2), venc, descricao, status, tipo});
}

// Fixture for both windows. The open one is held in m_janela while the test's actions run, and the
// helpers look up their widgets in it by object name.
struct Cadastros : ContasPagar {
    Cadastros()
    {
        for (const char* t : {"CAD_CONTAS"})
            cx().executa(QString("DELETE FROM ") + t);
        // MySQL keeps the counter above the highest code stored, so this only drops a higher value
        // left behind by deleted rows.
        cx().executa("ALTER TABLE CAD_DESC AUTO_INCREMENT = 1");
        cx().executa("UPDATE EMPRESAS SET EMP_STATUS = 'A'");
        fornecedor(70, "IMOBILIARIA");
        // Without a trade name the plan window has to show the supplier's name instead,
        // "IMOBILIARIA LTDA".
        cx().executa("UPDATE FORNECEDORES SET FORFAN = '' WHERE FORCOD = 70");
        // Granted here for the tests of both windows, because F6 in the plan opens the
        // descriptions too.
        testsupport::concedeFormulario("FRMCADDESCCONT", QStringLiteral(u"CADASTRO DE DESCRIÇÃO DE CONTAS"),
                                       {{"CMDNOVO", "S", "Novo"}, {"CMDSALVAR", "S", "Salvar"},
                                        {"CMDEXCLUIR", "S", "Excluir"}});
    }
    // Null except while the actions passed to abre run, so the helpers that use it may be called
    // only inside them.
    QDialog* m_janela = nullptr;
    // Opens the window of class F from its menu entry and runs acoes on it. The pointer is cleared
    // afterwards so that no helper reaches a window already closed.
    template <class F>
    bool abre(const char* entrada, const char* nome, const std::function<void()>& acoes)
    {
        return testsupport::abrePeloMenu<F>(entrada, nome, [&](F& f) {
            m_janela = &f;
            acoes();
            m_janela = nullptr;
        });
    }
    bool descricoesNaTela(const std::function<void()>& acoes)
    {
        return abre<FrmCadDescCont>("MnucadContas", "FrmCadDescCont", acoes);
    }
    bool planoNaTela(const std::function<void()>& acoes)
    {
        testsupport::concedeFormulario("FRMCADCONTAS", "CADASTRO PLANO DE CONTAS",
                                       {{"BTNNOVO", "S", "Novo"}, {"BTNSALVAR", "S", "Salvar"},
                                        {"BTNEXCLUIR", "S", "Excluir"}});
        return abre<FrmCadContas>("mnuFpgt", "FrmCadContas", acoes);
    }
    // Looks for both the name and the class W, so a right name with the wrong class also counts as
    // missing. EXPECT is used because a function that returns a value cannot use ASSERT; the null
    // is still returned.
    template <class W = QWidget>
    W* c(const char* nome)
    {
        W* achado = m_janela->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    void aperta(const char* botao) { testsupport::clica(*m_janela, botao); }
    // Replaces the content by key presses, so that what a field does during typing, such as
    // turning letters to upper case, is exercised as well.
    void escreve(const char* campo, const QString& texto)
    {
        QWidget* w = c(campo);
        if (auto* caixa = qobject_cast<QComboBox*>(w)) {
            caixa->setFocus();
            caixa->setEditText(QString());
            QTest::keyClicks(caixa->lineEdit(), texto);
            return;
        }
        // Whatever is not a combo box is taken as a QLineEdit, so the caller may name only these
        // two kinds of field.
        auto* l = static_cast<QLineEdit*>(w);
        l->setFocus();
        // QLineEdit's own setText empties the field without going through a subclass's version.
        l->QLineEdit::setText(QString());
        QTest::keyClicks(l, texto);
    }
    void enter(const char* campo)
    {
        QWidget* w = c(campo);
        // An editable combo box takes its keys in the inner line edit, so Return is sent there.
        if (auto* caixa = qobject_cast<QComboBox*>(w))
            w = caixa->lineEdit();
        QTest::keyClick(w, Qt::Key_Return);
    }
    QString texto(const char* campo)
    {
        QWidget* w = c(campo);
        if (auto* caixa = qobject_cast<QComboBox*>(w))
            return caixa->currentText();
        return static_cast<QLineEdit*>(w)->text();
    }
    // A plan entry typed in full after "Novo".
    void digitaPlano(const QString& dia = "10")
    {
        // "Novo" fills in the code. The rest makes an entry that passes the checks on saving, so a
        // test can then spoil chosen fields.
        aperta("btnnovo");
        escreve("MskVenc", dia);
        escreve("txtDesc", "ALUGUEL");
        escreve("MskValor", "100,00");
        escreve("TxtCodFor", "5");
        escreve("TxtObs", "SALA 1");
        c<QComboBox>("cmbemp")->setEditText("1 - LOJA CENTRO");
    }
};

// ---- Descriptions ----------------------------------------------------------------------

TEST_F(Cadastros, DescricoesNovoMostraMaiorMaisUmEAInclusaoTomaONumeroDaTabela)
{
    // Codes 1 to 3 and a counter at 4 keep two numbers apart: the one shown, highest plus one, and
    // the one the table gives on insert. After code 3 is deleted the window shows 3, but the new
    // row is stored as 4.
    cx().executa("DELETE FROM CAD_DESC");
    descricao(1, "AGUA", "CONT. PAGAR");
    descricao(2, "LUZ", "AMBOS");
    descricao(3, "TELEFONE", "CONT. RECEBER");
    cx().executa("ALTER TABLE CAD_DESC AUTO_INCREMENT = 4");
    EXPECT_TRUE(descricoesNaTela([&] {
        // Ascending on screen.
        EXPECT_EQ(celulas(c<core::Grade>("GrdFormas"), 1), (QStringList {"AGUA", "LUZ", "TELEFONE"}));
        // The highest deleted.
        escreve("txtCod", "3");
        enter("txtCod");
        EXPECT_EQ(texto("txtDesc"), "TELEFONE");
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja excluir permanentemente esse registro?", Button::Yes,
                           Button::No);
            aperta("cmdExcluir");
            roteiro.verifyDone();
        }
        EXPECT_EQ(texto("txtCod"), "3");
        EXPECT_EQ(foco(), c("txtDesc"));
        escreve("txtDesc", "internet d'ouro");
        // The apostrophe stays in the field during typing and is dropped on saving, as the stored
        // INTERNET DOURO shows.
        EXPECT_EQ(texto("txtDesc"), "INTERNET D'OURO");
        c<QComboBox>("CMDFORM")->setCurrentIndex(0);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar esse registro?", Button::Yes, Button::No);
        aperta("cmdSalvar");
        roteiro.verifyDone();
        // The row took 4 from the table's counter, so highest plus one is now 5.
        EXPECT_EQ(texto("txtCod"), "5");
    }));
    EXPECT_EQ(descricoes(), "1:AGUA:CONT. PAGAR 2:LUZ:AMBOS 4:INTERNET DOURO:CONT. PAGAR");
}

TEST_F(Cadastros, DescricoesVerificacoesNaOrdemETipoDigitadoRecusado)
{
    const QString antes = descricoes();
    EXPECT_TRUE(descricoesNaTela([&] {
        aperta("cmdnovo");
        struct Caso {
            QString descricao;
            const char* tipo;
            const char* aviso;
            const char* foco;
        };
        // The first case has both faults and shows that the description is checked before the
        // type. A typed type outside the list is refused like an empty one, and 101 characters are
        // one over the limit.
        const QList<Caso> casos {{"", "QUALQUER", "Favor digitar descrição", "txtDesc"},
                                 {"AGUA", "QUALQUER", "Favor selecionar o tipo da descrição", "CMDFORM"},
                                 {"AGUA", "", "Favor selecionar o tipo da descrição", "CMDFORM"},
                                 {QString(101, 'A'), "AMBOS", "Descrição aceita no máximo 100 caracteres, verifique.",
                                  nullptr}};
        for (const Caso& k : casos) {
            SCOPED_TRACE(k.aviso);
            c<QLineEdit>("txtDesc")->setText(k.descricao);
            c<QComboBox>("CMDFORM")->setEditText(k.tipo);
            testsupport::ScriptedInteraction roteiro;
            // In this window the save question comes first and the checks follow the Yes.
            roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar esse registro?", Button::Yes, Button::No);
            roteiro.expect(Icon::Critical, ATENCAO, k.aviso, Button::Ok);
            aperta("cmdSalvar");
            roteiro.verifyDone();
            if (k.foco) {
                QWidget* f = foco();
                // The focus may rest on the line edit inside the combo box, whose parent is the
                // box itself.
                EXPECT_TRUE(f == c(k.foco) || f->parentWidget() == c(k.foco));
            }
        }
        // No: the focus to the description, nothing written.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar esse registro?", Button::No, Button::No);
        aperta("cmdSalvar");
        roteiro.verifyDone();
        EXPECT_EQ(foco(), c("txtDesc"));
    }));
    EXPECT_EQ(descricoes(), antes);
}

TEST_F(Cadastros, DescricoesCodigoDigitadoCarregaEMantemOTipoEDuploCliqueLevaOsTres)
{
    descricao(8, "MENSALIDADE", "CONT. RECEBER");
    EXPECT_TRUE(descricoesNaTela([&] {
        // Index 2 is AMBOS, chosen before the code is typed: loading code 7 fills the description
        // but leaves the type as it was.
        c<QComboBox>("CMDFORM")->setCurrentIndex(2);
        escreve("txtCod", "7");
        enter("txtCod");
        EXPECT_EQ(texto("txtDesc"), "ALUGUEL");
        EXPECT_EQ(texto("CMDFORM"), "AMBOS");
        EXPECT_EQ(foco(), c("txtDesc"));
        // Saved: the loaded row changes, with the type shown.
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, ATENCAO, "Deseja salvar esse registro?", Button::Yes, Button::No);
            aperta("cmdSalvar");
            roteiro.verifyDone();
        }
        // An unknown code empties the description.
        escreve("txtCod", "99");
        // A text put in beforehand shows that the unknown code clears the field, not that it was
        // empty already.
        c<QLineEdit>("txtDesc")->setText("X");
        enter("txtCod");
        EXPECT_EQ(texto("txtDesc"), "");
        // The double click takes the row's three.
        auto* g = c<core::Grade>("GrdFormas");
        // Fixes which row is clicked: code 7 is in row 1 and code 8 in row 2. Unlike a typed code,
        // the double click also sets the type.
        ASSERT_EQ(g->TextMatrix(2, 1), "MENSALIDADE");
        testsupport::duploClique(*g, 2);
        EXPECT_EQ(texto("txtCod"), "8");
        EXPECT_EQ(texto("txtDesc"), "MENSALIDADE");
        EXPECT_EQ(texto("CMDFORM"), "CONT. RECEBER");
        // Enter in the type goes to "Salvar"; "Sair" asks.
        enter("CMDFORM");
        EXPECT_EQ(foco(), c("cmdSalvar"));
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, "Deseja realmente sair desse formulario?", Button::No, Button::No);
        aperta("cmdSair");
        roteiro.verifyDone();
        EXPECT_TRUE(m_janela->isVisible());
    }));
    EXPECT_EQ(descricoes(), "7:ALUGUEL:AMBOS 8:MENSALIDADE:CONT. RECEBER");
}

// ---- The plan --------------------------------------------------------------------------

TEST_F(Cadastros, PlanoCodigoDesconhecidoViraOProximoEDiaEFornecedor)
{
    plano(7, "ALUGUEL");
    plano(12, "TAXAS");
    EXPECT_TRUE(planoNaTela([&] {
        EXPECT_EQ(texto("txtCod"), "");
        EXPECT_EQ(celulas(c<core::Grade>("grdTipo"), 1), (QStringList {"ALUGUEL", "TAXAS"}));
        // Code 99 is not in the plan, so the window turns to a new entry with the highest code
        // plus one, 12 + 1 = 13.
        escreve("txtCod", "99");
        enter("txtCod");
        EXPECT_EQ(texto("txtCod"), "13");
        EXPECT_EQ(texto("txtDesc"), "");
        EXPECT_EQ(foco(), c("MskVenc"));
        // A day above 31 is erased; 31 moves on; no number does nothing.
        escreve("MskVenc", "45");
        enter("MskVenc");
        EXPECT_EQ(texto("MskVenc"), "");
        EXPECT_EQ(foco(), c("MskVenc"));
        // The space keeps this from being read as 31, so the focus must stay.
        escreve("MskVenc", "3 1");
        enter("MskVenc");
        EXPECT_EQ(foco(), c("MskVenc"));
        escreve("MskVenc", "31");
        enter("MskVenc");
        EXPECT_TRUE(foco() == c("txtDesc") || foco() == c<QComboBox>("txtDesc")->lineEdit());
        // The supplier: by its code, the trade name or else the name; a
        // search left without a choice names an empty code.
        escreve("TxtCodFor", "70");
        enter("TxtCodFor");
        EXPECT_EQ(texto("TxtFor"), "IMOBILIARIA LTDA");
        // "7A" must not be read as 7. The message repeats the text as typed, and the supplier name
        // found before is cleared.
        for (const char* digitado : {"7A", "99"}) {
            SCOPED_TRACE(digitado);
            escreve("TxtCodFor", digitado);
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Critical, ATENCAO, QString("Não há fornecedor com o código '") + digitado + "'",
                           Button::Ok);
            enter("TxtCodFor");
            roteiro.verifyDone();
            EXPECT_EQ(texto("TxtFor"), "");
            EXPECT_EQ(foco(), c("TxtCodFor"));
        }
        testsupport::ScriptedInteraction roteiro;
        // The search is closed without a choice, which leaves the supplier code empty and brings
        // the message after it. One F1 causes both steps, in this order.
        roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) { return int(QDialog::Rejected); });
        roteiro.expect(Icon::Critical, ATENCAO, "Não há fornecedor com o código ''", Button::Ok);
        QTest::keyClick(c("TxtObs"), Qt::Key_F1);
        roteiro.verifyDone();
        // F6 opens the descriptions.
        roteiro.expectModal("FrmCadDescCont", [](QDialog* d) {
            EXPECT_NE(qobject_cast<FrmCadDescCont*>(d), nullptr);
            return int(QDialog::Rejected);
        });
        QTest::keyClick(c("TxtObs"), Qt::Key_F6);
        roteiro.verifyDone();
    }));
}

// The checks run in the order code, supplier, day, description, value, firm. Cases that spoil two
// neighbouring fields prove it, as the earlier one must be reported; cases that spoil one field
// try an unusable text such as "7a", "3 " or "1,2,3".
TEST_F(Cadastros, PlanoVerificacoesNaOrdem)
{
    EXPECT_TRUE(planoNaTela([&] {
        struct Caso {
            std::function<void()> estraga;
            const char* aviso;
            const char* foco;
        };
        const QList<Caso> casos {
            {[&] { c<QLineEdit>("TxtCodFor")->setText(""); c<QLineEdit>("MskVenc")->setText(""); },
             "Favor selecionar o fornecedor", "TxtCodFor"},
            {[&] { c<QLineEdit>("TxtCodFor")->setText("7a"); }, "Favor selecionar o fornecedor", "TxtCodFor"},
            {[&] { c<QLineEdit>("MskVenc")->setText(""); c<QComboBox>("txtDesc")->setEditText(""); },
             "Favor digitar o dia de vencimento", "MskVenc"},
            {[&] { c<QLineEdit>("MskVenc")->setText("3 "); }, "Favor digitar o dia de vencimento", "MskVenc"},
            {[&] { c<QComboBox>("txtDesc")->setEditText(""); c<core::EditMonetario>("MskValor")->setText("0"); },
             "Favor digitar a descrição", "txtDesc"},
            {[&] { c<core::EditMonetario>("MskValor")->setText("0"); c<QComboBox>("cmbemp")->setEditText(""); },
             "Favor digitar o valor", "MskValor"},
            {[&] { c<core::EditMonetario>("MskValor")->setText("1,2,3"); }, "Favor digitar o valor", "MskValor"},
            {[&] { c<QComboBox>("cmbemp")->setEditText("   "); }, "Favor selecionar a empresa", "cmbemp"},
        };
        for (const Caso& k : casos) {
            SCOPED_TRACE(k.aviso);
            // Fills the entry again before each case, so the fields spoilt by the previous one are
            // valid again.
            digitaPlano();
            k.estraga();
            testsupport::ScriptedInteraction roteiro;
            // Here, unlike in the descriptions window, the checks come before the save question,
            // so no question is expected.
            roteiro.expect(Icon::Critical, "Aviso", k.aviso, Button::Ok);
            aperta("btnsalvar");
            roteiro.verifyDone();
            QWidget* f = foco();
            EXPECT_TRUE(f == c(k.foco) || f->parentWidget() == c(k.foco)) << f->objectName().toStdString();
        }
        // An empty code comes first.
        digitaPlano();
        c<QLineEdit>("txtCod")->setText("");
        c<QLineEdit>("TxtCodFor")->setText("");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, "Aviso", "Favor digitar um codigo", Button::Ok);
        aperta("btnsalvar");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(planos(), "");
}

TEST_F(Cadastros, PlanoNovoGravadoEDescricaoComAspasOuLongaDemais)
{
    EXPECT_TRUE(planoNaTela([&] {
        digitaPlano();
        // The bill's text puts "  1 - " in front, six characters, and 6 + 97 = 103 is over 100.
        c<QComboBox>("txtDesc")->setEditText(QString(97, 'A'));
        {
            // The bill's description, code before it, would not fit.
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, PROGRAMA, "Deseja salvar o novo registro?", Button::Yes, Button::No);
            roteiro.expect(Icon::Critical, ATENCAO, "Descrição aceita no máximo 100 caracteres, verifique.",
                           Button::Ok);
            aperta("btnsalvar");
            roteiro.verifyDone();
        }
        EXPECT_EQ(texto("txtCod"), "1");
        // Single and double quotes are removed on saving: ALUGUEL DOURO SALA is stored.
        c<QComboBox>("txtDesc")->setEditText("ALUGUEL D'OURO \"SALA\"");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, PROGRAMA, "Deseja salvar o novo registro?", Button::Yes, Button::No);
        aperta("btnsalvar");
        roteiro.verifyDone();
        EXPECT_EQ(texto("txtCod"), "2");
        EXPECT_EQ(celulas(c<core::Grade>("grdTipo"), 2), (QStringList {"PAPELARIA"}));
    }));
    EXPECT_EQ(planos(), "1,1 - LOJA CENTRO,SALA 1,5,10,ALUGUEL DOURO SALA,100");
}

TEST_F(Cadastros, PlanoNovoComCodigoTomadoEmOutroTerminalVaiParaOProximo)
{
    plano(7, "ALUGUEL");
    EXPECT_TRUE(planoNaTela([&] {
        digitaPlano();
        // The case depends on 8 being the code on screen, since that is the one the other terminal
        // takes.
        ASSERT_EQ(texto("txtCod"), "8");
        // Code 8 is taken after the window has offered it. The save must not overwrite the other
        // terminal's entry: it moves on to 9, tells the user, and both rows stay.
        testsupport::AoMesmoTempoQueOutroTerminal(
            "INSERT INTO CAD_CONTAS (PCM_COD, PCM_EMP, PCM_FOR, PCM_DIA, PCM_DESC, PCM_VALOR) VALUES "
            "(8, '2 - ARMAZEM SUL', 5, 1, 'TAXAS', 10)",
            {}, [&] {
                testsupport::ScriptedInteraction roteiro;
                roteiro.expect(Icon::Question, PROGRAMA, "Deseja salvar o novo registro?", Button::Yes, Button::No);
                roteiro.expect(Icon::Information, ATENCAO,
                               "O código 8 já foi usado em outro terminal; o registro foi gravado com o código 9.",
                               Button::Ok);
                aperta("btnsalvar");
                roteiro.verifyDone();
            });
    }));
    EXPECT_EQ(planos(), "7,1 - LOJA CENTRO,SALA 1,5,10,ALUGUEL,100 8,2 - ARMAZEM SUL,,5,1,TAXAS,10 "
                        "9,1 - LOJA CENTRO,SALA 1,5,10,ALUGUEL,100");
}

// Only bills 2 and 3 may change. Bill 1 is of the month before, 4 is paid, 5 belongs to code 70
// and 6 is not of the type Mensal. The limit is the entry's day in the current month, so bill 2 of
// 10/12/2026 is included.
TEST_F(Cadastros, PlanoAlteradoLevaValorEDescricaoAsContasAbertasDoDiaDesteMesEmDiante)
{
    plano(7, "ALUGUEL");
    plano(70, "OUTRO");
    mensal(1, "  7 - ALUGUEL", "2026-11-10");
    mensal(2, "  7 - ALUGUEL", "2026-12-10");
    mensal(3, "  7 - ALUGUEL", "2027-01-10");
    mensal(4, "  7 - ALUGUEL", "2026-12-10", "S");
    mensal(5, " 70 - OUTRO", "2027-01-10");
    mensal(6, "  7 - ALUGUEL", "2027-01-10", "N", "Boleto");
    EXPECT_TRUE(planoNaTela([&] {
        escreve("txtCod", "7");
        enter("txtCod");
        EXPECT_EQ(texto("MskVenc"), "10");
        EXPECT_EQ(texto("txtDesc"), "ALUGUEL");
        EXPECT_EQ(texto("TxtFor"), "PAPELARIA");
        EXPECT_EQ(texto("cmbemp"), "1 - LOJA CENTRO");
        EXPECT_EQ(texto("MskValor"), "100,00");
        c<QComboBox>("txtDesc")->setEditText("ALUGUEL SALA");
        c<core::EditMonetario>("MskValor")->setText("150,00");
        c<QLineEdit>("TxtObs")->setText("SALA 2");
        testsupport::ScriptedInteraction roteiro;
        // Three answers lead to the full update: save the entry, carry its data to the bills, and
        // carry the value as well.
        roteiro.expect(Icon::Question, PROGRAMA, "Deseja salvar as alterações neste registro?", Button::Yes,
                       Button::No);
        roteiro.expect(Icon::Question, ATENCAO, "Deseja atualizar os dados nas contas a pagar ?", Button::Yes,
                       Button::No);
        roteiro.expect(Icon::Question, ATENCAO, "Deseja atualizar os valores ?", Button::Yes, Button::No);
        aperta("btnsalvar");
        roteiro.verifyDone();
        // After saving, the window stands ready for a new entry, 70 + 1.
        EXPECT_EQ(texto("txtCod"), "71");
    }));
    EXPECT_EQ(planos(), "7,1 - LOJA CENTRO,SALA 2,5,10,ALUGUEL SALA,150 70,1 - LOJA CENTRO,SALA 1,5,10,OUTRO,100");
    EXPECT_EQ(mensais(), "1,  7 - ALUGUEL,5,SALA 1,100,100 2,  7 - ALUGUEL SALA,5,SALA 2,150,150 "
                         "3,  7 - ALUGUEL SALA,5,SALA 2,150,150 4,  7 - ALUGUEL,5,SALA 1,100,100 "
                         "5, 70 - OUTRO,5,SALA 1,100,100 6,  7 - ALUGUEL,5,SALA 1,100,100");
}

TEST_F(Cadastros, PlanoDeDia31EmMesDeTrintaDiasRepassaDoUltimoDiaEmDiante)
{
    // November has 30 days, so the limit for an entry of day 31 has to fall on 30/11. Bill 2, due
    // on that very day, is then updated, while October's bill lies before the limit and keeps 100.
    platform::fixaAgora(QDateTime(QDate(2026, 11, 14), QTime(9, 0)));
    plano(7, "ALUGUEL", 31);
    mensal(1, "  7 - ALUGUEL", "2026-10-31");
    mensal(2, "  7 - ALUGUEL", "2026-11-30");
    EXPECT_TRUE(planoNaTela([&] {
        escreve("txtCod", "7");
        enter("txtCod");
        c<core::EditMonetario>("MskValor")->setText("150,00");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, PROGRAMA, "Deseja salvar as alterações neste registro?", Button::Yes,
                       Button::No);
        roteiro.expect(Icon::Question, ATENCAO, "Deseja atualizar os dados nas contas a pagar ?", Button::Yes,
                       Button::No);
        roteiro.expect(Icon::Question, ATENCAO, "Deseja atualizar os valores ?", Button::Yes, Button::No);
        aperta("btnsalvar");
        roteiro.verifyDone();
    }));
    EXPECT_EQ(mensais(), "1,  7 - ALUGUEL,5,SALA 1,100,100 2,  7 - ALUGUEL,5,SALA 1,150,150");
}

// Deletion has no date limit: bill 1 of November and bill 2 of March both go. Paid bills and those
// of another type stay.
TEST_F(Cadastros, PlanoExcluidoLevaSuasContasAbertasDeTodoMesSoAsDoSeuCodigo)
{
    plano(7, "ALUGUEL");
    plano(117, "TAXAS");
    // Codes that begin alike check that the code is compared whole: deleting 117 must leave the
    // bill of 1170.
    plano(1170, "SEGURO");
    mensal(1, "  7 - ALUGUEL", "2026-11-10");
    mensal(2, "  7 - ALUGUEL", "2027-03-10");
    mensal(3, "  7 - ALUGUEL", "2026-12-10", "S");
    mensal(4, "  7 - ALUGUEL", "2026-12-10", "N", "Boleto");
    mensal(5, "117 - TAXAS", "2026-12-10");
    mensal(6, "1170 - SEGURO", "2026-12-10");
    EXPECT_TRUE(planoNaTela([&] {
        for (const char* codigo : {"7", "117"}) {
            SCOPED_TRACE(codigo);
            escreve("txtCod", codigo);
            enter("txtCod");
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, PROGRAMA, "Deseja realmente excluir esse plano de contas?", Button::Yes,
                           Button::No);
            aperta("btnexcluir");
            roteiro.verifyDone();
            // 1170 remains the highest code, so the next one is 1171 after each deletion.
            EXPECT_EQ(texto("txtCod"), "1171");
        }
    }));
    EXPECT_EQ(planos(), "1170,1 - LOJA CENTRO,SALA 1,5,10,SEGURO,100");
    // Left are the paid bill 3, the Boleto bill 4 and bill 6 of code 1170.
    EXPECT_EQ(cx().consulta("SELECT GROUP_CONCAT(CON_ID ORDER BY CON_ID) FROM CONTAS").texto(0), "3,4,6");
}

} // namespace
