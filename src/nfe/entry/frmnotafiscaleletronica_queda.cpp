// The crash copy of the note being typed: written after each change while the
// window is on screen, restored at the end of its load, dropped with the note.
#include "frmnotafiscaleletronica.h"

#include "estadonfe.h"
#include "quedanfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/copiaseguranca.h"
#include "core/erros.h"
#include "core/mascara.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace nfe::entry {

// Hands the whole draft of the screen, as rascunho() gives it, to be stored under this computer's
// name. The handlers call it after they have changed the screen, so the copy holds the result of
// the edit and not the state before it.
void FrmNotaFiscalEletronica::GravaNotaQueda()
{
    // While the window does not count as visible nothing is written, so fields filled during setup
    // cannot replace a copy that still waits to be restored.
    if (!visivelParaQueda())
        return;
    core::GravaCopiaSemInterromper("cópia de segurança da nota não gravada:",
                                   [&] { GravaQuedaNFe(core::CONEXAO_GERAL(), core::NomeComputador(), rascunho()); });
}

void FrmNotaFiscalEletronica::ApagaNotaQueda()
{
    // The same test as in GravaNotaQueda: a window that was not on screen wrote no copy, so it
    // must not delete the one kept for this terminal.
    if (!visivelParaQueda())
        return;
    core::GravaCopiaSemInterromper("cópia de segurança da nota não gravada:",
                                   [&] { ApagaQuedaNFe(core::CONEXAO_GERAL(), core::NomeComputador()); });
}

void FrmNotaFiscalEletronica::RecuperaNotaQueda()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString terminal = core::NomeComputador();
    // A bare existence test comes first, so the usual case without a copy ends here with no
    // message and without reading the whole note.
    if (cx.consulta(QStringLiteral("SELECT 1 FROM QUEDA_NFE WHERE QNFE_TERMINAL = ? LIMIT 1"), {terminal}).eof())
        return;
    platform::interaction().show(
        this, {QStringLiteral("Atenção"),
               QStringLiteral("Ocorreu um fechamento forçado do sistema. Os dados que estavam sendo preenchidos "
                              "serão carregados da maneira que estavam no ultimo ponto de salvamento de segurança."),
               platform::Icon::Information});
    // The copy can still come back empty although its row exists; the screen then stays as it was
    // loaded.
    const std::optional<QuedaNFe> copia = LeQuedaNFe(cx, terminal, CASAS_DECIMAIS_NFE());
    if (!copia)
        return;

    // The issuer and the recipient come through their loaders; the rest of
    // the screen is then the copy's.
    MOSTRA_EMI_EMPRESA(copia->emitente);
    CarregaDestinatario(copia->destinatario, copia->fornecedor);

    const RascunhoNFe& c = copia->nota;
    // Taken after both loaders have run: r starts from what they put on the screen, and the lines
    // below replace the listed parts with the copy's. Whatever is not listed, such as the issuer
    // and the recipient, keeps the loaders' values. A new field of RascunhoNFe that must survive a
    // crash needs its own line here.
    RascunhoNFe r = rascunho();
    r.identidade = c.identidade;
    r.serie = c.serie;
    r.numero = c.numero;
    r.dataEmissao = c.dataEmissao;
    r.dataSaidaEntrada = c.dataSaidaEntrada;
    r.horaSaidaEntrada = c.horaSaidaEntrada;
    r.natureza = c.natureza;
    r.tipoDocumentoNota = c.tipoDocumentoNota;
    r.formaPagamento = c.formaPagamento;
    r.formaEmissao = c.formaEmissao;
    r.finalidade = c.finalidade;
    r.ufNota = c.ufNota;
    r.municipioNota = c.municipioNota;
    r.tipoVenda = c.tipoVenda;
    r.tipoConsumidor = c.tipoConsumidor;
    r.totais = c.totais;
    r.totalTributos = c.totalTributos;
    r.modalidadeFrete = c.modalidadeFrete;
    r.infoAdicional = c.infoAdicional;
    r.totalDuplicatas = c.totalDuplicatas;
    r.transportadora = c.transportadora;
    r.volumes = c.volumes;
    r.cupons = c.cupons;
    r.duplicatas = c.duplicatas;
    r.veiculos = c.veiculos;
    r.itens = c.itens;
    r.referenciadas = c.referenciadas;
    r.produtor = c.produtor;
    r.enderecos = c.enderecos;
    mostraRascunho(r);

    // A date the copy does not hold leaves its box empty under its mask.
    const QString mascaraData = QStringLiteral("##/##/####");
    if (c.dataEmissao.isEmpty()) {
        mskDtEmissao->setMask(mascaraData);
        mskDtEmissao->setText(QString());
    }
    if (c.dataSaidaEntrada.isEmpty()) {
        mskSaidaEntrada->setMask(mascaraData);
        mskSaidaEntrada->setText(QString());
        MSKHORASAIDAENTRADA->setMask(QStringLiteral("##:##:##"));
        MSKHORASAIDAENTRADA->setText(QString());
    }

    // These boxes hold an item still being typed, which is not among the restored items, so they
    // start blank.
    for (QLineEdit* e : {TXTPRODCOD, TXTPRODDESCRICAO, TXTNCMPROD, TXTPRODVALUNI, TXTPRODQTD, lblProdValTot,
                         CMBPRODCFOP})
        e->clear();

    // Freight only in the modes that carry it.
    const QString modo = CMBMODALIDADEFRETE->currentText();
    // The mode is told by the first character of its text: "9 - Sem Frete" fails the three tests
    // and gets a zero freight, formatted with the decimals of the note.
    if (!modo.startsWith(u'0') && !modo.startsWith(u'1') && !modo.startsWith(u'2'))
        TXTVALORFRETE->setText(core::FormataNumero(QStringLiteral("0"), CASAS_DECIMAIS_NFE()));
    SSTab2->setCurrentIndex(0);
}

} // namespace nfe::entry
