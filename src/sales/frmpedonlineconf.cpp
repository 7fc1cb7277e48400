/*
 * Runs a dialog that exchanges a seller's text files with an FTP server. Outgoing data is
 * generated into a local folder, uploaded and then moved to a backup folder; incoming files are
 * downloaded, removed from the server, parsed, written to the database and then backed up too. In
 * both directions a file leaves its source only after the step before it has succeeded. The
 * account read on opening is shared by the transfers, and the lists are rebuilt from disk or
 * server after each operation, so they hold bare names that handlers turn back into paths.
 */
#include "frmpedonlineconf.h"

#include "pedidosftp.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/erros.h"
#include "core/nomeado.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "schema/ferramenta.h"
#include "shell/frmconfgerais.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sales {
namespace {

using core::nomeado;
using platform::Icon;

const QStringList PASTA_TESTING {QStringLiteral("testing")};
// Server folders are given as one list entry per level. Downloads and deletions use this one,
// uploads use the next.
const QStringList PASTA_RETORNO {QStringLiteral("testing"), QStringLiteral("retorno")};
const QStringList PASTA_REMESSA {QStringLiteral("testing"), QStringLiteral("remessa")};

QPushButton* botaoFtp(const QString& texto, const char* nome)
{
    auto* b = nomeado(new QPushButton(texto), nome);
    // Inside a dialog, push buttons are auto-default, so Enter in the seller box could press one
    // of them and start a transfer.
    b->setAutoDefault(false);
    return b;
}

void avisoSemTitulo(QWidget* pai, const QString& texto, Icon icone = Icon::None)
{
    platform::aviso(pai, texto, icone);
}

// The .txt files of a local folder, by name (case ignored).
QStringList arquivosTxt(const QString& pasta)
{
    QDir d(pasta);
    d.setNameFilters({QStringLiteral("*.txt")});
    d.setFilter(QDir::Files);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    // Gives names without the folder, so callers must join them to the same folder again. A folder
    // that doesn't exist gives an empty list.
    return d.entryList();
}

void preencheLista(QListWidget* lista, const QStringList& nomes)
{
    // Clearing also drops the selection, so after a refresh the user has to pick a file again.
    lista->clear();
    lista->addItems(nomes);
}

QString escolhido(const QListWidget* lista)
{
    // A list can have a current row that isn't selected, so both are tested. With no real choice
    // the result is an empty string, which the handlers take as "nothing chosen".
    const QListWidgetItem* item = lista->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Moves a local file into C:\backup1\ under its name, replacing a copy there.
bool moveParaBackup1(const QString& origem)
{
    // The result of mkpath isn't tested here: if the folder can't be made, the rename and the copy
    // below fail and the caller gets false.
    QDir().mkpath(PastaBackup1());
    const QString destino = QDir(PastaBackup1()).filePath(QFileInfo(origem).fileName());
    // QFile::rename and QFile::copy refuse to overwrite, so an older copy with the same name has
    // to go first.
    if (QFile::exists(destino) && !QFile::remove(destino))
        return false;
    if (QFile::rename(origem, destino))
        return true;
    // Second try when the rename fails. The source is removed only after a complete copy; if that
    // removal fails the result is false even though the backup exists.
    return QFile::copy(origem, destino) && QFile::remove(origem);
}

} // namespace

FrmPedOnLineConf::FrmPedOnLineConf(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPedOnLineConf"));
    setWindowTitle(QStringLiteral("Pedidos OnLine Configuração/Comunicação"));
    // The widgets must exist before liga() connects them. Server and database are left alone until
    // the dialog is first shown.
    monta();
    liga();
}

void FrmPedOnLineConf::monta()
{
    cmbmot = nomeado(new QComboBox, "cmbmot");
    cmbmot->setEditable(true);
    // Typed text is never added to the list, so a seller may be typed freely and the handlers read
    // the text, not the index.
    cmbmot->setInsertPolicy(QComboBox::NoInsert);
    cmbmot->setMinimumWidth(260);
    fraLocal = nomeado(new QGroupBox(QStringLiteral("Upload")), "fraLocal");
    optremessa = nomeado(new QRadioButton(QStringLiteral("Remessa")), "optremessa");
    drvList = nomeado(new QLabel, "drvList");
    dirList = nomeado(new QLabel, "dirList");
    filList = nomeado(new QListWidget, "filList");
    cmdExportArq = botaoFtp(QStringLiteral("Gerar Cadastro"), "cmdExportArq");
    Command2 = botaoFtp(QStringLiteral("Enviar >"), "Command2");
    Frame1 = nomeado(new QGroupBox(QStringLiteral("Download")), "Frame1");
    optretorno = nomeado(new QRadioButton(QStringLiteral("Retorno")), "optretorno");
    List1 = nomeado(new QListWidget, "List1");
    Command1 = botaoFtp(QStringLiteral("Receber Pedidos"), "Command1");
    Drive1 = nomeado(new QLabel, "Drive1");
    Dir1 = nomeado(new QLabel, "Dir1");
    File1 = nomeado(new QListWidget, "File1");
    BTNIMPPED = botaoFtp(QStringLiteral("Confirmar"), "BTNIMPPED");
    cmdAtualiza = botaoFtp(QStringLiteral("Atualiza"), "cmdAtualiza");
    PrbStatus = nomeado(new QProgressBar, "PrbStatus");
    PrbStatus->setRange(0, 100);
    PrbStatus->setValue(0);

    // The widgets were created without a parent; adding them to a layout installed on a frame or
    // on the dialog gives them one, and with it an owner that deletes them.
    auto* upload = new QVBoxLayout(fraLocal);
    upload->addWidget(optremessa);
    upload->addWidget(drvList);
    upload->addWidget(dirList);
    upload->addWidget(filList);
    auto* botoesUpload = new QHBoxLayout;
    botoesUpload->addWidget(cmdExportArq);
    botoesUpload->addWidget(Command2);
    upload->addLayout(botoesUpload);

    auto* download = new QGridLayout(Frame1);
    download->addWidget(optretorno, 0, 0);
    // The server list covers rows 1 to 3, while File1 starts at row 2 below its two labels and
    // also ends at row 3, so both buttons line up on row 4.
    download->addWidget(List1, 1, 0, 3, 1);
    download->addWidget(Command1, 4, 0);
    download->addWidget(Drive1, 0, 1);
    download->addWidget(Dir1, 1, 1);
    download->addWidget(File1, 2, 1, 2, 1);
    download->addWidget(BTNIMPPED, 4, 1);

    auto* vendedor = new QHBoxLayout;
    vendedor->addWidget(new QLabel(QStringLiteral("Vendedor")));
    vendedor->addWidget(cmbmot, 1);
    vendedor->addWidget(cmdAtualiza);

    auto* quadros = new QHBoxLayout;
    quadros->addWidget(fraLocal);
    quadros->addWidget(Frame1, 2);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(vendedor);
    raiz->addLayout(quadros);
    raiz->addWidget(PrbStatus);
    resize(900, 480);

    // Both are selected: they sit in different frames.
    optremessa->setChecked(true);
    // Checking a button in code doesn't emit clicked, the signal liga() connects, so this
    // selection causes no server access.
    optretorno->setChecked(true);
    // Sending stays off until a file row is clicked or cmdExportArq_Click has produced a file.
    Command2->setEnabled(false);
    setTabOrder(cmbmot, filList);
    setTabOrder(filList, cmdExportArq);
    setTabOrder(cmdExportArq, Command2);
    setTabOrder(Command2, List1);
    setTabOrder(List1, Command1);
    setTabOrder(Command1, File1);
    setTabOrder(File1, BTNIMPPED);
    setTabOrder(BTNIMPPED, cmdAtualiza);
}

void FrmPedOnLineConf::liga()
{
    connect(cmdAtualiza, &QPushButton::clicked, this, &FrmPedOnLineConf::cmdAtualiza_Click);
    connect(optretorno, &QRadioButton::clicked, this, &FrmPedOnLineConf::optretorno_Click);
    connect(optremessa, &QRadioButton::clicked, this, &FrmPedOnLineConf::optremessa_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmPedOnLineConf::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmPedOnLineConf::Command2_Click);
    connect(cmdExportArq, &QPushButton::clicked, this, &FrmPedOnLineConf::cmdExportArq_Click);
    connect(BTNIMPPED, &QPushButton::clicked, this, &FrmPedOnLineConf::BTNIMPPED_Click);
    connect(filList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item && !item->text().trimmed().isEmpty())
            Command2->setEnabled(true);
    });
}

void FrmPedOnLineConf::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (!m_aberto) {
        // Show events can arrive more than once, and abre() must run only for the first. The flag
        // is set beforehand because abre() may open a message box, whose own event loop could
        // deliver another one.
        m_aberto = true;
        abre();
    }
}

// Loads everything the window shows, and is run again by cmdAtualiza_Click. Settings are read each
// time, so a changed account takes effect on the next refresh.
void FrmPedOnLineConf::abre()
{
    m_conta.servidor = core::LeConfigura(QStringLiteral("CONF_PED_ONLINE_SERVIDOR_FTP"));
    m_conta.usuario = core::LeConfigura(QStringLiteral("CONF_PED_ONLINE_USUARIO_FTP"));
    m_conta.senha = shell::SenhaFtpPedidoOnline();
    const platform::ResultadoFtp entrada = platform::EntraNaPastaFtp(m_conta, PASTA_TESTING);
    m_conectado = entrada.ok;
    // A failed connection only gives a warning. The local lists and the sellers are still loaded,
    // so files can be generated or imported without the server.
    if (!entrada.ok)
        avisoSemTitulo(this, entrada.erro, Icon::Warning);
    else
        listaArquivos();
    CriaPastasPedidosOnline();
    drvList->setText(QStringLiteral("c:"));
    dirList->setText(QStringLiteral("C:\\remessa\\"));
    Drive1->setText(QStringLiteral("c:"));
    Dir1->setText(QStringLiteral("C:\\retorno\\"));
    atualizaListasLocais();
    cmbmot->clear();
    for (core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT * FROM SENHA_ABERTURA")); !r.eof();
         r.proximo())
        cmbmot->addItem(r.texto(QStringLiteral("SHNROPER")) + QStringLiteral("-") + r.texto(QStringLiteral("SHNOM")));
    // Adding the first entry to an empty combo selects it. Resetting index and text forces a
    // deliberate choice; otherwise the "Falta Escolher" checks would be passed by whichever seller
    // came first.
    cmbmot->setCurrentIndex(-1);
    cmbmot->setEditText(QString());
}

void FrmPedOnLineConf::listaArquivos()
{
    if (!optretorno->isChecked())
        return;
    const platform::ResultadoFtp lista = platform::ListaNomesFtp(m_conta, PASTA_RETORNO);
    if (!lista.ok) {
        avisoSemTitulo(this, lista.erro, Icon::Warning);
        return;
    }
    // An empty reply leaves the old names in place, which is why optretorno_Click and
    // Command1_Click clear List1 before refreshing.
    if (!lista.nomes.isEmpty())
        preencheLista(List1, lista.nomes);
}

// Reads only the local disk, so it can be called after any file operation without contacting the
// server.
void FrmPedOnLineConf::atualizaListasLocais()
{
    preencheLista(filList, arquivosTxt(PastaRemessa()));
    preencheLista(File1, arquivosTxt(PastaRetorno()));
}

void FrmPedOnLineConf::cmdAtualiza_Click()
{
    // abre() empties the combo, so the seller's text is kept and put back; otherwise each refresh
    // would make the user choose again.
    const QString vendedor = cmbmot->currentText();
    abre();
    cmbmot->setEditText(vendedor);
}

void FrmPedOnLineConf::optretorno_Click()
{
    List1->clear();
    cmdAtualiza_Click();
}

void FrmPedOnLineConf::optremessa_Click() { List1->clear(); }

// Downloads the chosen file into the local return folder and then deletes it from the server.
// Importing it is a separate step, done by BTNIMPPED_Click.
void FrmPedOnLineConf::Command1_Click()
{
    const QString nome = escolhido(List1).trimmed();
    if (nome.isEmpty()) {
        avisoSemTitulo(this, QStringLiteral("Falta Escolher o Arquivo."));
        List1->setFocus();
        return;
    }
    if (!optretorno->isChecked())
        return;
    // A name from the server is used only when it is a plain file name.
    if (platform::nomeBaseSeguro(nome) != nome || !platform::MotivoNomeFtpInvalido(nome).isEmpty()) {
        // The rejected name came from the server, so the message shows at most its first 80
        // characters.
        avisoSemTitulo(this,
                       QStringLiteral("O servidor FTP enviou um nome de arquivo inválido: \"%1\". O arquivo não foi recebido.")
                           .arg(nome.left(80)),
                       Icon::Warning);
        return;
    }
    QDir().mkpath(PastaRetorno());
    const QString destino = QDir(PastaRetorno()).filePath(nome);
    const platform::ResultadoFtp baixado = platform::BaixaArquivoFtp(m_conta, PASTA_RETORNO, nome, destino, true);
    if (baixado.ok) {
        // Deletion waits for a successful download, since the server may hold the only copy. If it
        // fails, the local file stays valid and the name shows up again in the server list, hence
        // the second message.
        const platform::ResultadoFtp apagado = platform::ApagaArquivoFtp(m_conta, PASTA_RETORNO, nome);
        avisoSemTitulo(this, QStringLiteral("Arquivo ") + nome + QStringLiteral(" Sincronizado com Sucesso."));
        if (!apagado.ok)
            avisoSemTitulo(this, QStringLiteral("O arquivo %1 foi recebido, mas não foi apagado do servidor FTP: %2")
                                     .arg(nome, apagado.erro),
                           Icon::Warning);
    } else {
        avisoSemTitulo(this, QStringLiteral("O arquivo %1 não foi recebido: %2").arg(nome, baixado.erro), Icon::Warning);
    }
    // Needed when the file just fetched was the last one: listaArquivos() ignores an empty reply
    // and would leave its name on screen.
    List1->clear();
    atualizaListasLocais();
    cmdAtualiza_Click();
}

// Uploads the chosen file and moves it to the backup folder. The bar only jumps from 50 to 100, as
// the transfer reports no progress here.
void FrmPedOnLineConf::Command2_Click()
{
    const QString nome = escolhido(filList);
    if (nome.trimmed().isEmpty()) {
        avisoSemTitulo(this, QStringLiteral("Escolha o arquivo."));
        filList->setFocus();
        return;
    }
    PrbStatus->setValue(50);
    const QString origem = QDir(PastaRemessa()).filePath(nome);
    const platform::ResultadoFtp enviado = platform::EnviaArquivoFtp(m_conta, PASTA_REMESSA, nome, origem);
    if (!enviado.ok) {
        PrbStatus->setValue(0);
        avisoSemTitulo(this,
                       QStringLiteral("O arquivo %1 não foi enviado e continua em C:\\remessa\\: %2").arg(nome, enviado.erro),
                       Icon::Warning);
        return;
    }
    // The move comes after the upload, so a failed transfer leaves the file in its folder, ready
    // for another try.
    const bool movido = moveParaBackup1(origem);
    atualizaListasLocais();
    PrbStatus->setValue(100);
    avisoSemTitulo(this, QStringLiteral("Arquivo ") + nome + QStringLiteral(" Sincronizado com Sucesso."));
    // The upload itself succeeded, so success is reported first; this warns that the file is still
    // listed and could be sent twice.
    if (!movido)
        avisoSemTitulo(this, QStringLiteral("O arquivo %1 foi enviado, mas não foi movido para C:\\backup1\\.").arg(nome),
                       Icon::Warning);
    Command2->setEnabled(false);
    PrbStatus->setValue(0);
}

// Advances the bar for work of unknown length, going from 99 back to 0. Starting at 0, 250 calls
// leave it at 50. It never reaches 100, which the caller sets when the work is finished.
void FrmPedOnLineConf::passo() { PrbStatus->setValue(PrbStatus->value() >= 99 ? 0 : PrbStatus->value() + 1); }

void FrmPedOnLineConf::cmdExportArq_Click()
{
    if (cmbmot->currentText().trimmed().isEmpty()) {
        avisoSemTitulo(this, QStringLiteral("Falta Escolher um Vendedor."));
        cmbmot->setFocus();
        return;
    }
    const QString vendedor = NumeroDoVendedor(cmbmot->currentText());
    // An empty reason means the number is accepted. The check comes first so that no file is
    // generated for a bad seller number.
    if (const QString motivo = MotivoVendedorInvalido(vendedor); !motivo.isEmpty()) {
        avisoSemTitulo(this, motivo, Icon::Warning);
        cmbmot->setFocus();
        return;
    }
    try {
        GeraArquivoRemessa(core::CONEXAO_GERAL(), vendedor, [this] { passo(); });
    } catch (const core::ErroArquivo& e) {
        PrbStatus->setValue(0);
        avisoSemTitulo(this, e.texto(), Icon::Critical);
        return;
    }
    PrbStatus->setValue(100);
    avisoSemTitulo(this, QStringLiteral("Concluído com Sucesso!"), Icon::Information);
    atualizaListasLocais();
    PrbStatus->setValue(0);
    // The refresh above cleared the selection, so the button is enabled but Command2_Click still
    // asks for a file until one is picked.
    Command2->setEnabled(true);
}

// Imports a downloaded file for the chosen seller: check that both belong together, parse, save,
// then back up.
void FrmPedOnLineConf::BTNIMPPED_Click()
{
    if (cmbmot->currentText().isEmpty()) {
        avisoSemTitulo(this, QStringLiteral("Falta Escolher um Vendedor."));
        cmbmot->setFocus();
        if (cmbmot->lineEdit())
            cmbmot->lineEdit()->selectAll();
        return;
    }
    const QString vendedor = NumeroDoVendedor(cmbmot->currentText());
    const QString nome = escolhido(File1);
    if (nome.isEmpty()) {
        avisoSemTitulo(this, QStringLiteral("Falta Escolher o Arquivo para Esse Vendedor"));
        List1->setFocus();
        return;
    }
    // Ties the file to the seller before anything is read, so one seller's orders aren't saved
    // under another's number.
    if (!ArquivoDoVendedor(nome, vendedor) || !MotivoVendedorInvalido(vendedor).isEmpty()) {
        avisoSemTitulo(this, QStringLiteral("Arquivo Inválido Para o Vendedor Selecionado"));
        cmbmot->setFocus();
        return;
    }
    const QString caminho = QDir(PastaRetorno()).filePath(nome);
    QFile arquivo(caminho);
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly)) {
        avisoSemTitulo(this, QStringLiteral("Arquivo de Configuração Inexistente ou incompleto, verifique"),
                       Icon::Critical);
        schema::abreNoVisualizador(caminho);
        return;
    }
    // The whole file is parsed before the database is touched, so a file with an error returns
    // below with nothing saved.
    const LeituraPedidos lidos = LePedidosDoArquivo(arquivo.readAll());
    // Closed before the later move, because Windows won't normally rename or delete a file that is
    // still open.
    arquivo.close();
    if (!lidos.erro.isEmpty()) {
        avisoSemTitulo(this, lidos.erro, Icon::Critical);
        return;
    }
    PrbStatus->setValue(50);
    GravaPedidosImportados(core::CONEXAO_GERAL(), vendedor, lidos.pedidos);
    PrbStatus->setValue(100);
    avisoSemTitulo(this, QStringLiteral("Concluído com Sucesso"));
    PrbStatus->setValue(0);
    // The orders are already saved here. A file that stays in the folder remains selectable in
    // File1, so the message tells the user not to import it again.
    if (!moveParaBackup1(caminho))
        avisoSemTitulo(this,
                       QStringLiteral("Os pedidos foram importados, mas o arquivo %1 não foi movido para C:\\backup1\\; "
                                      "não o importe de novo.")
                           .arg(nome),
                       Icon::Warning);
    atualizaListasLocais();
}

void FrmPedOnLineConf::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        // QDialog would close at once on Escape. This asks first and returns on either answer, so
        // a "no" never reaches the base class.
        if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair dessa tela ?"), {},
                                     platform::Button::Yes))
            reject();
        return;
    }
    QDialog::keyPressEvent(evento);
}

} // namespace sales
