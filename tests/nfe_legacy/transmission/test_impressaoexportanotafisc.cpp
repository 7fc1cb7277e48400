// The transmitted notes' DANFE print (with the duplicatas on their forms) and
// the XML/PDF export of the older NF-e window, through its real buttons, the
// marks by double clicks and the NF-e control's operations recorded.
#include "nfe_legacy/transmission/cenariotransmissaonotafisc.h"

#include "nfe_legacy/transmission/impressaonotafisc.h"

#include "core/globais_arquivos.h"
#include "support/textoimpresso.h"
#include "widgets/impressoras.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QDirIterator>

using namespace cenariotransmissaonotafisc;
using namespace nfe_legacy::transmission;

namespace {

// The 44-digit key of note n of series 1 (the 12-character code at 23 to 34).
QString chaveDe(int numero)
{
    // 25 fixed digits, nine for the zero-padded number and ten fixed ones make 44. The fixed part
    // holds 2603 whatever emission date a test gives, so the month folder of a February note has
    // to be passed apart from its key.
    return "3526031122233300018155001" + QString("%1").arg(numero, 9, 10, QChar('0')) + "1000000420";
}
// The authorised document's path as the DANFE print expects it: the month folder of the emission.
QString procDoMes(int numero, const QString& mes = "202603")
{
    return RAIZ_NFE + "\\nfe\\arquivos\\procNFe\\" + mes + "\\" + chaveDe(numero) + "-procNFe.xml";
}
// The flat path, with no month folder. Tests place a document here or in the month folder to show
// which of the two the window takes.
QString procPlano(int numero) { return RAIZ_NFE + "\\nfe\\arquivos\\procNFe\\" + chaveDe(numero) + "-procNFe.xml"; }
// The PDF is named by the 12-character code (001000000020 for note 20) and not by the key, so XML
// and PDF of one note have unrelated file names.
QString pdfDe(int numero) { return RAIZ_NFE + "\\nfe\\arquivos\\PDF\\" + codigoDe(numero) + ".pdf"; }

// Stands in for the machine's printers while a test runs. It registers its own address on
// construction and takes it back on destruction, so it must live as long as the window that
// prints; as a fixture member it does.
struct CatalogoNotaFisc final : core::CatalogoImpressoras {
    CatalogoNotaFisc() { core::instalaCatalogoImpressoras(this); }
    ~CatalogoNotaFisc() override { core::instalaCatalogoImpressoras(nullptr); }
    QStringList nomes() const override { return {"EPSON", "PADRAO"}; }
    // The default differs from the printer the tests pick: a text recorded on EPSON proves that
    // the choice was used and not the default.
    QString padrao() const override { return "PADRAO"; }
};

// One recorded operation of the control. For the two operations that take a key, the key goes in
// xml while pdf stays empty and modo 0, so a single list can hold the mixed sequence and be
// compared in order.
struct Chamada {
    QString operacao, xml, pdf;
    int modo = 0;
    bool operator==(const Chamada&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Chamada.
// Without it a failed comparison would show no readable call.
void PrintTo(const Chamada& c, std::ostream* os)
{
    *os << c.operacao.toStdString() << "(" << c.xml.toStdString() << ", " << c.pdf.toStdString() << ", " << c.modo
        << ")";
}

// Fixture of all the tests here. Its constructor replaces the NF-e control with lambdas that
// record into chamadas and answer from autorizados and falhaImpressao. A test inserts notes and
// files, sets those answers, queues the expected dialogs, clicks a button and then compares calls,
// grid, database and folders.
struct AcoesEmitidasNotaFisc : TransmissaoNotaFisc {
    CatalogoNotaFisc catalogo;
    testsupport::TextoImpresso impresso;
    QList<Chamada> chamadas;
    // The keys whose authorised document the control makes, and where.
    QMap<QString, QString> autorizados;
    // Each call of the PDF mode: whether the window was disabled with its wait frame shown.
    QList<bool> aguardando;
    // Makes ImprimirDanfe answer with an error text and ok false; the call is still recorded.
    bool falhaImpressao = false;

    AcoesEmitidasNotaFisc()
    {
        // The current printer and the file globals outlive a single test, so they are reset here
        // and again in the destructor; otherwise one test's printer or copy state would reach the
        // next.
        core::reiniciaImpressoraAtual();
        core::reiniciaGlobaisArquivos();
        // The four backslashes are two in the SQL text, and the path is expected back with one:
        // the first test reads C:\LOGOS\ESTRELA.JPG from the registry after printing.
        cx().executa("UPDATE EMPRESAS SET EMP_LOGO = 'C:\\\\LOGOS\\\\ESTRELA.JPG' WHERE EMP_COD = 1");
        core::ini().ARQUIVO_CONFIG = "C:\\CONFIG_KORVANTO.INI";
        using nfe_legacy::transmission::ControleAcoesNotaFisc;
        ControleAcoesNotaFisc c;
        // The lambdas capture this fixture, so the control must not keep them once it is
        // destroyed; the destructor replaces them with an empty set.
        c.consultarChave = [this](OCXNFe&, const QString& k) {
            chamadas.append({"ConsultarChave", k, {}, 0});
            return QString("100 - Autorizado o uso da NF-e");
        };
        // A key that is not in autorizados gives an empty path, which is how a test says that the
        // authorised document cannot be made. No file is written here, only a path returned.
        c.xmlAutorizado = [this](OCXNFe&, const QString& k) {
            chamadas.append({"XmlAutorizado", k, {}, 0});
            return autorizados.value(k);
        };
        c.imprimirDanfe = [this](OCXNFe&, const QString& xml, const QString& pdf, int modo, bool& ok) {
            chamadas.append({"ImprimirDanfe", xml, pdf, modo});
            if (modo == 2) {
                // Read during the call, since the window is enabled again afterwards. isVisibleTo
                // asks whether the frame would show if its window did, so the answer does not
                // depend on the window being on screen.
                aguardando << (f && !f->isEnabled() && f->findChild<QGroupBox*>("FRAMEAGUARDE")->isVisibleTo(f));
                // QFile does not create missing folders, so the PDF's folder has to exist before
                // the file is opened.
                QDir().mkpath(QFileInfo(platform::caminho(pdf)).absolutePath());
                QFile p(platform::caminho(pdf));
                EXPECT_TRUE(p.open(QIODevice::WriteOnly));
                // The content carries the file name, so a PDF made by this control (%PDF DANFE
                // 001000000041.pdf) can be told from one a test placed beforehand (%PDF 40).
                p.write("%PDF DANFE " + QFileInfo(platform::caminho(pdf)).fileName().toLatin1());
            }
            ok = !falhaImpressao;
            return ok ? QString("OK") : QString("Erro: nenhuma impressora instalada");
        };
        nfe_legacy::transmission::InstalaControleAcoesNotaFisc(c);
    }
    ~AcoesEmitidasNotaFisc() override
    {
        // An empty set drops the lambdas above. The invalid date test does the same halfway
        // through to get the real control back.
        nfe_legacy::transmission::InstalaControleAcoesNotaFisc({});
        core::ini().ARQUIVO_CONFIG.clear();
        core::reiniciaImpressoraAtual();
        core::reiniciaGlobaisArquivos();
    }

    // Writes to the path that the constructor gave to ARQUIVO_CONFIG; the two must stay equal for
    // the setting to be found. The tests call it before opening the window.
    void imprimeDuplicatas(const QByteArray& valor) { amb.escreve("C:\\CONFIG_KORVANTO.INI", "NFE_IMPRIME_DUPLICATAS:" + valor + "\r\n"); }
    // Inserts a transmitted note of the usual firm. The key is stored with the prefix NFe before
    // its 44 digits, while the recorded calls are expected without it. The changes in trocas are
    // applied last, so a test can replace even the key, as notes 43 and 44 do.
    static void emitida(int numero, const QString& situacao, const QString& impressa, const Colunas& trocas = {})
    {
        insere("NOTA_FISCAL_ELETRONICA",
               notaGerada(numero, com({{"NFE_STATUS", "S"},
                                       {"NFE_SITUACAO", situacao},
                                       {"NFE_NOTA_IMPRESSA", impressa},
                                       {"NFE_CHAVEACESSO", "NFe" + chaveDe(numero)}},
                                      trocas)));
    }
    static void duplicataDe(int numero, const QString& dup, double valor, const QString& venc)
    {
        // The due date is bound before the value, following the column list and not the order of
        // the parameters. The emitter is fixed as '1'.
        cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR) VALUES "
                     "(?, '1', ?, ?, ?)",
                     {codigoDe(numero), dup, venc, valor});
    }
    // The export button opens on a marked printed authorised note (note 99 of March, when it is not given).
    void abreExportacao(FrmNotaFisc& form, int numero = 99)
    {
        marca(form, numero);
        // A failed ASSERT leaves this helper and not the calling test, so a shut button shows up
        // first here and then again as dialogs that never came.
        ASSERT_TRUE(form.CMDXML->isEnabled());
    }
    void marca(FrmNotaFisc& form, int numero)
    {
        // The row is found by the note's code at the moment of the click, so the tests do not
        // depend on how the grid sorts its notes.
        duploCliqueNaGrade(form.gridtransmitidas, linhaDoCodigo(form.gridtransmitidas, codigoDe(numero)), 2);
    }
    QString impressaNaGrade(FrmNotaFisc& form, int numero)
    {
        // Reads what the window shows, by column title; the tests compare the database column
        // separately, as either could be updated without the other.
        return core::CelulaPorTitulo(form.gridtransmitidas, linhaDoCodigo(form.gridtransmitidas, codigoDe(numero)),
                                     "IMPRESSA");
    }
    // A file under a Windows path, written as bytes.
    static void arquivo(const QString& windows, const QByteArray& bytes)
    {
        const QString local = platform::caminho(windows);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(local).absolutePath()));
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray conteudo(const QString& windows)
    {
        QFile f(platform::caminho(windows));
        // A missing file gives a marker text and not empty bytes, so it cannot be mistaken for an
        // empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }
    // The files of a folder (relative name -> bytes).
    static QMap<QString, QByteArray> arquivosEm(const QString& windows)
    {
        QMap<QString, QByteArray> m;
        const QString raiz = platform::caminho(windows);
        // Lists files only, hidden ones included, so empty folders leave no trace in the map.
        // Without FollowSymlinks a linked folder is not entered, but a link to a file is listed
        // and read through. A folder that does not exist gives an empty map.
        QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            // Relative names use forward slashes, even below a folder given as a Windows path.
            m.insert(QDir(raiz).relativeFilePath(p), f.readAll());
        }
        return m;
    }
    // Queues the answer to the printer dialog, so it must be called before the click that opens
    // it. An empty name closes the dialog as rejected, without touching the list.
    static void escolheImpressora(ScriptedInteraction& r, const QString& nome)
    {
        r.expectModal("FrmEscolheImpressora", [nome](QDialog* d) {
            if (nome.isEmpty())
                return int(QDialog::Rejected);
            d->findChild<QComboBox*>("cmbImpr")->setCurrentText(nome);
            d->findChild<QPushButton*>("cmdImprimir")->click();
            return d->result();
        });
    }
    // Queues the answer to one date dialog and checks the date it offers. A null digitada accepts
    // that date with Return; the test is isNull and not isEmpty, so leaving the argument out
    // differs from passing an empty text.
    static void data(ScriptedInteraction& r, const QString& mensagem, const QString& oferecida,
                     const QString& digitada = {})
    {
        // Captured by copy: the handler runs when the dialog opens, after this function has
        // returned and its arguments are gone.
        r.expectModal("FrmData", [=](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text(), mensagem);
            auto* msk = d->findChild<core::MascaraEdit*>("mskdata");
            EXPECT_EQ(msk->Text(), oferecida) << mensagem.toStdString();
            if (!digitada.isNull()) {
                // The offered date is cleared first so that the typed digits fill the mask from
                // its start. Only digits are typed: 15022019 stands for 15/02/2019.
                msk->setText(QString());
                QTest::keyClicks(msk, digitada);
            }
            QTest::keyClick(msk, Qt::Key_Return);
            return d->result();
        });
    }
    static void pergunta(ScriptedInteraction& r, const QString& texto, Button resposta)
    {
        r.expect(Icon::Question, "Atenção", texto, resposta, Button::No);
    }
    // Queues the whole opening of a period export in the order the window asks: the question, the
    // initial date, the final date. fimOferecido is the final date the window must propose from
    // the initial one; with no fim that proposal is accepted.
    static void periodo(ScriptedInteraction& r, const QString& inicio, const QString& fimOferecido,
                        const QString& fim = {})
    {
        pergunta(r, "Deseja gerar os xml de um periodo ?", Button::Yes);
        data(r, "Digite a data inicial", "01/03/2026", inicio);
        data(r, "Digite a data final", fimOferecido, fim);
    }
};

const QString SUCESSO = "Processo efetuado com sucesso";
const QString XML_NAO_ENCONTRADA =
    "Alguma XML não foi encontrada.\nIsso pode acontecer porque o XML só é gerado apos clicar no botão 'IMPRIMIR "
    "DANFE'\nCaso não tenha feito isso para alguma das notas, por favor faça e tente exportar novamente.";

// ---------------------------------------------------------------- DANFE printing

TEST_F(AcoesEmitidasNotaFisc, MarcadasAutorizadasImpressasArquivadasEAsDuplicatasDaUltima)
{
    // Four notes for four outcomes: 20 goes through everything, 21 skips the consultation, 22
    // stops at its document and 23 must stay as it is.
    emitida(20, "AUTORIZADO", "N");
    emitida(21, "AUTORIZADO", "S");   // printed before: no consultation, stays 'S'
    emitida(22, "AUTORIZADO", "N");   // its authorised XML cannot be made
    emitida(23, "AUTORIZADO", "N");   // not marked
    for (int n : {20, 21, 22})
        duplicataDe(n, QString("%1/1").arg(n), 999999.99, "10/04/2026");
    // A second duplicata for 21, to be answered No when 21 is handled last. With either 20 or 21
    // last, exactly one duplicata is then printed.
    duplicataDe(21, "21/2", 12.5, "10/05/2026");
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS) VALUES "
                 "('2', 1, 21, 'S')");   // another firm's note of the same number: untouched
    // Note 22 is left out, so its document path comes back empty.
    autorizados = {{chaveDe(20), procDoMes(20)}, {chaveDe(21), procDoMes(21)}};
    imprimeDuplicatas("S");
    // A different logo is put in the registry first, so the check at the end proves that printing
    // wrote the firm's EMP_LOGO over it.
    GravaRegistroNfe(registronfe::DanfeLogo, "C:\\OUTRO.JPG");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        for (int n : {20, 21, 22})
            marca(form, n);
        // The one handled last is the lowest of the marked rows.
        int baixa = 20;
        // Finds the marked note lowest in the grid, because the question about duplicatas concerns
        // the last one handled and the grid's order is not assumed.
        for (int n : {21, 22})
            if (linhaDoCodigo(form.gridtransmitidas, codigoDe(n)) > linhaDoCodigo(form.gridtransmitidas, codigoDe(baixa)))
                baixa = n;
        QList<int> ordem {20, 21, 22};
        // Sorts by grid row, the order in which the marked notes are expected to be processed.
        std::sort(ordem.begin(), ordem.end(), [&](int a, int b) {
            return linhaDoCodigo(form.gridtransmitidas, codigoDe(a)) < linhaDoCodigo(form.gridtransmitidas, codigoDe(b));
        });
        QList<Chamada> esperadas;
        // Note 20 takes four calls (consultation, document, mode 3 with no PDF path, mode 2 with
        // one), 21 takes three as it was printed before, and 22 only two because without a
        // document nothing can be printed: nine in all.
        for (int n : ordem) {
            if (n != 21)
                esperadas.append({"ConsultarChave", chaveDe(n), {}, 0});
            esperadas.append({"XmlAutorizado", chaveDe(n), {}, 0});
            if (n != 22) {
                esperadas.append({"ImprimirDanfe", procDoMes(n), "", 3});
                esperadas.append({"ImprimirDanfe", procDoMes(n), RAIZ_NFE + "\\nfe\\arquivos\\PDF\\" + codigoDe(n) + ".pdf", 2});
            }
        }
        if (baixa == 22) {
            // The duplicatas of the note left unprinted are offered all the same.
            pergunta(roteiro, "Deseja imprimir as duplicatas dessa nota ?", Button::No);
        } else {
            pergunta(roteiro, "Deseja imprimir as duplicatas dessa nota ?", Button::Yes);
            // This message comes before the printer dialog, so both have to be queued, in this
            // order.
            roteiro.expect(Icon::Critical, "Atenção", "Escolha a impressora", Button::Ok);
            escolheImpressora(roteiro, "EPSON");
            pergunta(roteiro, QString("Deseja imprimir a duplicata '%1/1' ?").arg(baixa), Button::Yes);
            if (baixa == 21)
                pergunta(roteiro, "Deseja imprimir a duplicata '21/2' ?", Button::No);
        }
        // The click returns only after the whole flow has run, so every dialog must already be
        // queued.
        form.cmdimprimirdanfe->click();
        EXPECT_EQ(chamadas, esperadas);
        EXPECT_EQ(impressaNaGrade(form, 20), "S");
        EXPECT_EQ(impressaNaGrade(form, 21), "S");
        EXPECT_EQ(impressaNaGrade(form, 22), "N");
        EXPECT_EQ(impressaNaGrade(form, 23), "N");
        // The printed notes open the actions that need their PDF; 22 unprinted keeps them shut.
        EXPECT_FALSE(form.CMDXML->isEnabled());
        roteiro.verifyDone();

        if (baixa != 22) {
            const QString brancos19(19, ' '), brancos14(14, ' ');
            const QList<testsupport::TextoImpresso::Texto> t = impresso.textos();
            // Ten texts are one duplicata's form; more would mean that the one refused was printed
            // too. When 22 is the last note the question was answered No, so this block is
            // skipped.
            ASSERT_EQ(t.size(), 10);
            QStringList linhas;
            for (const auto& x : t) {
                EXPECT_EQ(x.impressora, "EPSON");
                EXPECT_EQ(x.tamanho, 11.0);
                // Position and text are joined in one string, so a single list comparison checks
                // place, content and order.
                linhas << QString("%1,%2:%3").arg(x.x).arg(x.y).arg(x.texto);
            }
            const QString numero = QString("%1/1").arg(baixa);
            // In the second line the value fills a field of 11 (999.999,99 and one space), then
            // come 19 blanks, the number padded to 12, 14 blanks and the due date. The form is
            // printed by position, so a lost blank would shift what follows.
            EXPECT_EQ(linhas, QStringList({
                                  "7900,2000:02" + QString(13, ' ') + "Março    " + QString(22, ' ') + "26",
                                  "4600,2900:999.999,99 " + brancos19 + numero.leftJustified(12) + brancos14 + "10/04/2026",
                                  "5250,4450:MERCADO BOM LTDA",
                                  "4700,4800:AV CENTRAL 200",
                                  "4700,5150:SAO PAULO",
                                  "7200,5150:" + QString(13, ' ') + "13.010-000",
                                  "9200,5150:" + QString(20, ' ') + "sp",
                                  "5250,5800:11.444.777/0001-61",
                                  "9200,5800:        110.042.490.114",
                                  "5000,6300:### NOVECENTOS E NOVENTA E NOVE MIL E NOVECENTOS E NOVENTA E NOVE REAIS E "
                                  "NOVENTA E NOVE CENTAVOS ###",
                              }));
        }
    }));
    roteiro.verifyDone();
    EXPECT_EQ(situacao(20), "AUTORIZADO|S");
    EXPECT_EQ(coluna(20, "NFE_NOTA_IMPRESSA"), "S");
    EXPECT_EQ(coluna(21, "NFE_NOTA_IMPRESSA"), "S");
    EXPECT_EQ(coluna(22, "NFE_NOTA_IMPRESSA"), "N");
    EXPECT_EQ(coluna(23, "NFE_NOTA_IMPRESSA"), "N");
    // Firm 2 also has a note 21, and its column must stay empty: the update has to go by emitter
    // as well as by number.
    EXPECT_EQ(coluna(21, "NFE_NOTA_IMPRESSA", 2), "");
    EXPECT_EQ(LeRegistroNfe(registronfe::DanfeLogo), "C:\\LOGOS\\ESTRELA.JPG");
}

TEST_F(AcoesEmitidasNotaFisc, DuplicataDeClienteSemDocumentosNaImpressoraConfirmadaAntes)
{
    // CNPJ and CPF hold just the punctuation of their masks, which must count as no document: the
    // line at 5250,5800 is expected empty. With ISENTO as state registration, only the eight
    // leading blanks remain at 9200,5800.
    insere("CLIENTES", com(cenariogeracaonotafisc::clienteValido(),
                           {{"CLICOD", 11}, {"CLIRAZ", "JOSE"}, {"CLICNPJ", "  .   .   /    -  "}, {"CLICPF", "   .   .   -  "},
                            {"CLIIE", "ISENTO"}}));
    emitida(30, "AUTORIZADO", "S", {{"NFE_DESTINATARIO", "11"}});
    // Both values exceed their fields: 1.234.567,50 has 12 characters for 11 and the number has 22
    // for 12. The amount also passes what can be written in words, while the 999999.99 of the
    // first test still can.
    duplicataDe(30, "30-UMA-DUPLICATA-LONGA", 1234567.5, "01/06/2026");
    autorizados = {{chaveDe(30), procDoMes(30)}};
    imprimeDuplicatas("S");
    // A printer confirmed earlier stays when the dialog is closed without one.
    core::IMPRESSORA_ESCOLHIDA() = "EPSON";
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        marca(form, 30);
        pergunta(roteiro, "Deseja imprimir as duplicatas dessa nota ?", Button::Yes);
        roteiro.expect(Icon::Critical, "Atenção", "Escolha a impressora", Button::Ok);
        // The empty name rejects the dialog, yet printing goes on, on the EPSON set above.
        escolheImpressora(roteiro, "");
        pergunta(roteiro, "Deseja imprimir a duplicata '30-UMA-DUPLICATA-LONGA' ?", Button::Yes);
        form.cmdimprimirdanfe->click();
    }));
    roteiro.verifyDone();
    QStringList linhas;
    for (const auto& x : impresso.textos()) {
        EXPECT_EQ(x.impressora, "EPSON");
        // Keeps the three heights where this customer and duplicata change the form: value and
        // number, documents, and the amount in words.
        if (x.y == 2900 || x.y == 5800 || x.y == 6300)
            linhas << QString("%1,%2:%3").arg(x.x).arg(x.y).arg(x.texto);
    }
    // Longer than their fields, the value and the number print whole.
    EXPECT_EQ(linhas, QStringList({"4600,2900:1.234.567,50" + QString(19, ' ') + "30-UMA-DUPLICATA-LONGA" + QString(14, ' ')
                                       + "01/06/2026",
                                   "5250,5800:", "9200,5800:        ",
                                   "5000,6300:### NÚMERO FORA DOS PADRÕES VÁLIDOS ! ###"}));
}

TEST_F(AcoesEmitidasNotaFisc, ImpressaoQueFalhaDitaEMarcaMantidaSemDuplicatasDesligadas)
{
    emitida(20, "AUTORIZADO", "N");
    duplicataDe(20, "20/1", 10, "10/04/2026");
    autorizados = {{chaveDe(20), procDoMes(20)}};
    falhaImpressao = true;
    // Neither value brings the question about duplicatas, so the setting must be exactly a capital
    // S. The failed print is not the cause: in the first test an unprinted note is still followed
    // by the question.
    for (const QByteArray& chave : {QByteArray("N"), QByteArray("s")}) {
        imprimeDuplicatas(chave);
        // The fixture lives through both passes, so the calls of the first must be dropped before
        // the second is counted.
        chamadas.clear();
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(2);
            marca(form, 20);
            roteiro.expect(Icon::Critical, "Atenção",
                           "O DANFE da nota 001000000020 não foi impresso: Erro: nenhuma impressora instalada",
                           Button::Ok);
            form.cmdimprimirdanfe->click();
            EXPECT_EQ(impressaNaGrade(form, 20), "N");
        }));
        roteiro.verifyDone();
        // The print failed: no PDF asked for.
        EXPECT_EQ(chamadas.size(), 3) << chave.constData();
        EXPECT_EQ(coluna(20, "NFE_NOTA_IMPRESSA"), "N");
    }
    EXPECT_TRUE(impresso.textos().isEmpty());
}

// ---------------------------------------------------------------- export of a period

TEST_F(AcoesEmitidasNotaFisc, PeriodoSoComNotasDeOutraFirmaEOFimDoMesProposto)
{
    // Both notes fall inside the periods asked for but belong to firm 2, so nothing may be found.
    // Note 99, of the usual firm, is there just to open the export button.
    emitida(40, "AUTORIZADO", "S", {{"NFE_EMITENTE", "2"}, {"NFE_DTEMISS", "2019-02-20 10:00:00"}});
    emitida(41, "AUTORIZADO", "S", {{"NFE_EMITENTE", "2"}, {"NFE_DTEMISS", "2020-02-20 10:00:00"}});
    emitida(99, "AUTORIZADO", "S");
    struct Caso {
        const char *inicio, *fim;
    };
    // The proposed end is the last day of the initial date's month: 15/02/2019 gives 28/02/2019,
    // and 10/02/2020 gives 29/02/2020 in a leap year.
    for (const Caso& c : {Caso {"15022019", "28/02/2019"}, Caso {"10022020", "29/02/2020"}}) {
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(2);
            abreExportacao(form);
            periodo(roteiro, c.inicio, c.fim);
            roteiro.expect(Icon::Information, "Atenção", "Nenhuma nota para exportar desse periodo", Button::Ok);
            form.CMDXML->click();
        }));
        roteiro.verifyDone();
    }
    EXPECT_TRUE(arquivosEm("C:\\XML").isEmpty());
}

TEST_F(AcoesEmitidasNotaFisc, PeriodoCopiaOsArquivosFazOPdfQueFaltaEListaAsNotasSemXml)
{
    const Colunas fev {{"NFE_DTEMISS", "2026-02-10 10:00:00"}};
    emitida(40, "AUTORIZADO", "S", fev);
    emitida(41, "AUTORIZADO", "S", fev);
    emitida(42, "AUTORIZADO", "S", fev);
    // Joined to the procNFe folder, this key would climb out of it towards the SEGREDO-procNFe.xml
    // placed at C:\. The note must be listed as having no XML and that file must not appear in the
    // export.
    emitida(43, "AUTORIZADO", "S", com(fev, {{"NFE_CHAVEACESSO", "NFe..\\..\\..\\..\\SEGREDO"}}));
    emitida(44, "AUTORIZADO", "S", com(fev, {{"NFE_CHAVEACESSO", ""}}));
    emitida(45, "CANCELADO", "S", fev);
    // One day after the period. Its XML exists, so it would turn up in the folder if the final
    // date were taken too widely.
    emitida(46, "AUTORIZADO", "S", {{"NFE_DTEMISS", "2026-03-01 10:00:00"}});
    emitida(99, "AUTORIZADO", "S");
    // Note 40 has both a flat document and one in the month folder, with different contents; the
    // flat one is expected in the export. As its PDF exists too, the control is not called for it.
    arquivo(procPlano(40), "<nfeProc>40 plano</nfeProc>");
    arquivo(procDoMes(40, "202602"), "<nfeProc>40 do mes</nfeProc>");
    arquivo(pdfDe(40), "%PDF 40");
    arquivo(procDoMes(41, "202602"), "<nfeProc>41</nfeProc>");
    arquivo(procDoMes(46), "<nfeProc>46</nfeProc>");
    arquivo("C:\\SEGREDO-procNFe.xml", "segredo");
    // An earlier export of the same period, and a link in it to a folder outside.
    const QString pasta = "C:\\XML\\XML de 01022026 a 28022026";
    // A leftover that must be gone afterwards: it is absent from the expected folder.
    arquivo(pasta + "\\antigo.xml", "antigo");
    arquivo("C:\\FORA\\guardado.txt", "guardado");
    // Clearing the old export must not pass through the links: guardado.txt outside has to
    // survive, and the linked file is still in the folder at the end.
    ASSERT_TRUE(QFile::link(platform::caminho("C:\\FORA"), platform::caminho(pasta + "\\ligacao")));
    ASSERT_TRUE(QFile::link(platform::caminho("C:\\FORA\\guardado.txt"), platform::caminho(pasta + "\\arquivo-ligado")));
    // For 41 the control names the month folder's document, which exists. For 42 it names the flat
    // path, where no file was placed.
    autorizados = {{chaveDe(41), procDoMes(41, "202602")}, {chaveDe(42), procPlano(42)}};
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        abreExportacao(form);
        periodo(roteiro, "01022026", "28/02/2026");
        // Six notes are dated in February and five are counted. 40 and 41 are copied, 42 and 43
        // are listed as missing, and 44 and 45 appear in neither place.
        pergunta(roteiro, "Notas encontradas: 5\nDeseja exportar os XML(S) da(s) nota(s) ?", Button::Yes);
        roteiro.expect(Icon::Critical, "Atenção", XML_NAO_ENCONTRADA, Button::Ok);
        roteiro.expect(Icon::Information, "Atenção", "Notas que não tiveram o XML localizado: (42,43)", Button::Ok);
        form.CMDXML->click();
        // The window is disabled while the PDF is made, so it must be usable again, with the wait
        // frame hidden, once the export ends.
        EXPECT_TRUE(form.isEnabled());
        EXPECT_FALSE(form.findChild<QGroupBox*>("FRAMEAGUARDE")->isVisibleTo(&form));
    }));
    roteiro.verifyDone();
    // 41's PDF written from its authorised document, then copied; 42's document is not the month folder's.
    EXPECT_EQ(chamadas, QList<Chamada>({{"XmlAutorizado", chaveDe(41), {}, 0},
                                        {"ImprimirDanfe", procDoMes(41, "202602"), pdfDe(41), 2},
                                        {"XmlAutorizado", chaveDe(42), {}, 0}}));
    // One entry, as 41 alone needed a PDF, made with the window disabled behind its wait frame.
    EXPECT_EQ(aguardando, QList<bool>({true}));
    EXPECT_EQ(arquivosEm(pasta), (QMap<QString, QByteArray>({{chaveDe(40) + "-procNFe.xml", "<nfeProc>40 plano</nfeProc>"},
                                                             {codigoDe(40) + ".pdf", "%PDF 40"},
                                                             {chaveDe(41) + "-procNFe.xml", "<nfeProc>41</nfeProc>"},
                                                             {codigoDe(41) + ".pdf", "%PDF DANFE 001000000041.pdf"},
                                                             {"arquivo-ligado", "guardado"}})));
    EXPECT_EQ(conteudo("C:\\FORA\\guardado.txt"), "guardado");
    EXPECT_EQ(conteudo("C:\\SEGREDO-procNFe.xml"), "segredo");
}

TEST_F(AcoesEmitidasNotaFisc, DataInvalidaDitaDuasVezesESemRaizNadaEscritoForaDaPasta)
{
    emitida(40, "AUTORIZADO", "S");
    {
        // The inner block ends the first script before the second one is created.
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            aba(2);
            abreExportacao(form, 40);
            pergunta(roteiro, "Deseja gerar os xml de um periodo ?", Button::Yes);
            // 31/02/2019 does not exist, so each attempt brings two messages: the error and then
            // the question. Yes asks for the initial date again and No cancels the whole export.
            for (Button resposta : {Button::Yes, Button::No}) {
                data(roteiro, "Digite a data inicial", "01/03/2026", "31022019");
                roteiro.expect(Icon::Critical, platform::programTitle(), "Data Digitada inválida !", Button::Ok);
                roteiro.expect(Icon::Question, "Atenção", "Data invalida, deseja verificar ?", resposta, Button::Yes);
            }
            roteiro.expect(Icon::Critical, "Atenção", "Processo cancelado.", Button::Ok);
            form.CMDXML->click();
        }));
        roteiro.verifyDone();
    }
    // A root that does not exist: the real control finds no authorised document.
    nfe_legacy::transmission::InstalaControleAcoesNotaFisc({});
    GravaRegistroNfe(registronfe::PathPrincipal, "C:\\NAO-EXISTE");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        abreExportacao(form, 40);
        // The null initial date accepts the offered 01/03/2026, which gives the folder name
        // checked below.
        periodo(roteiro, QString(), "31/03/2026");
        pergunta(roteiro, "Notas encontradas: 1\nDeseja exportar os XML(S) da(s) nota(s) ?", Button::Yes);
        roteiro.expect(Icon::Critical, "Atenção", XML_NAO_ENCONTRADA, Button::Ok);
        roteiro.expect(Icon::Information, "Atenção", "Notas que não tiveram o XML localizado: (40)", Button::Ok);
        form.CMDXML->click();
    }));
    roteiro.verifyDone();
    // The export may not create the missing root. Its own destination folder is created even
    // though nothing is copied, and arquivosEm then finds it empty.
    EXPECT_FALSE(QFileInfo::exists(platform::caminho("C:\\NAO-EXISTE")));
    EXPECT_TRUE(QFileInfo(platform::caminho("C:\\XML\\XML de 01032026 a 31032026")).isDir());
    EXPECT_TRUE(arquivosEm("C:\\XML").isEmpty());
}

// ---------------------------------------------------------------- export of the marked notes

TEST_F(AcoesEmitidasNotaFisc, MarcadasCadaUmaEmSuaPastaComAsPerguntasDaCopia)
{
    // Note 50 is cancelled with a flat XML and no PDF, 51 has its XML in the month folder and no
    // PDF, 52 has both files, and 53 has none, though the control would name a path for it.
    emitida(50, "CANCELADO", "S");
    emitida(51, "AUTORIZADO", "S");
    emitida(52, "AUTORIZADO", "S");
    emitida(53, "AUTORIZADO", "S");
    arquivo(procPlano(50), "<nfeProc>50</nfeProc>");
    arquivo(procDoMes(51), "<nfeProc>51</nfeProc>");
    arquivo(procPlano(52), "<nfeProc>52</nfeProc>");
    arquivo(pdfDe(52), "%PDF 52");
    autorizados = {{chaveDe(51), procDoMes(51)}, {chaveDe(53), procDoMes(53)}};
    const auto copia = [](int n) {
        return QString("Deseja copiar o XML da nota %1 para a pasta c:\\XML ?").arg(codigoDe(n));
    };
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(2);
        // The cancelled note: its own folder; its missing PDF is not written. The
        // marks keep the button shut for a cancelled note, so the test opens it.
        marca(form, 50);
        EXPECT_FALSE(form.CMDXML->isEnabled());
        form.CMDXML->setEnabled(true);
        pergunta(roteiro, "Deseja gerar os xml de um periodo ?", Button::No);
        pergunta(roteiro, copia(50), Button::Yes);
        roteiro.expect(Icon::Information, "Atenção", SUCESSO, Button::Ok);
        form.CMDXML->click();
        // Checked after each stage, so a dialog that failed to appear is reported there and not
        // mixed with those queued for the next.
        roteiro.verifyDone();
        // Drops the marks, so that the next stage asks only about the notes it marks itself.
        w<QPushButton>("CMDSELECAO")->click();

        // No to every note still ends with success.
        marca(form, 51);
        marca(form, 52);
        // The questions follow the grid's rows, so the order of 51 and 52 is read from it.
        const bool cinquentaEUmPrimeiro = linhaDoCodigo(form.gridtransmitidas, codigoDe(51))
                                        < linhaDoCodigo(form.gridtransmitidas, codigoDe(52));
        pergunta(roteiro, "Deseja gerar os xml de um periodo ?", Button::No);
        pergunta(roteiro, copia(cinquentaEUmPrimeiro ? 51 : 52), Button::No);
        pergunta(roteiro, copia(cinquentaEUmPrimeiro ? 52 : 51), Button::No);
        roteiro.expect(Icon::Information, "Atenção", SUCESSO, Button::Ok);
        form.CMDXML->click();
        roteiro.verifyDone();
        // Nothing was asked of the control so far: the cancelled note's PDF is not made and
        // refused notes are not looked up.
        EXPECT_TRUE(chamadas.isEmpty());
        w<QPushButton>("CMDSELECAO")->click();

        // The authorised note: the month XML and the PDF made for it.
        marca(form, 51);
        pergunta(roteiro, "Deseja gerar os xml de um periodo ?", Button::No);
        pergunta(roteiro, copia(51), Button::Yes);
        roteiro.expect(Icon::Information, "Atenção", SUCESSO, Button::Ok);
        form.CMDXML->click();
        roteiro.verifyDone();

        // Again: the copy's replace question cancelled interrupts it, and Yes stops the walk.
        pergunta(roteiro, "Deseja gerar os xml de um periodo ?", Button::No);
        pergunta(roteiro, copia(51), Button::Yes);
        // Note 51 is still marked and its XML was copied a moment ago, so this second copy finds
        // the file in place. No success message is queued after the stop.
        roteiro.expect(Icon::Question, "Confirmar substituição de arquivo",
                       testsupport::contendo(chaveDe(51) + "-procNFe.xml já existe.\nDeseja substituí-lo?"),
                       Button::Cancel, Button::Yes);
        pergunta(roteiro, "Deseja parar o processo de copia ?", Button::Yes);
        form.CMDXML->click();
        roteiro.verifyDone();
        // The interruption flag must be down again, or it would still be set for the next copy.
        EXPECT_FALSE(core::COPIA_INTERROMPIDA());
        w<QPushButton>("CMDSELECAO")->click();

        // A note without its XML ends the walk.
        marca(form, 53);
        pergunta(roteiro, "Deseja gerar os xml de um periodo ?", Button::No);
        pergunta(roteiro, copia(53), Button::Yes);
        roteiro.expect(Icon::Critical, "Atenção", "XML não encontrado na pasta", Button::Ok);
        // The success message still follows the missing XML, so it does not show that anything was
        // copied.
        roteiro.expect(Icon::Information, "Atenção", SUCESSO, Button::Ok);
        form.CMDXML->click();
    }));
    roteiro.verifyDone();
    // One pair of calls for the whole test: the repeated export of 51 asked for nothing more, and
    // 53 was not asked for because its XML was not found.
    EXPECT_EQ(chamadas, QList<Chamada>({{"XmlAutorizado", chaveDe(51), {}, 0},
                                        {"ImprimirDanfe", procDoMes(51), pdfDe(51), 2}}));
    // The cancelled note's folder carries the suffix CANCELADA and holds no PDF. The refused 52
    // and the missing 53 leave no file at all.
    EXPECT_EQ(arquivosEm("C:\\XML"),
              (QMap<QString, QByteArray>({{"XML da nota 001000000050 CANCELADA/" + chaveDe(50) + "-procNFe.xml",
                                           "<nfeProc>50</nfeProc>"},
                                          {"XML da nota 001000000051/" + chaveDe(51) + "-procNFe.xml",
                                           "<nfeProc>51</nfeProc>"},
                                          {"XML da nota 001000000051/001000000051.pdf", "%PDF DANFE 001000000051.pdf"}})));
}

} // namespace
