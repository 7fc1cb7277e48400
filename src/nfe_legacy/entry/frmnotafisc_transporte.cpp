// The older NF-e window's transport: the freight modality, the carrier (F4)
// and its vehicles, the mark of one vehicle and the volume boxes.
#include "frmnotafisc.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/decimal.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/pesquisasprontas.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace nfe_legacy::entry {
namespace {

using core::Decimal;
using platform::Button;
using platform::Icon;

// Leaves out the heading row and the trailing row that new vehicles are inserted before: three
// vehicles make Rows() 5.
int quantosVeiculosNotaFisc(const core::Grade* g) { return g->Rows() - 2; }

} // namespace

// Runs when the operator picks a modality. Modes 0, 1 and 2 open the volumes frame; any other text
// closes it and takes the freight out of the note. Both ways end by writing the crash copy, after
// the totals have settled.
void FrmNotaFisc::TrocaModalidadeFrete()
{
    // The empty text is tested first because at(0) needs a character. It yields a null QChar,
    // which counts as a mode without freight.
    const QChar c = CMBMODALIDADEFRETE->currentText().left(1).isEmpty() ? QChar() : CMBMODALIDADEFRETE->currentText().at(0);
    const bool comFrete = c == u'0' || c == u'1' || c == u'2';
    frmVolumes->setEnabled(comFrete);
    if (comFrete) {
        SomaTotaisNota(QString());
    } else {
        // The items' shares of the freight go too, as the save's freight check
        // does it: the zero is spread over them.
        TXTVALORFRETE->setText(Decimal().formata(core::ini().INI_NFE_CASAS_APOS_VIRGULA));
        // "FRETE" makes the sum read the zero just written. With shares adding up to 8 the two
        // differ, RATEAR_FRETE goes up and the recalculation runs under it. An empty argument
        // would put the 8 back in the box.
        SomaTotaisNota(QStringLiteral("FRETE"));
        RecalculaTributosItens();
    }
    GravaNotaQueda();
}

// The carrier's name is cleared first, so it stays blank when the frame is closed, the search is
// cancelled or the carrier is refused.
void FrmNotaFisc::SelecionaTransportadora()
{
    lblRazaoTransp->clear();
    if (!frmVolumes->isEnabled())
        return;
    ConfiguraGradeVeiculos();
    const QString codigo = core::PesquisaTransportadora();
    if (codigo.isEmpty())
        return;
    core::Conexao& cx = core::CONEXAO_GERAL();
    // CONCAT_WS skips nulls, so a vehicle with a null state shows its plate without a trailing
    // dash.
    core::Registros v = cx.consulta(
        QStringLiteral("SELECT CONCAT_WS('-', veic_placa, veic_uf) FROM TRANSPORTADORA_VEICULOS WHERE veic_trans = ? "
                       "AND veic_status = 'A' ORDER BY veic_placa, veic_uf"),
        {codigo});
    // A carrier without a vehicle of status 'A' is refused here, before its name is written.
    if (v.eof()) {
        platform::interaction().show(
            this, {QStringLiteral("Atenção"), QStringLiteral("Essa transportadora não tem nenhum veiculo cadastrado, verifique"),
                   Icon::Critical, {Button::Ok}, Button::Ok});
        return;
    }
    lblRazaoTransp->setText(
        cx.consulta(QStringLiteral("SELECT trans_razao FROM TRANSPORTADORA WHERE trans_cod = ? LIMIT 1"), {codigo})
            .texto(0));
    // The first cell starts empty because it holds the "X" that MarcaVeiculo sets.
    for (; !v.eof(); v.proximo())
        GRIDVEICULOS->adicionaCelulas({QString(), v.texto(0)}, GRIDVEICULOS->Rows() - 1);
    // The first vehicle gets the row and the focus, so Enter marks it at once.
    GRIDVEICULOS->setRow(1);
    GRIDVEICULOS->setFocus();
}

// Keeps at most one vehicle marked, by rewriting the mark of every vehicle row. With row 2 marked,
// a call for row 3 moves the "X" there, and a second call for row 3 leaves none. A row outside the
// vehicles changes nothing and writes no crash copy.
void FrmNotaFisc::MarcaVeiculo(int linha)
{
    if (quantosVeiculosNotaFisc(GRIDVEICULOS) < 1 || linha < 1 || linha > GRIDVEICULOS->Rows() - 2)
        return;
    // Read before the loop, which overwrites this very cell.
    const bool marca = GRIDVEICULOS->TextMatrix(linha, 0) != QLatin1String("X");
    for (int i = 1; i < GRIDVEICULOS->Rows() - 1; ++i)
        GRIDVEICULOS->setTextMatrix(i, 0, i == linha && marca ? QStringLiteral("X") : QString());
    GravaNotaQueda();
}

// The vehicle grid's double-click and keys, the volume boxes' Enter, focus and leave rules.
bool FrmNotaFisc::filtraTransporte(QObject* objeto, QEvent* evento)
{
    // Mouse events of a scrolling view arrive at its viewport, not at the grid object itself.
    if (objeto == GRIDVEICULOS->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        MarcaVeiculo(GRIDVEICULOS->LinhaDoClique(evento));
        return true;
    }
    auto* caixa = qobject_cast<QLineEdit*>(objeto);
    if (!caixa || !m_volumes.contains(caixa))
        return false;
    switch (evento->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (!isEnabled() || (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter))
            return false;
        // Net weight ends the volume boxes: Enter there leads to the coupon model or, by default,
        // to the confirm button. The other boxes follow the tab order.
        if (caixa != txtPesoLiquido) {
            core::EnviaTab();
            return true;
        }
        const Button b = platform::interaction().show(this, {QStringLiteral("ATENÇÃO"), QStringLiteral("DESEJA ADICIONAR UM CUPOM ?"),
                                                             Icon::Question, {Button::Yes, Button::No}, Button::No});
        if (b == Button::Yes)
            cmbmodelocupom->setFocus();
        else
            cmdConfirmar->setFocus();
        return true;
    }
    case QEvent::FocusIn:
        core::SelecionaTexto(caixa);
        if (caixa == txtQtd)
            SomaTotaisNota(QString());
        return false;
    case QEvent::FocusOut: {
        const auto* f = static_cast<QFocusEvent*>(evento);
        if (f->reason() == Qt::ActiveWindowFocusReason || f->reason() == Qt::PopupFocusReason)
            return false;
        // An empty quantity is accepted; other text that is not a number is cleared and the focus
        // brought back.
        if (caixa == txtQtd && !txtQtd->text().isEmpty() && !Decimal::ehNumero(txtQtd->text())) {
            platform::interaction().show(this, {QStringLiteral("Atenção"),
                                                QStringLiteral("O Valor Digitado Não é Numerico,Verifique"),
                                                Icon::Critical, {Button::Ok}, Button::Ok});
            txtQtd->clear();
            txtQtd->setFocus();
        } else if ((caixa == txtPesoLiquido || caixa == txtPesoBruto) && !caixa->text().isEmpty()) {
            const int casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
            const std::optional<Decimal> d = Decimal::le(caixa->text());
            // The configured decimals apply to a readable weight only; anything else becomes the
            // fixed "0,000". An empty weight stays empty.
            caixa->setText(d ? d->formata(casas) : QStringLiteral("0,000"));
        }
        GravaNotaQueda();
        return false;
    }
    default:
        return false;
    }
}

void FrmNotaFisc::ligaTransporte()
{
    // filtraTransporte applies its key and focus rules to the boxes in this list, so a new volume
    // box must be added here.
    m_volumes = {txtQtd, txtEspecie, txtMarca, txtNumero, txtPesoLiquido, txtPesoBruto};
    for (QLineEdit* c : m_volumes)
        c->setMaxLength(50);
    // activated fires for the operator's choice and not for setCurrentIndex, so restoring a crash
    // copy does not run TrocaModalidadeFrete.
    connect(CMBMODALIDADEFRETE, &QComboBox::activated, this, &FrmNotaFisc::TrocaModalidadeFrete);
    connect(GRIDVEICULOS, &core::Grade::KeyPress, this, [this](int* tecla) {
        const int linha = GRIDVEICULOS->Row();
        if (linha < 1 || linha > GRIDVEICULOS->Rows() - 2)
            return;
        // Enter (13) marks the row first; whatever key the signal reports on a vehicle row then
        // moves on to the quantity.
        if (*tecla == 13)
            MarcaVeiculo(linha);
        txtQtd->setFocus();
    });
}

} // namespace nfe_legacy::entry
