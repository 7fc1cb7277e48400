/*
 * Runs the dialog that prints a supplier's sales or purchases statement for a period. The supplier
 * arrives by a typed code or by a search key, and both routes end in txtcodforne_Enter, which
 * turns the code into the trade name shown beside it. The two buttons gather the fields through
 * filtro, query the general connection, and either warn that nothing was found or preview the rows
 * as a report. Keys are caught by an event filter on the whole application, installed in the
 * constructor and removed in the destructor.
 */
#include "frmrelvendas.h"

#include "relvendas.h"

#include "core/conexao.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "registers/listagensclientes.h"
#include "widgets/campos.h"
#include "widgets/mascara.h"
#include "widgets/pesquisasprontas.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace helpdesk {
namespace {

const QString SEM_EXTRATO = QStringLiteral("Nenhuma informação encontrada com os dados digitados, verifique");

// Text that does not form a real calendar date, such as an unfilled mask or 31/02/2024, gives an
// empty optional, so the filter carries no date for that end of the period.
std::optional<QDate> dataDoExtrato(const core::MascaraEdit* caixa)
{
    const QDate d = QDate::fromString(caixa->text(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace

frmrelvendas::frmrelvendas(QWidget* parent)
    : FormularioProtegido(parent)
    , txtcodforne(core::nomeado(new QLineEdit, "txtcodforne"))
    , txtfornecedor(core::nomeado(new QLineEdit, "txtfornecedor"))
    , mskdtini(core::nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "mskdtini"))
    , mskdtfim(core::nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "mskdtfim"))
    , cmdrelvendas(core::nomeado(new QPushButton(QStringLiteral("Vendas")), "cmdrelvendas"))
    , cmdcompras(core::nomeado(new QPushButton(QStringLiteral("Compras")), "cmdcompras"))
{
    setObjectName(QStringLiteral("frmrelvendas"));
    setWindowTitle(QStringLiteral("Relatorio de Vendas e Compras"));
    auto* campos = new QGridLayout;
    campos->addWidget(core::ComLegenda(QStringLiteral("Código"), txtcodforne), 0, 0);
    campos->addWidget(core::ComLegenda(QStringLiteral("Fornecedor"), txtfornecedor), 0, 1, 1, 2);
    campos->addWidget(core::ComLegenda(QStringLiteral("Dt Inicio"), mskdtini), 1, 0);
    campos->addWidget(core::ComLegenda(QStringLiteral("Dt Fim"), mskdtfim), 1, 1);
    campos->setColumnStretch(2, 1);
    txtfornecedor->setMinimumWidth(260);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {cmdrelvendas, cmdcompras}) {
        // An auto-default button in a dialog is pressed by Enter in a field, which here would
        // start a report while the user is still typing.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(core::nomeado(new QLabel(QStringLiteral("F3 - Pesquisa Fantasia | F4 - Pesquisa Razão")), "Label5"));
    raiz->addLayout(botoes);
    for (QLineEdit* c : {txtcodforne, txtfornecedor})
        core::MaiusculasAoDigitar(c);
    core::ComportamentoCampo::Opcoes opcoes;
    opcoes.cores = core::ComportamentoCampo::Cores::Nenhuma;
    core::ComportamentoCampo::aplica(mskdtini, opcoes);
    core::ComportamentoCampo::aplica(mskdtfim, opcoes);
    // The two date masks already took the options with Enter left at its default. The code field
    // alone gets it switched off, because eventFilter uses Enter there to look up the supplier,
    // and txtcodforne_Enter moves the focus itself.
    opcoes.enterAvanca = false;
    core::ComportamentoCampo::aplica(txtcodforne, opcoes);
    setTabOrder(txtcodforne, txtfornecedor);
    setTabOrder(txtfornecedor, mskdtini);
    setTabOrder(mskdtini, mskdtfim);
    setTabOrder(mskdtfim, cmdrelvendas);
    setTabOrder(cmdrelvendas, cmdcompras);
    protege(cmdrelvendas, QStringLiteral("CAPTION"));
    protege(cmdcompras, QStringLiteral("CAPTION"));
    connect(cmdrelvendas, &QPushButton::clicked, this, &frmrelvendas::cmdrelvendas_Click);
    connect(cmdcompras, &QPushButton::clicked, this, &frmrelvendas::cmdcompras_Click);
    // Key presses go to the focused child widget, so filtering at application level lets one
    // handler serve F3, F4 and Escape from whichever field has the focus.
    qApp->installEventFilter(this);
}

frmrelvendas::~frmrelvendas() { qApp->removeEventFilter(this); }

void frmrelvendas::carrega()
{
    mskdtini->setText(QString());
    mskdtfim->setText(QString());
    txtcodforne->clear();
    txtfornecedor->clear();
}

// A blank code skips the query and is treated like an unknown one: both fields are cleared, so a
// name from an earlier lookup cannot stay beside a code that was not found. The focus goes to the
// name in either case.
void frmrelvendas::txtcodforne_Enter()
{
    const QString codigo = txtcodforne->text().trimmed();
    const auto fantasia = codigo.isEmpty() ? std::nullopt : FantasiaDoFornecedor(core::CONEXAO_GERAL(), codigo);
    if (fantasia) {
        txtfornecedor->setText(*fantasia);
    } else {
        txtcodforne->clear();
        txtfornecedor->clear();
    }
    txtfornecedor->setFocus();
}

// Sales pass false and take the typed name as it stands. Purchases pass true and use the name only
// when a code is present: with the code blank and "ABC" typed as the name, sales filter by "ABC"
// while purchases leave f.fornecedor unset.
FiltroExtrato frmrelvendas::filtro(bool fornecedorPeloCodigo) const
{
    FiltroExtrato f;
    f.inicio = dataDoExtrato(mskdtini);
    f.fim = dataDoExtrato(mskdtfim);
    if (!fornecedorPeloCodigo || !txtcodforne->text().trimmed().isEmpty())
        f.fornecedor = txtfornecedor->text().trimmed();
    return f;
}

void frmrelvendas::cmdrelvendas_Click()
{
    core::Registros linhas = ConsultaExtratoVendas(core::CONEXAO_GERAL(), filtro(false));
    if (linhas.vazio()) {
        platform::aviso(this, SEM_EXTRATO, platform::Icon::Critical, QStringLiteral("Atenção"));
        return;
    }
    RelatorioExtratoVendas(std::move(linhas)).visualiza(this);
}

void frmrelvendas::cmdcompras_Click()
{
    core::Registros linhas = ConsultaExtratoCompras(core::CONEXAO_GERAL(), filtro(true));
    if (linhas.vazio()) {
        platform::aviso(this, SEM_EXTRATO, platform::Icon::Critical, QStringLiteral("Atenção"));
        return;
    }
    // The report is kept in a variable because the same object is previewed first and then handed
    // to the spreadsheet export.
    reports::Relatorio r = RelatorioExtratoCompras(std::move(linhas));
    r.visualiza(this);
    registers::OfereceExportacaoPlanilha(this, r);
}

bool frmrelvendas::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    // The filter sees the events of the whole application, so anything but a key press on a widget
    // of this visible window goes on to the base class.
    if (evento->type() != QEvent::KeyPress || !w || w->window() != this || !isVisible())
        return FormularioProtegido::eventFilter(objeto, evento);
    const auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_F3 || k->key() == Qt::Key_F4) {
        // An empty result from the search also goes through txtcodforne_Enter, which then clears
        // both supplier fields.
        const QString codigo = k->key() == Qt::Key_F3 ? core::PesquisaFornecedorFantasia() : core::PesquisaFornecedorRazao();
        txtcodforne->setText(codigo.trimmed());
        txtcodforne_Enter();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Returning true consumes the key, so Enter in the code field does the lookup and does not
    // travel on to the widget.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && w == txtcodforne) {
        txtcodforne_Enter();
        return true;
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

} // namespace helpdesk
