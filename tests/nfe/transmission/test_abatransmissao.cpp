/*
 * Drives the transmission tab of the NF-e window through its widgets and checks what its grids,
 * buttons, labels and timers show. Each test writes firms and notes straight into the test
 * database, opens the window, and then switches pages, because the lists are read from the
 * database and not handed to the tab. Message boxes and modal forms are answered by a script
 * object that must be told what to expect before the action that raises them. The clock is fixed
 * for the whole test, so date limits are repeatable. Rules offered as free functions are also
 * called directly, without going through a widget.
 */
#include "nfe/transmission/abatransmissao.h"
#include "nfe/transmission/listasnfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::transmission::AbaTransmissao;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString TITULO = QStringLiteral("Nota Fiscal Eletrônica Versão - 4.0");
// The seven-day limit of the maintenance list counts back from this date, so the emission dates in
// that test must move together with it.
const QDateTime AGORA(QDate(2026, 3, 2), QTime(7, 5, 9));
const QString CNPJ1 = QStringLiteral("11.222.333/0001-81");
const QString CNPJ2 = QStringLiteral("44.555.666/0001-72");

// One row of the notes table. The defaults describe an authorised, already printed note of issuer
// 1 to client 7, the case in which all the action buttons are enabled, so a test names just what
// differs. Designated initializers must follow the declaration order, so reordering these fields
// breaks the tests that use them.
struct Nota {
    int emitente = 1;
    int serie = 1;
    qint64 numero = 1;
    QString status = "S";
    QString situacao = "AUTORIZADO";
    QString emissao = "2026-03-01 10:00:00";
    QString tipo = "C";
    QString destinatario = "7";
    QString impressa = "S";
    QString selecao = "";
    QString cce = "";
    QString chave = "";
};

// The fixture owns the window through dialogo, while frm is a plain pointer to the same object,
// valid only after abre() and until dialogo is reset. The helpers that look up widgets go through
// frm and therefore need an open window.
struct AbaTransmissaoTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> dialogo;
    FrmNotaFiscalEletronica* frm = nullptr;

    // The connection has to be made before the first cx() statement. The tables are emptied here
    // and not after the test, so a test starts clean even when the one before it stopped halfway.
    AbaTransmissaoTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"QUEDA_NFE", "QUEDA_NFE_PRODUTOS", "EMPRESAS", "NOTA_FISCAL_ELETRONICA", "CLIENTES", "FORNECEDORES", "CUPOM_NFE",
                              "MENSAGEM_TOVIN", "CONFIGURA", "ESTADOS", "CIDADES"})
            cx().executa(QString("DELETE FROM ") + t);
        // The row goes in before the configuration is reset, so whatever is read after the reset
        // finds 'N' and not an earlier test's value.
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA) VALUES ('N')");
        core::reiniciaConfiguracaoGeral();
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        nfe::entry::reiniciaEstadoNFe();
        platform::fixaAgora(AGORA);
        // Client and supplier share code 7 on purpose: only the recipient type, C or F, can tell
        // which name belongs to a note.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (7, 'JOAO CLIENTE')");
        cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (7, 'FORNECEDOR SETE')");
    }
    // The window goes first, while the clock is still fixed. Left to the member destructors, it
    // would outlive this body and close under the real time.
    ~AbaTransmissaoTest() override
    {
        dialogo.reset();
        platform::fixaAgora(std::nullopt);
    }

    static void firma(int cod, const QString& nome, const QString& cnpj, const QString& padrao = "N")
    {
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                     "EMP_PADRAO_NFE) VALUES (?, ?, ?, '123', 'RUA A', 'CENTRO', 'SP', 'SAO PAULO', ?)",
                     {cod, nome, cnpj, padrao});
    }
    // Firm 1 carries the 'S' of the default issuer and is the one whose notes the tests expect to
    // see. Firm 2 is there so that a list that forgets to filter by issuer shows too many rows.
    static void duasFirmas()
    {
        firma(1, "PADARIA ESTRELA", CNPJ1, "S");
        firma(2, "MERCADO LUA", CNPJ2);
    }
    // Operation, total and e-mail flag are the same for every note inserted here; the lists show
    // them as "venda", "12,50" and "N". The issuer is bound as text, unlike the series and number.
    static void nota(const Nota& n)
    {
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_SITUACAO, NFE_DTEMISS, NFE_NATUOPER, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_TOTALNOTA, "
                     "NFE_NOTA_IMPRESSA, NFE_SELECAO, NFE_ORDEM_CCE, NFE_CHAVEACESSO, NFE_ENVIO_EMAIL) "
                     "VALUES (?, ?, ?, ?, ?, ?, 'venda', ?, ?, 12.5, ?, ?, ?, ?, 'N')",
                     {QString::number(n.emitente), n.serie, n.numero, n.status, n.situacao, n.emissao, n.tipo,
                      n.destinatario, n.impressa, n.selecao, n.cce, n.chave});
    }

    // May be called again within a test: the new window is built before reset() destroys the old
    // one, and frm is then moved to the new one. The window is really shown, since the mouse
    // helpers and the visibility checks depend on it.
    FrmNotaFiscalEletronica& abre()
    {
        dialogo.reset(core::criaFormulario("FrmNotaFiscalEletronica", TITULO));
        frm = qobject_cast<FrmNotaFiscalEletronica*>(dialogo.get());
        EXPECT_NE(frm, nullptr);
        frm->resize(1400, 900);
        frm->show();
        return *frm;
    }
    AbaTransmissao& aba() const
    {
        AbaTransmissao* a = AbaTransmissao::da(*frm);
        EXPECT_NE(a, nullptr);
        return *a;
    }
    // Page 0 is where cmdGerarnota leads, 1 holds the maintenance grids and 2 the transmission
    // grids. QTabWidget signals only a change of page, so a test that wants a refill goes to
    // another page and comes back.
    void mostraAba(int i) const { w<QTabWidget>("SSTab2")->setCurrentIndex(i); }
    // findChild filters by type as well as by object name, so a widget that exists under this name
    // with another class also counts as not found.
    template <class W = QWidget>
    W* w(const char* nome) const
    {
        W* c = frm->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    core::Grade* grade(const char* nome) const { return w<core::Grade>(nome); }
    // Row 0 holds the captions and the last row is always blank, so data runs from 1 to Rows() -
    // 2. A grid with no notes has 2 rows and yields an empty list. Comparing the whole list checks
    // the count and the order along with the values.
    QStringList coluna(const char* nomeGrade, int col) const
    {
        QStringList v;
        core::Grade* g = grade(nomeGrade);
        for (int l = 1; l <= g->Rows() - 2; ++l)
            v << g->TextMatrix(l, col);
        return v;
    }
    // Sends a mouse press and release, which a disabled button ignores, so a test can also press a
    // button without first checking its state.
    void clica(const char* botao) const { QTest::mouseClick(w<QPushButton>(botao), Qt::LeftButton); }
    // The operator's double click on a cell of a grid (row 0 holds the
    // captions): a click on the cell's centre, then the double click.
    void duploClique(const char* nomeGrade, int linha, int col) const
    {
        core::Grade* g = grade(nomeGrade);
        // Grid rows count the caption row but model rows do not: with one fixed row, grid row 1 is
        // model row 0.
        const QModelIndex indice = g->model()->index(linha - g->FixedRows(), col);
        // A cell outside the viewport has no point that can be clicked, which matters for the far
        // columns such as the access key in column 10.
        g->scrollTo(indice);
        const QPoint ponto = g->visualRect(indice).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
        // Proves that the first click landed on the intended cell before the double click acts on
        // it. A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(g->Row(), linha);
        ASSERT_EQ(g->Col(), col);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
    }
    bool habilitado(const char* botao) const { return w<QPushButton>(botao)->isEnabled(); }
    // The grid gives the colour of its current cell, so reading it moves the current cell to
    // column 1 of the row.
    int corDaLinha(const char* nomeGrade, int linha) const
    {
        core::Grade* g = grade(nomeGrade);
        g->setRow(linha);
        g->setCol(1);
        return g->CellForeColor();
    }
};

// Red sits in the lowest byte, then green, then blue: cor(128, 128, 0) is 128 + 256 * 128 = 32896.
int cor(int r, int g, int b) { return r + 256 * g + 65536 * b; }

} // namespace

// ---------------------------------------------------------------- lists

TEST_F(AbaTransmissaoTest, ListasDeUmEmitenteComSuasOrdensENomes)
{
    duasFirmas();
    // Status 'S', the default, sends a note to gridtransmitidas and 'N' to gridNotas. Notes 1/5
    // and 2/5 share a number and 1/4 points to a client that does not exist, so series, recipient
    // type and a missing name are all exercised.
    nota({.serie = 1, .numero = 5, .situacao = "AUTORIZADO", .impressa = "N", .chave = "NFe3526"});
    nota({.serie = 2, .numero = 5, .situacao = "REJEITADO", .tipo = "F", .cce = "1"});
    nota({.serie = 1, .numero = 4, .situacao = "CANCELADO", .destinatario = "99"});
    nota({.serie = 1, .numero = 6, .status = "N", .situacao = "SALVO", .selecao = "X"});
    nota({.serie = 2, .numero = 6, .status = "N", .situacao = "SALVO", .tipo = "F"});
    // The other issuer's notes never show.
    nota({.emitente = 2, .serie = 1, .numero = 9});
    nota({.emitente = 2, .serie = 1, .numero = 10, .status = "N"});
    abre();
    mostraAba(2);

    // A code is the series in three digits followed by the number in nine, so 2/5 reads
    // 002000000005. This list runs downwards, whereas gridNotas below puts series 1 before series
    // 2.
    EXPECT_EQ(coluna("gridtransmitidas", 1), (QStringList {"002000000005", "001000000005", "001000000004"}));
    // Recipient 7 of type F is the supplier and of type C the client. Client 99 is not registered,
    // and the note must stay listed with a blank name instead of dropping out.
    EXPECT_EQ(coluna("gridtransmitidas", 2), (QStringList {"FORNECEDOR SETE", "JOAO CLIENTE", ""}));
    EXPECT_EQ(coluna("gridtransmitidas", 0), (QStringList {"", "", ""}));
    EXPECT_EQ(coluna("gridtransmitidas", 3), (QStringList {"venda", "venda", "venda"}));
    EXPECT_EQ(coluna("gridtransmitidas", 4), (QStringList {"12,50", "12,50", "12,50"}));
    EXPECT_EQ(coluna("gridtransmitidas", 5), (QStringList {"01/03/2026", "01/03/2026", "01/03/2026"}));
    EXPECT_EQ(coluna("gridtransmitidas", 6), (QStringList {"REJEITADO", "AUTORIZADO", "CANCELADO"}));
    EXPECT_EQ(coluna("gridtransmitidas", 7), (QStringList {"1", "", ""}));
    EXPECT_EQ(coluna("gridtransmitidas", 8), (QStringList {"S", "N", "S"}));
    EXPECT_EQ(coluna("gridtransmitidas", 9), (QStringList {"N", "N", "N"}));
    EXPECT_EQ(coluna("gridtransmitidas", 10), (QStringList {"", "NFe3526", ""}));
    EXPECT_EQ(grade("gridtransmitidas")->TextMatrix(0, 10), "CHAVE ACESSO");
    EXPECT_EQ(grade("gridtransmitidas")->Rows(), 5);   // the empty row stays last
    // The colour follows the situation: dark red for rejected, dark green for authorised, olive
    // for cancelled.
    EXPECT_EQ(corDaLinha("gridtransmitidas", 1), cor(128, 0, 0));
    EXPECT_EQ(corDaLinha("gridtransmitidas", 2), cor(0, 128, 0));
    EXPECT_EQ(corDaLinha("gridtransmitidas", 3), cor(128, 128, 0));

    EXPECT_EQ(coluna("gridNotas", 1), (QStringList {"001000000006", "002000000006"}));
    // The mark of an untransmitted note comes from NFE_SELECAO, so the stored X of note 1/6 is
    // already there when the list is filled.
    EXPECT_EQ(coluna("gridNotas", 0), (QStringList {"X", ""}));
    EXPECT_EQ(coluna("gridNotas", 2), (QStringList {"JOAO CLIENTE", "FORNECEDOR SETE"}));
    EXPECT_EQ(grade("gridNotas")->TextMatrix(0, 0), "SELEC");
    EXPECT_EQ(grade("gridNotas")->ColWidth(2), 4830);
}

TEST_F(AbaTransmissaoTest, TransmitidasDeSeteDiasNaManutencao)
{
    duasFirmas();
    // With the clock at 2 March 2026, seven days back is 23 February, which is still listed; 22
    // February is not.
    nota({.serie = 1, .numero = 3, .emissao = "2026-02-23 23:59:00"});               // 7 days back
    nota({.serie = 1, .numero = 4, .situacao = "REJEITADO", .emissao = "2026-03-02 08:00:00"});
    nota({.serie = 2, .numero = 1, .emissao = "2026-03-01 08:00:00"});
    nota({.serie = 1, .numero = 2, .emissao = "2026-02-22 12:00:00"});               // 8 days back
    nota({.serie = 1, .numero = 9, .status = "N", .emissao = "2026-03-02 08:00:00"});
    abre();
    mostraAba(1);
    // This grid has no mark column, so the code is in column 0. The order is not that of the
    // dates: note 1/3 of 23 February stands before 2/1 of 1 March.
    EXPECT_EQ(coluna("gridexportados", 0), (QStringList {"001000000004", "001000000003", "002000000001"}));
    EXPECT_EQ(coluna("gridexportados", 2), (QStringList {"VENDA", "VENDA", "VENDA"}));
    EXPECT_EQ(corDaLinha("gridexportados", 1), cor(128, 0, 0));
    EXPECT_EQ(corDaLinha("gridexportados", 2), cor(0, 128, 0));
    EXPECT_EQ(coluna("GRIDNOTAMANUTENCAO", 0), (QStringList {"001000000009"}));

    // The paint methods replace the dark shades of the fill with bright ones, 128 becoming 255, on
    // the rows already listed.
    aba().PintaNotasExportadas();
    EXPECT_EQ(corDaLinha("gridexportados", 1), cor(255, 0, 0));
    EXPECT_EQ(corDaLinha("gridexportados", 2), cor(0, 255, 0));
    mostraAba(2);
    aba().PintaNotasTransmitidas();
    // The transmitted list is led by the series, downwards: 2/1 takes row 1 although its number is
    // lower, which leaves the rejected 1/4 on row 2.
    EXPECT_EQ(corDaLinha("gridtransmitidas", 2), cor(255, 0, 0));
}

TEST_F(AbaTransmissaoTest, PaginasDeTrezentasPeloNumeroAbsoluto)
{
    duasFirmas();
    QStringList linhas;
    // 650 notes make two full pages of 300 and a last one of 50: 650 to 351, 350 to 51 and 50 to
    // 1. They go in with a single statement, sparing 650 round trips.
    for (int n = 1; n <= 650; ++n)
        linhas << QStringLiteral("('1', 1, %1, 'S', 'AUTORIZADO', '2026-03-01', 'C', '7', 1, 'S')").arg(n);
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                 "NFE_SITUACAO, NFE_DTEMISS, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_TOTALNOTA, NFE_NOTA_IMPRESSA) "
                 "VALUES " + linhas.join(','));
    abre();
    mostraAba(2);
    auto* g = grade("gridtransmitidas");
    // Checks size, first and last code of the page. Both paging buttons are expected to stay
    // enabled even at the ends, where pressing them changes nothing.
    const auto pagina = [&](const char* primeiro, const char* ultimo, int quantos) {
        EXPECT_EQ(g->Rows() - 2, quantos);
        EXPECT_EQ(g->TextMatrix(1, 1), primeiro);
        EXPECT_EQ(g->TextMatrix(g->Rows() - 2, 1), ultimo);
        EXPECT_TRUE(habilitado("CMDFRENTE"));
        EXPECT_TRUE(habilitado("CMDTRAZ"));
    };
    pagina("001000000650", "001000000351", 300);
    clica("CMDFRENTE");
    pagina("001000000350", "001000000051", 300);
    clica("CMDTRAZ");
    pagina("001000000650", "001000000351", 300);
    clica("CMDTRAZ");   // nothing newer: the page stays
    pagina("001000000650", "001000000351", 300);
    clica("CMDFRENTE");
    clica("CMDFRENTE");
    pagina("001000000050", "001000000001", 50);
    // The last page starts at 50, so row 3 is note 48. Its mark is the witness that the next press
    // leaves the grid alone.
    duploClique("gridtransmitidas", 3, 1);
    EXPECT_EQ(g->TextMatrix(3, 0), "X");
    clica("CMDFRENTE");   // nothing older: the page and its marks stay
    pagina("001000000050", "001000000001", 50);
    EXPECT_EQ(g->TextMatrix(3, 0), "X");
}

TEST_F(AbaTransmissaoTest, FiltroDoDestinatario)
{
    duasFirmas();
    nota({.numero = 1, .tipo = "C", .destinatario = "7"});
    nota({.numero = 2, .tipo = "F", .destinatario = "7"});
    nota({.numero = 3, .tipo = "C", .destinatario = "8"});
    abre();
    mostraAba(2);
    // The code is what stands before the dash, with blanks trimmed, and the suffix (FORNECEDOR)
    // turns the type from client to supplier. Text that is no known code is compared as plain data
    // and matches nothing, while an empty caption lifts the filter. The cases share one window, so
    // each must replace the filter of the one before.
    const struct {
        const char* legenda;
        QStringList codigos;
    } casos[] = {
        {"7 - JOAO CLIENTE", {"001000000001"}},
        {"7 - FORNECEDOR SETE (FORNECEDOR)", {"001000000002"}},
        {"  8-X", {"001000000003"}},
        {"SEM TRACO", {}},                         // the whole caption is the code
        {"-7", {}},                                // a "-" only as the first character
        {"' OR 1=1 -- ", {}},
        {"", {"001000000003", "001000000002", "001000000001"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.legenda);
        aba().MostraDestinatario(QString::fromUtf8(c.legenda));
        aba().ListaNotasTransmitidas(CNPJ1, true, false);
        EXPECT_EQ(coluna("gridtransmitidas", 1), c.codigos);
    }
    const auto f = nfe::transmission::LeFiltroDestinatario("12 - ACME (FORNECEDOR)");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->codigo, "12");
    EXPECT_EQ(f->tipo, "F");
}

TEST_F(AbaTransmissaoTest, SemEmitenteSoCabecalhosEPaginasInertes)
{
    // The script is set up before abre() because both messages appear while the window is loading,
    // in this order.
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "Operação não pode prosseguir!", "Nenhuma empresa cadastrada, Verifique", Button::Ok);
    // No issuer, no CNPJ: its folder tree cannot be made.
    roteiro.expect(Icon::Critical, "KORVANTO", "CNPJ Inválido, verifique !", Button::Ok);
    abre();
    roteiro.verifyDone();
    mostraAba(2);
    for (const char* g : {"gridNotas", "gridtransmitidas"})
        EXPECT_EQ(grade(g)->Rows(), 2) << g;
    EXPECT_EQ(grade("gridtransmitidas")->TextMatrix(0, 6), "SITUAÇÃO");
    clica("CMDFRENTE");
    clica("CMDTRAZ");
    EXPECT_EQ(grade("gridtransmitidas")->Rows(), 2);

    // The empty mask of the issuer label: a text that names no firm.
    firma(1, "PADARIA ESTRELA", CNPJ1);
    nota({.numero = 1});
    nota({.numero = 2, .status = "N"});
    // The lists take their issuer from this label. Firm and notes now exist, so empty grids prove
    // that an unknown CNPJ selects nothing, and not everything.
    w<QLabel>("lblEmitenteCNPJ")->setText("__.___.___/____-__");
    // Page 2 is already current, so going through page 1 is what makes the lists refill with the
    // new label; it also fills gridexportados.
    mostraAba(1);
    mostraAba(2);
    EXPECT_EQ(grade("gridNotas")->Rows(), 2);
    EXPECT_EQ(grade("gridtransmitidas")->Rows(), 2);
    EXPECT_EQ(grade("gridexportados")->Rows(), 2);
    clica("CMDFRENTE");
    EXPECT_EQ(grade("gridtransmitidas")->Rows(), 2);
}

// ---------------------------------------------------------------- marks

TEST_F(AbaTransmissaoTest, MarcaDoNaoTransmitidoFicaNoBanco)
{
    duasFirmas();
    // Three notes carry number 6 and differ only in series or issuer, so a mark saved without the
    // full key would show up on a neighbour.
    nota({.serie = 1, .numero = 6, .status = "N", .situacao = "SALVO"});
    nota({.serie = 2, .numero = 6, .status = "N", .situacao = "SALVO"});
    nota({.emitente = 2, .serie = 1, .numero = 6, .status = "N", .situacao = "SALVO"});
    abre();
    mostraAba(2);
    // Asks the database and not the grid, so the mark is proved stored and not merely displayed.
    const auto selecao = [](int emitente, int serie) {
        return testsupport::BancoDeTeste::instancia()
            .admin()
            .consulta("SELECT NFE_SELECAO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? "
                      "AND NFE_NUMERO = 6",
                      {QString::number(emitente), serie})
            .texto(0);
    };
    // Series run upwards in this grid, so row 2 is note 2/6. A double click toggles the mark, here
    // from column 2 and further down from column 1.
    duploClique("gridNotas", 2, 2);
    EXPECT_EQ(coluna("gridNotas", 0), (QStringList {"", "X"}));
    EXPECT_EQ(selecao(1, 2), "X");
    EXPECT_EQ(selecao(1, 1), "");
    EXPECT_EQ(selecao(2, 1), "");
    mostraAba(1);
    mostraAba(2);   // the refill shows the mark again
    EXPECT_EQ(coluna("gridNotas", 0), (QStringList {"", "X"}));
    duploClique("gridNotas", 2, 1);
    EXPECT_EQ(coluna("gridNotas", 0), (QStringList {"", ""}));
    EXPECT_EQ(selecao(1, 2), "");
}

TEST_F(AbaTransmissaoTest, MisturaDeSituacoesMarcadas)
{
    // Differing situations are not refused as such: a voided number goes with an authorised note,
    // but not with one awaiting its batch. A refusal takes back only the row just marked; the
    // earlier mark stays.
    const struct {
        const char* nome;
        QStringList situacoes;
        int recusada;   // index of the row whose mark is taken back; -1 none
    } casos[] = {
        {"inutilizado_e_lote", {"INUTILIZADO", "À CONSULTAR LOTE"}, 1},
        {"inutilizado_e_autorizado", {"INUTILIZADO", "AUTORIZADO"}, -1},
        {"tres_situacoes", {"REJEITADO", "CANCELADO", "INUTILIZADO"}, -1},
        {"rejeitado_e_denegado", {"REJEITADO", "DENEGADO"}, 1},
        {"mesma_situacao", {"REJEITADO", "REJEITADO"}, -1},
    };
    duasFirmas();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        // Higher numbers are listed first, so counting down from 10 puts situation i on row i + 1:
        // the first is note 10 on row 1, the second note 9 on row 2.
        for (int i = 0; i < c.situacoes.size(); ++i)
            nota({.numero = 10 - i, .situacao = c.situacoes[i]});
        abre();
        mostraAba(2);
        testsupport::ScriptedInteraction roteiro;
        if (c.recusada >= 0)
            roteiro.expect(Icon::Warning, "ATENÇÃO",
                           "OUTRA NOTA COM SITUAÇÃO DIFERENTE JÁ FOI SELECIONADA, VERIFIQUE", Button::Ok);
        for (int i = 0; i < c.situacoes.size(); ++i)
            duploClique("gridtransmitidas", i + 1, 1);
        roteiro.verifyDone();
        QStringList esperadas;
        for (int i = 0; i < c.situacoes.size(); ++i)
            esperadas << (i == c.recusada ? "" : "X");
        EXPECT_EQ(coluna("gridtransmitidas", 0), esperadas);
    }
}

TEST_F(AbaTransmissaoTest, BotoesPelaSituacaoDasMarcadas)
{
    duasFirmas();
    // Listed from the highest number, these are rows 1, 2 and 3 in the order written here.
    nota({.numero = 3, .situacao = "AUTORIZADO", .impressa = "N"});
    nota({.numero = 2, .situacao = "INUTILIZADO"});
    nota({.numero = 1, .situacao = "AUTORIZADO", .impressa = "S"});
    abre();
    mostraAba(2);
    const char* botoes[] = {"cmdconsultar", "cmdimprimirdanfe", "CmdCancelarnota", "CMDDUPLICARNFE",
                            "CMDCCE",       "CMDXML",           "cmdemail"};
    // One character per button in the order of botoes: "1111000" means consult, print, cancel and
    // duplicate are enabled, while correction letter, XML and e-mail are not. The checks with
    // nothing marked use left(5) and so say nothing about the last two.
    const auto estados = [&] {
        QString s;
        for (const char* b : botoes)
            s += habilitado(b) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(estados().left(5), "00000");
    duploClique("gridtransmitidas", 1, 1);   // authorised, never printed
    EXPECT_EQ(estados(), "1111000");
    duploClique("gridtransmitidas", 2, 1);   // with a voided number
    EXPECT_EQ(estados(), "1111000");
    clica("CMDSELECAO");
    EXPECT_EQ(coluna("gridtransmitidas", 0), (QStringList {"", "", ""}));
    EXPECT_EQ(estados().left(5), "00000");
    duploClique("gridtransmitidas", 3, 1);   // authorised and printed
    EXPECT_EQ(estados(), "1111111");
    duploClique("gridtransmitidas", 1, 1);   // an unprinted one below takes the three back
    EXPECT_EQ(estados(), "1111000");

    using nfe::transmission::AcoesPorSituacao;
    // Each pair is a marked note's situation and its printed flag. The second argument is the
    // state of the XML action beforehand, which À ASSINAR hands back unchanged.
    const auto e = AcoesPorSituacao({{"CANCELADO", "S"}}, false);
    EXPECT_TRUE(e.consultar && e.duplicar && e.xml && e.email);
    EXPECT_FALSE(e.imprimir || e.cancelar || e.cartaCorrecao);
    EXPECT_TRUE(AcoesPorSituacao({{"À ASSINAR", "N"}}, true).xml);   // kept as it was
    EXPECT_FALSE(AcoesPorSituacao({{"DENEGADO", "N"}}, false).consultar);
    const auto lote = AcoesPorSituacao({{"À CONSULTAR LOTE", "N"}}, false);
    EXPECT_TRUE(lote.consultar);
    EXPECT_FALSE(lote.imprimir || lote.cancelar || lote.duplicar);
}

TEST_F(AbaTransmissaoTest, DuploCliqueNaChaveENaCartaNaoMarca)
{
    duasFirmas();
    nota({.numero = 1, .cce = "1", .chave = "NFe35260311222333000181550010000000011000000011"});
    abre();
    mostraAba(2);
    testsupport::ScriptedInteraction roteiro;
    // Columns 10 and 7 answer a double click with a message about the key or the correction
    // letters instead of toggling the mark. Each expectation is added just before its own click.
    roteiro.expect(Icon::Information, "KORVANTO", "CHAVE DE ACESSO: NFe35260311222333000181550010000000011000000011",
                   Button::Ok);
    duploClique("gridtransmitidas", 1, 10);
    roteiro.expect(Icon::Question, "Atenção", "Deseja visualizar as CCe da nota 001000000001 ?", Button::No,
                   Button::No);
    duploClique("gridtransmitidas", 1, 7);
    roteiro.verifyDone();
    EXPECT_EQ(coluna("gridtransmitidas", 0), (QStringList {""}));
}

// ---------------------------------------------------------------- buttons

TEST_F(AbaTransmissaoTest, CadaBotaoAbreSuaOperacao)
{
    duasFirmas();
    nota({.numero = 1, .situacao = "AUTORIZADO", .impressa = "S"});
    abre();
    mostraAba(2);
    duploClique("gridtransmitidas", 1, 1);
    const struct {
        const char* botao;
        const char* formulario;
    } casos[] = {
        {"cmdInutilizacao", "frmInutilizacao"},
        {"CMDRELNFE", "FrmRelatNFE"},
        {"CMDCFOP", "FRMCFOPBAIXAESTOQUE"},
    };
    EXPECT_FALSE(habilitado("CMDCFOP"));   // disabled when the window loads
    // click() does nothing on a disabled button, so it has to be enabled by hand for its form to
    // open.
    w<QPushButton>("CMDCFOP")->setEnabled(true);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.botao);
        testsupport::ScriptedInteraction roteiro;
        bool aberto = false;
        // The callback runs in place of the operator: it records that the form came up and
        // dismisses it at once, so the test does not wait in a modal loop.
        roteiro.expectModal(c.formulario, [&](QDialog*) {
            aberto = true;
            return int(QDialog::Rejected);
        });
        w<QPushButton>(c.botao)->click();
        roteiro.verifyDone();
        EXPECT_TRUE(aberto);
    }

    // "Duplicar " asks to copy the marked note; No copies nothing.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(platform::Icon::Question, "ATENÇÃO", u"VOCÊ DESEJA DUPLICAR ESSA NOTA ?", platform::Button::No,
                       platform::Button::No);
        w<QPushButton>("CMDDUPLICARNFE")->click();
        roteiro.verifyDone();
    }

    // The text file import asks for its file; cancelled, it says so and imports nothing.
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectFile(std::nullopt);
        roteiro.expect(platform::Icon::None, "KORVANTO", u"ESCOLHA O ARQUIVO CORRETO!!", platform::Button::Ok);
        w<QPushButton>("cmdimport")->click();
        roteiro.verifyDone();
    }

}

TEST_F(AbaTransmissaoTest, CartaDeCorrecaoUmaNotaPorVez)
{
    duasFirmas();
    // Both notes use the defaults, authorised and printed, which keeps the correction letter
    // button enabled with two marks. The refusal therefore comes from the action itself.
    nota({.numero = 2});
    nota({.numero = 1});
    abre();
    mostraAba(2);
    duploClique("gridtransmitidas", 1, 1);
    duploClique("gridtransmitidas", 2, 1);
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, qualquer, "Selecione uma NFe por vez para fazer a carta de correção!",
                   Button::Ok);
    clica("CMDCCE");
    roteiro.verifyDone();
}

TEST_F(AbaTransmissaoTest, BotoesDaManutencaoESaida)
{
    duasFirmas();
    abre();
    mostraAba(1);
    clica("cmdImportExport");
    EXPECT_EQ(w<QTabWidget>("SSTab2")->currentIndex(), 2);
    clica("cmdGerarnota");
    EXPECT_EQ(w<QTabWidget>("SSTab2")->currentIndex(), 0);
    for (const char* b : {"CMDCFOP", "CMDRELNFE", "cmdimport", "CMDEXPORTCLI", "CMDIMPORTARCLI", "CMDEXPORTEMP",
                          "cmdImportaEmpresa", "cmdImportarTransp"})
        EXPECT_EQ(w<QWidget>(b)->parentWidget()->objectName(), "frameOutros") << b;
    mostraAba(2);
    clica("cmdSair2");
    // Leaving only hides the window here; dialogo still owns it, so frm remains valid for this
    // check.
    EXPECT_FALSE(frm->isVisible());
}

// ---------------------------------------------------------------- coupon, notice, timers

TEST_F(AbaTransmissaoTest, PesquisaDeCupom)
{
    duasFirmas();
    nota({.numero = 5, .situacao = "AUTORIZADO"});
    nota({.numero = 6, .situacao = "CANCELADO"});
    nota({.numero = 7, .situacao = "À CONSULTAR LOTE"});
    nota({.numero = 8, .situacao = ""});
    nota({.serie = 2, .numero = 5, .situacao = "REJEITADO"});
    // Coupon 12 is stored both as '12' and as '012', and the code of each row ties it to one of
    // the notes above by series and number.
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, NFE_EMI, CUP_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CUPOM) VALUES "
                 "('001000000005', '1', '12', '2D', '1', '1'), ('001000000006', '1', '012', '2D', '1', '2'), "
                 "('001000000007', '1', '12', '2D', '1', '3'), ('001000000008', '1', '12', '2D', '1', '4'), "
                 "('002000000005', '1', '13', '2D', '1', '5')");
    abre();
    mostraAba(2);
    auto* caixa = w<QLineEdit>("TXTCUPOMPES");
    const QString longo = QString("1'\"; DROP TABLE CUPOM_NFE; --").repeated(200).left(5000);
    const struct {
        QString texto;
        QString caixa;
        QString info1;
        // Situations are cut to three letters. Searching 0012 finds 12 and 012 alike, because
        // leading zeros do not count. Note 7, awaiting its batch, is left out, and note 8 appears
        // without a suffix as its situation is blank. Coupon 13 belongs to 2/5 and must show REJ.,
        // not the AUT. of 1/5.
        QString info2;
    } casos[] = {
        {"0012", "0012", "JÁ UTILIZADO EM NFE", " NFE. 6 CAN. NFE. 8 NFE. 5 AUT."},
        {"13", "13", "JÁ UTILIZADO EM NFE", " NFE. 5 REJ."},
        {"99", "99", "NÃO UTILIZADO EM NFE", ""},
        {"12a", "", "", ""},
        {longo, "", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.left(20).toStdString());
        // The search runs on the change of text, with no button. Input that is not a number
        // empties the box and both labels.
        caixa->setText(c.texto);
        EXPECT_EQ(caixa->text(), c.caixa);
        EXPECT_EQ(w<QLabel>("lblinfo1")->text(), c.info1);
        EXPECT_EQ(w<QLabel>("lblinfo2")->text(), c.info2);
    }
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM CUPOM_NFE").campo(0).toInt(), 5);
}

TEST_F(AbaTransmissaoTest, AvisoDeMensagensNaoLidas)
{
    duasFirmas();
    abre();
    mostraAba(2);
    auto* aviso = w<QGroupBox>("fraAviso");
    auto* rotulo = w<QLabel>("Label55");
    auto* pisca = w<QTimer>("timerAviso");
    EXPECT_EQ(w<QTimer>("Timer1")->interval(), 1000);
    EXPECT_TRUE(w<QTimer>("Timer1")->isActive());
    // The timer methods are called directly, so the test need not wait for the one-second
    // interval.
    aba().Timer1_Timer();
    EXPECT_FALSE(aviso->isVisible());
    cx().executa("INSERT INTO MENSAGEM_TOVIN (MSG_ARQ, MSG_MENSAGEM, MSG_STATUS) VALUES ('a.txt', 'oi', 'N')");
    aba().Timer1_Timer();
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_TRUE(pisca->isActive());
    EXPECT_EQ(rotulo->text(), "Existem mensagens ! clique aqui para visualizar");
    // The starting state of the blinking label is read and not assumed; one tick must invert it
    // and a second must restore it.
    const bool antes = rotulo->isVisible();
    aba().timerAviso_Timer();
    EXPECT_NE(rotulo->isVisible(), antes);
    aba().timerAviso_Timer();
    EXPECT_EQ(rotulo->isVisible(), antes);
    // Once no message has status 'N', the next check must hide the notice and also stop the
    // blinking timer.
    cx().executa("UPDATE MENSAGEM_TOVIN SET MSG_STATUS = 'S'");
    aba().Timer1_Timer();
    EXPECT_FALSE(aviso->isVisible());
    EXPECT_FALSE(pisca->isActive());
}

TEST_F(AbaTransmissaoTest, BarraDeEsperaVoltaAZero)
{
    duasFirmas();
    abre();
    auto* pb = w<QProgressBar>("pb1");
    EXPECT_EQ(w<QTimer>("Timer2")->interval(), 100);
    // A maximum of 2 keeps the cycle short: the values go 0, 1, 2, and the tick that finds the bar
    // full takes it back to 0.
    pb->setMaximum(2);
    pb->setValue(0);
    aba().Timer2_Timer();
    EXPECT_EQ(pb->value(), 1);
    aba().Timer2_Timer();
    EXPECT_EQ(pb->value(), 2);
    aba().Timer2_Timer();
    EXPECT_EQ(pb->value(), 0);
}

// ---------------------------------------------------------------- helpers

TEST_F(AbaTransmissaoTest, DigitoVerificadorEDecimais)
{
    duasFirmas();
    abre();
    // Weights 2 to 9 run from the right and start again at 2; the digit is 11 minus the remainder,
    // or 0 when the remainder is 0 or 1. For "261" the sum is 1*2 + 6*3 + 2*4 = 28, remainder 6,
    // digit 5. The nine-digit case reaches the restart: 202 leaves 4, so 7.
    const struct {
        const char* digitos;
        int dv;
    } casos[] = {
        {"6", 0},   // remainder 1
        {"5", 1},   // remainder 10
        {"261", 5},
        {"0", 0},
        {"", 0},
        {"123456789", 7},
    };
    for (const auto& c : casos)
        EXPECT_EQ(nfe::transmission::DigitoModulo11(c.digitos), c.dv) << c.digitos;
    testsupport::ScriptedInteraction roteiro;
    // The error's source is the program itself; a digit that is not one is error 13.
    roteiro.expect(Icon::Critical, "KORVANTO", "Erro: 13\r\nProcedure calculaDV localizado em ChaveDV, na linha 0",
                   Button::Ok);
    EXPECT_EQ(aba().calculaDV("12a"), 0);
    roteiro.verifyDone();

    // Differs from the 2 places set by the fixture, so the results below prove that this value is
    // the one in use.
    nfe::entry::CASAS_DECIMAIS_NFE() = 3;
    // With a comma as decimal mark, dots are thousands separators; without a comma, the dot is the
    // decimal mark. In "1,234,5" both commas are dropped. At three places 0,0005 rounds up to
    // 0.001.
    const struct {
        const char* texto;
        const char* esperado;
    } valores[] = {
        {"1.234,5", "1234.500"}, {"1234.5", "1234.500"}, {"1,234,5", "12345.000"}, {"0,0005", "0.001"},
        {"-2,5", "-2.500"},      {"12", "12.000"},
    };
    for (const auto& v : valores)
        EXPECT_EQ(aba().FormataDecimalNFe(v.texto), v.esperado) << v.texto;
}
