// The call's product lines and attachments, the call card from the history,
// and the call printout.
#include "cenariochamados.h"

#include "helpdesk/anexos.h"
#include "helpdesk/frmmsgbox.h"

#include "core/erros.h"

#include "core/configini.h"
#include "platform/lancador.h"
#include "support/documentosgerados.h"
#include "support/lancadorgravado.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

using cenario::Chamado;
using cenario::cx;
using cenario::empresa;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Drives the call form through its widgets. A test queues the dialogs it expects in a
// ScriptedInteraction, causes them with a key, a click or a drop, and ends the step with
// verifyDone(), so that a dialog which did not appear is noticed before the grid and the fields
// are compared.
struct ProdutosChamado : cenario::Chamados {
    void enter(const char* onde) { QTest::keyClick(w(onde), Qt::Key_Return); }
    core::Grade* produtos() { return w<core::Grade>("GRIDPRODUTOS"); }
    // The double click on an attachment entry, by its row.
    void duploCliqueNoAnexo(int linha)
    {
        QListWidgetItem* item = anexos()->item(linha);
        ASSERT_NE(item, nullptr);
        // The rectangle of an item is in the coordinates of the list's viewport, and the viewport
        // is also the widget that receives the mouse, so the events are sent there and not to the
        // list.
        const QPoint ponto = anexos()->visualItemRect(item).center();
        QTest::mouseClick(anexos()->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(anexos()->viewport(), Qt::LeftButton, {}, ponto);
    }
    // The two-button question of a stored attachment, answered with a button (0: closed).
    static void acaoDoAnexo(ScriptedInteraction& r, int botao)
    {
        // Queues the answer to a dialog that opens later, so botao is captured by value. 1 presses
        // ABRIR and 2 presses REMOVER; 0 returns Rejected without pressing either, as when the
        // window is closed.
        r.expectModal("FrmPergunta", [botao](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text(), "AÇÃO: ");
            EXPECT_EQ(d->findChild<QPushButton*>("cmd1")->text(), "ABRIR");
            EXPECT_EQ(d->findChild<QPushButton*>("cmd2")->text(), "REMOVER");
            if (botao == 0)
                return int(QDialog::Rejected);
            d->findChild<QPushButton*>(QString("cmd%1").arg(botao))->click();
            return d->result();
        });
    }
    QStringList itensGravados(const QString& empresa, const QString& chamado)
    {
        // ABS orders the items by number; compared as text, 10 would come before 2.
        return cenario::linhas(QString("SELECT ACH_ITEM FROM ARQUIVOS_CHAMADO WHERE ACH_EMP = '%1' AND ACH_CODIGO = '%2' "
                                       "ORDER BY ABS(ACH_ITEM)")
                                   .arg(empresa, chamado));
    }
};

// ---- Product lines -------------------------------------------------------------------

TEST_F(ProdutosChamado, F3PropoeOTotalEOValorSaiDoTotal)
{
    empresa({1});
    cenario::produto("P1", "CABO DE REDE", "10", "FORN A");
    cenario::produto("P2", "CONECTOR", "4");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);

    struct Caso {
        const char* produto;
        const char* nome;
        const char* qtd;
        const char* proposta;
        const char* total;
        QString confirmacao, linha, soma;
    };
    // The lines pile up in one grid, so the cases depend on their order: items run from 01 to 03
    // and the sum goes 20,00, 45,00, 55,00. The proposed total is quantity times price, 2 x 10.
    // Another total typed in wins, and the unit value is worked back from it: 25 / 2 is 12,50, and
    // 10 / 3 shows as 3,33 while the total stays 10,00.
    const Caso casos[] = {
        {"P1", "CABO DE REDE", "2", "20,00", "20,00", "Você confirma a seleção de 2 CABO DE REDE no valor de 20,00 ?",
         "01|P1|CABO DE REDE|10,00|2|20,00|FORN A", "20,00"},
        {"P1", "CABO DE REDE", "2", "20,00", "25", "Você confirma a seleção de 2 CABO DE REDE no valor de 25,00 ?",
         "02|P1|CABO DE REDE|12,50|2|25,00|FORN A", "45,00"},
        {"P2", "CONECTOR", "3", "12,00", "10", "Você confirma a seleção de 3 CONECTOR no valor de 10,00 ?",
         "03|P2|CONECTOR|3,33|3|10,00|", "55,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha.toStdString());
        escolheProduto(roteiro, c.produto);
        // The answers must be queued in the order the form asks: quantity, description, total,
        // confirmation, another item. The second argument of expectInput is the answer, the third
        // the text the box must already propose: first 1, then the product's name, then the
        // calculated total.
        roteiro.expectInput("Digite a quantidade do produto selecionado", QString(c.qtd), QString("1"));
        roteiro.expectInput("Digite a descricao do produto selecionado", QString(c.nome), QString(c.nome));
        roteiro.expectInput("Digite o valor total do(s) produto(s) selecionado(s)", QString(c.total), QString(c.proposta));
        roteiro.expect(Icon::Question, "Atenção", c.confirmacao, Button::Yes, Button::No);
        // No ends the picking after one product, and the focus then moves on to CMDSALVAR.
        roteiro.expect(Icon::Critical, "Atenção", "Deseja adicionar mais algum item ?", Button::No, Button::No);
        tecla(Qt::Key_F3);
        roteiro.verifyDone();
        EXPECT_EQ(cenario::linhasDaGrade(produtos()).last(), c.linha);
        EXPECT_EQ(rotulo("lbltotal"), c.soma);
        EXPECT_EQ(QApplication::focusWidget(), w("CMDSALVAR"));
    }
}

TEST_F(ProdutosChamado, RespostasRecusadasPerguntamDeNovoOuCancelam)
{
    empresa({1});
    cenario::produto("P1", "CABO DE REDE", "10");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    const QString verificaQtd = "Quantidade não digitada ou invalida, deseja verificar ?";
    // A quantity of letters, then zero (it divides the total), then No: cancelled.
    escolheProduto(roteiro, "P1");
    // Yes to the check question asks for the same value again, while No gives up the whole
    // product. So the letters are followed by a second quantity box, the zero by the cancelled
    // message, and nothing reaches the grid.
    roteiro.expectInput("Digite a quantidade do produto selecionado", QString("DOIS"));
    roteiro.expect(Icon::Question, "Atenção", verificaQtd, Button::Yes, Button::No);
    roteiro.expectInput("Digite a quantidade do produto selecionado", QString("0"));
    roteiro.expect(Icon::Question, "Atenção", verificaQtd, Button::No, Button::No);
    roteiro.expect(Icon::Critical, "Atenção", "Seleção de produto cancelada", Button::Ok);
    tecla(Qt::Key_F3);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhasDaGrade(produtos()), QStringList {});

    // A cancelled description box, corrected; a total cancelled.
    escolheProduto(roteiro, "P1");
    roteiro.expectInput("Digite a quantidade do produto selecionado", QString("1"));
    // std::nullopt stands for a cancelled box, unlike the empty string given for the total below;
    // either one leads to the matching check question.
    roteiro.expectInput("Digite a descricao do produto selecionado", std::nullopt);
    roteiro.expect(Icon::Question, "Atenção", "Descricao não digitada ou invalida, deseja verificar ?", Button::Yes,
                   Button::No);
    roteiro.expectInput("Digite a descricao do produto selecionado", QString("CABO \"CAT6\" O'BRIEN"));
    roteiro.expectInput("Digite o valor total do(s) produto(s) selecionado(s)", QString(""));
    roteiro.expect(Icon::Question, "Atenção", "Total do(s) produto(s) não digitado ou invalido, deseja verificar ?",
                   Button::No, Button::No);
    roteiro.expect(Icon::Critical, "Atenção", "Seleção de produto cancelada", Button::Ok);
    tecla(Qt::Key_F3);
    roteiro.verifyDone();

    // Not confirming adds nothing; confirming adds the line as typed; a search
    // left without a choice asks nothing.
    escolheProduto(roteiro, "P1");
    roteiro.expectInput("Digite a quantidade do produto selecionado", QString("1"));
    roteiro.expectInput("Digite a descricao do produto selecionado", QString("CABO"));
    roteiro.expectInput("Digite o valor total do(s) produto(s) selecionado(s)", QString("10"), QString("10,00"));
    roteiro.expect(Icon::Question, "Atenção", "Você confirma a seleção de 1 CABO no valor de 10,00 ?", Button::No,
                   Button::No);
    tecla(Qt::Key_F3);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhasDaGrade(produtos()), QStringList {});
    // Double quotes and an apostrophe have to reach the confirmation and the grid exactly as
    // typed. adiciona() queues the answers, and the F3 that follows sets off the questions.
    adiciona(roteiro, "P1", "1", "CABO \"CAT6\" O'BRIEN", "10",
             "Você confirma a seleção de 1 CABO \"CAT6\" O'BRIEN no valor de 10,00 ?");
    tecla(Qt::Key_F3);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhasDaGrade(produtos()), QStringList {"01|P1|CABO \"CAT6\" O'BRIEN|10,00|1|10,00|"});
    escolheProduto(roteiro, "");
    tecla(Qt::Key_F3);
    roteiro.verifyDone();
}

TEST_F(ProdutosChamado, DuploCliqueAlteraPorColunaERemoveMantendoOsItens)
{
    empresa({1});
    cenario::produto("P1", "CABO DE REDE", "10");
    cenario::produto("P2", "CONECTOR", "4");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    adiciona(roteiro, "P1", "2", "CABO DE REDE", "20,00", "Você confirma a seleção de 2 CABO DE REDE no valor de 20,00 ?");
    tecla(Qt::Key_F3);
    adiciona(roteiro, "P2", "1", "CONECTOR", "4,00", "Você confirma a seleção de 1 CONECTOR no valor de 4,00 ?");
    tecla(Qt::Key_F3);
    roteiro.verifyDone();
    core::Grade* g = produtos();

    struct Caso {
        int coluna;
        QString pergunta;
        const char* prompt;
        QString resposta;
        QString linha;
        QString soma;
    };
    // Each case starts from the line the one before it left. Unit value and quantity recalculate
    // the total, 7,50 x 2 = 15,00 and then 7,50 x 4 = 30,00; a new total recalculates the unit
    // value instead, 10 / 4 = 2,50, and leaves the quantity. The description changes no figure.
    // The sum includes the 4,00 of the second line, hence 19,00, 34,00 and 14,00.
    const Caso casos[] = {
        {3, "Deseja alterar o valor unitario do item selecionado ?", "Digite o valor unitario do item selecionado", "7,5",
         "01|P1|CABO DE REDE|7,50|2|15,00|", "19,00"},
        {4, "Deseja alterar a quantidade do item selecionado ?", "Digite a quantidade do item selecionado", "4",
         "01|P1|CABO DE REDE|7,50|4|30,00|", "34,00"},
        {5, "Deseja alterar o total do item selecionado ?", "Digite o total do item selecionado", "10",
         "01|P1|CABO DE REDE|2,50|4|10,00|", "14,00"},
        {2, "Deseja alterar a descrição do item selecionado ?", "Digite a descrição do item selecionado", "CABO AZUL",
         "01|P1|CABO AZUL|2,50|4|10,00|", "14,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha.toStdString());
        roteiro.expect(Icon::Question, "Atenção", c.pergunta, Button::Yes, Button::No);
        // The box proposes what the cell holds at that moment, so the text is read from the grid
        // before the double click changes it.
        roteiro.expectInput(c.prompt, c.resposta, g->TextMatrix(1, c.coluna));
        testsupport::duploClique(*g, 1, c.coluna);
        roteiro.verifyDone();
        EXPECT_EQ(cenario::linhasDaGrade(g).first(), c.linha);
        EXPECT_EQ(rotulo("lbltotal"), c.soma);
    }
    // An answer that is no number, corrected or given up: the line stays.
    roteiro.expect(Icon::Question, "Atenção", "Deseja alterar o valor unitario do item selecionado ?", Button::Yes, Button::No);
    // 1e3 is a number in floating-point notation, yet it is refused just as letters are; after No
    // the old value stays.
    roteiro.expectInput("Digite o valor unitario do item selecionado", QString("1e3"));
    roteiro.expect(Icon::Question, "Atenção", "Total não digitada ou invalido, deseja verificar ?", Button::No, Button::No);
    testsupport::duploClique(*g, 1, 3);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhasDaGrade(g).first(), "01|P1|CABO AZUL|2,50|4|10,00|");

    // No to the column's question, or another column: the removal question.
    roteiro.expect(Icon::Question, "Atenção", "Deseja alterar o total do item selecionado ?", Button::No, Button::No);
    roteiro.expect(Icon::Question, "Atenção", "Deseja remover o produto selecionado ?", Button::No, Button::No);
    testsupport::duploClique(*g, 1, 5);
    roteiro.expect(Icon::Question, "Atenção", "Deseja remover o produto selecionado ?", Button::Yes, Button::No);
    // Column 0 has no question of its own, so the removal is asked at once. The line that remains
    // keeps its item number 02 instead of moving up to 01.
    testsupport::duploClique(*g, 1, 0);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhasDaGrade(g), QStringList {"02|P2|CONECTOR|4,00|1|4,00|"});
    EXPECT_EQ(rotulo("lbltotal"), "4,00");
    adiciona(roteiro, "P1", "1", "CABO DE REDE", "10", "Você confirma a seleção de 1 CABO DE REDE no valor de 10,00 ?");
    tecla(Qt::Key_F3);
    roteiro.verifyDone();
    EXPECT_EQ(cenario::linhasDaGrade(g),
              (QStringList {"02|P2|CONECTOR|4,00|1|4,00|", "02|P1|CABO DE REDE|10,00|1|10,00|"}));
}

// ---- Attachments ---------------------------------------------------------------------

TEST_F(ProdutosChamado, SoltarArquivosEPastasComAsRecusasDeTamanho)
{
    empresa({1});
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    const QString pdf = arquivo("laudo.pdf", "%PDF-1.4 conteudo");
    const QString vazio = arquivo("vazio.txt", "");
    const QString grande = amb.raiz() + "/grande.bin";
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing any content, which is enough for a check on size: 40 MB
        // is well over the 16 MB limit. The inner block closes the file before it is dropped on
        // the form.
        ASSERT_TRUE(f.resize(40LL * 1024 * 1024));
    }
    QDir(amb.raiz()).mkdir("fotos");
    roteiro.expect(Icon::Critical, "Atenção",
                   "O arquivo " + vazio + " está vazio e não pode ser anexado ao chamado.", Button::Ok);
    roteiro.expect(Icon::Critical, "Atenção",
                   "O arquivo " + grande + " tem mais de 16 MB e não pode ser anexado ao chamado.", Button::Ok);
    // One drop carries four things. The empty and the oversized file are refused in the order
    // dropped, each with its message, and a refusal does not stop the rest: the folder that comes
    // after them still gets its entry.
    solta({pdf, vazio, grande, amb.raiz() + "/fotos"});
    roteiro.verifyDone();
    EXPECT_EQ(entradas(), (QStringList {"Arquivo..: " + QDir::toNativeSeparators(pdf),
                                        "Diretorio: " + QDir::toNativeSeparators(amb.raiz() + "/fotos")}));
    // Entries not stored yet go at a double click.
    duploCliqueNoAnexo(1);
    EXPECT_EQ(entradas(), QStringList {"Arquivo..: " + QDir::toNativeSeparators(pdf)});
    // Every key in the list is consumed; Enter goes to "Salvar".
    anexos()->setFocus();
    QTest::keyClick(anexos(), Qt::Key_Delete);
    QTest::keyClick(anexos(), Qt::Key_Return);
    EXPECT_EQ(entradas().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w("CMDSALVAR"));
}

TEST_F(ProdutosChamado, GuardarNumeraPorChamadoDaEmpresaERecusaArquivoIlegivel)
{
    const QString a = arquivo("a.txt", "primeiro");
    // The length is given because the content holds a zero byte, at which a plain C string would
    // end. The stored bytes are compared in full further down.
    const QString b = arquivo("b.png", QByteArray("\x89PNG\0\x01\x02", 7));
    helpdesk::GravaAnexosChamado("1", 5, {"Arquivo..: " + a}, {});
    // The list describes everything the call should hold, not just what is new. An entry with a
    // number stands for a row already stored and keeps it; one with dots names a file to be read
    // and added. Leaving the first entry out would delete item 1.
    helpdesk::GravaAnexosChamado("1", 5, {"Arquivo(01): A.TXT", "Arquivo..: " + b}, {});
    helpdesk::GravaAnexosChamado("2", 5, {"Arquivo..: " + b}, {});
    EXPECT_EQ(itensGravados("1", "5"), (QStringList {"1", "2"}));
    // Numbering starts at 1 again for the other firm, although the call code is the same.
    EXPECT_EQ(itensGravados("2", "5"), QStringList {"1"});
    EXPECT_EQ(cenario::valor("SELECT ACH_TIPO FROM ARQUIVOS_CHAMADO WHERE ACH_EMP = '1' AND ACH_ITEM = '2'"),
              "ARQUIVO: png");
    const QString info = cenario::valor("SELECT ACH_INFO FROM ARQUIVOS_CHAMADO WHERE ACH_EMP = '1' AND ACH_ITEM = '2'");
    EXPECT_EQ(info, ("TERMINAL: " + core::NomeComputador() + " ANEXOU O ARQUIVO: " + b).toUpper());
    const core::Registros bytes =
        cx().consulta("SELECT ACH_DADOS FROM ARQUIVOS_CHAMADO WHERE ACH_EMP = '2' AND ACH_CODIGO = '5'");
    ASSERT_FALSE(bytes.eof());
    EXPECT_EQ(bytes.campo(0).toByteArray(), QByteArray("\x89PNG\0\x01\x02", 7));

    // A file gone before the save: the save's transaction writes nothing.
    const QString c = arquivo("c.txt", "terceiro");
    QFile::remove(b);
    // The readable file comes first and the missing one second. The exception leaves the block
    // before commit(), so the transaction is destroyed uncommitted, and the check after it finds
    // no row at all, not even one for c.txt.
    EXPECT_THROW(
        {
            core::Transacao t(cx());
            helpdesk::GravaAnexosChamado("1", 6, {"Arquivo..: " + c, "Arquivo..: " + b}, {});
            t.commit();
        },
        core::ErroArquivo);
    EXPECT_EQ(itensGravados("1", "6"), QStringList {});
    // An emptied list deletes the call's files, of that firm only.
    helpdesk::GravaAnexosChamado("1", 5, {}, {});
    EXPECT_EQ(itensGravados("1", "5"), QStringList {});
    EXPECT_EQ(itensGravados("2", "5"), QStringList {"1"});
}

TEST_F(ProdutosChamado, AbrirGravaNaPastaPrivadaERemoverApagaNaProximaGravacao)
{
    empresa({1});
    cenario::cliente(1, "UM");
    cenario::chamado({.codigo = 5, .cliente = 1});
    QByteArray conteudo("%PDF-1.7\n");
    // Runs through every byte value, zero included, so storing or reading the file as text would
    // change it and fail the comparison.
    for (int i = 0; i < 5000; ++i)
        conteudo.append(char(i % 256));
    const QString pdf = arquivo("manual.pdf", conteudo);
    helpdesk::GravaAnexosChamado("1", 5, {"Arquivo..: " + pdf}, {});
    // Written straight to the table to get a stored path that climbs out of its folder. The list
    // shows the part of ACH_INFO that follows ARQUIVO:, and the name used for opening the file is
    // the last part of that path.
    cx().executa("INSERT INTO ARQUIVOS_CHAMADO (ACH_EMP, ACH_CODIGO, ACH_ITEM, ACH_INFO, ACH_TIPO, ACH_DADOS) "
                 "VALUES ('1', '5', '2', ?, 'ARQUIVO: EXE', 'MZ')",
                 {"TERMINAL: X ANEXOU O ARQUIVO: C:\\A\\../../X.EXE"});
    // Must be in place before an attachment is opened, because it collects the requests to start
    // programs that are checked through pedidos.
    testsupport::LancadorGravado lancador;
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    digita("TXTCODIGO", "5");
    enter("TXTCODIGO");
    roteiro.verifyDone();
    ASSERT_EQ(entradas(), (QStringList {"Arquivo(01): " + pdf.toUpper(), "Arquivo(02): C:\\A\\../../X.EXE"}));

    const QString pasta = QDir::toNativeSeparators(helpdesk::PastaAnexosDaExecucao());
    // The stored path is in capitals and complete; its last part alone becomes the file name in
    // the run's folder, so manual.pdf is opened as MANUAL.PDF.
    const QString aberto = QDir::toNativeSeparators(QDir(helpdesk::PastaAnexosDaExecucao()).filePath("MANUAL.PDF"));
    acaoDoAnexo(roteiro, 1);
    roteiro.expect(Icon::Information, "Atenção", "Arquivo gerado em :\n" + aberto, Button::Ok);
    duploCliqueNoAnexo(0);
    roteiro.verifyDone();
    QFile lido(aberto);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), conteudo);
    EXPECT_EQ(QFileInfo(aberto).absolutePath(), QFileInfo(helpdesk::PastaAnexosDaExecucao()).absoluteFilePath());
    // Keeps just the read and write rights of group and others and requires that none is set, so
    // the folder with the opened attachments is private to its owner.
    EXPECT_EQ(QFile::permissions(helpdesk::PastaAnexosDaExecucao())
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions {});
    // One opening makes two requests: first the file, then the folder it was written to.
    ASSERT_EQ(lancador.pedidos.size(), 2);
    EXPECT_EQ(lancador.pedidos[0].programa, platform::programaAbrirArquivo());
    EXPECT_EQ(lancador.pedidos[0].argumentos, QStringList {aberto});
    EXPECT_EQ(lancador.pedidos[1].argumentos, QStringList {pasta});

    // A stored path that climbs out of its folder opens by its base name inside it.
    const QString exe = QDir::toNativeSeparators(QDir(helpdesk::PastaAnexosDaExecucao()).filePath("X.EXE"));
    acaoDoAnexo(roteiro, 1);
    roteiro.expect(Icon::Information, "Atenção", "Arquivo gerado em :\n" + exe, Button::Ok);
    duploCliqueNoAnexo(1);
    roteiro.verifyDone();
    EXPECT_TRUE(QFile::exists(exe));

    // A row gone meanwhile; closing the question does nothing.
    cx().executa("DELETE FROM ARQUIVOS_CHAMADO WHERE ACH_ITEM = '2'");
    // The list still shows the entry although its row is gone, since the row is looked up when
    // ABRIR is chosen. The message does not take the entry off either, so two remain.
    acaoDoAnexo(roteiro, 1);
    roteiro.expect(Icon::Critical, "Atenção", "Arquivo não localizado.", Button::Ok);
    duploCliqueNoAnexo(1);
    acaoDoAnexo(roteiro, 0);
    duploCliqueNoAnexo(1);
    roteiro.verifyDone();
    EXPECT_EQ(entradas().size(), 2);

    // "REMOVER" takes the entry off; the next storing deletes its row.
    const QString novo = arquivo("novo.txt", "novo");
    solta({novo});
    acaoDoAnexo(roteiro, 2);
    duploCliqueNoAnexo(0);
    roteiro.verifyDone();
    EXPECT_EQ(entradas(), (QStringList {"Arquivo(02): C:\\A\\../../X.EXE", "Arquivo..: " + QDir::toNativeSeparators(novo)}));
    // Two entries are left: 02, whose row was deleted above, and the new file. Item 1 has to be
    // deleted before the new file is numbered, or the file would have become 2. The entry for 02
    // does not bring its row back.
    form().GravaAnexos("1", 5);
    EXPECT_EQ(itensGravados("1", "5"), QStringList {"1"}) << "item 1 removed, 2 gone before: the new file is the first";
}

// ---- The call card and the printout ---------------------------------------------------

TEST_F(ProdutosChamado, CartaoDoHistoricoTextoTamanhosEImpressao)
{
    empresa({1});
    cenario::operador(8, "JOSE");
    cenario::cliente(3, "CLIENTE TRES");
    // The numbers are seeded with punctuation because the card rewrites them: the telephone loses
    // its blank, and CLITELTRAB, shown as the mobile number, loses its hyphen as well.
    cx().executa("UPDATE CLIENTES SET CLITEL = '(11) 3333-4444', CLITELTRAB = '11 98765-4321', CLITELREF = '', "
                 "CLIBAI = 'VILA NOVA', CLIEND = 'RUA DAS PALMEIRAS, 45' WHERE CLICOD = 3");
    // In the history grid this open call stands at row 1 and the closed one at row 2. The warning
    // shown on entering the customer counts the open one alone.
    cenario::chamado({.codigo = 7, .cliente = 3, .abertura = "2024-05-15", .previsao = "2024-05-25",
                      .localizacao = "JOSE", .relato = "SEM REDE"});
    cenario::chamado({.codigo = 8, .cliente = 3, .situacao = "F", .abertura = "2024-05-01", .tecnico = "JOSE",
                      .relato = "TROCA", .laudo = "TROCADO O CABO", .fechamento = "2024-05-02"});
    core::ini().INI_EMPRESA = "Tovin Sistemas";
    core::ini().INI_CNPJ = "44.555.666/0001-77";
    core::ini().INI_ENDERECO = "Av. Brasil, 100";
    core::ini().INI_TELEFONE = "(11) 4000-1000";
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    roteiro.expect(Icon::None, titulo(),
                   "Cliente com 1 O.S Aberta(s), verifique à listagem abaixo antes de abrir outra !!!", Button::Ok);
    digita("TXTCODIGOCLIENTE", "3");
    enter("TXTCODIGOCLIENTE");
    roteiro.verifyDone();
    core::Grade* g = w<core::Grade>("GRIDHISTORICO");
    ASSERT_EQ(cenario::linhasDaGrade(g).size(), 2);

    // Attendant and technician take 33 characters, the location 31.
    const QString cartaoDoFechado = "CHAMADO NÚMERO: 8\n"
                                    "ATENDENTE: " + QString("MARIA").leftJustified(33) + " ABERTURA: 01/05/2024\n"
                                    "\n"
                                    "CLIENTE: 3 - CLIENTE TRES\n"
                                    "TELEFONE: (11)3333-4444 CELULAR: 11987654321 \n"
                                    "\n"
                                    "LOCALIZAÇÃO: " + QString("MARIA").leftJustified(31) + " PREVISÃO: \n"
                                    "TIPO: SUPORTE\n"
                                    "RELATO: TROCA\n"
                                    "\n"
                                    "TECNICO: " + QString("JOSE").leftJustified(33) + " FECHAMENTO: 02/05/2024\n"
                                    "LAUDO: TROCADO O CABO\n";
    QString previa;
    roteiro.expectModal("frmmsgbox", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "");
        EXPECT_EQ(d->findChild<QPlainTextEdit*>("TEXT")->toPlainText(), cartaoDoFechado);
        EXPECT_TRUE(d->findChild<QPushButton*>("cmdFechar")->isVisibleTo(d));
        EXPECT_TRUE(d->findChild<QPushButton*>("cmdVisualizar")->isVisibleTo(d));
        auto* c = qobject_cast<helpdesk::frmmsgbox*>(d);
        EXPECT_EQ(c->codchamado, "8");
        EXPECT_EQ(c->codcliente, "3");
        EXPECT_EQ(c->largura(), 10000);
        EXPECT_EQ(c->altura(), 9000);
        // The size buttons stop at their limits.
        for (int i = 0; i < 14; ++i)
            QTest::mouseClick(d->findChild<QPushButton*>("cmdhp"), Qt::LeftButton);
        EXPECT_EQ(c->largura(), 15000);
        // From 15000 down to 8000 is 7000 in 14 clicks, so with a step smaller than 500 the lower
        // limit would not be reached and the number of clicks would have to grow. The height
        // likewise has to cover 7000 in its 16 clicks.
        for (int i = 0; i < 14; ++i)
            QTest::mouseClick(d->findChild<QPushButton*>("cmdhm"), Qt::LeftButton);
        EXPECT_EQ(c->largura(), 8000);
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(d->findChild<QPushButton*>("cmdvp"), Qt::LeftButton);
        EXPECT_EQ(c->altura(), 10500);
        for (int i = 0; i < 16; ++i)
            QTest::mouseClick(d->findChild<QPushButton*>("cmdvm"), Qt::LeftButton);
        EXPECT_EQ(c->altura(), 3500);
        return int(QDialog::Accepted);
    });
    roteiro.expect(Icon::Question, "Atenção", "Deseja imprimir o chamado selecionado?", Button::Yes, Button::No);
    roteiro.expectModal("ACTVCHAMADO", [&](QDialog* d) {
        previa = testsupport::textoDaPrevia(d, amb.raiz() + "/fechado.pdf");
        return int(QDialog::Accepted);
    });
    // The queue follows the course of the double click: card, print question, preview, and for the
    // closed call the question about reopening it. Answering No leaves the call closed and the tab
    // empty.
    roteiro.expect(Icon::Question, "Atenção", "Deseja reabrir o chamado 8 ?", Button::No, Button::No);
    testsupport::duploClique(*g, 2);
    roteiro.verifyDone();
    EXPECT_TRUE(previa.contains("FECHADO")) << previa.toStdString();
    EXPECT_TRUE(previa.contains("44.555.666/0001-77"));
    // The firm's data was set in mixed case above and is printed in capitals.
    EXPECT_TRUE(previa.simplified().contains("END: AV. BRASIL, 100 TELF: (11) 4000-1000")) << previa.toStdString();
    EXPECT_TRUE(previa.contains("TOVIN SISTEMAS"));
    EXPECT_TRUE(previa.contains("VILA NOVA"));
    EXPECT_TRUE(previa.contains("RUA DAS PALMEIRAS, 45"));
    EXPECT_TRUE(previa.contains("TROCADO O CABO"));
    EXPECT_EQ(texto("TXTCODIGO"), "") << "a closed call is not loaded";

    // The open call: card, then loaded into the tab; No prints nothing.
    roteiro.expectModal("frmmsgbox", [&](QDialog* d) {
        EXPECT_TRUE(d->findChild<QPlainTextEdit*>("TEXT")->toPlainText().startsWith(
            "CHAMADO NÚMERO: 7\nATENDENTE: " + QString("MARIA").leftJustified(33) + " ABERTURA: 15/05/2024\n"));
        EXPECT_TRUE(d->findChild<QPlainTextEdit*>("TEXT")->toPlainText().contains(
            "LOCALIZAÇÃO: " + QString("JOSE").leftJustified(31) + " PREVISÃO: 25/05/2024\n"));
        return int(QDialog::Accepted);
    });
    roteiro.expect(Icon::Question, "Atenção", "Deseja imprimir o chamado selecionado?", Button::No, Button::No);
    testsupport::duploClique(*g, 1);
    roteiro.verifyDone();
    EXPECT_EQ(texto("TXTCODIGO"), "7");
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "SEM REDE");

    // Excluded by another workstation after the list was shown: emptied, printed "CANCELADO".
    cx().executa("UPDATE CHAMADOS SET CH_STATUS = 'I' WHERE CH_CODIGO = 7");
    roteiro.expectModal("frmmsgbox", [&](QDialog* d) {
        EXPECT_FALSE(d->findChild<QPushButton*>("cmdFechar")->isVisibleTo(d));
        // The grid row is out of date by now, so the card has to take the state from the table at
        // the double click. For the excluded call it carries no code and hides its close button.
        EXPECT_EQ(qobject_cast<helpdesk::frmmsgbox*>(d)->codchamado, "");
        return int(QDialog::Accepted);
    });
    roteiro.expect(Icon::Question, "Atenção", "Deseja imprimir o chamado selecionado?", Button::Yes, Button::No);
    roteiro.expectModal("ACTVCHAMADO", [&](QDialog* d) {
        previa = testsupport::textoDaPrevia(d, amb.raiz() + "/excluido.pdf");
        return int(QDialog::Accepted);
    });
    testsupport::duploClique(*g, 1);
    roteiro.verifyDone();
    EXPECT_TRUE(previa.contains("CANCELADO")) << previa.toStdString();
    // Call 7 was loaded into the tab by the step before, so empty fields show that this double
    // click cleared them.
    EXPECT_EQ(texto("TXTCODIGO"), "");
    EXPECT_EQ(w<QPlainTextEdit>("TXTOBSERVACAO")->toPlainText(), "");

    // A card of size 0 never opens.
    roteiro.expect(Icon::Critical, "ATENÇÃO", "TAMANHO DO FORMULARIO INVALIDO, VERIFIQUE", Button::Ok);
    roteiro.expect(Icon::Critical, "ATENÇÃO", "TAMANHO DO FORMULARIO INVALIDO, VERIFIQUE", Button::Ok);
    // The two numbers are width and height, in that order. Either one at 0 is enough for the
    // refusal: the first call has no width, the second no height.
    form().MostraCartaoChamado("", "TEXTO", false, 0, 9000, "8");
    form().MostraCartaoChamado("", "TEXTO", false, 10000, 0, "");
    roteiro.verifyDone();
}

TEST_F(ProdutosChamado, ImpressaoComProdutosSomaAsLinhas)
{
    empresa({1});
    cenario::cliente(3, "CLIENTE TRES");
    cx().executa("UPDATE CLIENTES SET CLIBAI = 'CENTRO VELHO', CLIEND = 'RUA UM, 1' WHERE CLICOD = 3");
    cenario::chamado({.codigo = 9, .cliente = 3, .relato = "INSTALAR"});
    cenario::chamado({.empresa = 2, .codigo = 9, .cliente = 3, .relato = "DA OUTRA"});
    // The lines of firm 1 add up to 10 + 20 + 5,50 = 35,50. Firm 2 has a call with the same code
    // and a line of 1000, so a query that left the firm out would print both the foreign text and
    // 1.000,00.
    cx().executa("INSERT INTO PRODUTOS_CHAMADO (prodch_chamado, prodch_emp, prodch_item, prodch_prod, prodch_dsc, "
                 "prodch_qtd, prodch_unit, prodch_total) VALUES ('9', '1', '01', 'P1', 'CABO', 1, 10, 10), "
                 "('9', '1', '02', 'P2', 'PLACA', 2, 10, 20), ('9', '1', '03', 'P3', 'SERVICO', 1, 5.5, 5.5), "
                 "('9', '2', '01', 'P9', 'DA OUTRA EMPRESA', 1, 1000, 1000)");
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    digita("TXTCODIGO", "9");
    enter("TXTCODIGO");
    roteiro.verifyDone();
    QString previa;
    roteiro.expect(Icon::Question, "Atenção", "Deseja imprimir o chamado ?", Button::Yes, Button::No);
    // A call with product lines is printed on this layout, while the calls without products above
    // go to ACTVCHAMADO.
    roteiro.expectModal("ACTVCHAMADOCOMPRODUTO", [&](QDialog* d) {
        previa = testsupport::textoDaPrevia(d, amb.raiz() + "/produtos.pdf");
        return int(QDialog::Accepted);
    });
    form().ImprimeChamado();
    roteiro.verifyDone();
    EXPECT_TRUE(previa.contains("35,50")) << previa.toStdString();
    EXPECT_TRUE(previa.contains("PLACA"));
    EXPECT_TRUE(previa.contains("ABERTA"));
    EXPECT_TRUE(previa.contains("CENTRO VELHO"));
    EXPECT_TRUE(previa.contains("RUA UM, 1"));
    EXPECT_FALSE(previa.contains("DA OUTRA EMPRESA"));
    EXPECT_FALSE(previa.contains("1.000,00"));
    // No prints nothing.
    roteiro.expect(Icon::Question, "Atenção", "Deseja imprimir o chamado ?", Button::No, Button::No);
    form().ImprimeChamado();
    roteiro.verifyDone();
}

} // namespace
