// The transmission run driven from the NF-e window's transmission tab, against
// the test server and the monitor stand-in answering under a temporary drives
// root, with the clock fixed: the data files, the answers and what they make of
// the notes, the preview, the certificate, and answers that must not be trusted.
#include "nfe/transmission/abatransmissao.h"
#include "nfe/transmission/arquivonfe.h"
#include "nfe/transmission/emitentenfe.h"
#include "nfe/transmission/transmissaonfe.h"

#include "janelanfe.h"
#include "monitornfe.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/cp1252.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/inserevarios.h"
#include "core/registro.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QRegularExpression>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::transmission::AbaTransmissao;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;
using testsupport::ScriptedInteraction;

namespace {

// Asks for the general connection at the moment of use and stores no reference, so nothing here
// depends on the connection existing before the fixture's constructor opens it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using janelanfe::cenario;
using janelanfe::nomeDePedido;
using janelanfe::regra;
// MINUTO is this instant as ddmmyyhhmm: 17, 12, 26, 10 and 00 give 1712261000. The notes inserted
// below are issued the day before, so both dates fall in the month 202612 of the folder constants.
// Moving the clock to another month or minute means changing those constants too, and a name
// checked against MINUTO has to be made within the first simulated minute.
const QDateTime AGORA(QDate(2026, 12, 17), QTime(10, 0, 0));
// The masked form, as EMPRESAS stores it and the window's label shows it. The folder constants
// below spell the same number as bare digits, so a change here has to be made in them too.
const QString CNPJ = QStringLiteral("11.222.333/0001-81");
const QString DIGITOS = QStringLiteral("11222333000181");
const QString INI = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\ini\\202612");
const QString ASSINADOS = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\assinados\\202612");
const QString ARQS = QStringLiteral("C:\\ACBrMonitorPLUS\\Arqs\\11222333000181\\NFe\\202612\\NFe");
// Plain ASCII, so its Latin-1 and UTF-8 bytes are the same. The searches through the files on disk
// and the expected request bytes rely on that when they convert it one way or the other.
const QString SENHA = QStringLiteral("Senh@DoCertificado-7731");
const QString SERIE_CERT = QStringLiteral("5F3A00C1D2");
const QString MINUTO = QStringLiteral("1712261000");   // the identifiers' ddmmyyhhmm

// One note row as text, in the column order of the SELECT in situacao(). The initialisers there go
// by position, so the order of the fields and of the columns has to change together.
struct Situacao {
    QString situacao, status, recibo, chave, selecao;
};

// Gives a test emptied tables, a temporary drives root, a fixed clock and the window helpers of
// JanelaNfe. The usual order in a test is: insert the notes, start the monitor with liga(), open
// the window with abre(), fill the script, then click. Rows changed after abre() reach the
// window's list through ListaNotasNaoTransmitidas.
struct TransmissaoTest : testing::Test, janelanfe::JanelaNfe {
    testsupport::AmbienteTemporario amb;
    // Empty means that no monitor is running, which one test needs. Putting a new one in place
    // replaces both the scripted answers and the record of received requests, so later counts
    // start again from zero.
    std::optional<MonitorNfe> monitor;
    std::function<void()> aCadaPasso;   // a test's work at each wait step, after the monitor's

    // The steps build on one another: settings file and program links first, then the connection,
    // the emptied tables, the configuration row and its reload, and last the clock, the wait step
    // and the registers the notes refer to.
    TransmissaoTest()
    {
        // The file lies under the temporary root, the same tree arquivosCom() searches, so a
        // password that reached the settings would be found there as well.
        core::setArquivoRegistro(amb.raiz() + "/registro.reg");
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database is shared through one instance, so rows of an earlier test would still be
        // there. A table that a helper of this fixture fills belongs in this list; left out, its
        // rows would add up from test to test.
        for (const char* t :
             {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CLIENTES", "FORNECEDORES", "CUPOM_NFE", "CONFIGURA",
              "ESTADOS", "CIDADES", "PRODUTOS", "TRIBUTACAO", "TAB_CEST", "ALIQUOTA_INTERNA_E_INTERESTADUAL",
              "DUPLICATA_NFE", "TRANSPORTADORA", "TRANSPORTADORA_VEICULOS", "NOTA_FISCAL_ELETRONICA_RETIRADA",
              "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS", "NOTA_FISCAL_NF_VINCULADAS",
              "NOTA_FISCAL_NFP_VINCULADAS", "MENSAGEM_TOVIN"})
            cx().executa(QString("DELETE FROM ") + t);
        // The empty CONF_DIRETORIO_NFE_APP leaves the data files under the default root, the one
        // written in INI and ASSINADOS. RaizConfiguradaComCerquilhaGanhaABarraFinal changes this
        // column.
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_DIRETORIO_NFE_APP) VALUES ('N', '')");
        // Has to follow the INSERT: it drops the configuration held in memory, so the next reading
        // takes the new row and not what the test before it left.
        core::reiniciaConfiguracaoGeral();
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
        nfe::entry::reiniciaEstadoNFe();
        platform::fixaAgora(AGORA);
        // Goes into the names of the data files in upper case and without the hyphen: caixa-01
        // appears there as CAIXA01.
        platform::setNomeComputador(QStringLiteral("caixa-01"));
        // The waits of the program are the moments in which the monitor works. Its step comes
        // first, so when aCadaPasso looks at the recorded requests, those taken in this step are
        // already among them. The test on monitor covers the runs without one.
        platform::setPassoDeEspera([this] {
            if (monitor)
                monitor->passo();
            if (aCadaPasso)
                aCadaPasso();
        });
        cadastros();
    }
    // Undoes the process-wide settings of the constructor, so the next test does not inherit a
    // clock, a computer name or a settings file from this one.
    ~TransmissaoTest() override
    {
        // The window belongs to a base class and would otherwise be destroyed after monitor and
        // amb, which are members of this class. Closing it here lets it go while the folders, the
        // clock and the connection it may use are still in place.
        dialogo.reset();
        // The installed step holds this object's address, so it is removed before the members it
        // reads are destroyed.
        platform::setPassoDeEspera({});
        platform::setNomeComputador({});
        platform::fixaAgora(std::nullopt);
        core::setArquivoRegistro({});
        core::reiniciaConfiguracaoGeral();
    }

    // The registers the notes point to: company 1, customer 7, supplier 9 and the products of the
    // items. The notes store these codes as text, so a code changed here has to be changed in the
    // note helpers as well.
    static void cadastros()
    {
        // The parties reach their city in different ways: the customer stores the code 3509502,
        // while the company and the supplier store a name. The company's name has accents and
        // small letters, São Paulo, where this table has SAO PAULO.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3509502', 'SP', 'CAMPINAS'), ('4302600', 'RS', 'BOM JESUS')");
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO'), "
                     "('31', 'MG', 'MINAS GERAIS')");
        // The state SP makes the run use the one-step command; the tests of the two-step road
        // change EMP_UF to MG. The row has no certificate serial or password, so no certificate
        // request is sent until certificado() fills them in.
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_IE, EMP_CNPJ, EMP_REGIME, EMP_END, EMP_BAI, "
                     "EMP_CID, EMP_IM, EMP_UF, EMP_CEP, EMP_TEL1, EMP_CNAE, EMP_PADRAO_NFE) VALUES (1, "
                     "'Comércio Ação Ltda', '110.042.490.114', ?, '1', 'Rua das Flores 1234', 'Centro', "
                     "'São Paulo', '', 'SP', '01310-100', '(11) 3333-4444', '4711302', 'S')",
                     {CNPJ});
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLITIPO, CLICNPJ, CLINOM, CLIRAZ, CLIEND, CLIIE, CLIBAI, "
                     "CLICID_COD, CLIUF, CLICEP, CLITEL, CLIEMAIL) VALUES (7, 'J', '60.746.948/0001-12', "
                     "'Mercado Bom', 'Mercado Bom Preço Ltda', 'Av. Brasil 500', 'ISENTO', 'Jardim América', "
                     "'3509502', 'SP', '13010-000', '(19) 3222-1111', 'compras@bom.com.br')");
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ, FORCPF, FOREND, FORBAI, FORCID, FORUF, "
                     "FORCEP, FORTEL1, FORIE, FORMAIL) VALUES (9, 'Indústria Sul', '88.777.666/0001-55', '', "
                     "'Rua da Praia 50', 'Centro', 'BOM JESUS', 'RS', '95290-000', '(54) 3237-1000', "
                     "'123.456.789', '')");
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE) VALUES "
                     "('7891000000007', 'REFRIGERANTE', 'UN'), ('S1', 'MANUTENCAO', 'HR'), ('77', 'GRAO', 'KG')");
    }

    // Adds one item to a note of issuer 1. The key `nota` is the series in three digits followed
    // by the number in nine, so note 1/123 is 001000000123; any other form would leave the item
    // without its note.
    static void item(const QString& nota, int numero, const QList<std::pair<QString, QVariant>>& colunas)
    {
        QStringList nomes = {"ITEMNFE_COD", "ITEMNFE_EMI", "ITEMNFE_ITEM"};
        QVariantList valores = {nota, "1", QString::number(numero)};
        // Name and value are appended in the same pass, which keeps the two lists aligned by
        // position. A column that is not listed is left to the table's default.
        for (const auto& [c, v] : colunas) {
            nomes << c;
            valores << v;
        }
        // The outer braces make a list of rows with a single row in it: `valores` is that row, not
        // the list.
        core::InsereVarios(cx(), "ITEM_NFE", nomes, {valores});
    }

    // The exit note 1/123 to customer 7: a referenced key and coupon, a
    // pick-up place, a carrier, a goods item with ICMS, PIS, COFINS and IPI and
    // a service item outside the products total.
    static void notaSaida(const QString& selecao = "X")
    {
        // The total agrees with its parts: 100 of goods, 50 of service, 10.50 freight, 2.25 other
        // expenses and 10 IPI, less 5 discount, make 167.75. NFE_TOTALPRODUTOS holds the 100 of
        // the goods alone. Changing an amount here or in the items changes the data file, which is
        // compared byte by byte with a stored one.
        cx().executa(
            "INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_DTEMISS, NFE_NATUOPER, "
            "NFE_TIPODOC, NFE_FORMAPAG, NFE_FORMAEMISS, NFE_FINALIDADEEMISS, NFE_UF, NFE_DESTTIPO, "
            "NFE_DESTINATARIO, NFE_MODFRETE, NFE_VALORFRETE, NFE_VALORSEGURO, NFE_VALDESCONTO, NFE_OUTRASDESP, "
            "NFE_TRANS, NFE_placa, NFE_uf_placa, NFE_TIPO_VENDA, NFE_TIPO_CONSUMIDOR, NFE_PEDIDO, NFE_INFOADD, "
            "NFE_VAL_TRIBUTOS, NFE_TOTALPRODUTOS, NFE_ZERA_TRIBUTOS, NFE_TOTALPIS, NFE_TOTALCOFINS, NFE_TOTALIPI, "
            "NFE_STATUS, NFE_SITUACAO, NFE_SELECAO, NFE_TOTALNOTA) VALUES (1, 123, '1', '2026-12-16 10:20:30', "
            "'Venda de mercadoria', '1-Saida', '01=Dinheiro', '1 - Normal', '1-Normal', 'SP', 'C', '7', "
            "'0-Por conta do emitente', 10.5, 0, 5, 2.25, '3', 'ABC1D23', 'SP', '1=Operação presencial;', "
            "'1-Consumidor final', '77', 'OBS', 31.5, 100, 'N', 0, 7.6, 10, 'N', 'SALVO', ?, 167.75)",
            {selecao});
        // The tables linked to a note write its identity in different forms. Here series and
        // number are plain, '1' and '123'; the coupon below has them joined as '001000000123', and
        // the pick-up place has them apart but padded, '001' and '000000123'.
        cx().executa("INSERT INTO NOTA_FISCAL_CHAVES_NFE_VINCULADAS (VINC_NFE_SERIE, VINC_NFE_NUMERO, "
                     "VINC_NFE_EMITENTE, VINC_NFE_CHAVE) VALUES ('1', '123', '1', "
                     "'35190311222333000181550010000000451000000457')");
        cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_CODIGO, CUP_MODELO, NFE_EMI, CUP_NUMECF, CUP_CUPOM) "
                     "VALUES ('001000000123', '1234', '2D', '1', '1', 'a')");
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_RETIRADA (RETIRADA_SERIE_NFE, RETIRADA_NUMERO_NFE, "
                     "RETIRADA_EMITENTE_NFE, RETIRADA_CNPJCPF, RETIRADA_ENDERECO, RETIRADA_NUMERO, "
                     "RETIRADA_COMPLEMENTO, RETIRADA_BAIRRO, RETIRADA_COD_CIDADE, RETIRADA_CIDADE, RETIRADA_UF) "
                     "VALUES ('001', '000000123', '1', '22.333.444/0001-90', 'Rua São João', '10', 'Galpão 2', "
                     "'Vila Operária', '3509502', 'Campinas', 'SP')");
        // The carrier's code 3 is the one in NFE_TRANS of the note; the plate and its state come
        // from the note row itself.
        cx().executa("INSERT INTO TRANSPORTADORA (trans_cod, trans_razao, trans_numdoc, trans_ie, trans_uf, "
                     "trans_cid, trans_end) VALUES ('3', 'TRANSPORTES RAPIDOS LTDA', '22.333.444/0001-90', "
                     "'123456789', 'SP', 'CAMPINAS', 'RUA UM 1')");
        const QString modalidade = QString::fromUtf8("Valor da Operação");
        // The taxes follow from the line total of 10 x 10,00 = 100,00: 18% ICMS is 18, 1.65% PIS
        // is 1.65, 7.6% COFINS is 7.6 and 10% IPI is 10. Some columns get numbers and others text
        // with a decimal comma, so both forms pass through the writing of the data file.
        item("001000000123", 1,
             {{"ITEMNFE_PRODCOD", "7891000000007"}, {"ITEMNFE_DESCRICAO", "REFRIGERANTE 2L"},
              {"ITEMNFE_NCM", "22021000"}, {"ITEMNFE_CFOP", "5102"}, {"ITEMNFE_CST", "00 - Tributada integralmente"},
              {"ITEMNFE_QTD", "10"}, {"ITEMNFE_PRODVALUNI", "10,00"}, {"ITEMNFE_PRODVALTOT", "100,00"},
              {"ITEMNFE_MODALIDADE_ICMS", modalidade}, {"ITEMNFE_BC_ICMS", 100.0}, {"ITEMNFE_ALIQUOTA_ICMS", 18.0},
              {"ITEMNFE_VALOR_ICMS", 18.0}, {"ITEMNFE_CST_PIS", "01"}, {"ITEMNFE_TIPO_PIS", "PORCENTAGEM"},
              {"ITEMNFE_BC_QTD_PIS", 100.0}, {"ITEMNFE_ALIQ_VAL_PIS", 1.65}, {"ITEMNFE_TOT_PIS", 1.65},
              {"ITEMNFE_CST_COFINS", "01"}, {"ITEMNFE_TIPO_COFINS", "PORCENTAGEM"}, {"ITEMNFE_BC_QTD_COFINS", 100.0},
              {"ITEMNFE_ALIQ_VAL_COFINS", 7.6}, {"ITEMNFE_TOT_COFINS", 7.6}, {"ITEMNFE_TIPO_IPI", "PORCENTAGEM"},
              {"ITEMNFE_CST_IPI", "50"}, {"ITEMNFE_BC_QTD_IPI", "100,00"}, {"ITEMNFE_ALIQ_VAL_IPI", "10,00"},
              {"ITEMNFE_TOT_IPI", "10,00"}, {"ITEMNFE_VAL_APROX_TRIB", 31.5}});
        // The tax base is 50 and the ISSQN total 2.5, that is 5%. The item has the city of the
        // service and no ICMS or IPI columns, unlike the goods item above it.
        item("001000000123", 2,
             {{"ITEMNFE_PRODCOD", "S1"}, {"ITEMNFE_DESCRICAO", "MANUTENCAO"}, {"ITEMNFE_NCM", "00"},
              {"ITEMNFE_CFOP", "5933"}, {"ITEMNFE_QTD", "1"}, {"ITEMNFE_PRODVALUNI", "50"},
              {"ITEMNFE_PRODVALTOT", "50,00"}, {"ITEMNFE_MUNICIPIO_ISSQN", "3550308"},
              {"ITEMNFE_BASECALC_ISSQN", 50.0}, {"ITEMNFE_TOTAL_ISSQN", 2.5}, {"ITEMNFE_COMPOE", "S"},
              {"ITEMNFE_CST_PIS", "07"}, {"ITEMNFE_CST_COFINS", "07"}});
    }

    // The entry note 2/5000 from supplier 9 of another state: two installments
    // and one Simples goods item.
    static void notaEntrada(const QString& selecao = "X")
    {
        // Differs from the exit note where the data file has to branch: a supplier instead of a
        // customer, no carrier, no payment, an empty order number and NFE_ZERA_TRIBUTOS set to
        // 'S'.
        cx().executa(
            "INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_DTEMISS, NFE_NATUOPER, "
            "NFE_TIPODOC, NFE_FORMAPAG, NFE_FORMAEMISS, NFE_FINALIDADEEMISS, NFE_UF, NFE_DESTTIPO, "
            "NFE_DESTINATARIO, NFE_MODFRETE, NFE_VALORFRETE, NFE_VALORSEGURO, NFE_VALDESCONTO, NFE_OUTRASDESP, "
            "NFE_TRANS, NFE_TIPO_VENDA, NFE_TIPO_CONSUMIDOR, NFE_PEDIDO, NFE_INFOADD, NFE_VAL_TRIBUTOS, "
            "NFE_TOTALPRODUTOS, NFE_ZERA_TRIBUTOS, NFE_TOTALPIS, NFE_TOTALCOFINS, NFE_TOTALIPI, NFE_STATUS, "
            "NFE_SITUACAO, NFE_SELECAO, NFE_TOTALNOTA) VALUES (2, 5000, '1', '2026-12-16 08:00:00', "
            "'Compra para comercialização', '0-Entrada', '90= Sem pagamento', '1 - Normal', '1-Normal', 'SP', "
            "'F', '9', '9-Sem Ocorrência de Transporte', 0, 0, 0, 0, '', '0=Não se aplica;', '0-Normal', '', "
            "'Crédito de ICMS: <CREDITO_ICMS>', 0, 250, 'S', 0, 0, 0, 'N', 'SALVO', ?, 250)",
            {selecao});
        // The two installments of 125 make up the 250 of the note. They are tied to it by the
        // joined key 002000005000, and their due dates are text in day/month/year order.
        cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) VALUES "
                     "('002000005000', '1', '1', '10/01/2027', 125), ('002000005000', '2', '1', '10/02/2027', 125)");
        // The quantity "1,000" has a decimal comma and means one unit, so 1 x 250,00 gives 250,00.
        // The credit is 2.56% of 250, which is 6.4.
        item("002000005000", 1,
             {{"ITEMNFE_PRODCOD", "77"}, {"ITEMNFE_DESCRICAO", "GRAO"}, {"ITEMNFE_NCM", "10063021"},
              {"ITEMNFE_CFOP", "2102"}, {"ITEMNFE_CST", "101"}, {"ITEMNFE_QTD", "1,000"},
              {"ITEMNFE_PRODVALUNI", "250,00"}, {"ITEMNFE_PRODVALTOT", "250,00"},
              {"ITEMNFE_ALIQUOTA_APLICAVEL", 2.56}, {"ITEMNFE_CREDITO_ICMS", 6.4}, {"ITEMNFE_CST_PIS", "07"},
              {"ITEMNFE_CST_COFINS", "07"}});
    }

    // A bare note of the issuer with one item.
    static void notaSimples(int numero, const QString& status = "N", const QString& selecao = "X")
    {
        // The series is fixed at 1, so the number alone tells these notes apart and has to differ
        // within a test. The recipient is customer 7 of cadastros().
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_DTEMISS, "
                     "NFE_NATUOPER, NFE_TIPODOC, NFE_FINALIDADEEMISS, NFE_UF, NFE_DESTTIPO, NFE_DESTINATARIO, "
                     "NFE_STATUS, NFE_SITUACAO, NFE_SELECAO, NFE_TOTALNOTA) VALUES (1, ?, '1', "
                     "'2026-12-16 09:00:00', 'Venda', '1-Saida', '1-Normal', 'SP', 'C', '7', ?, 'SALVO', ?, 10)",
                     {numero, status, selecao});
        // Pads the number to nine digits: 7 becomes 001000000007, the same text the window's list
        // shows for the note.
        item(QStringLiteral("001%1").arg(numero, 9, 10, QLatin1Char('0')), 1,
             {{"ITEMNFE_PRODCOD", "77"}, {"ITEMNFE_DESCRICAO", "GRAO"}, {"ITEMNFE_CST", "41"},
              {"ITEMNFE_QTD", "1"}, {"ITEMNFE_PRODVALUNI", "10"}, {"ITEMNFE_PRODVALTOT", "10"}});
    }

    // Looks the note up by series and number without the issuer, which is enough because the notes
    // of this fixture all belong to issuer 1.
    static Situacao situacao(int serie, int numero)
    {
        const core::Registros r = cx().consulta("SELECT NFE_SITUACAO, NFE_STATUS, NFE_RECIBO, NFE_CHAVEACESSO, "
                                                "NFE_SELECAO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND "
                                                "NFE_NUMERO = ?",
                                                {serie, numero});
        // A missing row gives a text that no expected state equals, so a comparison of the state
        // fails visibly instead of matching an empty value.
        if (r.eof())
            return {"<none>", "", "", "", ""};
        return {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4)};
    }

    // Replaces a monitor already running, and the reference returned by an earlier call ends with
    // it. Called before abre() when the test depends on the version, because the window asks for
    // it while opening.
    MonitorNfe& liga(const QJsonObject& c = cenario())
    {
        monitor.emplace(amb.drives(), c);
        monitor->criaPastas();
        return *monitor;
    }
    // Finds a widget of the window by object name and type. The check is an EXPECT because the
    // ASSERT macros return without a value and cannot be used in a function that returns one; the
    // name is put in the message so a renamed widget is easy to spot.
    template <class W = QWidget> W* w(const char* nome) const
    {
        W* c = frm->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    core::Grade* grade(const char* nome) const { return w<core::Grade>(nome); }
    // The click runs the whole command before it returns, with its waits and message boxes. The
    // script of expected boxes therefore has to be filled before this call, and the results can be
    // checked right after it.
    void clica(const char* botao) const { w<QPushButton>(botao)->click(); }

    // Reads the record of the current monitor, so liga() has to come first; requests taken by a
    // monitor since replaced are not in it.
    QList<MonitorNfe::Recebido> pedidos(const QString& prefixo) const { return janelanfe::pedidos(*monitor, prefixo); }
    // The bytes of a request that names a file: command, path, the arguments after it.
    static QByteArray linha(const QString& comando, const QString& caminho, const QString& resto)
    {
        // `resto` brings its own leading comma or is empty. With ",1,,1" the text ends in
        // path,1,,1) and a line break; with "" the path is the one argument. The conversion to
        // code page 1252 gives the bytes the request has on disk.
        return core::paraCp1252(comando + "(" + caminho + resto + ")\r\n");
    }
    QStringList dadosEscritos() const
    {
        // Sorted by name. The tests that read more than one file take this order as the order in
        // which the notes were sent.
        return QDir(platform::caminho(INI)).entryList({"CRIAR_NFE_*.ini"}, QDir::Files, QDir::Name);
    }
    QByteArray le(const QString& windows) const { return amb.le(windows); }
    // Takes a path as the program writes it, with a drive letter, and looks for it under the
    // temporary drives root.
    static bool existe(const QString& windows) { return QFileInfo::exists(platform::caminho(windows)); }

    // Every file under the temporary folder that holds these bytes.
    QStringList arquivosCom(const QByteArray& procurado) const
    {
        // Searches contents and not names, hidden files and subfolders included. A file that
        // cannot be opened is passed over. The result names the files, so a failed comparison with
        // an empty list shows where the bytes were left.
        QStringList achados;
        QDirIterator it(amb.raiz(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(procurado))
                achados << f.fileName();
        }
        return achados;
    }

    // Compares bytes, so line breaks and the code page count as much as the text. This can work
    // because the clock, the computer name and the rows are fixed.
    static void confereGuardado(const QString& nome, const QByteArray& escrito)
    {
        QFile guardado(QStringLiteral(KORVANTO_GOLDEN_NFE "/") + nome);
        // A stored file that is missing or cannot be read counts as empty, so the comparison fails
        // and the bytes produced are written out below, as for any other difference.
        const QByteArray esperado = guardado.open(QIODevice::ReadOnly) ? guardado.readAll() : QByteArray();
        if (escrito != esperado) {
            // The bare name puts the file in the working folder, apart from the stored one, so the
            // two can be compared and the expected file is not overwritten by a run.
            QFile saida(nome);
            if (saida.open(QIODevice::WriteOnly))
                saida.write(escrito);
        }
        EXPECT_EQ(escrito, esperado) << "written to " << nome.toStdString() << " in the test's folder";
    }

    // Seals the password with core::Cifra before storing it, while the expected request has it
    // opened again. The blanks around the serial are there to be removed: the expected request has
    // the serial without them.
    static void certificado()
    {
        cx().executa("UPDATE EMPRESAS SET EMP_NSERIECERTIFICADO = ?, EMP_SENHACERTIFICADO = ?",
                     {" " + SERIE_CERT + " ", core::Cifra(SENHA)});
    }
};

const char* RETORNO = "RETORNO";
const char* SELECIONADAS = "DESEJA TRANSMITIR AS NOTAS SELECIONADAS ?";
const char* TODAS = "DESEJA TRANSMITIR TODAS AS NOTAS ?";
const char* AUTORIZADO = "100-Autorizado o uso da NF-e";   // the stand-in's reason for code 100

} // namespace

// ---------------------------------------------------------------- the whole road

TEST_F(TransmissaoTest, DuasNotasMarcadasArquivosIguaisAosGuardadosEAutorizadas)
{
    // The notes go in before abre(), which fills the list. Notes 1/123 and 2/5000 are marked, so
    // they are the two expected to travel, in this order.
    notaSaida();
    notaEntrada();
    notaSimples(7, "N", "");   // not marked: not sent
    liga();
    abre();
    ASSERT_EQ(w<QLabel>("lblEmitenteCNPJ")->text(), CNPJ);
    // The script lists the boxes in the order they have to appear: one question for the whole run,
    // then one answer box per note. verifyDone() then checks that none of them is still waiting.
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, RETORNO, AUTORIZADO, Button::Ok);
    roteiro.expect(Icon::Information, RETORNO, AUTORIZADO, Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();

    const QStringList arquivos = dadosEscritos();
    ASSERT_EQ(arquivos.size(), 2) << "one data file per note, never the same name twice";
    for (const QString& a : arquivos)
        EXPECT_TRUE(QRegularExpression("^CRIAR_NFE_CAIXA01_1712261000[0-9]{2}\\.ini$").match(a).hasMatch())
            << a.toStdString();
    // The first name in order belongs to the exit note and the second to the entry note, as the
    // notes were sent in that order.
    confereGuardado("transmissao_saida.ini", le(INI + "\\" + arquivos[0]));
    confereGuardado("transmissao_entrada.ini", le(INI + "\\" + arquivos[1]));
    for (const QString& a : arquivos) {
        const QByteArray dados = le(INI + "\\" + a);
        // Exactly one line break closes the file: one has to be there, and a blank line after it
        // is refused.
        EXPECT_TRUE(dados.endsWith("\r\n") && !dados.endsWith("\r\n\r\n"));
        // The section is expected in both files, although the entry note has an empty order
        // number.
        EXPECT_TRUE(dados.contains("\r\n[Compra]\r\n"));
    }

    // The requests as written: the version asked when the window opened, the
    // liveness check, then the one-step command of an issuer in SP for each note
    // in turn; no serial, no certificate request.
    const QList<MonitorNfe::Recebido> r = monitor->recebidos();
    // One version request, one liveness check and one command for each of the two notes make four.
    // The ASSERT protects the indexes used below.
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].nome, "NFE_VERSAO.TXT");
    EXPECT_EQ(r[0].bytes, "NFE.Versao\r\n");
    EXPECT_TRUE(nomeDePedido(r[1].nome, "ACBR_ATIVO_NFE_", MINUTO, ".TXT")) << r[1].nome.toStdString();
    EXPECT_EQ(r[1].bytes, "NFE.ATIVO\r\n");
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(nomeDePedido(r[2 + i].nome, "ACBR_CRIAR_NFE_", MINUTO, ".TXT")) << r[2 + i].nome.toStdString();
        // Ties each command to its own data file by position: the first request names the first
        // file, the second names the second.
        EXPECT_EQ(r[2 + i].bytes, linha("NFE.CriarEnviarNFe", INI + "\\" + arquivos[i], ",1,,1"));
    }

    for (const auto& [serie, numero] : {std::pair {1, 123}, std::pair {2, 5000}}) {
        const Situacao s = situacao(serie, numero);
        EXPECT_EQ(s.situacao, "AUTORIZADO");
        EXPECT_EQ(s.status, "S");
        EXPECT_TRUE(s.recibo.startsWith("1352600000")) << s.recibo.toStdString();
        // The stored key is the three letters NFe and 44 digits, 47 characters in all. The two
        // digits after the letters are the issuer's state, 35 for SP, and mid(3) below drops the
        // letters to get the file name.
        ASSERT_EQ(s.chave.size(), 47);
        EXPECT_TRUE(s.chave.startsWith("NFe35"));
        EXPECT_EQ(s.selecao, "") << "the marks are cleared";
        // The authorised XML copied from the monitor's archive.
        const QString nome = s.chave.mid(3) + "-nfe.xml";
        EXPECT_EQ(le(ASSINADOS + "\\" + nome), le(ARQS + "\\" + nome));
        // Without this, two empty readings would also compare as equal and the copy would look as
        // if it had been made.
        EXPECT_FALSE(le(ASSINADOS + "\\" + nome).isEmpty());
    }
    EXPECT_EQ(situacao(1, 7).situacao, "SALVO");

    // The three lists refilled: the sent notes moved to the transmitted list.
    EXPECT_EQ(grade("gridNotas")->Rows(), 3);
    // Row 1 is the first note of the list. The row count is the number of notes plus two: the one
    // note left gives 3, the two sent give 4 in the transmitted list.
    EXPECT_EQ(grade("gridNotas")->TextMatrix(1, 1), "001000000007");
    EXPECT_EQ(grade("gridtransmitidas")->Rows(), 4);
    EXPECT_EQ(grade("GRIDNOTAMANUTENCAO")->Rows(), 3);
    EXPECT_FALSE(w<QGroupBox>("FRAMEAGUARDE")->isVisible());
    EXPECT_EQ(w<QProgressBar>("pb1")->maximum(), 200);
}

TEST_F(TransmissaoTest, TodasAsNotasSemPerguntarAoMonitorNemLimparMarcas)
{
    // One note marked, one not, one with status 'S'. This command goes by the status and not by
    // the mark, so notes 1 and 2 travel and note 3 stays where it is.
    notaSimples(1, "N", "X");
    notaSimples(2, "N", "");
    notaSimples(3, "S", "");   // settled: never sent again
    liga();
    abre();
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", TODAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, RETORNO, AUTORIZADO, Button::Ok);
    roteiro.expect(Icon::Information, RETORNO, AUTORIZADO, Button::Ok);
    clica("CMDEXPORT");
    roteiro.verifyDone();
    EXPECT_TRUE(pedidos("ACBR_ATIVO_NFE_").isEmpty()) << "no liveness check";
    EXPECT_EQ(situacao(1, 1).status, "S");
    EXPECT_EQ(situacao(1, 2).status, "S");
    EXPECT_EQ(situacao(1, 1).selecao, "X") << "the marks stay";
    EXPECT_EQ(pedidos("ACBR_CRIAR_NFE_").size(), 2);
    // The list is not refilled by this command.
    EXPECT_EQ(grade("gridNotas")->Rows(), 4);

    // Answered No, nothing happens.
    ScriptedInteraction nao;
    // The fourth argument is the answer given to the question: No here, Yes in the run above. With
    // no other box in the script, a run that went on after the No would be noticed.
    nao.expect(Icon::Question, "ATENÇÃO", TODAS, Button::No, Button::No);
    clica("CMDEXPORT");
    nao.verifyDone();
}

// ---------------------------------------------------------------- checks before the run

TEST_F(TransmissaoTest, RotuloDoEmitenteInvalidoRecusaOsDoisEnvios)
{
    notaSimples(1);
    liga();
    abre();
    for (const QString& rotulo : {QStringLiteral("11.222.333/00"), QStringLiteral("11.222.333/0001-812"),
                                 QStringLiteral("__.___.___/____-__")}) {
        SCOPED_TRACE(rotulo.toStdString());
        // Only the label is changed; the company's row stays valid, so the refusal comes from the
        // text on the window. The three texts have ten digits, fifteen digits and the empty mask,
        // where the full number has fourteen.
        w<QLabel>("lblEmitenteCNPJ")->setText(rotulo);
        for (const auto& [botao, pergunta] : {std::pair {"CMDEXPORTASELEC", SELECIONADAS}, std::pair {"CMDEXPORT", TODAS}}) {
            ScriptedInteraction roteiro;
            // The question comes before the check of the issuer, so both commands show two boxes
            // even when nothing can be sent.
            roteiro.expect(Icon::Question, "ATENÇÃO", pergunta, Button::Yes, Button::No);
            roteiro.expect(Icon::Information, "ATENÇÃO",
                           "APERTE 'F1' PARA SELECIONAR A EMPRESA QUE VAI EXPORTAR AS NOTAS", Button::Ok);
            clica(botao);
            roteiro.verifyDone();
        }
    }
    EXPECT_TRUE(pedidos("ACBR_CRIAR_NFE_").isEmpty());
    EXPECT_EQ(situacao(1, 1).situacao, "SALVO");
}

TEST_F(TransmissaoTest, SemNotaSemMarcaOuSemMonitor)
{
    // No monitor runs in this test. The first two refusals do not mention it, which shows that the
    // empty list and the missing mark are found before the monitor is asked whether it is alive.
    abre();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "ATENÇÃO", "NENHUMA NOTA PARA EXPORTAR", Button::Ok);
        clica("CMDEXPORTASELEC");
        roteiro.verifyDone();
    }
    notaSimples(1, "N", "");
    // The note was inserted after the window opened, so the list has to be filled again before the
    // command can see it.
    aba().ListaNotasNaoTransmitidas(CNPJ);
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "ATENÇÃO", "NENHUMA NOTA SELECIONADA", Button::Ok);
        clica("CMDEXPORTASELEC");
        roteiro.verifyDone();
        // The preview without marks.
        roteiro.expect(Icon::Critical, "Atenção", "Nenhuma NF-e selecionado, verifique.", Button::Ok);
        // The preview stops at the same missing mark, but with a message of its own and without
        // asking a question first.
        clica("cmdvisualizadanfe");
        roteiro.verifyDone();
    }
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = 'X'");
    aba().ListaNotasNaoTransmitidas(CNPJ);
    {
        // No monitor running: its request is taken back after ten seconds.
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, qualquer, "ACBR não configurado", Button::Ok);
        clica("CMDEXPORTASELEC");
        roteiro.verifyDone();
    }
    // The run stopped before the first note, so the mark is still there for another try and no
    // data file was written.
    EXPECT_EQ(situacao(1, 1).selecao, "X");
    EXPECT_TRUE(dadosEscritos().isEmpty());
}

TEST_F(TransmissaoTest, NotaMarcadaJaAutorizadaFicaDeFora)
{
    notaSimples(1);
    liga();
    abre();
    // Another workstation settled it after the list was filled.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S', NFE_SITUACAO = 'AUTORIZADO'");
    // Just the question is expected. The list still shows the note as marked and waiting, so it is
    // the row read again from the database that keeps it out, without any message.
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    EXPECT_TRUE(dadosEscritos().isEmpty());
    EXPECT_TRUE(pedidos("ACBR_CRIAR_NFE_").isEmpty());
    EXPECT_EQ(situacao(1, 1).situacao, "AUTORIZADO");
}

// ---------------------------------------------------------------- answers

struct CasoResposta {
    // Serves as the trace label and also as the end of the reason sent back, so the box for the
    // first case reads 100-Motivo autorizada.
    const char* nome;
    const char* cStat;
    const char* situacao;
    const char* status;
};

TEST_F(TransmissaoTest, CodigoDaRespostaDecideASituacao)
{
    // The order matters: case n - 1 belongs to note n, and the copy of the XML is expected for n
    // == 1, the case of code 100. Status 'S' settles a note and 'N' leaves it to be sent again; a
    // code that is not a number falls under the refusals.
    const CasoResposta casos[] = {
        {"autorizada", "100", "AUTORIZADO", "S"},   {"cancelada", "101", "CANCELADO", "S"},
        {"inutilizada", "102", "INUTILIZADO", "S"}, {"denegada", "110", "DENEGADO", "S"},
        {"lote", "656", "À CONSULTAR LOTE", "S"},   {"esquema", "225", "REJEITADO", "N"},
        {"letras", "ABC", "REJEITADO", "N"},
    };
    int numero = 0;
    // Makes one note per case, numbered 1 to 7 in the order of the table, before the window opens.
    for (const CasoResposta& c : casos) {
        Q_UNUSED(c);
        notaSimples(++numero);
    }
    liga();
    abre();
    for (int n = 1; n <= numero; ++n) {
        SCOPED_TRACE(casos[n - 1].nome);
        // Only this note is marked; the stand-in answers with its case.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = IF(NFE_NUMERO = ?, 'X', '')", {n});
        aba().ListaNotasNaoTransmitidas(CNPJ);
        // Replaces the monitor alone, without criaPastas(): the folders made by liga() above are
        // still there. The window stays open through all the cases.
        monitor.emplace(amb.drives(),
                        cenario({regra("NFE.CriarEnviarNFe", {{"cStat", QString::fromLatin1(casos[n - 1].cStat)},
                                                              {"xMotivo", QStringLiteral("Motivo ")
                                                                              + casos[n - 1].nome}})}));
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, RETORNO,
                       QString::fromLatin1(casos[n - 1].cStat) + "-Motivo " + casos[n - 1].nome, Button::Ok);
        clica("CMDEXPORTASELEC");
        roteiro.verifyDone();
        const Situacao s = situacao(1, n);
        EXPECT_EQ(s.situacao, QString::fromUtf8(casos[n - 1].situacao));
        EXPECT_EQ(s.status, casos[n - 1].status);
        EXPECT_EQ(s.chave.size(), 47) << "the key of the answer is stored";
        EXPECT_FALSE(s.recibo.isEmpty());
        // Compares in both directions: the file has to be there for the first case and has to be
        // missing for the other six, although they too bring a key.
        EXPECT_EQ(existe(ASSINADOS + "\\" + s.chave.mid(3) + "-nfe.xml"), n == 1) << "only 100 copies the XML";
    }
}

// A duplicate refusal sends the program to the authority's state of the note;
// when the authority holds none (217), the refusal is recorded as any other.
TEST_F(TransmissaoTest, DuplicidadeDeNotaQueAAutoridadeNaoTemFicaRejeitada)
{
    notaSimples(1);
    // Two rules, one for each command the program will send: the sending is answered with 204 and
    // the query that follows it with 217.
    liga(cenario({regra("NFE.CriarEnviarNFe", {{"cStat", "204"}, {"xMotivo", "Rejeição: Duplicidade de NF-e"}}),
                  regra("NFE.ConsultarNFe", {{"cStat", "217"}, {"xMotivo", "Rejeição: NF-e não consta na base"}})}));
    abre();
    // One answer box is expected, with the refusal of the sending. The answer to the query decides
    // what is recorded but is not shown.
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, RETORNO, u"204-Rejeição: Duplicidade de NF-e"_qs, Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    const Situacao s = situacao(1, 1);
    EXPECT_EQ(s.situacao, "REJEITADO");
    EXPECT_EQ(s.status, "N");
    EXPECT_EQ(pedidos("CONSULTAR_NFE_").size(), 1) << "the authority was asked once";
}

TEST_F(TransmissaoTest, DuasGrafiasDaResposta)
{
    // Both passes use note 1/1, so the row, its items and the folder of signed files are cleared
    // at the start of each. Left there, the copy of the first pass could hide a missing result in
    // the second.
    for (const QString& versao : {QStringLiteral("OK: 1.4.0.0"), QStringLiteral("OK: 1.2.0.16")}) {
        SCOPED_TRACE(versao.toStdString());
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        cx().executa("DELETE FROM ITEM_NFE");
        QDir(platform::caminho(ASSINADOS)).removeRecursively();
        notaSimples(1);
        liga(cenario({}, versao));
        abre();
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, RETORNO, AUTORIZADO, Button::Ok);
        clica("CMDEXPORTASELEC");
        roteiro.verifyDone();
        const Situacao s = situacao(1, 1);
        EXPECT_EQ(s.situacao, "AUTORIZADO");
        EXPECT_EQ(s.chave.size(), 47);
        EXPECT_TRUE(s.recibo.startsWith("1352600000"));
        // Closes the window so that the next pass opens a new one, which asks the monitor for its
        // version again.
        dialogo.reset();
    }
    // A mixed-case answer read with the other version's spelling finds nothing:
    // the note is rejected, and its stored key and protocol stay.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'N', NFE_SELECAO = 'X'");
    // Kept to show below that the refusal changes the state and the status but leaves the key and
    // the protocol of the earlier answer.
    const Situacao antes = situacao(1, 1);
    liga(cenario({}, "OK: 1.2.0.16"));
    abre();
    // Set after abre(), because the opening asks the monitor for the version. From here on the
    // program expects the spelling of one version while the monitor writes that of the other.
    nfe::monitor::VERSAO_ACBR() = "OK:1.4.0.0";
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    // The box joins code, hyphen and reason. Neither of them was found, so the hyphen is left
    // alone, and an empty code counts as a refusal.
    roteiro.expect(Icon::Information, RETORNO, "-", Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    const Situacao s = situacao(1, 1);
    EXPECT_EQ(s.situacao, "REJEITADO");
    EXPECT_EQ(s.status, "N");
    EXPECT_EQ(s.chave, antes.chave);
    EXPECT_EQ(s.recibo, antes.recibo);
}

TEST_F(TransmissaoTest, EmitenteForaDeSpCriaEDepoisEnvia)
{
    // The state alone selects the two-step road: first the XML is made from the data file, then a
    // second request sends that XML.
    cx().executa("UPDATE EMPRESAS SET EMP_UF = 'MG'");
    notaSimples(1);
    liga();
    abre();
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, RETORNO, AUTORIZADO, Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    // The data file made into an XML, and the XML the monitor named sent.
    const QList<MonitorNfe::Recebido> criados = pedidos("ACBR_CRIAR_NFE_");
    const QList<MonitorNfe::Recebido> enviados = pedidos("ACBR_ENVIAR_NFE_");
    ASSERT_EQ(criados.size(), 1);
    ASSERT_EQ(enviados.size(), 1);
    ASSERT_EQ(dadosEscritos().size(), 1);
    EXPECT_TRUE(nomeDePedido(criados[0].nome, "ACBR_CRIAR_NFE_", MINUTO, ".TXT")) << criados[0].nome.toStdString();
    EXPECT_EQ(criados[0].bytes, linha("NFE.CriarNFe", INI + "\\" + dadosEscritos()[0], ""));
    EXPECT_TRUE(nomeDePedido(enviados[0].nome, "ACBR_ENVIAR_NFE_", MINUTO, ".TXT")) << enviados[0].nome.toStdString();
    // The path comes from the answer to the first request and names the XML in the monitor's
    // archive, called after the key without its first three letters. The arguments differ from the
    // one-step command: ,1,1,1 here and ,1,,1 there.
    EXPECT_EQ(enviados[0].bytes,
              linha("NFE.CriarEnviarNFe", ARQS + "\\" + situacao(1, 1).chave.mid(3) + "-nfe.xml", ",1,1,1"));
    EXPECT_EQ(situacao(1, 1).situacao, "AUTORIZADO");

    // A refused creation is shown and nothing is sent.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'N', NFE_SELECAO = 'X'");
    aba().ListaNotasNaoTransmitidas(CNPJ);
    // The new monitor starts with an empty record, so the check below that nothing was sent speaks
    // of this second run alone.
    monitor.emplace(amb.drives(),
                    cenario({regra("NFE.CriarNFe", {{"erro", "ERRO: Rejeição: IE do destinatário inválida"}})}));
    ScriptedInteraction erro;
    erro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    erro.expect(Icon::Information, qualquer, "ERRO: Rejeição: IE do destinatário inválida\r\n", Button::Ok);
    clica("CMDEXPORTASELEC");
    erro.verifyDone();
    EXPECT_TRUE(pedidos("ACBR_ENVIAR_NFE_").isEmpty());
    // The UPDATE above put the status back to 'N' and left the state alone. Finding the old state
    // beside the new status shows that the refused creation wrote nothing to the row.
    EXPECT_EQ(situacao(1, 1).situacao, "AUTORIZADO");
    EXPECT_EQ(situacao(1, 1).status, "N");
}

// ---------------------------------------------------------------- two workstations

TEST_F(TransmissaoTest, AutorizadaPorOutraEstacaoNaoViraRejeitada)
{
    notaSimples(1);
    // The delay leaves wait steps between the request and its answer; the other workstation's
    // update is made in one of them. The answer itself is a refusal with an empty key and an empty
    // protocol.
    liga(cenario({regra("NFE.CriarEnviarNFe",
                        {{"cStat", "204"}, {"atrasoMs", 3000},
                         {"resposta", "OK: Lote processado\r\n[RETORNO]\r\nCStat=204\r\nXMotivo=Duplicidade de "
                                      "NF-e\r\nCUF=35\r\nChNFe=\r\nDhRecbto=17/12/2026\r\nNProt=\r\nDigVal=\r\n"}})}));
    abre();
    const QString chave = "NFe35261211222333000181550010000000011000000010";
    bool feito = false;
    aCadaPasso = [&] {
        // The other workstation's run is answered first, while this one waits.
        if (feito || pedidos("ACBR_CRIAR_NFE_").isEmpty())
            return;
        feito = true;
        // Goes through the administration connection and not the program's own, as a change from
        // another workstation would.
        testsupport::BancoDeTeste::instancia().admin().executa(
            "UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S', NFE_SITUACAO = 'AUTORIZADO', "
            "NFE_CHAVEACESSO = ?, NFE_RECIBO = '135260000099999' WHERE NFE_NUMERO = 1",
            {chave});
    };
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, RETORNO, "204-Duplicidade de NF-e", Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    // Without this the test could pass on a run in which the other workstation had not acted at
    // all.
    ASSERT_TRUE(feito);
    const Situacao s = situacao(1, 1);
    // The box shows the refusal, but the row keeps what the other workstation recorded: a settled
    // note is not turned into a rejected one by a later answer.
    EXPECT_EQ(s.situacao, "AUTORIZADO");
    EXPECT_EQ(s.status, "S");
    EXPECT_EQ(s.chave, chave);
    EXPECT_EQ(s.recibo, "135260000099999");
}

TEST_F(TransmissaoTest, RespostaSemChaveNemProtocoloGuardaOsAnteriores)
{
    notaSimples(1);
    // The note starts with a key and a protocol, as after an earlier sending, so that there is
    // something an empty answer could overwrite.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_CHAVEACESSO = 'NFe3526', NFE_RECIBO = '777'");
    liga(cenario({regra("NFE.CriarEnviarNFe",
                        {{"resposta", "OK: Lote processado\r\n[RETORNO]\r\nCStat=204\r\nXMotivo=Duplicidade\r\n"
                                      "CUF=35\r\nChNFe=\r\nDhRecbto=\r\nNProt=\r\nDigVal=\r\n"}})}));
    abre();
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, RETORNO, "204-Duplicidade", Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    const Situacao s = situacao(1, 1);
    EXPECT_EQ(s.situacao, "REJEITADO");
    EXPECT_EQ(s.status, "N");
    EXPECT_EQ(s.chave, "NFe3526") << "never \"NFe\" alone";
    EXPECT_EQ(s.recibo, "777");
}

// ---------------------------------------------------------------- failures

TEST_F(TransmissaoTest, ErroDoMonitorVerbatimESemRespostaAteOLimite)
{
    // The overall limit of the wait, in seconds and stored as text. The message of the second part
    // repeats this number, so the two have to change together.
    platform::Instalacao::setValor(nfe::monitor::ChaveLimiteMonitor, "40");
    notaSimples(1);
    liga(cenario({regra("NFE.CriarEnviarNFe", {{"erro", "ERRO: Falha na comunicação com a SEFAZ (código 108)"}})}));
    abre();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
        // Shown as the monitor wrote it, its line break included.
        roteiro.expect(Icon::Information, qualquer, "ERRO: Falha na comunicação com a SEFAZ (código 108)\r\n",
                       Button::Ok);
        clica("CMDEXPORTASELEC");
        roteiro.verifyDone();
        // Message 0 is the question and message 1 the error. The text is compared whole, including
        // the line break at its end.
        EXPECT_EQ(roteiro.messages()[1].text, "ERRO: Falha na comunicação com a SEFAZ (código 108)\r\n");
    }
    // An error of the monitor is not an answer from the authority, so the note stays as it was and
    // can be sent again.
    EXPECT_EQ(situacao(1, 1).situacao, "SALVO");
    EXPECT_EQ(situacao(1, 1).status, "N");

    // Taken and never answered: the wait ends at the overall limit.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = 'X'");
    aba().ListaNotasNaoTransmitidas(CNPJ);
    monitor.emplace(amb.drives(), cenario({regra("NFE.CriarEnviarNFe", {{"naoResponde", true}})}));
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, qualquer,
                   "O monitor ACBr não respondeu dentro do limite de 40 segundos; a nota não foi alterada.", Button::Ok);
    // Read before the click. The clock is fixed and moves on with the wait steps, so the 40
    // seconds are simulated and no real time passes.
    const QDateTime inicio = platform::agora();
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    // At least 40 and not exactly 40, because the click also covers the other waits of the run,
    // such as the liveness check.
    EXPECT_GE(inicio.secsTo(platform::agora()), 40);
    EXPECT_EQ(situacao(1, 1).situacao, "SALVO");
    EXPECT_EQ(situacao(1, 1).status, "N");
}

TEST_F(TransmissaoTest, EmitenteRecusadoOuNotaSemItensEncerraAli)
{
    notaSimples(1);
    notaSimples(2);
    // The note in the middle loses its item, so the run has one note before the failure and one
    // after it.
    cx().executa("DELETE FROM ITEM_NFE WHERE ITEMNFE_COD = '001000000002'");
    notaSimples(3);
    liga();
    abre();
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, RETORNO, AUTORIZADO, Button::Ok);
        roteiro.expect(Icon::Critical, qualquer, "NFe não contém itens, verifique!", Button::Ok);
        clica("CMDEXPORTASELEC");
        roteiro.verifyDone();
    }
    EXPECT_EQ(situacao(1, 1).situacao, "AUTORIZADO");
    EXPECT_EQ(situacao(1, 2).situacao, "SALVO");
    EXPECT_EQ(situacao(1, 3).situacao, "SALVO") << "the notes after it are not processed";
    // The waiting frame has to be hidden on this road too, where the run ends before its last
    // note.
    EXPECT_FALSE(w<QGroupBox>("FRAMEAGUARDE")->isVisible());

    // The issuer refused at the second note: the first keeps its answer.
    item("001000000002", 1, {{"ITEMNFE_PRODCOD", "77"}, {"ITEMNFE_CST", "41"}, {"ITEMNFE_PRODVALTOT", "10"}});
    // Marks notes 2 and 3; note 2 has its item back from the line above and can travel this time.
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = IF(NFE_NUMERO > 1, 'X', '')");
    aba().ListaNotasNaoTransmitidas(CNPJ);
    bool recusado = false;
    aCadaPasso = [&] {
        // The record still holds the request of note 1 from the first part, so a size of 2 means
        // that the request of note 2 has been taken. The postal code is blanked at that point,
        // after note 2 passed the check and before note 3 is reached. It shows that the issuer is
        // read again for each note.
        if (!recusado && pedidos("ACBR_CRIAR_NFE_").size() == 2) {
            recusado = true;
            testsupport::BancoDeTeste::instancia().admin().executa("UPDATE EMPRESAS SET EMP_CEP = ''");
        }
    };
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, RETORNO, AUTORIZADO, Button::Ok);
    roteiro.expect(Icon::Critical, qualquer, "CEP do Emitente Inválida, verifique!", Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    EXPECT_EQ(situacao(1, 2).situacao, "AUTORIZADO");
    EXPECT_EQ(situacao(1, 3).situacao, "SALVO");
}

// ---------------------------------------------------------------- preview

TEST_F(TransmissaoTest, VisualizacaoEscreveOArquivoEAbreOPdfSemMudarANota)
{
    notaSimples(1);
    liga();
    abre();
    // Records the programs the code asks to start, so the test can look at the command and no
    // viewer opens.
    testsupport::LancadorGravado lancador;
    ScriptedInteraction roteiro;   // no question, no answer box
    clica("cmdvisualizadanfe");
    roteiro.verifyDone();
    ASSERT_EQ(dadosEscritos().size(), 1);
    // The XML made from the data file, and its DANFE asked for; nothing sent.
    const QStringList xmls = QDir(platform::caminho(ARQS)).entryList({"*-nfe.xml"}, QDir::Files);
    // The preview stores no key in the row, so the name of the XML is taken from the folder. With
    // one file there, xmls[0] is the one the print request has to name.
    ASSERT_EQ(xmls.size(), 1);
    const QList<MonitorNfe::Recebido> criados = pedidos("ACBR_CRIAR_NFE_");
    ASSERT_EQ(criados.size(), 1);
    EXPECT_EQ(criados[0].bytes, linha("NFE.CriarNFe", INI + "\\" + dadosEscritos()[0], ""));
    const QList<MonitorNfe::Recebido> danfes = pedidos("IMPRIMIR_NFE_");
    ASSERT_EQ(danfes.size(), 1);
    EXPECT_TRUE(nomeDePedido(danfes[0].nome, "IMPRIMIR_NFE_", MINUTO, ".txt")) << danfes[0].nome.toStdString();
    EXPECT_EQ(danfes[0].bytes, linha("NFE.ImprimirDANFEPDF", ARQS + "\\" + xmls[0], ",,1"));
    EXPECT_TRUE(pedidos("ACBR_ENVIAR_NFE_").isEmpty());
    EXPECT_TRUE(pedidos("ACBR_SET_NFE_CERTIFICADO").isEmpty());
    const Situacao s = situacao(1, 1);
    EXPECT_EQ(s.situacao, "SALVO");
    EXPECT_EQ(s.status, "N");
    EXPECT_EQ(s.selecao, "X") << "the marks stay";
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].programa, platform::programaAbrirArquivo());
    // value(0) gives an empty text when there is no argument, so the checks below fail in the
    // ordinary way.
    const QString pdf = lancador.pedidos[0].argumentos.value(0);
    EXPECT_TRUE(pdf.endsWith(".pdf"));
    EXPECT_TRUE(QFileInfo(pdf).isFile());
    // The document opened has to be the one in the monitor's own PDF folder, reached through the
    // temporary drives root.
    EXPECT_TRUE(QFileInfo(pdf).absoluteFilePath().startsWith(platform::caminho("C:\\ACBrMonitorPLUS\\PDF")));
}

TEST_F(TransmissaoTest, RaizConfiguradaComCerquilhaGanhaABarraFinal)
{
    cx().executa("UPDATE CONFIGURA SET CONF_DIRETORIO_NFE_APP = 'D:#NOTAS'");
    // The constructor already had the configuration reloaded, so it has to be dropped again for
    // the changed row to be read.
    core::reiniciaConfiguracaoGeral();
    notaSimples(1);
    liga();
    abre();
    testsupport::LancadorGravado lancador;
    ScriptedInteraction roteiro;
    clica("cmdvisualizadanfe");
    roteiro.verifyDone();
    EXPECT_EQ(QDir(platform::caminho("D:\\NOTAS\\nfe-acbr\\NFe\\11222333000181\\ini\\202612"))
                  .entryList({"CRIAR_NFE_*.ini"}, QDir::Files)
                  .size(),
              1);
    EXPECT_TRUE(dadosEscritos().isEmpty()) << "nothing under the default root";
}

// ---------------------------------------------------------------- the certificate

TEST_F(TransmissaoTest, CertificadoEnviadoComASenhaQueNaoFicaEmArquivo)
{
    certificado();
    for (int n = 1; n <= 3; ++n)
        notaSimples(n);
    liga();
    abre();
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    for (int n = 1; n <= 3; ++n)
        roteiro.expect(Icon::Information, RETORNO, AUTORIZADO, Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    // The local list hides the helper of the same name, so the record is read directly. The file
    // name is compared whole because, unlike the other requests of the run, it is fixed and has no
    // time in it.
    QList<QByteArray> pedidos;
    for (const auto& r : monitor->recebidos())
        if (r.nome == "ACBR_SET_NFE_CERTIFICADO.TXT")
            pedidos << r.bytes;
    ASSERT_EQ(pedidos.size(), 3) << "one per note";
    EXPECT_EQ(pedidos[0], "NFe.SetCertificado(\"" + SERIE_CERT.toLatin1() + "\", \"" + SENHA.toLatin1() + "\")\r\n");
    // By the end of the run the request files must be gone from the tree. The second search looks
    // for the same password written out in hexadecimal.
    EXPECT_EQ(arquivosCom(SENHA.toLatin1()), QStringList());
    EXPECT_EQ(arquivosCom(SENHA.toUtf8().toHex()), QStringList());
    EXPECT_TRUE(nfe::transmission::EMITENTE_ACBR().SENHACERTIFICADO.isEmpty()) << "nor in memory after the run";
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(situacao(1, n).situacao, "AUTORIZADO");
}

TEST_F(TransmissaoTest, FimDoProgramaNoMeioDoCertificadoNaoDeixaASenha)
{
    certificado();
    notaSimples(1);
    // The monitor leaves the request where it was written, so there is a wait step in which the
    // file with the password is on the disk.
    liga(cenario({regra("NFe.SetCertificado", {{"naoRetira", true}})}));
    abre();
    // Turns the end of the program into an exception, so the test process lives on and can look at
    // what was left behind.
    platform::encerramentoLancaExcecao();
    bool pedidoNoDisco = false;
    aCadaPasso = [&] {
        // The program ends while the request, password and all, waits in the input folder.
        if (existe("C:\\ACBrMonitorPLUS\\ENT\\ACBR_SET_NFE_CERTIFICADO.TXT")) {
            pedidoNoDisco = true;
            platform::encerraPrograma(0);
        }
    };
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    EXPECT_THROW(clica("CMDEXPORTASELEC"), platform::ProgramaEncerrado);
    // The step refers to a local variable of this test, so it is taken out once the click is over.
    aCadaPasso = {};
    roteiro.verifyDone();
    // Confirms that the file had really been there; otherwise the search below would find nothing
    // for the wrong reason.
    EXPECT_TRUE(pedidoNoDisco);
    EXPECT_EQ(arquivosCom(SENHA.toLatin1()), QStringList());
    EXPECT_TRUE(nfe::transmission::EMITENTE_ACBR().SENHACERTIFICADO.isEmpty());
    EXPECT_EQ(situacao(1, 1).situacao, "SALVO");
}

TEST_F(TransmissaoTest, DefineCertificadoAbreASenhaSelada)
{
    certificado();
    liga();
    // Called directly, without the window, and with the masked number. It has to find the company,
    // trim the serial and open the sealed password on its own.
    nfe::transmission::DefineCertificadoACBr(CNPJ);
    ASSERT_FALSE(monitor->recebidos().isEmpty());
    EXPECT_EQ(monitor->recebidos().last().bytes,
              "NFe.SetCertificado(\"" + SERIE_CERT.toLatin1() + "\", \"" + SENHA.toLatin1() + "\")\r\n");
    EXPECT_EQ(arquivosCom(SENHA.toLatin1()), QStringList());
}

// ---------------------------------------------------------------- answers not to be trusted

struct CasoCaminho {
    const char* nome;
    const char* resposta;
    const char* caminho;   // as the refusal names it
};

TEST_F(TransmissaoTest, CaminhoDaRespostaForaDasPastasDoMonitor)
{
    // In MG the monitor's answer names the XML that the next request will send. The one-step
    // command used for SP has no such path to check.
    cx().executa("UPDATE EMPRESAS SET EMP_UF = 'MG'");
    notaSimples(1);
    // The file exists, so a refusal comes from where it lies and not from its absence.
    amb.escreve("C:\\Windows\\fora.xml", "<NFe/>");
    // The first path begins inside the monitor's folder, but its two steps up lead to C:\Windows.
    // The second is outside from the start, the third is inside with another extension, and the
    // last answer has no path at all, so the message ends with an empty one.
    const CasoCaminho casos[] = {
        {"subida", "OK: C:\\ACBrMonitorPLUS\\Arqs\\..\\..\\Windows\\fora.xml\r\n",
         "C:\\ACBrMonitorPLUS\\Arqs\\..\\..\\Windows\\fora.xml"},
        {"outra_pasta", "OK: C:\\Windows\\fora.xml\r\n", "C:\\Windows\\fora.xml"},
        {"outra_extensao", "OK: C:\\ACBrMonitorPLUS\\Arqs\\nota.exe\r\n", "C:\\ACBrMonitorPLUS\\Arqs\\nota.exe"},
        {"ok_sozinho", "OK\r\n", ""},
    };
    abre();
    for (const CasoCaminho& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new monitor for each case, so the check that no sending was asked for covers this case
        // alone.
        liga(cenario({regra("NFE.CriarNFe", {{"resposta", QString::fromUtf8(c.resposta)}})}));
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, qualquer,
                       QString("O monitor ACBr informou um arquivo XML fora das suas pastas; a nota não foi enviada:\n") +
                           c.caminho,
                       Button::Ok);
        clica("CMDEXPORTASELEC");
        roteiro.verifyDone();
        EXPECT_TRUE(pedidos("ACBR_ENVIAR_NFE_").isEmpty());
        EXPECT_EQ(situacao(1, 1).status, "N");
        // Marks the note again and refills the list, so the next case finds something to send.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = 'X'");
        aba().ListaNotasNaoTransmitidas(CNPJ);
    }
    // The preview opens no PDF outside the monitor's folders.
    amb.escreve("C:\\Windows\\fora.pdf", "%PDF-1.4");
    testsupport::LancadorGravado lancador;
    for (const char* pdf : {"OK: Arquivo criado em: C:\\Windows\\fora.pdf",
                            "OK: Arquivo criado em: C:\\ACBrMonitorPLUS\\PDF\\..\\..\\Windows\\fora.pdf"}) {
        SCOPED_TRACE(pdf);
        liga(cenario({regra("NFE.ImprimirDANFEPDF", {{"resposta", QString::fromUtf8(pdf)}})}));
        // The script is empty: the preview shows no box when it declines to open the document.
        ScriptedInteraction roteiro;
        clica("cmdvisualizadanfe");
        roteiro.verifyDone();
        // The print request did go out, so it is the path in its answer that keeps the document
        // from being opened.
        EXPECT_EQ(pedidos("IMPRIMIR_NFE_").size(), 1);
    }
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST_F(TransmissaoTest, ChaveComSubidaNaoCopiaNadaDeFora)
{
    notaSimples(1);
    // Puts a file outside the folder of signed copies for the climbing key to aim at, so that a
    // copy would have something to bring in.
    amb.escreve("C:\\segredo-nfe.xml", "<segredo/>");
    // The code is 100, which would otherwise record the note as authorised and copy its XML. The
    // key is therefore checked before either of these is done.
    liga(cenario({regra("NFE.CriarEnviarNFe",
                        {{"resposta", "OK: Lote\r\n[RETORNO]\r\nCStat=100\r\nXMotivo=Autorizado\r\nCUF=35\r\n"
                                      "ChNFe=..\\..\\..\\..\\..\\segredo\r\nDhRecbto=x\r\nNProt=1\r\nDigVal=\r\n"}})}));
    abre();
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    // A key that is no key of this note: nothing is recorded.
    roteiro.expect(Icon::Warning, RETORNO,
                   "A resposta do monitor ACBr traz a chave de acesso \"..\\..\\..\\..\\..\\segredo\", que não é da "
                   "nota de série 001, número 000000001; nada foi gravado nesta nota.",
                   Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    EXPECT_EQ(situacao(1, 1).situacao, "SALVO");
    EXPECT_EQ(situacao(1, 1).status, "N");
    // A folder that was not created also gives an empty list, so the check holds whether or not
    // the program made it.
    EXPECT_TRUE(QDir(platform::caminho(ASSINADOS)).entryList(QDir::Files).isEmpty());
}

TEST(CaminhoDoMonitor, SoDentroDasPastasComAExtensao)
{
    testsupport::AmbienteTemporario amb;
    using nfe::transmission::CaminhoDoMonitor;
    // Neither of these two files exists, so the answer depends on the path and not on finding the
    // file. The second also shows that the extension is compared without regard to case.
    EXPECT_TRUE(CaminhoDoMonitor("C:\\ACBrMonitorPLUS\\Arqs\\1\\NFe\\x-nfe.xml", ".xml"));
    EXPECT_TRUE(CaminhoDoMonitor("C:\\ACBrMonitorPLUS\\PDF\\x.PDF", ".pdf"));
    EXPECT_FALSE(CaminhoDoMonitor("C:\\ACBrMonitorPLUS\\PDF\\x.pdf", ".xml"));
    EXPECT_FALSE(CaminhoDoMonitor("C:\\ACBrMonitorPLUS\\..\\x.xml", ".xml"));
    // Shares its first letters with the monitor's folder but is another folder: a plain comparison
    // of the beginning of the text would let it through.
    EXPECT_FALSE(CaminhoDoMonitor("C:\\ACBrMonitorPLUSX\\x.xml", ".xml"));
    // The folder itself is no file in it, and an empty path below is refused as well.
    EXPECT_FALSE(CaminhoDoMonitor("C:\\ACBrMonitorPLUS\\", ".xml"));
    EXPECT_FALSE(CaminhoDoMonitor("", ".xml"));
    EXPECT_FALSE(CaminhoDoMonitor("D:\\ACBrMonitorPLUS\\x.xml", ".xml"));
#ifndef Q_OS_WIN
    // A link in the monitor's folder that leads out of it.
    amb.escreve("C:\\fora.pdf", "%PDF");
    // The folder has to exist before a link can be made in it; this test has no monitor to create
    // it.
    QDir().mkpath(platform::caminho("C:\\ACBrMonitorPLUS\\PDF"));
    ASSERT_TRUE(QFile::link(platform::caminho("C:\\fora.pdf"), platform::caminho("C:\\ACBrMonitorPLUS\\PDF\\ln.pdf")));
    // The text of the path is inside the folder and the extension fits, so the refusal shows that
    // the link is followed to its target.
    EXPECT_FALSE(CaminhoDoMonitor("C:\\ACBrMonitorPLUS\\PDF\\ln.pdf", ".pdf"));
    amb.escreve("C:\\ACBrMonitorPLUS\\PDF\\dentro.pdf", "%PDF");
    // The real file beside the link is accepted, so the refusal above was due to the link and not
    // to the folder.
    EXPECT_TRUE(CaminhoDoMonitor("C:\\ACBrMonitorPLUS\\PDF\\dentro.pdf", ".pdf"));
#endif
}

TEST_F(TransmissaoTest, ArquivoDePermissaoSoNoWindows)
{
    // Creates the batch file on each platform, so that where nothing is started the reason is the
    // platform and not a missing file.
    QDir().mkpath(amb.pastaPrograma());
    QFile bat(QDir(amb.pastaPrograma()).filePath("CORRIGIR_PERMISSAO_PASTA.bat"));
    ASSERT_TRUE(bat.open(QIODevice::WriteOnly));
    bat.write("@echo off\r\n");
    bat.close();
    testsupport::LancadorGravado lancador;
    const bool iniciou = nfe::transmission::CorrigePermissaoPasta();
#ifdef Q_OS_WIN
    EXPECT_TRUE(iniciou);
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_TRUE(lancador.pedidos[0].argumentos.isEmpty());
    // The program is started and left to run; the caller does not wait for it to end.
    EXPECT_FALSE(lancador.pedidos[0].aguardou);
#else
    EXPECT_FALSE(iniciou);
    EXPECT_TRUE(lancador.pedidos.isEmpty());
#endif
}

TEST(SituacaoDoCodigo, TabelaDasSituacoes)
{
    using nfe::transmission::SituacaoDoCodigo;
    EXPECT_EQ(SituacaoDoCodigo("100").situacao, "AUTORIZADO");
    EXPECT_EQ(SituacaoDoCodigo("656").situacao, QStringLiteral("À CONSULTAR LOTE"));
    EXPECT_EQ(SituacaoDoCodigo("656").status, "S");
    // An answer without a code counts as a refusal, as when the fields are read with the wrong
    // spelling.
    EXPECT_EQ(SituacaoDoCodigo("").situacao, "REJEITADO");
    // Begins with 100 but is another code: the whole text is compared, so it is not taken for an
    // authorisation.
    EXPECT_EQ(SituacaoDoCodigo("1000").status, "N");
}
