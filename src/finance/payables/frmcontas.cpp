/*
 * Runs the accounts-payable window: month lists of open and paid installments, launch entry and
 * editing, product lines, payment, and a forecast with its reports. The constructor builds and
 * wires the widgets; carrega then fills them and must run after the user's rights were applied,
 * since it records which buttons they disabled. Key and focus events of the window and its
 * children pass through eventFilter, which hands them to the trata methods. Launches, payments and
 * deletions are checked on screen, handed to free functions that touch the database, and followed
 * by RecarregaMes. That method rebuilds both month lists and the totals kept in m_totalPagar and
 * m_totalPago.
 */
#include "frmcontas.h"

#include "lancamentopagar.h"
#include "listaspagar.h"
#include "parcelaspagar.h"
#include "cargapagar.h"
#include "exclusaopagar.h"
#include "itenspagar.h"
#include "mensalpagar.h"
#include "previsaopagar.h"
#include "relatoriospagar.h"
#include "mespagar.h"

#include "finance/receivables/estadoreceber.h"
#include "finance/receivables/listasreceber.h"
#include "finance/receivables/recibo.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/globais.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/camposformulario.h"
#include "widgets/datas.h"
#include "widgets/editmonetario.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"
#include "registers/listagensclientes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace finance::payables {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

const QString ATENCAO_PAGAR = QStringLiteral("Atenção");
const QString MASCARA_MES_PAGAR = QStringLiteral("##/##");
const QString MASCARA_DATA_PAGAR = QStringLiteral("##/##/####");
const QString TITULO_PAGAR = QStringLiteral("Contas a Pagar");
// Compared letter for letter with the text of CmbDoc. A match holds the launch to one installment
// in TxtParcela_Enter and makes trataEntrada skip several launch fields.
const QString MENSAL_PAGAR = QStringLiteral("Mensal");
// Doubles as the mark for "no account chosen": btnpagamento_Click refuses a payment while cmbTipo
// shows it, and PLANO_DE_CONTAS leaves the account out of the filter while Combo1 shows it.
const QString SELECIONE_BANCO = QStringLiteral("Selecione o Banco");

core::Conexao& cxPagar() { return core::CONEXAO_GERAL(); }

// Starting at "0" gives the box the same content the clearing methods put back.
core::EditMonetario* dinheiroPagar(const char* nome)
{
    auto* e = nomeado(new core::EditMonetario, nome);
    e->setText(QStringLiteral("0"));
    return e;
}

// Two rows remain after building: the headings in row 0 and one empty row. Grids filled by
// inserting at Rows() - 1 keep that empty row last, so their data lies in rows 1 to Rows() - 2;
// with three installments Rows() is 5. The month lists append after the empty row instead, so
// there row 1 is empty and the last row holds data.
void montaGradePagar(core::Grade* grade, std::initializer_list<core::ColunaGrade> colunas, const QString& fonte,
                     int tamanho)
{
    core::MontaGradeDeColunas(grade, colunas, fonte, tamanho);
    grade->setRows(2);
}

// A box of a list: the items, no current one, and the text it shows.
void encheCaixaPagar(QComboBox* caixa, const QStringList& itens, const QString& texto)
{
    caixa->clear();
    caixa->addItems(itens);
    // Adding items to an empty combo box selects the first one, so the selection is taken back.
    // This has to come before setEditText, because setting the index to -1 also empties the edit
    // text.
    caixa->setCurrentIndex(-1);
    caixa->setEditText(texto);
}

// An unfilled mask or an impossible date such as 31/02/2024 gives nullopt. Several callers
// dereference the result directly, so the date must have been checked earlier on their path.
std::optional<QDate> dataDaMascaraPagar(const core::MascaraEdit* caixa)
{
    const QDate d = QDate::fromString(caixa->text(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// An input box answered; an empty text when it was cancelled, as the prompt
// gives back for Cancel.
QString pedePagar(QWidget* janela, const QString& titulo, const QString& texto, const QString& proposta)
{
    return platform::interaction().input(janela, {titulo, texto, proposta}).value_or(QString());
}

} // namespace

// The widgets are created without a parent and get one when montaTela puts them into layouts.
// ligaEventos must follow montaTela, because it finds the widgets to watch by walking the children
// of this window.
FrmContas::FrmContas(QWidget* parent)
    : FormularioProtegido(parent)
    , MskMes(nomeado(new core::MascaraEdit(MASCARA_MES_PAGAR), "MskMes"))
    , CMDANTERIOR(core::BotaoSemPadrao("CMDANTERIOR", QStringLiteral("<")))
    , CMDPROXIMO(core::BotaoSemPadrao("CMDPROXIMO", QStringLiteral(">")))
    , CMBEMPRESAS3(core::CaixaDigitavel("CMBEMPRESAS3"))
    , MskTpago(dinheiroPagar("MskTpago"))
    , MskTdev(dinheiroPagar("MskTdev"))
    , MskTtotal(dinheiroPagar("MskTtotal"))
    , lbl13(nomeado(new QLabel, "lbl13"))
    , TxtPesq(nomeado(new QLineEdit, "TxtPesq"))
    , lbl12(nomeado(new QLabel, "lbl12"))
    , Mskinicio(nomeado(new core::MascaraEdit(MASCARA_DATA_PAGAR), "Mskinicio"))
    , MskFim(nomeado(new core::MascaraEdit(MASCARA_DATA_PAGAR), "MskFim"))
    , cmdRel(core::BotaoSemPadrao("cmdRel", QStringLiteral("Relatório")))
    , btnforne(core::BotaoSemPadrao("btnforne", QStringLiteral("Fornecedores")))
    , btnsair(core::BotaoSemPadrao("btnsair", QStringLiteral("Sair")))
    , chkverprod(nomeado(new QCheckBox(QStringLiteral("Ver Prod. no Clique")), "chkverprod"))
    , Label21(nomeado(new QLabel(QStringLiteral(
                          "F1 Lançamentos | F2 Pagamentos | F3  Pagas | F4 Pagar | F5 Previsão/Relatorio | F6 Pesq. "
                          "Descrição | F7 Pesq. Forn. Fantasia | F8 Pesq. Produto | F9 Pesq. Empresa | F10 Pesq. Forma "
                          "Pagamento | F11 Filtra registro por Credor ")),
                      "Label21"))
    , SSTab1(nomeado(new QTabWidget, "SSTab1"))
    , GrdPagas(nomeado(new core::Grade, "GrdPagas"))
    , GrdPagar(nomeado(new core::Grade, "GrdPagar"))
    , Command1(core::BotaoSemPadrao("Command1", QStringLiteral("Gerar contas fixas")))
    , txtdescitem(nomeado(new QLineEdit, "txtdescitem"))
    , txtqtditem(nomeado(new QLineEdit, "txtqtditem"))
    , txttotalitem(nomeado(new QLineEdit, "txttotalitem"))
    , cmdadditem(core::BotaoSemPadrao("cmdadditem", QStringLiteral("ADD")))
    , griditens(nomeado(new core::Grade, "griditens"))
    , Command3(core::BotaoSemPadrao("Command3", QStringLiteral("Salvar")))
    , Label46(nomeado(new QLabel, "Label46"))
    , Label47(nomeado(new QLabel(QStringLiteral("TOTAL PRODUTOS:")), "Label47"))
    , txtCod(nomeado(new QLineEdit, "txtCod"))
    , MskVenc(nomeado(new core::MascaraEdit(MASCARA_DATA_PAGAR), "MskVenc"))
    , MSKEMISS(nomeado(new core::MascaraEdit(MASCARA_DATA_PAGAR), "MSKEMISS"))
    , txtDesc(core::CaixaDigitavel("txtDesc"))
    , MskValor(dinheiroPagar("MskValor"))
    , TxtParcela(nomeado(new QLineEdit(QStringLiteral("1")), "TxtParcela"))
    , TxtDoc(nomeado(new QLineEdit, "TxtDoc"))
    , CmbDoc(core::CaixaDigitavel("CmbDoc"))
    , CboCredor(core::CaixaDigitavel("CboCredor"))
    , cmbEmpresa(core::CaixaDigitavel("cmbEmpresa"))
    , TXTCODCCUSTO(nomeado(new QLineEdit, "TXTCODCCUSTO"))
    , txtdescccusto(nomeado(new QLabel, "txtdescccusto"))
    , TxtObs(nomeado(new QLineEdit, "TxtObs"))
    , GrdParc(nomeado(new core::Grade, "GrdParc"))
    , btnnovo(core::BotaoSemPadrao("btnnovo", QStringLiteral("Novo")))
    , btnsalvar(core::BotaoSemPadrao("btnsalvar", QStringLiteral("Salvar")))
    , btnexcluir(core::BotaoSemPadrao("btnexcluir", QStringLiteral("Excluir")))
    , Command2(core::BotaoSemPadrao("Command2", QStringLiteral("Produtos")))
    , TxtCodigo(nomeado(new QLineEdit, "TxtCodigo"))
    , TxtDescriPago(nomeado(new QLineEdit, "TxtDescriPago"))
    , TxtDocPag(nomeado(new QLineEdit, "TxtDocPag"))
    , TxtParc(nomeado(new QLineEdit, "TxtParc"))
    , Text1(nomeado(new QLineEdit, "Text1"))
    , MskValorPago(dinheiroPagar("MskValorPago"))
    , MskDesconto(dinheiroPagar("MskDesconto"))
    , MskJuros(dinheiroPagar("MskJuros"))
    , LBLVALORTOT(nomeado(new QLabel, "LBLVALORTOT"))
    , MskPago(nomeado(new core::MascaraEdit(MASCARA_DATA_PAGAR), "MskPago"))
    , cmbTipo(core::CaixaDigitavel("cmbTipo"))
    , Text2(nomeado(new QLineEdit, "Text2"))
    , TxtObsPag(nomeado(new QPlainTextEdit, "TxtObsPag"))
    , optTudo(nomeado(new QRadioButton(QStringLiteral("Tudo")), "optTudo"))
    , optParcial(nomeado(new QRadioButton(QStringLiteral("Parcial")), "optParcial"))
    , btnpagamento(core::BotaoSemPadrao("btnpagamento", QStringLiteral("Pagar")))
    , MskIniplan(nomeado(new core::MascaraEdit(MASCARA_DATA_PAGAR), "MskIniplan"))
    , MskFimPlan(nomeado(new core::MascaraEdit(MASCARA_DATA_PAGAR), "MskFimPlan"))
    , CMBEMPRESAS2(core::CaixaDigitavel("CMBEMPRESAS2"))
    , Combo1(core::CaixaDigitavel("Combo1"))
    , TXTPLANDESC(core::CaixaDigitavel("TXTPLANDESC"))
    , txtplancredor(core::CaixaDigitavel("txtplancredor"))
    , cmbcidades(core::CaixaDigitavel("cmbcidades"))
    , GRDPlanCon(nomeado(new core::Grade, "GRDPlanCon"))
    , MskTotPrevi(dinheiroPagar("MskTotPrevi"))
    , SkinButton2(core::BotaoSemPadrao("SkinButton2", QStringLiteral("Imprimir/Contas a Pagar")))
    , SkinButton1(core::BotaoSemPadrao("SkinButton1", QStringLiteral("Imprimir/Contas Pagas")))
    , btnimpprecon(core::BotaoSemPadrao("btnimpprecon", QStringLiteral("Imprimir")))
    , cmdRelResumido(core::BotaoSemPadrao("cmdRelResumido", QStringLiteral("Relatorio Resumido")))
    , CMDGRUPOCONTAS(core::BotaoSemPadrao("CMDGRUPOCONTAS", QStringLiteral("Grupo de Contas")))
    , cmdimport(core::BotaoSemPadrao("cmdimport", QStringLiteral("Importar Extrato")))
    , Timer1(nomeado(new QTimer(this), "Timer1"))
{
    setObjectName(QStringLiteral("FrmContas"));
    setWindowTitle(TITULO_PAGAR);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    montaTela();
    aplicaRegrasDosCampos();
    ligaEventos();

    // carrega looks at the same six buttons to learn which ones the rights disabled. A button
    // added here has to be added there too, or habilita will not know that it must stay off.
    for (QPushButton* b : {btnimpprecon, SkinButton2, SkinButton1, btnpagamento, btnnovo, btnsalvar})
        protege(b, QStringLiteral("CAPTION"));

    // The grids get their columns here so that they are usable before the first load. TxtParcela
    // starts at "1", so the installment grid starts hidden.
    MontaGridPagar();
    MontaGridPagas();
    MontaGridItens();
    GRIDPARC();
    mostraGradeParcelas();
    // The timer is only configured here; carrega starts it.
    Timer1->setInterval(1000);
}

// Builds the six tabs and the rows around them. The other methods address the tabs by plain
// number, so the order of the addTab calls is part of their contract: 0 paid, 1 to pay, 2
// products, 3 launch, 4 payment, 5 forecast.
void FrmContas::montaTela()
{
    // Above the tabs.
    auto* topo = new QHBoxLayout;
    topo->addWidget(core::ComLegenda(QStringLiteral("MÊS"), MskMes));
    MskMes->setFixedWidth(60);
    CMDANTERIOR->setFixedWidth(30);
    CMDPROXIMO->setFixedWidth(30);
    topo->addWidget(CMDANTERIOR, 0, Qt::AlignBottom);
    topo->addWidget(CMDPROXIMO, 0, Qt::AlignBottom);
    CMBEMPRESAS3->setMinimumWidth(240);
    topo->addWidget(core::ComLegenda(QStringLiteral("Empresas"), CMBEMPRESAS3), 1);
    for (const auto& [legenda, caixa] : {std::pair {"Pago", MskTpago}, std::pair {"Devedor", MskTdev},
                                         std::pair {"Total Geral", MskTtotal}}) {
        caixa->setFixedWidth(110);
        caixa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        topo->addWidget(core::ComLegenda(QString::fromUtf8(legenda), caixa));
    }
    topo->addWidget(chkverprod, 0, Qt::AlignBottom);

    auto* pesquisa = new QHBoxLayout;
    pesquisa->addWidget(lbl13);
    pesquisa->addWidget(TxtPesq, 1);
    pesquisa->addWidget(lbl12);
    Mskinicio->setFixedWidth(90);
    MskFim->setFixedWidth(90);
    pesquisa->addWidget(Mskinicio);
    pesquisa->addWidget(MskFim);
    pesquisa->addStretch();
    // The search row starts hidden; teclaF11 brings up the label and TxtPesq.
    for (QWidget* w : std::initializer_list<QWidget*> {lbl13, TxtPesq, lbl12, Mskinicio, MskFim})
        w->setVisible(false);

    // Tab 0: paid.
    auto* aba0 = new QWidget;
    (new QVBoxLayout(aba0))->addWidget(GrdPagas);
    // Tab 1: to pay.
    auto* aba1 = new QWidget;
    auto* l1 = new QVBoxLayout(aba1);
    l1->addWidget(GrdPagar);
    l1->addWidget(Command1, 0, Qt::AlignLeft);
    // Tab 2: the product lines.
    auto* aba2 = new QWidget;
    auto* l2 = new QGridLayout(aba2);
    l2->addWidget(core::ComLegenda(QStringLiteral("Item               F8 - Pesquisa Produto"), txtdescitem), 0, 0);
    l2->addWidget(core::ComLegenda(QStringLiteral("QTD"), txtqtditem), 0, 1);
    l2->addWidget(core::ComLegenda(QStringLiteral("Total"), txttotalitem), 0, 2);
    l2->addWidget(cmdadditem, 0, 3, Qt::AlignBottom);
    l2->addWidget(Label46, 1, 0, 1, 4);
    l2->addWidget(griditens, 2, 0, 1, 4);
    l2->addWidget(Label47, 3, 0, 1, 2);
    l2->addWidget(Command3, 3, 3);
    l2->setColumnStretch(0, 1);
    // Tab 3: the launch.
    auto* aba3 = new QWidget;
    auto* l3 = new QGridLayout(aba3);
    l3->addWidget(core::ComLegenda(QStringLiteral("Código"), txtCod), 0, 0);
    l3->addWidget(core::ComLegenda(QStringLiteral("Vencimento"), MskVenc), 0, 1);
    l3->addWidget(core::ComLegenda(QStringLiteral("Emissão"), MSKEMISS), 0, 2);
    l3->addWidget(core::ComLegenda(QStringLiteral("Descrição"), txtDesc), 0, 3, 1, 3);
    l3->addWidget(core::ComLegenda(QStringLiteral("Valor"), MskValor), 1, 0);
    l3->addWidget(core::ComLegenda(QStringLiteral("Parcelas"), TxtParcela), 1, 1);
    l3->addWidget(core::ComLegenda(QStringLiteral("Documento"), TxtDoc), 1, 2);
    l3->addWidget(core::ComLegenda(QStringLiteral("Tipo do Documento"), CmbDoc), 1, 3, 1, 3);
    l3->addWidget(core::ComLegenda(QStringLiteral("Credor"), CboCredor), 2, 0, 1, 3);
    l3->addWidget(core::ComLegenda(QStringLiteral("Empresa"), cmbEmpresa), 2, 3, 1, 3);
    l3->addWidget(core::ComLegenda(QStringLiteral("Cód.C.Custo"), TXTCODCCUSTO), 3, 0);
    l3->addWidget(txtdescccusto, 3, 1, 1, 2, Qt::AlignBottom);
    l3->addWidget(core::ComLegenda(QStringLiteral("Observação"), TxtObs), 3, 3, 1, 3);
    l3->addWidget(GrdParc, 4, 0, 1, 4);
    auto* botoes3 = new QHBoxLayout;
    for (QPushButton* b : {btnnovo, btnsalvar, btnexcluir, Command2})
        botoes3->addWidget(b);
    botoes3->addStretch();
    l3->addLayout(botoes3, 5, 0, 1, 6);
    l3->setRowStretch(4, 1);
    // Tab 4: payment.
    auto* aba4 = new QWidget;
    auto* l4 = new QGridLayout(aba4);
    l4->addWidget(core::ComLegenda(QStringLiteral("Código"), TxtCodigo), 0, 0);
    l4->addWidget(core::ComLegenda(QStringLiteral("Descrição"), TxtDescriPago), 0, 1, 1, 3);
    l4->addWidget(core::ComLegenda(QStringLiteral("Documento"), TxtDocPag), 0, 4);
    l4->addWidget(core::ComLegenda(QStringLiteral("Parcela"), TxtParc), 0, 5);
    l4->addWidget(core::ComLegenda(QStringLiteral("Credor"), Text1), 1, 0, 1, 3);
    l4->addWidget(core::ComLegenda(QStringLiteral("Valor"), MskValorPago), 1, 3);
    l4->addWidget(core::ComLegenda(QStringLiteral("Desconto"), MskDesconto), 1, 4);
    l4->addWidget(core::ComLegenda(QStringLiteral("Acrescimo"), MskJuros), 1, 5);
    l4->addWidget(core::ComLegenda(QStringLiteral("Valor Total"), LBLVALORTOT), 2, 0);
    l4->addWidget(core::ComLegenda(QStringLiteral("Pago em:"), MskPago), 2, 1);
    l4->addWidget(core::ComLegenda(QStringLiteral("Forma de Pagamento"), cmbTipo), 2, 2, 1, 3);
    l4->addWidget(core::ComLegenda(QStringLiteral("Nr.Cheq."), Text2), 2, 5);
    l4->addWidget(core::ComLegenda(QStringLiteral("Obs."), TxtObsPag), 3, 0, 1, 6);
    TxtObsPag->setMaximumHeight(90);
    // Tab must leave the notes box; by default a plain text editor would insert a tab character
    // and hold the user there.
    TxtObsPag->setTabChangesFocus(true);
    auto* botoes4 = new QHBoxLayout;
    botoes4->addWidget(optTudo);
    botoes4->addWidget(optParcial);
    botoes4->addWidget(btnpagamento);
    botoes4->addStretch();
    l4->addLayout(botoes4, 4, 0, 1, 6);
    l4->setRowStretch(5, 1);
    // Tab 5: forecast and reports.
    auto* aba5 = new QWidget;
    auto* l5 = new QGridLayout(aba5);
    l5->addWidget(core::ComLegenda(QStringLiteral("Início"), MskIniplan), 0, 0);
    l5->addWidget(core::ComLegenda(QStringLiteral("Fim"), MskFimPlan), 0, 1);
    l5->addWidget(core::ComLegenda(QStringLiteral("Empresa"), CMBEMPRESAS2), 0, 2, 1, 2);
    l5->addWidget(core::ComLegenda(QStringLiteral("Conta"), Combo1), 0, 4, 1, 2);
    l5->addWidget(core::ComLegenda(QStringLiteral("Descrição"), TXTPLANDESC), 1, 0, 1, 2);
    l5->addWidget(core::ComLegenda(QStringLiteral("Credor"), txtplancredor), 1, 2, 1, 2);
    l5->addWidget(core::ComLegenda(QStringLiteral("Centro de Custo"), cmbcidades), 1, 4, 1, 2);
    l5->addWidget(GRDPlanCon, 2, 0, 1, 6);
    l5->addWidget(core::ComLegenda(QStringLiteral("Total"), MskTotPrevi), 3, 5);
    auto* botoes5 = new QHBoxLayout;
    for (QPushButton* b : {SkinButton2, SkinButton1, btnimpprecon, cmdRelResumido, CMDGRUPOCONTAS, cmdimport})
        botoes5->addWidget(b);
    botoes5->addStretch();
    l5->addLayout(botoes5, 4, 0, 1, 6);
    l5->setRowStretch(2, 1);

    // Inserting a tab before another one shifts the numbers used with setCurrentIndex and
    // currentIndex throughout the class.
    SSTab1->addTab(aba0, QStringLiteral("Pagas"));
    SSTab1->addTab(aba1, QStringLiteral("Pagar"));
    SSTab1->addTab(aba2, QStringLiteral("Produtos"));
    SSTab1->addTab(aba3, QStringLiteral("Lançamentos"));
    SSTab1->addTab(aba4, QStringLiteral("Pagamentos"));
    SSTab1->addTab(aba5, QStringLiteral("Previsão e Relatórios de Contas"));

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(Label21, 1);
    for (QPushButton* b : {cmdRel, btnforne, btnsair})
        rodape->addWidget(b);
    Label21->setWordWrap(true);

    // The rows built above have no parent of their own. Once raiz, the layout of this window,
    // takes them in, their widgets become children of the window.
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addLayout(pesquisa);
    raiz->addWidget(SSTab1, 1);
    raiz->addLayout(rodape);
    resize(1200, 680);

    // Enter and Tab move through the launch and the payment in this order.
    const QList<QWidget*> ordem3 {txtCod,   MskVenc,    MSKEMISS, txtDesc,      MskValor, TxtParcela,
                                  TxtDoc,   CmbDoc,     CboCredor, cmbEmpresa,  TXTCODCCUSTO, TxtObs};
    // setTabOrder needs both widgets in the same window, so these loops have to stay after the
    // layouts are in place. Pairs are linked one after the other: txtCod to MskVenc, MskVenc to
    // MSKEMISS, and so on.
    for (qsizetype k = 1; k < ordem3.size(); ++k)
        setTabOrder(ordem3[k - 1], ordem3[k]);
    const QList<QWidget*> ordem4 {TxtCodigo, TxtDescriPago, TxtDocPag, TxtParc,  Text1, MskValorPago, MskDesconto,
                                  MskJuros,  MskPago,       cmbTipo,   Text2,    TxtObsPag, btnpagamento};
    for (qsizetype k = 1; k < ordem4.size(); ++k)
        setTabOrder(ordem4[k - 1], ordem4[k]);
    const QList<QWidget*> ordemItens {txtdescitem, txtqtditem, txttotalitem, cmdadditem};
    for (qsizetype k = 1; k < ordemItens.size(); ++k)
        setTabOrder(ordemItens[k - 1], ordemItens[k]);
}

// The two lists overlap, so their union is built first and each field gets a single call with both
// options. MskVenc is in both lists and gets both behaviours, TxtDoc only moves on with Enter, and
// MskPago only selects its text because trataEnter handles its Enter.
void FrmContas::aplicaRegrasDosCampos()
{
    // Enter moves on; the whole text is selected on entering.
    const QList<QWidget*> enterAvanca {MskVenc,  MSKEMISS,   TxtDoc,     MskValor,    TXTCODCCUSTO, txtDesc,
                                       CmbDoc,   CboCredor,  cmbEmpresa, txtdescitem, txtqtditem,   txttotalitem,
                                       TxtDocPag, TxtParc,   Text2,      MskValorPago, MskDesconto, MskJuros};
    const QList<QWidget*> seleciona {MskVenc, MSKEMISS, TXTCODCCUSTO, TxtParcela, cmbcidades,
                                     txtdescitem, txtqtditem, txttotalitem, MskPago};
    QList<QWidget*> todos = enterAvanca;
    for (QWidget* w : seleciona)
        if (!todos.contains(w))
            todos << w;
    for (QWidget* w : todos) {
        core::ComportamentoCampo::Opcoes o;
        o.cores = core::ComportamentoCampo::Cores::Nenhuma;
        o.enterAvanca = enterAvanca.contains(w);
        o.selecionaTexto = seleciona.contains(w);
        core::ComportamentoCampo::aplica(w, o);
    }
    // TxtObsPag is missing here because it is not a line edit; eventFilter turns its typing into
    // capitals.
    for (QLineEdit* l : {TxtObs, TxtDocPag, TxtParc, TxtPesq})
        core::MaiusculasAoDigitar(l);
    // In these four boxes trataCaractere swallows typed characters except backspace, so their text
    // comes from the drop-down list, a search key or a loaded launch.
    m_soDaLista = {txtDesc, CmbDoc, CboCredor, cmbEmpresa};
}

// Connects the signals and puts this object as event filter on itself and on the children that
// exist now. A widget created later would be outside the filter and would lose the Enter, function
// key and focus rules.
void FrmContas::ligaEventos()
{
    // Qt runs the filter installed last first, so these filters see a key before those installed
    // on the same widgets earlier.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(Timer1, &QTimer::timeout, this, &FrmContas::Timer1_Timer);
    connect(CMDANTERIOR, &QPushButton::clicked, this, &FrmContas::CMDANTERIOR_Click);
    connect(CMDPROXIMO, &QPushButton::clicked, this, &FrmContas::CMDPROXIMO_Click);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so filling
    // the box in CarregaEmpresas does not trigger a reload.
    connect(CMBEMPRESAS3, &QComboBox::activated, this, [this] { RecarregaMes(); });
    connect(btnnovo, &QPushButton::clicked, this, &FrmContas::btnnovo_Click);
    connect(btnsalvar, &QPushButton::clicked, this, &FrmContas::btnsalvar_Click);
    connect(Command3, &QPushButton::clicked, this, &FrmContas::btnsalvar_Click);
    connect(Command2, &QPushButton::clicked, this, [this] { SSTab1->setCurrentIndex(2); });
    connect(btnforne, &QPushButton::clicked, this, &FrmContas::btnforne_Click);
    connect(btnsair, &QPushButton::clicked, this, &FrmContas::btnsair_Click);
    connect(CMDGRUPOCONTAS, &QPushButton::clicked, this,
            [this] { core::abreFormularioModal(QStringLiteral("FRMGRUPOCONTASPAGAR"), QStringLiteral("Grupo de Contas"), this); });
    connect(cmdimport, &QPushButton::clicked, this,
            [this] { core::abreFormularioModal(QStringLiteral("Frmimport"), QStringLiteral("Importar e Exportar"), this); });
    // The small lambdas drop the row and column of the signal; the handlers ask the grid for its
    // current row themselves.
    connect(GrdParc, &QTableWidget::cellDoubleClicked, this, [this] { GrdParc_DblClick(); });
    connect(GrdPagar, &QTableWidget::cellDoubleClicked, this, [this] { GrdPagar_DblClick(); });
    connect(GrdPagas, &QTableWidget::cellDoubleClicked, this, [this] { GrdPagas_DblClick(); });
    // tabBarClicked reports a mouse click on a tab. The many setCurrentIndex calls in this class
    // do not raise it.
    connect(SSTab1, &QTabWidget::tabBarClicked, this, [this](int) { SSTab1_Click(); });
    connect(btnpagamento, &QPushButton::clicked, this, &FrmContas::btnpagamento_Click);
    connect(btnexcluir, &QPushButton::clicked, this, &FrmContas::btnexcluir_Click);
    connect(cmdadditem, &QPushButton::clicked, this, &FrmContas::cmdadditem_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmContas::Command1_Click);
    // Both forecast buttons share one path; the flag chooses open (false) or paid (true) accounts.
    connect(SkinButton2, &QPushButton::clicked, this, [this] { previsao(false); });
    connect(SkinButton1, &QPushButton::clicked, this, [this] { previsao(true); });
    connect(btnimpprecon, &QPushButton::clicked, this, &FrmContas::imprimePrevisao);
    connect(cmdRel, &QPushButton::clicked, this, &FrmContas::ImprimeContasPagasMes);
    connect(cmdRelResumido, &QPushButton::clicked, this, &FrmContas::cmdRelResumido_Click);
    connect(griditens, &QTableWidget::cellDoubleClicked, this, [this] { griditens_DblClick(); });
    connect(GrdPagar, &QTableWidget::cellClicked, this, [this] { mostraProdutosDaParcela(GrdPagar, GrdPagar->Row()); });
    connect(GrdPagas, &QTableWidget::cellClicked, this, [this] { mostraProdutosDaParcela(GrdPagas, GrdPagas->Row()); });
    // textChanged also fires for setText, so the installment grid follows the count when a launch
    // is loaded or cleared and not just when the user types.
    connect(TxtParcela, &QLineEdit::textChanged, this, [this] { mostraGradeParcelas(); });
}

// ---------------------------------------------------------------- load

void FrmContas::carrega()
{
    // 1. The rights just applied: what they disabled stays disabled.
    for (QPushButton* b : {btnimpprecon, SkinButton2, SkinButton1, btnpagamento, btnnovo, btnsalvar})
        if (!b->isEnabled())
            m_vedados.insert(b);
    // 2.
    MskMes->setText(finance::receivables::MesDoDia(platform::hoje()));
    // 3.
    INCLUI_CON_MENSAL();
    // 4.
    CarregaFormasPagamento();
    CARREGA_CREDOR();
    CARREGA_TIPODOC();
    // 5.
    SSTab1->setCurrentIndex(1);
    // 6.
    CarregaDescricoes();
    // Must come before RecarregaMes, whose queries take the company from the text that this call
    // puts into CMBEMPRESAS3.
    CarregaEmpresas();
    MontaGridItens();
    // 7.
    RecarregaMes();
    // 8.
    CarregaCentrosCusto();
    // Called once by hand so that the clock shows in the title at once and not after the first
    // second.
    Timer1_Timer();
    Timer1->start();
}

void FrmContas::Timer1_Timer()
{
    // A single reading supplies both date and time, so the title cannot pair the old date with the
    // new time at midnight.
    const QDateTime agora = platform::agora();
    setWindowTitle(TITULO_PAGAR + QStringLiteral(" - ") + agora.date().toString(QStringLiteral("dd/MM/yyyy"))
                   + QStringLiteral(" ") + agora.time().toString(QStringLiteral("HH:mm:ss")));
}

// Rights win over the state of the screen: a button recorded in m_vedados stays off even when
// ligado is true. Re-enable a protected button through this method and not with setEnabled(true).
void FrmContas::habilita(QWidget* controle, bool ligado)
{
    controle->setEnabled(ligado && !m_vedados.contains(controle));
}

// ---------------------------------------------------------------- lists

void FrmContas::CarregaDescricoes()
{
    // The launch box is emptied, while the forecast box below keeps the text it had, so clearing a
    // launch does not disturb a forecast filter.
    encheCaixaPagar(txtDesc, ItensDescricoesPagar(), QString());
    const QString plano = TXTPLANDESC->currentText();
    encheCaixaPagar(TXTPLANDESC, ItensDescricoesPlano(), plano);
}

// Fills the creditor boxes of the launch and of the forecast from one query result. Both texts are
// read before the boxes are cleared and put back afterwards, so a reload does not lose a chosen
// creditor; callers that want an empty launch box empty it themselves.
void FrmContas::CARREGA_CREDOR()
{
    const CredoresPagar c = ItensCredoresPagar();
    const QString lancamento = CboCredor->currentText();
    const QString previsao = txtplancredor->currentText();
    encheCaixaPagar(CboCredor, c.lancamento, lancamento);
    encheCaixaPagar(txtplancredor, c.previsao, previsao);
}

// Leaves "Outros" in the box whatever it showed before. A caller that has a document type to show
// must set it after this call, as CARREGA_CONTA does.
void FrmContas::CARREGA_TIPODOC()
{
    encheCaixaPagar(CmbDoc, ItensTipoDocumentoPagar(), QStringLiteral("Outros"));
}

void FrmContas::CarregaFormasPagamento()
{
    // With no payment methods both boxes keep their items and text. Otherwise both go back to the
    // prompt text, so a choice already made in the payment or in the forecast is dropped.
    const QStringList contas = ItensFormasPagamento();
    if (contas.isEmpty())
        return;
    encheCaixaPagar(cmbTipo, contas, SELECIONE_BANCO);
    encheCaixaPagar(Combo1, contas, SELECIONE_BANCO);
}

// Fills the company boxes of the launch, the forecast and the month lists, and preselects the last
// company in all three.
void FrmContas::CarregaEmpresas()
{
    const QStringList firmas = finance::receivables::ItensEmpresas();
    const QString ultima = firmas.isEmpty() ? QString() : firmas.last();
    for (QComboBox* c : {cmbEmpresa, CMBEMPRESAS2, CMBEMPRESAS3}) {
        c->clear();
        c->addItems(firmas);
        // The two filter boxes get an extra empty item at the end. cmbEmpresa does not, as
        // verificaLancamento refuses a launch without a company.
        if (c != cmbEmpresa)
            c->addItem(QString());
        // With three companies the index is 2, the last company, while the empty item of the
        // filter boxes sits at 3. With none the index is -1.
        c->setCurrentIndex(firmas.isEmpty() ? -1 : int(firmas.size()) - 1);
        c->setEditText(ultima);
    }
}

void FrmContas::CarregaCentrosCusto()
{
    encheCaixaPagar(cmbcidades, ItensCentrosCusto(), QString());
}

// ---------------------------------------------------------------- grids

void FrmContas::MontaGridPagar()
{
    // The column order must match the cells that CelulasContaPagar returns, since rows are filled
    // by position. Cells are read back by heading through CelulaPorTitulo, so a changed heading
    // must also be changed in GrdPagar_DblClick, COLORE_PAGAR and mostraProdutosDaParcela.
    montaGradePagar(GrdPagar,
                    {{u"Cód.", 600, 1},
                     {u"Parcela", 800, 1},
                     {u"Descrição", 4000, 1},
                     {u"Vencimento", 1300, 1},
                     {u"Valor", 1200, 1},
                     {u"Valor Parc.", 1200, 1},
                     {u"Nº Doc", 800, 1},
                     {u"Tipo", 1500, 1},
                     {u"Fornecedor", 3500, 1},
                     {u"Observações", 3000, 1}},
                    QStringLiteral("TAHOMA"), 8);
}

void FrmContas::MontaGridPagas()
{
    // Filled by position from CelulasContaPaga. PESQ overwrites cells 1, 7 and 11 by index, which
    // are Parcela, Desconto and Observações in this order, so a moved column has to be followed
    // there.
    montaGradePagar(GrdPagas,
                    {{u"Cód.", 600, 1},
                     {u"Parcela", 800, 1},
                     {u"Descrição", 4000, 1},
                     {u"Vencimento", 1300, 1},
                     {u"Pago em", 1300, 1},
                     {u"Valor Pago", 1200, 1},
                     {u"Valor Parc.", 1200, 1},
                     {u"Desconto", 1200, 1},
                     {u"Acréscimo", 1200, 1},
                     {u"Nº Doc", 800, 1},
                     {u"Fornecedor", 3500, 1},
                     {u"Observações", 3000, 1}},
                    QStringLiteral("TAHOMA"), 8);
}

void FrmContas::MontaGridItens()
{
    // The X column separates stored lines from new ones: lines read from the database carry "X",
    // lines typed in cmdadditem_Click leave it empty, and lancamentoDaTela turns it into a flag
    // for the save.
    montaGradePagar(griditens,
                    {{u"ITEM", 1000, 1},
                     {u"DESCRIÇÃO", 3250, 1},
                     {u"UNIT", 1200, 1},
                     {u"QTD", 1200, 1},
                     {u"TOTAL", 1200, 1},
                     {u"X", 400, 1}},
                    QStringLiteral("TAHOMA"), 10);
}

void FrmContas::GRIDPARC()
{
    // COD. ties a row to its stored installment. It is empty for a row that has none yet, and
    // lancamentoDaTela passes it on with the row.
    montaGradePagar(GrdParc,
                    {{u"PARC.", 750, 1},
                     {u"VENCIMENTO", 2000, 1},
                     {u"VALOR", 1050, 1},
                     {u"Nº DOC", 2530, 1},
                     {u"COD.", 700, 1}},
                    QStringLiteral("tahoma"), 10);
}

void FrmContas::mostraGradeParcelas()
{
    // The grid is hidden when the count reads as exactly 1. A count that cannot be read gives
    // nullopt, which differs from 1, so the grid shows.
    GrdParc->setVisible(QuantidadeDeParcelas(TxtParcela->text()) != std::optional<int>(1));
}

// ---------------------------------------------------------------- month views

namespace {

// A month view's rows appended after the grid's empty first one, made at
// once; the sum of their values, read in thousandths.
core::Decimal PoeMesNaGradeDeContas(core::Grade* grade, core::Registros& r,
                                    QStringList (*celulas)(const core::Registros&),
                                    qint64 (*milesimos)(const core::Registros&))
{
    // Redrawing is off while the rows go in and must be switched on again before returning, which
    // is why there is no early exit between the two calls.
    grade->setRedraw(false);
    QVector<QStringList> linhas;
    linhas.reserve(r.quantidade());
    // The sum is kept as an integer in thousandths, so adding many rows brings no binary rounding:
    // 12345 becomes 12.345 in deMantissa below.
    qint64 soma = 0;
    for (; !r.eof(); r.proximo()) {
        linhas.append(celulas(r));
        soma += milesimos(r);
    }
    // On a freshly built grid Rows() is 2, so the first record lands in row 2 and row 1 stays
    // empty.
    grade->adicionaLinhas(int(linhas.size()), grade->Rows(),
                          [&](int l, QStringList& c) { c = linhas[l]; });
    grade->setRedraw(true);
    return core::Decimal::deMantissa(soma, 3);
}

} // namespace

// The total is zeroed before the query so that an empty month does not keep the sum of the
// previous one. An empty result returns without touching the grid, so the caller must have cleared
// it, as RecarregaMes does.
void FrmContas::CarregaContasPagar()
{
    // 1.
    m_totalPagar = core::Decimal();
    // 2.
    core::Registros r =
        ConsultaContasPagar(MskMes->text(), finance::receivables::EmpresaDoTexto(CMBEMPRESAS3->currentText()));
    // 3.
    if (r.vazio())
        return;
    // 4.
    MontaGridPagar();
    m_totalPagar = PoeMesNaGradeDeContas(GrdPagar, r, CelulasContaPagar, MilesimosPagar);
}

// Works like CarregaContasPagar for the paid list: total first, then an early return for an empty
// month, so the grid must already be clear.
void FrmContas::CarregaContasPagas()
{
    m_totalPago = core::Decimal();
    core::Registros r =
        ConsultaContasPagas(MskMes->text(), finance::receivables::EmpresaDoTexto(CMBEMPRESAS3->currentText()));
    if (r.vazio())
        return;
    MontaGridPagas();
    m_totalPago = PoeMesNaGradeDeContas(GrdPagas, r, CelulasContaPaga, MilesimosPagos);
}

// Colours the current row of the open list by its due date. With today at 10/05, a due date of
// 09/05 gets 255 and one of 11/05 gets 32768; a date of today or an unreadable one gets 0.
void FrmContas::COLORE_PAGAR()
{
    const std::optional<QDate> venc =
        DataDigitadaPagar(core::CelulaPorTitulo(GrdPagar, GrdPagar->Row(), QStringLiteral("Vencimento")));
    const QDate hoje = platform::hoje();
    const int cor = !venc ? 0 : *venc < hoje ? 255 : *venc == hoje ? 0 : 32768;
    core::PintaLinhaGridFundo2(GrdPagar->Row(), GrdPagar, GrdPagar->Cols() - 1, 0xFFFFFF, cor);
}

// Colours the current row of the paid list by comparing payment and due date: paid early, paid on
// the day and paid late each have their own background.
void FrmContas::COLORE_PAGAS(const QDate& vencimento, const QDate& pagamento)
{
    // Colour numbers in blue-green-red order.
    const int fundo = pagamento < vencimento ? 0xFFC0C0 : pagamento == vencimento ? 0xFFFFFF : 6183423;
    const int linha = GrdPagas->Row();
    for (int c = 0; c < GrdPagas->Cols(); ++c) {
        // setCellBackColor acts on the current cell, so row and column are set before every call.
        // Afterwards the current cell is the last one of the row.
        GrdPagas->setRow(linha);
        GrdPagas->setCol(c);
        GrdPagas->setCellBackColor(fundo);
    }
}


// Reads just the two total members, so it has to run after both lists were loaded. A month with
// 300.00 open and 200.00 paid shows 500.00.
void FrmContas::mostraTotais()
{
    MskTdev->setText(m_totalPagar.formata(2));
    MskTpago->setText(m_totalPago.formata(2));
    const core::Decimal total = m_totalPagar + m_totalPago;
    MskTtotal->setText(total.formata(2));
    QPalette p = MskTtotal->palette();
    // A negative grand total is shown in red, zero or more in green.
    p.setColor(QPalette::Text, total.negativo() ? QColor(255, 0, 0) : QColor(0, 255, 0));
    MskTtotal->setPalette(p);
}

// Reloads both month lists for the month and company above the tabs. It is the common last step of
// whatever changes the month or the stored accounts.
void FrmContas::RecarregaMes()
{
    // 1.
    if (!finance::receivables::MesValido(MskMes->text())) {
        // With an invalid month the lists and totals stay as they were; only the mask is reset.
        platform::aviso(this, QStringLiteral("Data incorreta"), Icon::Critical, ATENCAO_PAGAR);
        core::ReiniciaMascara(MskMes, MASCARA_MES_PAGAR);
        return;
    }
    // 2.
    MontaGridPagar();
    // Both grids are emptied before the loaders run, because a loader returns early for a month
    // without rows and would leave the old rows standing.
    MontaGridPagas();
    CarregaContasPagar();
    CarregaContasPagas();
    // 3.
    mostraTotais();
    // 4.
    if (MskMes->hasFocus())
        core::FocaProximoCampo(MskMes);
}

void FrmContas::TxtPesq_Enter()
{
    // The replacement happens before PESQ reads the box, so the existence check and both queries
    // see the same text: D'AVILA is searched as D´AVILA.
    TxtPesq->setText(TxtPesq->text().replace(u'\'', QStringLiteral("´")));
    PESQ();
}

// Empties the label but does not hide it. teclaF11 decides by the visibility of TxtPesq, so the
// next F11 opens the search again and sets the label text anew.
void FrmContas::fechaPesquisa()
{
    lbl13->setText(QString());
    TxtPesq->setVisible(false);
    TxtPesq->clear();
}

// Replaces the contents of both month lists by the accounts that match the search text and
// company; the month is not part of these queries. Open accounts come first, then paid ones, and
// the totals follow what was found.
void FrmContas::PESQ()
{
    // 1.
    m_totalPagar = core::Decimal();
    m_totalPago = core::Decimal();
    MontaGridPagar();
    MontaGridPagas();
    const QString empresa = finance::receivables::EmpresaDoTexto(CMBEMPRESAS3->currentText());
    // 2.
    QString texto = TxtPesq->text();
    bool haResultado = true;
    // A whole number is taken as a supplier code and replaced by that supplier's trade name, which
    // is also shown in the box. An unknown code counts as no result, and the existence query below
    // is then not run.
    if (core::InteiroDigitado(texto.trimmed())) {
        const std::optional<QString> fantasia = FantasiaDoFornecedorPagar(texto.trimmed());
        haResultado = fantasia.has_value();
        if (fantasia) {
            texto = *fantasia;
            TxtPesq->setText(texto);
        }
    }
    // 3. and 4.
    if (!haResultado || !ExistePesquisaPagar(texto, empresa)) {
        platform::aviso(this, QStringLiteral("Não há resultados para essa pesquisa"), Icon::Information,
                        platform::programTitle());
        // The grids were already emptied above, so giving up means closing the search and loading
        // the current month again.
        fechaPesquisa();
        MskMes->setText(finance::receivables::MesDoDia(platform::hoje()));
        RecarregaMes();
        return;
    }
    // Pads both numbers to two places so the values line up: installment 3 of 12 gives " 3/12".
    // Open rows use a slash and paid rows a backslash.
    const auto parcela = [](const core::Registros& r, QChar separador) {
        return r.texto(1).rightJustified(2, u' ') + separador + r.texto(2).rightJustified(2, u' ');
    };
    // 5.
    core::Registros abertas = ConsultaPesquisaPagar(texto, empresa, false);
    if (abertas.vazio()) {
        SSTab1->setCurrentIndex(0);
    } else {
        // Puts the creditor of the first open account into the launch tab. It must be read here,
        // because the loop below moves the record set to its end.
        CboCredor->setEditText(CodigoComZeros(abertas.texto(12)) + QStringLiteral(" - ") + abertas.texto(16));
        GrdPagar->setRedraw(false);
        QVector<QStringList> linhas;
        qint64 soma = 0;
        for (; !abertas.eof(); abertas.proximo()) {
            QStringList c = CelulasContaPagar(abertas);
            // Replaces the installment text that CelulasContaPagar made with the padded form.
            c[1] = parcela(abertas, u'/');
            linhas.append(c);
            soma += MilesimosPagar(abertas);
        }
        m_totalPagar = core::Decimal::deMantissa(soma, 3);
        GrdPagar->adicionaLinhas(int(linhas.size()), GrdPagar->Rows(),
                                 [&](int l, QStringList& celulas) { celulas = linhas[l]; });
        GrdPagar->setRedraw(true);
    }
    // 6.
    core::Registros pagas = ConsultaPesquisaPagar(texto, empresa, true);
    // 7.
    if (pagas.vazio()) {
        // Without paid accounts the grid stays as emptied in step 1 and the paid total stays zero,
        // so the totals show the open accounts alone.
        fechaPesquisa();
        mostraTotais();
        return;
    }
    // 8.
    MontaGridPagas();
    GrdPagas->setRedraw(false);
    QVector<QStringList> linhas;
    qint64 soma = 0;
    for (; !pagas.eof(); pagas.proximo()) {
        QStringList c = CelulasContaPaga(pagas);
        c[1] = parcela(pagas, u'\\');
        // In the search view the discount comes straight from the query's own column, and the
        // notes cell is left empty.
        c[7] = pagas.texto(8);
        c[11] = QString();
        linhas.append(c);
        soma += MilesimosPagos(pagas);
    }
    m_totalPago = core::Decimal::deMantissa(soma, 3);
    GrdPagas->adicionaLinhas(int(linhas.size()), GrdPagas->Rows(),
                             [&](int l, QStringList& celulas) { celulas = linhas[l]; });
    GrdPagas->setRedraw(true);
    // 9.
    mostraTotais();
    // Changes just the text of the month box; the lists keep showing the search result until the
    // next RecarregaMes.
    MskMes->setText(finance::receivables::MesDoDia(platform::hoje()));
    fechaPesquisa();
}

// ---------------------------------------------------------------- forecast and reports

void FrmContas::MskFimPlan_LostFocus()
{
    core::ValidaCampoData(MskFimPlan, QStringLiteral("N"));
    // A missing start date becomes today, so an end date before today is then refused by the
    // comparison below. Start and end on the same day are accepted.
    if (!dataDaMascaraPagar(MskIniplan))
        MskIniplan->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    if (*dataDaMascaraPagar(MskFimPlan) < *dataDaMascaraPagar(MskIniplan)) {
        platform::aviso(this, QStringLiteral("Data Inválida"), Icon::Critical, platform::programTitle());
        core::ReiniciaMascaraData(MskFimPlan);
    }
}

// Entry of both forecast buttons: cleans the creditor filter, demands a full period and then runs
// PLANO_DE_CONTAS.
void FrmContas::previsao(bool pagas)
{
    // The filtered text is handed back through the global TEXTO_FILTRADO, so it has to be read
    // before another call filters something else.
    core::FiltraSomenteLetras(txtplancredor->currentText());
    txtplancredor->setEditText(core::TEXTO_FILTRADO());
    // PLANO_DE_CONTAS dereferences both dates without asking again, so this check is its
    // precondition.
    if (!dataDaMascaraPagar(MskIniplan) || !dataDaMascaraPagar(MskFimPlan)) {
        platform::aviso(this, QStringLiteral("Favor selecionar o período a ser pesquisado"), Icon::None,
                        platform::programTitle());
        MskIniplan->setFocus();
        return;
    }
    // Set only after the period was accepted, because imprimePrevisao takes its title from this
    // flag; a refused request leaves it matching the last forecast made.
    m_previsaoPagas = pagas;
    PLANO_DE_CONTAS();
}

// The paid form has 14 columns and the open one 11; the three extra ones are surcharge, discount
// and total, placed after "Valor Parc.". PLANO_DE_CONTAS appends its cells by position, so both
// methods must change together.
void FrmContas::montaGradePrevisao()
{
    if (m_previsaoPagas)
        montaGradePagar(GRDPlanCon,
                        {{u"Cód.", 600, 1}, {u"Documento", 1200, 1}, {u"Parcela", 800, 1}, {u"Descrição", 3000, 1},
                         {u"Vencimento", 1300, 1}, {u"Pagamento", 1300, 1}, {u"Valor Total", 1200, 0},
                         {u"Valor Parc.", 1200, 0}, {u"Acre.", 1200, 0}, {u"Desc.", 1200, 0}, {u"Total", 1200, 0},
                         {u"Obs.", 3000, 1}, {u"Tipo", 1500, 1}, {u"Credor", 3500, 1}},
                        QStringLiteral("TAHOMA"), 11);
    else
        montaGradePagar(GRDPlanCon,
                        {{u"Cód.", 600, 1}, {u"Documento", 1200, 1}, {u"Parcela", 800, 1}, {u"Descrição", 3000, 1},
                         {u"Vencimento", 1300, 1}, {u"Pagamento", 1300, 1}, {u"Valor Total", 1200, 0},
                         {u"Valor Parc.", 1200, 0}, {u"Obs.", 3000, 1}, {u"Tipo", 1500, 1}, {u"Credor", 3500, 1}},
                        QStringLiteral("TAHOMA"), 11);
}

// Builds the forecast in two steps: PreparaPrevisao stores the rows under this computer's name,
// then LinhasDaPrevisao reads them back for the grid. imprimePrevisao later prints rows found
// under the same name. Choosing a company also sets the global LOJA_ATUAL to the first character
// of its text, and that stays in force afterwards.
void FrmContas::PLANO_DE_CONTAS()
{
    // 1.
    if (!m_previsaoPagas)
        Combo1->setEditText(SELECIONE_BANCO);
    // 2. and 3.
    core::Decimal total;
    montaGradePrevisao();
    // 4.
    if (!CMBEMPRESAS2->currentText().isEmpty())
        core::LOJA_ATUAL() = CMBEMPRESAS2->currentText().left(1);
    // 5. to 7.
    FiltroPrevisao f;
    // Copies the filter boxes into one structure so that the write below does not depend on the
    // widgets.
    f.pagas = m_previsaoPagas;
    f.inicio = *dataDaMascaraPagar(MskIniplan);
    f.fim = *dataDaMascaraPagar(MskFimPlan);
    f.empresa = finance::receivables::EmpresaDoTexto(CMBEMPRESAS2->currentText());
    f.credor = txtplancredor->currentText();
    // The prompt text and an empty box both mean no account filter. For open accounts the prompt
    // was put back in step 1, so the account narrows just the forecast of paid ones.
    const QString conta = Combo1->currentText();
    if (conta != SELECIONE_BANCO && !conta.isEmpty())
        f.conta = ContaDoItemPagar(conta);
    f.descricao = TXTPLANDESC->currentText();
    f.centro = CodigoDoItem(cmbcidades->currentText());
    f.mes = MskMes->text();
    const QString terminal = core::NomeComputador();
    // If the preparation fails the method stops with an empty grid and the previous total still in
    // MskTotPrevi.
    if (!core::ExecutaGravacao(this, [&] { PreparaPrevisao(cxPagar(), f, terminal); }))
        return;
    // 8.
    const auto data = [](const QVariant& v) {
        // A null date, such as the payment date of an open account, becomes an empty cell.
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    const auto valor = [](const QVariant& v) { return core::Decimal::formataDouble(v.toDouble(), 2); };
    QVector<QStringList> linhas;
    for (core::Registros r = LinhasDaPrevisao(cxPagar(), terminal); !r.eof(); r.proximo()) {
        // A document number of "0" is shown as an empty cell.
        const QString documento = r.texto(QStringLiteral("CNT_DOCUMENTO"));
        QStringList c {r.texto(QStringLiteral("CNT_COD")),
                       documento == QLatin1String("0") ? QString() : documento,
                       r.texto(QStringLiteral("CNT_PARCELA")) + QStringLiteral("/") + r.texto(QStringLiteral("CNT_NPARCELA")),
                       r.texto(QStringLiteral("CNT_DESC")),
                       data(r.campo(QStringLiteral("CNT_VENC"))),
                       data(r.campo(QStringLiteral("CNT_PAG"))),
                       valor(r.campo(QStringLiteral("CNT_VALOR")))};
        // The database value is turned into a Decimal before any sum, so the total is not built
        // from floating-point additions.
        const core::Decimal varpac = core::Decimal::deDouble(r.campo(QStringLiteral("CNT_VARPAC")).toDouble());
        if (m_previsaoPagas) {
            const core::Decimal desconto = core::Decimal::deDouble(r.campo(QStringLiteral("CNT_DESCONTO")).toDouble());
            const core::Decimal acrescimo = core::Decimal::deDouble(r.campo(QStringLiteral("CNT_ACRESCIMO")).toDouble());
            // CNT_VARPAC holds the amount after discount and surcharge, so the installment value
            // is worked back from it: 95.00 paid with 10.00 discount and 5.00 surcharge gives 95 +
            // 10 - 5 = 100.00.
            c << (varpac + desconto - acrescimo).formata(2) << acrescimo.formata(2) << desconto.formata(2)
              << varpac.formata(2) << r.texto(QStringLiteral("CNT_OBS")) << r.texto(QStringLiteral("CNT_DOCT"))
              << r.texto(QStringLiteral("CREDOR"));
        } else {
            c << varpac.formata(2) << r.texto(QStringLiteral("CNT_OBS")) << r.texto(QStringLiteral("CNT_DOCT"))
              << r.texto(QStringLiteral("CREDOR"));
        }
        linhas.append(c);
        // For paid accounts this adds the amounts after discount and surcharge, the same figure as
        // in the Total column.
        total += varpac;
    }
    // Inserting at Rows() - 1 puts the rows before the empty last one, so the data starts in row
    // 1, unlike in the month lists.
    GRDPlanCon->adicionaLinhas(int(linhas.size()), GRDPlanCon->Rows() - 1,
                               [&](int l, QStringList& celulas) { celulas = linhas[l]; });
    // 9.
    MskTotPrevi->setText(total.formata(2));
}

// Prints the rows that the last forecast stored for this computer; it does not run the filters
// again, so a filter changed since then has no effect on the rows. The period in the title comes
// from the date boxes as they stand now.
void FrmContas::imprimePrevisao()
{
    // 1.
    QString titulo = QStringLiteral(" ") + (m_previsaoPagas ? QStringLiteral(" CONTAS PAGAS") : QStringLiteral("CONTAS APAGAR"));
    if (dataDaMascaraPagar(MskIniplan) && dataDaMascaraPagar(MskFimPlan))
        titulo += QStringLiteral(" ENTRE ") + MskIniplan->text() + QStringLiteral(" E ") + MskFimPlan->text();
    // 2. and 3.
    core::Registros linhas = LinhasDaImpressaoPrevisao(cxPagar(), core::NomeComputador());
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Registro não Encontrado."), Icon::None, platform::programTitle());
        return;
    }
    // 4.
    reports::Relatorio r = RelatorioPrevisao(std::move(linhas), titulo, CMBEMPRESAS2->currentText());
    // The record set was moved into the report, so linhas must not be used from here on.
    r.visualiza(this);
    registers::OfereceExportacaoPlanilha(this, r);
}

// Queries the month again rather than reading the grid, so a search result on screen is not what
// gets printed. An invalid or empty month ends without a message.
void FrmContas::ImprimeContasPagasMes()
{
    if (!finance::receivables::MesValido(MskMes->text()))
        return;
    core::Registros linhas =
        ConsultaContasPagas(MskMes->text(), finance::receivables::EmpresaDoTexto(CMBEMPRESAS3->currentText()));
    if (linhas.vazio())
        return;
    reports::Relatorio r = RelatorioContasPagas(std::move(linhas));
    r.visualiza(this);
    registers::OfereceExportacaoPlanilha(this, r);
}

// Asks first whether the summary is for paid accounts; answering no means open ones and does not
// cancel.
void FrmContas::cmdRelResumido_Click()
{
    // 1.
    const bool pagas = platform::perguntaSimNao(this, QStringLiteral("Deseja visualizar as contas pagas ?"), ATENCAO_PAGAR);
    // 2.
    const std::optional<QDate> inicio = dataDaMascaraPagar(MskIniplan);
    const std::optional<QDate> fim = dataDaMascaraPagar(MskFimPlan);
    // One bad date is enough to set both boxes to today, so the next attempt starts from a valid
    // period.
    if (!inicio || !fim) {
        platform::aviso(this, QStringLiteral("Periodo invalido, verifique"), Icon::Critical, ATENCAO_PAGAR);
        for (core::MascaraEdit* m : {MskIniplan, MskFimPlan})
            m->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
        MskIniplan->setFocus();
        return;
    }
    // 3.
    core::Registros linhas = ConsultaResumoPagar(pagas, *inicio, *fim,
                                                 finance::receivables::EmpresaDoTexto(CMBEMPRESAS2->currentText()));
    // 4.
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Nenhuma informação encontrada nesse periodo, verifique"), Icon::Critical,
                        ATENCAO_PAGAR);
        MskIniplan->setFocus();
        return;
    }
    // 5.
    reports::Relatorio r = RelatorioResumoPagar(std::move(linhas), pagas, MskIniplan->text(), MskFimPlan->text());
    r.visualiza(this);
    PerguntaExportacaoPagar(this, r);
}

void FrmContas::INCLUI_CON_MENSAL()
{
    // The result is dropped, so accounts that were skipped are not reported when the window opens;
    // Command1_Click does report them. carrega calls this before RecarregaMes so that newly
    // generated accounts appear in the first list.
    geraMensais();
}

// Generates the fixed accounts of the month in the month box. An invalid month returns an empty
// result without touching the database.
ContasMensais FrmContas::geraMensais()
{
    ContasMensais feito;
    if (!finance::receivables::MesValido(MskMes->text()))
        return feito;
    core::ExecutaGravacao(this, [&] {
        feito = GeraContasMensais(cxPagar(), MskMes->text(), core::sessao().COD_OPERADOR, platform::agora());
    });
    return feito;
}

void FrmContas::Command1_Click()
{
    const ContasMensais feito = geraMensais();
    // Names the accounts that were left out, joined by semicolons, so the user can complete them
    // and generate again.
    if (!feito.puladas.isEmpty())
        platform::aviso(this,
                        QStringLiteral("Contas fixas sem fornecedor, sem valor ou com dia acima de 31 não geradas: ")
                            + feito.puladas.join(QStringLiteral("; ")),
                        Icon::Information, ATENCAO_PAGAR);
    // Runs whatever the outcome, so the list shows the accounts just made.
    RecarregaMes();
}

void FrmContas::CMDANTERIOR_Click()
{
    // The month box must change before the reload, because RecarregaMes takes the month from it.
    MskMes->setText(finance::receivables::MesAnterior(MskMes->text(), platform::hoje()));
    RecarregaMes();
}

void FrmContas::CMDPROXIMO_Click()
{
    MskMes->setText(finance::receivables::MesSeguinte(MskMes->text(), platform::hoje()));
    RecarregaMes();
}

// ---------------------------------------------------------------- clearing

void FrmContas::LIMPA_LANCA()
{
    txtCod->clear();
    core::ReiniciaMascaraData(MskVenc);
    core::ReiniciaMascaraData(MSKEMISS);
    TxtDoc->clear();
    txtDesc->setEditText(QString());
    MskValor->setText(QStringLiteral("0"));
    TxtObs->clear();
    // QComboBox::clear drops the items as well as the text, so after this method the type and
    // creditor lists are empty until CARREGA_TIPODOC and CARREGA_CREDOR run again.
    CmbDoc->clear();
    CmbDoc->setEditText(QStringLiteral("Outros"));
    CboCredor->clear();
    CboCredor->setEditText(QString());
    MontaGridItens();
    // The snapshots belong to the launch being cleared and must not be sent along with the next
    // one.
    m_carregadas.clear();
}

// Clears the payment boxes and also part of the launch, while txtCod, the grids and the snapshots
// in m_carregadas keep what they had.
void FrmContas::LIMPA_CONTAS()
{
    for (QLineEdit* c : {TxtCodigo, TxtDescriPago, TxtDocPag, TxtParc})
        c->clear();
    core::ReiniciaMascaraData(MskPago);
    for (core::EditMonetario* e : {MskValorPago, MskDesconto, MskJuros})
        e->setText(QStringLiteral("0"));
    txtDesc->setEditText(QString());
    CboCredor->setEditText(QString());
    TxtDoc->clear();
    TxtObs->clear();
    TxtParcela->clear();
    MskValor->setText(QStringLiteral("0"));
    cmbTipo->setEditText(QStringLiteral("Selecione"));
    core::ReiniciaMascaraData(MskVenc);
}

// Puts the launch tab back to a new, empty launch. Besides the button, F1 uses it, as do a
// finished save or deletion and a code that was not found.
void FrmContas::btnnovo_Click()
{
    txtCod->clear();
    // Forgetting the loaded code lets txtCod_LostFocus load the same launch again when its code is
    // typed once more.
    m_codigoCarregado.clear();
    m_pagaSemGrade = false;
    m_comPagas = false;
    core::ReiniciaMascaraData(MskVenc);
    core::ReiniciaMascaraData(MSKEMISS);
    for (QLineEdit* c : {TxtDoc, txtdescitem, txtqtditem, txttotalitem, TxtObs, TXTCODCCUSTO})
        c->clear();
    txtdescccusto->clear();
    txtDesc->setEditText(QString());
    CboCredor->setEditText(QString());
    cmbEmpresa->setEditText(QString());
    CmbDoc->setEditText(QStringLiteral("Outros"));
    MskValor->setText(QStringLiteral("0"));
    // This also hides the installment grid, through the textChanged connection.
    TxtParcela->setText(QStringLiteral("1"));
    MontaGridItens();
    GRIDPARC();
    m_carregadas.clear();
    TxtParcela->setEnabled(true);
    habilita(btnsalvar, true);
    // The lists are read again here, so descriptions, types and creditors registered meanwhile
    // become available.
    CARREGA_TIPODOC();
    CARREGA_CREDOR();
    CboCredor->setEditText(QString());
    CarregaDescricoes();
    // A new launch takes the company that is filtering the month lists, and today as its issue
    // date.
    cmbEmpresa->setEditText(CMBEMPRESAS3->currentText());
    MSKEMISS->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    // The box is visible only while the launch tab is in front. After a save the list of open
    // accounts is in front, and the focus is left alone.
    if (MskVenc->isVisible())
        MskVenc->setFocus();
}

// ---------------------------------------------------------------- installments

void FrmContas::TxtParcela_Enter()
{
    // 1.
    if (TxtParcela->text().isEmpty())
        TxtParcela->setText(QStringLiteral("1"));
    // 2.
    if (CmbDoc->currentText() == MENSAL_PAGAR) {
        // A monthly launch has one installment, so the count is forced to 1 and the generation
        // below is skipped.
        TxtParcela->setText(QStringLiteral("1"));
        TxtObs->setFocus();
        return;
    }
    // 3.
    const std::optional<QDate> primeiro = dataDaMascaraPagar(MskVenc);
    // The first due date is the base of the proposed ones, so nothing is generated without it.
    if (!primeiro) {
        platform::aviso(this, QStringLiteral("Verifique a data de vencimento da 1ª parcela"), Icon::Critical,
                        ATENCAO_PAGAR);
        MskVenc->setFocus();
        return;
    }
    const std::optional<int> quantidade = QuantidadeDeParcelas(TxtParcela->text());
    // Catches a count that cannot be read as well as one above the limit; both get the same
    // message.
    if (!quantidade || *quantidade > MaximoParcelasPagar) {
        platform::aviso(this, QStringLiteral("Quantidade de parcelas acima de 100, verifique"), Icon::Critical,
                        ATENCAO_PAGAR);
        TxtParcela->setFocus();
        return;
    }
    const int n = *quantidade;
    // 4.
    if (n > 1) {
        // A value that cannot be read counts as zero here; verificaLancamento refuses it later.
        const core::Decimal total = core::Decimal::le(MskValor->text()).value_or(core::Decimal());
        VencimentosPropostos vencimentos(*primeiro);
        // Generating starts from an empty grid, so rows edited by hand before are lost when Enter
        // is pressed again.
        GRIDPARC();
        core::Decimal soma;
        // The document number answered for one installment becomes the proposal for the next,
        // starting from the one in the launch.
        QString documento = TxtDoc->text();
        GrdParc->setRedraw(false);
        for (int i = 1; i <= n; ++i) {
            documento = pedePagar(this, QStringLiteral("Vencimento"), QStringLiteral("Digite o número de documento"),
                                  documento);
            QString resposta = vencimentos.proposta(i).toString(QStringLiteral("dd/MM/yyyy"));
            std::optional<QDate> vencimento;
            // Repeats until the answer reads as a date, offering the last answer again for
            // correction.
            for (;;) {
                resposta = pedePagar(this, QStringLiteral("Data Vencimento"),
                                     QStringLiteral("Confirme a Data ou Digite Novamente"), resposta);
                vencimento = DataDigitadaPagar(resposta);
                if (vencimento)
                    break;
                platform::aviso(this, QStringLiteral("Data Inválida Digite Novamente!"), Icon::Warning, ATENCAO_PAGAR);
            }
            // Told before the next proposal is asked for, so that the calculation knows the date
            // the user settled on and not just the proposed one.
            vencimentos.confirma(i, *vencimento);
            // At this point soma holds the values confirmed for installments 1 to i - 1, since the
            // current one is added at the end of the loop.
            QString texto = ValorPropostoPagar(total, n, i, soma).formata(2, false);
            std::optional<core::Decimal> valor;
            for (;;) {
                texto = pedePagar(this, QStringLiteral("Valor do Documento."),
                                  QStringLiteral("Confirme a Valor ou Digite Novamente"), texto);
                valor = core::Decimal::le(texto);
                if (valor)
                    break;
                platform::aviso(this, QStringLiteral("Valor Digitado Errado, Digite Novamente."), Icon::Warning,
                                ATENCAO_PAGAR);
            }
            // Inserted before the empty last row. With n = 3 the rows are labelled 1/3, 2/3 and
            // 3/3 and Rows() ends at 5, which verificaLancamento relies on. The code cell stays
            // empty until step 5.
            GrdParc->adicionaCelulas({QString::number(i) + QStringLiteral("/") + QString::number(n),
                                      vencimento->toString(QStringLiteral("dd/MM/yyyy")), valor->formata(2), documento,
                                      QString()},
                                     GrdParc->Rows() - 1);
            soma += *valor;
        }
        GrdParc->setRedraw(true);
    }
    // 5. The stored installments of the launch in the code box are given to
    // the grid's rows; what they held then is kept for the save's check.
    m_carregadas.clear();
    const QString codigo = txtCod->text().trimmed();
    // Without a numeric code this is a new launch, and m_carregadas stays empty.
    if (!codigo.isEmpty() && core::InteiroDigitado(codigo)) {
        if (n > 1) {
            const QStringList codigos = CodigosDoLancamentoPagar(cxPagar(), codigo);
            const int colunaCodigo = core::ColunaPorTitulo(GrdParc, QStringLiteral("COD.")).toInt();
            const int linhas = GrdParc->Rows() - 2;
            // Codes and rows are paired by position up to the shorter side. With 3 stored
            // installments and 5 rows, rows 1 to 3 get a code and 4 and 5 count as new; with 5
            // stored and 3 rows, only the first 3 codes are used.
            const int dados = std::min(int(codigos.size()), linhas);
            for (int i = 0; i < dados; ++i) {
                GrdParc->setTextMatrix(i + 1, colunaCodigo, codigos[i]);
                m_carregadas.insert(codigos[i], LinhaDaParcelaPagar(cxPagar(), codigos[i]));
            }
            if (!codigos.isEmpty() && dados + 1 <= linhas)
                GrdParc->setTextMatrix(dados + 1, colunaCodigo, QString());
        } else {
            // A single installment has no grid row to carry its code, so its snapshot is filed
            // under the code in txtCod itself.
            const core::LinhaCarregada linha = LinhaDaParcelaPagar(cxPagar(), codigo);
            if (!linha.vazia())
                m_carregadas.insert(codigo, linha);
        }
    }
    // 6.
    core::FocaProximoCampo(TxtParcela);
}

void FrmContas::TxtParcela_LostFocus()
{
    // An empty or unreadable count becomes 1, so the rest of the screen can work with a number.
    if (!QuantidadeDeParcelas(TxtParcela->text()) || TxtParcela->text().isEmpty())
        TxtParcela->setText(QStringLiteral("1"));
    mostraGradeParcelas();
}

// Edits one cell of a generated installment. Due date, value and document number can be changed; a
// double click on the number or code column does nothing, which keeps the link to the stored
// installment intact.
void FrmContas::GrdParc_DblClick()
{
    const int linha = GrdParc->Row();
    if (!GrdParc->LinhaDeDados(linha))
        return;
    const int coluna = GrdParc->Col();
    const QString titulo = GrdParc->TextMatrix(0, coluna);
    // Each editable column supplies its own texts and one function that returns the cleaned-up
    // text. An empty result means refused, so a document number cannot be emptied here.
    struct Edicao {
        QString pergunta, tituloEntrada, entrada, refazer;
        std::function<QString(const QString&)> aceita;   // "" when refused
    };
    Edicao e;
    if (titulo == QLatin1String("VENCIMENTO")) {
        e = Edicao {QStringLiteral("Deseja alterar a data de vencimento ?"), QStringLiteral("Data de Vencimento"),
             QStringLiteral("Digite a data de vencimento:"), QStringLiteral("Data digitada invalida, Deseja verificar ?"),
             [](const QString& t) { return DataDaGradePagar(t); }};
    } else if (titulo == QLatin1String("VALOR")) {
        e = Edicao {QStringLiteral("Deseja alterar o valor ?"), QStringLiteral("Valor"), QStringLiteral("Digite o valor:"),
             QStringLiteral("Valor invalido, Deseja verificar ?"), [](const QString& t) {
                 // The accepted value is written back with two decimals, so the column keeps one
                 // format.
                 const std::optional<core::Decimal> v = core::Decimal::le(t);
                 return v ? v->formata(2) : QString();
             }};
    } else if (titulo == QStringLiteral("Nº DOC")) {
        e = Edicao {QStringLiteral("Deseja alterar o número do documento ?"), QStringLiteral("Documento"),
             QStringLiteral("Digite o número do documento:"),
             QStringLiteral("Número de documento invalido, Deseja verificar ?"), [](const QString& t) { return t; }};
    } else {
        return;
    }
    if (!platform::perguntaSimNao(this, e.pergunta, ATENCAO_PAGAR))
        return;
    for (;;) {
        // The proposal is the cell's present content, which changes only on acceptance; after a
        // refused answer the user starts again from the old value.
        const QString novo = e.aceita(pedePagar(this, e.tituloEntrada, e.entrada, GrdParc->TextMatrix(linha, coluna)));
        if (!novo.isEmpty()) {
            GrdParc->setTextMatrix(linha, coluna, novo);
            return;
        }
        // Declining to retry leaves the cell as it was.
        if (!platform::perguntaSimNao(this, e.refazer, ATENCAO_PAGAR)) {
            platform::aviso(this, QStringLiteral("Processo cancelado"), Icon::Critical, ATENCAO_PAGAR);
            return;
        }
    }
}

// ---------------------------------------------------------------- save

void FrmContas::falhaNaVerificacao(const QString& texto, QWidget* campo)
{
    platform::aviso(this, texto, Icon::Critical, ATENCAO_PAGAR);
    // The launch tab is brought to the front first, so that the field receiving the focus is on
    // screen; the save can also be started from the products tab.
    SSTab1->setCurrentIndex(3);
    campo->setFocus();
}

// Checks the launch in a fixed order and stops at the first fault, so the user sees one message at
// a time. lancamentoDaTela and the save count on these checks having passed.
bool FrmContas::verificaLancamento()
{
    // The comma expression first shows the message and moves the focus, then makes the method
    // return false.
    if (!dataDaMascaraPagar(MskVenc))
        return falhaNaVerificacao(QStringLiteral("Data de vencimento invalida, verifique"), MskVenc), false;
    if (!dataDaMascaraPagar(MSKEMISS))
        return falhaNaVerificacao(QStringLiteral("Data de emissão invalida, verifique"), MSKEMISS), false;
    if (TxtDoc->text().isEmpty())
        return falhaNaVerificacao(QStringLiteral("Documento invalido, verifique"), TxtDoc), false;
    if (CmbDoc->currentText().isEmpty())
        return falhaNaVerificacao(QStringLiteral("Tipo do documento invalido, verifique"), CmbDoc), false;
    if (txtDesc->currentText().isEmpty())
        return falhaNaVerificacao(QStringLiteral("Descrição invalida, verifique"), txtDesc), false;
    if (CboCredor->currentText().isEmpty())
        return falhaNaVerificacao(QStringLiteral("Credor invalido, verifique"), CboCredor), false;
    if (cmbEmpresa->currentText().isEmpty())
        return falhaNaVerificacao(QStringLiteral("Empresa invalida, verifique"), cmbEmpresa), false;
    // A value that cannot be read is taken as zero and refused with the same message.
    if (core::Decimal::le(MskValor->text()).value_or(core::Decimal()).ehZero())
        return falhaNaVerificacao(QStringLiteral("Valor invalido, verifique"), MskValor), false;
    // The count as a number; above 1 its installments must have been
    // generated, and one launch takes at most 100.
    const std::optional<int> n = QuantidadeDeParcelas(TxtParcela->text());
    if (!n || *n > MaximoParcelasPagar)
        return falhaNaVerificacao(QStringLiteral("Quantidade de parcelas acima de 100, verifique"), TxtParcela), false;
    // Rows() - 2 is the number of installments in the grid, so 3 installments need Rows() to be 5.
    // This catches a count changed without pressing Enter, which would leave rows of an earlier
    // count.
    if (*n > 1 && GrdParc->Rows() - 2 != *n)
        return falhaNaVerificacao(
                   QStringLiteral("Parcelas não geradas para a quantidade digitada, tecle Enter em Parcelas, verifique"),
                   TxtParcela),
               false;
    // An empty code is valid and means a new launch.
    if (!txtCod->text().trimmed().isEmpty() && !core::InteiroDigitado(txtCod->text()))
        return falhaNaVerificacao(QStringLiteral("Código invalido, verifique"), txtCod), false;
    return true;
}

// Copies the screen into a plain structure, so that the write runs without reading widgets. It
// checks nothing itself: unreadable numbers fall back to a total of zero and one installment,
// cases verificaLancamento has already refused.
LancamentoPagar FrmContas::lancamentoDaTela() const
{
    LancamentoPagar l;
    l.codigo = txtCod->text().trimmed();
    l.vencimento = MskVenc->text();
    l.emissao = MSKEMISS->text();
    l.descricao = txtDesc->currentText();
    l.documento = TxtDoc->text();
    l.tipoDocumento = CmbDoc->currentText();
    l.credor = CboCredor->currentText();
    l.empresa = cmbEmpresa->currentText();
    l.centroCusto = TXTCODCCUSTO->text();
    l.observacao = TxtObs->text();
    l.total = core::Decimal::le(MskValor->text()).value_or(core::Decimal());
    l.parcelas = QuantidadeDeParcelas(TxtParcela->text()).value_or(1);
    // With a single installment the grid is not sent, even if it still holds rows from an earlier
    // count.
    if (l.parcelas > 1)
        for (int linha = 1; linha <= GrdParc->Rows() - 2; ++linha)
            l.grade.append({core::CelulaPorTitulo(GrdParc, linha, QStringLiteral("VENCIMENTO")),
                            core::CelulaPorTitulo(GrdParc, linha, QStringLiteral("VALOR")),
                            core::CelulaPorTitulo(GrdParc, linha, QStringLiteral("Nº DOC")),
                            core::CelulaPorTitulo(GrdParc, linha, QStringLiteral("COD."))});
    for (int linha = 1; linha <= griditens->Rows() - 2; ++linha)
        l.itens.append({core::CelulaPorTitulo(griditens, linha, QStringLiteral("ITEM")),
                        core::CelulaPorTitulo(griditens, linha, QStringLiteral("DESCRIÇÃO")),
                        core::CelulaPorTitulo(griditens, linha, QStringLiteral("UNIT")),
                        core::CelulaPorTitulo(griditens, linha, QStringLiteral("QTD")),
                        core::CelulaPorTitulo(griditens, linha, QStringLiteral("TOTAL")),
                        !core::CelulaPorTitulo(griditens, linha, QStringLiteral("X")).isEmpty()});
    // What the database held when the launch was read goes along with the new values, so that the
    // save can compare the two.
    l.carregadas = m_carregadas;
    return l;
}

// Checks, asks, copies the screen, then writes. If the write fails the method returns with the
// screen untouched, so nothing typed is lost.
void FrmContas::btnsalvar_Click()
{
    if (!verificaLancamento())
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente Salvar ?"), ATENCAO_PAGAR))
        return;
    const LancamentoPagar l = lancamentoDaTela();
    GravacaoPagar feita;
    if (!core::ExecutaGravacao(this, [&] { feita = GravaLancamentoPagar(cxPagar(), l, platform::agora()); }))
        return;
    // Shows the code given by the save while the message is open; btnnovo_Click clears it at the
    // end.
    txtCod->setText(feita.codigoLancamento);
    platform::aviso(this, QStringLiteral("Conta(s) salva(s) com sucesso"), Icon::Information, ATENCAO_PAGAR);
    // Moves the month lists to the month of the first due date, so the new account is in view:
    // 15/03/2025 gives "03/25". The date is known to be valid after verificaLancamento.
    MskMes->setText(dataDaMascaraPagar(MskVenc)->toString(QStringLiteral("MM/yy")));
    SSTab1->setCurrentIndex(1);
    RecarregaMes();
    // Has to come last, because it resets the due date that the month above is taken from.
    btnnovo_Click();
}

// ---------------------------------------------------------------- loading a launch

void FrmContas::txtCod_LostFocus()
{
    // 1.
    const QString texto = txtCod->text().trimmed();
    // Leaving the box empty, or with the code already loaded, does nothing. Without the second
    // test, merely passing through the box would reload the launch and discard edits.
    if (texto.isEmpty() || texto == m_codigoCarregado)
        return;
    // 2.
    if (!core::InteiroDigitado(texto)) {
        platform::aviso(this, QStringLiteral("Código invalido, verifique"), Icon::Critical, ATENCAO_PAGAR);
        txtCod->clear();
        txtCod->setFocus();
        return;
    }
    // 3.
    txtCod->setText(CodigoDoLancamento(cxPagar(), texto));
    // 4.
    CARREGA_CONTA();
    // Focus goes to the due date only while the launch tab is the one on screen.
    if (MskVenc->isVisible())
        MskVenc->setFocus();
}

// Loads the launch whose code is in txtCod. Everything is reset first, so that no field, flag,
// grid row or snapshot of the previous launch survives next to the new one.
void FrmContas::CARREGA_CONTA()
{
    // 1.
    const QString codigo = txtCod->text().trimmed();
    core::ReiniciaMascaraData(MskVenc);
    core::ReiniciaMascaraData(MSKEMISS);
    for (QLineEdit* c : {TxtDoc, txtdescitem, txtqtditem, txttotalitem, TxtObs})
        c->clear();
    txtDesc->setEditText(QString());
    CboCredor->setEditText(QString());
    cmbEmpresa->setEditText(QString());
    CmbDoc->setEditText(QStringLiteral("Outros"));
    MskValor->setText(QStringLiteral("0"));
    TxtParcela->setText(QStringLiteral("1"));
    TxtParcela->setEnabled(true);
    habilita(btnsalvar, true);
    m_pagaSemGrade = false;
    m_comPagas = false;
    // Cleared before the query and set again only after success, so a failed load does not count
    // as loaded.
    m_codigoCarregado.clear();
    MontaGridItens();
    GRIDPARC();
    // The lists are refilled before the loaded values go in, because this call writes "Outros"
    // into CmbDoc and would overwrite the type of the launch.
    CARREGA_TIPODOC();
    CARREGA_CREDOR();
    CboCredor->setEditText(QString());
    CarregaDescricoes();
    m_carregadas.clear();
    // 2.
    const std::optional<ContaCarregadaPagar> conta = CarregaContaPagar(cxPagar(), codigo);
    if (!conta) {
        platform::aviso(this, QStringLiteral("Nehum registro encontrado com esse codigo"), Icon::Critical,
                        ATENCAO_PAGAR);
        // An unknown code ends in a blank new launch, with the unknown code removed from the box.
        btnnovo_Click();
        return;
    }
    // 3.
    txtCod->setText(codigo);
    m_codigoCarregado = codigo;
    MskVenc->setText(conta->vencimento);
    // A launch stored without an issue date is shown with today's date.
    MSKEMISS->setText(conta->emissao.isEmpty() ? platform::hoje().toString(QStringLiteral("dd/MM/yyyy"))
                                               : conta->emissao);
    TxtDoc->setText(conta->documento);
    CmbDoc->setEditText(conta->tipoDocumento);
    txtDesc->setEditText(conta->descricao);
    CboCredor->setEditText(conta->credor);
    cmbEmpresa->setEditText(conta->empresa);
    MskValor->setText(conta->total);
    // Setting the count also shows or hides the installment grid through textChanged.
    TxtParcela->setText(conta->parcelas);
    TxtObs->setText(conta->observacao);
    TXTCODCCUSTO->setText(conta->centroCusto);
    // setText raises no focus event, so the description of the cost centre is looked up by calling
    // the handler directly.
    TXTCODCCUSTO_LostFocus();
    // The snapshot taken at load time; TxtParcela_Enter replaces it when the installments are
    // generated again.
    m_carregadas = conta->carregadas;
    // 5.
    for (const ItemContaPagar& i : conta->itens)
        griditens->adicionaCelulas({i.item, i.descricao, i.unitario, i.quantidade, i.total, QStringLiteral("X")},
                                   griditens->Rows() - 1);
    // 6. and 7.
    if (conta->grade.isEmpty()) {
        // A launch of one linked installment that is paid is neither saved
        // again (it would reopen the payment) nor deleted.
        if (conta->paga) {
            // btnexcluir_Click hands this flag on, so the deletion knows that the single
            // installment is already paid.
            m_pagaSemGrade = true;
            TxtParcela->setEnabled(false);
            btnsalvar->setEnabled(false);
        }
        mostraGradeParcelas();
        return;
    }
    for (const ParcelaCarregadaPagar& p : conta->grade) {
        // Becomes true with the first paid installment and stays true; the deletion receives it.
        m_comPagas = m_comPagas || p.paga;
        // The enabled button also serves as the mark that the message is still due. The first paid
        // installment disables it, so further paid ones do not repeat the message.
        if (p.paga && btnsalvar->isEnabled()) {
            platform::aviso(this,
                            QStringLiteral("Existem parcelas que já foram pagas, na exclusão serão excluidas somente as "
                                           "abertas! "),
                            Icon::Information, platform::programTitle());
            TxtParcela->setEnabled(false);
            btnsalvar->setEnabled(false);
        }
        // The new row takes the place of the empty last one, so this number also addresses it when
        // a paid installment's five cells are coloured below.
        const int linha = GrdParc->Rows() - 1;
        GrdParc->adicionaCelulas({p.parcela, p.vencimento, p.valor, p.documento, p.codigo}, linha);
        if (p.paga)
            for (int c = 0; c <= 4; ++c) {
                GrdParc->setRow(linha);
                GrdParc->setCol(c);
                GrdParc->setCellForeColor(255);
            }
    }
    mostraGradeParcelas();
}

void FrmContas::SSTab1_Click()
{
    if (GrdParc->Rows() == 2) {
        TxtParcela->setEnabled(true);
        habilita(btnsalvar, true);
    }
}

// Offers two ways on from an open account: yes loads its launch for editing, no prepares its
// payment. The code cell links the row to the stored account in both cases.
void FrmContas::GrdPagar_DblClick()
{
    const int linha = GrdPagar->Row();
    // The last row is accepted on purpose: the month list appends its records after the empty row,
    // so the last row holds an account.
    if (!GrdPagar->LinhaDeDados(linha) && linha != GrdPagar->Rows() - 1)
        return;
    for (int l = 1; l <= GrdPagar->Rows() - 2; ++l)
        core::PintaLinhaGridFundo(l, GrdPagar, GrdPagar->Cols() - 1, 0xFFFFFF, 0);
    // Row 1 of the list is empty, and a double click there ends here.
    if (core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Descrição")).isEmpty())
        return;
    core::PintaLinhaGridFundo(linha, GrdPagar, GrdPagar->Cols() - 1, 65280, 0);
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja completar os dados?"), ATENCAO_PAGAR)) {
        // btnnovo_Click clears txtCod, so it has to run before the code of the row is put in.
        btnnovo_Click();
        txtCod->setText(core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Cód.")));
        CARREGA_CONTA();
        SSTab1->setCurrentIndex(3);
        TxtDoc->setFocus();
        return;
    }
    // The payment of that installment.
    Text1->setText(core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Fornecedor")));
    TxtCodigo->setText(core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Cód.")));
    MskPago->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    TxtDocPag->setText(core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Nº Doc")));
    TxtDescriPago->setText(core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Descrição")));
    MskValorPago->setText(core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Valor Parc.")));
    TxtParc->setText(core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Parcela")));
    // Runs of three spaces in the list's notes become line breaks in the payment box.
    TxtObsPag->setPlainText(
        core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Observações")).replace(QStringLiteral("   "), QStringLiteral("\n")));
    SSTab1->setCurrentIndex(4);
    MskPago->setFocus();
}


// ---------------------------------------------------------------- payment

void FrmContas::mostraTotalPagamento()
{
    // An amount that cannot be read counts as zero, so the total can be shown while the user is
    // still typing.
    const auto valor = [](const core::EditMonetario* e) { return core::Decimal::le(e->text()).value_or(core::Decimal()); };
    // Discount is taken off and surcharge added: 100.00 with 10.00 discount and 5.00 surcharge
    // shows 95.00.
    LBLVALORTOT->setText((valor(MskValorPago) - valor(MskDesconto) + valor(MskJuros)).formata(2));
}

// Fills the payment tab from a typed installment code. An unknown code changes none of the fields;
// the focus moves on all the same and the total is worked out again.
void FrmContas::TxtCodigo_Enter()
{
    const QString codigo = TxtCodigo->text().trimmed();
    if (core::InteiroDigitado(codigo)) {
        // The join drops an account whose creditor is missing from FORNECEDORES, so such a code is
        // treated as not found. CON_STATUS is not looked at here; btnpagamento_Click checks it.
        const core::Registros r = cxPagar().consulta(
            QStringLiteral("SELECT CON_DOCUMENTO, CON_DESC, CON_VALOR, CON_PARCELA, CON_NPARCELA, CON_OBS, FORCOD, "
                           "FORFAN FROM CONTAS, FORNECEDORES WHERE FORCOD = CON_CREDOR AND CON_ID = ?"),
            {codigo});
        if (!r.eof()) {
            MskPago->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
            TxtDocPag->setText(r.texto(0));
            TxtDescriPago->setText(r.texto(1));
            MskValorPago->setText(core::Decimal::formataDouble(r.campo(2).toDouble(), 2));
            TxtParc->setText(r.texto(3).rightJustified(2, u' ') + QStringLiteral(" / ") + r.texto(4).rightJustified(2, u' '));
            TxtObsPag->setPlainText(r.texto(5));
            Text1->setText(CodigoComZeros(r.texto(6)) + QStringLiteral(" - ") + r.texto(7));
            // Also puts cmbTipo back to the prompt when there are payment methods, so the account
            // has to be chosen for this payment.
            CarregaFormasPagamento();
            SSTab1->setCurrentIndex(4);
        }
    }
    core::FocaProximoCampo(TxtCodigo);
    mostraTotalPagamento();
}

void FrmContas::limpaPagamento()
{
    for (QLineEdit* c : {TxtCodigo, TxtDocPag, Text2, TxtDescriPago, Text1, TxtParc})
        c->clear();
    TxtObsPag->clear();
    core::ReiniciaMascaraData(MskPago);
    // Back to the prompt text, which btnpagamento_Click refuses, so the choice made for one
    // payment is not carried into the next.
    cmbTipo->setEditText(SELECIONE_BANCO);
    for (core::EditMonetario* e : {MskValorPago, MskDesconto, MskJuros})
        e->setText(QStringLiteral("0"));
    LBLVALORTOT->clear();
}

// Pays the installment in the payment tab. The fields are checked after the user confirms, and a
// failed check or write returns with them as they were.
void FrmContas::btnpagamento_Click()
{
    // 1.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente efetuar esse pagamento ?"),
                                  platform::programTitle()))
        return;
    // Copied now because limpaPagamento empties the box before EMITE_RECIBO needs the code.
    const QString codigo = TxtCodigo->text().trimmed();
    const auto falha = [this](const QString& texto, QWidget* campo, const QString& titulo) {
        platform::aviso(this, texto, Icon::Critical, titulo);
        campo->setFocus();
    };
    // 2.
    const QString status = core::InteiroDigitado(codigo)
        ? core::ExecutaConsultaValor(QStringLiteral("SELECT CON_STATUS FROM CONTAS WHERE CON_ID = ?"), {codigo})
        : QString();
    // An account already paid is not an error that ends the method: the write is skipped, but the
    // screen is cleared and the receipt and the reversal are still offered.
    if (status == QLatin1String("S")) {
        platform::aviso(this, QStringLiteral("Essa conta ja foi paga"), Icon::Information, ATENCAO_PAGAR);
    } else {
        if (!core::InteiroDigitado(codigo))
            return falha(QStringLiteral("Favor digitar o código da conta"), TxtCodigo, platform::programTitle());
        if (!dataDaMascaraPagar(MskPago))
            return falha(QStringLiteral("Favor digitar a data do pagamento da conta"), MskPago, platform::programTitle());
        if (cmbTipo->currentText() == SELECIONE_BANCO || cmbTipo->currentText().isEmpty())
            return falha(QStringLiteral("Favor selecionar a origem do dinheiro usado para efetuar esse pagamento "),
                         cmbTipo, ATENCAO_PAGAR);
        if (core::Decimal::le(MskValorPago->text()).value_or(core::Decimal()).ehZero())
            return falha(QStringLiteral("Favor digitar o valor pago"), MskValorPago, platform::programTitle());
        // The value in MskValorPago is checked against zero but is not part of this structure;
        // discount, surcharge and date are.
        PagamentoPagar p {codigo,        ContaDoItemPagar(cmbTipo->currentText()), Text2->text(), MskPago->text(),
                          MskDesconto->text(), MskJuros->text(), TxtObsPag->toPlainText()};
        // The status above was read before the write and may be out of date by now.
        // PagaParcelaPagar reports for itself whether it paid, and false gets the same message as
        // an account already paid.
        bool pago = false;
        if (!core::ExecutaGravacao(this, [&] { pago = PagaParcelaPagar(cxPagar(), p); }))
            return;
        if (!pago)
            platform::aviso(this, QStringLiteral("Essa conta ja foi paga"), Icon::Information, ATENCAO_PAGAR);
    }
    // 3.
    limpaPagamento();
    // 4.
    RecarregaMes();
    // Goes to the paid list, where the account now appears if its month is the one being shown.
    SSTab1->setCurrentIndex(0);
    // 5.
    EMITE_RECIBO(codigo);
}

// Asks two independent questions about a paid account: whether to print the receipt, then whether
// to undo the payment. Refusing the receipt still leads to the second question.
void FrmContas::EMITE_RECIBO(const QString& codigo)
{
    // 1.
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja emitir o recibo?"), ATENCAO_PAGAR))
        imprimeRecibo(codigo);
    // 2.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja estornar essa Conta?"), ATENCAO_PAGAR))
        return;
    EstornaParcelaPagar(cxPagar(), codigo);
    // The month box takes the account's own month before the reload, so the reopened account is in
    // the list that comes up.
    MskMes->setText(core::ExecutaConsultaValor(QStringLiteral("SELECT CON_MES FROM CONTAS WHERE CON_ID = ?"), {codigo}));
    RecarregaMes();
    SSTab1->setCurrentIndex(1);
}

void FrmContas::GrdPagas_DblClick()
{
    const int linha = GrdPagas->Row();
    // As in the open list, the last row holds an account and has to be let through; the empty
    // first row is stopped by the test for an empty code.
    if (!GrdPagas->LinhaDeDados(linha) && linha != GrdPagas->Rows() - 1)
        return;
    const QString codigo = core::CelulaPorTitulo(GrdPagas, linha, QStringLiteral("Cód."));
    if (!codigo.isEmpty())
        EMITE_RECIBO(codigo);
}

void FrmContas::imprimeRecibo(const QString& codigo)
{
    // The receipt layout is shared with receivables, so DadosDoReciboPagar has to deliver the
    // fields that this layout expects.
    reports::Relatorio recibo = finance::receivables::RelatorioRecibo();
    recibo.defineRegistros(DadosDoReciboPagar(cxPagar(), codigo));
    recibo.visualiza(this);
}

// Deletes the launch in txtCod. A missing code shows a message and still goes on to the clearing
// at the end, while an invalid code, a failed write or a refused deletion leaves the screen as it
// is.
void FrmContas::btnexcluir_Click()
{
    // 1.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir essa conta ?"), ATENCAO_PAGAR))
        return;
    const QString codigo = txtCod->text().trimmed();
    if (codigo.isEmpty()) {
        // 2.
        platform::aviso(this, QStringLiteral("Selecione uma conta para ser excluida"), Icon::Information,
                        ATENCAO_PAGAR);
    } else {
        if (!core::InteiroDigitado(codigo)) {
            platform::aviso(this, QStringLiteral("Código invalido, verifique"), Icon::Critical, ATENCAO_PAGAR);
            txtCod->setFocus();
            return;
        }
        // 3. to 5.
        ExclusaoPagar feito = ExclusaoPagar::NaoEncontrada;
        if (!core::ExecutaGravacao(this, [&] {
                // The two flags from CARREGA_CONTA are joined: paid installments in the grid, or a
                // single paid one without a grid.
                feito = ExcluiContaPagar(cxPagar(), codigo, m_comPagas || m_pagaSemGrade, platform::agora());
            }))
            return;
        // Three outcomes are told apart: paid and not found end here with their own message; the
        // remaining one continues to the clearing and the reload.
        if (feito == ExclusaoPagar::Paga) {
            platform::aviso(this, QStringLiteral("Conta paga não pode ser excluída; estorne o pagamento antes."),
                            Icon::Critical, ATENCAO_PAGAR);
            return;
        }
        if (feito == ExclusaoPagar::NaoEncontrada) {
            platform::aviso(this, QStringLiteral("Nehum registro encontrado com esse codigo"), Icon::Critical,
                            ATENCAO_PAGAR);
            return;
        }
        // 6.
        platform::aviso(this, QStringLiteral("Conta(s) excluida(s) com sucesso"), Icon::Critical, ATENCAO_PAGAR);
    }
    // 7.
    btnnovo_Click();
    RecarregaMes();
    SSTab1->setCurrentIndex(1);
}

// ---------------------------------------------------------------- field handlers

void FrmContas::TXTCODCCUSTO_LostFocus()
{
    // Also called directly by CARREGA_CONTA and teclaAltF1, which fill the code with setText and
    // so cause no focus event.
    txtdescccusto->setText(DescricaoCentroCusto(TXTCODCCUSTO->text()));
}

// Adds a typed product line to the grid; the database is not touched until the launch is saved.
void FrmContas::cmdadditem_Click()
{
    const QString descricao = txtdescitem->text();
    const QString quantidade = txtqtditem->text();
    const QString total = txttotalitem->text();
    // 1. Nothing typed.
    if ((descricao.isEmpty() && quantidade.isEmpty()) || (quantidade == QLatin1String("1") && total.isEmpty())) {
        // trataSaida writes 1 into a quantity left empty, so a quantity of 1 without a total
        // counts as nothing typed. The user is then taken on to the value of the launch.
        SSTab1->setCurrentIndex(3);
        MskValor->setFocus();
        return;
    }
    // 2.
    const auto falha = [this](const QString& texto) {
        platform::aviso(this, texto, Icon::Critical, ATENCAO_PAGAR);
    };
    if (descricao.isEmpty())
        return falha(QStringLiteral("Verifique a descrição digitada"));
    const std::optional<core::Decimal> q = core::Decimal::le(quantidade);
    // A quantity of zero is refused before the line is worked out from quantity and total.
    if (!q || q->ehZero())
        return falha(QStringLiteral("Verifique a quantidade digitada"));
    if (total.isEmpty()) {
        falha(QStringLiteral("Verifique o total digitado"));
        txttotalitem->setFocus();
        return;
    }
    // Supplies the unit value along with the quantity and total as they will be shown; nullopt
    // means they do not form a valid line.
    const std::optional<LinhaDigitadaPagar> linha = LinhaDigitadaDoItem(quantidade, total);
    if (!linha)
        return falha(QStringLiteral("Verifique o total digitado"));
    // 3.
    const int colunaItem = core::ColunaPorTitulo(griditens, QStringLiteral("ITEM")).toInt();
    // The new number is the highest one plus 1 and not the row count, so removing a line causes no
    // duplicate: with 1 and 3 left, the next is 4. A number that cannot be read counts as 0.
    qlonglong maior = 0;
    for (int l = 1; l <= griditens->Rows() - 2; ++l)
        maior = std::max(maior, core::InteiroDigitado(griditens->TextMatrix(l, colunaItem)).value_or(0));
    // 4.
    griditens->adicionaCelulas({QString::number(maior + 1), descricao, linha->unitario, linha->quantidade,
                                linha->total, QString()},
                               griditens->Rows() - 1);
    // 5.
    for (QLineEdit* c : {txtdescitem, txtqtditem, txttotalitem})
        c->clear();
    // Yes opens the product search straight away for the next line; no returns to the launch
    // value.
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja adicionar outro item ?"), ATENCAO_PAGAR)) {
        teclaF8();
    } else {
        SSTab1->setCurrentIndex(3);
        MskValor->setFocus();
    }
}

void FrmContas::griditens_DblClick()
{
    const int linha = griditens->Row();
    if (!griditens->LinhaDeDados(linha))
        return;
    // 1.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja excluir o item selecionado ?"), ATENCAO_PAGAR))
        return;
    // 2.
    const QString produto = ProdutoDaLinhaPagar(core::CelulaPorTitulo(griditens, linha, QStringLiteral("DESCRIÇÃO")));
    const QString total = core::CelulaPorTitulo(griditens, linha, QStringLiteral("TOTAL"));
    // The item is identified by launch code, product and total, not by its number in the grid. The
    // row is removed only after the write succeeded, so grid and database stay in step.
    if (!core::ExecutaGravacao(this, [&] { ExcluiItemContaPagar(cxPagar(), txtCod->text().trimmed(), produto, total); }))
        return;
    // 3.
    griditens->RemoveItem(linha);
}

// Shows the product lines of the account clicked in either month list, and puts its details and
// the sum of the products into the labels.
void FrmContas::mostraProdutosDaParcela(core::Grade* grade, int linha)
{
    // Row 0 holds the headings, and the row number may lie outside the grid.
    if (linha < 1 || linha >= grade->Rows())
        return;
    const QString codigo = core::CelulaPorTitulo(grade, linha, QStringLiteral("Cód."));
    if (codigo.isEmpty())
        return;
    // 1. Each line at the top of the grid.
    MontaGridItens();
    core::Decimal soma;
    QString texto;
    for (const ItemContaPagar& i : ProdutosDaContaPagar(cxPagar(), codigo)) {
        // Since every line goes in at row 1, the order on screen is reversed: A, B, C appear as C,
        // B, A. The message text keeps the order of the query.
        griditens->adicionaCelulas({i.item, i.descricao, i.unitario, i.quantidade, i.total, QStringLiteral("X")}, 1);
        soma += NumeroDoItemPagar(i.total);
        texto += QStringLiteral("    qtd. ") + i.quantidade + QStringLiteral("     Desc.  ") + i.descricao
            + QStringLiteral("   tot.  ") + i.total + QStringLiteral("\n");
    }
    // 2.
    if (chkverprod->isChecked())
        platform::aviso(this, texto, Icon::None, platform::programTitle());
    // 3.
    if (!core::InteiroDigitado(codigo))
        return;
    // The value is read from the account itself and not from the list; an account that no longer
    // exists shows as zero.
    const core::Registros valor =
        cxPagar().consulta(QStringLiteral("SELECT CON_VALOR FROM CONTAS WHERE CON_ID = ?"), {codigo});
    const QString tres = QStringLiteral("   ");
    Label46->setText(codigo + tres + core::CelulaPorTitulo(grade, linha, QStringLiteral("Fornecedor")) + tres
                     + core::CelulaPorTitulo(grade, linha, QStringLiteral("Vencimento")) + tres
                     + core::CelulaPorTitulo(grade, linha, QStringLiteral("Parcela"))
                     + QStringLiteral("  VALOR TOTAL PARC. ") + tres
                     + core::Decimal::formataDouble(valor.eof() ? 0.0 : valor.campo(0).toDouble(), 3));
    Label47->setText(QStringLiteral("TOTAL PRODUTOS") + tres + soma.formata(2));
}

// ---------------------------------------------------------------- searches

void FrmContas::teclaF6()
{
    // The search opens on whatever tab is in front, but its result is used on the launch and
    // forecast tabs alone.
    const QString codigo = core::PesquisaDescricaoPagar();
    const int aba = SSTab1->currentIndex();
    if (codigo.isEmpty() || (aba != 3 && aba != 5))
        return;
    const QString texto =
        core::BuscaCampo(QStringLiteral("DSC_COD"), QStringLiteral("DSC_DSC"), QStringLiteral("CAD_DESC"), codigo, false);
    // The forecast filter takes the bare description, while the launch takes code and description
    // joined by a dash.
    if (aba == 5)
        TXTPLANDESC->setEditText(texto);
    else
        txtDesc->setEditText(CodigoEmTres(codigo) + QStringLiteral(" - ") + texto);
}

void FrmContas::teclaF7()
{
    const QString codigo = core::PesquisaFornecedor();
    const int aba = SSTab1->currentIndex();
    if (codigo.isEmpty() || (aba != 3 && aba != 5))
        return;
    // Both creditor boxes receive the same "code - name" text, so one expression serves the launch
    // and the forecast.
    const QString texto = CodigoComZeros(codigo) + QStringLiteral(" - ")
        + core::BuscaCampo(QStringLiteral("FORCOD"), QStringLiteral("FORFAN"), QStringLiteral("FORNECEDORES"), codigo,
                           false);
    (aba == 5 ? txtplancredor : CboCredor)->setEditText(texto);
}

void FrmContas::teclaF8()
{
    cmbEmpresa->setFocus();
    const QString codigo = core::PesquisaProdutoAtivo();
    if (codigo.isEmpty())
        return;
    // Code and name are joined in one box and travel together into the DESCRIÇÃO column;
    // griditens_DblClick hands that cell to ProdutoDaLinhaPagar to get the product back.
    txtdescitem->setText(codigo + QStringLiteral(" - ")
                         + core::BuscaCampo(QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_NOME"),
                                            QStringLiteral("PRODUTOS"), codigo, true));
    // Quantity and total belong to the product chosen before and are emptied for the new one.
    txtqtditem->clear();
    txttotalitem->clear();
    txtqtditem->setFocus();
}

void FrmContas::teclaF9()
{
    const QString codigo = core::PesquisaEmpresa();
    const int aba = SSTab1->currentIndex();
    if (codigo.isEmpty() || (aba != 3 && aba != 5))
        return;
    const QString texto = core::ExecutaConsultaValor(
        QStringLiteral("SELECT concat_ws(' - ',EMP_COD,EMP_NOM) FROM EMPRESAS WHERE EMP_COD = ?"), {codigo});
    // The forecast tab fills its company filter, the launch tab the company of the launch.
    QComboBox* caixa = aba == 5 ? CMBEMPRESAS2 : cmbEmpresa;
    caixa->setEditText(texto);
    caixa->setFocus();
}

void FrmContas::teclaF10()
{
    const QString codigo = core::PesquisaFormaPagamento();
    const int aba = SSTab1->currentIndex();
    // Unlike the other searches this one serves the payment tab (4) and the forecast tab (5), the
    // places where an account is chosen.
    if (codigo.isEmpty() || (aba != 4 && aba != 5))
        return;
    (aba == 5 ? Combo1 : cmbTipo)->setEditText(ItemFormaPagamento(codigo));
}

// Works as a switch on the visibility of TxtPesq. Closing this way keeps the typed text, whereas
// fechaPesquisa clears it.
void FrmContas::teclaF11()
{
    if (TxtPesq->isVisible()) {
        TxtPesq->setVisible(false);
        lbl13->setVisible(false);
    } else {
        lbl13->setText(QStringLiteral("Pesquisa por nome fantasia"));
        lbl13->setVisible(true);
        TxtPesq->setVisible(true);
        TxtPesq->setFocus();
    }
    for (QWidget* w : std::initializer_list<QWidget*> {lbl12, Mskinicio, MskFim})
        w->setVisible(false);
}

void FrmContas::teclaAltF1()
{
    // The result goes into the box without a test for an empty one, unlike in the other searches,
    // and the description is then refreshed to match.
    TXTCODCCUSTO->setText(core::PesquisaCentroCusto());
    TXTCODCCUSTO_LostFocus();
    TXTCODCCUSTO->setFocus();
}

// ---------------------------------------------------------------- keys

bool FrmContas::cadastroDeFornecedoresAberto() const
{
    // Looks for the window by object name, without regard to case. A hidden window does not count
    // as open.
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela != this && janela->isVisible()
            && janela->objectName().compare(QLatin1String("FrmCadForn"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Returns true when the key was used up, which keeps it from the focused widget; false lets
// eventFilter go on with Enter and character handling.
bool FrmContas::trataTecla(int tecla, Qt::KeyboardModifiers mods)
{
    // The keypad flag is removed so that it does not make a key count as modified.
    const Qt::KeyboardModifiers semTeclado = mods & ~Qt::KeypadModifier;
    const bool funcao = (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F11) || tecla == Qt::Key_Escape;
    if (!funcao)
        return false;
    // While the supplier register is open, these keys are swallowed here without doing anything.
    if (cadastroDeFornecedoresAberto())
        return true;
    // Tested before modified keys are turned away below. It is used up on every tab but opens the
    // cost centre search on the launch tab alone.
    if (semTeclado == Qt::AltModifier && tecla == Qt::Key_F1) {
        if (SSTab1->currentIndex() == 3)
            teclaAltF1();
        return true;
    }
    // Other combinations are left alone, so Alt+F4 is not taken for F4.
    if (semTeclado != Qt::NoModifier)
        return false;
    switch (tecla) {
    case Qt::Key_Escape:
        // Escape goes through the same question as the Sair button.
        btnsair_Click();
        return true;
    case Qt::Key_F1:
        // The tab changes first, because btnnovo_Click gives the due date the focus only when it
        // is visible.
        SSTab1->setCurrentIndex(3);
        btnnovo_Click();
        return true;
    case Qt::Key_F2:
        SSTab1->setCurrentIndex(4);
        return true;
    case Qt::Key_F3:
        SSTab1->setCurrentIndex(0);
        return true;
    case Qt::Key_F4:
        SSTab1->setCurrentIndex(1);
        return true;
    case Qt::Key_F5:
        SSTab1->setCurrentIndex(5);
        return true;
    case Qt::Key_F6:
        teclaF6();
        return true;
    case Qt::Key_F7:
        teclaF7();
        return true;
    case Qt::Key_F8:
        teclaF8();
        return true;
    case Qt::Key_F9:
        teclaF9();
        return true;
    case Qt::Key_F10:
        teclaF10();
        return true;
    case Qt::Key_F11:
        teclaF11();
        return true;
    default:
        return false;
    }
}

// Gives Enter a meaning of its own in certain fields. False leaves the key to the field's normal
// behaviour, which for many is moving on as set up in aplicaRegrasDosCampos.
bool FrmContas::trataEnter(QObject* objeto)
{
    if (objeto == MskMes) {
        RecarregaMes();
        return true;
    }
    if (objeto == TxtParcela) {
        TxtParcela_Enter();
        return true;
    }
    if (objeto == TxtObs) {
        // The notes are the last field of the launch, so Enter there starts the save, which still
        // checks and asks.
        btnsalvar_Click();
        return true;
    }
    if (objeto == TxtPesq) {
        TxtPesq_Enter();
        return true;
    }
    if (objeto == TxtCodigo) {
        TxtCodigo_Enter();
        return true;
    }
    if (objeto == txtCod) {
        // A Tab: leaving the box loads the launch.
        core::FocaProximoCampo(txtCod);
        return true;
    }
    if (objeto == TxtObsPag) {
        btnpagamento_Click();
        return true;
    }
    if (objeto == MskPago) {
        core::ValidaCampoData(MskPago, QStringLiteral("n"));
        // Skips cmbTipo, which comes next in the tab order, and goes to the cheque number.
        Text2->setFocus();
        return true;
    }
    if (objeto == cmbTipo) {
        MskDesconto->setFocus();
        return true;
    }
    if (objeto == MskIniplan) {
        core::ValidaCampoData(MskIniplan, QStringLiteral("S"));
        core::FocaProximoCampo(MskIniplan);
        return true;
    }
    if (objeto == MskFimPlan) {
        // No validation is needed here: moving the focus away makes trataSaida call
        // MskFimPlan_LostFocus.
        core::FocaProximoCampo(MskFimPlan);
        return true;
    }
    return false;
}

// Decides by character code whether a typed character is swallowed (true) or let through (false).
// Here 8 is backspace, and keys without a character, Enter, Tab and Escape pass untouched.
bool FrmContas::trataCaractere(QObject* objeto, int codigo)
{
    if (codigo == 0 || codigo == 13 || codigo == 9 || codigo == 27)
        return false;
    if (m_soDaLista.contains(objeto))
        return codigo != 8;
    // The installment count accepts digits and backspace.
    if (objeto == TxtParcela)
        return codigo != 8 && (codigo < '0' || codigo > '9');
    if (objeto == txtqtditem || objeto == txttotalitem) {
        if (codigo == 8 || (codigo >= '0' && codigo <= '9'))
            return false;
        // The cast holds because the test above lets just these two line edits in.
        auto* caixa = static_cast<QLineEdit*>(objeto);
        // Point and comma both become a comma, and a second one is dropped: typing 12.5 gives
        // 12,5. The original key is swallowed, since the comma was already inserted.
        if ((codigo == '.' || codigo == ',') && !caixa->text().contains(u','))
            caixa->insert(QStringLiteral(","));
        return true;
    }
    return false;
}

// Sends the focus on from fields the user is not meant to stop in: the totals above the tabs, the
// launch fields that a monthly account skips, and the payment fields filled from the account.
void FrmContas::trataEntrada(QObject* objeto)
{
    const bool mensal = CmbDoc->currentText() == MENSAL_PAGAR;
    if (objeto == MskTdev || objeto == MskTpago || objeto == MskTtotal)
        MskMes->setFocus();
    else if ((objeto == txtDesc || objeto == CmbDoc || objeto == CboCredor) && mensal)
        cmbEmpresa->setFocus();
    else if (objeto == TxtParcela && mensal)
        TxtObs->setFocus();
    else if (objeto == TxtDocPag)
        cmbTipo->setFocus();
    else if (objeto == TxtDescriPago)
        MskValorPago->setFocus();
    else if (objeto == TxtParc)
        TxtObsPag->setFocus();
}

// Runs the work due when a field is left: lookups, loading a launch, validation and totals. An
// empty quantity becomes 1, and a readable item total is rewritten with two decimals; an
// unreadable one stays for cmdadditem_Click to refuse.
void FrmContas::trataSaida(QObject* objeto)
{
    if (objeto == TXTCODCCUSTO)
        TXTCODCCUSTO_LostFocus();
    else if (objeto == txtCod)
        txtCod_LostFocus();
    else if (objeto == MskDesconto || objeto == MskJuros)
        mostraTotalPagamento();
    else if (objeto == TxtParcela)
        TxtParcela_LostFocus();
    else if (objeto == MskFimPlan)
        MskFimPlan_LostFocus();
    else if (objeto == txtqtditem && txtqtditem->text().isEmpty())
        txtqtditem->setText(QStringLiteral("1"));
    else if (objeto == txttotalitem && core::Decimal::le(txttotalitem->text()))
        txttotalitem->setText(core::Decimal::le(txttotalitem->text())->formata(2));
}

// Handles keys in a fixed order: function keys, Enter, capitals in the payment notes, then the
// character rules. The first step that uses a key ends its handling; whatever is left goes to the
// base class.
bool FrmContas::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    // Events of other windows are not interpreted here; a combo box's drop-down list, for example,
    // is a window of its own.
    if (!w || w->window() != this)
        return FormularioProtegido::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // A key of a list box's own text box is the list box's.
        if (auto* caixa = qobject_cast<QComboBox*>(w->parentWidget()); caixa && caixa->lineEdit() == w)
            objeto = caixa;
        if (trataTecla(k->key(), k->modifiers()))
            return true;
        // Shift+Enter in the payment notes is left to the editor and breaks the line, while plain
        // Enter there starts the payment.
        if (core::EhEnter(k) && (objeto != TxtObsPag || !(k->modifiers() & Qt::ShiftModifier)) && trataEnter(objeto))
            return true;
        // A character that differs from its capital is inserted as the capital and the original
        // key is swallowed. Digits and letters already in capitals take the normal path.
        if (objeto == TxtObsPag && !k->text().isEmpty() && k->text() != k->text().toUpper()
            && core::codigoDaTecla(k) != 0) {
            TxtObsPag->insertPlainText(k->text().toUpper());
            return true;
        }
        if (trataCaractere(objeto, core::codigoDaTecla(k)))
            return true;
        break;
    }
    case QEvent::FocusIn: {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Getting the focus back because the window was reactivated or a popup closed does not
        // count as entering the field; otherwise closing a message box could push the user to
        // another field.
        if (f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason)
            trataEntrada(objeto);
        break;
    }
    case QEvent::FocusOut: {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Likewise a message box or an opened list does not count as leaving the field. Without
        // this, a warning shown by a check would itself set off the check again.
        if (f->reason() != Qt::ActiveWindowFocusReason && !core::paraUmaLista(f))
            trataSaida(objeto);
        break;
    }
    default:
        break;
    }
    // Focus events are passed on after the extra work, because the widgets need them for their
    // cursor and selection.
    return FormularioProtegido::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------- other windows and leaving

void FrmContas::btnforne_Click()
{
    core::abreFormularioProtegido(QStringLiteral("FrmCadForn"), QStringLiteral("CADASTRO DE FORNECEDORES"), this);
}

void FrmContas::btnsair_Click()
{
    // Calendar windows are closed before the question, so they do not stay behind when this window
    // goes; they stay closed even if the answer is no.
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela != this && janela->isVisible()
            && janela->objectName().startsWith(QLatin1String("frmCalend"), Qt::CaseInsensitive))
            janela->close();
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair desse formulário?"),
                                 platform::programTitle())) {
        Timer1->stop();
        // done is called instead of reject, because reject is overridden to come back to this
        // method and the question would be asked again.
        done(QDialog::Rejected);
    }
}

void FrmContas::reject()
{
    // The window's close button leaves as "Sair" does.
    if (m_saindo)
        return;
    // Stops a second close request from opening the question again while the first is still
    // waiting. It is lowered afterwards, so the window can be closed later when the answer was no.
    m_saindo = true;
    btnsair_Click();
    m_saindo = false;
}

} // namespace finance::payables
