/*
 * Builds the customer register's lists, its spreadsheet exports and its detailed customer sheet
 * from rows put in a test database, and checks what they print. A test inserts customers, queues
 * the dialogs it expects with their answers, and only then builds the report, because the
 * questions are asked during the build. The result is rendered to PDF, turned back into text and
 * searched for values in order, or the same report is reached by clicking its button in the
 * register. The connection and the ini settings are shared by the whole process, so the base
 * fixture empties the tables and the Excel setting before each test. The address and telephone
 * helpers are tested alone, without a database.
 */
#include "abertura.h"

#include "registers/frmcadcli.h"
#include "registers/listagensclientes.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "widgets/formularios.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/formularios.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The script is given these texts in full, so a change of wording in a report has to be repeated
// here.
const char* const ATENCAO = "Atenção";
const char* const EXCLUIDOS = "Deseja visualizar somente os excluidos ?";
const char* const INATIVOS = "Deseja visualizar somente os inativos ?";
const char* const ATIVOS = "Deseja visualizar somente os ativos ?";
const char* const NFE = "Deseja filtrar os clientes que utilizam NFe ?";
const char* const AGRUPA = "Deseja agrupar por segmento ?";
const char* const INSTALACAO = "Deseja Filtrar Somente pelas datas de Instalação?";
const char* const RESUMIDO = "Deseja visualizar o relatório resumido ?";

// Today's date comes from the platform clock in the day-first form the reports print, so that it
// can be searched for in their text.
QString hoje() { return platform::hoje().toString("dd/MM/yyyy"); }

// A customer row: the code, the trade name and any other columns.
void cliente(int codigo, const QString& nome, const QVariantMap& colunas = {})
{
    // Column names are spliced into the statement and values are bound, so the keys must be real
    // column names. The map is walked once for both, which keeps the nth placeholder with the nth
    // value: CLISEG and CLICID give ", CLICID = ?, CLISEG = ?", in key order. Columns not named
    // keep the table's default.
    QString sql = "INSERT INTO CLIENTES SET CLICOD = ?, CLINOM = ?";
    QVariantList v {codigo, nome};
    for (auto it = colunas.cbegin(); it != colunas.cend(); ++it) {
        sql += ", " + it.key() + " = ?";
        v << it.value();
    }
    cx().executa(sql, v);
}

// Base of the database tests. Members are destroyed in reverse order, so the dialog goes before
// the temporary folder, and the temporary environment, declared first, outlives them both.
struct Listagens : testing::Test {
    testsupport::AmbienteTemporario amb;
    QTemporaryDir dir;
    std::unique_ptr<registers::FrmCadCli> m_dialogo;
    QString excelAntes;

    Listagens()
    {
        programa::LigaPrograma();
        // The general connection must point to the test database before the first cx() call below,
        // which deletes whole tables.
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database object is a single instance that outlives a test, so rows left by the
        // previous test would change counts, totals and percentages here.
        for (const char* t : {"CLIENTES", "CHAMADOS", "CONFIGURA", "SISTEMAS", "MODULOS", "SISTEMAS_CLIENTES",
                              "SISTEMAS_CLIENTES_MODULOS", "CONTATOS_CLI", "LOCAL_ENTREGA_CLIENTE", "CIDADES",
                              "cad_segmento", "OPERADORA_CELULAR", "EMPRESAS"})
            cx().executa(QString("DELETE FROM ") + t);
        // Every grouped query must also run where the server insists on full grouping.
        cx().executa("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'ONLY_FULL_GROUP_BY')");
        // The setting lives in a process-wide object. It is saved here, cleared so that a test
        // starts without the export question, and put back by the destructor.
        excelAntes = core::ini().INI_GERA_EXCEL;
        core::ini().INI_GERA_EXCEL.clear();
        // form() opens the register through the rights gate, so the rights have to be granted
        // before its first call.
        registerstest::concedeDireitos("FrmCadCli", {"BtnNovo", "btnSalvar", "btnExcluir", "btnclicid",
                                                     "btnListagem", "SkinButton1"});
    }
    ~Listagens() override { core::ini().INI_GERA_EXCEL = excelAntes; }

    // The table is emptied before the insert, so exactly one settings row exists however often
    // this is called. Sistemas calls it with false in its constructor and one of its tests calls
    // it again with true. Any other setting in the old row is lost.
    static void comLimite(bool sim)
    {
        cx().executa("DELETE FROM CONFIGURA");
        cx().executa("INSERT INTO CONFIGURA (CONF_PESQ_CLI_COM_BOLETO_LIMITE) VALUES (?)",
                     {sim ? QString("S") : QString("N")});
    }

    // The register as the menu opens it: from the registry, through the rights gate.
    registers::FrmCadCli& form()
    {
        // The register is opened at the first call and then kept. Tests that only call the report
        // functions open no window, and a setting the form reads while opening must be in the
        // table before the first clica, marca or w.
        if (!m_dialogo) {
            m_dialogo = registerstest::abrePeloPortao<registers::FrmCadCli>("FrmCadCli", "Cadastro de Clientes");
            m_dialogo->show();
        }
        return *m_dialogo;
    }
    void clica(const char* botao) { registerstest::clica(&form(), botao); }
    // A click on the check box's box, where the mouse ticks or unticks it.
    void marca(const char* nome)
    {
        // The box's rectangle depends on the style and on the widget, so it is asked of the style
        // instead of being a fixed point.
        auto* c = w<QCheckBox>(nome);
        QStyleOptionButton opcao;
        opcao.initFrom(c);
        const QRect caixa = c->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opcao, c);
        QTest::mouseClick(c, Qt::LeftButton, {}, caixa.center());
    }
    template <class W>
    W* w(const char* nome)
    {
        // ASSERT_ macros return without a value and cannot be used in a function that returns one,
        // so a missing widget is only recorded here. The caller still receives null and goes on.
        W* r = form().findChild<W*>(nome);
        EXPECT_NE(r, nullptr) << nome;
        return r;
    }

    // The report's pages as text, through a PDF.
    QStringList paginas(reports::Relatorio& r)
    {
        // The file takes the report's name, and the first test relies on that when it opens
        // ActvClient.pdf again. An older file is removed first, so a failed export gives an empty
        // list and not the pages of an earlier one.
        const QString pdf = dir.filePath(r.nome() + ".pdf");
        QFile::remove(pdf);
        EXPECT_TRUE(r.geraPdf(pdf)) << r.nome().toStdString();
        return QFile::exists(pdf) ? testsupport::paginasPdf(pdf) : QStringList();
    }
    // Pages are joined into one text, so emOrdem can follow a sequence over a page break.
    QString texto(reports::Relatorio& r) { return paginas(r).join("\n"); }
};

// Texts found in this order in a page (a text may repeat).
void emOrdem(const QString& pagina, const QStringList& textos)
{
    // The search resumes after the end of the last match, so "Segmento:" listed twice needs two
    // occurrences. A short text such as "2" matches the first one after its predecessor, which is
    // why captions are listed just before their numbers. A failed ASSERT leaves this helper only;
    // the calling test continues.
    qsizetype depois = 0;
    for (const QString& t : textos) {
        const qsizetype i = pagina.indexOf(t, depois);
        ASSERT_GE(i, 0) << t.toStdString() << " is missing or out of order in\n" << pagina.toStdString();
        depois = i + t.size();
    }
}

// ---------------------------------------------------------------------------
// "Clientes"

TEST_F(Listagens, ClientesComDtCadastroSaiSemOrdemRazaoNoLugarDoNomeVazioETelefoneDeLetrasVazio)
{
    // With the limit setting off, the list asks only about deleted customers and about NF-e.
    comLimite(false);
    // Neither their dates (as dates or as texts, either way) nor their names order them as their codes.
    cliente(1, "ZULU BAR", {{"CLIRAZ", "ZULU LTDA"}, {"CLICID", "niteroi"}, {"CLITEL", "(21)2345-6789"},
                            {"CLIDTCAD", "10/01/2023"}, {"CLIEND", "RUA A 10"}});
    // The dates give 3, 1, 2 by time and 2, 1, 3 as text, and the names give 2, 3, 1. None of
    // these, nor its reverse, is 1, 2, 3, so finding the codes in sequence shows that "Dt.
    // Cadastro" sorts by none of them.
    cliente(2, "", {{"CLIRAZ", "RAZAO DO DOIS"}, {"CLITEL", "TELEFONE"}, {"CLIDTCAD", "05/03/2024"}});
    cliente(3, "ALFA MERCADO", {{"CLIRAZ", "ALFA LTDA"}, {"CLITEL", "(21)_____-____"}, {"CLIDTCAD", "20/06/2022"}});

    registers::FiltrosListagemClientes f;
    f.ordem = "Dt. Cadastro";
    testsupport::ScriptedInteraction roteiro;
    // The answer is the fourth argument. The No after it stays the same in each question of these
    // tests, also where the answer is Yes.
    roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, NFE, Button::No, Button::No);
    reports::Relatorio r = registers::RelatorioListagemClientes(nullptr, f);
    // Checked before any page is rendered, which shows that both questions belong to building the
    // report and not to printing it.
    roteiro.verifyDone();
    const QStringList p = paginas(r);
    ASSERT_EQ(p.size(), 1);
    emOrdem(p[0], {"Listagem de Clientes", "de Emissão :", hoje(), "Código", "Nome", "Endereço", "Cidade",
                   "Telefone", "Cadastro", "ZULU BAR", "RAZAO DO DOIS", "ALFA MERCADO", "Clientes: 3"});
    EXPECT_TRUE(p[0].contains("NITEROI")) << "the city upper-cased";
    EXPECT_TRUE(p[0].contains("(21)2345-6789"));
    EXPECT_TRUE(p[0].contains("05/03/2024"));
    EXPECT_FALSE(p[0].contains("TELEFONE")) << "a phone that is no number prints empty";
    EXPECT_FALSE(p[0].contains("ZULU LTDA")) << "the legal name only where the trade name is empty";
    // The rows after the captions: white, grey, white (sampled past the last column's text).
    testsupport::rodaPrograma("pdftoppm", {"-r", "72", "-png", "-f", "1", "-l", "1", dir.filePath("ActvClient.pdf"),
                                           dir.filePath("linhas")});
    // pdftoppm adds the page number to the prefix it is given, hence linhas-1.png for the only
    // page.
    const QImage pagina(dir.filePath("linhas-1.png"));
    ASSERT_FALSE(pagina.isNull());
    const auto fundo = [&](int linha) {   // twips: margin, page header, captions, rows of 260; 20 per pixel
        // At 72 dots per inch a pixel is one point, or 20 twips. The 130 is half a row, so the
        // sample falls in the middle of it: row 0 gives y = 2010 / 20 = 100, row 1 gives 113 and
        // row 2 gives 126, all at x = 570. The red channel is enough to tell white from grey.
        return pagina.pixelColor((453 + 10950) / 20, (720 + 800 + 360 + 260 * linha + 130) / 20).red();
    };
    EXPECT_EQ(fundo(0), 0xFF);
    EXPECT_EQ(fundo(1), 0xE0);
    EXPECT_EQ(fundo(2), 0xFF);

    // "Nome" orders by the trade name: the empty one first.
    f.ordem = "Nome";
    // The same script serves again after verifyDone, and the questions are queued anew because
    // each build asks them.
    roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, NFE, Button::No, Button::No);
    reports::Relatorio porNome = registers::RelatorioListagemClientes(nullptr, f);
    // RAZAO DO DOIS comes first because the sort uses the empty trade name. Sorting by the printed
    // text would put it between ALFA MERCADO and ZULU BAR.
    emOrdem(texto(porNome), {"RAZAO DO DOIS", "ALFA MERCADO", "ZULU BAR"});
}

// The status questions of "Clientes" and "Cidades", both settings, every answer.
struct CasoStatus {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores,
    // and must be unique in the suite.
    const char* nome;
    bool cidades;
    bool comLimite;
    // Questions with their answers in the order they are asked. The list's length matters too,
    // since an answer can make a later question disappear.
    QList<std::pair<const char*, Button>> respostas;
    // Codes in ascending order, because the test collects the ones it sees from 1 to 8 and
    // compares the two lists as they stand.
    QList<int> admitidos;
};

// Listagens already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class StatusDasListas : public Listagens, public testing::WithParamInterface<CasoStatus> {};

TEST_P(StatusDasListas, AdmitemOsCodigosEsperados)
{
    const CasoStatus& caso = GetParam();
    comLimite(caso.comLimite);
    // 1 deleted; 2 slip with limit; 3 slip without limit; 4 limit without slip; 5 slip with
    // limit marked inactive; 6 slip with limit using NF-e; 7 everything left Null; 8 nothing
    // billed, marked inactive.
    cliente(1, "NOME01", {{"CLISTATUS", "I"}, {"CLIBOLETO", "S"}, {"CLILIMITE", 10}});
    // This customer and the next ones differ in slip, limit, inactive mark and NF-e, so a status
    // rule that reads the wrong column changes the set of names printed.
    cliente(2, "NOME02", {{"CLISTATUS", "A"}, {"CLIBOLETO", "S"}, {"CLILIMITE", 100}, {"CLIINAT", "N"}});
    cliente(3, "NOME03", {{"CLISTATUS", "A"}, {"CLIBOLETO", "S"}, {"CLILIMITE", 0}});
    cliente(4, "NOME04", {{"CLISTATUS", "A"}, {"CLIBOLETO", "N"}, {"CLILIMITE", 50}});
    cliente(5, "NOME05", {{"CLISTATUS", "A"}, {"CLIBOLETO", "S"}, {"CLILIMITE", 80}, {"CLIINAT", "S"}});
    cliente(6, "NOME06", {{"CLISTATUS", "A"}, {"CLIBOLETO", "S"}, {"CLILIMITE", 10}, {"CLINFE", "S"}});
    cliente(7, "NOME07");
    cliente(8, "NOME08", {{"CLISTATUS", "A"}, {"CLIBOLETO", "N"}, {"CLILIMITE", 0}, {"CLIINAT", "S"}});

    testsupport::ScriptedInteraction roteiro;
    for (const auto& [pergunta, resposta] : caso.respostas)
        roteiro.expect(Icon::Question, ATENCAO, pergunta, resposta, Button::No);
    registers::FiltrosListagemClientes f;
    // Both reports take the same filters, left at their defaults here, so only the answers and the
    // limit setting decide who is listed.
    reports::Relatorio r = caso.cidades ? registers::RelatorioClientesPorCidade(nullptr, f)
                                        : registers::RelatorioListagemClientes(nullptr, f);
    roteiro.verifyDone();
    const QString t = texto(r);
    QList<int> vistos;
    // The code is padded to two digits, as in the inserted names: 3 looks for NOME03.
    for (int c = 1; c <= 8; ++c)
        if (t.contains(QString("NOME%1").arg(c, 2, 10, QChar('0'))))
            vistos << c;
    EXPECT_EQ(vistos, caso.admitidos);
    // The printed total is checked apart from the names, since a customer listed twice would leave
    // vistos unchanged but raise the count.
    EXPECT_TRUE(t.contains(QString("Clientes: %1").arg(caso.admitidos.size()))) << t.toStdString();
}

// With the limit off, No to the deleted question keeps everybody, customer 1 included; with it on,
// No drops customer 1. By city, Yes to the inactive question skips the active one, and the two
// sets overlap: 3, 4, 5 and 7 are in both. "Clientes" does not ask about active ones: No to
// inactive already means active. Customer 5, marked inactive but with slip and limit, counts there
// as active, while the city list also shows it among the inactive.
INSTANTIATE_TEST_SUITE_P(Casos, StatusDasListas, testing::Values(
    CasoStatus{"cidades_sem_limite_excluidos", true, false, {{EXCLUIDOS, Button::Yes}, {NFE, Button::No}}, {1}},
    CasoStatus{"cidades_sem_limite_todos", true, false, {{EXCLUIDOS, Button::No}, {NFE, Button::No}},
               {1, 2, 3, 4, 5, 6, 7, 8}},
    CasoStatus{"cidades_sem_limite_nfe", true, false, {{EXCLUIDOS, Button::No}, {NFE, Button::Yes}}, {6}},
    CasoStatus{"cidades_com_limite_excluidos", true, true, {{EXCLUIDOS, Button::Yes}, {NFE, Button::No}}, {1}},
    CasoStatus{"cidades_com_limite_inativos", true, true,
               {{EXCLUIDOS, Button::No}, {INATIVOS, Button::Yes}, {NFE, Button::No}}, {3, 4, 5, 7, 8}},
    CasoStatus{"cidades_com_limite_ativos", true, true,
               {{EXCLUIDOS, Button::No}, {INATIVOS, Button::No}, {ATIVOS, Button::Yes}, {NFE, Button::No}},
               {2, 3, 4, 5, 6, 7}},
    CasoStatus{"cidades_com_limite_nem_um_nem_outro", true, true,
               {{EXCLUIDOS, Button::No}, {INATIVOS, Button::No}, {ATIVOS, Button::No}, {NFE, Button::No}},
               {2, 3, 4, 5, 6, 7, 8}},
    CasoStatus{"cidades_com_limite_ativos_nfe", true, true,
               {{EXCLUIDOS, Button::No}, {INATIVOS, Button::No}, {ATIVOS, Button::Yes}, {NFE, Button::Yes}}, {6}},
    CasoStatus{"clientes_com_limite_inativos", false, true,
               {{EXCLUIDOS, Button::No}, {INATIVOS, Button::Yes}, {NFE, Button::No}}, {3, 4, 7, 8}},
    CasoStatus{"clientes_com_limite_ativos", false, true,
               {{EXCLUIDOS, Button::No}, {INATIVOS, Button::No}, {NFE, Button::No}}, {2, 5, 6}},
    CasoStatus{"clientes_sem_limite_todos", false, false, {{EXCLUIDOS, Button::No}, {NFE, Button::No}},
               {1, 2, 3, 4, 5, 6, 7, 8}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Listagens, CidadesFiltraCidadeMarcasESegmentoComAspasLigadas)
{
    comLimite(false);
    // Only this customer passes all three filters. Each of the next three fails exactly one: 2 the
    // segment, 3 the blocked mark, 4 the city. A filter that was ignored would raise the total to
    // 2.
    cliente(1, "DA CIDADE", {{"CLICID", "SANTA BARBARA D'OESTE"}, {"CLISEG", "LOJA D'AGUA"}, {"CLIBLQD", "S"}});
    cliente(2, "OUTRO SEGMENTO", {{"CLICID", "SANTA BARBARA D'OESTE"}, {"CLISEG", "MERCADO"}, {"CLIBLQD", "S"}});
    cliente(3, "NAO BLOQUEADO", {{"CLICID", "SANTA BARBARA D'OESTE"}, {"CLISEG", "LOJA D'AGUA"}});
    cliente(4, "OUTRA CIDADE", {{"CLICID", "NITEROI"}, {"CLISEG", "LOJA D'AGUA"}, {"CLIBLQD", "S"}});
    registers::FiltrosListagemClientes f;
    // The apostrophes in the city and the segment belong to the values and must reach the query as
    // data, not end a quoted text.
    f.cidade = "SANTA BARBARA D'OESTE";
    f.segmento = "LOJA D'AGUA";
    f.bloqueado = true;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, NFE, Button::No, Button::No);
    reports::Relatorio r = registers::RelatorioClientesPorCidade(nullptr, f);
    const QString t = texto(r);
    EXPECT_TRUE(t.contains("DA CIDADE"));
    EXPECT_TRUE(t.contains("Clientes: 1")) << t.toStdString();

    // A segment no customer has: the message, nothing printed.
    f.segmento = "' OR ''='";
    // Placed between quotes in the statement, this segment would turn into a condition that holds
    // for any row. Taken as a plain value, it matches no customer.
    roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, NFE, Button::No, Button::No);
    reports::Relatorio vazio = registers::RelatorioClientesPorCidade(nullptr, f);
    // Queued after the build and before geraPdf, because the message about missing data comes when
    // the report is produced.
    roteiro.expect(Icon::Information, "Aviso..", u"Não há informações para este solicitado."_qs, Button::Ok);
    const QString pdf = dir.filePath("vazio.pdf");
    // geraPdf is called directly because paginas() counts a false result as a failure, and here
    // false is the expected outcome.
    EXPECT_FALSE(vazio.geraPdf(pdf));
    EXPECT_FALSE(QFile::exists(pdf));
    roteiro.verifyDone();
}

// ---------------------------------------------------------------------------
// "Pagamentos"

struct Pagamentos : Listagens {
    // Three slip customers with limits 1000.50, 234 and 100, and one card customer with 5. The
    // first three add up to 1334.50, and all four to 1339.50. Segments and dates are mixed so that
    // grouping and sorting give visibly different orders.
    Pagamentos()
    {
        cliente(1, "ANTIGO", {{"CLIRAZ", "ANTIGO LTDA"}, {"CLIBOLETO", "S"}, {"CLILIMITE", 1000.5},
                              {"CLIDTCAD", "10/01/2023"}, {"CLISEG", "MERCADO"}, {"CLIREAJ", "REAJUSTE JAN"}});
        cliente(2, "MEIO", {{"CLIRAZ", "MEIO LTDA"}, {"CLIBOLETO", "S"}, {"CLILIMITE", 234},
                            {"CLIDTCAD", "05/03/2024"}, {"CLISEG", "LOJA"}});
        // A date the maintenance tool's correction rewrote.
        cliente(3, "RECENTE", {{"CLIRAZ", "RECENTE LTDA"}, {"CLIBOLETO", "S"}, {"CLILIMITE", 100},
                               {"CLIDTCAD", "2025-01-15"}, {"CLISEG", "MERCADO"}});
        // Has the oldest date and no slip, so it appears only when card customers are asked for,
        // and then first in its segment.
        cliente(4, "SEM BOLETO", {{"CLIRAZ", "SEM BOLETO LTDA"}, {"CLIBOLETO", "N"}, {"CLICARTAO", "S"},
                                  {"CLILIMITE", 5}, {"CLIDTCAD", "01/01/2020"}, {"CLISEG", "LOJA"}});
    }
    // Builds the payments list with both questions answered, grouping first and installation dates
    // second. The script ends with this function, so nothing the caller does with the returned
    // report is covered by it.
    reports::Relatorio lista(bool agrupa, bool instalacao, const registers::FiltrosListagemClientes& f)
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, AGRUPA, agrupa ? Button::Yes : Button::No, Button::No);
        roteiro.expect(Icon::Question, ATENCAO, INSTALACAO, instalacao ? Button::Yes : Button::No, Button::No);
        reports::Relatorio r = registers::RelatorioPagamentosClientes(nullptr, f);
        roteiro.verifyDone();
        return r;
    }
};

TEST_F(Pagamentos, DtCadastroSemGrupoMaisNovoPrimeiroComTotaisESemFaixasDeSegmento)
{
    registers::FiltrosListagemClientes f;
    f.ordem = "Dt. Cadastro";
    reports::Relatorio r = lista(false, false, f);
    const QStringList p = paginas(r);
    ASSERT_EQ(p.size(), 1);
    // The order follows the calendar although customer 3's date is stored year first. Compared as
    // text from highest to lowest, "10/01/2023" would come before "05/03/2024" and put ANTIGO
    // ahead of MEIO. The total is 1000.50 + 234 + 100 = 1334.50.
    emOrdem(p[0], {"LISTAGEM DE CLIENTES", "de Emissão :", "Código", "Nome", "Endereço", "Cidade", "Contato",
                   "Dt. Cad.", "Boleto", "RECENTE LTDA", "MEIO LTDA", "ANTIGO LTDA", "Total de clientes:", "3",
                   "Total R$:", "1.334,50", "Página : 1"});
    EXPECT_TRUE(p[0].contains("1.000,50"));
    EXPECT_TRUE(p[0].contains("REAJUSTE JAN")) << "the second line carries the readjustments";
    EXPECT_FALSE(p[0].contains("SEM BOLETO")) << "without \"Cob. Cartão\" only slips";
    for (const char* faixa : {"Segmento:", "Clientes no segmento:", "Total do segmento:"})
        EXPECT_FALSE(p[0].contains(faixa)) << faixa;
}

TEST_F(Pagamentos, DtCadastroComGrupoMaisAntigoPrimeiroPorSegmentoComTotais)
{
    registers::FiltrosListagemClientes f;
    f.ordem = "Dt. Cadastro";
    f.cartao = true;
    // Only card customers are asked for below, so all four are given a card. Without this, the
    // list would hold just SEM BOLETO.
    cx().executa("UPDATE CLIENTES SET CLICARTAO = 'S'");
    reports::Relatorio r = lista(true, false, f);
    const QString t = texto(r);
    // Inside a segment the oldest date comes first, the reverse of the ungrouped list. LOJA adds 5
    // + 234 = 239.00 and MERCADO adds 1000.50 + 100 = 1100.50, which together make the 1339.50 at
    // the end.
    emOrdem(t, {"Segmento:", "LOJA", "SEM BOLETO LTDA", "MEIO LTDA", "Clientes no segmento:", "2",
                "Total do segmento:", "239,00", "Segmento:", "MERCADO", "ANTIGO LTDA", "RECENTE LTDA",
                "Clientes no segmento:", "2", "Total do segmento:", "1.100,50", "Total de clientes:", "4",
                "Total R$:", "1.339,50"});
}

TEST_F(Pagamentos, TituloSoNaPrimeiraDeTresPaginas)
{
    QVariantList v;
    QStringList linhas;
    // Codes 10 to 79 add 70 customers with slips. With the fixture's three slip customers that
    // makes the 73 checked on the last page; SEM BOLETO is not counted.
    for (int i = 10; i < 80; ++i) {
        linhas << "(?, ?, ?, 'S', 1)";
        v << i << QString("CLIENTE %1").arg(i) << QString("RAZAO %1").arg(i);
    }
    // One statement inserts all the rows. It needs three bound values for each group in linhas,
    // appended in the same order as the columns.
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLIBOLETO, CLILIMITE) VALUES " + linhas.join(", "), v);
    reports::Relatorio r = lista(false, false, {});
    const QStringList p = paginas(r);
    ASSERT_EQ(p.size(), 3);
    // The title and the issue date belong to the first page alone, while the page number must
    // appear on all three.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i].contains("LISTAGEM DE CLIENTES"), i == 0) << i;
        EXPECT_EQ(p[i].contains("de Emissão"), i == 0) << i;
        EXPECT_EQ(p[i].contains(hoje()), i == 0) << i;
        EXPECT_TRUE(p[i].contains(QString("Página : %1").arg(i + 1))) << i;
    }
    // The PDF's text keeps a varying run of spaces between caption and value, so the pattern
    // accepts one or more.
    EXPECT_TRUE(p[2].contains(QRegularExpression("Total de clientes: +73")));
}

TEST_F(Pagamentos, DataDeInstalacaoMostraOPrimeiroFechamento)
{
    const auto chamado = [](int codigo, int cliente, const char* tipo, const char* status, const char* fechamento) {
        cx().executa("INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO, CH_CODIGOCLIENTE, CH_TIPOCHAMADA, CH_STATUS, "
                     "CH_DATAFECHAMENTO) VALUES ('1', ?, ?, ?, ?, ?)",
                     {codigo, cliente, tipo, status, fechamento});
    };
    // Customer 2 has two closed installations and must show the earlier one, 01/02/2024, although
    // it was inserted second. The next call, still open, is older than both and must not count.
    chamado(1, 2, "INSTALACAO INICIAL DO SISTEMA", "F", "2024-05-10");
    chamado(2, 2, "INSTALACAO INICIAL DO SISTEMA", "F", "2024-02-01");
    chamado(3, 2, "INSTALACAO INICIAL DO SISTEMA", "A", "2023-01-01");
    // A closed call of another type. Customer 1 has no installation, so it leaves the list
    // altogether, and the total is 2.
    chamado(4, 1, "SUPORTE", "F", "2022-07-07");
    chamado(5, 3, "INSTALACAO INICIAL DO SISTEMA", "F", "2024-08-20");
    reports::Relatorio r = lista(false, true, {});
    const QString t = texto(r);
    emOrdem(t, {"Dt. Inst.", "MEIO LTDA", "01/02/2024", "RECENTE LTDA", "20/08/2024", "Total de clientes:", "2"});
    // Neither the later closing nor the open call's date may appear, and the registration date's
    // caption gives way to "Dt. Inst.".
    for (const char* ausente : {"10/05/2024", "01/01/2023", "ANTIGO LTDA", "Dt. Cad."})
        EXPECT_FALSE(t.contains(ausente)) << ausente;
}

TEST_F(Pagamentos, PlanilhaSoComGeraExcelELidaDeVolta)
{
    registers::FiltrosListagemClientes f;
    // The spreadsheet goes to the program folder under the report's name, not to the test's own
    // folder.
    const QString xlsx = QDir(platform::pastaPrograma()).filePath("ActvClient_bol.xlsx");
    {
        // The fixture has cleared the Excel setting, so the preview is the last thing expected: no
        // export question and, checked below, no file.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, AGRUPA, Button::No, Button::No);
        roteiro.expect(Icon::Question, ATENCAO, INSTALACAO, Button::No, Button::No);
        roteiro.expectModal("ActvClient_bol");
        clica("SkinButton1");
        roteiro.verifyDone();
    }
    EXPECT_FALSE(QFile::exists(xlsx));

    // The setting is changed while the register is already open, and the next click must take it
    // into account.
    core::ini().INI_GERA_EXCEL = "S";
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, AGRUPA, Button::No, Button::No);
        roteiro.expect(Icon::Question, ATENCAO, INSTALACAO, Button::No, Button::No);
        roteiro.expectModal("ActvClient_bol");
        // The export question is queued after the preview, since it follows it. Here the answer is
        // No.
        roteiro.expect(Icon::Question, u"Relatório"_qs, "Deseja exportar este relatório para o excel?", Button::No, Button::No);
        clica("SkinButton1");
        roteiro.verifyDone();
        // Has to be checked before the second click, which answers Yes and writes the file.
        EXPECT_FALSE(QFile::exists(xlsx));
        roteiro.expect(Icon::Question, ATENCAO, AGRUPA, Button::No, Button::No);
        roteiro.expect(Icon::Question, ATENCAO, INSTALACAO, Button::No, Button::No);
        roteiro.expectModal("ActvClient_bol");
        roteiro.expect(Icon::Question, u"Relatório"_qs, "Deseja exportar este relatório para o excel?", Button::Yes, Button::No);
        clica("SkinButton1");
        roteiro.verifyDone();
    }
    ASSERT_TRUE(QFile::exists(xlsx));
    // The texts are looked up in the sheet's own XML, so the writer has to keep them inline and
    // not in a shared strings part. The limit appears as 1000.5, a raw number, where the PDF shows
    // 1.000,50.
    const QString folha = testsupport::parteDoXlsx(xlsx, "xl/worksheets/sheet1.xml");
    for (const char* t : {"Código", "Boleto", "ANTIGO LTDA", "MEIO LTDA", "RECENTE LTDA", "1000.5", "REAJUSTE JAN"})
        EXPECT_TRUE(folha.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(folha.contains("SEM BOLETO"));
}

TEST_F(Pagamentos, SemLinhasAvisaENaoMostra)
{
    // Removes the four customers the fixture's constructor inserted.
    cx().executa("DELETE FROM CLIENTES");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, AGRUPA, Button::Yes, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, INSTALACAO, Button::No, Button::No);
    roteiro.expect(Icon::Information, ATENCAO, u"Nenhuma informação encontrada."_qs, Button::Ok);
    // The export is switched on to show that an empty list stops at the message: neither a preview
    // nor an export question is queued.
    core::ini().INI_GERA_EXCEL = "S";
    clica("SkinButton1");
    roteiro.verifyDone();
}

// ---------------------------------------------------------------------------
// "Entregas"

TEST_F(Listagens, EntregasPedeACidadeDepoisListaPorBairroContados)
{
    // Inserted before the CENTRO customer, though its district sorts after it, so the expected
    // order cannot come from the codes.
    cliente(1, "CLIENTE NORTE", {{"CLIRAZ", "NORTE LTDA"}, {"CLICID", "NITEROI"}, {"CLIBAI", "ZONA NORTE"},
                                 {"CLIBOLETO", "S"}, {"CLIEND", "RUA UM 1"}, {"CLITEL", "(21)1111-2222"}});
    cliente(2, "CLIENTE CENTRO", {{"CLIRAZ", "CENTRO LTDA"}, {"CLICID", "NITEROI"}, {"CLIBAI", "CENTRO"},
                                  {"CLIBOLETO", "S"}});
    // This customer and the next are in ARSENAL, which sorts before both listed districts. Either
    // one let through would show up at the top and raise the total: the first lacks a slip, the
    // second lives in another city.
    cliente(3, "SEM BOLETO", {{"CLICID", "NITEROI"}, {"CLIBAI", "ARSENAL"}, {"CLIBOLETO", "N"}});
    cliente(4, "OUTRA CIDADE", {{"CLICID", "RIO DE JANEIRO"}, {"CLIBAI", "ARSENAL"}, {"CLIBOLETO", "S"}});
    {
        testsupport::ScriptedInteraction roteiro;
        // With the city box empty, the button gives this message and no preview opens.
        roteiro.expect(Icon::None, "KORVANTO", "Tem que escolher uma cidade.", Button::Ok);
        clica("btnentregas");
        roteiro.verifyDone();
    }
    registers::FiltrosListagemClientes f;
    f.cidade = "NITEROI";
    // The result is optional, so it has to be tested before it is dereferenced below.
    std::optional<reports::Relatorio> r = registers::RelatorioEntregasClientes(nullptr, f);
    ASSERT_TRUE(r);
    const QStringList p = paginas(*r);
    ASSERT_EQ(p.size(), 1);
    emOrdem(p[0], {"NITEROI", "CLIENTE CENTRO", "CENTRO LTDA", "Data/Nome/Sobrenome", "CLIENTE NORTE", "RUA UM 1",
                   "(21)1111-2222", "NORTE LTDA", "ZONA NORTE", "Data/Nome/Sobrenome", "Total de Clientes", "2",
                   "Página : 1"});
    EXPECT_FALSE(p[0].contains("SEM BOLETO"));
    EXPECT_FALSE(p[0].contains("OUTRA CIDADE"));

    // Through the button, with the city typed, and the spreadsheet offered.
    core::ini().INI_GERA_EXCEL = "S";
    // The text is typed into the box, so the city need not be among its items.
    w<QComboBox>("txtcidcli")->setEditText("NITEROI");
    testsupport::ScriptedInteraction roteiro;
    // This list asks nothing before its preview; the city is its only requirement.
    roteiro.expectModal("ActvClient_bol2");
    roteiro.expect(Icon::Question, u"Relatório"_qs, "Deseja exportar este relatório para o excel?", Button::Yes, Button::No);
    clica("btnentregas");
    roteiro.verifyDone();
    const QString folha = testsupport::parteDoXlsx(QDir(platform::pastaPrograma()).filePath("ActvClient_bol2.xlsx"),
                                                   "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(folha.contains("CLIENTE CENTRO"));
    EXPECT_TRUE(folha.contains("ZONA NORTE"));
}

// ---------------------------------------------------------------------------
// "Sistemas"

struct Sistemas : Listagens {
    // Lays out the numbers behind the percentages: 12 customers that are not deleted, 4 with the
    // ERP, 1 of those also with the PDV, and 8 with no system.
    Sistemas()
    {
        comLimite(false);
        cx().executa("INSERT INTO SISTEMAS (CODIGO, NOME, STATUS) VALUES (1, 'ERP', 'A'), (2, 'PDV', 'A')");
        cx().executa("INSERT INTO MODULOS (CODIGO, NOME, STATUS) VALUES (1, 'FISCAL', 'A'), (2, 'ESTOQUE', 'A'), "
                     "(3, 'CAIXA', 'A')");
        // Twelve customers admitted: three in Niteroi with the ERP, one in Rio with both
        // systems, eight without a system; one deleted customer with the PDV.
        for (int c = 1; c <= 12; ++c)
            cliente(c, QString("CLIENTE%1").arg(c, 2, 10, QChar('0')),
                    {{"CLISTATUS", "A"}, {"CLICID", c <= 3 ? "NITEROI" : c == 4 ? "RIO" : "SAO GONCALO"}});
        // The only deleted customer. It uses the PDV, so letting it into the normal list would
        // change that system's count and every percentage.
        cliente(20, "EXCLUIDO20", {{"CLISTATUS", "I"}, {"CLICID", "NITEROI"}});
        cx().executa("INSERT INTO SISTEMAS_CLIENTES (CODIGO_CLIENTE, CODIGO_SISTEMA) VALUES (1, 1), (2, 1), (3, 1), "
                     "(4, 1), (4, 2), (20, 2)");
        // Customer 1 has two modules under the ERP, so the row has to join them. Customers 2 and 3
        // have a system but no module and must still be listed.
        cx().executa("INSERT INTO SISTEMAS_CLIENTES_MODULOS (CODIGO_CLIENTE, CODIGO_SISTEMA, CODIGO_MODULO) VALUES "
                     "(1, 1, 1), (1, 1, 2), (4, 2, 3), (20, 2, 3)");
    }
    reports::Relatorio lista(Button excluidos, std::optional<Button> resumido,
                             const registers::FiltrosListagemClientes& f = {})
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, excluidos, Button::No);
        // An empty resumido queues no summary question, so a report that asks it anyway does not
        // match the script.
        if (resumido)
            roteiro.expect(Icon::Question, ATENCAO, RESUMIDO, *resumido, Button::No);
        reports::Relatorio r = registers::RelatorioClientesPorSistema(nullptr, f);
        roteiro.verifyDone();
        return r;
    }
};

TEST_F(Sistemas, PorSistemaECidadeComPercentuaisEOGrupoSemSistemaPorUltimo)
{
    reports::Relatorio r = lista(Button::No, Button::No);
    const QString t = texto(r);
    // Percentages are taken over the 12 distinct customers: 3 / 12 = 25,00%, 4 / 12 = 33,33%, 8 /
    // 12 = 66,67%. Customer 4 counts under both systems, so the system totals add up to 13 and
    // their shares pass 100%. Modules are joined alphabetically, ESTOQUE before FISCAL although
    // FISCAL has the lower code. Customers without a system come last, under an empty name.
    emOrdem(t, {"Listagem de Clientes por Sistema", "Data de Emissão:", hoje(), "Sistema:", "ERP", "Cidade:",
                "NITEROI", "Código", "Nome", "Modulos", "CLIENTE01", "ESTOQUE, FISCAL", "CLIENTE02", "CLIENTE03",
                "Nº de Clientes de 'NITEROI' que utilizam 'ERP':3(25,00%)", "RIO", "CLIENTE04",
                "Nº de Clientes de 'RIO' que utilizam 'ERP':1(8,33%)", "Nº de Clientes que utilizam 'ERP':4(33,33%)",
                "Sistema:", "PDV", "CLIENTE04", "CAIXA", "Nº de Clientes que utilizam 'PDV':1(8,33%)", "SAO GONCALO",
                "CLIENTE05", "CLIENTE12",
                "Nº de Clientes de 'SAO GONCALO' que utilizam '':8(66,67%)",
                "Nº de Clientes que utilizam '':8(66,67%)"});
    EXPECT_FALSE(t.contains("EXCLUIDO20"));
}

TEST_F(Sistemas, SoExcluidosComSeusSistemas)
{
    reports::Relatorio r = lista(Button::Yes, Button::No);
    const QString t = texto(r);
    // The base of the percentage is now the single deleted customer, so 1 of 1 gives 100,00%. The
    // ERP has no deleted customer and leaves no heading behind.
    emOrdem(t, {"PDV", "EXCLUIDO20", "CAIXA", "Nº de Clientes que utilizam 'PDV':1(100,00%)"});
    EXPECT_FALSE(t.contains("CLIENTE01"));
    EXPECT_FALSE(t.contains("ERP"));
}

TEST_F(Sistemas, ResumidoSoAsContagens)
{
    reports::Relatorio r = lista(Button::No, Button::Yes);
    const QString t = texto(r);
    // The counts and percentages are those of the full list; only the customer rows, the module
    // names and the city headings are left out.
    emOrdem(t, {"Sistema:", "ERP", "Nº de Clientes de 'NITEROI' que utilizam 'ERP':3(25,00%)",
                "Nº de Clientes que utilizam 'ERP':4(33,33%)", "PDV"});
    for (const char* ausente : {"CLIENTE01", "Cidade:", "Modulos", "FISCAL"})
        EXPECT_FALSE(t.contains(ausente)) << ausente;
}

TEST_F(Sistemas, DoisSistemasSemModulosDeUmClienteNaoSeJuntam)
{
    // Customer 2 now has both systems and no module in either. Grouping by customer and modules
    // alone would fold the two rows into one; the PDV must show 2 of 12, or 16,67%, while the ERP
    // stays at 4.
    cx().executa("INSERT INTO SISTEMAS_CLIENTES (CODIGO_CLIENTE, CODIGO_SISTEMA) VALUES (2, 2)");
    reports::Relatorio r = lista(Button::No, Button::No);
    emOrdem(texto(r), {"ERP", "CLIENTE02", "Nº de Clientes que utilizam 'ERP':4(33,33%)", "PDV", "CLIENTE02",
                       "CLIENTE04", "Nº de Clientes que utilizam 'PDV':2(16,67%)"});
}

TEST_F(Sistemas, CobrancaComLimiteESemLinhas)
{
    // Replaces the settings row the constructor wrote with false, which brings the question about
    // inactive customers into the script.
    comLimite(true);
    // Customer 2 has a limit but pays by card, while 4 and 5 have slips with a limit. Filtering by
    // slip therefore admits two: 4, which counts under both systems, and 5, which has none.
    cx().executa("UPDATE CLIENTES SET CLICARTAO = 'S', CLILIMITE = 50 WHERE CLICOD = 2");
    cx().executa("UPDATE CLIENTES SET CLIBOLETO = 'S', CLILIMITE = 70 WHERE CLICOD IN (4, 5)");
    registers::FiltrosListagemClientes f;
    f.boleto = true;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, INATIVOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, RESUMIDO, Button::No, Button::No);
    reports::Relatorio r = registers::RelatorioClientesPorSistema(nullptr, f);
    const QString t = texto(r);
    // Two admitted: the percentages count only them.
    emOrdem(t, {"CLIENTE04", "Nº de Clientes que utilizam 'ERP':1(50,00%)", "CLIENTE04",
                "Nº de Clientes que utilizam 'PDV':1(50,00%)", "CLIENTE05", "Nº de Clientes que utilizam '':1(50,00%)"});
    EXPECT_FALSE(t.contains("CLIENTE02")) << "card, but only slips were asked for";

    // Nothing admitted: the message, and no summary question.
    f.segmento = "NENHUM";
    roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, INATIVOS, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, ATENCAO, u"Nenhuma informação encontrada."_qs, Button::Ok);
    reports::Relatorio vazio = registers::RelatorioClientesPorSistema(nullptr, f);
    // With no rows, visualiza returns false and no preview opens.
    EXPECT_FALSE(vazio.visualiza(nullptr));
    roteiro.verifyDone();
}

// ---------------------------------------------------------------------------
// The register's frame

TEST_F(Listagens, BotoesDoQuadroRelatorios)
{
    comLimite(false);
    cliente(1, "UM", {{"CLICID", "niteroi"}, {"CLIBOLETO", "S"}});
    cliente(2, "DOIS", {{"CLICID", "Rio de Janeiro"}});
    cliente(3, "SEM CIDADE", {{"CLICID", ""}});
    // The codes and the names sort in opposite orders, which shows that the box is ordered by
    // name. The row without a code must not be offered.
    cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3303302', 'RJ', 'NITEROI'), "
                 "('3304557', 'RJ', 'ANGRA'), ('', 'RJ', 'SEM CODIGO')");
    auto* cidade = w<QComboBox>("txtcidcli");
    // The operator enters the city box.
    form().activateWindow();
    // A widget gets keyboard focus only in an active window, and the box is filled when focus
    // enters it. Without this wait, setFocus might fill nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    // The box is still empty after opening, so the items found below come from entering it.
    ASSERT_EQ(cidade->count(), 0);
    cidade->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(cidade->hasFocus());
    QStringList itens;
    for (int i = 0; i < cidade->count(); ++i)
        itens << cidade->itemText(i);
    EXPECT_EQ(itens, (QStringList {"ANGRA", "NITEROI"}));
    // Ticking the box swaps the list at once for the cities found in the customer rows,
    // upper-cased and without the empty one.
    marca("chkFiltro");
    itens.clear();
    for (int i = 0; i < cidade->count(); ++i)
        itens << cidade->itemText(i);
    // Sorted here because the order of the filtered list is not part of the check.
    itens.sort();
    EXPECT_EQ(itens, (QStringList {"NITEROI", "RIO DE JANEIRO"}));
    marca("chkFiltro");
    EXPECT_EQ(cidade->count(), 2);

    testsupport::ScriptedInteraction roteiro;
    // With the limit off, btnListagem and btnclicid ask the same two questions, and both previews
    // open under the name ActvClient.
    roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, NFE, Button::No, Button::No);
    roteiro.expectModal("ActvClient");
    clica("btnListagem");
    roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, NFE, Button::No, Button::No);
    roteiro.expectModal("ActvClient");
    clica("btnclicid");
    roteiro.expect(Icon::Question, ATENCAO, EXCLUIDOS, Button::No, Button::No);
    roteiro.expect(Icon::Question, ATENCAO, RESUMIDO, Button::Yes, Button::No);
    roteiro.expectModal("ActvDadosAdicClientes");
    clica("cmdSitemas");
    roteiro.verifyDone();
}

// ---------------------------------------------------------------------------
// "Cadastro Detalhado"

struct CasoEndereco {
    const char* nome;
    // Texts are UTF-16 literals, and fromUtf16 without a length reads up to the terminating zero,
    // so null is not allowed here.
    const char16_t* endereco;
    const char16_t* rua;
    const char16_t* numero;
};
// The function works on text alone, so this suite does not derive from Listagens and needs no
// database.
class EnderecoDaFicha : public testing::TestWithParam<CasoEndereco> {};
TEST_P(EnderecoDaFicha, SeparaRuaENumero)
{
    const auto e = registers::SeparaEnderecoNumero(QString::fromUtf16(GetParam().endereco));
    EXPECT_EQ(e.rua, QString::fromUtf16(GetParam().rua));
    EXPECT_EQ(e.numero, QString::fromUtf16(GetParam().numero));
}
// Digits at the very end go to the number, ten at most, and the street keeps the rest with its
// trailing space. "KM 123456789012" ends in twelve digits: the last ten, 3456789012, become the
// number, and "12" stays with the street. Digits followed by other text, as in "RUA 7 DE
// SETEMBRO", are not a number.
INSTANTIATE_TEST_SUITE_P(Casos, EnderecoDaFicha, testing::Values(
    CasoEndereco{"numero_no_fim", u"RUA A 125", u"RUA A ", u"125"},
    CasoEndereco{"sem_numero", u"RUA SEM NUMERO", u"RUA SEM NUMERO", u""},
    CasoEndereco{"vazio", u"", u"", u""},
    CasoEndereco{"so_digitos", u"4500", u"", u"4500"},
    CasoEndereco{"no_maximo_dez_digitos", u"KM 123456789012", u"KM 12", u"3456789012"},
    CasoEndereco{"numero_no_meio", u"RUA 7 DE SETEMBRO", u"RUA 7 DE SETEMBRO", u""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(TelefoneDaFicha, DigitosNoPadrao)
{
    // Ten digits are laid out as area code, four and four; eight digits get the area code 00. A
    // mask without digits gives an empty text, so unfilled fields print nothing.
    EXPECT_EQ(registers::TelefoneDaFicha("2123456789"), "(21)2345-6789");
    EXPECT_EQ(registers::TelefoneDaFicha("(21)2345-6789"), "(21)2345-6789");
    EXPECT_EQ(registers::TelefoneDaFicha("23456789"), "(00)2345-6789");
    EXPECT_EQ(registers::TelefoneDaFicha("(__)____-____"), "");
    EXPECT_EQ(registers::TelefoneDaFicha(""), "");
}

struct Ficha : Listagens {
    // Only the first contact is complete. The second has a mobile without an operator, and the
    // others have no number at all, so one call covers the full, partial and blank lines of the
    // sheet.
    static void contatos(const QString& cliente, int quantos)
    {
        for (int i = 1; i <= quantos; ++i)
            cx().executa("INSERT INTO CONTATOS_CLI (cont_codigo, cont_cli, cont_nome, cont_depto, cont_tel, "
                         "cont_cel, cont_operadora, cont_email) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {QString("%1").arg(i, 2, 10, QChar('0')), cliente, QString("CONTATO%1").arg(i, 2, 10, QChar('0')),
                          i == 1 ? "COMPRAS" : "", i == 1 ? "(21)3333-4444" : "(__)____-____",
                          i == 1 ? "(21)987654321" : i == 2 ? "(21)912345678" : "", i == 1 ? "VIVO" : "",
                          QString("c%1@exemplo.com.br").arg(i)});
    }
    // The state is stored in lower case and the telephones as blank masks, to check that the sheet
    // upper-cases the one and leaves out the others.
    static void local(const QString& cliente, const QString& endereco)
    {
        cx().executa("INSERT INTO LOCAL_ENTREGA_CLIENTE (local_cli, local_nome, local_cnpj_cpf, local_ie_rg, "
                     "local_endereco, local_bairro, local_cidade, local_estado, local_cep, local_telefone, local_fax, "
                     "local_celular, local_operadora) VALUES (?, 'DEPOSITO ENTREGA', '11.222.333/0001-81', "
                     "'110.042.490.114', ?, 'PORTO', 'SANTOS', 'sp', '__.___.___', '(__)____-____', '(__)____-____', "
                     "'(__)_________', 'TIM')",
                     {cliente, endereco});
    }
    int imagens(const QString& pdf)
    {
        // pdfimages prints one line for each image below its headings. Empty output gives -2,
        // which matches none of the expected counts.
        const QStringList l = QString::fromUtf8(testsupport::rodaPrograma("pdfimages", {"-list", pdf}))
                                  .split('\n', Qt::SkipEmptyParts);
        return int(l.size()) - 2;   // two heading lines
    }
};

TEST_F(Ficha, PessoaFisicaComFotoDezContatosELocalDeEntrega)
{
    const QString foto = dir.filePath("foto.jpg");
    // A real picture file is written because the sheet loads the photo from disk.
    QImage img(40, 60, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(foto, "JPG"));
    // The photo's path is stored with "()" in place of each slash: /tmp/foto.jpg becomes
    // ()tmp()foto.jpg, and the sheet has to turn it back. The state in lower case, the birth date
    // written year first and the telephone without punctuation are there to be reformatted.
    cliente(5, "PADARIA ESTRELA",
            {{"CLIRAZ", "JOAO DA SILVA"}, {"CLICPF", "529.982.247-25"}, {"CLIRG", "12.345.678-9"},
             {"CLIIE", "ISENTO"}, {"CLIDTCAD", "05/03/2024"}, {"CLIDTNASC", "1980-07-21"}, {"CLIEND", "RUA A 125"},
             {"CLIBAI", "CENTRO"}, {"CLICID", "NITEROI"}, {"CLIUF", "rj"}, {"CLICEP", "24.020-000"},
             {"CLITEL", "2123456789"}, {"CLITELREF", "(21)2222-3333"}, {"CLITELTRAB", "(21)8765-4321"},
             {"CLIOPERADORA", "CLARO"}, {"CLIEMAIL", "padaria@exemplo.com.br"}, {"CLIOBS", "ENTREGAR PELA MANHA"},
             {"CLIFOTO", QString(foto).replace("/", "()")}});
    // Two more than the sheet has room for: CONTATO08 is the last one printed.
    contatos("5", 10);
    local("5", "AV BRASIL 500");

    reports::Relatorio r = registers::RelatorioClienteCompleto("5");
    const QString pdf = dir.filePath("ficha.pdf");
    ASSERT_TRUE(r.geraPdf(pdf));
    const QStringList p = testsupport::paginasPdf(pdf);
    ASSERT_EQ(p.size(), 1);
    const QString t = p[0];
    // The mobile is stored as (21)8765-4321 and must come out as (21)987654321, with a 9 put in
    // front and the hyphen gone, followed by the operator. The contact's operator is joined with a
    // hyphen instead.
    for (const char* s : {"JOAO DA SILVA", "PADARIA ESTRELA", "529.982.247-25", "12.345.678-9", "05/03/2024",
                          "21/07/1980", "RUA A", "125", "CENTRO", "NITEROI", "RJ", "24.020-000", "(21)2345-6789",
                          "(21)2222-3333", "(21)987654321 CLARO", "padaria@exemplo.com.br", "ENTREGAR PELA MANHA",
                          "CONTATO01", "COMPRAS", "(21)3333-4444", "(21)987654321-VIVO", "(21)912345678",
                          "c1@exemplo.com.br", "CONTATO08", "DEPOSITO ENTREGA", "11.222.333/0001-81",
                          "110.042.490.114", "AV BRASIL", "500", "PORTO", "SANTOS", "SP", "TIM"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // A customer with a CPF shows the RG, so ISENTO from the state registration must not print.
    // The whole addresses are absent because street and number go to separate fields, and "__"
    // would betray a blank mask.
    for (const char* s : {"CONTATO09", "CONTATO10", "ISENTO", "__", "RUA A 125", "AV BRASIL 500"})
        EXPECT_FALSE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_EQ(r.elemento("lblobservacao").texto, QString(33, ' ') + "ENTREGAR PELA MANHA")
        << "room for the caption the background prints";
    EXPECT_EQ(imagens(pdf), 2) << "the background and the photo";

    // The photo file removed: the sheet prints without it.
    ASSERT_TRUE(QFile::remove(foto));
    // The sheet is built again because the photo is read at build time: the image is already null
    // before any PDF is made.
    reports::Relatorio semFoto = registers::RelatorioClienteCompleto("5");
    EXPECT_TRUE(semFoto.elemento("Image2").imagem.isNull());
    ASSERT_TRUE(semFoto.geraPdf(pdf));
    EXPECT_EQ(imagens(pdf), 1);
}

TEST_F(Ficha, PessoaJuridicaComCnpjEInscricao)
{
    // The CNPJ is stored as bare digits and must print as 11.222.333/0001-81. With a CNPJ, the
    // state registration is shown and the RG is not. A date that cannot be read and a blank
    // telephone mask print nothing.
    cliente(6, "MERCADO BOM", {{"CLIRAZ", "MERCADO BOM LTDA"}, {"CLICNPJ", "11222333000181"},
                               {"CLIIE", "110.042.490.114"}, {"CLIRG", "99.999.999-9"}, {"CLIEND", "ESTRADA VELHA"},
                               {"CLIDTCAD", "NAO E DATA"}, {"CLITELTRAB", "(__)_________"}});
    // Both documents are blank masks and count as missing, so the document field stays empty while
    // the RG is still shown.
    cliente(7, "SO RG", {{"CLICPF", "___.___.___-__"}, {"CLICNPJ", "__.___.___/____-__"}, {"CLIRG", "44.555.666-7"}});
    // This CPF has nine digits instead of eleven and the RG has none, so both fields must come out
    // empty.
    cliente(8, "CPF CURTO", {{"CLICPF", "529.982.247"}, {"CLIRG", "RG SEM"}});
    reports::Relatorio r = registers::RelatorioClienteCompleto("6");
    const QString t = texto(r);
    for (const char* s : {"MERCADO BOM LTDA", "11.222.333/0001-81", "110.042.490.114", "ESTRADA VELHA"})
        EXPECT_TRUE(t.contains(s)) << s << "\n" << t.toStdString();
    for (const char* s : {"99.999.999-9", "NAO E DATA", "__"})
        EXPECT_FALSE(t.contains(s)) << s;

    reports::Relatorio soRg = registers::RelatorioClienteCompleto("7");
    EXPECT_EQ(soRg.elemento("lblcnpjcpf").texto, "");
    EXPECT_EQ(soRg.elemento("lblierg").texto, "44.555.666-7");
    reports::Relatorio curto = registers::RelatorioClienteCompleto("8");
    EXPECT_EQ(curto.elemento("lblcnpjcpf").texto, "") << "a CPF without its eleven digits";
    EXPECT_EQ(curto.elemento("lblierg").texto, "");
}

TEST_F(Ficha, CodigoSemClienteMostraContatosELocal)
{
    // Contacts and the delivery address are found by the code alone, so they print even when no
    // customer has it.
    contatos("77", 2);
    local("77", "RUA DO PORTO 3");
    reports::Relatorio r = registers::RelatorioClienteCompleto("77");
    const QString t = texto(r);
    for (const char* s : {"CONTATO01", "CONTATO02", "DEPOSITO ENTREGA", "RUA DO PORTO", "SANTOS"})
        EXPECT_TRUE(t.contains(s)) << s << "\n" << t.toStdString();
    // Checked on the element, because a lone "3" could be found anywhere in the page's text.
    EXPECT_EQ(r.elemento("lblnumero2").texto, "3");
    EXPECT_EQ(r.elemento("lblrazaonome").texto, "");
    // Without a note, the 33 leading spaces are left out too, and the field is truly empty.
    EXPECT_EQ(r.elemento("lblobservacao").texto, "");

    // Through the button, enabled by its setting.
    cx().executa("INSERT INTO CONFIGURA (CONF_CLIENTE_HABILITA_BOTAO_CADASTRO_DETALHADO) VALUES ('S')");
    // This is the first use of the form in the test, so it opens with the setting already stored
    // and the button enabled.
    auto* botao = w<QPushButton>("SkinButton4");
    ASSERT_TRUE(botao->isEnabled());
    // The sheet is made for the code typed in the box, which here belongs to no customer. No
    // question comes before the preview.
    w<QLineEdit>("txtCod")->setText("77");
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("Activclientecompleto");
    clica("SkinButton4");
    roteiro.verifyDone();
}

} // namespace
