// The older NF-e window filled from a stored quote or a firm's service call,
// and the two hand-offs through which the quote and helpdesk forms bring them.
#include "frmnotafisc.h"

#include "origensnotafisc.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "platform/interaction.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace nfe_legacy::entry {
namespace {

using platform::Icon;

const QString NADA_A_TRAZER_ORIGENS = QStringLiteral("OS NÃO ENCONTRADA OU HÁ APENAS SERVICOS NA OS");
const QString CONFIRA_ORIGENS =
    QStringLiteral("Confira a tributação dos produtos e os demais dados da nota antes de transmitir");

} // namespace

// One row per item, each inserted as row 1 above the rows already there, so
// the grid shows them from the highest item number down; every cell found by
// its caption.
void FrmNotaFisc::poeItensDaOrigem(const QVector<ItemOrigemNotaFisc>& itens)
{
    const int casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
    for (const ItemOrigemNotaFisc& i : itens) {
        const QList<QPair<QString, QString>> valores = {
            {QStringLiteral("ITEM"), i.item},
            {QStringLiteral("CÓDIGO."), i.codigo},
            {QStringLiteral("DESCRICAO"), i.descricao},
            {QStringLiteral("VAL.UNIT."), core::FormataNumero(i.unitario, casas)},
            {QStringLiteral("QTD"), core::FormataNumero(i.quantidade, casas)},
            {QStringLiteral("VAL.TOTAL"), core::FormataNumero(i.total, casas)},
            {QStringLiteral("CFOP DENTRO"), i.cfopDentro},
            {QStringLiteral("CFOP FORA"), i.cfopFora},
            {QStringLiteral("NCM"), i.ncm},
            {QStringLiteral("TIPO"), QString::fromLatin1(TIPO_ITEM_ORIGEM_NOTAFISC)},
        };
        QStringList celulas;
        for (int c = 0; c < griditens->Cols(); ++c)
            celulas << QString();
        for (const auto& [titulo, valor] : valores) {
            const QString coluna = core::ColunaPorTitulo(griditens, titulo);
            if (!coluna.isEmpty())
                celulas[coluna.toInt()] = valor;
        }
        griditens->adicionaCelulas(celulas, 1);
    }
}

void FrmNotaFisc::confiraTributacaoDaOrigem()
{
    if (txtNumeroNFe->isVisible())
        txtNumeroNFe->setFocus();
    platform::interaction().show(this, {QStringLiteral("Atenção"), CONFIRA_ORIGENS, Icon::Information});
}

bool FrmNotaFisc::mostra_pedido(const QString& codigo, const QString&)
{
    const std::optional<OrigemNotaFisc> o = LeOrcamentoNotaFisc(core::CONEXAO_GERAL(), codigo, codigoEmitente());
    if (!o) {
        platform::interaction().show(this, {QStringLiteral("Atenção"), NADA_A_TRAZER_ORIGENS, Icon::Critical});
        return false;
    }
    CarregaDestinatarioNota(o->cliente, false);
    poeItensDaOrigem(o->itens);
    CarregaTributacaoProdutoVinculado();
    SomaTotaisNota(QString());
    confiraTributacaoDaOrigem();
    SSTab2->setCurrentIndex(0);
    return true;
}

bool FrmNotaFisc::mostra_chamado(const QString& numero, const QString& emitente)
{
    const std::optional<OrigemNotaFisc> o = LeChamadoNotaFisc(core::CONEXAO_GERAL(), numero, emitente);
    if (!o) {
        platform::interaction().show(this, {QStringLiteral("Atenção"), NADA_A_TRAZER_ORIGENS, Icon::Critical});
        return false;
    }
    CarregaDestinatarioNota(o->cliente, false);
    TXTINFOADICIONAL->setPlainText(QStringLiteral("OS RELACIONADA ") + numero.trimmed() + QStringLiteral(" ")
                                   + TXTINFOADICIONAL->toPlainText());
    CMBMODALIDADEFRETE->setCurrentIndex(CMBMODALIDADEFRETE->findText(QStringLiteral("9 - Sem Frete")));
    TrocaModalidadeFrete();
    poeItensDaOrigem(o->itens);
    CarregaTributacaoProdutoVinculado();
    SomaTotaisNota(QString());
    confiraTributacaoDaOrigem();
    return true;
}

// The firm of the hand-off as issuer; without one the form says so and
// brings nothing (the operator picks a firm with F1).
bool FrmNotaFisc::emitenteDaEntrega(const QString& empresa)
{
    MOSTRA_EMI_EMPRESA(empresa.trimmed());
    habilitaQuadrosDaNota();
    if (!cnpjEmitente().isEmpty())
        return true;
    platform::interaction().show(
        this, {QStringLiteral("ATENÇÃO"), QStringLiteral("PESQUISE O EMITENTE PRIMEIRO"), Icon::Information});
    return false;
}

void FrmNotaFisc::recebeOrcamento(const QString& empresa, const QString& codigo)
{
    if (!emitenteDaEntrega(empresa))
        return;
    // A quote that brought nothing leaves the note empty, without its number.
    if (!mostra_pedido(codigo, empresa))
        return;
    TXTINFOADICIONAL->setPlainText(TXTINFOADICIONAL->toPlainText() + QStringLiteral("     Cod.Ped.  ") + codigo.trimmed());
}

void FrmNotaFisc::recebeChamado(const QString& empresa, const QString& codigo)
{
    SSTab2->setCurrentIndex(0);
    if (!emitenteDaEntrega(empresa))
        return;
    mostra_chamado(codigo, empresa.trimmed());
}

} // namespace nfe_legacy::entry
