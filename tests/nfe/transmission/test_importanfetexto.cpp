/*
 * Builds a one-note NF-e TXT file, runs it through the import and compares the messages shown, the
 * returned result and the rows stored. NotaTexto holds the parts of the note that a test may
 * change and turns them into bytes; the fixture writes those bytes to a temporary folder and hands
 * the path to the import. The messages a test expects are queued before the call and checked
 * afterwards with verifyDone. The tests share one general connection and database, so the fixture
 * empties the tables before each of them. The last test leaves the scripted messages aside and
 * runs two imports in parallel threads, each on a connection of its own.
 */
#include "nfe/transmission/importanfetexto.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <thread>

#include <gtest/gtest.h>

using namespace nfe::transmission;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// First column of the first row. No row gives "<nenhum>", so a missing row can't pass for an empty
// field.
QString valor(const QString& sql, const QVariantList& v = {})
{
    const core::Registros r = cx().consulta(sql, v);
    return r.eof() ? QStringLiteral("<nenhum>") : core::NuloParaVazio(r.campo(0));
}

// The argument is pasted straight after FROM, so callers may add a condition to the table name, as
// in conta("CUPOM_NFE WHERE ..."). COUNT gives a row even for an empty table, so the conversion to
// a number has digits to read.
int conta(const QString& tabela) { return valor("SELECT COUNT(*) FROM " + tabela).toInt(); }

// Closes the record with a bar as well: A, 2.00, NFe becomes A|2.00|NFe|. The tag counts as field
// 1 in the positions quoted by the import's messages.
QString reg(const QStringList& campos) { return campos.join(u'|') + u'|'; }

// One note in the NF-e TXT layout; the parts a test changes are members.
struct NotaTexto {
    QString natureza = "VENDA CUPOM";
    QString serie = "1";
    QString numero = "100";
    QString cnpjEmitente = "11222333000181";
    QString nomeEmitente = "EMPRESA TESTE LTDA";
    QString foneEmitente = "1133334444";
    QString documento = "12345678909";
    // Tag of the line that carries documento: E03 goes with a CPF, E02 with a CNPJ. Change the two
    // together.
    QString tipoDocumento = "E03";
    QString nomeCliente = "CLIENTE UM";
    // Each coupon adds one B20j line after the third line of the file, so changing the list shifts
    // the line numbers of all that follows.
    QStringList cupons {"123456", "123457"};
    QString produto = "P001";
    QString descricao = "CANETA AZUL Nº 2";
    QString quantidade = "1234.5000";
    QString unitario = "2.5000";
    QString infoAdd = "DESCONTO DE 10% & BRINDE";
    // False leaves out the Z line, the closing record without which the import refuses the file.
    // The additional information goes with it.
    bool fechamento = true;
    QString terceira;   // a whole third line in place of the identification

    QStringList linhas() const
    {
        QStringList l;
        l << reg({"NOTAFISCAL", "1"}) << reg({"A", "2.00", "NFe"});
        // The import goes by position here: nature in field 4, series in 7, number in 8 and issue
        // date in 9. A replacement third line has to keep those places.
        l << (terceira.isEmpty() ? reg({"B", "35", "12345678", natureza, "0", "55", serie, numero, "2026-12-01",
                                        "2026-12-02", "10:30:00", "1", "3550308", "1", "1", "0", "1", "1", "3.10"})
                                 : terceira);
        for (const QString& c : cupons)
            l << reg({"B20j", "2D", "1", c});
        l << reg({"C", nomeEmitente, "FANTASIA", "123456789012", "", "", ""});
        l << reg({"C02", cnpjEmitente});
        l << reg({"C05", "RUA DAS FLORES", "10", "", "CENTRO", "3550308", "SAO PAULO", "SP", "01310100", "1058",
                  "BRASIL", foneEmitente});
        l << reg({"E", nomeCliente, "123456789012", "", "cli@exemplo.com"});
        l << reg({tipoDocumento, documento});
        l << reg({"E05", "RUA B", "20", "", "BAIRRO", "3550308", "SANTOS", "SP", "11010000", "1058", "BRASIL",
                  "1144445555"});
        l << reg({"H", "1", ""});
        // The two units differ, CX in field 8 and UN in field 13, so the tests can tell which one
        // is stored: the button's import keeps UN, the import window's keeps CX.
        QStringList i {"I", produto, "7891234567890", descricao, "96081000", "", "5102", "CX", quantidade,
                       unitario, "3086.25", "7891234567890", "UN", quantidade, unitario};
        // Fifteen fields are filled above; seven blank ones bring the record to 22.
        while (i.size() < 22)
            i << "";
        l << reg(i);
        l << reg({"N", ""}) << reg({"N06", "0", "40"});
        l << reg({"W", ""}) << reg({"W02", "0.00", "0.00", "0.00", "0.00", "3086.25", "0.00"});
        if (fechamento)
            l << reg({"Z", infoAdd});
        return l;
    }
    // Code page 1252 stores the º of the description as a single byte, so the file isn't valid
    // UTF-8. Each line, the last included, ends in CR LF.
    QByteArray bytes() const { return core::paraCp1252(linhas().join("\r\n") + "\r\n"); }
};

struct ImportaNfeTexto : testing::Test {
    testsupport::AmbienteTemporario amb;
    int atualizacoes = 0;
    QStringList cuponsMostrados;
    // The first callback counts list refreshes; the second records the coupon handed back when the
    // user declines to go on.
    AbaDaImportacao aba {[this] { ++atualizacoes; }, [this](const QString& c) { cuponsMostrados << c; }};

    // GoogleTest builds a new fixture for each test, but the database outlives it. The connection
    // has to be made before the deletes, and the tests rely on empty tables: the first issuer
    // registered, for instance, is expected to get code 1.
    ImportaNfeTexto()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CUPOM_NFE", "CLIENTES", "PRODUTOS"})
            cx().executa(QString("DELETE FROM ") + t);
    }

    // A second call with the same name replaces the file. The QFile closes, and so flushes, when
    // the function returns, so the content is complete before the caller passes the path on.
    QString arquivo(const QByteArray& conteudo, const QString& nome = "NOTA.TXT")
    {
        const QString caminho = amb.raiz() + "/" + nome;
        QFile f(caminho);
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    // Creates an empty file; its presence alone makes the import number the note itself instead of
    // keeping the number in the file. A failed ASSERT leaves just this function, and the calling
    // test goes on.
    void marcador()
    {
        QFile f(QDir(amb.pastaPrograma()).filePath(MarcadorNumeracaoPropria));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Row counts of the six tables, for example "1,1,1,2,1,1" after one default note with its two
    // coupons. A row changed in place doesn't show here.
    QString estado()
    {
        QStringList s;
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CUPOM_NFE", "CLIENTES", "PRODUTOS"})
            s << QString::number(conta(t));
        return s.join(',');
    }
    // For imports meant to go straight through: the closing message is the one message expected,
    // so the note's coupons must not have been used before.
    ResultadoImportacaoTexto importaSemPerguntas(const NotaTexto& n)
    {
        ScriptedInteraction si;
        si.expect(Icon::Information, "KORVANTO", u"Processo Concluído !", Button::Ok);
        ResultadoImportacaoTexto r = ImportaNotaTextoDoArquivo(nullptr, cx(), arquivo(n.bytes()), aba);
        si.verifyDone();
        return r;
    }
};

// The button: chooser in C:\NOT_FISCAL\, the file read, the rows written as the
// layout says, the lists refreshed once after the commit.
TEST_F(ImportaNfeTexto, BotaoImportaANotaComSeusValores)
{
    NotaTexto n;
    // Lower-case extension here, upper-case in the default name: both have to be accepted.
    const QString caminho = arquivo(n.bytes(), "nota.txt");
    ScriptedInteraction si;
    si.expectFile(caminho);
    si.expect(Icon::Information, "KORVANTO", u"Processo Concluído !", Button::Ok);
    const ResultadoImportacaoTexto r = ImportaNotaTexto(nullptr, cx(), aba);
    si.verifyDone();
    ASSERT_TRUE(r.gravada);
    EXPECT_EQ(atualizacoes, 1);
    // Series on three digits followed by the number on nine: 1 and 100 give 001 and 000000100.
    EXPECT_EQ(r.codigoNota, "001000000100");

    const core::Registros nf = cx().consulta("SELECT * FROM NOTA_FISCAL_ELETRONICA");
    ASSERT_FALSE(nf.eof());
    // The file says VENDA CUPOM, which this import replaces with a fixed text. Another nature, as
    // in TerceiraLinhaLidaComoIdentificacaoQualquerQueSeja, is stored as written.
    EXPECT_EQ(nf.texto("NFE_NATUOPER"), u"Lançamento efetuado em complemento ao ECF");
    EXPECT_EQ(nf.texto("NFE_NUMERO"), "100");
    EXPECT_EQ(nf.texto("NFE_SERIE"), "1");
    EXPECT_EQ(nf.texto("NFE_TIPODOC"), "1-Saida");
    EXPECT_EQ(nf.texto("NFE_DESTTIPODOC"), "CPF");
    EXPECT_EQ(nf.texto("NFE_DESTTIPO"), "C");
    EXPECT_EQ(nf.texto("NFE_SITUACAO"), "FALTA SALVAR");
    EXPECT_EQ(nf.texto("NFE_STATUS"), "N");
    EXPECT_EQ(nf.texto("NFE_FORMAPAG"), u"0-À Vista");
    EXPECT_EQ(nf.texto("NFE_MODFRETE"), "9 - Sem Frete");
    EXPECT_EQ(nf.texto("NFE_UF"), "SP");
    EXPECT_EQ(nf.texto("NFE_MUNICIPIO"), "3550308");
    // The percent sign becomes PORCENTO and the ampersand is dropped, which leaves the two spaces
    // that stood around it.
    EXPECT_EQ(nf.texto("NFE_INFOADD"), "DESCONTO DE 10PORCENTO  BRINDE");
    EXPECT_DOUBLE_EQ(nf.campo("NFE_TOTALPRODUTOS").toDouble(), 3086.25);

    // The file holds bare digits; the punctuation of the CNPJ, state registration and telephone is
    // added by the import.
    EXPECT_EQ(valor("SELECT EMP_CNPJ FROM EMPRESAS"), "11.222.333/0001-81");
    EXPECT_EQ(valor("SELECT EMP_IE FROM EMPRESAS"), "123.456.789.012");
    EXPECT_EQ(valor("SELECT EMP_TEL1 FROM EMPRESAS"), "(11)3333-4444");
    EXPECT_EQ(valor("SELECT EMP_END FROM EMPRESAS"), "RUA DAS FLORES, 10");
    EXPECT_EQ(valor("SELECT EMP_REGIME FROM EMPRESAS"), "1");
    EXPECT_EQ(nf.texto("NFE_EMITENTE"), valor("SELECT EMP_COD FROM EMPRESAS"));

    EXPECT_EQ(valor("SELECT CLICPF FROM CLIENTES"), "123.456.789-09");
    // The client's address has a space before the comma and the issuer's has none; both forms are
    // pinned as they are stored.
    EXPECT_EQ(valor("SELECT CLIEND FROM CLIENTES"), "RUA B , 20");
    EXPECT_EQ(valor("SELECT CLINOMFANTASIA FROM CLIENTES"), "CLIENTE UM");
    EXPECT_EQ(valor("SELECT CLISTATUS FROM CLIENTES"), "A");
    EXPECT_EQ(nf.texto("NFE_DESTINATARIO"), valor("SELECT CLICOD FROM CLIENTES"));

    // The º is dropped from the product name here, while the import window's variant keeps it.
    EXPECT_EQ(valor("SELECT PROD_NOME FROM PRODUTOS"), "CANETA AZUL N 2");
    EXPECT_EQ(valor("SELECT PROD_UNIDADE FROM PRODUTOS"), "UN");
    EXPECT_EQ(valor("SELECT prodcst FROM PRODUTOS"), "40");
    EXPECT_EQ(valor("SELECT PROD_CFOP FROM PRODUTOS"), "5102");
    // Quantity and price are stored as text in Brazilian notation with two decimals: 1234.5000
    // becomes 1.234,50.
    EXPECT_EQ(valor("SELECT ITEMNFE_QTD FROM ITEM_NFE"), "1.234,50");
    EXPECT_EQ(valor("SELECT ITEMNFE_PRODVALUNI FROM ITEM_NFE"), "2,50");
    EXPECT_EQ(valor("SELECT ITEMNFE_TIPO FROM ITEM_NFE"), "IMPORT");
    EXPECT_EQ(valor("SELECT ITEMNFE_COD FROM ITEM_NFE"), "001000000100");

    EXPECT_EQ(conta("CUPOM_NFE WHERE NFE_CODIGO = '001000000100' AND CUP_NUMECF = '001'"), 2);
    EXPECT_EQ(conta("CUPOM_NFE WHERE NFE_EMI = '1'"), 2);   // the emitter registered as 1
}

TEST_F(ImportaNfeTexto, MesmoArquivoDuasVezesNaoGravaNadaNovo)
{
    NotaTexto n;
    ASSERT_TRUE(importaSemPerguntas(n).gravada);
    const QString antes = estado();
    ScriptedInteraction si;
    // Without the marker a used coupon brings a notice with no choice, one for each of the two
    // coupons; what stops the import is the note number already stored.
    si.expect(Icon::None, "KORVANTO", u"CUPOM JA LANÇADO!", Button::Ok);
    si.expect(Icon::None, "KORVANTO", u"CUPOM JA LANÇADO!", Button::Ok);
    si.expect(Icon::Critical, u"Atenção", u"Nota ja importada, verifique", Button::Ok);
    EXPECT_FALSE(ImportaNotaTextoDoArquivo(nullptr, cx(), arquivo(n.bytes()), aba).gravada);
    si.verifyDone();
    EXPECT_EQ(estado(), antes);
    // Still the one refresh of the first import; the refused one adds none.
    EXPECT_EQ(atualizacoes, 1);
}

// With the marker the note takes the next free number; a coupon used before
// is asked about, and No leaves everything as it was.
TEST_F(ImportaNfeTexto, ComMarcadorNumeraANotaEPerguntaPeloCupom)
{
    marcador();
    // Number 100 is taken by issuer 9, while the note's issuer gets code 1. The expected 101 shows
    // that, with the marker, the numbers of other issuers count too.
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO) VALUES ('9', 1, 100)");
    NotaTexto n;
    const ResultadoImportacaoTexto r = importaSemPerguntas(n);
    ASSERT_TRUE(r.gravada);
    EXPECT_EQ(r.numero, "101");
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 101 AND NFE_EMITENTE = '1'"), 1);
    EXPECT_EQ(conta("ITEM_NFE WHERE ITEMNFE_COD = '001000000101'"), 1);

    const QString antes = estado();
    {
        ScriptedInteraction si;
        // Just one question, though the note has two coupons: the No to 123456 ends the import
        // before 123457 is looked at.
        si.expect(Icon::Question, u"ATENÇÃO", u"CUPOM JA LANÇADO, DESEJA CONTINUAR ?", Button::No, Button::No);
        EXPECT_FALSE(ImportaNotaTextoDoArquivo(nullptr, cx(), arquivo(n.bytes()), aba).gravada);
        si.verifyDone();
    }
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(cuponsMostrados, QStringList {"123456"});
    {
        ScriptedInteraction si;
        // Both coupons are asked about, and each needs its own Yes. The number is then 102, since
        // the import answered with No used none up.
        si.expect(Icon::Question, u"ATENÇÃO", u"CUPOM JA LANÇADO, DESEJA CONTINUAR ?", Button::Yes, Button::No);
        si.expect(Icon::Question, u"ATENÇÃO", u"CUPOM JA LANÇADO, DESEJA CONTINUAR ?", Button::Yes, Button::No);
        si.expect(Icon::Information, "KORVANTO", u"Processo Concluído !", Button::Ok);
        EXPECT_EQ(ImportaNotaTextoDoArquivo(nullptr, cx(), arquivo(n.bytes()), aba).numero, "102");
        si.verifyDone();
    }
}

TEST_F(ImportaNfeTexto, DestinatarioPorCpfOuCnpjEClienteExistenteLigado)
{
    // The CPF is stored with its punctuation, the form the import itself writes, while the file
    // brings 12345678909. The note must be linked to client 7 without adding a second one.
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLICPF) VALUES (7, 'JA CADASTRADO', '123.456.789-09')");
    NotaTexto n;
    ASSERT_TRUE(importaSemPerguntas(n).gravada);
    EXPECT_EQ(conta("CLIENTES"), 1);
    EXPECT_EQ(valor("SELECT NFE_DESTINATARIO FROM NOTA_FISCAL_ELETRONICA"), "7");

    NotaTexto j;
    // There is no marker here, so the file's number is kept and 100 would be refused as already
    // imported. The coupons are cleared for a like reason: 123456 and 123457 are used by now and
    // would bring up notices.
    j.numero = "101";
    j.cupons = {};
    j.tipoDocumento = "E02";
    j.documento = "44555666000172";
    ASSERT_TRUE(importaSemPerguntas(j).gravada);
    // The new client takes the code after the highest stored one, 7.
    EXPECT_EQ(valor("SELECT CLICNPJ FROM CLIENTES WHERE CLICOD = 8"), "44.555.666/0001-72");
    EXPECT_EQ(valor("SELECT NFE_DESTTIPODOC FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 101"), "CNPJ");
    EXPECT_EQ(valor("SELECT NFE_DESTTIPO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 101"), "C");
    EXPECT_EQ(valor("SELECT NFE_DESTINATARIO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 101"), "8");
}

TEST_F(ImportaNfeTexto, TerceiraLinhaLidaComoIdentificacaoQualquerQueSeja)
{
    NotaTexto n;
    // The tag is XYZ instead of B, yet the line is read by position: field 4 gives the nature, 7
    // the series 2 and 8 the number 55.
    n.terceira = reg({"XYZ", "", "", "OUTRA NATUREZA", "", "", "2", "55", "2026-11-30", "", ""});
    ASSERT_TRUE(importaSemPerguntas(n).gravada);
    EXPECT_EQ(valor("SELECT CONCAT(NFE_SERIE, '/', NFE_NUMERO, ' ', NFE_NATUOPER) FROM NOTA_FISCAL_ELETRONICA"),
              "2/55 OUTRA NATUREZA");
}

struct CasoRecusado {
    // Becomes part of the test's name, so it may hold just letters, digits and underscores and
    // must be unique in the list.
    const char* nome;
    // A function and not the bytes themselves, so the content is built when its case runs; the
    // fifty-megabyte one isn't held in memory from the moment the tests are registered.
    std::function<QByteArray()> conteudo;
    Icon icone;
    const char16_t* mensagem;   // nullptr: ends without a message
};

class ArquivoRecusado : public ImportaNfeTexto, public testing::WithParamInterface<CasoRecusado> {};

// Whatever the file holds, a refused import leaves the database as it was.
TEST_P(ArquivoRecusado, NadaGravado)
{
    // The note carries the same product code, P001. Had the import updated the product before
    // refusing the file, the row count would stay equal and the changed name alone would give it
    // away.
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME) VALUES ('P001', 'ORIGINAL')");
    const QString antes = estado();
    ScriptedInteraction si;
    // The title is left open; icon and text are compared. With no message in the case nothing is
    // queued, and the import has to end in silence.
    if (GetParam().mensagem)
        si.expect(GetParam().icone, testsupport::qualquer, GetParam().mensagem, Button::Ok);
    EXPECT_FALSE(ImportaNotaTextoDoArquivo(nullptr, cx(), arquivo(GetParam().conteudo()), aba).gravada);
    si.verifyDone();
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(valor("SELECT PROD_NOME FROM PRODUTOS"), "ORIGINAL");
    EXPECT_EQ(atualizacoes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ArquivoRecusado,
    testing::Values(
        CasoRecusado {"sem_fechamento", [] { NotaTexto n; n.fechamento = false; return n.bytes(); }, Icon::Critical,
                      u"Nota não importada: o arquivo não tem o registro de fechamento."},
        CasoRecusado {"vazio", [] { return QByteArray(); }, Icon::None, u"ARQUIVO ESTÁ VAZIO"},
        CasoRecusado {"linha_vazia_no_meio",
                      [] {
                          QStringList l = NotaTexto().linhas();
                          l.insert(12, QString());
                          return core::paraCp1252(l.join("\n"));
                      },
                      Icon::None, nullptr},
        CasoRecusado {"linha_de_cem_mil_barras", [] { return QByteArray(100000, '|') + "\n"; }, Icon::Critical,
                      u"Nota não importada: o arquivo não tem o registro de fechamento."},
        CasoRecusado {"binario", [] { static const char b[] = "\x7f" "ELF\x02\x01\x01\0\0\0|Z|x|"; return QByteArray(b, sizeof b - 1); }, Icon::Critical,
                      u"Nota não importada: o arquivo não é um arquivo de texto. Nada foi gravado."},
        CasoRecusado {"telefone_de_quinze_digitos",
                      [] { NotaTexto n; n.foneEmitente = "119333344445555"; return n.bytes(); }, Icon::Critical,
                      u"Nota não importada: linha 8, campo 12: o telefone \"119333344445555\" tem mais de 14 "
                      u"dígitos. Nada foi gravado."},
        CasoRecusado {"data_invalida",
                      [] { NotaTexto n; n.terceira = reg({"B", "", "", "X", "", "", "1", "5", "01/12/2026"}); return n.bytes(); },
                      Icon::Critical,
                      u"Nota não importada: linha 3, campo 9: \"01/12/2026\" não é uma data (aaaa-mm-dd). "
                      u"Nada foi gravado."},
        CasoRecusado {"nome_longo_demais",
                      [] { NotaTexto n; n.nomeCliente = QString(300, u'A'); return n.bytes(); }, Icon::Critical,
                      u"Nota não importada: linha 9, campo 2: o valor tem 300 caracteres e CLINOM aceita no "
                      u"máximo 100. Nada foi gravado."},
        CasoRecusado {"cinquenta_megas",
                      [] {
                          NotaTexto n;
                          n.fechamento = false;
                          QByteArray b = n.bytes();
                          const QByteArray lixo = QByteArray(99, 'x') + '\n';
                          b.reserve(50 << 20);
                          // Appends 100-byte lines up to 52,428,800 bytes, some 524,000 lines,
                          // none of them a closing record. The reserve above spares the repeated
                          // growth of the buffer.
                          while (b.size() < (50 << 20))
                              b += lixo;
                          return b;
                      },
                      Icon::Critical,
                      u"Nota não importada: o arquivo não tem o registro de fechamento."}),
    [](const testing::TestParamInfo<CasoRecusado>& i) { return std::string(i.param.nome); });

TEST_F(ImportaNfeTexto, NomeQueNaoTerminaEmTxtOuEscolhaCancelada)
{
    // Both messages are queued at once and used up in order: the first by the cancelled chooser,
    // the second by the name ending in .xml.
    ScriptedInteraction si;
    si.expectFile(std::nullopt);
    si.expect(Icon::None, "KORVANTO", u"ESCOLHA O ARQUIVO CORRETO!!", Button::Ok);
    si.expect(Icon::None, "KORVANTO", u"ESCOLHA O ARQUIVO CORRETO!!", Button::Ok);
    EXPECT_FALSE(ImportaNotaTexto(nullptr, cx(), aba).gravada);
    EXPECT_FALSE(ImportaNotaTextoDoArquivo(nullptr, cx(), arquivo(NotaTexto().bytes(), "nota.xml"), aba).gravada);
    si.verifyDone();
    EXPECT_EQ(conta("NOTA_FISCAL_ELETRONICA"), 0);
}

// Quotes are removed as the statement builder does; backslashes are data.
TEST_F(ImportaNfeTexto, AspasEBarrasInvertidasSaoDados)
{
    NotaTexto n;
    n.nomeCliente = "O'BRIEN \"X\" \\ LTDA'); DROP TABLE CLIENTES; --";
    n.descricao = "CANETA \\ 'A'";
    // A backslash right before a quote: the quote goes, the backslash stays, and neither changes
    // how the rest of the text is stored.
    n.infoAdd = "\\' OR 1=1 --";
    ASSERT_TRUE(importaSemPerguntas(n).gravada);
    EXPECT_EQ(valor("SELECT CLINOM FROM CLIENTES"), "OBRIEN X \\ LTDA); DROP TABLE CLIENTES; --");
    EXPECT_EQ(valor("SELECT PROD_NOME FROM PRODUTOS"), "CANETA \\ A");
    EXPECT_EQ(valor("SELECT NFE_INFOADD FROM NOTA_FISCAL_ELETRONICA"), "\\ OR 1=1 --");
}

// The import window's variant.
TEST_F(ImportaNfeTexto, JanelaNumeraPorEmitenteESerieEPreservaProdutos)
{
    // Each value differs from what the note brings for P001, such as CFOP 5405 against 5102, so
    // any overwritten column shows in the comparison below.
    cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_CFOP, PROD_CST, prodcst) "
                 "VALUES ('P001', 'MEU NOME', 9.9, '5405', '500 - ICMS cobrado anteriormente', '60')");
    NotaTexto a;
    // The files say 700 and 3, but the stored notes must be 1 and 2, in order of import.
    a.numero = "700";
    NotaTexto b;
    b.numero = "3";
    b.produto = "P002";
    b.cupons = {"999"};
    b.documento = "98765432100";
    for (const NotaTexto* n : {&a, &b}) {
        ScriptedInteraction si;
        si.expect(Icon::Information, "KORVANTO", u"Processo Concluído !", Button::Ok);
        EXPECT_TRUE(ImportaNotaTextoJanelaImportacao(nullptr, cx(), arquivo(n->bytes())).gravada);
        si.verifyDone();
    }
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(NFE_NUMERO ORDER BY NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA"), "1,2");
    EXPECT_EQ(valor("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 1"), "VENDA CUPOM");
    // This variant doesn't store the additional information; COALESCE accepts either NULL or an
    // empty text.
    EXPECT_EQ(valor("SELECT COALESCE(NFE_INFOADD, '') FROM NOTA_FISCAL_ELETRONICA WHERE NFE_NUMERO = 1"), "");
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', PROD_NOME, PROD_PRECOVENDA, PROD_CFOP, PROD_CST, prodcst) FROM PRODUTOS "
                    "WHERE PROD_CODIGO = 'P001'"),
              "MEU NOME|9.900|5405|500 - ICMS cobrado anteriormente|60");
    // P002 is new, so its columns come from the import. CONCAT_WS skips NULL, so a column left
    // unset would shorten the text and fail the comparison.
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', PROD_NOME, PROD_EAN, PROD_UNIDADE, PROD_CFOP, PROD_REGIME, PROD_CST, "
                    "PROD_UTIL_NOTA, PROD_FORNECEDORES) FROM PRODUTOS WHERE PROD_CODIGO = 'P002'"),
              u"CANETA AZUL Nº 2|7891234567890|CX|5102|Simples Nacional|102 - Tributada sem permissão de crédito|S|1");
    // The coupon is tied to the number given by the import, 2, and not to the 3 in the file.
    EXPECT_EQ(conta("CUPOM_NFE WHERE NFE_CODIGO = '001000000002' AND CUP_CODIGO = '999' AND NFE_EMI = '1'"), 1);
    EXPECT_EQ(valor("SELECT CLIRAZ FROM CLIENTES WHERE CLICPF = '987.654.321-00'"), "CLIENTE UM");
}

// Messages from two threads at once: every one answered OK and counted.
class RespondeOk final : public platform::Interaction {
public:
    platform::Button show(QWidget*, const platform::Message& m) override
    {
        // Both import threads call this on the same object, and a QStringList can't be appended to
        // from two threads without a lock.
        QMutexLocker l(&mutex);
        textos << m.text;
        return Button::Ok;
    }
    std::optional<QString> input(QWidget*, const platform::InputRequest&) override { return {}; }
    int runModal(QDialog*) override { return 0; }
    std::optional<QString> chooseFile(QWidget*, const platform::FileRequest&) override { return {}; }
    std::optional<QString> choosePrinter(QWidget*, const QStringList&, const QString&) override { return {}; }
    QMutex mutex;
    QStringList textos;
};

TEST_F(ImportaNfeTexto, DuasImportacoesAoMesmoTempoGuardamAsDuasNotas)
{
    const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
    core::ParametrosConexao p;
    p.driver = platform::chaves::DriverOdbcPadrao;
    p.servidor = s.host;
    p.banco = testsupport::BancoDeTeste::instancia().nome();
    p.usuario = s.usuario;
    p.senha = s.senha;
    p.porta = s.porta;
    NotaTexto a;
    NotaTexto b;
    // Another CPF and other coupons, but the same issuer, series and product: the two imports
    // compete for the issuer's row and the next number, while each has its own client to register.
    b.documento = "98765432100";
    b.cupons = {"555"};
    // The names differ because the second write would otherwise replace the first file. Both are
    // written before the threads start.
    const QString arquivos[2] = {arquivo(a.bytes(), "A.TXT"), arquivo(b.bytes(), "B.TXT")};
    RespondeOk respostas;
    // The installed object is shared by the whole process, so the previous one goes back only
    // after both threads have ended; respostas is a local and must not stay installed.
    platform::Interaction* anterior = platform::install(&respostas);
    // One slot for each thread, so these arrays need no lock; they are read after the joins.
    std::string falhas[2];
    ResultadoImportacaoTexto resultados[2];
    {
        std::vector<std::thread> ts;
        // The index is captured by copy, since the loop goes on changing its own while the threads
        // run.
        for (int i = 0; i < 2; ++i)
            ts.emplace_back([&, i] {
                // An exception leaving a thread's function would end the whole process, so its
                // text is kept and checked in the main thread.
                try {
                    // Each thread opens its own connection under a distinct name, TERMINAL_0 or
                    // TERMINAL_1, instead of sharing the general one.
                    core::Conexao c(QStringLiteral("TERMINAL_%1").arg(i));
                    QString erro;
                    if (!c.abre(core::TextoConexao(p), &erro))
                        throw core::Erro(erro);
                    resultados[i] = ImportaNotaTextoJanelaImportacao(nullptr, c, arquivos[i]);
                    c.fecha();
                } catch (const std::exception& e) {
                    falhas[i] = e.what();
                }
            });
        for (std::thread& t : ts)
            t.join();
    }
    platform::install(anterior);
    EXPECT_EQ(falhas[0], "");
    EXPECT_EQ(falhas[1], "");
    EXPECT_EQ(respostas.textos, QStringList(2, QString::fromUtf8("Processo Concluído !")));
    EXPECT_TRUE(resultados[0].gravada && resultados[1].gravada);
    // Distinct numbers 1 and 2 whichever thread saves first. The checks below want a single issuer
    // row, though both imports bring it, and two clients with a note each.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(NFE_NUMERO ORDER BY NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA"), "1,2");
    EXPECT_EQ(conta("EMPRESAS"), 1);
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CLICOD ORDER BY CLICOD) FROM CLIENTES"), "1,2");
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT NFE_DESTINATARIO) FROM NOTA_FISCAL_ELETRONICA"), "2");
}

} // namespace
