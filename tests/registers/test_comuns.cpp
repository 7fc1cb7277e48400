/*
 * Checks four small rules on registers: the order of the state abbreviations, how a mobile number
 * is displayed, what the carrier combo does with an unknown name, and which code a new record
 * receives. The first two are pure functions; the others run on a real database through fixtures
 * derived from Banco, which connects and empties two tables before each test. Questions to the
 * user are answered by a ScriptedInteraction that must exist, with its answers queued, before the
 * call that asks.
 */
#include "registers/novocodigo.h"
#include "registers/operadoras.h"

#include "core/celular.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/estados.h"
#include "schema/larguras.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

TEST(SiglasEstados, VinteESeteNaOrdemDosNomes)
{
    // The order is that of the state names, not of the abbreviations: Amapá (AP) comes before
    // Amazonas (AM), so sorting the abbreviations would break this.
    const QStringList& s = core::SiglasEstados();
    ASSERT_EQ(s.size(), 27);
    EXPECT_EQ(s.join(' '), "AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO");
}

struct CasoCelular { const char* nome; const char16_t* armazenado; const char16_t* exibido; };
class CelularParaExibir : public testing::TestWithParam<CasoCelular> {};
TEST_P(CelularParaExibir, ComoACaixaMostra)
{
    EXPECT_EQ(core::CelularParaExibir(QString::fromUtf16(GetParam().armazenado)),
              QString::fromUtf16(GetParam().exibido));
}
// The dash decides how a short number is read. "(21)8765-4321" has eight digits after the area
// code and gains a leading 9, while "2187654321" has no dash and keeps the ninth place open as
// "_". Fewer digits are padded on the left to eleven, so 12345 becomes 00000012345 and shows as
// (00)000012345.
INSTANTIATE_TEST_SUITE_P(Casos, CelularParaExibir, testing::Values(
    CasoCelular{"oito_digitos_com_traco_ganha_9", u"(21)8765-4321", u"(21)987654321"},
    CasoCelular{"dez_digitos_sem_traco_deixa_a_nona_casa", u"2187654321", u"(21)_87654321"},
    CasoCelular{"onze_digitos_como_estao", u"(21)987654321", u"(21)987654321"},
    CasoCelular{"so_o_traco_fica_vazio", u"-", u"(__)_________"},
    CasoCelular{"vazio_mostra_o_prompt", u"", u"(__)_________"},
    CasoCelular{"mascara_intocada_mostra_o_prompt", u"(__)_________", u"(__)_________"},
    CasoCelular{"poucos_digitos_zeros_a_esquerda", u"12345", u"(00)000012345"}),
    [](const auto& i) { return std::string(i.param.nome); });

struct Banco : testing::Test {
    testsupport::AmbienteTemporario amb;
    Banco()
    {
        schema::instalaLarguras();
        // The general connection has to be made first, because the deletes below go through it.
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM OPERADORA_CELULAR");
        cx().executa("DELETE FROM CLIENTES");
    }
};

struct ComboOperadoraTest : Banco {
    QComboBox combo;
    // Runs after Banco has emptied the tables but before the constructor body inserts the
    // carriers, so a test that looks at the list calls preenche first. It takes the address of
    // combo, which must stay declared above it.
    registers::ComboOperadora* regra = registers::ComboOperadora::aplica(&combo);
    ComboOperadoraTest()
    {
        // Code 3 is left out and the highest code, 4, belongs to an inactive carrier. A new
        // carrier must therefore get 5: the gap is not reused and inactive rows still count.
        cx().executa("INSERT INTO OPERADORA_CELULAR (OPER_COD, OPER_DESC, OPER_STATUS) VALUES "
                     "('1', 'VIVO', 'A'), ('2', 'TIM', 'A'), ('4', 'NEXTEL', 'I')");
    }
    QStringList itens() const
    {
        QStringList l;
        for (int i = 0; i < combo.count(); ++i)
            l << combo.itemText(i);
        return l;
    }
};

TEST_F(ComboOperadoraTest, ListaSoAsAtivas)
{
    regra->preenche();
    EXPECT_EQ(itens(), (QStringList {"VIVO", "TIM"}));
}

TEST_F(ComboOperadoraTest, ConhecidaOuVaziaNaoPergunta)
{
    testsupport::ScriptedInteraction roteiro;   // any question fails the test
    // NEXTEL is inactive and so absent from the list, yet it is in the table and counts as known.
    // Blank text is left exactly as typed, not trimmed.
    for (const char* t : {"VIVO", "NEXTEL", "   ", ""}) {
        combo.setEditText(t);
        regra->confere();
        EXPECT_EQ(combo.currentText(), t);
    }
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM OPERADORA_CELULAR").campo(0).toInt(), 3);
}

TEST_F(ComboOperadoraTest, SimGravaEmMaiusculasNoPrimeiroCodigoLivre)
{
    regra->preenche();
    testsupport::ScriptedInteraction roteiro;
    // The fourth argument is the scripted reply and the last one the default button, which the
    // check on defaultButton below confirms.
    roteiro.expect(Icon::Question, u"Atenção"_qs, u"Operadora não localizada, deseja cadastrar ?"_qs, Button::Yes,
                   Button::No);
    combo.setEditText("Claro");
    regra->confere();
    // A case-insensitive collation would match "Claro" here too, so the stored spelling is
    // compared separately below.
    const core::Registros r = cx().consulta("SELECT OPER_COD, OPER_DESC, OPER_STATUS FROM OPERADORA_CELULAR "
                                            "WHERE OPER_DESC = 'CLARO'");
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.texto(0), "5");   // after the highest, 4, the first free
    EXPECT_EQ(r.texto(1), "CLARO");
    EXPECT_EQ(r.texto(2), "A");
    // The edit field keeps the user's spelling; just the table and the list get the upper-case
    // one.
    EXPECT_EQ(combo.currentText(), "Claro");
    EXPECT_TRUE(itens().contains("CLARO"));
    const platform::Message m = roteiro.messages().value(0);
    EXPECT_EQ(m.title, u"Atenção"_qs);
    EXPECT_EQ(m.defaultButton, Button::No);
}

TEST_F(ComboOperadoraTest, NaoEsvaziaENadaGrava)
{
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, u"Atenção"_qs, u"Operadora não localizada, deseja cadastrar ?"_qs, Button::No,
                   Button::No);
    combo.setEditText("OI");
    regra->confere();
    // A refusal clears the field, so an unregistered name cannot stay behind in it.
    EXPECT_EQ(combo.currentText(), "");
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM OPERADORA_CELULAR").campo(0).toInt(), 3);
}

TEST_F(ComboOperadoraTest, TextoLongoDemaisERecusadoSemGravar)
{
    testsupport::ScriptedInteraction roteiro;
    // The length is judged after the user agrees to register, so the question comes first and the
    // error second.
    roteiro.expect(Icon::Question, u"Atenção"_qs, u"Operadora não localizada, deseja cadastrar ?"_qs, Button::Yes,
                   Button::No);
    roteiro.expect(Icon::Critical, u"Atenção"_qs, u"Operadora aceita no máximo 100 caracteres, verifique."_qs,
                   Button::Ok);
    // A line edit cuts text at its maximum length. The limit is raised so that all 150 characters
    // reach confere and exceed the 100 allowed.
    combo.lineEdit()->setMaxLength(1000);
    combo.setEditText(QString(150, u'x'));
    regra->confere();
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM OPERADORA_CELULAR").campo(0).toInt(), 3);
}

// The new record of a register: the typed code while free, else the next one.
struct Escolha : Banco {
    QString grava(const QString& digitado, const QString& nome)
    {
        // The lambda does the insert with whatever code it is handed, and the value returned is
        // the code the row was really stored under, which may differ from digitado.
        return core::GravaComNovoCodigo(
            cx(), "CLIENTES", "CLICOD",
            [&](const QString& c) { cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (?, ?)", {c, nome}); },
            registers::MantemCodigoDigitado(digitado, "CLIENTES", "CLICOD"));
    }
    static QString nome(const QString& cod)
    {
        const core::Registros r = cx().consulta("SELECT CLINOM FROM CLIENTES WHERE CLICOD = ?", {cod});
        // The marker keeps a missing row distinct from a client with an empty name.
        return r.eof() ? "<sem linha>" : r.texto(0);
    }
};

TEST_F(Escolha, CodigoLivreFicaOcupadoPassaAoProximo)
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (1, 'PRIMEIRO'), (2, 'SEGUNDO')");
    // The cases build on each other and cannot be reordered. Storing 7 makes it the highest code,
    // so the clash on 2 moves to 8; after 9 is kept, the three unusable inputs take 10, 11 and 12.
    const struct { const char* digitado; const char* gravado; } casos[] = {
        {"7", "7"},      // free: kept
        {"2", "8"},      // taken by another workstation: the next one, the row of 2 untouched
        {" 9 ", "9"},    // blanks around
        {"abc", "10"},   // not a number: the next one
        {"", "11"},
        {"0", "12"},
    };
    for (const auto& c : casos) {
        const QString gravado = grava(c.digitado, QString("NOVO ") + c.digitado);
        EXPECT_EQ(gravado, c.gravado) << c.digitado;
        EXPECT_EQ(nome(gravado), QString("NOVO ") + c.digitado);
    }
    EXPECT_EQ(nome("2"), "SEGUNDO");
    EXPECT_EQ(registers::MensagemCodigoTrocado("2", "8"),
              u"O código 2 já foi usado em outro terminal; o registro foi gravado com o código 8."_qs);
}

TEST_F(Escolha, DentroDaTransacaoTambemEscolhe)
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (3, 'TRES')");
    // The clash on 3 happens inside an open transaction, which must survive it: the row goes in as
    // 4 and the commit still succeeds.
    core::Transacao t(cx());
    EXPECT_EQ(grava("3", "OUTRO"), "4");
    t.commit();
    EXPECT_EQ(nome("3"), "TRES");
    EXPECT_EQ(nome("4"), "OUTRO");
}

} // namespace
