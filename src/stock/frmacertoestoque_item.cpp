// The item line: the product loaded into it, the value boxes and how they
// recompute each other (batch value, products value, quantity, unit cost,
// calculated cost, margin, sale price), the operation options, the product
// register switches, "Margem", the batch number and NCM, units and packages.
#include "frmacertoestoque.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/extenso.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "shell/senhas.h"
#include "widgets/campos.h"
#include "widgets/camposformulario.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace stock {
namespace {

using core::Decimal;
using platform::Button;
using platform::Icon;

// Written into boxes whose content cannot be read as a number.
const QString ZERO_ITEM = QStringLiteral("0,00");

bool numeroItem(const QString& t) { return Decimal::ehNumero(t); }
QString casasItem(const Decimal& v, int casas) { return v.formata(casas); }

// Text that is not in the list gives index -1, so a fixed list shows nothing selected while an
// editable one still shows the text. The edit text is set last because changing the index replaces
// it.
void poeNoCombo(QComboBox* c, const QString& texto)
{
    c->setCurrentIndex(c->findText(texto));
    if (c->isEditable())
        c->setEditText(texto);
}

platform::Button mostraItem(QWidget* pai, const QString& titulo, const QString& texto, Icon icone)
{
    return platform::interaction().show(pai, {titulo, texto, icone});
}

// Closing the question with anything but Yes counts as a refusal; padrao only chooses the
// preselected button.
bool perguntaItem(QWidget* pai, const QString& titulo, const QString& texto, Button padrao)
{
    return platform::interaction().show(pai, {titulo, texto, Icon::Question, {Button::Yes, Button::No}, padrao})
        == Button::Yes;
}

// The money key rule: digits and Backspace pass, the comma while there is
// none; every other typed key is dropped. Keys that type nothing pass.
bool teclaMonetariaRecusada(const QLineEdit* caixa, int codigo)
{
    if (codigo == 0 || codigo == 8 || (codigo >= '0' && codigo <= '9'))
        return false;
    if (codigo == ',')
        return caixa->text().contains(u',');
    return true;
}

} // namespace

// The clicked and activated signals fire for the user's own actions, not for setChecked or
// setCurrentIndex. Code that changes these controls itself therefore has to call the matching
// _Click method, as CarregaProdutoAcerto and OptEmb_Click do.
void FrmAcertoEstoque::ligaItem()
{
    for (QRadioButton* o : {optSoma, optSubtrair, optSubstituir})
        connect(o, &QRadioButton::clicked, this, [this, o] { escolheOperacao(o); });
    connect(btnAdicionar, &QPushButton::clicked, this, &FrmAcertoEstoque::btnAdicionar_Click);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { grid_DblClick(); });
    // Enter on the grid acts as a double click. The code is passed by pointer and set to zero
    // first, which marks the key as used.
    connect(grid, &core::Grade::KeyPress, this, [this](int* codigo) {
        if (*codigo == 13) {
            *codigo = 0;
            grid_DblClick();
        }
    });
    connect(txtcst, &QComboBox::activated, this, [this] { txtcst_Click(); });
    connect(CMBALIQUOTANOVA, &QComboBox::activated, this, &FrmAcertoEstoque::CMBALIQUOTANOVA_Click);
    connect(CMBCSTSAIDA, &QComboBox::activated, this, &FrmAcertoEstoque::CMBCSTSAIDA_Click);
    connect(OptUnid, &QRadioButton::clicked, this, &FrmAcertoEstoque::OptUnid_Click);
    connect(OptEmb, &QRadioButton::clicked, this, &FrmAcertoEstoque::OptEmb_Click);
    connect(chkNaoAltera, &QCheckBox::clicked, this, &FrmAcertoEstoque::chkNaoAltera_Click);
    connect(chkalteraqtd, &QCheckBox::clicked, this, &FrmAcertoEstoque::chkalteraqtd_Click);
    connect(btnMargem, &QPushButton::clicked, this, &FrmAcertoEstoque::btnMargem_Click);
    connect(cmdCalcQtde, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdCalcQtde_Click);
    for (QLineEdit* c : {TXTTOTALPRODUTOS, TxtCodPct})
        core::MaiusculasAoDigitar(c);
    // Greyed is the resting state while chkNaoAltera is not ticked; chkNaoAltera_Click and
    // chkalteraqtd_Click keep to it.
    chkalteraqtd->setCheckState(Qt::PartiallyChecked);
    lblCustoAtual->setToolTip(QStringLiteral("Custo Atual (Cadastro de Produtos)"));
    lblcustocalc->setToolTip(QStringLiteral("Custo calculado apartir do custo atual do Produto com a entrada atual"));
}

// ---------------------------------------------------------------- keys and leaving

bool FrmAcertoEstoque::teclaNoItem(QWidget* campo, QKeyEvent* k)
{
    // True means the key was used or refused here, false that it may go on as usual. Typed keys
    // are filtered first; past that point only Enter is handled.
    const int codigo = core::codigoDaTecla(k);
    const bool enter = codigo == 13;
    auto* caixa = qobject_cast<QLineEdit*>(campo);
    const bool monetaria = caixa
        && (campo == txtTotal || campo == txtQtd || campo == txtCusto || campo == txtLucro || campo == txtVenda
            || campo == txtValBonificacao);
    if (monetaria && !enter)
        return teclaMonetariaRecusada(caixa, codigo);
    // The batch number takes digits only, without the comma the money boxes allow.
    if (campo == txtNumLote && !enter)
        return codigo != 0 && codigo != 8 && !(codigo >= '0' && codigo <= '9');
    if (!enter)
        return false;

    if (campo == txtCod) {
        txtCod_Enter();
    } else if (campo == txtTotal) {
        // Enter in the batch value.
        if (!numeroItem(txtTotal->text()))
            txtTotal->setText(QStringLiteral("0"));
        // With packages, quantity and cost come from the batch value and the package boxes, so
        // those must be filled before anything is worked out.
        if (OptEmb->isChecked()) {
            const std::pair<QLineEdit*, const char16_t*> exigidos[] = {
                {TxtPct, u"Favor preencher o campo 'Pacotes'."},
                {txtQtdPct, u"Favor preencher o campo 'Qtd Pct'."},
                {TxtCodPct, u"Favor preencher o campo 'Código Pct'."}};
            for (const auto& [exigido, mensagem] : exigidos) {
                // The package code may hold letters and only has to be present; the other two must
                // be numbers.
                const bool falta = exigido == TxtCodPct ? exigido->text().isEmpty() : !numeroItem(exigido->text());
                if (falta) {
                    mostraItem(this, QStringLiteral("Campo vazio"), QString::fromUtf16(mensagem), Icon::Information);
                    exigido->setFocus();
                    // The key counts as used, so the focus stays on the box that needs filling.
                    return true;
                }
            }
            // A batch value of 120 in 4 packages of 6 gives quantity 24 and unit cost 5. When a
            // figure is missing or zero both results are empty, and the boxes are emptied with
            // them.
            CalculaQtdPacotes(txtTotal->text(), TxtPct->text(), txtQtdPct->text(), txtTotal->text());
            txtQtd->setText(QTD_CALCULADA);
            txtCusto->setText(CUSTO_CALCULADO);
            if (txtVenda->text().isEmpty())
                txtVenda->setText(QStringLiteral("0"));
            if (numeroItem(txtCusto->text()) && numeroItem(txtVenda->text())) {
                // The margin is the gain over cost: a sale price of 7,50 on a cost of 5,00 gives
                // 50,0. An empty cost fails the test above and leaves the margin untouched.
                const Decimal diferenca = NumeroOuZero(txtVenda->text()) - NumeroOuZero(txtCusto->text());
                txtLucro->setText(
                    core::FormataNumero(core::PercentualDe(txtCusto->text(), diferenca.textoExato()), 1));
            }
        }
        if (TXTTOTALPRODUTOS->text().isEmpty())
            TXTTOTALPRODUTOS->setText(QStringLiteral("0"));
        core::FocaProximoCampo(txtTotal);
    } else if (campo == txtQtd) {
        // Run before the comparison so that the quantity is a formatted number when it is set
        // against the packages.
        txtQtd_LostFocus();
        if (OptEmb->isChecked()) {
            // Four packages of six allow only 24. Any other quantity breaks the link with the
            // package, so the user is asked whether to go over to single units; on refusal the
            // typed quantity stays.
            const Decimal pacotes = NumeroOuZero(TxtPct->text()) * NumeroOuZero(txtQtdPct->text());
            if (pacotes != NumeroOuZero(txtQtd->text())
                && perguntaItem(this, QStringLiteral("Alteração da embalagem"),
                                QStringLiteral("Se a embalagem for alterada o produto perderá vinculo com a "
                                               "embalagem\r\nDeseja alterar o produto para embalagem unitária?"),
                                Button::Yes)) {
                // setChecked does not raise clicked, so the handler is called by hand to hide and
                // clear the package boxes.
                OptUnid->setChecked(true);
                OptUnid_Click();
            }
        }
        // Subtracting and replacing skip the cost and tax boxes and go straight to adding the
        // line.
        if (optSubtrair->isChecked() || optSubstituir->isChecked())
            btnAdicionar->setFocus();
        else
            core::FocaProximoCampo(txtQtd);
    } else if (campo == txtCusto) {
        if (!numeroItem(txtCusto->text()))
            txtCusto->setText(QStringLiteral("0"));
        txtLucro->setFocus();
    } else if (campo == txtLucro) {
        // Enter is what turns a margin into a sale price; merely leaving the box only formats it.
        txtLucro_Enter();
    } else if (campo == txtVenda) {
        RecalculaMargemItem();
        MSKDATAVALIDADE->setFocus();
    } else if (campo == txtNumLote) {
        // Below three grid rows the focus follows the field order; from three on it goes to the
        // batch value.
        if (grid->Rows() < 3)
            core::FocaProximoCampo(txtNumLote);
        else
            txtTotal->setFocus();
    } else if (campo == lblncm || campo == TxtCodPct || campo == TxtPct || campo == CMBUNIDADE) {
        core::FocaProximoCampo(campo);
    } else if (campo == txtQtdPct) {
        // The batch value may be disabled, and then the ICMS rate is the next box that can be
        // filled.
        if (txtTotal->isEnabled())
            txtTotal->setFocus();
        else
            txtAliqICMS->setFocus();
    } else {
        return false;
    }
    return true;
}

// Does the work due when a box of the item line loses focus. False means that the widget is not
// one of them.
bool FrmAcertoEstoque::saiuDoItem(QWidget* campo)
{
    if (campo == txtTotal)
        txtTotal_LostFocus();
    else if (campo == txtCusto)
        txtCusto_LostFocus();
    else if (campo == txtQtd)
        txtQtd_LostFocus();
    else if (campo == txtLucro) {
        // Shown with one decimal, the same as when CarregaProdutoAcerto loads it.
        if (!numeroItem(txtLucro->text()))
            txtLucro->setText(ZERO_ITEM);
        txtLucro->setText(core::FormataNumero(txtLucro->text(), 1));
    } else if (campo == txtVenda) {
        if (txtVenda->text().isEmpty())
            txtVenda->setText(ZERO_ITEM);
    } else if (campo == txtNumLote) {
        core::LimpaTextoCampo(txtNumLote);
    } else if (campo == lblncm) {
        lblncm_LostFocus();
    } else if (campo == optSoma || campo == optSubtrair || campo == optSubstituir || campo == OptUnid
               || campo == OptEmb) {
        pintaOpcao(campo);
    } else if (campo == TxtCodPct) {
        // Cleaned before the lookup, since the query matches the code exactly.
        TxtCodPct->setText(
            core::FiltraCaracteres(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), TxtCodPct->text(), false));
        CarregaPacoteProduto(txtCod->text(), TxtCodPct->text(), txtForn->text());
        // An empty PACOTE_CODIGO means no such package for this product and supplier; what the
        // user typed then stays.
        if (!PACOTE_CODIGO.isEmpty()) {
            TxtCodPct->setText(PACOTE_CODIGO);
            txtQtdPct->setText(PACOTE_QTD);
        }
    } else if (campo == TxtPct || campo == txtQtdPct) {
        auto* caixa = static_cast<QLineEdit*>(campo);
        // Digits and commas survive, so "6 un" becomes "6".
        caixa->setText(core::FiltraCaracteres(QStringLiteral("0123456789,"), caixa->text(), false));
        // Without a quantity in the box nothing is recalculated on leaving; Enter in the batch
        // value does the first calculation.
        if (txtQtd->text().isEmpty())
            return true;
        // The two results come back in QTD_CALCULADA and CUSTO_CALCULADO and must be read before
        // the next call clears them.
        CalculaQtdPacotes(txtTotal->text(), TxtPct->text(), txtQtdPct->text(), txtTotal->text());
        // Through the packages an empty result leaves the boxes as they were.
        if (campo == txtQtdPct || !QTD_CALCULADA.isEmpty())
            txtQtd->setText(QTD_CALCULADA);
        if (campo == txtQtdPct || !CUSTO_CALCULADO.isEmpty())
            txtCusto->setText(CUSTO_CALCULADO);
    } else {
        return false;
    }
    return true;
}

void FrmAcertoEstoque::pintaOpcao(QWidget* opcao)
{
    // The unit and package options keep the palette's button colour; green, red and yellow mark
    // adding, subtracting and replacing.
    int fundo = core::NumeroDaCor(QApplication::palette().color(QPalette::Button));
    if (opcao == optSoma)
        fundo = core::CorRGB(0, 255, 0);
    else if (opcao == optSubtrair)
        fundo = core::CorRGB(255, 0, 0);
    else if (opcao == optSubstituir)
        fundo = core::CorRGB(255, 255, 0);
    core::pintaCampo(opcao, fundo, 0);
}

// ---------------------------------------------------------------- value boxes

void FrmAcertoEstoque::CalculaCustoItem()
{
    // Works out the unit cost of the entry and the average cost after it. It applies only when
    // adding stock and needs a batch value, since subtracting and replacing bring in no new cost.
    if (txtTotal->text().isEmpty() || !optSoma->isChecked())
        return;
    // The quantity divides below, so an unreadable or zero one is written back as 1, where the
    // user can see it.
    if (!numeroItem(txtQtd->text()))
        txtQtd->setText(QStringLiteral("1"));
    else if (NumeroOuZero(txtQtd->text()).ehZero())
        txtQtd->setText(QStringLiteral("1,000"));
    const Decimal quantidade = NumeroOuZero(txtQtd->text());
    const Decimal bonus = NumeroOuZero(txtValBonificacao->text());
    const Decimal base = NumeroOuZero(ValorLoteCalculado);
    // The cost comes from the stored batch value, not from the box: 110,00 less a bonus of 10,00
    // over 20 units gives 5,0000. Four decimals keep small unit prices from losing too much.
    txtCusto->setText(casasItem((base - bonus) / quantidade, 4));
    // Without a stock figure there is no average to work out; the unit cost above is already set.
    if (lblEst->text().isEmpty())
        return;
    const Decimal estoque = NumeroOuZero(lblEst->text());
    const Decimal mantido = estoque.negativo() ? Decimal() : estoque;
    const Decimal divisor = mantido + quantidade;
    // A negative quantity as large as the stock held leaves nothing to divide by.
    if (divisor.ehZero())
        return;
    // The average weighs the stock held at its current cost against the new batch: 10 units at
    // 8,00 plus 10 units worth 100,00 make 180,00 over 20, or 9,00.
    lblcustocalc->setText(
        casasItem((NumeroOuZero(txtTotal->text()) + estoque * NumeroOuZero(lblCustoAtual->text())) / divisor, 2));
}

// Goes the other way from CalculaCustoItem, from a typed unit cost to the batch value. A cost that
// is not positive is written as zero and leaves the batch value as it was.
void FrmAcertoEstoque::txtCusto_LostFocus()
{
    if (!numeroItem(txtCusto->text()))
        txtCusto->setText(ZERO_ITEM);
    if (!numeroItem(txtQtd->text()))
        txtQtd->setText(QStringLiteral("1,00"));
    if (!numeroItem(txtValBonificacao->text()))
        txtValBonificacao->setText(ZERO_ITEM);
    txtCusto->setText(core::FormataNumero(txtCusto->text(), 4));
    // The bonus is divided by the quantity below, so zero cannot stand.
    if (NumeroOuZero(txtQtd->text()).ehZero())
        txtQtd->setText(QStringLiteral("1,00"));
    if (txtCusto->text().isEmpty() || NumeroOuZero(txtCusto->text()) <= Decimal()) {
        txtCusto->setText(ZERO_ITEM);
        return;
    }
    // The bonus is spread over the units and added to the cost, so it ends up in the total once:
    // 10 units at 5,00 with a bonus of 20,00 give 10 x (5 + 2) = 70,00. CalculaCustoItem gets back
    // to 5,00 from that by taking the bonus off first.
    const Decimal quantidade = NumeroOuZero(txtQtd->text());
    const Decimal lote = quantidade
        * (NumeroOuZero(txtCusto->text()) + NumeroOuZero(txtValBonificacao->text()) / quantidade);
    for (QLineEdit* c : {TXTTOTALPRODUTOS, txtTotal})
        if (!numeroItem(c->text()))
            c->setText(ZERO_ITEM);
    // Only when both totals are zero does the cost fill the products value and the stored batch
    // value; a products value entered earlier is kept. The test has to come before txtTotal is
    // written below.
    if (NumeroOuZero(TXTTOTALPRODUTOS->text()).ehZero() && NumeroOuZero(txtTotal->text()).ehZero()) {
        TXTTOTALPRODUTOS->setText(casasItem(lote, 2));
        ValorLoteCalculado = TextoExato(NumeroOuZero(TXTTOTALPRODUTOS->text()));
    }
    txtTotal->setText(casasItem(lote, 2));
}

// A typed batch value becomes the stored ValorLoteCalculado that the cost is worked out from, and
// may become the products value too.
void FrmAcertoEstoque::txtTotal_LostFocus()
{
    if (!numeroItem(txtTotal->text()))
        txtTotal->setText(ZERO_ITEM);
    // The stored value may be empty or unreadable, and the comparison below needs a number on both
    // sides.
    if (!numeroItem(ValorLoteCalculado))
        ValorLoteCalculado = QStringLiteral("0");
    const QString valor = core::FormataNumero(txtTotal->text(), 2);
    // Compared to the cent, as the box shows the value: a value left as shown
    // is no new value, even when the landed value holds more decimals.
    if (valor != core::FormataNumero(ValorLoteCalculado, 2))
        ExtrasLembrados.fill(QStringLiteral("0"));
    txtTotal->setText(valor);
    // Stored only after the comparison above, which needs the previous value.
    ValorLoteCalculado = TextoExato(NumeroOuZero(valor));
    if (!numeroItem(TXTTOTALPRODUTOS->text()))
        TXTTOTALPRODUTOS->setText(ZERO_ITEM);
    const Decimal produtos = NumeroOuZero(TXTTOTALPRODUTOS->text());
    // A products value of zero or one already equal to the batch takes the value without a
    // question. A different one is replaced only on Yes, and No is preselected so that a quick
    // Enter keeps it.
    if (produtos.ehZero() || produtos == NumeroOuZero(valor)
        || perguntaItem(this, QStringLiteral("Atenção"), QStringLiteral("Deseja alterar valor dos Produtos?"),
                        Button::No))
        TXTTOTALPRODUTOS->setText(valor);
}

void FrmAcertoEstoque::txtQtd_LostFocus()
{
    if (!numeroItem(txtQtd->text()))
        txtQtd->setText(ZERO_ITEM);
    // Quantities are kept to three decimals.
    txtQtd->setText(core::FormataNumero(txtQtd->text(), 3));
    // In package mode the cost comes from CalculaQtdPacotes, so it is left alone here.
    if (OptUnid->isChecked())
        CalculaCustoItem();
}

// Turns the margin into a sale price and then moves on to that box. The price is offered, not
// imposed, unless it already matches.
void FrmAcertoEstoque::txtLucro_Enter()
{
    if (txtVenda->text().isEmpty())
        txtVenda->setText(ZERO_ITEM);
    // The calculated cost only acts as a switch; the new price is worked out from the unit cost.
    if (!lblcustocalc->text().isEmpty()) {
        if (!numeroItem(txtLucro->text()))
            txtLucro->setText(QStringLiteral("0"));
        const Decimal custo = NumeroOuZero(txtCusto->text());
        // A cost of 5,00 with a margin of 40 gives 5 x 40 / 100 + 5 = 7,00.
        const Decimal novo = custo * NumeroOuZero(txtLucro->text()) / 100 + custo;
        const Decimal venda = NumeroOuZero(txtVenda->text());
        if (novo == venda) {
            // Rounding keeps the question away when only hidden decimals differ: a cost of 3,3333
            // with a margin of 50 gives 4,99995, and a price of 5,00 is left as it is. While
            // chkNaoAltera is ticked the price is not offered at all.
            txtVenda->setText(casasItem(novo, 2));
        } else if (venda != novo.arredonda(2) && !chkNaoAltera->isChecked()) {
            const QString texto = QStringLiteral("O Preço de Venda ira alterar de ") + casasItem(venda, 2)
                + QStringLiteral(" para ") + casasItem(novo, 2)
                + QStringLiteral(".\r\nDeseja realmente alterar o Preço de Venda?");
            if (perguntaItem(this, QStringLiteral("Atenção"), texto, Button::No))
                txtVenda->setText(casasItem(novo, 2));
        }
    }
    txtVenda->setFocus();
}

void FrmAcertoEstoque::lblncm_LostFocus()
{
    const QString t = lblncm->text();
    // The text is read as a number, rounded to a whole one and padded to eight digits, so 1012100
    // becomes 01012100. The padding restores a leading zero lost on the way.
    if (const auto n = Decimal::le(t); n && !t.trimmed().isEmpty()) {
        QString digitos = QString::number(n->arredonda(0).paraInteiro());
        // The sign is set aside while padding, so the zeros go between it and the digits.
        if (digitos.startsWith(u'-'))
            digitos = u'-' + digitos.mid(1).rightJustified(8, u'0');
        else
            digitos = digitos.rightJustified(8, u'0');
        lblncm->setText(digitos);
        return;
    }
    // An empty box ends here as well. The message leaves text and focus as they are.
    mostraItem(this, QString(), QStringLiteral("NCM deve conter apenas caracteres numéricos !"), Icon::Critical);
}

// ---------------------------------------------------------------- switches and buttons

void FrmAcertoEstoque::chkNaoAltera_Click()
{
    // Ticking asks for a password and unticking for a confirmation. When either is refused the
    // tick is put back and this method runs again, with naosenha telling that second run not to
    // ask.
    if (chkNaoAltera->isChecked()) {
        // A box ticked while disabled was not ticked by the user, so neither the password nor
        // chkalteraqtd comes into play.
        if (!chkNaoAltera->isEnabled())
            return;
        chkalteraqtd->setCheckState(Qt::Unchecked);
        // The flag serves one run only. It is cleared here so that the user's next click asks
        // again.
        if (naosenha) {
            naosenha = false;
            return;
        }
        if (!shell::PedeSenhaNiveis(QStringLiteral("ADM,AUX"), QStringLiteral("Não altera Cad. Produtos"),
                                    QStringLiteral("Impossível efetuar esse tipo de alteração !"))) {
            // The flag goes up before the tick is taken back. The second run then follows the
            // unticked path, greys chkalteraqtd, clears the flag and returns without the
            // confirmation.
            naosenha = true;
            chkNaoAltera->setChecked(false);
            chkNaoAltera_Click();
        }
        return;
    }
    // Greyed before the question; if the user declines, the second run sets it to unticked again.
    chkalteraqtd->setCheckState(Qt::PartiallyChecked);
    if (naosenha) {
        naosenha = false;
        return;
    }
    if (!perguntaItem(this, QString(),
                      QStringLiteral("Atenção ao desmarcar essa opção os preços de Venda e Custo dos produtos "
                                     "relacionados nessa nota serão alterados, deseja prosseguir ?"),
                      Button::Yes)) {
        // The same turn in the other direction: the box is ticked again and the flag spares the
        // user the password.
        naosenha = true;
        chkNaoAltera->setChecked(true);
        chkNaoAltera_Click();
    }
}

// Usable only while chkNaoAltera is ticked; otherwise a click puts it straight back to grey. Qt
// takes a three-state box from unticked to grey to ticked, so a click on an unticked one lands on
// grey and is moved on to ticked.
void FrmAcertoEstoque::chkalteraqtd_Click()
{
    if (!chkNaoAltera->isChecked())
        chkalteraqtd->setCheckState(Qt::PartiallyChecked);
    // A click ticks or unticks it; greyed is only the window's own state.
    else if (chkalteraqtd->checkState() == Qt::PartiallyChecked)
        chkalteraqtd->setCheckState(Qt::Checked);
}

void FrmAcertoEstoque::btnMargem_Click()
{
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE PROD_CODIGO = ?"), {txtCod->text()});
    // The margin window is opened only for a product code found in the register, so a code still
    // being typed or an empty box stops here.
    if (r.eof() || r.texto(0).toInt() == 0) {
        mostraItem(this, QStringLiteral("Atenção"),
                   QStringLiteral("Selecione um produtos já cadastrado para alterar a margem"), Icon::Information);
        return;
    }
    // The pointer destroys the dialog on return, without waiting for this window, its parent, to
    // close.
    std::unique_ptr<QDialog> margem(
        core::criaFormulario(QStringLiteral("frmselmargem"), QStringLiteral("Seleção de Margem"), this));
    // Set before the dialog runs, so that it can tell which window called it.
    margem->setProperty("formCall", QStringLiteral("acerto"));
    platform::interaction().runModal(margem.get());
    margem->setProperty("formCall", QString());
}

// Works out the quantity from the batch value and a unit value asked for here: 120,00 at 5,00
// gives 24,000.
void FrmAcertoEstoque::cmdCalcQtde_Click()
{
    if (!numeroItem(txtTotal->text())) {
        mostraItem(this, QString(), QStringLiteral("Valor total não preenchido !"), Icon::Critical);
        return;
    }
    const auto resposta = platform::interaction().input(
        this, {QStringLiteral("Valor Unitário"), QStringLiteral("Entre com o valor Unitário"), txtCusto->text()});
    // A cancelled prompt gives no value, which empties the cost box and leads to the message
    // below.
    txtCusto->setText(resposta.value_or(QString()));
    if (!numeroItem(txtCusto->text())) {
        mostraItem(this, QString(), QStringLiteral("Valor Unitário não preenchido !"), Icon::Critical);
        return;
    }
    const Decimal lote = NumeroOuZero(txtTotal->text());
    const Decimal unitario = NumeroOuZero(txtCusto->text());
    // Both must be positive, which also keeps zero out of the division; otherwise the quantity
    // stays as it was.
    if (lote > Decimal() && unitario > Decimal())
        txtQtd->setText(casasItem(lote / unitario, 3));
}

// ---------------------------------------------------------------- units and packages

void FrmAcertoEstoque::OptUnid_Click()
{
    // Back to single units: the package figures are dropped, so that none is left over for a later
    // item, and the quantity can be typed again.
    FraPacote->hide();
    for (QLineEdit* c : {TxtCodPct, TxtPct, txtQtdPct})
        c->clear();
    txtQtd->setEnabled(true);
}

void FrmAcertoEstoque::OptEmb_Click()
{
    // Packages are offered only when adding stock. The choice falls back to units, so a caller has
    // to look at OptEmb again after this call.
    if (optSubtrair->isChecked() || optSubstituir->isChecked()) {
        mostraItem(this, QString(), QStringLiteral("Opção pacote não disponível !"), Icon::Information);
        OptUnid->setChecked(true);
        OptUnid_Click();
        return;
    }
    FraPacote->show();
    // The package boxes start empty, so code that knows their content must fill them after this
    // call, not before.
    for (QLineEdit* c : {TxtCodPct, TxtPct, txtQtdPct})
        c->clear();
    TxtCodPct->setFocus();
    // The quantity is now the product of the package boxes and is not typed. The focus has already
    // moved to the package code by then.
    txtQtd->setEnabled(false);
}

void FrmAcertoEstoque::CarregaPacoteProduto(const QString& produto, const QString& pacote, const QString& fornecedor)
{
    // The answer is left in PACOTE_CODIGO and PACOTE_QTD. They are cleared first, so a missing key
    // or an unknown package reads as empty instead of as the last one found.
    PACOTE_CODIGO.clear();
    PACOTE_QTD.clear();
    if (produto.isEmpty() || pacote.isEmpty() || fornecedor.isEmpty())
        return;
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT PCT_CodProd, PCT_CodPacote, PCT_CodForn, PCT_QtdPacote FROM PACOTE "
                       "WHERE PCT_CodProd = ? AND PCT_CodPacote = ? AND PCT_CodForn = ?"),
        {produto, pacote, fornecedor});
    if (r.eof())
        return;
    // The positions follow the column order of the SELECT: 1 is the package code and 3 the
    // quantity in it.
    PACOTE_CODIGO = r.texto(1);
    PACOTE_QTD = r.texto(3);
}

void FrmAcertoEstoque::CalculaQtdPacotes(const QString& valorLote, const QString& pacotes, const QString& porPacote,
                                         const QString&)
{
    // Both results are emptied first, so every early return below means there is no result.
    QTD_CALCULADA.clear();
    CUSTO_CALCULADO.clear();
    // This catches empty text and a bare "0". A count written as "0,00" gets past it and is
    // stopped by the zero test on the product, before the division.
    for (const QString& t : {valorLote, pacotes, porPacote})
        if (t.isEmpty() || t == QLatin1String("0"))
            return;
    const Decimal quantidade = NumeroOuZero(pacotes) * NumeroOuZero(porPacote);
    if (quantidade.ehZero())
        return;
    QTD_CALCULADA = quantidade.texto();
    CUSTO_CALCULADO = (NumeroOuZero(valorLote) / quantidade).texto();
}

// ---------------------------------------------------------------- the product

void FrmAcertoEstoque::CarregaProdutoAcerto()
{
    // 1, 2.
    core::LimpaTextoCampo(txtCod);
    // Read after the box has been cleaned, so the queries below use the same code the user sees.
    const QString codigo = txtCod->text();
    core::Conexao& cx = core::CONEXAO_GERAL();
    // The margin is taken over cost: a price of 7,50 on a cost of 5,00 gives 750 / 5 - 100 = 50.
    // PRODLUCRO is the same figure rounded to three decimals.
    const core::Registros p = cx.consulta(
        QStringLiteral("SELECT PROD_NOME, PROD_PRECOVENDA, PROD_ESTOQUE, PROD_PRECOCUSTO, "
                       "ROUND(((PROD_PRECOVENDA * 100) / PROD_PRECOCUSTO) - 100, 3) AS PRODLUCRO, PROD_UNIDADE, "
                       "PROD_NCM, PROD_ESTOQUEMINIMO, PROD_STATUS, "
                       "((PROD_PRECOVENDA * 100 / PROD_PRECOCUSTO) - 100) AS LUCRO "
                       "FROM PRODUTOS WHERE PROD_CODIGO = ?"),
        {codigo});
    // 3.
    const bool inexistente = p.eof();
    // A missing product and one with status "E" both end here, with a different message each.
    if (inexistente || p.texto(QStringLiteral("PROD_STATUS")) == QLatin1String("E")) {
        if (inexistente)
            mostraItem(this, QStringLiteral("Atenção"), QStringLiteral("Produto não encontrado"), Icon::Information);
        else
            mostraItem(this, QString(), QStringLiteral("Produto Inativo"), Icon::Critical);
        // The previous product's name, NCM and tax choices are cleared with the code, so they
        // cannot be taken for the rejected one's.
        txtCod->clear();
        lblDsc->clear();
        lblncm->clear();
        for (QComboBox* c : {txtcst, CMBALIQUOTANOVA, CMBCFOP})
            poeNoCombo(c, QString());
        txtLucro->setText(QStringLiteral("0,0"));
        return;
    }
    const auto numero = [&](const char* coluna) {
        // A column without a usable number counts as zero.
        return core::NumeroDoValor(p.campo(QString::fromLatin1(coluna))).value_or(Decimal());
    };
    // 4.
    const Decimal estoque = numero("PROD_ESTOQUE");
    const Decimal minimo = numero("PROD_ESTOQUEMINIMO");
    // With neither adding nor replacing chosen, the stock is going down, and only then is the
    // warning of use. A minimum of zero means none is set; with a minimum of 5 the warning comes
    // from a stock of 5 downwards.
    if (!optSoma->isChecked() && !optSubstituir->isChecked()
        && core::LeConfigura(QStringLiteral("CONF_AVISA_PROD_MIN")) == QLatin1String("S") && minimo > Decimal()
        && estoque <= minimo)
        mostraItem(this, QStringLiteral("Atenção"), QStringLiteral("Produto com estoque minimo."), Icon::Critical);
    // 5.
    txtLucro->setText(casasItem(numero("LUCRO"), 1));
    // Keeps the margin from the register in view while the user changes txtLucro.
    lblMargAnterior->setText(casasItem(numero("PRODLUCRO"), 1));
    lblDsc->setText(p.texto(QStringLiteral("PROD_NOME")));
    const QString textoEstoque = core::NuloParaVazio(p.campo(QStringLiteral("PROD_ESTOQUE"))).trimmed();
    // A missing stock is shown as 0 and not left blank, because CalculaCustoItem stops at an empty
    // label and would give no average cost.
    lblEst->setText(textoEstoque.isEmpty() ? QStringLiteral("0") : textoEstoque);
    const QString ncm = core::Digitos(p.texto(QStringLiteral("PROD_NCM")));
    // Padded to eight digits like a typed NCM, but an empty one stays empty.
    lblncm->setText(ncm.isEmpty() ? QString() : ncm.rightJustified(8, u'0'));
    poeNoCombo(CMBUNIDADE, p.texto(QStringLiteral("PROD_UNIDADE")));
    txtVenda->setText(casasItem(numero("PROD_PRECOVENDA"), 2));
    lblCustoAtual->setText(casasItem(numero("PROD_PRECOCUSTO"), 2));
    // 6.
    for (QComboBox* c : {txtcst, CMBCFOP, CMBALIQUOTANOVA})
        poeNoCombo(c, QString());
    // 7, 8: the most recent entry that has each value.
    const core::Registros cfop = cx.consulta(
        QStringLiteral("SELECT I.ITR_CFOP_ORIG FROM ITEM_REQUISICAO I JOIN REQUISICAO R ON I.ITR_COD = R.REQ_ID "
                       "WHERE I.ITR_PROD = ? AND CHAR_LENGTH(I.ITR_CFOP_ORIG) = 4 ORDER BY R.REQ_DATA DESC LIMIT 1"),
        {codigo});
    // The combos were emptied above, so a product with no earlier entry shows no CFOP instead of
    // the previous product's.
    if (!cfop.eof())
        poeNoCombo(CMBCFOP, cfop.texto(0).trimmed());
    const core::Registros cst = cx.consulta(
        QStringLiteral("SELECT I.ITR_PROD_CST FROM ITEM_REQUISICAO I JOIN REQUISICAO R ON I.ITR_COD = R.REQ_ID "
                       "WHERE I.ITR_PROD = ? AND I.ITR_PROD_CST <> '' ORDER BY R.REQ_DATA DESC LIMIT 1"),
        {codigo});
    // Up to three characters of the stored CST are used, then expanded to the description the list
    // shows.
    if (!cst.eof())
        poeNoCombo(txtcst, DescricaoCstIcms(cst.texto(0).left(3).trimmed()));
    // 9.
    txtcst_Click();
    // 10, 11.
    if (numeroItem(txtForn->text())) {
        // Needs a supplier number. When the product has several packages from that supplier, the
        // first row returned is used.
        const core::Registros pacote = cx.consulta(
            QStringLiteral("SELECT PCT_CodPacote, PCT_QtdPacote FROM PACOTE WHERE PCT_CodProd = ? AND PCT_CodForn = ?"),
            {codigo, txtForn->text()});
        if (!pacote.eof()) {
            // setChecked does not run the handler, so it is called by hand. It empties the package
            // boxes and refuses packages when subtracting or replacing, hence the second look at
            // OptEmb before code and quantity are filled in.
            FraPacote->show();
            OptEmb->setChecked(true);
            OptEmb_Click();
            if (OptEmb->isChecked()) {
                TxtCodPct->setText(pacote.texto(0));
                txtQtdPct->setText(pacote.texto(1));
            }
        }
    }
    if (!OptEmb->isChecked()) {
        FraPacote->hide();
        OptUnid->setChecked(true);
        TxtCodPct->clear();
        txtQtdPct->clear();
    }
    // 12.
    if (CONFERENCIA_NOTA && SENHA_CONFERENCIA) {
        // In this state the item is not being typed in, so the focus goes to saving.
        btnsalvar->setFocus();
    } else if (optSubtrair->isChecked() || optSubstituir->isChecked()) {
        // Enabled first, because Qt does not give the focus to a disabled box. Subtracting and
        // replacing start at the quantity, adding at the batch number.
        txtQtd->setEnabled(true);
        txtQtd->setFocus();
    } else {
        txtNumLote->setEnabled(true);
        txtNumLote->setFocus();
    }
}

} // namespace stock
