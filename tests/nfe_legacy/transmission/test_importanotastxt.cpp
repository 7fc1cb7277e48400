// The note import of the older NF-e window from NF-e TXT files: the button of
// the maintenance tab, the records and their rows, the questions and stops,
// and that an import that stops writes nothing.
#include "nfe_legacy/entry/cenarionotafisc.h"

#include "nfe/transmission/importanfetexto.h"

#include "core/cp1252.h"

#include <QRegularExpression>

#include <vector>

using namespace cenarionotafisc;
using testsupport::contendo;

namespace {

const QString CONCLUIDO = QStringLiteral("Processo Concluído !");
const QString JA_IMPORTADA = QStringLiteral("Nota ja importada, verifique");

// A note of firm 1 (11.222.333/0001-81) of series 1, number 123, to a firm
// customer, carried by a firm carrier, with one item of a new product.
QStringList notaBase()
{
    return {
        "NOTAFISCAL|1|",
        "A|2.00|NFe35260311222333000181550010000001231000001230|",
        "B|35|00000123|VENDA DE MERCADORIA|1|55|1|123|2026-03-01|2026-03-02|10:15:00|1|3550308|1|1|0|1|1|0|KORV|",
        "C|PADARIA ESTRELA LTDA|PADARIA ESTRELA|123456789012||||3|",
        "C02|11222333000181|",
        "C05|RUA DAS FLORES|100||CENTRO|3550308|SAO PAULO|SP|01001000|1058|BRASIL|1133334444|",
        "E|MERCADO BOM LTDA|987654321098||compras@mercado.test|",
        "E02|44555666000199|",
        "E05|AVENIDA CENTRAL|200||JARDIM|3509502|CAMPINAS|SP|13010000|1058|BRASIL|1922223333|",
        "H|1||",
        "I|P001|7890000000001|ARROZ N\u00BA 1|10063021||5102|UN|2.5000|10.00|25.00|7890000000001|KG|2.5000|10.00|||||1|",
        "N02|0|00|3|25.00|18.00|4.50|",
        "W|",
        "W02|25.00|4.50|0.00|0.00|25.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|25.00|",
        "X|1|",
        "X03|TRANSPORTES RAPIDOS|111222333444|RUA DO PORTO 5|SP|SANTOS|",
        "X04|55666777000188|",
        "X18|ABC1234|SP|RNTC77|",
        "X26|2|CAIXA|BOA|1|10.000|11.000|",
        "Z|ICMS 18% & FISCO|CONTRIBUINTE|",
    };
}

// The lines with the record of this start replaced (or removed when empty).
QStringList troca(QStringList l, const QString& inicio, const QString& nova)
{
    // Stops at the first match, so removing an element inside the loop never disturbs the index.
    // The start must be exact enough: "C|" with its bar finds the C record, while a bare "C" would
    // also fit C02 and C05. The list is a copy, so the caller's lines stay as they were.
    for (int i = 0; i < l.size(); ++i)
        if (l[i].startsWith(inicio)) {
            if (nova.isEmpty())
                l.removeAt(i);
            else
                l[i] = nova;
            return l;
        }
    // A start that is not found marks the test as failed but still returns the unchanged lines, so
    // the import then runs on the plain note and further failures may follow from this one.
    ADD_FAILURE() << "no line " << inicio.toStdString();
    return l;
}

// The lines with the given ones put before the first line of this start.
QStringList antes(QStringList l, const QString& inicio, const QStringList& novas)
{
    for (int i = 0; i < l.size(); ++i)
        if (l[i].startsWith(inicio)) {
            // Adding k to the position keeps the given order. Two B20j lines put before "C|"
            // (index 3) land at 3 and 4, and C moves to 5; inserting at i each time would reverse
            // them.
            for (int k = 0; k < novas.size(); ++k)
                l.insert(i + k, novas[k]);
            return l;
        }
    ADD_FAILURE() << "no line " << inicio.toStdString();
    return l;
}

// Every row of a query, its fields joined by "|".
QStringList linhas(const QString& sql, const QVariantList& v = {})
{
    // One text per row lets a whole result be compared with a list in one check, which also
    // catches surplus rows. An empty field still leaves its bar: a customer with a CPF and no CNPJ
    // reads "1|123.456.789-09|". Without ORDER BY the row order is up to the database, so queries
    // expecting several rows sort them unless the rows are alike.
    QStringList l;
    core::Registros r = cx().consulta(sql, v);
    for (; !r.eof(); r.proximo()) {
        QStringList c;
        for (int k = 0; k < r.colunas(); ++k)
            c << r.texto(k);
        l << c.join('|');
    }
    return l;
}

// A table name cannot be a bound parameter, so it is joined to the text; the callers pass literals
// from this file.
int conta(const char* tabela) { return valor(QString("SELECT COUNT(*) FROM ") + tabela).toInt(); }

struct ImportaTxt : NotaFisc {
    ImportaTxt()
    {
        // The exact row lists and zero counts below need these tables empty before each test, and
        // GoogleTest builds a new fixture for each one.
        for (const char* t : {"CUPOM_NFE", "ITEM_NFE", "PRODUTOS_TRIBUTACAO", "TRANSPORTADORA",
                              "TRANSPORTADORA_VEICULOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // The CNPJ is that of the C02 record, but masked, so the import must find this firm rather
        // than register another. The lower-case name and the short IE differ from the file's,
        // which makes an overwritten firm visible.
        firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
        QDir().mkpath(amb.pastaPrograma());
    }
    QString arquivo(const QStringList& l, const QString& nome = "nota.txt", const char* fim = "\r\n")
    {
        // The separator also closes the last line, so the Z record ends with a line break. The
        // bytes are UTF-8; a test of another encoding has to go through arquivoBytes.
        return arquivoBytes(l.join(QString::fromLatin1(fim)).toUtf8() + fim, nome);
    }
    QString arquivoBytes(const QByteArray& bytes, const QString& nome = "nota.txt")
    {
        // The same name overwrites the earlier file, so a test that needs several files at once
        // gives each its own name. The QFile is closed when it goes out of scope on return, which
        // puts the bytes on disk before the import opens the path.
        const QString caminho = amb.raiz() + "/" + nome;
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
    void numeracaoPropria(bool ligada)
    {
        // The switch is the mere presence of the marker: turning it on creates an empty file,
        // turning it off removes it. The program folder must exist first, which the constructor
        // sees to. A failed ASSERT leaves just this helper, and the test goes on.
        const QString marcador = QDir(amb.pastaPrograma()).filePath(nfe::transmission::MarcadorNumeracaoPropria);
        if (ligada) {
            QFile f(marcador);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            QFile::remove(marcador);
        }
    }
    // Presses "IMPORTAÇÃO DE NOTAS" on the maintenance tab, the file chooser
    // answered with the path; roteiro holds what follows.
    void importa(ScriptedInteraction& roteiro, const std::optional<QString>& caminho,
                 const std::function<void(ScriptedInteraction&)>& passos = {})
    {
        // A widget counts as visible only when its parents are shown too, so the tab is chosen
        // before the button is checked.
        aba(1);
        auto* botao = w<QPushButton>("cmdimport");
        ASSERT_NE(botao, nullptr);
        ASSERT_TRUE(botao->isVisible());
        EXPECT_EQ(botao->text(), QStringLiteral("IMPORTAÇÃO DE NOTAS"));
        // The answers are queued before the click because the click runs the import to its end,
        // dialogs included. The chooser comes first and the boxes of passos after it, in the order
        // they are expected. A path of nullopt stands for a chooser closed without a file.
        roteiro.expectFile(caminho);
        if (passos)
            passos(roteiro);
        QTest::mouseClick(botao, Qt::LeftButton);
    }
    // The window opened, the file imported with the steps scripted by passos.
    void importaNaJanela(const std::optional<QString>& caminho,
                         const std::function<void(ScriptedInteraction&)>& passos,
                         const std::function<void(FrmNotaFisc&)>& depois = {})
    {
        // Two scripts are kept apart: the outer one covers opening and closing the window, the
        // inner one the import. A box that appears at the wrong stage therefore cannot use up an
        // answer meant for the other.
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            ScriptedInteraction r;
            importa(r, caminho, passos);
            r.verifyDone();
            // Runs while the window is still open and after the import's script is used up, so it
            // can look at the grid and boxes as the import left them.
            if (depois)
                depois(form);
        }));
        roteiro.verifyDone();
    }
    void importaConcluida(const QString& caminho)
    {
        // The box is the single one scripted, so a test that uses this also states that the import
        // gave no warning or question on the way.
        importaNaJanela(caminho, [](ScriptedInteraction& r) { r.expect(Icon::Information, qualquerTitulo(), CONCLUIDO, Button::Ok); });
    }
    // Static, so that lambdas which do not capture the fixture can call it. The title asked for is
    // the program's own, not just any title.
    static testsupport::Esperado qualquerTitulo() { return platform::programTitle(); }
    // Nothing of a note was written.
    void nadaGravado()
    {
        // Fits tests that add no rows of their own to these tables; the one firm is the
        // constructor's. Tests that prepare carriers, notes or customers count their tables
        // themselves.
        for (const char* t : {"NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CUPOM_NFE", "PRODUTOS", "PRODUTOS_TRIBUTACAO",
                              "CLIENTES", "TRANSPORTADORA", "TRANSPORTADORA_VEICULOS"})
            EXPECT_EQ(conta(t), 0) << t;
        EXPECT_EQ(conta("EMPRESAS"), 1);
    }
};

TEST_F(ImportaTxt, NotaCompletaComSeusCadastrosEListasAtualizadas)
{
    // Coupon records belong between B and C, so they are put before C. The two coupons differ in
    // both the register number and the coupon number, which shows that each row gets its own
    // values.
    importaNaJanela(arquivo(antes(notaBase(), "C|", {"B20j|2D|1|4455|", "B20j|2D|2|4456|"})),
                    [](ScriptedInteraction& r) { r.expect(Icon::Information, qualquerTitulo(), CONCLUIDO, Button::Ok); },
                    [&](FrmNotaFisc& form) {
                        // The lists of the emitter chosen on the window, refreshed.
                        QStringList codigos;
                        // Row 0 is the header, and the last row is left out because the grid has
                        // one row beyond the notes: with no note Rows() is 2. One note gives 3, so
                        // the loop reads row 1 alone. The code is the series in three digits and
                        // the number in nine: 1 and 123 give 001000000123.
                        for (int l = 1; l < form.gridNotas->Rows() - 1; ++l)
                            codigos << form.gridNotas->TextMatrix(l, 1);
                        EXPECT_EQ(codigos, QStringList {"001000000123"});
                    });
    // Codes come back as code and wording (payment 1 as "1-À Prazo"), and dates turn from
    // 2026-03-01 to 01/03/2026. In the additional information "%" becomes "PORCENTO" and "&" is
    // dropped, which leaves the two spaces that stood around it: "ICMS 18PORCENTO  FISCO". The
    // weights keep the file's text, 10.000 and 11.000.
    EXPECT_EQ(linhas("SELECT NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_NATUOPER, NFE_FORMAPAG, NFE_DTEMISS, "
                     "NFE_DTSAIDAENTRADA, NFE_HORASAIDAENTRADA, NFE_TIPODOC, NFE_MUNICIPIO, NFE_UF, NFE_DESTTIPODOC, "
                     "NFE_DESTTIPO, NFE_DESTINATARIO, NFE_TOTALNOTA, NFE_TOTALPRODUTOS, NFE_FORMAEMISS, "
                     "NFE_FINALIDADEEMISS, NFE_SITUACAO, NFE_STATUS, NFE_MODFRETE, NFE_TRANS, NFE_placa, NFE_uf_placa, "
                     "NFE_QTD, NFE_ESPECIE, NFE_MARCA, NFE_NUMEROITENS, NFE_PESOLIQUIDO, NFE_PESOBRUTO, NFE_INFOADD "
                     "FROM NOTA_FISCAL_ELETRONICA"),
              QStringList {"1|1|123|VENDA DE MERCADORIA|1-À Prazo|01/03/2026|02/03/2026|10:15:00|1-Saida|3550308|SP|"
                           "CNPJ|C|1|25|25|1 - Normal|1-NF-e Normal|FALTA SALVAR|N|1 - Por conta do Dest.|1|ABC1234|SP|"
                           "2|CAIXA|BOA|1|10.000|11.000|ICMS 18PORCENTO  FISCO"});
    // The firm is kept as stored; the customer and the carrier are registered.
    EXPECT_EQ(linhas("SELECT EMP_COD, EMP_NOM FROM EMPRESAS"), QStringList {"1|padaria estrela"});
    // The file has bare digits and the table masked ones: 1922223333 becomes (19)2222-3333 and
    // 13010000 becomes 13.010.000. Street and number are joined with a space on both sides of the
    // comma, unlike the address of a newly registered firm. The one name of the E record fills
    // both name columns.
    EXPECT_EQ(linhas("SELECT CLICOD, CLIRAZ, CLINOM, CLIIE, CLIEMAIL, CLICNPJ, CLICPF, CLIEND, CLIBAI, CLICID, CLIUF, "
                     "CLICEP, CLITEL, CLIDTCAD, CLISTATUS FROM CLIENTES"),
              QStringList {"1|MERCADO BOM LTDA|MERCADO BOM LTDA|987.654.321.098|compras@mercado.test|44.555.666/0001-99||"
                           "AVENIDA CENTRAL , 200|JARDIM|CAMPINAS|SP|13.010.000|(19)2222-3333|2026-03-02|A"});
    // The document is masked but the IE stays as bare digits, unlike the customer's. The file
    // brings no telephone for a carrier, and what is stored then is the empty mask, not an empty
    // text.
    EXPECT_EQ(linhas("SELECT trans_cod, trans_razao, trans_ie, trans_end, trans_uf, trans_cid, trans_numdoc, trans_tel, "
                     "trans_status FROM TRANSPORTADORA"),
              QStringList {"1|TRANSPORTES RAPIDOS|111222333444|RUA DO PORTO 5|SP|SANTOS|55.666.777/0001-88|"
                           "(__)____-____|A"});
    EXPECT_EQ(linhas("SELECT veic_trans, veic_placa, veic_uf, veic_rntc, veic_status FROM TRANSPORTADORA_VEICULOS"),
              QStringList {"1|ABC1234|SP|RNTC77|A"});
    // The register number is padded to three digits, 1 to "001", and the coupon is tied to its
    // note by the same twelve-digit code that the items use.
    EXPECT_EQ(linhas("SELECT NFE_CODIGO, NFE_EMI, CUP_MODELO, CUP_NUMECF, CUP_CODIGO FROM CUPOM_NFE ORDER BY CUP_CODIGO"),
              (QStringList {"001000000123|1|2D|001|4455", "001000000123|1|2D|002|4456"}));
    EXPECT_EQ(linhas("SELECT PROD_CODIGO, PROD_EAN, PROD_NOME, PROD_NCM, PROD_CFOP, PROD_PRECOVENDA, PROD_UNIDADE, "
                     "PROD_UTIL_NOTA, PROD_FORNECEDORES FROM PRODUTOS"),
              QStringList {"P001|7890000000001|ARROZ N 1|10063021|5102|10|KG|S|1"});
    // The two CFOP columns are a pair derived from the one in the file: 5102 gives 5102 and 6102.
    // The regime comes from the C record, where 3 reads "Tributação normal", and the wording of
    // the CST from its code 00.
    EXPECT_EQ(linhas("SELECT COD_PROD, COD_EMP, PROD_CFOP, PROD_CFOPFORA, PROD_REGIME, PROD_CST, PROD_MODALIDADE_ICMS, "
                     "PROD_BC_ICMS, PROD_ALIQUOTA_ICMS, PROD_VALOR_ICMS FROM PRODUTOS_TRIBUTACAO"),
              QStringList {"P001|1|5102|6102|Tributação normal|00 - Tributada integralmente|Valor da Operação|25|18|4,5"});
    // Quantity, unit price and total have two decimals and a comma here ("2,50"), while the tax
    // values come back without trailing zeros ("4,5"). An expected value has to follow the form of
    // its own column.
    EXPECT_EQ(linhas("SELECT ITEMNFE_COD, ITEMNFE_PRODCOD, ITEMNFE_DESCRICAO, ITEMNFE_ITEM, ITEMNFE_EMI, ITEMNFE_NCM, "
                     "ITEMNFE_CFOP, ITEMNFE_CFOPFORA, ITEMNFE_QTD, ITEMNFE_PRODVALUNI, ITEMNFE_PRODVALTOT, ITEMNFE_TIPO, "
                     "ITEMNFE_CST, ITEMNFE_MODALIDADE_ICMS, ITEMNFE_BC_ICMS, ITEMNFE_ALIQUOTA_ICMS, ITEMNFE_VALOR_ICMS "
                     "FROM ITEM_NFE"),
              QStringList {"001000000123|P001|ARROZ N\u00BA 1|1|1|10063021|5102|6102|2,50|10,00|25,00|IMPORT|"
                           "00 - Tributada integralmente|Valor da Operação|25|18|4,5"});
}

TEST_F(ImportaTxt, NotaJaPresenteNaoGravaNada)
{
    // Same firm, series and number as the file, and the marker of own numbering is not set, so the
    // number 123 of the file collides. The coupon line is there to show that a refused note leaves
    // no coupon row behind.
    nota(1, 1, 123);
    const QString caminho = arquivo(antes(notaBase(), "C|", {"B20j|2D|1|4455|"}));
    importaNaJanela(caminho, [](ScriptedInteraction& r) {
        r.expect(Icon::Critical, QStringLiteral("Atenção"), JA_IMPORTADA, Button::Ok);
    });
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 1);
    EXPECT_EQ(conta("CUPOM_NFE"), 0) << "no coupon row left with NFE_EMI 1";
    EXPECT_EQ(conta("CLIENTES"), 0);
    EXPECT_EQ(conta("ITEM_NFE"), 0);
    EXPECT_EQ(conta("PRODUTOS"), 0);
}

TEST_F(ImportaTxt, NumeracaoPropriaNumeraASeguinteEOCupomConhecidoPergunta)
{
    // With the marker the number in the file is not used: after the stored 500 the note becomes
    // 501, and its coupon and item carry 001000000501. This is also what lets the same file be
    // imported more than once.
    numeracaoPropria(true);
    nota(1, 1, 500);
    const QString caminho = arquivo(antes(notaBase(), "C|", {"B20j|2D|1|4455|"}));
    importaConcluida(caminho);
    EXPECT_EQ(linhas("SELECT NFE_NUMERO FROM NOTA_FISCAL_ELETRONICA ORDER BY NFE_NUMERO"), (QStringList {"500", "501"}));
    EXPECT_EQ(linhas("SELECT NFE_CODIGO, NFE_EMI, CUP_CODIGO FROM CUPOM_NFE"), QStringList {"001000000501|1|4455"});

    const auto cupomConhecido = [&](Button resposta) {
        // The answer is captured by value because the returned lambda runs after this one has
        // ended. The completion box is scripted for Yes alone; after No the import must end
        // without another box.
        return [resposta](ScriptedInteraction& r) {
            r.expect(Icon::Question, QStringLiteral("ATENÇÃO"), QStringLiteral("CUPOM JA LANÇADO, DESEJA CONTINUAR ?"),
                     resposta, Button::No);
            if (resposta == Button::Yes)
                r.expect(Icon::Information, qualquerTitulo(), CONCLUIDO, Button::Ok);
        };
    };
    // Declined: nothing more, the coupon shown in the coupon box.
    importaNaJanela(caminho, cupomConhecido(Button::No),
                    [&](FrmNotaFisc&) { EXPECT_EQ(texto("TXTCUPOMPES"), "4455"); });
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 2);
    EXPECT_EQ(conta("CUPOM_NFE"), 1);
    EXPECT_EQ(conta("ITEM_NFE"), 1);
    // Continued: the next number, the coupon written for it too.
    importaNaJanela(caminho, cupomConhecido(Button::Yes));
    // The number is 502 and not 503, so the declined import in between used up none. Coupon 4455
    // now has two rows, one per note, since the answer Yes allows it again under another note.
    EXPECT_EQ(linhas("SELECT NFE_NUMERO FROM NOTA_FISCAL_ELETRONICA ORDER BY NFE_NUMERO"),
              (QStringList {"500", "501", "502"}));
    EXPECT_EQ(linhas("SELECT NFE_CODIGO FROM CUPOM_NFE ORDER BY NFE_CODIGO"),
              (QStringList {"001000000501", "001000000502"}));
    EXPECT_EQ(linhas("SELECT ITEMNFE_COD FROM ITEM_NFE ORDER BY ITEMNFE_COD"),
              (QStringList {"001000000501", "001000000502"}));
    EXPECT_EQ(conta("PRODUTOS"), 1);
    EXPECT_EQ(conta("CLIENTES"), 1) << "the customer found again";
}

TEST_F(ImportaTxt, CupomRepetidoNaNotaComNumeroDoArquivoAvisaEGravaUmaVez)
{
    // The row with code 000 stands for a coupon entered on a note that has no number yet. It holds
    // 4456, one of the coupons of the file, so the import meets it as already present.
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, NFE_EMI, CUP_MODELO, CUP_NUMECF, CUP_CODIGO) "
                 "VALUES ('000', '1', '2D', '001', '4456')");
    importaNaJanela(arquivo(antes(notaBase(), "C|", {"B20j|2D|1|4455|", "B20j|2D|1|4455|", "B20j|2D|1|4456|"})),
                    [](ScriptedInteraction& r) {
                        // The first 4455 is written, the second brings this one warning and is
                        // passed over, and 4456 brings none although a row of it existed. The
                        // warning does not stop the import, so the completion box follows. Two
                        // rows remain, both with the note's code.
                        r.expect(Icon::None, qualquerTitulo(), QStringLiteral("CUPOM '4455' JÁ LANÇADO!"), Button::Ok);
                        r.expect(Icon::Information, qualquerTitulo(), CONCLUIDO, Button::Ok);
                    });
    // The provisional note's row of coupon 4456 is replaced by the note's.
    EXPECT_EQ(linhas("SELECT NFE_CODIGO, NFE_EMI, CUP_CODIGO FROM CUPOM_NFE ORDER BY CUP_CODIGO"),
              (QStringList {"001000000123|1|4455", "001000000123|1|4456"}));
}

struct CasoDestinatario {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores; GoogleTest accepts nothing else there.
    const char* nome;
    const char* registro;       // the E02 or E03 line
    const char* coluna;         // where the customer is found
    const char* documento;      // as stored
    const char* tipo;           // NFE_DESTTIPODOC
};
class DestinatarioTxt : public ImportaTxt, public testing::WithParamInterface<CasoDestinatario> {};

TEST_P(DestinatarioTxt, EncontradoPeloDocumentoMascaradoEGuardadoComoEsta)
{
    const CasoDestinatario& c = GetParam();
    // The column name goes into the text and the document is bound as a value. Code 41 is chosen
    // well away from 1, the code a first new customer gets, so a note with 41 proves that this row
    // was found. The file has bare digits, so the match works only after masking them.
    cx().executa(QString("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, %1) VALUES (41, 'JA CADASTRADO', 'JA', ?)")
                     .arg(c.coluna),
                 {QString::fromLatin1(c.documento)});
    importaConcluida(arquivo(troca(notaBase(), "E02", c.registro)));
    EXPECT_EQ(linhas("SELECT NFE_DESTINATARIO, NFE_DESTTIPODOC, NFE_DESTTIPO FROM NOTA_FISCAL_ELETRONICA"),
              QStringList {QString("41|%1|C").arg(c.tipo)});
    // The name is still the stored one, though the E record says MERCADO BOM LTDA: an existing
    // customer is used, not updated.
    EXPECT_EQ(linhas("SELECT CLICOD, CLINOM FROM CLIENTES"), QStringList {"41|JA CADASTRADO"});
}

INSTANTIATE_TEST_SUITE_P(Casos, DestinatarioTxt,
                         testing::Values(CasoDestinatario {"cnpj", "E02|44555666000199|", "CLICNPJ",
                                                           "44.555.666/0001-99", "CNPJ"},
                                         CasoDestinatario {"cpf", "E03|12345678909|", "CLICPF", "123.456.789-09",
                                                           "CPF"}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ImportaTxt, NovoDestinatarioCpfUmaSoVezEmDuasImportacoes)
{
    // Needed for the second import of the same file; with the file's number it would stop at the
    // note already present. Both notes must then point to customer 1.
    numeracaoPropria(true);
    const QString caminho = arquivo(troca(notaBase(), "E02", "E03|12345678909|"));
    importaConcluida(caminho);
    importaConcluida(caminho);
    EXPECT_EQ(linhas("SELECT CLICOD, CLICPF, CLICNPJ FROM CLIENTES"), QStringList {"1|123.456.789-09|"});
    EXPECT_EQ(linhas("SELECT NFE_DESTINATARIO, NFE_DESTTIPODOC FROM NOTA_FISCAL_ELETRONICA"),
              (QStringList {"1|CPF", "1|CPF"}));
}

TEST_F(ImportaTxt, EmitenteETransportadoraExistentesFicamComoEstao)
{
    cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc, trans_tel) "
                 "VALUES ('9', 'TRANSP ANTIGA', '55.666.777/0001-88', '(11)1111-1111')");
    cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_placa, veic_uf, veic_rntc, veic_status) "
                 "VALUES ('9', 'ABC1234', 'SP', 'VELHO', 'I')");
    importaConcluida(arquivo(notaBase()));
    EXPECT_EQ(linhas("SELECT trans_cod, trans_razao, trans_tel FROM TRANSPORTADORA"),
              QStringList {"9|TRANSP ANTIGA|(11)1111-1111"});
    EXPECT_EQ(linhas("SELECT veic_trans, veic_rntc, veic_status FROM TRANSPORTADORA_VEICULOS"),
              QStringList {"9|RNTC77|A"});
    EXPECT_EQ(valor("SELECT NFE_TRANS FROM NOTA_FISCAL_ELETRONICA"), "9");
    EXPECT_EQ(linhas("SELECT EMP_COD, EMP_NOM, EMP_IE FROM EMPRESAS"), QStringList {"1|padaria estrela|123456"});
}

TEST_F(ImportaTxt, EmitenteNovoCadastradoComOProximoCodigo)
{
    // Only firm 4 is left, with another CNPJ, so the emitter of the file is unknown. The new code
    // is 5, one above the highest; a code taken from the number of rows would be 2. Both name
    // columns get the full name, not the shorter one of the C record.
    cx().executa("DELETE FROM EMPRESAS");
    firma({4, "outra", "99.888.777/0001-66"});
    importaConcluida(arquivo(notaBase()));
    EXPECT_EQ(linhas("SELECT EMP_COD, EMP_RSOC, EMP_NOM, EMP_IE, EMP_CNPJ, EMP_END, EMP_BAI, EMP_CID, EMP_UF, EMP_CEP, "
                     "EMP_TEL1, LEFT(EMP_DTCAD, 10), EMP_REGIME FROM EMPRESAS WHERE EMP_COD = 5"),
              QStringList {"5|PADARIA ESTRELA LTDA|PADARIA ESTRELA LTDA|123.456.789.012|11.222.333/0001-81|"
                           "RUA DAS FLORES, 100|CENTRO|SAO PAULO|SP|01.001.000|(11)3333-4444|2026-03-02|3"});
    // The new code must reach the rows written after the firm: the note itself and the product's
    // taxation, which is kept per firm.
    EXPECT_EQ(valor("SELECT NFE_EMITENTE FROM NOTA_FISCAL_ELETRONICA"), "5");
    EXPECT_EQ(valor("SELECT COD_EMP FROM PRODUTOS_TRIBUTACAO"), "5");
}

// Small changes of the base note and what the header or the item keeps of them
// (a column the file gives no value keeps the table's default).
struct CasoCampo {
    const char* nome;
    const char* inicio;     // the line replaced
    const char* linha;
    // Has to give exactly one row. Joining ITEM_NFE and PRODUTOS_TRIBUTACAO without a condition
    // works because the base note leaves one row in each; a case with two items would multiply
    // them. COALESCE with 'NULO' tells a null from an empty text.
    const char* consulta;
    const char* esperado;
};
class CampoTxt : public ImportaTxt, public testing::WithParamInterface<CasoCampo> {};

TEST_P(CampoTxt, GravaComoOArquivoDiz)
{
    const CasoCampo& c = GetParam();
    // The new line need not be of the replaced kind: an N02 may become N10c, N06 or N10g, which
    // tests another tax group in the same place. The texts are UTF-8 char literals, hence
    // fromUtf8.
    importaConcluida(arquivo(troca(notaBase(), c.inicio, QString::fromUtf8(c.linha))));
    EXPECT_EQ(linhas(QString::fromUtf8(c.consulta)), QStringList {QString::fromUtf8(c.esperado)});
}

// The amounts are chosen to show their source. Both totals come from field 6 of W02, 1234.56, not
// from the final 1300.00. The item total is computed, not read: 1234.5678 x 1000.00 gives
// 1.234.567,80 from the unrounded quantity, though the stored quantity is 1.234,57 and the file
// says 20.00. CFOP 6102 is turned into the pair 5102 and 6102, 1102 into 1102 and 2102, and 7102
// leaves the columns empty. Unknown payment and freight codes give an empty text, but CST 61 and
// regime 2 are kept as read.
INSTANTIATE_TEST_SUITE_P(
    Casos, CampoTxt,
    testing::Values(
        CasoCampo {"total_vazio", "W02", "W02|25.00|4.50|0.00|0.00||0.00|",
                   "SELECT NFE_TOTALNOTA, NFE_TOTALPRODUTOS FROM NOTA_FISCAL_ELETRONICA", "0|0"},
        CasoCampo {"total_e_produtos_nao_vnf", "W02", "W02|0|0|0|0|1234.56|0|0|0|0|0|0|0|0|1300.00|",
                   "SELECT NFE_TOTALNOTA, NFE_TOTALPRODUTOS FROM NOTA_FISCAL_ELETRONICA", "1234,56|1234,56"},
        CasoCampo {"indpag_desconhecido", "B|",
                   "B|35|00000123|VENDA|7|55|1|123|2026-03-01|2026-03-02|10:15:00|0|",
                   "SELECT NFE_FORMAPAG, NFE_TIPODOC FROM NOTA_FISCAL_ELETRONICA", "|0-Entrada"},
        CasoCampo {"venda_cupom", "B|",
                   "B|35|00000123|VENDA CUPOM FISCAL|0|55|1|123|2026-03-01|||1|",
                   "SELECT NFE_NATUOPER, NFE_FORMAPAG, COALESCE(NFE_DTSAIDAENTRADA, 'NULO') FROM NOTA_FISCAL_ELETRONICA",
                   "Lançamento efetuado em complemento ao ECF FISCAL|0-À Vista|0000-00-00"},
        CasoCampo {"modfrete_desconhecido", "X|", "X|5|",
                   "SELECT NFE_MODFRETE FROM NOTA_FISCAL_ELETRONICA", ""},
        CasoCampo {"sem_frete", "X|", "X|9|", "SELECT NFE_MODFRETE FROM NOTA_FISCAL_ELETRONICA", "9 - Sem Frete"},
        CasoCampo {"emitente_por_cpf_c02a", "C02", "C02a|11222333000181|",
                   "SELECT NFE_EMITENTE FROM NOTA_FISCAL_ELETRONICA", "1"},
        CasoCampo {"cst_61_como_lido", "N02", "N02|0|61|3|25.00|18.00|4.50|",
                   "SELECT ITEMNFE_CST FROM ITEM_NFE", "61"},
        CasoCampo {"vbc_vazio_e_modbc_vazio", "N02", "N02|0|00||||4.50|",
                   "SELECT ITEMNFE_MODALIDADE_ICMS, ITEMNFE_BC_ICMS, ITEMNFE_ALIQUOTA_ICMS, PROD_MODALIDADE_ICMS, "
                   "PROD_BC_ICMS FROM ITEM_NFE, PRODUTOS_TRIBUTACAO",
                   "|0|0||0"},
        CasoCampo {"cfop_6102", "I|",
                   "I|P001|789|ARROZ|10063021||6102|UN|2|10.00|20.00|789|UN|",
                   "SELECT ITEMNFE_CFOP, ITEMNFE_CFOPFORA, PROD_CFOP, PROD_CFOPFORA FROM ITEM_NFE, PRODUTOS_TRIBUTACAO",
                   "5102|6102|5102|6102"},
        CasoCampo {"cfop_7102", "I|",
                   "I|P001|789|ARROZ|10063021||7102|UN|2|10.00|20.00|789|UN|",
                   "SELECT COALESCE(ITEMNFE_CFOP, 'NULO'), COALESCE(ITEMNFE_CFOPFORA, 'NULO'), "
                   "COALESCE(PROD_CFOP, 'NULO') FROM ITEM_NFE, PRODUTOS_TRIBUTACAO",
                   "||"},
        CasoCampo {"quantidade_arredondada_e_milhares", "I|",
                   "I|P001|789|ARROZ|10063021||1102|UN|1234.5678|1000.00|20.00|789|UN|",
                   "SELECT ITEMNFE_QTD, ITEMNFE_PRODVALUNI, ITEMNFE_PRODVALTOT, ITEMNFE_CFOP, ITEMNFE_CFOPFORA "
                   "FROM ITEM_NFE",
                   "1.234,57|1.000,00|1.234.567,80|1102|2102"},
        CasoCampo {"simples_nacional_n10c", "N02", "N10c|0|101|2.50|0.63|",
                   "SELECT ITEMNFE_CST, ITEMNFE_ALIQUOTA_APLICAVEL, ITEMNFE_CREDITO_ICMS, PROD_REGIME, PROD_CST, "
                   "PROD_CREDITO_ICMS FROM ITEM_NFE, PRODUTOS_TRIBUTACAO",
                   "101 - Tributada com permissão de crédito|2,5|0,63|Tributação normal|"
                   "101 - Tributada com permissão de crédito|0,63"},
        CasoCampo {"isenta_com_motivo", "N02", "N06|0|40|12.00|7|",
                   "SELECT ITEMNFE_CST, ITEMNFE_VALOR_ICMS, ITEMNFE_MOTIVO FROM ITEM_NFE", "40 - Isenta|12|7 - SUFRAMA"},
        CasoCampo {"st_n10_modalidades", "N02", "N10|0|90|4|25.00|10|18.00|4.50|1|40|0|35.00|18|1.80|",
                   "SELECT ITEMNFE_CST, ITEMNFE_MODALIDADE_ICMS, ITEMNFE_REDUCAO_BC_ICMS, ITEMNFE_MODALIDADE_ICMS_ST, "
                   "ITEMNFE_MARGEM_VALOR_ADIC, ITEMNFE_BC_ICMS_ST, ITEMNFE_VALOR_ICMS_ST FROM ITEM_NFE",
                   "90 - Outras|4|10|Lista Negativa(valor)|40|35|1,8"},
        CasoCampo {"n10g_campo_4_nao_lido", "N02", "N10g|0|41|99|20.00|3.60|",
                   "SELECT ITEMNFE_BC_ICMS_ST_RETIDO, ITEMNFE_ICMS_ST_RETIDO, COALESCE(ITEMNFE_BC_ICMS, 'NULO') "
                   "FROM ITEM_NFE",
                   "20|3,6|0.000"},
        CasoCampo {"regime_simples", "C|", "C|PADARIA ESTRELA LTDA|PADARIA|123456789012||||1|",
                   "SELECT PROD_REGIME FROM PRODUTOS_TRIBUTACAO", "Simples Nacional"},
        CasoCampo {"regime_como_lido", "C|", "C|PADARIA ESTRELA LTDA|PADARIA|123456789012||||2|",
                   "SELECT PROD_REGIME FROM PRODUTOS_TRIBUTACAO", "2"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ImportaTxt, ProdutoExistenteIntactoEProdutoNovoDeDoisItensUmaVez)
{
    // The stored price, name and CFOP all differ from those of the file, so any update of the
    // product would show. The taxation row for firm 1 is there for the same reason.
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_CFOP) "
                 "VALUES ('P001', 'ARROZ DA CASA', 7.5, '5405')");
    cx().executa("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, COD_EMP, PROD_CST) VALUES ('P001', '1', '60 - Cobrado')");
    QStringList l = notaBase();
    // Items 2 and 3 share the code P002 but differ in name, unit, CFOP and tax. The product and
    // its taxation must come from the first of them: FEIJAO, SC, 5102 and base 8, not 27. Each
    // item row still keeps its own description and CST.
    l = antes(l, "W|",
              {"H|2||", "I|P002|789|FEIJAO|07133319||5102|UN|1|8.00|8.00|789|SC|", "N02|0|00|3|8.00|18.00|1.44|",
               "H|3||", "I|P002|790|FEIJAO OUTRO|07133319||6102|UN|3|9.00|27.00|790|KG|", "N04|0|20|3|10.00|27.00|18.00|4.86|"});
    importaConcluida(arquivo(l));
    EXPECT_EQ(linhas("SELECT PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_CFOP, PROD_UNIDADE FROM PRODUTOS "
                     "ORDER BY PROD_CODIGO"),
              (QStringList {"P001|ARROZ DA CASA|7,5|5405|", "P002|FEIJAO|8|5102|SC"}));
    EXPECT_EQ(linhas("SELECT COD_PROD, PROD_CST, PROD_BC_ICMS FROM PRODUTOS_TRIBUTACAO ORDER BY COD_PROD"),
              (QStringList {"P001|60 - Cobrado|0", "P002|00 - Tributada integralmente|8"}));
    EXPECT_EQ(linhas("SELECT ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_DESCRICAO, ITEMNFE_CST, ITEMNFE_REDUCAO_BC_ICMS "
                     "FROM ITEM_NFE ORDER BY ITEMNFE_ITEM"),
              (QStringList {QStringLiteral(u"1|P001|ARROZ N\u00BA 1|00 - Tributada integralmente|0"),
                            "2|P002|FEIJAO|00 - Tributada integralmente|0",
                            "3|P002|FEIJAO OUTRO|20 - Com redução da base de cálculo|10"}));
}

TEST_F(ImportaTxt, ItemRepetidoAvisaEFicaDeFora)
{
    // The second item has the number 1 again but another product, so it is the item number that
    // makes it a repeat. It must go in before W, after the first item is complete.
    QStringList l = antes(notaBase(), "W|", {"H|1||", "I|P009|789|OUTRO|1||5102|UN|1|1.00|1.00|789|UN|",
                                             "N02|0|00|3|1.00|18.00|0.18|"});
    importaNaJanela(arquivo(l), [](ScriptedInteraction& r) {
        r.expect(Icon::None, qualquerTitulo(),
                 QStringLiteral("ITEM DA NFE JA LANÇADO, NFE NÃO PODE SER IMPORTADO NOVAMENTE"), Button::Ok);
        r.expect(Icon::Information, qualquerTitulo(), CONCLUIDO, Button::Ok);
    });
    // The refused item takes its product with it: P009 is not registered, while the note and its
    // first item are kept.
    EXPECT_EQ(linhas("SELECT ITEMNFE_ITEM, ITEMNFE_PRODCOD FROM ITEM_NFE"), QStringList {"1|P001"});
    EXPECT_EQ(linhas("SELECT PROD_CODIGO FROM PRODUTOS"), QStringList {"P001"});
}

TEST_F(ImportaTxt, N02DeSeisCamposDeixaOItemDeFora)
{
    // The last bar only closes the sixth field, so the ICMS value, the seventh in the base note,
    // is missing. The item and its new product are then left out without a message; the completion
    // box is the only one scripted.
    QStringList l = antes(notaBase(), "W|", {"H|2||", "I|P002|789|FEIJAO|1||5102|UN|1|8.00|8.00|789|UN|",
                                             "N02|0|00|3|8.00|18.00|"});
    importaConcluida(arquivo(l));
    EXPECT_EQ(linhas("SELECT ITEMNFE_ITEM FROM ITEM_NFE"), QStringList {"1"});
    EXPECT_EQ(linhas("SELECT PROD_CODIGO FROM PRODUTOS"), QStringList {"P001"});
}

// Files that stop the import: the message, and nothing written.
struct CasoParada {
    const char* nome;
    // A function rather than a ready list, so that the lines are built while the test runs. A
    // start that troca or antes cannot find is then reported in the case concerned, not during the
    // registration of the tests.
    std::function<QStringList()> linhas;
    Icon icone;            // None with an empty text: no message at all
    const char16_t* texto;
    bool parcial = false;   // the text starts so (the rest is the refusal's own words)
};
class ParadaTxt : public ImportaTxt, public testing::WithParamInterface<CasoParada> {};

TEST_P(ParadaTxt, NadaGravado)
{
    const CasoParada& c = GetParam();
    // An empty text adds no box to the script, for the import that ends silently. A partial text
    // is compared by containment, for messages whose ending is not fixed here; the others must
    // match in full.
    importaNaJanela(arquivo(c.linhas()), [&](ScriptedInteraction& r) {
        if (c.parcial)
            r.expect(c.icone, qualquerTitulo(), contendo(c.texto), Button::Ok);
        else if (*c.texto)
            r.expect(c.icone, qualquerTitulo(), QString::fromUtf16(c.texto), Button::Ok);
    });
    nadaGravado();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ParadaTxt,
    testing::Values(
        CasoParada {"linha_vazia_no_meio",
                    [] { return antes(notaBase(), "W|", {""}); }, Icon::None, u""},
        CasoParada {"z_sem_o_ultimo_separador",
                    [] { return troca(notaBase(), "Z|", "Z|ICMS 18% & FISCO"); }, Icon::Critical,
                    u"Nota não importada: o arquivo não tem o registro de fechamento (Z). Nada foi gravado."},
        CasoParada {"sem_emitente",
                    [] { return troca(notaBase(), "C05", ""); }, Icon::Critical,
                    u"Nota não importada: o arquivo não tem o endereço do emitente (registro C05). Nada foi gravado."},
        CasoParada {"segundo_registro_b",
                    [] { return antes(notaBase(), "W|", {"B|35|1|VENDA|0|55|1|124|2026-03-01||||"}); },
                    Icon::Critical,
                    u"Nota não importada: o arquivo tem mais de uma nota (outro registro B na linha 13); importe uma "
                    u"nota por arquivo. Nada foi gravado."},
        CasoParada {"tpnf_nao_numerico",
                    [] { return troca(notaBase(), "B|", "B|35|1|VENDA|0|55|1|123|2026-03-01|||S|"); }, Icon::Critical,
                    u"Nota não importada: linha 3, campo 12: o tipo da nota (tpNF) \"S\" não é um número. Nada foi "
                    u"gravado."},
        CasoParada {"icms_n07_nao_lido",
                    [] { return troca(notaBase(), "N02", "N07|0|51|3|0|0|25.00|18.00|4.50|0|4.50|"); }, Icon::Critical,
                    u"Nota não importada: o item 1 tem o grupo de ICMS N07 (linha 12), que esta importação não lê. "
                    u"Nada foi gravado."},
        CasoParada {"quantidade_nao_numerica",
                    [] { return troca(notaBase(), "I|", "I|P001|789|ARROZ|1||5102|UN|2,5|10.00|25.00|789|UN|"); },
                    Icon::Critical,
                    u"Nota não importada: linha 11, campo 9: \"2,5\" não é um número. Nada foi gravado."},
        CasoParada {"data_invalida",
                    [] { return troca(notaBase(), "B|", "B|35|1|VENDA|0|55|1|123|01/03/2026|||1|"); }, Icon::Critical,
                    u"Nota não importada: linha 3, campo 9: \"01/03/2026\" não é uma data (aaaa-mm-dd). Nada foi "
                    u"gravado."},
        CasoParada {"cnpj_longo_demais",
                    [] { return troca(notaBase(), "E02", "E02|445556660001990|"); }, Icon::Critical,
                    u"Nota não importada: linha 8, campo 2: ", true}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ImportaTxt, LinhaVaziaDepoisDoFechamentoGravaANota)
{
    QStringList l = notaBase();
    // An empty line in the middle stops the import, but here Z has already closed the note. The
    // line after it starts with ZZ, which must not be taken for a second Z.
    l << "" << "ZZ|depois|";
    importaConcluida(arquivo(l));
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 1);
}

TEST_F(ImportaTxt, ArquivoEscolhidoErradoVazioOuXml)
{
    // The upper-case extension must still lead to the XML question. The .csv file gets the same
    // message as a closed chooser, whatever its content.
    const QString xml = arquivoBytes("<nfeProc/>", "nota.XML");
    const QString vazio = arquivoBytes("", "vazio.txt");
    const QString outro = arquivoBytes("B|", "nota.csv");
    const QString pergunta = QStringLiteral("Foi selecionado um arquivo do tipo XML, esse tipo de importação só é "
                                            "permitida para restaurar uma nota excluida. Deseja continuar ?");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        ScriptedInteraction r;
        importa(r, std::nullopt, [&](ScriptedInteraction& q) {
            q.expect(Icon::None, qualquerTitulo(), "ESCOLHA O ARQUIVO CORRETO!!", Button::Ok);
        });
        // Checked after each press, so that an answer left over is reported at its own step and
        // not taken by the next import.
        r.verifyDone();
        // The chooser: its filters and the folder of text notes.
        ASSERT_EQ(r.shown().size(), 2);
        EXPECT_EQ(r.shown()[0].file.mode, platform::FileRequest::Mode::Open);
        EXPECT_EQ(r.shown()[0].file.filter,
                  "Arquivos XML e TXT (*.xml *.txt);;Arquivos TXT (.txt) (*.txt);;Arquivos XML (.xml) (*.xml)");
        // Compared as folders and not as texts, so a final separator makes no difference.
        EXPECT_EQ(QDir(r.shown()[0].file.directory), QDir(platform::caminho("C:\\NOT_FISCAL\\")));

        importa(r, outro, [&](ScriptedInteraction& q) {
            q.expect(Icon::None, qualquerTitulo(), "ESCOLHA O ARQUIVO CORRETO!!", Button::Ok);
        });
        r.verifyDone();
        importa(r, vazio, [&](ScriptedInteraction& q) {
            q.expect(Icon::None, qualquerTitulo(), QStringLiteral("ARQUIVO ESTÁ VAZIO"), Button::Ok);
        });
        r.verifyDone();
        importa(r, xml, [&](ScriptedInteraction& q) {
            q.expect(Icon::Question, QStringLiteral("Atenção"), pergunta, Button::No, Button::No);
        });
        r.verifyDone();
        // No ends the import at the question, while Yes goes on to read the XML. A bare nfeProc
        // element has no note inside and is refused there, so still nothing is written.
        importa(r, xml, [&](ScriptedInteraction& q) {
            q.expect(Icon::Question, QStringLiteral("Atenção"), pergunta, Button::Yes, Button::No);
            q.expect(Icon::Critical, QStringLiteral("Atenção"),
                     QStringLiteral("ERRO: O arquivo não é o XML de uma NF-e (nfeProc ou NFe). Nada foi gravado."), Button::Ok);
        });
        r.verifyDone();
    }));
    roteiro.verifyDone();
    nadaGravado();
}

TEST_F(ImportaTxt, NotaDeOutroEmitenteNaoApareceNasListasDaJanela)
{
    cx().executa("DELETE FROM EMPRESAS");
    // Name and IE are unchanged and only the CNPJ differs, so the search must go by the CNPJ. The
    // emitter of the file becomes firm 2; the window still shows firm 1, whose grid stays without
    // notes.
    firma({1, "padaria estrela", "99.888.777/0001-66", "123456", "S"});
    importaNaJanela(arquivo(notaBase()),
                    [](ScriptedInteraction& r) { r.expect(Icon::Information, qualquerTitulo(), CONCLUIDO, Button::Ok); },
                    [&](FrmNotaFisc& form) { EXPECT_EQ(form.gridNotas->Rows(), 2) << "only the header"; });
    EXPECT_EQ(linhas("SELECT NFE_EMITENTE FROM NOTA_FISCAL_ELETRONICA"), QStringList {"2"});
}

// ---- Bad input.

TEST_F(ImportaTxt, AspasPorcentoEComercialEAcentosEmTodosOsCampos)
{
    // Mixes characters that end an SQL text with ones the import rewrites. Quotes and apostrophes
    // are dropped from the fields checked below, while "%" and "&" survive except in the
    // additional information, where "5% & AÇÃO" becomes "5PORCENTO  AÇÃO".
    const QString sujo = QStringLiteral("D'AVILA \"X\" 5% & AÇÃO");
    QStringList l = notaBase();
    for (QString& linha : l) {
        if (linha.startsWith("NOTAFISCAL") || linha.startsWith("A|"))
            continue;
        QStringList f = linha.split('|');
        // Names, addresses, descriptions and the additional information.
        static const std::vector<std::pair<const char*, std::vector<int>>> textos = {
            {"C|", {2}}, {"C05", {2, 5, 7}}, {"E|", {2, 5}}, {"E05", {2, 5, 7}}, {"I|", {4}}, {"X03|", {2, 4, 6}},
            {"X26|", {3, 4}}, {"Z|", {2}}, {"B|", {4}}};
        // Field numbers count the tag as 1, hence c - 1 below. In C05 the fields 2, 5 and 7 are
        // street, district and city, so codes and numbers stay valid. The bar in "C|" and "E|"
        // keeps these entries from fitting C05 or E05.
        for (const auto& [tag, campos] : textos)
            if (linha.startsWith(tag))
                for (int c : campos)
                    f[c - 1] = sujo;
        linha = f.join('|');
    }
    importaConcluida(arquivo(l));
    const QString limpo = QStringLiteral("DAVILA X 5% & AÇÃO");
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA"), limpo);
    EXPECT_EQ(valor("SELECT NFE_INFOADD FROM NOTA_FISCAL_ELETRONICA"), QStringLiteral("DAVILA X 5PORCENTO  AÇÃO"));
    EXPECT_EQ(valor("SELECT CONCAT(CLINOM, '/', CLIEND, '/', CLIBAI, '/', CLICID, '/', CLIEMAIL) FROM CLIENTES"),
              limpo + "/" + limpo + " , 200/" + limpo + "/" + limpo + "/" + limpo);
    EXPECT_EQ(valor("SELECT CONCAT(trans_razao, '/', trans_end, '/', trans_cid) FROM TRANSPORTADORA"),
              limpo + "/" + limpo + "/" + limpo);
    EXPECT_EQ(valor("SELECT CONCAT(ITEMNFE_DESCRICAO, '/', PROD_NOME) FROM ITEM_NFE, PRODUTOS"), limpo + "/" + limpo);
    EXPECT_EQ(valor("SELECT CONCAT(NFE_ESPECIE, '/', NFE_MARCA) FROM NOTA_FISCAL_ELETRONICA"), limpo + "/" + limpo);
}

TEST_F(ImportaTxt, ArquivoEmWindows1252ComAcentos)
{
    QStringList l = troca(notaBase(), "I|", QStringLiteral("I|P001|789|FEIJÃO CAVALO|1||5102|UN|1|8.00|8.00|789|UN|"));
    // Written as bytes because arquivo would encode it as UTF-8. In Windows-1252 the "Ã" is the
    // single byte C3, and with an "O" after it that is not valid UTF-8, so the import has to
    // recognise the other encoding to keep the letter.
    importaConcluida(arquivoBytes(core::paraCp1252(l.join("\r\n") + "\r\n")));
    EXPECT_EQ(valor("SELECT ITEMNFE_DESCRICAO FROM ITEM_NFE"), QStringLiteral("FEIJÃO CAVALO"));
}

TEST_F(ImportaTxt, ArquivoBinarioLinhasDemaisELinhaLonga)
{
    // Starts like a B record, then has all 256 byte values sixteen times over, zero bytes and line
    // breaks among them. It must be refused as no text file before any of it is read as records.
    QByteArray binario("B|35|1|VENDA|");
    for (int i = 0; i < 4096; ++i)
        binario.append(char(i % 256));
    const QString bin = arquivoBytes(binario, "binario.TXT");
    // 40,000 lines the import passes over, then the note.
    QStringList muitas;
    for (int i = 0; i < 40000; ++i)
        muitas << QString("ZZ|%1|").arg(i);
    const QString longas = arquivo(muitas + notaBase(), "longas.txt");
    // A description of 40,000 characters.
    const QString longa = arquivo(troca(notaBase(), "I|", "I|P001|789|" + QString(40000, 'A') + "|1||5102|UN|1|8|8|789|UN|"),
                                  "longa.txt");
    // The two refused files come first, so the count of zero proves that they wrote nothing. The
    // good file then goes through in the same window, which shows that a stopped import leaves
    // nothing behind that hinders the next.
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {
        ScriptedInteraction r;
        importa(r, bin, [&](ScriptedInteraction& q) {
            q.expect(Icon::Critical, qualquerTitulo(),
                     QStringLiteral("Nota não importada: o arquivo não é um arquivo de texto. Nada foi gravado."), Button::Ok);
        });
        r.verifyDone();
        importa(r, longa, [&](ScriptedInteraction& q) {
            q.expect(Icon::Critical, qualquerTitulo(), contendo("Nota não importada: linha 11, campo 4: "), Button::Ok);
        });
        r.verifyDone();
        EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 0);
        importa(r, longas, [&](ScriptedInteraction& q) {
            q.expect(Icon::Information, qualquerTitulo(), CONCLUIDO, Button::Ok);
        });
        r.verifyDone();
    }));
    roteiro.verifyDone();
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 1);
    EXPECT_EQ(conta("ITEM_NFE"), 1);
}

TEST_F(ImportaTxt, ErroDoBancoDesfazTudo)
{
    // A vehicle row of another carrier with the same plate: the update of the
    // vehicle would break its key, and the import stops after the customer,
    // the carrier and the coupon rows were written.
    cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc) VALUES ('3', 'A', '1'), ('4', 'B', '2')");
    // The same plate stands under carriers 3 and 4. Moving both rows to the new carrier would give
    // two rows with the same carrier and plate.
    cx().executa("INSERT INTO TRANSPORTADORA_VEICULOS (veic_trans, veic_placa, veic_uf, veic_rntc) "
                 "VALUES ('3', 'ABC1234', 'SP', 'X'), ('4', 'ABC1234', 'SP', 'Y')");
    importaNaJanela(arquivo(antes(notaBase(), "C|", {"B20j|2D|1|4455|"})), [](ScriptedInteraction& r) {
        // Only the start is compared, because the rest of the message comes from the database
        // error.
        r.expect(Icon::Critical, qualquerTitulo(), contendo("Nota não importada: "), Button::Ok);
    });
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 0);
    EXPECT_EQ(conta("CLIENTES"), 0);
    EXPECT_EQ(conta("CUPOM_NFE"), 0);
    // The two carriers are those inserted above; the new one was written before the error and must
    // be gone again. The customer and the coupon show the same for their tables, so the whole
    // import has to be one transaction.
    EXPECT_EQ(conta("TRANSPORTADORA"), 2);
    EXPECT_EQ(conta("PRODUTOS"), 0);
}

} // namespace
