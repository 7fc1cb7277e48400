// The older NF-e window's restore of this terminal's crash copy, the last
// step of its load: the note put back on the screen as it was at the last
// safety point, the stored note in edit (when it was one) held again, the
// copy left in place until the next change or a normal end.
#include "frmnotafisc.h"

#include "quedanotafisc.h"

#include "nfe/entry/quedanfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/decimal.h"
#include "core/gravacao.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace nfe_legacy::entry {
namespace {

// Background colours of the frames' boxes: open, closed.
constexpr int FUNDO_ABERTO_RECUPERA_NOTAFISC = 0;
constexpr int FUNDO_FECHADO_RECUPERA_NOTAFISC = 2;

void poeDataRecuperaNotaFisc(core::MascaraEdit* caixa, const QString& texto, const QString& mascara)
{
    if (texto.isEmpty())
        caixa->setMask(mascara);
    caixa->setText(texto);
}

} // namespace

void FrmNotaFisc::poeNaCaixa(QComboBox* caixa, const QString& texto)
{
    caixa->setCurrentIndex(caixa->findText(texto));
    caixa->setEditText(texto);
}

void FrmNotaFisc::pintaAberto(QWidget* campo, bool aberto)
{
    core::pintaCampo(campo, aberto ? FUNDO_ABERTO_RECUPERA_NOTAFISC : FUNDO_FECHADO_RECUPERA_NOTAFISC,
                     core::corTextoDoCampo(campo));
}

void FrmNotaFisc::RecuperaNotaQueda()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString terminal = core::NomeComputador();
    if (cx.consulta(QStringLiteral("SELECT 1 FROM QUEDA_NFE WHERE QNFE_TERMINAL = ? LIMIT 1"), {terminal}).eof())
        return;
    platform::interaction().show(
        this, {QStringLiteral("Atenção"),
               QStringLiteral("Ocorreu um fechamento forçado do sistema. Os dados que estavam sendo preenchidos "
                              "serão carregados da maneira que estavam no ultimo ponto de salvamento de segurança."),
               platform::Icon::Information, {platform::Button::Ok}, platform::Button::Ok});

    const int casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
    nfe::entry::ProdutosQueda produtos;
    for (const auto& [titulo, coluna] : ColunasQuedaNotaFisc())
        produtos.colunas << coluna;
    const std::optional<nfe::entry::QuedaNFe> copia = nfe::entry::LeQuedaNFe(cx, terminal, casas, produtos);
    if (!copia) {
        // Gone meanwhile: whatever is left of it goes too.
        core::ExecutaGravacao(this, [&] { nfe::entry::ApagaQuedaNFe(cx, terminal); });
        return;
    }
    const nfe::entry::RascunhoNFe& c = copia->nota;
    // The program puts the nature back: no completion of its text.
    const QScopedValueRollback programa(m_naturezaPeloPrograma, true);

    MOSTRA_EMI_EMPRESA(copia->emitente);
    CarregaDestinatarioNota(copia->destinatario, copia->fornecedor);

    txtSerie->setText(c.serie);
    txtNumeroNFe->setText(c.numero);
    poeDataRecuperaNotaFisc(mskDtEmissao, c.dataEmissao, QStringLiteral("##/##/####"));
    txtNaturezaOperacao->setText(c.natureza);
    poeNaCaixa(cmbTipoDucumento, c.tipoDocumentoNota);
    poeDataRecuperaNotaFisc(mskSaidaEntrada, c.dataSaidaEntrada, QStringLiteral("##/##/####"));
    poeDataRecuperaNotaFisc(MSKHORASAIDAENTRADA, c.dataSaidaEntrada.isEmpty() ? QString() : c.horaSaidaEntrada,
                            QStringLiteral("##:##:##"));
    poeNaCaixa(cmbFormaPag, c.formaPagamento);
    poeNaCaixa(cmbFormaEmiss, c.formaEmissao);
    poeNaCaixa(cmbFinalidadeEmiss, c.finalidade);
    poeNaCaixa(cmbUF, c.ufNota);
    // The cities of that state, as choosing it lists them.
    cmbUF_Click();
    poeNaCaixa(CMBCIDADES, c.municipioNota);
    poeNaCaixa(cmbTipoVenda, c.tipoVenda);
    poeNaCaixa(cmbTipoConsumidor, c.tipoConsumidor);
    const nfe::entry::TotaisNota& v = c.totais;
    TXTTOTALPRODUTOS->setText(v.produtos);
    TXTVALORSEGURO->setText(v.seguro);
    TXTVALORFRETE->setText(v.frete);
    txtValDesconto->setText(v.desconto);
    TXTOUTRASDESPESAS->setText(v.despesas);
    TXTTOTALIPI->setText(v.ipi);
    TXTBASECALCULOICMS->setText(v.bcIcms);
    TXTVALORICMS->setText(v.icms);
    TXTBASECALCULOICMSST->setText(v.bcIcmsSt);
    TXTVALORICMSST->setText(v.icmsSt);
    TXTTOTALNOTA->setText(v.totalNota);
    poeNaCaixa(CMBMODALIDADEFRETE, c.modalidadeFrete);
    TXTINFOADICIONAL->setPlainText(c.infoAdicional);
    txttotduplic->setText(c.totalDuplicatas);
    lblRazaoTransp->setText(c.transportadora);
    const nfe::entry::VolumeNFe volume = c.volumes.isEmpty() ? nfe::entry::VolumeNFe() : c.volumes.first();
    txtQtd->setText(volume.quantidade);
    txtEspecie->setText(volume.especie);
    txtMarca->setText(volume.marca);
    txtNumero->setText(volume.numeracao);
    txtPesoBruto->setText(volume.pesoBruto);
    txtPesoLiquido->setText(volume.pesoLiquido);
    // The stored note it was, once its issuer, series and number are back.
    m_identidade = c.identidade;

    for (QLineEdit* e : {TXTPRODCOD, TXTPRODDESCRICAO, TXTNCMPROD, TXTPRODVALUNI, TXTPRODQTD, TXTVALTOT,
                         txtNotaEntrada, txtSetor, txtOps, txtModelo, txtMaoDeObra, txtTotalMaoDeObra})
        e->clear();

    // The lists in the order they were written. A new note holds its coupons
    // (with the default model: the copy keeps none) and its installments again.
    ConfiguraGradeCupons();
    m_cuponsNovos.clear();
    const bool emEdicao = notaGravadaNaTela();
    for (const QString& cupom : c.cupons) {
        gridcupom->adicionaCelulas({QString(cupom).remove(u'\t')}, gridcupom->Rows() - 1);
        if (!emEdicao)
            m_cuponsNovos.append({QStringLiteral("2D"), cupom.left(3), cupom.mid(3)});
    }
    ConfiguraGradeDuplicatas();
    for (const nfe::entry::DuplicataNFe& d : c.duplicatas)
        GRIDDUPLICATAS->adicionaCelulas(
            {QString(d.numero).remove(u'\t'), d.vencimento, d.valor},
            GRIDDUPLICATAS->Rows() - 1);
    ConfiguraGradeVeiculos();
    for (const nfe::entry::VeiculoNFe& w : c.veiculos)
        GRIDVEICULOS->adicionaCelulas({QString(w.marca).remove(u'\t'), QString(w.veiculo).remove(u'\t')},
                                      GRIDVEICULOS->Rows() - 1);
    Config_Grade();
    QVector<int> colunas;
    for (const auto& [titulo, coluna] : ColunasQuedaNotaFisc()) {
        const QString indice = core::ColunaPorTitulo(griditens, titulo);
        colunas << (indice.isEmpty() ? -1 : indice.toInt());
    }
    griditens->adicionaLinhas(int(produtos.linhas.size()), 1, [&](int l, QStringList& celulas) {
        for (int k = 0; k < griditens->Cols(); ++k)
            celulas << QString();
        const QStringList& linha = produtos.linhas[l];
        for (int k = 0; k < colunas.size() && k < linha.size(); ++k)
            if (colunas[k] >= 0)
                celulas[colunas[k]] = QString(linha[k]).remove(u'\t');
    });

    // Payment: the installments frame open only for a term payment.
    const bool aPrazo = cmbFormaPag->currentText() == QStringLiteral("1-À Prazo");
    for (QWidget* w : std::initializer_list<QWidget*> {FrameDuplicatas, btnduplc, CMDZERADUPL})
        w->setEnabled(aPrazo);
    pintaAberto(txttotduplic, aPrazo);
    pintaAberto(GRIDDUPLICATAS, aPrazo);
    // Freight: the transport frame open only in the modes that carry it.
    const QString modo = CMBMODALIDADEFRETE->currentText();
    const bool comFrete = modo.startsWith(u'0') || modo.startsWith(u'1') || modo.startsWith(u'2');
    for (QWidget* w : std::initializer_list<QWidget*> {frmVolumes, txtQtd, txtEspecie, txtMarca, txtNumero,
                                                       txtPesoBruto, txtPesoLiquido})
        w->setEnabled(comFrete);
    pintaAberto(lblRazaoTransp, comFrete);
    pintaAberto(GRIDVEICULOS, comFrete);
    if (!comFrete)
        TXTVALORFRETE->setText(core::Decimal().formata(casas));

    LBLTOTALNOTA->setText(TXTTOTALNOTA->text());
    SomaTotaisNota(QStringLiteral("II"));
    SSTab2->setCurrentIndex(0);
}

} // namespace nfe_legacy::entry
