// The older NF-e window's item taxes: the ICMS cells of items brought from a
// quote or a service call, the coupon CFOPs, "APLICAR CFOP À CST" and the IPI
// frame.
#include "frmnotafisc.h"

#include "tributosnotafisc.h"

#include "core/conexao.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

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

constexpr int VERDE_TRIBUTOS_NOTAFISC = 65280;
constexpr int PRETO_TRIBUTOS_NOTAFISC = 0;
const QString ATENCAO_TRIBUTOS_NOTAFISC = QStringLiteral("Atenção");
// Twips per pixel of the layouts of this window.
constexpr int TWIPS_POR_PIXEL_NOTAFISC = 15;

// "No" is the default button, and every answer other than Yes counts as no.
bool perguntaTributosNotaFisc(QWidget* pai, const QString& texto)
{
    return platform::interaction().show(pai, {ATENCAO_TRIBUTOS_NOTAFISC, texto, Icon::Question,
                                              {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
}

void canceladaTributosNotaFisc(QWidget* pai)
{
    platform::interaction().show(
        pai, {ATENCAO_TRIBUTOS_NOTAFISC, QStringLiteral("Operação cancelada"), Icon::Critical, {Button::Ok}, Button::Ok});
}

// Testing the size here also guarantees that the callers may read at(0) for the first digit once
// this has passed.
bool quatroDigitosNotaFisc(const QString& t) { return t.size() == 4 && core::SoDigitos(t); }

} // namespace

// ---------------------------------------------------------------- ICMS of brought items

void FrmNotaFisc::CarregaTributacaoProdutoVinculado()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString emitente = codigoEmitente();
    // Without an issuer the query is skipped and the regime goes on as empty text.
    const QString regime = emitente.isEmpty()
        ? QString()
        : cx.consulta(QStringLiteral("SELECT EMP_REGIME FROM EMPRESAS WHERE EMP_COD = ? LIMIT 1"), {emitente})
              .texto(0);
    // The grid is filled by PreencheTributacaoVinculada, which asks for a product's taxation
    // through this callback. The issuer read above is captured, so every lookup uses the same one.
    PreencheTributacaoVinculada(*griditens, regime.trimmed(), [&](const QString& produto) {
        return products::TributacaoEmpresaOuGeral(cx, produto.trimmed(), emitente.trimmed());
    });
}

// ---------------------------------------------------------------- coupon CFOPs

void FrmNotaFisc::AjustaItensCupomNFe()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString codigo = codigoNota();
    const QString emitente = codigoEmitente();
    const bool emEdicao = notaGravadaNaTela();
    // A new note's coupons are those the window holds until the save.
    const bool comCupons = emEdicao
        ? !cx.consulta(QStringLiteral("SELECT 1 FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND NFE_EMI = ? LIMIT 1"),
                       {codigo, emitente})
               .eof()
        : !m_cuponsNovos.isEmpty();
    if (comCupons) {
        // The flag must be up while setText runs, because the box's change signals are delivered
        // inside that call; it tells them that the program, not the operator, writes the nature.
        m_naturezaPeloPrograma = true;
        txtNaturezaOperacao->setText(QStringLiteral("Lançamento efetuado em complemento ao ECF"));
        m_naturezaPeloPrograma = false;
    }
    bool marcados = false;
    // A stored note has the coupon mark of all its items rewritten at once: "X" when it has
    // coupons, blank when it has none. A new note has no stored items to mark, so marcados stays
    // false.
    if (emEdicao) {
        const QString marca = comCupons ? QStringLiteral("X") : QString();
        escreveNaNotaEmEdicao([&] {
            cx.executa(QStringLiteral("UPDATE ITEM_NFE SET ITEMNFE_CUPOM = ? WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ?"),
                       {marca, codigo, emitente});
        });
        // Asked of the table after the write instead of being taken from marca: a note with
        // coupons but no stored items still gives false.
        marcados = !cx.consulta(QStringLiteral("SELECT 1 FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ? AND "
                                               "ITEMNFE_CUPOM = 'X' LIMIT 1"),
                                {codigo, emitente})
                        .eof();
    }
    // AjustaCfopsCupom gets both answers, whether stored items carry the mark and whether the note
    // has coupons, since they can differ: for a new note with coupons the first is false and the
    // second true.
    const bool completo = AjustaCfopsCupom(*griditens, marcados, comCupons, [&](const QString& produto) {
        return products::TributacaoEmpresaOuGeral(cx, produto.trimmed(), emitente.trimmed());
    });
    if (!completo)
        platform::interaction().show(this, {ATENCAO_TRIBUTOS_NOTAFISC,
                                            QStringLiteral("Produto não tem dados de tributação cadastrados, verifique."),
                                            Icon::Critical, {Button::Ok}, Button::Ok});
}

// ---------------------------------------------------------------- CFOP by CST

void FrmNotaFisc::CMDAPLICAATODOS_Click()
{
    // Asks for a CST, then for the CFOP inside the state and the one outside it. The grid is not
    // touched until all three are accepted, so giving up at any question leaves the items as they
    // were.
    QString cst;
    for (;;) {
        // A dismissed prompt counts as an empty answer and goes through the same check as typed
        // text.
        cst = platform::interaction()
                  .input(this, {QStringLiteral("CST"),
                                QStringLiteral("Digite o CST do(s) produto(s) a ser(em) alterado(s)\n"
                                               "Obs.: Digite TODOS para aplicar em todos os produtos."),
                                QString()})
                  .value_or(QString());
        if ((Decimal::ehNumero(cst) && cst.size() <= 3) || cst.compare(QStringLiteral("TODOS"), Qt::CaseInsensitive) == 0)
            break;
        if (!perguntaTributosNotaFisc(this, QStringLiteral("CST invalida, deseja verificar ?"))) {
            canceladaTributosNotaFisc(this);
            return;
        }
    }
    const QString tipo = cmbTipoDucumento->currentText();
    // The document type fixes the first digit: type 1 wants 5 inside and 6 outside, type 0 wants 1
    // and 2. For type 1, 5102 passes as the inside CFOP and 1102 does not. Any other type leaves
    // both null, which switches the first-digit check off.
    const QChar primeiroDentro = tipo.startsWith(u'1') ? u'5' : tipo.startsWith(u'0') ? u'1' : QChar();
    const QChar primeiroFora = tipo.startsWith(u'1') ? u'6' : tipo.startsWith(u'0') ? u'2' : QChar();
    const auto pede = [this](const QString& texto) {
        return platform::interaction().input(this, {QStringLiteral("CFOP"), texto, QString()}).value_or(QString());
    };
    QString dentro, fora;
    // The two inner loops each repeat their own question. The outer one repeats the pair, and ends
    // only when fim is set after both CFOPs have passed. For type 1, answering 5102 and then 5102
    // again fails the outside check, and agreeing to verify asks for the inside CFOP anew.
    for (bool fim = false; !fim;) {
        for (;;) {
            dentro = pede(QStringLiteral("Digite o CFOP para dentro do estado do(s) produto(s) a ser(em) alterado(s)"));
            QString pergunta;
            // The tests run from loose to strict so that the message fits the error: not a number,
            // then wrong length or first digit.
            if (!Decimal::ehNumero(dentro))
                pergunta = QStringLiteral("CFOP invalido, deseja verificar ?");
            else if (!quatroDigitosNotaFisc(dentro) || (!primeiroDentro.isNull() && dentro.at(0) != primeiroDentro))
                pergunta = QStringLiteral("CFOP para dentro do estado invalido, deseja verificar ?");
            else
                break;
            // Declining to verify abandons the whole command, not just this question.
            if (!perguntaTributosNotaFisc(this, pergunta)) {
                canceladaTributosNotaFisc(this);
                return;
            }
        }
        for (;;) {
            fora = pede(QStringLiteral("Digite o CFOP para fora do estado do(s) produto(s) a ser(em) alterado(s)"));
            QString pergunta;
            if (!Decimal::ehNumero(fora))
                pergunta = QStringLiteral("CFOP invalido, deseja verificar ?");
            else if (!quatroDigitosNotaFisc(fora))
                pergunta = QStringLiteral("CFOP para fora do estado invalido, deseja verificar ?");
            // A text that is not a number or not four digits repeats this question alone and keeps
            // the inside CFOP already given.
            if (!pergunta.isEmpty()) {
                if (!perguntaTributosNotaFisc(this, pergunta)) {
                    canceladaTributosNotaFisc(this);
                    return;
                }
                continue;
            }
            if (!primeiroFora.isNull() && fora.at(0) != primeiroFora) {
                // A wrong first digit starts again from the CFOP inside the state.
                if (!perguntaTributosNotaFisc(this, QStringLiteral("CFOP para fora do estado invalido, deseja verificar ?"))) {
                    canceladaTributosNotaFisc(this);
                    return;
                }
                // fim is still false here, so leaving this loop sends the outer one round again.
                break;
            }
            fim = true;
            break;
        }
    }
    AplicaCfopPorCst(*griditens, cst, dentro, fora);
}

// ---------------------------------------------------------------- IPI frame

void FrmNotaFisc::MostraQuadroIpi()
{
    // Toggles the frame. isVisible is also false while the window itself is hidden, so the toggle
    // relies on the window being on the screen.
    const bool mostra = !frameIPI->isVisible();
    frameIPI->setVisible(mostra);
    // The grid gives up room to the frame: 975 / 15 is 65 pixels with it open, 1245 / 15 is 83
    // with it closed. ligaTributos sets the same closed height, so change both together.
    griditens->setFixedHeight((mostra ? 975 : 1245) / TWIPS_POR_PIXEL_NOTAFISC);
    if (mostra)
        cmbCSTipi->setFocus();
    else
        txtNotaEntrada->setFocus();
}

// Refills the IPI CST list for the current document type and tries to return to the CST chosen
// before. The old text has to be read before clear() empties the combo.
void FrmNotaFisc::CarregaCstIpi()
{
    const QString lembrado = cmbCSTipi->currentText();
    cmbCSTipi->clear();
    cmbCSTipi->addItems(ListaCstIpi(cmbTipoDucumento->currentText()));
    cmbCSTipi->setCurrentIndex(-1);
    // With nothing chosen before, the combo stays without a selection and the CST rules are not
    // run.
    if (lembrado.isEmpty())
        return;
    // Steps through the list, running the choice rules at every stop, until the remembered text
    // comes up. If the new list lacks it, the last entry stays selected. setCurrentIndex does not
    // emit activated, hence the direct call.
    for (int i = 0; i < cmbCSTipi->count(); ++i) {
        cmbCSTipi->setCurrentIndex(i);
        cmbCSTipi_Click();
        if (cmbCSTipi->itemText(i) == lembrado)
            break;
    }
}

// Choosing a CST drops the IPI type first, which closes the four amount boxes and sets them to
// 0,00. The type can then be chosen again only for CST 00, 49, 50 and 99; with the others the
// boxes stay closed.
void FrmNotaFisc::cmbCSTipi_Click()
{
    CMBTIPOIPI->setCurrentIndex(-1);
    CMBTIPOIPI_Click();
    const QString dois = cmbCSTipi->currentText().left(2);
    CMBTIPOIPI->setEnabled(dois == QLatin1String("00") || dois == QLatin1String("49") || dois == QLatin1String("50")
                           || dois == QLatin1String("99"));
}

// Keeps at most one pair of boxes open: base and rate for "Percentual", quantity and unit value
// for "Em Valor", neither without a type. The closed pair is set to 0,00 so that amounts from the
// former type do not linger.
void FrmNotaFisc::CMBTIPOIPI_Click()
{
    const QString tipo = CMBTIPOIPI->currentText();
    const bool percentual = tipo == QLatin1String("Percentual");
    const bool valor = tipo == QLatin1String("Em Valor");
    for (QLineEdit* c : {txtBCIPI, txtAliqIPI}) {
        c->setEnabled(percentual);
        if (!percentual)
            c->setText(QStringLiteral("0,00"));
    }
    for (QLineEdit* c : {txtQTDIPI, txtUniIPI}) {
        c->setEnabled(valor);
        if (!valor)
            c->setText(QStringLiteral("0,00"));
    }
    // Comes after the boxes are opened or closed, because the calculation takes the mode from
    // their enabled state.
    CalculaIpiItem();
}

// Repairs the inputs before using them: a box that does not hold a number is rewritten as 0,00 on
// the screen too.
void FrmNotaFisc::CalculaIpiItem()
{
    for (QLineEdit* c : {txtBCIPI, txtAliqIPI, txtQTDIPI, txtUniIPI})
        if (!Decimal::ehNumero(c->text()))
            c->setText(QStringLiteral("0,00"));
    // The mode is read from the boxes: a pair counts only when both are enabled. Qt also reports a
    // box as disabled while its frame or window is, so a call made then would see neither mode.
    lblValIPI->setText(ValorIpiItem(txtBCIPI->isEnabled() && txtAliqIPI->isEnabled(),
                                    txtQTDIPI->isEnabled() && txtUniIPI->isEnabled(),
                                    {txtBCIPI->text(), txtAliqIPI->text(), txtQTDIPI->text(), txtUniIPI->text()}));
}

// The IPI frame's keys, colours and leave rules.
bool FrmNotaFisc::filtraTributos(QObject* objeto, QEvent* evento)
{
    // Cast to QWidget because the list mixes combos and line edits; caixa below is null for the
    // combos, which skips the selecting and reformatting.
    auto* campo = qobject_cast<QWidget*>(objeto);
    if (!campo || !m_quadroIpi.contains(campo))
        return false;
    auto* caixa = qobject_cast<QLineEdit*>(campo);
    switch (evento->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (!isEnabled() || (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter))
            return false;
        // Enter walks from CST to type, to the first open amount box, to its partner and then to
        // the add button, passing over closed controls because a disabled widget cannot take the
        // focus.
        if (campo == cmbCSTipi) {
            if (CMBTIPOIPI->isEnabled())
                CMBTIPOIPI->setFocus();
            else
                cmdAdicionar->setFocus();
        } else if (campo == CMBTIPOIPI) {
            if (txtBCIPI->isEnabled())
                txtBCIPI->setFocus();
            else if (txtQTDIPI->isEnabled())
                txtQTDIPI->setFocus();
            else
                cmdAdicionar->setFocus();
        } else if (campo == txtBCIPI || campo == txtQTDIPI) {
            core::EnviaTab();
        } else {
            cmdAdicionar->setFocus();
        }
        return true;
    }
    case QEvent::FocusIn:
        core::pintaCampo(campo, VERDE_TRIBUTOS_NOTAFISC, PRETO_TRIBUTOS_NOTAFISC);
        if (caixa)
            core::SelecionaTexto(caixa);
        return false;
    case QEvent::FocusOut: {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // A combo opening its own list loses the focus for the popup reason; returning here keeps
        // its focus colours meanwhile.
        if (f->reason() == Qt::ActiveWindowFocusReason || f->reason() == Qt::PopupFocusReason)
            return false;
        core::pintaCampo(campo, PRETO_TRIBUTOS_NOTAFISC, VERDE_TRIBUTOS_NOTAFISC);
        if (caixa) {
            const std::optional<Decimal> d = Decimal::le(caixa->text());
            // Reformatted before the calculation, which reads the box's text: "7,5" becomes "7,50"
            // and text that is not a number becomes 0,00.
            caixa->setText(d ? d->formata(2) : QStringLiteral("0,00"));
            CalculaIpiItem();
        }
        return false;
    }
    default:
        return false;
    }
}

void FrmNotaFisc::ligaTributos()
{
    // A combo that is not editable receives the focus and keys itself. An editable one passes them
    // to an inner line edit, which is not in m_quadroIpi, so filtraTributos would ignore it.
    for (QComboBox* c : {cmbCSTipi, CMBTIPOIPI})
        c->setEditable(false);
    CMBTIPOIPI->setCurrentIndex(-1);
    // The starting state matches a frame without an IPI type: all four boxes closed at 0,00.
    for (QLineEdit* c : {txtBCIPI, txtAliqIPI, txtQTDIPI, txtUniIPI}) {
        c->setText(QStringLiteral("0,00"));
        c->setEnabled(false);
    }
    lblValIPI->setText(QStringLiteral("0,00"));
    CMDAPLICAATODOS->setEnabled(false);
    griditens->setFixedHeight(1245 / TWIPS_POR_PIXEL_NOTAFISC);
    // filtraTotais works from this list, though it is filled here: a box left out gets no key,
    // colour or leave rules.
    m_totais = {TXTTOTALPRODUTOS, TXTVALORSEGURO, TXTVALORFRETE, txtValDesconto, TXTBASECALCULOICMS, TXTVALORICMS,
                TXTBASECALCULOICMSST, TXTVALORICMSST, TXTOUTRASDESPESAS, TXTTOTALNOTA, TXTTOTALIPI, txtTotalII};
    core::MaiusculasAoDigitar(txtTotalII);
    m_quadroIpi = {cmbCSTipi, CMBTIPOIPI, txtBCIPI, txtAliqIPI, txtQTDIPI, txtUniIPI};
    connect(cmdIPI, &QPushButton::clicked, this, &FrmNotaFisc::MostraQuadroIpi);
    connect(CMDAPLICAATODOS, &QPushButton::clicked, this, &FrmNotaFisc::CMDAPLICAATODOS_Click);
    // activated answers the operator's choices alone; where the program changes these combos it
    // calls the handlers itself.
    connect(cmbCSTipi, &QComboBox::activated, this, &FrmNotaFisc::cmbCSTipi_Click);
    connect(CMBTIPOIPI, &QComboBox::activated, this, &FrmNotaFisc::CMBTIPOIPI_Click);
}

} // namespace nfe_legacy::entry
