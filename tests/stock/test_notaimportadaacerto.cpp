// Imported supplier notes on the stock entry window opened from the menu, over
// notes as the import saves them: the list of notes waiting to be entered, a
// note chosen there put on the entry tab line by line (units, packages, CFOP
// conversion, landed cost, margin, header totals, crash copy), its save
// marking it entered, and "Visulisar NFE Web".
#include "cenarioitens.h"

#include "stock/notaimportada.h"

#include "platform/instalacao.h"
#include "platform/lancador.h"
#include "shell/senhas.h"
#include "support/lancadorgravado.h"

#include <QClipboard>

using namespace cenarioitens;

namespace {

using testsupport::ScriptedInteraction;

const QString ATENCAO = QStringLiteral("Atenção");
const QString FORNECEDOR = QStringLiteral("DISTRIBUIDORA SUL - FILIAL 2");
const QString CNPJ = QStringLiteral("12345678000195");
const QString NOTA98 = "98 - 5 - " + FORNECEDOR;
const QString NOTA120 = "120 - 5 - " + FORNECEDOR;

QString chaveDe(int numero) { return "3525011234567800019555001" + QString::number(numero).rightJustified(9, '0') + "1000000011"; }

struct NotaImportada : cenarioitens::Itens {
    NotaImportada()
    {
        for (const char* t : {"IMPORTA_NFE", "IMPORTA_PRODUTOS_NFE", "IMPORTA_PACOTE_NFE"})
            banco().executa(QString("DELETE FROM ") + t);
        banco().executa("UPDATE FORNECEDORES SET FORNOM = ?, FORCNPJ = '12.345.678/0001-95' WHERE FORCOD = 5",
                        {FORNECEDOR});
        banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ) VALUES (8, 'OUTRO', '99.888.777/0001-66')");
        banco().executa("INSERT INTO PACOTE (PCT_CodProd, PCT_CodPacote, PCT_CodForn, PCT_QtdPacote) "
                        "VALUES ('P2', 'CX12', '5', '12')");
        // Note 98: a unit line, a package line, an item with CST 60 and CFOP 5405, an item whose product is gone.
        nota(98, CNPJ, "N", "73", "76");
        item(98, "1", "P1", "5102", "0", "10", "1.5", "15", {{"INFPROD_vFrete", "1"}, {"INFPROD_ICMSvBC", "15"},
                                                              {"INFPROD_ICMSvICMS", "2.7"}});
        item(98, "2", "P2", "5102", "0", "2", "24", "48", {{"INFPROD_ICMSvBC", "48"}, {"INFPROD_ICMSvICMS", "8.64"}});
        item(98, "10", "P3", "5405", "60", "4", "2.5", "10", {{"INFPROD_ICMSvBCST", "12"}, {"INFPROD_ICMSvICMSST", "2"}});
        item(98, "11", "PX", "5102", "0", "1", "1", "1", {});
        banco().executa("INSERT INTO IMPORTA_PACOTE_NFE (IMPPCT_CodProd, IMPPCT_CodPacote, IMPPCT_CodForn, "
                        "IMPPCT_IdNota, IMPPCT_ForCNPJ, IMPPCT_QtdPacote, IMPPCT_ITEM) VALUES ('P2', 'CX12', '5', ?, ?, "
                        "'24', '2')",
                        {"NFe" + chaveDe(98), CNPJ});
        nota(120, CNPJ, "N", "5", "5");
        item(120, "1", "P1", "5102", "0", "1", "5", "5", {{"INFPROD_ICMSvBC", "5"}, {"INFPROD_ICMSvICMS", "0.9"}});
        nota(77, "11222333000144", "N", "1", "1");   // no supplier of that CNPJ
        nota(50, CNPJ, "S", "1", "1");              // entered already
        platform::fixaAgora(QDateTime(QDate(2025, 2, 10), QTime(10, 0)));
    }
    ~NotaImportada() override { platform::fixaAgora(std::nullopt); }

    static void nota(int numero, const QString& cnpj, const char* importada, const char* produtos, const char* total)
    {
        banco().executa("INSERT INTO IMPORTA_NFE (INFE_IDNOTA, INFE_idenNF, INFE_emitCNPJ, INFE_import, INFE_idedEmi, "
                        "INFE_totvProd, INFE_totvNF) VALUES (?, ?, ?, ?, '2025-02-03', ?, ?)",
                        {"NFe" + chaveDe(numero), numero, cnpj, importada, produtos, total});
    }
    static void item(int numero, const char* n, const char* produto, const char* cfop, const char* cst,
                     const char* qtd, const char* unitario, const char* valor, const QList<std::pair<QString, QString>>& mais)
    {
        QString colunas = "INFPROD_PROD_CODIGO, INFPROD_IDNOTA, INFPROD_cPROD, INFPROD_FORCNPJ, INFPROD_ATUAL, "
                          "INFPROD_ITEM, INFPROD_CFOP, INFPROD_ICMSCST, INFPROD_qCom, INFPROD_vUnCom, INFPROD_vProd, "
                          "INFPROD_NCM, INFPROD_ICMSpICMS";
        QString marcas = "?, ?, ?, ?, '2025-02-04 08:00:00', ?, ?, ?, ?, ?, ?, '7318.15.00', 18";
        QVariantList v {produto, "NFe" + chaveDe(numero), QString("F") + n, CNPJ, n, cfop, cst, qtd, unitario, valor};
        for (const auto& [c, x] : mais) {
            colunas += ", " + c;
            marcas += ", ?";
            v << x;
        }
        banco().executa("INSERT INTO IMPORTA_PRODUTOS_NFE (" + colunas + ") VALUES (" + marcas + ")", v);
    }
    QString linha(int r, const QStringList& titulos) const
    {
        QStringList c;
        for (const QString& t : titulos)
            c << celula(r, t);
        return c.join('|');
    }
};

const QStringList COLUNAS {"Cod.",    "N° Nota",   "Dt Emissão", "Descrição",  "NCM",        "CST",
                           "CST SAIDA", "ALIQUOTA", "CFOP Orig.", "CFOP Ent.",  "CFOP Sai.",  "",
                           "Qtde",    "Custo $",   "Margem",     "Venda $",    "Forn.",      "Lote $",
                           "Valor Frete", "R$ ICMS ST", "Código pct", "Pacotes", "Qtd pct", "Total Geral",
                           "Bonific.", "UN"};

// The notes waiting: by note number as a number, the supplier's CNPJ compared
// by its digits; a CNPJ of no supplier and an entered note left out.
TEST_F(NotaImportada, NotasPendentes)
{
    naTela([&] { EXPECT_EQ(lista("cmbNFE"), QStringList({NOTA98, NOTA120})); });
}

// Choosing note 98: its items in ascending number (the one whose product is
// gone left out), unit and package lines, the header and its totals, the
// crash copy; the CFOP of the CST-60 item by the three cases of the rules.
TEST_F(NotaImportada, EscolhaDaNotaPoeAsLinhas)
{
    banco().executa("UPDATE CONFIGURA SET CONF_TRIBUTACAO_PENDENTE_ENT_NOT = 'S'");
    core::reiniciaConfiguracaoGeral();
    const struct {
        const char* nome;
        QList<std::tuple<const char*, const char*, const char*>> regras;   // CST, entry, sale, for CFOP 5405
        const char* cfops;
    } casos[] = {
        {"a rule for CST 60 and one for any CST", {{"60", "1411", "5405"}}, "1411|5405"},
        {"two rules for CST 60", {{"60", "1411", "5405"}, {"60", "1403", "5656"}}, "PENDENTE|PENDENTE"},
        {"only the rule for any CST", {}, "1403|5405"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        banco().executa("DELETE FROM TABELA_CONV_CFOP WHERE TABCONV_CSTORIG = '60'");
        for (const auto& [cst, entrada, venda] : c.regras)
            regraCfop("1", cst, "5405", entrada, venda);
        naTela([&] {
            escolhe("cmbNFE", NOTA98);
            ASSERT_EQ(itens(), 3);
            EXPECT_EQ(linha(1, COLUNAS), "P1|98|03/02/2025|PARAFUSO|73181500|" + CST00 + "|" + CST00
                                             + "|18,00|5102|1102|5102|+|10,000|1,6000|837,5|15,00|5|15,00|1,00|0,00|||"
                                               "|16,0000|N|UN");
            EXPECT_EQ(linha(2, COLUNAS), "P2|98|03/02/2025|PORCA|73181500|" + CST00 + "|" + CST00
                                             + "|18,00|5102|1102|5102|+|24,000|2,0000|50,0|3,00|5|48,00|0,00|0,00|CX12|2|"
                                               "12|48,00|N|UN");
            EXPECT_EQ(linha(3, COLUNAS), "P3|98|03/02/2025|ARRUELA|73181500|" + CST60 + "|PENDENTE|18,00|5405|"
                                             + c.cfops + "|+|4,000|3,0000|-66,7|1,00|5|10,00|0,00|2,00||||12,0000|N|UN");
            EXPECT_EQ(texto("txtNota"), "98");
            EXPECT_EQ(w<core::MascaraEdit>("mskdtemiss")->text(), "03/02/2025");
            EXPECT_EQ(texto("txtForn"), "5");
            EXPECT_EQ(texto("lblForn"), FORNECEDOR);
            EXPECT_EQ(texto("TXTCHAVE"), chaveDe(98));
            EXPECT_TRUE(w<QRadioButton>("optSoma")->isChecked());
            EXPECT_EQ(texto("lblTotal"), "73,00");
            EXPECT_EQ(texto("lblTotNota"), "76,00");
            EXPECT_EQ(texto("TxtTBcICMS"), "63,00");
            EXPECT_EQ(texto("TxtTotICMS"), "11,34");
            EXPECT_EQ(texto("TxtTBcIcmsST"), "12,00");
            EXPECT_EQ(texto("txtIcms"), "2,00");
            EXPECT_EQ(texto("txtFrete"), "1,00");
            EXPECT_EQ(copias(TERMINAL).first, 3) << "the crash copy holds the loaded lines";
            EXPECT_EQ(lista("cmbNFE"), QStringList({NOTA98, NOTA120})) << "still waiting until saved";
        });
    }
}

// A second note chosen without clearing: its line above the first note's,
// its taxes added to the totals shown.
TEST_F(NotaImportada, SegundaNotaEmpilha)
{
    naTela([&] {
        escolhe("cmbNFE", NOTA98);
        escolhe("cmbNFE", NOTA120);
        ASSERT_EQ(itens(), 4);
        QStringList ordem;
        for (int r = 1; r <= 4; ++r)
            ordem << celula(r, "N° Nota") + "/" + celula(r, "Cod.");
        EXPECT_EQ(ordem, QStringList({"120/P1", "98/P1", "98/P2", "98/P3"}));
        EXPECT_EQ(texto("TxtTBcICMS"), "68,00");
        EXPECT_EQ(texto("TxtTotICMS"), "12,24");
        EXPECT_EQ(texto("txtNota"), "120");
    });
}

// "SALVAR" after the choice marks the note entered: it leaves the list.
TEST_F(NotaImportada, SalvarMarcaANota)
{
    naTela([&] {
        escolhe("cmbNFE", NOTA98);
        ScriptedInteraction r;
        r.expectModal("FrmSenha", [](QDialog*) {
            shell::NIVEL_AUTORIZADOR() = "ADM";
            shell::OPERADOR_AUTORIZADOR() = "12";
            return int(QDialog::Accepted);
        });
        r.expect(Icon::Information, ATENCAO, "Operação realizada com sucesso!", Button::Ok);
        clicaCom("btnsalvar", r);
        EXPECT_EQ(lista("cmbNFE"), QStringList({NOTA120}));
    });
    EXPECT_EQ(banco().consulta("SELECT INFE_import FROM IMPORTA_NFE WHERE INFE_idenNF = 98").texto(0), "S");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ITEM_REQUISICAO WHERE ITR_NOTA = '98'"), 3);
}

// The note number and supplier code a list text stands for.
TEST(EscolhaNotaImportada, NumeroEFornecedorDoTexto)
{
    const struct {
        const char* texto;
        const char* nota;
        const char* fornecedor;
    } casos[] = {
        {"123 - 45 - SUL - FILIAL 2", "123", "45"},
        {"98 - 5", "98", ""},
        {"98 5 SUL", "", ""},
        {"- 5 - SUL", "", ""},
        {"", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const stock::EscolhaNotaImportada e = stock::LeEscolhaNotaImportada(c.texto);
        EXPECT_EQ(e.nota, c.nota);
        EXPECT_EQ(e.fornecedor, c.fornecedor);
    }
}

// A listed note whose supplier's CNPJ changed since: nothing loaded, no
// message, the header left as it was.
TEST_F(NotaImportada, FornecedorMudouDeCnpj)
{
    naTela([&] {
        banco().executa("UPDATE FORNECEDORES SET FORCNPJ = '55.444.333/0001-22' WHERE FORCOD = 5");
        ScriptedInteraction nada;
        escolhe("cmbNFE", NOTA98);
        EXPECT_EQ(itens(), 0);
        EXPECT_EQ(texto("txtNota"), "");
        EXPECT_EQ(copias(TERMINAL).first, 0);
    });
}

// "Visulisar NFE Web": the page of the setting with the key in it opened with
// the default program, the key on the clipboard; an empty setting or one that
// is not a web page opens nothing and says so.
TEST_F(NotaImportada, VisualizadorDaNota)
{
    const QString chave = chaveDe(98);
    const struct {
        const char* pagina;
        QString aberta;   // empty: refused
    } casos[] = {
        {"https://consulta.exemplo.gov.br/nfe?chave={chave}", "https://consulta.exemplo.gov.br/nfe?chave=" + chave},
        {"", ""},
        {"file:///etc/passwd?{chave}", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pagina);
        platform::Instalacao::setValor("PAGINA_CONSULTA_NFE", c.pagina);
        naTela([&] {
            w<QTabWidget>("SSTab1")->setCurrentIndex(1);
            w("Text3")->setText(chave);
            QApplication::clipboard()->clear();
            testsupport::LancadorGravado lancador;
            ScriptedInteraction r;
            if (c.aberta.isEmpty())
                r.expect(Icon::Information, ATENCAO, "Endereço da página de consulta da NF-e não configurado.",
                         Button::Ok);
            clicaCom("Command1", r);
            if (c.aberta.isEmpty()) {
                EXPECT_TRUE(lancador.pedidos.isEmpty());
                return;
            }
            ASSERT_EQ(lancador.pedidos.size(), 1);
            EXPECT_EQ(lancador.pedidos[0].programa, platform::programaAbrirArquivo());
            EXPECT_EQ(lancador.pedidos[0].argumentos, QStringList({c.aberta}));
            EXPECT_EQ(QApplication::clipboard()->text(), chave);
        });
    }
}

} // namespace
