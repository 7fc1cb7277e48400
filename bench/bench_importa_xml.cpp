// A supplier's NF-e of 500 items imported into the node table: the file read
// with libxml2, the key search, the storing walk and its rows written through
// InsereVarios, as "Importar Nota" does, against its floor in the same run: the
// same rows as multi-row INSERTs written by hand through the MariaDB C API. At
// most twice the floor.
//
// Then the same note saved from the stock entry window's import tab, its
// items linked by an earlier note of the supplier: "Salvar" pressed, the
// save's question answered, every imported-note table written and the node
// rows dropped. Its floor: the rows that save wrote, read back, written again
// through the C API in one transaction (the same deletes, multi-row INSERTs,
// the node rows dropped). At most twice the floor; the statements one save
// sends to the server (the session's Questions) printed for 50 and for 500
// items, which should be the same.
//
// Last, the saved note chosen in the entry tab's list of imported notes: its
// 500 lines put into the entry grid with their CFOP conversion, CST rule,
// package link and header totals, and the crash copy written; its floor: the
// same reads through the C API (the note's query, and for every item the
// same rule and package look-ups). At most 2.5 times the floor.
//
// Needs a server: bench/com-servidor.sh bench_importa_xml starts a private one.
// Makes its own database with the declared tables and drops it.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"
#include "core/conexao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "stock/xml_import/nosxml.h"

#include "core/inserevarios.h"
#include "core/sessao.h"
#include "platform/sistema.h"
#include "core/configura.h"
#include "platform/interaction.h"
#include "programa/ligacao.h"
#include "stock/frmacertoestoque.h"

#include <QComboBox>
#include "widgets/grade.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using stock::xml_import::DocumentoXml;
using stock::xml_import::NosXmlNFe;
using stock::xml_import::NoXml;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kItens = 500;
const QString kChave = QStringLiteral("NFe35240106929383000163550010000012341000012345");
const QString kTerminal = QStringLiteral("BENCH");
MYSQL* g_capi = nullptr;
QByteArray g_nota;

// An authorised note of 500 items, each with its product, ICMS, PIS and COFINS
// groups, and twelve instalments.
QByteArray notaDe500Itens(int itens = kItens)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
                   "<infNFe Id=\"NFe35240106929383000163550010000012341000012345\" versao=\"4.00\">"
                   "<ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod>"
                   "<serie>1</serie><nNF>1234</nNF><dhEmi>2024-01-15T10:00:00-03:00</dhEmi><tpNF>1</tpNF></ide>"
                   "<emit><CNPJ>06929383000163</CNPJ><xNome>DISTRIBUIDORA EXEMPLO LTDA</xNome>"
                   "<enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                   "<xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>"
                   "</enderEmit>"
                   "<IE>111222333444</IE><CRT>3</CRT></emit>"
                   "<dest><CNPJ>11222333000181</CNPJ><xNome>PADARIA ESTRELA LTDA</xNome>"
                   "<enderDest><xLgr>AVENIDA BRASIL</xLgr><nro>200</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                   "<xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01002000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>"
                   "</enderDest><IE>123456789</IE></dest>";
    for (int i = 1; i <= itens; ++i) {
        const QByteArray n = QByteArray::number(i);
        x += "<det nItem=\"" + n + "\"><prod><cProd>P" + n + "</cProd><cEAN>7891234" + n.rightJustified(6, '0')
            + "</cEAN><xProd>FARINHA DE TRIGO TIPO " + n + " 5KG</xProd><NCM>11010010</NCM><CFOP>5102</CFOP>"
              "<uCom>UN</uCom><qCom>10.0000</qCom><vUnCom>12.5000000000</vUnCom><vProd>125.00</vProd>"
              "<uTrib>UN</uTrib><qTrib>10.0000</qTrib><vUnTrib>12.5000000000</vUnTrib><indTot>1</indTot></prod>"
              "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>125.00</vBC>"
              "<pICMS>18.00</pICMS><vICMS>22.50</vICMS></ICMS00></ICMS>"
              "<PIS><PISAliq><CST>01</CST><vBC>125.00</vBC><pPIS>1.65</pPIS><vPIS>2.06</vPIS></PISAliq></PIS>"
              "<COFINS><COFINSAliq><CST>01</CST><vBC>125.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>9.50</vCOFINS>"
              "</COFINSAliq></COFINS></imposto></det>";
    }
    x += "<total><ICMSTot><vBC>62500.00</vBC><vICMS>11250.00</vICMS><vProd>62500.00</vProd>"
         "<vNF>62500.00</vNF></ICMSTot></total><cobr>";
    for (int d = 1; d <= 12; ++d)
        x += "<dup><nDup>" + QByteArray::number(d).rightJustified(3, '0') + "</nDup><dVenc>2024-"
            + QByteArray::number(d).rightJustified(2, '0') + "-15</dVenc><vDup>5208.33</vDup></dup>";
    x += "</cobr></infNFe></NFe><protNFe versao=\"4.00\"><infProt><chNFe>35240106929383000163550010000012341000012345"
         "</chNFe><nProt>135240000012345</nProt><cStat>100</cStat></infProt></protNFe></nfeProc>";
    return x;
}

// The walk as "Importar Nota" runs it: the key search, then the storing walk.
void caminha(NosXmlNFe& nos)
{
    nos.ImportaNosXmlNFe(QStringLiteral("infNFe"), true, false, true, false);
    if (nos.chave.isEmpty() || !nos.ImportaNosXmlNFe(QString(), false, true, false, false))
        throw core::Erro(QStringLiteral("the note has no key"));
}

void sql(MYSQL* m, const std::string& s)
{
    if (mysql_real_query(m, s.data(), s.size()) != 0)
        throw core::Erro(QString::fromUtf8(mysql_error(m)));
}

void Importacao(benchmark::State& st)
{
    qsizetype linhas = 0;
    for (auto _ : st) {
        DocumentoXml documento;
        if (documento.carregaTexto(g_nota) != DocumentoXml::Carga::Ok)
            throw core::Erro(QStringLiteral("the note did not load"));
        NosXmlNFe nos(documento);
        caminha(nos);
        stock::xml_import::GravaNosXml(cx(), nos.chave, kTerminal, nos.linhas());
        linhas = nos.linhas().size();
        st.PauseTiming();
        stock::xml_import::ApagaNosXml(cx(), nos.chave, kTerminal);
        st.ResumeTiming();
    }
    st.counters["linhas"] = double(linhas);
}

// The same rows, walked once beforehand, as multi-row INSERTs of at most 1,000
// rows, values escaped into the text.
void MultiplasLinhasCApi(benchmark::State& st)
{
    DocumentoXml documento;
    documento.carregaTexto(g_nota);
    NosXmlNFe nos(documento);
    caminha(nos);
    const QList<NoXml>& rows = nos.linhas();
    const std::string chave = nos.chave.toStdString();
    std::string buf;
    const auto texto = [&](const QString& v) {
        const QByteArray b = v.toUtf8();
        buf.resize(size_t(b.size()) * 2 + 1);
        const unsigned long n = mysql_real_escape_string(g_capi, buf.data(), b.constData(), b.size());
        std::string r;
        r.reserve(n + 2);
        r += '\'';
        r.append(buf.data(), n);
        r += '\'';
        return r;
    };
    for (auto _ : st) {
        for (qsizetype inicio = 0; inicio < rows.size(); inicio += 1000) {
            std::string s = "INSERT INTO IMPORTA_NFE_TEMP (INFET_IdNota,INFET_TERMINAL,INFET_NomeNo,INFET_TextoNo,"
                            "INFET_Atributo0nome,INFET_Atributo0texto,INFET_Atributo1nome,INFET_Atributo1texto,"
                            "INFET_Arvore) VALUES ";
            for (qsizetype i = inicio; i < std::min(rows.size(), inicio + 1000); ++i) {
                const NoXml& n = rows[i];
                s += (i == inicio ? "('" : ",('") + chave + "','BENCH'," + texto(n.nome) + "," + texto(n.texto) + ","
                    + texto(n.atributo0nome) + "," + texto(n.atributo0texto) + "," + texto(n.atributo1nome) + ","
                    + texto(n.atributo1texto) + "," + texto(n.arvore) + ")";
            }
            sql(g_capi, s);
        }
        st.PauseTiming();
        sql(g_capi, "DELETE FROM IMPORTA_NFE_TEMP WHERE INFET_TERMINAL = 'BENCH'");
        st.ResumeTiming();
    }
    st.counters["linhas"] = double(rows.size());
}

// ---------------------------------------------------------------- the save

// Answers the window's questions as the operator saving the note would: the
// note's file chosen, "Salvar NF-e" and a re-import's question Yes, the entry
// question No. Anything else gets its default button and is printed.
class Operador : public platform::Interaction {
public:
    QString arquivo;
    platform::Button show(QWidget*, const platform::Message& m) override
    {
        if (m.title == QLatin1String("Salvar NF-e"))
            return platform::Button::Yes;
        if (m.title == QLatin1String("Entrada de nota"))
            return platform::Button::No;
        if (m.text.startsWith(QStringLiteral("Nota fiscal já vinculada ao sistema.")))
            return platform::Button::Yes;
        std::fprintf(stderr, "unexpected message: %s / %s\n", qPrintable(m.title), qPrintable(m.text));
        return m.defaultButton;
    }
    std::optional<QString> input(QWidget*, const platform::InputRequest&) override { return std::nullopt; }
    int runModal(QDialog* d) override
    {
        std::fprintf(stderr, "unexpected window: %s\n", qPrintable(d->objectName()));
        return QDialog::Rejected;
    }
    std::optional<QString> chooseFile(QWidget*, const platform::FileRequest&) override { return arquivo; }
    std::optional<QString> choosePrinter(QWidget*, const QStringList&, const QString&) override
    {
        return std::nullopt;
    }
};

Operador g_operador;
QTemporaryDir* g_pasta = nullptr;
stock::FrmAcertoEstoque* g_janela = nullptr;

void escreveNota(int itens)
{
    QFile f(g_pasta->filePath(QStringLiteral("nota.xml")));
    if (!f.open(QIODevice::WriteOnly) || f.write(notaDe500Itens(itens)) < 0)
        throw core::Erro(QStringLiteral("the note file could not be written"));
    g_operador.arquivo = f.fileName();
}

QPushButton* botao(const char* nome)
{
    auto* b = g_janela->findChild<QPushButton*>(QString::fromLatin1(nome));
    if (!b)
        throw core::Erro(QStringLiteral("no button %1").arg(QString::fromLatin1(nome)));
    return b;
}

// "Importar Nota" with the note's file: its rows in the grid, every item linked.
void importa()
{
    QPushButton* b = botao("BtnImportaXML");
    if (!b->isEnabled())
        throw core::Erro(QStringLiteral("import is not enabled"));
    b->click();
    if (!botao("BTNsalva")->isEnabled() || g_janela->GridImportaItens->Rows() < 2)
        throw core::Erro(QStringLiteral("the note was not imported"));
}

void salva()
{
    botao("BTNsalva")->click();
}

qlonglong questoes()
{
    return cx().consulta(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")).texto(1).toLongLong();
}

qlonglong linhasDe(const QString& sql) { return cx().consulta(sql).texto(0).toLongLong(); }

void GravacaoDaImportacao(benchmark::State& st)
{
    escreveNota(kItens);
    for (auto _ : st) {
        st.PauseTiming();
        importa();
        st.ResumeTiming();
        salva();
    }
    const qlonglong itens = linhasDe(QStringLiteral("SELECT COUNT(*) FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_IDNOTA = '")
                                     + kChave + QStringLiteral("'"));
    const qlonglong nos = linhasDe(QStringLiteral("SELECT COUNT(*) FROM IMPORTA_NFE_TEMP"));
    if (itens != kItens || nos != 0)
        st.SkipWithError("the save did not write the note's items or left its node rows");
    st.counters["itens"] = double(itens);
}

// The rows the save wrote, as INSERT statements of the C API, and the deletes
// it runs before them.
struct Gravado {
    std::vector<std::string> comandos;
};

std::string escapa(MYSQL* m, const char* v, unsigned long n)
{
    std::string buf(size_t(n) * 2 + 1, '\0');
    buf.resize(mysql_real_escape_string(m, buf.data(), v, n));
    return '\'' + buf + '\'';
}

// INSERT (or REPLACE, for the parties' rows kept by their own key) statements
// of the rows a query returns, at most 1,000 rows each.
void comoInsercoes(MYSQL* m, const char* verbo, const char* tabela, const std::string& onde, Gravado& g)
{
    const std::string q = std::string("SELECT * FROM ") + tabela + onde;
    sql(m, q);
    MYSQL_RES* r = mysql_store_result(m);
    const unsigned campos = mysql_num_fields(r);
    std::string colunas;
    for (unsigned c = 0; c < campos; ++c)
        colunas += (c ? "," : "") + std::string(mysql_fetch_field_direct(r, c)->name);
    std::string s;
    int naInsercao = 0;
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        const unsigned long* tam = mysql_fetch_lengths(r);
        s += naInsercao ? ",(" : std::string(verbo) + " INTO " + tabela + " (" + colunas + ") VALUES (";
        for (unsigned c = 0; c < campos; ++c)
            s += (c ? "," : "") + (row[c] ? escapa(m, row[c], tam[c]) : std::string("NULL"));
        s += ')';
        if (++naInsercao == 1000) {
            g.comandos.push_back(s);
            s.clear();
            naInsercao = 0;
        }
    }
    if (naInsercao)
        g.comandos.push_back(s);
    mysql_free_result(r);
}

void PisoGravacaoDaImportacao(benchmark::State& st)
{
    MYSQL* m = g_capi;
    const std::string chave = kChave.toStdString();
    // The node rows the save drops, walked once from the note.
    const QByteArray nota = notaDe500Itens(kItens);
    DocumentoXml documento;
    documento.carregaTexto(nota);
    NosXmlNFe nos(documento);
    caminha(nos);
    Gravado g;
    const std::string daNota = " WHERE INFE_IDNOTA = '" + chave + "'";
    comoInsercoes(m, "INSERT", "IMPORTA_NFE", daNota, g);
    comoInsercoes(m, "REPLACE", "IMPORTA_DEST_NFE", "", g);
    comoInsercoes(m, "REPLACE", "IMPORTA_EMIT_NFE", "", g);
    comoInsercoes(m, "INSERT", "IMPORTA_DUPLICATA_NFE", " WHERE IDUNFE_IDNOTA = '" + chave + "'", g);
    comoInsercoes(m, "INSERT", "IMPORTA_PRODUTOS_NFE", " WHERE INFPROD_IDNOTA = '" + chave + "'", g);
    comoInsercoes(m, "INSERT", "IMPORTA_PACOTE_NFE", " WHERE IMPPCT_IdNota = '" + chave + "'", g);
    comoInsercoes(m, "REPLACE", "IMPORTA_TRANSP_NFE", "", g);
    const std::string terminal = core::NomeComputador().toStdString();
    for (auto _ : st) {
        st.PauseTiming();
        stock::xml_import::GravaNosXml(cx(), kChave, core::NomeComputador(), nos.linhas());
        st.ResumeTiming();
        sql(m, "START TRANSACTION");
        sql(m, "DELETE FROM IMPORTA_DUPLICATA_NFE WHERE IDUNFE_IDNOTA = '" + chave + "'");
        sql(m, "DELETE FROM IMPORTA_NFE WHERE INFE_IDNOTA = '" + chave + "'");
        sql(m, "DELETE FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_IDNOTA = '" + chave + "'");
        sql(m, "DELETE FROM IMPORTA_PACOTE_NFE WHERE IMPPCT_IdNota = '" + chave + "'");
        for (const std::string& c : g.comandos)
            sql(m, c);
        sql(m, "DELETE FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = '" + chave + "' AND INFET_TERMINAL = '" + terminal
                   + "'");
        sql(m, "COMMIT");
    }
    st.counters["comandos"] = double(g.comandos.size());
}

const QString TEXTO_DA_NOTA = QStringLiteral("1234 - 15 - DISTRIBUIDORA EXEMPLO LTDA");

void CargaDaNotaNaEntrada(benchmark::State& st)
{
    g_janela->SSTab1->setCurrentIndex(0);
    for (auto _ : st) {
        st.PauseTiming();
        botao("btnnovo")->click();
        g_janela->cmbNFE->setEditText(TEXTO_DA_NOTA);
        st.ResumeTiming();
        g_janela->CarregaNotaImportada();
    }
    if (g_janela->grid->Rows() - 2 != kItens)
        st.SkipWithError("the note's lines were not loaded");
}

std::vector<std::vector<std::string>> linhasCapi(MYSQL* m, const std::string& q)
{
    sql(m, q);
    MYSQL_RES* r = mysql_store_result(m);
    std::vector<std::vector<std::string>> linhas;
    const unsigned campos = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        std::vector<std::string> l;
        for (unsigned c = 0; c < campos; ++c)
            l.emplace_back(row[c] ? row[c] : "");
        linhas.push_back(std::move(l));
    }
    mysql_free_result(r);
    return linhas;
}

void PisoCargaDaNotaNaEntrada(benchmark::State& st)
{
    MYSQL* m = g_capi;
    std::string colunas;
    for (const char* c : {"INFPROD_ITEM", "INFPROD_CFOP", "INFPROD_PROD_CODIGO", "INFPROD_qCom", "INFPROD_vUnCom",
                          "INFPROD_vProd", "INFPROD_vDesc", "INFPROD_vFrete", "INFPROD_vSeg", "INFPROD_vOutro",
                          "INFPROD_vIPI", "INFPROD_NCM", "INFPROD_ICMSCST", "INFPROD_ICMSpICMS", "INFPROD_ICMSvBC",
                          "INFPROD_ICMSvICMS", "INFPROD_ICMSpRedBC", "INFPROD_ICMSpICMSST", "INFPROD_ICMSvBCST",
                          "INFPROD_ICMSvICMSST", "INFPROD_pPIS", "INFPROD_PISvBC", "INFPROD_vPIS", "INFPROD_pCOFINS",
                          "INFPROD_COFINSvBC", "INFPROD_vCOFINS"})
        colunas += std::string(colunas.empty() ? "" : ", ") + "MAX(I." + c + ")";
    const std::string nota =
        "SELECT MAX(N.INFE_IDNOTA), MAX(N.INFE_idenNF), MAX(N.INFE_idedEmi), MAX(N.INFE_totvProd), MAX(N.INFE_totvNF), "
        + colunas
        + ", MAX(P.PROD_NOME), MAX(P.PROD_UNIDADE), MAX(P.PROD_PRECOVENDA), MAX(F.FORCOD), MAX(F.FORNOM) FROM "
          "IMPORTA_NFE N JOIN IMPORTA_PRODUTOS_NFE I ON I.INFPROD_IDNOTA = N.INFE_IDNOTA JOIN PRODUTOS P ON "
          "P.PROD_CODIGO = I.INFPROD_PROD_CODIGO JOIN FORNECEDORES F ON F.FORCOD = 15 AND N.INFE_emitCNPJ REGEXP "
          "'^[0-9]+$' AND CAST(N.INFE_emitCNPJ AS DECIMAL(20,0)) = CAST(NULLIF(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE("
          "F.FORCNPJ, '.', ''), '-', ''), '/', ''), '_', ''), ' ', ''), '') AS DECIMAL(20,0)) WHERE N.INFE_idenNF = 1234 "
          "GROUP BY I.INFPROD_ITEM ORDER BY CAST(I.INFPROD_ITEM AS UNSIGNED) DESC";
    for (auto _ : st) {
        size_t n = 0;
        for (const std::vector<std::string>& l : linhasCapi(m, nota)) {
            const std::string& cfop = l[6];
            const std::string cst = l[17].empty() ? "" : (l[17].size() < 2 ? "0" + l[17] : l[17]);
            const std::string regras = "SELECT TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA FROM TABELA_CONV_CFOP WHERE "
                                       "TABCONV_CFOPORIG = '" + cfop + "' AND TABCONV_CSTORIG = '";
            if (linhasCapi(m, regras + cst + "' ORDER BY TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPENTRADA, "
                                             "TABCONV_CFOPVENDA").empty() && !cst.empty())
                linhasCapi(m, regras + "' ORDER BY TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPENTRADA, "
                                       "TABCONV_CFOPVENDA");
            if (!cst.empty())
                linhasCapi(m, "SELECT CST, CSTNEW AS CST_SAI, ALIQUOTA FROM REGRAS_CST WHERE CST = '" + cst
                                  + "' GROUP BY CST, CSTNEW, ALIQUOTA ORDER BY ABS(CST) DESC, ABS(CSTNEW) DESC, ALIQUOTA");
            n += linhasCapi(m, "SELECT IMPPCT_QtdPacote, IMPPCT_CodPacote FROM IMPORTA_PACOTE_NFE WHERE IMPPCT_CodProd "
                               "= '" + l[7] + "' AND IMPPCT_ITEM = '" + l[5] + "' AND SUBSTRING(RIGHT(IMPPCT_IdNota, "
                               "19), 1, 9) = '000001234' LIMIT 1").size() + 1;
        }
        benchmark::DoNotOptimize(n);
    }
}

// The statements one save sends, for a note of this many items.
qlonglong comandosDaGravacao(int itens)
{
    escreveNota(itens);
    importa();
    const qlonglong antes = questoes();
    salva();
    return questoes() - antes - 1;
}

// The firm the note is addressed to, its supplier, 500 products and an
// earlier note of the supplier that links each item to its product.
void preparaGravacao()
{
    programa::LigaPrograma();
    schema::CriaTabelas(cx(), schema::tabelasDeclaradas());
    platform::setNomeComputador(QStringLiteral("BENCH"));
    core::sessao().NRO_OPERADOR = QStringLiteral("1");
    cx().executa(QStringLiteral("INSERT INTO CONFIGURA (CONF_ENTRADA_NOTA_PENDENTE, CONF_TRIBUTACAO_PENDENTE_ENT_NOT) "
                                "VALUES ('N', 'N')"));
    core::reiniciaConfiguracaoGeral();
    cx().executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_PADRAO_NFE) VALUES "
                                "(1, 'PADARIA ESTRELA LTDA', '11.222.333/0001-81', '123456789', 'S')"));
    cx().executa(QStringLiteral("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ, FORSTATUS) VALUES "
                                "(15, 'DISTRIBUIDORA EXEMPLO LTDA', '06.929.383/0001-63', 'A')"));
    QList<QVariantList> produtos, vinculos;
    for (int i = 1; i <= kItens; ++i) {
        const QString codigo = QStringLiteral("P%1").arg(i);
        produtos.append({codigo, QStringLiteral("FARINHA %1").arg(i), QStringLiteral("UN")});
        vinculos.append({codigo, QStringLiteral("NFe35231206929383000163550010000011111000011111"), codigo,
                         QStringLiteral("06929383000163"), QStringLiteral("2023-12-01 10:00:00"), QString::number(i),
                         QStringLiteral("FARINHA DE TRIGO TIPO %1 5KG").arg(i)});
    }
    core::InsereVarios(cx(), QStringLiteral("PRODUTOS"), {"PROD_CODIGO", "PROD_NOME", "PROD_UNIDADE"}, produtos);
    core::InsereVarios(cx(), QStringLiteral("IMPORTA_PRODUTOS_NFE"),
                       {"INFPROD_PROD_CODIGO", "INFPROD_IDNOTA", "INFPROD_cPROD", "INFPROD_FORCNPJ", "INFPROD_ATUAL",
                        "INFPROD_ITEM", "INFPROD_xProd"},
                       vinculos);
    g_pasta = new QTemporaryDir;
    platform::install(&g_operador);
    g_janela = new stock::FrmAcertoEstoque;
    g_janela->abreSemPortao();
    g_janela->show();
    g_janela->SSTab1->setCurrentIndex(2);
    QCoreApplication::processEvents();
}

BENCHMARK(MultiplasLinhasCApi)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Importacao)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(GravacaoDaImportacao)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PisoGravacaoDaImportacao)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(CargaDaNotaNaEntrada)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PisoCargaDaNotaNaEntrada)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::ColetaTempos coleta;
    const int rc = bench::executaComBanco("bench_importa_xml", [&] {
        preparaGravacao();
        g_capi = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
        g_nota = notaDe500Itens();
        // The statement count first: the timed saves below leave the tables
        // as one save of the 500 items does.
        const qlonglong de50 = comandosDaGravacao(50);
        const qlonglong de500 = comandosDaGravacao(kItens);
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"Importacao", "MultiplasLinhasCApi", 2.0},
                                          {"GravacaoDaImportacao", "PisoGravacaoDaImportacao", 2.0},
                                          {"CargaDaNotaNaEntrada", "PisoCargaDaNotaNaEntrada", 2.5}});
        std::printf("\nstatements of one save: %lld with 50 items, %lld with %d items (%s)\n", de50, de500, kItens,
                    de50 == de500 ? "the same" : "GROWING");
        delete g_janela;
        g_janela = nullptr;
        platform::install(nullptr);
        delete g_pasta;
    }, /*roda=*/false);
    if (g_capi)
        mysql_close(g_capi);
    return rc;
}
