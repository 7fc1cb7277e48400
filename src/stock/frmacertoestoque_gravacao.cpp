// "SALVAR": the checks in their order, every question asked before anything is
// written, then the operation saved in one transaction; the price update and
// the payables window after it, the history row and the form reset.
#include "frmacertoestoque.h"

#include "gravaacerto.h"
#include "ladoimportacao.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "products/frmatualizacaoprecos.h"
#include "shell/senhas.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace stock {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_GRAVACAO = QStringLiteral("Atenção");

void avisoGravacao(QWidget* pai, const QString& titulo, const QString& texto, Icon icone)
{
    platform::interaction().show(pai, {titulo, texto, icone});
}

bool perguntaGravacao(QWidget* pai, const QString& titulo, const QString& texto, Button padrao)
{
    return platform::interaction().show(pai, {titulo, texto, Icon::Question, {Button::Yes, Button::No}, padrao})
        == Button::Yes;
}

bool ligadoGravacao(const char* coluna) { return core::LeConfigura(QString::fromLatin1(coluna)) == QLatin1String("S"); }

// The firm search until a firm is chosen; empty when the operator leaves it.
QString escolheEmpresaGravacao() { return core::PesquisaEmpresa().trimmed(); }

} // namespace

void FrmAcertoEstoque::btnsalvar_Click()
{
    const QString programa = platform::programTitle();
    // 1.
    if (!txtCod->text().trimmed().isEmpty()) {
        avisoGravacao(this, programa,
                      QStringLiteral("O produto \"") + txtCod->text() + QStringLiteral(" - ") + lblDsc->text()
                          + QStringLiteral("\" não foi salvo.\r\nFavor finalizar a adição do produto"),
                      Icon::Information);
        return;
    }
    // 2.
    if (grid->Rows() <= 2) {
        avisoGravacao(this, programa, QStringLiteral("Não existem produtos lançados, verifque !"), Icon::Information);
        return;
    }
    // 3.
    if (!VerificaLimiteTotais()) {
        avisoGravacao(this, TITULO_GRAVACAO, QStringLiteral("O valor de algum dos totalizadores é muito alto, verifique."),
                      Icon::Critical);
        return;
    }
    // 4.
    const bool temParcelas = gridDuplicata->Rows() > 2;
    if (optSoma->isChecked() && !temParcelas && ligadoGravacao("CONF_INFORMA_NAO_PREENCHIMENTO_DUPLICATAS")
        && perguntaGravacao(this, TITULO_GRAVACAO, QStringLiteral("Duplicatas não preenchidas, deseja verificar ?"),
                            Button::No)) {
        cmdRedefinirParc->setFocus();
        return;
    }
    // 5, 6.
    const std::pair<QLineEdit*, const char16_t*> totais[] = {{txtFrete, u"Valor Frete"},
                                                             {txtSeguro, u"Valor Seguro"},
                                                             {txtDesconto, u"Valor Desconto"},
                                                             {txtDespesas, u"Despesas"},
                                                             {txtIpi, u"Valor IPI"}};
    const char16_t* palavras[] = {u"frete", u"seguro", u"desconto", u"despesas", u"IPI"};
    for (int i = 0; i < 5; ++i)
        if (!VerificaRateioTotal(totais[i].first, QString::fromUtf16(totais[i].second), QStringLiteral("Qtde"),
                                 QStringLiteral("Total Geral"), QString::fromUtf16(palavras[i]), i != 2))
            return;
    if (!VerificaRateioBonificacao())
        return;
    // 7: the id is taken inside the save's transaction.
    const QString idAntigo = cod_alteracao;
    const int itens = grid->Rows() - 2;
    // 8.
    if (!CHKPRODUCAO->isChecked())
        for (int k = 1; k <= itens; ++k)
            if (Celula(k, QStringLiteral("ALIQUOTA")) == QLatin1String("PENDENTE")) {
                avisoGravacao(this, QStringLiteral("VERIFICA CST"),
                              QStringLiteral("Existem produtos com a aliquota pendente, verifique"), Icon::Critical);
                return;
            }
    // 9.
    if (ligadoGravacao("CONF_BLOQ_INF_PENDENTE_ACERTO"))
        for (int k = 1; k <= itens; ++k) {
            if (Celula(k, QStringLiteral("CST")) == QLatin1String("PENDENTE")) {
                avisoGravacao(this, QStringLiteral("VERIFICA CST"),
                              QStringLiteral("Existem produtos com o CST pendente, verifique"), Icon::Critical);
                return;
            }
            if (Celula(k, QStringLiteral("CFOP Ent.")) == QLatin1String("PENDENTE")
                || Celula(k, QStringLiteral("CFOP Sai.")) == QLatin1String("PENDENTE")) {
                avisoGravacao(this, QStringLiteral("VERIFICA CFOP"),
                              QStringLiteral("Existem produtos com o CFOP pendente, verifique"), Icon::Critical);
                return;
            }
        }
    QList<QHash<QString, QString>> linhas;
    for (int k = 1; k <= itens; ++k) {
        QHash<QString, QString> l;
        for (int c = 0; c < grid->Cols(); ++c)
            l.insert(grid->TextMatrix(0, c).toLower(), grid->TextMatrix(k, c));
        linhas.append(l);
    }
    // 10.
    if (!ligadoGravacao("CONF_TRIBUTACAO_PENDENTE_ENT_NOT")) {
        const QString diferentes = LinhasNcmDiferente(linhas);
        if (!diferentes.isEmpty()
            && !perguntaGravacao(this, TITULO_GRAVACAO,
                                 (QStringLiteral("Algun(s) produto(s) tem o NCM diferente do digitado:\r\n\r\n")
                                  + diferentes + QStringLiteral("\r\nDeseja continuar ?"))
                                     .toUpper(),
                                 Button::Yes))
            return;
    }
    // 11.
    QList<std::pair<QString, QString>> parcelas;
    if (temParcelas) {
        core::Decimal soma;
        for (int l = 1; l < gridDuplicata->Rows() - 1; ++l) {
            parcelas.append({gridDuplicata->TextMatrix(l, 1), gridDuplicata->TextMatrix(l, 2)});
            soma += NumeroOuZero(CelulaParcela(l, QStringLiteral("Valor R$")));
        }
        const core::Decimal nota = NumeroOuZero(lblTotNota->text());
        if (soma != nota
            && !perguntaGravacao(this, TITULO_GRAVACAO,
                                 QStringLiteral("Existe uma diferença de R$ ") + (soma - nota).abs().formata(2)
                                     + QStringLiteral(" entre o valor das duplicatas e o valor da nota, deseja "
                                                      "continuar ?"),
                                 Button::Yes))
            return;
    }
    // 12.
    if (!shell::PedeSenhaNiveis(QStringLiteral("ADM,AUX"), QStringLiteral("Requisição"),
                                QStringLiteral("Não foi possivel efetuar a operação")))
        return;
    const QString operador = shell::OPERADOR_AUTORIZADOR();
    // 13.
    QString status = QStringLiteral("S");
    if (CONFERENCIA_NOTA) {
        status.clear();
        if (SENHA_CONFERENCIA && !ALTERACAO) {
            if (!OperadorConfere(operador)) {
                avisoGravacao(this, TITULO_GRAVACAO,
                              QStringLiteral("Sistema em modo de conferencia de nota, impossível prosseguir com esse "
                                             "operador"),
                              Icon::Information);
                return;
            }
            status = perguntaGravacao(this, TITULO_GRAVACAO, QStringLiteral("Deseja confirmar a nota ?"), Button::No)
                ? QStringLiteral("S")
                : QStringLiteral("N");
        }
    }
    // 14.
    if (!NotaDigitada.isEmpty() && NotaDigitada != lblnumeronota->text()
        && ItensDaNota(txtForn->text(), txtNota->text()) > 0) {
        avisoGravacao(this, TITULO_GRAVACAO, QStringLiteral("Esse número de nota já foi usado!"), Icon::Critical);
        return;
    }
    // The payables path and its firm, asked before anything is written.
    AcertoParaGravar a;
    if (temParcelas) {
        if (ALTERACAO && !idAntigo.isEmpty()) {
            a.lancaContas = true;
            if (TemContas(idAntigo)) {
                a.marcaContasAntigas = true;
                a.empresa = EmpresaDasContas(idAntigo).trimmed();
            }
        } else if (!ALTERACAO) {
            a.lancaContas = perguntaGravacao(this, programa, QStringLiteral("Deseja Lançar no contas a pagar?"),
                                             Button::No);
        }
        if (a.lancaContas && a.empresa.isEmpty()) {
            a.empresa = escolheEmpresaGravacao();
            if (a.empresa.isEmpty()) {
                avisoGravacao(this, TITULO_GRAVACAO,
                              QStringLiteral("Nenhuma empresa escolhida para as contas a pagar: a entrada não foi "
                                             "salva."),
                              Icon::Information);
                return;
            }
        }
        a.parcelas = parcelas;
    }
    a.status = status;
    a.idAntigo = (ALTERACAO || CONFERENCIA_NOTA) ? idAntigo : QString();
    a.operador = operador;
    a.dataLancamento = DataLancamentoOriginal;
    a.agora = platform::agora();
    a.terminal = core::NomeComputador();
    a.vProd = lblTotal->text().remove(QStringLiteral("R$")).trimmed();
    a.ipi = txtIpi->text();
    a.frete = txtFrete->text();
    a.seguro = txtSeguro->text();
    a.desconto = txtDesconto->text();
    a.motivo = CMBMOTIVO->currentText();
    a.despesas = txtDespesas->text();
    a.icmsSt = txtIcms->text();
    a.totalNota = lblTotNota->text();
    a.chave = TXTCHAVE->text();
    a.natOper = txtNatOPer->text();
    a.vIcms = TxtTotICMS->text();
    a.bcIcms = TxtTBcICMS->text();
    a.bcIcmsSt = TxtTBcIcmsST->text();
    a.vPis = TxtTPis->text();
    a.vCofins = TxtTCofins->text();
    a.obs = TxtObs->text();
    a.totBonific = TXTTOTBONIFIC->text();
    a.bonificacao = chkBonificacao->isChecked();
    a.producao = CHKPRODUCAO->isChecked();
    a.perda = chkPerda->isChecked();
    a.naoAltera = chkNaoAltera->isChecked();
    a.alteraEstoque = chkalteraqtd->checkState() == Qt::Checked;
    a.despesaInterna = chkdespesainterna->isChecked();
    a.fornecedor = txtForn->text();
    a.nota = txtNota->text();
    a.itens = linhas;
    a.atualizaProdutos = !CONFERENCIA_NOTA || (SENHA_CONFERENCIA && status == QLatin1String("S"));
    a.perguntaPreco = ligadoGravacao("CONF_PERGUNTA_ALTERA_PRECO_VENDA_ENT_NOT");
    a.exibeFornecedorUltimaCompra = ligadoGravacao("CONF_EXIBE_FORN_ULT_COMPRA");
    a.naoAlteraTributacao = ligadoGravacao("CONF_NAO_ALTERA_TRIBUTACAO_ACERTO_ESTOQUE");
    if (ParcelasSubstituidas) {
        a.apagaSubstituidas = true;
        a.notaSubstituida = NotaParcelasSubstituidas;
        a.fornecedorSubstituido = FornecedorParcelasSubstituidas;
    }
    // 15 to 18, 20, 21 (the postings), 23: one transaction.
    ZeraValoresLoteItem();
    AcertoGravado gravado;
    try {
        gravado = GravaAcerto(a);
    } catch (const std::exception& e) {
        avisoGravacao(this, TITULO_GRAVACAO,
                      QStringLiteral("Não foi possível salvar a entrada; nada foi gravado.\r\n")
                          + core::MensagemParaOperador(e),
                      Icon::Critical);
        return;
    }
    cod_alteracao.clear();
    CHKPRODUCAO->setChecked(false);
    chkPerda->setChecked(false);
    chkdespesainterna->setChecked(false);
    ladoImportacao().CarregaNFesPendentes(*this);
    // 19: the price update, after the commit.
    if (optSoma->isChecked() && a.perguntaPreco && a.atualizaProdutos && !a.naoAltera) {
        std::unique_ptr<QDialog> precos(core::criaFormulario(QStringLiteral("frmAtualizacaoPrecos"),
                                                             QStringLiteral("Atualização de Preços"), this));
        if (auto* f = qobject_cast<products::FrmAtualizacaoPrecos*>(precos.get())) {
            f->Aliquota = 0;
            f->COD_ACERTO = gravado.id;
        }
        if (precos)
            platform::interaction().runModal(precos.get());
    }
    if (a.lancaContas)
        core::abreFormularioModal(QStringLiteral("FrmContas"), QStringLiteral("Contas a Pagar"), this);
    // 22.
    for (int l = gridoperacoes->Rows() - 2; l >= 1; --l)
        if (!idAntigo.isEmpty() && core::CelulaPorTitulo(gridoperacoes, l, QStringLiteral("Id")) == idAntigo)
            gridoperacoes->RemoveItem(l);
    const QDateTime data = QDateTime::fromString(gravado.data, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    gridoperacoes->adicionaCelulas({QString(), gravado.id, txtNota->text(),
                                    txtForn->text().isEmpty() ? QString() : NomeDoFornecedor(txtForn->text()).value_or(QString()),
                                    data.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                    NumeroOuZero(lblTotNota->text()).formata(2), QString()},
                                   1);
    if (CONFERENCIA_NOTA)
        PintaGridRequisicoes();
    // 24.
    HabilitaCamposAcerto();
    SENHA_CONFERENCIA = false;
    avisoGravacao(this, TITULO_GRAVACAO, QStringLiteral("Operação realizada com sucesso!"), Icon::Information);
    ALTERACAO = false;
    txtNota->setEnabled(true);
    txtNota->clear();
    LimpaFiltrosPesquisa();
    MontaGridItensOperacao();
    MontaGridDuplicatas();
    LimpaAcerto();
    if (txtCod->isVisible() && txtCod->isEnabled())
        txtCod->setFocus();
}

} // namespace stock
