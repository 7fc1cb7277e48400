// The reference tables the program fills itself and the IBPT and NCM imports,
// through the wiring the program ships.
#include "taxforms/cargastributacao.h"
#include "taxation/referencias.h"

#include "nfe/transmission/cestnfe.h"

#include "shell/frmconfgerais.h"
#include "shell/mdicadastros.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "widgets/espera.h"
#include "widgets/formularios.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Gives the first field of the first row as text. No row and NULL get markers of their own, so
// neither can pass for an empty string in a comparison; toInt() on either marker gives 0.
QString valor(const QString& sql, const QVariantList& valores = {})
{
    const core::Registros r = cx().consulta(sql, valores);
    return r.eof() ? QStringLiteral("<sem linha>") : r.campo(0).isNull() ? QStringLiteral("<null>") : r.texto(0);
}
int conta(const QString& tabela) { return valor("SELECT COUNT(*) FROM " + tabela).toInt(); }

struct Referencias : testing::Test {
    testsupport::AmbienteTemporario amb;

    Referencias()
    {
        programa::LigaPrograma();
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        // CIDADES and ESTADOS are not in this list, so a test that depends on their starting
        // contents has to empty them itself.
        for (const char* t : {"CONFIGURA", "EMPRESAS", "CFOP", "TAB_CEST", "NATUREZA_RECEITA", "MARGEM_IMPOSTO", "NCM",
                              "ALIQUOTA_INTERNA_E_INTERESTADUAL"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        core::ini().INI_USUARIO = "root";
        core::reiniciaSessao();
    }
    ~Referencias() override { core::esqueceFormularios(); }

    // With "S" in the four columns, start-up leaves the tables they guard alone, so a test can
    // watch one other step of it. Any other value makes start-up fill them again.
    static void linhaConfigura(const QString& flag = "S")
    {
        cx().executa("INSERT INTO CONFIGURA (CONF_VERIFICA_CFOP, CONF_VERIF_CIDADE_ESTADO, CONF_VERIF_TAB_CEST, "
                     "CONF_ALIQUOTAS_INTERESTADUAIS_CRIADAS) VALUES (?, ?, ?, ?)",
                     {flag, flag, flag, flag});
    }
    // Has no WHERE and inserts nothing, so a CONFIGURA row must exist first. The column name is
    // joined into the SQL, while the value is bound and may be a null QVariant.
    static void configura(const QString& coluna, const QVariant& v)
    {
        cx().executa("UPDATE CONFIGURA SET " + coluna + " = ?", {v});
    }
    // Stands for one start of the program: the window is built, loaded and destroyed on return.
    // Calling it twice in a test therefore gives a second start over the same database.
    static void inicia()
    {
        shell::MDICadastros w;
        w.carrega();
    }
    // Writes the bytes exactly as given, with no line-end conversion, since the tests depend on CR
    // LF, lone LF and zero bytes. The file closes when f leaves scope, so the content is on disk
    // before the path is used. A name used again overwrites the earlier file.
    QString arquivo(const QString& nome, const QByteArray& conteudo) const
    {
        QDir().mkpath(amb.pastaDados());
        const QString caminho = amb.pastaDados() + "/" + nome;
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
};

TEST_F(Referencias, PrimeiraPartidaPreencheTodasAsTabelas)
{
    testsupport::ScriptedInteraction roteiro;
    // A city that the built-in list lacks. Its absence after the start proves that the fill
    // replaces the rows instead of adding to them.
    cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('9999999', 'SP', 'Cidade de fora')");
    // CONFIGURA has no row at this point, yet the four flags read "S" afterwards, so the start
    // also has to provide the row that carries them.
    inicia();
    for (const char* flag : {"CONF_VERIFICA_CFOP", "CONF_VERIF_CIDADE_ESTADO", "CONF_VERIF_TAB_CEST",
                             "CONF_ALIQUOTAS_INTERESTADUAIS_CRIADAS"})
        EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM CONFIGURA").arg(flag)), "S") << flag;

    EXPECT_EQ(conta("ESTADOS"), 27);
    EXPECT_EQ(valor("SELECT EST_NOME FROM ESTADOS WHERE ID_ESTADO = '17'"), "Tocantis");
    EXPECT_EQ(valor("SELECT EST_SIGL FROM ESTADOS WHERE ID_ESTADO = '35'"), "SP");

    EXPECT_EQ(conta("CIDADES"), 5568);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CIDADES WHERE CID_COD = '9999999'"), "0");
    // The counts add up to the 5568 checked above. Taken by state, they also catch cities filed
    // under the wrong state, which the total alone would miss.
    const QList<std::pair<const char*, int>> porEstado = {
        {"AC", 22}, {"AL", 102}, {"AM", 62}, {"AP", 16}, {"BA", 417}, {"CE", 184}, {"DF", 1}, {"ES", 78}, {"GO", 246},
        {"MA", 217}, {"MG", 853}, {"MS", 78}, {"MT", 141}, {"PA", 143}, {"PB", 223}, {"PE", 185}, {"PI", 224},
        {"PR", 399}, {"RJ", 92}, {"RN", 167}, {"RO", 52}, {"RR", 15}, {"RS", 496}, {"SC", 293}, {"SE", 75},
        {"SP", 648}, {"TO", 139}};
    for (const auto& [uf, n] : porEstado)
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CIDADES WHERE CID_EST = ?", {uf}).toInt(), n) << uf;
    // Besides ordinary accented names, the samples cover names kept without their apostrophe, such
    // as "Tanque dArca", and the three entries whose codes are just 1, 2 and 3.
    const QList<std::pair<const char*, const char16_t*>> amostras = {
        {"1200013", u"Acrelândia"}, {"5300108", u"Brasília"}, {"3550308", u"São Paulo"},
        {"2605459", u"Fernando de Noronha"}, {"2709004", u"Tanque dArca"}, {"3515004", u"Embu"},
        {"5103361", u"Conquista DOeste"}, {"1716307", u"Pau DArco"},
        {"1", u"Irapé"}, {"2", u"Santa Terezinha"}, {"3", u"Nova Columbia"}};
    for (const auto& [codigo, nome] : amostras)
        EXPECT_EQ(valor("SELECT CID_NOM FROM CIDADES WHERE CID_COD = ?", {codigo}), QString::fromUtf16(nome)) << codigo;
    // The doubled quote is SQL for one apostrophe, so this looks for a name that contains one.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CIDADES WHERE CID_NOM LIKE '%''%'"), "0");
    // The table is made from its declaration: the later column stays, and saves are atomic.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                    "AND TABLE_NAME = 'cidades' AND COLUMN_NAME = 'CID_LOCALIZACAO'"),
              "1");
    EXPECT_EQ(valor("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                    "AND TABLE_NAME = 'cidades'"),
              "InnoDB");
    // No helper table may stay behind after the fill. The backslash makes the underscore literal,
    // because in LIKE a bare one matches any character.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                    "AND (TABLE_NAME LIKE 'cidades\\_%' OR TABLE_NAME LIKE 'estados\\_%')"),
              "0");

    EXPECT_EQ(conta("CFOP"), 535);
    EXPECT_EQ(valor("SELECT DESCRICAO FROM CFOP WHERE CFOP = '1101'"), QString::fromUtf16(u"Compra para industrialização"));
    EXPECT_TRUE(valor("SELECT DESCRICAO FROM CFOP WHERE CFOP = '5929'").endsWith("Emissor de Cupom Fiscal"));
    EXPECT_EQ(valor("SELECT DESCRICAO FROM CFOP WHERE CFOP = '7650'"),
              QString::fromUtf16(u"Saídas de Combustíveis, Derivados ou não de Petróleo e Lubrificantes"));
    // Pins the length of the longest description, so a column or a load that cuts texts short is
    // noticed.
    EXPECT_EQ(valor("SELECT MAX(CHAR_LENGTH(DESCRICAO)) FROM CFOP"), "307");
    EXPECT_EQ(valor("SELECT cfop FROM cfop WHERE descricao LIKE ? LIMIT 1",
                    {"Venda de mercadoria adquirida ou recebida de terceiros%"}),
              "5102");

    // There are more rows than codes because one CEST can cover several NCMs: 1188 rows hold 920
    // codes. A CEST without an NCM is stored as NULL and never as an empty string, which the next
    // two counts tell apart.
    EXPECT_EQ(conta("TAB_CEST"), 1188);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT CEST) FROM TAB_CEST"), "920");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TAB_CEST WHERE NCM IS NULL"), "7");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TAB_CEST WHERE NCM = ''"), "0");
    // Found as a note's item with tax substitution looks its CEST up.
    const nfe::transmission::TabelaCest cest = nfe::transmission::TabelaCest::Le();
    // One lookup uses a full eight-digit NCM and the other a four-digit one.
    EXPECT_EQ(nfe::transmission::BuscaCestPorNcm(cest, "73110000", "60"), "0101800");
    EXPECT_EQ(nfe::transmission::BuscaCestPorNcm(cest, "8518", "60"), "2105700");

    EXPECT_EQ(conta("ALIQUOTA_INTERNA_E_INTERESTADUAL"), 27);
    // The table is a matrix: the row's UF is the origin and the column named after a state is the
    // destination. The direction matters, as SP to BA is 7 while BA to SP is 12.
    const QList<std::tuple<const char*, const char*, const char*>> taxas = {
        {"SP", "BA", "7.000"}, {"BA", "SP", "12.000"}, {"SP", "ES", "7.000"}, {"ES", "SP", "12.000"},
        {"MG", "SP", "12.000"}, {"RJ", "RJ", "19.000"}, {"AC", "AC", "17.000"}, {"TO", "TO", "18.000"}};
    // A column name cannot be a bound value, so the destination goes into the SQL text and only
    // the origin is bound. The cast to CHAR makes the database give the three decimals that are
    // compared.
    for (const auto& [de, para, taxa] : taxas)
        EXPECT_EQ(valor(QStringLiteral("SELECT CAST(`%1` AS CHAR) FROM ALIQUOTA_INTERNA_E_INTERESTADUAL WHERE UF = ?").arg(para), {de}),
                  taxa)
            << de << "->" << para;
    EXPECT_TRUE(roteiro.shown().isEmpty());
}

TEST_F(Referencias, SoAFlagSMaiusculaPoupaATabela)
{
    testsupport::ScriptedInteraction roteiro;
    // The second value tells whether the tables must be filled again. Only the exact capital "S"
    // prevents it; the lower-case letter, "N", the empty text and NULL all count as not done.
    const QList<std::pair<QVariant, bool>> casos = {
        {"S", false}, {"s", true}, {"N", true}, {"", true}, {QVariant(), true}};
    for (const auto& [flag, refaz] : casos) {
        cx().executa("DELETE FROM CONFIGURA");
        linhaConfigura();
        for (const char* f : {"CONF_VERIFICA_CFOP", "CONF_VERIF_CIDADE_ESTADO", "CONF_VERIF_TAB_CEST",
                              "CONF_ALIQUOTAS_INTERESTADUAIS_CRIADAS"})
            configura(f, flag);
        cx().executa("DELETE FROM CFOP");
        cx().executa("DELETE FROM TAB_CEST");
        cx().executa("DELETE FROM ALIQUOTA_INTERNA_E_INTERESTADUAL");
        cx().executa("DELETE FROM CIDADES");
        cx().executa("DELETE FROM ESTADOS");
        // One old row goes into each of the five tables, so the count afterwards tells the
        // outcomes apart. For CFOP, 1 means untouched and 535 means replaced, while 536 would mean
        // the new rows were added to the old one.
        cx().executa("INSERT INTO CFOP (CFOP, DESCRICAO) VALUES ('0001', 'antiga')");
        cx().executa("INSERT INTO TAB_CEST (CEST, NCM, DESCRICAO) VALUES ('9999999', '1', 'antiga')");
        cx().executa("INSERT INTO ALIQUOTA_INTERNA_E_INTERESTADUAL (UF) VALUES ('XX')");
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('9', 'SP', 'antiga')");
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('99', 'XX', 'antigo')");
        inicia();
        const std::string caso = "flag " + (flag.isNull() ? std::string("NULL") : flag.toString().toStdString());
        EXPECT_EQ(conta("CFOP"), refaz ? 535 : 1) << caso;
        EXPECT_EQ(conta("TAB_CEST"), refaz ? 1188 : 1) << caso;
        EXPECT_EQ(conta("ALIQUOTA_INTERNA_E_INTERESTADUAL"), refaz ? 27 : 1) << caso;
        EXPECT_EQ(conta("CIDADES"), refaz ? 5568 : 1) << caso;
        EXPECT_EQ(conta("ESTADOS"), refaz ? 27 : 1) << caso;
        // Whatever the flag was before, it reads "S" after the start, so the next start will leave
        // the table alone.
        EXPECT_EQ(valor("SELECT CONF_VERIFICA_CFOP FROM CONFIGURA"), "S") << caso;
    }
}

TEST_F(Referencias, NaturezasSoEntramNaTabelaVazia)
{
    // True means that the table was empty and has been filled; the call at the end of this test
    // gets false because a row is already there.
    EXPECT_TRUE(taxation::CarregaNaturezaReceita());
    EXPECT_EQ(conta("NATUREZA_RECEITA"), 179);
    const QList<std::tuple<const char*, const char*, const char16_t*>> amostras = {
        {"101", "04", u"Gasolinas, Exceto Gasolina de Aviação"},
        {"102", "04", u"Óleo Diesel"},
        {"106", "04", u"Correntes Destinadas à Formulação de Óleo Diesel"},
        {"110", "04", u"Nafta Petroquímica Destinada às Centrais Petroquímicas"},
        {"101", "05", u"Cigarros, de fumo (tabaco) ou dos seus sucedâneos"},
        {"118", "06", u"Venda de sêmens e embriões"},
        {"999", "06", u"Outros Produtos e Receitas"},
        {"999", "07", u"Outras receitas com isenção"},
        {"999", "08", u"Outras receitas sem incidência"},
        {"999", "09", u"Outras operações com suspensão"}};
    for (const auto& [cod, cst, texto] : amostras)
        EXPECT_EQ(valor("SELECT NAT_DESC FROM NATUREZA_RECEITA WHERE NAT_COD = ? AND NAT_CST = ?", {cod, cst}),
                  QString::fromUtf16(texto))
            << cod << "-" << cst;
    EXPECT_TRUE(valor("SELECT NAT_DESC FROM NATUREZA_RECEITA WHERE NAT_COD = '111' AND NAT_CST = '04'")
                    .startsWith("Etano, Propano, Butano e Correntes Gasosas de Refinaria - HLR"));
    // These six counts add up to the 179 rows checked above.
    const QList<std::pair<const char*, int>> porCst = {{"04", 52}, {"05", 12}, {"06", 58}, {"07", 13}, {"08", 9}, {"09", 35}};
    for (const auto& [cst, n] : porCst)
        EXPECT_EQ(valor("SELECT COUNT(*) FROM NATUREZA_RECEITA WHERE NAT_CST = ?", {cst}).toInt(), n) << cst;
    // Every key, by CST, as the published tables number them ("a-b" a run of codes).
    const std::pair<const char*, const char*> chaves[] = {
        {"04", "101-113 201 202 301-304 401-406 701-712 811 812 821 822 900 910 920 930 940 950 961 962 970 980 990"},
        {"05", "101 201 301 401-409"},
        {"06", "101-119 201-212 301-308 401-406 901-912 999"},
        {"07", "101-104 201 202 301 401-403 901 902 999"},
        {"08", "101 102 201 301 401-403 901 999"},
        {"09", "101-105 201-209 301-311 401-408 901 999"},
    };
    QStringList esperadas;
    // Expands the runs into single keys: "301-304" gives 301, 302, 303 and 304, while "201" has no
    // hyphen, so its end equals its start and it gives one key.
    for (const auto& [cst, lista] : chaves)
        for (const QString& faixa : QString::fromLatin1(lista).split(u' ')) {
            const int de = faixa.section(u'-', 0, 0).toInt();
            const int ate = faixa.contains(u'-') ? faixa.section(u'-', 1, 1).toInt() : de;
            for (int c = de; c <= ate; ++c)
                esperadas << QString::fromLatin1(cst) + u'-' + QString::number(c);
        }
    EXPECT_EQ(esperadas.size(), 179);
    QStringList gravadas;
    // The lists above are written in ascending order by CST and code, so the sorted query must
    // produce the same sequence. A missing, extra or repeated key then makes the joined texts
    // differ.
    for (core::Registros r = cx().consulta("SELECT NAT_CST, NAT_COD FROM NATUREZA_RECEITA ORDER BY NAT_CST, NAT_COD");
         !r.eof(); r.proximo())
        gravadas << r.texto(0) + u'-' + r.texto(1);
    EXPECT_EQ(gravadas.join(u' ').toStdString(), esperadas.join(u' ').toStdString());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NATUREZA_RECEITA WHERE CHAR_LENGTH(NAT_DESC) > 199"), "0");

    cx().executa("DELETE FROM NATUREZA_RECEITA");
    // A single row of the user's own is enough to keep the fill away, and that row must survive
    // it.
    cx().executa("INSERT INTO NATUREZA_RECEITA (NAT_COD, NAT_CST, NAT_DESC) VALUES ('001', '04', 'minha')");
    EXPECT_FALSE(taxation::CarregaNaturezaReceita());
    EXPECT_EQ(conta("NATUREZA_RECEITA"), 1);
}

TEST_F(Referencias, CamposDaLinhaIbpt)
{
    using taxation::CamposIbpt;
    EXPECT_EQ(CamposIbpt("a;b;c"), (QStringList {"a", "b"}));   // the last text has no separator after it
    // A separator inside quotes belongs to the text, and the quotes themselves are dropped.
    EXPECT_EQ(CamposIbpt("a;\"b;c\";d;"), (QStringList {"a", "b;c", "d"}));
    // A doubled quote is not read as an escaped one: both marks disappear and x and y join. The
    // empty field between the two separators is kept.
    EXPECT_EQ(CamposIbpt("\"x\"\"y\";;"), (QStringList {"xy", ""}));
    EXPECT_EQ(taxation::TaxaIbpt("13.45"), "13.45");
    // Text that is no number, blanks included, becomes "0" so that a rate column always gets a
    // figure.
    EXPECT_EQ(taxation::TaxaIbpt("abc"), "0");
    EXPECT_EQ(taxation::TaxaIbpt(" "), "0");
    EXPECT_EQ(taxation::DataIbpt("01/07/2024"), "2024-07-01");
    // The date has the right shape but no such day exists, so it gets the same zero date as an
    // empty field.
    EXPECT_EQ(taxation::DataIbpt("31/02/2024"), "0000-00-00");
    EXPECT_EQ(taxation::DataIbpt(""), "0000-00-00");
    // A code counts only when it has eight digits once the dots are gone. The chapter line with
    // 01.01 has four and gives nothing, and so does 0101.2 with five. The first two characters are
    // skipped whatever they are, as the "xx" case shows.
    EXPECT_EQ(taxation::CodigoNcmDaLinha("  0101.21.00 - Reprodutores"), "01012100");
    EXPECT_EQ(taxation::CodigoNcmDaLinha("  01.01 Cavalos, asininos e muares"), "");
    EXPECT_EQ(taxation::CodigoNcmDaLinha("xx01012100"), "01012100");
    EXPECT_EQ(taxation::CodigoNcmDaLinha("  0101.2"), "");
    // CR LF and a lone LF may be mixed in one file, and the line end that closes the file adds no
    // empty line.
    EXPECT_EQ(taxation::LinhasDoArquivo("a\r\nb\nc\r\n"), (QStringList {"a", "b", "c"}));
    bool binario = false;
    // A zero byte marks the content as binary. The explicit length is needed because the literal
    // would otherwise be taken to end at that byte.
    EXPECT_TRUE(taxation::LinhasDoArquivo(QByteArray("a\0b", 3), &binario).isEmpty());
    EXPECT_TRUE(binario);
    EXPECT_EQ(taxation::LinhasDoArquivo("Descri\xe7\xe3o\n").value(0), QString::fromUtf16(u"Descrição"));   // Windows-1252
}

const QByteArray CabecalhoIbpt =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;chave;versao;fonte;\r\n";

TEST_F(Referencias, ImportaIbptPeloFormulario)
{
    cx().executa("INSERT INTO MARGEM_IMPOSTO (MIMP_NCM, MIMP_VERSAO) VALUES ('99999999', '23.1.A')");
    // The lines vary on purpose: a quoted separator, the same code again with a rate of x, an
    // empty rate and an impossible end date, a plain line, a blank one, one cut short, and a
    // nine-digit code of type 1. Most end in a lone LF, although the heading ends in CR LF.
    const QString caminho = arquivo(
        "ibpt.csv",
        CabecalhoIbpt
            + "01012100;;0;\"Reprodutores; de raça\";4.20;6.10;17.00;0.00;01/07/2024;31/12/2024;ABC123;24.2.B;IBPT;\n"
              "01012100;01;0;Outros reprodutores;5.00;x;18.00;;01/07/2024;31/02/2024;ABC123;24.2.B;IBPT;\n"
              "01019000;;0;Outros;4.20;6.10;17.00;0.00;01/07/2024;31/12/2024;ABC123;24.2.B;IBPT;\n"
              "\n"
              "0101;;0;curta demais\n"
              "010101000;;1;Servico;5.00;6.00;0.00;2.00;01/07/2024;31/12/2024;ABC123;24.2.B;IBPT;\n");
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    auto* botao = f.findChild<QPushButton*>("cmdImportaTributos");
    ASSERT_NE(botao, nullptr);
    roteiro.expectFile(caminho);
    // The message counts lines of the file, not rows stored: the heading plus six lines, blank and
    // short ones included, give 7. The table ends with three rows, one for each distinct usable
    // code.
    roteiro.expect(Icon::Information, "KORVANTO", u"Importação Concluída !\r\n7 Registros Importados", Button::Ok);
    QTest::mouseClick(botao, Qt::LeftButton);
    roteiro.verifyDone();
    EXPECT_EQ(botao->text(), "Importar Margem Imposto (IBPT)");
    EXPECT_TRUE(botao->isEnabled());

    // The old 99999999 row is gone, so the import replaces the contents. What is left is 01012100,
    // 01019000 and 010101000.
    EXPECT_EQ(conta("MARGEM_IMPOSTO"), 3);
    const core::Registros r = cx().consulta("SELECT * FROM MARGEM_IMPOSTO WHERE MIMP_NCM = '01012100'");
    ASSERT_EQ(r.quantidade(), 1);
    EXPECT_EQ(r.texto("MIMP_EX"), "01");   // the later line of the code stays
    EXPECT_EQ(r.texto("MIMP_DESCRICAO"), "Outros reprodutores");
    EXPECT_EQ(r.texto("MIMP_IMPORTADOFEDERAL"), "0");
    EXPECT_EQ(r.texto("MIMP_MUNICIPAL"), "0");
    EXPECT_EQ(r.texto("MIMP_TIPO"), "NCM");
    EXPECT_EQ(r.texto("MIMP_FONTE"), "IBPT");
    EXPECT_EQ(valor("SELECT MIMP_TIPO FROM MARGEM_IMPOSTO WHERE MIMP_NCM = '010101000'"), "NBS");
    EXPECT_EQ(valor("SELECT CAST(MIMP_VIGENCIAFIM AS CHAR) FROM MARGEM_IMPOSTO WHERE MIMP_NCM = '01012100'"),
              "0000-00-00");   // 31/02
    EXPECT_EQ(valor("SELECT CAST(MIMP_VIGENCIAINICIO AS CHAR) FROM MARGEM_IMPOSTO WHERE MIMP_NCM = '01019000'"),
              "2024-07-01");

    // A quoted ";" belongs to its field: the rates after it keep their places.
    cx().executa("DELETE FROM MARGEM_IMPOSTO");
    const QString aspas = arquivo(
        "aspas.csv", CabecalhoIbpt
                         + "01012100;;0;\"Reprodutores; de raça\";4.20;6.10;17.00;1.00;01/07/2024;31/12/2024;K;24.2.C;IBPT;\n");
    roteiro.expectFile(aspas);
    roteiro.expect(Icon::Information, "KORVANTO", u"Importação Concluída !\r\n2 Registros Importados", Button::Ok);
    QTest::mouseClick(botao, Qt::LeftButton);
    EXPECT_EQ(valor("SELECT MIMP_DESCRICAO FROM MARGEM_IMPOSTO"), QString::fromUtf16(u"Reprodutores; de raça"));
    // Splitting at the quoted separator would move the later fields one place to the right, and
    // this column would receive the state rate, 17.00, instead of 1.00.
    EXPECT_EQ(valor("SELECT MIMP_MUNICIPAL FROM MARGEM_IMPOSTO"), "1.00");
    EXPECT_EQ(valor("SELECT MIMP_VERSAO FROM MARGEM_IMPOSTO"), "24.2.C");

    // The same version again: only the message, the table as it was.
    cx().executa("UPDATE MARGEM_IMPOSTO SET MIMP_DESCRICAO = 'mexida'");
    roteiro.expectFile(aspas);
    roteiro.expect(Icon::Information, u"Atenção", u"Tabela do IBPT já esta nessa versão !", Button::Ok);
    QTest::mouseClick(botao, Qt::LeftButton);
    roteiro.verifyDone();
    EXPECT_EQ(valor("SELECT MIMP_DESCRICAO FROM MARGEM_IMPOSTO"), "mexida");
}

TEST_F(Referencias, IbptRuimNaoTocaATabela)
{
    cx().executa("INSERT INTO MARGEM_IMPOSTO (MIMP_NCM, MIMP_VERSAO) VALUES ('99999999', '23.1.A')");
    shell::CargasReferencia& cargas = shell::cargasReferencia();
    testsupport::ScriptedInteraction roteiro;
    // The code begins with a letter, which is enough for the file to be refused as having the
    // wrong layout.
    const QString letra = arquivo("letra.csv", CabecalhoIbpt + "A1012100;;0;x;1;1;1;1;;;K;24.2.B;IBPT;\r\n");
    const QString vazio = arquivo("vazio.csv", "");
    const QString binario = arquivo("binario.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const QString faltando = amb.pastaDados() + "/nao-existe.csv";
    const QString largo = arquivo("largo.csv", CabecalhoIbpt + "01012100;;0;" + QByteArray(501, 'x')
                                                   + ";1;1;1;1;;;K;24.2.B;IBPT;\r\n");
    // The answers are scripted in the order of the loop below: letra, vazio, binario, faltando and
    // largo. Changing either order breaks the match.
    roteiro.expect(Icon::Critical, u"Atenção", u"O arquivo selecionado não se encontra no padrão correto, verifique.",
                   Button::Ok);
    // An empty file has no second line: not the table's layout either.
    roteiro.expect(Icon::Critical, u"Atenção", u"O arquivo selecionado não se encontra no padrão correto, verifique.",
                   Button::Ok);
    roteiro.expect(Icon::Critical, u"Atenção", u"O arquivo selecionado não se encontra no padrão correto, verifique.",
                   Button::Ok);
    roteiro.expect(Icon::Critical, "KORVANTO", QString::fromUtf16(u"Arquivo: ") + faltando + QString::fromUtf16(u" não existente, verifique !"), Button::Ok);
    roteiro.expect(Icon::Critical, u"Atenção",
                   u"Linha 2 do arquivo: MIMP_DESCRICAO aceita no máximo 500 caracteres, verifique.", Button::Ok);
    QPushButton botao("Importar Margem Imposto (IBPT)");
    for (const QString& a : {letra, vazio, binario, faltando, largo})
        EXPECT_FALSE(cargas.ImportaIbpt(a, false, &botao, nullptr)) << a.toStdString();
    // An empty path ends with false and without a message, so no answer is scripted for it.
    EXPECT_FALSE(cargas.ImportaIbpt(QString(), false, &botao, nullptr));
    roteiro.verifyDone();
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(MIMP_NCM, '/', MIMP_VERSAO) FROM MARGEM_IMPOSTO"), "99999999/23.1.A");
    // The button must come out of the failures enabled and with its own caption, or the user could
    // not try again.
    EXPECT_TRUE(botao.isEnabled());
    EXPECT_EQ(botao.text(), "Importar Margem Imposto (IBPT)");
}

TEST_F(Referencias, IbptNaPartidaComJanelaDeEspera)
{
    // The four fills are marked as done, so the IBPT update is what is left to observe in this
    // start.
    linhaConfigura();
    configura("CONF_IMPR_IMPOSTO_CUPOM", "S");
    // Start-up is given no path: it looks for this file name in the program's own folder.
    const QString caminho = platform::pastaPrograma() + "/TabelaIBPT.csv";
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CabecalhoIbpt + "01012100;;0;Reprodutores;4.20;6.10;17.00;0.00;01/07/2024;31/12/2024;K;24.2.B;IBPT;\r\n");
    // Closed by hand because f stays in scope until the end of the test, and the content must be
    // on disk before the start reads it.
    f.close();
    // An empty file is enough here, as the launch request is recorded by lancador and its contents
    // do not matter.
    QFile espera(core::programaEspera());
    ASSERT_TRUE(espera.open(QIODevice::WriteOnly));
    espera.close();
    testsupport::LancadorGravado lancador;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "KORVANTO", u"Tabela IBPT foi atualizada !\r\n2 Registros Importados", Button::Ok);
    inicia();
    roteiro.verifyDone();
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].programa, core::programaEspera());
    EXPECT_TRUE(QFile::exists(core::caminhoLocal(core::arquivoFechaEspera())));   // told to close
    EXPECT_EQ(valor("SELECT MIMP_VERSAO FROM MARGEM_IMPOSTO"), "24.2.B");
    // The same version at the next start: nothing shown, nothing started.
    lancador.pedidos.clear();
    inicia();
    // shown() still holds the message from the first start, so a size of 1 means that the second
    // start added none.
    EXPECT_TRUE(roteiro.shown().size() == 1);
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST_F(Referencias, ImportaNcmPeloFormulario)
{
    cx().executa("INSERT INTO NCM (NCM) VALUES ('99999999')");
    // Six lines give three records: the two headings have too few digits, and 0101.21.00 comes
    // twice but is stored once. Unlike the IBPT message, this one counts the codes inserted and
    // not the lines read.
    const QString caminho = arquivo("ncm.txt", "  01 Animais vivos\n"
                                               "  01.01 Cavalos, asininos e muares, vivos\r\n"
                                               "  0101.21.00 -- Reprodutores de raca pura\n"
                                               "  0101.29.00 -- Outros\n"
                                               "  0101.21.00 -- Reprodutores repetido\n"
                                               "  7311.00.00 Recipientes\n");
    testsupport::ScriptedInteraction roteiro;
    shell::FrmConfGerais f;
    auto* botao = f.findChild<QPushButton*>("cmdImpNCM");
    ASSERT_NE(botao, nullptr);
    roteiro.expectFile(caminho);
    roteiro.expect(Icon::Information, "KORVANTO", u"Tabela NCM foi atualizada, 3 registros inseridos !", Button::Ok);
    QTest::mouseClick(botao, Qt::LeftButton);
    roteiro.verifyDone();
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(NCM ORDER BY NCM) FROM NCM"), "01012100,01012900,73110000");
    EXPECT_EQ(botao->text(), "Importar NCM (MDIC)");

    // Empty, binary or missing: a message and the table as it was.
    shell::CargasReferencia& cargas = shell::cargasReferencia();
    const QString vazio = arquivo("vazio.txt", "");
    // A valid code follows the zero bytes, yet the file is refused whole; nothing is picked out of
    // binary content.
    const QString binario = arquivo("binario.txt", QByteArray("\0\0\x01\x02  0101.21.00", 16));
    const QString faltando = amb.pastaDados() + "/nao-existe.txt";
    roteiro.expect(Icon::Critical, u"Atenção", "O arquivo " + vazio + QString::fromUtf16(u" está vazio, verifique."),
                   Button::Ok);
    roteiro.expect(Icon::Critical, u"Atenção", u"O arquivo selecionado não se encontra no padrão correto, verifique.",
                   Button::Ok);
    roteiro.expect(Icon::Critical, "KORVANTO", "Arquivo: " + faltando + QString::fromUtf16(u" não existente, verifique !"),
                   Button::Ok);
    for (const QString& a : {vazio, binario, faltando})
        EXPECT_FALSE(cargas.ImportaNcm(a, botao, nullptr));
    roteiro.verifyDone();
    EXPECT_EQ(conta("NCM"), 3);

    // A text file without any code empties the table.
    const QString semCodigo = arquivo("sem.txt", "  01 Animais vivos\n  01.01 Cavalos\n");
    roteiro.expect(Icon::Information, "KORVANTO", u"Tabela NCM foi atualizada, 0 registros inseridos !", Button::Ok);
    // Finding no code still counts as a completed import and returns true, unlike an empty file,
    // which is refused and leaves the table as it was.
    EXPECT_TRUE(cargas.ImportaNcm(semCodigo, botao, nullptr));
    EXPECT_EQ(conta("NCM"), 0);
}

TEST_F(Referencias, VerificaNcmProdutosListaOsAusentes)
{
    cx().executa("INSERT INTO NCM (NCM) VALUES ('01012100'), ('73110000')");
    // Item 2 has a code that the table lacks and item 4 has none at all; both are reported. The
    // reports are joined by CR LF with none after the last.
    core::Registros itens({"ITEMNFE_PRODCOD", "ITEMNFE_NCM"},
                          {{"1", "01012100"}, {"2", "12345678"}, {"3", "73110000"}, {"4", ""}});
    EXPECT_EQ(taxation::VerificaNcmProdutos(itens, "ITEMNFE_NCM", "ITEMNFE_PRODCOD"),
              "PRODUTO: 2 NCM INEXISTENTE: 12345678\r\nPRODUTO: 4 NCM INEXISTENTE: ");
    // The check walks the caller's own record set and leaves it at the end, so a caller that wants
    // to read the items again has to go back to the start first.
    EXPECT_TRUE(itens.eof());
    core::Registros todos({"P", "N"}, {{"1", "01012100"}});
    EXPECT_EQ(taxation::VerificaNcmProdutos(todos, "N", "P"), "");
}

// A connection that the server drops just before the n-th statement that
// writes rows, or that runs something else at that point.
class ConexaoQueCai final : public core::Conexao {
public:
    // each its own session: connections are told apart by their names
    ConexaoQueCai() : core::Conexao(QStringLiteral("QUE_CAI_%1").arg(++s_numero))
    {
        const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
        QString erro;
        EXPECT_TRUE(abre(core::TextoConexao({platform::chaves::DriverOdbcPadrao, s.host,
                                              BancoDeTeste::instancia().nome(), s.usuario, s.senha, s.porta}),
                         &erro))
            << erro.toStdString();
    }
    // Both ways of writing are overridden so that single and batch statements share one count. The
    // check runs before the statement is sent, so what it does happens ahead of that insert.
    qint64 executa(const QString& sql, const QVariantList& valores = {}) override
    {
        antesDaInsercao(sql);
        return core::Conexao::executa(sql, valores);
    }
    qint64 executaLote(const QString& sql, std::span<const QVariantList> linhas) override
    {
        antesDaInsercao(sql);
        return core::Conexao::executaLote(sql, linhas);
    }
    // Counts from 1, and only statements that begin with INSERT INTO. The counter is raised before
    // it is compared, so 0 is never matched.
    int quedaNaInsercao = 2;
    // When set, it runs at the chosen insert in place of the drop, and the connection then carries
    // on with its statement.
    std::function<void()> antes;
private:
    void antesDaInsercao(const QString& sql)
    {
        if (sql.startsWith(QStringLiteral("INSERT INTO")) && ++m_insercoes == quedaNaInsercao) {
            if (antes)
                antes();
            else
                BancoDeTeste::instancia().admin().executa(QStringLiteral("KILL %1").arg(
                    core::Conexao::consulta(QStringLiteral("SELECT CONNECTION_ID()")).texto(0)));
        }
    }
    static inline int s_numero = 0;
    int m_insercoes = 0;
};

TEST_F(Referencias, QuedaNoMeioDeixaAsLinhasAntigas)
{
    // The fixture leaves this table alone, so it is emptied here; the check further down expects
    // "antiga" as its only row.
    cx().executa("DELETE FROM CIDADES");
    cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('9', 'SP', 'antiga')");
    cx().executa("INSERT INTO CFOP (CFOP, DESCRICAO) VALUES ('0001', 'antiga')");
    cx().executa("INSERT INTO MARGEM_IMPOSTO (MIMP_NCM, MIMP_VERSAO) VALUES ('99999999', '23.1.A')");
    // Each table's rows go in one command, after the emptying: the session is
    // dropped as that command starts.
    {
        // The connection is declared before the object that uses it, so at the closing brace it is
        // destroyed after that object. A new one in each block also starts the insert count at
        // zero again.
        ConexaoQueCai queda;
        taxation::CargasTributacao cargas(&queda);
        queda.quedaNaInsercao = 1;
        EXPECT_ANY_THROW(cargas.CriaTabelaCidades());
    }
    {
        ConexaoQueCai queda;
        taxation::CargasTributacao cargas(&queda);
        queda.quedaNaInsercao = 1;
        EXPECT_ANY_THROW(cargas.CarregaTabelaCfop());
    }
    QByteArray ibpt = CabecalhoIbpt;
    // Gives 3000 distinct codes, 10000000 to 10002999, so that the dropped command carries a large
    // load.
    for (int i = 0; i < 3000; ++i)
        ibpt += QByteArray::number(10000000 + i) + ";;0;Item;1.00;2.00;3.00;0.00;01/07/2024;31/12/2024;K;24.2.B;IBPT;\r\n";
    const QString caminho = arquivo("grande.csv", ibpt);
    {
        ConexaoQueCai queda;
        taxation::CargasTributacao cargas(&queda);
        queda.quedaNaInsercao = 1;
        testsupport::ScriptedInteraction roteiro;
        EXPECT_ANY_THROW(cargas.ImportaIbpt(caminho, true, nullptr, nullptr));
    }
    // Read through the general connection, a different session from the one dropped, so it shows
    // what other users of the database would find.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CID_NOM) FROM CIDADES"), "antiga");
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(DESCRICAO) FROM CFOP"), "antiga");
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(MIMP_NCM, '/', MIMP_VERSAO) FROM MARGEM_IMPOSTO"), "99999999/23.1.A");

    // At start-up the flag stays unset, so the next start fills again.
    cx().executa("DELETE FROM CONFIGURA");
    linhaConfigura("N");
    {
        ConexaoQueCai queda;
        queda.quedaNaInsercao = 1;
        taxation::CargasTributacao cargas(&queda);
        // Makes start-up load through the connection that drops, since inicia() takes no loader of
        // its own.
        shell::instalaCargasReferencia(&cargas);
        testsupport::ScriptedInteraction roteiro;
        EXPECT_ANY_THROW(inicia());
        // Must run before this block ends: cargas is a local object, and the shell would otherwise
        // go on pointing to it after its destruction. EXPECT_ANY_THROW does not leave the test
        // when it fails, so this line is still reached.
        shell::instalaCargasReferencia(&taxation::cargasTributacao());
    }
    EXPECT_EQ(valor("SELECT CONF_VERIFICA_CFOP FROM CONFIGURA"), "N");
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(DESCRICAO) FROM CFOP"), "antiga");

    // The next fill completes and takes away what the dropped one left.
    EXPECT_TRUE(taxation::cargasTributacao().CriaTabelaCidades());
    EXPECT_EQ(conta("CIDADES"), 5568);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                    "AND TABLE_NAME LIKE 'cidades\\_%'"),
              "0");
}

TEST_F(Referencias, DuasCargasAoMesmoTempoDeixamUmaTabelaCompleta)
{
    // Keeps the default of 2, so its antes runs just before its second INSERT INTO, when one
    // insert has already gone through.
    ConexaoQueCai primeira;
    ConexaoQueCai segunda;
    segunda.quedaNaInsercao = 0;   // never drops
    taxation::CargasTributacao daSegunda(&segunda);
    // The second workstation runs its whole fill while the first is midway.
    primeira.antes = [&] { EXPECT_TRUE(daSegunda.CriaTabelaCidades()); };
    taxation::CargasTributacao daPrimeira(&primeira);
    EXPECT_TRUE(daPrimeira.CriaTabelaCidades());
    EXPECT_EQ(conta("CIDADES"), 5568);
    // The distinct count equals the total, so the two fills did not leave a city twice.
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT CID_COD) FROM CIDADES"), "5568");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                    "AND TABLE_NAME LIKE 'cidades\\_%'"),
              "0");
}

} // namespace
