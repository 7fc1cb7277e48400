// The NF-e window's work on item rows already in the grid: the double click
// on a cell (charges, additional information, fuel and weapon cells, the item
// number, or the whole row back into the item line), "EXCLUIR", the moves up
// and down and "APLICAR CFOP À CST"; and the two register dialogs of the
// second tab.
#include "frmnotafiscaleletronica.h"

#include "cargaitemnfe.h"
#include "codigosnfe.h"
#include "frmcodigoanp.h"
#include "frmseriearmamento.h"
#include "itensnfe.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/construtor.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "platform/interaction.h"

#include <QCheckBox>
#include <QLineEdit>

#include <memory>

namespace nfe::entry {
namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO_NOTAFISCALELETRONICA_EDICAO = QStringLiteral("Atenção");

void erroNotafiscaleletronicaEdicao(QWidget* pai, const QString& texto)
{
    platform::interaction().show(pai, {ATENCAO_NOTAFISCALELETRONICA_EDICAO, texto, Icon::Critical, {Button::Ok}, Button::Ok});
}

// No value means the prompt was cancelled; an empty text is a real answer. Callers rely on the
// difference, for instance to let an empty answer clear the additional information.
std::optional<QString> pede(QWidget* pai, const QString& titulo, const QString& texto, const QString& padrao)
{
    return platform::interaction().input(pai, {titulo, texto, padrao});
}

// The number the leading digits of a text make; none when it does not begin with a digit.
std::optional<int> numeroInicial(const QString& t)
{
    // "060" gives 60, "12A" gives 12 and "A12" gives none. The leading digits have to fit an int;
    // the callers pass a CST prefix of at most three characters or an item number cell.
    int n = 0;
    int digitos = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + c.digitValue();
        ++digitos;
    }
    // The digit count, not the value, decides: "0" is a valid zero, while a text without leading
    // digits has no number.
    return digitos ? std::optional<int>(n) : std::nullopt;
}

// The captions whose cells a row edit keeps for the next addition.
const QStringList& titulosTributos()
{
    // Built on first use and kept. The ranges follow the column order of ItensNFe::titulos(), both
    // ends included, so a column inserted between two end titles there is also carried through a
    // row edit.
    static const QStringList t = [] {
        QStringList l;
        const QStringList& todos = ItensNFe::titulos();
        const auto faixa = [&](const char* de, const char* ate) {
            for (int i = ItensNFe::coluna(QString::fromUtf8(de)); i <= ItensNFe::coluna(QString::fromUtf8(ate)); ++i)
                l << todos[i];
        };
        faixa("CST", "VAL. ICMS ST");
        l << QStringLiteral("INF.ADICIONAL");
        faixa("CST PIS", "TOTAL COFINS");
        faixa("BC ISSQN", "INCENTIVO ISSQN");
        faixa("CST IPI", "TOTAL IPI");
        return l;
    }();
    return t;
}

} // namespace

// Tries the special cells in turn, each ending with its own return; a title none of them claims
// falls through to editaLinhaItem, which takes the whole row back. A core::Erro from any step is
// caught at the end and shown as a message.
void FrmNotaFiscalEletronica::griditens_DblClick()
{
    try {
        const int linha = griditens->Row();
        const int coluna = griditens->Col();
        // The trailing empty row takes no double click.
        if (!griditens->LinhaDeDados(linha))
            return;
        const QString titulo = griditens->TextMatrix(0, coluna);
        const QString celula = griditens->TextMatrix(linha, coluna);
        const QString produto = core::CelulaPorTitulo(griditens, linha, QStringLiteral("CÓDIGO."));

        // An empty cell has no serial to exchange and is ignored. The dialog may replace the
        // serial but not remove it: an empty result shows the notice and the cell keeps its text.
        if (titulo == QLatin1String("CODIGO ARMA")) {
            if (celula.isEmpty())
                return;
            const QString serie = SolicitaSerieArmamento(this, produto, celula);
            if (serie.isEmpty())
                platform::interaction().show(this, {ATENCAO_NOTAFISCALELETRONICA_EDICAO, QStringLiteral("Impossível tirar a seleção."),
                                                    Icon::Information, {Button::Ok}, Button::Ok});
            else
                griditens->setTextMatrix(linha, coluna, serie);
            return;
        }

        // EditaCargaItem tells whether the column is a charge at all. Nada ends the double click
        // with no recalculation; Recalcula renews the totals and then the items' taxes; only
        // NaoECarga lets the tests below go on.
        switch (EditaCargaItem(this, *griditens, linha, coluna)) {
        case EdicaoCargaItem::Nada:
            return;
        case EdicaoCargaItem::Recalcula:
            SomaTotaisNota(QString());
            RecalculaTributosItens();
            return;
        case EdicaoCargaItem::NaoECarga:
            break;
        }

        if (titulo == QLatin1String("INF.ADICIONAL")) {
            for (;;) {
                const std::optional<QString> texto =
                    pede(this, QStringLiteral("Informação Adicional"), QStringLiteral("Inf. Adic.: "), celula);
                // Cancel keeps what the cell holds; an empty answer empties it.
                if (!texto)
                    return;
                // The limit applies to the text as typed, before tabs are removed. After a refusal
                // the prompt opens again with the cell's content, not with the refused text.
                if (texto->size() > 500) {
                    platform::aviso(this, QStringLiteral("Informação adicional limitada a 500 caracteres, verifique."),
                                    Icon::None);
                    continue;
                }
                griditens->setTextMatrix(linha, coluna, QString(*texto).remove(QLatin1Char('\t')));
                return;
            }
        }

        if (titulo == QLatin1String("CODIGO ANP")) {
            QString codigo;
            for (;;) {
                const std::optional<QString> t = pede(this, QStringLiteral("Código ANP"), QStringLiteral("Digite o código:"), celula);
                if (!t || t->isEmpty())
                    return;
                // Up to nine digits pass. In the refusal, a text made only of digits can have
                // failed only by its length, which is how the message is chosen.
                if (core::SoDigitos(*t) && t->size() <= 9) {
                    codigo = *t;
                    break;
                }
                erroNotafiscaleletronicaEdicao(this, core::SoDigitos(*t) ? QStringLiteral("Código ANP deve ter no maximo 9 números, verifique.")
                                               : QStringLiteral("Código ANP deve ser numerico, verifique."));
            }
            // The fields for the write are gathered in a list shared through core, so it is
            // emptied first; leftovers from another write would otherwise go along with these.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("CANP_PROD"), produto);
            core::AdicionaCampoValor(QStringLiteral("CANP_CODIGO"), codigo);
            // Saved under the product code, so the value belongs to the product and not just to
            // this note. The cell is set afterwards: if the write throws, the grid keeps its old
            // code. Other rows with the same product are not updated here.
            core::InsereOuAtualiza(QStringLiteral("CODIGO_ANP"), QStringLiteral("CANP_PROD = ?"), {produto});
            griditens->setTextMatrix(linha, coluna, codigo);
            return;
        }

        if (titulo == QLatin1String("UF COMBUSTIVEL")) {
            QString uf;
            for (;;) {
                const std::optional<QString> t = pede(this, QStringLiteral("UF combustivel"), QStringLiteral("Digite o UF:"), celula);
                if (!t || t->isEmpty())
                    return;
                // Raised to capitals before the check, so "sp" is tested, saved and shown as "SP".
                uf = t->toUpper();
                if (ValidaUF(uf))
                    break;
                erroNotafiscaleletronicaEdicao(this, QStringLiteral("UF invalido, verifique."));
            }
            // Same table and key as the ANP code, but only the state is supplied.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("CANP_PROD"), produto);
            core::AdicionaCampoValor(QStringLiteral("CANP_UF"), uf);
            core::InsereOuAtualiza(QStringLiteral("CODIGO_ANP"), QStringLiteral("CANP_PROD = ?"), {produto});
            griditens->setTextMatrix(linha, coluna, uf);
            return;
        }

        // Without the "S" setting, a double click on the item number behaves like one on an
        // ordinary cell and edits the row.
        if (titulo == QLatin1String("ITEM")
            && core::LeConfiguracaoGeral(QStringLiteral("CONF_FORMATA_NUMERO_ITEM_NFE")) == QLatin1String("S")) {
            renumeraItemDigitado(linha);
            return;
        }
        editaLinhaItem(linha);
    } catch (const core::Erro& e) {
        erroNotafiscaleletronicaEdicao(this, core::MensagemParaOperador(e));
    }
}

// Moves a row from the grid into the item line: copies the cells, keeps the tax cells aside for
// the next addition, removes the row and renews the totals. Until the item is added again it
// exists only in the input fields and in the edit state.
void FrmNotaFiscalEletronica::editaLinhaItem(int linha)
{
    // Any text in these four fields means an item is being typed, and loading the row over it
    // would lose that entry.
    if (!TXTPRODCOD->text().isEmpty() || !TXTPRODDESCRICAO->text().isEmpty() || !TXTPRODVALUNI->text().isEmpty()
        || !TXTPRODQTD->text().isEmpty())
        return;
    if (!griditens->LinhaDeDados(linha))
        return;
    // Reads by title from the row itself, so every use has to come before RemoveItem; after it,
    // the same index points to another row.
    const auto celula = [&](const QString& titulo) { return core::CelulaPorTitulo(griditens, linha, titulo); };
    TXTPRODCOD->setText(celula(QStringLiteral("CÓDIGO.")));
    TXTPRODDESCRICAO->setText(celula(QStringLiteral("DESCRICAO")));
    TXTPRODVALUNI->setText(celula(QStringLiteral("VAL.UNIT.")));
    TXTPRODQTD->setText(celula(QStringLiteral("QTD")));
    CMBPRODCFOP->setText(celula(QStringLiteral("CFOP")));
    lblProdValTot->setText(celula(QStringLiteral("VAL.TOTAL")));
    chkNaoCompoe->setChecked(celula(QStringLiteral("NÃO COMPÕE TOTAL")) == QLatin1String("S"));
    chkZeraTribItem->setChecked(celula(QStringLiteral("ZERA TRIB")) == QLatin1String("S"));
    QString ncm = celula(QStringLiteral("NCM"));
    // A row without an NCM takes the one from the product's record, or stays empty when the
    // product is not found. The field is locked when the code is "00".
    if (ncm.isEmpty()) {
        const core::Registros p = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT PROD_NCM FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"), {TXTPRODCOD->text()});
        ncm = p.eof() ? QString() : p.texto(QStringLiteral("PROD_NCM"));
    }
    TXTNCMPROD->setText(ncm);
    TXTNCMPROD->setEnabled(ncm != QLatin1String("00"));

    // State for the coming addition: the row's former position, its tax cells by title and its
    // weapon serial. The map is cleared first so that nothing from an earlier edit mixes in.
    LINHA_ITEM_EDITADO = linha;
    TRIBUTOS_ITEM_EDITADO.clear();
    for (const QString& t : titulosTributos())
        TRIBUTOS_ITEM_EDITADO.insert(t, celula(t));
    SERIE_ARMA_ITEM = celula(QStringLiteral("CODIGO ARMA"));
    ITEM_EM_EDICAO = true;

    griditens->RemoveItem(linha);
    SomaTotaisNota(QString());
    // With this flag set the item is added back at once, without waiting for the operator.
    if (REVISAR_TRIBUTOS_ITEM)
        cmdAdicionar_Click();
}

// Gives the chosen row a new number and renumbers the rows after it in sequence. Earlier rows are
// only checked, never changed, and all checks come before the first cell is written, so a refusal
// leaves the numbering intact.
void FrmNotaFiscalEletronica::renumeraItemDigitado(int linha)
{
    const QString c = core::ColunaPorTitulo(griditens, QStringLiteral("ITEM"));
    if (c.isEmpty())
        return;
    const int coluna = c.toInt();
    const QString atual = griditens->TextMatrix(linha, coluna);
    // Drops the trailing zero that forma adds before reading the number: "00120" becomes "0012"
    // and proposes 12. A cell that gives no number proposes 0.
    const QString padrao = QString::number(numeroInicial(atual.left(atual.size() - 1)).value_or(0));
    int novo = 0;
    for (;;) {
        const std::optional<QString> t = pede(this, QStringLiteral("ITEM"), QStringLiteral("Digite o novo número do item:"), padrao);
        // Cancel leaves the numbering as it is.
        if (!t)
            return;
        const auto n = core::Decimal::le(*t);
        // Equal to its own truncation means whole; a value with a fraction is refused instead of
        // being cut.
        if (!n || !(n->trunca(0) == *n)) {
            erroNotafiscaleletronicaEdicao(this, QStringLiteral("Valor digitado invalido, verifique."));
            continue;
        }
        if (*n < core::Decimal(1)) {
            erroNotafiscaleletronicaEdicao(this, QStringLiteral("Valor digitado menor que 1, verifique."));
            continue;
        }
        if (*n > core::Decimal(9999)) {
            erroNotafiscaleletronicaEdicao(this, QStringLiteral("Valor digitado maior que 9999, verifique."));
            continue;
        }
        novo = int(n->paraInteiro());
        break;
    }
    // Four padded digits plus a final zero: 12 becomes "00120". The 9999 limit above matches those
    // four digits.
    const auto forma = [](int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + QLatin1Char('0'); };
    const QString novoTexto = forma(novo);
    for (int i = 1; i < linha; ++i) {
        const QString anterior = griditens->TextMatrix(i, coluna);
        if (anterior == novoTexto) {
            erroNotafiscaleletronicaEdicao(this, QStringLiteral("Já existe esse número de item para um anterior da lista. Processo cancelado."));
            return;
        }
        // The final zero makes a cell worth ten times its item number, hence novo * 10. With novo
        // at 12 the limit is 120, so an earlier "00130" cancels the change while "00110" passes.
        // An unreadable cell counts as zero and never blocks.
        if (core::Decimal::le(anterior).value_or(core::Decimal()) > core::Decimal(novo * 10)) {
            erroNotafiscaleletronicaEdicao(this, QStringLiteral("Já existe um número de item superior para um item anterior da lista. Processo "
                                      "cancelado."));
            return;
        }
    }
    // With novo at 12 and linha at 3, row 3 gets "00120" and row 4 "00130".
    for (int i = linha; i < griditens->Rows() - 1; ++i)
        griditens->setTextMatrix(i, coluna, forma(novo + (i - linha)));
}

// No grid row is removed here: editaLinhaItem already took the item out when it was loaded, so
// discarding the item line is what deletes it. The remaining rows are then numbered 1, 2, 3 and so
// on to close the gap, and the kept tax cells are dropped so that the next item does not inherit
// them.
void FrmNotaFiscalEletronica::cmdExcluirItem_Click()
{
    LimpaLinhaItem();
    const QString c = core::ColunaPorTitulo(griditens, QStringLiteral("ITEM"));
    if (!c.isEmpty())
        for (int i = 1; i < griditens->Rows() - 1; ++i)
            griditens->setTextMatrix(i, c.toInt(), QString::number(i));
    TRIBUTOS_ITEM_EDITADO.clear();
}

// Swaps the texts of the chosen row and its neighbour, cell by cell; deslocamento is -1 for up and
// 1 for down. The first item cannot go up nor the last down, and a grid holding only the titles
// and the empty row gives ultimaItem 0 and returns.
void FrmNotaFiscalEletronica::moveLinhaItem(int deslocamento)
{
    const int linha = griditens->Row();
    const int ultimaItem = griditens->Rows() - 2;
    if (ultimaItem < 1 || linha < 1 || linha > ultimaItem)
        return;
    const int outra = linha + deslocamento;
    if (outra < 1 || outra > ultimaItem)
        return;
    for (int c = 0; c < griditens->Cols(); ++c) {
        const QString t = griditens->TextMatrix(linha, c);
        griditens->setTextMatrix(linha, c, griditens->TextMatrix(outra, c));
        griditens->setTextMatrix(outra, c, t);
        // item() counts without the title rows, unlike TextMatrix, so FixedRows() is subtracted:
        // with one title row, grid row 3 is table row 2. It returns null for a cell that was never
        // created. An empty QVariant removes the cell's own background.
        if (QTableWidgetItem* item = griditens->item(linha - griditens->FixedRows(), c))
            item->setData(Qt::BackgroundRole, QVariant());
    }
    // The swap carried the ITEM texts along with the rows, so the numbers have to be put back in
    // order.
    RenumeraItens();
    // The selection follows the moved item, so pressing the button again moves the same one
    // further.
    griditens->setRow(outra);
    if (QTableWidgetItem* item = griditens->item(outra - griditens->FixedRows(), 0))
        griditens->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void FrmNotaFiscalEletronica::CMDCIMA_Click() { moveLinhaItem(-1); }

void FrmNotaFiscalEletronica::CMDBAIXO_Click() { moveLinhaItem(1); }

// Puts the CFOP of the item line on every row whose CST matches the typed one. All the checks,
// including the CFOP against the recipient's state, come before the loop, so a refusal changes no
// row.
void FrmNotaFiscalEletronica::CMDAPLICAATODOS_Click()
{
    int cst = 0;
    for (;;) {
        const std::optional<QString> t = pede(this, QStringLiteral("CST"),
                                              QStringLiteral("Digite o CST do(s) produto(s) a ser(em) alterado(s)"), {});
        // At most three digits, kept as a number, so "60" and "060" mean the same CST. Cancel and
        // an empty answer lead to the same question as an invalid text.
        if (t && !t->isEmpty() && core::SoDigitos(*t) && t->size() <= 3) {
            cst = t->toInt();
            break;
        }
        if (platform::interaction().show(this, {ATENCAO_NOTAFISCALELETRONICA_EDICAO, QStringLiteral("CST invalida, deseja verificar ?"),
                                                Icon::Question, {Button::Yes, Button::No}, Button::No})
            != Button::Yes) {
            erroNotafiscaleletronicaEdicao(this, QStringLiteral("Operação cancelada"));
            return;
        }
    }
    const QString cfop = CMBPRODCFOP->text();
    // An empty CFOP would blank every chosen row's CFOP.
    if (cfop.trimmed().isEmpty()) {
        platform::interaction().show(this, {QStringLiteral("ATENÇÃO"), QStringLiteral("FALTA O CFOP DO PRODUTO, VERIFIQUE"),
                                            Icon::Critical, {Button::Ok}, Button::Ok});
        return;
    }
    if (!confereCfopItem(cfop, destinatarioNoEstado()))
        return;
    const QString colunaCst = core::ColunaPorTitulo(griditens, QStringLiteral("CST"));
    const QString colunaCfop = core::ColunaPorTitulo(griditens, QStringLiteral("CFOP"));
    if (colunaCst.isEmpty() || colunaCfop.isEmpty())
        return;
    for (int i = 1; i < griditens->Rows() - 1; ++i) {
        // Compares by number the digits that open the first three characters: a cell "060" matches
        // a typed 60. A cell that does not begin with a digit is passed over.
        const auto n = numeroInicial(griditens->TextMatrix(i, colunaCst.toInt()).left(3).trimmed());
        if (n && *n == cst)
            griditens->setTextMatrix(i, colunaCfop.toInt(), cfop);
    }
}

void FrmNotaFiscalEletronica::cmdCodArmamento_Click()
{
    // The unique_ptr destroys the dialog when the method ends, instead of leaving it to live as
    // long as its parent window.
    std::unique_ptr<QDialog> form(core::criaFormulario(QStringLiteral("frmSerieArmamento"),
                                                       QStringLiteral("Número de Série de Armamento"), this));
    // Form_Load is called explicitly and has to run before the dialog is shown; the cast is needed
    // because the form is created by name and comes back as a general dialog.
    if (auto* dialogo = dynamic_cast<frmSerieArmamento*>(form.get()))
        dialogo->Form_Load();
    platform::interaction().runModal(form.get());
}

void FrmNotaFiscalEletronica::cmdCadANP_Click()
{
    core::abreFormularioModal(QStringLiteral("frmCodigoANP"), QStringLiteral("Código ANP"), this);
}

void FrmNotaFiscalEletronica::cmdEnderecos_Click()
{
    core::abreFormularioModal(QStringLiteral("frmEnderecosNFe"), QStringLiteral("Endereços de Retirada/Entrega"), this);
    // Runs after the dialog closes, whichever way it was closed.
    GravaNotaQueda();
}

} // namespace nfe::entry
