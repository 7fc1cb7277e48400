// A stored note back in the NF-e window: opened again for editing from the
// list of notes being typed, copied from a transmitted note into a new one,
// and "EXCLUIR".
#include "frmnotafiscaleletronica.h"

#include "carreganfe.h"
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
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace nfe::entry {
namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO = QStringLiteral("ATENÇÃO");
const QString MASCARA_DATA = QStringLiteral("##/##/####");
const QString MASCARA_HORA = QStringLiteral("##:##:##");

// The comparison is exact, so a row whose situation is written any other way is passed over
// without a message.
bool situacaoDuplicavel(const QString& situacao)
{
    return situacao == QLatin1String("REJEITADO") || situacao == QLatin1String("AUTORIZADO")
        || situacao == QLatin1String("CANCELADO");
}

} // namespace

// True is returned only for a double click on the viewport of the grid of notes being typed, after
// it has been acted on. Anything else gives false and is left untouched.
bool FrmNotaFiscalEletronica::filtraCarga(QObject* objeto, QEvent* evento)
{
    if (objeto != GRIDNOTAMANUTENCAO->viewport() || evento->type() != QEvent::MouseButtonDblClick)
        return false;
    const int linha = GRIDNOTAMANUTENCAO->LinhaDoClique(evento);
    // A click that gives no row of 1 or more leaves the current row as it was, and the handler
    // below still runs on that row.
    if (linha >= 1)
        GRIDNOTAMANUTENCAO->setRow(linha);
    GRIDNOTAMANUTENCAO_DblClick();
    return true;
}

// Meant to run once for a window: Qt would keep a second connection beside the first, and one
// click would then ask and delete twice.
void FrmNotaFiscalEletronica::ligaCarga()
{
    connect(CMDEXCLUIR, &QPushButton::clicked, this, &FrmNotaFiscalEletronica::CMDEXCLUIR_Click);
}

// The note fields emptied for a note read back; the issuer, the two boxes of
// the issuer's choices and the crash copy stay.
void FrmNotaFiscalEletronica::esvaziaParaCarga()
{
    LimpaCorpoNota();
    VET_NOTAS_REFERENCIADAS().esvazia();
    VET_NOTAS_PRODUTOR().esvazia();
    // The identity goes before the load, so that a note that cannot be read does not leave the
    // former note's identity behind. The pending coupons go with it, or they would pass to the
    // next note.
    m_identidade = {};
    m_cuponsNovos.clear();
}

// The volume, carrier and vehicle grids of a note read back.
void FrmNotaFiscalEletronica::mostraTransporte(const NotaGravadaNFe& nota, bool comVeiculos)
{
    ConfiguraGradeVolumes();
    for (int i = 0; i < nota.volumes.size(); ++i) {
        const VolumeNFe& v = nota.volumes[i];
        // Rows go in at the index of the last row, which therefore stays last and holds no data.
        // The first column is a running count from 1 and does not come from the stored volume.
        gridVolumes->adicionaCelulas({QString::number(i + 1), v.quantidade, v.especie, v.marca, v.numeracao,
                                      v.pesoBruto, v.pesoLiquido},
                                     gridVolumes->Rows() - 1);
    }
    ConfiguraGradeVeiculos();
    lblRazaoTransp->setText(nota.transportadora);
    // A copy comes with false here: its vehicle grid is set up but stays empty, while the volumes
    // and the carrier's name are shown in both cases.
    if (comVeiculos)
        for (const VeiculoNFe& v : nota.veiculos)
            GRIDVEICULOS->adicionaCelulas({v.marca, v.veiculo}, GRIDVEICULOS->Rows() - 1);
    for (QWidget* w : std::initializer_list<QWidget*> {frmVolumes, txtQtd, txtEspecie, txtMarca, txtNumero,
                                                       txtPesoBruto, txtPesoLiquido})
        w->setEnabled(true);
}

// Reads the stored note of this code into the emptied window; false when it is
// not stored (or the issuer shown refuses it).
bool FrmNotaFiscalEletronica::carregaNotaGravada(const CodigoNotaNFe& codigo, bool copia)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    // The issuer's code is found from the CNPJ and name now in the window. The note is searched
    // under that code, so a note stored under another issuer is not found.
    const QString emitente = CodigoEmitentePorCnpjENome(cnpjEmitente(), nomeEmitente());
    // A copy must match the IE as well as name and CNPJ. When no row matches, the load goes on
    // with an empty default CST.
    const core::Registros firma = cx.consulta(
        copia ? QStringLiteral("SELECT EMP_CST_PADRAO, EMP_INFONFE FROM EMPRESAS WHERE EMP_NOM = ? AND EMP_CNPJ = ? "
                               "AND EMP_IE = ? LIMIT 1")
              : QStringLiteral("SELECT EMP_CST_PADRAO, EMP_INFONFE FROM EMPRESAS WHERE EMP_NOM = ? AND EMP_CNPJ = ? "
                               "LIMIT 1"),
        copia ? QVariantList {nomeEmitente(), cnpjEmitente(), lblEmitenteIE->text()}
              : QVariantList {nomeEmitente(), cnpjEmitente()});
    const QString cstPadrao = firma.eof() ? QString() : firma.texto(0);
    // With no issuer code the read is skipped and counts as "not stored". At this point this
    // method has changed nothing, but both callers have already emptied the window.
    const std::optional<NotaGravadaNFe> lida =
        emitente.isEmpty() ? std::nullopt
                           : LeNotaGravadaNFe(cx, codigo.serie, codigo.numero, emitente, cstPadrao,
                                              copia ? LeituraNFe::Copia : LeituraNFe::Edicao, CASAS_DECIMAIS_NFE());
    if (!lida)
        return false;
    const NotaGravadaNFe& nota = *lida;
    const auto c = [&nota](const char* coluna) { return nota.campo(QString::fromLatin1(coluna)); };

    // These lists outlive the call and are filled before the issuer is checked, which is why the
    // refusal below calls EsvaziaVetoresNFe before it returns.
    VET_NOTAS_REFERENCIADAS().copiaDe(nota.referenciadas);
    VET_NOTAS_PRODUTOR().copiaDe(nota.produtor);
    VET_ENDERECOS_NFE().copiaDe(nota.enderecos);

    // A copy needs txtNumeroNFe filled once this has run, because its instalment numbers are built
    // from that box. An edit puts the stored number there further down.
    MOSTRA_EMI_EMPRESA(c("NFE_EMITENTE"));
    if (copia && (cnpjEmitente().isEmpty() || txtNumeroNFe->text().isEmpty())) {
        // The issuer's register refused it: no number to copy the note under.
        EsvaziaVetoresNFe();
        return false;
    }

    // The fields are filled as read: none reacts as if typed.
    std::vector<std::unique_ptr<QSignalBlocker>> quietos;
    // The blockers are kept in a vector so that they can be lifted together by quietos.clear(),
    // before the recipient is loaded, and not at the end of the method. An early return would lift
    // them too.
    for (QObject* o : std::initializer_list<QObject*> {txtSerie, txtNumeroNFe, txtNaturezaOperacao, chkCredito,
                                                       TXTINFOADICIONAL})
        quietos.push_back(std::make_unique<QSignalBlocker>(o));

    // The issue date becomes today's for an edit as well as for a copy; the stored one is not
    // shown.
    const QString hoje = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    mskDtEmissao->setText(hoje);
    txtNaturezaOperacao->setText(c("NFE_NATUOPER"));
    poeCombo(cmbTipoDucumento, c("NFE_TIPODOC"));
    if (!copia)
        CMDAPLICAATODOS->setEnabled(true);
    // A copy drops a departure date that has passed: if today is 10/05/2024, 09/05/2024 is blanked
    // and 10/05/2024 stays. Text that is no valid date is blanked too, since an invalid QDate
    // sorts before any valid one. An edit keeps the stored text.
    QString saida = c("NFE_DTSAIDAENTRADA");
    if (copia && !saida.isEmpty()
        && QDate::fromString(saida, QStringLiteral("dd/MM/yyyy")) < platform::hoje())
        saida.clear();
    mskSaidaEntrada->setMask(MASCARA_DATA);
    mskSaidaEntrada->setText(saida);
    if (copia) {
        const QString hora = c("NFE_HORASAIDAENTRADA");
        MSKHORASAIDAENTRADA->setMask(MASCARA_HORA);
        // Only the length and the two colons are tested: "08:30:00" is shown, while "8:30:00" has
        // 7 characters and leaves the box blank.
        MSKHORASAIDAENTRADA->setText(hora.size() == 8 && hora[2] == u':' && hora[5] == u':' ? hora : QString());
    }
    poeCombo(cmbFormaPag, c("NFE_FORMAPAG"));
    poeCombo(cmbFormaEmiss, c("NFE_FORMAEMISS"));
    poeCombo(cmbFinalidadeEmiss, c("NFE_FINALIDADEEMISS"));
    // The order matters: the state is chosen first, then the city list is loaded, and only then
    // can the city be picked. Its entry is the name and the code joined, so name "ABC" with code
    // 123 looks for "ABC - 123".
    poeCombo(cmbUF, c("NFE_UF"));
    CarregaCidadesUF();
    const core::Registros cidade = cx.consulta(
        QStringLiteral("SELECT CID_NOM FROM CIDADES WHERE CID_COD = ? LIMIT 1"), {c("NFE_MUNICIPIO")});
    poeCombo(CMBCIDADES, cidade.eof() ? QString()
                                      : cidade.texto(0) + QStringLiteral(" - ") + c("NFE_MUNICIPIO"));
    lblTipoDocumento->setText(c("NFE_DESTTIPODOC"));
    TXTBASECALCULOICMS->setText(c("NFE_BCICMS"));
    TXTVALORICMS->setText(c("NFE_VALORICMS"));
    TXTBASECALCULOICMSST->setText(c("NFE_BCICMSST"));
    TXTVALORICMSST->setText(c("NFE_VALORICMSST"));
    TXTTOTALPRODUTOS->setText(c("NFE_TOTALPRODUTOS"));
    TXTVALORSEGURO->setText(c("NFE_VALORSEGURO"));
    TXTOUTRASDESPESAS->setText(c("NFE_OUTRASDESP"));
    TXTTOTALIPI->setText(c("NFE_TOTALIPI"));
    // The stored PIS and COFINS totals are shown for an edit only; a copy does not take them over.
    if (!copia) {
        TXTTOTPIS->setText(c("NFE_TOTALPIS"));
        TXTTOTCOFINS->setText(c("NFE_TOTALCOFINS"));
    }
    txtValDesconto->setText(c("NFE_VALDESCONTO"));
    poeCombo(CMBMODALIDADEFRETE, c("NFE_MODFRETE"));
    TXTVALORFRETE->setText(c("NFE_VALORFRETE"));
    LBLTOTALNOTA->setText(c("NFE_TOTALNOTA"));
    txtSerie->setText(SerieComZeros(codigo.serie));
    if (copia) {
        poeCombo(cmbTipoVenda, c("NFE_TIPO_VENDA"));
        poeCombo(cmbTipoConsumidor, c("NFE_TIPO_CONSUMIDOR"));
        TXTINFOADICIONAL->setPlainText(c("NFE_INFOADD"));
    } else {
        // Only an edit takes the stored number. A copy keeps the one already in the box, though it
        // does take the series of the note it came from.
        txtNumeroNFe->setText(NumeroComZeros(codigo.numero));
        const QString info = c("NFE_INFOADD");
        // An edit with no additional text falls back to the issuer's EMP_INFONFE, the second
        // column read above. A copy takes the stored text even when it is empty.
        TXTINFOADICIONAL->setPlainText(info.isEmpty() && !firma.eof() ? firma.texto(1) : info);
        // A note stored without a sale type takes the one text the save accepts.
        poeCombo(cmbTipoVenda, c("NFE_TIPO_VENDA").isEmpty() ? QStringLiteral("1=Operação presencial;")
                                                              : c("NFE_TIPO_VENDA"));
        poeCombo(cmbTipoConsumidor, c("NFE_TIPO_CONSUMIDOR").isEmpty() ? QStringLiteral("1-É consumidor Final")
                                                                        : c("NFE_TIPO_CONSUMIDOR"));
        txtPedidoNfe->setText(c("NFE_PEDIDO"));
    }

    // Instalments: a copy is a new note, which holds them under its new
    // number on the screen until its save writes them.
    if (copia) {
        ConfiguraGradeDuplicatas();
        // The instalment number is rebuilt from the new note's number, but due date and value stay
        // those of the old note, so they may need correcting by hand.
        for (const DuplicataNFe& d : nota.duplicatas)
            GRIDDUPLICATAS->adicionaCelulas({NumeroDuplicataCopiada(txtNumeroNFe->text(), d.numero), d.vencimento,
                                             d.valor},
                                            GRIDDUPLICATAS->Rows() - 1);
        m_identidade = {};
    } else {
        // From here the window holds a stored note. "EXCLUIR" and the coupon code work from this
        // identity, so it must be set before the coupons are loaded below.
        m_identidade = {true, codigo.serie, codigo.numero, c("NFE_EMITENTE"), nota.carimbo};
    }
    CarregaDuplicatasNFe();

    // Signals are live again for the recipient's load. The second argument is true only when the
    // stored type is "F".
    quietos.clear();
    CarregaDestinatario(c("NFE_DESTINATARIO"), c("NFE_DESTTIPO") == QLatin1String("F"));
    if (!copia) {
        // The earlier blockers are gone by now, so the box needs its own; without it, ticking it
        // here would emit its signals as if the user had clicked. A copy does not take this choice
        // over.
        const QSignalBlocker quieto(chkCredito);
        chkCredito->setChecked(c("NFE_CRED_CIAP") == QLatin1String("S"));
    }

    Config_Grade();
    PoeItensNaGrade(nota.itens);

    if (copia) {
        SSTab2->setCurrentIndex(0);
        // A copy is summed here, once its items are in the grid. For an edit,
        // GRIDNOTAMANUTENCAO_DblClick does it after this method returns.
        SomaTotaisNota(QString());
        LimpaCamposCupom();
        // A copy brings no coupons along: its identity is empty and the caller has cleared the
        // pending list.
        CarregaCuponsNFe();
        for (QWidget* w : std::initializer_list<QWidget*> {frameDadosNota, frameProdutos, frameValores, frameDadosAdd,
                                                           frmDadosCli})
            w->setEnabled(true);
        mostraTransporte(nota, false);
        const QString pagamento = cmbFormaPag->currentText();
        // A payment text starting with 0 turns the instalment controls off; one starting with 1
        // turns them on, and so does an empty text.
        const bool aPrazo = !pagamento.startsWith(QLatin1Char('0'));
        for (QWidget* w : std::initializer_list<QWidget*> {FrameDuplicatas, btnduplc, CMDZERADUPL})
            w->setEnabled(aPrazo);
        CMDAPLICAATODOS->setEnabled(true);
    } else {
        // Needs both the item grid and the credit box filled. With the box ticked, the item taxes
        // stay as they were stored.
        if (!chkCredito->isChecked())
            RecalculaTributosItens();
        LimpaCamposCupom();
        CarregaCuponsNFe();
        mostraTransporte(nota, true);
        // This does more than display: it can write the coupon mark on the stored items, and when
        // the note has coupons it replaces the CFOPs and the nature of operation filled in above.
        AjustaItensCupomNFe();
    }
    // The cut references are only a warning; the note counts as loaded all the same.
    if (nota.referenciasCortadas)
        platform::interaction().show(this, {ATENCAO, MensagemReferenciasCortadas(), Icon::Warning});
    return true;
}

void FrmNotaFiscalEletronica::GRIDNOTAMANUTENCAO_DblClick()
{
    auto& ui = platform::interaction();
    bool sim = false;
    // More than 2 rows means at least one note between the heading and the closing row. With fewer
    // nothing is asked, and the method goes straight to enabling the frames, as it does after a
    // "No".
    if (GRIDNOTAMANUTENCAO->Rows() > 2)
        sim = ui.show(this, {ATENCAO, QStringLiteral("VOCÊ DESEJA EDITAR ESSA NOTA ?"), Icon::Question,
                             {Button::Yes, Button::No}, Button::No})
            == Button::Yes;
    if (sim) {
        const int linha = GRIDNOTAMANUTENCAO->Row();
        const QString texto =
            linha >= 1 ? core::CelulaPorTitulo(GRIDNOTAMANUTENCAO, linha, QStringLiteral("CÓDIGO")) : QString();
        const std::optional<CodigoNotaNFe> codigo = LeCodigoNotaNFe(texto);
        // A malformed code stops here, with the window still intact. An empty one passes: no
        // message is shown, the window is emptied and nothing is loaded into it.
        if (!texto.isEmpty() && !codigo) {
            ui.show(this, {ATENCAO,
                           QStringLiteral("O código de nota \"%1\" não tem série de 3 e número de 9 dígitos; "
                                          "nada foi carregado.")
                               .arg(texto),
                           Icon::Critical});
            return;
        }
        esvaziaParaCarga();
        // The result is not used: a note that could not be read leaves the window emptied, and the
        // steps below run just the same.
        if (codigo)
            carregaNotaGravada(*codigo, false);
        SSTab2->setCurrentIndex(0);
        SomaTotaisNota(QString());
    }
    for (QWidget* w : std::initializer_list<QWidget*> {frameDadosNota, frameProdutos, frameValores, frameDadosAdd,
                                                       frmDadosCli})
        w->setEnabled(true);
    // Comes last so that the crash copy matches what the window now shows.
    GravaNotaQueda();
}

void FrmNotaFiscalEletronica::DuplicaNotaTransmitida(const core::Grade& transmitidas)
{
    auto& ui = platform::interaction();
    if (transmitidas.Rows() < 2)
        return;
    // Row 0 is the heading and the last row holds no note: with Rows() at 5, rows 1 to 3 are
    // visited.
    for (int linha = 1; linha <= transmitidas.Rows() - 2; ++linha) {
        if (core::CelulaPorTitulo(&transmitidas, linha, QStringLiteral("SELEC")) != QLatin1String("X")
            || !situacaoDuplicavel(core::CelulaPorTitulo(&transmitidas, linha, QStringLiteral("SITUAÇÃO"))))
            continue;
        // Marks are counted whatever the situation of their row. One "AUTORIZADO" and one row in
        // another situation, both marked, are therefore refused as two.
        int marcadas = 0;
        for (int i = 1; i < transmitidas.Rows(); ++i)
            if (transmitidas.TextMatrix(i, 0) == QLatin1String("X"))
                ++marcadas;
        if (marcadas > 1) {
            ui.show(this, {ATENCAO,
                           QStringLiteral("VOCÊ SÓ PODE DUPLICAR UMA NOTA DE CADA VEZ, VERIFIQUE AS NOTAS "
                                          "SELECIONADAS"),
                           Icon::Critical});
            return;
        }
        if (ui.show(this, {ATENCAO, QStringLiteral("VOCÊ DESEJA DUPLICAR ESSA NOTA ?"), Icon::Question,
                           {Button::Yes, Button::No}, Button::No})
            != Button::Yes)
            continue;
        const QString texto = core::CelulaPorTitulo(&transmitidas, linha, QStringLiteral("CÓDIGO"));
        const std::optional<CodigoNotaNFe> codigo = LeCodigoNotaNFe(texto);
        if (!codigo) {
            ui.show(this, {ATENCAO,
                           QStringLiteral("O código de nota \"%1\" não tem série de 3 e número de 9 dígitos; "
                                          "nada foi copiado.")
                               .arg(texto),
                           Icon::Critical});
            return;
        }
        esvaziaParaCarga();
        // When the load fails the window has already been emptied. The loop goes on to the next
        // row, and neither the instalment warning nor the crash copy follows.
        if (!carregaNotaGravada(*codigo, true))
            continue;
        // More than 2 rows means at least one instalment was copied.
        if (GRIDDUPLICATAS->Rows() > 2)
            ui.show(this, {ATENCAO, QStringLiteral("CONFIRA AS DUPLICATAS"), Icon::Critical});
        GravaNotaQueda();
    }
}

void FrmNotaFiscalEletronica::CMDEXCLUIR_Click()
{
    auto& ui = platform::interaction();
    if (ui.show(this, {ATENCAO, QStringLiteral("DESEJA EXCLUIR ESSES DADOS ?"), Icon::Question,
                       {Button::Yes, Button::No}, Button::No})
        != Button::Yes)
        return;
    // Only the stored note the window holds is deleted: a new note that merely
    // carries a stored note's series and number touches nothing of it.
    const IdentidadeNFe id = rascunho().identidade;
    // A note that was never stored skips the database and only has the window cleared.
    if (id.gravada) {
        // A result of Ausente is treated like a deletion: the window is cleared and the lists are
        // read again. If the write itself fails, the method returns with the note still on the
        // screen.
        ResultadoExclusaoNFe resultado = ResultadoExclusaoNFe::Ausente;
        if (!core::ExecutaGravacao(this, [&] {
                resultado = ExcluiNotaNFe(core::CONEXAO_GERAL(), id.serie, id.numero, id.emitente);
            }))
            return;
        // A transmitted note is refused, and the window keeps it as it was.
        if (resultado == ResultadoExclusaoNFe::Transmitida) {
            ui.show(this, {QStringLiteral("Atenção"), QStringLiteral("Essa nota já foi transmitida, impossivel excluir."),
                           Icon::Critical});
            return;
        }
    }

    LimpaCorpoNota();
    m_identidade = {};
    m_cuponsNovos.clear();

    // The lists are read after the deletion, so the removed note drops out of them.
    ladoTransmissao().ListaNotasNaoTransmitidas(*this, cnpjEmitente());
    ListaNotasEmDigitacao(cnpjEmitente());
    ladoTransmissao().ListaNotasTransmitidas(*this, cnpjEmitente(), true, false);
    CarregaDuplicatasNFe();
    // The crash copy goes too, or it would still hold the note just discarded.
    ApagaNotaQueda();
    EsvaziaVetoresNFe();
}

} // namespace nfe::entry
