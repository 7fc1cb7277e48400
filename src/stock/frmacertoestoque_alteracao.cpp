// "Alterar" of the history tab: a saved operation loaded back into the entry
// tab for its alteration or, in pending mode, its conference.
#include "frmacertoestoque.h"

#include "acertoestoque.h"
#include "alteracao.h"
#include "gravaacerto.h"

#include "core/configura.h"
#include "core/erros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "shell/senhas.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace stock {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_ALTERACAO = QStringLiteral("Atenção");

// Any answer other than Yes, including a dialog closed without a choice, counts as a refusal, so
// callers can return straight away on false.
bool perguntaAlteracao(QWidget* pai, const QString& texto)
{
    return platform::interaction().show(pai, {TITULO_ALTERACAO, texto, Icon::Question, {Button::Yes, Button::No},
                                              Button::No})
        == Button::Yes;
}

void avisoAlteracao(QWidget* pai, const QString& texto, Icon icone)
{
    platform::interaction().show(pai, {TITULO_ALTERACAO, texto, icone});
}

} // namespace

// Works in three stages: it gives up whatever is running, settles between conference and
// alteration, then reads the operation and rebuilds the entry tab from it. CONFERENCIA_NOTA
// together with SENHA_CONFERENCIA means a conference, while ALTERACAO means an alteration. The
// flags are settled before the read because the last step uses them to lock or unlock the fields.
void FrmAcertoEstoque::cmdeditar_Click()
{
    if (gridlista->Rows() < 3) {
        avisoAlteracao(this, QStringLiteral("Selecione uma operação para alterar."), Icon::Information);
        return;
    }
    const QString id = core::CelulaPorTitulo(gridlista, 1, QStringLiteral("Código"));
    // 1. A running alteration (or conference) is given up first.
    const bool conferindo = CONFERENCIA_NOTA && SENHA_CONFERENCIA;
    if (ALTERACAO || conferindo) {
        // A No keeps the running work, its flags and its crash copy as they are. A Yes clears the
        // screen and deletes the copy too, so the abandoned lines cannot come back through
        // RecuperaAcertoTemp.
        if (!perguntaAlteracao(this, conferindo ? QStringLiteral("Deseja cancelar a conferencia ?")
                                                : QStringLiteral("Deseja cancelar a alteração ?")))
            return;
        ALTERACAO = false;
        cod_alteracao.clear();
        avisoAlteracao(this, conferindo ? QStringLiteral("Conferencia cancelada") : QStringLiteral("Alteração cancelada"),
                       Icon::Information);
        LimpaAcerto();
        ApagaCopiaAcerto();
    }
    // 2.
    if (CONFERENCIA_NOTA) {
        // Without the password the method ends here, before the flags are chosen and before
        // anything is read.
        if (!shell::PedeSenhaNiveis(QStringLiteral("ADM"), QStringLiteral("Confirmação de usuario"),
                                    QStringLiteral("Você não tem autorização para isso")))
            return;
        // The check is made on the operator who gave the password. If OperadorConfere is false,
        // the note goes straight to alteration with no question. If it is true, the operator picks
        // conference or alteration, and two refusals drop both flags and leave without loading.
        if (!OperadorConfere(shell::OPERADOR_AUTORIZADOR())) {
            SENHA_CONFERENCIA = false;
            ALTERACAO = true;
        } else if (perguntaAlteracao(this, QStringLiteral("Deseja conferir esse lançamento ?"))) {
            SENHA_CONFERENCIA = true;
            ALTERACAO = false;
        } else if (perguntaAlteracao(this, QStringLiteral("Deseja alterar esse lançamento ?"))) {
            SENHA_CONFERENCIA = false;
            ALTERACAO = true;
        } else {
            SENHA_CONFERENCIA = false;
            ALTERACAO = false;
            return;
        }
    }
    OperacaoParaAlterar op;
    try {
        // The read comes before LimpaAcerto, so an operation that cannot be read does not cost the
        // operator what the tab holds at this point.
        op = LeOperacaoParaAlterar(id, CONFERENCIA_NOTA,
                                   core::LeConfigura(QStringLiteral("CONF_TRIBUTACAO_PENDENTE_ENT_NOT"))
                                       == QLatin1String("S"));
    } catch (const core::Erro& e) {
        avisoAlteracao(this, core::MensagemParaOperador(e), Icon::Critical);
        return;
    }
    // Nothing was loaded, so both flags chosen above are taken back; otherwise the tab would count
    // as being in an alteration of no operation.
    if (!op.encontrada) {
        SENHA_CONFERENCIA = false;
        ALTERACAO = false;
        avisoAlteracao(this, QStringLiteral("Selecione uma operação para alterar."), Icon::Information);
        return;
    }
    // 3, 4.
    HabilitaCamposAcerto();
    // The clearing must come before the loop, because AdicionaLinhaAcerto appends to the lines
    // already in the grid.
    LimpaAcerto();
    grid->setRedraw(false);
    for (const QHash<QString, QString>& linha : op.linhas)
        AdicionaLinhaAcerto(linha);
    // 5.
    grid->setRedraw(true);
    // An operation saved without a date takes the current moment in 24-hour form, for example
    // "2024-03-05 14:07:09".
    DataLancamentoOriginal =
        op.data.isEmpty() ? platform::agora().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : op.data;
    // 6.
    for (QLineEdit* c : {txtCod, lblncm})
        c->clear();
    lblDsc->clear();
    for (QComboBox* c : {CMBUNIDADE, txtcst, CMBCSTSAIDA, CMBALIQUOTANOVA, CMBCFOP}) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
    }
    // 7.
    TxtObs->setText(op.obs);
    txtNota->setText(op.nota);
    txtForn->setText(op.fornecedor);
    lblForn->setText(op.nomeFornecedor);
    mskdtemiss->setMask(QStringLiteral("##/##/####"));
    mskdtemiss->setText(op.emissao);
    cod_alteracao = id;
    const std::pair<QLineEdit*, const QString*> valores[] = {
        {txtIcms, &op.icmsSt},     {TxtTotICMS, &op.vIcms},  {TxtTBcICMS, &op.bcIcms},   {TxtTBcIcmsST, &op.bcIcmsSt},
        {TxtTCofins, &op.vCofins}, {TxtTPis, &op.vPis},      {txtFrete, &op.frete},      {txtSeguro, &op.seguro},
        {txtDesconto, &op.desconto}, {txtDespesas, &op.despesas}, {txtIpi, &op.ipi}};
    for (const auto& [caixa, valor] : valores)
        caixa->setText(*valor);
    chkPerda->setChecked(op.perda);
    TXTCHAVE->setText(op.chave);
    SomaBonificacaoItens();
    // findText gives -1 for a reason that is not in the list. The text is written after the index,
    // so an editable box still shows such a reason.
    CMBMOTIVO->setCurrentIndex(CMBMOTIVO->findText(op.motivo));
    if (CMBMOTIVO->isEditable())
        CMBMOTIVO->setEditText(op.motivo);
    txtNatOPer->setText(op.natOper);
    chkBonificacao->setChecked(op.bonificacao);
    CHKPRODUCAO->setChecked(op.producao);
    chkdespesainterna->setChecked(op.despesaInterna);
    // Held true only around the handler call, so that a saved flag being loaded is not treated as
    // a tick by the operator. setChecked does not emit clicked(), hence the direct call.
    naosenha = true;
    if (chkNaoAltera->isChecked() != op.naoAltera) {
        chkNaoAltera->setChecked(op.naoAltera);
        chkNaoAltera_Click();
    }
    naosenha = false;
    if (op.alteraEstoque)
        chkalteraqtd->setCheckState(Qt::Checked);
    // 8.
    MontaGridDuplicatas();
    int n = 0;
    for (const auto& [vencimento, valor] : op.parcelas) {
        // Eight cells per instalment: number, due date, value and five empty ones. The number is
        // padded to two digits, so the first is "01" and the twelfth "12". The cells are gathered
        // first and AdicionaLinhaGrid then turns them into a row.
        for (const QString& c : {QString::number(++n).rightJustified(2, u'0'), vencimento, valor, QString(), QString(),
                                 QString(), QString(), QString()})
            core::AdicionaCelulaGrid(c);
        core::AdicionaLinhaGrid(gridDuplicata, gridDuplicata->Rows() - 1);
    }
    // 9.
    NotaDigitada = txtNota->text();
    // These three remembered values are what ConsistenciaCabecalho restores on a No and searches
    // the payables by, so they must match the header just loaded.
    EmissaoDigitada = mskdtemiss->text();
    FornecedorDigitado = txtForn->text();
    ZeraValoresLoteItem();
    // 10.
    if (!CONFERENCIA_NOTA)
        ALTERACAO = true;
    // 11.
    SomaTotalLotes();
    // 12.
    SSTab1->setCurrentIndex(0);
    GravaAcertoTemp();
    // 13.
    if (CONFERENCIA_NOTA && SENHA_CONFERENCIA) {
        // A conference keeps no crash copy. RecuperaAcertoTemp would bring it back with ALTERACAO
        // set, as an alteration instead of a conference.
        ApagaCopiaAcerto();
        DesabilitaCamposAcerto();
    } else {
        HabilitaCamposAcerto();
    }
}

} // namespace stock
