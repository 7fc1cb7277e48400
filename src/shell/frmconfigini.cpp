/*
 * Shows the start-up configuration as a grid of keys and values, with a box below it for editing
 * one value at a time. Loading fills the grid from the configured list of keys, and choosing a row
 * brings its value into the box and its help into the message line. Typed text goes back to the
 * grid on Enter, on a change of row or on saving, guided by the remembered row and a flag that
 * says whether the box was edited. Saving rebuilds the file from the grid alone and then ends the
 * program.
 */
#include "frmconfigini.h"

#include "widgets/campos.h"
#include "core/configini.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/textos.h"
#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/interaction.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

namespace shell {

// The key is compared exactly, case and accents included, so "IP" finds its text and "ip" gives an
// empty one, which clears the message line.
QString AjudaDaChave(const QString& chave)
{
    static const QList<QPair<QString, QString>> ajudas {
        {QStringLiteral("IP"), QStringLiteral("Ip do computador servidor do MySql exemplo: localhost/192.168.0.1")},
        {QStringLiteral("BANCO"), QStringLiteral("Nome da Base de Dados exemplo: BD_Quarnel")},
        {QStringLiteral("USUARIO"), QStringLiteral("Usuario da Base de Dados exemplo: root")},
        {QStringLiteral("EMPRESA"), QStringLiteral("Nome da Empresa que Utiliza o Sistema.")},
        {QStringLiteral(u"ENDEREÇO"), QStringLiteral(u"Endereço da Empresa acima.")},
        {QStringLiteral("TELEFONE"), QStringLiteral("Telefone da Empresa acima ((##)####-####).")},
        {QStringLiteral("CNPJ"), QStringLiteral("Cnpj da empresa acima (##.###.###/####-##).")},
        {QStringLiteral("NFE_CASAS_APOS_VIRGULA"), QStringLiteral("Casas apos a virgula na NFE (2,3,4 ou 5).")},
        {QStringLiteral("NFE_ARREDONDA_TOTAL"), QStringLiteral("Arredondamento do total da NFE (S/N).")},
    };
    for (const auto& [k, texto] : ajudas)
        if (k == chave)
            return texto;
    return {};
}

FrmConfigIni::FrmConfigIni(QWidget* parent)
    : QDialog(parent)
    , m_grid(new core::Grade)
    , m_txtValor(new QLineEdit)
    , m_lblVariavel(new QLabel)
    , m_lblMensagem(new QLabel(tr("Mensagem")))
    , m_cmdSalvarArquivo(new QPushButton(tr("Salvar Arquivo")))
{
    setObjectName(QStringLiteral("FrmConfigIni"));
    setWindowTitle(tr("Configuração do Arquivo INI"));
    m_grid->setObjectName(QStringLiteral("GRID"));
    m_txtValor->setObjectName(QStringLiteral("txtValor"));
    m_lblVariavel->setObjectName(QStringLiteral("lblVariavel"));
    m_lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    m_cmdSalvarArquivo->setObjectName(QStringLiteral("cmdSalvarArquivo"));
    m_cmdSalvarArquivo->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_grid, 0, 0, 1, 2);
    layout->addWidget(m_lblVariavel, 1, 0);
    layout->addWidget(m_txtValor, 1, 1);
    layout->addWidget(m_lblMensagem, 2, 0, 1, 2);
    layout->addWidget(m_cmdSalvarArquivo, 3, 1, Qt::AlignRight);
    resize(760, 520);
    setTabOrder(m_grid, m_txtValor);
    setTabOrder(m_txtValor, m_cmdSalvarArquivo);

    m_txtValor->installEventFilter(this);
    // Qt counts rows without the caption, while EscolheLinha counts it: with one fixed row, table
    // row 0 becomes grid row 1. Moves between columns of one row are ignored, and so is -1, which
    // means no current cell.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int linha, int, int anterior, int) {
                if (linha >= 0 && linha + 1 != anterior + 1)
                    EscolheLinha(linha + m_grid->FixedRows());
            });
    // Enter (13) goes to the next row and other keys are typed into the grid's cell. The key is
    // set to 0 either way, so the caller gets it back as used.
    connect(m_grid, &core::Grade::KeyPress, this, [this](int* tecla) {
        if (*tecla == 13) {
            *tecla = 0;
            enterNaLinha();
            return;
        }
        core::DigitaNaGrid(m_grid, *tecla);
        *tecla = 0;
    });
    // textEdited is raised by the user's typing and not by setText, so filling the box in
    // EscolheLinha does not mark it as typed.
    connect(m_txtValor, &QLineEdit::textEdited, this, [this] { m_valorDigitado = true; });
    connect(m_cmdSalvarArquivo, &QPushButton::clicked, this, &FrmConfigIni::cmdSalvarArquivo_Click);
    CarregaGradeConfiguracaoIni();
}

void FrmConfigIni::CarregaGradeConfiguracaoIni()
{
    core::DefineColunaGrid(QStringLiteral(u"Variável"), 5000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("Valor"), 5000, QString());
    core::MontaCabecalhoGrid(m_grid, QStringLiteral("Arial"), 12);
    const core::ConfiguracaoIni& c = core::ini();
    const core::CL_DIVERSOS& cl = core::CL_DIVERSOS::instancia();
    for (int i = 0; i < c.QTD_CHAVES_CONFIG; ++i) {
        const QString chave = c.CHAVES_CONFIG.value(i);
        const QString linha = chave + cl.LER_VAR(c.ARQUIVO_CONFIG, chave);
        // Only the first colon separates key from value, so "IP:localhost:3306" gives "IP" and
        // "localhost:3306". A line without a colon becomes a key with an empty value.
        const qsizetype doisPontos = linha.indexOf(':');
        core::AdicionaCelulaGrid(doisPontos < 0 ? linha : linha.left(doisPontos));
        core::AdicionaCelulaGrid(doisPontos < 0 ? QString() : linha.mid(doisPontos + 1));
        core::AdicionaLinhaGrid(m_grid, m_grid->Rows() - 1);
    }
}

void FrmConfigIni::MostraAjudaChave(int linha)
{
    m_lblMensagem->setText(AjudaDaChave(core::CelulaPorTitulo(m_grid, linha, QStringLiteral(u"VARIÁVEL"))));
}

// Takes a grid row number that counts the caption as 0; numbers outside the rows are ignored.
void FrmConfigIni::EscolheLinha(int linha)
{
    if (linha < 1 || linha >= m_grid->Rows())
        return;
    // Pending text must reach the row it was typed for before the box is refilled below.
    if (linha != m_linhaValor)
        guardaValorDigitado();
    MostraAjudaChave(linha);
    m_lblVariavel->setText(m_grid->TextMatrix(linha, 0));
    m_txtValor->setText(m_grid->TextMatrix(linha, 1));
    m_linhaValor = linha;
    m_valorDigitado = false;
    // The row and flag are already updated here, so if setRow raises currentCellChanged, the
    // nested call stores nothing and finds the row already current.
    if (m_grid->Row() != linha)
        m_grid->setRow(linha);
    m_grid->setCol(1);
}

void FrmConfigIni::enterNaLinha()
{
    const int linha = m_grid->Row();
    // The last row is the empty one after the keys. With one caption row and three keys, Rows() is
    // 5: Enter on row 3 goes to row 4, and Enter on row 4 goes to the save button.
    if (linha >= m_grid->Rows() - 1) {
        m_cmdSalvarArquivo->setFocus();
        return;
    }
    EscolheLinha(linha + 1);
}

bool FrmConfigIni::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_txtValor) {
        // Selecting waits for the event loop because the mouse click that gives the focus would
        // otherwise place the cursor afterwards and undo the selection.
        if (ev->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_txtValor, [this] { m_txtValor->selectAll(); });
        if (ev->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(ev);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                const int linha = m_grid->Row();
                if (linha >= m_grid->Rows() - 1) {
                    m_cmdSalvarArquivo->setFocus();
                } else {
                    m_grid->setTextMatrix(linha, 1, m_txtValor->text());
                    // The value is already in the grid, so the flag is cleared before EscolheLinha
                    // could store it a second time.
                    m_valorDigitado = false;
                    EscolheLinha(linha + 1);
                    m_txtValor->setFocus();
                    m_txtValor->selectAll();
                }
                // The key is consumed here, so the dialog does not also act on Enter.
                return true;
            }
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmConfigIni::guardaValorDigitado()
{
    // The trailing empty row takes no value.
    if (m_valorDigitado && m_linhaValor >= 1 && m_linhaValor < m_grid->Rows() - 1)
        m_grid->setTextMatrix(m_linhaValor, 1, m_txtValor->text());
    m_valorDigitado = false;
}

void FrmConfigIni::GravaArquivoConfiguracao()
{
    // The file is built from the grid, so a value still waiting in the box has to be stored first.
    guardaValorDigitado();
    QByteArray conteudo;
    for (int linha = 1; linha < m_grid->Rows() - 1; ++linha)
        conteudo += core::paraCp1252(m_grid->TextMatrix(linha, 0) + ':' + m_grid->TextMatrix(linha, 1)) + "\r\n";
    const QString arquivo = platform::caminho(core::ini().ARQUIVO_CONFIG);
    // QSaveFile writes to a temporary file and replaces the real one at commit; a failure before
    // that leaves the previous configuration in place.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw core::ErroArquivo(tr("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

void FrmConfigIni::cmdSalvarArquivo_Click()
{
    // A failed write throws, so neither the restart notice nor the end of the program is reached
    // and the edits stay on screen.
    GravaArquivoConfiguracao();
    platform::aviso(this, QStringLiteral(u"Sistema será reiniciado para que as Alterações entrem em vigor !"),
                    platform::Icon::Information);
    platform::encerraPrograma();
}

} // namespace shell
