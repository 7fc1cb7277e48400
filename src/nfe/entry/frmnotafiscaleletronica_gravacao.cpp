// Saving the note of the NF-e window: the note as one value and back, the
// checks, the write and the reset after it; and the layouts of the grids the
// save reads (instalments, coupons, volumes).
#include "frmnotafiscaleletronica.h"

#include "estadonfe.h"
#include "gravacaonfe.h"
#include "ladotransmissao.h"
#include "numeracaonfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/gravacao.h"
#include "widgets/grade.h"
#include "core/mascara.h"
#include "widgets/modgrade.h"
#include "core/registro.h"
#include "core/registros.h"
#include "platform/interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <memory>
#include <vector>

namespace nfe::entry {
namespace {

using platform::Button;
using platform::Icon;

// The data rows of a grid (between the caption row and the trailing empty row).
int linhasDeDados(const core::Grade* g) { return std::max(0, g->Rows() - 2); }

} // namespace

// Text that is not in the list makes findText return -1, which leaves the box with no selection;
// setEditText then still shows the text, so a stored value survives even when the list no longer
// offers it.
void FrmNotaFiscalEletronica::poeCombo(QComboBox* caixa, const QString& texto)
{
    caixa->setCurrentIndex(caixa->findText(texto));
    caixa->setEditText(texto);
}

bool FrmNotaFiscalEletronica::ValidaTipoVenda() const { return nfe::entry::ValidaTipoVenda(cmbTipoVenda->currentText()); }

bool FrmNotaFiscalEletronica::ValidaFormaPagamento() const
{
    return nfe::entry::ValidaFormaPagamento(cmbFormaPag->currentText());
}

// ---------------------------------------------------------------- grid layouts

void FrmNotaFiscalEletronica::ConfiguraGradeDuplicatas()
{
    // Two rows are the empty state of these grids: the caption row and the trailing empty row,
    // which linhasDeDados counts as zero data rows. The readers and the code that appends rows
    // both rely on that trailing row being there.
    GRIDDUPLICATAS->Clear();
    GRIDDUPLICATAS->setRows(2);
    GRIDDUPLICATAS->setCols(3);
    const std::pair<const char16_t*, int> colunas[] = {{u"NÚMERO", 1300}, {u"DT.VENC.", 1200}, {u"VALOR", 1200}};
    for (int c = 0; c < 3; ++c) {
        GRIDDUPLICATAS->setTextMatrix(0, c, QString::fromUtf16(colunas[c].first));
        GRIDDUPLICATAS->setColWidth(c, colunas[c].second);
        GRIDDUPLICATAS->setColAlignment(c, 1);
    }
}

void FrmNotaFiscalEletronica::ConfiguraGradeCupons()
{
    gridcupom->Clear();
    gridcupom->setRows(2);
    gridcupom->setCols(1);
    gridcupom->setTextMatrix(0, 0, QStringLiteral("Nº Cupom"));
    gridcupom->setColWidth(0, 1200);
    gridcupom->setColAlignment(0, 1);
}

void FrmNotaFiscalEletronica::ConfiguraGradeVolumes()
{
    gridVolumes->Clear();
    gridVolumes->setRows(2);
    // The columns come from TitulosVolumes(), and rascunho() reads the cells back through the same
    // titles, so the order of that list decides which field each cell goes to.
    gridVolumes->setCols(int(TitulosVolumes().size()));
    gridVolumes->setFontName(QStringLiteral("TAHOMA"));
    gridVolumes->setFontSize(10);
    for (int c = 0; c < TitulosVolumes().size(); ++c) {
        gridVolumes->setTextMatrix(0, c, TitulosVolumes()[c]);
        // Column 0 only holds the running number of the volume, hence the smaller width.
        gridVolumes->setColWidth(c, c == 0 ? 1000 : 2089);
        gridVolumes->setColAlignment(c, 1);
    }
}

// ---------------------------------------------------------------- the note as a value

RascunhoNFe FrmNotaFiscalEletronica::rascunho() const
{
    // The stored identity goes along only while series, number and emitter on the screen are still
    // those of the stored note; a change in one of them makes the value a new note. With series 1
    // and number 150 stored, typing 151 empties the identity. The comparison is numeric, so "001"
    // still equals series 1.
    RascunhoNFe r;
    r.identidade = m_identidade;
    if (m_identidade.gravada
        && (txtSerie->text().toLongLong() != m_identidade.serie
            || txtNumeroNFe->text().toLongLong() != m_identidade.numero
            || CodigoEmitentePorCnpj(cnpjEmitente()) != m_identidade.emitente))
        r.identidade = {};

    r.emitenteNome = lblEmitenteNome->text();
    r.emitenteCnpj = lblEmitenteCNPJ->text();
    r.emitenteIe = lblEmitenteIE->text();
    r.serieCertificado = m_serieCertificado;

    r.destinatarioCodigo = LBLCLICOD->text();
    r.tipoDocumento = lblTipoDocumento->text();
    r.numeroDocumento = lblNumeroDucumento->text();
    r.regime = LBLREGIME->text();
    r.razaoNome = lblRazaoNome->text();
    r.endereco = lblEndereco->text();
    r.numeroEndereco = lblNumero->text();
    r.bairro = lblBairro->text();
    r.uf = lblUF->text();
    r.municipio = lblMunicipio->text();

    r.serie = txtSerie->text();
    r.numero = txtNumeroNFe->text();
    r.dataEmissao = mskDtEmissao->text();
    r.natureza = txtNaturezaOperacao->text();
    r.tipoDocumentoNota = cmbTipoDucumento->currentText();
    r.dataSaidaEntrada = mskSaidaEntrada->text();
    r.horaSaidaEntrada = MSKHORASAIDAENTRADA->text();
    r.formaPagamento = cmbFormaPag->currentText();
    r.formaEmissao = cmbFormaEmiss->currentText();
    r.finalidade = cmbFinalidadeEmiss->currentText();
    r.ufNota = cmbUF->currentText();
    r.municipioNota = CMBCIDADES->currentText();
    r.tipoVenda = cmbTipoVenda->currentText();
    r.tipoConsumidor = cmbTipoConsumidor->currentText();
    r.modalidadeFrete = CMBMODALIDADEFRETE->currentText();
    r.pedido = txtPedidoNfe->text();
    r.devolucao = chkDevolucao->isChecked();
    r.credCiap = chkCredito->isChecked();
    r.zerarTributos = chkZerarTributos->isChecked();
    r.infoAdicional = TXTINFOADICIONAL->toPlainText();

    // The whole struct is assigned first and the single fields after it; the other way round,
    // totaisDaTela() would overwrite the texts taken from the boxes.
    r.totais = totaisDaTela();
    r.totais.bcIcms = TXTBASECALCULOICMS->text();
    r.totais.icms = TXTVALORICMS->text();
    r.totais.bcIcmsSt = TXTBASECALCULOICMSST->text();
    r.totais.icmsSt = TXTVALORICMSST->text();
    r.totais.ipi = TXTTOTALIPI->text();
    r.totais.pis = TXTTOTPIS->text();
    r.totais.cofins = TXTTOTCOFINS->text();
    r.totais.issqn = TXTISSQN->text();
    r.totais.totalNota = LBLTOTALNOTA->text();
    r.totalTributos = lblTotTributos->text();

    // Row 0 is the caption and the last row is the empty one, so data runs from 1 to Rows() - 2: a
    // grid of 5 rows gives instalments 1 to 3.
    for (int i = 1; i <= linhasDeDados(GRIDDUPLICATAS); ++i)
        r.duplicatas.append({GRIDDUPLICATAS->TextMatrix(i, 0), GRIDDUPLICATAS->TextMatrix(i, 1),
                             GRIDDUPLICATAS->TextMatrix(i, 2)});
    // Kept as the text on the screen; cmdConfirmar_Click compares it with the note's total as
    // text.
    r.totalDuplicatas = txttotduplic->text();

    r.itens = ItensDaGrade();
    // A stored note's coupons are read from the grid and carry no models, so modelosCupons stays
    // empty for it. A new note's come from m_cuponsNovos. The test uses the identity worked out
    // above, not m_identidade, so a renumbered note takes the second path.
    if (r.identidade.gravada) {
        for (int i = 1; i <= linhasDeDados(gridcupom); ++i)
            r.cupons << core::CelulaPorTitulo(gridcupom, i, QStringLiteral("Nº Cupom"));
    } else {
        // A new note's coupons, the one taken back into the fields included.
        for (const CupomNFe& c : OrdenaCupons(m_cuponsNovos)) {
            // Text and model are appended together, so the same index in both lists means the same
            // coupon; mostraRascunho() depends on that pairing.
            r.cupons << c.texto();
            r.modelosCupons << c.modelo;
        }
    }
    r.transportadora = lblRazaoTransp->text();
    for (int i = 1; i <= linhasDeDados(GRIDVEICULOS); ++i)
        r.veiculos.append({GRIDVEICULOS->TextMatrix(i, 0), core::CelulaPorTitulo(GRIDVEICULOS, i, "VEICULO")});
    for (int i = 1; i <= linhasDeDados(gridVolumes); ++i) {
        // Cells are found by title, starting at 1: the running number in column 0 is not part of
        // the value, and mostraRascunho() counts it anew.
        const auto cel = [this, i](int c) { return core::CelulaPorTitulo(gridVolumes, i, TitulosVolumes()[c]); };
        r.volumes.append({cel(1), cel(2), cel(3), cel(4), cel(5), cel(6)});
    }

    // These three lists live outside the window's fields, behind functions that give access to the
    // shared vectors. They have to be taken along here and put back in mostraRascunho(), or a
    // restored note would show the lists of another one.
    r.referenciadas.copiaDe(VET_NOTAS_REFERENCIADAS());
    r.produtor.copiaDe(VET_NOTAS_PRODUTOR());
    r.enderecos.copiaDe(VET_ENDERECOS_NFE());
    return r;
}

// The counterpart of rascunho(): a field added to one has to be added to the other, or it is lost
// when the note is put back. Each grid is laid out again before it is filled, so rows of the note
// shown before do not remain.
void FrmNotaFiscalEletronica::mostraRascunho(const RascunhoNFe& r)
{
    // The note is put back as it was: no field reacts as if typed (the
    // nature's completion, the number's instalment clean-up, the boxes' questions).
    std::vector<std::unique_ptr<QSignalBlocker>> quietos;
    // The blockers are held by the vector and end with the method, so these fields stay silent
    // through the final habilitaQuadrosDaNota() as well.
    for (QObject* o : std::initializer_list<QObject*> {txtSerie, txtNumeroNFe, txtNaturezaOperacao, chkDevolucao,
                                                       chkCredito, chkZerarTributos, TXTINFOADICIONAL})
        quietos.push_back(std::make_unique<QSignalBlocker>(o));
    lblEmitenteNome->setText(r.emitenteNome);
    lblEmitenteCNPJ->setText(r.emitenteCnpj);
    lblEmitenteIE->setText(r.emitenteIe);
    m_serieCertificado = r.serieCertificado;

    LBLCLICOD->setText(r.destinatarioCodigo);
    lblTipoDocumento->setText(r.tipoDocumento);
    lblNumeroDucumento->setText(r.numeroDocumento);
    LBLREGIME->setText(r.regime);
    lblRazaoNome->setText(r.razaoNome);
    lblEndereco->setText(r.endereco);
    lblNumero->setText(r.numeroEndereco);
    lblBairro->setText(r.bairro);
    lblUF->setText(r.uf);
    lblMunicipio->setText(r.municipio);

    txtSerie->setText(r.serie);
    txtNumeroNFe->setText(r.numero);
    mskDtEmissao->setText(r.dataEmissao);
    txtNaturezaOperacao->setText(r.natureza);
    poeCombo(cmbTipoDucumento, r.tipoDocumentoNota);
    mskSaidaEntrada->setText(r.dataSaidaEntrada);
    MSKHORASAIDAENTRADA->setText(r.horaSaidaEntrada);
    poeCombo(cmbFormaPag, r.formaPagamento);
    poeCombo(cmbFormaEmiss, r.formaEmissao);
    poeCombo(cmbFinalidadeEmiss, r.finalidade);
    poeCombo(cmbUF, r.ufNota);
    poeCombo(CMBCIDADES, r.municipioNota);
    poeCombo(cmbTipoVenda, r.tipoVenda);
    poeCombo(cmbTipoConsumidor, r.tipoConsumidor);
    poeCombo(CMBMODALIDADEFRETE, r.modalidadeFrete);
    txtPedidoNfe->setText(r.pedido);
    chkDevolucao->setChecked(r.devolucao);
    chkCredito->setChecked(r.credCiap);
    chkZerarTributos->setChecked(r.zerarTributos);
    TXTINFOADICIONAL->setPlainText(r.infoAdicional);

    poeTotaisNaTela(r.totais);
    lblTotTributos->setText(r.totalTributos);

    // Laying out the grid first brings it back to caption and empty row; each instalment then goes
    // in at the index of the trailing row, which keeps the order of the list.
    ConfiguraGradeDuplicatas();
    for (const DuplicataNFe& d : r.duplicatas)
        GRIDDUPLICATAS->adicionaCelulas({d.numero, d.vencimento, d.valor}, GRIDDUPLICATAS->Rows() - 1);
    txttotduplic->setText(r.totalDuplicatas);

    // The columns must exist before the items are written into them.
    Config_Grade();
    PoeItensNaGrade(r.itens);
    ConfiguraGradeCupons();
    for (const QString& c : r.cupons)
        gridcupom->adicionaCelulas({c}, gridcupom->Rows() - 1);
    lblRazaoTransp->setText(r.transportadora);
    ConfiguraGradeVeiculos();
    for (const VeiculoNFe& v : r.veiculos)
        GRIDVEICULOS->adicionaCelulas({v.marca, v.veiculo}, GRIDVEICULOS->Rows() - 1);
    ConfiguraGradeVolumes();
    for (int i = 0; i < r.volumes.size(); ++i) {
        const VolumeNFe& v = r.volumes[i];
        // The running number is the position in the list plus one, so the first volume shows 1.
        gridVolumes->adicionaCelulas({QString::number(i + 1), v.quantidade, v.especie, v.marca, v.numeracao,
                                      v.pesoBruto, v.pesoLiquido},
                                     gridVolumes->Rows() - 1);
    }

    VET_NOTAS_REFERENCIADAS().copiaDe(r.referenciadas);
    VET_NOTAS_PRODUTOR().copiaDe(r.produtor);
    VET_ENDERECOS_NFE().copiaDe(r.enderecos);
    // Set before the coupons are rebuilt, because the test below asks this identity whether the
    // note is new.
    m_identidade = r.identidade;
    // Emptied for a stored note too, whose coupons live in the grid alone. For a new note each
    // coupon is rebuilt from its text: the first 3 characters and the last 6, so "001/000123"
    // gives "001" and "000123". A coupon without a model at its index, or with an empty one,
    // becomes "2D".
    m_cuponsNovos.clear();
    if (!m_identidade.gravada)
        for (int i = 0; i < r.cupons.size(); ++i)
            m_cuponsNovos.append({i < r.modelosCupons.size() && !r.modelosCupons[i].isEmpty() ? r.modelosCupons[i]
                                                                                             : QStringLiteral("2D"),
                                  r.cupons[i].left(3), r.cupons[i].right(6)});
    // Comes last, when the identity and all the fields are already those of the note being shown.
    habilitaQuadrosDaNota();
}

// ---------------------------------------------------------------- the save

void FrmNotaFiscalEletronica::GravaRegistroNFe(const RascunhoNFe& nota)
{
    // Only the digits are stored, so "12.345.678/0001-00" becomes "12345678000100".
    QString digitos;
    for (QChar c : nota.emitenteCnpj)
        if (c.isDigit())
            digitos += c;
    // An empty CNPJ or certificate series is not written, which leaves the value remembered from
    // an earlier save in place.
    if (!digitos.isEmpty())
        core::GravaRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"), QStringLiteral("CNPJ"), digitos);
    if (!nota.serieCertificado.isEmpty())
        core::GravaRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"),
                            QStringLiteral("NoSerieCertificado"), nota.serieCertificado);
}

void FrmNotaFiscalEletronica::atualizaListasNotas()
{
    // Both lists are filtered by the emitter on the screen at the time of the call, so callers
    // that change the emitter must do so first.
    ListaNotasEmDigitacao(cnpjEmitente());
    ladoTransmissao().ListaNotasNaoTransmitidas(*this, cnpjEmitente());
    CMDAPLICAATODOS->setEnabled(false);
}

void FrmNotaFiscalEletronica::cmdConfirmar_Click()
{
    // The order matters: checks on a first snapshot, the question, renumbering and clean-up, a
    // second snapshot, the write, and only then the reset. Each refusal returns before the reset,
    // so the user can correct the note and confirm again.
    auto& ui = platform::interaction();
    core::Conexao& cx = core::CONEXAO_GERAL();
    const RascunhoNFe r = rascunho();

    if (const auto falha = VerificaCamposNota(cx, r)) {
        ui.show(this, falha->mensagem);
        // Failures 2 to 4 also clear the emitter's fields; another number, such as 5, only shows
        // its message.
        if (falha->numero >= 2 && falha->numero <= 4)
            LimpaCamposEmitente();
        return;
    }
    if (const auto falha = VerificaItensNota(cx, r)) {
        ui.show(this, *falha);
        return;
    }
    // The two totals are compared as text, so both fields must be formatted with the same number
    // of decimals. A note without instalments skips the check.
    if (!r.duplicatas.isEmpty() && r.totais.totalNota != r.totalDuplicatas) {
        ui.show(this, {QStringLiteral("ATENÇÃO"),
                       QStringLiteral("O VALOR DAS DUPLICATAS NÃO BATEM COM O TOTAL DA NOTA, FAVOR GERAR AS "
                                      "DUPLICATAS NOVAMENTE"),
                       Icon::Critical});
        btnduplc->setFocus();
        return;
    }
    // The mode is the first character of the box's text. An empty box gives a null character,
    // which counts as a mode other than 0, 1 and 2, so freight above zero is refused there as
    // well.
    const QChar modo = r.modalidadeFrete.isEmpty() ? QChar() : r.modalidadeFrete[0];
    const std::optional<core::Decimal> frete = core::Decimal::le(r.totais.frete);
    if (modo != u'0' && modo != u'1' && modo != u'2' && frete && *frete > core::Decimal()) {
        ui.show(this, {QStringLiteral("ATENÇÃO"),
                       QStringLiteral("ESSA MODALIDADE DE FRETE NÃO PERMITE O FRETE PREENCHIDO, VERIFIQUE."),
                       Icon::Critical});
        // The freight is zeroed first because the totals and then the item taxes are worked out
        // again from the changed screen. The save stops here, and the user has to confirm again
        // with the new values.
        TXTVALORFRETE->setText(core::FormataNumero(QStringLiteral("0"), CASAS_DECIMAIS_NFE()));
        SomaTotaisNota(QStringLiteral("FRETE"));
        RecalculaTributosItens();
        return;
    }
    // The recipient is looked up with the checks, before anything is written.
    const QString destinatario = CodigoDestinatarioNota(cx, r);
    if (destinatario.isEmpty()) {
        ui.show(this, {QStringLiteral("CAMPOS OBRIGATÓRIOS"),
                       QStringLiteral("ESTÁ FALTANDO NOME/RAZÃO DO DESTINATÁRIO, VERIFIQUE"), Icon::Critical});
        return;
    }
    // No is the default button, and anything other than Yes cancels the save, goes back to the
    // first tab and refreshes the lists.
    if (ui.show(this, {QStringLiteral("ATENÇÃO"), QStringLiteral("DESEJA SALVAR ESSA NOTA ?"), Icon::Critical,
                       {Button::Yes, Button::No}, Button::No})
        != Button::Yes) {
        SSTab2->setCurrentIndex(0);
        atualizaListasNotas();
        return;
    }

    // Renumbering and cleaning the additional text change the screen, so the note is read again
    // below; writing the first snapshot would store the old item numbers and the uncleaned text.
    RenumeraItens();
    TXTINFOADICIONAL->setPlainText(LimpaInfoAdicional(TXTINFOADICIONAL->toPlainText()));
    RascunhoNFe nota = rascunho();
    // With no certificate series in the window, the company row matching both CNPJ and name
    // supplies it. It is put only into this local note, not into m_serieCertificado, and may stay
    // empty when no row matches.
    if (nota.serieCertificado.isEmpty()) {
        const core::Registros c = cx.consulta(
            QStringLiteral("SELECT EMP_NSERIECERTIFICADO FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ? LIMIT 1"),
            {nota.emitenteCnpj, nota.emitenteNome});
        nota.serieCertificado = c.eof() ? QString() : c.texto(0);
    }
    // Filled inside the lambda, so it means something only after ExecutaGravacao has returned
    // true.
    GravacaoNFe gravacao;
    // A refused value or a failed statement is shown; nothing was written and
    // the note stays on the screen with its crash copy. A stored note takes
    // this terminal's copy away in its own commit.
    if (!core::ExecutaGravacao(this, [&] {
            gravacao = GravaNotaNFe(cx, nota, destinatario, CASAS_DECIMAIS_NFE(), core::NomeComputador());
        }))
        return;
    // A write that ran without error can still have declined the note. Only Gravada goes on to the
    // reset; the other results show a message and leave the note on the screen.
    switch (gravacao.resultado) {
    case ResultadoGravacaoNFe::Transmitida:
        ui.show(this, {QStringLiteral("Atenção"), MensagemNotaTransmitida(), Icon::Critical});
        return;
    case ResultadoGravacaoNFe::Alterada:
        ui.show(this, {QStringLiteral("Atenção"), MensagemNotaAlterada(), Icon::Warning});
        return;
    case ResultadoGravacaoNFe::NumeroOcupado: {
        // The message is built from the refused number before the fields change. Then the new
        // series and number go in, the instalments are renumbered after them, and the crash copy
        // is saved last so that it holds the new numbering. Nothing is saved again by itself: the
        // user confirms once more.
        const Numeracao proxima = ProximaNumeracao(nota.emitenteCnpj, nota.emitenteNome);
        ui.show(this, {QStringLiteral("Atenção"), MensagemNumeroOcupado(nota.serie, nota.numero, proxima.numero),
                       Icon::Warning});
        txtSerie->setText(proxima.serie);
        txtNumeroNFe->setText(proxima.numero);
        RenumeraParcelasNFe();
        GravaNotaQueda();
        return;
    }
    case ResultadoGravacaoNFe::Gravada:
        break;
    }

    // Committed: the remembered choices, the settings and the message.
    GRAVA_OPCOES_COMBO();
    // Uses the local note, so a certificate series found in the company row is remembered too.
    GravaRegistroNFe(nota);
    ui.show(this, {QStringLiteral("ATENÇÃO"), QStringLiteral("DADOS SALVOS COM SUCESSO"), Icon::Information});

    // No signals are blocked here, unlike in mostraRascunho(), so whatever is connected to the box
    // reacts to the change.
    chkDevolucao->setChecked(false);
    LimpaCorpoNota();
    EsvaziaVetoresNFe();
    // Without this the next note could be taken for the stored one, since rascunho() starts from
    // m_identidade; coupons left in m_cuponsNovos would likewise go into the next new note.
    m_identidade = {};
    m_cuponsNovos.clear();
    ApagaNotaQueda();

    if (ui.show(this, {QStringLiteral("Atenção"), QStringLiteral("Deseja criar outra nota?"), Icon::Question,
                       {Button::Yes, Button::No}, Button::No})
        == Button::Yes) {
        SSTab2->setCurrentIndex(0);
        SelecionaEmitentePadrao();
    } else {
        SSTab2->setCurrentIndex(2);
        const auto botoes = abaTransmissao->findChildren<QPushButton*>();
        // The button is found by its caption, so changing that text also means changing it here.
        // The first enabled match takes the focus; with none, the focus stays where it is.
        for (QPushButton* b : botoes)
            if (b->text() == QStringLiteral("TRANSMISSÃO") && b->isEnabled()) {
                b->setFocus();
                break;
            }
    }
    // Runs after either answer, and after SelecionaEmitentePadrao() on Yes, so the lists follow
    // the emitter that is now on the screen.
    atualizaListasNotas();
}

} // namespace nfe::entry
