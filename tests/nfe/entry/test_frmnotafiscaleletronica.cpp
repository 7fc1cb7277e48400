#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/numeracaonfe.h"

#include "monitornfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "core/mascara.h"
#include "widgets/twips.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "shell/mdicadastros.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

using nfe::entry::FrmNotaFiscalEletronica;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString TITULO = QStringLiteral("Nota Fiscal Eletrônica Versão - 4.0");
const QDateTime AGORA(QDate(2026, 3, 2), QTime(7, 5, 9));

// What the transmission side was asked, in order.
struct LadoGravado : nfe::entry::LadoTransmissao {
    QStringList* chamadas;
    explicit LadoGravado(QStringList* c) : chamadas(c) {}
    void ListaNotasNaoTransmitidas(FrmNotaFiscalEletronica&, const QString& cnpj) override
    {
        *chamadas << "naoTransmitidas:" + cnpj;
    }
    void ListaNotasTransmitidas(FrmNotaFiscalEletronica&, const QString& cnpj, bool primeira, bool) override
    {
        *chamadas << QStringLiteral("transmitidas:%1:%2").arg(cnpj, primeira ? "1" : "0");
    }
    void ListaNotasExportadas(FrmNotaFiscalEletronica&, const QString& cnpj) override
    {
        *chamadas << "exportadas:" + cnpj;
    }
    void CriaPastasNFe(const QString& cnpj) override { *chamadas << "pastas:" + cnpj; }
    void OrganizaArquivosNFe(const QString& cnpj) override { *chamadas << "organiza:" + cnpj; }
    void MostraDestinatario(FrmNotaFiscalEletronica&, const QString& t) override { *chamadas << "destinatario:" + t; }
    void HabilitaCfopBaixaEstoque(FrmNotaFiscalEletronica&, bool h) override
    {
        *chamadas << QStringLiteral("cfop:%1").arg(h);
    }
};

// The window with its searches of the typing tab recorded.
struct FormGravado : FrmNotaFiscalEletronica {
    QStringList* chamadas;
    explicit FormGravado(QStringList* c) : chamadas(c) {}
    void PesquisaDestinatario(bool fornecedor) override { *chamadas << (fornecedor ? "fornecedor" : "cliente"); }
    void CarregaProdutoItem() override { *chamadas << "produto"; }
    void PesquisaTransportadoraNFe() override { *chamadas << "transportadora"; }
    void PesquisaCfopNatureza() override { *chamadas << "cfop"; }
    void GravaNotaQueda() override { *chamadas << "queda"; }
};

// The window with its crash-copy calls recorded, and whether they would act.
struct FormQueda : FrmNotaFiscalEletronica {
    QStringList* chamadas;
    explicit FormQueda(QStringList* c) : chamadas(c) {}
    void GravaNotaQueda() override { *chamadas << QStringLiteral("grava:%1").arg(visivelParaQueda()); }
    void ApagaNotaQueda() override { *chamadas << QStringLiteral("apaga:%1").arg(visivelParaQueda()); }
    void RecuperaNotaQueda() override
    {
        *chamadas << QStringLiteral("recupera:") + cnpjEmitente();
        // The restore shows the interrupted note's issuer itself.
        MOSTRA_EMI_EMPRESA("2");
    }
};

struct Firma {
    int cod;
    QString nome = "PADARIA ESTRELA";
    QString cnpj = "11.222.333/0001-81";
    QString ie = "123456";
    QString end = "RUA A, 10";
    QString bai = "CENTRO";
    QString uf = "SP";
    QString cid = "SAO PAULO";
    QString padrao = "N";
};

struct NotaFiscalTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    QStringList lado;
    std::unique_ptr<QDialog> dialogo;
    FrmNotaFiscalEletronica* frm = nullptr;

    NotaFiscalTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"QUEDA_NFE", "QUEDA_NFE_PRODUTOS", "EMPRESAS", "NOTA_FISCAL_ELETRONICA", "NOTA_FISCAL_ELETRONICA_EXCECAO", "DUPLICATA_NFE",
                              "CIDADES", "ESTADOS", "CONFIGURA", "CLIENTES", "FORNECEDORES"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA) VALUES ('N')");
        core::reiniciaConfiguracaoGeral();
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO')");
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3548500', 'SP', 'SANTOS')");
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        nfe::entry::reiniciaEstadoNFe();
        nfe::entry::instalaLadoTransmissao(std::make_unique<LadoGravado>(&lado));
        platform::fixaAgora(AGORA);
    }
    ~NotaFiscalTest() override
    {
        dialogo.reset();
        nfe::entry::instalaLadoTransmissao(nullptr);
        platform::setPassoDeEspera({});
        platform::fixaAgora(std::nullopt);
    }

    static void firma(const Firma& f)
    {
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                     "EMP_PADRAO_NFE, EMP_INFONFE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {f.cod, f.nome, f.cnpj, f.ie, f.end, f.bai, f.uf, f.cid, f.padrao,
                      QStringLiteral("INFO DA %1").arg(f.cod)});
    }
    static void nota(int emitente, int serie, qint64 numero, const QString& status = "N",
                     const QString& emissao = "2026-03-01 10:00:00", const QString& destinatario = "")
    {
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_DTEMISS, NFE_NATUOPER, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_TOTALNOTA) "
                     "VALUES (?, ?, ?, ?, ?, 'venda', 'C', ?, 12.5)",
                     {QString::number(emitente), serie, numero, status, emissao, destinatario});
    }
    static int conta(const QString& tabela)
    {
        return cx().consulta("SELECT COUNT(*) FROM " + tabela).campo(0).toInt();
    }

    // The window as the program's registry builds it, shown (its load runs).
    FrmNotaFiscalEletronica& abre()
    {
        dialogo.reset(core::criaFormulario("FrmNotaFiscalEletronica", TITULO));
        frm = qobject_cast<FrmNotaFiscalEletronica*>(dialogo.get());
        EXPECT_NE(frm, nullptr);
        frm->show();
        return *frm;
    }
    FormGravado& abreGravado(QStringList* chamadas)
    {
        auto* g = new FormGravado(chamadas);
        dialogo.reset(g);
        frm = g;
        g->show();
        return *g;
    }
    template <class W = QLineEdit>
    W* w(const char* nome) const
    {
        W* c = frm->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    QString texto(const char* nome) const
    {
        if (auto* c = frm->findChild<QComboBox*>(nome))
            return c->currentText();
        if (auto* l = frm->findChild<QLabel*>(nome))
            return l->text();
        if (auto* p = frm->findChild<QPlainTextEdit*>(nome))
            return p->toPlainText();
        return w(nome)->text();
    }
    QTabWidget* aba(const char* nome) const { return w<QTabWidget>(nome); }
    void sai(const char* nome) const
    {
        QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w<QWidget>(nome), &ev);
    }
    bool quadrosHabilitados() const
    {
        for (const char* q : {"frameDadosNota", "frameProdutos", "frameValores", "frameDadosAdd", "frmDadosCli"})
            if (!w<QWidget>(q)->isEnabled())
                return false;
        return true;
    }
};

QJsonObject cenario(const QString& versao) { return {{"versao", versao}, {"codificacao", "utf-8"}}; }

} // namespace

// ---------------------------------------------------------------- the window

TEST_F(NotaFiscalTest, MenuNFeAbreAJanelaComTodosOsControles)
{
    firma({.cod = 1, .padrao = "S"});
    shell::MDICadastros principal;
    testsupport::ScriptedInteraction roteiro;
    bool vista = false;
    roteiro.expectModal("FrmNotaFiscalEletronica", [&](QDialog* d) {
        vista = true;
        frm = qobject_cast<FrmNotaFiscalEletronica*>(d);
        EXPECT_NE(frm, nullptr) << "a placeholder opened";
        if (!frm)
            return int(QDialog::Rejected);
        EXPECT_FALSE(d->property("provisorio").toBool());
        EXPECT_EQ(d->windowTitle(), TITULO);
        d->show();
        EXPECT_EQ(texto("lblEmitenteNome"), "PADARIA ESTRELA");
        const char* controles[] = {
            "SSTab2", "SSTabNFe", "lblEmitenteNome", "lblEmitenteCNPJ", "lblEmitenteIE", "frameDadosNota",
            "txtSerie", "txtNumeroNFe", "mskDtEmissao", "txtNaturezaOperacao", "cmbTipoDucumento", "mskSaidaEntrada",
            "MSKHORASAIDAENTRADA", "cmbFormaPag", "cmbFormaEmiss", "cmbFinalidadeEmiss", "cmbUF", "CMBCIDADES",
            "chkDevolucao", "cmbTipoVenda", "cmbTipoConsumidor", "CMBMODALIDADEFRETE", "chkCredito", "txtPedidoNfe",
            "chkZerarTributos", "frameDadosAdd", "TXTINFOADICIONAL", "Frame3", "cmdNovaNota", "cmdConfirmar",
            "CMDEXCLUIR", "CMDSAIR1", "Frame10", "LBLTOTALNOTA", "frmDadosCli", "LBLCLICOD", "lblTipoDocumento",
            "lblNumeroDucumento", "LBLREGIME", "lblRazaoNome", "lblEndereco", "lblNumero", "lblBairro", "lblUF",
            "lblMunicipio", "cmdEnderecos", "cmdConhecimentoReferenciado", "cmdReferenciaProdutor", "frameProdutos",
            "TXTPRODCOD", "TXTPRODDESCRICAO", "TXTPRODVALUNI", "TXTPRODQTD", "lblProdValTot", "TXTNCMPROD",
            "CMBPRODCFOP", "chkNaoCompoe", "chkZeraTribItem", "cmdAdicionar", "cmdExcluirItem", "CMDAPLICAATODOS",
            "CMDCIMA", "CMDBAIXO", "griditens", "frmVolumes", "lblRazaoTransp", "GRIDVEICULOS", "txtQtd",
            "txtEspecie", "txtMarca", "txtNumero", "txtPesoBruto", "txtPesoLiquido", "cmdAddVolume", "gridVolumes",
            "frameValores", "TXTTOTALPRODUTOS", "txtTotServicos", "TXTVALORSEGURO", "TXTVALORFRETE",
            "txtValDesconto", "TXTOUTRASDESPESAS", "TXTBASECALCULOICMS", "TXTVALORICMS", "TXTBASECALCULOICMSST",
            "TXTVALORICMSST", "TXTTOTALIPI", "TXTTOTPIS", "TXTTOTCOFINS", "TXTISSQN", "lblTotTributos",
            "FrameDuplicatas", "GRIDDUPLICATAS", "txttotduplic", "btnduplc", "CMDZERADUPL", "FRMCUPOM",
            "cmbmodelocupom", "txtnumeroecf", "txtnumerocupom", "cmdAddCupom", "cmdExcluirCupom", "gridcupom",
            "GRIDNOTAMANUTENCAO", "gridexportados", "cmdcadtransp", "cmdCodArmamento", "cmdCadANP", "CMDSAIR",
            "cmdImportExport", "cmdGerarnota"};
        for (const char* c : controles)
            EXPECT_EQ(d->findChildren<QWidget*>(c).size(), 1) << c;
        const QStringList abas {"GERADOR DE NOTAS", "MANUTENÇÃO DE NOTAS", "TRANSMISSÃO DE NOTAS"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(aba("SSTab2")->tabText(i), abas[i]);
        const QStringList internas {"F2 - Destinatário", "F3 - Produtos e Serviços", "F4 - Transportadora / Volumes",
                                    "F5 - Totais / Duplicatas", "F6 - Cupons Vinculados"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(aba("SSTabNFe")->tabText(i), internas[i]);
        // The frames and buttons as the operator reads them.
        const std::pair<const char*, const char*> quadros[] = {
            {"frameDadosNota", "DADOS DA NF-E"}, {"frameDadosAdd", "INFORMAÇÕES ADICIONAIS: "},
            {"Frame3", "AÇÕES: "},               {"Frame10", "TOTAL DA NOTA"},
            {"frameProdutos", "F3 - Pesquisa De Produtos"}};
        for (const auto& [nome, legenda] : quadros)
            EXPECT_EQ(w<QGroupBox>(nome)->title(), QString::fromUtf8(legenda)) << nome;
        const std::pair<const char*, const char*> botoes[] = {
            {"cmdNovaNota", "NOVO"},
            {"cmdConfirmar", "SALVAR"},
            {"CMDEXCLUIR", "EXCLUIR"},
            {"CMDSAIR1", "SAIR"},
            {"CMDSAIR", "SAIR"},
            {"cmdImportExport", "TRANSMISSÃO"},
            {"cmdGerarnota", "GERADOR DE NOTAS"},
            {"cmdEmpresas", "EMPRESAS"},
            {"cmdClientes", "CLIENTES"},
            {"cmdFornecedor", "FORNECEDOR"},
            {"cmdProdutos", "PRODUTOS"},
            {"cmdEnderecos", "Endereço de Retirada Endereço de Entrega"},
            {"cmdAdicionar", "ADICIONAR"},
            {"cmdExcluirItem", "EXCLUIR"},
            {"CMDAPLICAATODOS", "APLICAR CFOP À CST"},
            {"btnduplc", "GERAR DUPLICATAS"},
            {"CMDZERADUPL", "ZERAR DUPLICATAS"}};
        for (const auto& [nome, legenda] : botoes)
            EXPECT_EQ(w<QPushButton>(nome)->text(), QString::fromUtf8(legenda)) << nome;
        frm = nullptr;
        return int(QDialog::Rejected);
    });
    principal.acao("cmdNFe")->trigger();
    EXPECT_TRUE(vista);
}

TEST_F(NotaFiscalTest, CargaNaOrdemEComOsPadroesDoEmitente)
{
    firma({.cod = 1, .padrao = "S"});
    abre();
    EXPECT_EQ(aba("SSTab2")->currentIndex(), 1);
    EXPECT_EQ(aba("SSTabNFe")->currentIndex(), 0);
    const QString cnpj = "11.222.333/0001-81";
    // The default side's calls of the load, in order (tab 1 lists once with no
    // issuer yet, as the tab changes before the issuer is chosen).
    EXPECT_EQ(lado, (QStringList {"cfop:0", "exportadas:", "naoTransmitidas:" + cnpj, "naoTransmitidas:" + cnpj,
                                  "exportadas:" + cnpj, "transmitidas:" + cnpj + ":1", "pastas:" + cnpj,
                                  "organiza:" + cnpj}));
    EXPECT_EQ(texto("txtSerie"), "000");
    EXPECT_EQ(texto("txtNumeroNFe"), "000000001");
    EXPECT_EQ(texto("mskDtEmissao"), "02/03/2026");
    EXPECT_EQ(texto("mskSaidaEntrada"), "02/03/2026");
    EXPECT_EQ(texto("MSKHORASAIDAENTRADA"), "00:00:00");
    EXPECT_EQ(texto("cmbTipoDucumento"), "1-Saida");
    EXPECT_EQ(texto("cmbFormaPag"), "01=Dinheiro");
    EXPECT_EQ(texto("cmbFormaEmiss"), "1 - Normal");
    EXPECT_EQ(texto("cmbFinalidadeEmiss"), "1-NF-e Normal");
    EXPECT_EQ(texto("cmbUF"), "SP");
    EXPECT_EQ(texto("CMBCIDADES"), "SAO PAULO - 3550308");
    EXPECT_EQ(w<QComboBox>("CMBCIDADES")->count(), 2);
    EXPECT_EQ(texto("TXTINFOADICIONAL"), "INFO DA 1");
    EXPECT_EQ(texto("CMBMODALIDADEFRETE"), "9=Sem Ocorrência de Transporte");
    EXPECT_EQ(texto("lblEmitenteIE"), "123456");
    EXPECT_TRUE(quadrosHabilitados());
    EXPECT_TRUE(w<QWidget>("FrameDuplicatas")->isEnabled());
    auto* veiculos = w<core::Grade>("GRIDVEICULOS");
    EXPECT_EQ(veiculos->Rows(), 2);
    EXPECT_EQ(veiculos->Cols(), 2);
    EXPECT_EQ(veiculos->TextMatrix(0, 1), "VEICULO");
    EXPECT_LT(veiculos->ColWidth(0), veiculos->ColWidth(1));
}

TEST_F(NotaFiscalTest, CasasDecimaisDoValorDeInicio)
{
    const struct {
        int valor;
        int casas;
    } casos[] = {{7, 3}, {1, 3}, {0, 3} /* also an empty key */, {6, 6}, {2, 2}, {5, 5}, {-4, 3}};
    firma({.cod = 1, .padrao = "S"});
    for (const auto& c : casos) {
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = c.valor;
        nfe::entry::CASAS_DECIMAIS_NFE() = 99;
        abre();
        EXPECT_EQ(nfe::entry::CASAS_DECIMAIS_NFE(), c.casas) << c.valor;
    }
}

TEST_F(NotaFiscalTest, VersaoDoMonitorFiltrada)
{
    const QString longa = "OK: " + QString("1.2").repeated(1666);   // 5,002 characters
    const struct {
        const char* nome;
        QString resposta;
        QString versao;
    } casos[] = {
        {"grafia_mista", "OK: 1.2.0.16", "OK:1.2.0.16"},
        {"controles", QString("OK:\t1.4.0.0\x01\x1b[\x7f") + QChar(0x2028) + "\\x", "OK:1.4.0.0\\x"},
        {"acentos_fora", QString::fromUtf8("OK: versão-1.5 ç"), "OK:verso-1.5"},
        {"longa", longa, QString(longa).remove(' ')},
    };
    firma({.cod = 1, .padrao = "S"});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        MonitorNfe monitor(amb.drives(), cenario(c.resposta));
        monitor.criaPastas();
        platform::setPassoDeEspera([&] { monitor.passo(); });
        const int empresas = conta("EMPRESAS"), notas = conta("NOTA_FISCAL_ELETRONICA");
        abre();
        EXPECT_EQ(nfe::monitor::VERSAO_ACBR(), c.versao);
        EXPECT_EQ(conta("EMPRESAS"), empresas);
        EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), notas);
        platform::setPassoDeEspera({});
    }
}

TEST_F(NotaFiscalTest, MonitorCaladoDeixaAVersaoVaziaApos10Segundos)
{
    firma({.cod = 1, .padrao = "S"});
    MonitorNfe pastas(amb.drives());
    pastas.criaPastas();
    nfe::monitor::VERSAO_ACBR() = "OK:velha";
    abre();
    EXPECT_EQ(nfe::monitor::VERSAO_ACBR(), "");
    EXPECT_GE(AGORA.secsTo(platform::agora()), 10);
    EXPECT_FALSE(QFileInfo::exists(platform::caminho("C:\\ACBrMonitorPLUS\\ENT\\NFE_VERSAO.TXT")));
    EXPECT_EQ(texto("lblEmitenteNome"), "PADARIA ESTRELA");
}

TEST_F(NotaFiscalTest, SoAsVisualizacoesDeProcNFeSaoApagadas)
{
    firma({.cod = 1, .padrao = "S"});
    const QString pasta = platform::pastaPrograma() + "/procNFe";
    QDir().mkpath(pasta + "/sub-procNFe-visualizacao.xml");
    QDir().mkpath(pasta + "/outra");
    const QStringList arquivos {"3526-procNFe-visualizacao.xml", "3527-procNFe.xml", "3528-procNFe-visualizacao.xml.bak",
                                "notas.txt", "outra/3529-procNFe-visualizacao.xml"};
    for (const QString& a : arquivos) {
        QFile f(pasta + "/" + a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << a.toStdString();
    }
    abre();
    EXPECT_FALSE(QFileInfo::exists(pasta + "/3526-procNFe-visualizacao.xml"));
    for (const QString& a : arquivos.mid(1))
        EXPECT_TRUE(QFileInfo::exists(pasta + "/" + a)) << a.toStdString();
    EXPECT_TRUE(QFileInfo(pasta + "/sub-procNFe-visualizacao.xml").isDir());
}

TEST_F(NotaFiscalTest, NomeDeEmpresaPerdeABarraInvertidaDoFim)
{
    firma({.cod = 1, .nome = "PADARIA ESTRELA\\", .padrao = "S"});
    firma({.cod = 2, .nome = "MEIO\\BARRA", .cnpj = "22.333.444/0001-81"});
    abre();
    EXPECT_EQ(texto("lblEmitenteNome"), "PADARIA ESTRELA");
    EXPECT_EQ(cx().consulta("SELECT EMP_NOM FROM EMPRESAS ORDER BY EMP_COD").texto(0), "PADARIA ESTRELA");
    auto r = cx().consulta("SELECT EMP_NOM FROM EMPRESAS WHERE EMP_COD = 2");
    EXPECT_EQ(r.texto(0), "MEIO\\BARRA");
}

// ---------------------------------------------------------------- keys and tabs

TEST_F(NotaFiscalTest, TabelaDeTeclas)
{
    firma({.cod = 1, .padrao = "S"});
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (22, 'MERCADO BOM')");
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (7, 'MOINHO SUL')");
    struct Caso {
        int aba;
        int interna;
        Qt::Key tecla;
        int internaDepois;
        QStringList chamadas;       // of the window's searches
        QStringList doLado;         // of the transmission side
        const char* pesquisa = nullptr;
        const char* escolha = nullptr;
    };
    const Caso casos[] = {
        {0, 2, Qt::Key_F2, 0, {}, {}},
        {0, 0, Qt::Key_F2, 0, {"cliente", "queda"}, {}},
        {0, 3, Qt::Key_F7, 0, {}, {}},
        {0, 0, Qt::Key_F7, 0, {"fornecedor", "queda"}, {}},
        {0, 0, Qt::Key_F3, 1, {}, {}},
        {0, 1, Qt::Key_F3, 1, {"produto"}, {}},
        {0, 0, Qt::Key_F4, 2, {}, {}},
        {0, 2, Qt::Key_F4, 2, {"transportadora", "queda"}, {}},
        {0, 0, Qt::Key_F5, 3, {}, {}},
        {0, 1, Qt::Key_F6, 4, {}, {}},
        {0, 4, Qt::Key_F8, 4, {"cfop", "queda"}, {}},
        {1, 0, Qt::Key_F5, 0, {}, {}},
        {1, 0, Qt::Key_F6, 0, {}, {}},
        {2, 0, Qt::Key_F5, 0, {}, {}},
        {2, 1, Qt::Key_F6, 1, {}, {}},
        {1, 0, Qt::Key_F2, 0, {}, {}},
        {1, 0, Qt::Key_F3, 0, {}, {}},
        {2, 0, Qt::Key_F3, 0, {}, {}},
        {2, 0, Qt::Key_F4, 0, {}, {}},
        {2, 0, Qt::Key_F8, 0, {}, {}},
        {2, 0, Qt::Key_F2, 0, {}, {"destinatario:22 - MERCADO BOM", "transmitidas:11.222.333/0001-81:1"},
         "PESQUISA DE CLIENTES", "22"},
        {2, 0, Qt::Key_F2, 0, {}, {"destinatario:", "transmitidas:11.222.333/0001-81:1"}, "PESQUISA DE CLIENTES", ""},
        {2, 0, Qt::Key_F7, 0, {}, {"destinatario:7 - MOINHO SUL (FORNECEDOR)", "transmitidas:11.222.333/0001-81:1"},
         "PESQUISA DE FORNECEDOR", "7"},
    };
    QStringList chamadas;
    FormGravado& f = abreGravado(&chamadas);
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("aba %1/%2 tecla F%3").arg(c.aba).arg(c.interna).arg(c.tecla - Qt::Key_F1 + 1)
                         .toStdString());
        aba("SSTab2")->setCurrentIndex(c.aba);
        aba("SSTabNFe")->setCurrentIndex(c.interna);
        chamadas.clear();
        lado.clear();
        testsupport::ScriptedInteraction roteiro;
        if (c.pesquisa)
            roteiro.expectModal("FrmPesquisaAvancada", [&](QDialog* d) {
                EXPECT_TRUE(d->windowTitle().contains(c.pesquisa, Qt::CaseInsensitive)) << d->windowTitle().toStdString();
                core::RESULTADO_PESQUISA_AVANCADA() = c.escolha;
                return int(QString(c.escolha).isEmpty() ? QDialog::Rejected : QDialog::Accepted);
            });
        QTest::keyClick(w("txtPedidoNfe"), c.tecla);
        EXPECT_EQ(aba("SSTabNFe")->currentIndex(), c.internaDepois);
        EXPECT_EQ(aba("SSTab2")->currentIndex(), c.aba);
        EXPECT_EQ(chamadas, c.chamadas);
        EXPECT_EQ(lado, c.doLado);
    }
    EXPECT_TRUE(f.isVisible());
}

TEST_F(NotaFiscalTest, F1NaDigitacaoCanceladoDeixaSemEmitenteEQuadrosDesabilitados)
{
    firma({.cod = 1, .padrao = "S"});
    abre();
    aba("SSTab2")->setCurrentIndex(0);
    ASSERT_TRUE(quadrosHabilitados());
    lado.clear();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog* d) {
        EXPECT_TRUE(d->windowTitle().contains("PESQUISA DE EMPRESAS"));
        return int(QDialog::Rejected);
    });
    QTest::keyClick(w("txtPedidoNfe"), Qt::Key_F1);
    EXPECT_EQ(texto("lblEmitenteCNPJ"), "");
    EXPECT_EQ(texto("txtSerie"), "");
    EXPECT_EQ(texto("txtNumeroNFe"), "");
    EXPECT_EQ(texto("mskDtEmissao"), "__/__/____");
    for (const char* q : {"frameDadosNota", "frameProdutos", "frameValores", "frameDadosAdd", "frmDadosCli",
                          "FrameDuplicatas", "btnduplc", "CMDZERADUPL"})
        EXPECT_FALSE(w<QWidget>(q)->isEnabled()) << q;
    EXPECT_EQ(lado, (QStringList {"naoTransmitidas:", "pastas:"}));
}

TEST_F(NotaFiscalTest, F1NaManutencaoEscolheOutroEmitenteEListaSuasNotas)
{
    firma({.cod = 1, .padrao = "S"});
    firma({.cod = 2, .nome = "FILIAL", .cnpj = "22.333.444/0001-81"});
    nota(2, 1, 8);
    abre();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
        core::RESULTADO_PESQUISA_AVANCADA() = "2";
        return int(QDialog::Accepted);
    });
    lado.clear();
    QTest::keyClick(w<core::Grade>("GRIDNOTAMANUTENCAO"), Qt::Key_F1);
    EXPECT_EQ(texto("lblEmitenteNome"), "FILIAL");
    EXPECT_EQ(texto("txtNumeroNFe"), "000000009");
    EXPECT_EQ(w<core::Grade>("GRIDNOTAMANUTENCAO")->TextMatrix(1, 0), "001000000008");
    EXPECT_EQ(lado.last(), "pastas:22.333.444/0001-81");
}

TEST_F(NotaFiscalTest, MudancaDeAbaListaEFocaOAlvo)
{
    firma({.cod = 1, .padrao = "S"});
    abre();
    QApplication::setActiveWindow(frm);
    aba("SSTab2")->setCurrentIndex(0);
    lado.clear();
    aba("SSTab2")->setCurrentIndex(2);
    EXPECT_EQ(lado, (QStringList {"naoTransmitidas:11.222.333/0001-81", "transmitidas:11.222.333/0001-81:1"}));
    lado.clear();
    aba("SSTab2")->setCurrentIndex(1);
    EXPECT_EQ(lado, (QStringList {"exportadas:11.222.333/0001-81"}));
    aba("SSTab2")->setCurrentIndex(0);
    const char* alvos[] = {"cmdEnderecos", "cmdAdicionar", "txtQtd", "TXTTOTALPRODUTOS", "cmbmodelocupom"};
    for (int i : {1, 2, 3, 4, 0}) {
        aba("SSTabNFe")->setCurrentIndex(i);
        EXPECT_TRUE(w<QWidget>(alvos[i])->hasFocus()) << alvos[i];
    }
}

// ---------------------------------------------------------------- closing and "NOVO"

TEST_F(NotaFiscalTest, FecharComItemERecusadoNaAbaDeDigitacao)
{
    firma({.cod = 1, .padrao = "S"});
    abre();
    auto* itens = w<core::Grade>("griditens");
    itens->setRows(3);
    itens->setTextMatrix(1, 1, "P1");
    nfe::entry::VET_ENDERECOS_NFE().setCelula(1, 1, "11222333000181");
    {
        // A disabled window refuses first, without a word, items or not.
        aba("SSTab2")->setCurrentIndex(1);
        testsupport::ScriptedInteraction roteiro;
        frm->setEnabled(false);
        frm->close();
        EXPECT_TRUE(frm->isVisible());
        EXPECT_EQ(aba("SSTab2")->currentIndex(), 1);
        frm->setEnabled(true);
    }
    for (const char* modo : {"esc", "sair", "sair1", "fechar"}) {
        SCOPED_TRACE(modo);
        aba("SSTab2")->setCurrentIndex(1);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção",
                       "Dados de NF-e preenchidos, salve ou limpe esses dados para poder sair.", Button::Ok);
        if (QString(modo) == "esc")
            QTest::keyClick(w<core::Grade>("GRIDNOTAMANUTENCAO"), Qt::Key_Escape);
        else if (QString(modo) == "sair")
            w<QPushButton>("CMDSAIR")->click();
        else if (QString(modo) == "sair1")
            w<QPushButton>("CMDSAIR1")->click();
        else
            frm->close();
        EXPECT_TRUE(frm->isVisible());
        EXPECT_EQ(aba("SSTab2")->currentIndex(), 0);
    }
    EXPECT_EQ(nfe::entry::VET_ENDERECOS_NFE().celula(1, 1), "11222333000181");
}

TEST_F(NotaFiscalTest, FecharSemItemFechaEEsvaziaOsVetores)
{
    firma({.cod = 1, .padrao = "S"});
    abre();
    w("txtNaturezaOperacao")->setText("VENDA");
    nfe::entry::VET_NOTAS_REFERENCIADAS().setCelula(0, 1, "NF-e");
    {
        // Disabled: refused without a word.
        testsupport::ScriptedInteraction roteiro;
        frm->setEnabled(false);
        frm->close();
        EXPECT_TRUE(frm->isVisible());
        frm->setEnabled(true);
    }
    testsupport::ScriptedInteraction roteiro;
    w<QPushButton>("CMDSAIR")->click();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->result(), int(QDialog::Rejected));
    EXPECT_TRUE(nfe::entry::VET_NOTAS_REFERENCIADAS().vazia());
}

TEST_F(NotaFiscalTest, NovoPerguntaSoParaNotaGravada)
{
    firma({.cod = 1, .padrao = "S"});
    nota(1, 1, 5);
    abre();
    ASSERT_EQ(texto("txtNumeroNFe"), "000000006");
    {
        // A note never saved is discarded without a question.
        testsupport::ScriptedInteraction roteiro;
        w("txtNaturezaOperacao")->setText("REMESSA");
        w<QPushButton>("cmdNovaNota")->click();
        EXPECT_EQ(texto("txtNaturezaOperacao"), "");
        EXPECT_EQ(texto("txtNumeroNFe"), "000000006");
    }
    QApplication::setActiveWindow(frm);
    const QString pergunta = "Deseja realmente limpar as informações que estão na tela ?\r\n"
                             "Obs.: Qualquer alteração que tenha sido feita será perdida.";
    w("txtSerie")->setText("001");
    w("txtNumeroNFe")->setText("000000005");
    w("txtNaturezaOperacao")->setText("REMESSA");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", pergunta, Button::No, Button::No);
        w<QPushButton>("cmdNovaNota")->click();
        ASSERT_EQ(roteiro.messages().size(), 1);
        EXPECT_EQ(roteiro.messages()[0].buttons, (QList<Button> {Button::Yes, Button::No}));
        EXPECT_EQ(texto("txtNaturezaOperacao"), "REMESSA");
        EXPECT_EQ(texto("txtNumeroNFe"), "000000005");
        EXPECT_TRUE(w<QWidget>("cmdConfirmar")->hasFocus());
    }
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "Atenção", pergunta, Button::Yes, Button::No);
        w<QPushButton>("cmdNovaNota")->click();
        EXPECT_EQ(texto("txtNaturezaOperacao"), "");
        EXPECT_EQ(texto("txtNumeroNFe"), "000000006");
    }
}

// ---------------------------------------------------------------- the register buttons

TEST_F(NotaFiscalTest, BotoesDeCadastroPassamPeloPortaoDeDireitos)
{
    firma({.cod = 1, .padrao = "S"});
    QStringList portao;
    core::instalaPortao([&](QDialog* form, bool) {
        portao << form->objectName();
        return form->objectName() != "FrmCadCli";
    });
    abre();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmCadProp").expectModal("FrmCadForn").expectModal("FrmProdutos");
    for (const char* b : {"cmdEmpresas", "cmdClientes", "cmdFornecedor", "cmdProdutos"})
        w<QPushButton>(b)->click();
    EXPECT_EQ(portao, (QStringList {"FrmCadProp", "FrmCadCli", "FrmCadForn", "FrmProdutos"}));
    core::instalaPortao({});
}

// ---------------------------------------------------------------- issuer and numbering

TEST_F(NotaFiscalTest, EmitenteENumeracao)
{
    using Mensagem = std::tuple<Icon, QString, QString>;
    const QString obrigatorio = "CAMPO OBRIGATÓRIO";
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString emitente;            // name label; empty: no issuer
        QString serie;
        QString numero;
        QList<Mensagem> mensagens;   // in order
        bool pesquisaEmpresa = false;
        QString regSerie = "";       // EMP_REG_SERIE_NFE of firm 1 afterwards
    };
    const Caso casos[] = {
        {"dois_padrao",
         [] {
             firma({.cod = 1, .nome = "PRIMEIRA", .padrao = "S"});
             firma({.cod = 2, .nome = "SEGUNDA", .cnpj = "22.333.444/0001-81", .padrao = "S"});
         },
         "PRIMEIRA", "000", "000000001", {}},
        {"firmas_1_a_3_notas_so_na_2",
         [] {
             firma({.cod = 1, .nome = "UM"});
             firma({.cod = 2, .nome = "DOIS", .cnpj = "22.333.444/0001-81"});
             firma({.cod = 3, .nome = "TRES", .cnpj = "33.444.555/0001-81", .ie = ""});
             nota(2, 1, 17);
         },
         "DOIS", "001", "000000018",
         {{Icon::Critical, obrigatorio,
           "A EMPRESA SELECIONADA NÃO TEM INSCRIÇÃO ESTADUAL CADASTRADA, VERIFIQUE"}}},
        {"sem_notas_fica_a_menor",
         [] {
             firma({.cod = 4, .nome = "QUATRO"});
             firma({.cod = 2, .nome = "DOIS", .cnpj = "22.333.444/0001-81"});
             firma({.cod = 9, .nome = "NOVE", .cnpj = "99.444.555/0001-81"});
         },
         "DOIS", "000", "000000001", {}},
        {"nenhuma_firma", [] {}, "", "", "",
         {{Icon::Critical, "Operação não pode prosseguir!", "Nenhuma empresa cadastrada, Verifique"}}},
        {"sem_nome", [] { firma({.cod = 1, .nome = "", .padrao = "S"}); }, "", "", "",
         {{Icon::Critical, obrigatorio, "A EMPRESA SELECIONADA NÃO TEM RAZÃO SOCIAL CADASTRADA, VERIFIQUE"}}, true},
        {"sem_cnpj", [] { firma({.cod = 1, .cnpj = "", .padrao = "S"}); }, "", "", "",
         {{Icon::Critical, obrigatorio, "A EMPRESA SELECIONADA NÃO TEM CNPJ CADASTRADA, VERIFIQUE"}}, true},
        {"sem_ie", [] { firma({.cod = 1, .ie = "", .padrao = "S"}); }, "", "", "",
         {{Icon::Critical, obrigatorio, "A EMPRESA SELECIONADA NÃO TEM INSCRIÇÃO ESTADUAL CADASTRADA, VERIFIQUE"}},
         true},
        {"sem_bairro", [] { firma({.cod = 1, .bai = "   ", .padrao = "S"}); }, "", "", "",
         {{Icon::Critical, "CAMPOS OBRIGATÓRIO",
           "A EMPRESA SELECIONADA NÃO TEM TODOS OS DADOS PRINCIPAIS CADASTRADOS, VERIFIQUE"}},
         true},
        {"sem_notas", [] { firma({.cod = 1, .padrao = "S"}); }, "PADARIA ESTRELA", "000", "000000001", {}},
        {"excecao_continua_a_sequencia",
         [] {
             firma({.cod = 1, .padrao = "S"});
             for (int n = 1; n <= 40; ++n)
                 nota(1, 1, n);
             nota(1, 1, 123);
             cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_EXCECAO (NFE_EX_EMITENTE, NFE_EX_SERIE, NFE_EX_NUMERO) VALUES (1, 1, 123)");
         },
         "PADARIA ESTRELA", "001", "000000041", {}},
        {"excecao_sozinha_recomeca_em_1",
         [] {
             firma({.cod = 1, .padrao = "S"});
             nota(1, 1, 123);
             cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_EXCECAO (NFE_EX_EMITENTE, NFE_EX_SERIE, NFE_EX_NUMERO) VALUES (1, 1, 123)");
         },
         "PADARIA ESTRELA", "001", "000000001", {}},
        {"excecao_de_outro_numero_nao_conta",
         [] {
             firma({.cod = 1, .padrao = "S"});
             nota(1, 1, 40);
             nota(1, 1, 123);
             cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_EXCECAO (NFE_EX_EMITENTE, NFE_EX_SERIE, NFE_EX_NUMERO) VALUES (1, 1, 40)");
         },
         "PADARIA ESTRELA", "001", "000000124", {}},
        {"serie_esgotada",
         [] {
             firma({.cod = 1, .padrao = "S"});
             nota(1, 1, 999999999, "S");
         },
         "PADARIA ESTRELA", "002", "000000001", {}, false, "2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM EMPRESAS");
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA_EXCECAO");
        c.prepara();
        testsupport::ScriptedInteraction roteiro;
        for (const auto& [icone, titulo, texto] : c.mensagens)
            roteiro.expect(icone, titulo, texto, Button::Ok);
        if (c.pesquisaEmpresa)
            roteiro.expectModal("FrmPesquisaAvancada");
        abre();
        roteiro.verifyDone();
        EXPECT_EQ(texto("lblEmitenteNome"), c.emitente);
        EXPECT_EQ(texto("txtSerie"), c.serie);
        EXPECT_EQ(texto("txtNumeroNFe"), c.numero);
        EXPECT_EQ(quadrosHabilitados(), !c.emitente.isEmpty());
        if (c.emitente.isEmpty()) {
            EXPECT_EQ(texto("lblEmitenteCNPJ"), "");
            EXPECT_EQ(texto("lblEmitenteIE"), "");
        }
        auto reg = cx().consulta("SELECT EMP_REG_SERIE_NFE FROM EMPRESAS WHERE EMP_COD = 1");
        EXPECT_EQ(reg.eof() ? QString() : reg.texto(0), c.regSerie);
        dialogo.reset();
    }
}

// The issuer's registration is checked in its order: with two of its checks
// failing only the earlier one is told; with that one mended, the later one.
TEST_F(NotaFiscalTest, EmitenteIncompletoDizSoAFaltaAnteriorEDepoisASeguinte)
{
    const QString obrigatorio = "CAMPO OBRIGATÓRIO";
    const struct Falta {
        std::function<void(Firma&)> quebra;
        QString titulo;
        QString texto;
    } faltas[] = {
        {[](Firma& f) { f.nome = ""; }, obrigatorio,
         "A EMPRESA SELECIONADA NÃO TEM RAZÃO SOCIAL CADASTRADA, VERIFIQUE"},
        {[](Firma& f) { f.cnpj = ""; }, obrigatorio, "A EMPRESA SELECIONADA NÃO TEM CNPJ CADASTRADA, VERIFIQUE"},
        {[](Firma& f) { f.ie = ""; }, obrigatorio,
         "A EMPRESA SELECIONADA NÃO TEM INSCRIÇÃO ESTADUAL CADASTRADA, VERIFIQUE"},
        {[](Firma& f) { f.cid = " "; }, "CAMPOS OBRIGATÓRIO",
         "A EMPRESA SELECIONADA NÃO TEM TODOS OS DADOS PRINCIPAIS CADASTRADOS, VERIFIQUE"},
    };
    const auto abreCom = [&](std::initializer_list<const Falta*> quebradas, const Falta& fala) {
        cx().executa("DELETE FROM EMPRESAS");
        Firma f {.cod = 1, .padrao = "S"};
        for (const Falta* q : quebradas)
            q->quebra(f);
        firma(f);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, fala.titulo, fala.texto, Button::Ok);
        roteiro.expectModal("FrmPesquisaAvancada");   // refused: the firm search, left without a choice
        abre();
        roteiro.verifyDone();
        EXPECT_EQ(texto("lblEmitenteNome"), "");
        EXPECT_EQ(texto("lblEmitenteCNPJ"), "");
        EXPECT_EQ(texto("lblEmitenteIE"), "");
        dialogo.reset();
    };
    for (size_t i = 0; i + 1 < std::size(faltas); ++i) {
        SCOPED_TRACE((faltas[i].texto + " / " + faltas[i + 1].texto).toStdString());
        abreCom({&faltas[i], &faltas[i + 1]}, faltas[i]);
        abreCom({&faltas[i + 1]}, faltas[i + 1]);
    }
}

TEST_F(NotaFiscalTest, CidadeDaFirmaPeloNomeOuPeloCodigo)
{
    const struct {
        const char* cidade;
        const char* esperado;
    } casos[] = {{"SANTOS", "SANTOS - 3548500"}, {"3550308", "SAO PAULO - 3550308"}, {"CAMPINAS", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cidade);
        cx().executa("DELETE FROM EMPRESAS");
        firma({.cod = 1, .cid = c.cidade, .padrao = "S"});
        abre();
        EXPECT_EQ(texto("CMBCIDADES"), c.esperado);
        EXPECT_EQ(texto("cmbUF"), "SP");
    }
}

TEST_F(NotaFiscalTest, UltimaNaturezaTransmitidaQuandoFixada)
{
    cx().executa("UPDATE CONFIGURA SET CONF_NFE_FIXA_ULTIMA_NATUREZA = 'S'");
    core::reiniciaConfiguracaoGeral();
    firma({.cod = 1, .padrao = "S"});
    nota(1, 1, 1, "S", "2026-02-01 10:00:00");
    nota(1, 1, 2, "S", "2026-02-20 10:00:00");
    nota(1, 1, 3, "N", "2026-02-28 10:00:00");
    cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_NATUOPER = CONCAT('NAT ', NFE_NUMERO)");
    abre();
    EXPECT_EQ(texto("txtNaturezaOperacao"), "NAT 2");
}

// ---------------------------------------------------------------- series and number fields

TEST_F(NotaFiscalTest, SerieENumeroInvalidosAvisamEFicamComoDigitados)
{
    firma({.cod = 1, .padrao = "S"});
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) "
                 "VALUES ('001000000012', '12/1', '1', '10/03/2026', 10)");
    abre();
    const struct {
        const char* campo;
        const char* digitado;
        const char* depois;    // empty: refused
    } casos[] = {
        {"txtSerie", "ABC", nullptr},          {"txtSerie", "-1", nullptr},
        {"txtSerie", "1000", nullptr},         {"txtSerie", "", nullptr},
        {"txtSerie", " 1", nullptr},           {"txtSerie", "7", "007"},
        {"txtSerie", "001", "001"},            {"txtNumeroNFe", "12,5", nullptr},
        {"txtNumeroNFe", "1234567890", nullptr}, {"txtNumeroNFe", "", nullptr},
        {"txtNumeroNFe", "+12", nullptr},      {"txtNumeroNFe", "1e3", nullptr},
        {"txtNumeroNFe", "42", "000000042"},   {"txtNumeroNFe", "999999999", "999999999"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " '" + c.digitado + "'");
        testsupport::ScriptedInteraction roteiro;
        const bool serie = QString(c.campo) == "txtSerie";
        if (!c.depois)
            roteiro.expect(Icon::Critical, "ATENÇÃO", serie ? "NUMERO DE SÉRIE INVÁLIDO" : "NUMERO INVÁLIDO",
                           Button::Ok);
        w(c.campo)->setText(c.digitado);
        sai(c.campo);
        EXPECT_EQ(texto(c.campo), c.depois ? c.depois : c.digitado);
    }
    // Nothing of the refused texts reached the instalments.
    EXPECT_EQ(conta("DUPLICATA_NFE"), 1);
}

TEST_F(NotaFiscalTest, NumeroSemNotaApagaSoAsDuplicatasDesteEmitente)
{
    firma({.cod = 1, .padrao = "S"});
    // A namesake firm: same name, another CNPJ.
    firma({.cod = 2, .cnpj = "22.333.444/0001-81"});
    nota(1, 1, 5);
    const auto dup = [](const char* codigo, const char* emitente) {
        cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) "
                     "VALUES (?, '1', ?, '10/03/2026', 10)",
                     {codigo, emitente});
    };
    dup("001000000005", "1");   // of the stored note
    dup("001000000007", "1");   // left over under a number never saved
    dup("001000000007", "2");   // the namesake's
    dup("001000000008", "1");
    abre();
    ASSERT_EQ(texto("txtNumeroNFe"), "000000006");
    const auto restantes = [] {
        QStringList r;
        for (auto q = cx().consulta("SELECT DUP_NFE, DUP_EMITENTE FROM DUPLICATA_NFE ORDER BY 1, 2"); !q.eof();
             q.proximo())
            r << q.texto(0) + "/" + q.texto(1);
        return r;
    };
    testsupport::ScriptedInteraction roteiro;
    w("txtNumeroNFe")->setText("000000005");
    EXPECT_EQ(restantes(), (QStringList {"001000000005/1", "001000000007/1", "001000000007/2", "001000000008/1"}));
    w("txtNumeroNFe")->setText("000000007");
    EXPECT_EQ(restantes(), (QStringList {"001000000005/1", "001000000007/2", "001000000008/1"}));
    // Partial or invalid texts touch nothing.
    for (const char* t : {"00000000", "0000000080", "00000000,8"})
        w("txtNumeroNFe")->setText(t);
    EXPECT_EQ(restantes(), (QStringList {"001000000005/1", "001000000007/2", "001000000008/1"}));
}

TEST_F(NotaFiscalTest, ListaDeNotasEmDigitacaoPorSerieENumero)
{
    firma({.cod = 1, .padrao = "S"});
    firma({.cod = 2, .nome = "OUTRA", .cnpj = "22.333.444/0001-81"});
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (5, 'MERCADO BOM')");
    nota(1, 2, 1, "N", "2026-03-01 10:00:00", "5");
    nota(1, 1, 10);
    nota(1, 1, 3);
    nota(1, 1, 4, "S");
    nota(2, 1, 1);
    abre();
    auto* g = w<core::Grade>("GRIDNOTAMANUTENCAO");
    ASSERT_EQ(g->Rows(), 5);
    QStringList codigos;
    for (int r = 1; r < g->Rows() - 1; ++r)
        codigos << g->TextMatrix(r, 0);
    EXPECT_EQ(codigos, (QStringList {"001000000003", "001000000010", "002000000001"}));
    EXPECT_EQ(g->TextMatrix(3, 1), "MERCADO BOM");
    EXPECT_EQ(g->TextMatrix(3, 2), "VENDA");
    EXPECT_EQ(g->TextMatrix(3, 3), "12,50");
    EXPECT_EQ(g->TextMatrix(3, 4), "01/03/2026");
    EXPECT_EQ(g->TextMatrix(4, 0), "");
    const QStringList titulos {"CÓDIGO", "DESTINATARIO", "DESCRICAO", "VAL. TOTAL", "DT. EMISS"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g->TextMatrix(0, c), titulos[c]);
    // Without an issuer the list keeps its header and one empty row.
    frm->ListaNotasEmDigitacao("");
    EXPECT_EQ(g->Rows(), 2);
}

TEST_F(NotaFiscalTest, CamposDoCabecalhoEnterSelecaoEAtivacao)
{
    firma({.cod = 1, .padrao = "S"});
    abre();
    QApplication::setActiveWindow(frm);
    QTRY_VERIFY(frm->isActiveWindow());
    const QScreen* tela = frm->screen();
    EXPECT_EQ(frm->y(), tela->availableGeometry().top() + core::TwipsParaPixels(50, frm));
    aba("SSTab2")->setCurrentIndex(0);
    // Enter moves on; the series left valid keeps its text.
    w("txtSerie")->setFocus();
    QTest::keyClick(w("txtSerie"), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(w("txtNumeroNFe")->hasFocus());
    EXPECT_EQ(texto("txtSerie"), "000");
    // The order number hands over to the item line's "ADICIONAR".
    aba("SSTabNFe")->setCurrentIndex(1);
    w("txtPedidoNfe")->setFocus();
    QTest::keyClick(w("txtPedidoNfe"), Qt::Key_Enter);
    EXPECT_TRUE(w<QWidget>("cmdAdicionar")->hasFocus());
    // Enter in a field without a rule of its own presses no button ("NOVO"
    // would drop the note); on a button it presses that one.
    w("txtNaturezaOperacao")->setText("VENDA");
    w("TXTPRODCOD")->setFocus();
    QTest::keyClick(w("TXTPRODCOD"), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(texto("txtNaturezaOperacao"), "VENDA");
    w<QWidget>("cmdNovaNota")->setFocus();
    {
        testsupport::ScriptedInteraction roteiro;
        QTest::keyClick(w<QWidget>("cmdNovaNota"), Qt::Key_Return);
    }
    EXPECT_EQ(texto("txtNaturezaOperacao"), "");
    // The time box selects its whole text on entry.
    w<QWidget>("MSKHORASAIDAENTRADA")->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w<QWidget>("MSKHORASAIDAENTRADA")->hasFocus());
    EXPECT_EQ(w("MSKHORASAIDAENTRADA")->selectedText(), "00:00:00");
}

// The load resets the screen and chooses the default issuer before the crash
// copy is restored; until the window is up the copy is neither written nor
// dropped, so the interrupted note survives to be restored last.
TEST_F(NotaFiscalTest, CopiaDeQuedaSobreviveACargaERecuperadaPorUltimo)
{
    firma({.cod = 1, .padrao = "S"});
    firma({.cod = 2, .nome = "FILIAL", .cnpj = "22.333.444/0001-81"});
    nota(2, 3, 70);
    QStringList chamadas;
    auto* f = new FormQueda(&chamadas);
    dialogo.reset(f);
    frm = f;
    f->show();
    ASSERT_FALSE(chamadas.isEmpty());
    EXPECT_EQ(chamadas.last(), "recupera:11.222.333/0001-81");
    for (const QString& c : chamadas.mid(0, chamadas.size() - 1))
        EXPECT_TRUE(c.endsWith(":0")) << c.toStdString();
    EXPECT_TRUE(chamadas.contains("apaga:0"));
    EXPECT_EQ(texto("lblEmitenteNome"), "FILIAL");
    EXPECT_EQ(texto("txtSerie"), "003");
    EXPECT_EQ(texto("txtNumeroNFe"), "000000071");
    // Once up, the exit drops the copy.
    chamadas.clear();
    testsupport::ScriptedInteraction roteiro;
    w<QPushButton>("CMDSAIR1")->click();
    EXPECT_EQ(chamadas, (QStringList {"apaga:1"}));
}

TEST_F(NotaFiscalTest, F1NaTransmissaoRelistaAsDuasListas)
{
    firma({.cod = 1, .padrao = "S"});
    firma({.cod = 2, .nome = "FILIAL", .cnpj = "22.333.444/0001-81"});
    abre();
    aba("SSTab2")->setCurrentIndex(2);
    lado.clear();
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmPesquisaAvancada", [](QDialog*) {
        core::RESULTADO_PESQUISA_AVANCADA() = "2";
        return int(QDialog::Accepted);
    });
    QTest::keyClick(w<QWidget>("abaTransmissao"), Qt::Key_F1);
    const QString cnpj = "22.333.444/0001-81";
    EXPECT_EQ(lado, (QStringList {"naoTransmitidas:" + cnpj, "naoTransmitidas:" + cnpj, "transmitidas:" + cnpj + ":1",
                                  "pastas:" + cnpj}));
}
