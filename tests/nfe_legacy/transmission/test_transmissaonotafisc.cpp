// The signing, validation, lot, sending and consultation that follow a
// note's generation in the run of the older NF-e window, started by the
// transmission tab's button against the tax authority stand-in: the note's
// situation, flag, receipt and lot after each outcome, the messages, the lot
// number and folders, the consultation rounds and answers that give nothing.
#include "nfe_legacy/transmission/cenariotransmissaonotafisc.h"
#include "nfe_legacy/transmission/sefazsimulada.h"

#include "nfe_legacy/transmission/aguardenotafisc.h"
#include "nfe_legacy/transmission/registronfe.h"
#include "nfe_legacy/transmission/transmissaonotafisc.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/segredos.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "shell/certificado.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

using namespace cenariotransmissaonotafisc;
using testsupport::AutoridadeDeTeste;
using testsupport::SefazSimulada;

namespace {

// The same password is used to issue the certificates and, enciphered, is stored in the firm's
// row, so the two must agree for signing to work.
const QString SENHA = QStringLiteral("s3nh4-Da-Transmissao!");
// The serial as the firm's row holds it, in spaced pairs with a space at the end, while the
// certificate is issued with "1d1d". Tests pick a certificate by this text.
const QString SERIE_CERT = QStringLiteral("1d 1d ");
const QString SERIE_OUTRA_FIRMA = QStringLiteral("1e 1e ");
// The day is the real one and only the time is fixed, so an expected date has to be computed from
// this value, as the due date of the receivable is.
const QDateTime MOMENTO {QDate::currentDate(), QTime(9, 30, 0)};

// The stand-in's numbers after it forgot everything: the first receipt,
// then the first protocol.
const QString RECIBO = QStringLiteral("351000000000001");
// The receipt takes number 1 and the protocol number 2. Both hold only for the first note after
// sefaz->limpa(), which is why the loops call it before each note.
const QString PROTOCOLO = QStringLiteral("135000000000002");

// The 44 digits of the key of note n of firm 1 (SP, 11.222.333/0001-81),
// emitted in March 2026, series 1, normal emission, numeric code 42.
QString chaveDe(int numero)
{
    // The 43 digits before the check digit: state 35, year and month 2603, the CNPJ, model 55,
    // series 001, the number in nine digits, emission type 1 and the code in eight digits.
    const QString corpo =
        "3526031122233300018155001" + QString("%1").arg(numero, 9, 10, QChar('0')) + "1" + "00000042";
    int soma = 0, peso = 2;
    // Modulo 11 from the right, with weights that run from 2 to 9 and start again at 2.
    for (int i = corpo.size() - 1; i >= 0; --i) {
        soma += corpo[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // For note 30 the sum is 344, the rest 3 and the digit 8. For note 71 the sum is 363 and the
    // rest 0; 11 minus 0 would have two digits, so rests 0 and 1 give digit 0.
    return corpo + QString::number(resto < 2 ? 0 : 11 - resto);
}

struct CertificadosDaTransmissao {
    // Declared before the authority that works in it, so the folder is destroyed after it.
    QTemporaryDir pasta;
    std::unique_ptr<AutoridadeDeTeste> ca;
    QString firma, outraFirma;
    CertificadosDaTransmissao()
    {
        ca = std::make_unique<AutoridadeDeTeste>(pasta.path(), "clientes");
        // The subject ends in the holder's CNPJ, which is what the signing step's message compares
        // with the emitter's. The second certificate differs in it so that it can be refused.
        firma = ca->emite("firma", "/CN=PADARIA ESTRELA LTDA:11222333000181/ST=SP", "1d1d", 30, SENHA);
        outraFirma = ca->emite("outra", "/CN=OUTRA EMPRESA SA:99888777000166/ST=SP", "1e1e", 30, SENHA);
    }
    static CertificadosDaTransmissao& deste()
    {
        // Made on first use and kept for the whole process, so the tests share one authority and
        // its two certificates.
        static CertificadosDaTransmissao c;
        return c;
    }
};

// texto is either the full message or, through contendo, a part of it; the second kind is for
// texts that come from the database server.
struct Mensagem {
    Icon icone;
    QString titulo;
    testsupport::Esperado texto;
};

QJsonObject status(int cStat, const QString& xMotivo = {})
{
    QJsonObject o {{"cStat", cStat}};
    if (!xMotivo.isEmpty())
        o.insert("xMotivo", xMotivo);
    return o;
}
QJsonObject respostaCrua(const QString& corpo) { return {{"acao", "texto"}, {"corpo", corpo}}; }
const QJsonObject DERRUBA {{"acao", "derruba"}};

QString envelope(const QString& corpo)
{
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>" + corpo
        + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

struct TransmissaoPeloBotao : TransmissaoNotaFisc {
    CertificadosDaTransmissao& certs = CertificadosDaTransmissao::deste();
    std::unique_ptr<SefazSimulada> sefaz;

    TransmissaoPeloBotao()
    {
        geracaoReal = true;
        transmissaoReal = true;
        platform::fixaAgora(MOMENTO);
        platform::Instalacao::setValor(shell::ChavePastaCertificados, amb.raiz() + "/certificados");
        platform::Instalacao::setValor("NFE_LEGADO_PASTA_ESQUEMAS", QStringLiteral(KORVANTO_ESQUEMAS_NFE));
        // Both certificates are stored from the start, each under its serial; which one signs is
        // decided by the serial that usaCertificado writes in the firm's row.
        EXPECT_TRUE(shell::GuardaCertificadoDaSerie(certs.firma, SERIE_CERT));
        EXPECT_TRUE(shell::GuardaCertificadoDaSerie(certs.outraFirma, SERIE_OUTRA_FIRMA));
        usaCertificado(SERIE_CERT);
        sefaz = std::make_unique<SefazSimulada>(certs.ca->certificado());
        EXPECT_TRUE(sefaz->pronto()) << sefaz->erro().toStdString();
        using namespace nfe_legacy::transmission;
        GravaRegistroNfe("NfeAutorizacao", sefaz->endereco("/ws/nfeautorizacao4.asmx"));
        GravaRegistroNfe("NfeRetAutorizacao", sefaz->endereco("/ws/nferetautorizacao4.asmx"));
        GravaRegistroNfe("NfeConsultaProtocolo", sefaz->endereco("/ws/nfeconsultaprotocolo4.asmx"));
        platform::Instalacao::setValor("NFE_LEGADO_ARQUIVO_CA", sefaz->caServidor());
        // Clears the count of rounds, so a value set by another test does not change how often a
        // lot is consulted here.
        platform::Instalacao::setValor(ChaveRodadasConsultaNotaFisc, "");
        // The NF-e root of the general settings empty: the second lot folder is under C:\RAZ633 then.
        cx().executa("DELETE FROM CONFIGURA");
        cx().executa("INSERT INTO CONFIGURA (CONF_DIRETORIO_NFE_APP) VALUES ('')");
        // The settings are loaded after the row is replaced; what was loaded before would still
        // point to the earlier folder.
        core::CarregaConfiguracaoGeral();
    }
    ~TransmissaoPeloBotao() override
    {
        // These hooks and settings outlive a test. The wait step of the rounds test refers to that
        // test's own variables, so it must not stay installed after it.
        nfe_legacy::transmission::InstalaGeracaoLoteNotaFisc({});
        platform::setPassoDeEspera({});
        platform::Instalacao::setValor(nfe_legacy::transmission::ChaveRodadasConsultaNotaFisc, "");
    }
    static void usaCertificado(const QString& serie)
    {
        // The password is stored enciphered, as the run expects to find it.
        cx().executa("UPDATE EMPRESAS SET EMP_NSERIECERTIFICADO = ?, EMP_SENHACERTIFICADO = ? WHERE EMP_COD = 1",
                     {serie, core::Cifra(SENHA)});
    }
    // The file name carries the number in twelve digits, so lot 3 is 000000000003-env-lot.xml.
    static QString lote(int n) { return arquivoNfe(QString("lotes\\%1-env-lot.xml").arg(n, 12, 10, QChar('0'))); }
    static QString loteReserva(int n)
    {
        return platform::caminho(QString("C:\\RAZ633\\nfe-app\\nfe\\lotes\\%1-env-lot.xml").arg(n, 12, 10, QChar('0')));
    }
    static void apagaLotes()
    {
        // The next lot number depends on the files that exist, so both folders are emptied to make
        // the next note get lot 1 again.
        QDir(arquivoNfe("lotes")).removeRecursively();
        QDir(platform::caminho("C:\\RAZ633\\nfe-app\\nfe\\lotes")).removeRecursively();
    }
    static void escreve(const QString& arquivo, const QByteArray& conteudo)
    {
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // The operations the stand-in was asked for, in order.
    QStringList operacoes() const
    {
        QStringList l;
        for (const auto& v : sefaz->registro())
            l << v.toObject().value("operacao").toString();
        return l;
    }
    // The marked note through "TRANSMITIR NOTA SELECIONADA", its messages scripted.
    void transmite(ScriptedInteraction& roteiro, FrmNotaFisc& form, const QList<Mensagem>& mensagens)
    {
        // The messages are queued through the callback, in the order they must appear. verifyDone
        // then fails the test if one of them was not shown, so an empty list suits a run without
        // messages.
        transmiteMarcadas(roteiro, form, [&] {
            for (const Mensagem& m : mensagens)
                roteiro.expect(m.icone, m.titulo, m.texto, Button::Ok);
        });
        roteiro.verifyDone();
    }
    static QString estado(int numero)
    {
        // situacao already gives two parts, the situation and the flag, so the text has four
        // fields in all. An empty field keeps its bar, as in "À VALIDAR|N||".
        return situacao(numero) + "|" + coluna(numero, "NFE_RECIBO") + "|" + coluna(numero, "NFE_LOTE");
    }
};

const Mensagem ERRO_ENVIO {Icon::Critical, "Envio de lote", "Erro ao enviar o lote!"};

// Every outcome of the steps, one note each, from the button to the note row.
TEST_F(TransmissaoPeloBotao, CadaDesfechoDeixaANotaNaSituacaoDaTabelaComSuasMensagens)
{
    struct Caso {
        const char* nome;
        QJsonObject roteiro;                       // the stand-in's scripts
        // Runs after the defaults are restored and the note is inserted, so what it changes
        // reaches this case's run.
        std::function<void(TransmissaoPeloBotao&, int numero)> prepara;
        QString estado;                            // situation|flag|receipt|lot
        QList<Mensagem> mensagens;
        QStringList operacoes;                     // what the stand-in was asked
    };
    // The full path of a note that is authorised: the lot is sent, its receipt consulted and then
    // the note's key.
    const QStringList enviaConsulta {"autorizacao", "retAutorizacao", "consultaProtocolo"};
    // Mixed case and accents on purpose: the message shown has the motive in capitals and without
    // accents.
    const QString rejeicao = QString::fromUtf8("Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso");
    const std::vector<Caso> casos {
        {"autorizada", {}, {}, "AUTORIZADO|S|" + PROTOCOLO + "|1", {}, enviaConsulta},
        {"autorizada_fora_de_prazo", {{"retAutorizacao", QJsonArray {status(150)}}}, {},
         "AUTORIZADO|S|" + PROTOCOLO + "|1", {}, enviaConsulta},
        {"certificado_de_outra_firma", {}, [](auto&, int) { usaCertificado(SERIE_OUTRA_FIRMA); }, "À ASSINAR|N||",
         {{Icon::Information, "Retorno da assinatura",
           QString::fromUtf8("Erro: O certificado digital é do CNPJ 99888777000166, de outra empresa que não o "
                             "emitente 11222333000181.")}},
         {}},
        {"fora_do_esquema", {}, [](auto& t, int) { t.geracaoReal = false; }, "À VALIDAR|N||",
         {{Icon::Critical, QString::fromUtf8("Retorno da validação"),
           QString::fromUtf8("Erro: Arquivo não pode ser validado.")}},
         {}},
        {"lote_nao_gerado", {},
         [](auto&, int) {
             // An empty name tells the run that no lot was made. The lot number is already on the
             // note by then, so the expected state ends in 1.
             nfe_legacy::transmission::InstalaGeracaoLoteNotaFisc([](OCXNFe&, const QString&, const QString&) {
                 return QString();
             });
         },
         QString::fromUtf8("À GERAR LOTE|N||1"),
         {{Icon::Critical, QString::fromUtf8("Geração de Lote"), "Erro ao gerar o lote"}}, {}},
        {"lote_sumiu", {},
         [](auto&, int) {
             nfe_legacy::transmission::InstalaGeracaoLoteNotaFisc(
                 [](OCXNFe& o, const QString& assinado, const QString& n) {
                     const QString feito = o.GerarLote(assinado, n);
                     // The name is still returned although the file is gone, so the run passes the
                     // generation step and stops when it looks for the lot.
                     QFile::remove(feito);
                     return feito;
                 });
         },
         QString::fromUtf8("À ENVIAR LOTE|N||1"),
         {{Icon::Critical, QString::fromUtf8("Atenção"), QString::fromUtf8("Lote não encontrado")}}, {}},
        {"servidor_recusa_a_situacao", {},
         [](auto&, int n) {
             // The inner select gives two rows where one value is needed, so the server rejects
             // the update, but only for this note and only when it moves to "À GERAR LOTE". The
             // note therefore stays at "À VALIDAR", the last situation that was saved.
             cx().executa(QString::fromUtf8(
                              "CREATE TRIGGER falha_situacao_notafisc BEFORE UPDATE ON NOTA_FISCAL_ELETRONICA FOR EACH "
                              "ROW SET NEW.NFE_SITUACAO = IF(NEW.NFE_NUMERO = %1 AND NEW.NFE_SITUACAO = 'À GERAR LOTE', "
                              "(SELECT 'A' UNION SELECT 'B'), NEW.NFE_SITUACAO)")
                              .arg(n));
         },
         QString::fromUtf8("À VALIDAR|N||"),
         {{Icon::Critical, QString::fromUtf8("Atenção"), testsupport::contendo("Subquery returns more than 1 row")}},
         {}},
        {"lote_recusado", {{"autorizacao", QJsonArray {status(656)}}}, {}, QString::fromUtf8("À ENVIAR LOTE|N||1"),
         {ERRO_ENVIO}, {"autorizacao"}},
        {"sem_rede_no_envio", {{"autorizacao", QJsonArray {DERRUBA}}}, {}, QString::fromUtf8("À ENVIAR LOTE|N||1"),
         {ERRO_ENVIO,
          {Icon::Critical, QString::fromUtf8("Atenção"),
           QString::fromUtf8("O servidor da sefaz esta offline ou você esta desconectado da internet. Verifique")}},
         {"autorizacao"}},
        {"recibo_de_14_digitos",
         {{"autorizacao",
           QJsonArray {respostaCrua(envelope("<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                      "<tpAmb>2</tpAmb><cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo>"
                                      "<infRec><nRec>35100000000001</nRec><tMed>1</tMed></infRec></retEnviNFe>"))}}},
         {}, QString::fromUtf8("À ENVIAR LOTE|N||1"), {ERRO_ENVIO}, {"autorizacao"}},
        {"cancelada", {{"retAutorizacao", QJsonArray {status(101)}}}, {}, "CANCELADO|S|" + RECIBO + "|1", {},
         {"autorizacao", "retAutorizacao"}},
        {"denegada", {{"retAutorizacao", QJsonArray {status(110)}}}, {}, "DENEGADO|S|" + RECIBO + "|1", {},
         {"autorizacao", "retAutorizacao"}},
        {"denegada_pelo_destinatario", {{"retAutorizacao", QJsonArray {status(302)}}}, {},
         "DENEGADO|S|" + RECIBO + "|1", {}, {"autorizacao", "retAutorizacao"}},
        // The motive speaks of duplicity; the status is another rejection: no key consultation.
        {"rejeitada", {{"retAutorizacao", QJsonArray {status(539, rejeicao)}}}, {}, "REJEITADO|N|" + RECIBO + "|1",
         {{Icon::Critical, "Retorno",
           "REJEICAO 539 - REJEICAO: DUPLICIDADE DE NF-E, COM DIFERENCA NA CHAVE DE ACESSO"}},
         {"autorizacao", "retAutorizacao"}},
        {"duplicada_sem_autorizacao", {{"retAutorizacao", QJsonArray {status(204)}}}, {},
         "REJEITADO|N|" + RECIBO + "|1",
         {{Icon::Critical, "Retorno", "DUPLICIDADE DE NF-E 204 - REJEICAO: DUPLICIDADE DE NF-E"}}, enviaConsulta},
        {"duplicada_de_nota_autorizada",
         {{"retAutorizacao", QJsonArray {status(204)}}, {"consultaProtocolo", QJsonArray {status(100)}}}, {},
         "AUTORIZADO|S|" + PROTOCOLO + "|1", {}, enviaConsulta},
        {"sem_resposta_na_consulta", {{"retAutorizacao", QJsonArray {DERRUBA}}}, {},
         QString::fromUtf8("À CONSULTAR LOTE|S|") + RECIBO + "|1", {}, {"autorizacao", "retAutorizacao"}},
        // An answer that declares a DOCTYPE is not read: nothing of it is taken.
        {"resposta_com_doctype",
         {{"retAutorizacao",
           QJsonArray {respostaCrua("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY p \"135000000000777\">]>"
                             + envelope("<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                        "<cStat>104</cStat><protNFe versao=\"4.00\"><infProt><nProt>&p;</nProt>"
                                        "<cStat>100</cStat></infProt></protNFe></retConsReciNFe>"))}}},
         {}, QString::fromUtf8("À CONSULTAR LOTE|S|") + RECIBO + "|1", {}, {"autorizacao", "retAutorizacao"}},
        // The key consultation's protocol of 12 digits is no protocol: the receipt stays.
        {"protocolo_de_12_digitos", {},
         [](auto& t, int n) {
             // Scripted here and not in the case's own field because the answer must carry the
             // note's key, and the number is known only inside the loop.
             t.sefaz->roteiro(
                 {{"consultaProtocolo",
                   QJsonArray {respostaCrua(envelope(
                       "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                       "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><chNFe>" + chaveDe(n)
                       + "</chNFe><protNFe versao=\"4.00\"><infProt><chNFe>" + chaveDe(n)
                       + "</chNFe><nProt>135000000002</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
                         "</xMotivo></infProt></protNFe></retConsSitNFe>"))}}});
         },
         "AUTORIZADO|S|" + RECIBO + "|1", {}, enviaConsulta},
    };
    // Counting starts above the other tests' numbers, and each case has a note of its own, so a
    // state read back cannot come from an earlier case.
    int numero = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++numero;
        // Forgets the calls, scripts and numbers of the case before, which makes RECIBO and
        // PROTOCOLO right for every case.
        sefaz->limpa();
        apagaLotes();
        usaCertificado(SERIE_CERT);
        // The certificate, the real generation and the lot hook are put back each time, because
        // earlier cases change them and would otherwise decide this one's outcome.
        geracaoReal = true;
        nfe_legacy::transmission::InstalaGeracaoLoteNotaFisc({});
        // NFE_SELECAO "X" marks the note, and the button transmits the marked ones.
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(numero, {{"NFE_SELECAO", "X"}}));
        itensDe(numero, 2);
        if (!c.roteiro.isEmpty())
            sefaz->roteiro(c.roteiro);
        if (c.prepara)
            c.prepara(*this, numero);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(2);
            transmite(roteiro, form, c.mensagens);
        }));
        // Only the case with the failing update expects a partial text, so the beginning that
        // names the note is checked here apart from the server's words.
        if (!c.mensagens.isEmpty() && c.mensagens.last().texto.parcial())
            EXPECT_TRUE(roteiro.messages().last().text.startsWith(
                QString::fromUtf8("A NOTA %1 NÃO FOI TRANSMITIDA: ").arg(codigoDe(numero))));
        // Dropped on every pass, including those that did not create it, so that no later update
        // runs through it.
        cx().executa("DROP TRIGGER IF EXISTS falha_situacao_notafisc");
        EXPECT_EQ(estado(numero), c.estado);
        EXPECT_EQ(operacoes(), c.operacoes);
    }
}

// A lot in processing is consulted again, each round after the wait window,
// at most the setting's count of rounds; then the consultation button takes
// the note up. A lot processed within the bound gives its note's answer.
TEST_F(TransmissaoPeloBotao, LoteEmProcessamentoConsultaAteOLimiteDeRodadas)
{
    // The bound that the "limite" case has to reach: three consultations and then the run gives
    // up.
    platform::Instalacao::setValor(nfe_legacy::transmission::ChaveRodadasConsultaNotaFisc, "3");
    QStringList esperas;
    // Called while the run waits; it looks for the visible wait window and notes its title and
    // label.
    platform::setPassoDeEspera([&] {
        for (QWidget* j : QApplication::topLevelWidgets())
            if (j->objectName() == "frmaguarde" && j->isVisible()) {
                auto* l = j->findChild<QLabel*>("Label1");
                const QString t = j->windowTitle() + "|" + (l ? l->text() : QString());
                // Equal texts in a row are kept once, so a list of one entry means that the window
                // showed the same words through all the rounds.
                if (esperas.isEmpty() || esperas.last() != t)
                    esperas << t;
            }
    });
    const QString espera = QString::fromUtf8(
        "AGUARDE !|Verificando a NFE na Secretaria da Fazenda do Governo do Estado de São Paulo, Aguarde !");
    struct Caso {
        const char* nome;
        QJsonArray consultas;
        QString estado;
        int rodadas;
    };
    // In the first case the fourth answer would authorise the note, yet it must stay unasked
    // because the bound is 3. In the second, 105 and then 100 end the consultation after two
    // rounds.
    for (const Caso& c : {Caso {"limite", {status(105), status(105), status(105), status(100)},
                                QString::fromUtf8("À CONSULTAR LOTE|S|") + RECIBO + "|1", 3},
                          Caso {"processado_na_segunda", {status(105), status(100)},
                                "AUTORIZADO|S|" + PROTOCOLO + "|1", 2}}) {
        SCOPED_TRACE(c.nome);
        sefaz->limpa();
        apagaLotes();
        esperas.clear();
        // The count of rounds also tells the two cases apart, giving each its own note number.
        const int numero = c.rodadas == 3 ? 30 : 31;
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(numero, {{"NFE_SELECAO", "X"}}));
        itensDe(numero, 1);
        sefaz->roteiro({{"retAutorizacao", c.consultas}});
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(2);
            transmite(roteiro, form, {});
            // The title is compared with its padding, 14 spaces before and 18 after. It is read
            // inside the callback, where the form is at hand.
            EXPECT_EQ(form.findChild<QGroupBox*>("FRAMEAGUARDE")->title(),
                      QString(14, ' ') + "CONSULTANDO NOTA 01 DE 01" + QString(18, ' '));
        }));
        EXPECT_EQ(estado(numero), c.estado);
        // One sending, one receipt consultation for each round and, only when the lot was
        // processed, the key consultation that brings the protocol.
        QStringList esperadas {"autorizacao"};
        for (int i = 0; i < c.rodadas; ++i)
            esperadas << "retAutorizacao";
        if (c.rodadas == 2)
            esperadas << "consultaProtocolo";
        EXPECT_EQ(operacoes(), esperadas);
        // The wait window of the rounds, with the emitter state's label.
        EXPECT_EQ(esperas.size(), 1) << esperas.join("\n").toStdString();
        if (!esperas.isEmpty())
            EXPECT_EQ(esperas.first(), espera);
        // The receipt and the key stay readable after the run, even when it ended at the bound
        // without an answer.
        EXPECT_EQ(nfe_legacy::transmission::NumeroReciboNotaFisc(), RECIBO);
        EXPECT_EQ(nfe_legacy::transmission::ChaveNotaFisc(), chaveDe(numero));
    }
}

// The lot takes the smallest free number of the lots folder, its file made
// there before the lot is built; a lot the control kept only in the second
// folder is sent from there.
TEST_F(TransmissaoPeloBotao, NumeroDeLoteLivreMenorEPastaReservaDoLote)
{
    apagaLotes();
    // Lots 1, 2 and 4 are taken, so 3 is the smallest free number; counting from the highest would
    // give 5.
    for (int n : {1, 2, 4})
        escreve(lote(n), "<enviNFe/>");
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(40, {{"NFE_SELECAO", "X"}}));
    itensDe(40, 1);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmite(roteiro, form, {});
    }));
    EXPECT_EQ(estado(40), "AUTORIZADO|S|" + PROTOCOLO + "|3");
    QFile feito(lote(3));
    ASSERT_TRUE(feito.open(QIODevice::ReadOnly));
    // Inside the lot the number has no leading zeros, unlike in the file name.
    EXPECT_TRUE(feito.readAll().contains("<idLote>3</idLote>"));
    // The name kept is the Windows path, not the place on disk that lote() gives.
    EXPECT_EQ(nfe_legacy::transmission::ArquivoNotaFisc(),
              RAIZ_NFE + "\\nfe\\lotes\\000000000003-env-lot.xml");

    // Two claims never share a number: each sees the other's file.
    EXPECT_EQ(nfe_legacy::transmission::ReservaNumeroLoteNotaFisc(RAIZ_NFE), 5);
    // After lot 3 was used, numbers 1 to 4 exist, so the first claim gives 5. The claim leaves its
    // file behind, which is why a second one gives 6 even though no lot was built.
    EXPECT_EQ(nfe_legacy::transmission::ReservaNumeroLoteNotaFisc(RAIZ_NFE), 6);

    // The control that keeps its lots in the second folder (the NF-e root's).
    apagaLotes();
    sefaz->limpa();
    // Moves the finished lot away but still returns the old name, so the run finds nothing there
    // and has to look in the second folder.
    nfe_legacy::transmission::InstalaGeracaoLoteNotaFisc([](OCXNFe& o, const QString& assinado, const QString& n) {
        const QString feito = o.GerarLote(assinado, n);
        const QString reserva = loteReserva(n.toInt());
        // The folder is made first because a rename does not create it.
        QDir().mkpath(QFileInfo(reserva).absolutePath());
        EXPECT_TRUE(QFile::rename(feito, reserva));
        return feito;
    });
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(41, {{"NFE_SELECAO", "X"}}));
    itensDe(41, 1);
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmite(roteiro, form, {});
    }));
    // Both folders were emptied, so the number starts again at 1.
    EXPECT_EQ(estado(41), "AUTORIZADO|S|" + PROTOCOLO + "|1");
    EXPECT_EQ(operacoes(), QStringList({"autorizacao", "retAutorizacao", "consultaProtocolo"}));
    EXPECT_EQ(nfe_legacy::transmission::ArquivoNotaFisc(),
              "C:\\RAZ633\\nfe-app\\nfe\\lotes\\000000000001-env-lot.xml");
}

// The authorised note's receivables are posted where the installation says
// so; a cancellation the consultation finds moves the note's receivables of
// its own firm into the backup, another firm's of the same code staying.
TEST_F(TransmissaoPeloBotao, AutorizadaLancaContasECanceladaMoveAsDaSuaFirma)
{
    const QString config = "C:\\KORVANTO\\CONFIG.INI";
    // Posting receivables depends on this line of the settings file. The path is cleared at the
    // end of the test so that later ones do not read it.
    amb.escreve(config, "IP:127.0.0.1\r\nNFE_LANCA_CONTAS_RECEBER:S\r\n");
    core::ini().ARQUIVO_CONFIG = config;
    for (const char* t : {"CONTAS_RECEBER", "CONTAS_EXCLUIDAS_BACKUP", "CFOP_NOTA", "DUPLICATA_NFE"})
        cx().executa(QString("DELETE FROM ") + t);
    // The items' CFOP is listed as a sale beforehand, so the run posts without asking; the next
    // test leaves the list empty to get the question.
    cx().executa("INSERT INTO CFOP_NOTA (CFOP) VALUES ('5102')");
    // Reads the rows of one note code as "firm|value". The value is cast to two decimals so that
    // it compares as text, 10 giving "10.00".
    const auto linhas = [](const char* tabela, int numero) {
        QStringList l;
        for (core::Registros r = cx().consulta(QString("SELECT COR_EMI, CAST(CAST(COR_VALOR AS DECIMAL(19,2)) AS CHAR) "
                                                       "FROM %1 WHERE COR_NF = ? ORDER BY COR_EMI, COR_ID")
                                                   .arg(tabela),
                                               {codigoDe(numero)});
             !r.eof(); r.proximo())
            l << r.texto(0) + "|" + r.texto(1);
        return l;
    };

    insere("NOTA_FISCAL_ELETRONICA", notaGerada(50, {{"NFE_SELECAO", "X"}}));
    itensDe(50, 2);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmite(roteiro, form, {});
    }));
    EXPECT_EQ(estado(50), "AUTORIZADO|S|" + PROTOCOLO + "|1");
    // One row under firm 1 for the whole note, not one for each of its two items.
    EXPECT_EQ(linhas("CONTAS_RECEBER", 50), QStringList({"1|6.00"}));

    sefaz->limpa();
    apagaLotes();
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(51, {{"NFE_SELECAO", "X"}}));
    itensDe(51, 1);
    // Two rows with the same note code but different firms: 901 belongs to the emitter and must
    // move, while 902 belongs to firm 2 and must stay.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_NF, COR_EMI, COR_VALOR) VALUES "
                 "(901, '1', ?, '1', 10), (902, '1', ?, '2', 20)",
                 {codigoDe(51), codigoDe(51)});
    // Status 101 on the receipt consultation is how the run learns that the note is cancelled.
    sefaz->roteiro({{"retAutorizacao", QJsonArray {status(101)}}});
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmite(roteiro, form, {});
    }));
    EXPECT_EQ(estado(51), "CANCELADO|S|" + RECIBO + "|1");
    // The rows are checked on both sides: firm 2's remains, and the next check finds firm 1's in
    // the backup with its value unchanged.
    EXPECT_EQ(linhas("CONTAS_RECEBER", 51), QStringList({"2|20.00"}));
    EXPECT_EQ(linhas("CONTAS_EXCLUIDAS_BACKUP", 51), QStringList({"1|10.00"}));
    core::ini().ARQUIVO_CONFIG.clear();
}

// The receivables of a note the run authorises, from the values the run hands
// them: the items' CFOP as the run gives it (an unlisted one asked about once
// for the note's two items, Yes adding it), the note's total with the call's
// services, one row due in 30 days under the note's firm.
TEST_F(TransmissaoPeloBotao, AutorizadaPerguntaOCfopUmaVezELancaComOsServicosDoChamado)
{
    const QString config = "C:\\KORVANTO\\CONFIG.INI";
    amb.escreve(config, "IP:127.0.0.1\r\nNFE_LANCA_CONTAS_RECEBER:S\r\n");
    core::ini().ARQUIVO_CONFIG = config;
    // The empty CFOP list is what brings up both messages below, and leftovers in PRODUTOS_CHAMADO
    // would change the total.
    for (const char* t : {"CONTAS_RECEBER", "CFOP_NOTA", "DUPLICATA_NFE", "PRODUTOS_CHAMADO"})
        cx().executa(QString("DELETE FROM ") + t);
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE, PROD_SERVICO) VALUES "
                 "('S1', 'INSTALACAO', 'UN', 'S')");
    // Of the call's two products only S1 is marked as a service. P1's 40 must stay out of the
    // total, which would otherwise be 49.50 instead of 9.50.
    cx().executa("INSERT INTO PRODUTOS_CHAMADO (PRODCH_CHAMADO, PRODCH_PROD, PRODCH_ITEM, PRODCH_EMP, PRODCH_TOTAL) "
                 "VALUES ('77', 'S1', '1', '1', 3.5), ('77', 'P1', '2', '1', 40)");
    // NFE_OSRELACIONADA holds the call's number, which links the note to those products.
    insere("NOTA_FISCAL_ELETRONICA", notaGerada(52, {{"NFE_SELECAO", "X"}, {"NFE_OSRELACIONADA", "77"}}));
    itensDe(52, 2);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        // The messages are scripted directly because transmite answers with Ok alone, and the
        // question here needs a Yes. It is expected once, so asking again for the second item
        // would fail the test.
        transmiteMarcadas(roteiro, form, [&] {
            roteiro.expect(Icon::Critical, "Atenção", "Nenhum CFOP de venda cadastrado", Button::Ok);
            roteiro.expect(Icon::Question, "Atenção",
                           "CFOP da nota '52' é '5102' e esse CFOP não está cadastrado como CFOP de venda. Deseja "
                           "cadastrar esse CFOP e inserir esse registro no contas a receber ?",
                           Button::Yes, Button::No);
        });
        roteiro.verifyDone();
    }));
    EXPECT_EQ(estado(52), "AUTORIZADO|S|" + PROTOCOLO + "|1");
    // A CFOP added once for each item would show as "5102,5102".
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CFOP) FROM CFOP_NOTA"), "5102");
    // 6.00 of the two items and 3.50 of the call's service.
    core::Registros r = cx().consulta(
        "SELECT COR_EMI, COR_CLI, CAST(CAST(COR_VALOR AS DECIMAL(19,2)) AS CHAR), "
        "CAST(CAST(COR_VARPAC AS DECIMAL(19,2)) AS CHAR), COR_DOCUMENTO, COR_PARCELA, COR_NPARCELA, "
        "CAST(COR_VENC AS CHAR), COR_FISCAL FROM CONTAS_RECEBER WHERE COR_NF = ?",
        {codigoDe(52)});
    QStringList linhas;
    for (; !r.eof(); r.proximo()) {
        QStringList c;
        // Each column is read as text, so the whole row can be compared in one line and a
        // difference shows all its fields.
        for (int i = 0; i < r.colunas(); ++i)
            c << r.texto(i);
        linhas << c.join('|');
    }
    // The value and the instalment are both 9.50 because there is a single one, and the due date
    // is counted from the test's fixed moment.
    EXPECT_EQ(linhas, QStringList({"1|10|9.50|9.50|52/1|1|1|" + MOMENTO.date().addDays(30).toString("yyyy-MM-dd")
                                   + "|S"}));
    core::ini().ARQUIVO_CONFIG.clear();
}

// Every situation goes with its flag in one update, the receipt or protocol
// in the update of its situation, the lot number in one of its own: the
// note's writes, in order, as a trigger records them.
TEST_F(TransmissaoPeloBotao, SituacaoEStatusNumaSoGravacaoEmCadaPasso)
{
    // The trigger is dropped before its table is touched, in case an interrupted run left it
    // behind.
    cx().executa("DROP TRIGGER IF EXISTS registra_situacao_notafisc");
    cx().executa("CREATE TABLE IF NOT EXISTS REGISTRO_SITUACAO_NOTAFISC (ID INT AUTO_INCREMENT PRIMARY KEY, "
                 "NUMERO VARCHAR(20), GRAVADO VARCHAR(200))");
    cx().executa("DELETE FROM REGISTRO_SITUACAO_NOTAFISC");
    // Records an update only if one of the four columns changed. The <=> operator treats two nulls
    // as equal, where a plain comparison would give null. IFNULL keeps the empty fields, since
    // CONCAT_WS leaves out nulls and the later fields would move to the left.
    cx().executa("CREATE TRIGGER registra_situacao_notafisc AFTER UPDATE ON NOTA_FISCAL_ELETRONICA FOR EACH ROW "
                 "INSERT INTO REGISTRO_SITUACAO_NOTAFISC (NUMERO, GRAVADO) SELECT NEW.NFE_NUMERO, CONCAT_WS('|', "
                 "IFNULL(NEW.NFE_SITUACAO, ''), IFNULL(NEW.NFE_STATUS, ''), IFNULL(NEW.NFE_RECIBO, ''), "
                 "IFNULL(NEW.NFE_LOTE, '')) FROM DUAL WHERE NOT (OLD.NFE_SITUACAO <=> NEW.NFE_SITUACAO AND "
                 "OLD.NFE_STATUS <=> NEW.NFE_STATUS AND OLD.NFE_RECIBO <=> NEW.NFE_RECIBO AND "
                 "OLD.NFE_LOTE <=> NEW.NFE_LOTE)");
    // The cleanup sits in a destructor so that it also runs when an ASSERT ends the test early.
    struct Limpa {
        ~Limpa()
        {
            cx().executa("DROP TRIGGER IF EXISTS registra_situacao_notafisc");
            cx().executa("DROP TABLE IF EXISTS REGISTRO_SITUACAO_NOTAFISC");
        }
    } limpa;
    // "À GERAR LOTE" appears twice: first the situation is written, then the lot number in an
    // update of its own. The flag turns to S together with the receipt, once the lot was accepted.
    const QStringList ateOEnvio {QString::fromUtf8("À ASSINAR|N||"), QString::fromUtf8("À VALIDAR|N||"),
                                 QString::fromUtf8("À GERAR LOTE|N||"), QString::fromUtf8("À GERAR LOTE|N||1"),
                                 QString::fromUtf8("À ENVIAR LOTE|N||1"),
                                 QString::fromUtf8("À CONSULTAR LOTE|S|") + RECIBO + "|1"};
    struct Caso {
        int numero;
        QJsonObject roteiro;
        QList<Mensagem> mensagens;
        QString fim;
    };
    // The two cases share the path up to the consultation and differ only in the last write, which
    // for the rejected note also puts the flag back to N.
    for (const Caso& c : {Caso {60, {}, {}, "AUTORIZADO|S|" + PROTOCOLO + "|1"},
                          Caso {61, {{"retAutorizacao", QJsonArray {status(539, "Rejeição: teste")}}},
                                {{Icon::Critical, "Retorno", "REJEICAO 539 - REJEICAO: TESTE"}},
                                "REJEITADO|N|" + RECIBO + "|1"}}) {
        SCOPED_TRACE(c.numero);
        sefaz->limpa();
        apagaLotes();
        // The trigger fires on updates, so inserting the note adds nothing to the record.
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(c.numero, {{"NFE_SELECAO", "X"}}));
        itensDe(c.numero, 1);
        if (!c.roteiro.isEmpty())
            sefaz->roteiro(c.roteiro);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(2);
            transmite(roteiro, form, c.mensagens);
        }));
        QStringList gravados;
        // The table keeps the rows of both cases, so they are filtered by note and read in the
        // order they were written.
        for (core::Registros r = cx().consulta("SELECT GRAVADO FROM REGISTRO_SITUACAO_NOTAFISC WHERE NUMERO = ? "
                                               "ORDER BY ID",
                                               {c.numero});
             !r.eof(); r.proximo())
            gravados << r.texto(0);
        // The whole list is compared. Saving the situation and the flag separately would add a row
        // such as "AUTORIZADO|N" and fail here.
        EXPECT_EQ(gravados, QStringList(ateOEnvio) << c.fim);
    }
}

// A note the authority refuses is reported once and the run goes on with
// the next, which takes the next lot and consults only its own receipt.
TEST_F(TransmissaoPeloBotao, NotaRecusadaNaoImpedeASeguinte)
{
    apagaLotes();
    // Both notes are marked before the window opens, so a single press of the button handles them
    // in one run.
    for (int n : {70, 71}) {
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(n, {{"NFE_SELECAO", "X"}}));
        itensDe(n, 1);
    }
    sefaz->roteiro({{"autorizacao", QJsonArray {status(656)}}});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        transmite(roteiro, form, {ERRO_ENVIO});
        // The title names the second note, the only one of the two to reach the consultation.
        EXPECT_EQ(form.findChild<QGroupBox*>("FRAMEAGUARDE")->title(),
                  QString(14, ' ') + "CONSULTANDO NOTA 02 DE 02" + QString(18, ' '));
        confereFimDoRun(form);
    }));
    // The refused note keeps lot 1, whose file remains in the folder, so the next note takes lot
    // 2.
    EXPECT_EQ(estado(70), QString::fromUtf8("À ENVIAR LOTE|N||1"));
    EXPECT_EQ(estado(71), "AUTORIZADO|S|" + PROTOCOLO + "|2");
    // The first sending has no consultation after it; the three calls that follow belong to note
    // 71.
    EXPECT_EQ(operacoes(), QStringList({"autorizacao", "autorizacao", "retAutorizacao", "consultaProtocolo"}));
    // The refused lot used up no receipt number, so the second note still gets the first one.
    EXPECT_EQ(nfe_legacy::transmission::NumeroReciboNotaFisc(), RECIBO);
    EXPECT_EQ(nfe_legacy::transmission::ChaveNotaFisc(), chaveDe(71));
}

} // namespace
