/*
 * Lists the slips of the chosen firm by filter and sends them on to generation, printing and
 * remittance. The firm list decides everything else: its text gives the firm code, and the code
 * gives the slip table that is searched and marked. A search clears the marks in that table,
 * builds one SELECT from the filter fields and fills the grid and the total. Marks are written to
 * the database as well as drawn in the grid, because printing and remittance receive only the
 * firm, not the grid rows. Work that writes slips runs inside core::ExecutaGravacao.
 */
#include "frmcontroleboletos.h"

#include <algorithm>

#include "boletos.h"
#include "geraboletos.h"
#include "modboletos.h"
#include "pdfboletos.h"
#include "remessa.h"
#include "telasboletos.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/datas.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace finance::slips {
namespace {

using core::nomeado;

const QString MASCARA_DATA_BOLETOS = QStringLiteral("##/##/####");

// The customer's name by a code typed as a whole number; empty for anything else.
QString nomeCliente(const QString& codigo)
{
    const auto numero = core::InteiroDigitado(codigo);
    if (!numero)
        return {};
    return core::ExecutaConsultaValor(QStringLiteral("SELECT CLINOM FROM CLIENTES WHERE CLICOD = ?"), {*numero});
}

} // namespace

FrmControleBoletos::FrmControleBoletos(QWidget* parent)
    : FormularioProtegido(parent)
    , m_cmbEmpresa(nomeado(new QComboBox, "cmbEmpresa"))
    , m_txtCodCliente(nomeado(new QLineEdit, "txtCodCliente"))
    , m_lblClienteNome(nomeado(new QLabel, "lblClienteNome"))
    , m_optTodos(nomeado(new QRadioButton(QStringLiteral("Todos")), "optTodos"))
    , m_optPagos(nomeado(new QRadioButton(QStringLiteral("Pagos")), "optPagos"))
    , m_optPendentes(nomeado(new QRadioButton(QStringLiteral("Pendentes")), "optPendentes"))
    , m_optOffline(nomeado(new QRadioButton(QStringLiteral("Offiline")), "optOffline"))
    , m_optRemessa(nomeado(new QRadioButton(QStringLiteral("Remessa")), "optRemessa"))
    , m_chkImpresso(nomeado(new QCheckBox(QStringLiteral("Impresso")), "chkImpresso"))
    , m_txtNumero(nomeado(new QLineEdit, "txtNumero"))
    , m_optVencimento(nomeado(new QRadioButton(QStringLiteral("Data de Vencimento")), "optVencimento"))
    , m_optEmissao(nomeado(new QRadioButton(QStringLiteral("Data de Emissão")), "optEmissao"))
    , m_mskDataInicio(nomeado(new core::MascaraEdit, "mskDataInicio"))
    , m_mskDataFinal(nomeado(new core::MascaraEdit, "mskDataFinal"))
    , m_cmdPesquisar(nomeado(new QPushButton(QStringLiteral("Pesquisar")), "cmdPesquisar"))
    , m_cmdLimpar(nomeado(new QPushButton(QStringLiteral("Limpar Pesquisa")), "cmdLimpar"))
    , m_cmdGerarMes(nomeado(new QPushButton(QStringLiteral("Gerar Boletos Mês")), "cmdGerarMes"))
    , m_cmdImprimir(nomeado(new QPushButton(QStringLiteral("Visualizar/Imprimir")), "cmdImprimir"))
    , m_cmdRemessa(nomeado(new QPushButton(QStringLiteral("Gerar Remessa")), "cmdRemessa"))
    , m_cmdEmail(nomeado(new QPushButton(QStringLiteral("Gerar Enviar Email")), "cmdEmail"))
    , m_chkSelecionarTodos(nomeado(new QCheckBox(QStringLiteral("Selecionar Todos")), "chkSelecionarTodos"))
    , m_gridBoletos(nomeado(new core::Grade, "gridBoletos"))
    , m_lblValorTotal(nomeado(new QLabel(QStringLiteral("0.00")), "lblValorTotal"))
{
    setObjectName(QStringLiteral("FrmControleBoletos"));
    setWindowTitle(QStringLiteral("Boletos"));
    // The buttons are connected further down and through clicked, which setChecked does not emit,
    // so these defaults start no search.
    m_optTodos->setChecked(true);
    m_optVencimento->setChecked(true);

    auto* empresa = new QFormLayout;
    empresa->addRow(QStringLiteral("Empresa"), m_cmbEmpresa);

    auto* cliente = new QGroupBox(QStringLiteral("F2 - Pesquisar Cliente"));
    auto* fc = new QFormLayout(cliente);
    fc->addRow(QStringLiteral("Código"), m_txtCodCliente);
    fc->addRow(QStringLiteral("Nome do Cliente"), m_lblClienteNome);

    auto* filtro = new QGroupBox(QStringLiteral("Filtrar/Pesquisar"));
    auto* gf = new QGridLayout(filtro);
    int coluna = 0;
    // The five options exclude each other, while the Impresso checkbox combines with whichever is
    // chosen.
    for (QWidget* w : std::initializer_list<QWidget*> {m_optTodos, m_optPagos, m_optPendentes, m_optOffline,
                                                        m_optRemessa, m_chkImpresso})
        gf->addWidget(w, 0, coluna++);
    gf->addWidget(new QLabel(QStringLiteral("Número")), 1, 0);
    gf->addWidget(m_txtNumero, 1, 1, 1, 2);

    auto* periodo = new QGroupBox(QStringLiteral("Período:"));
    auto* gp = new QGridLayout(periodo);
    gp->addWidget(m_optVencimento, 0, 0);
    gp->addWidget(m_optEmissao, 0, 1);
    gp->addWidget(new QLabel(QStringLiteral("Data Inicial")), 1, 0);
    gp->addWidget(m_mskDataInicio, 1, 1);
    gp->addWidget(new QLabel(QStringLiteral("Data Final")), 2, 0);
    gp->addWidget(m_mskDataFinal, 2, 1);

    auto* topo = new QHBoxLayout;
    topo->addWidget(cliente);
    topo->addWidget(filtro);
    topo->addWidget(periodo);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_cmdPesquisar, m_cmdLimpar, m_cmdGerarMes, m_cmdImprimir, m_cmdRemessa, m_cmdEmail}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(m_chkSelecionarTodos);
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("Valor Total:")));
    rodape->addWidget(m_lblValorTotal);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(empresa);
    raiz->addLayout(topo);
    raiz->addLayout(botoes);
    raiz->addWidget(m_gridBoletos);
    raiz->addLayout(rodape);

    setTabOrder(m_cmbEmpresa, m_txtCodCliente);
    setTabOrder(m_txtCodCliente, m_txtNumero);
    setTabOrder(m_txtNumero, m_mskDataInicio);
    setTabOrder(m_mskDataInicio, m_mskDataFinal);
    setTabOrder(m_mskDataFinal, m_cmdPesquisar);

    m_txtCodCliente->setMaxLength(10);
    m_txtNumero->setMaxLength(10);
    for (QWidget* w : std::initializer_list<QWidget*> {m_cmbEmpresa, m_txtCodCliente, m_txtNumero, m_mskDataInicio,
                                                        m_mskDataFinal})
        w->installEventFilter(this);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the grid itself would
    // miss the double click.
    m_gridBoletos->viewport()->installEventFilter(this);

    // activated answers only to the user; the setCurrentIndex calls in CarregaEmpresasBoleto
    // therefore run no search while the list fills.
    connect(m_cmbEmpresa, &QComboBox::activated, this, &FrmControleBoletos::cmbEmpresa_Click);
    connect(m_cmdPesquisar, &QPushButton::clicked, this, &FrmControleBoletos::pesquisa);
    // A click on any of these searches at once. The two date options are not among them and take
    // effect at the next search.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*> {m_optTodos, m_optPagos, m_optPendentes,
                                                                        m_optOffline, m_optRemessa, m_chkImpresso})
        connect(b, &QAbstractButton::clicked, this, &FrmControleBoletos::pesquisa);
    connect(m_cmdLimpar, &QPushButton::clicked, this, &FrmControleBoletos::cmdLimpar_Click);
    connect(m_chkSelecionarTodos, &QCheckBox::clicked, this, &FrmControleBoletos::SelecionaTodosBoletos);
    connect(m_cmdGerarMes, &QPushButton::clicked, this, &FrmControleBoletos::cmdGerarMes_Click);
    connect(m_cmdImprimir, &QPushButton::clicked, this, &FrmControleBoletos::cmdImprimir_Click);
    connect(m_cmdRemessa, &QPushButton::clicked, this, &FrmControleBoletos::cmdRemessa_Click);
}

void FrmControleBoletos::carrega()
{
    // Both slip tables are cleared because the search below clears only the table of the firm
    // shown.
    LimpaSelecaoBoletos(QStringLiteral("BOLETO2"));
    LimpaSelecaoBoletos(QStringLiteral("BOLETO"));
    // Has to come before pesquisa, which takes the firm code from the text of this list.
    CarregaEmpresasBoleto();
    core::ReiniciaMascara(m_mskDataInicio, MASCARA_DATA_BOLETOS);
    core::ReiniciaMascara(m_mskDataFinal, MASCARA_DATA_BOLETOS);
    const QDate hoje = platform::hoje();
    // The period opens as the last month up to today. addMonths falls back to the last valid day:
    // on 31/03/2024 the start is 29/02/2024.
    m_mskDataInicio->setText(hoje.addMonths(-1).toString(QStringLiteral("dd/MM/yyyy")));
    m_mskDataFinal->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    pesquisa();
}

// Read from the list at each call, not stored, so code and table follow the entry on screen.
QString FrmControleBoletos::codigoEmpresa() const { return CodigoEmpresaDaEntrada(m_cmbEmpresa->currentText()); }

QString FrmControleBoletos::tabela() const { return TabelaBoletos(codigoEmpresa()); }

// A code made only of spaces counts as not typed.
bool FrmControleBoletos::clienteDigitado() const { return !m_txtCodCliente->text().trimmed().isEmpty(); }

void FrmControleBoletos::CarregaEmpresasBoleto()
{
    m_cmbEmpresa->clear();
    for (core::Registros r = core::CONEXAO_GERAL().consulta(
             QStringLiteral("SELECT EMP_COD, EMP_NOM FROM EMPRESAS ORDER BY EMP_NOM"));
         !r.eof(); r.proximo()) {
        // CodigoEmpresaDaEntrada is given this text back to find the code, so the "code - name"
        // layout must change in both places together.
        m_cmbEmpresa->addItem(r.texto(0) + QStringLiteral(" - ") + r.texto(1));
        // The list shows each entry in turn: the last in name order at the end.
        m_cmbEmpresa->setCurrentIndex(m_cmbEmpresa->count() - 1);
    }
}

void FrmControleBoletos::MontaGridBoletos()
{
    // With a customer typed, every row is that customer's, so the Cliente column shrinks to
    // nothing and its width goes to Num Doc.: 3700 + 1000 becomes 0 + 4700. The column stays in
    // place, which keeps the cell positions the same in both layouts.
    const bool cliente = clienteDigitado();
    const QString e = QStringLiteral("E");
    core::DefineColunaGrid(QStringLiteral("Sel."), 400, e);
    core::DefineColunaGrid(QStringLiteral("Nosso Número. "), 2005, e);
    core::DefineColunaGrid(cliente ? QString() : QStringLiteral("Cliente"), cliente ? 0 : 3700, e);
    core::DefineColunaGrid(QStringLiteral("Num Doc."), cliente ? 4700 : 1000, e);
    core::DefineColunaGrid(QStringLiteral("Dt. Venc."), 2005, e);
    core::DefineColunaGrid(QStringLiteral("Dt. Emissão."), 1550, e);
    core::DefineColunaGrid(QStringLiteral("Valor."), 3300, e);
    core::MontaCabecalhoGrid(m_gridBoletos, QStringLiteral("arial"), 9);
}

void FrmControleBoletos::pesquisa() { PesquisaBoletos(codigoEmpresa()); }

void FrmControleBoletos::PesquisaBoletos(const QString& codigoEmpresa)
{
    // The parameter hides the method of the same name, so the search follows the firm it was
    // given, not the one in the list at that moment.
    const QString tabelaBoletos = TabelaBoletos(codigoEmpresa);
    // A search starts with no marks; otherwise slips that the new filter no longer shows could
    // stay marked.
    LimpaSelecaoBoletos(tabelaBoletos);
    MontaGridBoletos();
    const QString codCliente = m_txtCodCliente->text().trimmed();
    if (!codCliente.isEmpty()) {
        // A code that is not a whole number is no customer's.
        const QString nome = nomeCliente(codCliente);
        m_lblClienteNome->setText(nome);
        if (nome.isEmpty()) {
            platform::aviso(this, QStringLiteral("Não há cliente cadastrado com esse código !"),
                            platform::Icon::Information);
            return;
        }
    }
    // Reset before the query, so a search that finds nothing leaves 0.00 and not the previous
    // total.
    m_lblValorTotal->setText(QStringLiteral("0.00"));

    // The statement is gathered piece by piece in core between calls, so it has to be emptied
    // before the first piece is added.
    core::LimpaSelect();
    core::AdicionaCampo(ExpressaoMarcaDoTerminal(), {core::NomeComputador()});
    // The order here fixes the indexes used when the rows are read: 0 is the mark, 1 nossonum, 2
    // data_vencimento, 3 sacado, 4 data_procesamento, 6 valor, 7 id_pedido. A new field belongs at
    // the end, or those reads shift.
    for (const char* c : {"nossonum", "data_vencimento", "sacado", "data_procesamento", "confirmado", "valor",
                          "id_pedido", "pago"})
        core::AdicionaCampo(QString::fromLatin1(c));
    core::AdicionaTabela(tabelaBoletos);
    if (m_optPagos->isChecked()) {
        core::AdicionaTabela(QStringLiteral("CONTAS_RECEBER"));
        core::AdicionaCondicao(QStringLiteral("COR_ID = ID_PEDIDO"));
        core::AdicionaCondicao(QStringLiteral("COR_STATUS = 'S'"));
    } else if (m_optPendentes->isChecked()) {
        core::AdicionaTabela(QStringLiteral("CONTAS_RECEBER"));
        core::AdicionaCondicao(QStringLiteral("COR_ID = ID_PEDIDO"));
        // In SQL a null status fails this comparison too, so such a receivable appears under
        // neither Pagos nor Pendentes.
        core::AdicionaCondicao(QStringLiteral("COR_STATUS <> 'S'"));
    } else if (m_optOffline->isChecked()) {
        core::AdicionaTabela(QStringLiteral("clientes"));
        core::AdicionaCondicao(QStringLiteral("clicod = id_sacado"));
        core::AdicionaCondicao(QStringLiteral("clibolonline = 'N'"));
    } else if (m_optRemessa->isChecked()) {
        core::AdicionaCondicao(QStringLiteral("remessa = 'N'"));
        core::AdicionaCondicao(QStringLiteral("nossonum = ''"));
    }
    // The number typed is the receivable's id, compared with id_pedido, not the bank's number in
    // nossonum. It narrows the search together with the other filters, so a slip outside the
    // period stays hidden.
    const QString numero = m_txtNumero->text().trimmed();
    if (!numero.isEmpty()) {
        // A number that is not a whole number is no receivable's: nothing matches.
        if (const auto n = core::InteiroDigitado(numero))
            core::AdicionaCondicao(QStringLiteral("id_pedido = ?"), {*n});
        else
            core::AdicionaCondicao(QStringLiteral("1 = 0"));
    }
    // A blank code adds no condition; one that is not a whole number never gets here, because its
    // empty name ended the search above.
    if (const auto c = core::InteiroDigitado(codCliente))
        core::AdicionaCondicao(QStringLiteral("id_sacado = ?"), {*c});
    core::AdicionaCondicao(m_chkImpresso->isChecked() ? QStringLiteral("nossonum <> ''")
                                                       : QStringLiteral("nossonum = ''"));
    const auto inicio = core::LeData(m_mskDataInicio->text());
    const auto fim = core::LeData(m_mskDataFinal->text());
    // Both dates must be readable, or the period is left out altogether. The times take in the
    // whole last day: 05/03/2024 to 06/03/2024 becomes 2024-03-05 00:00:00 to 2024-03-06 23:59:59.
    if (inicio && fim) {
        const QString coluna =
            m_optVencimento->isChecked() ? QStringLiteral("data_vencimento") : QStringLiteral("data_procesamento");
        core::AdicionaCondicao(coluna + QStringLiteral(" BETWEEN ? AND ?"),
                               {inicio->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
                                fim->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")});
    }
    core::AdicionaOrdem(QStringLiteral("id_pedido desc"));
    core::Registros r;
    core::ExecutaSelect(r);

    MontaGridBoletos();
    if (r.eof()) {
        platform::aviso(this, QStringLiteral("Não há boletos emitidos para esse filtro, verifique! "),
                        platform::Icon::Information);
        return;
    }
    const bool cliente = clienteDigitado();
    core::Decimal total;
    for (; !r.eof(); r.proximo()) {
        // A value that cannot be read as a number counts as zero, so the slip is still listed and
        // the total goes on.
        const core::Decimal valor = core::NumeroDoValor(r.campo(6)).value_or(core::Decimal());
        // The cells follow the column order of MontaGridBoletos, not that of the SELECT, so the
        // two methods change together.
        m_gridBoletos->adicionaCelulas({r.texto(0).trimmed(), r.texto(1), cliente ? QString() : r.texto(3),
                                        r.texto(7), DataDaGradeBoletos(r.campo(2)), DataDaGradeBoletos(r.campo(4)),
                                        QStringLiteral("R$ ") + valor.paraSql(2)},
                                       1);
        total = total + valor;
        m_lblValorTotal->setText(total.paraSql(2));
    }
}

void FrmControleBoletos::gridBoletos_DblClick()
{
    const int linha = m_gridBoletos->Row();
    // The grid has a row besides the data at each end, so two rows or fewer means there is no slip
    // to mark.
    if (m_gridBoletos->Rows() <= 2 || !m_gridBoletos->LinhaDeDados(linha))
        return;
    const QString marca = m_gridBoletos->TextMatrix(linha, 0).trimmed();
    const auto idPedido = core::InteiroDigitado(core::CelulaPorTitulo(m_gridBoletos, linha, QStringLiteral("Num Doc.")));
    if (!idPedido)
        return;
    // An empty cell or a "b" in either case counts as unmarked, and only a capital X as marked;
    // any other text leaves the row as it is.
    if (marca.isEmpty() || marca.compare(u"b", Qt::CaseInsensitive) == 0) {
        // The table is written first and then just this cell is redrawn. Searching again instead
        // would clear every mark, this one included.
        MarcaBoleto(tabela(), *idPedido, true);
        m_gridBoletos->setTextMatrix(linha, 0, QStringLiteral("X"));
    } else if (marca == u"X") {
        MarcaBoleto(tabela(), *idPedido, false);
        m_gridBoletos->setTextMatrix(linha, 0, QString());
    }
}

void FrmControleBoletos::SelecionaTodosBoletos()
{
    const int linhas = m_gridBoletos->Rows();
    if (linhas <= 2)
        return;
    QList<qlonglong> ids;
    // Row 0 is the heading and the last row is not data: with three slips Rows() is 5 and the loop
    // visits 1 to 3. Rows without a readable number add no id.
    for (int i = 1; i <= linhas - 2; ++i)
        if (const auto id =
                core::InteiroDigitado(core::CelulaPorTitulo(m_gridBoletos, i, QStringLiteral("Num Doc."))))
            ids << *id;
    // All the ids go in one call instead of one MarcaBoleto per row.
    MarcaBoletos(tabela(), ids);
    for (int i = 1; i <= linhas - 2; ++i)
        m_gridBoletos->setTextMatrix(i, 0, QStringLiteral("X"));
}

void FrmControleBoletos::cmbEmpresa_Click()
{
    LimpaSelecaoBoletos(tabela());
    pesquisa();
}

void FrmControleBoletos::cmdLimpar_Click() { LimpaSelecaoBoletos(tabela()); }

void FrmControleBoletos::txtCodCliente_Enter()
{
    // Enter in this field only shows the name. An unknown code blanks the label without a message;
    // the warning comes from the search.
    if (!clienteDigitado())
        return;
    m_lblClienteNome->setText(nomeCliente(m_txtCodCliente->text().trimmed()));
}

void FrmControleBoletos::txtNumero_Enter()
{
    // A number makes or refreshes the slip of that receivable; then, numeric
    // or not, the search.
    const QString numero = m_txtNumero->text().trimmed();
    // Only a text made wholly of digits generates a slip. "12a" skips this step, and the search
    // then finds nothing through its "1 = 0" condition. The search also runs when the write fails.
    if (!numero.isEmpty() && std::all_of(numero.begin(), numero.end(), [](QChar c) { return c.isDigit(); }))
        core::ExecutaGravacao(this, [&] { GeraBoletoDaConta(codigoEmpresa(), numero); });
    pesquisa();
}

void FrmControleBoletos::cmdGerarMes_Click()
{
    const QString digitada = core::PedeData();
    const auto data = QDate::fromString(digitada, QStringLiteral("dd/MM/yyyy"));
    // An empty answer and an impossible date such as 31/02/2024 end here alike.
    if (digitada.isEmpty() || !data.isValid()) {
        platform::aviso(this, QStringLiteral("Data Incorreta!"), platform::Icon::Information);
        return;
    }
    // Slips still in the queue block the monthly run, and this is checked before the user is asked
    // to confirm.
    if (ExistemBoletosNaFila()) {
        platform::aviso(this,
                        QStringLiteral("Existem Boletos Na Fila, Obrigatório a Impressão Antes de Gerar o Mensal !"),
                        platform::Icon::Information);
        return;
    }
    if (!platform::perguntaSimNao(this,
                                  QStringLiteral("ATENÇÃO SERÁ GERADO BOLETOS DO MÊS *") + digitada
                                      + QStringLiteral("* PARA TODOS CLIENTES, DESEJA CONTINUAR?"),
                                  QStringLiteral("Atenção...!"), platform::Button::No))
        return;
    // Filled inside the write and read after it, so it has to outlive the lambda; a failed write
    // returns before the counts are used.
    ResultadoMensal r;
    if (!core::ExecutaGravacao(this, [&] { r = GeraBoletosMes(data); }))
        return;
    // Customers already billed are reported, not treated as an error. The due date shown is day 20
    // of the month typed: 05/03/2024 gives 20/03/2024.
    if (r.jaFaturados > 0)
        platform::aviso(this,
                        QStringLiteral("%1 cliente(s) já tinha(m) a mensalidade com vencimento em %2 e não "
                                       "foi(ram) faturado(s) de novo.")
                            .arg(r.jaFaturados)
                            .arg(QDate(data.year(), data.month(), 20).toString(QStringLiteral("dd/MM/yyyy"))),
                        platform::Icon::Information);
}

void FrmControleBoletos::cmdImprimir_Click()
{
    // No rows are passed: the marks stored in the firm's table have to be up to date before this
    // call, which is why marking writes them at once.
    ImprimeBoletosSelecionados(codigoEmpresa(), this);
}

void FrmControleBoletos::cmdRemessa_Click()
{
    // Taken once, so that numbering, the refresh and the remittance all work on the same firm. The
    // callback holds its own copy, and as it runs a full search it also clears the marks.
    const QString empresa = codigoEmpresa();
    if (!SolicitaNossoNumero(empresa, [this, empresa] { PesquisaBoletos(empresa); }, this))
        return;
    // Firm 1 has a remittance routine of its own, which takes no firm code. The comparison is on
    // text, so only exactly "1" chooses it.
    if (empresa == u"1")
        GeraRemessaBoleto2(this);
    else
        GeraRemessaBoleto(empresa, this);
}

void FrmControleBoletos::pesquisaCliente()
{
    // Leaving the customer search without a choice keeps the code already typed.
    const QString codigo = core::PesquisaClienteFantasia(false);
    if (codigo.isEmpty())
        return;
    m_txtCodCliente->setText(codigo);
    // setText brings no Enter key with it, so the name is looked up by a direct call; the slips
    // are not searched yet.
    txtCodCliente_Enter();
}

bool FrmControleBoletos::eventFilter(QObject* obj, QEvent* ev)
{
    if (DuploCliqueNaGrade(m_gridBoletos, obj, ev)) {
        gridBoletos_DblClick();
        return true;
    }
    // Enter is consumed in every filtered field. The final date searches and then moves the focus
    // on, the firm and the initial date only move on, and the customer and number fields act and
    // keep the focus.
    if (EnterNoEvento(ev)) {
        if (obj == m_mskDataFinal)
            pesquisa();
        else if (obj == m_txtCodCliente)
            txtCodCliente_Enter();
        else if (obj == m_txtNumero)
            txtNumero_Enter();
        if (obj == m_cmbEmpresa || obj == m_mskDataInicio || obj == m_mskDataFinal) {
            core::FocaProximoCampo(static_cast<QWidget*>(obj));
        }
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void FrmControleBoletos::keyPressEvent(QKeyEvent* ev)
{
    // Keys reach the form when the focused field does not use them, which lets F2 open the
    // customer search from fields other than the customer code.
    if (ev->key() == Qt::Key_F2) {
        pesquisaCliente();
        return;
    }
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter)
        return;   // Enter presses no button of the form
    FormularioProtegido::keyPressEvent(ev);
}

} // namespace finance::slips
