/*
 * Runs whole reports from JSON layouts and checks what comes out: PDF text and pixels, barcodes
 * read back, a preview window, print jobs, an xlsx sheet, and the errors for bad layouts or data.
 * The usual path is to load a layout, give it rows, add hooks that change elements while a section
 * is formatted, produce the output and read it back with the testsupport helpers. Listagem
 * supplies both rows and expected totals, and listagem() attaches the hooks, so several tests
 * share the same figures. Dialogs are answered by the fixture's script, which must be filled
 * before the call that opens them.
 */
#include "ferramentas.h"

#include "reports/engine/relatorio.h"

#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QDate>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using reports::Formatacao;
using reports::Relatorio;
using testsupport::amostra;

namespace {

constexpr int kCorCinza = 0xE0E0E0;

struct Cliente {
    int codigo;
    QString segmento;
    // Whole cents keep the expected sums exact, independent of the decimal arithmetic under test.
    qint64 limiteCentavos;
};

// Rows of the listing sample: three segments, 70 customers, limits as SQL texts,
// weights as doubles, dates as QDate or SQL text, one Null name.
struct Listagem {
    // Held in code order starting at 1, so the customer with code n is at index n - 1; the
    // page-sum check relies on this.
    QList<Cliente> clientes;
    core::Registros regs;

    Listagem()
    {
        const QStringList colunas {"CODIGO", "NOME", "CIDADE", "UF", "DTCAD", "LIMITE", "PESO", "SEGMENTO"};
        QVector<QVector<QVariant>> linhas;
        const QList<QPair<QString, int>> segmentos {{"COMERCIO", 30}, {"INDUSTRIA", 25}, {"SERVICOS", 15}};
        const char* const ufs[] = {"SP", "PR", "MG"};
        int codigo = 0;
        for (const auto& [segmento, n] : segmentos)
            for (int i = 0; i < n; ++i) {
                ++codigo;
                const qint64 centavos = codigo * 12345;     // 123,45 × código
                clientes << Cliente {codigo, segmento, centavos};
                // Odd codes carry a QDate and even ones SQL text, so both kinds pass through the
                // same date format. The day stays between 1 and 28, valid in either month: code 7
                // gives 08/05/2024 and code 10 gives 11/11/2023.
                const QVariant data = codigo % 2 ? QVariant(QDate(2024, 5, codigo % 28 + 1))
                                                 : QVariant(QStringLiteral("2023-11-%1").arg(codigo % 28 + 1, 2, 10, QChar(u'0')));
                // Code 5 gets the Null name that the detail hook replaces. The state follows the
                // remainder by 3, so code 3 is SP, code 10 is PR and code 2 is MG. The limit goes
                // in as text with a point, 1234.50 for code 10.
                linhas.append({codigo, codigo == 5 ? QVariant() : QVariant(QStringLiteral("CLIENTE %1").arg(codigo)),
                               QStringLiteral("CIDADE %1").arg(codigo % 7), QString::fromLatin1(ufs[codigo % 3]), data,
                               QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QChar(u'0')),
                               codigo * 1.5, segmento});
            }
        regs = testsupport::registros(colunas, linhas);
    }

    // Writes cents the way the report prints them, without using the engine's own formatter, so
    // the two can be compared. Expects zero or more.
    static QString reais(qint64 centavos)
    {
        QString inteira = QString::number(centavos / 100);
        // Goes from right to left so that a point already inserted does not shift the places still
        // to come: 30677325 cents give 306773, then 306.773, then 306.773,25. With three digits or
        // fewer the loop does not run.
        for (int i = int(inteira.size()) - 3; i > 0; i -= 3)
            inteira.insert(i, u'.');
        return inteira + u',' + QStringLiteral("%1").arg(centavos % 100, 2, 10, QChar(u'0'));
    }
    // An empty segment adds up all customers. The codes sum to 465, 1075 and 945 in the three
    // segments, so at 123,45 each the totals are 57.404,25, 132.708,75 and 116.660,25, together
    // 306.773,25.
    qint64 soma(const QString& segmento = {}) const
    {
        qint64 s = 0;
        for (const Cliente& c : clientes)
            if (segmento.isEmpty() || c.segmento == segmento)
                s += c.limiteCentavos;
        return s;
    }
};

// The code a listing like this carries: shading, title on the first page only,
// spelled-out states and a chart fed from the group footers.
Relatorio listagem(const core::Registros& regs)
{
    Relatorio r = Relatorio::carrega(amostra("AmostraListagem.json"));
    r.defineRegistros(regs);
    r.elemento("datEmiss").texto = QStringLiteral("16/12/2026");
    // The row counter is shared by two hooks that go on living inside the returned report, so it
    // cannot be a local variable captured by reference.
    auto linha = std::make_shared<int>(0);
    // Starting again at each group header makes the first row of every segment white, whatever the
    // length of the segment before it.
    r.aoFormatar("segmento.cabecalho", [linha](Formatacao&) { *linha = 0; });
    r.aoFormatar("detalhe", [linha](Formatacao& f) {
        // The old count decides the colour: rows 0 and 2 get no background, rows 1 and 3 the grey.
        // Both outcomes are assigned, so a white row does not depend on what the row before it
        // left in the section.
        f.secao().corFundo = (*linha)++ % 2 ? std::optional<int>(kCorCinza) : std::nullopt;
        // Must be a reference, since the new text has to reach the element about to be printed.
        // Any other state, such as MG, keeps its abbreviation.
        reports::Elemento& uf = f.elemento("fldUF");
        if (uf.texto == u"SP")
            uf.texto = QStringLiteral("São Paulo");
        else if (uf.texto == u"PR")
            uf.texto = QStringLiteral("Paraná");
        // Asks the field and not the element's text, because a Null and an empty string would look
        // the same once formatted.
        if (f.campo("NOME").isNull())
            f.elemento("fldNome").texto = QStringLiteral("(sem nome)");
    });
    r.aoFormatar("cabecalhoPagina", [](Formatacao& f) {
        if (f.pagina() > 1)
            f.elemento("lblTitulo").visivel = false;
    });
    r.aoFormatar("segmento.rodape", [](Formatacao& f) {
        const QString soma = f.elemento("somaSegmento").texto;
        // Each group footer adds one bar to the chart. The sum is taken from the footer's printed
        // text, so it is in Brazilian form and has to be parsed back into a number for the bar's
        // height; the text itself serves as the bar's label. The parse result is dereferenced
        // directly, so the element must hold a valid amount at this point.
        f.elemento("grfSegmentos").barras << reports::Barra {f.texto("SEGMENTO"), soma,
                                                             core::Decimal::le(soma)->paraDouble()};
    });
    return r;
}

// Searches anywhere in the text. Callers write \s+ between words because the gaps in extracted PDF
// text depend on the layout, and escape amounts because a bare point would match any character.
bool contem(const QString& texto, const QString& padrao)
{
    return texto.contains(QRegularExpression(padrao));
}

// GoogleTest builds a new fixture for each test, so every test has its own empty folder and its
// own script of expected dialogs, and equal file names in two tests cannot collide.
struct RelatorioTest : testing::Test {
    QTemporaryDir pasta;
    testsupport::ScriptedInteraction roteiro;
    QString arquivo(const QString& nome) const { return pasta.filePath(nome); }
};

} // namespace

TEST_F(RelatorioTest, ListagemAgrupadaImprimeGruposSomasPaginasEFormatos)
{
    const Listagem dados;
    Relatorio r = listagem(dados.regs);
    const QString pdf = arquivo("listagem.pdf");
    ASSERT_TRUE(r.geraPdf(pdf));
    const QStringList paginas = testsupport::paginasPdf(pdf);
    ASSERT_GE(paginas.size(), 2);
    // The report's own page count must agree with the pages actually found in the file.
    EXPECT_EQ(paginas.size(), r.paginas());
    testsupport::pngsDoPdf(pdf, "AmostraListagem");

    // Title and emission date on the first page only (the hook hides the title later).
    EXPECT_TRUE(contem(paginas[0], u"Listagem de Clientes"_qs));
    EXPECT_TRUE(contem(paginas[0], u"Data\\s+de Emissão :\\s+16/12/2026"_qs));
    for (int p = 1; p < paginas.size(); ++p)
        EXPECT_FALSE(paginas[p].contains(u"Listagem de Clientes"_qs)) << p;

    // A segment can run over a page break, so group texts are sought in all pages together.
    const QString tudo = paginas.join(u'\n');
    for (const char* seg : {"COMERCIO", "INDUSTRIA", "SERVICOS"}) {
        const QString s = QString::fromLatin1(seg);
        EXPECT_TRUE(contem(tudo, u"Segmento:\\s+"_qs + s)) << seg;
        EXPECT_TRUE(contem(tudo, u"Total do segmento:\\s+"_qs + QRegularExpression::escape(Listagem::reais(dados.soma(s)))))
            << seg;
    }
    EXPECT_TRUE(contem(tudo, u"Clientes no segmento:\\s+30\\b"_qs));
    EXPECT_TRUE(contem(tudo, u"Clientes no segmento:\\s+25\\b"_qs));
    EXPECT_TRUE(contem(tudo, u"Clientes no segmento:\\s+15\\b"_qs));
    EXPECT_TRUE(contem(tudo, u"Total de clientes:\\s+70\\b"_qs));
    EXPECT_TRUE(contem(tudo, u"Total R\\$:\\s+"_qs + QRegularExpression::escape(Listagem::reais(dados.soma()))));

    // Row 10: 1.234,50, weight 15,000, a date from SQL text; the running sum of the
    // segment's last row equals the segment total; a Null name and spelled-out states.
    EXPECT_TRUE(contem(tudo, u"\\b10\\s+CLIENTE 10\\s+CIDADE 3\\s+Paraná\\s+11/11/2023\\s+1\\.234,50\\s+15,000\\s+6\\.789,75"_qs));
    // Code 7 covers the other date source, a QDate, and a fractional weight: 7 × 1,5 prints as
    // 10,500 and 7 × 123,45 as 864,15.
    EXPECT_TRUE(contem(tudo, u"\\b7\\s+CLIENTE 7\\s+CIDADE 0\\s+Paraná\\s+08/05/2024\\s+864,15\\s+10,500"_qs));
    EXPECT_TRUE(contem(tudo, u"\\b3\\s+CLIENTE 3\\s+CIDADE 3\\s+São Paulo\\s+04/05/2024\\s+370,35"_qs));
    EXPECT_TRUE(contem(tudo, u"\\b2\\s+CLIENTE 2\\s+CIDADE 2\\s+MG"_qs));
    EXPECT_TRUE(contem(tudo, u"\\b1\\s+CLIENTE 1\\s+CIDADE 1\\s+Paraná"_qs));
    EXPECT_TRUE(contem(tudo, u"\\b5\\s+\\(sem nome\\)"_qs));
    // The point in .* does not cross a line end, so the segment total of 57.404,25 has to stand on
    // the line of customer 30 itself, in the running-sum column.
    EXPECT_TRUE(contem(tudo, u"\\b30\\s+CLIENTE 30.*\\s"_qs + QRegularExpression::escape(Listagem::reais(dados.soma("COMERCIO")))));

    // Page numbers, and page sums that add up to the total and hold each page's rows.
    qint64 somaDasPaginas = 0;
    for (int p = 0; p < paginas.size(); ++p) {
        EXPECT_TRUE(contem(paginas[p], u"Página : %1\\b"_qs.arg(p + 1))) << p;
        qint64 esperada = 0;
        // Recognises a detail row by a line that begins with a code followed by the name, either
        // CLIENTE or the "(sem nome)" of code 5. Without the multiline option ^ would match only
        // at the start of the page.
        static const QRegularExpression detalhe(u"^\\s*(\\d+)\\s+(CLIENTE|\\(sem)"_qs, QRegularExpression::MultilineOption);
        // Rebuilds the expected page sum from the codes really printed on this page, so the test
        // does not need to know where the page breaks fall.
        for (auto it = detalhe.globalMatch(paginas[p]); it.hasNext();)
            esperada += dados.clientes[it.next().captured(1).toInt() - 1].limiteCentavos;
        EXPECT_TRUE(contem(paginas[p], u"Soma da página:\\s+"_qs + QRegularExpression::escape(Listagem::reais(esperada)))) << p;
        somaDasPaginas += esperada;
    }
    // Proves that no row is lost or printed twice around a page break.
    EXPECT_EQ(somaDasPaginas, dados.soma());
    // [\s\S]* is used because it crosses line ends, which a point would not. The three captions in
    // this order show that each footer hook fed one bar to the chart at the end.
    EXPECT_TRUE(contem(paginas.last(), u"LIMITE POR SEGMENTO[\\s\\S]*COMERCIO\\s+INDUSTRIA\\s+SERVICOS"_qs));
}

TEST_F(RelatorioTest, LinhasAlternamBrancoECinza)
{
    const Listagem dados;
    Relatorio r = listagem(dados.regs);
    const QString pdf = arquivo("sombra.pdf");
    ASSERT_TRUE(r.geraPdf(pdf));
    const QStringList pngs = testsupport::pngsDoPdf(pdf, "sombra", 72);
    ASSERT_FALSE(pngs.isEmpty());
    const QImage pagina(pngs.first());
    // First detail rows start below the page header (600 + 900) and the group header
    // (700); at 72 dpi a twip is 1/20 pixel. Sample inside the "Peso" column's gap.
    auto cor = [&](int linha) {
        // Adds 130, half of the 260 row step, to land in the middle of a row: row 0 gives 2330 /
        // 20 = 116 and row 1 gives 2590 / 20 = 129. A change to the section heights in the sample
        // layout must be repeated here.
        const int y = (600 + 900 + 700 + linha * 260 + 130) / 20;
        // The mask drops the alpha byte, which would otherwise make every comparison with a plain
        // RRGGBB value fail.
        return pagina.pixelColor((450 + 9850) / 20, y).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(cor(0), 0xFFFFFFu);
    EXPECT_EQ(cor(1), 0xE0E0E0u);
    EXPECT_EQ(cor(2), 0xFFFFFFu);
    EXPECT_EQ(cor(3), 0xE0E0E0u);
}

TEST_F(RelatorioTest, FichaComFundoImagensECodigoDeBarrasLegivel)
{
    const QString codigo = QStringLiteral("23793381286000782713695000063305975520000370000");
    // Interleaved 2 of 5 encodes digits in pairs and needs an even count; the text above has 47,
    // so the first 44 are used.
    const QString codigoPar = codigo.left(44);
    // The two rows give the same columns in different forms: a QDate and SQL text for the date, a
    // double and text for the amount. The second row also has a Null note and a photo file that
    // does not exist, which must leave the photo out without stopping the report, unlike a missing
    // picture named by the layout itself.
    core::Registros regs = testsupport::registros(
        {"NOME", "DOCUMENTO", "UF", "VENCIMENTO", "VALOR", "OBS", "FOTO", "CODBARRA"},
        {{u"PADARIA SÃO JOÃO LTDA"_qs, "11.222.333/0001-81", "SP", QDate(2026, 12, 31), 1530.7,
          u"Entregar no período da manhã."_qs, amostra("foto.png"), codigoPar},
         {u"JOSÉ DA SILVA"_qs, "123.456.789-09", "PR", "2027-01-15", "99.9", QVariant(), amostra("nao_existe.png"),
          QStringLiteral("34191790010104351004791020150008291070026000")}});
    Relatorio r = Relatorio::carrega(amostra("AmostraFicha.json"));
    r.defineRegistros(regs);
    r.aoFormatar("detalhe", [](Formatacao& f) {
        if (f.texto("UF") == u"SP")
            f.elemento("lblEstado").texto = QStringLiteral("São Paulo");
    });
    const QString pdf = arquivo("ficha.pdf");
    ASSERT_TRUE(r.geraPdf(pdf));
    const QStringList paginas = testsupport::paginasPdf(pdf);
    // Each record takes a page of its own, so page index and row index match in the checks below.
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains(u"Ficha do Cliente"_qs));
    EXPECT_TRUE(paginas[0].contains(u"PADARIA SÃO JOÃO LTDA"_qs));
    EXPECT_TRUE(contem(paginas[0], u"Estado:\\s+São Paulo"_qs));
    EXPECT_TRUE(contem(paginas[0], u"Vencimento:\\s+31/12/2026"_qs));
    EXPECT_TRUE(contem(paginas[0], u"Valor R\\$:\\s+1\\.530,70"_qs));
    EXPECT_TRUE(paginas[0].contains(u"Entregar no período da manhã."_qs));
    EXPECT_TRUE(contem(paginas[1], u"Vencimento:\\s+15/01/2027"_qs));
    EXPECT_TRUE(contem(paginas[1], u"Valor R\\$:\\s+99,90"_qs));
    EXPECT_TRUE(paginas[1].contains(u"Ficha do Cliente"_qs));   // page header on every page
    // Background and logo on both pages (each written once), the photo on the first only.
    EXPECT_EQ(testsupport::imagensDoPdf(pdf), 5);

    testsupport::pngsDoPdf(pdf, "AmostraFicha");
    // The barcodes are read at 300 dpi, where thin bars keep enough pixels to be told apart. The
    // separate name keeps these pictures from replacing the 100 dpi ones made for viewing.
    const QStringList pngs = testsupport::pngsDoPdf(pdf, "ficha-300dpi", 300);
    ASSERT_EQ(pngs.size(), 2);
    // Compares the full list, so an extra symbol on the page fails as much as a wrong digit.
    EXPECT_EQ(testsupport::codigosLidos(pngs[0]), QStringList {u"I2/5:"_qs + codigoPar});
    EXPECT_EQ(testsupport::codigosLidos(pngs[1]), QStringList {u"I2/5:34191790010104351004791020150008291070026000"_qs});
}

TEST_F(RelatorioTest, QuatroSimbologiasLidasDeVolta)
{
    QFile f(arquivo("Barras.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The four symbols are stacked 3000 units apart and are 1500 high, which leaves blank space
    // between them so that each can be read separately.
    f.write(R"({"pagina": {"margens": 700}, "detalhe": {"altura": 12000, "elementos": [
        {"tipo": "codigoBarras", "nome": "b1", "campo": "C128", "simbologia": "code128", "x": 0, "y": 0, "largura": 6000, "altura": 1500},
        {"tipo": "codigoBarras", "nome": "b2", "campo": "I25", "simbologia": "interleaved2de5", "x": 0, "y": 3000, "largura": 9000, "altura": 1500},
        {"tipo": "codigoBarras", "nome": "b3", "campo": "C39", "simbologia": "code39", "x": 0, "y": 6000, "largura": 6000, "altura": 1500},
        {"tipo": "codigoBarras", "nome": "b4", "campo": "EAN", "simbologia": "ean13", "x": 0, "y": 9000, "largura": 4000, "altura": 1500,
         "textoLegivel": true}]}})");
    // Closing writes out the buffered text; the layout is loaded from the same path on the next
    // line.
    f.close();
    Relatorio r = Relatorio::carrega(f.fileName());
    // The EAN value has only 12 digits, and the engine has to add the check digit. The digits in
    // odd places sum to 36 and those in even places to 33, so 36 + 3 × 33 = 135 and the digit that
    // completes 140 is 5.
    r.defineRegistros(testsupport::registros({"C128", "I25", "C39", "EAN"},
                                             {{"KORVANTO-128", "0123456789", "ABC-123", "789123456789"}}));
    const QString pdf = arquivo("barras.pdf");
    ASSERT_TRUE(r.geraPdf(pdf));
    const QStringList pngs = testsupport::pngsDoPdf(pdf, "barras-300dpi", 300);
    ASSERT_EQ(pngs.size(), 1);
    QStringList lidos = testsupport::codigosLidos(pngs[0]);
    // The order in which zbarimg reports symbols need not follow the page, so both lists are
    // compared in sorted order.
    lidos.sort();
    EXPECT_EQ(lidos, (QStringList {"CODE-128:KORVANTO-128", "CODE-39:ABC-123", "EAN-13:7891234567895", "I2/5:0123456789"}));
}

TEST_F(RelatorioTest, VisualizacaoModalPelaCamadaDeInteracao)
{
    const Listagem dados;
    Relatorio r = listagem(dados.regs);
    int paginas = 0;
    // Registered before visualiza(), which blocks on the modal window; the function runs in place
    // of the user, and the value it returns becomes the dialog's result.
    roteiro.expectModal("AmostraListagem", [&](QDialog* janela) {
        auto* previa = janela->findChild<QPrintPreviewWidget*>();
        // Without a preview widget paginas stays 0, so the page checks after the call fail too.
        if (!previa)
            return -1;
        // Forces the pages to be drawn now, since pageCount() is only meaningful after the preview
        // has been generated.
        previa->updatePreview();
        paginas = previa->pageCount();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(r.visualiza());
    EXPECT_GE(paginas, 2);
    EXPECT_EQ(paginas, r.paginas());
}

TEST_F(RelatorioTest, ImprimeNaImpressoraDadaOuNadaQuandoCancelada)
{
    const Listagem dados;
    Relatorio r = listagem(dados.regs);
    QPrinter impressora(QPrinter::HighResolution);
    // Printing to a PDF file follows the printer path without needing a real device, and the
    // result can be read back.
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(arquivo("impresso.pdf"));
    ASSERT_TRUE(r.imprime(impressora));
    const QStringList paginas = testsupport::paginasPdf(arquivo("impresso.pdf"));
    ASSERT_EQ(paginas.size(), r.paginas());
    EXPECT_TRUE(contem(paginas.join(u'\n'), u"Total de clientes:\\s+70\\b"_qs));

    // An empty optional stands for the user cancelling the printer dialog, which must return false
    // and not raise an error.
    roteiro.expectPrinter(std::nullopt);
    EXPECT_FALSE(r.escolheEImprime());
}

// A named printer's job goes to the installed destination; a name it does not
// know fails naming it; the page count drawn nothing equals the pages printed.
TEST_F(RelatorioTest, ImpressoraPeloNomeVaiAoDestinoEPaginasContadasAntes)
{
    // Records every name asked for and hands out a printer only for LASER-2; the null pointer is
    // how a destination says it does not know the name.
    struct Destino final : reports::DestinoImpressao {
        QString pdf;
        QStringList pedidas;
        std::unique_ptr<QPrinter> impressora(const QString& nome) override
        {
            pedidas << nome;
            if (nome != u"LASER-2")
                return nullptr;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return p;
        }
    } destino;
    destino.pdf = arquivo("laser.pdf");
    reports::instalaDestinoImpressao(&destino);
    // Removes the destination when the test ends, also after a failed ASSERT or an exception. It
    // is declared after destino and so destroyed before it, which means the installed pointer
    // never outlives the object.
    struct Repoe {
        ~Repoe() { reports::instalaDestinoImpressao(nullptr); }
    } repoe;
    const Listagem dados;
    Relatorio r = listagem(dados.regs);
    const int contadas = r.contaPaginas();
    EXPECT_GE(contadas, 2);
    // Counting has to run the layout without producing output, so the destination's file must not
    // exist yet.
    EXPECT_FALSE(QFile::exists(destino.pdf));
    ASSERT_TRUE(r.imprime(QStringLiteral("LASER-2")));
    EXPECT_EQ(testsupport::paginasPdf(destino.pdf).size(), contadas);
    EXPECT_EQ(r.paginas(), contadas);
    // A plain EXPECT_THROW could not look at the message, so the error is caught by hand and a
    // missing one is reported with ADD_FAILURE.
    try {
        r.imprime(QStringLiteral("OUTRA"));
        ADD_FAILURE() << "an unknown printer printed";
    } catch (const reports::ErroRelatorio& e) {
        EXPECT_TRUE(e.texto().endsWith(QStringLiteral("impressora \"OUTRA\" não encontrada"))) << e.texto().toStdString();
    }
    // Two entries and no more: counting the pages did not ask for a printer.
    EXPECT_EQ(destino.pedidas, QStringList({"LASER-2", "OUTRA"}));
    // A report that was given no rows at all counts zero pages.
    EXPECT_EQ(Relatorio(reports::Layout::carrega(amostra("AmostraListagem.json"))).contaPaginas(), 0);
}

TEST_F(RelatorioTest, PlanilhaTrazLinhasDoDetalheComoImpressas)
{
    const Listagem dados;
    Relatorio r = listagem(dados.regs);
    // The old .xls extension is accepted in the call, but the file is written as .xlsx under the
    // same base name.
    ASSERT_TRUE(r.exportaPlanilha(arquivo("ActvListagem.xls")));
    EXPECT_FALSE(QFile::exists(arquivo("ActvListagem.xls")));
    const QString xlsx = arquivo("ActvListagem.xlsx");
    ASSERT_TRUE(QFile::exists(xlsx));
    const QString folha = testsupport::parteDoXlsx(xlsx, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(folha.count(u"<row "_qs), 71);      // captions and one row per customer
    EXPECT_TRUE(folha.contains(u"Sub-Origem"_qs));
    // The rows hold SP and PR, so finding the full names shows that the detail hook also runs for
    // the sheet.
    EXPECT_TRUE(folha.contains(u"São Paulo"_qs));
    EXPECT_TRUE(folha.contains(u"Paraná"_qs));
    EXPECT_TRUE(folha.contains(u"CLIENTE 70"_qs));
    // Row 10 is stored as the bare number 1234.5, and the two decimals and separators come from
    // the cell style checked below.
    EXPECT_TRUE(folha.contains(u"<v>1234.5</v>"_qs));   // a number, not a text
    EXPECT_TRUE(testsupport::parteDoXlsx(xlsx, "xl/styles.xml").contains(u"#,##0.00"_qs));
}

TEST_F(RelatorioTest, SemLinhasAvisaENaoGeraArquivo)
{
    const core::Registros vazio = testsupport::registros({"CODIGO", "NOME", "CIDADE", "UF", "DTCAD", "LIMITE", "PESO",
                                                          "SEGMENTO"}, {});
    Relatorio r = listagem(vazio);
    // The script must know the message before geraPdf() shows it. An empty result is an answer to
    // the user and a false return, not an exception.
    roteiro.expect(Icon::Information, "Aviso..", u"Não há informações para este solicitado."_qs, Button::Ok);
    EXPECT_FALSE(r.geraPdf(arquivo("vazio.pdf")));
    EXPECT_FALSE(QFile::exists(arquivo("vazio.pdf")));
    ASSERT_EQ(roteiro.messages().size(), 1);
    EXPECT_EQ(roteiro.messages()[0].title, u"Aviso.."_qs);

    // The layout is changed in place on the same report, so the next run uses the new text and
    // title.
    r.layout().mensagemVazio = QStringLiteral("Nenhuma informação encontrada.");
    r.layout().tituloVazio = u"Atenção"_qs;
    roteiro.expect(Icon::Information, "Atenção", u"Nenhuma informação encontrada."_qs, Button::Ok);
    EXPECT_FALSE(r.visualiza());

    r.layout().mensagemVazio.clear();    // a layout whose caller says nothing
    // No message is queued this time: with an empty text the report returns false without saying
    // anything.
    EXPECT_FALSE(r.exportaPlanilha(arquivo("vazio.xlsx")));
    EXPECT_FALSE(QFile::exists(arquivo("vazio.xlsx")));
}

TEST_F(RelatorioTest, ColunaAusenteOuCodigoInvalidoNomeiaOLayoutENaoDeixaPdf)
{
    Relatorio r = Relatorio::carrega(amostra("AmostraListagem.json"));
    // The same columns as the sample, but without LIMITE, which the layout refers to. The row
    // itself is valid, so the missing column is the only reason to fail.
    r.defineRegistros(testsupport::registros({"CODIGO", "NOME", "CIDADE", "UF", "DTCAD", "PESO", "SEGMENTO"},
                                             {{1, "A", "B", "SP", QDate(2024, 1, 1), 1.0, "X"}}));
    const QString pdf = arquivo("falha.pdf");
    try {
        r.geraPdf(pdf);
        ADD_FAILURE() << "no error";
    } catch (const reports::ErroRelatorio& e) {
        EXPECT_TRUE(e.texto().contains(u"AmostraListagem"_qs)) << e.what();
        EXPECT_TRUE(e.texto().contains(u"LIMITE"_qs)) << e.what();
    }
    // A failed run must not leave a partial PDF behind.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_THROW(r.visualiza(), reports::ErroRelatorio);   // refused before any window opens

    // Letters cannot be Interleaved 2 of 5: the run stops and an older file stays as it was.
    QFile velho(pdf);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("antigo");
    velho.close();
    Relatorio ficha = Relatorio::carrega(amostra("AmostraFicha.json"));
    // 12AB has an even length, so it is the letters and not the count that make the barcode
    // impossible.
    ficha.defineRegistros(testsupport::registros({"NOME", "DOCUMENTO", "UF", "VENCIMENTO", "VALOR", "OBS", "FOTO",
                                                  "CODBARRA"},
                                                 {{"A", "B", "SP", QDate(2026, 1, 1), 1, "", "", "12AB"}}));
    try {
        ficha.geraPdf(pdf);
        ADD_FAILURE() << "no error";
    } catch (const reports::ErroRelatorio& e) {
        EXPECT_TRUE(e.texto().contains(u"AmostraFicha"_qs)) << e.what();
        // The message has to name the element as well as the layout, so that the faulty field can
        // be found.
        EXPECT_TRUE(e.texto().contains(u"barCodigo"_qs)) << e.what();
    }
    QFile lido(pdf);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    // The old content survives only if the target is left alone until the new PDF has been drawn
    // completely.
    EXPECT_EQ(lido.readAll(), QByteArray("antigo"));
}

namespace {

// One layout that must be refused: nome is the test's suffix, json the whole file, and falha a
// piece of text the error message has to contain.
struct CasoLayoutRuim {
    const char* nome;
    const char* json;
    const char16_t* falha;
};

class LayoutRuim : public testing::TestWithParam<CasoLayoutRuim> {};

TEST_P(LayoutRuim, RecusadoNomeandoArquivoEFalha)
{
    // This class does not derive from RelatorioTest, so it brings its own folder.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("Quebrado.json");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().json);
    f.close();
    try {
        reports::Layout::carrega(arquivo);
        ADD_FAILURE() << "accepted";
    } catch (const reports::ErroRelatorio& e) {
        EXPECT_TRUE(e.texto().contains(u"Relatório Quebrado"_qs)) << e.what();
        EXPECT_TRUE(e.texto().contains(arquivo)) << e.what();
        EXPECT_TRUE(e.texto().contains(QString::fromUtf16(GetParam().falha))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, LayoutRuim, testing::Values(
    CasoLayoutRuim{"chave_desconhecida", R"({"detalhe": {"altura": 200, "elementos": [
        {"tipo": "campo", "nome": "fldNome", "campoo": "NOME"}]}})", u"chave desconhecida \"campoo\""},
    CasoLayoutRuim{"tipo_desconhecido", R"({"detalhe": {"elementos": [{"tipo": "grafico3d"}]}})", u"\"grafico3d\" inválido"},
    CasoLayoutRuim{"imagem_ausente", R"({"detalhe": {"elementos": [{"tipo": "imagem", "nome": "imgLogo",
        "arquivo": "nao_existe.png"}]}})", u"nao_existe.png\" não encontrado"},
    CasoLayoutRuim{"fundo_ausente", R"({"fundo": {"arquivo": "fundo_nao.png"}, "detalhe": {}})", u"fundo_nao.png"},
    CasoLayoutRuim{"formato_desconhecido", R"({"detalhe": {"elementos": [{"tipo": "campo", "nome": "f", "campo": "X",
        "formato": "abc"}]}})", u"formato \"abc\" desconhecido"},
    CasoLayoutRuim{"json_quebrado", "{\"detalhe\": {\n\"altura\": 200,,\n}}", u"JSON inválido na linha 2"},
    CasoLayoutRuim{"escopo_sem_grupo", R"({"detalhe": {"elementos": [{"tipo": "soma", "nome": "s", "campo": "X",
        "escopo": "cidade"}]}})", u"escopo \"cidade\""},
    CasoLayoutRuim{"sem_detalhe", R"({"cabecalhoPagina": {"altura": 100}})", u"falta a seção \"detalhe\""},
    CasoLayoutRuim{"nome_repetido", R"({"detalhe": {"elementos": [{"tipo": "rotulo", "nome": "a"},
        {"tipo": "rotulo", "nome": "a"}]}})", u"elemento \"a\" repetido"},
    CasoLayoutRuim{"planilha_sem_elemento", R"({"detalhe": {}, "planilha": [{"titulo": "X", "elemento": "fldX"}]})",
        u"\"fldX\""},
    // Numbers beyond what a whole number or a colour can hold are refused, never converted.
    CasoLayoutRuim{"largura_enorme", R"({"detalhe": {"elementos": [{"tipo": "rotulo", "nome": "a",
        "largura": 1e300}]}})", u"\"largura\" deveria ser um número inteiro"},
    CasoLayoutRuim{"altura_alem_de_int", R"({"detalhe": {"altura": 2147483648}})",
        u"\"altura\" deveria ser um número inteiro"},
    CasoLayoutRuim{"margem_enorme", R"({"pagina": {"margens": -1e20}, "detalhe": {}})",
        u"\"margens\" deveria ser um número inteiro"},
    CasoLayoutRuim{"cor_fora_da_faixa", R"({"detalhe": {"corFundo": 1e12}})", u"cor"}),
    [](const auto& i) { return std::string(i.param.nome); });

} // namespace

TEST_F(RelatorioTest, ListagemDoBancoFormataDecimaisEDatasComoOServidorDevolve)
{
    core::Conexao& cx = testsupport::BancoDeTeste::instancia().conectaGeral();
    cx.executa("CREATE TABLE CLIENTES_REL (CODIGO INT, NOME VARCHAR(60), CIDADE VARCHAR(60), UF CHAR(2), DTCAD DATE, "
               "LIMITE DECIMAL(12,2), PESO DECIMAL(12,3), SEGMENTO VARCHAR(20)) CHARACTER SET latin1");
    // Rebuilds on the server the codes, limits, weights and segments of Listagem, so its totals
    // can serve as the expected ones. seq_1_to_70 is a MariaDB sequence table with the numbers 1
    // to 70. ELT counts from 1, hence the + 1: for 10 it picks the second name, PR. Only the dates
    // differ, counted from 31 January 2024, so row 10 falls on 10/02/2024.
    cx.executa("INSERT INTO CLIENTES_REL SELECT seq, CONCAT('CLIENTE ', seq), CONCAT('CIDADE ', seq % 7), "
               "ELT(seq % 3 + 1, 'SP', 'PR', 'MG'), DATE_ADD('2024-01-31', INTERVAL seq DAY), seq * 123.45, seq * 1.5, "
               "IF(seq <= 30, 'COMERCIO', IF(seq <= 55, 'INDUSTRIA', 'SERVICOS')) FROM seq_1_to_70");
    // The order matters: rows of a segment must arrive together for the groups to form, and in
    // code order for the running sum to be 55 × 123,45 = 6.789,75 at row 10.
    Relatorio r = listagem(cx.consulta("SELECT * FROM CLIENTES_REL ORDER BY SEGMENTO, CODIGO"));
    const QString pdf = arquivo("banco.pdf");
    ASSERT_TRUE(r.geraPdf(pdf));
    const QString tudo = testsupport::paginasPdf(pdf).join(u'\n');
    // Built only for its totals; its rows are not printed here.
    const Listagem esperado;
    EXPECT_TRUE(contem(tudo, u"\\b10\\s+CLIENTE 10\\s+CIDADE 3\\s+Paraná\\s+10/02/2024\\s+1\\.234,50\\s+15,000\\s+6\\.789,75"_qs));
    EXPECT_TRUE(contem(tudo, u"Total do segmento:\\s+"_qs
                                 + QRegularExpression::escape(Listagem::reais(esperado.soma("INDUSTRIA")))));
    EXPECT_TRUE(contem(tudo, u"Total R\\$:\\s+"_qs + QRegularExpression::escape(Listagem::reais(esperado.soma()))));
    EXPECT_TRUE(contem(tudo, u"Total de clientes:\\s+70\\b"_qs));
    cx.executa("DROP TABLE CLIENTES_REL");
}

TEST_F(RelatorioTest, GrupoSemCampoCabecalhoDoRelatorioEFichaSemDados)
{
    QFile f(arquivo("Grupos.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({
      "cabecalhoRelatorio": {"altura": 300, "elementos": [{"tipo": "rotulo", "texto": "ABERTURA DO RELATORIO", "largura": 5000, "altura": 300}]},
      "cabecalhoPagina": {"altura": 300, "elementos": [{"tipo": "campo", "nome": "fldCidadePagina", "campo": "CIDADE", "largura": 5000, "altura": 300}]},
      "grupos": [
        {"nome": "todos", "cabecalho": {"altura": 300, "elementos": [{"tipo": "rotulo", "texto": "UMA VEZ SO", "largura": 5000, "altura": 300}]},
         "rodape": {"altura": 300, "elementos": [{"tipo": "contador", "prefixo": "Geral: ", "largura": 5000, "altura": 300}]}},
        {"nome": "cidade", "campo": "CIDADE", "cabecalho": {"altura": 300, "elementos": [
           {"tipo": "campo", "campo": "CIDADE", "prefixo": "Cidade: ", "largura": 5000, "altura": 300}]},
         "rodape": {"altura": 300, "elementos": [{"tipo": "contador", "prefixo": "Na cidade: ", "largura": 5000, "altura": 300}]}},
        {"nome": "titulos", "cabecalho": {"altura": 300, "elementos": [{"tipo": "rotulo", "texto": "Codigo Nome", "largura": 5000, "altura": 300}]}}
      ],
      "detalhe": {"altura": 300, "elementos": [{"tipo": "campo", "campo": "NOME", "largura": 5000, "altura": 300}]}
    })");
    f.close();
    Relatorio r = Relatorio::carrega(f.fileName());
    r.defineRegistros(testsupport::registros({"CIDADE", "NOME"}, {{"CAMPINAS", "ANA"}, {"CAMPINAS", "BIA"},
                                                                 {"SANTOS", "CAIO"}}));
    ASSERT_TRUE(r.geraPdf(arquivo("grupos.pdf")));
    const QString texto = testsupport::paginasPdf(arquivo("grupos.pdf")).join(u'\n');
    const QStringList linhas = texto.split(u'\n', Qt::SkipEmptyParts);
    QStringList limpas;
    // Collapses the spaces that PDF text extraction uses to imitate positions, so whole lines can
    // be compared.
    for (const QString& l : linhas)
        limpas << l.simplified();
    // The exact order is the point: the report header comes before the page header, whose field
    // already shows the first row. When the city changes, its footer closes before the next header
    // opens, and at the end the inner footer (1) comes before the outer one (3).
    EXPECT_EQ(limpas, (QStringList {"ABERTURA DO RELATORIO", "CAMPINAS", "UMA VEZ SO", "Cidade: CAMPINAS", "Codigo Nome",
                                    "ANA", "BIA", "Na cidade: 2", "Cidade: SANTOS", "Codigo Nome", "CAIO",
                                    "Na cidade: 1", "Geral: 3"}));

    // A hook hiding the detail band (summary mode) leaves the groups and their counts.
    r.aoFormatar("detalhe", [](Formatacao& f) { f.secao().visivel = false; });
    ASSERT_TRUE(r.geraPdf(arquivo("resumo.pdf")));
    const QString resumo = testsupport::paginasPdf(arquivo("resumo.pdf")).join(u'\n');
    // The names vanish, yet the city still counts 2, so hidden rows have to go on feeding the
    // counters.
    EXPECT_FALSE(resumo.contains(u"ANA"_qs));
    EXPECT_TRUE(resumo.contains(u"Na cidade: 2"_qs));

    // A sheet filled by code alone: no rows, no empty-result message, one page.
    QFile s(arquivo("Folha.json"));
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // semDados lets the report run without rows; the same run in an ordinary layout would show the
    // empty-result message and produce no file.
    s.write(R"({"semDados": true, "detalhe": {"altura": 600, "elementos": [
        {"tipo": "campo", "nome": "lblrazaonome", "largura": 6000, "altura": 300}]}})");
    s.close();
    Relatorio folha = Relatorio::carrega(s.fileName());
    folha.elemento("lblrazaonome").texto = QStringLiteral("PADARIA ESTRELA");
    folha.aoIniciar([](reports::Layout& l) { l.pagina.paisagem = true; });   // set-up at report start
    ASSERT_TRUE(folha.geraPdf(arquivo("folha.pdf")));
    EXPECT_EQ(folha.paginas(), 1);
    // Only the shape of the page is checked, so 30 dpi is enough.
    const QStringList png = testsupport::pngsDoPdf(arquivo("folha.pdf"), "folha-paisagem", 30);
    ASSERT_EQ(png.size(), 1);
    const QImage pagina(png[0]);
    EXPECT_GT(pagina.width(), pagina.height());
    // The whole text of the file is compared, so nothing but the element filled by code may be
    // printed.
    EXPECT_EQ(testsupport::paginasPdf(arquivo("folha.pdf")).join(u'\n').trimmed(), u"PADARIA ESTRELA"_qs);
}

TEST_F(RelatorioTest, LayoutDaAreaLidoDosRecursosComSuasImagens)
{
    Relatorio r = Relatorio::daArea("amostras", "AmostraFicha");
    EXPECT_EQ(r.nome(), u"AmostraFicha"_qs);
    // The layout's picture must be found along with the layout itself, without a folder given by
    // the caller.
    EXPECT_FALSE(r.elemento("imgLogo").imagem.isNull());
    EXPECT_THROW(Relatorio::daArea("amostras", "NaoExiste"), reports::ErroRelatorio);
}
