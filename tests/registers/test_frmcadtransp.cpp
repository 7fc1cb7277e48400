/*
 * Exercises the carrier registration form end to end against a test database, and the plate rule
 * on its own as a table of cases. The fixture connects, empties the tables, seeds one state and
 * three cities and grants the rights. Each test then seeds its rows, fills widgets found by object
 * name, clicks, and reads the result back from the widgets or by SQL. Dialogs are answered by a
 * script that must be set up before the click that raises them. Rows that should influence the
 * first proposed code must be inserted before the form is first touched, because it opens on
 * demand.
 */
#include "abertura.h"

#include "registers/frmcadtransp.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

// The static query helpers use this shared connection, so it must already be connected when they
// run; the fixture's constructor sees to that.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using Resultado = registers::RegraPlaca::Resultado;

// The plate rule, step by step.
TEST(RegraPlaca, ComoTabela)
{
    const QString letrasPrimeiro = u"Os três primeiros caracteres da placa devem ser alfanuméricos, verifique."_qs;
    const QString digitosNoFim = u"Os quatro ultimos caracteres da placa devem ser numéricos, verifique."_qs;
    // The fourth, sixth and seventh characters must be digits, while the fifth may also be a
    // letter: "ABC1D23" passes, but "ABCD123" fails on its fourth character and "ABC1DD3" on its
    // sixth. With both fields empty the answer is neither acceptance nor refusal but
    // VaiParaSalvar.
    const struct { const char* placa; const char* uf; Resultado r; QString mensagem; const char* guardada; } casos[] = {
        {"ABC1234", "SP", Resultado::Aceita, "", "ABC1234"},
        {"abc1234", "sp", Resultado::Aceita, "", "ABC1234"},
        {"ABC1D23", "RJ", Resultado::Aceita, "", "ABC1D23"},
        {"abc1d23", "rj", Resultado::Aceita, "", "ABC1D23"},
        {"A1C1234", "SP", Resultado::Recusada, letrasPrimeiro, ""},
        {"1BC1D23", "SP", Resultado::Recusada, letrasPrimeiro, ""},
        {"ABC12X4", "SP", Resultado::Recusada, digitosNoFim, ""},
        {"ABCD123", "SP", Resultado::Recusada, digitosNoFim, ""},
        {"ABC1DD3", "SP", Resultado::Recusada, digitosNoFim, ""},
        {"", "", Resultado::VaiParaSalvar, "", ""},
        {"", "SP", Resultado::Recusada, u"Placa não digitada, verifique."_qs, ""},
        {"ABC1234", "", Resultado::Recusada, "Verifique a UF do veiculo", ""},
        {"1BC123X", "", Resultado::Recusada, letrasPrimeiro, ""},   // the first failing step speaks
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.placa + std::string("/") + c.uf);
        const registers::RegraPlaca r = registers::ConfereVeiculo(c.placa, c.uf);
        EXPECT_EQ(r.resultado, c.r);
        EXPECT_EQ(r.mensagem, c.mensagem);
        // Plate and state are compared for accepted rows only, so the empty guardada in the other
        // rows is a filler and not an expectation. Lower-case input must come back in upper case.
        if (c.r == Resultado::Aceita) {
            EXPECT_EQ(r.placa, c.guardada);
            EXPECT_EQ(r.uf, QString(c.uf).toUpper());
        }
        // Focus goes back to the plate on each refusal except the missing state, where the plate
        // itself has already passed.
        if (c.r == Resultado::Recusada) {
            EXPECT_EQ(r.focoNaPlaca, c.mensagem != "Verifique a UF do veiculo");
        }
    }
}

// Fixture shared by the form tests. Members are destroyed in reverse order of declaration, so
// m_form goes before amb and the form never outlives the temporary environment.
struct CadTransp : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<registers::frmcadtransp> m_form;

    CadTransp()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Rows left by an earlier test would shift the next proposed code and the row counts, so
        // each test starts with these tables empty.
        for (const char* t : {"TRANSPORTADORA", "TRANSPORTADORA_VEICULOS", "CIDADES", "ESTADOS"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO')");
        // The third city has an empty code on purpose: the city list is later expected to offer
        // just the two that have one.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3548500', 'SP', 'SANTOS'), ('', 'SP', 'SEM CODIGO')");
        registerstest::concedeDireitos("frmcadtransp", {"cmdNovo", "cmdSalvar", "CMDEXCLUIR"});
    }
    // The form as the menu opens it: from the registry, through the rights gate.
    registers::frmcadtransp& form()
    {
        // Opened on first use, which lets a test insert rows before the form works out its first
        // code. After m_form.reset() the next call opens a fresh form.
        if (!m_form) {
            m_form = registerstest::abrePeloPortao<registers::frmcadtransp>("frmcadtransp", "Cadastro de Transportadora");
            m_form->show();
        }
        return *m_form;
    }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    // The state picked from the list with the keyboard (the one before it, then Down).
    void escolheUf(const QString& uf)
    {
        // The Down key makes the choice count as the user's: QComboBox emits activated for a key
        // press but not for setCurrentIndex. The state therefore needs an entry before it, so
        // index 0 is refused along with -1 for not found. A failed ASSERT leaves this helper but
        // does not stop the calling test.
        auto* c = w<QComboBox>("cmbUFTransp");
        const int i = c->findText(uf);
        ASSERT_GT(i, 0) << uf.toStdString();
        c->setCurrentIndex(i - 1);
        QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentText(), uf);
    }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        // findChild matches both the name and the class, so W must fit the widget: asking for a
        // QLineEdit by a combo's name yields null and a recorded failure.
        W* c = form().findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    QString texto(const char* nome)
    {
        // Looks for a combo directly and not through w(), which would record a failure for each
        // name that belongs to a line edit.
        if (auto* c = form().findChild<QComboBox*>(nome))
            return c->currentText();
        return w(nome)->text();
    }
    void poe(const char* nome, const QString& t)
    {
        // The class is tried from special to general because QLineEdit::setText is not virtual: a
        // masked box reached as a plain QLineEdit would bypass its mask. Setting text this way
        // also bypasses key handling, so key filtering has to be tested with QTest::keyClicks.
        if (auto* c = form().findChild<QComboBox*>(nome))
            c->setEditText(t);
        else if (auto* m = form().findChild<core::MascaraEdit*>(nome))
            m->setText(t);   // the masked box's own setText, which lays the text in the mask
        else
            w(nome)->setText(t);
    }
    core::Grade* grade() { return w<core::Grade>("gridveiculos"); }
    QStringList veiculosDaGrade()
    {
        QStringList l;
        // Row 0 holds the headings and the last row is blank, hence the bounds. An empty grid has
        // Rows() == 2 and the loop does not run; three vehicles give Rows() == 5 and rows 1 to 3
        // are read.
        for (int i = 1; i <= grade()->Rows() - 2; ++i)
            l << grade()->TextMatrix(i, 0) + "/" + grade()->TextMatrix(i, 1) + "/" + grade()->TextMatrix(i, 2);
        return l;
    }
    void carrega(const QString& codigo)
    {
        // Loading is triggered by leaving the code box, not by setting its text, so both steps are
        // needed.
        poe("txtCodigo", codigo);
        registerstest::sai(w("txtCodigo"));
    }
    // A carrier that passes every check, natural person.
    void preenche(const QString& nome = "TRANSPORTES BETA")
    {
        // The person type comes first because choosing it empties the document box; set
        // afterwards, it would wipe the number. The code box is left alone, so a save goes to
        // whatever code the form shows at that moment.
        w<QRadioButton>("optFisica")->click();
        poe("txtRazao", nome);
        poe("mskNumDoc", "52998224725");
        poe("cmbUFTransp", "SP");
        poe("cmbCidade", "SANTOS - 3548500");
        poe("txtEndereco", "AV. BRASIL, 1");
        poe("msktel", "1133334444");
    }
    void adiciona(const QString& placa, const QString& uf, const QString& rntc, bool outro = false)
    {
        poe("txtPlaca", placa);
        poe("cmbUFVeiculo", uf);
        poe("txtRNTC", rntc);
        // Meant for plates that pass the rule: both questions are expected, in this order. The
        // fourth argument of expect() is the answer given and the fifth the button the dialog
        // proposes; outro changes just the second answer.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção"_qs, "Deseja adicionar esse veiculo a transportadora ?", Button::Yes,
                       Button::No);
        roteiro.expect(Icon::Question, u"Atenção"_qs, "Deseja adicionar outro veiculo a essa transportadora ?",
                       outro ? Button::Yes : Button::No, Button::No);
        clica("cmdadicionar");
        roteiro.verifyDone();
    }
    void salva(const QString& aviso = {})
    {
        // Without aviso the script stays empty, which means the save is expected to show no
        // dialog.
        testsupport::ScriptedInteraction roteiro;
        if (!aviso.isEmpty())
            roteiro.expect(Icon::Information, u"Atenção"_qs, aviso, Button::Ok);
        clica("cmdSalvar");
        roteiro.verifyDone();
    }
    void removeVeiculo(int linha)
    {
        // linha is a grid row, so the first vehicle is 1 and not 0.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção"_qs, "Deseja remover o veiculo selecionado ?", Button::Yes, Button::No);
        registerstest::duploClique(grade(), linha);
        roteiro.verifyDone();
    }
    static QString campo(const QString& coluna, const QString& cod)
    {
        // The column name is joined into the SQL because a placeholder can bind values only. "<sem
        // linha>" keeps a missing carrier apart from one whose field is empty.
        const core::Registros r = cx().consulta("SELECT " + coluna + " FROM TRANSPORTADORA WHERE trans_cod = ?", {cod});
        return r.eof() ? "<sem linha>" : r.texto(0);
    }
    static QStringList veiculos(const QString& cod)
    {
        // Sorted by plate and state, so expected lists do not depend on the grid's order. The
        // status closes each entry, which makes vehicles marked 'D' visible too.
        core::Registros r = cx().consulta("SELECT veic_placa, veic_uf, veic_rntc, veic_status FROM "
                                          "TRANSPORTADORA_VEICULOS WHERE veic_trans = ? ORDER BY veic_placa, veic_uf",
                                          {cod});
        QStringList l;
        for (; !r.eof(); r.proximo())
            l << r.texto(0) + "/" + r.texto(1) + "/" + r.texto(2) + "/" + r.texto(3);
        return l;
    }
    // Counts rows whatever their status, so it can show that marking 'E' or 'D' neither removed
    // nor duplicated a row.
    static int contagem(const QString& tabela) { return cx().consulta("SELECT COUNT(*) FROM " + tabela).campo(0).toInt(); }
};

TEST_F(CadTransp, AbreVazioNoCodigoUmSemTipoDePessoa)
{
    EXPECT_EQ(form().windowTitle(), "Cadastro de Transportadora");
    EXPECT_EQ(texto("txtCodigo"), "1");
    // A newly opened form has no person type chosen, unlike the state after cmdNovo, which checks
    // optFisica.
    EXPECT_FALSE(w<QRadioButton>("optFisica")->isChecked());
    EXPECT_FALSE(w<QRadioButton>("optJuridica")->isChecked());
    EXPECT_EQ(grade()->Rows(), 2);
    EXPECT_EQ(grade()->TextMatrix(0, 0) + "|" + grade()->TextMatrix(0, 1) + "|" + grade()->TextMatrix(0, 2),
              "PLACA|UF|RNTC");
    EXPECT_EQ(texto("msktel"), "(__)____-____");
    EXPECT_EQ(texto("mskIE"), "___.___.___.___");
}

TEST_F(CadTransp, CodigosLidosComoNumeros)
{
    // The codes are text, and each row rules out a wrong way of finding the highest. Text order
    // would rank '9' above '40000', skipping the 'E' row would give 11, and 'XYZ' must not count
    // as a number. The right answer is 40000 + 1 = 40001.
    cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_status) VALUES "
                 "('9', 'NOVE', 'A'), ('10', 'DEZ', 'A'), ('40000', 'QUARENTA MIL', 'E'), ('XYZ', 'TEXTO', 'A')");
    EXPECT_EQ(registers::ProximoCodigoTransportadora(cx()), "40001");
    EXPECT_EQ(texto("txtCodigo"), "40001");
    clica("cmdNovo");
    EXPECT_EQ(texto("txtCodigo"), "40001");
    EXPECT_TRUE(w<QRadioButton>("optFisica")->isChecked());
    // Takes a number and returns the code as stored, or an empty string when no carrier has it.
    EXPECT_EQ(registers::CodigoTransportadoraExistente(cx(), 10), "10");
    EXPECT_EQ(registers::CodigoTransportadoraExistente(cx(), 11), "");
}

TEST_F(CadTransp, SalvaCarregaEVeiculosNaGrade)
{
    form();
    preenche(u"TRANSPORTES SÃO JOSÉ D'ÁVILA"_qs);
    poe("cmbCidade", u"SÃO PAULO - 3550308"_qs);
    adiciona("abc1234", "sp", "RNTC1", true);
    adiciona("ABC1D23", "RJ", "RNTC2");
    adiciona("ABC1234", "RJ", "RNTC3");
    // Plate and state together identify a vehicle: ABC1234 appears twice because SP and RJ differ.
    EXPECT_EQ(veiculosDaGrade(), (QStringList {"ABC1234/RJ/RNTC3", "ABC1D23/RJ/RNTC2", "ABC1234/SP/RNTC1"}))
        << "new rows on top";
    // The replaced vehicle does not keep its place: ABC1234/SP moves from the bottom row to the
    // top with its new RNTC.
    adiciona("ABC1234", "SP", "RNTC9");
    EXPECT_EQ(veiculosDaGrade(), (QStringList {"ABC1234/SP/RNTC9", "ABC1234/RJ/RNTC3", "ABC1D23/RJ/RNTC2"}))
        << "same plate and state replaced";
    salva();
    EXPECT_EQ(campo("trans_razao", "1"), "TRANSPORTES SAO JOSE DAVILA") << "accents replaced, quotes dropped";
    EXPECT_EQ(campo("trans_cid", "1"), "SAO PAULO - 3550308");
    // Masked fields are stored with their punctuation: the digits 52998224725 become
    // 529.982.247-25, and the untouched mskIE is stored as its blank mask.
    EXPECT_EQ(campo("trans_numdoc", "1"), "529.982.247-25");
    EXPECT_EQ(campo("trans_ie", "1"), "___.___.___.___");
    EXPECT_EQ(campo("trans_tel", "1"), "(11)3333-4444");
    EXPECT_EQ(campo("trans_status", "1"), "A");
    EXPECT_EQ(veiculos("1"), (QStringList {"ABC1234/RJ/RNTC3/A", "ABC1234/SP/RNTC9/A", "ABC1D23/RJ/RNTC2/A"}));
    EXPECT_EQ(texto("txtCodigo"), "2") << "cleared as Novo";
    EXPECT_TRUE(veiculosDaGrade().isEmpty());

    carrega("1");
    EXPECT_EQ(texto("txtRazao"), "TRANSPORTES SAO JOSE DAVILA");
    EXPECT_TRUE(w<QRadioButton>("optFisica")->isChecked());
    EXPECT_EQ(texto("mskNumDoc"), "529.982.247-25");
    EXPECT_EQ(texto("msktel"), "(11)3333-4444");
    EXPECT_EQ(veiculosDaGrade().size(), 3);

    // A vehicle removed from the grid stays 'D' and comes back as the same row.
    removeVeiculo(veiculosDaGrade().indexOf("ABC1D23/RJ/RNTC2") + 1);
    {
        testsupport::ScriptedInteraction nada;   // the empty row asks nothing
        // Rows() - 1 is the blank row that closes the grid.
        registerstest::duploClique(grade(), grade()->Rows() - 1);
    }
    EXPECT_EQ(veiculosDaGrade().size(), 2);
    salva();
    EXPECT_EQ(veiculos("1"), (QStringList {"ABC1234/RJ/RNTC3/A", "ABC1234/SP/RNTC9/A", "ABC1D23/RJ/RNTC2/D"}));
    carrega("1");
    adiciona("ABC1D23", "RJ", "NOVO RNTC");
    salva();
    EXPECT_EQ(veiculos("1"), (QStringList {"ABC1234/RJ/RNTC3/A", "ABC1234/SP/RNTC9/A", "ABC1D23/RJ/NOVO RNTC/A"}));
    // Still three rows after ABC1D23 was marked 'D' and added again: its row was revived with the
    // new RNTC, not joined by a second one.
    EXPECT_EQ(contagem("TRANSPORTADORA_VEICULOS"), 3);

    // A save without vehicles marks them all 'D'.
    carrega("1");
    // Row 1 is removed three times because the remaining vehicles move up after each removal.
    for (int i = 0; i < 3; ++i)
        removeVeiculo(1);
    salva();
    EXPECT_EQ(veiculos("1"), (QStringList {"ABC1234/RJ/RNTC3/D", "ABC1234/SP/RNTC9/D", "ABC1D23/RJ/NOVO RNTC/D"}));
    EXPECT_EQ(contagem("TRANSPORTADORA"), 1);
}

TEST_F(CadTransp, PlacaRecusadaPeloFormularioNadaAdiciona)
{
    form();
    const struct { const char* placa; const char* uf; QString mensagem; } casos[] = {
        {"", "SP", u"Placa não digitada, verifique."_qs},
        {"A1C1234", "SP", u"Os três primeiros caracteres da placa devem ser alfanuméricos, verifique."_qs},
        {"ABC12X4", "SP", u"Os quatro ultimos caracteres da placa devem ser numéricos, verifique."_qs},
        {"ABC1234", "", "Verifique a UF do veiculo"},
    };
    // Each refusal must show its one critical message, ask neither of the adding questions and
    // leave the grid empty.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.placa);
        poe("txtPlaca", c.placa);
        poe("cmbUFVeiculo", c.uf);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, u"Atenção"_qs, c.mensagem, Button::Ok);
        clica("cmdadicionar");
        roteiro.verifyDone();
        EXPECT_TRUE(veiculosDaGrade().isEmpty());
    }
    // Nothing typed: done adding, nothing asked.
    poe("txtPlaca", "");
    poe("cmbUFVeiculo", "");
    // An empty script: with plate and state both blank the click must raise no dialog, which is
    // the form's side of VaiParaSalvar.
    testsupport::ScriptedInteraction nada;
    clica("cmdadicionar");
    EXPECT_TRUE(veiculosDaGrade().isEmpty());
    // The hyphen key is refused in the plate.
    poe("txtPlaca", "");
    // Real key events are needed here, since poe() would put the hyphen in without passing the key
    // filter. Of the eight keys typed, seven characters remain.
    QTest::keyClicks(w("txtPlaca"), "ABC-1234");
    EXPECT_EQ(texto("txtPlaca"), "ABC1234");
}

TEST_F(CadTransp, DocumentoPeloNumeroDeDigitos)
{
    // The stored digits decide the person type, with or without punctuation: 14 digits select the
    // legal person and 11 the natural one. Row 2 also holds 'ISENTO', which does not fit the mask
    // and must show as blank.
    cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc, trans_ie, trans_tel, trans_status) "
                 "VALUES ('1', 'JURIDICA', '11.222.333/0001-81', '110.042.490.114', '1133334444', 'A'), "
                 "('2', 'FISICA', '52998224725', 'ISENTO', '(__)____-____', 'A'), "
                 "('3', 'OUTRA', '1234', '___.___.___.___', '', 'A')");
    form();
    carrega("1");
    EXPECT_TRUE(w<QRadioButton>("optJuridica")->isChecked());
    EXPECT_EQ(texto("mskNumDoc"), "11.222.333/0001-81");
    EXPECT_EQ(texto("mskIE"), "110.042.490.114");
    EXPECT_EQ(texto("msktel"), "(11)3333-4444");
    carrega("2");
    EXPECT_TRUE(w<QRadioButton>("optFisica")->isChecked());
    EXPECT_EQ(texto("mskNumDoc"), "529.982.247-25");
    EXPECT_EQ(texto("mskIE"), "___.___.___.___");
    EXPECT_EQ(texto("msktel"), "(__)____-____");
    // Four digits match neither length, so the form falls back to the natural person with an empty
    // document mask.
    carrega("3");
    EXPECT_TRUE(w<QRadioButton>("optFisica")->isChecked());
    EXPECT_EQ(texto("mskNumDoc"), "___.___.___-__");
    // Choosing a type empties the document with its mask.
    w<QRadioButton>("optJuridica")->click();
    EXPECT_EQ(texto("mskNumDoc"), "__.___.___/____-__");
}

TEST_F(CadTransp, VerificacoesDoSalvar)
{
    form();
    // tipo is 0 for none, 1 for natural and 2 for legal person. The two "errado" documents are
    // valid numbers with the last digit changed, 25 to 24 and 81 to 80, so they have full length
    // and fail on the check digits alone. In the single-fault rows the other fields are valid, so
    // no other check can speak.
    const struct { const char* caso; const char* codigo; const char* nome; int tipo; const char* doc; QString msg; } casos[] = {
        {"codigo_vazio", "", "NOME", 1, "52998224725", u"Verifique o código"_qs},
        {"codigo_nao_numerico", "12a", "NOME", 1, "52998224725", u"Verifique o código"_qs},
        {"sem_nome", "5", "  ", 1, "52998224725", u"Verifique o Nome | Razão"_qs},
        {"sem_tipo", "5", "NOME", 0, "52998224725", u"Verifique o tipo de pessoa"_qs},
        {"cpf_incompleto", "5", "NOME", 1, "529.982.247-__", u"Verifique o número do documento"_qs},
        {"cpf_errado", "5", "NOME", 1, "52998224724", u"Verifique o número do documento"_qs},
        {"cnpj_errado", "5", "NOME", 2, "11222333000180", u"Verifique o número do documento"_qs},
        {"cnpj_incompleto", "5", "NOME", 2, "11.222.333/0001-__", u"Verifique o número do documento"_qs},
        // Two checks broken at once: only the earlier one speaks.
        {"codigo_antes_do_nome", "", "  ", 1, "52998224725", u"Verifique o código"_qs},
        {"nome_antes_do_tipo", "5", "", 0, "52998224725", u"Verifique o Nome | Razão"_qs},
        {"tipo_antes_do_documento", "5", "NOME", 0, "529.982.247-__", u"Verifique o tipo de pessoa"_qs},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        clica("cmdNovo");
        if (c.tipo == 0) {
            auto* f = w<QRadioButton>("optFisica");
            // cmdNovo has just checked optFisica, and Qt ignores setChecked(false) on the checked
            // button of an exclusive group. Lifting the exclusivity for a moment is what allows a
            // form with no type chosen.
            f->setAutoExclusive(false);
            f->setChecked(false);
            f->setAutoExclusive(true);
        } else {
            w<QRadioButton>(c.tipo == 1 ? "optFisica" : "optJuridica")->click();
        }
        poe("txtCodigo", c.codigo);
        poe("txtRazao", c.nome);
        // Must follow the choice of type above, which would otherwise empty the document again.
        poe("mskNumDoc", c.doc);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, u"Atenção"_qs, c.msg, Button::Ok);
        clica("cmdSalvar");
        roteiro.verifyDone();
        // The table starts empty and each refusal must write nothing, so the count stays at zero
        // through the whole loop.
        EXPECT_EQ(contagem("TRANSPORTADORA"), 0);
    }
    // A legal person with a valid CNPJ is saved.
    clica("cmdNovo");
    preenche();
    // Switching the type discards the CPF that preenche() entered, so the CNPJ is set after the
    // click. The code is 1 because none of the refused saves used it up.
    w<QRadioButton>("optJuridica")->click();
    poe("mskNumDoc", "11222333000181");
    salva();
    EXPECT_EQ(campo("trans_numdoc", "1"), "11.222.333/0001-81");
}

TEST_F(CadTransp, UfComTresLetrasRecusadaAoSair)
{
    form();
    poe("cmbUFTransp", "SPX");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, u"Atenção"_qs, "Dados invalidos na UF, verifique !", Button::Ok);
        registerstest::sai(w<QComboBox>("cmbUFTransp"));
    }
    EXPECT_EQ(texto("cmbUFTransp"), "");
    // Stays in force to the end of the test: choosing a valid state and leaving the box must raise
    // no dialog.
    testsupport::ScriptedInteraction nada;
    escolheUf("SP");
    registerstest::sai(w<QComboBox>("cmbUFTransp"));
    EXPECT_EQ(texto("cmbUFTransp"), "SP");
    auto* cidades = w<QComboBox>("cmbCidade");
    // The city seeded with an empty code is left out; the others read as name, hyphen and code.
    // They are sorted before comparison because their order in the list is not under test.
    ASSERT_EQ(cidades->count(), 2);
    QStringList itens {cidades->itemText(0), cidades->itemText(1)};
    itens.sort();
    EXPECT_EQ(itens.join('|'), "SANTOS - 3548500|SAO PAULO - 3550308");
}

TEST_F(CadTransp, ExcluidaDizQueNaoExisteESalvarAReativa)
{
    cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_status) VALUES ('7', 'EXCLUIDA', 'E')");
    cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_placa, veic_uf, veic_rntc, veic_status) "
                 "VALUES ('7', 'AAA1111', 'SP', '', 'A')");
    form();
    // Filled before the code is entered, so the test can tell that the failed load left these
    // values in place.
    preenche("DE VOLTA");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, u"Atenção"_qs, "Nenhuma transportadora encontrada com o codigo digitado",
                       Button::Ok);
        carrega("7");
    }
    EXPECT_EQ(texto("txtRazao"), "DE VOLTA") << "the form keeps what it shows";
    salva();
    // The save reuses the 'E' row and turns it back to 'A' instead of inserting a second carrier
    // 7. Its old vehicle was never loaded into the grid, so the save marks it 'D'.
    EXPECT_EQ(campo("trans_status", "7"), "A");
    EXPECT_EQ(campo("trans_razao", "7"), "DE VOLTA");
    EXPECT_EQ(contagem("TRANSPORTADORA"), 1);
    EXPECT_EQ(veiculos("7"), QStringList {"AAA1111/SP//D"});

    // "Excluir" marks 'E' and keeps the vehicles; on a code no carrier has, nothing.
    carrega("7");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção"_qs, "Deseja Excluir Os Dados ?", Button::Yes, Button::No);
        clica("CMDEXCLUIR");
    }
    EXPECT_EQ(campo("trans_status", "7"), "E");
    // The excluded code 7 still counts as taken, so the cleared form proposes 8.
    EXPECT_EQ(texto("txtCodigo"), "8");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção"_qs, "Deseja Excluir Os Dados ?", Button::Yes, Button::No);
        // The form now shows code 8, which has no row. The question is still asked, but the Yes
        // changes no carrier and the form ends up blank.
        clica("CMDEXCLUIR");
    }
    EXPECT_EQ(contagem("TRANSPORTADORA"), 1);
    EXPECT_EQ(texto("txtRazao"), "");
}

TEST_F(CadTransp, SairOuEscPerguntamComNaoProposto)
{
    // Queues the exit question; the answer varies while No stays the proposed button.
    const auto sair = [](testsupport::ScriptedInteraction& r, Button resposta) {
        r.expect(Icon::Question, u"Atenção"_qs, "Deseja Realmente Sair ?", resposta, Button::No);
    };
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        // The button and the Esc key must lead to the same question, and answering No keeps the
        // form open both times.
        sair(roteiro, Button::No);
        clica("cmbSair");
        sair(roteiro, Button::No);
        QTest::keyClick(w("txtRazao"), Qt::Key_Escape);
    }
    EXPECT_TRUE(form().isVisible());
    {
        testsupport::ScriptedInteraction roteiro;
        sair(roteiro, Button::Yes);
        QTest::keyClick(w("txtRazao"), Qt::Key_Escape);
    }
    EXPECT_FALSE(form().isVisible());
    // Answering Yes only hid the form, which m_form still owns. Dropping it makes the next clica()
    // open a new one, so the exit button can be tested with Yes as well.
    m_form.reset();
    {
        testsupport::ScriptedInteraction roteiro;
        sair(roteiro, Button::Yes);
        clica("cmbSair");
    }
    EXPECT_FALSE(form().isVisible());
}

TEST_F(CadTransp, DuasConexoesGravandoNovasTransportadorasFicamAmbas)
{
    // The form must open before the other connection writes, so that it holds code 1 when that
    // code is taken.
    form();
    ASSERT_EQ(texto("txtCodigo"), "1");
    core::Conexao& outra = testsupport::BancoDeTeste::instancia().admin();
    // The first callback inserts under the code it is handed; the second works out the next code
    // on the connection it is given. With the table empty this takes code 1.
    core::GravaComNovoCodigo(
        outra, "TRANSPORTADORA", "trans_cod",
        [&](const QString& c) {
            outra.executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_status) VALUES (?, 'DA OUTRA', 'A')",
                          {c});
        },
        [](core::Conexao& c, bool atual) { return registers::ProximoCodigoTransportadora(c, atual); });
    preenche();
    adiciona("XYZ9876", "SP", "");
    salva(u"O código 1 já foi usado em outro terminal; o registro foi gravado com o código 2."_qs);
    EXPECT_EQ(campo("trans_razao", "1"), "DA OUTRA");
    EXPECT_EQ(campo("trans_razao", "2"), "TRANSPORTES BETA");
    // The vehicle must follow its carrier to code 2; saved under the code first shown, it would
    // belong to the other terminal's carrier.
    EXPECT_TRUE(veiculos("1").isEmpty());
    EXPECT_EQ(veiculos("2"), QStringList {"XYZ9876/SP//A"});
}

TEST_F(CadTransp, FalhaNumVeiculoDeixaTudoComoEstava)
{
    cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc, trans_status) "
                 "VALUES ('3', 'ANTES', '529.982.247-25', 'A')");
    // BBB2222 already has a row marked 'D', so adding it again leads to an update, which the
    // trigger lets through. FAL1234 has no row and needs the insert that fails.
    cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_placa, veic_uf, veic_rntc, veic_status) "
                 "VALUES ('3', 'AAA1111', 'SP', 'R1', 'A'), ('3', 'BBB2222', 'SP', 'R2', 'D')");
    // Every vehicle insert fails: the carrier's update and the vehicle updates
    // that ran before it must be undone with it.
    testsupport::BancoDeTeste::instancia().admin().executa(
        "CREATE TRIGGER falha_veiculo BEFORE INSERT ON TRANSPORTADORA_VEICULOS FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha de teste'");
    form();
    carrega("3");
    poe("txtRazao", "DEPOIS");
    adiciona("BBB2222", "SP", "R2 NOVO");
    adiciona("FAL1234", "SP", "");
    {
        testsupport::ScriptedInteraction roteiro;
        // 1644 is the error number MySQL reports for an unhandled SIGNAL, so it shows that the
        // trigger caused the refusal.
        roteiro.expect(Icon::Critical, u"Atenção"_qs,
                       u"O banco de dados recusou a operação, que não foi concluída (erro 1644)."_qs, Button::Ok);
        clica("cmdSalvar");
        roteiro.verifyDone();
    }
    // The trigger belongs to the table and not to the connection, so it must be dropped before the
    // second save can insert FAL1234.
    testsupport::BancoDeTeste::instancia().admin().executa("DROP TRIGGER falha_veiculo");
    EXPECT_EQ(campo("trans_razao", "3"), "ANTES");
    // BBB2222 is back to 'D' with its old RNTC, which shows that the save is all or nothing.
    EXPECT_EQ(veiculos("3"), (QStringList {"AAA1111/SP/R1/A", "BBB2222/SP/R2/D"}));
    EXPECT_EQ(texto("txtRazao"), "DEPOIS") << "the form keeps what was typed";
    // Saved again once the fault is gone.
    salva();
    EXPECT_EQ(campo("trans_razao", "3"), "DEPOIS");
    // Nothing was reloaded or typed again, so the grid must have kept both added vehicles through
    // the failed save.
    EXPECT_EQ(veiculos("3"), (QStringList {"AAA1111/SP/R1/A", "BBB2222/SP/R2 NOVO/A", "FAL1234/SP//A"}));
}

} // namespace
