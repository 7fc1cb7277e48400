// The older NF-e window's item entry line and item grid: the F3 product
// search, the keys, colours and proposals of the line, the derivation of its
// amounts, ADICIONAR with the taxation dialog and the product register check,
// EXCLUIR, the highlight and the moves.
#include "frmnotafisc.h"

#include "itemnotafisc.h"
#include "recalculonotafisc.h"

#include "nfe/entry/destinatarionfe.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace nfe_legacy::entry {
namespace {

using core::Decimal;
using platform::Button;
using platform::Icon;

// 65280 is 0x00FF00, which reads as pure green whichever end of the number holds red.
// linhaItemGanhouFoco passes the pair as green then black, and the focus-out branch of
// filtraLinhaItem passes it the other way round, so the two calls must stay mirrored.
constexpr int VERDE_ITEM_NOTAFISC = 65280;
constexpr int PRETO_ITEM_NOTAFISC = 0;
const QString ATENCAO_ITEM_NOTAFISC = QStringLiteral("Atenção");

int casasItemNotaFisc() { return core::ini().INI_NFE_CASAS_APOS_VIRGULA; }

QString zeroItemNotaFisc() { return Decimal().formata(casasItemNotaFisc()); }

void erroItemNotaFisc(QWidget* pai, const QString& titulo, const QString& texto)
{
    platform::interaction().show(pai, {titulo, texto, Icon::Critical, {Button::Ok}, Button::Ok});
}

// A rate or value of the taxation row in the grid: two decimals.
QString duasCasasItemNotaFisc(const Decimal& d) { return d.formata(2); }

// A cell amount typed by the operator with two decimals ("0,00" when no number).
QString celulaDuasCasasNotaFisc(const QString& texto) { return core::FormataNumero(texto, 2); }

// An NCM as eight digits with leading zeros when it is digits only; any other text as it is.
QString ncmOitoDigitosNotaFisc(const QString& ncm)
{
    // "1012100" has seven digits and becomes "01012100". A text of eight or more characters comes
    // back trimmed but otherwise as it was.
    const QString t = ncm.trimmed();
    return core::SoDigitos(t) && t.size() < 8 ? QString(8 - t.size(), QLatin1Char('0')) + t : t;
}

// Nothing is padded or trimmed here: "1012100" is refused although ncmOitoDigitosNotaFisc would
// complete it, so the operator has to type the leading zero.
bool ncmValidoNotaFisc(const QString& ncm) { return ncm.size() == 8 && core::SoDigitos(ncm); }

} // namespace

// ---------------------------------------------------------------- F3

void FrmNotaFisc::CarregaProdutoItem()
{
    // The search belongs to the tab with index 0. On another tab the call goes straight to
    // AjustaItensCupomNFe.
    if (SSTab2->currentIndex() == 0) {
        // Without issuer and recipient the method ends before the line is touched, and
        // AjustaItensCupomNFe is skipped as well.
        if (!nfe::entry::EmitenteEDestinatarioEscolhidos(this, cnpjEmitente(), lblNumeroDucumento->text()))
            return;
        // The line is cleared before the search opens, so cancelling the search does not bring
        // back the product that was there.
        LimpaLinhaItem();
        const QString codigo = core::PesquisaProdutoAtivo();
        if (!codigo.isEmpty()) {
            core::Conexao& cx = core::CONEXAO_GERAL();
            const core::Registros p = cx.consulta(
                QStringLiteral("SELECT PROD_NOME, PROD_PRECOVENDA, PROD_NCM FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"),
                {codigo});
            // A code with no row in PRODUTOS is not written to the line, so TXTPRODCOD does not
            // end up naming a product whose description and price are missing.
            if (!p.eof()) {
                TXTPRODCOD->setText(codigo);
                TXTPRODDESCRICAO->setText(p.texto(QStringLiteral("PROD_NOME")));
                TXTPRODVALUNI->setText(core::FormataNumero(p.texto(QStringLiteral("PROD_PRECOVENDA")), casasItemNotaFisc()));
                const QString emitente = codigoEmitente();
                // The issuer's EMP_NCMPADRAO takes precedence over the product's own PROD_NCM. The
                // product's code is used when no issuer is chosen, the issuer has no row or its
                // default is empty.
                QString ncm;
                if (!emitente.isEmpty()) {
                    const core::Registros e = cx.consulta(
                        QStringLiteral("SELECT EMP_NCMPADRAO FROM EMPRESAS WHERE EMP_COD = ? LIMIT 1"), {emitente});
                    if (!e.eof())
                        ncm = e.texto(QStringLiteral("EMP_NCMPADRAO"));
                }
                TXTNCMPROD->setText(ncm.isEmpty() ? p.texto(QStringLiteral("PROD_NCM")) : ncm);
            }
        }
        TXTPRODDESCRICAO->setFocus();
    }
    AjustaItensCupomNFe();
}

// ---------------------------------------------------------------- the entry line

// Enter, the accepted characters, the colours, the proposals and the
// derivation of the entry line's boxes.
bool FrmNotaFisc::filtraLinhaItem(QObject* objeto, QEvent* evento)
{
    // m_linhaItem is filled by ligaItens. Events of other objects, and of every box until that
    // list is filled, go on unfiltered.
    auto* caixa = qobject_cast<QLineEdit*>(objeto);
    if (!caixa || !m_linhaItem.contains(caixa))
        return false;
    const bool valores = caixa == TXTPRODQTD || caixa == TXTPRODVALUNI || caixa == TXTVALTOT;
    switch (evento->type()) {
    case QEvent::KeyPress:
        // A true result swallows the key before the box sees it. While the window is disabled the
        // keys are not examined here.
        return isEnabled() && teclaLinhaItem(caixa, static_cast<QKeyEvent*>(evento));
    case QEvent::FocusIn:
        linhaItemGanhouFoco(caixa);
        return false;
    case QEvent::FocusOut: {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Switching to another window or opening a popup is not leaving the box: the colours stay
        // and nothing is derived from a half-typed amount.
        if (f->reason() == Qt::ActiveWindowFocusReason || f->reason() == Qt::PopupFocusReason)
            return false;
        core::pintaCampo(caixa, PRETO_ITEM_NOTAFISC, VERDE_ITEM_NOTAFISC);
        if (!valores)
            return false;
        // Amounts without a product have no meaning, so leaving one of the three boxes empties all
        // three instead of deriving from them.
        if (TXTPRODCOD->text().isEmpty()) {
            for (QLineEdit* c : {TXTPRODQTD, TXTPRODVALUNI, TXTVALTOT})
                c->clear();
            return false;
        }
        // The derivation has to know which box was just left, since quantity, unit value and total
        // depend on one another. The last case needs no test of its own because valores has
        // already limited caixa to these three.
        const CaixaItemNotaFisc saiu = caixa == TXTPRODQTD ? CaixaItemNotaFisc::Quantidade
            : caixa == TXTPRODVALUNI                       ? CaixaItemNotaFisc::Unitario
                                                           : CaixaItemNotaFisc::Total;
        const ValoresItemNotaFisc v = DerivaValoresItem({TXTPRODQTD->text(), TXTPRODVALUNI->text(), TXTVALTOT->text()},
                                                        saiu, casasItemNotaFisc(),
                                                        cmbFinalidadeEmiss->currentText()
                                                            == QStringLiteral("2-NF-e complementar"));
        // All three results are written back, the box just left included, so the line shows what
        // the derivation returned and not the raw typing.
        TXTPRODQTD->setText(v.quantidade);
        TXTPRODVALUNI->setText(v.unitario);
        TXTVALTOT->setText(v.total);
        // The event is not consumed, because QLineEdit needs its own focus-out handling too.
        return false;
    }
    default:
        return false;
    }
}

// True when the key is consumed.
bool FrmNotaFisc::teclaLinhaItem(QLineEdit* caixa, const QKeyEvent* k)
{
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // tested.
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (caixa == TXTPRODQTD || caixa == TXTPRODVALUNI || caixa == TXTVALTOT) {
        if (enter) {
            core::EnviaTab();
            return true;
        }
        // Backspace, the Tab keys and keys that carry no text, such as the arrows, must reach the
        // box. The empty-text test also protects the at(0) below.
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab
            || k->text().isEmpty())
            return false;
        const QChar c = k->text().at(0);
        // Digits pass. A minus sign or a point falls through to the comma rule and is dropped.
        // With "12" in the box a comma is accepted, with "12,5" a second one is not. Text that
        // arrives without key presses skips this filter, so confereLinhaItem still has to parse
        // the amounts.
        if (c >= u'0' && c <= u'9')
            return false;
        // One decimal comma; anything else is dropped.
        return !(c == u',' && !caixa->text().contains(QLatin1Char(',')));
    }
    // The remaining boxes take any character; Enter alone is handled, as a step to the next box.
    if (!enter)
        return false;
    // The chain runs from the entry note through sector, OPS, model and labour to the labour
    // total, then to cmdAdicionar. Each setFocus raises a focus-in event, through which
    // linhaItemGanhouFoco proposes the next box's content. A new box in the line needs its own
    // link here, or Enter does nothing special in it.
    if (caixa == TXTPRODDESCRICAO || caixa == TXTNCMPROD)
        core::EnviaTab();
    else if (caixa == txtNotaEntrada)
        txtSetor->setFocus();
    else if (caixa == txtSetor)
        txtOps->setFocus();
    else if (caixa == txtOps)
        txtModelo->setFocus();
    else if (caixa == txtModelo)
        txtMaoDeObra->setFocus();
    else if (caixa == txtMaoDeObra)
        txtMaoDeObra_Enter();
    else if (caixa == txtTotalMaoDeObra)
        cmdAdicionar->setFocus();
    else
        return false;
    // The Enter was used for moving the focus, so the box must not receive it as well.
    return true;
}

// Proposals go into empty boxes alone, so what the operator typed is kept. A box that was emptied
// on purpose gets its proposal again the next time it gains the focus.
void FrmNotaFisc::linhaItemGanhouFoco(QLineEdit* caixa)
{
    core::pintaCampo(caixa, VERDE_ITEM_NOTAFISC, PRETO_ITEM_NOTAFISC);
    if (caixa->text().isEmpty()) {
        // The sector is read from the product's register, while OPS and model are copied from the
        // code and description already in the line.
        if (caixa == txtSetor)
            txtSetor->setText(core::BuscaCampo(QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_SETOR"),
                                               QStringLiteral("PRODUTOS"), TXTPRODCOD->text(), true));
        else if (caixa == txtOps)
            txtOps->setText(TXTPRODCOD->text());
        else if (caixa == txtModelo)
            txtModelo->setText(TXTPRODDESCRICAO->text());
    }
    if (caixa == TXTPRODVALUNI || caixa == TXTPRODQTD || caixa == TXTVALTOT || caixa == TXTNCMPROD
        || caixa == txtMaoDeObra || caixa == txtTotalMaoDeObra)
        core::SelecionaTexto(caixa);
}

// Works out the labour total from quantity and unit labour: 3 at 12,50 gives 37,50. teclaLinhaItem
// calls it when Enter is pressed in txtMaoDeObra and leaves the focus change to it.
void FrmNotaFisc::txtMaoDeObra_Enter()
{
    // An amount that does not parse leaves the box as typed and does not move the focus on.
    const std::optional<Decimal> mao = Decimal::le(txtMaoDeObra->text());
    if (!mao) {
        erroItemNotaFisc(this, QStringLiteral("ATENÇÃO"), QStringLiteral("VALOR DE MÃO-DE-OBRA INVÁLIDO, VERIFIQUE"));
        return;
    }
    txtMaoDeObra->setText(mao->formata(2));
    // Without a readable quantity the labour total keeps its present text, and the focus still
    // moves there so that it can be typed by hand.
    if (const std::optional<Decimal> qtd = Decimal::le(TXTPRODQTD->text()))
        txtTotalMaoDeObra->setText((*qtd * *mao).formata(2));
    txtTotalMaoDeObra->setFocus();
}

// ---------------------------------------------------------------- ADICIONAR

void FrmNotaFisc::cmdAdicionar_Click()
{
    // With no product in the line the button acts as the product search and adds nothing. The item
    // goes into the grid on a later click, once the line has been completed.
    if (TXTPRODCOD->text().isEmpty()) {
        LimpaLinhaItem();
        CarregaProdutoItem();
        return;
    }
    // The three checks run in this order because the last one may update the product's register,
    // which should happen after the line and its taxation have been accepted. The grid is
    // untouched until all three have passed.
    if (!confereLinhaItem())
        return;
    const std::optional<products::TributacaoEmpresa> tributacao = tributacaoConferida();
    if (!tributacao)
        return;
    if (!confereCadastroProduto())
        return;
    // The two labour amounts are kept or dropped together: "10,00" with a total that is not a
    // number puts "0,00" in both, so neither grid column receives unreadable text.
    if (!Decimal::ehNumero(txtMaoDeObra->text()) || !Decimal::ehNumero(txtTotalMaoDeObra->text())) {
        txtMaoDeObra->setText(QStringLiteral("0,00"));
        txtTotalMaoDeObra->setText(QStringLiteral("0,00"));
    }
    const QStringList celulas = celulasDoItem(*tributacao);
    // Row 0 holds the captions and the last row stays empty for entry, so with three items Rows()
    // is 5 and the last item is row 3.
    const int ultimo = griditens->Rows() - 2;
    // An item being altered goes back to its former position, if that still lies among the items;
    // any other goes in just before the empty last row. With Rows() at 5, altered number 2 gives
    // row 2, and a new item gives row 4.
    const int linha = PASSAPELONUMERO && NUMEROITEMALTERADO > 0 && NUMEROITEMALTERADO <= ultimo ? NUMEROITEMALTERADO
                                                                                                 : griditens->Rows() - 1;
    griditens->adicionaCelulas(celulas, linha);
    // The taxation handed to the dialog and the altered-item marks belong to the item just added.
    // Left in place they would carry over to the next one, which could then be inserted at the old
    // position.
    NFE_TRIBUTOS = {};
    PASSAPELONUMERO = false;
    NUMEROITEMALTERADO = 0;
    LimpaLinhaItem();
    // Totals are summed here although RecalculaTributosItens sums them again, because that method
    // returns without summing when it meets an invalid cell.
    SomaTotaisNota(QString());
    RecalculaTributosItens();
    // celulasDoItem leaves the ITEM cell empty, and an insertion in the middle shifts the rows
    // below, so the numbers are rewritten afterwards.
    RenumeraItens();
    AjustaItensCupomNFe();
    // The crash copy is taken from the screen, so it has to follow the changes to rows, totals and
    // numbers.
    GravaNotaQueda();
    if (frameIPI->isVisible())
        MostraQuadroIpi();
    const Button outro = platform::interaction().show(
        this, {ATENCAO_ITEM_NOTAFISC, QStringLiteral("Deseja adicionar outro produto?"), Icon::Question,
               {Button::Yes, Button::No}, Button::No});
    // This relies on LimpaLinhaItem having emptied TXTPRODCOD: the nested call then takes the
    // first branch, opens the search and returns without asking again.
    if (outro == Button::Yes)
        cmdAdicionar_Click();
    else
        CMBMODALIDADEFRETE->setFocus();
}

// Step 2: the entry line's checks in their order; the first failure says so,
// resets its box and keeps the focus there.
bool FrmNotaFisc::confereLinhaItem()
{
    const QString zero = zeroItemNotaFisc();
    // Returns false so that a check can refuse and leave in one statement. The replacement text is
    // set before the focus, so the focus-in handling works on the new content.
    const auto recusa = [this](const QString& texto, QLineEdit* caixa, const QString& reposto) {
        erroItemNotaFisc(this, ATENCAO_ITEM_NOTAFISC, texto);
        caixa->setText(reposto);
        caixa->setFocus();
        return false;
    };
    // Text that is not a number fails in the same way as a negative amount; zero passes.
    const auto naoNegativo = [](const QString& t) {
        const std::optional<Decimal> d = Decimal::le(t);
        return d && !d->negativo();
    };
    if (TXTPRODDESCRICAO->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Descrição do produto é invalida, verifique."), TXTPRODDESCRICAO, QString());
    if (!ncmValidoNotaFisc(TXTNCMPROD->text()))
        return recusa(QStringLiteral("NCM do produto é invalido, verifique."), TXTNCMPROD, QString());
    if (!naoNegativo(TXTPRODVALUNI->text()))
        return recusa(QStringLiteral("Valor unitario do produto é invalido, verifique."), TXTPRODVALUNI, zero);
    // The quantity is parsed once and tested in two steps so that an unreadable one and a negative
    // one get different messages. Zero is accepted.
    const std::optional<Decimal> qtd = Decimal::le(TXTPRODQTD->text());
    if (!qtd)
        return recusa(QStringLiteral("Quantidade total do produto é invalida, verifique."), TXTPRODQTD,
                      QStringLiteral("0"));
    if (qtd->negativo())
        return recusa(QStringLiteral("Quantidade do produto é invalida, verifique."), TXTPRODQTD, QStringLiteral("0"));
    if (!naoNegativo(TXTVALTOT->text()))
        return recusa(QStringLiteral("Valor total do produto é invalido, verifique."), TXTVALTOT, zero);
    return true;
}

// Step 3: the taxation dialog, then the product's row for the issuer or for
// any issuer; without one the message and the dialog again. An operator who
// cancels or closes the dialog of a product without any row ends the adding.
std::optional<products::TributacaoEmpresa> FrmNotaFisc::tributacaoConferida()
{
    const QString produto = TXTPRODCOD->text();
    for (;;) {
        // Read again on each round, so the dialog and the lookup below use the same issuer code.
        const QString emitente = codigoEmitente();
        // Starting as Fechado covers the case where the factory's form is not a
        // FrmConfereTributacao: the dialog step is skipped, and a product without a row ends the
        // adding instead of looping.
        int resultado = taxation::FrmConfereTributacao::Fechado;
        {
            // The inner block destroys the dialog before the row is read and before any message
            // appears.
            std::unique_ptr<QDialog> d(core::criaFormulario(QStringLiteral("FRMCONFERETRIBUTACAO"),
                                                            QStringLiteral("CONFERENCIA DOS DADOS DE TRIBUTAÇÃO"), this));
            if (auto* dialogo = dynamic_cast<taxation::FrmConfereTributacao*>(d.get())) {
                // The dialog's inputs have to be set before runModal, which blocks until it is
                // closed.
                dialogo->PRODUTO_EXIBE_TRIBUTACAO = produto;
                dialogo->EMPRESA_EXIBE_TRIBUTACAO = emitente;
                dialogo->BASE_CALCULO_DICA = TXTVALTOT->text();
                dialogo->NOTA_FISC = NFE_TRIBUTOS;
                resultado = platform::interaction().runModal(dialogo);
            }
        }
        // The lookup ignores how the dialog ended: if a row exists the adding goes on even after a
        // cancel. The result matters below, when there is no row.
        std::optional<products::TributacaoEmpresa> linha =
            products::TributacaoEmpresaOuGeral(core::CONEXAO_GERAL(), produto.trimmed(), emitente.trimmed());
        if (linha)
            return linha;
        erroItemNotaFisc(this, ATENCAO_ITEM_NOTAFISC,
                         QStringLiteral("Produto não tem dados de tributação cadastrados, verifique."));
        // Confirming without a row being found opens the dialog again. Any other ending returns
        // nullopt, which is the operator's way out of the loop.
        if (resultado != taxation::FrmConfereTributacao::Confirmado)
            return std::nullopt;
    }
}

// Step 4: the question when the line differs from the product's register, and
// the changes in one update. A product deleted meanwhile empties the line.
bool FrmNotaFisc::confereCadastroProduto()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString produto = TXTPRODCOD->text();
    const core::Registros p = cx.consulta(
        QStringLiteral("SELECT PROD_PRECOVENDA, PROD_NOME, PROD_NCM FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"),
        {produto});
    if (p.eof()) {
        LimpaLinhaItem();
        return false;
    }
    // A price or unit value that cannot be read counts as zero, so an unpriced product entered at
    // zero shows no price difference.
    const Decimal preco = core::NumeroDoValor(p.campo(QStringLiteral("PROD_PRECOVENDA"))).value_or(Decimal());
    const Decimal unitario = Decimal::le(TXTPRODVALUNI->text()).value_or(Decimal());
    QStringList diferencas;
    if (!(unitario == preco))
        diferencas << QStringLiteral("'PREÇO DE VENDA'");
    // Case and outer spaces are ignored: "parafuso" against "PARAFUSO" raises no question. If
    // another difference leads to saving, the description is still written with the case typed.
    if (TXTPRODDESCRICAO->text().trimmed().toUpper() != p.texto(QStringLiteral("PROD_NOME")).trimmed().toUpper())
        diferencas << QStringLiteral("'DESCRIÇÃO'");
    // Both sides are padded, so a register that lost its leading zero, "1012100", equals
    // "01012100" in the line.
    if (ncmOitoDigitosNotaFisc(p.texto(QStringLiteral("PROD_NCM"))) != ncmOitoDigitosNotaFisc(TXTNCMPROD->text()))
        diferencas << QStringLiteral("'NCM'");
    if (diferencas.isEmpty())
        return true;
    const Button resposta = platform::interaction().show(
        this, {QStringLiteral("ALTERAÇÃO DE PRODUTO"),
               QStringLiteral("DESEJA SALVAR AS ALTERAÇÕES FEITAS NESSE PRODUTO (") + diferencas.join(QLatin1Char(','))
                   + QStringLiteral(") ?"),
               Icon::Question, {Button::Yes, Button::No}, Button::Yes});
    // Refusing the update does not refuse the item: it is added with the line's values and the
    // register stays as it was.
    if (resposta != Button::Yes)
        return true;
    // Every filled box is written, not just those named in the question. The SET list cannot be
    // empty, because confereLinhaItem has already required a description and an NCM.
    QStringList colunas;
    QVariantList valores;
    if (!TXTPRODVALUNI->text().isEmpty()) {
        colunas << QStringLiteral("PROD_PRECOVENDA = ?");
        valores << unitario.paraSql(casasItemNotaFisc());
    }
    if (!TXTPRODDESCRICAO->text().isEmpty()) {
        colunas << QStringLiteral("PROD_NOME = ?");
        valores << TXTPRODDESCRICAO->text().trimmed();
    }
    if (!TXTNCMPROD->text().isEmpty()) {
        colunas << QStringLiteral("PROD_NCM = ?");
        valores << TXTNCMPROD->text();
    }
    // Placeholders are matched by position, so each column is appended together with its value and
    // the product code, used by the WHERE clause, has to come last.
    valores << produto;
    cx.executa(QStringLiteral("UPDATE PRODUTOS SET ") + colunas.join(QStringLiteral(", "))
                   + QStringLiteral(" WHERE PROD_CODIGO = ?"),
               valores);
    return true;
}

// Step 6: the row in the grid's column order, each cell found by its caption.
QStringList FrmNotaFisc::celulasDoItem(const products::TributacaoEmpresa& t) const
{
    const auto texto = [](const QString& s) { return s; };
    // The IPI boxes work in pairs, base and rate or quantity and unit value, sharing the same two
    // grid columns. The enabled box supplies the cell; the first wins if both are enabled, and
    // "0,00" stands when neither is.
    const auto ipi = [](QLineEdit* primeiro, QLineEdit* segundo) {
        if (primeiro->isEnabled())
            return celulaDuasCasasNotaFisc(primeiro->text());
        if (segundo->isEnabled())
            return celulaDuasCasasNotaFisc(segundo->text());
        return QStringLiteral("0,00");
    };
    // The captions are lookup keys and must match the grid's, down to the full stop in "CÓDIGO.".
    // ITEM is absent on purpose of numbering: RenumeraItens fills it once the row is in place.
    const QList<QPair<QString, QString>> valores = {
        {QStringLiteral("CÓDIGO."), TXTPRODCOD->text()},
        {QStringLiteral("DESCRICAO"), TXTPRODDESCRICAO->text().trimmed()},
        {QStringLiteral("VAL.UNIT."), TXTPRODVALUNI->text()},
        {QStringLiteral("QTD"), TXTPRODQTD->text()},
        {QStringLiteral("VAL.TOTAL"), TXTVALTOT->text()},
        {QStringLiteral("NÃO COMPÕE TOTAL"), chkNaoCompoe->isChecked() ? QStringLiteral("S") : QString()},
        {QStringLiteral("CFOP DENTRO"), texto(t.PROD_CFOP)},
        {QStringLiteral("CFOP FORA"), texto(t.PROD_CFOPFORA)},
        {QStringLiteral("NCM"), TXTNCMPROD->text()},
        {QStringLiteral("CST"), texto(t.PROD_CST)},
        {QStringLiteral("ALIQUOTA APLICAVEL"), duasCasasItemNotaFisc(t.PROD_ALIQUOTA_APLICAVEL)},
        {QStringLiteral("CREDITO ICMS"), duasCasasItemNotaFisc(t.PROD_CREDITO_ICMS)},
        {QStringLiteral("MOTIVO DESONERAÇÃO"), texto(t.PROD_MOTIVO)},
        {QStringLiteral("MODAL. ICMS"), texto(t.PROD_MODALIDADE_ICMS)},
        {QStringLiteral("RED. BC ICMS"), duasCasasItemNotaFisc(t.PROD_REDUCAO_BC_ICMS)},
        {QStringLiteral("ALIQ. ICMS"), duasCasasItemNotaFisc(t.PROD_ALIQUOTA_ICMS)},
        {QStringLiteral("BC ICMS"), duasCasasItemNotaFisc(t.PROD_BC_ICMS)},
        {QStringLiteral("VAL. ICMS"), duasCasasItemNotaFisc(t.PROD_VALOR_ICMS)},
        {QStringLiteral("BC ICMS ST RETIDO"), duasCasasItemNotaFisc(t.PROD_BC_ICMS_ST_RETIDO)},
        {QStringLiteral("ICMS ST RETIDO"), duasCasasItemNotaFisc(t.PROD_ICMS_ST_RETIDO)},
        {QStringLiteral("MODAL. ICMS ST"), texto(t.PROD_MODALIDADE_ICMS_ST)},
        {QStringLiteral("RED. BC ICMS ST"), duasCasasItemNotaFisc(t.PROD_REDUCAO_BC_ICMS_ST)},
        {QStringLiteral("MARG. VALOR ADIC"), duasCasasItemNotaFisc(t.PROD_MARGEM_VALOR_ADIC)},
        {QStringLiteral("ALIQ. ICMS ST"), duasCasasItemNotaFisc(t.PROD_ALIQUOTA_ICMS_ST)},
        {QStringLiteral("BC ICMS ST"), duasCasasItemNotaFisc(t.PROD_BC_ICMS_ST)},
        {QStringLiteral("VAL. ICMS ST"), duasCasasItemNotaFisc(t.PROD_VALOR_ICMS_ST)},
        {QStringLiteral("NOTA DE ENTRADA"), txtNotaEntrada->text()},
        {QStringLiteral("SETOR"), txtSetor->text()},
        {QStringLiteral("OPS"), txtOps->text()},
        {QStringLiteral("MODELO"), txtModelo->text()},
        {QStringLiteral("MÃO-DE-OBRA R$"), txtMaoDeObra->text()},
        {QStringLiteral("TOTAL MÃO-DE-OBRA R$"), txtTotalMaoDeObra->text()},
        {QStringLiteral("CST IPI"), cmbCSTipi->currentText().left(2)},
        {QStringLiteral("TIPO IPI"), CMBTIPOIPI->currentText()},
        {QStringLiteral("BC IPI/QTD IPI"), ipi(txtBCIPI, txtQTDIPI)},
        {QStringLiteral("ALIQ. IPI/VAL. UNI."), ipi(txtAliqIPI, txtUniIPI)},
        {QStringLiteral("TOTAL IPI"), celulaDuasCasasNotaFisc(lblValIPI->text())},
        {QStringLiteral("TIPO"), QStringLiteral("NORMAL")},
        {QStringLiteral("CODIGO ANP"), CODIGO_ANP_ITEM},
        {QStringLiteral("UF COMBUSTIVEL"), UF_COMBUSTIVEL_ITEM},
        {QStringLiteral("DECLARAÇÃO IMPORTAÇÃO"), NFE_di},
        {QStringLiteral("II BASE CALCULO"), NFE_II_BC},
        {QStringLiteral("II DESP. ADUAN."), NFE_II_DESP},
        {QStringLiteral("II IOF"), NFE_II_IOF},
        {QStringLiteral("II TOTAL"), NFE_II_TOT},
        {QStringLiteral("VAL. APROX. TRIB."), QStringLiteral("0,00")},
    };
    // One empty cell per grid column comes first, so that the column index found below is a valid
    // position in the list.
    QStringList celulas;
    for (int c = 0; c < griditens->Cols(); ++c)
        celulas << QString();
    for (const auto& [titulo, valor] : valores) {
        // A caption the grid does not have returns an empty text, and its value is left out
        // without a message.
        const QString coluna = core::ColunaPorTitulo(griditens, titulo);
        if (!coluna.isEmpty())
            celulas[coluna.toInt()] = valor;
    }
    return celulas;
}

// ---------------------------------------------------------------- EXCLUIR, numbers, highlight, moves

void FrmNotaFisc::cmdExcluirItem_Click()
{
    // This handler works on the entry line and removes no grid row itself: it clears the line,
    // renumbers the items in the grid and discards the pending taxation.
    LimpaLinhaItem();
    RenumeraItens();
    NFE_TRIBUTOS = {};
}

// The number is simply the grid row: with Rows() at 5, rows 1 to 3 receive 1 to 3 and the empty
// last row gets none. It has to run after each insertion or exchange, and does nothing when the
// grid has no ITEM column.
void FrmNotaFisc::RenumeraItens()
{
    const QString coluna = core::ColunaPorTitulo(griditens, QStringLiteral("ITEM"));
    if (coluna.isEmpty())
        return;
    for (int i = 1; i < griditens->Rows() - 1; ++i)
        griditens->setTextMatrix(i, coluna.toInt(), QString::number(i));
}

void FrmNotaFisc::griditens_Click(int linha)
{
    // destacaItem sets the current row, so the clicked column is remembered and put back
    // afterwards.
    const int coluna = griditens->Col();
    // Two rows mean captions and the empty row alone. A click there or on any non-item row passes
    // -1, which removes the highlight and leaves the current row as it is.
    destacaItem(griditens->Rows() > 2 && linha >= 1 && linha < griditens->Rows() - 1 ? linha : -1);
    griditens->setCol(coluna);
}

// Every item row with the default background; then the row (when one is
// given) in the system's highlight colour.
void FrmNotaFisc::destacaItem(int linha)
{
    const QColor destaque = griditens->palette().color(QPalette::Highlight);
    // The loop counts grid rows with the caption row included, while item() counts without it,
    // hence the subtraction of FixedRows(). Cells that have no item are skipped. An empty QVariant
    // removes the background set earlier, so the view's default shows again.
    for (int i = 1; i < griditens->Rows() - 1; ++i)
        for (int c = 0; c < griditens->Cols(); ++c)
            if (QTableWidgetItem* item = griditens->item(i - griditens->FixedRows(), c))
                item->setData(Qt::BackgroundRole, i == linha ? QVariant(destaque) : QVariant());
    if (linha >= 1)
        griditens->setRow(linha);
}

// CMDCIMA (-1) and CMDBAIXO (+1): the current item and its neighbour exchange
// every cell; nothing at the ends, on the empty row or without items.
void FrmNotaFisc::moveItem(int passo)
{
    const int linha = griditens->Row();
    const int ultimo = griditens->Rows() - 2;
    const int outra = linha + passo;
    // With three items ultimo is 3, so moving down from row 3 gives 4 and stops. The first test
    // covers a grid without items.
    if (ultimo < 1 || linha < 1 || linha > ultimo || outra < 1 || outra > ultimo)
        return;
    // The texts are exchanged, not the rows, so the ITEM numbers travel with them and the colours
    // do not. That is why numbering and highlight are redone below.
    for (int c = 0; c < griditens->Cols(); ++c) {
        const QString t = griditens->TextMatrix(linha, c);
        griditens->setTextMatrix(linha, c, griditens->TextMatrix(outra, c));
        griditens->setTextMatrix(outra, c, t);
    }
    RenumeraItens();
    // The current row follows the moved item, so pressing the same button again carries it
    // further.
    griditens->setRow(outra);
    if (QTableWidgetItem* item = griditens->item(outra - griditens->FixedRows(), 0))
        griditens->scrollToItem(item, QAbstractItemView::PositionAtTop);
    destacaItem(outra);
}

// The flagged charges spread and every item's ICMS recomputed, then the
// totals. A number cell holding no number stops it before anything changes.
void FrmNotaFisc::RecalculaTributosItens()
{
    // The recalculation works on the grid itself, so the check further down must come before it
    // changes any cell.
    RecalculoItensNotaFisc recalculo(*griditens);
    RecalculoItensNotaFisc::Entrada e;
    // The amounts and the spread flags below are listed in the same order: insurance, freight,
    // discount, other expenses. A change in one list has to be made in the other.
    e.caixas = {TXTVALORSEGURO->text(), TXTVALORFRETE->text(), txtValDesconto->text(), TXTOUTRASDESPESAS->text()};
    e.rateia = {RATEAR_SEGURO, RATEAR_FRETE, RATEAR_DESCONTO, RATEAR_DESPESAS};
    e.casas = casasItemNotaFisc();
    e.complementar = cmbFinalidadeEmiss->currentText() == QLatin1String("2-NF-e complementar");
    // The regime is passed as a function, so the query runs when the recalculation asks for it and
    // not while the entry is being filled. Without an issuer it yields an empty text and no query.
    e.regime = [this] {
        const QString emitente = codigoEmitente();
        return emitente.isEmpty() ? QString()
                                  : core::CONEXAO_GERAL()
                                        .consulta(QStringLiteral("SELECT EMP_REGIME FROM EMPRESAS WHERE EMP_COD = ? "
                                                                 "LIMIT 1"),
                                                  {emitente})
                                        .texto(0)
                                        .trimmed();
    };
    if (const std::optional<CelulaInvalidaNotaFisc> invalida = recalculo.celulaInvalida(e)) {
        platform::interaction().show(this, {ATENCAO_ITEM_NOTAFISC, MensagemCelulaInvalidaNotaFisc(*invalida),
                                            Icon::Warning, {Button::Ok}, Button::Ok});
        return;
    }
    recalculo.recalcula(e);
    // The flags are cleared once the charges have been spread, so the next added item does not
    // spread them again. The early return above leaves them set, and the spreading is still
    // pending after the cell is corrected.
    RATEAR_SEGURO = RATEAR_FRETE = RATEAR_DESCONTO = RATEAR_DESPESAS = false;
    SomaTotaisNota(QString());
}

void FrmNotaFisc::ligaItens()
{
    // The code box is disabled, so the product code comes from the search and not from typing.
    TXTPRODCOD->setEnabled(false);
    TXTPRODDESCRICAO->setMaxLength(100);
    // Eight is the exact length ncmValidoNotaFisc requires.
    TXTNCMPROD->setMaxLength(8);
    // filtraLinhaItem handles the boxes in this list and no others: one left out gets no colours,
    // proposals or Enter step.
    m_linhaItem = {TXTPRODCOD, TXTPRODDESCRICAO, TXTNCMPROD, TXTPRODVALUNI, TXTPRODQTD, TXTVALTOT, txtNotaEntrada,
                   txtSetor, txtOps, txtModelo, txtMaoDeObra, txtTotalMaoDeObra};
    connect(cmdAdicionar, &QPushButton::clicked, this, &FrmNotaFisc::cmdAdicionar_Click);
    connect(cmdExcluirItem, &QPushButton::clicked, this, &FrmNotaFisc::cmdExcluirItem_Click);
    connect(CMDCIMA, &QPushButton::clicked, this, [this] { moveItem(-1); });
    connect(CMDBAIXO, &QPushButton::clicked, this, [this] { moveItem(1); });
    // cellClicked counts rows without the captions, while griditens_Click expects grid rows: with
    // one caption row, table row 0 becomes grid row 1.
    connect(griditens, &QTableWidget::cellClicked, this,
            [this](int linha, int) { griditens_Click(linha + griditens->FixedRows()); });
}

} // namespace nfe_legacy::entry
