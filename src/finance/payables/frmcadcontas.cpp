/*
 * Keeps the plans of monthly accounts in CAD_CONTAS through a form, and carries their changes over
 * to the open monthly bills in CONTAS. The free functions do the writing, while the form collects
 * and checks the fields and runs those functions through core::ExecutaGravacao. Loading a plan
 * fills m_codigoCarregado and m_carregada, and a save reads them to choose between an edit and a
 * new plan. The constructor only builds the widgets; carrega fills the lists and starts the clock,
 * so it has to run before the form is of use. Keys pass through one event filter, which gives each
 * field its own Enter.
 */
#include "frmcadcontas.h"

#include "lancamentopagar.h"
#include "listaspagar.h"
#include "mensalpagar.h"

#include "registers/novocodigo.h"

#include "core/buscas.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/globais.h"
#include "core/gravavel.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "core/trava.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/camposformulario.h"
#include "widgets/editmonetario.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace finance::payables {
namespace {

using platform::Icon;

const QString TABELA_PLANO = QStringLiteral("CAD_CONTAS");
const QString AVISO_PLANO = QStringLiteral("Aviso");
const QString ATENCAO_PLANO = QStringLiteral("Atenção");

core::Conexao& cxPlano() { return core::CONEXAO_GERAL(); }

QString textoDoPlano(const QString& coluna, const QString& texto, const QString& campo)
{
    // The check runs on the text that is returned, not on the typed one, so what was checked is
    // what gets written.
    const QString limpo = core::semAspas(texto);
    core::VerificaValorGravavel(TABELA_PLANO, coluna, limpo, campo);
    return limpo;
}

// The values a save writes, checked before anything runs.
QVariantList valoresDoPlano(const PlanoConta& p)
{
    const QString descricao = textoDoPlano(QStringLiteral("PCM_DESC"), p.descricao, QStringLiteral("Descrição"));
    // The plan's bills carry the description after the code.
    core::VerificaValorGravavel(QStringLiteral("CONTAS"), QStringLiteral("CON_DESC"),
                                DescricaoMensalPagar(p.codigo, descricao), QStringLiteral("Descrição"));
    // The order is that of COLUNAS_GRAVADAS_PLANO and of the UPDATE in GravaEdicaoPlano, which
    // also picks the observation as item 1 and the description as item 4. Moving a value here
    // means changing all of them.
    return {textoDoPlano(QStringLiteral("PCM_EMP"), p.empresa, QStringLiteral("Empresa")),
            textoDoPlano(QStringLiteral("PCM_OBS"), p.observacao, QStringLiteral("Obs.")),
            p.fornecedor,
            p.dia,
            descricao,
            p.valor};
}

// A typed day: digits only, nothing around them.
std::optional<qlonglong> diaDoPlano(const QString& texto)
{
    return core::SoDigitos(texto) ? core::InteiroDigitado(texto) : std::nullopt;
}

// The same six columns as ColunasDoPlano. The load selects them and the insert writes them, so a
// new column goes into both lists, into valoresDoPlano and into the UPDATE.
const QString COLUNAS_GRAVADAS_PLANO = QStringLiteral("PCM_EMP, PCM_OBS, PCM_FOR, PCM_DIA, PCM_DESC, PCM_VALOR");

} // namespace

// The columns whose loaded values are kept in m_carregada and handed to core::GravaEdicao with an
// edit.
const QStringList& ColunasDoPlano()
{
    static const QStringList c {QStringLiteral("PCM_EMP"), QStringLiteral("PCM_OBS"), QStringLiteral("PCM_FOR"),
                                QStringLiteral("PCM_DIA"), QStringLiteral("PCM_DESC"), QStringLiteral("PCM_VALOR")};
    return c;
}

// The first due date an edit reaches: the plan's day in the current month, brought into that
// month's range. Day 31 in April gives April 30, and day 0 gives the 1st; without the clamp QDate
// would be invalid and its text empty.
QDate InicioDoRepassePlano(int dia, const QDate& hoje)
{
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    return QDate(hoje.year(), hoje.month(), std::clamp(dia, 1, primeiro.daysInMonth()));
}

// Saves an edited plan and, when asked, its open monthly bills in the same write, so that both
// come from the same values. The values are built and checked before core::GravaEdicao starts, so
// a text that does not fit stops the save with nothing run.
void GravaEdicaoPlano(core::Conexao& cx, const PlanoConta& p, const core::LinhaCarregada& carregada,
                      const RepassePlano& repasse, const QDate& hoje)
{
    const QVariantList valores = valoresDoPlano(p);
    core::GravaEdicao(cx, TABELA_PLANO, carregada, QStringLiteral("PCM_COD = ? ORDER BY PCM_CONTROLE"), {p.codigo},
                      [&] {
                          cx.executa(QStringLiteral("UPDATE CAD_CONTAS SET PCM_EMP = ?, PCM_OBS = ?, PCM_FOR = ?, "
                                                    "PCM_DIA = ?, PCM_DESC = ?, PCM_VALOR = ? WHERE PCM_COD = ?"),
                                     valores + QVariantList {p.codigo});
                          if (!repasse.repassa)
                              return;
                          QString sql = QStringLiteral("UPDATE CONTAS SET CON_DESC = ?, CON_CREDOR = ?, CON_OBS = ?");
                          // The bills get the cleaned description and observation from the list,
                          // the same texts the plan's row receives.
                          QVariantList v {DescricaoMensalPagar(p.codigo, valores[4].toString()), p.fornecedor,
                                          valores[1]};
                          // Without this the bills take the new texts and supplier but keep their
                          // amounts. The two values go in here because their markers stand between
                          // the SET texts and the WHERE.
                          if (repasse.comValores) {
                              sql += QStringLiteral(", CON_VALOR = ?, CON_VARPAC = ?");
                              v << p.valor << p.valor;
                          }
                          // A bill is tied to its plan only by the code that opens CON_DESC: ABS
                          // makes a number of the first four characters, so "0012" matches plan
                          // 12. Paid and deleted bills are left as they are, and so are those due
                          // before the start date. With day 10 and today March 25, the bills from
                          // March 10 on are changed, including those already overdue.
                          sql += QStringLiteral(" WHERE ABS(LEFT(CON_DESC, 4)) = ? AND CON_DOCT = 'Mensal' AND "
                                                "CON_STATUS = 'N' AND CON_VENC >= ?");
                          v << p.codigo << InicioDoRepassePlano(p.dia, hoje).toString(QStringLiteral("yyyy-MM-dd"));
                          cx.executa(sql, v);
                      });
}

// Inserts a plan and returns the code it was stored under, which can differ from the one in p; the
// form compares the two to tell the user.
QString GravaNovoPlano(core::Conexao& cx, const PlanoConta& p)
{
    QString gravado;
    core::EmTransacaoDeNovoCodigo(cx, [&](core::Transacao& t) {
        gravado = core::GravaComNovoCodigo(
            cx, TABELA_PLANO, QStringLiteral("PCM_COD"),
            [&](const QString& codigo) {
                // The final code is known only here, and valoresDoPlano checks the bill
                // description built with it, so the check needs a copy carrying that code.
                PlanoConta comCodigo = p;
                comCodigo.codigo = codigo;
                // Seven markers: the six shared columns, then the code, which is bound last.
                cx.executa(QStringLiteral("INSERT INTO CAD_CONTAS (") + COLUNAS_GRAVADAS_PLANO
                               + QStringLiteral(", PCM_COD) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           valoresDoPlano(comCodigo) + QVariantList {codigo});
            },
            registers::MantemCodigoDigitado(p.codigo, TABELA_PLANO, QStringLiteral("PCM_COD")));
        t.commit();
    });
    return gravado;
}

// Removes the plan together with its open monthly bills, whatever their due date. Paid bills stay.
// The bills' rows are really deleted here, unlike in ExcluiContaPagar, which only changes their
// status.
void ExcluiPlano(core::Conexao& cx, const QString& codigo)
{
    core::EmTransacao(
        cx,
        [&](core::Transacao& t) {
            // The lock ExcluiContaPagar also takes, so the two deletions do not run over the same
            // bills at once.
            core::TravaAteFimDaTransacao(cx, QString::fromLatin1(TRAVA_CONTAS_PAGAR));
            cx.executa(QStringLiteral("DELETE FROM CAD_CONTAS WHERE PCM_COD = ?"), {codigo});
            // The prefix comes from the function that also writes the bills' descriptions, called
            // with an empty description, so both follow one format. It is escaped so that a "%" or
            // "_" inside it counts as itself; only the "%" added at the end is a wildcard.
            cx.executa(QStringLiteral("DELETE FROM CONTAS WHERE CON_DOCT = 'Mensal' AND CON_STATUS = 'N' AND "
                                      "CON_DESC LIKE ?")
                           + core::ClausulaEscape(),
                       {core::escapaLike(DescricaoMensalPagar(codigo, QString())) + QStringLiteral("%")});
            t.commit();
        },
        core::Isolamento::LeituraConfirmada);
}

// Builds and connects the widgets without querying the database. The grid gets its headings here
// but its rows only in carrega.
FrmCadContas::FrmCadContas(QWidget* parent)
    : FormularioProtegido(parent)
    , txtCod(core::nomeado(new QLineEdit, "txtCod"))
    , MskVenc(core::nomeado(new core::MascaraEdit, "MskVenc"))
    , txtDesc(core::CaixaDigitavel("txtDesc"))
    , MskValor(core::nomeado(new core::EditMonetario, "MskValor"))
    , TxtCodFor(core::nomeado(new QLineEdit, "TxtCodFor"))
    , TxtFor(core::nomeado(new QLineEdit, "TxtFor"))
    , TxtObs(core::nomeado(new QLineEdit, "TxtObs"))
    , cmbemp(core::CaixaDigitavel("cmbemp"))
    , grdTipo(core::nomeado(new core::Grade, "grdTipo"))
    , btnnovo(core::BotaoSemPadrao("btnnovo", QStringLiteral("Novo")))
    , btnsalvar(core::BotaoSemPadrao("btnsalvar", QStringLiteral("Salvar")))
    , btnexcluir(core::BotaoSemPadrao("btnexcluir", QStringLiteral("Excluir")))
    , btnsair(core::BotaoSemPadrao("btnsair", QStringLiteral("Sair")))
    , lbldata(core::nomeado(new QLabel, "lbldata"))
    , lblhora(core::nomeado(new QLabel, "lblhora"))
    , lblatalho(core::nomeado(
          new QLabel(QStringLiteral("F1 - Pesquisa Fornecedor | F2 - Cadastro de Fornecedores | F6 Cad. Desc. Conta")),
          "lblatalho"))
    , Timer1(core::nomeado(new QTimer(this), "Timer1"))
{
    setObjectName(QStringLiteral("FrmCadContas"));
    setWindowTitle(QStringLiteral("Cadastro Plano de Contas"));
    // Room for a day of two digits; the upper limit of 31 is tested on Enter and again on saving.
    MskVenc->setMaxLength(2);
    MskValor->setText(QStringLiteral("0"));

    auto* campos = new QGridLayout;
    campos->addWidget(core::ComLegenda(QStringLiteral("Código"), txtCod), 0, 0);
    campos->addWidget(core::ComLegenda(QStringLiteral("Dia Venc"), MskVenc), 0, 1);
    campos->addWidget(core::ComLegenda(QStringLiteral("Descrição"), txtDesc), 0, 2, 1, 2);
    campos->addWidget(core::ComLegenda(QStringLiteral("Valor"), MskValor), 0, 4);
    campos->addWidget(core::ComLegenda(QStringLiteral("Código"), TxtCodFor), 1, 0);
    campos->addWidget(core::ComLegenda(QStringLiteral("Fornecedor"), TxtFor), 1, 1, 1, 2);
    campos->addWidget(core::ComLegenda(QStringLiteral("Obs."), TxtObs), 1, 3, 1, 2);
    campos->addWidget(core::ComLegenda(QStringLiteral("Empresa"), cmbemp), 2, 0, 1, 3);
    campos->setColumnStretch(2, 1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnnovo, btnsalvar, btnexcluir, btnsair})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(lbldata);
    botoes->addWidget(lblhora);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(grdTipo, 1);
    raiz->addWidget(lblatalho);
    raiz->addLayout(botoes);
    resize(1000, 560);
    // Tab goes from the last field straight to the save button; the grid and the other buttons are
    // not placed in this chain.
    const QList<QWidget*> ordem {txtCod, MskVenc, txtDesc, MskValor, TxtCodFor, TxtFor, TxtObs, cmbemp, btnsalvar};
    for (qsizetype k = 1; k < ordem.size(); ++k)
        setTabOrder(ordem[k - 1], ordem[k]);

    for (QWidget* w : std::initializer_list<QWidget*> {txtCod, MskVenc, txtDesc, MskValor, TxtCodFor, TxtFor, TxtObs,
                                                       cmbemp}) {
        core::ComportamentoCampo::Opcoes o;
        o.cores = core::ComportamentoCampo::Cores::Nenhuma;
        // Enter is left to trataEnter, because several fields have to search, load or save before
        // the focus may move on.
        o.enterAvanca = false;
        core::ComportamentoCampo::aplica(w, o);
    }
    for (QLineEdit* l : {txtCod, txtDesc->lineEdit(), TxtCodFor, TxtFor, TxtObs})
        core::MaiusculasAoDigitar(l);
    // Runs after the layouts have given the widgets their parent, since findChildren sees only
    // what belongs to the form by then. A widget created later would need its own filter for the
    // function keys and Enter to work in it.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    for (QPushButton* b : {btnnovo, btnexcluir, btnsalvar})
        protege(b, QStringLiteral("CAPTION"));
    connect(btnnovo, &QPushButton::clicked, this, &FrmCadContas::btnnovo_Click);
    connect(btnsalvar, &QPushButton::clicked, this, &FrmCadContas::btnsalvar_Click);
    connect(btnexcluir, &QPushButton::clicked, this, &FrmCadContas::btnexcluir_Click);
    connect(btnsair, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(grdTipo, &QTableWidget::cellDoubleClicked, this, [this] { grdTipo_DblClick(); });
    connect(Timer1, &QTimer::timeout, this, &FrmCadContas::Timer1_Timer);
    // Only the interval is set; the timer starts in carrega.
    Timer1->setInterval(1000);
    MontaGridPlanoContas();
}

// Fills the grid and both combos from the database. The clock is shown once by hand, as the
// timer's first tick comes a second later.
void FrmCadContas::carrega()
{
    MontaGridPlanoContas();
    CarregaPlanos();
    CarregaDescricoesConta();
    CarregaEmpresasConta();
    Timer1_Timer();
    Timer1->start();
}

void FrmCadContas::Timer1_Timer()
{
    const QDateTime agora = platform::agora();
    lbldata->setText(agora.date().toString(QStringLiteral("dd/MM/yyyy")));
    lblhora->setText(agora.time().toString(QStringLiteral("HH:mm:ss")));
}

// Empties the fields and the grid and forgets the loaded plan. The lists of the combos stay, and
// the grid stays without plans until CarregaPlanos runs.
void FrmCadContas::LIMPA()
{
    for (QLineEdit* c : {txtCod, static_cast<QLineEdit*>(MskVenc), TxtCodFor, TxtFor, TxtObs})
        c->clear();
    txtDesc->setEditText(QString());
    cmbemp->setCurrentIndex(-1);
    cmbemp->setEditText(QString());
    MskValor->setText(QStringLiteral("0"));
    MontaGridPlanoContas();
    // With no loaded code, the next save inserts a new plan. Leaving the old code here could turn
    // that save into an edit.
    m_codigoCarregado.clear();
    m_carregada = {};
}

// Also serves to empty the grid: it goes back to two rows, the heading and a blank one.
void FrmCadContas::MontaGridPlanoContas()
{
    core::MontaGradeDeColunas(grdTipo, {{u"Código", 800, 1}, {u"Descrição", 3600, 1}, {u"Fornecedor", 6600, 1}},
                              QStringLiteral("tahoma"), 10);
    grdTipo->setRows(2);
}

void FrmCadContas::CarregaPlanos()
{
    // Starting from an empty grid keeps a reload from listing the plans twice.
    MontaGridPlanoContas();
    // The join leaves out a plan whose supplier is not in FORNECEDORES. The code in the ordering
    // settles the order of plans with equal descriptions.
    for (core::Registros r = cxPlano().consulta(
             QStringLiteral("SELECT PCM_COD, PCM_FOR, PCM_DESC, FORFAN FROM CAD_CONTAS, FORNECEDORES WHERE FORCOD = "
                            "PCM_FOR ORDER BY PCM_DESC, PCM_COD"));
         !r.eof(); r.proximo())
        grdTipo->adicionaCelulas({r.texto(0), r.texto(2), r.texto(3)}, grdTipo->Rows() - 1);
}

void FrmCadContas::CarregaDescricoesConta()
{
    // The typed description is saved and put back because refilling the combo changes its text:
    // clear empties it, and the first item added to an empty combo becomes the current one.
    const QString texto = txtDesc->currentText();
    txtDesc->clear();
    for (core::Registros r = cxPlano().consulta(QStringLiteral("SELECT DSC_COD, DSC_DSC FROM CAD_DESC ORDER BY DSC_DSC"));
         !r.eof(); r.proximo())
        txtDesc->addItem(r.texto(1));
    txtDesc->setCurrentIndex(-1);
    txtDesc->setEditText(texto);
}

// Lists the active companies as "code - name". The selection is cleared at the end, since adding
// items would otherwise leave the first company chosen.
void FrmCadContas::CarregaEmpresasConta()
{
    cmbemp->clear();
    for (core::Registros r = cxPlano().consulta(QStringLiteral(
             "SELECT CONCAT_WS(' - ', EMP_COD, EMP_NOM) AS EMPRESA FROM EMPRESAS WHERE EMP_STATUS = 'A'"));
         !r.eof(); r.proximo())
        cmbemp->addItem(r.texto(0));
    cmbemp->addItem(QString());
    cmbemp->setCurrentIndex(-1);
    cmbemp->setEditText(QString());
}

// Prepares the form for a new plan. Also the end of a successful save and of a search by code that
// finds nothing.
void FrmCadContas::btnnovo_Click()
{
    LIMPA();
    // On an empty table MAX gives null, which reads as 0, so the first code is 1. The number is
    // only a suggestion, as nothing reserves it; GravaNovoPlano settles the code when the row is
    // stored.
    const core::Registros r = cxPlano().consulta(QStringLiteral("SELECT MAX(PCM_COD) FROM CAD_CONTAS"));
    txtCod->setText(QString::number(r.campo(0).toLongLong() + 1));
    CarregaPlanos();
    CarregaDescricoesConta();
    MskVenc->setFocus();
}

// Loads the plan whose code is in txtCod. When the code is not a number, or no plan is found, the
// form turns to a new plan and the typed code is replaced by the next one.
void FrmCadContas::CarregaPlanoConta()
{
    // 1.
    core::LimpaTextoCampo(txtCod);
    const QString codigo = txtCod->text().trimmed();
    // 2.
    if (core::InteiroDigitado(codigo)) {
        // The inner join makes a plan without its supplier's row count as not found. Should a code
        // have several rows, the lowest PCM_CONTROLE is shown, the same order GravaEdicaoPlano
        // gives for its row.
        const core::Registros r = cxPlano().consulta(
            QStringLiteral("SELECT ") + COLUNAS_GRAVADAS_PLANO
                + QStringLiteral(", FORNOM, FORFAN FROM CAD_CONTAS INNER JOIN FORNECEDORES ON PCM_FOR = FORCOD "
                                 "WHERE PCM_COD = ? ORDER BY PCM_CONTROLE LIMIT 1"),
            {codigo});
        // 3.
        if (!r.eof()) {
            MskVenc->setText(r.texto(QStringLiteral("PCM_DIA")));
            txtDesc->setEditText(r.texto(QStringLiteral("PCM_DESC")));
            TxtCodFor->setText(r.texto(QStringLiteral("PCM_FOR")));
            TxtObs->setText(r.texto(QStringLiteral("PCM_OBS")));
            MskValor->setText(core::Decimal::formataDouble(r.campo(QStringLiteral("PCM_VALOR")).toDouble(), 2));
            const QString fantasia = r.texto(QStringLiteral("FORFAN"));
            // The trade name is preferred, with the registered name standing in when it is empty,
            // as in buscaFornecedor.
            TxtFor->setText(fantasia.isEmpty() ? r.texto(QStringLiteral("FORNOM")) : fantasia);
            // PCM_EMP stores the combo's whole text, so only its code is used and the name is read
            // again from EMPRESAS. A renamed company appears under its present name, and an
            // inactive one is still shown although the list omits it.
            cmbemp->setEditText(core::ExecutaConsultaValor(
                QStringLiteral("SELECT CONCAT_WS(' - ', EMP_COD, EMP_NOM) FROM EMPRESAS WHERE EMP_COD = ?"),
                {CodigoDoItem(r.texto(QStringLiteral("PCM_EMP")))}));
            // Set only after a row was found, and both together: the code marks the form as
            // editing, and the values are those read before the user changed anything.
            m_codigoCarregado = codigo;
            m_carregada = core::ValoresDaLinha(r, ColunasDoPlano());
            return;
        }
    }
    // 4.
    btnnovo_Click();
}

void FrmCadContas::grdTipo_DblClick()
{
    const int linha = grdTipo->Row();
    // A double click on a row that holds no plan must not reach the load, which would clear the
    // form for a new one.
    if (!grdTipo->LinhaDeDados(linha))
        return;
    txtCod->setText(grdTipo->TextMatrix(linha, 0));
    CarregaPlanoConta();
}

// Checks the supplier code and shows its name. Typed codes and those brought by the F1 and F2
// searches both come through here.
void FrmCadContas::buscaFornecedor()
{
    const QString codigo = TxtCodFor->text().remove(u'\'');
    TxtCodFor->setText(codigo);
    // A code that is not a number skips the query and gets an empty result, so it ends in the same
    // message as an unknown one. Inactive suppliers are also refused here, though a plan that
    // already has one still loads.
    const core::Registros r =
        core::InteiroDigitado(codigo.trimmed())
            ? cxPlano().consulta(
                  QStringLiteral("SELECT FORNOM, FORFAN FROM FORNECEDORES WHERE FORCOD = ? AND FORSTATUS = 'A'"),
                  {codigo.trimmed()})
            : core::Registros();
    if (r.eof()) {
        platform::aviso(this, QStringLiteral("Não há fornecedor com o código '") + codigo + QStringLiteral("'"),
                        Icon::Critical, ATENCAO_PLANO);
        TxtFor->clear();
        TxtCodFor->setFocus();
        return;
    }
    TxtFor->setText(r.texto(1).isEmpty() ? r.texto(0) : r.texto(1));
    core::FocaProximoCampo(TxtCodFor);
}

// Checks the fields, then saves an edit or a new plan. The first field that fails gets the message
// and the focus, and nothing is written.
void FrmCadContas::btnsalvar_Click()
{
    const auto falha = [this](const QString& texto, QWidget* campo) {
        platform::aviso(this, texto, Icon::Critical, AVISO_PLANO);
        campo->setFocus();
    };
    const QString codigo = txtCod->text().trimmed();
    const std::optional<qlonglong> dia = diaDoPlano(MskVenc->text());
    const std::optional<core::Decimal> valor = core::Decimal::le(MskValor->text());
    if (codigo.isEmpty())
        return falha(QStringLiteral("Favor digitar um codigo"), txtCod);
    if (!core::InteiroDigitado(TxtCodFor->text().trimmed()))
        return falha(QStringLiteral("Favor selecionar o fornecedor"), TxtCodFor);
    // Day 0 is accepted, as InicioDoRepassePlano brings it to the 1st; an empty or non-numeric day
    // is not.
    if (!dia || *dia < 0 || *dia > 31)
        return falha(QStringLiteral("Favor digitar o dia de vencimento"), MskVenc);
    if (txtDesc->currentText().isEmpty())
        return falha(QStringLiteral("Favor digitar a descrição"), txtDesc);
    // Text that cannot be read as an amount and an amount of zero are refused alike.
    if (!valor || valor->ehZero())
        return falha(QStringLiteral("Favor digitar o valor"), MskValor);
    if (cmbemp->currentText().trimmed().isEmpty())
        return falha(QStringLiteral("Favor selecionar a empresa"), cmbemp);

    PlanoConta p {codigo,
                  cmbemp->currentText(),
                  TxtObs->text(),
                  TxtCodFor->text().trimmed(),
                  int(*dia),
                  txtDesc->currentText(),
                  valor->paraSql(2)};
    // An edit needs the code to be still the loaded one. Loading plan 12 and typing 13 over it,
    // without Enter, saves a new plan and leaves 12 as it was.
    if (!m_codigoCarregado.isEmpty() && m_codigoCarregado == codigo) {
        if (!platform::perguntaSimNao(this, QStringLiteral("Deseja salvar as alterações neste registro?"),
                                      platform::programTitle()))
            return;
        // Answering no here still saves the plan, only without touching its bills. The question
        // about the amounts is asked only after a yes, since it matters only for those bills.
        RepassePlano repasse;
        repasse.repassa = platform::perguntaSimNao(this, QStringLiteral("Deseja atualizar os dados nas contas a pagar ?"),
                                                   ATENCAO_PLANO);
        if (repasse.repassa)
            repasse.comValores =
                platform::perguntaSimNao(this, QStringLiteral("Deseja atualizar os valores ?"), ATENCAO_PLANO);
        // A failed write leaves the fields and the loaded values in place, so the user can correct
        // them and save again.
        if (!core::ExecutaGravacao(this, [&] { GravaEdicaoPlano(cxPlano(), p, m_carregada, repasse, platform::hoje()); }))
            return;
    } else {
        if (!platform::perguntaSimNao(this, QStringLiteral("Deseja salvar o novo registro?"), platform::programTitle()))
            return;
        QString gravado;
        if (!core::ExecutaGravacao(this, [&] { gravado = GravaNovoPlano(cxPlano(), p); }))
            return;
        registers::AvisaCodigoTrocado(this, codigo, gravado);
    }
    btnnovo_Click();
}

void FrmCadContas::btnexcluir_Click()
{
    const QString codigo = txtCod->text().trimmed();
    // A code that is not a number cannot belong to a plan, so the click ends without a question.
    if (!core::InteiroDigitado(codigo))
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir esse plano de contas?"),
                                  platform::programTitle()))
        return;
    if (!core::ExecutaGravacao(this, [&] { ExcluiPlano(cxPlano(), codigo); }))
        return;
    // With the code field now empty, the load finds no number and falls through to btnnovo_Click,
    // which suggests the next code and fills the grid again.
    LIMPA();
    CarregaPlanoConta();
}

// Handles the keys that work in every field. True tells the filter that the key was used and must
// not reach the widget.
bool FrmCadContas::trataTecla(int tecla)
{
    switch (tecla) {
    case Qt::Key_Escape:
        done(QDialog::Rejected);
        return true;
    case Qt::Key_F1:
    case Qt::Key_F2:
        // The search's result goes through buscaFornecedor like a typed code, so the name is
        // filled and the focus moves on.
        TxtCodFor->setText(tecla == Qt::Key_F1 ? core::PesquisaFornecedorFantasia() : core::PesquisaFornecedorRazao());
        buscaFornecedor();
        return true;
    case Qt::Key_F3:
        core::abreFormularioProtegido(QStringLiteral("FrmCadForn"), QStringLiteral("CADASTRO DE FORNECEDORES"), this);
        return true;
    case Qt::Key_F6:
        core::abreFormularioModal(QStringLiteral("FrmCadDescCont"), QStringLiteral("Cadastro de Descrição de Contas"),
                                  this);
        return true;
    default:
        return false;
    }
}

// Gives each field its own Enter and returns true where it was handled. Other widgets, such as the
// buttons and the grid, get false and keep their usual answer to the key.
bool FrmCadContas::trataEnter(QObject* objeto)
{
    if (objeto == txtCod) {
        CarregaPlanoConta();
        return true;
    }
    if (objeto == MskVenc) {
        // 7 moves on, 35 is cleared for retyping, and text that is not a number stays; in the last
        // two cases the focus does not leave the field.
        if (const std::optional<qlonglong> dia = diaDoPlano(MskVenc->text())) {
            if (*dia > 31)
                MskVenc->clear();
            else
                core::FocaProximoCampo(MskVenc);
        }
        return true;
    }
    if (objeto == txtDesc) {
        // The filter leaves its result in the shared TEXTO_FILTRADO instead of returning it, so it
        // has to be read before another filter runs.
        core::FiltraSomenteLetras(txtDesc->currentText());
        txtDesc->setEditText(core::TEXTO_FILTRADO());
        core::FocaProximoCampo(txtDesc);
        return true;
    }
    if (objeto == TxtCodFor) {
        buscaFornecedor();
        return true;
    }
    if (objeto == MskValor || objeto == TxtFor || objeto == cmbemp) {
        core::FocaProximoCampo(static_cast<QWidget*>(objeto));
        return true;
    }
    if (objeto == TxtObs) {
        btnsalvar_Click();
        // A refused field or a finished save has already moved the focus to where it belongs. It
        // is moved on only if it is still here, as after a no to the save question.
        if (TxtObs->hasFocus())
            core::FocaProximoCampo(TxtObs);
        return true;
    }
    return false;
}

bool FrmCadContas::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    if (w && w->window() == this && evento->type() == QEvent::KeyPress) {
        // Keys typed in an editable combo arrive at its inner line edit, while trataEnter compares
        // with the combo itself. Without this exchange Enter in txtDesc and cmbemp would not be
        // recognized.
        if (auto* caixa = qobject_cast<QComboBox*>(w->parentWidget()); caixa && caixa->lineEdit() == w)
            objeto = caixa;
        const auto* k = static_cast<QKeyEvent*>(evento);
        // The keypad flag is ignored, but Shift, Ctrl or Alt with a key leaves it out of
        // trataTecla, so Alt+F1 does not open the search.
        if ((k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && trataTecla(k->key()))
            return true;
        if (core::EhEnter(k) && trataEnter(objeto))
            return true;
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

} // namespace finance::payables
