// The correction letter of the older NF-e window's transmitted list: the
// "CC-e" button over the marked authorised notes against the tax authority
// stand-in (question, prompt, sequence, registered and refused letters, the
// note, its letter rows, the preview, the PDF and the copies), and the double
// click on the "CCe" column showing a note's last letter.
#include "nfe_legacy/transmission/cenariotransmissaonotafisc.h"
#include "nfe_legacy/transmission/sefazsimulada.h"

#include "nfe_legacy/transmission/registronfe.h"

#include "nfe/transmission/cartacorrecao.h"

#include "core/segredos.h"
#include "platform/instalacao.h"
#include "shell/certificado.h"
#include "support/documentosgerados.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace cenariotransmissaonotafisc;
using testsupport::AutoridadeDeTeste;
using testsupport::SefazSimulada;

namespace {

const QString SENHA = QStringLiteral("s3nh4-Da-Carta!");
// The same spaced text goes into the certificate store and into EMP_NSERIECERTIFICADO, while the
// certificate itself is issued with serial "0c0c". Both stored uses must stay identical, trailing
// space included, so that they name one certificate.
const QString SERIE_CERT = QStringLiteral("0c 0c ");
const char* ATENCAO = "Atenção";
const char* SUBSTITUI = "A CCe mais recente substitui as anteriores, deseja continuar ?";
const char* VERIFICA = "Correção não digitada, deseja verificar ?";
// Ends in a space because the tests append the protocol number to it. REGISTRADA.mid(17) drops
// "CC-e Registrada" (15 characters) and the two line breaks, leaving the text expected in
// NFECCE_RETORNO.
const QString REGISTRADA = QString::fromUtf8("CC-e Registrada\n\nEVENTO REGISTRADO E VINCULADO A NF-E 135 - Evento "
                                             "registrado e vinculado a NF-e ");

// The clock on a day the test certificate is valid; the notes emitted that day.
const QDateTime MOMENTO {QDate::currentDate(), QTime(10, 15, 0)};
// Names the month folder that evento() looks in. It comes from MOMENTO rather than the running
// clock, so a run that passes midnight at a month's end still agrees with the keys.
QString mes() { return MOMENTO.toString("yyyyMM"); }

// The key of note n of the firm (11.222.333/0001-81), emitted in this month.
QString chaveDe(int numero)
{
    // The pieces add up to the 44 digits of an NF-e key: 2 + 4 + 14 + 6 + 8 + 9 + 1. Note 20 is
    // padded to "00000020", after the 0 that closes "550010", which makes the nine-digit number
    // 000000020. The last digit is a constant, not computed from the others.
    return "35" + MOMENTO.toString("yyMM") + "11222333000181" + "550010" + QString("%1").arg(numero, 8, 10, QChar('0'))
        + "100000042" + "7";
}

// The firm's signing certificate with the test authority that issued it. The folder is declared
// before the authority, so it is created first and removed last; the authority is built on its
// path.
struct CertificadoDaCarta {
    QTemporaryDir pasta;
    std::unique_ptr<AutoridadeDeTeste> ca;
    QString arquivo;
    CertificadoDaCarta()
    {
        ca = std::make_unique<AutoridadeDeTeste>(pasta.path(), "clientes");
        // The subject carries the same 11222333000181 that chaveDe() puts in the keys, so
        // certificate and notes belong to one firm. SENHA protects the file here and is stored
        // encrypted in EMPRESAS by the fixture.
        arquivo = ca->emite("firma", "/CN=PADARIA ESTRELA LTDA:11222333000181/ST=SP", "0c0c", 30, SENHA);
    }
    // Built on the first call and kept until the process ends, so the tests run together share one
    // authority and one certificate instead of issuing them again for each fixture.
    static CertificadoDaCarta& deste()
    {
        static CertificadoDaCarta c;
        return c;
    }
};

struct CartaNotaFisc : TransmissaoNotaFisc {
    CertificadoDaCarta& cert = CertificadoDaCarta::deste();
    std::unique_ptr<SefazSimulada> sefaz;
    const QDateTime momento = MOMENTO;

    CartaNotaFisc()
    {
        // The clock on a day the certificate is valid.
        platform::fixaAgora(momento);
        // cartas() compares all the rows of a note and the tests reuse notes 20 and 21, so rows
        // left under the same note code would break the comparisons.
        cx().executa("DELETE FROM NOTA_FISCAL_CCE");
        platform::Instalacao::setValor(shell::ChavePastaCertificados, amb.raiz() + "/certificados");
        platform::Instalacao::setValor("NFE_LEGADO_PASTA_ESQUEMAS", QStringLiteral(KORVANTO_ESQUEMAS_NFE));
        // EXPECT and not ASSERT, here and below, because GoogleTest's fatal assertions cannot be
        // used in a constructor. A failure is recorded and the setup goes on.
        EXPECT_TRUE(shell::GuardaCertificadoDaSerie(cert.arquivo, SERIE_CERT));
        cx().executa("UPDATE EMPRESAS SET EMP_NSERIECERTIFICADO = ?, EMP_SENHACERTIFICADO = ? WHERE EMP_COD = 1",
                     {SERIE_CERT, core::Cifra(SENHA)});
        sefaz = std::make_unique<SefazSimulada>(cert.ca->certificado());
        EXPECT_TRUE(sefaz->pronto()) << sefaz->erro().toStdString();
        using namespace nfe_legacy::transmission;
        GravaRegistroNfe("NfeRecepcaoEvento", sefaz->endereco("/ws/nferecepcaoevento4.asmx"));
        platform::Instalacao::setValor("NFE_LEGADO_ARQUIVO_CA", sefaz->caServidor());
    }
    // Inserts an authorised note issued one hour before the fixed clock, at 09:15. The cce
    // argument is the sequence of the last letter: empty means the note never had one, and "3"
    // makes the next letter number 4. The key column has the "NFe" prefix, which the file names
    // lack.
    static void autorizada(int numero, const QString& cce = "")
    {
        insere("NOTA_FISCAL_ELETRONICA",
               notaGerada(numero, {{"NFE_STATUS", "S"}, {"NFE_SITUACAO", "AUTORIZADO"}, {"NFE_NOTA_IMPRESSA", "S"},
                                   {"NFE_CHAVEACESSO", "NFe" + chaveDe(numero)}, {"NFE_ORDEM_CCE", cce},
                                   {"NFE_DTEMISS", MOMENTO.addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss")}}));
    }
    // Where the registered event is kept, under the month folder. The name has the event type
    // 110110 and the key but no sequence, so a note's later letter takes the place of the earlier
    // one.
    static QString evento(int numero)
    {
        return platform::caminho(RAIZ_NFE + "\\nfe\\arquivos\\procNFe\\" + mes() + "\\110110-" + chaveDe(numero)
                                 + "-procEventoNfe.xml");
    }
    // The accountant's copy has the same file name but no month folder. The tests compare it with
    // evento() byte for byte.
    static QString copia(int numero)
    {
        return platform::caminho("C:\\XML\\CCe\\110110-" + chaveDe(numero) + "-procEventoNfe.xml");
    }
    static QString pdf(int numero) { return platform::caminho("C:\\XML\\CCe\\CCE-" + chaveDe(numero) + ".pdf"); }
    // Gives one line per letter in sequence order, with the fields split by bars, or an empty
    // string when the note has none. The expected lines end in a bar because NFECCE_DATA is
    // expected to be empty.
    static QString cartas(int numero)
    {
        QStringList l;
        core::Registros r = cx().consulta("SELECT NFECCE_EMI, NFECCE_SEQUENCIA, NFECCE_MOTIVO, NFECCE_RETORNO, "
                                          "NFECCE_DATA FROM NOTA_FISCAL_CCE WHERE NFECCE_COD = ? ORDER BY NFECCE_SEQUENCIA",
                                          {codigoDe(numero)});
        for (; !r.eof(); r.proximo())
            l << r.texto(0) + "|" + r.texto(1) + "|" + r.texto(2) + "|" + r.texto(3) + "|" + r.texto(4);
        return l.join("\n");
    }
    // Protocol of the i-th letter registered in a test: 1 gives 135000000000001. Refused letters
    // do not advance it, so the third attempt of the refusal test still expects protocolo(1).
    QString protocolo(int i) const { return QString("135%1").arg(i, 12, 10, QChar('0')); }
    // Looks the row up by note number on each call, since a registered letter rebuilds the list
    // and a remembered row could be stale. The mark shows as "X" in column 0.
    void marca(FrmNotaFisc& form, int numero)
    {
        duploCliqueNaGrade(form.gridtransmitidas, linhaDaNota(form.gridtransmitidas, numero), 2);
    }
    QString celula(FrmNotaFisc& form, int numero, int coluna)
    {
        return form.gridtransmitidas->TextMatrix(linhaDaNota(form.gridtransmitidas, numero), coluna);
    }
    // The click returns only after the whole dialogue has run, so every expected question, prompt
    // and preview must be queued in the script before this call.
    void cce(FrmNotaFisc& form) { w<QPushButton>("cmdCCE")->click(); }
};

// A note's first letter is sequence 1; the next one, after the replacement
// question, 2; No to that question ends the action with the list as it was.
TEST_F(CartaNotaFisc, PrimeiraCartaUmaDepoisDuasENaoEncerra)
{
    autorizada(20);
    const QString correcao = QString::fromUtf8("Onde se lê \"Razão & Cia\" <ME>, leia-se Razão e Companhia");
    const QString segunda = QStringLiteral("Onde se le 10 caixas, leia-se 12 caixas");
    ScriptedInteraction roteiro;
    QString previa;
    // An ASSERT that fails inside this lambda leaves only the lambda, so the checks after the
    // window has closed still run.
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 20);
        ASSERT_TRUE(w<QPushButton>("cmdCCE")->isEnabled());
        // The note has no letter yet, so the prompt comes first, without the replacement question.
        // It names the note by series 001 and nine-digit number 000000020.
        roteiro.expectInput("Digite a correção da NFe 001000000020", correcao, QString());
        roteiro.expect(Icon::Information, ATENCAO, REGISTRADA + protocolo(1), Button::Ok);
        // The preview's text has to be read while the dialog is open. It is printed to a scratch
        // file of its own, so it cannot be mistaken for the PDF the window writes on closing.
        roteiro.expectModal("ActvCCe", [&](QDialog* d) {
            previa = testsupport::textoDaPrevia(d, amb.raiz() + "/previa.pdf");
            return int(QDialog::Accepted);
        });
        cce(form);
        roteiro.verifyDone();
        for (const auto& m : roteiro.shown())
            if (m.kind == ScriptedInteraction::Shown::Kind::Input)
                EXPECT_EQ(m.input.title, "CC-e");
        EXPECT_EQ(celula(form, 20, 7), "1");
        EXPECT_EQ(celula(form, 20, 0), "") << "the list rebuilt";
        EXPECT_EQ(coluna(20, "NFE_ORDEM_CCE"), "1");
        EXPECT_EQ(cartas(20), "1|1|" + correcao + "|" + REGISTRADA.mid(17) + protocolo(1) + "|");
        EXPECT_TRUE(previa.simplified().contains(correcao)) << previa.toStdString();
        // The four labels come out of the PDF before their four values: sequence 1, status 135,
        // the event time and the protocol. The fixed clock makes the time exact, ending in
        // T10:15:00-03:00.
        EXPECT_TRUE(previa.simplified().contains(QString::fromUtf8("Sequencial: Status Resposta: Data/Hora Evento: Protocolo: 1 135 ")
                                    + momento.toString("yyyy-MM-ddTHH:mm:ss") + "-03:00 " + protocolo(1)))
            << previa.toStdString();
        // The PDF written when the preview closed, and the event's copy, for the accountant.
        const QStringList paginas = testsupport::paginasPdf(pdf(20));
        ASSERT_EQ(paginas.size(), 1);
        EXPECT_EQ(paginas[0].simplified(), previa.simplified());
        QFile a(evento(20)), b(copia(20));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());

        // The second letter, after the question.
        marca(form, 20);
        roteiro.expect(Icon::Question, ATENCAO, SUBSTITUI, Button::Yes, Button::No);
        roteiro.expectInput("Digite a correção da NFe 001000000020", segunda, QString());
        roteiro.expect(Icon::Information, ATENCAO, REGISTRADA + protocolo(2), Button::Ok);
        roteiro.expectModal("ActvCCe");
        cce(form);
        roteiro.verifyDone();
        EXPECT_EQ(celula(form, 20, 7), "2");
        EXPECT_EQ(coluna(20, "NFE_ORDEM_CCE"), "2");
        // The second letter adds a row and leaves the first as it was, although on disk it
        // replaces the first letter's files.
        EXPECT_EQ(cartas(20), "1|1|" + correcao + "|" + REGISTRADA.mid(17) + protocolo(1) + "|\n1|2|" + segunda + "|"
                                  + REGISTRADA.mid(17) + protocolo(2) + "|");
        nfe::transmission::DadosCCe d;
        ASSERT_TRUE(nfe::transmission::LeDadosEventoCCe(copia(20), d));
        EXPECT_EQ(d.CCE_SEQUENCIA, "2");
        EXPECT_EQ(d.CCE_CORRECAO, segunda);

        // No ends the action: nothing sent, the mark kept (no rebuild).
        marca(form, 20);
        roteiro.expect(Icon::Question, ATENCAO, SUBSTITUI, Button::No, Button::No);
        cce(form);
        roteiro.verifyDone();
        EXPECT_EQ(celula(form, 20, 0), "X");
    }));
    // Two entries for three clicks: the last click, answered No, sent nothing.
    const QJsonArray enviados = sefaz->registro();
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_EQ(enviados[0].toObject()["nSeqEvento"].toString(), "1");
    EXPECT_EQ(enviados[0].toObject()["xCorrecao"].toString(), correcao);
    EXPECT_EQ(enviados[1].toObject()["nSeqEvento"].toString(), "2");
}

// Registered (135, 136) and refused answers; a refused letter writes nothing
// and uses no sequence.
TEST_F(CartaNotaFisc, RegistradaOuRejeitadaPelaResposta)
{
    autorizada(20, "3");
    const QString texto = QStringLiteral("Onde se le 10 caixas, leia-se 12 caixas");
    struct Caso {
        QJsonObject passo;
        platform::Icon icone;
        QString mensagem;
        bool registrada;
    };
    // The registered case must stay last. It leaves files, a row and sequence 4 behind, and the
    // refused cases expect no files, no rows and sequence 3.
    const QList<Caso> casos {
        {QJsonObject{{"cStat", 573}}, Icon::Critical,
         QString::fromUtf8("CC-e Rejeitada\n\nREJEIÇÃO 573 - Rejeição: Duplicidade de evento"), false},
        {QJsonObject{{"acao", "derruba"}}, Icon::Critical, "Erro 94", false},
        {QJsonObject{{"cStat", 136}}, Icon::Information,
         QString::fromUtf8("CC-e Registrada\n\nEVENTO REGISTRADO, MAS NÃO VINCULADO A NF-E 136 - Evento registrado, "
                           "mas não vinculado a NF-e ") + protocolo(1), true},
    };
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.mensagem.toStdString());
            // Loads the answer for this one attempt, so it has to be set before the click.
            sefaz->roteiro({{"evento", QJsonArray{c.passo}}});
            marca(form, 20);
            roteiro.expect(Icon::Question, ATENCAO, SUBSTITUI, Button::Yes, Button::No);
            roteiro.expectInput("Digite a correção da NFe 001000000020", texto, QString());
            roteiro.expect(c.icone, ATENCAO, c.mensagem, Button::Ok);
            if (c.registrada)
                roteiro.expectModal("ActvCCe");
            cce(form);
            roteiro.verifyDone();
            EXPECT_EQ(coluna(20, "NFE_ORDEM_CCE"), c.registrada ? "4" : "3");
            EXPECT_EQ(celula(form, 20, 7), c.registrada ? "4" : "3");
            EXPECT_EQ(QFile::exists(evento(20)), c.registrada);
            EXPECT_EQ(QFile::exists(pdf(20)), c.registrada);
            EXPECT_EQ(cartas(20).isEmpty(), !c.registrada);
        }
    }));
    // Every attempt the authority read asked for sequence 4.
    const QJsonArray enviados = sefaz->registro();
    ASSERT_EQ(enviados.size(), 3);
    // The dropped attempt is counted among the three but skipped here. The other two both ask for
    // 3 + 1 = 4, which shows that the refusals did not use the number up.
    for (const QJsonValue& v : enviados)
        if (v.toObject()["resposta"].toString() != "derruba")
            EXPECT_EQ(v.toObject()["nSeqEvento"].toString(), "4");
}

// An empty text, then Yes, asks again (the replacement question too); then
// No cancels this note's letter and goes on with the next marked note, in
// list order. A correction out of 15 to 1,000 characters is asked again.
TEST_F(CartaNotaFisc, TextoVazioOuForaDoTamanhoEDuasNotasEmOrdem)
{
    autorizada(20, "1");
    autorizada(21);
    const QString texto = QStringLiteral("Onde se le 10 caixas, leia-se 12 caixas");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 20);
        marca(form, 21);
        // The script has to follow the order in which the window visits the marked notes, so that
        // order is read from the grid instead of being assumed.
        const bool vinteAntes = linhaDaNota(form.gridtransmitidas, 20) < linhaDaNota(form.gridtransmitidas, 21);
        // An empty text leads back to the replacement question, while a text of the wrong length
        // leads straight back to the prompt. 14 is one short of the lower limit, and 1200 is over
        // the upper one.
        const auto nota20 = [&] {
            roteiro.expect(Icon::Question, ATENCAO, SUBSTITUI, Button::Yes, Button::No);
            roteiro.expectInput("Digite a correção da NFe 001000000020", QString(), QString());
            roteiro.expect(Icon::Question, ATENCAO, VERIFICA, Button::Yes, Button::Yes);
            roteiro.expect(Icon::Question, ATENCAO, SUBSTITUI, Button::Yes, Button::No);
            roteiro.expectInput("Digite a correção da NFe 001000000020", QString(14, u'x'), QString());
            roteiro.expect(Icon::Warning, ATENCAO,
                           QString::fromUtf8("A correção deve ter de 15 a 1000 caracteres; a digitada tem 14."),
                           Button::Ok);
            roteiro.expectInput("Digite a correção da NFe 001000000020", QString(1200, u'x'), QString());
            roteiro.expect(Icon::Warning, ATENCAO,
                           QString::fromUtf8("A correção deve ter de 15 a 1000 caracteres; a digitada tem 1200."),
                           Button::Ok);
            // A prompt closed without an answer is treated like an empty text: the same question
            // follows, and this time No cancels the letter.
            roteiro.expectInput("Digite a correção da NFe 001000000020", std::nullopt, QString());
            roteiro.expect(Icon::Question, ATENCAO, VERIFICA, Button::No, Button::Yes);
            roteiro.expect(Icon::Information, ATENCAO, "CC-e da NF-e 001000000020 cancelada", Button::Ok);
        };
        // Note 21 has no earlier letter, so its prompt comes without a question. Its protocol is
        // number 1 in either order, because note 20 never sends anything.
        const auto nota21 = [&](int protocoloN) {
            roteiro.expectInput("Digite a correção da NFe 001000000021", texto, QString());
            roteiro.expect(Icon::Information, ATENCAO, REGISTRADA + protocolo(protocoloN), Button::Ok);
            roteiro.expectModal("ActvCCe");
        };
        if (vinteAntes) {
            nota20();
            nota21(1);
        } else {
            nota21(1);
            nota20();
        }
        cce(form);
        roteiro.verifyDone();
        EXPECT_EQ(coluna(20, "NFE_ORDEM_CCE"), "1");
        EXPECT_TRUE(cartas(20).isEmpty());
        EXPECT_EQ(coluna(21, "NFE_ORDEM_CCE"), "1");
        EXPECT_TRUE(QFile::exists(pdf(21)));
        EXPECT_FALSE(QFile::exists(pdf(20)));
    }));
    // Only note 21's letter went out; the empty, short and long texts were stopped before sending.
    EXPECT_EQ(sefaz->registro().size(), 1);
}

// The double click on the "CCe" cell: the question, then the last letter
// shown with its PDF and copy; an empty cell does nothing; a missing event
// file shows no letter and the copy's failure; a malformed one says so.
TEST_F(CartaNotaFisc, DuploCliqueNoCCeMostraAUltimaCarta)
{
    autorizada(20, "2");
    autorizada(21);
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        core::Grade* g = form.gridtransmitidas;
        // Never a letter: nothing asked, nothing marked.
        duploCliqueNaGrade(g, linhaDaNota(g, 21), 7);
        roteiro.verifyDone();
        EXPECT_EQ(celula(form, 21, 0), "");

        const char* PERGUNTA = "Deseja visualizar a CCe da nota 001000000020 ?";
        // The fourth argument is the scripted answer. The last one stays No for this question
        // whether the answer is Yes or No.
        roteiro.expect(Icon::Question, ATENCAO, PERGUNTA, Button::No, Button::No);
        duploCliqueNaGrade(g, linhaDaNota(g, 20), 7);
        roteiro.verifyDone();
        EXPECT_FALSE(QFile::exists(copia(20)));

        // The event file missing: no letter, the copy's own message.
        roteiro.expect(Icon::Question, ATENCAO, PERGUNTA, Button::Yes, Button::No);
        // The message shows the Windows paths as written, not the mapped ones that evento() and
        // copia() return, and its title is the program's instead of "Atenção".
        roteiro.expect(Icon::Critical, platform::programTitle(),
                       QString::fromUtf8("Não foi possível copiar ") + RAIZ_NFE
                           + "\\nfe\\arquivos\\procNFe\\" + mes() + "\\110110-" + chaveDe(20)
                           + "-procEventoNfe.xml para C:\\XML\\CCe\\110110-" + chaveDe(20)
                           + QString::fromUtf8("-procEventoNfe.xml: arquivo não encontrado"),
                       Button::Ok);
        duploCliqueNaGrade(g, linhaDaNota(g, 20), 7);
        roteiro.verifyDone();
        EXPECT_FALSE(QFile::exists(pdf(20)));

        // Malformed: said, no letter; the file is still copied.
        amb.escreve(RAIZ_NFE + "\\nfe\\arquivos\\procNFe\\" + mes() + "\\110110-" + chaveDe(20) + "-procEventoNfe.xml",
                    "<procEventoNFe><evento>");
        // Only the unreadable letter is reported. The copy that follows succeeds silently, which
        // is why copia(20) exists afterwards while the PDF does not.
        roteiro.expect(Icon::Question, ATENCAO, PERGUNTA, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, ATENCAO,
                       "O arquivo " + RAIZ_NFE + "\\nfe\\arquivos\\procNFe\\" + mes() + "\\110110-" + chaveDe(20)
                           + QString::fromUtf8("-procEventoNfe.xml não é uma carta de correção legível; a carta não "
                                               "pode ser mostrada."),
                       Button::Ok);
        duploCliqueNaGrade(g, linhaDaNota(g, 20), 7);
        roteiro.verifyDone();
        EXPECT_FALSE(QFile::exists(pdf(20)));
        EXPECT_TRUE(QFile::exists(copia(20)));

        // A registered letter: shown, its PDF written when the preview closes.
        nfe_legacy::transmission::OCXNFe ocx;
        // Registers the letter directly, without the window, replacing the malformed event file.
        // Sequence 2 matches the note's NFE_ORDEM_CCE, and 08:00 differs from the fixed 10:15, so
        // finding it in the preview proves that the time is read from the file.
        ASSERT_TRUE(ocx.RegistrarEvento(chaveDe(20), "2", "110110", MOMENTO.toString("yyyy-MM-ddT08:00:00-03:00"),
                                        "Onde se le 10 caixas, leia-se 12 caixas")
                        .startsWith("EVENTO REGISTRADO"));
        QString previa;
        roteiro.expect(Icon::Question, ATENCAO, PERGUNTA, Button::Yes, Button::No);
        roteiro.expectModal("ActvCCe", [&](QDialog* d) {
            previa = testsupport::textoDaPrevia(d, amb.raiz() + "/previa.pdf");
            return int(QDialog::Accepted);
        });
        duploCliqueNaGrade(g, linhaDaNota(g, 20), 7);
        roteiro.verifyDone();
        EXPECT_TRUE(previa.simplified().contains(MOMENTO.toString("yyyy-MM-ddT08:00:00-03:00"))) << previa.toStdString();
        // value(0) yields an empty string if the PDF has no page, so the comparison fails instead
        // of reading past the end of the list.
        EXPECT_EQ(testsupport::paginasPdf(pdf(20)).value(0).simplified(), previa.simplified());
        QFile a(evento(20)), b(copia(20));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
        EXPECT_EQ(celula(form, 20, 0), "") << "the CCe column marks nothing";
    }));
}

} // namespace
