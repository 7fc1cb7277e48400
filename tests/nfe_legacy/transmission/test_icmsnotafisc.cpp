// The item ICMS group of the older NF-e window's generation: the inputs from
// the item, the firm's default and the product; the cells each code writes and
// the running totals; the CEST marker; the destination-state share with its
// five tests and its values; a 990-item note's totals.
#include "cenariogeracaonotafisc.h"

#include "nfe_legacy/transmission/icmsnotafisc.h"

#include "nfe/transmission/execucaoitensnfe.h"

#include "core/inserevarios.h"

using namespace cenariogeracaonotafisc;

namespace {

// Note number under which the item rows are inserted and read back; the lookups pair it with
// ITEMNFE_EMI 1, so both must match the row for LeItensNotaFisc to return it.
const QString CODIGO = "001000000123";

// Cells of the ICMS group, in this order.
const int CELULAS[] = {17, 18, 19, 20, 21, 22, 46, 47, 48, 49, 50, 51, 52, 77, 78, 85, 106, 134, 135, 136};

// Fixture with one firm without a default CST and one product without a CST, so a code comes only
// from the item unless a test fills one of the other two. The product's origin starts with 2,
// which is the value cell 17 shows in the code table.
struct IcmsNotaFisc : GeracaoNotaFisc {
    IcmsNotaFisc()
    {
        // The tests insert their own CEST rows and rates, and a leftover row could win a prefix
        // match or supply a rate that a case expects to be absent.
        cx().executa("DELETE FROM TAB_CEST");
        cx().executa("DELETE FROM ALIQUOTA_INTERNA_E_INTERESTADUAL");
        insere("EMPRESAS", com(firmaValida(), {{"EMP_CSTPADRAO", ""}}));
        // The firm's row must already be inserted, since this loads the emitter's data from it.
        // The data then stay loaded: later updates to EMPRESAS in a test do not change them.
        EXPECT_TRUE(PREENCHE_DADOS_EMITENTE("1"));
        insere("PRODUTOS", {{"PROD_CODIGO", "P1"}, {"PROD_NOME", "VINHO"}, {"PROD_CST", ""},
                            {"PROD_ORIGEM", "2 - Estrangeira - Adquirida no mercado interno"}});
    }

    // An item row with every ICMS column set to a value of its own (so a cell
    // shows which column it came from), with some replaced.
    static Colunas item(const Colunas& trocas, int numero = 1)
    {
        // The replacements override the defaults column by column. The values also carry more
        // decimals than most cells show: 18.018 must appear as 18.02 and 33.335 as 33.34, while
        // the running totals keep 18.018 whole.
        return com({{"ITEMNFE_EMI", "1"},
                    {"ITEMNFE_ITEM", QString::number(numero)},
                    {"ITEMNFE_COD", CODIGO},
                    {"ITEMNFE_PRODCOD", "P1"},
                    {"ITEMNFE_CST", "00"},
                    {"ITEMNFE_MODALIDADE_ICMS", "Valor da Operação"},
                    {"ITEMNFE_MODALIDADE_ICMS_ST", "Margem Valor Agregado (%)"},
                    {"ITEMNFE_MOTIVO", "9 - Outros"},
                    {"ITEMNFE_BC_ICMS", 100.1},
                    {"ITEMNFE_ALIQUOTA_ICMS", 18},
                    {"ITEMNFE_VALOR_ICMS", 18.018},
                    {"ITEMNFE_REDUCAO_BC_ICMS", 33.335},
                    {"ITEMNFE_MARGEM_VALOR_ADIC", 40.5},
                    {"ITEMNFE_REDUCAO_BC_ICMS_ST", 10},
                    {"ITEMNFE_BC_ICMS_ST", 140.14},
                    {"ITEMNFE_ALIQUOTA_ICMS_ST", 17},
                    {"ITEMNFE_VALOR_ICMS_ST", 5.2},
                    {"ITEMNFE_BC_ICMS_ST_RETIDO", 77.7},
                    {"ITEMNFE_ICMS_ST_RETIDO", 7.77},
                    {"ITEMNFE_ALIQUOTA_APLICAVEL", 1.25},
                    {"ITEMNFE_CREDITO_ICMS", 1.3}},
                   trocas);
    }

    // The item's row read back as the generation reads it, through its inputs and the group.
    DadosNFeControle monta(const Colunas& trocas, QString* codigo = nullptr)
    {
        // One test calls this many times with the same note and item number, so the previous row
        // has to go for exactly one item to be read.
        cx().executa("DELETE FROM ITEM_NFE");
        insere("ITEM_NFE", item(trocas));
        const QList<ItemNFe> itens = LeItensNotaFisc(CODIGO, "1");
        DadosNFeControle d;
        // The item cells must be sized before the group is written into them.
        DimensionaVETOR_DET(d, 1);
        EXPECT_EQ(itens.size(), 1);
        // EXPECT_EQ records the failure but goes on, and ASSERT_EQ cannot be used in a function
        // that returns a value; without this return itens[0] would index an empty list.
        if (itens.isEmpty())
            return d;
        // The result is empty when neither the item, the firm nor the product gives a code.
        // Callers of monta must therefore arrange for one of them to have it; the case with none
        // is tested without this helper.
        const std::optional<EntradasIcmsNotaFisc> e = EntradasIcmsDoItem(itens[0], CstPadraoDoEmitenteNotaFisc());
        EXPECT_TRUE(e.has_value());
        if (!e)
            return d;
        // Written only on success, so after a failed call the caller's string still holds the code
        // of the call before.
        if (codigo)
            *codigo = e->codigo;
        // The item number passed here counts from 1, while the cells are read back from index 0.
        MontaIcmsItemOCX(d, e->codigo, e->modBC, e->modBCST, e->motivo, 1, itens[0], e->origem);
        return d;
    }
};

// Joins the cells in the order of CELULAS, empty ones included, so a value written to the wrong
// cell of the group changes the text even if the value itself is right.
QString grupo(const DadosNFeControle& d, int item = 0)
{
    QStringList l;
    for (int c : CELULAS)
        l << d.det(c, item);
    return l.join('|');
}

QString totais(const DadosNFeControle& d)
{
    // Read with up to six decimals, so a total rounded too early is seen: 18.018 must come back as
    // such and not as 18.02.
    const TotaisIcmsNotaFisc& t = d.totaisIcms;
    return QStringList {t.valor(t.BC).textoExato(6, true), t.valor(t.ICMS).textoExato(6, true),
                        t.valor(t.BCST).textoExato(6, true), t.valor(t.ST).textoExato(6, true)}
        .join('|');
}

// Each case changes a few columns of the standard row, runs it through the inputs and the group,
// and compares all the listed cells and the four totals. It covers both that a code writes its own
// cells and that it leaves the others empty.
TEST_F(IcmsNotaFisc, CelulasETotaisDeCadaCodigo)
{
    struct Caso {
        Colunas trocas;
        QString grupo;
        QString totais;   // vBC|vICMS|vBCST|vST
    };
    // Expected totals for codes that add nothing. This includes 41 and 50, whose value goes to
    // cell 22, and 60 and 500, whose retained amounts go to cells 49 and 51: all of them are shown
    // on the item but stay out of the totals.
    const QString nada = "0|0|0|0";
    const QString proprios = "100.1|18.018|0|0";
    const QString todos = "100.1|18.018|140.14|5.2";
    const QString sts = "0|0|140.14|5.2";
    // The cells a code writes, by number (the others empty); 17 the product's origin, 85 the reason.
    using G = QMap<int, QString>;
    // The item's own base, rate and value, with two decimals each. The fragments below are
    // combined per code, so a change in the format of one cell is made in one place.
    const G proprio {{20, "100.10"}, {21, "18.00"}, {22, "18.02"}};
    const G st {{46, "4"}, {47, "40.50"}, {48, "10.00"}, {49, "140.14"}, {50, "17.00"}, {51, "5.20"}};
    // Uses cells 49 and 51, which the substitution fragment also fills, but from the retained
    // columns: 77.7 and 7.77 instead of 140.14 and 5.2.
    const G retido {{49, "77.70"}, {51, "7.77"}};
    const G credito {{77, "1.25"}, {78, "1.30"}};
    // Merges the fragments from left to right, a later one replacing the same cell of an earlier
    // one: base puts 9 in cell 85 and a last part {85, "12"} turns it into 12. Cells in no
    // fragment come out empty.
    const auto g = [](std::initializer_list<G> partes) {
        G todas;
        for (const G& p : partes)
            for (auto it = p.begin(); it != p.end(); ++it)
                todas.insert(it.key(), it.value());
        QStringList l;
        for (int c : CELULAS)
            l << todas.value(c);
        return l.join('|');
    };
    // Cells common to the codes in the table. A null c19 leaves cell 19 out; otherwise it holds
    // the modality's number, or for 41 and 50 the reason. Cell 106 is passed by each case because
    // some codes expect 0.00 and others an empty cell.
    const auto base = [](const char* cst, const char* c19, const char* c106) {
        G b {{17, "2"}, {18, cst}, {85, "9"}, {106, c106}};
        if (c19)
            b.insert(19, c19);
        return b;
    };
    // The code is reduced to its number first: 000 gives 00 and "10 - Tributada com ST" gives 10.
    // For 41 the value 0.005 rounds to 0.01 and is sent, while 0.004 under 40 rounds to zero and
    // is not. Code 51 uses four decimals for the rate and the reduction, and leaves its four cells
    // empty only when all four columns are zero: a reduction of 12.5 alone brings the other three
    // out as zeros.
    const std::vector<Caso> casos = {
        {{{"ITEMNFE_CST", "00"}}, g({base("00", "3", "0.00"), proprio}), proprios},
        {{{"ITEMNFE_CST", "000"}}, g({base("00", "3", "0.00"), proprio}), proprios},
        {{{"ITEMNFE_CST", "10 - Tributada com ST"}}, g({base("10", "3", "0.00"), proprio, st}), todos},
        {{{"ITEMNFE_CST", "20"}}, g({base("20", "3", "0.00"), proprio, {{52, "33.34"}}}), proprios},
        {{{"ITEMNFE_CST", "30"}}, g({base("30", nullptr, "0.00"), st}), sts},
        // exempted: a value that rounds to zero sends neither it nor the reason
        {{{"ITEMNFE_CST", "40"}, {"ITEMNFE_VALOR_ICMS", 0}}, g({base("40", nullptr, "")}), nada},
        {{{"ITEMNFE_CST", "40"}, {"ITEMNFE_VALOR_ICMS", 0.004}}, g({base("40", nullptr, "")}), nada},
        {{{"ITEMNFE_CST", "41"}, {"ITEMNFE_VALOR_ICMS", 0.005}}, g({base("41", "9", ""), {{22, "0.01"}}}), nada},
        {{{"ITEMNFE_CST", "50"}}, g({base("50", "9", ""), {{22, "18.02"}}}), nada},
        {{{"ITEMNFE_CST", "60"}}, g({base("60", nullptr, ""), retido}), nada},
        {{{"ITEMNFE_CST", "51"}}, g({base("51", "0", "0.00"), {{20, "100.10"}, {21, "18.0000"}, {22, "18.02"}, {52, "33.3350"}}}),
         proprios},
        {{{"ITEMNFE_CST", "51"}, {"ITEMNFE_BC_ICMS", 0}, {"ITEMNFE_ALIQUOTA_ICMS", 0}, {"ITEMNFE_VALOR_ICMS", 0},
          {"ITEMNFE_REDUCAO_BC_ICMS", 0}},
         g({base("51", "0", "0.00")}), nada},
        {{{"ITEMNFE_CST", "51"}, {"ITEMNFE_BC_ICMS", 0}, {"ITEMNFE_ALIQUOTA_ICMS", 0}, {"ITEMNFE_VALOR_ICMS", 0},
          {"ITEMNFE_REDUCAO_BC_ICMS", 12.5}},
         g({base("51", "0", "0.00"), {{20, "0.00"}, {21, "0.0000"}, {22, "0.00"}, {52, "12.5000"}}}), nada},
        {{{"ITEMNFE_CST", "70"}}, g({base("70", "3", "0.00"), proprio, st, {{52, "33.34"}}}), todos},
        {{{"ITEMNFE_CST", "90"}}, g({base("90", "3", "0.00"), proprio, st, {{52, "33.34"}}}), todos},
        {{{"ITEMNFE_CST", "101"}}, g({base("101", nullptr, "0.00"), credito}), nada},
        {{{"ITEMNFE_CST", "102"}}, g({base("102", nullptr, "0.00")}), nada},
        {{{"ITEMNFE_CST", "103"}}, g({base("103", nullptr, "0.00")}), nada},
        {{{"ITEMNFE_CST", "300"}}, g({base("300", nullptr, "0.00")}), nada},
        {{{"ITEMNFE_CST", "400"}}, g({base("400", nullptr, "0.00")}), nada},
        {{{"ITEMNFE_CST", "500"}}, g({base("500", nullptr, "0.00"), retido}), nada},
        {{{"ITEMNFE_CST", "201"}}, g({base("201", nullptr, "0.00"), st, credito}), sts},
        {{{"ITEMNFE_CST", "202"}}, g({base("202", nullptr, "0.00"), st}), sts},
        {{{"ITEMNFE_CST", "203"}}, g({base("203", nullptr, "0.00"), st}), sts},
        {{{"ITEMNFE_CST", "900"}}, g({base("900", "3", "0.00"), proprio, st, credito, {{52, "33.34"}}}), todos},
        // 900: a zero column leaves its cell empty; the totals are added whatever the cells show
        {{{"ITEMNFE_CST", "900"}, {"ITEMNFE_ALIQUOTA_APLICAVEL", 0}, {"ITEMNFE_BC_ICMS", 0},
          {"ITEMNFE_MARGEM_VALOR_ADIC", 0}, {"ITEMNFE_MODALIDADE_ICMS_ST", "x"}},
         g({base("900", "3", "0.00"),
            {{21, "18.00"}, {22, "18.02"}, {48, "10.00"}, {49, "140.14"}, {50, "17.00"}, {51, "5.20"}, {52, "33.34"},
             {78, "1.30"}}}),
         "0|18.018|140.14|5.2"},
        // a code outside the table: nothing at all
        {{{"ITEMNFE_CST", "61"}}, g({}), nada},
        {{{"ITEMNFE_CST", "ABC"}}, g({}), nada},
        // modalities compared without regard to case; the reason before its "-"
        {{{"ITEMNFE_CST", "00"}, {"ITEMNFE_MODALIDADE_ICMS", "margem valor agregado"},
          {"ITEMNFE_MOTIVO", " 12 - Órgão público - x"}},
         g({base("00", "0", "0.00"), proprio, {{85, "12"}}}), proprios},
        {{{"ITEMNFE_CST", "10"}, {"ITEMNFE_MODALIDADE_ICMS", "Pauta (valor)"},
          {"ITEMNFE_MODALIDADE_ICMS_ST", "PAUTA (VALOR)"}, {"ITEMNFE_MOTIVO", "sem traço"}},
         g({base("10", "1", "0.00"), proprio, st, {{46, "5"}, {85, ""}}}), todos},
    };
    for (const Caso& c : casos) {
        // Names the failing row by its code and expected cells, as several rows share a code.
        SCOPED_TRACE(c.trocas.value("ITEMNFE_CST").toString().toStdString() + " / " + c.grupo.toStdString());
        // A new structure for each case, so the running totals start from zero and hold this
        // single item.
        const DadosNFeControle d = monta(c.trocas);
        EXPECT_EQ(grupo(d), c.grupo);
        EXPECT_EQ(totais(d), c.totais);
    }
}

// Follows the order in which the code is sought: the item, then the firm's default, then the
// product. Each step blanks the source before it, and the updates build on one another, so the
// steps cannot be reordered.
TEST_F(IcmsNotaFisc, CodigoDoItemDaFirmaOuDoProdutoEOrigem)
{
    // The firm is found by its CNPJ and IE as the register masks them.
    cx().executa("UPDATE EMPRESAS SET EMP_CNPJ = '11.222.333/0001-81', EMP_IE = '110.042.490.114', "
                 "EMP_CSTPADRAO = '020 - com redução'");
    QString codigo;
    // An item code of one space counts as blank, so the firm's default is used, and "020 - com
    // redução" is reduced to 20.
    monta({{"ITEMNFE_CST", " "}}, &codigo);
    EXPECT_EQ(codigo, "20");
    // Without the firm's default, the product's; then the product's origin without a dash.
    cx().executa("UPDATE EMPRESAS SET EMP_CSTPADRAO = ''");
    cx().executa("UPDATE PRODUTOS SET PROD_CST = '060', PROD_ORIGEM = '1'");
    // With item and firm both blank the product's 060 is taken as 60. Its origin has no dash, so
    // the whole text goes to cell 17.
    DadosNFeControle d = monta({{"ITEMNFE_CST", ""}}, &codigo);
    EXPECT_EQ(codigo, "60");
    EXPECT_EQ(d.det(17, 0), "1");
    EXPECT_EQ(d.det(18, 0), "60");
    // Another firm's default (another IE) is not taken.
    cx().executa("UPDATE EMPRESAS SET EMP_IE = '110.042.490.115', EMP_CSTPADRAO = '40'");
    // The emitter's data still hold the IE loaded by the fixture, so the changed row no longer
    // matches it. If the firm were found by CNPJ alone, this would give 40.
    monta({{"ITEMNFE_CST", ""}}, &codigo);
    EXPECT_EQ(codigo, "60");
    // An empty origin counts as 0.
    cx().executa("UPDATE PRODUTOS SET PROD_ORIGEM = ' - '");
    // The text before the dash is blank here. The item's own code 00 applies, so only the origin
    // is under test.
    EXPECT_EQ(monta({}).det(17, 0), "0");
    // None gives a code.
    cx().executa("UPDATE PRODUTOS SET PROD_CST = ''");
    cx().executa("DELETE FROM ITEM_NFE");
    // Inserted directly and not through monta, which would itself report a failure when no code is
    // found.
    insere("ITEM_NFE", item({{"ITEMNFE_CST", ""}}));
    const QList<ItemNFe> itens = LeItensNotaFisc(CODIGO, "1");
    ASSERT_EQ(itens.size(), 1);
    EXPECT_FALSE(EntradasIcmsDoItem(itens[0], CstPadraoDoEmitenteNotaFisc()).has_value());
}

// The CEST is appended to the NCM's own cell between two CEST markers, and only for a substitution
// code. Among the rows whose NCM begins the item's NCM, the longest wins: 22089000 matches both
// 2208 and 220890 and takes the CEST of the second.
TEST_F(IcmsNotaFisc, CestPeloPrefixoMaisLongoSoComSubstituicao)
{
    core::InsereVarios(cx(), "TAB_CEST", {"CEST", "NCM", "DESCRICAO"},
                       {{"0200100", "2208", "BEBIDAS"}, {"0200200", "220890", "AGUARDENTE"},
                        {"0100100", "39174090", "TUBOS"}, {"0100200", "39174090", "OUTRO DO MESMO NCM"},
                        {"0300100", "0402", "LEITE"}, {"0300200", "4021", "OUTRO"},
                        {"0300300", "8471.30", "COM PONTO"}, {"0300400", "1234567890123456", "LONGO"}});
    // Supplies the CEST lookup shared by all the cases below, and is created once their rows are
    // in the table.
    nfe::transmission::ExecucaoItensNFe execucao;
    struct Caso {
        QString ncm, cst, celula;
    };
    // Matching is by text, not by number: 04021000 finds 0402 and 40210000 finds 4021, but
    // 00402100 finds neither. 84713012 does not match the row 8471.30, because the dot counts as a
    // character. Quotes in an NCM must pass through the lookup unchanged: 2208'9"000 still finds
    // 2208.
    const std::vector<Caso> casos = {
        {"22089000", "60", "22089000CEST0200200CEST"},   // 6 characters beat 4
        {"22081000", "10", "22081000CEST0200100CEST"},
        {"39174090", "500", "39174090CEST0100100CEST"},  // exact, the first row
        {"22089000", "00", "22089000"},                  // no substitution
        {"22089000", "40", "22089000"},
        {"84713012", "60", "84713012"},                  // no match at any length
        {"2208'9\"000", "60", "2208'9\"000CEST0200100CEST"},
        {QString("2").repeated(40), "60", QString("2").repeated(40)},
        {"", "60", ""},
        // a leading zero is a character of its own
        {"04021000", "60", "04021000CEST0300100CEST"},
        {"40210000", "60", "40210000CEST0300200CEST"},
        {"00402100", "60", "00402100"},
        // NCMs that are not only digits, or longer than an NCM, compared as texts too
        {"8471.30", "60", "8471.30CEST0300300CEST"},
        {"8471.3012", "60", "8471.3012CEST0300300CEST"},
        {"1234567890123456", "60", "1234567890123456CEST0300400CEST"},
        {"12345678901234567", "60", "12345678901234567"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ncm.toStdString() + " " + c.cst.toStdString());
        DadosNFeControle d;
        DimensionaVETOR_DET(d, 1);
        d.det(3, 0) = c.ncm;
        d.det(18, 0) = c.cst;
        // The index here counts from 0, unlike the item number taken by MontaIcmsItemOCX and
        // MontaIcmsUfDestItemOCX.
        MarcaCestItemNotaFisc(d, 0, execucao.cest());
        EXPECT_EQ(d.det(3, 0), c.celula);
    }
    // An exact row beats the prefix.
    core::InsereVarios(cx(), "TAB_CEST", {"CEST", "NCM"}, {{"0200300", "22089000"}});
    // A new execution object after the added row, so the result cannot depend on what the first
    // one has already read.
    nfe::transmission::ExecucaoItensNFe outra;
    DadosNFeControle d;
    DimensionaVETOR_DET(d, 1);
    d.det(3, 0) = "22089000";
    d.det(18, 0) = "60";
    MarcaCestItemNotaFisc(d, 0, outra.cest());
    // All eight characters match the new row, which beats the six of 220890 that gave 0200200
    // above.
    EXPECT_EQ(d.det(3, 0), "22089000CEST0200300CEST");
}

// A note's header and an item's cells as the share reads them.
struct Partilha {
    // The defaults pass all five tests and give a share, so a case that changes one field shows
    // the effect of that field alone.
    QString idDest = "2", indFinal = "1", indIEDest = "9", finNFe = "1", tpNF = "1", data = "2017-05-10";
    QString cst = "00", cfop = "6102", origem = "0", vBC = "1000.00";
    QString ufEmitente = "SP", ufDestino = "RJ";
};

// Places the header, the states and one item's cells, runs the share and returns that item's eight
// values joined. The two states go into shared emitter and recipient data that outlive the call,
// so both are set each time.
QString partilha(const Partilha& p, const nfe::transmission::TabelaAliquotas& aliquotas)
{
    DadosNFeControle d;
    DimensionaVETOR_DET(d, 2);
    d.VETOR_IDE[34] = p.idDest;
    d.VETOR_IDE[14] = p.indFinal;
    d.VETOR_IDE[12] = p.finNFe;
    d.VETOR_IDE[9] = p.tpNF;
    // The cell holds a full timestamp; the cases vary only its date, whose year decides the
    // destination's part.
    d.VETOR_IDE[7] = p.data + "T00:00:00-03:00";
    d.VETOR_DEST[37] = p.indIEDest;
    DADOS_EMITENTE_NFE().EMIT_UF = p.ufEmitente;
    DADOS_DESTINATARIO_NFE().DEST_UF = p.ufDestino;
    // the second item, so that the first's cells are seen to stay empty
    d.det(18, 1) = p.cst;
    d.det(5, 1) = p.cfop;
    d.det(17, 1) = p.origem;
    d.det(20, 1) = p.vBC;
    // Item number 2 is index 1, where the cells above were filled.
    MontaIcmsUfDestItemOCX(d, 2, aliquotas);
    const DadosNFeControle::Partilha& s = d.partilha;
    // For two items each list must have three entries, with only index 1 filled. A wrong size or a
    // value written for another item returns a text that equals no expected result.
    for (const QStringList* a : {&s.vBCUFDest, &s.pFCPUFDest, &s.pICMSUFDest, &s.pICMSInter, &s.pICMSInterPart,
                                 &s.vFCPUFDest, &s.vICMSUFDest, &s.vICMSUFRemet})
        if (a->size() != 3 || !(*a)[0].isEmpty() || !(*a)[2].isEmpty())
            return "other cells written";
    return QStringList {s.vBCUFDest[1], s.pFCPUFDest[1], s.pICMSUFDest[1], s.pICMSInter[1], s.pICMSInterPart[1],
                        s.vFCPUFDest[1], s.vICMSUFDest[1], s.vICMSUFRemet[1]}
        .join('|');
}

// The first case shows the calculation: 1000.00 at 18 less 12 per cent gives a difference of
// 60.00, of which 60 per cent, 36.00, goes to the destination and the remaining 24.00 to the
// sender's state.
TEST_F(IcmsNotaFisc, PartilhaDoEstadoDeDestino)
{
    // The row is the sender's state and the column the destination; a state's internal rate is
    // where both are the same. BA to SP therefore takes 7 from row BA, column SP, and 18 from row
    // SP, column SP. The Null in row SP, column BA, counts as 0.
    cx().executa("INSERT INTO ALIQUOTA_INTERNA_E_INTERESTADUAL (UF, RJ, SP, BA, AC) VALUES "
                 "('RJ', 18, 12, NULL, NULL), ('SP', 12, 18, NULL, 12), ('BA', 12, 7, 18, NULL), "
                 "('AC', NULL, NULL, NULL, 7)");
    const nfe::transmission::TabelaAliquotas aliquotas = nfe::transmission::TabelaAliquotas::Le();
    const QString nada = "|||||||";
    struct Caso {
        const char* nome;
        std::function<void(Partilha&)> muda;
        QString celulas;   // vBCUFDest|pFCPUFDest|pICMSUFDest|pICMSInter|pICMSInterPart|vFCPUFDest|vICMSUFDest|vICMSUFRemet
    };
    // A failed test leaves all eight cells empty, while a zero base still writes the rates. With
    // imported origins the difference is 14 per cent: 140.00, split 84.00 and 56.00. From SP to AC
    // it is 7 less 12, so -50.00 splits into -30.00 and -20.00. A base of 33.33 gives 1.9998,
    // rounded to 2.00, which at 40 per cent splits into 0.80 and 1.20.
    const std::vector<Caso> casos = {
        {"1000.00, 18, 12, 2017", [](Partilha&) {}, "1000.00|0.00|18.00|12.00|60.00|0.00|36.00|24.00"},
        // test 1
        {"inside the state", [](Partilha& p) { p.idDest = "1"; }, nada},
        {"not a final consumer", [](Partilha& p) { p.indFinal = "0"; }, nada},
        {"a contributor", [](Partilha& p) { p.indIEDest = "1"; }, nada},
        {"exempt", [](Partilha& p) { p.indIEDest = "2"; }, nada},
        {"fails 1 and 3", [](Partilha& p) { p.indIEDest = "1"; p.cst = "40"; }, nada},
        // test 2
        {"complementary", [](Partilha& p) { p.finNFe = "2"; }, nada},
        {"adjustment", [](Partilha& p) { p.finNFe = "3"; }, nada},
        {"return", [](Partilha& p) { p.finNFe = "4"; }, nada},
        {"entry", [](Partilha& p) { p.tpNF = "0"; }, nada},
        // test 3
        {"CST 40", [](Partilha& p) { p.cst = "40"; }, nada},
        {"CST 41", [](Partilha& p) { p.cst = "41"; }, nada},
        {"CSOSN 103", [](Partilha& p) { p.cst = "103"; }, nada},
        {"CSOSN 300", [](Partilha& p) { p.cst = "300"; }, nada},
        {"CSOSN 400", [](Partilha& p) { p.cst = "400"; }, nada},
        // test 4: the first and the last of the 122, and one written with a dot
        {"CFOP 1205", [](Partilha& p) { p.cfop = "1205"; }, nada},
        {"CFOP 7207", [](Partilha& p) { p.cfop = "7207"; }, nada},
        {"CFOP 6.929", [](Partilha& p) { p.cfop = "6.929"; }, nada},
        {"CFOP 6108 takes it", [](Partilha& p) { p.cfop = "6108"; }, "1000.00|0.00|18.00|12.00|60.00|0.00|36.00|24.00"},
        // test 5
        {"same state", [](Partilha& p) { p.ufDestino = "SP"; }, nada},
        // a zero base: every value but the three rates 0.00
        {"CST 50 without base", [](Partilha& p) { p.cst = "50"; p.vBC = ""; }, "0.00|0.00|18.00|12.00|60.00|0.00|0.00|0.00"},
        {"CST 60 without base", [](Partilha& p) { p.cst = "60"; p.vBC = ""; }, "0.00|0.00|18.00|12.00|60.00|0.00|0.00|0.00"},
        {"CSOSN 102 without base", [](Partilha& p) { p.cst = "102"; p.vBC = ""; }, "0.00|0.00|18.00|12.00|60.00|0.00|0.00|0.00"},
        {"CSOSN 500 without base", [](Partilha& p) { p.cst = "500"; p.vBC = ""; }, "0.00|0.00|18.00|12.00|60.00|0.00|0.00|0.00"},
        // the destination's part by year
        {"2015", [](Partilha& p) { p.data = "2015-12-31"; }, "1000.00|0.00|18.00|12.00|100.00|0.00|60.00|0.00"},
        {"2016", [](Partilha& p) { p.data = "2016-01-01"; }, "1000.00|0.00|18.00|12.00|40.00|0.00|24.00|36.00"},
        {"2018", [](Partilha& p) { p.data = "2018-06-01"; }, "1000.00|0.00|18.00|12.00|80.00|0.00|48.00|12.00"},
        {"2019", [](Partilha& p) { p.data = "2019-01-01"; }, "1000.00|0.00|18.00|12.00|100.00|0.00|60.00|0.00"},
        // imported origins at 4.00 whatever the table holds
        {"origin 1", [](Partilha& p) { p.origem = "1"; }, "1000.00|0.00|18.00|4.00|60.00|0.00|84.00|56.00"},
        {"origin 2", [](Partilha& p) { p.origem = "2"; }, "1000.00|0.00|18.00|4.00|60.00|0.00|84.00|56.00"},
        {"origin 6", [](Partilha& p) { p.origem = "6"; }, "1000.00|0.00|18.00|4.00|60.00|0.00|84.00|56.00"},
        {"origin 7", [](Partilha& p) { p.origem = "7"; }, "1000.00|0.00|18.00|4.00|60.00|0.00|84.00|56.00"},
        {"origin 3", [](Partilha& p) { p.origem = "3"; }, "1000.00|0.00|18.00|12.00|60.00|0.00|36.00|24.00"},
        // the rates of other states
        {"BA to SP", [](Partilha& p) { p.ufEmitente = "BA"; p.ufDestino = "SP"; },
         "1000.00|0.00|18.00|7.00|60.00|0.00|66.00|44.00"},
        {"SP to BA, a Null interstate rate", [](Partilha& p) { p.ufEmitente = "SP"; p.ufDestino = "BA"; },
         "1000.00|0.00|18.00|0.00|60.00|0.00|108.00|72.00"},
        // a destination rate below the interstate one: negative shares, not bounded at zero
        {"SP to AC", [](Partilha& p) { p.ufEmitente = "SP"; p.ufDestino = "AC"; },
         "1000.00|0.00|7.00|12.00|60.00|0.00|-30.00|-20.00"},
        {"no rates: Null and a state without a row or column",
         [](Partilha& p) { p.ufEmitente = "AM"; p.ufDestino = "X;Y"; }, "1000.00|0.00|0.00|0.00|60.00|0.00|0.00|0.00"},
        {"rounding of D first", [](Partilha& p) { p.vBC = "33.33"; p.data = "2016-03-01"; },
         "33.33|0.00|18.00|12.00|40.00|0.00|0.80|1.20"},
        // the base as a number of two decimals, whatever leading zeros its cell holds
        {"a base below one", [](Partilha& p) { p.vBC = "0.50"; }, "0.50|0.00|18.00|12.00|60.00|0.00|0.02|0.01"},
        {"leading zeros", [](Partilha& p) { p.vBC = "007.50"; }, "7.50|0.00|18.00|12.00|60.00|0.00|0.27|0.18"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Built anew for each case, so the changes of one do not carry into the next.
        Partilha p;
        c.muda(p);
        EXPECT_EQ(partilha(p, aliquotas), c.celulas);
    }
}

TEST_F(IcmsNotaFisc, TaxasEmTextoContamZero)
{
    // An older table whose rate columns hold text.
    cx().executa("ALTER TABLE ALIQUOTA_INTERNA_E_INTERESTADUAL MODIFY RJ VARCHAR(20) NULL");
    // The internal rate is read from row RJ and the interstate one from row SP. The second text
    // begins with digits but must also count as 0 and not as 12.
    cx().executa("INSERT INTO ALIQUOTA_INTERNA_E_INTERESTADUAL (UF, RJ) VALUES ('RJ', 'dezoito'), ('SP', '12; DROP')");
    // Unreadable rates do not stop the share: the base and the destination's 60 per cent are still
    // written, and only the rates and amounts are zero.
    EXPECT_EQ(partilha(Partilha(), nfe::transmission::TabelaAliquotas::Le()),
              "1000.00|0.00|0.00|0.00|60.00|0.00|0.00|0.00");
    // The text rows go first, because they could not be converted when the column becomes a number
    // again. The column has to be restored for the tests that follow, which is also why the check
    // above is an EXPECT and does not leave the function.
    cx().executa("DELETE FROM ALIQUOTA_INTERNA_E_INTERESTADUAL");
    cx().executa("ALTER TABLE ALIQUOTA_INTERNA_E_INTERESTADUAL MODIFY RJ DOUBLE(19,3) NULL");
}

// Adds 990 items through the same path as a note and compares the four totals with sums computed
// by the database, so an error that builds up over many items would show.
TEST_F(IcmsNotaFisc, NovecentosENoventaItensTotaisIguaisAsSomasDasColunas)
{
    // Eighteen codes, so 990 items give exactly 55 of each. They mix codes that add to both pairs
    // of totals, to one or to none, 61 being outside the group's table.
    const QStringList codigos = {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90",
                                 "101", "102", "201", "202", "500", "900", "61"};
    QList<QVariantList> linhas;
    for (int i = 1; i <= 990; ++i) {
        // Gives varied amounts with three decimals that can be repeated on every run: for item 1,
        // v(37, 5000) is 37 plus 0.007. The third decimal makes rounding item by item differ from
        // rounding the sum.
        const auto v = [i](int a, int b) { return double((i * a) % b) + double((i * 7) % 1000) / 1000.0; };
        linhas.append({"1", QString::number(i), CODIGO, "P1", codigos[i % codigos.size()], v(37, 5000), v(11, 25),
                       v(13, 900), v(17, 7000), v(19, 1200)});
    }
    core::InsereVarios(cx(), "ITEM_NFE",
                       {"ITEMNFE_EMI", "ITEMNFE_ITEM", "ITEMNFE_COD", "ITEMNFE_PRODCOD", "ITEMNFE_CST",
                        "ITEMNFE_BC_ICMS", "ITEMNFE_ALIQUOTA_ICMS", "ITEMNFE_VALOR_ICMS", "ITEMNFE_BC_ICMS_ST",
                        "ITEMNFE_VALOR_ICMS_ST"},
                       linhas);
    const QList<ItemNFe> itens = LeItensNotaFisc(CODIGO, "1");
    ASSERT_EQ(itens.size(), 990);
    DadosNFeControle d;
    DimensionaVETOR_DET(d, 990);
    for (int i = 0; i < itens.size(); ++i) {
        // Every item has a code of its own, so an empty firm's default is enough here.
        const std::optional<EntradasIcmsNotaFisc> e = EntradasIcmsDoItem(itens[i], QString());
        ASSERT_TRUE(e.has_value());
        MontaIcmsItemOCX(d, e->codigo, e->modBC, e->modBCST, e->motivo, i + 1, itens[i], e->origem);
    }
    // Called after the last item, because it writes the accumulated totals out as text with two
    // decimals.
    MontaVETOR_TOTAL(d, NotaNFe());
    // The codes that add each total, as the table of the group gives them.
    const auto soma = [](const char* coluna, const char* codigos) {
        // the exact sum of the stored values, rounded half away from zero
        core::Registros r = cx().consulta(QString("SELECT CAST(ROUND(SUM(CAST(%1 AS DECIMAL(19,3))), 2) AS CHAR) "
                                                  "FROM ITEM_NFE WHERE ITEMNFE_CST IN (%2)").arg(coluna, codigos));
        // The cast to DECIMAL before the sum avoids the drift of adding doubles, and the result
        // comes back as text, so it can be compared character by character with the total.
        return r.texto(0);
    };
    // These two lists must follow the group's table. Codes 10, 70, 90 and 900 are in both; 00, 20
    // and 51 add only their own ICMS, and 30, 201 and 202 only the substitution.
    const char* proprio = "'00', '10', '20', '51', '70', '90', '900'";
    const char* st = "'10', '30', '70', '90', '201', '202', '900'";
    EXPECT_EQ(d.VETOR_TOTAL[0], soma("ITEMNFE_BC_ICMS", proprio));
    EXPECT_EQ(d.VETOR_TOTAL[1], soma("ITEMNFE_VALOR_ICMS", proprio));
    EXPECT_EQ(d.VETOR_TOTAL[2], soma("ITEMNFE_BC_ICMS_ST", st));
    EXPECT_EQ(d.VETOR_TOTAL[3], soma("ITEMNFE_VALOR_ICMS_ST", st));
    // Makes sure the comparison was made on amounts that were really added, not on zeros.
    EXPECT_NE(d.VETOR_TOTAL[0], "0.00");
}

} // namespace
