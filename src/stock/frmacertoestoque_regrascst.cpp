// The rate and exit-CST choosers of the item line, filled and narrowed by the
// CST rules of the entry CST.
#include "frmacertoestoque.h"

#include "core/configura.h"

#include <QComboBox>

namespace stock {
namespace {

// Stands for "not chosen yet". The click handlers compare the chooser's text with it and rebuild
// both lists when it is picked.
const QString PENDENTE_CST = QStringLiteral("PENDENTE");

// List and text emptied, the chooser disabled.
void limpaEscolha(QComboBox* c)
{
    c->clear();
    c->setEditText(QString());
    c->setEnabled(false);
}

// The text need not be in the list: findText then gives -1, and setCurrentIndex(-1) empties the
// edit box. That is why setEditText comes last; before the index, its text would be lost.
void poeEscolhas(QComboBox* c, const QStringList& itens, const QString& texto)
{
    c->clear();
    c->addItems(itens);
    c->setEnabled(true);
    c->setCurrentIndex(c->findText(texto));
    c->setEditText(texto);
}

bool saidaEmUso()
{
    return core::LeConfigura(QStringLiteral("CONF_TRIBUTACAO_PENDENTE_ENT_NOT")) == QLatin1String("S");
}

// Several rows: "PENDENTE" then the values; one row: the value itself.
void listaDasRegras(QComboBox* c, const QStringList& valores, int linhas, const QString& mantida)
{
    // The test is on the count of rule rows, not of values. Three rows that share one rate arrive
    // as a single distinct value, yet still show "PENDENTE" followed by that rate. With one row
    // the kept text is ignored and the value itself is shown.
    if (linhas > 1)
        poeEscolhas(c, QStringList {PENDENTE_CST} + valores, mantida.isEmpty() ? PENDENTE_CST : mantida);
    else
        poeEscolhas(c, valores, valores.value(0));
}

QStringList distintos(const QStringList& valores)
{
    // Keeps the first of each value, in the order of the query.
    QStringList d;
    for (const QString& v : valores)
        if (!d.contains(v))
            d << v;
    return d;
}

} // namespace

// Refills both choosers for the entry CST typed or picked. The rates come first, since a CST
// without any empties and disables both; the exit CSTs follow only when the setting has them in
// use.
void FrmAcertoEstoque::txtcst_Click()
{
    const QString k = CodigoCst(txtcst->currentText());
    // The choice of a line taken back stays while its CST is the same.
    const auto mantida = [&](const QComboBox* c) { return k == CstLinhaEditada ? c->currentText() : QString(); };
    const QList<RegraCst> aliquotas = RegrasCst(k, ConsultaCst::Aliquotas);
    if (aliquotas.isEmpty()) {
        limpaEscolha(CMBCSTSAIDA);
        limpaEscolha(CMBALIQUOTANOVA);
        return;
    }
    QStringList valores;
    for (const RegraCst& r : aliquotas)
        valores << r.aliquota;
    // mantida reads the chooser while the arguments are built, before listaDasRegras clears it.
    // Read any later, the line's choice would be gone.
    listaDasRegras(CMBALIQUOTANOVA, distintos(valores), int(aliquotas.size()), mantida(CMBALIQUOTANOVA));
    if (!saidaEmUso()) {
        limpaEscolha(CMBCSTSAIDA);
        return;
    }
    const QList<RegraCst> regras = RegrasCst(k, ConsultaCst::Regras);
    // Repeats are dropped by code first, and only then are the codes turned into the descriptions
    // shown.
    QStringList saidas;
    for (const RegraCst& r : regras)
        if (!saidas.contains(r.cstSaida))
            saidas << r.cstSaida;
    for (QString& s : saidas)
        s = DescricaoCstIcms(s);
    // Rates but no rules: the exit chooser stays enabled with an empty list, unlike the disabled
    // state limpaEscolha leaves.
    if (regras.isEmpty()) {
        poeEscolhas(CMBCSTSAIDA, {}, QString());
        return;
    }
    listaDasRegras(CMBCSTSAIDA, saidas, int(regras.size()), mantida(CMBCSTSAIDA));
}

// Narrows the exit CSTs to those the chosen rate admits; CMBCSTSAIDA_Click does the same in the
// other direction. Picking "PENDENTE" in either one lifts the narrowing by rebuilding both lists.
void FrmAcertoEstoque::CMBALIQUOTANOVA_Click()
{
    if (IgnoraCliqueCombo)
        return;
    const QString aliquota = CMBALIQUOTANOVA->currentText();
    if (aliquota == PENDENTE_CST) {
        reconstroiRegrasCst();
        // While the flag is up, both click handlers return at once, so an index set by code is not
        // taken for the operator's choice. Index 0 is "PENDENTE" when there are several rules, and
        // the single value when there is one.
        IgnoraCliqueCombo = true;
        if (CMBALIQUOTANOVA->count() > 0)
            CMBALIQUOTANOVA->setCurrentIndex(0);
        IgnoraCliqueCombo = false;
        return;
    }
    if (!saidaEmUso()) {
        limpaEscolha(CMBCSTSAIDA);
        return;
    }
    const QList<RegraCst> regras =
        RegrasCst(CodigoCst(txtcst->currentText()), ConsultaCst::SaidasDaAliquota, aliquota);
    // Without a matching rule the exit chooser keeps its list and text.
    if (regras.isEmpty())
        return;
    QStringList saidas;
    for (const RegraCst& r : regras)
        saidas << DescricaoCstIcms(r.cstSaida);
    // One match is chosen outright. With two or more, "PENDENTE" is shown as text only, as it is
    // not among the items passed.
    poeEscolhas(CMBCSTSAIDA, saidas, regras.size() == 1 ? saidas.first() : PENDENTE_CST);
}

void FrmAcertoEstoque::CMBCSTSAIDA_Click()
{
    if (IgnoraCliqueCombo)
        return;
    const QString saida = CMBCSTSAIDA->currentText();
    if (saida == PENDENTE_CST) {
        reconstroiRegrasCst();
        IgnoraCliqueCombo = true;
        if (CMBCSTSAIDA->count() > 0)
            CMBCSTSAIDA->setCurrentIndex(0);
        IgnoraCliqueCombo = false;
        return;
    }
    // The chooser holds a description, so CodigoCstSaida turns it back into the code the query
    // takes.
    const QList<RegraCst> regras =
        RegrasCst(CodigoCst(txtcst->currentText()), ConsultaCst::AliquotasDaSaida, CodigoCstSaida(saida));
    if (regras.isEmpty())
        return;
    QStringList aliquotas;
    for (const RegraCst& r : regras)
        aliquotas << r.aliquota;
    poeEscolhas(CMBALIQUOTANOVA, aliquotas, regras.size() == 1 ? aliquotas.first() : PENDENTE_CST);
}

// Every list from the rules query, repeats kept: a rate once per exit CST
// that admits it, an exit CST once per rate.
void FrmAcertoEstoque::reconstroiRegrasCst()
{
    const QString k = CodigoCst(txtcst->currentText());
    const auto mantida = [&](const QComboBox* c) { return k == CstLinhaEditada ? c->currentText() : QString(); };
    const QList<RegraCst> regras = RegrasCst(k, ConsultaCst::Regras);
    if (regras.isEmpty()) {
        limpaEscolha(CMBCSTSAIDA);
        limpaEscolha(CMBALIQUOTANOVA);
        return;
    }
    // Both lists grow in the same pass, one entry per rule, so their lengths equal the row count
    // passed to listaDasRegras.
    QStringList aliquotas, saidas;
    for (const RegraCst& r : regras) {
        aliquotas << r.aliquota;
        saidas << DescricaoCstIcms(r.cstSaida);
    }
    listaDasRegras(CMBALIQUOTANOVA, aliquotas, int(regras.size()), mantida(CMBALIQUOTANOVA));
    if (!saidaEmUso()) {
        limpaEscolha(CMBCSTSAIDA);
        return;
    }
    listaDasRegras(CMBCSTSAIDA, saidas, int(regras.size()), mantida(CMBCSTSAIDA));
}

} // namespace stock
