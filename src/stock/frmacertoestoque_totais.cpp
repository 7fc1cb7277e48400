// The note's totals against its items: freight, insurance, discount, other
// expenses, IPI and the bonus compared with the lines' shares and spread,
// totalled or zeroed; the running products and note totals, the remaining
// value against an expected total, and the bonus boxes.
#include "frmacertoestoque.h"

#include "frmselecionarateiobonificacao.h"

#include "core/conversoes.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/perguntas.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <memory>

namespace stock {
namespace {

using core::Decimal;
using platform::Button;
using platform::Icon;

const QString ZERO_TOTAIS = QStringLiteral("0,00");
const QString TITULO_TOTAIS = QStringLiteral("Atenção");

// Yes / No, No the default.
bool perguntaTotais(QWidget* pai, const QString& texto)
{
    // Closing the question without choosing counts as No, because only Yes gives true.
    return platform::interaction().show(pai, {TITULO_TOTAIS, texto, Icon::Question, {Button::Yes, Button::No},
                                              Button::No})
        == Button::Yes;
}

// "1" RATEAR, "2" TOTALIZAR, "3" CANCELAR, "0" closed.
QString tresOpcoesTotais(const QString& texto)
{
    // Callers compare the returned digit as text. They test "1" and "2", so cancelling and closing
    // end the same way.
    return core::Pergunta3Opcoes(QStringLiteral("RATEAR"), QStringLiteral("TOTALIZAR"), QStringLiteral("CANCELAR"),
                                 texto, QStringLiteral("13000"), QStringLiteral("3000"));
}

// A label's amount: "R$ 0,00" as the window shows it before the first sum.
Decimal valorDoRotulo(const QLabel* rotulo)
{
    // Works for both forms the label takes: "R$ 0,00" and the plain "0,00" that SomaTotalLotes
    // writes. The copy is needed because remove() changes the string it is called on.
    return NumeroOuZero(QString(rotulo->text()).remove(QStringLiteral("R$")).trimmed());
}

// A note box that is not a number becomes "0,00"; its value.
Decimal valorDaNota(QLineEdit* caixa)
{
    // Reading has a side effect: the box itself is corrected, so the operator sees the value that
    // is compared.
    if (!Decimal::ehNumero(caixa->text()))
        caixa->setText(ZERO_TOTAIS);
    return NumeroOuZero(caixa->text());
}

} // namespace

void FrmAcertoEstoque::ligaTotais()
{
    connect(cmdRatear, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdRatear_Click);
    connect(cmdverificabonificacao, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdverificabonificacao_Click);
    connect(Timer1, &QTimer::timeout, this, &FrmAcertoEstoque::Timer1_Timer);
    connect(cmdRedefinirParc, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdRedefinirParc_Click);
    connect(gridDuplicata, &QTableWidget::cellDoubleClicked, this, [this] { gridDuplicata_DblClick(); });
}

// Products plus ICMS, freight, insurance, expenses and IPI, less the discount: products of 100,
// freight of 10 and a discount of 5 give 105,00. The bonus is not part of this sum.
QString FrmAcertoEstoque::TotalNotaCalculado() const
{
    const Decimal total = valorDoRotulo(lblTotal) + NumeroOuZero(txtIcms->text()) + NumeroOuZero(txtFrete->text())
        + NumeroOuZero(txtSeguro->text()) + NumeroOuZero(txtDespesas->text()) + NumeroOuZero(txtIpi->text())
        - NumeroOuZero(txtDesconto->text());
    return total.formata(2);
}

// The one place here that writes the note total, so the remaining value follows it. An unchanged
// text returns early and leaves that value alone.
void FrmAcertoEstoque::DefineTotalNota(const QString& texto)
{
    if (lblTotNota->text() == texto)
        return;
    lblTotNota->setText(texto);
    if (!Decimal::ehNumero(txtTotalPredef->text()))
        return;
    // Expected less calculated: 500 against 480 leaves 20,00, and a note above the expected total
    // shows a negative value.
    const Decimal restante = NumeroOuZero(txtTotalPredef->text()).arredonda(4) - valorDoRotulo(lblTotNota).arredonda(4);
    lblVlRestante->setText(restante.formata(2));
}

// The match is exact, capitals included: "IPI" is found, "ipi" gives nullptr. VerificaRateioTotal
// reads the box without a null test, so each word in the table of cmdRatear_Click must be one of
// these.
QLineEdit* FrmAcertoEstoque::caixaTotalNota(const QString& palavra) const
{
    if (palavra == QLatin1String("frete"))
        return txtFrete;
    if (palavra == QLatin1String("seguro"))
        return txtSeguro;
    if (palavra == QLatin1String("desconto"))
        return txtDesconto;
    if (palavra == QLatin1String("despesas"))
        return txtDespesas;
    if (palavra == QLatin1String("IPI"))
        return txtIpi;
    return nullptr;
}

// Compares a note box with the sum of its item column and offers ways to make them agree. True
// means they agreed from the start. After a difference the result is false even when the
// operator's choice settled it, so a caller who needs to know must call again.
bool FrmAcertoEstoque::VerificaRateioTotal(QLineEdit* nota, const QString& colunaItem, const QString& colunaQtd,
                                           const QString& colunaTotal, const QString& palavra, bool soma)
{
    // 1.
    const Decimal t = valorDaNota(nota).arredonda(4);
    // 2.
    Decimal s;
    for (int r = 1; r <= grid->Rows() - 2; ++r)
        s += NumeroOuZero(Celula(r, colunaItem));
    // 3.
    s = s.arredonda(4);
    // Both sides are rounded to 4 places first, so 10,00001 and 10 count as equal and raise no
    // question.
    if (t == s) {
        DefineTotalNota(TotalNotaCalculado());
        return true;
    }
    // The quantities are the weights, the line total is the target, and the item column holds the
    // shares. soma says whether the amount adds to the line total or comes off it.
    const auto rateia = [&] { RateiaValorItens(t, colunaQtd, colunaTotal, colunaItem, soma); };
    const auto totaliza = [&] { TotalizaPelosItens(nota, colunaItem); };
    // 6. false when stopped at once.
    const auto tresOpcoes = [&] {
        const QString escolha = tresOpcoesTotais(QStringLiteral("Diferença de valores entre o ") + palavra
                                                 + QStringLiteral(" nos itens e o totalizador de ") + palavra
                                                 + QStringLiteral(", o que deseja fazer ?"));
        if (escolha == QLatin1String("1"))
            rateia();
        else if (escolha == QLatin1String("2"))
            totaliza();
        else
            return false;
        return true;
    };
    // Stays true when something was changed, and turns false when the operator declines or
    // cancels.
    bool seguiu = true;
    if (t < s) {
        // 4.
        if (!t.ehZero()) {
            // The note has a value smaller than the items, such as 20 against 30, so either side
            // may be the right one and the operator picks.
            seguiu = tresOpcoes();
        } else if (perguntaTotais(this, QStringLiteral("Os itens tem valor de ") + palavra
                                            + QStringLiteral(" preenchido, deseja totalizar o ") + palavra
                                            + QStringLiteral(" ?"))) {
            totaliza();
        } else if (perguntaTotais(this, QStringLiteral("Deseja zerar o valor de ") + palavra
                                            + QStringLiteral(" preenchido nos itens ?"))) {
            // Reached with 0 in the note, values in the items and No to totalling them: here the
            // item shares are the ones that give way.
            ZeraValorNosItens(colunaTotal, colunaItem, soma);
        } else {
            seguiu = false;
        }
    } else {
        // 5.
        if (!s.ehZero()) {
            // The items hold part of the amount, such as 30 of a note's 50. With nothing in the
            // items there is no sum worth totalling, so the other branch only offers to spread.
            seguiu = tresOpcoes();
        } else if (perguntaTotais(this, QStringLiteral("Os itens não tem valor de ") + palavra
                                            + QStringLiteral(" preenchido, deseja ratear o total do ") + palavra
                                            + QStringLiteral(" para os itens ?"))) {
            rateia();
        } else {
            seguiu = false;
        }
    }
    // 7.
    if (seguiu)
        DefineTotalNota(TotalNotaCalculado());
    // The note total was worked out again just above because totalling rewrites the note box it is
    // summed from.
    return false;
}

void FrmAcertoEstoque::cmdRatear_Click()
{
    // Each row pairs a note box, found by its word, with its item column. Only the discount has
    // soma false, as it lowers "Total Geral" where the others raise it.
    const struct {
        const char16_t* palavra;
        const char16_t* coluna;
        bool soma;
    } totais[] = {{u"frete", u"Valor Frete", true},
                  {u"seguro", u"Valor Seguro", true},
                  {u"desconto", u"Valor Desconto", false},
                  {u"despesas", u"Despesas", true},
                  {u"IPI", u"Valor IPI", true}};
    // The results are ignored on purpose of the flow: cancelling one charge does not stop the
    // next, so up to five differences can be asked about in a row.
    for (const auto& t : totais) {
        const QString palavra = QString::fromUtf16(t.palavra);
        VerificaRateioTotal(caixaTotalNota(palavra), QString::fromUtf16(t.coluna), QStringLiteral("Qtde"),
                            QStringLiteral("Total Geral"), palavra, t.soma);
    }
}

// The bonus counterpart of VerificaRateioTotal, with the same meaning of the result. It differs in
// that the lines sharing the bonus are picked in a dialog, there is no offer to zero the items,
// and the note total is left alone because the bonus does not enter it.
bool FrmAcertoEstoque::VerificaRateioBonificacao()
{
    // 1.
    const Decimal t = valorDaNota(TXTTOTBONIFIC).arredonda(4);
    Decimal s;
    for (int r = 1; r <= grid->Rows() - 2; ++r)
        s += NumeroOuZero(Celula(r, QStringLiteral("Bonific. $")));
    s = s.arredonda(4);
    if (t == s)
        return true;
    // 5.
    const auto rateia = [&] {
        // The pointer deletes the dialog when the lambda ends. Having this window as parent does
        // no harm, since a deleted QObject takes itself off its parent's list.
        std::unique_ptr<QDialog> d(core::criaFormulario(QStringLiteral("frmSelecionaRateioBonificacao"),
                                                        QStringLiteral("RATEIO DE BONIFICAÇÃO"), this));
        if (auto* dialogo = qobject_cast<FrmSelecionaRateioBonificacao*>(d.get())) {
            // The amount has to be set before runModal, which returns only when the dialog is
            // done.
            dialogo->valor_ratear = t;
            platform::interaction().runModal(dialogo);
        }
        // Runs however the dialog ended, even when none could be created.
        GravaAcertoTemp();
    };
    // 4.
    const auto tresOpcoes = [&] {
        const QString escolha = tresOpcoesTotais(QStringLiteral(
            "Diferença de valores entre a bonificação nos itens e o totalizador de bonificação, o que deseja fazer ?"));
        if (escolha == QLatin1String("1"))
            rateia();
        else if (escolha == QLatin1String("2"))
            SomaBonificacaoItens();
    };
    // A smaller note amount either conflicts with the items or is 0. For 0, only totalling is
    // offered, and No leaves both sides as they are.
    if (t < s) {
        // 2.
        if (!t.ehZero())
            tresOpcoes();
        else if (perguntaTotais(this, QStringLiteral(
                                          "Os itens tem valor de bonificação preenchido, deseja totalizar a bonificação ?")))
            SomaBonificacaoItens();
    } else {
        // 3.
        if (!s.ehZero())
            tresOpcoes();
        else if (perguntaTotais(this, QStringLiteral("Os itens não tem valor de bonificação preenchido, deseja ratear "
                                                     "o total da bonificação para os itens ?")))
            rateia();
    }
    return false;
}

void FrmAcertoEstoque::cmdverificabonificacao_Click()
{
    // Two rows are the header and the closing row, so there are no lines to compare.
    if (grid->Rows() <= 2)
        return;
    VerificaRateioBonificacao();
}

// The new total counts only the "+" lines and replaces whatever the box held.
void FrmAcertoEstoque::SomaBonificacaoItens()
{
    Decimal soma;
    for (int r = 1; r <= grid->Rows() - 2; ++r)
        if (Celula(r, QString()) == QLatin1String("+"))
            soma += NumeroOuZero(Celula(r, QStringLiteral("Bonific. $")));
    TXTTOTBONIFIC->setText(soma.formata(2));
}

void FrmAcertoEstoque::SomaTotalLotes()
{
    Decimal soma;
    for (int r = 1; r <= grid->Rows() - 2; ++r) {
        const QString lote = Celula(r, QStringLiteral("Lote $"));
        if (!lote.trimmed().isEmpty())
            soma += NumeroOuZero(lote);
    }
    // The label goes first: TotalNotaCalculado reads the products total back from it.
    lblTotal->setText(soma.formata(2));
    DefineTotalNota(TotalNotaCalculado());
}

// Compares the row count with the one last summed, so the timer costs almost nothing while no line
// comes or goes. An edit that keeps the count is not noticed here and needs its own call to
// SomaTotalLotes.
void FrmAcertoEstoque::Timer1_Timer()
{
    if (grid->Rows() == LINHAS_SOMADAS)
        return;
    SomaTotalLotes();
    LINHAS_SOMADAS = grid->Rows();
}

// Handles Enter (13) in two boxes and returns true when it did; other keys and boxes are left to
// the caller.
bool FrmAcertoEstoque::teclaNosTotais(QWidget* campo, QKeyEvent* k)
{
    if (core::codigoDaTecla(k) != 13)
        return false;
    if (campo == txtTotalPredef) {
        // A disabled box cannot take the focus, so the quantity is next when the operation has no
        // supplier.
        if (txtForn->isEnabled())
            txtForn->setFocus();
        else
            txtQtd->setFocus();
        return true;
    }
    if (campo == txtValBonificacao) {
        // Text that is not a number becomes "0" first, so FormataNumero is always given a number.
        if (!Decimal::ehNumero(txtValBonificacao->text()))
            txtValBonificacao->setText(QStringLiteral("0"));
        txtValBonificacao->setText(core::FormataNumero(txtValBonificacao->text(), 2));
        core::FocaProximoCampo(txtValBonificacao);
        return true;
    }
    return false;
}

// Leaving the bonus box tidies it as Enter does and then works out the item cost again, a step
// teclaNosTotais does not call itself.
bool FrmAcertoEstoque::saiuDosTotais(QWidget* campo)
{
    if (campo == txtValBonificacao) {
        if (!Decimal::ehNumero(txtValBonificacao->text()))
            txtValBonificacao->setText(QStringLiteral("0"));
        txtValBonificacao->setText(core::FormataNumero(txtValBonificacao->text(), 2));
        CalculaCustoItem();
        return true;
    }
    if (campo == TXTTOTBONIFIC) {
        validaOuAvisa(TXTTOTBONIFIC);
        return true;
    }
    return false;
}

} // namespace stock
