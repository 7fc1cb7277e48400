// The margin sets of cad_margem, the prices of the marked one for a cost, and
// its confirmation into the stock entry's item line and the product's extra
// prices.
#include "frmselmargem.h"

#include "core/buscas.h"
#include "core/codigos.h"
#include "core/conversoes.h"
#include "core/conexao.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace stock {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_MARGEM = QStringLiteral("Atenção");
const QString ZERO_MARGEM = QStringLiteral("0,00");

// A money value taken with 4 decimals, plus its percentage (the cell's text
// without "%"; not a number adds nothing), with 2 decimals.
QString precoDaMargem(const QString& custo, const QString& percentual)
{
    // A cost that is no number counts as zero. For a cost of "10,00" and a cell of "25,00 %", the
    // sign and the space are dropped and 10 + 10 * 25 / 100 gives "12,50".
    const core::Decimal base = core::Decimal::le(custo.trimmed()).value_or(core::Decimal()).arredonda(4);
    const auto p = core::Decimal::le(QString(percentual).remove(u'%').trimmed());
    return (p ? base + base * *p / 100 : base).formata(2);
}

// Empty when the box holds no number, which lets callers tell that apart from a typed zero.
std::optional<core::Decimal> custoDaCaixa(const QLineEdit* caixa) { return core::Decimal::le(caixa->text().trimmed()); }

} // namespace

FrmSelMargem::FrmSelMargem(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmselmargem"));
    setWindowTitle(QStringLiteral("Seleção de Margem"));
    grid = core::nomeado(new core::Grade, "grid");
    TXTPCUSTO = core::nomeado(new QLineEdit, "TXTPCUSTO");
    lblvista = core::nomeado(new QLabel(ZERO_MARGEM), "lblvista");
    lblprazo = core::nomeado(new QLabel(ZERO_MARGEM), "lblprazo");
    lblpromocao = core::nomeado(new QLabel(ZERO_MARGEM), "lblpromocao");
    cmdconf = core::nomeado(new QPushButton(QStringLiteral("Confirmar")), "cmdconf");
    CMDSAIR = core::nomeado(new QPushButton(QStringLiteral("Cancelar")), "CMDSAIR");
    // Keeps Enter from pressing a button of the dialog by default, since Enter in the cost box
    // moves the focus on instead.
    for (QPushButton* b : {cmdconf, CMDSAIR})
        b->setAutoDefault(false);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Margens Cadastradas:")));
    raiz->addWidget(grid, 1);
    raiz->addWidget(new QLabel(QStringLiteral(" Duplo Clique para selecionar a margem")));
    auto* valores = new QGridLayout;
    valores->addWidget(new QLabel(QStringLiteral("Custo $:")), 0, 0);
    valores->addWidget(TXTPCUSTO, 0, 1);
    valores->addWidget(new QLabel(QStringLiteral("À Vista $:")), 1, 0);
    valores->addWidget(lblvista, 1, 1);
    valores->addWidget(new QLabel(QStringLiteral("À Prazo $:")), 2, 0);
    valores->addWidget(lblprazo, 2, 1);
    valores->addWidget(new QLabel(QStringLiteral("Promoção $:")), 3, 0);
    valores->addWidget(lblpromocao, 3, 1);
    raiz->addLayout(valores);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(cmdconf);
    botoes->addWidget(CMDSAIR);
    raiz->addLayout(botoes);
    resize(640, 420);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { grid_DblClick(); });
    connect(cmdconf, &QPushButton::clicked, this, [this] { cmdconf_Click(); });
    connect(CMDSAIR, &QPushButton::clicked, this, [this] { reject(); });
    // The filter stands in for handlers on the box: it turns Enter into a move to the next field
    // and a loss of focus into a new pricing.
    TXTPCUSTO->installEventFilter(this);
    MontaGridMargens();
}

// Looks the box up by object name among the caller's descendants, so the names must match those
// the opener gives its fields. Returns null without a parent or without such a box, and the
// callers have to check for it.
QLineEdit* FrmSelMargem::campoDoChamador(const char* nome) const
{
    QWidget* chamador = parentWidget();
    return chamador ? chamador->findChild<QLineEdit*>(QString::fromLatin1(nome)) : nullptr;
}

void FrmSelMargem::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Loads on the first showing only. A later show event must not overwrite a cost typed here or
    // load the margins again.
    if (std::exchange(m_aberta, true))
        return;
    // The box name depends on formCall, so the opener must set formCall before showing the dialog;
    // the constructor would be too early to read it.
    QLineEdit* custo = campoDoChamador(formCall == QLatin1String("acerto") ? "txtCusto" : "TXTPCUSTO");
    TXTPCUSTO->setText(custo ? custo->text() : QString());
    try {
        CarregaMargens();
    } catch (const core::Erro& e) {
        platform::interaction().show(this, {TITULO_MARGEM, core::MensagemParaOperador(e), Icon::Critical});
    }
}

void FrmSelMargem::MontaGridMargens()
{
    for (const char16_t* titulo : {u"Selec.", u"Cod.", u"Desc.", u"À vista", u"À Prazo", u"Promoção"}) {
        const QString t = QString::fromUtf16(titulo);
        // Widths: 3000 for "Desc.", 1000 for "Selec." and "Cod.", 1500 for the three percentages.
        // The other methods find cells by these titles, so a renamed title must change there as
        // well.
        core::DefineColunaGrid(t, t == QLatin1String("Desc.") ? 3000 : t.startsWith(u'S') || t == QLatin1String("Cod.") ? 1000 : 1500,
                               QStringLiteral("E"));
    }
    core::MontaCabecalhoGrid(grid, QStringLiteral("tahoma"), 11);
}

void FrmSelMargem::CarregaMargens()
{
    MontaGridMargens();
    const core::Registros rs = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT mg_cod, mg_desc, mg_vista, mg_prazo, mg_outro FROM cad_margem"));
    // A null percentage shows as "0,00 %". The sign is part of the cell's text, so whoever reads
    // the cell as a number removes it first.
    auto porcento = [](const QVariant& v) {
        return core::NumeroDoValor(v).value_or(core::Decimal()).formata(2) + QStringLiteral(" %");
    };
    const QList<QVector<QVariant>> linhas = rs.linhas();
    // Inserts the rows at the index of the closing empty row, which stays last; that is why the
    // loops over the data stop before Rows() - 1. The cells follow the column order of
    // MontaGridMargens, with the mark left blank.
    grid->adicionaLinhas(int(linhas.size()), grid->Rows() - 1, [&](int l, QStringList& c) {
        const QVector<QVariant>& m = linhas[l];
        c << QString() << core::NuloParaVazio(m[0]) << core::NuloParaVazio(m[1]) << porcento(m[2]) << porcento(m[3])
          << porcento(m[4]);
    });
}

// Fills the three price labels from the cost box and the percentages of the given row. Row 0 means
// that no margin is marked. The labels are more than display: cmdconf_Click() reads the prices to
// save from them.
void FrmSelMargem::precifica(int linha)
{
    const auto custo = custoDaCaixa(TXTPCUSTO);
    // No row, no number, or a cost of zero or less puts the labels back to "0,00", so no price of
    // an earlier cost stays on show.
    if (linha < 1 || !custo || !(*custo > core::Decimal())) {
        for (QLabel* l : {lblvista, lblprazo, lblpromocao})
            l->setText(ZERO_MARGEM);
        return;
    }
    lblvista->setText(precoDaMargem(TXTPCUSTO->text(), core::CelulaPorTitulo(grid, linha, QStringLiteral("À vista"))));
    lblprazo->setText(precoDaMargem(TXTPCUSTO->text(), core::CelulaPorTitulo(grid, linha, QStringLiteral("À Prazo"))));
    lblpromocao->setText(
        precoDaMargem(TXTPCUSTO->text(), core::CelulaPorTitulo(grid, linha, QString::fromUtf16(u"Promoção"))));
}

// Keeps at most one "X" in the grid: it clears the other rows, then toggles the row clicked. A
// second double click on the marked row takes the mark off and zeroes the prices.
void FrmSelMargem::grid_DblClick()
{
    const int linha = grid->Row();
    // Two rows are just the heading and the closing empty row, so there is nothing to mark.
    if (grid->Rows() <= 2 || !grid->LinhaDeDados(linha))
        return;
    const QString selec = QStringLiteral("Selec.");
    for (int l = 1; l < grid->Rows() - 1; ++l)
        if (l != linha)
            core::PoeCelulaPorTitulo(grid, l, selec, QString());
    if (core::CelulaPorTitulo(grid, linha, selec) != QLatin1String("X")) {
        core::PoeCelulaPorTitulo(grid, linha, selec, QStringLiteral("X"));
        precifica(linha);
    } else {
        core::PoeCelulaPorTitulo(grid, linha, selec, QString());
        precifica(0);
    }
}

// Prices the marked row again with the cost now in the box. With no mark, marcada stays 0 and
// precifica() zeroes the labels.
void FrmSelMargem::TXTPCUSTO_LostFocus()
{
    int marcada = 0;
    for (int l = 1; l < grid->Rows() - 1 && !marcada; ++l)
        if (core::CelulaPorTitulo(grid, l, QStringLiteral("Selec.")) == QLatin1String("X"))
            marcada = l;
    precifica(marcada);
}

bool FrmSelMargem::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == TXTPCUSTO) {
        if (evento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            // Enter is consumed here and moves the focus, which in turn raises the FocusOut that
            // reprices; the key does not go on to the dialog.
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        } else if (evento->type() == QEvent::FocusOut) {
            TXTPCUSTO_LostFocus();
        }
    }
    // Other events, and the FocusOut after the pricing, go on to their normal handling, which the
    // line edit needs to update its cursor and state.
    return QDialog::eventFilter(objeto, evento);
}

// "Cancelar", Esc and the close button.
void FrmSelMargem::reject()
{
    // Once the margin is confirmed there is nothing to give up, so the question is skipped.
    if (m_confirmada) {
        QDialog::reject();
        return;
    }
    if (platform::interaction().show(this, {TITULO_MARGEM, QStringLiteral("Deseja realmente cancelara seleção de margem ?"),
                                            Icon::Question, {Button::Yes, Button::No}, Button::No})
        == Button::Yes)
        QDialog::reject();
}

// Checks the mark, then the cost, then asks; only after a Yes does it write. The database comes
// first and the caller's boxes last, so a failed write leaves the item line as it was and the
// dialog open for another try.
void FrmSelMargem::cmdconf_Click()
{
    // 1.
    int marcada = 0;
    // grid_DblClick() leaves at most one "X", so the last match is also the first.
    for (int l = 1; l < grid->Rows() - 1; ++l)
        if (core::CelulaPorTitulo(grid, l, QStringLiteral("Selec.")) == QLatin1String("X"))
            marcada = l;
    if (!marcada) {
        platform::interaction().show(
            this, {TITULO_MARGEM, QStringLiteral("Selecione uma margem para confirmar"), Icon::Information});
        return;
    }
    // 2.
    const auto custo = custoDaCaixa(TXTPCUSTO);
    // The message covers text that is not a number, an empty box included. The value is kept in
    // custo and later written to the caller with 2 decimals.
    if (!custo) {
        platform::interaction().show(this, {TITULO_MARGEM, QStringLiteral("Digite um valor de custo!"), Icon::Critical});
        return;
    }
    // 3.
    if (platform::interaction().show(this, {TITULO_MARGEM, QStringLiteral("Deseja realmente utilizar a margem selecionada ?"),
                                            Icon::Question, {Button::Yes, Button::No}, Button::No})
        != Button::Yes)
        return;
    // Picks the caller's field names, here for the product code and below for the cost and the
    // sale price; "txtLucro" is the same for both kinds of caller.
    const bool acerto = formCall == QLatin1String("acerto");
    QLineEdit* codigo = campoDoChamador(acerto ? "txtCod" : "TXTCODPRO");
    const QString produto = codigo ? codigo->text().trimmed() : QString();
    // The price as shown, in SQL form with 3 decimals: a label of "12,50" is stored as 12.500. The
    // percentage is not applied again, so the product gets the very price the operator saw.
    const auto preco3 = [](const QLabel* l) {
        return core::Decimal::le(l->text().trimmed()).value_or(core::Decimal()).paraSql(3);
    };
    // 5, 6: both extra prices replaced in one transaction, each new id chosen
    // and written under the allocator's lock.
    try {
        core::Conexao& cx = core::CONEXAO_GERAL();
        core::Transacao t(cx);
        // The first free id; under the lock from the current rows.
        const auto livre = [](core::Conexao& c, bool leituraAtual) {
            // The first guess comes from the shared helper. The second form reads through the
            // transaction's own connection with FOR UPDATE, which sees current rows instead of an
            // older snapshot. ABS makes negative ids count: with -7 and 5 present the next is 8,
            // and an empty table gives 1.
            if (!leituraAtual)
                return core::ProximoCodigoLivre(QStringLiteral("PRECOS"), QStringLiteral("PRECO_ID"));
            return c.consulta(QStringLiteral("SELECT COALESCE(MAX(ABS(PRECO_ID)), 0) + 1 FROM PRECOS FOR UPDATE"))
                .texto(0);
        };
        // What each entry deletes must also match what it inserts: the term price is known by
        // PRECO_PRAZO = 'S', the promotion by its description. If the two drift apart, the next
        // confirmation leaves the old row beside the new one.
        const struct {
            QString apaga;
            QLabel* preco;
            QString prazo, descricao;
        } extras[] = {
            {QStringLiteral("PRECO_PRAZO = 'S'"), lblprazo, QStringLiteral("S"), QStringLiteral("PRAZO")},
            {QStringLiteral("PRECO_DESC = 'PROMOÇÃO'"), lblpromocao, QString(), QStringLiteral("PROMOÇÃO")},
        };
        for (const auto& e : extras) {
            cx.executa(QStringLiteral("DELETE FROM PRECOS WHERE PRECO_PROD = ? AND ") + e.apaga, {produto});
            // The helper supplies the id and the callback writes the row with it, so the insert
            // must use the id it is given and not one worked out beforehand.
            core::GravaComNovoCodigo(
                cx, QStringLiteral("PRECOS"), QStringLiteral("PRECO_ID"),
                [&](const QString& id) {
                    cx.executa(QStringLiteral("INSERT INTO PRECOS (PRECO_ID, PRECO_PROD, PRECO_PRECO, PRECO_PRAZO, "
                                              "PRECO_DESC) VALUES (?, ?, ?, ?, ?)"),
                               {id, produto, preco3(e.preco), e.prazo, e.descricao});
                },
                livre);
        }
        // One commit for both prices. An Erro raised before it skips the commit, which the message
        // below relies on when it says nothing was altered.
        t.commit();
    } catch (const core::Erro& e) {
        platform::interaction().show(this, {TITULO_MARGEM,
                                            QStringLiteral("Não foi possível gravar os preços do produto; nada foi "
                                                           "alterado.\r\n")
                                                + core::MensagemParaOperador(e),
                                            Icon::Critical});
        return;
    }
    // 4.
    const std::pair<const char*, QString> campos[] = {
        {acerto ? "txtCusto" : "TXTPCUSTO", custo->formata(2)},
        {"txtLucro", core::Decimal::le(core::CelulaPorTitulo(grid, marcada, QStringLiteral("À vista")).remove(u'%').trimmed())
                         .value_or(core::Decimal())
                         .formata(2)},
        {acerto ? "txtVenda" : "TXTPVENDA", core::Decimal::le(lblvista->text()).value_or(core::Decimal()).formata(2)},
    };
    // A box the caller does not have is skipped, so a window with only some of these fields can
    // still use the dialog.
    for (const auto& [nome, texto] : campos)
        if (QLineEdit* c = campoDoChamador(nome))
            c->setText(texto);
    // 7.
    m_confirmada = true;
    accept();
}

} // namespace stock
