/*
 * Prepares a database, registry values and a set of callbacks for transmission tests, then presses
 * the form's buttons and reads back what happened. Free functions build the notes and items a test
 * inserts, while the fixture's constructor writes the rows they refer to and installs the
 * callbacks. Those callbacks append what they receive to the fixture's lists and consult its flags
 * and maps at the moment they run, so a test must set these before pressing a button. The
 * destructor takes the callbacks out again, because they hold a pointer to the fixture.
 */
#pragma once

// The older NF-e window's transmission tab on the test server: a firm and a
// customer that pass the generation's checks, notes with items, the registry
// of the older path, and an NF-e control whose generation and DANFE print are
// recorded (the generation writes a small NFe file, or what a test asks).
#include "nfe_legacy/entry/cenarionotafisc.h"
#include "nfe_legacy/transmission/cenariogeracaonotafisc.h"

#include "nfe_legacy/transmission/ajustaxmlnotafisc.h"
#include "nfe_legacy/transmission/geracaonotafisc.h"
#include "nfe_legacy/transmission/ocxnfe.h"
#include "nfe_legacy/transmission/transmissaonotafisc.h"

#include "nfe/transmission/secoesnfe.h"

#include "core/inserevarios.h"
#include "platform/caminhos.h"
#include "widgets/grade.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>

#include <memory>

namespace cenariotransmissaonotafisc {

using namespace cenarionotafisc;
using cenariogeracaonotafisc::Colunas;
using cenariogeracaonotafisc::com;
using cenariogeracaonotafisc::insere;
using nfe_legacy::transmission::DadosNFeControle;
using nfe_legacy::transmission::OCXNFe;

// Goes into the registry as PathPrincipal and is also the base of arquivoNfe, so both sides stay
// in step. It keeps the Windows form; platform::caminho converts paths before a file is opened.
inline const QString RAIZ_NFE = "C:\\NFE-APP";

// What the control was given for one note.
struct Gerada {
    // The record is filled by position in the gerarNFe callback, so the order of the fields here
    // must match the list there. Most are strings, and swapping two of them would still compile.
    // This path is already converted by platform::caminho.
    QString arquivo;
    QString chave;
    QString uf, ufCodigo, ambiente, cnpj, tipoDanfe;
    qint16 indiceUltimoItem = 0;
    // Its VETOR_IDE[6] holds the note's number as text, which geradaDe searches by.
    DadosNFeControle dados;
};
// One DANFE print.
struct Impressa {
    // Also filled by position, in imprimirDanfe. The xml path is converted by platform::caminho,
    // the pdf path is kept as it was given.
    QString xml, pdf;
    int modo = 0;
    // The XML's bytes as read during the print, so a later change to the file does not alter the
    // record.
    QByteArray documento;
    QString logo;   // DanfeLogo while it printed
};

// Only builds the columns; the caller inserts them. The customer 10 and the issuer 1 are the rows
// the fixture's constructor writes, and the total of 6 equals two items of itensDe at 3,00 each.
inline Colunas notaGerada(int numero, const Colunas& trocas = {})
{
    return com({{"NFE_EMITENTE", "1"},
                {"NFE_SERIE", 1},
                {"NFE_NUMERO", numero},
                {"NFE_STATUS", "N"},
                {"NFE_SITUACAO", ""},
                {"NFE_DESTINATARIO", "10"},
                {"NFE_DESTTIPO", "C"},
                {"NFE_CODNUMERICO", "042"},
                {"NFE_NATUOPER", "VENDA DE MERCADORIA"},
                {"NFE_FORMAPAG", "0-À Vista"},
                {"NFE_DTEMISS", "2026-03-01 10:00:00"},
                {"NFE_TIPODOC", "1-Saida"},
                {"NFE_MUNICIPIO", "3550308"},
                {"NFE_FORMAEMISS", "1 - Normal"},
                {"NFE_FINALIDADEEMISS", "1-NF-e Normal"},
                {"NFE_TOTALNOTA", 6},
                {"NFE_MODFRETE", "9 - Sem Frete"}},
               trocas);
}

// The series, fixed at 001, followed by the number padded to nine digits: 42 gives 001000000042.
inline QString codigoDe(int numero) { return QString("001%1").arg(numero, 9, 10, QChar('0')); }

// A double click on a grid's cell as the operator gives it (testsupport's).
inline void duploCliqueNaGrade(core::Grade* g, int linha, int coluna)
{
    // ASSERT_NE returns from this function only, so after a null grid the test is marked failed
    // but the caller carries on.
    ASSERT_NE(g, nullptr);
    testsupport::duploClique(*g, linha, coluna);
}

// The row of the note of that code in a note list (its code in column 1), or -1.
inline int linhaDaNota(const core::Grade* g, const QString& codigo)
{
    // Row 0 and the last row are left out: with Rows() at 5, rows 1 to 3 are compared.
    for (int l = 1; l < g->Rows() - 1; ++l)
        if (g->TextMatrix(l, 1) == codigo)
            return l;
    return -1;
}
inline int linhaDaNota(const core::Grade* g, int numero) { return linhaDaNota(g, codigoDe(numero)); }
// The same, the test failing when the list has no such row.
inline int linhaDoCodigo(const core::Grade* g, const QString& codigo)
{
    // A missing row is a non-fatal failure and still returns -1, so the caller must not use the
    // result as a row without expecting that.
    const int l = linhaDaNota(g, codigo);
    if (l < 0)
        ADD_FAILURE() << "no row " << codigo.toStdString();
    return l;
}

// n items of the note (each quantity 2 at 1,50), one statement.
inline void itensDe(int numero, int n, const Colunas& trocas = {})
{
    // The amounts agree with each other: 2 x 1,50 gives 3,00, and 18% of 3 gives 0.54. Changing
    // one through trocas does not recompute the others.
    const Colunas base = com({{"ITEMNFE_EMI", "1"},
                              {"ITEMNFE_COD", codigoDe(numero)},
                              {"ITEMNFE_PRODCOD", "P1"},
                              {"ITEMNFE_DESCRICAO", "ARROZ 5KG"},
                              {"ITEMNFE_NCM", "10063021"},
                              {"ITEMNFE_CST", "00"},
                              {"ITEMNFE_MODALIDADE_ICMS", "Valor da Operação"},
                              {"ITEMNFE_BC_ICMS", 3},
                              {"ITEMNFE_ALIQUOTA_ICMS", 18},
                              {"ITEMNFE_VALOR_ICMS", 0.54},
                              {"ITEMNFE_PRODVALUNI", "1,5"},
                              {"ITEMNFE_QTD", "2"},
                              {"ITEMNFE_PRODVALTOT", "3,00"},
                              {"ITEMNFE_CFOP", "5102"},
                              {"ITEMNFE_CFOPFORA", "6102"},
                              {"ITEMNFE_COMPOE", "N"}},
                             trocas);
    // QMap returns keys() and values() in the same key order, which keeps each value under its
    // column. The item number is added last to both lists, so trocas must not contain
    // ITEMNFE_ITEM, or the column would be named twice.
    QStringList colunas = base.keys();
    colunas << "ITEMNFE_ITEM";
    QList<QVariantList> linhas;
    for (int i = 1; i <= n; ++i)
        linhas << (QVariantList(base.values()) << QString::number(i));
    core::InsereVarios(cx(), "ITEM_NFE", colunas, linhas);
}

// The column name is placed in the SQL text because a name cannot be a bound parameter. The series
// is always 1, so a note inserted with another series is not found here.
inline QString coluna(int numero, const char* c, int emitente = 1)
{
    return valor(QString("SELECT %1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_SERIE = 1 AND "
                         "NFE_NUMERO = ?")
                     .arg(c),
                 {emitente, numero});
}
// Situation first, then status, joined by a bar so that one comparison checks both.
inline QString situacao(int numero, int emitente = 1)
{
    return coluna(numero, "NFE_SITUACAO", emitente) + "|" + coluna(numero, "NFE_STATUS", emitente);
}

// A connection of another workstation to the test database.
inline std::unique_ptr<core::Conexao> outraEstacao()
{
    const testsupport::ServidorDeTeste s = testsupport::servidorDeTeste();
    const core::ParametrosConexao p {platform::chaves::DriverOdbcPadrao, s.host,
                                     testsupport::BancoDeTeste::instancia().nome(), s.usuario, s.senha, s.porta};
    // It has its own connection name and belongs to the caller, closing the separation from
    // CONEXAO_GERAL. A failed opening fails the test without stopping it, and the connection is
    // returned all the same.
    auto c = std::make_unique<core::Conexao>(QStringLiteral("OUTRA_ESTACAO"));
    QString erro;
    EXPECT_TRUE(c->abre(core::TextoConexao(p), &erro)) << erro.toStdString();
    return c;
}

// The base fixture is constructed first, and this one adds the data and callbacks of the
// transmission. The flags below start false, so by default neither the control's generation nor
// the sending runs.
struct TransmissaoNotaFisc : NotaFisc {
    QList<Gerada> geradas;
    QList<Impressa> impressas;
    QStringList ajustadas;   // the notes whose XML was post-edited
    // What the generation writes for a note (by its number); a complete NFe when absent.
    QMap<QString, QByteArray> conteudo;
    // A note number found here gets this answer from the generation and no file is written.
    QMap<QString, QString> respostaGeracao;
    // The control's own generation and the program's post-edit instead.
    bool geracaoReal = false;
    // The signing, sending and consultation that follow the generation; off,
    // the notes handed to them are only recorded (by their code).
    bool transmissaoReal = false;
    // Filled only while transmissaoReal is false.
    QStringList transmitidas;

    TransmissaoNotaFisc()
    {
        for (const char* t : {"ITEM_NFE", "CUPOM_NFE", "NCM", "TAB_CEST", "TRANSPORTADORA", "TRANSPORTADORA_VEICULOS",
                              "NOTA_FISCAL_ELETRONICA_RETIRADA", "NOTA_FISCAL_ELETRONICA_ENTREGA",
                              "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS",
                              "NOTA_FISCAL_NF_VINCULADAS", "NOTA_FISCAL_NFP_VINCULADAS"})
            cx().executa(QString("DELETE FROM ") + t);
        // A trigger outlives the test that made it, so it is dropped both here and in the
        // destructor; one left by an interrupted run would otherwise act on this test.
        cx().executa("DROP TRIGGER IF EXISTS falha_situacao_notafisc");
        cenariogeracaonotafisc::insere("EMPRESAS",
                                       com(cenariogeracaonotafisc::firmaValida(), {{"EMP_PADRAO_NFE", "S"}}));
        cenariogeracaonotafisc::insere("CLIENTES", cenariogeracaonotafisc::clienteValido());
        // P1 has the NCM inserted just below and used by itensDe; P2 has none, for tests of a
        // product without it.
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE, PROD_NCM) VALUES "
                     "('P1', 'ARROZ', 'UN', '10063021'), ('P2', 'FEIJAO', 'UN', '')");
        cx().executa("INSERT INTO NCM (NCM) VALUES ('10063021')");
        using namespace nfe_legacy::transmission;
        GravaRegistroNfe(registronfe::PathPrincipal, RAIZ_NFE);
        GravaRegistroNfe(registronfe::Ambiente, "2");
        GravaRegistroNfe(registronfe::VerProc, "KORV 4.0");
        GravaRegistroNfe(registronfe::TipoDanfe, "1");
        GravaRegistroNfe(registronfe::DanfeLogo, "C:\\LOGO.JPG");
        // The C library reads TZ again only when told to, hence the tzset call after the variable
        // is changed.
        qputenv("TZ", "America/Sao_Paulo");
#ifdef Q_OS_WIN
        _tzset();
#else
        tzset();
#endif
        ControleGeracaoNotaFisc c;
        c.gerarNFe = [this](OCXNFe& o, DadosNFeControle& d) {
            // Recorded before any choice is made, so notes whose generation is refused are in
            // geradas too. The data is copied as it stands before GerarNFe is called.
            geradas.append({platform::caminho(o.ArquivoXml), o.ChaveNFe, o.UnidadeFederada, o.UnidadeFederadaCodigo, o.Ambiente, o.CNPJ,
                            o.TipoDanfe, o.IndiceUltimoItem, d});
            const QString numero = d.VETOR_IDE[6];
            if (geracaoReal)
                return o.GerarNFe(d);
            // The order of precedence is geracaoReal, then respostaGeracao, then the file written
            // below from conteudo or the minimal NFe bearing the note's key.
            if (respostaGeracao.contains(numero))
                return respostaGeracao[numero];
            QFile f(platform::caminho(o.ArquivoXml));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << o.ArquivoXml.toStdString();
            f.write(conteudo.value(numero, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"http://www.portalfiscal."
                                           "inf.br/nfe\"><infNFe Id=\""
                                               + o.ChaveNFe.toLatin1() + "\" versao=\"4.00\"/></NFe>\n"));
            return QString();
        };
        c.ajustaXml = [this](const QString& caminho, const QString& codigo, const QString& emitente,
                             const DadosNFeControle& d) {
            ajustadas << codigo;
            if (geracaoReal)
                return nfe_legacy::transmission::AjustaXmlGeradoOCX(caminho, codigo, emitente, d);
            // Without the real post-edit, the only check is that the generation left a file; an
            // empty answer means no error.
            return QFile::exists(platform::caminho(caminho)) ? QString() : QStringLiteral("Erro: sem arquivo");
        };
        c.imprimirDanfe = [this](OCXNFe&, const QString& xml, const QString& pdf, int modo, int, bool& ok) {
            QFile f(platform::caminho(xml));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << xml.toStdString();
            // The logo is read from the registry now, to capture the value in force during the
            // print and not the one after it.
            impressas.append({platform::caminho(xml), pdf, modo, f.readAll(),
                              nfe_legacy::transmission::LeRegistroNfe(nfe_legacy::transmission::registronfe::DanfeLogo)});
            ok = true;
            return QString();
        };
        nfe_legacy::transmission::InstalaControleGeracaoNotaFisc(c);
        nfe_legacy::transmission::InstalaEtapasTransmissaoNotaFisc(
            [this](const nfe_legacy::transmission::NotaEmTransmissaoNotaFisc& t) {
                // The flag is tested for each note handed over, so a test can change it after the
                // fixture is built.
                if (transmissaoReal)
                    nfe_legacy::transmission::TransmiteNotaFisc(t);
                else
                    transmitidas << t.nota->codigo();
            });
    }
    ~TransmissaoNotaFisc() override
    {
        // Both callbacks captured this; left installed, they would be called on a destroyed
        // fixture by a later test.
        nfe_legacy::transmission::InstalaControleGeracaoNotaFisc({});
        nfe_legacy::transmission::InstalaEtapasTransmissaoNotaFisc({});
        cx().executa("DROP TRIGGER IF EXISTS falha_situacao_notafisc");
    }

    // For example, relative a.xml becomes C:\NFE-APP\nfe\a.xml before the conversion, in the same
    // form as Gerada::arquivo.
    static QString arquivoNfe(const QString& relativo) { return platform::caminho(RAIZ_NFE + "\\nfe\\" + relativo); }
    const Gerada* geradaDe(int numero) const
    {
        // Returns the first record when a note was generated more than once. The pointer leads
        // into geradas, so it must not be kept across another generation, whose append may move
        // the elements.
        for (const Gerada& g : geradas)
            if (g.dados.VETOR_IDE[6] == QString::number(numero))
                return &g;
        return nullptr;
    }
    // The run's end as the tab shows it.
    void confereFimDoRun(FrmNotaFisc& form)
    {
        EXPECT_TRUE(form.isEnabled());
        auto* quadro = form.findChild<QGroupBox*>("FRAMEAGUARDE");
        auto* barra = form.findChild<QProgressBar*>("pb1");
        ASSERT_NE(quadro, nullptr);
        ASSERT_NE(barra, nullptr);
        // isVisibleTo asks whether the frame would show if the form did, so the check holds even
        // when the test never shows the form.
        EXPECT_FALSE(quadro->isVisibleTo(&form));
        EXPECT_EQ(barra->value(), 0);
        EXPECT_EQ(barra->maximum(), 100);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SELECAO = 'X' AND NFE_EMITENTE = 1"),
                  "0");
    }
    // The button pressed and its question answered Yes; depois scripts what follows the question.
    void transmiteTodas(ScriptedInteraction& roteiro, FrmNotaFisc& form, const std::function<void()>& depois = {})
    {
        // The question must be scripted before the click, since the click runs the handler at
        // once. Whatever depois adds is expected after it, in that order.
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA TRANSMITIR TODAS AS NOTAS ?", Button::Yes, Button::No);
        if (depois)
            depois();
        form.CMDEXPORT->click();
    }
    void transmiteMarcadas(ScriptedInteraction& roteiro, FrmNotaFisc& form, const std::function<void()>& depois = {})
    {
        // Does not mark any note itself; the test does that before calling.
        roteiro.expect(Icon::Question, "ATENÇÃO", "DESEJA TRANSMITIR AS NOTAS SELECIONADAS ?", Button::Yes, Button::No);
        if (depois)
            depois();
        form.CMDEXPORTASELEC->click();
    }
};

} // namespace cenariotransmissaonotafisc
