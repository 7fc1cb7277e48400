// The transport of the note being typed: freight mode, carrier and vehicle,
// and the transported volumes.
#include "estadonfe.h"
#include "frmnotafiscaleletronica.h"
#include "rascunhonfe.h"
#include "tributosnfe.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/perguntas.h"
#include "widgets/pesquisasprontas.h"
#include "core/registros.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

namespace nfe::entry {

using platform::Button;
using platform::Icon;

// Connected to activated, which Qt emits for a choice by the user and not when code sets the
// combo, so loading a note does not zero its freight through here.
void FrmNotaFiscalEletronica::CMBMODALIDADEFRETE_Click()
{
    const QString modo = CMBMODALIDADEFRETE->currentText().left(1);
    // Only the first character decides: "1" keeps the typed freight, "9" from "9 - Sem Frete" sets
    // it to zero.
    if (modo != QLatin1String("0") && modo != QLatin1String("1") && modo != QLatin1String("2"))
        TXTVALORFRETE->setText(core::FormataNumero(QStringLiteral("0"), CASAS_DECIMAIS_NFE()));
    // The sum runs first, with the freight's word, so that the item taxes below use the updated
    // apportioning.
    SomaTotaisNota(QStringLiteral("FRETE"));
    RecalculaTributosItens();
    GravaNotaQueda();
}

// The old name is cleared and the vehicle grid prepared before the search opens, so giving up the
// search does not leave the former carrier's name on screen. Only vehicles with status 'A' are
// listed.
void FrmNotaFiscalEletronica::PesquisaTransportadoraNFe()
{
    lblRazaoTransp->clear();
    ConfiguraGradeVeiculos();
    const QString codigo = core::PesquisaTransportadora();
    if (codigo.isEmpty())
        return;
    core::Conexao& cx = core::CONEXAO_GERAL();
    core::Registros veiculos = cx.consulta(
        QStringLiteral("SELECT veic_trans, CONCAT(veic_placa, '-', veic_uf) FROM TRANSPORTADORA_VEICULOS "
                       "WHERE veic_trans = ? AND veic_status = 'A'"),
        {codigo});
    const core::Registros t =
        cx.consulta(QStringLiteral("SELECT trans_razao FROM TRANSPORTADORA WHERE trans_cod = ?"), {codigo});
    // The name is shown before the vehicles are tested, so a carrier without active vehicles is
    // still selected.
    lblRazaoTransp->setText(t.eof() ? QString() : t.texto(0));
    if (veiculos.eof())
        return;
    // Each vehicle goes in at the position of the trailing blank row, which keeps that row last.
    // The first cell stays empty because it holds the "X" of the chosen vehicle.
    for (; !veiculos.eof(); veiculos.proximo())
        GRIDVEICULOS->adicionaCelulas({QString(), veiculos.texto(1)}, GRIDVEICULOS->Rows() - 1);
    GRIDVEICULOS->setRow(1);
    GRIDVEICULOS->setFocus();
}

// Toggles the mark of the current row and clears it on the others, so at most one vehicle is
// marked. A second double click on the marked row leaves none.
void FrmNotaFiscalEletronica::GRIDVEICULOS_DblClick()
{
    const int linha = GRIDVEICULOS->Row();
    if (!GRIDVEICULOS->LinhaDeDados(linha))
        return;
    // Read before the loop, which overwrites the very cell this depends on.
    const bool marcar = GRIDVEICULOS->TextMatrix(linha, 0) != QLatin1String("X");
    for (int i = 1; i < GRIDVEICULOS->Rows() - 1; ++i)
        GRIDVEICULOS->setTextMatrix(i, 0, i == linha && marcar ? QStringLiteral("X") : QString());
    GravaNotaQueda();
}

// Turns the volume fields into a new grid row. When nothing was typed it serves as the way out of
// this step: the user is led to the coupons or to the confirm button.
void FrmNotaFiscalEletronica::cmdAddVolume_Click()
{
    // Zero and unreadable text both count as not typed, since the reset leaves "0" and "0,00" in
    // these boxes.
    const auto numero = [](const QLineEdit* c) {
        const std::optional<core::Decimal> d = core::Decimal::le(c->text());
        return d && !d->ehZero();
    };
    const bool digitado = numero(txtQtd) || numero(txtPesoBruto) || numero(txtPesoLiquido)
        || !txtEspecie->text().isEmpty() || !txtMarca->text().isEmpty() || !txtNumero->text().isEmpty();
    if (!digitado) {
        if (platform::interaction().show(this, {QStringLiteral("ATENÇÃO"),
                                                QStringLiteral("DESEJA ADICIONAR UM CUPOM ?"), Icon::Question,
                                                {Button::Yes, Button::No}, Button::No})
            == Button::Yes) {
            SSTabNFe->setCurrentIndex(4);
            cmbmodelocupom->setFocus();
        } else {
            cmdConfirmar->setFocus();
        }
        return;
    }
    // The last data row is Rows() - 2. An empty grid has 2 rows, which gives 0, the title row, so
    // the numbering starts at 1; if the last volume is number 3, the new one gets 4.
    const int ultima = gridVolumes->Rows() - 2;
    const int item = ultima >= 1 ? gridVolumes->TextMatrix(ultima, 0).toInt() + 1 : 1;
    QStringList celulas(TitulosVolumes().size());
    const QLineEdit* campos[] = {txtQtd, txtEspecie, txtMarca, txtNumero, txtPesoBruto, txtPesoLiquido};
    celulas[0] = QString::number(item);
    // Title 0 is the item number, so field c belongs to title c + 1. The cell goes where the grid
    // has that title now and falls back to the fixed position when the title is not found, so the
    // order of campos must follow TitulosVolumes().
    for (int c = 0; c < 6; ++c) {
        const QString coluna = core::ColunaPorTitulo(gridVolumes, TitulosVolumes()[c + 1]);
        celulas[coluna.isEmpty() ? c + 1 : coluna.toInt()] = campos[c]->text();
    }
    gridVolumes->adicionaCelulas(celulas, gridVolumes->Rows() - 1);
    GravaNotaQueda();
    txtQtd->setText(QStringLiteral("0"));
    txtEspecie->clear();
    txtMarca->clear();
    txtNumero->clear();
    txtPesoBruto->setText(QStringLiteral("0,00"));
    txtPesoLiquido->setText(QStringLiteral("0,00"));
    txtQtd->setFocus();
}

// Editing has no mode of its own: the row's cells are copied to the fields and the row is removed,
// just as for a removal. It returns only through cmdAddVolume_Click, at the end and with a new
// number.
void FrmNotaFiscalEletronica::gridVolumes_DblClick()
{
    const int linha = gridVolumes->Row();
    if (!gridVolumes->LinhaDeDados(linha))
        return;
    const QString escolha = core::Pergunta2Opcoes(QStringLiteral("EDITAR"), QStringLiteral("REMOVER"),
                                                  QStringLiteral("O QUE DESEJA FAZER ?"), QStringLiteral("3500"),
                                                  QStringLiteral("2300"));
    // An answer other than edit or remove leaves the row alone.
    if (escolha != QLatin1String("1") && escolha != QLatin1String("2"))
        return;
    if (escolha == QLatin1String("1")) {
        QLineEdit* campos[] = {txtQtd, txtEspecie, txtMarca, txtNumero, txtPesoBruto, txtPesoLiquido};
        for (int c = 0; c < 6; ++c)
            campos[c]->setText(core::CelulaPorTitulo(gridVolumes, linha, TitulosVolumes()[c + 1]));
    }
    gridVolumes->RemoveItem(linha);
    // Closes the gap left by the row: after 2 is removed from 1, 2, 3 the rest reads 1, 2.
    // cmdAddVolume_Click relies on this when it adds one to the last number.
    RenumeraVolumes();
    GravaNotaQueda();
    txtQtd->setFocus();
}

void FrmNotaFiscalEletronica::RenumeraVolumes()
{
    // Stops before the trailing blank row, which must not get a number.
    for (int i = 1; i < gridVolumes->Rows() - 1; ++i)
        gridVolumes->setTextMatrix(i, 0, QString::number(i));
}

// Connects the controls of this part and routes their focus, key and mouse events through the
// window's event filter. A field tested in filtraTransporte must also be in one of these lists, or
// its branch there is never reached.
void FrmNotaFiscalEletronica::ligaTransporte()
{
    for (QWidget* w : std::initializer_list<QWidget*> {txtQtd, txtEspecie, txtMarca, txtNumero, txtPesoBruto,
                                                       txtPesoLiquido, CMBMODALIDADEFRETE, cmbFormaPag,
                                                       cmbmodelocupom, txtnumeroecf, txtnumerocupom, txttotduplic})
        w->installEventFilter(this);
    for (core::Grade* g : {GRIDVEICULOS, gridVolumes, gridcupom, GRIDDUPLICATAS})
        g->viewport()->installEventFilter(this);
    core::MaiusculasAoDigitar(txttotduplic);
    connect(CMBMODALIDADEFRETE, &QComboBox::activated, this, &FrmNotaFiscalEletronica::CMBMODALIDADEFRETE_Click);
    connect(cmbFormaPag, &QComboBox::activated, this, &FrmNotaFiscalEletronica::cmbFormaPag_Click);
    connect(cmdAddVolume, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdAddVolume_Click);
    connect(btnduplc, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::btnduplc_Click);
    connect(CMDZERADUPL, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::CMDZERADUPL_Click);
    connect(cmdAddCupom, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdAddCupom_Click);
    connect(cmdExcluirCupom, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdExcluirCupom_Click);
    connect(cmdcadtransp, &QPushButton::clicked, this,
            [this] { abreCadastro(QStringLiteral("frmcadtransp"), QStringLiteral("Cadastro de Transportadora")); });
    // Code 13 is Enter, which marks the vehicle just as a double click does.
    connect(GRIDVEICULOS, &core::Grade::KeyPress, this, [this](int* tecla) {
        if (*tecla == 13)
            GRIDVEICULOS_DblClick();
        txtQtd->setFocus();
    });
}

// Grids are tried first, then the single fields, then the six volume boxes. True means the event
// ends here; focus events return false so that the widget still does its own focus work.
bool FrmNotaFiscalEletronica::filtraTransporte(QObject* objeto, QEvent* evento)
{
    // Double clicks of the grids of this part.
    const std::pair<core::Grade*, void (FrmNotaFiscalEletronica::*)()> grades[] = {
        {GRIDVEICULOS, &FrmNotaFiscalEletronica::GRIDVEICULOS_DblClick},
        {gridVolumes, &FrmNotaFiscalEletronica::gridVolumes_DblClick},
        {gridcupom, &FrmNotaFiscalEletronica::gridcupom_DblClick},
        {GRIDDUPLICATAS, &FrmNotaFiscalEletronica::GRIDDUPLICATAS_DblClick},
    };
    for (const auto& [g, acao] : grades) {
        if (objeto == g->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
            // Both are negative when the click falls outside the cells. The action is then
            // skipped, but the double click is still consumed.
            const int linha = g->LinhaDoClique(evento);
            const int coluna = g->columnAt(static_cast<QMouseEvent*>(evento)->position().toPoint().x());
            if (linha >= 0 && coluna >= 0) {
                // The row must be set before the action runs, since the handlers above take their
                // row from Row().
                g->setRow(linha);
                g->setCol(coluna);
                (this->*acao)();
            }
            return true;
        }
    }

    // Null for the combo boxes and grid viewports, so every use of campo below depends on this
    // cast having succeeded.
    auto* campo = qobject_cast<QLineEdit*>(objeto);
    const bool volume = campo
        && (campo == txtQtd || campo == txtEspecie || campo == txtMarca || campo == txtNumero || campo == txtPesoBruto
            || campo == txtPesoLiquido);
    if (objeto == CMBMODALIDADEFRETE && evento->type() == QEvent::FocusIn) {
        // Proposes the mode without freight only when nothing is chosen yet; an existing choice is
        // not touched.
        if (CMBMODALIDADEFRETE->currentText().isEmpty() && CMBMODALIDADEFRETE->isEditable())
            CMBMODALIDADEFRETE->setEditText(QStringLiteral("9 - Sem Frete"));
        return false;
    }
    if (objeto == cmbFormaPag && evento->type() == QEvent::FocusOut) {
        // Saved on leaving the box too, because activated does not report text typed into a combo.
        GravaNotaQueda();
        return false;
    }
    // The coupon fields: the model proposed on focus, numbers selected, Enter moves on.
    if (objeto == cmbmodelocupom || objeto == txtnumeroecf || objeto == txtnumerocupom) {
        if (evento->type() == QEvent::FocusIn) {
            if (objeto == cmbmodelocupom && cmbmodelocupom->currentText().isEmpty())
                poeCombo(cmbmodelocupom, QStringLiteral("2D"));
            else if (campo)
                campo->selectAll();
        } else if (evento->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(evento);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        }
        return false;
    }
    if (objeto == txttotduplic && evento->type() == QEvent::FocusIn) {
        txttotduplic->selectAll();
        return false;
    }
    if (!volume)
        return false;
    switch (evento->type()) {
    case QEvent::FocusIn:
        // Entering the quantity refreshes the totals without naming a changed charge.
        if (campo == txtQtd)
            SomaTotaisNota(QString());
        campo->selectAll();
        return false;
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        // Enter works like Tab here, and the key is consumed so that it does not also reach the
        // window.
        focusNextChild();
        return true;
    }
    case QEvent::FocusOut:
        saiuDoVolume(campo);
        return false;
    default:
        return false;
    }
}

// Checks a volume field as it loses the focus. An empty field is accepted, and the copy is saved
// in either case, with the corrected text.
void FrmNotaFiscalEletronica::saiuDoVolume(QLineEdit* campo)
{
    if (campo == txtQtd && !txtQtd->text().isEmpty() && !core::Decimal::ehNumero(txtQtd->text())) {
        platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            QStringLiteral("O Valor Digitado Não é Numerico,Verifique"),
                                            Icon::Critical});
        // The bad text is cleared before the focus returns, so leaving the box again does not
        // repeat the message.
        txtQtd->clear();
        txtQtd->setFocus();
    }
    if ((campo == txtPesoBruto || campo == txtPesoLiquido) && !campo->text().isEmpty()) {
        const std::optional<core::Decimal> d = core::Decimal::le(campo->text());
        // A readable weight is rewritten with the note's decimals; an unreadable one becomes zero
        // without a message.
        campo->setText(d ? d->formata(CASAS_DECIMAIS_NFE()) : QStringLiteral("0,000"));
    }
    GravaNotaQueda();
}

} // namespace nfe::entry
