/*
 * Tests the code that fills the recipient and issuer data of an electronic invoice from the
 * database, and the code that posts an invoice's receivables. A fixture empties the tables, resets
 * the shared data groups and fixes the clock; each test then inserts rows, calls a loader and
 * compares the groups or the tables it wrote. The groups are global, so a loader's result is read
 * through an accessor rather than returned, and it stays there until something clears or
 * overwrites it. The receivables tests build on the same fixture and post notes that they insert
 * and read back.
 */
#include "nfe/transmission/carregadoresnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/bancodeteste.h"

#include <gtest/gtest.h>

using namespace nfe::transmission;

namespace {

// Tests and loaders share this one connection. It is usable only once the fixture has called
// conectaGeral, so don't call it from static initialisers.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The table name is pasted into the SQL, so pass only fixed names.
int conta(const QString& tabela)
{
    return cx().consulta("SELECT COUNT(*) FROM " + tabela).texto(0).toInt();
}

// Builds a one-row note in memory, without touching the database. It carries just the two columns
// that the quiet loaders are tested against: the recipient's document type and the nature of the
// operation.
core::Registros notaComTipo(const QString& tipoDoc, const QString& natureza = "VENDA")
{
    return core::Registros({"NFE_DESTTIPODOC", "NFE_NATUOPER"}, {{tipoDoc, natureza}});
}

// The constructor runs before each test, and its order matters: the program is wired up first,
// then the schema and connection are made ready, and only then can rows be deleted and inserted.
struct Carregadores : testing::Test {
    Carregadores()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // A table that a new test fills belongs in this list too, or its rows may still be there
        // when the next test counts or searches.
        for (const char* t : {"CLIENTES", "FORNECEDORES", "EMPRESAS", "CIDADES", "CONT_RECEBER", "ITEM_RECEBER",
                              "DUPLICATA_NFE", "ITEM_NFE", "NOTA_FISCAL_ELETRONICA"})
            cx().executa(QString("DELETE FROM ") + t);
        // Dropped here as well as in the destructor, because a run that was cut short may have
        // left it behind, and it makes every insert into ITEM_RECEBER fail.
        cx().executa("DROP TRIGGER IF EXISTS falha_item_receber");
        // Two cities in SP and one in RJ. Marilia is filed under RJ so that a customer in SP who
        // names it finds no match.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_NOM, CID_EST) VALUES ('3506003', 'Bauru', 'SP'), "
                     "('3550308', 'SAO PAULO', 'SP'), ('3300001', 'Marilia', 'RJ')");
        // These globals outlive a test, so a value left by the previous one could make an
        // assertion pass or fail by accident.
        DADOS_DESTINATARIO_NFE() = {};
        DADOS_EMITENTE_NFE() = {};
        FALHA_DADOS_DESTINATARIO().clear();
        // The receivables tests depend on this date: it is the expected issue date, and 30 days
        // after it is 2026-04-01. The time of day is not midnight, which shows that the posting
        // drops it.
        platform::fixaAgora(QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9)));
    }
    // Runs also when an assertion ends the test early, so neither the trigger nor the fixed clock
    // reaches later tests.
    ~Carregadores() override
    {
        cx().executa("DROP TRIGGER IF EXISTS falha_item_receber");
        platform::fixaAgora(std::nullopt);
    }

    // A customer that loads; a test changes one column after it.
    static void clienteBom(int cod = 1)
    {
        // Both documents are valid, so a test can see which one is chosen. The phones tell the two
        // customer loaders apart: with CLITEL and CLITELREF blank, one goes on to CLICEL
        // (14999998888) and the other to CLITELTRAB (1422221111).
        cx().executa(QString::fromUtf8(
                         "INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLINOMFANTASIA, CLIUF, CLICNPJ, CLICPF, CLIIE, "
                         "CLIEND, CLIBAI, CLICID, CLICEP, CLITEL, CLICEL, CLITEL2, CLITELREF, CLITELTRAB, "
                         "CLINAOCONTRIBUINTE) VALUES (?, 'JOSÉ & FILHOS', 'RAZÃO & CIA', 'FANTASIA', 'sp', "
                         "'11.222.333/0001-81', '111.444.777-35', '110.042.490.114', 'RUA DAS FLORES 1250', "
                         "'CENTRO', 'Bauru', '17010-000', '', '(14)99999-8888', '(14)3333-0000', '', '(14)2222-1111', 'S')"),
                     {cod});
    }
    // There is no WHERE, so every customer in the table changes. Successive calls add up: a column
    // keeps its altered value until it is set again or the row is recreated.
    static void muda(const QString& atribuicao) { cx().executa("UPDATE CLIENTES SET " + atribuicao); }
};

} // namespace

// ---------------------------------------------------------------- street and number

TEST(SeparaNumeroEndereco, NumeroDoFimDoEndereco)
{
    // The number is the run of digits that ends the address, at most ten long. "12A" ends in a
    // letter and so gives none, while twelve digits are split, leaving "12" in the street. The
    // blank before the number stays with the street.
    const struct {
        const char* endereco;
        const char* rua;
        const char* numero;
    } casos[] = {
        {"RUA DAS FLORES 1250", "RUA DAS FLORES ", "1250"},
        {"RUA DAS FLORES, 12A", "RUA DAS FLORES, 12A", ""},
        {"RODOVIA 123456789012", "RODOVIA 12", "3456789012"},
        {"1200", "", "1200"},
        {"", "", ""},
    };
    for (const auto& c : casos) {
        const RuaENumero r = SeparaNumeroEndereco(c.endereco);
        EXPECT_EQ(r.rua, c.rua) << c.endereco;
        EXPECT_EQ(r.numero, c.numero) << c.endereco;
    }
}

// ---------------------------------------------------------------- PREENCHE_DADOS_DESTINATARIO

// A 14-digit CNPJ wins over the CPF; accents plain and "&" as "E" in the name;
// the street keeps its trailing blank; the city found by name in its state;
// the first phone with digits.
TEST_F(Carregadores, PreencheDestinatarioCompleto)
{
    clienteBom();
    // The last argument picks the table: false reads a customer, true a supplier. On failure the
    // recorded reason is printed with the assertion.
    ASSERT_TRUE(PREENCHE_DADOS_DESTINATARIO(cx(), "1", false)) << FALHA_DADOS_DESTINATARIO().toStdString();
    const DadosDestinatarioNfe& d = DADOS_DESTINATARIO_NFE();
    EXPECT_EQ(d.DEST_NOME, "JOSE E FILHOS");
    EXPECT_EQ(d.DEST_UF, "SP");
    EXPECT_EQ(d.DEST_TIPO_DOC, "CNPJ");
    EXPECT_EQ(d.DEST_CNPJ_CPF, "11222333000181");
    EXPECT_EQ(d.DEST_IE, "110042490114");
    EXPECT_EQ(d.DEST_LOGRADOURO, "RUA DAS FLORES ");
    EXPECT_EQ(d.DEST_NUMERO, "1250");
    EXPECT_EQ(d.DEST_BAIRRO, "CENTRO");
    EXPECT_EQ(d.DEST_COD_MUNICIPIO, "3506003");
    EXPECT_EQ(d.DEST_MUNICIPIO, "Bauru");
    EXPECT_EQ(d.DEST_CEP, "17010000");
    EXPECT_EQ(d.DEST_FONE, "14999998888");
    EXPECT_EQ(d.DEST_NAO_CONTRIBUINTE, "S");
    EXPECT_EQ(FALHA_DADOS_DESTINATARIO(), "");
}

// The steps share one customer and build on each other's changes, so their order matters. The CNPJ
// cut to 13 digits in the first step is still in place in the later ones.
TEST_F(Carregadores, PreencheDestinatarioVariantes)
{
    clienteBom();
    // a 13-digit CNPJ and a valid CPF: the CPF
    muda("CLICNPJ = '1122233300018'");
    ASSERT_TRUE(PREENCHE_DADOS_DESTINATARIO(cx(), "1", false));
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_TIPO_DOC, "CPF");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_CNPJ_CPF, "11144477735");

    // With no digits at the end the number becomes "S/N" and the whole address stays in the
    // street, here without its comma. The empty CLINOM falls back to CLINOMFANTASIA, and CLITEL,
    // now filled, comes ahead of CLICEL.
    muda("CLIEND = 'RUA DAS FLORES, 12A', CLIIE = 'ISENTO', CLINOM = '', CLITEL = '(14)1234-5678'");
    ASSERT_TRUE(PREENCHE_DADOS_DESTINATARIO(cx(), "1", false));
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NUMERO, "S/N");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_LOGRADOURO, "RUA DAS FLORES 12A");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_IE, "");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NOME, "FANTASIA");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_FONE, "1412345678");

    // CLICID may hold a city code instead of a name. The municipality name is then taken from
    // CIDADES, so 3550308 gives "SAO PAULO".
    muda("CLIEND = 'RODOVIA 123456789012', CLIIE = 'INSENTO', CLICID = '3550308'");
    ASSERT_TRUE(PREENCHE_DADOS_DESTINATARIO(cx(), "1", false));
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NUMERO, "3456789012");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_IE, "ISENTO");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_COD_MUNICIPIO, "3550308");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_MUNICIPIO, "SAO PAULO");
}

// A supplier is read under the customer names: its phones in the order
// FORTEL1, FORTEL2, FORFAX, and never a non-contributor.
TEST_F(Carregadores, PreencheDestinatarioFornecedor)
{
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORUF, FORCPF, FOREND, FORBAI, FORCID, FORCEP, FORTEL1, "
                 "FORTEL2, FORFAX) VALUES (7, 'FORNECEDOR SETE', 'SP', '123.456.789-09', 'RUA F 7', 'VILA', 'Bauru', "
                 "'17010000', '', '(14)3333-2222', '(14)3333-1111')");
    // Set to "S" beforehand so that the "N" expected below can only come from the loader.
    DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE = "S";
    ASSERT_TRUE(PREENCHE_DADOS_DESTINATARIO(cx(), "7", true)) << FALHA_DADOS_DESTINATARIO().toStdString();
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NOME, "FORNECEDOR SETE");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_CNPJ_CPF, "12345678909");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_FONE, "1433332222");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE, "N");
    // With FORTEL1 and FORTEL2 both blank, the fax number is the last one left to take.
    cx().executa("UPDATE FORNECEDORES SET FORTEL2 = ''");
    ASSERT_TRUE(PREENCHE_DADOS_DESTINATARIO(cx(), "7", true));
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_FONE, "1433331111");
    // the customer of the same code is another party
    EXPECT_FALSE(PREENCHE_DADOS_DESTINATARIO(cx(), "7", false));
    EXPECT_EQ(FALHA_DADOS_DESTINATARIO(), u"CLIENTE NÃO LOCALIZADO");
}

// Each fault gives its reason, the first in step order when there are two;
// the group is left empty but for DEST_NAO_CONTRIBUINTE.
TEST_F(Carregadores, PreencheDestinatarioMotivosNaOrdem)
{
    // Two rows hold two faults to pin the order: the state is reported before the CEP, and the
    // address before the district. A 14-digit CNPJ with a wrong check digit is an error even
    // though the CPF is valid, unlike the 13-digit one that gives way to it. A mask without digits
    // counts as empty.
    const struct {
        const char* nome;
        QString mudanca;
        const char16_t* motivo;
    } casos[] = {
        {"sem_nome", "CLINOM = '', CLINOMFANTASIA = NULL", u"CLIENTE NÃO TEM NOME PREENCHIDO"},
        {"uf_minuscula_invalida", "CLIUF = 'XX', CLICEP = ''", u"CLIENTE NÃO TEM ESTADO PREENCHIDO"},
        {"cnpj_invalido", "CLICNPJ = '11.222.333/0001-82'", u"CLIENTE TEM CNPJ INVALIDO CADASTRADO"},
        {"sem_documento", "CLICNPJ = '', CLICPF = '___.___.___-__'", u"CLIENTE NÃO TEM CPF/CNPJ PREENCHIDO"},
        {"cpf_invalido", "CLICNPJ = NULL, CLICPF = '111.444.777-36'", u"CLIENTE TEM CPF INVALIDO CADASTRADO"},
        {"ie_invalida", "CLIIE = '110.042.490.115'", u"IE DO DESTINATARIO INVALIDA"},
        {"sem_endereco", "CLIEND = '', CLIBAI = ''", u"CLIENTE NÃO TEM ENDEREÇO PREENCHIDO"},
        {"sem_bairro", "CLIBAI = NULL", u"CLIENTE NÃO TEM BAIRRO PREENCHIDO"},
        {"sem_cidade", "CLICID = ''", u"CLIENTE NÃO TEM CIDADE PREENCHIDO"},
        {"cidade_de_outro_estado", "CLICID = 'Marilia'", u"CIDADE NÃO LOCALIZADA"},
        {"codigo_de_cidade_que_nao_existe", "CLICID = '9999999'", u"CIDADE NÃO LOCALIZADA"},
        {"sem_cep", "CLICEP = '__.___-___'", u"CLIENTE NÃO TEM CEP PREENCHIDO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The row is rebuilt for each case, so one case's fault can't hide the next one's, and
        // code 1 is free to be inserted again.
        cx().executa("DELETE FROM CLIENTES");
        clienteBom();
        muda(c.mudanca);
        DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE = "S";
        EXPECT_FALSE(PREENCHE_DADOS_DESTINATARIO(cx(), "1", false));
        EXPECT_EQ(FALHA_DADOS_DESTINATARIO(), QString::fromUtf16(c.motivo));
        DadosDestinatarioNfe esperado;
        esperado.DEST_NAO_CONTRIBUINTE = "S";
        const DadosDestinatarioNfe& d = DADOS_DESTINATARIO_NFE();
        // The fields are compared one by one, so a field added to the group needs an entry in both
        // lists to be checked. In the later cases the name, document and address were good, yet
        // none of them may remain.
        EXPECT_EQ(QStringList({d.DEST_NOME, d.DEST_UF, d.DEST_TIPO_DOC, d.DEST_CNPJ_CPF, d.DEST_IE,
                               d.DEST_LOGRADOURO, d.DEST_NUMERO, d.DEST_BAIRRO, d.DEST_COD_MUNICIPIO,
                               d.DEST_MUNICIPIO, d.DEST_CEP, d.DEST_FONE, d.DEST_NAO_CONTRIBUINTE}),
                  QStringList({"", "", "", "", "", "", "", "", "", "", "", "", "S"}));
    }
    // A code that isn't a number is reported as a customer not found, not raised as an error.
    EXPECT_FALSE(PREENCHE_DADOS_DESTINATARIO(cx(), "abc", false));
    EXPECT_EQ(FALHA_DADOS_DESTINATARIO(), u"CLIENTE NÃO LOCALIZADO");
}

// The two clearing calls differ: the recipient's keeps DEST_NAO_CONTRIBUINTE, while the issuer's
// also empties EMIT_REGIME. The last check shows that clearing the issuer leaves the recipient
// group alone.
TEST_F(Carregadores, LimpaGrupos)
{
    DADOS_DESTINATARIO_NFE().DEST_NOME = "X";
    DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE = "S";
    DADOS_EMITENTE_NFE().EMIT_RAZAO = "Y";
    DADOS_EMITENTE_NFE().EMIT_REGIME = "1";
    LIMPA_DADOS_DESTINATARIO();
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NOME, "");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE, "S");
    LIMPA_DADOS_EMITENTE();
    EXPECT_EQ(DADOS_EMITENTE_NFE().EMIT_RAZAO, "");
    EXPECT_EQ(DADOS_EMITENTE_NFE().EMIT_REGIME, "");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE, "S");
}

// ---------------------------------------------------------------- quiet loaders

TEST_F(Carregadores, PreencheDestinatarioClientePeloTipoDaNota)
{
    clienteBom();
    // Here the note's document type decides, not the customer's CNPJ: asked for "CPF", the loader
    // takes the CPF although a valid CNPJ is on file, and leaves the IE empty.
    ASSERT_TRUE(PreencheDestinatarioCliente(cx(), "1", notaComTipo("CPF")));
    // A reference to the global group, so the "d = {}" below empties the group itself.
    DadosDestinatarioNfe& d = DADOS_DESTINATARIO_NFE();
    EXPECT_EQ(d.DEST_CNPJ_CPF, "11144477735");
    EXPECT_EQ(d.DEST_IE, "");
    EXPECT_EQ(d.DEST_NOME, "RAZAO E CIA");          // CLIRAZ first, 50 characters
    EXPECT_EQ(d.DEST_LOGRADOURO, "RUA DAS FLORES ");
    EXPECT_EQ(d.DEST_COD_MUNICIPIO, "3506003");
    EXPECT_EQ(d.DEST_FONE, "1422221111");           // CLITEL, CLITELREF, CLITELTRAB

    // Emptied between calls because this loader writes field by field and keeps partial results;
    // old values would otherwise pass for new ones.
    d = {};
    ASSERT_TRUE(PreencheDestinatarioCliente(cx(), "1", notaComTipo("CNPJ")));
    EXPECT_EQ(d.DEST_CNPJ_CPF, "11222333000181");
    EXPECT_EQ(d.DEST_IE, "110042490114");

    muda("CLIIE = '110.042.490.115'");
    d = {};
    EXPECT_FALSE(PreencheDestinatarioCliente(cx(), "1", notaComTipo("CNPJ")));
    EXPECT_EQ(d.DEST_IE, "");
    EXPECT_EQ(d.DEST_UF, "SP");    // written before the failure, kept

    // a step that fails keeps what came before it
    muda("CLIIE = 'ISENTO', CLICEP = ''");
    d = {};
    EXPECT_FALSE(PreencheDestinatarioCliente(cx(), "1", notaComTipo("CNPJ")));
    EXPECT_EQ(d.DEST_IE, "ISENTO");
    EXPECT_EQ(d.DEST_MUNICIPIO, "Bauru");
    // "Bauru" is looked up in the customer's state only
    muda("CLICEP = '17010000', CLIUF = 'RJ'");
    EXPECT_FALSE(PreencheDestinatarioCliente(cx(), "1", notaComTipo("")));
    EXPECT_FALSE(PreencheDestinatarioCliente(cx(), "2", notaComTipo("")));
}

// The company starts without EMP_IM and EMP_CNAE, which a sale accepts. Its mixed-case address
// also shows the conversion: "Rua das Flores, 1200" becomes "RUA DAS FLORES " and "1200", in
// capitals and without the comma.
TEST_F(Carregadores, PreencheEmitenteEmpresa)
{
    cx().executa(QString::fromUtf8(
        "INSERT INTO EMPRESAS (EMP_COD, EMP_RSOC, EMP_NOM, EMP_UF, EMP_IE, EMP_CNPJ, EMP_END, EMP_BAI, EMP_CID, "
        "EMP_CEP, EMP_TEL1, EMP_REGIME, EMP_IM, EMP_CNAE) VALUES (1, 'PADARIA & CIA LTDA', 'PADARIA', 'sp', "
        "'ISENTO', '11.222.333/0001-81', 'Rua das Flores, 1200', 'Centro', 'SAO PAULO', '01.310-100', "
        "'(11)3333-4444', '1', '', '')"));
    ASSERT_TRUE(PreencheEmitenteEmpresa(cx(), "1", notaComTipo("CPF")));
    const DadosEmitenteNfe& e = DADOS_EMITENTE_NFE();
    EXPECT_EQ(e.EMIT_RAZAO, "PADARIA E CIA LTDA");
    EXPECT_EQ(e.EMIT_FANTASIA, "PADARIA");
    EXPECT_EQ(e.EMIT_UF, "SP");
    EXPECT_EQ(e.EMIT_COD_UF, "35");
    EXPECT_EQ(e.EMIT_IE, "ISENTO");
    EXPECT_EQ(e.EMIT_CNPJ, "11222333000181");
    EXPECT_EQ(e.EMIT_LOGRADOURO, "RUA DAS FLORES ");
    EXPECT_EQ(e.EMIT_NUMERO, "1200");
    EXPECT_EQ(e.EMIT_BAIRRO, "CENTRO");
    EXPECT_EQ(e.EMIT_COD_MUNICIPIO, "3550308");
    EXPECT_EQ(e.EMIT_CEP, "01310100");
    EXPECT_EQ(e.EMIT_FONE, "1133334444");
    EXPECT_EQ(e.EMIT_REGIME, "1");

    // a service note needs the municipal registration and the CNAE
    const core::Registros servico = notaComTipo("CPF", QString::fromUtf8("PRESTAÇÃO DE SERVIÇOS"));
    EXPECT_FALSE(PreencheEmitenteEmpresa(cx(), "1", servico));
    // The registration loses its punctuation: "12.345" is loaded as "12345".
    cx().executa("UPDATE EMPRESAS SET EMP_IM = '12.345', EMP_CNAE = '5611201'");
    ASSERT_TRUE(PreencheEmitenteEmpresa(cx(), "1", servico));
    EXPECT_EQ(e.EMIT_IM, "12345");
    EXPECT_EQ(e.EMIT_CNAE, "5611201");

    cx().executa("UPDATE EMPRESAS SET EMP_REGIME = ''");
    EXPECT_FALSE(PreencheEmitenteEmpresa(cx(), "1", servico));
    // The regime is put back so that the unknown city is the only fault left to make the call
    // fail.
    cx().executa("UPDATE EMPRESAS SET EMP_REGIME = '1', EMP_CID = 'Nenhuma'");
    EXPECT_FALSE(PreencheEmitenteEmpresa(cx(), "1", servico));
    EXPECT_FALSE(PreencheEmitenteEmpresa(cx(), "2", servico));
}

// ---------------------------------------------------------------- receivables

struct ContasReceber : Carregadores {
    // Issuer '1', series 1 and recipient '7' are fixed. The child rows refer to a note by series
    // in three digits and number in nine, so note 25 is "001000000025"; a test must write its
    // instalments and items with that key.
    static void nota(int numero, const QVariant& total)
    {
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_DESTINATARIO, "
                     "NFE_TOTALNOTA) VALUES ('1', 1, ?, '7', ?)",
                     {numero, total});
    }
    // Reads the stored row back, because the posting takes the note as a record set and not as a
    // number.
    static core::Registros linha(int numero)
    {
        return cx().consulta("SELECT * FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = ?", {numero});
    }
    // Gives each receivable as one text with its columns joined by "|", in PARC order, so that a
    // whole table can be compared in one assertion.
    static QStringList receber(const QString& colunas)
    {
        const core::Registros r = cx().consulta("SELECT " + colunas + " FROM CONT_RECEBER ORDER BY PARC");
        QStringList l;
        for (int i = 0; i < r.quantidade(); ++i) {
            QStringList c;
            for (const QVariant& v : r.linha(i))
                c << v.toString();
            l << c.join(u'|');
        }
        return l;
    }
};

// Instalments by due date, the latest first (also when the dd/mm/yyyy texts
// would sort otherwise); every column as text; the item value computed once;
// a second posting writes nothing.
TEST_F(ContasReceber, ParcelasDaUltimaParaAPrimeiraEItens)
{
    nota(25, 1234.56);
    // The fourth row has the same note code but issuer '2', so it must not be posted. The NULL
    // amount is expected as 0.00.
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR) VALUES "
                 "('001000000025', '1', '1', '10/01/2027', 100), ('001000000025', '1', '2', '10/02/2027', 200.5), "
                 "('001000000025', '1', '3', '10/03/2027', NULL), ('001000000025', '2', '1', '01/01/2027', 9)");
    // Quantities and prices are Brazilian-format texts: 1,5 times 3,333 is 4.9995, stored as 5.00,
    // and "1.000,000" is one thousand, which at 2,50 gives 2500.00. The third item belongs to
    // issuer '2' and must be left out.
    cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_COD, ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_QTD, "
                 "ITEMNFE_PRODVALUNI) VALUES ('001000000025', '1', '1', 'P1', '1,5', '3,333'), "
                 "('001000000025', '1', '2', 'P2', '1.000,000', '2,50'), ('001000000025', '2', '1', 'X', '1', '1')");

    EXPECT_EQ(LancaContasReceberNFe(cx(), linha(25)), LancamentoReceber::Lancado);
    // PARC is numbered anew from the latest due date, so DUP_NUMERO 3 becomes PARC 1 and
    // DUP_NUMERO 1 becomes PARC 3.
    EXPECT_EQ(receber("PARC, RECDTV, RECVAL"),
              (QStringList {"1|2027-03-10 00:00:00|0.00", "2|2027-02-10 00:00:00|200.50",
                            "3|2027-01-10 00:00:00|100.00"}));
    const core::Registros r = cx().consulta("SELECT * FROM CONT_RECEBER WHERE PARC = '1'");
    EXPECT_EQ(r.texto("REC"), "001000000025(1)");
    EXPECT_EQ(r.texto("RECNFE"), "001000000025");
    EXPECT_EQ(r.texto("RECCLI"), "7");
    EXPECT_EQ(r.texto("RECDTE"), "2026-03-02 00:00:00");
    EXPECT_EQ(r.texto("TIPOVENDA"), "NFE PRAZO");
    EXPECT_EQ(r.texto("STATUS"), "N");
    for (const char* c : {"RECTOTALPAGO", "RECVAL_ORIG", "REC_JUROS_PAGO", "RECPAGOVIACREDITOCONTA", "RECENTRADA",
                          "RECJUR", "RECTAX", "RECPAGO", "RECDESCONTO", "RECPAGO_ORG"})
        EXPECT_EQ(r.texto(c), "0.000") << c;
    for (const char* c : {"REC_DT_EXCLUSAO", "RECDTPG", "RECDTPG_ORG"})
        EXPECT_EQ(r.texto(c), "0000-00-00 00:00:00") << c;
    for (const char* c : {"RECDIAS", "REC_COD_FOLHA_PAGAMENTO"})
        EXPECT_EQ(r.texto(c), "0") << c;
    for (const char* c : {"RECAGE", "RECBANCO", "RECCHEQ", "RECBOLETO", "RECCAIXA", "REC_ID", "RECSELECIONADO",
                          "RECDUPLICATA", "RECPROMISSORIA", "RECDDCRED", "RECOPER", "RECATEND",
                          "REC_CODRECEBIMENTO", "REC_CODRECEBRESTO", "REC_MOTIVO_EXCLUSAO", "REC_OPER_EXCLUSAO",
                          "REC_MOTIVO_DESCONTO"}) {
        // Both checks are needed to pin an empty string: these columns must not be NULL.
        EXPECT_FALSE(r.nulo(c)) << c;
        EXPECT_EQ(r.texto(c), "") << c;
    }
    const core::Registros itens = cx().consulta(
        "SELECT itrec, ititem, itprod, itqtd, itprec, itpago, itstatus FROM ITEM_RECEBER ORDER BY ititem");
    auto item = [&](int i) {
        QStringList c;
        for (int k = 0; k < itens.colunas(); ++k)
            c << core::NuloParaVazio(itens.linha(i).at(k));
        return c.join(u'|');
    };
    // An assertion that stops the test, since item(0) and item(1) would read past the end of a
    // shorter result. Three instalments still give only two items, both tied to the first
    // receivable through "(1)".
    ASSERT_EQ(itens.quantidade(), 2);
    EXPECT_EQ(item(0), "001000000025(1)|1|P1|1.50|5.00|0.000|N");
    EXPECT_EQ(item(1), "001000000025(1)|2|P2|1000.00|2500.00|0.000|N");

    EXPECT_EQ(LancaContasReceberNFe(cx(), linha(25)), LancamentoReceber::JaLancado);
    EXPECT_EQ(conta("CONT_RECEBER"), 3);
    EXPECT_EQ(conta("ITEM_RECEBER"), 2);
}

TEST_F(ContasReceber, DatasQueOTextoOrdenariaErrado)
{
    nota(26, 0);
    // Sorted as text, "20/01/2027" comes after "05/03/2027" and would be taken as the latest. As
    // dates, March is later and must get PARC 1.
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR) VALUES "
                 "('001000000026', '1', '1', '20/01/2027', 1), ('001000000026', '1', '2', '05/03/2027', 2)");
    LancaContasReceberNFe(cx(), linha(26));
    EXPECT_EQ(receber("PARC, RECDTV"), (QStringList {"1|2027-03-05 00:00:00", "2|2027-01-20 00:00:00"}));
}

// The fallback takes its amount from NFE_TOTALNOTA and its due date from the fixed clock: 2 March
// plus 30 days is 1 April, as March has 31. A note without items is still posted.
TEST_F(ContasReceber, SemParcelasUmRecebivelDoTotalEm30Dias)
{
    nota(27, 1234.56);
    EXPECT_EQ(LancaContasReceberNFe(cx(), linha(27)), LancamentoReceber::Lancado);
    EXPECT_EQ(receber("PARC, REC, RECDTV, RECVAL"), (QStringList {"1|001000000027(1)|2026-04-01 00:00:00|1234.56"}));
    EXPECT_EQ(conta("ITEM_RECEBER"), 0);
}

// A failed insert raises to the caller and leaves no receivable behind.
TEST_F(ContasReceber, FalhaNosItensNaoDeixaRecebiveis)
{
    nota(28, 50);
    // The note needs at least one item, or nothing would be inserted into ITEM_RECEBER and the
    // trigger would not fire.
    cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_COD, ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_QTD, "
                 "ITEMNFE_PRODVALUNI) VALUES ('001000000028', '1', '1', 'P1', '1', '50')");
    // SIGNAL makes the database itself refuse the item, while inserts into CONT_RECEBER still
    // work. That is what lets the test see whether a receivable is left over.
    cx().executa("CREATE TRIGGER falha_item_receber BEFORE INSERT ON ITEM_RECEBER FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    EXPECT_THROW(LancaContasReceberNFe(cx(), linha(28)), core::ErroBanco);
    EXPECT_EQ(conta("CONT_RECEBER"), 0);
    cx().executa("DROP TRIGGER falha_item_receber");
    // The same note must now post as new. Had the failed attempt left a receivable, this could
    // come back as JaLancado and the note would stay without its items.
    EXPECT_EQ(LancaContasReceberNFe(cx(), linha(28)), LancamentoReceber::Lancado);
    EXPECT_EQ(conta("CONT_RECEBER"), 1);
}
