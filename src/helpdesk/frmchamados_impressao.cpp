// The fourth tab's technicians' e-mail settings, the advanced printing of a
// list of calls, and the two register buttons.
#include "frmchamados.h"

#include "abertura.h"
#include "impressaochamado.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/gravacao.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace helpdesk {
namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO_IMPRESSAO = QStringLiteral("Atenção");

// Addresses separated by ";", each a plain name@domain: no blanks, quotes,
// commas or angle brackets, which would break the mail headers.
bool enderecosValidos(const QString& texto)
{
    // The anchors make the whole address match, not a part of it. There must be one @ with text
    // before it and a dot after it with text on both sides.
    static const QRegularExpression endereco(QStringLiteral("^[^\\s@'\"<>,;()\\\\]+@[^\\s@'\"<>,;()\\\\]+\\.[^\\s@'\"<>,;()\\\\]+$"));
    bool algum = false;
    for (const QString& parte : texto.split(u';')) {
        const QString e = parte.trimmed();
        // Empty parts are skipped, so a trailing ";" does no harm. algum then keeps a text made
        // only of ";" and blanks from passing as a list of addresses.
        if (e.isEmpty())
            continue;
        if (!endereco.match(e).hasMatch())
            return false;
        algum = true;
    }
    return algum;
}

} // namespace

// Connects the grids and buttons of printing and settings to their handlers; it is meant to run
// once per form, since each further connect would make a click run its handler again.
void FRMCHAMADOS::ligaImpressaoAvancada()
{
    // Qt counts the clicked row from the first data row, while the handlers count the heading rows
    // too. With one fixed row, a click on Qt's row 0 arrives as row 1.
    connect(GRIDTECNICOS, &QTableWidget::cellClicked, this,
            [this](int linha, int coluna) { GRIDTECNICOS_Click(linha + GRIDTECNICOS->FixedRows(), coluna); });
    connect(cmdaddimp, &QPushButton::clicked, this, &FRMCHAMADOS::adicionaNumeroImpressao);
    connect(GRID_IMPRESSAO, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { GRID_IMPRESSAO_DblClick(linha + GRID_IMPRESSAO->FixedRows()); });
    connect(cmdimprimirsequencia, &QPushButton::clicked, this, &FRMCHAMADOS::cmdimprimirsequencia_Click);
    connect(Command1, &QPushButton::clicked, this, &FRMCHAMADOS::Command1_Click);
    connect(cmdcadatendente, &QPushButton::clicked, this, [this] {
        core::abreFormularioProtegido(QStringLiteral("FrmCadFunc"), QStringLiteral("Cadastro de Funcionários"), this);
    });
    connect(cmdcadcli, &QPushButton::clicked, this, [this] {
        core::abreFormularioProtegido(QStringLiteral("FrmCadCli"), QStringLiteral("Cadastro de Clientes"), this);
    });
}

// ---- E-mail settings ---------------------------------------------------------------

void FRMCHAMADOS::GRIDTECNICOS_Click(int linha, int coluna)
{
    if (linha < GRIDTECNICOS->FixedRows() || coluna < 0)
        return;
    const QString codigo = core::CelulaPorTitulo(GRIDTECNICOS, linha, QStringLiteral("COD"));
    if (codigo.isEmpty())
        return;   // the empty last row
    // An operator turned down here gets no message; the click simply has no effect.
    if (!OperadorEditaUrgencia(core::sessao().NRO_OPERADOR))
        return;
    // The heading text decides what a click does, so the columns may change places but not names.
    const QString titulo = GRIDTECNICOS->TextMatrix(0, coluna);
    core::Conexao& cx = core::CONEXAO_GERAL();
    if (titulo == u"ENVIAR") {
        const QString atual = GRIDTECNICOS->TextMatrix(linha, coluna);
        // recebe is the new value, the opposite of what the cell shows: an empty cell or NÃO turns
        // the e-mails on, and other text, such as SIM, turns them off.
        const bool recebe = !(!atual.isEmpty() && atual != u"NÃO");
        // The cell changes only after a successful write, so the grid does not show a setting that
        // was not stored. The table holds S or N, the grid SIM or NÃO.
        if (core::ExecutaGravacao(this, [&] {
                cx.executa(QStringLiteral("UPDATE SENHA_ABERTURA SET SH_RECEBE_EMAIL_CHAMADO = ? WHERE SHCOD = ?"),
                           {recebe ? QStringLiteral("S") : QStringLiteral("N"), codigo});
            }))
            GRIDTECNICOS->setTextMatrix(linha, coluna, recebe ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
        return;
    }
    if (titulo != u"E-MAIL")
        return;
    const std::optional<QString> resposta = platform::interaction().input(
        this, {QStringLiteral("Email"), QStringLiteral("Digite o e-mail"), GRIDTECNICOS->TextMatrix(linha, coluna)});
    // Cancelling and an empty answer both leave the stored address alone. An answer of blanks only
    // gets past this line and is refused by enderecosValidos.
    if (!resposta || resposta->isEmpty())
        return;
    const QString endereco = resposta->trimmed();
    if (!enderecosValidos(endereco)) {
        platform::aviso(this,
                        QStringLiteral("E-MAIL INVÁLIDO, VERIFIQUE (um ou mais endereços separados por \";\", sem "
                                       "espaços, aspas ou vírgulas)"),
                        Icon::Critical, ATENCAO_IMPRESSAO);
        return;
    }
    if (core::ExecutaGravacao(this, [&] {
            cx.executa(QStringLiteral("UPDATE SENHA_ABERTURA SET SHEND = ? WHERE SHCOD = ?"), {endereco, codigo});
        }))
        GRIDTECNICOS->setTextMatrix(linha, coluna, endereco);
}

// ---- The print list ----------------------------------------------------------------

void FRMCHAMADOS::adicionaNumeroImpressao()
{
    // Checks only that the entry is a positive number; whether the call exists is checked by
    // txtchamadoimp_LostFocus. The number is added at the first data row, above those already
    // listed.
    const QString texto = txtchamadoimp->text().trimmed();
    const std::optional<qlonglong> numero = core::InteiroDigitado(texto);
    if (numero && *numero > 0) {
        GRID_IMPRESSAO->AddItem(texto, GRID_IMPRESSAO->FixedRows());
    } else {
        platform::aviso(this, QStringLiteral("Verifique o número do chamado"), Icon::Critical, ATENCAO_IMPRESSAO);
    }
    txtchamadoimp->clear();
    txtchamadoimp->setFocus();
}

// Looks the number up for the company selected in the form. An empty box is left alone, so the
// focus can pass through it freely.
void FRMCHAMADOS::txtchamadoimp_LostFocus()
{
    const QString texto = txtchamadoimp->text().trimmed();
    if (texto.isEmpty())
        return;
    const std::optional<qlonglong> numero = core::InteiroDigitado(texto);
    // Text that is no number skips the query and counts as a call that does not exist, with the
    // same message.
    const bool existe =
        numero
        && !core::CONEXAO_GERAL()
                .consulta(QStringLiteral("SELECT 1 FROM CHAMADOS WHERE CH_CODIGO = ? AND CH_EMP = ? LIMIT 1"),
                          {*numero, codigoEmpresa()})
                .eof();
    if (existe)
        return;
    platform::aviso(this, QStringLiteral("O chamado digitado não existe para a empresa selecionada, verifique"),
                    Icon::Critical, ATENCAO_IMPRESSAO);
    txtchamadoimp->clear();
    txtchamadoimp->setFocus();
}

void FRMCHAMADOS::GRID_IMPRESSAO_DblClick(int linha)
{
    // Neither the heading nor the spare last row can be removed: with one fixed row and Rows() at
    // 4, only rows 1 and 2 go.
    if (linha < GRID_IMPRESSAO->FixedRows() || linha >= GRID_IMPRESSAO->Rows() - 1)
        return;
    GRID_IMPRESSAO->RemoveItem(linha);
}

void FRMCHAMADOS::cmdimprimirsequencia_Click()
{
    // Collects the numbers from the top of the grid down, skipping the spare last row and cells
    // that do not read as a number.
    QList<qlonglong> codigos;
    for (int r = GRID_IMPRESSAO->FixedRows(); r < GRID_IMPRESSAO->Rows() - 1; ++r)
        if (const auto c = core::InteiroDigitado(GRID_IMPRESSAO->TextMatrix(r, 0)))
            codigos << *c;
    if (codigos.isEmpty()) {
        platform::aviso(this, QStringLiteral("Nenhum chamado selecionado"), Icon::Critical, ATENCAO_IMPRESSAO);
        return;
    }
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja imprimir os chamados ?"), ATENCAO_IMPRESSAO))
        return;
    // When the printing reports failure, the list stays as it is and can be sent again; the grid
    // is rebuilt only after success.
    if (!ImprimeChamadosEmSequencia(this, codigoEmpresa(), codigos))
        return;
    montaGradeImpressao();
    platform::aviso(this, QStringLiteral("Processo concluido"), Icon::Information, ATENCAO_IMPRESSAO);
}

} // namespace helpdesk
