// The issuer and recipient loaders of the NF-e data file, on the test server.
#include "nfe/transmission/emitentenfe.h"

#include "core/conexao.h"
#include "core/segredos.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QByteArray>
#include <QVariant>

#include <iterator>

#include <gtest/gtest.h>

using namespace nfe::transmission;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Rows are written through the program's general connection, which `SetUpTestSuite` has to connect
// before a test can use it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// A firm that passes every check; a test changes one column with `muda`.
struct Loaders : testing::Test {
    // The schema and the connection are made once for the whole suite; the rows are made again for
    // each test by `SetUp`.
    static void SetUpTestSuite() { testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral(); }
    // All five tables are emptied and filled again before each test, so a column changed with
    // `muda` never reaches the next one. The codes are fixed: firm 1, customer 7, supplier 9.
    void SetUp() override
    {
        for (const char* t : {"EMPRESAS", "CLIENTES", "FORNECEDORES", "CIDADES", "ESTADOS"})
            cx().executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Two states hold a city called Bom Jesus; codes apart from insertion order.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('4302600', 'RS', 'BOM JESUS'), ('2201903', 'PI', 'BOM JESUS'), "
                     "('3509502', 'SP', 'CAMPINAS'), ('4106902', 'PR', 'CURITIBA'), ('X1', 'MG', 'SEM CODIGO')");
        // Only SP and RS have a row here. These rows are where the expected `cUF` values come
        // from: "35" for SP and "43" for RS.
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO'), "
                     "('43', 'RS', 'RIO GRANDE DO SUL')");
        // The values carry accents, mixed case, punctuation and a lower-case state on purpose, so
        // a loader that skipped a normalisation would fail `EmitenteCompleto`. The city "São
        // Paulo" has to match the unaccented row in CIDADES. The password is stored already sealed
        // by `core::Cifra`, the form the loader must open.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_RSOC, EMP_IE, EMP_CNPJ, EMP_REGIME, EMP_END, EMP_BAI, "
                     "EMP_CID, EMP_IM, EMP_UF, EMP_CEP, EMP_TEL1, EMP_CNAE, EMP_NSERIECERTIFICADO, "
                     "EMP_SENHACERTIFICADO) VALUES (1, 'Comércio Ação Ltda', 'RAZAO NAO USADA', '110.042.490.114', "
                     "'11.222.333/0001-81', '3', 'Rua das Flores 1234', 'Centro', 'São Paulo', '12.345', 'sp', "
                     "'01310-100', '(11) 3333-4444', '4711302', '1a2b3c', ?)",
                     {core::Cifra(QStringLiteral("Segredo#1"))});
        // The row gives the city only as a code, so an expected "CAMPINAS" can come only from
        // CIDADES. CLINOM and CLIRAZ differ so that a test can tell which one became the name, and
        // CLITIPO 'J' makes the CNPJ the document.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLITIPO, CLICNPJ, CLICPF, CLINOM, CLIRAZ, CLIEND, CLIIE, CLIBAI, "
                     "CLICID_COD, CLIUF, CLICEP, CLITEL, CLIEMAIL) VALUES (7, 'J', '60.746.948/0001-12', '', "
                     "'Mercado Bom', 'Mercado Bom Preço Ltda', 'Av. Brasil', '110.042.490.114', 'Jardim América', "
                     "'3509502', 'SP', '13010-000', '(19) 3222-1111', 'compras@bom.com.br')");
        // Unlike the customer, the supplier gives its city by name, and that name exists in two
        // states, so FORUF is needed to choose the code. The leading blanks in FOREND are there to
        // be trimmed.
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ, FORCPF, FOREND, FORBAI, FORCID, FORUF, "
                     "FORCEP, FORTEL1, FORIE, FORMAIL) VALUES (9, 'Indústria Sul', '88.777.666/0001-55', '', "
                     "'  Rua da Praia 50', 'Centro', 'BOM JESUS', 'RS', '95290-000', '(54) 3237-1000', 'ISENTO', "
                     "'vendas@sul.com.br')");
    }
    void TearDown() override
    {
        // The loaders leave their results in process-wide sets that `SetUp` does not touch.
        // Without this, a firm or recipient loaded in one test would still be there when the next
        // begins.
        LimpaEmitenteAcbr();
        LimpaDestinatarioAcbr();
    }
    // There is no WHERE: every row of the table changes, which is enough because the fixture keeps
    // a single firm, customer and supplier. The table and column names go into the SQL text and
    // only the value is bound, so a default `QVariant()` stores NULL while an empty string stores
    // an empty text.
    static void muda(const char* tabela, const char* coluna, const QVariant& valor)
    {
        cx().executa(QStringLiteral("UPDATE %1 SET %2 = ?").arg(QLatin1String(tabela), QLatin1String(coluna)), {valor});
    }
    // Loads firm 1 and returns the loader's own result, so a test checks the outcome and the
    // message separately. With no `recusa` the script is left empty: the load is expected to show
    // no dialog, whether it succeeds or refuses silently.
    static bool emitente(const char16_t* recusa = nullptr)
    {
        ScriptedInteraction si;
        // The answer has to be scripted before the load, because the dialog appears while the
        // loader is running.
        if (recusa)
            si.expect(Icon::Critical, "KORVANTO", recusa, Button::Ok);
        const bool ok = CarregaEmitenteNFe(QStringLiteral("1"));
        si.verifyDone();
        return ok;
    }
    // The recipient's counterpart of `emitente`. `tipo` chooses the register: "C" reads CLIENTES
    // and "F" reads FORNECEDORES, so the same code means different people under each.
    static bool destinatario(const QString& codigo, const QString& tipo, const char16_t* recusa = nullptr)
    {
        ScriptedInteraction si;
        if (recusa)
            si.expect(Icon::Critical, "KORVANTO", recusa, Button::Ok);
        const bool ok = CarregaDestinatarioNFe(codigo, tipo);
        si.verifyDone();
        return ok;
    }
};

TEST_F(Loaders, EmitenteCompleto)
{
    ASSERT_TRUE(emitente());
    const EmitenteAcbr& e = EMITENTE_ACBR();
    EXPECT_EQ(e.CNPJCPF, "11222333000181");
    EXPECT_EQ(e.xNome, "COMERCIO ACAO LTDA");
    EXPECT_EQ(e.xFant, "COMERCIO ACAO LTDA") << "the fantasy name repeats EMP_NOM, never EMP_RSOC";
    // The issuer's IE keeps its dots, while its CNPJ and CEP are reduced to digits.
    EXPECT_EQ(e.IE, "110.042.490.114");
    EXPECT_EQ(e.IEST, "");
    EXPECT_EQ(e.IM, "12.345");
    EXPECT_EQ(e.CNAE, "4711302");
    EXPECT_EQ(e.CRT, "3");
    // The blank that stood before the number stays at the end of the street; `SeparaRuaENumero`
    // cuts only the digits away.
    EXPECT_EQ(e.xLgr, "RUA DAS FLORES ");
    EXPECT_EQ(e.nro, "1234");
    EXPECT_EQ(e.xCpl, "");
    EXPECT_EQ(e.xBairro, "CENTRO");
    EXPECT_EQ(e.xMun, "SAO PAULO");
    EXPECT_EQ(e.cMun, "3550308");
    EXPECT_EQ(e.UF, "SP");
    EXPECT_EQ(e.cUF, "35");
    EXPECT_EQ(e.CEP, "01310100");
    // "(11) 3333-4444" loses its parentheses and hyphen but keeps the blank after the area code.
    EXPECT_EQ(e.Fone, "11 33334444");
    EXPECT_EQ(e.NSERIECERTIFICADO, "1a2b3c");
    EXPECT_EQ(e.SENHACERTIFICADO, "Segredo#1") << "the sealed password is opened into the set";
    LimpaEmitenteAcbr();
    EXPECT_TRUE(EMITENTE_ACBR().SENHACERTIFICADO.isEmpty());
    EXPECT_TRUE(EMITENTE_ACBR().CNPJCPF.isEmpty());
}

TEST_F(Loaders, EmitenteRecusadoNaOrdemDasChecagens)
{
    // Each column emptied (or NULL) in turn, with the columns after it empty too:
    // the first in the order of the checks is the one reported.
    const struct {
        const char* coluna;
        const char16_t* mensagem;
    } casos[] = {
        {"EMP_NOM", u"Razão Social do Emitente Inválida, verifique!"},
        {"EMP_CNPJ", u"CNPJ do Emitente Inválido, verifique!"},
        {"EMP_IE", u"IE do Emitente Inválida, verifique!"},
        {"EMP_END", u"Logradouro do Emitente Inválida, verifique!"},
        {"EMP_BAI", u"Bairro do Emitente Inválida, verifique!"},
        {"EMP_UF", u"UF do Emitente Inválida, verifique!"},
        {"EMP_CEP", u"CEP do Emitente Inválida, verifique!"},
    };
    // The table is in the order of the checks and is walked backwards, and no column is restored.
    // The first pass spoils only EMP_CEP; the next empties EMP_UF with the CEP still missing and
    // must report the UF; the last has all seven missing and must report the name.
    for (auto it = std::rbegin(casos); it != std::rend(casos); ++it) {
        // Only the first column spoiled, EMP_CEP, is set to NULL; the other six get an empty text,
        // so both forms of absence are refused.
        muda("EMPRESAS", it->coluna, it == std::rbegin(casos) ? QVariant() : QVariant(QString()));
        SCOPED_TRACE(it->coluna);
        EXPECT_FALSE(emitente(it->mensagem));
        // A refused load must leave nothing behind, neither the values that had passed their
        // checks nor the opened password.
        EXPECT_TRUE(EMITENTE_ACBR().CNPJCPF.isEmpty());
        EXPECT_TRUE(EMITENTE_ACBR().SENHACERTIFICADO.isEmpty());
    }
}

TEST_F(Loaders, EmitenteInexistente)
{
    // Firm 1 is loaded first so that the shared set is full; otherwise finding it empty after the
    // failed load would prove nothing.
    ASSERT_TRUE(emitente());
    ScriptedInteraction si;
    si.expect(Icon::Critical, "KORVANTO", "Emitente Inválido, verifique !", Button::Ok);
    EXPECT_FALSE(CarregaEmitenteNFe(QStringLiteral("2")));
    si.verifyDone();
    EXPECT_TRUE(EMITENTE_ACBR().xNome.isEmpty()) << "the previous firm's values do not stay";
}

TEST_F(Loaders, RuaENumero)
{
    // The number is the run of digits that ends the text, ten at most: of the twelve in "RUA
    // 123456789012" the last ten are the number and "12" stays in the street. Digits in the
    // middle, such as the 330 of the road, are left alone. A trailing blank ends the search at
    // once, so "RUA A 12 " has no number and gets "S/N". The street also comes back in capitals,
    // without accents or the comma.
    const struct {
        const char* endereco;
        const char* rua;
        const char* numero;
    } casos[] = {
        {"RUA DAS FLORES 1234", "RUA DAS FLORES ", "1234"},
        {"AV. BRASIL", "AV. BRASIL", "S/N"},
        {"RODOVIA SP 330 KM 12", "RODOVIA SP 330 KM ", "12"},
        {"RUA 123456789012", "RUA 12", "3456789012"},
        {"Travessa São João, 45", "TRAVESSA SAO JOAO ", "45"},
        {"RUA A 12 ", "RUA A 12 ", "S/N"},
    };
    for (const auto& c : casos) {
        const RuaENumero r = SeparaRuaENumero(QString::fromUtf8(c.endereco));
        EXPECT_EQ(r.rua, QString::fromUtf8(c.rua)) << c.endereco;
        EXPECT_EQ(r.numero, QString::fromUtf8(c.numero)) << c.endereco;
    }
    // Through the loader, an address that is all number leaves no street: refused without a message.
    muda("EMPRESAS", "EMP_END", "1234");
    // The column is not empty, so the message for a missing street does not apply, yet the split
    // gives "1234" to the number and nothing to the street.
    EXPECT_FALSE(emitente());
    muda("EMPRESAS", "EMP_END", "RODOVIA SP 330 KM 12");
    ASSERT_TRUE(emitente());
    EXPECT_EQ(EMITENTE_ACBR().nro, "12");
}

TEST_F(Loaders, RegimeForaDeUmATresDaCrt1)
{
    // "4", an empty text and NULL all fall back to "1"; "2" is the control, showing that a valid
    // regime is kept. The fixture's own "3" is covered by `EmitenteCompleto`.
    for (const QVariant& regime : {QVariant("4"), QVariant(""), QVariant(), QVariant("2")}) {
        muda("EMPRESAS", "EMP_REGIME", regime);
        ASSERT_TRUE(emitente());
        EXPECT_EQ(EMITENTE_ACBR().CRT, regime == QVariant("2") ? "2" : "1") << regime.toString().toStdString();
    }
}

TEST_F(Loaders, CidadeDoEmitenteSoPeloNome)
{
    // Two states have the name; the state is not compared and the first code comes first.
    muda("EMPRESAS", "EMP_CID", "Bom Jesus");
    muda("EMPRESAS", "EMP_UF", "RS");
    ASSERT_TRUE(emitente());
    // The RS row was inserted before the PI one, so getting 2201903 shows that the lowest code
    // wins, not the first row inserted.
    EXPECT_EQ(EMITENTE_ACBR().cMun, "2201903");
    EXPECT_EQ(EMITENTE_ACBR().cUF, "43");
    muda("EMPRESAS", "EMP_CID", "Atlântida");
    ASSERT_TRUE(emitente());
    // An issuer's city that CIDADES does not know is no reason to refuse the load; the code is
    // just left empty. A supplier's unknown city is refused, as `CidadeDoFornecedor` shows.
    EXPECT_EQ(EMITENTE_ACBR().cMun, "");
}

TEST_F(Loaders, SenhaDoCertificado)
{
    // Sealed with another installation's key: the nonce, tag and text of a real seal.
    QByteArray outra(24 + 16 + 9, '\0');
    // A fixed formula fills the 49 bytes, so the test uses the same unopenable seal on every run.
    for (int i = 0; i < outra.size(); ++i)
        outra[i] = char(i * 37 + 11);
    // The prefix marks the value as sealed. That is why this one is refused when it cannot be
    // opened, while "antiga123" below, which has no prefix, is taken as the password itself.
    muda("EMPRESAS", "EMP_SENHACERTIFICADO", QStringLiteral("KV1:") + QString::fromLatin1(outra.toBase64()));
    EXPECT_FALSE(emitente(u"A senha do certificado digital do emitente não foi protegida com a chave desta "
                          u"instalação; informe-a de novo no cadastro da empresa e grave."));
    EXPECT_TRUE(EMITENTE_ACBR().SENHACERTIFICADO.isEmpty());
    EXPECT_TRUE(EMITENTE_ACBR().CNPJCPF.isEmpty());

    // A password older installations kept in the clear is used as it is; none is none.
    muda("EMPRESAS", "EMP_SENHACERTIFICADO", "antiga123");
    ASSERT_TRUE(emitente());
    EXPECT_EQ(EMITENTE_ACBR().SENHACERTIFICADO, "antiga123");
    muda("EMPRESAS", "EMP_SENHACERTIFICADO", QVariant());
    ASSERT_TRUE(emitente());
    EXPECT_EQ(EMITENTE_ACBR().SENHACERTIFICADO, "");
}

TEST_F(Loaders, ClienteCompleto)
{
    ASSERT_TRUE(destinatario("7", "C"));
    const DestinatarioAcbr& d = DESTINATARIO_ACBR();
    EXPECT_EQ(d.CNPJCPF, "60746948000112");
    EXPECT_EQ(d.xNome, "MERCADO BOM PRECO LTDA") << "the name comes from CLIRAZ";
    // A customer with a real IE is a contributor, "1"; the exempt cases are in
    // `IsentoEPessoaFisica`.
    EXPECT_EQ(d.indIEDest, "1");
    EXPECT_EQ(d.IE, "110042490114") << "a dotted IE keeps its digits";
    EXPECT_EQ(d.ISUF, "");
    EXPECT_EQ(d.Email, "compras@bom.com.br");
    EXPECT_EQ(d.xLgr, "AV. BRASIL");
    EXPECT_EQ(d.nro, "S/N");
    EXPECT_EQ(d.xBairro, "JARDIM AMERICA");
    EXPECT_EQ(d.cMun, "3509502");
    EXPECT_EQ(d.xMun, "CAMPINAS");
    EXPECT_EQ(d.UF, "SP");
    EXPECT_EQ(d.CEP, "13010000");
    // No column of the customer's row holds a country; the loader supplies the code and name for
    // Brazil itself.
    EXPECT_EQ(d.cPais, "1058");
    EXPECT_EQ(d.xPais, "BRASIL");
    EXPECT_EQ(d.Fone, "19 32221111");
}

TEST_F(Loaders, IsentoEPessoaFisica)
{
    muda("CLIENTES", "CLIIE", "ISENTO");
    muda("CLIENTES", "CLITIPO", "F");
    // CLICNPJ is still filled here, so the expected CPF shows that CLITIPO decides which document
    // is used, not which column has a value.
    muda("CLIENTES", "CLICPF", "529.982.247-25");
    ASSERT_TRUE(destinatario("7", "C"));
    EXPECT_EQ(DESTINATARIO_ACBR().CNPJCPF, "52998224725");
    EXPECT_EQ(DESTINATARIO_ACBR().indIEDest, "9") << "an exempt customer is taken as a non-contributor";
    EXPECT_EQ(DESTINATARIO_ACBR().IE, "");

    ASSERT_TRUE(destinatario("9", "F"));
    // The same "ISENTO" gives "2", an exempt contributor, for a supplier, but "9" for a customer.
    // In both cases the IE itself is left empty.
    EXPECT_EQ(DESTINATARIO_ACBR().indIEDest, "2");
    EXPECT_EQ(DESTINATARIO_ACBR().IE, "");
}

TEST_F(Loaders, ClienteRecusadoNaOrdemDasChecagens)
{
    const struct {
        const char* coluna;
        QVariant valor;
        const char16_t* mensagem;
    } casos[] = {
        {"CLICID_COD", "Campinas", u"Cidade do Destinatário inválido!, verifique. "},
        {"CLIBAI", QVariant(), u"Bairro do Destinatário inválido!, verifique. "},
        {"CLIEND", "", u"Nome do Destinatário inválido!, verifique. "},
        {"CLICNPJ", QVariant(), u"CNPJ do Destinatário inválido!, verifique. "},
    };
    // The faults pile up, as nothing is restored between cases. Each new one must be reported
    // ahead of those already present, which fixes the order of the checks: document, street,
    // district, then city. The city fails because its code column holds a name instead of a
    // number.
    for (const auto& c : casos) {
        muda("CLIENTES", c.coluna, c.valor);
        SCOPED_TRACE(c.coluna);
        EXPECT_FALSE(destinatario("7", "C", c.mensagem));
        EXPECT_TRUE(DESTINATARIO_ACBR().CNPJCPF.isEmpty());
    }
    // As a natural person the customer is checked by CPF, which the fixture leaves empty, so this
    // message comes before all the faults left by the loop.
    muda("CLIENTES", "CLITIPO", "F");
    EXPECT_FALSE(destinatario("7", "C", u"CPF do Destinatário inválido!, verifique. "));
    // The trailing blank belongs to the message.
    ScriptedInteraction si;
    // The script is kept in the test, not in `destinatario`, because the recorded message has to
    // be read after the load.
    si.expect(Icon::Critical, "KORVANTO", u"CPF do Destinatário inválido!, verifique. ", Button::Ok);
    CarregaDestinatarioNFe(QStringLiteral("7"), QStringLiteral("C"));
    ASSERT_EQ(si.messages().size(), 1);
    EXPECT_EQ(si.messages().at(0).text, QStringLiteral("CPF do Destinatário inválido!, verifique. "));
    si.verifyDone();
}

TEST_F(Loaders, FornecedorComCpfSemCnpjRecusado)
{
    muda("FORNECEDORES", "FORCPF", "529.982.247-25");
    muda("FORNECEDORES", "FORCNPJ", "");
    // The CNPJ is checked even when a CPF is present, so a supplier's CPF is used as the document
    // only if the CNPJ is filled too, as at the end of `FornecedorCompleto`.
    EXPECT_FALSE(destinatario("9", "F", u"CNPJ do Destinatário inválido!, verifique. "));
}

TEST_F(Loaders, FornecedorCompleto)
{
    ASSERT_TRUE(destinatario("9", "F"));
    const DestinatarioAcbr& d = DESTINATARIO_ACBR();
    EXPECT_EQ(d.CNPJCPF, "88777666000155");
    EXPECT_EQ(d.xNome, "INDUSTRIA SUL");
    EXPECT_EQ(d.xLgr, "RUA DA PRAIA") << "the supplier's street loses its surrounding blanks";
    EXPECT_EQ(d.nro, "50");
    EXPECT_EQ(d.cMun, "4302600") << "looked up by name and state";
    EXPECT_EQ(d.xMun, "BOM JESUS");
    EXPECT_EQ(d.UF, "RS");
    // A supplier's phone loses only the hyphen; the parentheses that a customer's phone drops are
    // kept here.
    EXPECT_EQ(d.Fone, "(54) 32371000");
    EXPECT_EQ(d.Email, "vendas@sul.com.br");

    // With a CPF the CPF is the document.
    muda("FORNECEDORES", "FORCPF", "529.982.247-25");
    ASSERT_TRUE(destinatario("9", "F"));
    EXPECT_EQ(DESTINATARIO_ACBR().CNPJCPF, "52998224725");
}

TEST_F(Loaders, CidadeDoFornecedor)
{
    // Found only in another state: passes the check, no code.
    muda("FORNECEDORES", "FORCID", "CURITIBA");
    // Two lookups are at work. The check looks for the name in any state and finds Curitiba in PR;
    // the code is then sought by name and state, and RS has no such city.
    ASSERT_TRUE(destinatario("9", "F"));
    EXPECT_EQ(DESTINATARIO_ACBR().cMun, "");
    EXPECT_EQ(DESTINATARIO_ACBR().xMun, "CURITIBA");
    // A name whose only row has no numeric code, and an unknown name, are refused.
    for (const char* cidade : {"SEM CODIGO", "ATLANTIDA"}) {
        muda("FORNECEDORES", "FORCID", cidade);
        EXPECT_FALSE(destinatario("9", "F", u"Cidade do Destinatário inválido!, verifique. ")) << cidade;
    }
}

TEST_F(Loaders, DestinatarioAusenteOuDeOutroTipo)
{
    ASSERT_TRUE(destinatario("7", "C"));
    // A code that is not in the register returns false without a dialog, and the customer loaded
    // just before is cleared from the shared set.
    EXPECT_FALSE(destinatario("70", "C"));
    EXPECT_TRUE(DESTINATARIO_ACBR().CNPJCPF.isEmpty());
    EXPECT_FALSE(destinatario("90", "F"));
    // A type other than "C" or "F" returns true but loads nobody, although customer 7 exists. A
    // true result alone therefore does not mean that the set is filled.
    EXPECT_TRUE(destinatario("7", "X"));
    EXPECT_TRUE(DESTINATARIO_ACBR().xNome.isEmpty());
}

TEST_F(Loaders, NuloEmTodaColuna)
{
    // With every column but the code NULL, each loader must still reach its first check and refuse
    // there with the usual message. A NULL CLITIPO is treated as a firm, so the customer's CNPJ is
    // the document reported.
    cx().executa("UPDATE CLIENTES SET CLITIPO = NULL, CLICNPJ = NULL, CLICPF = NULL, CLINOM = NULL, CLIRAZ = NULL, "
                 "CLIEND = NULL, CLIIE = NULL, CLIBAI = NULL, CLICID_COD = NULL, CLIUF = NULL, CLICEP = NULL, "
                 "CLITEL = NULL, CLIEMAIL = NULL");
    EXPECT_FALSE(destinatario("7", "C", u"CNPJ do Destinatário inválido!, verifique. "));
    cx().executa("UPDATE FORNECEDORES SET FORNOM = NULL, FORCNPJ = NULL, FORCPF = NULL, FOREND = NULL, "
                 "FORBAI = NULL, FORCID = NULL, FORUF = NULL, FORCEP = NULL, FORTEL1 = NULL, FORIE = NULL, "
                 "FORMAIL = NULL");
    EXPECT_FALSE(destinatario("9", "F", u"CNPJ do Destinatário inválido!, verifique. "));
    cx().executa("UPDATE EMPRESAS SET EMP_NOM = NULL, EMP_RSOC = NULL, EMP_IE = NULL, EMP_CNPJ = NULL, "
                 "EMP_REGIME = NULL, EMP_END = NULL, EMP_BAI = NULL, EMP_CID = NULL, EMP_IM = NULL, EMP_UF = NULL, "
                 "EMP_CEP = NULL, EMP_TEL1 = NULL, EMP_CNAE = NULL, EMP_NSERIECERTIFICADO = NULL, "
                 "EMP_SENHACERTIFICADO = NULL");
    // The name is the issuer's first check, so it is the one reported although all the others
    // would fail too.
    EXPECT_FALSE(emitente(u"Razão Social do Emitente Inválida, verifique!"));
}

} // namespace
