/*
 * Runs the accounts receivable window: lists a month's open and received installments, edits a
 * launch with its installments and items, receives or reverses an installment, and prints
 * duplicatas. The month, the firm and a few search flags become a filter, RecarregaMes fills the
 * grids from it, and a double click on a row leads on to the launch, the receiving fields or a
 * receipt. Writes go through core::ExecutaGravacao, and the screen is changed after it reports
 * success. In the grids row 0 is the header and the last row is a blank one, so the data runs from
 * row 1 to Rows() - 2. m_carregadas keeps the loaded state of stored installments by id for later
 * edits, and m_vedados keeps the buttons the user's rights disabled.
 */
#include "frmcontasreceber.h"

#include "estadoreceber.h"
#include "gravacaoreceber.h"
#include "lancamentoreceber.h"
#include "listasreceber.h"
#include "mensalreceber.h"
#include "parcelas.h"
#include "recebimentoreceber.h"
#include "recibo.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/configura.h"
#include "core/construtor.h"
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
#include "widgets/impressoras.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace finance::receivables {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

const QString ATENCAO_RECEBER = QStringLiteral("Atenção");
const QString MASCARA_MES = QStringLiteral("##/##");
const QString MASCARA_DATA_RECEBER = QStringLiteral("##/##/####");
const QString TITULO_RECEBER = QStringLiteral("Contas a Receber");

core::Conexao& cxReceber() { return core::CONEXAO_GERAL(); }

// The box starts at "0" and not empty, because RecebeConta refuses to go on when one of its money
// boxes has a text that gives no number.
core::EditMonetario* dinheiroReceber(const char* nome)
{
    auto* e = nomeado(new core::EditMonetario, nome);
    e->setText(QStringLiteral("0"));
    return e;
}

void montaGradeReceber(core::Grade* grade, std::initializer_list<core::ColunaGrade> colunas, const QString& fonte)
{
    core::MontaGradeDeColunas(grade, colunas, fonte, 8);
}

// The rows as each one inserted at row 1 in turn leaves them (the last on
// top), made at once.
void poeNoTopo(core::Grade* grade, const QVector<QStringList>& linhas)
{
    const int n = int(linhas.size());
    // Grid row 1 + i takes the source row counted from the end. With three rows, i = 0, 1 and 2
    // pick linhas[2], linhas[1] and linhas[0].
    grade->adicionaLinhas(n, 1, [&](int i, QStringList& celulas) { celulas = linhas[n - 1 - i]; });
}

} // namespace

// The controls are created without a parent in the initialiser list. They get one in montaTela,
// when the layouts that hold them are installed on the window and its tab pages, and from then on
// Qt deletes them with the window.
frmContasReceber::frmContasReceber(QWidget* parent)
    : FormularioProtegido(parent)
    , MskMes(nomeado(new core::MascaraEdit(MASCARA_MES), "MskMes"))
    , CMDANTERIOR(core::BotaoSemPadrao("CMDANTERIOR", QStringLiteral("<")))
    , CMDPROXIMO(core::BotaoSemPadrao("CMDPROXIMO", QStringLiteral(">")))
    , CMBEMPRESAS3(core::CaixaDigitavel("CMBEMPRESAS3"))
    , MskTdev(dinheiroReceber("MskTdev"))
    , MskTpago(dinheiroReceber("MskTpago"))
    , MskTtotal(dinheiroReceber("MskTtotal"))
    , LBLDATA(nomeado(new QLabel, "LBLDATA"))
    , lblhora(nomeado(new QLabel, "lblhora"))
    , lbl13(nomeado(new QLabel, "lbl13"))
    , TxtPesq(nomeado(new QLineEdit, "TxtPesq"))
    , lbl12(nomeado(new QLabel, "lbl12"))
    , CMBDESCPESQ(core::CaixaDigitavel("CMBDESCPESQ"))
    , Mskinicio(nomeado(new core::MascaraEdit(MASCARA_DATA_RECEBER), "Mskinicio"))
    , MskFim(nomeado(new core::MascaraEdit(MASCARA_DATA_RECEBER), "MskFim"))
    , btnvendcartao(core::BotaoSemPadrao("btnvendcartao", QStringLiteral("Vendas Cartão")))
    , btnatrasada(core::BotaoSemPadrao("btnatrasada", QStringLiteral("Contas Atrasadas")))
    , BTNPESQUISAR(core::BotaoSemPadrao("BTNPESQUISAR", QStringLiteral("Pesquisar Boletos")))
    , CmdImport(core::BotaoSemPadrao("CmdImport", QStringLiteral("Importar Boletos")))
    , cmdRelReceber(core::BotaoSemPadrao("cmdRelReceber", QStringLiteral("Relatorio Receber")))
    , cmdcadcli(core::BotaoSemPadrao("cmdcadcli", QStringLiteral("Cadastro Clientes")))
    , Command1(core::BotaoSemPadrao("Command1", QStringLiteral("Atualizar")))
    , CMDVERIFICANFE(core::BotaoSemPadrao("CMDVERIFICANFE", QStringLiteral("Verificação de NFE")))
    , Command4(core::BotaoSemPadrao("Command4", QStringLiteral("Impressão de Duplicatas")))
    , btnsair(core::BotaoSemPadrao("btnsair", QStringLiteral("Sair")))
    , lblTeclas(nomeado(new QLabel(QStringLiteral("F1 = Recebidas|F2 = Receber|F5 = Pagamentos|F9 = Consulta por "
                                                  "Cidade|F11 = Pesquisa por Nome Fantasia|F12 = Pesquisa por "
                                                  "Descrição")),
                        "lblTeclas"))
    , SSTab1(nomeado(new QTabWidget, "SSTab1"))
    , GrdPagas(nomeado(new core::Grade, "GrdPagas"))
    , GrdPagar(nomeado(new core::Grade, "GrdPagar"))
    , lblTotReg(nomeado(new QLabel, "lblTotReg"))
    , lblTotCli(nomeado(new QLabel, "lblTotCli"))
    , txtdescitem(nomeado(new QLineEdit, "txtdescitem"))
    , txtqtditem(nomeado(new QLineEdit, "txtqtditem"))
    , txttotalitem(nomeado(new QLineEdit, "txttotalitem"))
    , cmdadditem(core::BotaoSemPadrao("cmdadditem", QStringLiteral("ADD")))
    , griditens(nomeado(new core::Grade, "griditens"))
    , Command6(core::BotaoSemPadrao("Command6", QStringLiteral("Salvar")))
    , txtCod(nomeado(new QLineEdit, "txtCod"))
    , mskentrada(nomeado(new core::MascaraEdit(MASCARA_DATA_RECEBER), "mskentrada"))
    , MskVenc(nomeado(new core::MascaraEdit(MASCARA_DATA_RECEBER), "MskVenc"))
    , CboCredor(core::CaixaDigitavel("CboCredor"))
    , txtDesc(core::CaixaDigitavel("txtDesc"))
    , MskValor(dinheiroReceber("MskValor"))
    , TxtParcela(nomeado(new QLineEdit, "TxtParcela"))
    , TxtDoc(nomeado(new QLineEdit, "TxtDoc"))
    , CmbDoc(core::CaixaDigitavel("CmbDoc"))
    , TXTNF(nomeado(new QLineEdit, "TXTNF"))
    , TXTCODCCUSTO(nomeado(new QLineEdit, "TXTCODCCUSTO"))
    , txtdescccusto(nomeado(new QLabel, "txtdescccusto"))
    , chkFiscal(nomeado(new QCheckBox(QStringLiteral("F6 - Nota Fiscal")), "chkFiscal"))
    , TxtObs(nomeado(new QLineEdit, "TxtObs"))
    , GrdParc(nomeado(new core::Grade, "GrdParc"))
    , FraEdtParc(nomeado(new QFrame, "FraEdtParc"))
    , LblParcela(nomeado(new QLabel, "LblParcela"))
    , MskValParc(dinheiroReceber("MskValParc"))
    , MskDtParc(nomeado(new core::MascaraEdit(MASCARA_DATA_RECEBER), "MskDtParc"))
    , TxtNdocparc(nomeado(new QLineEdit, "TxtNdocparc"))
    , btnsalvaparc(core::BotaoSemPadrao("btnsalvaparc", QStringLiteral("Salvar")))
    , btnnovo(core::BotaoSemPadrao("btnnovo", QStringLiteral("Novo")))
    , btnsalvar(core::BotaoSemPadrao("btnsalvar", QStringLiteral("Salvar")))
    , btnexcluir(core::BotaoSemPadrao("btnexcluir", QStringLiteral("Excluir")))
    , Command5(core::BotaoSemPadrao("Command5", QStringLiteral("Produtos")))
    , cmdAltDocumento(core::BotaoSemPadrao("cmdAltDocumento", QStringLiteral("Alterar Tipo Documento")))
    , TXTCODIGO(nomeado(new QLineEdit, "TXTCODIGO"))
    , TxtDescriPago(nomeado(new QLineEdit, "TxtDescriPago"))
    , TxtDocPag(nomeado(new QLineEdit, "TxtDocPag"))
    , TXTKIL(nomeado(new QLineEdit, "TXTKIL"))
    , mskDtVenc(nomeado(new core::MascaraEdit(MASCARA_DATA_RECEBER), "mskDtVenc"))
    , MskValorPago(dinheiroReceber("MskValorPago"))
    , MskDesconto(dinheiroReceber("MskDesconto"))
    , MskJuros(dinheiroReceber("MskJuros"))
    , lblsubtotal(nomeado(new QLabel, "lblsubtotal"))
    , MskPago(nomeado(new core::MascaraEdit(MASCARA_DATA_RECEBER), "MskPago"))
    , cmbTipo(core::CaixaDigitavel("cmbTipo"))
    , TxtObsPag(nomeado(new QPlainTextEdit, "TxtObsPag"))
    , btnpagamento(core::BotaoSemPadrao("btnpagamento", QStringLiteral("Receber")))
    , btnextor(core::BotaoSemPadrao("btnextor", QStringLiteral("Estornar")))
    , grddiareceb(nomeado(new core::Grade, "grddiareceb"))
{
    setObjectName(QStringLiteral("frmContasReceber"));
    setWindowTitle(TITULO_RECEBER);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The order of these three calls matters. montaTela has to come first because ligaEventos
    // collects the controls with findChildren, which sees nothing until the layouts have given
    // them a parent.
    montaTela();
    aplicaRegrasDosCampos();
    ligaEventos();

    // carrega walks this same list of buttons to learn which ones the rights disabled, so a button
    // added here has to be added there too, or habilita could switch it back on.
    for (QPushButton* b : {BTNPESQUISAR, CmdImport, cmdRelReceber, btnsalvaparc, btnnovo, btnsalvar, btnexcluir,
                           btnpagamento, btnextor, Command1, cmdcadcli})
        protege(b, QStringLiteral("CAPTION"));

    // The grids are built before any data arrives, because other code reads their row counts
    // straight away. SSTab1_Click, for one, takes GrdParc with two rows to mean that there are no
    // installments.
    MontaGradeReceber();
    MontaGradeRecebidas();
    MontaGradeRecebimentosDia();
    MontaGradeItens();
    GRIDPARC();
}

// Builds the whole window from nested layouts: the month and totals on top, the search line, the
// six tabs, the button rows and the key legend. The tab order is set at the end, since Qt links
// two controls only when both are already in the same window.
void frmContasReceber::montaTela()
{
    // Outside the tabs: the month, the firm, the totals, the date and time.
    auto* topo = new QHBoxLayout;
    topo->addWidget(nomeado(new QLabel(QStringLiteral("MÊS")), "lblMes"));
    MskMes->setFixedWidth(60);
    topo->addWidget(MskMes);
    CMDANTERIOR->setFixedWidth(30);
    CMDPROXIMO->setFixedWidth(30);
    topo->addWidget(CMDANTERIOR);
    topo->addWidget(CMDPROXIMO);
    topo->addWidget(nomeado(new QLabel(QStringLiteral("Empresa")), "lblEmpresa"));
    CMBEMPRESAS3->setMinimumWidth(260);
    topo->addWidget(CMBEMPRESAS3, 1);
    const auto total = [&](const char* nome, const char* legenda, core::EditMonetario* caixa) {
        topo->addWidget(nomeado(new QLabel(QString::fromUtf8(legenda)), nome));
        caixa->setFixedWidth(110);
        caixa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        topo->addWidget(caixa);
    };
    total("lblTdev", "Receber", MskTdev);
    total("lblTpago", "Recebido", MskTpago);
    total("lblTtotal", "Total Geral", MskTtotal);
    topo->addWidget(LBLDATA);
    topo->addWidget(lblhora);

    // The searches.
    auto* pesquisa = new QHBoxLayout;
    pesquisa->addWidget(lbl13);
    pesquisa->addWidget(TxtPesq, 1);
    pesquisa->addWidget(lbl12);
    pesquisa->addWidget(CMBDESCPESQ, 1);
    Mskinicio->setFixedWidth(90);
    MskFim->setFixedWidth(90);
    pesquisa->addWidget(Mskinicio);
    pesquisa->addWidget(MskFim);
    pesquisa->addStretch();
    // The search boxes start hidden and are brought up by F9, F11 and F12. Those handlers look at
    // isVisible() to decide whether a key press shows or hides a box, so this state is also their
    // starting point.
    for (QWidget* w : std::initializer_list<QWidget*> {lbl13, TxtPesq, lbl12, CMBDESCPESQ, Mskinicio, MskFim})
        w->setVisible(false);

    // Tab 0: received.
    auto* aba0 = new QWidget;
    auto* l0 = new QVBoxLayout(aba0);
    l0->addWidget(GrdPagas);
    // Tab 1: open.
    auto* aba1 = new QWidget;
    auto* l1 = new QVBoxLayout(aba1);
    l1->addWidget(GrdPagar);
    auto* contadores = new QHBoxLayout;
    contadores->addWidget(lblTotCli);
    contadores->addWidget(lblTotReg);
    contadores->addStretch();
    l1->addLayout(contadores);
    // Tab 2: the items of the launch.
    auto* aba2 = new QWidget;
    auto* l2 = new QGridLayout(aba2);
    l2->addWidget(new QLabel(QStringLiteral("Descrição (F8 = Pesquisa de Produtos)")), 0, 0);
    l2->addWidget(new QLabel(QStringLiteral("Qtd.")), 0, 1);
    l2->addWidget(new QLabel(QStringLiteral("Total")), 0, 2);
    l2->addWidget(txtdescitem, 1, 0);
    l2->addWidget(txtqtditem, 1, 1);
    l2->addWidget(txttotalitem, 1, 2);
    l2->addWidget(cmdadditem, 1, 3);
    l2->addWidget(griditens, 2, 0, 1, 4);
    l2->addWidget(Command6, 3, 3);
    l2->setColumnStretch(0, 1);
    // Tab 3: the launch.
    auto* aba3 = new QWidget;
    auto* l3 = new QGridLayout(aba3);
    const auto campo = [&](int linha, int coluna, const QString& legenda, QWidget* w, int largura = 1) {
        l3->addWidget(new QLabel(legenda), linha * 2, coluna, 1, largura);
        l3->addWidget(w, linha * 2 + 1, coluna, 1, largura);
    };
    campo(0, 0, QStringLiteral("Cód."), txtCod);
    campo(0, 1, QStringLiteral("Emissão"), mskentrada);
    campo(0, 2, QStringLiteral("Vencimento"), MskVenc);
    campo(0, 3, QStringLiteral("Cliente (F3 = Pesquisa)"), CboCredor, 3);
    campo(1, 0, QStringLiteral("Descrição"), txtDesc, 3);
    campo(1, 3, QStringLiteral("Valor"), MskValor);
    campo(1, 4, QStringLiteral("Parcelas"), TxtParcela);
    campo(1, 5, QStringLiteral("Nº Documento"), TxtDoc);
    campo(2, 0, QStringLiteral("Tipo Documento"), CmbDoc, 2);
    campo(2, 2, QStringLiteral("Nº NF"), TXTNF);
    campo(2, 3, QStringLiteral("Centro de Custo (Alt+F1)"), TXTCODCCUSTO);
    l3->addWidget(txtdescccusto, 5, 4, 1, 2);
    l3->addWidget(chkFiscal, 6, 0);
    campo(3, 1, QStringLiteral("Observação"), TxtObs, 5);
    l3->addWidget(GrdParc, 8, 0, 1, 4);
    auto* edicao = new QGridLayout(FraEdtParc);
    FraEdtParc->setFrameShape(QFrame::StyledPanel);
    edicao->addWidget(new QLabel(QStringLiteral("Parcela")), 0, 0);
    edicao->addWidget(LblParcela, 0, 1);
    edicao->addWidget(new QLabel(QStringLiteral("Valor")), 1, 0);
    edicao->addWidget(MskValParc, 1, 1);
    edicao->addWidget(new QLabel(QStringLiteral("Vencimento")), 2, 0);
    edicao->addWidget(MskDtParc, 2, 1);
    edicao->addWidget(new QLabel(QStringLiteral("Nº Documento")), 3, 0);
    edicao->addWidget(TxtNdocparc, 3, 1);
    edicao->addWidget(btnsalvaparc, 4, 1);
    // The frame stays hidden until GrdParc_DblClick has filled it from a row.
    FraEdtParc->setVisible(false);
    l3->addWidget(FraEdtParc, 8, 4, 1, 2, Qt::AlignTop);
    auto* botoes3 = new QHBoxLayout;
    for (QPushButton* b : {btnnovo, btnsalvar, btnexcluir, Command5, cmdAltDocumento})
        botoes3->addWidget(b);
    botoes3->addStretch();
    l3->addLayout(botoes3, 9, 0, 1, 6);
    // Tab 4: receiving.
    auto* aba4 = new QWidget;
    auto* l4 = new QGridLayout(aba4);
    // Same two-row scheme as on the launch tab. The last line is 3, so it ends in row 7, the
    // buttons go in row 8, and row 9 takes the spare height.
    const auto campo4 = [&](int linha, int coluna, const QString& legenda, QWidget* w, int largura = 1) {
        l4->addWidget(new QLabel(legenda), linha * 2, coluna, 1, largura);
        l4->addWidget(w, linha * 2 + 1, coluna, 1, largura);
    };
    campo4(0, 0, QStringLiteral("Código"), TXTCODIGO);
    campo4(0, 1, QStringLiteral("Cliente"), TxtDescriPago, 3);
    campo4(0, 4, QStringLiteral("Nº Documento"), TxtDocPag);
    campo4(1, 0, QStringLiteral("Emissão"), TXTKIL);
    campo4(1, 1, QStringLiteral("Vencimento"), mskDtVenc);
    campo4(1, 2, QStringLiteral("Valor"), MskValorPago);
    campo4(1, 3, QStringLiteral("Desconto"), MskDesconto);
    campo4(1, 4, QStringLiteral("Juros/Multa"), MskJuros);
    campo4(2, 0, QStringLiteral("Sub Total"), lblsubtotal);
    campo4(2, 1, QStringLiteral("Data Pagamento"), MskPago);
    campo4(2, 2, QStringLiteral("Conta"), cmbTipo, 3);
    cmbTipo->setToolTip(QStringLiteral("Origem do dinheiro"));
    campo4(3, 0, QStringLiteral("Observação"), TxtObsPag, 5);
    TxtObsPag->setMaximumHeight(90);
    auto* botoes4 = new QHBoxLayout;
    botoes4->addWidget(btnpagamento);
    botoes4->addWidget(btnextor);
    botoes4->addStretch();
    l4->addLayout(botoes4, 8, 0, 1, 5);
    l4->setRowStretch(9, 1);
    // Tab 5: received per day.
    auto* aba5 = new QWidget;
    auto* l5 = new QVBoxLayout(aba5);
    l5->addWidget(grddiareceb);

    // The position of a page is its identity elsewhere: the code calls setCurrentIndex with 0 for
    // received, 1 for open, 2 for items, 3 for the launch and 4 for receiving, and Alt+F1 tests
    // for 3. Inserting or moving a page means changing all of those numbers.
    SSTab1->addTab(aba0, QStringLiteral("Recebidas"));
    SSTab1->addTab(aba1, QStringLiteral("Receber"));
    SSTab1->addTab(aba2, QStringLiteral("Produtos"));
    SSTab1->addTab(aba3, QStringLiteral("Lançamentos"));
    SSTab1->addTab(aba4, QStringLiteral("Recebimento"));
    SSTab1->addTab(aba5, QStringLiteral("Dia Recebidas"));

    auto* botoes = new QGridLayout;
    int i = 0;
    // Five buttons to a row, placed by division and remainder. The eighth button has i = 7, so it
    // lands in row 1, column 2. The comma makes the increment happen after the button is placed.
    for (QPushButton* b : {btnvendcartao, btnatrasada, BTNPESQUISAR, CmdImport, cmdRelReceber, cmdcadcli, Command1,
                           CMDVERIFICANFE, Command4, btnsair})
        botoes->addWidget(b, i / 5, i % 5), ++i;

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addLayout(pesquisa);
    raiz->addWidget(SSTab1, 1);
    raiz->addLayout(botoes);
    raiz->addWidget(lblTeclas);
    resize(1200, 680);

    // Enter moves through the launch and the receiving in this order.
    const QList<QWidget*> ordem3 {txtCod, mskentrada, MskVenc, CboCredor, txtDesc, MskValor, TxtParcela, TxtDoc,
                                  CmbDoc, TXTNF, TXTCODCCUSTO, chkFiscal, TxtObs};
    // Links each control to the one before it, so the loop starts at 1. The list order is what the
    // user walks through, and core::FocaProximoCampo is used throughout the key handling to take
    // the next step.
    for (qsizetype k = 1; k < ordem3.size(); ++k)
        setTabOrder(ordem3[k - 1], ordem3[k]);
    const QList<QWidget*> ordem4 {TXTCODIGO, TxtDescriPago, TxtDocPag, TXTKIL, mskDtVenc, MskValorPago, MskDesconto,
                                  MskJuros, MskPago, cmbTipo, TxtObsPag, btnpagamento};
    for (qsizetype k = 1; k < ordem4.size(); ++k)
        setTabOrder(ordem4[k - 1], ordem4[k]);
    const QList<QWidget*> ordemItens {txtdescitem, txtqtditem, txttotalitem, cmdadditem};
    for (qsizetype k = 1; k < ordemItens.size(); ++k)
        setTabOrder(ordemItens[k - 1], ordemItens[k]);
    setTabOrder(MskValParc, MskDtParc);
    setTabOrder(MskDtParc, TxtNdocparc);
    // A plain text box keeps the Tab key as a character by default. With this set, Tab leaves the
    // observation box and reaches the button that receives the payment.
    TxtObsPag->setTabChangesFocus(true);
}

// The lists overlap, so they are merged first and every control gets a single call with all of its
// options. txtdescitem is in two of them and gets both the Enter and the selection option at once;
// TxtObs is in the upper-case list alone and gets neither.
void frmContasReceber::aplicaRegrasDosCampos()
{
    // Which rule each control follows: Enter moves on, typed keys become upper
    // case, the whole text is selected on focus.
    const QList<QWidget*> enterAvanca {TXTNF,        CboCredor, txtDesc,  TxtDocPag,  TXTCODCCUSTO, MskValorPago,
                                       MskValor,     MskDesconto, mskDtVenc, txtdescitem};
    const QList<QWidget*> maiusculas {TXTNF, TXTKIL, CboCredor, txtDesc, TxtDocPag, TxtObs, TxtNdocparc, TxtDoc,
                                      TxtPesq, CMBDESCPESQ};
    const QList<QWidget*> seleciona {TXTCODCCUSTO, MskPago,     txtqtditem,  txttotalitem,
                                     TxtParcela,   txtdescitem, CMBDESCPESQ, CMBEMPRESAS3};
    QList<QWidget*> todos = enterAvanca;
    for (QWidget* w : maiusculas + seleciona)
        if (!todos.contains(w))
            todos << w;
    for (QWidget* w : todos) {
        core::ComportamentoCampo::Opcoes o;
        o.cores = core::ComportamentoCampo::Cores::Nenhuma;
        o.enterAvanca = enterAvanca.contains(w);
        o.selecionaTexto = seleciona.contains(w);
        core::ComportamentoCampo::aplica(w, o);
    }
    // Upper case is applied to a text box, so for a combo box it goes to the line edit inside it.
    // The upper-case list holds both kinds of control.
    for (QWidget* w : maiusculas) {
        if (auto* l = qobject_cast<QLineEdit*>(w))
            core::MaiusculasAoDigitar(l);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            core::MaiusculasAoDigitar(c->lineEdit());
    }
    // These two boxes accept no free typing. trataTeclaDeCaractere answers a typed character in
    // them with a preset choice.
    m_nenhumaDigitacao = {cmbTipo, CmbDoc};
}

// Installs this window's event filter on itself and on the controls that exist at this moment,
// then connects the signals. A control created later is not covered by the filter and would need
// its own installEventFilter call.
void frmContasReceber::ligaEventos()
{
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(CMDANTERIOR, &QPushButton::clicked, this, &frmContasReceber::CMDANTERIOR_Click);
    connect(CMDPROXIMO, &QPushButton::clicked, this, &frmContasReceber::CMDPROXIMO_Click);
    // activated is emitted when the user picks an item, not when code changes the box.
    // CarregaEmpresas can therefore refill it without setting off a reload of the month.
    connect(CMBEMPRESAS3, &QComboBox::activated, this, [this] { RecarregaMes(); });
    connect(btnatrasada, &QPushButton::clicked, this, &frmContasReceber::btnatrasada_Click);
    connect(btnvendcartao, &QPushButton::clicked, this, &frmContasReceber::btnvendcartao_Click);
    connect(BTNPESQUISAR, &QPushButton::clicked, this, &frmContasReceber::BTNPESQUISAR_Click);
    connect(Command1, &QPushButton::clicked, this, &frmContasReceber::Command1_Click);
    connect(cmdRelReceber, &QPushButton::clicked, this, &frmContasReceber::cmdRelReceber_Click);
    connect(cmdcadcli, &QPushButton::clicked, this,
            [this] { abreJanela(QStringLiteral("FrmCadCli"), QStringLiteral("Cadastro de Clientes")); });
    connect(CmdImport, &QPushButton::clicked, this,
            [this] { abreJanela(QStringLiteral("Frmimport"), QStringLiteral("Importar e Exportar")); });
    connect(CMDVERIFICANFE, &QPushButton::clicked, this, [this] {
        abreJanela(QStringLiteral("frmVerificaNotas"), QStringLiteral("Verificação de Contas a Receber de NF-e"));
    });
    connect(btnnovo, &QPushButton::clicked, this, &frmContasReceber::btnnovo_Click);
    connect(cmdadditem, &QPushButton::clicked, this, &frmContasReceber::cmdadditem_Click);
    connect(btnsalvaparc, &QPushButton::clicked, this, &frmContasReceber::btnsalvaparc_Click);
    connect(griditens, &QTableWidget::cellDoubleClicked, this, [this] { griditens_DblClick(); });
    connect(GrdParc, &QTableWidget::cellDoubleClicked, this, [this] { GrdParc_DblClick(); });
    connect(btnpagamento, &QPushButton::clicked, this, &frmContasReceber::RecebeConta);
    connect(btnsalvar, &QPushButton::clicked, this, &frmContasReceber::btnsalvar_Click);
    // The items tab has its own save button. It runs the same method as the launch tab's button,
    // so the tests on btnsalvar made there hold for both.
    connect(Command6, &QPushButton::clicked, this, &frmContasReceber::btnsalvar_Click);
    connect(btnextor, &QPushButton::clicked, this, &frmContasReceber::btnextor_Click);
    connect(btnexcluir, &QPushButton::clicked, this, &frmContasReceber::btnexcluir_Click);
    connect(cmdAltDocumento, &QPushButton::clicked, this, &frmContasReceber::cmdAltDocumento_Click);
    // The signal's row is dropped in both double-click connections, since the handlers ask the
    // grid for its current row through Row(), which counts in the grid's own numbering.
    connect(GrdPagas, &QTableWidget::cellDoubleClicked, this, [this](int, int coluna) { GrdPagas_DblClick(coluna); });
    connect(GrdPagar, &QTableWidget::cellDoubleClicked, this, [this](int, int coluna) { GrdPagar_DblClick(coluna); });
    connect(Command4, &QPushButton::clicked, this, &frmContasReceber::Command4_Click);
    // Qt reports rows counted from the first data row, while the grid's methods count the header
    // as well. Adding FixedRows() converts between them: with one header row, a click on Qt row 0
    // is grid row 1. The customer message comes up for a click in column 0 alone.
    connect(GrdPagar, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
        if (coluna == 0)
            dicaDoCliente(GrdPagar, linha + GrdPagar->FixedRows(), true);
    });
    connect(GrdPagas, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
        if (coluna == 0)
            dicaDoCliente(GrdPagas, linha + GrdPagas->FixedRows(), false);
    });
    connect(Command5, &QPushButton::clicked, this, [this] { SSTab1->setCurrentIndex(2); });
    connect(btnsair, &QPushButton::clicked, this, &frmContasReceber::btnsair_Click);
    // tabBarClicked is emitted for the user's clicks and not for setCurrentIndex, so a method that
    // changes page does not pass through SSTab1_Click.
    connect(SSTab1, &QTabWidget::tabBarClicked, this, [this](int) { SSTab1_Click(); });
}

// ---------------------------------------------------------------- load and activation

void frmContasReceber::carrega()
{
    // The rights just applied: what they disabled stays disabled.
    for (QPushButton* b : {BTNPESQUISAR, CmdImport, cmdRelReceber, btnsalvaparc, btnnovo, btnsalvar, btnexcluir,
                           btnpagamento, btnextor, Command1, cmdcadcli})
        if (!b->isEnabled())
            m_vedados.insert(b);
    // 2.
    const bool duplicatas = core::LeConfigura(QStringLiteral("CONF_DUPLICATAS_RECEBER")) == QLatin1String("S");
    // Both buttons depend on the one setting: the value "S" shows them and anything else hides
    // them.
    Command4->setVisible(duplicatas);
    CMDVERIFICANFE->setVisible(duplicatas);
    CMDVERIFICANFE->setEnabled(duplicatas);
    // 3.
    AcertaDatasEntrada();
    // 4.
    RECEBER_CARREGADO() = false;
    CarregaContasRecebimento();
    CarregaEmpresas();
    MontaGradeItens();
    CarregaDescricoes();
    CARREGA_CREDOR();
    m_modoPesquisa = 0;
    SSTab1->setCurrentIndex(1);
}

// A window gets a show event each time it is shown again, so m_ativado lets the first one alone
// run the activation. Later activations are called for explicitly, as in abreJanela.
void frmContasReceber::showEvent(QShowEvent* ev)
{
    FormularioProtegido::showEvent(ev);
    if (!m_ativado) {
        m_ativado = true;
        Form_Activate();
    }
}

// Brings the window up to date at the first show and after another window closes. The date, time
// and title are refreshed on every call, but the month is loaded only if RECEBER_CARREGADO() is
// false. It returns early, leaving grids and totals alone, while PESQUISA_INICIAL() holds a text.
void frmContasReceber::Form_Activate()
{
    // 1.
    const QDateTime agora = platform::agora();
    MskMes->setText(MesDoDia(agora.date()));
    // These two labels are more than decoration. RecebeConta and btnsalvar_Click copy them into
    // the text they store with a record, so that text carries the moment of the last activation.
    LBLDATA->setText(agora.date().toString(QStringLiteral("dd/MM/yyyy")));
    lblhora->setText(agora.time().toString(QStringLiteral("HH:mm:ss")));
    // 2.
    setWindowTitle(TITULO_RECEBER);
    core::TituloComEmpresa(this);
    // 3.
    if (!core::PESQUISA_INICIAL().isEmpty())
        return;
    // 4.
    m_totalReceber = core::Decimal();
    m_totalRecebido = core::Decimal();
    // The flag lives outside this object and marks the lists as loaded. It is set after the loads,
    // and Command1_Click clears it to force them again.
    if (!RECEBER_CARREGADO()) {
        CarregaContasRecebimento();
        CARREGA_TIPODOC();
        RecarregaMes();
        RECEBER_CARREGADO() = true;
    }
    // 5.
    MskMes->setText(MesDoDia(platform::hoje()));
}

// A window opened from here: when it closes, this one is active again.
void frmContasReceber::abreJanela(const QString& nome, const QString& titulo)
{
    core::abreFormularioModal(nome, titulo, this);
    // Coming back through Form_Activate reloads the month only when the loaded flag has been
    // cleared in the meantime; otherwise the grids stay as they were.
    Form_Activate();
}

// Use this instead of setEnabled to switch a control on. Passing true has no effect on a control
// in m_vedados, so a refresh can't give back a button the user's rights took away, while passing
// false disables in either case.
void frmContasReceber::habilita(QWidget* controle, bool ligado)
{
    controle->setEnabled(ligado && !m_vedados.contains(controle));
}

// ---------------------------------------------------------------- list fillers

void frmContasReceber::CarregaEmpresas()
{
    const QStringList firmas = ItensEmpresas();
    CMBEMPRESAS3->clear();
    CMBEMPRESAS3->addItems(firmas);
    // A blank entry follows the firms so that the user can clear the choice. With three firms they
    // take indexes 0 to 2 and the blank takes 3; the last firm is then selected. Without firms the
    // blank is index 0 and becomes the selection.
    CMBEMPRESAS3->addItem(QString());
    if (!firmas.isEmpty()) {
        CMBEMPRESAS3->setCurrentIndex(int(firmas.size()) - 1);
        CMBEMPRESAS3->setEditText(firmas.last());
    } else {
        CMBEMPRESAS3->setCurrentIndex(0);
        CMBEMPRESAS3->setEditText(QString());
    }
}

void frmContasReceber::CarregaContasRecebimento()
{
    const QStringList contas = ItensContasRecebimento();
    cmbTipo->clear();
    cmbTipo->addItems(contas);
    cmbTipo->setCurrentIndex(-1);
    // "Selecione" is a marker and not an account. RecebeConta refuses it, as it refuses an empty
    // text, so refilling this box forces the user to choose an account again.
    cmbTipo->setEditText(contas.isEmpty() ? QString() : QStringLiteral("Selecione"));
}

// The type is carried by the text of the box and not by its index, so the default is written as
// text with no item selected. TxtParcela_Enter and the focus rules compare that text with
// "Mensal".
void frmContasReceber::CARREGA_TIPODOC()
{
    CmbDoc->clear();
    CmbDoc->addItems(ItensTipoDocumento());
    CmbDoc->setCurrentIndex(-1);
    CmbDoc->setEditText(QStringLiteral("Outros"));
}

void frmContasReceber::CARREGA_CREDOR()
{
    const QStringList credores = ItensCredores();
    CboCredor->clear();
    CboCredor->addItems(credores);
    CboCredor->setCurrentIndex(-1);
    CboCredor->setEditText(QString());
}

// Fills two boxes from one read. The launch box gets the list as it comes, while the search box
// gets each description once.
void frmContasReceber::CarregaDescricoes()
{
    const QStringList descricoes = ItensDescricoes();
    txtDesc->clear();
    txtDesc->addItems(descricoes);
    txtDesc->setCurrentIndex(-1);
    txtDesc->setEditText(QString());
    QStringList unicas;
    unicas.reserve(descricoes.size());
    // The set answers whether a text was already seen and the list keeps the order, which a QSet
    // does not. The texts A, B, A give A, B.
    QSet<QString> vistas;
    for (const QString& d : descricoes)
        if (!vistas.contains(d)) {
            vistas.insert(d);
            unicas << d;
        }
    CMBDESCPESQ->clear();
    CMBDESCPESQ->addItems(unicas);
    CMBDESCPESQ->setCurrentIndex(-1);
    CMBDESCPESQ->setEditText(QString());
}

// ---------------------------------------------------------------- grids

void frmContasReceber::MontaGradeReceber()
{
    // The column positions are relied on elsewhere. GrdPagar_DblClick reads 0, 2, 4, 5, 7, 8 and
    // 12 by number, while other methods look a column up by its caption, so a moved or renamed
    // column can break either kind of access.
    montaGradeReceber(GrdPagar,
                      {{u"Cód.", 120, 1},
                       {u"Parc.", 900, 1},
                       {u"Clientes", 4000, 1},
                       {u"Cidade", 2000, 1},
                       {u"Emissão", 1400, 1},
                       {u"Vencimento", 1300, 1},
                       {u"Valor", 0, 6},
                       {u"Val.Boleto", 1200, 6},
                       {u"Nº Doc", 2000, 1},
                       {u"Nº NF/RPS", 1900, 1},
                       {u"Tipo", 1500, 1},
                       {u"Descrição", 3500, 1},
                       {u"Observações", 3000, 1},
                       {u"", 800, 1}},
                      QStringLiteral("TAHOMA"));
    // Two rows, the header and the blank one, are what an empty grid looks like. Cutting the grid
    // back to them also drops the rows of the previous load.
    GrdPagar->setRows(2);
    lblTotReg->setText(QStringLiteral("0"));
    lblTotCli->setText(QStringLiteral("0"));
}

void frmContasReceber::MontaGradeRecebidas()
{
    montaGradeReceber(GrdPagas,
                      {{u"Cód.", 120, 1},
                       {u"Parcela", 1300, 1},
                       {u"Clientes", 4000, 1},
                       {u"Vencimento", 1300, 1},
                       {u"Pago em", 1300, 1},
                       {u"Valor Pago", 1200, 8},
                       {u"Val.Boleto", 1200, 8},
                       {u"Qtd.Colet.", 1200, 8},
                       {u"Desconto", 1200, 8},
                       {u"Acréscimo", 1200, 8},
                       {u"Nº Doc", 2000, 1},
                       {u"Descrição", 9500, 1},
                       {u"N° NF/RPS", 1500, 1},
                       {u"", 800, 1}},
                      QStringLiteral("TAHOMA"));
    GrdPagas->setRows(2);
}

void frmContasReceber::MontaGradeRecebimentosDia()
{
    montaGradeReceber(grddiareceb, {{u"Qtd. Titulo", 1200, 1}, {u"Data", 2000, 1}, {u"Valor Total", 2300, 1}},
                      QStringLiteral("TAHOMA"));
}

// btnsalvar_Click and TotalizaItens read these columns by number: the item number in 0, the
// description in 1, unit, quantity and total in 2 to 4. The last one decides whether a row is sent
// to the save.
void frmContasReceber::MontaGradeItens()
{
    montaGradeReceber(griditens,
                      {{u"ITEM", 1000, 1},
                       {u"DESCRIÇÃO", 3250, 1},
                       {u"UNIT", 1200, 1},
                       {u"QTD", 1200, 1},
                       {u"TOTAL", 1200, 1},
                       {u"X", 400, 1}},
                      QStringLiteral("TAHOMA"));
    griditens->setFontSize(10);
}

// Rebuilding the columns is also how this grid is emptied, before a load, for a new launch and
// when the installment count drops to one.
void frmContasReceber::GRIDPARC()
{
    // Columns 3 and 4 carry each installment's document and stored row number.
    montaGradeReceber(GrdParc,
                      {{u"Parc.", 750, 1}, {u"Vencimento", 2000, 1}, {u"Valor", 1050, 8}, {u"", 1500, 1}, {u"", 800, 1}},
                      QStringLiteral("TAHOMA"));
}

// Counts the rows and the distinct customers of the open grid. A customer is the text before the
// first hyphen, so two rows reading "00012 - LOJA A" count as one customer, and a cell without a
// hyphen counts by its whole text.
void frmContasReceber::ContaClientesRegistros()
{
    QSet<QString> clientes;
    for (int linha = 1; linha <= GrdPagar->Rows() - 2; ++linha) {
        const QString celula = core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Clientes"));
        const qsizetype traco = celula.indexOf(u'-');
        clientes.insert((traco < 0 ? celula : celula.left(traco)).trimmed());
    }
    lblTotCli->setText(QStringLiteral("Clientes: ") + QString::number(clientes.size()));
    // The header and the trailing blank row are not records: a grid of five rows holds three.
    lblTotReg->setText(QStringLiteral("Registros: ") + QString::number(GrdPagar->Rows() - 2));
}

// ---------------------------------------------------------------- the month in view

void frmContasReceber::CarregaContasReceber()
{
    // 1.
    m_totalReceber = core::Decimal();
    // The month, firm and search state are gathered into one value before the query runs, so the
    // members that last for a single load can be cleared afterwards without changing what is
    // asked.
    FiltroAbertas f;
    f.mes = MskMes->text();
    f.atrasadas = m_atrasadas;
    f.cartao = m_cartao;
    f.cidade = m_cidade;
    f.modoPesquisa = m_modoPesquisa;
    // Mode 1 searches by document and mode 2 by invoice number. In any other mode the filter
    // carries no search text.
    f.textoPesquisa = m_modoPesquisa == 1 ? m_textoDocumento : m_modoPesquisa == 2 ? m_textoNota : QString();
    f.empresa = EmpresaDoTexto(CMBEMPRESAS3->currentText());
    m_ultimoFiltro = f;
    ++m_cargasAbertas;
    if (m_cartao)
        SSTab1->setCurrentIndex(0);
    // 2.
    core::Registros r = ConsultaAbertas(f);
    // 3.
    m_cidade.clear();
    MontaGradeReceber();
    // The flag is copied and then cleared ahead of the early return, so that a load without rows
    // doesn't leave it on for the next one. The copy is still needed further down, for the row
    // order and the colour.
    const bool atrasadas = m_atrasadas;
    m_atrasadas = false;
    // Leaving here is enough for an empty result: the grid has just been rebuilt, its counters
    // read 0 and the total is zero. Redrawing has not been switched off yet, so there is nothing
    // to restore.
    if (r.vazio())
        return;
    // 4. Each row at row 1, so the query's last row ends on top; the overdue
    // rows, read oldest first, are shown oldest first. The rows are made at once.
    GrdPagar->setRedraw(false);
    QVector<QStringList> linhas;
    linhas.reserve(r.quantidade());
    // Amounts are summed as whole thousandths in a 64-bit integer, which leaves no rounding error.
    // 12.50 and 7.25 add up as 12500 + 7250 = 19750, and deMantissa with three places turns that
    // into 19.750.
    qint64 aReceber = 0;
    for (; !r.eof(); r.proximo()) {
        linhas.append(CelulasAberta(r));
        aReceber += MilesimosAReceber(r);
    }
    m_totalReceber = core::Decimal::deMantissa(aReceber, 3);
    const int n = int(linhas.size());
    // The overdue rows go in just before the trailing blank row. The grid was rebuilt with two
    // rows, so Rows() - 1 is 1 here and both cases begin right under the header.
    const int inicio = atrasadas ? GrdPagar->Rows() - 1 : 1;
    // Overdue rows keep the query's order and the others are reversed. With three rows the overdue
    // list shows 0, 1, 2 and the normal list 2, 1, 0.
    GrdPagar->adicionaLinhas(n, inicio, [&](int l, QStringList& celulas) {
        celulas = linhas[atrasadas ? l : n - 1 - l];
    });
    // Colouring comes after the insertion because it addresses rows that must already exist. The n
    // rows begin at inicio, so inicio + l covers them and leaves the blank row alone.
    if (atrasadas)
        for (int l = 0; l < n; ++l)
            core::PintaLinhaGrid(GrdPagar, inicio + l, 255);
    // 5.
    GrdPagar->setRedraw(true);
    ContaClientesRegistros();
}

// Fills two grids from one query, the received installments and a summary by payment date, and
// adds up the month's received total on the way. m_cartao is read here and not cleared, since
// RecarregaMes does that once both loaders have used it.
void frmContasReceber::CarregaContasRecebidas()
{
    // 1.
    m_totalRecebido = core::Decimal();
    if (m_cartao)
        SSTab1->setCurrentIndex(0);
    FiltroRecebidas f;
    f.mes = MskMes->text();
    f.cartao = m_cartao;
    f.empresa = EmpresaDoTexto(CMBEMPRESAS3->currentText());
    // The customer filter comes straight from the name search box, so a text left there narrows
    // the month's received list too.
    f.cliente = TxtPesq->text().trimmed();
    // 2.
    core::Registros r = ConsultaRecebidas(f);
    // 3.
    MontaGradeRecebidas();
    MontaGradeRecebimentosDia();
    if (r.vazio())
        return;
    // 4. The summary works on runs of one payment date. Every row goes on
    // top, so both grids show the query's rows in reverse; they are made at once.
    GrdPagas->setRedraw(false);
    grddiareceb->setRedraw(false);
    QVector<QStringList> linhas, dias;
    linhas.reserve(r.quantidade());
    QString dia;
    int quantos = 0;
    qint64 totalDia = 0;
    qint64 recebido = 0;
    // Closes the current run as a summary row: the number of installments, the payment date and
    // the total. It is called at each change of date and once more after the loop, because the
    // last run has no following row to close it.
    const auto fechaDia = [&] { dias.append({QString::number(quantos), dia, FormataMilesimos(totalDia, 2)}); };
    // Before the first row there is no run to close. Without this flag the first payment date
    // would differ from the empty text in dia and add a summary row with a count of zero.
    bool primeira = true;
    for (; !r.eof(); r.proximo()) {
        linhas.append(CelulasRecebida(r));
        const qint64 pago = MilesimosPagos(r);
        recebido += pago;
        const QString pagoEm = r.texto(QStringLiteral("COR_PAG"));
        // Two payments of 10.00 and 20.00 on one date followed by one of 5.00 on the next give the
        // summary rows (2, first date, 30.00) and (1, second date, 5.00). Rows of one date must
        // arrive together, or that date would get more than one summary row.
        if (!primeira && pagoEm != dia) {
            fechaDia();
            quantos = 0;
            totalDia = 0;
        }
        primeira = false;
        dia = pagoEm;
        // The day's total is rounded to two places after each row, while the month's total keeps
        // its thousandths. Two payments of 10.004 leave 20.00 in the day and 20.008 in the month.
        totalDia = ArredondaMilesimos(totalDia + pago, 2);
        ++quantos;
    }
    // 5.
    fechaDia();
    // This point is reached with at least one row read, since an empty result returned before the
    // loop.
    m_totalRecebido = core::Decimal::deMantissa(recebido, 3);
    poeNoTopo(GrdPagas, linhas);
    poeNoTopo(grddiareceb, dias);
    GrdPagas->setRedraw(true);
    grddiareceb->setRedraw(true);
}

// Shows the two totals and their sum. It reads the members and not the boxes, so both loaders must
// have run before it, and RecarregaMes calls it after them.
void frmContasReceber::mostraTotais()
{
    MskTdev->setText(m_totalReceber.formata(2));
    MskTpago->setText(m_totalRecebido.formata(2));
    const core::Decimal total = m_totalReceber + m_totalRecebido;
    MskTtotal->setText(total.formata(2));
    QPalette p = MskTtotal->palette();
    // The sign of the grand total picks the text colour. Zero is not below zero, so it takes the
    // same colour as a positive total.
    p.setColor(QPalette::Text, core::CorDoNumero(total < core::Decimal() ? 255 : 65280));
    MskTtotal->setPalette(p);
}

// The search boxes emptied and hidden after a search; the description box too
// when descricao.
void frmContasReceber::escondePesquisa(bool descricao)
{
    lbl13->clear();
    lbl12->clear();
    TxtPesq->clear();
    core::ReiniciaMascaraData(Mskinicio);
    core::ReiniciaMascaraData(MskFim);
    // The name box has to be emptied and not merely hidden, because CarregaContasRecebidas still
    // reads its text as a customer filter. The description box is left as it is unless the caller
    // asks for it too.
    QList<QWidget*> caixas {lbl13, lbl12, TxtPesq, Mskinicio, MskFim};
    if (descricao) {
        CMBDESCPESQ->setEditText(QString());
        caixas << CMBDESCPESQ;
    }
    for (QWidget* w : caixas)
        w->setVisible(false);
    // Left on, this flag would make the next Enter in the search box be taken as a city.
    m_modoCidade = false;
}

// Searches by customer, description and period in place of the month, first among the open
// installments and then among the received ones. An unknown customer ends the search with a
// message. The same filter value serves both queries, so the two grids answer the same question.
void frmContasReceber::PESQ()
{
    // 1.
    m_totalReceber = core::Decimal();
    m_totalRecebido = core::Decimal();
    MontaGradeReceber();
    // 2.
    FiltroPesquisa f;
    f.texto = TxtPesq->text().trimmed();
    const core::Registros cliente = ClientesDaPesquisa(f.texto);
    if (cliente.vazio()) {
        platform::aviso(this, QStringLiteral("CLIENTE NAO CADASTRADO OU INATIVO!"), Icon::Critical,
                        QStringLiteral("ATENÇÃO"));
        return;
    }
    // The customer goes into the launch box as a code of five digits and the name, so code 12
    // becomes "00012 - " and the name. btnsalvar_Click later reads the code back from the part
    // before the hyphen.
    CboCredor->setEditText(cliente.texto(0).rightJustified(5, u'0') + QStringLiteral(" - ") + cliente.texto(1));
    // 3. and 4.
    f.descricao = CMBDESCPESQ->currentText();
    f.inicio = Mskinicio->text();
    f.fim = MskFim->text();
    f.empresa = EmpresaDoTexto(CMBEMPRESAS3->currentText());
    core::Registros abertas = ConsultaPesquisa(f, false);
    GrdPagar->setRedraw(false);
    QVector<QStringList> linhas;
    qint64 soma = 0;
    for (; !abertas.eof(); abertas.proximo()) {
        linhas.append(CelulasAbertaPesquisa(abertas));
        soma += MilesimosAReceber(abertas);
    }
    m_totalReceber = core::Decimal::deMantissa(soma, 3);
    poeNoTopo(GrdPagar, linhas);
    GrdPagar->setRedraw(true);
    // 5.
    ContaClientesRegistros();
    // The totals are shown here already, with received still at zero, because the search may end a
    // few lines below when nothing was received. They are shown again after the second query.
    mostraTotais();
    // 6.
    core::Registros recebidas = ConsultaPesquisa(f, true);
    MontaGradeRecebidas();
    if (recebidas.vazio()) {
        // With nothing received the description box stays in view with its text, so the user can
        // change it and try again. The other search boxes are cleared and hidden.
        escondePesquisa(false);
        return;
    }
    GrdPagas->setRedraw(false);
    linhas.clear();
    soma = 0;
    for (; !recebidas.eof(); recebidas.proximo()) {
        linhas.append(CelulasRecebidaPesquisa(recebidas));
        // Each amount is rounded before it is added, unlike in the month's load. Two payments of
        // 10.004 count as 20.00 here.
        soma += ArredondaMilesimos(MilesimosPagos(recebidas), 2);
    }
    m_totalRecebido = core::Decimal::deMantissa(soma, 3);
    poeNoTopo(GrdPagas, linhas);
    GrdPagas->setRedraw(true);
    // 7.
    mostraTotais();
    // The search ignored the month, so the box goes back to the current one.
    core::ReiniciaMascara(MskMes, MASCARA_MES);
    MskMes->setText(MesDoDia(platform::hoje()));
    escondePesquisa(true);
}

// The refresh that most actions end in: it checks the month, loads the open and then the received
// installments, and shows the totals. An invalid month is replaced by the current one and nothing
// is loaded, so the user has to ask again.
void frmContasReceber::RecarregaMes()
{
    // 1.
    if (!MesValido(MskMes->text())) {
        platform::aviso(this, QStringLiteral("Data incorreta"), Icon::Critical, ATENCAO_RECEBER);
        core::ReiniciaMascara(MskMes, MASCARA_MES);
        MskMes->setText(MesDoDia(platform::hoje()));
        return;
    }
    // 2.
    const QString legenda = Command1->text();
    // The button shows the wait and stays disabled during the load, so the user can't start a
    // second one with it. The caption was read beforehand in order to be put back.
    Command1->setText(QStringLiteral("AGUARDE..."));
    Command1->setEnabled(false);
    // 3.
    CarregaContasReceber();
    CarregaContasRecebidas();
    // Cleared after both loaders, because each of them reads the flag for its filter and for
    // switching to the first tab.
    m_cartao = false;
    // 4.
    mostraTotais();
    // 5.
    if (QWidget* f = focusWidget())
        core::FocaProximoCampo(f);
    // What the rights left on the button is restored with its caption.
    Command1->setText(legenda == QLatin1String("AGUARDE...") ? QStringLiteral("Atualizar") : legenda);
    // Switched on through habilita and not directly, so that a button the rights disabled stays
    // disabled after the load.
    habilita(Command1, true);
}

void frmContasReceber::INCLUI_CON_MENSAL()
{
    IncluiContasMensais(cxReceber(), MskMes->text(), core::LOJA_ATUAL(), core::sessao().COD_OPERADOR,
                        platform::agora());
}

void frmContasReceber::CMDANTERIOR_Click()
{
    MskMes->setText(MesAnterior(MskMes->text(), platform::hoje()));
    RecarregaMes();
}

void frmContasReceber::CMDPROXIMO_Click()
{
    MskMes->setText(MesSeguinte(MskMes->text(), platform::hoje()));
    RecarregaMes();
}

void frmContasReceber::btnatrasada_Click()
{
    // The overdue filter holds for one load: CarregaContasReceber copies this flag and clears it.
    m_atrasadas = true;
    RecarregaMes();
}

void frmContasReceber::btnvendcartao_Click()
{
    // The card filter also holds for one load, but it is cleared in RecarregaMes, because the open
    // and the received lists both need it.
    m_cartao = true;
    RecarregaMes();
}

// One question chooses the search: Yes asks for a document number, No for an invoice number, and
// Cancel asks for nothing. The first two reload the whole month, while Cancel reloads the open
// installments alone.
void frmContasReceber::BTNPESQUISAR_Click()
{
    const Button resposta = platform::interaction().show(
        this, {QStringLiteral("Pergunta do sistema"),
               QStringLiteral("Clique SIM para pesquisar pelo N° do Documento e NÃO para pesquisar pelo N° da Nota "
                              "Fiscal"),
               Icon::Warning,
               {Button::Yes, Button::No, Button::Cancel},
               Button::Yes});
    // A dismissed input counts as an empty text. The mode then falls to 0 and the plain month is
    // listed, so dismissing the box is also a way out of an earlier search.
    const auto pede = [this](const QString& texto) {
        const std::optional<QString> r = platform::interaction().input(this, {QString(), texto, QString()});
        return core::semAspas(r.value_or(QString()));
    };
    if (resposta == Button::Yes) {
        m_textoDocumento = pede(QStringLiteral("Digite o número do documento"));
        // Typing 123 here sets mode 1 and the filter carries 123. An empty answer sets mode 0, in
        // which no search text is passed.
        m_modoPesquisa = m_textoDocumento.isEmpty() ? 0 : 1;
        RecarregaMes();
    } else if (resposta == Button::No) {
        m_textoNota = pede(QStringLiteral("Digite o número da nota fiscal"));
        m_modoPesquisa = m_textoNota.isEmpty() ? 0 : 2;
        RecarregaMes();
    } else {
        // Cancel drops the search mode only when no invoice number is stored.
        if (m_textoNota.isEmpty())
            m_modoPesquisa = 0;
        CarregaContasReceber();
    }
    m_textoDocumento.clear();
}

// Forces a full reload and leaves the launch tab ready for a new entry. The loaded flag must be
// cleared before Form_Activate runs, which otherwise keeps the grids it finds.
void frmContasReceber::Command1_Click()
{
    RECEBER_CARREGADO() = false;
    btnnovo_Click();
    Form_Activate();
}

void frmContasReceber::cmdRelReceber_Click()
{
    if (core::abreFormularioProtegido(QStringLiteral("FrmRel_ContasRec"),
                                      QStringLiteral("Relatorio de Contas a Receber"), this, true, true))
        Form_Activate();
}

// ---------------------------------------------------------------- launch and receiving fields

void frmContasReceber::LIMPA_CONTAS()
{
    for (QLineEdit* c : {TXTCODIGO, TxtDescriPago, TxtDocPag, TXTKIL})
        c->clear();
    for (core::MascaraEdit* m : {mskDtVenc, MskPago})
        core::ReiniciaMascaraData(m);
    // The receiving observation is the receiving tab's; the launch's own
    // observation stays.
    TxtObsPag->clear();
    cmbTipo->setCurrentIndex(-1);
    // The same rule as in CarregaContasRecebimento: the marker text appears when there are
    // accounts to choose from, and the box is blank when there are none.
    cmbTipo->setEditText(cmbTipo->count() > 0 ? QStringLiteral("Selecione") : QString());
    for (core::EditMonetario* e : {MskValorPago, MskDesconto, MskJuros})
        e->setText(QStringLiteral("0"));
    lblsubtotal->setText(QStringLiteral("0,00"));
}

// Empties the launch fields without touching the grids or the state around them. The cost centre
// is not among these fields; LIMPA_LANCA clears it.
void frmContasReceber::LimpaCamposLancamento()
{
    txtCod->clear();
    core::ReiniciaMascaraData(MskVenc);
    core::ReiniciaMascaraData(mskentrada);
    for (QLineEdit* c : {TxtDoc, TXTNF, TxtParcela, TxtObs})
        c->clear();
    txtDesc->setEditText(QString());
    CboCredor->setEditText(QString());
    CmbDoc->setEditText(QStringLiteral("Outros"));
    MskValor->setText(QStringLiteral("0"));
}

// Starts a new launch: clears both sets of fields, proposes a code, forgets the loaded
// installments and unlocks what a loaded launch may have locked. CARREGA_CONTA also comes here
// when a code can't be loaded, and Command1_Click on each forced reload.
void frmContasReceber::btnnovo_Click()
{
    LIMPA_CONTAS();
    LimpaCamposLancamento();
    // A proposal only. For a new launch the save writes the code returned by GravaLancamentoNovo
    // into this box.
    txtCod->setText(CodigoProposto());
    // These entries belong to the launch that was on screen. Keeping them would mix its stored
    // installments into the next one.
    m_carregadas.clear();
    m_comRecebidas = false;
    // With this set, btnsalvar_Click inserts, even if the code in the box belongs to a stored
    // launch.
    m_lancamentoNovo = true;
    CARREGA_TIPODOC();
    CARREGA_CREDOR();
    btnsalvar->setVisible(true);
    btnexcluir->setVisible(true);
    // CARREGA_CONTA disables the installment count and the save button when a launch has received
    // installments, so both are unlocked here. The button goes through habilita, the count box is
    // not tied to a right.
    TxtParcela->setEnabled(true);
    habilita(btnsalvar, true);
    GRIDPARC();
    mskentrada->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    mskentrada->setFocus();
    MontaGradeItens();
}

void frmContasReceber::SSTab1_Click()
{
    // Two rows mean no installments in the grid, so there is nothing received to protect and the
    // locks come off. A launch loaded with received installments has more rows and keeps them.
    if (GrdParc->Rows() == 2) {
        TxtParcela->setEnabled(true);
        habilita(btnsalvar, true);
    }
    FraEdtParc->setVisible(false);
}

void frmContasReceber::mousePressEvent(QMouseEvent* ev)
{
    // A click on the window's own surface puts the editor away. Only the frame is hidden: unlike
    // fechaEdicaoParcela, this leaves the row's highlight and m_linhaParcela as they are.
    FraEdtParc->setVisible(false);
    FormularioProtegido::mousePressEvent(ev);
}

// Checks the cost centre and shows its description. A centre tied to a customer also fills in the
// customer box, so this must run before a caller sets a customer of its own. An unknown code
// empties the box, warns and takes the focus back.
void frmContasReceber::TXTCODCCUSTO_LostFocus()
{
    core::LimpaTextoCampo(TXTCODCCUSTO);
    const QString codigo = TXTCODCCUSTO->text();
    if (codigo.isEmpty())
        return;
    const core::Registros r = cxReceber().consulta(
        QStringLiteral("SELECT CCUSTO_DSC, CCUSTO_CLI FROM CENTRO_CUSTO WHERE CCUSTO_COD = ?"), {codigo});
    if (r.eof()) {
        txtdescccusto->clear();
        TXTCODCCUSTO->clear();
        platform::aviso(this, QStringLiteral("Centro de custo não localizado, verifique."), Icon::Critical,
                        ATENCAO_RECEBER);
        TXTCODCCUSTO->setFocus();
        return;
    }
    txtdescccusto->setText(r.texto(0));
    const QString cliente = r.texto(1).trimmed();
    // A centre without a customer leaves the customer already chosen in place.
    if (cliente.isEmpty())
        return;
    const core::Registros c =
        cxReceber().consulta(QStringLiteral("SELECT CLICOD, CLINOM FROM CLIENTES WHERE CLICOD = ?"), {cliente});
    if (!c.eof())
        CboCredor->setEditText(CodigoEmCinco(c.texto(0)) + QStringLiteral(" - ") + c.texto(1));
}

// ---------------------------------------------------------------- searches

void frmContasReceber::TxtPesq_Enter()
{
    // The one box serves two searches. After F9 its text is a city, which filters a single load of
    // the open grid, and the mode and the box are then cleared. Otherwise it is a customer search.
    if (m_modoCidade) {
        m_cidade = TxtPesq->text();
        CarregaContasReceber();
        m_modoCidade = false;
        m_cidade.clear();
        TxtPesq->clear();
        TxtPesq->setVisible(false);
        return;
    }
    TxtPesq->setText(TxtPesq->text().replace(u'\'', u'´'));
    // While the period boxes are in view the search waits for them, and Enter in the end date is
    // what runs it. Without them it runs at once.
    if (MskFim->isVisible())
        Mskinicio->setFocus();
    else
        PESQ();
}

void frmContasReceber::CMBDESCPESQ_Enter()
{
    CMBDESCPESQ->setEditText(CMBDESCPESQ->currentText().remove(u'\''));
    PESQ();
}

void frmContasReceber::teclaF3()
{
    const QString codigo = core::PesquisaClienteFantasia(true);
    // A search that returns no code leaves the customer as it was.
    if (!codigo.isEmpty())
        CboCredor->setEditText(codigo + QStringLiteral(" - ")
                               + core::BuscaCampo(QStringLiteral("CLICOD"), QStringLiteral("CLINOM"),
                                                  QStringLiteral("CLIENTES"), codigo, true));
    Form_Activate();
}

void frmContasReceber::teclaF8()
{
    const QString codigo = core::PesquisaProdutoAtivo();
    // The item text is built as code, " - " and name. btnsalvar_Click splits it at that separator
    // to get the product code back, so the format has to stay the same in both places. The old
    // quantity and total are cleared, as they belonged to another product.
    if (!codigo.isEmpty()) {
        txtdescitem->setText(codigo + QStringLiteral(" - ")
                             + core::BuscaCampo(QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_NOME"),
                                                QStringLiteral("PRODUTOS"), codigo, true));
        txtqtditem->clear();
        txttotalitem->clear();
        txtqtditem->setFocus();
    }
    Form_Activate();
}

void frmContasReceber::teclaF9()
{
    // Changes the meaning of the next Enter in the search box from customer to city. F11, F12 and
    // the end of a search switch it back.
    m_modoCidade = true;
    TxtPesq->setVisible(true);
    TxtPesq->setFocus();
}

void frmContasReceber::teclaF11()
{
    // Both controls must be visible for the key to hide them. After F9 the box shows without its
    // label, so F11 keeps the box and turns it into the name search instead of closing it.
    const bool mostra = !TxtPesq->isVisible() || !lbl13->isVisible();
    lbl13->setText(QStringLiteral("Pesquisa por nome fantasia -  F10 = Pesquisa Gerador "));
    lbl13->setVisible(mostra);
    TxtPesq->setVisible(mostra);
    for (QWidget* w : std::initializer_list<QWidget*> {lbl12, Mskinicio, MskFim})
        w->setVisible(false);
    m_modoCidade = false;
    if (mostra)
        TxtPesq->setFocus();
}

void frmContasReceber::teclaF12()
{
    // The description box alone decides between showing and hiding, and its label and period boxes
    // follow it. The name search is put away in both cases, so the two never stay open together
    // after this key.
    const bool mostra = !CMBDESCPESQ->isVisible();
    lbl12->setText(QStringLiteral("Pesquisa por descrição"));
    for (QWidget* w : std::initializer_list<QWidget*> {lbl12, CMBDESCPESQ, Mskinicio, MskFim})
        w->setVisible(mostra);
    lbl13->setVisible(false);
    TxtPesq->setVisible(false);
    m_modoCidade = false;
    if (mostra)
        CMBDESCPESQ->setFocus();
}

void frmContasReceber::teclaAltF1()
{
    const QString codigo = core::PesquisaCentroCusto();
    TXTCODCCUSTO->setText(codigo);
    // The chosen code goes through the same check as a typed one, which also fills in the
    // description and the customer. An empty code makes that check return at once.
    TXTCODCCUSTO_LostFocus();
    Form_Activate();
}

// ---------------------------------------------------------------- keys

bool frmContasReceber::trataTecla(QObject* objeto, int tecla, Qt::KeyboardModifiers mods)
{
    // Qt marks keys of the numeric pad with their own modifier. It is taken out so that those keys
    // count as plain ones in the tests below.
    const Qt::KeyboardModifiers semTeclado = mods & ~Qt::KeypadModifier;
    if (semTeclado == Qt::AltModifier && tecla == Qt::Key_F1) {
        // Alt+F1 acts on the launch tab alone but is consumed on all of them, so it can't reach
        // the plain F1 case.
        if (SSTab1->currentIndex() == 3)
            teclaAltF1();
        return true;
    }
    // Combinations with Shift, Ctrl or others are left to the normal handling, which keeps
    // shortcuts of the text boxes working.
    if (semTeclado != Qt::NoModifier)
        return false;
    switch (tecla) {
    case Qt::Key_Escape:
        btnsair_Click();
        return true;
    case Qt::Key_F1:
        SSTab1->setCurrentIndex(0);
        return true;
    case Qt::Key_F2:
        SSTab1->setCurrentIndex(1);
        return true;
    case Qt::Key_F5:
        SSTab1->setCurrentIndex(4);
        return true;
    case Qt::Key_F3:
        teclaF3();
        return true;
    case Qt::Key_F6:
        chkFiscal->setChecked(!chkFiscal->isChecked());
        return true;
    case Qt::Key_F7:
        abreJanela(QStringLiteral("FrmRel_ContasRec"), QStringLiteral("Relatorio de Contas a Receber"));
        return true;
    case Qt::Key_F8:
        teclaF8();
        return true;
    case Qt::Key_F9:
        teclaF9();
        return true;
    case Qt::Key_F10:
        if (TxtPesq->isVisible()) {
            // The text is stored before the search runs. Form_Activate returns early while it is
            // there, so it doesn't replace the search result with the month.
            core::PESQUISA_INICIAL() = TxtPesq->text().trimmed();
            TxtPesq_Enter();
        }
        return true;
    case Qt::Key_F11:
        teclaF11();
        return true;
    case Qt::Key_F12:
        teclaF12();
        return true;
    default:
        break;
    }
    (void)objeto;
    return false;
}

// Moves the focus only to a field the user can use. When the target is hidden or disabled the
// focus stays where it is.
void frmContasReceber::vaiPara(QWidget* campo)
{
    if (campo->isVisible() && campo->isEnabled())
        campo->setFocus();
}

// Gives Enter its meaning in the fields that need more than a step to the next one, such as
// loading a code or running a search. True means the key was used up; false leaves it to the
// common field behaviour, which covers the fields listed as enterAvanca.
bool frmContasReceber::trataEnter(QObject* objeto)
{
    if (objeto == MskMes) {
        RecarregaMes();
        return true;
    }
    if (objeto == TxtPesq) {
        TxtPesq_Enter();
        return true;
    }
    if (objeto == CMBDESCPESQ) {
        CMBDESCPESQ_Enter();
        return true;
    }
    if (objeto == Mskinicio) {
        // The date is checked before the focus moves on, and the same goes for the other date
        // boxes below. In the end date the check is followed by the search itself.
        core::ValidaCampoData(Mskinicio, QString());
        core::FocaProximoCampo(Mskinicio);
        return true;
    }
    if (objeto == MskFim) {
        core::ValidaCampoData(MskFim, QString());
        PESQ();
        return true;
    }
    if (objeto == MskJuros) {
        vaiPara(TxtObsPag);
        return true;
    }
    if (objeto == MskValParc) {
        vaiPara(MskDtParc);
        return true;
    }
    if (objeto == MskDtParc) {
        core::ValidaCampoData(MskDtParc, QString());
        vaiPara(TxtNdocparc);
        return true;
    }
    if (objeto == cmbTipo || objeto == CmbDoc || objeto == txtqtditem || objeto == txttotalitem) {
        core::FocaProximoCampo(static_cast<QWidget*>(objeto));
        return true;
    }
    if (objeto == txtCod) {
        txtCod_Enter();
        return true;
    }
    if (objeto == mskentrada || objeto == MskVenc) {
        dataDoLancamento_Enter(static_cast<core::MascaraEdit*>(objeto));
        return true;
    }
    if (objeto == TxtDoc) {
        TxtDoc_Enter();
        return true;
    }
    // Enter in the last field of the installment editor saves the installment, as Enter in TxtObs
    // saves the whole launch. Both pass through the same questions and checks as their buttons.
    if (objeto == TxtNdocparc) {
        btnsalvaparc_Click();
        return true;
    }
    if (objeto == TXTCODIGO) {
        CarregaRecebimento();
        return true;
    }
    if (objeto == TxtObs) {
        btnsalvar_Click();
        return true;
    }
    if (objeto == MskPago) {
        core::ValidaCampoData(MskPago, QString());
        core::FocaProximoCampo(MskPago);
        return true;
    }
    return false;
}

// Answers a typed character in the account and document type boxes with a preset: the first
// account in one, "Outros" in the other. Keys without a character (code 0) and Enter (code 13)
// pass through, so the arrows can still move through the list.
bool frmContasReceber::trataTeclaDeCaractere(QObject* objeto, int codigo)
{
    if (!m_nenhumaDigitacao.contains(objeto) || codigo == 0 || codigo == 13)
        return false;
    if (objeto == cmbTipo) {
        // With no accounts there is no item 0 to take, so the box is left alone and the focus
        // moves on.
        if (cmbTipo->count() > 0) {
            cmbTipo->setCurrentIndex(0);
            cmbTipo->setEditText(cmbTipo->itemText(0));
        }
    } else {
        CmbDoc->setEditText(QStringLiteral("Outros"));
    }
    core::FocaProximoCampo(static_cast<QWidget*>(objeto));
    return true;
}

// Central point for keys and focus changes of this window's controls. Returning true stops the
// event before the control sees it. Focus events are acted on and still handed to the base class,
// because the controls need them as well.
bool frmContasReceber::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    // An open combo list is a window of its own, and events from there belong to it.
    if (!w || w->window() != this)
        return FormularioProtegido::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // A key of a list box's own text box is the list box's.
        if (auto* caixa = qobject_cast<QComboBox*>(w->parentWidget()); caixa && caixa->lineEdit() == w)
            objeto = caixa;
        // The tests run from general to particular: function keys first, then the installment
        // count, the code's digits, the item values, Enter, and last the preset lists. A key used
        // up by one step does not reach the next, so moving a step changes which rule wins.
        if (trataTecla(objeto, k->key(), k->modifiers()))
            return true;
        const int codigo = core::codigoDaTecla(k);
        if (objeto == TxtParcela && TxtParcela_Tecla(k->key(), codigo))
            return true;
        // The code box takes digits only. Keys without a character, Backspace (8) and Enter (13)
        // are let through, so that editing and loading still work: 7 passes, a letter is
        // swallowed.
        if (objeto == txtCod && codigo != 0 && codigo != 8 && codigo != 13 && (codigo < '0' || codigo > '9'))
            return true;
        if ((objeto == txtqtditem || objeto == txttotalitem)
            && teclaDeValorItem(static_cast<QLineEdit*>(objeto), codigo))
            return true;
        if (core::EhEnter(k) && trataEnter(objeto))
            return true;
        if (trataTeclaDeCaractere(objeto, core::codigoDaTecla(k)))
            return true;
        break;
    }
    case QEvent::FocusIn: {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Coming back from another window or a closed list returns the focus to the field the user
        // was in. That is not a new entry, so the redirections below don't apply.
        if (f->reason() == Qt::ActiveWindowFocusReason || f->reason() == Qt::PopupFocusReason)
            break;
        // Fields that are only shown, such as the totals, pass the focus on. The installment count
        // does so too for a "Mensal" launch, which is kept at one installment.
        if (objeto == MskTdev || objeto == MskTpago || objeto == MskTtotal)
            MskMes->setFocus();
        else if (objeto == TxtDocPag)
            cmbTipo->setFocus();
        else if (objeto == TxtDescriPago)
            core::FocaProximoCampo(TxtDescriPago);
        else if (objeto == TxtParcela && CmbDoc->currentText() == QLatin1String("Mensal"))
            TxtObs->setFocus();
        break;
    }
    case QEvent::FocusOut: {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Opening a list or switching windows is not leaving the field. Without this test the
        // lookups and recalculations below would run in the middle of an edit.
        if (f->reason() == Qt::ActiveWindowFocusReason || core::paraUmaLista(f))
            break;
        if (objeto == TxtObs)
            core::LimpaTextoCampo(TxtObs);
        else if (objeto == TXTCODCCUSTO)
            TXTCODCCUSTO_LostFocus();
        else if (objeto == TxtParcela)
            TxtParcela_LostFocus();
        else if (objeto == MskValorPago || objeto == MskDesconto || objeto == MskJuros)
            calculaLiquido();
        else if (objeto == txtqtditem && txtqtditem->text().trimmed().isEmpty())
            txtqtditem->setText(QStringLiteral("1"));
        else if (objeto == txttotalitem && !txttotalitem->text().trimmed().isEmpty())
            txttotalitem->setText(core::Decimal::le(txttotalitem->text().trimmed()).value_or(core::Decimal()).formata(2));
        break;
    }
    default:
        break;
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------- leaving

void frmContasReceber::btnsair_Click()
{
    // While the report window is open, leaving closes that one and keeps this form open. The
    // loaded flag is set so that the grids already on screen are kept.
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela != this && janela->isVisible()
            && janela->objectName().compare(QLatin1String("FrmRel_ContasRec"), Qt::CaseInsensitive) == 0) {
            janela->close();
            RECEBER_CARREGADO() = true;
            return;
        }
    // Ends the dialog with done() and not reject(), because reject() is overridden to come back
    // here.
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair desse formulário?"), ATENCAO_RECEBER))
        done(QDialog::Rejected);
}

void frmContasReceber::reject()
{
    // The window's close button and Esc leave as "Sair" does.
    if (m_saindo)
        return;
    // Blocks a second request to close while the question is still open, which would otherwise ask
    // it again on top of the first.
    m_saindo = true;
    btnsair_Click();
    m_saindo = false;
}

} // namespace finance::receivables

// ---------------------------------------------------------------- the launch: code, dates, document

namespace finance::receivables {
namespace {

std::optional<QDate> dataDaCaixa(const core::MascaraEdit* caixa) { return core::LeData(caixa->Text()); }

} // namespace

// Loads the launch of a typed code. CodigoDoLancamento first turns the number into the code the
// launch is loaded by, the same step that GrdPagar_DblClick takes with a row's number.
void frmContasReceber::txtCod_Enter()
{
    // 1.
    if (!core::SoDigitos(txtCod->text().trimmed())) {
        platform::aviso(this, QStringLiteral("Código invalido, verifique"), Icon::Critical, ATENCAO_RECEBER);
        txtCod->clear();
        txtCod->setFocus();
        return;
    }
    // 2. and 3.
    txtCod->setText(CodigoDoLancamento(txtCod->text().trimmed()));
    CARREGA_CONTA();
}

void frmContasReceber::dataDoLancamento_Enter(core::MascaraEdit* caixa)
{
    // With a code in the box the date is checked and the focus moves on. Without one there is no
    // launch to fill in, so the receiving fields and the document types are reset and the focus
    // stays.
    if (!txtCod->text().isEmpty()) {
        core::ValidaCampoData(caixa, QString());
        core::FocaProximoCampo(caixa);
        return;
    }
    LIMPA_CONTAS();
    CARREGA_TIPODOC();
}

void frmContasReceber::TxtDoc_Enter()
{
    const QString texto = TxtDoc->text();
    if (!texto.isEmpty() && !core::SoDigitos(texto)) {
        QString semDigitos = texto;
        // Taking the digits out leaves what else was typed, and a single slash is all that may
        // remain. "123/4" leaves "/" and passes, "12/3/4" leaves "//" and is refused, and so is
        // "12A", which leaves "A".
        semDigitos.remove(QRegularExpression(QStringLiteral("[0-9]")));
        if (semDigitos != QLatin1String("/")) {
            platform::aviso(this, QStringLiteral("Digite somente valores numéricos"), Icon::Critical);
            TxtDoc->clear();
            return;
        }
    }
    core::FocaProximoCampo(TxtDoc);
}

// ---------------------------------------------------------------- installments

int frmContasReceber::parcelasNaGrade() const { return std::max(0, GrdParc->Rows() - 2); }

// Guards the installment count: it can't be filled in before the first due date is valid, because
// the other dates are worked out from it. In that case the key is swallowed and the focus goes to
// the date. Keys without a character pass, and Enter builds the installments.
bool frmContasReceber::TxtParcela_Tecla(int tecla, int codigo)
{
    if (codigo == 0 && tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
        return false;
    // 1. Any key while the first due date is no date.
    if (!dataDaCaixa(MskVenc)) {
        platform::aviso(this, QStringLiteral("Data de vencimento inválida!"), Icon::Critical);
        MskVenc->setFocus();
        return true;
    }
    // 2.
    if (codigo != 13)
        return false;
    TxtParcela_Enter();
    return true;
}

// Brings the installment grid into line with the typed count, asking before it replaces what is
// there. For more than one installment it reads the due date without testing it, so callers must
// have made sure that date is valid, as TxtParcela_Tecla and btnsalvar_Click do.
void frmContasReceber::TxtParcela_Enter()
{
    // 3.
    if (!core::SoDigitos(TxtParcela->text().trimmed())) {
        TxtParcela->setText(QStringLiteral("1"));
        platform::aviso(this, QStringLiteral("Favor digitar somente valores numéricos"), Icon::Critical);
        TxtParcela->setFocus();
        return;
    }
    // A count of 0 or 1, or one too large for an int, which toInt turns into 0, falls into the
    // branch that leaves the grid empty.
    const int quantidade = TxtParcela->text().trimmed().toInt();
    if (CmbDoc->currentText() == QLatin1String("Mensal")) {
        // 4. One installment: the grid holds none.
        TxtParcela->setText(QStringLiteral("1"));
        GRIDPARC();
    } else if (quantidade <= 1) {
        // 5.
        GRIDPARC();
    } else {
        // 6.
        if (!platform::perguntaSimNao(this, QStringLiteral("Deseja alterar as informações das parcelas ?"),
                                      ATENCAO_RECEBER)) {
            // On a refusal the box goes back to the number of installments the grid holds, but not
            // below 1, so the count and the grid agree again.
            TxtParcela->setText(QString::number(std::max(1, parcelasNaGrade())));
            TxtParcela->selectAll();
            return;
        }
        // 7.
        const LancamentoGuardado guardado = LeLancamentoGuardado(txtCod->text());
        // Set when the user prefers the stored installments to newly calculated ones. The choice
        // is offered only if the launch is stored with this same count: Yes recalculates them from
        // the total and the due date, No brings back the stored values.
        bool recarrega = false;
        if (guardado.existe && guardado.quantidade > 0 && guardado.quantidade == quantidade)
            recarrega = !platform::perguntaSimNao(
                this,
                QStringLiteral("Deseja editar as parcelas desse registro ?\nObs.: Se 'não' será carregado os dados "
                               "iniciais."),
                ATENCAO_RECEBER);
        // 8. and 9.
        const QVector<finance::ParcelaGerada> geradas =
            recarrega ? QVector<finance::ParcelaGerada>()
                      : finance::GeraParcelas(core::Decimal::le(MskValor->text()).value_or(core::Decimal()),
                                              quantidade, *dataDaCaixa(MskVenc), TxtDoc->text());
        // Changed after the installments are generated, because GeraParcelas works from the
        // document as it was typed.
        TxtDoc->setText(finance::DocumentoDaGeracao(TxtDoc->text()));
        GRIDPARC();
        QVector<QStringList> linhas;
        for (int i = 1; i <= quantidade; ++i) {
            QStringList celulas;
            // The maps are keyed by installment number, starting at 1, while geradas is indexed
            // from 0. A number that isn't stored gives an empty record here, which is why
            // contains() is asked before its id is used.
            const ParcelaDoLancamento guardada = guardado.ateABarra.value(i);
            if (recarrega) {
                const ParcelaGuardada p = guardado.inteiras.value(i);
                celulas = {p.rotulo, p.vencimento, p.valor, guardada.documento};
            } else {
                const finance::ParcelaGerada& p = geradas[i - 1];
                celulas = {finance::RotuloParcela(p.numero, p.quantidade),
                           p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), p.valor.formata(2), p.documento};
            }
            // The fifth cell ties the row to its stored installment. Going from two stored
            // installments to three, rows 1 and 2 keep their ids and row 3 gets an empty cell,
            // which the save reads as id 0.
            celulas << (guardado.ateABarra.contains(i) ? QString::number(guardada.id) : QString());
            // An entry already present is kept, since it holds the state from when the launch was
            // loaded.
            if (guardado.ateABarra.contains(i) && !m_carregadas.contains(guardada.id))
                m_carregadas.insert(guardada.id, guardada.linha);
            linhas.append(celulas);
        }
        GrdParc->adicionaLinhas(int(linhas.size()), 1, [&](int l, QStringList& celulas) { celulas = linhas[l]; });
    }
    // 10.
    core::FocaProximoCampo(TxtParcela);
}

void frmContasReceber::TxtParcela_LostFocus()
{
    // A count that isn't a number becomes 1, because other methods turn this text straight into an
    // integer.
    if (!core::SoDigitos(TxtParcela->text().trimmed()))
        TxtParcela->setText(QStringLiteral("1"));
}

// ---------------------------------------------------------------- loading a launch

void frmContasReceber::CARREGA_CONTA()
{
    // 1.
    GRIDPARC();
    CARREGA_CREDOR();
    CarregaContasRecebimento();
    CARREGA_TIPODOC();
    // The state of the previous launch is dropped before the read, so that no path below,
    // including the one for a code not found, can carry it over.
    m_carregadas.clear();
    m_comRecebidas = false;
    fechaEdicaoParcela();
    // 2.
    const LancamentoCarregado l = CarregaLancamento(txtCod->text().trimmed());
    if (l.situacao != LancamentoCarregado::Situacao::Carregado) {
        platform::aviso(this,
                        l.situacao == LancamentoCarregado::Situacao::Excluido
                            ? QStringLiteral("Essa conta foi excluida")
                            : QStringLiteral("Não há conta a receber com esse código, verifique"),
                        Icon::Information, ATENCAO_RECEBER);
        // A launch that was deleted or doesn't exist leaves the screen ready for a new one, with a
        // fresh code proposed in place of the typed one.
        btnnovo_Click();
        return;
    }
    m_lancamentoNovo = false;
    // 3.
    MontaGradeItens();
    if (!l.itens.isEmpty())
        griditens->adicionaLinhas(int(l.itens.size()), 1, [&](int i, QStringList& c) { c = l.itens[i]; });
    // The header fields are filled the same way for one installment and for several, hence one
    // shared function.
    const auto preenche = [&] {
        mskentrada->setText(l.entrada);
        MskVenc->setText(l.vencimento);
        TXTNF->setText(l.nf);
        txtDesc->setEditText(l.descricao);
        MskValor->setText(l.valor);
        TxtParcela->setText(l.parcelas);
        TxtObs->setText(l.obs);
        TxtDoc->setText(l.documento);
        CmbDoc->setEditText(l.tipoDocumento);
        TXTCODCCUSTO->setText(l.centroCusto);
        // The lookup runs before the customer is set on purpose. A cost centre can bring its own
        // customer, and the one stored in the launch has to win.
        TXTCODCCUSTO_LostFocus();
        CboCredor->setEditText(l.credor);
        chkFiscal->setChecked(l.fiscal);
    };
    if (l.varias) {
        // 4.
        if (l.preenchido) {
            preenche();
            bool avisou = false;
            for (int i = 0; i < l.grade.size(); ++i) {
                const ParcelaCarregada& p = l.grade[i];
                // Rows() - 1 is the trailing blank row, so each installment goes in just above it
                // and the grid keeps the order of the list. The new row is then at Rows() - 2,
                // which is what the colouring below uses.
                GrdParc->adicionaCelulas(p.celulas, GrdParc->Rows() - 1);
                m_carregadas.insert(p.id, p.linha);
                if (!p.recebida)
                    continue;
                // Shown at the first received installment and not again. A user whose save button
                // was already disabled doesn't get it at all.
                if (btnsalvar->isEnabled() && !avisou) {
                    platform::aviso(this,
                                    QStringLiteral("Existem parcelas que já foram pagas, na exclusão serão excluidas "
                                                   "somente as abertas! "),
                                    Icon::Information, ATENCAO_RECEBER);
                }
                avisou = true;
                // btnexcluir_Click reads this to choose the deletion made for launches with
                // received installments.
                m_comRecebidas = true;
                // With something already received, neither the count nor the launch can be changed
                // from here. btnnovo_Click and a double click in the open grid lift the lock
                // again.
                TxtParcela->setEnabled(false);
                btnsalvar->setEnabled(false);
                core::PintaLinhaGrid2(GrdParc->Rows() - 2, GrdParc, 4, -1, 255);
            }
            btnsalvar->setVisible(!l.escondeBotoes);
            btnexcluir->setVisible(!l.escondeBotoes);
        }
    } else {
        // 5.
        preenche();
        // A single installment is not listed in the grid, but its stored state is kept all the
        // same, because saving an edit needs it.
        m_carregadas.insert(l.unica.id, l.unica.linha);
    }
    // 6.
    MskVenc->setFocus();
    FraEdtParc->setVisible(false);
}

// ---------------------------------------------------------------- the installment editor

void frmContasReceber::fechaEdicaoParcela()
{
    FraEdtParc->setVisible(false);
    // The grid may have been rebuilt with fewer rows since the editor was opened, so the
    // remembered row is checked before it is painted. Afterwards -1 stands for no row in edit.
    if (m_linhaParcela >= 1 && m_linhaParcela < GrdParc->Rows())
        core::PintaLinhaGridFundo(m_linhaParcela, GrdParc, std::min(4, GrdParc->Cols() - 1), 0xFFFFFF, 0);
    m_linhaParcela = -1;
}

// Opens the editor on the clicked installment. It refuses when the typed count no longer matches
// the grid, since the rows would then belong to another division of the total.
void frmContasReceber::GrdParc_DblClick()
{
    // 1.
    const int linha = GrdParc->Row();
    // Clears the highlight of an earlier edit from all the data rows. Installments whose date ends
    // in "#PG#", the mark of a received one, get their own text colour back.
    for (int l = 1; l <= GrdParc->Rows() - 2; ++l)
        core::PintaLinhaGridFundo(l, GrdParc, std::min(3, GrdParc->Cols() - 1), 0xFFFFFF,
                                  GrdParc->TextMatrix(l, 1).endsWith(QLatin1String("#PG#")) ? 255 : 0);
    m_linhaParcela = linha;
    // 2.
    if (!GrdParc->LinhaDeDados(linha) || GrdParc->TextMatrix(linha, 2).isEmpty())
        return;
    // 3.
    if (parcelasNaGrade() != TxtParcela->text().trimmed().toInt()) {
        platform::aviso(this, QStringLiteral("Operação não permitida, verifique as parcelas."), Icon::Critical,
                        ATENCAO_RECEBER);
        TxtParcela->setFocus();
        return;
    }
    // 4.
    core::PintaLinhaGridFundo(linha, GrdParc, std::min(4, GrdParc->Cols() - 1), 65280, 0);
    // The label gives the number before the slash: from "1/3" the first two characters are "1/",
    // which becomes "1", and from "12/15" they are "12".
    LblParcela->setText(GrdParc->TextMatrix(linha, 0).left(2).remove(u'/'));
    MskValParc->setText(GrdParc->TextMatrix(linha, 2));
    core::ReiniciaMascaraData(MskDtParc);
    // Ten characters are the length of a dd/MM/yyyy date, so the "#PG#" mark that may follow it
    // stays out of the date box.
    MskDtParc->setText(GrdParc->TextMatrix(linha, 1).left(10));
    TxtNdocparc->setText(GrdParc->TextMatrix(linha, 3));
    FraEdtParc->setVisible(true);
    MskValParc->setFocus();
}

// Saves the installment in the editor. A stored one is written first and then shown in the grid;
// one without an id is changed in the grid alone and written when the launch is saved.
void frmContasReceber::btnsalvaparc_Click()
{
    // 1.
    if (parcelasNaGrade() == 0)
        return;
    const int linha = m_linhaParcela;
    // From here on every way out closes the editor, refusals and failed writes included. Closing
    // resets m_linhaParcela, so the row number was copied first.
    const auto fecha = qScopeGuard([this] { fechaEdicaoParcela(); });
    // 2.
    if (!platform::perguntaSimNao(this,
                                  QStringLiteral("Deseja salvar as alterações na parcela nº ")
                                      + LblParcela->text().trimmed() + QStringLiteral(" ?"),
                                  ATENCAO_RECEBER))
        return;
    // 3.
    if (parcelasNaGrade() != TxtParcela->text().trimmed().toInt()) {
        platform::aviso(this, QStringLiteral("Operação não permitida, verifique as parcelas."), Icon::Critical,
                        ATENCAO_RECEBER);
        TxtParcela->setFocus();
        return;
    }
    if (!GrdParc->LinhaDeDados(linha))
        return;
    // A received installment is not changed.
    if (GrdParc->TextMatrix(linha, 1).endsWith(QLatin1String("#PG#"))) {
        platform::aviso(this, QStringLiteral("Parcela já recebida, não pode ser alterada."), Icon::Critical,
                        ATENCAO_RECEBER);
        return;
    }
    const std::optional<core::Decimal> valor = core::Decimal::le(MskValParc->text().trimmed());
    const std::optional<QDate> vencimento = dataDaCaixa(MskDtParc);
    if (!valor || !vencimento) {
        platform::aviso(this,
                        !valor ? QStringLiteral("Favor digitar o valor da parcela.")
                               : QStringLiteral("Favor digitar a data de vencimento"),
                        Icon::Critical, ATENCAO_RECEBER);
        return;
    }
    const QString documento = TxtNdocparc->text();
    // 4. The stored installment first: the grid follows what was written.
    const QString celulaId = GrdParc->TextMatrix(linha, 4).trimmed();
    if (!celulaId.isEmpty()) {
        const qint64 id = celulaId.toLongLong();
        // The write gets the state known so far and returns the new one, which replaces it in the
        // map. A second edit of the same installment therefore starts from what was just stored.
        const bool gravou = core::ExecutaGravacao(this, [&] {
            m_carregadas.insert(id, GravaParcelaEditada(m_carregadas.value(id), id, *valor, *vencimento, documento));
        });
        // On a failed write the grid keeps the old values, which are still the stored ones.
        if (!gravou)
            return;
    }
    GrdParc->setTextMatrix(linha, 3, documento);
    GrdParc->setTextMatrix(linha, 2, valor->formata(2));
    GrdParc->setTextMatrix(linha, 1, vencimento->toString(QStringLiteral("dd/MM/yyyy")));
}

// ---------------------------------------------------------------- items

bool frmContasReceber::teclaDeValorItem(QLineEdit* caixa, int codigo)
{
    if (codigo == 0 || codigo == 8 || codigo == 13 || (codigo >= '0' && codigo <= '9'))
        return false;
    // A point or a comma both enter a decimal comma, and a second one is ignored unless it
    // replaces a selection that holds the first. Typing 12.5 gives "12,5". The key is reported as
    // used up in either case, since the character was inserted by hand.
    if (codigo == '.' || codigo == ',') {
        if (!caixa->text().contains(u',') || caixa->selectedText().contains(u','))
            caixa->insert(QStringLiteral(","));
        return true;
    }
    return true;
}

// Adds up the total column and puts the result in the launch's value, replacing what was typed
// there. An empty total is written as 0 in the grid, and one that can't be read counts as zero.
void frmContasReceber::TotalizaItens()
{
    core::Decimal soma;
    for (int l = 1; l <= griditens->Rows() - 2; ++l) {
        if (griditens->TextMatrix(l, 4).trimmed().isEmpty())
            griditens->setTextMatrix(l, 4, QStringLiteral("0"));
        soma += core::LeNumeroTelaOuSql(griditens->TextMatrix(l, 4)).value_or(core::Decimal());
    }
    MskValor->setText(soma.formata(2));
}

// Adds the typed item to the grid and recalculates the launch's value at the end. Nothing is
// stored yet: the row goes to the database with btnsalvar_Click.
void frmContasReceber::cmdadditem_Click()
{
    const QString descricao = txtdescitem->text().trimmed();
    const QString qtd = txtqtditem->text().trimmed();
    const QString total = txttotalitem->text().trimmed();
    // 1.
    // The total is on the launch tab.
    const auto focaValor = [this] {
        SSTab1->setCurrentIndex(3);
        MskValor->setFocus();
    };
    // An untouched line means the user is done with items. Leaving the quantity empty fills in 1
    // by itself, so a quantity of 1 without a total counts as untouched too.
    if ((descricao.isEmpty() && qtd.isEmpty()) || (qtd == QLatin1String("1") && total.isEmpty())) {
        focaValor();
        return;
    }
    // 2.
    const std::optional<core::Decimal> quantidade = core::Decimal::le(qtd);
    // Both numbers have to be readable and the quantity can't be zero, because the unit price is
    // the total divided by the quantity: 10 for 4 units gives 2.5.
    const std::optional<core::Decimal> valor = core::Decimal::le(total);
    QString recusa;
    if (descricao.isEmpty())
        recusa = QStringLiteral("Verifique a descrição digitada");
    else if (!quantidade || quantidade->ehZero())
        recusa = QStringLiteral("Verifique a quantidade digitada");
    else if (!valor)
        recusa = QStringLiteral("Verifique o total digitado");
    if (!recusa.isEmpty()) {
        platform::aviso(this, recusa, Icon::Critical, ATENCAO_RECEBER);
        return;
    }
    // 3.
    if (txtCod->text().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("Falta escolher uma conta"), Icon::None);
        return;
    }
    // 4.
    int maior = 0;
    // Finds the highest item number on screen, so that items added but not yet saved are taken
    // into account. With items 1 and 3 in the grid, ProximoItem receives 3.
    for (int l = 1; l <= griditens->Rows() - 2; ++l)
        maior = std::max(maior, int(core::InteiroDigitado(griditens->TextMatrix(l, 0)).value_or(0)));
    const int item = ProximoItem(txtCod->text(), maior);
    // 5.
    griditens->adicionaCelulas({QString::number(item), descricao, (*valor / *quantidade).formata(3, false),
                                quantidade->formata(3, false), valor->formata(3, false), QString()},
                               griditens->Rows() - 1);
    txtdescitem->clear();
    txtqtditem->clear();
    txttotalitem->clear();
    // 6.
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja adicionar outro item ?"), ATENCAO_RECEBER))
        teclaF8();
    else
        focaValor();
    // 7.
    TotalizaItens();
}

void frmContasReceber::griditens_DblClick()
{
    const int linha = griditens->Row();
    if (!griditens->LinhaDeDados(linha))
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja excluir o item selecionado ?"), ATENCAO_RECEBER,
                                  Button::Yes))
        return;
    const QString item = griditens->TextMatrix(linha, 0);
    const QString descricao = griditens->TextMatrix(linha, 1);
    // The stored item goes first and the row follows if that worked. This takes effect at once and
    // does not wait for the launch to be saved.
    if (!core::ExecutaGravacao(this, [&] { ExcluiItem(txtCod->text(), item, descricao); }))
        return;
    griditens->RemoveItem(linha);
}

// Full reset after a launch is saved or deleted, cost centre included. The document type and
// customer lists are emptied here and filled again by btnnovo_Click, which has to come last.
void frmContasReceber::LIMPA_LANCA()
{
    txtCod->clear();
    core::ReiniciaMascaraData(MskVenc);
    for (QLineEdit* c : {TxtDoc, TxtParcela, TxtObs, TXTCODCCUSTO})
        c->clear();
    txtDesc->setEditText(QString());
    txtdescccusto->clear();
    CmbDoc->setEditText(QStringLiteral("Outros"));
    CmbDoc->clear();
    CboCredor->clear();
    MskValor->setText(QStringLiteral("0"));
    MskDesconto->setText(QStringLiteral("0.00"));
    btnnovo_Click();
}

} // namespace finance::receivables

// ---------------------------------------------------------------- receiving, reversal, deletion

namespace finance::receivables {
namespace {

// A text that gives no number counts as zero. That suits the running subtotal, while RecebeConta
// reads the same boxes itself in order to refuse such a text.
core::Decimal valorDaCaixaReceber(const QLineEdit* caixa)
{
    return core::Decimal::le(caixa->text().trimmed()).value_or(core::Decimal());
}

} // namespace

void frmContasReceber::CarregaRecebimento()
{
    // 1. and 2.
    const ParcelaParaReceber p = LeParcelaParaReceber(TXTCODIGO->text().trimmed());
    // When no installment is found the fields stay as they are and the focus simply moves on.
    if (p.achada) {
        core::ReiniciaMascaraData(MskPago);
        MskPago->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
        TxtDocPag->setText(p.documento);
        TxtDescriPago->setText(p.descricao);
        MskValorPago->setText(p.valor);
        lblsubtotal->setText(p.valor);
        TxtObsPag->setPlainText(p.obs);
        // Refilling the accounts also drops the one chosen for an earlier payment, so the user has
        // to pick one for this installment.
        CarregaContasRecebimento();
        SSTab1->setCurrentIndex(4);
    }
    // 3.
    core::FocaProximoCampo(TXTCODIGO);
}

// Subtotal as value less discount plus interest: 100.00 - 10.00 + 5.50 = 95.50. It runs when one
// of the three boxes loses the focus.
void frmContasReceber::calculaLiquido()
{
    lblsubtotal->setText(
        (valorDaCaixaReceber(MskValorPago) - valorDaCaixaReceber(MskDesconto) + valorDaCaixaReceber(MskJuros))
            .formata(2));
}

// Receives the installment on the receiving tab. The checks run in the order account, code,
// amounts, date, and the first failure puts the focus on its field. Nothing is written until all
// of them pass.
void frmContasReceber::RecebeConta()
{
    // 1.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente receber esse documento?"), QString(),
                                  Button::Yes))
        return;
    // 2. The account is the number in the item's first five characters.
    const QString conta = cmbTipo->currentText();
    const std::optional<qlonglong> codigoConta = core::InteiroDigitado(conta.left(5));
    // The marker "Selecione" and texts without a leading number are turned away here.
    if (conta.isEmpty() || conta == QLatin1String("Selecione") || !codigoConta) {
        platform::aviso(this, QStringLiteral("Favor selecionar a conta usada para receber esse documento! "),
                        Icon::Critical);
        cmbTipo->setFocus();
        return;
    }
    // 3.
    const std::optional<qlonglong> codigo = core::InteiroDigitado(TXTCODIGO->text());
    if (!codigo) {
        platform::aviso(this, QStringLiteral("Favor digitar o código da conta"), Icon::Critical);
        TXTCODIGO->setFocus();
        return;
    }
    // 4.
    const std::optional<core::Decimal> valor = core::Decimal::le(MskValorPago->text().trimmed());
    const std::optional<core::Decimal> desconto = core::Decimal::le(MskDesconto->text().trimmed());
    const std::optional<core::Decimal> juros = core::Decimal::le(MskJuros->text().trimmed());
    // A net amount of exactly zero is refused, such as 50.00 with a discount of 50.00. The value
    // box takes part in this check alone: what goes into r is the discount and the interest.
    if (!valor || !desconto || !juros || (*valor - *desconto + *juros).ehZero()) {
        platform::aviso(this, QStringLiteral("Favor digitar o valor recebido"), Icon::Critical);
        MskValorPago->setFocus();
        return;
    }
    // 5.
    const std::optional<QDate> pago = core::LeData(MskPago->Text());
    if (!pago) {
        platform::aviso(this, QStringLiteral("Favor digitar a data do vencimento da conta"), Icon::Critical);
        MskPago->setFocus();
        return;
    }
    // 6.
    // The box keeps a line break as "\n": every break counts as the CR LF pair.
    QString obs = TxtObsPag->toPlainText();
    // A line break is stored as three spaces, which GrdPagar_DblClick turns back into breaks. The
    // pair is replaced before the single characters, or it would become six spaces.
    obs.replace(QStringLiteral("\r\n"), QStringLiteral("   "));
    obs.replace(u'\n', QStringLiteral("   "));
    obs.replace(u'\r', QStringLiteral("   "));
    TxtObsPag->setPlainText(obs);
    Recebimento r;
    r.id = *codigo;
    r.conta = int(*codigoConta);
    r.documento = TxtDocPag->text();
    r.obs = TxtObsPag->toPlainText();
    r.pago = *pago;
    r.desconto = desconto->arredonda(2);
    r.juros = juros->arredonda(2);
    r.historico = HistoricoDoRecebimento(core::sessao().COD_OPERADOR,
                                         core::LeData(LBLDATA->text()).value_or(platform::hoje()), lblhora->text());
    // 7. to 9.
    ResultadoRecebimento resultado = ResultadoRecebimento::Recebida;
    // The lambda leaves its outcome in resultado, so a write that ran without error can still
    // report that the installment doesn't exist or was already received.
    if (!core::ExecutaGravacao(this, [&] { resultado = RecebeParcela(r); }))
        return;
    if (resultado == ResultadoRecebimento::Inexistente) {
        platform::aviso(this, QStringLiteral("Documento inexistente, por favor verifique os valores dos campo "),
                        Icon::Information);
        return;
    }
    if (resultado == ResultadoRecebimento::JaRecebida) {
        platform::aviso(this, QStringLiteral("Essa parcela já foi recebida ou excluída."), Icon::Warning,
                        ATENCAO_RECEBER);
        return;
    }
    // 10.
    RecarregaMes();
    SSTab1->setCurrentIndex(0);
    // The fields are cleared after the reload, so that the paid installment can't be sent a second
    // time by pressing the button again.
    LIMPA_CONTAS();
}

void frmContasReceber::btnextor_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente Estornar essa Conta?"), QString(),
                                  Button::Yes))
        return;
    LIMPA_CONTAS();
    Command1_Click();
    SSTab1->setCurrentIndex(1);
}

// Offers the receipt of an installment. Declining ends just this step, and GrdPagas_DblClick goes
// on to ask about the reversal.
void frmContasReceber::EMITE_RECIBO(const QString& codigo)
{
    // 1.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja emitir o recibo?"), QString(), Button::Yes))
        return;
    // 2. and 3.
    reports::Relatorio recibo = RelatorioRecibo();
    recibo.defineRegistros(DadosDoRecibo(codigo, EmpresaDoTexto(CMBEMPRESAS3->currentText())));
    recibo.visualiza(this);
}

// Offers up to three actions on a received installment: editing the observation when the
// description column was clicked, the receipt, and the reversal. Declining the edit goes on to the
// receipt.
void frmContasReceber::GrdPagas_DblClick(int coluna)
{
    // 1.
    const int linha = GrdPagas->Row();
    if (GrdPagas->Rows() <= 2 || !GrdPagas->LinhaDeDados(linha))
        return;
    // 2.
    if (QString::number(coluna) == core::ColunaPorTitulo(GrdPagas, QStringLiteral("Descrição"))
        && platform::perguntaSimNao(this, QStringLiteral("Deseja editar a observação ?"), ATENCAO_RECEBER)) {
        editaObservacao(linha, coluna);
        return;
    }
    // 3.
    const QString codigo = core::CelulaPorTitulo(GrdPagas, linha, QStringLiteral("Cód.")).trimmed();
    if (codigo.isEmpty())
        return;
    EMITE_RECIBO(codigo);
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja extornar conta recebida?"), QString(), Button::Yes))
        return;
    const std::optional<qlonglong> id = core::InteiroDigitado(codigo);
    // A code that is no number ends here without a write, because the test on id comes before the
    // call that uses it.
    if (!id || !core::ExecutaGravacao(this, [&] { EstornaParcela(*id); }))
        return;
    MontaGradeReceber();
    MontaGradeRecebidas();
    RecarregaMes();
}

void frmContasReceber::editaObservacao(int linha, int coluna)
{
    // 1.
    const std::optional<QString> resposta = platform::interaction().input(
        this, {QStringLiteral("Nova OBS"), QStringLiteral("Observação: "), GrdPagas->TextMatrix(linha, coluna)});
    // Dismissing the input changes nothing, whereas confirming an empty text is an answer and goes
    // on to be stored.
    if (!resposta)
        return;
    const QString obs = core::LimpaCaracteresMantemParenteses(*resposta);
    // 2. The row's code is its last (caption-less) cell.
    const std::optional<qlonglong> id = core::InteiroDigitado(core::CelulaPorTitulo(GrdPagas, linha, QString()));
    // Stays false when the row has no readable code or no launch was updated, and both cases end
    // in the same message. The grid cell is changed only after a successful update.
    bool achou = false;
    if (!core::ExecutaGravacao(this, [&] { achou = id && EditaObservacaoDoLancamento(*id, obs); }))
        return;
    if (!achou) {
        platform::aviso(this, QStringLiteral("Falha na edição da observação."), Icon::Critical, ATENCAO_RECEBER);
        return;
    }
    // 4.
    GrdPagas->setTextMatrix(linha, coluna, obs);
}

// Deletes the launch on screen in one of two ways, depending on whether CARREGA_CONTA found
// received installments in it. A failed write leaves the screen as it was.
void frmContasReceber::btnexcluir_Click()
{
    // 1.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir essa conta e suas parcelas ?"),
                                  ATENCAO_RECEBER))
        return;
    if (!m_comRecebidas) {
        // 2.
        ResultadoExclusao resultado = ResultadoExclusao::Excluido;
        if (!core::ExecutaGravacao(this, [&] { resultado = ExcluiLancamento(txtCod->text().trimmed()); }))
            return;
        if (resultado == ResultadoExclusao::NaoEncontrado) {
            platform::aviso(this, QStringLiteral("Nenhuma informação encontrada"), Icon::Critical, ATENCAO_RECEBER);
            return;
        }
    } else {
        // 3.
        QList<qint64> ids;
        // The ids come from the last column of the installment grid, for the received rows as well
        // as the open ones. An empty cell would enter the list as 0.
        for (int l = 1; l <= GrdParc->Rows() - 2; ++l)
            ids << GrdParc->TextMatrix(l, GrdParc->Cols() - 1).trimmed().toLongLong();
        if (!core::ExecutaGravacao(this, [&] { ExcluiLancamentoComRecebidas(ids); }))
            return;
    }
    // 4.
    LIMPA_LANCA();
    RecarregaMes();
    SSTab1->setCurrentIndex(1);
}

void frmContasReceber::cmdAltDocumento_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente alterar o tipo de documento dessa conta?"),
                                  ATENCAO_RECEBER))
        return;
    const QString codigo = txtCod->text().trimmed();
    const QString tipo = CmbDoc->currentText();
    // Stores the document type alone. Other changes on the launch tab are not saved by this
    // button, and neither the fields nor the grids are reloaded.
    core::ExecutaGravacao(this, [&] { AlteraTipoDocumento(codigo, tipo); });
}

// Shows the customer behind a clicked row, with the telephone for the open grid. The row is
// expected in the grid's own numbering, header included, and a customer that isn't found gives no
// message.
void frmContasReceber::dicaDoCliente(core::Grade* grade, int linha, bool comFone)
{
    if (!grade->LinhaDeDados(linha))
        return;
    const ClienteDaParcela c = LeClienteDaParcela(core::CelulaPorTitulo(grade, linha, QString()));
    if (!c.achado)
        return;
    QString texto = QStringLiteral("RAZÃO SOCIAL ") + c.razao;
    if (comFone)
        texto += QStringLiteral("       FONE") + c.telefone;
    platform::aviso(this, texto, Icon::Critical, c.razao);
}

} // namespace finance::receivables

// ---------------------------------------------------------------- the launch's save

namespace finance::receivables {

// Common way out for a failed check. The launch tab is brought forward before the focus is set, as
// a field on a hidden page takes the focus only once that page is shown. It returns false in all
// cases.
bool frmContasReceber::recusaNoLancamento(const QString& mensagem, QWidget* foco)
{
    platform::aviso(this, mensagem, Icon::Critical, ATENCAO_RECEBER);
    SSTab1->setCurrentIndex(3);
    if (foco)
        foco->setFocus();
    return false;
}

// Checks the launch, gathers it into one value and writes it, as an insert or as an edit. Nothing
// is written before the final question. The checks follow a fixed order, because the later ones
// rely on what the earlier ones made sure of.
void frmContasReceber::btnsalvar_Click()
{
    // Enter in the observation box and the items tab's button arrive here without going through
    // btnsalvar, so its state is tested again. isHidden() is used because isVisible() would also
    // be false whenever another tab is in front.
    if (btnsalvar->isHidden() || !btnsalvar->isEnabled())
        return;
    // 1.
    const QString empresa = EmpresaDoTexto(CMBEMPRESAS3->currentText());
    if (empresa.isEmpty()) {
        recusaNoLancamento(QStringLiteral("Selecione a empresa."), CMBEMPRESAS3);
        return;
    }
    // 2.
    const std::optional<qlonglong> codigo = core::InteiroDigitado(txtCod->text());
    if (!codigo) {
        txtCod->clear();
        recusaNoLancamento(QStringLiteral("Código invalido, verifique"), txtCod);
        return;
    }
    // 3.
    const LinhaDoCodigo guardada = LeLinhaDoCodigo(txtCod->text());
    // A code without a stored row has no valid date and skips the question. Answering No does not
    // stop the save: the stored date is put back and the checks continue with it.
    if (guardada.entrada.isValid() && core::LeData(mskentrada->Text()) != std::optional<QDate>(guardada.entrada)
        && !platform::perguntaSimNao(this, QStringLiteral("Data de entrada foi modificada, confirma essa alteração ?"),
                                     ATENCAO_RECEBER)) {
        core::ReiniciaMascaraData(mskentrada);
        mskentrada->setText(guardada.entrada.toString(QStringLiteral("dd/MM/yyyy")));
    }
    // 4.
    const std::optional<QDate> vencimento = core::LeData(MskVenc->Text());
    if (!vencimento) {
        recusaNoLancamento(QStringLiteral("Favor digitar a data de vencimento"), MskVenc);
        return;
    }
    const std::optional<QDate> entrada = core::LeData(mskentrada->Text());
    if (!entrada) {
        recusaNoLancamento(QStringLiteral("Favor digitar a data de entrada"), mskentrada);
        return;
    }
    // 5.
    if (TxtDoc->text().isEmpty())
        TxtDoc->setText(QStringLiteral("0"));
    // 6.
    if (txtDesc->currentText().trimmed().isEmpty()) {
        recusaNoLancamento(QStringLiteral("Favor selecionar a descrição da conta."), txtDesc);
        return;
    }
    // 7. The customer must be a stored one.
    const QString credor = CboCredor->currentText();
    // The code is the part before the first hyphen, so "00012 - LOJA A" gives 12. It must also
    // exist among the customers, so a typed name without a code is refused.
    const std::optional<qlonglong> cliente = core::InteiroDigitado(credor.section(u'-', 0, 0).trimmed());
    if (credor.trimmed().isEmpty() || !cliente || !ClienteExiste(*cliente)) {
        recusaNoLancamento(QStringLiteral("Favor selecionar o cliente."), CboCredor);
        return;
    }
    // 8.
    const std::optional<core::Decimal> total = core::Decimal::le(MskValor->text().trimmed());
    if (!total || *total <= core::Decimal()) {
        MskValor->setText(QStringLiteral("0"));
        recusaNoLancamento(QStringLiteral("Favor digitar o valor da conta."), MskValor);
        return;
    }
    // 9.
    if (!core::SoDigitos(TxtParcela->text().trimmed()))
        TxtParcela->setText(QStringLiteral("1"));
    // Rebuilds the installments when the count was changed without confirming it with Enter. A
    // single installment has no grid rows, so 0 differs from 1 and the call is made as well, with
    // the grid staying empty. The due date it needs was checked above.
    if (parcelasNaGrade() != TxtParcela->text().trimmed().toInt() || GrdParc->TextMatrix(1, 2).isEmpty())
        TxtParcela_Enter();
    // Read again at this point, because TxtParcela_Enter may have changed the count, back to the
    // grid's number after a refusal or to 1 for "Mensal".
    const int quantidade = std::max(1, TxtParcela->text().trimmed().toInt());
    // 10.
    const core::Decimal totalDuasCasas = total->arredonda(2);
    if (quantidade > 1) {
        core::Decimal soma;
        // Every installment is rounded to two places before it is added, as it is when stored. For
        // a total of 100.00, three installments of 33.33 add up to 99.99, and the save stops with
        // a difference of 0.01.
        for (int l = 1; l <= GrdParc->Rows() - 2; ++l)
            soma += core::Decimal::le(GrdParc->TextMatrix(l, 2)).value_or(core::Decimal()).arredonda(2);
        if (soma != totalDuasCasas) {
            platform::aviso(this,
                            QStringLiteral("A soma dos valores das parcelas possui a diferença de ")
                                + (totalDuasCasas - soma).formata(2),
                            Icon::Critical);
            return;
        }
    }
    // 11.
    QString obs = TxtObs->text();
    obs.replace(QStringLiteral("\r\n"), QStringLiteral("   "));
    TxtObs->setText(obs);
    const QDateTime agora = platform::agora();
    const QString operador = core::sessao().COD_OPERADOR;
    LancamentoParaGravar l;
    l.empresa = empresa;
    l.fiscal = chkFiscal->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    l.centroCusto = TXTCODCCUSTO->text();
    l.descricao = txtDesc->currentText();
    l.nf = TXTNF->text();
    l.tipoDocumento = CmbDoc->currentText();
    l.obs = obs;
    l.entrada = *entrada;
    l.hoje = agora.date();
    l.total = totalDuasCasas;
    l.cliente = *cliente;
    // The document is padded to five characters and the operator to three, so document 42 comes
    // out as three spaces and 42. Longer values are not cut.
    l.log = QStringLiteral("CAD. PARC. ") + TxtDoc->text().rightJustified(5, u' ') + u' '
        + operador.rightJustified(3, u' ') + u' ' + agora.date().toString(QStringLiteral("dd/MM/yy")) + u' '
        + agora.time().toString(QStringLiteral("hh:mm:ss"));
    if (quantidade > 1) {
        l.quantidade = quantidade;
        for (int r = 1; r <= GrdParc->Rows() - 2; ++r) {
            ParcelaParaGravar p;
            // The installment's number is read from its label, so "2/3" gives 2. The "#PG#" mark
            // is taken off the date next, since the date couldn't be relied on to read with it.
            p.numero = GrdParc->TextMatrix(r, 0).left(2).remove(u'/').trimmed().toInt();
            QString venc = GrdParc->TextMatrix(r, 1);
            venc.remove(QStringLiteral("#PG#"));
            p.vencimento = core::LeData(venc).value_or(QDate());
            p.valor = core::Decimal::le(GrdParc->TextMatrix(r, 2)).value_or(core::Decimal()).arredonda(2);
            p.documento = GrdParc->TextMatrix(r, 3);
            // An empty cell reads as 0, which marks an installment without a stored row.
            p.id = GrdParc->TextMatrix(r, 4).trimmed().toLongLong();
            if (!p.vencimento.isValid()) {
                recusaNoLancamento(QStringLiteral("Favor digitar a data de vencimento"), TxtParcela);
                return;
            }
            l.parcelas.append(p);
        }
    } else {
        l.quantidade = 1;
        // The single installment is built from the launch fields and not from the grid, which
        // holds no rows in this case. Its id is the launch's own code.
        ParcelaParaGravar p;
        p.numero = 1;
        p.vencimento = *vencimento;
        p.valor = totalDuasCasas;
        p.documento = TxtDoc->text();
        p.id = *codigo;
        l.parcelas.append(p);
    }
    for (int r = 1; r <= griditens->Rows() - 2; ++r) {
        // Rows with something in the last column are left out of the save. cmdadditem leaves that
        // cell empty, so the items it adds go in.
        if (!griditens->TextMatrix(r, 5).trimmed().isEmpty())
            continue;
        ItemParaGravar i;
        const QString descricao = griditens->TextMatrix(r, 1);
        i.item = griditens->TextMatrix(r, 0);
        // Code and description are split at the first separator. "15 - CABO - 2M" gives the code
        // "15" and the description "CABO - 2M", so a hyphen inside the name survives. A text
        // without a separator is used whole for both.
        const qsizetype traco = descricao.indexOf(QStringLiteral(" - "));
        i.codigo = traco < 0 ? descricao : descricao.left(traco);
        const qsizetype hifen = descricao.indexOf(QStringLiteral("- "));
        i.descricao = hifen < 0 ? descricao : descricao.mid(hifen + 2).trimmed();
        i.unitario = griditens->TextMatrix(r, 2);
        i.quantidade = griditens->TextMatrix(r, 3);
        i.total = griditens->TextMatrix(r, 4);
        i.baixa = core::LeNumeroTelaOuSql(i.quantidade).value_or(core::Decimal());
        l.itens.append(i);
    }
    // Every typed text against its column before anything is asked or written.
    if (!core::ExecutaGravacao(this, [&] { VerificaTextosDoLancamento(l); }))
        return;
    // 12. A launch "Novo" started only inserts; a loaded one is an edit while its row is open.
    const bool edicao = !m_lancamentoNovo && guardada.aberta;
    // The question is worded for what is about to happen, an edit or an insert. Declining leaves
    // the fields filled in and nothing stored.
    if (!platform::perguntaSimNao(this,
                                  edicao ? QStringLiteral("Deseja alterar esse registro?")
                                         : QStringLiteral("Deseja salvar esse registro?"),
                                  QString(), Button::Yes))
        return;
    const QString sufixo = QStringLiteral(" | ALT.") + operador + u' '
        + core::LeData(LBLDATA->text()).value_or(agora.date()).toString(QStringLiteral("dd/MM/yy")) + u' '
        + lblhora->text();
    // The edit receives the state in m_carregadas from when the launch was loaded, along with the
    // text that notes who changed it. The insert returns the code given to the launch, which
    // replaces the proposed one.
    const bool gravou = core::ExecutaGravacao(this, [&] {
        if (edicao)
            GravaLancamentoEditado(l, *codigo, m_carregadas, sufixo);
        else
            txtCod->setText(QString::number(GravaLancamentoNovo(l)));
    });
    // After a failed write the screen is left untouched, so the user can correct it and save
    // again.
    if (!gravou)
        return;
    // After the save.
    FraEdtParc->setVisible(false);
    Command1_Click();
    // Has to come after Command1_Click, which clears the launch and puts the current month in the
    // box. The month shown is that of the first installment, taken from l because the fields are
    // already empty.
    MskMes->setText(l.parcelas.first().vencimento.toString(QStringLiteral("MM/yy")));
    RecarregaMes();
    LIMPA_LANCA();
    GRIDPARC();
    SSTab1->setCurrentIndex(1);
}

// ---------------------------------------------------------------- duplicatas

namespace {

const QString CANCELADO_DUPLICATAS = QStringLiteral("Processo de impressão de duplicatas cancelado");

bool soCaracteres(const QString& texto, const QString& aceitos)
{
    // An empty text has no wrong character but is no answer either, so it is refused before the
    // loop.
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (!aceitos.contains(c))
            return false;
    return true;
}

} // namespace

// The question after a wrong answer: Yes asks again; No says the series was
// cancelled.
bool frmContasReceber::verificaDuplicata(const QString& pergunta)
{
    if (platform::perguntaSimNao(this, pergunta, QString(), Button::Yes))
        return true;
    platform::aviso(this, CANCELADO_DUPLICATAS, Icon::Critical, ATENCAO_RECEBER);
    return false;
}

// Asks until the text is made up of the accepted characters or the user gives up. Dismissing the
// box counts as a wrong answer and leads to the same question. An empty result means the series
// was cancelled, and the callers stop there.
std::optional<QString> frmContasReceber::pedeOsDuplicata(const QString& aceitos)
{
    for (;;) {
        const std::optional<QString> os = platform::interaction().input(
            this, {QStringLiteral("OS/NFE"),
                   QStringLiteral("Digite o numero da OS ou NFE aos quais estas duplicatas pertencem:"), QString()});
        if (os && soCaracteres(*os, aceitos))
            return *os;
        if (!verificaDuplicata(QStringLiteral("Valor invalido, deseja verificar ?")))
            return std::nullopt;
    }
}

// The printer of the pages: the one chosen, else the platform's default.
QString frmContasReceber::impressoraDasDuplicatas()
{
    return core::EscolheImpressora(this) ? core::impressoraAtual() : core::catalogoImpressoras().padrao();
}

// Asks about each page and prints it on the one printer chosen at the start. Declining skips that
// page alone, and a failed page is reported without stopping the rest. For OS 1234 the second page
// is named 1234/2.
void frmContasReceber::imprimeDuplicatas(const QString& os, const QList<PaginaDuplicata>& paginas, bool tabulacao)
{
    const QString impressora = impressoraDasDuplicatas();
    for (int i = 0; i < paginas.size(); ++i) {
        if (!platform::perguntaSimNao(this,
                                      QStringLiteral("Deseja imprimir a duplicata '") + os + QLatin1Char('/')
                                          + QString::number(i + 1) + QStringLiteral("' ?"),
                                      QString(), Button::No))
            continue;
        const QList<TextoDuplicata> textos =
            tabulacao ? LayoutTabulacaoDuplicata(paginas[i]) : LayoutFixoDuplicata(paginas[i]);
        QString erro;
        if (!ImprimeDuplicata(impressora, textos, erro))
            platform::aviso(this, QStringLiteral("Não foi possível imprimir a duplicata na impressora ") + impressora
                                      + QStringLiteral(": ") + erro + QLatin1Char('.'),
                            Icon::Critical, ATENCAO_RECEBER);
    }
}

// Prints duplicatas typed in by hand, without a stored launch. It asks for the customer, the OS or
// invoice number, the count, and a date and value for each page. Every wrong answer offers another
// try, and declining one ends the whole series with nothing printed.
void frmContasReceber::Command4_Click()
{
    // 1.
    QString cliente;
    for (;;) {
        cliente = core::PesquisaCliente(true).trimmed();
        const std::optional<qlonglong> codigo = core::InteiroDigitado(cliente);
        // The customer has to exist, which is tested only once the text has given a number.
        if (codigo && ClienteExiste(*codigo))
            break;
        if (!verificaDuplicata(QStringLiteral("Cliente invalido, deseja verificar ?")))
            return;
    }
    // 2.
    const std::optional<QString> os = pedeOsDuplicata(QStringLiteral("0123456789/-"));
    if (!os)
        return;
    // 3.
    int quantas = 0;
    for (;;) {
        const std::optional<QString> n = platform::interaction().input(
            this, {QStringLiteral("Parcelas"), QStringLiteral("Digite a quantidade de parcelas"), QStringLiteral("1")});
        if (n && core::SoDigitos(*n) && n->toInt() < 21 && n->toInt() > 0) {
            quantas = n->toInt();
            break;
        }
        // Picks the wording of the refusal. A number too long for an int is read as 0 and not as
        // something above 20, so the length is tested too: both 25 and a number of twelve digits
        // are reported as above the maximum.
        const bool demais = n && core::SoDigitos(*n) && (n->size() > 2 || n->toInt() >= 21);
        if (!verificaDuplicata(demais ? QStringLiteral("Maximo de parcelas é 20, deseja verificar ?")
                                      : QStringLiteral("Valor invalido, deseja verificar ?")))
            return;
    }
    // 4.
    const QDate hoje = platform::hoje();
    QList<PaginaDuplicata> paginas;
    QDate anterior;
    for (int i = 1; i <= quantas; ++i) {
        PaginaDuplicata p;
        p.emissao = hoje;
        p.documento = *os + QLatin1Char('/') + QString::number(i);
        // The proposal is 28 days after the previous due date, or after today for the first page.
        // If the first is accepted as it stands, the second proposal falls 56 days from today; if
        // the user changes a date, the following ones move with it.
        const QDate proposta = (anterior.isValid() ? anterior : hoje).addDays(28);
        for (;;) {
            const std::optional<QString> venc = platform::interaction().input(
                this, {QStringLiteral("Parcelas"),
                       QStringLiteral("Digite a data de vencimento da parcelas numero ") + QString::number(i),
                       proposta.toString(QStringLiteral("dd/MM/yyyy"))});
            const std::optional<QDate> dia = venc ? core::LeData(venc->trimmed()) : std::nullopt;
            // Due dates may repeat but not go backwards. An accepted date becomes the lower limit
            // for the next page.
            if (dia && (!anterior.isValid() || *dia >= anterior)) {
                anterior = *dia;
                p.vencimento = dia->toString(QStringLiteral("dd/MM/yyyy"));
                break;
            }
            if (!verificaDuplicata(QStringLiteral("Data invalida, deseja verificar ?")))
                return;
        }
        for (;;) {
            const std::optional<QString> valor = platform::interaction().input(
                this, {QStringLiteral("Parcelas"),
                       QStringLiteral("Digite o valor da parcelas numero ") + QString::number(i), QString()});
            // The accepted characters rule out a minus sign and a point before the text is read as
            // a number, which may still fail, for instance with misplaced commas. Either failure
            // leads to the same question.
            const std::optional<core::Decimal> numero =
                valor && soCaracteres(*valor, QStringLiteral("0123456789,")) ? core::Decimal::le(*valor)
                                                                             : std::nullopt;
            if (numero) {
                p.valor = numero->arredonda(2);
                break;
            }
            if (!verificaDuplicata(QStringLiteral("Valor invalido, deseja verificar ?")))
                return;
        }
        paginas.append(p);
    }
    // 5.
    const std::optional<ClienteDuplicata> dados = LeClienteDuplicata(cliente);
    // The customer's data is read once and copied into all the pages. If it can't be read, the
    // pages carry blank customer data and can still be printed.
    for (PaginaDuplicata& p : paginas)
        p.cliente = dados.value_or(ClienteDuplicata {});
    // 6.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja imprimir as duplicatas ?"), QString(), Button::No))
        return;
    // 7. and 8.
    platform::aviso(this, QStringLiteral("Escolha a impressora"), Icon::Critical, ATENCAO_RECEBER);
    imprimeDuplicatas(*os, paginas,
                      core::LeConfigura(QStringLiteral("CONF_DUPLICATA_TABULACAO")) == QLatin1String("S"));
}

// Prints the duplicatas of a stored launch, with values and due dates taken from it, so the user
// types only the OS or invoice number. Here the number accepts digits alone, without the slash and
// hyphen that Command4_Click allows.
void frmContasReceber::imprimeDuplicatasDoLancamento(int linha)
{
    // 1.
    const std::optional<qlonglong> id = core::InteiroDigitado(core::CelulaPorTitulo(GrdPagar, linha, QString()));
    const std::optional<DuplicatasDoLancamento> lancamento = id ? LeDuplicatasDoLancamento(*id) : std::nullopt;
    if (!lancamento) {
        platform::aviso(this, QStringLiteral("Nenhuma duplicata encontrada"), Icon::Critical, ATENCAO_RECEBER);
        return;
    }
    // 2.
    const std::optional<QString> os = pedeOsDuplicata(QStringLiteral("0123456789"));
    if (!os)
        return;
    // 3.
    const std::optional<ClienteDuplicata> cliente = LeClienteDuplicata(lancamento->cliente);
    const QList<core::Decimal> valores = ValoresDasDuplicatas(lancamento->total, lancamento->parcelas);
    QList<PaginaDuplicata> paginas;
    // Page numbers start at 1 and the list of values at 0, hence k - 1. The pages of a launch use
    // the fixed layout.
    for (int k = 1; k <= valores.size(); ++k)
        paginas.append({platform::hoje(), valores[k - 1], *os + QLatin1Char('/') + QString::number(k),
                        lancamento->vencimentos.value(k), cliente.value_or(ClienteDuplicata {})});
    // 4.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja imprimir as duplicatas ?"), QString(), Button::No))
        return;
    // 5. and 6.
    imprimeDuplicatas(*os, paginas, false);
}

// Decides what a double click on an open installment does: edit its observation, open its launch,
// print its duplicatas or prepare its receipt. The questions are asked in that order, and
// declining them all ends on the receiving tab.
void frmContasReceber::GrdPagar_DblClick(int coluna)
{
    // 0.
    const int linha = GrdPagar->Row();
    if (GrdPagar->Rows() <= 2 || !GrdPagar->LinhaDeDados(linha))
        return;
    // A launch loaded earlier with received installments may have left these two disabled. They
    // are unlocked before anything else, except where the rights forbid it.
    habilita(TxtParcela, true);
    habilita(btnsalvar, true);
    // 1.
    if (QString::number(coluna) == core::ColunaPorTitulo(GrdPagar, QStringLiteral("Observações"))
        && platform::perguntaSimNao(this, QStringLiteral("Deseja editar a observação ?"), ATENCAO_RECEBER)) {
        const std::optional<QString> resposta = platform::interaction().input(
            this, {QStringLiteral("Nova OBS"), QStringLiteral("Observação: "),
                   core::CelulaPorTitulo(GrdPagar, linha, QStringLiteral("Observações"))});
        // Dismissing the input ends the whole double click, without going on to the questions
        // below.
        if (!resposta)
            return;
        const QString obs = core::LimpaCaracteresMantemParenteses(*resposta);
        const std::optional<qlonglong> id = core::InteiroDigitado(GrdPagar->TextMatrix(linha, 0).trimmed());
        bool achou = false;
        if (!core::ExecutaGravacao(this, [&] { achou = id && EditaObservacaoDoLancamento(*id, obs); }))
            return;
        if (!achou) {
            platform::aviso(this, QStringLiteral("Falha na edição da observação."), Icon::Critical, ATENCAO_RECEBER);
            return;
        }
        GrdPagar->setTextMatrix(linha, coluna, obs);
        return;
    }
    // 2.
    const int ultima = GrdPagar->Cols() - 1;
    // Takes the highlight off the row chosen before, so that one row at most stays marked. The row
    // is then highlighted if it names a customer; without one, both questions are skipped.
    for (int l = 1; l < GrdPagar->Rows(); ++l)
        core::PintaLinhaGridFundo(l, GrdPagar, ultima, 16777215, 0);
    if (!GrdPagar->TextMatrix(linha, 2).isEmpty()) {
        core::PintaLinhaGridFundo(linha, GrdPagar, ultima, 65280, 0);
        if (platform::perguntaSimNao(this, QStringLiteral("Deseja completar os dados?"), ATENCAO_RECEBER,
                                     Button::Yes)) {
            // The buttons are shown before the load, because CARREGA_CONTA may hide them again for
            // this launch.
            btnsalvar->setVisible(true);
            btnexcluir->setVisible(true);
            SSTab1->setCurrentIndex(3);
            GRIDPARC();
            for (core::EditMonetario* m : {MskTdev, MskTtotal, MskTpago})
                m->setText(QStringLiteral("0"));
            const QString id = GrdPagar->TextMatrix(linha, 0).trimmed();
            txtCod->setText(CodigoDoLancamento(id));
            CARREGA_CONTA();
            // CARREGA_CONTA leaves the focus on the due date. Here the document is the field to
            // complete, so the focus is moved afterwards.
            TxtDoc->setFocus();
            return;
        }
        if (core::LeConfigura(QStringLiteral("CONF_IMPRIME_DUPLICATA_DUPLO_CLIQUE")) == QLatin1String("S")
            && platform::perguntaSimNao(this, QStringLiteral("Deseja imprimir as duplicatas?"), ATENCAO_RECEBER,
                                        Button::Yes)) {
            imprimeDuplicatasDoLancamento(linha);
            return;
        }
    }
    // 3.
    TXTCODIGO->setText(GrdPagar->TextMatrix(linha, 0).trimmed());
    // The cells are read by position, following the column order in MontaGradeReceber: 4 is the
    // issue date, 8 the document, 2 the customer, 7 the amount, 12 the observation and 5 the due
    // date.
    TXTKIL->setText(GrdPagar->TextMatrix(linha, 4));
    core::ReiniciaMascaraData(MskPago);
    MskPago->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    TxtDocPag->setText(GrdPagar->TextMatrix(linha, 8));
    TxtDescriPago->setText(GrdPagar->TextMatrix(linha, 2));
    const QString valor = GrdPagar->TextMatrix(linha, 7);
    MskValorPago->setText(valor);
    lblsubtotal->setText(core::FormataNumero(valor, 2));
    // Undoes what RecebeConta does when it stores the text, where each line break becomes three
    // spaces.
    TxtObsPag->setPlainText(GrdPagar->TextMatrix(linha, 12).replace(QStringLiteral("   "), QStringLiteral("\r\n")));
    const QString venc = GrdPagar->TextMatrix(linha, 5);
    // The due date goes to the launch tab and to the receiving tab. A cell that holds no date
    // leaves both boxes cleared.
    for (core::MascaraEdit* m : {MskVenc, mskDtVenc}) {
        core::ReiniciaMascaraData(m);
        if (core::LeData(venc))
            m->setText(core::LeData(venc)->toString(QStringLiteral("dd/MM/yyyy")));
    }
    SSTab1->setCurrentIndex(4);
    MskPago->setFocus();
}

} // namespace finance::receivables
