// The installments of the older NF-e window: the generation dialogue, ADD,
// the grid edit, EXCLUIR and ZERAR, for a new note (held on the screen) and
// for a note in edit (written at once, refused once transmitted elsewhere).
#include "cenarioitensnotafisc.h"

using namespace cenarionotafisc;

namespace {

// Expected texts of the dialogues, kept with the spelling the window uses. They are compared with
// what it shows, so a corrected letter here would break the tests.
const QString PERGUNTA_GERAR = "Deseja adiconar duplicatas ?";
const QString QUANTIDADE = "Digite a quantidade de parcelas(Número inteiro)";
const QString QUANTIDADE_INVALIDA = "Quantidade de parcelas não digitada ou invalida, Deseja verificar ?";
const QString QUANTIDADE_LIMITE = "Quantidade limite de parcelas é 12, Deseja verificar ?";
const QString VALOR_INVALIDO = "Valor da parcelas não digitado ou invalido, Deseja verificar ?";
const QString NAO_BATE = "Valor das Duplicatas não bate com o Total da Nota, Verifique";
const QString CUPOM = "DESEJA ADICIONAR UM CUPOM ?";

// The number of the installment, from 1, is part of each prompt: data(2) ends in "parcelas(2)". A
// script therefore also fixes which installment is being asked about.
QString data(int i) { return QString("Digite a data de vecimento da parcelas(%1)").arg(i); }
QString valorParcela(int i) { return QString("Confirme o valor das parcelas(%1)").arg(i); }

// Starts from a note of known total, either new (prepara) or stored and in edit (prepara, then
// emEdicao), and queues the dialogues an action should open before the click that opens them.
// Results are read from two places, the grid through grade and the table through gravadas, because
// a new note must fill only the first and a note in edit both.
struct DuplicatasNotaFisc : ItensNotaFisc {
    // A new note of 100,00 to be paid on credit.
    void prepara(FrmNotaFisc& form, const QString& total = "100,00")
    {
        // The total comes from an item row and the window's own summing, not from writing the
        // label, so installments are later compared with a computed total. It is checked as text,
        // so the argument needs the form "100,00". A failed ASSERT here leaves only this helper;
        // the calling test goes on.
        aba(0);
        escolhe(form.cmbFormaPag, "1-À Prazo");
        poeItem(form, {{"VAL.TOTAL", total}});
        form.SomaTotaisNota(QString());
        ASSERT_EQ(form.LBLTOTALNOTA->text(), total);
    }
    // The note in edit: series 1, number 42 of firm 1, stored untransmitted.
    void emEdicao(FrmNotaFisc& form)
    {
        // A number typed in the boxes is not enough to put a note in edit: GeracaoPorDialogo types
        // 45 and still stores nothing. The row in the table and the identity set on the form are
        // needed as well, and both must name the same series, number and firm.
        nota(1, 1, 42);
        form.txtSerie->setText("001");
        form.txtNumeroNFe->setText("000000042");
        form.setIdentidade({true, 1, 42, "1", "2026-03-01 10:00:00"});
    }
    // Row 0 is the header and the last row is an empty one, so the installments are rows 1 to
    // Rows() - 2. Without installments the result is "".
    static QString grade(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 1; i < form.GRIDDUPLICATAS->Rows() - 1; ++i)
            l << form.GRIDDUPLICATAS->TextMatrix(i, 0) + " " + form.GRIDDUPLICATAS->TextMatrix(i, 1) + " "
                    + form.GRIDDUPLICATAS->TextMatrix(i, 2);
        return l.join(" | ");
    }
    // Reads the whole table, not one note's rows, so a write under a wrong code shows up too.
    // GROUP_CONCAT gives NULL for an empty table, which COALESCE turns into "". The order is that
    // of DUP_NUMERO as text, across notes.
    static QString gravadas()
    {
        return valor("SELECT COALESCE(GROUP_CONCAT(CONCAT(DUP_NFE, ':', DUP_EMITENTE, ':', DUP_NUMERO, ' ', DUP_VENC, "
                     "' ', DUP_VALOR) ORDER BY DUP_NUMERO SEPARATOR ' | '), '') FROM DUPLICATA_NFE");
    }
    // Only queues the question: the first button is the answer given, the second the default
    // expected. As the dialogues run inside the later click, the whole chain has to be queued
    // before it.
    void gerar(ScriptedInteraction& roteiro) { roteiro.expect(Icon::Question, "Atenção", PERGUNTA_GERAR, Button::Yes, Button::Yes); }
    // The coupon question is where the guided sequence leads when no transport is open; answering
    // No ends it on the save button.
    void cupomNao(ScriptedInteraction& roteiro)
    {
        roteiro.expect(Icon::Question, "ATENÇÃO", CUPOM, Button::No, Button::No);
    }
    // Follows a No to one of the "Deseja verificar ?" questions of the generation. Giving up an
    // edit in the grid has a different text.
    void cancelada(ScriptedInteraction& roteiro)
    {
        roteiro.expect(Icon::Critical, "Atenção", "Operação cancelada", Button::Ok);
    }
    // Three parcels dated by their defaults (from 31/01/2019) and valued v1, v2, v3.
    void tresParcelas(ScriptedInteraction& roteiro, const QString& v1, const QString& v2, const QString& v3)
    {
        // Needs the clock at 31/01/2019 and a total of 100,00. All dates are asked before the
        // first amount. Each date's default is the previous date plus 30 days: 31/01, 02/03,
        // 01/04. The first amount's default is 100 / 3 at three decimals, 33,333; each later one
        // is the amount just typed.
        gerar(roteiro);
        roteiro.expectInput(QUANTIDADE, "3", "1");
        roteiro.expectInput(data(1), "31/01/2019", "31/01/2019");
        roteiro.expectInput(data(2), "02/03/2019", "02/03/2019");
        roteiro.expectInput(data(3), "01/04/2019", "01/04/2019");
        roteiro.expectInput(valorParcela(1), v1, "33,333");
        roteiro.expectInput(valorParcela(2), v2, v1);
        roteiro.expectInput(valorParcela(3), v3, v2);
    }
    void duploClique(FrmNotaFisc& form, int linha, int coluna)
    {
        // TextMatrix counts the header as row 0 but the model does not, hence linha - 1. The
        // events go to the viewport because visualRect gives its coordinates.
        const QModelIndex i = form.GRIDDUPLICATAS->model()->index(linha - 1, coluna);
        const QPoint p = form.GRIDDUPLICATAS->visualRect(i).center();
        QTest::mouseClick(form.GRIDDUPLICATAS->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(form.GRIDDUPLICATAS->viewport(), Qt::LeftButton, {}, p);
    }
};

// One window goes through all the cases in turn, and each cancelled or declined generation is
// checked against the set that the second one left, so the order of the blocks matters.
TEST_F(DuplicatasNotaFisc, GeracaoPorDialogo)
{
    // Fixed before the window opens, as the first due date defaults to today. The last day of
    // January also tells 30 days from one month: the second default is 02/03, not 28/02.
    platform::fixaAgora(QDateTime(QDate(2019, 1, 31), QTime(10, 0)));
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        prepara(form);
        form.txtNumeroNFe->setText("000000045");
        // The defaults confirmed: 33,33 three times, 99,99 against 100,00.
        tresParcelas(roteiro, "33,333", "33,333", "33,333");
        // Each 33,333 is kept as 33,33, so the sum is 99,99. The mismatch message ends this run:
        // no coupon question is queued after it.
        roteiro.expect(Icon::Critical, "Atenção", NAO_BATE, Button::Ok);
        clica(form.btnduplc);
        roteiro.verifyDone();
        // The zeros of 000000045 are dropped for "45/1". Directly after a generation the amounts
        // show four decimals, while the same grid further down is expected with two, so the
        // strings must not be made alike.
        EXPECT_EQ(grade(form), "45/1 31/01/2019 33,3300 | 45/2 02/03/2019 33,3300 | 45/3 01/04/2019 33,3300");
        EXPECT_EQ(form.txttotduplic->text(), "99,99");
        EXPECT_EQ(gravadas(), "") << "a new note's installments wait for its save";

        // 33,34 for the last: 100,00 and on to the coupon question (no transport).
        tresParcelas(roteiro, "33,33", "33,33", "33,34");
        cupomNao(roteiro);
        clica(form.btnduplc);
        roteiro.verifyDone();
        EXPECT_EQ(form.txttotduplic->text(), "100,00");
        EXPECT_EQ(QApplication::focusWidget(), form.cmdConfirmar);

        // Bad counts, one after the other, each asked about; 13 by the limit.
        gerar(roteiro);
        // Neither decimal separator passes as a whole number, nor do letters, zero or a negative.
        // Each Yes asks for the count again, so all five follow from a single click.
        for (const char* r : {"2,5", "2.5", "abc", "0", "-1"}) {
            roteiro.expectInput(QUANTIDADE, QString(r));
            roteiro.expect(Icon::Question, "Atenção", QUANTIDADE_INVALIDA, Button::Yes, Button::Yes);
        }
        // 13 is a valid whole number and fails only on the limit of 12, which has its own
        // question. No ends the generation.
        roteiro.expectInput(QUANTIDADE, QString("13"));
        roteiro.expect(Icon::Question, "Atenção", QUANTIDADE_LIMITE, Button::No, Button::Yes);
        cancelada(roteiro);
        clica(form.btnduplc);
        roteiro.verifyDone();
        EXPECT_EQ(grade(form), "45/1 31/01/2019 33,33 | 45/2 02/03/2019 33,33 | 45/3 01/04/2019 33,34")
            << "a cancelled generation keeps the previous set";
        EXPECT_EQ(form.txttotduplic->text(), "100,00");

        // Dates: not a date, a date typed before; a cancel at the amounts keeps the set.
        gerar(roteiro);
        // 31/02 does not exist, and the default stays 31/01/2019 on the second try. Once 10/02 is
        // taken, the next default is 30 days after it, 12/03, which shows that it follows the
        // typed date and not today. Typing 10/02 again is refused as a repeat.
        roteiro.expectInput(QUANTIDADE, "2");
        roteiro.expectInput(data(1), "31/02/2019", "31/01/2019");
        roteiro.expect(Icon::Question, "Atenção", "Data digitada invalida, Deseja verificar ?", Button::Yes, Button::Yes);
        roteiro.expectInput(data(1), "10/02/2019", "31/01/2019");
        roteiro.expectInput(data(2), "10/02/2019", "12/03/2019");
        roteiro.expect(Icon::Question, "Atenção", "Data já digitada, Deseja verificar ?", Button::Yes, Button::Yes);
        roteiro.expectInput(data(2), "12/03/2019", "12/03/2019");
        // With two installments the default is 100 / 2, 50,000. A negative and an empty amount are
        // refused with the default unchanged; "60" is taken and offered for the second as typed,
        // without decimals added.
        roteiro.expectInput(valorParcela(1), "-5", "50,000");
        roteiro.expect(Icon::Question, "Atenção", VALOR_INVALIDO, Button::Yes, Button::Yes);
        roteiro.expectInput(valorParcela(1), "", "50,000");
        roteiro.expect(Icon::Question, "Atenção", VALOR_INVALIDO, Button::Yes, Button::Yes);
        roteiro.expectInput(valorParcela(1), "60", "50,000");
        roteiro.expectInput(valorParcela(2), "abc", "60");
        // Giving up here comes after both dates and one amount were accepted, the latest point
        // tried, and the earlier set must still be whole.
        roteiro.expect(Icon::Question, "Atenção", VALOR_INVALIDO, Button::No, Button::Yes);
        cancelada(roteiro);
        clica(form.btnduplc);
        roteiro.verifyDone();
        EXPECT_EQ(grade(form), "45/1 31/01/2019 33,33 | 45/2 02/03/2019 33,33 | 45/3 01/04/2019 33,34");

        // No: nothing generated, on with the guided sequence (transport open: the volumes).
        escolhe(form.CMBMODALIDADEFRETE, "0 - Por conta do Emitente");
        roteiro.expect(Icon::Question, "Atenção", PERGUNTA_GERAR, Button::No, Button::Yes);
        clica(form.btnduplc);
        roteiro.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), form.txtQtd);
        EXPECT_EQ(form.txttotduplic->text(), "100,00");
    }));
    roteiro.verifyDone();
}

// Adds, replaces, removes and clears installments of a new note by the boxes under the grid. Each
// block continues with the set left by the one before, and the totals expected depend on that.
TEST_F(DuplicatasNotaFisc, AdicionarUma)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        prepara(form);
        // setText skips the formatting done on leaving a box, so the button receives the raw text,
        // such as "40" without decimals.
        const auto digitaDuplicata = [&](const QString& numero, const QString& venc, const QString& valor) {
            form.txtnumeroduplicata->setText(numero);
            form.mskdtvencduplicata->setText(venc);
            form.txtvalorduplicata->setText(valor);
        };
        // The checks in their order: number, due date, amount.
        struct Caso {
            QString numero, venc, valor, mensagem;
        };
        // The first field at fault decides the message: with everything empty it is the number's,
        // with a good number and both others bad the date's. "A3" fails for its letter, though a
        // slash is allowed further down. 31/02/2026 has the shape of a date but does not exist.
        for (const Caso& c : {Caso {"", "", "0,00", "Número da duplicata não digitado, verifique"},
                              Caso {"A3", "10/04/2026", "5,00", "Número da duplicata não digitado, verifique"},
                              Caso {"3", "", "0,00", "Data de Vencimento da duplicata não digitado, verifique"},
                              Caso {"3", "31/02/2026", "5,00", "Data de Vencimento da duplicata não digitado, verifique"},
                              Caso {"3", "10/04/2026", "0,00", "Valor da duplicata invalido, verifique"},
                              Caso {"3", "10/04/2026", "-5", "Valor da duplicata invalido, verifique"}}) {
            digitaDuplicata(c.numero, c.venc, c.valor);
            roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
            clica(form.cmdAdicionarDuplicata);
            roteiro.verifyDone();
            EXPECT_EQ(grade(form), "") << c.numero.toStdString() << " " << c.valor.toStdString();
        }
        // "12/3" taken; another one asked for.
        digitaDuplicata("12/3", "10/05/2026", "40");
        roteiro.expect(Icon::Question, "Duplicatas", "Deseja adicionar outra duplicata ?", Button::Yes, Button::No);
        clica(form.cmdAdicionarDuplicata);
        roteiro.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), form.txtnumeroduplicata);
        EXPECT_EQ(form.txtnumeroduplicata->text(), "");
        EXPECT_EQ(form.txtvalorduplicata->text(), "0,00");
        // An earlier one goes first; the same number again replaces it.
        digitaDuplicata("7", "10/04/2026", "10");
        roteiro.expect(Icon::Question, "Duplicatas", "Deseja adicionar outra duplicata ?", Button::Yes, Button::No);
        clica(form.cmdAdicionarDuplicata);
        digitaDuplicata("12/3", "20/05/2026", "90");
        roteiro.expect(Icon::Question, "Duplicatas", "Deseja adicionar outra duplicata ?", Button::No, Button::No);
        cupomNao(roteiro);
        clica(form.cmdAdicionarDuplicata);
        roteiro.verifyDone();
        EXPECT_EQ(grade(form), "7 10/04/2026 10,00 | 12/3 20/05/2026 90,00");
        EXPECT_EQ(form.txttotduplic->text(), "100,00");
        EXPECT_EQ(gravadas(), "");

        // Up to 12; the 13th refused with the focus on SALVAR.
        for (int i = 1; i <= 10; ++i) {
            digitaDuplicata(QString::number(100 + i), QString("%1/06/2026").arg(i, 2, 10, QChar('0')), "1");
            if (i < 10)
                roteiro.expect(Icon::Question, "Duplicatas", "Deseja adicionar outra duplicata ?", Button::Yes,
                               Button::No);
            clica(form.cmdAdicionarDuplicata);
        }
        roteiro.verifyDone();
        EXPECT_EQ(form.GRIDDUPLICATAS->Rows() - 2, 12);
        EXPECT_EQ(QApplication::focusWidget(), form.cmdConfirmar);
        digitaDuplicata("200", "01/07/2026", "1");
        roteiro.expect(Icon::Information, "Atenção", "O Limite das Duplicatas é 12", Button::Ok);
        // The focus is moved away first; otherwise the check below could pass on the focus left by
        // the twelfth.
        form.txtnumeroduplicata->setFocus();
        clica(form.cmdAdicionarDuplicata);
        roteiro.verifyDone();
        EXPECT_EQ(form.GRIDDUPLICATAS->Rows() - 2, 12);
        EXPECT_EQ(QApplication::focusWidget(), form.cmdConfirmar);

        // EXCLUIR by the number typed: No keeps it, Yes removes it.
        form.txtnumeroduplicata->setText("7");
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir essa duplicata ?", Button::No, Button::No);
        clica(form.cmdExcluirDuplicata);
        EXPECT_EQ(form.GRIDDUPLICATAS->Rows() - 2, 12);
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir essa duplicata ?", Button::Yes, Button::No);
        clica(form.cmdExcluirDuplicata);
        roteiro.verifyDone();
        EXPECT_EQ(form.GRIDDUPLICATAS->Rows() - 2, 11);
        EXPECT_FALSE(grade(form).contains("10/04/2026"));
        EXPECT_EQ(form.txttotduplic->text(), "100,00");

        // The amount box on leaving: empty "0,000", otherwise by the decimals; the
        // total box turns letters to upper case.
        form.txtvalorduplicata->clear();
        digita(form.txtvalorduplicata, "");
        EXPECT_EQ(form.txtvalorduplicata->text(), "0,000");
        digita(form.txtvalorduplicata, "12,5");
        EXPECT_EQ(form.txtvalorduplicata->text(), "12,50");
        digita(form.txtvalorduplicata, "xy");
        EXPECT_EQ(form.txtvalorduplicata->text(), "0,00");
        form.txttotduplic->clear();
        form.txttotduplic->setFocus();
        // Typed key by key, as the change to upper case is about typing. The "AB" is replaced by
        // "0,00" when the set is emptied below.
        QTest::keyClicks(form.txttotduplic, "ab");
        EXPECT_EQ(form.txttotduplic->text(), "AB");

        // ZERAR: No keeps them (still the guided sequence), Yes empties.
        roteiro.expect(Icon::Question, "Atenção", "Deseja Zerar as Duplicatas ?", Button::No, Button::No);
        cupomNao(roteiro);
        clica(form.CMDZERADUPL);
        EXPECT_EQ(form.GRIDDUPLICATAS->Rows() - 2, 11);
        roteiro.expect(Icon::Question, "Atenção", "Deseja Zerar as Duplicatas ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "Atenção", "Duplicatas Zeradas", Button::Ok);
        cupomNao(roteiro);
        clica(form.CMDZERADUPL);
        roteiro.verifyDone();
        EXPECT_EQ(grade(form), "");
        EXPECT_EQ(form.txttotduplic->text(), "0,00");
    }));
    roteiro.verifyDone();
}

// Double clicks on a generated set of a new note: the date column and the amount column can be
// edited, each with its own question, checks and default.
TEST_F(DuplicatasNotaFisc, EdicaoNaGrade)
{
    platform::fixaAgora(QDateTime(QDate(2019, 1, 31), QTime(10, 0)));
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        prepara(form);
        form.txtNumeroNFe->setText("000000045");
        tresParcelas(roteiro, "33,33", "33,33", "33,34");
        cupomNao(roteiro);
        clica(form.btnduplc);
        roteiro.verifyDone();
        const QString antes = grade(form);

        // The number column and the empty last row: nothing.
        duploClique(form, 1, 0);
        duploClique(form, 4, 1);
        EXPECT_EQ(grade(form), antes);

        // Installment 2's date: after installment 3's refused, the same as it taken.
        roteiro.expect(Icon::Question, "Atenção", "Deseja alterar a Data de Vencimento ?", Button::Yes, Button::No);
        // The new date must lie between its neighbours': 02/04 is after installment 3's 01/04, and
        // 30/01 is before installment 1's 31/01. A date equal to a neighbour's is accepted here,
        // unlike in the generation. The default remains the installment's own date through every
        // retry.
        roteiro.expectInput("Digite a data correta", "02/04/2019", "02/03/2019");
        roteiro.expect(Icon::Question, "Atenção", "Data digitada invalida, Deseja verificar ?", Button::Yes, Button::No);
        roteiro.expectInput("Digite a data correta", "30/01/2019", "02/03/2019");
        roteiro.expect(Icon::Question, "Atenção", "Data digitada invalida, Deseja verificar ?", Button::Yes, Button::No);
        roteiro.expectInput("Digite a data correta", "01/04/2019", "02/03/2019");
        duploClique(form, 2, 1);
        roteiro.verifyDone();
        EXPECT_EQ(grade(form), "45/1 31/01/2019 33,3300 | 45/2 01/04/2019 33,3300 | 45/3 01/04/2019 33,3400");
        // Refused, then given up.
        roteiro.expect(Icon::Question, "Atenção", "Deseja alterar a Data de Vencimento ?", Button::Yes, Button::No);
        roteiro.expectInput("Digite a data correta", "x", "31/01/2019");
        roteiro.expect(Icon::Question, "Atenção", "Data digitada invalida, Deseja verificar ?", Button::No, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", "Operação de alteração cancelada", Button::Ok);
        duploClique(form, 1, 1);
        roteiro.verifyDone();

        // A value: letters asked about, then 40 → the total and the mismatch message.
        roteiro.expect(Icon::Question, "Atenção", "Deseja alterar o Valor da Parcela ?", Button::Yes, Button::No);
        // "4O" ends in a letter. 40,005 is rounded up to 40,01, not cut, and 40,01 + 33,33 + 33,34
        // = 106,68 no longer matches 100,00. The mismatch is only reported: the new value stays.
        roteiro.expectInput("Digite o valor correto", "4O", "33,33");
        roteiro.expect(Icon::Question, "Atenção", "Valor digitado invalido, Deseja verificar ?", Button::Yes, Button::No);
        roteiro.expectInput("Digite o valor correto", "40,005", "33,33");
        roteiro.expect(Icon::Critical, "Atenção", NAO_BATE, Button::Ok);
        duploClique(form, 1, 2);
        roteiro.verifyDone();
        EXPECT_EQ(form.GRIDDUPLICATAS->TextMatrix(1, 2), "40,01");
        EXPECT_EQ(form.txttotduplic->text(), "106,68");
        // No at the first question changes nothing.
        roteiro.expect(Icon::Question, "Atenção", "Deseja alterar o Valor da Parcela ?", Button::No, Button::No);
        duploClique(form, 1, 2);
        roteiro.verifyDone();
        EXPECT_EQ(form.GRIDDUPLICATAS->TextMatrix(1, 2), "40,01");
    }));
    roteiro.verifyDone();
}

// A note in edit writes each action at once; made 'S' elsewhere, every action
// is refused with its message and its rows stay.
TEST_F(DuplicatasNotaFisc, NotaEmEdicaoGravaNaHora)
{
    platform::fixaAgora(QDateTime(QDate(2019, 1, 31), QTime(10, 0)));
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        prepara(form);
        emEdicao(form);
        // An installment of another note, to show that replacing note 42's set leaves other notes'
        // rows alone. It sorts last in gravadas, after the numbers starting with 42.
        duplicata("001000000099", 1, "outra");
        tresParcelas(roteiro, "33,33", "33,33", "33,34");
        cupomNao(roteiro);
        clica(form.btnduplc);
        roteiro.verifyDone();
        // The code joins the series 001 and the nine-digit number. The table gives amounts with a
        // point and three decimals, the grid right after the generation with a comma and four.
        const QString tres = "001000000042:1:42/1 31/01/2019 33.330 | 001000000042:1:42/2 02/03/2019 33.330 | "
                             "001000000042:1:42/3 01/04/2019 33.340 | 001000000099:1:outra 10/04/2026 50.000";
        EXPECT_EQ(gravadas(), tres);
        EXPECT_EQ(grade(form), "42/1 31/01/2019 33,3300 | 42/2 02/03/2019 33,3300 | 42/3 01/04/2019 33,3400");

        // ADD of an existing number replaces it; at 3 decimals the amount keeps them.
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
        form.txtnumeroduplicata->setText("42/3");
        form.mskdtvencduplicata->setText("05/04/2019");
        form.txtvalorduplicata->setText("33,345");
        roteiro.expect(Icon::Question, "Duplicatas", "Deseja adicionar outra duplicata ?", Button::No, Button::No);
        cupomNao(roteiro);
        clica(form.cmdAdicionarDuplicata);
        roteiro.verifyDone();
        EXPECT_EQ(valor("SELECT CONCAT(DUP_VENC, ' ', DUP_VALOR) FROM DUPLICATA_NFE WHERE DUP_NUMERO = '42/3'"),
                  "05/04/2019 33.345");
        EXPECT_EQ(grade(form), "42/1 31/01/2019 33,330 | 42/2 02/03/2019 33,330 | 42/3 05/04/2019 33,345");

        // EXCLUIR deletes the stored row.
        form.txtnumeroduplicata->setText("42/1");
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir essa duplicata ?", Button::Yes, Button::No);
        clica(form.cmdExcluirDuplicata);
        roteiro.verifyDone();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM DUPLICATA_NFE WHERE DUP_NFE = '001000000042'"), "2");
        EXPECT_EQ(grade(form), "42/2 02/03/2019 33,330 | 42/3 05/04/2019 33,345");

        // Transmitted elsewhere: generation, ADD, the grid edit, EXCLUIR and ZERAR write nothing.
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_STATUS = 'S'");
        const QString guardadas = gravadas();
        const QString transmitida = "Essa nota já foi transmitida, impossivel editar.";
        // The dialogue runs to its end and the refusal comes only at the write; the coupon
        // question does not follow, and the grid keeps the stored set.
        tresParcelas(roteiro, "33,33", "33,33", "33,34");
        roteiro.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        clica(form.btnduplc);
        roteiro.verifyDone();
        EXPECT_EQ(grade(form), "42/2 02/03/2019 33,330 | 42/3 05/04/2019 33,345");
        form.txtnumeroduplicata->setText("9");
        form.mskdtvencduplicata->setText("05/05/2019");
        form.txtvalorduplicata->setText("1");
        // The refusal takes the place of the question about another installment.
        roteiro.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        clica(form.cmdAdicionarDuplicata);
        roteiro.verifyDone();
        // Row 1 is now 42/2, as 42/1 was deleted. The cell must show the old 33,330 after the
        // refusal, not the typed 1.
        roteiro.expect(Icon::Question, "Atenção", "Deseja alterar o Valor da Parcela ?", Button::Yes, Button::No);
        roteiro.expectInput("Digite o valor correto", "1", "33,33");
        roteiro.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        duploClique(form, 1, 2);
        roteiro.verifyDone();
        EXPECT_EQ(form.GRIDDUPLICATAS->TextMatrix(1, 2), "33,330");
        form.txtnumeroduplicata->setText("42/2");
        roteiro.expect(Icon::Question, "Atenção", "Deseja excluir essa duplicata ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        clica(form.cmdExcluirDuplicata);
        // Unlike the refused generation, a refused ZERAR still goes on to the coupon question.
        roteiro.expect(Icon::Question, "Atenção", "Deseja Zerar as Duplicatas ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", transmitida, Button::Ok);
        cupomNao(roteiro);
        clica(form.CMDZERADUPL);
        roteiro.verifyDone();
        // One comparison with the copy taken before the first attempt covers all five refused
        // actions.
        EXPECT_EQ(gravadas(), guardadas);
        EXPECT_EQ(grade(form), "42/2 02/03/2019 33,330 | 42/3 05/04/2019 33,345");
    }));
    roteiro.verifyDone();
}

} // namespace
