/*
 * Lists the printers, remembers the one in use and sends raw bytes to it, through the Windows
 * spooler or the lp program. A report is built in the shared arquivo1(): AbreArquivoImpressao
 * opens a spool file there, the CLASSE_EPSON methods append control sequences and text, and
 * EnviaArquivoImpressao closes it, picks the printer from the configuration and sends the bytes.
 * AbrePortaImpressora instead ties arquivo1() directly to the current printer. The catalogue and
 * the channel can both be replaced by installed substitutes, and every lookup here goes through
 * their accessors.
 */
#include "impressoras.h"

#include "core/arquivos.h"
#include "core/configini.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/globais_arquivos.h"

#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/relogio.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>
#endif

namespace core {
namespace {

using platform::Icon;

class CatalogoReal final : public CatalogoImpressoras {
public:
    QStringList nomes() const override { return QPrinterInfo::availablePrinterNames(); }
    QString padrao() const override { return QPrinterInfo::defaultPrinterName(); }
};

class CanalReal final : public CanalImpressao {
public:
    bool enviaBruto(const QString& impressora, const QByteArray& dados, QString& erro) override
    {
#ifdef Q_OS_WIN
        // The spooler calls take non-const wide strings, so the name, the document title and the
        // data type are kept in local, writable buffers that outlive the calls.
        std::wstring nome = impressora.toStdWString();
        HANDLE h = nullptr;
        if (!OpenPrinterW(nome.data(), &h, nullptr)) {
            erro = QObject::tr("a impressora não pôde ser aberta (erro %1)").arg(GetLastError());
            return false;
        }
        std::wstring documento = L"KORVANTO";
        // RAW makes the spooler pass the bytes on unrendered, which the escape sequences depend
        // on.
        std::wstring tipo = L"RAW";
        DOC_INFO_1W info {documento.data(), nullptr, tipo.data()};
        bool ok = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)) != 0;
        if (ok) {
            ok = StartPagePrinter(h) != 0;
            DWORD escritos = 0;
            // A short write counts as a failure even when WritePrinter itself reports success.
            ok = ok && WritePrinter(h, const_cast<char*>(dados.constData()), DWORD(dados.size()), &escritos)
                && escritos == DWORD(dados.size());
            // Page and document are closed after a failed write as well, so that a started job is
            // not left open on the handle.
            EndPagePrinter(h);
            EndDocPrinter(h);
        }
        if (!ok)
            erro = QObject::tr("o spooler recusou o trabalho (erro %1)").arg(GetLastError());
        ClosePrinter(h);
        return ok;
#else
        const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (lp.isEmpty()) {
            erro = QObject::tr("o programa lp do sistema de impressão não está instalado");
            return false;
        }
        QTemporaryFile arquivo(QDir::tempPath() + "/korvanto-impressao-XXXXXX");
        // The flush matters because lp reads the file by its name, outside this object's buffer.
        // The temporary file is removed when arquivo goes out of scope, after executa has
        // returned.
        if (!arquivo.open() || arquivo.write(dados) != dados.size() || !arquivo.flush()) {
            erro = arquivo.errorString();
            return false;
        }
        // The bytes go in on standard input: no file name reaches the command line.
        const platform::Execucao e = platform::lancador().executa(
            lp, {QStringLiteral("-d"), impressora, QStringLiteral("-o"), QStringLiteral("raw")}, arquivo.fileName());
        if (!e.iniciou || e.codigoSaida != 0) {
            // What lp wrote to its error output is preferred as the reason; if it exits with code
            // 1 and writes nothing, the message names the code instead.
            erro = e.iniciou ? QString::fromLocal8Bit(e.saidaErro).trimmed() : QObject::tr("o lp não pôde ser iniciado");
            if (erro.isEmpty())
                erro = QObject::tr("o lp terminou com o código %1").arg(e.codigoSaida);
            return false;
        }
        return true;
#endif
    }
};

CatalogoReal g_catalogoReal;
// Null means the real catalogue is used; a substitute is only pointed to, never deleted here, so
// it must outlive its installation. The same holds for g_canal.
CatalogoImpressoras* g_catalogo = nullptr;
CanalReal g_canalReal;
CanalImpressao* g_canal = nullptr;
// Empty while no printer has been selected; otherwise a name exactly as the catalogue spelled it.
QString g_atual;

QString semBarras(QString s) { return s.remove('\\'); }

// The printer that stands for this workstation's own port LPT1.
QString impressoraDaPorta()
{
    return impressoraAtual();
}

} // namespace

CatalogoImpressoras& catalogoImpressoras() { return g_catalogo ? *g_catalogo : g_catalogoReal; }
void instalaCatalogoImpressoras(CatalogoImpressoras* substituto) { g_catalogo = substituto; }
CanalImpressao& canalImpressao() { return g_canal ? *g_canal : g_canalReal; }
void instalaCanalImpressao(CanalImpressao* substituto) { g_canal = substituto; }

// The default is asked for at each call and not stored, so a changed system default is followed
// for as long as nothing is selected.
QString impressoraAtual() { return g_atual.isEmpty() ? catalogoImpressoras().padrao() : g_atual; }
void reiniciaImpressoraAtual() { g_atual.clear(); }

void ListaImpressoras(QComboBox* lista)
{
    for (const QString& nome : catalogoImpressoras().nomes())
        lista->addItem(nome);
}

void ListaImpressoras(QListWidget* lista)
{
    for (const QString& nome : catalogoImpressoras().nomes())
        lista->addItem(nome);
}

// Compares the names with every backslash removed, so \\SRV01\EPSON finds an installed
// SRV01\EPSON. Letter case still counts. The result is the installed spelling, which ImprimeBruto
// needs for its exact match, or an empty string when nothing matches.
QString impressoraInstalada(const QString& nome)
{
    const QString procurado = semBarras(nome);
    for (const QString& instalada : catalogoImpressoras().nomes())
        if (semBarras(instalada) == procurado)
            return instalada;
    return {};
}

// A name that is not installed leaves the earlier selection in place.
void SelecionaImpressora(const QString& nome)
{
    const QString instalada = impressoraInstalada(nome);
    if (!instalada.isEmpty())
        g_atual = instalada;
}

bool EscolheImpressora(QWidget* parent)
{
    // Cleared first so that a dialog closed without printing leaves it empty; an older choice
    // would otherwise pass for a new one.
    IMPRESSORA_ESCOLHIDA().clear();
    FrmEscolheImpressora frm(parent);
    platform::interaction().runModal(&frm);
    if (IMPRESSORA_ESCOLHIDA().isEmpty()) {
        platform::aviso(parent,
                        QObject::tr("Impressora não escolhida. A impressão irá para a impressora padrão "
                                    "configurada no Windows."),
                        Icon::Critical, QObject::tr("Atenção"));
        return false;
    }
    SelecionaImpressora(IMPRESSORA_ESCOLHIDA());
    // True tells that a name was given; whether it became the current printer depends on the
    // lookup in SelecionaImpressora.
    return true;
}

// --- FrmEscolheImpressora ---

FrmEscolheImpressora::FrmEscolheImpressora(QWidget* parent)
    : QDialog(parent)
    , m_cmbImpr(new QComboBox)
    , m_cmdImprimir(new QPushButton(tr("Imprimir")))
{
    setObjectName("FrmEscolheImpressora");
    setWindowTitle(tr("Escolha de Impressora"));
    m_cmbImpr->setObjectName("cmbImpr");
    m_cmbImpr->setEditable(true);
    // The field accepts typed names, but typing one does not add it to the list.
    m_cmbImpr->setInsertPolicy(QComboBox::NoInsert);
    m_cmbImpr->setMinimumContentsLength(30);
    m_cmdImprimir->setObjectName("cmdImprimir");
    auto* rotulo = new QLabel(tr("Impressora"));
    rotulo->setBuddy(m_cmbImpr);

    auto* linha = new QHBoxLayout;
    linha->addWidget(m_cmbImpr, 1);
    linha->addWidget(m_cmdImprimir);
    // Setting this layout on the dialog also makes the dialog the parent, and so the owner, of the
    // widgets created above without one.
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(rotulo);
    raiz->addLayout(linha);
    setTabOrder(m_cmbImpr, m_cmdImprimir);

    m_cmbImpr->installEventFilter(this);
    // In an editable combo box the line edit is an object of its own that receives the typing, so
    // filtering the combo box alone would miss its keys.
    m_cmbImpr->lineEdit()->installEventFilter(this);
    connect(m_cmdImprimir, &QPushButton::clicked, this, &FrmEscolheImpressora::cmdImprimir_Click);

    // The first name added to an empty combo box becomes the current one, so pressing the button
    // straight away chooses the first printer listed.
    ListaImpressoras(m_cmbImpr);
}

// Selects the whole name when the field gains focus, so that typing replaces it, and makes Enter
// move on to the next control. Returning true consumes the key, which keeps the dialog from also
// treating Enter as a press of its default button. Everything else takes the normal path.
bool FrmEscolheImpressora::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cmbImpr || watched == m_cmbImpr->lineEdit()) {
        if (event->type() == QEvent::FocusIn) {
            m_cmbImpr->lineEdit()->selectAll();
        } else if (event->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(event)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmEscolheImpressora::cmdImprimir_Click()
{
    // Stored before the dialog closes, because EscolheImpressora reads it as soon as runModal
    // returns. An empty field counts there as no choice.
    IMPRESSORA_ESCOLHIDA() = m_cmbImpr->currentText();
    accept();
}

// --- CLASSE_EPSON ---

namespace {
constexpr char ESC = 27;
// The text is appended up to its terminating zero, so a parameter byte of 0 cannot be passed this
// way. esc("W1") gives the bytes 27, 87, 49.
QByteArray esc(const char* resto) { return QByteArray(1, ESC) + resto; }
QByteArray esc(char c) { return QByteArray(1, ESC) + c; }
} // namespace

// Only the text goes through paraCp1252; the control bytes are written as they are. Both go to
// whatever arquivo1() is open on, so a spool file or the port has to be opened first.
void CLASSE_EPSON::escreve(const QByteArray& sequencia, const QString& texto)
{
    arquivo1().escreve(sequencia + paraCp1252(texto));
}

// The quantity travels as a single byte, so a value outside 0 to 255 raises ErroConversao before
// anything is written. ESPACAMENTO_72_MANUAL(12) writes 27, 65, 12.
void CLASSE_EPSON::escreveQuantidade(const QByteArray& sequencia, int quantidade)
{
    if (quantidade < 0 || quantidade > 255)
        throw ErroConversao(QObject::tr("Espaçamento fora da faixa de 0 a 255: %1").arg(quantidade));
    arquivo1().escreve(sequencia + char(quantidade));
}

void CLASSE_EPSON::COMPRIMIDO(const QString& texto) { escreve(esc(char(15)), texto); }
// A lone control byte without ESC, which ends condensed print; EnviaArquivoImpressao puts it at
// the end of each spool file.
void CLASSE_EPSON::DESCOMPRIMIDO() { escreve(QByteArray(1, char(18))); }
// Two complete sequences in a row, 27 15 and 27 77: condensed print on top of the 12 cpi pitch.
void CLASSE_EPSON::SUPER_COMPRIMIDO() { escreve(esc(char(15)) + esc('M')); }
void CLASSE_EPSON::ESPACAMENTO_1_8() { escreve(esc('0')); }
void CLASSE_EPSON::ESPACAMENTO_7_72() { escreve(esc('1')); }
void CLASSE_EPSON::ESPACAMENTO_1_6() { escreve(esc('2')); }
// The unit is 1/216 inch, so 36 gives the spacing of ESPACAMENTO_1_6; the next method counts in
// 1/72 inch, where 12 gives the same.
void CLASSE_EPSON::ESPACAMENTO_216_MANUAL(int quantidade) { escreveQuantidade(esc('3'), quantidade); }
void CLASSE_EPSON::ESPACAMENTO_72_MANUAL(int quantidade) { escreveQuantidade(esc('A'), quantidade); }
void CLASSE_EPSON::TAMANHO_CARAC_10CPI(const QString& texto) { escreve(esc('P'), texto); }
void CLASSE_EPSON::TAMANHO_CARAC_12CPI(const QString& texto) { escreve(esc('M'), texto); }
void CLASSE_EPSON::CONDENSADO_ATIVA(const QString& texto) { escreve(esc(char(15)), texto); }
void CLASSE_EPSON::CONDENSADO_DESATIVA() { escreve(QByteArray(1, char(18))); }
void CLASSE_EPSON::TAMANHO_DUPLO_1_LINHA_ATIVA(const QString& texto) { escreve(esc(char(14)), texto); }
void CLASSE_EPSON::TAMANHO_DUPLO_1_LINHA_DESATIVA() { escreve(QByteArray(1, char(20))); }
// The switch is the digit character '1' or '0' (byte 49 or 48), as in the other two-character
// sequences below.
void CLASSE_EPSON::TAMANHO_DUPLO_ATIVA(const QString& texto) { escreve(esc("W1"), texto); }
void CLASSE_EPSON::TAMANHO_DUPLO_DESATIVA(const QString& texto) { escreve(esc("W0"), texto); }
void CLASSE_EPSON::NEGRITO_ATIVA(const QString& texto) { escreve(esc('E'), texto); }
void CLASSE_EPSON::NEGRITO_DESATIVA() { escreve(esc('F')); }
void CLASSE_EPSON::NEGRITO_DESATIVA_PARAMETRO(const QString& texto) { escreve(esc('F'), texto); }
void CLASSE_EPSON::PASSADA_DUPLA_ATIVA(const QString& texto) { escreve(esc('G'), texto); }
void CLASSE_EPSON::PASSADA_DUPLA_DESATIVA() { escreve(esc('H')); }
void CLASSE_EPSON::SOBREESCRITO_ATIVA(const QString& texto) { escreve(esc("S0"), texto); }
void CLASSE_EPSON::SUBESCRITO_ATIVA(const QString& texto) { escreve(esc("S1"), texto); }
// One sequence ends superscript and subscript alike.
void CLASSE_EPSON::SUBESCRITO_SOBRE_DESATIVA() { escreve(esc('T')); }
void CLASSE_EPSON::ITALICO_ATIVA(const QString& texto) { escreve(esc('4'), texto); }
void CLASSE_EPSON::ITALICO_DESATIVA() { escreve(esc('5')); }
void CLASSE_EPSON::SUBLINHADO_ATIVA(const QString& texto) { escreve(esc("-1"), texto); }
void CLASSE_EPSON::SUBLINHADO_DESATIVA() { escreve(esc("-0")); }
void CLASSE_EPSON::DRAFT_RAPIDA() { escreve(esc("x0")); }
void CLASSE_EPSON::NLQ_TRABALHADA() { escreve(esc("x1")); }
void CLASSE_EPSON::ROMAN() { escreve(esc("k0")); }
void CLASSE_EPSON::SANSSERIF() { escreve(esc("k1")); }
// ESC ! takes the byte after it as a mask of print modes, so the first character of texto is that
// mask and only what follows is printed.
void CLASSE_EPSON::COMBO(const QString& texto) { escreve(esc('!'), texto); }

// --- spool files and raw output ---

bool enderecoImpressoraValido(const QString& endereco)
{
    // \\HOST\SHARE or a bare name: letters, digits and a few marks; nothing a
    // command, an option or a path could make something else of.
    static const QRegularExpression forma(QStringLiteral(
        R"(^(\\\\[A-Za-z0-9][A-Za-z0-9._-]*\\)?[A-Za-z0-9][A-Za-z0-9 ._$-]*$)"));
    // The character class lets dots through, so a double dot needs its own test: A..B fits the
    // form but is refused. \\SRV01\EPSON passes; SRV01\EPSON without the leading pair, a name
    // starting with a hyphen and an empty one do not.
    return forma.match(endereco).hasMatch() && !endereco.contains(QStringLiteral(".."));
}

// Hands the reason back in motivo and shows no message, leaving that to the caller. The name must
// equal a catalogue entry exactly, backslashes included, before it reaches the channel.
bool ImprimeBruto(const QString& impressora, const QByteArray& dados, QString& motivo)
{
    if (impressora.isEmpty() || !catalogoImpressoras().nomes().contains(impressora)) {
        motivo = impressora.isEmpty() ? QObject::tr("Nenhuma impressora instalada nesta estação.")
                                      : QObject::tr("A impressora \"%1\" não está instalada nesta estação.").arg(impressora);
        return false;
    }
    return canalImpressao().enviaBruto(impressora, dados, motivo);
}

// Applies the same checks but tells the operator itself, so callers may ignore the result without
// a failure passing unseen.
bool ImprimeBruto(const QString& impressora, const QByteArray& dados)
{
    if (impressora.isEmpty() || !catalogoImpressoras().nomes().contains(impressora)) {
        platform::aviso(nullptr,
                        impressora.isEmpty()
                            ? QObject::tr("Nenhuma impressora instalada nesta estação. Nada foi impresso.")
                            : QObject::tr("A impressora \"%1\" não está instalada nesta estação. Nada foi impresso.")
                                  .arg(impressora),
                        Icon::Critical, QObject::tr("Atenção"));
        return false;
    }
    QString erro;
    if (!canalImpressao().enviaBruto(impressora, dados, erro)) {
        platform::aviso(nullptr, QObject::tr("Não foi possível imprimir em \"%1\": %2").arg(impressora, erro),
                        Icon::Critical, QObject::tr("Atenção"));
        return false;
    }
    return true;
}

QString AbreArquivoImpressao()
{
    const QString pasta = QDir(platform::pastaDados()).filePath(QStringLiteral("IMPRESSOES"));
    // mkpath also succeeds when the folder already exists. A failure throws before arquivo1() is
    // touched.
    if (!QDir().mkpath(pasta))
        throw ErroArquivo(QObject::tr("Não foi possível criar a pasta %1").arg(pasta));
    // The name is IMP followed by twelve digits: day, month, two-digit year, hour, minute and
    // second.
    const QString arquivo =
        QDir(pasta).filePath("IMP" + platform::agora().toString(QStringLiteral("ddMMyyHHmmss")) + ".TXT");
    // Left open on return, so that the writes that follow land in this file until
    // EnviaArquivoImpressao closes it.
    arquivo1().abre(arquivo);
    return arquivo;
}

bool EnviaArquivoImpressao()
{
    // Has to be written before the close below, so that the printer is not left in condensed mode
    // for the next job.
    CLASSE_EPSON().DESCOMPRIMIDO();
    // The path is taken before the file is closed, since it is needed to read the file back.
    const QString spool = arquivo1().caminho();
    FechaArquivo1();

    const QString config = caminhoLocal(QStringLiteral("C:\\CONFIG.INI"));
    QString impressora;
    // Only the exact value SIM selects this station's current printer; with anything else the
    // configured address has to be well formed and installed. The early returns below send
    // nothing, and the spool file stays on disk whatever the outcome.
    if (LeChaveConfig(config, QStringLiteral("SERVIDOR:")) != "SIM") {
        const QString endereco = LeChaveConfig(config, QStringLiteral(u"ENDEREÇO_IMPRE:")).trimmed();
        if (!enderecoImpressoraValido(endereco)) {
            platform::aviso(nullptr,
                            QObject::tr("O endereço da impressora \"%1\" em C:\\CONFIG.INI não é um nome de "
                                        "compartilhamento (\\\\SERVIDOR\\IMPRESSORA). Nada foi impresso.")
                                .arg(endereco),
                            Icon::Critical, QObject::tr("Atenção"));
            return false;
        }
        // The address may be written with other backslashes than the installed name; from here on
        // the installed spelling is used.
        impressora = impressoraInstalada(endereco);
        if (impressora.isEmpty()) {
            platform::aviso(nullptr,
                            QObject::tr("A impressora \"%1\" não está instalada nesta estação. Nada foi impresso.")
                                .arg(endereco),
                            Icon::Critical, QObject::tr("Atenção"));
            return false;
        }
    } else {
        impressora = impressoraDaPorta();
    }

    QFile f(spool);
    if (!f.open(QIODevice::ReadOnly)) {
        platform::aviso(nullptr, QObject::tr("Não foi possível ler o arquivo %1: %2").arg(spool, f.errorString()),
                        Icon::Critical, QObject::tr("Atenção"));
        return false;
    }
    return ImprimeBruto(impressora, f.readAll());
}

void AbrePortaImpressora()
{
    // Closes whatever arquivo1() had open before it is pointed at a new destination.
    FechaArquivo1();
    // The printer is looked up when the bytes are handed over, not now, so a selection made in
    // between counts. The result is dropped because this ImprimeBruto reports its own failures.
    arquivo1().abreDestino(QStringLiteral("LPT1"),
                           [](const QByteArray& dados) { ImprimeBruto(impressoraDaPorta(), dados); });
}

} // namespace core
