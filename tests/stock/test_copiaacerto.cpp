// The crash copy of the entry tab: written by the window opened from the menu
// as lines are added, under this terminal's name, in one transaction; and the
// screen rebuilt from it when the window opens again.
#include "cenarioitens.h"

#include "stock/acertoestoque.h"

#include <iostream>

using namespace cenarioitens;

namespace {

using testsupport::ScriptedInteraction;

// Tests how the entry grid is stored in ACERTO_ESTOQUE_TEMP and rebuilt from it. A test fills the
// table either by adding lines through the window (adiciona) or by inserting rows directly
// (linhaGuardada), then reopens the window with naTelaRecuperada and compares grid, header and
// flags. Rows are keyed by terminal and item number, and the header values are repeated on the
// item rows. The last tests cover a refused write, which must leave the earlier rows in place, and
// the number of statements one write costs.
const QString RECUPERACAO = QStringLiteral(
    "Ocorreu um fechamento forçado do sistema durante o preenchimento de uma requisição. Os dados que estavam sendo "
    "preenchidos serão carregados da maneira que estavam no ultimo ponto de salvamento de segurança.");

struct Copia : cenarioitens::Itens {
    // Opens the window from the menu when this terminal has a copy: the
    // notice, then the window worked while it is shown.
    void naTelaRecuperada(const std::function<void()>& acoes)
    {
        // The expectations are queued before the action is triggered, because the notice and the
        // window appear while trigger() is still running. The notice must come first. frm points
        // at the reopened window while acoes runs and is null again afterwards, so grid and box
        // helpers that rely on it belong inside acoes.
        std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
        QAction* acao = principal->findChild<QAction*>("mnuAcerto");
        ASSERT_NE(acao, nullptr);
        bool aberta = false;
        ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção", RECUPERACAO, Button::Ok);
        roteiro.expectModal("FrmAcertoEstoque", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<stock::FrmAcertoEstoque>(d, [&](stock::FrmAcertoEstoque& f) {
                frm = &f;
                acoes();
                frm = nullptr;
            });
        });
        acao->trigger();
        roteiro.verifyDone();
        EXPECT_TRUE(aberta);
    }
    void adiciona(const QString& codigo, const QString& lote, const QString& quantidade)
    {
        linhaDeEntrada(codigo, lote, quantidade);
        ScriptedInteraction roteiro;
        clicaCom("btnAdicionar", roteiro);
    }
    QStringList codigos() const
    {
        QStringList c;
        // Row 0 holds the headings and the last row is the empty one, so the items are rows 1 to
        // Rows() - 2. With three items Rows() is 5 and the loop reads rows 1 to 3.
        for (int r = 1; r <= grade()->Rows() - 2; ++r)
            c << celula(r, "Cod.");
        return c;
    }
    int linhasDaCopia(const QString& terminal = TERMINAL)
    {
        return conta("SELECT COUNT(*) FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?", {terminal});
    }
    QString daCopia(const char* coluna, const QString& item)
    {
        // A column name cannot be a bound parameter, so it is put into the SQL text and must be a
        // literal from the test; terminal and item are bound.
        return banco()
            .consulta(QString("SELECT %1 FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ? AND ITEM_TEMP = ?")
                          .arg(coluna),
                      {TERMINAL, item})
            .texto(0);
    }
    // A stored copy row: item number, product, cost, sale price, and other columns.
    void linhaGuardada(int item, const QString& produto, const QString& custo, const QString& venda,
                       const QHash<QString, QString>& outras = {})
    {
        // colunas and valores are matched by position, so a column added to one needs its value at
        // the same place in the other. Keys in outras must not repeat a column listed here, since
        // an INSERT naming a column twice is refused.
        QStringList colunas {"TERMINAL_TEMP", "ITEM_TEMP", "OBS_TEMP", "CODIGO_PRODUTO_TEMP", "OPERACAO_TEMP",
                             "VALOR_CUSTO_PRODUTO_TEMP", "VALOR_VENDA_PRODUTO_TEMP", "QTD_PRODUTO_TEMP"};
        QVariantList valores {TERMINAL, QString::number(item), "", produto, "+", custo, venda, "1"};
        for (auto i = outras.cbegin(); i != outras.cend(); ++i) {
            colunas << i.key();
            valores << i.value();
        }
        // One "?," per column, with the last comma cut off: the eight base columns plus two extras
        // give ten marks.
        banco().executa(QString("INSERT INTO ACERTO_ESTOQUE_TEMP (%1) VALUES (%2)")
                            .arg(colunas.join(','), QString("?,").repeated(colunas.size()).chopped(1)),
                        valores);
    }
};

// Three lines typed, the window gone without saving: reopened, the notice,
// the lines in their order, the header, flags, totals and operation, the
// alteration state.
TEST_F(Copia, TresLinhasVoltamComoEstavam)
{
    // This row has the same item number as the first line added below but another terminal, so a
    // delete or a load that ignored the terminal would show up as a missing row or as an extra
    // OUTRO line.
    banco().executa("INSERT INTO ACERTO_ESTOQUE_TEMP (TERMINAL_TEMP, ITEM_TEMP, OBS_TEMP, CODIGO_PRODUTO_TEMP) "
                    "VALUES (?, '1', '', 'OUTRO')",
                    {OUTRO_TERMINAL});
    naTela([&] {
        marca("optSoma");
        digita("txtNota", "123");
        auto* emissao = w<core::MascaraEdit>("mskdtemiss");
        emissao->setFocus();
        // The mask is filled from the cursor onwards, so it has to stand at the start for 10032019
        // to become 10/03/2019.
        emissao->setCursorPosition(0);
        QTest::keyClicks(emissao, "10032019");
        digita("txtForn", "5");
        enter("txtForn");
        digita("TxtObs", "entrega parcial");
        marca("chkBonificacao");
        marca("CHKPRODUCAO");
        adiciona("P1", "20", "2");
        EXPECT_EQ(linhasDaCopia(), 1) << "the first add writes the copy";
        adiciona("P2", "30", "3");
        // Both totals change after two lines are already stored; the next add has to write the
        // header as it stands then. The text "abc" is there to see how the restore treats a total
        // it cannot read.
        w("txtFrete")->setText("5,00");
        w("TxtTotICMS")->setText("abc");
        adiciona("P3", "10", "1");
        EXPECT_EQ(linhasDaCopia(), 3);
        EXPECT_EQ(daCopia("CODIGO_PRODUTO_TEMP", "3"), "P3");
        for (const char* item : {"1", "2", "3"}) {
            EXPECT_EQ(daCopia("NUM_NOTA_TEMP", item), "123");
            EXPECT_EQ(daCopia("FLAG_BONIFICACAO", item), "1");
            EXPECT_EQ(daCopia("FLAG_PERDA", item), "0");
            // The stored 2 comes back below as Qt::PartiallyChecked, whose own value in Qt is 1,
            // so the column cannot simply be cast to a check state.
            EXPECT_EQ(daCopia("FLAG_ALTERA_APENAS_ESTOQUE", item), "2");
        }
        EXPECT_EQ(daCopia("TOTAL_FRETE_TEMP", "3"), "5,00");
        EXPECT_EQ(daCopia("DT_EMISS_NOTA_TEMP", "3"), "10/03/2019");
    });
    EXPECT_EQ(linhasDaCopia(OUTRO_TERMINAL), 1) << "another terminal's copy";
    naTelaRecuperada([&] {
        EXPECT_EQ(codigos(), QStringList({"P1", "P2", "P3"}));
        EXPECT_EQ(celula(1, "Qtde"), "2,000");
        // The cost is the lot value over the quantity: 30 / 3 = 10,0000.
        EXPECT_EQ(celula(2, "Custo $"), "10,0000");
        EXPECT_EQ(celula(1, "Margem"), "50,0");
        EXPECT_EQ(celula(1, "UN"), "UN");
        EXPECT_EQ(celula(1, "CFOP Ent."), "1102");
        EXPECT_EQ(texto("txtNota"), "123");
        EXPECT_EQ(texto("txtForn"), "5");
        EXPECT_EQ(texto("lblForn"), "DISTRIBUIDORA SUL");
        EXPECT_EQ(texto("TxtObs"), "ENTREGA PARCIAL");
        EXPECT_EQ(w<core::MascaraEdit>("mskdtemiss")->text(), "10/03/2019");
        EXPECT_TRUE(w<QCheckBox>("chkBonificacao")->isChecked());
        EXPECT_TRUE(w<QCheckBox>("CHKPRODUCAO")->isChecked());
        EXPECT_FALSE(w<QCheckBox>("chkPerda")->isChecked());
        EXPECT_EQ(w<QCheckBox>("chkalteraqtd")->checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(w<QRadioButton>("optSoma")->isChecked());
        EXPECT_EQ(texto("txtFrete"), "5,00");
        EXPECT_EQ(texto("TxtTotICMS"), "0,00") << "a total that is no number";
        EXPECT_EQ(w<QTabWidget>("SSTab1")->currentIndex(), 0);
        // ALTERACAO is set while cod_alteracao is empty, so code that tests the flag cannot count
        // on having a code after a restore.
        EXPECT_TRUE(frm->ALTERACAO);
        EXPECT_TRUE(frm->cod_alteracao.isEmpty());
        // These fields hold the header values apart from the boxes, so the restore has to fill
        // both.
        EXPECT_EQ(frm->NotaDigitada, "123");
        EXPECT_EQ(frm->FornecedorDigitado, "5");
        EXPECT_EQ(frm->EmissaoDigitada, "10/03/2019");
        EXPECT_EQ(linhasDaCopia(), 3) << "the copy stays while the entry is on screen";
    });
    EXPECT_EQ(linhasDaCopia(OUTRO_TERMINAL), 1);
}

// Lines come back in the order they were typed, also past the ninth.
TEST_F(Copia, DozeLinhasNaOrdemDigitada)
{
    // Twelve lines are needed to tell numeric order from text order, which would give 1, 10, 11,
    // 12, 2.
    for (int i = 1; i <= 12; ++i)
        linhaGuardada(i, QString("L%1").arg(i), "1,00", "2,00");
    naTelaRecuperada([&] {
        QStringList esperados;
        for (int i = 1; i <= 12; ++i)
            esperados << QString("L%1").arg(i);
        EXPECT_EQ(codigos(), esperados);
    });
}

// What the copy does not keep is made again; what it kept wrongly reads safely.
TEST_F(Copia, MargemUnidadeDatasETotaisRestaurados)
{
    const QString longa = QString(100, u'D');
    // Margin is worked out from cost and sale: (12,50 - 10,00) / 10,00 = 25,0. An unfilled date
    // mask stays as it is, totals that are empty or not numeric become 0,00, and an empty
    // FLAG_ALTERA_APENAS_ESTOQUE gives the partial state.
    linhaGuardada(1, "P1", "10,00", "12,50",
                  {{"DT_EMISS_NOTA_TEMP", "__/__/____"}, {"TOTAL_FRETE_TEMP", ""}, {"TOTAL_IPI_TEMP", "x1"},
                   {"FLAG_ALTERA_APENAS_ESTOQUE", ""}, {"FLAG_PERDA", ""}, {"DESCRICAO_PRODUTO_TEMP", longa}});
    // A zero cost would mean dividing by zero, and the next row has no prices at all; both must
    // show a margin of 0,0.
    linhaGuardada(2, "P9", "0", "5,00", {{"FLAG_ALTERA_APENAS_ESTOQUE", ""}});
    linhaGuardada(3, "P2", "", "", {{"FLAG_ALTERA_APENAS_ESTOQUE", ""}});
    naTelaRecuperada([&] {
        EXPECT_EQ(codigos(), QStringList({"P1", "P9", "P2"}));
        EXPECT_EQ(celula(1, "Margem"), "25,0");
        EXPECT_EQ(celula(2, "Margem"), "0,0");
        EXPECT_EQ(celula(3, "Margem"), "0,0");
        EXPECT_EQ(celula(1, "UN"), "UN");
        EXPECT_EQ(celula(2, "UN"), "") << "a product no longer registered";
        EXPECT_EQ(celula(1, "Descrição"), longa);
        EXPECT_EQ(w<core::MascaraEdit>("mskdtemiss")->text(), "__/__/____");
        EXPECT_EQ(texto("txtFrete"), "0,00");
        EXPECT_EQ(texto("txtIpi"), "0,00");
        EXPECT_EQ(w<QCheckBox>("chkalteraqtd")->checkState(), Qt::PartiallyChecked);
        EXPECT_FALSE(w<QCheckBox>("chkPerda")->isChecked());
    });
}

// A value longer than the column is cut and the copy still restores.
TEST_F(Copia, TextoLongoCortado)
{
    naTela([&] {
        frm->AdicionaLinhaAcerto({{"Cod.", "P1"}, {"", "+"}, {"Descrição", QString(300, u'Ç')}, {"Qtde", "1"}});
        frm->GravaAcertoTemp();
        // The cut counts characters, not bytes: Ç takes two bytes in UTF-8, so a cut at 100 bytes
        // would leave 50 of them.
        EXPECT_EQ(daCopia("DESCRICAO_PRODUTO_TEMP", "1"), QString(100, u'Ç'));
    });
    naTelaRecuperada([&] { EXPECT_EQ(celula(1, "Descrição"), QString(100, u'Ç')); });
}

// A write the server refuses after the delete leaves the previous copy; the
// window says nothing and the line is added.
TEST_F(Copia, FalhaDepoisDoDeleteMantemACopiaAnterior)
{
    naTela([&] {
        adiciona("P1", "20", "2");
        ASSERT_EQ(linhasDaCopia(), 1);
        // The trigger refuses the insert, not the delete before it, so the old row survives only
        // if both are in one transaction that is rolled back.
        banco().executa("CREATE TRIGGER FALHA_COPIA_ACERTO BEFORE INSERT ON ACERTO_ESTOQUE_TEMP FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
        EXPECT_ANY_THROW(stock::GravaCopiaAcerto(TERMINAL, {QStringList {"outra"}}));
        EXPECT_EQ(linhasDaCopia(), 1);
        EXPECT_EQ(daCopia("CODIGO_PRODUTO_TEMP", "1"), "P1");
        // The direct call above throws, but the same failure during an add stays inside the
        // window: the grid has two items while the table still has one row.
        adiciona("P2", "30", "3");
        EXPECT_EQ(itens(), 2);
        EXPECT_EQ(linhasDaCopia(), 1) << "the previous copy";
        banco().executa("DROP TRIGGER FALHA_COPIA_ACERTO");
        // A write stores the whole grid, so this add also brings in P2, which the refused write
        // had left out.
        adiciona("P3", "10", "1");
        EXPECT_EQ(linhasDaCopia(), 3) << "the next write is whole";
    });
}

// The counter belongs to the session, so it has to be read on the connection that does the write.
// Column 1 is the value, after the variable name.
qint64 perguntas() { return banco().consulta("SHOW SESSION STATUS LIKE 'Questions'").campo(1).toLongLong(); }

// One write runs as many statements for 500 lines as for 1.
TEST_F(Copia, MesmasInstrucoesParaUmaLinhaEQuinhentas)
{
    const auto instrucoes = [&](int linhas) {
        QList<QStringList> copia;
        for (int i = 0; i < linhas; ++i) {
            // A row holds the header cells first and then the item cells, in the order of the two
            // column lists.
            QStringList l(stock::ColunasCabecalhoCopia().size(), "0,00");
            for (const auto& c : stock::ColunasItemCopia())
                l << QString("%1-%2").arg(c.coluna).arg(i);
            copia.append(l);
        }
        const qint64 antes = perguntas();
        stock::GravaCopiaAcerto(TERMINAL, copia);
        const qint64 depois = perguntas();
        EXPECT_EQ(linhasDaCopia(), linhas);
        // The second reading counts itself, hence the 1 taken off: 40 before and 45 after mean 4
        // statements for the write. The row count above runs after that reading and stays out of
        // the figure.
        return depois - antes - 1;
    };
    instrucoes(1);   // the session's first write reads the server's packet size
    const qint64 uma = instrucoes(1);
    const qint64 quinhentas = instrucoes(500);
    std::cout << "statements: 1 line " << uma << ", 500 lines " << quinhentas << std::endl;
    EXPECT_LE(uma, 10);
    // Equality is the point of the test: one statement per row would add 499 here.
    EXPECT_EQ(quinhentas, uma);
}

} // namespace
