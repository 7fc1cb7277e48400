/*
 * Builds a web page with a map that marks each city by its customer count, then hands the page to
 * a browser. GeraMapaClientes drives the run: it queries the cities, checks the configured centre,
 * composes the page, writes the logo and the page to the same folder and starts the browser.
 * Coordinates reach the page's script as bare text, so LocalizacaoValida has to accept them first,
 * while names go through TextoParaScript. The hex helpers turn the stored logo text into the bytes
 * of the image file.
 */
#include "mapaclientes.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/lancador.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace registers {

namespace {

// The map service's public address, when the settings row names none.
const QString ServidorMapaPadrao = QStringLiteral("https://maps.googleapis.com");

// Gives 0 to 15 for a hex digit in either case and -1 for anything else, which HexParaBytes tests
// as "not a digit".
int valorHex(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// A file under the drives root, written whole or not at all.
void gravaInteiro(const QString& windowsPath, const QByteArray& conteudo)
{
    const QString local = platform::caminho(windowsPath);
    QDir().mkpath(QFileInfo(local).absolutePath());   // the mapped drive's folder
    // QSaveFile writes to a temporary file and replaces the target only on commit. Leaving early
    // through the throw discards the temporary file, so an earlier file of this name stays as it
    // was.
    QSaveFile f(local);
    // The order matters: write needs the open file, and commit may only run once the full length
    // was accepted.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw core::ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo ") + windowsPath + QStringLiteral(": ")
                                + f.errorString());
}

QString atributoHtml(QString texto)
{
    // The ampersand goes first; replaced later, it would also change the entities made by the
    // other lines, turning &quot; into &amp;quot;.
    texto.replace(u'&', QStringLiteral("&amp;"));
    texto.replace(u'"', QStringLiteral("&quot;"));
    texto.replace(u'<', QStringLiteral("&lt;"));
    texto.replace(u'>', QStringLiteral("&gt;"));
    return texto;
}

} // namespace

// Reads pairs of hex digits parted by one character, the form BytesParaHex writes. On a bad pair
// it tells the user and gives false, with bytes already resized and partly filled, so the caller
// must not use them then.
bool HexParaBytes(const QString& texto, QByteArray& bytes)
{
    // Each byte takes three characters except the last, which has no separator: "FF 0A" has 5, and
    // (5 + 1) / 3 gives 2. An empty text gives 0 bytes and counts as success.
    const int n = int((texto.size() + 1) / 3);
    bytes.resize(n);
    for (int i = 0; i < n; ++i) {
        const int p = i * 3;
        const int alto = p < texto.size() ? valorHex(texto.at(p)) : -1;
        const int baixo = p + 1 < texto.size() ? valorHex(texto.at(p + 1)) : -1;
        if (alto < 0 || baixo < 0) {
            // The byte is counted from 1 for the reader: in "FF G1" the pair at i = 1 fails and is
            // reported as "G1", byte 2.
            platform::aviso(nullptr,
                            QStringLiteral("Tipos incompatíveis: \"%1\" não é um número hexadecimal (byte %2).")
                                .arg(texto.mid(p, 2))
                                .arg(i + 1),
                            platform::Icon::Warning);
            return false;
        }
        // The first digit is the high half: "4E" gives 4 * 16 + 14 = 78.
        bytes[i] = char(alto * 16 + baixo);
    }
    return true;
}

QString BytesParaHex(const QByteArray& bytes)
{
    QString r;
    r.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            r += u' ';
        // The cast to uchar keeps bytes from 0x80 up from turning negative where char is signed.
        // The width of 2 with a zero fill keeps the pairs even, so 10 becomes "0A".
        r += QStringLiteral("%1").arg(uchar(bytes.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return r;
}

// Gives false with nothing written when the hex text is bad; HexParaBytes has already shown the
// message by then. A failed write throws from gravaInteiro instead.
bool RecriaLogoMapa(const QString& pasta)
{
    QByteArray bytes;
    if (!HexParaBytes(QString::fromLatin1(LogoMapaHex), bytes))
        return false;
    QString arquivo = pasta;
    // Either slash counts as an ending, so "c:\" stays as it is and "c:\mapa" gets its separator
    // before the file name.
    if (!arquivo.endsWith(u'\\') && !arquivo.endsWith(u'/'))
        arquivo += u'\\';
    gravaInteiro(arquivo + QStringLiteral("LogoMapa.png"), bytes);
    return true;
}

// Accepts two decimal numbers with a point, parted by one comma, such as "-23.55, -46.63". A
// decimal comma as in "-23,55, -46,63" fails. Only the form is checked, not the range of the
// degrees. LinhasMapaClientes puts these texts into the script unquoted, so loosening the pattern
// would let other text become script code.
bool LocalizacaoValida(const QString& texto)
{
    static const QRegularExpression numeros(QStringLiteral(
        R"(^\s*[-+]?(\d+(\.\d*)?|\.\d+)\s*,\s*[-+]?(\d+(\.\d*)?|\.\d+)\s*$)"));
    return numeros.match(texto).hasMatch();
}

// Escapes a text for use inside a quoted JavaScript string. Working character by character in one
// pass means that the backslashes it adds are not escaped again.
QString TextoParaScript(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
        case u'\\': r += QStringLiteral("\\\\"); break;
        case u'\'': r += QStringLiteral("\\'"); break;
        case u'"': r += QStringLiteral("\\\""); break;
        // "</script>" inside a name must not end the script element.
        case u'<': r += QStringLiteral("\\x3C"); break;
        case u'>': r += QStringLiteral("\\x3E"); break;
        case u'\n': r += QStringLiteral("\\n"); break;
        case u'\r': r += QStringLiteral("\\r"); break;
        case u'\t': r += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                r += c;
        }
    }
    return r;
}

QList<CidadeMapa> ConsultaMapaClientes()
{
    // One marker per city and state: two cities of one name in different states
    // are two markers. A city listed twice in CIDADES does not count its customers twice.
    const core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral(
        "SELECT CID_NOM, CID_EST, CID_LOCALIZACAO, COUNT(DISTINCT CLIENTES.CLICOD) AS qtd "
        "FROM CLIENTES INNER JOIN CIDADES ON CID_NOM = CLICID AND CID_EST = CLIUF "
        "WHERE CLISTATUS <> 'I' AND CLI_FLAG = 'C' AND CID_LOCALIZACAO <> '' "
        "GROUP BY CID_NOM, CID_EST, CID_LOCALIZACAO ORDER BY CID_NOM, CID_EST"));
    QList<CidadeMapa> cidades;
    for (const auto& linha : r.linhas()) {
        CidadeMapa c;
        c.nome = linha.value(0).toString();
        c.uf = linha.value(1).toString();
        c.localizacao = linha.value(2).toString().trimmed();
        c.qtd = linha.value(3).toInt();
        // A city whose location is not a usable pair is left out without a message, since one
        // malformed entry would spoil the script for the whole map.
        if (LocalizacaoValida(c.localizacao))
            cidades << c;
    }
    return cidades;
}

// Gives the page as lines without line ends; the caller joins them. Both centro and each
// localizacao must have passed LocalizacaoValida, as they are inserted unescaped.
QStringList LinhasMapaClientes(const QString& centro, const QString& servidor, const QList<CidadeMapa>& cidades)
{
    QString endereco = servidor.trimmed();
    if (endereco.isEmpty())
        endereco = ServidorMapaPadrao;
    // The path added below starts with a slash, so those at the end of the address are removed to
    // avoid a double one.
    while (endereco.endsWith(u'/'))
        endereco.chop(1);

    QStringList l;
    l << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("<head>")
      << QStringLiteral("<meta name=\"viewport\" content=\"initial-scale=1.0, user-scalable=no\" />")
      << QStringLiteral("<style type=\"text/css\">") << QStringLiteral("html { height: 100% }")
      << QStringLiteral("body { height: 100%; margin: 0; padding: 0 }")
      << QStringLiteral(".wrap { max-width: 75em; min-height: 40em; height:100%; width:100%; margin: 0 auto; "
                        "padding-top: 0%;}")
      << QStringLiteral("#map-canvas { height: 100%; }") << QStringLiteral("</style>")
      << QStringLiteral("<script type=\"text/javascript\" src=\"") + atributoHtml(endereco)
             + QStringLiteral("/maps/api/js?sensor=true\"></script>")
      << QStringLiteral("<script type=\"text/javascript\">") << QStringLiteral("var map;")
      << QStringLiteral("var posicao = new google.maps.LatLng(") + centro.trimmed() + QStringLiteral(");")
      << QStringLiteral("var zoomLevel = 12;") << QStringLiteral("function initialize() {")
      << QStringLiteral("  var mapOptions = {") << QStringLiteral("    center: posicao,")
      << QStringLiteral("    zoom: zoomLevel") << QStringLiteral("  };")
      << QStringLiteral("  function LogoControl(controlDiv, map) {")
      << QStringLiteral("    controlDiv.style.padding = '5px';")
      << QStringLiteral("    var logo = document.createElement('div');")
      << QStringLiteral("    logo.style.backgroundImage = 'url(LogoMapa.png)';")
      << QStringLiteral("    logo.style.width = '611px';") << QStringLiteral("    logo.style.height = '139px';")
      << QStringLiteral("    logo.style.cursor = 'pointer';")
      << QStringLiteral("    logo.title = 'Click to set the map to Home';")
      << QStringLiteral("    controlDiv.appendChild(logo);")
      << QStringLiteral("    google.maps.event.addDomListener(logo, 'click', function() {")
      << QStringLiteral("      map.setCenter(posicao);") << QStringLiteral("      map.setZoom(zoomLevel);")
      << QStringLiteral("    });") << QStringLiteral("  }")
      << QStringLiteral("  map = new google.maps.Map(document.getElementById('map-canvas'), mapOptions);")
      << QStringLiteral("  var logoControlDiv = document.createElement('div');")
      << QStringLiteral("  var logoControl = new LogoControl(logoControlDiv, map);")
      << QStringLiteral("  logoControlDiv.index = 1;")
      << QStringLiteral("  map.controls[google.maps.ControlPosition.TOP_CENTER].push(logoControlDiv);")
      << QStringLiteral("  var locations = [");
    // "Santos" with 12 customers at "-23.96, -46.33" gives ['Santos(12)', -23.96, -46.33],. The
    // unquoted pair thus becomes two array elements, read below as locations[i][1] and [2]. The
    // comma after the last entry adds no element in JavaScript. The state is not part of the
    // title, so cities of one name show it alike.
    for (const CidadeMapa& c : cidades)
        l << QStringLiteral("  ['") + TextoParaScript(c.nome) + u'(' + QString::number(c.qtd) + QStringLiteral(")', ")
                 + c.localizacao + QStringLiteral("],");
    // The script stands in the head, before the map-canvas element exists, so initialize is tied
    // to the window's load event instead of being called directly.
    l << QStringLiteral("  ];") << QStringLiteral("  for (var i = 0; i < locations.length; i++) {")
      << QStringLiteral("    new google.maps.Marker({")
      << QStringLiteral("      position: new google.maps.LatLng(locations[i][1], locations[i][2]),")
      << QStringLiteral("      title: locations[i][0],") << QStringLiteral("      map: map")
      << QStringLiteral("    });") << QStringLiteral("  }") << QStringLiteral("}")
      << QStringLiteral("google.maps.event.addDomListener(window, 'load', initialize);")
      << QStringLiteral("</script>") << QStringLiteral("</head>") << QStringLiteral("<body>")
      << QStringLiteral("<div class=\"wrap\">") << QStringLiteral("<div id=\"map-canvas\"></div>")
      << QStringLiteral("</div>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return l;
}

QString programaNavegador()
{
#ifdef Q_OS_WIN
    const QString padrao = QStringLiteral("explorer.exe");
#else
    const QString padrao = QStringLiteral("xdg-open");
#endif
    const QString valor = platform::Instalacao::valor(QLatin1String(ChaveNavegador), padrao).trimmed();
    // The default passed to valor is backed up here: a setting that holds only blanks also falls
    // back to it.
    return valor.isEmpty() ? padrao : valor;
}

void GeraMapaClientes(QWidget* pai)
{
    try {
        const QList<CidadeMapa> cidades = ConsultaMapaClientes();
        // Without a city to mark, the run ends silently and leaves existing files untouched.
        if (cidades.isEmpty())
            return;
        const QString centro = core::LeConfigura(QStringLiteral("CONF_MAPA_CENTRO"));
        // Checked before anything is written, so a bad centre leaves an earlier map page in place.
        if (!LocalizacaoValida(centro)) {
            platform::aviso(pai,
                            QStringLiteral("O centro do mapa (CONF_MAPA_CENTRO) não está configurado como latitude "
                                           "e longitude separadas por vírgula (ex.: -23.55, -46.63).\r\n"
                                           "O mapa não foi gerado."),
                            platform::Icon::Warning);
            return;
        }
        const QString servidor = core::LeConfigura(QStringLiteral("CONF_MAPA_SERVIDOR"));
        const QString texto = LinhasMapaClientes(centro, servidor, cidades).join(QStringLiteral("\r\n"))
                              + QStringLiteral("\r\n");

        // The page names LogoMapa.png without a folder, so the logo must lie beside MAPA.HTML;
        // changing one folder means changing the other.
        RecriaLogoMapa(QStringLiteral("c:\\"));
        const QString pagina = QStringLiteral("C:\\MAPA.HTML");
        gravaInteiro(pagina, core::paraCp1252(texto));
        const QString navegador = programaNavegador();
        // The browser gets the local path that platform::caminho gives, the same mapping
        // gravaInteiro used to write the page. If it does not start, the page stays on disk and
        // the message says where.
        if (!platform::lancador().inicia(navegador, {QDir::toNativeSeparators(platform::caminho(pagina))},
                                         platform::caminho(QStringLiteral("c:\\"))))
            platform::aviso(pai,
                            QStringLiteral("O mapa foi gravado em C:\\MAPA.HTML, mas o navegador \"%1\" não pôde ser "
                                           "iniciado (configuração NAVEGADOR).")
                                .arg(navegador),
                            platform::Icon::Warning);
    } catch (const core::Erro& e) {
        // A core::Erro from the steps above ends here as a message; files written before it are
        // not removed.
        platform::aviso(pai, core::MensagemParaOperador(e), platform::Icon::Critical);
    }
}

} // namespace registers
