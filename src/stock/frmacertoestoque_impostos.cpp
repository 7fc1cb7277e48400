// The item's taxes and charges and the note totals: the key family, the rate,
// base and value boxes of ICMS, PIS and COFINS kept consistent, the ICMS ST
// deduction and rule, the charges feeding the landed batch value, the note
// total, the entry CST and the CST and CFOP lists, and the item size check.
#include "frmacertoestoque.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/extenso.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

namespace stock {
namespace {

using core::Decimal;

// Doubles as the zero that conciliaIcmsSt compares text with, so it has to keep the form centavos
// gives a zero: a comma and two decimals.
const QString ZERO_IMPOSTO = QStringLiteral("0,00");

// Gives no value when the text is not a number, which lets the rules below tell an unreadable box
// from one that holds zero.
std::optional<Decimal> leImposto(const QLineEdit* c) { return Decimal::le(c->text()); }
// False for an unreadable box as well as for zero and below, so a figure that passes can be
// dereferenced and divided by.
bool positivo(const std::optional<Decimal>& n) { return n && *n > Decimal(); }
QString centavos(const QString& t) { return core::FormataNumero(t, 2); }
QString centavos(const Decimal& v) { return v.formata(2); }
void formataSeNumero(QLineEdit* c)
{
    if (Decimal::ehNumero(c->text()))
        c->setText(centavos(c->text()));
}

} // namespace

// ---------------------------------------------------------------- shared steps

bool FrmAcertoEstoque::ValidaValorCampo(QLineEdit* caixa)
{
    // A typed point is taken as the decimal comma: "12.5" is tested as "12,5" and shown as
    // "12,50".
    const QString t = QString(caixa->text()).replace(u'.', u',');
    if (Decimal::ehNumero(t)) {
        caixa->setText(centavos(t));
        return true;
    }
    // The box is already back at zero when the caller learns of the refusal, so later sums do not
    // meet the refused text.
    caixa->setText(ZERO_IMPOSTO);
    return false;
}

// A false result means the user has been told and the box is zeroed and focused again; callers
// then skip their recalculation.
bool FrmAcertoEstoque::validaOuAvisa(QLineEdit* caixa)
{
    if (ValidaValorCampo(caixa))
        return true;
    platform::interaction().show(this, {QStringLiteral("Atenção"), QStringLiteral("Valor digitado inválido!"),
                                        platform::Icon::Critical});
    caixa->setFocus();
    return false;
}

void FrmAcertoEstoque::cadeiaRecalculo()
{
    // The order matters: CalculaCustoItem reads the batch value and writes the unit cost, so the
    // batch value is brought up to date before it and the margin, which depends on the cost, comes
    // last.
    AtualizaValorLote();
    CalculaCustoItem();
    RecalculaMargemItem();
}

// Takes the reduction percentage off the products value and applies the ST rate to what is left:
// 1000,00 reduced by 30 gives 700,00, and 18% of that is a deduction of 126,00. The first of the
// three boxes that is not positive is rewritten as 0,00 and the deduction is zero; the boxes after
// it are not looked at.
Decimal FrmAcertoEstoque::deducaoIcmsSt()
{
    const auto p = leImposto(TXTTOTALPRODUTOS);
    const auto r = leImposto(txtredbcicmsst);
    const auto a = leImposto(txtAliqICMSST);
    if (!positivo(p)) {
        TXTTOTALPRODUTOS->setText(ZERO_IMPOSTO);
        return Decimal();
    }
    if (!positivo(r)) {
        txtredbcicmsst->setText(ZERO_IMPOSTO);
        return Decimal();
    }
    if (!positivo(a)) {
        txtAliqICMSST->setText(ZERO_IMPOSTO);
        return Decimal();
    }
    // The reduced value is brought to cents before the rate is applied, and the result again, so
    // the deduction agrees with figures shown to the cent. The dereference relies on centavos
    // giving text that Decimal::le can read.
    const Decimal reduzido = *Decimal::le(centavos(*p - *p * *r / 100));
    return *Decimal::le(centavos(reduzido * *a / 100));
}

// Sets the ST value from base times rate less the deduction. With base 1400,00, rate 18 and no
// deduction that is 252,00. A box below it gets 252,00 less the item's own ICMS, so 72,00 when
// TxtVIcms holds 180,00; a box above it gets the full 252,00. Running it again on 72,00 gives
// 72,00 once more.
void FrmAcertoEstoque::regraIcmsSt(const Decimal& deducao)
{
    const auto a = leImposto(txtAliqICMSST);
    const auto b = leImposto(txtBCICMSST);
    if (!positivo(a)) {
        txtAliqICMSST->setText(ZERO_IMPOSTO);
    } else if (!positivo(b)) {
        txtBCICMSST->setText(ZERO_IMPOSTO);
    } else {
        const Decimal bruto = *b * *a / 100 - deducao;
        const Decimal s = NumeroOuZero(txtIcmsProd->text());
        // Compared in cents, so a difference too small to show leaves the box alone.
        if (centavos(s) != centavos(bruto)) {
            if (s < bruto.arredonda(2))
                txtIcmsProd->setText(TextoExato(bruto - NumeroOuZero(TxtVIcms->text())));
            else
                txtIcmsProd->setText(TextoExato(bruto));
        }
    }
    // TextoExato may leave more decimals than the box shows, so the result is cut to two here.
    formataSeNumero(txtIcmsProd);
}

// The ST value reconciled with its base and rate (the value box's rule).
void FrmAcertoEstoque::conciliaIcmsSt(const Decimal& deducao)
{
    const auto a = leImposto(txtAliqICMSST);
    const auto b = leImposto(txtBCICMSST);
    const auto sLido = leImposto(txtIcmsProd);
    const Decimal s = sLido.value_or(Decimal());
    // The ST value is base times rate less the deduction, so the deduction is added back before a
    // rate or a base is worked out from the value.
    const QString sMaisD = TextoExato(s + deducao);
    const auto naoZero = [](const QString& t) { return centavos(t) != ZERO_IMPOSTO; };
    const QString icmsProprio = core::CalculaPercentual(txtBCICMS->text(), txtAliqICMS->text());
    // With an unreadable rate, the rate comes from the other two boxes: 252,00 on a base of
    // 1400,00 gives 18. It is zeroed first, so a result that shows as 0,00 leaves the plain zero.
    // If base or value cannot supply it, the value goes to zero too.
    if (!a) {
        txtAliqICMSST->setText(ZERO_IMPOSTO);
        if (b) {
            if (*b > Decimal() && s > Decimal()) {
                const QString taxa = core::PercentualDe(txtBCICMSST->text(), sMaisD);
                if (naoZero(taxa))
                    txtAliqICMSST->setText(taxa);
            } else {
                txtIcmsProd->setText(ZERO_IMPOSTO);
            }
        } else {
            txtBCICMSST->setText(ZERO_IMPOSTO);
            txtIcmsProd->setText(ZERO_IMPOSTO);
        }
    } else if (*a > Decimal() && positivo(b)) {
        // Rate and base are both usable here, so an empty or non-positive value is simply filled
        // in from them.
        const Decimal bruto = *b * *a / 100 - deducao;
        if (!sLido || s <= Decimal()) {
            txtIcmsProd->setText(centavos(bruto));
        } else if (centavos(s) != centavos(bruto)) {
            const Decimal calculado = NumeroOuZero(core::CalculaPercentual(txtBCICMSST->text(), txtAliqICMSST->text()));
            // A typed value keeps the rate in three cases: it equals the computed tax less the
            // deduction, it implies the same rate to the cent, or it equals the computed tax less
            // the own ICMS. The last covers 72,00 from 252,00 less 180,00, as regraIcmsSt writes
            // it when there is no deduction. Any other value moves the rate: 140,00 on 1400,00
            // turns it into 10.
            const bool mantem = centavos(s) == centavos(calculado - deducao)
                || centavos(core::PercentualDe(txtBCICMSST->text(), sMaisD)) == centavos(*a)
                || centavos(s) == centavos(calculado - NumeroOuZero(icmsProprio));
            if (!mantem)
                txtAliqICMSST->setText(core::PercentualDe(txtBCICMSST->text(), sMaisD));
        }
    } else if (*a > Decimal()) {
        // With a rate but no base, the base is worked backwards from the value: 252,00 at 18%
        // gives 1400,00. It is zeroed first so that a result of zero leaves 0,00.
        txtBCICMSST->setText(ZERO_IMPOSTO);
        if (s > Decimal()) {
            const Decimal base = (s + deducao) / (*a / 100);
            if (naoZero(TextoExato(base)))
                txtBCICMSST->setText(TextoExato(base));
        } else {
            txtIcmsProd->setText(ZERO_IMPOSTO);
        }
    } else {
        // The rate reads as zero or less. It is rebuilt only from a positive base and a positive
        // value; a base that reads as zero or less leaves the value as it is.
        txtAliqICMSST->setText(ZERO_IMPOSTO);
        if (!b) {
            txtBCICMSST->setText(ZERO_IMPOSTO);
            txtIcmsProd->setText(ZERO_IMPOSTO);
        } else if (*b > Decimal() && s > Decimal()) {
            const QString taxa = core::PercentualDe(txtBCICMSST->text(), sMaisD);
            if (naoZero(taxa) && centavos(s) != centavos(-NumeroOuZero(icmsProprio)))
                txtAliqICMSST->setText(taxa);
        } else if (*b > Decimal()) {
            txtIcmsProd->setText(ZERO_IMPOSTO);
        }
    }
    // The steps above may write unrounded text, so the four boxes are brought to cents together at
    // the end.
    for (QLineEdit* c : {txtAliqICMSST, txtBCICMSST, txtIcmsProd, txtredbcicmsst})
        formataSeNumero(c);
}

// ---------------------------------------------------------------- leaving the boxes

bool FrmAcertoEstoque::saiuDosImpostos(QWidget* campo)
{
    // The cast gives null for a combo box, which is why txtcst is compared through campo further
    // down. The result says whether the widget belongs to this family, not whether its content was
    // accepted.
    auto* caixa = qobject_cast<QLineEdit*>(campo);
    // Rate and base boxes of ICMS, PIS and COFINS.
    struct Trio {
        QLineEdit *aliquota, *base, *valor;
    };
    // ICMS, PIS and COFINS share one rule. The row order is rate, base, value, the same as the
    // parameters of saiuDoValor.
    const Trio trios[] = {{txtAliqICMS, txtBCICMS, TxtVIcms}, {TxtAliqPis, TxtBcPis, TxtPis},
                          {TxtAliqCofins, TxtBCCofins, TxtCofins}};
    for (const Trio& t : trios) {
        if (caixa == t.aliquota || caixa == t.base) {
            // An empty box stands for zero, so leaving it blank does not bring up the warning.
            if (caixa->text().isEmpty())
                caixa->setText(caixa == t.aliquota ? QStringLiteral("0") : ZERO_IMPOSTO);
            if (!validaOuAvisa(caixa))
                return true;
            const auto a = leImposto(t.aliquota);
            const auto b = leImposto(t.base);
            // With both positive, the value is worked out: 1000,00 at 1,65 gives 16,50. Otherwise
            // the side found not positive is written as 0,00 and the value box keeps its figure.
            if (positivo(a)) {
                if (positivo(b))
                    t.valor->setText(TextoExato(*b * (*a / 100)));
                else
                    t.base->setText(ZERO_IMPOSTO);
            } else {
                t.aliquota->setText(ZERO_IMPOSTO);
            }
            t.valor->setText(centavos(t.valor->text()));
            // Only the ICMS base waits for a sale price before it recalculates; the other rate and
            // base boxes do so at once.
            if (caixa != txtBCICMS || !txtVenda->text().isEmpty())
                cadeiaRecalculo();
            return true;
        }
        if (caixa == t.valor) {
            saiuDoValor(t.aliquota, t.base, t.valor);
            return true;
        }
    }
    if (caixa == txtBCICMSST) {
        if (caixa->text().isEmpty())
            caixa->setText(ZERO_IMPOSTO);
        if (!validaOuAvisa(caixa))
            return true;
        // The deduction is worked out before the rule runs, and doing so may zero txtAliqICMSST,
        // which the rule then reads.
        regraIcmsSt(deducaoIcmsSt());
        if (!txtVenda->text().isEmpty())
            cadeiaRecalculo();
        return true;
    }
    if (caixa == txtAliqICMSST) {
        if (caixa->text().isEmpty())
            caixa->setText(QStringLiteral("0"));
        if (!validaOuAvisa(caixa))
            return true;
        regraIcmsSt(deducaoIcmsSt());
        cadeiaRecalculo();
        return true;
    }
    if (caixa == txtredbcicmsst) {
        // Unlike the other ST boxes, this one turns unreadable text into zero without a warning.
        if (!Decimal::ehNumero(caixa->text()))
            caixa->setText(ZERO_IMPOSTO);
        const Decimal d = deducaoIcmsSt();
        regraIcmsSt(d);
        // When the rule leaves no positive ST value, the reconciliation tries to fill it from base
        // and rate, with the same deduction.
        if (NumeroOuZero(txtIcmsProd->text()) <= Decimal())
            conciliaIcmsSt(d);
        cadeiaRecalculo();
        return true;
    }
    if (caixa == txtIcmsProd) {
        if (caixa->text().isEmpty())
            caixa->setText(ZERO_IMPOSTO);
        if (!validaOuAvisa(caixa))
            return true;
        conciliaIcmsSt(deducaoIcmsSt());
        if (!txtVenda->text().isEmpty())
            cadeiaRecalculo();
        return true;
    }
    // The item's charges.
    if (caixa == txtIpiProd || caixa == txtFreteProd || caixa == txtSeguroProd || caixa == txtDescontoProd
        || caixa == txtDespesasProd) {
        // Only txtIpiProd reads an empty box as zero; the other charges go to the check as they
        // stand.
        if (caixa == txtIpiProd && caixa->text().isEmpty())
            caixa->setText(ZERO_IMPOSTO);
        if (validaOuAvisa(caixa) && !txtVenda->text().isEmpty())
            cadeiaRecalculo();
        return true;
    }
    // The note totals that make the note total.
    if (caixa == txtIcms || caixa == txtFrete || caixa == txtSeguro || caixa == txtDesconto || caixa == txtDespesas
        || caixa == txtIpi) {
        if (!validaOuAvisa(caixa))
            return true;
        DefineTotalNota(TotalNotaCalculado());
        // Focus moves on to saving only while the button can take it.
        if (caixa == txtIpi && btnsalvar->isEnabled() && btnsalvar->isVisible())
            btnsalvar->setFocus();
        return true;
    }
    if (caixa == TxtTBcICMS || caixa == TxtTotICMS || caixa == TxtTBcIcmsST || caixa == TxtTPis
        || caixa == TxtTCofins) {
        // These totals are checked and formatted but start no calculation here.
        if (caixa->text().isEmpty() && caixa != TxtTPis && caixa != TxtTCofins)
            caixa->setText(ZERO_IMPOSTO);
        validaOuAvisa(caixa);
        return true;
    }
    if (campo == txtcst) {
        saiuDoCst();
        return true;
    }
    return false;
}

// Takes the typed value as the fixed figure and moves the rate or the base to fit it. A typed
// value that is not positive is instead refilled from rate and base when both are positive.
void FrmAcertoEstoque::saiuDoValor(QLineEdit* aliquota, QLineEdit* base, QLineEdit* valor)
{
    if (valor->text().isEmpty())
        valor->setText(ZERO_IMPOSTO);
    if (!validaOuAvisa(valor))
        return;
    const auto a = leImposto(aliquota);
    const auto b = leImposto(base);
    const Decimal v = NumeroOuZero(valor->text());
    const auto zera = [](std::initializer_list<QLineEdit*> caixas) {
        for (QLineEdit* c : caixas)
            c->setText(ZERO_IMPOSTO);
    };
    const auto taxaDoValor = [&] {
        // The rate is the value as a percentage of the base: 16,50 on 1000,00 gives 1,65.
        aliquota->setText(ZERO_IMPOSTO);
        aliquota->setText(core::PercentualDe(base->text(), valor->text()));
    };
    if (!a || !positivo(a)) {
        if (!b)
            zera({aliquota, base, valor});
        else if (*b > Decimal()) {
            if (v > Decimal())
                taxaDoValor();
            else
                zera({aliquota, valor});
        } else if (!a) {
            zera({aliquota, valor});
        } else {
            aliquota->setText(ZERO_IMPOSTO);
        }
    } else if (positivo(b)) {
        const Decimal calculado = *b * *a / 100;
        if (v <= Decimal()) {
            valor->setText(TextoExato(calculado));
        } else if (v != calculado) {
            // The taxes part ways here. ICMS keeps the rate and moves the base, so 90,00 at 18%
            // gives 500,00; PIS keeps the base and moves the rate, so 20,00 on 1000,00 gives 2.
            // Both act only on a difference in cents, while COFINS moves the rate on any
            // difference from the exact product.
            const bool difere = centavos(valor->text()) != centavos(core::CalculaPercentual(base->text(), aliquota->text()));
            if (valor == TxtVIcms) {
                if (difere)
                    base->setText(TextoExato(v / (*a / 100)));
            } else if (valor == TxtPis) {
                if (difere)
                    taxaDoValor();
            } else {
                taxaDoValor();
            }
        }
    } else if (v > Decimal()) {
        // A rate without a base lets the base follow from the value, by the same division as for
        // ICMS above.
        base->setText(TextoExato(v / (*a / 100)));
    } else {
        zera({base, valor});
    }
    for (QLineEdit* c : {aliquota, base, valor})
        formataSeNumero(c);
    if (valor != TxtVIcms || !txtVenda->text().isEmpty())
        cadeiaRecalculo();
}

void FrmAcertoEstoque::saiuDoCst()
{
    // The CST is asked for only when stock is being added.
    if (!optSoma->isChecked())
        return;
    const QString t = txtcst->currentText();
    if (!t.isEmpty()) {
        // A valid code is replaced by its description, so this check also has to accept a text
        // that was expanded earlier.
        if (CstIcmsValido(t)) {
            txtcst->setEditText(DescricaoCstIcms(t));
            return;
        }
        platform::interaction().show(this, {QStringLiteral("Atenção"), QStringLiteral("CST invalido, verifique."),
                                            platform::Icon::Critical});
        return;
    }
    // An empty CST passes without a message for a loss, for production, or when the setting holds
    // "S".
    if (chkPerda->isChecked() || CHKPRODUCAO->isChecked()
        || core::LeConfigura(QStringLiteral("CONF_PERMITE_ACERTO_ESTOQUE_SEM_TRIB")) == QLatin1String("S"))
        return;
    platform::interaction().show(
        this, {QStringLiteral("Atenção"),
               QStringLiteral("Na entrada de um produto no estoque deve ser informado o CST de entrada, verifique."),
               platform::Icon::Critical});
}

// ---------------------------------------------------------------- keys

bool FrmAcertoEstoque::teclaNosImpostos(QWidget* campo, QKeyEvent* k)
{
    // True means the key has been dealt with and must go no further. Code 13 is Enter, 8 is
    // Backspace, and 0 stands for keys that type nothing.
    const int codigo = core::codigoDaTecla(k);
    const bool enter = codigo == 13;
    // A disabled box cannot take the focus, so the first enabled candidate is tried before the
    // general field order.
    const auto proximoHabilitado = [&](QWidget* primeiro, QWidget* segundo) {
        if (primeiro && primeiro->isEnabled())
            primeiro->setFocus();
        else if (segundo && segundo->isEnabled())
            segundo->setFocus();
        else
            core::FocaProximoCampo(campo);
    };
    if (campo == txtcst) {
        if (enter) {
            proximoHabilitado(CMBCSTSAIDA, CMBALIQUOTANOVA);
            return true;
        }
        return codigo != 0 && codigo != 8 && !(codigo >= '0' && codigo <= '9');
    }
    if (!enter)
        return m_familiaImpostos.contains(campo) && teclaMonetariaRecusadaImposto(campo, codigo);
    if (campo == CMBCSTSAIDA)
        proximoHabilitado(CMBALIQUOTANOVA, nullptr);
    else if (campo == CMBALIQUOTANOVA)
        proximoHabilitado(CMBCFOP, nullptr);
    else if (campo == CMBCFOP)
        core::FocaProximoCampo(campo);
    else if (campo == txtDespesasProd)
        btnAdicionar->setFocus();
    else if (m_familiaImpostos.contains(campo))
        core::FocaProximoCampo(campo);
    else
        return false;
    return true;
}

// The cast below needs a QLineEdit, so a widget of another kind must not reach this through
// m_familiaImpostos; txtcst is handled before that point.
bool FrmAcertoEstoque::teclaMonetariaRecusadaImposto(QWidget* campo, int codigo)
{
    if (codigo == 0 || codigo == 8 || (codigo >= '0' && codigo <= '9'))
        return false;
    if (codigo == ',')
        return static_cast<QLineEdit*>(campo)->text().contains(u',');
    return true;
}

// ---------------------------------------------------------------- lists and the size check

void FrmAcertoEstoque::CarregaListasTributacao()
{
    CarregaCstRegras();
    CarregaCfopConversao();
}

void FrmAcertoEstoque::CarregaCstRegras()
{
    txtcst->clear();
    // Adding zero makes the database sort the codes as numbers, so 2 comes before 10.
    for (core::Registros r = core::CONEXAO_GERAL().consulta(
             QStringLiteral("SELECT CST FROM REGRAS_CST GROUP BY CST ORDER BY CST + 0"));
         !r.eof(); r.proximo())
        txtcst->addItem(DescricaoCstIcms(r.texto(0)));
    // Qt selects the first item added to an empty combo, so the selection and the text are cleared
    // after the load.
    txtcst->setCurrentIndex(-1);
    txtcst->setEditText(QString());
}

void FrmAcertoEstoque::CarregaCfopConversao()
{
    CMBCFOP->clear();
    for (core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral(
             "SELECT TABCONV_CFOPORIG FROM TABELA_CONV_CFOP GROUP BY TABCONV_CFOPORIG ORDER BY TABCONV_CFOPORIG + 0"));
         !r.eof(); r.proximo())
        CMBCFOP->addItem(r.texto(0));
    // Cleared after filling for the same reason as txtcst, so no CFOP looks chosen by the user.
    CMBCFOP->setCurrentIndex(-1);
    CMBCFOP->setEditText(QString());
}

bool FrmAcertoEstoque::VerificaLimiteValoresItem()
{
    // A new value box on the item line has to be listed here to come under the size check.
    QLineEdit* const caixas[] = {txtTotal,      txtCusto,      txtValBonificacao, txtQtd,          txtVenda,
                                 txtAliqICMS,   txtBCICMS,     TxtVIcms,          txtredbcicmsst,  txtAliqICMSST,
                                 txtBCICMSST,   txtIcmsProd,   TxtAliqPis,        TxtBcPis,        TxtPis,
                                 TxtAliqCofins, TxtBCCofins,   TxtCofins,         txtIpiProd,      txtFreteProd,
                                 txtSeguroProd, txtDescontoProd, txtDespesasProd};
    // This pass ends before the limit is tested, so the boxes hold numbers even when the answer is
    // false.
    for (QLineEdit* c : caixas)
        if (!Decimal::ehNumero(c->text()))
            c->setText(ZERO_IMPOSTO);
    for (QLineEdit* c : caixas)
        if (AcimaDoLimite(c->text()))
            return false;
    return true;
}

} // namespace stock
