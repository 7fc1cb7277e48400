// The consultation of the older NF-e window's transmitted notes: the
// "Consultar Situação" button over the marked notes against the tax authority
// stand-in (the answer shown, the situation recorded by the answer's status,
// the blocked consultation that stops the round, the lists rebuilt).
#include "nfe_legacy/transmission/cenariotransmissaonotafisc.h"
#include "nfe_legacy/transmission/sefazsimulada.h"

#include "nfe_legacy/transmission/registronfe.h"

#include "core/segredos.h"
#include "platform/instalacao.h"
#include "shell/certificado.h"
#include "widgets/modgrade.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace cenariotransmissaonotafisc;
using testsupport::AutoridadeDeTeste;
using testsupport::SefazSimulada;
using testsupport::contendo;

namespace {

const QString SENHA = QStringLiteral("C0nsulta-da-Nota!");
const QString SERIE_CERT = QStringLiteral("0d 0d ");
const char* BLOQUEADA = "Muitas consultas dessa nota foram efetuadas, consulta foi bloqueada, tente novamente mais "
                        "tarde.\n\n(";

// The clock on a day the test certificate is valid; the notes emitted that day.
const QDateTime MOMENTO {QDate::currentDate(), QTime(10, 15, 0)};

// The key of note n of the firm (11.222.333/0001-81), emitted in this month.
QString chaveDe(int numero)
{
    return "35" + MOMENTO.toString("yyMM") + "11222333000181" + "550010" + QString("%1").arg(numero, 8, 10, QChar('0'))
        + "100000042" + "7";
}

QString titulo(int numero) { return "Retorno da consulta, Nota " + codigoDe(numero); }

QStringList codigosDa(const core::Grade* g)
{
    QStringList l;
    for (int i = 1; i < g->Rows() - 1; ++i)
        l << g->TextMatrix(i, 1);
    return l;
}

struct CertificadoDaConsulta {
    QTemporaryDir pasta;
    std::unique_ptr<AutoridadeDeTeste> ca;
    QString arquivo;
    CertificadoDaConsulta()
    {
        ca = std::make_unique<AutoridadeDeTeste>(pasta.path(), "clientes");
        arquivo = ca->emite("firma", "/CN=PADARIA ESTRELA LTDA:11222333000181/ST=SP", "0d0d", 30, SENHA);
    }
    static CertificadoDaConsulta& deste()
    {
        static CertificadoDaConsulta c;
        return c;
    }
};

struct ConsultaNotaFisc : TransmissaoNotaFisc {
    CertificadoDaConsulta& cert = CertificadoDaConsulta::deste();
    std::unique_ptr<SefazSimulada> sefaz;

    ConsultaNotaFisc()
    {
        platform::fixaAgora(MOMENTO);
        platform::Instalacao::setValor(shell::ChavePastaCertificados, amb.raiz() + "/certificados");
        EXPECT_TRUE(shell::GuardaCertificadoDaSerie(cert.arquivo, SERIE_CERT));
        cx().executa("UPDATE EMPRESAS SET EMP_NSERIECERTIFICADO = ?, EMP_SENHACERTIFICADO = ? WHERE EMP_COD = 1",
                     {SERIE_CERT, core::Cifra(SENHA)});
        sefaz = std::make_unique<SefazSimulada>(cert.ca->certificado());
        EXPECT_TRUE(sefaz->pronto()) << sefaz->erro().toStdString();
        nfe_legacy::transmission::GravaRegistroNfe("NfeConsultaProtocolo",
                                                   sefaz->endereco("/ws/nfeconsultaprotocolo4.asmx"));
        platform::Instalacao::setValor("NFE_LEGADO_ARQUIVO_CA", sefaz->caServidor());
    }
    ~ConsultaNotaFisc() override { cx().executa("DROP TRIGGER IF EXISTS falha_consulta_notafisc"); }

    // A transmitted note of that situation and key (the key as stored: "NFe" + 44 digits).
    static void transmitida(int numero, const QString& situacao, const QString& chave)
    {
        insere("NOTA_FISCAL_ELETRONICA",
               notaGerada(numero, {{"NFE_STATUS", "S"}, {"NFE_SITUACAO", situacao}, {"NFE_NOTA_IMPRESSA", "S"},
                                   {"NFE_CHAVEACESSO", chave}, {"NFE_RECIBO", "351000000000009"},
                                   {"NFE_DTEMISS", MOMENTO.addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss")}}));
    }
    static void transmitida(int numero, const QString& situacao) { transmitida(numero, situacao, "NFe" + chaveDe(numero)); }
    // The stand-in's protocols, in the order it hands them out.
    static QString protocolo(int i) { return QString("135%1").arg(i, 12, 10, QChar('0')); }
    void marca(FrmNotaFisc& form, int numero)
    {
        const int linha = linhaDaNota(form.gridtransmitidas, numero);
        ASSERT_GT(linha, 0) << numero;
        duploCliqueNaGrade(form.gridtransmitidas, linha, 2);
    }
    QString celula(FrmNotaFisc& form, int numero, const char* titulo)
    {
        const int linha = linhaDaNota(form.gridtransmitidas, numero);
        return linha < 0 ? QString("<sem linha>")
                         : core::CelulaPorTitulo(form.gridtransmitidas, linha, QString::fromUtf8(titulo));
    }
    QPushButton* consultar() { return w<QPushButton>("cmdconsultar"); }
    // The keys the stand-in was asked for, in order.
    QStringList consultadas() const
    {
        QStringList l;
        for (const QJsonValue& v : sefaz->registro())
            if (v.toObject()["operacao"].toString() == "consultaProtocolo")
                l << v.toObject()["chNFe"].toString();
        return l;
    }
};

struct CasoConsulta {
    int numero;
    QJsonObject passo;   // the stand-in's answer; empty when nothing may be sent
    Icon icone;
    QString texto;
    QString situacao;    // NFE_SITUACAO|NFE_STATUS afterwards
};

// Each marked note in list order, its answer shown with the class's icon, the
// situation its status implies recorded; a note not marked is not consulted;
// both lists rebuilt at the end (the marks gone, the new rows shown). The
// status decides, whatever words the motive carries.
TEST_F(ConsultaNotaFisc, SituacaoPeloStatusDaResposta)
{
    const QString pendente = QString::fromUtf8("À CONSULTAR LOTE");
    const QString naoConsta = QString::fromUtf8("REJEICAO 217 - Rejeição: NF-e não consta na base de dados da SEFAZ");
    // Notes waiting for their lot: every outcome of the table. The round goes
    // from the latest note down; the stand-in hands out one protocol to each
    // authorised or denied note and two (the note's, the cancellation's) to
    // each cancelled one, so 31 to 28 take 1 to 4, 27 takes 5 and 6, ...
    const QList<CasoConsulta> aguardando {
        {20, {{"cStat", 217}}, Icon::Critical, naoConsta, "REJEITADO|S"},
        {21, {{"cStat", 539}, {"xMotivo", QString::fromUtf8("Rejeição: Duplicidade de NF-e, com diferença na chave "
                                                             "de acesso da nota AUTORIZADO anteriormente")}},
         Icon::Critical,
         QString::fromUtf8("REJEICAO 539 - Rejeição: Duplicidade de NF-e, com diferença na chave de acesso da nota "
                           "AUTORIZADO anteriormente"),
         "REJEITADO|S"},
        {22, {{"cStat", 100}}, Icon::Information, "AUTORIZADO 100 - Autorizado o uso da NF-e " + protocolo(13),
         "AUTORIZADO|S"},
        {23, {{"cStat", 100}, {"xMotivo", QString::fromUtf8("Autorizado o uso da NF-e após REJEIÇÃO anterior")}},
         Icon::Information,
         QString::fromUtf8("AUTORIZADO 100 - Autorizado o uso da NF-e após REJEIÇÃO anterior ") + protocolo(12),
         "AUTORIZADO|S"},
        {24, {{"cStat", 150}}, Icon::Information,
         QString::fromUtf8("AUTORIZADO 150 - Autorizado o uso da NF-e, autorização fora de prazo ") + protocolo(11),
         "AUTORIZADO|S"},
        // a cancelled note's answer ends with the cancellation event's protocol
        {25, {{"cStat", 101}}, Icon::Warning,
         "CANCELAMENTO DE NF-E HOMOLOGADO 101 - Cancelamento de NF-e homologado " + protocolo(10), "CANCELADO|S"},
        {26, {{"cStat", 151}}, Icon::Warning,
         "CANCELAMENTO DE NF-E HOMOLOGADO 151 - Cancelamento de NF-e homologado fora de prazo " + protocolo(8),
         "CANCELADO|S"},
        {27, {{"cStat", 155}}, Icon::Warning,
         "CANCELAMENTO DE NF-E HOMOLOGADO 155 - Cancelamento homologado fora de prazo " + protocolo(6), "CANCELADO|S"},
        {28, {{"cStat", 110}}, Icon::Critical, "USO DENEGADO 110 - Uso Denegado", "DENEGADO|S"},
        {29, {{"cStat", 301}}, Icon::Critical, "USO DENEGADO 301 - Uso Denegado: Irregularidade fiscal do emitente",
         "DENEGADO|S"},
        {30, {{"cStat", 302}}, Icon::Critical,
         QString::fromUtf8("USO DENEGADO 302 - Uso Denegado: Irregularidade fiscal do destinatário"), "DENEGADO|S"},
        {31, {{"cStat", 303}}, Icon::Critical,
         QString::fromUtf8("USO DENEGADO 303 - Uso Denegado: Destinatário não habilitado a operar na UF"),
         "DENEGADO|S"},
    };
    // Authorised notes whose consultation says nothing final: "À CONSULTAR LOTE".
    const QString semChave = QString::fromUtf8("Erro: A chave de acesso não tem 44 dígitos.");
    const QList<CasoConsulta> autorizadas {
        {40, {{"cStat", 105}}, Icon::Critical, "LOTE EM PROCESSAMENTO 105 - Lote em processamento", pendente + "|S"},
        {41, {{"cStat", 108}, {"xMotivo", QString::fromUtf8("Serviço Paralisado Momentaneamente (curto prazo)")}},
         Icon::Critical, QString::fromUtf8("REJEICAO 108 - Serviço Paralisado Momentaneamente (curto prazo)"),
         pendente + "|S"},
        {42, {{"acao", "derruba"}}, Icon::Critical, "Erro 94", pendente + "|S"},
        {43, {}, Icon::Critical, semChave, pendente + "|S"},   // no key: nothing sent
        {44, {}, Icon::Critical, semChave, pendente + "|S"},   // a key with letters and marks: nothing sent
    };
    for (const CasoConsulta& c : aguardando)
        transmitida(c.numero, pendente);
    transmitida(40, "AUTORIZADO");
    transmitida(41, "AUTORIZADO");
    transmitida(42, "AUTORIZADO");
    transmitida(43, "AUTORIZADO", "");
    transmitida(44, "AUTORIZADO", "NFe3526'<&>11222333000181550010000000441000000427");
    transmitida(50, pendente);   // listed, never marked

    ScriptedInteraction roteiro;
    const auto rodada = [&](FrmNotaFisc& form, QList<CasoConsulta> casos) {
        // The list shows the latest note first: its order is the order of the round.
        std::sort(casos.begin(), casos.end(), [&](const CasoConsulta& a, const CasoConsulta& b) {
            return linhaDaNota(form.gridtransmitidas, a.numero) < linhaDaNota(form.gridtransmitidas, b.numero);
        });
        ASSERT_EQ(casos.first().numero, std::max_element(casos.begin(), casos.end(), [](const auto& a, const auto& b) {
                                            return a.numero < b.numero;
                                        })->numero);
        QJsonArray passos;
        for (const CasoConsulta& c : casos) {
            marca(form, c.numero);
            if (!c.passo.isEmpty())
                passos << c.passo;
        }
        ASSERT_TRUE(consultar()->isEnabled());
        sefaz->roteiro({{"consultaProtocolo", passos}});
        for (const CasoConsulta& c : casos)
            roteiro.expect(c.icone, titulo(c.numero), c.texto, Button::Ok);
        consultar()->click();
        roteiro.verifyDone();
        for (const CasoConsulta& c : casos) {
            SCOPED_TRACE(c.numero);
            EXPECT_EQ(situacao(c.numero), c.situacao);
            EXPECT_EQ(celula(form, c.numero, "SITUAÇÃO"), c.situacao.section('|', 0, 0));
        }
    };
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        rodada(form, aguardando);
        // Rebuilt: no mark left, the button off again; the note not marked untouched.
        for (const CasoConsulta& c : aguardando)
            EXPECT_EQ(celula(form, c.numero, "SELEC"), "");
        EXPECT_FALSE(consultar()->isEnabled());
        EXPECT_EQ(situacao(50), pendente + "|S");
        QStringList esperadas;
        for (const CasoConsulta& c : aguardando)
            esperadas.prepend(chaveDe(c.numero));
        EXPECT_EQ(consultadas(), esperadas);

        // Rows another workstation added since the lists were made are there
        // after the next round.
        sefaz->limpa();
        transmitida(60, "AUTORIZADO");
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(61));
        EXPECT_EQ(linhaDaNota(form.gridtransmitidas, 60), -1);
        EXPECT_FALSE(codigosDa(form.gridNotas).contains(codigoDe(61)));
        rodada(form, autorizadas);
        EXPECT_GT(linhaDaNota(form.gridtransmitidas, 60), 0);
        EXPECT_EQ(codigosDa(form.gridNotas), QStringList {codigoDe(61)});
        EXPECT_EQ(consultadas(), (QStringList {chaveDe(42), chaveDe(41), chaveDe(40)}));
    }));
    EXPECT_EQ(situacao(60), "AUTORIZADO|S");
}

// A consultation the authority blocks (656) on the second of three marked
// notes: the first recorded, the block told with the answer on one line,
// nothing written for the second, the third not consulted and the lists left
// as they were (marks and situations on screen).
TEST_F(ConsultaNotaFisc, BloqueadaNaSegundaEncerraSemRefazerAsListas)
{
    const QString pendente = QString::fromUtf8("À CONSULTAR LOTE");
    for (int n : {20, 21, 22})
        transmitida(n, pendente);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        ASSERT_EQ(codigosDa(form.gridtransmitidas), (QStringList {codigoDe(22), codigoDe(21), codigoDe(20)}));
        for (int n : {20, 21, 22})
            marca(form, n);
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(61));
        sefaz->roteiro({{"consultaProtocolo",
                         QJsonArray {QJsonObject {{"cStat", 100}},
                                     QJsonObject {{"cStat", 656},
                                                  {"xMotivo", QString::fromUtf8("Rejeição: Consumo Indevido\r\n"
                                                                                "(aguarde 1 hora)\n")}},
                                     QJsonObject {{"cStat", 100}}}}});
        roteiro.expect(Icon::Information, titulo(22), "AUTORIZADO 100 - Autorizado o uso da NF-e " + protocolo(1),
                       Button::Ok);
        roteiro.expect(Icon::Critical, titulo(21),
                       QString::fromUtf8(BLOQUEADA)
                           + QString::fromUtf8("REJEICAO 656 - Rejeição: Consumo Indevido(aguarde 1 hora))"),
                       Button::Ok);
        consultar()->click();
        roteiro.verifyDone();
        EXPECT_EQ(situacao(22), "AUTORIZADO|S");
        EXPECT_EQ(situacao(21), pendente + "|S");
        EXPECT_EQ(situacao(20), pendente + "|S");
        for (int n : {20, 21, 22}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(celula(form, n, "SELEC"), "X");
            EXPECT_EQ(celula(form, n, "SITUAÇÃO"), pendente);
        }
        EXPECT_FALSE(codigosDa(form.gridNotas).contains(codigoDe(61)));
        EXPECT_TRUE(consultar()->isEnabled());
    }));
    EXPECT_EQ(consultadas(), (QStringList {chaveDe(22), chaveDe(21)}));
}

// With no note marked the button is off; pressed all the same (when something
// left it on), nothing is consulted and both lists are rebuilt.
TEST_F(ConsultaNotaFisc, SemMarcaSoRefazAsListas)
{
    transmitida(20, "AUTORIZADO");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        EXPECT_FALSE(consultar()->isEnabled());
        marca(form, 20);
        EXPECT_TRUE(consultar()->isEnabled());
        marca(form, 20);
        EXPECT_FALSE(consultar()->isEnabled());
        transmitida(21, "AUTORIZADO");
        insere("NOTA_FISCAL_ELETRONICA", notaGerada(61));
        consultar()->setEnabled(true);
        consultar()->click();
        roteiro.verifyDone();
        EXPECT_EQ(codigosDa(form.gridtransmitidas), (QStringList {codigoDe(21), codigoDe(20)}));
        EXPECT_EQ(codigosDa(form.gridNotas), QStringList {codigoDe(61)});
        EXPECT_FALSE(consultar()->isEnabled());
    }));
    EXPECT_TRUE(sefaz->registro().isEmpty());
    EXPECT_EQ(situacao(20), "AUTORIZADO|S");
}

// A situation the server refuses to write is told after the answer; the note
// keeps what it had and the next marked note is still consulted and recorded.
TEST_F(ConsultaNotaFisc, SituacaoRecusadaPeloServidorEDita)
{
    const QString pendente = QString::fromUtf8("À CONSULTAR LOTE");
    transmitida(20, pendente);
    transmitida(21, pendente);
    cx().executa("CREATE TRIGGER falha_consulta_notafisc BEFORE UPDATE ON NOTA_FISCAL_ELETRONICA FOR EACH ROW "
                 "SET NEW.NFE_SITUACAO = IF(NEW.NFE_NUMERO = 21, (SELECT 'A' UNION SELECT 'B'), NEW.NFE_SITUACAO)");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 20);
        marca(form, 21);
        sefaz->roteiro({{"consultaProtocolo", QJsonArray {QJsonObject {{"cStat", 100}}, QJsonObject {{"cStat", 110}}}}});
        roteiro.expect(Icon::Information, titulo(21), "AUTORIZADO 100 - Autorizado o uso da NF-e " + protocolo(1),
                       Button::Ok);
        roteiro.expect(Icon::Critical, QString::fromUtf8("Atenção"),
                       contendo(QString::fromUtf8("A situação AUTORIZADO da NF-e 001000000021 não pôde ser gravada: ")),
                       Button::Ok);
        roteiro.expect(Icon::Critical, titulo(20), "USO DENEGADO 110 - Uso Denegado", Button::Ok);
        consultar()->click();
        roteiro.verifyDone();
        EXPECT_EQ(celula(form, 21, "SITUAÇÃO"), pendente);
        EXPECT_EQ(celula(form, 20, "SITUAÇÃO"), "DENEGADO");
    }));
    cx().executa("DROP TRIGGER IF EXISTS falha_consulta_notafisc");
    EXPECT_EQ(situacao(21), pendente + "|S");
    EXPECT_EQ(situacao(20), "DENEGADO|S");
}

} // namespace
