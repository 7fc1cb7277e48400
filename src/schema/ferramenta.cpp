/*
 * Supports the schema tool with a progress panel, the connection to information_schema, the
 * running of commands and the handling of text files. The panel keeps its own copy of what it
 * shows, so it also works with no widgets linked. ConectaInformationSchema opens the one shared
 * connection; executaComando then gathers ordinary server errors in a list that informaResultado
 * reports, while a lost connection interrupts the run with an exception.
 */
#include "ferramenta.h"

#include "core/configini.h"
#include "core/cp1252.h"
#include "core/decimal.h"
#include "core/textos.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/lancador.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSaveFile>

namespace schema {

QString visualizadorTextoPadrao()
{
#ifdef Q_OS_WIN
    return QStringLiteral("NOTEPAD.EXE");
#else
    return QStringLiteral("xdg-open");
#endif
}

// Null widgets are accepted, as the methods test each one before use. Values already held are not
// pushed to the new widgets, which show them at the next update.
void Painel::liga(QWidget* janela, QLabel* status, QLabel* erros, QLabel* percorrido, QProgressBar* barra,
                  QListWidget* relatorio)
{
    m_janela = janela;
    m_lblStatus = status;
    m_lblErros = erros;
    m_lblPercorrido = percorrido;
    m_barraWidget = barra;
    m_lista = relatorio;
}

void Painel::setStatus(const QString& texto)
{
    m_status = texto;
    if (m_lblStatus)
        m_lblStatus->setText(texto);
}

void Painel::setErros(const QString& texto)
{
    m_erros = texto;
    if (m_lblErros)
        m_lblErros->setText(texto);
}

// The count is kept as the displayed text; an empty or non-numeric text counts as 0.
int Painel::numeroErros() const
{
    bool ok = false;
    const int n = m_erros.trimmed().toInt(&ok);
    return ok ? n : 0;
}

void Painel::progresso(qint64 i, qint64 n)
{
    // Avoids a division by zero; the previous progress stays as it was.
    if (n <= 0)
        return;
    // For 1 of 4 this is 100 / 4 = 25. For 5 of 4 it is 125, which the label shows while the bar
    // is held at 100.
    const core::Decimal p = core::Decimal(static_cast<long long>(i) * 100) / core::Decimal(static_cast<long long>(n));
    const QString percorrido = p.formata(0) + u'%';
    m_barra = int(std::clamp<long long>(p.arredonda(0).paraInteiro(), 0, 100));
    // The label's own text is compared too, so a label linked after the value was computed still
    // gets it.
    if (percorrido != m_percorrido || (m_lblPercorrido && m_lblPercorrido->text() != percorrido)) {
        m_percorrido = percorrido;
        if (m_lblPercorrido)
            m_lblPercorrido->setText(m_percorrido);
    }
    if (i >= n)
        m_ultimaRepintura.invalidate();   // the end of a step is always shown
    repinta();
}

void Painel::adicionaRelatorio(const QString& linha)
{
    m_relatorio << linha;
    if (m_lista)
        m_lista->addItem(linha);
}

void Painel::repinta()
{
    // Repainting for every item made a check several times slower in its
    // window than without one: the window catches up at most every 50 ms.
    if (!m_janela) {
        // With no window there is nothing to repaint: the bar is set at once and no events are
        // processed.
        if (m_barraWidget)
            m_barraWidget->setValue(m_barra);
        return;
    }
    if (m_ultimaRepintura.isValid() && m_ultimaRepintura.elapsed() < IntervaloRepinturaMs)
        return;
    // the bar repaints itself at once on a new value: it follows here, with the window
    if (m_barraWidget && m_barraWidget->value() != m_barra)
        m_barraWidget->setValue(m_barra);
    // Pending events run here, clicks included, so code of the window may be entered in the middle
    // of the caller's loop.
    QCoreApplication::processEvents();
    m_ultimaRepintura.start();
}

PainelRegistro Painel::registro()
{
    // The callbacks hold a pointer to this panel, which must outlive the returned object.
    return {[this](const QString& t) { setStatus(t); }, [this](const QString& t) { adicionaRelatorio(t); }};
}

core::Conexao& CONEXAO_SCHEMA()
{
    static core::Conexao cx(QStringLiteral("CONEXAO_SCHEMA"));
    return cx;
}

QString PortaDoArquivo(QWidget* parent)
{
    const QString texto = core::CL_DIVERSOS::instancia().LER_ARQ(QStringLiteral("C:\\porta.txt"), 1).trimmed();
    if (texto.isEmpty())
        return {};
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,5}$"));
    // Five digits at most keep toInt from overflowing, and the range test then refuses 0 and
    // 99999. Converting back to text drops leading zeros: "03306" becomes "3306".
    if (numero.match(texto).hasMatch() && texto.toInt() >= 1 && texto.toInt() <= 65535) {
        const QString porta = QString::number(texto.toInt());
        platform::aviso(parent,
                        QStringLiteral("Atenção, sistema foi configurado para se conectar ao banco de dados "
                                       "utilizando a porta: ")
                            + porta,
                        platform::Icon::Information);
        return porta;
    }
    platform::aviso(parent,
                    QStringLiteral("Atenção, o arquivo C:\\porta.txt não contém uma porta válida (1 a 65535) "
                                   "e foi ignorado."),
                    platform::Icon::Warning);
    return {};
}

void ConectaInformationSchema(Painel& painel)
{
    core::Conexao& cx = CONEXAO_SCHEMA();
    // Closing first lets a repeated call reconnect with the current settings.
    cx.fecha();
    QString porta = PortaDoArquivo(painel.janela());
    if (porta.isEmpty())
        porta = platform::Instalacao::valor(platform::chaves::PortaBanco);
    const QString pastaOdbc = platform::Instalacao::valor(platform::chaves::PastaOdbc);
    // unixODBC finds its driver list through this variable, so it must be set before the
    // connection opens. A value already in the environment wins.
    if (!pastaOdbc.isEmpty() && qEnvironmentVariableIsEmpty("ODBCSYSINI"))
        qputenv("ODBCSYSINI", pastaOdbc.toLocal8Bit());
    core::ParametrosConexao p;
    p.driver = platform::Instalacao::valor(platform::chaves::DriverOdbc, platform::chaves::DriverOdbcPadrao);
    p.servidor = core::ini().INI_IP;
    p.banco = QStringLiteral("information_schema");
    const platform::CredencialAdmin admin = platform::credencialAdministrador();
    p.usuario = admin.usuario;
    p.senha = admin.senha;
    p.porta = porta;
    QString erro;
    if (!cx.abre(core::TextoConexao(p), &erro))
        throw core::ErroBanco(QStringLiteral("Não foi possível conectar ao information_schema do servidor ")
                              + p.servidor + QStringLiteral(": ") + erro);
}

// The connection itself sits in information_schema, so the name of the schema under comparison has
// to come from the settings.
QString esquemaComparado() { return core::ini().INI_BANCO; }

bool conexaoPerdida(const core::ErroBanco& erro)
{
    static const QStringList numeros {QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                      QStringLiteral("2002"), QStringLiteral("2003")};
    // SQLSTATE class 08 is the standard's connection exception; the native numbers catch a loss
    // reported under another state.
    return erro.estado().startsWith(QLatin1String("08")) || numeros.contains(erro.numero());
}

bool executaComando(core::Conexao& cx, const QString& comando, QList<Falha>& falhas)
{
    try {
        cx.executa(comando);
        return true;
    } catch (const core::ErroBanco& e) {
        // Not added to the list: the commands that follow would fail for the same reason, so the
        // exception stops the caller's loop.
        if (conexaoPerdida(e) || !cx.aberta()) {
            cx.fecha();
            throw ErroConexaoPerdida(e.texto(), e.numero(), e.estado());
        }
        // Only the first line of the message is kept, so that a failure fits one line of the
        // report.
        falhas.append({comando, e.texto().section(u'\n', 0, 0).trimmed()});
        return false;
    }
}

ModoEstrito::ModoEstrito(core::Conexao& cx) : m_cx(cx)
{
    // Kept here, not in a session variable, so that guards may nest.
    m_anterior = m_cx.consulta(QStringLiteral("SELECT @@SESSION.sql_mode")).texto(0);
    m_cx.executa(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'"));
}

ModoEstrito::~ModoEstrito()
{
    // The saved mode is pasted into a quoted literal, hence the check. An empty mode passes and is
    // restored as empty.
    static const QRegularExpression modo(QStringLiteral("^[A-Za-z_,]*$"));
    try {
        if (m_cx.aberta() && modo.match(m_anterior).hasMatch())
            m_cx.executa(QStringLiteral("SET SESSION sql_mode = '%1'").arg(m_anterior));
    } catch (...) {
    }
}

void informaResultado(Painel& painel, const QList<Falha>& falhas, const QString& sucesso)
{
    if (falhas.isEmpty()) {
        platform::aviso(painel.janela(), sucesso, platform::Icon::Information);
        return;
    }
    // The report receives every failure, the message box the first 20: with 25 failures it ends in
    // "... e mais 5."
    constexpr int mostradas = 20;
    QString texto = QStringLiteral("Atenção, %1 comando(s) não foram executados pelo servidor:").arg(falhas.size());
    for (int i = 0; i < falhas.size(); ++i) {
        const Falha& f = falhas[i];
        painel.adicionaRelatorio(QStringLiteral("Falha: ") + f.comando + QStringLiteral(" - ") + f.erro);
        if (i < mostradas)
            texto += QStringLiteral("\r\n\r\n") + f.comando + QStringLiteral("\r\n") + f.erro;
    }
    if (falhas.size() > mostradas)
        texto += QStringLiteral("\r\n\r\n... e mais %1.").arg(falhas.size() - mostradas);
    platform::aviso(painel.janela(), texto, platform::Icon::Critical);
}

void abreNoVisualizador(const QString& arquivoLocal)
{
    const QString programa = platform::Instalacao::valor(chaves::VisualizadorTexto, visualizadorTextoPadrao());
    platform::lancador().inicia(programa, {QDir::toNativeSeparators(arquivoLocal)});
}

void gravaArquivoFerramenta(const QString& arquivoLocal, const QByteArray& conteudo)
{
    QDir().mkpath(QFileInfo(arquivoLocal).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the earlier file whole. A folder that could not be created shows up as a failed open.
    QSaveFile f(arquivoLocal);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) < 0 || !f.commit())
        throw core::ErroArquivo(QStringLiteral("Não foi possível gravar ") + arquivoLocal);
}

QStringList linhasDoArquivo(const QString& arquivoLocal)
{
    QFile f(arquivoLocal);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString texto = core::deCp1252(f.readAll());
    if (texto.isEmpty())
        return {};
    // Only CR LF separates lines, and a final one yields an empty last item: "A\r\nB\r\n" gives
    // "A", "B" and "". A file that cannot be opened gives the same empty list as an empty file.
    return texto.split(QStringLiteral("\r\n"));
}


} // namespace schema
