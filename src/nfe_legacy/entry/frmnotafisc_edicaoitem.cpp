// The older NF-e window's double click on the item grid: a per-item charge,
// the fuel cells, the import declarations or an import tax of that item
// edited; on any other column the whole item taken back into the entry line
// (ADICIONAR puts it back at its row).
#include "frmnotafisc.h"

#include "frmdeclaracaoimportacao.h"

#include "nfe/entry/cargaitemnfe.h"
#include "nfe/entry/codigosnfe.h"

#include "core/buscas.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "platform/interaction.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <memory>
#include <optional>

namespace nfe_legacy::entry {
namespace {

using platform::Button;
using platform::Icon;

// The optional is handed on as it comes, so the callers can tell a prompt without an answer from
// an empty text.
std::optional<QString> pedeEdicaoItemNotaFisc(QWidget* pai, const QString& titulo, const QString& texto,
                                              const QString& padrao)
{
    return platform::interaction().input(pai, {titulo, texto, padrao});
}

// The four import-tax columns and their prompts.
struct ImpostoImportacaoNotaFisc {
    // Has to equal the grid's column title, since that is how the clicked column is found. The
    // text is UTF-8 and is converted where it is used.
    const char* titulo;
    const char* pergunta;
};
// A title added here also belongs in the colunaDeCelula list of griditens_DblClick, or the empty
// entry row would accept the edit.
constexpr ImpostoImportacaoNotaFisc IMPOSTOS_IMPORTACAO_NOTAFISC[] = {
    {"II BASE CALCULO", "Nova Base de Calculo:"},
    {"II DESP. ADUAN.", "Nova Despesa Aduaneira:"},
    {"II IOF", "Novo IOF:"},
    {"II TOTAL", "Novo Valor Total II:"},
};

} // namespace

// The double click on a cell of the item grid.
bool FrmNotaFisc::filtraEdicaoItem(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::MouseButtonDblClick || objeto != griditens->viewport())
        return false;
    const int linha = griditens->LinhaDoClique(evento);
    const int coluna = griditens->columnAt(static_cast<QMouseEvent*>(evento)->position().toPoint().x());
    // columnAt gives -1 to the right of the last column. Such a click edits nothing, but the event
    // is still consumed.
    if (linha >= 0 && coluna >= 0)
        griditens_DblClick(linha, coluna);
    return true;
}

// The clicked column is tried in a fixed order: the charges that EditaCargaItem knows, the two
// fuel cells, the import declaration, the import taxes. What is left over means taking the whole
// item back for editing.
void FrmNotaFisc::griditens_DblClick(int linha, int coluna)
{
    // ColunaPorTitulo gives the column as text, so the clicked index is turned into text for the
    // comparison. Looking it up by title keeps this working when columns are moved.
    const auto naColuna = [&](const char* titulo) {
        return core::ColunaPorTitulo(griditens, QString::fromUtf8(titulo)) == QString::number(coluna);
    };
    const auto celula = [&] { return griditens->TextMatrix(linha, coluna); };
    const bool linhaDeItem = griditens->LinhaDeDados(linha);
    const bool colunaDeCelula = naColuna("SEGURO") || naColuna("FRETE") || naColuna("DESCONTO")
        || naColuna("OUTRAS DESPESAS") || naColuna("CODIGO ANP") || naColuna("UF COMBUSTIVEL")
        || naColuna("DECLARAÇÃO IMPORTAÇÃO") || naColuna("II BASE CALCULO") || naColuna("II DESP. ADUAN.")
        || naColuna("II IOF") || naColuna("II TOTAL");
    // The cell edits belong to an item: the empty entry row keeps no value
    // (nothing would save it, nor move it into the next item).
    if (colunaDeCelula && !linhaDeItem)
        return;

    // NaoECarga means that the column is not one of the charges and goes on to the tests below.
    // The other two results end the double click here, with or without new totals.
    switch (nfe::entry::EditaCargaItem(this, *griditens, linha, coluna)) {
    case nfe::entry::EdicaoCargaItem::Nada:
        return;
    case nfe::entry::EdicaoCargaItem::Recalcula:
        SomaTotaisNota(QString());
        RecalculaTributosItens();
        // The crash copy comes last so that it holds the totals and taxes just worked out.
        GravaNotaQueda();
        return;
    case nfe::entry::EdicaoCargaItem::NaoECarga:
        break;
    }

    if (naColuna("CODIGO ANP")) {
        const std::optional<QString> codigo =
            pedeEdicaoItemNotaFisc(this, QStringLiteral("Código ANP"), QStringLiteral("Novo código ANP:"), celula());
        // An answer that is empty or has anything but digits leaves the cell as it was, without a
        // message.
        if (codigo && !codigo->isEmpty() && core::SoDigitos(*codigo)) {
            griditens->setTextMatrix(linha, coluna, *codigo);
            GravaNotaQueda();
        }
        return;
    }
    if (naColuna("UF COMBUSTIVEL")) {
        const std::optional<QString> resposta =
            pedeEdicaoItemNotaFisc(this, QStringLiteral("UF combustível"), QStringLiteral("Nova UF(ANP):"), celula());
        // Capitals come before the check, so "sp" is tested and stored as SP. A prompt without an
        // answer becomes an empty text and changes nothing.
        const QString uf = resposta ? resposta->toUpper() : QString();
        if (!uf.isEmpty() && nfe::entry::ValidaUF(uf)) {
            griditens->setTextMatrix(linha, coluna, uf);
            GravaNotaQueda();
        }
        return;
    }
    if (naColuna("DECLARAÇÃO IMPORTAÇÃO")) {
        // The unique_ptr deletes the dialog at the end of this block. The window is also its Qt
        // parent, but a deleted child takes itself off the parent's list, so it is not deleted
        // twice.
        std::unique_ptr<QDialog> d(core::criaFormulario(QStringLiteral("frmDeclaracaoImportacao"),
                                                        QStringLiteral("Declaração de Importação"), this));
        if (auto* dialogo = dynamic_cast<frmDeclaracaoImportacao*>(d.get())) {
            // The field carries the text both ways: the cell's text goes in before the dialog
            // runs, and whatever the field holds afterwards goes back into the cell, however the
            // dialog was closed.
            dialogo->TEXTO_DI_CARREGAR = celula();
            platform::interaction().runModal(dialogo);
            griditens->setTextMatrix(linha, coluna, dialogo->TEXTO_DI_CARREGAR);
            dialogo->TEXTO_DI_CARREGAR.clear();
        }
        GravaNotaQueda();
        return;
    }
    for (const ImpostoImportacaoNotaFisc& imposto : IMPOSTOS_IMPORTACAO_NOTAFISC) {
        if (!naColuna(imposto.titulo))
            continue;
        for (;;) {
            const std::optional<QString> t = pedeEdicaoItemNotaFisc(
                this, QStringLiteral("Imposto Importação"), QString::fromUtf8(imposto.pergunta), celula());
            // Here, unlike the fuel cells, no answer and an empty answer both clear the cell.
            if (!t || t->isEmpty()) {
                griditens->setTextMatrix(linha, coluna, QString());
                break;
            }
            // A readable number is stored with two decimals, so 12,5 becomes 12,50. Anything else
            // brings the message and the prompt again, proposing the cell's unchanged text.
            if (const std::optional<core::Decimal> n = core::Decimal::le(*t)) {
                griditens->setTextMatrix(linha, coluna, n->formata(2));
                break;
            }
            platform::interaction().show(this, {QStringLiteral("Atenção"), QStringLiteral("Valor inválido, verifique."),
                                                Icon::Critical, {Button::Ok}, Button::Ok});
        }
        // Of the four columns, just the total one has the note's sums redone.
        if (naColuna("II TOTAL"))
            SomaTotaisNota(QStringLiteral("II"));
        GravaNotaQueda();
        return;
    }

    // Any other column: the item back into the entry line, unless one is being typed.
    if (!TXTPRODCOD->text().isEmpty() || !TXTPRODDESCRICAO->text().isEmpty() || !TXTPRODVALUNI->text().isEmpty()
        || !TXTPRODQTD->text().isEmpty())
        return;
    // A double click on the empty entry row takes nothing back, but the totals and taxes below are
    // still worked out again.
    if (linhaDeItem)
        retiraItemDaGrade(linha);
    SomaTotaisNota(QString());
    RecalculaTributosItens();
}

// The item's cells into the entry line, the IPI frame and the variables the
// taxation dialog and ADICIONAR read; the row leaves the grid, the other
// items keep their numbers.
void FrmNotaFisc::retiraItemDaGrade(int linha)
{
    // All cells are read by title from the same row index, so every use of this must come before
    // the row is removed at the end.
    const auto celula = [&](const char* titulo) {
        return core::CelulaPorTitulo(griditens, linha, QString::fromUtf8(titulo));
    };
    TXTPRODCOD->setText(celula("CÓDIGO."));
    TXTPRODDESCRICAO->setText(celula("DESCRICAO"));
    TXTPRODVALUNI->setText(celula("VAL.UNIT."));
    TXTPRODQTD->setText(celula("QTD"));
    TXTVALTOT->setText(celula("VAL.TOTAL"));
    txtSetor->setText(celula("SETOR"));
    txtOps->setText(celula("OPS"));
    txtModelo->setText(celula("MODELO"));
    txtMaoDeObra->setText(celula("MÃO-DE-OBRA R$"));
    txtTotalMaoDeObra->setText(celula("TOTAL MÃO-DE-OBRA R$"));
    txtNotaEntrada->setText(celula("NOTA DE ENTRADA"));
    // An item without an NCM in its cell gets the one from the product record. The search uses the
    // code box, which therefore has to be filled first.
    const QString ncm = celula("NCM");
    TXTNCMPROD->setText(ncm.isEmpty() ? core::BuscaCampo(QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_NCM"),
                                                         QStringLiteral("PRODUTOS"), TXTPRODCOD->text(), true)
                                      : ncm);
    chkNaoCompoe->setChecked(celula("NÃO COMPÕE TOTAL") == QLatin1String("S"));

    // Keeps the number of the item that is about to leave the grid. A cell that is not a number
    // gives 0.
    NUMEROITEMALTERADO = celula("ITEM").trimmed().toInt();
    // A reference, so the assignments below go straight into the window's NFE_TRIBUTOS.
    taxation::VariaveisNotaFisc& t = NFE_TRIBUTOS;
    t.NFE_CFOP_DENTRO = celula("CFOP DENTRO");
    t.NFE_CFOP_FORA = celula("CFOP FORA");
    t.NFE_CST = celula("CST");
    t.NFE_ALIQUOTA_APLICAVEL = celula("ALIQUOTA APLICAVEL");
    t.NFE_CREDITO_ICMS = celula("CREDITO ICMS");
    t.NFE_MOTIVO_DESONERACAO = celula("MOTIVO DESONERAÇÃO");
    t.NFE_MODAL_ICMS = celula("MODAL. ICMS");
    t.NFE_RED_BC_ICMS = celula("RED. BC ICMS");
    t.NFE_ALIQ_ICMS = celula("ALIQ. ICMS");
    t.NFE_BC_ICMS = celula("BC ICMS");
    t.NFE_VAL_ICMS = celula("VAL. ICMS");
    t.NFE_BC_ICMS_ST_RETIDO = celula("BC ICMS ST RETIDO");
    t.NFE_ICMS_ST_RETIDO = celula("ICMS ST RETIDO");
    t.NFE_MODAL_ICMS_ST = celula("MODAL. ICMS ST");
    t.NFE_RED_BC_ICMS_ST = celula("RED. BC ICMS ST");
    t.NFE_MARG_VALOR_ADIC = celula("MARG. VALOR ADIC");
    t.NFE_ALIQ_ICMS_ST = celula("ALIQ. ICMS ST");
    t.NFE_BC_ICMS_ST = celula("BC ICMS ST");
    t.NFE_VAL_ICMS_ST = celula("VAL. ICMS ST");
    NFE_di = celula("DECLARAÇÃO IMPORTAÇÃO");
    NFE_II_BC = celula("II BASE CALCULO");
    NFE_II_DESP = celula("II DESP. ADUAN.");
    NFE_II_IOF = celula("II IOF");
    NFE_II_TOT = celula("II TOTAL");
    CODIGO_ANP_ITEM = celula("CODIGO ANP");
    UF_COMBUSTIVEL_ITEM = celula("UF COMBUSTIVEL");

    // The IPI combos: each entry selected in turn, with its own handling,
    // until the cell's; with none matching the last stays selected.
    const QString cstIpi = celula("CST IPI");
    cmbCSTipi->setCurrentIndex(-1);
    if (!cstIpi.isEmpty())
        for (int i = 0; i < cmbCSTipi->count(); ++i) {
            cmbCSTipi->setCurrentIndex(i);
            cmbCSTipi_Click();
            // The cell holds just the two-character code, while the entry's text starts with it.
            // The type combo further down is compared by its whole text instead.
            if (cmbCSTipi->currentText().left(2) == cstIpi)
                break;
        }
    const QString tipoIpi = celula("TIPO IPI");
    CMBTIPOIPI->setCurrentIndex(-1);
    if (!tipoIpi.isEmpty())
        for (int i = 0; i < CMBTIPOIPI->count(); ++i) {
            CMBTIPOIPI->setCurrentIndex(i);
            CMBTIPOIPI_Click();
            if (CMBTIPOIPI->currentText() == tipoIpi)
                break;
        }
    // Two grid columns serve both ways of charging IPI, so the enabled boxes tell which pair the
    // values belong to. This is read after the combo handling above, which runs for the entry
    // finally selected.
    const bool base = txtBCIPI->isEnabled() && txtAliqIPI->isEnabled();
    const bool semBase = !txtBCIPI->isEnabled() && !txtAliqIPI->isEnabled();
    const bool quantidade = txtQTDIPI->isEnabled() && txtUniIPI->isEnabled();
    const bool semQuantidade = !txtQTDIPI->isEnabled() && !txtUniIPI->isEnabled();
    const QString zero = QStringLiteral("0,00");
    const QString primeiro = core::FormataNumero(celula("BC IPI/QTD IPI"), 2);
    const QString segundo = core::FormataNumero(celula("ALIQ. IPI/VAL. UNI."), 2);
    // With base and rate enabled, cells of 100 and 5 fill those boxes with 100,00 and 5,00 and the
    // quantity pair with 0,00. The next branch is the reverse. If just one box of a pair is
    // enabled, or all four are, no branch applies and the boxes keep their texts.
    if (base && semQuantidade) {
        txtBCIPI->setText(primeiro);
        txtAliqIPI->setText(segundo);
        txtQTDIPI->setText(zero);
        txtUniIPI->setText(zero);
    } else if (semBase && quantidade) {
        txtBCIPI->setText(zero);
        txtAliqIPI->setText(zero);
        txtQTDIPI->setText(primeiro);
        txtUniIPI->setText(segundo);
    } else if (semBase && semQuantidade) {
        for (QLineEdit* c : {txtBCIPI, txtAliqIPI, txtQTDIPI, txtUniIPI})
            c->setText(zero);
    }
    // The IPI amount is taken from the grid, not worked out again from the boxes just filled.
    lblValIPI->setText(core::FormataNumero(celula("TOTAL IPI"), 2));

    PASSAPELONUMERO = true;
    // Last step on purpose: once the row is gone, the same index stands for the row that followed
    // it.
    griditens->RemoveItem(linha);
}

} // namespace nfe_legacy::entry
