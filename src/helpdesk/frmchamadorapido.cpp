/*
 * Builds and runs a one-window form that records a support call as opened and closed in a single
 * save. The constructor lays out the fields, gives them their common field behaviour and then puts
 * the form itself on each of them as event filter, so keys and focus changes reach the handlers
 * through eventFilter. A customer code is looked up into the name box and into m_cidade and
 * m_telefone, which have no box of their own. "Finalizar" passes through confere, a confirmation
 * and the firm code asked of the parent FRMCHAMADOS before anything is written. The flag
 * m_tratando, shared by the customer, date and save steps, stops message boxes and focus moves
 * from starting those checks again.
 */
#include "frmchamadorapido.h"

#include "abertura.h"
#include "chamadorapido.h"
#include "chamados.h"
#include "fechamento.h"
#include "frmchamados.h"

#include "core/conversoes.h"
#include "core/gravacao.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"
#include "widgets/campos.h"
#include "widgets/camposformulario.h"
#include "widgets/mascara.h"
#include "widgets/pesquisasprontas.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace helpdesk {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

const QString ATENCAO_RAPIDO = QStringLiteral("Atenção");
const QString ATENCAO_RAPIDO_MAIUSCULO = QStringLiteral("ATENÇÃO");
const QString DATA_RAPIDO = QStringLiteral("dd/MM/yyyy");
// The widths go through TwipsParaPixels; a twip is 1/1440 inch, so 6000 is about 400 pixels at 96
// dpi and 3700 about 247. The narrower one leaves room for the sub-occurrence list on the same
// row.
constexpr int LARGURA_TIPO_SOZINHO = 6000;   // twips, without sub-occurrences
constexpr int LARGURA_TIPO_COM_SUB = 3700;

// Turns three flags into field options. Fields whose Enter is handled by eventFilter, such as the
// customer code, the call type and the two texts, pass enter as false, so that one key press does
// not move the focus twice.
core::ComportamentoCampo::Opcoes campoRapido(bool cores, bool seleciona, bool enter)
{
    core::ComportamentoCampo::Opcoes o;
    o.cores = cores ? core::ComportamentoCampo::Cores::VerdePreto : core::ComportamentoCampo::Cores::Nenhuma;
    o.selecionaTexto = seleciona;
    o.enterAvanca = enter;
    return o;
}

void erroRapido(QWidget* pai, const QString& texto, const QString& titulo)
{
    platform::aviso(pai, texto, Icon::Critical, titulo);
}

// Used for the lists that take typed text. The sub-occurrence list is a plain QComboBox, not
// editable, so only a listed entry can be picked there.
QComboBox* listaRapida(const char* nome)
{
    QComboBox* c = core::CaixaDigitavel(nome);
    c->setMaxVisibleItems(20);
    return c;
}

} // namespace

// The cast gives null when the parent is not an FRMCHAMADOS. The form still opens then, but
// codigoEmpresa returns an empty text and "Finalizar" refuses to write.
FrmChamadoRapido::FrmChamadoRapido(QWidget* parent)
    : shell::FormularioProtegido(parent)
    , m_chamados(qobject_cast<FRMCHAMADOS*>(parent))
{
    setObjectName(QStringLiteral("FrmChamadoRapido"));
    setWindowTitle(QStringLiteral("Chamado Rapido"));
    const auto px = [this](int twips) { return core::TwipsParaPixels(twips, this); };

    auto* cabecalho = new QLabel(QStringLiteral("CHAMADO RAPIDO"));
    QFont grande = cabecalho->font();
    grande.setBold(true);
    grande.setPointSizeF(grande.pointSizeF() * 1.5);
    cabecalho->setFont(grande);
    cabecalho->setAlignment(Qt::AlignCenter);

    TXTCODIGOCLIENTE = nomeado(new QLineEdit, "TXTCODIGOCLIENTE");
    TXTCODIGOCLIENTE->setToolTip(QStringLiteral(" F2 - Pesquisar Clientes"));
    TXTCODIGOCLIENTE->setMaximumWidth(px(1500));
    TXTNOMECLIENTE = nomeado(new QLineEdit, "TXTNOMECLIENTE");
    // The qMax keeps the limit at 1 or more when the declared width comes back as zero or
    // negative; a maximum length of 0 would let nothing be typed.
    TXTNOMECLIENTE->setMaxLength(qMax(1, schema::LarguraDeclarada(QStringLiteral("CHAMADOS"), QStringLiteral("CH_NOMECLIENTE"))));
    core::MaiusculasAoDigitar(TXTNOMECLIENTE);
    auto* cliente = nomeado(new QGroupBox(QStringLiteral("CLIENTE")), "Frame1");
    auto* lc = new QHBoxLayout(cliente);
    lc->addWidget(core::ComLegenda(QStringLiteral("Código do Cliente"), TXTCODIGOCLIENTE));
    lc->addWidget(core::ComLegenda(QStringLiteral("Nome do Cliente"), TXTNOMECLIENTE), 1);

    CMBATENDENTE = listaRapida("CMBATENDENTE");
    CMBTECNICOFECHAMENTO = listaRapida("CMBTECNICOFECHAMENTO");
    CMBTIPOCHAMADA = listaRapida("CMBTIPOCHAMADA");
    CMBTIPOCHAMADA->setFixedWidth(px(LARGURA_TIPO_SOZINHO));
    CMBSUBCHAMADA = nomeado(new QComboBox, "CMBSUBCHAMADA");
    CMBSUBCHAMADA->setMaxVisibleItems(20);
    lblSubChamada = nomeado(new QLabel(QStringLiteral("Sub Ocorrência")), "lblSubChamada");
    lblSubChamada->setBuddy(CMBSUBCHAMADA);
    TXTDATA = nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "TXTDATA");
    TXTDATAFECHAMENTO = nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "TXTDATAFECHAMENTO");
    for (core::MascaraEdit* d : {TXTDATA, TXTDATAFECHAMENTO})
        d->setMaximumWidth(px(1400));

    auto* pessoas = new QHBoxLayout;
    pessoas->addWidget(core::ComLegenda(QStringLiteral("Atendente"), CMBATENDENTE), 1);
    pessoas->addWidget(core::ComLegenda(QStringLiteral("Técnico"), CMBTECNICOFECHAMENTO), 1);
    auto* tipos = new QHBoxLayout;
    tipos->addWidget(core::ComLegenda(QStringLiteral("Tipo Chamado"), CMBTIPOCHAMADA));
    auto* sub = new QVBoxLayout;
    sub->setContentsMargins(0, 0, 0, 0);
    sub->setSpacing(0);
    sub->addWidget(lblSubChamada);
    sub->addWidget(CMBSUBCHAMADA);
    tipos->addLayout(sub, 1);
    tipos->addStretch(0);
    auto* datas = new QHBoxLayout;
    datas->addWidget(core::ComLegenda(QStringLiteral("Data de Abertura"), TXTDATA));
    datas->addWidget(core::ComLegenda(QStringLiteral("Data de Fechamento"), TXTDATAFECHAMENTO));
    datas->addStretch(1);

    TXTOBSERVACAO = nomeado(new QPlainTextEdit, "TXTOBSERVACAO");
    TXTLAUDOTECNICO = nomeado(new QPlainTextEdit, "TXTLAUDOTECNICO");
    auto* relato = nomeado(new QGroupBox(QStringLiteral("RELATO")), "Frame2");
    (new QVBoxLayout(relato))->addWidget(TXTOBSERVACAO);
    auto* laudo = nomeado(new QGroupBox(QStringLiteral("LAUDO")), "Frame3");
    (new QVBoxLayout(laudo))->addWidget(TXTLAUDOTECNICO);
    auto* textos = new QHBoxLayout;
    textos->addWidget(relato);
    textos->addWidget(laudo);

    CMDFINALIZAR = core::BotaoSemPadrao("CMDFINALIZAR", QStringLiteral("Finalizar"));
    CMDSAIR = core::BotaoSemPadrao("CMDSAIR", QStringLiteral("Sair"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(CMDFINALIZAR);
    botoes->addWidget(CMDSAIR);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(cabecalho);
    raiz->addWidget(cliente);
    raiz->addLayout(pessoas);
    raiz->addLayout(tipos);
    raiz->addLayout(datas);
    raiz->addLayout(textos, 1);
    raiz->addLayout(botoes);
    resize(px(9600), px(7800));

    // This one array drives both the tab order and the event filter installation below. A field
    // left out of it would lose its F2, Escape and Enter handling as well as its check on leaving.
    QWidget* ordem[] = {TXTCODIGOCLIENTE, TXTNOMECLIENTE, CMBATENDENTE, CMBTECNICOFECHAMENTO, CMBTIPOCHAMADA,
                        CMBSUBCHAMADA,    TXTDATA,        TXTDATAFECHAMENTO, TXTOBSERVACAO, TXTLAUDOTECNICO,
                        CMDFINALIZAR,     CMDSAIR};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    // By default a QPlainTextEdit inserts a tab character; with this, Tab leaves the box and
    // follows the order above.
    for (QPlainTextEdit* t : {TXTOBSERVACAO, TXTLAUDOTECNICO})
        t->setTabChangesFocus(true);

    using core::ComportamentoCampo;
    ComportamentoCampo::aplica(TXTCODIGOCLIENTE, campoRapido(true, true, false));
    ComportamentoCampo::aplica(TXTNOMECLIENTE, campoRapido(false, true, false));
    for (QWidget* w : {static_cast<QWidget*>(CMBATENDENTE), static_cast<QWidget*>(CMBTECNICOFECHAMENTO),
                       static_cast<QWidget*>(CMBSUBCHAMADA)})
        ComportamentoCampo::aplica(w, campoRapido(true, false, true));
    ComportamentoCampo::aplica(CMBTIPOCHAMADA, campoRapido(true, false, false));
    ComportamentoCampo::aplica(TXTDATA, campoRapido(true, true, true));
    ComportamentoCampo::aplica(TXTDATAFECHAMENTO, campoRapido(true, false, true));
    for (QPlainTextEdit* t : {TXTOBSERVACAO, TXTLAUDOTECNICO})
        ComportamentoCampo::aplica(t, campoRapido(true, false, false));

    // Installed after the field conventions, so the form's own keys come first.
    for (QWidget* w : ordem)
        w->installEventFilter(this);

    // The activated signal comes from the operator's choice, not from setCurrentIndex. Code that
    // selects a type must therefore call CMBTIPOCHAMADA_Click itself, as eventFilter does after
    // matching a typed text.
    connect(CMBTIPOCHAMADA, qOverload<int>(&QComboBox::activated), this, [this] { CMBTIPOCHAMADA_Click(); });
    // textChanged fires for typing, pasting and setPlainText alike, so a long text is cut
    // whichever way it arrives.
    connect(TXTOBSERVACAO, &QPlainTextEdit::textChanged, this, [this] {
        limita(TXTOBSERVACAO,
               schema::LarguraDeclarada(QStringLiteral("CHAMADOS"), QStringLiteral("CH_RELATOCLIENTE")),
               QStringLiteral("O RELATO DO CHAMADO"));
    });
    connect(TXTLAUDOTECNICO, &QPlainTextEdit::textChanged, this,
            [this] { limita(TXTLAUDOTECNICO, LarguraDoLaudoDigitado(), QStringLiteral("O LAUDO DO CHAMADO")); });
    connect(CMDFINALIZAR, &QPushButton::clicked, this, &FrmChamadoRapido::CMDFINALIZAR_Click);
    connect(CMDSAIR, &QPushButton::clicked, this, &QDialog::reject);
    mostraSubTipo(false);
}

// Works before or after the load. Before it, the name is only kept; after it, the name is selected
// in both lists, or put in as typed text when findText returns -1. Such an unlisted name is
// cleared by ValidaItemCombo once the operator enters and leaves the field.
void FrmChamadoRapido::defineOperador(const QString& nome)
{
    m_operador = nome;
    if (!carregado())
        return;   // the load puts it in, once the lists are filled
    for (QComboBox* c : {CMBATENDENTE, CMBTECNICOFECHAMENTO}) {
        const int i = c->findText(nome, Qt::MatchExactly);
        c->setCurrentIndex(i);
        if (i < 0)
            c->setEditText(nome);
    }
}

void FrmChamadoRapido::carrega()
{
    const QStringList nomes = NomesDosOperadores();
    for (QComboBox* c : {CMBATENDENTE, CMBTECNICOFECHAMENTO}) {
        // Adding the first item to an empty combo selects it and emits signals. The blocker keeps
        // that silent, and index -1 then leaves the box without a choice, so confere notices when
        // nobody picks one.
        const QSignalBlocker bloqueio(c);
        c->addItems(nomes);
        c->setCurrentIndex(-1);
    }
    if (const QStringList tipos = DescricoesDeOcorrencias(); !tipos.isEmpty()) {
        const QSignalBlocker bloqueio(CMBTIPOCHAMADA);
        CMBTIPOCHAMADA->addItems(tipos);
        CMBTIPOCHAMADA->setCurrentIndex(-1);
    }
    const QString hoje = platform::hoje().toString(DATA_RAPIDO);
    TXTDATA->setText(hoje);
    TXTDATAFECHAMENTO->setText(hoje);
    // A null name means that no opener gave one. The call takes effect only if carregado() already
    // answers true while carrega runs, because defineOperador returns early otherwise.
    if (!m_operador.isNull())
        defineOperador(m_operador);
}

// Asked of the helpdesk form at each call instead of being kept, so the firm is the one shown
// there at the moment of saving. The QPointer turns null if that form is destroyed, and the result
// is then empty.
QString FrmChamadoRapido::codigoEmpresa() const { return m_chamados ? m_chamados->codigoEmpresa() : QString(); }

// ---- The customer ----------------------------------------------------------------

void FrmChamadoRapido::pesquisaCliente()
{
    // The old code goes first, so a search that returns nothing does not leave the previous
    // customer's code in the box.
    TXTCODIGOCLIENTE->clear();
    TXTCODIGOCLIENTE->setText(core::PesquisaClienteSituacao(true));
    // The Enter the search sends to the field that has the focus.
    QWidget* foco = QApplication::focusWidget();
    // With the focus on the code box, or nowhere, the customer is loaded directly. Otherwise a
    // Return press is sent to the focused widget and takes the same path through eventFilter as a
    // typed one.
    if (!foco || foco == TXTCODIGOCLIENTE) {
        carregaCliente();
        return;
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(foco, &enter);
}

// Enter on an empty code opens the customer search; with a code it loads that customer. The name
// is cleared before the search, so it cannot stand beside a code it does not belong to.
void FrmChamadoRapido::TXTCODIGOCLIENTE_Enter()
{
    if (TXTCODIGOCLIENTE->text().trimmed().isEmpty()) {
        TXTNOMECLIENTE->clear();
        pesquisaCliente();
        return;
    }
    carregaCliente();
}

// Loads only while the name is empty. Entering the code box clears the name, so leaving it with a
// code reads the customer again, whereas after a load by Enter the name is filled and the focus
// change does not repeat the lookup.
void FrmChamadoRapido::TXTCODIGOCLIENTE_LostFocus()
{
    core::LimpaTextoCampo(TXTCODIGOCLIENTE);
    if (!TXTCODIGOCLIENTE->text().trimmed().isEmpty() && TXTNOMECLIENTE->text().isEmpty())
        carregaCliente();
}

// City and telephone go together with the visible boxes; left behind, they would be written with
// the next customer's call.
void FrmChamadoRapido::esqueceCliente()
{
    TXTCODIGOCLIENTE->clear();
    TXTNOMECLIENTE->clear();
    m_cidade.clear();
    m_telefone.clear();
}

// Reads the typed code, looks the customer up and fills the boxes and the two hidden fields. The
// message boxes and setFocus inside cause focus events that lead back here, so m_tratando makes
// the nested call return. Each exit after it is set must clear it again, or later lookups would do
// nothing.
void FrmChamadoRapido::carregaCliente()
{
    if (m_tratando)
        return;
    m_tratando = true;
    QString texto = TXTCODIGOCLIENTE->text();
    // Commas and apostrophes are dropped before the conversion, so "1,234" is read as 1234. A text
    // that gives no number becomes 0, and that code is looked up like another.
    texto.remove(u',').remove(u'\'');
    const qlonglong codigo = core::InteiroDigitado(texto).value_or(0);
    TXTCODIGOCLIENTE->setText(QString::number(codigo));
    const std::optional<ClienteRapido> c = LeClienteRapido(codigo);
    if (!c || c->inativo) {
        erroRapido(this, c ? QStringLiteral("CLIENTE INATIVO.") : QStringLiteral("NENHUM CLIENTE ENCONTRADO."),
                   ATENCAO_RAPIDO_MAIUSCULO);
        esqueceCliente();
        TXTCODIGOCLIENTE->setFocus();
        m_tratando = false;
        return;
    }
    // A blocked customer gets a warning and is still loaded, unlike an inactive one, which is
    // refused above.
    if (c->bloqueado)
        erroRapido(this, QStringLiteral("CLIENTE BLOQUEADO."), ATENCAO_RAPIDO_MAIUSCULO);
    TXTCODIGOCLIENTE->setText(QString::number(c->codigo));
    TXTNOMECLIENTE->setText(c->nome);
    m_cidade = c->cidade;
    m_telefone = c->telefone;
    m_tratando = false;
    // Moves on only if the code box still has the focus. When the load was started by leaving the
    // box, the operator has already chosen where to go.
    if (!TXTCODIGOCLIENTE->text().isEmpty() && TXTCODIGOCLIENTE->hasFocus())
        core::FocaProximoCampo(TXTCODIGOCLIENTE);
}

// ---- Type and sub-type ------------------------------------------------------------

void FrmChamadoRapido::mostraSubTipo(bool mostra)
{
    // List and label are shown or hidden together, and the type list gives up or takes back the
    // width. The visibility set here is also what the Enter handler and the save read to tell
    // whether a sub-type applies.
    CMBSUBCHAMADA->setVisible(mostra);
    lblSubChamada->setVisible(mostra);
    CMBTIPOCHAMADA->setFixedWidth(core::TwipsParaPixels(mostra ? LARGURA_TIPO_COM_SUB : LARGURA_TIPO_SOZINHO, this));
}

// Rebuilds the sub-type list from the type's text. A type without sub-types hides the list;
// otherwise it opens with nothing chosen. confere does not ask for a sub-type, so the call can be
// saved with an empty one.
void FrmChamadoRapido::CMBTIPOCHAMADA_Click()
{
    CMBSUBCHAMADA->clear();
    const QStringList subtipos = SubTiposDaOcorrencia(CMBTIPOCHAMADA->currentText());
    mostraSubTipo(!subtipos.isEmpty());
    if (subtipos.isEmpty())
        return;
    CMBSUBCHAMADA->addItems(subtipos);
    CMBSUBCHAMADA->setCurrentIndex(-1);
    CMBSUBCHAMADA->setFocus();
}

void FrmChamadoRapido::CMBTIPOCHAMADA_Enter()
{
    if (CMBTIPOCHAMADA->currentText().isEmpty()) {
        erroRapido(this, QStringLiteral("O TIPO DE CHAMADO NÃO SELECIONADO, VERIFIQUE"), ATENCAO_RAPIDO_MAIUSCULO);
        CMBTIPOCHAMADA->setFocus();
        return;
    }
    // isVisibleTo(this) asks whether the list is shown within the form, which stays true even
    // while the window itself is not on screen.
    if (CMBSUBCHAMADA->isVisibleTo(this))
        CMBSUBCHAMADA->setFocus();
    else
        TXTDATA->setFocus();
}

// ---- Dates and reports ------------------------------------------------------------

void FrmChamadoRapido::data_LostFocus(core::MascaraEdit* data)
{
    // The message box below takes the focus and can cause another leave event, which the flag
    // turns away. A text that LeData cannot read is replaced by today's date and the focus comes
    // back, so the box is not left with it.
    if (m_tratando || core::LeData(data->text()))
        return;
    m_tratando = true;
    erroRapido(this, QStringLiteral("Data invalida"), ATENCAO_RAPIDO);
    data->setText(platform::hoje().toString(DATA_RAPIDO));
    data->setFocus();
    m_tratando = false;
}

// Returning true swallows the key. A typed asterisk is dropped, Ctrl+Enter breaks the line, and
// plain Enter moves from the report to the technician's text and from there to "Finalizar". An
// empty box holds the focus; one with only spaces passes here and is stopped by confere, which
// trims.
bool FrmChamadoRapido::relato_KeyPress(QPlainTextEdit* caixa, QKeyEvent* k)
{
    if (k->text() == u"*")
        return true;
    if (!core::EhEnter(k))
        return false;
    if (k->modifiers() & Qt::ControlModifier) {
        caixa->textCursor().insertText(QStringLiteral("\n"));
        return true;
    }
    const bool relato = caixa == TXTOBSERVACAO;
    if (caixa->toPlainText().isEmpty()) {
        erroRapido(this,
                   relato ? QStringLiteral("RELATO DO CHAMADO NÃO DIGITADO, VERIFIQUE")
                          : QStringLiteral("LAUDO DO CHAMADO NÃO DIGITADO, VERIFIQUE"),
                   ATENCAO_RAPIDO_MAIUSCULO);
        caixa->setFocus();
        return true;
    }
    if (relato)
        TXTLAUDOTECNICO->setFocus();
    else
        CMDFINALIZAR->setFocus();
    return true;
}

// Writes back only when the clean-up changed something, because setPlainText resets the cursor and
// the undo history and fires textChanged.
void FrmChamadoRapido::relato_LostFocus(QPlainTextEdit* caixa)
{
    const QString antes = caixa->toPlainText();
    const QString limpo = RelatoLimpo(antes);
    if (limpo != antes)
        caixa->setPlainText(limpo);
}

// Cuts a text to the column width: with a width of 10, pasting 12 characters keeps the first 10
// and tells the operator. A width of zero or less means no limit. Signals are blocked during the
// rewrite so that it does not call this method again, and the cursor is sent to the end because
// setPlainText puts it at the start.
void FrmChamadoRapido::limita(QPlainTextEdit* caixa, int largura, const QString& nome)
{
    const QString texto = caixa->toPlainText();
    if (largura <= 0 || texto.size() <= largura)
        return;
    {
        const QSignalBlocker bloqueio(caixa);
        caixa->setPlainText(texto.left(largura));
        caixa->moveCursor(QTextCursor::End);
    }
    erroRapido(this,
               nome + QStringLiteral(" ACEITA ATÉ ") + QString::number(largura)
                   + QStringLiteral(" CARACTERES, O RESTANTE FOI DESCARTADO, VERIFIQUE"),
               ATENCAO_RAPIDO_MAIUSCULO);
}

// ---- Keys and leaving fields ------------------------------------------------------

bool FrmChamadoRapido::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* campo = qobject_cast<QWidget*>(objeto);
    // F2 and Escape are tested before the fields, so they work from each of them. A key press not
    // handled here returns false and goes on to the other filters and the widget, without passing
    // through the base class's filter.
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_F2) {
            pesquisaCliente();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (campo == TXTOBSERVACAO || campo == TXTLAUDOTECNICO)
            return relato_KeyPress(static_cast<QPlainTextEdit*>(campo), k);
        if (core::EhEnter(k)) {
            if (campo == TXTCODIGOCLIENTE) {
                TXTCODIGOCLIENTE_Enter();
                return true;
            }
            if (campo == CMBTIPOCHAMADA) {
                CMBTIPOCHAMADA_Enter();
                return true;
            }
        }
        return false;
    }
    if (evento->type() == QEvent::FocusIn && campo == TXTCODIGOCLIENTE && objeto == TXTCODIGOCLIENTE
        && !core::paraUmaLista(static_cast<QFocusEvent*>(evento)))
        TXTNOMECLIENTE->clear();
    // A message box or a list's pop-up taking the focus is no leaving.
    if (evento->type() == QEvent::FocusOut && objeto == campo && !core::paraUmaLista(static_cast<QFocusEvent*>(evento))
        && static_cast<QFocusEvent*>(evento)->reason() != Qt::ActiveWindowFocusReason && isVisible()) {
        if (campo == TXTCODIGOCLIENTE)
            TXTCODIGOCLIENTE_LostFocus();
        else if (campo == CMBATENDENTE || campo == CMBTECNICOFECHAMENTO)
            FRMCHAMADOS::ValidaItemCombo(static_cast<QComboBox*>(campo), static_cast<QComboBox*>(campo)->currentText());
        else if (campo == CMBTIPOCHAMADA && !CMBTIPOCHAMADA->currentText().isEmpty()) {
            // ValidaItemCombo selects a matching entry without emitting activated, so a typed type
            // would not load its sub-types. The old text and index tell the cases apart: typed
            // with index -1 and then matched, it runs the click handler; already picked from the
            // list, index and text agree and the chosen sub-type is left alone.
            const QString antes = CMBTIPOCHAMADA->currentText();
            const int indice = CMBTIPOCHAMADA->currentIndex();
            FRMCHAMADOS::ValidaItemCombo(CMBTIPOCHAMADA, antes);
            if (CMBTIPOCHAMADA->currentIndex() < 0)
                mostraSubTipo(false);
            else if (indice < 0 || CMBTIPOCHAMADA->itemText(indice) != antes)
                CMBTIPOCHAMADA_Click();   // selecting the entry is choosing it
        } else if (campo == TXTDATA || campo == TXTDATAFECHAMENTO)
            data_LostFocus(static_cast<core::MascaraEdit*>(campo));
        else if (campo == TXTOBSERVACAO || campo == TXTLAUDOTECNICO)
            relato_LostFocus(static_cast<QPlainTextEdit*>(campo));
    }
    return shell::FormularioProtegido::eventFilter(objeto, evento);
}

// ---- "Finalizar" -------------------------------------------------------------------

bool FrmChamadoRapido::confere()
{
    // One required field: whether it fails, the message and the widget that gets the focus.
    struct Regra {
        bool falta;
        const char* texto;
        QWidget* campo;
    };
    // The order here is the order in which problems are reported, one per attempt. All the
    // conditions are evaluated when the array is built, before the first message appears.
    const Regra regras[] = {
        {TXTCODIGOCLIENTE->text().trimmed().isEmpty(), "Cliente não selecionado, verifique", TXTCODIGOCLIENTE},
        {CMBATENDENTE->currentText().isEmpty(), "Atendente não selecionado, verifique", CMBATENDENTE},
        {CMBTECNICOFECHAMENTO->currentText().isEmpty(), "Tecnico não selecionado, verifique", CMBTECNICOFECHAMENTO},
        {CMBTIPOCHAMADA->currentText().isEmpty(), "Tipo não selecionado, verifique", CMBTIPOCHAMADA},
        {TXTOBSERVACAO->toPlainText().trimmed().isEmpty(), "Relato tecnico não digitado, verifique", TXTOBSERVACAO},
        {TXTLAUDOTECNICO->toPlainText().trimmed().isEmpty(), "Laudo tecnico não digitado, verifique", TXTLAUDOTECNICO},
        // A date box left invalid (the click reached "Finalizar" first) never writes a zero date.
        {!core::LeData(TXTDATA->text()), "Data invalida", TXTDATA},
        {!core::LeData(TXTDATAFECHAMENTO->text()), "Data invalida", TXTDATAFECHAMENTO},
    };
    for (const Regra& r : regras) {
        if (!r.falta)
            continue;
        // Held during the message and the setFocus, so that the customer and date handlers do not
        // answer the focus changes with messages of their own.
        m_tratando = true;
        erroRapido(this, QString::fromUtf8(r.texto), ATENCAO_RAPIDO);
        r.campo->setFocus();
        m_tratando = false;
        return false;
    }
    return true;
}

// Checks, asks, gathers the fields and writes. Nothing is written unless confere passes, the
// operator agrees and the parent form gives a firm code.
void FrmChamadoRapido::CMDFINALIZAR_Click()
{
    if (!confere())
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("DESEJA PROSSEGUIR COM FINALIZAÇÃO?"), ATENCAO_RAPIDO_MAIUSCULO))
        return;
    ChamadoRapido c;
    c.empresa = codigoEmpresa();
    if (c.empresa.isEmpty()) {
        erroRapido(this, QStringLiteral("Impossivel Finalizar"), ATENCAO_RAPIDO);
        return;
    }
    c.cliente = core::InteiroDigitado(TXTCODIGOCLIENTE->text()).value_or(0);
    c.nomeCliente = TXTNOMECLIENTE->text();
    c.cidade = m_cidade;
    c.telefone = m_telefone;
    c.atendente = CMBATENDENTE->currentText();
    c.tecnico = CMBTECNICOFECHAMENTO->currentText();
    c.tipo = CMBTIPOCHAMADA->currentText();
    // The sub-type counts only while its list is shown.
    c.subtipo = CMBSUBCHAMADA->isVisibleTo(this) ? CMBSUBCHAMADA->currentText() : QString();
    // Dereferencing is valid because confere has refused dates that LeData cannot read; that check
    // must stay ahead of these lines.
    c.abertura = *core::LeData(TXTDATA->text());
    c.fechamento = *core::LeData(TXTDATAFECHAMENTO->text());
    c.relato = TXTOBSERVACAO->toPlainText();
    c.laudo = TXTLAUDOTECNICO->toPlainText();
    // When the write reports failure the form keeps what was typed, so the operator can try again
    // without filling it in anew.
    if (!core::ExecutaGravacao(this, [&] { GravaChamadoRapido(c, platform::agora()); }))
        return;
    platform::aviso(this, QStringLiteral("CHAMADO GRAVADO COM SUCESSO!"), Icon::Information, ATENCAO_RAPIDO_MAIUSCULO);
    preparaProximo();
}

// Clears the customer, type, texts and dates but keeps attendant and technician, so several calls
// can be entered in a row. The flag is put back to its former value, not simply to false, in case
// a caller already holds it.
void FrmChamadoRapido::preparaProximo()
{
    const bool antes = m_tratando;
    m_tratando = true;
    esqueceCliente();
    CMBTIPOCHAMADA->setCurrentIndex(-1);
    CMBTIPOCHAMADA->setEditText(QString());
    TXTOBSERVACAO->clear();
    TXTLAUDOTECNICO->clear();
    if (CMBSUBCHAMADA->isVisibleTo(this)) {
        CMBSUBCHAMADA->clear();
        mostraSubTipo(false);
    }
    const QString hoje = platform::hoje().toString(DATA_RAPIDO);
    TXTDATA->setText(hoje);
    TXTDATAFECHAMENTO->setText(hoje);
    m_tratando = antes;
}

} // namespace helpdesk
