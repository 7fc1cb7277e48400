// The older NF-e window's crash copy: this terminal's copy rewritten from the
// screen after each change while the window is on screen, in one transaction
// (a failure keeps the previous copy, shows its message and the typing goes
// on), and deleted from all seven tables by the window's normal ends.
#include "frmnotafisc.h"

#include "quedanotafisc.h"

#include "nfe/entry/anexosnfe.h"
#include "nfe/entry/quedanfe.h"

#include "core/conexao.h"
#include "core/gravacao.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace nfe_legacy::entry {

nfe::entry::RascunhoNFe FrmNotaFisc::rascunhoQueda() const
{
    nfe::entry::RascunhoNFe n;
    if (notaGravadaNaTela())
        n.identidade = m_identidade;
    n.emitenteNome = nomeEmitente();
    n.emitenteCnpj = cnpjEmitente();
    n.destinatarioCodigo = LBLCLICOD->text();
    n.regime = LBLREGIME->text();
    n.serie = txtSerie->text();
    n.numero = txtNumeroNFe->text();
    n.dataEmissao = mskDtEmissao->text();
    n.natureza = txtNaturezaOperacao->text();
    n.tipoDocumentoNota = cmbTipoDucumento->currentText();
    n.dataSaidaEntrada = mskSaidaEntrada->text();
    n.horaSaidaEntrada = MSKHORASAIDAENTRADA->text();
    n.formaPagamento = cmbFormaPag->currentText();
    n.formaEmissao = cmbFormaEmiss->currentText();
    n.finalidade = cmbFinalidadeEmiss->currentText();
    n.ufNota = cmbUF->currentText();
    n.municipioNota = CMBCIDADES->currentText();
    n.tipoVenda = cmbTipoVenda->currentText();
    n.tipoConsumidor = cmbTipoConsumidor->currentText();
    n.modalidadeFrete = CMBMODALIDADEFRETE->currentText();
    n.infoAdicional = TXTINFOADICIONAL->toPlainText();

    nfe::entry::TotaisNota& t = n.totais;
    t.produtos = TXTTOTALPRODUTOS->text();
    t.seguro = TXTVALORSEGURO->text();
    t.frete = TXTVALORFRETE->text();
    t.desconto = txtValDesconto->text();
    t.despesas = TXTOUTRASDESPESAS->text();
    t.ipi = TXTTOTALIPI->text();
    t.bcIcms = TXTBASECALCULOICMS->text();
    t.icms = TXTVALORICMS->text();
    t.bcIcmsSt = TXTBASECALCULOICMSST->text();
    t.icmsSt = TXTVALORICMSST->text();
    t.totalNota = TXTTOTALNOTA->text();

    n.duplicatas = duplicatasDaGrade();
    n.totalDuplicatas = txttotduplic->text();
    // A new note's coupons are the ones it holds (a coupon taken into the
    // boxes among them); a stored note's, the grid's.
    if (notaGravadaNaTela()) {
        for (int i = 1; i < gridcupom->Rows() - 1; ++i)
            n.cupons << gridcupom->TextMatrix(i, 0);
    } else {
        for (const nfe::entry::CupomNFe& c : nfe::entry::OrdenaCupons(m_cuponsNovos))
            n.cupons << c.texto();
    }
    n.transportadora = lblRazaoTransp->text();
    for (int i = 1; i < GRIDVEICULOS->Rows() - 1; ++i)
        n.veiculos.append({GRIDVEICULOS->TextMatrix(i, 0), GRIDVEICULOS->TextMatrix(i, 1)});
    n.volumes.append({txtQtd->text(), txtEspecie->text(), txtMarca->text(), txtNumero->text(), txtPesoBruto->text(),
                      txtPesoLiquido->text()});
    return n;
}

void FrmNotaFisc::GravaNotaQueda()
{
    // Nothing while hidden or loading (the load may run as the window is
    // shown, before its restore), nor while the message of a failed write is
    // on screen.
    if (!m_carregada || !isVisible() || m_gravandoQueda)
        return;
    const QScopedValueRollback<bool> gravando(m_gravandoQueda, true);
    const nfe::entry::RascunhoNFe nota = rascunhoQueda();
    const nfe::entry::ProdutosQueda produtos = ProdutosQuedaNotaFisc(*griditens);
    core::ExecutaGravacao(
        this, [&] { nfe::entry::GravaQuedaNFe(core::CONEXAO_GERAL(), core::NomeComputador(), nota, produtos); });
}

void FrmNotaFisc::ApagaNotaQueda()
{
    if (!m_carregada || !isVisible() || m_gravandoQueda)
        return;
    const QScopedValueRollback<bool> gravando(m_gravandoQueda, true);
    core::ExecutaGravacao(this, [&] { nfe::entry::ApagaQuedaNFe(core::CONEXAO_GERAL(), core::NomeComputador()); });
}

} // namespace nfe_legacy::entry
