// The NF-e window's item grid and item line: the grid's layout, the line's
// fields, the load of a product into the line, the item numbering and the NCM
// list check.
#include "frmnotafiscaleletronica.h"

#include "destinatarionfe.h"
#include "estadonfe.h"
#include "itensnfe.h"

#include "widgets/campos.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

namespace nfe::entry {
namespace {

using platform::Button;
using platform::Icon;

// Compared with the whole text of the purpose box, so it must match that list entry exactly.
const QString COMPLEMENTAR = QStringLiteral("2-NF-e complementar");

// Switching to another window or opening a popup takes the focus but does not count as leaving the
// field; otherwise changing windows in the middle of typing would already bring up the CFOP
// messages.
bool deixaOCampoNotafiscaleletronicaItens(const QFocusEvent* f)
{
    return f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason;
}

void erroNotafiscaleletronicaItens(QWidget* pai, const QString& titulo, const QString& texto)
{
    platform::interaction().show(pai, {titulo, texto, Icon::Critical, {Button::Ok}, Button::Ok});
}

} // namespace

void FrmNotaFiscalEletronica::ligaItens()
{
    // Ties the length of the description to its column in ITEM_NFE, so that the text typed here
    // fits the table.
    schema::LimitaLargura(TXTPRODDESCRICAO, QStringLiteral("ITEM_NFE"), QStringLiteral("ITEMNFE_DESCRICAO"));
    using core::ComportamentoCampo;
    // Three sets of options, each copied from the one before with one switch changed. The product
    // code does not advance on Enter, the number fields do, and the description advances without
    // having its text selected.
    ComportamentoCampo::Opcoes seleciona;
    seleciona.cores = ComportamentoCampo::Cores::Nenhuma;
    seleciona.enterAvanca = false;
    ComportamentoCampo::aplica(TXTPRODCOD, seleciona);
    ComportamentoCampo::Opcoes avanca = seleciona;
    avanca.enterAvanca = true;
    for (QLineEdit* w : {TXTPRODVALUNI, TXTPRODQTD, lblProdValTot, TXTNCMPROD, CMBPRODCFOP})
        ComportamentoCampo::aplica(w, avanca);
    ComportamentoCampo::Opcoes soAvanca = avanca;
    soAvanca.selecionaTexto = false;
    ComportamentoCampo::aplica(TXTPRODDESCRICAO, soAvanca);

    connect(cmdAdicionar, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdAdicionar_Click);
    connect(cmdExcluirItem, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdExcluirItem_Click);
    connect(CMDCIMA, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::CMDCIMA_Click);
    connect(CMDBAIXO, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::CMDBAIXO_Click);
    connect(CMDAPLICAATODOS, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::CMDAPLICAATODOS_Click);
    connect(cmdCodArmamento, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdCodArmamento_Click);
    connect(cmdCadANP, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::cmdCadANP_Click);
    // textEdited is sent only for what the user types, so the setText() below does not call this
    // handler again.
    connect(TXTPRODCOD, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto)
            return;
        // setText() moves the cursor to the end, so its place is kept: typing "b" between A and C
        // gives "ABC" with the cursor still after the B.
        const int cursor = TXTPRODCOD->cursorPosition();
        TXTPRODCOD->setText(maiusculo);
        TXTPRODCOD->setCursorPosition(cursor);
    });
}

// Only the double click on the grid is consumed. For the line's fields the result is false, so the
// field still handles its own focus event after the work done here.
bool FrmNotaFiscalEletronica::filtraItens(QObject* objeto, QEvent* evento)
{
    if (objeto == griditens->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        const int linha = griditens->LinhaDoClique(evento);
        const int coluna = griditens->columnAt(static_cast<QMouseEvent*>(evento)->position().toPoint().x());
        // A click outside the rows or columns gives a negative index and does nothing more than
        // consume the event.
        if (linha >= 0 && coluna >= 0) {
            // griditens_DblClick() takes no arguments, so the clicked cell has to be made the
            // current one first.
            griditens->setRow(linha);
            griditens->setCol(coluna);
            griditens_DblClick();
        }
        return true;
    }
    if (objeto != TXTPRODDESCRICAO && objeto != TXTPRODVALUNI && objeto != TXTPRODQTD && objeto != lblProdValTot
        && objeto != CMBPRODCFOP)
        return false;
    if (evento->type() == QEvent::FocusIn) {
        if (objeto == lblProdValTot) {
            if (!lblProdValTot->text().isEmpty())
                lblProdValTot->setText(core::FormataNumero(lblProdValTot->text(), CASAS_DECIMAIS_NFE()));
            // For a complementary note this returns at once, so a typed total is only formatted;
            // for other notes it is replaced by price times quantity.
            RecalculaTotalItem();
        } else if (objeto == CMBPRODCFOP && chkCredito->isChecked()) {
            // While the credit box is checked, each entry into the field puts 1604 back, whatever
            // was there.
            CMBPRODCFOP->setText(QStringLiteral("1604"));
        }
    } else if (evento->type() == QEvent::FocusOut) {
        if (!deixaOCampoNotafiscaleletronicaItens(static_cast<QFocusEvent*>(evento)))
            return false;
        // Without a product code the line counts as empty: the unit price, or a quantity that is
        // not a number, is then blanked instead of becoming zero.
        const bool temCodigo = !TXTPRODCOD->text().isEmpty();
        if (objeto == TXTPRODDESCRICAO) {
            const QString limpo = core::LimpaCaracteresMantemSimbolos(TXTPRODDESCRICAO->text());
            // Written only when the clean-up changed something, which spares the field a needless
            // text change.
            if (limpo != TXTPRODDESCRICAO->text())
                TXTPRODDESCRICAO->setText(limpo);
        } else if (objeto == TXTPRODVALUNI) {
            TXTPRODVALUNI->setText(temCodigo ? core::FormataNumero(TXTPRODVALUNI->text(), CASAS_DECIMAIS_NFE())
                                             : QString());
            RecalculaTotalItem();
        } else if (objeto == TXTPRODQTD) {
            if (!core::Decimal::ehNumero(TXTPRODQTD->text()))
                TXTPRODQTD->setText(temCodigo ? QStringLiteral("0") : QString());
            RecalculaTotalItem();
        } else if (objeto == CMBPRODCFOP) {
            cfopItemSaiu();
        }
    }
    return false;
}

void FrmNotaFiscalEletronica::RecalculaTotalItem()
{
    // A complementary note keeps the total that was typed, since it need not be price times
    // quantity.
    if (cmbFinalidadeEmiss->currentText() == COMPLEMENTAR)
        return;
    const auto unitario = core::Decimal::le(TXTPRODVALUNI->text());
    const auto quantidade = core::Decimal::le(TXTPRODQTD->text());
    // When either text is not a number the total is zero. A price of 2.5 and a quantity of 4 give
    // 10, shown with the configured decimals.
    const core::Decimal total = unitario && quantidade ? *unitario * *quantidade : core::Decimal();
    lblProdValTot->setText(total.formata(CASAS_DECIMAIS_NFE()));
}

void FrmNotaFiscalEletronica::cfopItemSaiu()
{
    const QString cfop = CMBPRODCFOP->text();
    const QString atencao = QStringLiteral("Atenção");
    // An empty CFOP only brings a message. One of up to 3 characters, such as "510", is cleared
    // without a query, while "5102" goes on to the CFOP table and is cleared if it is not found
    // there. The focus is not brought back to the field.
    if (cfop.isEmpty()) {
        erroNotafiscaleletronicaItens(this, atencao, QStringLiteral("O CFOP não digitado, verifique"));
        return;
    }
    if (cfop.size() <= 3) {
        CMBPRODCFOP->clear();
        erroNotafiscaleletronicaItens(this, atencao, QStringLiteral("O CFOP digitado é invalido, verifique"));
        return;
    }
    const core::Registros r =
        core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT CFOP FROM CFOP WHERE CFOP = ? LIMIT 1"), {cfop});
    if (r.eof()) {
        CMBPRODCFOP->clear();
        erroNotafiscaleletronicaItens(this, atencao, QStringLiteral("O CFOP digitado inexistente, verifique"));
    }
}

void FrmNotaFiscalEletronica::Config_Grade()
{
    // Titles and widths are paired by index, so both lists need the same length and order. The
    // columns are declared one by one without naming a grid, and MontaCabecalhoGrid then builds
    // them on griditens, so it has to come last.
    const QStringList& titulos = ItensNFe::titulos();
    const QVector<int>& larguras = ItensNFe::larguras();
    for (int i = 0; i < titulos.size(); ++i)
        core::DefineColunaGrid(titulos[i], larguras[i], QStringLiteral("E"));
    core::MontaCabecalhoGrid(griditens, QStringLiteral("TAHOMA"), 10);
}

void FrmNotaFiscalEletronica::LimpaLinhaItem()
{
    // The CFOP is not among the cleared fields and stays for the next item.
    for (QLineEdit* w : {TXTPRODCOD, TXTPRODDESCRICAO, TXTPRODVALUNI, TXTPRODQTD, TXTNCMPROD, lblProdValTot})
        w->clear();
    // Undoes the lock that CarregaProdutoItem() puts on the field for a service.
    TXTNCMPROD->setEnabled(true);
    chkNaoCompoe->setChecked(false);
    chkZeraTribItem->setChecked(false);
    SERIE_ARMA_ITEM.clear();
}

void FrmNotaFiscalEletronica::CarregaProdutoItem()
{
    // Only the first tab loads a product. On the others the method goes straight to
    // AjustaItensCupomNFe(), which is skipped only when emitter or recipient has not been chosen.
    if (SSTab2->currentIndex() == 0) {
        if (!EmitenteEDestinatarioEscolhidos(this, lblEmitenteCNPJ->text(), lblNumeroDucumento->text()))
            return;
        // The line is cleared before the search, so a cancelled search or a product that is not
        // found leaves it empty.
        LimpaLinhaItem();
        const QString codigo = core::PesquisaProdutoAtivo();
        if (!codigo.isEmpty()) {
            core::Conexao& cx = core::CONEXAO_GERAL();
            const core::Registros p = cx.consulta(
                QStringLiteral("SELECT PROD_NOME, PROD_PRECOVENDA, PROD_CFOP, PROD_CFOPFORA, PROD_NCM, "
                               "PROD_PRECOCUSTO, PROD_SERVICO FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"),
                {codigo});
            if (!p.eof()) {
                const core::Registros e = cx.consulta(
                    QStringLiteral("SELECT EMP_UF, EMP_NCMPADRAO FROM EMPRESAS WHERE EMP_CNPJ = ? LIMIT 1"),
                    {lblEmitenteCNPJ->text()});
                const QString ufEmitente = e.eof() ? QString() : e.texto(QStringLiteral("EMP_UF"));
                // Decides between the in-state and the out-of-state CFOP. An emitter that is not
                // found has an empty state, so a recipient with a state counts as out of state.
                const bool mesmoEstado = lblUF->text().compare(ufEmitente, Qt::CaseInsensitive) == 0;

                TXTPRODCOD->setText(codigo);
                TXTPRODDESCRICAO->setText(p.texto(QStringLiteral("PROD_NOME")));
                // A return is priced at cost, any other note at the selling price.
                const QString preco = p.texto(chkDevolucao->isChecked() ? QStringLiteral("PROD_PRECOCUSTO")
                                                                        : QStringLiteral("PROD_PRECOVENDA"));
                TXTPRODVALUNI->setText(core::FormataNumero(preco, CASAS_DECIMAIS_NFE()));
                // The CFOP is chosen in three steps: the product's own for this case, with dots
                // removed ("5.102" becomes "5102"); then the one whose description begins with the
                // typed nature; then 5102 in state or 6102 out of state.
                QString cfop = p.texto(mesmoEstado ? QStringLiteral("PROD_CFOP") : QStringLiteral("PROD_CFOPFORA"));
                cfop.remove(QLatin1Char('.'));
                // With no natures typed every CFOP would begin with it: only a typed nature is looked up.
                const QString natureza = txtNaturezaOperacao->text();
                if (cfop.isEmpty() && !natureza.isEmpty()) {
                    // Wildcards in the typed nature are escaped, so they match only themselves,
                    // and the ordering makes the lowest CFOP win when several descriptions begin
                    // with it.
                    const core::Registros c = cx.consulta(
                        QStringLiteral("SELECT CFOP FROM CFOP WHERE DESCRICAO LIKE ?") + core::ClausulaEscape()
                            + QStringLiteral(" ORDER BY CFOP LIMIT 1"),
                        {core::escapaLike(natureza) + QLatin1Char('%')});
                    if (!c.eof())
                        cfop = c.texto(QStringLiteral("CFOP"));
                }
                if (cfop.isEmpty())
                    cfop = mesmoEstado ? QStringLiteral("5102") : QStringLiteral("6102");
                CMBPRODCFOP->setText(cfop);
                // The company's default NCM comes first; the product's own is used only when that
                // default is empty.
                TXTNCMPROD->setText(e.eof() ? QString() : e.texto(QStringLiteral("EMP_NCMPADRAO")));
                if (p.texto(QStringLiteral("PROD_SERVICO")) != QStringLiteral("S")) {
                    TXTNCMPROD->setEnabled(true);
                    if (TXTNCMPROD->text().isEmpty())
                        TXTNCMPROD->setText(p.texto(QStringLiteral("PROD_NCM")));
                } else {
                    // A service carries "00", the value that VERIFICA_NCM_INCORRETO() passes over,
                    // and the field is locked so that it stays that way.
                    TXTNCMPROD->setText(QStringLiteral("00"));
                    TXTNCMPROD->setEnabled(false);
                }
            }
        }
        // The description gets the focus even when no product was chosen.
        TXTPRODDESCRICAO->setFocus();
    }
    AjustaItensCupomNFe();
}


void FrmNotaFiscalEletronica::RenumeraItens()
{
    // Both the fixed item layout and the grid itself must have the ITEM column; otherwise the
    // numbering is left alone.
    const int coluna = ItensNFe::coluna(QStringLiteral("ITEM"));
    const QString c = core::ColunaPorTitulo(griditens, QStringLiteral("ITEM"));
    if (c.isEmpty() || coluna < 0)
        return;
    const bool formata = core::LeConfiguracaoGeral(QStringLiteral("CONF_FORMATA_NUMERO_ITEM_NFE")) == QStringLiteral("S");
    // Numbers the data rows from 1, leaving out the caption and the trailing empty row. With the
    // setting at S the row is padded to four digits and followed by a zero, so row 7 becomes
    // "00070" and row 12 "00120"; without it they are "7" and "12".
    for (int i = 1; i < griditens->Rows() - 1; ++i)
        griditens->setTextMatrix(i, c.toInt(),
                                 formata ? QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')) + QLatin1Char('0')
                                         : QString::number(i));
}

// Builds one line for each record whose NCM is missing from the NCM table; an empty result means
// none was found missing. The caller's record set is walked from its current position and is left
// at its end, so it cannot be read on afterwards without going back.
QString FrmNotaFiscalEletronica::VERIFICA_NCM_INCORRETO(core::Registros& registros, const QString& colunaNcm,
                                                       const QString& colunaCodigo)
{
    QString texto;
    core::Conexao& cx = core::CONEXAO_GERAL();
    for (; !registros.eof(); registros.proximo()) {
        const QString ncm = registros.texto(colunaNcm);
        if (ncm == QStringLiteral("00"))
            continue;
        // One query per record, with no memory of codes already looked up, so a product that
        // appears twice is also reported twice.
        if (!cx.consulta(QStringLiteral("SELECT NCM FROM NCM WHERE NCM = ? LIMIT 1"), {ncm}).eof())
            continue;
        // The break goes between entries, so the text neither starts nor ends with an empty line.
        if (!texto.isEmpty())
            texto += QStringLiteral("\r\n");
        texto += QStringLiteral("PRODUTO: ") + registros.texto(colunaCodigo) + QStringLiteral(" NCM INEXISTENTE: ") + ncm;
    }
    return texto;
}

// With PoeItensNaGrade() this is the pair through which rascunho() and mostraRascunho() carry the
// items; the mapping to columns is left to ItensNFe.
ItensNFe FrmNotaFiscalEletronica::ItensDaGrade() const { return ItensNFe::daGrade(*griditens); }

// Expects the columns to have been laid out by Config_Grade(), as mostraRascunho() does just
// before calling it.
void FrmNotaFiscalEletronica::PoeItensNaGrade(const ItensNFe& itens) { itens.paraGrade(*griditens); }

} // namespace nfe::entry
