/*
 * Runs the card window for a single call and the small window listing its forecast changes, and
 * starts playback of a call's recording. The card holds the call as text in codchamado. Several
 * handlers turn it into a number and stop quietly when that fails, while others pass the text on
 * as it is. Reads and writes go to functions outside the dialog, and viewing or closing the call
 * goes to the helpdesk form that owns the card. Sizes are kept in twips and turned into pixels at
 * layout. The caller sets codchamado and codcliente before a button is used, and carregaCartao
 * decides whether playback is offered.
 */
#include "frmmsgbox.h"

#include "abertura.h"
#include "cartao.h"
#include "frmchamados.h"
#include "impressaochamado.h"

#include "core/arquivos.h"
#include "core/conversoes.h"
#include "core/gravacao.h"
#include "core/nomeado.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/relogio.h"
#include "registers/frmcadcli.h"
#include "registers/frmteladicional.h"
#include "shell/mdicadastros.h"
#include "widgets/formularios.h"
#include "widgets/twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>

namespace helpdesk {
namespace {

QPushButton* botaoCartao(QWidget* pai, const QString& texto, const char* nome)
{
    auto* b = core::nomeado(new QPushButton(texto, pai), nome);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter pressed
    // elsewhere in the dialog could then click one of them.
    b->setAutoDefault(false);
    return b;
}

// The width limits the buttons stop at, and the height limits.
constexpr int LARGURA_MAXIMA_CARTAO = 15000;
constexpr int LARGURA_MINIMA_CARTAO = 8000;
constexpr int ALTURA_MAXIMA_CARTAO = 10500;
constexpr int ALTURA_MINIMA_CARTAO = 3500;
// Both ranges are whole multiples of this step: 7000 / 500 gives 14 steps for the width and also
// for the height. The resize methods test for equality with a limit, so a size has to lie on this
// grid, inside the range, for the limit to stop it.
constexpr int PASSO_CARTAO = 500;

using platform::Button;
using platform::Icon;

} // namespace

// Works as a chain of checks, each ending the playback: the link to a phone call, the configured
// player, the recording, and the write of the playback record. The player is checked before the
// recording, so when both are missing only the player is reported.
void OuveGravacaoChamado(QWidget* pai, const QString& codigoChamado)
{
    const std::optional<LigacaoDoChamado> ligacao = LeLigacaoDoChamado(codigoChamado);
    if (!ligacao)
        return;
    const QString gravacao = CaminhoDaGravacao(shell::DIRETORIO_AUDIOS(), *ligacao);
    const QString reprodutor = shell::REPRODUTOR_AUDIO().trimmed();
    // ArquivoExiste answers with text, and an empty answer counts as not found. The empty setting
    // is tested first, so no lookup is made with a blank path.
    if (reprodutor.isEmpty() || core::ArquivoExiste(reprodutor).isEmpty()) {
        platform::aviso(pai, QStringLiteral("Reprodutor de audio indisponível !"), Icon::Critical);
        return;
    }
    if (gravacao.isEmpty() || core::ArquivoExiste(gravacao).isEmpty()) {
        platform::aviso(pai, QStringLiteral("Arquivo de audio indisponível !"), Icon::Critical);
        return;
    }
    // The record is written before the player starts, so a failed write means nothing is played. A
    // player that then fails to start does not take the record back.
    if (!core::ExecutaGravacao(pai, [&] {
            RegistraReproducao(*ligacao, core::sessao().NRO_OPERADOR, platform::agora());
        }))
        return;
    if (!platform::lancador().inicia(platform::caminho(reprodutor), {platform::caminho(gravacao)}))
        platform::aviso(pai, QStringLiteral("Reprodutor de audio indisponível !"), Icon::Critical);
}

FrmPrevisaoChamado::FrmPrevisaoChamado(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrevisaoChamado"));
    setWindowTitle(QStringLiteral("Historico de Previsão"));
    auto* rotulo = core::nomeado(new QLabel(QStringLiteral("VEZES EM QUE A PREVISAO FOI ALTERADA: "), this), "Label1");
    lblContador = core::nomeado(new QLabel(this), "lblContador");
    TEXT = core::nomeado(new QPlainTextEdit(this), "TEXT");
    // Tab moves on to the next control instead of putting a tab character in the text.
    TEXT->setTabChangesFocus(true);
    cmdSair = botaoCartao(this, QStringLiteral("SAIR"), "cmdSair");
    const auto px = [this](int twips) { return core::TwipsParaPixels(twips, this); };
    setFixedSize(px(8400), px(6600));
    rotulo->setGeometry(px(120), px(120), px(4200), px(300));
    lblContador->setGeometry(px(4320), px(120), px(1200), px(300));
    TEXT->setGeometry(px(120), px(480), px(8160), px(5400));
    cmdSair->setGeometry(px(6960), px(6000), px(1320), px(420));
    TEXT->installEventFilter(this);
    connect(cmdSair, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmPrevisaoChamado::defineHistorico(int vezes, const QString& texto)
{
    lblContador->setText(QString::number(vezes));
    TEXT->setPlainText(texto);
}

// Sees the events of TEXT before the editor does. Returning true swallows a key; whatever is not
// handled goes on to the base class and then to the editor.
bool FrmPrevisaoChamado::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == TEXT) {
        if (evento->type() == QEvent::FocusIn) {
            // The event is not swallowed, so the editor still handles its focus. With the whole
            // text selected, the next typed character replaces it.
            TEXT->selectAll();
        } else if (evento->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (k->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            // Letters typed turn to upper case.
            const QString t = k->text();
            // Only a key whose text changes in upper case is taken over: "a" is inserted as "A"
            // and the original key is dropped, otherwise both would appear. "A" or "1" already
            // equals its upper case and takes the normal path. Ctrl and Alt combinations are left
            // alone so that shortcuts keep working.
            if (!t.isEmpty() && t != t.toUpper() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                TEXT->insertPlainText(t.toUpper());
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void FrmPrevisaoChamado::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// m_chamados stays null when the parent is not a helpdesk form, so code using it has to test it
// first. The parent still owns the card in that case.
frmmsgbox::frmmsgbox(QWidget* parent)
    : QDialog(parent)
    , m_chamados(qobject_cast<FRMCHAMADOS*>(parent))
{
    setObjectName(QStringLiteral("frmmsgbox"));
    TEXT = core::nomeado(new QPlainTextEdit(this), "TEXT");
    TEXT->setReadOnly(false);
    TEXT->setTabChangesFocus(true);
    CMDOK = botaoCartao(this, QStringLiteral("OK"), "CMDOK");
    cmdVisualizar = botaoCartao(this, QStringLiteral("Visualizar Chamado"), "cmdVisualizar");
    cmdFechar = botaoCartao(this, QStringLiteral("Fechar Chamado"), "cmdFechar");
    TXTTRAB = botaoCartao(this, QStringLiteral("Trabalhar"), "TXTTRAB");
    txtlimptrab = botaoCartao(this, QStringLiteral("Limpa Trab."), "txtlimptrab");
    cmdimp = botaoCartao(this, QStringLiteral("Imprimir Chamado"), "cmdimp");
    cmdPrevisao = botaoCartao(this, QStringLiteral("Historico de Previsão"), "cmdPrevisao");
    cmdCadastro = botaoCartao(this, QStringLiteral("Cadastro do Cliente"), "cmdCadastro");
    cmdAdicionais = botaoCartao(this, QStringLiteral("Telefones Adicionais"), "cmdAdicionais");
    cmdPlay = botaoCartao(this, QStringLiteral("Reproduzir Audio"), "cmdPlay");
    cmdhp = botaoCartao(this, QStringLiteral("+"), "cmdhp");
    cmdhm = botaoCartao(this, QStringLiteral("-"), "cmdhm");
    cmdvp = botaoCartao(this, QStringLiteral("+"), "cmdvp");
    cmdvm = botaoCartao(this, QStringLiteral("-"), "cmdvm");
    cmdhp->setToolTip(QStringLiteral("Mais largo"));
    cmdhm->setToolTip(QStringLiteral("Mais estreito"));
    cmdvp->setToolTip(QStringLiteral("Mais alto"));
    cmdvm->setToolTip(QStringLiteral("Mais baixo"));
    // Playback is offered once its settings are read (the dialog's load).
    cmdPlay->hide();
    TEXT->installEventFilter(this);

    connect(CMDOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdhp, &QPushButton::clicked, this, &frmmsgbox::alarga);
    connect(cmdhm, &QPushButton::clicked, this, &frmmsgbox::estreita);
    connect(cmdvp, &QPushButton::clicked, this, &frmmsgbox::aumenta);
    connect(cmdvm, &QPushButton::clicked, this, &frmmsgbox::diminui);
    connect(cmdVisualizar, &QPushButton::clicked, this, &frmmsgbox::cmdVisualizar_Click);
    connect(cmdFechar, &QPushButton::clicked, this, &frmmsgbox::cmdFechar_Click);
    connect(TXTTRAB, &QPushButton::clicked, this, &frmmsgbox::TXTTRAB_Click);
    connect(txtlimptrab, &QPushButton::clicked, this, &frmmsgbox::txtlimptrab_Click);
    connect(cmdimp, &QPushButton::clicked, this, &frmmsgbox::cmdimp_Click);
    connect(cmdPrevisao, &QPushButton::clicked, this, &frmmsgbox::cmdPrevisao_Click);
    connect(cmdCadastro, &QPushButton::clicked, this, &frmmsgbox::cmdCadastro_Click);
    connect(cmdAdicionais, &QPushButton::clicked, this, &frmmsgbox::cmdAdicionais_Click);
    connect(cmdPlay, &QPushButton::clicked, this, &frmmsgbox::cmdPlay_Click);
    // Has to stay after the creation of TEXT and the buttons, because the layout it triggers
    // positions all of them through their pointers.
    defineTamanho(m_largura, m_altura);
}

void frmmsgbox::carregaCartao()
{
    cmdimp->show();
    cmdPlay->setVisible(OperadorOuveGravacoes(core::sessao().NRO_OPERADOR));
}

// Asked of the helpdesk form at each use rather than stored. Without that form the result is
// empty, and the handlers pass it on as the company just the same.
QString frmmsgbox::empresa() const { return m_chamados ? m_chamados->codigoEmpresa() : QString(); }

void frmmsgbox::cmdVisualizar_Click()
{
    if (m_chamados)
        m_chamados->VisualizaDoCartao(this, codchamado);
}

void frmmsgbox::cmdFechar_Click()
{
    if (!m_chamados)
        return;
    const auto codigo = core::InteiroDigitado(codchamado.trimmed());
    if (!codigo)
        return;
    const core::Registros ch = LeChamado(empresa(), *codigo);
    // A call that is not found skips this refusal and still goes to FechaDoCartao. The comparison
    // is exact apart from surrounding spaces.
    if (!ch.eof() && ch.texto(QStringLiteral("CH_TIPOCHAMADA")).trimmed() == u"DESLOCAMENTO TECNICO") {
        platform::aviso(this, QStringLiteral("Não é possível fechar chamados de deslocamento, verifique!"),
                        Icon::Information);
        return;
    }
    m_chamados->FechaDoCartao(this, codchamado);
}

// The card closes only when the start of work was really registered. A failed write or an
// unchanged call leaves it open without the good-work message.
void frmmsgbox::TXTTRAB_Click()
{
    const auto codigo = core::InteiroDigitado(codchamado.trimmed());
    if (!codigo)
        return;
    bool mudou = false;
    // The lambda fills mudou by reference while ExecutaGravacao runs, so the value means something
    // only after that call has succeeded. The time is taken inside the lambda, when the write is
    // carried out.
    if (!core::ExecutaGravacao(this, [&] { mudou = RegistraInicioTrabalho(empresa(), *codigo, platform::agora()); }))
        return;
    if (!mudou)
        return;
    platform::aviso(this, QStringLiteral("BOM TRABALHO !!"), Icon::None);
    accept();
}

void frmmsgbox::txtlimptrab_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja deletar o registro de Trabalho?"), QStringLiteral("Atenção"),
                                  Button::No))
        return;
    const auto codigo = core::InteiroDigitado(codchamado.trimmed());
    if (!codigo)
        return;
    bool mudou = false;
    // The order of the two tests matters: mudou is read only once ExecutaGravacao has run the
    // lambda and reported success.
    if (!core::ExecutaGravacao(this, [&] { mudou = LimpaInicioTrabalho(empresa(), *codigo); }) || !mudou)
        return;
    platform::aviso(this, QStringLiteral("O.S sem horário de Trabalho registrado."), Icon::None);
    accept();
}

void frmmsgbox::cmdimp_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja imprimir o chamado ?"), QStringLiteral("Atenção"),
                                  Button::No))
        return;
    // Text that is no number prints nothing and gives no message, even after the operator has
    // agreed.
    if (const auto codigo = core::InteiroDigitado(codchamado.trimmed()))
        ImprimeChamadoSemPerguntar(this, empresa(), *codigo, true);
}

void frmmsgbox::cmdPrevisao_Click()
{
    // Takes codchamado as text, without the number check the other reads in this class make first.
    // A count of zero leads to the notice instead of an empty window.
    const HistoricoPrevisao h = LeHistoricoPrevisao(empresa(), codchamado);
    if (h.vezes == 0) {
        platform::aviso(this, QStringLiteral("Não foram encontradas alterações de previsão para esse chamado!"),
                        Icon::Information);
        return;
    }
    FrmPrevisaoChamado previsao(this);
    previsao.defineHistorico(h.vezes, h.texto);
    platform::interaction().runModal(&previsao);
}

void frmmsgbox::cmdCadastro_Click()
{
    const auto codigo = core::InteiroDigitado(codchamado.trimmed());
    if (!codigo)
        return;
    const core::Registros ch = LeChamado(empresa(), *codigo);
    if (ch.eof())
        return;
    const QString cliente = ch.texto(QStringLiteral("CH_CODIGOCLIENTE")).trimmed();
    // The parent and the customer code are fetched before accept() closes the card. The new form
    // then hangs from the card's parent, and the lambdas copy the code instead of reaching back
    // into the card.
    QWidget* pai = parentWidget();
    accept();
    core::abreFormularioProtegidoCom(
        QStringLiteral("FrmCadCli"), QStringLiteral("Cadastro de Clientes"), pai, [cliente](QDialog* form) {
            // The opener hands over a plain QDialog, so the cast confirms the type. Any other form
            // is left as it was opened.
            auto* cadastro = qobject_cast<registers::FrmCadCli*>(form);
            if (!cadastro)
                return;
            // Filling the code and showing the customer are handed over as a step for after the
            // form's load. The code must be in txtCod before MOSTRA_clientes is called.
            cadastro->depoisDeCarregar([cadastro, cliente] {
                if (auto* txtCod = cadastro->findChild<QLineEdit*>(QStringLiteral("txtCod")))
                    txtCod->setText(cliente);
                cadastro->MOSTRA_clientes();
            });
        });
}

void frmmsgbox::cmdAdicionais_Click()
{
    // Built here on the stack, so it lives until the modal run returns. The customer is set before
    // the form is opened and run, and it comes from codcliente, not from a read of the call.
    registers::FrmTelAdicional telefones(this);
    telefones.defineCliente(codcliente);
    telefones.abreSemPortao();
    platform::interaction().runModal(&telefones);
}

void frmmsgbox::cmdPlay_Click() { OuveGravacaoChamado(this, codchamado); }

void frmmsgbox::defineTexto(const QString& texto, bool centrado)
{
    TEXT->setPlainText(texto);
    QTextCursor c(TEXT->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(centrado ? Qt::AlignHCenter : Qt::AlignLeft);
    c.mergeBlockFormat(f);
    // Leaves the editor's cursor at the first character, so a long text is seen from its top.
    TEXT->moveCursor(QTextCursor::Start);
}

QString frmmsgbox::texto() const { return TEXT->toPlainText(); }

void frmmsgbox::mostraBotoesDoChamado(bool mostra)
{
    cmdFechar->setVisible(mostra);
    cmdVisualizar->setVisible(mostra);
}

// Stores the size before dispoe reads it, and sets the window size before dispoe centres by it. No
// limits are applied here; they are kept by the four step methods alone. Holding twips means
// repeated steps do not add up pixel rounding.
void frmmsgbox::defineTamanho(int larguraTwips, int alturaTwips)
{
    m_largura = larguraTwips;
    m_altura = alturaTwips;
    setFixedSize(core::TwipsParaPixels(m_largura, this), core::TwipsParaPixels(m_altura, this));
    dispoe();
}

void frmmsgbox::alarga()
{
    // At 14500 one more step gives 15000, and there the test stops further growth. From the
    // initial 10000 that takes ten clicks.
    if (m_largura != LARGURA_MAXIMA_CARTAO)
        defineTamanho(m_largura + PASSO_CARTAO, m_altura);
}

void frmmsgbox::estreita()
{
    if (m_largura != LARGURA_MINIMA_CARTAO)
        defineTamanho(m_largura - PASSO_CARTAO, m_altura);
}

void frmmsgbox::aumenta()
{
    if (m_altura != ALTURA_MAXIMA_CARTAO)
        defineTamanho(m_largura, m_altura + PASSO_CARTAO);
}

void frmmsgbox::diminui()
{
    if (m_altura != ALTURA_MINIMA_CARTAO)
        defineTamanho(m_largura, m_altura - PASSO_CARTAO);
}

// Recentres the window too, so a card the operator has dragged returns to the middle at each
// resize. With no screen at all the move is skipped and only the controls are placed.
void frmmsgbox::dispoe()
{
    const auto px = [this](int twips) { return core::TwipsParaPixels(twips, this); };
    // Centred on the screen.
    if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // At the initial 10000 by 8000 the text area ends at 9800 by 6600 twips. The first button row
    // then starts at 6680 and the second at 6990, which leaves 10 twips between rows of buttons
    // 300 high.
    const int larguraTexto = m_largura - 200;
    const int alturaTexto = m_altura - 1400;
    TEXT->setGeometry(px(60), px(60), px(larguraTexto - 60), px(alturaTexto - 60));
    const int linha1 = alturaTexto + 80;
    const int linha2 = linha1 + 310;
    const int alturaBotao = 300;
    const auto poe = [&](QPushButton* b, int x, int y, int largura) {
        b->setGeometry(px(x), px(y), px(largura), px(alturaBotao));
    };
    // First row: OK, "Trabalhar" and "Fechar Chamado" from the right edge,
    // "Imprimir Chamado" and "Visualizar Chamado" from the left.
    poe(cmdimp, 60, linha1, 1800);
    poe(cmdVisualizar, 1920, linha1, 1800);
    // Positions counted from m_largura follow the right edge as the card widens, while those with
    // a fixed x stay at the left. At 10000 wide, OK starts at 5000 and "Fechar Chamado" runs from
    // 8000 to 9900.
    poe(CMDOK, m_largura - 5000, linha1, 1000);
    poe(TXTTRAB, m_largura - 3000, linha1, 950);
    poe(cmdFechar, m_largura - 2000, linha1, 1900);
    // Second row.
    poe(cmdPrevisao, 60, linha2, 1800);
    poe(cmdCadastro, 1920, linha2, 1800);
    poe(txtlimptrab, m_largura - 4200, linha2, 1150);
    poe(cmdAdicionais, m_largura - 3000, linha2, 1900);
    poe(cmdPlay, 3780, linha2, 1500);
    // The size buttons, small, at the right end of the second row.
    poe(cmdhm, m_largura - 1080, linha2, 250);
    poe(cmdhp, m_largura - 820, linha2, 250);
    poe(cmdvm, m_largura - 560, linha2, 250);
    poe(cmdvp, m_largura - 300, linha2, 250);
}

void frmmsgbox::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Repeats the layout on showing, so the card is centred on the screen it appears on, wherever
    // it was placed before.
    dispoe();
}

bool frmmsgbox::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == TEXT && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Enter moves the focus to OK and is swallowed, so it never adds a line to the text.
        // Modifiers are not looked at, so Shift+Enter does the same.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            CMDOK->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmmsgbox::keyPressEvent(QKeyEvent* e)
{
    // Covers Escape when the focus is outside the text; inside it, the event filter has already
    // handled the key.
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace helpdesk
