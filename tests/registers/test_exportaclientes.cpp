/*
 * Exports the active clients to a spreadsheet by clicking the real button of the client register,
 * then opens the written file and compares its cells. The Exporta fixture fixes the computer name
 * and the clock, since the file name is made from both, and redirects drive C: to a temporary
 * folder. Each click shows a preview that the script must expect, except when there is nothing to
 * export. The last test makes the folder and then the file impossible to create and checks the
 * message and what is left on disk.
 */
#include "registers/exportaclientes.h"
#include "registers/frmcadcli.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The order is the column order of the sheet, and the tests pick cells by index: 7 is the state, 8
// the city and 12 the CEP. The size also sets the width of the rows built by celulas.
const QStringList TITULOS {"Nome da Empresa", "Origem", "Sub-Origem", "Mercado", "Produto", "Site", "País",
                           "Estado", "Cidade", "Endereço", "Logradouro", "Complemento", "CEP", "Telefone",
                           "Telefone 2", "Observação", "Nome Contado", "E-mail Contato", "Cargo Contato",
                           "Tel. Contato", "Tel. 2 Contato", "Tipo do Serv. Comunicação",
                           "ID do Serv. Comunicação"};

// The first sheet's cells, row by row, 23 columns each (the export writes inline strings).
QList<QStringList> celulas(const QString& xlsx)
{
    QList<QStringList> linhas;
    QXmlStreamReader x(testsupport::parteDoXlsx(xlsx, "xl/worksheets/sheet1.xml"));
    int coluna = -1;
    QString tipo;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            // Each row starts with empty cells for all titles, because a sheet may omit empty
            // cells and the comparison needs full rows.
            linhas << QStringList();
            for (int i = 0; i < TITULOS.size(); ++i)
                linhas.last() << QString();
        } else if (x.name() == u"c") {
            const QString ref = x.attributes().value("r").toString();
            coluna = 0;
            // The letters of the reference are a base-26 number with A as 1, and the digits after
            // them are the row. "AB12" gives 1, then 1 * 26 + 2 = 28, and the decrement below
            // makes it the zero-based column 27.
            for (QChar ch : ref) {
                if (!ch.isLetter())
                    break;
                coluna = coluna * 26 + (ch.unicode() - u'A' + 1);
            }
            --coluna;
            tipo = x.attributes().value("t").toString();
        } else if ((x.name() == u"t" || x.name() == u"v") && !linhas.isEmpty() && coluna >= 0) {
            const QString v = x.readElementText();
            // A cell beyond the last title widens the row instead of being dropped, so an
            // unexpected extra column shows up as a difference.
            while (linhas.last().size() <= coluna)
                linhas.last() << QString();
            // With type "s" the value is an index into a shared table, not the text, so the
            // comparison would be made against a number.
            EXPECT_NE(tipo, u"s") << "shared strings are not read here";
            linhas.last()[coluna] = v;
        }
    }
    return linhas;
}

struct Exporta : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> m_dialogo;

    Exporta()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"CLIENTES", "CIDADES", "CONFIGURA", "EMPRESAS"})
            cx().executa(QString("DELETE FROM ") + t);
        // The name is given in lower case on purpose: the files must come out as CAIXA01.
        platform::setNomeComputador("caixa-01");
        platform::fixaAgora(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    }
    ~Exporta() override
    {
        // The clock and the computer name are set outside the fixture object and would carry over
        // into later tests of the same process.
        platform::fixaAgora(std::nullopt);
        platform::setNomeComputador({});
    }
    // Address, district, phones, e-mail and remarks are derived from the name and code, so an
    // expected row can be worked out from the call: code 1 gives (11)1111-0001. The text in extras
    // is joined to the SET list as SQL, so it must be a complete assignment such as "CLIINAT =
    // 'S'".
    void cliente(int codigo, const QString& nome, const QString& status, const QString& uf, const QString& cidade,
                 const QString& cep, const QString& extras = {})
    {
        cx().executa("INSERT INTO CLIENTES SET CLICOD = ?, CLINOM = ?, CLIRAZ = 'RAZAO', CLISTATUS = ?, CLIUF = ?, "
                     "CLICID = ?, CLICEP = ?, CLIEND = ?, CLIBAI = ?, CLITEL = ?, CLITELREF = ?, CLIEMAIL = ?, "
                     "CLITELTRAB = ?, CLIOBS = ?"
                         + (extras.isEmpty() ? QString() : ", " + extras),
                     {codigo, nome, status, uf, cidade, cep, "RUA " + nome, "BAIRRO " + nome, "(11)1111-000" + QString::number(codigo),
                      "(11)2222-000" + QString::number(codigo), nome.toLower() + "@loja.com.br",
                      "(11)93333-000" + QString::number(codigo), "OBS " + nome});
    }
    // The "Exact" button as the program wires it; the preview is closed at once.
    void clicaExact(bool previa = true)
    {
        // The form is created on the first click and kept, so a second click in the same test
        // exports from the same open form.
        if (!m_dialogo) {
            m_dialogo.reset(core::criaFormulario("FrmCadCli", "Cadastro de Clientes"));
            static_cast<registers::FrmCadCli*>(m_dialogo.get())->abreSemPortao();
        }
        auto* botao = m_dialogo->findChild<QPushButton*>("cmdRelExact");
        // A failure here leaves this helper but not the test that called it.
        ASSERT_NE(botao, nullptr);
        testsupport::ScriptedInteraction roteiro;
        // Without a preview nothing is scripted, so a dialog that opens anyway fails the test.
        if (previa)
            roteiro.expectModal("ActvClientExact");
        botao->click();
        roteiro.verifyDone();
    }
    // This is where the program's C:\Quarnel lands under the temporary drives folder.
    QString pasta() const { return amb.drives() + "/c/Quarnel"; }
    // Hidden files are listed too, so a leftover working file would be noticed.
    QStringList planilhas() const { return QDir(pasta()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST(NomePlanilhaClientes, ComputadorEmMaiusculasSoComOsCaracteresAdmitidos)
{
    const QDateTime t(QDate(2026, 12, 1), QTime(7, 5, 9));
    EXPECT_EQ(registers::ArquivoClientesCRM("caixa 01", t), "C:\\Quarnel\\CAIXA01 2026-12-01 07-05-09.xls");
    // Accented letters are not all treated alike: ã is dropped while ç is kept and becomes Ç. The
    // blank, hyphen and underscore disappear as well.
    EXPECT_EQ(registers::ArquivoClientesCRM(u"balcão da conceição-2_b"_qs, t),
              u"C:\\Quarnel\\BALCODACONCEIÇO2B 2026-12-01 07-05-09.xls"_qs);
    // Dots and slashes are removed from the computer name, so it cannot lead the path out of the
    // folder.
    EXPECT_EQ(registers::ArquivoClientesCRM("..\\x/y", t), "C:\\Quarnel\\XY 2026-12-01 07-05-09.xls");
}

TEST_F(Exporta, CelulasDaPlanilhaComTextosFixosEstadoCidadeECep)
{
    platform::setNomeComputador(u"Caixa da Conceição 2"_qs);
    cliente(1, "ALFA", "A", "SP", "SAO JOSE", "12.345.678");
    cliente(2, "BETA", "A", "PR", "CURITIBA", "80.000.100", "CLIINAT = 'S'");   // inactive: exported
    cliente(3, "GAMA", "A", "RJ", "niteroi", "__.___.___", "CLIBLQD = 'S'");    // blocked: exported
    cliente(4, "DELTA", "I", "SP", "SANTOS", "11.000.000");                     // deleted: left out

    clicaExact();

    // The file on disk ends in .xlsx, although ArquivoClientesCRM gives a name ending in .xls.
    ASSERT_EQ(planilhas(), QStringList {u"CAIXADACONCEIÇO2 2026-03-04 10-20-30.xlsx"_qs});
    const QList<QStringList> linhas = celulas(pasta() + "/" + planilhas().first());
    // One row of titles plus three clients.
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0], TITULOS);
    // Rows are looked up by name because their order in the sheet is not part of what is checked;
    // the map returns its keys sorted.
    QMap<QString, QStringList> porNome;
    for (int i = 1; i < linhas.size(); ++i)
        porNome.insert(linhas[i][0], linhas[i]);
    ASSERT_EQ(porNome.keys(), (QStringList {"ALFA", "BETA", "GAMA"}));
    // The district goes under "Logradouro", the city keeps just its first letter in upper case,
    // and 12.345.678 is rewritten as 12345-678. Columns without a source are empty or hold a fixed
    // text such as "Outros".
    EXPECT_EQ(porNome["ALFA"], (QStringList {"ALFA", u"Prospecção Ativa"_qs, "", "Outros", "", "", "Brasil",
                                             u"São Paulo"_qs, "Sao jose", "RUA ALFA", "BAIRRO ALFA", "", "12345-678",
                                             "(11)1111-0001", "(11)2222-0001", "OBS ALFA", "Contato",
                                             "alfa@loja.com.br", "", "(11)93333-0001", "", "", ""}));
    EXPECT_EQ(porNome["BETA"][7], u"Paraná"_qs);
    EXPECT_EQ(porNome["BETA"][8], "Curitiba");
    EXPECT_EQ(porNome["BETA"][12], "80000-100");
    // SP and PR are written out as names, but RJ stays as the abbreviation.
    EXPECT_EQ(porNome["GAMA"][7], "RJ");
    EXPECT_EQ(porNome["GAMA"][8], "Niteroi");
    EXPECT_EQ(porNome["GAMA"][12], "");   // a CEP never typed
}

TEST_F(Exporta, SemClienteAtivoNemPreviaNemArquivo)
{
    cliente(4, "DELTA", "I", "SP", "SANTOS", "11.000.000");
    clicaExact(false);
    // Not even the folder may appear, so it has to be created after the clients have been found.
    EXPECT_FALSE(QFileInfo::exists(pasta()));
}

TEST_F(Exporta, DuasExportacoesEmSegundosDiferentesDuasPlanilhas)
{
    cliente(1, "ALFA", "A", "SP", "SAO JOSE", "12.345.678");
    clicaExact();
    // The file name goes down to the second, so moving the clock by one second is enough to keep
    // the first spreadsheet.
    platform::fixaAgora(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 31)));
    clicaExact();
    EXPECT_EQ(planilhas(), (QStringList {"CAIXA01 2026-03-04 10-20-30.xlsx", "CAIXA01 2026-03-04 10-20-31.xlsx"}));
}

TEST_F(Exporta, DrivesQueNaoSeGravamAvisamSemArquivo)
{
    cliente(1, "ALFA", "A", "SP", "SAO JOSE", "12.345.678");
    // The whole drives folder is emptied and rebuilt so that "c" can be created as a plain file; a
    // path cannot continue below a file, and creating Quarnel fails.
    ASSERT_TRUE(QDir(amb.drives()).removeRecursively());
    QDir().mkpath(amb.drives());
    {
        // The inner block closes the file before the export runs.
        QFile f(amb.drives() + "/c");   // the drive's folder is a file
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    if (!m_dialogo) {
        m_dialogo.reset(core::criaFormulario("FrmCadCli", "Cadastro de Clientes"));
        static_cast<registers::FrmCadCli*>(m_dialogo.get())->abreSemPortao();
    }
    testsupport::ScriptedInteraction roteiro;
    // The preview comes before the error, so the user still sees the report when saving fails.
    roteiro.expectModal("ActvClientExact");
    roteiro.expect(Icon::Critical, "KORVANTO",
                   u"A planilha de clientes não foi gravada.\r\nNão foi possível criar a pasta C:\\Quarnel\\ para a "
                   u"planilha."_qs,
                   Button::Ok);
    m_dialogo->findChild<QPushButton*>("cmdRelExact")->click();
    roteiro.verifyDone();
    EXPECT_EQ(QDir(amb.drives()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList {"c"});
    // The file blocking the folder must remain untouched, at zero bytes.
    EXPECT_EQ(QFileInfo(amb.drives() + "/c").size(), 0);

    // A folder that exists but where the file cannot go: an older file stays, nothing half-written.
    ASSERT_TRUE(QFile::remove(amb.drives() + "/c"));
    QDir().mkpath(pasta());
    // The clock has not moved, so the next export aims at this same name and cannot replace a
    // folder with a file.
    QDir().mkpath(pasta() + "/CAIXA01 2026-03-04 10-20-30.xlsx");   // a folder of the file's name
    testsupport::ScriptedInteraction outro;
    outro.expectModal("ActvClientExact");
    outro.expect(Icon::Critical, "KORVANTO",
                 u"A planilha de clientes não foi gravada.\r\nRelatório ActvClientExact (arquivo "
                 u":/relatorios/registers/ActvClientExact.json): não foi possível gravar a planilha \""_qs
                     + pasta() + u"/CAIXA01 2026-03-04 10-20-30.xlsx\""_qs,
                 Button::Ok);
    m_dialogo->findChild<QPushButton*>("cmdRelExact")->click();
    outro.verifyDone();
    // The blocking folder is not counted by this filter; a partly written file would be.
    EXPECT_EQ(QDir(pasta()).entryList(QDir::Files | QDir::Hidden), QStringList {});
}

} // namespace
