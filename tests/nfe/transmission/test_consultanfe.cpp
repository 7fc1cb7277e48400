// Consultation and DANFE printing of transmitted notes, driven from the NF-e
// window's transmission tab against the test server and the monitor stand-in:
// what each answer makes of a note by the situation it had, the stop at a
// missing XML, the wait frame, and printing that marks a note only when the
// PDF is really there.
#include "notasemitidas.h"

#include "nfe/transmission/consultanfe.h"
#include "nfe/transmission/monitor/canalacbr.h"

#include <QGroupBox>
#include <QProgressBar>

using namespace notasemitidas;
using nfe::transmission::XmlDaNotaEmitida;

namespace {

using ConsultaTest = NotasEmitidasTest;

// One row of the consultation table. The same row drives the setup, the scripted message and the
// final check of the database, so a new case needs only a new row.
struct CasoConsulta {
    int numero;
    const char* antes;          // situation before
    QJsonObject regra;          // the stand-in's answer for this note
    Icon icone;                 // the message shown
    const char* mensagem;
    const char* depois;         // situation and status after
    const char* statusDepois;
    bool reciboNovo;            // the answer's protocol stored
};

// Ties a rule to one note by its access key. The cases share the command NFE.CONSULTARNFE, so
// without the key one note could receive the answer meant for another.
QJsonObject consulta(int numero, std::initializer_list<std::pair<QString, QJsonValue>> campos)
{
    QJsonObject r = regra("NFE.CONSULTARNFE", campos);
    r.insert("contem", chave(numero));
    return r;
}

} // namespace

// ---------------------------------------------------------------- what an answer makes of a note

TEST_F(ConsultaTest, RespostaDecideConformeASituacaoDaNota)
{
    // Rows run from the highest number down because the expected messages and the requests are
    // matched by position. The pair 8 and 7 shows the rule: the same answer 217 turns a note
    // waiting for its batch into REJEITADO, but leaves an authorised one as it was, with a warning
    // and the old protocol.
    const CasoConsulta casos[] = {
        {9, "AUTORIZADO", consulta(9, {{"cStat", "101"}, {"xMotivo", "Cancelamento homologado"}}), Icon::Information,
         "101-Cancelamento homologado", "CANCELADO", "S", true},
        {8, "À CONSULTAR LOTE", consulta(8, {{"cStat", "217"}, {"xMotivo", "NF-e nao consta na base"}}),
         Icon::Information, "217-NF-e nao consta na base", "REJEITADO", "N", true},
        // A transient or unknown answer never makes an authorised note editable.
        {7, "AUTORIZADO", consulta(7, {{"cStat", "217"}, {"xMotivo", "NF-e nao consta na base"}}), Icon::Warning,
         "217-NF-e nao consta na base\nA situação da nota não foi alterada.", "AUTORIZADO", "S", false},
        {6, "AUTORIZADO", consulta(6, {{"cStat", "656"}, {"xMotivo", "Consumo indevido"}}), Icon::Warning,
         "656-Consumo indevido\nA situação da nota não foi alterada.", "AUTORIZADO", "S", false},
        {5, "À CONSULTAR LOTE", consulta(5, {{"cStat", "100"}, {"xMotivo", "Autorizado o uso da NF-e"}}),
         Icon::Information, "100-Autorizado o uso da NF-e", "AUTORIZADO", "S", true},
        {4, "CANCELADO", consulta(4, {{"cStat", "999"}, {"xMotivo", "Erro nao catalogado"}}), Icon::Warning,
         "999-Erro nao catalogado\nA situação da nota não foi alterada.", "CANCELADO", "S", false},
        // 526: the reason alone, nothing written, the protocol included.
        {3, "AUTORIZADO", consulta(3, {{"cStat", "526"}, {"xMotivo", "Consulta a uma Chave de Acesso muito antiga"}}),
         Icon::None, "Consulta a uma Chave de Acesso muito antiga", "AUTORIZADO", "S", false},
        // The monitor's own error: shown, the note left, the next one consulted.
        {2, "AUTORIZADO", consulta(2, {{"erro", "ERRO: Falha na comunicação"}}), Icon::Critical,
         "ERRO: Falha na comunicação", "AUTORIZADO", "S", false},
        // Two sections: the first one's code counts, and the rules hold.
        {1, "AUTORIZADO",
         consulta(1, {{"resposta", "OK: Consulta\r\n[CONSULTA]\r\nCStat=217\r\nXMotivo=Nao consta\r\nCUF=35\r\n"
                                   "NProt=\r\nDigVal=\r\n[CONSULTA]\r\nCStat=101\r\nXMotivo=Cancelada\r\nCUF=35\r\n"}}),
         Icon::Warning, "217-Nao consta\nA situação da nota não foi alterada.", "AUTORIZADO", "S", false},
    };
    // Notes and answers are collected together, before the monitor starts and the window opens,
    // because both are given the finished set.
    QJsonArray regras;
    for (const CasoConsulta& c : casos) {
        emitida({.numero = c.numero, .situacao = QString::fromUtf8(c.antes)});
        regras.append(c.regra);
    }
    liga(cenario(regras));
    abre();
    // Marking works on the grid, so it comes after the window is open; one click then consults the
    // nine notes in a single run.
    for (const CasoConsulta& c : casos)
        marca({c.numero});
    ScriptedInteraction roteiro;
    // The list shows the highest number first: the messages come in the table's order.
    for (const CasoConsulta& c : casos) {
        // Information and Warning come from an interpreted answer and carry the title RETORNO. For
        // the bare 526 reason (no icon) and the monitor's own error (Critical) the title is left
        // open.
        const bool retorno = c.icone == Icon::Information || c.icone == Icon::Warning;
        const testsupport::Esperado titulo = retorno ? testsupport::Esperado("RETORNO") : testsupport::Esperado(qualquer);
        roteiro.expect(c.icone, titulo, QString::fromUtf8(c.mensagem), Button::Ok);
    }
    // The messages are scripted before the click, since they have to be answered while the
    // consultation runs. verifyDone then fails if an expected one never came.
    clica("cmdconsultar");
    roteiro.verifyDone();
    // One request per marked note, each naming the note's signed XML.
    const QList<MonitorNfe::Recebido> consultas = janelanfe::pedidos(*monitor, "CONSULTAR_NFE_");
    // Must stop the test on a mismatch: the loop below uses the same index for requests and cases,
    // and one request too many would read past the table.
    ASSERT_EQ(consultas.size(), qsizetype(std::size(casos)));
    for (qsizetype i = 0; i < consultas.size(); ++i) {
        EXPECT_TRUE(janelanfe::nomeDePedido(consultas[i].nome, "CONSULTAR_NFE_", MINUTO, ".txt"))
            << consultas[i].nome.toStdString();
        // Comparing by index also proves the order of sending. The path goes in quotes and the
        // command ends in CRLF.
        EXPECT_EQ(consultas[i].bytes, "NFE.CONSULTARNFE(\"" + xml(casos[i].numero) + "\")\r\n");
    }
    for (const CasoConsulta& c : casos) {
        SCOPED_TRACE(c.numero);
        const Estado e = estado(c.numero);
        EXPECT_EQ(e.situacao, QString::fromUtf8(c.depois));
        EXPECT_EQ(e.status, c.statusDepois);
        // Only the start of a new protocol is compared. In the other cases the protocol the note
        // had before must survive untouched, even where the answer was understood, as with 526.
        if (c.reciboNovo)
            EXPECT_TRUE(e.recibo.startsWith("1352600000")) << e.recibo.toStdString();
        else
            EXPECT_EQ(e.recibo, "PROTOCOLO-ANTIGO");
    }
    // The lists refilled: the new situations shown, the marks gone.
    EXPECT_EQ(celula(9, "SITUAÇÃO"), "CANCELADO");
    // Row 0 is the heading, so a result of 0 means the note has no row in this list.
    EXPECT_EQ(linha(8), 0) << "a rejected note is editable again, out of the transmitted list";
    EXPECT_EQ(celula(5, "SITUAÇÃO"), "AUTORIZADO");
    // Column 0 holds the marks. The loop leaves out the heading and the last row, which is no
    // note: the other grid counts 3 rows for its single rejected note.
    for (int l = 1; l <= grade()->Rows() - 2; ++l)
        EXPECT_EQ(grade()->TextMatrix(l, 0), "");
    EXPECT_EQ(w<core::Grade>("gridNotas")->Rows(), 3) << "the rejected note among the not-transmitted ones";
}

// Same reading of an answer, but with the monitor reporting another version. Code 110 must still
// be found and make the note DENEGADO, with status S and the new protocol stored.
TEST_F(ConsultaTest, GrafiaMistaLeASecaoConsulta)
{
    emitida({.numero = 1, .situacao = QString::fromUtf8("À CONSULTAR LOTE")});
    liga(cenario({regra("NFE.CONSULTARNFE", {{"cStat", "110"}, {"xMotivo", "Uso Denegado"}})}, "OK: 1.2.0.16"));
    abre();
    ASSERT_EQ(nfe::monitor::VERSAO_ACBR(), "OK:1.2.0.16");
    marca({1});
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "RETORNO", "110-Uso Denegado", Button::Ok);
    clica("cmdconsultar");
    roteiro.verifyDone();
    EXPECT_EQ(estado(1).situacao, "DENEGADO");
    EXPECT_EQ(estado(1).status, "S");
    EXPECT_TRUE(estado(1).recibo.startsWith("1352600000"));
}

TEST_F(ConsultaTest, XmlQueFaltaParaAConsultaSemAtualizarAsListas)
{
    emitida({.numero = 3});
    // The middle note has no XML, so the run has one note before the stop and one after it.
    emitida({.numero = 2, .xml = {}});
    emitida({.numero = 1});
    // This rule names no key, so it is not limited to note 3. Had the run gone on to note 1, that
    // note could have been cancelled too, which makes its unchanged situation below a real check.
    liga(cenario({regra("NFE.CONSULTARNFE", {{"cStat", "101"}, {"xMotivo", "Cancelada"}})}));
    abre();
    marca({3, 2, 1});
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "RETORNO", "101-Cancelada", Button::Ok);
    roteiro.expect(Icon::Information, qualquer, "Arquivo XML não encontrado!", Button::Ok);
    clica("cmdconsultar");
    roteiro.verifyDone();
    const QList<QByteArray> consultas = pedidos("CONSULTAR_NFE_");
    ASSERT_EQ(consultas.size(), 1);
    EXPECT_EQ(consultas[0], "NFE.CONSULTARNFE(\"" + xml(3) + "\")\r\n");
    // What was written before the stop is kept: note 3 is already cancelled in the database, while
    // note 1 was never reached.
    EXPECT_EQ(estado(3).situacao, "CANCELADO");
    EXPECT_EQ(estado(1).situacao, "AUTORIZADO");
    // Not refilled: the grid still shows what it showed, marks included.
    EXPECT_EQ(celula(3, "SITUAÇÃO"), "AUTORIZADO");
    EXPECT_EQ(celula(1, "SELEC"), "X");
}

TEST_F(ConsultaTest, ConsultaSobOQuadroDeEspera)
{
    emitida({.numero = 1});
    liga();
    abre();
    marca({1});
    QStringList vistos;
    // Looks at the frame while the consultation is still running; after the click returns it is
    // hidden again and its title could no longer be seen in use.
    aCadaPasso = [&] {
        if (w<QGroupBox>("FRAMEAGUARDE")->isVisible())
            vistos << w<QGroupBox>("FRAMEAGUARDE")->title() + "|" + QString::number(w<QProgressBar>("pb1")->maximum());
    };
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "RETORNO", "100-Autorizado o uso da NF-e", Button::Ok);
    clica("cmdconsultar");
    roteiro.verifyDone();
    // An empty list would mean the frame never appeared, and first() below needs at least one
    // entry.
    ASSERT_FALSE(vistos.isEmpty());
    // Title and maximum are joined with a bar, so one comparison covers the exact padding, 17
    // spaces before and 16 after, and the limit of 200.
    EXPECT_EQ(vistos.first(), QString(17, ' ') + "PROCESSO EM ANDAMENTO" + QString(16, ' ') + "|200");
    EXPECT_FALSE(w<QGroupBox>("FRAMEAGUARDE")->isVisible());
    // The bar stops one short of its maximum of 200 and is left there when the frame hides.
    EXPECT_EQ(w<QProgressBar>("pb1")->value(), 199);
    // The exact count guards the indexes below and fixes the order: the certificate has to be
    // chosen before the consultation is sent.
    ASSERT_EQ(monitor->recebidos().size(), 3) << "the version query, the certificate, the consultation";
    EXPECT_EQ(monitor->recebidos()[1].nome, "ACBR_SET_NFE_CERTIFICADO.TXT") << "the certificate choice first";
    EXPECT_TRUE(monitor->recebidos()[2].nome.startsWith("CONSULTAR_NFE_"));
}

TEST_F(ConsultaTest, XmlDaChaveSemNFeNoMesDaEmissaoNfeAntesDeProcNFe)
{
    // The setting writes "#" where the path has a backslash: D:#NOTAS is looked up as D:\NOTAS.
    cx().executa("UPDATE CONFIGURA SET CONF_DIRETORIO_NFE_APP = 'D:#NOTAS'");
    // The row was changed directly by SQL, so the general configuration is reset for the lookup to
    // work with the new folder.
    core::reiniciaConfiguracaoGeral();
    const QString k = chave(5);
    // The folder is built from the CNPJ's digits and the year and month of issue: 30/11/2026 gives
    // 202611.
    const QString pasta = "D:\\NOTAS\\nfe-acbr\\NFe\\11222333000181\\assinados\\202611\\";
    EXPECT_EQ(XmlDaNotaEmitida(CNPJ, "30/11/2026", "NFe" + k), "");
    amb.escreve(pasta + k + "-procNFe.xml", "p");
    // With only the -procNFe file there, that one is returned; once -nfe exists beside it, -nfe
    // wins.
    EXPECT_EQ(XmlDaNotaEmitida(CNPJ, "30/11/2026", "NFe" + k), pasta + k + "-procNFe.xml");
    amb.escreve(pasta + k + "-nfe.xml", "n");
    EXPECT_EQ(XmlDaNotaEmitida(CNPJ, "30/11/2026", "NFe" + k), pasta + k + "-nfe.xml");
    // Bare digits, an ISO date and a key without the NFe prefix lead to the same file as the
    // formatted values.
    EXPECT_EQ(XmlDaNotaEmitida("11222333000181", "2026-11-30", k), pasta + k + "-nfe.xml");
    // Another month's folder, a cell that is no date, a key that climbs out of the folder.
    EXPECT_EQ(XmlDaNotaEmitida(CNPJ, "01/12/2026", "NFe" + k), "");
    EXPECT_EQ(XmlDaNotaEmitida(CNPJ, "", "NFe" + k), "");
    amb.escreve(pasta + "..\\sgrdo-nfe.xml", "s");
    // Makes sure the file one folder up really exists. The empty result that follows then comes
    // from refusing the key, not from a missing file.
    ASSERT_TRUE(existe("D:\\NOTAS\\nfe-acbr\\NFe\\11222333000181\\assinados\\sgrdo-nfe.xml"));
    EXPECT_EQ(XmlDaNotaEmitida(CNPJ, "30/11/2026", "..\\sgrdo"), "");
}

// ---------------------------------------------------------------- DANFE printing

#define NAO_IMPRESSA "O PDF do DANFE não foi encontrado na pasta de PDF do monitor; a nota não foi marcada como impressa."

// One printing case. An empty message means the normal success text, which the loop builds because
// it contains the PDF's path.
struct CasoDanfe {
    const char* nome;
    QJsonObject regra;   // the stand-in's printing answer; empty: the PDF made
    Icon icone;
    const char* mensagem;
    bool impressa;
};

TEST_F(ConsultaTest, DanfeMarcaAImpressaoSoComOPdfNaPastaDoMonitor)
{
    // Only the first case may mark the note. The third answer is exactly the 23 characters before
    // the path, so it reports success but names no file; the last two name a file that is missing
    // or outside the PDF folder.
    const CasoDanfe casos[] = {
        {"pdf_gerado", {}, Icon::Information, "", true},   // the answer names the PDF the monitor made
        {"erro", regra("NFE.ImprimirDANFEPDF", {{"erro", "ERRO: Falha ao gerar o DANFE"}}), Icon::Critical,
         "ERRO: Falha ao gerar o DANFE", false},
        {"resposta_de_23_caracteres", regra("NFE.ImprimirDANFEPDF", {{"resposta", "OK: Arquivo criado em: "}}),
         Icon::Critical, "OK: Arquivo criado em: \n" NAO_IMPRESSA, false},
        {"pdf_que_nao_existe",
         regra("NFE.ImprimirDANFEPDF", {{"resposta", "OK: Arquivo criado em: C:\\ACBrMonitorPLUS\\PDF\\nada.pdf"}}),
         Icon::Critical, "OK: Arquivo criado em: C:\\ACBrMonitorPLUS\\PDF\\nada.pdf\n" NAO_IMPRESSA, false},
        {"pdf_fora_da_pasta_de_pdf",
         regra("NFE.ImprimirDANFEPDF", {{"resposta", "OK: Arquivo criado em: C:\\ACBrMonitorPLUS\\Arqs\\x.pdf"}}),
         Icon::Critical, "OK: Arquivo criado em: C:\\ACBrMonitorPLUS\\Arqs\\x.pdf\n" NAO_IMPRESSA, false},
    };
    // This PDF does exist, so its case can fail only because of the folder it is in.
    amb.escreve("C:\\ACBrMonitorPLUS\\Arqs\\x.pdf", "%PDF-1.4");
    for (const CasoDanfe& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts over: the previous window goes first, then the notes, so note 1 is
        // again unprinted and alone in the list.
        dialogo.reset();
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        emitida({.numero = 1});
        liga(cenario(c.regra.isEmpty() ? QJsonArray() : QJsonArray {c.regra}));
        abre();
        marca({1});
        // Records the request to open the PDF instead of starting a viewer. It must exist before
        // the click, and a new one per case keeps the counts apart.
        testsupport::LancadorGravado lancador;
        // The monitor files a DANFE under the issuer's CNPJ and the month of issue.
        const QString pdf = "C:\\ACBrMonitorPLUS\\PDF\\" + DIGITOS + "\\NFe\\202612\\NFe\\" + chave(1) + "-nfe.pdf";
        ScriptedInteraction roteiro;
        roteiro.expect(c.icone, qualquer, *c.mensagem ? QString::fromUtf8(c.mensagem) : "OK: Arquivo criado em: " + pdf,
                       Button::Ok);
        clica("cmdimprimirdanfe");
        roteiro.verifyDone();
        const QList<QByteArray> impressoes = pedidos("IMPRIMIR_NFE_");
        ASSERT_EQ(impressoes.size(), 1);
        // Unlike in the consultation, the path goes without quotes here, followed by an empty
        // argument and 1.
        EXPECT_EQ(impressoes[0], "NFE.ImprimirDANFEPDF(" + xml(1) + ",,1)\r\n");
        EXPECT_EQ(estado(1).impressa, c.impressa ? "S" : "N");
        // The cell has to agree with the database although the list is not refilled, so printing
        // updates the row itself.
        EXPECT_EQ(celula(1, "IMPRESSA"), c.impressa ? "S" : "N");
        EXPECT_EQ(estado(1).situacao, "AUTORIZADO");
        // The PDF is opened only when the note was marked; the count also guards the index below.
        ASSERT_EQ(lancador.pedidos.size(), c.impressa ? 1 : 0);
        if (c.impressa) {
            EXPECT_EQ(lancador.pedidos[0].argumentos, QStringList {platform::caminho(pdf)});
            EXPECT_TRUE(existe(pdf));
        }
        EXPECT_EQ(celula(1, "SELEC"), "X") << "printing refills no list";
    }
}

// Four marked notes take three paths: 4 is printed, 3 is passed over without a message because it
// is rejected, and 2 has no XML and ends the run before 1.
TEST_F(ConsultaTest, DanfePulaORejeitadoEParaNoXmlQueFalta)
{
    emitida({.numero = 4, .xml = QStringLiteral("-procNFe.xml")});
    emitida({.numero = 3, .situacao = "REJEITADO"});
    emitida({.numero = 2, .xml = {}});
    emitida({.numero = 1});
    liga();
    abre();
    marca({4, 3, 2, 1});
    testsupport::LancadorGravado lancador;
    ScriptedInteraction roteiro;
    // The PDF's name follows the XML used: a note with only -procNFe.xml yields -procNFe.pdf.
    roteiro.expect(Icon::Information, qualquer,
                   "OK: Arquivo criado em: C:\\ACBrMonitorPLUS\\PDF\\" + DIGITOS + "\\NFe\\202612\\NFe\\" + chave(4) +
                       "-procNFe.pdf",
                   Button::Ok);
    roteiro.expect(Icon::Critical, qualquer, "XML não encontrado, verifique!", Button::Ok);
    clica("cmdimprimirdanfe");
    roteiro.verifyDone();
    const QList<QByteArray> impressos = pedidos("IMPRIMIR_NFE_");
    // A single request shows both that the rejected note was not sent and that nothing followed
    // the missing XML.
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos[0], "NFE.ImprimirDANFEPDF(" + xml(4, "-procNFe.xml") + ",,1)\r\n");
    EXPECT_EQ(estado(4).impressa, "S") << "a note printed before the stop stays printed";
    EXPECT_EQ(estado(3).impressa, "N");
    EXPECT_EQ(estado(1).impressa, "N");
    EXPECT_EQ(lancador.pedidos.size(), 1);
}
