/*
 * Builds the two cash printouts and the spreadsheet offer of the first. Both builders load a
 * layout, hand it the rows and fill the header texts, then register handlers that adjust each band
 * as it is formatted. Those handlers work on the elements' formatted texts, so they depend on the
 * element names and number format of the layout. What they need from outside is captured by value,
 * since they run after the builder has returned.
 */
#include "relcaixa.h"

#include "estadoreceber.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "reports/engine/formato.h"

namespace finance::receivables {
namespace {

constexpr int VERDE_ESCURO_CAIXA = 0x4000;
constexpr int VERMELHO_ESCURO_CAIXA = 0x80;

// The pair "\r\n" goes first, so that it becomes one space and not two.
QString semQuebrasCaixa(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return texto;
}

} // namespace

reports::Relatorio RelatorioAnaliticoCaixa(core::Registros linhas, const QDate& hoje)
{
    reports::Relatorio r =
        reports::Relatorio::daArea(QStringLiteral("receivables"), QStringLiteral("ActivAnaliticoCaixaP"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("txtEmissao")).texto = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // Read once and copied into both handlers, so lines and footer agree even if the cash book
    // changes mode before the report is formatted.
    const bool mes = MOVIMENTO_POR_MES();
    r.aoFormatar(QStringLiteral("detalhe"), [mes](reports::Formatacao& f) {
        reports::Elemento& saida = f.elemento(QStringLiteral("txtITCX_VALSAI"));
        reports::Elemento& entrada = f.elemento(QStringLiteral("txtITCX_VALENT"));
        // Both start visible on each line, so nothing hidden for one line carries over to the
        // next.
        saida.visivel = true;
        entrada.visivel = true;
        if (entrada.texto == QLatin1String("0,00")) {
            entrada.visivel = false;
            saida.visivel = true;
        }
        // This test must come second: with both amounts "0,00" the first hides the entry, then
        // this one hides the exit and shows the entry again.
        if (saida.texto == QLatin1String("0,00")) {
            saida.visivel = false;
            entrada.visivel = true;
        }
        f.elemento(QStringLiteral("txtITCX_SALDO")).visivel = mes;
    });
    r.aoFormatar(QStringLiteral("rodapePagina"), [mes](reports::Formatacao& f) {
        for (const char* nome : {"txtSomaSaidas", "txtSomaEntradas", "txtResultado", "lblDebito", "lblCredito",
                                 "lblResultado"})
            f.elemento(QString::fromLatin1(nome)).visivel = mes;
        // The result is entries minus exits, taken from the sums as printed: 1500,00 - 400,25 =
        // 1099,75. A sum that cannot be read counts as zero.
        const auto saidas = reports::quantiaDe(f.elemento(QStringLiteral("txtSomaSaidas")).texto);
        const auto entradas = reports::quantiaDe(f.elemento(QStringLiteral("txtSomaEntradas")).texto);
        f.elemento(QStringLiteral("txtResultado")).texto =
            (entradas.value_or(core::Decimal()) - saidas.value_or(core::Decimal())).formata(2);
    });
    return r;
}

// A computer called "Caixa-01" gives a name starting with "CAIXA01 ". The time uses hyphens
// because Windows allows no colon in a file name.
QString ArquivoAnaliticoCaixa(const QString& computador, const QDateTime& agora)
{
    const QString nome = core::FiltraCaracteres(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZÇ"),
                                                computador.toUpper(), false);
    return platform::caminho(QStringLiteral("C:\\") + nome + QLatin1Char(' ')
                             + agora.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".xls"));
}

QString OfereceExportacaoAnalitico(QWidget* pai, reports::Relatorio& relatorio)
{
    if (!platform::perguntaSimNao(pai, QStringLiteral("Deseja exportar este relatório para o excel?"),
                                  QStringLiteral("Relatório")))
        return {};
    // The name is adjusted by nomePlanilha before the export, and that adjusted name is what the
    // caller gets back; a refusal or a failed export gives an empty text.
    const QString arquivo = reports::Relatorio::nomePlanilha(ArquivoAnaliticoCaixa(core::NomeComputador(), platform::agora()));
    return relatorio.exportaPlanilha(arquivo, pai) ? arquivo : QString();
}

reports::Relatorio RelatorioMovimentoCaixa(core::Registros linhas, const CabecalhoMovimentoCaixa& cabecalho,
                                           const QStringList& totais)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("receivables"), QStringLiteral("ActvRelMovCX"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("txtEmissao")).texto = cabecalho.emissao;
    r.elemento(QStringLiteral("txtInicio")).texto = cabecalho.inicio;
    r.elemento(QStringLiteral("txtFinal")).texto = cabecalho.final;
    r.elemento(QStringLiteral("txtConta")).texto = cabecalho.conta;
    // The order is a contract with the caller: totais is matched to these names by position. A
    // list shorter than eight leaves the remaining boxes empty, because value(i) returns an empty
    // text past the end.
    const QStringList nomes {"txtSaldoInicial", "txtSaidaValor", "txtEntradaValor", "txtSaldoCaixa",
                             "txtAPagar",       "txtPagos",      "txtAReceber",     "txtRecebidas"};
    for (int i = 0; i < nomes.size(); ++i)
        r.elemento(nomes[i]).texto = totais.value(i);
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        reports::Elemento& entrada = f.elemento(QStringLiteral("txtEntrada"));
        reports::Elemento& saida = f.elemento(QStringLiteral("txtSaida"));
        reports::Elemento& saldo = f.elemento(QStringLiteral("txtIMC_SALDO"));
        // "C" is an entry and "S" goes by its sign, so -50,00 stays in the exit column and 50,00
        // or zero in the entry column. Any other type is an exit. The column not used is set to
        // "0,00".
        const QString tipo = f.texto(QStringLiteral("IMC_TIPO")).trimmed();
        const core::Decimal valor = reports::quantiaDe(f.campo(QStringLiteral("IMC_VALOR"))).value_or(core::Decimal());
        bool credito = true;
        if (tipo == QLatin1String("C")) {
            saida.texto = QStringLiteral("0,00");
        } else if (tipo == QLatin1String("S")) {
            credito = !(valor < core::Decimal());
            (credito ? saida : entrada).texto = QStringLiteral("0,00");
        } else {
            credito = false;
            entrada.texto = QStringLiteral("0,00");
        }
        // Entry, exit and balance share one colour, set on each line so that none keeps that of
        // the line before.
        const int cor = credito ? VERDE_ESCURO_CAIXA : VERMELHO_ESCURO_CAIXA;
        for (reports::Elemento* e : {&entrada, &saida, &saldo})
            e->cor = cor;
        for (const char* nome : {"txtIMC_MOTIVO", "txtIMC_DESCRICAO"}) {
            reports::Elemento& e = f.elemento(QString::fromLatin1(nome));
            e.texto = semQuebrasCaixa(e.texto);
        }
    });
    return r;
}

} // namespace finance::receivables
