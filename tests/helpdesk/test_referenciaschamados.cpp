// The "DADOS" tab of the helpdesk form: occurrences, sub-occurrences and
// service channels as the operator keeps them with the tab's buttons.
#include "cenariochamados.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using cenario::cx;
using cenario::linhas;
using cenario::linhasDaGrade;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// The sub-occurrence and channel delete prompts expect an all-capitals "ATENÇÃO", so those tests
// spell that caption out and do not use this constant.
const QString ATENCAO = QStringLiteral("Atenção");
// Used both when a new occurrence is saved and when changes to an existing one are saved; only the
// question text tells the two apart.
const QString INCLUSAO = QStringLiteral("Inclusão de ocorrencias");
// Caption of the prompt that a double click on an occurrence or sub-occurrence row raises, not of
// the save prompt.
const QString ALTERACAO = QStringLiteral("Alteração de ocorrencia");

// Each test scripts its dialogs in roteiro before the click that opens them, then calls
// verifyDone() to check that the scripted ones were used. A step with nothing scripted is expected
// to raise no dialog.
struct Referencias : cenario::Chamados {
    ScriptedInteraction roteiro;

    Referencias() { cenario::empresa({1}); }
    // Rows that a test wants listed at the start go into the tables before this call. ASSERT_NE
    // compiles only in a function returning void, which is why this helper hands nothing back.
    void abreNosDados()
    {
        ASSERT_NE(abre(), nullptr);
        aba(3);
    }
    // The grids are asked for by name on each call and not stored, since one test drops the form
    // and opens another, which would leave a stored pointer referring to the old grid.
    core::Grade* ocorrencias() { return w<core::Grade>("gridocorrencia"); }
    core::Grade* subocorrencias() { return w<core::Grade>("gridsubocorrencia"); }
    core::Grade* canais() { return w<core::Grade>("GRIDATENDIMENTO"); }
    // The grid row whose first cell is the code.
    static int linhaDe(const core::Grade* g, const QString& codigo)
    {
        // The last grid row is the empty one, so the loop stops before it. With one header and two
        // records Rows() is 4, and only rows 1 and 2 are compared.
        for (int r = g->FixedRows(); r < g->Rows() - 1; ++r)
            if (g->TextMatrix(r, 0) == codigo)
                return r;
        // ADD_FAILURE marks the test as failed but does not leave the function, so a value must
        // still be returned.
        ADD_FAILURE() << "no row " << codigo.toStdString();
        return -1;
    }
    // Return in the code box makes the form load the occurrence with that code.
    void enter(const char* caixa) { QTest::keyClick(w(caixa), Qt::Key_Return); }
    // Needs cmdnovoocorrencia clicked first, so that the code box already holds the proposed
    // number. verifyDone() is left to the caller.
    void salvaNova(const QString& descricao)
    {
        digita("txtdescocorrencia", descricao);
        // Queued before the click, because the question opens while the click is still being
        // handled.
        roteiro.expect(Icon::Question, INCLUSAO, QStringLiteral("Deseja salvar essa nova ocorrencia ?"), Button::Yes, Button::No);
        clica("cmdsalvarocorrencia");
    }
    // Must be called before the click that raises the message. The text goes through fromUtf8
    // because the literals carry accents, and the caption expected is titulo(), not ATENCAO.
    void informa(const char* texto) { roteiro.expect(Icon::Information, titulo(), QString::fromUtf8(texto), Button::Ok); }
};

// ---- Occurrences ------------------------------------------------------------------

TEST_F(Referencias, NovoProposOProximoCodigoEOSalvarGravaEmMaiusculas)
{
    struct Caso {
        const char* nome;
        const char* existentes;   // rows already there
        QString proposto;
    };
    // In the second case the highest code, 7, sits in the middle: 7 + 1 gives 8, while counting
    // the rows or taking the last one would give 4.
    const Caso casos[] = {
        {"tabela_vazia", "", "1"},
        {"maior_mais_um", "(1, 'A', 'N'), (7, 'B', 'N'), (3, 'C', 'N')", "8"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both cases share one table, so the occurrence saved by the first pass has to go before
        // the second pass sets up its rows.
        cx().executa("DELETE FROM CAD_OCORRENCIA");
        // With no rows to add the statement would end at VALUES, which is not valid SQL, so it is
        // skipped.
        if (*c.existentes)
            cx().executa(QString("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES ") + c.existentes);
        abreNosDados();
        clica("cmdnovoocorrencia");
        EXPECT_EQ(texto("txtcodocorrencia"), c.proposto);
        EXPECT_EQ(QApplication::focusWidget(), w("txtdescocorrencia"));
        // The box is expected to start unchecked on a new occurrence, so one click turns it on;
        // that is why "S" is expected in the table and "SIM" in the grid.
        w<QCheckBox>("CHKSMS")->click();
        salvaNova("troca de peca");
        roteiro.verifyDone();
        EXPECT_EQ(cenario::valor("SELECT CONCAT(OCDSC, '|', OCSMS) FROM CAD_OCORRENCIA WHERE OCCOD = ?", {c.proposto}),
                  "TROCA DE PECA|S");
        // A successful save empties the boxes and unticks the check box, ready for another record.
        EXPECT_EQ(texto("txtcodocorrencia"), "");
        EXPECT_EQ(texto("txtdescocorrencia"), "");
        EXPECT_FALSE(w<QCheckBox>("CHKSMS")->isChecked());
        // Looks for one row only, because the second case also lists the three occurrences
        // inserted beforehand.
        EXPECT_TRUE(linhasDaGrade(ocorrencias()).contains(c.proposto + "|TROCA DE PECA|SIM"));
        // Lets go of the form so that the next pass opens a new one on the refilled table.
        principal.reset();
    }
}

// Deleting an occurrence removes its row but leaves its sub-occurrences. As the next code is the
// highest left plus one, deleting the top code makes it free again, and the new occurrence finds
// the old sub-occurrences under it.
TEST_F(Referencias, ExcluirAMaiorENovoPropoeOMesmoCodigoQueTrazAsSubOcorrencias)
{
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'FALHA', 'N'), (2, 'VISITA', 'S')");
    // Covers the three status values: NULL and an empty string both count as active, 'E' as
    // deleted.
    cx().executa("INSERT INTO CAD_OCORRENCIA_TIPO (TIPO_OC, TIPO_OCCOD, TIPO_OCDSC, TIPO_OCSTATUS) VALUES "
                 "(2, 1, 'TROCA', NULL), (2, 2, 'AJUSTE', 'E'), (2, 3, 'LIMPEZA', '')");
    abreNosDados();
    // The grid lists the highest code first and shows S and N as SIM and NÃO.
    EXPECT_EQ(linhasDaGrade(ocorrencias()), (QStringList {QStringLiteral("2|VISITA|SIM"), QStringLiteral("1|FALHA|NÃO")}));
    digita("txtcodocorrencia", "2");
    enter("txtcodocorrencia");
    EXPECT_EQ(texto("txtdescocorrencia"), "VISITA");
    EXPECT_TRUE(w<QCheckBox>("CHKSMS")->isChecked());
    roteiro.expect(Icon::Question, ATENCAO, QStringLiteral("Deseja excluir essa ocorrencia ?"), Button::Yes, Button::No);
    clica("cmdExcluirOcorrencia");
    roteiro.verifyDone();
    EXPECT_EQ(linhas("SELECT OCCOD FROM CAD_OCORRENCIA"), QStringList {"1"});
    // All three rows remain, including the one already marked 'E'.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM CAD_OCORRENCIA_TIPO WHERE TIPO_OC = 2"), QStringList {"3"});
    EXPECT_EQ(linhasDaGrade(ocorrencias()), QStringList {QStringLiteral("1|FALHA|NÃO")});

    clica("cmdnovoocorrencia");
    EXPECT_EQ(texto("txtcodocorrencia"), "2");
    salvaNova("visita tecnica");
    roteiro.verifyDone();
    roteiro.expect(Icon::Question, ALTERACAO, QStringLiteral("Deseja alterar a ocorrencia selecionada ?"), Button::Yes, Button::No);
    // The row is found by code because the order is descending, so code 2 is not in the second
    // row.
    testsupport::duploClique(*ocorrencias(), linhaDe(ocorrencias(), "2"));
    roteiro.verifyDone();
    EXPECT_EQ(texto("txtcodocorrencia"), "2");
    EXPECT_EQ(texto("txtdescocorrencia"), "VISITA TECNICA");
    // The old sub-occurrences are back, the deleted one left out; the next
    // code counts it.
    EXPECT_EQ(linhasDaGrade(subocorrencias()), (QStringList {"3|LIMPEZA", "1|TROCA"}));
    // The highest code under occurrence 2 is 3, so 4 is proposed.
    EXPECT_EQ(texto("txtCodSubOcorrencia"), "4");
}

TEST_F(Referencias, AlterarPerguntaEAtualizaONaoDeixaTudoComoEstava)
{
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (5, 'VISITA', 'S')");
    abreNosDados();
    // Yes comes last so that the check after the loop sees the saved values. Each pass loads code
    // 5 and makes the edits again, so it does not depend on what the previous answer left in the
    // boxes.
    for (Button resposta : {Button::No, Button::Yes}) {
        digita("txtcodocorrencia", "5");
        enter("txtcodocorrencia");
        digita("txtdescocorrencia", "visita urgente");
        // Starts from 'S', so the final 'N' shows that the check box is saved along with the
        // description.
        w<QCheckBox>("CHKSMS")->setChecked(false);
        roteiro.expect(Icon::Question, INCLUSAO, QStringLiteral("Deseja salvar as alterações dessa ocorrencia ?"), resposta,
                       Button::No);
        clica("cmdsalvarocorrencia");
        roteiro.verifyDone();
    }
    // A single row shows that the save updated code 5 and did not insert another.
    EXPECT_EQ(linhas("SELECT OCCOD, OCDSC, OCSMS FROM CAD_OCORRENCIA"), QStringList {"5|VISITA URGENTE|N"});
}

TEST_F(Referencias, DuasEstacoesCriandoAoMesmoTempoGuardamAsDuas)
{
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'FALHA', 'N'), (2, 'VISITA', 'N')");
    abreNosDados();
    clica("cmdnovoocorrencia");
    // The number is worked out when the button is clicked and nothing is reserved, so another
    // terminal can still take 3 before the save.
    EXPECT_EQ(texto("txtcodocorrencia"), "3");
    // Another workstation saves occurrence 3 meanwhile.
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (3, 'INSTALACAO', 'S')");
    digita("txtdescocorrencia", "treinamento");
    roteiro.expect(Icon::Question, INCLUSAO, QStringLiteral("Deseja salvar essa nova ocorrencia ?"), Button::Yes,
                   Button::No);
    // Follows the question in the script: the clash is found only after the operator says Yes. The
    // save then takes the next code, 3 + 1 = 4, and tells the operator both numbers.
    roteiro.expect(Icon::Information, ATENCAO,
                   QStringLiteral("O código 3 já foi usado em outro terminal; o registro foi gravado com o código 4."),
                   Button::Ok);
    clica("cmdsalvarocorrencia");
    roteiro.verifyDone();
    // The other workstation's occurrence stays as it saved it.
    EXPECT_EQ(linhas("SELECT OCCOD, OCDSC, OCSMS FROM CAD_OCORRENCIA ORDER BY OCCOD"),
              (QStringList {"1|FALHA|N", "2|VISITA|N", "3|INSTALACAO|S", "4|TREINAMENTO|N"}));
}

TEST_F(Referencias, SalvarRecusaCodigoEDescricaoInvalidosSemGravar)
{
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1000, 'MIL', 'N')");
    abreNosDados();
    struct Caso {
        const char* codigo;
        const char* descricao;
        QString mensagem;
        const char* foco;
    };
    // The first four cases have a good description, so only the code can be refused; the last has
    // a good code, so the description check is reached. "1e3" and "2,5" are there because a
    // lenient number parser would accept them.
    const Caso casos[] = {
        {"", "ERRO", QStringLiteral("Verifique o código da ocorrencia"), "txtcodocorrencia"},
        {"1e3", "ERRO", QStringLiteral("Verifique o código da ocorrencia"), "txtcodocorrencia"},
        {"2,5", "ERRO", QStringLiteral("Verifique o código da ocorrencia"), "txtcodocorrencia"},
        {"-4", "ERRO", QStringLiteral("Verifique o código da ocorrencia"), "txtcodocorrencia"},
        {"4", "", QStringLiteral("Verifique a descrição da ocorrencia"), "txtdescocorrencia"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        // Both boxes are set in every case, since a refused save leaves the previous text in them.
        w<QLineEdit>("txtcodocorrencia")->setText(c.codigo);
        w<QLineEdit>("txtdescocorrencia")->setText(c.descricao);
        // No save question is scripted: the refusal comes in its place, and the focus then moves
        // to the box at fault.
        roteiro.expect(Icon::Critical, ATENCAO, c.mensagem, Button::Ok);
        clica("cmdsalvarocorrencia");
        roteiro.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), w(c.foco));
        EXPECT_EQ(texto("txtcodocorrencia"), c.codigo) << "the boxes stay as typed";
    }
    // "1e3" loads nothing either, though 1000 exists.
    digita("txtcodocorrencia", "1e3");
    enter("txtcodocorrencia");
    // The last case left this box empty, so reading "1e3" as 1000 would show up here as "MIL".
    EXPECT_EQ(texto("txtdescocorrencia"), "");
    EXPECT_EQ(linhas("SELECT OCCOD FROM CAD_OCORRENCIA"), QStringList {"1000"});
}

TEST_F(Referencias, DescricaoLongaFicaNaLarguraDaColuna)
{
    abreNosDados();
    clica("cmdnovoocorrencia");
    const QString longa(300, u'A');
    w<QLineEdit>("txtdescocorrencia")->setText(longa);
    // The box itself cuts the text, 300 characters down to 200, before anything is saved.
    EXPECT_EQ(texto("txtdescocorrencia").size(), 200);
    roteiro.expect(Icon::Question, INCLUSAO, QStringLiteral("Deseja salvar essa nova ocorrencia ?"), Button::Yes, Button::No);
    clica("cmdsalvarocorrencia");
    roteiro.verifyDone();
    // Each 'A' takes one byte, so the result is 200 whether LENGTH counts bytes or characters.
    EXPECT_EQ(linhas("SELECT LENGTH(OCDSC) FROM CAD_OCORRENCIA"), QStringList {"200"});
}

TEST_F(Referencias, PesquisaTrataAspasPorcentoESublinhadoComoTexto)
{
    // Rows 2 and 3 differ only in the underscore, and the doubled quote in row 4 is SQL for a
    // single one.
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES "
                 "(1, '100% PAGO', 'N'), (2, 'NOTA_FISCAL', 'N'), (3, 'NOTA FISCAL', 'N'), (4, 'D''AGUA', 'N')");
    abreNosDados();
    struct Caso {
        const char* texto;
        QStringList codigos;
    };
    // As LIKE wildcards, "%" and "_" would each match all four rows. "nota" finds the upper-case
    // text, so case is ignored, and an empty search lists everything.
    const Caso casos[] = {
        {"%", {"1"}}, {"_", {"2"}}, {"'", {"4"}}, {"\"", {}}, {"ZZZ", {}}, {"nota", {"2", "3"}}, {"", {"1", "2", "3", "4"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Typing alone filters the grid; no button is pressed.
        digita("TXTPESQOCORRENCIA", c.texto);
        QStringList achados;
        for (const QString& l : linhasDaGrade(ocorrencias()))
            achados << l.section('|', 0, 0);
        // The grid runs from the highest code down while the expected lists ascend. Sorting as
        // text is enough because the codes have one digit.
        achados.sort();
        EXPECT_EQ(achados, c.codigos);
        // Checked in every case because the headers must survive a search that finds nothing, such
        // as "ZZZ".
        EXPECT_EQ(cenario::titulosDaGrade(ocorrencias()), (QStringList {QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO"), "SMS"}));
        EXPECT_EQ(ocorrencias()->Rows(), 2 + c.codigos.size()) << "headers, rows and the empty last row";
    }
}

TEST_F(Referencias, ExcluirSemCodigoNaoPerguntaEReconstroiALista)
{
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'NOTA', 'N'), (2, 'VISITA', 'N')");
    abreNosDados();
    digita("TXTPESQOCORRENCIA", "NOTA");
    EXPECT_EQ(linhasDaGrade(ocorrencias()), QStringList {QStringLiteral("1|NOTA|NÃO")});
    // The code box is empty, so no question is scripted. The click only clears the search and
    // lists both occurrences again.
    clica("cmdExcluirOcorrencia");
    EXPECT_EQ(texto("TXTPESQOCORRENCIA"), "");
    EXPECT_EQ(linhasDaGrade(ocorrencias()).size(), 2);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM CAD_OCORRENCIA"), QStringList {"2"});
}

// ---- Sub-occurrences --------------------------------------------------------------

TEST_F(Referencias, SubOcorrenciaAntesDeSalvarAOcorrenciaRecusada)
{
    // With code 1 saved, the new-occurrence button proposes 2, which is not yet in the table. That
    // gives the second refusal a case of its own: a code in the box but no saved occurrence behind
    // it.
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'FALHA', 'N')");
    abreNosDados();
    // No occurrence in the box.
    informa("Selecione uma ocorrencia !");
    clica("cmdSalvarSubOcorrencias");
    roteiro.verifyDone();
    clica("cmdnovoocorrencia");
    digita("txtdescocorrencia", "NOVA");
    digita("txtCodSubOcorrencia", "1");
    digita("txtSubOcorrencia", "PRIMEIRA");
    informa("Você precisa salvar a ocorrencia primeiro !");
    clica("cmdSalvarSubOcorrencias");
    roteiro.verifyDone();
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM CAD_OCORRENCIA_TIPO"), QStringList {"0"});
}

TEST_F(Referencias, SubOcorrenciaInsereAtualizaEExclui)
{
    cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'FALHA', 'N')");
    // The occurrence under test has only a deleted row, and occurrence 9 holds a higher code that
    // must not affect it.
    cx().executa("INSERT INTO CAD_OCORRENCIA_TIPO (TIPO_OC, TIPO_OCCOD, TIPO_OCDSC, TIPO_OCSTATUS) VALUES "
                 "(1, 1, 'ANTIGA', 'E'), (9, 5, 'OUTRA', NULL)");
    abreNosDados();
    roteiro.expect(Icon::Question, ALTERACAO, QStringLiteral("Deseja alterar a ocorrencia selecionada ?"), Button::Yes, Button::No);
    testsupport::duploClique(*ocorrencias(), linhaDe(ocorrencias(), "1"));
    roteiro.verifyDone();
    EXPECT_EQ(linhasDaGrade(subocorrencias()), QStringList {});
    // Deleted code 1 still counts, so the proposal is 2 and not 1; code 5 of occurrence 9 does
    // not, or it would be 6.
    EXPECT_EQ(texto("txtCodSubOcorrencia"), "2");

    // Invalid code: the next one proposed; empty description refused.
    w<QLineEdit>("txtCodSubOcorrencia")->setText("x");
    informa("Código Inválido!");
    clica("cmdSalvarSubOcorrencias");
    roteiro.verifyDone();
    EXPECT_EQ(texto("txtCodSubOcorrencia"), "2");
    // The refused save put 2 back in the code box, so the same click now gets as far as the
    // description check.
    informa("Descrição Inválida!");
    clica("cmdSalvarSubOcorrencias");
    roteiro.verifyDone();

    // The surrounding spaces are dropped and the text is stored in capitals.
    digita("txtSubOcorrencia", "  troca de tela ");
    informa("Registro Inserido com Sucesso");
    clica("cmdSalvarSubOcorrencias");
    roteiro.verifyDone();
    EXPECT_EQ(linhasDaGrade(subocorrencias()), QStringList {"2|TROCA DE TELA"});
    EXPECT_EQ(texto("txtCodSubOcorrencia"), "3");

    // Saved under the deleted code 1: rewritten, still deleted, out of the list.
    digita("txtCodSubOcorrencia", "1");
    digita("txtSubOcorrencia", "nova");
    // The message says updated because a row for occurrence 1, code 1 exists, deleted or not.
    informa("Registro Atualizado com Sucesso");
    clica("cmdSalvarSubOcorrencias");
    roteiro.verifyDone();
    EXPECT_EQ(linhas("SELECT TIPO_OC, TIPO_OCCOD, TIPO_OCDSC, TIPO_OCSTATUS FROM CAD_OCORRENCIA_TIPO "
                     "ORDER BY TIPO_OC, TIPO_OCCOD"),
              (QStringList {"1|1|NOVA|E", "1|2|TROCA DE TELA|", "9|5|OUTRA|"}));
    EXPECT_EQ(linhasDaGrade(subocorrencias()), QStringList {"2|TROCA DE TELA"});

    roteiro.expect(Icon::Question, ALTERACAO, QStringLiteral("Deseja alterar a sub ocorrencia selecionada ?"), Button::Yes,
                   Button::No);
    // Row 0 is the header, so row 1 is the one sub-occurrence listed.
    testsupport::duploClique(*subocorrencias(), 1);
    roteiro.verifyDone();
    EXPECT_EQ(texto("txtCodSubOcorrencia"), "2");
    EXPECT_EQ(texto("txtSubOcorrencia"), "TROCA DE TELA");
    // One click raises both dialogs, so the question and the closing message are queued in that
    // order.
    roteiro.expect(Icon::Question, QStringLiteral("ATENÇÃO"), QStringLiteral("Deseja Excluir esse registro?"), Button::Yes, Button::Yes);
    informa("Registro Excluído");
    clica("cmdExcluirSubOcorrencias");
    roteiro.verifyDone();
    // Unlike an occurrence, whose row is removed, a sub-occurrence stays in the table with status
    // 'E'.
    EXPECT_EQ(cenario::valor("SELECT TIPO_OCSTATUS FROM CAD_OCORRENCIA_TIPO WHERE TIPO_OC = 1 AND TIPO_OCCOD = 2"),
              "E");
    EXPECT_EQ(linhasDaGrade(subocorrencias()), QStringList {});
    // A code of no row: nothing asked.
    digita("txtCodSubOcorrencia", "8");
    clica("cmdExcluirSubOcorrencias");
}

// ---- Service channels ---------------------------------------------------------------

TEST_F(Referencias, CanalInsereAtualizaExcluiERecarregaALista)
{
    cx().executa("INSERT INTO CANAL_ATENDIMENTO (CANAL_ATEND_COD, CANAL_ATEND_DESCRICAO, CANAL_ATEND_STATUS) "
                 "VALUES ('1', 'TELEFONE', NULL), ('5', 'FAX', 'E')");
    abreNosDados();
    EXPECT_EQ(linhasDaGrade(canais()), QStringList {"1|TELEFONE"});
    // The highest code is the deleted 5, so 5 + 1 = 6.
    EXPECT_EQ(texto("txtCodCanalAtend"), "6") << "the deleted channel's code is not reused";

    w<QLineEdit>("txtCodCanalAtend")->setText("1e3");
    informa("Codigo inválido");
    clica("cmdSalvarCanalAtend");
    roteiro.verifyDone();
    // A valid code is needed here for the save to reach the description check.
    digita("txtCodCanalAtend", "6");
    informa("Descrição inválida");
    clica("cmdSalvarCanalAtend");
    roteiro.verifyDone();

    digita("txtDescTipoCanalAtend", " whatsapp ");
    informa("Registro Inserido com Sucesso");
    clica("cmdSalvarCanalAtend");
    roteiro.verifyDone();
    EXPECT_EQ(linhasDaGrade(canais()), (QStringList {"6|WHATSAPP", "1|TELEFONE"}));
    EXPECT_EQ(texto("txtCodCanalAtend"), "7");
    auto* lista = w<QComboBox>("cmbCanalAtendimento");
    // TELEFONE and the new WHATSAPP; saving refills this list, and the deleted FAX is left out.
    EXPECT_EQ(lista->count(), 2);
    EXPECT_NE(lista->findText("WHATSAPP"), -1);

    // Saved under the deleted code: rewritten and still deleted.
    digita("txtCodCanalAtend", "5");
    digita("txtDescTipoCanalAtend", "e-mail");
    informa("Registro Atualizado com Sucesso");
    clica("cmdSalvarCanalAtend");
    roteiro.verifyDone();
    EXPECT_EQ(linhas("SELECT CANAL_ATEND_COD, CANAL_ATEND_DESCRICAO, CANAL_ATEND_STATUS FROM CANAL_ATENDIMENTO "
                     "ORDER BY CANAL_ATEND_COD"),
              (QStringList {"1|TELEFONE|", "5|E-MAIL|E", "6|WHATSAPP|"}));
    EXPECT_EQ(linhasDaGrade(canais()), (QStringList {"6|WHATSAPP", "1|TELEFONE"}));
    EXPECT_EQ(lista->findText("E-MAIL"), -1);

    roteiro.expect(Icon::Question, QStringLiteral("Alteração de canal de atendimento"), QStringLiteral("Deseja alterar o registo selecionado ?"),
                   Button::Yes, Button::No);
    // Loads channel 1 into the boxes, and the delete below acts on it.
    testsupport::duploClique(*canais(), linhaDe(canais(), "1"));
    roteiro.verifyDone();
    EXPECT_EQ(texto("txtDescTipoCanalAtend"), "TELEFONE");
    roteiro.expect(Icon::Question, QStringLiteral("ATENÇÃO"), QStringLiteral("Deseja Excluir esse registro?"), Button::Yes, Button::Yes);
    informa("Registro Excluído");
    clica("cmdExcluirCanalAtend");
    roteiro.verifyDone();
    EXPECT_EQ(linhasDaGrade(canais()), QStringList {"6|WHATSAPP"});
    // The call tab's list is not refilled by a delete.
    EXPECT_NE(lista->findText("TELEFONE"), -1);
}

TEST_F(Referencias, DuploCliqueNaLinhaVaziaNaoFazNada)
{
    abreNosDados();
    // Two rows mean the header and the empty last row. ASSERT stops the test otherwise, since row
    // 1 would then hold a record.
    ASSERT_EQ(ocorrencias()->Rows(), 2);
    // With no dialog scripted, the empty row must neither ask about a change nor load a code.
    testsupport::duploClique(*ocorrencias(), 1);
    testsupport::duploClique(*canais(), 1);
    EXPECT_EQ(texto("txtcodocorrencia"), "");
}

} // namespace
