/*
 * Lets an operator maintain rows made of three CFOPs and a company code, where the four values
 * together identify the row. carrega fills the company list, resets the fields and lists the
 * stored rows. Saving validates the widgets, cleans their text and writes through the shared field
 * list in core. Deleting starts from a double click that eventFilter catches on the grid, and
 * takes its key from the text of the clicked row. The column order and the "code - name" cell that
 * ListaRegras writes are therefore part of the delete logic. After a successful save, and after a
 * double click on a data row, the list is read again from the database.
 */
#include "frmtabelaconversao.h"

#include "regrasconversao.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "schema/larguras.h"
#include "shell/direitos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxation {
namespace {

using core::nomeado;

core::Conexao& cxTabelaconversao() { return core::CONEXAO_GERAL(); }

const QString TABELA_TABELACONVERSAO = QStringLiteral("TABELA_CONV_CFOP");

QString tituloTabelaconversao() { return QStringLiteral("Atenção"); }

// The placeholders are positional: original, entry and sale CFOP, then company.
// GravaRegraConversaoCfop and GRID_DblClick both pass their values in this order, so a change here
// has to be made in both.
const QString CONDICAO = QStringLiteral(
    "TABCONV_CFOPORIG = ? AND TABCONV_CFOPENTRADA = ? AND TABCONV_CFOPVENDA = ? AND TABCONV_EMPRESA = ?");

} // namespace

FrmTabelaConversao::FrmTabelaConversao(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtCfopOrig(nomeado(new QLineEdit, "txtCfopOrig"))
    , m_txtCfopEntrada(nomeado(new QLineEdit, "txtCfopEntrada"))
    , m_txtCfopVenda(nomeado(new QLineEdit, "txtCfopVenda"))
    , m_cmbEmpresa(nomeado(new QComboBox, "cmbEmpresa"))
    , m_cmdnovo(nomeado(new QPushButton(QStringLiteral("Novo")), "cmdnovo"))
    , m_cmdSalvar(nomeado(new QPushButton(QStringLiteral("Salvar")), "cmdSalvar"))
    , m_cmdsair(nomeado(new QPushButton(QStringLiteral("Sair")), "cmdsair"))
    , m_GRID(nomeado(new core::Grade, "GRID"))
{
    setObjectName(QStringLiteral("FrmTabelaConversao"));
    setWindowTitle(QStringLiteral("Regra de Conversão de CFOP"));

    m_txtCfopOrig->setMaxLength(4);
    schema::LimitaLargura(m_txtCfopEntrada, TABELA_TABELACONVERSAO, QStringLiteral("TABCONV_CFOPENTRADA"));
    schema::LimitaLargura(m_txtCfopVenda, TABELA_TABELACONVERSAO, QStringLiteral("TABCONV_CFOPVENDA"));
    m_cmbEmpresa->setEditable(true);
    m_cmbEmpresa->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer Qt does not finish a half-typed company with a list entry, so
    // currentText() holds what the operator typed.
    m_cmbEmpresa->setCompleter(nullptr);
    m_cmbEmpresa->setMinimumWidth(280);
    schema::LimitaLargura(m_cmbEmpresa, TABELA_TABELACONVERSAO, QStringLiteral("TABCONV_EMPRESA"));

    auto* campos = new QGridLayout;
    const QList<QPair<QString, QWidget*>> rotulados {{QStringLiteral("Cfop Original"), m_txtCfopOrig},
                                                     {QStringLiteral("Cfop Entrada"), m_txtCfopEntrada},
                                                     {QStringLiteral("Cfop Venda"), m_txtCfopVenda},
                                                     {QStringLiteral("Empresa"), m_cmbEmpresa}};
    for (int i = 0; i < rotulados.size(); ++i) {
        campos->addWidget(new QLabel(rotulados[i].first), 0, i);
        campos->addWidget(rotulados[i].second, 1, i);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(nomeado(new QLabel(QStringLiteral("Esc-Sair")), "Label5"));
    botoes->addStretch();
    for (QPushButton* b : {m_cmdnovo, m_cmdSalvar, m_cmdsair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(m_GRID);
    raiz->addLayout(botoes);
    setTabOrder(m_txtCfopOrig, m_txtCfopEntrada);
    setTabOrder(m_txtCfopEntrada, m_txtCfopVenda);
    setTabOrder(m_txtCfopVenda, m_cmbEmpresa);
    setTabOrder(m_cmbEmpresa, m_cmdSalvar);

    core::ComportamentoCampo::Opcoes opcoes;
    opcoes.enterAvanca = false;   // Enter is handled here
    for (QWidget* c : std::initializer_list<QWidget*> {m_txtCfopOrig, m_txtCfopEntrada, m_txtCfopVenda, m_cmbEmpresa})
        core::ComportamentoCampo::aplica(c, opcoes);
    for (QLineEdit* c : {m_txtCfopOrig, m_txtCfopEntrada, m_txtCfopVenda})
        c->installEventFilter(this);
    // An editable combo box can receive keys itself or through its inner line edit. Both are
    // watched, so Enter is caught in either case.
    m_cmbEmpresa->installEventFilter(this);
    m_cmbEmpresa->lineEdit()->installEventFilter(this);
    // Mouse events of a scroll area arrive at its viewport, not at the grid widget, so a filter on
    // m_GRID itself would miss the double click.
    m_GRID->viewport()->installEventFilter(this);

    connect(m_cmdnovo, &QPushButton::clicked, this, &FrmTabelaConversao::cmdnovo_Click);
    connect(m_cmdSalvar, &QPushButton::clicked, this, &FrmTabelaConversao::cmdSalvar_Click);
    connect(m_cmdsair, &QPushButton::clicked, this, &FrmTabelaConversao::cmdsair_Click);

    protege(m_cmdnovo, QStringLiteral("CAPTION"));
    protege(m_cmdSalvar, QStringLiteral("CAPTION"));
    protege(m_cmdsair, QStringLiteral("CAPTION"));
    montaGrade();
}

// limpaCampos runs after PreencheEmpresas because filling an empty combo box can make Qt select
// the first entry. The form must open with no company chosen.
void FrmTabelaConversao::carrega()
{
    shell::AplicaPermissaoControle(m_GRID, this);
    PreencheEmpresas(m_cmbEmpresa);
    limpaCampos();
    ListaRegras();
}

// The column definitions name no grid. MontaCabecalhoGrid is the call that receives m_GRID, so the
// columns have to be defined before it, in display order. GRID_DblClick reads cells by index, so
// columns 0 to 3 must stay in this sequence.
void FrmTabelaConversao::montaGrade()
{
    core::DefineColunaGrid(QStringLiteral("Cfop. Orig."), 1400, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("Cfop. Ent."), 1400, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("Cfop. Vend."), 1400, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("Empresa"), 5345, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_GRID, QStringLiteral("ARIAL"), 10);
}

// Rebuilds the grid before adding rows, since nothing else in this class removes the previous
// ones. Company names are fetched once into a map instead of once per row. A code with no name in
// the map still gets its separator, so "7" is shown as "7 - " and can be split again on delete.
void FrmTabelaConversao::ListaRegras()
{
    montaGrade();
    const QMap<QString, QString> nomes = NomesDasEmpresas();
    for (core::Registros r = cxTabelaconversao().consulta(QStringLiteral(
             "SELECT TABCONV_CFOPORIG, TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA, TABCONV_EMPRESA FROM TABELA_CONV_CFOP"));
         !r.eof(); r.proximo())
        m_GRID->adicionaCelulas({r.texto(0), r.texto(1), r.texto(2),
                                 r.texto(3) + QStringLiteral(" - ") + nomes.value(r.texto(3))},
                                1);
}

void FrmTabelaConversao::limpaCampos()
{
    m_txtCfopOrig->clear();
    m_txtCfopEntrada->clear();
    m_txtCfopVenda->clear();
    m_cmbEmpresa->setCurrentIndex(-1);
    m_cmbEmpresa->setEditText(QString());
}

void FrmTabelaConversao::cmdnovo_Click()
{
    limpaCampos();
    m_txtCfopOrig->setFocus();
}

void FrmTabelaConversao::GravaRegraConversaoCfop()
{
    // The check runs on the raw text, before LimpaCaracteres, and the first of the three fields
    // that fails stops the save before anything is written.
    if (!QuatroDigitos(m_txtCfopOrig->text()) || !QuatroDigitos(m_txtCfopEntrada->text())
        || !QuatroDigitos(m_txtCfopVenda->text())) {
        platform::aviso(this, QStringLiteral("Existem campos preenchidos incorretamente, verifique !"),
                        platform::Icon::Critical, tituloTabelaconversao());
        return;
    }
    const QString original = core::LimpaCaracteres(m_txtCfopOrig->text());
    const QString entrada = core::LimpaCaracteres(m_txtCfopEntrada->text());
    const QString venda = core::LimpaCaracteres(m_txtCfopVenda->text());
    const QString textoEmpresa = m_cmbEmpresa->currentText();
    // Text without " - ", an empty box included, is saved under company "0". Text with the
    // separator is treated as a list entry, and CodigoDaEmpresa must find a valid code in it or
    // the save stops.
    QString empresa = QStringLiteral("0");
    if (textoEmpresa.contains(QStringLiteral(" - "))) {
        bool ok = false;
        empresa = CodigoDaEmpresa(textoEmpresa, &ok);
        if (!ok) {
            platform::aviso(this, MensagemEmpresaInvalida(), platform::Icon::Critical, tituloTabelaconversao());
            return;
        }
    }
    const QVariantList valores {original, entrada, venda, empresa};
    // Fills the field list that the core write functions read. That list is shared, so it is
    // emptied first; otherwise fields left by an earlier or failed write would join this one.
    const auto campos = [&] {
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("TABCONV_CFOPORIG"), original, QStringLiteral("Cfop Original"));
        core::AdicionaCampoValor(QStringLiteral("TABCONV_CFOPENTRADA"), entrada, QStringLiteral("Cfop Entrada"));
        core::AdicionaCampoValor(QStringLiteral("TABCONV_CFOPVENDA"), venda, QStringLiteral("Cfop Venda"));
        core::AdicionaCampoValor(QStringLiteral("TABCONV_EMPRESA"), empresa, QStringLiteral("Empresa"));
    };
    const bool gravou = core::ExecutaGravacao(this, [&] {
        campos();
        try {
            core::InsereOuAtualiza(TABELA_TABELACONVERSAO, CONDICAO, valores);
        } catch (const core::ErroBanco& e) {
            // Inserted by another workstation after the check: this save is
            // the update it would have been, which writes the same values.
            if (!chaveDuplicada(e))
                throw;
            // The list is filled again because the failed insert has already worked with it, and
            // the update needs the same four fields.
            campos();
            core::ExecutaUpdate(TABELA_TABELACONVERSAO, CONDICAO, valores);
        }
    });
    if (!gravou)
        return;
    platform::aviso(this, QStringLiteral("Registro efetuado com sucesso !"), platform::Icon::Information, tituloTabelaconversao());
    ListaRegras();
    limpaCampos();
}

void FrmTabelaConversao::cmdSalvar_Click()
{
    GravaRegraConversaoCfop();
    cmdnovo_Click();
}

void FrmTabelaConversao::cmdsair_Click() { close(); }

void FrmTabelaConversao::GRID_DblClick()
{
    // Row 0 is the header and the last row is not a data row, so valid rows run from 1 to Rows() -
    // 2. With Rows() at 5, rows 1 to 3 can be deleted; with 2 or fewer there is nothing to delete.
    const int linha = m_GRID->Row();
    if (m_GRID->Rows() <= 2 || linha < 1 || linha >= m_GRID->Rows() - 1)
        return;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja excluir esse registro ?"), tituloTabelaconversao())) {
        const QString celula = m_GRID->TextMatrix(linha, 3);
        // Splits at the first separator, so a name that contains " - " does no harm: "3 - Loja -
        // Centro" gives "3". A cell without a separator is used whole.
        const int separador = celula.indexOf(QStringLiteral(" - "));
        const QString empresa = (separador < 0 ? celula : celula.left(separador)).trimmed();
        core::ExecutaGravacao(this, [&] {
            core::ExecutaDelete(TABELA_TABELACONVERSAO, CONDICAO,
                                {m_GRID->TextMatrix(linha, 0), m_GRID->TextMatrix(linha, 1),
                                 m_GRID->TextMatrix(linha, 2), empresa});
        });
    }
    ListaRegras();
}

// Handles Enter in a CFOP box. A value that fails QuatroDigitos is erased and keeps the focus; a
// valid one moves it from original to entry to sale to company. Text left by mouse or Tab is not
// checked here, which is why saving checks it again.
void FrmTabelaConversao::enterNaCaixa(QLineEdit* caixa)
{
    if (!QuatroDigitos(caixa->text())) {
        platform::aviso(this, QStringLiteral("Valor Invalido, Verifique"), platform::Icon::Critical, tituloTabelaconversao());
        caixa->clear();
        caixa->setFocus();
        return;
    }
    if (caixa == m_txtCfopOrig)
        m_txtCfopEntrada->setFocus();
    else if (caixa == m_txtCfopEntrada)
        m_txtCfopVenda->setFocus();
    else
        m_cmbEmpresa->setFocus();
}

bool FrmTabelaConversao::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter) {
            for (QLineEdit* c : {m_txtCfopOrig, m_txtCfopEntrada, m_txtCfopVenda})
                if (obj == c) {
                    enterNaCaixa(c);
                    return true;
                }
            // Enter moves to the save button and does not save by itself.
            if (obj == m_cmbEmpresa || obj == m_cmbEmpresa->lineEdit()) {
                m_cmdSalvar->setFocus();
                return true;
            }
        }
    } else if (obj == m_GRID->viewport() && ev->type() == QEvent::MouseButtonDblClick) {
        // A grid the operator may not use still passes its mouse events to
        // this filter: they delete nothing.
        const int linha = m_GRID->isEnabled() ? m_GRID->LinhaDoClique(ev) : -1;
        // A negative row, from a disabled grid or a click outside the rows, still returns true, so
        // the grid gets no double click of its own.
        if (linha < 0)
            return true;
        // GRID_DblClick takes its row from Row(), so the clicked row has to be made current first.
        m_GRID->setRow(linha);
        GRID_DblClick();
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void FrmTabelaConversao::keyPressEvent(QKeyEvent* ev)
{
    // Reached by key presses that the focused child did not consume.
    if (ev->key() == Qt::Key_Escape) {
        cmdsair_Click();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

} // namespace taxation
