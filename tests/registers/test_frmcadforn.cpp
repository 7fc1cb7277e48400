/*
 * Takes the supplier form through loading, saving, deleting, reactivating and printing, and
 * compares what it shows with what FORNECEDORES and TEL_AGENDA hold. The fixture empties the
 * tables, seeds a state with its cities and opens the form on first use; the next code is proposed
 * on opening, so rows that should count must be inserted before that. Tests fill boxes with poe(),
 * load a supplier by leaving the code box, and save with the expected question queued ahead of the
 * click. That question depends on whether the code in the box already has a row. A second
 * connection plays the other workstation where two of them compete.
 */
#include "abertura.h"

#include "registers/frmcadforn.h"
#include "registers/novocodigo.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/mascara.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "reports/engine/relatorio.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Today by the platform clock, not by QDate, written the way the date box shows it.
QString hoje() { return platform::hoje().toString("dd/MM/yyyy"); }

// Asked in place of "Deseja salvar esse fornecedor ?" when the code in the box already has a row.
const QString ALTERACOES = u"Deseja salvar as alteraçãoes feitas ?."_qs;
const QString REATIVA = u"Este fornecedor foi excluido.\r\nDeseja ativar novamente?"_qs;
const QString EXCLUI = u"Deseja realmente excluir este fornecedor?."_qs;

struct CadForn : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<registers::FrmCadForn> m_form;

    CadForn()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // CONFIGURA is emptied too, so the setting that enables the detailed sheet is off unless a
        // test inserts it.
        for (const char* t : {"FORNECEDORES", "TEL_AGENDA", "OPERADORA_CELULAR", "CIDADES", "ESTADOS", "CONFIGURA"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO')");
        // Three cities of SP, one of them with a blank code; the form's list is expected to show
        // only the other two.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3548500', 'SP', 'SANTOS'), ('', 'SP', 'SEM CODIGO')");
        // The detailed sheet's button is not among these rights; the tests switch it through
        // CONFIGURA.
        registerstest::concedeDireitos("FrmCadForn", {"btnexcluir", "btnlistagem", "BTNNOVO", "btnsalvar"});
    }
    // The form as the menu opens it: from the program's registry, through the rights gate.
    registers::FrmCadForn& form()
    {
        // The first call opens the form, and the helpers below come through here as well.
        // Suppliers and settings that matter on opening have to be stored before any of them is
        // used.
        if (!m_form)
            m_form = registerstest::abrePeloPortao<registers::FrmCadForn>("FrmCadForn", u"CADASTRO DE FORNECEDORES"_qs);
        return *m_form;
    }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    template <class W = QLineEdit>
    W* w(const char* nome)
    {
        // A wrong name is recorded here, before the caller uses the null pointer, so the output
        // says which widget was not found.
        W* c = form().findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    // Looks for a combo first: the city and the operator are combos, and w() would record a
    // failure for them.
    QString texto(const char* nome)
    {
        if (auto* c = form().findChild<QComboBox*>(nome))
            return c->currentText();
        return w(nome)->text();
    }
    // The kind of widget decides the call. QLineEdit::setText is not virtual, so through a plain
    // QLineEdit pointer the masked box would get the base version and its mask would be passed
    // over.
    void poe(const char* nome, const QString& t)
    {
        if (auto* c = form().findChild<QComboBox*>(nome))
            c->setEditText(t);
        else if (auto* m = form().findChild<core::MascaraEdit*>(nome))
            m->setText(t);   // the masked box's own setText, which lays the text in the mask
        else
            w(nome)->setText(t);
    }
    // Leaving the code box is what loads the supplier. An unknown code empties the other fields
    // for a new one, and an inactive supplier brings a question that must be queued beforehand.
    void carrega(const QString& codigo)
    {
        poe("TxtCodFor", codigo);
        registerstest::sai(w("TxtCodFor"));
    }
    // Writes the row without opening the form. The trade name defaults to the legal name, and the
    // fixed registration date 2024-03-05 is what the printed sheet is later checked for.
    static void insere(int cod, const QString& nome, const QString& status = "A", const QString& cnpj = "",
                       const QString& fantasia = {})
    {
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORFAN, FORCNPJ, FORSTATUS, FORDTCAD) "
                     "VALUES (?, ?, ?, ?, ?, '2024-03-05')",
                     {cod, nome, fantasia.isEmpty() ? nome : fantasia, cnpj, status});
    }
    // The column goes into the SQL as text, so an expression such as DATE_FORMAT(...) works as
    // well as a name.
    static QString campo(const QString& coluna, int cod)
    {
        const core::Registros r = cx().consulta("SELECT " + coluna + " FROM FORNECEDORES WHERE FORCOD = ?", {cod});
        return r.eof() ? "<sem linha>" : r.texto(0);
    }
    static int contagem(const QString& tabela, const QString& condicao = "1=1", const QVariantList& v = {})
    {
        return cx().consulta("SELECT COUNT(*) FROM " + tabela + " WHERE " + condicao, v).campo(0).toInt();
    }
    // A supplier that passes every check.
    void preenche(const QString& nome = "DISTRIBUIDORA ALFA LTDA", const QString& fantasia = "ALFA")
    {
        // The spaces around the name are deliberate: the stored name is expected without them.
        poe("TxTForNom", "  " + nome + " ");
        poe("txtFant", fantasia);
        poe("TxTForEnd", "RUA UM, 10");
        poe("TxtForBair", "CENTRO");
        // The state goes in before the city because the list of cities follows the state.
        poe("TxtForUF", "SP");
        poe("TxtForCid", "SANTOS");
        // Digits only; the mask adds the rest, so 1133334444 becomes (11)3333-4444.
        poe("MskFortel", "1133334444");
        poe("MskForCelVend", "11987654321");
        poe("MskForCNPJ", "11222333000181");
        poe("TxtForIE", "110.042.490.11_");
        poe("cmdOperadora", "VIVO ");
        poe("TxtObs", "OBS");
    }
    // The default question is the one for a new supplier; pass ALTERACOES when the code has a row.
    // Answering No shows that the checks were passed without writing anything.
    void salva(Button resposta = Button::Yes, const QString& pergunta = "Deseja salvar esse fornecedor ?")
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção"_qs, pergunta, resposta, Button::No);
        clica("btnsalvar");
        roteiro.verifyDone();
    }
};

TEST_F(CadForn, AbreNoProximoCodigoComADataDeHoje)
{
    insere(3, "TRES");
    insere(7, "SETE", "I");
    EXPECT_EQ(form().windowTitle(), "CADASTRO DE FORNECEDORES");
    // The inactive supplier 7 counts too: the highest code plus one is 8, not 4.
    EXPECT_EQ(texto("TxtCodFor"), "8");
    EXPECT_EQ(texto("mskDtCad"), hoje());
    EXPECT_EQ(texto("MskForCNPJ"), "__.___.___/____-__");
    EXPECT_EQ(texto("MskForCelVend"), "(__)_________");
    EXPECT_EQ(form().findChild<QLabel*>("lblDica")->text(),
              u"F4 - Pesquisa Fornecedor por Razão Social    F9- Procura Fornecedor por Nome Fantasia"_qs);
    // The detailed sheet only with its setting on.
    EXPECT_FALSE(w<QPushButton>("relatdetalhado")->isEnabled());
}

TEST_F(CadForn, SalvaNovoComoDigitadoEPoeNaAgenda)
{
    form();
    preenche();
    salva();
    ASSERT_EQ(contagem("FORNECEDORES"), 1);
    // Masked fields are stored as displayed, placeholders included: the fax that was never filled
    // is saved as (__)____-____, not as an empty string. The mobile has nine digits after the area
    // code and no dash.
    const struct { const char* coluna; QString valor; } esperado[] = {
        {"FORNOM", "DISTRIBUIDORA ALFA LTDA"}, {"FORFAN", "ALFA"},       {"FORCEP", "__.___.___"},
        {"FORTEL1", "(11)3333-4444"},          {"FORFAX", "(__)____-____"}, {"FORTEL2", "(11)987654321"},
        {"FORCNPJ", "11.222.333/0001-81"},     {"FORIE", "110.042.490.11"}, {"FOROPERADORA", "VIVO "},
        {"FORSTATUS", "A"},                    {"FORUF", "SP"},          {"FORCID", "SANTOS"},
    };
    for (const auto& e : esperado)
        EXPECT_EQ(campo(e.coluna, 1), e.valor) << e.coluna;
    EXPECT_EQ(campo("DATE_FORMAT(FORDTCAD, '%d/%m/%Y')", 1), hoje());
    // No WHERE is needed, as the phone book was empty before this save. The entry carries the
    // trade name, not the legal name.
    const core::Registros a = cx().consulta("SELECT NOMECO, TELCO, FAXCO, CELCO, CIDADE, ENDERECO FROM TEL_AGENDA");
    ASSERT_FALSE(a.eof());
    EXPECT_EQ(a.texto(0), "ALFA");
    EXPECT_EQ(a.texto(1), "(11)3333-4444");
    EXPECT_EQ(a.texto(2), "(__)____-____");
    EXPECT_EQ(a.texto(3), "(11)987654321");
    EXPECT_EQ(a.texto(4), "SANTOS");
    EXPECT_EQ(a.texto(5), "RUA UM, 10");
    // Cleared, the next code proposed.
    EXPECT_EQ(texto("TxtCodFor"), "2");
    EXPECT_EQ(texto("TxTForNom"), "");

    // Saved again: the same entry, no second one.
    carrega("1");
    poe("MskFortel", "1144445555");
    // Code 1 now has a row, so the question about changes is asked.
    salva(Button::Yes, ALTERACOES);
    EXPECT_EQ(contagem("TEL_AGENDA"), 1);
    // The entry was found by its trade name and its phone replaced.
    EXPECT_EQ(cx().consulta("SELECT TELCO FROM TEL_AGENDA").texto(0), "(11)4444-5555");
    // A renamed trade name makes a second entry and leaves the first.
    carrega("1");
    // As the trade name is also the key into the phone book, the new name matches nothing and an
    // entry is added.
    poe("txtFant", "ALFA NOVA");
    salva(Button::Yes, ALTERACOES);
    EXPECT_EQ(contagem("TEL_AGENDA"), 2);
    EXPECT_EQ(contagem("TEL_AGENDA", "NOMECO = 'ALFA'"), 1);
    EXPECT_EQ(contagem("FORNECEDORES"), 1);
}

TEST_F(CadForn, AspasEAcentosGuardadosComoDigitados)
{
    form();
    preenche(u"CAFÉ D'OURO \"ESPECIAL\""_qs, u"D'ÁGUA"_qs);
    salva();
    EXPECT_EQ(campo("FORNOM", 1), u"CAFÉ D'OURO \"ESPECIAL\""_qs);
    EXPECT_EQ(campo("FORFAN", 1), u"D'ÁGUA"_qs);
    // The name is bound as a value, since its apostrophe would end a quoted SQL literal.
    EXPECT_EQ(contagem("TEL_AGENDA", "NOMECO = ?", {u"D'ÁGUA"_qs}), 1);
    carrega("1");
    EXPECT_EQ(texto("txtFant"), u"D'ÁGUA"_qs);
    // Nothing was changed; the save is repeated so that the phone book is searched again with the
    // apostrophe in the name.
    salva(Button::Yes, ALTERACOES);
    EXPECT_EQ(contagem("TEL_AGENDA"), 1) << "the quoted trade name finds its own entry";

    // A character the tables cannot hold is refused naming the field; nothing written.
    carrega("1");
    // This character takes two UTF-16 units, and the message has to show it whole, not half of it.
    poe("TxtObs", u"ENTREGA 🚚"_qs);
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, u"Atenção"_qs, ALTERACOES, Button::Yes, Button::No);
    roteiro.expect(Icon::Critical, u"Atenção"_qs,
                   u"O campo Obs contém o caractere \"🚚\", que não pode ser gravado, verifique."_qs, Button::Ok);
    clica("btnsalvar");
    roteiro.verifyDone();
    // Still the text from the first save, although the operator had answered Yes.
    EXPECT_EQ(campo("FOROBS", 1), "OBS");
    EXPECT_EQ(texto("TxtObs"), u"ENTREGA 🚚"_qs) << "the form keeps what was typed";
}

TEST_F(CadForn, CarregaComOsFormatosDoCadastro)
{
    // Inserted directly, to have values the form would not write itself: supplier 4 has bare
    // digits, 5 has empty masks and zeros, and 6 has NULLs.
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORFAN, FORCEP, FORTEL1, FORFAX, FORTEL2, FORCNPJ, "
                 "FORIE, FORUF, FORCID, FORDTCAD, FORSTATUS, FOROPERADORA) VALUES "
                 "(4, 'QUATRO', 'Q', '1001000', '1133334444', '0000000000', '(21)8765-4321', '11222333000181', "
                 "'123456', 'SP', 'SANTOS', NULL, 'A', 'TIM'), "
                 "(5, 'CINCO', 'C', '__.___.___', '(__)____-____', NULL, '2187654321', '00000000000000', "
                 "'000000000000', 'XX', '', '2020-02-29', 'A', NULL), "
                 "(6, 'SEIS', 'S', NULL, NULL, NULL, '21987654321', NULL, NULL, NULL, NULL, '2021-01-02', 'A', NULL)");
    form();
    // Nothing is queued: the three suppliers are active, so loading them asks no question.
    testsupport::ScriptedInteraction roteiro;
    carrega("4");
    // The stored 1001000 has seven digits; a zero in front makes eight, 01001000, laid out as
    // 01.001.000.
    EXPECT_EQ(texto("MskForCep"), "01.001.000");
    EXPECT_EQ(texto("MskFortel"), "(11)3333-4444");
    EXPECT_EQ(texto("MskForFax"), "(__)____-____") << "all zeros show empty";
    // (21)8765-4321 has eight digits after the area code, so a 9 goes in front of them: 987654321.
    EXPECT_EQ(texto("MskForCelVend"), "(21)987654321") << "the old eight-digit mobile gets its 9";
    EXPECT_EQ(texto("MskForCNPJ"), "11.222.333/0001-81");
    // The six digits are filled with zeros to nine, 000123456, and the group in front of them
    // holds spaces instead of placeholders.
    EXPECT_EQ(texto("TxtForIE"), "   .000.123.456") << "laid from the right";
    EXPECT_EQ(texto("mskDtCad"), "__/__/____");
    EXPECT_EQ(texto("cmdOperadora"), "TIM");
    // SAO PAULO and SANTOS; SEM CODIGO is left out for its blank code.
    EXPECT_EQ(form().findChild<QComboBox*>("TxtForCid")->count(), 2) << "the cities of SP with a code";

    carrega("5");
    EXPECT_EQ(texto("MskForCep"), "__.___.___");
    EXPECT_EQ(texto("MskFortel"), "(__)____-____");
    // Here the stored number is ten bare digits. It gets no 9: the first of the nine places stays
    // open.
    EXPECT_EQ(texto("MskForCelVend"), "(21)_87654321");
    EXPECT_EQ(texto("MskForCNPJ"), "__.___.___/____-__");
    // Zeros alone are shown as an empty mask, as with the CNPJ above.
    EXPECT_EQ(texto("TxtForIE"), "___.___.___.___");
    EXPECT_EQ(texto("mskDtCad"), "29/02/2020");
    // XX is not in ESTADOS, so the two cities listed for supplier 4 are still there.
    EXPECT_EQ(form().findChild<QComboBox*>("TxtForCid")->count(), 2) << "an unknown state leaves the list";

    carrega("6");
    // Eleven digits fill the mask exactly and are shown unchanged.
    EXPECT_EQ(texto("MskForCelVend"), "(21)987654321");
    EXPECT_EQ(texto("TxtForIE"), "___.___.___.___");
    EXPECT_EQ(texto("TxTForNom"), "SEIS");
}

TEST_F(CadForn, CodigoDesconhecidoComecaUmNovoSobEle)
{
    // With 1 as the highest code the proposal would be 2, so a supplier saved under 50 can only
    // come from the typed code.
    insere(1, "UM");
    form();
    carrega("50");
    EXPECT_EQ(texto("TxtCodFor"), "50");
    EXPECT_EQ(texto("TxTForNom"), "");
    preenche();
    // The question for a new supplier, since code 50 has no row yet.
    salva();
    EXPECT_EQ(campo("FORNOM", 50), "DISTRIBUIDORA ALFA LTDA");
    // The code box keeps digits only.
    poe("TxtCodFor", "12a");
    // The whole text is dropped, not just the letter: the box ends up empty, not with 12.
    EXPECT_EQ(texto("TxtCodFor"), "");
}

TEST_F(CadForn, ReativacaoPerguntaEAtivaNaHora)
{
    insere(2, "EXCLUIDO", "I");
    form();
    {
        testsupport::ScriptedInteraction roteiro;
        // The question is raised by the loading itself, so it is queued before carrega().
        roteiro.expect(Icon::Question, "Atenção aviso de fornecedor inativo", REATIVA, Button::No, Button::No);
        carrega("2");
        roteiro.verifyDone();
    }
    EXPECT_EQ(campo("FORSTATUS", 2), "I");
    // Highest code 2 plus one; the inactive row still holds its number.
    EXPECT_EQ(texto("TxtCodFor"), "3") << "cleared with a new code";
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção aviso de fornecedor inativo", REATIVA, Button::Yes, Button::No);
        carrega("2");
    }
    EXPECT_EQ(campo("FORSTATUS", 2), "A") << "active at once, before any save";
    EXPECT_EQ(texto("TxTForNom"), "EXCLUIDO");
}

TEST_F(CadForn, VerificacoesDoSalvarNaOrdem)
{
    // The owner of this CNPJ is inactive on purpose: the number stays taken all the same.
    insere(1, "OUTRO", "I", "11.222.333/0001-81");
    // An empty mask as CNPJ, to be shared further down by supplier 9.
    insere(2, "SEM CNPJ A", "A", "__.___.___/____-__");
    form();
    // The cases follow the order of the checks: names, then CNPJ, then code. The one without a
    // code leaves the CNPJ blank, so the duplicate check does not answer first.
    const struct { const char* caso; QString nome, fantasia, cnpj, codigo; Icon icone; QString titulo, mensagem; } casos[] = {
        {"sem_fantasia", "RAZAO", "", "11222333000181", "9", Icon::Critical, "KORVANTO",
         u"Favor digitar a razão social e o nome fantasia"_qs},
        {"sem_razao", "", "FANT", "", "9", Icon::Critical, "KORVANTO", u"Favor digitar a razão social e o nome fantasia"_qs},
        {"cnpj_de_outro_mesmo_excluido", "RAZAO", "FANT", "11222333000181", "9", Icon::Critical,
         "Erro duplicidade de CNPJ", u"CNPJ ou CGC pertence a outro cadastro,inclusão não permitida."_qs},
        {"sem_codigo", "RAZAO", "FANT", "", "", Icon::Critical, u"Atenção!... Aviso de Erro"_qs,
         u" Falta código de Fornecedor."_qs},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The form keeps its contents after a refusal, so each case sets all four boxes again.
        poe("TxtCodFor", c.codigo);
        poe("TxTForNom", c.nome);
        poe("txtFant", c.fantasia);
        poe("MskForCNPJ", c.cnpj);
        testsupport::ScriptedInteraction roteiro;
        // Only the message is queued: these checks come before the save question, which is not
        // reached.
        roteiro.expect(c.icone, c.titulo, c.mensagem, Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
        EXPECT_EQ(contagem("FORNECEDORES"), 2);
    }
    // The untouched CNPJ may be shared; a supplier keeps its own CNPJ.
    poe("TxtCodFor", "9");
    poe("MskForCNPJ", "");
    salva();
    // Supplier 2 has the same empty mask, and the save still went through, so blanks are not
    // compared as duplicates.
    EXPECT_EQ(campo("FORCNPJ", 9), "__.___.___/____-__");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção aviso de fornecedor inativo", REATIVA, Button::Yes, Button::No);
        carrega("1");
    }
    // Supplier 1 is found under its own CNPJ, which must not count as a duplicate of itself.
    salva(Button::Yes, ALTERACOES);
    EXPECT_EQ(campo("FORCNPJ", 1), "11.222.333/0001-81");
    // An invalid date becomes today without a message.
    carrega("2");
    poe("mskDtCad", "31/02/2020");
    salva(Button::Yes, ALTERACOES);
    EXPECT_EQ(campo("DATE_FORMAT(FORDTCAD, '%d/%m/%Y')", 2), hoje());
}

// The save's checks hold their order: with two of them broken at once only the
// earlier one speaks; once it is mended, the later one does.
TEST_F(CadForn, DuasVerificacoesQuebradasSoAPrimeiraFala)
{
    insere(1, "OUTRO", "I", "11.444.777/0001-61");
    form();
    // One check of the save: the box that triggers it, a value that fails, a value that passes,
    // and the dialog it shows.
    struct Verificacao {
        const char* nome;
        const char* campo;
        const char* quebrado;
        const char* consertado;
        const char* titulo;
        const char16_t* texto;
    };
    const Verificacao nomes {"nomes", "txtFant", "", "ALFA", "KORVANTO",
                             u"Favor digitar a razão social e o nome fantasia"};
    const Verificacao cnpj {"cnpj", "MskForCNPJ", "11444777000161", "11222333000181", "Erro duplicidade de CNPJ",
                            u"CNPJ ou CGC pertence a outro cadastro,inclusão não permitida."};
    const Verificacao codigo {"codigo", "TxtCodFor", "", "9", "Atenção!... Aviso de Erro",
                              u" Falta código de Fornecedor."};
    // Two overlapping pairs are enough for the order of three checks: names before CNPJ, and CNPJ
    // before code.
    const struct { Verificacao primeira, segunda; } pares[] = {{nomes, cnpj}, {cnpj, codigo}};
    // Queues just the one message, so a save that also complained about the second field would not
    // match the script.
    const auto falha = [&](const Verificacao& v) {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, QString::fromUtf8(v.titulo), QString::fromUtf16(v.texto), Button::Ok);
        clica("btnsalvar");
    };
    for (const auto& p : pares) {
        SCOPED_TRACE(std::string(p.primeira.nome) + " before " + p.segunda.nome);
        preenche();
        poe("TxtCodFor", "9");
        // Both values are set after preenche() and the code, which would otherwise overwrite them
        // with good ones.
        poe(p.primeira.campo, p.primeira.quebrado);
        poe(p.segunda.campo, p.segunda.quebrado);
        falha(p.primeira);
        poe(p.primeira.campo, p.primeira.consertado);
        falha(p.segunda);
        poe(p.segunda.campo, p.segunda.consertado);
        // Getting as far as the question proves that all three checks pass. The No keeps the table
        // at one row, so the next pair starts from the same state.
        salva(Button::No);
        EXPECT_EQ(contagem("FORNECEDORES"), 1);
    }

    // The blank code stops the save before an invalid date is replaced; once the
    // code is there the date becomes today before the question is asked.
    preenche();
    poe("TxtCodFor", "");
    poe("mskDtCad", "31/02/2020");
    falha(codigo);
    EXPECT_EQ(texto("mskDtCad"), "31/02/2020");
    poe("TxtCodFor", "9");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, u"Atenção"_qs, "Deseja salvar esse fornecedor ?", Button::No, Button::No);
        clica("btnsalvar");
    }
    // The date was replaced although the answer was No, so it happens before the question and
    // stays on screen.
    EXPECT_EQ(texto("mskDtCad"), hoje());
    EXPECT_EQ(contagem("FORNECEDORES"), 1);
}

TEST_F(CadForn, SairPerguntaComoEsc)
{
    form().show();
    // Both ways out ask the same question with the same title, so one script serves for the two
    // passes.
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Sair");
        const auto pede = [&] {
            if (esc)
                QTest::keyClick(w("TxTForNom"), Qt::Key_Escape);
            else
                clica("btnexit");
        };
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, u"Atenção...!"_qs, u"Deseja realmente sair do formulário?"_qs, Button::No,
                           Button::No);
            pede();
        }
        EXPECT_TRUE(form().isVisible());
        {
            testsupport::ScriptedInteraction roteiro;
            roteiro.expect(Icon::Question, u"Atenção...!"_qs, u"Deseja realmente sair do formulário?"_qs, Button::Yes,
                           Button::No);
            pede();
        }
        EXPECT_FALSE(form().isVisible());
        // The form was only hidden by the Yes; it is shown again for the next pass.
        form().show();
    }
}

TEST_F(CadForn, CnpjConferidoAoSairEDataAoDarEnter)
{
    form();
    // An empty CNPJ is accepted and so is 11222333000181, whose check digits are 81. The same
    // number ending in 80 fails on the last digit, and six digits are too few.
    const struct { const char* cnpj; bool aviso; } casos[] = {
        {"", false}, {"11222333000181", false}, {"11222333000180", true}, {"112223", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cnpj);
        poe("MskForCNPJ", c.cnpj);
        testsupport::ScriptedInteraction roteiro;
        if (c.aviso)
            roteiro.expect(Icon::Critical, "Erro de CNPJ/CGC ", u"N.º de CNPJ ou CGC inválido, tente novamente."_qs,
                           Button::Ok);
        // In the accepted cases nothing is queued, so leaving the box must stay silent.
        registerstest::sai(w("MskForCNPJ"));
        roteiro.verifyDone();
    }
    poe("mskDtCad", "");
    QTest::keyClick(w("mskDtCad"), Qt::Key_Return);
    EXPECT_EQ(texto("mskDtCad"), hoje());
    // Day 31 of month 02 with no year: a message this time, unlike the empty date above, but the
    // box ends with today in both cases.
    poe("mskDtCad", "3102");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, testsupport::qualquer, u"Data digitada inválida"_qs, Button::Ok);
        QTest::keyClick(w("mskDtCad"), Qt::Key_Return);
    }
    EXPECT_EQ(texto("mskDtCad"), hoje());
    // Enter in the legal name fills an empty trade name only.
    poe("TxTForNom", "RAZAO UM");
    poe("txtFant", "");
    QTest::keyClick(w("TxTForNom"), Qt::Key_Return);
    EXPECT_EQ(texto("txtFant"), "RAZAO UM");
    poe("TxTForNom", "RAZAO DOIS");
    // The trade name already has a text by now, so a second Enter must not replace it with RAZAO
    // DOIS.
    QTest::keyClick(w("TxTForNom"), Qt::Key_Return);
    EXPECT_EQ(texto("txtFant"), "RAZAO UM");
}

TEST_F(CadForn, ExcluiSoOFornecedorCarregado)
{
    insere(5, "CINCO");
    form();
    // Covers the next steps up to its verifyDone(): three ways of having a code in the box or a
    // supplier loaded before, with nothing to delete at the moment of the click.
    testsupport::ScriptedInteraction nada;   // no question at all
    clica("btnexcluir");                     // the proposal: nothing loaded
    carrega("5");
    // "Novo" lets go of the supplier that was loaded, so 5 is no longer what the delete button
    // would act on.
    clica("BTNNOVO");
    EXPECT_EQ(texto("TxtCodFor"), "6");
    EXPECT_EQ(texto("TxTForNom"), "");
    poe("TxtCodFor", "5");                   // typed again but not loaded
    clica("btnexcluir");
    nada.verifyDone();
    EXPECT_EQ(campo("FORSTATUS", 5), "A");

    carrega("5");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, u"Atenção!...Aviso de Exclusão."_qs, EXCLUI, Button::No, Button::No);
        clica("btnexcluir");
    }
    EXPECT_EQ(campo("FORSTATUS", 5), "A");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, u"Atenção!...Aviso de Exclusão."_qs, EXCLUI, Button::Yes, Button::No);
        clica("btnexcluir");
    }
    // Deleting sets the status to 'I'; the row stays, as the count below confirms.
    EXPECT_EQ(campo("FORSTATUS", 5), "I");
    EXPECT_EQ(contagem("FORNECEDORES"), 1);
    // The inactive supplier 5 still counts as the highest code, so 6 is proposed.
    EXPECT_EQ(texto("TxtCodFor"), "6");
}

TEST_F(CadForn, CarregaCadastroNaAtivacaoEDepoisEsvazia)
{
    insere(12, "DO XML", "A", "", "FANTASIA XML");
    // Set before show(), because the load takes place when the form is activated.
    form().carrega_cadastro = "12";
    form().show();
    EXPECT_EQ(texto("TxTForNom"), "DO XML");
    EXPECT_EQ(texto("txtFant"), "FANTASIA XML");
    // Emptied once used; otherwise the next activation would load supplier 12 again over whatever
    // the operator had typed.
    EXPECT_TRUE(form().carrega_cadastro.isEmpty());
    form().hide();
    // The box is blanked so that a second load would be visible in it.
    poe("TxtCodFor", "");
    form().show();
    EXPECT_EQ(texto("TxtCodFor"), "") << "a second activation loads nothing";
    form().hide();
}

TEST_F(CadForn, PesquisaSemEscolhaNaoCarrega)
{
    insere(3, "TRES");
    form();
    testsupport::ScriptedInteraction roteiro;
    // No handler is given, so the search dialog ends without a choice.
    roteiro.expectModal("FrmPesquisaAvancada");
    QTest::keyClick(&form(), Qt::Key_F4);
    roteiro.verifyDone();
    // The form had opened with 4, the highest code 3 plus one; after the search the box is empty,
    // and supplier 3 was not loaded.
    EXPECT_EQ(texto("TxtCodFor"), "");
    EXPECT_EQ(texto("TxTForNom"), "");
}

TEST_F(CadForn, DuasConexoesGravandoNovosFornecedoresFicamAmbos)
{
    form();
    // The proposal is made before the other connection writes, which sets up the clash.
    ASSERT_EQ(texto("TxtCodFor"), "1");
    core::Conexao& outra = testsupport::BancoDeTeste::instancia().admin();
    // The other connection numbers its row through GravaComNovoCodigo and, the table being empty,
    // also gets 1.
    core::GravaComNovoCodigo(outra, "FORNECEDORES", "FORCOD", [&](const QString& c) {
        outra.executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORFAN, FORSTATUS) VALUES (?, 'DA OUTRA', 'OUTRA', 'A')",
                      {c});
    });
    preenche();
    testsupport::ScriptedInteraction roteiro;
    // The proposed code is now taken: the changes question of an existing code,
    // then the new supplier goes in under the next code.
    roteiro.expect(Icon::Question, u"Atenção"_qs, ALTERACOES, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, u"Atenção"_qs,
                   u"O código 1 já foi usado em outro terminal; o registro foi gravado com o código 2."_qs, Button::Ok);
    clica("btnsalvar");
    roteiro.verifyDone();
    EXPECT_EQ(campo("FORNOM", 1), "DA OUTRA");
    EXPECT_EQ(campo("FORNOM", 2), "DISTRIBUIDORA ALFA LTDA");
    // The other supplier was inserted straight into its table, without a phone book entry, so the
    // one found here belongs to this save.
    EXPECT_EQ(contagem("TEL_AGENDA"), 1);
}

TEST_F(CadForn, EdicaoAlteradaEmOutroTerminalNaoSobrescreve)
{
    insere(4, "ORIGINAL");
    form();
    carrega("4");
    // Changed after the form loaded the row, so the form's copy is out of date when it saves. Both
    // sides change the address, which makes an overwrite visible.
    testsupport::BancoDeTeste::instancia().admin().executa("UPDATE FORNECEDORES SET FOREND = 'DA OUTRA' WHERE FORCOD = 4");
    poe("TxTForEnd", "MINHA");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, u"Atenção"_qs, ALTERACOES, Button::Yes, Button::No);
    roteiro.expect(Icon::Warning, u"Atenção"_qs,
                   "Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente.",
                   Button::Ok);
    clica("btnsalvar");
    roteiro.verifyDone();
    EXPECT_EQ(campo("FOREND", 4), "DA OUTRA");
    EXPECT_EQ(contagem("TEL_AGENDA"), 0) << "the phone book is written with the row or not at all";
}

TEST_F(CadForn, ListagemEFichaEmPdf)
{
    QTemporaryDir dir;
    // Stored before the first use of form(), so the button for the detailed sheet, clicked at the
    // end, is enabled when the form opens.
    cx().executa("INSERT INTO CONFIGURA (CONF_FORN_HABILITA_BOTAO_CADASTRO_DETALHADO) VALUES ('S')");
    {
        testsupport::ScriptedInteraction roteiro;
        // There are no suppliers yet, so the button gives this message instead of an empty list.
        roteiro.expect(Icon::Information, "Aviso..", u"Não há informações para este solicitado."_qs, Button::Ok);
        clica("btnlistagem");
    }
    insere(1, "ZETA COMERCIO");
    insere(2, "ALFA DELETADO", "I");
    cx().executa("UPDATE FORNECEDORES SET FORMAIL = 'zeta@exemplo.com.br', FORTEL1 = '(11)3333-4444' WHERE FORCOD = 1");
    const QString lista = dir.filePath("lista.pdf");
    // Written straight to a file instead of through the button, so that the text of the pages can
    // be read back.
    ASSERT_TRUE(registers::RelatorioListaFornecedores(registers::ConsultaListaFornecedores()).geraPdf(lista));
    const QStringList paginas = testsupport::paginasPdf(lista);
    ASSERT_EQ(paginas.size(), 1);
    const QString p = paginas[0];
    for (const QString& t : {u"Listagem de Fornecedores"_qs, u"de Emissão :"_qs, hoje(), u"Cód."_qs,
                             u"Fornecedor"_qs, u"E-mail"_qs, u"Celular"_qs, u"zeta@exemplo.com.br"_qs,
                             u"(11)3333-4444"_qs})
        EXPECT_TRUE(p.contains(t)) << t.toStdString();
    EXPECT_LT(p.indexOf("ALFA DELETADO"), p.indexOf("ZETA COMERCIO")) << "every status, by legal name";
    // indexOf gives -1 for a missing text, which would also pass the comparison above; this makes
    // sure that the inactive supplier is really on the page.
    EXPECT_GE(p.indexOf("ALFA DELETADO"), 0);

    // The sheet shows what the form holds, unsaved changes too.
    carrega("1");
    poe("TxtObs", "NAO SALVO AINDA");
    poe("MskForFax", "");
    poe("cmdOperadora", "CLARO");
    poe("MskForCelVend", "11987654321");
    const QString ficha = dir.filePath("ficha.pdf");
    // ficha() hands over the form's present contents, so the sheet can be built without a save.
    ASSERT_TRUE(registers::RelatorioFornecedorCompleto(form().ficha()).geraPdf(ficha));
    const QString f = testsupport::paginasPdf(ficha).join("\n");
    for (const QString& t : {u"ZETA COMERCIO"_qs, u"NAO SALVO AINDA"_qs, u"zeta@exemplo.com.br"_qs})
        EXPECT_TRUE(f.contains(t)) << t.toStdString() << "\n" << f.toStdString();
    // The date given by insere(). The gaps between columns vary in the extracted text, hence " +".
    EXPECT_TRUE(f.contains(QRegularExpression("DAT\\. CAD\\. +05/03/2024"))) << f.toStdString();
    // With the fax blanked, the operator and the mobile number are what follows the FAX label in
    // the extracted text.
    EXPECT_TRUE(f.contains(QRegularExpression("FAX : +CLARO +\\(11\\)987654321"))) << f.toStdString();
    // Printing stored nothing: the observation typed above is on the sheet but not in the row.
    EXPECT_EQ(campo("FOROBS", 1), "");
    // Through the button, as the operator sees it.
    testsupport::ScriptedInteraction roteiro;
    // The sheet and the list open as separate modal windows, each queued right before its button
    // is clicked.
    roteiro.expectModal("Activfornecedorcompleto");
    clica("relatdetalhado");
    roteiro.expectModal("ActvFornecedor");
    clica("btnlistagem");
    roteiro.verifyDone();
}

} // namespace
