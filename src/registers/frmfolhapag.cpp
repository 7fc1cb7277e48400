/*
 * Runs the payroll sheet screen, where one employee's entries on a numbered sheet are typed,
 * listed, totalled, paid and printed. Sheet number and employee code together select what is
 * shown: leaving the code field loads the employee, and MostraFolhaPagamento then reads his
 * entries, computes the totals and refills the grid. Saving, deleting and paying each write first
 * and then go through that same method, so the screen follows the stored data. The entries and
 * totals it keeps in m_lancamentos and m_totais feed the receipt, and its paid flag drives the
 * blinking label. Focus and Enter handling sits in eventFilter, which calls the methods named
 * after focus events.
 */
#include "frmfolhapag.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "widgets/camposformulario.h"
#include "widgets/editmonetario.h"
#include "widgets/frmpesquisa.h"
#include "core/globais.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "widgets/mascara.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace registers {
namespace {

// The detailed search over the active employees, from the text typed; the code chosen.
QString pesquisaFuncionarioAtivo(const QString& inicio)
{
    // The starting text travels through a global rather than an argument, so it has to be set
    // before PesquisaDetalhada is called.
    core::PESQUISA_INICIAL() = inicio;
    return core::PesquisaDetalhada(QStringLiteral("FUCOD"), QStringLiteral("funcionarios"),
                                   QStringLiteral("Pesquisa de funcionarios"), QStringLiteral("FUNOM"),
                                   QStringLiteral("FUCID"), QStringLiteral("FUEND"), QStringLiteral("FUTEL"),
                                   QStringLiteral("FUEMP"), QStringLiteral("FUSTATUS = 'A'"))
        .trimmed();
}

using core::nomeado;
using platform::Icon;

core::Conexao& cxFolhapag() { return core::CONEXAO_GERAL(); }

// This mask takes 19 characters, the same length the constructor allows in m_MskLan and the length
// of "dd/MM/yyyy HH:mm:ss".
const QString MASCARA_DATA_FOLHAPAG = QStringLiteral("##/##/#### ##:##:##");
const QString MASCARA_HORAS = QStringLiteral("##:##");
const QString PAGO = QStringLiteral("Pagamento Efetuado");

// Makes a money box that starts at zero. A calculated one is read-only and takes no focus, so
// neither Tab nor a click can land in a total.
core::EditMonetario* dinheiro(const char* nome, bool calculado = false)
{
    auto* e = nomeado(new core::EditMonetario, nome);
    e->setText(QStringLiteral("0,00"));
    if (calculado) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// Text that cannot be read as a number counts as zero, so an empty amount never stops an entry
// from being saved.
core::Decimal quantiaFolhapag(const QLineEdit* caixa)
{
    return core::LeNumeroTelaOuSql(caixa->text().trimmed()).value_or(core::Decimal(0));
}

// Takes the mask off before setting the text, so that the text need not fit it: a bare date has 10
// characters where the date mask has 19.
void semMascaraFolhapag(core::MascaraEdit* caixa, const QString& texto)
{
    caixa->setMask(QString());
    caixa->setText(texto);
}

// Tries the full moment first and then the date alone, which gives midnight: "05/03/2024" becomes
// 05/03/2024 00:00:00. A half-filled mask matches neither format and yields no value, which
// callers treat as a reason to stop.
std::optional<QDateTime> dataLancamento(const QString& texto)
{
    const QString t = texto.trimmed();
    for (const char* formato : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(formato));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// One grid column. The order of the table below must match the order of the cells
// MostraFolhaPagamento adds, and column 0 must stay the date because GrdMov_DblClick reads it back
// to find the entry to delete.
struct Coluna {
    const char16_t* titulo;
    int largura;
};
const Coluna COLUNAS_FOLHAPAG[] = {
    {u"Data Lancto.", 2200}, {u"Período/Falta", 2000}, {u"Vales/Ad.R$", 1200}, {u"Desp.Desc.R$", 1200},
    {u"Bonif. R$", 1200},    {u"H.Extra RS", 1200},    {u"H.Extra", 1200},     {u"Ferias R$", 1200},
    {u"13°Sal.R$", 1200},    {u"Outro R$", 1200},      {u"Observações", 11370},
};

} // namespace

// The fields are created without a parent and become children of the form when the layouts are
// attached to it; only the button group and the timer are given the form as parent here.
FrmFolhaPag::FrmFolhaPag(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtIdFolha(nomeado(new QLineEdit, "txtIdFolha"))
    , m_txtCod(nomeado(new QLineEdit, "txtCod"))
    , m_TXTNOMFU(nomeado(new QLineEdit, "TXTNOMFU"))
    , m_Picture_FOTO(nomeado(new QLabel, "Picture_FOTO"))
    , m_MskLan(nomeado(new core::MascaraEdit, "MskLan"))
    , m_OptTrab(nomeado(new QRadioButton(QStringLiteral("Trabalhando")), "OptTrab"))
    , m_OptInte(nomeado(new QRadioButton(QStringLiteral("Integral")), "OptInte"))
    , m_OptMeio(nomeado(new QRadioButton(QStringLiteral("Meio")), "OptMeio"))
    , m_opcoes(new QButtonGroup(this))
    , m_MskVales(dinheiro("MskVales"))
    , m_MskDespDesc(dinheiro("MskDespDesc"))
    , m_mskBoni(dinheiro("mskBoni"))
    , m_MskValHExt(dinheiro("MskValHExt"))
    , m_MsKHExt(nomeado(new core::MascaraEdit, "MsKHExt"))
    , m_mskFerias(dinheiro("mskFerias"))
    , m_msk13Salar(dinheiro("msk13Salar"))
    , m_mskOutros(dinheiro("mskOutros"))
    , m_TxtObs(nomeado(new QLineEdit, "TxtObs"))
    , m_MskSalar(dinheiro("MskSalar", true))
    , m_MskInss(dinheiro("MskInss", true))
    , m_MskTotDesp(dinheiro("MskTotDesp", true))
    , m_MskTotVales(dinheiro("MskTotVales", true))
    , m_MskTotRec(dinheiro("MskTotRec", true))
    , m_lblpago(nomeado(new QLabel, "lblpago"))
    , m_GrdMov(nomeado(new core::Grade, "GrdMov"))
    , m_tmLab(nomeado(new QTimer(this), "tmLab"))
{
    setObjectName(QStringLiteral("FrmFolhaPag"));
    setWindowTitle(QStringLiteral("Lançamento e Consulta de Folha de Pagamento - Funcionários"));

    m_txtIdFolha->setMaxLength(6);
    m_txtCod->setMaxLength(5);
    m_TXTNOMFU->setReadOnly(true);
    m_TXTNOMFU->setFocusPolicy(Qt::NoFocus);
    m_MskLan->setMaxLength(19);
    schema::LimitaLargura(m_TxtObs, QStringLiteral("FOLHA_PAGTO"), QStringLiteral("FO_OBS"));
    m_Picture_FOTO->setFixedSize(120, 150);
    m_Picture_FOTO->setScaledContents(true);
    m_Picture_FOTO->setFrameShape(QFrame::Box);
    // The group makes the three options exclusive and lets eventFilter ask with one call whether
    // any is chosen.
    m_opcoes->addButton(m_OptTrab);
    m_opcoes->addButton(m_OptInte);
    m_opcoes->addButton(m_OptMeio);

    // Enter goes to the next field in these; the remarks save instead.
    const QList<QWidget*> avancam {m_txtIdFolha, m_txtCod, m_MskLan, m_MskVales, m_MskDespDesc, m_mskBoni,
                                   m_MskValHExt, m_MsKHExt, m_mskFerias, m_msk13Salar, m_mskOutros};
    for (QWidget* c : avancam)
        core::ComportamentoCampo::aplica(c);
    // Enter must not advance from the remarks, because eventFilter uses it there to save the
    // entry.
    core::ComportamentoCampo::Opcoes semAvancar;
    semAvancar.enterAvanca = false;
    core::ComportamentoCampo::aplica(m_TxtObs, semAvancar);
    // Qt runs the filter installed last first, so the form sees these events before any filter
    // installed on the same fields earlier.
    for (QObject* o : std::initializer_list<QObject*> {m_txtCod, m_MskLan, m_MsKHExt, m_TxtObs, m_OptTrab, m_OptInte,
                                                       m_OptMeio})
        o->installEventFilter(this);
    // clicked comes from the user's action and not from setChecked, so clearing the options or
    // choosing one by code does not move the focus.
    for (QRadioButton* o : {m_OptTrab, m_OptInte, m_OptMeio})
        connect(o, &QRadioButton::clicked, this, [this] { m_MskVales->setFocus(); });

    auto* cabecalho = new QGridLayout;
    cabecalho->addWidget(new QLabel(QStringLiteral("N° - Folha")), 0, 0);
    cabecalho->addWidget(m_txtIdFolha, 0, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("Código")), 0, 2);
    cabecalho->addWidget(m_txtCod, 0, 3);
    cabecalho->addWidget(new QLabel(QStringLiteral("Nome")), 0, 4);
    cabecalho->addWidget(m_TXTNOMFU, 0, 5);
    cabecalho->addWidget(new QLabel(QStringLiteral("Data lançamento")), 1, 0);
    cabecalho->addWidget(m_MskLan, 1, 1);
    auto* faltas = nomeado(new QGroupBox(QStringLiteral("Período de Faltas")), "fraFaltas");
    auto* linhaFaltas = new QHBoxLayout(faltas);
    linhaFaltas->addWidget(m_OptTrab);
    linhaFaltas->addWidget(m_OptInte);
    linhaFaltas->addWidget(m_OptMeio);
    cabecalho->addWidget(faltas, 1, 2, 1, 4);

    auto* valores = new QGridLayout;
    const std::pair<const char16_t*, QWidget*> digitados[] = {
        {u"Vales/Adto.", m_MskVales},   {u"Desp./Desconto R$", m_MskDespDesc}, {u"Bonificações R$", m_mskBoni},
        {u"H. Extras R$", m_MskValHExt}, {u"Horas Extras", m_MsKHExt},          {u"Férias R$", m_mskFerias},
        {u"13° Salário R$", m_msk13Salar}, {u"Outros R$", m_mskOutros},
    };
    int n = 0;
    for (const auto& [rotulo, caixa] : digitados) {
        // Four fields to a line, each label one row above its box: n = 5 gives label row 5 / 4 * 2
        // = 2, box row 3, column 1. The eight fields fill rows 0 to 3, which is why the remarks
        // start at row 4; a ninth field would collide with them.
        valores->addWidget(new QLabel(QString::fromUtf16(rotulo)), n / 4 * 2, n % 4);
        valores->addWidget(caixa, n / 4 * 2 + 1, n % 4);
        ++n;
    }
    valores->addWidget(new QLabel(QStringLiteral("Observações")), 4, 0);
    valores->addWidget(m_TxtObs, 5, 0, 1, 4);

    auto* totais = new QGridLayout;
    const std::pair<const char16_t*, QWidget*> calculados[] = {
        {u"Valor Piso Salarial R$", m_MskSalar},      {u"Valor INSS R$", m_MskInss},
        {u"Valor Geral de Desconto R$", m_MskTotDesp}, {u"Valor Total de Vales R$", m_MskTotVales},
        {u"Total a Receber R$", m_MskTotRec},
    };
    n = 0;
    for (const auto& [rotulo, caixa] : calculados) {
        totais->addWidget(new QLabel(QString::fromUtf16(rotulo)), 0, n);
        totais->addWidget(caixa, 1, n);
        ++n;
    }
    // After the loop n is 5, one past the last total, so the paid label stands to the right of the
    // total to receive.
    totais->addWidget(m_lblpago, 1, n);

    struct Botao {
        const char* nome;
        const char16_t* legenda;
        void (FrmFolhaPag::*acao)();
    };
    const Botao botoes[] = {
        {"btnNovo", u"Novo", &FrmFolhaPag::btnNovo_Click},
        {"btnsalvar", u"Salvar", &FrmFolhaPag::btnsalvar_Click},
        {"btnexcluir", u"Excluir", nullptr},
        {"btnPagtoFolha", u"Pagamento", &FrmFolhaPag::btnPagtoFolha_Click},
        {"btnIndv", u"Individual", &FrmFolhaPag::btnIndv_Click},
        {"btnlistagem", u"Listagem", &FrmFolhaPag::btnlistagem_Click},
        {"Command3", u"", nullptr},
        {"btnReImpr", u"Reimprimir", nullptr},
        {"btnExit", u"Sair", &FrmFolhaPag::btnExit_Click},
    };
    auto* linhaBotoes = new QHBoxLayout;
    for (const Botao& d : botoes) {
        auto* botao = nomeado(new QPushButton(QString::fromUtf16(d.legenda)), d.nome);
        // An auto-default button in a dialog is pressed by Enter, a key this form needs for moving
        // between fields and saving.
        botao->setAutoDefault(false);
        linhaBotoes->addWidget(botao);
        if (d.acao)
            connect(botao, &QPushButton::clicked, this, d.acao);
        // The exit button is left out, so leaving the form does not depend on permissions. For the
        // save button, btnsalvar_Click reads a leading # in the caption as a refusal.
        if (QLatin1String(d.nome) != QLatin1String("btnExit"))
            protege(botao, QStringLiteral("CAPTION"));
        if (QLatin1String(d.nome) == QLatin1String("btnsalvar"))
            m_btnsalvar = botao;
    }

    // The signal counts rows without the fixed ones, while TextMatrix and GrdMov_DblClick count
    // them: with one fixed row, the first entry arrives as 0 and is passed on as 1.
    connect(m_GrdMov, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { GrdMov_DblClick(linha + m_GrdMov->FixedRows()); });
    m_tmLab->setInterval(300);
    connect(m_tmLab, &QTimer::timeout, this, &FrmFolhaPag::tmLab_Timer);

    auto* topo = new QHBoxLayout;
    auto* campos = new QVBoxLayout;
    campos->addLayout(cabecalho);
    campos->addLayout(valores);
    topo->addLayout(campos);
    topo->addWidget(m_Picture_FOTO, 0, Qt::AlignTop);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addLayout(totais);
    raiz->addWidget(m_GrdMov);
    raiz->addLayout(linhaBotoes);
    // Qt wants both widgets of a tab pair in the same window, so this must come after the layouts
    // have been attached to the form.
    const QList<QWidget*> ordem {m_txtIdFolha, m_txtCod, m_MskLan, m_OptTrab, m_OptInte, m_OptMeio, m_MskVales,
                                 m_MskDespDesc, m_mskBoni, m_MskValHExt, m_MsKHExt, m_mskFerias, m_msk13Salar,
                                 m_mskOutros, m_TxtObs};
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    Config_Grade();
}

// The timer runs from here on, but tmLab_Timer does nothing until a paid sheet is shown.
void FrmFolhaPag::carrega()
{
    core::TituloComEmpresa(this);
    ProximaFolha();
    m_tmLab->start();
}

// Brings the grid back to a heading row and one blank row. The headings are written after Clear,
// which would otherwise wipe them. The blank row stays last as entries are added, and
// GrdMov_DblClick relies on that.
void FrmFolhaPag::Config_Grade()
{
    m_GrdMov->setRows(2);
    m_GrdMov->setCols(int(std::size(COLUNAS_FOLHAPAG)));
    m_GrdMov->Clear();
    for (int c = 0; c < int(std::size(COLUNAS_FOLHAPAG)); ++c) {
        m_GrdMov->setColWidth(c, COLUNAS_FOLHAPAG[c].largura);
        m_GrdMov->setTextMatrix(0, c, QString::fromUtf16(COLUNAS_FOLHAPAG[c].titulo));
    }
}

// Proposes the sheet number for today's date. Going through a number is what drops the zero: a
// text such as "032024" becomes 32024, and is shown that way only if that sheet already has
// entries.
void FrmFolhaPag::ProximaFolha()
{
    const QString numero = NumeroFolhaDoDia(platform::hoje());
    const qlonglong valor = numero.toLongLong();
    // A sheet that has entries is shown as it is stored, without the month's leading zero.
    m_txtIdFolha->setText(FolhaTemLancamentos(valor) ? QString::number(valor) : numero);
}

// An exclusive group refuses to uncheck its chosen button, so exclusivity is lifted while all
// three are cleared. It must be put back, or several options could be checked at once.
void FrmFolhaPag::limpaOpcoes()
{
    m_opcoes->setExclusive(false);
    for (QRadioButton* o : {m_OptTrab, m_OptInte, m_OptMeio})
        o->setChecked(false);
    m_opcoes->setExclusive(true);
}

// The amounts the user types. The extra hours box is not among them because it holds hh:mm and not
// money.
QList<core::EditMonetario*> FrmFolhaPag::valoresDigitados() const
{
    return {m_MskVales, m_MskDespDesc, m_mskBoni, m_MskValHExt, m_mskFerias, m_msk13Salar, m_mskOutros};
}

void FrmFolhaPag::zeraValores()
{
    for (core::EditMonetario* e : valoresDigitados())
        e->setText(QStringLiteral("0,00"));
    for (core::EditMonetario* e : {m_MskSalar, m_MskInss, m_MskTotDesp, m_MskTotVales, m_MskTotRec})
        e->setText(QStringLiteral("0,00"));
}

// Gives the text stored in the entry and shown in the second grid column; it is empty when no
// option is checked.
QString FrmFolhaPag::faltaEscolhida() const
{
    if (m_OptInte->isChecked())
        return QStringLiteral("FALTA INTEGRAL");
    if (m_OptMeio->isChecked())
        return QStringLiteral("FALTA MEIO PER");
    if (m_OptTrab->isChecked())
        return QStringLiteral("TRABALHANDO");
    return QString();
}

// Loading can open a search or a question and can move the focus, which may bring this method up
// again; the flag drops such nested calls. It is reset on an exception too, since a flag left on
// would stop every later load from this field.
void FrmFolhaPag::txtCod_LostFocus()
{
    if (m_saindoDoCodigo)
        return;
    m_saindoDoCodigo = true;
    try {
        carregaFuncionario(m_txtCod->text().trimmed(), true);
    } catch (...) {
        m_saindoDoCodigo = false;
        throw;
    }
    m_saindoDoCodigo = false;
}

// Finds the employee, offers to reactivate an inactive one, shows name and photo and then loads
// his entries. podePesquisar is false when the code has just come from the search, so an unknown
// code then ends quietly instead of opening it again.
void FrmFolhaPag::carregaFuncionario(const QString& codigo, bool podePesquisar)
{
    // A code that is not an integer skips the query and goes back as an empty result.
    const auto le = [](const QString& c) {
        core::Registros r;
        if (core::InteiroDigitado(c))
            r = cxFolhapag().consulta(QStringLiteral("SELECT FUNOM, FUSTATUS, FUFOTO FROM FUNCIONARIOS WHERE FUCOD = ?"), {c});
        return r;
    };
    core::Registros r = le(codigo);
    if (r.eof()) {
        if (!podePesquisar)
            return;
        // An unknown code opens the search once; what it gives is loaded.
        const QString escolhido = pesquisaFuncionarioAtivo(m_txtCod->text());
        m_txtCod->setText(escolhido);
        m_txtCod->setFocus();
        r = le(escolhido);
        if (r.eof())
            return;
    }
    // Read again from the field, because the search may have replaced the code passed in; the
    // update below must hit the employee actually loaded.
    const QString atual = m_txtCod->text().trimmed();
    // The search lists only active employees, so this is reached mainly by typing the code.
    // Answering No stops before anything on screen is replaced.
    if (r.texto(QStringLiteral("FUSTATUS")) == u"I") {
        if (!platform::perguntaSimNao(this, QStringLiteral("Este funcionário foi excluido.\r\nDeseja reativar novamente?"),
                                      QStringLiteral("Atenção aviso de funcionário inativo"))) {
            m_txtCod->setFocus();
            return;
        }
        // Answered Yes: the employee is active again, as his register does on loading him.
        cxFolhapag().executa(QStringLiteral("UPDATE FUNCIONARIOS SET FUSTATUS = 'A' WHERE FUCOD = ?"), {atual});
    }
    // Only the date is put in for now; MskLan_GotFocus replaces it with date and time once the
    // user enters the field. If he never does, the entry is saved at midnight.
    semMascaraFolhapag(m_MskLan, platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    m_TXTNOMFU->setText(r.texto(QStringLiteral("FUNOM")));
    const QString foto = r.texto(QStringLiteral("FUFOTO"));
    // A missing or unreadable picture file also gives a null pixmap, so the box is cleared and
    // does not keep the previous employee's photo.
    const QPixmap imagem = foto.isEmpty() ? QPixmap() : QPixmap(foto);
    if (imagem.isNull())
        m_Picture_FOTO->clear();
    else
        m_Picture_FOTO->setPixmap(imagem);
    MostraFolhaPagamento();
}

// Each entry into the field discards what it held and stamps the current moment. The seconds
// matter, as a second entry for the same employee, sheet and moment is refused on saving.
void FrmFolhaPag::MskLan_GotFocus()
{
    m_MskLan->setMask(QString());
    m_MskLan->setText(QString());
    m_MskLan->setMask(MASCARA_DATA_FOLHAPAG);
    m_MskLan->setText(platform::agora().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

// The mask goes on at the first visit only, after which the text is left alone. Valid hours
// already in the box are put back once the mask is set; anything else is dropped.
void FrmFolhaPag::MsKHExt_GotFocus()
{
    if (m_MsKHExt->Mask().isEmpty()) {
        const QString antes = m_MsKHExt->text();
        m_MsKHExt->setMask(MASCARA_HORAS);
        if (!antes.isEmpty() && MinutosDeHoras(antes))
            m_MsKHExt->setText(antes);
    }
}

// Redraws everything that belongs to the sheet and employee typed, and does nothing unless both
// are integers. With no entries it leaves the screen as it is, unless semLancamentos is true:
// deleting and paying pass that, so that removing the last entry empties the grid.
void FrmFolhaPag::MostraFolhaPagamento(bool semLancamentos)
{
    const std::optional<qlonglong> folha = core::InteiroDigitado(m_txtIdFolha->text());
    const std::optional<qlonglong> codigo = core::InteiroDigitado(m_txtCod->text());
    if (!folha || !codigo)
        return;
    const QList<LancamentoFolha> lancamentos = LancamentosDaFolha(*folha, *codigo);
    if (lancamentos.isEmpty() && !semLancamentos)
        return;
    const core::Registros f =
        cxFolhapag().consulta(QStringLiteral("SELECT FUSALAR, FUNINSS FROM FUNCIONARIOS WHERE FUCOD = ?"), {*codigo});
    core::Decimal salario, percentual;
    if (!f.eof()) {
        salario = core::NumeroDoValor(f.campo(0)).value_or(core::Decimal(0));
        percentual = core::NumeroDoValor(f.campo(1)).value_or(core::Decimal(0));
    }
    // The first entry's flag decides for the whole list. When paid, the label is not filled here
    // but by the next tick of the timer.
    m_pago = !lancamentos.isEmpty() && lancamentos.first().flag == u"P";
    if (!m_pago)
        m_lblpago->clear();
    // From here the typed fields are emptied as well, which leaves the form ready for the next
    // entry after a save.
    Config_Grade();
    m_TxtObs->clear();
    limpaOpcoes();
    m_MskLan->setMask(QString());
    semMascaraFolhapag(m_MsKHExt, QString());
    zeraValores();
    // Kept beyond this method because btnPagtoFolha_Click prints the receipt from these two
    // members.
    m_lancamentos = lancamentos;
    m_totais = CalculaTotaisFolha(salario, percentual, lancamentos);
    // Each entry goes in at Rows() - 1, ahead of the blank last row, so the list keeps its order.
    // The date is written with seconds because deletion parses this very text to identify the
    // entry.
    for (const LancamentoFolha& l : lancamentos)
        m_GrdMov->adicionaCelulas({l.data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), l.falta, l.vale.formata(2),
                                   l.despesa.formata(2), l.bonificacao.formata(2), l.valorHoraExtra.formata(2),
                                   l.horasExtras, l.ferias.formata(2), l.decimoTerceiro.formata(2),
                                   l.outros.formata(2), l.observacao},
                                  m_GrdMov->Rows() - 1);
    m_MskSalar->setText(m_totais.salario.formata(2));
    m_MskInss->setText(m_totais.inss.formata(2));
    m_MskTotDesp->setText(m_totais.desconto.formata(2));
    m_MskTotVales->setText(m_totais.vales.formata(2));
    m_MskTotRec->setText(m_totais.receber.formata(2));
}

// The remarks field calls this on Enter too, so the permission check covers both ways of saving.
void FrmFolhaPag::btnsalvar_Click()
{
    if (m_btnsalvar->text().startsWith(u'#')) {
        platform::aviso(this, QStringLiteral("Você não tem permissão para salvar."), Icon::Critical);
        return;
    }
    GravaFolhaPagamento();
}

// Builds one entry from the fields and stores it. A missing sheet number, employee code or
// readable date ends it without a message; the Enter path in eventFilter checks the first two
// beforehand and does tell the user.
void FrmFolhaPag::GravaFolhaPagamento()
{
    const std::optional<qlonglong> folha = core::InteiroDigitado(m_txtIdFolha->text());
    const std::optional<qlonglong> codigo = core::InteiroDigitado(m_txtCod->text());
    const std::optional<QDateTime> data = dataLancamento(m_MskLan->text());
    if (!folha || !codigo || !data)
        return;
    LancamentoFolha l;
    l.data = *data;
    l.falta = faltaEscolhida();
    l.vale = quantiaFolhapag(m_MskVales);
    l.despesa = quantiaFolhapag(m_MskDespDesc);
    l.bonificacao = quantiaFolhapag(m_mskBoni);
    l.valorHoraExtra = quantiaFolhapag(m_MskValHExt);
    l.ferias = quantiaFolhapag(m_mskFerias);
    l.decimoTerceiro = quantiaFolhapag(m_msk13Salar);
    l.outros = quantiaFolhapag(m_mskOutros);
    const QString horas = m_MsKHExt->text().trimmed();
    // An untouched mask reads "__:__" and counts as no extra hours, like an empty box. A partly
    // filled one such as "1_:__" goes on to the check below.
    if (horas.isEmpty() || horas == u"__:__") {
        l.horasExtras = QStringLiteral("00:00");
    } else if (MinutosDeHoras(horas)) {
        l.horasExtras = horas;
    } else {
        platform::aviso(this, QStringLiteral("Horas Extras inválidas (%1), use hh:mm; o lançamento não foi gravado.")
                                  .arg(horas),
                        Icon::Critical, QStringLiteral("Erro...!"));
        return;
    }
    l.observacao = m_TxtObs->text();
    // Two outcomes are kept apart: ExecutaGravacao returning false means the write did not go
    // through, while gravou staying false means it ran but found an entry with the same moment.
    bool gravou = false;
    if (!core::ExecutaGravacao(this, [&] { gravou = GravaLancamentoFolha(*folha, *codigo, l); }))
        return;
    // Returning before the redraw keeps the typed amounts, so the user can correct the date and
    // save again.
    if (!gravou) {
        platform::aviso(this,
                        QStringLiteral("Já existe um lançamento deste funcionário nesta folha em %1; "
                                       "este lançamento não foi gravado.")
                            .arg(l.data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
                        Icon::Warning, QStringLiteral("Atenção......!"));
        return;
    }
    MostraFolhaPagamento();
}

// Deletes the entry on a double-clicked row after asking. linha counts the heading row.
void FrmFolhaPag::GrdMov_DblClick(int linha)
{
    const std::optional<qlonglong> folha = core::InteiroDigitado(m_txtIdFolha->text());
    const std::optional<qlonglong> codigo = core::InteiroDigitado(m_txtCod->text());
    // Leaves out the heading and the blank last row: with three entries there are five rows, and
    // only 1 to 3 pass.
    if (!folha || !codigo || linha < m_GrdMov->FixedRows() || linha >= m_GrdMov->Rows() - 1)
        return;
    const std::optional<QDateTime> data = dataLancamento(m_GrdMov->TextMatrix(linha, 0));
    if (!data)
        return;
    if (!platform::perguntaSimNao(this,
                                  QStringLiteral("Desja realmente excluir esta movimentação da folha de pagamento?"),
                                  QStringLiteral("Atenção......!")))
        return;
    ExcluiLancamentoFolha(*folha, *codigo, *data);
    // true, because the deleted entry may have been the last one.
    MostraFolhaPagamento(true);
}

void FrmFolhaPag::btnPagtoFolha_Click()
{
    const std::optional<qlonglong> folha = core::InteiroDigitado(m_txtIdFolha->text());
    const std::optional<qlonglong> codigo = core::InteiroDigitado(m_txtCod->text());
    if (!folha || !codigo)
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente fazer o pagamento deste funcionario?"),
                                  QStringLiteral("Atenção...!")))
        return;
    PagaFolha(*folha, *codigo);
    // Reloading comes before printing, so the receipt is made from the entries and totals as they
    // stand after the payment.
    MostraFolhaPagamento(true);
    RelatorioReciboFolha(m_TXTNOMFU->text(), m_lancamentos, m_totais).visualiza(this);
}

void FrmFolhaPag::btnIndv_Click()
{
    const std::optional<qlonglong> folha = core::InteiroDigitado(m_txtIdFolha->text());
    if (!folha)
        return;
    // The employee code is optional here: an empty field passes on no value, and the sheet number
    // alone is enough for the report.
    RelatorioFolhaIndividual(ConsultaFolhaIndividual(*folha, core::InteiroDigitado(m_txtCod->text()))).visualiza(this);
}

void FrmFolhaPag::btnlistagem_Click()
{
    const std::optional<qlonglong> folha = core::InteiroDigitado(m_txtIdFolha->text());
    if (!folha)
        return;
    RelatorioListagemFolha(ConsultaListagemFolha(*folha)).visualiza(this);
}

// Returns the form to its starting state. Clearing m_pago is what stops the blinking, as the timer
// itself keeps running.
void FrmFolhaPag::LimpaFolha()
{
    for (QLineEdit* c : {m_txtIdFolha, m_txtCod, m_TXTNOMFU, m_TxtObs})
        c->clear();
    limpaOpcoes();
    semMascaraFolhapag(m_MskLan, QString());
    semMascaraFolhapag(m_MsKHExt, QString());
    zeraValores();
    m_Picture_FOTO->clear();
    m_pago = false;
    m_lblpago->clear();
    m_lancamentos.clear();
    m_totais = {};
    Config_Grade();
    // Must follow the clearing above, which also empties the sheet number.
    ProximaFolha();
    m_txtIdFolha->setFocus();
}

void FrmFolhaPag::tmLab_Timer()
{
    if (!m_pago)
        return;
    // Text and blank alternate at each tick, so at 300 ms the label completes a blink every 600
    // ms.
    m_piscaLigado = !m_piscaLigado;
    m_lblpago->setText(m_piscaLigado ? PAGO : QString());
}

// Puts the chosen code in the field, or empties it if nothing was chosen, and loads the employee.
// It raises the same flag as txtCod_LostFocus, so focus changes during the load do not start a
// second one.
void FrmFolhaPag::pesquisaF5()
{
    const QString escolhido = pesquisaFuncionarioAtivo(m_txtCod->text());
    m_txtCod->setText(escolhido);
    m_saindoDoCodigo = true;
    try {
        if (!escolhido.isEmpty() && core::InteiroDigitado(escolhido))
            carregaFuncionario(escolhido, false);
    } catch (...) {
        m_saindoDoCodigo = false;
        throw;
    }
    m_saindoDoCodigo = false;
    m_txtCod->setFocus();
}

bool FrmFolhaPag::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::FocusOut && obj == m_txtCod) {
        const auto* f = static_cast<QFocusEvent*>(ev);
        // Switching to another window or opening a popup menu is not leaving the field, so neither
        // reloads the employee. The same test below keeps a return to the window from overwriting
        // the date.
        if (f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason)
            txtCod_LostFocus();
    } else if (ev->type() == QEvent::FocusIn && obj == m_MskLan) {
        const auto* f = static_cast<QFocusEvent*>(ev);
        if (f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason)
            MskLan_GotFocus();
    } else if (ev->type() == QEvent::FocusIn && obj == m_MsKHExt) {
        // The focus reason is not tested here because a repeated call changes nothing once the
        // mask is set.
        MsKHExt_GotFocus();
    } else if (ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (obj == m_TxtObs) {
            // The first key pressed in the remarks, Enter included, settles the absence option, so
            // an entry saved from here has one.
            if (!m_opcoes->checkedButton())
                m_OptTrab->setChecked(true);
            if (enter) {
                if (!core::InteiroDigitado(m_txtIdFolha->text())) {
                    platform::aviso(this, QStringLiteral("Falta número da folha"), Icon::Critical,
                                    QStringLiteral("Erro...!"));
                } else if (!core::InteiroDigitado(m_txtCod->text())) {
                    platform::aviso(this, QStringLiteral("Falta código do funcionário."), Icon::Critical,
                                    QStringLiteral("Erro...!"));
                } else {
                    btnsalvar_Click();
                    m_MskLan->setFocus();
                    // Called directly as well, because the focus event may not come or may be
                    // ignored, for instance when the window is not active; the next entry then
                    // still gets a new moment.
                    MskLan_GotFocus();
                }
                // Consumes Enter so that it is not handled a second time; other keys go on to the
                // remarks field as usual.
                return true;
            }
        } else if (enter && (obj == m_OptTrab || obj == m_OptInte || obj == m_OptMeio)) {
            m_MskVales->setFocus();
            return true;
        }
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

// Gets the keys the focused field did not consume, so F5 searches for an employee from fields
// other than the code too.
void FrmFolhaPag::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_F5) {
        pesquisaF5();
        return;
    }
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

} // namespace registers
