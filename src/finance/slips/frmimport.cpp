/*
 * Runs a window that takes one chosen text file and hands it to one of several bank imports or to
 * the NF-e text import. The chosen path is kept in one member that the handlers read, so a file
 * has to be picked first. The three bank actions pass through a shared preparation step that
 * empties the log, checks the file and returns its lines. The two that write to the database then
 * run their import inside core::ExecutaGravacao, while the fee sum only calculates. Results reach
 * the user as messages, and the paid-slip import also fills and opens the log.
 */
#include "frmimport.h"

#include "arquivosbanco.h"

#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/globais.h"
#include "core/gravacao.h"
#include "core/nomeado.h"
#include "nfe/transmission/importanfetexto.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/relogio.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace finance::slips {
namespace {

using core::nomeado;

QPushButton* botaoImportacao(const QString& legenda, const char* nome)
{
    // In a dialog, Qt makes push buttons auto-default, so Enter in a text field could press one of
    // them. Turning this off keeps an import from starting by a stray Enter.
    auto* b = nomeado(new QPushButton(legenda), nome);
    b->setAutoDefault(false);
    return b;
}

const QString PROCESSO_CONCLUIDO = QStringLiteral("Processo Concluído !");

} // namespace

Frmimport::Frmimport(QWidget* parent)
    : FormularioProtegido(parent)
    , m_cmdArquivo(botaoImportacao(QStringLiteral("Escolher Arquivo..."), "cmdArquivo"))
    , m_txtArquivo(nomeado(new QLineEdit, "txtArquivo"))
    , m_btnbolpago(botaoImportacao(QStringLiteral("Importar Boletos Pagos"), "btnbolpago"))
    , m_impextrato(botaoImportacao(QStringLiteral("Importa Extrato"), "Impextrato"))
    , m_cmdsomatarifa(botaoImportacao(QStringLiteral("Soma Tarifa do Arquivo"), "cmdsomatarifa"))
    , m_cmdAplic(botaoImportacao(QStringLiteral("Importar Boletos Emitidos"), "CmdAplic"))
    , m_command1(botaoImportacao(QStringLiteral("NFE"), "Command1"))
    , m_txtCart(nomeado(new QLineEdit(QStringLiteral("17")), "TXTCART"))
    , m_mskMes(nomeado(new QLineEdit, "MskMes"))
    , m_lblAguarde(nomeado(new QLabel(QStringLiteral("AGUARDE....           .....         ....")), "LBLAGUARDE"))
{
    setObjectName(QStringLiteral("Frmimport"));
    setWindowTitle(QStringLiteral("Importar e Exportar"));
    m_txtArquivo->setReadOnly(true);
    m_txtArquivo->setMinimumWidth(360);
    m_mskMes->setInputMask(QStringLiteral("99/99"));

    auto* arquivo = new QHBoxLayout;
    arquivo->addWidget(m_txtArquivo, 1);
    arquivo->addWidget(m_cmdArquivo);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("TIPO CARTEIRA")), 0, 0);
    campos->addWidget(m_txtCart, 1, 0);
    campos->addWidget(new QLabel(QStringLiteral("MÊS")), 0, 1);
    campos->addWidget(m_mskMes, 1, 1);

    auto* botoes = new QVBoxLayout;
    for (QPushButton* b : {m_btnbolpago, m_impextrato, m_cmdsomatarifa, m_cmdAplic, m_command1})
        botoes->addWidget(b);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Arquivo")));
    raiz->addLayout(arquivo);
    raiz->addLayout(campos);
    raiz->addLayout(botoes);
    raiz->addWidget(m_lblAguarde);

    protege(m_cmdAplic, QStringLiteral("CAPTION"));
    protege(m_btnbolpago, QStringLiteral("CAPTION"));

    m_txtCart->installEventFilter(this);
    // textEdited fires for typing but not for setText, so rewriting the text here does not call
    // this handler again. setText moves the cursor to the end, hence the saved position is put
    // back; otherwise typing in the middle of the field would jump.
    connect(m_txtCart, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = m_txtCart->cursorPosition();
        m_txtCart->setText(core::maiusculas(t));
        m_txtCart->setCursorPosition(pos);
    });
    connect(m_cmdArquivo, &QPushButton::clicked, this, &Frmimport::escolheArquivo);
    connect(m_btnbolpago, &QPushButton::clicked, this, &Frmimport::ImportaBoletosPagos);
    connect(m_impextrato, &QPushButton::clicked, this, &Frmimport::Impextrato_Click);
    connect(m_cmdsomatarifa, &QPushButton::clicked, this, &Frmimport::cmdsomatarifa_Click);
    connect(m_command1, &QPushButton::clicked, this, &Frmimport::Command1_Click);
}

QString Frmimport::caminhoDoLog()
{
    return QDir(platform::pastaPrograma()).filePath(QString::fromLatin1(LogBoletosNaoEncontrados));
}

void Frmimport::carrega()
{
    // The MM/yy form has to fit the 99/99 input mask set in the constructor; March 2025 shows as
    // 03/25.
    m_mskMes->setText(platform::hoje().toString(QStringLiteral("MM/yy")));
    m_lblAguarde->hide();
}

void Frmimport::done(int r)
{
    // Set for any result code, because accepting and rejecting a dialog both pass through done.
    core::RECEBER_CARREGADO() = true;
    FormularioProtegido::done(r);
}

bool Frmimport::eventFilter(QObject* obj, QEvent* ev)
{
    // The selection waits for the event loop, since a mouse click that gives the focus also places
    // the cursor afterwards and would undo a selection made right here. The event itself still
    // goes on to the base class.
    if (obj == m_txtCart && ev->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_txtCart, &QLineEdit::selectAll);
    return FormularioProtegido::eventFilter(obj, ev);
}

void Frmimport::escolheArquivo()
{
    platform::FileRequest pedido;
    pedido.mode = platform::FileRequest::Mode::Open;
    pedido.title = QStringLiteral("Arquivo a importar");
    // A new choice opens in the folder of the previous file; the first one leaves the folder
    // empty.
    pedido.directory = m_caminho.isEmpty() ? QString() : QFileInfo(m_caminho).absolutePath();
    pedido.filter = QStringLiteral("Arquivos de texto (*.txt *.TXT);;Todos os arquivos (*)");
    const auto escolhido = platform::interaction().chooseFile(this, pedido);
    // Cancelling keeps the file chosen before, both in the member and in the text field.
    if (!escolhido || escolhido->isEmpty())
        return;
    m_caminho = QDir::toNativeSeparators(*escolhido);
    m_txtArquivo->setText(m_caminho);
}

// Returns true only with at least one line, and linhas is assigned only then. The log is emptied
// before the file is checked, so a refused file leaves an empty log instead of the previous run's
// entries. The inner block closes the log before the caller opens it again. A log that cannot be
// created also stops the extract import and the fee sum, which share this step.
bool Frmimport::preparaArquivo(QStringList& linhas)
{
    {
        QFile log(caminhoDoLog());
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            platform::aviso(this,
                            tr("Não foi possível criar o arquivo %1 (%2).").arg(caminhoDoLog(), log.errorString()),
                            platform::Icon::Critical, tr("Atenção"));
            return false;
        }
    }
    // The comparison ignores case and looks at the last three letters only. With no file chosen
    // the path is empty and ends here too, with the same message.
    if (!m_caminho.toUpper().endsWith(QStringLiteral("TXT"))) {
        platform::aviso(this, QStringLiteral("ESCOLHA O ARQUIVO CORRETO!!"), platform::Icon::Information);
        return false;
    }
    const ArquivoBanco a = LeArquivoBanco(m_caminho);
    if (!a.erro.isEmpty()) {
        platform::aviso(this, a.erro, platform::Icon::Critical, tr("Atenção"));
        return false;
    }
    if (a.linhas.isEmpty()) {
        platform::aviso(this, QStringLiteral("ARQUIVO ESTÁ VAZIO"), platform::Icon::Information);
        return false;
    }
    linhas = a.linhas;
    return true;
}

void Frmimport::ImportaBoletosPagos()
{
    QStringList linhas;
    if (!preparaArquivo(linhas))
        return;
    ResultadoBoletosPagos r;
    // The qualified name is needed: inside this method the plain name finds the member itself, not
    // the free function that does the import. The file name goes without its folder.
    if (!core::ExecutaGravacao(this, [&] {
            r = finance::slips::ImportaBoletosPagos(core::CONEXAO_GERAL(), linhas, QFileInfo(m_caminho).fileName(),
                                                    platform::agora());
        }))
        return;
    // The import can also report a failure through its result, separately from a failed write. In
    // that case the log stays empty and is not opened.
    if (!r.erro.isEmpty()) {
        platform::aviso(this, r.erro, platform::Icon::Critical, tr("Atenção"));
        return;
    }
    {
        // The file is opened without text mode, so the explicit CR LF goes out unchanged. The
        // lines are encoded as Windows-1252.
        QFile log(caminhoDoLog());
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QByteArray dados;
            for (const QString& l : r.log)
                dados += core::paraCp1252(l) + "\r\n";
            log.write(dados);
        }
    }
    platform::abreComProgramaPadrao(caminhoDoLog());
    platform::aviso(this, PROCESSO_CONCLUIDO, platform::Icon::Information);
}

void Frmimport::Impextrato_Click()
{
    QStringList linhas;
    if (!preparaArquivo(linhas))
        return;
    ResultadoExtrato r;
    if (!core::ExecutaGravacao(this, [&] { r = ImportaExtrato(core::CONEXAO_GERAL(), linhas, core::NomeComputador()); }))
        return;
    QString texto = PROCESSO_CONCLUIDO;
    // Lines without a numeric value do not stop the import; they are counted and mentioned only
    // when there are some.
    if (r.semValor > 0)
        texto += QStringLiteral("\n%1 linha(s) sem valor numérico não foram importadas.").arg(r.semValor);
    platform::aviso(this, texto, platform::Icon::Information);
}

void Frmimport::cmdsomatarifa_Click()
{
    QStringList linhas;
    if (!preparaArquivo(linhas))
        return;
    // Nothing is written to the database here, so the sum runs outside core::ExecutaGravacao.
    const SomaTarifas s = SomaTarifasDoExtrato(linhas);
    QString texto = QStringLiteral("SOMA TOTAL DA TARIFA = R$ ") + s.soma.texto();
    if (s.semValor > 0)
        texto += QStringLiteral("\n%1 linha(s) de tarifa sem valor numérico ficaram fora da soma.").arg(s.semValor);
    platform::aviso(this, texto, platform::Icon::Information);
}

// Skips preparaArquivo: the log stays as it is, and the path is passed on unchecked, empty if no
// file was chosen.
void Frmimport::Command1_Click() { nfe::transmission::ImportaNotaTextoDaJanelaImportacao(this, m_caminho); }

} // namespace finance::slips
