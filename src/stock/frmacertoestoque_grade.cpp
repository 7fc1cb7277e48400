// The entry grid, the clearing of the entry tab, the landed batch value of the
// item line and the header sums taken from the grid.
#include "frmacertoestoque.h"

#include "ladoimportacao.h"

#include "core/configura.h"
#include "core/conversoes.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace stock {
namespace {

const QString ZERO_GRADE = QStringLiteral("0,00");

void esvaziaCombo(QComboBox* c)
{
    c->setCurrentIndex(-1);
    if (c->isEditable())
        c->setEditText(QString());
}

QString doisDecimais(const core::Decimal& valor) { return valor.formata(2); }

} // namespace

QString FrmAcertoEstoque::Celula(int linha, const QString& titulo) const
{
    return core::CelulaPorTitulo(grid, linha, titulo);
}

void FrmAcertoEstoque::PoeCelula(int linha, const QString& titulo, const QString& texto)
{
    core::PoeCelulaPorTitulo(grid, linha, titulo, texto);
}

void FrmAcertoEstoque::AdicionaLinhaAcerto(const QHash<QString, QString>& celulas, int linha)
{
    QHash<QString, QString> porTitulo;
    for (auto i = celulas.cbegin(); i != celulas.cend(); ++i)
        porTitulo.insert(i.key().toLower(), i.value());
    for (int c = 0; c < grid->Cols(); ++c)
        core::AdicionaCelulaGrid(porTitulo.value(grid->TextMatrix(0, c).toLower()));
    core::AdicionaLinhaGrid(grid, linha > 0 ? linha : grid->Rows() - 1);
}

void FrmAcertoEstoque::MontaGridAcerto()
{
    const bool cstSaida = core::LeConfigura(QStringLiteral("CONF_TRIBUTACAO_PENDENTE_ENT_NOT")) == QLatin1String("S");
    for (const ColunaAcerto& c : ColunasGridAcerto(cstSaida))
        core::DefineColunaGrid(c.titulo, c.largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(grid, QStringLiteral("Arial"), 8);
}

void FrmAcertoEstoque::LimpaAcerto()
{
    // 1. The landed value's memory goes with the boxes it describes: a value
    // typed afterwards starts from nothing.
    VinculoLinhaEditada.clear();
    DataLancamentoOriginal.clear();
    // A generation's replacement goes with the entry it was made for.
    ParcelasSubstituidas = false;
    NotaParcelasSubstituidas.clear();
    FornecedorParcelasSubstituidas.clear();
    ZeraValoresLoteItem();
    // 2.
    for (QLineEdit* c : {TxtAliqPis, TxtBcPis, TxtPis, TxtAliqCofins, TxtCofins, TxtBCCofins, TxtTPis, TxtTCofins})
        c->setText(ZERO_GRADE);
    // 3.
    FraPacote->hide();
    OptUnid->setChecked(true);
    for (QLineEdit* c : {TxtPct, txtQtdPct, TxtCodPct})
        c->clear();
    // 4.
    for (QLineEdit* c : {txtCod, txtForn, TXTCHAVE, txtVenda, txtLucro, txtQtd, txtCusto, txtTotal})
        c->clear();
    for (QLabel* l : {lblDsc, lblForn, lblEst})
        l->clear();
    esvaziaCombo(CMBUNIDADE);
    chkBonificacao->setChecked(false);
    // 5.
    for (core::MascaraEdit* m : {MSKDATAVALIDADE, mskdtemiss}) {
        m->setMask(QStringLiteral("##/##/####"));
        m->setText(QString());
    }
    MSKDATAVALIDADE->setEnabled(false);
    // 6.
    desmarcaOperacao();
    for (QWidget* w : std::initializer_list<QWidget*> {txtNumLote, txtNota, mskdtemiss, txtForn, txtTotal, txtCusto,
                                                       txtLucro, txtVenda})
        w->setEnabled(false);
    Frame1->setEnabled(true);
    // 7.
    for (QLineEdit* c : {txtIcms, txtFrete, txtSeguro, txtDesconto, txtDespesas, txtIpi, TxtVIcms, txtAliqICMS,
                         txtAliqICMSST, txtBCICMS, txtBCICMSST, txtredbcicmsst, TxtTotICMS, TxtTBcICMS, TxtTBcIcmsST,
                         txtIcmsProd, txtFreteProd, txtSeguroProd, txtDescontoProd, txtDespesasProd, txtIpiProd})
        c->setText(ZERO_GRADE);
    DefineTotalNota(ZERO_GRADE);
    // 8.
    txtNatOPer->clear();
    lblncm->clear();
    NotaDigitada.clear();
    EmissaoDigitada.clear();
    FornecedorDigitado.clear();
    // 9.
    ladoImportacao().CarregaNFesPendentes(*this);
    // 10.
    TXTTOTALPRODUTOS->setText(ZERO_GRADE);
    lblCustoAtual->clear();
    lblcustocalc->clear();
    lblEst->clear();
    chkitembonif->setChecked(false);
    chkdespesainterna->setChecked(false);
    TxtObs->clear();
    lblMargAnterior->setText(ZERO_GRADE);
    // 11.
    MontaGridAcerto();
    // 12.
    esvaziaCombo(CMBMOTIVO);
    esvaziaCombo(cmbmotivo2);
    cmbFormaPag->setCurrentIndex(cmbFormaPag->findText(QStringLiteral("DINHEIRO")));
    cmbFormaPag->setEditText(QStringLiteral("DINHEIRO"));
    txtValBonificacao->setText(ZERO_GRADE);
    TXTTOTBONIFIC->setText(ZERO_GRADE);
}

void FrmAcertoEstoque::AtualizaValorLote()
{
    QLineEdit* const caixas[QtdExtras] = {txtIcmsProd,   txtIpiProd,      txtFreteProd,
                                          txtSeguroProd, txtDescontoProd, txtDespesasProd};
    // 1.
    for (QLineEdit* c : caixas)
        if (!core::Decimal::ehNumero(c->text()))
            c->setText(ZERO_GRADE);
    if (!core::Decimal::ehNumero(txtTotal->text()))
        txtTotal->setText(ZERO_GRADE);
    for (QString& lembrado : ExtrasLembrados)
        if (!core::Decimal::ehNumero(lembrado))
            lembrado = QStringLiteral("0");
    if (!core::Decimal::ehNumero(ValorLoteCalculado))
        ValorLoteCalculado = QStringLiteral("0");
    // 2, 3.
    Extras lembrados, valores;
    for (int i = 0; i < QtdExtras; ++i) {
        lembrados[i] = NumeroOuZero(ExtrasLembrados[i]);
        valores[i] = NumeroOuZero(caixas[i]->text());
    }
    const core::Decimal v = NovoValorLote(NumeroOuZero(txtTotal->text()), lembrados, valores);
    // 4.
    for (int i = 0; i < QtdExtras; ++i)
        ExtrasLembrados[i] = TextoExato(valores[i]);
    ValorLoteCalculado = TextoExato(v);
    txtTotal->setText(doisDecimais(v));
}

void FrmAcertoEstoque::SomaImpostosItens()
{
    struct Soma {
        const char16_t* coluna;
        QLineEdit* cabecalho;
        QLineEdit* linha;
    };
    const Soma somas[] = {{u"B.C. ICMS", TxtTBcICMS, txtBCICMS},     {u"R$ ICMS", TxtTotICMS, TxtVIcms},
                          {u"B.C. ICMS ST", TxtTBcIcmsST, txtBCICMSST}, {u"R$ ICMS ST", txtIcms, txtIcmsProd},
                          {u"R$ PIS", TxtTPis, TxtPis},              {u"R$ COFINS", TxtTCofins, TxtCofins}};
    for (const Soma& s : somas) {
        core::Decimal soma;
        for (int r = 1; r <= grid->Rows() - 2; ++r)
            soma += NumeroOuZero(Celula(r, QString::fromUtf16(s.coluna)));
        if (soma > core::Decimal())
            s.cabecalho->setText(doisDecimais(soma));
        else if (s.cabecalho->text() == s.linha->text())
            s.cabecalho->setText(ZERO_GRADE);
    }
    core::Decimal bonus;
    for (int r = 1; r <= grid->Rows() - 2; ++r)
        bonus += NumeroOuZero(Celula(r, QStringLiteral("Bonific. $")));
    TXTTOTBONIFIC->setText(bonus > core::Decimal() ? doisDecimais(bonus) : ZERO_GRADE);
}

void FrmAcertoEstoque::TotalizaPelosItens(QLineEdit* total, const QString& coluna)
{
    core::Decimal soma;
    for (int r = 1; r <= grid->Rows() - 2; ++r)
        if (Celula(r, QString()) == QLatin1String("+"))
            soma += NumeroOuZero(Celula(r, coluna));
    total->setText(doisDecimais(soma));
}

void FrmAcertoEstoque::ZeraValorNosItens(const QString& colunaLote, const QString& colunaValor, bool subtrai)
{
    for (int r = 1; r <= grid->Rows() - 2; ++r) {
        const core::Decimal lote = NumeroOuZero(Celula(r, colunaLote));
        const core::Decimal valor = NumeroOuZero(Celula(r, colunaValor));
        PoeCelula(r, colunaLote, doisDecimais(subtrai ? lote - valor : lote + valor));
        PoeCelula(r, colunaValor, ZERO_GRADE);
    }
    GravaAcertoTemp();
}

} // namespace stock
