/*
 * Builds the main window and runs its menus from one list of entries. EntradasMenu() gives each
 * item its control name, form, title and action; montaMenus() turns the list into Qt actions, and
 * a click travels by control name through aciona() to executa(), which opens the form, closes the
 * window or asks for a password first. The first show starts two timers and schedules carrega(),
 * which runs once to hide entries, fill reference tables and read the audio settings. Password
 * prompts come through the shared hooks of ganchosPrincipal(), which refuse until they are
 * connected.
 */
#include "mdicadastros.h"

#include "cargasreferencia.h"
#include "frmconfgerais.h"

#include "core/arquivos.h"
#include "core/configini.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "widgets/faltaesquema.h"
#include "widgets/formularios.h"
#include "core/insertupdate.h"
#include "core/registros.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {
namespace {

using Acao = EntradaMenu::Acao;
using platform::Icon;

// The menus, in the order they appear; a submenu names its parent.
struct Menu {
    // Both the key that entries use to name their menu and the object name by which menu() finds
    // it again.
    const char* nome;
    const char16_t* legenda;
    // Empty puts the menu on the bar itself; otherwise it must be the nome of another row, because
    // montaMenus() looks the parent up in this same table.
    const char* pai;
    // Set on top menus alone. Hiding mnuFinanceiro also puts mnuNotaFiscalEletronica out of reach,
    // though that row says false.
    bool soRoot;
};
constexpr Menu Menus[] = {
    {"mnuCadastros", u"&Cadastros", "", false},
    {"mnuProdutos", u"Produtos", "mnuCadastros", false},
    {"mnuFinanceiro", u"Financeiro", "", true},
    {"mnuNotaFiscalEletronica", u"Nota Fiscal Eletronica", "mnuFinanceiro", false},
    {"mnuRelatorios", u"Relatórios", "", true},
    {"mnuUtilitarios", u"Utilitários", "", true},
    {"mnuChamados", u"Chamados", "", false},
    {"mnuOrcamentos", u"Orçamentos", "", true},
};
// Entries of the menu bar itself that only a root installation sees.
constexpr const char* EntradasSoRoot[] = {"mnu_permite"};

// Turns the literals of one row into an EntradaMenu. A row that stops after acao is modal and
// visible; menu and formulario may be empty, for an entry on the bar itself and for one that opens
// no form.
EntradaMenu entrada(const char* menu, const char* controle, const char16_t* legenda, const char* formulario,
                    const char16_t* titulo, Acao acao, bool modal = true, bool oculto = false)
{
    return {QString::fromLatin1(menu),
            QString::fromLatin1(controle),
            QString::fromUtf16(legenda),
            QString::fromUtf8(formulario),
            QString::fromUtf16(titulo),
            acao,
            modal,
            oculto};
}

QList<EntradaMenu> montaEntradas()
{
    // These constants give names to the positional flags: oculto is the last argument and cannot
    // be passed without modal before it.
    const bool modal = true;
    const bool oculto = true;
    QList<EntradaMenu> e;
    // &Cadastros
    e << entrada("mnuCadastros", "mnuAgenda", u"&Agenda", "FrmAgenda", u"AGENDA", Acao::Portao)
      << entrada("mnuCadastros", "mnucliente", u"&Clientes", "FrmCadCli", u"Cadastro de Clientes", Acao::Portao)
      << entrada("mnuProdutos", "mnuAcerto", u"Acerto de estoque", "FrmAcertoEstoque", u"Acerto de Estoque",
                 Acao::Portao)
      << entrada("mnuProdutos", "mnucad", u"Cadastro", "FrmProdutos", u"CADASTROS DE PRODUTOS", Acao::Portao)
      << entrada("mnuProdutos", "MNUCFOP", u"Regra Conversão CFOP", "FrmTabelaConversao",
                 u"Regra de Conversão de CFOP", Acao::Portao)
      << entrada("mnuProdutos", "MNUCST", u"Regra Conversão CST", "frmRegraCst", u"Regra de Conversão de CST",
                 Acao::Portao)
      << entrada("mnuCadastros", "MnuCadForn", u"Fornecedor", "FrmCadForn", u"CADASTRO DE FORNECEDORES",
                 Acao::Portao)
      << entrada("mnuCadastros", "Mnucademp", u"&Empresa", "FrmCadProp", u"CADASTRO DE EMPRESA", Acao::Portao)
      << entrada("mnuCadastros", "mnuFuncionario", u"&Funcionário", "FrmCadFunc", u"Cadastro de Funcionários",
                 Acao::Portao)
      << entrada("mnuCadastros", "mnuOperador", u"Operador", "frmCadOperador", u"CADASTRO DE OPERADOR",
                 Acao::Portao)
      << entrada("mnuCadastros", "mnutransp", u"Transportadora", "frmcadtransp", u"Cadastro de Transportadora",
                 Acao::Portao)
      << entrada("mnuCadastros", "Cidades", u"Cidades", "", u"", Acao::Nenhuma, modal, oculto)
      << entrada("mnuCadastros", "MnucadContas", u"&Descrição de Contas", "FrmCadDescCont",
                 u"Cadastro de Descrição de Contas", Acao::Portao)
      << entrada("mnuCadastros", "btnforma", u"Formas de &Pagamento", "FrmCadFormPag",
                 u"Cadastro de Formas de Pagamento", Acao::Portao)
      << entrada("mnuCadastros", "mnuEmissNota", u"Emissão de Nota Fiscal", "", u"", Acao::Nenhuma, modal, oculto)
      << entrada("mnuCadastros", "msnccusto", u"Centro de Custo", "frmCadCentroCusto",
                 u"Cadastro de Centro de Custo", Acao::Portao)
      << entrada("mnuCadastros", "mnuconv", u"Tabela de Conversão", "FrmTabelaConversao",
                 u"Regra de Conversão de CFOP", Acao::Portao);
    // Financeiro
    e << entrada("mnuNotaFiscalEletronica", "cmdNFe", u"NFe 4.0", "FrmNotaFiscalEletronica",
                 u"Nota Fiscal Eletrônica Versão - 4.0", Acao::Livre)
      << entrada("mnuNotaFiscalEletronica", "btnNFSE", u"Gerar NFSE", "FrmEmissaoNFSE", u"Emissão de NFSE",
                 Acao::Portao)
      << entrada("mnuNotaFiscalEletronica", "mnuRegistroNfe", u"Configurações NFe (registro)", "frmDadosRegistro",
                 u"Editor do Registro de NFe (configurações) NFe - 3.10", Acao::Portao)
      << entrada("mnuFinanceiro", "mnuContasAPagar", u"Contas a Pagar", "FrmContas", u"Contas a Pagar", Acao::Portao)
      << entrada("mnuFinanceiro", "mnuBoletos", u"Boletos", "FrmControleBoletos", u"Boletos", Acao::Livre)
      << entrada("mnuFinanceiro", "mnucontrec", u"Contas à Receber", "frmContasReceber", u"Contas a Receber",
                 Acao::Portao)
      << entrada("mnuFinanceiro", "mnuFpgt", u"Contas Fixas", "FrmCadContas", u"Cadastro Plano de Contas",
                 Acao::Portao)
      << entrada("mnuFinanceiro", "btnvendonl", u"Vendas On Line", "FrmPedidosOnline", u"Pedidos On-Line",
                 Acao::Livre)
      << entrada("mnuFinanceiro", "btnmovcaixa", u"Mov. Caixa", "FrmMov", u"Movimentação", Acao::Portao, modal,
                 oculto)
      << entrada("mnuFinanceiro", "btncont", u"Conta Corrente", "FrmContCorret", u"Movimentação Contas",
                 Acao::Portao)
      << entrada("mnuFinanceiro", "btnfolha", u"Folha Pagamento", "FrmFolhaPag",
                 u"Lançamento e Consulta de Folha de Pagamento - Funcionários", Acao::Portao, modal, oculto);
    // Relatórios
    e << entrada("mnuRelatorios", "Cont_recb", u"&Contas à Receber", "FrmRel_ContasRec",
                 u"Relatorio de Contas a Receber", Acao::Portao)
      << entrada("mnuRelatorios", "mnurelvendas", u"Vendas", "frmrelvendas", u"Relatorio de Vendas e Compras",
                 Acao::Portao);
    // With no menu it goes straight on the bar, between Relatórios and Utilitários, because
    // position follows the order of this list. Its control name also stands in EntradasSoRoot,
    // which hides it from other database users.
    e << entrada("", "mnu_permite", u"&Permissão", "FrmPermissao", u"Permissão", Acao::Permissao);
    // Utilitários
    e << entrada("mnuUtilitarios", "btncob", u"Cobrança", "FrmCobrança", u"Cobrança", Acao::Portao)
      << entrada("mnuUtilitarios", "mnuetiq", u"Etiquetas", "FrmEtiq", u"Emissão de Etiquetas", Acao::Portao)
      << entrada("mnuUtilitarios", "btncalend", u"Calendário", "", u"", Acao::Nenhuma, modal, oculto)
      << entrada("mnuUtilitarios", "btnbradesco", u"Boletos Comercial", "Boletos_php", u"Emissão Boletos",
                 Acao::Portao)
      << entrada("mnuUtilitarios", "btnmesal", u"Boletos Mensal", "Boletos_php2", u"Emissão Boletos Mensal",
                 Acao::Portao)
      << entrada("mnuUtilitarios", "btnbolemail", u"Boletos Enviar E-mail", "FrmBoletos",
                 u"Envio de Boletos por E-mail", Acao::Portao)
      << entrada("mnuUtilitarios", "btnboletos", u"Boletos Caixa", "", u"", Acao::Nenhuma, modal, oculto)
      << entrada("mnuUtilitarios", "btnduplic", u"Emitir Duplicatas", "", u"", Acao::Nenhuma)
      << entrada("mnuUtilitarios", "mnuCheques", u"Cheques", "FrmPreencherCheques",
                 u"Preenchimento e Impressão de Cheques", Acao::Livre)
      << entrada("mnuUtilitarios", "mnutabu", u"Tabulação", "FrmCadTabula", u"Configuração de Tabulação",
                 Acao::Livre)
      << entrada("mnuUtilitarios", "btnimport", u"Importar", "Frmimport", u"Importar e Exportar", Acao::Portao)
      << entrada("mnuUtilitarios", "mnuacertarnfe", u"Acertar NFe", "FRMACERTANFE", u"Acertar NFe",
                 Acao::AcertaNfe);
    // Not listed in EntradasSoRoot, so it stays visible for every database user; the
    // administrator's password asked for in executa() is what guards it.
    e << entrada("", "mnuconf", u"Configurações", "FrmConfGerais", u"CONFIGURAÇÕES GERAIS", Acao::Configuracoes);
    // Chamados
    e << entrada("mnuChamados", "CHAMADONOVO", u"Novo Chamado", "FRMCHAMADOS", u"CHAMADOS", Acao::Portao, false)
      << entrada("mnuChamados", "btnsuport", u"Ajuda Suporte", "FrmAjuda", u"Ajuda", Acao::Portao);
    // Orçamentos
    e << entrada("mnuOrcamentos", "Orcamento", u"Orcamento", "frmOrcamento", u"Orçamento", Acao::Portao)
      << entrada("mnuOrcamentos", "ConsultaOrcamento", u"ConsultaOrcamento", "FrmConsultaOrcamento",
                 u"Consulta de Orçamentos", Acao::Portao);
    // Last in the list, so last on the bar; it names no form and closes the window.
    e << entrada("", "mnuSair", u"&Sair", "", u"", Acao::Sair);
    return e;
}

// Looks at the configured user name, exactly as written: "Root" would not count.
bool ehRoot() { return core::ini().INI_USUARIO == QLatin1String("root"); }

// Marks a fill as done. The first call queues the column and its value in shared state and the
// second sends them, so nothing else may be queued in between. The update has no condition, which
// fits a table kept to one settings row.
void gravaFlag(const QString& coluna)
{
    core::AdicionaCampoValor(coluna, QStringLiteral("S"));
    core::ExecutaUpdate(QStringLiteral("CONFIGURA"), QString());
}

// Anything but "S", an empty value included, reads as off, so the fill behind the flag is tried
// again.
bool flagLigada(const QString& coluna) { return core::LeConfigura(coluna) == QLatin1String("S"); }

bool pedeSenhaAdm();
bool confereSenhaMestra(QWidget* parent);

} // namespace

// Empty until carrega() reads the setting; the reference lets callers replace the value for the
// whole program.
QString& REPRODUTOR_AUDIO()
{
    static QString v;
    return v;
}

QString& DIRETORIO_AUDIOS()
{
    static QString v;
    return v;
}

namespace {
// Until the real prompts are connected both passwords are refused, so the guarded entries stay
// shut rather than open.
GanchosPrincipal ganchosPadrao()
{
    GanchosPrincipal g;
    g.PedeSenhaAdm = [] { return false; };
    g.ConfereSenhaMestra = [](QWidget*) { return false; };
    g.AvisaTecnicoOcioso = [] {};
    return g;
}
} // namespace

// The set is built at the first call and then shared: a hook assigned through the reference takes
// effect at the next click or timer tick.
GanchosPrincipal& ganchosPrincipal()
{
    static GanchosPrincipal g = ganchosPadrao();
    return g;
}

void reiniciaGanchosPrincipal() { ganchosPrincipal() = ganchosPadrao(); }

namespace {
// A hook may have been emptied, and calling an empty std::function throws; here that counts as a
// refusal. The same holds for confereSenhaMestra() below.
bool pedeSenhaAdm()
{
    const GanchosPrincipal& g = ganchosPrincipal();
    return g.PedeSenhaAdm && g.PedeSenhaAdm();
}
bool confereSenhaMestra(QWidget* parent)
{
    const GanchosPrincipal& g = ganchosPrincipal();
    return g.ConfereSenhaMestra && g.ConfereSenhaMestra(parent);
}
} // namespace

// Built once and kept to the end of the program, so references to its entries stay valid for
// montaMenus() and executa().
const QList<EntradaMenu>& EntradasMenu()
{
    static const QList<EntradaMenu> e = montaEntradas();
    return e;
}

// Gives the warning text for one company, or nothing when none is due. dias counts from hoje to
// the expiry: -1 says it has expired, 0 that it expires today, 1 to 30 how many days are left, and
// 31 gives no message. hoje is passed in, so the result depends on the arguments alone.
std::optional<QString> MensagemVencimentoCertificado(const QString& codigo, const QString& nome,
                                                     const QString& vencimento, const QDate& hoje)
{
    const std::optional<QDate> data = core::LeData(vencimento);
    // A blank or unreadable date gives no warning, as there is nothing to count from.
    if (!data)
        return std::nullopt;
    const QString empresa = QStringLiteral("O certificado digital da empresa '") + codigo + QStringLiteral(" - ")
                            + nome + QStringLiteral("' ");
    const qint64 dias = hoje.daysTo(*data);
    if (dias < 0)
        return empresa + QStringLiteral("venceu dia '") + vencimento + QStringLiteral("', verifique.");
    if (dias == 0)
        return empresa + QStringLiteral("vence hoje, verifique.");
    if (dias <= 30)
        return empresa + QStringLiteral("vence em ") + QString::number(dias) + QStringLiteral(" dia(s) ('")
               + vencimento + QStringLiteral("'), verifique.");
    return std::nullopt;
}

// The title carries the date and time, so it has to be built again at each Timer1 tick to stay
// current.
QString TituloPrincipal()
{
    const core::ConfiguracaoIni& c = core::ini();
    return QStringLiteral("<< Korvanto - Versão ") + core::sessao().VERSAO_SISTEMA + QStringLiteral(" >> << Conexão: ")
           + c.INI_BANCO + QLatin1Char('@') + c.INI_IP + QStringLiteral(" >> << ") + c.INI_EMPRESA
           + QStringLiteral(" >> ") + core::DataAtual() + QLatin1Char(' ') + core::HoraAtual();
}

MDICadastros::MDICadastros(QWidget* parent)
    : QDialog(parent)
    , m_menus(new QMenuBar(this))
    , m_timer1(new QTimer(this))
    , m_timer2(new QTimer(this))
{
    setObjectName(QStringLiteral("MDICadastros"));
    core::marcaJanelaPrincipal(this);
    setWindowTitle(tr("Korvanto"));
    // Replaces the dialog's usual flags, so that the window gets minimise and maximise buttons
    // like an ordinary main window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    m_menus->setObjectName(QStringLiteral("menuPrincipal"));
    auto* area = new QMdiArea;
    area->setObjectName(QStringLiteral("areaMdi"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    // A QDialog has no menu bar of its own; the layout keeps this one along the top and gives the
    // rest to the MDI area.
    raiz->setMenuBar(m_menus);
    raiz->addWidget(area);
    montaMenus();

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Only the interval is set here; showEvent() starts both timers, so neither ticks for a window
    // that was never shown.
    m_timer1->setInterval(3000);
    connect(m_timer1, &QTimer::timeout, this, &MDICadastros::Timer1_Timer);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(10000);
    connect(m_timer2, &QTimer::timeout, this, &MDICadastros::Timer2_Timer);

    QSize tamanho(1024, 720);
    // Each side is limited by itself: on a screen with 1366 x 700 free, 1024 x 720 becomes 1024 x
    // 700.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        tamanho = tamanho.boundedTo(tela->availableGeometry().size());
    resize(tamanho);
}

void MDICadastros::montaMenus()
{
    QHash<QString, QMenu*> menus;
    // Returns the menu of that name and creates it on first use, parent first: asking for
    // mnuProdutos creates mnuCadastros if it is not there yet. It is a std::function because the
    // lambda calls itself. A menu therefore takes its place when the first entry needs it, not by
    // its row in Menus.
    std::function<QMenu*(const QString&)> garante = [&](const QString& nome) -> QMenu* {
        if (QMenu* m = menus.value(nome))
            return m;
        for (const Menu& d : Menus) {
            if (nome != QLatin1String(d.nome))
                continue;
            const QString pai = QString::fromLatin1(d.pai);
            QMenu* m = pai.isEmpty() ? m_menus->addMenu(QString::fromUtf16(d.legenda))
                                     : garante(pai)->addMenu(QString::fromUtf16(d.legenda));
            m->setObjectName(nome);
            // A menu shows on the bar through its own action; with the name on both, menu() finds
            // the one and acao() the other.
            m->menuAction()->setObjectName(nome);
            menus.insert(nome, m);
            return m;
        }
        // A misspelt menu name in the entry list stops the window from being built, rather than
        // losing the entry unnoticed.
        throw core::Erro(QStringLiteral("menu desconhecido: ") + nome);
    };
    for (const EntradaMenu& e : EntradasMenu()) {
        QAction* a = e.menu.isEmpty() ? m_menus->addAction(e.legenda) : garante(e.menu)->addAction(e.legenda);
        // This name is what acao() searches for, so carrega() can hide the entry later.
        a->setObjectName(e.controle);
        a->setVisible(!e.oculto);
        const QString controle = e.controle;
        // The lambda keeps the control name alone, and aciona() finds the entry again at the
        // click.
        connect(a, &QAction::triggered, this, [this, controle] { aciona(controle); });
    }
}

// Searches the submenus too and compares names with their exact case. carrega() uses the result
// without a test, so the names it passes must exist in the entry list.
QAction* MDICadastros::acao(const QString& controle) const
{
    for (QAction* a : m_menus->findChildren<QAction*>())
        if (a->objectName() == controle)
            return a;
    return nullptr;
}

QMenu* MDICadastros::menu(const QString& nome) const { return m_menus->findChild<QMenu*>(nome); }

void MDICadastros::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // A window can be shown many times; the timers and the load belong to the first.
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_timer1->start();
    m_timer2->start();
    // A zero delay puts the load off until control is back in the event loop, so showEvent()
    // returns first and the load's messages appear over a window already shown.
    if (!m_carregado)
        QTimer::singleShot(0, this, &MDICadastros::carrega);
}

namespace {
// A load step that meets a column or table an older database lacks is skipped;
// the login has told the operator that the base must be brought up to date.
template <class F>
void passoDaCarga(F&& passo)
{
    try {
        passo();
    } catch (const core::Erro& e) {
        // Other errors go on to the caller. As each step has its own call, one that is skipped
        // does not hold back those after it.
        if (!core::FaltaNoEsquema(e))
            throw;
    }
}
} // namespace

void MDICadastros::carrega()
{
    if (m_carregado)
        return;
    // Set before the work, because the messages of the load run the event loop, and a scheduled
    // call arriving then must find the load already taken.
    m_carregado = true;
    // 1. Centred on the screen.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        // On a screen 1920 wide a window of 1024 starts 448 from the left edge, as (1920 - 1024) /
        // 2.
        const QRect g = tela->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    // 2. Whole menus only for an installation whose database user is the server's administrator.
    if (!ehRoot()) {
        for (const Menu& d : Menus)
            if (d.soRoot)
                menu(QString::fromLatin1(d.nome))->menuAction()->setVisible(false);
        for (const char* nome : EntradasSoRoot)
            acao(QString::fromLatin1(nome))->setVisible(false);
    }
    // 3.
    acao(QStringLiteral("btnduplic"))->setVisible(false);
    // 4 to 9.
    preencheReferencias();
    // 10.
    passoDaCarga([] { REPRODUTOR_AUDIO() = core::LeConfigura(QStringLiteral("CONF_REPRO_AUDIO_CH")); });
    // A step apart from the audio player's, so a base that lacks one column still gives the other.
    passoDaCarga([] { DIRETORIO_AUDIOS() = core::LeConfigura(QStringLiteral("CONF_DIRET_AUDIOS_CH")); });
}

void MDICadastros::preencheReferencias()
{
    // The flags live in the one settings row: without it every flag would read
    // empty and no flag update would stick, so the fills would run at every start.
    passoDaCarga([] { GarantaLinhaConfigura(); });
    CargasReferencia& cargas = cargasReferencia();
    const QString cfop = QStringLiteral("CONF_VERIFICA_CFOP");
    // The pattern of the fills: a flag already "S" skips the loader, and the flag is written only
    // after the loader returns true. A fill that fails is thus tried again at the next start.
    passoDaCarga([&] {
        if (!flagLigada(cfop) && cargas.CarregaTabelaCfop())
            gravaFlag(cfop);
    });
    const QString cidades = QStringLiteral("CONF_VERIF_CIDADE_ESTADO");
    passoDaCarga([&] {
        if (!flagLigada(cidades)) {
            // The result is kept instead of tested at once, so the cities are still loaded when
            // the states fail. The flag needs both, so after a failure of either the pair runs
            // again at the next start.
            const bool estados = cargas.CriaTabelaEstados();
            if (cargas.CriaTabelaCidades() && estados)
                gravaFlag(cidades);
        }
    });
    const QString cest = QStringLiteral("CONF_VERIF_TAB_CEST");
    passoDaCarga([&] {
        if (!flagLigada(cest) && cargas.CarregaTabelaCest())
            gravaFlag(cest);
    });
    passoDaCarga([&] {
        // This column is a setting and not a mark of work done: while it is "S" and the file lies
        // beside the program, the import runs at every start.
        if (core::LeConfigura(QStringLiteral("CONF_IMPR_IMPOSTO_CUPOM")) == QLatin1String("S")) {
            const QString ibpt = platform::pastaPrograma() + QStringLiteral("/TabelaIBPT.csv");
            if (!core::ArquivoExiste(ibpt).isEmpty())
                cargas.ImportaIbpt(ibpt, true, nullptr, this);
        }
    });
    // In a step of its own, so a base without the certificate column only loses the warning.
    passoDaCarga([&] { AvisaVencimentoCertificado(); });
    const QString aliquotas = QStringLiteral("CONF_ALIQUOTAS_INTERESTADUAIS_CRIADAS");
    passoDaCarga([&] {
        if (!flagLigada(aliquotas) && cargas.CriaAliquotasInterestaduais())
            gravaFlag(aliquotas);
    });
}

void MDICadastros::AvisaVencimentoCertificado()
{
    // The order in which the fields are queued is the order in which they are read below: code at
    // 0, name at 1, expiry at 2.
    core::AdicionaCampo(QStringLiteral("EMP_COD"));
    core::AdicionaCampo(QStringLiteral("EMP_NOM"));
    core::AdicionaCampo(QStringLiteral("EMP_VENCIMENTOCERTIFICADO"));
    core::AdicionaTabela(QStringLiteral("EMPRESAS"));
    core::Registros rs;
    core::ExecutaSelect(rs);
    // Read once, so every company is judged by the same day even if a message stays open past
    // midnight.
    const QDate hoje = platform::hoje();
    for (; !rs.eof(); rs.proximo()) {
        const auto texto = MensagemVencimentoCertificado(rs.texto(0), rs.texto(1), rs.texto(2), hoje);
        if (texto)
            platform::interaction().show(this, {QStringLiteral("Atenção"), *texto, Icon::Information});
    }
}

void MDICadastros::Timer1_Timer()
{
    // Done before the test for a running save, so the clock in the title keeps going while the
    // program's end is put off.
    setWindowTitle(TituloPrincipal());
    // A save under way finishes first; the next tick ends the program.
    if (platform::EscritaEmAndamento::ativa())
        return;
    // A file of this name beside the program ends it within about one interval of 3 seconds;
    // ArquivoExiste() answers with a text, empty when there is no file.
    if (!core::ArquivoExiste(platform::pastaPrograma() + QStringLiteral("/derruba.txt")).isEmpty())
        platform::encerraPrograma();
}

void MDICadastros::Timer2_Timer()
{
    // The hook may have been emptied, so it is tested before the call; this happens every 10
    // seconds.
    if (const auto& aviso = ganchosPrincipal().AvisaTecnicoOcioso)
        aviso();
}

// A control name that is not in the list is ignored without a message.
void MDICadastros::aciona(const QString& controle)
{
    for (const EntradaMenu& e : EntradasMenu()) {
        if (e.controle == controle) {
            executa(e);
            return;
        }
    }
}

void MDICadastros::executa(const EntradaMenu& e)
{
    // Portao and Livre share a branch here and part in abreFormulario(). The three guarded actions
    // ask for their password first, and the form opens only after a yes.
    switch (e.acao) {
    case Acao::Nenhuma:
        return;
    case Acao::Sair:
        // Goes through closeEvent(), so the menu entry and the window's close button end the
        // program in the same way.
        close();
        return;
    case Acao::Portao:
    case Acao::Livre:
        abreFormulario(e);
        return;
    case Acao::Permissao:
        if (pedeSenhaAdm()) {
            abreFormulario(e);
            return;
        }
        platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            QStringLiteral("Impossível Acessar esse Módulo com esse nível de senha"),
                                            Icon::Critical});
        return;
    case Acao::Configuracoes:
        // Unlike Permissao, a refusal here brings no further message from this window.
        if (pedeSenhaAdm())
            abreFormulario(e);
        return;
    case Acao::AcertaNfe:
        if (confereSenhaMestra(this)) {
            abreFormulario(e);
            return;
        }
        platform::interaction().show(this, {QStringLiteral("Atenção"), QStringLiteral("Senha invalida"),
                                            Icon::Critical});
        return;
    }
}

void MDICadastros::abreFormulario(const EntradaMenu& e)
{
    try {
        // Portao alone takes the protected way. The actions whose password was checked in
        // executa() open directly, like Livre, and that way is modal whatever e.modal says;
        // CHAMADONOVO, the one entry with modal false, is a Portao.
        if (e.acao == Acao::Portao)
            core::abreFormularioProtegido(e.formulario, e.titulo, this, e.modal);
        else
            core::abreFormularioModal(e.formulario, e.titulo, this);
    } catch (const platform::ProgramaEncerrado&) {
        // Must stand before the general handler, so that ending the program from inside a form is
        // not reported as a form that failed to open.
        throw;
    } catch (const std::exception& falha) {
        // A core::Erro carries its message as a QString in texto(); for other exceptions the bytes
        // of what() are read as UTF-8.
        const auto* erro = dynamic_cast<const core::Erro*>(&falha);
        const QString motivo = erro ? erro->texto() : QString::fromUtf8(falha.what());
        platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            tr("Não foi possível abrir a tela \"%1\" (%2).").arg(e.titulo, e.formulario)
                                                + QStringLiteral("\r\n") + motivo,
                                            Icon::Critical});
    }
}

void MDICadastros::closeEvent(QCloseEvent* ev)
{
    // Accepted first, because encerraPrograma() is not expected to come back here.
    ev->accept();
    platform::encerraPrograma();
}

void MDICadastros::keyPressEvent(QKeyEvent* ev)
{
    // Esc does not put the main window away.
    if (ev->key() == Qt::Key_Escape) {
        // QDialog answers Esc with reject(), so the key is taken here and does not reach the base
        // class.
        ev->accept();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace shell
