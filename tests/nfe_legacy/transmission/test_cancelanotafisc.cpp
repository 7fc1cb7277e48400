// The cancellation of issued notes on the older NF-e window's transmitted
// list: the "Cancelar" button over the marked authorised notes against the
// tax authority stand-in (the seven-day limit, the typed key, the reason, the
// question, the receipt, the event's answer, the follow-up consultation with
// its wait window) and the note and its receivables afterwards.
#include "nfe_legacy/transmission/cenariotransmissaonotafisc.h"
#include "nfe_legacy/transmission/sefazsimulada.h"

#include "nfe_legacy/transmission/registronfe.h"

#include "core/segredos.h"
#include "platform/instalacao.h"
#include "shell/certificado.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

using namespace cenariotransmissaonotafisc;
using testsupport::AutoridadeDeTeste;
using testsupport::SefazSimulada;
using testsupport::contendo;

namespace {

const QString SENHA = QStringLiteral("s3nh4-Do-Cancelamento!");
const QString SERIE_CERT = QStringLiteral("0c 0d ");
const char* ATENCAO = "Atenção";
const char* PROMPT_MOTIVO = "Informe o motivo do cancelamento (minimo 15 caracteres)";
const char* MOTIVO_PADRAO = "DADOS INCORRETOS NA NFE";
const char* PERGUNTA = "Deseja realmente cancelar essa NFe ?";
const char* TITULO_PERGUNTA = "CANCELAMENTO DE NFE";
const char* CHAVE_NAO_LOCALIZADA =
    "O número da chave de acesso da nota não foi localizado, por favor digite o número da chave";
const char* PROMPT_CHAVE = "Digite o número da chave de acesso";
const char* PROMPT_RECIBO = "Digite o número do recibo:";
const char* CANCELADA_101 = "CANCELAMENTO DE NF-E HOMOLOGADO 101 - Cancelamento de NF-e homologado ";
const char* AGUARDE = "Verificando a NFE na Secretaria da Fazenda do Governo do Estado de São Paulo, Aguarde !";

// The clock on a day the test certificate is valid.
const QDateTime MOMENTO {QDate::currentDate(), QTime(10, 15, 0)};

// A key's check digit: modulo 11 of the 43 digits, weights 2 to 9 from the
// right, a remainder of 0 or 1 giving 0.
QString comDigito(const QString& k43)
{
    int soma = 0, peso = 2;
    for (int i = 42; i >= 0; --i) {
        soma += (k43[i].unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return k43 + QString::number(resto < 2 ? 0 : 11 - resto);
}

// The key of note n of the firm (11.222.333/0001-81), series 1.
QString chaveDe(int numero)
{
    return comDigito("35" + MOMENTO.toString("yyMM") + "11222333000181" + "55" + "001"
                     + QString("%1").arg(numero, 9, 10, QChar('0')) + "1" + "00000042");
}

QString tituloConsulta(int numero) { return "Retorno da consulta, Nota " + codigoDe(numero); }

// The label of every wait window's tick, while the test lives.
struct Esperas {
    QStringList rotulos;
    platform::PassoDeEspera anterior;
    explicit Esperas(QWidget* janela)
    {
        anterior = platform::setPassoDeEspera([this, janela] {
            for (QDialog* d : janela->findChildren<QDialog*>("frmaguarde"))
                if (d->isVisible())
                    rotulos << d->findChild<QLabel*>("Label1")->text();
        });
    }
    ~Esperas() { platform::setPassoDeEspera(anterior); }
    // Five ticks a round.
    int rodadas() const { return int(rotulos.size()) / 5; }
};

struct CertificadoDoCancelamento {
    QTemporaryDir pasta;
    std::unique_ptr<AutoridadeDeTeste> ca;
    QString arquivo;
    CertificadoDoCancelamento()
    {
        ca = std::make_unique<AutoridadeDeTeste>(pasta.path(), "clientes");
        arquivo = ca->emite("firma", "/CN=PADARIA ESTRELA LTDA:11222333000181/ST=SP", "0c0d", 30, SENHA);
    }
    static CertificadoDoCancelamento& deste()
    {
        static CertificadoDoCancelamento c;
        return c;
    }
};

struct CancelaNotaFisc : TransmissaoNotaFisc {
    CertificadoDoCancelamento& cert = CertificadoDoCancelamento::deste();
    std::unique_ptr<SefazSimulada> sefaz;

    CancelaNotaFisc()
    {
        platform::fixaAgora(MOMENTO);
        cx().executa("DELETE FROM CONTAS_RECEBER");
        cx().executa("DROP TABLE IF EXISTS CONTAS_EXCLUIDAS_BACKUP");
        platform::Instalacao::setValor(shell::ChavePastaCertificados, amb.raiz() + "/certificados");
        platform::Instalacao::setValor("NFE_LEGADO_PASTA_ESQUEMAS", QStringLiteral(KORVANTO_ESQUEMAS_NFE));
        platform::Instalacao::setValor("NFE_LEGADO_RODADAS_CONSULTA", "");
        EXPECT_TRUE(shell::GuardaCertificadoDaSerie(cert.arquivo, SERIE_CERT));
        cx().executa("UPDATE EMPRESAS SET EMP_NSERIECERTIFICADO = ?, EMP_SENHACERTIFICADO = ? WHERE EMP_COD = 1",
                     {SERIE_CERT, core::Cifra(SENHA)});
        sefaz = std::make_unique<SefazSimulada>(cert.ca->certificado());
        EXPECT_TRUE(sefaz->pronto()) << sefaz->erro().toStdString();
        using namespace nfe_legacy::transmission;
        GravaRegistroNfe("NfeRecepcaoEvento", sefaz->endereco("/ws/nferecepcaoevento4.asmx"));
        GravaRegistroNfe("NfeConsultaProtocolo", sefaz->endereco("/ws/nfeconsultaprotocolo4.asmx"));
        platform::Instalacao::setValor("NFE_LEGADO_ARQUIVO_CA", sefaz->caServidor());
    }
    ~CancelaNotaFisc() override { platform::Instalacao::setValor("NFE_LEGADO_RODADAS_CONSULTA", ""); }

    // An authorised note emitted dias days before today, with its key and
    // the authorisation protocol the run keeps.
    static void autorizada(int numero, int dias = 1, const Colunas& trocas = {})
    {
        insere("NOTA_FISCAL_ELETRONICA",
               notaGerada(numero, com({{"NFE_STATUS", "S"},
                                       {"NFE_SITUACAO", "AUTORIZADO"},
                                       {"NFE_NOTA_IMPRESSA", "S"},
                                       {"NFE_CHAVEACESSO", "NFe" + chaveDe(numero)},
                                       {"NFE_RECIBO", protocoloDe(numero)},
                                       {"NFE_DTEMISS", QDateTime(MOMENTO.date().addDays(-dias), QTime(23, 50))
                                                           .toString("yyyy-MM-dd HH:mm:ss")}},
                                      trocas)));
    }
    static QString protocoloDe(int numero) { return QString("135260%1").arg(numero, 9, 10, QChar('0')); }
    static void receber(int id, int numero, int firma)
    {
        cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_EMI, COR_NF, COR_VALOR, COR_VENC, COR_CLI) "
                     "VALUES (?, '1', ?, ?, ?, '2026-04-10', 10)",
                     {id, firma, codigoDe(numero), 10 * id});
    }
    static QString ids(const char* tabela, int numero)
    {
        QStringList l;
        core::Registros r = cx().consulta(
            QString("SELECT COR_ID, COR_EMI FROM %1 WHERE COR_NF = ? ORDER BY COR_ID").arg(tabela),
            {codigoDe(numero)});
        for (; !r.eof(); r.proximo())
            l << r.texto(0) + "/" + r.texto(1);
        return l.join(' ');
    }
    // The operations the stand-in was asked for, in order.
    QString pedidos() const
    {
        QStringList l;
        for (const QJsonValue& v : sefaz->registro())
            l << v.toObject()["operacao"].toString();
        return l.join(' ');
    }
    QJsonObject evento(int i = 0) const
    {
        for (const QJsonValue& v : sefaz->registro())
            if (v.toObject()["operacao"] == "evento" && i-- == 0)
                return v.toObject();
        ADD_FAILURE() << "no event";
        return {};
    }
    void marca(FrmNotaFisc& form, int numero)
    {
        duploCliqueNaGrade(form.gridtransmitidas, linhaDaNota(form.gridtransmitidas, numero), 2);
    }
    QString celula(FrmNotaFisc& form, int numero, int coluna)
    {
        return form.gridtransmitidas->TextMatrix(linhaDaNota(form.gridtransmitidas, numero), coluna);
    }
    void cancela() { w<QPushButton>("CmdCancelarnota")->click(); }
    // The reason prompt answered with the preset, the question with Yes.
    static void motivoEPergunta(ScriptedInteraction& roteiro, std::optional<QString> motivo = QString(MOTIVO_PADRAO))
    {
        roteiro.expectInput(PROMPT_MOTIVO, motivo, QString(MOTIVO_PADRAO));
        roteiro.expect(Icon::Question, TITULO_PERGUNTA, PERGUNTA, Button::Yes, Button::No);
    }
    static QStringList titulosDosPrompts(const ScriptedInteraction& roteiro)
    {
        QStringList t;
        for (const auto& m : roteiro.shown())
            if (m.kind == ScriptedInteraction::Shown::Kind::Input)
                t << m.input.title;
        return t;
    }
};

// Two authorised notes marked, both emitted seven days ago (still within the
// limit): the first in list order is cancelled with the preset reason (135,
// then the consultation's 101), "CANCELADO", its three receivables of this
// firm moved to the backup table and another firm's row of the same code
// kept; the second note is not touched, and the list rebuilt shows it
// unmarked.
TEST_F(CancelaNotaFisc, CanceladaNoPrazoMoveAsContasEAOutraMarcadaFicaIntacta)
{
    autorizada(20, 7);
    autorizada(21, 7);
    ScriptedInteraction roteiro;
    int primeira = 0, segunda = 0;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 20);
        marca(form, 21);
        ASSERT_TRUE(w<QPushButton>("CmdCancelarnota")->isEnabled());
        EXPECT_EQ(w<QPushButton>("CmdCancelarnota")->text(), "Cancelar");
        const bool vinteAntes = linhaDaNota(form.gridtransmitidas, 20) < linhaDaNota(form.gridtransmitidas, 21);
        primeira = vinteAntes ? 20 : 21;
        segunda = vinteAntes ? 21 : 20;
        for (int id : {1, 2, 3})
            receber(id, primeira, 1);
        receber(4, primeira, 2);
        receber(5, segunda, 1);

        motivoEPergunta(roteiro);
        roteiro.expect(Icon::Warning, tituloConsulta(primeira), CANCELADA_101 + QString("135000000000001"), Button::Ok);
        cancela();
        roteiro.verifyDone();
        EXPECT_EQ(titulosDosPrompts(roteiro), QStringList {"MOTIVO DO CANCELAMENTO"});
        EXPECT_EQ(celula(form, primeira, 6), "CANCELADO");
        EXPECT_EQ(celula(form, primeira, 0), "") << "the list rebuilt";
        EXPECT_EQ(celula(form, segunda, 6), "AUTORIZADO");
        EXPECT_EQ(celula(form, segunda, 0), "");
        EXPECT_FALSE(w<QPushButton>("CmdCancelarnota")->isEnabled());
    }));
    EXPECT_EQ(situacao(primeira), "CANCELADO|S");
    EXPECT_EQ(situacao(segunda), "AUTORIZADO|S");
    EXPECT_EQ(ids("CONTAS_RECEBER", primeira), "4/2");
    EXPECT_EQ(ids("CONTAS_EXCLUIDAS_BACKUP", primeira), "1/1 2/1 3/1");
    EXPECT_EQ(ids("CONTAS_RECEBER", segunda), "5/1");
    EXPECT_EQ(pedidos(), "evento consultaProtocolo");
    const QJsonObject e = evento();
    EXPECT_EQ(e["tpEvento"].toString(), "110111");
    EXPECT_EQ(e["chNFe"].toString(), chaveDe(primeira));
    EXPECT_EQ(e["nSeqEvento"].toString(), "1");
    EXPECT_EQ(e["nProt"].toString(), protocoloDe(primeira));
    EXPECT_EQ(e["xJust"].toString(), MOTIVO_PADRAO);
    EXPECT_EQ(e["resposta"].toInt(), 135);
}

// The backup table lacking a column the note's receivables fill: the note
// is still recorded "CANCELADO" (the authority cancelled it), after the
// answer; the move's own message follows, the rows stay where they were and
// the row the backup kept before stays too.
TEST_F(CancelaNotaFisc, ContasQueOBackupNaoGuardaFicamENotaFicaCancelada)
{
    autorizada(40);
    for (int id : {1, 2})
        receber(id, 40, 1);
    cx().executa("CREATE TABLE CONTAS_EXCLUIDAS_BACKUP SELECT * FROM CONTAS_RECEBER WHERE COR_ID = 0");
    cx().executa("ALTER TABLE CONTAS_EXCLUIDAS_BACKUP DROP COLUMN COR_VALOR");
    cx().executa("INSERT INTO CONTAS_EXCLUIDAS_BACKUP (COR_ID, COR_LOJA, COR_EMI, COR_NF) VALUES (90, '1', 1, ?)",
                 {codigoDe(40)});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 40);
        motivoEPergunta(roteiro);
        roteiro.expect(Icon::Warning, tituloConsulta(40), CANCELADA_101 + QString("135000000000001"), Button::Ok);
        roteiro.expect(Icon::Critical, ATENCAO,
                       "As contas a receber da nota 001000000040 não foram movidas para CONTAS_EXCLUIDAS_BACKUP e "
                       "continuam em CONTAS_RECEBER.\r\nA tabela CONTAS_EXCLUIDAS_BACKUP não tem a coluna COR_VALOR "
                       "de CONTAS_RECEBER, preenchida nessas contas.",
                       Button::Ok);
        cancela();
        roteiro.verifyDone();
        EXPECT_EQ(celula(form, 40, 6), "CANCELADO");
        EXPECT_EQ(celula(form, 40, 0), "");
    }));
    EXPECT_EQ(situacao(40), "CANCELADO|S");
    EXPECT_EQ(ids("CONTAS_RECEBER", 40), "1/1 2/1");
    EXPECT_EQ(ids("CONTAS_EXCLUIDAS_BACKUP", 40), "90/1");
}

// The situation the server refuses to write: said, the note cancelled at
// the authority all the same, so its receivables still leave.
TEST_F(CancelaNotaFisc, SituacaoQueOServidorRecusaEDita)
{
    autorizada(41);
    receber(1, 41, 1);
    cx().executa("CREATE TRIGGER falha_situacao_notafisc BEFORE UPDATE ON NOTA_FISCAL_ELETRONICA FOR EACH ROW "
                 "SET NEW.NFE_SITUACAO = IF(NEW.NFE_SITUACAO = 'CANCELADO', (SELECT 'A' UNION SELECT 'B'), "
                 "NEW.NFE_SITUACAO)");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 41);
        motivoEPergunta(roteiro);
        roteiro.expect(Icon::Warning, tituloConsulta(41), CANCELADA_101 + QString("135000000000001"), Button::Ok);
        roteiro.expect(Icon::Critical, ATENCAO,
                       contendo("A NF-e 001000000041 foi cancelada na SEFAZ, mas a situação CANCELADO não pôde ser "
                                "gravada: "),
                       Button::Ok);
        cancela();
        roteiro.verifyDone();
    }));
    EXPECT_EQ(situacao(41), "AUTORIZADO|S");
    EXPECT_EQ(ids("CONTAS_RECEBER", 41), "");
    EXPECT_EQ(ids("CONTAS_EXCLUIDAS_BACKUP", 41), "1/1");
}

// Emitted eight days ago: the two messages, in order, before anything else
// (the note has no key either: it is not asked for); nothing sent, the mark
// and the note as they were.
TEST_F(CancelaNotaFisc, OitoDiasDepoisDaEmissaoRecusaComAsDuasMensagens)
{
    autorizada(20, 8, {{"NFE_CHAVEACESSO", ""}});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 20);
        roteiro.expect(Icon::Critical, ATENCAO,
                       "O prazo maximo para cancelar uma nota é de 7 dias, a operação não pode ser concluída.",
                       Button::Ok);
        roteiro.expect(Icon::Critical, ATENCAO, "Contate seu contador para que ele lhe oriente o que fazer.",
                       Button::Ok);
        cancela();
        roteiro.verifyDone();
        EXPECT_EQ(celula(form, 20, 0), "X") << "the lists as they were";
    }));
    EXPECT_EQ(situacao(20), "AUTORIZADO|S");
    EXPECT_EQ(pedidos(), "");
}

// The reason: 9 characters and 300 characters are refused and asked again;
// quotes, "<" and "&" go to the authority as typed in a well-formed event
// (schema and signature accepted: 135); a cancelled prompt and No to the
// question end the action with nothing sent.
TEST_F(CancelaNotaFisc, MotivoCurtoOuLongoPedeDeNovoEEspeciaisVaoComoDigitados)
{
    autorizada(20);
    const QString especial = QString::fromUtf8("Cliente \"Zé\" <desistiu> & pediu 'outra' nota");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 20);
        // The prompt cancelled: nothing more.
        roteiro.expectInput(PROMPT_MOTIVO, std::nullopt, QString(MOTIVO_PADRAO));
        cancela();
        roteiro.verifyDone();
        // No to the question.
        roteiro.expectInput(PROMPT_MOTIVO, especial, QString(MOTIVO_PADRAO));
        roteiro.expect(Icon::Question, TITULO_PERGUNTA, PERGUNTA, Button::No, Button::No);
        cancela();
        roteiro.verifyDone();
        EXPECT_EQ(celula(form, 20, 0), "X");
        EXPECT_EQ(pedidos(), "");

        roteiro.expectInput(PROMPT_MOTIVO, "DADOS ERR", QString(MOTIVO_PADRAO));
        roteiro.expect(Icon::Critical, ATENCAO, "O motivo informado tem menos de 15 caracteres,verifique", Button::Ok);
        roteiro.expectInput(PROMPT_MOTIVO, QString(300, u'M'), QString(MOTIVO_PADRAO));
        roteiro.expect(Icon::Critical, ATENCAO,
                       "O motivo informado tem 300 caracteres; a NF-e aceita no máximo 255, verifique", Button::Ok);
        // Blanks around the text do not count.
        roteiro.expectInput(PROMPT_MOTIVO, "   curto        ", QString(MOTIVO_PADRAO));
        roteiro.expect(Icon::Critical, ATENCAO, "O motivo informado tem menos de 15 caracteres,verifique", Button::Ok);
        motivoEPergunta(roteiro, especial);
        roteiro.expect(Icon::Warning, tituloConsulta(20), CANCELADA_101 + QString("135000000000001"), Button::Ok);
        cancela();
        roteiro.verifyDone();
        EXPECT_EQ(titulosDosPrompts(roteiro), QStringList(6, "MOTIVO DO CANCELAMENTO"));
    }));
    EXPECT_EQ(situacao(20), "CANCELADO|S");
    EXPECT_EQ(pedidos(), "evento consultaProtocolo");
    EXPECT_EQ(evento()["xJust"].toString(), especial);
    EXPECT_EQ(evento()["resposta"].toInt(), 135);
}

// A note without its key: the message and the prompt; a text that is not 44
// digits with their check digit ends the action silently (nothing sent, the
// mark kept); a good key is used for the event and the consultation but not
// stored.
TEST_F(CancelaNotaFisc, ChaveDigitadaPrecisaDe44DigitosComDigitoVerificador)
{
    autorizada(20, 1, {{"NFE_CHAVEACESSO", ""}});
    const QString boa = chaveDe(20);
    const QString digitoErrado = boa.left(43) + QString::number((boa[43].unicode() - '0' + 1) % 10);
    struct Caso {
        const char* nome;
        std::optional<QString> digitado;
    };
    const Caso casos[] = {
        {"cancelled", std::nullopt},
        {"empty", QString()},
        {"43 digits", boa.left(43)},
        {"45 digits", boa + "0"},
        {"wrong check digit", digitoErrado},
        {"letters", boa.left(20) + "ABCD" + boa.mid(24)},
        {"blanks", boa.left(22) + " " + boa.mid(23)},
    };
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 20);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            roteiro.expect(Icon::Information, ATENCAO, CHAVE_NAO_LOCALIZADA, Button::Ok);
            roteiro.expectInput(PROMPT_CHAVE, c.digitado, QString());
            cancela();
            roteiro.verifyDone();
            EXPECT_EQ(celula(form, 20, 0), "X");
        }
        EXPECT_EQ(pedidos(), "");

        roteiro.expect(Icon::Information, ATENCAO, CHAVE_NAO_LOCALIZADA, Button::Ok);
        roteiro.expectInput(PROMPT_CHAVE, boa, QString());
        motivoEPergunta(roteiro);
        roteiro.expect(Icon::Warning, tituloConsulta(20), CANCELADA_101 + QString("135000000000001"), Button::Ok);
        cancela();
        roteiro.verifyDone();
        QStringList titulos(7, "CHAVE ACESSO NFE");
        titulos << "CHAVE ACESSO NFE" << "MOTIVO DO CANCELAMENTO";
        EXPECT_EQ(titulosDosPrompts(roteiro), titulos);
    }));
    EXPECT_EQ(situacao(20), "CANCELADO|S");
    EXPECT_EQ(coluna(20, "NFE_CHAVEACESSO"), "") << "the typed key is not stored";
    EXPECT_EQ(pedidos(), "evento consultaProtocolo");
    EXPECT_EQ(evento()["chNFe"].toString(), boa);
}

// The receipt: without one of 15 digits the note's consultation gives it
// (its answer ends in the protocol), without a prompt; when that answer does
// not end in 15 digits it is typed, the digits of the text counting, and a
// text without 15 of them ends the action with its message.
TEST_F(CancelaNotaFisc, ReciboDaConsultaOuDigitado)
{
    autorizada(20, 1, {{"NFE_RECIBO", ""}});
    autorizada(21, 1, {{"NFE_RECIBO", "12345"}});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        // The consultation answers the note authorised with its protocol.
        sefaz->roteiro({{"consultaProtocolo", QJsonArray {QJsonObject {{"cStat", 100}}}}});
        marca(form, 20);
        motivoEPergunta(roteiro);
        roteiro.expect(Icon::Warning, tituloConsulta(20), CANCELADA_101 + QString("135000000000002"), Button::Ok);
        cancela();
        roteiro.verifyDone();
        EXPECT_EQ(pedidos(), "consultaProtocolo evento consultaProtocolo");
        EXPECT_EQ(evento()["nProt"].toString(), "135000000000001");
        EXPECT_EQ(situacao(20), "CANCELADO|S");

        // The stand-in does not know the note (217): typed.
        sefaz->limpa();
        marca(form, 21);
        motivoEPergunta(roteiro);
        roteiro.expectInput(PROMPT_RECIBO, "13526000000009", QString());
        roteiro.expect(Icon::Critical, ATENCAO, "Recibo invalido, processo cancelado.", Button::Ok);
        cancela();
        roteiro.verifyDone();
        EXPECT_EQ(pedidos(), "consultaProtocolo");
        EXPECT_EQ(celula(form, 21, 0), "X");

        motivoEPergunta(roteiro);
        roteiro.expectInput(PROMPT_RECIBO, std::nullopt, QString());
        roteiro.expect(Icon::Critical, ATENCAO, "Recibo invalido, processo cancelado.", Button::Ok);
        cancela();
        roteiro.verifyDone();

        sefaz->limpa();
        motivoEPergunta(roteiro);
        roteiro.expectInput(PROMPT_RECIBO, "prot. 135 2600 0000 0099", QString());
        roteiro.expect(Icon::Warning, tituloConsulta(21), CANCELADA_101 + QString("135000000000001"), Button::Ok);
        cancela();
        roteiro.verifyDone();
        QStringList titulos {"MOTIVO DO CANCELAMENTO", "MOTIVO DO CANCELAMENTO", "Recibo", "MOTIVO DO CANCELAMENTO",
                             "Recibo", "MOTIVO DO CANCELAMENTO", "Recibo"};
        EXPECT_EQ(titulosDosPrompts(roteiro), titulos);
    }));
    EXPECT_EQ(pedidos(), "consultaProtocolo evento consultaProtocolo");
    EXPECT_EQ(evento()["nProt"].toString(), "135260000000099");
    EXPECT_EQ(situacao(21), "CANCELADO|S");
}

// The event's answer, then the consultation's: 155 cancels at once; a
// rejection or no connection is shown in capitals and writes nothing; after
// 135 the consultation decides (authorised, unknown, cancelled after two
// rounds of waiting, and still processing when the installation's rounds run
// out), each note's lists rebuilt.
TEST_F(CancelaNotaFisc, RespostaDoEventoEDaConsultaDecidem)
{
    struct Caso {
        int nota;
        QJsonObject roteiro;
        int rodadasMaximas;   // 0: the default
        platform::Icon icone;
        QString titulo;
        QString mensagem;
        QString situacao;
        QString pedidos;
        int rodadas;
    };
    const QString ctrl = "RETORNO";
    const QList<Caso> casos {
        {30, {{"evento", QJsonArray {QJsonObject {{"cStat", 155}}}}}, 0, Icon::Warning, tituloConsulta(30),
         "Cancelamento homologado fora de prazo 155 - Cancelamento homologado fora de prazo 135000000000001",
         "CANCELADO|S", "evento", 0},
        {31, {{"evento", QJsonArray {QJsonObject {{"cStat", 573}}}}}, 0, Icon::Information, ctrl,
         "REJEIÇÃO 573 - REJEIÇÃO: DUPLICIDADE DE EVENTO", "AUTORIZADO|S", "evento", 0},
        {32, {{"evento", QJsonArray {QJsonObject {{"acao", "derruba"}}}}}, 0, Icon::Information, ctrl, "ERRO 94",
         "AUTORIZADO|S", "evento", 0},
        {33, {{"consultaProtocolo", QJsonArray {QJsonObject {{"cStat", 100}}}}}, 0, Icon::Information,
         tituloConsulta(33), "AUTORIZADO 100 - Autorizado o uso da NF-e 135000000000002", "AUTORIZADO|S",
         "evento consultaProtocolo", 0},
        {34, {{"consultaProtocolo", QJsonArray {QJsonObject {{"cStat", 217}}}}}, 0, Icon::Critical,
         tituloConsulta(34), "REJEICAO 217 - Rejeição: NF-e não consta na base de dados da SEFAZ",
         QString::fromUtf8("À CONSULTAR LOTE|S"), "evento consultaProtocolo", 0},
        {35,
         {{"consultaProtocolo",
           QJsonArray {QJsonObject {{"cStat", 105}}, QJsonObject {{"cStat", 105}}, QJsonObject {{"cStat", 101}}}}},
         0, Icon::Warning, tituloConsulta(35), CANCELADA_101 + QString("135000000000001"), "CANCELADO|S",
         "evento consultaProtocolo consultaProtocolo consultaProtocolo", 2},
        {36,
         {{"consultaProtocolo",
           QJsonArray {QJsonObject {{"cStat", 105}}, QJsonObject {{"cStat", 105}}, QJsonObject {{"cStat", 105}},
                       QJsonObject {{"cStat", 101}}}}},
         2, Icon::Critical, tituloConsulta(36), "LOTE EM PROCESSAMENTO 105 - Lote em processamento",
         QString::fromUtf8("À CONSULTAR LOTE|S"), "evento consultaProtocolo consultaProtocolo consultaProtocolo", 2},
    };
    for (const Caso& c : casos)
        autorizada(c.nota);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nota);
            sefaz->limpa();
            sefaz->roteiro(c.roteiro);
            platform::Instalacao::setValor("NFE_LEGADO_RODADAS_CONSULTA",
                                           c.rodadasMaximas ? QString::number(c.rodadasMaximas) : QString());
            Esperas esperas(&form);
            marca(form, c.nota);
            motivoEPergunta(roteiro);
            roteiro.expect(c.icone, c.titulo, c.mensagem, Button::Ok);
            cancela();
            roteiro.verifyDone();
            EXPECT_EQ(situacao(c.nota), c.situacao);
            EXPECT_EQ(celula(form, c.nota, 6), c.situacao.section('|', 0, 0));
            EXPECT_EQ(celula(form, c.nota, 0), "") << "the lists rebuilt";
            EXPECT_EQ(pedidos(), c.pedidos);
            EXPECT_EQ(esperas.rodadas(), c.rodadas);
            EXPECT_EQ(esperas.rotulos, QStringList(c.rodadas * 5, AGUARDE));
        }
    }));
}

} // namespace
