/*
 * Runs the cheque form: cheques typed in the upper boxes are stored, listed as waiting, printed,
 * and then listed as printed. The database holds the state, and CarregaCheques rebuilds both grids
 * from it after an insert, a clear, a print run or a return to printing. Editing a waiting cheque
 * works differently: its record is deleted and its texts move back into the boxes, to be inserted
 * again. Database writes go through core::ExecutaGravacao, and a failed insert, edit or return
 * leaves the screen as it was. One event filter on the dialog and its children handles Enter, the
 * decimal comma and the removal of completed text.
 */
#include "frmpreenchercheques.h"

#include "chequespagar.h"
#include "relatoriospagar.h"

#include "core/conexao.h"
#include "core/decimal.h"
#include "core/gravacao.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/datas.h"
#include "widgets/grade.h"
#include "widgets/impressoras.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace finance::payables {
namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO_CHEQUES = QStringLiteral("Atenção");
const QString MASCARA_DATA_CHEQUE = QStringLiteral("##/##/####");
// Index of the zero-width "cod" column that ConfGRCheq puts last. The click handlers and the print
// run read a cheque's key from it, so it must move together with the column list.
constexpr int COLUNA_CODIGO_CHEQUE = 5;

core::Conexao& cxCheques() { return core::CONEXAO_GERAL(); }

// Empty for a blank or half-filled mask and for a day that does not exist, such as 31/02. Callers
// use this both to validate a date and to tell whether one was typed at all.
std::optional<QDate> dataDaCaixaCheque(const QString& texto)
{
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString hojeCheque() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

core::MascaraEdit* caixaDeDataCheque(const char* nome)
{
    return core::nomeado(new core::MascaraEdit(MASCARA_DATA_CHEQUE), nome);
}

} // namespace

FrmPreencherCheques::FrmPreencherCheques(QWidget* parent)
    : QDialog(parent)
    , txtport(core::nomeado(new QLineEdit, "txtport"))
    , txtvalor(core::nomeado(new QLineEdit, "txtvalor"))
    , txtcidade(core::nomeado(new QLineEdit, "txtcidade"))
    , mskdtemiss(caixaDeDataCheque("mskdtemiss"))
    , mskdtpre(caixaDeDataCheque("mskdtpre"))
    , GrdCheq(core::nomeado(new core::Grade, "GrdCheq"))
    , Grdimpresso(core::nomeado(new core::Grade, "Grdimpresso"))
    , mskdt1(caixaDeDataCheque("mskdt1"))
    , mskdt2(caixaDeDataCheque("mskdt2"))
    , cmdinsere(core::BotaoSemPadrao("cmdinsere", QStringLiteral("Inserir")))
    , cmdlimpa(core::BotaoSemPadrao("cmdlimpa", QStringLiteral("Limpa")))
    , cmdimprimir(core::BotaoSemPadrao("cmdimprimir", QStringLiteral("Imprimir")))
    , cmdRelatorio(core::BotaoSemPadrao("cmdRelatorio", QStringLiteral("Relatorio")))
    , cmdsair(core::BotaoSemPadrao("cmdsair", QStringLiteral("Sair")))
{
    setObjectName(QStringLiteral("FrmPreencherCheques"));
    setWindowTitle(QStringLiteral("Preenchimento e Impressão de Cheques"));
    auto* raiz = new QVBoxLayout(this);
    auto* entrada = new QGridLayout;
    entrada->addWidget(core::ComLegenda(QStringLiteral("Cheque ao Portador"), txtport), 0, 0, 1, 3);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Valor"), txtvalor), 0, 3);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Cidade"), txtcidade), 1, 0);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Dt. Emiss"), mskdtemiss), 1, 1);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Dt. Pré"), mskdtpre), 1, 2);
    auto* botoesEntrada = new QHBoxLayout;
    botoesEntrada->addWidget(cmdinsere);
    botoesEntrada->addWidget(cmdlimpa);
    entrada->addLayout(botoesEntrada, 1, 3);
    raiz->addLayout(entrada);
    raiz->addWidget(new QLabel(QStringLiteral("Cheques a imprimir")));
    raiz->addWidget(GrdCheq, 1);
    raiz->addWidget(new QLabel(QStringLiteral("Cheques impressos")));
    raiz->addWidget(Grdimpresso, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(core::ComLegenda(QStringLiteral("Dt. Ini"), mskdt1));
    rodape->addWidget(core::ComLegenda(QStringLiteral("Dt. Fim"), mskdt2));
    rodape->addWidget(cmdRelatorio);
    rodape->addStretch();
    rodape->addWidget(cmdimprimir);
    rodape->addWidget(cmdsair);
    raiz->addLayout(rodape);
    resize(1000, 640);
    setTabOrder(txtport, txtvalor);
    setTabOrder(txtvalor, txtcidade);
    setTabOrder(txtcidade, mskdtemiss);
    setTabOrder(mskdtemiss, mskdtpre);
    setTabOrder(mskdtpre, cmdinsere);
    setTabOrder(mskdt1, mskdt2);

    // Has to stay after the layouts are built: findChildren sees just the widgets that already
    // belong to the dialog, and a box missed here would lose its Enter, comma and deletion
    // handling.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(cmdinsere, &QPushButton::clicked, this, &FrmPreencherCheques::cmdinsere_Click);
    connect(cmdlimpa, &QPushButton::clicked, this, &FrmPreencherCheques::cmdlimpa_Click);
    connect(cmdimprimir, &QPushButton::clicked, this, &FrmPreencherCheques::cmdimprimir_Click);
    connect(cmdRelatorio, &QPushButton::clicked, this, &FrmPreencherCheques::cmdRelatorio_Click);
    connect(cmdsair, &QPushButton::clicked, this, &FrmPreencherCheques::reject);
    connect(GrdCheq, &QTableWidget::cellDoubleClicked, this, [this] { GrdCheq_DblClick(); });
    connect(Grdimpresso, &QTableWidget::cellClicked, this, [this] { Grdimpresso_Click(); });
    // The completion follows the operator's typing (not the form's own fills).
    connect(txtport, &QLineEdit::textEdited, this, [this] { AutoCompletaCheque(txtport); });
    connect(txtcidade, &QLineEdit::textEdited, this, [this] { AutoCompletaCheque(txtcidade); });

    // The grids need their columns before the first load. cmdlimpa_Click then does that load and
    // fills in today's issue date; the form is not visible yet, so it leaves the focus alone.
    ConfGRCheq();
    cmdlimpa_Click();
}

void FrmPreencherCheques::ConfGRCheq()
{
    // Both grids share one column order because CarregaCheques fills them with the same lambda and
    // the handlers read cells by number: 0 holder, 1 value, 2 city, 3 issue, 4 pre-date, 5 code.
    for (core::Grade* g : {GrdCheq, Grdimpresso}) {
        core::MontaGradeDeColunas(g,
                                  {{u"Portador", 3000, 1}, {u"Valor", 1500, 1}, {u"Cidade", 2700, 1},
                                   {u"Dt. Emiss", 1200, 1}, {u"Dt. Pré", 1200, 1}, {u"cod", 0, 1}},
                                  QStringLiteral("tahoma"), 10);
        // Row 0 is the header and the last row stays blank, so an empty grid has two rows.
        // cmdimprimir_Click relies on this when it looks for cheques.
        g->setRows(2);
    }
}

void FrmPreencherCheques::CarregaCheques()
{
    // 1.
    ConfGRCheq();
    // Painting is held back while the rows go in; both grids must be switched on again at the end
    // or they would stay frozen.
    GrdCheq->setRedraw(false);
    Grdimpresso->setRedraw(false);
    // 2. and 3. Each row goes in at row 1, above the ones before.
    const auto enche = [](core::Grade* g, const QList<Cheque>& cheques) {
        g->adicionaLinhas(int(cheques.size()), 1, [&](int i, QStringList& celulas) {
            // The index runs backwards to give the same order as inserting one by one at the top:
            // cheques A, B, C end up as rows C, B, A.
            const Cheque& c = cheques[cheques.size() - 1 - i];
            celulas = {c.portador, c.valor, c.cidade, c.emissao, c.predata, c.codigo};
        });
    };
    enche(GrdCheq, ChequesAImprimir(cxCheques()));
    enche(Grdimpresso, ChequesImpressos(cxCheques()));
    // 4.
    GrdCheq->setRedraw(true);
    Grdimpresso->setRedraw(true);
}

void FrmPreencherCheques::AutoCompletaCheque(QLineEdit* caixa)
{
    // Looks up a stored holder or city for what was typed and shows it with the added part
    // selected, so that further typing replaces it. With "Ma" typed and "Maria" found, the
    // selection starts at 5 with length -3, covering "ria" and leaving the caret at 2. No match
    // leaves the box untouched.
    const QString texto = caixa->text();
    if (texto.isEmpty())
        return;
    const QString achado = CompletaCheque(
        cxCheques(), caixa == txtport ? ColunaCheque::Portador : ColunaCheque::Cidade, texto);
    if (achado.isEmpty())
        return;
    const int cursor = caixa->cursorPosition();
    caixa->setText(achado);
    // The caret stays where it was, the completed tail selected.
    caixa->setSelection(int(achado.size()), cursor - int(achado.size()));
}

bool FrmPreencherCheques::ApagaSelecaoCheque(QLineEdit* caixa, int tecla)
{
    // Without a selection the key keeps its normal effect, so false lets the event go on to the
    // box.
    if (!caixa->hasSelectedText())
        return false;
    const int inicio = caixa->selectionStart();
    // Backspace keeps just the text before the selection: "Ma[ria]" becomes "Ma". Since setText
    // does not emit textEdited, AutoCompletaCheque is not called and the tail just removed does
    // not come straight back.
    if (tecla == Qt::Key_Backspace) {
        caixa->setText(caixa->text().left(inicio));
        caixa->setCursorPosition(int(caixa->text().size()));
        return true;
    }
    // Delete on a selection that starts after the first character empties the whole box. A
    // selection from position 0 falls through to the box's own handling.
    if (tecla == Qt::Key_Delete && inicio > 0) {
        caixa->clear();
        return true;
    }
    return false;
}

void FrmPreencherCheques::cmdlimpa_Click()
{
    // Resets the entry boxes and reloads both lists; the report period in mskdt1 and mskdt2 is
    // kept. The issue date is set to today after its mask is reset, as the reverse order would
    // wipe it.
    core::ReiniciaMascara(mskdtemiss, MASCARA_DATA_CHEQUE);
    core::ReiniciaMascara(mskdtpre, MASCARA_DATA_CHEQUE);
    for (QLineEdit* c : {txtport, txtvalor, txtcidade})
        c->clear();
    mskdtemiss->setText(hojeCheque());
    if (txtport->isVisible())
        txtport->setFocus();
    CarregaCheques();
}

void FrmPreencherCheques::cmdinsere_Click()
{
    // 1. Silent refusals.
    if (txtvalor->text().isEmpty())
        return;
    // Holder, city, a value above zero and a real issue date are all required; when one is missing
    // the click does nothing and the typed texts remain.
    const std::optional<core::Decimal> valor = core::Decimal::le(txtvalor->text());
    const std::optional<QDate> emissao = dataDaCaixaCheque(mskdtemiss->text());
    if (txtport->text().trimmed().isEmpty() || txtcidade->text().trimmed().isEmpty() || !valor
        || !(*valor > core::Decimal()) || !emissao)
        return;
    // 2.
    const std::optional<QDate> pre = dataDaCaixaCheque(mskdtpre->text());
    // The pre-date is optional, so a mask still blank passes. Once something is typed it must be a
    // real date no earlier than the issue date: with issue on 10/05, 09/05 is refused and 10/05
    // accepted.
    if (mskdtpre->text() != mskdtpre->textoVazio() && (!pre || *pre < *emissao)) {
        platform::aviso(this, QStringLiteral("Dt. Pré invalida, verifique"), Icon::Critical, ATENCAO_CHEQUES);
        mskdtpre->setFocus();
        return;
    }
    // 3.
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja adicionar esses dados ?"), ATENCAO_CHEQUES))
        return;
    // 4.
    const Cheque c {QString(), txtport->text(), txtvalor->text(), txtcidade->text(), mskdtemiss->text(),
                    pre ? mskdtpre->text() : QString()};
    // The code in the cheque is left empty, as this is a new record. If saving fails the boxes are
    // not cleared, so the operator can try again without retyping.
    if (!core::ExecutaGravacao(this, [&] { GravaCheque(cxCheques(), c); }))
        return;
    // 5.
    cmdlimpa_Click();
}

void FrmPreencherCheques::GrdCheq_DblClick()
{
    const int linha = GrdCheq->Row();
    // Leaves out the rows that hold no cheque, such as the header and the blank last row.
    if (!GrdCheq->LinhaDeDados(linha))
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja Fazer alteração neste lançamento?"), ATENCAO_CHEQUES))
        return;
    const QString codigo = GrdCheq->TextMatrix(linha, COLUNA_CODIGO_CHEQUE);
    // The record goes first, and the boxes are filled only once that worked. From then on the
    // cheque exists just in the entry boxes until it is inserted again, under a new record.
    if (!core::ExecutaGravacao(this, [&] { ApagaCheque(cxCheques(), codigo); }))
        return;
    txtport->setText(GrdCheq->TextMatrix(linha, 0));
    txtvalor->setText(GrdCheq->TextMatrix(linha, 1));
    txtcidade->setText(GrdCheq->TextMatrix(linha, 2));
    if (dataDaCaixaCheque(GrdCheq->TextMatrix(linha, 3)))
        mskdtemiss->setText(GrdCheq->TextMatrix(linha, 3));
    else
        core::ReiniciaMascara(mskdtemiss, MASCARA_DATA_CHEQUE);
    if (dataDaCaixaCheque(GrdCheq->TextMatrix(linha, 4)))
        mskdtpre->setText(GrdCheq->TextMatrix(linha, 4));
    // Must come after the texts are copied, because removing the row shifts the following ones up
    // and linha would then point at another cheque.
    GrdCheq->RemoveItem(linha);
    txtport->setFocus();
}

void FrmPreencherCheques::Grdimpresso_Click()
{
    const int linha = Grdimpresso->Row();
    if (!Grdimpresso->LinhaDeDados(linha))
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja voltar esse cheque para impressão?"), ATENCAO_CHEQUES))
        return;
    const QString codigo = Grdimpresso->TextMatrix(linha, COLUNA_CODIGO_CHEQUE);
    if (!core::ExecutaGravacao(this, [&] { VoltaChequeParaImpressao(cxCheques(), codigo); }))
        return;
    // The cheque changes lists, so both are read again instead of moving the row by hand.
    CarregaCheques();
}

void FrmPreencherCheques::cmdimprimir_Click()
{
    // 1.
    if (GrdCheq->Rows() <= 2)
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja imprimir os dados acima ?"), ATENCAO_CHEQUES))
        return;
    // 2.
    const QString impressora =
        core::EscolheImpressora(this) ? core::impressoraAtual() : core::catalogoImpressoras().padrao();
    // 3. Every listed cheque still waiting is taken for this run (another
    // workstation's run leaves it out), top to bottom.
    QList<Cheque> listados;
    // Stops before the blank last row: with three cheques Rows() is 5 and the loop covers rows 1
    // to 3. The fields follow the order of Cheque, code first, which differs from the order of the
    // columns.
    for (int linha = 1; linha <= GrdCheq->Rows() - 2; ++linha)
        listados.append({GrdCheq->TextMatrix(linha, COLUNA_CODIGO_CHEQUE), GrdCheq->TextMatrix(linha, 0),
                         GrdCheq->TextMatrix(linha, 1), GrdCheq->TextMatrix(linha, 2), GrdCheq->TextMatrix(linha, 3),
                         GrdCheq->TextMatrix(linha, 4)});
    QList<Cheque> cheques;
    // The reservation comes before printing, and from here on the code works with the reserved
    // cheques, not with all those listed. If none could be reserved, nothing is printed and the
    // lists are just reloaded.
    if (!core::ExecutaGravacao(this, [&] { cheques = ReservaCheques(cxCheques(), listados); }))
        return;
    if (!cheques.isEmpty()) {
        // 4. and 5.
        const QList<TextoCheque> textos =
            TextosDosCheques(cheques, PosicoesDoCheque(cxCheques()), [this](const QString& campo) {
                // Called with the name of a field whose position is invalid; the operator is
                // warned and the run carries on.
                platform::aviso(this,
                                QStringLiteral("Posição inválida para o campo ") + campo + QStringLiteral(", verifique !"),
                                Icon::Critical, ATENCAO_CHEQUES);
            });
        QString erro;
        if (!ImprimeTextosCheques(impressora, textos, erro)) {
            // Gives back just what this run reserved, since the other listed cheques may belong to
            // another workstation's run. The reload below then shows the resulting state.
            core::ExecutaGravacao(this, [&] { DevolveCheques(cxCheques(), cheques); });
            platform::aviso(this,
                            QStringLiteral("Não foi possível imprimir os cheques na impressora ") + impressora
                                + QStringLiteral(": ") + erro
                                + QStringLiteral(". Os cheques continuam na lista de cheques a imprimir."),
                            Icon::Critical, ATENCAO_CHEQUES);
        }
    }
    // 6.
    CarregaCheques();
}

void FrmPreencherCheques::cmdRelatorio_Click()
{
    // 1.
    const std::optional<QDate> inicio = dataDaCaixaCheque(mskdt1->text());
    const std::optional<QDate> fim = dataDaCaixaCheque(mskdt2->text());
    // Both ends of the period are required. A refusal puts today in both boxes, which leaves a
    // valid period for the next click.
    if (!inicio || !fim) {
        platform::aviso(this, QStringLiteral("Periodo invalido, verifique"), Icon::Critical, ATENCAO_CHEQUES);
        mskdt1->setText(hojeCheque());
        mskdt2->setText(hojeCheque());
        mskdt1->setFocus();
        return;
    }
    // 2.
    core::Registros linhas = ChequesDoPeriodo(cxCheques(), *inicio, *fim);
    // 3.
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Nenhuma informação encontrada com esses dados, verifique"),
                        Icon::Critical, ATENCAO_CHEQUES);
        mskdt1->setFocus();
        return;
    }
    // The records are moved into the report, so linhas must not be read after this; the empty
    // check has to come before.
    reports::Relatorio r = RelatorioCheques(std::move(linhas));
    r.visualiza(this);
}

bool FrmPreencherCheques::teclaDoValor(const QString& texto)
{
    // Returns true when the key has been dealt with and must not reach the box. A typed point
    // becomes a comma, so 12.5 is entered as 12,5; once the text has a comma, a further point or
    // comma is swallowed.
    const bool umaVirgula = txtvalor->text().count(u',') == 1;
    if (texto == QLatin1String(".")) {
        if (!umaVirgula)
            txtvalor->insert(QStringLiteral(","));
        return true;
    }
    return texto == QLatin1String(",") && umaVirgula;
}

void FrmPreencherCheques::txtvalor_LostFocus()
{
    // Rewrites a readable value with two decimals; text that is not a number stays as typed for
    // cmdinsere_Click to refuse.
    if (const std::optional<core::Decimal> v = core::Decimal::le(txtvalor->text()))
        txtvalor->setText(v->formata(2));
}

void FrmPreencherCheques::reject()
{
    // "Sair", Esc and the window's close button ask first.
    if (m_saindo)
        return;
    // Marks the question as open, so another close request meanwhile returns at once instead of
    // stacking a second question. It is cleared after either answer; on "no" nothing else happens
    // and the form stays open.
    m_saindo = true;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair do formulário?"), ATENCAO_CHEQUES))
        done(QDialog::Rejected);
    m_saindo = false;
}

bool FrmPreencherCheques::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (core::EhEnter(tecla)
            && (objeto == txtport || objeto == txtvalor || objeto == txtcidade || objeto == mskdtemiss
                || objeto == mskdtpre || objeto == mskdt1 || objeto == mskdt2)) {
            // Enter moves to the next field and is consumed here, so the dialog does not also
            // treat it as a press of a default button.
            core::FocaProximoCampo(static_cast<QWidget*>(objeto));
            return true;
        }
        if (objeto == txtvalor && teclaDoValor(tecla->text()))
            return true;
        if ((objeto == txtport || objeto == txtcidade)
            && ApagaSelecaoCheque(static_cast<QLineEdit*>(objeto), tecla->key()))
            return true;
    }
    // Switching to another window is left out so that a half-typed value is not reformatted. The
    // event is not consumed, since the box still needs it for its own focus handling.
    if (evento->type() == QEvent::FocusOut && objeto == txtvalor
        && static_cast<QFocusEvent*>(evento)->reason() != Qt::ActiveWindowFocusReason)
        txtvalor_LostFocus();
    return QDialog::eventFilter(objeto, evento);
}

} // namespace finance::payables
