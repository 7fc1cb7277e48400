// A supplier's NF-e of 500 items imported into the node table: the file read
// with libxml2, the key search, the storing walk and its rows written through
// InsereVarios, as "Importar Nota" does, against its floor in the same run: the
// same rows as multi-row INSERTs written by hand through the MariaDB C API. At
// most twice the floor.
//
// Needs a server: bench/com-servidor.sh bench_importa_xml starts a private one.
// Makes the node table in the server's database for the run and drops it.
#include "bancodebench.h"
#include "capi.h"
#include "proporcoes.h"
#include "core/conexao.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "stock/xml_import/nosxml.h"

#include <QCoreApplication>

#include <mysql.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using stock::xml_import::DocumentoXml;
using stock::xml_import::NosXmlNFe;
using stock::xml_import::NoXml;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }
constexpr int kItens = 500;
const QString kTerminal = QStringLiteral("BENCH");
MYSQL* g_capi = nullptr;
QByteArray g_nota;

// An authorised note of 500 items, each with its product, ICMS, PIS and COFINS
// groups, and twelve instalments.
QByteArray notaDe500Itens()
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
                   "<infNFe Id=\"NFe35240106929383000163550010000012341000012345\" versao=\"4.00\">"
                   "<ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod>"
                   "<serie>1</serie><nNF>1234</nNF><dhEmi>2024-01-15T10:00:00-03:00</dhEmi><tpNF>1</tpNF></ide>"
                   "<emit><CNPJ>06929383000163</CNPJ><xNome>DISTRIBUIDORA EXEMPLO LTDA</xNome>"
                   "<enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xMun>SAO PAULO</xMun><UF>SP</UF></enderEmit>"
                   "<IE>111222333444</IE><CRT>3</CRT></emit>"
                   "<dest><CNPJ>11222333000181</CNPJ><xNome>PADARIA ESTRELA LTDA</xNome><IE>123456789</IE></dest>";
    for (int i = 1; i <= kItens; ++i) {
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

BENCHMARK(MultiplasLinhasCApi)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Importacao)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::ColetaTempos coleta;
    const int rc = bench::executaComBanco("bench_importa_xml", [&] {
        for (const schema::Tabela& t : schema::tabelasDeclaradas())
            if (t.nome.compare(QLatin1String("IMPORTA_NFE_TEMP"), Qt::CaseInsensitive) == 0) {
                cx().executa(QStringLiteral("DROP TABLE IF EXISTS IMPORTA_NFE_TEMP"));
                schema::CriaTabelas(cx(), {t});
            }
        g_capi = bench::abreCapi(cx().consulta(QStringLiteral("SELECT DATABASE()")).texto(0));
        g_nota = notaDe500Itens();
        benchmark::RunSpecifiedBenchmarks(&coleta);
        bench::imprimeProporcoes(coleta, {{"Importacao", "MultiplasLinhasCApi", 2.0}});
        cx().executa(QStringLiteral("DROP TABLE IF EXISTS IMPORTA_NFE_TEMP"));
    }, /*roda=*/false);
    if (g_capi)
        mysql_close(g_capi);
    return rc;
}
