// The road of a shop's first day on the NF-e window, against the test server and
// the monitor stand-in under a temporary drives root, with the clock fixed: a
// DANFE printed and then exported with its XML, a note cancelled and consulted,
// a number voided and consulted, the printing answers that must not mark a note,
// the correction letter drawn on its layout, a person registered through the
// customer form and sent an NF-e, and mobile numbers through the text import and
// the register export.
#include "notasemitidas.h"

#include "nfe/transmission/cartacorrecao.h"
#include "nfe/transmission/frminutilizacao.h"
#include "nfe/transmission/importanfetexto.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "registers/abertura.h"
#include "registers/frmcadcli.h"

#include "core/cp1252.h"
#include "widgets/frmpesquisaavancada.h"
#include "core/inserevarios.h"
#include "widgets/mascara.h"
#include "core/registro.h"
#include "support/documentosgerados.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace notasemitidas;

// Texts shown as text in the test's failures.
void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace {

const QString ATENCAO = QStringLiteral("Atenção");
const QString PDF_DO_MES = QStringLiteral("C:\\ACBrMonitorPLUS\\PDF\\11222333000181\\NFe\\202612\\NFe\\");
const QString EXPORTA = QStringLiteral("C:\\XML\\11222333000181\\");
const char* CANCELADA = "101-Cancelamento de NF-e homologado";
const char* NAO_IMPRESSA =
    "O PDF do DANFE não foi encontrado na pasta de PDF do monitor; a nota não foi marcada como impressa.";

// The files a folder holds, by name.
QStringList arquivosEm(const QString& windows)
{
    QStringList l = QDir(platform::caminho(windows)).entryList(QDir::Files);
    l.sort();
    return l;
}

struct DiaUm : NotasEmitidasTest {
    // A double click on the note's row of the transmitted list, as the operator
    // gives it, marking or unmarking it.
    void alterna(int numero) const
    {
        const int l = linha(numero);
        ASSERT_GT(l, 0) << numero;
        grade()->setCurrentCell(l - 1, 1);
        emit grade()->cellDoubleClicked(l - 1, 1);
    }
    bool habilitado(const char* botao) const { return w<QPushButton>(botao)->isEnabled(); }
    // The DANFE of note 1/<numero> printed through the button; the stand-in's
    // answer names the PDF it made.
    void imprime(int numero)
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "KORVANTO",
                       "OK: Arquivo criado em: " + PDF_DO_MES + chave(numero) + "-nfe.pdf", Button::Ok);
        clica("cmdimprimirdanfe");
        roteiro.verifyDone();
    }
};

} // namespace

// ---------------------------------------------------------------- printing, then the export

// "Imprimir" makes the DANFE where the monitor files it; with the note marked
// printed, "Gera XML/PDF" finds that PDF beside the XML without asking the
// monitor for another.
TEST_F(DiaUm, DanfeImpressoEExportadoComOXml)
{
    emitida({.numero = 1});
    liga();
    abre();
    marca({1});
    EXPECT_FALSE(habilitado("CMDXML")) << "a note not yet printed";
    EXPECT_FALSE(habilitado("cmdemail"));
    EXPECT_FALSE(habilitado("CMDCCE"));
    testsupport::LancadorGravado lancador;
    imprime(1);
    EXPECT_EQ(estado(1).impressa, "S");
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].argumentos, QStringList {platform::caminho(PDF_DO_MES + chave(1) + "-nfe.pdf")});

    // Once printed, the note still marked opens the actions that need its PDF.
    ASSERT_EQ(celula(1, "SELEC"), "X");
    EXPECT_TRUE(habilitado("CMDXML"));
    EXPECT_TRUE(habilitado("cmdemail"));
    EXPECT_TRUE(habilitado("CMDCCE"));
    // And so after it is marked again.
    alterna(1);
    alterna(1);
    ASSERT_EQ(celula(1, "SELEC"), "X");
    EXPECT_TRUE(habilitado("CMDXML"));

    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, "Deseja gerar os xml de um periodo ?", Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, "Deseja exportar os XML da nota selecionada ?", Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "KORVANTO", "Processo concluído", Button::Ok);
    clica("CMDXML");
    roteiro.verifyDone();
    const QString pasta = EXPORTA + "XML da nota 001000000001\\";
    EXPECT_EQ(arquivosEm(pasta), (QStringList {chave(1) + "-nfe.pdf", chave(1) + "-nfe.xml"}));
    EXPECT_EQ(le(pasta + chave(1) + "-nfe.pdf"), le(PDF_DO_MES + chave(1) + "-nfe.pdf"));
    EXPECT_TRUE(le(pasta + chave(1) + "-nfe.pdf").startsWith("%PDF-"));
    EXPECT_EQ(pedidos("IMPRIMIR_NFE_").size(), 1) << "the export found the printed PDF";
}

// A printing answer marks the note only for a PDF that is under the monitor's
// PDF folder, however deep; one outside it, or reached by climbing out, is
// neither opened nor recorded.
TEST_F(DiaUm, ImpressaoSoPeloPdfDentroDaPastaDePdf)
{
    const struct {
        const char* nome;
        QString pdf;    // the PDF the answer names, written there
        bool impressa;
    } casos[] = {
        {"subpasta_do_mes", PDF_DO_MES + "outro-nome.pdf", true},
        {"subpasta_qualquer", "C:\\ACBrMonitorPLUS\\PDF\\Loja 2\\danfe.pdf", true},
        {"pasta_vizinha_de_nome_parecido", "C:\\ACBrMonitorPLUS\\PDFS\\danfe.pdf", false},
        {"fora_do_monitor", "C:\\fora.pdf", false},
        {"subida_para_fora", "C:\\ACBrMonitorPLUS\\PDF\\..\\Arqs\\danfe.pdf", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogo.reset();
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        emitida({.numero = 1});
        amb.escreve(c.pdf, "%PDF-1.4\n");
        const QString resposta = "OK: Arquivo criado em: " + c.pdf;
        liga(cenario({regra("NFE.ImprimirDANFEPDF", {{"resposta", resposta}})}));
        abre();
        marca({1});
        testsupport::LancadorGravado lancador;
        ScriptedInteraction roteiro;
        if (c.impressa)
            roteiro.expect(Icon::Information, "KORVANTO", resposta, Button::Ok);
        else
            roteiro.expect(Icon::Critical, "KORVANTO", resposta + "\n" + NAO_IMPRESSA, Button::Ok);
        clica("cmdimprimirdanfe");
        roteiro.verifyDone();
        EXPECT_EQ(estado(1).impressa, c.impressa ? "S" : "N");
        EXPECT_EQ(celula(1, "IMPRESSA"), c.impressa ? "S" : "N");
        if (c.impressa) {
            ASSERT_EQ(lancador.pedidos.size(), 1);
            EXPECT_EQ(lancador.pedidos[0].argumentos, QStringList {platform::caminho(c.pdf)});
        } else {
            EXPECT_TRUE(lancador.pedidos.isEmpty()) << "nothing outside the folder is opened";
        }
    }
}

// ---------------------------------------------------------------- cancellation and consultation

// Cancelled and consulted, the note is "CANCELADO": it cannot be cancelled
// from the window again, the monitor refuses a repeated event, and a monitor
// started again still answers for it as cancelled.
TEST_F(DiaUm, CanceladaConsultadaERecusadaUmaSegundaVez)
{
    emitida({.numero = 1});
    liga();
    abre();
    marca({1});
    {
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "CANCELAMENTO DE NFE", "Deseja realmente cancelar essa NFe ?", Button::Yes,
                       Button::No);
        roteiro.expectInput("Informe o motivo do cancelamento (minimo 15 caracteres)", "DADOS INCORRETOS NA NFE",
                            "DADOS INCORRETOS NA NFE");
        roteiro.expect(Icon::Critical, "KORVANTO", "Evento registrado e vinculado a NF-e", Button::Ok);
        roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
        clica("CmdCancelarnota");
        roteiro.verifyDone();
    }
    EXPECT_EQ(estado(1).situacao, "CANCELADO");
    EXPECT_EQ(celula(1, "SITUAÇÃO"), "CANCELADO");
    EXPECT_EQ(pedidos("CANCELAR_NFE_").size(), 1);

    // Marked again: consultation and export, no cancellation.
    marca({1});
    EXPECT_FALSE(habilitado("CmdCancelarnota"));
    EXPECT_TRUE(habilitado("cmdconsultar"));

    // The monitor's own refusal of a second cancellation of that key: no
    // protocol, no event file.
    const QString recusa = nfe::monitor::AcbrCancelarNFe(chave(1), "DADOS INCORRETOS NA NFE", DIGITOS);
    EXPECT_TRUE(recusa.startsWith("OK: Evento processado\r\n[CANCELAMENTO]\r\nVersao=1.00\r\nTpAmb=2\r\n"
                                  "CStat=573\r\nXMotivo=Rejeicao: Duplicidade de Evento\r\nCUF=35\r\nChNFe="
                                  + chave(1) + "\r\nDhRecbto="))
        << recusa.toStdString();
    EXPECT_TRUE(recusa.endsWith("\r\nNProt=\r\nArquivo=\r\nXML=")) << recusa.toStdString();

    // A monitor started again remembers the cancellation.
    liga();
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "RETORNO", CANCELADA, Button::Ok);
    clica("cmdconsultar");
    roteiro.verifyDone();
    EXPECT_EQ(estado(1).situacao, "CANCELADO");
    EXPECT_EQ(pedidos("CONSULTAR_NFE_").size(), 1);
}

// A number voided through the voiding window answers 102 when the note that
// waited for its batch is consulted; the notes around it are still the
// authority's own.
TEST_F(DiaUm, NumeroInutilizadoConsultadoComoInutilizado)
{
    emitida({.numero = 5, .situacao = QStringLiteral("À CONSULTAR LOTE")});
    emitida({.numero = 7, .situacao = QStringLiteral("À CONSULTAR LOTE")});
    liga();
    {
        std::unique_ptr<QDialog> janela(core::criaFormulario("frmInutilizacao", "INUTILIZAÇÃO DE NFE"));
        ASSERT_NE(qobject_cast<nfe::transmission::FrmInutilizacao*>(janela.get()), nullptr);
        janela->show();
        auto* empresas = janela->findChild<QComboBox*>("cmbEmpresas");
        const int i = empresas->findText("1 - PADARIA ESTRELA - CNPJ: " + CNPJ);
        ASSERT_GE(i, 0);
        empresas->setCurrentIndex(i);
        for (const auto& [campo, texto] : {std::pair {"txtInicio", "5"}, std::pair {"txtFim", "6"},
                                          std::pair {"txtMotivo", "NUMERACAO PULADA NO SISTEMA"}}) {
            auto* caixa = janela->findChild<QLineEdit*>(campo);
            caixa->clear();
            QTest::keyClicks(caixa, texto);
        }
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, ATENCAO,
                       "OK: Inutilização processada\r\n[Inutilizacao]\r\nVersao=4.00\r\nTpAmb=2\r\nCStat=102\r\n"
                       "XMotivo=Inutilização de número homologado\r\nCUF=35\r\nNProt=135260000000001",
                       Button::Ok);
        QTest::mouseClick(janela->findChild<QPushButton*>("cmdInutilizar"), Qt::LeftButton);
        roteiro.verifyDone();
    }
    EXPECT_EQ(pedidos("INUTILIZAR_NFE_"),
              QList<QByteArray> {"NFE.InutilizarNFe( 11222333000181, NUMERACAO PULADA NO SISTEMA, 26, 55, 001, 5, 6)\r\n"});

    abre();
    marca({7, 5});
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "RETORNO", "100-Autorizado o uso da NF-e", Button::Ok);
    roteiro.expect(Icon::Information, "RETORNO", "102-Inutilização de número homologado", Button::Ok);
    clica("cmdconsultar");
    roteiro.verifyDone();
    EXPECT_EQ(estado(5).situacao, "INUTILIZADO");
    EXPECT_EQ(estado(7).situacao, "AUTORIZADO");
}

// ---------------------------------------------------------------- the correction letter

// The letter of an event file drawn on its layout: written as a PDF where
// asked, and shown in its preview, both holding the sequence, the key and the
// correction as the event gives them.
TEST_F(DiaUm, CartaDeCorrecaoNoSeuLayout)
{
    const QString k = chave(123);
    const QString xml = "C:\\XML\\evento.xml";
    amb.escreve(xml, ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                      "<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
                      "<evento versao=\"1.00\"><infEvento Id=\"ID110110" + k + "03\"><cOrgao>35</cOrgao>"
                      "<chNFe>" + k + "</chNFe><dhEvento>2026-12-17T10:00:00-03:00</dhEvento>"
                      "<nSeqEvento>3</nSeqEvento><detEvento versao=\"1.00\"><descEvento>Carta de Correcao"
                      "</descEvento><xCorrecao>Onde se lê Ação, leia-se Razão</xCorrecao>"
                      "<xCondUso>A Carta de Correcao e disciplinada</xCondUso></detEvento></infEvento></evento>"
                      "\r\n<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat>"
                      "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + k + "</chNFe>"
                      "<nProt>135260000012345</nProt></infEvento></retEvento></procEventoNFe>\r\n")
                         .toUtf8());
    // The page read as text, in the layout's order: the title over the key as
    // bars with its digits, the note, the conditions of use, the event's
    // values under their captions, its status, the correction and the note
    // under it.
    const QString pagina = QString::fromUtf8(
        "Carta de Correção Eletrônica " + k.toUtf8() + " Modelo: Série: Número da NF-e: 55 001 000000123 "
        "Condição de Uso: A Carta de Correcao e disciplinada Dados da Correção: Sequencial: Status Resposta: "
        "Data/Hora Evento: Protocolo: 3 135 2026-12-17T10:00:00-03:00 135260000012345 Status da Solicitação: "
        "Evento registrado e vinculado a NF-e Correção Solicitada: Onde se lê Ação, leia-se Razão Observação: "
        "A carta de correção mais recente substitui as anteriores.");

    nfe::transmission::LeEventoCCe(xml, "C:\\XML\\cce.pdf", true);
    ASSERT_TRUE(existe("C:\\XML\\cce.pdf"));
    const QStringList paginas = testsupport::paginasPdf(platform::caminho("C:\\XML\\cce.pdf"));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_EQ(paginas[0].simplified(), pagina);

    QString previa;
    ScriptedInteraction roteiro;
    roteiro.expectModal("ActvCCe", [&](QDialog* d) {
        previa = testsupport::textoDaPrevia(d, amb.raiz() + "/previa.pdf");
        return int(QDialog::Accepted);
    });
    nfe::transmission::LeEventoCCe(xml, "", false);
    roteiro.verifyDone();
    EXPECT_EQ(previa.simplified(), pagina);
}

// ---------------------------------------------------------------- a person, and mobile numbers

namespace {

const QString INI = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\ini\\202612");
const QString CPF = QStringLiteral("529.982.247-25");
const char* SELECIONADAS = "DESEJA TRANSMITIR AS NOTAS SELECIONADAS ?";

// A shop with its issuer complete enough to transmit, whose customers come
// through the customer form.
struct PessoaFisica : NotasEmitidasTest {
    PessoaFisica()
    {
        core::setArquivoRegistro(amb.raiz() + "/registro.reg");
        // The typing tab keeps a crash copy of what it holds: none from an earlier test.
        for (const char* t : {"EMPRESAS", "CLIENTES", "CIDADES", "ESTADOS", "TEL_AGENDA", "LOCAL_ENTREGA_CLIENTE",
                              "OPERADORA_CELULAR", "cad_segmento", "TRIBUTACAO", "QUEDA_NFE", "QUEDA_NFE_CUPONS",
                              "QUEDA_NFE_DUPLICATAS", "QUEDA_NFE_VEICULO", "QUEDA_NFE_PRODUTOS",
                              "QUEDA_NFE_REFERENCIAS", "QUEDA_NFE_ENDERECOS"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO')");
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO')");
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_IE, EMP_CNPJ, EMP_REGIME, EMP_END, EMP_BAI, "
                     "EMP_CID, EMP_IM, EMP_UF, EMP_CEP, EMP_TEL1, EMP_CNAE, EMP_PADRAO_NFE) VALUES (1, "
                     "'PADARIA ESTRELA', '110.042.490.114', ?, '1', 'Rua das Flores 1234', 'Centro', "
                     "'São Paulo', '', 'SP', '01310-100', '(11) 3333-4444', '4711302', 'S')",
                     {CNPJ});
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE) VALUES ('77', 'GRAO', 'KG')");
    }
    ~PessoaFisica() override { core::setArquivoRegistro({}); }

    // José registered through the customer form as a natural person, with a
    // landline and a mobile; his code.
    QString cadastraPessoa()
    {
        registerstest::concedeDireitos("FrmCadCli", {"BtnNovo", "btnSalvar", "btnExcluir", "btnclicid",
                                                     "btnListagem", "SkinButton1"});
        std::unique_ptr<registers::FrmCadCli> f =
            registerstest::abrePeloPortao<registers::FrmCadCli>("FrmCadCli", "Cadastro de Clientes");
        f->show();
        const auto caixa = [&](const char* nome) { return f->findChild<QLineEdit*>(nome); };
        const QString codigo = caixa("txtCod")->text();
        caixa("txtFant")->setText("JOSE DA SILVA");
        caixa("TxtNCli")->setText("JOSE DA SILVA");
        caixa("TxtEnCli")->setText("RUA DAS PALMEIRAS 45");
        caixa("TxtBaCli")->setText("CENTRO");
        f->findChild<QComboBox*>("TxtEstCli")->setEditText("SP");
        f->findChild<QComboBox*>("TxtCdCli")->setEditText("SAO PAULO");
        QTest::mouseClick(f->findChild<QRadioButton*>("optfisica"), Qt::LeftButton);
        auto* cpf = f->findChild<core::MascaraEdit*>("TxtCPFCli");
        QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(cpf, &entra);
        cpf->setText("52998224725");
        f->findChild<core::MascaraEdit*>("TxtTFCli")->setText("1133334444");
        f->findChild<core::MascaraEdit*>("MskCEL")->setText("11987654321");
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Aviso de Novo Cadastro.", "Deseja salvar esse cadastro ?", Button::Yes,
                       Button::No);
        registerstest::clica(f.get(), "btnSalvar");
        roteiro.verifyDone();
        return codigo;
    }
    static QString coluna(const QString& codigo, const char* nome)
    {
        const core::Registros r =
            cx().consulta(QString("SELECT %1 FROM CLIENTES WHERE CLICOD = ?").arg(nome), {codigo});
        return r.eof() ? "<sem linha>" : r.texto(0);
    }
    // A saved note of the issuer to the customer, with one item, marked.
    static void nota(int numero, const QString& cliente)
    {
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_DTEMISS, "
                     "NFE_NATUOPER, NFE_TIPODOC, NFE_FINALIDADEEMISS, NFE_UF, NFE_DESTTIPO, NFE_DESTINATARIO, "
                     "NFE_STATUS, NFE_SITUACAO, NFE_SELECAO, NFE_TOTALNOTA) VALUES (1, ?, '1', "
                     "'2026-12-16 09:00:00', 'Venda', '1-Saida', '1-Normal', 'SP', 'C', ?, 'N', 'SALVO', 'X', 10)",
                     {numero, cliente});
        core::InsereVarios(cx(), "ITEM_NFE",
                           {"ITEMNFE_COD", "ITEMNFE_EMI", "ITEMNFE_ITEM", "ITEMNFE_PRODCOD", "ITEMNFE_DESCRICAO",
                            "ITEMNFE_CST", "ITEMNFE_QTD", "ITEMNFE_PRODVALUNI", "ITEMNFE_PRODVALTOT"},
                           {{QStringLiteral("001%1").arg(numero, 9, 10, QLatin1Char('0')), "1", "1", "77", "GRAO",
                             "41", "1", "10", "10"}});
    }
    // The lines of a section of the data file, its heading first.
    static QStringList secao(const QByteArray& dados, const QString& nome)
    {
        const QStringList linhas = core::deCp1252(dados).split("\r\n");
        const qsizetype inicio = linhas.indexOf("[" + nome + "]");
        if (inicio < 0)
            return {};
        QStringList s {linhas[inicio]};
        for (qsizetype i = inicio + 1; i < linhas.size() && !linhas[i].startsWith('['); ++i)
            s << linhas[i];
        return s;
    }
    QStringList dadosEscritos() const
    {
        return QDir(platform::caminho(INI)).entryList({"CRIAR_NFE_*.ini"}, QDir::Files, QDir::Name);
    }
};

} // namespace

// The customer form keeps a natural person's CNPJ as its empty mask; F2 takes
// him as a "CPF" recipient, and his note goes out with his CPF.
TEST_F(PessoaFisica, PessoaDoCadastroRecebeNFeComSeuCpf)
{
    const QString codigo = cadastraPessoa();
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(coluna(codigo, "CLICPF"), CPF);
    EXPECT_EQ(coluna(codigo, "CLICNPJ"), "__.___.___/____-__");
    EXPECT_EQ(coluna(codigo, "CLITIPO"), "F");

    nota(1, codigo);
    liga();
    abre();
    frm->findChild<QTabWidget*>("SSTab2")->setCurrentIndex(0);
    {
        ScriptedInteraction roteiro;
        roteiro.expectModal("FrmPesquisaAvancada", [&](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w<QLineEdit>("txtPedidoNfe"), Qt::Key_F2);
        roteiro.verifyDone();
    }
    EXPECT_EQ(w<QLabel>("LBLCLICOD")->text(), codigo);
    EXPECT_EQ(w<QLabel>("lblTipoDocumento")->text(), "CPF");
    EXPECT_EQ(w<QLabel>("lblNumeroDucumento")->text(), CPF);

    frm->findChild<QTabWidget*>("SSTab2")->setCurrentIndex(2);
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "RETORNO", "100-Autorizado o uso da NF-e", Button::Ok);
    clica("CMDEXPORTASELEC");
    roteiro.verifyDone();
    EXPECT_EQ(estado(1).situacao, "AUTORIZADO");
    const QStringList arquivos = dadosEscritos();
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_EQ(secao(le(INI + "\\" + arquivos[0]), "Destinatario"),
              (QStringList {"[Destinatario]", "CNPJCPF=52998224725", "xNome=JOSE DA SILVA", "indIEDest=9",
                            "xLgr=RUA DAS PALMEIRAS ", "nro=45", "xBairro=CENTRO", "cMun=3550308", "xMun=SAO PAULO",
                            "UF=SP", "CEP=", "cPais=1058", "xPais=BRASIL", "Fone=1133334444"}));
}

// A person whose CPF, or a firm whose CNPJ, is all zeros names no document:
// the recipient is refused with its message and the note's data file goes on
// without a recipient section.
TEST_F(PessoaFisica, DocumentoDeZerosNaoVaiNoArquivo)
{
    const struct {
        const char* nome;
        int numero;
        const char* tipo;
        const char* cpf;
        const char* cnpj;
        const char* mensagem;
    } casos[] = {
        {"cpf_de_zeros", 2, "F", "000.000.000-00", "__.___.___/____-__", "CPF do Destinatário inválido!, verifique. "},
        {"cnpj_de_zeros", 3, "J", "___.___.___-__", "00.000.000/0000-00",
         "CNPJ do Destinatário inválido!, verifique. "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogo.reset();
        cx().executa("DELETE FROM CLIENTES");
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLITIPO, CLICPF, CLICNPJ, CLINOM, CLIRAZ, CLIEND, CLIBAI, "
                     "CLICID, CLICID_COD, CLIUF, CLICEP) VALUES (8, ?, ?, ?, 'ZERO', 'ZERO', 'RUA A 1', 'CENTRO', "
                     "'SAO PAULO', '3550308', 'SP', '01310-100')",
                     {QString(c.tipo), QString(c.cpf), QString(c.cnpj)});
        nota(c.numero, "8");
        liga();
        abre();
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "ATENÇÃO", SELECIONADAS, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "KORVANTO", c.mensagem, Button::Ok);
        roteiro.expect(Icon::Information, "RETORNO", "100-Autorizado o uso da NF-e", Button::Ok);
        clica("CMDEXPORTASELEC");
        roteiro.verifyDone();
        const QStringList arquivos = dadosEscritos();
        ASSERT_EQ(arquivos.size(), 1);
        const QByteArray dados = le(INI + "\\" + arquivos[0]);
        EXPECT_TRUE(secao(dados, "Destinatario").isEmpty()) << dados.toStdString();
        EXPECT_FALSE(dados.contains("00000000000")) << dados.toStdString();
        QDir(platform::caminho(INI)).removeRecursively();
    }
}

// The mobile the customer form stores goes out in the register export as the
// layout takes it.
TEST_F(PessoaFisica, CelularDoCadastroNaExportacaoDeClientes)
{
    const QString codigo = cadastraPessoa();
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(coluna(codigo, "CLITELTRAB"), "(11)987654321");
    abre();
    frm->findChild<QTabWidget*>("SSTab2")->setCurrentIndex(1);
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, ATENCAO, "Clientes exportados '1'\nClientes não exportados '0'", Button::Ok);
    clica("CMDEXPORTCLI");
    roteiro.verifyDone();
    EXPECT_EQ(core::deCp1252(le("C:\\RAZ633\\nfe-app\\CLIENTE.TXT")),
              codigo + "|JOSE DA SILVA|JOSE DA SILVA||" + platform::hoje().toString("dd/MM/yyyy")
                  + "|SP|SAO PAULO|CENTRO||RUA DAS PALMEIRAS 45|" + CPF + "|00.000.000-0|||(11)3333-4444||(11)98765-4321|\r\n");
}

// An NF-e text file whose issuer and recipient have mobiles of eleven digits,
// written either way, is imported with both.
TEST_F(PessoaFisica, CelularesNaImportacaoDeNotaEmTexto)
{
    cx().executa("DELETE FROM EMPRESAS");
    const auto reg = [](const QStringList& campos) { return campos.join(u'|') + u'|'; };
    QStringList item {"I", "P001", "7891234567890", "CANETA", "96081000", "", "5102", "UN", "1.0000", "2.5000",
                      "2.50", "7891234567890", "UN", "1.0000", "2.5000"};
    while (item.size() < 22)
        item << "";
    const QStringList linhas {
        reg({"NOTAFISCAL", "1"}), reg({"A", "2.00", "NFe"}),
        reg({"B", "35", "12345678", "VENDA", "0", "55", "1", "100", "2026-12-01", "2026-12-02", "10:30:00", "1",
             "3550308", "1", "1", "0", "1", "1", "3.10"}),
        reg({"C", "EMPRESA TESTE LTDA", "FANTASIA", "123456789012", "", "", ""}), reg({"C02", "11222333000181"}),
        reg({"C05", "RUA DAS FLORES", "10", "", "CENTRO", "3550308", "SAO PAULO", "SP", "01310100", "1058", "BRASIL",
             "(11)987654321"}),
        reg({"E", "CLIENTE UM", "", "", "cli@exemplo.com"}), reg({"E03", "12345678909"}),
        reg({"E05", "RUA B", "20", "", "BAIRRO", "3550308", "SANTOS", "SP", "11010000", "1058", "BRASIL",
             "21987654321"}),
        reg({"H", "1", ""}), reg(item), reg({"N", ""}), reg({"N06", "0", "40"}), reg({"W", ""}),
        reg({"W02", "0.00", "0.00", "0.00", "0.00", "2.50", "0.00"}), reg({"Z", ""})};
    const QString arquivo = amb.raiz() + "/NOTA.TXT";
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(core::paraCp1252(linhas.join("\r\n") + "\r\n"));
    f.close();
    nfe::transmission::AbaDaImportacao aba {[] {}, [](const QString&) {}};
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "KORVANTO", "Processo Concluído !", Button::Ok);
    EXPECT_TRUE(nfe::transmission::ImportaNotaTextoDoArquivo(nullptr, cx(), arquivo, aba).gravada);
    roteiro.verifyDone();
    EXPECT_EQ(cx().consulta("SELECT EMP_TEL1 FROM EMPRESAS").texto(0), "(11)98765-4321");
    EXPECT_EQ(cx().consulta("SELECT CLITEL FROM CLIENTES").texto(0), "(21)98765-4321");
}
