// A shop's database made before the searches and the note lists had their
// indexes (the products by name and by their code without masks, the item
// lines by note, the notes by issuer and status, and by emission): the check lists each
// missing declaration, the repair adds the indexes and the computed code, and
// every row stays as it was.
#include "schema/correcao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "schema/ferramenta.h"
#include "schema/integridade.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "core/registros.h"
#include "platform/instalacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace schema;
using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

// The report puts this line ahead of each table's group of missing declarations, not ahead of each
// declaration.
const QString Sep = QString(49, u'=') + "\r\n";

QString perguntaVerifica()
{
    return u"Atenção Sistema irá verificar a Integridade da Base de Dados: "_qs + core::ini().INI_BANCO + "@"
        + core::ini().INI_IP + u"\r\nEsse processo pode demorar algum tempo, confirma essa operação ?"_qs;
}

const QStringList TABELAS {"ITEM_NFE", "NOTA_FISCAL_ELETRONICA", "PRODUTOS"};

// What the older database lacks, as the check names it.
const QStringList NOVAS {
    "ITEM_NFE:ITEMNFE_COD*varchar(100)+PRI+MUL",
    "NOTA_FISCAL_ELETRONICA:NFE_DTEMISS*datetime+MUL",
    "NOTA_FISCAL_ELETRONICA:NFE_EMITENTE*varchar(100)+PRI+MUL(NFE_STATUS,NFE_SERIE,NFE_NUMERO)+MUL(NFE_STATUS,NFE_DTEMISS)",
    "PRODUTOS:PROD_NOME*varchar(100)+MUL",
    "PRODUTOS:PROD_CODIGO_SM*varchar(100)+MUL",
};

// The program's declarations of the three tables.
QStringList declaradas()
{
    // A declaration starts with its table, so the part before the first colon selects it:
    // "PRODUTOS:PROD_NOME*varchar(100)+MUL" gives "PRODUTOS". The program's order is kept, and the
    // report expected in the test follows it.
    QStringList l;
    for (const QString& d : declaracoesDoPrograma().todas())
        if (TABELAS.contains(d.section(u':', 0, 0)))
            l << d;
    return l;
}

// Runs the check and the repair on the test database, then reads indexes and rows back from the
// server itself, so the comparisons rest on what is stored and not on what the code reports.
struct ReparoIndicesTest : testing::Test {
    testsupport::AmbienteTemporario ambiente;
    testsupport::LancadorGravado lancador;
    core::Conexao& admin = BancoDeTeste::instancia().admin();

    void SetUp() override
    {
        core::UNIDADE_CONEXAO() = "C:";
        BancoDeTeste::instancia().conectaGeral();
        platform::Instalacao::setValor(chaves::UsuarioAdmin, testsupport::servidorDeTeste().usuario);
    }
    QString erroTab() const { return QString::fromLatin1(ambiente.le("C:\\ERRO_TAB.TXT")); }
    // Runs one check with its three dialogs scripted in order: Yes to the check itself, No to the
    // search for unused fields, then the closing notice. The text in final is what tells a
    // database with gaps from a complete one.
    void verifica(const char* final, const QStringList& declaracoes)
    {
        Painel painel;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Question, "KORVANTO", perguntaVerifica(), Button::Yes, Button::Yes);
        roteiro.expect(Icon::Question, "KORVANTO", "DESEJA VERIFICAR OS CAMPOS SEM USO ?, ESSE PROCESSO PODE DEMORAR",
                       Button::No, Button::Yes);
        roteiro.expect(Icon::Information, "KORVANTO", final, Button::Ok);
        VerificaIntegridade(painel, {}, declaracoes);
    }
    // Each index of the table as its columns in order, joined by ",".
    QStringList indices(const QString& tabela)
    {
        // STATISTICS has one row per column of an index, so rows of the same name are gathered
        // under one key. SEQ_IN_INDEX keeps the columns in index order, which decides what an
        // index can serve, while the map sorts the index names. The three rows of the ITEM_NFE key
        // become "PRIMARY=ITEMNFE_EMI,ITEMNFE_ITEM,ITEMNFE_COD".
        QMap<QString, QStringList> m;
        for (core::Registros r = admin.consulta("SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS "
                                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                                                "ORDER BY INDEX_NAME, SEQ_IN_INDEX",
                                                {tabela});
             !r.eof(); r.proximo())
            m[r.texto(0).toUpper()] << r.texto(1).toUpper();
        QStringList l;
        for (auto i = m.cbegin(); i != m.cend(); ++i)
            l << i.key() + "=" + i.value().join(',');
        return l;
    }
    // Every row of a table, each field named, whatever the columns' order.
    QStringList linhas(const QString& tabela, const QStringList& fora = {})
    {
        QStringList l;
        core::Registros r = admin.consulta("SELECT * FROM " + tabela);
        for (; !r.eof(); r.proximo()) {
            // Fields are written as NAME=value and sorted, so a column added in another position
            // does not change the line. The columns in fora are left out, for those that did not
            // exist when the earlier picture was taken.
            QStringList campos;
            for (int c = 0; c < r.colunas(); ++c)
                if (!fora.contains(r.nomesColunas()[c].toUpper()))
                    campos << r.nomesColunas()[c].toUpper() + "=" + r.texto(c);
            campos.sort();
            l << campos.join(u'|');
        }
        // A SELECT without ORDER BY promises no order, and a new index may change the one the
        // server happens to use; sorting makes the two pictures comparable.
        l.sort();
        return l;
    }
};

} // namespace

TEST_F(ReparoIndicesTest, BaseAntigaGanhaOsIndicesDasBuscasEDasListasComAsLinhasGuardadas)
{
    const QStringList todas = declaradas();
    QStringList antigas;
    for (const QString& d : todas)
        if (!NOVAS.contains(d))
            antigas << d;
    // Lines are taken out by exact text. An entry of NOVAS that no longer matched its declaration
    // would remove nothing, the old database would be born with that index, and the sizes would
    // disagree here.
    ASSERT_EQ(antigas.size() + NOVAS.size(), todas.size()) << "every missing line is a declaration";
    // Tables from an earlier run are dropped so that they are created again from the reduced
    // declarations, without the new indexes and without PROD_CODIGO_SM.
    for (const QString& t : TABELAS)
        admin.executa("DROP TABLE IF EXISTS `" + t + "`");
    CriaTabelas(admin, tabelasDasLinhas(antigas));
    // Confirms the starting point before anything is repaired: the indexes to be added are really
    // absent, and the keys that must survive are present.
    EXPECT_EQ(indices("PRODUTOS"), QStringList({"PRIMARY=PROD_CODIGO", "PROD_CODIGO_NUM=PROD_CODIGO_NUM"}));
    EXPECT_EQ(indices("ITEM_NFE"),
              QStringList({"ITEMNFE_ZERA_TRIB=ITEMNFE_ZERA_TRIB", "PRIMARY=ITEMNFE_EMI,ITEMNFE_ITEM,ITEMNFE_COD"}));

    // Codes with the masks a search drops, names, two notes' items, notes of
    // both states with a zero date among them.
    admin.executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA) VALUES ('12', 'PARAFUSO', 1.5), "
                  "('7.891-000(1)', 'ARRUELA', 2), ('A-1', 'porca sextavada', 0.125), ('', '', 0)");
    // The key is issuer, item and code together: the first and third rows differ by issuer, the
    // first and fourth by code, so the four rows can stand side by side.
    admin.executa("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_COD, ITEMNFE_PRODCOD, ITEMNFE_QTD) VALUES "
                  "('1', '1', '001000000042', '12', '3'), ('1', '2', '001000000042', 'A-1', '1,5'), "
                  "('2', '1', '001000000042', '12', '1'), ('1', '1', '001000000043', '7.891-000(1)', '2')");
    // A server whose SQL mode forbids zero dates can refuse to alter a table that holds one, so
    // the second note also tests that the repair can work on such a table.
    admin.executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_STATUS, NFE_SITUACAO, "
                  "NFE_DTEMISS, NFE_TOTALNOTA) VALUES (1, 42, '1', 'S', 'AUTORIZADO', '2026-03-01 10:00:00', 10.5), "
                  "(1, 43, '1', 'N', 'SALVO', '0000-00-00 00:00:00', 0), (2, 1, '2', 'S', 'CANCELADO', "
                  "'2025-12-31 23:59:59', 7)");
    // Taken after the inserts and before the check and the repair, so a change made by either
    // would show in the later comparison.
    QMap<QString, QStringList> antes;
    for (const QString& t : TABELAS)
        antes[t] = linhas(t);

    verifica("Verifique o Arquivo texto gerado !", todas);
    // Five missing declarations in three groups: the two lines of NOTA_FISCAL_ELETRONICA share one
    // separator, as do the two of PRODUTOS.
    EXPECT_EQ(erroTab(), Sep + "ITEM_NFE:ITEMNFE_COD*varchar(100)+PRI+MUL\r\n" + Sep
                             + "NOTA_FISCAL_ELETRONICA:NFE_DTEMISS*datetime+MUL\r\n"
                               "NOTA_FISCAL_ELETRONICA:NFE_EMITENTE*varchar(100)+PRI+MUL(NFE_STATUS,NFE_SERIE,NFE_NUMERO)+MUL(NFE_STATUS,"
                               "NFE_DTEMISS)\r\n"
                             + Sep
                             + "PRODUTOS:PROD_NOME*varchar(100)+MUL\r\n"
                               "PRODUTOS:PROD_CODIGO_SM*varchar(100)+MUL\r\n");

    {
        // The inner scope ends this script before the last check builds its own.
        Painel painel;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "KORVANTO", "Campos Criados com sucesso !", Button::Ok);
        CriaTabelasCampos(painel, todas);
    }
    // One index of its own per declared column, named after it; the keys as
    // they were.
    EXPECT_EQ(indices("PRODUTOS"), QStringList({"PRIMARY=PROD_CODIGO", "PROD_CODIGO_NUM=PROD_CODIGO_NUM",
                                                "PROD_CODIGO_SM=PROD_CODIGO_SM", "PROD_NOME=PROD_NOME"}));
    // ITEMNFE_COD is already in the primary key, but as its last column, where the key cannot
    // serve a search by code alone; hence an index of its own.
    EXPECT_EQ(indices("ITEM_NFE"), QStringList({"ITEMNFE_COD=ITEMNFE_COD", "ITEMNFE_ZERA_TRIB=ITEMNFE_ZERA_TRIB",
                                                "PRIMARY=ITEMNFE_EMI,ITEMNFE_ITEM,ITEMNFE_COD"}));
    // One declaration with two MUL lists gives two indexes, each led by the declared column:
    // MUL(NFE_STATUS,NFE_DTEMISS) on NFE_EMITENTE becomes NFE_EMITENTE,NFE_STATUS,NFE_DTEMISS. The
    // second takes the suffix _2, since two indexes of a table cannot share a name.
    EXPECT_EQ(indices("NOTA_FISCAL_ELETRONICA"),
              QStringList({"NFE_DTEMISS=NFE_DTEMISS", "NFE_EMITENTE=NFE_EMITENTE,NFE_STATUS,NFE_SERIE,NFE_NUMERO",
                           "NFE_EMITENTE_2=NFE_EMITENTE,NFE_STATUS,NFE_DTEMISS", "NFE_UF=NFE_UF",
                           "NFE_ZERA_TRIBUTOS=NFE_ZERA_TRIBUTOS", "PRIMARY=NFE_SERIE,NFE_NUMERO,NFE_EMITENTE"}));
    for (const QString& t : TABELAS) {
        SCOPED_TRACE(t.toStdString());
        // PROD_CODIGO_SM did not exist when the first picture was taken, so it is left out; the
        // other columns must match value for value.
        EXPECT_EQ(linhas(t, {"PROD_CODIGO_SM"}), antes[t]);
    }
    // The server computes the code without its masks for every stored row.
    QStringList semMascara;
    for (core::Registros r = admin.consulta("SELECT PROD_CODIGO_SM FROM PRODUTOS ORDER BY PROD_CODIGO_SM"); !r.eof();
         r.proximo())
        semMascara << r.texto(0);
    // Dots, hyphens and parentheses go while letters and digits stay: '7.891-000(1)' becomes
    // 78910001 and 'A-1' becomes A1. The order is that of text, not of numbers.
    EXPECT_EQ(semMascara, QStringList({"", "12", "78910001", "A1"}));
    // The same declarations now pass, so the check recognises what the repair created, the
    // computed column and both indexes on NFE_EMITENTE included.
    verifica("Nenhum erro encontrado nessa Base de Dados !", todas);
}
