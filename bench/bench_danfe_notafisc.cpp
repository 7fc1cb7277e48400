// The DANFE of the older NF-e window for an authorised 990-item note, from its
// nfeProc file to a PDF (the file read, the note read with libxml2, the layout
// filled, the descriptions and additional data cut into lines, the sheets
// counted, the pages drawn). Floor: the same pages drawn by the engine from
// the report already filled in memory. Goal: at most 2x.
#include "proporcoes.h"

#include "core/registro.h"
#include "nfe_legacy/transmission/danfenfe.h"
#include "nfe_legacy/transmission/ocxnfe.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nfe_legacy::transmission;

namespace {

// Makes one synthetic note, saves it in a temporary folder and times two ways of turning it into a
// PDF. DanfePdf990 hands the file's path to ImprimirDanfe on every iteration, while
// PaginasDaMemoria990 reads and fills the report once and repeats only geraPdf. Both take the note
// from arquivoNota, which writes it on first use. Before either runs, main has to choose the Qt
// platform, create the application and point the settings at a file in that same folder. The two
// times are then compared by benchmark name.
constexpr int kItens = 990;
// Goes into the note twice, after "NFe" in the infNFe Id and in the protocol's chNFe, so the two
// agree.
const QString Chave = QStringLiteral("35261211222333000181550010000001231000004563");

QString pasta()
{
    // Created on the first call and removed with its contents when the static is destroyed at
    // exit. The note, both PDFs and the settings file live here, so none of them outlasts the run.
    static QTemporaryDir d;
    return d.path();
}

// An authorised note of kItens items, each with its ICMS and IPI, and a long
// additional-data text.
QByteArray notaAutorizada()
{
    QString dets;
    // The quantity i % 7 + 1 runs from 1 to 7, and the amounts follow from it. Item 1 has quantity
    // 2, so %3 is 2 * 12.34 = 24.68, %4 is 18% of that, 4.44, and %5 is 5%, 1.23. The arg() calls
    // fill the lowest marker left, so their order must match the numbering.
    for (int i = 1; i <= kItens; ++i)
        dets += QStringLiteral(
                    "<det nItem=\"%1\"><prod><cProd>PRD%1</cProd><cEAN>SEM GTIN</cEAN>"
                    "<xProd>PRODUTO DE TESTE NUMERO %1 COM UMA DESCRICAO DE TAMANHO COMUM</xProd><NCM>84713012</NCM>"
                    "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>%2.0000</qCom><vUnCom>12.3400</vUnCom><vProd>%3</vProd>"
                    "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>%2.0000</qTrib><vUnTrib>12.3400</vUnTrib>"
                    "<indTot>1</indTot></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>"
                    "<vBC>%3</vBC><pICMS>18.00</pICMS><vICMS>%4</vICMS></ICMS00></ICMS><IPI><cEnq>999</cEnq>"
                    "<IPITrib><CST>50</CST><vBC>%3</vBC><pIPI>5.00</pIPI><vIPI>%5</vIPI></IPITrib></IPI></imposto>"
                    "<infAdProd>LOTE %1</infAdProd></det>")
                    .arg(i)
                    .arg(i % 7 + 1)
                    .arg(QString::number((i % 7 + 1) * 12.34, 'f', 2))
                    .arg(QString::number((i % 7 + 1) * 12.34 * 0.18, 'f', 2))
                    .arg(QString::number((i % 7 + 1) * 12.34 * 0.05, 'f', 2));
    QString adicional;
    for (int i = 0; i < 200; ++i)
        adicional += QStringLiteral("INFORMACAO COMPLEMENTAR %1 ").arg(i);
    // The three-argument arg() fills its markers in a single pass, so text inside the items or the
    // additional data is not searched for markers again. trimmed() drops the space left after the
    // last of the 200 pieces.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><cUF>35</cUF><natOp>VENDA</natOp>"
               "<mod>55</mod><serie>1</serie><nNF>123</nNF><dhEmi>2026-12-20T10:00:00-03:00</dhEmi><tpNF>1</tpNF>"
               "<tpAmb>2</tpAmb></ide><emit><CNPJ>11222333000181</CNPJ><xNome>EMITENTE DE TESTE LTDA</xNome>"
               "<enderEmit><xLgr>RUA A</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><xMun>SAO PAULO</xMun><UF>SP</UF>"
               "<CEP>01001000</CEP><fone>1133334444</fone></enderEmit><IE>111222333444</IE><CRT>3</CRT></emit>"
               "<dest><CNPJ>04765432000199</CNPJ><xNome>DESTINATARIO DE TESTE SA</xNome><enderDest><xLgr>RUA B"
               "</xLgr><nro>2</nro><xBairro>BAIRRO</xBairro><xMun>CAMPINAS</xMun><UF>SP</UF><CEP>13010000</CEP>"
               "</enderDest><IE>222333444555</IE></dest>%2<total><ICMSTot><vBC>1.00</vBC><vICMS>1.00</vICMS>"
               "<vProd>1.00</vProd><vNF>1.00</vNF></ICMSTot></total><transp><modFrete>0</modFrete><vol><qVol>10"
               "</qVol><esp>CAIXA</esp><pesoL>10.000</pesoL><pesoB>11.000</pesoB></vol></transp><cobr><fat>"
               "<nFat>123</nFat><vOrig>1.00</vOrig><vLiq>1.00</vLiq></fat><dup><nDup>001</nDup><dVenc>2027-01-20"
               "</dVenc><vDup>1.00</vDup></dup></cobr><infAdic><infCpl>%3</infCpl></infAdic></infNFe></NFe>"
               "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>%1</chNFe><dhRecbto>2026-12-20T10:05:00-03:00"
               "</dhRecbto><nProt>135260000000001</nProt><digVal>AAAA</digVal><cStat>100</cStat><xMotivo>Autorizado"
               "</xMotivo></infProt></protNFe></nfeProc>")
        .arg(Chave, dets, adicional.trimmed())
        .toUtf8();
}

QString arquivoNota()
{
    // The initialiser runs once, so both benchmarks read the same file. The local QFile is closed
    // as the lambda returns, which puts the whole note on disk before the path is handed out.
    static const QString caminho = [] {
        const QString c = pasta() + QStringLiteral("/nota-procNFe.xml");
        QFile f(c);
        f.open(QIODevice::WriteOnly);
        f.write(notaAutorizada());
        return c;
    }();
    return caminho;
}

// The control's whole DANFE to PDF.
void DanfePdf990(benchmark::State& st)
{
    // Asking for the path before the loop keeps the making of the note out of the measured time.
    const QString xml = arquivoNota();
    const QString pdf = pasta() + QStringLiteral("/danfe.pdf");
    OCXNFe ocx;
    for (auto _ : st) {
        bool ok = false;
        // Each iteration writes to the same PDF path, so the size counted after the loop is that
        // of a single document, not a sum.
        const QString resposta = ocx.ImprimirDanfe(xml, pdf, 2, 0, ok);
        if (!ok) {
            st.SkipWithError(resposta.toStdString().c_str());
            return;
        }
    }
    st.counters["bytes"] = double(QFile(pdf).size());
}

// The same pages from the report already filled: the engine's drawing alone.
void PaginasDaMemoria990(benchmark::State& st)
{
    DadosDanfe dados;
    QString erro;
    QFile f(arquivoNota());
    f.open(QIODevice::ReadOnly);
    // Reading and filling happen before the loop, so their cost is absent from the floor. A note
    // that cannot be read ends the benchmark with the reader's own message.
    if (!LeDanfe(f.readAll(), dados, erro)) {
        st.SkipWithError(erro.toStdString().c_str());
        return;
    }
    reports::Relatorio r = MontaDanfe(dados, QString(), false);
    const QString pdf = pasta() + QStringLiteral("/memoria.pdf");
    for (auto _ : st)
        r.geraPdf(pdf);
    st.counters["paginas"] = r.paginas();
}

} // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment wins; otherwise offscreen lets the run work
    // without a display. QGuiApplication reads the variable as it is constructed, so this has to
    // come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Comes before the write below, so that TipoDanfe lands in the temporary file.
    core::setArquivoRegistro(pasta() + QStringLiteral("/registro.reg"));
    core::GravaRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"), QStringLiteral("TipoDanfe"),
                        QStringLiteral("1"));
    benchmark::Initialize(&argc, argv);
    // The names given here are the ones the comparison below looks up, so renaming a benchmark
    // means changing both places.
    benchmark::RegisterBenchmark("DanfePdf990", &DanfePdf990)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PaginasDaMemoria990", &PaginasDaMemoria990)->Unit(benchmark::kMillisecond);
    bench::ColetaTempos coleta;
    benchmark::RunSpecifiedBenchmarks(&coleta);
    // With a limit of 2.0, a floor of 100 ms allows the whole DANFE up to 200 ms.
    bench::imprimeProporcoes(coleta, {{"DanfePdf990", "PaginasDaMemoria990", 2.0}});
    benchmark::Shutdown();
    return 0;
}
