// A database made before the crash-copy tables had an index on their terminal
// column and a key of their own, and before the notes kept their pending send:
// the check lists what is missing, the repair adds it and every row stays as
// it was.
#include "schema/chaves.h"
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

#include <gtest/gtest.h>

using namespace schema;
using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

// 49 equals signs and a CR LF, the separator line expected in ERRO_TAB.TXT; the test takes these
// lines out of its count.
const QString Sep = QString(49, u'=') + "\r\n";

// Built at each call because the text quotes the database and address that core::ini() holds at
// that moment; a constant would be set before the fixture has connected.
QString perguntaVerifica()
{
    return u"Atenção Sistema irá verificar a Integridade da Base de Dados: "_qs + core::ini().INI_BANCO + "@"
        + core::ini().INI_IP + u"\r\nEsse processo pode demorar algum tempo, confirma essa operação ?"_qs;
}

const QStringList TABELAS {"NOTA_FISCAL_ELETRONICA", "QUEDA_NFE",           "QUEDA_NFE_CUPONS",
                           "QUEDA_NFE_DUPLICATAS",   "QUEDA_NFE_ENDERECOS", "QUEDA_NFE_PRODUTOS",
                           "QUEDA_NFE_REFERENCIAS",  "QUEDA_NFE_VEICULO"};

// The declarations the program has for these tables, and what the older
// database was made of: no index on a terminal column, no key on the crash
// copy's tables, no pending send.
QStringList declaradas()
{
    QStringList l;
    // A declaration reads TABLE:COLUMN*type+options, so the part before the first colon is the
    // table.
    for (const QString& d : declaracoesDoPrograma().todas())
        if (TABELAS.contains(d.section(u':', 0, 0)))
            l << d;
    return l;
}
// Picks out what the older database lacks: the indexed terminal columns, NFE_ENVIO_ACBR and the
// CHAVE_LINHA keys. A terminal column counts only if its line ends in +MUL. The asterisk closes
// the column name, so a longer name with the same beginning doesn't match.
bool novaDeclaracao(const QString& d)
{
    return (d.contains(QLatin1String("_TERMINAL*")) && d.endsWith(QLatin1String("+MUL")))
        || d.startsWith(QLatin1String("NOTA_FISCAL_ELETRONICA:NFE_ENVIO_ACBR*"))
        || d.contains(QLatin1String(":CHAVE_LINHA*"));
}

struct EsquemaQuedaTest : testing::Test {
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
    // Runs the check against the given declarations with the dialogs scripted in the order they
    // must appear. Only the last text varies, and it tells the outcome: differences written to the
    // text file, or no error found.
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
    // The first column of each index of the table.
    QStringList indicesPelaPrimeiraColuna(const QString& tabela)
    {
        QStringList l;
        // SEQ_IN_INDEX = 1 keeps just the leading column, the one a search by that column alone
        // can use; a column further inside a composite index isn't listed.
        for (core::Registros r = admin.consulta("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE "
                                                "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND SEQ_IN_INDEX = 1",
                                                {tabela});
             !r.eof(); r.proximo())
            l << r.texto(0).toUpper();
        return l;
    }
    // Every row of a table, as text, in a fixed order.
    QStringList linhas(const QString& tabela)
    {
        QStringList l;
        // SELECT * leaves out invisible columns, so the CHAVE_LINHA added by the repair doesn't
        // disturb a comparison of before and after. Without an ORDER BY the server may give the
        // rows in any order, hence the sort at the end.
        core::Registros r = admin.consulta("SELECT * FROM " + tabela);
        for (; !r.eof(); r.proximo()) {
            QStringList campos;
            for (int c = 0; c < r.colunas(); ++c)
                campos << r.nomesColunas()[c] + "=" + r.texto(c);
            l << campos.join(u'|');
        }
        l.sort();
        return l;
    }
};

} // namespace

TEST_F(EsquemaQuedaTest, BaseAntigaGanhaOsIndicesDoTerminalEOEnvioPendenteComAsLinhasGuardadas)
{
    const QStringList novas = declaradas();
    QStringList antigas, faltam;
    // The condition picks the list that takes the line, so each declaration goes to exactly one of
    // the two.
    for (const QString& d : novas)
        (novaDeclaracao(d) ? faltam : antigas) << d;
    // Fifteen fits an index and a key for each of the seven QUEDA tables plus the pending send of
    // the notes. A declaration added to these tables that novaDeclaracao matches changes this
    // number.
    ASSERT_EQ(faltam.size(), 15) << faltam.join("\n").toStdString();
    // The tables are dropped so that they can be made again from the older declarations alone; a
    // table left in its present shape would have nothing to repair.
    for (const QString& t : TABELAS)
        admin.executa("DROP TABLE IF EXISTS `" + t + "`");
    CriaTabelas(admin, tabelasDasLinhas(antigas));
    // Makes sure the starting point really is the older one; otherwise the checks after the repair
    // would hold without it having done anything.
    ASSERT_FALSE(indicesPelaPrimeiraColuna("QUEDA_NFE").contains("QNFE_TERMINAL"));
    ASSERT_FALSE(indicesPelaPrimeiraColuna("QUEDA_NFE_PRODUTOS").contains("CHAVE_LINHA"));

    // Two terminals' copies and a note, in the older tables.
    admin.executa("INSERT INTO QUEDA_NFE (QNFE_TERMINAL, QNFE_SERIE, QNFE_NUMERO, QNFE_NATUREZA_OPERACAO) VALUES "
                  "('caixa-01', '001', '000000042', 'VENDA'), ('caixa-02', '001', '000000043', 'DEVOLUÇÃO')");
    // Items 1, 2 and 1 on purpose: two of the rows share an item number, and the check of the
    // generated keys further down relies on it.
    admin.executa("INSERT INTO QUEDA_NFE_PRODUTOS (QNFEPROD_TERMINAL, QNFEPROD_ITEM, QNFEPROD_QTD) VALUES "
                  "('caixa-01', '1', 2.125), ('caixa-01', '2', 1), ('caixa-02', '1', 3)");
    admin.executa("INSERT INTO QUEDA_NFE_CUPONS (QNFECUP_TERMINAL) VALUES ('caixa-02')");
    admin.executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_SERIE, NFE_NUMERO, NFE_EMITENTE, NFE_STATUS, NFE_SITUACAO) "
                  "VALUES (1, 42, '1', 'N', 'SALVO')");
    // The rows are noted as text before check and repair, to be compared table by table at the
    // end.
    QMap<QString, QStringList> antes;
    for (const QString& t : TABELAS)
        antes[t] = linhas(t);

    // The check gets the full declarations while the database was made from the older ones, so the
    // difference is exactly faltam.
    verifica("Verifique o Arquivo texto gerado !", novas);
    const QString lista = erroTab();
    for (const QString& d : faltam)
        EXPECT_TRUE(lista.contains(d + "\r\n")) << d.toStdString();
    // Every separator ends in CR LF too, so they are taken off the line count: 17 lines with 2
    // separators leave 15. This catches lines reported beyond the expected ones, which the loop
    // above can't see.
    EXPECT_EQ(lista.count("\r\n") - lista.count(Sep), faltam.size()) << lista.toStdString();

    {
        // The inner block ends this script of dialogs before verifica sets up its own below.
        Painel painel;
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "KORVANTO", "Campos Criados com sucesso !", Button::Ok);
        CriaTabelasCampos(painel, novas);
    }
    for (const QString& d : faltam) {
        const QString tabela = d.section(u':', 0, 0);
        // For "QUEDA_NFE:QNFE_TERMINAL*..." this takes what follows the first colon and cuts it at
        // the asterisk, giving QNFE_TERMINAL.
        const QString coluna = d.section(u':', 1).section(u'*', 0, 0);
        if (coluna.endsWith(QLatin1String("_TERMINAL"))) {
            EXPECT_TRUE(indicesPelaPrimeiraColuna(tabela).contains(coluna)) << d.toStdString();
        }
        if (coluna == u"CHAVE_LINHA") {
            // the table's primary key, numbered by the server, out of SELECT *
            EXPECT_EQ(admin.consulta("SELECT COLUMN_KEY, EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                     "DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = 'CHAVE_LINHA'",
                                     {tabela})
                          .linhas(),
                      (QList<QVariantList>{{"PRI", "auto_increment, INVISIBLE"}}))
                << d.toStdString();
        }
    }
    QStringList chaves;
    // An invisible column is returned when it is named, so CHAVE_LINHA can be read here.
    for (core::Registros r = admin.consulta("SELECT CHAVE_LINHA, QNFEPROD_ITEM FROM QUEDA_NFE_PRODUTOS ORDER BY 1");
         !r.eof(); r.proximo())
        chaves << r.texto(0) + ":" + r.texto(1);
    EXPECT_EQ(chaves.size(), 3);
    // Two of the rows hold item 1, so three different texts are possible only if the rows that
    // were there before the key got numbers of their own.
    EXPECT_EQ(QSet<QString>(chaves.begin(), chaves.end()).size(), 3) << chaves.join(' ').toStdString();
    EXPECT_EQ(admin.consulta("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = 'NOTA_FISCAL_ELETRONICA' AND COLUMN_NAME = 'NFE_ENVIO_ACBR'")
                  .texto(0),
              "varchar(100)");
    // The loop shows that adding columns, keys and indexes changed no value in the older rows. For
    // the notes only the name of the new column is cut from the text: if it held any value, that
    // would stay behind and the comparison would fail.
    for (const QString& t : TABELAS) {
        SCOPED_TRACE(t.toStdString());
        QStringList depois = linhas(t);
        if (t == "NOTA_FISCAL_ELETRONICA")
            depois.replaceInStrings("|NFE_ENVIO_ACBR=", "");   // the new column, empty
        EXPECT_EQ(depois, antes[t]);
    }
    // Checked again with the same declarations, the repaired database must now show no difference
    // at all.
    verifica("Nenhum erro encontrado nessa Base de Dados !", novas);
}
