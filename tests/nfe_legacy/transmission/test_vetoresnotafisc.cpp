// The NF-e control's data arrays of the older NF-e window: a note on the test
// server built in the generation's order and read back cell by cell; the
// references, places, transport and duplicates; the item cells, the charges'
// apportioning and the local offset.
#include "cenariogeracaonotafisc.h"

#include <QTimeZone>

using namespace cenariogeracaonotafisc;

namespace {

// Series in three digits followed by the number in nine: series 1 and number 123 give 001 and
// 000000123. The item, coupon and duplicate rows hold this text as their key, so it must stay in
// step with NFE_SERIE and NFE_NUMERO in notaBase.
const QString CODIGO = "001000000123";

// A note valid for every builder, which the tests vary by laying other columns over it with com.
// Its values agree with each other: 3.00 of goods in itemBase, 10 of freight and 0.3 of IPI make
// the 13.30 expected as the note's total.
Colunas notaBase()
{
    return {{"NFE_EMITENTE", "1"},
            {"NFE_SERIE", 1},
            {"NFE_NUMERO", 123},
            {"NFE_STATUS", "N"},
            {"NFE_DESTINATARIO", "10"},
            {"NFE_DESTTIPO", "C"},
            {"NFE_CODNUMERICO", "042"},
            {"NFE_NATUOPER", "VENDA À ORDEM, DE MERCADORIA"},
            {"NFE_FORMAPAG", "0-À Vista"},
            {"NFE_DTEMISS", "2026-03-01 10:00:00"},
            {"NFE_DTSAIDAENTRADA", "2026-03-02"},
            {"NFE_HORASAIDAENTRADA", "10:15:00"},
            {"NFE_TIPODOC", "1-Saida"},
            {"NFE_MUNICIPIO", "3550308"},
            {"NFE_FORMAEMISS", "1 - Normal"},
            {"NFE_FINALIDADEEMISS", "1-NF-e Normal"},
            {"NFE_TIPO_CONSUMIDOR", ""},
            {"NFE_VALORFRETE", 10},
            {"NFE_TOTALIPI", 0.3},
            {"NFE_TOT_APROXIMADO_TRIBUTOS", 1.5},
            {"NFE_INFOADD", "OBRIGADO PELA PREFERÊNCIA; VOLTE \"SEMPRE\""},
            {"NFE_PEDIDO", "PED-9"},
            {"NFE_MODFRETE", "9 - Sem Frete"}};
}

// Amounts are text with a decimal comma, as "1,5", so the parsing is exercised too. The freight of
// 7 differs from the note's 10 on purpose: a cell showing 7.00 would mean that the apportioning
// did not run.
Colunas itemBase(int numero = 1)
{
    return {{"ITEMNFE_EMI", "1"},
            {"ITEMNFE_ITEM", QString::number(numero)},
            {"ITEMNFE_COD", CODIGO},
            {"ITEMNFE_PRODCOD", "P1"},
            {"ITEMNFE_DESCRICAO", "ARROZ (TIPO 1), 5KG"},
            {"ITEMNFE_NCM", "10063021"},
            {"ITEMNFE_PRODVALUNI", "1,5"},
            {"ITEMNFE_QTD", "2"},
            {"ITEMNFE_PRODVALTOT", "3,00"},
            {"ITEMNFE_CFOP", "5102"},
            {"ITEMNFE_CFOPFORA", "6102"},
            {"ITEMNFE_CST_IPI", "50"},
            {"ITEMNFE_TIPO_IPI", "Percentual"},
            {"ITEMNFE_BC_QTD_IPI", "3,00"},
            {"ITEMNFE_ALIQ_VAL_IPI", "10,00"},
            {"ITEMNFE_TOT_IPI", "0,30"},
            {"ITEMNFE_FRETE", 7},
            {"ITEMNFE_UF_ANP", "SP"},
            {"ITEMNFE_COD_ANP", "820101001"},
            {"ITEMNFE_COMPOE", "N"},
            {"ITEMNFE_VAL_APROX_TRIB", 1.234}};
}

// Every test starts from the firm, customer and product stored here and adds its own note rows,
// then calls gera, which runs the whole chain of builders. The tests of item cells, apportioning
// and offset call their functions directly instead.
struct VetoresNotaFisc : GeracaoNotaFisc {
    VetoresNotaFisc()
    {
        // googletest builds a new fixture for each test, so these rows are there before the body
        // runs. The customer must answer to code 10 and the product to P1, because notaBase and
        // itemBase refer to them by those codes.
        insere("EMPRESAS", firmaValida());
        insere("CLIENTES", clienteValido());
        insere("PRODUTOS", {{"PROD_CODIGO", "P1"}, {"PROD_EAN", "7890000000001"}, {"PROD_NOME", "ARROZ"},
                            {"PROD_UNIDADE", "PÇ"}, {"PROD_NCM", "10063021"}});
        // The builder called without a version is still expected to put "KORV 4.0" in cell 36, so
        // the text has to be registered before gera runs. The other path receives the same text as
        // an argument, which keeps both results comparable.
        GravaRegistroNfe(registronfe::VerProc, "KORV 4.0");
    }

    // The arrays of note 1/123 of firm 1, built in the generation's order;
    // the rows beside the note read by each builder, or all by one statement
    // as the generation run reads them.
    DadosNFeControle gera(bool* cobranca = nullptr, bool umaLeitura = false)
    {
        // The key is given as unpadded text, "1" and "123", whatever zeros the tables hold. With
        // umaLeitura this first reading is replaced by the one that brings the attached rows
        // along.
        std::optional<NotaNFe> lida = NotaNFe::Le("1", "1", "123");
        std::optional<AnexosNotaFisc> anexos;
        // From here on, whether anexos holds a value decides which overload of each builder runs.
        // The tests that call gera both ways expect identical arrays, so a change in one overload
        // has to be made in the other.
        if (umaLeitura) {
            std::optional<NotaComAnexosNotaFisc> comAnexos = LeNotaComAnexosNotaFisc("1", "1", "123");
            lida = comAnexos ? std::optional(comAnexos->nota) : std::nullopt;
            anexos = comAnexos ? std::optional(comAnexos->anexos) : std::nullopt;
            // The same rows read apart from the note.
            if (lida) {
                const AnexosNotaFisc apartados = LeAnexosNotaFisc(*lida);
                EXPECT_EQ(apartados.referencias.size(), anexos->referencias.size());
                // The two places are joined before comparing, so a single check covers both of
                // them.
                EXPECT_EQ(apartados.retirada + apartados.entrega, anexos->retirada + anexos->entrega);
                EXPECT_EQ(apartados.duplicatas.size(), anexos->duplicatas.size());
            }
        }
        // An EXPECT and not an ASSERT, since googletest allows ASSERT only in functions that
        // return void. When the note is missing the run goes on with an empty one, and the
        // failures after this one are just its consequence.
        EXPECT_TRUE(lida.has_value());
        const NotaNFe nota = lida.value_or(NotaNFe());
        DadosNFeControle d;
        // This call does not receive d, and MontaVETOR_EMIT receives nothing but d, so the firm's
        // data pass between them through shared state. It must run before that builder; the
        // customer and transport pairs below work in the same way.
        EXPECT_TRUE(PREENCHE_DADOS_EMITENTE(nota["NFE_EMITENTE"])) << MENSAGEM_ERRO_NFE().toStdString();
        if (anexos)
            MontaVETOR_IDE(d, nota, *anexos, "KORV 4.0");
        else
            MontaVETOR_IDE(d, nota);
        MontaVETOR_EMIT(d);
        // Fills the shared customer data that MontaVETOR_DEST combines with the note, so it has to
        // come first. The error text is streamed because a refused customer explains itself only
        // there.
        EXPECT_TRUE(PREENCHE_DADOS_DESTINATARIO(nota["NFE_DESTINATARIO"])) << MENSAGEM_ERRO_NFE().toStdString();
        if (anexos)
            MontaVETOR_DEST(d, nota, *anexos);
        else
            MontaVETOR_DEST(d, nota);
        // Read by the padded code together with the firm, since another firm may have a note of
        // the same code. A note without items gives an empty list, and the tests of the customer
        // and of the carrier rely on that.
        QList<ItemNFe> itens = LeItensNotaFisc(nota.codigo(), nota["NFE_EMITENTE"]);
        if (umaLeitura) {
            // The second reader must find as many items as the first; its items then replace them,
            // so the cells are checked with what the generation run would use.
            const ItensComNcmNotaFisc lidos = LeItensComNcmNotaFisc(nota.codigo(), nota["NFE_EMITENTE"]);
            EXPECT_EQ(lidos.itens.size(), itens.size());
            itens = lidos.itens;
        }
        // The item columns must exist before any cell is written, and their number is fixed here
        // by the items read.
        DimensionaVETOR_DET(d, int(itens.size()));
        // What the items need to know of their note is worked out once, outside the loop: whether
        // it stays in the state, whether it complements coupons, its order and the decimals.
        const NotaDosItensNotaFisc dosItens = anexos ? NotaDosItensDe(nota, *anexos) : NotaDosItensDe(nota);
        for (int i = 0; i < itens.size(); ++i) {
            PreencheItemNotaFisc(d, i, itens[i], dosItens);
            PreencheCombustivelItemNotaFisc(d, i, itens[i]);
        }
        // Needs the whole list, because the last item takes what the others leave of the note's
        // value. With one item and 10 of freight on the note, cell 14 becomes 10.00 although the
        // item itself holds 7.
        RateiaEncargosNotaFisc(d, itens, nota, dosItens.casas);
        MontaVETOR_TOTAL(d, nota);
        // Leaves the carrier's data in shared state for MontaVETOR_TRANSP, which gets only d.
        // Swapping the two lines would build the array from whatever an earlier note left there.
        PREENCHE_DADOS_TRANSPORTE(nota);
        MontaVETOR_TRANSP(d);
        if (anexos)
            MontaVETOR_INFADIC(d, nota, *anexos);
        else
            MontaVETOR_INFADIC(d, nota);
        // False means that the note has more duplicates than the layout takes. The result is
        // handed to the caller and not checked here, so that a test can expect the refusal.
        const bool ok = anexos ? MontaVETOR_COBR(d, nota, *anexos) : MontaVETOR_COBR(d, nota);
        if (cobranca)
            *cobranca = ok;
        MontaVETOR_EXTRA(d);
        return d;
    }
};

// An array of `tamanho` cells, empty except those given.
QStringList celulas(int tamanho, const QMap<int, QString>& cheias)
{
    // Cells not given stay null strings, which Qt compares as equal to empty ones. A position in
    // cheias must be below tamanho, because the assignment does not enlarge the list.
    QStringList l(tamanho);
    for (auto it = cheias.begin(); it != cheias.end(); ++it)
        l[it.key()] = it.value();
    return l;
}

// Gathers one item's cells into a list that can be compared whole, so a value written to an
// unexpected cell fails as well. The cell comes first in det and the item second.
QStringList colunaDoItem(const DadosNFeControle& d, int item)
{
    QStringList l;
    for (int c = 0; c < DadosNFeControle::CelulasItem; ++c)
        l << d.det(c, item);
    return l;
}

TEST_F(VetoresNotaFisc, NotaDeUmItemCelulaPorCelula)
{
    // Three decimals for quantities and unit prices. The cells still have their fixed width: the
    // quantity 2 is written 2.0000 and the price 1,5 is written 1.5000000000.
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase());

    const DadosNFeControle d = gera();
    // Choice columns give only the code before the dash, "0-À Vista" becoming 0. The emission
    // keeps its date but not its 10:00, while the exit joins its date to the hour of its own
    // column. Accents and the comma are gone from the operation's text.
    EXPECT_EQ(d.VETOR_IDE, celulas(37, {{0, "35"}, {1, "042"}, {2, "VENDA A ORDEM DE MERCADORIA"}, {3, "0"}, {4, "55"},
                                        {5, "1"}, {6, "123"}, {7, "2026-03-01T00:00:00-03:00"},
                                        {8, "2026-03-02T10:15:00-03:00"}, {9, "1"}, {10, "3550308"}, {11, "1"},
                                        {12, "1"}, {14, "1"}, {34, "1"}, {35, "1"}, {36, "KORV 4.0"}}));
    EXPECT_EQ(d.VETOR_EMIT, celulas(16, {{0, "PADARIA ESTRELA"}, {1, "PADARIA ESTRELA"}, {2, "RUA DAS FLORES "},
                                         {3, "120"}, {5, "CENTRO"}, {6, "3550308"}, {7, "SAO PAULO"}, {8, "01001000"},
                                         {9, "1133334444"}, {10, "110042490114"}, {14, "3"}}));
    // Cells 21 to 36, the pickup and delivery places, are empty because none is stored for this
    // note. Cell 37 is 1 since the customer has a state registration, which is in cell 13.
    EXPECT_EQ(d.VETOR_DEST, celulas(40, {{0, "11444777000161"}, {1, "MERCADO BOM LTDA"}, {2, "AV CENTRAL "},
                                         {3, "200"}, {5, "JARDIM"}, {6, "3550308"}, {7, "SAO PAULO"}, {8, "SP"},
                                         {9, "13010000"}, {10, "1058"}, {11, "BRASIL"}, {12, "1922223333"},
                                         {13, "110042490114"}, {37, "1"}}));
    // Stops the test here if the column is missing, since the next check reads column 0.
    ASSERT_EQ(d.itens(), 1);
    // Freight 10.00 on the note whatever the item's own freight (7) says; the
    // ICMS group's cells are not this builder's.
    EXPECT_EQ(colunaDoItem(d, 0),
              celulas(155, {{0, "P1"}, {1, "7890000000001"}, {2, "ARROZ TIPO 1 5KG"}, {3, "10063021"}, {5, "5102"},
                            {6, "PC"}, {7, "2.0000"}, {8, "1.5000000000"}, {9, "3.00"}, {11, "PC"}, {12, "2.0000"},
                            {13, "1.5000000000"}, {14, "10.00"}, {15, "0.00"}, {16, "0.00"}, {23, "50"},
                            {24, "3.0000"}, {25, "10.0000"}, {26, "0.30"}, {31, "99"}, {32, "0.00"}, {33, "0.00"},
                            {34, "0.00"}, {35, "99"}, {36, "0.00"}, {37, "0.00"}, {38, "0.00"}, {44, "0.00"},
                            {45, "0.00"}, {76, "1"}, {83, "PED-9"}, {84, "000001"}, {91, "999"}, {92, "820101001"},
                            {95, "SP"}, {96, "0.00"}, {104, "1.23"}, {108, "1"}}));
    // The total in cell 13 is 3.00 of goods plus 10.00 of freight plus 0.30 of IPI. The
    // approximate taxes, 1.50 in cell 26, are informative and do not enter the sum.
    EXPECT_EQ(d.VETOR_TOTAL, celulas(39, {{0, "0.00"}, {1, "0.00"}, {2, "0.00"}, {3, "0.00"}, {4, "3.00"},
                                          {5, "10.00"}, {6, "0.00"}, {7, "0.00"}, {8, "0"}, {9, "0.30"}, {10, "0.00"},
                                          {11, "0.00"}, {12, "0.00"}, {13, "13.30"}, {26, "1.50"}, {27, "0.00"}}));
    // Each volume cell is a list whose entries end in a semicolon, so a lone semicolon is one
    // entry without a value.
    EXPECT_EQ(d.VETOR_TRANSP, celulas(29, {{0, "9"}, {9, ";"}, {10, ";"}, {11, ";"}, {12, ";"}, {13, ";"}, {14, ";"}}));
    // No duplicates: the invoice alone, numbered as the note, of vNF.
    EXPECT_EQ(d.ULTIMA_DUPLICATA, -1);
    // An ASSERT because the rows are indexed right after. The array has seven rows of twelve
    // columns, and without duplicates only the first column of rows 0 to 2 is filled.
    ASSERT_EQ(d.VETOR_COBR.size(), 7);
    EXPECT_EQ(d.VETOR_COBR[0], celulas(12, {{0, "123"}}));
    EXPECT_EQ(d.VETOR_COBR[1], celulas(12, {{0, "13.30"}}));
    EXPECT_EQ(d.VETOR_COBR[2], celulas(12, {{0, "13.30"}}));
    for (int c = 3; c < 7; ++c)
        EXPECT_EQ(d.VETOR_COBR[c], celulas(12, {}));
    // The semicolon and the double quotes are dropped without leaving a space, and the accent is
    // folded to its plain letter.
    EXPECT_EQ(d.VETOR_INFADIC, celulas(13, {{1, "OBRIGADO PELA PREFERENCIA VOLTE SEMPRE"}}));
    EXPECT_EQ(d.VETOR_EXTRA, celulas(2, {}));
}

TEST_F(VetoresNotaFisc, ReferenciasCuponsELocaisDaNotaPelosValoresAbsolutos)
{
    // The note's own additional text is emptied so that the coupons' text can be compared alone at
    // the end.
    insere("NOTA_FISCAL_ELETRONICA", com(notaBase(), {{"NFE_INFOADD", ""}}));
    insere("ITEM_NFE", itemBase());
    // Stored with leading zeros, not in the table's order; rows of another firm's note of the same number stay out.
    for (const auto& [emitente, chave] : {std::pair {"1", "K2"}, {"1", "K1"}, {"2", "K9"}})
        insere("NOTA_FISCAL_CHAVES_NFE_VINCULADAS", {{"VINC_NFE_SERIE", "001"}, {"VINC_NFE_NUMERO", "000000123"},
                                                     {"VINC_NFE_EMITENTE", emitente}, {"VINC_NFE_CHAVE", chave}});
    insere("NOTA_FISCAL_CHAVES_CTE_VINCULADAS", {{"VINC_CTE_SERIE", "1"}, {"VINC_CTE_NUMERO", "123"},
                                                 {"VINC_CTE_EMITENTE", "1"}, {"VINC_CTE_CHAVE", "C1"}});
    // Both firms have a coupon under the same note code. The second firm's model is 2DX, so a
    // query that ignored the firm would show it in the model cell and in the additional text.
    for (const char* emitente : {"1", "2"})
        insere("CUPOM_NFE", {{"NFE_CODIGO", CODIGO}, {"NFE_EMI", emitente}, {"CUP_CODIGO", "000452"},
                             {"CUP_MODELO", QString("2D") + (emitente[0] == '2' ? "X" : "")}, {"CUP_NUMECF", "001"},
                             {"CUP_CUPOM", ""}});
    // The month and year "03/19" are sent year first, as 1903. Series 001 and number 000456 lose
    // their zeros and the CNPJ its punctuation. The model 01 expected in cell 24 is not in this
    // row: the builder supplies it.
    insere("NOTA_FISCAL_NF_VINCULADAS", {{"VINC_NF_SERIE", "1"}, {"VINC_NF_NUMERO", "123"}, {"VINC_NF_EMITENTE", "1"},
                                         {"VINC_NF_CODIGO_UF", "35"}, {"VINC_NF_AAMM", "03/19"},
                                         {"VINC_NF_CNPJ", "11.222.333/0001-81"}, {"VINC_NF_SERIE_NF", "001"},
                                         {"VINC_NF_NUMERO_NF", "000456"}});
    // The key is padded in yet another way, "01" and "0123", and must still match series 1 and
    // number 123. Unlike the series and number, the model keeps its zero: 04 stays 04, while 002
    // becomes 2 and 0789 becomes 789.
    insere("NOTA_FISCAL_NFP_VINCULADAS", {{"VINC_NFP_SERIE", "01"}, {"VINC_NFP_NUMERO", "0123"},
                                          {"VINC_NFP_EMITENTE", "1"}, {"VINC_NFP_CODIGO_UF", "35"},
                                          {"VINC_NFP_AAMM", "12/18"}, {"VINC_NFP_CNPJCPF", "529.982.247-25"},
                                          {"VINC_NFP_IE", "110.042.490.114"}, {"VINC_NFP_MODELO", "04"},
                                          {"VINC_NFP_SERIE_NFP", "002"}, {"VINC_NFP_NUMERO_NFP", "0789"}});
    // Column names without their prefix, shared by the two place tables. The address holds an
    // apostrophe, an ampersand and quotes, which the places must keep as they are.
    const Colunas local {{"_SERIE_NFE", "001"}, {"_NUMERO_NFE", "000000123"}, {"_EMITENTE_NFE", "1"},
                         {"_CNPJCPF", "52998224725"}, {"_ENDERECO", "RUA D'AGUA & \"CIA\""}, {"_NUMERO", "5"},
                         {"_COMPLEMENTO", "FUNDOS"}, {"_BAIRRO", "CENTRO"}, {"_COD_CIDADE", "3509502"},
                         {"_CIDADE", "CAMPINAS"}, {"_UF", "SP"}};
    for (const char* prefixo : {"RETIRADA", "ENTREGA"}) {
        Colunas c;
        // Each value gets the initial of its table, R or E, so that a pickup value landing in a
        // delivery cell is noticed.
        for (auto it = local.begin(); it != local.end(); ++it)
            c.insert(prefixo + it.key(), QString(prefixo).left(1) + it.value().toString());
        // The loop has put the initial on the key columns too, making them R001 and the like, so
        // they are set again or the rows would not belong to the note.
        c.insert(QString(prefixo) + "_SERIE_NFE", "001");
        c.insert(QString(prefixo) + "_NUMERO_NFE", "000000123");
        c.insert(QString(prefixo) + "_EMITENTE_NFE", "1");
        insere(QString("NOTA_FISCAL_ELETRONICA_") + prefixo, c);
        // another note's place
        c.insert(QString(prefixo) + "_NUMERO_NFE", "124");
        c.insert(QString(prefixo) + "_CIDADE", "OUTRA");
        insere(QString("NOTA_FISCAL_ELETRONICA_") + prefixo, c);
    }

    // The expected cells are the same for both ways of reading, which keeps the overloads with and
    // without the attached rows in agreement.
    for (bool umaLeitura : {false, true}) {
        SCOPED_TRACE(umaLeitura ? "one statement" : "each builder");
        const DadosNFeControle d = gera(nullptr, umaLeitura);
        const QStringList ide = d.VETOR_IDE;
        // K1 comes first although K2 was stored first, and K9 of the other firm is absent.
        EXPECT_EQ(ide[13], "K1;K2;");
        EXPECT_EQ(ide.mid(15, 19), QStringList({"", "", "2D;", "001;", "000452;", "C1;", "35;", "1903;",
                                                 "11222333000181;", "01;", "1;", "456;", "35;", "1812;", "52998224725;",
                                                 "110042490114;", "04;", "2;", "789;"}));
        // Eight cells of the pickup place followed by eight of the delivery place, in the same
        // order of fields.
        EXPECT_EQ(d.VETOR_DEST.mid(21, 16),
                  QStringList({"R52998224725", "RRUA D'AGUA & \"CIA\"", "R5", "RFUNDOS", "RCENTRO", "R3509502",
                               "RCAMPINAS", "RSP", "E52998224725", "ERUA D'AGUA & \"CIA\"", "E5", "EFUNDOS", "ECENTRO",
                               "E3509502", "ECAMPINAS", "ESP"}));
        // A note that complements coupons: CFOP 5929 in the state, the coupons in the additional text.
        EXPECT_EQ(d.det(5, 0), "5929");
        // The leading space belongs to the text and remains even when the note has none of its
        // own. The coupon's number keeps its zeros here, as it does in cell 19.
        EXPECT_EQ(d.VETOR_INFADIC[1], QStringLiteral(" Cupom Fiscal - Modelo: 2D, Numero ECF: 001, Numero COO: 000452"));
    }
}

TEST_F(VetoresNotaFisc, IndicadorDaIeDoDestinatario)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    struct Caso {
        Colunas cliente;
        QString indIEDest, ie;
    };
    // The exemption is recognised in any case and also in the spelling INSENTO, giving 2 and no
    // registration. A number gives 1 and only its digits; an empty one gives 9. A customer with a
    // CPF instead of a CNPJ gives 9 and an empty cell 13, although the base customer's
    // registration is still in the row.
    const std::vector<Caso> casos = {
        {{{"CLIIE", "isento"}}, "2", ""},
        {{{"CLIIE", "INSENTO"}}, "2", ""},
        {{{"CLIIE", "110.042.490.114"}}, "1", "110042490114"},
        {{{"CLIIE", ""}}, "9", ""},
        {{{"CLICNPJ", ""}, {"CLICPF", "529.982.247-25"}}, "9", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cliente.first().toString().toStdString());
        // The fixture has already stored customer 10, so it is removed first; otherwise two rows
        // would answer to the same code.
        cx().executa("DELETE FROM CLIENTES");
        insere("CLIENTES", com(clienteValido(), c.cliente));
        const DadosNFeControle d = gera();
        EXPECT_EQ(d.VETOR_DEST[37], c.indIEDest);
        EXPECT_EQ(d.VETOR_DEST[13], c.ie);
    }
}

TEST_F(VetoresNotaFisc, TransportadoraComVeiculoESemTransportadora)
{
    // A registration holding only the input mask counts as none and is sent as ISENTO. The state
    // after the dash is cut from the city, "SANTOS - SP" becoming SANTOS.
    insere("TRANSPORTADORA", {{"trans_cod", "5"}, {"trans_numdoc", "55.666.777/0001-88"},
                              {"trans_razao", "TRANSPORTES RÁPIDOS D'OESTE"}, {"trans_ie", "___.___.___.___"},
                              {"trans_end", "RUA DO PORTO, 5"}, {"trans_cid", "SANTOS - SP"}, {"trans_uf", "SP"}});
    // A carrier with a CPF and without a vehicle row. The plate and its state come from the note
    // and are still sent, but cell 15 stays empty. The spaces around the city are kept.
    insere("TRANSPORTADORA", {{"trans_cod", "6"}, {"trans_numdoc", "529.982.247-25"}, {"trans_razao", "JOSÉ"},
                              {"trans_ie", "111.222.333.444"}, {"trans_end", "AV B"}, {"trans_cid", "  CAMPINAS  "},
                              {"trans_uf", "SP"}});
    insere("TRANSPORTADORA_VEICULOS", {{"veic_trans", "5"}, {"veic_placa", "ABC1234"}, {"veic_uf", "SP"},
                                       {"veic_rntc", "RNTC77"}});
    // The same plate under another state: the vehicle must be looked up by carrier, plate and
    // state together, or cell 15 could hold OUTRO.
    insere("TRANSPORTADORA_VEICULOS", {{"veic_trans", "5"}, {"veic_placa", "ABC1234"}, {"veic_uf", "RJ"},
                                       {"veic_rntc", "OUTRO"}});
    // The weights mix thousands points and decimal commas, and are sent with three decimals:
    // "1.011,25" becomes 1011.250.
    const Colunas volumes {{"NFE_MODFRETE", "1 - Destinatário"}, {"NFE_PLACA", "ABC1234"}, {"NFE_UF_PLACA", "SP"},
                           {"NFE_QTD", "2"}, {"NFE_ESPECIE", "CAIXA"}, {"NFE_MARCA", "BOA"},
                           {"NFE_NUMEROITENS", "1"}, {"NFE_PESOLIQUIDO", "10,5"}, {"NFE_PESOBRUTO", "1.011,25"}};
    struct Caso {
        QVariant transportadora;
        QMap<int, QString> celulas;
    };
    // The note says freight mode 1 in every case. An empty or blank carrier turns it into 9 and
    // leaves the vehicle cells empty as well.
    const std::vector<Caso> casos = {
        {"5", {{0, "1"}, {1, "55666777000188"}, {2, "TRANSPORTES RAPIDOS D'OESTE"}, {3, "ISENTO"},
               {4, "RUA DO PORTO, 5"}, {5, "SANTOS"}, {6, "SP"}, {7, "ABC1234"}, {8, "SP"}, {9, "2;"},
               {10, "CAIXA;"}, {11, "BOA;"}, {12, "1;"}, {13, "10.500;"}, {14, "1011.250;"}, {15, "RNTC77"}}},
        {"6", {{0, "1"}, {1, "52998224725"}, {2, "JOSE"}, {3, "111222333444"}, {4, "AV B"}, {5, "  CAMPINAS  "},
               {6, "SP"}, {7, "ABC1234"}, {8, "SP"}, {9, "2;"}, {10, "CAIXA;"}, {11, "BOA;"}, {12, "1;"},
               {13, "10.500;"}, {14, "1011.250;"}}},
        // without a carrier the volumes and weights are not sent
        {"", {{0, "9"}, {9, ";"}, {10, ";"}, {11, ";"}, {12, ";"}, {13, ";"}, {14, ";"}}},
        {"  ", {{0, "9"}, {9, ";"}, {10, ";"}, {11, ";"}, {12, ";"}, {13, ";"}, {14, ";"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.transportadora.toString().toStdString());
        // Each case stores the same note key again, so the previous note has to go first.
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        insere("NOTA_FISCAL_ELETRONICA", com(com(notaBase(), volumes), {{"NFE_TRANS", c.transportadora}}));
        EXPECT_EQ(gera().VETOR_TRANSP, celulas(29, c.celulas));
    }
}

TEST_F(VetoresNotaFisc, DuplicatasPorVencimentoEOLimiteDoLeiaute)
{
    insere("NOTA_FISCAL_ELETRONICA", notaBase());
    insere("ITEM_NFE", itemBase());
    // The due date is stored as day/month/year text, and the key is the note's code plus the firm,
    // as with the coupons.
    const auto duplicata = [](const QString& emitente, const QString& numero, const QString& venc, double valor) {
        insere("DUPLICATA_NFE", {{"DUP_NFE", CODIGO}, {"DUP_EMITENTE", emitente}, {"DUP_NUMERO", numero},
                                 {"DUP_VENC", venc}, {"DUP_VALOR", valor}});
    };
    // Stored from the latest due date to the earliest, so the expected order 003, 002, 001 can
    // come neither from the insertion nor from the number.
    duplicata("1", "001", "10/05/2026", 10);
    duplicata("1", "002", "05/04/2026", 20.5);
    duplicata("1", "003", "01/12/2025", 30.456);
    duplicata("2", "004", "01/01/2025", 99);   // another firm's note of the same code
    bool ok = false;
    DadosNFeControle d;
    for (bool umaLeitura : {false, true}) {
        SCOPED_TRACE(umaLeitura ? "one statement" : "each builder");
        d = gera(&ok, umaLeitura);
        EXPECT_TRUE(ok);
        // The position of the last duplicate and not their number: 2 for three of them, -1 for
        // none.
        EXPECT_EQ(d.ULTIMA_DUPLICATA, 2);
        EXPECT_EQ(d.VETOR_COBR[3], celulas(12, {{0, "003"}, {1, "002"}, {2, "001"}}));
        EXPECT_EQ(d.VETOR_COBR[4], celulas(12, {{0, "2025-12-01"}, {1, "2026-04-05"}, {2, "2026-05-10"}}));
        // Amounts are rounded to two decimals, 30.456 becoming 30.46.
        EXPECT_EQ(d.VETOR_COBR[5], celulas(12, {{0, "30.46"}, {1, "20.50"}, {2, "10.00"}}));
        EXPECT_EQ(d.VETOR_COBR[6], celulas(12, {}));
    }

    // 12 fill the array; the layout takes up to 120; 121 refuse the note.
    struct Caso {
        int duplicatas;
        bool aceita;
        int colunas;
        qint16 ultima;
    };
    // The columns grow only past twelve, and then to the exact number. A refused note keeps the
    // twelve initial columns and -1, as if it had no duplicates, so the returned flag must be
    // looked at.
    for (const Caso& c : {Caso {12, true, 12, 11}, Caso {120, true, 120, 119}, Caso {121, false, 12, -1}}) {
        SCOPED_TRACE(c.duplicatas);
        cx().executa("DELETE FROM DUPLICATA_NFE");
        // Due dates advance one day per number, so number and date order agree. With 120 they run
        // from 02/04/2026 to 30/07/2026; sorting the stored text would put 31/05/2026 last, and
        // the check of the last number would fail.
        for (int k = 1; k <= c.duplicatas; ++k)
            duplicata("1", QString("%1").arg(k, 3, 10, QChar('0')),
                      QDate(2026, 4, 1).addDays(k).toString("dd/MM/yyyy"), 1);
        // The message is shared and outlives a call, so it is cleared to make sure that the text
        // checked below comes from this run.
        MENSAGEM_ERRO_NFE().clear();
        d = gera(&ok);
        EXPECT_EQ(ok, c.aceita);
        EXPECT_EQ(d.ULTIMA_DUPLICATA, c.ultima);
        // All seven rows must have the same width, including the three invoice rows that use only
        // their first column.
        for (const QStringList& celula : d.VETOR_COBR)
            EXPECT_EQ(celula.size(), c.colunas);
        if (c.aceita) {
            EXPECT_EQ(MENSAGEM_ERRO_NFE(), QStringLiteral(""));
            EXPECT_EQ(d.VETOR_COBR[3][c.duplicatas - 1], QString("%1").arg(c.duplicatas, 3, 10, QChar('0')));
            EXPECT_EQ(d.VETOR_COBR[5][c.duplicatas - 1], "1.00");
        } else {
            EXPECT_EQ(MENSAGEM_ERRO_NFE(),
                      QStringLiteral("A NOTA 001000000123 TEM 121 DUPLICATAS; A NF-E ACEITA NO MÁXIMO 120, VERIFIQUE."));
            // A refused note does not get the invoice number either, whereas a note without
            // duplicates has it in this cell.
            EXPECT_EQ(d.VETOR_COBR[0][0], "");
        }
    }
}

// An item held in memory as the item query gives it.
ItemNFe item(const Colunas& colunas)
{
    // The product's columns go into the same object as the item's own, so a test can vary both
    // through one map.
    ItemNFe i;
    for (auto it = colunas.begin(); it != colunas.end(); ++it)
        i.define(it.key(), it.value());
    return i;
}

TEST_F(VetoresNotaFisc, CelulasDoItemPorCaso)
{
    // The product's name has an accent, an ordinal sign, a comma and quotes, so the fallback
    // description must go through the same repair as the item's: N FEIJAO 1KG.
    const Colunas produto {{"PROD_EAN", ""}, {"PROD_NOME", "Nº FEIJÃO, \"1KG\""}, {"PROD_UNIDADE", "KG"},
                           {"PROD_NCM", "07133319"}};
    struct Caso {
        const char* nome;
        Colunas item;
        NotaDosItensNotaFisc nota;
        QMap<int, QString> celulas;   // the cells this case checks
    };
    // In order: inside the state, complements coupons, the order's number, and the decimals of
    // quantity and unit price.
    const NotaDosItensNotaFisc sp {true, false, "", 2};
    const NotaDosItensNotaFisc fora {false, false, "", 2};
    // Quantity and price are rounded to the note's decimals before being widened: 1.234,5678 at 2
    // becomes 1234.57 and is written 1234.5700000000. The total is the stored one, not the product
    // of both. IPI by percentage fills cells 24 and 25, in value 102 and 103 (0.1 on 3 units,
    // 0.30), and without a kind none, even with a code and total stored. Unreadable quantities
    // become zero, but unreadable import tax cells stay empty.
    const std::vector<Caso> casos = {
        {"quantity 2, unit 1,5 at 3 decimals", {{"ITEMNFE_QTD", "2"}, {"ITEMNFE_PRODVALUNI", "1,5"},
                                                {"ITEMNFE_PRODVALTOT", "3"}},
         {true, false, "", 3}, {{7, "2.0000"}, {8, "1.5000000000"}, {9, "3.00"}, {12, "2.0000"}, {13, "1.5000000000"}}},
        {"thousands at 2 decimals", {{"ITEMNFE_QTD", "1.234,5"}, {"ITEMNFE_PRODVALUNI", "1.234,5678"},
                                     {"ITEMNFE_PRODVALTOT", "1.524.040,63"}},
         sp, {{7, "1234.5000"}, {8, "1234.5700000000"}, {9, "1524040.63"}}},
        {"rounded to the decimals first", {{"ITEMNFE_QTD", "2,3456"}, {"ITEMNFE_PRODVALUNI", "0,12345"}},
         {true, false, "", 3}, {{7, "2.3460"}, {8, "0.1230000000"}}},
        {"not numbers", {{"ITEMNFE_QTD", "abc"}, {"ITEMNFE_PRODVALUNI", QVariant()}, {"ITEMNFE_PRODVALTOT", "1;2"},
                          {"ITEMNFE_VAL_APROX_TRIB", QVariant()}},
         sp, {{7, "0.0000"}, {8, "0.0000000000"}, {9, "0.00"}, {104, "0.00"}}},
        {"CFOP out of the state", {{"ITEMNFE_CFOP", "5.102"}, {"ITEMNFE_CFOPFORA", "6.102"}}, fora, {{5, "6102"}}},
        {"CFOP with coupons, in the state", {{"ITEMNFE_CFOP", "5102"}}, {true, true, "", 2}, {{5, "5929"}}},
        {"CFOP with coupons, out of the state", {{"ITEMNFE_CFOPFORA", "6102"}}, {false, true, "", 2}, {{5, "6929"}}},
        {"description from the product", {{"ITEMNFE_DESCRICAO", ""}, {"ITEMNFE_NCM", ""}}, sp, {{2, "N FEIJAO 1KG"}, {3, "07133319"}}},
        {"description repaired", {{"ITEMNFE_DESCRICAO", "TUBO 1/2\" PVC-ROSCA (ITEM: A=B) D'AGUA"}, {"ITEMNFE_NCM", "1"}},
         sp, {{2, "TUBO 1/2 PVC-ROSCA ITEM AB D AGUA"}, {3, "1"}}},
        {"unit M³", {{"PROD_UNIDADE", "M³"}}, sp, {{6, "M3"}, {11, "M3"}}},
        {"unit M²", {{"PROD_UNIDADE", "M²"}}, sp, {{6, "M2"}}},
        {"unit M", {{"PROD_UNIDADE", "M"}}, sp, {{6, "MT"}}},
        {"unit PÇ", {{"PROD_UNIDADE", "PÇ"}}, sp, {{6, "PC"}}},
        {"no unit", {{"PROD_UNIDADE", QVariant()}}, sp, {{6, "UN"}, {11, "UN"}}},
        {"IPI in value", {{"ITEMNFE_CST_IPI", "50"}, {"ITEMNFE_TIPO_IPI", "Em Valor"}, {"ITEMNFE_BC_QTD_IPI", "3"},
                          {"ITEMNFE_ALIQ_VAL_IPI", "0,1"}, {"ITEMNFE_TOT_IPI", "0,3"}},
         sp, {{23, "50"}, {24, ""}, {25, ""}, {26, "0.30"}, {91, "999"}, {102, "0.1000"}, {103, "3.0000"}}},
        {"IPI kind without its code", {{"ITEMNFE_CST_IPI", ""}, {"ITEMNFE_TIPO_IPI", "Percentual"},
                                       {"ITEMNFE_BC_QTD_IPI", "x"}, {"ITEMNFE_TOT_IPI", ""}},
         sp, {{23, ""}, {24, "0.0000"}, {26, "0.00"}, {91, "999"}}},
        {"no IPI kind", {{"ITEMNFE_CST_IPI", "99"}, {"ITEMNFE_TIPO_IPI", "Nenhum"}, {"ITEMNFE_TOT_IPI", "5"}},
         sp, {{23, ""}, {24, ""}, {25, ""}, {26, ""}, {91, ""}, {102, ""}, {103, ""}}},
        {"import tax", {{"ITEMNFE_VAL_II_BC", "100,5"}, {"ITEMNFE_VAL_II_DESP", "x"}, {"ITEMNFE_VAL_II", "12,50"},
                        {"ITEMNFE_VAL_II_IOF", ""}},
         sp, {{27, "100.50"}, {28, ""}, {29, "12.50"}, {30, ""}}},
        {"not in the total", {{"ITEMNFE_COMPOE", "S"}}, sp, {{76, "0"}}},
        {"order of the note", {{"ITEMNFE_ITEM", "12"}}, {true, false, "PED 'X'", 2}, {{83, "PED 'X'"}, {84, "000012"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        DadosNFeControle d;
        // Two columns, of which the first is never written; the last check of the loop requires
        // all its cells to be empty.
        DimensionaVETOR_DET(d, 2);
        // the second column, so that the item's column is seen to be its own
        PreencheItemNotaFisc(d, 1, item(com(com(itemBase(), produto), c.item)), c.nota);
        // Only the cells named by the case are compared; the others also depend on the base item
        // and are covered by the whole-column test.
        for (auto it = c.celulas.begin(); it != c.celulas.end(); ++it)
            EXPECT_EQ(d.det(it.key(), 1), it.value()) << "cell " << it.key();
        EXPECT_EQ(colunaDoItem(d, 0), QStringList(155));
    }
}

TEST_F(VetoresNotaFisc, EncargosRateadosAteFecharOValorDaNota)
{
    struct Caso {
        const char* nome;
        QString quantidades;    // of the items, "|"-separated
        QVariantList proprios;  // each item's stored share
        QVariant daNota;        // the note's value
        QStringList celulas;
    };
    // Each item but the last keeps its own share rounded to two decimals, and the last gets the
    // note's value less those. For thirds, 10 - 3.33 - 3.33 leaves 3.34; with 0.70 twice against 1
    // it leaves -0.40. The last item's own share does not count: 2.004 gives way to 3.01 - 1.01 =
    // 2.00. A note without a value counts as zero.
    const std::vector<Caso> casos = {
        {"thirds", "1|1|1", {3.33, 3.33, 3.33}, 10, {"3.33", "3.33", "3.34"}},
        {"shares above the value: a negative remainder", "1|1|1", {0.7, 0.7, 0.7}, 1, {"0.70", "0.70", "-0.40"}},
        {"nothing stored: the last takes all", "2|1,5|0,5", {QVariant(), 0, QVariant()}, 10, {"0.00", "0.00", "10.00"}},
        {"one item", "2", {7}, 10, {"10.00"}},
        {"rounded to 2 decimals", "1|1", {1.005, 2.004}, 3.01, {"1.01", "2.00"}},
        {"no value on the note", "1|1", {1, 2}, QVariant(), {"1.00", "-1.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList q = c.quantidades.split('|');
        QList<ItemNFe> itens;
        // The freight of 99 is stored on each item while the note has none, so a second charge is
        // apportioned in the same call with a value of its own.
        for (int i = 0; i < q.size(); ++i)
            itens << item({{"ITEMNFE_QTD", q[i]}, {"ITEMNFE_DESCONTO", c.proprios[i]}, {"ITEMNFE_FRETE", 99}});
        NotaNFe nota;
        // A missing value is passed as an empty text, and so reaches the function as a note column
        // without content.
        nota.define("NFE_VALDESCONTO", c.daNota.isNull() ? QString() : core::NuloParaVazio(c.daNota));
        DadosNFeControle d;
        DimensionaVETOR_DET(d, int(itens.size()));
        RateiaEncargosNotaFisc(d, itens, nota, 3);
        QStringList desconto, frete;
        for (int i = 0; i < itens.size(); ++i) {
            desconto << d.det(16, i);
            frete << d.det(14, i);
        }
        EXPECT_EQ(desconto, c.celulas);
        // the freight of a note without freight: the items' own values, the last the remainder
        QStringList semFrete(itens.size(), "99.00");
        // With three items the last one gets 0 - 99 - 99, written -198.00, so that the cells still
        // add up to the note's zero.
        semFrete.last() = QString::number(-99 * (itens.size() - 1)) + ".00";
        if (itens.size() == 1)
            semFrete.last() = "0.00";
        EXPECT_EQ(frete, semFrete);
    }
}

TEST_F(VetoresNotaFisc, FusoHorarioDoMomentoEmQualquerDeslocamento)
{
    struct Caso {
        const char* zona;
        QDate dia;
        QString fuso;
    };
    // Offsets that are not whole hours are covered on both sides of zero: the minutes must stay
    // positive under a minus sign, -03:30. Zero is written with a plus, and +14:00 is above twelve
    // hours.
    const std::vector<Caso> casos = {
        {"America/Sao_Paulo", {2026, 3, 1}, "-03:00"},
        {"UTC", {2026, 3, 1}, "+00:00"},
        {"Asia/Kolkata", {2026, 3, 1}, "+05:30"},
        {"America/St_Johns", {2026, 1, 15}, "-03:30"},
        {"Europe/Lisbon", {2026, 1, 15}, "+00:00"},
        {"Europe/Lisbon", {2026, 7, 15}, "+01:00"},   // daylight saving at that moment
        {"Pacific/Kiritimati", {2026, 1, 15}, "+14:00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.zona);
        const QTimeZone zona(QByteArray(c.zona));
        // The zone comes from the platform's time zone data; if it is absent there, the test stops
        // here instead of comparing a meaningless offset.
        ASSERT_TRUE(zona.isValid());
        // The offset is that of the given moment and not the zone's standard one, which is why
        // Lisbon appears in January and in July.
        EXPECT_EQ(FusoHorario(QDateTime(c.dia, QTime(0, 0), zona)), c.fuso);
    }
}

TEST_F(VetoresNotaFisc, AspasEComercialEmCadaTextoEColunasNulas)
{
    // A note with only its key, its parties and an item with only its key: no product, no values.
    insere("NOTA_FISCAL_ELETRONICA", {{"NFE_EMITENTE", "1"}, {"NFE_SERIE", 1}, {"NFE_NUMERO", 123},
                                      {"NFE_DESTINATARIO", "10"}, {"NFE_NATUOPER", "VENDA 'A' & \"B\""},
                                      {"NFE_INFOADD", "PEDIDO 'X' & \"Y\" \\ 50%"},
                                      {"NFE_TRANS", "7"}});
    // The product code contains an apostrophe and has no product row, so the lookup has to cope
    // with the quote and still return the item without product data.
    insere("ITEM_NFE", {{"ITEMNFE_EMI", "1"}, {"ITEMNFE_ITEM", "1"}, {"ITEMNFE_COD", CODIGO},
                        {"ITEMNFE_PRODCOD", "NAO'HA"}, {"ITEMNFE_DESCRICAO", "CAFÉ \"BOM\" & 'FORTE'"}});
    insere("TRANSPORTADORA", {{"trans_cod", "7"}, {"trans_razao", "A'B & \"C\""}, {"trans_cid", "D'OESTE - SP"}});
    const DadosNFeControle d = gera();
    // An apostrophe becomes a space, while the ampersand and the double quotes vanish and the
    // spaces around them stay: that gives two spaces before A and three after it.
    EXPECT_EQ(d.VETOR_IDE[2], "VENDA  A   B");
    // A null date gives an empty cell, neither a default date nor an offset alone.
    EXPECT_EQ(d.VETOR_IDE[7], "");
    EXPECT_EQ(d.VETOR_IDE[8], "");
    EXPECT_EQ(d.VETOR_IDE[3], "");
    EXPECT_EQ(d.VETOR_IDE[14], "1");
    EXPECT_EQ(d.VETOR_INFADIC[1], QStringLiteral("PEDIDO  X   Y  50"));
    EXPECT_EQ(d.det(0, 0), "NAO'HA");
    // The closing apostrophe leaves a space at the end, which is not trimmed.
    EXPECT_EQ(d.det(2, 0), "CAFE BOM   FORTE ");
    // With no product row there is no unit, and UN is used.
    EXPECT_EQ(d.det(6, 0), "UN");
    EXPECT_EQ(d.det(9, 0), "0.00");
    EXPECT_EQ(d.det(14, 0), "0.00");
    EXPECT_EQ(d.VETOR_TOTAL[13], "0.00");
    EXPECT_EQ(d.VETOR_TOTAL[9], "0.00");
    // With a carrier present, a null freight mode stays empty; it becomes 9 only when there is no
    // carrier.
    EXPECT_EQ(d.VETOR_TRANSP[0], "");
    // The carrier's name keeps the quotes and the ampersand which the operation's text and the
    // item's description lose.
    EXPECT_EQ(d.VETOR_TRANSP[2], "A'B & \"C\"");
    EXPECT_EQ(d.VETOR_TRANSP[5], "D'OESTE");
    // A carrier makes the weights go out, so a null one is sent as zero with three decimals and
    // not as a lone semicolon.
    EXPECT_EQ(d.VETOR_TRANSP[13], "0.000;");
}

} // namespace
