/*
 * Checks the rules that decide which tax fields are open, marked as required or accompanied by a
 * note for a given CST, first as plain results and then on real widgets. The ICMS tables write
 * field sets as words, which conjunto() turns into sets and nomes() turns back into text for
 * comparison. The same codes go through the conference, register, item and product variants, which
 * differ in the fields they have and in how they treat the credit. PIS/COFINS and IPI have their
 * own smaller rules. The last tests apply the conference rule to a dialog and follow its state
 * from one code to the next.
 */
#include "taxation/aplicacampos.h"
#include "taxation/catalogos.h"
#include "taxation/regrascampos.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace taxation;
using C = CampoIcms;

namespace {

// Field names as the conference dialog's controls, and the groups the rules name.
const std::map<std::string, CamposIcms>& Nomes()
{
    // Built once, at the first call. The single fields must be entered before the groups, since a
    // name not yet in the map would be created by operator[] as an empty set and silently shrink
    // the group.
    static const std::map<std::string, CamposIcms> m = [] {
        std::map<std::string, CamposIcms> r;
        const auto& n = NomesCamposConferencia();
        for (int i = 0; i < QUANTIDADE_CAMPOS_ICMS; ++i)
            r[n[size_t(i)]] = campos({CampoIcms(i)});
        r["credito"] = r["txtAliquotaAplicavel"] | r["txtCreditoICMSAproveitado"];
        r["retido"] = r["txtBCICMSSTRetido"] | r["txtICMSSTRetido"];
        // The ST group includes its apply button, while the ICMS group leaves CMDAPLICARBC out:
        // code 900 opens the ICMS fields but not that button, so the cases name it separately.
        r["ST"] = r["cmbModalidadeICMSST"] | r["txtReducaoBCICMSST"] | r["txtMargemValAdicICMSST"] | r["txtAliqICMSST"]
            | r["txtBCICMSST"] | r["CMDAPLICARBCST"] | r["txtValorICMSST"];
        r["ICMS"] = r["cmbModalidadeICMS"] | r["txtAliqICMS"] | r["txtBCICMS"] | r["txtValorICMS"];
        // The ten fields marked by default: two of the credit, four of ICMS and four of ST. Codes
        // with other marks are written as additions to this group or spelled out.
        r["dez"] = r["credito"] | r["ICMS"] | r["cmbModalidadeICMSST"] | r["txtAliqICMSST"] | r["txtBCICMSST"]
            | r["txtValorICMSST"];
        return r;
    }();
    return m;
}

// Union of the fields and groups named in the text, separated by spaces. An unknown word throws
// from at(), so a misspelled case fails instead of testing a smaller set; an empty text gives the
// empty set.
CamposIcms conjunto(const char* texto)
{
    CamposIcms c;
    std::istringstream in(texto);
    for (std::string palavra; in >> palavra;)
        c |= Nomes().at(palavra);
    return c;
}

// Lists the names in the order of the enumeration, so equal sets give equal texts however the case
// was written, and a failure shows field names instead of bits.
std::string nomes(const CamposIcms& c)
{
    std::string r;
    for (int i = 0; i < QUANTIDADE_CAMPOS_ICMS; ++i)
        if (c.test(size_t(i)))
            r += std::string(r.empty() ? "" : " ") + NomesCamposConferencia()[size_t(i)];
    return r;
}

// One row of the conference table. Marks are independent of open fields: code 102 opens nothing
// and still marks ten. Codes 201 and 202 show the note, 203 does not, although all three open the
// ST fields.
struct CasoConferencia {
    const char* cst;
    const char* abertos;     // "" = every field closed
    const char* marcados;
    int aviso;               // 1 shown, 0 hidden
};

class CamposConferencia : public testing::TestWithParam<CasoConferencia> {};

// Texts without digits before a hyphen, such as "", "00" alone or "- 00 Tributada", close every
// field and keep the ten marks. They still give a definite answer, unlike the numeric codes
// outside the table in the next test.
TEST_P(CamposConferencia, AbreMarcaEAvisaComoOCodigoPede)
{
    const CasoConferencia& c = GetParam();
    const EstadoCamposIcms e = ConfiguraCamposCstConferencia(QString::fromUtf8(c.cst));
    // An absent value means "leave the fields as they are", so it has to be ruled out before the
    // set is read.
    ASSERT_TRUE(e.abertos.has_value());
    EXPECT_EQ(nomes(*e.abertos), nomes(conjunto(c.abertos)));
    EXPECT_EQ(nomes(e.marcados), nomes(conjunto(c.marcados)));
    ASSERT_TRUE(e.aviso.has_value());
    EXPECT_EQ(*e.aviso, c.aviso == 1);
}

// The list texts themselves, so that a code the list spells differently shows up here.
INSTANTIATE_TEST_SUITE_P(TodosOsCodigos, CamposConferencia, testing::Values(
    CasoConferencia{"00 - Tributada integralmente", "ICMS CMDAPLICARBC", "dez", 0},
    CasoConferencia{"10 - Tributada com cobrança do ICMS por ST", "ICMS CMDAPLICARBC ST", "dez", 0},
    CasoConferencia{"20 - Com redução da base de cálculo", "ICMS CMDAPLICARBC txtReducaoBCICMS", "dez txtReducaoBCICMS", 0},
    CasoConferencia{"30 - Isenta ou não tributada e com cobrança do ICMS por ST", "ST", "dez", 0},
    CasoConferencia{"40 - Isenta", "CMBMOTIVO txtValorICMS", "credito cmbModalidadeICMS txtAliqICMS txtBCICMS cmbModalidadeICMSST txtAliqICMSST txtBCICMSST txtValorICMSST", 0},
    CasoConferencia{"41 - Não tributada", "CMBMOTIVO txtValorICMS", "credito cmbModalidadeICMS txtAliqICMS txtBCICMS cmbModalidadeICMSST txtAliqICMSST txtBCICMSST txtValorICMSST", 0},
    CasoConferencia{"50 - Suspensão", "CMBMOTIVO txtValorICMS", "credito cmbModalidadeICMS txtAliqICMS txtBCICMS cmbModalidadeICMSST txtAliqICMSST txtBCICMSST txtValorICMSST", 0},
    CasoConferencia{"51 - Diferimento", "ICMS CMDAPLICARBC txtReducaoBCICMS", "credito cmbModalidadeICMSST txtAliqICMSST txtBCICMSST txtValorICMSST", 0},
    CasoConferencia{"60 - Cobrado anteriormente por ST", "retido", "dez", 0},
    CasoConferencia{"70 - Com redução da base de caálculo e cobrança do ICMS por ST", "ICMS CMDAPLICARBC txtReducaoBCICMS ST", "dez txtReducaoBCICMS", 0},
    CasoConferencia{"90 - Outras", "ICMS CMDAPLICARBC txtReducaoBCICMS ST", "", 0},
    CasoConferencia{"101 - Tributada com permissão de crédito", "credito", "dez", 0},
    CasoConferencia{"102 - Tributada sem permissão de crédito", "", "dez", 0},
    CasoConferencia{"103 - Isenção do ICMS para faixa de receita bruta", "", "dez", 0},
    CasoConferencia{"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST", "credito ST", "dez", 1},
    CasoConferencia{"202 - Tributada sem permissão de crédito e com cobrança do ICMS po ST", "ST", "dez", 1},
    CasoConferencia{"203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST", "ST", "dez", 0},
    CasoConferencia{"300 - Imune", "", "dez", 0},
    CasoConferencia{"400 - Não tributada", "", "dez", 0},
    CasoConferencia{"500 - ICMS cobrado anteriormente por ST ou por antecipação", "retido", "dez", 0},
    CasoConferencia{"900 - Outros", "credito ICMS txtReducaoBCICMS ST", "", 0},
    CasoConferencia{"", "", "dez", 0},
    CasoConferencia{"00", "", "dez", 0},
    CasoConferencia{"- 00 Tributada", "", "dez", 0},
    CasoConferencia{"AB - Texto", "", "dez", 0}));

// The code is matched as written, not by its numeric value: "0" and "000" do not count as "00".
// For such codes the open fields and the note come back without a value, which keeps their
// previous state, while the ten marks are set again.
TEST(CamposConferencia, CodigoNumericoForaDaTabelaSoRestauraAsMarcas)
{
    for (const char* texto : {"0 - Tributada integralmente", "000 - x", "61 - x", "99 - x"}) {
        const EstadoCamposIcms e = ConfiguraCamposCstConferencia(texto);
        EXPECT_FALSE(e.abertos.has_value()) << texto;
        EXPECT_FALSE(e.aviso.has_value()) << texto;
        EXPECT_EQ(nomes(e.marcados), nomes(conjunto("dez"))) << texto;
    }
}

// The register: its twelve fields, and the credit closed for 101, 201 and 900 while
// the credit is computed on the invoice.
struct CasoCadastro { const char* cst; bool calculaCredito; const char* abertos; const char* marcados; };
class CamposCadastro : public testing::TestWithParam<CasoCadastro> {};
// The register lacks the four base and value fields and the two apply buttons, so 18 fields become
// 12. The default marks shrink from ten to six for the same reason, and the note stays without a
// value for these cases.
TEST_P(CamposCadastro, DozeCamposDoCadastro)
{
    const CasoCadastro& c = GetParam();
    const EstadoCamposIcms e = ConfiguraCamposCstCadastro(QString::fromUtf8(c.cst), c.calculaCredito);
    ASSERT_TRUE(e.abertos.has_value());
    EXPECT_EQ(nomes(*e.abertos), nomes(conjunto(c.abertos)));
    EXPECT_EQ(nomes(e.marcados), nomes(conjunto(c.marcados)));
    EXPECT_FALSE(e.aviso.has_value());
}
// The flag matters where the credit would open: 101 opens both credit fields with false, but only
// txtAliquotaAplicavel with true. The closed credit field keeps its mark. For 60 the flag changes
// nothing, since that code opens the withheld fields only.
INSTANTIATE_TEST_SUITE_P(Casos, CamposCadastro, testing::Values(
    CasoCadastro{"00 - Tributada integralmente", false, "cmbModalidadeICMS txtAliqICMS", "credito cmbModalidadeICMS txtAliqICMS cmbModalidadeICMSST txtAliqICMSST"},
    CasoCadastro{"20 - Com redução da base de cálculo", false, "cmbModalidadeICMS txtAliqICMS txtReducaoBCICMS", "credito cmbModalidadeICMS txtAliqICMS txtReducaoBCICMS cmbModalidadeICMSST txtAliqICMSST"},
    CasoCadastro{"40 - Isenta", false, "CMBMOTIVO", "credito cmbModalidadeICMS txtAliqICMS cmbModalidadeICMSST txtAliqICMSST"},
    CasoCadastro{"51 - Diferimento", false, "cmbModalidadeICMS txtAliqICMS txtReducaoBCICMS", "credito cmbModalidadeICMSST txtAliqICMSST"},
    CasoCadastro{"70 - Com redução da base de caálculo e cobrança do ICMS por ST", false, "cmbModalidadeICMS txtAliqICMS txtReducaoBCICMS cmbModalidadeICMSST txtReducaoBCICMSST txtMargemValAdicICMSST txtAliqICMSST", "credito cmbModalidadeICMS txtAliqICMS txtReducaoBCICMS cmbModalidadeICMSST txtAliqICMSST"},
    CasoCadastro{"90 - Outras", false, "cmbModalidadeICMS txtAliqICMS txtReducaoBCICMS cmbModalidadeICMSST txtReducaoBCICMSST txtMargemValAdicICMSST txtAliqICMSST", ""},
    CasoCadastro{"101 - Tributada com permissão de crédito", false, "credito", "credito cmbModalidadeICMS txtAliqICMS cmbModalidadeICMSST txtAliqICMSST"},
    CasoCadastro{"101 - Tributada com permissão de crédito", true, "txtAliquotaAplicavel", "credito cmbModalidadeICMS txtAliqICMS cmbModalidadeICMSST txtAliqICMSST"},
    CasoCadastro{"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST", true, "txtAliquotaAplicavel cmbModalidadeICMSST txtReducaoBCICMSST txtMargemValAdicICMSST txtAliqICMSST", "credito cmbModalidadeICMS txtAliqICMS cmbModalidadeICMSST txtAliqICMSST"},
    CasoCadastro{"900 - Outros", true, "txtAliquotaAplicavel cmbModalidadeICMS txtAliqICMS txtReducaoBCICMS cmbModalidadeICMSST txtReducaoBCICMSST txtMargemValAdicICMSST txtAliqICMSST", ""},
    CasoCadastro{"900 - Outros", false, "credito cmbModalidadeICMS txtAliqICMS txtReducaoBCICMS cmbModalidadeICMSST txtReducaoBCICMSST txtMargemValAdicICMSST txtAliqICMSST", ""},
    CasoCadastro{"60 - Cobrado anteriormente por ST", true, "retido", "credito cmbModalidadeICMS txtAliqICMS cmbModalidadeICMSST txtAliqICMSST"},
    CasoCadastro{"00", false, "", "credito cmbModalidadeICMS txtAliqICMS cmbModalidadeICMSST txtAliqICMSST"}));

// Only the part before the hyphen counts, so "x" can stand for the description. The item and
// product variants take no flag and open the credit, while the register with the flag set closes
// it for the same three codes.
TEST(CamposIcms, DialogoDoItemEProdutoAbremOCreditoQualquerQueSejaAConfiguracao)
{
    for (const char* cst : {"101 - x", "201 - x", "900 - x"}) {
        EXPECT_TRUE(ConfiguraCamposCstTela(cst).aberto(C::Credito)) << cst;
        EXPECT_TRUE(ConfiguraCamposIcms(cst).aberto(C::Credito)) << cst;
        EXPECT_FALSE(ConfiguraCamposCstCadastro(cst, true).aberto(C::Credito)) << cst;
    }
}

// Code 40 opens the ICMS value without marking it, yet the closed base stays marked.
TEST(CamposIcms, ProdutoTemOsQuatroCamposDeValorMasNaoOsBotoes)
{
    const EstadoCamposIcms e = ConfiguraCamposIcms("40 - Isenta");
    EXPECT_EQ(nomes(*e.abertos), "CMBMOTIVO txtValorICMS");
    EXPECT_FALSE(e.marcado(C::ValorIcms));
    EXPECT_TRUE(e.marcado(C::BcIcms));
    // Code 900 opens the widest set, so it shows that the four base and value fields exist here
    // while the apply button is not present.
    const EstadoCamposIcms n = ConfiguraCamposIcms("900 - Outros");
    EXPECT_FALSE(n.presentes.test(size_t(C::AplicaBcIcms)));
    EXPECT_TRUE(n.aberto(C::BcIcms) && n.aberto(C::ValorIcms) && n.aberto(C::BcSt) && n.aberto(C::ValorSt));
    // An absent note counts as false, so this passes only if the note is explicitly on.
    EXPECT_TRUE(ConfiguraCamposIcms("202 - x").aviso.value_or(false));
}

// One row per rate type text, with the three boxes expected open and the caption that lists the
// matching CSTs.
struct CasoPis { const char* tipo; bool tipoAliquota, porcentagem, valor; const char* rotulo; };
class CamposPisCofins : public testing::TestWithParam<CasoPis> {};
// The rate type text, not a CST code, is the input here; the list of codes in the caption is an
// output.
TEST_P(CamposPisCofins, TipoDeCstDecideAsCaixasEORotulo)
{
    const CasoPis& c = GetParam();
    const EstadoCamposPisCofins e = ConfiguraCamposPisCofins(c.tipo);
    EXPECT_EQ(e.tipoAliquota, c.tipoAliquota);
    EXPECT_EQ(e.porcentagem, c.porcentagem);
    EXPECT_EQ(e.valor, c.valor);
    EXPECT_EQ(e.rotuloCst.toStdString(), c.rotulo);
}
// An unknown text behaves like the type that allows both percentage and reais: only the type box
// opens, so that the user can choose. The empty text is a case of its own, with all boxes closed
// and no caption.
INSTANTIATE_TEST_SUITE_P(Casos, CamposPisCofins, testing::Values(
    CasoPis{"ALIQUOTA EM PORCENTAGEM", false, true, false, "CST 01 02"},
    CasoPis{"ALIQUOTA EM REAIS", false, false, true, "CST 03"},
    CasoPis{"ISENTO", false, false, false, "CST 04 06 07 08 09"},
    CasoPis{"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS", true, false, false,
            "CST 05 49 50 51 52 53 54 55 56 60 61 62 63 64 65 66 67 70 71 72 73 74 75 98 99"},
    CasoPis{"OUTRO TEXTO", true, false, false,
            "CST 05 49 50 51 52 53 54 55 56 60 61 62 63 64 65 66 67 70 71 72 73 74 75 98 99"},
    CasoPis{"", false, false, false, ""}));

// The item dialog's rule goes by the CST code itself, read as a number.
struct CasoPisTela { const char* nome; const char* cst; bool tipoAliquota, porcentagem, valor; };
// Separate fixture because the input is a CST text here and the caption is not part of the result.
class CamposPisTela : public testing::TestWithParam<CasoPisTela> {};
TEST_P(CamposPisTela, CodigoDoCstDecideAsCaixas)
{
    const CasoPisTela& c = GetParam();
    const EstadoCamposPisCofins e = ConfiguraCamposPisTela(QString::fromUtf8(c.cst));
    EXPECT_EQ(e.tipoAliquota, c.tipoAliquota);
    EXPECT_EQ(e.porcentagem, c.porcentagem);
    EXPECT_EQ(e.valor, c.valor);
    // This variant leaves the caption empty, in contrast to the one driven by the rate type.
    EXPECT_TRUE(e.rotuloCst.isEmpty());
}
// Code 1 or 2 opens the percentage, 3 the value, and codes such as 49, 56, 67, 75, 98 and 99 open
// type and percentage together. 57 falls between the groups and closes everything. Since the code
// is read as a number, "2" works without its zero, and "99" needs no hyphen; "-99" is read with
// its sign and matches no group. The first member becomes the test's name, so it must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, CamposPisTela, testing::Values(
    CasoPisTela{"basica", "01 - Operação Tributável com Alíquota Básica", false, true, false},
    CasoPisTela{"diferenciada_sem_zero", "2", false, true, false},
    CasoPisTela{"por_unidade", "03 - Operação Tributável com Alíquota por Unidade de Medida de Produto", false, false, true},
    CasoPisTela{"isenta", "07 - Operação Isenta da Contribuição", false, false, false},
    CasoPisTela{"monofasica", "04 - x", false, false, false},
    CasoPisTela{"outras_saida", "49 - Outras Operações de Saída", true, true, false},
    CasoPisTela{"credito", "56 - x", true, true, false},
    CasoPisTela{"fora_dos_grupos", "57 - x", false, false, false},
    CasoPisTela{"presumido", "67 - x", true, true, false},
    CasoPisTela{"aquisicao", "75 - x", true, true, false},
    CasoPisTela{"outras_entrada", "98 - x", true, true, false},
    CasoPisTela{"outras", "99 - Outras Operações", true, true, false},
    CasoPisTela{"sem_hifen", "99", true, true, false},
    CasoPisTela{"hifen_no_inicio", "-99", false, false, false},
    CasoPisTela{"letras", "AB - x", false, false, false},
    CasoPisTela{"vazio", "", false, false, false}),
    [](const auto& i) { return std::string(i.param.nome); });

// The text is cut at the first hyphen and trimmed afterwards. A hyphen in the very first position
// does not cut, so "-5 " gives "-5"; in " -5" it is in the second position, and only the blank
// before it remains, which trims to nothing.
TEST(CamposPisTela, CodigoDoCstAntesDoPrimeiroHifen)
{
    EXPECT_EQ(CodigoCstTela(" 01 - a - b").toStdString(), "01");
    EXPECT_EQ(CodigoCstTela("101").toStdString(), "101");
    EXPECT_EQ(CodigoCstTela("-5 ").toStdString(), "-5");
    EXPECT_EQ(CodigoCstTela(" -5").toStdString(), "");
    EXPECT_EQ(CodigoCstTela("").toStdString(), "");
}

// Runs over both IPI lists, so an entry added to either is checked too. The first two characters
// are the code, and 00, 49, 50 and 99 are the ones that open the rate type.
TEST(CamposIpi, SoOsCodigosTributadosAbremOTipoDeAliquota)
{
    for (const QString& cst : CstIpiEntrada() + CstIpiSaida()) {
        const QString codigo = cst.left(2);
        const bool tributado = codigo == "00" || codigo == "49" || codigo == "50" || codigo == "99";
        const EstadoCamposIpi e = ConfiguraCamposIpi(cst, "VALOR");
        EXPECT_EQ(e.tipoAliquota, tributado) << cst.toStdString();
        EXPECT_EQ(e.valor, tributado) << cst.toStdString();
        EXPECT_FALSE(e.porcentagem) << cst.toStdString();
    }
    // For a taxed code the rate type picks between percentage and value, one excluding the other.
    const EstadoCamposIpi p = ConfiguraCamposIpi(QString::fromUtf16(u"50 - Saída Tributada"), "PORCENTAGEM");
    EXPECT_TRUE(p.porcentagem && !p.valor);
    // With no rate type chosen, only the type box opens; with no CST, not even that one, whatever
    // the type says.
    const EstadoCamposIpi nenhum = ConfiguraCamposIpi(QString::fromUtf16(u"99 - Outras Saídas"), "");
    EXPECT_TRUE(nenhum.tipoAliquota && !nenhum.porcentagem && !nenhum.valor);
    EXPECT_FALSE(ConfiguraCamposIpi("", "VALOR").tipoAliquota);
}

// The reload receives the list to load and the text now shown, and returns the new entries, the
// selected index and the resulting text.
TEST(CamposIpi, RecargaDaListaMantemOTextoOuTerminaNaEntradaVazia)
{
    const QString saida = QString::fromUtf16(u"50 - Saída Tributada");
    const ListaCstIpiRecarregada mesma = CarregaCstPisCofinsIpi("SAIDA", saida);
    EXPECT_EQ(mesma.selecionada, 0);
    EXPECT_EQ(mesma.texto, saida);

    // The outgoing text does not exist in the incoming list, so the selection lands on index 7
    // with an empty text.
    const ListaCstIpiRecarregada outra = CarregaCstPisCofinsIpi("ENTRADA", saida);
    EXPECT_EQ(outra.entradas, ListaCstIpi("ENTRADA"));
    EXPECT_EQ(outra.selecionada, 7);
    EXPECT_TRUE(outra.texto.isEmpty());
    // The emptied text goes on into the field rule and closes the rate type, so a change of list
    // cannot leave boxes open for the old code.
    EXPECT_FALSE(ConfiguraCamposIpi(outra.texto, "PORCENTAGEM").tipoAliquota);

    // Without a type the list still has 15 entries, but index -1 means that none is selected.
    const ListaCstIpiRecarregada vazia = CarregaCstPisCofinsIpi("", "");
    EXPECT_EQ(vazia.entradas.size(), 15);
    EXPECT_EQ(vazia.selecionada, -1);
}

// A conference dialog stand-in with the controls by their names, each label a buddy.
struct DialogoConferencia {
    // Owns the widgets below through Qt's parent and child relation once they are in its layout;
    // the pointers in this struct are plain references that last as long as the dialog.
    QDialog dlg;
    QComboBox* cst = nullptr;
    QLabel* aviso = nullptr;
    ControlesCamposIcms controles;
    std::map<std::string, QLabel*> rotulos;

    DialogoConferencia()
    {
        dlg.setObjectName("FRMCONFERETRIBUTACAO");
        auto* layout = new QFormLayout(&dlg);
        cst = new QComboBox;
        cst->setObjectName("cmbCst");
        // The combo has no entries, so it must be editable: setCurrentText on a fixed list would
        // ignore a text that is not in it.
        cst->setEditable(true);
        layout->addRow("CST", cst);
        // Captions in the order of the field enumeration, since the loop pairs them with the names
        // by index. A null marks one of the two apply buttons, which have no label. The ten
        // asterisks match the default marks.
        const std::array<const char*, QUANTIDADE_CAMPOS_ICMS> legendas {
            "*Alíquota aplicável de cálculo do crédito", "*Crédito do ICMS que pode ser aproveitado",
            "Motivo da Desoneração do ICMS", "*Modalidade de determinação da BC ICMS", "% Redução da BC ICMS",
            "*Aliquota ICMS", "*Base de Calculo ICMS", nullptr, "*Valor ICMS", "BC ICMS ST Retido Ant.",
            "ICMS ST Retido Ant.", "*Modalidade de determinação da BC ICMS ST", "% Redução da BC ICMS ST",
            "% Margem val. adic. ICMS ST", "*Aliquota ICMS ST", "*Base de Calculo ICMS ST", nullptr, "*Valor ICMS ST"};
        for (size_t i = 0; i < legendas.size(); ++i) {
            const char* nome = NomesCamposConferencia()[i];
            QWidget* w;
            // The widget's kind follows from caption and name. The prefix is compared without
            // regard to case because CMBMOTIVO is in capitals.
            if (!legendas[i])
                w = new QPushButton(i == size_t(C::AplicaBcIcms) ? "F3 - APLICAR BC ICMS" : "F4 - APLICAR BC ICMS ST");
            else if (QString(nome).startsWith("cmb", Qt::CaseInsensitive))
                w = new QComboBox;
            else
                w = new QLineEdit;
            w->setObjectName(nome);
            if (legendas[i]) {
                auto* r = new QLabel(QString::fromUtf8(legendas[i]));
                // Needed explicitly: addRow with a label widget does not make the field its buddy,
                // as the overload taking a text does.
                r->setBuddy(w);
                layout->addRow(r, w);
                rotulos[nome] = r;
            } else {
                layout->addRow(w);
            }
        }
        aviso = new QLabel(QString::fromUtf16(u"Atenção: o valor do ICMS ST deve ser informado já com o abatimento do ICMS próprio"));
        aviso->setObjectName("Label38");
        layout->addRow(aviso);
        // Collected only now, when the fields, the labels and the note exist and have their names.
        controles = ControlesDaConferencia(&dlg);
        dlg.show();
    }
    // Calls the rule directly with the collected controls, as no signal is connected. The widgets
    // keep their state between calls, which the sequence test relies on.
    void escolhe(const QString& texto)
    {
        cst->setCurrentText(texto);
        ConfiguraCamposCstConferencia(cst->currentText(), controles);
    }
    // Returns null when the name or the requested widget type does not match.
    template <class W = QWidget> W* campo(const char* nome) { return dlg.findChild<W*>(nome); }
    // Works only for fields with a label; for the two buttons at() throws.
    std::string legenda(const char* nome) { return rotulos.at(nome)->text().toStdString(); }
};

// All 18 fields must be found, and a label is missing exactly for the two apply buttons.
TEST(AdaptadorConferencia, EncontraCadaCampoERotuloPeloNome)
{
    DialogoConferencia d;
    for (size_t i = 0; i < QUANTIDADE_CAMPOS_ICMS; ++i) {
        EXPECT_NE(d.controles.campos[i].campo, nullptr) << i;
        const bool botao = i == size_t(C::AplicaBcIcms) || i == size_t(C::AplicaBcSt);
        EXPECT_EQ(d.controles.campos[i].rotulo == nullptr, botao) << i;
    }
    EXPECT_EQ(d.controles.aviso, d.aviso);
}

TEST(AdaptadorConferencia, CampoFechadoFicaCinzaEDesabilitadoSemPerderOValor)
{
    DialogoConferencia d;
    // Entered before any code is chosen, to show below that closing the field keeps what was
    // typed.
    d.campo<QLineEdit>("txtReducaoBCICMS")->setText("12,50");
    d.escolhe(QString::fromUtf16(u"20 - Com redução da base de cálculo"));
    EXPECT_TRUE(d.campo("txtReducaoBCICMS")->isEnabled());
    EXPECT_TRUE(d.campo("CMDAPLICARBC")->isEnabled());
    // Code 20 adds the reduction to the marked fields, so its caption, created without an
    // asterisk, gains one; code 00 takes it away again.
    EXPECT_EQ(d.legenda("txtReducaoBCICMS"), "*% Redução da BC ICMS");

    d.escolhe("00 - Tributada integralmente");
    QLineEdit* red = d.campo<QLineEdit>("txtReducaoBCICMS");
    EXPECT_FALSE(red->isEnabled());
    EXPECT_EQ(red->text().toStdString(), "12,50");
    EXPECT_EQ(d.legenda("txtReducaoBCICMS"), "% Redução da BC ICMS");
    // The grey is set in two places: the field's base colour for the disabled state, and the
    // label's text colour. The label of an open field stays black.
    const QColor cinza(128, 128, 128);
    EXPECT_EQ(red->palette().color(QPalette::Disabled, QPalette::Base), cinza);
    EXPECT_EQ(d.rotulos.at("txtReducaoBCICMS")->palette().color(QPalette::WindowText), cinza);
    EXPECT_EQ(d.rotulos.at("txtAliqICMS")->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(d.aviso->isHidden());
}

// One dialog goes through several codes, so each step also checks that nothing wrong remains from
// the step before.
TEST(AdaptadorConferencia, SequenciasDeCodigos)
{
    DialogoConferencia d;
    // Code 90 marks nothing, so captions created with an asterisk lose it, on open and closed
    // fields alike.
    d.escolhe("90 - Outras");
    EXPECT_EQ(d.legenda("txtAliqICMS"), "Aliquota ICMS");
    EXPECT_EQ(d.legenda("txtAliquotaAplicavel"), "Alíquota aplicável de cálculo do crédito");
    EXPECT_FALSE(d.campo("txtAliquotaAplicavel")->isEnabled());
    EXPECT_TRUE(d.campo("CMDAPLICARBC")->isEnabled());

    // The ten marks have to come back after 90 removed them, each once at the start of its
    // caption.
    d.escolhe(QString::fromUtf16(u"10 - Tributada com cobrança do ICMS por ST"));
    for (const char* marcado : {"txtAliquotaAplicavel", "txtCreditoICMSAproveitado", "cmbModalidadeICMS", "txtAliqICMS",
                                "txtBCICMS", "txtValorICMS", "cmbModalidadeICMSST", "txtAliqICMSST", "txtBCICMSST",
                                "txtValorICMSST"})
        EXPECT_EQ(d.legenda(marcado).front(), '*') << marcado;
    // The marks stay on closed fields.
    EXPECT_FALSE(d.campo("txtAliquotaAplicavel")->isEnabled());

    // The two apply buttons part ways here: the base of ICMS is open without its button, while the
    // ST button is enabled.
    d.escolhe("900 - Outros");
    EXPECT_TRUE(d.campo("txtBCICMS")->isEnabled());
    EXPECT_FALSE(d.campo("CMDAPLICARBC")->isEnabled());
    EXPECT_TRUE(d.campo("CMDAPLICARBCST")->isEnabled());

    // Brings the note on screen and opens credit and ST, the state that the next step must
    // preserve.
    d.escolhe(QString::fromUtf16(u"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST"));
    EXPECT_FALSE(d.aviso->isHidden());
    EXPECT_TRUE(d.campo("txtCreditoICMSAproveitado")->isEnabled());

    // A numeric code outside the table keeps the previous states, the note included.
    d.escolhe("61 - x");
    // Credit and ST open, ICMS closed and the note visible are all left over from 201; 61 by
    // itself decides none of them.
    EXPECT_TRUE(d.campo("txtCreditoICMSAproveitado")->isEnabled());
    EXPECT_TRUE(d.campo("txtAliqICMSST")->isEnabled());
    EXPECT_FALSE(d.campo("txtAliqICMS")->isEnabled());
    EXPECT_FALSE(d.aviso->isHidden());

    // 203 opens the ST fields like 201 but turns the note off, so the note has to be hidden
    // actively after having been kept by 61.
    d.escolhe(QString::fromUtf16(u"203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST"));
    EXPECT_TRUE(d.aviso->isHidden());
    EXPECT_TRUE(d.campo("txtAliqICMSST")->isEnabled());

    // The ICMS value is open here but not required, so its caption loses the asterisk.
    d.escolhe("40 - Isenta");
    EXPECT_TRUE(d.campo("txtValorICMS")->isEnabled());
    EXPECT_TRUE(d.campo("CMBMOTIVO")->isEnabled());
    EXPECT_EQ(d.legenda("txtValorICMS"), "Valor ICMS");

    // Unlike 61, the empty text is a definite answer: it closes every field, both buttons
    // included, and hides the note.
    d.escolhe("");
    for (size_t i = 0; i < QUANTIDADE_CAMPOS_ICMS; ++i)
        EXPECT_FALSE(d.controles.campos[i].campo->isEnabled()) << NomesCamposConferencia()[i];
    EXPECT_TRUE(d.aviso->isHidden());
}

} // namespace
