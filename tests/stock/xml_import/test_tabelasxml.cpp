// Saving an import: its checks in order, the imported note tables written
// from the note (header, parties, carrier, duplicatas, items, packages) in
// one transaction, the hand-entered check and the entry question; cancelling;
// leaving with the work kept, and the crash copy restored.
#include "cenarioxml.h"

#include "platform/interaction.h"

#include <QAction>

using namespace cenarioxml;

namespace {

// These texts are compared with what the program shows, so their accents and \r\n breaks must
// follow the messages exactly.
const QString SALVAR = "Deseja salvar essa nota?";
const QString ENTRADA = "Deseja dar entrada de nota?\r\nNota Fiscal Eletrônica salva com sucesso";
const QString JA_IMPORTADA = "Nota fiscal já vinculada ao sistema.\r\nDeseja lançá-la novamente?\r\nLembrando que os "
                             "dados da nota lançados anteriormente serão alterados";
const QString RESTAURA = "Ocorreu um fechamento forçado do sistema durante a importação de um XML. Os dados que "
                         "estavam sendo preenchidos serão carregados da maneira que estavam no ultimo ponto de "
                         "salvamento de segurança.";

// Adds to the base scenario what saving needs: clean target tables, the scripted "Salvar" and
// readers that turn table rows into text for comparison.
struct Gravacao : Itens {
    Gravacao()
    {
        // The base constructor has already run; these are the further tables that a save writes.
        // TRANSPORTADORA must be empty too, since tests count its rows and expect a certain free
        // code for a new carrier.
        for (const char* t : {"IMPORTA_DUPLICATA_NFE", "IMPORTA_EMIT_NFE", "IMPORTA_DEST_NFE", "IMPORTA_TRANSP_NFE",
                              "TRANSPORTADORA"})
            banco().executa(QString("DELETE FROM ") + t);
    }
    // Every item of the test note linked by an earlier note of the supplier.
    void ligaTodos()
    {
        // With these links the import recognises 11001, 11002 and 11003 as P1, P2 and P9. Without
        // one of them the save stops at the unlinked product's message.
        vinculo(NOTA_ANTERIOR, "11001", "P1", "1", "A");
        vinculo(NOTA_ANTERIOR, "11002", "P2", "2", "B");
        vinculo(NOTA_ANTERIOR, "11003", "P9", "3", "C");
    }
    // "Salvar" with its question answered Yes, what the script adds, and the
    // entry question answered No.
    void salva(const std::function<void(testsupport::ScriptedInteraction&)>& meio = {}, bool pergunta = true)
    {
        // The boxes are scripted in the order they open: the save question, then what meio adds,
        // then the entry question. It must all be in place before the click, which does not return
        // until the save is over. Pass pergunta as false where the entry question is not expected.
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, "Salvar NF-e", SALVAR, Button::Yes, Button::Yes);
        if (meio)
            meio(r);
        if (pergunta)
            r.expect(Icon::Question, "Entrada de nota", ENTRADA, Button::No, Button::No);
        clica("BTNsalva");
        r.verifyDone();
    }
    // The rows of a table as texts, ordered, without the columns named.
    QStringList tabela(const QString& tabela, const QString& ordem, const QStringList& sem = {})
    {
        // SELECT * brings in columns added later without a change here. Each value carries its
        // column's name, so a mismatch shows where it lies, and the ORDER BY keeps two readings
        // comparable. Columns that may rightly differ are named in sem, in upper or lower case.
        core::Registros r = banco().consulta("SELECT * FROM " + tabela + " ORDER BY " + ordem);
        QStringList linhas;
        for (; !r.eof(); r.proximo()) {
            QStringList l;
            for (int c = 0; c < r.colunas(); ++c)
                if (!sem.contains(r.nomesColunas()[c], Qt::CaseInsensitive))
                    l << r.nomesColunas()[c] + "=" + r.texto(c);
            linhas << l.join(';');
        }
        return linhas;
    }
    // The window opened from the menu with the import copy's notice while it loads.
    void abreRestaurando(const std::function<void()>& acoes)
    {
        std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
        QAction* acao = principal->findChild<QAction*>("mnuAcerto");
        ASSERT_NE(acao, nullptr);
        // The notice comes while the window is still loading, so it is scripted ahead of the
        // window itself, and both before the menu action is triggered.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção", RESTAURA, Button::Ok);
        roteiro.expectModal("FrmAcertoEstoque", [&](QDialog* d) {
            return testsupport::trabalhaNoFormulario<stock::FrmAcertoEstoque>(d, [&](stock::FrmAcertoEstoque& f) {
                // frm points to the window just while the actions run; it is cleared afterwards
                // because the window does not outlive the call.
                frm = &f;
                acoes();
                frm = nullptr;
            });
        });
        acao->trigger();
        roteiro.verifyDone();
    }
    QString valor(const QString& sql, const QVariantList& v = {})
    {
        const core::Registros r = banco().consulta(sql, v);
        // The marker keeps a missing row apart from a row whose value is empty.
        return r.vazio() ? QString("<nenhuma linha>") : r.texto(0);
    }
    QStringList coluna(const QString& sql, const QVariantList& v = {})
    {
        // Reads the first column alone. Callers join several with CONCAT_WS, which skips NULLs
        // along with their separator, so an empty place between two bars in an expected text means
        // an empty string and not NULL.
        core::Registros r = banco().consulta(sql, v);
        QStringList l;
        for (; !r.eof(); r.proximo())
            l << r.texto(0);
        return l;
    }
};

// The test note of three items under nfeProc, and the same note bare: the
// same rows in every table but the file's name and path; the header's values;
// no carrier group: no carrier row and none registered.
TEST_F(Gravacao, NotaDeTresItensNuaEAutorizadaGravamOMesmo)
{
    ligaTodos();
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_tres_itens.xml"));
        salva();
        EXPECT_EQ(estado(), (Estado {"", false, true, false, false, ""}));
    });
    // The two notes come from different files, so these two columns of the header are the ones
    // allowed to differ.
    const QStringList semArquivo {"INFE_NomeArquivo", "INFE_CaminhoArquivo"};
    const QStringList cabecalho = tabela("IMPORTA_NFE", "INFE_IDNOTA", semArquivo);
    const QStringList itens = tabela("IMPORTA_PRODUTOS_NFE", "INFPROD_ITEM");
    const QStringList duplicatas = tabela("IMPORTA_DUPLICATA_NFE", "IDUNFE_duplnDup");
    const QStringList emitente = tabela("IMPORTA_EMIT_NFE", "IENFE_CNPJ");
    const QStringList destinatario = tabela("IMPORTA_DEST_NFE", "IDNFE_CNPJ");
    // A finished save also clears the work of the import: the note's node rows and this terminal's
    // copy.
    EXPECT_EQ(linhasDaTabela(), 0);
    EXPECT_EQ(copias(TERMINAL).second, 0);
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"), [](testsupport::ScriptedInteraction& r) {
            // The first pass has stored this key, so importing it again asks before replacing it;
            // Yes lets the second save write over the same rows.
            r.expect(Icon::Question, "Atenção", JA_IMPORTADA, Button::Yes, Button::No);
        });
        salva();
    });
    EXPECT_EQ(tabela("IMPORTA_NFE", "INFE_IDNOTA", semArquivo), cabecalho);
    EXPECT_EQ(tabela("IMPORTA_PRODUTOS_NFE", "INFPROD_ITEM"), itens);
    EXPECT_EQ(tabela("IMPORTA_DUPLICATA_NFE", "IDUNFE_duplnDup"), duplicatas);
    EXPECT_EQ(tabela("IMPORTA_EMIT_NFE", "IENFE_CNPJ"), emitente);
    EXPECT_EQ(tabela("IMPORTA_DEST_NFE", "IDNFE_CNPJ"), destinatario);

    // INFE_import is 'N' because the entry question was answered No. The leaving date and time go
    // to two columns: 2018-09-25T15:14:00 becomes 2018-09-25 and 15:14:00. The carrier's CNPJ is
    // empty since the note has none.
    EXPECT_EQ(coluna("SELECT CONCAT_WS('|', INFE_IDNOTA, INFE_import, INFE_emitCNPJ, INFE_destCNPJ, "
                     "INFE_transpModFrete, INFE_transpCNPJ, INFE_idecUF, INFE_NomeArquivo, INFE_idecNF, INFE_idenatOp, "
                     "INFE_ideindPag, INFE_idemod, INFE_ideserie, INFE_idenNF, INFE_idedEmi, INFE_idedSaiEnt, "
                     "INFE_idehSaiEnt, INFE_idetpNF, INFE_idecMunFG, INFE_idetpAmb, INFE_ideverProc, INFE_totvProd, "
                     "INFE_totvNF, INFE_totvDesc) FROM IMPORTA_NFE"),
              QStringList({CHAVE + "|N|06929383000163|58716523000119|9||43|nfe_proc_tres_itens.xml|1030|Venda de "
                                   "producao do estabelecimento|0|55|1|26|2018-09-25|2018-09-25|15:14:00|1|4307609|2|"
                                   "fernando|500.00|500.00|0.00"}));
    EXPECT_EQ(valor("SELECT INFE_CaminhoArquivo FROM IMPORTA_NFE"), notaTeste("nfe_proc_tres_itens.xml"));
    // The condition on the note's id is needed because the links made by ligaTodos live in this
    // same table. Dates missing from the note are stored as 0000-00-00.
    EXPECT_EQ(coluna("SELECT CONCAT_WS('|', INFPROD_PROD_CODIGO, INFPROD_cPROD, INFPROD_FORCNPJ, INFPROD_ITEM, "
                     "INFPROD_xProd, INFPROD_CFOP, INFPROD_qCom, INFPROD_CSOSN, INFPROD_PISCST, INFPROD_COFINSCST, "
                     "INFPROD_dDI, INFPROD_dDesemb, INFPROD_EXTIPI) FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_IDNOTA = ? ORDER BY "
                     "INFPROD_ITEM",
                     {CHAVE}),
              QStringList({"P1|11001|06929383000163|1|UM PRODUTO TESTE QUALQUER|6101|10.0000|202|49|49|0000-00-00|"
                           "0000-00-00|",
                           "P2|11002|06929383000163|2|CAIXA D´AGUA 500L AB|6101|10.0000|202|49|49|0000-00-00|"
                           "0000-00-00|",
                           "P9|11003|06929383000163|3|UM PRODUTO TESTE QUALQUER|6101|10.0000|202|49|49|0000-00-00|"
                           "0000-00-00|"}));
    EXPECT_EQ(duplicatas.size(), 12);
    // The first and last of the twelve are enough to show that numbers, values and due dates are
    // not shifted between rows: 001 is worth 1.00 and 012 is worth 12.00.
    EXPECT_EQ(coluna("SELECT CONCAT_WS('|', IDUNFE_duplnDup, IDUNFE_duplvDup, IDUNFE_dupldVenc) FROM "
                     "IMPORTA_DUPLICATA_NFE WHERE IDUNFE_duplnDup IN ('001', '012') ORDER BY 1"),
              QStringList({"001|1.00|2018-12-31", "012|12.00|2018-12-31"}));
    EXPECT_EQ(coluna("SELECT CONCAT_WS('|', IENFE_CNPJ, IENFE_xNome, IENFE_cMun, IENFE_CEP, IENFE_cPais, IENFE_fone, "
                     "IENFE_IE) FROM IMPORTA_EMIT_NFE"),
              QStringList({"06929383000163|UMA RAZAO SOCIAL DE TESTE QUALQUER|4319901|93800000|1058|5190909090|"
                           "0018000762"}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM IMPORTA_TRANSP_NFE"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TRANSPORTADORA"), 0);
}

// A note with its own dates and times, the taxes of an item in their groups,
// a referenced note's model and series, a discount in the billing, a carrier
// with a vehicle of another state: each value where it belongs; the carrier
// registered with the first free code and linked by it; an issuer without a
// country code: its message and 0.
TEST_F(Gravacao, ValoresNosSeusLugaresETransportadoraNova)
{
    ligaTodos();
    // Codes 1 and 3 are taken, so the first free one is 2; a save that took the highest code plus
    // one would give 4 and fail below.
    banco().executa("INSERT INTO TRANSPORTADORA (TRANS_COD, TRANS_RAZAO, TRANS_NUMDOC) VALUES ('1', 'UM', '1'), "
                    "('3', 'TRES', '3')");
    const QString icms00 = "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS>"
                           "<vICMS>18.00</vICMS></ICMS00>";
    // The text starts with the closing ICMS tag because it replaces that tag, which places the IPI
    // group right after it.
    const QString ipi = "</ICMS><IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.0000</pIPI>"
                        "<vIPI>10.00</vIPI></IPITrib></IPI>";
    QString nota = QString::fromUtf8(leNota("nfe_proc_tres_itens.xml"));
    const auto troca = [&nota](const QString& de, const QString& para) {
        // Changes the first occurrence alone, so the order of the calls below decides which group
        // is hit. A text that is not found fails the test here, with the text in the message.
        const int i = nota.indexOf(de);
        ASSERT_GE(i, 0) << de.toStdString();
        nota.replace(i, de.size(), para);
    };
    troca("<dhEmi>2018-09-25T00:00:00-03:00</dhEmi>", "<dhEmi>2019-02-07T10:30:00-02:00</dhEmi>");
    troca("<dhSaiEnt>2018-09-25T15:14:00-03:00</dhSaiEnt>", "<dhSaiEnt>2019-02-07T10:30:00-02:00</dhSaiEnt>");
    // The referenced note brings its own mod 01 and serie 7 after the real ones; the header must
    // still read 55 and 1.
    troca("<verProc>fernando</verProc>", "<verProc>fernando</verProc><NFref><refNF><cUF>43</cUF><AAMM>1801</AAMM>"
                                         "<CNPJ>11222333000181</CNPJ><mod>01</mod><serie>7</serie><nNF>5</nNF>"
                                         "</refNF></NFref>");
    // Swaps the whole tax group of the first item, closing tag included, which is why the tag's
    // length is added to its position.
    const int icms = nota.indexOf("<ICMSSN202>");
    const int fimIcms = nota.indexOf("</ICMSSN202>") + int(QString("</ICMSSN202>").size());
    nota.replace(icms, fimIcms - icms, icms00);
    troca("</ICMS>", ipi);
    // This and the next call search for the same text. The first changes the PIS group, so the
    // second finds the following one, COFINS. The bases 70 and 80 differ so that a value landing
    // in the wrong group would show.
    troca("<CST>49</CST>\n                            <vBC>0.00</vBC>", "<CST>01</CST><vBC>70.00</vBC>");
    troca("<CST>49</CST>\n                            <vBC>0.00</vBC>", "<CST>02</CST><vBC>80.00</vBC>");
    // The first cPais in the note is the issuer's, and its absence is what raises the message
    // scripted below.
    troca("<cPais>1058</cPais>", "");
    // The carrier is of RS and its vehicle of SC, so the two UF tags cannot be mistaken for one
    // another in the expected row.
    troca("<modFrete>9</modFrete>", "<modFrete>0</modFrete><transporta><CNPJ>12345678000195</CNPJ>"
                                    "<xNome>TRANSPORTES TESTE</xNome><IE>123</IE><xEnder>RUA A</xEnder>"
                                    "<xMun>CANOAS</xMun><UF>RS</UF></transporta><veicTransp><placa>ABC1234</placa>"
                                    "<UF>SC</UF></veicTransp><vol><qVol>3</qVol><esp>CAIXA</esp>"
                                    "<pesoL>10.500</pesoL><pesoB>11.000</pesoB></vol>");
    // The line break and the vLiq tag in the searched text pick the billing discount rather than
    // an earlier vDesc. The header's INFE_totvDesc must stay 0.00 although the billing now says
    // 5.00.
    troca("<vDesc>0.00</vDesc>\n                    <vLiq>", "<vDesc>5.00</vDesc>\n                    <vLiq>");
    const QString caminho = arquivo("valores.xml", nota.toUtf8());
    naTela([&] {
        abaImportacao();
        importaBem(caminho);
        salva([](testsupport::ScriptedInteraction& r) {
            // The message comes between the save question and the entry question, and the save
            // goes on after it. The blank at the start belongs to the text.
            r.expect(Icon::Critical, platform::programTitle(), " Erro ao importar código do país do emititente",
                     Button::Ok);
        });
    });
    // The time is kept as written in the note: 10:30 with offset -02:00 is stored as 10:30:00,
    // without conversion.
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', INFE_idedEmi, INFE_idedSaiEnt, INFE_idehSaiEnt, INFE_idemod, INFE_ideserie, "
                    "INFE_totvDesc, INFE_transpModFrete, INFE_transpCNPJ) FROM IMPORTA_NFE"),
              "2019-02-07|2019-02-07|10:30:00|55|1|0.00|0|12345678000195");
    // ICMS and IPI have a base of 100, PIS of 70 and COFINS of 80, each read from its own group.
    // The ICMS code "00" comes back as 0.
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', INFPROD_ICMSCST, INFPROD_ICMSvBC, INFPROD_ICMSpICMS, INFPROD_ICMSvICMS, "
                    "INFPROD_ICMSmodBC, INFPROD_IPICST, INFPROD_IPIvBC, INFPROD_pIPI, INFPROD_vIPI, INFPROD_IPIcEnq, "
                    "INFPROD_PISCST, INFPROD_PISvBC, INFPROD_COFINSCST, INFPROD_COFINSvBC) FROM IMPORTA_PRODUTOS_NFE "
                    "WHERE INFPROD_ITEM = '1' AND INFPROD_IDNOTA = ?",
                    {CHAVE}),
              "0|100.0000|18.0000|18.0000|3|50|100.0000|10.0000|10.0000|999|01|70.00|02|80.000");
    EXPECT_EQ(valor("SELECT IENFE_cPais FROM IMPORTA_EMIT_NFE"), "0");
    EXPECT_EQ(coluna("SELECT CONCAT_WS('|', TRANS_COD, TRANS_NUMDOC, TRANS_RAZAO, TRANS_IE, TRANS_End, TRANS_CID, "
                     "TRANS_UF, TRANS_STATUS) FROM TRANSPORTADORA ORDER BY TRANS_COD"),
              QStringList({"1|1|UM|||||", "2|12345678000195|TRANSPORTES TESTE|123|RUA A|CANOAS|RS|A", "3|3|TRES|||||"}));
    // The last value is the carrier's code in TRANSPORTADORA, the 2 just given to it; it is what
    // ties the note's carrier to the registered one.
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', ITRNFE_cod, ITRNFE_CNPJ, ITRNFE_xNome, ITRNFE_UF, ITRNFE_qVol, ITRNFE_esp, "
                    "ITRNFE_pesoL, ITRNFE_pesoB, ITRNFE_modFrete, ITRNFE_TRANSP_COD) FROM IMPORTA_TRANSP_NFE"),
              "1|12345678000195|TRANSPORTES TESTE|RS|3|CAIXA|10.500|11.000|0|2");
}

// Two notes of different suppliers with duplicatas numbered alike keep their
// own rows; a package line writes its total units.
TEST_F(Gravacao, DuplicatasIguaisDeDoisFornecedoresEPacote)
{
    ligaTodos();
    vinculo(NOTA_ANTIGA, "11001", "P1", "1", "A");
    pacoteDaNota(NOTA_ANTIGA, "11001", "P1", "CX", "1");
    pacote("P1", "CX", CODIGO_FORNECEDOR, "12");
    // Removes the links that ligaTodos made, so that the ones of NOTA_ANTIGA, whose first item
    // came in a package, are the ones the import finds.
    banco().executa("DELETE FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_IDNOTA = ?", {NOTA_ANTERIOR});
    vinculo(NOTA_ANTIGA, "11002", "P2", "2", "B");
    vinculo(NOTA_ANTIGA, "11003", "P9", "3", "C");
    naTela([&] {
        abaImportacao();
        importaBem(notaCom({{"<qCom>10.0000</qCom>", "<qCom>2.0000</qCom>"}}));
        EXPECT_EQ(core::CelulaPorTitulo(frm->GridImportaItens, 3, "TOTAL"), "24");
        salva();
    });
    // IMPPCT_QtdPacote receives the 24 units of the line, not the 12 that one package holds.
    EXPECT_EQ(coluna("SELECT CONCAT_WS('|', IMPPCT_CodProd, IMPPCT_CodPacote, IMPPCT_CodForn, IMPPCT_ForCNPJ, "
                     "IMPPCT_cProd, IMPPCT_QtdPacote, IMPPCT_ITEM) FROM IMPORTA_PACOTE_NFE WHERE IMPPCT_IdNota = ?",
                     {CHAVE}),
              QStringList({"P1|CX|15|06929383000163|11001|24|1"}));
    // Another supplier's note with the same duplicata numbers.
    const QString outraChave = "NFe43180911222333000181550010000000261000010301";
    // The CNPJ is the new issuer's with punctuation; by it the import finds supplier 16.
    banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ) VALUES (16, 'OUTRO', '11.222.333/0001-81')");
    naTela([&] {
        abaImportacao();
        // mid(3) drops the "NFe" prefix and leaves the digits of the key to be replaced, so the
        // second note gets an id of its own while keeping the duplicata numbers.
        importaBem(notaCom({{CHAVE.mid(3), outraChave.mid(3)}, {"<CNPJ>06929383000163</CNPJ>", "<CNPJ>11222333000181</CNPJ>"}},
                           "outra.xml"));
        EXPECT_EQ(texto("TxtImpCodForn"), "16");
        const char* produtos[] = {"P9", "P2", "P1"};
        for (int l = 1; l <= 3; ++l) {
            abreVinculo(l);
            codigo(produtos[l - 1]);
            confirma();
        }
        salva();
    });
    EXPECT_EQ(coluna("SELECT CONCAT(IDUNFE_IDNOTA, '/', IDUNFE_duplvDup) FROM IMPORTA_DUPLICATA_NFE WHERE "
                     "IDUNFE_duplnDup = '001' ORDER BY 1"),
              QStringList({CHAVE + "/1.00", outraChave + "/1.00"}));
    // Twelve duplicatas for each of the two notes: the second save has neither replaced nor joined
    // the rows of the first.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM IMPORTA_DUPLICATA_NFE"), 24);
}

// The save's checks in their order: an unlinked second item stops before a
// supplier code with a letter; then the code; nothing written.
TEST_F(Gravacao, VerificacoesDoSalvarNaOrdem)
{
    // Item 11002 is left without a link on purpose, and the supplier code is spoilt below, so both
    // checks would fail and the message shown tells which runs first.
    vinculo(NOTA_ANTERIOR, "11001", "P1", "1", "A");
    vinculo(NOTA_ANTERIOR, "11003", "P9", "3", "C");
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        w("TxtImpCodForn")->setText("1A");
        testsupport::ScriptedInteraction r;
        // Answering No must end the save at once: no check message is scripted for this click.
        r.expect(Icon::Question, "Salvar NF-e", SALVAR, Button::No, Button::Yes);
        clica("BTNsalva");
        r.expect(Icon::Question, "Salvar NF-e", SALVAR, Button::Yes, Button::Yes)
            .expect(Icon::Critical, "Erro!", "O produto 11002 não foi vinculado ao sistema.", Button::Ok);
        clica("BTNsalva");
        r.verifyDone();
        abreVinculo(2);
        codigo("P2");
        confirma();
        // With the link made, the save gets past the first check and reaches the supplier code,
        // still "1A".
        r.expect(Icon::Question, "Salvar NF-e", SALVAR, Button::Yes, Button::Yes)
            .expect(Icon::Critical, "Erro!", "Campo vazio ou valor inválido.\r\nVerifique o código do fornecedor.",
                    Button::Ok);
        clica("BTNsalva");
        r.verifyDone();
        EXPECT_EQ(texto("TxtImpNumNota"), CHAVE);
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM IMPORTA_NFE"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM IMPORTA_DUPLICATA_NFE"), 0);
    // The node rows stay after a refused save, since the note is still open and can be corrected
    // and saved.
    EXPECT_GT(linhasDaTabela(), 0);
}

// The note entered by hand before: a live entry marks it entered and gives its
// items the note id; entries all deleted leave it pending and the entry
// question comes.
TEST_F(Gravacao, NotaLancadaAMao)
{
    ligaTodos();
    banco().executa("DELETE FROM REQUISICAO");
    banco().executa("DELETE FROM ITEM_REQUISICAO");
    banco().executa("INSERT INTO REQUISICAO (REQ_ID, REQ_STATUS) VALUES (50, 'S'), (51, 'S')");
    // Note 26 exists for suppliers 15 and 16. The match has to use the supplier besides the
    // number, so the item of supplier 16 must keep its empty key.
    banco().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_ITEM, ITR_FORN, ITR_NOTA, ITR_CHAVENFE, ITR_STATUS) "
                    "VALUES (50, 1, 15, '26', '', 'S'), (50, 2, 15, '26', '', 'S'), (51, 1, 16, '26', '', 'S')");
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        salva(
            [](testsupport::ScriptedInteraction& r) {
                r.expect(Icon::Information, "Atenção",
                         "Esta nota já foi lançada manualmente no sistema.\r\nNota Fiscal Eletrônica salva com sucesso.",
                         Button::Ok);
            },
            false);
    });
    // Here 'S' comes from the entry found, not from an answer, since the entry question is not
    // asked in this case.
    EXPECT_EQ(valor("SELECT INFE_import FROM IMPORTA_NFE"), "S");
    EXPECT_EQ(coluna("SELECT CONCAT(ITR_FORN, '/', ITR_CHAVENFE) FROM ITEM_REQUISICAO ORDER BY ITR_COD, ITR_ITEM"),
              QStringList({"15/" + CHAVE, "15/" + CHAVE, "16/"}));
    // Item 2 of entry 50 keeps status 'S' here; the header's 'E', set next, is what makes it count
    // as deleted. A check that looked at the items alone would still find the note entered.
    banco().executa("UPDATE ITEM_REQUISICAO SET ITR_STATUS = 'E' WHERE ITR_ITEM = 1");
    banco().executa("UPDATE REQUISICAO SET REQ_STATUS = 'E' WHERE REQ_ID = 50");
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"), [](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção", JA_IMPORTADA, Button::Yes, Button::No);
        });
        salva();
        // With No to the entry question the window stays on the import tab.
        EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 2);
    });
    // Saving again recomputes the mark: the 'S' of the first save goes back to 'N'.
    EXPECT_EQ(valor("SELECT INFE_import FROM IMPORTA_NFE"), "N");
}

// Yes to the entry question: tab 0 with the note in the combo.
TEST_F(Gravacao, SimNaEntradaMostraANotaNaAbaDeEntrada)
{
    ligaTodos();
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, "Salvar NF-e", SALVAR, Button::Yes, Button::Yes)
            .expect(Icon::Question, "Entrada de nota", ENTRADA, Button::Yes, Button::No);
        clica("BTNsalva");
        r.verifyDone();
        EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 0);
        // The combo's text is the note's number, the supplier's code and its name, in that order.
        EXPECT_EQ(texto("cmbNFE"), "26 - 15 - " + NOME_FORNECEDOR);
    });
}

// A failure in the middle of the save leaves every table as it was.
TEST_F(Gravacao, FalhaNoMeioDoSalvarNaoDeixaNadaPelaMetade)
{
    ligaTodos();
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        salva();
    });
    // The save writes 'N' for a pending note. With 'S' set by hand, a header rewritten and not
    // rolled back would differ from the copy taken next.
    banco().executa("UPDATE IMPORTA_NFE SET INFE_import = 'S'");
    const QStringList antes[] = {tabela("IMPORTA_NFE", "INFE_IDNOTA"), tabela("IMPORTA_PRODUTOS_NFE", "INFPROD_ITEM"),
                                 tabela("IMPORTA_DUPLICATA_NFE", "IDUNFE_duplnDup"),
                                 tabela("IMPORTA_EMIT_NFE", "IENFE_CNPJ")};
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"), [](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção", JA_IMPORTADA, Button::Yes, Button::No);
        });
        // Counted after the import and before the failing save, to show that the node rows survive
        // it and the note can be saved again.
        const int nos = linhasDaTabela();
        // The item rows come after the header, the parties and the duplicatas.
        banco().executa("CREATE TRIGGER FALHA_IMPORTA_ITENS BEFORE INSERT ON IMPORTA_PRODUTOS_NFE FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
        auto* a = stock::xml_import::AbaImportacao::de(*frm);
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, "Salvar NF-e", SALVAR, Button::Yes, Button::Yes);
        // The handler is called directly, not through a click, so that the exception reaches this
        // check without having to cross Qt's event handling. The script has no entry question
        // because the save must not get that far.
        EXPECT_ANY_THROW(static_cast<stock::xml_import::LadoImportacaoXml&>(stock::ladoImportacao()).BTNsalva_Click(*a));
        r.verifyDone();
        // The trigger belongs to the database and not to this test; left behind, it would break
        // the item inserts of later tests.
        banco().executa("DROP TRIGGER FALHA_IMPORTA_ITENS");
        EXPECT_EQ(linhasDaTabela(), nos);
    });
    EXPECT_EQ(tabela("IMPORTA_NFE", "INFE_IDNOTA"), antes[0]);
    EXPECT_EQ(tabela("IMPORTA_PRODUTOS_NFE", "INFPROD_ITEM"), antes[1]);
    EXPECT_EQ(tabela("IMPORTA_DUPLICATA_NFE", "IDUNFE_duplnDup"), antes[2]);
    EXPECT_EQ(tabela("IMPORTA_EMIT_NFE", "IENFE_CNPJ"), antes[3]);
}

// "Cancelar Nota": No changes nothing; Yes deletes this terminal's node rows
// and copy only, and the item rows of linked items stay.
TEST_F(Gravacao, CancelarApagaSoDesteTerminal)
{
    ligaTodos();
    poeCopias();
    // The other terminal's row has the same note id, so a delete by id without the terminal would
    // remove it and fail the count below.
    banco().executa("INSERT INTO IMPORTA_NFE_TEMP (INFET_IdNota, INFET_NomeNo, INFET_TERMINAL) VALUES (?, 'x', ?)",
                    {CHAVE, OUTRO_TERMINAL.toUpper()});
    naTela([&] {
        poeCopiaImportacao();
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        testsupport::ScriptedInteraction r;
        r.expect(Icon::Question, "Atenção", "Deseja cancelar a importação da nota?", Button::No, Button::No);
        // The same script goes on after this No; the note's key still in its field shows that
        // nothing was cleared.
        clica("BtnCancelarnota");
        EXPECT_EQ(texto("TxtImpNumNota"), CHAVE);
        r.expect(Icon::Question, "Atenção", "Deseja cancelar a importação da nota?", Button::Yes, Button::No);
        clica("BtnCancelarnota");
        r.verifyDone();
        // The same state as after a finished save: the tab is ready for another import.
        EXPECT_EQ(estado(), (Estado {"", false, true, false, false, ""}));
    });
    EXPECT_EQ(linhasDaNota(TERMINAL).size(), 0);
    EXPECT_EQ(linhasDaNota(OUTRO_TERMINAL).size(), 1);
    EXPECT_EQ(copias(TERMINAL).second, 0);
    EXPECT_EQ(copias(OUTRO_TERMINAL).second, 1);
    // These rows were written while importing, before any save, one for each linked item; that is
    // why they exist although the header table is empty.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_IDNOTA = ?", {CHAVE}), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM IMPORTA_NFE"), 0);
}

// "Salvar e sair" closes without a question and keeps the copy; the next
// opening restores the tab: item 3 at the top, the marks' colours (a line
// confirmed blue comes back red), the buttons of an open import; a path of
// 1,200 characters is cut to 1,000.
TEST_F(Gravacao, SalvarESairEACopiaRestaurada)
{
    // Items 11002 and 11003 start without a link, so the copy will hold three kinds of line:
    // linked by an earlier note, confirmed by hand and not linked.
    vinculo(NOTA_ANTERIOR, "11001", "P1", "1", "A");
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        abreVinculo(2);
        codigo("P2");
        confirma();   // the frame moves to line 1
        // Set directly on the label, because the copy takes the path from the screen and the test
        // needs one longer than the column.
        w<QLabel>("lblNfeXml")->setText(QString(1200, 'c'));
        clica("BtnCancelar");
        abreVinculo(3);   // the copy is written again
        clica("BtnCancelar");
        // An empty script: a question on leaving would find no answer prepared for it.
        testsupport::ScriptedInteraction nada;
        clica("CMDSALVASAI");
        nada.verifyDone();
        EXPECT_FALSE(frm->isVisible());
    });
    // One copy row for each of the three items, under this terminal's name.
    EXPECT_EQ(copias(TERMINAL).second, 3);
    EXPECT_EQ(valor("SELECT MAX(LENGTH(ARQUIVO_NFE)) FROM IMPORT_XML_TEMP"), "1000");
    EXPECT_EQ(valor("SELECT MIN(TERMINAL_TEMP) FROM IMPORT_XML_TEMP"), TERMINAL);
    abreRestaurando([&] {
        EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 2);
        core::Grade* g = frm->GridImportaItens;
        // The titles plus three items; this grid has no extra row at the end.
        ASSERT_EQ(g->Rows(), 4);
        EXPECT_EQ(core::CelulaPorTitulo(g, 1, "Nº ITEM"), "3");
        EXPECT_EQ(core::CelulaPorTitulo(g, 2, "CÓD. PROD. TOVIN"), "P2");
        EXPECT_EQ(core::CelulaPorTitulo(g, 3, "CÓD. PROD. TOVIN"), "P1");
        EXPECT_EQ(texto("TxtImpNumNota"), CHAVE);
        EXPECT_EQ(texto("TxtImpCodForn"), CODIGO_FORNECEDOR);
        EXPECT_EQ(texto("LblNfeNumNota"), "26");
        EXPECT_EQ(texto("lblNfeXml"), QString(1000, 'c'));
        EXPECT_FALSE(w<QPushButton>("BtnImportaXML")->isEnabled());
        EXPECT_TRUE(w<QPushButton>("BTNsalva")->isEnabled());
        // The colour is read from the current cell, so the row and column have to be set first.
        const auto corDe = [g](int l) {
            g->setRow(l);
            g->setCol(4);
            return g->CellForeColor();
        };
        EXPECT_EQ(corDe(1), -1);        // unlinked, unmarked
        EXPECT_EQ(corDe(2), VERMELHO);  // confirmed "X"
        EXPECT_EQ(corDe(3), VERDE);     // "V"
        // Leaves by the same button again, so that the count after closing shows that restoring
        // does not use up the copy.
        clica("CMDSALVASAI");
    });
    EXPECT_EQ(copias(TERMINAL).second, 3);
}

} // namespace
