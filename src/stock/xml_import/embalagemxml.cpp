// Unit or package of an imported item in the link frame: the number of
// packages, the units per package and the total kept consistent, and this
// supplier's package of the own product kept in PACOTE.
#include "abaimportacao.h"

#include "internoxml.h"

#include "stock/frmacertoestoque.h"

#include "core/conexao.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

namespace stock::xml_import {
namespace {

using platform::Button;
using namespace interno;

// This supplier's PACOTE row of the frame's package code and product.
core::Registros embLinhaPacote(AbaImportacao& a)
{
    // Three values form the key: the same package code may have another size for another product
    // or supplier.
    return banco().consulta(QStringLiteral("SELECT PCT_QtdPacote FROM PACOTE WHERE PCT_CodPacote = ? AND "
                                           "PCT_CodProd = ? AND PCT_CodForn = ?"),
                            {a.TxtImpCodPct->text(), a.TXTnfeCodTovin->text(), a.TxtImpCodForn->text()});
}

// A box's number for the balance: packages and units per package divide,
// so a zero there counts as no number.
std::optional<core::Decimal> embNumero(const QLineEdit* caixa, bool divisor)
{
    // A total of 0 stays a number, while 0 packages or 0 units per package gives nullopt and so
    // cannot reach a division.
    auto n = numero(caixa->text());
    if (n && divisor && n->ehZero())
        return std::nullopt;
    return n;
}

} // namespace

QString LadoImportacaoXml::TamanhoPacote(AbaImportacao& a)
{
    const core::Registros r = embLinhaPacote(a);
    return r.vazio() ? QString() : r.texto(0);
}

// The frame's visibility records which mode is in force, so the boxes are converted only on a real
// change of mode. Clicking the option already in force just moves the focus.
void LadoImportacaoXml::OpcaoEmbalagem_Click(AbaImportacao& a)
{
    // 1.
    if (a.OptEmbalgem->isChecked() && a.FraEmbalagem->isHidden()) {
        // The quantity typed so far becomes the number of packages. With 10 typed and a stored
        // size of 12, the boxes end as 10 packages of 12 and a total of 120.
        a.TxtImpPct->setText(a.TxtNfeQtd->text());
        a.TxtNfeQtd->clear();
        // Must be filled before TamanhoPacote, which searches by this box.
        a.TxtImpCodPct->setText(a.LBLnfeCodProdFor->text());
        const QString tamanho = TamanhoPacote(a);
        a.TxtImpQtdPct->setText(tamanho.isEmpty() ? QStringLiteral("1") : tamanho);
        // Shown first, because AtualizaEmbalagemImportacao does nothing while the frame is hidden.
        a.FraEmbalagem->show();
        AtualizaEmbalagemImportacao(a, QStringLiteral("QTDPACOTE"));
    } else if (a.OptUnidade->isChecked() && !a.FraEmbalagem->isHidden()) {
        // 2.
        a.TxtNfeQtd->setText(a.TxtImpPct->text());
        // The number of packages has just gone back to being the quantity: 10 packages of 12
        // return as 10, not 120.
        for (QLineEdit* c : {a.TxtImpCodPct, a.TxtImpPct, a.TxtImpQtdPct})
            c->clear();
        a.FraEmbalagem->hide();
    }
    // 3.
    if ((a.OptEmbalgem->isChecked() || a.OptUnidade->isChecked()) && a.TxtNfeQtd->isVisible()
        && a.TxtNfeQtd->isEnabled())
        a.TxtNfeQtd->setFocus();
}

// The parameter alterado names the box just edited, and the balance starts from it. First the
// package is looked up or registered, then the boxes are balanced, and last the stored size is
// compared with the one shown.
void LadoImportacaoXml::AtualizaEmbalagemImportacao(AbaImportacao& a, const QString& alterado)
{
    if (a.FraEmbalagem->isHidden())
        return;
    // A package needs its product and its code to be registered or sized.
    const bool comChave = !a.TXTnfeCodTovin->text().isEmpty() && !a.TxtImpCodPct->text().isEmpty();
    core::Registros linha = comChave ? embLinhaPacote(a) : core::Registros();
    // 1.
    if (comChave && linha.vazio()) {
        if (!pergunta(&a.form, QStringLiteral("Não existe pacote para esse produto. Deseja cadastrar ?"), Button::No)) {
            if (!a.OptUnidade->isChecked()) {
                // Refusing goes back to unit mode. The explicit call converts the boxes even if
                // setChecked has not; a second run would find the frame hidden and convert
                // nothing.
                a.OptUnidade->setChecked(true);
                OpcaoEmbalagem_Click(a);
            }
            return;
        }
        banco().executa(QStringLiteral("INSERT INTO PACOTE (PCT_CodProd, PCT_CodPacote, PCT_CodForn, PCT_QtdPacote) "
                                       "VALUES (?, ?, ?, ?)"),
                        {a.TXTnfeCodTovin->text(), a.TxtImpCodPct->text(), a.TxtImpCodForn->text(),
                         a.TxtImpQtdPct->text()});
        // Read again so that armazenado holds the size as the table keeps it.
        linha = embLinhaPacote(a);
    }
    const QString armazenado = linha.vazio() ? QString() : linha.texto(0);
    // 2.
    const auto P = [&a] { return embNumero(a.TxtImpPct, true); };
    // These lambdas read the boxes at the moment of the call, so a value set by poe is seen by the
    // next test.
    const auto Q = [&a] { return embNumero(a.TxtImpQtdPct, true); };
    const auto T = [&a] { return embNumero(a.TxtNfeQtd, false); };
    const auto poe = [](QLineEdit* c, const core::Decimal& v) { c->setText(textoNumero(v)); };
    const auto todosUm = [&] {
        for (QLineEdit* c : {a.TxtImpPct, a.TxtImpQtdPct, a.TxtNfeQtd})
            c->setText(QStringLiteral("1"));
    };
    // Q from L: the stored size when Q is no number.
    const auto qDeL = [&]() -> bool {
        if (Q())
            return true;
        // The stored size steps in for a missing one; a stored size that is zero or no number is
        // refused, since the callers divide or multiply by it.
        const auto l = numero(armazenado);
        if (!l || l->ehZero())
            return false;
        a.TxtImpQtdPct->setText(armazenado);
        return bool(Q());
    };
    if (alterado == QLatin1String("TOTAL")) {
        // The total stands. 120 with 10 packages gives 12 per package, replacing the size shown;
        // with no package count and a size of 12 it gives 10 packages.
        if (T() && P())
            poe(a.TxtImpQtdPct, *T() / *P());
        else if (T())
            qDeL() ? poe(a.TxtImpPct, *T() / *Q()) : todosUm();
        else if (P())
            qDeL() ? poe(a.TxtNfeQtd, *P() * *Q()) : todosUm();
        else if (qDeL()) {
            a.TxtImpPct->setText(QStringLiteral("1"));
            poe(a.TxtNfeQtd, *Q());
        } else
            todosUm();
    } else if (alterado == QLatin1String("QTDNOTA")) {
        // 5 packages of 12 make 60. The size is derived from the total only when no size is shown,
        // so 60 over 5 gives 12.
        if (P() && Q())
            poe(a.TxtNfeQtd, *P() * *Q());
        else if (P() && T())
            poe(a.TxtImpQtdPct, *T() / *P());
        else if (P()) {
            if (qDeL())
                poe(a.TxtNfeQtd, *P() * *Q());
            else {
                a.TxtImpPct->setText(QStringLiteral("1"));
                a.TxtNfeQtd->setText(a.TxtImpQtdPct->text());
            }
        } else if (qDeL()) {
            if (T())
                poe(a.TxtImpPct, *T() / *Q());
            else {
                a.TxtImpPct->setText(QStringLiteral("1"));
                poe(a.TxtNfeQtd, *Q());
            }
        } else
            todosUm();
    } else if (alterado == QLatin1String("QTDPACOTE")) {
        // The size stands: with 5 packages, changing it to 24 makes the total 120. Without a
        // package count, a total of 120 gives 5 packages.
        if (Q() && P())
            poe(a.TxtNfeQtd, *P() * *Q());
        else if (Q() && T())
            poe(a.TxtImpPct, *T() / *Q());
        else if (Q()) {
            a.TxtImpPct->setText(QStringLiteral("1"));
            poe(a.TxtNfeQtd, *Q());
        } else if (P() && T())
            poe(a.TxtImpQtdPct, *T() / *P());
        else if (P()) {
            a.TxtImpQtdPct->setText(QStringLiteral("1"));
            poe(a.TxtNfeQtd, *P());
        } else if (T()) {
            a.TxtImpPct->setText(QStringLiteral("1"));
            poe(a.TxtImpQtdPct, *T());
        } else
            todosUm();
    }
    if (!comChave)
        return;
    // 3.
    const core::Decimal S = armazenado.trimmed().isEmpty() ? core::Decimal(1)
                                                           : numero(armazenado).value_or(core::Decimal());
    // S takes an empty stored size as 1; text that is no number becomes 0 on both sides of the
    // comparison.
    const core::Decimal valorQ = numero(a.TxtImpQtdPct->text()).value_or(core::Decimal());
    // The run again after a No asks nothing more.
    static bool denovo = false;
    if (S == valorQ || denovo)
        return;
    if (pergunta(&a.form, QStringLiteral("Deseja alterar a quantidade do pacote ?"), Button::No)) {
        // Yes keeps the boxes and moves the stored size to them, for this supplier's package
        // alone.
        banco().executa(QStringLiteral("UPDATE PACOTE SET PCT_QtdPacote = ? WHERE PCT_CodPacote = ? AND "
                                       "PCT_CodProd = ? AND PCT_CodForn = ?"),
                        {textoNumero(valorQ), a.TxtImpCodPct->text(), a.TXTnfeCodTovin->text(),
                         a.TxtImpCodForn->text()});
        return;
    }
    // No brings the stored size back and recomputes the total. With 12 stored, 10 packages and a
    // total edited to 100, the size became 10; after No the boxes read 10, 12 and 120.
    a.TxtImpQtdPct->setText(textoNumero(S));
    denovo = true;
    // The flag is static, so it has to be cleared on the way out even after an exception; left
    // set, it would silence the question for later edits.
    const auto volta = qScopeGuard([] { denovo = false; });
    AtualizaEmbalagemImportacao(a, QStringLiteral("QTDPACOTE"));
}

} // namespace stock::xml_import
