/*
 * Builds and drives the tab where notes are transmitted: one grid of notes still to be sent, one
 * paged grid of issued notes, and the buttons that act on them. The constructor creates the
 * widgets, then connects them; after that each button handler gathers the emitter and the marked
 * rows and hands them to free functions of this namespace that do the work. An "X" in the first
 * column is the shared selection, and the situations of the marked issued notes decide which
 * actions are enabled. The entry window reaches the tab through LadoTransmissaoNFe, which looks
 * the AbaTransmissao object up among the window's children.
 */
#include "abatransmissao.h"

#include "cartacorrecao.h"
#include "cancelamentonfe.h"
#include "consultanfe.h"
#include "emailnfe.h"
#include "exportaxmlnfe.h"
#include "importanfetexto.h"
#include "listasnfe.h"
#include "transmissaonfe.h"
#include "trocacadastros.h"

#include "core/conexao.h"
#include "widgets/dimensiona.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/placeholder.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "platform/interaction.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/relogio.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace nfe::transmission {
namespace {

using core::nomeado;
using platform::Icon;

const QString FONTE = QStringLiteral("MS Sans Serif");
constexpr int TAMANHO = 8;
const QString SELECIONAR = QStringLiteral(" DE DOIS CLIQUES SOBRE A NOTA QUE DESEJA SELECIONAR");
const QString AGUARDE = QStringLiteral("PROCESSO EM ANDAMENTO");

// Auto-default is switched off because in a QDialog such a button can be triggered by Enter, so
// pressing Enter in the coupon box could start an action nobody clicked.
QPushButton* botao(const char* nome, const QString& legenda)
{
    auto* b = nomeado(new QPushButton(legenda), nome);
    b->setAutoDefault(false);
    return b;
}

// Whole rows are highlighted, but the grid still knows its current column, which
// gridtransmitidas_DblClick needs to choose between showing a letter, showing the key and marking
// the row.
core::Grade* grade(const char* nome)
{
    auto* g = nomeado(new core::Grade, nome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

// Queues the columns shared by the three note lists. No grid is passed here: the definitions wait
// for the next MontaCabecalhoGrid, so each caller must build its header right after this call,
// adding any columns of its own in between. With selecao false CÓDIGO becomes column 0, otherwise
// SELEC does.
void colunasNotas(bool selecao, int larguraDestinatario)
{
    if (selecao)
        core::DefineColunaGrid(QStringLiteral("SELEC"), 700, QString());
    core::DefineColunaGrid(QStringLiteral("CÓDIGO"), 1200, QString());
    core::DefineColunaGrid(QStringLiteral("DESTINATARIO"), larguraDestinatario, QString());
    core::DefineColunaGrid(QStringLiteral("DESCRICAO"), 2500, QString());
    core::DefineColunaGrid(QStringLiteral("VAL. TOTAL"), 1200, QString());
    core::DefineColunaGrid(QStringLiteral("DT. EMISS"), 1200, QString());
}

// The columns whose values have one form show the longest of them whole: the
// series and number, a total of millions with the note's decimals, the date,
// the longest situation and the access key with its "NFe".
void alargaColunasDeFormaFixa(core::Grade* g)
{
    // The samples are built on each call because the total depends on the current number of
    // decimals: with 2 the text measured is "9.999.999,99". The code sample has 12 digits, 3 for
    // the series and 9 for the number.
    const std::pair<const char16_t*, QString> amostras[] = {
        {u"CÓDIGO", QString(12, u'9')},
        {u"VAL. TOTAL", QStringLiteral("9.999.999,") + QString(entry::CASAS_DECIMAIS_NFE(), u'9')},
        {u"DT. EMISS", QStringLiteral("99/99/9999")},
        {u"SITUAÇÃO", QStringLiteral("INUTILIZADO")},
        {u"CHAVE ACESSO", QStringLiteral("NFe") + QString(44, u'9')},
    };
    // ColunaPorTitulo answers with text, empty when the grid lacks the title, so one table serves
    // all three lists; the exported list, for instance, has no SITUAÇÃO column and skips that
    // sample.
    for (const auto& [titulo, amostra] : amostras)
        if (const QString c = core::ColunaPorTitulo(g, QString::fromUtf16(titulo)); !c.isEmpty())
            core::AlargaColunaParaTexto(g, c.toInt(), amostra);
}

// The row's cells, built with the grid helpers and inserted at the index.
void insereLinha(core::Grade* g, const QStringList& celulas, int indice)
{
    // Cells are matched to columns by position alone, so the list given must follow the order in
    // which the grid's columns were defined.
    for (const QString& c : celulas)
        core::AdicionaCelulaGrid(c);
    core::AdicionaLinhaGrid(g, indice);
}

// The last data row of a list that keeps one empty row at its end.
int ultimaLinha(const core::Grade* g) { return g->Rows() - 2; }

} // namespace

// The window is the QObject parent, so it owns this object and deletes it. monta must run before
// liga, which connects the widgets and starts the timers that monta creates.
AbaTransmissao::AbaTransmissao(entry::FrmNotaFiscalEletronica& form, QWidget* aba, QGroupBox* outros)
    : QObject(&form)
    , m_form(form)
{
    // da finds the tab by exactly this object name; changing one without the other would make
    // every call from the window's side do nothing.
    setObjectName(QStringLiteral("AbaTransmissao"));
    // This grid is looked up in the window rather than created here, so it can be null; the
    // methods that use it return early in that case.
    gridexportados = form.findChild<core::Grade*>(QStringLiteral("gridexportados"));
    monta(aba, outros);
    liga();
}

// Returns null until an AbaTransmissao has been built for the form. Only direct children are
// searched, which is enough because the constructor makes the form the parent.
AbaTransmissao* AbaTransmissao::da(const entry::FrmNotaFiscalEletronica& form)
{
    return form.findChild<AbaTransmissao*>(QStringLiteral("AbaTransmissao"), Qt::FindDirectChildrenOnly);
}

void AbaTransmissao::monta(QWidget* aba, QGroupBox* outros)
{
    // Maintenance tab, "Outros :".
    CMDCFOP = botao("CMDCFOP", QStringLiteral("CFOP DE BAIXA DE ESTOQUE"));
    CMDRELNFE = botao("CMDRELNFE", QStringLiteral("RELATORIO"));
    cmdimport = botao("cmdimport", QStringLiteral("IMPORTAÇÃO DE NOTAS"));
    CMDEXPORTCLI = botao("CMDEXPORTCLI", QStringLiteral("EXPORTA  CLIENTE"));
    CMDIMPORTARCLI = botao("CMDIMPORTARCLI", QStringLiteral("IMPORTAR CLIENTE"));
    CMDEXPORTEMP = botao("CMDEXPORTEMP", QStringLiteral("EXPORTAR EMPRESAS"));
    cmdImportaEmpresa = botao("cmdImportaEmpresa", QStringLiteral("IMPORTAR EMPRESA"));
    cmdImportarTransp = botao("cmdImportarTransp", QStringLiteral("IMPORTAR TRANSP."));
    // The buttons above are created even without a group box to hold them, because liga connects
    // them unconditionally and HabilitaCfopBaixaEstoque uses CMDCFOP.
    if (outros) {
        auto* l = new QGridLayout(outros);
        QPushButton* botoes[] = {CMDCFOP,        CMDRELNFE,         cmdimport,        CMDEXPORTCLI,
                                 CMDIMPORTARCLI, CMDEXPORTEMP,      cmdImportaEmpresa, cmdImportarTransp};
        // Fills two columns row by row: index 5, CMDEXPORTEMP, lands in row 2, column 1.
        for (int i = 0; i < int(std::size(botoes)); ++i)
            l->addWidget(botoes[i], i / 2, i % 2);
    }

    // Transmission tab.
    auto* layout = new QGridLayout(aba);

    auto* fraNaoTransmitidas = nomeado(new QGroupBox(QStringLiteral("LISTA DE NOTAS NÃO TRANSMITIDAS: ")),
                                       "fraNaoTransmitidas");
    gridNotas = grade("gridNotas");
    cmdvisualizadanfe = botao("cmdvisualizadanfe", QStringLiteral("VISUALIZAR DANFE"));
    CMDEXPORT = botao("CMDEXPORT", QStringLiteral("TRANSMITIR TODAS NOTAS"));
    CMDEXPORTASELEC = botao("CMDEXPORTASELEC", QStringLiteral("TRANSMITIR NOTA SELECIONADA"));
    cmdInutilizacao = botao("cmdInutilizacao", QStringLiteral("INUTILIZAR NFE"));
    {
        auto* l = new QVBoxLayout(fraNaoTransmitidas);
        l->addWidget(new QLabel(SELECIONAR));
        l->addWidget(gridNotas);
        auto* b = new QHBoxLayout;
        for (QPushButton* x : {cmdvisualizadanfe, CMDEXPORTASELEC, CMDEXPORT, cmdInutilizacao})
            b->addWidget(x);
        l->addLayout(b);
    }

    auto* fraTransmitidas = nomeado(new QGroupBox(QStringLiteral("LISTA DE NOTAS TRANSMITIDAS: ")),
                                    "fraTransmitidas");
    gridtransmitidas = grade("gridtransmitidas");
    lblDestinatario = nomeado(new QLabel, "lblDestinatario");
    CMDTRAZ = botao("CMDTRAZ", QStringLiteral("<"));
    CMDFRENTE = botao("CMDFRENTE", QStringLiteral(">"));
    cmdconsultar = botao("cmdconsultar", QStringLiteral("Consultar "));
    cmdimprimirdanfe = botao("cmdimprimirdanfe", QStringLiteral("Imprimir"));
    CmdCancelarnota = botao("CmdCancelarnota", QStringLiteral("Cancelar"));
    CMDCCE = botao("CMDCCE", QStringLiteral("Carta de Correção"));
    CMDXML = botao("CMDXML", QStringLiteral("Gera XML/PDF"));
    cmdemail = botao("cmdemail", QStringLiteral("Enviar XML/PDF Email"));
    CMDDUPLICARNFE = botao("CMDDUPLICARNFE", QStringLiteral("Duplicar "));
    CMDSELECAO = botao("CMDSELECAO", QStringLiteral("Tirar a Seleção"));
    {
        auto* l = new QVBoxLayout(fraTransmitidas);
        auto* topo = new QHBoxLayout;
        topo->addWidget(new QLabel(SELECIONAR), 1);
        topo->addWidget(new QLabel(QStringLiteral("DESTINATÁRIO:")));
        topo->addWidget(lblDestinatario, 1);
        l->addLayout(topo);
        l->addWidget(gridtransmitidas);
        auto* b = new QHBoxLayout;
        b->addWidget(CMDTRAZ);
        b->addWidget(CMDFRENTE);
        for (QPushButton* x : {cmdconsultar, cmdimprimirdanfe, CmdCancelarnota, CMDCCE, CMDXML, cmdemail,
                               CMDDUPLICARNFE, CMDSELECAO})
            b->addWidget(x);
        l->addLayout(b);
    }

    TXTCUPOMPES = nomeado(new QLineEdit, "TXTCUPOMPES");
    lblinfo1 = nomeado(new QLabel, "lblinfo1");
    lblinfo2 = nomeado(new QLabel, "lblinfo2");
    auto* cupom = new QHBoxLayout;
    cupom->addWidget(new QLabel(QStringLiteral("Cupom")));
    cupom->addWidget(TXTCUPOMPES);
    cupom->addWidget(lblinfo1);
    cupom->addWidget(lblinfo2, 1);

    fraAviso = nomeado(new QGroupBox, "fraAviso");
    Label55 = nomeado(new QLabel(QStringLiteral("Existem mensagens ! clique aqui para visualizar")), "Label55");
    (new QVBoxLayout(fraAviso))->addWidget(Label55);
    // Starts hidden; Timer1_Timer shows it when there are unread messages.
    fraAviso->setVisible(false);

    FRAMEAGUARDE = nomeado(new QGroupBox(AGUARDE), "FRAMEAGUARDE");
    pb1 = nomeado(new QProgressBar, "pb1");
    pb1->setRange(0, 100);
    pb1->setValue(0);
    (new QVBoxLayout(FRAMEAGUARDE))->addWidget(pb1);
    FRAMEAGUARDE->setVisible(false);

    cmdSair2 = botao("cmdSair2", QStringLiteral("SAIR"));

    layout->addWidget(fraNaoTransmitidas, 0, 0, 1, 2);
    layout->addWidget(fraTransmitidas, 1, 0, 1, 2);
    layout->addLayout(cupom, 2, 0);
    layout->addWidget(fraAviso, 2, 1);
    layout->addWidget(FRAMEAGUARDE, 3, 0);
    layout->addWidget(cmdSair2, 3, 1, Qt::AlignRight);

    // Timer1 checks for unread messages once a second, timerAviso toggles the notice text and
    // Timer2 moves the progress bar ten times a second. liga starts the first and the last;
    // timerAviso is started and stopped by Timer1_Timer.
    Timer1 = nomeado(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    timerAviso = nomeado(new QTimer(this), "timerAviso");
    timerAviso->setInterval(1000);
    Timer2 = nomeado(new QTimer(this), "Timer2");
    Timer2->setInterval(100);

    // The headers are built now so that both grids already have their columns before any list is
    // loaded; later code finds columns by title.
    MontaGradeNotasNaoTransmitidas();
    MontaGradeNotasTransmitidas();
}

void AbaTransmissao::liga()
{
    // The row and column sent by the signal are dropped; both handlers read the grid's own current
    // cell instead.
    connect(gridNotas, &QTableWidget::cellDoubleClicked, this, [this] { gridNotas_DblClick(); });
    connect(gridtransmitidas, &QTableWidget::cellDoubleClicked, this, [this] { gridtransmitidas_DblClick(); });
    connect(CMDFRENTE, &QPushButton::clicked, this, &AbaTransmissao::CMDFRENTE_Click);
    connect(CMDTRAZ, &QPushButton::clicked, this, &AbaTransmissao::CMDTRAZ_Click);
    connect(CMDSELECAO, &QPushButton::clicked, this, &AbaTransmissao::CMDSELECAO_Click);
    connect(CMDCCE, &QPushButton::clicked, this, &AbaTransmissao::CMDCCE_Click);
    connect(CMDDUPLICARNFE, &QPushButton::clicked, this, &AbaTransmissao::CMDDUPLICARNFE_Click);
    connect(cmdconsultar, &QPushButton::clicked, this, &AbaTransmissao::cmdconsultar_Click);
    connect(cmdimprimirdanfe, &QPushButton::clicked, this, &AbaTransmissao::cmdimprimirdanfe_Click);
    connect(CmdCancelarnota, &QPushButton::clicked, this, &AbaTransmissao::CmdCancelarnota_Click);
    connect(TXTCUPOMPES, &QLineEdit::textChanged, this, &AbaTransmissao::TXTCUPOMPES_Change);
    connect(cmdSair2, &QPushButton::clicked, &m_form, &entry::FrmNotaFiscalEletronica::CMDSAIR_Click);

    // The export and the e-mail of issued notes.
    connect(CMDXML, &QPushButton::clicked, this, &AbaTransmissao::CMDXML_Click);
    connect(cmdemail, &QPushButton::clicked, this, &AbaTransmissao::cmdemail_Click);
    // The transmission run.
    connect(CMDEXPORTASELEC, &QPushButton::clicked, this, &AbaTransmissao::CMDEXPORTASELEC_Click);
    connect(CMDEXPORT, &QPushButton::clicked, this, &AbaTransmissao::CMDEXPORT_Click);
    connect(cmdvisualizadanfe, &QPushButton::clicked, this, &AbaTransmissao::cmdvisualizadanfe_Click);
    // The text file import: the lists are refreshed once the note is committed.
    connect(cmdimport, &QPushButton::clicked, this, [this] {
        // The second callback writes the imported coupon into TXTCUPOMPES, and the resulting
        // textChanged signal runs the coupon search in TXTCUPOMPES_Change.
        ImportaNotaTexto(&m_form, core::CONEXAO_GERAL(),
                         {[this] {
                              ListaNotasNaoTransmitidas(cnpj());
                              ListaNotasTransmitidas(cnpj(), true, false);
                              ListaNotasExportadas(cnpj());
                          },
                          [this](const QString& cupom) { TXTCUPOMPES->setText(cupom); }});
    });
    // The register exchange files.
    connect(CMDEXPORTCLI, &QPushButton::clicked, this, [this] { ExportaClientes(&m_form, core::CONEXAO_GERAL()); });
    connect(CMDEXPORTEMP, &QPushButton::clicked, this, [this] { ExportaEmpresas(&m_form, core::CONEXAO_GERAL()); });
    connect(CMDIMPORTARCLI, &QPushButton::clicked, this, [this] { ImportaClientes(&m_form, core::CONEXAO_GERAL()); });
    connect(cmdImportaEmpresa, &QPushButton::clicked, this,
            [this] { ImportaEmpresas(&m_form, core::CONEXAO_GERAL()); });
    connect(cmdImportarTransp, &QPushButton::clicked, this,
            [this] { ImportaTransportadoras(&m_form, core::CONEXAO_GERAL()); });
    // Windows of other parts, by name through the registry.
    connect(CMDCFOP, &QPushButton::clicked, this, [this] {
        core::abreFormularioModal(QStringLiteral("FRMCFOPBAIXAESTOQUE"), QStringLiteral("CFOP BAIXA ESTOQUE"), &m_form);
    });
    connect(CMDRELNFE, &QPushButton::clicked, this, [this] {
        core::abreFormularioModal(QStringLiteral("FrmRelatNFE"), QStringLiteral("RELATÓRIO DE NF-E"), &m_form);
    });
    connect(cmdInutilizacao, &QPushButton::clicked, this, [this] {
        core::abreFormularioModal(QStringLiteral("frmInutilizacao"), QStringLiteral("INUTILIZAÇÃO DE NF-E"), &m_form);
    });

    connect(Timer1, &QTimer::timeout, this, &AbaTransmissao::Timer1_Timer);
    connect(timerAviso, &QTimer::timeout, this, &AbaTransmissao::timerAviso_Timer);
    connect(Timer2, &QTimer::timeout, this, &AbaTransmissao::Timer2_Timer);
    Timer1->start();
    Timer2->start();
}

// The emitter is read from the window on every call and not kept here, so each action works with
// the one the window holds at that moment.
QString AbaTransmissao::cnpj() const { return m_form.cnpjEmitente(); }
QString AbaTransmissao::nome() const { return m_form.nomeEmitente(); }

// ---------------------------------------------------------------- transmission

QStringList AbaTransmissao::codigosMarcados() const
{
    QStringList codigos;
    const int coluna = core::ColunaPorTitulo(gridNotas, QStringLiteral("SELEC")).toInt();
    // Row 0 is the header and the last row is kept empty. With three notes Rows() is 5 and
    // ultimaLinha gives 3, so rows 1 to 3 are read; with an empty list it gives 0 and the loop
    // does not run.
    for (int l = 1; l <= ultimaLinha(gridNotas); ++l)
        if (gridNotas->TextMatrix(l, coluna) == QLatin1String("X"))
            codigos << core::CelulaPorTitulo(gridNotas, l, QStringLiteral("CÓDIGO"));
    return codigos;
}

// Packs the request and the screen callbacks for the run. The flags are used in three pairs:
// false/false transmits the marked notes, true/false transmits all, and false/true previews the
// marked ones.
void AbaTransmissao::GeraTransmiteNFeACBr(bool todas, bool visualizar)
{
    PedidoTransmissao p;
    p.cnpj = cnpj();
    p.nome = nome();
    p.todas = todas;
    p.visualizar = visualizar;
    // A run over all notes leaves codigos empty; the marks in the grid then play no part in the
    // request.
    if (!todas || visualizar)
        p.codigos = codigosMarcados();
    p.ipiForaBcIcms = m_form.IPI_FORA_BC_ICMS();
    p.casas = entry::CASAS_DECIMAIS_NFE();
    TelaTransmissao tela;
    tela.pai = &m_form;
    // Showing the frame also resets the bar to the range 0 to 200, so progress values left from an
    // earlier run do not appear. Hiding it leaves the bar as it is.
    tela.aguarde = [this](bool visivel) {
        if (visivel) {
            FRAMEAGUARDE->setTitle(QString(17, QLatin1Char(' ')) + QStringLiteral("GERANDO NOTA "));
            pb1->setMaximum(200);
            pb1->setValue(0);
        }
        FRAMEAGUARDE->setVisible(visivel);
    };
    tela.progresso = [this](int valor) { pb1->setValue(valor); };
    // The namespace must be spelled out, since the member of the same name hides the free function
    // inside this class.
    nfe::transmission::GeraTransmiteNFeACBr(p, tela);
}

// Returns true only when the user says yes and an emitter is selected. The emitter is checked
// after the question, so someone who answers no never sees the F1 message.
bool AbaTransmissao::confirmaEmitente(const QString& pergunta)
{
    if (!platform::perguntaSimNao(&m_form, pergunta, QStringLiteral("ATENÇÃO")))
        return false;
    if (!EmitenteSelecionado(cnpj())) {
        platform::aviso(&m_form, QStringLiteral("APERTE 'F1' PARA SELECIONAR A EMPRESA QUE VAI EXPORTAR AS NOTAS"),
                        Icon::Information, QStringLiteral("ATENÇÃO"));
        return false;
    }
    return true;
}

void AbaTransmissao::CMDEXPORTASELEC_Click()
{
    if (!confirmaEmitente(QStringLiteral("DESEJA TRANSMITIR AS NOTAS SELECIONADAS ?")))
        return;
    // Two rows mean just the header and the empty closing row. This test comes before the one on
    // marks so that an empty list gets its own message.
    if (gridNotas->Rows() == 2) {
        platform::aviso(&m_form, QStringLiteral("NENHUMA NOTA PARA EXPORTAR"), Icon::Information,
                        QStringLiteral("ATENÇÃO"));
        return;
    }
    if (codigosMarcados().isEmpty()) {
        platform::aviso(&m_form, QStringLiteral("NENHUMA NOTA SELECIONADA"), Icon::Information,
                        QStringLiteral("ATENÇÃO"));
        return;
    }
    if (!nfe::monitor::AcbrAtivo()) {
        platform::aviso(&m_form, QStringLiteral("ACBR não configurado"), Icon::Critical);
        return;
    }
    GeraTransmiteNFeACBr(false, false);
    // The selection is cleared before the lists are reloaded, because ListaNotasNaoTransmitidas
    // fills the SELEC cells from the selecao of the notes it reads.
    LimpaSelecaoNFe();
    m_form.ListaNotasEmDigitacao(cnpj());
    ListaNotasTransmitidas(cnpj(), true, false);
    ListaNotasNaoTransmitidas(cnpj());
}

void AbaTransmissao::CMDEXPORT_Click()
{
    if (!confirmaEmitente(QStringLiteral("DESEJA TRANSMITIR TODAS AS NOTAS ?")))
        return;
    GeraTransmiteNFeACBr(true, false);
}

void AbaTransmissao::cmdvisualizadanfe_Click() { GeraTransmiteNFeACBr(false, true); }

// ---------------------------------------------------------------- export and e-mail


void AbaTransmissao::CMDXML_Click()
{
    // Neither answer cancels: yes exports a period and no goes on to the single-note export.
    if (platform::perguntaSimNao(&m_form, QStringLiteral("Deseja gerar os xml de um periodo ?"),
                                 QStringLiteral("Atenção")))
        ExportaXmlPeriodo(notasEmitidas());
    else
        ExportaXmlNota(notasEmitidas());
}

void AbaTransmissao::cmdemail_Click()
{
    // The answers run the other way round from CMDXML_Click: here yes means the selected notes and
    // no means a period.
    if (platform::perguntaSimNao(&m_form, QStringLiteral("Deseja enviar o email das notas selecionadas ?"),
                                 QStringLiteral("Atenção")))
        EnviaEmailNotasSelecionadas(notasEmitidas());
    else
        EnviaEmailNotasPeriodo(notasEmitidas());
}

// ---------------------------------------------------------------- grids

void AbaTransmissao::MontaGradeNotasExportadas()
{
    if (!gridexportados)
        return;
    colunasNotas(false, 3000);
    core::MontaCabecalhoGrid(gridexportados, FONTE, TAMANHO);
    alargaColunasDeFormaFixa(gridexportados);
}

void AbaTransmissao::MontaGradeNotasNaoTransmitidas()
{
    colunasNotas(true, 4830);
    core::MontaCabecalhoGrid(gridNotas, FONTE, TAMANHO);
    alargaColunasDeFormaFixa(gridNotas);
}

void AbaTransmissao::MontaGradeNotasTransmitidas()
{
    // The two steps fix the column numbers used elsewhere: SELEC is 0, SITUAÇÃO 6, CCe 7 and CHAVE
    // ACESSO 10. gridtransmitidas_DblClick tests 7 and 10 directly and the marks are read from 0,
    // so a column inserted or moved here must be followed there.
    colunasNotas(true, 3000);
    for (const char16_t* t : {u"SITUAÇÃO", u"CCe", u"IMPRESSA", u"ENVIADA", u"CHAVE ACESSO"})
        core::DefineColunaGrid(QString::fromUtf16(t), 1200, QString());
    core::MontaCabecalhoGrid(gridtransmitidas, FONTE, TAMANHO);
    alargaColunasDeFormaFixa(gridtransmitidas);
}

QString AbaTransmissao::CodigoEmpresaEmitente(const QString& cnpjEmitente, const QString& nomeEmitente) const
{
    return nfe::transmission::CodigoEmpresaEmitente(cnpjEmitente, nomeEmitente);
}

void AbaTransmissao::ListaNotasExportadas(const QString& cnpjEmitente)
{
    if (!gridexportados)
        return;
    gridexportados->setRedraw(false);
    // No other step here removes old rows, so the list relies on the header being rebuilt before
    // the new notes go in.
    MontaGradeNotasExportadas();
    for (const NotaListada& n : NotasTransmitidasRecentes(cnpjEmitente, nome(), platform::hoje())) {
        // Every note goes in at row 1 and pushes the earlier ones down, so the list shows the
        // reverse of the order received. The row just inserted is therefore row 1, the one painted
        // next.
        insereLinha(gridexportados, {n.codigo, n.destinatario, n.descricao, n.total, n.emissao}, 1);
        core::PintaLinhaGrid(gridexportados, 1, CorSituacao(n.situacao));
    }
    gridexportados->setRedraw(true);
}

void AbaTransmissao::ListaNotasNaoTransmitidas(const QString& cnpjEmitente)
{
    // The header is rebuilt before the emitter is tested, so an empty CNPJ still goes through the
    // rebuild and adds no notes. ListaNotasTransmitidas differs: with an empty CNPJ it leaves its
    // grid untouched.
    MontaGradeNotasNaoTransmitidas();
    if (cnpjEmitente.isEmpty())
        return;
    const QVector<NotaListada> notas = NotasNaoTransmitidas(cnpjEmitente);
    gridNotas->setRedraw(false);
    for (const NotaListada& n : notas)
        insereLinha(gridNotas, {n.selecao, n.codigo, n.destinatario, n.descricao, n.total, n.emissao}, 1);
    gridNotas->setRedraw(true);
}

void AbaTransmissao::ListaNotasTransmitidas(const QString& cnpjEmitente, bool primeiraPagina, bool paraTras)
{
    // With primeiraPagina true the paraTras argument is ignored. Otherwise the step starts from a
    // note already on screen, so this method must read the grid before rebuilding it.
    if (cnpjEmitente.isEmpty())
        return;
    Pagina pagina = Pagina::Primeira;
    qint64 numero = 0;
    if (!primeiraPagina) {
        // A page step starts from the grid's last or first note.
        const int linha = paraTras ? ultimaLinha(gridtransmitidas) : 1;
        // Both tests are needed: going forward linha is 1 even when the list is empty, and only
        // the row count shows that row 1 is then the empty closing row.
        if (linha < 1 || gridtransmitidas->Rows() <= 2)
            return;
        // The last nine characters of the code are the note number: "001000000123" gives
        // "000000123", that is 123. The series in front is left out.
        numero = core::CelulaPorTitulo(gridtransmitidas, linha, QStringLiteral("CÓDIGO")).right(9).toLongLong();
        pagina = paraTras ? Pagina::Anteriores : Pagina::Seguintes;
    }
    // The label is an input as well as a display: its text is passed to the query, so what
    // MostraDestinatario wrote last takes part in the next load.
    const QVector<NotaListada> notas = PaginaTransmitidas(cnpjEmitente, nome(), lblDestinatario->text(), pagina,
                                                          numero);
    // A page step that finds nothing leaves the current page and its marks in place. For the first
    // page an empty result is accepted and the list is rebuilt without notes.
    if (pagina != Pagina::Primeira && notas.isEmpty())
        return;
    MontaGradeNotasTransmitidas();
    gridtransmitidas->setRedraw(false);
    for (const NotaListada& n : notas) {
        // Rows() - 1 is the index of the empty closing row, so inserting there appends after the
        // last note and keeps the empty row at the end. Seguintes inserts at the top instead,
        // which reverses the order received: notes arriving as 4, 5, 6 are shown as 6, 5, 4.
        const int indice = pagina == Pagina::Seguintes ? 1 : gridtransmitidas->Rows() - 1;
        insereLinha(gridtransmitidas,
                    {QString(), n.codigo, n.destinatario, n.descricao, n.total, n.emissao, n.situacao, n.cce,
                     n.impressa, n.enviada, n.chave},
                    indice);
        core::PintaLinhaGrid(gridtransmitidas, indice, CorSituacao(n.situacao));
    }
    // The new rows carry no marks, so the buttons enabled for the previous selection must be
    // worked out again.
    HabilitaAcoesPorSituacao();
    gridtransmitidas->setRedraw(true);
}

void AbaTransmissao::HabilitaAcoesPorSituacao()
{
    // CMDXML is left out on purpose of this reset: its present state is passed to AcoesPorSituacao
    // below and would be lost if it were disabled first.
    for (QPushButton* b : {cmdconsultar, cmdimprimirdanfe, CmdCancelarnota, CMDDUPLICARNFE, CMDCCE, cmdemail})
        b->setEnabled(false);
    // Leaving here keeps the six buttons disabled and CMDXML as it was. This happens while the
    // window is not visible or when the list is empty.
    if (!m_form.isVisible() || gridtransmitidas->Rows() == 2)
        return;
    QVector<LinhaMarcada> marcadas;
    for (int l = 1; l <= ultimaLinha(gridtransmitidas); ++l)
        if (gridtransmitidas->TextMatrix(l, 0) == QLatin1String("X"))
            marcadas.append({core::CelulaPorTitulo(gridtransmitidas, l, QStringLiteral("SITUAÇÃO")),
                             core::CelulaPorTitulo(gridtransmitidas, l, QStringLiteral("IMPRESSA"))});
    const EstadoAcoes e = AcoesPorSituacao(marcadas, CMDXML->isEnabled());
    cmdconsultar->setEnabled(e.consultar);
    cmdimprimirdanfe->setEnabled(e.imprimir);
    CmdCancelarnota->setEnabled(e.cancelar);
    CMDDUPLICARNFE->setEnabled(e.duplicar);
    CMDCCE->setEnabled(e.cartaCorrecao);
    cmdemail->setEnabled(e.email);
    CMDXML->setEnabled(e.xml);
}

// Only changes the label; the list takes the new text into account at its next load.
void AbaTransmissao::MostraDestinatario(const QString& texto) { lblDestinatario->setText(texto); }

void AbaTransmissao::HabilitaCfopBaixaEstoque(bool habilitado) { CMDCFOP->setEnabled(habilitado); }

void AbaTransmissao::PintaNotasTransmitidas()
{
    for (int l = 1; l <= ultimaLinha(gridtransmitidas); ++l)
        core::PintaLinhaGrid(gridtransmitidas, l,
                             CorSituacaoViva(core::CelulaPorTitulo(gridtransmitidas, l, QStringLiteral("SITUAÇÃO"))));
}

void AbaTransmissao::PintaNotasExportadas()
{
    if (!gridexportados)
        return;
    // Resolved once before the loop, since the emitter is the same for every row. The free
    // function is qualified because a member has the same name.
    const QString emitente = nfe::transmission::CodigoEmpresaEmitente(cnpj(), nome());
    for (int l = 1; l <= ultimaLinha(gridexportados); ++l) {
        const QString codigo = core::CelulaPorTitulo(gridexportados, l, QStringLiteral("CÓDIGO"));
        // The exported list has no situation column, so each row's situation is read from the
        // database. The code is split into the key fields: "001000000123" becomes series 1 and
        // number 123.
        const QString situacao =
            core::CONEXAO_GERAL()
                .consulta(QStringLiteral("SELECT NFE_SITUACAO FROM NOTA_FISCAL_ELETRONICA "
                                         "WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? AND NFE_NUMERO = ?"),
                          {emitente, codigo.left(3).toInt(), codigo.right(9).toLongLong()})
                .texto(0);
        core::PintaLinhaGrid(gridexportados, l, CorSituacaoViva(situacao));
    }
}

int AbaTransmissao::calculaDV(const QString& digitos)
{
    // A core::Erro from the digit routine is turned into a message and the result 0, so it does
    // not reach the caller; other exception types pass through.
    try {
        return DigitoModulo11(digitos);
    } catch (const core::Erro&) {
        platform::interaction().show(&m_form, {QStringLiteral("KORVANTO"),
                                               QStringLiteral("Erro: 13\r\nProcedure calculaDV localizado em ChaveDV, "
                                                              "na linha 0"),
                                               Icon::Critical});
        return 0;
    }
}

QString AbaTransmissao::FormataDecimalNFe(const QString& texto) const
{
    return nfe::transmission::FormataDecimalNFe(texto, entry::CASAS_DECIMAIS_NFE());
}

// ---------------------------------------------------------------- marks and paging

void AbaTransmissao::gridNotas_DblClick()
{
    // Fewer than three rows means there is no note to mark. The next test also rejects the header
    // and the empty closing row, which can be double-clicked too.
    if (gridNotas->Rows() < 3)
        return;
    const int linha = gridNotas->Row();
    if (linha < 1 || linha > ultimaLinha(gridNotas))
        return;
    const int coluna = core::ColunaPorTitulo(gridNotas, QStringLiteral("SELEC")).toInt();
    const bool marcada = gridNotas->TextMatrix(linha, coluna).trimmed() == QLatin1String("X");
    const QString codigo = core::CelulaPorTitulo(gridNotas, linha, QStringLiteral("CÓDIGO"));
    // The mark is stored first and the cell changes only if that succeeds, so the screen does not
    // show a selection that was not saved.
    if (GravaSelecaoNota(cnpj(), codigo, !marcada))
        gridNotas->setTextMatrix(linha, coluna, marcada ? QString() : QStringLiteral("X"));
}

void AbaTransmissao::gridtransmitidas_DblClick()
{
    core::Grade* g = gridtransmitidas;
    const int linha = g->Row();
    if (g->Rows() < 3 || linha < 1 || linha > ultimaLinha(g))
        return;
    const int coluna = g->Col();
    // Columns 7 (CCe) and 10 (CHAVE ACESSO) show their content and leave the marks alone; a double
    // click on any other column toggles the row's mark.
    if (coluna == 7) {
        VisualizaCartaCorrecao(notasEmitidas());
        return;
    }
    if (coluna == 10) {
        platform::interaction().show(&m_form, {QString(),
                                               QStringLiteral("CHAVE DE ACESSO: ")
                                                   + core::CelulaPorTitulo(g, linha, QStringLiteral("CHAVE ACESSO")),
                                               Icon::Information});
        return;
    }
    // The mark is toggled before the check because the situations are collected from the marked
    // rows, and the row just clicked has to be among them.
    core::AlternaMarcaCelula(g, 0);
    QStringList situacoes;
    for (int l = 1; l <= ultimaLinha(g); ++l)
        if (g->TextMatrix(l, 0) == QLatin1String("X"))
            situacoes << core::CelulaPorTitulo(g, l, QStringLiteral("SITUAÇÃO"));
    if (MisturaRecusada(SituacoesMarcadas(situacoes))) {
        platform::interaction().show(&m_form, {QStringLiteral("ATENÇÃO"),
                                               QStringLiteral("OUTRA NOTA COM SITUAÇÃO DIFERENTE JÁ FOI SELECIONADA, "
                                                              "VERIFIQUE"),
                                               Icon::Warning});
        // Takes back the mark just set. The buttons are not recalculated, as the selection is
        // again the one they were set for.
        g->setTextMatrix(linha, 0, QString());
        return;
    }
    HabilitaAcoesPorSituacao();
}

void AbaTransmissao::CMDFRENTE_Click()
{
    if (gridtransmitidas->Rows() == 2)
        return;
    // Both paging buttons stay disabled while the page loads. They are enabled again even when
    // there is no further page, because ListaNotasTransmitidas then simply returns.
    CMDFRENTE->setEnabled(false);
    CMDTRAZ->setEnabled(false);
    // The ">" button asks for paraTras true, which continues from the last note on screen with
    // Pagina::Anteriores; "<" continues from the first one with Pagina::Seguintes.
    ListaNotasTransmitidas(cnpj(), false, true);
    CMDFRENTE->setEnabled(true);
    CMDTRAZ->setEnabled(true);
}

void AbaTransmissao::CMDTRAZ_Click()
{
    if (gridtransmitidas->Rows() == 2)
        return;
    CMDFRENTE->setEnabled(false);
    CMDTRAZ->setEnabled(false);
    ListaNotasTransmitidas(cnpj(), false, false);
    CMDFRENTE->setEnabled(true);
    CMDTRAZ->setEnabled(true);
}

void AbaTransmissao::CMDSELECAO_Click()
{
    for (int l = 1; l <= ultimaLinha(gridtransmitidas); ++l)
        gridtransmitidas->setTextMatrix(l, 0, QString());
    HabilitaAcoesPorSituacao();
}

void AbaTransmissao::CMDCCE_Click()
{
    int marcadas = 0;
    for (int l = 1; l <= ultimaLinha(gridtransmitidas); ++l)
        if (gridtransmitidas->TextMatrix(l, 0) == QLatin1String("X"))
            ++marcadas;
    // Only two or more marks are refused here; with none marked the call still goes on to
    // EmiteCartaCorrecao.
    if (marcadas >= 2) {
        platform::interaction().show(&m_form, {QString(),
                                               QStringLiteral("Selecione uma NFe por vez para fazer a carta de "
                                                              "correção!"),
                                               Icon::Information});
        return;
    }
    EmiteCartaCorrecao(notasEmitidas());
}

void AbaTransmissao::CMDDUPLICARNFE_Click() { m_form.DuplicaNotaTransmitida(*gridtransmitidas); }

NotasEmitidas AbaTransmissao::notasEmitidas()
{
    // Bundles what the actions on issued notes need. It holds pointers to the grid and the window,
    // so it must not outlive them; a fresh one is built for each action so that the emitter is
    // current.
    NotasEmitidas n;
    n.grade = gridtransmitidas;
    n.cnpj = cnpj();
    n.nome = nome();
    n.pai = &m_form;
    // The callback asks for the emitter again when it runs, unlike the copies in cnpj and nome
    // above. It captures this, so it is valid only while the tab exists.
    n.atualizaListas = [this] {
        ListaNotasTransmitidas(cnpj(), true, false);
        ListaNotasNaoTransmitidas(cnpj());
    };
    return n;
}

void AbaTransmissao::cmdconsultar_Click()
{
    FRAMEAGUARDE->setTitle(QString(17, QLatin1Char(' ')) + AGUARDE + QString(16, QLatin1Char(' ')));
    FRAMEAGUARDE->setVisible(true);
    pb1->setVisible(true);
    // The maximum has to be raised from its initial 100, because QProgressBar ignores values
    // outside its range and the closing value 199 would otherwise have no effect.
    pb1->setMaximum(200);
    pb1->setValue(100);
    // The destructor hides the waiting frame however the query ends, by return or by exception.
    // The object must be declared before ConsultaSituacaoNFe is called, so that it covers the
    // whole call.
    struct FimDaEspera {
        AbaTransmissao* aba;
        ~FimDaEspera()
        {
            aba->pb1->setValue(199);
            aba->FRAMEAGUARDE->setVisible(false);
        }
    } fim {this};
    ConsultaSituacaoNFe(notasEmitidas());
}

void AbaTransmissao::cmdimprimirdanfe_Click()
{
    ImprimeDanfe(notasEmitidas());
    // The notes just printed open the actions that need their PDF, without
    // being marked again.
    HabilitaAcoesPorSituacao();
}

void AbaTransmissao::CmdCancelarnota_Click()
{
    CancelaNFe(notasEmitidas());
    // All three lists are reloaded whatever the outcome of CancelaNFe, which is not checked here.
    // The issued list goes back to its first page without marks.
    m_form.ListaNotasEmDigitacao(cnpj());
    ListaNotasNaoTransmitidas(cnpj());
    ListaNotasTransmitidas(cnpj(), true, false);
}

void AbaTransmissao::TXTCUPOMPES_Change()
{
    const ResultadoCupom r = PesquisaCupom(TXTCUPOMPES->text());
    // Clearing a box that has text emits textChanged, so this method runs again, nested, with an
    // empty text. The labels are written after that, so the messages of the outer search are the
    // ones that remain.
    if (r.limpaCaixa)
        TXTCUPOMPES->clear();
    lblinfo1->setText(r.info1);
    lblinfo2->setText(r.info2);
}

// ---------------------------------------------------------------- timers

void AbaTransmissao::Timer1_Timer()
{
    // The count is read again on every tick, so the notice appears or disappears within about a
    // second of a change, without any call from elsewhere.
    const bool aviso = MensagensNaoLidas() > 0;
    if (aviso)
        timerAviso->start();
    else
        timerAviso->stop();
    fraAviso->setVisible(aviso);
}

void AbaTransmissao::timerAviso_Timer()
{
    // isVisible is also false when a parent is hidden, so the text is not toggled while the tab
    // itself is out of sight.
    if (fraAviso->isVisible())
        Label55->setVisible(!Label55->isVisible());
}

void AbaTransmissao::Timer2_Timer()
{
    // Adds one step per tick and starts again at 0 after the maximum. With a maximum of 200 and a
    // tick of 100 ms, a full sweep takes about 20 seconds. The timer runs even while the frame is
    // hidden, and values set by a transmission are simply counted on from.
    pb1->setValue(pb1->value() >= pb1->maximum() ? 0 : pb1->value() + 1);
}

// ---------------------------------------------------------------- the window's side

namespace {
AbaTransmissao* aba(entry::FrmNotaFiscalEletronica& form) { return AbaTransmissao::da(form); }
} // namespace

void LadoTransmissaoNFe::montaAbas(entry::FrmNotaFiscalEletronica& form, QWidget* abaTransmissao, QGroupBox* outros)
{
    // The pointer is not kept because the constructor makes the form the owner; from here on the
    // object is reached through da.
    new AbaTransmissao(form, abaTransmissao, outros);
}

// Like the forwarding methods below, this does nothing when the form has no tab yet, so the window
// may call it before montaAbas.
void LadoTransmissaoNFe::ListaNotasNaoTransmitidas(entry::FrmNotaFiscalEletronica& form, const QString& cnpj)
{
    if (auto* a = aba(form))
        a->ListaNotasNaoTransmitidas(cnpj);
}

void LadoTransmissaoNFe::ListaNotasTransmitidas(entry::FrmNotaFiscalEletronica& form, const QString& cnpj,
                                                bool primeiraPagina, bool paraTras)
{
    if (auto* a = aba(form))
        a->ListaNotasTransmitidas(cnpj, primeiraPagina, paraTras);
}

void LadoTransmissaoNFe::ListaNotasExportadas(entry::FrmNotaFiscalEletronica& form, const QString& cnpj)
{
    if (auto* a = aba(form))
        a->ListaNotasExportadas(cnpj);
}

void LadoTransmissaoNFe::MostraDestinatario(entry::FrmNotaFiscalEletronica& form, const QString& texto)
{
    if (auto* a = aba(form))
        a->MostraDestinatario(texto);
}

void LadoTransmissaoNFe::HabilitaCfopBaixaEstoque(entry::FrmNotaFiscalEletronica& form, bool habilitado)
{
    if (auto* a = aba(form))
        a->HabilitaCfopBaixaEstoque(habilitado);
}

// Hands the entry side an object through which it can build and refresh this tab. The call is
// qualified because the function of the same name in this namespace would otherwise hide it.
void instalaLadoTransmissao() { entry::instalaLadoTransmissao(std::make_unique<LadoTransmissaoNFe>()); }

} // namespace nfe::transmission
