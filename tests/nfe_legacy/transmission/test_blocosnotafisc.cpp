// The emitter and recipient groups of the older NF-e window's generation: the
// checks in their order with their texts, the cleaning of names, streets and
// cities, the house number, the registrations and the documents.
#include "cenariogeracaonotafisc.h"

using namespace cenariogeracaonotafisc;

namespace {

// Joins the sixteen fields in a fixed order, so that one comparison covers the whole group and a
// value landing in the wrong field shows. The expected texts in the tests follow this order.
QString emitente()
{
    const auto& e = DADOS_EMITENTE_NFE();
    return QStringList {e.EMIT_RAZAO, e.EMIT_FANTASIA, e.EMIT_UF, e.EMIT_IE, e.EMIT_CNPJ, e.EMIT_LOGRADOURO,
                        e.EMIT_NUMERO, e.EMIT_BAIRRO, e.EMIT_COD_MUNICIPIO, e.EMIT_MUNICIPIO, e.EMIT_COD_UF,
                        e.EMIT_CEP, e.EMIT_FONE, e.EMIT_REGIME, e.EMIT_IM, e.EMIT_CNAE}
        .join(u'|');
}

// The twelve fields of the recipient in a fixed order. DEST_NAO_CONTRIBUINTE is left out because
// filling the group must not touch it; the tests compare it apart.
QString destinatario()
{
    const auto& d = DADOS_DESTINATARIO_NFE();
    return QStringList {d.DEST_NOME, d.DEST_UF, d.DEST_TIPO_DOC, d.DEST_CNPJ_CPF, d.DEST_IE, d.DEST_LOGRADOURO,
                        d.DEST_NUMERO, d.DEST_BAIRRO, d.DEST_COD_MUNICIPIO, d.DEST_MUNICIPIO, d.DEST_CEP, d.DEST_FONE}
        .join(u'|');
}

// Empty fields leave just the separators, one fewer than the fields: 15 here for sixteen, 11 below
// for twelve. A field added to either join needs one more.
const QString EMITENTE_VAZIO = QString("|").repeated(15);
const QString DESTINATARIO_VAZIO = QString("|").repeated(11);

using BlocosNotaFisc = GeracaoNotaFisc;

// Each case changes a few columns of a valid firm and compares the whole group, so that a change
// reaching an unrelated field fails as well.
TEST_F(BlocosNotaFisc, EmitenteCompletoEVariacoesDeNomeEnderecoIeECidade)
{
    struct Caso {
        const char* nome;
        Colunas trocas;
        QString grupo;   // the emitter group after a True answer
    };
    // The fields from the district on, which most cases leave alone; the two empty ones at the end
    // are EMIT_IM and EMIT_CNAE. Cases that change the phone, district or city spell the tail out.
    const QString resto = "|CENTRO|3550308|SAO PAULO|35|01001000|1133334444|3||";
    // The house number is the run of digits that ends the address, ten at most: "AV BRASIL
    // 123456789012" gives "3456789012" and leaves "12" in the street. A 7 in the middle is no
    // number, hence "S/N". The street keeps the blank before the number. In names "&" becomes E,
    // an apostrophe a blank and a double quote goes, but a city name keeps its apostrophe.
    const std::vector<Caso> casos = {
        {"base", {},
         "PADARIA ESTRELA|PADARIA ESTRELA|SP|110042490114|11222333000181|RUA DAS FLORES |120" + resto},
        {"EMP_NOM over EMP_RSOC", {{"EMP_NOM", "ESTRELA"}},
         "ESTRELA|ESTRELA|SP|110042490114|11222333000181|RUA DAS FLORES |120" + resto},
        {"EMP_RSOC without EMP_NOM", {{"EMP_NOM", "  "}},
         "PADARIA ESTRELA LTDA|PADARIA ESTRELA LTDA|SP|110042490114|11222333000181|RUA DAS FLORES |120" + resto},
        {"ampersand and accents", {{"EMP_NOM", "AÇÃO & D'ÁGUA \"FINA\""}},
         "ACAO E D AGUA FINA|ACAO E D AGUA FINA|SP|110042490114|11222333000181|RUA DAS FLORES |120" + resto},
        {"no house number", {{"EMP_END", "RUA 7 DE SETEMBRO"}},
         "PADARIA ESTRELA|PADARIA ESTRELA|SP|110042490114|11222333000181|RUA 7 DE SETEMBRO|S/N" + resto},
        {"12-digit number", {{"EMP_END", "AV BRASIL 123456789012"}},
         "PADARIA ESTRELA|PADARIA ESTRELA|SP|110042490114|11222333000181|AV BRASIL 12|3456789012" + resto},
        {"ISENTO", {{"EMP_IE", "ISENTO"}},
         "PADARIA ESTRELA|PADARIA ESTRELA|SP|ISENTO|11222333000181|RUA DAS FLORES |120" + resto},
        {"IE without digits", {{"EMP_IE", "___.___.___.___"}},
         "PADARIA ESTRELA|PADARIA ESTRELA|SP||11222333000181|RUA DAS FLORES |120" + resto},
        {"no phone", {{"EMP_TEL1", ""}},
         "PADARIA ESTRELA|PADARIA ESTRELA|SP|110042490114|11222333000181|RUA DAS FLORES |120"
         "|CENTRO|3550308|SAO PAULO|35|01001000||3||"},
        {"city by its code", {{"EMP_CID", "3549904"}, {"EMP_BAI", "VILA SÃO JOÃO, 2"}},
         "PADARIA ESTRELA|PADARIA ESTRELA|SP|110042490114|11222333000181|RUA DAS FLORES |120"
         "|VILA SAO JOAO 2|3549904|SAO JOSE DOS CAMPOS|35|01001000|1133334444|3||"},
        {"city name with a quote", {{"EMP_CID", "SANTA BARBARA D'OESTE"}},
         "PADARIA ESTRELA|PADARIA ESTRELA|SP|110042490114|11222333000181|RUA DAS FLORES |120"
         "|CENTRO|3545803|SANTA BARBARA D'OESTE|35|01001000|1133334444|3||"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case needs firm 1 afresh, without the changes of the case before.
        cx().executa("DELETE FROM EMPRESAS");
        insere("EMPRESAS", com(firmaValida(), c.trocas));
        // An old message left here shows that a successful fill clears it.
        MENSAGEM_ERRO_NFE() = "anterior";
        EXPECT_TRUE(PREENCHE_DADOS_EMITENTE("1"));
        EXPECT_EQ(emitente(), c.grupo);
        EXPECT_EQ(MENSAGEM_ERRO_NFE(), QStringLiteral(""));
    }
}

// Walks the checks by mending one fault a turn. As every later fault is still in the row, the text
// returned shows which check comes first.
TEST_F(BlocosNotaFisc, EmitenteAsVerificacoesNaOrdemComSeusTextos)
{
    // A firm failing every check; each step mends the value the last text named.
    insere("EMPRESAS", {{"EMP_COD", 1}, {"EMP_NOM", ""}, {"EMP_RSOC", ""}, {"EMP_UF", "X"}, {"EMP_IE", "1"},
                        {"EMP_CNPJ", "11.222.333/0001-82"}, {"EMP_END", ""}, {"EMP_BAI", " "},
                        {"EMP_CID", ""}, {"EMP_CEP", "-"}, {"EMP_REGIME", ""}});
    struct Passo {
        QString texto;
        Colunas conserto;
    };
    // The order of the entries is the order of the checks, and a repair takes effect in the next
    // turn. "11.222.333/0001-82" fails on its check digits and "11.222.333/0001" on its length,
    // both with the same text. A city name is looked up within the state, so SAO PAULO is not
    // found in RJ, while the code 3550308 is found and then refused for belonging to another
    // state.
    const std::vector<Passo> passos = {
        {"EMITENTE NÃO TEM RAZÃO SOCIAL PREENCHIDA", {{"EMP_RSOC", "FIRMA DO RIO"}}},
        {"EMITENTE NÃO TEM ESTADO PREENCHIDO", {{"EMP_UF", "rj"}}},
        {"IE DO EMITENTE INVALIDA", {{"EMP_IE", "ISENTO"}}},
        {"CNPJ DO EMITENTE NÃO É VALIDO", {{"EMP_CNPJ", "11.222.333/0001"}}},
        {"CNPJ DO EMITENTE NÃO É VALIDO", {{"EMP_CNPJ", "11.444.777/0001-61"}}},
        {"EMITENTE NÃO TEM ENDEREÇO PREENCHIDO", {{"EMP_END", "RUA A 1"}}},
        {"EMITENTE NÃO TEM BAIRRO PREENCHIDO", {{"EMP_BAI", "CENTRO"}}},
        {"EMITENTE NÃO TEM CIDADE PREENCHIDO", {{"EMP_CID", "CIDADE QUE NAO HA"}}},
        {"CIDADE NÃO LOCALIZADA", {{"EMP_CID", "9999999"}}},
        {"CIDADE NÃO LOCALIZADA", {{"EMP_CID", "SAO PAULO"}}},   // a São Paulo name is not looked up in RJ
        {"CIDADE NÃO LOCALIZADA", {{"EMP_CID", "3550308"}}},
        {"CIDADE NÃO PERTENCE AO ESTADO", {{"EMP_CID", "RIO DE JANEIRO"}}},
        {"EMITENTE NÃO TEM CEP PREENCHIDO", {{"EMP_CEP", "20.000-000"}}},
        {"EMITENTE NÃO TEM REGIME SELECIONADO", {{"EMP_REGIME", "1"}}},
    };
    // Fill the group first, so that a refusal is seen to empty it.
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.texto.toStdString());
        DADOS_EMITENTE_NFE().EMIT_RAZAO = "SOBRA";
        DADOS_EMITENTE_NFE().EMIT_IM = "SOBRA";
        EXPECT_FALSE(PREENCHE_DADOS_EMITENTE("1"));
        EXPECT_EQ(MENSAGEM_ERRO_NFE(), p.texto);
        EXPECT_EQ(emitente(), EMITENTE_VAZIO);
        // A column name cannot be bound as a parameter, so it is put into the text and the value
        // is bound. No WHERE is needed with a single firm in the table.
        for (auto it = p.conserto.begin(); it != p.conserto.end(); ++it)
            cx().executa(QString("UPDATE EMPRESAS SET %1 = ?").arg(it.key()), {it.value()});
    }
    // The repaired firm also shows the conversions: "rj" in capitals, CNPJ and CEP reduced to
    // digits, and "RUA A 1" split into street and number.
    EXPECT_TRUE(PREENCHE_DADOS_EMITENTE("1"));
    EXPECT_EQ(emitente(), "FIRMA DO RIO|FIRMA DO RIO|RJ|ISENTO|11444777000161|RUA A |1|CENTRO|3304557|RIO DE JANEIRO"
                          "|33|20000000||1||");

    // Not found: another code, and texts that are no whole number (firm 1 exists).
    for (const char* codigo : {"2", "1a", "1 OR 1=1", "", "'1'"}) {
        SCOPED_TRACE(codigo);
        EXPECT_FALSE(PREENCHE_DADOS_EMITENTE(codigo));
        EXPECT_EQ(MENSAGEM_ERRO_NFE(), QStringLiteral("EMITENTE NÃO LOCALIZADO"));
        // The group was full after the success above, so the first code also shows that a firm not
        // found empties it.
        EXPECT_EQ(emitente(), EMITENTE_VAZIO);
    }
}

// The same method for the customer, whose rules differ from the firm's: the name keeps its quotes,
// CLIRAZ is preferred to CLINOM, and a CPF can stand in for the CNPJ.
TEST_F(BlocosNotaFisc, DestinatarioCompletoNomeDocumentosIeCidadeETelefone)
{
    struct Caso {
        const char* nome;
        Colunas trocas;
        QString grupo;
    };
    // Everything after the IE. It ends in a ten-digit phone, so fim.left(fim.size() - 10) keeps
    // the last separator and drops the number.
    const QString fim = "|AV CENTRAL |200|JARDIM|3550308|SAO PAULO|13010000|1922223333";
    // Ends with the separator before the IE, so joining it straight to fim means an empty IE.
    const QString cnpj = "MERCADO BOM LTDA|SP|CNPJ|11444777000161|";
    // The name is cleaned and cut at 50 characters: 49 accented letters and "BCD" make 52, of
    // which 49 plain A and the B remain. A CNPJ mask without digits counts as empty and hands over
    // to the CPF, and then the IE is not looked at. Unlike the firm, an RJ customer may have the
    // code of an SP city. CLITELREF serves when CLITEL has no digits.
    const std::vector<Caso> casos = {
        {"base", {}, cnpj + "110042490114" + fim},
        {"CLINOM without CLIRAZ", {{"CLIRAZ", ""}}, "MERCADO BOM|SP|CNPJ|11444777000161|110042490114" + fim},
        {"ampersand, accents and quotes kept", {{"CLIRAZ", "D'ÁGUA & \"CIA\""}},
         "D'AGUA E \"CIA\"|SP|CNPJ|11444777000161|110042490114" + fim},
        {"name cut at 50", {{"CLIRAZ", QString("Á").repeated(49) + "BCD"}},
         QString("A").repeated(49) + "B|SP|CNPJ|11444777000161|110042490114" + fim},
        {"ISENTO", {{"CLIIE", "ISENTO"}}, cnpj + "ISENTO" + fim},
        {"isento", {{"CLIIE", "isento"}}, cnpj + "ISENTO" + fim},
        {"INSENTO", {{"CLIIE", " Insento "}}, cnpj + "ISENTO" + fim},
        {"empty IE", {{"CLIIE", ""}}, cnpj + fim},
        {"IE mask without digits", {{"CLIIE", "___.___.___.___"}}, cnpj + fim},
        {"CPF customer, its IE ignored", {{"CLICNPJ", "__.___.___/____-__"}, {"CLICPF", "529.982.247-25"}, {"CLIIE", "1"}},
         "MERCADO BOM LTDA|SP|CPF|52998224725|" + fim},
        {"city code of SP for an RJ customer", {{"CLIUF", "RJ"}, {"CLIIE", ""}, {"CLICID", "3550308"}},
         "MERCADO BOM LTDA|RJ|CNPJ|11444777000161|" + fim},
        {"city name with a quote", {{"CLICID", "SANTA BARBARA D'OESTE"}},
         cnpj + "110042490114|AV CENTRAL |200|JARDIM|3545803|SANTA BARBARA D'OESTE|13010000|1922223333"},
        {"no house number, cleaned street", {{"CLIEND", "TRAVESSA SÃO JOÃO, S/N"}, {"CLIBAI", "JD. \"NOVO\""}},
         cnpj + "110042490114|TRAVESSA SAO JOAO SN|S/N|JD. NOVO|3550308|SAO PAULO|13010000|1922223333"},
        {"reference phone", {{"CLITEL", "(  )    -    "}}, cnpj + "110042490114" + fim.left(fim.size() - 10) + "1999998888"},
        {"no phone", {{"CLITEL", ""}, {"CLITELREF", ""}}, cnpj + "110042490114" + fim.left(fim.size() - 10)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM CLIENTES");
        insere("CLIENTES", com(clienteValido(), c.trocas));
        // This flag is not part of what the call fills; set beforehand, it must still be "S"
        // afterwards.
        DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE = "S";
        EXPECT_TRUE(PREENCHE_DADOS_DESTINATARIO("10"));
        EXPECT_EQ(destinatario(), c.grupo);
        EXPECT_EQ(MENSAGEM_ERRO_NFE(), QStringLiteral(""));
        EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE, "S");
    }
}

TEST_F(BlocosNotaFisc, DestinatarioAsVerificacoesNaOrdemComSeusTextos)
{
    // 14 failing CNPJ digits beside a valid CPF, an IE that fails, and nothing else filled.
    insere("CLIENTES", {{"CLICOD", 10}, {"CLIRAZ", "  "}, {"CLINOM", ""}, {"CLIUF", "XX"},
                        {"CLICNPJ", "11.222.333/0001-82"}, {"CLICPF", "529.982.247-25"}, {"CLIIE", "1"},
                        {"CLIEND", ""}, {"CLIBAI", ""}, {"CLICID", ""}, {"CLICEP", "_____-___"}});
    struct Passo {
        QString texto;
        Colunas conserto;
    };
    // A complete but wrong CNPJ is refused even beside a valid CPF. The IE is checked while the
    // customer has a CNPJ; once that is emptied, the failing "1" no longer matters. A CPF with
    // wrong check digits is invalid, whereas "529.982.247", nine digits, counts as not filled in.
    const std::vector<Passo> passos = {
        {"CLIENTE NÃO TEM NOME PREENCHIDO", {{"CLINOM", "JOAO"}}},
        {"CLIENTE NÃO TEM ESTADO PREENCHIDO", {{"CLIUF", "rj"}}},
        {"CLIENTE TEM CNPJ INVALIDO CADASTRADO", {{"CLICNPJ", "11.444.777/0001-61"}}},
        {"IE DO DESTINATARIO INVALIDA", {{"CLICNPJ", ""}, {"CLICPF", "529.982.247-26"}}},
        {"CLIENTE TEM CPF INVALIDO CADASTRADO", {{"CLICPF", "529.982.247"}}},
        {"CLIENTE NÃO TEM CPF/CNPJ PREENCHIDO", {{"CLICPF", "52998224725"}}},
        {"CLIENTE NÃO TEM ENDEREÇO PREENCHIDO", {{"CLIEND", "RUA B"}}},
        {"CLIENTE NÃO TEM BAIRRO PREENCHIDO", {{"CLIBAI", "CENTRO"}}},
        {"CLIENTE NÃO TEM CIDADE PREENCHIDO", {{"CLICID", "RIO"}}},
        {"CIDADE NÃO LOCALIZADA", {{"CLICID", "3304558"}}},
        {"CIDADE NÃO LOCALIZADA", {{"CLICID", "3304557"}}},
        {"CLIENTE NÃO TEM CEP PREENCHIDO", {{"CLICEP", "20.000-000"}}},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.texto.toStdString());
        DADOS_DESTINATARIO_NFE().DEST_NOME = "SOBRA";
        DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE = "S";
        // A refusal empties the twelve fields, the "SOBRA" name among them, but leaves the
        // contributor flag alone.
        EXPECT_FALSE(PREENCHE_DADOS_DESTINATARIO("10"));
        EXPECT_EQ(MENSAGEM_ERRO_NFE(), p.texto);
        EXPECT_EQ(destinatario(), DESTINATARIO_VAZIO);
        EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE, "S");
        for (auto it = p.conserto.begin(); it != p.conserto.end(); ++it)
            cx().executa(QString("UPDATE CLIENTES SET %1 = ?").arg(it.key()), {it.value()});
    }
    EXPECT_TRUE(PREENCHE_DADOS_DESTINATARIO("10"));
    // The IE "1" left in the row does not reach the group of a CPF customer, and "RUA B", without
    // a number, gets "S/N".
    EXPECT_EQ(destinatario(), "JOAO|RJ|CPF|52998224725||RUA B|S/N|CENTRO|3304557|RIO DE JANEIRO|20000000|");

    // Customer 10 exists, so "10x" and "10 OR 1=1" would find it if just the leading digits
    // counted.
    for (const char* codigo : {"11", "10x", "10 OR 1=1", ""}) {
        SCOPED_TRACE(codigo);
        EXPECT_FALSE(PREENCHE_DADOS_DESTINATARIO(codigo));
        EXPECT_EQ(MENSAGEM_ERRO_NFE(), QStringLiteral("CLIENTE NÃO LOCALIZADO"));
    }
}

// Long texts made of the very characters the cleaning handles, to see that the rules hold along
// the whole length and that cutting comes after cleaning.
TEST_F(BlocosNotaFisc, TextosDeCincoMilCaracteresComAspasENulos)
{
    // Columns wide enough for the long texts an older register may hold, and
    // open to Null as an older database's are.
    cx().executa("ALTER TABLE EMPRESAS MODIFY EMP_NOM TEXT NULL, MODIFY EMP_END TEXT NULL, "
                 "MODIFY EMP_RSOC VARCHAR(100) NULL");
    cx().executa("ALTER TABLE CLIENTES MODIFY CLIRAZ TEXT NULL, MODIFY CLIEND TEXT NULL, "
                 "MODIFY CLICNPJ VARCHAR(100) NULL, MODIFY CLICPF VARCHAR(100) NULL");
    // Three characters 1,666 times are 4,998, and "XY" completes the 5,000.
    const QString longo = QString("'\"&").repeated(1666) + "XY";   // 5,000 characters
    insere("EMPRESAS", com(firmaValida(), {{"EMP_NOM", longo}, {"EMP_END", longo + " 12"}}));
    // The digits follow the letters without a blank and are still split off as the house number.
    insere("CLIENTES", com(clienteValido(), {{"CLIRAZ", longo}, {"CLIEND", QString("R").repeated(4997) + "123"}}));

    ASSERT_TRUE(PREENCHE_DADOS_EMITENTE("1")) << MENSAGEM_ERRO_NFE().toStdString();
    // the apostrophe a blank, the quote gone, the ampersand an E
    EXPECT_EQ(DADOS_EMITENTE_NFE().EMIT_RAZAO, QString(" E").repeated(1666) + "XY");
    // the street has no ampersand rule: it is deleted with the quote
    EXPECT_EQ(DADOS_EMITENTE_NFE().EMIT_LOGRADOURO, QString(" ").repeated(1666) + "XY ");
    EXPECT_EQ(DADOS_EMITENTE_NFE().EMIT_NUMERO, "12");

    ASSERT_TRUE(PREENCHE_DADOS_DESTINATARIO("10")) << MENSAGEM_ERRO_NFE().toStdString();
    // The limit of 50 falls within the pattern: sixteen groups of three are 48, and two characters
    // of the next group complete it.
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NOME, QString("'\"E").repeated(16) + "'\"");
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_LOGRADOURO, QString("R").repeated(4997));
    EXPECT_EQ(DADOS_DESTINATARIO_NFE().DEST_NUMERO, "123");

    // Null columns are empty values, refused by their own checks.
    cx().executa("UPDATE EMPRESAS SET EMP_NOM = NULL, EMP_RSOC = NULL");
    // Both name columns are Null because either one alone would supply the name.
    EXPECT_FALSE(PREENCHE_DADOS_EMITENTE("1"));
    EXPECT_EQ(MENSAGEM_ERRO_NFE(), QStringLiteral("EMITENTE NÃO TEM RAZÃO SOCIAL PREENCHIDA"));
    // With both documents Null there is nothing to fall back on, so the missing document is
    // reported.
    cx().executa("UPDATE CLIENTES SET CLICNPJ = NULL, CLICPF = NULL");
    EXPECT_FALSE(PREENCHE_DADOS_DESTINATARIO("10"));
    EXPECT_EQ(MENSAGEM_ERRO_NFE(), QStringLiteral("CLIENTE NÃO TEM CPF/CNPJ PREENCHIDO"));
}

} // namespace
