/*
 * Exercises the exchange of registers with text files: customers and firms going out, customers,
 * firms and carriers coming in. A test seeds rows, scripts the answers to the dialogs, clicks a
 * button of the NF-e window, and compares the written file or the stored rows with what it
 * expects. The fixture empties tables and pins the clock before it builds the window, because
 * database, configuration and clock are global and outlive a test. The script must be in place
 * before the click, since the click runs the whole exchange before it returns.
 */
#include "nfe/transmission/trocacadastros.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "widgets/formularios.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "platform/caminhos.h"
#include "platform/lancador.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString TITULO = QStringLiteral("Nota Fiscal Eletrônica Versão - 4.0");

// Gives the first column of the first row as text. A query without rows gives "<nenhum>", so a row
// never written is told apart from one holding an empty text.
QString valor(const QString& sql, const QVariantList& v = {})
{
    const core::Registros r = cx().consulta(sql, v);
    return r.eof() ? QStringLiteral("<nenhum>") : r.texto(0);
}

int conta(const QString& tabela) { return valor("SELECT COUNT(*) FROM " + tabela).toInt(); }

// Opened without the text flag, so line ends and accented bytes are compared as stored. A file
// that cannot be opened fails the test but the call still returns, with empty bytes.
QByteArray golden(const QString& nome)
{
    QFile f(QStringLiteral(KORVANTO_GOLDEN_TROCA) + "/" + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return f.readAll();
}

// Every row of a table, in key order, as text: what a refused import must leave alone.
QString tabela(const QString& t, const QString& chave)
{
    const core::Registros r = cx().consulta("SELECT * FROM " + t + " ORDER BY " + chave);
    QStringList linhas;
    for (int i = 0; i < r.quantidade(); ++i) {
        QStringList campos;
        // Null gets a marker of its own, so an import that turned a Null into an empty text would
        // show as a difference.
        for (const QVariant& v : r.linha(i))
            campos << (v.isNull() ? QStringLiteral("<nulo>") : v.toString());
        linhas << campos.join(u'|');
    }
    return linhas.join(u'\n');
}

// The exchange buttons, clicked on the NF-e window the program opens.
struct TrocaCadastros : testing::Test {
    // Declared before the window, so the temporary folder is destroyed after it.
    testsupport::AmbienteTemporario amb;
    std::unique_ptr<QDialog> dialogo;

    TrocaCadastros()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The test database is one shared instance, so rows of an earlier test would still be
        // there. They would change the counts checked at the end and the codes of new records,
        // which continue from the highest code in the table.
        for (const char* t : {"QUEDA_NFE", "QUEDA_NFE_PRODUTOS", "EMPRESAS", "NOTA_FISCAL_ELETRONICA", "CLIENTES", "FORNECEDORES", "TRANSPORTADORA",
                              "MENSAGEM_TOVIN", "CONFIGURA", "CIDADES"})
            cx().executa(QString("DELETE FROM ") + t);
        // Dropped here as well as in the destructor: a run that stopped halfway would leave the
        // trigger behind, and later inserts into CLIENTES would be refused.
        cx().executa("DROP TRIGGER IF EXISTS falha_insercao");
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA) VALUES ('N')");
        core::reiniciaConfiguracaoGeral();
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        nfe::entry::reiniciaEstadoNFe();
        // The customer import stamps new records with this day, which is why CLIDTCAD is expected
        // as 02/03/2026.
        platform::fixaAgora(QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9)));
        // the window's issuer (not active: no export writes it)
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                     "EMP_PADRAO_NFE) VALUES (1, 'EMITENTE PADRAO', '99.888.777/0001-00', '123', 'RUA A', 'CENTRO', "
                     "'SP', 'SAO PAULO', 'S')");
        dialogo.reset(core::criaFormulario("FrmNotaFiscalEletronica", TITULO));
        EXPECT_NE(dialogo, nullptr);
        dialogo->show();
        dialogo->findChild<QTabWidget*>("SSTab2")->setCurrentIndex(1);
    }
    ~TrocaCadastros() override
    {
        // The window goes first, while the connection and the pinned clock are still as the test
        // used them; as a member it would otherwise be destroyed only after this body.
        dialogo.reset();
        cx().executa("DROP TRIGGER IF EXISTS falha_insercao");
        platform::fixaAgora(std::nullopt);
    }

    // The handler runs inside click(), dialogs included, so the answers must be queued beforehand.
    // When the button is not found, the ASSERT leaves only this method and the calling test goes
    // on.
    void clica(const char* botao)
    {
        auto* b = dialogo->findChild<QPushButton*>(botao);
        ASSERT_NE(b, nullptr) << botao;
        b->click();
    }
    // Writes the lines in code page 1252 with CRLF after each one, the last included. Opening for
    // writing truncates, so a second call with the default name replaces the first file; a test
    // that needs the earlier content has to use it before that.
    QString arquivo(const QStringList& linhas, const QString& nome = "cadastros.txt")
    {
        const QString caminho = amb.raiz() + "/" + nome;
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(core::paraCp1252(linhas.join("\r\n") + "\r\n"));
        return caminho;
    }
    // Runs an import button on a chosen file, answering Yes to its question.
    void importa(const char* botao, const QString& caminho, const char16_t* pergunta, Icon icone,
                 const testsupport::Esperado& titulo, const testsupport::Esperado& mensagem)
    {
        // The steps are queued in the order in which the import shows them: file chooser,
        // question, result. Success and refusal differ only in the last one, so the caller
        // supplies it.
        ScriptedInteraction si;
        si.expectFile(caminho);
        si.expect(Icon::Question, u"ATENÇÃO", pergunta, Button::Yes, Button::No);
        si.expect(icone, titulo, mensagem, Button::Ok);
        clica(botao);
        si.verifyDone();
    }
    static void cliente(QVariantList v)
    {
        // The replacement is QString(""), which is empty but not null; a default QString is null
        // and could reach the database as NULL.
        for (QVariant& c : v)   // the register's columns hold no Null
            if (c.isNull())
                c = QString("");
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLIRAZ, CLINOM, CLIDTNASC, CLIDTCAD, CLIUF, CLICID, CLIBAI, "
                     "CLICEP, CLIEND, CLICPF, CLIRG, CLICNPJ, CLIIE, CLITEL, CLITELREF, CLITELTRAB, CLIEMAIL) "
                     "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     v);
    }
    void exportaClientes(const testsupport::Esperado& mensagem)
    {
        ScriptedInteraction si;
        si.expect(Icon::Information, u"Atenção", mensagem, Button::Ok);
        clica("CMDEXPORTCLI");
        si.verifyDone();
    }
};

const QVariant N;   // Null

} // namespace

// ---------------------------------------------------------------- exports

// The customer file: the 18 fields as the layout lays them, dates only when
// they are dates, masks from zero-padded digits (a 10-digit CPF padded to 11),
// and the customers without a name or without any of CPF, RG, CNPJ and IE
// (one with only a phone and an e-mail) counted as not exported.
TEST_F(TrocaCadastros, ExportaClientesComoOArquivoDeReferencia)
{
    cliente({1, "PADARIA ESTRELA LTDA", "PADARIA", "", "05/01/2026", "sp", "SAO PAULO", "CENTRO", "01310-100",
             "RUA A, 10", "___.___.___-__", "__.___.___-_", "11.222.333/0001-81", "123.456.789.110",
             "(11)3333-4444", "", N, "contato@padaria.com"});
    // 31/02/1990 has the shape of a date but is no day of the calendar, and 2026-01-05 uses
    // another notation than customer 1. The ten-digit CPF becomes 01234567890 when padded.
    cliente({2, "", "JOSE DA SILVA", "31/02/1990", "2026-01-05", "MG", "BELO HORIZONTE", "SAVASSI", "", "RUA B 20",
             "1234567890", "12.345.678-9", "", "ISENTO", "11987654", "3132221111", "", ""});
    // Customer 3 has a name but no document, customer 4 a CPF but no name, so each of the two
    // conditions is tested on its own.
    cliente({3, N, "SO TELEFONE", N, N, "SP", "", "", "", "", "", "", "", "", "(11)1111-2222", "", "", "x@y.com"});
    cliente({4, "", "", N, N, "SP", "", "", "", "", "111.444.777-35", "", "", "", "", "", "", ""});
    cliente({5, N, "MARIA SOUZA", N, N, "SP", "BAURU", "VILA", "17010000", "RUA C 5", "111.444.777-35", N, N, N, N,
             N, "(14)3222-0000", N});

    // Customers 1, 2 and 5 make the 3; customers 3 and 4 make the 2.
    exportaClientes(u"Clientes exportados '3'\nClientes não exportados '2'");
    EXPECT_EQ(amb.le("C:\\RAZ633\\nfe-app\\CLIENTE.TXT"), golden("CLIENTE.TXT"));
}

// A value that does not fit its pattern, or that would break the layout,
// refuses the file naming line and field; the file already there stays.
TEST_F(TrocaCadastros, ExportaClientesRecusaValorQueNaoCabe)
{
    // Earlier content lets the test tell a file left alone from one that was emptied, removed or
    // half written.
    amb.escreve("C:\\RAZ633\\nfe-app\\CLIENTE.TXT", "anterior\r\n");
    cliente({1, "UM", "UM", N, N, "SP", "", "", "", "", "111.444.777-35", "", "", "", "", "", "", ""});
    cliente({2, "DOIS", "DOIS", N, N, "SP", "", "", "", "", "111.444.777-35", "", "", "", "(11)9876543210000", "",
             "", ""});
    {
        ScriptedInteraction si;
        si.expect(Icon::Critical, u"ATENÇÃO",
                  u"Arquivo C:\\RAZ633\\nfe-app\\CLIENTE.TXT não gerado: linha 2, campo 15: o telefone "
                  u"\"119876543210000\" tem mais de 14 dígitos. Nada foi gravado.",
                  Button::Ok);
        clica("CMDEXPORTCLI");
        si.verifyDone();
    }
    EXPECT_EQ(amb.le("C:\\RAZ633\\nfe-app\\CLIENTE.TXT"), "anterior\r\n");

    // With the phone emptied, the address is the only value left to refuse. Its bar would
    // otherwise read back as a field separator and shift the fields after it.
    cx().executa("UPDATE CLIENTES SET CLITEL = '', CLIEND = 'RUA | 7' WHERE CLICOD = 2");
    {
        ScriptedInteraction si;
        si.expect(Icon::Critical, u"ATENÇÃO",
                  u"Arquivo C:\\RAZ633\\nfe-app\\CLIENTE.TXT não gerado: linha 2, campo 10: o valor \"RUA | 7\" tem "
                  u"\"|\" ou uma quebra de linha. Nada foi gravado.",
                  Button::Ok);
        clica("CMDEXPORTCLI");
        si.verifyDone();
    }
    EXPECT_EQ(amb.le("C:\\RAZ633\\nfe-app\\CLIENTE.TXT"), "anterior\r\n");
}

// The firm file: the count line, "A|1.02" before each active firm, the
// cleaned CNPJ keeping its dots, the house number from the address's end, the
// city code by name; the folder is created, and opened on request.
TEST_F(TrocaCadastros, ExportaEmpresasComoOArquivoDeReferenciaEAbreAPasta)
{
    // Only SAO PAULO gets a code. Firm 3 lies in CIDADE X, which this table does not hold, so the
    // reference file covers a lookup with and without a result.
    cx().executa("INSERT INTO CIDADES (CID_COD, CID_NOM, CID_EST) VALUES ('3550308', 'SAO PAULO', 'SP')");
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_CNPJ, EMP_NOM, EMP_IE, EMP_END, EMP_BAI, EMP_CID, EMP_UF, "
                 "EMP_CEP, EMP_TEL1, EMP_STATUS) VALUES (2, '11.222.333/0001-81', 'PADARIA ESTRELA', "
                 "'123.456.789.110', 'RUA DAS FLORES, 1200', 'CENTRO', 'SAO PAULO', 'SP', '01.310-100', "
                 "'(11)3333-4444', 'A')");
    cx().executa(QString::fromUtf8("INSERT INTO EMPRESAS (EMP_COD, EMP_CNPJ, EMP_NOM, EMP_END, EMP_BAI, EMP_CID, "
                                   "EMP_UF, EMP_STATUS) VALUES (3, '44.555.666/0001-72', 'MERCADO LUA', "
                                   "'AVENIDA SÃO JOÃO, 12B', 'VILA NOVA', 'CIDADE X', 'MG', 'A')"));
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_STATUS) VALUES (4, 'INATIVA', 'I')");

    // Has to exist before the click: it records the request to open the folder, which is checked
    // below.
    testsupport::LancadorGravado lancador;
    ScriptedInteraction si;
    si.expect(Icon::Question, u"ATENÇÃO", u"DESEJA EXPORTAR AS EMPRESAS CADASTRADAS ?", Button::Yes, Button::No);
    si.expect(Icon::Question, u"Atenção", u"Arquivo Gerado com sucesso,Deseja abrir o local do arquivo ?",
              Button::Yes, Button::No);
    clica("CMDEXPORTEMP");
    si.verifyDone();
    EXPECT_EQ(amb.le("C:\\Backup\\NotasFiscais\\EMPRESA.TXT"), golden("EMPRESA.TXT"));
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].programa, platform::programaAbrirArquivo());
    EXPECT_EQ(lancador.pedidos[0].argumentos, QStringList {platform::caminho("C:\\Backup\\NotasFiscais\\")});
}

// Two ways to end without a file: a No to the question, and a Yes when no firm is active. The
// second run scripts no further dialog, so the export has to end silently. The check at the end
// covers both runs.
TEST_F(TrocaCadastros, ExportaEmpresasNaoEscreveSemConfirmacaoNemSemEmpresaAtiva)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_STATUS) VALUES (2, 'UMA', 'A')");
    {
        ScriptedInteraction si;
        si.expect(Icon::Question, u"ATENÇÃO", u"DESEJA EXPORTAR AS EMPRESAS CADASTRADAS ?", Button::No, Button::No);
        clica("CMDEXPORTEMP");
        si.verifyDone();
    }
    cx().executa("UPDATE EMPRESAS SET EMP_STATUS = 'I' WHERE EMP_COD = 2");
    {
        ScriptedInteraction si;
        si.expect(Icon::Question, u"ATENÇÃO", u"DESEJA EXPORTAR AS EMPRESAS CADASTRADAS ?", Button::Yes, Button::No);
        clica("CMDEXPORTEMP");
        si.verifyDone();
    }
    EXPECT_FALSE(QFile::exists(platform::caminho("C:\\Backup\\NotasFiscais\\EMPRESA.TXT")));
}

// ---------------------------------------------------------------- imports

// A customer whose name equals an existing CLIRAZ updates it; the others are
// added with new codes, masks laid (blank masks when empty), accents repaired,
// quotes removed; document type "RG" (found by name) writes neither document nor names.
TEST_F(TrocaCadastros, ImportaClientesAtualizaPeloNomeEInsereOsNovos)
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLIEMAIL) VALUES "
                 "(5, 'PADARIA', 'PADARIA ESTRELA LTDA', 'mantido@padaria.com')");
    // This customer is found through CLINOM, as its CLIRAZ holds another name. The highest code
    // stays 5, although 3 is inserted later.
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIRAZ, CLICPF, CLICNPJ) VALUES "
                 "(3, 'NOME DO RG', 'RAZAO ANTIGA', '111.444.777-35', '__.___.___/____-__')");
    // Customer records start with E; the X line is passed over and not counted. By position, field
    // 3 is the document, 4 the name, 5 the IE, 7 and 8 street and house number, 12 the city, 13
    // the UF, 14 the CEP and 17 the phone.
    const QString caminho = arquivo({
        "CLIENTE|3",
        QString::fromUtf8("E|CPF|12345678909|JOSÉ D'ÁVILA|999|x|RUA SÃO BENTO|100|x|CENTRO|x|SÃO PAULO|SP|01310100|"
                          "x|x|1133334444"),
        "E|CNPJ|11222333000181|PADARIA ESTRELA LTDA|123456789110|x|RUA A|10|x|CENTRO|x|SANTOS|SP|11010000|x|x|",
        "E|RG|123456789|NOME DO RG|||RUA R|1||B||C|MG",
        "X|CPF|nao e cliente|IGNORADO",
    });
    importa("CMDIMPORTARCLI", caminho, u"DESEJA IMPORTAR OS CLIENTES ?", Icon::Information, u"IMPORTAÇÃO DE CLIENTES",
            u"3 CLIENTE(S) IMPORTADO(S) COM SUCESSO");

    EXPECT_EQ(conta("CLIENTES"), 3);
    // The new code is the highest one plus one, 5 + 1 = 6; the gaps at 1, 2 and 4 are not filled.
    const core::Registros jose = cx().consulta("SELECT * FROM CLIENTES WHERE CLICOD = 6");
    ASSERT_FALSE(jose.eof());
    EXPECT_EQ(jose.texto("CLINOM"), "JOSE DAVILA");
    EXPECT_EQ(jose.texto("CLIRAZ"), "JOSE DAVILA");
    EXPECT_EQ(jose.texto("CLICPF"), "123.456.789-09");
    EXPECT_EQ(jose.texto("CLICNPJ"), "__.___.___/____-__");
    EXPECT_EQ(jose.texto("CLIIE"), "___.___.___.___");   // an IE only for a CNPJ customer
    EXPECT_EQ(jose.texto("CLIEND"), "RUA SAO BENTO 100");
    EXPECT_EQ(jose.texto("CLICID"), "SAO PAULO");
    EXPECT_EQ(jose.texto("CLIUF"), "SP");
    EXPECT_EQ(jose.texto("CLICEP"), "01.310.100");
    EXPECT_EQ(jose.texto("CLITEL"), "(11)3333-4444");
    EXPECT_EQ(jose.texto("CLIDTCAD"), "02/03/2026");
    EXPECT_EQ(jose.texto("CLIRG"), "__.___.___-_");
    EXPECT_EQ(jose.texto("CLISTATUS"), "A");
    EXPECT_EQ(jose.texto("CLIBOLETO"), "N");

    const core::Registros padaria = cx().consulta("SELECT * FROM CLIENTES WHERE CLICOD = 5");
    // CLINOM was 'PADARIA' and takes the name from the file. The e-mail is not part of the record,
    // so the update keeps it, while the empty phone is written as a blank mask.
    EXPECT_EQ(padaria.texto("CLINOM"), "PADARIA ESTRELA LTDA");
    EXPECT_EQ(padaria.texto("CLICNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(padaria.texto("CLICPF"), "___.___.___-__");
    EXPECT_EQ(padaria.texto("CLIIE"), "123.456.789.110");
    EXPECT_EQ(padaria.texto("CLITEL"), "(__)____-____");
    EXPECT_EQ(padaria.texto("CLIEMAIL"), "mantido@padaria.com");

    const core::Registros rg = cx().consulta("SELECT * FROM CLIENTES WHERE CLICOD = 3");
    ASSERT_FALSE(rg.eof());
    EXPECT_EQ(rg.texto("CLINOM"), "NOME DO RG");
    EXPECT_EQ(rg.texto("CLIRAZ"), "RAZAO ANTIGA");
    EXPECT_EQ(rg.texto("CLICPF"), "111.444.777-35");
    EXPECT_EQ(rg.texto("CLICNPJ"), "__.___.___/____-__");
    EXPECT_EQ(rg.texto("CLIEND"), "RUA R 1");
    EXPECT_EQ(rg.texto("CLIUF"), "MG");
}

// Firms and carriers have record layouts of their own. A firm record starts with C, with the IE in
// field 6, the street in 11 and the phone in 21; a carrier record starts with X and has the whole
// address in field 6.
TEST_F(TrocaCadastros, ImportaEmpresasETransportadoras)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_TEL1, EMP_CNPJ) VALUES "
                 "(3, 'MERCADO LUA', '(11)1111-1111', '44.555.666/0001-72')");
    importa("cmdImportaEmpresa",
            arquivo({"EMITENTE|2",
                     QString::fromUtf8("C|CNPJ|11222333000181|PADARIA ESTRELA||123456789110|||||AV SÃO JOÃO|1200||"
                                       "CENTRO||SAO PAULO|SP|01310100|1058|BRASIL|1133334444"),
                     "C|CPF|44555666000172|MERCADO LUA|||||||RUA B|5||VILA||SANTOS|SP||||"}),
            u"DESEJA IMPORTAR A(S) EMPRESA(S) ?", Icon::Information, u"IMPORTAÇÃO DE EMPRESA",
            u"2 EMPRESA(S) IMPORTADA(S) COM SUCESSO");
    const core::Registros nova = cx().consulta("SELECT * FROM EMPRESAS WHERE EMP_COD = 4");
    ASSERT_FALSE(nova.eof());
    EXPECT_EQ(nova.texto("EMP_NOM"), "PADARIA ESTRELA");
    EXPECT_EQ(nova.texto("EMP_CNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(nova.texto("EMP_IE"), "123.456.789.110");
    EXPECT_EQ(nova.texto("EMP_END"), "AV SAO JOAO 1200");
    EXPECT_EQ(nova.texto("EMP_CEP"), "01.310.100");
    EXPECT_EQ(nova.texto("EMP_TEL1"), "(11)3333-4444");
    EXPECT_EQ(nova.texto("EMP_STATUS"), "A");
    // by name; a CPF leaves EMP_CNPJ alone and an empty phone keeps the old one
    const core::Registros lua = cx().consulta("SELECT * FROM EMPRESAS WHERE EMP_COD = 3");
    EXPECT_EQ(lua.texto("EMP_CNPJ"), "44.555.666/0001-72");
    // The customer import differs here: it writes a blank mask when the phone is empty.
    EXPECT_EQ(lua.texto("EMP_TEL1"), "(11)1111-1111");
    EXPECT_EQ(lua.texto("EMP_IE"), "___.___.___.___");
    EXPECT_EQ(lua.texto("EMP_CEP"), "__.___.___");
    EXPECT_EQ(conta("EMPRESAS"), 3);   // with the window's issuer

    // The header is accepted without a count. The lower-case sp is stored as SP, and codes start
    // at 1 because the table is empty.
    importa("cmdImportarTransp",
            arquivo({"TRANSPORTADORA", QString::fromUtf8("X|CNPJ|11222333000181|TRANSPORTES ÁGUIA|123456789110|"
                                                         "RUA DO PORTO 9|SANTOS|sp"),
                     "X|CPF|12345678909|JOAO FRETE||ESTRADA 1|BAURU|SP|"}),
            u"DESEJA IMPORTAR A(S) TRANSPORTADORA(S) ?", Icon::Information, u"IMPORTAÇÃO DE TRANSPORTADORA",
            u"2 TRANSPORTADORA(S) IMPORTADA(S) COM SUCESSO");
    core::Registros t = cx().consulta("SELECT * FROM TRANSPORTADORA ORDER BY trans_cod");
    ASSERT_EQ(t.quantidade(), 2);
    EXPECT_EQ(t.texto("trans_cod"), "1");
    EXPECT_EQ(t.texto("trans_razao"), "TRANSPORTES AGUIA");
    EXPECT_EQ(t.texto("trans_numdoc"), "11.222.333/0001-81");
    EXPECT_EQ(t.texto("trans_ie"), "123.456.789.110");
    EXPECT_EQ(t.texto("trans_end"), "RUA DO PORTO 9");
    EXPECT_EQ(t.texto("trans_uf"), "SP");
    EXPECT_EQ(t.texto("trans_status"), "A");
    t.proximo();
    EXPECT_EQ(t.texto("trans_numdoc"), "123.456.789-09");
    EXPECT_EQ(t.texto("trans_ie"), "___.___.___.___");
}

// The common steps: no file, a No, a wrong header and an empty file of the
// right kind each stop with their message and write nothing.
TEST_F(TrocaCadastros, ImportacoesParamAntesDeGravar)
{
    {
        ScriptedInteraction si;
        // An empty optional stands for a chooser closed without a file. No question is scripted,
        // so the refusal has to follow the chooser directly.
        si.expectFile(std::nullopt);
        si.expect(Icon::Critical, u"ATENÇÃO",
                  u"O ARQUIVO PARA IMPORTAÇÃO DE TRANSPORTADORA NÃO FOI ENCONTRADO,VERIFIQUE", Button::Ok);
        clica("cmdImportarTransp");
        si.verifyDone();
        EXPECT_EQ(si.shown().first().kind, ScriptedInteraction::Shown::Kind::File);
    }
    {
        ScriptedInteraction si;
        si.expectFile(amb.raiz() + "/nao_existe.txt");
        si.expect(Icon::Critical, u"ATENÇÃO", u"O ARQUIVO PARA IMPORTAÇÃO DE EMPRESAS NÃO FOI ENCONTRADA,VERIFIQUE",
                  Button::Ok);
        clica("cmdImportaEmpresa");
        si.verifyDone();
    }
    const QString transportadoras = arquivo({"CLIENTE", "X|CNPJ|11222333000181|NAO ENTRA|||SANTOS|SP"});
    {
        // After a No there is no word about the wrong header; the same file is refused for it only
        // once the answer is Yes.
        ScriptedInteraction si;
        si.expectFile(transportadoras);
        si.expect(Icon::Question, u"ATENÇÃO", u"DESEJA IMPORTAR A(S) TRANSPORTADORA(S) ?", Button::No, Button::No);
        clica("cmdImportarTransp");
        si.verifyDone();
    }
    importa("cmdImportarTransp", transportadoras, u"DESEJA IMPORTAR A(S) TRANSPORTADORA(S) ?", Icon::Critical,
            u"ATENÇÃO", u"O ARQUIVO SELECIONADO NÃO É UMA EXPORTAÇÃO DE TRANSPORTADORA");
    // This call of arquivo overwrites the carriers' file, which has served its purpose. The header
    // is right now, but the record starts with C instead of E, so 0 customers are counted.
    importa("CMDIMPORTARCLI", arquivo({"CLIENTE", "C|CPF|1|NAO E CLIENTE"}), u"DESEJA IMPORTAR OS CLIENTES ?",
            Icon::Information, u"IMPORTAÇÃO DE CLIENTES",
            u"0 CLIENTES IMPORTADOS, VERIFIQUE SE O ARQUIVO SELECIONADO É UMA EXPORTAÇÃO DE CLIENTES");
    EXPECT_EQ(conta("TRANSPORTADORA"), 0);
    EXPECT_EQ(conta("CLIENTES"), 0);
}

// A write that fails at the third record (the first two update customers)
// rolls the whole import back, with a message.
TEST_F(TrocaCadastros, FalhaNoTerceiroRegistroDeixaATabelaComoEstava)
{
    // Neither row has a CPF, so an update that stayed behind would show in the snapshot as
    // 123.456.789-09.
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLIUF) VALUES (1, 'PRIMEIRO', 'MG'), (2, 'SEGUNDO', 'MG')");
    const QString antes = tabela("CLIENTES", "CLICOD");
    // Created after the rows above, which it would refuse. It fires on inserts only, so the first
    // two records pass as updates and TERCEIRO, which matches no customer, fails.
    cx().executa("CREATE TRIGGER falha_insercao BEFORE INSERT ON CLIENTES FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    importa("CMDIMPORTARCLI",
            arquivo({"CLIENTE", "E|CPF|12345678909|PRIMEIRO||||||||||SP", "E|CPF|12345678909|SEGUNDO||||||||||SP",
                     "E|CPF|12345678909|TERCEIRO||||||||||SP"}),
            u"DESEJA IMPORTAR OS CLIENTES ?", Icon::Critical, u"ATENÇÃO",
            // the server's own words stand between the two
            testsupport::contendo(u"falha injetada. Nada foi gravado."));
    EXPECT_EQ(tabela("CLIENTES", "CLICOD"), antes);
}

// Bad input under a right header: a 10,000-character line is read up to 200
// characters after the document type; quotes are removed; a value with a line
// break, one too long for its column and a record without a name are refused
// naming line and field, with the table as it was.
TEST_F(TrocaCadastros, ImportacaoDeEntradaRuim)
{
    // After "E|CPF|" come 12 characters of document, 11 of name, 151 of field 5, 2 of field 6 and
    // 12 of street, bars included. That makes 188, so 12 nines fit into the 200. The 150 letters
    // are not refused, because the IE of a CPF customer is not written.
    const QString longo = "E|CPF|12345678909|NOME LONGO|" + QString(150, u'A') + "|x|RUA CORTADA|" +
        QString(10000, u'9');
    importa("CMDIMPORTARCLI", arquivo({"CLIENTE", longo, "E|CNPJ|11222333000181|O\"BRIEN 'E' FILHOS|||R|1"}),
            u"DESEJA IMPORTAR OS CLIENTES ?", Icon::Information, u"IMPORTAÇÃO DE CLIENTES",
            u"2 CLIENTE(S) IMPORTADO(S) COM SUCESSO");
    // 200 characters after the document type: the house number is cut after 12 digits
    EXPECT_EQ(valor("SELECT CLIEND FROM CLIENTES WHERE CLINOM = 'NOME LONGO'"), "RUA CORTADA " + QString(12, u'9'));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CLIENTES WHERE CLINOM = 'OBRIEN E FILHOS'"), "1");

    const QString antes = tabela("CLIENTES", "CLICOD");
    const struct {
        const char* nome;
        QString linha;
        const char16_t* mensagem;
    } casos[] = {
        {"quebra_de_linha", "E|CPF|12345678909|NOME\rPARTIDO|||RUA|1",
         u"Importação não realizada: linha 3, campo 4: o valor tem um caractere de controle. Nada foi gravado."},
        {"longo_para_a_coluna", "E|CNPJ|11222333000181|N|||" + QString(150, u'R') + "|1",
         u"Importação não realizada: linha 3, campo 7: o valor tem 152 caracteres e CLIEND aceita no máximo 100. "
         u"Nada foi gravado."},
        {"sem_nome", "E|CPF|12345678909",
         u"Importação não realizada: linha 3, campo 4: o registro não tem nome. Nada foi gravado."},
        {"documento_longo", "E|CPF|123456789012345|NOME",
         u"Importação não realizada: linha 3, campo 3: o valor \"123456789012345\" não cabe no formato "
         u"@@@.@@@.@@@-@@. Nada foi gravado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        importa("CMDIMPORTARCLI", arquivo({"CLIENTE", "E|CPF|11144477735|BOM|||RUA|2", c.linha}),
                u"DESEJA IMPORTAR OS CLIENTES ?", Icon::Critical, u"ATENÇÃO", c.mensagem);
        // The good record BOM precedes the bad one, so an unchanged table means it was not kept
        // either. It also gives the next case the same starting point.
        EXPECT_EQ(tabela("CLIENTES", "CLICOD"), antes);
    }
}
