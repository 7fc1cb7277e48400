// The older NF-e window's issuer and numbering, and the note header fields
// with their handlers.
#include "frmnotafisc.h"

#include "ladotransmissaonotafisc.h"
#include "numeracaonotafisc.h"

#include "nfe/entry/anexosnfe.h"
#include "nfe/entry/completatexto.h"
#include "nfe/entry/emitentenfe.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/numeracaonfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/gravacao.h"
#include "core/registro.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/listas.h"
#include "widgets/mascara.h"
#include "widgets/pesquisasprontas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace nfe_legacy::entry {
namespace {

using platform::Button;
using platform::Icon;

// Both masks are handed back to the boxes whenever the header is emptied, so a date is typed as
// 31/12/2024 and a time as 23:59:59.
const QString MASCARA_DATA_CABECALHO_NOTAFISC = QStringLiteral("##/##/####");
const QString MASCARA_HORA_CABECALHO_NOTAFISC = QStringLiteral("##:##:##");
// On focus these two are passed to pintaCampo in one order and on leaving in the other, so the
// box's colours are swapped.
constexpr int VERDE_NOTAFISC = 65280;
constexpr int PRETO_NOTAFISC = 0;

// The index goes first because selecting an entry rewrites the edit text. A text that is not
// listed gives index -1 from findText, which drops the old choice, and setEditText then still
// shows it in an editable combo.
void poeNaCaixaNotaFisc(QComboBox* c, const QString& texto)
{
    c->setCurrentIndex(c->findText(texto));
    c->setEditText(texto);
}

void reiniciaMascaraNotaFisc(core::MascaraEdit* m, const QString& mascara)
{
    m->setMask(mascara);
    m->setText(QString());
}

// Switching to another window, a message box included, or opening a popup such as a combo's list
// also sends a FocusOut. Neither counts as leaving the field, otherwise the warnings of the series
// and number boxes could set off their own leave handling again.
bool deixaOCampoNotaFisc(const QFocusEvent* f)
{
    return f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason;
}

} // namespace

QString FrmNotaFisc::cnpjEmitente() const { return lblEmitenteCNPJ->text(); }

QString FrmNotaFisc::nomeEmitente() const { return lblEmitenteNome->text(); }

// The issuer is looked up again on each call from the two labels, so whatever empties or changes
// them changes the answer at once. Callers must expect an empty code while no CNPJ is shown.
QString FrmNotaFisc::codigoEmitente() const
{
    if (cnpjEmitente().isEmpty())
        return QString();
    return nfe::entry::CodigoEmitentePorCnpjENome(cnpjEmitente(), nomeEmitente());
}

// The key is built from what the boxes show, not from the loaded identity: series 1 and number 123
// give "001000000123". An empty or non-numeric box converts to 0, so check validity first where
// that matters.
QString FrmNotaFisc::codigoNota() const
{
    return nfe::entry::SerieComZeros(txtSerie->text().toLongLong())
        + nfe::entry::NumeroComZeros(txtNumeroNFe->text().toLongLong());
}

bool FrmNotaFisc::notaGravadaNaTela() const
{
    // Series and number are compared as numbers, so "1" matches a stored series shown as "001".
    // The validity tests stand before the conversions because bad text would otherwise read as 0,
    // and the issuer lookup comes last so that it runs only when everything else already matches.
    return m_identidade.gravada && nfe::entry::SerieValida(txtSerie->text())
        && nfe::entry::NumeroValido(txtNumeroNFe->text()) && txtSerie->text().toLongLong() == m_identidade.serie
        && txtNumeroNFe->text().toLongLong() == m_identidade.numero && codigoEmitente() == m_identidade.emitente;
}

// ---------------------------------------------------------------- issuer

void FrmNotaFisc::MOSTRA_EMI_EMPRESA(const QString& codigo)
{
    // The old issuer goes first, so an empty or unknown code ends with none shown. The two calls
    // at the end still run then, and ProximoNumeroNFe empties the header instead of numbering it.
    LimpaEmitente();
    core::Registros r;
    if (!codigo.isEmpty())
        r = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                           "EMP_NSERIECERTIFICADO FROM EMPRESAS WHERE EMP_COD = ?"),
            {codigo});
    if (!r.eof()) {
        // A refused issuer returns early: its labels are never filled, and neither the list of
        // untransmitted notes nor the numbering is refreshed for it.
        if (const auto recusa = nfe::entry::RecusaDoEmitente(r)) {
            platform::interaction().show(this, *recusa);
            LimpaEmitente();
            return;
        }
        lblEmitenteNome->setText(r.texto(QStringLiteral("EMP_NOM")).toUpper());
        lblEmitenteCNPJ->setText(r.texto(QStringLiteral("EMP_CNPJ")));
        lblEmitenteIE->setText(r.texto(QStringLiteral("EMP_IE")));
        m_serieCertificado = r.texto(QStringLiteral("EMP_NSERIECERTIFICADO"));
    }
    // The labels must already be filled here, since both the list and the next number are taken
    // from the issuer they show.
    ladoTransmissaoNotaFisc().ListaNotasNaoTransmitidas(*this, cnpjEmitente());
    ProximoNumeroNFe();
}

// Call this after the header is filled, because the payment text decides the installment controls.
// They are opened with the other frames first and then closed again for an empty or at-sight
// payment; any other text leaves them open, while cmbFormaPag_Click opens them only for "1-À
// Prazo".
void FrmNotaFisc::habilitaQuadrosDaNota()
{
    const bool comEmitente = !cnpjEmitente().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*> {frameDadosNota, frameProdutos, frameValores, frameDadosAdd,
                                                       frmDadosCli, FrameDuplicatas, btnduplc, CMDZERADUPL})
        w->setEnabled(comEmitente);
    const QString pagamento = cmbFormaPag->currentText();
    if (pagamento.isEmpty() || pagamento == QStringLiteral("0-À Vista"))
        for (QWidget* w : std::initializer_list<QWidget*> {FrameDuplicatas, btnduplc, CMDZERADUPL})
            w->setEnabled(false);
}

// Starts a new note and settles its issuer. When an issuer is already on the screen the user picks
// one in the search; otherwise the default firm, or failing that a firm found by its stored notes,
// is taken.
void FrmNotaFisc::SelecionaEmitentePadrao()
{
    LimpaDestinatario();
    LimpaCabecalhoNota();
    LimpaLinhaItem();
    Config_Grade();
    LimpaValoresNota();
    TXTINFOADICIONAL->clear();
    // The identity is dropped before the crash copy is written, so the emptied screen is not kept
    // as the stored note that was open before.
    m_identidade = {};
    GravaNotaQueda();

    if (!cnpjEmitente().isEmpty()) {
        MOSTRA_EMI_EMPRESA(core::PesquisaEmpresa());
    } else {
        core::Conexao& cx = core::CONEXAO_GERAL();
        core::Registros padrao =
            cx.consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_PADRAO_NFE = 'S' LIMIT 1"));
        // With a default firm the loop below has that single row; without one it walks through
        // every firm, from the highest code down.
        core::Registros firmas =
            padrao.eof() ? cx.consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS ORDER BY EMP_COD DESC"))
                         : cx.consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_COD = ? "
                                                      "ORDER BY EMP_COD DESC"),
                                       {padrao.campo(0)});
        if (firmas.eof()) {
            platform::interaction().show(this, {QStringLiteral("Operação não pode prosseguir!"),
                                                QStringLiteral("Nenhuma empresa cadastrada, Verifique"),
                                                Icon::Critical});
            habilitaQuadrosDaNota();
            return;
        }
        // Each firm is shown in turn, and the walk stops at the first with a stored note. With
        // firms 3, 2 and 1 and notes only for 2, it shows 3, then 2, and stops. When none has
        // notes the last one shown, firm 1, stays.
        for (; !firmas.eof(); firmas.proximo()) {
            const QString codigo = firmas.texto(0);
            MOSTRA_EMI_EMPRESA(codigo);
            if (!cx.consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? LIMIT 1"),
                             {codigo})
                     .eof())
                break;
        }
        // A refused firm leaves the labels empty, even the default one or the one that ended the
        // loop, so the choice falls back to the user.
        if (cnpjEmitente().isEmpty())
            MOSTRA_EMI_EMPRESA(core::PesquisaEmpresa());
    }
    habilitaQuadrosDaNota();
    // The copy written above held the emptied note; this one holds the issuer and the proposed
    // header.
    GravaNotaQueda();
}

// ---------------------------------------------------------------- numbering

void FrmNotaFisc::ProximoNumeroNFe()
{
    // The flag keeps txtNaturezaOperacao_Change from completing a nature set by the program. The
    // rollback restores its earlier value on both ways out, so nested calls do not switch it off
    // too soon.
    QScopedValueRollback programa(m_naturezaPeloPrograma, true);
    // Without an issuer there is nothing to number, so the header is emptied along with the NCM
    // and the additional text.
    if (cnpjEmitente().isEmpty()) {
        txtSerie->clear();
        txtNumeroNFe->clear();
        reiniciaMascaraNotaFisc(mskDtEmissao, MASCARA_DATA_CABECALHO_NOTAFISC);
        reiniciaMascaraNotaFisc(mskSaidaEntrada, MASCARA_DATA_CABECALHO_NOTAFISC);
        reiniciaMascaraNotaFisc(MSKHORASAIDAENTRADA, MASCARA_HORA_CABECALHO_NOTAFISC);
        for (QComboBox* c : {cmbTipoDucumento, cmbFormaPag, cmbFormaEmiss, cmbFinalidadeEmiss, cmbUF, CMBCIDADES,
                             cmbTipoConsumidor, cmbTipoVenda})
            poeNaCaixaNotaFisc(c, QString());
        TXTNCMPROD->clear();
        txtNaturezaOperacao->clear();
        TXTINFOADICIONAL->clear();
        return;
    }
    core::Conexao& cx = core::CONEXAO_GERAL();
    const NumeracaoNotaFisc n = ProximaNumeracaoNotaFisc(cx, codigoEmitente());
    txtSerie->setText(n.serie);
    txtNumeroNFe->setText(n.numero);

    const QString hoje = platform::agora().date().toString(QStringLiteral("dd/MM/yyyy"));
    mskDtEmissao->setText(hoje);
    mskSaidaEntrada->setText(hoje);
    MSKHORASAIDAENTRADA->setText(QStringLiteral("00:00:00"));
    // These defaults must be spelled exactly like the texts tested elsewhere: the payment
    // handlers, for one, compare the whole string, accents included.
    poeNaCaixaNotaFisc(cmbTipoDucumento, QStringLiteral("1-Saida"));
    // The firm name in the ini, compared in upper case, picks the starting payment: term for one
    // firm, at sight for the others.
    poeNaCaixaNotaFisc(cmbFormaPag, core::ini().INI_EMPRESA.toUpper() == QLatin1String("BRUNDELA")
                                        ? QStringLiteral("1-À Prazo")
                                        : QStringLiteral("0-À Vista"));
    poeNaCaixaNotaFisc(cmbFormaEmiss, QStringLiteral("1 - Normal"));
    poeNaCaixaNotaFisc(cmbFinalidadeEmiss, QStringLiteral("1-NF-e Normal"));

    core::Registros emp = cx.consulta(QStringLiteral("SELECT EMP_UF, EMP_CID, EMP_NATUREZA_PADRAO, EMP_INFONFE "
                                                     "FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ? LIMIT 1"),
                                      {cnpjEmitente(), nomeEmitente()});
    const QString uf = emp.eof() ? QString() : emp.texto(0);
    poeNaCaixaNotaFisc(cmbUF, uf);
    // The city list of the state has to be loaded before the city is set below, or findText would
    // search the list of the previous state. The query below builds the same "name - code" text as
    // the list entries, so the issuer's city is found by exact match.
    cmbUF_Click();
    // A city of the issuer that the state does not list leaves the box empty.
    core::Registros cidade = cx.consulta(QStringLiteral("SELECT CONCAT_WS(' - ', CID_NOM, CID_COD) FROM CIDADES "
                                                        "WHERE CID_EST = ? AND CID_NOM = ? LIMIT 1"),
                                         {uf, emp.eof() ? QString() : emp.texto(1)});
    poeNaCaixaNotaFisc(CMBCIDADES, cidade.eof() ? QString() : cidade.texto(0));
    TXTNCMPROD->clear();
    txtNaturezaOperacao->setText(emp.eof() ? QString() : emp.texto(2));
    TXTINFOADICIONAL->setPlainText(emp.eof() ? QString() : emp.texto(3));
    poeNaCaixaNotaFisc(cmbTipoConsumidor, QStringLiteral("1-É consumidor Final"));
    poeNaCaixaNotaFisc(cmbTipoVenda, QStringLiteral("1-Presencial"));
}

void FrmNotaFisc::NumeracaoDoFornecedor()
{
    const QString registro =
        core::LeRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"), QStringLiteral("Serie"));
    QString gravar;
    // The registry value goes in as a hint for the series, and gravar comes back filled only when
    // a new value has to be kept. An empty one leaves the registry as it is.
    const NumeracaoNotaFisc n = NumeracaoPeloFornecedor(core::CONEXAO_GERAL(), cnpjEmitente(), registro, &gravar);
    txtSerie->setText(n.serie);
    txtNumeroNFe->setText(n.numero);
    if (!gravar.isEmpty())
        core::GravaRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"), QStringLiteral("Serie"), gravar);
}

// ---------------------------------------------------------------- header

void FrmNotaFisc::LimpaCabecalhoNota()
{
    // As in ProximoNumeroNFe, emptying the nature must not start its text completion.
    QScopedValueRollback programa(m_naturezaPeloPrograma, true);
    txtSerie->clear();
    txtNumeroNFe->clear();
    txtNaturezaOperacao->clear();
    txtPedidoNfe->clear();
    // These are the same eight boxes that ProximoNumeroNFe empties when there is no issuer. The
    // freight modality is not among them and keeps its choice.
    for (QComboBox* c : {cmbTipoDucumento, cmbFormaPag, cmbFormaEmiss, cmbFinalidadeEmiss, cmbUF, CMBCIDADES,
                         cmbTipoVenda, cmbTipoConsumidor})
        poeNaCaixaNotaFisc(c, QString());
    reiniciaMascaraNotaFisc(mskDtEmissao, MASCARA_DATA_CABECALHO_NOTAFISC);
    reiniciaMascaraNotaFisc(mskSaidaEntrada, MASCARA_DATA_CABECALHO_NOTAFISC);
    reiniciaMascaraNotaFisc(MSKHORASAIDAENTRADA, MASCARA_HORA_CABECALHO_NOTAFISC);
}

void FrmNotaFisc::cmbUF_Click()
{
    const QString uf = cmbUF->currentText();
    if (uf.isEmpty())
        return;
    core::Conexao& cx = core::CONEXAO_GERAL();
    core::Registros estado = cx.consulta(QStringLiteral("SELECT EST_SIGL FROM ESTADOS WHERE EST_SIGL = ? LIMIT 1"), {uf});
    // A text that is not a known state, such as one half typed, leaves the present city list
    // untouched.
    if (estado.eof())
        return;
    // Cities without a code are left out: CONCAT_WS skips a NULL, so such an entry would show the
    // bare name with no code behind it.
    core::Registros r = cx.consulta(QStringLiteral("SELECT CONCAT_WS(' - ', CID_NOM, CID_COD) FROM CIDADES "
                                                   "WHERE CID_EST = ? AND CID_COD IS NOT NULL AND CID_COD <> ''"),
                                    {estado.texto(0)});
    // The shown city is kept aside because clear also empties the edit text. It is put back even
    // when the new state does not list it, and then stands as free text with no entry selected.
    const QString atual = CMBCIDADES->currentText();
    CMBCIDADES->clear();
    core::PreencheListaRecordset(r, CMBCIDADES);
    poeNaCaixaNotaFisc(CMBCIDADES, atual);
}

void FrmNotaFisc::cmbTipoDucumento_Click()
{
    CMDAPLICAATODOS->setEnabled(true);
    // The IPI CST list depends on the document type, so it is rebuilt at each change of it.
    CarregaCstIpi();
}

void FrmNotaFisc::cmbFormaPag_Click()
{
    const bool aPrazo = cmbFormaPag->currentText() == QStringLiteral("1-À Prazo");
    for (QWidget* w : std::initializer_list<QWidget*> {FrameDuplicatas, btnduplc, CMDZERADUPL})
        w->setEnabled(aPrazo);
    // Only a payment other than term drops the installments. When a stored note refuses the
    // deletion the grid is not reset, so it goes on showing the rows that are still stored.
    if (!aPrazo && ApagaDuplicatasDaNota())
        ConfiguraGradeDuplicatas();
}

// A new note holds its installments on the screen until it is saved: they are
// only emptied. A stored note's rows are deleted when it is still the note
// loaded and not transmitted.
bool FrmNotaFisc::ApagaDuplicatasDaNota()
{
    // A stored note whose series, number or issuer was changed on the screen also counts as new
    // here, so the rows of the original note stay untouched.
    if (!notaGravadaNaTela()) {
        txttotduplic->clear();
        return true;
    }
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString codigo = codigoNota();
    const QString emitente = m_identidade.emitente;
    // The total is emptied only after the write went through; a refusal leaves the screen matching
    // the stored rows.
    if (!escreveNaNotaEmEdicao([&] { nfe::entry::ApagaDuplicatas(cx, codigo, emitente); }))
        return false;
    txttotduplic->clear();
    return true;
}

// Two outcomes are kept apart: ExecutaGravacao returning false means the write itself failed,
// while resultado tells whether the note's state allowed it. The messages for a transmitted or
// altered note are shown only after ExecutaGravacao has returned.
bool FrmNotaFisc::escreveNaNotaEmEdicao(const std::function<void()>& escrita)
{
    nfe::entry::EscritaNotaGravada resultado = nfe::entry::EscritaNotaGravada::Escrita;
    if (!core::ExecutaGravacao(this, [&] {
            resultado = nfe::entry::EscreveNaNotaGravada(core::CONEXAO_GERAL(), m_identidade, escrita);
        }))
        return false;
    switch (resultado) {
    case nfe::entry::EscritaNotaGravada::Escrita:
        return true;
    case nfe::entry::EscritaNotaGravada::Transmitida:
        platform::interaction().show(
            this, {QStringLiteral("Atenção"), nfe::entry::MensagemNotaTransmitida(), Icon::Critical});
        return false;
    case nfe::entry::EscritaNotaGravada::Alterada:
        platform::interaction().show(this,
                                     {QStringLiteral("Atenção"), nfe::entry::MensagemNotaAlterada(), Icon::Warning});
        return false;
    }
    return false;
}

// A valid series is padded, "1" becoming "001"; an invalid one stays as typed. The warning is held
// back when the typing tab is no longer the current one, but the crash copy is rewritten in every
// case.
void FrmNotaFisc::txtSerie_LostFocus()
{
    const QString s = txtSerie->text();
    if (nfe::entry::SerieValida(s))
        txtSerie->setText(nfe::entry::SerieComZeros(s.toLongLong()));
    else if (SSTab2->currentIndex() == 0)
        platform::interaction().show(
            this, {QStringLiteral("ATENÇÃO"), QStringLiteral("NUMERO DE SÉRIE IVALIDO"), Icon::Critical});
    GravaNotaQueda();
}

void FrmNotaFisc::txtNumeroNFe_LostFocus()
{
    const QString n = txtNumeroNFe->text();
    // Same rule as the series, with nine digits: "123" becomes "000000123".
    if (nfe::entry::NumeroValido(n))
        txtNumeroNFe->setText(nfe::entry::NumeroComZeros(n.toLongLong()));
    else if (SSTab2->currentIndex() == 0)
        platform::interaction().show(
            this, {QStringLiteral("ATENÇÃO"), QStringLiteral("NUMERO DA NFE IVALIDO"), Icon::Critical});
    GravaNotaQueda();
}

// Installments generated for a number that is not saved do not survive a
// change of the number: a new note's held ones are emptied; stored rows, this
// note's or another's, are never deleted from here.
void FrmNotaFisc::txtNumeroNFe_Change()
{
    // Installments occupy rows 1 to Rows - 2, so a grid of 2 rows holds none and there is nothing
    // to drop; one of 5 rows holds three.
    if (notaGravadaNaTela() || GRIDDUPLICATAS->Rows() <= 2)
        return;
    ConfiguraGradeDuplicatas();
    txttotduplic->clear();
}

void FrmNotaFisc::txtNaturezaOperacao_Change()
{
    if (m_naturezaPeloPrograma)
        return;
    // Completions come from the natures of the notes already stored. SuprimeAutoCompletar is
    // shared with the key handling in filtraCabecalho, so that erasing a character does not bring
    // the completion straight back.
    nfe::entry::CompletaTexto(txtNaturezaOperacao, QStringLiteral("nfe_natuoper"),
                              QStringLiteral("nota_fiscal_eletronica"), SuprimeAutoCompletar);
}

void FrmNotaFisc::TXTINFOADICIONAL_Enter()
{
    // While installments or volumes are open, Enter moves on as Tab would. The coupon question
    // comes only when both are closed, and its default answer, No, leads to the confirm button.
    if (FrameDuplicatas->isEnabled() || frmVolumes->isEnabled()) {
        focusNextPrevChild(true);
        return;
    }
    const Button b = platform::interaction().show(
        this, {QStringLiteral("ATENÇÃO"), QStringLiteral("DESEJA ADICIONAR UM CUPOM ?"), Icon::Question,
               {Button::Yes, Button::No}, Button::No});
    if (b == Button::Yes)
        cmbmodelocupom->setFocus();
    else
        cmdConfirmar->setFocus();
}

// Returning true swallows the event; false lets the control handle it as usual. Focus events
// always return false, since the controls need them for their own cursor and selection.
bool FrmNotaFisc::filtraCabecalho(QObject* objeto, QEvent* evento)
{
    auto* campo = qobject_cast<QWidget*>(objeto);
    if (!campo)
        return false;
    switch (evento->type()) {
    case QEvent::KeyPress: {
        if (!isEnabled())
            return false;
        const auto* k = static_cast<QKeyEvent*>(evento);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // This stands before the Enter test because that test returns for all other keys.
        if (objeto == txtNaturezaOperacao && (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete))
            return nfe::entry::TeclaCompletaTexto(txtNaturezaOperacao, k->key(), SuprimeAutoCompletar);
        if (!enter)
            return false;
        // Enter is consumed here, so it adds no line break to the additional text.
        if (objeto == TXTINFOADICIONAL) {
            TXTINFOADICIONAL_Enter();
            return true;
        }
        // The order box must be tested before the general header case, which would send a Tab
        // instead of jumping to the add-item button.
        if (objeto == txtPedidoNfe) {
            cmdAdicionar->setFocus();
            return true;
        }
        if (m_camposCabecalho.contains(campo)) {
            core::EnviaTab();
            return true;
        }
        return false;
    }
    case QEvent::FocusIn:
        if (m_camposCabecalho.contains(campo))
            cabecalhoGanhouFoco(campo);
        return false;
    case QEvent::FocusOut:
        if (!deixaOCampoNotaFisc(static_cast<QFocusEvent*>(evento)))
            return false;
        if (m_camposCabecalho.contains(campo) || campo == TXTINFOADICIONAL)
            cabecalhoPerdeuFoco(campo);
        return false;
    default:
        return false;
    }
}

void FrmNotaFisc::cabecalhoGanhouFoco(QWidget* campo)
{
    if (campo != txtPedidoNfe)
        core::pintaCampo(campo, VERDE_NOTAFISC, PRETO_NOTAFISC);
    if (campo == txtPedidoNfe || campo == MSKHORASAIDAENTRADA)
        core::SelecionaTexto(campo);
    // No freight is proposed only on entering an empty box; a choice already made is kept.
    if (campo == CMBMODALIDADEFRETE && CMBMODALIDADEFRETE->currentText().isEmpty())
        poeNaCaixaNotaFisc(CMBMODALIDADEFRETE, QStringLiteral("9 - Sem Frete"));
}

void FrmNotaFisc::cabecalhoPerdeuFoco(QWidget* campo)
{
    if (m_camposCabecalho.contains(campo) && campo != txtPedidoNfe)
        core::pintaCampo(campo, PRETO_NOTAFISC, VERDE_NOTAFISC);
    if (campo == MSKHORASAIDAENTRADA) {
        QString hora = MSKHORASAIDAENTRADA->text();
        // Positions left blank become zeros: "12:3_:__" turns into "12:30:00", and an untouched
        // box into "00:00:00".
        hora.replace(QLatin1Char('_'), QLatin1Char('0'));
        MSKHORASAIDAENTRADA->setText(hora);
    }
    // The rule is applied on leaving either box, so a complementary or adjustment note gets "0-Não
    // se aplica" again even if another sale type is picked afterwards.
    if (campo == cmbFinalidadeEmiss || campo == cmbTipoVenda) {
        const QString finalidade = cmbFinalidadeEmiss->currentText();
        if (finalidade == QStringLiteral("2-NF-e Comple.") || finalidade == QStringLiteral("3-NF-e de Ajuste"))
            poeNaCaixaNotaFisc(cmbTipoVenda, QStringLiteral("0-Não se aplica"));
    }
    // The series and number handlers write the crash copy themselves, after padding, so the last
    // branch is only for the other fields and the copy is not written twice.
    if (campo == txtSerie)
        txtSerie_LostFocus();
    else if (campo == txtNumeroNFe)
        txtNumeroNFe_LostFocus();
    else if (m_camposQueda.contains(campo))
        GravaNotaQueda();
}

} // namespace nfe_legacy::entry
