// The NF-e window's header fields (the lists' rules, the nature's completion
// and CFOP search, the return, complementary and fixed-asset credit presets,
// the time and the additional information), the remembered choices file and
// the recipient of the note.
#include "frmnotafiscaleletronica.h"

#include "completatexto.h"
#include "destinatarionfe.h"
#include "numeracaonfe.h"
#include "opcoescombonfe.h"
#include "reparosnfe.h"

#include "core/buscas.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/extenso.h"
#include "widgets/grade.h"
#include "core/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace nfe::entry {
namespace {

using platform::Button;
using platform::Icon;

// poe looks these texts up exactly as written, so the closing semicolon is part of them.
const QString NAO_SE_APLICA = QStringLiteral("0=Não se aplica;");
const QString PRESENCIAL = QStringLiteral("1=Operação presencial;");
const QString DEVOLUCAO_RETORNO = QStringLiteral("4-Devolução/Retorno");

// Selects the entry with this exact text. If the list has none, the index becomes -1 and an
// editable box still shows the text, so a preset does not depend on the list's content.
void poe(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto);
    c->setCurrentIndex(i);
    c->setEditText(texto);
}

// The legal text of a fixed-asset credit note for the month of the emission date.
QString textoCiap(const QString& emissao)
{
    // If the emission date cannot be read, the year is left out and the rest of the sentence still
    // stands.
    const std::optional<QDate> data = core::LeData(emissao);
    return QStringLiteral("Nota Fiscal emitida para Lançamento de Credito Ativo Permanente Referente ao mes ")
        + core::NomeMesData(emissao) + QStringLiteral(", ano ")
        + (data ? QStringLiteral("%1").arg(data->year(), 4, 10, QLatin1Char('0')) : QString())
        + QStringLiteral(", emitida nos termos da Portaria CAT 41/03.");
}

// Opening a list or switching to another window also takes the focus away, but the operator has
// not left the field, so its repairs must wait.
bool deixaOCampo(const QFocusEvent* f)
{
    return f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason;
}

} // namespace

void FrmNotaFiscalEletronica::ligaCabecalho()
{
    const QString nota = QStringLiteral("NOTA_FISCAL_ELETRONICA");
    schema::LimitaLargura(txtNaturezaOperacao, nota, QStringLiteral("NFE_NATUOPER"));
    schema::LimitaLargura(txtPedidoNfe, nota, QStringLiteral("NFE_PEDIDO"));
    // The change is recorded as it happens and cut once the box has taken it.
    auto mudanca = std::make_shared<std::pair<int, int>>(0, 0);
    // Both connections hold the shared pair, which therefore outlives this method. This signal
    // tells where the text changed and textChanged does not, so the first stores what the second
    // needs.
    connect(TXTINFOADICIONAL->document(), &QTextDocument::contentsChange, this,
            [mudanca](int posicao, int, int adicionados) { *mudanca = {posicao, adicionados}; });
    connect(TXTINFOADICIONAL, &QPlainTextEdit::textChanged, this,
            [this, mudanca] { limitaInfoAdicional(mudanca->first, 0, mudanca->second); });

    // Runs on each change, including those made by the program through setText.
    connect(txtNaturezaOperacao, &QLineEdit::textChanged, this, [this] {
        AutoCompletaTexto(txtNaturezaOperacao, QStringLiteral("nfe_natuoper"), QStringLiteral("nota_fiscal_eletronica"));
    });
    // activated answers only to the operator's own choice; the presets that set the type through
    // poe do not enable the button.
    connect(cmbTipoDucumento, &QComboBox::activated, this, [this] { CMDAPLICAATODOS->setEnabled(true); });
    // toggled also fires when the program changes the box. chkCredito_Click depends on this to
    // undo its presets when it unticks itself.
    connect(chkDevolucao, &QCheckBox::toggled, this, &FrmNotaFiscalEletronica::chkDevolucao_Click);
    connect(chkCredito, &QCheckBox::toggled, this, &FrmNotaFiscalEletronica::chkCredito_Click);
}

// The additional information takes at most its column's width: what goes
// beyond it is dropped from the text just typed or pasted (from its end when
// the program set the text whole).
void FrmNotaFiscalEletronica::limitaInfoAdicional(int posicao, int, int adicionados)
{
    // Removing text emits textChanged again; the flag keeps that from starting a second cut inside
    // the first.
    if (m_limitandoInfo)
        return;
    // The width is asked for once and kept for the whole run, with 5000 in its place when the
    // schema declares none.
    static const int largura = [] {
        const int n = schema::LarguraDeclarada(QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_INFOADD"));
        return n > 0 ? n : 5000;
    }();
    QTextDocument* doc = TXTINFOADICIONAL->document();
    // The document counts its closing paragraph mark as a character, which is not part of the
    // text.
    const int tamanho = doc->characterCount() - 1;
    int excesso = tamanho - largura;
    if (excesso <= 0)
        return;
    QScopedValueRollback guarda(m_limitandoInfo, true);
    const int fim = std::clamp(posicao + adicionados, 0, tamanho);
    // The cut covers the end of the last change, but never reaches back before its start. With a
    // width of 5000, a text of 4990 and 30 characters pasted at 100, the excess is 20: fim is 130,
    // inicio is 110, and the first 10 pasted characters stay.
    const int inicio = std::clamp(fim - excesso, std::clamp(posicao, 0, fim), fim);
    QTextCursor c(doc);
    c.setPosition(inicio);
    c.setPosition(fim, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // If the last change was shorter than the excess, something is still too long, and the rest
    // comes off the end of the text.
    excesso = doc->characterCount() - 1 - largura;
    if (excesso > 0) {
        QTextCursor f(doc);
        f.movePosition(QTextCursor::End);
        f.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excesso);
        f.removeSelectedText();
    }
}

// Answers true only when the key has been dealt with here and the field must not see it. A focus
// event is always passed on, since the field needs it as well.
bool FrmNotaFiscalEletronica::filtraCabecalho(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(objeto);
        // Keys from another window, or while this one is disabled, are none of the header's
        // business.
        if (!w || w->window() != this || !isEnabled())
            return false;
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (objeto == txtNaturezaOperacao && (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete))
            return TeclaAutoCompleta(txtNaturezaOperacao, k->key());
        // Enter does not break the line in this box: it leads on to the coupon tab or to the
        // confirm button, and true keeps the key from the text.
        if (objeto == TXTINFOADICIONAL && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            const Button b = platform::interaction().show(
                this, {QStringLiteral("ATENÇÃO"), QStringLiteral("DESEJA ADICIONAR UM CUPOM ?"), Icon::Question,
                       {Button::Yes, Button::No}, Button::No});
            if (b == Button::Yes) {
                SSTabNFe->setCurrentIndex(4);
                cmbmodelocupom->setFocus();
            } else {
                cmdConfirmar->setFocus();
            }
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut) {
        if (!deixaOCampo(static_cast<QFocusEvent*>(evento)))
            return false;
        if (objeto == cmbTipoVenda || objeto == cmbFormaEmiss || objeto == MSKHORASAIDAENTRADA
            || objeto == TXTINFOADICIONAL)
            cabecalhoSaiu(static_cast<QWidget*>(objeto));
    }
    return false;
}

// What leaving a header field does before the crash copy is written.
void FrmNotaFiscalEletronica::cabecalhoSaiu(QWidget* campo)
{
    if (campo == cmbTipoVenda || campo == cmbFormaEmiss) {
        const QString finalidade = cmbFinalidadeEmiss->currentText();
        if (finalidade == QStringLiteral("2-NF-e Comple.") || finalidade == QStringLiteral("3-NF-e de Ajuste"))
            poe(cmbTipoVenda, NAO_SE_APLICA);
    } else if (campo == MSKHORASAIDAENTRADA) {
        // Places left unfilled in the mask become zeros: "1_:3_" turns into "10:30".
        QString hora = MSKHORASAIDAENTRADA->text();
        hora.replace(QLatin1Char('_'), QLatin1Char('0'));
        MSKHORASAIDAENTRADA->setText(hora);
    } else if (campo == TXTINFOADICIONAL) {
        const QString texto = TXTINFOADICIONAL->toPlainText();
        const QString reparado = REPARA_DESCRICAO_PRODUTO_NFE(texto);
        // Set only when the repair changed something, because setPlainText moves the cursor to the
        // start and drops the undo history.
        if (reparado != texto)
            TXTINFOADICIONAL->setPlainText(reparado);
    }
}

// ---------------------------------------------------------------- nature of operation

void FrmNotaFiscalEletronica::AutoCompletaTexto(QLineEdit* caixa, const QString& coluna, const QString& tabela)
{
    // The typing and the key handling get the same SUPRIME_AUTOCOMPLETA, which is how a deletion
    // and the completion that follows a text change can take account of each other.
    CompletaTexto(caixa, coluna, tabela, SUPRIME_AUTOCOMPLETA);
}

bool FrmNotaFiscalEletronica::TeclaAutoCompleta(QLineEdit* caixa, int tecla)
{
    return TeclaCompletaTexto(caixa, tecla, SUPRIME_AUTOCOMPLETA);
}

// Lets one CFOP fill several fields: the nature gets its description, its first digit the document
// type, a return in the description the purpose, and the item line the code itself. An abandoned
// search changes nothing.
void FrmNotaFiscalEletronica::PesquisaCfopNatureza()
{
    const QString cfop = core::PesquisaCfop(cmbTipoDucumento->currentText(), lblUF->text(), cmbUF->currentText());
    if (cfop.isEmpty())
        return;
    const QString descricao =
        core::BuscaCampo(QStringLiteral("CFOP"), QStringLiteral("DESCRICAO"), QStringLiteral("CFOP"), cfop, true);
    txtNaturezaOperacao->setText(descricao);
    // 1102 makes it an entry note and 5102 an exit note; with any other first digit the type stays
    // as it is.
    const QChar digito = cfop.at(0);
    if (digito == u'1' || digito == u'2' || digito == u'3')
        poe(cmbTipoDucumento, QStringLiteral("0-Entrada"));
    else if (digito == u'5' || digito == u'6' || digito == u'7')
        poe(cmbTipoDucumento, QStringLiteral("1-Saida"));
    // The description is compared in capitals, and both spellings are tested because the table's
    // text may come with or without accents.
    const QString maiuscula = core::maiusculas(descricao);
    if (maiuscula.contains(QStringLiteral("DEVOLUCAO")) || maiuscula.contains(QStringLiteral("DEVOLUÇÃO")))
        poe(cmbFinalidadeEmiss, DEVOLUCAO_RETORNO);
    CMBPRODCFOP->setText(cfop);
    // The grid keeps one empty row after its items.
    if (griditens->Rows() > 2) {
        const Button b = platform::interaction().show(
            this, {QStringLiteral("Atenção"),
                   QStringLiteral("Deseja aplicar o CFOP ") + cfop + QStringLiteral(" aos produtos da grade ?"),
                   Icon::Question, {Button::Yes, Button::No}, Button::No});
        if (b == Button::Yes) {
            const QString coluna = core::ColunaPorTitulo(griditens, QStringLiteral("CFOP"));
            // Without a CFOP column nothing is written. The loop leaves out the captions and the
            // last, empty row: of 5 rows it changes 1 to 3.
            if (!coluna.isEmpty())
                for (int linha = 1; linha < griditens->Rows() - 1; ++linha)
                    griditens->setTextMatrix(linha, coluna.toInt(), cfop);
        }
    }
}

// ---------------------------------------------------------------- presets

void FrmNotaFiscalEletronica::chkDevolucao_Click(bool marcado)
{
    // Unticking does not undo the presets; the fields keep what they hold.
    if (!marcado)
        return;
    poe(cmbFinalidadeEmiss, DEVOLUCAO_RETORNO);
    poe(cmbTipoVenda, NAO_SE_APLICA);
}

void FrmNotaFiscalEletronica::chkCredito_Click(bool marcado)
{
    // The presets are filled in before the recipient is checked. If the recipient is not the
    // issuer itself, the box is unticked, which calls this method again with false and puts the
    // values of a normal sale in their place.
    if (marcado) {
        poe(cmbFinalidadeEmiss, QStringLiteral("3-NF-e de ajuste"));
        txtNaturezaOperacao->setText(QStringLiteral("Lançamento de Crédito Ativo Permanente"));
        poe(cmbTipoDucumento, QStringLiteral("0-Entrada"));
        poe(cmbTipoVenda, NAO_SE_APLICA);
        poe(cmbTipoConsumidor, QStringLiteral("0-Não é consumidor final"));
        TXTINFOADICIONAL->setPlainText(textoCiap(mskDtEmissao->text()));
        // The credit is the issuer's own, so the recipient must carry a CNPJ, and the same one as
        // the issuer.
        if (lblTipoDocumento->text() == QStringLiteral("CNPJ") && lblNumeroDucumento->text() == cnpjEmitente())
            return;
        platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            QStringLiteral("O cliente de uma nota de crédito ativo permanente deve ser "
                                                           "o próprio emitente, verifique."),
                                            Icon::Information});
        chkCredito->setChecked(false);
        return;
    }
    // Unticking sets the values of a normal sale, not those that stood there before the tick. The
    // nature and the additional information are emptied, including what the operator typed.
    poe(cmbFinalidadeEmiss, QStringLiteral("1-NF-e Normal"));
    txtNaturezaOperacao->clear();
    poe(cmbTipoDucumento, QStringLiteral("1-Saida"));
    poe(cmbTipoVenda, PRESENCIAL);
    poe(cmbTipoConsumidor, QStringLiteral("1-É consumidor Final"));
    TXTINFOADICIONAL->clear();
}

// ---------------------------------------------------------------- remembered choices

bool FrmNotaFiscalEletronica::GRAVA_OPCOES_COMBO()
{
    // An empty result means success; otherwise it holds the failure that the message is made from.
    const auto falha =
        GravaOpcoesCombo(cmbTipoVenda->currentText(), cmbTipoConsumidor->currentText(), txtNaturezaOperacao->text());
    if (!falha)
        return true;
    platform::interaction().show(
        this, {QString(), MensagemFalhaOpcoes(*falha, QStringLiteral("FrmNotaFisc_GRAVA_OPCOES_COMBO")), Icon::None});
    return false;
}

QString FrmNotaFiscalEletronica::RETORNA_ULTIMO_UTILIZADO(const QString& opcao)
{
    std::optional<FalhaOpcoesCombo> falha;
    const QString valor = LeOpcaoCombo(opcao, &falha);
    // A failed read is reported but does not stop the caller, which still gets whatever
    // LeOpcaoCombo returned.
    if (falha)
        platform::interaction().show(
            this,
            {QString(), MensagemFalhaOpcoes(*falha, QStringLiteral("FrmNotaFisc_RETORNA_ULTIMO_UTILIZADO")), Icon::None});
    return valor;
}

// ---------------------------------------------------------------- recipient

void FrmNotaFiscalEletronica::PesquisaDestinatario(bool fornecedor)
{
    // Works only while the first tab is in front, and only with an issuer chosen, whose CNPJ is
    // needed for the numbering and the proposed nature.
    if (SSTab2->currentIndex() != 0)
        return;
    if (cnpjEmitente().isEmpty()) {
        platform::interaction().show(
            this, {QStringLiteral("ATENÇÃO"), QStringLiteral("PESQUISE O EMITENTE PRIMEIRO"), Icon::Information});
        return;
    }
    if (fornecedor)
        CarregaFornecedorDestinatario(core::PesquisaFornecedor());
    else
        CarregaDestinatario(core::PesquisaClienteFantasia(false), false);
    // Done after an abandoned search too, since the empty code only ends the loading and not this
    // method.
    habilitaQuadrosDaNota();
    txtNaturezaOperacao->setFocus();
}

void FrmNotaFiscalEletronica::CarregaDestinatario(const QString& codigo, bool fornecedor)
{
    carregaDestinatario(codigo, fornecedor, false);
}

void FrmNotaFiscalEletronica::CarregaFornecedorDestinatario(const QString& codigo)
{
    carregaDestinatario(codigo, true, true);
}

// Serves both public loaders. It clears the old recipient, completes the numbering, treats the
// nature a first time, reads the new recipient and then settles the nature by its state.
// escolhidoComF7 marks a supplier picked in the search, which is read from another origin and
// drops the nature of a new note.
void FrmNotaFiscalEletronica::carregaDestinatario(const QString& codigo, bool fornecedor, bool escolhidoComF7)
{
    LimpaCamposDestinatario();
    const QString cnpj = cnpjEmitente();
    // If either the series or the number is missing, both are replaced, so that they come from the
    // same proposal.
    if ((txtSerie->text().isEmpty() || txtNumeroNFe->text().isEmpty()) && !cnpj.isEmpty()) {
        const Numeracao n = ProximaNumeracao(cnpj, nomeEmitente(), false);
        txtSerie->setText(n.serie);
        txtNumeroNFe->setText(n.numero);
    }
    // Evaluated after the numbering above, so a number just proposed already counts as filled in.
    const bool preenchidos = !txtSerie->text().isEmpty() && !txtNumeroNFe->text().isEmpty();
    const bool nova = NotaNova(txtSerie->text(), txtNumeroNFe->text());

    // The nature, first pass.
    if (escolhidoComF7) {
        if (!preenchidos || nova)
            txtNaturezaOperacao->clear();
    } else {
        const bool fixa =
            core::LeConfiguracaoGeral(QStringLiteral("CONF_NFE_FIXA_ULTIMA_NATUREZA")) == QLatin1String("S");
        // On a new note a nature already typed is kept. An empty one gets the last transmitted
        // nature if the setting is "S", and otherwise stays empty for the second pass.
        if (!preenchidos || (txtNaturezaOperacao->text().isEmpty() && nova))
            txtNaturezaOperacao->setText(fixa ? NaturezaUltimaTransmitida(cnpj) : QString());
    }
    // With no code the old recipient is already gone and the first pass on the nature has been
    // done; only the new data is missing.
    if (codigo.isEmpty())
        return;

    LBLCLICOD->setText(codigo);
    const OrigemDestinatario origem = escolhidoComF7 ? OrigemDestinatario::Fornecedor
        : fornecedor                                 ? OrigemDestinatario::FornecedorDaNota
                                                     : OrigemDestinatario::Cliente;
    const DestinatarioLido d = LeDestinatario(codigo, origem);
    // Shown before the refusal is tested, so an accepted recipient can come with warnings as well.
    for (const platform::Message& m : d.mensagens)
        platform::interaction().show(this, m);
    if (!d.aceito) {
        LimpaCamposDestinatario();
        return;
    }
    lblTipoDocumento->setText(d.tipoDocumento);
    lblNumeroDucumento->setText(d.numeroDocumento);
    LBLREGIME->setText(d.regime);
    lblRazaoNome->setText(d.razaoNome);
    lblEndereco->setText(d.endereco);
    lblNumero->setText(d.numero);
    lblBairro->setText(d.bairro);
    lblUF->setText(d.uf);
    lblMunicipio->setText(d.municipio);

    // The nature, second pass: a new note's proposal by the recipient's state,
    // or the remembered one.
    if (!preenchidos) {
        // Without a series and a number it cannot be said whether the note is new, so no nature is
        // proposed.
        txtNaturezaOperacao->clear();
    } else if (nova && (escolhidoComF7 || txtNaturezaOperacao->text().isEmpty())) {
        // Issuer and recipient in the same state, whatever the case of the letters, give the sale
        // within the state. With the setting at "S" the remembered nature replaces this proposal,
        // even when it is empty.
        QString proposta = UfDoEmitente(cnpj).compare(lblUF->text(), Qt::CaseInsensitive) == 0
            ? QStringLiteral("VENDA DE PRODUTO(S) NO ESTADO")
            : QStringLiteral("VENDA DE PRODUTO(S) PARA OUTRO ESTADO");
        if (core::LeConfigura(QStringLiteral("CONF_NFE_RETORNA_ULTIMO_UTILIZADO")) == QLatin1String("S"))
            proposta = RETORNA_ULTIMO_UTILIZADO(QStringLiteral("NATUREZA DA OPERAÇÃO"));
        txtNaturezaOperacao->setText(proposta);
    }
    // Must follow the second pass and the line that shows the regime read for the recipient, which
    // it replaces.
    if (fornecedor)
        LBLREGIME->setText(QStringLiteral("FORNECEDOR"));
}

bool FrmNotaFiscalEletronica::VerificarInscEstadual(const QString& inscricao) const
{
    return VerificaInscEstadual(inscricao);
}

bool FrmNotaFiscalEletronica::BuscarDadosPJ(const QString&, const QString&) const { return false; }

// ---------------------------------------------------------------- text repairs

QString FrmNotaFiscalEletronica::REPARA_DESCRICAO_PRODUTO_NFE(const QString& texto) const
{
    // The namespace has to be written out: the bare name would find this member first, which would
    // then call itself without end. The two methods below need it for the same reason.
    return nfe::entry::REPARA_DESCRICAO_PRODUTO_NFE(texto);
}

QString FrmNotaFiscalEletronica::REPARA_ACENTUACAO(const QString& texto) const
{
    return nfe::entry::REPARA_ACENTUACAO(texto);
}

QString FrmNotaFiscalEletronica::REPARA_ACENTUACAO2(const QString& texto) const
{
    return nfe::entry::REPARA_ACENTUACAO2(texto);
}

} // namespace nfe::entry
