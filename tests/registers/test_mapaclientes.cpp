/*
 * Tests the map page that the customer register writes when its cmdMapa button is clicked, and the
 * hex text conversion that holds the page's logo. The Mapa fixture prepares the database, a
 * temporary drives folder and a recorded launcher. A test then inserts cities and clients, clicks
 * the button, and compares the files on the drive and the recorded launches with what it expects.
 * Where a message box is due, the ScriptedInteraction must be given its expectation before the
 * click. The conversion test at the end needs no fixture.
 */
#include "registers/frmcadcli.h"
#include "registers/mapaclientes.h"

#include "core/conexao.h"
#include "widgets/formularios.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/documentosgerados.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::qualquer;

namespace {

// Shorthand for the general connection. The Mapa constructor calls conectaGeral() before the first
// statement goes through it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// GoogleTest builds a new Mapa for each TEST_F, so the environment, the launcher log and the
// dialog start afresh each time. Members are destroyed in reverse order, so the dialog goes before
// the launcher and the environment it was used with.
struct Mapa : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::LancadorGravado lancador;
    std::unique_ptr<QDialog> m_dialogo;

    Mapa()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // The database helper is a shared instance, so rows from an earlier test could still be
        // there. Emptying these tables keeps the counts in the markers exact and leaves CONFIGURA
        // with the single row inserted below.
        for (const char* t : {"CLIENTES", "CIDADES", "CONFIGURA", "EMPRESAS"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO CONFIGURA (CONF_MAPA_CENTRO, CONF_MAPA_SERVIDOR) VALUES ('-22.9, -47.06', '')");
    }
    // The code is 1000 plus the rows already present: the first city gets 1000, the second 1001.
    // It stays unique as long as a test deletes no city between insertions.
    void cidade(const QString& nome, const QString& uf, const QString& localizacao)
    {
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM, CID_LOCALIZACAO) VALUES (?, ?, ?, ?)",
                     {QString::number(1000 + conta("CIDADES")), uf, nome, localizacao});
    }
    int conta(const QString& tabela)
    {
        return cx().consulta("SELECT COUNT(*) FROM " + tabela).campo(0).toInt();
    }
    // The defaults describe a client that counts on the map: flag "C", status "A", not inactive. A
    // test overrides just the column it is about. The city is stored by name and state, not by
    // CID_COD.
    void cliente(int codigo, const QString& cidade, const QString& uf, const QString& flag = "C",
                 const QString& status = "A", const QString& inativo = "N")
    {
        cx().executa("INSERT INTO CLIENTES SET CLICOD = ?, CLINOM = ?, CLIRAZ = ?, CLISTATUS = ?, CLIUF = ?, "
                     "CLICID = ?, CLI_FLAG = ?, CLIINAT = ?",
                     {codigo, "CLIENTE " + QString::number(codigo), "RAZAO", status, uf, cidade, flag, inativo});
    }
    // The "Map" button of the register as the program wires it.
    void clicaMapa()
    {
        // The dialog is created on the first click and kept, so later clicks in the same test act
        // on the same open form and must pick up database changes made in between.
        if (!m_dialogo) {
            m_dialogo.reset(core::criaFormulario("FrmCadCli", "Cadastro de Clientes"));
            static_cast<registers::FrmCadCli*>(m_dialogo.get())->abreSemPortao();
        }
        auto* botao = m_dialogo->findChild<QPushButton*>("cmdMapa");
        // A failed ASSERT returns from this helper alone; the calling test goes on to its own
        // checks.
        ASSERT_NE(botao, nullptr);
        // click() runs the connected slots before returning, which is why callers can check files
        // and launches on the next line.
        botao->click();
    }
    // The drives folder holds one subfolder per drive letter, so this is the file that messages
    // call C:\MAPA.HTML.
    QString pagina() const { return amb.drives() + "/c/MAPA.HTML"; }
    QString logo() const { return amb.drives() + "/c/LogoMapa.png"; }
    QStringList arquivosDosDrives() const
    {
        QStringList r;
        // Hidden files are listed too, so a hidden leftover would also make the "nothing written"
        // checks fail.
        for (const QFileInfo& f : QDir(amb.drives() + "/c").entryInfoList(QDir::Files | QDir::Hidden))
            r << f.fileName();
        return r;
    }
};

// The page's whole text for the given "locations" lines.
QByteArray paginaEsperada(const QString& centro, const QStringList& locais)
{
    QStringList l {
        "<!DOCTYPE html>",
        "<html>",
        "<head>",
        "<meta name=\"viewport\" content=\"initial-scale=1.0, user-scalable=no\" />",
        "<style type=\"text/css\">",
        "html { height: 100% }",
        "body { height: 100%; margin: 0; padding: 0 }",
        ".wrap { max-width: 75em; min-height: 40em; height:100%; width:100%; margin: 0 auto; padding-top: 0%;}",
        "#map-canvas { height: 100%; }",
        "</style>",
        "<script type=\"text/javascript\" src=\"https://maps.googleapis.com/maps/api/js?sensor=true\"></script>",
        "<script type=\"text/javascript\">",
        "var map;",
        "var posicao = new google.maps.LatLng(" + centro + ");",
        "var zoomLevel = 12;",
        "function initialize() {",
        "  var mapOptions = {",
        "    center: posicao,",
        "    zoom: zoomLevel",
        "  };",
        "  function LogoControl(controlDiv, map) {",
        "    controlDiv.style.padding = '5px';",
        "    var logo = document.createElement('div');",
        "    logo.style.backgroundImage = 'url(LogoMapa.png)';",
        "    logo.style.width = '611px';",
        "    logo.style.height = '139px';",
        "    logo.style.cursor = 'pointer';",
        "    logo.title = 'Click to set the map to Home';",
        "    controlDiv.appendChild(logo);",
        "    google.maps.event.addDomListener(logo, 'click', function() {",
        "      map.setCenter(posicao);",
        "      map.setZoom(zoomLevel);",
        "    });",
        "  }",
        "  map = new google.maps.Map(document.getElementById('map-canvas'), mapOptions);",
        "  var logoControlDiv = document.createElement('div');",
        "  var logoControl = new LogoControl(logoControlDiv, map);",
        "  logoControlDiv.index = 1;",
        "  map.controls[google.maps.ControlPosition.TOP_CENTER].push(logoControlDiv);",
        "  var locations = [",
    };
    // The location lines go in as given, each with its trailing comma. JavaScript ignores a comma
    // after the last array element, so the final one adds no empty entry.
    l += locais;
    l += QStringList {
        "  ];",
        "  for (var i = 0; i < locations.length; i++) {",
        "    new google.maps.Marker({",
        "      position: new google.maps.LatLng(locations[i][1], locations[i][2]),",
        "      title: locations[i][0],",
        "      map: map",
        "    });",
        "  }",
        "}",
        "google.maps.event.addDomListener(window, 'load', initialize);",
        "</script>",
        "</head>",
        "<body>",
        "<div class=\"wrap\">",
        "<div id=\"map-canvas\"></div>",
        "</div>",
        "</body>",
        "</html>",
    };
    // Lines are joined with CRLF and the last one gets its own. Latin-1 gives the same bytes as
    // Windows-1252 for the accented letters used here.
    return l.join("\r\n").toLatin1() + "\r\n";
}

// A file that is missing or can't be opened reads as empty, so comparing with a non-empty expected
// text also proves that the file exists.
QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(Mapa, PaginaLinhaALinhaComLogoENavegador)
{
    cidade("CAMPINAS", "SP", "-22.90,-47.06");
    cidade("BOM JESUS", "RS", "-28.67, -50.43");
    cidade("BOM JESUS", "RJ", "-21.13, -41.68");
    cidade("SANTOS", "SP", "");                     // no coordinates: no marker
    cidade("SÃO GONÇALO", "RJ", "-22.83, -43.05");
    cliente(1, "CAMPINAS", "SP");
    cliente(2, "CAMPINAS", "SP", "C", "A", "S");    // inactive: counted
    cliente(3, "CAMPINAS", "SP", "C", "I");         // deleted: not counted
    cliente(4, "CAMPINAS", "SP", "");               // not marked
    cliente(5, "BOM JESUS", "RS");
    cliente(6, "BOM JESUS", "RJ");
    cliente(7, "BOM JESUS", "RJ");
    cliente(8, "SANTOS", "SP");
    cliente(9, "SÃO GONÇALO", "RJ");
    cliente(10, "CAMPINAS", "RJ");                  // no such city in that state
    platform::Instalacao::setValor("NAVEGADOR", "navegador-da-loja");

    clicaMapa();

    // Clients 1 and 2 make CAMPINAS(2); 3, 4 and 10 drop out for the reasons noted above. BOM
    // JESUS is counted per state, two in RJ and one in RS, and RJ comes first although RS was
    // inserted first. Coordinates keep the spacing stored in the city row.
    const QByteArray esperada = paginaEsperada("-22.9, -47.06", {
        "  ['BOM JESUS(2)', -21.13, -41.68],",
        "  ['BOM JESUS(1)', -28.67, -50.43],",
        "  ['CAMPINAS(2)', -22.90,-47.06],",
        QString::fromUtf8("  ['SÃO GONÇALO(1)', -22.83, -43.05],"),
    });
    // Windows-1252: one byte per accented letter.
    const QByteArray gravada = leArquivo(pagina());
    // Both sides become strings so that a mismatch is printed as readable text.
    EXPECT_EQ(QString::fromLatin1(gravada).toStdString(), QString::fromLatin1(esperada).toStdString());
    // The literal is split after \xC7 because a hex escape takes all the hex digits that follow,
    // and the A of "ALO" would be read as one.
    EXPECT_TRUE(gravada.contains("S\xC3O GON\xC7" "ALO(1)"));

    QByteArray logoEmbutido;
    ASSERT_TRUE(registers::HexParaBytes(QString::fromLatin1(registers::LogoMapaHex), logoEmbutido));
    EXPECT_EQ(leArquivo(logo()), logoEmbutido);
    const QImage figura = QImage::fromData(logoEmbutido, "PNG");
    // The same 611 by 139 is written as the logo's width and height in the page script, so a new
    // image needs both changed.
    EXPECT_EQ(figura.size(), QSize(611, 139));
    EXPECT_TRUE(QString::fromLatin1(registers::LogoMapaHex).startsWith("89 50 4E 47 0D 0A 1A 0A"));

    // Stops the test here if nothing was launched, since the lines below index the first entry.
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].programa, "navegador-da-loja");
    EXPECT_EQ(lancador.pedidos[0].argumentos, QStringList {QDir::toNativeSeparators(pagina())});
    EXPECT_FALSE(lancador.pedidos[0].aguardou);

    // A second run replaces the page.
    cx().executa("UPDATE CLIENTES SET CLI_FLAG = '' WHERE CLIUF = 'RJ'");
    clicaMapa();
    // Clearing the flag in RJ removes clients 6, 7 and 9, and with them two markers. Client 5 in
    // RS and the two in CAMPINAS remain.
    EXPECT_EQ(leArquivo(pagina()),
              paginaEsperada("-22.9, -47.06", {"  ['BOM JESUS(1)', -28.67, -50.43],", "  ['CAMPINAS(2)', -22.90,-47.06],"}));
    // The launcher log accumulates, so the second click brings it to two.
    EXPECT_EQ(lancador.pedidos.size(), 2);

    // A browser that does not start is said, the page stays written.
    lancador.iniciaResultado = false;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Warning, "KORVANTO",
                   u"O mapa foi gravado em C:\\MAPA.HTML, mas o navegador \"navegador-da-loja\" não pôde ser iniciado "
                   u"(configuração NAVEGADOR)."_qs,
                   Button::Ok);
    clicaMapa();
    roteiro.verifyDone();
    EXPECT_TRUE(QFileInfo::exists(pagina()));
}

TEST_F(Mapa, SemLinhaNadaEscritoNemAberto)
{
    cidade("CAMPINAS", "SP", "-22.90,-47.06");
    cidade("SANTOS", "SP", "");
    cliente(1, "CAMPINAS", "SP", "");        // not marked
    cliente(2, "CAMPINAS", "SP", "C", "I");  // deleted
    cliente(3, "SANTOS", "SP");              // no coordinates
    cidade("QUEBRADA", "SP", "perto do rio");
    cliente(4, "QUEBRADA", "SP");            // coordinates that are not numbers
    testsupport::ScriptedInteraction roteiro;   // nothing is shown
    clicaMapa();
    // An empty folder means that the logo was not written either, not just the page. The names
    // found are printed on failure.
    EXPECT_TRUE(arquivosDosDrives().isEmpty()) << arquivosDosDrives().join(", ").toStdString();
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST_F(Mapa, NomesComAspasEBarraDaoScriptValido)
{
    cidade("SANTA BARBARA D'OESTE", "SP", "-22.75, -47.41");
    cidade("BARRA\\FUNDA", "SP", "-23.52, -46.66");
    cidade("FIM</script><script>alert(1)//", "SP", "-23.00, -46.00");
    cidade("QUEBRADA", "SP", "-23.1, -46.2); alert(1); (0");
    cidade("METADE", "SP", "-23.1");
    for (int i = 1; i <= 5; ++i) {
        const QString nomes[] = {"SANTA BARBARA D'OESTE", "BARRA\\FUNDA", "FIM</script><script>alert(1)//", "QUEBRADA",
                                 "METADE"};
        cliente(i, nomes[i - 1], "SP");
    }
    clicaMapa();
    const QString texto = QString::fromLatin1(leArquivo(pagina()));
    // QUEBRADA starts with two valid numbers but has text after them, and METADE has a single
    // number. Both cities must be left out whole, not cut down to the part that parses.
    EXPECT_FALSE(texto.contains("QUEBRADA"));
    EXPECT_FALSE(texto.contains("METADE"));
    // One closes the tag that loads the map library, the other the inline script. An HTML parser
    // ends a script at the first such tag even inside a string, so a city name written raw would
    // raise the count.
    EXPECT_EQ(texto.count("</script>"), 2);
#ifdef Q_OS_WIN
    const QString padrao = "explorer.exe";
#else
    const QString padrao = "xdg-open";
#endif
    ASSERT_EQ(lancador.pedidos.size(), 1);
    EXPECT_EQ(lancador.pedidos[0].programa, padrao);   // NAVEGADOR never set

    // The inline script, cut out and run against a stand-in of the map library.
    const QString abre = "<script type=\"text/javascript\">\r\n";
    // The library's script tag carries a src attribute, so this search text matches the inline
    // one.
    const qsizetype inicio = texto.indexOf(abre);
    ASSERT_GE(inicio, 0);
    const qsizetype fim = texto.indexOf("</script>", inicio);
    ASSERT_GT(fim, inicio);
    const QString script = texto.mid(inicio + abre.size(), fim - inicio - abre.size());
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("mapa.js");
    {
        // The inner block closes the file, which flushes it before node opens it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
    }
    // With --check, node parses the script without running it, so this covers syntax alone. The
    // run below covers the values.
    testsupport::rodaPrograma("node", {"--check", arquivo});

    const QString simulado = pasta.filePath("roda.js");
    {
        QFile f(simulado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("var marcas = [];\n"
                "var window = {};\n"
                "var document = { getElementById: function() { return {}; },\n"
                "  createElement: function() { return { style: {}, appendChild: function() {} }; } };\n"
                "var google = { maps: {\n"
                "  LatLng: function(a, b) { this.lat = a; this.lng = b; },\n"
                "  Map: function() { this.controls = { TOPO: [] }; },\n"
                "  ControlPosition: { TOP_CENTER: 'TOPO' },\n"
                "  Marker: function(o) { marcas.push([o.title, o.position.lat, o.position.lng]); },\n"
                "  event: { addDomListener: function(alvo, evento, f) { if (alvo === window) f(); } } } };\n");
        f.write(script.toUtf8());
        f.write("\nconsole.log(JSON.stringify(marcas));\n");
    }
    const QString marcas = QString::fromUtf8(testsupport::rodaPrograma("node", {simulado})).trimmed();
    // JSON doubles the backslash and prints -23.00 as -23. The x delimiter is needed because the
    // text itself contains a parenthesis followed by a quote, which would end a plain raw string.
    const std::string esperadas = R"x([["BARRA\\FUNDA(1)",-23.52,-46.66],)x"
                                  R"x(["FIM</script><script>alert(1)//(1)",-23,-46],)x"
                                  R"x(["SANTA BARBARA D'OESTE(1)",-22.75,-47.41]])x";
    EXPECT_EQ(marcas.toStdString(), esperadas);
}

TEST_F(Mapa, CentroQueNaoSaoDoisNumerosAvisaESemPagina)
{
    cidade("CAMPINAS", "SP", "-22.90,-47.06");
    cliente(1, "CAMPINAS", "SP");
    // Covers an empty value, a single number, two numbers with text after them, and no number.
    // Pasted into LatLng(...) the third would give "LatLng(-22.9, -47.06); alert(1);", which is
    // valid script, so the whole value has to be checked.
    for (const char* centro : {"", "-22.9", "-22.9, -47.06); alert(1", "centro"}) {
        SCOPED_TRACE(centro);
        cx().executa("UPDATE CONFIGURA SET CONF_MAPA_CENTRO = ?", {QString(centro)});
        // Created inside the loop so that each centre has its own expected warning, checked before
        // the next value is stored.
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Warning, "KORVANTO",
                       u"O centro do mapa (CONF_MAPA_CENTRO) não está configurado como latitude e longitude separadas "
                       u"por vírgula (ex.: -23.55, -46.63).\r\nO mapa não foi gerado."_qs,
                       Button::Ok);
        clicaMapa();
        roteiro.verifyDone();
        // The centre is checked before anything is written, so not even the logo appears.
        EXPECT_TRUE(arquivosDosDrives().isEmpty());
        EXPECT_TRUE(lancador.pedidos.isEmpty());
    }
}

TEST_F(Mapa, DrivesQueNaoSeGravamAvisamSemArquivoPelaMetade)
{
    cidade("CAMPINAS", "SP", "-22.90,-47.06");
    cliente(1, "CAMPINAS", "SP");
    // The drive's folder is a file: nothing can be written under it.
    ASSERT_TRUE(QDir(amb.drives()).removeRecursively());
    QDir().mkpath(amb.drives());
    {
        QFile f(amb.drives() + "/c");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    testsupport::ScriptedInteraction roteiro;
    // The rest of the text is the system's own words for the failure.
    roteiro.expect(Icon::Critical, "KORVANTO", testsupport::contendo(u"Não foi possível gravar o arquivo c:\\LogoMapa.png: "),
                   Button::Ok);
    clicaMapa();
    roteiro.verifyDone();
    // The placeholder must still be the only entry, and still empty, so no partial or temporary
    // file was left beside it.
    EXPECT_EQ(QDir(amb.drives()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList {"c"});
    EXPECT_EQ(QFileInfo(amb.drives() + "/c").size(), 0);
    EXPECT_TRUE(lancador.pedidos.isEmpty());
}

TEST(TextoHexadecimal, IdaEVoltaEPareNaoHexadecimal)
{
    // The length is given because the data contains a zero byte; without it the array would end
    // after the first eight bytes.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\xff\x10", 11);
    EXPECT_EQ(registers::BytesParaHex(bytes), "89 50 4E 47 0D 0A 1A 0A 00 FF 10");
    QByteArray lidos;
    EXPECT_TRUE(registers::HexParaBytes(registers::BytesParaHex(bytes), lidos));
    EXPECT_EQ(lidos, bytes);
    EXPECT_TRUE(registers::HexParaBytes("0a ff", lidos));
    EXPECT_EQ(lidos, QByteArray("\x0a\xff", 2));
    // lidos still holds two bytes from the call above, so this also shows that empty text succeeds
    // and clears the output.
    EXPECT_TRUE(registers::HexParaBytes("", lidos));
    EXPECT_TRUE(lidos.isEmpty());
    // The byte number in the message counts from one: in "89 50 4X 47" the bad pair is byte 3.
    // "-1" is refused although a signed number parser would accept it.
    const struct { const char* ruim; const char16_t* aviso; } casos[] = {
        {"89 5G", u"Tipos incompatíveis: \"5G\" não é um número hexadecimal (byte 2)."},
        {"-1 00", u"Tipos incompatíveis: \"-1\" não é um número hexadecimal (byte 1)."},
        {"89 50 4X 47", u"Tipos incompatíveis: \"4X\" não é um número hexadecimal (byte 3)."},
    };
    for (const auto& [ruim, aviso] : casos) {
        SCOPED_TRACE(ruim);
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Warning, "KORVANTO", QString::fromUtf16(aviso), Button::Ok);
        EXPECT_FALSE(registers::HexParaBytes(ruim, lidos));
        roteiro.verifyDone();
    }
}

} // namespace
