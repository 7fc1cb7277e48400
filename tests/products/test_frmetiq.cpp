// The label form as the program wires it: the form from the registry, on the
// test server, its prints captured by the tests' positioned-text channel.
#include "products/frmetiq.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/impressoras.h"
#include "widgets/modgrade.h"
#include "core/sessao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"
#include "support/textoimpresso.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::TextoImpresso;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString SEM_TITULO = QStringLiteral("KORVANTO");
const QString IMPRESSORA = QStringLiteral("Etiquetas A");

// Installs itself as the printer catalogue for its own lifetime and removes itself at the end, so
// no pointer to a destroyed object stays behind.
struct CatalogoDeTeste final : core::CatalogoImpressoras {
    CatalogoDeTeste() { core::instalaCatalogoImpressoras(this); }
    ~CatalogoDeTeste() override { core::instalaCatalogoImpressoras(nullptr); }
    // The default printer comes first and IMPRESSORA second, so a test can tell a printer that was
    // chosen from one that was merely the default.
    QStringList nomes() const override { return {QStringLiteral("Laser Escritorio"), IMPRESSORA}; }
    QString padrao() const override { return QStringLiteral("Laser Escritorio"); }
};

// Where a label's first line sits (left edge, top), slot by slot on a sheet.
using Lugar = std::pair<int, int>;
// Twenty slots, left to right and then down. Rows are 1360 apart, but some slots add an extra
// shift that the rows below keep: slot 6 sits at 3700 instead of 3520, and the next row is 3700 +
// 1360 = 5060.
const QList<Lugar> DuasColunas {
    {200, 800},    {6400, 800},   {200, 2160},   {6400, 2160},  {200, 3520},   {6400, 3700},  {200, 5060},
    {6400, 5060},  {200, 6600},   {6400, 6600},  {200, 7960},   {6400, 7960},  {200, 9320},   {6400, 9320},
    {200, 10680},  {6400, 10880}, {200, 12240},  {6400, 12420}, {200, 13780},  {6400, 13780}};
// Thirty slots in three columns 4000 apart. The only extra shift is at slot 18, 7980 instead of
// 7800, and the rows below go on from it: 7980 + 1360 = 9340.
const QList<Lugar> TresColunas {
    {200, 1000},  {4200, 1000},  {8200, 1000},  {200, 2360},   {4200, 2360},  {8200, 2360},  {200, 3720},
    {4200, 3720}, {8200, 3720},  {200, 5080},   {4200, 5080},  {8200, 5080},  {200, 6440},   {4200, 6440},
    {8200, 6440}, {200, 7800},   {4200, 7800},  {8200, 7980},  {200, 9340},   {4200, 9340},  {8200, 9340},
    {200, 10700}, {4200, 10700}, {8200, 10700}, {200, 12060},  {4200, 12060}, {8200, 12060}, {200, 13420},
    {4200, 13420}, {8200, 13420}};

// Builds the database, the session, the rights and the printers around one form. The form is
// created only on first use, so a test can still change rights or rows before it exists. Members
// are destroyed in reverse order, so the catalogue and the print capture outlive the form.
struct Etiq : testing::Test {
    testsupport::AmbienteTemporario amb;
    CatalogoDeTeste catalogo;
    TextoImpresso impresso;
    std::unique_ptr<products::FrmEtiq> m_form;

    Etiq()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"CLIENTES", "EMPRESAS", "PRODUTOS", "ETIQUETAS", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        // The session is reset before the operator is set. Operator 1 has to match the MOD_OPER of
        // the rights inserted below.
        core::reiniciaSessao();
        core::sessao().NRO_OPERADOR = "1";
        core::sessao().COD_OPERADOR = "1";
        // The current printer is shared state that a print changes, so it is reset before and
        // after each test.
        core::reiniciaImpressoraAtual();
        // MOD_ID 1 here is the ID_MOD of the button rows below, which ties the buttons' rights to
        // this form.
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES (?, '1', 1, 'FRMETIQ', 'S')", {QStringLiteral(u"EMISSÃO DE ETIQUETAS")});
        // The buttons under rights control. AUTORIZA holds the name in capitals, which is why a
        // test that withdraws a right must write 'BTNADIC'. The button btnimprim has no row and is
        // enabled all the same.
        for (const char* b : {"SkinButton2", "CmdAplic", "BtnNovo", "btnadic", "SkinButton1", "btnimpetqgr"})
            cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                         "VALUES ('1', 1, ?, 'S', ?, 'CAPTION')",
                         {QString::fromLatin1(b).toUpper(), QString::fromLatin1(b)});
    }
    ~Etiq() override
    {
        // The form goes first, while the printer catalogue is still installed.
        m_form.reset();
        core::reiniciaImpressoraAtual();
    }

    static void cliente(int codigo, const QString& razao, const QString& fantasia = {}, const QString& status = "A",
                        const QVariant& limite = 0)
    {
        // Address, district, city and postal code are derived from the customer's code, so a
        // printed line shows whose it is. The code is padded to six digits after 24: customer 6
        // gets 24000006. An empty trade name falls back to the legal name.
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLIRAZ, CLINOM, CLIEND, CLIBAI, CLICID, CLIUF, CLICEP, CLISTATUS, "
                     "CLILIMITE) VALUES (?, ?, ?, ?, ?, ?, 'RJ', ?, ?, ?)",
                     {codigo, razao, fantasia.isEmpty() ? razao : fantasia, QStringLiteral("RUA %1").arg(codigo),
                      QStringLiteral("BAIRRO %1").arg(codigo), QStringLiteral("CIDADE %1").arg(codigo),
                      QStringLiteral("24%1").arg(codigo, 6, 10, QChar(u'0')), status, limite});
    }
    static void clientes(int quantos)
    {
        // Two digits keep the order by name equal to the order by code, so CLIENTE 02 comes before
        // CLIENTE 10 and row n holds customer n for up to 99 customers.
        for (int i = 1; i <= quantos; ++i)
            cliente(i, QStringLiteral("CLIENTE %1").arg(i, 2, 10, QChar(u'0')));
    }
    static void empresa(int codigo, const QString& nome)
    {
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_END, EMP_BAI, EMP_CID, EMP_UF, EMP_CEP) "
                     "VALUES (?, ?, 'AV CENTRAL 1', 'CENTRO', 'NITEROI', 'RJ', '24020000')",
                     {codigo, nome});
    }

    products::FrmEtiq& form()
    {
        if (!m_form) {
            QDialog* d = core::criaFormulario("FrmEtiq", QStringLiteral(u"Emissão de Etiquetas"));
            // If the class is another one, the cast gives null and m_form owns nothing, so the
            // dialog is deleted by hand below. The throw ends the test, since a reference can't be
            // returned without a form.
            m_form.reset(qobject_cast<products::FrmEtiq*>(d));
            EXPECT_NE(m_form, nullptr) << "the registry gives the real label form";
            if (!m_form) {
                delete d;
                throw std::runtime_error("no form");
            }
            // Runs once, when the form is created; later calls of form() return the same open
            // form.
            m_form->abreSemPortao();
        }
        return *m_form;
    }
    template <class W = QPushButton>
    W* w(const char* nome)
    {
        // The first lookup also creates the form. The type defaults to QPushButton, so only the
        // other widgets have to name theirs.
        W* r = form().findChild<W*>(nome);
        EXPECT_NE(r, nullptr) << nome;
        return r;
    }
    core::Grade* grade() { return w<core::Grade>("Grid"); }
    // Only the heading is left out, as this list has no empty last row: an empty list has one row
    // and gives 0.
    int linhas() { return grade()->Rows() - 1; }
    std::string celula(int linha, const char* titulo)
    {
        return core::CelulaPorTitulo(grade(), linha, QString::fromUtf8(titulo)).toStdString();
    }
    void clica(const char* nome) { w(nome)->click(); }
    void marca(const char* nome, bool ligado)
    {
        auto* c = w<QCheckBox>(nome);
        if (c->isChecked() != ligado)
            c->click();
    }
    // The name is typed, not picked, so tests can also give an empty name or one that isn't in the
    // list.
    void impressora(const QString& nome) { w<QComboBox>("TXTDRIVER")->setEditText(nome); }
    void duploClique(int linha)
    {
        // Row 1 of the list is row 0 of the model, which doesn't count the heading.
        const QRect r = grade()->visualRect(grade()->model()->index(linha - 1, 1));
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grade()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Prints the marked rows as column labels; the message shown is expected.
    void imprimeColunas(const QString& mensagem, Icon icone = Icon::None)
    {
        // The script lives for this one print, so each call awaits exactly one message. A test
        // with several prints calls the helper again for each.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(icone, SEM_TITULO, mensagem, Button::Ok);
        clica("btnimpetqgr");
        roteiro.verifyDone();
    }
    QList<TextoImpresso::Texto> doTrabalho(int trabalho)
    {
        QList<TextoImpresso::Texto> l;
        // Jobs are numbered from 1, and the texts keep the order in which they were printed, which
        // lets the tests find a line by its index.
        for (const auto& t : impresso.textos())
            if (t.trabalho == trabalho)
                l << t;
        return l;
    }
    // The first line of every label of a job, as (left edge, top).
    QList<Lugar> lugares(int trabalho)
    {
        QList<Lugar> l;
        const auto textos = doTrabalho(trabalho);
        // A column label has five lines, so every fifth text starts a label. This doesn't hold for
        // the A4 pages with six lines or the product labels with three.
        for (int i = 0; i < textos.size(); i += 5)
            l << Lugar {textos[i].x, textos[i].y};
        return l;
    }
};

TEST_F(Etiq, AbreVaziaComAsImpressorasSemEscolher)
{
    EXPECT_EQ(form().windowTitle(), QStringLiteral(u"Emissão de Etiquetas"));
    EXPECT_EQ(linhas(), 0);
    QStringList titulos;
    for (int c = 0; c < grade()->Cols(); ++c)
        titulos << grade()->TextMatrix(0, c);
    EXPECT_EQ(titulos, (QStringList {"Select", QStringLiteral(u"Razão Social"), "Fantasia", "Cidade",
                                     QStringLiteral(u"Endereço"), "Bairro", "Estado", "CEP"}));
    auto* driver = w<QComboBox>("TXTDRIVER");
    EXPECT_EQ(driver->count(), 2);
    EXPECT_EQ(driver->itemText(1), IMPRESSORA);
    // The box starts empty although there is a default printer, so the operator has to choose one.
    EXPECT_EQ(driver->currentText(), "");
    EXPECT_EQ(core::impressoraAtual(), "Laser Escritorio") << "the current printer is not changed by loading";
    for (const char* b : {"SkinButton2", "CmdAplic", "BtnNovo", "btnadic", "SkinButton1", "btnimpetqgr"})
        EXPECT_TRUE(w(b)->isEnabled()) << b;
}

TEST_F(Etiq, BotoesSemDireitoFicamDesabilitados)
{
    // Done before the first call that creates the form, which is when the new rights can still
    // take effect.
    cx().executa("UPDATE IT_AUTORIZADOS SET MOD_FLAG = 'N' WHERE AUTORIZA IN ('BTNADIC', 'BTNIMPETQGR')");
    EXPECT_FALSE(w("btnadic")->isEnabled());
    EXPECT_FALSE(w("btnimpetqgr")->isEnabled());
    EXPECT_TRUE(w("SkinButton1")->isEnabled());
    EXPECT_TRUE(w("btnimprim")->isEnabled()) << "the product labels are not protected";
}

// Rows 1 to 20 on one sheet at the sheet's places, with the shifts of rows 6,
// 9, 16 and 18; row 21 starts a new sheet at the top left.
TEST_F(Etiq, DuasColunasVinteLinhasPorFolha)
{
    // One customer more than a sheet holds, to force the second sheet.
    clientes(21);
    clica("btnadic");
    ASSERT_EQ(linhas(), 21);
    EXPECT_EQ(celula(21, "Razão Social"), "CLIENTE 21");
    // With no row marked yet, this box marks the whole list.
    marca("ckselect", true);
    EXPECT_EQ(celula(21, "Select"), "X");
    marca("Check1", true);
    impressora(IMPRESSORA);
    imprimeColunas(QStringLiteral(u"IMPRESSÃO ENVIADA COM SUCESSO!"));
    // Each sheet is a print job of its own.
    ASSERT_EQ(impresso.trabalhosTerminados(), 2);
    EXPECT_EQ(lugares(1), DuasColunas);
    EXPECT_EQ(lugares(2), QList<Lugar> {DuasColunas[0]});
    const auto t = doTrabalho(1);
    // 20 labels of five lines.
    ASSERT_EQ(t.size(), 100);
    EXPECT_EQ(t[0].impressora, IMPRESSORA);
    EXPECT_EQ(t[0].fonte, "Arial");
    EXPECT_EQ(t[0].tamanho, 8);
    // The five lines of the label of row 6, 170 twips apart.
    const QStringList esperadas {"CLIENTE 06", "RUA 6", "BAIRRO 6", "CIDADE 6", "RJ  CEP24000006"};
    for (int k = 0; k < 5; ++k) {
        // The sixth label starts at text 5 * 5 = 25. Its lines run from 3700 to 3700 + 170 * 4 =
        // 4380, from the shifted place of slot 6.
        EXPECT_EQ(t[25 + k].texto, esperadas[k]);
        EXPECT_EQ(t[25 + k].x, 6400);
        EXPECT_EQ(t[25 + k].y, 3700 + 170 * k);
    }
    EXPECT_EQ(doTrabalho(2)[0].texto, "CLIENTE 21");
    EXPECT_EQ(core::impressoraAtual(), IMPRESSORA) << "the chosen printer stays current";
    // Printing clears the column choice, so it must be made again for the next print.
    EXPECT_FALSE(w<QCheckBox>("Check1")->isChecked());
}

TEST_F(Etiq, TresColunasTrintaLinhas)
{
    clientes(30);
    clica("btnadic");
    marca("ckselect", true);
    marca("Check2", true);
    impressora(IMPRESSORA);
    imprimeColunas(QStringLiteral(u"IMPRESSÃO ENVIADA COM SUCESSO!"));
    // Exactly a full sheet: the thirtieth label must not start an empty second job.
    ASSERT_EQ(impresso.trabalhosTerminados(), 1);
    EXPECT_EQ(lugares(1), TresColunas);
    EXPECT_EQ(doTrabalho(1)[0].tamanho, 6);
    EXPECT_FALSE(w<QCheckBox>("Check2")->isChecked());
}

TEST_F(Etiq, AmbasMarcadasImprimemDuasColunasEDesmarcam)
{
    clientes(3);
    clica("btnadic");
    marca("ckselect", true);
    marca("Check1", true);
    // With both choices set, the two-column layout wins, and printing clears both.
    marca("Check2", true);
    impressora(IMPRESSORA);
    imprimeColunas(QStringLiteral(u"IMPRESSÃO ENVIADA COM SUCESSO!"));
    EXPECT_EQ(lugares(1), DuasColunas.mid(0, 3));
    EXPECT_FALSE(w<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("Check2")->isChecked());
}

TEST_F(Etiq, NomesCortadosEm40E50)
{
    // 60 characters that change from A to B after the 30th, so the cut is visible: 40 leaves ten
    // B's, 50 leaves twenty.
    const QString longo = QString(30, u'A') + QString(30, u'B');
    cliente(1, longo);
    // No WHERE is needed, as the table holds a single customer.
    cx().executa("UPDATE CLIENTES SET CLIEND = ?", {QString(55, u'E')});
    clica("btnadic");
    marca("ckselect", true);
    impressora(IMPRESSORA);
    marca("Check1", true);
    imprimeColunas(QStringLiteral(u"IMPRESSÃO ENVIADA COM SUCESSO!"));
    // The first print cleared Check1, so only the three-column choice is set now. The row is still
    // marked and prints again as job 2, with the longer limit of 50.
    marca("Check2", true);
    imprimeColunas(QStringLiteral(u"IMPRESSÃO ENVIADA COM SUCESSO!"));
    EXPECT_EQ(doTrabalho(1)[0].texto, longo.left(40));
    EXPECT_EQ(doTrabalho(1)[1].texto, QString(40, u'E'));
    EXPECT_EQ(doTrabalho(2)[0].texto, longo.left(50));
    EXPECT_EQ(doTrabalho(2)[1].texto, QString(50, u'E'));
}

// Unmarked rows take no slot, and marked rows beyond a sheet go on the next one.
TEST_F(Etiq, VagasConsecutivasComLinhasDesmarcadasEQuarentaECinco)
{
    clientes(50);
    clica("btnadic");
    marca("ckselect", true);
    // All rows are marked at this point, so each double click unmarks one. 50 - 5 = 45 labels fill
    // sheets of 20, 20 and 5.
    for (int linha : {2, 5, 10, 11, 40})
        duploClique(linha);
    EXPECT_EQ(celula(5, "Select"), "");
    EXPECT_EQ(celula(6, "Select"), "X");
    marca("Check1", true);
    impressora(IMPRESSORA);
    imprimeColunas(QStringLiteral(u"IMPRESSÃO ENVIADA COM SUCESSO!"));
    ASSERT_EQ(impresso.trabalhosTerminados(), 3);
    EXPECT_EQ(lugares(1), DuasColunas);
    EXPECT_EQ(lugares(2), DuasColunas);
    EXPECT_EQ(lugares(3), DuasColunas.mid(0, 5));
    // Text 5 is the first line of the second label. Customer 3 stands there, which shows that the
    // unmarked row 2 left no gap.
    EXPECT_EQ(doTrabalho(1)[5].texto, "CLIENTE 03") << "row 2 is skipped";
    EXPECT_EQ(doTrabalho(3).last().texto, "RJ  CEP24000050");
}

TEST_F(Etiq, ColunasSemTipoOuSemMarcadasNaoImprimem)
{
    clientes(2);
    clica("btnadic");
    impressora(IMPRESSORA);
    // The rows are unmarked too, yet the message is about the columns: the column choice is
    // checked before the marked rows.
    imprimeColunas("Escolha tipo de Coluna.");
    marca("Check2", true);
    imprimeColunas(QStringLiteral(u"ERRO DE IMPRESSÃO, FALTOU SELECIONAR OS GERADORES."));
    EXPECT_EQ(impresso.trabalhosIniciados(), 0);
}

// An empty or unknown printer name prints nothing; a job the printer does not
// take is reported and no success is claimed.
TEST_F(Etiq, ImpressoraVaziaDesconhecidaOuFalhando)
{
    clientes(2);
    clica("btnadic");
    marca("ckselect", true);
    marca("Check1", true);
    impressora("");
    imprimeColunas(QStringLiteral(u"Falta Escolher o Driver de Impressão!"));
    // Sets the choice again if the refused print cleared it; marca does nothing when it is already
    // set.
    marca("Check1", true);
    impressora("XPTO");
    imprimeColunas(QStringLiteral(u"A impressora \"XPTO\" não está instalada, verifique !"), Icon::Critical);
    EXPECT_EQ(impresso.trabalhosIniciados(), 0);
    // A name that isn't installed leaves the current printer as it was.
    EXPECT_EQ(core::impressoraAtual(), "Laser Escritorio");

    // The job starts but fails when it ends, so it never counts as finished.
    impresso.falhaAoTerminar = 1;
    marca("Check1", true);
    impressora(IMPRESSORA);
    imprimeColunas(QStringLiteral(u"ERRO DE IMPRESSÃO: sem papel."), Icon::Critical);
    EXPECT_EQ(impresso.trabalhosTerminados(), 0);

    // Here the printer refuses the job, which gives a different message from the failure at the
    // end.
    impresso.recusadas.insert(IMPRESSORA);
    marca("Check1", true);
    imprimeColunas(QStringLiteral(u"ERRO DE IMPRESSÃO: recusada."), Icon::Critical);

    // The A4 pages likewise.
    impresso.recusadas.clear();
    impressora("XPTO");
    // Check1 isn't set again, so this message shows that even a refused job clears the choice, and
    // that the columns are checked before the printer's name.
    imprimeColunas(QStringLiteral(u"Escolha tipo de Coluna."));
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Critical, SEM_TITULO,
                       QStringLiteral(u"A impressora \"XPTO\" não está instalada, verifique !"), Button::Ok);
        clica("SkinButton2");
        roteiro.verifyDone();
    }
    impressora("");
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::None, SEM_TITULO, QStringLiteral(u"Falta Escolher o Driver de Impressão!"), Button::Ok);
        clica("SkinButton2");
        roteiro.verifyDone();
    }
    EXPECT_EQ(impresso.trabalhosTerminados(), 0);
}

TEST_F(Etiq, DestinatarioA4UmaPaginaPorMarcada)
{
    cliente(1, "PRIMEIRO");
    cliente(2, "SEGUNDO");
    cliente(3, "TERCEIRO");
    clica("btnadic");
    // Nothing is marked yet, so these double clicks mark rows 1 and 3 and leave row 2 out.
    duploClique(1);
    duploClique(3);
    impressora(IMPRESSORA);
    {
        testsupport::ScriptedInteraction roteiro;
        clica("SkinButton2");
        // Success is silent here, unlike the column labels, which confirm it with a message.
        EXPECT_TRUE(roteiro.messages().isEmpty());
    }
    ASSERT_EQ(impresso.trabalhosTerminados(), 2);
    // The second job is the second marked row, customer 3. Its six lines run from 5800 to 5800 +
    // 300 * 5 = 7300.
    const auto t = doTrabalho(2);
    ASSERT_EQ(t.size(), 6);
    const QStringList esperadas {QStringLiteral(u"Destinatário:"), "TERCEIRO", "End: RUA 3", "Cidade: CIDADE 3  - RJ",
                                 "Bairro: BAIRRO 3", "Cep:   CEP24000003"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(t[k].texto, esperadas[k]);
        EXPECT_EQ(t[k].x, 1750);
        EXPECT_EQ(t[k].y, 5800 + 300 * k);
        EXPECT_EQ(t[k].fonte, "Courier");
        EXPECT_EQ(t[k].tamanho, 13);
    }
}

TEST_F(Etiq, EtqEmpresaTrintaLinhasDaEmpresa)
{
    empresa(1, "LOJA UM");
    empresa(2, "LOJA DOIS");
    // An empty optional as resposta means the prompt was cancelled; linhas is the size of the list
    // afterwards.
    struct Caso {
        std::optional<QString> resposta;
        int linhas;
        const char* nome;
    };
    // Cancel, an empty answer and letters all fall back to company 1, while a number without a
    // company empties the list. The order matters: after 30 rows, another 30 and then 0 show that
    // each run replaces the list.
    for (const Caso& c : {Caso {QStringLiteral("2"), 30, "LOJA DOIS"}, Caso {std::nullopt, 30, "LOJA UM"},
                          Caso {QStringLiteral(""), 30, "LOJA UM"}, Caso {QStringLiteral("ab"), 30, "LOJA UM"},
                          Caso {QStringLiteral("9"), 0, ""}}) {
        SCOPED_TRACE(c.resposta.value_or("<Cancel>").toStdString());
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectInput(QStringLiteral(u"Digite o Código da Empresa"), c.resposta);
        clica("SkinButton1");
        roteiro.verifyDone();
        EXPECT_EQ(roteiro.shown()[0].input.title, QStringLiteral(u"Pesquisa Por Código da Empresa"));
        EXPECT_EQ(roteiro.messages().size(), 0);
        ASSERT_EQ(linhas(), c.linhas);
        if (c.linhas) {
            EXPECT_EQ(celula(30, "Razão Social"), c.nome);
            EXPECT_EQ(celula(30, "Fantasia"), "");
            EXPECT_EQ(celula(30, "Cidade"), "NITEROI");
            EXPECT_EQ(celula(30, "CEP"), "24020000");
        }
    }
}

TEST_F(Etiq, ClientesMesContaEOrdenaPelaFantasia)
{
    cliente(1, "R1", "ZECA", "A", 100);
    // Only active customers with a limit other than zero count: 100, 50 and -5 are listed, while
    // the zero limit and the inactive customer are not. The order by trade name, ANA, EVA, ZECA,
    // differs from the order of the codes 2, 6, 1.
    cliente(2, "R2", "ANA", "A", 50);
    cliente(3, "R3", "BETO", "A", 0);
    cliente(4, "R4", "CAIO", "I", 10);
    cliente(6, "R6", "EVA", "A", -5);
    clica("CmdAplic");
    ASSERT_EQ(linhas(), 3);
    EXPECT_EQ(celula(1, "Fantasia"), "ANA");
    EXPECT_EQ(celula(2, "Fantasia"), "EVA");
    EXPECT_EQ(celula(3, "Fantasia"), "ZECA");
    EXPECT_EQ(w<QLabel>("Label1")->text(), "TOTAL CLIENTE:   3");
    // Replaces the three rows instead of adding to them, which would give seven. The label keeps
    // the total of the earlier search, as checked below.
    clica("btnadic");
    EXPECT_EQ(linhas(), 4) << "every active customer";
    EXPECT_EQ(w<QLabel>("Label1")->text(), "TOTAL CLIENTE:   3");
}

TEST_F(Etiq, PesquisasF3F9AcrescentamEMarcasELimpar)
{
    cliente(1, "ALFA");
    cliente(2, "BRAVO");
    cliente(3, "INATIVO", {}, "I");
    clica("btnadic");
    ASSERT_EQ(linhas(), 2);
    {
        testsupport::ScriptedInteraction roteiro;
        for (const char* codigo : {"2", "2", "3"})
            roteiro.expectModal("FrmPesquisaAvancada", [=](QDialog* d) {
                EXPECT_EQ(d->windowTitle(), "PESQUISA DE CLIENTES");
                // The scripted search hands over its result through this shared value, as the code
                // of the chosen customer. The lambda copies codigo because it runs only at the key
                // clicks, after the loop has ended.
                core::RESULTADO_PESQUISA_AVANCADA() = codigo;
                return int(QDialog::Accepted);
            });
        // The keys use up the scripted answers in order: F9 adds customer 2 twice, and F3 gets the
        // inactive customer 3. The list grows from two rows to four.
        QTest::keyClick(grade(), Qt::Key_F9);
        QTest::keyClick(grade(), Qt::Key_F9);
        QTest::keyClick(grade(), Qt::Key_F3);
        roteiro.verifyDone();
    }
    ASSERT_EQ(linhas(), 4) << "the same customer twice; an inactive one is not added";
    EXPECT_EQ(celula(3, "Razão Social"), "BRAVO");
    EXPECT_EQ(celula(4, "Razão Social"), "BRAVO");
    marca("ckselect", true);
    marca("ckselect", false);
    for (int l = 1; l <= 4; ++l)
        EXPECT_EQ(celula(l, "Select"), "");
    {
        testsupport::ScriptedInteraction roteiro;
        // The same question is scripted twice. The first answer, No, must leave the four rows, and
        // the second, Yes, must empty the list.
        roteiro.expect(Icon::Question, SEM_TITULO, QStringLiteral(u"Deseja Realmente limpar a Fila de Impressão ?"),
                       Button::No, Button::Yes);
        roteiro.expect(Icon::Question, SEM_TITULO, QStringLiteral(u"Deseja Realmente limpar a Fila de Impressão ?"),
                       Button::Yes, Button::Yes);
        clica("BtnNovo");
        EXPECT_EQ(linhas(), 4);
        clica("BtnNovo");
        EXPECT_EQ(linhas(), 0);
        roteiro.verifyDone();
    }
}

// The product labels: the firm chosen, the question, the queue read and kept.
struct EtiqProdutos : Etiq {
    // The base constructor has already emptied the tables. The products differ in their PROD_EAN:
    // digits for 101, empty for 102, and letters with a hyphen for 103.
    EtiqProdutos()
    {
        empresa(1, "LOJA MODELO");
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_EAN, PROD_STATUS) VALUES "
                     "('101', 'PARAFUSO', '7891234567895', 'C'), ('102', 'PORCA', '', 'C'), "
                     "('103', 'ARRUELA', 'ABC-12', 'C')");
    }
    static void fila(const QString& produto, int quantidade)
    {
        cx().executa("INSERT INTO ETIQUETAS (ETIQ_PROD_COD, ETIQ_QTD) VALUES (?, ?)", {produto, quantidade});
    }
    // "Imprimir Etq. Matr." with the firm picked and the question answered Yes.
    // depois scripts what follows the question.
    void imprimeProdutos(testsupport::ScriptedInteraction& roteiro, const std::function<void()>& depois = {})
    {
        // Only scripts the search; it runs at the click on btnimprim below. Return in the text
        // field searches for the typed name, and Return in the list picks the firm.
        roteiro.expectModal("FrmPesquisa", [](QDialog* d) {
            EXPECT_TRUE(d->windowTitle().startsWith("Consulta empresas")) << d->windowTitle().toStdString();
            d->show();
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            QTest::keyClicks(d->findChild<QLineEdit*>("TXTPESQ"), "LOJA");
            QTest::keyClick(d->findChild<QLineEdit*>("TXTPESQ"), Qt::Key_Return);
            QTest::keyClick(d->findChild<core::Grade*>("GRID"), Qt::Key_Return);
            return d->result();
        });
        roteiro.expect(Icon::Question, SEM_TITULO, "Deseja realmente imprimir as etiquetas ?", Button::Yes,
                       Button::Yes);
        // Called after the question is scripted and before the click, so that a message expected
        // by depois comes after the question.
        if (depois)
            depois();
        clica("btnimprim");
    }
};

TEST_F(EtiqProdutos, QuantidadesTresEDoisEsquerdaDireita)
{
    fila("101", 3);
    fila("102", 2);
    // Quantities of zero and below print nothing, which leaves 3 + 2 = 5 labels.
    fila("103", 0);
    fila("103", -1);
    impressora(IMPRESSORA);
    testsupport::ScriptedInteraction roteiro;
    imprimeProdutos(roteiro);
    roteiro.verifyDone();
    EXPECT_EQ(roteiro.messages().size(), 1) << "only the question";
    ASSERT_EQ(impresso.trabalhosTerminados(), 1);
    const auto t = doTrabalho(1);
    // Five labels of three lines each: firm, product and codes.
    ASSERT_EQ(t.size(), 15);
    // Left and right alternate. The step down isn't constant: 1410 to the second row, then 1510 to
    // the third.
    const QList<Lugar> esperados {{30, 0}, {5100, 0}, {30, 1410}, {5100, 1410}, {30, 2920}};
    QList<Lugar> lugaresVistos;
    QStringList produtos;
    for (int i = 0; i < 15; i += 3) {
        lugaresVistos << Lugar {t[i].x, t[i].y};
        EXPECT_EQ(t[i + 1].y, t[i].y + 170);
        EXPECT_EQ(t[i + 2].y, t[i].y + 340);
        // Trimmed because the right-hand labels start with spaces, as the check of t[3] below
        // shows.
        produtos << t[i + 1].texto.trimmed();
    }
    EXPECT_EQ(lugaresVistos, esperados);
    // The queue's order is the database's: three labels of one product, two of the other.
    const bool parafusoPrimeiro = produtos[0] == u"PARAFUSO";
    // Either order is accepted as long as the labels of one product stay together.
    const QStringList ordem = parafusoPrimeiro
        ? QStringList {"PARAFUSO", "PARAFUSO", "PARAFUSO", "PORCA", "PORCA"}
        : QStringList {"PORCA", "PORCA", "PARAFUSO", "PARAFUSO", "PARAFUSO"};
    EXPECT_EQ(produtos, ordem);
    EXPECT_EQ(t[0].texto, "LOJA MODELO");
    EXPECT_EQ(t[3].texto, "    LOJA MODELO");
    EXPECT_EQ(t[0].fonte, "Arial");
    EXPECT_EQ(t[0].tamanho, 8);
    // Index of the first PARAFUSO label: 0, or 2 when the two PORCA labels come first. Its line of
    // codes is then text 2 or text 8.
    const int parafuso = parafusoPrimeiro ? 0 : 2;
    EXPECT_EQ(t[3 * parafuso + 2].texto.trimmed(), "Cod.Aux 101 Cod.Bar 7891234567895");
    // Barcodes only for the product with an auxiliary code, under its text.
    const auto barras = impresso.codigosBarras();
    ASSERT_EQ(barras.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const Lugar lugar = esperados[parafuso + i];
        EXPECT_EQ(barras[i].dados, "7891234567895");
        // The bar code sits 700 to the right of its label's edge in both columns: 30 + 700 = 730
        // and 5100 + 700 = 5800. It lies 510 below the top, which is three lines of 170.
        EXPECT_EQ(barras[i].x, lugar.first == 30 ? 730 : 5800);
        EXPECT_EQ(barras[i].y, lugar.second + 510);
    }
    // All four rows, including those with zero and negative quantities, are still there after
    // printing.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM ETIQUETAS").campo(0).toInt(), 4) << "the queue stays";
    EXPECT_EQ(core::impressoraAtual(), IMPRESSORA);
}

// The barcode drawn into a PDF, rasterised and read back as Code 39.
TEST_F(EtiqProdutos, CodigoDeBarrasLegivel)
{
    fila("101", 1);
    impressora(IMPRESSORA);
    testsupport::ScriptedInteraction roteiro;
    imprimeProdutos(roteiro);
    const auto barras = impresso.codigosBarras();
    ASSERT_EQ(barras.size(), 1);
    const QString pasta = QDir(QStringLiteral(KORVANTO_CAPTURAS)).absolutePath();
    QDir().mkpath(pasta);
    const QString base = pasta + QStringLiteral("/etiqueta-produto");
    // A picture left by an earlier run would otherwise satisfy the check that the file exists,
    // even if the conversion had failed.
    QFile::remove(base + QStringLiteral("-1.png"));
    // Renders only the first page, at 300 dpi so that the narrow bars stay readable. pdftoppm adds
    // the page number to the base name, hence the "-1.png" looked for next.
    testsupport::rodaPrograma("pdftoppm", {"-png", "-r", "300", "-f", "1", "-l", "1", barras[0].pdf, base});
    const QString png = base + QStringLiteral("-1.png");
    ASSERT_TRUE(QFile::exists(png));
    const QString lido = QString::fromUtf8(testsupport::rodaPrograma("zbarimg", {"--quiet", png}, true)).trimmed();
    // zbarimg puts the type of the code before the data, so this checks both the Code 39 symbology
    // and the digits.
    EXPECT_EQ(lido, "CODE-39:7891234567895");
}

TEST_F(EtiqProdutos, VinteECincoEtiquetasDuasFolhas)
{
    // One more than the 24 labels that fit a sheet.
    fila("102", 25);
    impressora(IMPRESSORA);
    testsupport::ScriptedInteraction roteiro;
    imprimeProdutos(roteiro);
    ASSERT_EQ(impresso.trabalhosTerminados(), 2);
    const auto t1 = doTrabalho(1);
    ASSERT_EQ(t1.size(), 72);
    // Text 69 is 23 * 3, the first line of the 24th label: right column, last row of the sheet.
    EXPECT_EQ(t1[69].x, 5100);
    EXPECT_EQ(t1[69].y, 15840);
    const auto t2 = doTrabalho(2);
    // The 25th label alone, back at the top left of a new job.
    ASSERT_EQ(t2.size(), 3);
    EXPECT_EQ(t2[0].x, 30);
    EXPECT_EQ(t2[0].y, 0);
    EXPECT_TRUE(impresso.codigosBarras().isEmpty()) << "no auxiliary code, no barcode";
}

TEST_F(EtiqProdutos, SemEmpresaNaoFazNadaFilaVaziaAvisaESemImpressora)
{
    fila("999", 2);   // no such product
    impressora(IMPRESSORA);
    {
        testsupport::ScriptedInteraction roteiro;
        // Giving up the choice of the firm ends the action: no question is asked and nothing is
        // printed.
        roteiro.expectModal("FrmPesquisa", [](QDialog*) { return int(QDialog::Rejected); });
        clica("btnimprim");
        roteiro.verifyDone();
        EXPECT_TRUE(roteiro.messages().isEmpty());
    }
    {
        testsupport::ScriptedInteraction roteiro;
        // The queue has a row, but its product isn't registered, so there is nothing to print. The
        // message comes only after the question was answered Yes.
        imprimeProdutos(roteiro, [&] {
            roteiro.expect(Icon::Information, SEM_TITULO, QStringLiteral(u"Produto não encontrado !"), Button::Ok);
        });
        roteiro.verifyDone();
    }
    // From here on there is a label to print, so the remaining messages come from the printer and
    // not from the queue.
    fila("101", 1);
    impressora("XPTO");
    {
        testsupport::ScriptedInteraction roteiro;
        imprimeProdutos(roteiro, [&] {
            roteiro.expect(Icon::Critical, SEM_TITULO,
                       QStringLiteral(u"A impressora \"XPTO\" não está instalada, verifique !"), Button::Ok);
        });
        roteiro.verifyDone();
    }
    // The printer now exists and accepts the job, but the job fails when it ends; the count
    // checked last must still be 0.
    impresso.falhaAoTerminar = 1;
    impressora(IMPRESSORA);
    {
        testsupport::ScriptedInteraction roteiro;
        imprimeProdutos(roteiro, [&] {
            roteiro.expect(Icon::Critical, SEM_TITULO, QStringLiteral(u"ERRO DE IMPRESSÃO: sem papel."), Button::Ok);
        });
        roteiro.verifyDone();
    }
    EXPECT_EQ(impresso.trabalhosTerminados(), 0);
}

} // namespace
